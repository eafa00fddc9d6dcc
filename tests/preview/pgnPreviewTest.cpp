/*
 * Drives the report preview through its public calls and through synthesised Qt mouse and wheel
 * events, then checks page numbers, scroll positions, zoom, pane contents, cursors and painted
 * pixels. The Viewer fixture creates a report and a preview, links them both ways, and usually
 * loads the three-page sample file. Each test then works on that fixture. The page-list tests call
 * TpgnPageList directly with no widget, to pin the layout arithmetic that the workspace depends
 * on. Message boxes, URL opening and modal dialogs are captured by scoped hook objects that are
 * active only while they are alive. DrillDownReport builds a small grouped report in code, so that
 * clicks can open folded groups.
 */
#include "preview/pgnPreview.h"

#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/UrlOpener.h"
#include "preview/pgnPreviewInit.h"
#include "preview/pgnPreviewPageSettings.h"
#include "rtl/Exception.h"
#include "script/kt_init.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/EngineStandIns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <memory>

namespace {

// The path is assembled at compile time from PGN_SOURCE_DIR, so the sample is read from the source
// tree and never copied next to the test binary.
QString sampleFile()
{
    return QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg");
}

QByteArray sampleBytes()
{
    QFile file(sampleFile());
    // If the sample cannot be opened, the calling test is marked failed, but the function still
    // returns readAll's empty result. Later content asserts in the caller then stop that test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "samples/sample.qpg not found";
    return file.readAll();
}

// A report with the sample's three A4 pages in a preview of a fixed size.
struct Viewer
{
    // With Load false the preview starts with no pages, for tests that open their own file or
    // build a report. Size fixes the widget geometry, and the layout numbers in the tests depend
    // on it.
    explicit Viewer(bool Load = true, QSize Size = QSize(1000, 800))
    {
        pgnPreviewInitialize();
        Report = std::make_unique<TpgnReport>(nullptr);
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Preview = std::make_unique<TpgnPreview>();
        // The preview is given the report and the report's own page store, and the report is told
        // about the preview. The tests rely on all three links being set before the preview is
        // shown.
        Preview->SetReport(Report.get());
        Preview->SetPreviewPages(Report->PreviewPages());
        Report->SetPreview(Preview.get());
        Preview->resize(Size);
        Preview->show();
        // Pending events run after show and again after loading, so layout and resize work is done
        // before a test reads any geometry.
        QCoreApplication::processEvents();
        if (Load) {
            EXPECT_TRUE(Preview->LoadFromFile(sampleFile()));
        }
        QCoreApplication::processEvents();
    }
    // The preview goes first. If an engine was attached, the pages are detached from it here,
    // because the Engine member is destroyed before Report once this body returns.
    ~Viewer()
    {
        Preview.reset();
        if (Report && Engine)
            Pages()->SetEngine(nullptr);
    }
    // Casts the report's page store to the concrete pages type, which the tests need for GetPage,
    // ModifyPage, SetEngine and direct LoadFromFile. The result is used unchecked.
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    TpgnPreviewWorkspace& Workspace() const { return *Preview->Workspace(); }
    // A running engine, as while a build runs.
    void SetEngineRunning(bool Value)
    {
        // The engine is created and attached on the first call only. Later calls just switch its
        // running flag, so a test can start and stop the same build.
        if (!Engine) {
            Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
            Pages()->SetEngine(Engine.get());
        }
        Engine->SetRunning(Value);
    }
    // The first view of page Index whose URL is Url.
    TpgnView* ViewWithUrl(int Index, const QString& Url) const
    {
        // The search follows the order of AllObjects and returns nullptr when no view on the page
        // carries that URL.
        for (TpgnComponent* c : Pages()->GetPage(Index)->AllObjects())
            if (auto* v = dynamic_cast<TpgnView*>(c); v && v->URL() == Url)
                return v;
        return nullptr;
    }
    // The centre of a view of page Index in the workspace's viewport (zoom 1, no margins).
    QPoint ViewPoint(int Index, TpgnView* View) const
    {
        const QRect page = Workspace().PageRect(Index);
        // The point lies 5 pixels inside the view's left edge, at half its height. Object
        // coordinates are added to the page rectangle unscaled, so the point is right only at zoom
        // 1.
        return page.topLeft() + QPoint(int(View->AbsLeft() + 5), int(View->AbsTop() + View->Height() / 2));
    }
    // Gives the view with URL From on page Index the URL To (and a hint), as a file could.
    QPoint Retarget(int Index, const QString& From, const QString& To, const QString& Hint = QString())
    {
        // Changing a view needs three steps: edit the view in the stored page, write the page back
        // with ModifyPage, then look the view up again by its new URL. The returned point
        // therefore comes from the page as stored.
        TpgnReportPage* page = Pages()->GetPage(Index);
        TpgnView* view = ViewWithUrl(Index, From);
        EXPECT_NE(view, nullptr) << From.toStdString();
        // On a missing view the expectation above has already failed. An empty point is returned
        // so the test goes on without dereferencing null.
        if (!view)
            return {};
        view->SetURL(To);
        view->SetHint(Hint);
        view->SetShowHint(!Hint.isEmpty());
        Pages()->ModifyPage(Index, page);
        view = ViewWithUrl(Index, To);
        return view ? ViewPoint(Index, view) : QPoint();
    }
    // A mouse move delivered straight to the pages, whatever the pointer did before.
    void Hover(QPoint Point)
    {
        QWidget* viewport = Workspace().viewport();
        // The event carries no buttons, so the workspace treats it as hover, not as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(Point), viewport->mapToGlobal(QPointF(Point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    void Click(QPoint Point)
    {
        // Events queued by the click, such as page changes or opener calls, run before the caller
        // asserts.
        QTest::mouseClick(Workspace().viewport(), Qt::LeftButton, Qt::NoModifier, Point);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<TpgnPreview> Preview;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
};

// Records the texts of message boxes; answers as Escape would.
struct MessageBoxes
{
    QStringList Texts;
    // Each box's text is recorded, and the box is answered as if Escape were pressed. No dialog
    // ever blocks the test.
    platform::ScopedMessageBoxHook Hook{[this](const platform::MessageBoxRequest& R) {
        Texts << R.Text;
        return platform::escapeResult(R.Buttons);
    }};
};

// Every page is added at zoom 1, then laid out for the given client width.
TpgnPageList layout(std::initializer_list<QPoint> Sizes, int ClientWidth)
{
    TpgnPageList list;
    for (QPoint s : Sizes)
        list.AddPage(s, 1);
    list.CalcBounds(ClientWidth);
    return list;
}

} // namespace

// ---- page layout ----

TEST(PageList, RowsFillTheClientWidthAndAreCentred)
{
    struct Case
    {
        int Width;
        int Rows;
        QPoint First;
        QPoint Second;
    };
    // Client width 1000: 495 + 10 + 495 fits one row, 496 does not.
    const Case cases[] = {
        {495, 1, {10, 10}, {515, 10}},
        {496, 2, {262, 10}, {262, 516}},
    };
    for (const Case& c : cases) {
        // Two pages 496 high side by side need 10 + W + 10 + W pixels. At width 495 that fits in
        // 1000, so both tops are 10. At width 496 the second page wraps to 10 + 496 + 10 = 516.
        const TpgnPageList list = layout({QPoint(c.Width, 496), QPoint(c.Width, 496)}, 1000);
        EXPECT_EQ(QPoint(list.Items(0).OffsetX, list.Items(0).OffsetY), c.First) << c.Width;
        EXPECT_EQ(QPoint(list.Items(1).OffsetX, list.Items(1).OffsetY), c.Second) << c.Width;
        // The bottom bound is the last row's top plus the page height: 10 + 496 = 506 for one row,
        // 516 + 496 = 1012 for two.
        EXPECT_EQ(list.GetMaxBounds().y(), c.Rows == 1 ? 506 : 1012) << c.Width;
    }
}

TEST(PageList, ZoomRoundsPageSizesAndBoundsMirrorForRightToLeft)
{
    TpgnPageList list;
    list.AddPage(QPoint(794, 1123), 0.5);
    list.CalcBounds(600);
    // 794 × 0.5 = 397 exactly, while 1123 × 0.5 = 561.5 gives 562.
    EXPECT_EQ(list.Items(0).Width, 397);
    EXPECT_EQ(list.Items(0).Height, 562); // 561.5 rounds to even
    EXPECT_EQ(list.GetPageBounds(0, 600, 0.5, false), QRect(list.Items(0).OffsetX, 10, 397, 562));
    // Right to left, the left edge is mirrored across the client width: 600 − 397 − OffsetX.
    EXPECT_EQ(list.GetPageBounds(0, 600, 0.5, true).left(), 600 - 397 - list.Items(0).OffsetX);
    // Each page is its own size at its own zoom, whatever the page before it was.
    struct Case
    {
        QPoint Size;
        double Zoom;
        QSize Scaled;
    };
    // Each size is scaled by its own zoom. For example, 794 × 0.25 = 198.5 gives 198, and 1123 ×
    // 0.25 = 280.75 gives 281. The repeated last case shows a page is unaffected by an identical
    // page before it.
    const Case cases[] = {{QPoint(794, 1123), 0.5, QSize(397, 562)}, {QPoint(794, 1123), 1, QSize(794, 1123)},
                          {QPoint(600, 800), 1, QSize(600, 800)},    {QPoint(600, 800), 0.25, QSize(150, 200)},
                          {QPoint(794, 1123), 0.25, QSize(198, 281)}, {QPoint(794, 1123), 0.25, QSize(198, 281)}};
    TpgnPageList mixed;
    for (const Case& c : cases)
        mixed.AddPage(c.Size, c.Zoom);
    for (int i = 0; i < mixed.Count(); ++i)
        EXPECT_EQ(QSize(mixed.Items(i).Width, mixed.Items(i).Height), cases[i].Scaled) << i;
}

TEST(PageList, OutsideTheListBoundsAreAnA4PageCentred)
{
    const TpgnPageList empty;
    // With no pages, any index gets an A4 page of 794 × 1123 at top 10, centred: (1000 − 794) / 2
    // = 103.
    EXPECT_EQ(empty.GetPageBounds(0, 1000, 1, false), QRect(103, 10, 794, 1123));
    // When the client is narrower than the page, the page is pinned to the left margin of 10
    // instead of being centred.
    EXPECT_EQ(empty.GetPageBounds(5, 500, 1, false), QRect(10, 10, 794, 1123)); // wider than the client
    // At zoom 0.5 the margin halves to 5 and the page is 397 × 562, centred at (1000 − 397) / 2 =
    // 301.5, which is expected as 302.
    EXPECT_EQ(empty.GetPageBounds(-1, 1000, 0.5, false), QRect(302, 5, 397, 562));
    EXPECT_EQ(empty.GetMaxBounds(), QPoint(0, 0));
    // With no pages, FindPage answers 0, not an invalid index.
    EXPECT_EQ(empty.FindPage(100, 100), 0);
}

TEST(PageList, FindPageByTopAndByPoint)
{
    // Three pages 100 x 200 in a column: tops 10, 220, 430.
    const TpgnPageList list = layout({QPoint(100, 200), QPoint(100, 200), QPoint(100, 200)}, 150);
    struct Case
    {
        int Y;
        int X;
        int Page;
    };
    // With X 0 the search goes by top alone, and a Y past the last page answers the last page.
    // With X 50 the point is inside the column: 180 stays on page 0, while 215, in the gap between
    // 210 and 220, goes to page 1.
    const Case cases[] = {
        {0, 0, 0},     {219, 0, 0},   {220, 0, 1}, {429, 0, 1}, {5000, 0, 2},
        {180, 50, 0},  // within a fifth of the second page's top, but inside the first page
        {215, 50, 1},  // in the gap: the second page, whose top is within the tolerance
        {300, 50, 1},  {440, 50, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindPage(c.Y, c.X), c.Page) << c.Y << "," << c.X;
}

// ---- navigation and zoom on the sample ----

TEST(Preview, NavigatesTheSamplesPagesWithinTheirRange)
{
    Viewer v;
    ASSERT_EQ(v.Preview->PageCount(), 3);
    std::vector<int> changes;
    // The handler collects every PageNo reported. The final comparison shows it fires even when a
    // step leaves the page unchanged.
    v.Preview->SetOnPageChanged([&](TpgnPreview*, int PageNo) { changes.push_back(PageNo); });

    struct Step
    {
        std::function<void(TpgnPreview&)> Do;
        int PageNo;
    };
    // Out-of-range requests are clamped: −4 gives page 1 and 99 gives page 3. Next on the last
    // page and Prior on the first leave the page as it is.
    const Step steps[] = {
        {[](TpgnPreview& p) { p.First(); }, 1}, {[](TpgnPreview& p) { p.Next(); }, 2},
        {[](TpgnPreview& p) { p.Last(); }, 3},  {[](TpgnPreview& p) { p.Next(); }, 3},
        {[](TpgnPreview& p) { p.Prior(); }, 2}, {[](TpgnPreview& p) { p.SetPageNo(-4); }, 1},
        {[](TpgnPreview& p) { p.Prior(); }, 1}, {[](TpgnPreview& p) { p.SetPageNo(99); }, 3},
    };
    for (const Step& s : steps) {
        s.Do(*v.Preview);
        EXPECT_EQ(v.Preview->PageNo(), s.PageNo);
        EXPECT_EQ(v.Workspace().PageNo(), s.PageNo);
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 3, 2, 1, 1, 3}));

