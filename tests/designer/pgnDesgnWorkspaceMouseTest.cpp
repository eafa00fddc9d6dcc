// Mouse editing on the design surface: snapped drag steps, selection by click and rubber band,
// handles and their mirroring, band edges, scaling, insertion frames, double and right clicks,
// cursors. Points are given in report pixels; the helpers add the surface's 2-pixel shift.

#include "tests/designer/SurfaceFixture.h"

#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <functional>

using testsupport::SurfaceFixture;

namespace {

struct MouseFixture : SurfaceFixture
{
    MouseFixture()
    {
        // Zero margins and 0.1 cm grid steps both ways; every reported insertion is copied into
        // inserted.
        ws->SetPageDimensions(794, 1123, QMargins(0, 0, 0, 0));
        ws->SetGridX(pg01cm);
        ws->SetGridY(pg01cm);
        ws->SetOnInsert([this](TpgnDesignerWorkspace* W) { inserted.push_back(W->Insertion()); });
    }
    // Converts a report coordinate to a surface coordinate, scaling it and adding the 2-pixel
    // shift: 110 at scale 2 gives 222.
    double sx(double X) const { return X * ws->Scale() + 2; }
    // These helpers call the surface's mouse handlers directly, without going through Qt events.
    void hover(double X, double Y, Qt::KeyboardModifiers M = Qt::NoModifier) { ws->MouseMove(M, sx(X), sx(Y)); }
    void press(double X, double Y, Qt::KeyboardModifiers M = Qt::NoModifier, Qt::MouseButton B = Qt::LeftButton)
    {
        ws->MouseDown(B, M, sx(X), sx(Y));
    }
    void release(double X, double Y, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        ws->MouseUp(Qt::LeftButton, M, sx(X), sx(Y));
    }
    // Press, moves through the points, release at the last.
    void drag(std::initializer_list<QPointF> Points, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        // Points must not be empty; with one point the press and release fall on the same spot,
        // making a click.
        const QPointF* p = Points.begin();
        press(p->x(), p->y(), M);
        for (++p; p != Points.end(); ++p)
            hover(p->x(), p->y(), M);
        release((Points.end() - 1)->x(), (Points.end() - 1)->y(), M);
    }
    std::vector<TpgnInsertion> inserted;
};

std::vector<double> boundsOf(const TpgnComponent* C)
{
    return {C->Left(), C->Top(), C->Width(), C->Height()};
}

} // namespace

TEST(SurfaceMouse, DragStepsSnapToWholeGridStepsThroughQtEvents)
{
    MouseFixture f;
    auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, 40, 20);
    f.reload();
    QScrollArea area;
    area.setWidget(&f.host);
    f.ws->SetScale(2);
    // The points are cut to whole pixels; at scale 2 every point used here lands exactly (115.5
    // gives 233).
    const auto at = [&](double X, double Y) { return QPoint(int(f.sx(X)), int(f.sx(Y))); };

    QTest::mousePress(f.ws, Qt::LeftButton, {}, at(110, 110));
    EXPECT_EQ(f.selection, TpgnObjectList{memo});
    // Moves snap down to whole grid steps: 5.5 / 3.77953 is 1.46 and 7.5 is 1.98, both one step,
    // while 8 passes the 7.55906 of two steps.
    QTest::mouseMove(f.ws, at(115.5, 110));
    EXPECT_DOUBLE_EQ(memo->Left(), 100 + pg01cm) << "5.5 moves one step";
    QTest::mouseMove(f.ws, at(117.5, 110));
    EXPECT_DOUBLE_EQ(memo->Left(), 100 + pg01cm) << "7.5 moves no further";
    QTest::mouseMove(f.ws, at(118, 110));
    EXPECT_DOUBLE_EQ(memo->Left(), 100 + 2 * pg01cm) << "past 7.55906 it moves again";
    // No change is reported during the drag; the single report comes on release.
    EXPECT_EQ(f.modified, 0);
    QTest::mouseRelease(f.ws, Qt::LeftButton, {}, at(118, 110));
    EXPECT_EQ(f.modified, 1) << "one report per drag";
    EXPECT_DOUBLE_EQ(memo->Left(), 107.55906);
    EXPECT_EQ(memo->Top(), 100);
    // The host is taken back so the scroll area does not own it when both are destroyed.
    area.takeWidget();
}

