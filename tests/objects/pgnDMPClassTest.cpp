/*
 * Checks the dot-matrix report classes (page, text, line and printer command) against a character
 * grid whose cells are 9.6 pixels wide and 17 high. A fixture builds a fresh report for each test:
 * a dot-matrix page with its defaults, a master-data band, one text and one line. The tests cover
 * how coordinates snap to cells, the page's paper and orientation, font styles passed from the
 * page to its followers, drawing, the store of prepared pages, diffs, outbound text, command
 * decoding, registration and script type info. Store tests must call UseRecordingEngine before
 * BeginFirstPage and detach the engine at the end.
 */
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassRTTI.h"
#include "model/pgnDsgnIntf.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnObjectsInit.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "rtl/Exception.h"
#include "script/kt_iinterpreter.h"
#include "tests/support/EngineStandIns.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

namespace {

// Each test gets its own report, with Page, Band, Memo and Line created under their parents as
// owners. The fixture deletes only the report, so the four raw pointers are valid only while
// Report lives.
class DMPClass : public ::testing::Test
{
protected:
    // Runs once for the whole suite, before any fixture is built. It sets up the object registry
    // that RegisteredForDotMatrixPages scans and the engine that the store tests rely on.
    static void SetUpTestSuite()
    {
        pgnObjectsInitialize();
        pgnEngineInitialize();
    }

    void SetUp() override
    {
        Report = std::make_unique<TpgnReport>(nullptr);
        Page = new TpgnDMPPage(Report.get());
        Page->SetName(QStringLiteral("Page1"));
        // Sets the cell-sized margins, the paper size and the Courier New font that
        // NewPageHasCellMarginsAndPaper checks; later band and view sizes depend on it.
        Page->SetDefaults();
        Band = new TpgnMasterData(Page);
        Band->SetName(QStringLiteral("MasterData1"));
        // Band top and height are both snapped: 20 / 17 = 1.18 rounds to one cell, so both become
        // 17, as BandOnDotMatrixPageSnaps expects.
        Band->SetTop(20);
        Band->SetHeight(20);
        Memo = new TpgnDMPMemoView(Band);
        Memo->SetName(QStringLiteral("Memo1"));
        Line = new TpgnDMPLineView(Band);
        Line->SetName(QStringLiteral("Line1"));
    }

    // The report's store of prepared pages, filled by hand through the tests' stand-in engine
    // (Engine) in its final pass; none when the report has no such store.
    TpgnPreviewPages* UseRecordingEngine()
    {
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
        Engine->SetFinalPass(true);
        // The cast is null when the report's store is another type; callers ASSERT on the result
        // before using it.
        auto* pages = dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages());
        if (pages)
            pages->SetEngine(Engine.get());
        return pages;
    }

    // Starts the one pass of the hand-built report and its first page in Pages.
    void BeginFirstPage(TpgnPreviewPages* Pages)
    {
        // The calls run in this order: engine running, store initialized, source page registered,
        // pass begun, then the first page added. Tests switch the engine off again after Finish.
        Engine->SetRunning(true);
        Pages->Initialize();
        Pages->AddSourcePage(Page);
        Pages->BeginPass();
        Pages->AddPage(Page);
    }

    std::unique_ptr<TpgnReport> Report;
    TpgnDMPPage* Page = nullptr;
    TpgnMasterData* Band = nullptr;
    TpgnDMPMemoView* Memo = nullptr;
    TpgnDMPLineView* Line = nullptr;
    std::unique_ptr<testsupport::TRecordingEngine> Engine; // goes before the report it writes into
};

