// Pages: the report page's paper, margins, orientation, columns, printer defaults, aligning, drawing
// and file form; the links to data sets and subreports when either side goes first; the dialog page
// and its window shown through the modal hook; the data page.

#include "model/pgnClass.h"
#include "model/pgnDialogForm.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "rtl/ObjectHandles.h"
#include "rtl/Rounding.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using modeltest::TTestReport;

using testsupport::loadXml;
using testsupport::savedXml;

// Holds the four margins of a report page in the order Left, Top, Right, Bottom, which is the
// order the brace lists given to setMargins and EXPECT_MARGINS use.
struct Margins
{
    double Left, Top, Right, Bottom;
};

// Reads the four margins through the page's getters, so a test can compare all of them in one
// step.
Margins marginsOf(const TpgnReportPage& Page)
{
    return {Page.LeftMargin(), Page.TopMargin(), Page.RightMargin(), Page.BottomMargin()};
}

// Sets each margin through its own setter. Nothing is set on the sheet itself, so the paper size
// and orientation stay as they were.
void setMargins(TpgnReportPage& Page, Margins M)
{
    Page.SetLeftMargin(M.Left);
    Page.SetTopMargin(M.Top);
    Page.SetRightMargin(M.Right);
    Page.SetBottomMargin(M.Bottom);
}

// The do/while(0) wrapper lets the macro stand as a single statement after an if. The page
// expression is evaluated once into m_, and the four margins are then compared one by one.
#define EXPECT_MARGINS(page, l, t, r, b)                                                                     \
    do {                                                                                                     \
        const Margins m_ = marginsOf(page);                                                                  \
        EXPECT_DOUBLE_EQ(m_.Left, l);                                                                        \
        EXPECT_DOUBLE_EQ(m_.Top, t);                                                                         \
        EXPECT_DOUBLE_EQ(m_.Right, r);                                                                       \
        EXPECT_DOUBLE_EQ(m_.Bottom, b);                                                                      \
    } while (0)

} // namespace

// ---- the report page's sheet ----

TEST(ReportPage, NewPageIsA4PortraitWithoutMargins)
{
    // The page is created with the report as owner, so the report frees it. This is why the test
    // never deletes it.
    TTestReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    // A new page holds table size 9 at 210 x 297 mm. Its pixel size is each millimetre dimension
    // times pg01cm, rounded: 794 x 1123.
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_DOUBLE_EQ(page->PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(page->PaperHeight(), 297);
    EXPECT_DOUBLE_EQ(page->Width(), 794);
    EXPECT_DOUBLE_EQ(page->Height(), 1123);
    EXPECT_EQ(page->Orientation(), poPortrait);
    EXPECT_MARGINS(*page, 0, 0, 0, 0);
    EXPECT_EQ(page->Bin(), 7);
    EXPECT_EQ(page->BinOtherPages(), 7);
    EXPECT_EQ(page->PageCount(), 1);
    EXPECT_EQ(page->Columns(), 0);
    EXPECT_TRUE(page->PrintIfEmpty());
    EXPECT_TRUE(page->TitleBeforeHeader());
    EXPECT_TRUE(page->BackPictureVisible());
    EXPECT_TRUE(page->BackPicturePrintable());
    EXPECT_EQ(page->Duplex(), dmNone);
    EXPECT_EQ(page->Color(), 0u);
    EXPECT_FALSE(page->BackPictureView()->KeepAspectRatio());
    EXPECT_EQ(page->BackPictureView()->Owner(), nullptr);
    EXPECT_FALSE(page->IsSubReport());
    EXPECT_EQ(page->Report(), &report);
    // The description is the resource text under the key obRepPage, not the key itself.
    EXPECT_EQ(page->GetDescription(), pgnResources().Get(QStringLiteral("obRepPage")));

    // Unique names count the pages already in the same report, so the second page made in this
    // report becomes Page2.
    page->CreateUniqueName();
    EXPECT_EQ(page->Name(), QStringLiteral("Page1"));
    auto* second = new TpgnReportPage(&report);
    second->CreateUniqueName();
    EXPECT_EQ(second->Name(), QStringLiteral("Page2"));
}

TEST(ReportPage, TurningTheSheetTurnsItsMargins)
{
    TpgnReportPage page(nullptr);
    // Each margin turns with the sheet. With (10, 20, 30, 40) going to landscape, the new left is
    // the old top, the new top is the old right, the new right is the old bottom, and the new
    // bottom is the old left, giving (20, 30, 40, 10).
    setMargins(page, {10, 20, 30, 40});
    page.SetOrientation(poLandscape);
    EXPECT_EQ(page.Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 210);
    EXPECT_MARGINS(page, 20, 30, 40, 10);
    EXPECT_DOUBLE_EQ(page.Width(), 1123);
    EXPECT_DOUBLE_EQ(page.Height(), 794);
    EXPECT_EQ(page.PaperSize(), 9);

    // The same orientation again changes nothing.
    page.SetOrientation(poLandscape);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 297);
    EXPECT_MARGINS(page, 20, 30, 40, 10);

    // Turning back to portrait restores both the paper sides and the original margins, so the turn
    // loses nothing.
    page.SetOrientation(poPortrait);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 297);
    EXPECT_MARGINS(page, 10, 20, 30, 40);
    EXPECT_DOUBLE_EQ(page.Width(), 794);
}

