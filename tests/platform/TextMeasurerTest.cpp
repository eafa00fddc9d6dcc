#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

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
    FontTextMeasurer m(96);
    const TCanvasFont font = sans(20);
    const double blank = m.textWidth(font, QStringLiteral(" "));
    EXPECT_GT(blank, 3.0);
    EXPECT_NEAR(m.textWidth(font, QStringLiteral("ab ")), m.textWidth(font, QStringLiteral("ab")) + blank, 1e-9);
    EXPECT_NEAR(m.textWidth(font, QStringLiteral("ab  ")), m.textWidth(font, QStringLiteral("ab")) + 2 * blank, 1e-9);
    EXPECT_EQ(m.textWidth(font, QString()), 0.0);

    // The same as Qt's advance for that font at that resolution.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF qt(platform::qtFont(font, 96), &device);
    EXPECT_EQ(m.textWidth(font, QStringLiteral("Total ")), qt.horizontalAdvance(QStringLiteral("Total ")));
}

TEST(FontTextMeasurer, CachedWidthsEqualFreshOnes)
{
    const QStringList words = {QStringLiteral("W"), QStringLiteral("Wo"), QStringLiteral("Wor"), QStringLiteral("Word"),
                               QStringLiteral("Word "), QStringLiteral("fi"), QStringLiteral("AV")};
    FontTextMeasurer warm(96);
    // Several fonts in turn, so that entries of several fonts are kept side by side.
    for (int round = 0; round < 3; ++round)
        for (const QString& w : words)
            for (double size : {10.0, 13.5, 20.0})
                warm.textWidth(sans(size, round == 1 ? TFontStyles{fsBold} : TFontStyles{}), w);
    for (const QString& w : words) {
        for (double size : {10.0, 13.5, 20.0}) {
            for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}}) {
                FontTextMeasurer fresh(96);
                EXPECT_EQ(warm.textWidth(sans(size, style), w), fresh.textWidth(sans(size, style), w))
                    << w.toStdString() << ' ' << size;
            }
        }
    }
}

TEST(FontTextMeasurer, FollowsSizeStyleAndResolution)
{
    FontTextMeasurer at96(96);
    FontTextMeasurer at600(600);
    const QString text = QStringLiteral("Monthly totals");
    const double w10 = at96.textWidth(sans(10), text);
    const double w20 = at96.textWidth(sans(20), text);
    EXPECT_NEAR(w20 / w10, 2.0, 0.15);
    EXPECT_GT(at96.textWidth(sans(20, {fsBold}), text), w20);
    // A size is in device pixels: the same pixel size measures about the same at any resolution.
    EXPECT_NEAR(at600.textWidth(sans(20), text) / w20, 1.0, 0.05);
    EXPECT_EQ(at600.logicalDpi(), 600);
}

TEST(FontTextMeasurer, SizeOfLinesAndWrappedText)
{
    FontTextMeasurer m(96);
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
        {"aaaaaaaa b", 50, true, {80, 40}},
        {"a\nbbbb", 1000, false, {40, 40}},
        {"a b\ncc dd", 30, true, {30, 60}},
        {"a\n", 1000, false, {10, 40}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(m.textSize(font, QString::fromLatin1(k.Text), k.MaxWidth, k.Wrap), k.Size)
            << k.Text << " in " << k.MaxWidth;
}

// The lines are where the greedy wrapping breaks: a line after a break begins at its word, the
// blanks before it staying with the line above.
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
        {"aaa bbb", 1000, false, {{0, 0, 20}}},
        {"aaa  bbb cc", 50, true, {{0, 0, 20}, {5, 20, 40}, {9, 40, 60}}},
        {"a\n\nbb cc", 30, true, {{0, 0, 20}, {2, 20, 40}, {3, 40, 60}, {6, 60, 80}}},
        {"a\n", 1000, false, {{0, 0, 20}, {2, 20, 40}}},
    };
    std::vector<TextLine> lines{{9, 9, 9}};
    for (const Case& k : cases) {
        const QString text = QString::fromLatin1(k.Text);
        m.textLines(font, text, k.MaxWidth, k.Wrap, lines);
        EXPECT_EQ(lines, k.Lines) << k.Text << " in " << k.MaxWidth;
        EXPECT_EQ(lines.empty() ? 0 : lines.back().Bottom,
                  m.textSize(font, text, k.MaxWidth, k.Wrap).height());
    }
    EXPECT_EQ(m.lineHeight(font), 20);
}

