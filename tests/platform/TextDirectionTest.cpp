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
#include <set>
#include <string>
#include <tuple>
#include <vector>

using testsupport::inkBox;
using testsupport::InkRun;

namespace {

const QString kDirectionFamily = QStringLiteral("DejaVu Sans");

TCanvasFont directionFont()
{
    return TCanvasFont{kDirectionFamily, 16, {}};
}

// A white sheet Width x Height with Text drawn into Rect by a canvas in Font.
QImage directionSheet(int Width, int Height, const QRectF& Rect, const QString& Text, TTextAlign Horizontal,
                      TFillTextFlags Flags, const TCanvasFont& Font = directionFont())
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(image);
    canvas.SetFont(Font);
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
        platform::placeLines(measurer, font, rect, c.Text, true, c.Horizontal, TTextAlign::Leading, c.Flags,
                             lines);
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
    // Glyphs at the same place (one that draws nothing before the next) in one order, whichever
    // run holds them.
    std::sort(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& A, const PlacedGlyph& B) {
        return A.X != B.X ? A.X < B.X : std::tie(A.Family, A.Index) < std::tie(B.Family, B.Index);
    });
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
    // The first word fits the line (a wider one would be cut).
    const QString text = QString::fromUtf8("aaaaaaaaaaaaaa שלום, 123.");
    const TCanvasFont font = directionFont();
    const QRectF rect(4.25, 4, 150, 60);
    platform::TextMeasurer& measurer = *platform::defaultTextMeasurer();
    std::vector<platform::PlacedLine> lines;
    platform::placeLines(measurer, font, rect, text, true, TTextAlign::Leading, TTextAlign::Leading, {},
                         lines);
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

