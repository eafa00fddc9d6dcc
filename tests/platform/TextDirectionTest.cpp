// Right-to-left and mixed-direction text as the canvas draws it, read back as ink: each wrapped
// line where its alignment puts it, without the blank it breaks at, and its characters in the
// order Qt's own layout gives the whole paragraph.
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"

#include "tests/support/InkImages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using testsupport::inkBox;
using testsupport::InkRun;

namespace {

const QString kDirectionFamily = QStringLiteral("DejaVu Sans");

TCanvasFont directionFont()
{
    return TCanvasFont{kDirectionFamily, 16, {}};
}

// A white sheet Width x Height with Text drawn into Rect by a canvas.
QImage directionSheet(int Width, int Height, const QRectF& Rect, const QString& Text, TTextAlign Horizontal,
                      TFillTextFlags Flags)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(image);
    canvas.SetFont(directionFont());
    canvas.SetFillColor(0xFF000000);
    canvas.FillText(Rect, Text, true, 1, Horizontal, TTextAlign::Leading, Flags);
    return image;
}

// The rows of a placed line: from its top to its bottom, the pixels antialiasing shares with the
// lines above and below left out.
QRect lineRows(const platform::PlacedLine& Line, int Width)
{
    const int top = static_cast<int>(std::ceil(Line.Box.top()));
    const int bottom = static_cast<int>(std::floor(Line.Box.bottom())) - 1;
    return QRect(QPoint(0, top), QPoint(Width - 1, bottom));
}

} // namespace

TEST(TextDirection, WrappedLinesMeetTheEdgeTheirAlignmentNames)
{
    // A wrapped paragraph drawn with each alignment, read back line by line: every line's ink lies
    // inside the box (x 4 to 156) where its glyphs' ink lies from the line's origin, within a
    // pixel; a line aligned to an edge meets it. A line is drawn without the blank it breaks at:
    // in a right-to-left line that blank stood at the visual left and pushed the line a blank's
    // width right. A line drawn the other way than its own text runs is placed by its advance
    // drawn that way: under ftRightToLeft "on order." draws its period first, and the pair "r."
    // is no longer kerned. A Hebrew paragraph runs right to left of itself, a Latin one where the
    // canvas is told to.
    if (!QFontDatabase::hasFamily(kDirectionFamily))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString hebrew = QString::fromUtf8("שלום עולם, זהו טקסט בעברית שנשבר לכמה שורות בתוך התיבה הצרה הזאת.");
    const QString latin = QStringLiteral("seven boxes in a carton, nine reams more and a parcel on order.");
    struct Case
    {
        const char* Name;
        QString Text;
        TFillTextFlags Flags;
        TTextAlign Horizontal;
        // The edge the lines meet: -1 left, 1 right, 0 none (centred).
        int Edge;
    };
    const Case cases[] = {
        {"hebrew leading", hebrew, {}, TTextAlign::Leading, -1},
        {"hebrew trailing", hebrew, {}, TTextAlign::Trailing, 1},
        {"hebrew centred", hebrew, {}, TTextAlign::Center, 0},
        {"forced hebrew leading", hebrew, {ftRightToLeft}, TTextAlign::Leading, 1},
        {"forced latin leading", latin, {ftRightToLeft}, TTextAlign::Leading, 1},
        {"forced latin trailing", latin, {ftRightToLeft}, TTextAlign::Trailing, -1},
        {"forced latin centred", latin, {ftRightToLeft}, TTextAlign::Center, 0},
    };
    const QRectF rect(4, 4, 152, 200);
    const TCanvasFont font = directionFont();
    platform::TextMeasurer& measurer = *platform::defaultTextMeasurer();
    const double blank = measurer.textWidth(font, QStringLiteral(" "));
    for (const Case& c : cases) {
        const QImage image = directionSheet(160, 210, rect, c.Text, c.Horizontal, c.Flags);
        std::vector<platform::PlacedLine> lines;
        platform::placeLines(measurer, font, rect, c.Text, true, c.Horizontal, TTextAlign::Leading,
                             c.Flags.Contains(ftRightToLeft), lines);
        ASSERT_GE(lines.size(), 3u) << c.Name;
        EXPECT_EQ(inkBox(image), inkBox(image, rect.toAlignedRect())) << c.Name << ": ink outside the box";
        for (const platform::PlacedLine& line : lines) {
            const std::string what = std::string(c.Name) + " line \"" + line.Text.toStdString() + '"';
            EXPECT_FALSE(line.Text.endsWith(QLatin1Char(' '))) << what;
            const QRect ink = inkBox(image, lineRows(line, image.width()));
            ASSERT_FALSE(ink.isEmpty()) << what;
            const QRectF glyphs = measurer.lineInk(font, line.Text, line.RightToLeft).translated(line.Origin);
            EXPECT_NEAR(ink.left(), glyphs.left(), 1.0) << what;
            EXPECT_NEAR(ink.right() + 1, glyphs.right(), 1.0) << what;
            EXPECT_GE(ink.left(), rect.left()) << what;
            EXPECT_LE(ink.right() + 1, rect.right()) << what;
            if (c.Edge < 0) {
                EXPECT_LT(ink.left() - rect.left(), blank / 2) << what;
            }
            if (c.Edge > 0) {
                EXPECT_LT(rect.right() - (ink.right() + 1), blank / 2) << what;
            }
        }
    }
}

