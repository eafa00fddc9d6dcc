// The shared measurer under what a report's data can hold: lines of any length, words wider than
// the line, control and missing characters, a million different rows; and a host that keeps one in
// a static object. Threads of a host: TextMeasurerThreadsTest.cpp.
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"
#include "tests/platform/DistinctLines.h"
#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QProcess>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

using platform::FontTextMeasurer;
using platform::TextLine;

namespace {

TCanvasFont dejaVu(double Size)
{
    return TCanvasFont{QStringLiteral("DejaVu Sans"), Size, {}};
}

// The lines of Text, each in brackets, for messages and comparisons.
std::string linesOf(const QString& Text, const std::vector<TextLine>& Lines)
{
    std::string s;
    for (const TextLine& l : Lines)
        s += '[' + Text.mid(l.Start, l.Length).toStdString() + ']';
    return s;
}

// The x where the last glyph of Runs ends, its advance taken from its face.
double glyphsEnd(const std::vector<QGlyphRun>& Runs)
{
    double end = 0;
    for (const QGlyphRun& run : Runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            end = std::max(end, positions[i].x() + advances[i].x());
    }
    return end;
}

} // namespace

// A line of any length measures its true width: Qt's fixed-point positions hold some 200,000
// characters at the measuring size, so a longer line is measured and shaped in pieces. The width is
// that of its repeated unit as often as it stands (kerning between two units included), for a line
// of simple characters and for one that is shaped, and its glyphs end there.
TEST(FontTextMeasurer, ALineOfAnyLengthMeasuresItsWholeWidth)
{
    FontTextMeasurer m;
    const TCanvasFont font = dejaVu(16);
    struct Case
    {
        QString Unit;
        int Repeats;
    };
    const Case cases[] = {
        {QStringLiteral("W"), 300000},
        {QStringLiteral("Wa "), 120000},
        {QStringLiteral("\u05e9"), 300000}, // Hebrew: shaped right to left
        {QStringLiteral("e\u0301x"), 100000}, // a mark on every other letter
    };
    std::vector<QGlyphRun> runs;
    for (const Case& c : cases) {
        const QString text = c.Unit.repeated(c.Repeats);
        const double unit = m.textWidth(font, c.Unit);
        const double expected = unit + (m.textWidth(font, c.Unit.repeated(2)) - unit) * (c.Repeats - 1);
        const double width = m.textWidth(font, text);
        EXPECT_GT(width, 0) << c.Unit.toStdString();
        EXPECT_NEAR(width, expected, expected * 0.001) << c.Unit.toStdString();
        std::vector<TextLine> lines;
        m.textLines(font, text, 0, false, lines);
        ASSERT_EQ(lines.size(), 1u) << c.Unit.toStdString();
        EXPECT_EQ(lines[0].Length, text.size());
        EXPECT_NEAR(lines[0].Width, m.textWidth(font, platform::lineText(text, lines[0])), 1e-6 * expected);
        ASSERT_TRUE(m.lineGlyphs(font, platform::lineText(text, lines[0]), lines[0].RightToLeft, runs));
        EXPECT_NEAR(glyphsEnd(runs), lines[0].Width, expected * 0.001) << c.Unit.toStdString();
    }
}

// A word wider than the line is cut into lines that fit it, however long: each as many letters as
// fit, the last what is left; the words around it take lines of their own where they do not fit
// beside it. (It kept one line of its own, which the text object's clip cut at its box.)
TEST(FontTextMeasurer, AWordWiderThanTheLineIsCutIntoLinesThatFit)
{
    FontTextMeasurer m;
    const TCanvasFont font = dejaVu(16);
    for (const QChar letter : {QLatin1Char('a'), QLatin1Char('W')}) {
        const QString word(100000, letter);
        qsizetype fitting = 1;
        while (m.textWidth(font, QString(fitting + 1, letter)) <= 500)
            ++fitting;
        const std::size_t full = static_cast<std::size_t>(word.size() / fitting);
        const qsizetype left = word.size() % fitting;
        std::vector<TextLine> lines;
        m.textLines(font, word, 500, true, lines);
        ASSERT_EQ(lines.size(), full + (left > 0 ? 1 : 0));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].Start, static_cast<qsizetype>(k) * fitting) << k;
            EXPECT_EQ(lines[k].Length, k < full ? fitting : left) << k;
            EXPECT_NEAR(lines[k].Width, m.textWidth(font, word.mid(lines[k].Start, lines[k].Length)), 1e-9) << k;
            EXPECT_LE(lines[k].Width, 500) << k;
        }
        const QString text = QStringLiteral("before ") + word + QStringLiteral(" after");
        m.textLines(font, text, 500, true, lines);
        const QString rest(left > 0 ? left : fitting, letter);
        const bool afterBeside = m.textWidth(font, rest + QStringLiteral(" after")) <= 500;
        ASSERT_EQ(lines.size(), (left > 0 ? full + 1 : full) + (afterBeside ? 1 : 2));
        EXPECT_EQ(linesOf(text, {lines.front()}), "[before ]");
        EXPECT_EQ(linesOf(text, {lines[1]}), "[" + QString(fitting, letter).toStdString() + "]");
        const std::vector<TextLine> ending(lines.end() - (afterBeside ? 1 : 2), lines.end());
        EXPECT_EQ(linesOf(text, ending), afterBeside ? "[" + rest.toStdString() + " after]"
                                                     : "[" + rest.toStdString() + " ][after]");
    }
}