namespace {

// Qt's font for Family at Pixels, unhinted as the measurer measures it.
QFont qtPixelFont(const QString& Family, int Pixels)
{
    QFont font(Family);
    font.setPixelSize(Pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A paragraph of mixed directions, drawn right-aligned in a box Width wide (as wide as its one
// line and a little more where Width is 0).
struct MixedParagraph
{
    MixedParagraph(const char* AName, const QString& AFamily, int APixels, double AWidth,
                   const QString& AText, TFillTextFlags AFlags = {})
        : Name(AName), Family(AFamily), Pixels(APixels), Width(AWidth), Text(AText), Flags(AFlags)
    {}

    const char* Name;
    QString Family;
    int Pixels;
    double Width;
    QString Text;
    TFillTextFlags Flags;
};

// A line longer than the measurer's pieces of 4,096 characters: Filler repeated, then Phrase
// across the 4,096th character, then Tail.
QString acrossThePieceBoundary(const QString& Filler, const QString& Phrase, const QString& Tail)
{
    QString text;
    while (text.size() + Filler.size() < 4096 - Phrase.size() / 2)
        text += Filler;
    return text + Phrase + Tail;
}

QString ch(char16_t C)
{
    return QString(QChar(C));
}

// The faces the digits of Runs are drawn in.
std::set<std::string> digitFaces(const QList<QGlyphRun>& Runs)
{
    std::set<std::string> faces;
    for (const QGlyphRun& run : Runs) {
        const QList<quint32> digits = run.rawFont().glyphIndexesForString(QStringLiteral("0123456789"));
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph != 0 && digits.contains(glyph))
                faces.insert(run.rawFont().familyName().toStdString());
    }
    return faces;
}

} // namespace

TEST(TextDirection, MixedParagraphsDrawAsQtOrdersThem)
{
    // Paragraphs of mixed directions, each drawn by the canvas right-aligned in its box and held
    // against Qt's own layout of the same paragraph, broken where the canvas breaks it: every
    // line shows the same glyphs from left to right (faces included), its ink lies inside the box
    // where its glyphs' ink lies, and its underline spans its words. Isolates: a paragraph takes
    // its direction from its first strong letter outside any isolate (a Hebrew name set apart in
    // a Latin sentence left the sentence left to right). Soft hyphens beside format characters:
    // where Qt shows one, the line's measured width holds it (the glyphs stood a hyphen further
    // right than measured, past a right-aligned box's edge, the rule short of them). Long lines:
    // a phrase of the other direction across the 4,096th character stays whole (shaped in
    // pieces cut inside it, its halves were swapped). Digits beside Hebrew or Arabic in a face
    // without those scripts take one face throughout the paragraph.
    const QString hebrew = kDirectionFamily;                   // DejaVu Sans: Latin, Hebrew and Arabic
    const QString lacking = QStringLiteral("Liberation Sans"); // no Hebrew or Arabic: Qt falls back
    const QString rli = ch(0x2067), lri = ch(0x2066), fsi = ch(0x2068), pdi = ch(0x2069), pdf = ch(0x202C),
                  lrm = ch(0x200E), zwj = ch(0x200D), shy = ch(0x00AD), acute = ch(0x0301);
    const QString see = QStringLiteral("See "), wort = QStringLiteral("Wort"),
                  trennung = QStringLiteral("trennung");
    const QString qu = QString::fromUtf8("קו");
    const QString boxes = QStringLiteral("seven boxes in a carton, "),
                  rest = QStringLiteral(" and the rest.");
    const std::vector<MixedParagraph> cases = {
        MixedParagraph("isolated name", hebrew, 24, 300,
                       rli + QString::fromUtf8("שלום") + pdi + QStringLiteral(" ordered 3 items")),
        MixedParagraph("isolated name, wrapped", hebrew, 24, 220,
                       QStringLiteral("Ship to ") + fsi + QString::fromUtf8("דוד כהן") + pdi +
                           QStringLiteral(" on Monday: 3 boxes of paper and 12 pens.")),
        MixedParagraph("isolated code in hebrew", hebrew, 24, 300,
                       QString::fromUtf8("ההזמנה ") + lri + QStringLiteral("AB-123") + pdi +
                           QString::fromUtf8(" נשלחה היום.")),
        MixedParagraph("isolated name, forced right to left", hebrew, 24, 300,
                       QStringLiteral("Ship to ") + fsi + QString::fromUtf8("דוד") + pdi +
                           QStringLiteral(" 3 boxes."),
                       {ftRightToLeft}),
        // The room Qt gives a soft hyphen that ends one of its runs: in a face without the
        // character after it, at 32 pixels in a box ending at x 219.
        MixedParagraph("soft hyphen, LRM", lacking, 32, 215, wort + shy + lrm + trennung),
        MixedParagraph("soft hyphen, ZWJ", lacking, 32, 215, wort + shy + zwj + trennung),
        MixedParagraph("soft hyphen, PDF", lacking, 32, 215, wort + shy + pdf + trennung),
        MixedParagraph("soft hyphen, combining mark", lacking, 32, 215, wort + shy + acute + trennung),
        MixedParagraph("soft hyphen, LRI", lacking, 32, 215, qu + shy + lri + wort + pdi),
        MixedParagraph("soft hyphen, FSI", lacking, 32, 215, qu + shy + fsi + wort + pdi),
        MixedParagraph("soft hyphen, PDI", lacking, 32, 215, lri + qu + shy + pdi + QLatin1Char(' ') + wort),
        MixedParagraph("soft hyphen, a letter of another face", lacking, 32, 215,
                       wort + shy + QString::fromUtf8("שלום")),
        MixedParagraph("soft hyphen, LRM, right to left", lacking, 32, 400,
                       QString::fromUtf8("שלום ") + wort + shy + lrm + trennung + QString::fromUtf8(" עולם")),
        MixedParagraph("soft hyphen, LRM, wrapped", lacking, 32, 215,
                       QStringLiteral("Die ") + wort + shy + lrm + trennung + QStringLiteral(" der Silben")),
        // A face with those characters: the room falls at the line's end.
        MixedParagraph("soft hyphen, LRM, a face with it", hebrew, 32, 215,
                       qu + shy + lrm + QString::fromUtf8("מה.")),
        MixedParagraph("soft hyphen, LRM in an isolate, a face with it", hebrew, 32, 300,
                       see + rli + qu + shy + lrm + QString::fromUtf8("מה") + pdi),
        MixedParagraph("soft hyphen, mark, wrapped", hebrew, 32, 110,
                       QStringLiteral("Trenn") + shy + acute + QStringLiteral("ung der Silben")),
        MixedParagraph(
            "long line, hebrew phrase at the piece boundary", hebrew, 16, 0,
            acrossThePieceBoundary(boxes, QString::fromUtf8("שלום עולם, זהו טקסט בעברית ארוך מאוד"), rest)),
        MixedParagraph("long line, latin phrase at the piece boundary", hebrew, 16, 0,
                       acrossThePieceBoundary(QString::fromUtf8("שבע קופסאות בקרטון, "),
                                              QStringLiteral("seven boxes in a carton and nine reams more"),
                                              QString::fromUtf8(" והשאר."))),
        MixedParagraph("long line, an isolate at the piece boundary", hebrew, 16, 0,
                       acrossThePieceBoundary(boxes,
                                              rli + QStringLiteral("nine reams of paper and ") +
                                                  QString::fromUtf8("שלום עולם") + pdi,
                                              rest)),
        MixedParagraph("digits beside hebrew, a face without it", lacking, 16, 120,
                       QString::fromUtf8("שלום עולם 1,234.50 שלום 1,234.50 עולם שלום עולם 1,234.50 שלום")),
        MixedParagraph("digits beside arabic, a face without it", lacking, 16, 120,
                       QString::fromUtf8("مرحبا بالعالم 1,234.50 مرحبا 1,234.50 بالعالم مرحبا 1,234.50")),
    };
    platform::TextMeasurer& measurer = *platform::defaultTextMeasurer();
    int drawn = 0;
    for (const MixedParagraph& c : cases) {
        if (!QFontDatabase::hasFamily(c.Family))
            continue;
        ++drawn;
        const TCanvasFont font{c.Family, static_cast<double>(c.Pixels), {}};
        const TCanvasFont underlined{c.Family, static_cast<double>(c.Pixels), {fsUnderline}};
        const double width = c.Width > 0 ? c.Width : measurer.textWidth(font, c.Text) + 2 * c.Pixels;
        QRectF rect(4, 4, width, 100000);
        std::vector<platform::PlacedLine> lines;
        platform::placeLines(measurer, font, rect, c.Text, true, TTextAlign::Trailing, TTextAlign::Leading,
                             c.Flags, lines);
        ASSERT_FALSE(lines.empty()) << c.Name;
        rect.setHeight(lines.back().Box.bottom() - rect.top());

        // Qt's layout of the paragraph, broken where the canvas breaks it.
        QTextLayout layout(c.Text, qtPixelFont(c.Family, c.Pixels));
        QTextOption option;
        option.setTextDirection(c.Flags.Contains(ftRightToLeft) ? Qt::RightToLeft : Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.beginLayout();
        for (const platform::PlacedLine& line : lines) {
            QTextLine qtLine = layout.createLine();
            ASSERT_TRUE(qtLine.isValid()) << c.Name;
            qtLine.setNumColumns(static_cast<int>(line.Length));
        }
        layout.endLayout();
        ASSERT_EQ(static_cast<std::size_t>(layout.lineCount()), lines.size()) << c.Name;

        const int sheetWidth = static_cast<int>(std::ceil(rect.right())) + 4;
        const int sheetHeight = static_cast<int>(std::ceil(rect.bottom())) + 4;
        const QImage words =
            directionSheet(sheetWidth, sheetHeight, rect, c.Text, TTextAlign::Trailing, c.Flags, font);
        const QImage ruled =
            directionSheet(sheetWidth, sheetHeight, rect, c.Text, TTextAlign::Trailing, c.Flags, underlined);
        EXPECT_EQ(inkBox(words), inkBox(words, rect.toAlignedRect())) << c.Name << ": ink outside the box";
        std::set<std::string> digitsIn;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const platform::PlacedLine& line = lines[k];
            const QTextLine qtLine = layout.lineAt(static_cast<int>(k));
            const std::string what = std::string(c.Name) + " line " + std::to_string(k);
            ASSERT_EQ(qtLine.textStart(), line.Start) << what;
            std::vector<QGlyphRun> runs;
            ASSERT_TRUE(measurer.lineGlyphs(font, line.Text, line.RightToLeft, runs)) << what;
            const QList<QGlyphRun> ours(runs.begin(), runs.end());
            const QList<QGlyphRun> qts =
                qtLine.glyphRuns(qtLine.textStart(), static_cast<int>(line.Text.size()));
            EXPECT_EQ(glyphsLeftToRight(ours), glyphsLeftToRight(qts)) << what;
            const std::set<std::string> faces = digitFaces(ours);
            EXPECT_EQ(faces, digitFaces(qts)) << what;
            digitsIn.insert(faces.begin(), faces.end());

            const QRect rows = lineRows(line, sheetWidth);
            const QRect ink = inkBox(words, rows);
            if (ink.isEmpty())
                continue;
            const QRectF glyphs = measurer.lineInk(font, line.Text, line.RightToLeft).translated(line.Origin);
            EXPECT_NEAR(ink.left(), glyphs.left(), 1.0) << what;
            EXPECT_NEAR(ink.right() + 1, glyphs.right(), 1.0) << what;
            EXPECT_GE(ink.left(), rect.left()) << what;
            EXPECT_LE(ink.right() + 1, rect.right()) << what;
            // The rule spans the words.
            const QRect rule = testsupport::inkRule(ruled, rows);
            ASSERT_FALSE(rule.isEmpty()) << what << ": no rule";
            EXPECT_LE(rule.left(), ink.left() + 1) << what;
            EXPECT_GE(rule.right(), ink.right() - 1) << what;
        }
        EXPECT_LE(digitsIn.size(), 1u) << c.Name << ": digits in more than one face";
    }
    if (drawn == 0)
        GTEST_SKIP() << "neither DejaVu Sans nor Liberation Sans is installed";
}
