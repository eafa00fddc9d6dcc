#include "preview/pgnPreviewPageSettings.h"

#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnPrinter.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreviewInit.h"
#include "rtl/FormatSettings.h"
#include "rtl/IniFile.h"
#include "rtl/StringList.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/FormatPins.h"
#include "tests/support/QueuePapers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct Margins
{
    double Left, Top, Right, Bottom;
};

class PageSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pgnPreviewInitialize();
        Printers = modeltest::virtualPrinterInPlace();
        ASSERT_TRUE(Dir.isValid());
        Report.SetIniFile(Dir.filePath(QStringLiteral("settings.ini")));
        Page = new TpgnReportPage(&Report);
        Page->SetDefaults();
    }

    void StoreUnits(int Value)
    {
        auto Ini = Report.GetIniFile();
        Ini->WriteInteger(QStringLiteral("TpgnDesignerForm"), QStringLiteral("Units"), Value);
    }

    // Shows the form on Page; Answer fills it in and answers, once per showing. Message boxes are
    // recorded in Messages.
    TModalResult Show(const std::function<TModalResult(TpgnPageSettingsForm&)>& Answer)
    {
        platform::ScopedMessageBoxHook Boxes([this](const platform::MessageBoxRequest& R) {
            Messages << R.Text;
            return mrOk;
        });
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            ++Showings;
            return Answer(static_cast<TpgnPageSettingsForm&>(D));
        });
        Form->Page = Page;
        Form->Report = &Report;
        return Form->ShowModal();
    }

    static void Choose(TpgnPageSettingsForm& F, int PaperNumber)
    {
        const int Index = pgnPrinters().GetCurrentPrinter()->PaperIndex(PaperNumber);
        ASSERT_GE(Index, 0);
        F.SizeCB->setCurrentIndex(Index);
        emit F.SizeCB->activated(Index);
    }

    static QStringList Edits(const TpgnPageSettingsForm& F)
    {
        return {F.WidthE->text(),      F.HeightE->text(),     F.MarginLeftE->text(),
                F.MarginTopE->text(), F.MarginRightE->text(), F.MarginBottomE->text()};
    }

    void ExpectPage(int Paper, double W, double H, TPrinterOrientation O, Margins M)
    {
        EXPECT_EQ(Page->PaperSize(), Paper);
        EXPECT_DOUBLE_EQ(Page->PaperWidth(), W);
        EXPECT_DOUBLE_EQ(Page->PaperHeight(), H);
        EXPECT_EQ(Page->Orientation(), O);
        EXPECT_DOUBLE_EQ(Page->LeftMargin(), M.Left);
        EXPECT_DOUBLE_EQ(Page->TopMargin(), M.Top);
        EXPECT_DOUBLE_EQ(Page->RightMargin(), M.Right);
        EXPECT_DOUBLE_EQ(Page->BottomMargin(), M.Bottom);
    }

    rtl::ScopedFormatSettings Pin{testsupport::pointSettings()};
    std::unique_ptr<modeltest::ScopedPrinters> Printers;
    QTemporaryDir Dir;
    TpgnReport Report{nullptr};
    TpgnReportPage* Page = nullptr;
    std::unique_ptr<TpgnPageSettingsForm> Form = std::make_unique<TpgnPageSettingsForm>();
    QStringList Messages;
    int Showings = 0;
};