// Each edge snaps to the nearest whole cell, 9.6 across and 17 down. For example, 14.5 / 9.6 =
// 1.51 becomes 2 cells (19.2), while 14.5 / 17 = 0.85 becomes 1 cell (17).
TEST_F(DMPClass, TextSnapsToCells)
{
    struct Case
    {
        double In;
        double Left, Top, Width, Height;
    };
    // 14.3 / 9.6 = 1.49; 25.5 / 17 = 1.5 and 42.5 / 17 = 2.5 both round to the even 2.
    const Case cases[] = {
        {14.3, 9.6, 17, 9.6, 17},
        {14.5, 19.2, 17, 19.2, 17},
        {25.5, 28.8, 34, 28.8, 34},
        {42.5, 38.4, 34, 38.4, 34},
        {-14.5, -19.2, -17, -19.2, -17},
    };
    for (const Case& c : cases) {
        Memo->SetLeft(c.In);
        Memo->SetTop(c.In);
        Memo->SetWidth(c.In);
        Memo->SetHeight(c.In);
        EXPECT_DOUBLE_EQ(Memo->Left(), c.Left) << c.In;
        EXPECT_DOUBLE_EQ(Memo->Top(), c.Top) << c.In;
        EXPECT_DOUBLE_EQ(Memo->Width(), c.Width) << c.In;
        EXPECT_DOUBLE_EQ(Memo->Height(), c.Height) << c.In;
    }
    // With baRight the left edge drops to the cell it falls in: 19.1 / 9.6 = 1.99 gives 9.6, not
    // the 19.2 that rounding would give.
    Memo->SetAlign(baRight);
    Memo->SetLeft(19.1);
    EXPECT_DOUBLE_EQ(Memo->Left(), 9.6);

    // SetBoundsDirect stores the values as given, without snapping, which lets tests place a view
    // at exact pixel sizes.
    Memo->SetBoundsDirect(1.5, 2.5, 3.5, 4.5);
    EXPECT_DOUBLE_EQ(Memo->Left(), 1.5);
    EXPECT_DOUBLE_EQ(Memo->Top(), 2.5);
    EXPECT_DOUBLE_EQ(Memo->Width(), 3.5);
    EXPECT_DOUBLE_EQ(Memo->Height(), 4.5);
}

// A line's left and top go to the middle of the cell they fall in. 10 lies in the cell from 9.6 to
// 19.2, so it gives 14.4; 20 lies in 17 to 34, so it gives 25.5. Width snaps like a text's.
TEST_F(DMPClass, LineRunsThroughTheMiddleOfCells)
{
    Line->SetLeft(10);
    Line->SetTop(20);
    EXPECT_DOUBLE_EQ(Line->Left(), 14.4);
    EXPECT_DOUBLE_EQ(Line->Top(), 25.5);
    Line->SetLeft(-10);
    EXPECT_DOUBLE_EQ(Line->Left(), -14.4);
    Line->SetWidth(14.5);
    EXPECT_DOUBLE_EQ(Line->Width(), 19.2);
    Line->SetHeight(3.3); // not snapped
    EXPECT_DOUBLE_EQ(Line->Height(), 3.3);

    Line->SetAlign(baRight);
    Line->SetLeft(14.5);
    EXPECT_DOUBLE_EQ(Line->Left(), 14.4);
    // With baWidth the width drops to whole cells: 19.1 / 9.6 = 1.99 keeps one cell, 9.6.
    Line->SetAlign(baWidth);
    Line->SetWidth(19.1);
    EXPECT_DOUBLE_EQ(Line->Width(), 9.6);

    // A command snaps left and top by rounding to whole cells, as a text does (25.5 / 17 = 1.5
    // goes to the even 2, giving 34), but keeps its width as set.
    TpgnDMPCommand cmd(nullptr);
    cmd.SetLeft(14.5);
    cmd.SetTop(25.5);
    cmd.SetWidth(3.3);
    EXPECT_DOUBLE_EQ(cmd.Left(), 19.2);
    EXPECT_DOUBLE_EQ(cmd.Top(), 34);
    EXPECT_DOUBLE_EQ(cmd.Width(), 3.3);
}

