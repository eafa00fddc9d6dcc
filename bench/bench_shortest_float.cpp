// The shortest text of floating values, written four times for every object's property differences.

#include "rtl/FormatSettings.h"
#include "rtl/ShortestFloat.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ShortestDoubleText(benchmark::State& state)
{
    // The pinned settings last until the function returns, so every timed call formats with the
    // invariant ones.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    const double values[] = {37.8, 0.0, 94.49, 18.9, 132.28, 113.39, -40.0 / 3.0, 45000.5};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtl::shortestFloatText(values[i]));
        // Cycles through the eight values one per iteration, wrapping with the modulo, so each
        // gets an equal share of the calls.
        i = (i + 1) % std::size(values);
    }
}
BENCHMARK(BM_ShortestDoubleText);

void BM_ShortestFloatText(benchmark::State& state)
{
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    // The float overload of the same function; 7.5f takes the place of the double's 45000.5.
    const float values[] = {37.8f, 0.0f, 94.49f, 18.9f, 132.28f, 113.39f, -40.0f / 3.0f, 7.5f};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtl::shortestFloatText(values[i]));
        i = (i + 1) % std::size(values);
    }
}
BENCHMARK(BM_ShortestFloatText);

// Plain notation of extreme magnitudes: hundreds of zeros.
void BM_ShortestDoubleTextExtreme(benchmark::State& state)
{
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    // These reach toward both ends of the double range, so each timed call formats an extremely
    // large or extremely small magnitude.
    const double values[] = {1e300, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtl::shortestFloatText(values[i]));
        i = (i + 1) % std::size(values);
    }
}
BENCHMARK(BM_ShortestDoubleTextExtreme);

} // namespace

BENCHMARK_MAIN();