TEST(SurfaceMouse, AltInvertsSnappingForTheStep)
{
    struct Case
    {
        const char* Name;
        bool GridAlign;
        Qt::KeyboardModifiers Mods;
        double Expected;
    };
    // Alt inverts GridAlign for the step: a move of 5.5 gives one 0.1 cm step when snapping
    // applies and 105.5 otherwise.
    const Case cases[] = {
        {"snapping on", true, Qt::NoModifier, 100 + pg01cm},
        {"snapping on, Alt: raw", true, Qt::AltModifier, 105.5},
        {"snapping off: raw", false, Qt::NoModifier, 105.5},
        {"snapping off, Alt: snapped", false, Qt::AltModifier, 100 + pg01cm},
    };
    for (const Case& c : cases) {
        MouseFixture f;
        auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, 40, 20);
        f.reload();
        f.ws->SetGridAlign(c.GridAlign);
        f.drag({{110, 110}, {115.5, 110}}, c.Mods);
        EXPECT_DOUBLE_EQ(memo->Left(), c.Expected) << c.Name;
    }
}

TEST(SurfaceMouse, ClickSelectsTheTopmostShiftTogglesAndShiftDragMovesNothing)
{
    MouseFixture f;
    auto* under = f.add<TpgnMemoView>("Under", 100, 100, 40, 20);
    auto* over = f.add<TpgnMemoView>("Over", 110, 105, 40, 20);
    auto* other = f.add<TpgnMemoView>("Other", 300, 300, 40, 20);
    f.reload();
    // Under (100..140, 100..120) and Over (110..150, 105..125) both hold 120,110.
    f.press(120, 110);
    f.release(120, 110);
    EXPECT_EQ(f.selection, TpgnObjectList{over}) << "the later object in the list wins";
    EXPECT_EQ(f.selectionChanges, 1);

    // Shift-click adds an object to the selection; a shift press on a selected one removes it, and
    // the drag that follows moves nothing.
    f.press(310, 310, Qt::ShiftModifier);
    f.release(310, 310, Qt::ShiftModifier);
    EXPECT_EQ(f.selection, (TpgnObjectList{over, other}));
    f.drag({{310, 310}, {330, 330}}, Qt::ShiftModifier);
    EXPECT_EQ(f.selection, TpgnObjectList{over}) << "shift-click deselects";
    EXPECT_EQ(boundsOf(other), (std::vector<double>{300, 300, 40, 20})) << "and moves nothing";
    EXPECT_EQ(f.modified, 0);

    // The rubber band from 600,600 back to 95,95 encloses all three objects, and they are selected
    // in list order.
    f.press(600, 600);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmSelectionRect) << "empty space starts a rubber band";
    f.hover(95, 95);
    f.release(95, 95);
    EXPECT_EQ(f.selection, (TpgnObjectList{under, over, other}));
    (void)under;
}

TEST(SurfaceMouse, HandlesResizeAndMirrorWhenTurnedInsideOut)
{
    MouseFixture f;
    f.ws->SetGridAlign(false);
    auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, 40, 20);
    f.reload();
    f.select({memo});
    // 100,110 is the middle of the left edge, which arms a horizontal resize.
    f.hover(100, 110);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmSize);
    EXPECT_EQ(f.ws->CursorNumber(), crSizeWE);
    f.press(100, 110);
    // Dragging the left edge from 100 to 160 passes the right edge at 140, so the box is mirrored
    // to 140..160.
    f.hover(160, 110);
    EXPECT_EQ(boundsOf(memo), (std::vector<double>{140, 100, 20, 20})) << "the left edge went past the right one";
    f.hover(170, 110);
    // The dragged handle now works as the right-middle one, so 170 gives a width of 30.
    EXPECT_EQ(boundsOf(memo), (std::vector<double>{140, 100, 30, 20})) << "now the right-middle handle";
    f.release(170, 110);
    EXPECT_EQ(f.modified, 1);

    // After the release the box is 140..170 by 100..120, so 170,120 is its bottom-right corner and
    // 155,120 its bottom middle.
    f.hover(170, 120);
    EXPECT_EQ(f.ws->CursorNumber(), crSizeNWSE) << "bottom-right corner";
    f.hover(155, 120);
    EXPECT_EQ(f.ws->CursorNumber(), crSizeNS) << "bottom middle";
    f.hover(300, 300);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmNone);
    EXPECT_EQ(f.ws->CursorNumber(), crArrow);
}

