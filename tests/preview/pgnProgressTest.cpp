/*
 * Tests for the TpgnProgress window: its layout as created, how Execute lays it out and shows it,
 * how Tick stays inside the bar's range, and how Cancel and Escape end the work. Each test builds
 * its own form and must call Execute before it checks visibility, position or termination, because
 * Execute shows the window, resets the position to 0 and clears the terminated flag. The message
 * label moves down to take the bar's place when the bar is hidden.
 */
#include "preview/pgnProgress.h"

#include "platform/MessageBox.h"
#include "preview/pgnPreviewInit.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Each test starts only after pgnPreviewInitialize has run.
class ProgressTest : public ::testing::Test
{
protected:
    void SetUp() override { pgnPreviewInitialize(); }

    static void PressEscape(QWidget& W)
    {
        // sendEvent delivers the key at once rather than queueing it, so the checks that follow
        // see its effect without processing events.
        QKeyEvent Event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&W, &Event);
    }
};

// Counts paint events that reach a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& W) { W.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Count;
        // Returning false lets every paint go on to the widget, so the counter only observes.
        return false;
    }
};

TEST_F(ProgressTest, FormAsCreated)
{
    TpgnProgress Form;
    EXPECT_EQ(Form.size(), QSize(271, 147));
    EXPECT_TRUE(Form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(Form.isModal());
    EXPECT_EQ(Form.Panel->geometry(), QRect(0, 0, 271, 147));
    EXPECT_EQ(Form.LMessage->geometry(), QRect(16, 11, 237, 20));
    EXPECT_EQ(Form.LMessage->alignment(), Qt::AlignCenter);
    EXPECT_EQ(Form.Bar->geometry(), QRect(16, 37, 237, 17));
    EXPECT_EQ(Form.Bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(Form.Bar->minimum(), 0);
    EXPECT_EQ(Form.Bar->maximum(), 100);
    EXPECT_EQ(Form.Bar->value(), 0);
    EXPECT_EQ(Form.Position(), 0);
    EXPECT_EQ(Form.CancelB->geometry(), QRect(100, 64, 75, 25));
    EXPECT_EQ(Form.CancelB->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(Form.Terminated());
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(ProgressTest, ExecuteSetsUpTheWindow)
{
    struct Case
    {
        bool Canceled;
        bool Progress;
        int MessageTop;
    };
    // MessageTop is 15 when the bar is shown and 35 when it is hidden, so the label moves down by
    // 20 to fill the bar's place.
    const Case Cases[] = {
        {true, true, 15},
        {false, true, 15},
        {true, false, 35},
        {false, false, 35},
    };
    for (const Case& C : Cases) {
        TpgnProgress Form;
        // A position of 50 set beforehand must read 0 after Execute, which proves that Execute
        // resets it.
        Form.SetPosition(50);
        Form.Execute(10, QStringLiteral("Working"), C.Canceled, C.Progress);
        // All four cases share one loop, so each failure is tagged with the case that caused it.
        const std::string Where = std::string("canceled ") + (C.Canceled ? "1" : "0") + ", progress " +
                                  (C.Progress ? "1" : "0");
        EXPECT_TRUE(Form.isVisible()) << Where;
        EXPECT_FALSE(Form.isModal()) << Where;
        EXPECT_EQ(Form.CancelB->isVisible(), C.Canceled) << Where;
        EXPECT_EQ(Form.Bar->isVisible(), C.Progress) << Where;
        EXPECT_EQ(Form.ShowProgress(), C.Progress) << Where;
        EXPECT_EQ(Form.LMessage->geometry(), QRect(16, C.MessageTop, 237, 20)) << Where;
        EXPECT_EQ(Form.Bar->geometry(), QRect(16, 37, 237, 17)) << Where;
        EXPECT_EQ(Form.Message(), QStringLiteral("Working")) << Where;
        EXPECT_EQ(Form.LMessage->text(), QStringLiteral("Working")) << Where;
        EXPECT_EQ(Form.Bar->minimum(), 0) << Where;
        EXPECT_EQ(Form.Bar->maximum(), 10) << Where;
        EXPECT_EQ(Form.Position(), 0) << Where;
        EXPECT_EQ(Form.Bar->value(), 0) << Where;
        EXPECT_FALSE(Form.Terminated()) << Where;
    }
}

TEST_F(ProgressTest, ShownCentredOnTheScreen)
{
    TpgnProgress Form;
    Form.Execute(0, QString(), true, false);
    const QScreen* Screen = QGuiApplication::primaryScreen();
    ASSERT_NE(Screen, nullptr);
    const QPoint Centre = Screen->availableGeometry().center();
    // A tolerance of one pixel allows for rounding when an odd size is halved, for example the
    // width of 271.
    EXPECT_LE(std::abs(Form.frameGeometry().center().x() - Centre.x()), 1);
    EXPECT_LE(std::abs(Form.frameGeometry().center().y() - Centre.y()), 1);
}

TEST_F(ProgressTest, TickStopsAtTheMaximum)
{
    TpgnProgress Form;
    Form.Execute(3, QString(), true, true);
    // With a maximum of 3, five ticks give 1, 2 and 3, and the last two ticks stay at 3.
    const int Expected[] = {1, 2, 3, 3, 3};
    for (int E : Expected) {
        Form.Tick();
        EXPECT_EQ(Form.Position(), E);
        EXPECT_EQ(Form.Bar->value(), E);
    }
    Form.Reset();
    EXPECT_EQ(Form.Position(), 0);
    EXPECT_EQ(Form.Bar->value(), 0);

    // Outside the bar: the bar shows its nearest end and Tick does nothing.
    Form.SetPosition(7);
    EXPECT_EQ(Form.Bar->value(), 3);
    Form.Tick();
    EXPECT_EQ(Form.Position(), 7);
    Form.SetPosition(-2);
    EXPECT_EQ(Form.Bar->value(), 0);
    Form.Tick();
    EXPECT_EQ(Form.Position(), -2);

    // No maximum: nothing to advance.
    Form.Execute(0, QString(), true, true);
    Form.Tick();
    EXPECT_EQ(Form.Position(), 0);
}

// The operation never returns to the event loop while it runs, so the window paints at once.
TEST_F(ProgressTest, MessageAndPositionRepaintAtOnce)
{
    TpgnProgress Form;
    Form.Execute(10, QStringLiteral("Start"), true, true);
    // Paints from the initial show are flushed before the counters are installed, so the counters
    // only see paints caused by the later setters.
    QApplication::processEvents();
    PaintCounter LabelPaints(*Form.LMessage);
    PaintCounter BarPaints(*Form.Bar);

    Form.SetMessage(QStringLiteral("Printing page 1"));
    // No events are processed between the setter and this check, so the paint must happen inside
    // SetMessage itself.
    EXPECT_GE(LabelPaints.Count, 1);
    EXPECT_EQ(Form.LMessage->text(), QStringLiteral("Printing page 1"));

    Form.SetPosition(4);
    EXPECT_GE(BarPaints.Count, 1);
    EXPECT_EQ(Form.Bar->value(), 4);
}

TEST_F(ProgressTest, CancelClosesAndStaysTerminatedUntilTheNextExecute)
{
    TpgnProgress Form;
    Form.Execute(10, QStringLiteral("Working"), true, true);
    Form.CancelB->click();
    EXPECT_TRUE(Form.Terminated());
    EXPECT_FALSE(Form.isVisible());
    // Cancel ends the dialog with mrCancel as its result.
    EXPECT_EQ(Form.result(), mrCancel);
    // Moving the position afterwards leaves the terminated flag set.
    Form.SetPosition(3);
    EXPECT_TRUE(Form.Terminated());

    // Only a new Execute clears the flag and shows the window again.
    Form.Execute(10, QStringLiteral("Again"), true, true);
    EXPECT_FALSE(Form.Terminated());
    EXPECT_TRUE(Form.isVisible());

    // Setting the flag from code closes the window too; clearing it does not reopen it.
    Form.SetTerminated(true);
    EXPECT_FALSE(Form.isVisible());
    Form.SetTerminated(false);
    EXPECT_FALSE(Form.Terminated());
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(ProgressTest, EscapeActsAsCancel)
{
    TpgnProgress Form;
    Form.Execute(0, QString(), true, false);
    // With the Cancel button shown, Escape terminates the work and hides the window just as a
    // click on Cancel does.
    PressEscape(Form);
    EXPECT_TRUE(Form.Terminated());
    EXPECT_FALSE(Form.isVisible());

    // Without a Cancel button the operation cannot be cancelled.
    Form.Execute(0, QString(), false, false);
    PressEscape(Form);
    EXPECT_FALSE(Form.Terminated());
    EXPECT_TRUE(Form.isVisible());
}

} // namespace
