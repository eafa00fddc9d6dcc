/*
 * Drives TpgnScrollWin, TpgnSplitter and TpgnEditWithButton with synthetic Qt events and checks
 * the positions, geometry and callbacks that result. For the scroll window, the tests check that
 * each bar runs from 0 to the range minus the viewport and that positions clamp into that span.
 * They also check that keys and the wheel move the position, that a bar appears only while the
 * content exceeds the room the other bar leaves, and that the owner's hooks and paint override see
 * every change. The splitter tests check that the move callback fires during a drag. The edit
 * tests check where the button sits and that clicking it calls the callback.
 */
#include "preview/pgnCtrls.h"

#include "platform/Canvas.h"
#include "preview/pgnPreviewInit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Counts the hook calls and paints the content red, so a test sees what the owner would.
class RecordingScrollWin : public TpgnScrollWin
{
public:
    // Each entry is the position read inside the hook, so a test can compare the exact sequence of
    // changes.
    std::vector<int> HChanges;
    std::vector<int> VChanges;
    std::vector<QRectF> PaintRects;

protected:
    void OnHScrollChange() override { HChanges.push_back(HorzPosition()); }
    void OnVScrollChange() override { VChanges.push_back(VertPosition()); }
    void DoContentPaint(TCanvas& Canvas, const QRectF& ARect) override
    {
        PaintRects.push_back(ARect);
        Canvas.SetFillColor(0xFFFF0000);
        Canvas.FillRect(ARect, 0, 0);
    }
};

// This is the bar's preferred thickness, which is known even while the bar is hidden. The tests
// add it to the viewport size they want when they size a window.
int HBarHeight(const TpgnScrollWin& W)
{
    return W.HScrollBar()->sizeHint().height();
}

int VBarWidth(const TpgnScrollWin& W)
{
    return W.VScrollBar()->sizeHint().width();
}

void PressKey(QWidget& W, int Key)
{
    QKeyEvent Event(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(&W, &Event);
}

// A Qt event starts out accepted, so it is ignored first. Afterwards, isAccepted reports only
// whether the window handled it.
bool Wheel(TpgnScrollWin& W, QPoint AngleDelta)
{
    const QPointF Pos(10, 10);
    QWheelEvent Event(Pos, W.viewport()->mapToGlobal(Pos), QPoint(), AngleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    Event.ignore();
    // Wheel events reach the content area, as the mouse is over it.
    QApplication::sendEvent(W.viewport(), &Event);
    return Event.isAccepted();
}

// A window whose content area is 500 x 300 with both bars shown over a 1000 x 1000 content.
class ScrollWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pgnPreviewInitialize();
        Win.SetHorzRange(1000);
        Win.SetVertRange(1000);
        // Adding each bar's thickness leaves a 500 x 300 content area when both bars show. The
        // assertions below stop a test whose layout differs from that.
        Win.resize(500 + VBarWidth(Win), 300 + HBarHeight(Win));
        Win.show();
        ASSERT_EQ(Win.ViewportWidth(), 500);
        ASSERT_EQ(Win.ViewportHeight(), 300);
    }

    RecordingScrollWin Win;
};

TEST_F(ScrollWinTest, BarsRunFromZeroToRangeLessViewport)
{
    EXPECT_EQ(Win.viewport()->size(), QSize(500, 300));
    EXPECT_TRUE(Win.HScrollBar()->isVisible());
    EXPECT_TRUE(Win.VScrollBar()->isVisible());
    // Each maximum is the range less the viewport: 1000 - 500 = 500 and 1000 - 300 = 700. The
    // single steps are a fifth of the viewport, 500 / 5 = 100 and 300 / 5 = 60.
    EXPECT_EQ(Win.HScrollBar()->maximum(), 500);
    EXPECT_EQ(Win.VScrollBar()->maximum(), 700);
    EXPECT_EQ(Win.HScrollBar()->pageStep(), 500);
    EXPECT_EQ(Win.VScrollBar()->pageStep(), 300);
    EXPECT_EQ(Win.HScrollBar()->singleStep(), 100);
    EXPECT_EQ(Win.VScrollBar()->singleStep(), 60);
    EXPECT_EQ(Win.HorzRange(), 1000);
    EXPECT_EQ(Win.VertRange(), 1000);

    // A position past either end clamps, so 5000 becomes 700 and -20 becomes 0.
    Win.SetVertPosition(5000);
    EXPECT_EQ(Win.VertPosition(), 700);
    Win.SetHorzPosition(-20);
    EXPECT_EQ(Win.HorzPosition(), 0);
}

