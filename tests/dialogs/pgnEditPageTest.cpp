// The page options dialog on a designer window: loading in the designer's units, the column
// handler, applying to the page and its subreports' pages, bad lengths, OK without edits.

#include "dialogs/report/pgnEditPage.h"

#include "model/pgnClassBand.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnPrinterQt.h"
#include "tests/dialogs/ReportDialogFixture.h"
#include "tests/support/QueuePapers.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

using reportdialogs::ReportDialog;

// Tests the page options dialog over one report page. The dialog is either built directly on the
// page or opened by name through the fixture, whose answer callback acts as the user. Lengths
// appear in the designer's units and are stored back in millimetres on OK, and the column count
// drives a derived column width and position list. type() replaces an edit's text by selecting it
// and typing, so the dialog gets keystrokes rather than a programmatic setText. saved() snapshots
// the serialized report, letting tests prove that Cancel, a refused length or an unedited OK
// changes no stored value.
class PageOptions : public ReportDialog
{
protected:
    PageOptions()
    {
        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        auto* page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
    }

    // Replaces an edit's text as typed.
    static void type(QLineEdit* Edit, const QString& Text)
    {
        Edit->selectAll();
        // keyClicks emits textEdited for each key, which setText does not, so anything reacting to
        // user edits runs as it would for a user.
        QTest::keyClicks(Edit, Text);
    }
};

