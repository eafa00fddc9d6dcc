// Text objects: the data steps of one output, drawing one-line framed texts onto pages (against a
// bare QPainter loop over the same texts and rectangles), and splitting long texts into parts
// (many lines, lines with tags, one long paragraph with tags and one without).
// Real font metrics; expressions are answered from a table.

#include "bench/BenchMain.h"
#include "model/pgnClassMemo.h"
#include "platform/Canvas.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <memory>
#include <random>
#include <vector>

namespace {

// A report that answers expressions from a table.
class TTableReport : public rtl::Component, public IpgnViewReport
{
public:
    TTableReport() : rtl::Component(nullptr) {}
    rtl::Variant Calc(const QString& Expr) override
    {
        const auto it = Values.constFind(Expr);
        if (it == Values.constEnd())
            throw rtl::Exception(QStringLiteral("Undeclared identifier: '%1'").arg(Expr));
        return *it;
    }
    void SetSelfValue(TpgnReportComponent*) override {}
    void SetLocalValue(const rtl::Variant& Value) override { Local = Value; }

    QHash<QString, rtl::Variant> Values;
    rtl::Variant Local;
};

constexpr int kOutputs = 100000;

void BM_OutputSteps(benchmark::State& state)
{
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    TTableReport report;
    auto* templ = new TpgnMemoView(&report);
    auto* memo = new TpgnMemoView(&report);
    memo->SetBounds(10, 10, 300, 20);
    templ->SetBounds(10, 10, 300, 20);
    memo->SetText(QStringLiteral("Total [Amount #n%2.2f] on [Day #ddd.mm.yyyy]"));
    templ->SetText(memo->Text());
    report.Values.insert(QStringLiteral("Day"), rtl::Variant::fromDate(rtl::EncodeDate(2026, 12, 12)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOutputs; ++i) {
            report.Values[QStringLiteral("Amount")] = 1000.0 + i * 0.25;
            memo->BeforePrint();
            memo->GetData();
            bytes += static_cast<std::size_t>(memo->Diff(templ).size());
            memo->AfterPrint();
        }
    }
    state.counters["diff_chars_per_output"] = static_cast<double>(bytes) / kOutputs / state.iterations();
}
BENCHMARK(BM_OutputSteps)->Unit(benchmark::kMillisecond);

// The texts the outputs above show, and where they stand on 800 x 1120 pages: 8 columns of 96 x 16
// in 70 rows, page after page.
const std::vector<QString>& texts()
{
    static const std::vector<QString> t = [] {
        std::vector<QString> v;
        v.reserve(kOutputs);
        for (int i = 0; i < kOutputs; ++i)
            v.push_back(QStringLiteral("Total %1.%2 on %3.12.2026")
                            .arg(1000 + i / 4)
                            .arg((i % 4) * 25, 2, 10, QLatin1Char('0'))
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        return v;
    }();
    return t;
}

QRectF slot(int i)
{
    const int cell = i % 560;
    return QRectF((cell % 8) * 98 + 4, (cell / 8) * 16, 96, 16);
}

void BM_DrawTexts(benchmark::State& state)
{
    TBitmap page(800, 1120);
    page.Clear(0xFFFFFFFF);
    TCanvas& canvas = page.Canvas();
    TpgnMemoView memo(nullptr);
    memo.SetColor(0xFFF0F0F0);
    memo.Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    memo.SetWordWrap(false);
    for (auto _ : state) {
        for (int i = 0; i < kOutputs; ++i) {
            const QRectF r = slot(i);
            memo.SetBounds(r.left(), r.top(), r.width(), r.height());
            memo.SetText(texts()[i]);
            memo.Draw(canvas, 1, 1, 0, 0);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(page.Image().pixel(5, 5));
}
BENCHMARK(BM_DrawTexts)->Unit(benchmark::kMillisecond);

// The same texts in the text rectangles the objects above use, with nothing else.
void BM_BarePainterTexts(benchmark::State& state)
{
    QImage page(800, 1120, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(13.333333333333334 * 72.0 / page.logicalDpiY());
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (auto _ : state) {
        for (int i = 0; i < kOutputs; ++i) {
            const QRectF r = slot(i);
            painter.drawText(QRectF(r.left() + 2, r.top() + 1, r.width() - 2.5, r.height() + 0.5),
                             Qt::AlignLeft | Qt::AlignTop, texts()[i]);
        }
    }
    painter.end();
    benchmark::DoNotOptimize(page.pixel(5, 5));
}
BENCHMARK(BM_BarePainterTexts)->Unit(benchmark::kMillisecond);

// 1,000 lines of about 60 characters, each fitting the width; parts of 50 lines.
void BM_SplitLongText(benchmark::State& state)
{
    std::mt19937 random(20261212);
    QString text;
    for (int line = 0; line < 1000; ++line) {
        QString l;
        while (l.size() < 55) {
            const int length = 2 + static_cast<int>(random() % 8);
            for (int k = 0; k < length; ++k)
                l += QChar(u'a' + static_cast<int>(random() % 26));
            l += u' ';
        }
        text += l.trimmed() + QStringLiteral("\r\n");
    }
    TpgnMemoView memo(nullptr);
    // A text rectangle of 769 pixels holds 50 lines of 15.33.
    memo.SetBounds(0, 0, 600, 770);
    memo.SetText(text);
    int parts = 0;
    for (auto _ : state) {
        parts = 0;
        memo.SetText(text);
        memo.InitPart();
        while (!memo.PartRest().isEmpty() && parts < 1000) {
            memo.DrawPart();
            ++parts;
        }
    }
    state.counters["parts"] = parts;
}
BENCHMARK(BM_SplitLongText)->Unit(benchmark::kMillisecond);

// Splits Text in a text rectangle of 50 lines until nothing is left; the number of parts.
int splitAll(TpgnMemoView& Memo, const QString& Text)
{
    int parts = 0;
    Memo.SetText(Text);
    Memo.InitPart();
    while (!Memo.PartRest().isEmpty() && parts < 100000) {
        Memo.DrawPart();
        ++parts;
        if (Memo.Text().isEmpty())
            break;
    }
    return parts;
}

// Splits Text with tags in a text rectangle of 50 lines as often as the state asks.
void splitTagged(benchmark::State& state, const QString& Text)
{
    TpgnMemoView memo(nullptr);
    memo.SetBounds(0, 0, 600, 770);
    memo.SetAllowHTMLTags(true);
    int parts = 0;
    for (auto _ : state)
        parts = splitAll(memo, Text);
    state.counters["parts"] = parts;
}

// Short lines with tags whose style runs from line to line: 16,000, 32,000 and 64,000 pairs of
// lines, the time growing with the count alone.
void BM_SplitTaggedLines(benchmark::State& state)
{
    QString text;
    for (int line = 0; line < state.range(0); ++line)
        text += QStringLiteral("Item %1 <b>bold across\r\nthe break</b> and <i>italic</i>\r\n").arg(line);
    splitTagged(state, text);
}
BENCHMARK(BM_SplitTaggedLines)->Arg(16000)->Arg(32000)->Arg(64000)->Unit(benchmark::kMillisecond);

// One paragraph with tags that wraps into about 16,000, 32,000 and 64,000 lines: words from a
// vocabulary of 2,000, with bold, italic, underlined and coloured stretches of one to twelve
// words, many of them open where a part ends.
void BM_SplitTaggedParagraph(benchmark::State& state)
{
    std::mt19937 random(20261214);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    QStringList vocabulary;
    for (int i = 0; i < 2000; ++i) {
        QString word;
        const int letters = 2 + below(5) + below(5);
        for (int k = 0; k < letters; ++k)
            word += QChar(u'a' + below(26));
        vocabulary << word;
    }
    static const char* const open[] = {"<b>", "<i>", "<u>", "<font color=\"#FF2040A0\">"};
    static const char* const close[] = {"</b>", "</i>", "</u>", "</font>"};
    // About 110 characters make a line of the 596 pixels of text rectangle.
    const qsizetype length = state.range(0) * 110;
    QString text;
    text.reserve(length + 100);
    int tagWordsLeft = -1;
    int tag = 0;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += u' ';
        if (tagWordsLeft < 0 && below(6) == 0) {
            tag = below(4);
            tagWordsLeft = 1 + below(12);
            text += QLatin1String(open[tag]);
        }
        text += vocabulary[below(2000)];
        if (tagWordsLeft > 0 && --tagWordsLeft == 0) {
            text += QLatin1String(close[tag]);
            tagWordsLeft = -1;
        }
    }
    text += QStringLiteral("\r\n");
    splitTagged(state, text);
}
BENCHMARK(BM_SplitTaggedParagraph)->Arg(16000)->Arg(32000)->Arg(64000)->Unit(benchmark::kMillisecond);

// One paragraph of 80,000 characters without tags.
void BM_SplitLongParagraph(benchmark::State& state)
{
    std::mt19937 random(20261213);
    QString text;
    while (text.size() < 80000) {
        const int length = 2 + static_cast<int>(random() % 8);
        for (int k = 0; k < length; ++k)
            text += QChar(u'a' + static_cast<int>(random() % 26));
        text += u' ';
    }
    TpgnMemoView memo(nullptr);
    memo.SetBounds(0, 0, 600, 770);
    int parts = 0;
    for (auto _ : state)
        parts = splitAll(memo, text);
    state.counters["parts"] = parts;
}
BENCHMARK(BM_SplitLongParagraph)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QApplication>(argc, argv);
}
