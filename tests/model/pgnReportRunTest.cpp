// Building, showing, printing and designing a report, with an engine and a store that stand in for
// the real ones, a preview control and a preview window that log what the report does with them.

#include "model/pgnClass.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnPreviewWindow.h"
#include "model/pgnProgressWindow.h"
#include "model/pgnVariables.h"
#include "platform/ModalDialog.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Raised.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using testsupport::raised;

QStringList& eventLog()
{
    static QStringList log;
    return log;
}

// Prepared pages that count the pages added and log printing and export.
class TCountingPages : public testsupport::TEmptyPreviewPages
{
public:
    explicit TCountingPages(IpgnReport* AReport) : TEmptyPreviewPages(AReport) {}
    int GetCount() override { return Pages; }
    void Clear() override { Pages = 0; }
    // Ignores the page and only counts it; Clear resets the count, which is how a Clear build
    // starts again from zero.
    void AddPage(TpgnReportPage*) override { ++Pages; }
    bool Print() override
    {
        eventLog() << QStringLiteral("Print");
        return true;
    }
    bool Export(TpgnCustomExportFilter* Filter) override
    {
        eventLog() << QStringLiteral("Export %1").arg(Filter ? QStringLiteral("filter") : QStringLiteral("nil"));
        // A null filter gives false, so Export(nullptr) on the report yields false.
        return Filter != nullptr;
    }
    int Pages = 0;
};

// An engine that adds PagesToAdd pages through the store, reporting progress as the band engine
// does; Action runs first (it may change the report or raise).
class TPagingEngine : public testsupport::TRecordingEngine
{
public:
    explicit TPagingEngine(IpgnReport* AReport) : TRecordingEngine(AReport) {}
    // Action runs before SetRunning and before any progress, so a throw from it leaves no pages
    // and no progress events.
    bool Run() override
    {
        eventLog() << QStringLiteral("Run");
        // Report() is an interface; pgnReportComponent gives the component, and the cast gives the
        // concrete report whose progress entry points are called.
        auto* report = dynamic_cast<TpgnReport*>(pgnReportComponent(Report()));
        if (Action)
            Action(*report);
        SetRunning(true);
        report->InternalOnProgressStart(ptRunning);
        for (int i = 0; i < PagesToAdd; ++i) {
            PreviewPages()->AddPage(nullptr);
            // Positions are 1-based here, so two pages report 1 and then 2.
            report->InternalOnProgress(ptRunning, i + 1);
        }
        report->InternalOnProgressStop(ptRunning);
        SetRunning(false);
        // RunResult lets a test make the build fail without raising.
        return RunResult;
    }
    int PagesToAdd = 2;
    std::function<void(TpgnReport&)> Action;
};

// A preview control that logs the report's calls.
class TLogPreview : public TpgnCustomPreview
{
public:
    void Init() override
    {
        // Logs "1 1" when both report and prepared pages were set before Init.
        eventLog() << QStringLiteral("preview Init %1 %2").arg(FReport != nullptr).arg(FPreviewPages != nullptr);
    }
    void ShowHint(const QRectF&, const QString&) override {}
    void HideHint() override {}
    void Lock() override {}
    void Unlock() override {}
    void RefreshReport() override {}
    void InternalOnProgressStart(rtl::Persistent* Sender, TpgnProgressType Type, int Progress) override
    {
        log("start", Sender, Type, Progress);
    }
    void InternalOnProgress(rtl::Persistent* Sender, TpgnProgressType Type, int Progress) override
    {
        log("progress", Sender, Type, Progress);
    }
    void InternalOnProgressStop(rtl::Persistent* Sender, TpgnProgressType Type, int Progress) override
    {
        log("stop", Sender, Type, Progress);
    }

private:
    void log(const char* What, rtl::Persistent* Sender, TpgnProgressType Type, int Progress)
    {
        // The second field is 1 when the sender is the attached report, the third is the type as
        // an integer, and the last is the position as received.
        eventLog() << QStringLiteral("preview %1 %2 %3 %4")
                          .arg(QLatin1String(What))
                          .arg(Sender == pgnReportComponent(FReport))
                          .arg(int(Type))
                          .arg(Progress);
    }
};