namespace {

// A glyph of a line: where it stands from the line's start, its face and its index there.
struct PlacedGlyph
{
    double X;
    QString Family;
    quint32 Index;
};

// The glyphs of Runs from left to right, as "family:index" for comparing and messages.
std::vector<std::string> glyphsLeftToRight(const QList<QGlyphRun>& Runs)
{
    std::vector<PlacedGlyph> glyphs;
    for (const QGlyphRun& run : Runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            glyphs.push_back({positions[i].x(), run.rawFont().familyName(), indexes[i]});
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& A, const PlacedGlyph& B) { return A.X < B.X; });
    std::vector<std::string> named;
    for (const PlacedGlyph& g : glyphs)
        named.push_back(g.Family.toStdString() + ':' + std::to_string(g.Index));
    return named;
}

} // namespace

TEST(TextDirection, AWrappedLineKeepsTheOrderOfItsParagraph)
{
    // A left-to-right paragraph whose second line begins with a Hebrew word: that line shows the
    // order Qt gives the whole paragraph, "123 ,שלום." from left to right (the Hebrew word and the
    // number it leads form one right-to-left run, the period ends the left-to-right paragraph at
    // the right). Laid out alone as a right-to-left line it would read ".123 ,שלום". Held against
    // Qt's own layout of the whole paragraph forced to the same lines: the same glyphs from left
    // to right, and the same runs of inked columns within a pixel.
    if (!QFontDatabase::hasFamily(kDirectionFamily))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString text = QString::fromUtf8("aaaaaaaaaaaaaaaa שלום, 123.");
    const TCanvasFont font = directionFont();
    const QRectF rect(4.25, 4, 150, 60);
    platform::TextMeasurer& measurer = *platform::defaultTextMeasurer();
    std::vector<platform::PlacedLine> lines;
    platform::placeLines(measurer, font, rect, text, true, TTextAlign::Leading, TTextAlign::Leading, false, lines);
    ASSERT_EQ(lines.size(), 2u);
    const platform::PlacedLine& second = lines[1];
    ASSERT_EQ(second.Text, QString::fromUtf8("שלום, 123."));
    EXPECT_FALSE(second.RightToLeft);

    // Qt's layout of the paragraph, broken where the canvas breaks it.
    QFont qtFont(kDirectionFamily);
    qtFont.setPixelSize(16);
    qtFont.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(text, qtFont);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    ASSERT_TRUE(first.isValid());
    first.setNumColumns(static_cast<int>(lines[0].Length));
    QTextLine qtSecond = layout.createLine();
    ASSERT_TRUE(qtSecond.isValid());
    qtSecond.setNumColumns(static_cast<int>(text.size() - second.Start));
    layout.endLayout();
    ASSERT_EQ(qtSecond.textStart(), second.Start);

    std::vector<QGlyphRun> runs;
    ASSERT_TRUE(measurer.lineGlyphs(font, second.Text, second.RightToLeft, runs));
    const std::vector<std::string> ours = glyphsLeftToRight(QList<QGlyphRun>(runs.begin(), runs.end()));
    const std::vector<std::string> qts = glyphsLeftToRight(qtSecond.glyphRuns());
    EXPECT_EQ(ours, qts);
    // The period stands at the right end.
    const QRawFont raw = QRawFont::fromFont(qtFont);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours.back(), kDirectionFamily.toStdString() + ':' +
                               std::to_string(raw.glyphIndexesForString(QStringLiteral(".")).value(0)));

    // By ink: the canvas's drawing of the paragraph and Qt's of the line at the same baseline.
    const QImage drawn = directionSheet(170, 70, rect, text, TTextAlign::Leading, {});
    QImage qtDrawn(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    qtDrawn.fill(Qt::white);
    {
        QPainter painter(&qtDrawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        qtSecond.draw(&painter, QPointF(second.Origin.x() - qtSecond.x(),
                                        second.Origin.y() - qtSecond.y() - qtSecond.ascent()));
    }
    const QRect rows = lineRows(second, drawn.width());
    const std::vector<InkRun> ourInk = testsupport::inkColumnRuns(drawn, rows);
    const std::vector<InkRun> qtInk = testsupport::inkColumnRuns(qtDrawn, rows);
    ASSERT_EQ(ourInk.size(), qtInk.size());
    ASSERT_GE(ourInk.size(), 7u); // 1, 2, 3, the comma, the word's letters, the period
    for (std::size_t i = 0; i < ourInk.size(); ++i) {
        EXPECT_NEAR(ourInk[i].First, qtInk[i].First, 1) << "run " << i;
        EXPECT_NEAR(ourInk[i].Last, qtInk[i].Last, 1) << "run " << i;
    }
}
