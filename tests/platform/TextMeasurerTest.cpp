#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FontFamilies.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using platform::FontTextMeasurer;
using testsupport::FixedTextMeasurer;

namespace {

TCanvasFont sans(double Size, TFontStyles Style = {})
{
    return TCanvasFont{QStringLiteral("DejaVu Sans"), Size, Style};
}

} // namespace

TEST(FontTextMeasurer, TrailingAndLoneBlanksHaveTheirAdvance)
{
    FontTextMeasurer m;
    const TCanvasFont font = sans(20);
    const double blank = m.textWidth(font, QStringLiteral(" "));
    EXPECT_GT(blank, 3.0);
    EXPECT_NEAR(m.textWidth(font, QStringLiteral("ab ")), m.textWidth(font, QStringLiteral("ab")) + blank, 1e-9);
    EXPECT_NEAR(m.textWidth(font, QStringLiteral("ab  ")), m.textWidth(font, QStringLiteral("ab")) + 2 * blank, 1e-9);
    EXPECT_EQ(m.textWidth(font, QString()), 0.0);

    // Qt's advance of the face at that size in its design metrics (not hinted), to the rounding of
    // each glyph's advance to Qt's 64ths of a pixel.
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(20);
    face.setHintingPreference(QFont::PreferNoHinting);
    EXPECT_NEAR(m.textWidth(font, QStringLiteral("Total ")), QFontMetricsF(face).horizontalAdvance(QStringLiteral("Total ")),
                0.1);
}

TEST(FontTextMeasurer, CachedWidthsEqualFreshOnes)
{
    const QStringList words = {QStringLiteral("W"), QStringLiteral("Wo"), QStringLiteral("Wor"), QStringLiteral("Word"),
                               QStringLiteral("Word "), QStringLiteral("fi"), QStringLiteral("AV")};
    FontTextMeasurer warm;
    // Several fonts in turn, so that entries of several fonts are kept side by side.
    for (int round = 0; round < 3; ++round)
        for (const QString& w : words)
            for (double size : {10.0, 13.5, 20.0})
                warm.textWidth(sans(size, round == 1 ? TFontStyles{fsBold} : TFontStyles{}), w);
    for (const QString& w : words) {
        for (double size : {10.0, 13.5, 20.0}) {
            for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}}) {
                FontTextMeasurer fresh;
                EXPECT_EQ(warm.textWidth(sans(size, style), w), fresh.textWidth(sans(size, style), w))
                    << w.toStdString() << ' ' << size;
            }
        }
    }
}

// Every size is the reference size scaled: no size is rounded to whole pixels and nothing is
// hinted, so widths, heights and line breaks follow the size exactly, whatever device draws.
TEST(FontTextMeasurer, MetricsScaleExactlyWithTheSize)
{
    FontTextMeasurer m;
    const QString text = QStringLiteral("Monthly totals, AVAToday");
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("C059"), QStringLiteral("Nimbus Sans")}) {
        const TCanvasFont small{family, 10, {}};
        for (const double size : {13.0 + 1.0 / 3.0, 9.0 + 1.0 / 3.0, 20.0, 123.25}) {
            const TCanvasFont font{family, size, {}};
            const double k = size / 10;
            EXPECT_NEAR(m.textWidth(font, text), k * m.textWidth(small, text), 1e-9) << family.toStdString() << size;
            EXPECT_NEAR(m.lineHeight(font), k * m.lineHeight(small), 1e-9) << family.toStdString() << size;
            EXPECT_NEAR(m.ascent(font), k * m.ascent(small), 1e-9) << family.toStdString() << size;
            std::vector<platform::TextLine> big;
            std::vector<platform::TextLine> lines;
            m.textLines(font, text + QStringLiteral(" and more words here"), 150 * k, true, big);
            m.textLines(small, text + QStringLiteral(" and more words here"), 150, true, lines);
            ASSERT_EQ(big.size(), lines.size());
            for (std::size_t i = 0; i < big.size(); ++i) {
                EXPECT_EQ(big[i].Start, lines[i].Start);
                EXPECT_NEAR(big[i].Top, k * lines[i].Top, 1e-9);
                EXPECT_NEAR(big[i].Width, k * lines[i].Width, 1e-9);
            }
        }
        EXPECT_GT(m.textWidth(TCanvasFont{family, 20, {fsBold}}, text), m.textWidth(TCanvasFont{family, 20, {}}, text));
    }
    // Qt rounds a point size to whole pixels at 96 dots per inch (10 points drawn 13 pixels high):
    // a font of 13.33 pixels measures a third of a pixel an em more than one of 13.
    EXPECT_GT(m.textWidth(sans(13.0 + 1.0 / 3.0), text), m.textWidth(sans(13), text) * 1.02);
}

