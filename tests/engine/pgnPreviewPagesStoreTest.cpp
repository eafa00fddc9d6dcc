/*
 * Checks TpgnPreviewPages, the store of a prepared report's pages, through a report whose engine
 * only records calls. build plays the calls a band engine makes, in this order: Initialize,
 * AddSourcePage, BeginPass, then AddPage and AddObject for each page and band, then Finish. Pages
 * are kept as XML. A page built from a template is an element pageN, naming source page N and
 * holding only the objects' differences under short aliases; a page changed afterwards is stored
 * in full under its class name. The tests cover rebuilding and drawing pages, anchors, outline and
 * logical numbers, editing, whole and partial loads, damaged files and hit-testing.
 */
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesIntern.h"

#include "model/pgnClass.h"
#include "model/pgnXMLSerializer.h"
#include "platform/Canvas.h"
#include "tests/support/EngineStandIns.h"
#include "rtl/FormatSettings.h"
#include "tests/support/FormatPins.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/TemplateFilterStandIns.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The XML declaration that starts every hand-written and damaged file below.
const QByteArray kProlog = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";

// A report whose store is the real one, with an engine of the test's own.
struct Fixture
{
    Fixture()
    {
        pgnEngineInitialize();
        Report = std::make_unique<TpgnReport>(nullptr);
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
        Engine->SetFinalPass(true);
        // The store is given this engine. AddAnchor takes its top from the engine's CurY, as the
        // anchor test shows.
        Pages()->SetEngine(Engine.get());
    }
    // The destructor body runs before the members are destroyed, and Engine, declared last, is
    // destroyed before Report. Detaching here keeps the report's store from holding a pointer to a
    // destroyed engine.
    ~Fixture()
    {
        if (Pages())
            Pages()->SetEngine(nullptr);
    }
    // The store is reached through the report. The dynamic_cast gives null if PreviewPages is some
    // other type, which the destructor checks.
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
};

// A template page: a page header with a shape and a picture, a data band with a shape and a line,
// a page footer.
struct Template
{
    // Template layout: the header runs from 0 to 60, the data band sits at 100 with height 20, and
    // the footer at 1000. The data band's shape Row is what build widens row by row.
    explicit Template(TpgnReport* Report)
    {
        Page = new TpgnReportPage(Report);
        Page->SetName(QStringLiteral("Page1"));
        Header = new TpgnPageHeader(Page);
        Header->SetName(QStringLiteral("PageHeader1"));
        Header->SetBounds(0, 0, 700, 60);
        auto* shape = new TpgnShapeView(Header);
        shape->SetName(QStringLiteral("Shape1"));
        shape->SetBounds(10, 5, 100, 20);
        Picture = new TpgnPictureView(Header);
        Picture->SetName(QStringLiteral("Picture1"));
        Picture->SetBounds(200, 5, 40, 40);
        // A 4x3 bitmap of one colour. The drawn text "bitmap 4x3" and the rebuilt picture width of
        // 4 checked below both come from it.
        TBitmap bitmap(4, 3);
        bitmap.Clear(static_cast<TAlphaColor>(0xFF3366CC));
        Picture->SetPicture(&bitmap);
        Data = new TpgnMasterData(Page);
        Data->SetName(QStringLiteral("MasterData1"));
        Data->SetBounds(0, 100, 700, 20);
        Row = new TpgnShapeView(Data);
        Row->SetName(QStringLiteral("Shape2"));
        Row->SetBounds(0, 0, 300, 18);
        auto* line = new TpgnLineView(Data);
        line->SetName(QStringLiteral("Line1"));
        line->SetBounds(0, 18, 700, 0);
        Footer = new TpgnPageFooter(Page);
        Footer->SetName(QStringLiteral("PageFooter1"));
        Footer->SetBounds(0, 1000, 700, 30);
    }
    TpgnReportPage* Page;
    TpgnPageHeader* Header;
    TpgnPictureView* Picture;
    TpgnMasterData* Data;
    TpgnShapeView* Row;
    TpgnPageFooter* Footer;
};

// What a band engine does for Count pages of Rows rows each.
void build(TpgnPreviewPages& Pages, testsupport::TRecordingEngine& Engine, Template& T, int Count, int Rows)
{
    // Running is set for the whole build and cleared after Finish, bracketing the calls as the
    // engine does.
    Engine.SetRunning(true);
    Pages.Initialize();
    Pages.AddSourcePage(T.Page);
    Pages.BeginPass();
    for (int p = 0; p < Count; ++p) {
        Pages.AddPage(T.Page);
        // The picture is flagged as changed on the first page only.
        T.Picture->SetPictureChanged(p == 0);
        Pages.AddObject(T.Header);
        // AddAnchor below takes its top from this CurY, so every page's anchor sits at 60.
        Engine.SetCurY(60);
        // The text holds quotes and an ampersand, so the saved outline must escape them. A later
        // test reads it back unchanged.
        Pages.Outline()->AddItem(QStringLiteral("Page \"%1\" & more").arg(p + 1), 60);
        Pages.Outline()->LevelRoot();
        for (int r = 0; r < Rows; ++r) {
            // Row r lies at 60 + 20 * r, and its shape is 100 + 10 * r + p wide. On page 0, row 1
            // is at 80 with width 110, the values PagesHoldAliasesAndDifferences checks.
            T.Data->SetTop(60 + 20 * r);
            T.Row->SetWidth(100 + 10 * r + p);
            Pages.AddObject(T.Data);
        }
        Pages.AddAnchor(QStringLiteral("a%1").arg(p));
        Pages.AddObject(T.Footer);
    }
    Pages.Finish();
    Engine.SetRunning(false);
}

QByteArray saved(TpgnPreviewPages& Pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Pages.SaveToStream(buffer);
    return bytes;
}

void loadBytes(TpgnPreviewPages& Pages, const QByteArray& Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    // The buffer is local to this call. loadKeepingStream, by contrast, hands its buffer over to
    // the store.
    Pages.LoadFromStream(buffer);
}

// Loads partially: the store keeps the stream and reads the pages left in it when they are shown.
void loadKeepingStream(TpgnPreviewPages& Pages, const QByteArray& Bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(Bytes);
    buffer->open(QIODevice::ReadOnly);
    // The unique_ptr moves the buffer into the store, so it outlives this function. The true
    // argument asks for the partial load.
    Pages.LoadFromStream(std::move(buffer), true);
}

// Every page drawn directly (as while the engine runs) on a recording canvas.
QString drawn(TpgnPreviewPages& Pages, testsupport::TRecordingEngine& Engine)
{
    testsupport::RecordingCanvas canvas;
    Engine.SetRunning(true);
    for (int i = 0; i < Pages.GetCount(); ++i)
        Pages.DrawPage(i, canvas, 1.5, 1.5, 3, 4);
    Engine.SetRunning(false);
    return canvas.text();
}

// Returns the message of an rtl::Exception thrown by Action, or an empty string when none is
// thrown. Any other exception passes through.
QString errorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const rtl::Exception& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(PreviewPagesBuild, SavedLoadedAndSavedAgainGivesTheSameBytesAndDrawing)
{
    for (bool fileCache : {false, true}) {
        Fixture a;
        a.Report->EngineOptions()->SetUseFileCache(fileCache);
        // MaxMemSize 0 makes every new page swap out the ones before it, so both runs store pages
        // outside the live XML.
        a.Report->EngineOptions()->SetMaxMemSize(0); // every new page swaps the ones before
        Template t(a.Report.get());
        build(*a.Pages(), *a.Engine, t, 5, 4);
        ASSERT_EQ(a.Pages()->GetCount(), 5);
        // A temporary file backs the XML document only when the file cache is on.
        EXPECT_EQ(a.Pages()->XMLDoc().TempFile().isEmpty(), !fileCache);
        const QString before = drawn(*a.Pages(), *a.Engine);
        EXPECT_TRUE(before.contains(QLatin1String("bitmap 4x3"))) << before.toStdString();
        const QByteArray first = saved(*a.Pages());

        Fixture b;
        // Loaded into a separate report. Saving it must give the first bytes and drawing it the
        // first drawing, and a save after the drawing must still give the same bytes.
        loadBytes(*b.Pages(), first);
        EXPECT_EQ(saved(*b.Pages()), first) << "file cache " << fileCache;
        EXPECT_EQ(drawn(*b.Pages(), *b.Engine), before) << "file cache " << fileCache;
        EXPECT_EQ(saved(*b.Pages()), first);
    }
}