    // A page shown is scrolled to 10 pixels below the top edge.
    v.Preview->SetPageNo(2);
    // Items are zero-based, so page 2 is Items(1). Its OffsetY minus 10 leaves the 10-pixel gap
    // above the page visible.
    EXPECT_EQ(v.Workspace().VertPosition(), v.Workspace().PageList().Items(1).OffsetY - 10);
    // Scrolling by hand makes the page that reached the top current.
    v.Workspace().SetVertPosition(v.Workspace().PageList().Items(2).OffsetY - 10);
    EXPECT_EQ(v.Preview->PageNo(), 3);
    v.Workspace().SetVertPosition(0);
    EXPECT_EQ(v.Preview->PageNo(), 1);
}

TEST(Preview, WithoutPagesNavigationDoesNothing)
{
    // No file is loaded, so every call below meets an empty page list. The test passes if none of
    // them fails, the page stays 1 and the top stays 0.
    Viewer v(false);
    EXPECT_EQ(v.Preview->PageCount(), 0);
    v.Preview->Last();
    v.Preview->Next();
    v.Preview->SetPosition(3, 100);
    EXPECT_EQ(v.Preview->PageNo(), 1);
    EXPECT_EQ(v.Preview->GetTopPosition(), 0);
    v.Preview->SetZoomMode(zmPageWidth);
    // Grabbing forces a synchronous paint with page-width zoom and no pages.
    v.Preview->Workspace()->viewport()->grab();
}

TEST(Preview, ZoomModesAndLimits)
{
    Viewer v;
    v.Preview->SetZoomMode(zmPageWidth);
    // Page-width zoom divides the workspace width, less 26, by the A4 width of 794. The first
    // page's laid-out width is 794 times that zoom, rounded.
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), double(v.Workspace().width() - 26) / 794);
    EXPECT_EQ(v.Workspace().PageList().Items(0).Width, int(std::nearbyint(794 * v.Preview->Zoom())));

    v.Preview->SetZoomMode(zmWholePage);
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), double(v.Workspace().height() - 26) / 1123);

    struct Case
    {
        double Set;
        double Zoom;
    };
    // Explicit zoom is clamped to 0.25…5: 0.2 gives 0.25 and 6 gives 5. Any explicit zoom switches
    // the mode back to zmDefault and lays the pages out again at once.
    const Case cases[] = {{1.0, 1.0}, {0.2, 0.25}, {6, 5}, {1.25, 1.25}};
    for (const Case& c : cases) {
        v.Preview->SetZoom(c.Set);
        EXPECT_DOUBLE_EQ(v.Preview->Zoom(), c.Zoom) << c.Set;
        EXPECT_EQ(v.Preview->ZoomMode(), zmDefault);
        EXPECT_EQ(v.Workspace().PageList().Items(0).Width, int(std::nearbyint(794 * c.Zoom)));
    }
    // Zoom in and out as the window does it.
    v.Preview->SetZoom(1);
    v.Preview->SetZoom(v.Preview->Zoom() + 0.25);
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), 1.25);
    v.Preview->SetZoom(v.Preview->Zoom() - 0.25);
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), 1.0);

    // The wheel's zoom step stops at 0.3 before the limits apply.
    v.Preview->SetZoom(0.25);
    // From 0.25, one wheel step up lands on 0.3, not 0.35. The next notch then moves by 0.1 to
    // 0.4.
    v.Preview->MouseWheelScroll(-1, false, true);
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), 0.3);
    v.Preview->MouseWheelScroll(120, false, true);
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), 0.4);
}

