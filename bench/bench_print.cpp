// Printing 1,000 prepared pages (a header, 40 rows of three memos, a footer) to a PDF file through
// the Qt printer.

#include "bench/BenchPreparedPages.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

constexpr int kPages = 1000;
constexpr int kRows = 40;

class TPdfPrinters : public TpgnCustomPrinters
{
public:
    void FillPrinters() override { AddPrinter(std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString())); }
};

// The report printed: the benchmarks' prepared pages, without picture and outline.
benchsupport::BuiltPages makeBuilt()
{
    benchsupport::BuiltPages r = benchsupport::makeBuiltPages(kPages, kRows, false);
    r.Report->EngineOptions()->SetNewSilentMode(simSilent);
    return r;
}

QString fileName()
{
    return QDir::temp().filePath(QStringLiteral("bench_print.pdf"));
}

void BM_PrintToPdf(benchmark::State& state)
{
    benchsupport::BuiltPages b = makeBuilt();
    TpgnPrintOptions* options = b.Report->PrintOptions();
    options->SetShowDialog(false);
    options->SetPrnOutFileName(fileName());
    for (auto _ : state) {
        if (!b.Pages->Print())
            state.SkipWithError("printing failed");
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["fileMB"] = static_cast<double>(QFile(fileName()).size()) / 1e6;
    b.Pages->SetEngine(nullptr);
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnEngineInitialize();
    auto saved = pgnReplacePrinters(pgnCreatePrinters<TPdfPrinters>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pgnReplacePrinters(std::move(saved));
    QFile::remove(fileName());
    return 0;
}
