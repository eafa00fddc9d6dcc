/*
 * Edits a report page's paper, orientation, margins, paper sources, columns and flags. FLengths
 * converts lengths between the page's millimetres and the designer's units. Load fills the
 * controls with FUpdating set, so the change handlers stay quiet. Afterwards the paper list, the
 * orientation buttons and the size edits go through SizeCBClick, which asks the current printer
 * for the paper's dimensions, and a change in the column count recomputes the column width and
 * positions. ReadValues converts everything back, keeping the page's own paper number and position
 * texts where the user left them alone, and ApplyValues writes the result to the page and to each
 * subreport page among its objects.
 */
#include "dialogs/report/pgnEditPage.h"

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnPrinter.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "preview/pgnPreviewPageSettings.h"
#include "rtl/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <initializer_list>

namespace {

// A sheet W x H with a dark heading block and grey text lines, so the two orientations differ at
// a glance.
QPixmap sheet(int W, int H)
{
    // The pixmap is one pixel larger each way because drawRect with a one-pixel pen covers W+1 by
    // H+1 pixels. Text lines run every 4 pixels from y 13 while y < H-3. The 30x40 portrait sheet
    // gets six lines (13 to 33), the 40x30 landscape sheet four (13 to 25).
    QPixmap Pixmap(W + 1, H + 1);
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    P.setPen(QColor(0x40, 0x40, 0x40));
    P.setBrush(Qt::white);
    P.drawRect(0, 0, W, H);
    P.fillRect(4, 4, W / 2, 5, QColor(0x30, 0x30, 0x90));
    for (int Y = 13; Y < H - 3; Y += 4)
        P.fillRect(4, Y, W - 8, 1, QColor(0xA0, 0xA0, 0xA0));
    return Pixmap;
}

QString unitsText()
{
    // The designer's unit value indexes this array, so the order of the unit enumeration must
    // match the keys. With no designer, centimetres are shown.
    static const char* const kKeys[] = {"uCm", "uInch", "uPix", "uChar"};
    const TpgnDesignerForm* Designer = pgnDialogDesigner();
    const int Units = Designer ? Designer->Units() : duCM;
    return pgnResources().Get(QLatin1String(kKeys[Units]));
}

// An edit with its caption before and the unit after.
QLineEdit* lengthEdit(QWidget* Parent, const char* Name, int Caption, int X, int Y)
{
    // The caption is 50 pixels wide and the edit 54, then a 4 pixel gap comes before the unit
    // label.
    pgnLabel(Parent, "", pgnGet(Caption), X, Y, 50);
    QLineEdit* E = pgnEdit(Parent, Name, X + 50, Y, 54);
    pgnLabel(Parent, "", unitsText(), X + 108, Y, 24);
    return E;
}

void addAll(QComboBox* Box, const rtl::StringList& Names)
{
    for (int I = 0; I < Names.Count(); ++I)
        Box->addItem(Names.Strings(I));
}

// The number of the entry at the box's position, Fallback without a printer or a choice.
int numberAt(const QComboBox* Box, const rtl::StringList* List, int Fallback)
{
    const int Index = Box->currentIndex();
    // No list, no choice (-1) or an index past the list's end returns Fallback without calling
    // NumberOf.
    return List && Index >= 0 && Index < List->Count() ? TpgnCustomPrinter::NumberOf(*List, Index) : Fallback;
}

} // namespace

// Everything ApplyValues writes, read in one pass, so a conversion error is raised before any page
// changes. The lengths are in millimetres.
struct TpgnPageEditorForm::Values
{
    TPrinterOrientation Orientation = poPortrait;
    int Paper = pgnCustomPaper;
    double Width = 0;
    double Height = 0;
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
    int Bin = pgnDefaultBin;
    int BinOtherPages = pgnDefaultBin;
    int Columns = 0;
    double ColumnWidth = 0;
    QStringList Positions;
};

