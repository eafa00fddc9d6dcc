/*
 * Shows and edits a report page's paper, orientation and margins in a modal dialog, in the unit
 * stored under TpgnDesignerForm in the report's ini file, while Page is read and written in
 * millimetres. FormShow fills the paper box from the current printer and the edits from Page, with
 * Updating set so the change handlers stay quiet. Choosing a paper or turning the orientation asks
 * the printer for the resulting size through pgnSetViewPaper and writes it back, and typing a size
 * moves the paper box to its first entry. On OK, done first converts every edit; only then does
 * FormClose write all values to Page. The free functions name the printer's papers and find the
 * entry that matches a page.
 */
#include "preview/pgnPreviewPageSettings.h"

#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnPrinter.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/FitToTexts.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"
#include "rtl/Exception.h"
#include "rtl/IniFile.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// A sheet of paper with a turned-down corner and a few lines of text, W x H pixels.
QPixmap sheetPicture(int W, int H)
{
    // One pixel larger than W x H, as the outline is drawn on the column at W and the row at H;
    // for 30 x 40 the pixmap is 31 x 41.
    QPixmap Pixmap(W + 1, H + 1);
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing, false);
    const int Corner = 8;
    QPainterPath Outline;
    Outline.moveTo(0, 0);
    Outline.lineTo(W - Corner, 0);
    Outline.lineTo(W, Corner);
    Outline.lineTo(W, H);
    Outline.lineTo(0, H);
    Outline.closeSubpath();
    P.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    P.setBrush(Qt::white);
    P.drawPath(Outline);
    P.setBrush(QColor(0xD0, 0xD0, 0xD0));
    P.drawPolygon(QPolygon({QPoint(W - Corner, 0), QPoint(W - Corner, Corner), QPoint(W, Corner)}));
    P.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // Text lines every 4 pixels from 8 down to 6 above the bottom, the first stopping short of the
    // folded corner; for H = 40 that gives lines at 8, 12, ..., 32, seven in all.
    for (int Y = 8; Y <= H - 6; Y += 4)
        P.drawLine(5, Y, (Y == 8 ? W - Corner - 3 : W - 5), Y);
    return Pixmap;
}

// A group box at x = 8, 270 wide, at height Y; with the dialog 286 wide this leaves 8 pixels on
// each side.
QGroupBox* group(QWidget* Parent, const char* Name, int Y, int H)
{
    // The groups fill one column of the dialog.
    return pgnPlaceControl<QGroupBox>(Parent, Name, 8, Y, 270, H);
}

} // namespace

// The list's own text comes first, then the standard name for the entry's paper number, and the
// number itself as text when neither exists.
QString pgnPaperName(const rtl::StringList& Papers, int Index)
{
    const QString Own = Papers.Strings(Index);
    if (!Own.isEmpty())
        return Own;
    const int Number = TpgnCustomPrinter::NumberOf(Papers, Index);
    const QString Standard = pgnPaperName(Number);
    return Standard.isEmpty() ? QString::number(Number) : Standard;
}

// Sets the printer's view paper from paper box entry Index and the edited size in millimetres; an
// Index outside the list means the custom paper. Turning is set when the orientation just changed:
// a custom size is then swapped, so 100 x 150 becomes 150 x 100, while other cases pass Width and
// Height unchanged.
void pgnSetViewPaper(TpgnCustomPrinter& Printer, int Index, double Width, double Height,
                     TPrinterOrientation Orientation, bool Turning)
{
    // The list holds the printer's papers in its order, so the entry's position names the paper
    // even where papers share a name or have none.
    const int Number = Index >= 0 && Index < Printer.Papers().Count()
                           ? TpgnCustomPrinter::NumberOf(Printer.Papers(), Index)
                           : pgnCustomPaper;
    double OwnWidth = 0, OwnHeight = 0;
    // A custom entry for which the printer reports a size uses that size, turned for landscape,
    // instead of the edited one.
    if (Number == pgnCustomPaper && Printer.PaperSizeAt(Index, OwnWidth, OwnHeight)) {
        // A paper the device names, of a size the table does not have.
        if (Orientation == poLandscape)
            std::swap(OwnWidth, OwnHeight);
        Printer.SetViewParams(Number, OwnWidth, OwnHeight, Orientation);
    } else if (Number == pgnCustomPaper && Turning)
        Printer.SetViewParams(Number, Height, Width, Orientation);
    else
        Printer.SetViewParams(Number, Width, Height, Orientation);
}

