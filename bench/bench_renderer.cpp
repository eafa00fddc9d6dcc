// Rich-text layout: a long justified, wrapped text with tags and tabs laid out and measured for a
// page split, and drawn onto a picture; the same text in plain lines; lists of numbers without
// blanks broken into lines, plain and justified.

#include "bench/BenchMain.h"
#include "model/pgnGraphicUtils.h"

#include "tests/support/FixedTextMeasurer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <random>

namespace {

constexpr double kWidth = 600;
constexpr double kPageHeight = 1000;

// 10,000 words from a vocabulary of 2,000, with a bold, italic or colour tag pair every ~20 words,
// a tab every ~50 and a paragraph every ~100; always the same text.
const QString& text()
{
    static const QString t = [] {
        std::mt19937 random(20261212);
        const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        QStringList vocabulary;
        for (int i = 0; i < 2000; ++i) {
            QString word;
            const int length = 2 + below(5) + below(5); // 2 to 10, mostly 5 to 7
            for (int k = 0; k < length; ++k)
                word += QChar(u'a' + below(26));
            if (below(10) == 0)
                word[0] = word[0].toUpper();
            if (below(12) == 0)
                word += u',';
            vocabulary << word;
        }
        static const char* const open[] = {"<b>", "<i>", "<font color=\"#FF2040A0\">"};
        static const char* const close[] = {"</b>", "</i>", "</font>"};
        QString s;
        int tagWordsLeft = -1;
        int tag = 0;
        for (int w = 0; w < 10000; ++w) {
            if (w > 0) {
                if (below(100) == 0)
                    s += u'\n';
                else if (below(50) == 0)
                    s += u'\t';
                else
                    s += u' ';
            }
            if (tagWordsLeft < 0 && below(20) == 0) {
                tag = below(3);
                tagWordsLeft = 1 + below(3);
                s += QLatin1String(open[tag]);
            }
            s += vocabulary[below(2000)];
            if (tagWordsLeft > 0 && --tagWordsLeft == 0) {
                s += QLatin1String(close[tag]);
                tagWordsLeft = -1;
            }
        }
        return s;
    }();
    return t;
}

void layOut(TCanvas& Canvas, benchmark::State& state)
{
    TpgnFont font; // 10 points
    int charsFit = 0;
    TStyleDescriptor style;
    float height = 0;
    for (auto _ : state) {
        TAdvancedTextRenderer r(Canvas, text(), font, QRectF(0, 0, kWidth, kPageHeight), haBlock, vaTop, 0, 0, true,
                                false, true, false);
        height = r.CalcHeight(charsFit, style);
        benchmark::DoNotOptimize(height);
    }
    state.counters["height"] = height;
    state.counters["split"] = charsFit;
}

// Fixed advances: the layout's own cost.
void BM_LayoutFixedAdvances(benchmark::State& state)
{
    TBitmap bitmap(1, 1);
    bitmap.Canvas().SetMeasurer(std::make_shared<testsupport::FixedTextMeasurer>(7, 15));
    layOut(bitmap.Canvas(), state);
}
BENCHMARK(BM_LayoutFixedAdvances)->Unit(benchmark::kMillisecond);

// Real font metrics, with the process's measurer as every canvas shares it (its widths stay
// known from one layout to the next, as when a text is measured, split and then drawn).
void BM_LayoutFontMetrics(benchmark::State& state)
{
    TBitmap bitmap(1, 1);
    layOut(bitmap.Canvas(), state);
}
BENCHMARK(BM_LayoutFontMetrics)->Unit(benchmark::kMillisecond);

// Real font metrics measured afresh: a new measurer for every layout, so every width is asked of Qt.
void BM_LayoutFontMetricsCold(benchmark::State& state)
{
    TBitmap bitmap(1, 1);
    TpgnFont font;
    for (auto _ : state) {
        bitmap.Canvas().SetMeasurer(std::make_shared<platform::FontTextMeasurer>());
        int charsFit = 0;
        TStyleDescriptor style;
        TAdvancedTextRenderer r(bitmap.Canvas(), text(), font, QRectF(0, 0, kWidth, kPageHeight), haBlock, vaTop, 0,
                                0, true, false, true, false);
        benchmark::DoNotOptimize(r.CalcHeight(charsFit, style));
    }
}
BENCHMARK(BM_LayoutFontMetricsCold)->Unit(benchmark::kMillisecond);

// Drawing the whole laid-out text onto a picture tall enough to hold it.
void BM_DrawOnImage(benchmark::State& state)
{
    TpgnFont font;
    float height = 0;
    {
        TBitmap probe(1, 1);
        TAdvancedTextRenderer r(probe.Canvas(), text(), font, QRectF(0, 0, kWidth, 100000), haBlock, vaTop, 0, 0, true,
                                false, true, false);
        height = r.CalcHeight();
    }
    TBitmap bitmap(static_cast<int>(kWidth), static_cast<int>(height) + 1);
    bitmap.Clear(0xFFFFFFFF);
    TAdvancedTextRenderer r(bitmap.Canvas(), text(), font, QRectF(0, 0, kWidth, height), haBlock, vaTop, 0, 0, true,
                            false, true, false);
    for (auto _ : state)
        r.Draw();
    state.counters["height"] = height;
}
BENCHMARK(BM_DrawOnImage)->Unit(benchmark::kMillisecond);

// A picture's canvas in the default font (10 points), and the plain lines its measurer lays texts
// out in, wrapped, with real font metrics.
struct PlainLayout
{
    PlainLayout()
    {
        Font.AssignToCanvas(Bitmap.Canvas());
        CanvasFont = Bitmap.Canvas().Font();
    }

