#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesOutput.h"
#include "model/pgnClass.h"
#include "model/pgnPrinter.h"
#include "preview/pgnPreviewInit.h"
#include "preview/pgnProgress.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/RecordingCanvas.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The progress windows open now.
QList<TpgnProgress*> openWindows()
{
    QList<TpgnProgress*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TpgnProgress*>(w); p && p->isVisible())
            found << p;
    return found;
}

// A physical printer that logs the documents and the pages drawn on it.
class TLogPrinter : public TpgnCustomPrinter
{
public:
    explicit TLogPrinter(QStringList& Log) : TpgnCustomPrinter(QStringLiteral("Log"), QString()), FLog(Log)
    {
        FDPI = QPoint(96, 96);
    }
    void Init() override
    {
        FInitialized = true;
        StorePaper(9, 0, 0, poPortrait);
    }
    void Abort() override { FLog << QStringLiteral("Abort"); }
    void BeginDoc() override
    {
        FLog << QStringLiteral("BeginDoc");
        FCanvas = &FRec;
    }
    void BeginPage() override { FRec.clearLog(); }
    void EndDoc() override { FLog << QStringLiteral("EndDoc"); }
    void EndPage() override
    {
        for (const QString& line : FRec.log()) {
            const auto m = QRegularExpression(QStringLiteral("\\bP(\\d+)\\b")).match(line);
            if (m.hasMatch())
                FLog << QStringLiteral("page ") + m.captured(1);
        }
    }
    void SetViewParams(int APaperSize, double W, double H, TPrinterOrientation O) override
    {
        StorePaper(APaperSize, W, H, O);
    }
    void SetPrintParams(int APaperSize, double W, double H, TPrinterOrientation O, int, int, int) override
    {
        StorePaper(APaperSize, W, H, O);
    }

private:
    QStringList& FLog;
    testsupport::RecordingCanvas FRec;
};

class TLogPrinters : public TpgnCustomPrinters
{
public:
    explicit TLogPrinters(QStringList& Log) : FLog(Log) {}
    void FillPrinters() override { AddPrinter(std::make_unique<TLogPrinter>(FLog)); }

private:
    QStringList& FLog;
};

class ProgressReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pgnPreviewInitialize();
        Report = std::make_unique<TpgnReport>(nullptr);
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Report->PrintOptions()->SetShowDialog(false);
    }
    void TearDown() override
    {
        if (Pages())
            Pages()->SetEngine(nullptr);
        Report.reset();
        if (Saved)
            pgnReplacePrinters(std::move(Saved));
        EXPECT_TRUE(openWindows().isEmpty());
    }
    TpgnPreviewPages* Pages() const
    {
        return Report ? dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()) : nullptr;
    }
    // Count A4 pages reading P1, P2, ... and the recording printer as the current one.
    void preparePages(int Count)
    {
        Saved = pgnReplacePrinters(pgnCreatePrinters<TLogPrinters>(Log));
        Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
        Engine->SetFinalPass(true);
        Pages()->SetEngine(Engine.get());
        auto* page = new TpgnReportPage(Report.get());
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperSize(9);
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 40, 400, 40);
        auto* memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(20, 10, 200, 20);
        // Building shows no window in this report.
        Report->SetOldStyleProgress(false);
        Engine->SetRunning(true);
        Pages()->Initialize();
        Pages()->AddSourcePage(page);
        Pages()->BeginPass();
        for (int p = 1; p <= Count; ++p) {
            Pages()->AddPage(page);
            memo->SetText(QStringLiteral("P%1").arg(p));
            Pages()->AddObject(band);
        }
        Pages()->Finish();
        Engine->SetRunning(false);
        Report->SetOldStyleProgress(true);
    }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
    std::unique_ptr<TpgnCustomPrinters> Saved;
    QStringList Log;
};

} // namespace