TEST(ReportPage, PaperSizesFromTheTableOrCustom)
{
    TpgnReportPage page(nullptr);

    // A typed size is rounded to 8 decimals and makes the paper custom.
    page.SetPaperWidth(100.123456789);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 100.12345679);
    EXPECT_EQ(page.PaperSize(), 256);
    EXPECT_DOUBLE_EQ(page.Width(), 378); // 378.4166... rounded
    page.SetPaperHeight(50.5);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 50.5);
    EXPECT_DOUBLE_EQ(page.Height(), 191); // 190.866...

    // A table number takes the table size, turned on a landscape sheet.
    page.SetPaperSize(11); // A5
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 148);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 210);
    page.SetOrientation(poLandscape);
    page.SetPaperSize(9);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 210);
    EXPECT_DOUBLE_EQ(page.Width(), 1123);

    // An unknown number below 256 keeps the size; 256 and above only store the number.
    page.SetPaperSize(48);
    EXPECT_EQ(page.PaperSize(), 48);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 210);
    page.SetPaperSize(300);
    EXPECT_EQ(page.PaperSize(), 300);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 297);

    // Here the size number and the dimensions are set in one call. The width is still rounded to 8
    // decimals, so 123.456789012 becomes 123.45678901.
    page.SetSizeAndDimensions(256, 123.456789012, 99);
    EXPECT_EQ(page.PaperSize(), 256);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 123.45678901);
    EXPECT_DOUBLE_EQ(page.Width(), 467); // 466.6...
    EXPECT_DOUBLE_EQ(page.Height(), 374); // 374.17...
}

TEST(ReportPage, ColumnsDivideThePrintableWidth)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TpgnReportPage page(nullptr);
    // With 10 mm left and right margins on a 210 mm sheet, 190 mm is printable. Three columns give
    // 63.333... mm each, and the positions are 0, 1 and 2 times that width, written with the point
    // separator pinned above.
    setMargins(page, {10, 0, 10, 0});
    page.SetColumns(3);
    EXPECT_DOUBLE_EQ(page.ColumnWidth(), 190.0 / 3);
    EXPECT_EQ(page.ColumnPositions().Text(), QStringLiteral("0\n63.3333333333333\n126.666666666667\n"));

    // No columns: the positions go, the width stays.
    page.SetColumns(0);
    EXPECT_EQ(page.ColumnPositions().Count(), 0);
    EXPECT_DOUBLE_EQ(page.ColumnWidth(), 190.0 / 3);

    // A count no sheet can hold (a damaged file) is refused and changes nothing.
    page.SetColumns(2);
    EXPECT_EQ(testsupport::raised([&] { page.SetColumns(2000000000); }),
              QStringLiteral("Exception: ") + pgnResources().Get(QStringLiteral("prInvProp")));
    EXPECT_EQ(page.Columns(), 2);
    EXPECT_EQ(page.ColumnPositions().Count(), 2);
    // The largest count the page allows is accepted, and it makes one position per column.
    page.SetColumns(pgnMaxPageColumns);
    EXPECT_EQ(page.ColumnPositions().Count(), pgnMaxPageColumns);

    // Zero and negative page counts are ignored, so the count set first, 3, stays.
    page.SetPageCount(3);
    page.SetPageCount(0);
    page.SetPageCount(-2);
    EXPECT_EQ(page.PageCount(), 3);
}

TEST(ReportPage, ColumnPositionsUseTheUsersDecimalSeparator)
{
    // Under comma settings the positions use a comma. With no margins, four columns of 210 / 4 =
    // 52.5 mm give 0, 52,5, 105 and 157,5.
    rtl::ScopedFormatSettings pin(testsupport::commaSettings());
    TpgnReportPage page(nullptr);
    page.SetColumns(4);
    EXPECT_EQ(page.ColumnPositions().Text(), QStringLiteral("0\n52,5\n105\n157,5\n"));
}