TpgnPageEditorForm::TpgnPageEditorForm(QWidget* AOwner, TpgnReportPage* Page)
    : TpgnReportDialog(AOwner, 302, 410), FPage(Page), FLengths(pgnDialogDesigner())
{
    setObjectName(QStringLiteral("pgnPageEditorForm"));
    setWindowTitle(pgnGet(2700));
    Tabs = new QTabWidget(this);
    Tabs->setGeometry(4, 4, 294, 366);

    auto* Paper = new QWidget;
    Tabs->addTab(Paper, pgnGet(2701));
    QGroupBox* Size = pgnGroup(Paper, "SizeGB", pgnGet(2704), 6, 4, 276, 100);
    SizeCB = pgnCombo(Size, "SizeCB", 12, 20, 252);
    WidthE = lengthEdit(Size, "WidthE", 2702, 12, 48);
    HeightE = lengthEdit(Size, "HeightE", 2703, 12, 72);

    QGroupBox* Orientation = pgnGroup(Paper, "OrientationGB", pgnGet(2705), 6, 106, 276, 66);
    // Both pictures sit at the same place. PortraitRBClick shows only the one for the checked
    // orientation.
    PortraitImg = pgnLabel(Orientation, "PortraitImg", QString(), 16, 18, 44);
    PortraitImg->setFixedHeight(44);
    PortraitImg->setPixmap(sheet(30, 40));
    LandscapeImg = pgnLabel(Orientation, "LandscapeImg", QString(), 16, 18, 44);
    LandscapeImg->setFixedHeight(44);
    LandscapeImg->setPixmap(sheet(40, 30));
    PortraitRB = pgnRadio(Orientation, "PortraitRB", pgnGet(2714), 80, 18, 180);
    LandscapeRB = pgnRadio(Orientation, "LandscapeRB", pgnGet(2715), 80, 40, 180);

    QGroupBox* Margins = pgnGroup(Paper, "MarginsGB", pgnGet(2710), 6, 174, 276, 76);
    MarginLeftE = lengthEdit(Margins, "MarginLeftE", 2706, 8, 20);
    MarginTopE = lengthEdit(Margins, "MarginTopE", 2707, 8, 46);
    MarginRightE = lengthEdit(Margins, "MarginRightE", 2708, 140, 20);
    MarginBottomE = lengthEdit(Margins, "MarginBottomE", 2709, 140, 46);

    QGroupBox* Source = pgnGroup(Paper, "SourceGB", pgnGet(2711), 6, 252, 276, 76);
    pgnLabel(Source, "", pgnGet(2712), 12, 20, 90);
    Tray1CB = pgnCombo(Source, "Tray1CB", 104, 20, 160);
    pgnLabel(Source, "", pgnGet(2713), 12, 46, 90);
    Tray2CB = pgnCombo(Source, "Tray2CB", 104, 46, 160);

    auto* Other = new QWidget;
    Tabs->addTab(Other, pgnGet(2716));
    QGroupBox* Columns = pgnGroup(Other, "ColumnsGB", pgnGet(2717), 6, 4, 276, 150);
    pgnLabel(Columns, "", pgnGet(2718), 12, 20, 80);
    ColumnsNumberS = new QSpinBox(Columns);
    ColumnsNumberS->setObjectName(QStringLiteral("ColumnsNumberS"));
    ColumnsNumberS->setGeometry(96, 20, 60, 22);
    // From 0 to 10 columns. ColumnsNumberSChange treats 0 as one column when it splits the width.
    ColumnsNumberS->setRange(0, 10);
    pgnLabel(Columns, "", pgnGet(2719), 12, 46, 80);
    ColumnWidthE = pgnEdit(Columns, "ColumnWidthE", 96, 46, 60);
    pgnLabel(Columns, "", unitsText(), 160, 46, 30);
    pgnLabel(Columns, "", pgnGet(2720), 12, 72, 80);
    ColumnPositionsM = new QPlainTextEdit(Columns);
    ColumnPositionsM->setObjectName(QStringLiteral("ColumnPositionsM"));
    ColumnPositionsM->setGeometry(96, 72, 90, 68);

    QGroupBox* Flags = pgnGroup(Other, "OtherGB", pgnGet(2721), 6, 158, 276, 170);
    PrintOnPrevCB = pgnCheck(Flags, "PrintOnPrevCB", pgnGet(2723), 12, 20, 256);
    MirrorMarginsCB = pgnCheck(Flags, "MirrorMarginsCB", pgnGet(2724), 12, 40, 256);
    EndlessWidthCB = pgnCheck(Flags, "EndlessWidthCB", pgnGet(2726), 12, 60, 256);
    EndlessHeightCB = pgnCheck(Flags, "EndlessHeightCB", pgnGet(2727), 12, 80, 256);
    LargeHeightCB = pgnCheck(Flags, "LargeHeightCB", pgnGet(2725), 12, 100, 256);
    pgnLabel(Flags, "", pgnGet(2722), 12, 130, 80);
    DuplexCB = pgnCombo(Flags, "DuplexCB", 96, 130, 168);
    // The entries follow the order of the duplex mode, since Load and ApplyValues convert between
    // the mode and the entry index directly.
    for (const char* Key : {"dupDefault", "dupVert", "dupHorz", "dupSimpl"})
        DuplexCB->addItem(pgnResources().Get(QLatin1String(Key)));

    AddButtons(OKB, CancelB);

    // activated fires only on a choice made by the user, not on setCurrentIndex, so Load and
    // WidthEChange never clear FShownBySize.
    connect(SizeCB, &QComboBox::activated, this, [this] {
        // A paper chosen is the page's paper, even the one shown for the page's size.
        FShownBySize = false;
        SizeCBClick();
    });
    // One of the two is turned off whenever the other is turned on: following one is enough.
    connect(PortraitRB, &QRadioButton::toggled, this, [this] { PortraitRBClick(); });
    // textEdited fires only for typing, so the sizes that SizeCBClick and Load put into the edits
    // do not reset the paper list.
    connect(WidthE, &QLineEdit::textEdited, this, [this] { WidthEChange(); });
    connect(HeightE, &QLineEdit::textEdited, this, [this] { WidthEChange(); });
    // valueChanged also fires for setValue, so the value set in Load is silenced by FUpdating.
    connect(ColumnsNumberS, &QSpinBox::valueChanged, this, [this] { ColumnsNumberSChange(); });
    Load();
}