TEST_F(DMPClass, NewPageHasCellMarginsAndPaper)
{
    // Each margin is one cell in millimetres, the cell's pixels divided by 3.77953 pixels per
    // millimetre: 9.6 gives 2.54 and 17 gives 4.498.
    EXPECT_DOUBLE_EQ(Page->LeftMargin(), 9.6 / 3.77953);
    EXPECT_DOUBLE_EQ(Page->RightMargin(), 9.6 / 3.77953);
    EXPECT_DOUBLE_EQ(Page->TopMargin(), 17 / 3.77953);
    EXPECT_DOUBLE_EQ(Page->BottomMargin(), 17 / 3.77953);
    EXPECT_NEAR(Page->LeftMargin(), 2.54, 1e-3);
    EXPECT_NEAR(Page->TopMargin(), 4.498, 1e-3);
    // A4 truncated to 82 × 66 cells.
    EXPECT_NEAR(Page->PaperWidth(), 208.28, 1e-2);
    EXPECT_NEAR(Page->PaperHeight(), 296.86, 1e-2);
    EXPECT_NEAR(Page->PaperWidth() * 3.77953 / 9.6, 82, 1e-6);
    EXPECT_NEAR(Page->PaperHeight() * 3.77953 / 17, 66, 1e-6);
    EXPECT_EQ(Page->Font()->Name(), QStringLiteral("Courier New"));

    // Setting the width by hand rounds to whole cells. 100 mm is 39.37 cells, which gives 39; 100
    // mm down is 100 × 3.77953 / 17 = 22.23 cells, which gives 22.
    Page->SetPaperWidth(100); // 39.37 cells: rounded to 39
    EXPECT_NEAR(Page->PaperWidth() * 3.77953 / 9.6, 39, 1e-6);
    Page->SetPaperHeight(100);
    EXPECT_NEAR(Page->PaperHeight() * 3.77953 / 17, 22, 1e-6);
    // Choosing paper size 9 rounds 82.68 cells up to 83 columns, while SetDefaults left the same
    // paper at 82.
    Page->SetPaperSize(9);
    EXPECT_EQ(Page->PaperSize(), 9);
    EXPECT_NEAR(Page->PaperWidth() * 3.77953 / 9.6, 83, 1e-6);
}