// Each handle is found in a grab of the widget, as the square the selection adds near its point;
// the mouse resting on that square's centre arms the handle's resize with its cursor, and a drag
// from there moves just the sides the handle names. The object's sides lie off whole pixels, as
// millimetre positions do.
// Every pixel drawn for a handle grabs it, though the object lies between whole pixels.
TEST(SurfaceMouse, EveryDrawnPixelOfAHandleGrabsItAtEveryZoom)
{
    struct HandleCase
    {
        const char* Name;
        double X, Y; // the handle's place across and down the object
        int Cursor;
        double Left, Top, Width, Height; // how each side follows the drag
    };
    // Each factor multiplies the drag distance for one side: top-left moves Left and Top by d and
    // takes d off Width and Height.
    const HandleCase handles[] = {
        {"top-left", 0, 0, crSizeNWSE, 1, 1, -1, -1},     {"bottom-right", 1, 1, crSizeNWSE, 0, 0, 1, 1},
        {"top-right", 1, 0, crSizeNESW, 0, 1, 1, -1},     {"bottom-left", 0, 1, crSizeNESW, 1, 0, -1, 1},
        {"right middle", 1, 0.5, crSizeWE, 0, 0, 1, 0},  {"left middle", 0, 0.5, crSizeWE, 1, 0, -1, 0},
        {"top middle", 0.5, 0, crSizeNS, 0, 1, 0, -1},   {"bottom middle", 0.5, 1, crSizeNS, 0, 0, 0, 1},
    };
    // Below a band caption of 18.89765 an object's top lies between whole pixels.
    const std::vector<double> start{100.45, 60.45 + 18.89765, 120.3, 80.3};
    // Each zoom gets its own fixture; edges are turned off and the grid is not used.
    for (double scale : {0.5, 1.0, 1.5, 2.0}) {
        MouseFixture f;
        f.ws->SetGridAlign(false);
        f.ws->SetShowEdges(false);
        f.ws->SetScale(scale);
        auto* memo = f.add<TpgnMemoView>("Memo1", start[0], start[1], start[2], start[3]);
        f.reload();
        const QImage plain = f.ws->grab().toImage();
        f.select({memo});
        const QImage selected = f.ws->grab().toImage();
        for (const HandleCase& h : handles) {
            SCOPED_TRACE(testing::Message() << h.Name << " at zoom " << scale);
            // The painted square: the pixels the selection changed within reach of the handle's point.
            const QPoint near(int((start[0] + h.X * start[2]) * scale), int((start[1] + h.Y * start[3]) * scale));
            QRect square;
            // The rectangle of every pixel that differs between the two grabs within 8 before and
            // 10 after the point; valid() keeps the scan inside the image.
            for (int y = near.y() - 8; y <= near.y() + 10; ++y)
                for (int x = near.x() - 8; x <= near.x() + 10; ++x)
                    if (plain.valid(x, y) && plain.pixel(x, y) != selected.pixel(x, y))
                        square |= QRect(x, y, 1, 1);
            // The square is 7 pixels wide at zoom 2, 3 at zoom 0.5, and 5 at zoom 1 and 1.5.
            const int n = scale > 1.7 ? 7 : scale < 0.7 ? 3 : 5;
            ASSERT_EQ(square.size(), QSize(n, n));
            for (int y = square.top(); y <= square.bottom(); ++y)
                for (int x = square.left(); x <= square.right(); ++x) {
                    SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                    const QPoint at(x, y);
                    // The previous pixel's drag resized the memo, so its bounds and selection are
                    // reset before every pixel.
                    memo->SetBounds(start[0], start[1], start[2], start[3]);
                    f.select({memo});
                    // A move with no button pressed, as the pointer gives, lets the surface arm
                    // the handle before the press.
                    QMouseEvent rest(QEvent::MouseMove, QPointF(at), f.ws->mapToGlobal(QPointF(at)), Qt::NoButton,
                                     Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(f.ws, &rest);
                    ASSERT_EQ(f.ws->Mode(), TpgnDesignMode1::dmSize);
                    ASSERT_EQ(f.ws->CursorNumber(), h.Cursor);
                    QTest::mousePress(f.ws, Qt::LeftButton, {}, at);
                    QTest::mouseMove(f.ws, at + QPoint(12, 12));
                    QTest::mouseRelease(f.ws, Qt::LeftButton, {}, at + QPoint(12, 12));
                    // 12 surface pixels are 12 / scale report pixels: 24 at zoom 0.5, 8 at zoom
                    // 1.5.
                    const double d = 12 / scale;
                    const std::vector<double> moved = boundsOf(memo);
                    const std::vector<double> want{start[0] + h.Left * d, start[1] + h.Top * d,
                                                   start[2] + h.Width * d, start[3] + h.Height * d};
                    for (int i = 0; i < 4; ++i)
                        ASSERT_NEAR(moved[i], want[i], 1e-6) << i;
                }
        }
    }
}

TEST(SurfaceMouse, BandEdgeDragKeepsRoomForTheLowestObject)
{
    MouseFixture f;
    f.ws->SetGridAlign(false);
    // The band spans 100..160 and its memo ends 10 + 30 = 40 below the band's top.
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 60);
    f.add<TpgnMemoView>("Memo1", 10, 10, 40, 30, band);
    f.reload();
    f.ws->SetFreeBandsPlacement(true);
    f.hover(300, 160);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmSizeBand);
    EXPECT_EQ(f.ws->CursorNumber(), crVSplit);
    // Dragging the edge up to 120 would leave a height of 20, but it stops at 40, the memo's
    // bottom.
    f.drag({{300, 160}, {300, 120}});
    EXPECT_EQ(band->Height(), 40);
    EXPECT_EQ(f.modified, 1);
}