    // How many lines Text takes Width wide.
    std::size_t lineCount(const QString& Text, double Width)
    {
        Bitmap.Canvas().Measurer().textLines(CanvasFont, Text, Width, true, Lines);
        return Lines.size();
    }

    TBitmap Bitmap{1, 1};
    TpgnFont Font;
    TCanvasFont CanvasFont;
    std::vector<platform::TextLine> Lines;
};

// The same words as the canvas lays plain text out (the measurer's own lines, tags as text) at
// three widths: words too wide for the narrowest are cut.
void BM_PlainLines(benchmark::State& state)
{
    PlainLayout plain;
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (const double width : {40.0, 150.0, kWidth})
            count += plain.lineCount(text(), width);
        benchmark::DoNotOptimize(count);
    }
    state.counters["lines"] = static_cast<double>(count);
}
BENCHMARK(BM_PlainLines)->Unit(benchmark::kMillisecond);

// 2,000 numbers written without blanks, their runs of items parted by commas, by semicolons
// between amounts with decimal commas, and by slashes between dates, one blank every 50 items;
// always the same text.
const QString& listText()
{
    static const QString t = [] {
        QString s;
        for (int k = 1; k <= 2000; ++k) {
            switch (k / 50 % 3) {
            case 0: s += QString::number(k * 10) + u','; break;
            case 1: s += QStringLiteral("%1,%2;").arg(k).arg(k % 100, 2, 10, QLatin1Char('0')); break;
            default:
                s += QStringLiteral("%1/%2/2026,")
                         .arg(k % 28 + 1, 2, 10, QLatin1Char('0'))
                         .arg(k % 12 + 1, 2, 10, QLatin1Char('0'));
                break;
            }
            if (k % 50 == 0)
                s += u' ';
        }
        return s;
    }();
    return t;
}

// Lists broken into lines at three widths: plain (the measurer's own lines) and justified by the
// rich-text layout, with real font metrics.
void BM_WrapLists(benchmark::State& state)
{
    PlainLayout plain;
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (const double width : {60.0, 150.0, 600.0}) {
            count += plain.lineCount(listText(), width);
            TAdvancedTextRenderer r(plain.Bitmap.Canvas(), listText(), plain.Font, QRectF(0, 0, width, kPageHeight),
                                    haBlock, vaTop, 0, 0, true, false, false, false);
            for (const auto& paragraph : r.Paragraphs())
                count += paragraph->Lines().size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["lines"] = static_cast<double>(count);
}
BENCHMARK(BM_WrapLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