// The lines from any line of a paragraph on are those of laying out the paragraph's rest (which
// takes its direction from its own first letter), to the last bit: splitting a text across pages measures the rest again and must count the lines the
// whole layout drew. Words wider than the line, numbers, punctuation that the line-breaking rules
// join or part by what stands before, soft hyphens, other scripts, and texts of numbers between
// blanks and line separators, at widths from narrower than any word to a few words.
TEST(FontTextMeasurer, LinesFromAnyLineOnAreThoseOfLayingOutTheRest)
{
    FontTextMeasurer m;
    const QString texts[] = {
        QStringLiteral("1234 ...3A!!!!!!!!!!"),
        QStringLiteral("see (http://example.com/a/very/long/path?x=1&y=2) and 12,345.67 8.9.10 1.2.3.4.5.6.7.8"),
        QStringLiteral("aaaa-bbbb-cccc-dddd eeee \"quoted words\" [bracketed] 100% $5 ---"),
        QStringLiteral("inter\u00adnation\u00adal\u00adiza\u00adtion re\u00adquires hy\u00adphens"),
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd, 123. abc \u05d0\u05d1\u05d2\u05d3"),
        QStringLiteral("\u6f22\u5b57\u306e\u6587\u7ae0\u3002\u3053\u308c\u306f\u30c6\u30b9\u30c8\u3067\u3059\u3002 mixed"),
        QStringLiteral("   leading blanks and  double  blanks   "),
        QStringLiteral("Lots 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 9/10, 11/12 2024-07: 1,234.56 EUR"),
        QStringLiteral("Tel. +49 30 1234567,   12.05.2026, 13.05.2026   1.2.3.4"),
    };
    int checked = 0;
    for (const double size : {16.0, 26.5}) {
        const TCanvasFont font = dejaVu(size);
        for (const QString& text : texts) {
            for (double width = 10; width <= 200; width += 7.5) {
                std::vector<TextLine> whole;
                m.textLines(font, text, width, true, whole);
                for (std::size_t k = 1; k < whole.size(); ++k) {
                    std::vector<TextLine> rest;
                    const qsizetype from = whole[k].Start;
                    m.textLines(font, text.mid(from), width, true, rest);
                    ASSERT_EQ(rest.size(), whole.size() - k)
                        << text.toStdString() << " at " << width << " from line " << k << ": whole "
                        << linesOf(text, whole) << " rest " << linesOf(text.mid(from), rest);
                    for (std::size_t j = 0; j < rest.size(); ++j) {
                        const TextLine& a = whole[k + j];
                        const TextLine& b = rest[j];
                        EXPECT_EQ(b.Start + from, a.Start);
                        EXPECT_EQ(b.Length, a.Length);
                        EXPECT_EQ(b.Width, a.Width);
                        // The k-th line lies k pitches down from either start.
                        EXPECT_EQ(b.Bottom, whole[j].Bottom);
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 300);
}

// A text measures the same on every call, in every thread and in a fresh measurer, whatever it
// holds: NUL and other control characters, characters no installed face draws, marks, format
// characters.
TEST(FontTextMeasurer, TheSameTextLaysOutTheSameEveryTime)
{
    const QString texts[] = {
        QStringLiteral("    ") + QString(20, QChar(0x6767)) + QString(4, QChar(0)) + QStringLiteral("!!!!!!!!!!*") +
            QString(7, QChar(0x6767)) + QChar(0x02FF) + QStringLiteral(" "),
        QString(3, QChar(0)) + QStringLiteral("abc") + QChar(0x0001) + QChar(0x001F) + QStringLiteral(" def") +
            QChar(0xFEFF) + QChar(0x200B) + QStringLiteral("ghi"),
        QStringLiteral("\U0001F600 \U0001F601\U0001F602 x\u0301\u0302\u0303 \u0E01\u0E34\u0E48 \uFFFD\uFFFF"),
    };
    const auto layout = [](FontTextMeasurer& M, const QString& Text, double Size, double Width) {
        std::vector<TextLine> lines;
        M.textLines(dejaVu(Size), Text, Width, true, lines);
        return lines;
    };
    for (const QString& text : texts) {
        for (const double size : {8.0, 12.0, 13.333333333333334, 16.0}) {
            for (const double width : {40.0, 80.42, 200.0}) {
                // The first measuring of these characters anywhere, in a thread of its own.
                std::vector<TextLine> first;
                std::thread([&] {
                    FontTextMeasurer fresh;
                    first = layout(fresh, text, size, width);
                }).join();
                FontTextMeasurer m;
                for (int round = 0; round < 3; ++round) {
                    EXPECT_EQ(layout(m, text, size, width), first) << size << ' ' << width << " round " << round;
                    // Other requests between the rounds fill the caches.
                    std::vector<double> widths;
                    std::vector<QGlyphRun> runs;
                    m.prefixWidths(dejaVu(size), text, 0, widths);
                    m.lineGlyphs(dejaVu(size), text, false, runs);
                    m.lineInk(dejaVu(size), text, false);
                    m.textWidth(dejaVu(size), text.left(7));
                }
            }
        }
    }
}

// What the measurer keeps does not grow with the number of different texts: 15,000 lines of about
// 1,000 characters, each measured, laid out and drawn in one of three faces, every other one drawn
// again 50 lines later (when it has gone from the recent texts, so that the caches keep it), leave
// its caches within the budget and the process's resident memory less than 100 MB larger. (Under
// the address sanitizer, which keeps freed memory aside, fewer lines, and the caches' own count
// alone.)
TEST(FontTextMeasurer, MemoryStaysBoundedWhateverTheTexts)
{
    const auto m = std::make_shared<FontTextMeasurer>();
    const TCanvasFont fonts[] = {dejaVu(13.333333333333334), TCanvasFont{QStringLiteral("C059"), 13.333333333333334, {}},
                                 TCanvasFont{QStringLiteral("Nimbus Sans"), 13.333333333333334, {}}};
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    platform::PainterCanvas canvas(image);
    canvas.SetMeasurer(m);
    canvas.SetFillColor(0xFF000000);
    platformtest::DistinctLines texts(4711);
    const auto measureAndDraw = [&](int Index, const QString& Text) {
        canvas.SetFont(fonts[Index % 3]);
        canvas.TextWidth(Text);
        canvas.TextSize(Text, 380, true);
        canvas.FillText(QRectF(10, 5, 380, 30), Text, false, 1, TTextAlign::Leading, TTextAlign::Leading);
    };
    constexpr int kLater = 50;
    std::array<QString, kLater> earlier;
    const auto step = [&](int Index) {
        const QString text = texts.next();
        measureAndDraw(Index, text);
        if (Index >= kLater && Index % 2 == 0)
            measureAndDraw(Index - kLater, earlier[Index % kLater]);
        earlier[Index % kLater] = text;
    };
    int i = 0;
    for (; i < 30; ++i) // the faces, Qt's caches and the canvas made
        step(i);
    const double before = testsupport::residentBytes();
    const int lines = testsupport::kSanitizedMemory ? 3000 : 15000;
    std::size_t most = 0;
    for (; i < lines; ++i) {
        step(i);
        most = std::max(most, m->cachedBytes());
    }
    EXPECT_LE(most, FontTextMeasurer::cacheBudget());
    const double grown = testsupport::residentBytes() - before;
    RecordProperty("ResidentGrowthMB", std::to_string(grown / 1e6));
    RecordProperty("MostCachedMB", std::to_string(static_cast<double>(most) / 1e6));
    if (!testsupport::kSanitizedMemory) {
        EXPECT_LT(grown, 100e6);
    }
}

// A host may keep a measurer in a static object, as a canvas's own measurer: it is destroyed at exit,
// after the main thread's thread-local objects, and reads nothing of theirs then. The program
// measures and draws in its main thread and exits; a read of freed memory fails it under the address
// sanitizer.
TEST(FontTextMeasurer, AMeasurerInAStaticObjectGoesAtExitWithoutReadingFreedMemory)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PGN_MEASURER_AT_EXIT_EXE), {});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("Sanitizer"))) << errors.toStdString();
}