TEST(FontTextMeasurer, SizeOfLinesAndWrappedText)
{
    FontTextMeasurer m;
    const TCanvasFont font = sans(16);
    const QSizeF one = m.textSize(font, QStringLiteral("alpha"), 1000, false);
    EXPECT_EQ(one.width(), m.textWidth(font, QStringLiteral("alpha")));
    EXPECT_GT(one.height(), 16.0);
    EXPECT_LT(one.height(), 24.0);

    // Line feeds make lines; the widest line gives the width, trailing blanks included.
    const QSizeF two = m.textSize(font, QStringLiteral("alpha\nbeta gamma  "), 1000, false);
    EXPECT_EQ(two.width(), m.textWidth(font, QStringLiteral("beta gamma  ")));
    EXPECT_NEAR(two.height(), 2 * one.height(), 3.0);

    // Wrapped at a width between one word and two.
    const double limit = m.textWidth(font, QStringLiteral("alpha beta")) - 1;
    const QSizeF wrapped = m.textSize(font, QStringLiteral("alpha beta"), limit, true);
    EXPECT_NEAR(wrapped.height(), two.height(), 1e-9);
    EXPECT_LE(wrapped.width(), limit);
    EXPECT_EQ(m.textSize(font, QString(), 100, true), QSizeF(0, 0));
    EXPECT_EQ(m.textSize(font, QString(), 100, false), QSizeF(0, 0));
}

