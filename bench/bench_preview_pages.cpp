// The prepared-pages store with 10,000 pages: saving it, opening the file and drawing its first
// page (whole and partial loading), and drawing a page from the middle afterwards.

#include "bench/BenchPreparedPages.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnXML.h"
#include "platform/Canvas.h"
#include "tests/support/EngineStandIns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kPages = 10000;
constexpr int kRows = 40;

// The heap in use plus the blocks the XML reader keeps its items in.
size_t heapInUse()
{
    return mallinfo2().uordblks + pgnXMLBlockMemory();
}

QString fileName()
{
    return QDir::temp().filePath(QStringLiteral("bench_preview_pages.qpg"));
}

using Built = benchsupport::BuiltPages;

// The store, built once and kept while the benchmarks of saving run.
std::unique_ptr<Built>& builtStore()
{
    static std::unique_ptr<Built> b;
    if (!b)
        b = std::make_unique<Built>(benchsupport::makeBuiltPages(kPages, kRows));
    return b;
}

Built& built()
{
    return *builtStore();
}

// The saved file, written by a process of its own, so that opening starts from a heap as a new
// viewer process has it rather than from one full of the build's leftovers.
void ensureFile()
{
    static bool done = false;
    if (done)
        return;
    QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-qpg")});
    done = true;
}


// Opens the saved file in a new report and draws its first page into a page bitmap at zoom 1.
void openAndDraw(benchmark::State& state, bool Partial)
{
    ensureFile();
    TBitmap target(800, 1130);
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        auto report = std::make_unique<TpgnReport>(nullptr);
        auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
        state.ResumeTiming();
        if (Partial) {
            auto file = std::make_unique<QFile>(fileName());
            file->open(QIODevice::ReadOnly);
            pages->LoadFromStream(std::move(file), true);
        } else {
            pages->LoadFromFile(fileName());
        }
        pages->DrawPage(0, target.Canvas(), 1, 1, 0, 0);
        state.PauseTiming();
        heap = static_cast<double>(heapInUse() - before) / 1e6;
        report.reset();
        state.ResumeTiming();
    }
    state.counters["heapMB"] = heap;
}

void BM_OpenAndDrawFirstPage_LoadFromFile(benchmark::State& state)
{
    openAndDraw(state, false);
}
BENCHMARK(BM_OpenAndDrawFirstPage_LoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_OpenAndDrawFirstPage_Partial(benchmark::State& state)
{
    openAndDraw(state, true);
}
BENCHMARK(BM_OpenAndDrawFirstPage_Partial)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_StoreLoadOnly(benchmark::State& state)
{
    ensureFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto report = std::make_unique<TpgnReport>(nullptr);
        auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
        state.ResumeTiming();
        pages->LoadFromFile(fileName());
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The XML document alone reading the same file: what the store adds to a whole load is the rest.
void BM_DocumentLoadOnly(benchmark::State& state)
{
    ensureFile();
    for (auto _ : state) {
        TpgnXMLDocument doc;
        QFile file(fileName());
        file.open(QIODevice::ReadOnly);
        doc.LoadFromStream(file);
        state.PauseTiming();
        doc.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DocumentLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Page 5,000 of an opened file, rebuilt and drawn each time (both caches emptied before).
void BM_DrawPage5000(benchmark::State& state)
{
    ensureFile();
    auto report = std::make_unique<TpgnReport>(nullptr);
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());
    pages->LoadFromFile(fileName());
    TBitmap target(800, 1130);
    for (auto _ : state) {
        pages->ClearPageCache();
        pages->ClearPageBitmapCache();
        pages->DrawPage(4999, target.Canvas(), 1, 1, 0, 0);
    }
    state.counters["objects"] = static_cast<double>(pages->GetPage(4999)->AllObjects().size());
}
BENCHMARK(BM_DrawPage5000)->Unit(benchmark::kMillisecond);

// Last, so that the openings above start from the heap of a new process.
void BM_SaveToFile(benchmark::State& state)
{
    Built& b = built();
    for (auto _ : state)
        b.Pages->SaveToFile(fileName());
    state.counters["MB"] = static_cast<double>(QFileInfo(fileName()).size()) / 1e6;
    state.counters["pages"] = b.Pages->GetCount();
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnEngineInitialize();
    if (argc > 1 && QByteArray(argv[1]) == "--make-qpg") {
        built().Pages->SaveToFile(fileName());
        built().Pages->SetEngine(nullptr);
        builtStore().reset(); // before the application object goes
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (builtStore()) {
        built().Pages->SetEngine(nullptr);
        builtStore().reset();
    }
    QFile::remove(fileName());
    return 0;
}