TEST(PreviewPagesBuild, PagesHoldAliasesAndDifferences)
{
    Fixture f;
    Template t(f.Report.get());
    build(*f.Pages(), *f.Engine, t, 3, 2);
    TpgnPreviewPages& pages = *f.Pages();
    // Aliases by kind: bands "b", shapes "s", pictures "p", lines "l".
    EXPECT_EQ(t.Header->AliasName(), QStringLiteral("b1"));
    EXPECT_EQ(t.Data->AliasName(), QStringLiteral("b2"));
    EXPECT_EQ(t.Picture->AliasName(), QStringLiteral("p1"));
    // Source names join the source page's index with the object's name: Shape2 of source page 0 is
    // "Page0.Shape2".
    EXPECT_EQ(pages.Dictionary().GetSourceName(QStringLiteral("s2")), QStringLiteral("Page0.Shape2"));
    TpgnXMLItem* page = pages.XMLDoc().Root()->FindItem(QStringLiteral("previewpages"))->Items(0);
    // A page built from source page 0 is stored as element page0.
    EXPECT_EQ(page->Name(), QStringLiteral("page0"));
    ASSERT_EQ(page->Count(), 4); // header, two rows, footer
    EXPECT_EQ(page->Items(1)->Name(), QStringLiteral("b2"));
    // Only differences are stored, here the data bands' tops: 60 for row 0 and 80 for row 1, from
    // build's 60 + 20 * r.
    EXPECT_EQ(page->Items(1)->GetProp(QStringLiteral("t")), QStringLiteral("60"));
    EXPECT_EQ(page->Items(2)->GetProp(QStringLiteral("t")), QStringLiteral("80"));
    // Only the third page on may be swapped.
    TpgnXMLItem* list = pages.XMLDoc().Root()->FindItem(QStringLiteral("previewpages"));
    EXPECT_FALSE(list->Items(0)->Unloadable());
    EXPECT_FALSE(list->Items(1)->Unloadable());
    EXPECT_TRUE(list->Items(2)->Unloadable());

    // Rebuilt: the differences over the template copy.
    TpgnReportPage* rebuilt = pages.GetPage(0);
    ASSERT_TRUE(rebuilt);
    // The second GetPage returns the same object as the first.
    EXPECT_EQ(pages.GetPage(0), rebuilt); // the cache answers the second time
    ASSERT_EQ(rebuilt->Objects().size(), 4u);
    EXPECT_EQ(rebuilt->Objects()[2]->Top(), 80);
    // Row 1 of page 0: width 100 + 10 * 1 + 0 = 110.
    EXPECT_EQ(rebuilt->Objects()[2]->Objects()[0]->Width(), 110);
    auto* picture = dynamic_cast<TpgnPictureView*>(rebuilt->Objects()[0]->Objects()[1]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Picture()->Width(), 4);
    EXPECT_EQ(pages.GetPageSize(0), QPoint(794, 1123));
    // Index 3 is past the three pages and -1 is before them. Both give an empty size, and GetPage
    // gives null for both below.
    EXPECT_EQ(pages.GetPageSize(3), QPoint());
    EXPECT_EQ(pages.GetPageSize(-1), QPoint());
    EXPECT_EQ(pages.GetPage(3), nullptr);
    EXPECT_EQ(pages.GetPage(-1), nullptr);
}

TEST(PreviewPagesBuild, InvisibleObjectsAreNotStoredNorTheirChildren)
{
    Fixture f;
    Template t(f.Report.get());
    f.Engine->SetRunning(true);
    // Neither Initialize nor BeginPass is called here; AddSourcePage and AddPage are enough for
    // AddObject.
    f.Pages()->AddSourcePage(t.Page);
    f.Pages()->AddPage(t.Page);
    t.Header->SetVisible(false);
    f.Pages()->AddObject(t.Header);
    f.Pages()->AddObject(t.Data);
    TpgnXMLItem* page = f.Pages()->CurXMLPage();
    ASSERT_EQ(page->Count(), 1);
    // With the header invisible, nothing is stored for it, its shape or its picture. The data band
    // is the page's only item and holds its shape and its line.
    EXPECT_EQ(page->Items(0)->Count(), 2);
}

TEST(PreviewPagesBuild, PagesInCacheBoundsBothCaches)
{
    for (int inCache : {0, 1, 3}) {
        Fixture f;
        f.Report->PreviewOptions()->SetPagesInCache(inCache);
        Template t(f.Report.get());
        build(*f.Pages(), *f.Engine, t, 5, 1);
        testsupport::RecordingCanvas canvas;
        for (int i = 0; i < 5; ++i) {
            // All 5 pages are rebuilt and then drawn at scale 1, so both caches fill up to their
            // bound.
            f.Pages()->GetPage(i);
            f.Pages()->DrawPage(i, canvas, 1, 1, 0, 0);
        }
        // PagesInCache 0 still keeps one page and one bitmap, max(0, 1) = 1, while 1 and 3 are
        // kept as given.
        const int expected = std::max(inCache, 1);
        EXPECT_EQ(f.Pages()->PageCacheCount(), expected) << inCache;
        EXPECT_EQ(f.Pages()->PageBitmapCacheCount(), expected) << inCache;
        // A new zoom starts the bitmaps again.
        f.Pages()->DrawPage(0, canvas, 2, 2, 0, 0);
        // Drawing at scale 2 after scale 1 leaves a single bitmap, the new one.
        EXPECT_EQ(f.Pages()->PageBitmapCacheCount(), 1);
    }
}

TEST(PreviewPagesBuild, PageBitmapIsOpaqueWhiteUnderThePage)
{
    Fixture f;
    Template t(f.Report.get());
    build(*f.Pages(), *f.Engine, t, 1, 1);
    QImage image(900, 1200, QImage::Format_ARGB32_Premultiplied);
    // The image starts black, so any pixel the page does not cover stays black.
    image.fill(Qt::black);
    {
        platform::PainterCanvas canvas(image);
        f.Pages()->DrawPage(0, canvas, 1, 1, 10, 10);
    }
    // (5, 5) lies above and left of the 10, 10 offset and stays black. (500, 600) is on the page
    // and is white.
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(500, 600), qRgb(255, 255, 255));
    // x = 10 + 794 + 5 = 809, five pixels right of the page width that GetPageSize gives for this
    // template, and still black.
    EXPECT_EQ(image.pixel(10 + 794 + 5, 600), qRgb(0, 0, 0));
}