void TpgnPageEditorForm::Load()
{
    // FUpdating stays set to the end. The toggled and valueChanged handlers fired by the setters
    // below, and the SizeCBClick called from the closing PortraitRBClick, therefore do nothing,
    // and the page's own sizes are shown rather than the printer's.
    FUpdating = true;
    const TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter();
    if (Printer) {
        for (int I = 0; I < Printer->Papers().Count(); ++I)
            SizeCB->addItem(pgnPaperName(Printer->Papers(), I));
        int Index = pgnPaperIndexOfPage(*Printer, FPage->PaperSize(), FPage->PaperWidth(), FPage->PaperHeight(),
                                        FPage->Orientation(), &FShownBySize);
        SizeCB->setCurrentIndex(Index);
        // The index is read back from the box, so FShownPaper holds what the list really shows.
        FShownPaper = SizeCB->currentIndex();
        addAll(Tray1CB, Printer->Bins());
        addAll(Tray2CB, Printer->Bins());
        // A bin the printer does not list falls back to the entry of the default bin.
        for (auto [Box, Bin] : {std::pair{Tray1CB, FPage->Bin()}, std::pair{Tray2CB, FPage->BinOtherPages()}}) {
            Index = Printer->BinIndex(Bin);
            Box->setCurrentIndex(Index >= 0 ? Index : Printer->BinIndex(pgnDefaultBin));
        }
    }
    // The flag is true for horizontal lengths (width, left, right, column width) and false for
    // vertical ones, consistently throughout this file.
    FLengths.Show(WidthE, FPage->PaperWidth(), true);
    FLengths.Show(HeightE, FPage->PaperHeight(), false);
    (FPage->Orientation() == poPortrait ? PortraitRB : LandscapeRB)->setChecked(true);
    FLengths.Show(MarginLeftE, FPage->LeftMargin(), true);
    FLengths.Show(MarginRightE, FPage->RightMargin(), true);
    FLengths.Show(MarginTopE, FPage->TopMargin(), false);
    FLengths.Show(MarginBottomE, FPage->BottomMargin(), false);
    ColumnsNumberS->setValue(FPage->Columns());
    FLengths.Show(ColumnWidthE, FPage->ColumnWidth(), true);
    ShowPositions(FPage->ColumnPositions().toQStringList());
    PrintOnPrevCB->setChecked(FPage->PrintOnPreviousPage());
    MirrorMarginsCB->setChecked(FPage->MirrorMargins());
    EndlessHeightCB->setChecked(FPage->EndlessHeight());
    EndlessWidthCB->setChecked(FPage->EndlessWidth());
    LargeHeightCB->setChecked(FPage->LargeDesignHeight());
    DuplexCB->setCurrentIndex(FPage->Duplex());
    // Called here only for the picture, since SizeCBClick returns at once while FUpdating is set.
    PortraitRBClick();
    FUpdating = false;
}

