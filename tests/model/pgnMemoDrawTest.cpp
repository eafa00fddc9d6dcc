// Text objects on a canvas: the text rectangle, the platform's text drawing with clip and rotation,
// the rich-text path, highlight and font scaling, underlines, measured heights and widths,
// wrapping and splitting across pages. Text is measured with fixed advances (10 pixels a
// character, 20 a line); the default font is Arial 10 points, 13.33 pixels.

#include "model/pgnClassMemo.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"
#include "tests/support/PdfWords.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace {

using testsupport::RecordingCanvas;

class MemoDrawing : public ::testing::Test
{
protected:
    MemoDrawing()
    {
        // X, Y, X1, Y1 = 10, 20, 110, 70 at scale 1.
        FMemo.SetBounds(10, 20, 100, 50);
    }

    QStringList drawn(double Scale = 1)
    {
        RecordingCanvas canvas(FMeasurer);
        FMemo.Draw(canvas, Scale, Scale, 0, 0);
        return canvas.log();
    }

    std::shared_ptr<testsupport::FixedTextMeasurer> FMeasurer = std::make_shared<testsupport::FixedTextMeasurer>();
    platform::ScopedTextMeasurer FScope{FMeasurer};
    rtl::ScopedFormatSettings FPin{testsupport::pointSettings()};
    TpgnMemoView FMemo{nullptr};
};

TEST_F(MemoDrawing, TextRectangleLiesInsideTheSidesDrawnLessTheGaps)
{
    struct Case
    {
        double Scale;
        TpgnFrameTypes Sides;
        double FrameWidth;
        QRectF Expected;
    };
    const TpgnFrameTypes all{ftLeft, ftRight, ftTop, ftBottom};
    const Case cases[] = {
        {1, {}, 1, QRectF(QPointF(12, 21), QPointF(109, 70))},
        {1, all, 1, QRectF(QPointF(12, 21), QPointF(109.5, 70.5))},
        {1, all, 3, QRectF(QPointF(13, 22), QPointF(110.5, 71.5))},
        {2, all, 2, QRectF(QPointF(25.5, 43.5), QPointF(219, 141))},
        {2, TpgnFrameTypes{ftTop}, 2, QRectF(QPointF(24, 43.5), QPointF(217, 139))},
    };
    for (const Case& c : cases) {
        FMemo.Frame()->SetTyp(c.Sides);
        FMemo.Frame()->SetWidth(c.FrameWidth);
        RecordingCanvas canvas(FMeasurer);
        FMemo.BeginDraw(canvas, c.Scale, c.Scale, 0, 0);
        EXPECT_EQ(FMemo.TextRect(), c.Expected) << c.Scale << " " << c.FrameWidth;
    }
}

TEST_F(MemoDrawing, SimplePathFillsTheTextClippedAndRotated)
{
    // A canvas that cannot tell whether the text stays inside clips it to the object's own box,
    // the pixels its background fills, and only to that: a glyph's overhang within it shows, and
    // so does a line that does not fit the text rectangle.
    FMemo.SetText(QStringLiteral("Hello\r\nworld\r\n"));
    EXPECT_EQ(drawn(), QStringList({"save 0", "clip 10,20 110,70",
                                    "text 12,21 109,70 \"Hello\nworld\" wrap leading,leading Arial "
                                    "13.333333333333334 #FF000000",
                                    "restore 0"}));

    FMemo.SetHAlign(haRight);
    FMemo.SetVAlign(vaBottom);
    FMemo.SetWordWrap(false);
    EXPECT_EQ(drawn()[2], "text 12,21 109,70 \"Hello\nworld\" nowrap trailing,trailing Arial 13.333333333333334 "
                          "#FF000000");
    FMemo.SetHAlign(haCenter);
    FMemo.SetVAlign(vaCenter);
    EXPECT_TRUE(drawn()[2].contains(QLatin1String(" center,center ")));

    // About the rectangle's centre (60.5, 45.5); a quarter turn swaps width and height, and -90
    // turns as 270 does.
    struct Case
    {
        int Rotation;
        const char* Rect;
    };
    for (const Case& c : {Case{90, "-24.5,-48.5 24.5,48.5"}, Case{-90, "-24.5,-48.5 24.5,48.5"},
                          Case{270, "-24.5,-48.5 24.5,48.5"}, Case{45, "-48.5,-24.5 48.5,24.5"},
                          Case{180, "-48.5,-24.5 48.5,24.5"}}) {
        FMemo.SetRotation(c.Rotation);
        const QStringList log = drawn();
        ASSERT_EQ(log.size(), 5) << c.Rotation;
        EXPECT_EQ(log[1], "clip 10,20 110,70");
        EXPECT_TRUE(log[2].startsWith(QLatin1String("matrix ")) && log[2].endsWith(QLatin1String(",60.5,45.5")))
            << log[2].toStdString();
        EXPECT_TRUE(log[3].startsWith(QLatin1String("text ") + QLatin1String(c.Rect) + QLatin1String(" ")))
            << c.Rotation << ": " << log[3].toStdString();
    }
}

// Lines are drawn joined by LF, a CR LF inside a line as LF, with no final break; one line takes a
// shorter way to the same text.
TEST_F(MemoDrawing, DrawnTextIsTheLinesJoinedByLineFeeds)
{
    struct Case
    {
        QStringList Lines;
        QString Drawn;
    };
    const Case cases[] = {
        {{"one"}, "one"},
        {{"a\n"}, "a\n"},
        {{"x\r\ny"}, "x\ny"},
        {{"a\r"}, "a\r"},
        {{"a", "b"}, "a\nb"},
        {{"a\r", "\nb"}, "a\r\n\nb"},
    };
    for (const Case& c : cases) {
        FMemo.Memo()->Clear();
        for (const QString& line : c.Lines)
            FMemo.Memo()->Add(line);
        const QStringList texts = drawn().filter(QRegularExpression(QStringLiteral("^text ")));
        ASSERT_EQ(texts.size(), 1) << c.Lines.join('|').toStdString();
        const QString& t = texts[0];
        const qsizetype open = t.indexOf(u'"');
        EXPECT_EQ(t.mid(open + 1, t.lastIndexOf(QLatin1String("\" ")) - open - 1), c.Drawn)
            << c.Lines.join('|').toStdString();
    }
}