TEST_F(PageSettingsTest, FormAsCreated)
{
    TpgnPageSettingsForm& F = *Form;
    EXPECT_EQ(F.size(), QSize(286, 359));
    EXPECT_EQ(F.minimumSize(), QSize(286, 359));
    EXPECT_EQ(F.maximumSize(), QSize(286, 359));
    for (const char* Name : {"SizeCB", "WidthE", "HeightE", "PortraitRB", "LandscapeRB", "MarginLeftE", "MarginTopE",
                             "MarginRightE", "MarginBottomE", "ApplyToCurRB", "ApplyToAllRB"})
        EXPECT_NE(F.findChild<QWidget*>(QLatin1String(Name)), nullptr) << Name;
    EXPECT_TRUE(F.ApplyToAllRB->isChecked());
    EXPECT_TRUE(F.GetNeedRebuild());
    EXPECT_TRUE(F.OKB->isDefault());
    // Every control lies inside its group, every group inside the window.
    for (QWidget* Parent : {static_cast<QWidget*>(&F), static_cast<QWidget*>(F.SizeGB), static_cast<QWidget*>(F.OrientationGB),
                            static_cast<QWidget*>(F.MarginsGB), static_cast<QWidget*>(F.OtherGB)})
        for (QWidget* W : Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(QRect(QPoint(), Parent->size()).contains(W->geometry())) << W->objectName().toStdString();
}

// A5 landscape with 10 mm margins and no unit stored: centimetres, two decimals where needed.
TEST_F(PageSettingsTest, ShowsThePageInCentimetresAndAppliesToTheCurrentPage)
{
    Page->SetPaperSize(11);
    Page->SetOrientation(poLandscape);
    const TModalResult Result = Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(F.windowTitle(), QStringLiteral("Page Settings"));
        EXPECT_EQ(Edits(F), QStringList({"21", "14.80", "1", "1", "1", "1"}));
        EXPECT_EQ(F.WidthUnitL->text(), QStringLiteral("cm"));
        EXPECT_EQ(F.MarginBottomUnitL->text(), QStringLiteral("cm"));
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("A5"));
        EXPECT_TRUE(F.LandscapeRB->isChecked());
        EXPECT_TRUE(F.LandscapeImg->isVisibleTo(&F));
        EXPECT_FALSE(F.PortraitImg->isVisibleTo(&F));
        EXPECT_EQ(F.SizeGB->title(), QStringLiteral("Size"));
        EXPECT_EQ(F.OrientationGB->title(), QStringLiteral("Orientation"));
        EXPECT_EQ(F.MarginsGB->title(), QStringLiteral("Margins"));
        EXPECT_EQ(F.OtherGB->title(), QStringLiteral("Other"));
        EXPECT_EQ(F.WidthL->text(), QStringLiteral("Width"));
        EXPECT_EQ(F.HeightL->text(), QStringLiteral("Height"));
        EXPECT_EQ(F.MarginLeftL->text(), QStringLiteral("Left"));
        EXPECT_EQ(F.MarginTopL->text(), QStringLiteral("Top"));
        EXPECT_EQ(F.MarginRightL->text(), QStringLiteral("Right"));
        EXPECT_EQ(F.MarginBottomL->text(), QStringLiteral("Bottom"));
        EXPECT_EQ(F.PortraitRB->text(), QStringLiteral("Portrait"));
        EXPECT_EQ(F.LandscapeRB->text(), QStringLiteral("Landscape"));
        EXPECT_EQ(F.ApplyToCurRB->text(), QStringLiteral("Apply to the current page"));
        EXPECT_EQ(F.ApplyToAllRB->text(), QStringLiteral("Apply to all pages"));
        EXPECT_EQ(F.OKB->text(), QStringLiteral("OK"));
        EXPECT_EQ(F.CancelB->text(), QStringLiteral("Cancel"));
        F.ApplyToCurRB->setChecked(true);
        return mrOk;
    });
    EXPECT_EQ(Result, mrOk);
    EXPECT_FALSE(Form->GetNeedRebuild());
    ExpectPage(11, 210, 148, poLandscape, {10, 10, 10, 10});
    EXPECT_DOUBLE_EQ(Page->Width(), 794);
    EXPECT_TRUE(Messages.isEmpty());
}

