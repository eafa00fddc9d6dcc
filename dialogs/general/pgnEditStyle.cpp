/*
 * The dialog holds the report, which may be null, and its own TpgnStyles. FormShow copies the
 * report's styles in, and UpdateStyles rebuilds the tree, whose items carry pointers to the style
 * items in FStyles. SelectionChanged then enables the style buttons and repaints the sample. The
 * buttons change the selected style directly or change the list, and ShowModal hands the list to
 * the report on OK. Because tree items point into FStyles, every change to the list is followed by
 * UpdateStyles, and an open rename is closed first.
 */
#include "dialogs/general/pgnEditStyle.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/controls/pgnHelperControls.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/general/pgnEditFrame.h"
#include "dialogs/general/pgnFontForm.h"
#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassStyle.h"
#include "model/pgnFileIO.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"
#include "preview/pgnToolButton.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

namespace {

// Only .qst files are offered, the same extension SaveBClick forces on the name.
QStringList styleFileFilters()
{
    return {pgnResources().Get(QStringLiteral("dsStyleFile")) + QStringLiteral(" (*.qst)")};
}

bool isStyleSheet(const TpgnXMLItem* Root)
{
    // The root name is compared ignoring case, so "Style" and "STYLE" also count as a style sheet.
    return Root->Name().compare(QStringLiteral("style"), Qt::CaseInsensitive) == 0;
}

} // namespace

void pgnCopyStyles(TpgnStyles& Dest, const TpgnStyles& Source)
{
    // Dest is emptied first, so styles it held before are not mixed with the copies.
    Dest.Clear();
    Dest.SetName(Source.Name());
    for (int I = 0; I < Source.Count(); ++I)
        Dest.Add()->Assign(Source.Items(I));
}

TpgnStyleEditorForm::TpgnStyleEditorForm(QWidget* AOwner, TpgnReport* AReport)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FReport(AReport),
      FStyles(std::make_unique<TpgnStyles>(nullptr))
{
    setModal(true);
    setFixedSize(389, 251);
    setWindowTitle(pgnGet(5100));

    // X moves one button width per button and 8 more between groups. The first three buttons sit
    // at 4, 4+S and 4+2S, and Load sits at 4+3S+8.
    int X = 4;
    auto toolButton = [&](int Caption, TpgnGlyph Glyph) {
        TpgnToolButton* B = pgnDialogToolButton(this, Caption, Glyph);
        B->move(X, 2);
        X += TpgnToolButton::ButtonSize;
        return B;
    };
    AddB = toolButton(5104, TpgnGlyph::Add);
    DeleteB = toolButton(5105, TpgnGlyph::Delete);
    EditB = toolButton(5106, TpgnGlyph::Edit);
    X += 8;
    LoadB = toolButton(5107, TpgnGlyph::Open);
    SaveB = toolButton(5108, TpgnGlyph::Save);
    X += 8;
    CancelB = toolButton(2, TpgnGlyph::Cancel);
    OkB = toolButton(1, TpgnGlyph::Ok);

    StylesTV = new TpgnTreeView(this);
    StylesTV->setObjectName(QStringLiteral("StylesTV"));
    StylesTV->setGeometry(4, 31, 150, 216);
    StylesTV->setHeaderHidden(true);
    StylesTV->setRootIsDecorated(false);
    StylesTV->SetEditable(true);
    StylesTV->OnEdited = [](QObject*, TpgnTreeViewItem* Node, QString& S) {
        // The node's data is the style pointer that UpdateStyles stored.
        auto* Style = static_cast<TpgnStyleItem*>(Node->Data());
        // A name in use is refused with the list's own message; the item shows the old name.
        if (!pgnShowingErrors([&] { Style->SetName(S); }))
            S = Style->Name();
    };
    connect(StylesTV, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });

    auto styleButton = [&](const char* Name, int Caption, int Tag, int Y) {
        auto* B = pgnPlaceControl<QPushButton>(this, Name, 162, Y, 90, 25);
        B->setText(pgnGet(Caption));
        // The click handler captures Tag itself; the property only carries the tag on the button.
        B->setProperty("Tag", Tag);
        connect(B, &QPushButton::clicked, this, [this, Tag] { StyleBClick(Tag); });
        return B;
    };
    ColorB = styleButton("ColorB", 5101, tagColor, 31);
    FontB = styleButton("FontB", 5102, tagFont, 61);
    FrameB = styleButton("FrameB", 5103, tagFrame, 91);
    PaintBox = new TpgnPaintBox(this, [this](TCanvas& Canvas, int W, int H) { PaintSample(Canvas, W, H); });
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setGeometry(162, 125, 221, 122);

    ColorSelector = new TpgnColorSelector(this);
    ColorSelector->SetBtnCaption(pgnResources().Get(QStringLiteral("dsColorOth")));
    // The selector answers with its tag times ten. With the tag 2 of ColorB this gives 20, which
    // is tagColorChosen.
    ColorSelector->OnColorChanged = [this](QObject*) { StyleBClick(ColorSelector->Tag() * 10); };

    connect(AddB, &QToolButton::clicked, this, [this] { AddBClick(); });
    connect(DeleteB, &QToolButton::clicked, this, [this] { DeleteBClick(); });
    connect(EditB, &QToolButton::clicked, this, [this] { EditBClick(); });
    connect(LoadB, &QToolButton::clicked, this, [this] { LoadBClick(); });
    connect(SaveB, &QToolButton::clicked, this, [this] { SaveBClick(); });
    connect(CancelB, &QToolButton::clicked, this, [this] { done(mrCancel); });
    connect(OkB, &QToolButton::clicked, this, [this] { done(mrOk); });
    // The list is empty until FormShow, so this first call leaves the style buttons disabled.
    SelectionChanged();
}