TEST(ReportPage, DefaultsComeFromTheCurrentPrinterAsTheyStand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The printer list holds one PDF printer with Letter paper, 5 mm margins and a landscape
    // orientation. The scope below makes it the current printer for this test only.
    auto list = pgnCreatePrinters<modeltest::TStandInPrinters>([&](modeltest::TStandInPrinters& l) {
        auto printer = modeltest::pdfPrinter(QStringLiteral("Letter"), dir.filePath(QStringLiteral("out.pdf")),
                                             QMarginsF(5, 5, 5, 5), QPageSize::Letter);
        printer->Printer().setPageOrientation(QPageLayout::Landscape);
        l.Add(std::move(printer));
    });
    modeltest::ScopedPrinters scope(std::move(list));
    TpgnCustomPrinter* printer = pgnPrinters().GetCurrentPrinter();
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(printer->DefOrientation(), poLandscape);

    TpgnReportPage page(nullptr);
    // SetDefaults takes the paper number and orientation from the current printer. The margins
    // come out as 10 on every side, not the printer's 5.
    page.SetDefaults();
    EXPECT_EQ(page.PaperSize(), printer->DefPaper());
    EXPECT_EQ(page.Orientation(), poLandscape);
    // The printer's size as oriented, not turned again.
    EXPECT_NEAR(page.PaperWidth(), 279.4, 0.1);
    EXPECT_NEAR(page.PaperHeight(), 215.9, 0.1);
    EXPECT_MARGINS(page, 10, 10, 10, 10);
    // The pixel width follows from the millimetre width with the same half-to-even rounding the
    // page uses for all sizes.
    EXPECT_DOUBLE_EQ(page.Width(), rtl::roundHalfEven(page.PaperWidth() * pg01cm));
}

TEST(ReportPage, DefaultsOfTheVirtualPrinter)
{
    auto scope = modeltest::virtualPrinterInPlace();
    TpgnReportPage page(nullptr);
    // Landscape and odd margins are set first, so the test can show that SetDefaults overwrites
    // both with the virtual printer's portrait sheet and 10 mm margins.
    page.SetOrientation(poLandscape);
    setMargins(page, {1, 2, 3, 4});
    page.SetDefaults();
    EXPECT_EQ(page.Orientation(), poPortrait);
    EXPECT_NEAR(page.PaperWidth(), 210, 0.1);
    EXPECT_NEAR(page.PaperHeight(), 297, 0.1);
    EXPECT_MARGINS(page, 10, 10, 10, 10);
    EXPECT_DOUBLE_EQ(page.Width(), 794);
}

TEST(ReportPage, AligningSizesBandsToThePrintableAreaAndColumns)
{
    TTestReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    // The printable area is 210 - 10 - 10 = 190 mm wide and 297 - 10 - 20 = 267 mm high. The
    // widths below are those sizes times pg01cm.
    setMargins(*page, {10, 10, 10, 20});
    // Two columns affect only data bands. The master band gets 190 / 2 = 95 mm, while the title
    // and the page header still span the full printable width.
    page->SetColumns(2);
    auto* title = new TpgnReportTitle(page);
    title->SetLeft(5);
    auto* master = new TpgnMasterData(page);
    auto* header = new TpgnPageHeader(page);
    // A vertical band is sized on height rather than width: it runs from its top, 30, down to the
    // bottom of the printable area.
    auto* vertical = new TpgnMasterData(page);
    vertical->SetVertical(true);
    vertical->SetTop(30);

    // AlignChildren resizes the bands only. The page's own Width and Height stay the sheet's pixel
    // size, as the checks after the bands show.
    page->AlignChildren();
    const double printableWidth = 190 * pg01cm;
    const double printableHeight = 267 * pg01cm;
    EXPECT_DOUBLE_EQ(title->Width(), printableWidth - 5);
    EXPECT_DOUBLE_EQ(header->Width(), printableWidth);
    EXPECT_DOUBLE_EQ(master->Width(), 95 * pg01cm);
    EXPECT_DOUBLE_EQ(vertical->Height(), printableHeight - 30);
    // The sheet's own pixel size comes back.
    EXPECT_DOUBLE_EQ(page->Width(), 794);
    EXPECT_DOUBLE_EQ(page->Height(), 1123);

    // One column: every band runs the printable width.
    page->SetColumns(1);
    page->AlignChildren();
    EXPECT_DOUBLE_EQ(master->Width(), printableWidth);
}

TEST(ReportPage, FindBandTakesTheFirstOfAClassOrItsDescendants)
{
    TTestReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    // The page header comes first but is not a data band, so a search for TpgnDataBand passes it.
    // The search stops at the detail band, the first of the two data bands.
    new TpgnPageHeader(page);
    auto* detail = new TpgnDetailData(page);
    new TpgnMasterData(page);
    EXPECT_EQ(page->FindBand(TpgnDataBand::staticClassInfo()), detail);
    EXPECT_EQ(page->FindBand(TpgnDetailData::staticClassInfo()), detail);
    // With no band of the class or of any class derived from it, the search returns null.
    EXPECT_EQ(page->FindBand(TpgnGroupHeader::staticClassInfo()), nullptr);
}