// Looks for the page's paper number first, then for a paper of the same size in the page's
// orientation, and last returns the printer's custom entry.
int pgnPaperIndexOfPage(const TpgnCustomPrinter& Printer, int PaperSize, double Width, double Height,
                        TPrinterOrientation Orientation, bool* BySize)
{
    // BySize ends true only when the match came from the size search.
    if (BySize)
        *BySize = false;
    if (PaperSize != pgnCustomPaper) {
        const int Own = Printer.PaperIndex(PaperSize);
        if (Own >= 0)
            return Own;
    }
    for (int I = 0; I < Printer.Papers().Count(); ++I) {
        double W = 0, H = 0;
        if (!Printer.PaperSizeAt(I, W, H))
            continue;
        // Sizes are turned for a landscape page before comparing, so a 297 x 210 landscape page
        // matches a 210 x 297 paper.
        if (Orientation == poLandscape)
            std::swap(W, H);
        // Half a millimetre either way counts as equal, so a page of 210.3 x 297 still matches a
        // 210 x 297 paper.
        if (std::abs(W - Width) < 0.5 && std::abs(H - Height) < 0.5) {
            if (BySize)
                *BySize = true;
            return I;
        }
    }
    return Printer.PaperIndex(pgnCustomPaper);
}

// Lays the dialog out at fixed pixel positions: four groups stacked at 4, 108, 182 and 262, the
// buttons below at 327; the texts come later in FormShow.
TpgnPageSettingsForm::TpgnPageSettingsForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("pgnPageSettingsForm"));
    setModal(true);
    setFixedSize(286, 359);

    SizeGB = group(this, "SizeGB", 4, 100);
    SizeCB = pgnPlaceControl<QComboBox>(SizeGB, "SizeCB", 12, 22, 246, 22);
    WidthL = pgnPlaceControl<QLabel>(SizeGB, "WidthL", 12, 49, 60, 22);
    WidthE = pgnPlaceControl<QLineEdit>(SizeGB, "WidthE", 76, 49, 70, 22);
    WidthUnitL = pgnPlaceControl<QLabel>(SizeGB, "WidthUnitL", 152, 49, 40, 22);
    HeightL = pgnPlaceControl<QLabel>(SizeGB, "HeightL", 12, 73, 60, 22);
    HeightE = pgnPlaceControl<QLineEdit>(SizeGB, "HeightE", 76, 73, 70, 22);
    HeightUnitL = pgnPlaceControl<QLabel>(SizeGB, "HeightUnitL", 152, 73, 40, 22);

    OrientationGB = group(this, "OrientationGB", 108, 70);
    PortraitImg = pgnPlaceControl<QLabel>(OrientationGB, "PortraitImg", 16, 20, 42, 22);
    PortraitImg->setFixedHeight(42);
    PortraitImg->setPixmap(sheetPicture(30, 40));
    PortraitImg->setAlignment(Qt::AlignCenter);
    // The landscape picture sits on the same spot as the portrait one; PortraitRBClick shows only
    // the one whose button is checked.
    LandscapeImg = pgnPlaceControl<QLabel>(OrientationGB, "LandscapeImg", 16, 20, 42, 22);
    LandscapeImg->setFixedHeight(42);
    LandscapeImg->setPixmap(sheetPicture(40, 30));
    LandscapeImg->setAlignment(Qt::AlignCenter);
    PortraitRB = pgnPlaceControl<QRadioButton>(OrientationGB, "PortraitRB", 76, 20, 180, 20);
    LandscapeRB = pgnPlaceControl<QRadioButton>(OrientationGB, "LandscapeRB", 76, 42, 180, 20);

    MarginsGB = group(this, "MarginsGB", 182, 76);
    MarginLeftL = pgnPlaceControl<QLabel>(MarginsGB, "MarginLeftL", 12, 20, 50, 22);
    MarginLeftE = pgnPlaceControl<QLineEdit>(MarginsGB, "MarginLeftE", 62, 20, 46, 22);
    MarginLeftUnitL = pgnPlaceControl<QLabel>(MarginsGB, "MarginLeftUnitL", 112, 20, 24, 22);
    MarginTopL = pgnPlaceControl<QLabel>(MarginsGB, "MarginTopL", 12, 46, 50, 22);
    MarginTopE = pgnPlaceControl<QLineEdit>(MarginsGB, "MarginTopE", 62, 46, 46, 22);
    MarginTopUnitL = pgnPlaceControl<QLabel>(MarginsGB, "MarginTopUnitL", 112, 46, 24, 22);
    MarginRightL = pgnPlaceControl<QLabel>(MarginsGB, "MarginRightL", 140, 20, 50, 22);
    MarginRightE = pgnPlaceControl<QLineEdit>(MarginsGB, "MarginRightE", 190, 20, 46, 22);
    MarginRightUnitL = pgnPlaceControl<QLabel>(MarginsGB, "MarginRightUnitL", 240, 20, 24, 22);
    MarginBottomL = pgnPlaceControl<QLabel>(MarginsGB, "MarginBottomL", 140, 46, 50, 22);
    MarginBottomE = pgnPlaceControl<QLineEdit>(MarginsGB, "MarginBottomE", 190, 46, 46, 22);
    MarginBottomUnitL = pgnPlaceControl<QLabel>(MarginsGB, "MarginBottomUnitL", 240, 46, 24, 22);

    OtherGB = group(this, "OtherGB", 262, 58);
    ApplyToCurRB = pgnPlaceControl<QRadioButton>(OtherGB, "ApplyToCurRB", 12, 16, 250, 20);
    ApplyToAllRB = pgnPlaceControl<QRadioButton>(OtherGB, "ApplyToAllRB", 12, 34, 250, 20);
    // Applying to all pages is the default, so GetNeedRebuild is true unless the user picks the
    // current page only.
    ApplyToAllRB->setChecked(true);

    OKB = new QPushButton(this);
    OKB->setObjectName(QStringLiteral("OKB"));
    OKB->setGeometry(118, 327, 75, 25);
    OKB->setDefault(true);
    CancelB = new QPushButton(this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(203, 327, 75, 25);

    // OK goes through done, which keeps the dialog open while an edit does not convert.
    connect(OKB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // activated fires only for a choice by the user, not for setCurrentIndex, so FormShow and
    // WidthEChange never come here.
    connect(SizeCB, &QComboBox::activated, this, [this] {
        // A paper chosen is the page's paper, even the one shown for the page's size.
        FShownBySize = false;
        SizeCBClickShowingErrors();
    });
    // One of the two buttons is always turned off when the other is turned on: the size follows
    // the portrait button alone, so it is set once per change.
    connect(PortraitRB, &QRadioButton::toggled, this, [this] { PortraitRBChange(); });
    // The portrait handler already sees this change; here only the pictures are swapped.
    connect(LandscapeRB, &QRadioButton::toggled, this, [this] { PortraitRBClick(); });
    // Any typed width or height moves the paper box to its first entry.
    connect(WidthE, &QLineEdit::textChanged, this, [this] { WidthEChange(); });
    connect(HeightE, &QLineEdit::textChanged, this, [this] { WidthEChange(); });
}

// Fills the dialog, fits it to its texts and centres it on the primary screen, then shows it until
// it is cancelled or OK writes the page without a conversion error; after such an error it is
// shown again with the typed texts.
TModalResult TpgnPageSettingsForm::ShowModal()
{
    FormShow();
    platform::fitToTexts(*this);
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
    for (;;) {
        const TModalResult Result = platform::showModal(*this);
        if (Result != mrOk)
            return Result;
        try {
            FormClose(Result);
            return Result;
        } catch (const rtl::EConvertError& E) {
            // The edits keep what was typed, so the user can put it right.
            pgnErrorMsg(E.message());
        }
    }
}

bool TpgnPageSettingsForm::GetNeedRebuild() const
{
    // True when the settings apply to every page, which needs the pages built again.
    return ApplyToAllRB->isChecked();
}

double TpgnPageSettingsForm::mmToUnits(double Value) const
{
    // Millimetres to the shown unit: inches divide by 25.4, every other unit by 10, so 210 mm
    // shows as 21 or about 8.27.
    return Units == duInches ? Value / 25.4 : Value / 10;
}

double TpgnPageSettingsForm::UnitsTomm(double Value) const
{
    return Units == duInches ? Value * 25.4 : Value * 10;
}

void TpgnPageSettingsForm::ShowMM(QLineEdit* Edit, double Value)
{
    // Keeps the text with the exact millimetres, so an edit the user leaves alone gives back the
    // page's value rather than one read back from its text.
    const QString Text = pgnFloatToStr(mmToUnits(Value));
    FShown[Edit] = Shown{Text, Value};
    Edit->setText(Text);
}

double TpgnPageSettingsForm::EditMM(const QLineEdit* Edit) const
{
    const auto It = FShown.find(Edit);
    // An untouched edit returns the stored millimetres; a changed one is converted from the unit,
    // and a text that is not a number raises, which CheckEdits relies on.
    if (It != FShown.end() && It->second.Text == Edit->text())
        return It->second.MM;
    return UnitsTomm(pgnStrToFloat(Edit->text()));
}

void TpgnPageSettingsForm::FormShow()
{
    // Updating keeps the toggled and text-changed handlers from acting on the values written
    // below.
    Updating = true;
    setWindowTitle(pgnGet(400));
    WidthL->setText(pgnGet(401));
    HeightL->setText(pgnGet(402));
    SizeGB->setTitle(pgnGet(403));
    OrientationGB->setTitle(pgnGet(404));
    MarginLeftL->setText(pgnGet(405));
    MarginTopL->setText(pgnGet(406));
    MarginRightL->setText(pgnGet(407));
    MarginBottomL->setText(pgnGet(408));
    MarginsGB->setTitle(pgnGet(409));
    PortraitRB->setText(pgnGet(410));
    LandscapeRB->setText(pgnGet(411));
    OKB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));
    OtherGB->setTitle(pgnGet(412));
    ApplyToCurRB->setText(pgnGet(413));
    ApplyToAllRB->setText(pgnGet(414));

    Units = duCM;
    if (Report) {
        // The unit saved in the report's ini file, 0 when none is stored.
        const int Stored = Report->GetIniFile()->ReadInteger(QStringLiteral("TpgnDesignerForm"),
                                                             QStringLiteral("Units"), 0);
        // A number no unit has is read as the default unit.
        if (Stored >= duCM && Stored <= duChars)
            Units = static_cast<TpgnDesignerUnits>(Stored);
    }
    // Only centimetres and inches get a unit label; other units leave the labels empty.
    QString UnitText;
    if (Units == duCM)
        UnitText = pgnResources().Get(QStringLiteral("uCm"));
    else if (Units == duInches)
        UnitText = pgnResources().Get(QStringLiteral("uInch"));
    for (QLabel* L : {WidthUnitL, HeightUnitL, MarginLeftUnitL, MarginTopUnitL, MarginRightUnitL, MarginBottomUnitL})
        L->setText(UnitText);

    SizeCB->clear();
    // FShownPaper and FShownBySize record which entry was picked for the page and whether only its
    // size matched, for FormClose.
    FShownPaper = -1;
    FShownBySize = false;
    if (const TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter()) {
        const rtl::StringList& Papers = Printer->Papers();
        for (int I = 0; I < Papers.Count(); ++I)
            SizeCB->addItem(pgnPaperName(Papers, I));
        if (Page) {
            const int Index = pgnPaperIndexOfPage(*Printer, Page->PaperSize(), Page->PaperWidth(),
                                                  Page->PaperHeight(), Page->Orientation(), &FShownBySize);
            // A negative index from pgnPaperIndexOfPage shows the first entry.
            SizeCB->setCurrentIndex(Index < 0 ? 0 : Index);
            FShownPaper = SizeCB->currentIndex();
        }
    }

    if (Page) {
        ShowMM(WidthE, Page->PaperWidth());
        ShowMM(HeightE, Page->PaperHeight());
        ShowMM(MarginLeftE, Page->LeftMargin());
        ShowMM(MarginTopE, Page->TopMargin());
        ShowMM(MarginRightE, Page->RightMargin());
        ShowMM(MarginBottomE, Page->BottomMargin());
        if (Page->Orientation() == poPortrait)
            PortraitRB->setChecked(true);
        else
            LandscapeRB->setChecked(true);
    }
    // Shows the picture for whichever orientation button is now checked.
    PortraitRBClick();
    Updating = false;
}