TEST(PreviewPagesQueries, AnchorsFindTheLaterOfTwoAndShift)
{
    Fixture f;
    Template t(f.Report.get());
    TpgnPreviewPages& pages = *f.Pages();
    pages.AddSourcePage(t.Page);
    pages.AddPage(t.Page);
    // The first anchor is on page 0 at CurY 10.5; the other two are on page 1 at 200 and 300.
    f.Engine->SetCurY(10.5);
    pages.AddAnchor(QStringLiteral("Tom & \"Jerry\""));
    pages.AddPage(t.Page);
    f.Engine->SetCurY(200);
    pages.AddAnchor(QStringLiteral("tom & \"jerry\""));
    f.Engine->SetCurY(300);
    pages.AddAnchor(QStringLiteral("x"));
    // Names match without regard to case, and the later of the two matching anchors wins. It is on
    // zero-based page 1, answered as 2. An unknown name answers 1.
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("TOM & \"JERRY\"")), 2);
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("none")), 1);
    // The stored text escapes the ampersand and quotes as &#38; and &#34;, keeps the later
    // anchor's own case, and holds page 1 zero-based with top 200.
    EXPECT_EQ(pages.FindAnchor(QStringLiteral("Tom & \"Jerry\""))->Text(),
              QStringLiteral("text=\"tom &#38; &#34;jerry&#34;\" page=\"1\" top=\"200\""));
    EXPECT_EQ(pages.GetAnchorCurPosition(), 2);
    // ShiftAnchors(0, 50) leaves anchor 0 as it was. It moves the two later anchors to page 2 with
    // tops of 50 and 150, each 150 less than before.
    pages.ShiftAnchors(0, 50);
    TpgnXMLItem* anchors = pages.XMLDoc().Root()->FindItem(QStringLiteral("anchors"));
    // The top 10.5 is saved as 10.
    EXPECT_EQ(anchors->Items(0)->Text(), QStringLiteral("text=\"Tom &#38; &#34;Jerry&#34;\" page=\"0\" top=\"10\""));
    EXPECT_EQ(anchors->Items(1)->GetProp(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(anchors->Items(1)->GetProp(QStringLiteral("top")), QStringLiteral("50"));
    EXPECT_EQ(anchors->Items(2)->GetProp(QStringLiteral("top")), QStringLiteral("150"));

    pages.SetEngine(nullptr);
    // Without an engine, AddAnchor raises an rtl::Exception.
    EXPECT_FALSE(errorOf([&] { pages.AddAnchor(QStringLiteral("y")); }).isEmpty());
}

TEST(PreviewPagesQueries, LogicalPageNumbersCountEachGroup)
{
    Fixture f;
    Template t(f.Report.get());
    TpgnPreviewPages& pages = *f.Pages();
    pages.AddSourcePage(t.Page);
    pages.BeginPass();
    for (int i = 0; i < 3; ++i)
        pages.AddPage(t.Page);
    // ResetLogicalPageNumber ends a group. The three pages before the first reset count 1 to 3 of
    // 3, and the next two count 1 to 2 of 2.
    pages.ResetLogicalPageNumber(); // closes the group of three
    for (int i = 0; i < 2; ++i)
        pages.AddPage(t.Page);
    pages.ResetLogicalPageNumber();
    const int expected[][2] = {{1, 3}, {2, 3}, {3, 3}, {1, 2}, {2, 2}};
    for (int i = 0; i < 5; ++i) {
        pages.SetCurPage(i);
        EXPECT_EQ(pages.GetLogicalPageNo(), expected[i][0]) << i;
        EXPECT_EQ(pages.GetLogicalTotalPages(), expected[i][1]) << i;
    }
    pages.SetCurPage(-1);
    pages.SetFirstPage(0);
    // With no current page and first page 0, GetLogicalPageNo answers 0.
    EXPECT_EQ(pages.GetLogicalPageNo(), 0);
}

TEST(PreviewPagesQueries, CutAndPasteMoveObjectsByTheFirstOnesOffset)
{
    // Pins number formatting, so 60.5 is written with a point.
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    Fixture f;
    Template t(f.Report.get());
    TpgnPreviewPages& pages = *f.Pages();
    pages.AddSourcePage(t.Page);
    pages.AddPage(t.Page);
    pages.AddObject(t.Header);
    t.Data->SetTop(100);
    pages.AddObject(t.Data);
    t.Data->SetTop(120);
    pages.AddObject(t.Data);
    // Cuts the items from position 1 on, which are the two data bands. The header stays, and the
    // current position becomes 1.
    pages.CutObjects(1);
    EXPECT_EQ(pages.GetCurPosition(), 1);
    pages.AddPage(t.Page);
    // The cut items go onto the new page. The first lands at top 60.5 and the rest keep their
    // distance to it: 120 - 100 = 20 gives 80.5. The left of 5 is written on each item.
    pages.PasteObjects(5, 60.5);
    TpgnXMLItem* page = pages.CurXMLPage();
    ASSERT_EQ(page->Count(), 2);
    EXPECT_EQ(page->Items(0)->GetProp(QStringLiteral("t")), QStringLiteral("60.5"));
    EXPECT_EQ(page->Items(1)->GetProp(QStringLiteral("t")), QStringLiteral("80.5"));
    EXPECT_EQ(page->Items(1)->GetProp(QStringLiteral("l")), QStringLiteral("5"));
    // After pasting, the document holds no "cutted" element.
    EXPECT_EQ(pages.XMLDoc().Root()->Find(QStringLiteral("cutted")), -1);
}

TEST(PreviewPagesQueries, BandExistsAndLastY)
{
    Fixture f;
    Template t(f.Report.get());
    TpgnPreviewPages& pages = *f.Pages();
    pages.AddSourcePage(t.Page);
    pages.AddPage(t.Page);
    // A page with no objects answers 0.
    EXPECT_EQ(pages.GetLastY(0), 0);
    pages.AddObject(t.Header);
    t.Data->SetTop(100);
    pages.AddObject(t.Data);
    pages.AddObject(t.Footer);
    EXPECT_TRUE(pages.BandExists(t.Data));
    EXPECT_TRUE(pages.BandExists(t.Footer));
    TpgnPageFooter otherFooter(nullptr);
    // A footer that was never added still answers true, while a different data band does not.
    EXPECT_TRUE(pages.BandExists(&otherFooter)); // any page footer answers for page footers
    TpgnMasterData otherData(nullptr);
    EXPECT_FALSE(pages.BandExists(&otherData));
    // The footer does not count; the data band ends at 120.
    EXPECT_EQ(pages.GetLastY(0), 120);
    EXPECT_EQ(pages.GetLastY(350), 60); // only the page header counts in another column
}

TEST(PreviewPagesQueries, ClearingTheFirstPassOfAnEmptyStoreKeepsAnchorsAndNumbers)
{
    Fixture f;
    Template t(f.Report.get());
    TpgnPreviewPages& pages = *f.Pages();
    pages.AddSourcePage(t.Page);
    pages.BeginPass();
    pages.AddPage(t.Page);
    pages.AddObject(t.Header);
    pages.AddAnchor(QStringLiteral("x"));
    pages.Outline()->AddItem(QStringLiteral("o"), 0);
    // Removes the one page together with its outline item and anchor. The logical page numbers
    // keep one item, and the current page goes back to -1.
    pages.ClearFirstPassPages();
    EXPECT_EQ(pages.GetCount(), 0);
    EXPECT_EQ(pages.XMLDoc().Root()->FindItem(QStringLiteral("outline"))->Count(), 0);
    EXPECT_EQ(pages.GetAnchorCurPosition(), 0);
    EXPECT_EQ(pages.XMLDoc().Root()->FindItem(QStringLiteral("logicalpagenumbers"))->Count(), 1);
    EXPECT_EQ(pages.CurPage(), -1);
}

TEST(PreviewPagesEdit, ModifyAddEmptyDeleteAndAddFrom)
{
    Fixture f;
    Template t(f.Report.get());
    build(*f.Pages(), *f.Engine, t, 3, 1);
    TpgnPreviewPages& pages = *f.Pages();
    TpgnXMLItem* list = pages.XMLDoc().Root()->FindItem(QStringLiteral("previewpages"));

    TpgnReportPage* third = pages.GetPage(2);
    ASSERT_TRUE(third);
    third->Objects()[1]->SetTop(333);
    // Page 2 is rebuilt, its second object is moved to 333, and the page is written back.
    pages.ModifyPage(2, third);
    // A modified page is stored in full under its class name and can no longer be swapped out.
    EXPECT_EQ(list->Items(2)->Name(), QStringLiteral("TpgnReportPage"));
    EXPECT_FALSE(list->Items(2)->Unloadable());
    EXPECT_EQ(pages.GetPage(2)->Objects()[1]->Top(), 333);

    // Inserts a page0 reference with no objects before page 1.
    pages.AddEmptyPage(1);
    EXPECT_EQ(pages.GetCount(), 4);
    EXPECT_EQ(list->Items(1)->Name(), QStringLiteral("page0"));
    EXPECT_EQ(pages.GetPage(1)->Objects().size(), 0u);
    pages.DeletePage(1);
    EXPECT_EQ(pages.GetCount(), 3);

    Fixture g;
    Template u(g.Report.get());
    build(*g.Pages(), *g.Engine, u, 2, 1);
    g.Pages()->DeletePage(0);
    g.Pages()->DeletePage(0); // a single page stays
    EXPECT_EQ(g.Pages()->GetCount(), 1);

    // AddFrom appends the other report's remaining page in full, with header, row and footer as
    // its three objects. The last anchor and the last outline item both carry page 4.
    pages.AddFrom(g.Report.get());
    EXPECT_EQ(pages.GetCount(), 4);
    EXPECT_EQ(list->Items(3)->Name(), QStringLiteral("TpgnReportPage"));
    EXPECT_EQ(pages.GetPage(3)->Objects().size(), 3u);
    TpgnXMLItem* anchors = pages.XMLDoc().Root()->FindItem(QStringLiteral("anchors"));
    EXPECT_EQ(anchors->Items(anchors->Count() - 1)->GetProp(QStringLiteral("page")), QStringLiteral("4"));
    int page = -1, top = -1;
    QString text;
    pages.Outline()->LevelRoot();
    pages.Outline()->GetItem(pages.Outline()->GetCount() - 1, text, page, top);
    EXPECT_EQ(page, 4);
}

// ---- files ----

namespace {

QByteArray pngHex()
{
    TBitmap bitmap(2, 2);
    // A 2x2 bitmap of one colour, turned into uppercase hex the way the picture cache saves it.
    bitmap.Clear(static_cast<TAlphaColor>(0xFF00FF00));
    return bitmap.SaveToBytes().toHex().toUpper();
}

// A file written by hand, with line breaks and indentation between the tags.
QByteArray handWritten(const QByteArray& Pictures)
{
    // The file holds a report element with four settings plus an IniFile the load ignores. page0
    // refers to source page 0 and sets only b1's top to 10, s1's left to 50 and p1's picture index
    // to 1. A full TpgnReportPage has paper 100 by 50. The dictionary's x1 names an object that
    // does not exist. There is one picture, a two-level outline, one anchor and logical numbers 1
    // and 2 of 2.
    return kProlog + "\r\n"
                     "<preparedreport>\r\n"
                     "  <report>\r\n"
                     "    <TpgnReport DotMatrixReport=\"0\" PreviewOptions.OutlineVisible=\"1\" "
                     "PreviewOptions.OutlineWidth=\"150\" ReportOptions.Name=\"A &#38; &#34;B&#34;\" IniFile=\"x.ini\"/>\r\n"
                     "  </report>\r\n"
                     "  <previewpages>\r\n"
                     "    <page0>\r\n"
                     "      <b1 t=\"10\">\r\n"
                     "        <s1 l=\"50\"/>\r\n"
                     "        <p1 ImageIndex=\"1\"/>\r\n"
                     "      </b1>\r\n"
                     "    </page0>\r\n"
                     "    <TpgnReportPage PaperWidth=\"100\" PaperHeight=\"50\">\r\n"
                     "      <TpgnMasterData Name=\"Data\" Left=\"0\" Top=\"5\" Width=\"300\" Height=\"20\">\r\n"
                     "        <TpgnShapeView Left=\"1\" Top=\"2\" Width=\"30\" Height=\"4\"/>\r\n"
                     "      </TpgnMasterData>\r\n"
                     "    </TpgnReportPage>\r\n"
                     "  </previewpages>\r\n"
                     "  <sourcepages>\r\n"
                     "    <TpgnReportPage Name=\"Page1\">\r\n"
                     "      <TpgnPageHeader Name=\"PageHeader1\" Width=\"700\" Height=\"60\">\r\n"
                     "        <TpgnShapeView Name=\"Shape1\" Left=\"10\" Width=\"20\" Height=\"20\"/>\r\n"
                     "        <TpgnPictureView Name=\"Picture1\" Width=\"20\" Height=\"20\"/>\r\n"
                     "      </TpgnPageHeader>\r\n"
                     "    </TpgnReportPage>\r\n"
                     "  </sourcepages>\r\n"
                     "  <dictionary>\r\n"
                     "    <b1 name=\"Page0.PageHeader1\"/>\r\n"
                     "    <p1 name=\"Page0.Picture1\"/>\r\n"
                     "    <s1 name=\"Page0.Shape1\"/>\r\n"
                     "    <x1 name=\"Page7.Nothing\"/>\r\n"
                     "  </dictionary>\r\n"
                     "  <picturecache>\r\n"
                     "    <item stream=\"" +
           Pictures +
           "\"/>\r\n"
           "  </picturecache>\r\n"
           "  <outline>\r\n"
           "    <item text=\"One &#38; &#34;two&#34;\" page=\"0\" top=\"10\">\r\n"
           "      <item text=\"Inner\" page=\"1\" top=\"20\"/>\r\n"
           "    </item>\r\n"
           "  </outline>\r\n"
           "  <anchors>\r\n"
           "    <item text=\"here\" page=\"1\" top=\"5\"/>\r\n"
           "  </anchors>\r\n"
           "  <logicalpagenumbers>\r\n"
           "    <page n=\"1\" t=\"2\"/>\r\n"
           "    <page n=\"2\" t=\"2\"/>\r\n"
           "  </logicalpagenumbers>\r\n"
           "</preparedreport>\r\n";
}

} // namespace

TEST(PreviewPagesFile, HandWrittenFileLoadsAndDraws)
{
    Fixture f;
    TpgnPreviewPages& pages = *f.Pages();
    loadBytes(pages, handWritten(pngHex()));
    EXPECT_EQ(pages.GetCount(), 2);
    EXPECT_EQ(pages.SourcePageCount(), 1);
    EXPECT_TRUE(f.Report->PreviewOptions()->OutlineVisible());
    EXPECT_EQ(f.Report->PreviewOptions()->OutlineWidth(), 150);
    EXPECT_EQ(f.Report->ReportOptions()->Name(), QStringLiteral("A & \"B\""));
    EXPECT_EQ(f.Report->IniFile(), QString()); // nothing else of the element is applied
    EXPECT_EQ(pages.GetObject(QStringLiteral("x1")), nullptr);
    // x1 stays in the dictionary although no object answers to it.
    EXPECT_EQ(pages.Dictionary().GetSourceName(QStringLiteral("x1")), QStringLiteral("Page7.Nothing"));

    TpgnReportPage* first = pages.GetPage(0);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Objects().size(), 1u);
    TpgnComponent* band = first->Objects()[0];
    // Top 10 comes from the page0 element; height 60 comes from the source header.
    EXPECT_EQ(band->Top(), 10);
    EXPECT_EQ(band->Height(), 60);
    ASSERT_EQ(band->Objects().size(), 2u);
    // Left 50 is the stored difference. Width 20 and the name come from Shape1 in the source page.
    EXPECT_EQ(band->Objects()[0]->Left(), 50);
    EXPECT_EQ(band->Objects()[0]->Width(), 20);
    EXPECT_EQ(band->Objects()[0]->Name(), QStringLiteral("Shape1"));
    auto* picture = dynamic_cast<TpgnPictureView*>(band->Objects()[1]);
    ASSERT_TRUE(picture);
    // p1, with ImageIndex 1, takes the 2x2 picture from the cache.
    EXPECT_EQ(picture->Picture()->Width(), 2);

    // The full page takes its size from its own PaperWidth and PaperHeight attributes.
    EXPECT_EQ(pages.GetPageSize(1), QPoint(378, 189));
    TpgnReportPage* second = pages.GetPage(1);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->Objects().size(), 1u);
    EXPECT_EQ(second->Objects()[0]->Objects()[0]->Width(), 30);

    QString text;
    int page = -1, top = -1;
    pages.Outline()->LevelRoot();
    ASSERT_EQ(pages.Outline()->GetCount(), 1);
    pages.Outline()->GetItem(0, text, page, top);
    EXPECT_EQ(text, QStringLiteral("One & \"two\""));
    // The anchor "here", on zero-based page 1, is found without regard to case and answered as
    // page 2.
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("HERE")), 2);
    pages.SetCurPage(1);
    // Both values come from the file's second logical number item, n="2" t="2".
    EXPECT_EQ(pages.GetLogicalPageNo(), 2);
    EXPECT_EQ(pages.GetLogicalTotalPages(), 2);

    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        platform::PainterCanvas canvas(image);
        pages.DrawPage(1, canvas, 1, 1, 0, 0);
    }
    // (300, 100) lies inside the 378 by 189 page drawn at 0, 0, and is white.
    EXPECT_EQ(image.pixel(300, 100), qRgb(255, 255, 255));

    // Saved again: the same elements (dictionary and source pages regenerated), loading the same.
    const QByteArray again = saved(pages);
    Fixture g;
    loadBytes(*g.Pages(), again);
    EXPECT_EQ(saved(*g.Pages()), again);
    EXPECT_EQ(g.Pages()->GetPage(0)->Objects()[0]->Objects()[0]->Left(), 50);
}