TEST(ReportPage, BackgroundIsDrawnOverThePrintableAreaUnlessHidden)
{
    TpgnReportPage page(nullptr);
    setMargins(page, {10, 20, 10, 20});
    // With 10 mm margins at the sides and 20 mm at the top and bottom, the filled area is 190 x
    // 257 mm. The back picture view is given the same size in pixels.
    page.SetColor(0xFFFF0000);

    testsupport::RecordingCanvas canvas;
    page.Draw(canvas, 2, 2, 5, 7);
    const QString drawn = canvas.text();
    // Offsets move by the margins in device pixels (5 + 10 mm x 2, 7 + 20 mm x 2); the size is the
    // printable area, 190 x 257 mm, at scale 2; device pixels are whole.
    EXPECT_EQ(canvas.log().value(0), QStringLiteral("fillrect 81,158 1517,2101 #FFFF0000")) << drawn.toStdString();
    EXPECT_DOUBLE_EQ(page.BackPictureView()->Width(), 190 * pg01cm);
    EXPECT_DOUBLE_EQ(page.BackPictureView()->Height(), 257 * pg01cm);

    // Each case gives the background picture flags, whether the page is printing, and whether
    // anything should be drawn. Drawing happens only when the picture is visible and it is either
    // printable or not being printed.
    struct Case
    {
        bool Visible, Printable, Printing, Drawn;
    };
    for (const Case& c : std::vector<Case>{{true, true, true, true},
                                           {true, false, false, true},
                                           {true, false, true, false},
                                           {false, true, false, false}}) {
        page.SetBackPictureVisible(c.Visible);
        page.SetBackPicturePrintable(c.Printable);
        page.SetIsPrinting(c.Printing);
        testsupport::RecordingCanvas probe;
        // Scale 1 and zero offsets are enough here. Only whether the canvas recorded any call
        // matters.
        page.Draw(probe, 1, 1, 0, 0);
        EXPECT_EQ(!probe.log().isEmpty(), c.Drawn) << c.Visible << c.Printable << c.Printing;
    }
}

TEST(ReportPage, SettingsSurviveWritingAndReading)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TTestReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    setMargins(*page, {10, 20, 30, 40});
    page->SetOrientation(poLandscape);
    page->SetColumns(2);
    page->SetBin(3);
    page->SetPageCount(2);
    page->SetColor(0xFF00FF00);
    page->Frame()->SetWidth(2);
    page->HGuides().Add(QStringLiteral("12.5"));
    page->SetOutlineText(QStringLiteral("<Line>"));
    page->SetTitleBeforeHeader(false);
    page->SetOnManualBuild(QStringLiteral("Page1OnManualBuild"));
    // The saved data holds the margins as turned by landscape, so the copy reads back 20, 30, 40,
    // 10 rather than the values first set.
    const QByteArray data = savedXml(*page);

    TTestReport report2(nullptr);
    auto* copy = new TpgnReportPage(&report2);
    loadXml(*copy, data);
    EXPECT_EQ(copy->Orientation(), poLandscape);
    EXPECT_EQ(copy->PaperSize(), 9);
    EXPECT_DOUBLE_EQ(copy->PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(copy->PaperHeight(), 210);
    EXPECT_MARGINS(*copy, 20, 30, 40, 10);
    EXPECT_EQ(copy->Columns(), 2);
    EXPECT_DOUBLE_EQ(copy->ColumnWidth(), page->ColumnWidth());
    EXPECT_EQ(copy->ColumnPositions().Text(), page->ColumnPositions().Text());
    EXPECT_EQ(copy->Bin(), 3);
    EXPECT_EQ(copy->PageCount(), 2);
    EXPECT_EQ(copy->Color(), 0xFF00FF00u);
    EXPECT_DOUBLE_EQ(copy->Frame()->Width(), 2);
    EXPECT_EQ(copy->HGuides().Text(), QStringLiteral("12.5\n"));
    EXPECT_EQ(copy->OutlineText(), QStringLiteral("<Line>"));
    EXPECT_FALSE(copy->TitleBeforeHeader());
    EXPECT_EQ(copy->OnManualBuild(), QStringLiteral("Page1OnManualBuild"));
    // The copy's pixel width is rebuilt from the loaded landscape paper, 297 mm, giving 1123.
    EXPECT_DOUBLE_EQ(copy->Width(), 1123);
    EXPECT_EQ(report2.LoadErrors.Count(), 0) << report2.LoadErrors.Text().toStdString();

    // A damaged column count is reported and the rest is read.
    TTestReport damagedReport(nullptr);
    auto* damaged = new TpgnReportPage(&damagedReport);
    QByteArray bad = data;
    ASSERT_TRUE(bad.contains(" Columns=\"2\""));
    // Only the Columns attribute is damaged. The text check just above makes sure the replacement
    // really happens.
    bad.replace(" Columns=\"2\"", " Columns=\"2000000000\"");
    loadXml(*damaged, bad);
    EXPECT_EQ(damagedReport.LoadErrors.Count(), 1);
    // The refused count adds exactly one load error and leaves the column count at 0. Later
    // attributes such as Bin are still read.
    EXPECT_EQ(damaged->Columns(), 0);
    EXPECT_EQ(damaged->Bin(), 3);

    // A custom sheet stays custom.
    page->SetPaperWidth(100);
    TTestReport report3(nullptr);
    auto* custom = new TpgnReportPage(&report3);
    loadXml(*custom, savedXml(*page));
    EXPECT_EQ(custom->PaperSize(), 256);
    EXPECT_DOUBLE_EQ(custom->PaperWidth(), 100);
    EXPECT_DOUBLE_EQ(custom->PaperHeight(), 210);
}