TEST(DefaultTextMeasurer, NewCanvasesTakeTheScopedOne)
{
    const auto real = platform::defaultTextMeasurer(300);
    const auto* font = dynamic_cast<FontTextMeasurer*>(real.get());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->logicalDpi(), 300);
    // One per resolution, shared by every canvas.
    EXPECT_EQ(platform::defaultTextMeasurer(300), real);
    EXPECT_NE(platform::defaultTextMeasurer(96), real);

    auto fixed = std::make_shared<FixedTextMeasurer>(7);
    {
        platform::ScopedTextMeasurer guard(fixed);
        EXPECT_EQ(platform::defaultTextMeasurer(96), fixed);
        {
            auto inner = std::make_shared<FixedTextMeasurer>(3);
            platform::ScopedTextMeasurer nested(inner);
            EXPECT_EQ(platform::defaultTextMeasurer(96), inner);
        }
        EXPECT_EQ(platform::defaultTextMeasurer(600), fixed);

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
    EXPECT_NE(dynamic_cast<FontTextMeasurer*>(platform::defaultTextMeasurer(96).get()), nullptr);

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

// Every installed family, and one that is not installed; a test each, so that many fonts do not
// make one long test.
std::vector<std::string> familiesToMeasure()
{
    std::vector<std::string> families;
    for (const QString& family : QFontDatabase::families())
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
            FontTextMeasurer batch(96);
            FontTextMeasurer each(96);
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

} // namespace

// The lines the measurer gives are those Qt's rectangle form lays out and draws: for every
// installed family in several sizes, widths and texts (paragraphs, empty ones, words that wrap,
// a word wider than the line, blanks, a tab, a CR), the text up to the end of each line lays
// out to that line's bottom, the text from each line's start to the height of the lines from
// there, and one line is as high as lineHeight says.
TEST_P(FontFamilyLines, LinesAreThoseQtLaysOut)
{
    const QString family = QString::fromStdString(GetParam());
    const QString texts[] = {
        QStringLiteral("Total 12,50 gjpq\nsecond line\n\nafter an empty one"),
        QStringLiteral(
            "the quick brown fox jumps over the lazy dog and on and on, well-known words\tin a row"),
        QStringLiteral("Supercalifragilisticexpialidocious and more  words\r with blanks   \n  leading"),
        QStringLiteral("a\n"),
    };
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    FontTextMeasurer m(96);
    std::vector<platform::TextLine> lines;
    int checked = 0;
    for (const double size : {10.0 + 2.0 / 3.0, 16.0, 24.0, 32.0}) {
        const TCanvasFont font{family, size, {}};
        const QFontMetricsF qt(platform::qtFont(font, 96), &device);
        EXPECT_EQ(m.lineHeight(font), m.textSize(font, QStringLiteral(" "), 0, false).height()) << size;
        // Qt's own layout of a text laid out as the canvas draws it.
        const auto qtHeight = [&](QString Text, double Width, bool Wrap) {
            Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            const int flags = Qt::AlignLeft | Qt::AlignTop | (Wrap ? Qt::TextWordWrap : 0);
            return qt.boundingRect(QRectF(0, 0, Wrap ? Width : 1e9, 1e9), flags, Text).height();
        };
        for (const QString& text : texts) {
            for (const double width : {60.0, 150.0, 1000.0}) {
                for (const bool wrap : {true, false}) {
                    m.textLines(font, text, width, wrap, lines);
                    const std::string what = family.toStdString() + ' ' + std::to_string(size) + ' ' +
                                             text.left(12).toStdString() + " in " + std::to_string(width);
                    ASSERT_FALSE(lines.empty()) << what;
                    EXPECT_EQ(lines.back().Bottom, m.textSize(font, text, width, wrap).height()) << what;
                    EXPECT_EQ(lines.front().Start, 0) << what;
                    for (std::size_t k = 0; k < lines.size(); ++k) {
                        const platform::TextLine& line = lines[k];
                        EXPECT_EQ(line.Bottom - line.Top, m.lineHeight(font)) << what << " line " << k;
                        if (k + 1 < lines.size()) {
                            EXPECT_LT(line.Start, lines[k + 1].Start) << what << " line " << k;
                            QString upTo = text.left(lines[k + 1].Start);
                            if (upTo.endsWith(QLatin1Char('\n')))
                                upTo.chop(1);
                            EXPECT_EQ(qtHeight(upTo, width, wrap), line.Bottom) << what << " line " << k;
                        }
                        if (line.Start < text.size()) {
                            EXPECT_EQ(qtHeight(text.mid(line.Start), width, wrap),
                                      lines.back().Bottom - line.Top)
                                << what << " line " << k;
                        }
                        ++checked;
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