// Where an object reaches across a band's sizing edge, the edge lies under it: a click there, at
// the default zoom and through Qt's events, selects the object. Where no object crosses it (beside
// the object, or on one that only meets it) the edge still sizes its band.
TEST(SurfaceMouse, AClickWhereAnObjectCrossesItsBandsEdgeSelectsTheObject)
{
    MouseFixture f;
    f.ws->SetGridAlign(false);
    f.ws->SetFreeBandsPlacement(true);
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 60);       // its edge at 160
    auto* hanging = f.add<TpgnMemoView>("Hanging", 10, 40, 100, 26, band);   // 140 to 166
    auto* flush = f.add<TpgnMemoView>("Flush", 200, 30, 100, 30, band);      // 130 to 160
    auto* side = f.add<TpgnMasterData>("MasterData2", 600, 200, 60, 300);    // its edge at 660
    side->SetVertical(true);
    auto* across = f.add<TpgnMemoView>("Across", 650, 300, 30, 20);          // 650 to 680
    f.reload();
    // Shown: a move without a button reaches the surface as the pointer does, through the window.
    QScrollArea area;
    area.setWidget(&f.host);
    area.resize(1000, 700);
    area.show();
    // The wait is bounded by the hang guard's limit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, testsupport::kHangGuardMs));
    // The click points are mapped at zoom 1.
    ASSERT_EQ(f.ws->Scale(), 1);
    const auto at = [&](double X, double Y) { return QPoint(int(f.sx(X)), int(f.sx(Y))); };
    // Each click begins with only the page selected, and the move comes first so the hover state
    // is set before the press.
    const auto click = [&](double X, double Y) {
        f.select({f.page});
        QTest::mouseMove(f.ws, at(X, Y));
        QTest::mouseClick(f.ws, Qt::LeftButton, {}, at(X, Y));
    };
    const struct
    {
        double X, Y;
        TpgnComponent* Selected;
    } clicks[] = {
        {50, 150, hanging}, {50, 158, hanging}, {50, 159, hanging}, {50, 160, hanging},
        {50, 161, hanging}, {50, 162, hanging}, {50, 165, hanging}, {658, 310, across},
        {660, 310, across}, {662, 310, across},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        click(c.X, c.Y);
        EXPECT_EQ(f.selection, TpgnObjectList{c.Selected});
        EXPECT_EQ(f.ws->CursorNumber(), crArrow);
    }
    // No click resized a band or reported a change.
    EXPECT_EQ(band->Height(), 60);
    EXPECT_EQ(side->Width(), 60);
    EXPECT_EQ(f.modified, 0);

    // The edge beside the objects, and on the text that only meets it, sizes the band.
    const struct
    {
        double X, Y;
        int Cursor;
    } edges[] = {{400, 159, crVSplit}, {250, 158, crVSplit}, {250, 160, crVSplit}, {660, 250, crHSplit}};
    for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << e.X << ", " << e.Y);
        f.select({f.page});
        QTest::mouseMove(f.ws, at(e.X, e.Y));
        EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmSizeBand);
        EXPECT_EQ(f.ws->CursorNumber(), e.Cursor);
    }
    f.select({f.page});
    QTest::mouseMove(f.ws, at(250, 159));
    // Dragging the edge at 159 down by 20 makes the band 80 high, leaves the page selected and
    // moves Flush not at all.
    QTest::mousePress(f.ws, Qt::LeftButton, {}, at(250, 159));
    QTest::mouseMove(f.ws, at(250, 179));
    QTest::mouseRelease(f.ws, Qt::LeftButton, {}, at(250, 179));
    EXPECT_EQ(band->Height(), 80);
    EXPECT_EQ(f.selection, TpgnObjectList{f.page});
    EXPECT_EQ(boundsOf(flush), (std::vector<double>{200, 30, 100, 30}));
    area.takeWidget();
}