TEST(FixedTextMeasurer, FixedAdvancesAndGreedyWrapping)
{
    FixedTextMeasurer m(10, 20);
    const TCanvasFont font;
    EXPECT_EQ(m.textWidth(font, QStringLiteral("ab ")), 30.0);
    EXPECT_EQ(m.textWidth(font, QStringLiteral(" ")), 10.0);
    struct Case
    {
        const char* Text;
        double MaxWidth;
        bool Wrap;
        QSizeF Size;
    };
    const Case cases[] = {
        {"", 100, true, {0, 0}},
        {"aaa bbb", 1000, false, {70, 20}},
        {"aaa bbb", 70, true, {70, 20}},
        {"aaa bbb", 69, true, {30, 40}},
        {"aaa bbb cc", 50, true, {30, 60}},
        {"aaa bbb cc", 60, true, {60, 40}},
        {"aaa bb cc", 60, true, {60, 40}},
        // A word wider than the line is cut (it kept a line 80 wide).
        {"aaaaaaaa b", 50, true, {50, 40}},
        {"a\nbbbb", 1000, false, {40, 40}},
        {"a b\ncc dd", 30, true, {30, 60}},
        {"a\n", 1000, false, {10, 40}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(m.textSize(font, QString::fromLatin1(k.Text), k.MaxWidth, k.Wrap), k.Size)
            << k.Text << " in " << k.MaxWidth;
}

// The lines are where the greedy wrapping breaks: a line after a break begins at its word, the
// blanks before it staying with the line above; a list of numbers breaks as the real measurer
// breaks it.
TEST(FixedTextMeasurer, LinesStartWhereTheWrappingBreaks)
{
    FixedTextMeasurer m(10, 20);
    const TCanvasFont font;
    using platform::TextLine;
    struct Case
    {
        const char* Text;
        double MaxWidth;
        bool Wrap;
        std::vector<TextLine> Lines;
    };
    const Case cases[] = {
        {"", 100, true, {}},
        {"aaa bbb", 1000, false, {{0, 7, 0, 20, 70}}},
        {"aaa  bbb cc", 50, true, {{0, 4, 0, 20, 30}, {5, 3, 20, 40, 30}, {9, 2, 40, 60, 20}}},
        {"a\n\nbb cc", 30, true, {{0, 1, 0, 20, 10}, {2, 0, 20, 40, 0}, {3, 2, 40, 60, 20}, {6, 2, 60, 80, 20}}},
        {"a\n", 1000, false, {{0, 1, 0, 20, 10}, {2, 0, 20, 40, 0}}},
        {"ab  ", 1000, false, {{0, 4, 0, 20, 20}}},
        // A list of numbers breaks after its commas as at blanks; a number too wide for its line
        // breaks inside only where it begins the line.
        {"1,2,3,4,5,6 7,8", 50, true, {{0, 4, 0, 20, 40}, {4, 4, 20, 40, 40}, {8, 3, 40, 60, 30}, {12, 3, 60, 80, 30}}},
        {"Sum 1,234,567", 50, true, {{0, 3, 0, 20, 30}, {4, 2, 20, 40, 20}, {6, 4, 40, 60, 40}, {10, 3, 60, 80, 30}}},
        {"Sum 1,234,567", 100, true, {{0, 3, 0, 20, 30}, {4, 9, 20, 40, 90}}},
        // A word wider than a line of its own, where no break serves, is cut between graphemes as
        // the real measurer cuts it: as many as fit, no separator beginning a line while the piece
        // keeps more than one, after a hyphen first; a letter keeps its mark and a surrogate pair
        // stays whole; blanks that begin a paragraph keep a line of their own where the word after
        // them does not fit beside them; without word wrap, nothing is cut.
        {"aaaaaaaa b", 50, true, {{0, 5, 0, 20, 50}, {5, 5, 20, 40, 50}}},
        {"1234567;", 50, true, {{0, 5, 0, 20, 50}, {5, 3, 20, 40, 30}}},
        {"1234567;", 70, true, {{0, 6, 0, 20, 60}, {6, 2, 20, 40, 20}}},
        {"4711-0815", 70, true, {{0, 5, 0, 20, 50}, {5, 4, 20, 40, 40}}},
        {"e\u0301e\u0301e\u0301", 30, true, {{0, 2, 0, 20, 20}, {2, 2, 20, 40, 20}, {4, 2, 40, 60, 20}}},
        {"\U0001F600\U0001F600", 30, true, {{0, 2, 0, 20, 20}, {2, 2, 20, 40, 20}}},
        {"  abcdefg", 50, true, {{0, 2, 0, 20, 0}, {2, 5, 20, 40, 50}, {7, 2, 40, 60, 20}}},
        {"abcdefg", 50, false, {{0, 7, 0, 20, 70}}},
    };
    std::vector<TextLine> lines{{9, 9, 9, 9, 9}};
    for (const Case& k : cases) {
        const QString text = QString::fromUtf8(k.Text);
        m.textLines(font, text, k.MaxWidth, k.Wrap, lines);
        EXPECT_EQ(lines, k.Lines) << k.Text << " in " << k.MaxWidth;
        EXPECT_EQ(lines.empty() ? 0 : lines.back().Bottom,
                  m.textSize(font, text, k.MaxWidth, k.Wrap).height());
    }
    EXPECT_EQ(m.lineHeight(font), 20);
}

TEST(DefaultTextMeasurer, NewCanvasesTakeTheScopedOne)
{
    const auto real = platform::defaultTextMeasurer();
    ASSERT_NE(dynamic_cast<FontTextMeasurer*>(real.get()), nullptr);
    // One, shared by every canvas of every device: a printer's canvas measures as the screen's.
    EXPECT_EQ(platform::defaultTextMeasurer(), real);
    QImage screen(10, 10, QImage::Format_ARGB32_Premultiplied);
    QImage paper(10, 10, QImage::Format_ARGB32_Premultiplied);
    paper.setDotsPerMeterX(47244);
    paper.setDotsPerMeterY(47244);
    EXPECT_EQ(&platform::PainterCanvas(screen).Measurer(), real.get());
    EXPECT_EQ(&platform::PainterCanvas(paper).Measurer(), real.get());

    auto fixed = std::make_shared<FixedTextMeasurer>(7);
    {
        platform::ScopedTextMeasurer guard(fixed);
        EXPECT_EQ(platform::defaultTextMeasurer(), fixed);
        {
            auto inner = std::make_shared<FixedTextMeasurer>(3);
            platform::ScopedTextMeasurer nested(inner);
            EXPECT_EQ(platform::defaultTextMeasurer(), inner);
        }
        EXPECT_EQ(platform::defaultTextMeasurer(), fixed);

        testsupport::RecordingCanvas recording;
        recording.SetFont(sans(12));
        EXPECT_EQ(recording.TextWidth(QStringLiteral("abc")), 21.0);
        EXPECT_EQ(fixed->lastFont(), sans(12));

        TBitmap bitmap(10, 10);
        EXPECT_EQ(bitmap.Canvas().TextWidth(QStringLiteral("abcd")), 28.0);
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        platform::PainterCanvas painter(image);
        EXPECT_EQ(painter.TextSize(QStringLiteral("ab cd"), 30, true), QSizeF(14, 40));
    }
    EXPECT_NE(dynamic_cast<FontTextMeasurer*>(platform::defaultTextMeasurer().get()), nullptr);

    // A canvas can be given its own.
    testsupport::RecordingCanvas canvas;
    canvas.SetMeasurer(fixed);
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("ab")), 14.0);
}

