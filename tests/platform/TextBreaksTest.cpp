// Where the shared measurer breaks wrapped lines: at every run of blanks, whatever the platform's
// line-breaking rules say of the texts of numbers around them; never inside a number where a blank
// serves; and elsewhere where those rules allow (after hyphens, at soft hyphens), as before.
#include "platform/TextMeasurer.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/NumberTexts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTextBoundaryFinder>

#include <memory>
#include <string>
#include <vector>

using platform::FontTextMeasurer;
using platform::TextLine;

namespace {

// 10 and 12 points at 96 pixels per inch.
const double kBreakSizes[] = {40.0 / 3.0, 16.0};

// The lines of Text, each in brackets.
std::string bracketed(const QString& Text, const std::vector<TextLine>& Lines)
{
    std::string s;
    for (const TextLine& l : Lines)
        s += '[' + Text.mid(l.Start, l.Length).toStdString() + ']';
    return s;
}

// Whether a line of Text ends inside a number: a digit after its end, and before it a digit or a
// separator of a number's parts that follows one.
bool endsInsideNumber(const QString& Text, const TextLine& Line)
{
    const qsizetype end = Line.Start + Line.Length;
    if (end >= Text.size() || !Text[end].isDigit() || Line.Length < 1)
        return false;
    const QChar before = Text[end - 1];
    return before.isDigit() || (QStringLiteral(",./:-").contains(before) && Line.Length >= 2 && Text[end - 2].isDigit());
}

// Whether what a line draws holds a blank between two other characters.
bool holdsInnerBlank(const QString& Text, const TextLine& Line)
{
    return platform::lineText(Text, Line).trimmed().contains(QLatin1Char(' '));
}

} // namespace