TEST(Preview, OneWheelNotchIsOneStepAndSmallerDeltasAddUp)
{
    Viewer v;
    v.Preview->SetZoom(1);
    auto wheel = [&](int Delta, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QWidget* target = v.Workspace().viewport();
        const QPointF pos(100, 100);
        // Only the vertical angle delta is set. Control in Modifiers selects zooming instead of
        // scrolling.
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    const int start = v.Workspace().VertPosition();
    // A full notch of 120 scrolls 20 pixels down.
    wheel(-120);
    EXPECT_EQ(v.Workspace().VertPosition(), start + 20);
    // Half a notch scrolls nothing yet. The second half completes the notch and scrolls 20 more.
    wheel(-60);
    EXPECT_EQ(v.Workspace().VertPosition(), start + 20);
    wheel(-60);
    EXPECT_EQ(v.Workspace().VertPosition(), start + 40);
    // Two notches at once scroll 40 pixels, bringing the total to 80.
    wheel(-240);
    EXPECT_EQ(v.Workspace().VertPosition(), start + 80);
    // With Control, one notch up zooms from 1 by 0.1 to 1.1.
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(v.Preview->Zoom(), 1.1);
}

// ---- panes ----

TEST(Preview, OutlineAndThumbnailsShareTheLeftPane)
{
    Viewer v;
    // The outline and the thumbnails share one pane. Showing either hides the other, as the checks
    // after each call show.
    v.Preview->SetOutlineVisible(true);
    EXPECT_TRUE(v.Preview->OutlineVisible());
    EXPECT_FALSE(v.Preview->ThumbnailVisible());

    v.Preview->SetThumbnailVisible(true);
    EXPECT_TRUE(v.Preview->ThumbnailVisible());
    EXPECT_FALSE(v.Preview->OutlineVisible());
    QCoreApplication::processEvents();

    // Thumbnails are laid out at a tenth; clicking one makes its page current.
    TpgnPreviewWorkspace& thumbs = *v.Preview->Thumbnail();
    ASSERT_EQ(thumbs.PageList().Count(), 3);
    // Thumbnails are laid out at zoom 0.1: 794 × 0.1 = 79.4 gives 79.
    EXPECT_EQ(thumbs.PageList().Items(0).Width, 79);
    // The click in the third thumbnail both makes page 3 current and scrolls the main workspace to
    // that page's top, less 10.
    QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, Qt::NoModifier, thumbs.PageRect(2).center());
    EXPECT_EQ(v.Preview->PageNo(), 3);
    EXPECT_EQ(v.Workspace().VertPosition(), v.Workspace().PageList().Items(2).OffsetY - 10);

    v.Preview->SetOutlineVisible(true);
    EXPECT_FALSE(v.Preview->ThumbnailVisible());
    v.Preview->SetOutlineVisible(false);
    EXPECT_FALSE(v.Preview->OutlineVisible());
    EXPECT_FALSE(v.Preview->ThumbnailVisible());
}

TEST(Preview, AHiddenThumbnailPaneListsThePagesOnceShown)
{
    // Hidden, the pane keeps no page list; shown, it lists the pages there are.
    Viewer v;
    TpgnPreviewWorkspace& thumbs = *v.Preview->Thumbnail();
    ASSERT_FALSE(v.Preview->ThumbnailVisible());
    // While hidden, the pane holds no page list. Its list is filled on showing and emptied again
    // on hiding.
    EXPECT_EQ(thumbs.PageList().Count(), 0);
    v.Preview->SetThumbnailVisible(true);
    EXPECT_EQ(thumbs.PageList().Count(), 3);
    v.Preview->SetThumbnailVisible(false);
    EXPECT_EQ(thumbs.PageList().Count(), 0);
}