TEST(ReportPage, AssignByElementGivesWhatAssignGives)
{
    // Rebuilt pages take their source page's settings through memory; the result must be what the
    // stream Assign reads, whatever the texts hold.
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TTestReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    setMargins(*page, {10.125, 20, 30, 40});
    page->SetOrientation(poLandscape);
    page->SetColumns(2);
    page->SetColor(0xFF00FF00);
    page->Frame()->SetWidth(2);
    page->HGuides().Add(QStringLiteral("12.5"));
    // The outline text and the data set name hold quotes, ampersands, angle brackets, tabs,
    // non-Latin letters, a CRLF, trailing spaces and an entity-like string. The saved outputs must
    // therefore match even where escaping is involved.
    page->SetOutlineText(QStringLiteral("\"q\" & <t> 'a'\t\u00e9\u6f22\r\nnext  "));
    page->SetDataSetName(QStringLiteral("&#38;amp;"));
    page->SetOnManualBuild(QStringLiteral("Page1OnManualBuild"));
    TBitmap picture(3, 2);
    picture.Clear(static_cast<TAlphaColor>(0xFF2050A0));
    page->SetBackPicture(&picture);
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));

    // Both targets are run once empty and once with a child band of their own, since Assign must
    // also handle existing children.
    for (const bool withChild : {false, true}) {
        TTestReport streamed(nullptr), byElement(nullptr);
        auto* a = new TpgnReportPage(&streamed);
        auto* b = new TpgnReportPage(&byElement);
        if (withChild) {
            // Children of the target go, as with Assign.
            new TpgnMasterData(a);
            new TpgnMasterData(b);
        }
        a->Assign(page);
        b->AssignByElement(*page);
        // Comparing the saved XML of both targets checks every streamed setting at once. The later
        // checks cover what that comparison alone might not show.
        EXPECT_EQ(savedXml(*b), savedXml(*a));
        // The target ends with no child objects: its own band is removed and the source's band is
        // not brought over.
        EXPECT_TRUE(b->Objects().empty());
        EXPECT_EQ(b->OutlineText(), page->OutlineText());
        ASSERT_TRUE(b->BackPicture());
        EXPECT_EQ(b->BackPicture()->Width(), 3);
        EXPECT_EQ(byElement.LoadErrors.Count(), 0);
    }
}

// ---- links that never dangle ----

TEST(ReportPage, DataSetLinkIsClearedWhenTheDataSetGoes)
{
    TTestReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    auto* data = new TpgnUserDataSet(&report);
    data->SetUserName(QStringLiteral("Customers"));
    page->SetDataSet(data);
    EXPECT_EQ(page->DataSetName(), QStringLiteral("Customers"));
    // Deleting the data set clears the page's pointer but keeps the stored name. The page can then
    // find a data set of that name again later.
    delete data;
    EXPECT_EQ(page->DataSet(), nullptr);
    EXPECT_EQ(page->DataSetName(), QStringLiteral("Customers"));

    // By name through the report's look-up.
    auto* other = new TpgnUserDataSet(&report);
    other->SetUserName(QStringLiteral("Orders"));
    // With the global list turned off, names are looked up only among the report's enabled data
    // sets. The lowercase "orders" still finds "Orders", so the match ignores case.
    report.UseGlobalList = false;
    report.EnabledDataSets = {other};
    page->SetDataSetName(QStringLiteral("orders"));
    EXPECT_EQ(page->DataSet(), other);
    // Clearing the data set also clears the name, unlike the deletion above.
    page->SetDataSet(nullptr);
    EXPECT_EQ(page->DataSetName(), QString());
}