TpgnStyleEditorForm::~TpgnStyleEditorForm() = default;

TpgnStyleItem* TpgnStyleEditorForm::SelectedStyle() const
{
    const TpgnTreeViewItem* Item = StylesTV->Selected();
    return Item ? static_cast<TpgnStyleItem*>(Item->Data()) : nullptr;
}

void TpgnStyleEditorForm::FormShow()
{
    // Without a report, the list keeps what it holds, which is empty for a new dialog.
    if (FReport)
        pgnCopyStyles(*FStyles, *FReport->Styles());
    UpdateStyles(0);
}

TModalResult TpgnStyleEditorForm::ShowModal()
{
    FormShow();
    pgnPlaceDialog(*this);
    const TModalResult Result = platform::showModal(*this);
    if (Result == mrOk && FReport) {
        // Ending the rename first commits a name still being typed into FStyles before the report
        // takes the list.
        EndRename();
        FReport->SetStyles(FStyles.get());
    }
    return Result;
}

void TpgnStyleEditorForm::EndRename()
{
    // A rename still open is finished before the list changes under it.
    if (StylesTV->IsEditing())
        StylesTV->EndEdit(true);
}

void TpgnStyleEditorForm::UpdateStyles(int Index)
{
    EndRename();
    // Clearing removes the old items, whose pointers may refer to styles that no longer exist.
    StylesTV->clear();
    for (int I = 0; I < FStyles->Count(); ++I) {
        TpgnStyleItem* Style = FStyles->Items(I);
        StylesTV->AddItem(nullptr, Style->Name())->SetData(Style);
    }
    const int Count = StylesTV->topLevelItemCount();
    // Index is clamped to the last item: Index 5 with three items selects item 2. An empty list
    // selects nothing.
    if (Count > 0)
        StylesTV->setCurrentItem(StylesTV->topLevelItem(std::min(Index, Count - 1)));
    // Called explicitly because nothing is selected on an empty list, so no selection signal would
    // refresh the buttons.
    SelectionChanged();
}

void TpgnStyleEditorForm::SelectionChanged()
{
    const bool Selected = SelectedStyle() != nullptr;
    for (QPushButton* B : {ColorB, FontB, FrameB})
        B->setEnabled(Selected);
    update();
    PaintBox->update();
}

void TpgnStyleEditorForm::AddBClick()
{
    // The new style gets a name no other style has. It is listed last, selected and opened for
    // renaming.
    FStyles->Add()->CreateUniqueName();
    UpdateStyles(FStyles->Count() - 1);
    StylesTV->DoEdit();
}

void TpgnStyleEditorForm::DeleteBClick()
{
    TpgnStyleItem* Style = SelectedStyle();
    if (!Style)
        return;
    // The index is read before the deletion. UpdateStyles then selects the style that moved into
    // that place, or the new last one when the last style was removed.
    const int Index = Style->Index();
    // The rename is closed before the delete, so it cannot write into the removed style.
    EndRename();
    FStyles->Delete(Index);
    UpdateStyles(Index);
}

void TpgnStyleEditorForm::EditBClick()
{
    if (SelectedStyle())
        StylesTV->DoEdit();
}