// The texts of numbers in every installed face of three, at 10 and 12 points, in thirteen widths:
// every line that holds a blank fits its width, and no line ends inside a number while it holds a
// blank to end at instead. (Qt's line-breaking rules give no break inside "10, 20, 30" or
// "07: 1,234.56", and one inside "9/10": "Lots 10, 20, ..." was laid out as "Lots" and one line of
// 322 pixels in a box of 150.)
TEST(TextBreaks, LinesOfNumbersBreakAtTheirBlanks)
{
    const QStringList faces = testsupport::numberTextFaces();
    if (faces.isEmpty())
        GTEST_SKIP() << "none of DejaVu Sans, Liberation Serif and C059 is installed";
    FontTextMeasurer m;
    std::vector<TextLine> lines;
    int blanked = 0;
    int broken = 0;
    for (const QString& family : faces) {
        for (const double size : kBreakSizes) {
            const TCanvasFont font{family, size, {}};
            for (const QString& text : testsupport::numberTexts()) {
                for (double width = 60; width <= 300; width += 20) {
                    m.textLines(font, text, width, true, lines);
                    const std::string what = family.toStdString() + ' ' + std::to_string(size) + " in " +
                                             std::to_string(width) + ": " + bracketed(text, lines);
                    for (const TextLine& line : lines) {
                        if (holdsInnerBlank(text, line)) {
                            ++blanked;
                            EXPECT_LE(line.Width, width) << what;
                            EXPECT_FALSE(endsInsideNumber(text, line)) << what;
                        }
                    }
                    broken += lines.size() > 1 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(blanked, 200 * faces.size());
    EXPECT_GT(broken, 100 * faces.size());
}

// The lines of the texts and a few others, exactly: at their blanks, a number broken only
// where nothing else fits, and the breaks the line-breaking rules give besides (after a hyphen, at
// a soft hyphen, between CJK characters, at a line separator) as before; a word wider than a line
// of its own cut between graphemes.
TEST(TextBreaks, ExactLinesOfNumbersAndOfTheRulesOwnBreaks)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Case
    {
        QString Text;
        double Width; // below 0: as wide as that many first characters
        std::string Lines;
        double Size = 40.0 / 3.0;
    };
    const Case cases[] = {
        {QStringLiteral("Lots 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120"), 150,
         "[Lots 10, 20, 30, 40, ][50, 60, 70, 80, 90, ][100, 110, 120]"},
        {QStringLiteral("Invoices 2024-07: 1,234.56 EUR paid."), 150, "[Invoices 2024-07: ][1,234.56 EUR paid.]"},
        // Wider than the line, the date breaks after its hyphen (it kept a line of its own, wider
        // than the box, whose clip cut it).
        {QStringLiteral("Invoices 2024-07: 1,234.56 EUR paid."), 60, "[Invoices ][2024-][07: ][1,234.56 ][EUR ][paid.]"},
        {QStringLiteral("9/10, 11/12"), 60, "[9/10, ][11/12]"},
        // Where no blank fits, a break inside the number: after the slash, in either number (Qt's
        // rules gave one only in the number a line begins with, and only after one digit).
        {QStringLiteral("9/10, 11/12"), 25, "[9/][10, ][11/][12]"},
        {QStringLiteral("Tel. +49 30 1234567, Fax +49 30 7654321"), 150,
         "[Tel. +49 30 1234567, ][Fax +49 30 7654321]"},
        {QStringLiteral("a well-known firm"), 60, "[a well-][known ][firm]"},
        {QStringLiteral("inter\u00adnation\u00adal words"), 60, "[inter\u00ad][nation\u00adal ][words]"},
        // As wide as three of its characters, whatever face draws them.
        {QStringLiteral("\u6f22\u5b57\u306e\u6587\u7ae0\u3002\u3053\u308c"), -3,
         "[\u6f22\u5b57\u306e][\u6587\u7ae0\u3002][\u3053\u308c]"},
        // A line separator ends a line among numbers too, and the blanks before it do not break
        // before it.
        {QStringLiteral("10, 20 \u2028 30, 40"), 1000, "[10, 20 \u2028][ 30, 40]"},
        {QStringLiteral("10, 20 \u2028 30, 40"), 40, "[10, ][20 \u2028][ 30, ][40]"},
        // Lists of numbers without blanks, at the separators between their items, each line as
        // full as it goes, in 12 pixels. Qt's rules gave a line each to "1," to "9," and "10,11,
        // ...,20" one line of 206 pixels; "Rows ", a line each to "1," to "9," and "10,...,30" one
        // line of 397 pixels; "10/20/.../120" one line of 251 pixels; and a break after "3.".
        {QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"), 102,
         "[1,2,3,4,5,6,7,8,][9,10,11,12,13,][14,15,16,17,18,][19,20]", 12},
        {QStringLiteral("Rows 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30"), 300,
         "[Rows 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,][18,19,20,21,22,23,24,25,26,27,28,29,30]", 12},
        {QStringLiteral("10/20/30/40/50/60/70/80/90/100/110/120"), 102, "[10/20/30/40/50/][60/70/80/90/][100/110/120]",
         12},
        {QStringLiteral("3.14159,2.71828,1.41421,1.73205,2.23607"), 120, "[3.14159,2.71828,][1.41421,1.73205,][2.23607]",
         12},
        {QStringLiteral("1,234.56;2,345.67;3,456.78"), 130, "[1,234.56;2,345.67;][3,456.78]", 12},
        // Lists whose items hold a separator of a weaker kind break between their items, at the
        // widths where they broke inside one ("[01/02/][2026,03/][04/2026]"), and an item too
        // wide for a line breaks inside after a separator of the list's kind rather than one of
        // a weaker kind ("2026," rather than "2026,03/").
        {QStringLiteral("01/02/2026,03/04/2026"), 64, "[01/02/][2026,][03/04/][2026]", 12},
        {QStringLiteral("01/02/2026,03/04/2026"), 80, "[01/02/2026,][03/04/2026]", 12},
        {QStringLiteral("01/02/2026,05/06/2026,03/04/2026"), 64, "[01/02/][2026,][05/06/][2026,][03/04/][2026]", 12},
        {QStringLiteral("030/1234567;030/7654321;"), 124, "[030/1234567;][030/7654321;]", 12},
        {QStringLiteral("1.234,56;2.345,67"), 106, "[1.234,56;][2.345,67]", 12},
        {QStringLiteral("3,14;2,71;1,41;1,73"), 106, "[3,14;2,71;1,41;][1,73]", 12},
        {QStringLiteral("1/2,3/4,5/8"), 52, "[1/2,3/4,][5/8]", 12},
        // The lists whose items justified and rich text cut where they fit (the rich-text layout
        // now breaks them into these lines in the same widths): each item whole where it fits, a
        // list of dates first broken inside an item where "01/02/2026," is 81.09 pixels wide.
        {QStringLiteral("Dates 01/02/2026,03/04/2026,05/06/2026"), 82,
         "[Dates ][01/02/2026,][03/04/2026,][05/06/2026]"},
        {QStringLiteral("Dates 01/02/2026,03/04/2026,05/06/2026"), 81,
         "[Dates ][01/02/][2026,][03/04/][2026,][05/06/2026]"},
        {QStringLiteral("Tel 030/1234567;030/7654321"), 94, "[Tel ][030/1234567;][030/7654321]"},
        {QStringLiteral("Tel 030/1234567;030/7654321"), 93, "[Tel ][030/][1234567;][030/7654321]"},
        {QStringLiteral("Slots 10:30,11:45,13:00,14:15,16:30"), 35, "[Slots ][10:30,][11:45,][13:00,][14:15,][16:30]",
         32.0 / 3.0},
        // "Values", "8319," and "1195" are wider than the line: cut between characters.
        {QStringLiteral("Values 1,2;3,4;5,6;7,8"), 26, "[Val][ues ][1,2;][3,4;][5,6;][7,8]"},
        {QStringLiteral("Values 1,2;3,4;5,6;7,8"), 25, "[Val][ues ][1,][2;][3,][4;][5,][6;][7,8]"},
        {QStringLiteral("Lot 40,581,624,8319,1195"), 36, "[Lot ][40,][581,][624,][831][9,][119][5]", 16},
        // A number wider than its line is cut between its digits (it kept a line of its own, 160
        // pixels wide, which the box's clip cut); thousands and a date are numbers, not lists, so
        // a blank serves first.
        {QStringLiteral("3.14159265358979323846"), 102, "[3.14159265358][979323846]", 12},
        {QStringLiteral("Total 1,234,567.89 EUR"), 100, "[Total ][1,234,567.89 ][EUR]"},
        {QStringLiteral("Due 03/06/2024 net"), 80, "[Due ][03/06/2024 ][net]"},
        // A word wider than a line of its own where nothing else breaks it is cut between
        // characters, as many as fit, but no separator begins a line while the piece keeps more
        // than one ("1234567" fits 54 pixels, ";" would begin the next line); a hyphen inside it
        // serves first. Each kept a line of its own, and the box's clip cut "1234567;" to "12345"
        // in boxes of 41 to 57 pixels, "Versandkostenpauschale," by 72 points, "567," of a
        // number written with non-breaking blanks.
        {QStringLiteral("1234567;"), 38, "[1234][567;]", 12},
        {QStringLiteral("1234567;"), 45, "[12345][67;]", 12},
        {QStringLiteral("1234567;"), 54, "[123456][7;]", 12},
        {QStringLiteral("Versandkostenpauschale, 12,50 EUR"), 41,
         "[Versa][ndkos][tenpa][uscha][le, ][12,50 ][EUR]"},
        {QStringLiteral("Total 1\u00a0234\u00a0567, net"), 60, "[Total ][1\u00a0234\u00a056][7, net]"},
        {QStringLiteral("4711-0815"), 40, "[4711-][0815]"},
        // A letter keeps its marks (the line as wide as "Cre" and its grave accent), and an emoji,
        // one of several characters, a flag and a hand of another skin tone stay whole; a grapheme
        // wider than the line ends it alone.
        {QStringLiteral("Cre\u0300me bru\u0302le\u0301e"), -4, "[Cre\u0300][me ][bru\u0302][le\u0301e]"},
        {QStringLiteral("Ok \U0001F600\U0001F44D\U0001F3FD\U0001F468\u200d\U0001F469\u200d\U0001F467"
                        "\U0001F1E9\U0001F1EA!"),
         5,
         "[O][k ][\U0001F600][\U0001F44D\U0001F3FD][\U0001F468\u200d\U0001F469\u200d\U0001F467][\U0001F1E9\U0001F1EA][!]"},
    };
    FontTextMeasurer m;
    std::vector<TextLine> lines;
    for (const Case& c : cases) {
        const TCanvasFont font{QStringLiteral("DejaVu Sans"), c.Size, {}};
        const double width = c.Width < 0 ? m.textWidth(font, c.Text.left(static_cast<qsizetype>(-c.Width))) : c.Width;
        m.textLines(font, c.Text, width, true, lines);
        EXPECT_EQ(bracketed(c.Text, lines), c.Lines) << c.Text.toStdString() << " in " << c.Width;
    }
}

namespace {

// A measurer and the font lists are laid out in, named.
struct Measuring
{
    std::string Name;
    std::shared_ptr<platform::TextMeasurer> Measurer;
    TCanvasFont Font;
};

// Fixed advances (as the model's tests lay text out), and DejaVu Sans at 12 and 16 pixels where it
// is installed.
std::vector<Measuring> listMeasurings()
{
    std::vector<Measuring> measurings{{"fixed advances", std::make_shared<testsupport::FixedTextMeasurer>(10, 20), {}}};
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        for (const double size : {12.0, 16.0})
            measurings.push_back({"DejaVu Sans " + std::to_string(size), std::make_shared<FontTextMeasurer>(),
                                  TCanvasFont{QStringLiteral("DejaVu Sans"), size, {}}});
    return measurings;
}

// The rest of Text from any of its Lines on lays out in the lines that follow (as the part of a
// split text does).
void expectRestsLaidOutAlike(const Measuring& M, const QString& Text, double Width, const std::vector<TextLine>& Lines,
                             const std::string& What)
{
    std::vector<TextLine> rest;
    for (std::size_t k = 1; k < Lines.size(); ++k) {
        M.Measurer->textLines(M.Font, Text.mid(Lines[k].Start), Width, true, rest);
        ASSERT_EQ(rest.size(), Lines.size() - k) << What << ": from line " << k;
        for (std::size_t j = 0; j < rest.size(); ++j)
            EXPECT_EQ(Lines[k].Start + rest[j].Start, Lines[k + j].Start) << What << ": from line " << k;
    }
}

// Where the items of a list end: after each run of blanks and each "," ";" or "/" between two
// digits.
std::vector<qsizetype> itemEnds(const QString& Text)
{
    std::vector<qsizetype> ends;
    for (qsizetype i = 1; i < Text.size(); ++i) {
        const QChar c = Text[i - 1];
        const bool blankEnd = c == QLatin1Char(' ') && Text[i] != QLatin1Char(' ');
        const bool separator = QStringLiteral(",;/").contains(c) && i >= 2 && Text[i - 2].isDigit() && Text[i].isDigit();
        if (blankEnd || separator)
            ends.push_back(i);
    }
    ends.push_back(Text.size());
    return ends;
}

} // namespace

// Lists of numbers written without blanks, laid out with fixed advances (as the model's tests lay
// text out) and in DejaVu Sans at 12 and 16 pixels, in four widths: the lines joined are the text;
// each ends where an item does, so no number that fits a line is cut, and an item too wide for a
// line of its own is cut into lines of its own (it kept an over-wide one); every line fits its
// width; each line but the last would not hold the next item; and the text from any line on lays
// out in the lines that follow.
TEST(TextBreaks, ListsOfNumbersWithoutBlanksFillEachLineWithWholeItems)
{
    const std::vector<Measuring> measurings = listMeasurings();
    const QString texts[] = {
        QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"),
        QStringLiteral("Rows 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30"),
        QStringLiteral("10/20/30/40/50/60/70/80/90/100/110/120"),
        QStringLiteral("Seats 1;2;3;4;5;6;7;8;9;10;11;12 free"),
        QStringLiteral("3.14159,2.71828,1.41421,1.73205,2.23607,0.57722"),
        QStringLiteral("Pages 10-20,30-40,50-60,70-80 and 90-100"),
    };
    std::vector<TextLine> lines;
    int filled = 0;
    int cut = 0;
    for (const Measuring& measuring : measurings) {
        platform::TextMeasurer& m = *measuring.Measurer;
        const auto drawnWidth = [&](const QString& Text, qsizetype From, qsizetype To) {
            return m.textWidth(measuring.Font, platform::lineText(Text, TextLine{From, To - From}));
        };
        for (const QString& text : texts) {
            const std::vector<qsizetype> ends = itemEnds(text);
            for (const double width : {60.0, 102.0, 150.0, 300.0}) {
                m.textLines(measuring.Font, text, width, true, lines);
                const std::string what =
                    measuring.Name + " in " + std::to_string(width) + ": " + bracketed(text, lines);
                qsizetype at = 0;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    const TextLine& line = lines[k];
                    // The fixed advances leave out the blanks where a line breaks.
                    ASSERT_TRUE(line.Start >= at && text.mid(at, line.Start - at).trimmed().isEmpty()) << what;
                    at = line.Start + line.Length;
                    qsizetype next = at;
                    while (next < text.size() && text[next] == QLatin1Char(' '))
                        ++next;
                    const auto end = std::find(ends.begin(), ends.end(), next);
                    EXPECT_LE(line.Width, width) << what << ": line " << k;
                    if (end == ends.end()) {
                        // A piece of an item too wide for a line of its own, alone on its line.
                        const auto after = std::upper_bound(ends.begin(), ends.end(), line.Start);
                        const qsizetype itemStart = after == ends.begin() ? 0 : *std::prev(after);
                        EXPECT_GT(*after, at) << what << ": line " << k << " ends inside an item";
                        EXPECT_GT(drawnWidth(text, itemStart, *after), width)
                            << what << ": line " << k << " cuts an item that fits a line";
                        ++cut;
                    } else if (k + 1 < lines.size()) {
                        EXPECT_GT(drawnWidth(text, line.Start, *std::next(end)), width)
                            << what << ": line " << k << " holds the next item";
                        // Lines of more than one item.
                        filled += end != ends.begin() && *std::prev(end) > line.Start ? 1 : 0;
                    }
                }
                EXPECT_EQ(at, text.size()) << what;
                expectRestsLaidOutAlike(measuring, text, width, lines, what);
            }
        }
    }
    EXPECT_GT(filled, 20 * static_cast<int>(measurings.size()));
    // "3.14159," is too wide for 60 pixels in fixed advances and in DejaVu Sans at 16 pixels.
    EXPECT_GT(cut, 0);
}

// Lists whose items hold separators of a weaker kind (dates, phone numbers, amounts with decimal
// commas, fractions, page ranges) and lists of whole numbers, and words too wide for narrow boxes
// (a number ending in a separator, a compound, an amount written with non-breaking blanks, words
// of letters with marks), laid out with fixed advances and in DejaVu Sans at 12 and 16 pixels, at
// every width from 8 to 400 pixels in steps of 3: the lines joined are the text; no line ends
// inside an item while an item's end before it on the line (or a blank's) would give a line; no
// line starts inside a grapheme, nor with a separator or a hyphen but after a piece of one
// grapheme; a line is wider than its width only where it holds one grapheme; and the text from any
// line on lays out in the lines that follow. (Judged across every kind of separator,
// "01/02/2026,03/04/2026" broke "[01/02/][2026,03/][04/2026]", the phone number
// "030/1234567;030/7654321" after its second area code; a word too wide for a line of its own
// kept a line of its own, which the box's clip cut: "1234567;" showed "12345" in boxes of 41 to
// 57 pixels.)
TEST(TextBreaks, ListsBreakInsideAnItemOnlyWhereNoWholeItemFits)
{
    const std::vector<Measuring> measurings = listMeasurings();
    const QStringList texts = testsupport::listTexts() +
                              QStringList{QStringLiteral("1234567;"), QStringLiteral("Versandkostenpauschale,"),
                                          QStringLiteral("Total 1\u00a0234\u00a0567,"),
                                          QStringLiteral("Cre\u0300me bru\u0302le\u0301e, na\u0308i\u0308ve")};
    std::vector<TextLine> lines;
    int insideItems = 0;
    int checked = 0;
    int alone = 0;
    for (const Measuring& measuring : measurings) {
        platform::TextMeasurer& m = *measuring.Measurer;
        for (const QString& text : texts) {
            const std::vector<qsizetype> ends = testsupport::listItemEnds(text);
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
            const auto oneGrapheme = [&](const TextLine& Line) {
                const QString drawn = platform::lineText(text, Line);
                QTextBoundaryFinder within(QTextBoundaryFinder::Grapheme, drawn);
                return within.toNextBoundary() == drawn.size();
            };
            for (double width = 8; width <= 400; width += 3) {
                m.textLines(measuring.Font, text, width, true, lines);
                const std::string what =
                    measuring.Name + " in " + std::to_string(width) + ": " + bracketed(text, lines);
                qsizetype at = 0;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    const TextLine& line = lines[k];
                    ASSERT_TRUE(line.Start >= at && text.mid(at, line.Start - at).trimmed().isEmpty()) << what;
                    graphemes.setPosition(line.Start);
                    EXPECT_TRUE(graphemes.isAtBoundary()) << what << ": line " << k;
                    if (k > 0 && !oneGrapheme(lines[k - 1])) {
                        EXPECT_FALSE(QStringLiteral(",;/.:-").contains(text[line.Start])) << what << ": line " << k;
                    }
                    at = line.Start + line.Length;
                    qsizetype next = at;
                    while (next < text.size() && text[next] == QLatin1Char(' '))
                        ++next;
                    // Where the line could have ended before its end.
                    const bool endsEarlier = std::any_of(ends.begin(), ends.end(), [&](qsizetype E) {
                        return E > line.Start && E < at;
                    });
                    if (std::find(ends.begin(), ends.end(), next) == ends.end()) {
                        ++insideItems;
                        EXPECT_FALSE(endsEarlier) << what << ": line " << k << " ends inside an item";
                    }
                    if (line.Width > width) {
                        ++alone;
                        EXPECT_TRUE(oneGrapheme(line)) << what << ": line " << k << " is too wide";
                    }
                    ++checked;
                }
                EXPECT_EQ(at, text.size()) << what;
                expectRestsLaidOutAlike(measuring, text, width, lines, what);
            }
        }
    }
    // Items too wide for their lines were broken inside, too, and graphemes wider than a line
    // stood alone.
    EXPECT_GT(insideItems, 50 * static_cast<int>(measurings.size()));
    EXPECT_GT(alone, 0);
    EXPECT_GT(checked, 2000 * static_cast<int>(measurings.size()));
}

// Lines of plain words stay exactly where they were before blanks were added to the breaks: the
// line starts of two texts (one of hyphenated words) in three faces at 8 and 12 points, at
// four widths each, as the measurer laid them out before. Only the words wider than a line of
// their own, at 60 pixels in 12 points ("customer," in all three faces, "standing" and "manner,"
// in DejaVu Sans and C059, "agreed." in DejaVu Sans), are cut where they kept an over-wide line,
// and the lines after them move with their rests.
TEST(TextBreaks, LinesOfPlainWordsStayAsTheyWere)
{
    const QString texts[] = {
        QStringLiteral("Dear customer, thank you for your order. We will send the goods by the end of the "
                       "week, as agreed."),
        QStringLiteral("a well-known firm with long-standing ties and an easy-going manner, self-made and "
                       "world-wide"),
    };
    struct Case
    {
        const char* Family;
        double Size;
        int Text;
        const char* Starts;
    };
    const Case cases[] = {
        {"DejaVu Sans", 32.0 / 3.0, 0, "60: 0 5 15 25 34 44 54 64 75 82 91; 95: 0 15 29 44 58 75 91; 150: 0 25 54 82; 240: 0 44 88; "},
        {"DejaVu Sans", 32.0 / 3.0, 1, "60: 0 7 18 28 37 49 60 68 78 88; 95: 0 18 28 46 60 73 88; 150: 0 23 49 73; 240: 0 42 82; "},
        {"DejaVu Sans", 16, 0,
         "60: 0 5 11 15 21 29 34 41 49 54 58 64 71 78 82 88 91 96; 95: 0 5 15 25 34 44 54 64 75 82 91; 150: 0 15 34 49 67 82; "
         "240: 0 29 58 82; "},
        {"DejaVu Sans", 16, 1,
         "60: 0 7 13 18 23 28 35 42 49 54 60 65 73 78 82 88; 95: 0 7 18 28 37 49 60 68 78 88; 150: 0 18 37 54 68 82; "
         "240: 0 28 54 82; "},
        {"Liberation Serif", 32.0 / 3.0, 0, "60: 0 5 15 29 41 54 67 82 91; 95: 0 21 41 58 78; 150: 0 34 67; 240: 0 54; "},
        {"Liberation Serif", 32.0 / 3.0, 1, "60: 0 13 23 37 49 60 73 82; 95: 0 18 37 54 73; 150: 0 28 60; 240: 0 54; "},
        {"Liberation Serif", 16, 0,
         "60: 0 5 12 21 29 34 41 49 58 67 75 82 91; 95: 0 5 15 29 44 58 71 82 91; 150: 0 21 44 67 91; 240: 0 34 71; "},
        {"Liberation Serif", 16, 1,
         "60: 0 7 13 23 28 37 46 54 60 68 73 78 82 88; 95: 0 13 23 37 49 60 73 82; 150: 0 18 42 60 82; 240: 0 28 60; "},
        {"C059", 32.0 / 3.0, 0, "60: 0 5 15 25 34 44 54 64 75 88; 95: 0 15 34 54 71 91; 150: 0 29 58 88; 240: 0 49 91; "},
        {"C059", 32.0 / 3.0, 1, "60: 0 7 18 28 37 49 60 68 78 88; 95: 0 18 37 54 73 88; 150: 0 28 54 82; 240: 0 46; "},
        {"C059", 16, 0,
         "60: 0 5 11 15 21 29 34 41 49 54 58 64 71 78 82 88 91; 95: 0 5 15 25 34 44 54 67 78 91; 150: 0 15 34 54 71 91; "
         "240: 0 29 58 91; "},
        {"C059", 16, 1,
         "60: 0 7 13 18 23 28 35 42 49 54 60 65 73 78 82 88; 95: 0 7 18 28 37 49 60 68 78 88; 150: 0 18 37 54 73 88; "
         "240: 0 28 60 88; "},
    };
    FontTextMeasurer m;
    std::vector<TextLine> lines;
    int compared = 0;
    for (const Case& c : cases) {
        const QString family = QString::fromLatin1(c.Family);
        if (!QFontDatabase::hasFamily(family))
            continue;
        std::string starts;
        for (const double width : {60.0, 95.0, 150.0, 240.0}) {
            m.textLines(TCanvasFont{family, c.Size, {}}, texts[c.Text], width, true, lines);
            starts += std::to_string(static_cast<int>(width)) + ':';
            for (const TextLine& line : lines)
                starts += ' ' + std::to_string(line.Start);
            starts += "; ";
        }
        EXPECT_EQ(starts, c.Starts) << c.Family << ' ' << c.Size << " text " << c.Text;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "none of DejaVu Sans, Liberation Serif and C059 is installed";
}

// Paragraphs of numbers far longer than the first window the breaks are looked for in, with blanks
// and without: every line of several numbers fits, and the lines from any line on are those of
// laying out the rest.
TEST(TextBreaks, LongParagraphsOfNumbersBreakAlikeThroughout)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const TCanvasFont font{QStringLiteral("DejaVu Sans"), 40.0 / 3.0, {}};
    // With blanks, and a list without any (its items parted by commas, by slashes by turns, and by
    // semicolons between them).
    QString text;
    QString list;
    for (int k = 1; k <= 400; ++k) {
        text += QString::number(k * 10) + (k % 7 == 0 ? QStringLiteral(": 1,234.56; ") : QStringLiteral(", "));
        list += QString::number(k * 10) + (k % 7 == 0 ? QStringLiteral(";") : k % 14 < 7 ? QStringLiteral(",") : QStringLiteral("/"));
    }
    list.chop(1);
    FontTextMeasurer m;
    std::vector<TextLine> lines;
    std::vector<TextLine> rest;
    for (const QString& paragraph : {text, list}) {
        for (const double width : {150.0, 1500.0}) {
            m.textLines(font, paragraph, width, true, lines);
            ASSERT_GT(lines.size(), paragraph.size() / 250);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                EXPECT_LE(lines[k].Width, width) << width << " line " << k;
                if (k % 7 != 1)
                    continue;
                m.textLines(font, paragraph.mid(lines[k].Start), width, true, rest);
                ASSERT_EQ(rest.size(), lines.size() - k) << width << " from line " << k;
                for (std::size_t j = 0; j < rest.size(); ++j)
                    EXPECT_EQ(rest[j].Start + lines[k].Start, lines[k + j].Start) << width << " from line " << k;
            }
        }
    }
}