TEST(ReportPage, SubreportLinksAreClearedWhicheverSideGoesFirst)
{
    // The loop runs both deletion orders. Each run builds fresh reports, so one run cannot affect
    // the other.
    for (const bool pageFirst : {true, false}) {
        TTestReport report(nullptr);
        auto* page = new TpgnReportPage(&report);
        // The subreport belongs to another report, so no removal notice reaches it.
        TTestReport otherReport(nullptr);
        auto* subreport = new TpgnSubreport(&otherReport);
        subreport->SetPage(page);
        ASSERT_EQ(page->SubReport(), subreport);
        ASSERT_TRUE(page->IsSubReport());
        if (pageFirst) {
            delete page;
            EXPECT_EQ(subreport->Page(), nullptr);
        } else {
            delete subreport;
            EXPECT_EQ(page->SubReport(), nullptr);
            EXPECT_FALSE(page->IsSubReport());
        }
    }

    // Moving the subreport to another page clears the first page's link.
    TTestReport report(nullptr);
    auto* first = new TpgnReportPage(&report);
    auto* second = new TpgnReportPage(&report);
    auto* subreport = new TpgnSubreport(first);
    // The subreport is owned by the first page but points to the second page, and is then pointed
    // back at the first.
    subreport->SetPage(second);
    subreport->SetPage(first);
    EXPECT_EQ(second->SubReport(), nullptr);
    EXPECT_EQ(first->SubReport(), subreport);
    // A page printing itself through its own subreport is freed cleanly.
    delete first;
    EXPECT_EQ(second->SubReport(), nullptr);
}

// ---- data page ----

TEST(DataPage, MeasuresAThousandPixels)
{
    TTestReport report(nullptr);
    auto* page = new TpgnDataPage(&report);
    // A data page has a fixed 1000 x 1000 pixel size, not one derived from paper.
    EXPECT_DOUBLE_EQ(page->Width(), 1000);
    EXPECT_DOUBLE_EQ(page->Height(), 1000);
    // The expected description is the key text obDataPage itself, with no resource lookup.
    EXPECT_EQ(page->GetDescription(), QStringLiteral("obDataPage"));
    EXPECT_EQ(page->BaseName(), QStringLiteral("DataPage"));
}