void TpgnStyleEditorForm::StyleBClick(int Tag)
{
    TpgnStyleItem* Style = SelectedStyle();
    if (!Style)
        return;
    switch (Tag) {
    case tagColor:
        ColorSelector->SetColor(Style->Color());
        // Only the current colour is shown here. The new colour comes back later as tagColorChosen
        // through OnColorChanged.
        ColorSelector->Popup(ColorB);
        break;
    case tagColorChosen:
        Style->SetColor(ColorSelector->Color());
        break;
    case tagFont: {
        TpgnFontForm Dialog(this);
        Dialog.SetFont(Style->Font());
        // The style takes the font only when the font dialog answers OK.
        if (Dialog.ShowModal() == mrOk)
            Style->SetFont(Dialog.Font());
        break;
    }
    case tagFrame: {
        // Owned by this dialog, so it stays above it.
        TpgnFrameEditorForm Dialog(this);
        Dialog.SetFrame(Style->Frame());
        if (Dialog.ShowModal() == mrOk)
            Style->SetFrame(Dialog.Frame());
        break;
    }
    default:
        break;
    }
    // The sample is repainted after every tag, whether or not anything changed.
    PaintBox->update();
}

void TpgnStyleEditorForm::LoadStyleFile(const QString& FileName)
{
    // The file is read into a separate list, so a failure partway through leaves FStyles
    // untouched. It is copied over only after the read returns normally.
    TpgnStyles Loaded(nullptr);
    pgnReadFile(FileName, [&](QIODevice& Stream) {
        TpgnXMLDocument Doc;
        Doc.LoadFromStream(Stream);
        if (!isStyleSheet(Doc.Root()))
            throw TpgnInvalidXMLException();
        Loaded.LoadFromXMLItem(Doc.Root(), Doc.OldVersion());
    });
    pgnCopyStyles(*FStyles, Loaded);
}

void TpgnStyleEditorForm::LoadBClick()
{
    const TpgnDesigner* Designer = pgnDesignerComponent();
    const QString FileName = pgnOpenFileName(this, styleFileFilters(), Designer ? Designer->OpenDir : QString());
    if (FileName.isEmpty())
        return;
    // The list is rebuilt only on success; after a failure it still shows the unchanged FStyles.
    if (pgnShowingErrors([&] { LoadStyleFile(FileName); }))
        UpdateStyles(0);
}

void TpgnStyleEditorForm::SaveBClick()
{
    const TpgnDesigner* Designer = pgnDesignerComponent();
    const QString Chosen = pgnSaveFileName(this, styleFileFilters(), Designer ? Designer->SaveDir : QString());
    if (Chosen.isEmpty())
        return;
    const QFileInfo Info(Chosen);
    // completeBaseName drops only the last suffix. "a.b.txt" becomes "a.b.qst", and "sheet"
    // becomes "sheet.qst".
    const QString FileName = Info.dir().filePath(Info.completeBaseName() + QStringLiteral(".qst"));
    // The file dialog asked about the name chosen, not about the one the extension gives.
    if (FileName != Chosen && QFileInfo::exists(FileName) &&
        pgnConfirmMsg(FileName + QStringLiteral(" already exists.\nDo you want to replace it?"), {mbYes, mbNo}) != mrYes)
        return;
    pgnShowingErrors([&] { FStyles->SaveToFile(FileName); });
}

void TpgnStyleEditorForm::PaintSample(TCanvas& Canvas, int Width, int Height)
{
    Canvas.SetStroke(TCanvasStroke{});
    Canvas.SetStrokeColor(0xFF808080);
    Canvas.SetStrokeThickness(1);
    // The 0.5 offset puts the one-pixel line on pixel centres, and the size one less keeps the
    // right and bottom edges inside the box.
    Canvas.DrawRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 0, 0);
    const TpgnStyleItem* Style = SelectedStyle();
    if (!Style)
        return;
    // A temporary memo view with no parent carries the style. The gaps add padding around the
    // text, and the size is worked out from the content.
    TpgnMemoView Sample(nullptr);
    Sample.ApplyStyle(Style);
    Sample.SetText(pgnResources().Get(QStringLiteral("dsStyleSample")));
    Sample.SetGapX(20);
    Sample.SetGapY(10);
    Sample.SetWidth(Sample.CalcWidth());
    Sample.SetHeight(Sample.CalcHeight());
    // The sample is centred: in a box 221 wide, a sample 121 wide gets left (221-121)/2 = 50.
    Sample.SetLeft((Width - Sample.Width()) / 2);
    Sample.SetTop((Height - Sample.Height()) / 2);
    Sample.Draw(Canvas, 1, 1, 0, 0);
}

void TpgnStyleEditorForm::keyPressEvent(QKeyEvent* Event)
{
    if (pgnDialogHelpKey(*this, *Event))
        return;
    // F2 starts renaming the selected style, like the Edit button.
    if (Event->key() == Qt::Key_F2) {
        EditBClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}