TEST(SurfaceMouse, DraggingAnObjectOntoAnotherBandMovesItThereOnRelease)
{
    MouseFixture f;
    f.ws->SetGridAlign(false);
    f.ws->SetFreeBandsPlacement(true);
    auto* first = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 50);
    auto* second = f.add<TpgnDetailData>("DetailData1", 0, 200, 700, 50);
    auto* memo = f.add<TpgnMemoView>("Memo1", 10, 10, 40, 20, first);
    f.reload();
    // The memo, at 110 on the page, is pressed at 115 and moved 100 down to 210, inside the second
    // band's 200..250, and on release it becomes that band's child with Top 10.
    f.drag({{20, 115}, {20, 215}});
    EXPECT_EQ(memo->Parent(), second);
    EXPECT_EQ(memo->AbsTop(), 210);
    EXPECT_EQ(memo->Top(), 10);
    (void)first;
}

TEST(SurfaceMouse, ScaleHandleScalesTheSelectionAndA0WideStartKeepsFactor1)
{
    MouseFixture f;
    f.ws->SetGridAlign(false);
    auto* a = f.add<TpgnMemoView>("A", 100, 100, 50, 20);
    auto* b = f.add<TpgnMemoView>("B", 150, 120, 50, 20);
    f.reload();
    f.select({a, b});
    // The scale handle sits at the selection's bottom-right corner: 100..200 across and 100..140
    // down.
    f.hover(200, 140);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmScale);
    // Dragging the corner from 200,140 to 300,180 doubles width and height about 100,100: B's left
    // goes to 100 + 50 * 2 = 200 and its top to 100 + 20 * 2 = 140.
    f.drag({{200, 140}, {300, 180}});
    EXPECT_EQ(boundsOf(a), (std::vector<double>{100, 100, 100, 40}));
    EXPECT_EQ(boundsOf(b), (std::vector<double>{200, 140, 100, 40}));

    // Two vertical lines one above the other: the selection starts 0 wide.
    MouseFixture g;
    g.ws->SetGridAlign(false);
    auto* l1 = g.add<TpgnLineView>("L1", 100, 100, 0, 20);
    auto* l2 = g.add<TpgnLineView>("L2", 100, 120, 0, 20);
    g.reload();
    g.select({l1, l2});
    // The lines' union is 0 wide and runs 100..140, so its handle is at 100,140.
    g.hover(100, 140);
    ASSERT_EQ(g.ws->Mode(), TpgnDesignMode1::dmScale);
    // The height factor is (160 - 100) / 40 = 1.5, so each line becomes 30 high and L2 moves to
    // 100 + 20 * 1.5 = 130; the width factor stays 1 and no value becomes infinite or NaN.
    g.drag({{100, 140}, {120, 160}});
    for (auto* l : {l1, l2})
        for (double v : boundsOf(l))
            EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(boundsOf(l1), (std::vector<double>{100, 100, 0, 30}));
    EXPECT_EQ(boundsOf(l2), (std::vector<double>{100, 130, 0, 30}));
}