void TpgnPageSettingsForm::PortraitRBClick()
{
    PortraitImg->setVisible(PortraitRB->isChecked());
    LandscapeImg->setVisible(LandscapeRB->isChecked());
}

void TpgnPageSettingsForm::PortraitRBChange()
{
    // Turning is true: a custom size is swapped to fit the new orientation.
    SizeCBClickShowingErrors(true);
    PortraitRBClick();
}

void TpgnPageSettingsForm::SizeCBClick(bool Turning)
{
    // Does nothing while the dialog writes its own values or when there are no papers.
    if (Updating || SizeCB->count() == 0)
        return;
    TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter();
    if (!Printer)
        return;
    // Updating keeps the edits written below from moving the paper box to its first entry through
    // WidthEChange.
    Updating = true;
    try {
        pgnSetViewPaper(*Printer, SizeCB->currentIndex(), EditMM(WidthE), EditMM(HeightE),
                        PortraitRB->isChecked() ? poPortrait : poLandscape, Turning);
        ShowMM(WidthE, Printer->PaperWidth());
        ShowMM(HeightE, Printer->PaperHeight());
    } catch (...) {
        Updating = false;
        throw;
    }
    Updating = false;
}

void TpgnPageSettingsForm::SizeCBClickShowingErrors(bool Turning)
{
    try {
        SizeCBClick(Turning);
    } catch (const rtl::Exception& E) {
        // Nothing may be raised into Qt's event dispatch; the edits keep what was typed.
        pgnErrorMsg(E.message());
    }
}

