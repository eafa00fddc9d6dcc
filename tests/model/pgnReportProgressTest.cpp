/*
 * Checks how a report turns its progress notifications into host events and an optional progress
 * window. A fixture builds a report on a recording engine and records each host event as "what
 * type position". useFakeWindow installs a progress-window factory whose windows write every call,
 * their live count and the owner they were made for into the shared WindowLog. Tests drive
 * InternalOnProgressStart, InternalOnProgress and InternalOnProgressStop in that order, either
 * directly or through runOnce. They then compare the host events, the window's calls and lifetime,
 * and the report's Terminated state.
 */
#include "model/pgnClass.h"
#include "model/pgnProgressWindow.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/support/EngineStandIns.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the report did to the windows it opened.
struct WindowLog
{
    // One entry per window call, in order; the destructor adds "free", so tests can see when the
    // report lets a window go.
    QStringList Calls;
    // Windows alive now: each constructor adds one and each destructor takes one, so 0 after a
    // stop means the window was freed.
    int Open = 0;
    // Read by every window's Terminated, so setting it mid-run acts like pressing cancel in the
    // open window.
    bool Cancel = false;
    // Appended at each factory call, so the last entry belongs to the newest window.
    QList<QWidget*> Owners; // the window each was made for
};

// A progress window that only records; it holds the test's WindowLog by reference, so the log must
// outlive every window the report makes.
class TFakeWindow : public IpgnProgressWindow
{
public:
    explicit TFakeWindow(WindowLog& Log) : FLog(Log) { ++FLog.Open; }
    ~TFakeWindow() override
    {
        --FLog.Open;
        FLog.Calls << QStringLiteral("free");
    }
    void Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress) override
    {
        // The bools format as 1 or 0, so "Execute 0 '' 1 0" means no maximum, no text, a cancel
        // button and no progress bar.
        FLog.Calls << QStringLiteral("Execute %1 '%2' %3 %4").arg(MaxValue).arg(Msg).arg(Canceled).arg(Progress);
    }
    QString Message() const override { return FMessage; }
    void SetMessage(const QString& Value) override
    {
        FMessage = Value;
        // Logs the raw text, which is how page texts such as "Printing page 3" appear in Calls.
        FLog.Calls << Value;
    }
    int Position() const override { return 0; }
    void SetPosition(int Value) override { FLog.Calls << QStringLiteral("Position %1").arg(Value); }
    bool Terminated() const override { return FLog.Cancel; }
    void Hide() override {}

private:
    WindowLog& FLog;
    QString FMessage;
};

// Each test gets a fresh report on the recording engine, with host progress handlers attached; the
// engine class is a global slot, so it is saved here and put back in TearDown.
class ReportProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pgnModelInitialize();
        FSavedEngine = EngineClassRef();
        SetEngineClassRef([](TpgnReport* R) -> std::unique_ptr<TpgnCustomEngine> {
            return std::make_unique<testsupport::TRecordingEngine>(R);
        });
        Report = std::make_unique<TpgnReport>(nullptr);
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Report->SetOnProgressStart(record("start"));
        Report->SetOnProgress(record("progress"));
        Report->SetOnProgressStop(record("stop"));
    }
    void TearDown() override
    {
        // The report goes before the classes are restored, so a window it still holds is freed
        // while the log it writes to still exists.
        Report.reset();
        SetEngineClassRef(FSavedEngine);
        // An empty class leaves the next test with no progress window at all, which
        // WithoutWindowClassOnlyHostEventsRun relies on.
        SetProgressWindowClassRef({});
    }
    TpgnProgressEvent record(const char* What)
    {
        // What is a string literal, so capturing the pointer stays valid; the type is written as
        // its integer value.
        return [this, What](TpgnReport*, TpgnProgressType Type, int Progress) {
            Events << QStringLiteral("%1 %2 %3").arg(QLatin1String(What)).arg(int(Type)).arg(Progress);
        };
    }
    void useFakeWindow()
    {
        SetProgressWindowClassRef(
            [this](QWidget* Owner) -> std::unique_ptr<IpgnProgressWindow> {
                Log.Owners << Owner;
                return std::make_unique<TFakeWindow>(Log);
            });
    }
    void runOnce(TpgnProgressType Type, int Position)
    {
        // Start opens any window and stop frees it, so the three calls must come in this order.
        Report->InternalOnProgressStart(Type);
        Report->InternalOnProgress(Type, Position);
        Report->InternalOnProgressStop(Type);
    }

    std::unique_ptr<TpgnReport> Report;
    QStringList Events;
    WindowLog Log;