TEST(SurfaceMouse, InsertionFramesBecomeTheRectangleToInsert)
{
    struct Case
    {
        const char* Name;
        const rtl::ClassInfo* Class;
        QPointF From, To;
        std::vector<double> Expected; // Left, Top, Width, Height
    };
    const auto* memo = &TpgnMemoView::staticClassInfo();
    const auto* line = &TpgnLineView::staticClassInfo();
    // Insertion is armed with a default of 100 by 20. A click, or a frame 3 by 20, gives that
    // default at the press point; a drag up and left is normalised; a line keeps its 0 height.
    const Case cases[] = {
        {"a click gives the default size", memo, {50, 60}, {50, 60}, {50, 60, 100, 20}},
        {"3 wide and 20 high: default too", memo, {50, 60}, {53, 80}, {50, 60, 100, 20}},
        {"up and left: normalised to the press point", memo, {50, 60}, {40, 50}, {40, 50, 10, 10}},
        {"a line drawn right to left", line, {150, 60}, {100, 60}, {100, 60, 50, 0}},
    };
    for (const Case& c : cases) {
        MouseFixture f;
        f.ws->SetGridAlign(false);
        f.ws->SetInsertion(c.Class, 100, 20, 0);
        // The hover first brings the frame to the press point.
        f.hover(c.From.x(), c.From.y());
        f.drag({c.From, c.To});
        ASSERT_EQ(f.inserted.size(), 1u) << c.Name;
        const TpgnInsertion& i = f.inserted.front();
        EXPECT_EQ((std::vector<double>{i.Left, i.Top, i.Width, i.Height}), c.Expected) << c.Name;
        EXPECT_EQ(f.ws->Mode(), c.Class == line ? TpgnDesignMode1::dmInsertLine : TpgnDesignMode1::dmInsertObject)
            << "insertion stays armed";
    }
}

TEST(SurfaceMouse, DoubleClickEditsAndDropsTheNextPressRightClickSelectsThenPopsUp)
{
    MouseFixture f;
    auto* a = f.add<TpgnMemoView>("A", 100, 100, 40, 20);
    auto* b = f.add<TpgnMemoView>("B", 300, 100, 40, 20);
    f.reload();
    int edits = 0;
    f.ws->SetOnEdit([&](TpgnDesignerWorkspace*) { ++edits; });
    std::vector<QPointF> popups;
    f.ws->SetOnPopup([&](TpgnDesignerWorkspace*, float X, float Y) { popups.emplace_back(X, Y); });

    f.select({a});
    // A double click calls OnEdit once, and the next press and release are dropped, so B is not
    // selected.
    f.ws->DblClick();
    EXPECT_EQ(edits, 1);
    f.press(310, 110);
    f.release(310, 110);
    EXPECT_EQ(f.selection, TpgnObjectList{a}) << "the press after a double click is dropped";

    // A right press selects the object under it and calls OnPopup with report coordinates, not the
    // shifted ones, and leaves the mouse up.
    f.press(310, 110, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(f.selection, TpgnObjectList{b});
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups.front(), QPointF(310, 110));
    EXPECT_FALSE(f.ws->IsMouseDown());
}