TEST_F(MemoDrawing, TheDesignerShowsTheBindingAndLeavesMacros)
{
    TpgnUserDataSet data(nullptr);
    data.SetUserName(QStringLiteral("Orders"));
    FMemo.SetText(QStringLiteral("[TotalPages#]"));
    FMemo.SetTotalPages(3);
    FMemo.SetIsDesigning(true);
    EXPECT_TRUE(drawn()[2].startsWith(QLatin1String("text 12,21 109,70 \"[TotalPages#]\" ")));
    FMemo.SetDataSet(&data);
    FMemo.SetDataField(QStringLiteral("Amount"));
    EXPECT_TRUE(drawn()[2].startsWith(QLatin1String("text 12,21 109,70 \"[Orders.\"Amount\"]\" ")));
    FMemo.SetDataSet(nullptr);
    FMemo.SetIsDesigning(false);
    EXPECT_TRUE(drawn()[2].startsWith(QLatin1String("text 12,21 109,70 \"3\" ")));
    // A macro on a later line is found as well.
    FMemo.SetText(QStringLiteral("Page 1\r\nof [TotalPages#]"));
    EXPECT_TRUE(drawn()[2].startsWith(QLatin1String("text 12,21 109,70 \"Page 1\nof 3\" ")));
}

TEST_F(MemoDrawing, RendererPathForJustificationTagsOrOtherLineSpacing)
{
    FMemo.SetText(QStringLiteral("ab cd"));
    EXPECT_FALSE(FMemo.IsAdvancedRendererNeeded());
    for (auto change : {std::function<void()>([&] { FMemo.SetLineSpacing(3); }),
                        std::function<void()>([&] { FMemo.SetHAlign(haBlock); }),
                        std::function<void()>([&] { FMemo.SetAllowHTMLTags(true); })}) {
        FMemo.SetLineSpacing(2);
        FMemo.SetHAlign(haLeft);
        FMemo.SetAllowHTMLTags(false);
        change();
        EXPECT_TRUE(FMemo.IsAdvancedRendererNeeded());
        // Runs are drawn one by one, unwrapped; lines that fit, their ink inside the object's
        // box, need no clip.
        const QStringList log = drawn();
        EXPECT_TRUE(log.filter(QLatin1String("clip")).isEmpty()) << log.join('\n').toStdString();
        EXPECT_EQ(log.filter(QLatin1String(" nowrap leading,leading ")).size(), 2) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter(QLatin1String(" wrap ")).isEmpty());
    }
}

TEST_F(MemoDrawing, HighlightAndScaleDrawWithACopyOfTheFont)
{
    // Printed or shown, the text is laid out at scale 1, in the text rectangle of scale 1 and the
    // object's own font (the highlight's while it is active), and the drawing is scaled from the
    // text rectangle's exact corner: a printer draws the lines the screen shows.
    FMemo.SetText(QStringLiteral("x"));
    FMemo.SetColor(0xFF00FF00);
    FMemo.Highlight()->SetActive(true);
    FMemo.Highlight()->SetColor(0xFFFFFF00);
    FMemo.SetIsPrinting(true);
    QStringList log = drawn(2);
    EXPECT_EQ(log[0], "fillrect 20,40 220,140 #FFFFFF00");
    EXPECT_EQ(log.mid(1), QStringList({"save 0", "matrix 2,0,0,2,24,42", "clip -2,-1 98,49",
                                       "text 0,0 97,49 \"x\" wrap leading,leading Arial 13.333333333333334 #FFFF0000",
                                       "restore 0"}));
    EXPECT_EQ(FMemo.Color(), 0xFF00FF00u);

    FMemo.Highlight()->SetActive(false);
    FMemo.Font()->SetSize(12);
    FMemo.SetParentFont(false);
    FMemo.Font()->SetOnChange([](rtl::Persistent*) { ADD_FAILURE() << "the object's font changed"; });
    for (const bool printing : {true, false}) {
        FMemo.SetIsPrinting(printing);
        log = drawn(1.5);
        EXPECT_EQ(log[0], "fillrect 15,30 165,105 #FF00FF00");
        EXPECT_EQ(log.mid(1), QStringList({"save 0", "matrix 1.5,0,0,1.5,18,31.5", "clip -2,-1 98,49",
                                           "text 0,0 97,49 \"x\" wrap leading,leading Arial 16 #FF000000",
                                           "restore 0"}))
            << printing;
        EXPECT_EQ(FMemo.Font()->Size(), 12.0f);
    }
    FMemo.Font()->SetOnChange(nullptr);
}