// A preview window: a plain widget holding a logging preview control.
class TLogWindow : public QWidget, public IpgnPreviewWindow
{
public:
    // The control is a child widget, so the finder installed in SetUp maps a control back to this
    // window through parentWidget.
    TLogWindow() : FPreview(new TLogPreview) { FPreview->setParent(this); }
    // Logs so tests can see when the report or Qt frees the window.
    ~TLogWindow() override { eventLog() << QStringLiteral("window freed"); }
    QWidget* Window() override { return this; }
    TpgnCustomPreview* Preview() override { return FPreview; }
    void Init() override { eventLog() << QStringLiteral("window Init"); }
    void SetMessageText(const QString& Value, bool IsHint) override
    {
        eventLog() << QStringLiteral("message '%1' %2").arg(Value).arg(IsHint);
    }
    void ShowModal() override
    {
        eventLog() << QStringLiteral("ShowModal");
        // Goes through the platform's modal runner, so a ScopedModalDialogHook sees the dialog
        // holding this window.
        pgnShowWindowModal(*this);
    }
    void ShowAndFreeOnClose() override
    {
        eventLog() << QStringLiteral("Show");
        // With WA_DeleteOnClose, close() posts a deferred delete, and processPostedEvents is then
        // needed to run the destructor.
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
    TLogPreview* FPreview;
};

// A designer that logs how it is made and shown; Modify marks the report modified while shown.
class TLogDesigner : public modeltest::TQuietDesigner
{
public:
    TLogDesigner(QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner)
        : TQuietDesigner(AOwner, AReport, APreviewDesigner)
    {
        // Logs whether it got an owner and whether it is the prepared-page designer, each as 1 or
        // 0.
        eventLog() << QStringLiteral("designer made %1 %2").arg(AOwner != nullptr).arg(APreviewDesigner);
    }
    ~TLogDesigner() override { eventLog() << QStringLiteral("designer freed"); }
    rtl::StringList* GetCode() override { return nullptr; }
    void FormShow(QObject* Sender) override
    {
        eventLog() << QStringLiteral("FormShow %1").arg(Sender == this);
        // Modify decides whether showing counts as a change, which is what DesignPreviewPage
        // returns.
        if (Modify)
            SetModified(true);
    }
    QString InsertExpression(const QString&) override { return QString(); }
    // Shared by every instance; tests set it back to false after use.
    static inline bool Modify = false;
};

// The child of Dialog of class T (the classes here have no meta-object of their own).
template <class T> T* childOf(QDialog& Dialog)
{
    // Returns the first match in findChildren order, or nullptr when none matches.
    for (QWidget* w : Dialog.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            return t;
    return nullptr;
}

void processPostedEvents()
{
    QCoreApplication::processEvents();
    // processEvents alone does not run deferred deletes when no event loop is running, so they are
    // sent explicitly to destroy windows closed with WA_DeleteOnClose.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ReportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        pgnModelInitialize();
        FSavedEngine = EngineClassRef();
        FSavedPages = PreviewPagesClassRef();
        SetEngineClassRef([](TpgnReport* R) -> std::unique_ptr<TpgnCustomEngine> {
            return std::make_unique<TPagingEngine>(R);
        });
        SetPreviewPagesClassRef([](TpgnReport* R) -> std::unique_ptr<TpgnCustomPreviewPages> {
            return std::make_unique<TCountingPages>(R);
        });
        // The preview window class is a pair: a maker, and a finder that returns the window
        // holding a given control.
        SetPreviewWindowClassRef({[]() -> IpgnPreviewWindow* {
                                      eventLog() << QStringLiteral("window made");
                                      return new TLogWindow;
                                  },
                                  [](TpgnCustomPreview* P) -> IpgnPreviewWindow* {
                                      // A control outside a TLogWindow, or a null one, gives
                                      // nullptr, so the report finds no window for it.
                                      return P ? dynamic_cast<TLogWindow*>(P->parentWidget()) : nullptr;
                                  }});
        makeReport();
    }
    // Fresh report with one page, one master-data band and one memo holding the template text; it
    // also clears the event log so each case starts empty.
    void makeReport()
    {
        eventLog().clear();
        report = std::make_unique<TpgnReport>(nullptr);
        // With simReThrow, build errors reach the caller, where prepare captures their text.
        report->EngineOptions()->SetNewSilentMode(simReThrow);
        page = new TpgnReportPage(report.get());
        page->SetName("Page1");
        auto* band = new TpgnMasterData(page);
        band->SetName("MasterData1");
        memo = new TpgnMemoView(band);
        memo->SetName("Memo1");
        memo->SetText("template text");
        // The host events log their names, which gives the order of the build around the engine's
        // Run.
        report->SetOnBeginDoc([](rtl::Persistent*) { eventLog() << QStringLiteral("OnBeginDoc"); });
        report->SetOnAfterScriptCompile([](rtl::Persistent*) { eventLog() << QStringLiteral("OnAfterScriptCompile"); });
        report->SetOnEndDoc([](rtl::Persistent*) { eventLog() << QStringLiteral("OnEndDoc"); });
    }
    void TearDown() override
    {
        report.reset();
        processPostedEvents();
        SetEngineClassRef(FSavedEngine);
        SetPreviewPagesClassRef(FSavedPages);
        SetPreviewWindowClassRef({});
        SetProgressWindowClassRef({});
        // A global slot set by the designer tests; emptied so later tests start without a designer
        // class.
        DesignerClassRef() = nullptr;
    }

    // The static casts hold because SetUp installs TPagingEngine and TCountingPages for every
    // report made here.
    TPagingEngine& engine() { return static_cast<TPagingEngine&>(*report->Engine()); }
    TCountingPages& pages() { return static_cast<TCountingPages&>(*report->PreviewPages()); }
    // PrepareReport, and the text the error handler was given ("" when none).
    QString prepare(bool Clear, bool* Result = nullptr)
    {
        bool result = false;
        // result stays false if PrepareReport raises before returning.
        const QString error = raised([&] { result = report->PrepareReport(Clear); });
        if (Result)
            *Result = result;
        return error;
    }
    std::unique_ptr<TpgnReport> report;
    TpgnReportPage* page = nullptr;
    TpgnMemoView* memo = nullptr;

private:
    TpgnEngineClass FSavedEngine;
    TpgnPreviewPagesClass FSavedPages;
};

// Heading that starts every gathered error text; each error then follows on its own line, ending
// in a newline.
const QString ErrorsHead = QStringLiteral("Exception: The following error(s) have occured:\r\n");

} // namespace