namespace {

// Words that exercise what shaping does: kerning pairs, ligature candidates, accents, digits and
// punctuation, a leading blank, combining marks, other scripts, a character outside the basic
// plane; and random words over letters that kern often.
QStringList shapingWords()
{
    QStringList words = {QStringLiteral("AVATAR"), QStringLiteral("Tomorrow"), QStringLiteral("LTAVYWya"),
                         QStringLiteral("office"), QStringLiteral("affluent"), QStringLiteral("fjord"),
                         QStringLiteral("The"), QStringLiteral("strict"), QStringLiteral("r.y,v;"),
                         QStringLiteral("\u00c9t\u00e9"), QStringLiteral("na\u00efve"), QStringLiteral("1,000.50"),
                         QStringLiteral("(f)"), QStringLiteral("\"quote\""), QStringLiteral(" word"),
                         QStringLiteral("e\u0301e"), QStringLiteral("\u0391\u03b8\u03ae\u03bd\u03b1"),
                         QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
                         QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629"), QStringLiteral("a\U0001F600b"),
                         QStringLiteral("Wa\u00adve"), QStringLiteral("x\u200dy"), QStringLiteral("ǅenan"),
                         QStringLiteral("--->"), QStringLiteral("ffi ffl")};
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzAVTWYLPFfrt.,;'-");
    for (int i = 0; i < 300; ++i) {
        QString w;
        const int length = 2 + static_cast<int>(next() % 10);
        for (int k = 0; k < length; ++k)
            w += letters[static_cast<qsizetype>(next() % letters.size())];
        words << w;
    }
    return words;
}

// Every installed family (a bounded list of them), and one that is not installed; a test each,
// so that many fonts do not make one long test.
std::vector<std::string> familiesToMeasure()
{
    std::vector<std::string> families;
    for (const QString& family : testsupport::familiesToTest())
        families.push_back(family.toStdString());
    families.push_back("No Such Family");
    return families;
}

// A family's test name: its letters and digits (all test names take), and its place.
std::string familyTestName(const testing::TestParamInfo<std::string>& Info)
{
    std::string name;
    for (char c : Info.param)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name + std::to_string(Info.index);
}

class FontFamilyPrefixes : public testing::TestWithParam<std::string>
{
};

} // namespace