TEST(Pages, JoinTheStartUpTable)
{
    // Registering the model's classes makes each page class findable by name. Each one must derive
    // from TpgnPage.
    pgnModelInitialize();
    for (const char* name : {"TpgnReportPage", "TpgnDialogPage", "TpgnDataPage"}) {
        const rtl::ClassInfo* cls = rtl::findClass(QString::fromLatin1(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_TRUE(cls->InheritsFrom(TpgnPage::staticClassInfo())) << name;
    }
}

// ---- dialog page ----

namespace {

// A report that records the script events a dialog page asks for; a close query is answered with
// CloseAnswer.
class TEventReport : public TTestReport
{
public:
    TEventReport() : TTestReport(nullptr) {}
    // Records the event name, whether a sender object was passed, and whether the event always
    // runs. Empty event names are skipped, so handlers that are not set leave no trace.
    void DoNotifyEvent(rtl::Persistent* Obj, const QString& EventName, bool RunAlways) override
    {
        if (!EventName.isEmpty())
            Calls.push_back(EventName + (Obj ? QStringLiteral("(obj)") : QStringLiteral("(nil)")) +
                            (RunAlways ? QStringLiteral(" always") : QString()));
    }
    // The first element of the parameter array is kept as the sender handle. CloseAnswer is
    // written into the second element after the call has been recorded, so the log shows the value
    // passed in, not the answer.
    void DoParamEvent(const QString& EventName, rtl::Variant& Params, bool RunAlways) override
    {
        Calls.push_back(EventName + QStringLiteral("[%1,%2]").arg(Params.arrayGet(0).toString(),
                                                                    Params.arrayGet(1).toString()) +
                        (RunAlways ? QStringLiteral(" always") : QString()));
        SenderHandle = Params.arrayGet(0).toInt();
        Params.arrayPut(1, rtl::Variant(CloseAnswer));
    }
    // The events in the order they were raised, checked by the dialog tests.
    std::vector<QString> Calls;
    bool CloseAnswer = true;
    int SenderHandle = 0;
};

} // namespace

TEST(DialogPage, NewPageAndItsWindow)
{
    TTestReport report(nullptr);
    auto* page = new TpgnDialogPage(&report);
    // The page makes its window when it is created. The window stays hidden and is the same object
    // under both accessors.
    ASSERT_NE(page->DialogForm(), nullptr);
    EXPECT_EQ(page->DialogPageForm(), page->DialogForm());
    EXPECT_FALSE(page->DialogForm()->isVisible());
    EXPECT_FALSE(page->DialogForm()->ThreadSafe());
    EXPECT_EQ(page->BorderStyle(), TFormBorderStyle::Sizeable);
    EXPECT_EQ(page->Position(), TFormPosition::ScreenCenter);
    EXPECT_EQ(page->WindowState(), wsNormal);
    EXPECT_EQ(page->Color(), 0xFFF5F5F5u);
    EXPECT_EQ(page->Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_FLOAT_EQ(page->Font()->Size(), 8);
    EXPECT_EQ(page->Tag(), 0);
    EXPECT_EQ(page->GetDescription(), pgnResources().Get(QStringLiteral("obDlgPage")));

    page->SetCaption(QStringLiteral("Choose"));
    EXPECT_EQ(page->DialogForm()->windowTitle(), QStringLiteral("Choose"));
    page->SetColor(0xFF102030);
    EXPECT_EQ(page->DialogForm()->palette().color(QPalette::Window).rgba(), 0xFF102030u);

    // Left and top are rounded to whole pixels: 10.5 becomes 10 while 21.5 becomes 22, so halves
    // go to the even neighbour.
    page->SetLeft(10.5);
    page->SetTop(21.5);
    EXPECT_EQ(page->DialogForm()->pos(), QPoint(10, 22));
    page->SetWidth(300.4);
    page->SetHeight(200.6);
    EXPECT_EQ(page->DialogForm()->size(), QSize(300, 201));
    // The outer size is the window's, as reading the client size back gives it.
    EXPECT_DOUBLE_EQ(page->Width(), 300);
    EXPECT_DOUBLE_EQ(page->Height(), 201);
    // Setting the client width changes the window itself. The outer width read back afterwards is
    // the window's frame width.
    page->SetClientWidth(250);
    EXPECT_DOUBLE_EQ(page->ClientWidth(), 250);
    EXPECT_DOUBLE_EQ(page->Width(), page->DialogForm()->frameGeometry().width());
}

TEST(DialogPage, WindowOfAThreadSafeReportKnowsIt)
{
    TTestReport report(nullptr);
    // Thread safety is switched on before the pages are created, so each new window takes it from
    // the report. The tag set on one page does not carry over to the next.
    report.EngineOptions()->SetEnableThreadSafe(true);
    auto* page = new TpgnDialogPage(&report);
    page->SetTag(5);
    EXPECT_TRUE(page->DialogForm()->ThreadSafe());
    auto* second = new TpgnDialogPage(&report);
    EXPECT_TRUE(second->DialogForm()->ThreadSafe());
    EXPECT_EQ(second->Tag(), 0);
}

TEST(DialogPage, LoadedClientSizeWinsOverTheOuterSize)
{
    TTestReport report(nullptr);
    auto* page = new TpgnDialogPage(&report);
    page->SetName(QStringLiteral("DialogPage1"));
    page->SetClientWidth(300);
    page->SetClientHeight(120);
    QByteArray data = savedXml(*page);
    // A different outer size read after the client size.
    data.replace("/>", " Width=\"500\" Height=\"400\"/>");

    TTestReport report2(nullptr);
    auto* copy = new TpgnDialogPage(&report2);
    loadXml(*copy, data);
    EXPECT_EQ(copy->DialogForm()->width(), 300);
    EXPECT_EQ(copy->DialogForm()->height(), 120);
    EXPECT_DOUBLE_EQ(copy->Width(), 500);
    EXPECT_DOUBLE_EQ(copy->Height(), 400);
    EXPECT_EQ(report2.LoadErrors.Count(), 0) << report2.LoadErrors.Text().toStdString();
}

TEST(DialogPage, AnOuterSizeBetweenPixelsReadsBackAsWritten)
{
    TTestReport report(nullptr);
    auto* page = new TpgnDialogPage(&report);
    page->SetName(QStringLiteral("DialogPage1"));
    // 226.77... is stored as 227 and 99.5 as 100. A save after loading gives the same bytes as the
    // first save, so a round trip changes nothing.
    page->SetWidth(226.77165354330708); // 6 cm typed in the inspector
    page->SetHeight(99.5);
    const QByteArray first = savedXml(*page);
    EXPECT_TRUE(first.contains(" Width=\"227\" ")) << first.constData();

    TTestReport report2(nullptr);
    auto* copy = new TpgnDialogPage(&report2);
    loadXml(*copy, first);
    EXPECT_DOUBLE_EQ(copy->Width(), 227);
    EXPECT_DOUBLE_EQ(copy->Height(), 100);
    EXPECT_EQ(savedXml(*copy), first);
}

TEST(DialogPage, ShownThroughTheModalHookWithItsEventsBound)
{
    TEventReport report;
    auto* page = new TpgnDialogPage(&report);
    page->SetCaption(QStringLiteral("Parameters"));
    page->SetOnActivate(QStringLiteral("DialogPage1OnActivate"));
    page->SetOnDeactivate(QStringLiteral("DialogPage1OnDeactivate"));
    page->SetOnCloseQuery(QStringLiteral("DialogPage1OnCloseQuery"));
    // OnClick is set but never raised, which is why only four events are recorded.
    page->SetOnClick(QStringLiteral("NotBound"));

    // A control whose host activate handler runs with the page as sender.
    auto* control = new TpgnDialogControl(page);
    control->SetControl(std::make_unique<QLineEdit>());
    rtl::Persistent* activatedBy = nullptr;
    // The control's host handler receives the page, not its window, as the sender.
    control->SetOnActivate([&](rtl::Persistent* Sender) { activatedBy = Sender; });
    EXPECT_EQ(control->Control()->parentWidget(), page->DialogForm());

    int shown = 0;
    // The hook replaces the real modal loop. It drives the window with activate and deactivate
    // events and two close attempts, then returns the result the dialog ended with.
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        ++shown;
        EXPECT_EQ(&Dialog, page->DialogForm());
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Parameters"));
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&Dialog, &activate);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&Dialog, &deactivate);
        // The script refuses closing first, then allows it.
        report.CloseAnswer = false;
        // With the script answering false, done leaves the result at 0 and the dialog stays open.
        // The second done, with the answer true, closes it with mrOk.
        Dialog.done(mrOk);
        EXPECT_EQ(Dialog.result(), 0);
        report.CloseAnswer = true;
        Dialog.done(mrOk);
        return Dialog.result();
    });
    EXPECT_EQ(page->ShowModal(), mrOk);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(page->ModalResult(), mrOk);
    EXPECT_EQ(activatedBy, page);
    // Each close attempt raises one close query, so the log holds activate, deactivate and two
    // queries. The first query shows the value True passed in before the script's answer.
    ASSERT_EQ(report.Calls.size(), 4u);
    EXPECT_EQ(report.Calls[0], QStringLiteral("DialogPage1OnActivate(obj) always"));
    EXPECT_EQ(report.Calls[1], QStringLiteral("DialogPage1OnDeactivate(obj) always"));
    EXPECT_EQ(report.Calls[2].left(report.Calls[2].indexOf(u'[')), QStringLiteral("DialogPage1OnCloseQuery"));
    EXPECT_TRUE(report.Calls[2].endsWith(QStringLiteral(",True] always"))) << report.Calls[2].toStdString();
    // The sender handed to the close query is the handle of the page's window, not of the page.
    EXPECT_EQ(report.SenderHandle, rtl::ObjectHandles::handleOf(static_cast<QObject*>(page->DialogForm())));

    page->SetModalResult(mrCancel);
    EXPECT_EQ(page->ModalResult(), mrCancel);
}