void TpgnPageEditorForm::ShowPositions(const QStringList& Stored)
{
    FStoredPositions = Stored;
    FShownPositions.clear();
    for (const QString& S : Stored) {
        try {
            // pgnStrToFloat raises rtl::EConvertError on a stored text that is no number. Each
            // shown line is kept at the same index as its stored text.
            FShownPositions << FLengths.Text(pgnStrToFloat(S), true);
        } catch (const rtl::EConvertError&) {
            // A damaged file's position is shown as it is; OK then asks for a number.
            FShownPositions << S;
        }
    }
    ColumnPositionsM->setPlainText(FShownPositions.join(QLatin1Char('\n')));
}

void TpgnPageEditorForm::PortraitRBClick()
{
    PortraitImg->setVisible(PortraitRB->isChecked());
    LandscapeImg->setVisible(LandscapeRB->isChecked());
    SizeCBClick(true);
}

void TpgnPageEditorForm::SizeCBClick(bool Turning)
{
    TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter();
    if (FUpdating || !Printer)
        return;
    // Set while the edits are rewritten, so the handlers these setters fire do not feed back into
    // this call.
    FUpdating = true;
    try {
        // The typed width and height go in with the chosen entry and orientation, and the
        // printer's resulting paper size is then shown. A conversion error from the edits skips
        // the call entirely.
        pgnSetViewPaper(*Printer, SizeCB->currentIndex(), FLengths.MM(WidthE, true), FLengths.MM(HeightE, false),
                        PortraitRB->isChecked() ? poPortrait : poLandscape, Turning);
        FLengths.Show(WidthE, Printer->PaperWidth(), true);
        FLengths.Show(HeightE, Printer->PaperHeight(), false);
    } catch (const rtl::EConvertError& E) {
        // Nothing may be raised into Qt's event dispatch; the edits keep what was typed.
        pgnErrorMsg(E.message());
    }
    FUpdating = false;
}

void TpgnPageEditorForm::WidthEChange()
{
    // Only typing reaches here, never a programmatic change. An empty list, as without a printer,
    // is left alone.
    if (!FUpdating && SizeCB->count() > 0)
        SizeCB->setCurrentIndex(0);
}

void TpgnPageEditorForm::ColumnsNumberSChange()
{
    if (FUpdating)
        return;
    // 0 columns counts as one. With a width of 210 mm and margins of 10 mm each, 2 columns give a
    // column width of 95 mm and positions 0 and 95.
    const int N = ColumnsNumberS->value() == 0 ? 1 : ColumnsNumberS->value();
    double Width = 0;
    try {
        Width = (FLengths.MM(WidthE, true) - FLengths.MM(MarginLeftE, true) - FLengths.MM(MarginRightE, true)) / N;
    } catch (const rtl::EConvertError&) {
        // An edit that is no number ends the change without a message, and nothing shown changes.
        return;
    }
    FLengths.Show(ColumnWidthE, Width, true);
    // The positions are built in millimetres like the page's own and shown through ShowPositions,
    // which also makes them the stored texts.
    QStringList Stored;
    for (int I = 0; I < N; ++I)
        Stored << pgnFloatToStr(I * Width);
    ShowPositions(Stored);
}