TEST_F(ReportRun, BuildingRunsTheHostEventsAroundTheEngineAndAppendsOrClears)
{
    bool result = false;
    EXPECT_EQ(prepare(true, &result), "");
    EXPECT_TRUE(result);
    // The engine runs between OnAfterScriptCompile and OnEndDoc; two pages come from PagesToAdd.
    EXPECT_EQ(eventLog(), QStringList({"OnBeginDoc", "OnAfterScriptCompile", "Run", "OnEndDoc"}));
    EXPECT_EQ(pages().Pages, 2);

    struct Case
    {
        bool Clear;
        int Pages;
    };
    // Each build adds two pages: without Clear, 2 becomes 4 and then 6; with Clear, the store
    // restarts at 2.
    for (const Case& c : {Case{false, 4}, Case{false, 6}, Case{true, 2}}) {
        EXPECT_EQ(prepare(c.Clear, &result), "");
        EXPECT_TRUE(result);
        EXPECT_EQ(pages().Pages, c.Pages) << c.Clear;
    }
    EXPECT_FALSE(report->Terminated());
}

TEST_F(ReportRun, FailuresAreGatheredAndReportedOnceAndTheResultIsFalse)
{
    struct Case
    {
        const char* What;
        std::function<void(TpgnReport&, TPagingEngine&)> Arrange;
        QString Error; // after the heading
        QStringList Log;
    };
    // Each case fails at a different stage, and the log shows how far the build got: data sets are
    // checked before OnBeginDoc, the script compiles before OnAfterScriptCompile, and the engine
    // runs last.
    const Case cases[] = {
        {"missing data set",
         [](TpgnReport& r, TPagingEngine&) {
             r.DataSets()->Add(nullptr)->SetDataSetName("Customers");
             r.DataSets()->Add(nullptr)->SetDataSetName("Orders");
         },
         "Dataset \"Customers\" does not exist\nDataset \"Orders\" does not exist\n", {}},
        {"compile error", [](TpgnReport& r, TPagingEngine&) { r.ScriptText()->SetText("begin\n  x := ;\nend."); },
         "", {"OnBeginDoc"}},
        {"engine raises",
         [](TpgnReport&, TPagingEngine& e) { e.Action = [](TpgnReport&) { throw rtl::Exception("Band went wrong"); }; },
         "Band went wrong\n", {"OnBeginDoc", "OnAfterScriptCompile", "Run"}},
    };
    for (const Case& c : cases) {
        // A new report for each case, so an arranged failure does not carry over.
        makeReport();
        c.Arrange(*report, engine());
        bool result = true;
        const QString error = prepare(true, &result);
        EXPECT_FALSE(result) << c.What;
        ASSERT_TRUE(error.startsWith(ErrorsHead)) << c.What << ": " << error.toStdString();
        // An empty Error marks the compile case, whose text comes from the interpreter; only its
        // start and its line count are checked.
        if (c.Error.isEmpty()) {
            // One line built from the script's message.
            EXPECT_TRUE(error.mid(ErrorsHead.size()).startsWith("Script error at 2:")) << error.toStdString();
            // Two newlines: the heading's CR LF and the end of the single error line.
            EXPECT_EQ(error.count('\n'), 2) << error.toStdString();
        } else {
            // Both missing data sets are listed, each on its own line, in the order they were
            // added.
            EXPECT_EQ(error.mid(ErrorsHead.size()), c.Error) << c.What;
        }
        EXPECT_EQ(eventLog(), c.Log) << c.What;
        // No pages in any case, since each failure comes before the engine adds any.
        EXPECT_EQ(pages().Pages, 0) << c.What;
    }
}

TEST_F(ReportRun, AnEngineThatFailsOrATerminatedBuildGivesFalseWithoutMessage)
{
    // A plain false from the engine fails the build with no error text, and OnEndDoc does not run.
    engine().RunResult = false;
    bool result = true;
    EXPECT_EQ(prepare(true, &result), "");
    EXPECT_FALSE(result);
    EXPECT_EQ(eventLog(), QStringList({"OnBeginDoc", "OnAfterScriptCompile", "Run"}));

    // Cancelled before the engine starts: it never runs.
    engine().RunResult = true;
    eventLog().clear();
    // Setting Terminated in OnAfterScriptCompile stops the build before Run; the new handler does
    // not log, so only OnBeginDoc remains.
    report->SetOnAfterScriptCompile([](rtl::Persistent* R) { static_cast<TpgnReport*>(R)->SetTerminated(true); });
    EXPECT_EQ(prepare(true, &result), "");
    EXPECT_FALSE(result);
    EXPECT_EQ(eventLog(), QStringList({"OnBeginDoc"}));
    EXPECT_TRUE(report->Terminated());
    // The next build starts uncancelled.
    report->SetOnAfterScriptCompile(nullptr);
    EXPECT_EQ(prepare(true, &result), "");
    EXPECT_TRUE(result);
}