TEST_F(DMPClass, TurningThePageSnapsToCellsAndReadsBackTheSame)
{
    // This test uses its own report rather than the fixture's, so it can save it and load it
    // again.
    TpgnReport report(nullptr);
    report.CheckDataPage(); // as loading makes it
    auto* page = new TpgnDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    page->SetPaperSize(9); // A4 in 83 × 66 cells
    ASSERT_DOUBLE_EQ(page->PaperWidth(), 210.81986385);
    ASSERT_DOUBLE_EQ(page->PaperHeight(), 296.86230828);
    const struct
    {
        TPrinterOrientation Orientation;
        double Width, Height; // millimetres of whole cells
        double PixelWidth, PixelHeight;
    } turns[] = {
        {poLandscape, 297.17980807, 211.4019468, 1123, 799}, // 117 × 47 cells
        {poPortrait, 210.81986385, 296.86230828, 797, 1122}, // back to 83 × 66
        {poLandscape, 297.17980807, 211.4019468, 1123, 799},
    };
    // Each turn swaps the paper sides and re-snaps them to whole cells; the paper size number
    // stays 9. A landscape width of 117 cells × 9.6 = 1123.2 pixels reads back as 1123, and 83 ×
    // 9.6 = 796.8 as 797.
    for (const auto& t : turns) {
        page->SetOrientation(t.Orientation);
        EXPECT_EQ(page->PaperSize(), 9);
        EXPECT_DOUBLE_EQ(page->PaperWidth(), t.Width);
        EXPECT_DOUBLE_EQ(page->PaperHeight(), t.Height);
        EXPECT_DOUBLE_EQ(page->Width(), t.PixelWidth);
        EXPECT_DOUBLE_EQ(page->Height(), t.PixelHeight);
    }

    // Saving a second time after loading must give the same bytes as the first save, so nothing
    // drifts on a round trip.
    const QByteArray first = objectstest::savedXml(report);
    TpgnReport loaded(nullptr);
    objectstest::loadXml(loaded, first);
    auto* read = dynamic_cast<TpgnDMPPage*>(loaded.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(read->PaperWidth(), 297.17980807);
    EXPECT_DOUBLE_EQ(read->PaperHeight(), 211.4019468);
    EXPECT_EQ(objectstest::savedXml(loaded), first);
}

TEST_F(DMPClass, BandOnDotMatrixPageSnaps)
{
    EXPECT_DOUBLE_EQ(Band->Top(), 17);
    EXPECT_DOUBLE_EQ(Band->Height(), 17);
}

TEST_F(DMPClass, PageStyleReachesFollowersOnly)
{
    // A view whose style is set on its own stops following the page (ParentFont turns false).
    // Changes to the page's style then pass it by.
    auto* own = new TpgnDMPMemoView(Band);
    own->SetFontStyle({fsxItalic});
    EXPECT_FALSE(own->ParentFont());
    EXPECT_TRUE(own->Font()->Style().Contains(fsItalic));

    Page->SetFontStyle({fsxBold});
    EXPECT_TRUE(Page->Font()->Style().Contains(fsBold));
    // FontStyleValue is a bit set; this test and the diff test show bold as 1, italic 2, underline
    // 4, 12 cpi 128, 15 cpi 256 and wide 64.
    EXPECT_EQ(Memo->FontStyleValue(), 1);
    EXPECT_TRUE(Memo->ParentFont());
    EXPECT_TRUE(Memo->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Memo->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(Line->FontStyleValue(), 1);
    EXPECT_TRUE(Line->ParentFont());
    EXPECT_EQ(own->FontStyleValue(), 2);
    EXPECT_FALSE(own->Font()->Style().Contains(fsBold));

    // A second change reaches the followers too.
    Page->SetFontStyle({fsxUnderline, fsx15cpi});
    EXPECT_EQ(Memo->FontStyleValue(), 4 + 256);
    EXPECT_TRUE(Memo->Font()->Style().Contains(fsUnderline));
    EXPECT_FALSE(Memo->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Line->FontStyleValue(), 4 + 256);
    EXPECT_EQ(own->FontStyleValue(), 2);
}

TEST_F(DMPClass, FollowersTakeThePageStyleWhenRead)
{
    auto* own = new TpgnDMPMemoView(Band);
    own->SetName(QStringLiteral("Memo2"));
    own->SetFontStyle({fsxItalic});
    Page->SetFontStyle({fsxBold});
    // The saved XML is counted for FontStyle attributes so that followers, which store none, can
    // be told apart from views with their own style.
    const QByteArray xml = objectstest::savedXml(*Report);
    // Followers store no style of their own: the page's and Memo2's are the only ones.
    EXPECT_EQ(xml.count("FontStyle="), 2) << xml.constData();

    TpgnReport loaded(nullptr);
    objectstest::loadXml(loaded, xml);
    auto* memo = dynamic_cast<TpgnDMPMemoView*>(loaded.FindObject(QStringLiteral("Memo1")));
    auto* line = dynamic_cast<TpgnDMPLineView*>(loaded.FindObject(QStringLiteral("Line1")));
    auto* memo2 = dynamic_cast<TpgnDMPMemoView*>(loaded.FindObject(QStringLiteral("Memo2")));
    ASSERT_TRUE(memo && line && memo2);
    EXPECT_TRUE(memo->ParentFont());
    EXPECT_EQ(memo->FontStyleValue(), 1);
    EXPECT_TRUE(memo->Font()->Style().Contains(fsBold));
    EXPECT_EQ(memo->Font()->Name(), QStringLiteral("Courier New"));
    // After loading, followers take the whole page font, size 12 included, not just the style
    // bits.
    EXPECT_EQ(memo->Font()->Size(), 12);
    EXPECT_TRUE(line->ParentFont());
    EXPECT_EQ(line->FontStyleValue(), 1);
    EXPECT_FALSE(memo2->ParentFont());
    EXPECT_EQ(memo2->FontStyleValue(), 2);
    EXPECT_FALSE(memo2->Font()->Style().Contains(fsBold));

    // A new text on a styled page starts with the page's style.
    auto* fresh = new TpgnDMPMemoView(Band);
    EXPECT_EQ(fresh->FontStyleValue(), 1);
    EXPECT_TRUE(fresh->Font()->Style().Contains(fsBold));
}

// The text of a row as the example report lays it out: band at 17, text at left 30, top 3, width
// 100, height 17, drawn with the page's margins (9.6, 17) as offsets.
TEST_F(DMPClass, TextDrawsInItsCellsWithTheFrameBetweenCells)
{
    // Band top 17, text top 3 (which rounds to 0 cells), left 30 (3 cells, 28.8) and width 100 (10
    // cells, 96).
    Band->SetTop(17);
    Memo->SetLeft(30);
    Memo->SetTop(3);
    Memo->SetWidth(100);
    Memo->SetHeight(17);
    Memo->Memo()->SetText(QStringLiteral("1"));
    Memo->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});

    testsupport::RecordingCanvas canvas;
    // The arguments are the x and y scale followed by the x and y offset. The offsets here are one
    // cell each, matching the page margins.
    Memo->Draw(canvas, 1, 1, 9.6, 17);
    EXPECT_EQ(QRectF(QPointF(Memo->X(), Memo->Y()), QPointF(Memo->X1(), Memo->Y1())), QRectF(38, 34, 96, 17));
    // Half a cell out on every side: (28.8 - 4.8 + 9.6, 17 - 8.5 + 17) to (28.8 + 96 + 4.8 + 9.6,
    // 17 + 17 + 8.5 + 17), each rounded, halves to even.
    EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("line ")),
              QStringList({"line 34.5,26.5 34.5,60.5 w=1 #FF000000 solid",
                           "line 139.5,26.5 139.5,60.5 w=1 #FF000000 solid",
                           "line 34.5,26.5 139.5,26.5 w=1 #FF000000 solid",
                           "line 34.5,60.5 139.5,60.5 w=1 #FF000000 solid"}));
    EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("text ")),
              QStringList({"text 38.400001525878906,34 10038.400001525879,10034 \"1\" nowrap leading,leading Courier New 16 #FF000000"}));

    // Two lines lie one cell apart, also in the page's bold; at scale 2 everything doubles.
    Memo->Frame()->SetTyp({});
    Memo->SetHeight(34);
    Memo->Memo()->SetText(QStringLiteral("1\n2"));
    Page->SetFontStyle({fsxBold});
    canvas.clearLog();
    Memo->Draw(canvas, 1, 1, 9.6, 17);
    EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("text ")),
              QStringList({"text 38.400001525878906,34 10038.400001525879,10034 \"1\" nowrap leading,leading Courier New 16 bold #FF000000",
                           "text 38.400001525878906,51 10038.400001525879,10051 \"2\" nowrap leading,leading Courier New 16 bold #FF000000"}));
    // Printed or shown, the lines are laid out at scale 1 and the drawing doubled.
    for (const bool printing : {true, false}) {
        // Printing and screen drawing must produce the same log, so both flag values are run
        // through one expectation.
        Memo->SetIsPrinting(printing);
        canvas.clearLog();
        Memo->Draw(canvas, 2, 2, 19.2, 34);
        // The matrix moves the scale-1 origin (38.4, 34), doubled to (76.8, 68), and scales by 2.
        // The texts are then laid out from 0,0, with the second line one cell (17) lower.
        EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("matrix ")), QStringList({"matrix 2,0,0,2,76.8,68"}))
            << printing;
        EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("text ")),
                  QStringList({"text 0,0 10000,10000 \"1\" nowrap leading,leading Courier New 16 bold #FF000000",
                               "text 0,17 10000,10017 \"2\" nowrap leading,leading Courier New 16 bold #FF000000"}))
            << printing;
    }
}