private:
    TpgnEngineClass FSavedEngine;
};

} // namespace

TEST_F(ReportProgress, WithoutWindowClassOnlyHostEventsRun)
{
    // Snapshot of the top-level widgets, so any window the report made would show up as a
    // difference.
    const QWidgetList before = QApplication::topLevelWidgets();
    Report->InternalOnProgressStart(ptPrinting);
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
    Report->InternalOnProgress(ptPrinting, 3);
    Report->InternalOnProgressStop(ptPrinting);
    // ptPrinting logs as type 2; start and stop carry position 0, while progress passes 3 through
    // unchanged.
    EXPECT_EQ(Events, QStringList({"start 2 0", "progress 2 3", "stop 2 0"}));
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
    EXPECT_FALSE(Report->Terminated());
}

TEST_F(ReportProgress, WindowOpensWithCancelAndNoBarAndShowsThePageTexts)
{
    useFakeWindow();
    struct Case { TpgnProgressType Type; int Position; QString Text; };
    const Case cases[] = {
        {ptPrinting, 3, QStringLiteral("Printing page 3")},
        {ptExporting, 12, QStringLiteral("Exporting page 12")},
        {ptRunning, 4, QStringLiteral("Preparing page 4")},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since each case must open and free its own window.
        Log.Calls.clear();
        runOnce(c.Type, c.Position);
        // Exactly three calls, with no SetPosition; the text comes from type and position, e.g.
        // ptExporting at 12 gives "Exporting page 12".
        EXPECT_EQ(Log.Calls, QStringList({"Execute 0 '' 1 0", c.Text, "free"}));
        EXPECT_EQ(Log.Open, 0);
    }
    // The host events still come first, with the unchanged position.
    EXPECT_EQ(Events.mid(0, 3), QStringList({"start 2 0", "progress 2 3", "stop 2 0"}));
}

TEST_F(ReportProgress, FirstOfTwoBuildingPassesHasItsOwnText)
{
    useFakeWindow();
    ASSERT_NE(Report->Engine(), nullptr);
    // With two passes and FinalPass false, the building text names the first pass; the final pass
    // and a single pass both read "Preparing page N".
    Report->EngineOptions()->SetDoublePass(true);
    Report->Engine()->SetFinalPass(false);
    runOnce(ptRunning, 2);
    Report->Engine()->SetFinalPass(true);
    runOnce(ptRunning, 2);
    Report->EngineOptions()->SetDoublePass(false);
    Report->Engine()->SetFinalPass(false);
    runOnce(ptRunning, 5);
    // filter keeps only the page texts and drops the Execute and free entries.
    EXPECT_EQ(Log.Calls.filter(QStringLiteral("page")),
              QStringList({"First pass: page 2", "Preparing page 2", "Preparing page 5"}));
}

TEST_F(ReportProgress, WindowOnlyWhenShownAndBuildingOnlyInTheOldStyle)
{
    useFakeWindow();
    // In this table, Show off opens no window; with Show on, printing and exporting open one,
    // while building (ptRunning) also needs OldStyle.
    struct Case { bool OldStyle; bool Show; TpgnProgressType Type; bool Window; };
    const Case cases[] = {
        {true, true, ptRunning, true},    {false, true, ptRunning, false},  {false, true, ptPrinting, true},
        {false, true, ptExporting, true}, {true, false, ptPrinting, false}, {true, false, ptRunning, false},
    };
    for (const Case& c : cases) {
        Log.Calls.clear();
        Report->SetOldStyleProgress(c.OldStyle);
        Report->SetShowProgress(c.Show);
        Report->InternalOnProgressStart(c.Type);
        // Checked between start and stop, because stop frees the window again.
        EXPECT_EQ(Log.Open, c.Window ? 1 : 0) << c.OldStyle << c.Show << int(c.Type);
        Report->InternalOnProgress(c.Type, 1);
        Report->InternalOnProgressStop(c.Type);
        EXPECT_EQ(Log.Open, 0);
        // Three calls when a window opened: Execute, the page text and free.
        EXPECT_EQ(Log.Calls.size(), c.Window ? 3 : 0);
    }
}

TEST_F(ReportProgress, SecondStartReplacesTheWindowAndReportGoingFreesIt)
{
    useFakeWindow();
    Report->InternalOnProgressStart(ptPrinting);
    // A second start without a stop frees the first window before making the next, so one stays
    // alive and one free is logged.
    Report->InternalOnProgressStart(ptExporting);
    EXPECT_EQ(Log.Open, 1);
    EXPECT_EQ(Log.Calls.count(QStringLiteral("free")), 1);
    // Destroying the report frees the window it still holds.
    Report.reset();
    EXPECT_EQ(Log.Open, 0);
}