// Prefix widths taken in one call are exactly those of measuring each prefix on its own, for every
// installed family, in several styles and sizes, kerning and ligatures included.
TEST_P(FontFamilyPrefixes, PrefixWidthsAreThoseOfMeasuringEachPrefix)
{
    const QStringList words = shapingWords();
    const QString family = QString::fromStdString(GetParam());
    int compared = 0;
    for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{fsItalic}}) {
        for (double size : {8.0, 13.333333333333334, 21.5}) {
            const TCanvasFont font{family, size, style};
            FontTextMeasurer batch;
            FontTextMeasurer each;
            std::vector<double> widths;
            for (const QString& w : words) {
                for (qsizetype from : {qsizetype(0), qsizetype(2)}) {
                    batch.prefixWidths(font, w, from, widths);
                    ASSERT_EQ(widths.size(), static_cast<std::size_t>(std::max<qsizetype>(w.size() - from, 0)));
                    for (qsizetype k = from + 1; k <= w.size(); ++k) {
                        const double alone = each.textWidth(font, w.left(k));
                        ASSERT_EQ(widths[static_cast<std::size_t>(k - from - 1)], alone)
                            << family.toStdString() << ' ' << size << ' ' << w.toStdString() << " prefix " << k;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

INSTANTIATE_TEST_SUITE_P(FontTextMeasurer, FontFamilyPrefixes, testing::ValuesIn(familiesToMeasure()),
                         familyTestName);

namespace {

class FontFamilyLines : public testing::TestWithParam<std::string>
{
};

// Whether Text holds a blank between two other characters: a line of one word may be wider than
// its box.
bool severalWords(QStringView Text)
{
    return Text.trimmed().contains(QLatin1Char(' '));
}

} // namespace

// The lines the measurer lays out, for every installed family in several sizes, widths and texts
// (paragraphs, empty ones, words that wrap, a word wider than the line, blanks, a tab, a CR): they
// hold the text in order, a line feed ending each paragraph; a wrapped line of several words fits
// its width; lines follow each other at one pitch, each as high as lineHeight; the text from any
// line on lays out in the lines from there (what splitting relies on); and a line's glyphs end
// where its measured width does.
TEST_P(FontFamilyLines, LinesHoldTheTextFitAndFollowAtOnePitch)
{
    const QString family = QString::fromStdString(GetParam());
    const QString texts[] = {
        QStringLiteral("Total 12,50 gjpq\nsecond line\n\nafter an empty one"),
        QStringLiteral(
            "the quick brown fox jumps over the lazy dog and on and on, well-known words\tin a row"),
        QStringLiteral("Supercalifragilisticexpialidocious and more  words\r with blanks   \n  leading"),
        QStringLiteral("a\n"),
    };
    FontTextMeasurer m;
    std::vector<platform::TextLine> lines;
    std::vector<platform::TextLine> from;
    std::vector<QGlyphRun> runs;
    int checked = 0;
    for (const double size : {10.0 + 2.0 / 3.0, 16.0, 24.0, 32.0}) {
        const TCanvasFont font{family, size, {}};
        EXPECT_EQ(m.lineHeight(font), m.textSize(font, QStringLiteral(" "), 0, false).height()) << size;
        for (const QString& text : texts) {
            for (const double width : {60.0, 150.0, 1000.0}) {
                for (const bool wrap : {true, false}) {
                    m.textLines(font, text, width, wrap, lines);
                    const std::string what = family.toStdString() + ' ' + std::to_string(size) + ' ' +
                                             text.left(12).toStdString() + " in " + std::to_string(width);
                    ASSERT_FALSE(lines.empty()) << what;
                    EXPECT_EQ(lines.back().Bottom, m.textSize(font, text, width, wrap).height()) << what;
                    EXPECT_EQ(lines.front().Start, 0) << what;
                    const double pitch = lines.size() > 1 ? lines[1].Top - lines[0].Top : 0;
                    EXPECT_GE(pitch, lines.size() > 1 ? m.lineHeight(font) : 0.0) << what;
                    for (std::size_t k = 0; k < lines.size(); ++k) {
                        const platform::TextLine& line = lines[k];
                        const QString drawn = text.mid(line.Start, line.Length);
                        EXPECT_NEAR(line.Bottom - line.Top, m.lineHeight(font), 1e-9) << what << " line " << k;
                        EXPECT_NEAR(line.Top, k * pitch, 1e-9 * (k + 1)) << what << " line " << k;
                        EXPECT_FALSE(drawn.contains(QLatin1Char('\n'))) << what << " line " << k;
                        const qsizetype end = line.Start + line.Length;
                        if (k + 1 < lines.size()) {
                            const qsizetype next = lines[k + 1].Start;
                            EXPECT_TRUE(next == end || (next == end + 1 && text[end] == QLatin1Char('\n')))
                                << what << " line " << k;
                        } else {
                            EXPECT_EQ(end, text.size()) << what;
                        }
                        if (wrap && severalWords(drawn)) {
                            EXPECT_LE(line.Width, width + 1e-9) << what << " line " << k;
                        }
                        // The glyphs end where the width measured ends (trailing blanks aside).
                        QString trimmed = drawn;
                        trimmed.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
                        while (trimmed.endsWith(QLatin1Char(' ')))
                            trimmed.chop(1);
                        EXPECT_NEAR(line.Width, m.textWidth(font, trimmed), 1e-3) << what << " line " << k;
                        if (!trimmed.isEmpty()) {
                            ASSERT_TRUE(m.lineGlyphs(font, trimmed, line.RightToLeft, runs)) << what;
                            double last = -1;
                            for (const QGlyphRun& run : runs)
                                for (const QPointF& p : run.positions())
                                    last = std::max(last, p.x());
                            EXPECT_GE(last, 0) << what << " line " << k;
                            EXPECT_LT(last, line.Width + 1e-6) << what << " line " << k;
                        }
                        // From this line on, the lines are those of laying out the text from here
                        // (an empty last line aside: an empty text has no lines).
                        ++checked;
                        if (line.Start == text.size())
                            continue;
                        m.textLines(font, text.mid(line.Start), width, wrap, from);
                        ASSERT_EQ(from.size(), lines.size() - k) << what << " line " << k;
                        for (std::size_t i = 0; i < from.size(); ++i) {
                            EXPECT_EQ(from[i].Start + line.Start, lines[k + i].Start) << what << " line " << k;
                            EXPECT_NEAR(from[i].Top + line.Top, lines[k + i].Top, 1e-9 * (k + i + 1));
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 200);
}

INSTANTIATE_TEST_SUITE_P(FontTextMeasurer, FontFamilyLines, testing::ValuesIn(familiesToMeasure()),
                         familyTestName);

TEST(FontTextMeasurer, PrefixWidthsOfAnyMeasurerFollowTextWidth)
{
    FixedTextMeasurer fixed(7);
    std::vector<double> widths{1, 2, 3};
    fixed.prefixWidths(TCanvasFont{}, QStringLiteral("abcd"), 1, widths);
    EXPECT_EQ(widths, (std::vector<double>{14, 21, 28}));
    fixed.prefixWidths(TCanvasFont{}, QStringLiteral("ab"), 2, widths);
    EXPECT_TRUE(widths.empty());
    fixed.prefixWidths(TCanvasFont{}, QStringLiteral("ab"), -3, widths);
    EXPECT_EQ(widths, (std::vector<double>{7, 14}));
}
