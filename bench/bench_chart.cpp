// Charts: a report over 100,000 records with a band-data bar series and a DB-data line series
// against the same report without the chart; rendering and refilling series of 10,000 points; the
// top-N cut over 10,000 points with ties, texts that are no numbers and short columns.

#include "bench/BenchMain.h"
#include "chart/Chart.h"
#include "chart/ChartRegistry.h"
#include "engine/pgnEngineInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/chart/pgnChart.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

namespace {

// Records in the data set that the report runs over.
constexpr int kRecords = 100000;
// Points in each series for the render, refill and top-N benchmarks.
constexpr int kPoints = 10000;

// The report BM_ReportBuild prepares: a master band over a user data set and, when asked, a
// summary band holding a chart with two series.
struct ChartReport
{
    std::vector<QStringList> Values;
    // This is declared before Report, so it is destroyed after the report that lists it in its
    // data sets.
    std::unique_ptr<TpgnUserDataSet> DataSet = std::make_unique<TpgnUserDataSet>(nullptr);
    std::unique_ptr<TpgnReport> Report;

    explicit ChartReport(bool WithChart)
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
        for (int r = 0; r < kRecords; ++r)
            Values.push_back({QStringLiteral("Item %1").arg(r), QString::number((r * 7919) % 1000)});
        Report = testsupport::silentReport();
        TpgnReportPage* page = testsupport::addA4Page(Report.get());
        testsupport::answerFromTable(DataSet.get(), QStringLiteral("DS"), {QStringLiteral("Name"), QStringLiteral("Amount")},
                                     Values);
        Report->DataSets()->Add(DataSet.get());
        auto* band = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 20, 20);
        band->SetDataSet(DataSet.get());
        // Without the chart, the report ends here and gives the baseline for the comparison.
        if (!WithChart)
            return;
        auto* summary = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary1"), 320, 60);
        auto* chart = new TpgnChartView(summary);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(0, 0, 600, 300);
        chart->AddSeries(csBar);
        chart->AddSeries(csLine);
        TpgnSeriesItem* bars = chart->SeriesData()->GetSeries(0);
        // The bars are tied to MasterData1 through dtBandData. The line below is tied to the data
        // set itself through dtDBData. Both read Name as source 1 and Amount as source 2.
        bars->SetDataType(dtBandData);
        bars->SetDataBand(band);
        bars->SetSource(1, QStringLiteral("DS.\"Name\""));
        bars->SetSource(2, QStringLiteral("DS.\"Amount\""));
        TpgnSeriesItem* line = chart->SeriesData()->GetSeries(1);
        line->SetDataType(dtDBData);
        line->SetDataSet(DataSet.get());
        line->SetSource(1, QStringLiteral("DS.\"Name\""));
        line->SetSource(2, QStringLiteral("DS.\"Amount\""));
    }
};

void BM_ReportBuild(benchmark::State& State)
{
    // A range of 0 builds the report without the chart and any other value builds it with the
    // chart. The setup stays outside the timed loop.
    ChartReport r(State.range(0) != 0);
    for (auto _ : State)
        benchmark::DoNotOptimize(r.Report->PrepareReport());
    State.SetLabel(State.range(0) ? "with chart" : "without chart");
}
// Each argument runs just three iterations, since one build goes over 100,000 records.
BENCHMARK(BM_ReportBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A series item holding 10,000 gathered points.
TpgnSeriesItem* filledItem(TpgnChartView& View, int Kind)
{
    View.AddSeries(Kind);
    TpgnSeriesItem* item = View.SeriesData()->GetSeries(0);
    for (int i = 0; i < kPoints; ++i) {
        // Source 1 gets the label and source 2 a value from 0.5 to 999.5. For example, i = 1 gives
        // 919.5.
        item->AppendValue(1, QStringLiteral("P%1").arg(i));
        item->AppendValue(2, QString::number((i * 7919) % 1000 + 0.5));
    }
    return item;
}

void BM_Render(benchmark::State& State)
{
    chartRegisterStandardSeries();
    TpgnChartView view(nullptr);
    // The range is the series kind, csBar or csLine. The points are gathered and filled once, so
    // the loop times only rendering.
    TpgnSeriesItem* item = filledItem(view, static_cast<int>(State.range(0)));
    item->FillSeries(view.Chart()->Series(0));
    for (auto _ : State)
        benchmark::DoNotOptimize(view.Chart()->render(QSize(1000, 600)));
    State.SetLabel(State.range(0) == csBar ? "bars" : "line");
}
BENCHMARK(BM_Render)->Arg(csBar)->Arg(csLine)->Unit(benchmark::kMillisecond);

void BM_Refill(benchmark::State& State)
{
    chartRegisterStandardSeries();
    TpgnChartView view(nullptr);
    TpgnSeriesItem* item = filledItem(view, static_cast<int>(State.range(0)));
    for (auto _ : State)
        item->FillSeries(view.Chart()->Series(0));
    State.SetLabel(State.range(0) == csBar ? "bars" : "line");
}
BENCHMARK(BM_Refill)->Arg(csBar)->Arg(csLine)->Unit(benchmark::kMillisecond);

void BM_TopN(benchmark::State& State)
{
    // Of the six lists, only the first three are filled: labels, values and a shorter X column.
    // The rest stay empty.
    std::array<rtl::StringList, 6> source;
    for (int i = 0; i < kPoints; ++i) {
        source[0].Add(QStringLiteral("P%1").arg(i));
        // Ties every few points and now and then a text that is no number, which sorts as 0: above
        // the negative values, so kept in the top and not summed (summing it would raise).
        source[1].Add(i % 97 == 0 ? QStringLiteral("n/a") : QString::number(-1 - (i * 31) % 500));
        if (i < kPoints / 2)
            source[2].Add(QString::number(i)); // a short X column
    }
    TpgnSeriesItem item;
    // The top-N count is set once and each iteration cuts fresh copies of the lists.
    item.SetTopN(200);
    for (auto _ : State) {
        // Copying the lists is kept out of the timing. The copies are needed so that every cut
        // starts from the same uncut lists.
        State.PauseTiming();
        std::array<rtl::StringList, 6> lists;
        for (int k = 0; k < 3; ++k)
            lists[static_cast<size_t>(k)].Assign(source[static_cast<size_t>(k)]);
        State.ResumeTiming();
        item.MakeTopN(lists);
        benchmark::DoNotOptimize(lists);
    }
}
BENCHMARK(BM_TopN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs the selected benchmarks under an offscreen QGuiApplication.
    return benchsupport::runBenchmarks<QGuiApplication>(argc, argv);
}