TEST_F(MemoDrawing, UnderlinesFollowTheUnscaledLinePitch)
{
    FMemo.SetText(QStringLiteral("x"));
    FMemo.SetUnderlines(true);
    // p = (2 + 13.33) x scale: rules from Y + p, rounded to whole rows, above Y1.
    QStringList rules = drawn().filter(QLatin1String("line "));
    EXPECT_EQ(rules, QStringList({"line 10,35 110,35 w=1 #FF000000 solid", "line 10,51 110,51 w=1 #FF000000 solid",
                                  "line 10,66 110,66 w=1 #FF000000 solid"}));
    // At scale 2 the pitch is 30.67: the drawing at scale 1 enlarged.
    rules = drawn(2).filter(QLatin1String("line "));
    EXPECT_EQ(rules, QStringList({"line 20,71 220,71 w=2 #FF000000 solid", "line 20,101 220,101 w=2 #FF000000 solid",
                                  "line 20,132 220,132 w=2 #FF000000 solid"}));

    // The renderer path draws them too, a rotated text none.
    FMemo.SetLineSpacing(6.666667);
    EXPECT_EQ(drawn().filter(QLatin1String("line ")).size(), 2);
    FMemo.SetLineSpacing(2);
    FMemo.SetRotation(90);
    EXPECT_TRUE(drawn().filter(QLatin1String("line ")).isEmpty());

    // A pitch that never moves down draws no rules and ends; a tiny one gives each row once.
    FMemo.SetRotation(0);
    FMemo.SetLineSpacing(-13.4);
    EXPECT_TRUE(drawn().filter(QLatin1String("line ")).isEmpty());
    FMemo.SetLineSpacing(-30);
    EXPECT_TRUE(drawn().filter(QLatin1String("line ")).isEmpty());
    // A pitch of 1.5e-8 pixels: rows 35 to 70 (the last rule starts just above Y1), each once.
    FMemo.SetLineSpacing(-13.333333);
    QStringList dense = drawn().filter(QLatin1String("line "));
    EXPECT_EQ(dense.size(), 36);
    EXPECT_EQ(dense.removeDuplicates(), 0);
}

TEST_F(MemoDrawing, MeasuredHeightAndWidth)
{
    // Empty texts and a final line break measure nothing more.
    EXPECT_EQ(FMemo.CalcHeight(), 0);
    EXPECT_EQ(FMemo.CalcWidth(), 0);
    FMemo.SetText(QStringLiteral("aaa bbb ccc"));
    const double height = FMemo.CalcHeight();
    // 97 pixels wide: two lines of 20, + 4, + 2 x GapY.
    EXPECT_EQ(height, 46);
    FMemo.SetText(QStringLiteral("aaa bbb ccc\r\n"));
    EXPECT_EQ(FMemo.CalcHeight(), height);
    // One line of 110, + 12, + 2 x GapX.
    EXPECT_EQ(FMemo.CalcWidth(), 126);

    // Frame sides and the drop shadow count.
    FMemo.Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    FMemo.Frame()->SetWidth(3);
    EXPECT_EQ(FMemo.AdjustCalcHeight(), 2 + 1 + 1.5);
    EXPECT_EQ(FMemo.AdjustCalcWidth(), 4 + 1.5 + 1.5);
    FMemo.Frame()->SetDropShadow(true);
    EXPECT_EQ(FMemo.AdjustCalcHeight(), 2 + 1 + 1.5 + 4);
    FMemo.Frame()->SetTyp({});
    FMemo.Frame()->SetDropShadow(false);

    // The rich-text layout: lines 3 + 13.33 apart, the last one's glyphs reaching the measurer's
    // line of 20 below its top, and width + 4.
    FMemo.SetLineSpacing(3);
    EXPECT_NEAR(FMemo.CalcHeight(), (3 + 13.333333) + 20 + 4 + 2, 1e-4);
    EXPECT_NEAR(FMemo.CalcWidth(), 120 + 10 + 4 + 4, 1e-4);

    // The highlight's font when it is active.
    FMemo.SetLineSpacing(2);
    FMemo.Highlight()->SetActive(true);
    FMemo.Highlight()->Font()->SetSize(20);
    FMemo.CalcWidth();
    EXPECT_NEAR(FMeasurer->lastFont().Size, 26.666666, 1e-5);

    // With AutoWidth drawing first takes the measured width; Left stays.
    FMemo.Highlight()->SetActive(false);
    FMemo.SetAutoWidth(true);
    drawn();
    EXPECT_EQ(FMemo.Width(), 126);
    EXPECT_EQ(FMemo.Left(), 10);
}

TEST_F(MemoDrawing, WrapTextBreaksWhereTheLayoutDoes)
{
    FMemo.SetText(QStringLiteral("aaa bbb ccc\r\nd"));
    EXPECT_EQ(FMemo.WrapText(true), "aaa bbb \r\nccc\r\nd");
    FMemo.SetText(QString());
    EXPECT_EQ(FMemo.WrapText(true), "");
}

class MemoSplitting : public MemoDrawing
{
protected:
    // Splits the whole text into parts of the object's height; the texts of the parts.
    QStringList parts(int Limit = 100)
    {
        QStringList result;
        FMemo.InitPart();
        const QString whole = FMemo.PartMemo();
        while (!FMemo.PartMemo().isEmpty() && Limit-- > 0) {
            FMemo.DrawPart();
            result << FMemo.Text();
            if (FMemo.Text().isEmpty())
                break;
        }
        return result;
    }
};