// Under a comma separator lengths show a comma, and either separator reads back.
TEST_F(PageSettingsTest, CommaSeparator)
{
    rtl::ScopedFormatSettings Comma(testsupport::commaSettings());
    Page->SetPaperSize(11);
    Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(Edits(F), QStringList({"14,80", "21", "1", "1", "1", "1"}));
        F.WidthE->setText(QStringLiteral("12,5"));
        F.MarginTopE->setText(QStringLiteral("1.5"));
        return mrOk;
    });
    ExpectPage(256, 125, 210, poPortrait, {10, 15, 10, 10});
}

TEST_F(PageSettingsTest, UnitsFromTheSettingsFile)
{
    struct Case
    {
        std::optional<int> Stored;
        TpgnDesignerUnits Units;
        QStringList Shown; // A4 portrait, margins 10
        QString Label;
    };
    const Case Cases[] = {
        {std::nullopt, duCM, {"21", "29.70", "1", "1", "1", "1"}, "cm"},
        {0, duCM, {"21", "29.70", "1", "1", "1", "1"}, "cm"},
        {1, duInches, {"8.27", "11.69", "0.39", "0.39", "0.39", "0.39"}, "in"},
        {2, duPixels, {"21", "29.70", "1", "1", "1", "1"}, ""},
        {3, duChars, {"21", "29.70", "1", "1", "1", "1"}, ""},
        {7, duCM, {"21", "29.70", "1", "1", "1", "1"}, "cm"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Stored ? *C.Stored : -1);
        if (C.Stored)
            StoreUnits(*C.Stored);
        Show([&](TpgnPageSettingsForm& F) {
            EXPECT_EQ(F.Units, C.Units);
            EXPECT_EQ(Edits(F), C.Shown);
            for (QLabel* L : {F.WidthUnitL, F.HeightUnitL, F.MarginLeftUnitL, F.MarginTopUnitL, F.MarginRightUnitL,
                              F.MarginBottomUnitL})
                EXPECT_EQ(L->text(), C.Label);
            return mrCancel;
        });
    }
}

TEST_F(PageSettingsTest, UnitConversions)
{
    TpgnPageSettingsForm& F = *Form;
    for (TpgnDesignerUnits U : {duCM, duPixels, duChars}) {
        F.Units = U;
        EXPECT_DOUBLE_EQ(F.mmToUnits(148), 14.8);
        EXPECT_DOUBLE_EQ(F.UnitsTomm(14.8), 148);
    }
    F.Units = duInches;
    EXPECT_DOUBLE_EQ(F.mmToUnits(215.9), 8.5);
    EXPECT_DOUBLE_EQ(F.UnitsTomm(8.5), 215.9);
}

// A length typed in inches is stored in millimetres; a custom size keeps number 256.
TEST_F(PageSettingsTest, TypedSizeInInchesMakesACustomPaper)
{
    StoreUnits(1);
    Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("A4"));
        F.WidthE->setText(QStringLiteral("8.5"));
        EXPECT_EQ(F.SizeCB->currentIndex(), 0);
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("Custom"));
        F.MarginLeftE->setText(QStringLiteral("1"));
        return mrOk;
    });
    // The height was not touched: it keeps its exact length, not the 11.69 in it showed.
    ExpectPage(256, 215.9, 297, poPortrait, {25.4, 10, 10, 10});
}

// Lengths shown rounded come back exact when their text is left as it was.
TEST_F(PageSettingsTest, UntouchedLengthsKeepTheirExactValues)
{
    StoreUnits(1);
    Page->SetPaperWidth(100.123);
    Page->SetPaperHeight(50);
    Page->SetLeftMargin(12.5);
    Page->SetTopMargin(7);
    Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(Edits(F), QStringList({"3.94", "1.97", "0.49", "0.28", "0.39", "0.39"}));
        return mrOk;
    });
    ExpectPage(256, 100.123, 50, poPortrait, {12.5, 7, 10, 10});
}

