// A small report prepared beside many data sets in the process's registry: what finding data sets
// by name costs a build as the registry grows (1, 100 and 10,000 data sets). Each case runs whole
// fresh processes of this program that prepare the report kPrepares times, so that the prepares are
// most of their processor time; where PGN_BENCH_REGISTRY_PAIR names another build's bench_registry,
// that one runs the same case alternately and the ratio is given (benchsupport::compareWithBuild).
// Pin both to one core: taskset -c 7.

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

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPrepares = 2000;
constexpr int kRounds = 10;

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
// kPrepares times. Fails when a build fails or prints other than the records.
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

    for (int i = 0; i < kPrepares; ++i)
        if (!report->PrepareReport())
            return 1;
    return testsupport::printedTexts(*report).contains(QLatin1String("Name 5")) ? 0 : 1;
}

void BM_PrepareBesideRegisteredDataSets(benchmark::State& state)
{
    const QString count = QString::number(state.range(0));
    const std::string label = count.toStdString() + " data sets registered, " + std::to_string(kPrepares) + " prepares";
    if (!benchsupport::compareWithBuild(state, label.c_str(), QCoreApplication::applicationFilePath(),
                                        qEnvironmentVariable("PGN_BENCH_REGISTRY_PAIR"),
                                        {QStringLiteral("--prepare"), count}, kRounds))
        state.SkipWithError("a prepare failed");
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