TEST_F(MemoSplitting, PartsTakeTheLinesThatFitAndLoseNoCharacter)
{
    // The platform draws plain text 20 pixels a line: the 48 pixels inside the box (a text
    // rectangle of 49) hold three lines of 15.33 but two of 20.
    FMemo.SetText(QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r\nL5"));
    FMemo.SetFirstParaBreak(true);
    FMemo.SetLastParaBreak(true);
    FMemo.InitPart();
    EXPECT_FALSE(FMemo.FirstParaBreak());
    EXPECT_FALSE(FMemo.LastParaBreak());
    // The height of all lines of the rest, + 2 x GapY.
    EXPECT_EQ(FMemo.DrawPart(), 5 * 20 + 2);
    EXPECT_EQ(FMemo.Text(), "L1\r\nL2\r\n");
    EXPECT_EQ(FMemo.PartMemo(), "L3\r\nL4\r\nL5\r\n");
    EXPECT_EQ(FMemo.DrawPart(), 3 * 20 + 2);
    EXPECT_EQ(FMemo.Text(), "L3\r\nL4\r\n");
    EXPECT_EQ(FMemo.PartMemo(), "L5\r\n");
    EXPECT_EQ(FMemo.DrawPart(), 20 + 2);
    EXPECT_EQ(FMemo.Text(), "L5\r\n");
    EXPECT_EQ(FMemo.PartMemo(), "");
    EXPECT_FALSE(FMemo.FirstParaBreak());
    EXPECT_FALSE(FMemo.LastParaBreak());

    // The same lines drawn by the rich-text layout are 15.33 apart, each reaching 20 below its
    // top: the third one's glyphs end at 50.67, below the box.
    FMemo.SetLineSpacing(2.0001);
    FMemo.SetText(QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r\nL5"));
    FMemo.InitPart();
    EXPECT_NEAR(FMemo.DrawPart(), 4 * (2.0001 + 13.333333) + 20 + 2, 1e-4);
    EXPECT_EQ(FMemo.Text(), "L1\r\nL2\r\n");
    FMemo.SetLineSpacing(2);

    // A wrapped paragraph splits between words: the blank stays with the first part.
    FMemo.SetBounds(10, 20, 60, 46);
    FMemo.SetText(QStringLiteral("aaa bbb ccc ddd eee fff ggg"));
    const QStringList wrapped = parts();
    EXPECT_EQ(wrapped, QStringList({"aaa bbb \r\n", "ccc ddd \r\n", "eee fff \r\n", "ggg\r\n"}));

    // Nothing fits: the height stays and the text is empty.
    FMemo.SetBounds(10, 20, 100, 10);
    FMemo.SetText(QStringLiteral("L1"));
    FMemo.InitPart();
    EXPECT_EQ(FMemo.DrawPart(), 10);
    EXPECT_EQ(FMemo.Text(), "");
    EXPECT_EQ(FMemo.PartMemo(), "L1\r\n");
}

// A part is measured in the font it is drawn in: the highlight's while it is active. With tags,
// lines are 15.33 apart in the object's 10-point font and 28.67 in the highlight's 20 points; the
// 48 pixels inside the box hold two of the first and one of the second.
TEST_F(MemoSplitting, APartIsMeasuredInTheFontItIsDrawnIn)
{
    FMemo.SetAllowHTMLTags(true);
    FMemo.Highlight()->Font()->SetSize(20);
    for (const bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted);
        FMemo.Highlight()->SetActive(highlighted);
        FMemo.SetText(QStringLiteral("L1\r\nL2\r\nL3"));
        FMemo.InitPart();
        FMemo.DrawPart();
        EXPECT_EQ(FMemo.Text(), highlighted ? "L1\r\n" : "L1\r\nL2\r\n");
    }
}

TEST_F(MemoSplitting, JoinedPartsGiveTheWholeText)
{
    FMemo.SetBounds(10, 20, 90, 52);
    QString text;
    for (int k = 0; k < 12; ++k)
        text += QStringLiteral("word%1 ab cdefghijklmnop q\r\n").arg(k);
    FMemo.SetText(text);
    FMemo.InitPart();
    QString joined;
    int count = 0;
    while (!FMemo.PartMemo().isEmpty() && count++ < 100) {
        const QString before = FMemo.PartMemo();
        FMemo.DrawPart();
        ASSERT_FALSE(FMemo.Text().isEmpty());
        // What the part took is exactly what the rest lost.
        EXPECT_EQ(before, FMemo.Text().left(before.size() - FMemo.PartMemo().size()) + FMemo.PartMemo());
        joined += before.left(before.size() - FMemo.PartMemo().size());
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(count, 3);
}

// The part splitting used to give by laying out the whole rest for every part: its text and the
// height DrawPart returns; the rest loses the part. The rich-text layout's lines reach as far as
// the styles of the whole text allow (Whole); the platform's lines of a plain text are those it
// lays the rest out in. Lines fit the inside of the box, a pixel less than the text rectangle
// unless the text is turned a quarter.
std::pair<QString, double> wholeRestPart(TpgnMemoView& Memo, const QString& Whole, QString& Rest)
{
    TBitmap bitmap(1, 1);
    TCanvas& canvas = bitmap.Canvas();
    Memo.BeginDraw(canvas, 1, 1, 0, 0);
    const TpgnFont& font = *Memo.Font();
    QRectF room = Memo.OwnTextRect();
    const int angle = (Memo.Rotation() % 360 + 360) % 360;
    if (!((angle >= 90 && angle <= 179) || angle >= 270))
        room.setBottom(room.bottom() - 1);
    int n = 0;
    double h = 0;
    if (Memo.IsAdvancedRendererNeeded()) {
        const float lineHeight = static_cast<float>(Memo.LineSpacing() - font.Height());
        const TAdvancedTextRenderer r(canvas, Rest, font, room, Memo.HAlign(), Memo.VAlign(), lineHeight,
                                      Memo.Rotation(), Memo.WordWrap(), false, Memo.AllowHTMLTags(), false);
        // TAdvancedTextRenderer::CalcHeight with the whole text's reach.
        const float reach = r.LineReach(TTagStyles::Of(Whole));
        if (reach <= static_cast<float>(room.height())) {
            float top = 0;
            bool found = false;
            for (const auto& paragraph : r.Paragraphs())
                for (const auto& line : paragraph->Lines()) {
                    h = top + reach;
                    if (!found && h > static_cast<float>(room.height())) {
                        found = true;
                        n = line->OriginalCharIndex();
                    }
                    top += r.LineHeight();
                }
            if (!found)
                n = static_cast<int>(Rest.size());
        }
        n = std::clamp(n, 0, static_cast<int>(Rest.size()));
        if (n > 0 && Rest[n - 1] != QLatin1Char('\n'))
            --n;
    } else {
        // The line breaks that end the text go with the last written line.
        QString text = Rest;
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        std::vector<platform::TextLine> lines;
        font.AssignToCanvas(canvas);
        canvas.Measurer().textLines(canvas.Font(), text, room.width(), Memo.WordWrap(), lines);
        n = static_cast<int>(Rest.size());
        for (const platform::TextLine& line : lines)
            if (line.Bottom > room.height()) {
                n = static_cast<int>(line.Start);
                break;
            }
        h = n > 0 && !lines.empty() ? lines.back().Bottom : 0;
    }
    const QString part = Rest.left(n);
    Rest.remove(0, n);
    return {part, h == 0 ? Memo.Height() : h + 2 * Memo.GapY()};
}

// Runs Body(realFonts) with fixed advances and again with the machine's fonts.
template <class Body> void withFixedAndRealFonts(const Body& body)
{
    for (const bool realFonts : {false, true}) {
        std::optional<platform::ScopedTextMeasurer> real;
        if (realFonts)
            real.emplace(std::make_shared<platform::FontTextMeasurer>());
        body(realFonts);
    }
}

// Splits Memo's text part by part, each checked against laying out the whole rest, until the rest
// is empty, a part differs or Limit parts are made; the number of parts.
int checkPartsAgainstWholeRests(TpgnMemoView& Memo, const std::string& What, int Limit)
{
    Memo.InitPart();
    const QString whole = Memo.PartMemo();
    QString rest = whole;
    int part = 0;
    for (; part < Limit && !rest.isEmpty(); ++part) {
        const auto [expectedText, expectedHeight] = wholeRestPart(Memo, whole, rest);
        EXPECT_EQ(Memo.DrawPart(), expectedHeight) << What << " part " << part;
        TpgnMemoView expected(nullptr);
        expected.SetText(expectedText);
        EXPECT_EQ(Memo.Text(), expected.Text()) << What << " part " << part;
        EXPECT_EQ(Memo.PartMemo(), rest) << What << " part " << part;
        if (Memo.Text() != expected.Text() || Memo.PartMemo() != rest || expectedText.isEmpty())
            break;
    }
    return part;
}

// Splitting lays out each paragraph once, yet every part, with or without tags, is what laying
// out the whole rest for every part gives: tags carry their style from paragraph to paragraph,
// a long paragraph is cut between its lines again and again, parts end after hyphens, after
// runs of blanks and between a list's items, and a paragraph's last line that holds only a tab stop is dropped in a part as
// in the whole rest. With fixed advances and with the machine's fonts (tags change the widths
// there).
TEST_F(MemoSplitting, PartsAreThoseOfTheWholeLayout)
{
    QString longParagraph;
    for (int k = 0; k < 90; ++k)
        longParagraph += QStringLiteral("w%1 %2 ").arg(k).arg(QString(k % 7 + 1, QLatin1Char('x')));
    QString softHyphens;
    for (int k = 0; k < 50; ++k)
        softHyphens += QStringLiteral("Wort%1\u00adtren\u00adnung%2 ").arg(k % 7).arg(QString(k % 4, QLatin1Char('m')));
    QString taggedLines;
    for (int k = 0; k < 40; ++k)
        taggedLines += QStringLiteral("line %1 <b>bold %2\r\nstill bold</b> <i>it</i> <sup>up</sup> x\r\n")
                           .arg(k)
                           .arg(QString(k % 5 + 1, QLatin1Char('m')));
    // Words too wide for a line broken after their hyphens, and runs of blanks where lines wrap.
    QString hyphensAndBlanks;
    for (int k = 0; k < 40; ++k)
        hyphensAndBlanks += QStringLiteral("Nr%1%2%3-0815-%4%5")
                                .arg(k)
                                .arg(QString(k % 4 + 1, QLatin1Char(' ')))
                                .arg(4711 + k)
                                .arg(k % 10)
                                .arg(QString(k % 3 + 1, QLatin1Char(' ')));
    // Lists of numbers written without blanks, too wide for a line: broken between their items,
    // some split by tags, and inside dates that do not fit.
    QString lists;
    for (int k = 0; k < 30; ++k)
        lists += QStringLiteral("Lots <b>%1,</b>%2,%3;01/0%4/2026,03/04/2026 ")
                     .arg(k)
                     .arg(k + 10)
                     .arg(k * 7)
                     .arg(k % 9 + 1);
    const QString texts[] = {
        QStringLiteral("aaa bbb ccc ddd\r\n\r\neee fff\r\n\r\n\r\nggg hhh iii jjj kkk\r\nlll\r\n\r\n\r\n"),
        QStringLiteral("one\ntwo\n\nthree four five six seven eight nine ten eleven\n\n"),
        QStringLiteral("abcdefghijklmnopqrstuvwxyz abc\r\n\tx\ty\r\n  lead\r\n\r\nz"),
        QStringLiteral("\r\n\r\nfirst after blanks\r\nsecond line here\r\n"),
        QStringLiteral("<b>bold from here\r\n\r\nacross paragraphs</b> plain <i>italic\r\nstill</i>\r\n<u>u</u> "
                       "<sub>low</sub> <font color=\"#FF0000\">red\r\nred</font> end"),
        longParagraph,
        taggedLines,
        softHyphens,
        hyphensAndBlanks,
        lists,
        // A word alone on its line before a tab, and a line that only the tab after the next word
        // and a blank begin: laid out alone, the rest drops that line.
        QStringLiteral("abcde\tfghij\t "),
    };
    struct Layout
    {
        double Height;
        int Rotation;
        bool WordWrap;
        double LineSpacing;
    };
    const Layout layouts[] = {{34, 0, true, 2}, {52, 0, true, 2}, {34, 90, true, 2}, {70, 0, false, 2},
                              {34, 0, true, -13.333333}, {20, 180, true, 5}};
    withFixedAndRealFonts([&](bool realFonts) {
        TpgnMemoView memo(nullptr);
        for (const QString& text : texts)
            for (const bool tags : {false, true})
                for (const Layout& l : layouts) {
                    memo.SetBounds(10, 20, 60, l.Height);
                    memo.SetRotation(l.Rotation);
                    memo.SetWordWrap(l.WordWrap);
                    memo.SetLineSpacing(l.LineSpacing);
                    memo.SetAllowHTMLTags(tags);
                    memo.SetText(text);
                    const std::string what = text.left(30).toStdString() + (tags ? " tags" : "") +
                                             (realFonts ? " real fonts" : "") + " height " +
                                             std::to_string(l.Height) + " rotation " + std::to_string(l.Rotation);
                    checkPartsAgainstWholeRests(memo, what, 400);
                }
    });
}

// A part ends after the blank or tab where its text wrapped; laid out alone, that blank or tab
// adds no line: the part takes the lines the split counted. (Two words of 40 pixels and their
// blanks fill the 107 pixels of text rectangle; a word of 60 pixels and its blank overfill 67.)
TEST_F(MemoSplitting, APartsLastBlankOrTabAddsNoLine)
{
    FMemo.SetAllowHTMLTags(true);
    struct Case
    {
        double Width;
        const char* Text;
    };
    const Case cases[] = {{110, "word word "}, {70, "wordwo\t"}, {70, "wordwo \t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        FMemo.SetBounds(10, 20, c.Width, 50);
        FMemo.SetText(QString::fromLatin1(c.Text));
        // One line, its glyphs reaching the measurer's 20 below its top; + 4 + 2 x GapY.
        EXPECT_NEAR(FMemo.CalcHeight(), 20 + 6, 1e-4);
    }
}

// A part that ends inside a bold stretch leaves a rest without its opening tag: the rest is
// drawn plain up to the closing tag, as the text it holds says. (One word a line, two lines a
// part.)
TEST_F(MemoSplitting, RestOfAStretchCutByAPartLosesItsStyle)
{
    FMemo.SetBounds(10, 20, 60, 38);
    FMemo.SetAllowHTMLTags(true);
    FMemo.SetText(QStringLiteral("aaa <b>bbb ccc</b> ddd"));
    FMemo.InitPart();
    QStringList texts;
    QStringList runs;
    while (!FMemo.PartRest().isEmpty() && texts.size() < 10) {
        FMemo.DrawPart();
        texts << FMemo.Text();
        for (const QString& line : drawn().filter(QRegularExpression(QStringLiteral("^text "))))
            runs << line.section(u'"', 1, 1) + (line.contains(QLatin1String(" bold ")) ? "|bold" : "");
    }
    EXPECT_EQ(texts, QStringList({"aaa <b>bbb \r\n", "ccc</b> ddd\r\n"}));
    // The blank that ends the first part is no part of its last word.
    EXPECT_EQ(runs, QStringList({"aaa", "bbb|bold", "ccc", "ddd"}));
}

// Long paragraphs with tags, cut again and again between their lines: stretches of every style
// that parts cut, tags at the ends of lines and of the text, a word wider than the rectangle
// alone on its line before a tab (where the rest's first line is not the line it was), leading
// and doubled blanks. Every part, with fixed advances and with the machine's fonts, is what
// laying out the whole rest gives.
TEST_F(MemoSplitting, LongTaggedParagraphsSplitAsTheirWholeRests)
{
    static const char* const open[] = {"<b>", "<i>", "<u>", "<strike>", "<sub>", "<sup>", "<font color=\"#FF0000\">"};
    static const char* const close[] = {"</b>", "</i>", "</u>", "</strike>", "</sub>", "</sup>", "</font>"};
    QString stretches;
    for (int k = 0; k < 160; ++k) {
        if (k % 5 == 0)
            stretches += QLatin1String(open[k / 5 % 7]);
        stretches += QString(k % 6 + 1, QChar(u'a' + k % 26));
        stretches += k % 5 == 3 ? QString(QLatin1String(close[k / 5 % 7])) + u' ' : QStringLiteral(" ");
    }
    QString unclosed;
    for (int k = 0; k < 60; ++k)
        unclosed += (k % 9 == 0 ? QStringLiteral("<b>") : QString()) + QStringLiteral("w%1 ").arg(k);
    QString wideBeforeTab;
    for (int k = 0; k < 30; ++k)
        wideBeforeTab += QStringLiteral("aa %1\tcc <i>dd</i>  ee\t%2")
                             .arg(QString(8 + k % 5, QLatin1Char('W')), k % 3 == 0 ? QStringLiteral("x ") : QString());
    const QString texts[] = {
        stretches,
        stretches + QStringLiteral("\r\n\r\n") + stretches + QStringLiteral("</b>"),
        unclosed + QStringLiteral("\r\nnext <b>one\r\n"),
        wideBeforeTab,
        QStringLiteral("  lead <b>x</b>  y  <i>z z z z z z z z z z z z z z</i> end<u>"),
    };
    struct Layout
    {
        double Width;
        double Height;
        int Rotation;
        bool WordWrap;
        bool Tags; // without, they are text
    };
    const Layout layouts[] = {{60, 34, 0, true, true},   {130, 52, 0, true, true},  {30, 34, 0, true, true},
                              {90, 34, 0, false, true},  {60, 130, 90, true, true}, {200, 20, 0, true, true},
                              {90, 52, 0, false, false}, {30, 34, 0, true, false}};
    int parts = 0;
    withFixedAndRealFonts([&](bool realFonts) {
        TpgnMemoView memo(nullptr);
        for (const QString& text : texts)
            for (const Layout& l : layouts) {
                memo.SetAllowHTMLTags(l.Tags);
                memo.SetBounds(10, 20, l.Width, l.Height);
                memo.SetRotation(l.Rotation);
                memo.SetWordWrap(l.WordWrap);
                memo.SetText(text);
                const std::string what = text.left(30).toStdString() + (realFonts ? " real fonts" : "") +
                                         (l.Tags ? " tags" : "") + " width " + std::to_string(l.Width) + " height " +
                                         std::to_string(l.Height) + " rotation " + std::to_string(l.Rotation);
                parts += checkPartsAgainstWholeRests(memo, what, 1000);
            }
    });
    EXPECT_GT(parts, 2000);
}

// Splitting lays a paragraph out about once, however many parts it makes: a part that ends in
// a bold stretch has the rest broken again only until its lines meet the earlier ones.
TEST_F(MemoSplitting, SplittingMeasuresALongParagraphAboutOnce)
{
    QString text;
    for (int k = 0; k < 600; ++k)
        text += QStringLiteral("%1%2 ").arg(k % 4 == 0 ? QStringLiteral("<b>") : QString()).arg(k) +
                (k % 4 == 2 ? QStringLiteral("</b>") : QString());
    FMemo.SetBounds(10, 20, 200, 34);
    FMemo.SetAllowHTMLTags(true);

    const int before = FMeasurer->widthCalls();
    FMemo.SetText(text);
    FMemo.CalcHeight();
    const int whole = FMeasurer->widthCalls() - before;

    const QStringList split = parts(1000);
    const int splitting = FMeasurer->widthCalls() - before - whole;
    EXPECT_GT(split.size(), 40);
    EXPECT_EQ(split.join(QString()).remove(QStringLiteral("\r\n")), text);
    // A part measures its own blank and a few words again.
    EXPECT_LT(splitting, whole * 2) << whole;
}

// A few pixels through the real painter: the text is drawn in the font's colour inside the
// object's box, the background outside it stays.
TEST(MemoPixels, TextIsDrawnInsideItsRectangle)
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TpgnMemoView m(nullptr);
    m.SetBounds(10, 10, 100, 40);
    m.SetText(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMM"));
    m.Font()->SetSize(20);
    m.SetParentFont(false);
    m.SetWordWrap(false);
    {
        platform::PainterCanvas canvas(image);
        m.Draw(canvas, 1, 1, 0, 0);
    }
    int dark = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 110; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    // The clip is the box: the line, too wide for the text rectangle (which ends at 109, in the
    // gap), is drawn up to the box's right side and no further.
    int lastColumn = 0;
    for (int y = 10; y < 50; ++y)
        lastColumn += qGray(image.pixel(109, y)) < 128;
    EXPECT_GT(lastColumn, 5);
    for (int y = 0; y < 100; ++y)
        for (int x = 110; x < 200; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// A painter canvas that always clips a memo's text, as drawing did before texts inside their box
// went unclipped.
class AlwaysClippingCanvas : public platform::PainterCanvas
{
public:
    using platform::PainterCanvas::PainterCanvas;
    bool TextStaysInside(const QRectF&, const QString&, bool, TTextAlign, TTextAlign, const QRectF&,
                         TFillTextFlags) override
    {
        return false;
    }
};

TEST(MemoPixels, UnclippedTextsAreThePixelsOfClippedOnes)
{
    // Memos at scale 1 look the same whether or not their text is clipped: the clip is left out
    // only where it would change nothing.
    struct Case
    {
        const char* Text;
        double Width, Height;
        bool Wrap;
        int Size;
    };
    const Case cases[] = {
        {"Customer 17 & Sons", 300, 18, true, 10},  {"Customer 17 & Sons", 300, 18, false, 10},
        {"INV-4711", 150, 18, true, 10},            {"Page 3 of 12 (glyphs going low)", 300, 18, true, 10},
        {"Too wide for the box", 40, 18, false, 10}, {"Big", 100, 12, true, 20},
        {"Two\nlines", 100, 40, true, 10},
    };
    for (const Case& c : cases) {
        QImage plain(400, 60, QImage::Format_ARGB32_Premultiplied), clipped = plain;
        plain.fill(Qt::white);
        clipped.fill(Qt::white);
        TpgnMemoView m(nullptr);
        m.SetBounds(10, 10, c.Width, c.Height);
        m.SetText(QString::fromLatin1(c.Text));
        m.Font()->SetSize(c.Size);
        m.SetParentFont(false);
        m.SetWordWrap(c.Wrap);
        {
            QPainter painter(&plain);
            platform::PainterCanvas canvas(painter);
            m.Draw(canvas, 1, 1, 0, 0);
        }
        {
            QPainter painter(&clipped);
            AlwaysClippingCanvas canvas(painter);
            m.Draw(canvas, 1, 1, 0, 0);
        }
        EXPECT_TRUE(plain == clipped) << c.Text;
    }
}

// ---- Zoom: real fonts, since how a font scaled to a zoom rounds and hints is what differs ----

// One line a memo draws: its words on one baseline, joined by a blank, and where the line's first
// word starts, in report pixels from the memo's corner.
struct DrawnLine
{
    QString Text;
    QPointF At;
};

// Memos drawn one below the other, kStep report pixels apart.
constexpr double kStep = 40;

// The lines each of Memos draws at Zoom, read back by pdftotext from a PDF whose points are report
// pixels at every zoom, in which they stand one below the other.
std::vector<std::vector<DrawnLine>> linesAtZoom(const std::vector<std::unique_ptr<TpgnMemoView>>& Memos, double Zoom)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zoom.pdf"));
    {
        // A PDF takes whole dots per inch: five device pixels of the zoom to a dot.
        QPdfWriter writer(file);
        writer.setResolution(static_cast<int>(std::lround(96 * Zoom * 5)));
        writer.setPageSize(QPageSize(QSizeF(400, kStep * static_cast<double>(Memos.size() + 1) / 96 * 25.4),
                                     QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        platform::PainterCanvas canvas(writer);
        canvas.SetMatrix(QTransform::fromScale(5, 5));
        for (std::size_t i = 0; i < Memos.size(); ++i)
            Memos[i]->Draw(canvas, Zoom, Zoom, 0, kStep * static_cast<double>(i) * Zoom);
    }
    std::vector<std::vector<DrawnLine>> lines(Memos.size());
    const double ptToPx = 96.0 / 72.0;
    for (const testsupport::PdfWord& w : testsupport::pdfWords(file)) {
        const double y = w.YMin * ptToPx;
        const auto memo = static_cast<std::size_t>(std::clamp(std::floor(y / kStep), 0.0, double(Memos.size() - 1)));
        const QPointF at(w.XMin * ptToPx, y - kStep * static_cast<double>(memo));
        std::vector<DrawnLine>& own = lines[memo];
        if (own.empty() || std::abs(own.back().At.y() - at.y()) > 1)
            own.push_back({w.Text, at});
        else
            own.back().Text += u' ' + w.Text;
    }
    return lines;
}

// The lines as text, for messages.
std::string describeLines(const std::vector<DrawnLine>& Lines)
{
    QString s;
    for (const DrawnLine& l : Lines)
        s += QStringLiteral("[%1 at %2,%3] ").arg(l.Text).arg(l.At.x()).arg(l.At.y());
    return s.toStdString();
}

// The same texts on the same lines, each starting within half a pixel of the other's place.
bool sameLines(const std::vector<DrawnLine>& A, const std::vector<DrawnLine>& B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (A[i].Text != B[i].Text || std::abs(A[i].At.x() - B[i].At.x()) > 0.5 ||
            std::abs(A[i].At.y() - B[i].At.y()) > 0.5)
            return false;
    return true;
}

TEST(MemoZoom, LinesBreakAndStopTheSameAtEveryZoom)
{
    // Box widths from well short of each text to a little past it (a date in a box of 2.10 cm
    // among them): the lines drawn at every zoom are those drawn at zoom 1, each where it stands
    // at zoom 1, through the canvas's text drawing and through the rich-text layout, wrapped or
    // not, aligned left, right or centred. A font scaled to the zoom would round and hint its
    // widths otherwise at every size.
    const QString texts[] = {QStringLiteral("13 Dec 2026"), QStringLiteral("Customer 17 & Sons"),
                             QStringLiteral("AVATAR Wolf, Tay. To"), QStringLiteral("Invoice total due")};
    const TpgnHAlign aligns[] = {haLeft, haRight, haCenter};
    std::vector<std::unique_ptr<TpgnMemoView>> memos;
    int turn = 0;
    for (const QString& text : texts) {
        TpgnMemoView probe(nullptr);
        probe.SetText(text);
        const double need = probe.CalcWidth();
        for (double width = need - 30; width <= need - 4; width += 0.75) {
            auto memo = std::make_unique<TpgnMemoView>(nullptr);
            memo->SetBounds(0, 0, width, 18.9);
            memo->SetText(text);
            memo->SetHAlign(aligns[turn % 3]);
            memo->SetWordWrap(turn % 5 != 4);
            if (turn % 4 == 3)
                memo->SetLineSpacing(3); // the rich-text layout
            ++turn;
            memos.push_back(std::move(memo));
        }
    }
    // The date of 2.10 cm, last.
    auto date = std::make_unique<TpgnMemoView>(nullptr);
    date->SetBounds(0, 0, 2.10 / 2.54 * 96, 18.9);
    date->SetText(QStringLiteral("13 Dec 2026"));
    memos.push_back(std::move(date));

    const std::vector<std::vector<DrawnLine>> atOne = linesAtZoom(memos, 1);
    int broken = 0, whole = 0;
    for (std::size_t i = 0; i < memos.size(); ++i) {
        ASSERT_FALSE(atOne[i].empty()) << i;
        ++(atOne[i].size() > 1 ? broken : whole);
    }
    for (const double zoom : {0.5, 0.8, 1.5, 2.0}) {
        const std::vector<std::vector<DrawnLine>> lines = linesAtZoom(memos, zoom);
        for (std::size_t i = 0; i < memos.size(); ++i)
            EXPECT_TRUE(sameLines(lines[i], atOne[i]))
                << describeLines(lines[i]) << "at zoom 1: " << describeLines(atOne[i]) << memos[i]->Text().toStdString()
                << " width " << memos[i]->Width() << " zoom " << zoom << " align " << memos[i]->HAlign()
                << " line spacing " << memos[i]->LineSpacing();
        ASSERT_EQ(lines.back().size(), 1u) << zoom << ' ' << describeLines(lines.back());
        EXPECT_EQ(lines.back()[0].Text, QStringLiteral("13 Dec 2026"));
    }
    // The widths reach both sides of each text's break.
    EXPECT_GT(broken, 10);
    EXPECT_GT(whole, 10);
}

TEST(MemoZoom, UnclippedTextsAreThePixelsOfClippedOnesAtEveryZoom)
{
    // A zoomed text is left unclipped only where the clip would change nothing.
    const char* texts[] = {"Customer 17 & Sons", "INV-4711", "Page 3 of 12 (glyphs going low)", "Too wide for the box"};
    const TpgnHAlign aligns[] = {haLeft, haRight, haCenter};
    int turn = 0;
    for (const char* text : texts) {
        for (const double width : {40.0, 150.0, 300.0}) {
            for (const double zoom : {0.5, 0.8, 1.5, 2.0}) {
                QImage plain(800, 100, QImage::Format_ARGB32_Premultiplied), clipped = plain;
                plain.fill(Qt::white);
                clipped.fill(Qt::white);
                TpgnMemoView m(nullptr);
                m.SetBounds(10, 10, width, 18);
                m.SetText(QString::fromLatin1(text));
                m.SetHAlign(aligns[turn % 3]);
                m.SetVAlign(turn % 2 == 0 ? vaTop : vaCenter);
                ++turn;
                {
                    QPainter painter(&plain);
                    platform::PainterCanvas canvas(painter);
                    m.Draw(canvas, zoom, zoom, 0, 0);
                }
                {
                    QPainter painter(&clipped);
                    AlwaysClippingCanvas canvas(painter);
                    m.Draw(canvas, zoom, zoom, 0, 0);
                }
                EXPECT_TRUE(plain == clipped) << text << " width " << width << " zoom " << zoom;
            }
        }
    }
}

} // namespace
