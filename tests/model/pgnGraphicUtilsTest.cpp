#include "model/pgnGraphicUtils.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/NumberTexts.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <numbers>
#include <random>

namespace {

using testsupport::canvasNumber;

struct Layout
{
    QRectF Rect = QRectF(0, 0, 1000, 100);
    TpgnHAlign HAlign = haLeft;
    TpgnVAlign VAlign = vaTop;
    float Pitch = 20;
    int Angle = 0;
    bool WordWrap = true;
    bool ForceJustify = false;
    bool Tags = true;
};

QString styleText(const TRun& Run, TAlphaColor BaseColor)
{
    QString s;
    const TStyleDescriptor& st = Run.Style();
    if (st.Style.Contains(fsBold))
        s += u'B';
    if (st.Style.Contains(fsItalic))
        s += u'I';
    if (st.Style.Contains(fsUnderline))
        s += u'U';
    if (st.Style.Contains(fsStrikeOut))
        s += u'S';
    if (st.BaseLine == 1)
        s += QStringLiteral("sub");
    if (st.BaseLine == 2)
        s += QStringLiteral("sup");
    if (st.Color != BaseColor)
        s += testsupport::canvasColor(st.Color);
    return s.isEmpty() ? s : u':' + s;
}

// Every line as "index@top: [runs]@left ...", lines separated by " | "; runs of a word are
// separated by '|' and carry their style when it differs from the base font.
QString describe(const TAdvancedTextRenderer& R)
{
    QStringList lines;
    for (const auto& paragraph : R.Paragraphs()) {
        for (const auto& line : paragraph->Lines()) {
            QStringList words;
            for (const auto& word : line->Words()) {
                QStringList runs;
                for (const auto& run : word->Runs())
                    runs << run->Text() + styleText(*run, R.Font().Color());
                words << u'[' + runs.join(u'|') + QStringLiteral("]@") + canvasNumber(word->Left());
            }
            lines << QString::number(line->OriginalCharIndex()) + u'@' + canvasNumber(line->Top()) + QStringLiteral(": ") +
                         words.join(u' ');
        }
    }
    return lines.join(QStringLiteral(" | "));
}

// All run texts in order, so a split text can be checked for lost or repeated characters.
QString runTexts(const TAdvancedTextRenderer& R)
{
    QString text;
    for (const auto& paragraph : R.Paragraphs())
        for (const auto& line : paragraph->Lines())
            for (const auto& word : line->Words())
                for (const auto& run : word->Runs())
                    text += run->Text();
    return text;
}

int lineCount(const TAdvancedTextRenderer& R)
{
    int n = 0;
    for (const auto& paragraph : R.Paragraphs())
        n += static_cast<int>(paragraph->Lines().size());
    return n;
}

// Ten units a character, twenty a line, on a canvas that logs its calls.
class RendererTest : public ::testing::Test
{
protected:
    std::unique_ptr<TAdvancedTextRenderer> make(const QString& Text, const Layout& L = Layout())
    {
        return std::make_unique<TAdvancedTextRenderer>(Canvas, Text, Font, L.Rect, L.HAlign, L.VAlign, L.Pitch,
                                                       L.Angle, L.WordWrap, L.ForceJustify, L.Tags, false);
    }
    QString layout(const QString& Text, const Layout& L = Layout()) { return describe(*make(Text, L)); }
    // Text, with '~' for each soft hyphen and '=' for each U+2010 (the hyphen), laid out in a
    // column Width wide.
    std::unique_ptr<TAdvancedTextRenderer> column(float Width, const char* Text, TpgnHAlign Align = haLeft,
                                                  bool WordWrap = true)
    {
        Layout l;
        l.Rect = QRectF(0, 0, Width, 1000);
        l.HAlign = Align;
        l.WordWrap = WordWrap;
        return make(QString::fromLatin1(Text).replace(u'~', QChar(0x00AD)).replace(u'=', QChar(0x2010)), l);
    }

    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer = std::make_shared<testsupport::FixedTextMeasurer>(10, 20);
    testsupport::RecordingCanvas Canvas{Measurer};
    TpgnFont Font;
};

TEST_F(RendererTest, HorizontalAlignment)
{
    struct Case
    {
        TpgnHAlign Align;
        bool Force;
        QRectF Rect;
        const char* Expected;
    };
    const Case cases[] = {
        {haLeft, false, QRectF(0, 0, 1000, 100), "0@0: [aa]@0 [bb]@30"},
        {haRight, false, QRectF(0, 0, 1000, 100), "0@0: [aa]@950 [bb]@980"},
        {haCenter, false, QRectF(0, 0, 1000, 100), "0@0: [aa]@470 [bb]@500"},
        // A justified paragraph's last line stays left unless forced; forced, the last word ends
        // at the right edge (it ended one blank short of it).
        {haBlock, false, QRectF(0, 0, 1000, 100), "0@0: [aa]@0 [bb]@30"},
        {haBlock, true, QRectF(0, 0, 1000, 100), "0@0: [aa]@0 [bb]@980"},
        {haRight, false, QRectF(100, 5, 1000, 100), "0@5: [aa]@1050 [bb]@1080"},
        {haCenter, false, QRectF(100, 5, 1000, 100), "0@5: [aa]@570 [bb]@600"},
    };
    for (const Case& c : cases) {
        Layout l;
        l.HAlign = c.Align;
        l.ForceJustify = c.Force;
        l.Rect = c.Rect;
        EXPECT_EQ(layout(QStringLiteral("aa bb"), l), QLatin1String(c.Expected)) << c.Align << ' ' << c.Force;
    }
}

TEST_F(RendererTest, JustifiedParagraphs)
{
    Layout l;
    l.HAlign = haBlock;
    l.Rect = QRectF(0, 0, 100, 200);
    // Three words drawing 80 of a line of 100 spread by (100 - 80) / 2, so that the last ends at
    // the right edge (the gaps counted the blank after it, 35 and 70); the last line stays left.
    EXPECT_EQ(layout(QStringLiteral("aa bb cc dd ee"), l),
              QStringLiteral("0@0: [aa]@0 [bb]@40 [cc]@80 | 10@20: [dd]@0 [ee]@30"));
    l.ForceJustify = true;
    EXPECT_EQ(layout(QStringLiteral("aa bb cc dd ee"), l),
              QStringLiteral("0@0: [aa]@0 [bb]@40 [cc]@80 | 10@20: [dd]@0 [ee]@80"));
    // Only the last paragraph is forced, and a one-word line is never stretched.
    EXPECT_EQ(layout(QStringLiteral("aa bb cc dd ee\nff"), l),
              QStringLiteral("0@0: [aa]@0 [bb]@40 [cc]@80 | 10@20: [dd]@0 [ee]@30 | 15@40: [ff]@0"));
}

TEST_F(RendererTest, TabStops)
{
    const struct
    {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"a\tb", "0@0: [a]@0 [b]@64"},
        {"a\t\tb", "0@0: [a]@0 [b]@128"},
        {"\tb", "0@0: [b]@64"},
        {"abcdefg\tb", "0@0: [abcdefg]@0 [b]@128"},
        {"a \tb", "0@0: [a]@0 [b]@64"},
        // A word whose closing tag stands before the tab keeps its text (it was dropped).
        {"<b>a</b>\tb", "0@0: [a:B]@0 [b]@64"},
        {"<u>ab</u>\t<font color=red>cd</font>\tef", "0@0: [ab:U]@0 [cd:#FFFF0000]@64 [ef]@128"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout(QString::fromLatin1(c.Text)), QLatin1String(c.Expected)) << c.Text;

    auto r = make(QString());
    const std::pair<float, float> stops[] = {{-1, 0}, {0, 64}, {10, 64}, {63.5f, 64}, {64, 128}, {130, 192}};
    for (const auto& [pos, stop] : stops)
        EXPECT_EQ(r->GetTabPosition(pos), stop) << pos;
}

TEST_F(RendererTest, AngleSwapsWidthAndHeightForLayout)
{
    struct Case
    {
        int Angle;
        int Normalised;
        const char* Expected;
    };
    // 200 x 50: turned by a quarter, the words have 50 units to fill.
    const Case cases[] = {
        {0, 0, "0@0: [aaaa]@0 [bbbb]@50"},
        {270, 270, "0@-100: [aaaa]@-25 | 6@-80: [bbbb]@-25"},
        {-90, 270, "0@-100: [aaaa]@-25 | 6@-80: [bbbb]@-25"},
        {90, 90, "0@-100: [aaaa]@-25 | 6@-80: [bbbb]@-25"},
        {-270, 90, "0@-100: [aaaa]@-25 | 6@-80: [bbbb]@-25"},
        {719, 359, "0@-100: [aaaa]@-25 | 6@-80: [bbbb]@-25"},
        {-1, 359, "0@-100: [aaaa]@-25 | 6@-80: [bbbb]@-25"},
        {45, 45, "0@-25: [aaaa]@-100 [bbbb]@-50"},
        {180, 180, "0@-25: [aaaa]@-100 [bbbb]@-50"},
        {-180, 180, "0@-25: [aaaa]@-100 [bbbb]@-50"},
        {360, 0, "0@0: [aaaa]@0 [bbbb]@50"},
    };
    for (const Case& c : cases) {
        Layout l;
        l.Rect = QRectF(0, 0, 200, 50);
        l.Angle = c.Angle;
        auto r = make(QStringLiteral("aaaa bbbb"), l);
        EXPECT_EQ(describe(*r), QLatin1String(c.Expected)) << c.Angle;
        EXPECT_EQ(r->Angle(), c.Normalised) << c.Angle;
        EXPECT_EQ(r->CalcHeight(), lineCount(*r) * 20.0f) << c.Angle;
        // The given rectangle comes back after the layout.
        EXPECT_EQ(r->DisplayRect(), QRectF(0, 0, 200, 50)) << c.Angle;
    }
}

TEST_F(RendererTest, OverWideWordsAreCutWithoutLosingCharacters)
{
    struct Case
    {
        float Width;
        bool WordWrap;
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        // 'e' makes "abcde" too wide: the word keeps the characters before it, "abcd", which fill
        // the line, and 'e' begins the next word and line. (Cut three characters back, the pieces
        // were "ab", "cd", "ef", "ghij".)
        {45, true, "abcdefghij", "0@0: [abcd]@0 | 5@20: [efgh]@0 | 9@40: [ij]@0"},
        // Pieces of up to four characters are cut as any: none is wider than its line. (Before,
        // "abcd" stayed whole in 35, "abc" in 25: the box's clip cut their last letters.) A
        // paragraph's last word is no exception.
        {35, true, "abcdefgh", "0@0: [abc]@0 | 4@20: [def]@0 | 7@40: [gh]@0"},
        {25, true, "abcd efgh", "0@0: [ab]@0 | 3@20: [cd]@0 | 6@40: [ef]@0 | 8@60: [gh]@0"},
        // The last character makes the last word too wide: it is cut as any other.
        {95, true, "aa bbbbbbbbbb", "0@0: [aa]@0 | 4@20: [bbbbbbbbb]@0 | 13@40: [b]@0"},
        {45, true, "xy abcdefghijk z",
         "0@0: [xy]@0 | 4@20: [abcd]@0 | 8@40: [efgh]@0 | 12@60: [ijk]@0 | 16@80: [z]@0"},
        // In a rectangle of negative width every word is one character long, but none is lost.
        {-30, true, "ab cd", "0@0: [a]@0 | 2@20: [b]@0 | 4@40: [c]@0 | 5@60: [d]@0"},
        // Without word wrap a word is never cut; alone on its line it keeps the line, and at the
        // paragraph's end no empty line follows it (nor after "h" above).
        {45, false, "abcdefghij", "0@0: [abcdefghij]@0"},
        {45, false, "abcdefghij k", "0@0: [abcdefghij]@0 | 12@20: [k]@0"},
    };
    for (const Case& c : cases) {
        auto r = column(c.Width, c.Text, haLeft, c.WordWrap);
        EXPECT_EQ(describe(*r), QLatin1String(c.Expected)) << c.Text;
        QString joined = QString::fromLatin1(c.Text);
        joined.remove(u' ');
        EXPECT_EQ(runTexts(*r), joined) << c.Text;
    }
}

// Text with '~' for each soft hyphen and '=' for each U+2010.
QString marked(QString Text)
{
    return Text.replace(QChar(0x00AD), u'~').replace(QChar(0x2010), u'=');
}

// A text laid out in a column (see RendererTest::column) and its lines as describe gives them
// (see marked).
struct ColumnCase
{
    float Width;
    TpgnHAlign Align;
    const char* Text;
    const char* Expected;
    bool WordWrap = true;
};

// A word that does not fit its line ends it at its last soft hyphen whose part fits, shown as a
// hyphen and measured with it (a soft hyphen is ten units here, as is the hyphen); the rest
// begins the next line as a word of its own. A word that fits keeps its soft hyphens unseen.
TEST_F(RendererTest, SoftHyphensEndLinesWithAHyphen)
{
    const ColumnCase cases[] = {
        // Too wide for any line: broken where each part fits a line of its own.
        {60, haLeft, "ab Wort~tren~nung", "0@0: [ab]@0 | 4@20: [Wort-]@0 | 9@40: [tren-]@0 | 14@60: [nung]@0"},
        // The first part fits beside "ab"; the rest does not fit a line and is broken again.
        {80, haLeft, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren-]@0 | 14@40: [nung]@0"},
        // Aligned by the widths drawn: the hyphen ends a right-aligned line at the right edge.
        {80, haRight, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren-]@30 | 14@40: [nung]@40"},
        {80, haCenter, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren-]@10 | 14@40: [nung]@15"},
        // A part that ends its line fits without a blank after it, and so does a rest alone on its
        // line: "tren~nung" fills the 90 units and stays whole (it was broken after "tren"), and
        // a centred line that fits only without that blank is not moved left of the rectangle.
        {90, haLeft, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren~nung]@0"},
        {90, haRight, "ab Wort~tren~nung", "0@0: [ab]@10 [Wort-]@40 | 9@20: [tren~nung]@0"},
        {90, haCenter, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren~nung]@0"},
        {100, haBlock, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@50 | 9@20: [tren~nung]@0"},
        // A word that fits its line is not broken.
        {200, haLeft, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort~tren~nung]@30"},
        // A part that does not fit beside the words before leaves the word whole for the next
        // line, where it fits.
        {100, haLeft, "abcdefg Wo~rt", "0@0: [abcdefg]@0 | 9@20: [Wo~rt]@0"},
        {120, haLeft, "abcdefg Wo~rt", "0@0: [abcdefg]@0 [Wo-]@80 | 12@20: [rt]@0"},
        // A soft hyphen that ends the paragraph ends a line: it shows.
        {200, haLeft, "ab Wort~", "0@0: [ab]@0 [Wort-]@30"},
        // The part keeps its style; the rest starts in the style in force at the soft hyphen.
        {90, haLeft, "ab <b>Wort~tren</b>nung", "0@0: [ab]@0 [Wort-:B]@30 | 12@20: [tren:B|nung]@0"},
        // An over-wide word breaks at a soft hyphen where one serves, and is cut between
        // characters where none does.
        {45, haLeft, "abc~defghij", "0@0: [abc-]@0 | 5@20: [defg]@0 | 9@40: [hij]@0"},
        // A soft hyphen before a tag or a blank draws nothing where no line ends at it (a run that
        // ended with it drew a hyphen: "Donau-dampf"); one that only tags follow ends the
        // paragraph and shows.
        {160, haLeft, "Donau~<u>dampf</u>~schiff~<i>fahrts</i>~gesell~schaft",
         "0@0: [Donau|dampf:U|-]@0 | 20@20: [schiff|fahrts:I|-]@0 | 41@40: [gesell~schaft]@0"},
        {60, haLeft, "ab Wort~ cd", "0@0: [ab]@0 | 4@20: [Wort]@0 | 10@40: [cd]@0"},
        {80, haLeft, "ab <b>Wort~</b>", "0@0: [ab]@0 [Wort-:B]@30"},
    };
    for (const ColumnCase& c : cases) {
        auto r = column(c.Width, c.Text, c.Align);
        EXPECT_EQ(marked(describe(*r)), QLatin1String(c.Expected)) << c.Text << " in " << c.Width;
        // Lines are measured as drawn: a line that ends in a hyphen is that much wider.
        for (const auto& paragraph : r->Paragraphs())
            for (const auto& line : paragraph->Lines()) {
                float width = 0;
                for (const auto& word : line->Words())
                    width += word->Width() + r->SpaceWidth();
                EXPECT_EQ(line->Width(), width) << c.Text;
            }
    }
}

// A word too wide for a line of its own breaks after its hyphens first, at the last one whose
// part fits; only a piece that is still wider than the line is cut between its characters (three
// characters back), and the cut stays inside that piece. A word that fits a line of its own is
// not broken at a hyphen, nor is any word without word wrap, nor after a hyphen that begins or
// ends a word. ('=' stands for U+2010, the hyphen.)
TEST_F(RendererTest, OverWideWordsBreakAfterTheirHyphensFirst)
{
    const ColumnCase cases[] = {
        {60, haBlock, "4711-0815", "0@0: [4711-]@0 | 6@20: [0815]@0"},
        // "5678-90" fits its line of 70 (the blank after it is not drawn): it stays whole.
        {70, haLeft, "12-34-5678-90", "0@0: [12-34-]@0 | 7@20: [5678-90]@0"},
        // A part that ends its line fits without a blank after it: "12-34-" fills 60 (it was
        // broken after "12-", as if a blank followed "34-").
        {60, haLeft, "12-34-5678-90", "0@0: [12-34-]@0 | 7@20: [5678-]@0 | 12@40: [90]@0"},
        {55, haLeft, "12-34-5678-90", "0@0: [12-]@0 | 4@20: [34-]@0 | 7@40: [5678-]@0 | 12@60: [90]@0"},
        // "4711-" is wider than 45: it alone is cut, where no hyphen is left to begin a line
        // (read as a minus); "0815" stays whole.
        {45, haBlock, "4711-0815", "0@0: [471]@0 | 4@20: [1-]@0 | 6@40: [0815]@0"},
        // The part that fits beside the words before stays on their line.
        {100, haBlock, "Nr. 4711-08159999", "0@0: [Nr.]@0 [4711-]@50 | 10@20: [08159999]@0"},
        {80, haBlock, "Nr. 4711-0815", "0@0: [Nr.]@0 | 5@20: [4711-]@0 | 10@40: [0815]@0"},
        {60, haLeft, "4711=0815", "0@0: [4711=]@0 | 6@20: [0815]@0"},
        {110, haBlock, "Nr. 4711-0815", "0@0: [Nr.]@0 | 5@20: [4711-0815]@0"},
        // A word that fits its line is judged without the blank after it and the blanks before
        // it, which stay on the line before: it is not split.
        {95, haBlock, "Nr. 4711-0815", "0@0: [Nr.]@0 | 5@20: [4711-0815]@0"},
        {95, haBlock, "Nr.   4711-0815", "0@0: [Nr.]@0 | 7@20: [4711-0815]@0"},
        {105, haBlock, "A   4711-0815", "0@0: [A]@0 | 5@20: [4711-0815]@0"},
        {105, haBlock, "A   <i>4711-0815</i>", "0@0: [A]@0 | 5@20: [4711-0815:I]@0"},
        {60, haLeft, "4711-0815", "0@0: [4711-0815]@0", false},
        {35, haLeft, "-0815-", "0@0: [-08]@0 | 4@20: [15-]@0"},
        // A hyphen between letters breaks a word beside other words, as plain text's does (the
        // word moved to the next line whole).
        {100, haLeft, "A well-known", "0@0: [A]@0 [well-]@20 | 8@20: [known]@0"},
        {100, haLeft, "A well=known", "0@0: [A]@0 [well=]@20 | 8@20: [known]@0"},
    };
    for (const ColumnCase& c : cases) {
        const auto r = column(c.Width, c.Text, c.Align, c.WordWrap);
        EXPECT_EQ(marked(describe(*r)), QLatin1String(c.Expected)) << c.Text << " in " << c.Width;
        EXPECT_EQ(marked(runTexts(*r)),
                  QString::fromLatin1(c.Text).remove(u' ').remove(QRegularExpression(QStringLiteral("<[^>]*>"))))
            << c.Text;
    }
}

// A list of numbers without blanks that is too wide for a line of its own breaks between its
// items, as plain text does: after its separators of the strongest kind (";" where it has one,
// else ",", else "/"), each line as full of whole items as it goes, the parts beside the words
// before it too. Only an item too wide for a line is broken inside: after a separator inside a
// number, else one inside the item, else after a hyphen, else between characters. No line starts
// with a separator, and a list split by tags is judged by its whole width. (Before, such lists
// were cut between characters, "1-5,7-9" after "7-", and tagged words never wrapped.)
TEST_F(RendererTest, OverWideListsBreakBetweenTheirItems)
{
    const ColumnCase cases[] = {
        // Two dates: "01/02/2026," just fits 110, not 109: a part that ends its line needs no
        // blank after it (it needed 120 before, and broke inside the date from 110 to 119).
        {110, haBlock, "01/02/2026,03/04/2026", "0@0: [01/02/2026,]@0 | 12@20: [03/04/2026]@0"},
        {109, haBlock, "01/02/2026,03/04/2026", "0@0: [01/02/]@0 | 7@20: [2026,]@0 | 12@40: [03/04/2026]@0"},
        {110, haLeft, "<b>01/02/2026,</b><u>03/04/2026</u>", "0@0: [01/02/2026,:B]@0 | 15@20: [03/04/2026:U]@0"},
        {109, haLeft, "<b>01/02/2026,</b><u>03/04/2026</u>",
         "0@0: [01/02/:B]@0 | 10@20: [2026,:B]@0 | 15@40: [03/04/2026:U]@0"},
        {110, haBlock, "01/02/2026,03/04/2026,05/06/2026",
         "0@0: [01/02/2026,]@0 | 12@20: [03/04/2026,]@0 | 23@40: [05/06/2026]@0"},
        {109, haBlock, "01/02/2026,03/04/2026,05/06/2026",
         "0@0: [01/02/]@0 | 7@20: [2026,]@0 | 12@40: [03/04/]@0 | 18@60: [2026,]@0 | 23@80: [05/06/2026]@0"},
        // Phone numbers, amounts with decimal commas, fractions.
        {120, haBlock, "030/1234567;030/7654321", "0@0: [030/1234567;]@0 | 13@20: [030/7654321]@0"},
        {119, haBlock, "030/1234567;030/7654321", "0@0: [030/]@0 | 5@20: [1234567;]@0 | 13@40: [030/7654321]@0"},
        {90, haBlock, "1.234,56;2.345,67", "0@0: [1.234,56;]@0 | 10@20: [2.345,67]@0"},
        {89, haBlock, "1.234,56;2.345,67", "0@0: [1.234,]@0 | 7@20: [56;]@0 | 10@40: [2.345,67]@0"},
        {100, haBlock, "3,14;2,71;1,41;1,73", "0@0: [3,14;2,71;]@0 | 11@20: [1,41;1,73]@0"},
        {99, haBlock, "3,14;2,71;1,41;1,73", "0@0: [3,14;]@0 | 6@20: [2,71;]@0 | 11@40: [1,41;1,73]@0"},
        {80, haBlock, "1/2,3/4,5/8", "0@0: [1/2,3/4,]@0 | 9@20: [5/8]@0"},
        {79, haBlock, "1/2,3/4,5/8", "0@0: [1/2,]@0 | 5@20: [3/4,5/8]@0"},
        // Page ranges: between the items, not after a hyphen inside one.
        {70, haBlock, "1-5,7-9,11-20,22-30", "0@0: [1-5,]@0 | 5@20: [7-9,]@0 | 9@40: [11-20,]@0 | 15@60: [22-30]@0"},
        // Lots whose first numbers tags set apart: the parts that fit beside "Lots", else lines of
        // whole items, every one shown; "10," fills the line beside "Lots" (it went to the next
        // line, as if a blank followed it).
        {80, haLeft, "Lots <b>10,</b><font color=red>20,</font>30,40,50,60,70,80,90,100,110,120",
         "0@0: [Lots]@0 [10,:B]@50 | 12@20: [20,:#FFFF0000|30,]@0 | 45@40: [40,50,]@0 | 51@60: [60,70,]@0 | "
         "57@80: [80,90,]@0 | 63@100: [100,110,]@0 | 71@120: [120]@0"},
        {80, haRight, "Lots <b>10,</b><font color=red>20,</font>30,40,50,60,70,80,90,100,110,120",
         "0@0: [Lots]@0 [10,:B]@50 | 12@20: [20,:#FFFF0000|30,]@20 | 45@40: [40,50,]@20 | 51@60: [60,70,]@20 | "
         "57@80: [80,90,]@20 | 63@100: [100,110,]@0 | 71@120: [120]@50"},
        {79, haLeft, "Lots <b>10,</b><font color=red>20,</font>30,40,50,60,70,80,90,100,110,120",
         "0@0: [Lots]@0 | 6@20: [10,:B|20,:#FFFF0000]@0 | 35@40: [30,40,]@0 | 48@60: [50,60,]@0 | "
         "54@80: [70,80,]@0 | 60@100: [90,100,]@0 | 67@120: [110,120]@0"},
        {100, haBlock, "Lots 10,20,30,40,50,60", "0@0: [Lots]@0 [10,]@70 | 9@20: [20,30,40,]@0 | 18@40: [50,60]@0"},
        // Beside a word, a list breaks between its items only, not after a hyphen inside one: "1-5,"
        // fits beside "Pages" in 100, not in 99.
        {100, haLeft, "Pages 1-5,7-9,11-20", "0@0: [Pages]@0 [1-5,]@60 | 11@20: [7-9,11-20]@0"},
        {99, haLeft, "Pages 1-5,7-9,11-20", "0@0: [Pages]@0 | 7@20: [1-5,7-9,]@0 | 15@40: [11-20]@0"},
        // An item too wide for a line: after a separator inside it, one inside a number first.
        {70, haLeft, "01/02/2026,03/04/2026",
         "0@0: [01/02/]@0 | 7@20: [2026,]@0 | 12@40: [03/04/]@0 | 18@60: [2026]@0"},
        // A word of several tags is judged by its whole width and cut between characters where
        // they stop fitting, whatever runs they lie in (it was cut before the tag of the run that
        // made it too wide: "[ab|cd]" and "[abc]" "[def]" "[ghij]").
        {50, haLeft, "<b>ab</b>cd<i>ef</i>gh", "0@0: [ab:B|cd|e:I]@0 | 16@20: [f:I|gh]@0"},
        {50, haLeft, "<b>abc</b>defghij", "0@0: [abc:B|de]@0 | 13@20: [fghij]@0"},
        // A piece of up to four characters is cut as any (it was "[ab|c]", 30 units in 25); a cut
        // before a run's first character goes before its tags, which begin the next line.
        {25, haLeft, "<b>ab</b>cd", "0@0: [ab:B]@0 | 6@20: [cd]@0"},
        // Beside other words a list breaks between its items where plain text does, though it fits
        // a line of its own (it moved there whole), and after a separator that follows a letter
        // ("kg;", where it broke only inside the number: "[kg;12,]" "[25]").
        {120, haLeft, "Values 1,2;3,4", "0@0: [Values]@0 [1,2;]@70 | 12@20: [3,4]@0"},
        {80, haLeft, "Net kg;4,5", "0@0: [Net]@0 [kg;]@40 | 8@20: [4,5]@0"},
        {50, haBlock, "kg;12,25", "0@0: [kg;]@0 | 4@20: [12,25]@0"},
        {50, haBlock, "<b>kg;</b>12,25", "0@0: [kg;:B]@0 | 7@20: [12,25]@0"},
    };
    for (const ColumnCase& c : cases) {
        Layout l;
        l.Rect = QRectF(0, 0, c.Width, 1000);
        l.HAlign = c.Align;
        const auto r = make(QString::fromLatin1(c.Text), l);
        EXPECT_EQ(describe(*r), QLatin1String(c.Expected)) << c.Text << " in " << c.Width;
        QString shown = QString::fromLatin1(c.Text).remove(u' ');
        shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        EXPECT_EQ(runTexts(*r), shown) << c.Text;
    }
}

// The lines of a rich-text layout in the text without tags and blanks between its words it was laid
// out from (Plain): each line's first character, its end, and the width it draws (its words and
// the blanks between them, tab stops applied).
struct PlacedLine
{
    qsizetype Start = 0;
    qsizetype End = 0;
    float Drawn = 0;
};
std::vector<PlacedLine> placedLines(const TAdvancedTextRenderer& R, const QString& Plain)
{
    std::vector<PlacedLine> placed;
    qsizetype at = 0;
    for (const auto& paragraph : R.Paragraphs())
        for (const auto& line : paragraph->Lines()) {
            while (at < Plain.size() && Plain[at] == u' ')
                ++at;
            PlacedLine l{at, at, line->Width() - R.SpaceWidth()};
            for (const auto& word : line->Words())
                for (const auto& run : word->Runs())
                    for (const QChar c : run->Text()) {
                        while (at < Plain.size() && Plain[at] == u' ' && c != u' ')
                            ++at;
                        if (at < Plain.size() && Plain[at] == c)
                            ++at;
                    }
            l.End = at;
            placed.push_back(l);
        }
    return placed;
}

// The lines of a layout as its words' texts, tags left out: words joined by blanks, lines by " | ".
QString shownLines(const TAdvancedTextRenderer& R)
{
    QStringList lines;
    for (const auto& paragraph : R.Paragraphs())
        for (const auto& line : paragraph->Lines()) {
            QStringList words;
            for (const auto& word : line->Words()) {
                QString shown;
                for (const auto& run : word->Runs())
                    shown += run->Text();
                words << shown;
            }
            lines << words.join(u' ');
        }
    return lines.join(QStringLiteral(" | "));
}

// Words that no list's breaks serve, which a narrow line cuts between characters: versions whose
// items begin with a letter, a long compound, a short word, a code of hyphens and slashes.
const QStringList& cutWordTexts()
{
    static const QStringList texts = {
        QStringLiteral("Fixed in v1.2.3,v1.2.4,v1.2.5 and v1.3.0"),
        QStringLiteral("Donaudampfschiffahrtsgesellschaftskapitaen"),
        QStringLiteral("Total"),
        QStringLiteral("Code ABX-4711-2024-DE-0815/A7, batch 20260101-0042"),
    };
    return texts;
}

// Text with the middle third of each word of three characters or more coloured, so that tags that
// change no width stand inside items, numbers and words alike; Edges gets where they stand among
// Text's characters.
QString withColouredMiddles(const QString& Text, std::vector<qsizetype>& Edges)
{
    QString tagged;
    Edges.clear();
    qsizetype from = 0;
    for (const QString& word : Text.split(u' ')) {
        const qsizetype n = word.size();
        if (from > 0)
            tagged += u' ';
        if (n < 3) {
            tagged += word;
        } else {
            tagged += word.left(n / 3) + QStringLiteral("<font color=#C00000>") + word.mid(n / 3, 2 * n / 3 - n / 3) +
                      QStringLiteral("</font>") + word.mid(2 * n / 3);
            Edges.push_back(from + n / 3);
            Edges.push_back(from + 2 * n / 3);
        }
        from += n + 1;
    }
    return tagged;
}

// Where the lines of Text may end without ending inside an item of a list or a word: those of
// testsupport::listItemEnds, and after the hyphens inside a word that holds no list, where both
// plain and rich text break such a word beside other words too.
std::vector<qsizetype> breakEnds(const QString& Text)
{
    std::vector<qsizetype> ends = testsupport::listItemEnds(Text);
    for (qsizetype from = 0; from < Text.size();) {
        qsizetype to = Text.indexOf(u' ', from);
        if (to < 0)
            to = Text.size();
        if (std::none_of(ends.begin(), ends.end(), [&](qsizetype E) { return E > from && E < to; }))
            for (qsizetype i = from + 1; i + 1 < to; ++i)
                if (Text[i] == u'-')
                    ends.push_back(i + 1);
        from = to + 1;
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// Truths of their own that the lines of a rich-text layout R of Plain (its text, tags left out) in a
// rectangle Width wide hold, each failure told of with what What gives: every character is shown
// once, in order; no line is drawn wider than Width unless it holds one character, nor starts with
// a separator or a hyphen; no line ends inside an item of a list or a word (Ends, as breakEnds
// gives them) while the end of one before it on the line would give a line, nor, where ItemWidth
// measures items, inside one that fits a line of its own. Gives the lines.
std::vector<PlacedLine> expectRichLineTruths(const TAdvancedTextRenderer& R, const QString& Plain,
                                             const std::vector<qsizetype>& Ends, float Width,
                                             const std::function<double(const QString&)>& ItemWidth,
                                             const std::function<std::string()>& What)
{
    QString joined = Plain;
    joined.remove(u' ');
    EXPECT_EQ(runTexts(R), joined) << What();
    const std::vector<PlacedLine> placed = placedLines(R, Plain);
    if (placed.empty() || placed.back().End != Plain.size()) {
        ADD_FAILURE() << What() << ": lines missing";
        return placed;
    }
    const std::vector<qsizetype>& ends = Ends;
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const PlacedLine& line = placed[k];
        if (line.End - line.Start > 1) {
            EXPECT_LE(line.Drawn, Width) << What() << ": line " << k;
        }
        EXPECT_FALSE(QStringLiteral(",;/.:-").contains(Plain[line.Start])) << What() << ": line " << k;
        qsizetype next = line.End;
        while (next < Plain.size() && Plain[next] == u' ')
            ++next;
        if (std::find(ends.begin(), ends.end(), next) != ends.end())
            continue;
        EXPECT_TRUE(std::none_of(ends.begin(), ends.end(), [&](qsizetype E) { return E > line.Start && E < line.End; }))
            << What() << ": line " << k << " ends inside an item";
        if (!ItemWidth)
            continue;
        const auto after = std::upper_bound(ends.begin(), ends.end(), line.End);
        const qsizetype itemStart = after == ends.begin() || *std::prev(after) > line.Start ? 0 : *std::prev(after);
        const QString item = Plain.mid(itemStart, *after - itemStart).trimmed();
        EXPECT_GT(ItemWidth(item), Width) << What() << ": line " << k << " cuts \"" << item.toStdString()
                                          << "\", which fits a line";
    }
    return placed;
}

// The lists of dates, phone numbers, times, amounts, versions, fractions, lots and pages
// (testsupport::listTexts) and words no list's breaks serve (cutWordTexts), justified without
// tags, justified and left-aligned with bold tags after their separators (their words made of
// several runs) and left-aligned with colour tags inside their words, in every width from 20 to
// 400: the truths of expectRichLineTruths hold (an item that fits a line of its own is never cut,
// no line is wider than its width unless it holds one character, none starts with a separator);
// tags change no line where they change no width (all of them, in fixed advances); the part of a
// split text that ends where a line does, laid out alone, holds that text's lines (every fifth
// width, words and lists of whole numbers; a part ending inside a word ends its paragraph, so its
// last piece needs no blank after it either, as in the whole text); and where a list
// is too wide for a line of its own, the lines are those of the plain layout of the fixed-advance
// measurer in the same width, where every line of that fits. (Before, the renderer fitted a part
// that ends a line with a blank after it, so its lines were plain lines one blank narrower; it cut
// an item that fits, "[01/02/][2026,]" from 110 to 119; pieces of up to four characters stood
// wider than their lines; and tags moved its cuts.)
TEST_F(RendererTest, ListsBreakWherePlainTextDoesAtEveryWidth)
{
    int compared = 0;
    int cut = 0;
    const QStringList lists = testsupport::listTexts();
    for (const QString& text : lists + cutWordTexts()) {
        qsizetype widest = 0;
        for (const QString& word : text.split(u' '))
            widest = std::max(widest, word.size());
        const QString bold = testsupport::withTagsAfterSeparators(text, QStringLiteral("<b>"), QStringLiteral("</b>"));
        std::vector<qsizetype> edges;
        const QString coloured = withColouredMiddles(text, edges);
        const auto itemWidth = [&](const QString& Item) { return Measurer->textWidth(TCanvasFont(), Item); };
        const std::vector<qsizetype> ends = breakEnds(text);
        for (float width = 20; width <= 400; width += 1) {
            std::vector<PlacedLine> untagged;
            // Bold tags in every third width.
            const bool boldToo = static_cast<int>(width) % 3 == 0;
            for (const auto& mode : {std::pair{haBlock, &text}, std::pair{haLeft, &coloured},
                                     std::pair{haBlock, &bold}, std::pair{haLeft, &bold}}) {
                const TpgnHAlign align = mode.first;
                const QString* tagged = mode.second;
                if (tagged == &bold && !boldToo)
                    continue;
                Layout l;
                l.Rect = QRectF(0, 0, width, 10000);
                l.HAlign = align;
                const auto r = make(*tagged, l);
                const auto what = [&] {
                    return tagged->toStdString() + " aligned " + std::to_string(align) + " in " +
                           std::to_string(width) + ": " + shownLines(*r).toStdString();
                };
                const std::vector<PlacedLine> placed = expectRichLineTruths(*r, text, ends, width, itemWidth, what);
                if (untagged.empty()) {
                    untagged = placed;
                    cut += placed.size() > 1 && std::any_of(placed.begin(), placed.end(), [&](const PlacedLine& P) {
                        return P.End < text.size() && text[P.End] != u' ' && text[P.End - 1] != u',' &&
                               text[P.End - 1] != u';' && text[P.End - 1] != u'/';
                    });
                    // A part of a split text, which ends where a line does (inside a word too), laid
                    // out alone holds the lines the whole text's layout gave it (in every fifth
                    // width): for words cut between characters and lists of whole numbers, whose
                    // breaks do not depend on what follows the part (a hyphen's or a separator's
                    // inside an item do: they serve only a word too wide for a line of its own).
                    const bool wholeNumbers = (cutWordTexts().contains(text) && !text.contains(u'-')) ||
                                              text.startsWith(QStringLiteral("1,2,3")) ||
                                              text.startsWith(QStringLiteral("Lots ")) ||
                                              text.startsWith(QStringLiteral("10/20/"));
                    for (std::size_t k = 1; k < placed.size() && static_cast<int>(width) % 5 == 0 && wholeNumbers;
                         ++k) {
                        const auto part = make(text.left(placed[k].Start), l);
                        const std::vector<PlacedLine> alone = placedLines(*part, text.left(placed[k].Start));
                        ASSERT_EQ(alone.size(), k) << what() << ": the part before line " << k;
                        for (std::size_t j = 0; j < k; ++j)
                            EXPECT_EQ(alone[j].Start, placed[j].Start) << what() << ": the part before line " << k;
                    }
                    continue;
                }
                ASSERT_EQ(placed.size(), untagged.size()) << what();
                for (std::size_t k = 0; k < placed.size(); ++k)
                    EXPECT_EQ(placed[k].Start, untagged[k].Start) << what() << ": line " << k;
            }
            if (!lists.contains(text) || static_cast<float>(widest) * Measurer->advance() <= width)
                continue;
            std::vector<platform::TextLine> plain;
            Measurer->textLines(TCanvasFont(), text, width, true, plain);
            // Where a piece of an item fits no plain line, the renderer cuts it between characters.
            if (std::any_of(plain.begin(), plain.end(), [&](const auto& P) { return P.Width > width; }))
                continue;
            const std::string what = text.toStdString() + " in " + std::to_string(width);
            ASSERT_EQ(plain.size(), untagged.size()) << what;
            for (std::size_t k = 0; k < plain.size(); ++k)
                EXPECT_EQ(plain[k].Start, untagged[k].Start) << what << ": line " << k;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1500);
    EXPECT_GT(cut, 1000);
}

// Where a word that does not fit ends its line, exactly. A part that ends a line fits it without a
// blank after it, as plain text's lines do; a word cut between characters keeps as many as fit,
// whatever tags split it, and never leaves a separator (",", ";", "/", ".", ":") or a hyphen to begin
// the next line while it keeps more than one. With fixed advances (blanks 25 units wide in one
// measurer, so that the part up to the comma and a blank does not fit where the part does) and in
// DejaVu Sans, the issue's texts in the boxes they broke in. Before: "[1234] [5,678]" in 75 (the
// blank counted), "[v1.2.3,v1] [.2.4,v1.2.5]", "[13:0] [0,]" where "13:00," fits, "[2;3] [,4;]",
// "[40,5] [81,6] ... [,119]", pieces of up to four letters wider than the box ("[Dona] [udam]",
// "[Tota] [l]") and cuts at the tags' edges.
TEST(RendererCuts, NoLineStartsWithASeparator)
{
    class WideBlanks : public testsupport::FixedTextMeasurer
    {
    public:
        double textWidth(const TCanvasFont& Font, const QString& Text) override
        {
            return FixedTextMeasurer::textWidth(Font, Text) + 15.0 * static_cast<double>(Text.count(u' '));
        }
    };
    enum Measuring
    {
        Fixed,
        Wide,
        DejaVu,
    };
    struct Case
    {
        Measuring Measure;
        float Size;
        float Width;
        TpgnHAlign Align;
        const char* Text;
        const char* Lines;
    };
    const Case cases[] = {
        {Wide, 10, 75, haLeft, "12345,678", "12345, | 678"},
        {Fixed, 10, 55, haLeft, "12345,678", "1234 | 5,678"},
        {Fixed, 10, 65, haLeft, "v1.2.3,v1.2.4", "v1.2. | 3,v1. | 2.4"},
        {Fixed, 10, 25, haBlock, "ab:cd", "a | b: | cd"},
        {Fixed, 10, 45, haLeft, "ab<font color=red>cdef</font>gh", "abcd | efgh"},
        {Fixed, 10, 45, haLeft, "abc<b>d</b>efgh", "abcd | efgh"},
        {DejaVu, 10, 82, haBlock, "Dates 01/02/2026,03/04/2026,05/06/2026",
         "Dates | 01/02/2026, | 03/04/2026, | 05/06/2026"},
        {DejaVu, 10, 81, haLeft, "Dates 01/02/2026,03/04/2026,05/06/2026",
         "Dates | 01/02/ | 2026, | 03/04/ | 2026, | 05/06/2026"},
        {DejaVu, 10, 94, haLeft, "Tel 030/1234567;030/7654321", "Tel | 030/1234567; | 030/7654321"},
        {DejaVu, 10, 93, haBlock, "Tel 030/1234567;030/7654321", "Tel | 030/ | 1234567; | 030/7654321"},
        {DejaVu, 8, 35, haLeft, "Slots <font color=#C00000>10:30,</font>11:45,13:00,14:15,16:30",
         "Slots | 10:30, | 11:45, | 13:00, | 14:15, | 16:30"},
        {DejaVu, 8, 34, haBlock, "Slots 10:30,11:45,13:00,14:15,16:30",
         "Slots | 10:3 | 0, | 11:4 | 5, | 13:0 | 0, | 14:1 | 5, | 16:30"},
        {DejaVu, 10, 17, haLeft, "Values 1,2;3,4;5,6;7,8", "Va | lu | es | 1, | 2; | 3, | 4; | 5, | 6; | 7, | 8"},
        {DejaVu, 10, 26, haBlock, "Values 1,2;3,4;5,6;7,8", "Val | ues | 1,2; | 3,4; | 5,6; | 7,8"},
        {DejaVu, 12, 27, haLeft, "Lot 40,581,624,8319,1195", "Lot | 40, | 58 | 1, | 62 | 4, | 83 | 19, | 11 | 95"},
        {DejaVu, 12, 36, haLeft, "Lot 40,581,624,8319,1195", "Lot | 40, | 581, | 624, | 831 | 9, | 119 | 5"},
        {DejaVu, 8, 61, haLeft, "Fixed in v1.2.3,v1.2.4,v1.2.5 and v1.3.0",
         "Fixed in | v1.2.3,v1. | 2.4,v1.2.5 | and v1.3.0"},
        {DejaVu, 10, 17, haLeft, "Donau<b>dampf</b>schiffahrtsgesellschaftskapitaen",
         "D | on | au | d | a | m | pf | sc | hi | ff | ah | rt | sg | es | ell | sc | ha | fts | ka | pi | ta | en"},
        {DejaVu, 10, 27, haLeft, "Donau<b>dampf</b>schiffahrtsgesellschaftskapitaen",
         "Don | aud | am | pfs | chif | fahr | tsg | ese | llsc | haft | ska | pita | en"},
        {DejaVu, 8, 17, haLeft, "Total", "Tot | al"},
        // A soft hyphen ('~') prints only where a line ends at it: not before a tag inside a line
        // ("Donau-dampfschiff-fahrts-" before), and no line begins with it.
        {Fixed, 10, 25, haLeft, "Donau~<u>dampf</u>~schiff~<font color=red>fahrts</font>~gesell~schaft",
         "Do | na | u- | da | mp | f- | sc | hi | ff | fa | hr | ts | ge | se | ll | sc | ha | ft"},
        {DejaVu, 10, 160, haLeft, "Donau~<u>dampf</u>~schiff~<font color=red>fahrts</font>~gesell~schaft",
         "Donaudampf~schiff- | fahrts~gesell~schaft"},
        {DejaVu, 10, 40, haLeft, "Donau~<u>dampf</u>~schiff~<font color=red>fahrts</font>~gesell~schaft",
         "Dona | u- | damp | f- | schiff | fahrts | gesell | schaf | t"},
        // A cut keeps a letter with its marks and an emoji whole (it split "e" from its accent and
        // an emoji into halves); only a single grapheme wider than the line stands past it.
        {Fixed, 10, 25, haLeft, "ae\u0301e\u0301", "a | e\u0301 | e\u0301"},
        {Fixed, 10, 5, haBlock, "e\u0301e\u0301", "e\u0301 | e\u0301"},
        {DejaVu, 10, 8, haBlock, "cafe\u0301 e\u0301e\u0301", "c | a | f | e\u0301 | e\u0301 | e\u0301"},
        {DejaVu, 10, 5, haLeft, "e\u0301e\u0301", "e\u0301 | e\u0301"},
        {Fixed, 10, 5, haLeft, "\U0001F600\U0001F600", "\U0001F600 | \U0001F600"},
        {Fixed, 10, 5, haLeft, "\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD",
         "\U0001F469\u200D\U0001F467 | \U0001F44D\U0001F3FD"},
        {DejaVu, 10, 10, haBlock, "\U0001F600\U0001F600 a\U0001F600b",
         "\U0001F600 | \U0001F600 | a | \U0001F600 | b"},
        // Every tagged word before a tab is printed (where a closing tag ended it, it was dropped:
        // "12,50" alone, then "Total 99,00"), and in narrow boxes every letter of it.
        {DejaVu, 10, 160, haLeft, "<b>Item</b>\t12,50", "Item 12,50"},
        {DejaVu, 10, 36, haLeft, "<u>Item</u>\t12,50\t<font color=\"#ff0000\">EUR</font>\tTotal\t99,00",
         "Item | 12, | 50 | EUR | Total | 99, | 00"},
        {DejaVu, 10, 20, haLeft, "<u>Item</u>\t12,50\t<font color=\"#ff0000\">EUR</font>\tTotal\t99,00",
         "Ite | m | 1 | 2, | 50 | EU | R | Tot | al | 9 | 9, | 00"},
        // A line's last word fits without the blank after it, as in plain text (rich and justified
        // text needed room for that blank: "[The goods] [were] [delivered] [on] [Monday] [and
        // paid] [in full]"); an item after a separator that follows a letter is not torn ("[kg;0,]
        // [75 kg]"); a word that fits a line of its own after blanks a paragraph begins with is not
        // cut ("[k] [osaa]").
        {DejaVu, 8, 60, haBlock, "The goods were delivered on Monday and paid in full",
         "The goods | were | delivered | on Monday | and paid in | full"},
        {DejaVu, 8, 36, haLeft, "Weights 3,5 kg;4,5 kg;12,25 kg;0,75 kg",
         "Weigh | ts 3,5 | kg;4,5 | kg; | 12,25 | kg; | 0,75 | kg"},
        {DejaVu, 12, 60, haBlock, "          kosaa", " | kosaa"},
    };
    const bool dejaVu = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"));
    for (const Case& c : cases) {
        if (c.Measure == DejaVu && !dejaVu)
            continue;
        testsupport::RecordingCanvas canvas(c.Measure == Fixed  ? std::make_shared<testsupport::FixedTextMeasurer>()
                                            : c.Measure == Wide ? std::make_shared<WideBlanks>()
                                                                : platform::defaultTextMeasurer());
        TpgnFont font;
        if (c.Measure == DejaVu) {
            font.SetName(QStringLiteral("DejaVu Sans"));
            font.SetSize(c.Size);
        }
        const TAdvancedTextRenderer r(canvas, QString::fromUtf8(c.Text).replace(u'~', QChar(0x00AD)), font,
                                      QRectF(0, 0, c.Width, 1000), c.Align, vaTop, 0, 0, true, false, true, false);
        EXPECT_EQ(marked(shownLines(r)).toStdString(), c.Lines) << c.Text << " in " << c.Width;
    }
}

// A run of blanks between words where a line wraps stays at the end of the line: no wrapped
// line starts with blanks, whether the word after them leaves the line (it is read again from
// the tag or character after them, the line starting there), follows a word alone on its line,
// or is too wide for the rest of the line. Blanks before a paragraph's first word, and between
// words of one line, stay.
TEST_F(RendererTest, WrappedLinesStartWithoutTheBlanksBeforeThem)
{
    const ColumnCase cases[] = {
        {100, haBlock, "aaaa bbbb     cccc dd", "0@0: [aaaa]@0 [bbbb]@60 | 15@20: [cccc]@0 [dd]@50"},
        {45, haLeft, "aaa     bbb ccc", "0@0: [aaa]@0 | 9@20: [bbb]@0 | 13@40: [ccc]@0"},
        {45, haBlock, "abcd   ef", "0@0: [abcd]@0 | 8@20: [ef]@0"},
        {60, haLeft, "aaaa  <b>bb</b>", "0@0: [aaaa]@0 | 7@20: [bb:B]@0"},
        {1000, haLeft, "  ab   cd", "0@0: [  ab]@0 [  cd]@50"},
        // Blanks a paragraph begins with stay with its first word where both fit a line (above);
        // where they do not, they make a line of their own, as in plain text, and the word that fits
        // a line is not cut (it was: "[abc]" "[d]", blanks and all on the first line), whatever tags
        // stand before or after the blanks.
        {45, haLeft, "     abcd", "0@0:  | 6@20: [abcd]@0"},
        {45, haBlock, "<b>     abcd</b> ef", "0@0:  | 9@20: [abcd:B]@0 | 18@40: [ef]@0"},
        {45, haBlock, "  <b>   abcd</b> ef", "0@0:  | 9@20: [abcd:B]@0 | 18@40: [ef]@0"},
        {45, haRight, "xy\n   <b>abcd</b>", "0@0: [xy]@25 | 3@20:  | 7@40: [abcd:B]@5"},
    };
    for (const ColumnCase& c : cases)
        EXPECT_EQ(describe(*column(c.Width, c.Text, c.Align)), QLatin1String(c.Expected))
            << c.Text << " in " << c.Width;
}

TEST_F(RendererTest, RandomTextsKeepEveryCharacterInOrder)
{
    // Words of one to fifteen letters between single blanks or tabs, in rectangles from half a
    // character to eight characters wide (and a few that are empty or turned inside out).
    std::mt19937 random(7);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int words = 1 + below(12);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += below(5) == 0 ? u'\t' : u' ';
            const int letters = 1 + below(15);
            for (int k = 0; k < letters; ++k)
                text += QChar(u'a' + below(26));
        }
        Layout l;
        const int kind = below(20);
        l.Rect = QRectF(0, 0, kind == 0 ? 0 : kind == 1 ? -30 : 5 + below(76), 1000);
        l.WordWrap = below(4) != 0;
        auto r = make(text, l);
        QString expected = text;
        expected.remove(u' ').remove(u'\t');
        ASSERT_EQ(runTexts(*r), expected) << text.toStdString() << " in " << l.Rect.width();
        int previous = -1;
        for (const auto& line : r->Paragraphs()[0]->Lines()) {
            EXPECT_GE(line->OriginalCharIndex(), previous) << text.toStdString();
            EXPECT_LE(line->OriginalCharIndex(), text.size()) << text.toStdString();
            previous = line->OriginalCharIndex();
        }
    }
}

TEST_F(RendererTest, RandomTaggedTextsLayOutAndDraw)
{
    // Pieces of tags, blanks, tabs, line breaks and letters in any order, at any width and angle.
    static const char* const pieces[] = {"a",  "bc", "defghijk", " ",     "  ",      "\t",          "\n",
                                         "\r", "<",  "<b>",      "</b>",  "<u>",     "</u>",         "<sub>",
                                         "</sup>", "<font color=red>", "</font>", "<font color=", "<strike>", "<i"};
    std::mt19937 random(11);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int count = below(25);
        for (int k = 0; k < count; ++k)
            text += QLatin1String(pieces[below(static_cast<int>(std::size(pieces)))]);
        Layout l;
        l.Rect = QRectF(below(20), below(20), below(120) - 10, below(200) - 10);
        l.WordWrap = below(3) != 0;
        l.HAlign = static_cast<TpgnHAlign>(below(4));
        l.VAlign = static_cast<TpgnVAlign>(below(3));
        l.Angle = below(5) == 0 ? below(720) - 360 : 0;
        l.ForceJustify = below(2) == 0;
        l.Pitch = static_cast<float>(below(30));
        std::unique_ptr<TAdvancedTextRenderer> r;
        try {
            r = make(text, l);
        } catch (const rtl::Exception& e) {
            // Pieces such as "<font color=" and "</b>" make colours that do not exist.
            EXPECT_EQ(e.className(), QStringLiteral("EConvertError")) << text.toStdString();
            continue;
        }
        int previous = -1;
        for (const auto& paragraph : r->Paragraphs()) {
            for (const auto& line : paragraph->Lines()) {
                EXPECT_GE(line->OriginalCharIndex(), previous) << text.toStdString();
                EXPECT_LE(line->OriginalCharIndex(), text.size() + 1) << text.toStdString();
                previous = line->OriginalCharIndex();
            }
        }
        int charsFit = 0;
        TStyleDescriptor style;
        r->CalcHeight(charsFit, style);
        EXPECT_GE(charsFit, 0);
        EXPECT_LE(charsFit, text.size() + 1);
        r->Draw();
    }
}

TEST_F(RendererTest, SplitTextNeitherLosesNorRepeatsACharacter)
{
    // The split point of each height cuts the text exactly where a line starts.
    const QString text = QStringLiteral("abcdefghijklmn");
    Layout l;
    l.Rect = QRectF(0, 0, 45, 50);
    auto r = make(text, l);
    int charsFit = 0;
    TStyleDescriptor style;
    EXPECT_EQ(r->CalcHeight(charsFit, style), 80.0f);
    EXPECT_EQ(charsFit, 9); // the third line starts with 'i', the ninth character
    // The caller keeps the characters before that position: "abcdefgh", and "ijklmn" lays out next.
    const QString rest = text.mid(charsFit - 1);
    EXPECT_EQ(text.left(charsFit - 1) + rest, text);
    EXPECT_EQ(describe(*make(rest, l)), QStringLiteral("0@0: [ijkl]@0 | 5@20: [mn]@0"));
}

TEST_F(RendererTest, Paragraphs)
{
    struct Case
    {
        const char* Text;
        const char* Expected;
        QStringList Texts;
    };
    const Case cases[] = {
        {"ab\r\ncd\n", "0@0: [ab]@0 | 4@20: [cd]@0", {"ab", "cd"}},
        {"a\n\nb", "0@0: [a]@0 | 2@20: []@0 | 3@40: [b]@0", {"a", "", "b"}},
        {"a\n\n\r\n", "0@0: [a]@0", {"a"}},
        {"", "", {}},
        {"\n\n", "", {}},
        // Leading blanks and extra blanks between words stay in front of the word they precede.
        {" a  b", "0@0: [ a]@0 [ b]@30", {" a  b"}},
    };
    for (const Case& c : cases) {
        auto r = make(QString::fromLatin1(c.Text));
        EXPECT_EQ(describe(*r), QLatin1String(c.Expected)) << c.Text;
        QStringList texts;
        for (const auto& p : r->Paragraphs())
            texts << p->Text();
        EXPECT_EQ(texts, c.Texts) << c.Text;
    }
    EXPECT_EQ(make(QString())->CalcHeight(), 0.0f);
}

TEST_F(RendererTest, Tags)
{
    const struct
    {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"aa<b>bb</b> cc", "0@0: [aa|bb:B]@0 [cc]@50"},
        {"<B>x</B>y", "0@0: [x:B|y]@0"},
        {"<i><u>a</u></i><strike>b</strike>", "0@0: [a:IU|b:S]@0"},
        {"a<sub>b</sup>c<sup>d</sub>e", "0@0: [a|b:sub|c|d:sup|e]@0"},
        {"<font color=red>r</font>k", "0@0: [r:#FFFF0000|k]@0"},
        {"<font color=\"#80112233\">q", "0@0: [q:#80112233]@0"},
        {"<font color=#00ff00>g", "0@0: [g:#FF00FF00]@0"},
        {"<FONT COLOR=Blue>g", "0@0: [g:#FF0000FF]@0"},
        {"<b>a\nb", "0@0: [a:B]@0 | 5@20: [b:B]@0"},
        {"aa<b>", "0@0: [aa]@0"},
        // Unknown and unterminated tags are text.
        {"<x>a", "0@0: [<x>a]@0"},
        {"<b", "0@0: [<b]@0"},
        {"<font color=red a", "0@0: [<font]@0 [color=red]@60 [a]@160"},
        {"a<font>b", "0@0: [a<font>b]@0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout(QString::fromLatin1(c.Text)), QLatin1String(c.Expected)) << c.Text;
    // Tag names compare case-folded: a long s is an s.
    EXPECT_EQ(layout(QStringLiteral(u"<\u017Ftrike>s</\u017FTRIKE>t")), QLatin1String("0@0: [s:S|t]@0"));

    Layout noTags;
    noTags.Tags = false;
    EXPECT_EQ(layout(QStringLiteral("<b>a</b>"), noTags), QStringLiteral("0@0: [<b>a</b>]@0"));
}

TEST_F(RendererTest, UnconvertibleColourRaisesFromTheConstructor)
{
    const struct
    {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"<font color=nonsense>x", "EConvertError: 'nonsense' is not a valid colour value"},
        {"a\nb <font color=\"#12\">x", "EConvertError: '#12' is not a valid colour value"},
        {"<font color=>x", "EConvertError: '' is not a valid colour value"},
        {"<font color= red>x", "EConvertError: ' red' is not a valid colour value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::raised([&] { make(QString::fromLatin1(c.Text)); }), QLatin1String(c.Error)) << c.Text;
    Layout noTags;
    noTags.Tags = false;
    EXPECT_EQ(testsupport::raised([&] { make(QStringLiteral("<font color=nonsense>x"), noTags); }), QString());
}

TEST_F(RendererTest, VerticalPlacement)
{
    struct Case
    {
        const char* Text;
        TpgnVAlign Align;
        float Top;
        float Pitch;
        const char* Expected;
    };
    const Case cases[] = {
        {"a", vaTop, 0, 20, "0@0: [a]@0"},
        {"a", vaCenter, 0, 20, "0@40: [a]@0"},
        {"a", vaBottom, 0, 20, "0@79: [a]@0"},
        {"a", vaBottom, 10, 20, "0@89: [a]@0"},
        {"a\nb", vaBottom, 0, 20, "0@59: [a]@0 | 2@79: [b]@0"},
        {"a\nb", vaCenter, 0, 20, "0@30: [a]@0 | 2@50: [b]@0"},
        // Glyphs reaching 20 below a pitch of 15: the block is 15 + 20 high, and the last line's
        // glyphs end a pixel above the bottom.
        {"a\nb", vaBottom, 0, 15, "0@64: [a]@0 | 2@79: [b]@0"},
        {"a\nb", vaCenter, 0, 15, "0@32.5: [a]@0 | 2@47.5: [b]@0"},
        {"a\nb", vaTop, 0, 15, "0@0: [a]@0 | 2@15: [b]@0"},
    };
    for (const Case& c : cases) {
        Layout l;
        l.Rect = QRectF(0, c.Top, 100, 100);
        l.VAlign = c.Align;
        l.Pitch = c.Pitch;
        EXPECT_EQ(layout(QString::fromLatin1(c.Text), l), QLatin1String(c.Expected)) << c.Text << ' ' << c.Align;
    }
}

TEST_F(RendererTest, CalcHeightAndSplitPoint)
{
    struct Case
    {
        const char* Text;
        float Width, Height, Pitch;
        float Result;
        int CharsFit;
    };
    const Case cases[] = {
        {"aa bb cc", 45, 50, 20, 60, 7},  // the third line starts at 'c', position 7
        {"aa bb cc", 45, 60, 20, 60, 8},  // all fit: the whole length
        {"aa bb cc", 45, 19, 20, 0, 0},   // not even one line
        // The paragraph's last word fits beside "bb" without a blank after it (none follows it).
        {"aa bb cc", 50, 50, 20, 40, 8},
        {"aa\nbb", 1000, 30, 20, 40, 3},  // a paragraph's first line: the line feed's position
        {"aa\r\nbb", 1000, 30, 20, 40, 4},
        {"", 1000, 30, 20, 0, 0},
    };
    for (const Case& c : cases) {
        Layout l;
        l.Rect = QRectF(0, 0, c.Width, c.Height);
        l.Pitch = c.Pitch;
        l.Tags = false;
        auto r = make(QString::fromLatin1(c.Text), l);
        int charsFit = -1;
        TStyleDescriptor style{TFontStyles{fsBold}, 1, 1};
        EXPECT_EQ(r->CalcHeight(charsFit, style), c.Result) << c.Text << ' ' << c.Height;
        EXPECT_EQ(charsFit, c.CharsFit) << c.Text << ' ' << c.Height;
        EXPECT_EQ(style, TStyleDescriptor()) << c.Text << ' ' << c.Height;
        EXPECT_EQ(r->CalcHeight(), c.Result);
    }
}

// Fixed advances, and lines whose height depends on the font: 20 regular, 26 bold, 22 italic, 30
// bold italic, two and a half times the size in a size other than the base's 13.33.
class StyledLinesMeasurer : public testsupport::FixedTextMeasurer
{
public:
    double lineHeight(const TCanvasFont& Font) override
    {
        if (std::abs(Font.Size - 40.0 / 3.0) > 1e-9)
            return Font.Size * 2.5;
        const bool bold = Font.Style.Contains(fsBold), italic = Font.Style.Contains(fsItalic);
        return bold && italic ? 30 : bold ? 26 : italic ? 22 : 20;
    }
};

// A line's glyphs reach as far below its top as the tallest font its runs can take: the base
// font, in the styles the text's tags add or take away, and a subscript's smaller font lowered;
// never less than the pitch. Measured heights end there below the last line, and a line fits only
// with its reach.
TEST(RendererReach, LinesReachAsFarAsTheTallestFontTheirTagsUse)
{
    const auto measurer = std::make_shared<StyledLinesMeasurer>();
    testsupport::RecordingCanvas canvas{measurer};
    struct Case
    {
        const char* Text;
        bool Tags;
        TFontStyles BaseStyle;
        float Pitch;
        float Reach;
    };
    // A subscript run is lowered 0.45 of the font's pixel size and 2 (15.33), its 6-point font's
    // line 2.5 x 8 pixels.
    const float sub = 0.45f * (40.0f / 3.0f + 2) + 20;
    const Case cases[] = {
        {"aa <b>bb</b>", false, {}, 10, 20},       // without tags a tag is text
        {"aa <b>bb</b>", true, {}, 10, 26},        // bold
        {"aa <I>bb</I>", true, {}, 10, 22},        // italic, in any case
        {"<b>aa</b> <i>bb</i>", true, {}, 10, 30}, // bold and italic may meet
        {"aa </b>bb", true, {fsBold}, 10, 26},     // bold base, plain by a tag
        {"aa <sub>2</sub>", true, {}, 10, sub},    // lowered
        {"aa <b>bb</b>", true, {}, 40, 40},        // the pitch when it is more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TpgnFont font;
        font.SetStyle(c.BaseStyle);
        const QString text = QString::fromLatin1(c.Text);
        // Five lines, one word each.
        const QString lines = (text + QStringLiteral("\n")).repeated(4) + text;
        TAdvancedTextRenderer r(canvas, lines, font, QRectF(0, 0, 1000, 3 * c.Pitch + c.Reach), haLeft, vaTop,
                                c.Pitch, 0, true, false, c.Tags, false);
        EXPECT_FLOAT_EQ(r.LineReach(TTagStyles::Of(text)), c.Reach);
        int charsFit = 0;
        TStyleDescriptor style;
        // Four lines fit the rectangle: the fourth's glyphs end at its bottom.
        EXPECT_FLOAT_EQ(r.CalcHeight(charsFit, style), 4 * c.Pitch + c.Reach);
        // The fifth line's index: the position of the line feed before it.
        EXPECT_EQ(charsFit, 4 * (text.size() + 1));
    }
}

TEST_F(RendererTest, SplitPointCarriesTheStyleInForce)
{
    Layout l;
    l.Rect = QRectF(0, 0, 45, 30);
    Font.SetColor(0xFF123456);
    int charsFit = 0;
    TStyleDescriptor style;
    make(QStringLiteral("<b>aa bb</b> cc"), l)->CalcHeight(charsFit, style);
    EXPECT_EQ(charsFit, 7);
    EXPECT_EQ(style, (TStyleDescriptor{TFontStyles{fsBold}, 0xFF123456, 0}));
    // Without tags the style stays the null style.
    l.Tags = false;
    make(QStringLiteral("aa bb cc"), l)->CalcHeight(charsFit, style);
    EXPECT_EQ(charsFit, 4);
    EXPECT_EQ(style, TStyleDescriptor());
}

TEST_F(RendererTest, CalcWidthAndLineHeights)
{
    auto r = make(QStringLiteral("aa bb\nccc"));
    EXPECT_EQ(r->CalcWidth(), 70.0f); // the widest line (60, a trailing blank included) plus a blank
    EXPECT_EQ(r->SpaceWidth(), 10.0f);
    // A 10-point font at 96 pixels per inch is 13.333... pixels; a line height of 0 takes that + 2.
    Layout l;
    l.Pitch = 0;
    r = make(QStringLiteral("a\nb"), l);
    EXPECT_EQ(r->FontLineHeight(), 40.0f / 3.0f + 2);
    EXPECT_EQ(r->LineHeight(), r->FontLineHeight());
    // The last line's glyphs reach the measurer's line of 20 below its top.
    EXPECT_EQ(r->CalcHeight(), r->FontLineHeight() + 20);
    EXPECT_FALSE(r->RightToLeft());
    EXPECT_FALSE(r->Wysiwyg());
}

TEST_F(RendererTest, RunFonts)
{
    Font.SetName(QStringLiteral("Courier"));
    Font.SetPixelsPerInch(120);
    Font.SetSize(10);
    Font.SetStyle(TFontStyles{fsItalic});
    auto r = make(QStringLiteral("<u>a<sub>b</sub></u>"));
    const auto& runs = r->Paragraphs()[0]->Lines()[0]->Words()[0]->Runs();
    ASSERT_EQ(runs.size(), 2u);
    auto a = runs[0]->GetFont();
    EXPECT_EQ(a->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(a->PixelsPerInch(), 120.0f);
    EXPECT_EQ(a->Size(), 10.0f);
    EXPECT_EQ(a->Style(), (TFontStyles{fsItalic, fsUnderline}));
    auto b = runs[1]->GetFont(true);
    EXPECT_EQ(b->Size(), 6.0f);
    EXPECT_EQ(b->Style(), TFontStyles{fsItalic}); // the line draws the underline
    EXPECT_EQ(b->Color(), Font.Color());
    // The subscript run is measured in its own, smaller font: 6 points at 120 pixels per inch.
    EXPECT_EQ(r->RunCanvasFont(runs[1]->Style(), false).Size, 10.0);
    EXPECT_FLOAT_EQ(runs[1]->Top(), 0.45f * r->FontLineHeight());
}

TEST_F(RendererTest, DrawRunsAndRules)
{
    // 18 pixels: lines are 20 high, rules 2 thick and 2 units in from the text's start.
    Font.SetPixelsPerInch(72);
    Font.SetSize(18);
    Layout l;
    l.Rect = QRectF(10, 20, 500, 200);
    l.Pitch = 0;
    auto r = make(QStringLiteral("<u>ab cd</u> e<font color=red>g</font>\n<strike>x</strike>"), l);
    Canvas.clearLog();
    r->Draw();
    EXPECT_EQ(Canvas.text(), QStringLiteral("save 0\n"
                                            "clip 10,20 510,220\n"
                                            "text 10,20 10010,10020 \"ab\" nowrap leading,leading Arial 18 #FF000000\n"
                                            "text 40,20 10040,10020 \"cd\" nowrap leading,leading Arial 18 #FF000000\n"
                                            "text 70,20 10070,10020 \"e\" nowrap leading,leading Arial 18 #FF000000\n"
                                            "text 80,20 10080,10020 \"g\" nowrap leading,leading Arial 18 #FFFF0000\n"
                                            "line 12,38 62,38 w=2 #FF000000 solid\n"
                                            "text 10,40 10010,10040 \"x\" nowrap leading,leading Arial 18 #FF000000\n"
                                            "line 12,50 22,50 w=2 #FF000000 solid\n"
                                            "restore 0\n"));
    // One underline spans the blank between two underlined words and stops before the next word.
    const TLine& line = *r->Paragraphs()[0]->Lines()[0];
    ASSERT_EQ(line.Underlines().size(), 1u);
    EXPECT_EQ(line.Underlines()[0].Left, 10.0f);
    EXPECT_EQ(line.Underlines()[0].Right, 60.0f);
    EXPECT_EQ(line.Underlines()[0].Top, 20.0f);
    EXPECT_EQ(line.Underlines()[0].Bottom, 20.0f);
    EXPECT_TRUE(line.Strikeouts().empty());
}

// A line is drawn without a clip where its glyphs' ink (here the advance from the ascent to the
// descent, 20 high from the line's top) and its rules stay inside the own box, a pixel to spare up
// and down and a quarter at the sides; else it is clipped to the own box, whether it fits the
// rectangle or not (too low, too wide). The lines of each clip are drawn under one, those without
// first.
TEST_F(RendererTest, DrawClipsOnlyTheLinesThatNeedIt)
{
    struct Case
    {
        const char* Text;
        QRectF Rect;
        QRectF OwnBox;
        bool WordWrap;
        const char* Expected;
    };
    const Case cases[] = {
        {"ab cd", QRectF(10, 20, 100, 40), QRectF(8, 19, 104, 42), true,
         "save 0|text 10,20 \"ab\"|text 40,20 \"cd\"|restore 0"},
        // Without room: the quarter pixel at the left side, the pixel below the rule.
        {"ab cd", QRectF(10, 20, 100, 40), QRectF(10, 19, 104, 42), true,
         "save 0|clip 10,19 114,61|text 10,20 \"ab\"|text 40,20 \"cd\"|restore 0"},
        // The underline reaches past the word's end (to 31.53), the own box to 31.
        {"<u>ab</u>", QRectF(10, 20, 20, 40), QRectF(8, 19, 23, 42), true,
         "save 0|clip 8,19 31,61|text 10,20 \"ab\"|line|restore 0"},
        {"ab", QRectF(10, 20, 20, 40), QRectF(8, 19, 23, 42), true, "save 0|text 10,20 \"ab\"|restore 0"},
        // The third line reaches past the rectangle's bottom, and its ink past the own box's.
        {"ab\ncd\nef", QRectF(10, 20, 100, 50), QRectF(8, 19, 104, 60), true,
         "save 0|text 10,20 \"ab\"|text 10,40 \"cd\"|restore 0|save 0|clip 8,19 112,79|text 10,60 "
         "\"ef\"|restore 0"},
        // The second line reaches past the rectangle's bottom, its ink not past the own box's.
        {"ab\ncd", QRectF(10, 20, 100, 30), QRectF(8, 19, 104, 60), true,
         "save 0|text 10,20 \"ab\"|text 10,40 \"cd\"|restore 0"},
        // Unwrapped, the first line is wider than the rectangle: within the own box it is drawn
        // without a clip, past it after the lines without one, clipped to the own box.
        {"abcdefghijkl\ncd", QRectF(10, 20, 100, 50), QRectF(8, 19, 204, 60), false,
         "save 0|text 10,20 \"abcdefghijkl\"|text 10,40 \"cd\"|restore 0"},
        {"abcdefghijkl\ncd", QRectF(10, 20, 100, 50), QRectF(8, 19, 104, 60), false,
         "save 0|text 10,40 \"cd\"|restore 0|save 0|clip 8,19 112,79|text 10,20 \"abcdefghijkl\"|restore 0"},
        // Lines of one clip are drawn under one: those without, then those in the own box.
        {"ab\n<u>WW</u>\ncd", QRectF(10, 20, 20, 70), QRectF(8, 19, 23, 72), true,
         "save 0|text 10,20 \"ab\"|text 10,60 \"cd\"|restore 0|save 0|clip 8,19 31,91|text 10,40 \"WW\"|line|"
         "restore 0"},
    };
    for (const Case& c : cases) {
        Layout l;
        l.Rect = c.Rect;
        l.WordWrap = c.WordWrap;
        auto r = make(QString::fromLatin1(c.Text), l);
        Canvas.clearLog();
        r->Draw(c.OwnBox);
        QStringList log = Canvas.log();
        // Only the places of the texts.
        for (QString& entry : log)
            if (entry.startsWith(QLatin1String("text ")))
                entry = entry.section(u' ', 0, 1) + u' ' + entry.section(u' ', 3, 3);
            else if (entry.startsWith(QLatin1String("line ")))
                entry = QStringLiteral("line");
        EXPECT_EQ(log.join(u'|'), QLatin1String(c.Expected)) << c.Text;
    }
}

TEST_F(RendererTest, OddRuleThicknessLiesOnAPixelMiddle)
{
    // 10 pixels: lines 12 high, rules 1 thick and 1.2 in; underline at Round(12 - 1.2) + 0.5.
    Font.SetPixelsPerInch(72);
    Font.SetSize(10);
    Layout l;
    l.Pitch = 0;
    auto r = make(QStringLiteral("<u>a</u> <strike>b</strike>"), l);
    Canvas.clearLog();
    r->Draw();
    const QString d = canvasNumber(0.1f * 12.0f);
    const QStringList log = Canvas.log();
    ASSERT_EQ(log.size(), 7);
    EXPECT_EQ(log[4], QStringLiteral("line %1,11.5 %2,11.5 w=1 #FF000000 solid").arg(d, canvasNumber(10 + 0.1f * 12.0f)));
    EXPECT_EQ(log[5], QStringLiteral("line %1,6.5 %2,6.5 w=1 #FF000000 solid")
                          .arg(canvasNumber(20 + 0.1f * 12.0f), canvasNumber(30 + 0.1f * 12.0f)));
}

TEST_F(RendererTest, DrawTurnsAboutTheRectangleCentre)
{
    Layout l;
    l.Rect = QRectF(0, 0, 100, 50);
    for (const int angle : {90, -270}) {
        l.Angle = angle;
        auto r = make(QStringLiteral("ab"), l);
        Canvas.SetMatrix(QTransform::fromTranslate(5, 7));
        Canvas.clearLog();
        r->Draw();
        const QTransform m = CreateRotationMatrix(static_cast<float>(-90 * std::numbers::pi / 180)) *
                             CreateTranslateMatrix(55, 32);
        const QStringList log = Canvas.log();
        ASSERT_EQ(log.size(), 5) << angle;
        EXPECT_EQ(log[1], QStringLiteral("clip 0,0 100,50"));
        EXPECT_EQ(log[2], QStringLiteral("matrix ") + canvasNumber(m.m11()) + u',' + canvasNumber(m.m12()) + u',' +
                              canvasNumber(m.m21()) + u',' + canvasNumber(m.m22()) + QStringLiteral(",55,32"))
            << angle;
        // Laid out in the turned 50 x 100 rectangle centred on the origin.
        EXPECT_TRUE(log[3].startsWith(QStringLiteral("text -25,-50 "))) << log[3].toStdString();
        EXPECT_EQ(Canvas.Matrix(), QTransform::fromTranslate(5, 7));
    }
}

// Real font metrics: run widths are what the canvas measures for the run's text, and a blank
// has its width.
TEST(RendererMetricsTest, RunWidthsAreTheMeasuredWidths)
{
    testsupport::RecordingCanvas canvas(platform::defaultTextMeasurer());
    TpgnFont font;
    const QString text = QStringLiteral("Wrapped <b>words</b> and anextraordinarilylongword, <i>cut</i> where "
                                        "they run past\tthe edge of a narrow column.");
    TAdvancedTextRenderer r(canvas, text, font, QRectF(0, 0, 90, 1000), haBlock, vaTop, 0, 0, true, false, true, false);
    EXPECT_GT(r.SpaceWidth(), 0.0f);
    EXPECT_GT(lineCount(r), 5);
    int runs = 0;
    for (const auto& p : r.Paragraphs())
        for (const auto& line : p->Lines())
            for (const auto& word : line->Words())
                for (const auto& run : word->Runs()) {
                    ++runs;
                    const double measured = canvas.Measurer().textWidth(r.RunCanvasFont(run->Style(), false), run->Text());
                    EXPECT_EQ(run->Width(), static_cast<float>(measured)) << run->Text().toStdString();
                }
    EXPECT_GT(runs, 15);
    QString expected = text;
    expected.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")).remove(QStringLiteral("<i>"));
    expected.remove(QStringLiteral("</i>")).remove(u' ').remove(u'\t');
    EXPECT_EQ(runTexts(r), expected);
}

// Real font metrics measured prefix by prefix (the measurer's own shortcut bypassed).
class TEachPrefixMeasurer : public platform::TextMeasurer
{
public:
    double textWidth(const TCanvasFont& Font, const QString& Text) override { return FFont.textWidth(Font, Text); }
    QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) override
    {
        return FFont.textSize(Font, Text, MaxWidth, WordWrap);
    }
    void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                   std::vector<platform::TextLine>& Lines) override
    {
        FFont.textLines(Font, Text, MaxWidth, WordWrap, Lines);
    }
    double lineHeight(const TCanvasFont& Font) override { return FFont.lineHeight(Font); }
    // A piece cut between characters fits by its ink too.
    QRectF lineInk(const TCanvasFont& Font, const QString& Text, bool RightToLeft) override
    {
        return FFont.lineInk(Font, Text, RightToLeft);
    }

private:
    platform::FontTextMeasurer FFont;
};

// Every line, word and run with its exact widths and places.
QString exactLayout(const TAdvancedTextRenderer& R)
{
    QString s;
    for (const auto& paragraph : R.Paragraphs())
        for (const auto& line : paragraph->Lines()) {
            s += QStringLiteral("\n%1@%2:").arg(line->OriginalCharIndex()).arg(double(line->Top()), 0, 'g', 17);
            for (const auto& word : line->Words()) {
                s += QStringLiteral(" [%1").arg(double(word->Left()), 0, 'g', 17);
                for (const auto& run : word->Runs())
                    s += u' ' + run->Text() + u'=' + QString::number(double(run->Width()), 'g', 17);
                s += u']';
            }
        }
    return s;
}

// Measuring a word's prefixes at once gives the layout of measuring each prefix: the same breaks,
// widths and places, for kerning words, tags, tabs and words too wide for their column.
TEST(RendererMetricsTest, PrefixesMeasuredAtOnceLayOutAsEachPrefixMeasured)
{
    uint32_t seed = 4242;
    const auto below = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzAVTWYLPFfrt.,;'\u00e9");
    static const char* const open[] = {"<b>", "<i>", "<u>", "<sub>", "<font color=\"red\">"};
    static const char* const close[] = {"</b>", "</i>", "</u>", "</sub>", "</font>"};
    QString text;
    for (int w = 0; w < 1500; ++w) {
        const int kind = below(40);
        text += kind == 0 ? QStringLiteral("\t") : kind == 1 ? QStringLiteral("\n") : QStringLiteral(" ");
        const int tag = below(12);
        if (tag < 5)
            text += QLatin1String(open[tag]);
        const int length = below(15) == 0 ? 40 + below(60) : 1 + below(12);
        for (int k = 0; k < length; ++k)
            text += letters[below(static_cast<int>(letters.size()))];
        if (tag < 5)
            text += QLatin1String(close[tag]);
    }
    TpgnFont font;
    for (const double width : {90.0, 600.0}) {
        for (const TpgnHAlign align : {haBlock, haLeft}) {
            testsupport::RecordingCanvas batch(std::make_shared<platform::FontTextMeasurer>());
            testsupport::RecordingCanvas each(std::make_shared<TEachPrefixMeasurer>());
            TAdvancedTextRenderer a(batch, text, font, QRectF(0, 0, width, 5000), align, vaTop, 0, 0, true, false,
                                    true, false);
            TAdvancedTextRenderer b(each, text, font, QRectF(0, 0, width, 5000), align, vaTop, 0, 0, true, false,
                                    true, false);
            ASSERT_EQ(exactLayout(a), exactLayout(b)) << width;
            int fitA = 0;
            int fitB = 0;
            TStyleDescriptor styleA;
            TStyleDescriptor styleB;
            EXPECT_EQ(a.CalcHeight(fitA, styleA), b.CalcHeight(fitB, styleB));
            EXPECT_EQ(fitA, fitB);
            EXPECT_GT(fitA, 100);
            EXPECT_EQ(a.CalcWidth(), b.CalcWidth());
        }
    }
}

// On a picture, an underlined word puts dark pixels on the rule's row below the text.
TEST(RendererMetricsTest, DrawsOnAnImage)
{
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(image);
        TpgnFont font;
        font.SetPixelsPerInch(72);
        font.SetSize(20); // lines 22 high, rule 2 thick at Round(22 - 2.2) = 20
        TAdvancedTextRenderer r(canvas, QStringLiteral("<u>Hello</u>"), font, QRectF(10, 10, 180, 40), haLeft, vaTop, 0,
                                0, true, false, true, false);
        r.Draw();
    }
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    EXPECT_TRUE(dark(30, 29)); // the rule covers rows 29 and 30 (10 + 20 - 1 to 10 + 20)
    EXPECT_TRUE(dark(30, 30));
    EXPECT_FALSE(dark(30, 33));
    EXPECT_FALSE(dark(5, 29)); // outside the rectangle
}

// A face at a size, applied to a canvas of a measurer of its own: widths of texts in it.
struct MeasuredFace
{
    MeasuredFace(const QString& Family, float Size) : Canvas(std::make_shared<platform::FontTextMeasurer>())
    {
        Font.SetName(Family);
        Font.SetSize(Size);
        Apply();
    }
    // The default font in Measurer's widths.
    explicit MeasuredFace(std::shared_ptr<platform::TextMeasurer> Measurer) : Canvas(std::move(Measurer)) { Apply(); }
    void Apply()
    {
        Font.AssignToCanvas(Canvas);
        CanvasFont = Canvas.Font();
        Blank = Width(QStringLiteral(" "));
    }
    double Width(const QString& Text) { return Canvas.Measurer().textWidth(CanvasFont, Text); }
    std::string Name() const { return Font.Name().toStdString() + ' ' + std::to_string(Font.Size()); }
    // Whether a pair across one of Text's blanks is kerned: then a line's width is not the sum of
    // its words' and blanks'.
    bool KernsAcrossABlank(const QString& Text)
    {
        for (qsizetype i = 1; i + 1 < Text.size(); ++i)
            if (Text[i] == QLatin1Char(' ') && (Width(Text.mid(i - 1, 2)) != Width(Text.mid(i - 1, 1)) + Blank ||
                                                Width(Text.mid(i, 2)) != Blank + Width(Text.mid(i + 1, 1))))
                return true;
        return false;
    }
    // The width of Text's widest word.
    double Widest(const QString& Text)
    {
        double widest = 0;
        for (const QString& word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, Width(word));
        return widest;
    }