TEST_F(PageSettingsTest, ChoosingAPaperShowsItsSizeAndTheNumberFollowsOnOk)
{
    Show([](TpgnPageSettingsForm& F) {
        Choose(F, 8); // A3
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("A3"));
        EXPECT_EQ(F.WidthE->text(), QStringLiteral("29.70"));
        EXPECT_EQ(F.HeightE->text(), QStringLiteral("42"));
        return mrOk;
    });
    ExpectPage(8, 297, 420, poPortrait, {10, 10, 10, 10});
    const TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter();
    EXPECT_EQ(Printer->Paper(), 8);
    EXPECT_DOUBLE_EQ(Printer->PaperWidth(), 297);
}

// The virtual printer's papers show the paper table's names, as does a paper a printer lists
// without a name; the position of an entry, not its name, picks the paper.
TEST_F(PageSettingsTest, PapersShowTheTablesNamesAndArePickedByPosition)
{
    const TpgnCustomPrinter* Printer = pgnPrinters().GetCurrentPrinter();
    Form->Page = Page;
    Form->Report = &Report;
    Form->FormShow();
    ASSERT_EQ(Form->SizeCB->count(), Printer->Papers().Count());
    EXPECT_EQ(Form->SizeCB->itemText(0), QStringLiteral("Custom"));
    const std::pair<int, const char*> Shown[] = {
        {1, "Letter"}, {2, "Letter Small"}, {9, "A4"}, {11, "A5"}, {14, "Folio"}, {26, "E size sheet"}};
    for (const auto& [Number, Name] : Shown)
        EXPECT_EQ(Form->SizeCB->itemText(Printer->PaperIndex(Number)), QLatin1String(Name)) << Number;
    for (int I = 0; I < Form->SizeCB->count(); ++I)
        EXPECT_FALSE(Form->SizeCB->itemText(I).isEmpty()) << I;
    rtl::StringList Nameless;
    Nameless.AddObject(QString(), reinterpret_cast<void*>(static_cast<intptr_t>(14)));
    Nameless.AddObject(QString(), reinterpret_cast<void*>(static_cast<intptr_t>(300)));
    EXPECT_EQ(pgnPaperName(Nameless, 0), QStringLiteral("Folio"));
    EXPECT_EQ(pgnPaperName(Nameless, 1), QStringLiteral("300")) << "a number the table lacks";

    // Letter (1) and the paper after it share a size; each entry gives its own number.
    Show([](TpgnPageSettingsForm& F) {
        Choose(F, 2);
        return mrOk;
    });
    EXPECT_EQ(Page->PaperSize(), 2);
    EXPECT_DOUBLE_EQ(Page->PaperWidth(), 215.9);
    EXPECT_DOUBLE_EQ(Page->PaperHeight(), 279.4);
}

// A page whose number the printer does not know shows the custom entry, and keeps its size.
TEST_F(PageSettingsTest, UnknownPaperNumberShowsTheCustomEntry)
{
    Page->SetSizeAndDimensions(48, 120, 80);
    Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(F.SizeCB->currentIndex(), 0);
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"12", "8"}));
        return mrOk;
    });
    ExpectPage(256, 120, 80, poPortrait, {10, 10, 10, 10});
}

