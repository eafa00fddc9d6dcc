// The designer window offscreen, in centimetres on the 1 mm grid:
// - 1,000 text objects inserted one by one as the user draws them (arming, press, release, the
//   new object, its snapshot and the refreshes), reporting the last insertion (onto the
//   1,000-object page), the whole run and the snapshots' memory;
// - the selection switched by a click between two groups of 200 of 1,000 objects;
// - one mouse-move step dragging 200 selected of 1,000 objects with 20 guides shown (guide and
//   alignment checks included, painting excluded).

#include "bench/BenchMain.h"
#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/pgnDesignerInit.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/window/pgnDesgn.h"
#include "engine/pgnEngineInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/pgnObjectsInit.h"
#include "preview/pgnPreviewInit.h"
#include "script/kt_init.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr double mm = 3.77953;

struct Window
{
    Window()
    {
        pgnModelInitialize();
        pgnEngineInitialize();
        ktInitialize();
        pgnPreviewInitialize();
        pgnObjectsInitialize();
        pgnDesignerInitialize();
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report);
        form->FormShow(form.get());
        form->SetUnits(duCM);
    }

    TpgnDesignerWorkspace& ws() { return *form->Workspace(); }
    TpgnReportPage* page() { return dynamic_cast<TpgnReportPage*>(form->Page()); }

    // Draws one text at (X, Y), surface pixels.
    void insert(double X, double Y)
    {
        const TpgnPoint size = form->GetDefaultObjectSize();
        ws().SetInsertion(&TpgnMemoView::staticClassInfo(), size.X, size.Y, 0);
        ws().MouseMove(Qt::NoModifier, X + 2, Y + 2);
        ws().MouseDown(Qt::LeftButton, Qt::NoModifier, X + 2, Y + 2);
        ws().MouseUp(Qt::LeftButton, Qt::NoModifier, X + 2, Y + 2);
    }

    // 1,000 texts in a grid of 25 columns on the page; the first Groups x 200 in groups 1, 2 ...
    void fill(int Groups)
    {
        for (int i = 0; i < 1000; ++i) {
            auto* memo = new TpgnMemoView(page());
            memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
            memo->SetBounds((i % 25) * 7 * mm, (i / 25) * 6 * mm, 6 * mm, 5 * mm);
            if (i < Groups * 200)
                memo->SetGroupIndex(i / 200 + 1);
        }
        form->ReloadPages(1);
    }

    QTemporaryDir dir;
    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> form;
};

void BM_InsertThousandTexts(benchmark::State& State)
{
    for (auto _ : State) {
        Window w;
        QElapsedTimer all;
        all.start();
        qint64 last = 0;
        for (int i = 0; i < 1000; ++i) {
            QElapsedTimer one;
            one.start();
            w.insert((i % 25) * 7 * mm, (i / 25) * 6 * mm);
            last = one.nsecsElapsed();
        }
        State.counters["all_s"] = static_cast<double>(all.nsecsElapsed()) / 1e9;
        State.counters["last_ms"] = static_cast<double>(last) / 1e6;
        qint64 bytes = 0;
        TpgnUndoBuffer* undo = w.form->UndoBuffer();
        for (int i = 0; i < undo->UndoCount(); ++i)
            bytes += undo->UndoSnapshot(i).size();
        State.counters["snapshots_MB"] = static_cast<double>(bytes) / 1e6;
        State.counters["last_snapshot_kB"] = static_cast<double>(undo->UndoSnapshot(undo->UndoCount() - 1).size()) / 1e3;
        State.counters["objects"] = static_cast<double>(w.page()->AllObjects().size());
    }
}
BENCHMARK(BM_InsertThousandTexts)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SwitchGroupByClick(benchmark::State& State)
{
    Window w;
    w.fill(2);
    // The first text of each group, clicked alternately.
    const double y2 = (200 / 25) * 6 * mm;
    int turn = 0;
    for (auto _ : State) {
        const double y = (turn++ % 2 ? y2 : 0) + 2 * mm + 2;
        w.ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 3 * mm + 2, y);
        w.ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 3 * mm + 2, y);
    }
    State.counters["selected"] = static_cast<double>(w.form->SelectedObjects().size());
}
BENCHMARK(BM_SwitchGroupByClick)->Unit(benchmark::kMillisecond);

void BM_DragStepWithGuides(benchmark::State& State)
{
    Window w;
    w.fill(1);
    for (int g = 0; g < 10; ++g) {
        w.page()->HGuides().Add(QString::number(50 + g * 61.3));
        w.page()->VGuides().Add(QString::number(40 + g * 67.1));
    }
    w.ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 3 * mm + 2, 2 * mm + 2);
    int step = 0;
    for (auto _ : State) {
        const double d = (step++ % 2 ? 0 : 1) * mm;
        w.ws().MouseMove(Qt::NoModifier, 3 * mm + d + 2, 2 * mm + d + 2);
    }
    w.ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 3 * mm + 2, 2 * mm + 2);
    State.counters["selected"] = static_cast<double>(w.form->SelectedObjects().size());
}
BENCHMARK(BM_DragStepWithGuides)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