TEST(SurfaceMouse, InputIsIgnoredWhileUpdatesAreDisabled)
{
    MouseFixture f;
    auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, 40, 20);
    f.reload();
    // While updates are disabled, the drag and the Ctrl key press change no bounds, report no
    // change and leave the selection unchanged.
    f.ws->DisableUpdate();
    f.drag({{110, 110}, {150, 150}});
    uint16_t key = 39;
    QChar ch;
    f.select({memo});
    f.ws->KeyDown(key, ch, Qt::ControlModifier);
    f.ws->KeyUp(key, ch, Qt::ControlModifier);
    EXPECT_EQ(boundsOf(memo), (std::vector<double>{100, 100, 40, 20}));
    EXPECT_EQ(f.modified, 0);
    EXPECT_EQ(f.selectionChanges, 0);
}

TEST(SurfaceMouse, CursorNumbersMapToQtShapes)
{
    const std::pair<int, Qt::CursorShape> cases[] = {
        {crArrow, Qt::ArrowCursor},      {crCross, Qt::CrossCursor},   {crSizeNESW, Qt::SizeBDiagCursor},
        {crSizeNS, Qt::SizeVerCursor},   {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeWE, Qt::SizeHorCursor},
        {crHSplit, Qt::SplitHCursor},    {crVSplit, Qt::SplitVCursor},
    };
    for (auto [number, shape] : cases)
        EXPECT_EQ(pgnCursorShape(number), shape) << number;
    // The cursor numbers are fixed negative values.
    EXPECT_EQ(crCross, -3);
    EXPECT_EQ(crSizeNESW, -6);
    EXPECT_EQ(crSizeNS, -7);
    EXPECT_EQ(crSizeNWSE, -8);
    EXPECT_EQ(crSizeWE, -9);
    EXPECT_EQ(crHSplit, -14);
    EXPECT_EQ(crVSplit, -15);
}

TEST(SurfaceMouse, ThePaperPassesTheMouseOnToTheSurface)
{
    MouseFixture f;
    // With 38-pixel margins and origin 0 the surface sits at 36 on the paper, so a paper point
    // equals a report point plus 38.
    f.ws->SetPageDimensions(794, 1123, QMargins(38, 38, 38, 38));
    f.ws->SetOrigin(QPoint(0, 0));
    auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, 40, 20);
    f.reload();
    TMarginsPanel* paper = f.ws->MarginsPanel();
    // From the paper's margin, around the text, back onto the paper.
    QTest::mousePress(paper, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmSelectionRect);
    QTest::mouseMove(paper, QPoint(38 + 2 + 150, 38 + 2 + 150));
    QTest::mouseRelease(paper, Qt::LeftButton, {}, QPoint(38 + 2 + 150, 38 + 2 + 150));
    EXPECT_EQ(f.selection, TpgnObjectList{memo});

    // While inserting, the paper hides the frame until the mouse comes back.
    f.ws->SetInsertion(&TpgnMemoView::staticClassInfo(), 100, 20, 0);
    f.hover(50, 50);
    // While armed, the frame follows the mouse to within one grid step of 50.
    EXPECT_LT(std::fabs(f.ws->Insertion().Left - 50), pg01cm);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), paper->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(paper, &move);
    // A move on the paper outside the surface parks the frame at pg01cm * -1000.
    EXPECT_DOUBLE_EQ(f.ws->Insertion().Left, pg01cm * -1000);
}

TEST(SurfaceMouse, AVerticalBandTakesTheObjectsInsideItAlongSideways)
{
    MouseFixture f;
    f.ws->SetGridAlign(false);
    // The vertical band spans 500..600; Inside (520..560) lies wholly within it, Outside
    // (580..620) does not.
    auto* band = f.add<TpgnMasterData>("MasterData1", 500, 0, 100, 300);
    band->SetVertical(true);
    auto* inside = f.add<TpgnMemoView>("Inside", 520, 50, 40, 20);
    auto* outside = f.add<TpgnMemoView>("Outside", 580, 100, 40, 20);
    f.reload();
    // A press on the band's empty space at 550,200 takes the band; moved by 30, the band and
    // Inside go 30 sideways and not down.
    f.drag({{550, 200}, {580, 230}});
    EXPECT_EQ(f.selection, (TpgnObjectList{band, inside}));
    EXPECT_EQ(boundsOf(band), (std::vector<double>{530, 0, 100, 300})) << "only sideways";
    EXPECT_EQ(boundsOf(inside), (std::vector<double>{550, 50, 40, 20}));
    EXPECT_EQ(boundsOf(outside), (std::vector<double>{580, 100, 40, 20})) << "not wholly inside the band";
    EXPECT_EQ(f.modified, 1);
}