    testsupport::RecordingCanvas Canvas;
    TpgnFont Font;
    TCanvasFont CanvasFont;
    double Blank = 0;
};

// Each installed face of DejaVu Sans, Liberation Serif and C059 at 10 and 12 points.
std::vector<std::unique_ptr<MeasuredFace>> measuredFaces()
{
    std::vector<std::unique_ptr<MeasuredFace>> faces;
    for (const QString& family : testsupport::numberTextFaces())
        for (const float size : {10.0f, 12.0f})
            faces.push_back(std::make_unique<MeasuredFace>(family, size));
    return faces;
}

// The glyphs of Runs as "index@x", from left to right.
QStringList glyphsOf(const QList<QGlyphRun>& Runs)
{
    std::vector<std::pair<double, quint32>> glyphs;
    for (const QGlyphRun& run : Runs)
        for (qsizetype i = 0; i < run.glyphIndexes().size() && i < run.positions().size(); ++i)
            glyphs.emplace_back(run.positions()[i].x(), run.glyphIndexes()[i]);
    std::sort(glyphs.begin(), glyphs.end());
    QStringList named;
    for (const auto& [x, index] : glyphs)
        named << QString::number(index);
    return named;
}

// Where a line of a text may end as readily as at a blank, by plain text's rules: after each run
// of blanks, tabs or line feeds (a paragraph's end), between a list's items (platform::
// numberBreak), after a separator that follows something else than a digit where a digit follows
// ("kg;|4,5") and after a hyphen between letters ("well-|known"), as Unicode's rules break them.
// Every stretch between two of them is an item, which a line that fits it never cuts.
std::vector<qsizetype> plainEnds(const QString& Text)
{
    const auto apart = [](QChar C) { return C == u' ' || C == u'\t' || C == u'\n'; };
    std::vector<qsizetype> ends;
    qsizetype wordStart = 0;
    for (qsizetype i = 1; i <= Text.size(); ++i) {
        if (i == Text.size() || (apart(Text[i - 1]) && !apart(Text[i]))) {
            ends.push_back(i);
            wordStart = i;
            continue;
        }
        if (apart(Text[i - 1]) || apart(Text[i]) || i - wordStart < 2)
            continue;
        const QChar before = Text[i - 2];
        const QChar c = Text[i - 1];
        const QChar after = Text[i];
        const bool betweenItems =
            platform::numberBreak(QStringView(Text).mid(wordStart), i - wordStart) == platform::NumberBreak::BetweenItems;
        const bool letterSeparator =
            QStringLiteral(",;/.:").contains(c) && !before.isDigit() && !apart(before) && after.isDigit();
        const bool hyphen = c == u'-' && before.isLetter() && after.isLetter();
        if (betweenItems || letterSeparator || hyphen)
            ends.push_back(i);
    }
    return ends;
}

// A text of the sweep below, and whether the fixed-advance measurer's plain lines break it as the
// machine's measurer does (that measurer breaks only at blanks and between a list's items, and
// keeps a paragraph's leading blanks with its first word).
struct SweepText
{
    QString Text;
    bool FixedPlain = true;
};

// Texts users write: amounts, dates and numbers between blanks, prose, one-letter words,
// hyphenated words, a list of weights whose items follow a letter ("kg;4,5"), blanks a paragraph
// begins with (an indent typed with blanks, a value padded on the left) and tabs.
std::vector<SweepText> sweepTexts()
{
    std::vector<SweepText> texts;
    for (const QString& text : testsupport::numberTexts())
        texts.push_back({text});
    texts.push_back({QStringLiteral("Dear customer, thank you for your order. We will send the goods by the end of "
                                    "the week.")});
    texts.push_back({QStringLiteral("The goods were delivered on Monday and paid in full")});
    texts.push_back({QStringLiteral("I saw a b c d e f and g, h i j k l m n o p q r s t u v w x y z.")});
    texts.push_back({QStringLiteral("A well-known e-mail address for follow-up questions"), false});
    texts.push_back({QStringLiteral("Weights 3,5 kg;4,5 kg;12,25 kg;0,75 kg"), false});
    texts.push_back({QStringLiteral("     Indented by five blanks, then words of prose"), false});
    texts.push_back({QStringLiteral("          kosaa"), false});
    texts.push_back({QStringLiteral("Total due\n    Net 12,50 EUR\n       VAT 2,38 EUR"), false});
    texts.push_back({QStringLiteral("Item\t12,50\tEUR\tTotal\t99,00")});
    texts.push_back({QStringLiteral("Total:\t   12,50 EUR net\t2,38\tVAT")});
    return texts;
}

// Text with each of its words in colour tags, which change no width: a closing tag before a tab,
// blank or line feed, an opening one after blanks a paragraph begins with.
QString withColouredWords(const QString& Text)
{
    static const QRegularExpression word(QStringLiteral("([^ \t\n]+)"));
    QString tagged = Text;
    tagged.replace(word, QStringLiteral("<font color=#C00000>\\1</font>"));
    return tagged;
}

// The first character of each line of R, 0-based in its text with its tags ("<...>") left out: a
// paragraph's first line starts where the paragraph does, any other at its 1-based index.
std::vector<qsizetype> richLineStarts(const TAdvancedTextRenderer& R)
{
    // Each position of the text as one in the text without tags.
    const QString& text = R.Text();
    std::vector<qsizetype> untagged(static_cast<std::size_t>(text.size()) + 1);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = R.HtmlTags() && text[i] == u'<' ? text.indexOf(u'>', i) : -1;
        for (const qsizetype next = end >= 0 ? end + 1 : i + 1; i < next; ++i)
            untagged[static_cast<std::size_t>(i)] = kept;
        kept += end >= 0 ? 0 : 1;
    }
    untagged.back() = kept;
    std::vector<qsizetype> starts;
    for (const auto& paragraph : R.Paragraphs()) {
        const auto& lines = paragraph->Lines();
        for (std::size_t k = 0; k < lines.size(); ++k)
            starts.push_back(untagged[static_cast<std::size_t>(k == 0 ? paragraph->OriginalCharIndex()
                                                                      : lines[k]->OriginalCharIndex() - 1)]);
    }
    return starts;
}

