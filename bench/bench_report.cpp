// Saving a template to memory and loading it back: one page of 500 data bands holding 20 text
// objects each (10,000 objects with their own font, a frame and a display format). Also a page of
// 8,000 bands deleted one by one, in the order they were made.

#include "bench/BenchMain.h"
#include "bench/BenchReport10000.h"
#include "model/pgnClass.h"

#include <QApplication>
#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Each call returns a new report, separately owned, with simSilent set and holding the
// 10,000-object page. No benchmark shares a report with another.
std::unique_ptr<TpgnReport> makeReport()
{
    auto report = std::make_unique<TpgnReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    addPageOf10000Objects(*report);
    return report;
}

// Writes the whole template into a local in-memory buffer and returns a copy of its bytes. The
// load benchmarks use this so every round reads the same saved text.
QByteArray saved(TpgnReport& Report)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    Report.SaveToStream(buffer);
    return buffer.data();
}

void BM_SaveTemplateOf10000Objects(benchmark::State& state)
{
    // Each benchmark initialises the model itself, so any one of them can run alone under a
    // filter.
    pgnModelInitialize();
    const std::unique_ptr<TpgnReport> report = makeReport();
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh buffer each round means bytes is the size of one saved template, not a running
        // total.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        report->SaveToStream(buffer);
        bytes = static_cast<size_t>(buffer.size());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveTemplateOf10000Objects)->Unit(benchmark::kMillisecond);

// Each round loads into a new report; freeing it is timed apart.
void BM_LoadTemplateOf10000Objects(benchmark::State& state)
{
    pgnModelInitialize();
    // The template is built and saved once, before timing starts. The temporary report is freed at
    // the end of this statement.
    const QByteArray bytes = saved(*makeReport());
    for (auto _ : state) {
        auto report = std::make_unique<TpgnReport>(nullptr);
        report->EngineOptions()->SetNewSilentMode(simSilent);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        report->LoadFromStream(buffer);
        // Any count other than the one the saved template yields marks the load as lossy.
        if (report->AllObjects().size() != 10502)
            state.SkipWithError("objects lost");
        // Freeing is left out of the load time. BM_FreeReportOf10000Objects measures it on its
        // own.
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadTemplateOf10000Objects)->Unit(benchmark::kMillisecond);

// Loading again into a report that holds the template, which clears it first.
void BM_ReloadTemplateOf10000Objects(benchmark::State& state)
{
    pgnModelInitialize();
    const QByteArray bytes = saved(*makeReport());
    // One report is reused for every round. The first round loads into an empty report, and each
    // later round replaces what the round before loaded.
    auto report = std::make_unique<TpgnReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        report->LoadFromStream(buffer);
    }
}
BENCHMARK(BM_ReloadTemplateOf10000Objects)->Unit(benchmark::kMillisecond);

void BM_FreeReportOf10000Objects(benchmark::State& state)
{
    pgnModelInitialize();
    for (auto _ : state) {
        // Building the report is paused, so only its destruction (the reset below) is timed.
        state.PauseTiming();
        std::unique_ptr<TpgnReport> report = makeReport();
        state.ResumeTiming();
        report.reset();
    }
}
BENCHMARK(BM_FreeReportOf10000Objects)->Unit(benchmark::kMillisecond);

void BM_DeleteBandsOneByOne(benchmark::State& state)
{
    pgnModelInitialize();
    // Set by Arg below, so 8,000 bands.
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Making the report, page and bands is left out of the time.
        state.PauseTiming();
        auto report = std::make_unique<TpgnReport>(nullptr);
        auto* page = new TpgnReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        std::vector<TpgnBand*> bands;
        for (int i = 0; i < count; ++i) {
            auto* band = new TpgnMasterData(page);
            band->SetName(QStringLiteral("MasterData%1").arg(i + 1));
            bands.push_back(band);
        }
        state.ResumeTiming();
        // Bands are deleted in the order they were made. Each delete has to take the band off the
        // page's objects, and the check below relies on that.
        for (TpgnBand* band : bands)
            delete band;
        state.PauseTiming();
        // The check runs while paused. Any band still listed means a delete left it in the page.
        if (!page->Objects().empty())
            state.SkipWithError("bands left");
        report.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteBandsOneByOne)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
