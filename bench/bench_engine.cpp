// The band engine preparing a list report over a user data set: page header and footer, a group
// header and footer every 20 records, four texts per row, SUM and COUNT in the group footer and
// SUM in the summary; one pass. Reported per run: milliseconds per 1,000 records and the growth
// of the heap's peak while building (sampled at every new page), with the file cache off and on.
// Also one long text with tags split over its pages, and templates of 1,000 to 10,000 texts
// printed once each, whose cost grows with the number of objects the build names and copies.

#include "bench/BenchReport10000.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnXML.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace {

// The heap in use plus the blocks the XML items live in.
size_t heapInUse()
{
    return mallinfo2().uordblks + pgnXMLBlockMemory();
}

TpgnMemoView* memo(TpgnComponent* Parent, const QString& Name, const QString& Text, double Left)
{
    auto* m = new TpgnMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(Left, 0, 160, 20);
    m->SetText(Text);
    return m;
}

template <class T> T* band(TpgnReportPage* Page, const QString& Name, double Top)
{
    auto* b = new T(Page);
    b->SetName(Name);
    b->SetBounds(0, Top, 700, 20);
    return b;
}

// The list report over Records records.
std::unique_ptr<TpgnReport> makeReport(int Records, bool FileCache)
{
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    report->EngineOptions()->SetUseFileCache(FileCache);
    report->EngineOptions()->SetMaxMemSize(10);
    report->EngineOptions()->SetTempDir(QDir::tempPath());

    auto* ds = new TpgnUserDataSet(report.get());
    ds->SetName(QStringLiteral("DS"));
    ds->SetFields(rtl::StringList(QStringList{"Grp", "Amount", "Name", "Code", "Note"}));
    ds->SetRangeEnd(reCount);
    ds->SetRangeEndCount(Records);
    ds->SetOnNewGetValue([ds](rtl::Persistent*, const QString& Field, rtl::Variant& Value) {
        const int row = ds->RecNo();
        if (Field == QLatin1String("Grp"))
            Value = row / 20;
        else if (Field == QLatin1String("Amount"))
            Value = row % 97;
        else if (Field == QLatin1String("Name"))
            Value = QStringLiteral("Customer %1").arg(row);
        else if (Field == QLatin1String("Code"))
            Value = QStringLiteral("C-%1").arg(row % 1000, 4, 10, QLatin1Char('0'));
        else
            Value = QStringLiteral("note");
    });
    report->DataSets()->Add(ds);

    TpgnReportPage* page = testsupport::addA4Page(report.get());

    auto* header = band<TpgnPageHeader>(page, QStringLiteral("PageHeader1"), 0);
    memo(header, QStringLiteral("Title"), QStringLiteral("Customer list"), 0);
    auto* group = band<TpgnGroupHeader>(page, QStringLiteral("GroupHeader1"), 40);
    group->SetCondition(QStringLiteral("DS.\"Grp\""));
    memo(group, QStringLiteral("GroupTitle"), QStringLiteral("Group [DS.\"Grp\"]"), 0);
    auto* master = band<TpgnMasterData>(page, QStringLiteral("MasterData1"), 80);
    master->SetDataSet(ds);
    memo(master, QStringLiteral("Name"), QStringLiteral("[DS.\"Name\"]"), 0);
    memo(master, QStringLiteral("Code"), QStringLiteral("[DS.\"Code\"]"), 170);
    memo(master, QStringLiteral("Amount"), QStringLiteral("[DS.\"Amount\"]"), 340);
    memo(master, QStringLiteral("Note"), QStringLiteral("[DS.\"Note\"]"), 510);
    auto* groupFooter = band<TpgnGroupFooter>(page, QStringLiteral("GroupFooter1"), 120);
    memo(groupFooter, QStringLiteral("GroupSum"), QStringLiteral("[SUM(<DS.\"Amount\">)] [COUNT(MasterData1)]"), 0);
    auto* summary = band<TpgnReportSummary>(page, QStringLiteral("ReportSummary1"), 160);
    memo(summary, QStringLiteral("Total"), QStringLiteral("[SUM(<DS.\"Amount\">)]"), 0);
    auto* footer = band<TpgnPageFooter>(page, QStringLiteral("PageFooter1"), 200);
    memo(footer, QStringLiteral("PageNo"), QStringLiteral("Page [Page#]"), 0);
    return report;
}