TEST_F(ReportRun, TheSnapshotUndoesWhatTheBuildChangedAndKeepsItsErrors)
{
    TpgnVariable* greeting = report->Variables()->Add();
    greeting->SetName("Greeting");
    greeting->SetValue(QStringLiteral("hello"));
    report->ReportOptions()->SetPassword("secret");
    report->PrintOptions()->SetSplicingLine(7);
    report->ScriptText()->SetText("begin\n  Set('Greeting', 'changed');\nend.");
    const QString templateText = memo->Text();
    QString passwordDuringBuild;
    // During the build, the password reads blank, the script has already changed Greeting, and the
    // engine changes the memo and adds an error.
    engine().Action = [&](TpgnReport& r) {
        passwordDuringBuild = r.ReportOptions()->Password();
        EXPECT_EQ(r.Variables()->GetVariable("Greeting").toString(), "changed");
        static_cast<TpgnMemoView*>(r.FindObject("Memo1"))->SetText("built text");
        r.Errors().Add("Late problem");
    };
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // TMPDIR points at an empty folder so a file-cache snapshot left behind would be found; the
    // old value is put back after the loop.
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    for (bool inFile : {false, true}) {
        // Both ways of keeping the snapshot, in memory and in a file, must restore the template
        // the same way.
        report->EngineOptions()->SetUseFileCache(inFile);
        // The error added during the build is still reported after the restore.
        EXPECT_EQ(prepare(true), ErrorsHead + "Late problem\n") << inFile;
        auto* memoNow = dynamic_cast<TpgnMemoView*>(report->FindObject("Memo1"));
        ASSERT_NE(memoNow, nullptr);
        EXPECT_EQ(memoNow->Text(), templateText) << inFile;
        EXPECT_EQ(report->Variables()->GetVariable("Greeting").toString(), "hello") << inFile;
        EXPECT_EQ(report->ReportOptions()->Password(), "secret") << inFile;
        EXPECT_EQ(report->PrintOptions()->SplicingLine(), 7) << inFile;
        EXPECT_EQ(passwordDuringBuild, "") << inFile;
        EXPECT_FALSE(report->Reloading());
        // The snapshot's temporary file is gone.
        EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty()) << inFile;
    }
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);

    // Without DestroyForms the change stays.
    report->EngineOptions()->SetDestroyForms(false);
    // With DestroyForms off nothing is restored, so the built memo text and the changed variable
    // remain; the error is still reported.
    EXPECT_EQ(prepare(true), ErrorsHead + "Late problem\n");
    EXPECT_TRUE(static_cast<TpgnMemoView*>(report->FindObject("Memo1"))->Text().startsWith("built text"));
    EXPECT_EQ(report->Variables()->GetVariable("Greeting").toString(), "changed");
}