TEST_F(ScrollWinTest, KeysMoveByViewportAndFifth)
{
    struct Step
    {
        int Key;
        int Horz;
        int Vert;
    };
    // Worked trace: End goes to 700, PageUp gives 700 - 300 = 400, Down adds 60 to reach 460, and
    // PageDown from 400 clamps to 700. Keys pressed at an end leave the position where it is, and
    // Right or Left step by 100.
    const Step Steps[] = {
        {Qt::Key_End, 0, 700},      {Qt::Key_PageUp, 0, 400}, {Qt::Key_Down, 0, 460},
        {Qt::Key_Up, 0, 400},       {Qt::Key_PageDown, 0, 700}, {Qt::Key_PageDown, 0, 700},
        {Qt::Key_Down, 0, 700},     {Qt::Key_Home, 0, 0},     {Qt::Key_PageUp, 0, 0},
        {Qt::Key_Up, 0, 0},         {Qt::Key_Right, 100, 0},  {Qt::Key_Right, 200, 0},
        {Qt::Key_Left, 100, 0},     {Qt::Key_Left, 0, 0},     {Qt::Key_Left, 0, 0},
        {Qt::Key_PageDown, 0, 300}, {Qt::Key_Home, 0, 0},
    };
    for (const Step& S : Steps) {
        PressKey(Win, S.Key);
        EXPECT_EQ(Win.HorzPosition(), S.Horz) << "key " << QKeySequence(S.Key).toString().toStdString();
        EXPECT_EQ(Win.VertPosition(), S.Vert) << "key " << QKeySequence(S.Key).toString().toStdString();
    }
}

TEST_F(ScrollWinTest, OtherKeysAreLeftToTheParent)
{
    QKeyEvent Event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&Win, &Event);
    // An unhandled key stays ignored, so Qt passes it on to the parent.
    EXPECT_FALSE(Event.isAccepted());
    EXPECT_EQ(Win.VertPosition(), 0);
}

TEST_F(ScrollWinTest, WheelSubtractsTheVerticalDelta)
{
    Win.SetVertPosition(400);
    struct Step
    {
        QPoint Delta;
        int Vert;
    };
    // The new position is the old one minus the delta's y, with no rounding to steps: 400 + 120 =
    // 520 and 400 + 15 = 415. From 415, a delta of 600 clamps to 0. A purely horizontal delta
    // changes nothing.
    const Step Steps[] = {
        {{0, -120}, 520}, {{0, 120}, 400}, {{0, -15}, 415}, {{0, 600}, 0},
        {{0, -1000}, 700}, {{120, 0}, 700}, {{0, -120}, 700},
    };
    for (const Step& S : Steps) {
        EXPECT_TRUE(Wheel(Win, S.Delta)) << "the wheel is handled even at the ends";
        EXPECT_EQ(Win.VertPosition(), S.Vert) << "delta " << S.Delta.y();
        EXPECT_EQ(Win.HorzPosition(), 0);
    }
}

TEST_F(ScrollWinTest, HooksSeeEveryPositionChange)
{
    PressKey(Win, Qt::Key_End);
    PressKey(Win, Qt::Key_Right);
    PressKey(Win, Qt::Key_End); // no change, no call
    EXPECT_EQ(Win.VChanges, std::vector<int>{700});
    EXPECT_EQ(Win.HChanges, std::vector<int>{100});

    // Shrinking the content clamps the position, and the owner hears of it.
    Win.SetVertRange(800);
    // The new maximum is 800 - 300 = 500, so 700 clamps to 500 and the hook hears it.
    EXPECT_EQ(Win.VertPosition(), 500);
    EXPECT_EQ(Win.VChanges, (std::vector<int>{700, 500}));
}