TEST_F(ProgressReport, WindowShowsTheMessageWithoutBarAndGoesAtTheEnd)
{
    Report->InternalOnProgressStart(ptExporting);
    ASSERT_EQ(openWindows().size(), 1);
    TpgnProgress* w = openWindows().first();
    EXPECT_TRUE(w->CancelB->isVisible());
    EXPECT_EQ(w->CancelB->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(w->Bar->isVisible());
    EXPECT_FALSE(w->ShowProgress());
    EXPECT_EQ(w->LMessage->geometry(), QRect(16, 35, 237, 20));
    EXPECT_EQ(w->Message(), QString());
    EXPECT_EQ(w->Position(), 0);

    Report->InternalOnProgress(ptExporting, 7);
    EXPECT_EQ(w->LMessage->text(), QStringLiteral("Exporting page 7"));
    EXPECT_EQ(w->Position(), 0);
    Report->InternalOnProgress(ptExporting, 8);
    EXPECT_EQ(w->Message(), QStringLiteral("Exporting page 8"));
    EXPECT_FALSE(Report->Terminated());

    Report->InternalOnProgressStop(ptExporting);
    EXPECT_TRUE(openWindows().isEmpty());
}

// Not only at the next step, which a script looping in an event never reaches.
TEST_F(ProgressReport, EscInTheWindowTerminatesAtOnce)
{
    Report->InternalOnProgressStart(ptPrinting);
    ASSERT_EQ(openWindows().size(), 1);
    TpgnProgress* w = openWindows().first();
    w->reject();
    EXPECT_TRUE(Report->Terminated());
    Report->InternalOnProgress(ptPrinting, 2);
    EXPECT_TRUE(Report->Terminated());
    Report->InternalOnProgressStop(ptPrinting);
    EXPECT_TRUE(openWindows().isEmpty());
}

TEST_F(ProgressReport, PrintingShowsEachPageAndCancelStopsTheRun)
{
    preparePages(5);
    QStringList messages;
    TpgnProgress* window = nullptr;
    Report->SetOnProgress([&](TpgnReport*, TpgnProgressType, int Progress) {
        if (!window) {
            ASSERT_EQ(openWindows().size(), 1);
            window = openWindows().first();
        }
        // The text of the page before this one is still shown.
        messages << window->Message();
        // A click that waits in the queue, as the user's would: it runs at the report's event
        // pass of this page and stops the run before the next page.
        if (Progress == 2) {
            QMetaObject::invokeMethod(window->CancelB, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    EXPECT_TRUE(Pages()->Print());
    EXPECT_EQ(messages, QStringList({"", "Printing page 1"}));
    EXPECT_EQ(Log, QStringList({"BeginDoc", "page 1", "page 2", "Abort"}));
    EXPECT_TRUE(Report->Terminated());
    EXPECT_TRUE(openWindows().isEmpty());
}

TEST_F(ProgressReport, PrintingWithoutCancelRunsToTheEnd)
{
    preparePages(3);
    EXPECT_TRUE(Pages()->Print());
    EXPECT_EQ(Log, QStringList({"BeginDoc", "page 1", "page 2", "page 3", "EndDoc"}));
    EXPECT_FALSE(Report->Terminated());
    // With the window switched off nothing is shown, and the run is the same.
    Log.clear();
    Report->SetShowProgress(false);
    Report->SetOnProgress([](TpgnReport*, TpgnProgressType, int) { EXPECT_TRUE(openWindows().isEmpty()); });
    EXPECT_TRUE(Pages()->Print());
    EXPECT_EQ(Log, QStringList({"BeginDoc", "page 1", "page 2", "page 3", "EndDoc"}));
}

// A host runs the report from its own modal window (a dialog shown with exec()): the progress
// window belongs to that window, so a click on Cancel and Escape given to the progress window's
// QWindow, where Qt drops input to windows a modal window blocks, reach it and stop the work.
TEST_F(ProgressReport, AHostsModalWindowOwnsTheWindowWhichTakesTheInput)
{
    QDialog host;
    host.setWindowModality(Qt::ApplicationModal);
    host.resize(400, 300);
    host.show();
    QApplication::setActiveWindow(&host);
    QCoreApplication::processEvents();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        Report->SetTerminated(false);
        Report->InternalOnProgressStart(ptExporting);
        ASSERT_EQ(openWindows().size(), 1);
        TpgnProgress* w = openWindows().first();
        EXPECT_EQ(w->parentWidget(), &host);
        ASSERT_TRUE(w->windowHandle() && host.windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), host.windowHandle());
        if (escape)
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              w->CancelB->mapTo(w, w->CancelB->rect().center()));
        EXPECT_TRUE(Report->Terminated()) << "at once, before the next step";
        EXPECT_FALSE(w->isVisible());
        Report->InternalOnProgressStop(ptExporting);
    }
    host.hide();
    // An owner that goes during the work takes its progress window with it; the report's end of
    // the work is then harmless.
    auto owner = std::make_unique<QDialog>();
    owner->show();
    QApplication::setActiveWindow(owner.get());
    Report->InternalOnProgressStart(ptPrinting);
    ASSERT_EQ(openWindows().size(), 1);
    const QPointer<TpgnProgress> w = openWindows().first();
    EXPECT_EQ(w->parentWidget(), owner.get());
    owner.reset();
    EXPECT_TRUE(w.isNull());
    Report->InternalOnProgress(ptPrinting, 2);
    Report->InternalOnProgressStop(ptPrinting);
}