// A build appended to a file whose aliases leave gaps: its aliases go on from the highest halving
// probe taken (39, then 78), past those taken, and so does the saved dictionary, in sorted order.
TEST(PreviewPagesFile, ABuildAfterALoadedFileTakesAliasesAboveTheProbesTaken)
{
    Fixture f;
    TpgnPreviewPages& pages = *f.Pages();
    QByteArray file = handWritten(pngHex());
    // s39 and an uppercase S50 replace x1, leaving gaps among the s aliases the build must step
    // over.
    file.replace("    <x1 name=\"Page7.Nothing\"/>\r\n",
                 "    <s39 name=\"Page7.Gone\"/>\r\n    <S50 name=\"Page7.Other\"/>\r\n");
    loadBytes(pages, file);
    ASSERT_EQ(pages.SourcePageCount(), 1);

    auto* page = new TpgnReportPage(f.Report.get());
    page->SetName(QStringLiteral("Page2"));
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 700, 20);
    std::vector<TpgnShapeView*> shapes;
    for (int i = 1; i <= 100; ++i) {
        shapes.push_back(new TpgnShapeView(band));
        shapes.back()->SetName(QStringLiteral("Shape%1").arg(i));
        shapes.back()->SetBounds(i, 0, 5, 5);
    }
    auto* line = new TpgnLineView(band);
    line->SetName(QStringLiteral("Line1"));
    f.Engine->SetRunning(true);
    pages.Initialize();
    pages.AddSourcePage(page);
    pages.BeginPass();
    pages.AddPage(page);
    pages.AddObject(band);
    pages.Finish();
    f.Engine->SetRunning(false);

    // The aliases and source names the file holds, then the build's.
    std::vector<std::pair<QString, QString>> expected = {{"b1", "Page0.PageHeader1"},
                                                         {"p1", "Page0.Picture1"},
                                                         {"s1", "Page0.Shape1"},
                                                         {"s39", "Page7.Gone"},
                                                         {"S50", "Page7.Other"},
                                                         {"b2", "Page1.MasterData1"}};
    // b1 is taken by the file's header, so the new band is b2.
    EXPECT_EQ(band->AliasName(), QStringLiteral("b2"));
    for (int i = 1; i <= 100; ++i) {
        // i = 1 to 10 gives s40 to s49. i = 11 would give s50, which S50 already holds regardless
        // of case, so it gets s51, and i = 100 gives s140.
        const QString alias = QStringLiteral("s%1").arg(i <= 10 ? 39 + i : 40 + i); // s40..s49, s51..s140
        EXPECT_EQ(shapes[static_cast<size_t>(i - 1)]->AliasName(), alias) << i;
        expected.push_back({alias, QStringLiteral("Page1.Shape%1").arg(i)});
    }
    // The file holds no l alias, so the line starts at l1.
    EXPECT_EQ(line->AliasName(), QStringLiteral("l1"));
    expected.push_back({"l1", "Page1.Line1"});

    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    QByteArray dictionary = "<dictionary>";
    for (const auto& [alias, source] : expected)
        dictionary += "<" + alias.toLatin1() + " name=\"" + source.toLatin1() + "\"/>";
    dictionary += "</dictionary>";
    const QByteArray bytes = saved(pages);
    const qsizetype at = bytes.indexOf("<dictionary>");
    ASSERT_GE(at, 0);
    // 13 is the length of "</dictionary>", so the slice runs from "<dictionary>" through its
    // closing tag.
    EXPECT_EQ(bytes.mid(at, bytes.indexOf("</dictionary>", at) + 13 - at), dictionary);
}