TEST_F(ScrollWinTest, ContentFitsAndTheBarGoes)
{
    Win.SetVertPosition(600);
    Win.SetHorzPosition(300);
    // Equal to the window's height: nothing left to scroll, so no bar, position back to 0.
    Win.SetVertRange(300 + HBarHeight(Win));
    // Once both ranges fit, neither bar shows and the whole window becomes the viewport. The
    // maximums become 0, so End cannot move the position.
    Win.SetHorzRange(400);
    EXPECT_FALSE(Win.HScrollBar()->isVisible());
    EXPECT_FALSE(Win.VScrollBar()->isVisible());
    EXPECT_EQ(Win.VertPosition(), 0);
    EXPECT_EQ(Win.HorzPosition(), 0);
    EXPECT_EQ(Win.ViewportWidth(), Win.width());
    EXPECT_EQ(Win.ViewportHeight(), Win.height());
    EXPECT_EQ(Win.viewport()->size(), Win.size());
    PressKey(Win, Qt::Key_End);
    EXPECT_EQ(Win.VertPosition(), 0);
}

TEST_F(ScrollWinTest, ResizingReconsidersTheBars)
{
    PressKey(Win, Qt::Key_End);
    // The window is larger than the 1000 x 1000 content, so both bars go and the position resets
    // to 0.
    Win.resize(1100, 1100);
    EXPECT_FALSE(Win.VScrollBar()->isVisible());
    EXPECT_EQ(Win.VertPosition(), 0);
    // Only the height is short now, so just the vertical bar shows. The viewport keeps the full
    // height of 500, and the maximum is 1000 - 500 = 500.
    Win.resize(1100, 500);
    EXPECT_TRUE(Win.VScrollBar()->isVisible());
    EXPECT_FALSE(Win.HScrollBar()->isVisible());
    EXPECT_EQ(Win.ViewportHeight(), 500);
    EXPECT_EQ(Win.VScrollBar()->maximum(), 500);
    EXPECT_EQ(Win.VScrollBar()->pageStep(), 500);
    EXPECT_EQ(Win.viewport()->size(), QSize(Win.ViewportWidth(), 500));
}

TEST_F(ScrollWinTest, OwnerPaintsTheWholeContentArea)
{
    Win.PaintRects.clear();
    // Grabbing paints the widget, and the last paint covers the whole viewport. The viewport sits
    // at the top left, so red at (499, 299) shows that the fill reaches its last pixel.
    const QImage Image = Win.grab().toImage();
    ASSERT_FALSE(Win.PaintRects.empty());
    EXPECT_EQ(Win.PaintRects.back(), QRectF(0, 0, 500, 300));
    EXPECT_EQ(Image.pixelColor(250, 150), QColor(255, 0, 0));
    EXPECT_EQ(Image.pixelColor(499, 299), QColor(255, 0, 0));
}