TEST_F(ReportProgress, CancelInTheWindowTerminatesTheReport)
{
    useFakeWindow();
    Report->InternalOnProgressStart(ptPrinting);
    Report->InternalOnProgress(ptPrinting, 1);
    EXPECT_FALSE(Report->Terminated());
    // Cancel is only read at the next progress call, so Terminated turns true after it and not at
    // once.
    Log.Cancel = true;
    Report->InternalOnProgress(ptPrinting, 2);
    EXPECT_TRUE(Report->Terminated());
    Report->InternalOnProgressStop(ptPrinting);
}

TEST_F(ReportProgress, ThreadSafeEngineReportsNothing)
{
    useFakeWindow();
    // With the thread-safe engine option, progress calls do nothing here: no host events, no
    // window, and the pending cancel is never read.
    Report->EngineOptions()->SetEnableThreadSafe(true);
    Log.Cancel = true;
    runOnce(ptPrinting, 1);
    EXPECT_TRUE(Events.isEmpty());
    EXPECT_TRUE(Log.Calls.isEmpty());
    EXPECT_FALSE(Report->Terminated());
}

// The progress window belongs to the window whose command started the operation: the report's
// designer when its window is the active one (also inside the dialog that shows it modally), else
// the active modal window (the only one that takes input then), else the active window, else the
// report's designer still shown; none else.
TEST_F(ReportProgress, TheWindowBelongsToTheWindowThatStartedTheOperation)
{
    useFakeWindow();
    // Runs one start and stop and returns the owner given to the newest window, removing it so
    // each check sees only its own call; nullptr if no window was made.
    const auto owner = [&] {
        Report->InternalOnProgressStart(ptPrinting);
        Report->InternalOnProgressStop(ptPrinting);
        return Log.Owners.isEmpty() ? nullptr : Log.Owners.takeLast();
    };
    // processEvents lets the activation take effect before the next lookup.
    const auto activate = [](QWidget* W) {
        QApplication::setActiveWindow(W);
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(owner(), nullptr) << "no window shown";

    QWidget host;
    host.show();
    activate(&host);
    EXPECT_EQ(owner(), &host) << "the active window";

    // A designer window that does nothing, to show as the report's.
    modeltest::TIdleDesigner designer(nullptr, Report.get());
    // Registering the designer makes it a candidate owner even while another window is active.
    Report->SetDesigner(&designer);
    designer.show();
    activate(&designer);
    EXPECT_EQ(owner(), &designer) << "the designer, active";
    activate(&host);
    EXPECT_EQ(owner(), &host) << "the host's window, active while the designer is open";
    designer.hide();
    activate(nullptr);
    EXPECT_EQ(owner(), nullptr) << "none active, and the report shows no preview or designer";

    // The designer shown modally sits in a dialog, as DesignReport(true) shows it.
    QDialog modalHost;
    auto* layout = new QVBoxLayout(&modalHost);
    // The designer becomes a child of the dialog, so the dialog is the active window while the
    // designer is the expected owner.
    layout->addWidget(&designer);
    modalHost.setWindowModality(Qt::ApplicationModal);
    modalHost.show();
    designer.show();
    activate(&modalHost);
    EXPECT_EQ(owner(), &designer) << "the designer in its modal dialog";
    activate(nullptr);
    // The modal designer stays the owner even with no window active.
    EXPECT_EQ(owner(), &designer) << "the modal designer, not active";

    // A modal window over it (the preview shown from the designer).
    QDialog preview;
    preview.setWindowModality(Qt::ApplicationModal);
    preview.show();
    activate(&preview);
    EXPECT_EQ(owner(), &preview) << "the modal window over the designer";
    // host is blocked by the application-modal preview, so activating it does not change the
    // owner.
    activate(&host);
    EXPECT_EQ(owner(), &preview) << "a blocked window is never the owner";
    preview.hide();
    modalHost.hide();
    layout->removeWidget(&designer);
    // setParent(nullptr) takes the stack designer out of modalHost; modalHost is destroyed first
    // and would otherwise delete it as a child.
    designer.setParent(nullptr);
    // The report must not keep pointing at a designer that is about to be destroyed.
    Report->SetDesigner(nullptr);
    host.hide();
    activate(nullptr);
}