TEST(PreviewPagesFile, PageSizesAreVisitedAsEachPageGivesIt)
{
    // References to the source page around full pages of other sizes: a full page between two
    // references of one name must not pass its size on, nor take theirs.
    Fixture f;
    TpgnPreviewPages& pages = *f.Pages();
    // The five pages are page0, the 100 by 50 full page, page0, a 50 by 100 full page, and page0
    // again.
    loadBytes(pages, QByteArray(handWritten(pngHex()))
                         .replace("  </previewpages>", "    <page0>\r\n    </page0>\r\n"
                                                       "    <TpgnReportPage PaperWidth=\"50\" PaperHeight=\"100\">\r\n"
                                                       "    </TpgnReportPage>\r\n"
                                                       "    <page0>\r\n    </page0>\r\n  </previewpages>"));
    ASSERT_EQ(pages.GetCount(), 5);
    const QPoint source = pages.GetPageSize(0);
    const std::vector<QPoint> expected{source, QPoint(378, 189), source, QPoint(189, 378), source};
    // The source size must differ from the first full page's size, or a size carried over between
    // them would go unnoticed.
    ASSERT_NE(source, QPoint(378, 189));
    std::vector<QPoint> visited;
    // VisitPageSizes calls back once per page, in page order, with the size GetPageSize gives.
    pages.VisitPageSizes([&](QPoint size) { visited.push_back(size); });
    EXPECT_EQ(visited, expected);
    for (int i = 0; i < pages.GetCount(); ++i)
        EXPECT_EQ(pages.GetPageSize(i), expected[static_cast<size_t>(i)]) << i;
}

TEST(PreviewPagesFile, ReportElementHasExactlyFourSettings)
{
    Fixture f;
    f.Report->PreviewOptions()->SetOutlineVisible(true);
    f.Report->PreviewOptions()->SetOutlineWidth(120);
    f.Report->ReportOptions()->SetName(QStringLiteral("Sales"));
    const QByteArray bytes = saved(*f.Pages());
    // The saved element holds DotMatrixReport, the two outline settings and the report name, and
    // nothing else.
    EXPECT_TRUE(bytes.contains("<report><TpgnReport DotMatrixReport=\"0\" PreviewOptions.OutlineVisible=\"1\" "
                               "PreviewOptions.OutlineWidth=\"120\" ReportOptions.Name=\"Sales\"/></report>"))
        << bytes.constData();
}