TEST_F(ReportRun, ProgressReachesTheAttachedPreviewOnlyWhileBuilding)
{
    // Attaching calls Init with both report and prepared pages set.
    TLogPreview preview;
    report->SetPreview(&preview);
    EXPECT_EQ(eventLog(), QStringList({"preview Init 1 1"}));
    eventLog().clear();
    EXPECT_EQ(prepare(true), "");
    // While building, the engine reports positions 1 and 2, and the preview receives 0 and 1 with
    // type 0 and the report as sender.
    EXPECT_EQ(eventLog(), QStringList({"OnBeginDoc", "OnAfterScriptCompile", "Run", "preview start 1 0 0",
                                       "preview progress 1 0 0", "preview progress 1 0 1", "preview stop 1 0 0",
                                       "OnEndDoc"}));
    eventLog().clear();
    // Printing and exporting progress is not passed to the preview, and with the thread-safe
    // option neither is building.
    for (TpgnProgressType type : {ptPrinting, ptExporting}) {
        report->InternalOnProgressStart(type);
        report->InternalOnProgress(type, 1);
        report->InternalOnProgressStop(type);
    }
    report->EngineOptions()->SetEnableThreadSafe(true);
    report->InternalOnProgressStart(ptRunning);
    report->InternalOnProgress(ptRunning, 1);
    report->InternalOnProgressStop(ptRunning);
    EXPECT_EQ(eventLog(), QStringList());

    // Detaching takes report and pages from the control.
    report->EngineOptions()->SetEnableThreadSafe(false);
    report->SetPreview(nullptr);
    EXPECT_EQ(preview.Report(), nullptr);
    EXPECT_EQ(preview.PreviewPages(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);
}

TEST_F(ReportRun, ShowingUsesTheAttachedControlElseAWindowModalOrFreedOnClose)
{
    // An attached control is only initialised.
    {
        TLogPreview preview;
        report->SetPreview(&preview);
        eventLog().clear();
        // With a control attached, showing only calls Init on it and makes no window.
        report->ShowPreparedReport();
        EXPECT_EQ(eventLog(), QStringList({"preview Init 1 1"}));
        report->SetPreview(nullptr);
    }

    report->SetOnPreview([](rtl::Persistent*) { eventLog() << QStringLiteral("OnPreview"); });
    // Modal: through the platform's modal hook, which finds the window inside its dialog; freed after.
    QStringList seen;
    {
        // The hook stands in for the dialog's event loop: it checks that PreviewForm is the window
        // inside the dialog while it is up, then returns mrOk at once.
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            seen << QStringLiteral("hook %1").arg(childOf<TLogWindow>(d) != nullptr);
            EXPECT_EQ(report->PreviewForm(), childOf<TLogWindow>(d));
            return mrOk;
        });
        eventLog().clear();
        report->ShowPreparedReport();
    }
    EXPECT_EQ(seen, QStringList({"hook 1"}));
    // OnPreview runs after Init and before the window is shown; the window is freed once the modal
    // call returns.
    EXPECT_EQ(eventLog(), QStringList({"window made", "window Init", "OnPreview", "ShowModal", "window freed"}))
        << eventLog().join(" | ").toStdString();
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);

    // Modeless: shown, and freed when it is closed.
    report->PreviewOptions()->SetModal(false);
    eventLog().clear();
    report->ShowPreparedReport();
    EXPECT_EQ(eventLog(), QStringList({"window made", "window Init", "OnPreview", "Show"}));
    // Modeless, the report keeps the window and uses its control as Preview, bound to this report
    // and its prepared pages.
    IpgnPreviewWindow* form = report->PreviewForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Window()->isVisible());
    EXPECT_EQ(report->Preview(), form->Preview());
    EXPECT_EQ(form->Preview()->Report(), static_cast<IpgnReport*>(report.get()));
    EXPECT_EQ(form->Preview()->PreviewPages(), report->PreviewPages());
    // Closing deletes the window later; after the deferred delete, the report forgets both window
    // and control.
    form->Window()->close();
    processPostedEvents();
    EXPECT_EQ(eventLog().last(), "window freed");
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);

    // No window class: nothing is shown.
    SetPreviewWindowClassRef({});
    // With no preview window class, ShowPreparedReport logs nothing at all.
    eventLog().clear();
    report->ShowPreparedReport();
    EXPECT_EQ(eventLog(), QStringList());
}

TEST_F(ReportRun, ShowReportBuildsFirstInTheOldStyleElseAfterTheWindowIsUp)
{
    report->PreviewOptions()->SetModal(false);
    // Old style: a failed build shows nothing.
    engine().RunResult = false;
    // Old style builds before any window exists, so a false result stops before a window is made.
    report->ShowReport(true);
    EXPECT_FALSE(eventLog().contains("window made"));
    engine().RunResult = true;
    eventLog().clear();
    report->ShowReport(true);
    EXPECT_EQ(eventLog(), QStringList({"OnBeginDoc", "OnAfterScriptCompile", "Run", "OnEndDoc", "window made",
                                       "window Init", "Show"}));
    report->PreviewForm()->Window()->close();
    processPostedEvents();

    // New style: the window is up before any page exists; the build follows the timer's tick.
    report->SetOldStyleProgress(false);
    // New style shows the window first and starts a 50 ms timer; the build runs on its tick, which
    // runEventsUntil waits for by pumping events.
    eventLog().clear();
    report->ShowReport(true);
    EXPECT_EQ(eventLog(), QStringList({"window made", "window Init", "Show"}));
    EXPECT_EQ(pages().Pages, 0);
    EXPECT_TRUE(report->Timer()->isActive());
    EXPECT_EQ(report->Timer()->interval(), 50);
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return pages().Pages == 2; }));
    EXPECT_EQ(pages().Pages, 2);
    EXPECT_FALSE(report->Timer()->isActive());
    // Progress of that build goes to the window's control.
    EXPECT_TRUE(eventLog().contains("preview start 1 0 0")) << eventLog().join(" | ").toStdString();
    ASSERT_NE(report->PreviewForm(), nullptr);
    report->PreviewForm()->Window()->close();
    processPostedEvents();

    // What a build after the tick raises (an error handler that re-raises) is shown, never thrown
    // into the event loop.
    {
        QStringList boxes;
        // Errors from the timed build are shown through the message box hook, without the
        // Exception prefix that prepare sees.
        platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
            boxes << r.Text;
            return mrOk;
        });
        report->ScriptText()->SetText("begin\n  x := ;\nend.");
        report->ShowReport(true);
        EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report->Timer()->isActive(); }));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.at(0).startsWith("The following error(s) have occured:\r\nScript error at 2:"))
            << boxes.at(0).toStdString();
        report->ScriptText()->SetText("begin\nend.");
        ASSERT_NE(report->PreviewForm(), nullptr);
        report->PreviewForm()->Window()->close();
        processPostedEvents();
    }

    // A failed build closes the window it was shown in.
    engine().RunResult = false;
    // A build that fails after the tick closes its own window, and its deferred delete then frees
    // it.
    eventLog().clear();
    report->ShowReport(true);
    ASSERT_NE(report->PreviewForm(), nullptr);
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return eventLog().contains("Run"); }));
    processPostedEvents();
    EXPECT_EQ(eventLog().last(), "window freed");
    EXPECT_EQ(report->PreviewForm(), nullptr);
}