TEST_F(PageOptions, LoadsA4InCentimetresAndSplitsColumns)
{
    open(duCM);
    TpgnReportPage* page = page1();
    page->SetBin(999); // unknown to the printer
    page->SetBinOtherPages(16);
    page->SetDuplex(dmHorizontal);
    page->SetMirrorMargins(true);
    // Built directly rather than run, so the form loads the page in its constructor and is checked
    // and driven in place.
    TpgnPageEditorForm form(designer.get(), page);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Page Options"));
    // A4 is 210 x 297 mm, shown in centimetres as 21 and 29.70. The default margins of 10 mm show
    // as 1.
    EXPECT_EQ(form.WidthE->text(), QStringLiteral("21"));
    EXPECT_EQ(form.HeightE->text(), QStringLiteral("29.70"));
    for (QLineEdit* e : {form.MarginLeftE, form.MarginTopE, form.MarginRightE, form.MarginBottomE})
        EXPECT_EQ(e->text(), QStringLiteral("1"));
    EXPECT_EQ(form.SizeCB->currentText(), QStringLiteral("A4"));
    EXPECT_TRUE(form.PortraitRB->isChecked());
    EXPECT_FALSE(form.PortraitImg->isHidden());
    EXPECT_TRUE(form.LandscapeImg->isHidden());
    // Bin 999 is not a tray the printer lists, so the first tray box falls back to Default.
    EXPECT_EQ(form.Tray1CB->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(form.Tray2CB->currentText(), QStringLiteral("Lower"));
    EXPECT_EQ(form.DuplexCB->currentText(), QStringLiteral("Horizontal"));
    EXPECT_TRUE(form.MirrorMarginsCB->isChecked());
    EXPECT_FALSE(form.EndlessWidthCB->isChecked());

    // Column width is (21 - 1 - 1) / 3 = 6.33 cm, and the positions step by that width: 0, 6.33,
    // 12.67.
    form.ColumnsNumberS->setValue(3);
    EXPECT_EQ(form.ColumnWidthE->text(), QStringLiteral("6.33"));
    EXPECT_EQ(form.ColumnPositionsM->toPlainText(), QStringLiteral("0\n6.33\n12.67"));
    // Zero columns give the whole printable width, 19, and a single position of 0.
    form.ColumnsNumberS->setValue(0);
    EXPECT_EQ(form.ColumnWidthE->text(), QStringLiteral("19"));
    EXPECT_EQ(form.ColumnPositionsM->toPlainText(), QStringLiteral("0"));
    // A margin that is no number leaves width and positions as they are.
    type(form.MarginLeftE, QStringLiteral("x"));
    // Recalculating needs every margin as a number. With x in the left margin the earlier values
    // stay, and no message is shown.
    form.ColumnsNumberS->setValue(2);
    EXPECT_EQ(form.ColumnWidthE->text(), QStringLiteral("19"));
    EXPECT_EQ(form.ColumnPositionsM->toPlainText(), QStringLiteral("0"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PageOptions, OkAppliesToThePageAndItsSubreportsPages)
{
    open(duCM);
    auto* page2 = new TpgnReportPage(&report);
    page2->SetName(QStringLiteral("Page2"));
    page2->SetDefaults();
    auto* band = new TpgnMasterData(page1());
    band->SetName(QStringLiteral("MasterData1"));
    auto* sub = new TpgnSubreport(band);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetPage(page2);

    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnPageEditorForm&>(d);
        form.LandscapeRB->setChecked(true); // A4 turned: 29.7 x 21
        // The landscape page is 29.7 cm wide. With a 1.5 cm left and a 1 cm right margin, the
        // width is 27.2 / 3 = 9.07 cm, giving positions 0, 9.07 and 18.13.
        type(form.MarginLeftE, QStringLiteral("1.5"));
        type(form.MarginTopE, QStringLiteral("2"));
        form.Tray1CB->setCurrentIndex(1);
        form.Tray2CB->setCurrentIndex(2);
        form.ColumnsNumberS->setValue(3);
        form.PrintOnPrevCB->setChecked(true);
        form.EndlessHeightCB->setChecked(true);
        form.LargeHeightCB->setChecked(true);
        // Index 3 of the duplex box must come back on the pages as dmSimplex.
        form.DuplexCB->setCurrentIndex(3);
        EXPECT_EQ(form.ColumnPositionsM->toPlainText(), QStringLiteral("0\n9.07\n18.13"));
        return mrOk;
    };
    // Opened on Page1. OK must apply to Page1 and also to Page2, the page of a subreport placed on
    // Page1.
    ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnPageEditorForm"), page1()));

    // Both pages must hold identical values, stored in millimetres.
    for (TpgnReportPage* p : {page1(), page2}) {
        SCOPED_TRACE(p->Name().toStdString());
        EXPECT_EQ(p->Orientation(), poLandscape);
        EXPECT_EQ(p->PaperSize(), 9);
        EXPECT_DOUBLE_EQ(p->PaperWidth(), 297);
        EXPECT_DOUBLE_EQ(p->PaperHeight(), 210);
        EXPECT_DOUBLE_EQ(p->LeftMargin(), 15);
        EXPECT_DOUBLE_EQ(p->TopMargin(), 20);
        EXPECT_DOUBLE_EQ(p->RightMargin(), 10);
        EXPECT_DOUBLE_EQ(p->BottomMargin(), 10);
        EXPECT_EQ(p->Bin(), 15);
        EXPECT_EQ(p->BinOtherPages(), 16);
        EXPECT_EQ(p->Columns(), 3);
        // 297 mm less the 15 + 10 mm margins, split in three, is 90.67 mm, kept unrounded.
        EXPECT_NEAR(p->ColumnWidth(), (297.0 - 25) / 3, 1e-9);
        // The positions arrive as the dialog wrote them, in millimetres: 0, 90.67, 181.33.
        EXPECT_EQ(p->ColumnPositions().toQStringList(),
                  QStringList({QStringLiteral("0"), QStringLiteral("90.67"), QStringLiteral("181.33")}));
        EXPECT_TRUE(p->PrintOnPreviousPage());
        EXPECT_TRUE(p->EndlessHeight());
        EXPECT_FALSE(p->EndlessWidth());
        EXPECT_TRUE(p->LargeDesignHeight());
        EXPECT_EQ(p->Duplex(), dmSimplex);
    }
}

// A printer of the machine lists its own papers; landscape turns a standard paper and a custom size.
TEST_F(PageOptions, APrintersOwnPapersAndLandscapeTurnsThePage)
{
    open(duCM);
    // For the whole loop the current printer offers A4 and Letter, which the list shows after
    // Custom.
    const auto office = modeltest::aFourAndLetterPrinterInPlace();
    // The paper number and size before the dialog, the name SizeCB must show, and the number and
    // size expected after turning to landscape.
    struct Case
    {
        int Paper;
        double Width, Height;
        QString Shown;
        int PaperAfter;
        double WidthAfter, HeightAfter;
    };
    const Case cases[] = {
        {9, 210, 297, QStringLiteral("A4"), 9, 297, 210},
        {1, 215.9, 279.4, QStringLiteral("Letter"), 1, 279.4, 215.9},
        {pgnCustomPaper, 100, 150, QStringLiteral("Custom"), pgnCustomPaper, 150, 100},
        // A paper the printer does not take shows as custom and turns as one.
        {11, 148, 210, QStringLiteral("Custom"), pgnCustomPaper, 210, 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown.toStdString());
        TpgnReportPage* page = page1();
        // Reset to portrait each round, because the previous case left the page landscape.
        page->SetOrientation(poPortrait);
        page->SetSizeAndDimensions(c.Paper, c.Width, c.Height);
        QStringList listed;
        answer = [&](QDialog& d) {
            auto& form = dynamic_cast<TpgnPageEditorForm&>(d);
            for (int i = 0; i < form.SizeCB->count(); ++i)
                listed << form.SizeCB->itemText(i);
            EXPECT_EQ(form.SizeCB->currentText(), c.Shown);
            form.show();
            // A real mouse click near the left edge at mid-height, so the radio is toggled through
            // its own input handling.
            QTest::mouseClick(form.LandscapeRB, Qt::LeftButton, {}, QPoint(6, form.LandscapeRB->height() / 2));
            EXPECT_TRUE(form.LandscapeRB->isChecked());
            if (c.Paper == 1)
                testsupport::saveGrab(form, "page_options_printer_papers.png");
            return mrOk;
        };
        ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnPageEditorForm"), page));
        // The list is the same for every paper: Custom, then the printer's own papers.
        EXPECT_EQ(listed, (QStringList{QStringLiteral("Custom"), QStringLiteral("A4"), QStringLiteral("Letter")}));
        EXPECT_EQ(page->Orientation(), poLandscape);
        EXPECT_EQ(page->PaperSize(), c.PaperAfter);
        EXPECT_NEAR(page->PaperWidth(), c.WidthAfter, 0.01);
        EXPECT_NEAR(page->PaperHeight(), c.HeightAfter, 0.01);
    }
}

// File > New Report, File > Page Settings, on a print server's queue whose page is A4: the new page
// holds the custom size's number with A4's size (the printer's default), and shows as "A4"; the
// queue's B4 (ISO) under its own name. OK as it stands leaves the report as it was.
TEST_F(PageOptions, ANewReportsPageShowsAsThePaperOfItsSize)
{
    // A printer list with one queue whose papers come from the support table and whose page layout
    // is A4 portrait with 5 mm margins.
    const modeltest::ScopedPrinters queue(pgnCreatePrinters<modeltest::TStandInPrinters>([](modeltest::TStandInPrinters& l) {
        auto printer = std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString(), testsupport::cupsPdfQueuePapers());
        printer->Printer().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                                     QPageLayout::Millimeter));
        l.Add(std::move(printer));
    }));
    TpgnDesignerForm& f = open(duCM);
    // The new report takes its page from the printer: the custom paper number with A4's 210 x 297
    // mm.
    f.NewReportCmdExecute(nullptr);
    TpgnReportPage* page = page1();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PaperSize(), pgnCustomPaper);
    EXPECT_NEAR(page->PaperWidth(), 210, 0.01);
    EXPECT_NEAR(page->PaperHeight(), 297, 0.01);
    // The serialized report before the dialog; an OK without edits must keep it byte for byte.
    const QByteArray before = saved();
    QStringList listed;
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TpgnPageEditorForm&>(d);
        for (int i = 0; i < form.SizeCB->count(); ++i)
            listed << form.SizeCB->itemText(i);
        // A custom size that matches A4 exactly is shown as A4, not as Custom.
        EXPECT_EQ(form.SizeCB->currentText(), QStringLiteral("A4"));
        EXPECT_EQ(form.WidthE->text(), QStringLiteral("21"));
        EXPECT_EQ(form.HeightE->text(), QStringLiteral("29.70"));
        return mrOk;
    };
    f.PageSettingsCmdExecute();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(listed, QStringList({"Custom", "A4", "B4 (ISO)", "B5 (ISO)", "RA4", "Letter", "ANSI A", "Envelope B4",
                                   "Envelope B5", "German Std Fanfold"}));
    EXPECT_EQ(saved(), before);

    // B4 (ISO) chosen by a click in the list is stored as the table's B4 (ISO) and shown again so.
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TpgnPageEditorForm&>(d);
        const int index = form.SizeCB->findText(QStringLiteral("B4 (ISO)"));
        form.SizeCB->setCurrentIndex(index);
        // Emitted by hand because setCurrentIndex does not emit activated. After it the edits must
        // follow the chosen paper: 25 x 35.30 cm.
        emit form.SizeCB->activated(index);
        EXPECT_EQ(form.WidthE->text(), QStringLiteral("25"));
        EXPECT_EQ(form.HeightE->text(), QStringLiteral("35.30"));
        return mrOk;
    };
    f.PageSettingsCmdExecute();
    // Stored as number 42 at 250 x 353 mm. The next showing must list it as B4 (ISO) again.
    EXPECT_EQ(page1()->PaperSize(), 42);
    EXPECT_NEAR(page1()->PaperWidth(), 250, 0.01);
    EXPECT_NEAR(page1()->PaperHeight(), 353, 0.01);
    answer = [&](QDialog& d) {
        EXPECT_EQ(dynamic_cast<TpgnPageEditorForm&>(d).SizeCB->currentText(), QStringLiteral("B4 (ISO)"));
        return mrCancel;
    };
    f.PageSettingsCmdExecute();
    // shown counts all three showings of this test.
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PageOptions, BadLengthShowsTheMessageAndTheDialogAgain)
{
    open(duCM);
    const QByteArray before = saved();
    // First showing: a valid right margin, then a bad left one. OK must fail on the left margin.
    answer = [this](QDialog& d) {
        auto& form = dynamic_cast<TpgnPageEditorForm&>(d);
        if (shown == 1) {
            type(form.MarginRightE, QStringLiteral("2"));
            type(form.MarginLeftE, QStringLiteral("abc"));
            return mrOk;
        }
        // The second showing keeps both typed texts so they can be corrected; then it cancels.
        EXPECT_EQ(form.MarginLeftE->text(), QStringLiteral("abc"));
        EXPECT_EQ(form.MarginRightE->text(), QStringLiteral("2"));
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnPageEditorForm"), page1()));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(messages, QStringList{QStringLiteral("'abc' is not a valid floating point value")});
    // The valid right margin of 2 was not applied either.
    EXPECT_EQ(saved(), before);
}

TEST_F(PageOptions, OkWithoutEditsAndCancelChangeNothing)
{
    // Each unit system turns millimetres into display text and back, and that round trip must not
    // alter stored values.
    for (TpgnDesignerUnits units : {duCM, duInches, duPixels}) {
        SCOPED_TRACE(units);
        open(units);
        // Three columns on A4 with 10 mm margins give positions such as 63.33... mm, which the
        // dialog shows rounded. An unedited OK must not write the rounded text back.
        page1()->SetColumns(3); // positions stored with all their digits
        const QByteArray before = saved();
        answer = [](QDialog&) { return mrOk; };
        EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnPageEditorForm"), page1()));
        EXPECT_EQ(saved(), before);

        // Changes to orientation, a margin and the column count, all dropped by Cancel.
        answer = [](QDialog& d) {
            auto& form = dynamic_cast<TpgnPageEditorForm&>(d);
            form.LandscapeRB->setChecked(true);
            type(form.MarginBottomE, QStringLiteral("3"));
            form.ColumnsNumberS->setValue(2);
            return mrCancel;
        };
        EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnPageEditorForm"), page1()));
        EXPECT_EQ(saved(), before);
    }
}

TEST_F(PageOptions, Screenshot)
{
    open(duCM);
    TpgnPageEditorForm form(designer.get(), page1());
    testsupport::saveGrab(form, "page_options_paper.png");
    // The second tab with three columns set, so the grab shows the derived column fields filled.
    form.Tabs->setCurrentIndex(1);
    form.ColumnsNumberS->setValue(3);
    testsupport::saveGrab(form, "page_options_other.png");
}

} // namespace
