// The preview control on a prepared report of 10,000 pages: opening the file until its first page
// is painted, and scrolling onto pages not drawn yet (rebuild, draw, paint).

#include "bench/BenchPreparedPages.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassReport.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewInit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int kPages = 10000;
constexpr int kRows = 40;

QString fileName()
{
    return QDir::temp().filePath(QStringLiteral("bench_viewer.qpg"));
}

// Written by a process of its own, so that the viewer starts from the heap a new process has.
void ensureFile()
{
    static bool done = false;
    if (done)
        return;
    QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-qpg")});
    done = true;
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Viewer
{
    Viewer()
    {
        Report = std::make_unique<TpgnReport>(nullptr);
        Preview = std::make_unique<TpgnPreview>();
        Preview->SetReport(Report.get());
        Preview->SetPreviewPages(Report->PreviewPages());
        Preview->resize(1000, 800);
        Preview->show();
        QCoreApplication::processEvents();
    }
    ~Viewer()
    {
        Preview.reset();
        Report.reset();
    }
    void Paint() { Preview->Workspace()->viewport()->repaint(); }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<TpgnPreview> Preview;
};

// From an empty preview to the first page painted.
void BM_OpenUntilFirstPagePainted(benchmark::State& state)
{
    ensureFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = std::make_unique<Viewer>();
        state.ResumeTiming();
        viewer->Preview->LoadFromFile(fileName());
        viewer->Paint();
        state.PauseTiming();
        if (viewer->Preview->PageCount() != kPages)
            state.SkipWithError("the file did not load");
        viewer.reset();
        state.ResumeTiming();
    }
    state.counters["peakRSS_MB"] = peakRssMB();
}
BENCHMARK(BM_OpenUntilFirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Each step shows a page never drawn before at zoom 1: the page is rebuilt, drawn into its page
// bitmap and painted, with the pages around it that come into view.
void BM_ScrollOntoNewPage(benchmark::State& state)
{
    ensureFile();
    Viewer viewer;
    viewer.Preview->LoadFromFile(fileName());
    viewer.Preview->SetZoom(1);
    viewer.Paint();
    int page = 1;
    for (auto _ : state) {
        page = page + 7 > kPages ? 1 : page + 7;
        viewer.Preview->SetPageNo(page);
        viewer.Paint();
    }
    state.counters["peakRSS_MB"] = peakRssMB();
}
BENCHMARK(BM_ScrollOntoNewPage)->Unit(benchmark::kMillisecond)->Iterations(200);

// Scrolling by 100 pixels at a time through pages not drawn yet, as the wheel or the bar does.
void BM_ScrollByWheelSteps(benchmark::State& state)
{
    ensureFile();
    Viewer viewer;
    viewer.Preview->LoadFromFile(fileName());
    viewer.Preview->SetZoom(1);
    viewer.Preview->SetPageNo(2000);
    viewer.Paint();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i)
            viewer.Preview->MouseWheelScroll(-1);
        viewer.Paint();
    }
    state.counters["pagesPassed"] = viewer.Preview->PageNo() - 2000;
}
BENCHMARK(BM_ScrollByWheelSteps)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnPreviewInitialize();
    if (argc > 1 && QByteArray(argv[1]) == "--make-qpg") {
        benchsupport::BuiltPages built = benchsupport::makeBuiltPages(kPages, kRows);
        built.Pages->SaveToFile(fileName());
        built.Pages->SetEngine(nullptr);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(fileName());
    return 0;
}