// One bar takes room from the other axis; a range equal to the room left needs no bar.
TEST(ScrollWin, EachBarNarrowsTheOther)
{
    TpgnScrollWin Win;
    Win.resize(400, 300);
    const int Hb = HBarHeight(Win);
    const int Vb = VBarWidth(Win);
    struct Case
    {
        int HRange;
        int VRange;
        bool ShowH;
        bool ShowV;
    };
    // A range of 300 - Hb exactly fills the height left under a horizontal bar, so no vertical bar
    // is needed. One pixel more, 301 - Hb, brings in the vertical bar too, and the same holds
    // across the axes. Negative ranges count as no content, and a hidden bar's maximum is 0.
    const Case Cases[] = {
        {0, 0, false, false},
        {400, 300, false, false},
        {401, 0, true, false},
        {0, 301, false, true},
        {401, 300 - Hb, true, false},
        {401, 301 - Hb, true, true},
        {400 - Vb, 301, false, true},
        {401 - Vb, 301, true, true},
        {-5, -5, false, false},
    };
    Win.show();
    for (const Case& C : Cases) {
        Win.SetHorzRange(C.HRange);
        Win.SetVertRange(C.VRange);
        const QString Where = QStringLiteral("%1 x %2").arg(C.HRange).arg(C.VRange);
        EXPECT_EQ(Win.HScrollBar()->isVisible(), C.ShowH) << Where.toStdString();
        EXPECT_EQ(Win.VScrollBar()->isVisible(), C.ShowV) << Where.toStdString();
        const QSize Expected(400 - (C.ShowV ? Vb : 0), 300 - (C.ShowH ? Hb : 0));
        EXPECT_EQ(QSize(Win.ViewportWidth(), Win.ViewportHeight()), Expected) << Where.toStdString();
        EXPECT_EQ(Win.viewport()->size(), Expected) << Where.toStdString();
        EXPECT_EQ(Win.HScrollBar()->maximum(), C.ShowH ? C.HRange - Expected.width() : 0);
        EXPECT_EQ(Win.VScrollBar()->maximum(), C.ShowV ? C.VRange - Expected.height() : 0);
    }
}

// Ranges and steps are worked out before the window is first shown.
TEST(ScrollWin, HiddenWindowKnowsItsViewport)
{
    TpgnScrollWin Win;
    Win.resize(400, 300 + HBarHeight(Win));
    Win.SetVertRange(1000);
    Win.SetHorzRange(0);
    // With a horizontal range of 0 there is no horizontal bar, so the viewport gets the full
    // window height. A range of 2000 adds the bar and leaves 300, even before the window is shown.
    EXPECT_EQ(Win.ViewportHeight(), 300 + HBarHeight(Win));
    Win.SetHorzRange(2000);
    EXPECT_EQ(Win.ViewportHeight(), 300);
    EXPECT_EQ(Win.VScrollBar()->maximum(), 700);
    PressKey(Win, Qt::Key_PageDown);
    EXPECT_EQ(Win.VertPosition(), 300);
}

// With ranges of INT_MAX, further PageDown, Down and wheel moves past the last position stay there
// instead of wrapping. The same holds for the wheel at 0 and for Right at the horizontal end.
TEST(ScrollWin, HugeRangesSaturate)
{
    TpgnScrollWin Win;
    Win.resize(400, 300);
    Win.SetVertRange(INT_MAX);
    Win.SetHorzRange(INT_MAX);
    Win.show();
    const int Last = INT_MAX - Win.ViewportHeight();
    PressKey(Win, Qt::Key_End);
    EXPECT_EQ(Win.VertPosition(), Last);
    PressKey(Win, Qt::Key_PageDown);
    PressKey(Win, Qt::Key_Down);
    EXPECT_TRUE(Wheel(Win, QPoint(0, -32768)));
    EXPECT_EQ(Win.VertPosition(), Last);
    PressKey(Win, Qt::Key_Home);
    EXPECT_TRUE(Wheel(Win, QPoint(0, 32767)));
    EXPECT_EQ(Win.VertPosition(), 0);
    Win.SetHorzPosition(INT_MAX);
    PressKey(Win, Qt::Key_Right);
    EXPECT_EQ(Win.HorzPosition(), INT_MAX - Win.ViewportWidth());
}

// ---------------------------------------------------------------------------------------------

void SendMouse(QWidget& W, QEvent::Type Type, QPoint Local, Qt::MouseButtons Buttons)
{
    const QPointF L(Local);
    // A move event names no button but carries the held buttons. A press or release names the left
    // button as the one that changed.
    QMouseEvent Event(Type, L, W.mapToGlobal(L), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&W, &Event);
}

