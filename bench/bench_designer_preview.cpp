// The designer's share of Preview on a template of 10,000 objects (one page of 500 data bands of 20
// texts with their own font, frame and display format): the script prepared, the snapshot taken and
// loaded back, the tabs, object lists and inspector reloaded. The preview window is answered at once,
// so the build itself is not measured.

#include "bench/BenchReport10000.h"
#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClass.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void fill(TpgnReport& Report)
{
    Report.EngineOptions()->SetNewSilentMode(simSilent);
    // The preview window comes up before the build, and is answered at once: the build is not timed.
    Report.SetOldStyleProgress(false);
    auto* data = new TpgnDataPage(&Report);
    data->SetName(QStringLiteral("Data"));
    addPageOf10000Objects(Report);
}

void BM_DesignerPreviewOf10000Objects(benchmark::State& State)
{
    QTemporaryDir dir;
    TpgnReport report(nullptr);
    report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
    fill(report);
    TpgnDesignerForm form(nullptr, &report);
    form.FormShow(&form);
    platform::ScopedModalDialogHook answered([](QDialog&) { return mrCancel; });
    for (auto _ : State)
        form.PreviewCmdExecute();
    State.counters["undo"] = form.UndoBuffer()->UndoCount();
}
BENCHMARK(BM_DesignerPreviewOf10000Objects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnDesignProgramInitialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