TEST(Preview, OutlineTreeFollowsTheFileAndClickingAnEntryShowsItsPage)
{
    Viewer v;
    // Asking for Outline() is enough to get a filled tree here, even though the pane is never
    // shown.
    QTreeWidget& tree = *v.Preview->Outline();
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Overview"));
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), QStringLiteral("Section 1.1"));
    QTreeWidgetItem* details = tree.topLevelItem(2)->child(0);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->text(0), QStringLiteral("Details"));
    EXPECT_TRUE(tree.topLevelItem(2)->isExpanded()); // the outline opens expanded by default

    v.Preview->SetOutlineVisible(true);
    QCoreApplication::processEvents();
    tree.scrollToItem(details);
    // The item is scrolled into view first, so that its visual rectangle is on screen when the
    // click arrives.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(details).center());
    EXPECT_EQ(v.Preview->PageNo(), 3);
    // Its top (220) sits at the top edge, 10 pixels down as every page does.
    EXPECT_EQ(v.Preview->GetTopPosition(), 220);
}

TEST(Preview, AHiddenOutlineIsFilledOnlyWhenShownOrAskedFor)
{
    // Opening a long report with the outline hidden makes neither the tree nor its entries; showing
    // the pane, or asking for the tree, makes it, filled from the pages loaded then, above the
    // thumbnails in the left pane and in the colour set before it was made.
    Viewer v;
    ASSERT_FALSE(v.Preview->OutlineVisible());
    // With the outline hidden, the sample loaded by the fixture has not created any tree widget
    // under the preview.
    EXPECT_EQ(v.Preview->findChild<QTreeWidget*>(), nullptr);
    // The colour is set while no tree exists. The check below shows it is applied to the tree's
    // Base role when the tree is created.
    v.Preview->SetOutlineColor(0xFFFFEE00);
    v.Preview->SetThumbnailVisible(true);
    v.Preview->SetOutlineVisible(true);
    EXPECT_FALSE(v.Preview->ThumbnailVisible());
    auto* tree = v.Preview->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    // The tree is placed first in its parent's layout, above the thumbnails sharing that pane.
    EXPECT_EQ(tree->parentWidget()->layout()->indexOf(tree), 0);
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(0xFF, 0xEE, 0x00));
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    // The tree's menu folds and unfolds it.
    ASSERT_EQ(v.Preview->OutlinePopup()->actions().size(), 2);
    // The first action folds all entries and the second unfolds them again. Folding and unfolding
    // keeps each entry's children.
    v.Preview->OutlinePopup()->actions().at(0)->trigger();
    EXPECT_FALSE(tree->topLevelItem(2)->isExpanded());
    v.Preview->OutlinePopup()->actions().at(1)->trigger();
    EXPECT_TRUE(tree->topLevelItem(2)->isExpanded());
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("Section 1.1"));

    // Shown, it follows each new load at once; hidden again, it waits.
    ASSERT_TRUE(v.Preview->LoadFromFile(sampleFile()));
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    v.Preview->SetOutlineVisible(false);
    ASSERT_TRUE(v.Preview->LoadFromFile(sampleFile()));
    // Once hidden, the existing tree is emptied on the next load rather than refilled. Calling
    // Outline() afterwards fills it from the loaded pages.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(v.Preview->Outline()->topLevelItemCount(), 3);
    // Clear empties a tree that was already filled.
    v.Preview->Clear();
    EXPECT_EQ(v.Preview->Outline()->topLevelItemCount(), 0);
}