TEST(Splitter, OnMoveRunsWhileTheHandleIsDragged)
{
    TpgnSplitter Splitter(Qt::Horizontal);
    auto* Left = new QWidget;
    auto* Right = new QWidget;
    Splitter.addWidget(Left);
    Splitter.addWidget(Right);
    Splitter.setHandleWidth(4);
    Splitter.resize(404, 100);
    // The splitter is 404 wide: 200 + 4 for the handle + 200.
    Splitter.setSizes({200, 200});
    std::vector<int> LeftWidths;
    QObject* Sender = nullptr;
    Splitter.SetOnMove([&](QObject* S) {
        Sender = S;
        LeftWidths.push_back(Left->width());
    });
    Splitter.show();

    // Setting sizes from code is no move.
    Splitter.setSizes({150, 250});
    Splitter.setSizes({200, 200});
    // Changing sizes from code never calls OnMove.
    EXPECT_TRUE(LeftWidths.empty());

    QSplitterHandle* Handle = Splitter.handle(1);
    ASSERT_NE(Handle, nullptr);
    ASSERT_EQ(Handle->x(), 200);
    // The handle is grabbed 2 pixels inside its left edge, and the pointer moves 20 pixels left.
    // That puts the handle at 182 - 2 = 180, the new left pane's width.
    SendMouse(*Handle, QEvent::MouseButtonPress, QPoint(2, 50), Qt::LeftButton);
    SendMouse(*Handle, QEvent::MouseMove, QPoint(-18, 50), Qt::LeftButton);
    ASSERT_EQ(LeftWidths.size(), 1u) << "called during the drag, before the button is released";
    EXPECT_EQ(LeftWidths[0], 180) << "after the panes moved";
    EXPECT_EQ(Sender, &Splitter);
    // The handle followed; grabbed 2 pixels from its left edge, it goes to 190.
    SendMouse(*Handle, QEvent::MouseMove, QPoint(192 - Handle->x(), 50), Qt::LeftButton);
    SendMouse(*Handle, QEvent::MouseButtonRelease, QPoint(192 - Handle->x(), 50), Qt::NoButton);
    EXPECT_EQ(LeftWidths, (std::vector<int>{180, 190}));
    EXPECT_EQ(Left->width(), 190);
}

// ---------------------------------------------------------------------------------------------

TEST(EditWithButton, ButtonAtTheRightEndAndTextClearOfIt)
{
    TpgnEditWithButton Edit;
    Edit.resize(200, 24);
    Edit.show();
    QToolButton* Button = Edit.Button();
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->text(), QStringLiteral(".."));
    // The button is 22 x 22 at the right end, x = 200 - 22 = 178, and centred vertically at (24 -
    // 22) / 2 = 1. The text's right margin is 24, the button's width plus 2 pixels.
    EXPECT_EQ(Button->geometry(), QRect(178, 1, 22, 22));
    EXPECT_EQ(Button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Edit.textMargins().right(), 24);

    // The end of a long text stays left of the button, 2 pixels clear at least.
    Edit.setText(QString(200, QLatin1Char('W')));
    Edit.end(false);
    (void)Edit.grab(); // the field scrolls its text when it paints
    EXPECT_LE(Edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().right(), Button->x() - 2);

    // Following the field's size.
    Edit.resize(300, 30);
    // At 300 x 30 the button keeps its size: x = 300 - 22 and y = (30 - 22) / 2 = 4.
    EXPECT_EQ(Button->geometry(), QRect(278, 4, 22, 22));
    // A field lower than the button keeps it inside.
    Edit.resize(150, 18);
    EXPECT_EQ(Button->geometry(), QRect(132, 0, 18, 18));
}

TEST(EditWithButton, ButtonClickCallsOnButtonClick)
{
    TpgnEditWithButton Edit;
    Edit.resize(200, 24);
    Edit.show();
    int Clicks = 0;
    QObject* Sender = nullptr;
    // Clicking with no callback assigned must do nothing, so Clicks stays 0 until the callback is
    // set.
    Edit.Button()->click(); // nothing assigned: nothing happens
    Edit.SetOnButtonClick([&](QObject* S) {
        ++Clicks;
        Sender = S;
    });
    Edit.Button()->click();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Sender, &Edit);
    // Typing goes to the field, never to the button.
    Edit.setFocus();
    QKeyEvent Key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&Edit, &Key);
    EXPECT_EQ(Edit.text(), QStringLiteral("x"));
    EXPECT_EQ(Clicks, 1);
}

} // namespace