TEST_F(ReportRun, MessagesGoToThePreviewWindowAndInTheOldStyleToTheProgressWindow)
{
    QStringList progress;
    struct TWindow : IpgnProgressWindow
    {
        explicit TWindow(QStringList& L) : Log(L) {}
        void Execute(int, const QString&, bool, bool) override {}
        QString Message() const override { return {}; }
        // Only the messages are kept; every other call does nothing.
        void SetMessage(const QString& Value) override { Log << Value; }
        int Position() const override { return 0; }
        void SetPosition(int) override {}
        bool Terminated() const override { return false; }
        void Hide() override {}
        QStringList& Log;
    };
    SetProgressWindowClassRef([&](QWidget*) -> std::unique_ptr<IpgnProgressWindow> { return std::make_unique<TWindow>(progress); });
    // The message is sent while the engine reports running, between a progress start and stop,
    // which in the old style is when a progress window is open.
    engine().Action = [](TpgnReport& r) {
        r.InternalOnProgressStart(ptRunning);
        r.Engine()->SetRunning(true);
        r.SetProgressMessage("Reading customers");
        r.Engine()->SetRunning(false);
        r.InternalOnProgressStop(ptRunning);
    };
    report->PreviewOptions()->SetModal(false);
    report->ShowReport(true);
    EXPECT_EQ(progress.filter("customers"), QStringList({"Reading customers"}));

    // The window shown has the message and the hint in their fields; not running, no progress window.
    eventLog().clear();
    progress.clear();
    // When not running, the message goes to the shown preview window; the second argument picks
    // the hint field, logged as 1.
    report->SetProgressMessage("http://example.org", false);
    report->SetProgressMessage("Long part", true);
    EXPECT_EQ(eventLog(), QStringList({"message 'http://example.org' 0", "message 'Long part' 1"}));
    EXPECT_TRUE(progress.isEmpty());
    report->PreviewForm()->Window()->close();
    processPostedEvents();
    SetProgressWindowClassRef({});

    // A control attached by the host inside a preview window reaches that window.
    TLogWindow window;
    // The control's window is found through the finder from SetUp, so messages reach it even
    // though the report did not make the window.
    report->SetPreview(window.Preview());
    eventLog().clear();
    report->SetProgressMessage("Hint", true);
    EXPECT_EQ(eventLog(), QStringList({"message 'Hint' 1"}));
    report->SetPreview(nullptr);
}

TEST_F(ReportRun, DesigningDoesNothingWithoutADesignerClass)
{
    report->SetModified(true);
    // Without a designer class nothing is made, shown or cleared, so Modified stays as set.
    report->DesignReport(true);
    EXPECT_FALSE(report->DesignPreviewPage());
    EXPECT_EQ(report->Designer(), nullptr);
    EXPECT_TRUE(report->Modified());
    EXPECT_EQ(eventLog(), QStringList());
}

TEST_F(ReportRun, TheDesignerIsMadeShownThroughTheModalHookAndFreed)
{
    // A global slot; TearDown empties it again.
    DesignerClassRef() = [](QWidget* Owner, IpgnReport* Report, bool PreviewDesigner) {
        return std::make_unique<TLogDesigner>(Owner, Report, PreviewDesigner);
    };
    // Preparing the script registers Memo1 as a local, so its removal after designing can be seen.
    ASSERT_TRUE(report->PrepareScript());
    ASSERT_NE(report->Script()->FindLocal("Memo1"), nullptr);
    report->SetModified(true);
    QStringList seen;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        // Inside the modal hook, the dialog holds the designer and the report already points at
        // it.
        seen << QStringLiteral("hook %1 %2").arg(childOf<TLogDesigner>(d) != nullptr).arg(report->Designer() != nullptr);
        return mrOk;
    });
    report->DesignReport(true);
    // Modal designer: made with no owner as the template designer, shown with itself as sender,
    // and freed once the dialog returns.
    EXPECT_EQ(eventLog(), QStringList({"designer made 0 0", "FormShow 1", "designer freed"}));
    EXPECT_EQ(seen, QStringList({"hook 1 1"}));
    // The items of the last preparation are gone; Modified was cleared first.
    EXPECT_EQ(report->Script()->FindLocal("Memo1"), nullptr);
    EXPECT_FALSE(report->Modified());
    EXPECT_EQ(report->Designer(), nullptr);

    // The prepared-page designer answers whether it modified the report.
    for (bool modify : {false, true}) {
        // DesignPreviewPage returns true only when the designer set Modified while it was shown.
        TLogDesigner::Modify = modify;
        eventLog().clear();
        report->SetModified(false);
        EXPECT_EQ(report->DesignPreviewPage(), modify);
        EXPECT_EQ(eventLog(), QStringList({"designer made 0 1", "FormShow 1", "designer freed"}));
    }
    TLogDesigner::Modify = false;

    // A modeless designer stays until closed; meanwhile no second one opens.
    eventLog().clear();
    // Non-modal designer: while it is open, DesignReport(true) and DesignPreviewPage neither make
    // nor show another.
    report->DesignReport(false);
    ASSERT_NE(report->Designer(), nullptr);
    EXPECT_TRUE(report->Designer()->isVisible());
    report->DesignReport(true);
    EXPECT_FALSE(report->DesignPreviewPage());
    EXPECT_EQ(eventLog(), QStringList({"designer made 0 0", "FormShow 1"}));
    // Closing leaves a deferred delete; after it runs, the report no longer points at the
    // designer.
    report->Designer()->close();
    processPostedEvents();
    EXPECT_EQ(report->Designer(), nullptr);
    EXPECT_EQ(eventLog().last(), "designer freed");
}