TEST(PreviewPagesFile, DamagedFilesFailCleanlyAndLeaveThePagesHeldBefore)
{
    const QByteArray good = handWritten(pngHex());
    // Where the shape inside the second page's data band begins, so both cuts fall inside the
    // preview pages.
    const int cut = good.indexOf("<TpgnShapeView Left");
    // "A page naming a missing source page" refers to source page 1 while the file holds only
    // source page 0.
    const struct
    {
        const char* What;
        QByteArray File;
    } cases[] = {
        {"cut inside a tag", good.left(cut + 10)},
        {"cut between elements", good.left(cut)},
        {"wrongly nested", kProlog + "<preparedreport><previewpages></preparedreport></previewpages>"},
        {"a page naming a missing source page",
         QByteArray(good).replace("<page0>", "<page1>").replace("</page0>", "</page1>")},
        {"a page index that is no number", QByteArray(good).replace("<page0>", "<pagex>").replace("</page0>", "</pagex>")},
        {"a missing source page named after sound pages",
         QByteArray(good).replace("  </previewpages>", "    <page0>\r\n    </page0>\r\n    <page1>\r\n    </page1>\r\n"
                                                       "  </previewpages>")},
        {"not XML", "hello"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        loadBytes(*f.Pages(), good);
        ASSERT_EQ(f.Pages()->GetCount(), 2);
        // The report takes a file's settings only with its pages.
        f.Report->ReportOptions()->SetName(QStringLiteral("Kept"));
        f.Report->PreviewOptions()->SetOutlineWidth(90);
        const QByteArray before = saved(*f.Pages());
        // Every case must raise exactly "Invalid file format".
        EXPECT_EQ(errorOf([&] { loadBytes(*f.Pages(), c.File); }), QStringLiteral("Invalid file format")) << c.What;
        EXPECT_EQ(f.Pages()->GetCount(), 2) << c.What;
        EXPECT_EQ(f.Pages()->SourcePageCount(), 1) << c.What;
        // These are the good file's counts: four dictionary names (b1, p1, s1 and x1), one picture
        // and one source page.
        EXPECT_EQ(f.Pages()->Dictionary().Names().Count(), 4) << c.What;
        EXPECT_EQ(f.Pages()->PictureCache().Count(), 1) << c.What;
        EXPECT_EQ(f.Report->ReportOptions()->Name(), QStringLiteral("Kept")) << c.What;
        EXPECT_EQ(f.Report->PreviewOptions()->OutlineWidth(), 90) << c.What;
        EXPECT_EQ(saved(*f.Pages()), before) << c.What;
        TpgnReportPage* page = f.Pages()->GetPage(0);
        ASSERT_TRUE(page) << c.What;
        EXPECT_EQ(page->Objects().size(), 1u) << c.What;
    }
}

// The report's settings are read with the rest, before anything is taken over: a report element
// that does not read leaves the pages and the settings held before. A setting the file lacks, or
// holds unreadable, is the default, never the one of the report shown before.
TEST(PreviewPagesFile, TheReportsSettingsAreReadBeforeAndComeFromTheFileOrTheDefaults)
{
    Fixture three;
    Template t(three.Report.get());
    build(*three.Pages(), *three.Engine, t, 3, 1);
    three.Report->PreviewOptions()->SetOutlineWidth(150);
    three.Report->ReportOptions()->SetName(QStringLiteral("Three"));
    // Three pages saved. The element string must appear in the file as saved, so that withElement
    // can swap it out.
    const QByteArray file = saved(*three.Pages());
    const QByteArray element = "<TpgnReport DotMatrixReport=\"0\" PreviewOptions.OutlineVisible=\"0\" "
                               "PreviewOptions.OutlineWidth=\"150\" ReportOptions.Name=\"Three\"/>";
    ASSERT_TRUE(file.contains(element));
    const auto withElement = [&](const QByteArray& Other) { return QByteArray(file).replace(element, Other); };

    // The report shown before: one page, and settings the files below never hold.
    const auto showOne = [](Fixture& F) {
        Template one(F.Report.get());
        build(*F.Pages(), *F.Engine, one, 1, 1);
        // showOne sets values that none of the files below holds, so a value kept from it would
        // show.
        F.Report->SetDotMatrixReport(true);
        F.Report->PreviewOptions()->SetOutlineVisible(true);
        F.Report->PreviewOptions()->SetOutlineWidth(90);
        F.Report->ReportOptions()->SetName(QStringLiteral("One"));
    };
    {
        Fixture f;
        showOne(f);
        const QByteArray before = saved(*f.Pages());
        // "&#3x;" is an entity whose number does not read. The load raises, and the one page, the
        // name, the width and the saved bytes all stay as they were.
        EXPECT_EQ(errorOf([&] {
                      loadBytes(*f.Pages(), withElement("<TpgnReport DotMatrixReport=\"0\" "
                                                        "PreviewOptions.OutlineWidth=\"150\" "
                                                        "ReportOptions.Name=\"A &#3x;\"/>"));
                  }),
                  QStringLiteral("'3x' is not a valid integer value"));
        EXPECT_EQ(f.Pages()->GetCount(), 1);
        EXPECT_EQ(f.Report->ReportOptions()->Name(), QStringLiteral("One"));
        EXPECT_EQ(f.Report->PreviewOptions()->OutlineWidth(), 90);
        EXPECT_EQ(saved(*f.Pages()), before);
    }

    struct Expected
    {
        bool DotMatrixReport;
        bool OutlineVisible;
        int OutlineWidth;
        const char* Name;
    };
    // When a setting is absent or does not read, both flags are false, the width is 120 and the
    // name is empty. "True" is read as true, like "1".
    const struct
    {
        const char* What;
        QByteArray File;
        Expected Settings;
    } cases[] = {
        {"all four", file, {false, false, 150, "Three"}},
        {"true values", withElement("<TpgnReport DotMatrixReport=\"1\" PreviewOptions.OutlineVisible=\"True\"/>"),
         {true, true, 120, ""}},
        {"no OutlineVisible",
         withElement("<TpgnReport PreviewOptions.OutlineWidth=\"150\" ReportOptions.Name=\"Three\"/>"),
         {false, false, 150, "Three"}},
        {"an unreadable width and flag",
         withElement("<TpgnReport DotMatrixReport=\"yes\" PreviewOptions.OutlineWidth=\"wide\"/>"),
         {false, false, 120, ""}},
        {"an empty report element", QByteArray(file).replace(element, ""), {false, false, 120, ""}},
        {"no report element", QByteArray(file).replace("<report>" + element + "</report>", ""),
         {false, false, 120, ""}},
    };
    for (const auto& c : cases) {
        Fixture f;
        showOne(f);
        loadBytes(*f.Pages(), c.File);
        // Every case loads the three pages; only the settings differ.
        EXPECT_EQ(f.Pages()->GetCount(), 3) << c.What;
        EXPECT_EQ(f.Report->DotMatrixReport(), c.Settings.DotMatrixReport) << c.What;
        EXPECT_EQ(f.Report->PreviewOptions()->OutlineVisible(), c.Settings.OutlineVisible) << c.What;
        EXPECT_EQ(f.Report->PreviewOptions()->OutlineWidth(), c.Settings.OutlineWidth) << c.What;
        EXPECT_EQ(f.Report->ReportOptions()->Name(), QString::fromLatin1(c.Settings.Name)) << c.What;
    }
}

// A partial load keeps its pages in the file: a load that fails leaves that file with them, and
// one that succeeds takes its own.
TEST(PreviewPagesFile, AFailedLoadKeepsThePagesLeftInTheFileBefore)
{
    Fixture a;
    Template t(a.Report.get());
    // Six pages of three rows, and separately four pages of two rows, are saved from their own
    // reports.
    build(*a.Pages(), *a.Engine, t, 6, 3);
    const QByteArray six = saved(*a.Pages());
    Fixture c;
    Template u(c.Report.get());
    build(*c.Pages(), *c.Engine, u, 4, 2);
    const QByteArray four = saved(*c.Pages());
    Fixture b;
    b.Report->EngineOptions()->SetUseFileCache(true);
    // The file cache is on and the page cache holds one page, as in
    // PartialLoadingLeavesMarkedPagesInTheStream.
    b.Report->PreviewOptions()->SetPagesInCache(1);
    loadKeepingStream(*b.Pages(), six);
    TpgnXMLItem* list = b.Pages()->XMLDoc().Root()->FindItem(QStringLiteral("previewpages"));
    // Page 4 is still in the stream after the partial load.
    ASSERT_FALSE(list->Items(4)->Loaded());
    // Half of the four-page file throws TpgnInvalidXMLException.
    EXPECT_THROW(loadKeepingStream(*b.Pages(), four.first(four.size() / 2)), TpgnInvalidXMLException);
    ASSERT_EQ(b.Pages()->GetCount(), 6);
    ASSERT_TRUE(b.Pages()->GetPage(4));
    // Page 4 still comes from the six-page stream: header, three rows and footer make 5 objects.
    EXPECT_EQ(b.Pages()->GetPage(4)->Objects().size(), 5u);
    EXPECT_EQ(saved(*b.Pages()), six);
    // A complete load then replaces all six pages, and saving gives the four-page file.
    loadKeepingStream(*b.Pages(), four);
    EXPECT_EQ(b.Pages()->GetCount(), 4);
    EXPECT_EQ(saved(*b.Pages()), four);
}

TEST(PreviewPagesFile, ForbiddenClassesAreSkippedWithTheirSubtrees)
{
    QByteArray file = handWritten(pngHex());
    // The source page gets a TpgnReport holding a shape, plus an unknown class. The full page's
    // data band gets a TpgnReport, and a TpgnDialogPage ends the preview pages.
    file.replace("<TpgnShapeView Name=\"Shape1\"",
                 "<TpgnReport Name=\"Evil\" IniFile=\"/tmp/x\"><TpgnShapeView Name=\"Inner\"/></TpgnReport>"
                 "<TNoSuchClass/><TpgnShapeView Name=\"Shape1\"");
    file.replace("<TpgnShapeView Left=\"1\"", "<TpgnReport/><TpgnShapeView Left=\"1\"");
    file.replace("</previewpages>", "<TpgnDialogPage><TpgnShapeView/></TpgnDialogPage></previewpages>");
    Fixture f;
    loadBytes(*f.Pages(), file);
    // The dialog page is not counted, so there are still 2 pages.
    EXPECT_EQ(f.Pages()->GetCount(), 2);
    const rtl::StringList& errors = f.Report->Errors();
    // Each class skipped while loading is reported as "Cannot find class" in the report's Errors.
    EXPECT_NE(errors.IndexOf(QStringLiteral("Cannot find class TpgnReport")), -1) << errors.Text().toStdString();
    EXPECT_NE(errors.IndexOf(QStringLiteral("Cannot find class TNoSuchClass")), -1);
    EXPECT_NE(errors.IndexOf(QStringLiteral("Cannot find class TpgnDialogPage")), -1);
    TpgnReportPage* source = f.Pages()->SourcePages(0);
    EXPECT_EQ(source->FindObject(QStringLiteral("Inner")), nullptr);
    // The whole subtree is skipped: neither Evil nor the Inner shape it held exists.
    EXPECT_EQ(source->FindObject(QStringLiteral("Evil")), nullptr);
    // While rebuilding, a forbidden class is left out silently.
    TpgnReportPage* second = f.Pages()->GetPage(1);
    ASSERT_TRUE(second);
    // The band keeps only its shape.
    EXPECT_EQ(second->Objects()[0]->Objects().size(), 1u);
}

TEST(PreviewPagesFile, BadPictureDataGivesAnEmptyPicture)
{
    // The three cases are hex that does not read, bytes in no picture format, and a PNG cut to its
    // first ten bytes. Each must leave p1 empty, and drawing must not raise.
    for (const QByteArray& bad : {QByteArray("ZZ00"), QByteArray("0011223344"), pngHex().left(20)}) {
        Fixture f;
        loadBytes(*f.Pages(), handWritten(bad));
        TpgnReportPage* page = f.Pages()->GetPage(0);
        ASSERT_TRUE(page) << bad.constData();
        auto* picture = dynamic_cast<TpgnPictureView*>(page->Objects()[0]->Objects()[1]);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->Picture()->IsEmpty());
        testsupport::RecordingCanvas canvas;
        f.Pages()->DrawPage(0, canvas, 1, 1, 0, 0);
    }
}