// A page whose size is a listed paper's shows that paper, though it holds the custom size's number
// (as a new report's page on a printer of the machine does); OK without another choice keeps that
// number, and choosing from the list gives the chosen paper's.
TEST_F(PageSettingsTest, APageOfAListedPapersSizeShowsThatPaper)
{
    struct Case
    {
        double Width, Height;
        TPrinterOrientation Orientation;
        const char* Shown;
    };
    const Case Cases[] = {
        {210, 297, poPortrait, "A4"},
        {297, 210, poLandscape, "A4"},
        {210.3, 296.8, poPortrait, "A4"},
        {148, 210, poPortrait, "A5"},
        // Upright as a landscape page: no paper.
        {210, 297, poLandscape, "Custom"},
        {100, 150, poPortrait, "Custom"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Shown);
        Page->SetOrientation(C.Orientation);
        Page->SetSizeAndDimensions(pgnCustomPaper, C.Width, C.Height);
        Show([&](TpgnPageSettingsForm& F) {
            EXPECT_EQ(F.SizeCB->currentText(), QLatin1String(C.Shown));
            return mrOk;
        });
        ExpectPage(pgnCustomPaper, C.Width, C.Height, C.Orientation, {10, 10, 10, 10});
    }

    // Turned without another choice: still the custom size, turned.
    Page->SetOrientation(poPortrait);
    Page->SetSizeAndDimensions(pgnCustomPaper, 210, 297);
    Show([](TpgnPageSettingsForm& F) {
        F.LandscapeRB->click();
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("A4"));
        return mrOk;
    });
    ExpectPage(pgnCustomPaper, 297, 210, poLandscape, {10, 10, 10, 10});

    // Another paper chosen, then the one shown again: the choice counts.
    Page->SetOrientation(poPortrait);
    Page->SetSizeAndDimensions(pgnCustomPaper, 210, 297);
    Show([](TpgnPageSettingsForm& F) {
        Choose(F, 8);
        Choose(F, 9);
        return mrOk;
    });
    ExpectPage(9, 210, 297, poPortrait, {10, 10, 10, 10});
}

// On a print server's queue the list shows the queue's papers under their own names ("B4 (ISO)",
// not "Envelope B4"); a paper the table has no row for is chosen with its own size, and turns.
TEST_F(PageSettingsTest, AQueuesOwnPapersAreChosenWithTheirSizes)
{
    Printers.reset();
    Printers = std::make_unique<modeltest::ScopedPrinters>(pgnCreatePrinters<modeltest::TStandInDevices>(
        QList<TpgnPrinterDevice>{{QStringLiteral("PDF"), QString(), testsupport::cupsPdfQueuePapers()}},
        QStringLiteral("PDF")));
    const auto ChooseNamed = [](TpgnPageSettingsForm& F, const char* Name) {
        const int Index = F.SizeCB->findText(QLatin1String(Name));
        ASSERT_GE(Index, 0) << Name;
        F.SizeCB->setCurrentIndex(Index);
        emit F.SizeCB->activated(Index);
    };
    Page->SetPaperSize(42);
    Show([&](TpgnPageSettingsForm& F) {
        QStringList Listed;
        for (int I = 0; I < F.SizeCB->count(); ++I)
            Listed << F.SizeCB->itemText(I);
        EXPECT_EQ(Listed, QStringList({"Custom", "A4", "B4 (ISO)", "B5 (ISO)", "RA4", "Letter", "ANSI A",
                                       "Envelope B4", "Envelope B5", "German Std Fanfold"}));
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("B4 (ISO)"));
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"25", "35.30"}));
        ChooseNamed(F, "B5 (ISO)");
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"17.60", "25"}));
        F.LandscapeRB->click();
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"25", "17.60"}));
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("B5 (ISO)"));
        return mrOk;
    });
    EXPECT_EQ(Page->PaperSize(), pgnCustomPaper);
    EXPECT_NEAR(Page->PaperWidth(), 250, 0.2);
    EXPECT_NEAR(Page->PaperHeight(), 176, 0.2);
    EXPECT_EQ(Page->Orientation(), poLandscape);

    // Shown again under its own name, found by its size.
    Show([&](TpgnPageSettingsForm& F) {
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("B5 (ISO)"));
        F.PortraitRB->click();
        // Chosen with a key on the focused list: the queue's 609 x 864 points, not the fanfold Qt
        // takes it for.
        F.show();
        QApplication::setActiveWindow(&F);
        F.SizeCB->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("RA4"));
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"21.48", "30.48"}));
        return mrOk;
    });
    EXPECT_EQ(Page->PaperSize(), pgnCustomPaper);
    EXPECT_NEAR(Page->PaperWidth(), 214.84, 0.01);
    EXPECT_NEAR(Page->PaperHeight(), 304.8, 0.01);
    EXPECT_EQ(Page->Orientation(), poPortrait);
}

