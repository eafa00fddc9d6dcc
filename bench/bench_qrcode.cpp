// QR symbols from SetText to the finished bit image: 10,000 version 10 symbols at level M, each a
// different 300-character alphanumeric text; one version 40 symbol at level H; one version 1.

#include "objects/barcode/pgnBarcodeQR.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <random>
#include <vector>

namespace {

std::vector<QString> alphanumericTexts(int Count, int Length)
{
    static const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:");
    std::mt19937 rng(20261212);
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        QString text;
        text.reserve(Length);
        for (int k = 0; k < Length; ++k)
            text += set[static_cast<qsizetype>(rng() % 45)];
        texts.push_back(text);
    }
    return texts;
}

void BM_TenThousandVersion10M(benchmark::State& state)
{
    const std::vector<QString> texts = alphanumericTexts(10000, 300);
    TpgnBarcodeQR qr;
    qr.SetErrorLevels(ecM);
    for (auto _ : state) {
        for (const QString& text : texts) {
            qr.SetText(text);
            benchmark::DoNotOptimize(qr.Image().data());
        }
    }
    if (qr.Width() != 57)
        state.SkipWithError("not version 10");
}
BENCHMARK(BM_TenThousandVersion10M)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two texts of the same size in turn, so that every SetText encodes.
void BM_OneSymbol(benchmark::State& state, TQRErrorLevels Level, int Length, int Side)
{
    const std::vector<QString> texts = alphanumericTexts(2, Length);
    TpgnBarcodeQR qr;
    qr.SetErrorLevels(Level);
    size_t i = 0;
    for (auto _ : state) {
        qr.SetText(texts[i++ & 1]);
        benchmark::DoNotOptimize(qr.Image().data());
    }
    if (qr.Width() != Side)
        state.SkipWithError("unexpected version");
}
// Version 40-H holds 1852 alphanumeric characters; version 1-L 25.
BENCHMARK_CAPTURE(BM_OneSymbol, Version40H, ecH, 1852, 177)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OneSymbol, Version1L, ecL, 25, 21)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