// The example's page built by hand into the store: a header 17 high, rows at 17, 34 and 51 with
// a text and a line each; drawn from the store, also after a save and load.
TEST_F(DMPClass, RowsDrawFromTheStoreOneCellApart)
{
    TpgnPreviewPages* pages = UseRecordingEngine();
    ASSERT_NE(pages, nullptr);
    // The header is created on the page and snaps 20 down to 17. That is why the rows below start
    // at 17, 34 and 51.
    auto* header = new TpgnPageHeader(Page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetHeight(20);
    EXPECT_DOUBLE_EQ(header->Height(), 17);
    Band->SetHeight(20);
    Memo->SetLeft(30);
    Memo->SetTop(3);
    Memo->SetWidth(100);
    Memo->SetHeight(17);
    Memo->Frame()->SetTyp({ftBottom});
    Line->SetLeft(20);
    Line->SetTop(5);
    Line->SetWidth(50);
    // A line's left and top go to the middle of their cells: 20 lies in 19.2 to 28.8 (middle 24),
    // and 5 lies in the first row of cells (middle 8.5).
    EXPECT_DOUBLE_EQ(Line->Left(), 24);
    EXPECT_DOUBLE_EQ(Line->Top(), 8.5);
    Page->SetFontStyle({fsxBold});

    BeginFirstPage(pages);
    // One band object is reused for all three rows. The store keeps what the band holds at each
    // AddObject, so the top and text are changed before each add.
    header->SetTop(0);
    pages->AddObject(header);
    for (int row = 1; row <= 3; ++row) {
        Band->SetTop(17.0 * row);
        Memo->Memo()->SetText(QString::number(row));
        pages->AddObject(Band);
    }
    pages->Finish();
    Engine->SetRunning(false);

    const QStringList texts = {
        "text 38.400001525878906,34 10038.400001525879,10034 \"1\" nowrap leading,leading Courier New 16 bold #FF000000",
        "text 38.400001525878906,51 10038.400001525879,10051 \"2\" nowrap leading,leading Courier New 16 bold #FF000000",
        "text 38.400001525878906,68 10038.400001525879,10068 \"3\" nowrap leading,leading Courier New 16 bold #FF000000"};
    // Each row's text frame line half a cell below the text, then the row's line through the middle
    // of its cells (24 + 9.6, 8.5 + 17 + the row's top), halves rounded to even: 59.5 gives 60.
    const QStringList lines = {"line 34.5,60.5 139.5,60.5 w=1 #FF000000 solid",
                               "line 34.5,42.5 82.5,42.5 w=1 #FF000000 solid",
                               "line 34.5,76.5 139.5,76.5 w=1 #FF000000 solid",
                               "line 34.5,60.5 82.5,60.5 w=1 #FF000000 solid",
                               "line 34.5,94.5 139.5,94.5 w=1 #FF000000 solid",
                               "line 34.5,76.5 82.5,76.5 w=1 #FF000000 solid"};
    const auto check = [&](const char* When) {
        // Drawn straight, as a print run draws, so that the canvas sees every call.
        testsupport::RecordingCanvas canvas;
        // The copy number is put back to 0 after each draw, so the loaded check and the pixel
        // probe start from the same state as the first check.
        pages->SetCopyNo(1);
        pages->DrawPage(0, canvas, 1, 1, 0, 0);
        pages->SetCopyNo(0);
        EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("text ")), texts) << When;
        EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("line ")), lines) << When;
    };
    check("built");

    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        pages->SaveToStream(out);
    }
    // The same store is cleared and refilled from its own saved bytes, so the second check shows
    // that drawing depends only on what was saved.
    pages->Clear();
    {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        pages->LoadFromStream(in);
    }
    check("loaded");

    // A pixel probe: the bottom frame line of the first row, not the row's own bottom.
    TBitmap bitmap(300, 200);
    // This draw goes to a real bitmap. The expected pixels come from the frame line at y 60.5
    // spanning x 34.5 to 139.5.
    pages->DrawPage(0, bitmap.Canvas(), 1, 1, 0, 0);
    bitmap.Changed();
    const QImage image = bitmap.Image();
    EXPECT_EQ(qGray(image.pixel(80, 60)), 0);
    EXPECT_EQ(image.pixel(80, 52), 0xFFFFFFFFu);
    pages->SetEngine(nullptr);
}