TEST(SurfaceMouse, AHorizontalBandMovesOnlyUpAndDownAndKeepsItsObjectsOnThePage)
{
    // A press in a band's empty space takes the band: moved sideways by the mouse or the keys,
    // it would carry its objects off the page it is drawn on.
    struct Case
    {
        const char* Name;
        std::function<void(MouseFixture&, TpgnComponent*)> Act;
    };
    const auto at = [](MouseFixture& F, double X, double Y) { return QPoint(int(F.sx(X)), int(F.sx(Y))); };
    // Each case tries to move the full-width band sideways: a mouse drag, Ctrl+Left,
    // Ctrl+Shift+Right and Alt+Right with the band selected, while Beside lies on the page over
    // the band.
    const Case cases[] = {
        {"drag left and down",
         [&](MouseFixture& F, TpgnComponent*) {
             QTest::mousePress(F.ws, Qt::LeftButton, {}, at(F, 400, 140));
             QTest::mouseMove(F.ws, at(F, 250, 150));
             QTest::mouseMove(F.ws, at(F, 100, 160));
             QTest::mouseRelease(F.ws, Qt::LeftButton, {}, at(F, 100, 160));
         }},
        {"Ctrl+Left", [](MouseFixture& F, TpgnComponent*) { QTest::keyClick(F.ws, Qt::Key_Left, Qt::ControlModifier); }},
        {"Ctrl+Shift+Right",
         [](MouseFixture& F, TpgnComponent*) {
             QTest::keyClick(F.ws, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"Alt+Right against an object",
         [](MouseFixture& F, TpgnComponent* Band) {
             F.select({Band});
             QTest::keyClick(F.ws, Qt::Key_Right, Qt::AltModifier);
         }},
    };
    for (const Case& c : cases) {
        MouseFixture f;
        f.ws->SetGridAlign(false);
        f.ws->SetFreeBandsPlacement(true);
        auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 794, 80);
        auto* memo = f.add<TpgnMemoView>("Memo1", 10, 10, 40, 20, band);
        f.add<TpgnMemoView>("Beside", 600, 120, 40, 20);
        f.reload();
        f.select({band});
        c.Act(f, band);
        // Every case leaves the band at Left 0 with its memo still at 10 across the page.
        EXPECT_EQ(band->Left(), 0) << c.Name;
        EXPECT_EQ(memo->Parent(), band) << c.Name;
        EXPECT_EQ(memo->AbsLeft(), 10) << c.Name << ": the object stays where it was across the page";
    }
}

TEST(SurfaceMouse, LineEndsShowTheirOwnHandles)
{
    struct Case
    {
        const char* Name;
        double Width, Height;
        bool Diagonal;
        QPointF At;
        int Cursor;
    };
    // The ends of horizontal and vertical lines show their sizing cursor, the ends of a diagonal
    // line show the cross, and a diagonal's other corner shows no handle.
    const Case cases[] = {
        {"horizontal line, start", 100, 0, false, {100, 100}, crSizeWE},
        {"horizontal line, end", 100, 0, false, {200, 100}, crSizeWE},
        {"vertical line, end", 0, 100, false, {100, 200}, crSizeNS},
        {"diagonal line, start", 100, 50, true, {100, 100}, crCross},
        {"diagonal line, end", 100, 50, true, {200, 150}, crCross},
        {"diagonal line, other corner", 100, 50, true, {200, 100}, crArrow},
    };
    for (const Case& c : cases) {
        MouseFixture f;
        auto* line = f.add<TpgnLineView>("Line1", 100, 100, c.Width, c.Height);
        line->SetDiagonal(c.Diagonal);
        f.reload();
        f.select({line});
        f.hover(c.At.x(), c.At.y());
        EXPECT_EQ(f.ws->CursorNumber(), c.Cursor) << c.Name;
    }
}