// A new report's page on a queue whose default paper is its own RA4 is that paper, of the queue's
// 609 x 864 points, and shows as RA4.
TEST_F(PageSettingsTest, ANewPageOnAQueuesOwnDefaultPaperShowsThatPaper)
{
    Printers.reset();
    Printers = std::make_unique<modeltest::ScopedPrinters>(pgnCreatePrinters<modeltest::TStandInDevices>(
        QList<TpgnPrinterDevice>{{QStringLiteral("PDF"), QString(), testsupport::cupsPdfQueuePapers("RA4")}},
        QStringLiteral("PDF")));
    Page->SetDefaults();
    ExpectPage(pgnCustomPaper, 214.84, 304.8, poPortrait, {10, 10, 10, 10});
    Show([&](TpgnPageSettingsForm& F) {
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("RA4"));
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"21.48", "30.48"}));
        return mrOk;
    });
    ExpectPage(pgnCustomPaper, 214.84, 304.8, poPortrait, {10, 10, 10, 10});
}

TEST_F(PageSettingsTest, TurningTheSheet)
{
    // A standard paper shows its table size in the new orientation, once turned.
    Show([](TpgnPageSettingsForm& F) {
        F.LandscapeRB->click();
        EXPECT_EQ(F.WidthE->text(), QStringLiteral("29.70"));
        EXPECT_EQ(F.HeightE->text(), QStringLiteral("21"));
        EXPECT_TRUE(F.LandscapeImg->isVisibleTo(&F));
        EXPECT_FALSE(F.PortraitImg->isVisibleTo(&F));
        EXPECT_EQ(F.SizeCB->currentText(), QStringLiteral("A4"));
        return mrOk;
    });
    ExpectPage(9, 297, 210, poLandscape, {10, 10, 10, 10});

    // A custom size swaps once per change of orientation, not once per button.
    Page->SetOrientation(poPortrait);
    Page->SetPaperWidth(100);
    Page->SetPaperHeight(50);
    Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(F.SizeCB->currentIndex(), 0);
        F.LandscapeRB->click();
        EXPECT_EQ(F.WidthE->text(), QStringLiteral("5"));
        EXPECT_EQ(F.HeightE->text(), QStringLiteral("10"));
        F.PortraitRB->click();
        EXPECT_EQ(F.WidthE->text(), QStringLiteral("10"));
        EXPECT_EQ(F.HeightE->text(), QStringLiteral("5"));
        F.LandscapeRB->click();
        return mrOk;
    });
    ExpectPage(256, 50, 100, poLandscape, {10, 10, 10, 10});
}

// Choosing the custom entry keeps the sheet as it stands; only turning it exchanges the sides.
TEST_F(PageSettingsTest, ChoosingCustomKeepsTheSize)
{
    Show([](TpgnPageSettingsForm& F) {
        Choose(F, 256);
        EXPECT_EQ(F.SizeCB->currentIndex(), 0);
        EXPECT_EQ(F.WidthE->text(), QStringLiteral("21"));
        EXPECT_EQ(F.HeightE->text(), QStringLiteral("29.70"));
        EXPECT_TRUE(F.PortraitRB->isChecked());
        Choose(F, 256);
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"21", "29.70"}));
        return mrOk;
    });
    ExpectPage(256, 210, 297, poPortrait, {10, 10, 10, 10});

    Show([](TpgnPageSettingsForm& F) {
        F.LandscapeRB->click();
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"29.70", "21"}));
        Choose(F, 256);
        EXPECT_EQ(Edits(F).mid(0, 2), QStringList({"29.70", "21"}));
        EXPECT_TRUE(F.LandscapeRB->isChecked());
        return mrOk;
    });
    ExpectPage(256, 297, 210, poLandscape, {10, 10, 10, 10});
}

