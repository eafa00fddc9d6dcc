// A small report prepared beside many data sets in the process's registry: what finding data sets
// by name costs a build as the registry grows (1, 100 and 10,000 data sets). Each case runs whole
// fresh processes of this program, kRounds times; where PGN_BENCH_REGISTRY_PAIR names another build's
// bench_registry, that one runs the same case alternately and the ratio of the medians is given.
// What is compared is the processor time of the prepares alone (the registering of the data sets
// left out), per prepare, and of the whole process. Pin both to one core: taskset -c 7.

#include "bench/BenchRatio.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/SpawnedProgram.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kPrepares = 200;
constexpr int kRounds = 20;

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TpgnMemoView* text(TpgnComponent* Parent, const QString& Name, const QString& Text, double Left)
{
    auto* m = new TpgnMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(Left, 0, 160, 20);
    m->SetText(Text);
    return m;
}

// The child: Count data sets registered by the host (the last of them "Rows", five records of
// three fields, the others fillers of no report), then a report of a title, a band over "Rows"
// named as a template names it, three texts reading its fields and a page footer, prepared
// kPrepares times. Prints the processor seconds of one prepare; fails when a build fails.
int prepareBeside(int Count)
{
    std::vector<std::unique_ptr<TpgnUserDataSet>> registered;
    for (int i = 1; i < Count; ++i) {
        registered.push_back(std::make_unique<TpgnUserDataSet>(nullptr));
        registered.back()->SetUserName(QStringLiteral("Filler%1").arg(i));
    }
    registered.push_back(std::make_unique<TpgnUserDataSet>(nullptr));
    TpgnUserDataSet* rows = registered.back().get();
    std::vector<QStringList> records;
    for (int r = 1; r <= 5; ++r)
        records.push_back({QStringLiteral("Name %1").arg(r), QString::number(r * 10), QStringLiteral("C-%1").arg(r)});
    testsupport::answerFromTable(rows, QStringLiteral("Rows"),
                                 {QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Code")}, records);

    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    report->DataSets()->Add(rows);
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* title = testsupport::addBand<TpgnReportTitle>(page, QStringLiteral("Title"), 20, 0);
    text(title, QStringLiteral("TitleText"), QStringLiteral("Customers"), 0);
    auto* band = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 20, 40);
    band->SetDataSetName(QStringLiteral("Rows"));
    text(band, QStringLiteral("Name"), QStringLiteral("[Rows.\"Name\"]"), 0);
    text(band, QStringLiteral("Amount"), QStringLiteral("[Rows.\"Amount\"]"), 170);
    text(band, QStringLiteral("Code"), QStringLiteral("[Rows.\"Code\"]"), 340);
    auto* footer = testsupport::addBand<TpgnPageFooter>(page, QStringLiteral("PageFooter1"), 20, 80);
    text(footer, QStringLiteral("PageNo"), QStringLiteral("Page [Page#]"), 0);

    const double start = processorSeconds();
    for (int i = 0; i < kPrepares; ++i)
        if (!report->PrepareReport()) {
            std::fprintf(stderr, "%s\n", qPrintable(report->Errors().Text()));
            return 1;
        }
    const double seconds = (processorSeconds() - start) / kPrepares;
    const QString printed = testsupport::printedTexts(*report);
    if (!printed.contains(QLatin1String("Name 5"))) {
        std::fprintf(stderr, "printed: %s\n", qPrintable(printed));
        return 1;
    }
    std::printf("%.9f\n", seconds);
    return 0;
}

// One process's figures: processor seconds of one prepare, and of the whole process.
struct Run
{
    double Prepare = 0;
    double Process = 0;
};

bool runOnce(const QString& Program, int Count, std::vector<Run>& Runs)
{
    const QString out = QDir::temp().filePath(QStringLiteral("bench_registry.out"));
    const QString err = QDir::temp().filePath(QStringLiteral("bench_registry.err"));
    rusage usage{};
    const int exitCode =
        testsupport::runProgram(Program, {QStringLiteral("--prepare"), QString::number(Count)}, out, err, 600000, &usage);
    QFile errors(err);
    if (exitCode != 0 && errors.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "%s exited with %d: %s\n", qPrintable(Program), exitCode, errors.readAll().constData());
    errors.remove();
    if (exitCode != 0)
        return false;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const double prepare = file.readAll().trimmed().toDouble(&ok);
    file.close();
    QFile::remove(out);
    if (!ok)
        return false;
    const auto seconds = [](const timeval& T) {
        return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1e6;
    };
    Runs.push_back({prepare, seconds(usage.ru_utime) + seconds(usage.ru_stime)});
    return true;
}

double medianOf(const std::vector<Run>& Runs, double Run::*Field)
{
    std::vector<double> values;
    for (const Run& r : Runs)
        values.push_back(r.*Field);
    return benchsupport::median(values);
}

void BM_PrepareBesideRegisteredDataSets(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString self = QCoreApplication::applicationFilePath();
    const QString other = qEnvironmentVariable("PGN_BENCH_REGISTRY_PAIR");
    std::vector<Run> ours, others;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round) {
            // Each goes first every other round, so that neither meets the machine's state the other
            // leaves more often.
            const bool pairFirst = round % 2 == 0;
            const bool ran = (!pairFirst || other.isEmpty() || runOnce(other, count, others)) &&
                             runOnce(self, count, ours) &&
                             (pairFirst || other.isEmpty() || runOnce(other, count, others));
            if (!ran) {
                state.SkipWithError("a prepare failed");
                return;
            }
        }
    state.counters["prepare_ms"] = medianOf(ours, &Run::Prepare) * 1e3;
    state.counters["process_s"] = medianOf(ours, &Run::Process);
    std::fprintf(stderr, "%d data sets: one prepare %.3f ms of processor, the process %.3f s\n", count,
                 medianOf(ours, &Run::Prepare) * 1e3, medianOf(ours, &Run::Process));
    if (others.empty())
        return;
    state.counters["pair_prepare_ms"] = medianOf(others, &Run::Prepare) * 1e3;
    state.counters["pair_process_s"] = medianOf(others, &Run::Process);
    state.counters["prepare_ratio"] = medianOf(ours, &Run::Prepare) / medianOf(others, &Run::Prepare);
    state.counters["process_ratio"] = medianOf(ours, &Run::Process) / medianOf(others, &Run::Process);
    std::fprintf(stderr, "  pair: one prepare %.3f ms, the process %.3f s; ratio %.3f (prepare), %.3f (process)\n",
                 medianOf(others, &Run::Prepare) * 1e3, medianOf(others, &Run::Process),
                 state.counters["prepare_ratio"].value, state.counters["process_ratio"].value);
    std::fprintf(stderr, "  pairs (pair/ours, ms of one prepare):");
    for (size_t i = 0; i < ours.size() && i < others.size(); ++i)
        std::fprintf(stderr, " %.3f/%.3f", others[i].Prepare * 1e3, ours[i].Prepare * 1e3);
    std::fprintf(stderr, "\n");
}
BENCHMARK(BM_PrepareBesideRegisteredDataSets)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ktInitialize();
    pgnEngineInitialize();
    if (argc > 2 && QByteArray(argv[1]) == "--prepare")
        return prepareBeside(QByteArray(argv[2]).toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