TEST_F(DMPClass, DiffWritesFontStyleAndCommand)
{
    TpgnDMPMemoView other(nullptr);
    Memo->SetFontStyle({fsxBold, fsx12cpi});
    other.SetFontStyle({fsxBold, fsx12cpi});
    // Diff leaves FontStyle out when both views have the same style. When they differ it writes
    // the whole value, 129 for bold and 12 cpi.
    EXPECT_FALSE(Memo->Diff(&other).contains(QStringLiteral("FontStyle")));
    other.SetFontStyle({});
    EXPECT_TRUE(Memo->Diff(&other).contains(QStringLiteral(" FontStyle=\"129\""))) << Memo->Diff(&other).toStdString();

    TpgnDMPLineView otherLine(nullptr);
    Line->SetFontStyle({fsxWide});
    EXPECT_TRUE(Line->Diff(&otherLine).endsWith(QStringLiteral(" FontStyle=\"64\"")));

    TpgnDMPCommand a(nullptr), b(nullptr);
    a.SetCommand(QStringLiteral("#27<\""));
    // The command text is written with XML escapes: < becomes &#60; and the quote becomes &#34;.
    EXPECT_TRUE(a.Diff(&b).endsWith(QStringLiteral(" Command=\"#27&#60;&#34;\""))) << a.Diff(&b).toStdString();
    b.SetCommand(a.Command());
    EXPECT_FALSE(a.Diff(&b).contains(QStringLiteral("Command")));
}