// A text's line starts as "0 9 17", to compare.
QString joinedStarts(const std::vector<qsizetype>& Starts)
{
    QStringList joined;
    for (const qsizetype start : Starts)
        joined << QString::number(start);
    return joined.join(u' ');
}

// How far the glyphs of Word's last run reach past its advance (an "f").
float rightOverhang(const TWord& Word)
{
    if (Word.Runs().empty())
        return 0;
    const TRun& run = *Word.Runs().back();
    const QRectF ink = run.Ink();
    return ink.isEmpty() ? 0 : std::max(0.0f, static_cast<float>(ink.right()) - run.Left() - run.Width());
}

// Whether a run draws only one grapheme (which alone may be wider than its line).
bool oneGrapheme(const QString& Text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, Text);
    return finder.toNextBoundary() == Text.size();
}

// One wrap for plain, justified and rich text. The texts of sweepTexts laid out left-aligned and
// justified, without tags and with colour tags around their words and inside them, in the fixed
// advances of the tests' measurer in every width from 20 to 400, and in each installed face of
// DejaVu Sans, Liberation Serif, C059 and Nimbus Sans at 10 and 12 points in every ninth (DejaVu
// Sans 10 every other): every character is shown once, in order, tagged or not, before and after
// tabs, blanks and line feeds (a tagged word before a tab was dropped); justified and tagged
// lines break where the plain left ones do; where every item fits the line (plainEnds; a face that
// kerns a pair across one of the text's blanks and texts with tabs, which plain text draws as
// blanks, left out), they break where the measurer's plain lines of the same width do (the rich
// layout needed room for a blank after a line's last word, so they were the plain lines one blank
// narrower; a word after blanks that begin a paragraph was cut where it fits a line of its own);
// every justified line but a paragraph's last ends at the rectangle's right edge (it ended a
// blank short of it) and no line of any ends right of it, unless it holds one grapheme; and in
// the faces every line's ink stays inside the text object's box (the rectangle and its gaps, 2
// pixels on the left, 1 on the right), so that no clip cuts it.
TEST(RendererMetricsTest, PlainJustifiedAndRichTextWrapAlike)
{
    std::vector<std::unique_ptr<MeasuredFace>> faces;
    faces.push_back(std::make_unique<MeasuredFace>(std::make_shared<testsupport::FixedTextMeasurer>()));
    for (const char* family : {"DejaVu Sans", "Liberation Serif", "C059", "Nimbus Sans"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            for (const float size : {10.0f, 12.0f})
                faces.push_back(std::make_unique<MeasuredFace>(QString::fromLatin1(family), size));
    int compared = 0;
    int flush = 0;
    for (std::size_t faceIndex = 0; faceIndex < faces.size(); ++faceIndex) {
        MeasuredFace& face = *faces[faceIndex];
        const bool fixed = faceIndex == 0;
        const int step = fixed ? 1 : face.Font.Name() == QStringLiteral("DejaVu Sans") && face.Font.Size() == 10 ? 2 : 9;
        for (const SweepText& sweep : sweepTexts()) {
            const QString& text = sweep.Text;
            const bool kernsAcrossABlank = face.KernsAcrossABlank(text);
            std::vector<qsizetype> edges;
            const QString middles = withColouredMiddles(text, edges);
            const bool kernsAcrossATag = std::any_of(edges.begin(), edges.end(), [&](qsizetype E) {
                return face.Width(text.mid(E - 1, 2)) != face.Width(text.mid(E - 1, 1)) + face.Width(text.mid(E, 1));
            });
            const QString words = withColouredWords(text);
            QString shown = text;
            shown.remove(u' ').remove(u'\t').remove(u'\n');
            // The widest item, which a line must hold for plain text to break as rich text does.
            const std::vector<qsizetype> ends = plainEnds(text);
            double widestItem = 0;
            for (std::size_t k = 0; k + 1 < ends.size(); ++k)
                widestItem = std::max(widestItem, face.Width(text.mid(ends[k], ends[k + 1] - ends[k]).trimmed()));
            widestItem = std::max(widestItem, face.Width(text.left(ends.front()).trimmed()));
            for (int width = 20 + static_cast<int>(faceIndex) % step; width <= 400; width += step) {
                const auto line = static_cast<float>(width);
                std::vector<qsizetype> untagged;
                for (const auto& mode : {std::pair{haLeft, &text}, std::pair{haBlock, &text},
                                         std::pair{haBlock, &words}, std::pair{haLeft, &middles}}) {
                    const TpgnHAlign align = mode.first;
                    const QString* tagged = mode.second;
                    if ((tagged == &middles && kernsAcrossATag) || (tagged == &words && kernsAcrossABlank))
                        continue;
                    const TAdvancedTextRenderer rich(face.Canvas, *tagged, face.Font, QRectF(0, 0, line, 10000),
                                                     align, vaTop, 0, 0, true, false, tagged != &text, false);
                    const auto what = [&] {
                        return face.Name() + " in " + std::to_string(width) + " aligned " + std::to_string(align) +
                               ": " + tagged->toStdString() + ": " + shownLines(rich).toStdString();
                    };
                    ASSERT_EQ(runTexts(rich).remove(u' '), shown) << what();
                    for (const auto& paragraph : rich.Paragraphs()) {
                        const auto& lines = paragraph->Lines();
                        for (std::size_t k = 0; k < lines.size(); ++k) {
                            const auto& w = lines[k]->Words();
                            if (w.empty())
                                continue;
                            const float right = w.back()->Left() + w.back()->Width();
                            const bool single = w.size() == 1 && w.front()->Runs().size() == 1 &&
                                                oneGrapheme(w.front()->Runs().front()->Text());
                            if (!single) {
                                EXPECT_LE(right, line + 1e-3f) << what() << ": line " << k << " ends at " << right;
                            }
                            const QRectF ink = lines[k]->Ink();
                            // Its advance ends there, or its last glyph's ink where that reaches past.
                            if (align == haBlock && w.size() > 1 && k + 1 < lines.size()) {
                                EXPECT_NEAR(std::max(right, static_cast<float>(ink.right())), line, 1e-3)
                                    << what() << ": line " << k;
                                ++flush;
                            }
                            if (fixed || single)
                                continue;
                            // As in plain text, a line that ends at the rectangle's edge may have its last
                            // glyph reach past it (an "f"), in all but justified text.
                            const float reach = align == haBlock ? 0 : rightOverhang(*w.back());
                            EXPECT_TRUE(ink.isEmpty() ||
                                        (ink.left() >= -2 && ink.right() <= std::max(line + 1, right + reach + 1e-3f)))
                                << what() << ": line " << k << "'s ink from " << ink.left() << " to " << ink.right();
                        }
                    }
                    const std::vector<qsizetype> starts = richLineStarts(rich);
                    if (untagged.empty())
                        untagged = starts;
                    else
                        EXPECT_EQ(joinedStarts(starts), joinedStarts(untagged)) << what();
                }
                if (text.contains(u'\t') || kernsAcrossABlank || widestItem > line || (fixed && !sweep.FixedPlain))
                    continue;
                std::vector<platform::TextLine> plain;
                face.Canvas.Measurer().textLines(face.CanvasFont, text, line, true, plain);
                std::vector<qsizetype> plainStarts;
                for (const platform::TextLine& l : plain)
                    plainStarts.push_back(l.Start);
                EXPECT_EQ(joinedStarts(plainStarts), joinedStarts(untagged))
                    << face.Name() << " in " << width << ": " << text.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 5000);
    EXPECT_GT(flush, 5000);
}

// The same in the machine's faces: the lists of testsupport::listTexts and the words of
// cutWordTexts, in each installed face of three at 10 and 12 points and DejaVu Sans at 8, in every
// width from 20 to 400 (every fifth in other faces, every tenth in C059), justified without tags,
// left-aligned with colour tags inside their words and, in every third width, with bold tags
// after their separators: the truths of expectRichLineTruths hold, items measured in the face
// (but bold ones); colour tags change no line where no pair across their edges is kerned; every
// line's ink stays inside the text object's box (the rectangle and its gaps, 2 pixels on the
// left, 1 on the right), so that no clip cuts it, unless the line holds one character; in DejaVu
// Sans 10 every run draws the glyphs Qt's layout gives its text; and where a list is too wide for
// a line of its own, the lines are the measurer's plain lines in the same width, where every one
// of those fits (a face that kerns a pair across one of the text's blanks leaves the text out). No
// plain line ends inside an item while an item's end before it would give a line. (Before, the
// renderer's lines were the plain lines one blank narrower and cut items that fit from there on.)
TEST(RendererMetricsTest, OverWideListsBreakWherePlainTextDoes)
{
    if (testsupport::numberTextFaces().isEmpty())
        GTEST_SKIP() << "none of DejaVu Sans, Liberation Serif and C059 is installed";
    std::vector<std::unique_ptr<MeasuredFace>> faces = measuredFaces();
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        faces.push_back(std::make_unique<MeasuredFace>(QStringLiteral("DejaVu Sans"), 8.0f));
    const QStringList lists = testsupport::listTexts();
    int compared = 0;
    int glyphRuns = 0;
    for (std::size_t faceIndex = 0; faceIndex < faces.size(); ++faceIndex) {
        MeasuredFace& face = *faces[faceIndex];
        const bool main = face.Font.Name() == QStringLiteral("DejaVu Sans") && face.Font.Size() == 10;
        // Runs whose glyphs were held to Qt's, by style and text.
        QSet<QString> held;
        for (const QString& text : lists + cutWordTexts()) {
            const bool list = lists.contains(text);
            const bool kernsAcrossABlank = face.KernsAcrossABlank(text);
            std::vector<qsizetype> edges;
            const QString coloured = withColouredMiddles(text, edges);
            const bool kernsAcrossATag = std::any_of(edges.begin(), edges.end(), [&](qsizetype E) {
                return face.Width(text.mid(E - 1, 2)) != face.Width(text.mid(E - 1, 1)) + face.Width(text.mid(E, 1));
            });
            const QString bold =
                testsupport::withTagsAfterSeparators(text, QStringLiteral("<b>"), QStringLiteral("</b>"));
            const std::vector<qsizetype> ends = breakEnds(text);
            const auto insideNeedlessly = [&](qsizetype Start, qsizetype End) {
                return std::find(ends.begin(), ends.end(), End) == ends.end() &&
                       std::any_of(ends.begin(), ends.end(), [&](qsizetype E) { return E > Start && E < End; });
            };
            const auto itemWidth = [&](const QString& Item) { return face.Width(Item); };
            const double widest = face.Widest(text);
            // In the other faces every fifth width, each face its own, and every tenth in C059,
            // whose texts are shaped.
            const int step = main ? 1 : face.Font.Name() == QStringLiteral("C059") ? 10 : 5;
            for (int width = 20 + static_cast<int>(faceIndex) % step; width <= 400; width += step) {
                const auto line = static_cast<float>(width);
                std::vector<PlacedLine> untagged;
                for (const auto& mode : {std::pair{haBlock, &text}, std::pair{haLeft, &coloured},
                                         std::pair{haLeft, &bold}}) {
                    const TpgnHAlign align = mode.first;
                    const QString* tagged = mode.second;
                    if ((tagged == &bold && width % 3 != 0) || (tagged == &coloured && kernsAcrossATag))
                        continue;
                    const TAdvancedTextRenderer rich(face.Canvas, *tagged, face.Font, QRectF(0, 0, line, 10000),
                                                     align, vaTop, 0, 0, true, false, true, false);
                    const auto what = [&] {
                        return face.Name() + " in " + std::to_string(width) + " aligned " + std::to_string(align) +
                               ": " + tagged->toStdString() + ": " + shownLines(rich).toStdString();
                    };
                    const std::vector<PlacedLine> placed =
                        expectRichLineTruths(rich, text, ends, line,
                                             tagged == &bold ? std::function<double(const QString&)>() : itemWidth, what);
                    std::size_t k = 0;
                    for (const auto& paragraph : rich.Paragraphs())
                        for (const auto& l : paragraph->Lines()) {
                            const QRectF ink = l->Ink();
                            if (k < placed.size() && placed[k].End - placed[k].Start > 1) {
                                EXPECT_TRUE(ink.isEmpty() || (ink.left() >= -2 && ink.right() <= line + 1))
                                    << what() << ": line " << k << "'s ink from " << ink.left() << " to "
                                    << ink.right();
                            }
                            ++k;
                            if (!main)
                                continue;
                            for (const auto& word : l->Words())
                                for (const auto& run : word->Runs()) {
                                    const QString key = QString::number(run->Style().Style.Contains(fsBold)) +
                                                        run->Text();
                                    if (held.contains(key))
                                        continue;
                                    held.insert(key);
                                    const TCanvasFont font = rich.RunCanvasFont(run->Style(), true);
                                    std::vector<QGlyphRun> runs;
                                    ASSERT_TRUE(face.Canvas.Measurer().lineGlyphs(font, run->Text(), false, runs));
                                    QTextLayout qt(run->Text(), platform::qtFont(font, 96));
                                    qt.beginLayout();
                                    qt.createLine();
                                    qt.endLayout();
                                    EXPECT_EQ(glyphsOf(QList<QGlyphRun>(runs.begin(), runs.end())),
                                              glyphsOf(qt.glyphRuns()))
                                        << what() << ": " << run->Text().toStdString();
                                    ++glyphRuns;
                                }
                        }
                    if (tagged == &text) {
                        untagged = placed;
                        continue;
                    }
                    if (tagged == &coloured) {
                        ASSERT_EQ(placed.size(), untagged.size()) << what();
                        for (std::size_t j = 0; j < placed.size(); ++j)
                            EXPECT_EQ(placed[j].Start, untagged[j].Start) << what() << ": line " << j;
                    }
                }
                std::vector<platform::TextLine> plain;
                face.Canvas.Measurer().textLines(face.CanvasFont, text, line, true, plain);
                bool plainFits = true;
                for (std::size_t j = 0; j < plain.size(); ++j) {
                    qsizetype end = plain[j].Start + plain[j].Length;
                    while (end < text.size() && text[end] == u' ')
                        ++end;
                    // Plain text breaks other words where Qt's rules let it.
                    if (list) {
                        EXPECT_FALSE(insideNeedlessly(plain[j].Start, end))
                            << face.Name() << " in " << width << ": plain line " << j << " of " << text.toStdString();
                    }
                    plainFits = plainFits && plain[j].Width <= line;
                }
                if (!list || kernsAcrossABlank || widest <= line || !plainFits)
                    continue;
                QStringList plainStarts;
                for (const platform::TextLine& l : plain)
                    plainStarts << QString::number(l.Start);
                QStringList richStarts;
                for (const PlacedLine& l : untagged)
                    richStarts << QString::number(l.Start);
                EXPECT_EQ(plainStarts.join(u' '), richStarts.join(u' '))
                    << face.Name() << " in " << width << ": " << text.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(glyphRuns, 300);
}

} // namespace
