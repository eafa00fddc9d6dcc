// The report's Calc on the hot path of building: a data-field expression compiled once and then only
// called, against a user data set answering from memory, with 50 report variables and 200 other
// cached expressions around it. One million calls must take at most 0.6 s.
//
// "allocs" counts every heap allocation (operator new and malloc, so Qt's string data too) per
// call. The plain-name look-up of a whole expression text must make none.

#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "model/pgnExpressionCache.h"
#include "model/pgnVariables.h"
#include "rtl/FormatSettings.h"
#include "script/kt_init.h"
#include "tests/support/EngineStandIns.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

static std::atomic<long> gAllocations{0};

extern "C" void* malloc(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
    __libc_free(p);
}

using rtl::Variant;

namespace {

const QString kExpression = QStringLiteral("<Customers.\"Amount\"> * 2");

struct Fixture
{
    rtl::ScopedFormatSettings settings{rtl::FormatSettings::invariant()};
    std::unique_ptr<TpgnReport> report;

    Fixture()
    {
        ktInitialize();
        pgnModelInitialize();
        {
            const testsupport::TScopedStandInSlots standIns;
            report = std::make_unique<TpgnReport>(nullptr);
        }
        auto* customers = new TpgnUserDataSet(report.get());
        customers->SetName(QStringLiteral("Customers"));
        customers->Fields().Add(QStringLiteral("Amount"));
        customers->Fields().Add(QStringLiteral("Name"));
        customers->SetOnGetValue([](const QString& Field, Variant& Value) {
            if (Field == QLatin1String("Amount"))
                Value = 21.5;
            else if (Field == QLatin1String("Name"))
                Value = QStringLiteral("Smith");
        });
        report->DataSets()->Add(customers);
        for (int i = 1; i <= 50; ++i)
            report->Variables()->SetVariable(QStringLiteral("Variable%1").arg(i), i);
        if (!report->PrepareScript())
            std::abort();
        for (int i = 0; i < 200; ++i)
            report->Calc(QStringLiteral("%1 + <Variable%2>").arg(i).arg(i % 50 + 1));
        if (report->Calc(kExpression) != Variant(43.0) || report->ExpressionCache()->Count() != 201)
            std::abort();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_CalcCachedDataFieldExpression(benchmark::State& state)
{
    TpgnReport& report = *fixture().report;
    const long before = gAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(report.Calc(kExpression));
    state.counters["allocs"] = double(gAllocations.load() - before) / double(state.iterations());
    state.counters["s_per_million"] = benchmark::Counter(double(state.iterations()) / 1e6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalcCachedDataFieldExpression)->Iterations(1000000);

// The look-up a whole expression text goes through before the cache: every source misses.
void BM_PlainNameLookUpMiss(benchmark::State& state)
{
    TpgnReport& report = *fixture().report;
    Variant value;
    const long before = gAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(report.DoGetValue(kExpression, value));
    state.counters["allocs"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_PlainNameLookUpMiss);

// A plain data field through Get, as the cached function reaches it.
void BM_DataFieldLookUp(benchmark::State& state)
{
    TpgnReport& report = *fixture().report;
    const QString field = QStringLiteral("Customers.\"Amount\"");
    Variant value;
    const long before = gAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(report.DoGetValue(field, value));
    state.counters["allocs"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_DataFieldLookUp);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