TEST(Preview, AFileAskingForTheOutlineOpensWithItShownAndExpanded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outline.qpg"));
    QByteArray bytes = sampleBytes();
    // The option is matched as literal text in the sample. If the sample changes, this assert
    // fails first instead of the replace silently doing nothing.
    ASSERT_TRUE(bytes.contains("PreviewOptions.OutlineVisible=\"0\""));
    bytes.replace("PreviewOptions.OutlineVisible=\"0\"", "PreviewOptions.OutlineVisible=\"1\"");
    bytes.replace("PreviewOptions.OutlineWidth=\"120\"", "PreviewOptions.OutlineWidth=\"180\"");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Opened in a preview, and loaded first and then shown, as a program starting on it does.
    for (bool throughInit : {false, true}) {
        Viewer v(false);
        if (throughInit) {
            ASSERT_TRUE(v.Pages()->LoadFromFile(file));
            v.Preview->Init();
        } else {
            ASSERT_TRUE(v.Preview->LoadFromFile(file));
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(v.Preview->OutlineVisible()) << throughInit;
        EXPECT_EQ(v.Preview->OutlineWidth(), 180) << throughInit;
        EXPECT_EQ(v.Preview->Outline()->width(), 180) << throughInit;
        QTreeWidget& tree = *v.Preview->Outline();
        ASSERT_EQ(tree.topLevelItemCount(), 3);
        EXPECT_TRUE(tree.topLevelItem(1)->isExpanded()) << throughInit;
        EXPECT_TRUE(tree.topLevelItem(2)->isExpanded()) << throughInit;
    }
}

// ---- painting ----

TEST(Preview, PaintsGreyBackgroundFramedWhitePagesAndTheirContent)
{
    Viewer v;
    v.Preview->SetZoom(1);
    v.Preview->First();
    QCoreApplication::processEvents();
    // The grab is converted to ARGB32, so that pixel() returns comparable 0xAARRGGBB values.
    const QImage image = v.Workspace().viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect page = v.Workspace().PageRect(0);
    // The page must start more than 20 pixels in, so the sample 10 pixels to its left is
    // background and not frame.
    ASSERT_GT(page.left(), 20);
    const int y = page.top() + 300;
    EXPECT_EQ(image.pixel(page.left() - 10, y), 0xFF808080u) << "background";
    EXPECT_EQ(image.pixel(page.left() - 1, y), 0xFF000000u) << "frame";
    // At 300 below the page top, x 700 is well clear of the shape, which ends at y 60. The shape
    // check that follows samples the shape's centre: 450 + 60, 10 + 25.
    EXPECT_EQ(image.pixel(page.left() + 700, y), 0xFFFFFFFFu) << "paper";
    // The sample's shape: 120 x 50 at (450, 10) in #3366CC.
    EXPECT_EQ(image.pixel(page.left() + 510, page.top() + 35), 0xFF3366CCu) << "shape";
}

// ---- links ----

TEST(Preview, LinksFollowPagesAnchorsAndOnlyWebAndMailAddresses)
{
    struct Case
    {
        QString Url;
        int PageNo;           // the page shown afterwards
        QStringList Opened;   // what reached the opener
        bool Message;         // a message box was shown
    };
    const QString web = QStringLiteral("https://example.org/?a=1&b=2");
    const QString mail = QStringLiteral("mailto:someone@example.org");
    // Targets starting with @ and # move within the report, and # anchors match without regard to
    // case. Only the https and mailto addresses reach the opener. Other schemes and paths do
    // nothing. "@abc" reports a conversion error in one message box.
    const Case cases[] = {
        {QStringLiteral("@3"), 3, {}, false},
        {QStringLiteral("#details"), 3, {}, false},
        {QStringLiteral("#DETAILS"), 3, {}, false},
        {QStringLiteral("#nowhere"), 1, {}, false},
        {web, 1, {web}, false},
        {mail, 1, {mail}, false},
        {QStringLiteral("/bin/sh"), 1, {}, false},
        {QStringLiteral("file:///etc/passwd"), 1, {}, false},
        {QStringLiteral("javascript:alert(1)"), 1, {}, false},
        {QStringLiteral("@abc"), 1, {}, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh viewer and fresh hooks, so pages, hints and captured calls never
        // carry over between URLs.
        Viewer v;
        v.Preview->SetZoom(1);
        v.Preview->First();
        QStringList opened;
        // The opener hook records each URL it is asked to open and reports success, so nothing is
        // launched.
        platform::ScopedUrlOpenerHook hook([&](const QString& Url) {
            opened << Url;
            return true;
        });
        MessageBoxes boxes;
        // The sample's first-page view that links to "@2" is given the case's URL, and the click
        // lands on it.
        const QPoint point = v.Retarget(0, QStringLiteral("@2"), c.Url);
        v.Click(point);
        EXPECT_EQ(v.Preview->PageNo(), c.PageNo) << c.Url.toStdString();
        EXPECT_EQ(opened, c.Opened) << c.Url.toStdString();
        EXPECT_EQ(boxes.Texts.size(), c.Message ? 1 : 0) << c.Url.toStdString();
        // The text is checked only when a box was expected and recorded, so a missing box fails
        // once, through the size check above.
        if (c.Message && !boxes.Texts.isEmpty()) {
            EXPECT_EQ(boxes.Texts.constFirst(), QStringLiteral("'abc' is not a valid integer value"));
        }
    }
}

TEST(Preview, AnchorLinkShowsTheAnchorsPositionAndHoveringShowsTheHandCursor)
{
    Viewer v;
    v.Preview->SetZoom(1);
    v.Preview->First();
    TpgnView* view = v.ViewWithUrl(0, QStringLiteral("#details"));
    ASSERT_NE(view, nullptr);
    const QPoint point = v.ViewPoint(0, view);
    // Hovering over a view that has a URL switches the viewport cursor to the pointing hand.
    v.Hover(point);
    EXPECT_EQ(v.Workspace().viewport()->cursor().shape(), Qt::PointingHandCursor);
    v.Click(point);
    EXPECT_EQ(v.Preview->PageNo(), 3);
    // The click scrolls to where the anchor is, not just to its page's top, so the top position is
    // checked as well as the page number.
    EXPECT_EQ(v.Preview->GetTopPosition(), 220);
    // Away from any object the default cursor comes back.
    v.Hover(v.Workspace().PageRect(2).topLeft() + QPoint(700, 600));
    EXPECT_EQ(v.Workspace().viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(Preview, HintsShowTheirShortPartInTheCallout)
{
    struct Case
    {
        QString Hint;
        QString Shown;
    };
    // The callout shows only the text before the bar. A hint without a bar is shown whole, and a
    // hint that starts with a bar shows an empty label.
    const Case cases[] = {
        {QStringLiteral("Short|The long explanation"), QStringLiteral("Short")},
        {QStringLiteral("No bar at all"), QStringLiteral("No bar at all")},
        {QStringLiteral("|Only long"), QString()},
    };
    for (const Case& c : cases) {
        Viewer v;
        // Report hints are enabled so that hovering a view shows its hint in the preview's panel.
        v.Preview->SetUseReportHints(true);
        v.Preview->SetZoom(1);
        v.Preview->First();
        // The URL is kept at "@2"; only the hint text and its ShowHint flag change.
        const QPoint point = v.Retarget(0, QStringLiteral("@2"), QStringLiteral("@2"), c.Hint);
        v.Hover(point);
        EXPECT_TRUE(v.Preview->HintPanel()->isVisible()) << c.Hint.toStdString();
        EXPECT_EQ(v.Preview->HintLabel()->text(), c.Shown) << c.Hint.toStdString();
        // Moving off the object hides it again, onto an empty part of the page or beside the pages.
        v.Hover(v.Workspace().PageRect(0).topLeft() + QPoint(700, 600));
        EXPECT_FALSE(v.Preview->HintPanel()->isVisible()) << c.Hint.toStdString();
        v.Hover(point);
        EXPECT_TRUE(v.Preview->HintPanel()->isVisible()) << c.Hint.toStdString();
        // Five pixels left of the page edge is between pages, which must also hide the panel.
        v.Hover(QPoint(v.Workspace().PageRect(0).left() - 5, point.y()));
        EXPECT_FALSE(v.Preview->HintPanel()->isVisible()) << c.Hint.toStdString();
    }
}

// ---- files and commands ----

TEST(Preview, DamagedFilesLeaveThePagesShownAsTheyWere)
{
    QTemporaryDir dir;
    const QByteArray bytes = sampleBytes();
    const QString cut = dir.filePath(QStringLiteral("cut.qpg"));
    const QString text = dir.filePath(QStringLiteral("text.qpg"));
    {
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The first file keeps the first half of the sample's bytes. The second is plain text with
        // no report markup.
        out.write(bytes.left(bytes.size() / 2));
        QFile plain(text);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("just some text\n");
    }
    for (const QString& file : {cut, text}) {
        Viewer v;
        ASSERT_EQ(v.Preview->PageCount(), 3);
        v.Preview->SetPageNo(2);
        const int position = v.Workspace().VertPosition();
        const int entries = v.Preview->Outline()->topLevelItemCount();
        // Each damaged file makes LoadFromFile throw. Page count, current page, scroll position
        // and outline entries must still be what they were before the attempt.
        EXPECT_THROW(v.Preview->LoadFromFile(file), std::exception) << file.toStdString();
        EXPECT_EQ(v.Preview->PageCount(), 3);
        EXPECT_EQ(v.Preview->PageNo(), 2);
        EXPECT_EQ(v.Workspace().VertPosition(), position);
        EXPECT_EQ(v.Preview->Outline()->topLevelItemCount(), entries);
        // The preview must not stay locked after the exception: Next still works and the viewport
        // still paints.
        EXPECT_FALSE(v.Preview->Locked());
        v.Preview->Next();
        EXPECT_EQ(v.Preview->PageNo(), 3);
        v.Workspace().viewport()->grab();
    }
    Viewer v;
    // A missing file is reported by returning false, without throwing and without leaving the
    // preview locked.
    EXPECT_FALSE(v.Preview->LoadFromFile(dir.filePath(QStringLiteral("missing.qpg"))));
    EXPECT_FALSE(v.Preview->Locked());
}

TEST(Preview, AnUnreadablePageOfAFileWithAnIndexTellsWhyWhenShown)
{
    // A file with an index is read page by page as they are shown: a page broken inside shows
    // blank, and the user is told, once per opening, the reason reading the whole file gives.
    QByteArray bytes = sampleBytes();
    const qsizetype page = bytes.indexOf("<page0 ld=\"0\">"); // the third page, read when shown
    ASSERT_GT(page, 0);
    const qsizetype broken = bytes.indexOf("/>", page);
    ASSERT_LT(broken, bytes.indexOf("</page0>", page));
    // Overwriting the '/' of "/>" leaves the element open without changing the file's size, so
    // every later byte stays at the same position.
    bytes[broken] = ' '; // an element left open, the file's length kept
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.qpg"));
    const QString whole = dir.filePath(QStringLiteral("whole.qpg")); // without its index
    for (const auto& [name, content] : {std::pair{file, bytes},
                                        std::pair{whole, bytes.first(bytes.lastIndexOf("</preparedreport>") + 17)}}) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    MessageBoxes boxes;
    QString expected;
    {
        Viewer w(false);
        try {
            // Reading the whole copy throws the reader's own reason. That text is kept as the
            // message the preview is later expected to show.
            w.Pages()->LoadFromFile(whole); // the reader's reason, without the preview's file name
            ADD_FAILURE() << "the file without its index opened";
        } catch (const rtl::Exception& E) {
            expected = E.message();
        }
    }
    ASSERT_FALSE(expected.isEmpty());

    Viewer v(false);
    // SetPageNo followed by repaint() forces a synchronous paint, so the shown page is read before
    // the checks run.
    auto show = [&v](int Page) {
        v.Preview->SetPageNo(Page);
        v.Workspace().viewport()->repaint();
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(v.Preview->LoadFromFile(file));
    ASSERT_EQ(v.Preview->PageCount(), 3);
    v.Preview->SetZoom(1);
    show(1);
    EXPECT_TRUE(boxes.Texts.isEmpty());
    show(3);
    // Page 3 is read only when shown, and it shows one box carrying the reader's reason. Moving
    // away and back does not repeat it.
    EXPECT_EQ(boxes.Texts, QStringList({expected}));
    show(1);
    show(3);
    EXPECT_EQ(boxes.Texts, QStringList({expected}));
    // Loading the file again starts a new opening, so showing the broken page reports the reason a
    // second time.
    ASSERT_TRUE(v.Preview->LoadFromFile(file));
    show(3);
    EXPECT_EQ(boxes.Texts, QStringList({expected, expected}));
}

TEST(Preview, SavedPagesLoadBackAndPageEditsKeepThePageNumberInRange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copy.qpg"));
    Viewer v;
    // The copy is saved before the edits below, so it still holds three pages.
    v.Preview->SaveToFile(file);
    ASSERT_TRUE(QFileInfo::exists(file));

    v.Preview->Last();
    // Deleting the last page makes the last remaining page current: page 2 of 2. Adding a page
    // keeps the current page number.
    v.Preview->DeletePage();
    EXPECT_EQ(v.Preview->PageCount(), 2);
    EXPECT_EQ(v.Preview->PageNo(), 2);
    v.Preview->AddPage();
    EXPECT_EQ(v.Preview->PageCount(), 3);
    EXPECT_EQ(v.Preview->PageNo(), 2);

    Viewer w(false);
    ASSERT_TRUE(w.Preview->LoadFromFile(file));
    EXPECT_EQ(w.Preview->PageCount(), 3);
    EXPECT_EQ(w.Preview->Outline()->topLevelItemCount(), 3);

    // Clear empties the pages, the workspace's page list and the outline together.
    w.Preview->Clear();
    EXPECT_EQ(w.Preview->PageCount(), 0);
    EXPECT_EQ(w.Workspace().PageList().Count(), 0);
    EXPECT_EQ(w.Preview->Outline()->topLevelItemCount(), 0);
}

TEST(Preview, CommandsAreRefusedWhileABuildRuns)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("never.qpg"));
    Viewer v;
    // While the engine reports running, the preview is Busy. Each command that follows must return
    // without effect, and LoadFromFile returns false.
    v.SetEngineRunning(true);
    EXPECT_TRUE(v.Preview->Busy());
    v.Preview->DeletePage();
    v.Preview->AddPage();
    v.Preview->SaveToFile(file);
    EXPECT_FALSE(v.Preview->LoadFromFile(sampleFile()));
    v.Preview->Print();
    v.Preview->PageSetupDlg();
    v.Preview->Clear();
    v.SetEngineRunning(false);
    EXPECT_EQ(v.Preview->PageCount(), 3);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(v.Preview->Busy());
}

TEST(Preview, LoadedPagesAreNeverBuiltAgain)
{
    Viewer v;
    v.Preview->SetPageNo(2);
    // Loaded pages have nothing to rebuild from, so the refresh leaves the count and the current
    // page as they were.
    v.Preview->RefreshReport();
    EXPECT_EQ(v.Preview->PageCount(), 3);
    EXPECT_EQ(v.Preview->PageNo(), 2);
}

TEST(Preview, AReportFreedFirstLeavesAnEmptyPreview)
{
    Viewer v;
    // Only the report is destroyed. The preview must then answer as empty, and must navigate,
    // update and paint without touching the freed pages.
    v.Report.reset();
    EXPECT_EQ(v.Preview->PageCount(), 0);
    v.Preview->Next();
    v.Preview->UpdatePages();
    v.Workspace().viewport()->grab();
}

TEST(Preview, ProgressHooksFollowABuild)
{
    Viewer v;
    v.SetEngineRunning(true);
    v.Engine->SetFinalPass(true);
    // The progress hooks are called directly. At the start of a run the preview reports Running
    // and drops the pages it showed.
    v.Preview->InternalOnProgressStart(v.Report.get(), ptRunning, 0);
    EXPECT_TRUE(v.Preview->Running());
    EXPECT_EQ(v.Preview->PageCount(), 0); // the old pages go
    v.Preview->InternalOnProgress(v.Report.get(), ptRunning, 0);
    v.SetEngineRunning(false);
    // Once the engine has stopped and the stop hook has run, the preview is neither Running nor
    // Busy.
    v.Preview->InternalOnProgressStop(v.Report.get(), ptRunning, 0);
    EXPECT_FALSE(v.Preview->Running());
    EXPECT_FALSE(v.Preview->Busy());
}

TEST(Preview, WhilePrintingRunsCommandsAreRefused)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const QString saved = dir.filePath(QStringLiteral("never.qpg"));
    // Printing goes to a PDF file at this path through the modeltest printers kept in printers.
    auto printers = modeltest::pdfPrinterInPlace(pdf);
    Viewer v;
    // No print dialog is shown, so Print runs straight through all three pages.
    v.Report->PrintOptions()->SetShowDialog(false);
    int pagesPrinted = 0;
    bool busyThroughout = true;
    // The print loop lets events run at every page: a click or key could reach the preview then.
    v.Report->SetOnPrintPage([&](TpgnReportPage*, int) {
        ++pagesPrinted;
        busyThroughout = busyThroughout && v.Preview->Busy();
        v.Preview->DeletePage();
        v.Preview->Clear();
        v.Preview->SaveToFile(saved);
        EXPECT_FALSE(v.Preview->LoadFromFile(sampleFile()));
    });
    v.Preview->Print();
    EXPECT_EQ(pagesPrinted, 3);
    EXPECT_TRUE(busyThroughout);
    EXPECT_FALSE(v.Preview->Busy());
    EXPECT_EQ(v.Preview->PageCount(), 3);
    EXPECT_FALSE(QFileInfo::exists(saved));
    // The refused commands left the pages intact, the refused save wrote nothing, and the PDF was
    // written.
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

TEST(Preview, DraggingMovesThePagesWithTheMouse)
{
    Viewer v;
    v.Preview->SetZoom(1);
    v.Preview->SetPageNo(2);
    QWidget* viewport = v.Workspace().viewport();
    const QPoint from(300, 400);
    const int vert = v.Workspace().VertPosition();
    const int horz = v.Workspace().HorzPosition();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // The move's buttons state is LeftButton while its own button is NoButton, as for a drag.
    // Moving the pointer 150 up scrolls 150 down and leaves the horizontal position unchanged.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, -150)), viewport->mapToGlobal(QPointF(from)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(v.Workspace().VertPosition(), vert + 150);
    EXPECT_EQ(v.Workspace().HorzPosition(), horz);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, -150));
    // After the release moving only hovers.
    QMouseEvent hover(QEvent::MouseMove, QPointF(from), viewport->mapToGlobal(QPointF(from)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // After the release the same kind of move carries no buttons, so the position stays where the
    // drag left it.
    QApplication::sendEvent(viewport, &hover);
    EXPECT_EQ(v.Workspace().VertPosition(), vert + 150);
}

namespace {

// A built report of groups (A: 10, 20; B: 30) whose group header folds: only the headers show
// until a group is opened.
struct DrillDownReport
{
    DrillDownReport()
    {
        // The script layer is initialised before the report is built, since the memos and the
        // group condition use bracketed expressions.
        ktInitialize();
        // The data set's values come from a host event, which a saved and reloaded report loses.
        V.Report->EngineOptions()->SetDestroyForms(false);
        Page = new TpgnReportPage(V.Report.get());
        Page->SetName(QStringLiteral("Page1"));
        Page->SetSizeAndDimensions(9, 210, 297);
        auto* ds = new TpgnUserDataSet(V.Report.get());
        ds->SetName(QStringLiteral("DS"));
        ds->SetFields(rtl::StringList(QStringList{QStringLiteral("Grp"), QStringLiteral("Amount")}));
        ds->SetRangeEnd(reCount);
        ds->SetRangeEndCount(3);
        // Rows 0 and 1 give Grp "A" and row 2 gives "B". Amount is (row + 1) × 10, that is 10, 20,
        // 30. Any other row number gives an empty variant.
        ds->SetOnNewGetValue([ds](rtl::Persistent*, const QString& Field, rtl::Variant& Value) {
            const int row = ds->RecNo();
            if (row < 0 || row > 2)
                Value = rtl::Variant();
            else if (Field == QLatin1String("Grp"))
                Value = rtl::Variant(QString(row < 2 ? QStringLiteral("A") : QStringLiteral("B")));
            else
                Value = rtl::Variant((row + 1) * 10);
        });
        V.Report->DataSets()->Add(ds);
        // The header breaks on each change of Grp and folds its group. Until a group is opened,
        // only the memo with the group name appears on the built page.
        Header = new TpgnGroupHeader(Page);
        Header->SetName(QStringLiteral("GroupHeader1"));
        Header->SetBounds(0, 0, 700, 20);
        Header->SetCondition(QStringLiteral("DS.\"Grp\""));
        Header->SetDrillDown(true);
        memo(Header, QStringLiteral("GrpName"), QStringLiteral("[DS.\"Grp\"]"));
        // The master band prints each row's Amount. Its memo's text appears on the page only for
        // an opened group.
        auto* master = new TpgnMasterData(Page);
        master->SetName(QStringLiteral("MasterData1"));
        master->SetBounds(0, 100, 700, 20);
        master->SetDataSet(ds);
        memo(master, QStringLiteral("Amount"), QStringLiteral("[<DS.\"Amount\">]"));
    }
    // Each memo is 300 × 20 at its band's origin and holds the given expression text.
    static void memo(TpgnComponent* Parent, const QString& Name, const QString& Text)
    {
        auto* m = new TpgnMemoView(Parent);
        m->SetName(Name);
        m->SetBounds(0, 0, 300, 20);
        m->SetText(Text);
    }
    // The texts of the first prepared page, in order.
    QStringList Texts() const
    {
        QStringList result;
        if (TpgnReportPage* page = V.Pages()->GetPage(0))
            for (TpgnComponent* c : page->AllObjects())
                if (auto* m = dynamic_cast<TpgnCustomMemoView*>(c))
                    result << m->GetText().trimmed();
        return result;
    }
    // The point of the second group header ("B", the second band on the page).
    QPoint SecondHeader() const
    {
        return V.Workspace().PageRect(0).topLeft() + QPoint(50, 30);
    }

    // The viewer starts empty, because this report is built with PrepareReport rather than loaded
    // from the sample.
    Viewer V{false};
    TpgnReportPage* Page = nullptr;
    TpgnGroupHeader* Header = nullptr;
};

} // namespace

TEST(Preview, ClickingAFoldedGroupOfABuiltReportOpensIt)
{
    DrillDownReport r;
    ASSERT_TRUE(r.V.Report->PrepareReport(true)) << r.V.Report->Errors().Text().toStdString();
    // Init shows the pages that were just built in the preview.
    r.V.Preview->Init();
    r.V.Preview->SetZoom(1);
    ASSERT_EQ(r.Texts(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    r.V.Hover(r.SecondHeader());
    EXPECT_EQ(r.V.Workspace().viewport()->cursor().shape(), Qt::PointingHandCursor);
    r.V.Click(r.SecondHeader());
    // The click records the opened group in DrillState, and the page is rebuilt with group B's row
    // 30 under its header.
    EXPECT_EQ(r.V.Report->DrillState().Text(), QStringLiteral("GroupHeader1.2\n"));
    EXPECT_EQ(r.Texts(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("30")}));

    // The same pages saved and opened in a viewer have no report pages to build them from: the
    // click changes nothing.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("groups.qpg"));
    // DrillState is cleared and the report rebuilt, so the saved file holds the folded pages with
    // only the two header texts.
    r.V.Report->DrillState().Clear();
    ASSERT_TRUE(r.V.Report->PrepareReport(true));
    r.V.Pages()->SaveToFile(file);
    Viewer loaded(false);
    ASSERT_TRUE(loaded.Preview->LoadFromFile(file));
    loaded.Preview->SetZoom(1);
    loaded.Click(r.SecondHeader());
    // In a viewer that only loaded the file, the same click records no drill state and leaves one
    // page with two memo views.
    EXPECT_EQ(loaded.Report->DrillState().Count(), 0);
    EXPECT_EQ(loaded.Preview->PageCount(), 1);
    TpgnReportPage* page = loaded.Pages()->GetPage(0);
    ASSERT_NE(page, nullptr);
    int texts = 0;
    for (TpgnComponent* c : page->AllObjects())
        texts += dynamic_cast<TpgnCustomMemoView*>(c) != nullptr;
    EXPECT_EQ(texts, 2);
}

TEST(Preview, ThumbnailsShownWhileABuildRunsListThePagesMadeSoFarThenAll)
{
    ktInitialize();
    Viewer v(false);
    v.Report->EngineOptions()->SetDestroyForms(false); // the template lives in code
    auto* page = new TpgnReportPage(v.Report.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetSizeAndDimensions(9, 210, 297);
    auto* ds = new TpgnUserDataSet(v.Report.get());
    ds->SetName(QStringLiteral("DS"));
    ds->SetRangeEnd(reCount);
    // Eight rows in a 500-high band, with two rows to a page, make 8 / 2 = 4 pages.
    ds->SetRangeEndCount(8);
    v.Report->DataSets()->Add(ds);
    auto* master = new TpgnMasterData(page); // two rows a page
    master->SetName(QStringLiteral("MasterData1"));
    master->SetBounds(0, 100, 700, 500);
    master->SetDataSet(ds);
    int madeWhenShown = -1;
    int listedWhenShown = -1;
    v.Report->SetOnProgress([&](TpgnReport*, TpgnProgressType, int Progress) {
        // The check runs once, on the first progress report of 2. It shows the thumbnails
        // mid-build, and they list exactly the pages made so far.
        if (Progress == 2 && madeWhenShown < 0) {
            madeWhenShown = v.Preview->PageCount();
            v.Preview->SetThumbnailVisible(true);
            listedWhenShown = v.Preview->Thumbnail()->PageList().Count();
        }
    });
    ASSERT_TRUE(v.Report->PrepareReport(true)) << v.Report->Errors().Text().toStdString();
    EXPECT_EQ(madeWhenShown, 2);
    EXPECT_EQ(listedWhenShown, 2);
    const TpgnPageList& thumbs = v.Preview->Thumbnail()->PageList();
    ASSERT_EQ(v.Preview->PageCount(), 4);
    ASSERT_EQ(thumbs.Count(), 4);
    // Thumbnails added after the pane was shown are still laid out at a tenth and placed below the
    // earlier ones.
    EXPECT_EQ(thumbs.Items(3).Width, 79);
    EXPECT_GT(thumbs.Items(3).OffsetY, thumbs.Items(2).OffsetY);
}

TEST(Preview, HoveringSurvivesPagesLeavingTheCacheWhileMessagesShow)
{
    Viewer v;
    v.Preview->SetZoom(1);
    v.Preview->First();
    TpgnView* view = v.ViewWithUrl(0, QStringLiteral("https://example.org"));
    ASSERT_NE(view, nullptr);
    const QPoint point = v.ViewPoint(0, view);
    // Showing the link as a message lets pending events run; one of them empties the page cache
    // under the hit-test.
    int cleared = 0;
    // The timer fires only when events are processed. The assert after sendEvent shows that
    // handling the hover did process them.
    QTimer::singleShot(0, [&] {
        v.Pages()->ClearPageCache();
        ++cleared;
    });
    QWidget* viewport = v.Workspace().viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(point), viewport->mapToGlobal(QPointF(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The move is delivered directly while the cache is emptied under it. The hand cursor must
    // still be set afterwards.
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(v.Workspace().viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Preview, PageSetupOfLoadedPagesChangesOnlyTheCurrentPage)
{
    Viewer v;
    v.Preview->SetPageNo(2);
    bool offeredAll = true;
    // The hook handles only the page settings form and cancels any other dialog. It records
    // whether "apply to all" was offered, enters a left margin of "2" and confirms.
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        auto* form = dynamic_cast<TpgnPageSettingsForm*>(&Dialog);
        if (!form)
            return mrCancel;
        offeredAll = form->ApplyToAllRB->isEnabled() || form->ApplyToAllRB->isChecked();
        form->MarginLeftE->setText(QStringLiteral("2"));
        return mrOk;
    });
    v.Preview->PageSetupDlg();
    EXPECT_FALSE(offeredAll);
    ASSERT_EQ(v.Preview->PageCount(), 3);
    // Entering "2" gives the current page, page 2 (index 1), a left margin of 20, while pages 1
    // and 3 keep 0.
    EXPECT_DOUBLE_EQ(v.Pages()->GetPage(1)->LeftMargin(), 20);
    EXPECT_DOUBLE_EQ(v.Pages()->GetPage(0)->LeftMargin(), 0);
    EXPECT_DOUBLE_EQ(v.Pages()->GetPage(2)->LeftMargin(), 0);
}

TEST(Preview, PagesAreFoundUnderTheMouseInBothDirections)
{
    Viewer v;
    // A quarter of the size puts the three pages side by side in one row.
    v.Preview->SetZoom(0.25);
    for (bool rtl : {false, true}) {
        // Switching direction relays the same pages. Each page's centre and a point just inside
        // its corner must still map back to that page.
        v.Workspace().SetRTLLanguage(rtl);
        ASSERT_EQ(v.Workspace().PageList().Items(2).OffsetY, v.Workspace().PageList().Items(0).OffsetY);
        for (int i = 0; i < 3; ++i) {
            const QRect r = v.Workspace().PageRect(i);
            EXPECT_EQ(v.Workspace().PageAt(r.center()), i) << rtl << " page " << i;
            EXPECT_EQ(v.Workspace().PageAt(r.topLeft() + QPoint(2, 2)), i) << rtl << " page " << i;
        }
        // Right to left, the first page is the rightmost.
        EXPECT_EQ(v.Workspace().PageRect(0).left() < v.Workspace().PageRect(2).left(), !rtl);
        // The point (2, 2) is in the margin above and beside the pages, where no page is found and
        // −1 is returned.
        EXPECT_EQ(v.Workspace().PageAt(QPoint(2, 2)), -1) << rtl;
    }
}