TpgnPageEditorForm::Values TpgnPageEditorForm::ReadValues() const
{
    Values V;
    const TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter();
    V.Orientation = PortraitRB->isChecked() ? poPortrait : poLandscape;
    // The page keeps its own paper number while the list still shows the entry its size chose and
    // the user has not picked a paper. Otherwise the chosen entry's number is used, or the page's
    // number when there is no printer or no choice.
    V.Paper = FShownBySize && SizeCB->currentIndex() == FShownPaper
                  ? FPage->PaperSize()
                  : numberAt(SizeCB, Printer ? &Printer->Papers() : nullptr, FPage->PaperSize());
    V.Width = FLengths.MM(WidthE, true);
    V.Height = FLengths.MM(HeightE, false);
    V.Left = FLengths.MM(MarginLeftE, true);
    V.Right = FLengths.MM(MarginRightE, true);
    V.Top = FLengths.MM(MarginTopE, false);
    V.Bottom = FLengths.MM(MarginBottomE, false);
    V.Bin = numberAt(Tray1CB, Printer ? &Printer->Bins() : nullptr, FPage->Bin());
    V.BinOtherPages = numberAt(Tray2CB, Printer ? &Printer->Bins() : nullptr, FPage->BinOtherPages());
    V.Columns = ColumnsNumberS->value();
    V.ColumnWidth = FLengths.MM(ColumnWidthE, true);
    // Each memo line is compared with the line last shown at its index. An unchanged line yields
    // its stored millimetre text without any rounding. A changed or added line is read in designer
    // units and converted, raising rtl::EConvertError if it is no number. An empty memo splits
    // into one empty line and gives no positions.
    const QStringList Lines = ColumnPositionsM->toPlainText().split(QLatin1Char('\n'));
    for (int I = 0; I < Lines.size(); ++I) {
        // The memo's last line break opens no position.
        if (I == Lines.size() - 1 && Lines[I].isEmpty())
            break;
        if (I < FShownPositions.size() && Lines[I] == FShownPositions[I])
            V.Positions << FStoredPositions[I];
        else
            V.Positions << pgnFloatToStr(FLengths.ToMM(pgnStrToFloat(Lines[I]), true));
    }
    return V;
}

void TpgnPageEditorForm::CheckValues()
{
    ReadValues();
}

void TpgnPageEditorForm::ApplyValues()
{
    const Values V = ReadValues();
    // The page itself comes first, then the page of every subreport among its objects whose page
    // is a TpgnReportPage. All of them get the same values.
    std::vector<TpgnReportPage*> Pages{FPage};
    // AllObjects is copied into a vector first, so the loop walks a fixed list.
    for (TpgnComponent* C : std::vector<TpgnComponent*>(FPage->AllObjects()))
        if (auto* Sub = dynamic_cast<TpgnSubreport*>(C))
            if (auto* P = dynamic_cast<TpgnReportPage*>(Sub->Page()))
                Pages.push_back(P);
    for (TpgnReportPage* P : Pages) {
        P->SetOrientation(V.Orientation);
        P->SetSizeAndDimensions(V.Paper, V.Width, V.Height);
        P->SetLeftMargin(V.Left);
        P->SetRightMargin(V.Right);
        P->SetTopMargin(V.Top);
        P->SetBottomMargin(V.Bottom);
        P->SetBin(V.Bin);
        P->SetBinOtherPages(V.BinOtherPages);
        P->SetColumns(V.Columns);
        P->SetColumnWidth(V.ColumnWidth);
        // Positions are replaced, not merged: they are cleared and refilled from the read list, so
        // an empty memo leaves the page with no positions.
        P->ColumnPositions().Clear();
        for (const QString& S : V.Positions)
            P->ColumnPositions().Add(S);
        P->SetPrintOnPreviousPage(PrintOnPrevCB->isChecked());
        P->SetMirrorMargins(MirrorMarginsCB->isChecked());
        P->SetEndlessWidth(EndlessWidthCB->isChecked());
        P->SetEndlessHeight(EndlessHeightCB->isChecked());
        P->SetLargeDesignHeight(LargeHeightCB->isChecked());
        // The entry index is cast straight to the duplex mode, relying on the order in which the
        // entries were added.
        P->SetDuplex(static_cast<TpgnDuplexMode>(DuplexCB->currentIndex()));
    }
}