TEST_F(ReportRun, PrintAndExportAreTheStores)
{
    // Print and Export pass straight to the prepared-pages store and return its answer.
    EXPECT_TRUE(report->Print());
    EXPECT_FALSE(report->Export(nullptr));
    EXPECT_EQ(eventLog(), QStringList({"Print", "Export nil"}));
}

TEST_F(ReportRun, AReportFreedFirstLeavesNoWindowOrControlPointingAtIt)
{
    // Two windows shown one after the other: the first stays open beside the second.
    report->PreviewOptions()->SetModal(false);
    // A QPointer becomes null when Qt deletes the window, so the check after processPostedEvents
    // can tell whether they were freed.
    std::vector<QPointer<QWidget>> windows;
    std::vector<TpgnCustomPreview*> previews;
    for (int i = 0; i < 2; ++i) {
        report->ShowPreparedReport();
        windows.push_back(report->PreviewForm()->Window());
        previews.push_back(report->PreviewForm()->Preview());
    }
    TLogPreview other;
    // Freeing the report hides each window and detaches its control, but leaves deletion to the
    // posted deferred deletes.
    report.reset();
    for (size_t i = 0; i < windows.size(); ++i) {
        ASSERT_FALSE(windows[i].isNull()) << i;
        EXPECT_EQ(previews[i]->Report(), nullptr) << i;
        EXPECT_EQ(previews[i]->PreviewPages(), nullptr) << i;
        EXPECT_FALSE(windows[i]->isVisible()) << i;
    }
    processPostedEvents();
    for (const QPointer<QWidget>& w : windows)
        EXPECT_TRUE(w.isNull());

    // The same for a control the host attached.
    makeReport();
    // A control attached by the host is detached, not deleted, when the report goes.
    report->SetPreview(&other);
    report.reset();
    EXPECT_EQ(other.Report(), nullptr);
    EXPECT_EQ(other.PreviewPages(), nullptr);
}

TEST(ModalWindow, ClosingTheDialogAsksTheWindowAndTheWindowsHidingEndsIt)
{
    // A window that refuses to close while Busy.
    struct TBusyWindow : QWidget
    {
        // Ignoring the close event keeps the window open, and with it the dialog holding it.
        bool Busy = true;
        void closeEvent(QCloseEvent* Event) override
        {
            if (Busy)
                Event->ignore();
            else
                Event->accept();
        }
    };
    QWidget parent;
    auto* window = new TBusyWindow;
    // A child with the Qt::Window flag, so pgnShowWindowModal must restore both its parent and its
    // window status afterwards.
    window->setParent(&parent, Qt::Window);
    window->setWindowTitle("Busy window");
    window->resize(321, 123);
    QStringList seen;
    // The hook plays the dialog: it sees the window's title and that the window is now the
    // dialog's child; the first close is refused while Busy, and the second hides the dialog.
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        seen << d.windowTitle() << QString::number(window->parentWidget() == &d);
        // As the dialog's own event loop would show it.
        d.show();
        d.close();
        seen << QString::number(d.isVisible());
        window->Busy = false;
        d.close();
        seen << QString::number(d.isVisible());
        return mrOk;
    });
    // The hook's answer is what pgnShowWindowModal returns.
    EXPECT_EQ(pgnShowWindowModal(*window), mrOk);
    EXPECT_EQ(seen, QStringList({"Busy window", "1", "1", "0"}));
    // The window is back where it was, as a window of its own.
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReportRun, DataSetsTheHostGaveTheReportStayTheSameObjectsThroughBuilds)
{
    // One made with the report as owner, one with the host's owner; both listed, one the report's.
    auto* owned = new TpgnUserDataSet(report.get());
    owned->SetName("Items");
    owned->SetUserName("Items");
    TpgnUserDataSet hosted(nullptr);
    hosted.SetName("Extra");
    hosted.SetUserName("Extra");
    report->DataSets()->Add(owned);
    report->DataSets()->Add(&hosted);
    report->EnabledDataSets()->Add(owned);
    report->SetDataSet(owned);
    // Three builds, each restoring the template afterwards, must keep the same objects, both
    // lists, the current data set and the owner.
    for (int build = 1; build <= 3; ++build) {
        EXPECT_EQ(prepare(true), "") << build;
        ASSERT_EQ(report->DataSets()->Count(), 2) << build;
        EXPECT_EQ(report->DataSets()->Items(0)->DataSet(), owned) << build;
        EXPECT_EQ(report->DataSets()->Items(1)->DataSet(), &hosted) << build;
        ASSERT_EQ(report->EnabledDataSets()->Count(), 1) << build;
        EXPECT_EQ(report->EnabledDataSets()->Items(0)->DataSet(), owned) << build;
        EXPECT_EQ(report->DataSet(), owned) << build;
        EXPECT_EQ(report->FindObject("Items"), owned) << build;
        EXPECT_EQ(owned->Owner(), report.get()) << build;
        // The rest of the report was still loaded back.
        EXPECT_NE(report->FindObject("Memo1"), nullptr) << build;
    }
}