TEST(PreviewPagesFile, UntrustedSizesNeverOverflow)
{
    // Huge, not-a-number, huge negative and very large paper widths.
    for (const char* size : {"1e300", "NAN", "-1e300", "100000000"}) {
        QByteArray file = handWritten(pngHex());
        file.replace("PaperWidth=\"100\"", QByteArray("PaperWidth=\"") + size + "\"");
        Fixture f;
        loadBytes(*f.Pages(), file);
        EXPECT_EQ(f.Pages()->GetPageSize(1), QPoint()) << size;
        testsupport::RecordingCanvas canvas;
        f.Pages()->DrawPage(1, canvas, 1, 1, 0, 0);
        // GetPageSize gives an empty size for each, and drawing caches no bitmap.
        EXPECT_EQ(f.Pages()->PageBitmapCacheCount(), 0) << size;
    }
}

TEST(PreviewPagesFile, ObjectsNestedDeeperThanATemplateMayAreLeftOut)
{
    // 5,000 shapes each inside the one before, in the data band of the second page.
    QByteArray chain;
    for (int i = 0; i < 5000; ++i)
        chain += "<TpgnShapeView Left=\"1\">";
    for (int i = 0; i < 5000; ++i)
        chain += "</TpgnShapeView>";
    QByteArray file = handWritten(pngHex());
    file.replace("<TpgnShapeView Left=\"1\" Top=\"2\" Width=\"30\" Height=\"4\"/>", chain);
    Fixture f;
    loadBytes(*f.Pages(), file);
    TpgnReportPage* page = f.Pages()->GetPage(1);
    ASSERT_TRUE(page);
    // The band and 999 shapes: 1,000 levels below the page, as deep as templates are read.
    const std::vector<TpgnComponent*> objects = page->AllObjects();
    // MaxDepth objects in all, which per the comment above are the band and 999 shapes.
    ASSERT_EQ(objects.size(), size_t(TpgnXMLSerializer::MaxDepth));
    TpgnComponent* deepest = objects.back();
    // The deepest kept shape has no children: the levels past the limit are dropped, not attached
    // higher up.
    EXPECT_TRUE(deepest->Objects().empty());
    EXPECT_EQ(deepest->Page(), page);
    int depth = 0;
    for (TpgnComponent* c = deepest; c != page; c = c->Parent())
        ++depth;
    EXPECT_EQ(depth, TpgnXMLSerializer::MaxDepth);
    testsupport::RecordingCanvas canvas;
    f.Pages()->DrawPage(1, canvas, 1, 1, 0, 0);
}

TEST(PreviewPagesHitTest, KeepsItsPageBetweenMovesUntilAClickOrAChange)
{
    Fixture f;
    TpgnPreviewPages& pages = *f.Pages();
    loadBytes(pages, handWritten(pngHex()));
    // The shape of the second page: 1 across and 2 down in a band 5 down.
    TpgnReportPage* drawn = pages.GetPage(1);
    ASSERT_TRUE(drawn);
    // x and y multiply the page's margins by pg01cm and add 2 and 8. These fall inside the shape,
    // whose left is 1 with width 30 and whose top is the band's 5 plus 2, with height 4.
    const double x = drawn->LeftMargin() * pg01cm + 2;
    const double y = drawn->TopMargin() * pg01cm + 8;
    // Each hit marks the object it finds; a mark seen again means the page was not rebuilt.
    QStringList seen;
    // Records each hit object's tag, then sets the tag to "marked".
    f.Report->SetOnMouseOverObject([&](TpgnView* View) {
        seen << View->TagStr();
        View->SetTagStr(QStringLiteral("marked"));
    });
    const auto over = [&](bool Click) {
        int cursor = 0;
        return pages.ObjectOver(1, x, y, Qt::LeftButton, 0, 1, 0, 0, Click, cursor, false);
    };
    // The first move finds the object with an empty tag. The next two see "marked", so the page
    // used for hit-testing is kept between moves.
    ASSERT_TRUE(over(false));
    EXPECT_TRUE(over(false));
    EXPECT_TRUE(over(false));
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("marked"), QStringLiteral("marked")}));
    // The page drawn is another: marks made while hit-testing never show in the preview.
    auto* drawnShape = dynamic_cast<TpgnView*>(drawn->Objects()[0]->Objects()[0]);
    ASSERT_TRUE(drawnShape);
    // The page GetPage(1) returned, which is the one drawn, keeps an empty tag, so hit-testing
    // works on a page of its own.
    EXPECT_TRUE(drawnShape->TagStr().isEmpty());

    seen.clear();
    EXPECT_TRUE(over(true)); // a click's events may change objects: the next move starts afresh
    EXPECT_TRUE(over(false));
    EXPECT_TRUE(over(false));
    pages.ModifyPage(0, pages.GetPage(0)); // changed pages: afresh again
    EXPECT_TRUE(over(false));
    // Four calls leave three entries, which line up only if the click adds none. The first move
    // after the click sees an empty tag and the next sees "marked"; the move after ModifyPage sees
    // an empty tag again.
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("marked"), QString()}));
}

