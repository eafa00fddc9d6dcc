// Large selections in the designer window, shown offscreen at 1280 x 800, on a page holding 1,000
// or 5,000 text objects (the argument), each step timed with the repaints it schedules (the
// counters split the last run between the command and the repaints):
// - Select All from the page selected (the surface, inspector and both trees follow);
// - one keyboard nudge of all of them (Ctrl+Right pressed and released: the move, the undo
//   snapshot and the refreshes of the modification);
// - Undo of that nudge (the snapshot of the redo side, the reload and the refreshes).

#include "bench/BenchMain.h"
#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr double mm = 3.77953;

struct Window
{
    explicit Window(int Texts)
    {
        pgnDesignProgramInitialize();
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report);
        form->FormShow(form.get());
        form->resize(1280, 800);
        form->show();
        // Texts of 6 x 5 mm in rows of 25 on the page, as many rows as they need.
        auto* page = dynamic_cast<TpgnReportPage*>(form->Page());
        page->SetPaperHeight(std::max(297.0, (Texts / 25 + 1) * 6.0 + 20));
        for (int i = 0; i < Texts; ++i) {
            auto* memo = new TpgnMemoView(page);
            memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
            memo->SetBounds((i % 25) * 7 * mm, (i / 25) * 6 * mm, 6 * mm, 5 * mm);
            memo->SetText(QStringLiteral("Text %1").arg(i + 1));
        }
        form->ReloadPages(1);
        form->SetModified(false);
        settle();
    }

    TpgnDesignerWorkspace& ws() { return *form->Workspace(); }

    // Runs what a step scheduled: repaints and deferred layouts.
    static void settle() { QApplication::processEvents(); }

    void selectPage()
    {
        form->SelectedObjects().assign(1, form->Page());
        form->OnSelectionChanged(form.get());
        settle();
    }

    void selectAll() { form->SelectAllCmdExecute(); }

    // Ctrl+Right (or Left) pressed and released on the surface, through the window's key filter.
    void nudge(bool Right)
    {
        const int key = Right ? Qt::Key_Right : Qt::Key_Left;
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(&ws(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
        QApplication::sendEvent(&ws(), &release);
    }

    // Keeps the undo list short: every nudge adds a snapshot of the whole report.
    void trimUndo()
    {
        TpgnUndoBuffer& undo = *form->UndoBuffer();
        if (undo.UndoCount() > 4) {
            undo.ClearUndo();
            undo.AddUndo(&report);
        }
        undo.ClearRedo();
    }

    QTemporaryDir dir;
    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> form;
};

// Runs Step and the repaints it scheduled; the counters split the last run's time between them.
template <class F> void timedStep(benchmark::State& State, F&& Step)
{
    QElapsedTimer timer;
    timer.start();
    Step();
    const qint64 command = timer.nsecsElapsed();
    Window::settle();
    State.counters["command_ms"] = static_cast<double>(command) / 1e6;
    State.counters["repaint_ms"] = static_cast<double>(timer.nsecsElapsed() - command) / 1e6;
}

void BM_SelectAll(benchmark::State& State)
{
    Window w(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        w.selectPage();
        State.ResumeTiming();
        timedStep(State, [&] { w.selectAll(); });
    }
    State.counters["selected"] = static_cast<double>(w.form->SelectedObjects().size());
}
BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Nudge(benchmark::State& State)
{
    Window w(static_cast<int>(State.range(0)));
    w.selectAll();
    Window::settle();
    bool right = true;
    for (auto _ : State) {
        timedStep(State, [&] { w.nudge(right); });
        right = !right;
        State.PauseTiming();
        w.trimUndo();
        State.ResumeTiming();
    }
    State.counters["selected"] = static_cast<double>(w.form->SelectedObjects().size());
}
BENCHMARK(BM_Nudge)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UndoNudge(benchmark::State& State)
{
    Window w(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        w.trimUndo();
        w.selectAll();
        w.nudge(true);
        Window::settle();
        State.ResumeTiming();
        timedStep(State, [&] { w.form->UndoCmdExecute(); });
    }
    State.counters["undo_entries"] = static_cast<double>(w.form->UndoBuffer()->UndoCount());
}
BENCHMARK(BM_UndoNudge)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
