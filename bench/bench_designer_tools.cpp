// The designer window's alignment tool on a full page: Align Lefts on 200 selected of 1,000 text
// objects (50 bands of 20), with everything the window does after it (undo snapshot, surface,
// inspector and tool-bar refreshes). The window runs offscreen.

#include "bench/BenchMain.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

void BM_AlignLefts200Of1000(benchmark::State& State)
{
    pgnDesignProgramInitialize();
    QTemporaryDir dir;
    TpgnReport report(nullptr);
    report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
    auto* data = new TpgnDataPage(&report);
    data->SetName(QStringLiteral("Data"));
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    page->SetLargeDesignHeight(true);
    for (int b = 0; b < 50; ++b) {
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
        band->SetBounds(0, b * 100, 718, 80);
        for (int i = 0; i < 20; ++i) {
            auto* memo = new TpgnMemoView(band);
            memo->SetName(QStringLiteral("Memo%1_%2").arg(b).arg(i));
            memo->SetBounds((i % 10) * 70, (i / 10) * 30, 66, 14);
            memo->SetText(QStringLiteral("Text %1 [Value]").arg(i));
        }
    }
    TpgnDesignerForm form(nullptr, &report);
    form.FormShow(&form);
    form.resize(988, 610);
    std::vector<TpgnComponent*> selection;
    for (int b = 0; b < 10; ++b)
        for (int i = 0; i < 20; ++i)
            selection.push_back(report.FindObject(QStringLiteral("Memo%1_%2").arg(b).arg(i)));
    int round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The reference object moves each round, so every round changes all 199 others.
        selection.front()->SetLeft(10 + (round++ % 2) * 5);
        form.SelectedObjects() = selection;
        form.OnSelectionChanged(nullptr);
        State.ResumeTiming();
        form.AlignLeftsBClick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AlignLefts200Of1000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