TEST(DialogPage, WithoutAHookHeadlessRunsAnswerCancel)
{
    TTestReport report(nullptr);
    auto* page = new TpgnDialogPage(&report);
    // With no hook installed, ShowModal returns mrCancel without ever showing the window.
    EXPECT_EQ(page->ShowModal(), mrCancel);
    EXPECT_FALSE(page->DialogForm()->isVisible());
}

TEST(DialogPage, ActivationMovesThePageToItsWindow)
{
    TTestReport report(nullptr);
    auto* page = new TpgnDialogPage(&report);
    // With the Designed position the window is not moved when shown. DoActivate then copies the
    // window's frame geometry back into the page's Left, Top, Width and Height.
    page->SetPosition(TFormPosition::Designed);
    page->Initialize();
    page->DialogForm()->setGeometry(40, 50, 320, 240);
    page->DoActivate();
    EXPECT_DOUBLE_EQ(page->Left(), page->DialogForm()->frameGeometry().x());
    EXPECT_DOUBLE_EQ(page->Top(), page->DialogForm()->frameGeometry().y());
    EXPECT_DOUBLE_EQ(page->Width(), page->DialogForm()->frameGeometry().width());
    EXPECT_DOUBLE_EQ(page->Height(), page->DialogForm()->frameGeometry().height());
}

TEST(DialogPage, FreedWithItsControlsInEitherOrder)
{
    {
        TTestReport report(nullptr);
        auto* page = new TpgnDialogPage(&report);
        auto* control = new TpgnDialogControl(page);
        control->SetControl(std::make_unique<QLineEdit>());
        delete page; // the controls and their widgets go with it
    }
    {
        TTestReport report(nullptr);
        auto* page = new TpgnDialogPage(&report);
        auto* control = new TpgnDialogControl(page);
        control->SetControl(std::make_unique<QLineEdit>());
        // Deleting the control alone removes its widget from the window, so no line edit is left
        // among the window's children.
        delete control;
        EXPECT_TRUE(page->DialogForm()->findChildren<QLineEdit*>().isEmpty());
    }
    // Destruction leaves LoadLock free for other threads.
    EXPECT_TRUE(LoadLock().try_lock());
    LoadLock().unlock();
}
