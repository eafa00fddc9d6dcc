// Variant arithmetic and comparison in loops, with a count of heap allocations per iteration:
// numbers and Booleans must not allocate.

#include "rtl/Format.h"
#include "rtl/Variant.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Only the difference between two readings is used, so relaxed increments are enough.
std::atomic<long long> gAllocations{0};
}

#if defined(__GLIBC__)
// Count every heap block, Qt's own (QString data comes from malloc, not operator new) included:
// the program's malloc takes precedence over the C library's for every shared library too.
extern "C" {
// The C library's own allocation entry points: the replacements below forward to them, so they
// never call themselves.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
// Each call counts one block, whatever its size; free is not replaced and counts nothing.
void* malloc(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    // Every realloc counts as one, including growing or shrinking a block in place.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
#else
// Without glibc only operator new is counted, so blocks taken from malloc directly are missed.
void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request becomes one byte so each call yields a distinct pointer; failure throws
    // std::bad_alloc as operator new must.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Array allocations go through the counted single-object form, so each counts once.
    return ::operator new(size);
}
void operator delete(void* p) noexcept
{
    // Blocks come from std::malloc, so every delete form must release them with std::free.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

using rtl::Variant;

namespace {

// Runs the body once per iteration and reports heap allocations per iteration.
template <typename Body> void measure(benchmark::State& state, Body body)
{
    // Allocations made anywhere in the process during the loop are counted, the benchmark
    // library's included; for example, 3,000,000 blocks over 1,000,000 iterations report 3.
    const long long before = gAllocations.load();
    for (auto _ : state)
        body();
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                       static_cast<double>(state.iterations()));
}

void BM_IntegerAddCompare(benchmark::State& state)
{
    Variant sum = 0;
    const Variant one = 1;
    const Variant limit = 1000;
    measure(state, [&] {
        sum = rtl::varAdd(sum, one);
        // The sum resets on reaching 1000, so it stays between 0 and 999 and never leaves small
        // integers.
        if (rtl::varGreaterEq(sum, limit))
            sum = 0;
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_IntegerAddCompare);

void BM_DoubleAddCompare(benchmark::State& state)
{
    Variant sum = 0.0;
    const Variant step = 0.5;
    const Variant limit = 1000.0;
    measure(state, [&] {
        sum = rtl::varAdd(sum, step);
        if (rtl::varGreaterEq(sum, limit))
            sum = 0.0;
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_DoubleAddCompare);

void BM_MixedArithmetic(benchmark::State& state)
{
    // Integer and double, Int64 overflow checks, div and a Boolean operator.
    const Variant a = 7;
    const Variant b = 2.5;
    // c holds 2^40, a value beyond the 32-bit range.
    const Variant c = int64_t(1) << 40;
    const Variant t = true;
    measure(state, [&] {
        Variant r = rtl::varMul(rtl::varAdd(a, b), rtl::varSub(c, a));
        r = rtl::varIntDiv(r, a);
        // varLess's result is wrapped in a Variant to serve as varAnd's second operand.
        const Variant flag = rtl::varAnd(t, Variant(rtl::varLess(a, r)));
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(flag);
    });
}
BENCHMARK(BM_MixedArithmetic);

void BM_CopyNumber(benchmark::State& state)
{
    const Variant source = 3.25;
    Variant target;
    measure(state, [&] {
        // Copying a Variant holding a double, the baseline for the string copy below.
        target = source;
        benchmark::DoNotOptimize(target);
    });
}
BENCHMARK(BM_CopyNumber);

void BM_CopyString(benchmark::State& state)
{
    const Variant source = QStringLiteral("a shared text");
    Variant target;
    measure(state, [&] {
        // The same assignment with a string inside, for comparison with the number copy.
        target = source;
        benchmark::DoNotOptimize(target);
    });
}
BENCHMARK(BM_CopyString);

void BM_StringConcat(benchmark::State& state)
{
    const Variant left = QStringLiteral("Total: ");
    const Variant right = QStringLiteral("1234.50");
    measure(state, [&] {
        Variant r = rtl::varAdd(left, right);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_StringConcat);

void BM_StringCompare(benchmark::State& state)
{
    const Variant a = QStringLiteral("Smith, John");
    const Variant b = QStringLiteral("Smith, Jane");
    measure(state, [&] { benchmark::DoNotOptimize(rtl::varEquals(a, b)); });
}
BENCHMARK(BM_StringCompare);

void BM_NumberToText(benchmark::State& state)
{
    const Variant v = 1234.5678;
    measure(state, [&] {
        QString s = v.toString();
        benchmark::DoNotOptimize(s);
    });
}
BENCHMARK(BM_NumberToText);

void BM_FormatFloat(benchmark::State& state)
{
    // The pattern is built once outside the loop, so only the formatting call is measured.
    const QString pattern = QStringLiteral("#,##0.00");
    measure(state, [&] {
        QString s = rtl::FormatFloat(pattern, 1234567.891);
        benchmark::DoNotOptimize(s);
    });
}
BENCHMARK(BM_FormatFloat);

} // namespace

BENCHMARK_MAIN();