// Builds Report; false, with the benchmark skipped, when that fails. Leaves the timing paused.
bool build(benchmark::State& state, TpgnReport& Report)
{
    Report.Errors().Clear();
    if (!Report.PrepareScript() || !Report.Engine()->Run()) {
        state.SkipWithError(Report.Errors().Text().toStdString().c_str());
        return false;
    }
    state.PauseTiming();
    return true;
}

// Builds a report Make makes, once a round, and times the builds alone; the pages of the last.
template <class MakeReport> int timeBuilds(benchmark::State& state, const MakeReport& Make)
{
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TpgnReport> report = Make();
        state.ResumeTiming();

        if (!build(state, *report))
            break;
        pages = report->PreviewPages()->Count();
        report.reset();
        state.ResumeTiming();
    }
    return pages;
}

void prepare(benchmark::State& state, bool FileCache)
{
    const int records = static_cast<int>(state.range(0));
    double peakGrowth = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TpgnReport> report = makeReport(records, FileCache);
        malloc_trim(0);
        const size_t before = heapInUse();
        size_t peak = before;
        report->SetOnProgress([&peak](TpgnReport*, TpgnProgressType, int) { peak = std::max(peak, heapInUse()); });
        state.ResumeTiming();

        if (!build(state, *report))
            break;
        peak = std::max(peak, heapInUse());
        peakGrowth = std::max(peakGrowth, static_cast<double>(peak - before));
        pages = report->PreviewPages()->Count();
        report.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["peak_growth_MB"] = peakGrowth / 1048576.0;
    state.counters["bytes_per_record"] = peakGrowth / records;
    state.counters["ms_per_1000_records"] =
        benchmark::Counter(static_cast<double>(records) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PrepareList(benchmark::State& state)
{
    prepare(state, false);
}
BENCHMARK(BM_PrepareList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrepareListFileCache(benchmark::State& state)
{
    prepare(state, true);
}
BENCHMARK(BM_PrepareListFileCache)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One text of Items pairs of short lines with tags, in a report title that splits over as many
// pages as it takes: the whole split of a band, measured, split and stored page by page.
void BM_PrepareSplitTaggedText(benchmark::State& state)
{
    QString text;
    for (int line = 0; line < state.range(0); ++line)
        text += QStringLiteral("Item %1 <b>bold across\r\nthe break</b> and <i>italic</i>\r\n").arg(line);
    state.counters["pages"] = timeBuilds(state, [&text] {
        std::unique_ptr<TpgnReport> report = testsupport::silentReport();
        TpgnReportPage* page = testsupport::addA4Page(report.get());
        auto* title = band<TpgnReportTitle>(page, QStringLiteral("ReportTitle1"), 0);
        title->SetAllowSplit(true);
        title->SetStretched(true);
        TpgnMemoView* m = memo(title, QStringLiteral("Text"), text, 0);
        m->SetWidth(600);
        m->SetAllowExpressions(false);
        m->SetAllowHTMLTags(true);
        m->SetStretchMode(smActualHeight);
        return report;
    });
}
BENCHMARK(BM_PrepareSplitTaggedText)->Arg(16000)->Arg(32000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A template of Texts texts in data bands of 20 that print once each: milliseconds per build and
// per 1,000 texts, which stays flat while naming and copying the objects is linear.
void BM_PrepareTexts(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    state.counters["pages"] = timeBuilds(state, [texts] {
        std::unique_ptr<TpgnReport> report = testsupport::silentReport();
        TpgnReportPage* page = addPageOfTexts(*report, texts);
        for (TpgnComponent* c : page->AllObjects()) {
            if (auto* b = dynamic_cast<TpgnMasterData*>(c))
                b->SetRowCount(1);
            else if (auto* m = dynamic_cast<TpgnMemoView*>(c))
                m->SetText(QStringLiteral("Row [Line#]"));
        }
        return report;
    });
    state.counters["ms_per_1000_texts"] =
        benchmark::Counter(static_cast<double>(texts) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrepareTexts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ktInitialize();
    pgnEngineInitialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
