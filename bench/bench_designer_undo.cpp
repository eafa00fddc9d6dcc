// The designer's undo snapshot of a report of 1,000 objects (50 bands of 20 texts, 10 pictures
// of 200 x 200 kept in the shared picture cache), and its restore: loading the snapshot back
// into the report with the pictures taken from the cache. Reports the snapshot's size.

#include "bench/BenchMain.h"
#include "designer/controls/pgnDesgnCtrls.h"
#include "engine/pgnPictureCache.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace {

struct UndoReport
{
    UndoReport()
    {
        // Called before any model object is created.
        pgnModelInitialize();
        auto* page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        for (int b = 0; b < 50; ++b) {
            auto* band = new TpgnMasterData(page);
            band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
            band->SetBounds(0, b * 100, 718, 80);
            for (int i = 0; i < 20; ++i) {
                auto* memo = new TpgnMemoView(band);
                memo->SetName(QStringLiteral("Memo%1_%2").arg(b).arg(i));
                memo->SetBounds((i % 10) * 70, (i / 10) * 15, 66, 14);
                memo->SetText(QStringLiteral("Text %1 [Value]").arg(i));
            }
        }
        QImage img(200, 200, QImage::Format_ARGB32);
        for (int p = 0; p < 10; ++p) {
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    img.setPixel(x, y, qRgba(x + p, y, (x * y) & 255, 255));
            // The page holds only the 50 bands at this point, so object p is band p and each of
            // the first 10 bands gets one picture.
            auto* picture = new TpgnPictureView(page->Objects()[static_cast<size_t>(p)]);
            picture->SetName(QStringLiteral("Picture%1").arg(p + 1));
            picture->SetBounds(10, 40, 50, 50);
            picture->Picture()->Assign(img);
            // Each picture is registered in the cache that the undo buffer is given below.
            cache.AddPicture(picture);
        }
        undo.SetPictureCache(&cache);
    }

    TpgnReport report{nullptr};
    TpgnPictureCache cache;
    TpgnUndoBuffer undo;
};

void BM_Snapshot(benchmark::State& State)
{
    UndoReport r;
    for (auto _ : State) {
        r.undo.AddUndo(&r.report);
        State.PauseTiming();
        // Measured with the timer paused; the counter keeps the last round's size, and clearing
        // afterwards makes every round start from an empty undo list.
        State.counters["snapshot_bytes"] = static_cast<double>(r.undo.UndoSnapshot(0).size());
        r.undo.ClearUndo();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& State)
{
    UndoReport r;
    r.undo.AddUndo(&r.report);
    r.undo.AddUndo(&r.report);
    for (auto _ : State) {
        // Only the restore is timed; the paused AddUndo after it puts a snapshot back so the next
        // round has one to restore.
        r.undo.GetUndo(&r.report);
        State.PauseTiming();
        r.undo.AddUndo(&r.report);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