TEST_F(DMPClass, OutboundTextAndCommandCharacters)
{
    // The bounds give three columns and two rows. The text is cut to three characters per line and
    // two lines, each ending in CR LF, and the third line is dropped.
    Memo->SetBoundsDirect(0, 0, 3 * 9.6, 2 * 17);
    Memo->Memo()->SetText(QStringLiteral("abcdef\nxy\nthird"));
    EXPECT_EQ(Memo->GetoutBoundText(), QStringLiteral("abc\r\nxy\r\n"));
    Memo->Memo()->SetText(QStringLiteral("one"));
    EXPECT_EQ(Memo->GetoutBoundText(), QStringLiteral("one\r\n"));

    TpgnDMPCommand cmd(nullptr);
    const struct
    {
        const char* In;
        QString Out;
    } cases[] = {
        {"#27#64", QString(QChar(27)) + QChar(64)},
        {"#13#10", QStringLiteral("\r\n")},
        {"1B40", QString(QChar(0x1B)) + QChar(0x40)},
        {"1B4", QString(QChar(0x1B))},
        {"", QString()},
    };
    // A '#' followed by decimal digits gives one character. Otherwise pairs of hex digits each
    // give one character, and a trailing single digit is ignored. Empty input gives an empty
    // string.
    for (const auto& c : cases) {
        cmd.SetCommand(QString::fromLatin1(c.In));
        EXPECT_EQ(cmd.ToChr(), c.Out) << c.In;
    }
    // Text that is neither form throws EConvertError instead of yielding partial output.
    for (const char* bad : {"#27##10", "#x", "ZZ"}) {
        cmd.SetCommand(QString::fromLatin1(bad));
        EXPECT_THROW(cmd.ToChr(), rtl::EConvertError) << bad;
    }
}