void TpgnPageSettingsForm::WidthEChange()
{
    // Texts the dialog writes itself leave the paper box alone.
    if (Updating)
        return;
    Updating = true;
    // An edited size no longer fits the chosen paper, so the first entry is taken; an empty box
    // gets -1.
    SizeCB->setCurrentIndex(SizeCB->count() > 0 ? 0 : -1);
    Updating = false;
}

void TpgnPageSettingsForm::FormClose(TModalResult Result)
{
    // Only OK with a page changes anything.
    if (Result != mrOk || !Page)
        return;
    // Every edit is converted before the page changes, so a bad one leaves the page as it was.
    const double W = EditMM(WidthE);
    const double H = EditMM(HeightE);
    const double L = EditMM(MarginLeftE);
    const double T = EditMM(MarginTopE);
    const double R = EditMM(MarginRightE);
    const double B = EditMM(MarginBottomE);
    // Without a printer, or with no valid entry chosen, the paper stays custom.
    int Number = pgnCustomPaper;
    if (const TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter()) {
        const int Index = SizeCB->currentIndex();
        if (Index >= 0 && Index < Printer->Papers().Count())
            Number = TpgnCustomPrinter::NumberOf(Printer->Papers(), Index);
        // A paper shown for the page's size leaves the page's number as it was, unless another
        // paper is chosen.
        if (FShownBySize && Index == FShownPaper)
            Number = Page->PaperSize();
    }

    Page->SetOrientation(PortraitRB->isChecked() ? poPortrait : poLandscape);
    Page->SetPaperWidth(W);
    Page->SetPaperHeight(H);
    // The sizes make the paper custom; the chosen paper's number follows them.
    Page->SetPaperSize(Number);
    Page->SetLeftMargin(L);
    Page->SetRightMargin(R);
    Page->SetTopMargin(T);
    Page->SetBottomMargin(B);
    // Runs after all sizes and margins are set, so it sees the final page.
    Page->AlignChildren();
}

bool TpgnPageSettingsForm::CheckEdits()
{
    // Converts each size and margin edit in turn; the first that fails shows its message and stops
    // the check.
    for (const QLineEdit* E : {WidthE, HeightE, MarginLeftE, MarginTopE, MarginRightE, MarginBottomE}) {
        try {
            EditMM(E);
        } catch (const rtl::EConvertError& Error) {
            pgnErrorMsg(Error.message());
            return false;
        }
    }
    return true;
}

void TpgnPageSettingsForm::done(int Result)
{
    // OK with an edit that does not convert keeps the dialog open.
    if (Result == mrOk && !CheckEdits())
        return;
    QDialog::done(Result);
}

void TpgnPageSettingsForm::reject()
{
    // Esc and the close button end through done as a cancel.
    done(mrCancel);
}
