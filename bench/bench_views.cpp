// Drawing views: a page of small framed objects, as prepared pages draw them into the preview.

#include "model/pgnClassView.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 10,000 views of 96 x 16 with a background and four solid width-1 sides; every tenth has a drop
// shadow and every tenth (another one) double sides. They fill an 800 x 1120 page in 8 columns
// and 70 rows, drawn over again until all are done.
std::vector<std::unique_ptr<TpgnView>> makeViews()
{
    std::vector<std::unique_ptr<TpgnView>> views;
    views.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        auto view = std::make_unique<TpgnView>(nullptr);
        view->SetBounds((i % 8) * 98 + 4, (i / 8) % 70 * 16, 96, 16);
        view->SetColor(0xFFF0F0F0);
        view->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
        if (i % 10 == 0)
            view->Frame()->SetDropShadow(true);
        if (i % 10 == 5)
            view->Frame()->SetStyle(fsDouble);
        views.push_back(std::move(view));
    }
    return views;
}

void BM_DrawTenThousandFramedViews(benchmark::State& state)
{
    const std::vector<std::unique_ptr<TpgnView>> views = makeViews();
    TBitmap bitmap(800, 1120);
    bitmap.Clear(0xFFFFFFFF);
    TCanvas& canvas = bitmap.Canvas();
    for (auto _ : state) {
        for (const auto& view : views)
            view->Draw(canvas, 1, 1, 0, 0);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(bitmap.Image().pixel(5, 5));
}
BENCHMARK(BM_DrawTenThousandFramedViews)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