// Margins come from the edits after the sheet is turned: what the user saw is what the page gets.
TEST_F(PageSettingsTest, MarginsAreTheEditsAfterTurning)
{
    Page->SetLeftMargin(10);
    Page->SetTopMargin(20);
    Page->SetRightMargin(30);
    Page->SetBottomMargin(40);
    Show([](TpgnPageSettingsForm& F) {
        EXPECT_EQ(Edits(F).mid(2), QStringList({"1", "2", "3", "4"}));
        F.LandscapeRB->click();
        return mrOk;
    });
    ExpectPage(9, 297, 210, poLandscape, {10, 20, 30, 40});
}

TEST_F(PageSettingsTest, CancelLeavesThePageUnchanged)
{
    const TModalResult Result = Show([](TpgnPageSettingsForm& F) {
        Choose(F, 8);
        F.LandscapeRB->click();
        F.MarginLeftE->setText(QStringLiteral("3"));
        F.WidthE->setText(QStringLiteral("abc"));
        F.ApplyToCurRB->setChecked(true);
        return mrCancel;
    });
    EXPECT_EQ(Result, mrCancel);
    EXPECT_EQ(Showings, 1);
    ExpectPage(9, 210, 297, poPortrait, {10, 10, 10, 10});
    EXPECT_TRUE(Messages.isEmpty());
}

// An edit that is not a number shows the conversion error; the window stays open with what was
// typed, and the page changes only once every edit holds a number.
TEST_F(PageSettingsTest, ANumberThatIsNotOneKeepsTheWindowOpen)
{
    const TModalResult Result = Show([this](TpgnPageSettingsForm& F) {
        if (Showings == 1) {
            F.LandscapeRB->click();
            F.MarginTopE->setText(QStringLiteral("1x"));
            return mrOk;
        }
        EXPECT_EQ(F.MarginTopE->text(), QStringLiteral("1x"));
        EXPECT_TRUE(F.LandscapeRB->isChecked());
        ExpectPage(9, 210, 297, poPortrait, {10, 10, 10, 10});
        F.MarginTopE->setText(QStringLiteral("1.5"));
        return mrOk;
    });
    EXPECT_EQ(Result, mrOk);
    EXPECT_EQ(Showings, 2);
    EXPECT_EQ(Messages, QStringList({"'1x' is not a valid floating point value"}));
    ExpectPage(9, 297, 210, poLandscape, {10, 15, 10, 10});
}

// Pressing OK checks the edits before the window closes; a paper chosen while an edit is not a
// number shows the error instead of raising it into the event loop.
TEST_F(PageSettingsTest, TheOkButtonAndThePaperListCheckTheEdits)
{
    Show([this](TpgnPageSettingsForm& F) {
        F.WidthE->setText(QStringLiteral("wide"));
        F.OKB->click();
        EXPECT_EQ(F.result(), 0);
        EXPECT_EQ(Messages.size(), 1);
        Choose(F, 8);
        EXPECT_EQ(Messages.size(), 2);
        EXPECT_EQ(F.WidthE->text(), QStringLiteral("wide"));
        F.LandscapeRB->click();
        EXPECT_EQ(Messages.size(), 3);
        F.WidthE->setText(QStringLiteral("20"));
        F.OKB->click();
        EXPECT_EQ(F.result(), mrOk);
        return F.result();
    });
    EXPECT_EQ(Messages, QStringList(3, QStringLiteral("'wide' is not a valid floating point value")));
    EXPECT_EQ(Showings, 1);
    ExpectPage(256, 200, 297, poLandscape, {10, 10, 10, 10});
}

// Escape answers Cancel, as the Cancel button does.
TEST_F(PageSettingsTest, EscapeAndCancelAnswerCancel)
{
    Form->reject();
    EXPECT_EQ(Form->result(), mrCancel);
    Form->setResult(0);
    Form->CancelB->click();
    EXPECT_EQ(Form->result(), mrCancel);
}

} // namespace
