#include "model/pgnGraphicUtils.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/NumberTexts.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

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
        // one blank short of the right edge.
        {haBlock, false, QRectF(0, 0, 1000, 100), "0@0: [aa]@0 [bb]@30"},
        {haBlock, true, QRectF(0, 0, 1000, 100), "0@0: [aa]@0 [bb]@970"},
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
    // Three words in a line of 90 spread by (100 - 90) / 2; the last line stays left.
    EXPECT_EQ(layout(QStringLiteral("aa bb cc dd ee"), l),
              QStringLiteral("0@0: [aa]@0 [bb]@35 [cc]@70 | 10@20: [dd]@0 [ee]@30"));
    l.ForceJustify = true;
    EXPECT_EQ(layout(QStringLiteral("aa bb cc dd ee"), l),
              QStringLiteral("0@0: [aa]@0 [bb]@35 [cc]@70 | 10@20: [dd]@0 [ee]@70"));
    // Only the last paragraph is forced, and a one-word line is never stretched.
    EXPECT_EQ(layout(QStringLiteral("aa bb cc dd ee\nff"), l),
              QStringLiteral("0@0: [aa]@0 [bb]@35 [cc]@70 | 10@20: [dd]@0 [ee]@30 | 15@40: [ff]@0"));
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
        // 'e' makes "abcde" too wide: the word ends three characters back, after "ab", and 'c'
        // begins the next word and line.
        {45, true, "abcdefghij", "0@0: [ab]@0 | 3@20: [cd]@0 | 5@40: [ef]@0 | 7@60: [ghij]@0"},
        // Up to four characters are never cut back; the character after them ends the word and
        // begins the next one. A paragraph's last word is no exception.
        {35, true, "abcdefgh", "0@0: [abcd]@0 | 5@20: [efgh]@0"},
        {25, true, "abcd efgh", "0@0: [abc]@0 | 4@20: [d]@0 | 6@40: [efg]@0 | 9@60: [h]@0"},
        // The last character makes the last word too wide: it is cut as any other.
        {95, true, "aa bbbbbbbbbb", "0@0: [aa]@0 | 4@20: [bbbbbbb]@0 | 11@40: [bbb]@0"},
        {45, true, "xy abcdefghijk z", "0@0: [xy]@0 | 4@20: [ab]@0 | 6@40: [cd]@0 | 8@60: [ef]@0 | 10@80: [gh]@0 | "
                                       "12@100: [ijk]@0 | 16@120: [z]@0"},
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
        {90, haLeft, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren-]@0 | 14@40: [nung]@0"},
        // Aligned by the widths drawn: the hyphen ends a right-aligned line at the right edge.
        {90, haRight, "ab Wort~tren~nung", "0@0: [ab]@10 [Wort-]@40 | 9@20: [tren-]@40 | 14@40: [nung]@50"},
        {90, haCenter, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@30 | 9@20: [tren-]@15 | 14@40: [nung]@20"},
        {100, haBlock, "ab Wort~tren~nung", "0@0: [ab]@0 [Wort-]@40 | 9@20: [tren~nung]@0"},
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
        // An over-wide word is cut three characters back where no soft hyphen serves, and at a
        // soft hyphen where one does.
        {45, haLeft, "abc~defghij", "0@0: [ab]@0 | 3@20: [c-]@0 | 5@40: [de]@0 | 7@60: [fg]@0 | 9@80: [hij]@0"},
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
        {60, haLeft, "12-34-5678-90", "0@0: [12-]@0 | 4@20: [34-]@0 | 7@40: [5678-]@0 | 12@60: [90]@0"},
        // "4711-" is wider than 45: it alone is cut; "0815" stays whole.
        {45, haBlock, "4711-0815", "0@0: [47]@0 | 3@20: [11-]@0 | 6@40: [0815]@0"},
        // The part that fits beside the words before stays on their line.
        {100, haBlock, "Nr. 4711-08159999", "0@0: [Nr.]@0 [4711-]@40 | 10@20: [08159999]@0"},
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
        {35, haLeft, "-0815-", "0@0: [-081]@0 | 5@20: [5-]@0"},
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
        // Two dates: "01/02/2026," and a blank just fit 120, not 119.
        {120, haBlock, "01/02/2026,03/04/2026", "0@0: [01/02/2026,]@0 | 12@20: [03/04/2026]@0"},
        {119, haBlock, "01/02/2026,03/04/2026", "0@0: [01/02/]@0 | 7@20: [2026,]@0 | 12@40: [03/04/2026]@0"},
        {119, haLeft, "<b>01/02/2026,</b><u>03/04/2026</u>",
         "0@0: [01/02/:B]@0 | 10@20: [2026,:B]@0 | 15@40: [03/04/2026:U]@0"},
        {119, haBlock, "01/02/2026,03/04/2026,05/06/2026",
         "0@0: [01/02/]@0 | 7@20: [2026,]@0 | 12@40: [03/04/]@0 | 18@60: [2026,]@0 | 23@80: [05/06/2026]@0"},
        // Phone numbers, amounts with decimal commas, fractions.
        {130, haBlock, "030/1234567;030/7654321", "0@0: [030/1234567;]@0 | 13@20: [030/7654321]@0"},
        {129, haBlock, "030/1234567;030/7654321", "0@0: [030/]@0 | 5@20: [1234567;]@0 | 13@40: [030/7654321]@0"},
        {100, haBlock, "1.234,56;2.345,67", "0@0: [1.234,56;]@0 | 10@20: [2.345,67]@0"},
        {99, haBlock, "1.234,56;2.345,67", "0@0: [1.234,]@0 | 7@20: [56;]@0 | 10@40: [2.345,67]@0"},
        {110, haBlock, "3,14;2,71;1,41;1,73", "0@0: [3,14;2,71;]@0 | 11@20: [1,41;1,73]@0"},
        {109, haBlock, "3,14;2,71;1,41;1,73", "0@0: [3,14;]@0 | 6@20: [2,71;]@0 | 11@40: [1,41;1,73]@0"},
        {90, haBlock, "1/2,3/4,5/8", "0@0: [1/2,3/4,]@0 | 9@20: [5/8]@0"},
        {89, haBlock, "1/2,3/4,5/8", "0@0: [1/2,]@0 | 5@20: [3/4,5/8]@0"},
        // Page ranges: between the items, not after a hyphen inside one.
        {70, haBlock, "1-5,7-9,11-20,22-30", "0@0: [1-5,]@0 | 5@20: [7-9,]@0 | 9@40: [11-20,]@0 | 15@60: [22-30]@0"},
        // Lots whose first numbers tags set apart: the parts that fit beside "Lots", else lines of
        // whole items, every one shown.
        {80, haLeft, "Lots <b>10,</b><font color=red>20,</font>30,40,50,60,70,80,90,100,110,120",
         "0@0: [Lots]@0 | 6@20: [10,:B|20,:#FFFF0000]@0 | 35@40: [30,40,]@0 | 48@60: [50,60,]@0 | "
         "54@80: [70,80,]@0 | 60@100: [90,100,]@0 | 67@120: [110,120]@0"},
        {80, haRight, "Lots <b>10,</b><font color=red>20,</font>30,40,50,60,70,80,90,100,110,120",
         "0@0: [Lots]@40 | 6@20: [10,:B|20,:#FFFF0000]@20 | 35@40: [30,40,]@20 | 48@60: [50,60,]@20 | "
         "54@80: [70,80,]@20 | 60@100: [90,100,]@10 | 67@120: [110,120]@10"},
        {100, haBlock, "Lots 10,20,30,40,50,60", "0@0: [Lots]@0 [10,]@60 | 9@20: [20,30,40,]@0 | 18@40: [50,60]@0"},
        // Beside a word, a list breaks between its items only, not after a hyphen inside one.
        {100, haLeft, "Pages 1-5,7-9,11-20", "0@0: [Pages]@0 | 7@20: [1-5,7-9,]@0 | 15@40: [11-20]@0"},
        // An item too wide for a line: after a separator inside it, one inside a number first.
        {70, haLeft, "01/02/2026,03/04/2026",
         "0@0: [01/02/]@0 | 7@20: [2026,]@0 | 12@40: [03/04/]@0 | 18@60: [2026]@0"},
        // A word of several tags is judged by its whole width: cut before the tag whose run made it
        // too wide, where that run is too short to be cut three characters back.
        {50, haLeft, "<b>ab</b>cd<i>ef</i>gh", "0@0: [ab:B|cd]@0 | 12@20: [ef:I|gh]@0"},
        {50, haLeft, "<b>abc</b>defghij", "0@0: [abc:B]@0 | 7@20: [def]@0 | 14@40: [ghij]@0"},
        // As a word of one run, one of up to four characters is not cut back: the character after
        // the one that made it too wide begins the next word.
        {25, haLeft, "<b>ab</b>cd", "0@0: [ab:B|c]@0 | 11@20: [d]@0"},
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

// The lists of dates, phone numbers, amounts, fractions, lots and pages (testsupport::listTexts),
// rich (their words made of several runs by tags) and justified, with and without tags, in every
// width from 40 to 400 in steps of 5: no character is lost; no line ends inside an item while the
// end of one before it on the line would give a line, nor starts with a separator; every line
// fits its width; and where a list is too wide for a line of its own, the lines are those of the
// plain layout of the fixed-advance measurer one blank narrower (the room the renderer keeps for
// a blank after a line's last word), unless a line fits only the wider width or a piece of an
// item no line of the narrower.
TEST_F(RendererTest, ListsBreakWherePlainTextDoesAtEveryWidth)
{
    const float blank = 10;
    int compared = 0;
    for (const QString& text : testsupport::listTexts()) {
        const std::vector<qsizetype> ends = testsupport::listItemEnds(text);
        qsizetype widest = 0;
        for (const QString& word : text.split(u' '))
            widest = std::max(widest, word.size());
        QString joined = text;
        joined.remove(u' ');
        for (const auto& [align, tags] :
             {std::pair{haLeft, true}, std::pair{haBlock, false}, std::pair{haBlock, true}}) {
            for (float width = 40; width <= 400; width += 5) {
                Layout l;
                l.Rect = QRectF(0, 0, width, 10000);
                l.HAlign = align;
                const QString bold =
                    testsupport::withTagsAfterSeparators(text, QStringLiteral("<b>"), QStringLiteral("</b>"));
                const auto r = make(tags ? bold : text, l);
                const std::string what = text.toStdString() + (tags ? " tagged" : "") + " aligned " +
                                         std::to_string(align) + " in " + std::to_string(width) + ": " +
                                         describe(*r).toStdString();
                ASSERT_EQ(runTexts(*r), joined) << what;
                const std::vector<PlacedLine> placed = placedLines(*r, text);
                ASSERT_EQ(placed.back().End, text.size()) << what;
                bool widerThanPlain = false;
                for (std::size_t k = 0; k < placed.size(); ++k) {
                    const PlacedLine& line = placed[k];
                    EXPECT_FALSE(QStringLiteral(",;/").contains(text[line.Start])) << what << ": line " << k;
                    EXPECT_LE(line.Drawn, width) << what << ": line " << k;
                    widerThanPlain = widerThanPlain || line.Drawn > width - blank;
                    if (std::find(ends.begin(), ends.end(), line.End) == ends.end()) {
                        EXPECT_TRUE(std::none_of(ends.begin(), ends.end(),
                                                 [&](qsizetype E) { return E > line.Start && E < line.End; }))
                            << what << ": line " << k << " ends inside an item";
                    }
                }
                if (static_cast<float>(widest) * Measurer->advance() <= width || widerThanPlain)
                    continue;
                std::vector<platform::TextLine> plain;
                Measurer->textLines(TCanvasFont(), text, width - blank, true, plain);
                // Where a piece of an item fits no plain line, the renderer cuts it between characters.
                if (std::any_of(plain.begin(), plain.end(), [&](const auto& P) { return P.Width > width - blank; }))
                    continue;
                ASSERT_EQ(plain.size(), placed.size()) << what;
                for (std::size_t k = 0; k < plain.size(); ++k)
                    EXPECT_EQ(plain[k].Start, placed[k].Start) << what << ": line " << k;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// A piece of a word cut between characters never leaves a separator after a digit to begin the
// next line: the cut moves a character further back. (Blanks 25 units wide here, so that the part
// up to the comma and a blank does not fit where the word without it does.)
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
    testsupport::RecordingCanvas canvas(std::make_shared<WideBlanks>());
    TpgnFont font;
    const TAdvancedTextRenderer r(canvas, QStringLiteral("12345,678"), font, QRectF(0, 0, 75, 1000), haLeft, vaTop, 20,
                                  0, true, false, false, false);
    EXPECT_EQ(describe(r), QStringLiteral("0@0: [1234]@0 | 5@20: [5,678]@0"));
}

// A run of blanks between words where a line wraps stays at the end of the line: no wrapped
// line starts with blanks, whether the word after them leaves the line (it is read again from
// the tag or character after them, the line starting there), follows a word alone on its line,
// or is too wide for the rest of the line. Blanks before a paragraph's first word, and between
// words of one line, stay.
TEST_F(RendererTest, WrappedLinesStartWithoutTheBlanksBeforeThem)
{
    const ColumnCase cases[] = {
        {100, haBlock, "aaaa bbbb     cccc dd", "0@0: [aaaa]@0 [bbbb]@50 | 15@20: [cccc]@0 [dd]@50"},
        {45, haLeft, "aaa     bbb ccc", "0@0: [aaa]@0 | 9@20: [bbb]@0 | 13@40: [ccc]@0"},
        {45, haBlock, "abcd   ef", "0@0: [abcd]@0 | 8@20: [ef]@0"},
        {60, haLeft, "aaaa  <b>bb</b>", "0@0: [aaaa]@0 | 7@20: [bb:B]@0"},
        {1000, haLeft, "  ab   cd", "0@0: [  ab]@0 [  cd]@50"},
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
    const QString text = QStringLiteral("abcdefghij");
    Layout l;
    l.Rect = QRectF(0, 0, 45, 50);
    auto r = make(text, l);
    int charsFit = 0;
    TStyleDescriptor style;
    EXPECT_EQ(r->CalcHeight(charsFit, style), 80.0f);
    EXPECT_EQ(charsFit, 5); // the third line starts with 'e', the fifth character
    // The caller keeps the characters before that position: "abcd", and "efghij" lays out next.
    const QString rest = text.mid(charsFit - 1);
    EXPECT_EQ(text.left(charsFit - 1) + rest, text);
    EXPECT_EQ(describe(*make(rest, l)), QStringLiteral("0@0: [ef]@0 | 3@20: [ghij]@0"));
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
        {"aa bb cc", 50, 50, 20, 60, 7},  // the third line starts at 'c', position 7
        {"aa bb cc", 50, 60, 20, 60, 8},  // all fit: the whole length
        {"aa bb cc", 50, 19, 20, 0, 0},   // not even one line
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
    l.Rect = QRectF(0, 0, 50, 30);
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

// Where both paths wrap the same text, the plain one (the measurer's lines, which a text object
// without tags draws) breaks it at the blanks the rich-text renderer does: texts of numbers
// (amounts, dates, phone numbers, page ranges, numbered items) and of words, separated by blanks
// only, in each installed face of three, at 10 and 12 points, in thirteen widths. The renderer
// keeps room for a blank after a line's last word and measures each word on its own, so it is
// given a width one blank wider; a word wider than the line (which it cuts) leaves the width out,
// and a face that kerns a pair across one of the text's blanks the text.
TEST(RendererMetricsTest, PlainAndRichTextLinesBreakAtTheSameBlanks)
{
    const QStringList texts = testsupport::numberTexts() +
                              QStringList{QStringLiteral("Dear customer, thank you for your order. We will send the "
                                                         "goods by the end of the week.")};
    if (testsupport::numberTextFaces().isEmpty())
        GTEST_SKIP() << "none of DejaVu Sans, Liberation Serif and C059 is installed";
    int compared = 0;
    for (const auto& measured : measuredFaces()) {
        MeasuredFace& face = *measured;
        for (const QString& text : texts) {
            if (face.KernsAcrossABlank(text))
                continue;
            const double widest = face.Widest(text);
            for (double line = 60; line <= 300; line += 20) {
                if (widest > line)
                    continue;
                std::vector<platform::TextLine> plain;
                face.Canvas.Measurer().textLines(face.CanvasFont, text, line, true, plain);
                QStringList plainStarts;
                for (const platform::TextLine& l : plain)
                    plainStarts << QString::number(l.Start);
                const TAdvancedTextRenderer rich(face.Canvas, text, face.Font, QRectF(0, 0, line + face.Blank, 10000),
                                                 haLeft, vaTop, 0, 0, true, false, false, false);
                QStringList richStarts;
                for (const auto& paragraph : rich.Paragraphs())
                    for (const auto& l : paragraph->Lines())
                        // After the first, a line's index is 1-based.
                        richStarts << QString::number(richStarts.isEmpty() ? 0 : l->OriginalCharIndex() - 1);
                EXPECT_EQ(plainStarts.join(u' '), richStarts.join(u' '))
                    << face.Name() << " in " << line << ": " << text.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

// The same in the machine's faces: the lists of testsupport::listTexts, too wide for a line of their
// own, in each installed face of three at 10 and 12 points, in widths from 40 to 300 in steps of
// 7, left-aligned and justified, break where the measurer's plain lines one blank narrower do,
// where every line of those fits and none of the renderer's needs the wider width (a face that
// kerns a pair across one of the text's blanks leaves the text out); no line of either ends inside
// an item while an item's end before it would give a line, and none starts with a separator.
TEST(RendererMetricsTest, OverWideListsBreakWherePlainTextDoes)
{
    if (testsupport::numberTextFaces().isEmpty())
        GTEST_SKIP() << "none of DejaVu Sans, Liberation Serif and C059 is installed";
    int compared = 0;
    for (const auto& measured : measuredFaces()) {
        MeasuredFace& face = *measured;
        for (const QString& text : testsupport::listTexts()) {
            if (face.KernsAcrossABlank(text))
                continue;
            const std::vector<qsizetype> ends = testsupport::listItemEnds(text);
            const auto insideNeedlessly = [&](qsizetype Start, qsizetype End) {
                return std::find(ends.begin(), ends.end(), End) == ends.end() &&
                       std::any_of(ends.begin(), ends.end(), [&](qsizetype E) { return E > Start && E < End; });
            };
            const double widest = face.Widest(text);
            for (double line = 40; line <= 300; line += 7) {
                std::vector<platform::TextLine> plain;
                face.Canvas.Measurer().textLines(face.CanvasFont, text, line, true, plain);
                bool plainFits = true;
                for (std::size_t k = 0; k < plain.size(); ++k) {
                    qsizetype end = plain[k].Start + plain[k].Length;
                    while (end < text.size() && text[end] == u' ')
                        ++end;
                    EXPECT_FALSE(insideNeedlessly(plain[k].Start, end))
                        << face.Name() << " in " << line << ": plain line " << k;
                    plainFits = plainFits && plain[k].Width <= line;
                }
                for (const TpgnHAlign align : {haLeft, haBlock}) {
                    const TAdvancedTextRenderer rich(face.Canvas, text, face.Font,
                                                     QRectF(0, 0, line + face.Blank, 10000), align, vaTop, 0, 0, true,
                                                     false, false, false);
                    const std::vector<PlacedLine> placed = placedLines(rich, text);
                    const std::string what = face.Name() + " in " +
                                             std::to_string(line) + " aligned " + std::to_string(align) + ": " +
                                             text.toStdString();
                    bool widerThanPlain = false;
                    for (std::size_t k = 0; k < placed.size(); ++k) {
                        EXPECT_FALSE(insideNeedlessly(placed[k].Start, placed[k].End)) << what << ": line " << k;
                        EXPECT_FALSE(QStringLiteral(",;/").contains(text[placed[k].Start])) << what << ": line " << k;
                        widerThanPlain = widerThanPlain || placed[k].Drawn > line;
                    }
                    if (widest <= line + face.Blank || widerThanPlain || !plainFits)
                        continue;
                    QStringList plainStarts;
                    for (const platform::TextLine& l : plain)
                        plainStarts << QString::number(l.Start);
                    QStringList richStarts;
                    for (const PlacedLine& l : placed)
                        richStarts << QString::number(l.Start);
                    EXPECT_EQ(plainStarts.join(u' '), richStarts.join(u' ')) << what;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 100);
}

} // namespace