TEST(PreviewPagesFile, PageElementNamesTellReferencesAndFullPages)
{
    const struct
    {
        const char* Name;
        bool Reference;
        int Source;
        bool FullForm;
    } cases[] = {
        {"page0", true, 0, false},          {"PaGe12", true, 12, false},       {"page123456789", true, 123456789, false},
        {"page1234567890", true, -1, false}, {"page", true, -1, false},         {"page1x", true, -1, false},
        {"page-1", true, -1, false},        {"page\uff11", true, -1, false},  {"p\u00e1ge1", false, -1, false},
        {"pag", false, -1, false},          {"TpgnReportPage", false, -1, true}, {"tpgnreportpage", false, -1, true},
        {"TpgnDMPPage", false, -1, true},   {"TpgnReportPages", false, -1, false}, {"TpgnReportPagf", false, -1, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        // Set to the opposite of the expected value, so the check below shows the function wrote
        // it.
        bool reference = !c.Reference;
        // "page" in any case followed only by ASCII digits refers to that source page, up to nine
        // digits. Ten digits, no digits, a sign, a trailing letter or a fullwidth digit still
        // count as a reference but give -1. A non-ASCII letter inside "page" makes no reference at
        // all.
        EXPECT_EQ(pgnReferencePageIndex(name, reference), c.Source) << c.Name;
        EXPECT_EQ(reference, c.Reference) << c.Name;
        // Full form is TpgnReportPage or TpgnDMPPage in any case; a longer or altered name is not.
        EXPECT_EQ(pgnIsFullFormPageName(name), c.FullForm) << c.Name;
        // Only the full form names a page class; the report page's is always there.
        const rtl::ClassInfo* cls = pgnPreparedPageClass(name);
        // Only full-form names may map to a class. Among them, only TpgnReportPage's class is
        // checked.
        if (!c.FullForm) {
            EXPECT_EQ(cls, nullptr) << c.Name;
        } else if (name.compare(QLatin1String("TpgnReportPage"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(cls, &TpgnReportPage::staticClassInfo()) << c.Name;
        }
    }
}

TEST(PreviewPagesFile, PartialLoadingLeavesMarkedPagesInTheStream)
{
    Fixture a;
    Template t(a.Report.get());
    build(*a.Pages(), *a.Engine, t, 6, 3);
    const QByteArray bytes = saved(*a.Pages());
    // Swapped pages are written as page0 with ld="0".
    EXPECT_TRUE(bytes.contains("<page0 ld=\"0\">"));
    // The file ends with the runs of its swapped pages and their index; a file of older writers
    // has none.
    const qsizetype index = bytes.lastIndexOf("</preparedreport>") + 17;
    // 17 is the length of "</preparedreport>", so index is where the trailer begins. The trailer
    // holds the swap runs and then the swap index, each inside an XML comment.
    EXPECT_TRUE(bytes.sliced(index).startsWith("<!--swapruns "));
    EXPECT_TRUE(bytes.sliced(index).contains("--><!--swapindex "));

    // The whole file and the file cut before its trailer must load alike.
    for (const QByteArray& file : {bytes, bytes.first(index)}) {
        Fixture b;
        b.Report->EngineOptions()->SetUseFileCache(true);
        b.Report->PreviewOptions()->SetPagesInCache(1);
        loadKeepingStream(*b.Pages(), file);
        TpgnXMLItem* list = b.Pages()->XMLDoc().Root()->FindItem(QStringLiteral("previewpages"));
        ASSERT_EQ(list->Count(), 6);
        // Page 1 is read at load, while page 4 stays in the stream.
        EXPECT_TRUE(list->Items(1)->Loaded());
        EXPECT_FALSE(list->Items(4)->Loaded());
        ASSERT_TRUE(b.Pages()->GetPage(4));
        EXPECT_EQ(b.Pages()->GetPage(4)->Objects().size(), 5u);
        EXPECT_TRUE(list->Items(4)->Loaded());
        ASSERT_TRUE(b.Pages()->GetPage(5)); // the cache keeps one page: page 4 goes back to the stream
        EXPECT_FALSE(list->Items(4)->Loaded());
        // Saving gives the original bytes, whichever pages are in or out of the stream, and the
        // drawing matches the original store's.
        EXPECT_EQ(saved(*b.Pages()), bytes);
        EXPECT_EQ(drawn(*b.Pages(), *b.Engine), drawn(*a.Pages(), *a.Engine));
    }
}

TEST(PreviewPagesFile, OutlineAndLogicalNumbersOfAPartialLoadAreReadWhenAskedFor)
{
    Fixture a;
    Template t(a.Report.get());
    build(*a.Pages(), *a.Engine, t, 4, 3);
    const QByteArray bytes = saved(*a.Pages());
    Fixture b;
    loadKeepingStream(*b.Pages(), bytes);
    TpgnXMLItem* root = b.Pages()->XMLDoc().Root();
    // After a partial load, neither the outline nor the logical page numbers are read yet, and
    // saving still gives the file's bytes.
    EXPECT_FALSE(root->FindItem(QStringLiteral("outline"))->Loaded());
    EXPECT_FALSE(root->FindItem(QStringLiteral("logicalpagenumbers"))->Loaded());
    EXPECT_EQ(saved(*b.Pages()), bytes);
    // Once asked for, they answer as in the store that built them.
    for (int i = 0; i < 4; ++i) {
        a.Pages()->SetCurPage(i);
        b.Pages()->SetCurPage(i);
        // The logical numbers are read when first asked for, and match the building store page by
        // page.
        EXPECT_EQ(b.Pages()->GetLogicalPageNo(), a.Pages()->GetLogicalPageNo()) << i;
        EXPECT_EQ(b.Pages()->GetLogicalTotalPages(), a.Pages()->GetLogicalTotalPages()) << i;
    }
    TpgnCustomOutline& outline = *b.Pages()->Outline();
    outline.LevelRoot();
    ASSERT_EQ(outline.GetCount(), 4);
    QString text;
    int page = 0, top = 0;
    outline.GetItem(3, text, page, top);
    // The fourth outline item is as build made it: page index 3, top 60.
    EXPECT_EQ(text, QStringLiteral("Page \"4\" & more"));
    EXPECT_EQ(page, 3);
    EXPECT_EQ(top, 60);
    EXPECT_TRUE(root->FindItem(QStringLiteral("outline"))->Loaded());
    EXPECT_EQ(saved(*b.Pages()), bytes);
}

TEST(PreviewPagesFile, APageBrokenInsideOpensWithTheIndexAndShowsNothing)
{
    // The index spares reading pages at opening, so a page broken inside is found when it is
    // shown: it builds no page, and the others show as they are. Without the index the whole
    // file is refused, as before.
    Fixture a;
    Template t(a.Report.get());
    build(*a.Pages(), *a.Engine, t, 6, 3);
    QByteArray bytes = saved(*a.Pages());
    qsizetype page = -1;
    for (int i = 0; i < 3; ++i)
        page = bytes.indexOf("<page0 ld=\"0\">", page + 1);
    // The first "/>" after that element, checked to lie before the page closes.
    const qsizetype broken = bytes.indexOf("/>", page);
    ASSERT_LT(broken, bytes.indexOf("</page0>", page));
    bytes[broken] = ' '; // an element left open inside the page, the file's length kept
    const qsizetype index = bytes.lastIndexOf("</preparedreport>") + 17;

    Fixture b;
    loadKeepingStream(*b.Pages(), bytes);
    ASSERT_EQ(b.Pages()->GetCount(), 6);
    // Four page0 elements come before the broken one, so it is page index 4.
    const int number = static_cast<int>(bytes.first(page).count("<page0")); // the broken page's
    ASSERT_EQ(number, 4);
    // Pages 3 and 5 rebuild, while page 4 gives null.
    EXPECT_TRUE(b.Pages()->GetPage(3));
    EXPECT_FALSE(b.Pages()->GetPage(4));
    EXPECT_TRUE(b.Pages()->GetPage(5));

    Fixture c;
    // Without the trailer, the load reads every page, throws, and leaves no pages.
    EXPECT_THROW(loadKeepingStream(*c.Pages(), bytes.first(index)), TpgnInvalidXMLException);
    EXPECT_EQ(c.Pages()->GetCount(), 0);
}

TEST(PreviewPagesFile, FilesAreSavedBesideAndLoadedWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("r.qpg"));
    Fixture a;
    Template t(a.Report.get());
    build(*a.Pages(), *a.Engine, t, 2, 1);
    // On a missing file LoadFromFile returns false and changes nothing. With the second argument
    // true it raises instead.
    EXPECT_FALSE(a.Pages()->LoadFromFile(name));
    EXPECT_EQ(a.Pages()->GetCount(), 2); // a missing file changes nothing
    EXPECT_FALSE(errorOf([&] { a.Pages()->LoadFromFile(name, true); }).isEmpty());
    a.Pages()->SaveToFile(name);
    Fixture b;
    EXPECT_TRUE(b.Pages()->LoadFromFile(name));
    EXPECT_EQ(b.Pages()->GetCount(), 2);

    // A save that cannot be written leaves the old file.
    const QByteArray before = [&] {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The owner may read and enter the directory but not write to it. The probe skips the check
    // where writing still succeeds, for instance when permissions are not enforced for the user.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(errorOf([&] { b.Pages()->SaveToFile(name); }).isEmpty());
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        // The old file's bytes are unchanged.
        EXPECT_EQ(file.readAll(), before);
        EXPECT_EQ(b.Pages()->GetCount(), 2);
    }
    // Write permission is given back so QTemporaryDir can remove the directory.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PreviewPagesFile, CompressorHookWrapsTheFile)
{
    Fixture a;
    Template t(a.Report.get());
    build(*a.Pages(), *a.Engine, t, 2, 1);
    const QByteArray plain = saved(*a.Pages());
    // Installs a compressor for the rest of the test.
    testsupport::ScopedCompressor scoped;
    EXPECT_EQ(saved(*a.Pages()), plain); // only reports marked compressed are compressed
    a.Report->ReportOptions()->SetCompressed(true);
    const QByteArray packed = saved(*a.Pages());
    // The packed file begins with "CMP1".
    EXPECT_TRUE(packed.startsWith("CMP1"));
    Fixture b;
    loadBytes(*b.Pages(), packed);
    EXPECT_EQ(b.Pages()->GetCount(), 2);

    // The compressor is told to fail. Loading then raises nothing, since loadBytes is not wrapped;
    // it leaves no pages and adds "Stream decompress error" to the report's Errors.
    testsupport::TReversingCompressor::Fail = true;
    Fixture c;
    loadBytes(*c.Pages(), packed);
    EXPECT_EQ(c.Pages()->GetCount(), 0);
    EXPECT_NE(c.Report->Errors().IndexOf(QStringLiteral("Stream decompress error")), -1);
}
