// Linear barcodes: measuring many texts, and drawing one EAN-13 symbol with its text.

#include "bench/BenchMain.h"
#include "objects/barcode/pgnBarcod.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <vector>

namespace {

std::vector<QByteArray> ean13Texts()
{
    std::vector<QByteArray> texts;
    texts.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        texts.push_back(QByteArray::number(400000000000LL + i * 7919LL));
    return texts;
}

std::vector<QByteArray> code128Texts()
{
    std::vector<QByteArray> texts;
    texts.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        texts.push_back(QByteArray("Item ") + QByteArray::number(i).rightJustified(6, '0') + " of Lot-XYZ");
    return texts;
}

// GetWidth of 100,000 EAN-13 texts (12 digits, check digit computed).
void BM_GetWidthEan13(benchmark::State& state)
{
    // The texts are built before the timed loop, so only SetText and GetWidth are measured.
    const std::vector<QByteArray> texts = ean13Texts();
    TpgnBarcode g(nullptr);
    g.SetTyp(bcCodeEAN13);
    g.SetCheckSum(true);
    for (auto _ : state) {
        double sum = 0;
        for (const QByteArray& t : texts) {
            g.SetText(t);
            sum += g.GetWidth();
        }
        // Using the sum keeps the GetWidth calls from being optimised away.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GetWidthEan13)->Unit(benchmark::kMillisecond);

// GetWidth of 100,000 Code 128 B texts of 20 characters.
void BM_GetWidthCode128B(benchmark::State& state)
{
    const std::vector<QByteArray> texts = code128Texts();
    TpgnBarcode g(nullptr);
    g.SetTyp(bcCode128B);
    for (auto _ : state) {
        double sum = 0;
        for (const QByteArray& t : texts) {
            g.SetText(t);
            sum += g.GetWidth();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GetWidthCode128B)->Unit(benchmark::kMillisecond);

// One EAN-13 symbol with its text drawn onto an image.
void BM_DrawEan13WithText(benchmark::State& state)
{
    TBitmap bitmap(300, 120);
    bitmap.Clear(0xFFFFFFFF);
    TCanvas& canvas = bitmap.Canvas();
    TpgnBarcode g(nullptr);
    g.SetTyp(bcCodeEAN13);
    g.SetColor(0xFFFFFFFF);
    for (auto _ : state) {
        // The text and check sum are set again on each iteration, so every timed draw includes
        // that setup.
        g.SetText("590123412345");
        g.SetCheckSum(true);
        g.DrawBarcode(canvas, QRect(20, 10, 190, 80), true, 1);
    }
}
BENCHMARK(BM_DrawEan13WithText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs the benchmarks the command line selects under an offscreen QApplication.
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