TEST_F(DMPClass, RegisteredForDotMatrixPages)
{
    EXPECT_NE(rtl::findClass(QStringLiteral("TpgnDMPPage")), nullptr);
    int found = 0;
    // Each of the three dot-matrix classes must appear exactly once, in the ctDMP category, with
    // its own toolbar image index (2, 5 and 21).
    for (int i = 0; i < pgnObjects().Count(); ++i) {
        const TpgnObjectItem& item = pgnObjects().Items(i);
        if (item.ClassRef == &TpgnDMPMemoView::staticClassInfo() ||
            item.ClassRef == &TpgnDMPLineView::staticClassInfo() ||
            item.ClassRef == &TpgnDMPCommand::staticClassInfo()) {
            ++found;
            EXPECT_TRUE(item.Category.Contains(ctDMP));
            const int expected = item.ClassRef == &TpgnDMPMemoView::staticClassInfo()   ? 2
                                 : item.ClassRef == &TpgnDMPLineView::staticClassInfo() ? 5
                                                                                         : 21;
            EXPECT_EQ(item.ButtonImageIndex, expected);
        }
    }
    EXPECT_EQ(found, 3);
}

TEST_F(DMPClass, StoreKeepsTheDotMatrixPageThroughSaveAndLoad)
{
    TpgnPreviewPages* pages = UseRecordingEngine();
    ASSERT_NE(pages, nullptr);
    Memo->SetBounds(30, 3, 100, 17);
    Memo->Memo()->SetText(QStringLiteral("Row"));
    Page->SetFontStyle({fsxBold});

    BeginFirstPage(pages);
    pages->AddObject(Band);
    pages->Finish();
    Engine->SetRunning(false);

    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        pages->SaveToStream(out);
    }
    EXPECT_TRUE(bytes.contains("TpgnDMPPage"));
    EXPECT_TRUE(bytes.contains("TpgnDMPMemoView")) << bytes.constData();

    pages->Clear();
    {
        // The buffer here reads from a copy set with setData, not from the array itself as the
        // earlier test does.
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        pages->LoadFromStream(in);
    }
    ASSERT_EQ(pages->GetCount(), 1);
    auto* page = dynamic_cast<TpgnDMPPage*>(pages->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->PaperWidth(), 208.28, 1e-2);
    EXPECT_NEAR(page->PaperHeight(), 296.86, 1e-2);
    EXPECT_EQ(page->FontStyleValue(), 1);
    auto* memo = dynamic_cast<TpgnDMPMemoView*>(page->FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    // SetBounds snapped the text before saving (30 to 28.8, 100 to 96), and the loaded copy keeps
    // the snapped values.
    EXPECT_DOUBLE_EQ(memo->Left(), 28.8);
    EXPECT_DOUBLE_EQ(memo->Width(), 96);
    EXPECT_TRUE(memo->ParentFont());
    EXPECT_EQ(memo->FontStyleValue(), 1);
    EXPECT_TRUE(memo->Font()->Style().Contains(fsBold));
    pages->SetEngine(nullptr);
}

// With the add-in objects started, report scripts know every report class, the dot-matrix ones
// under their ancestors.
TEST_F(DMPClass, ReportScriptsKnowEveryReportClass)
{
    // The RTTI lists must leave no report class out before a script is built from them.
    EXPECT_EQ(pgnClassRTTI::MissingClasses(), QStringList());
    TktScript script;
    script.AddRTTI();
    for (const auto& [name, ancestor] : {std::pair{"TpgnDMPMemoView", "TpgnCustomMemoView"},
                                         std::pair{"TpgnDMPLineView", "TpgnCustomLineView"},
                                         std::pair{"TpgnDMPCommand", "TpgnView"},
                                         std::pair{"TpgnDMPPage", "TpgnReportPage"}}) {
        // Each dot-matrix class must be found by name and report its stated ancestor, so scripts
        // can use the ancestor's members on it.
        TktClassVariable* cls = script.FindClass(QLatin1String(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Ancestor(), QLatin1String(ancestor)) << name;
    }
}

} // namespace