TEST_F(ReportRun, DataSetsFreedOutsideTheReportKeepTheirNamesInItsListsAndABuildReportsThem)
{
    // The host's data sets, none of them the report's: the report is not told when they go.
    auto hostDataSet = [](const QString& Name) {
        // Made with no owner, so the report is not told when one is deleted.
        auto* ds = new TpgnUserDataSet(nullptr);
        ds->SetName(Name);
        return ds;
    };
    // Lists each item's name, with a leading "-" when its data set pointer is gone, e.g. "-Gone"
    // after delete gone.
    auto names = [](TpgnReportDataSets* List) {
        QStringList result;
        for (int i = 0; i < List->Count(); ++i)
            result << (List->Items(i)->DataSet() ? "" : "-") + List->Items(i)->DataSetName();
        return result;
    };
    std::unique_ptr<TpgnUserDataSet> kept(hostDataSet("Kept"));
    auto* gone = hostDataSet("Gone");
    auto* brief = hostDataSet("Brief");
    for (TpgnReportDataSets* list : {report->DataSets(), report->EnabledDataSets()}) {
        list->Add(gone);
        list->Add(kept.get());
        list->Add(brief);
    }
    // Deleting Gone leaves its item in both lists, with its name and no data set.
    delete gone;
    EXPECT_EQ(names(report->DataSets()), QStringList({"-Gone", "Kept", "Brief"}));
    // A data set freed before the build is a missing one, as in a template loaded without it.
    bool result = true;
    // The build reports it as missing and adds no pages, and both lists keep the item.
    EXPECT_EQ(prepare(true, &result), ErrorsHead + "Dataset \"Gone\" does not exist\n");
    EXPECT_FALSE(result);
    EXPECT_EQ(pages().Pages, 0);
    for (TpgnReportDataSets* list : {report->DataSets(), report->EnabledDataSets()})
        EXPECT_EQ(names(list), QStringList({"-Gone", "Kept", "Brief"}));

    // One made again under the name is what the next build binds; one freed during that build is
    // not bound again to anything, and the build after it reports it.
    std::unique_ptr<TpgnUserDataSet> again(hostDataSet("Gone"));
    // again is found by name at the next build; brief is deleted inside that build, so its item
    // ends unbound.
    engine().Action = [&](TpgnReport&) { delete brief; };
    EXPECT_EQ(prepare(true, &result), "");
    EXPECT_TRUE(result);
    for (TpgnReportDataSets* list : {report->DataSets(), report->EnabledDataSets()}) {
        EXPECT_EQ(names(list), QStringList({"Gone", "Kept", "-Brief"}));
        // The rebound item points at the new object under the old name.
        EXPECT_EQ(list->Items(0)->DataSet(), again.get());
    }
    engine().Action = nullptr;
    // Brief, deleted during the previous build, is now reported as missing.
    EXPECT_EQ(prepare(true, &result), ErrorsHead + "Dataset \"Brief\" does not exist\n");

    // A saved template names every item, as the report holds them; read back beside the same data
    // sets, it holds what the report holds.
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    // Saving keeps every item, bound or not.
    report->SaveToStream(saved);
    EXPECT_EQ(names(report->DataSets()), QStringList({"Gone", "Kept", "-Brief"}));
    TpgnReport reread(nullptr);
    saved.close();
    saved.open(QIODevice::ReadOnly);
    // Loading binds items by name to existing data sets: Gone to again, Kept to kept, and Brief to
    // nothing.
    reread.LoadFromStream(saved);
    EXPECT_EQ(names(reread.DataSets()), QStringList({"Gone", "Kept", "-Brief"}));
    EXPECT_EQ(reread.DataSets()->Items(0)->DataSet(), again.get());
    EXPECT_EQ(reread.DataSets()->Items(1)->DataSet(), kept.get());
}
