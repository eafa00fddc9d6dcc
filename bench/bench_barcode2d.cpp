// Matrix symbols: encoding DataMatrix and PDF417 symbols of everyday texts and of the largest
// sizes, and drawing the largest DataMatrix symbol.

#include "bench/BenchMain.h"
#include "objects/barcode/pgnBarcodeDataMatrix.h"
#include "objects/barcode/pgnBarcodePDF417.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <vector>

namespace {

// Texts of Length characters mixing capitals, lowercase, digits and punctuation, one per Seed.
QString mixedText(int Length, int Seed)
{
    static const QString pool = QStringLiteral("INVOICE 2024-0042 qty 17 x Widget, EUR 12.50; ref A7B9 / lot 88310 ");
    QString text;
    for (int i = 0; i < Length; ++i)
        text += pool[(i * 7 + Seed * 13) % pool.size()];
    return text;
}

std::vector<QString> texts(int Count, int Length)
{
    std::vector<QString> all;
    for (int i = 0; i < Count; ++i)
        all.push_back(mixedText(Length, i));
    return all;
}

// 10,000 symbols of 40-character mixed texts, Auto encoding and size.
void BM_DataMatrixMixed40(benchmark::State& state)
{
    const std::vector<QString> all = texts(10000, 40);
    TpgnBarcodeDataMatrix dm;
    for (auto _ : state) {
        for (const QString& t : all)
            dm.SetText(t);
        benchmark::DoNotOptimize(dm.Image().data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DataMatrixMixed40)->Unit(benchmark::kMillisecond);

// 10,000 symbols of 100-byte mixed texts.
void BM_PDF417Mixed100(benchmark::State& state)
{
    const std::vector<QString> all = texts(10000, 100);
    TpgnBarcodePDF417 p;
    for (auto _ : state) {
        for (const QString& t : all)
            p.SetText(t);
        benchmark::DoNotOptimize(p.Image().data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PDF417Mixed100)->Unit(benchmark::kMillisecond);

// The 144 x 144 DataMatrix symbol, encoded again each time.
void BM_DataMatrix144(benchmark::State& state)
{
    TpgnBarcodeDataMatrix dm;
    dm.SetSymbolSize(Size144x144);
    const QString a = mixedText(1500, 1);
    const QString b = mixedText(1500, 2);
    bool flip = false;
    for (auto _ : state) {
        dm.SetText(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(dm.Image().data());
    }
}
BENCHMARK(BM_DataMatrix144)->Unit(benchmark::kMicrosecond);

// A PDF417 symbol of 928 codewords.
void BM_PDF417Full(benchmark::State& state)
{
    TpgnBarcodePDF417 p;
    const QString a = QString(1850, u'A');
    const QString b = QString(1850, u'B');
    bool flip = false;
    for (auto _ : state) {
        p.SetText(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(p.Image().data());
    }
}
BENCHMARK(BM_PDF417Full)->Unit(benchmark::kMicrosecond);

// Drawing the 144 x 144 symbol onto an image at scale 1 (direct) and 0.5 (through a bitmap).
void BM_Draw144(benchmark::State& state)
{
    const double scale = state.range(0) / 100.0;
    TpgnBarcodeDataMatrix dm;
    dm.SetShowText(false);
    dm.SetSymbolSize(Size144x144);
    dm.SetText(mixedText(1500, 3));
    QImage image(dm.GetWidth() + 4, dm.GetHeight() + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(image);
    for (auto _ : state)
        dm.Draw2DBarcode(canvas, scale, scale, 0, 0);
}
BENCHMARK(BM_Draw144)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QGuiApplication>(argc, argv);
}
