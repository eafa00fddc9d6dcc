#include "platform/Canvas.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FontFamilies.h"
#include "tests/support/InkImages.h"
#include "tests/support/PdfWords.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTransform>
#include <QWidget>

#include <cmath>
#include <limits>

using testsupport::RecordingCanvas;

namespace {

constexpr QRgb kSheetWhite = 0xFFFFFFFF;

// A white image with a canvas of its own.
struct Sheet
{
    explicit Sheet(int W = 40, int H = 40) : Bitmap(W, H) { Bitmap.Clear(kSheetWhite); }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    QRgb At(int X, int Y) const { return Bitmap.Image().pixel(X, Y); }
    // The pixels of one row (or column) that differ from white, as a string of '#' and '.'.
    QString Row(int Y, int From, int To) const
    {
        QString s;
        for (int x = From; x <= To; ++x)
            s += At(x, Y) == kSheetWhite ? u'.' : u'#';
        return s;
    }
    QString Column(int X, int From, int To) const
    {
        QString s;
        for (int y = From; y <= To; ++y)
            s += At(X, y) == kSheetWhite ? u'.' : u'#';
        return s;
    }
    int Count(QRgb Color) const
    {
        int n = 0;
        for (int y = 0; y < Bitmap.Height(); ++y)
            for (int x = 0; x < Bitmap.Width(); ++x)
                n += At(x, y) == Color ? 1 : 0;
        return n;
    }
    bool Blank() const { return Count(kSheetWhite) == Bitmap.Width() * Bitmap.Height(); }

    TBitmap Bitmap;
};

} // namespace

// ---- Recording canvas: what drawing code hands over ----

TEST(RecordingCanvas, LogsEachCallWithItsState)
{
    RecordingCanvas c;
    c.SetStrokeColor(0xFFFF0000);
    c.DrawLine(QPointF(10.5, 20.5), QPointF(10.5, 70.5));
    c.SetStrokeThickness(3);
    c.SetStrokeDash(sdDashDot);
    c.DrawRect(QRectF(QPointF(10, 20), QPointF(111, 71)), 10, 10, 0.5);
    c.SetCustomDash({3, 1}, 2);
    c.DrawEllipse(QRectF(0, 0, 10, 5));
    c.SetStrokeDash(sdAltDot);
    c.DrawPolygon(QPolygonF({QPointF(110, 70), QPointF(10, 70), QPointF(60, 20), QPointF(110, 70)}));
    c.SetFillColor(0xFF00FF00);
    c.FillRect(QRectF(QPointF(10, 20), QPointF(110, 70)), 0, 0);
    c.FillEllipse(QRectF(1.5, 2, 3, 4));
    c.SetFillKind(bkNone);
    c.FillPolygon(QPolygonF({QPointF(0, 0), QPointF(4, 0), QPointF(0, 4)}), 0.25);
    c.SetFill(TCanvasFill{bkSolid, 0xFF000080});
    c.SetFont(TCanvasFont{QStringLiteral("Tahoma"), 40.0 / 3, {fsBold, fsUnderline}});
    c.FillText(QRectF(QPointF(10, 20), QPointF(110, 70)), QStringLiteral("Total"), true, 1, TTextAlign::Leading);
    c.FillText(QRectF(0, 0, 10000, 10000), QStringLiteral("a b"), false, 1, TTextAlign::Trailing,
               TTextAlign::Leading);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    c.DrawBitmap(image, QRectF(0, 0, 200, 100), QRectF(QPointF(10, 20), QPointF(110, 70)), 1, true);
    TBitmap bitmap(2, 3);
    c.DrawBitmap(bitmap, QRectF(0, 0, 2, 3), QRectF(0, 0, 4, 6), 1, false);
    QPushButton button;
    c.DrawWidget(button, QRectF(10, 20, 75, 25));

    EXPECT_EQ(c.text(), QStringLiteral("line 10.5,20.5 10.5,70.5 w=1 #FFFF0000 solid\n"
                                       "rect 10,20 111,71 r=10,10 w=3 #FFFF0000 dashdot op=0.5\n"
                                       "ellipse 0,0 10,5 w=3 #FFFF0000 custom(3,1@2)\n"
                                       "polygon 110,70 10,70 60,20 110,70 w=3 #FFFF0000 altdot\n"
                                       "fillrect 10,20 110,70 #FF00FF00\n"
                                       "fillellipse 1.5,2 4.5,6 #FF00FF00\n"
                                       "fillpolygon 0,0 4,0 0,4 none op=0.25\n"
                                       "text 10,20 110,70 \"Total\" wrap leading,center Tahoma 13.333333333333334 "
                                       "bold underline #FF000080\n"
                                       "text 0,0 10000,10000 \"a b\" nowrap trailing,leading Tahoma "
                                       "13.333333333333334 bold underline #FF000080\n"
                                       "bitmap 200x100 0,0 200,100 -> 10,20 110,70 fast\n"
                                       "bitmap 2x3 0,0 2,3 -> 0,0 4,6 smooth\n"
                                       "widget QPushButton 10,20 85,45\n"));
}

TEST(RecordingCanvas, SaveAndRestoreBringBackFillStrokeFontAndMatrix)
{
    RecordingCanvas c;
    const TCanvasStroke stroke0 = c.Stroke();
    const TCanvasFill fill0 = c.Fill();
    const TCanvasFont font0 = c.Font();
    const TCanvasSaveState outer = c.SaveState();
    c.SetMatrix(QTransform(0, 1, -1, 0, 10, 20));
    c.SetStrokeThickness(4);
    c.SetFillColor(0xFF123456);
    c.IntersectClipRect(QRectF(0, 0, 50, 60));
    const TCanvasSaveState inner = c.SaveState();
    c.SetFont(TCanvasFont{QStringLiteral("Courier"), 9, {}});
    c.SetMatrix(QTransform());
    c.RestoreState(inner);
    EXPECT_EQ(c.Font(), font0);
    EXPECT_EQ(c.Matrix(), QTransform(0, 1, -1, 0, 10, 20));
    EXPECT_EQ(c.Stroke().Thickness, 4.0);
    c.SaveState(); // dropped by restoring the state saved before it
    c.RestoreState(outer);
    EXPECT_EQ(c.Stroke(), stroke0);
    EXPECT_EQ(c.Fill(), fill0);
    EXPECT_TRUE(c.Matrix().isIdentity());
    // Restoring a state again, or one never saved, changes nothing.
    c.SetStrokeThickness(7);
    c.RestoreState(outer);
    c.RestoreState(TCanvasSaveState());
    EXPECT_EQ(c.Stroke().Thickness, 7.0);

    EXPECT_EQ(c.log(), QStringList({"save 0", "matrix 0,1,-1,0,10,20", "clip 0,0 50,60", "save 1", "matrix 1,0,0,1,0,0",
                                    "restore 1", "save 1", "restore 1", "restore 0"}));
}

// ---- Canvas on a QPainter: pixel probes ----

TEST(PainterCanvas, WidthOneLinesAtHalfPixelsPaintOnePixelColumnOrRow)
{
    Sheet s;
    s.Canvas().SetStrokeColor(0xFF000000);
    s.Canvas().DrawLine(QPointF(10.5, 5.5), QPointF(10.5, 30.5));
    // Exactly column 10, fully black from row 6 to 29 and half covered at the ends.
    for (int y = 6; y <= 29; ++y) {
        EXPECT_EQ(s.At(10, y), 0xFF000000u) << y;
        EXPECT_EQ(s.At(9, y), kSheetWhite) << y;
        EXPECT_EQ(s.At(11, y), kSheetWhite) << y;
    }
    EXPECT_EQ(s.At(10, 4), kSheetWhite);
    EXPECT_EQ(s.At(10, 31), kSheetWhite);

    Sheet h;
    h.Canvas().DrawLine(QPointF(30.5, 20.5), QPointF(5.5, 20.5));
    EXPECT_EQ(h.Row(20, 4, 31), QStringLiteral(".##########################."));
    EXPECT_EQ(h.Column(15, 18, 22), QStringLiteral("..#.."));
    EXPECT_EQ(h.At(15, 20), 0xFF000000u);
}

TEST(PainterCanvas, FlatCapsAndThickness)
{
    // Width 3 on a half pixel: columns 9 to 11; the ends stop at the end points.
    Sheet s;
    s.Canvas().SetStrokeThickness(3);
    s.Canvas().DrawLine(QPointF(10.5, 10), QPointF(10.5, 20));
    EXPECT_EQ(s.Row(15, 7, 13), QStringLiteral("..###.."));
    EXPECT_EQ(s.Column(10, 8, 21), QStringLiteral("..##########.."));

    // Width 2 on a whole pixel: columns 9 and 10.
    Sheet two;
    two.Canvas().SetStrokeThickness(2);
    two.Canvas().DrawLine(QPointF(10, 10), QPointF(10, 20));
    EXPECT_EQ(two.Row(15, 7, 13), QStringLiteral("..##..."));

    // A slanted line is stroked with flat caps as well: nothing beyond its end points.
    Sheet slant;
    slant.Canvas().SetStrokeThickness(2);
    slant.Canvas().DrawLine(QPointF(10, 10), QPointF(30, 30));
    EXPECT_NE(slant.At(20, 20), kSheetWhite);
    EXPECT_EQ(slant.At(8, 8), kSheetWhite);
    EXPECT_EQ(slant.At(31, 31), kSheetWhite);

    // Thickness 0 or less, opacity 0 and transparent colours draw nothing.
    for (double t : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        Sheet none;
        none.Canvas().SetStrokeThickness(t);
        none.Canvas().DrawLine(QPointF(10.5, 10), QPointF(10.5, 20));
        none.Canvas().DrawLine(QPointF(10, 10), QPointF(20, 20));
        none.Canvas().DrawRect(QRectF(5, 5, 20, 20), 0, 0);
        none.Canvas().DrawEllipse(QRectF(5, 5, 20, 20));
        none.Canvas().DrawPolygon(QPolygonF({QPointF(1, 1), QPointF(30, 1), QPointF(1, 30)}));
        EXPECT_TRUE(none.Blank()) << t;
    }
    Sheet clear;
    clear.Canvas().DrawLine(QPointF(10.5, 10), QPointF(10.5, 20), 0);
    clear.Canvas().SetStrokeColor(0x00FF0000);
    clear.Canvas().DrawLine(QPointF(12.5, 10), QPointF(12.5, 20));
    EXPECT_TRUE(clear.Blank());
}

TEST(PainterCanvas, DashLooks)
{
    // One row per kind, width 1 from x = 0: '#' painted, '.' blank. Patterns are in units of the
    // thickness; flat caps keep every dash its exact length.
    struct Case
    {
        TStrokeDash Dash;
        QList<double> Custom;
        const char* Row;
    };
    const Case cases[] = {
        {sdSolid, {}, "########################"},
        {sdDash, {}, "####..####..####..####.."},
        {sdDot, {}, "#..#..#..#..#..#..#..#.."},
        {sdDashDot, {}, "####..#..####..#..####.."},
        {sdDashDotDot, {}, "####..#..#..####..#..#.."},
        {sdAltDot, {}, "#.#.#.#.#.#.#.#.#.#.#.#."},
        {sdSquare, {}, "##..##..##..##..##..##.."},
        {sdCustom, {3, 1}, "###.###.###.###.###.###."},
        {sdCustom, {2}, "##..##..##..##..##..##.."},
        {sdCustom, {}, "########################"},
        {sdCustom, {2, -1}, "########################"},
        {sdCustom, {0, 0}, "########################"},
    };
    for (const Case& k : cases) {
        Sheet s;
        if (k.Dash == sdCustom)
            s.Canvas().SetCustomDash(k.Custom, 0);
        else
            s.Canvas().SetStrokeDash(k.Dash);
        s.Canvas().DrawLine(QPointF(0, 5.5), QPointF(24, 5.5));
        EXPECT_EQ(s.Row(5, 0, 23), QString::fromLatin1(k.Row)) << static_cast<int>(k.Dash);
    }
    // Dashes scale with the thickness.
    Sheet thick;
    thick.Canvas().SetStrokeThickness(2);
    thick.Canvas().SetStrokeDash(sdDot);
    thick.Canvas().DrawLine(QPointF(0, 6), QPointF(24, 6));
    EXPECT_EQ(thick.Row(5, 0, 23), QStringLiteral("##....##....##....##...."));
    EXPECT_EQ(thick.Row(6, 0, 23), QStringLiteral("##....##....##....##...."));
}

TEST(PainterCanvas, FillsRectanglesEllipsesAndPolygons)
{
    Sheet s;
    s.Canvas().SetFillColor(0xFF0000FF);
    s.Canvas().FillRect(QRectF(QPointF(10, 20), QPointF(20, 25)), 0, 0);
    EXPECT_EQ(s.Count(0xFF0000FF), 50);
    EXPECT_EQ(s.At(10, 20), 0xFF0000FFu);
    EXPECT_EQ(s.At(19, 24), 0xFF0000FFu);

    // Rounded corners leave the corner pixels.
    Sheet r;
    r.Canvas().FillRect(QRectF(0, 0, 30, 30), 10, 10);
    EXPECT_EQ(r.At(0, 0), kSheetWhite);
    EXPECT_EQ(r.At(15, 0), 0xFF000000u);
    EXPECT_EQ(r.At(15, 15), 0xFF000000u);

    Sheet e;
    e.Canvas().FillEllipse(QRectF(0, 0, 30, 30));
    EXPECT_EQ(e.At(1, 1), kSheetWhite);
    EXPECT_EQ(e.At(15, 15), 0xFF000000u);

    // The outline of a diamond is closed back to its first point.
    Sheet d;
    d.Canvas().SetStrokeThickness(2);
    d.Canvas().DrawPolygon(QPolygonF({QPointF(20, 2), QPointF(38, 20), QPointF(20, 38), QPointF(2, 20)}));
    EXPECT_NE(d.At(11, 11), kSheetWhite); // on the closing side
    EXPECT_EQ(d.At(20, 20), kSheetWhite); // not filled
    d.Canvas().FillPolygon(QPolygonF({QPointF(20, 2), QPointF(38, 20), QPointF(20, 38), QPointF(2, 20)}));
    EXPECT_EQ(d.At(20, 20), 0xFF000000u);

    // A fill of kind none fills nothing.
    Sheet none;
    none.Canvas().SetFillKind(bkNone);
    none.Canvas().FillRect(QRectF(0, 0, 30, 30), 0, 0);
    none.Canvas().FillEllipse(QRectF(0, 0, 30, 30));
    none.Canvas().FillText(QRectF(0, 0, 40, 40), QStringLiteral("XX"), false, 1, TTextAlign::Center);
    EXPECT_TRUE(none.Blank());

    // Opacity blends.
    Sheet half;
    half.Canvas().FillRect(QRectF(0, 0, 10, 10), 0, 0, 0.5);
    EXPECT_NEAR(qRed(half.At(5, 5)), 128, 1);
    EXPECT_EQ(qAlpha(half.At(5, 5)), 255);
}

TEST(PainterCanvas, TextTakesTheFillColourNeverTheStroke)
{
    Sheet s(120, 40);
    s.Canvas().SetStrokeColor(0xFF0000FF);
    s.Canvas().SetStrokeThickness(5);
    s.Canvas().SetFillColor(0xFFFF0000);
    s.Canvas().SetFont(TCanvasFont{QStringLiteral("DejaVu Sans"), 24, {fsBold}});
    s.Canvas().FillText(QRectF(0, 0, 120, 40), QStringLiteral("XXXX"), false, 1, TTextAlign::Center);
    EXPECT_GT(s.Count(0xFFFF0000), 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_LT(qBlue(s.At(x, y)) - qGreen(s.At(x, y)), 2) << "stroke colour in text at " << x << ',' << y;

    // The glyphs are drawn from the face at the pixel size asked for, unrounded.
    std::vector<QGlyphRun> runs;
    ASSERT_TRUE(s.Canvas().Measurer().lineGlyphs(TCanvasFont{QStringLiteral("DejaVu Sans"), 24.5, {fsBold}},
                                                 QStringLiteral("XXXX"), false, runs));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].rawFont().pixelSize(), 24.5);
    EXPECT_EQ(runs[0].rawFont().familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_GE(runs[0].rawFont().weight(), static_cast<int>(QFont::Bold));

    // Leading and trailing put the text at either end.
    Sheet left(120, 40), right(120, 40);
    for (Sheet* sheet : {&left, &right}) {
        sheet->Canvas().SetFont(TCanvasFont{QStringLiteral("DejaVu Sans"), 20, {}});
        sheet->Canvas().FillText(QRectF(0, 0, 120, 40), QStringLiteral("II"), false, 1,
                                 sheet == &left ? TTextAlign::Leading : TTextAlign::Trailing, TTextAlign::Center);
    }
    int leftInk = 0, rightInk = 0;
    for (int y = 0; y < 40; ++y) {
        leftInk += left.Row(y, 0, 59).count(u'#') - left.Row(y, 60, 119).count(u'#');
        rightInk += right.Row(y, 60, 119).count(u'#') - right.Row(y, 0, 59).count(u'#');
    }
    EXPECT_GT(leftInk, 10);
    EXPECT_GT(rightInk, 10);
}

namespace {

// The ink a text drawn into Rect should leave: each line's glyphs around the origin its layout
// gives it (the measurer's lines, aligned by their widths in the box, their baselines one ascent
// below their tops).
QRectF expectedInk(platform::TextMeasurer& M, const TCanvasFont& Font, const QString& Text, const QRectF& Rect,
                   bool Wrap, TTextAlign Horizontal, TTextAlign Vertical)
{
    std::vector<platform::TextLine> lines;
    M.textLines(Font, Text, Rect.width(), Wrap, lines);
    const double block = lines.empty() ? 0 : lines.back().Bottom;
    const double y = Vertical == TTextAlign::Leading    ? 0
                     : Vertical == TTextAlign::Trailing ? Rect.height() - block
                                                        : (Rect.height() - block) / 2;
    QRectF ink;
    for (const platform::TextLine& line : lines) {
        const double x = Horizontal == TTextAlign::Leading    ? 0
                         : Horizontal == TTextAlign::Trailing ? Rect.width() - line.Width
                                                              : (Rect.width() - line.Width) / 2;
        const QPointF origin(Rect.left() + x, Rect.top() + y + line.Top + M.ascent(Font));
        ink |= M.lineInk(Font, platform::lineText(Text, line), line.RightToLeft).translated(origin);
    }
    return ink;
}

} // namespace

TEST(PainterCanvas, TextLandsWhereItsLayoutPlacesIt)
{
    // Every line is drawn glyph by glyph where the measurer's layout puts it, in every alignment,
    // wrapped or not, on boxes whose sides fall on any fraction of a pixel: the ink on the sheet
    // is the ink the layout's glyphs leave, within the pixel antialiasing touches and the half
    // pixel a baseline is taken to on the screen. Fonts with and
    // without kerning tables and a leading, ligatures and blanks at either end are among them.
    const QString fallback = QGuiApplication::font().family();
    const TCanvasFont fonts[] = {
        {QStringLiteral("DejaVu Sans"), 40.0 / 3.0, {}},
        {QStringLiteral("C059"), 17, {fsItalic}},
        {QStringLiteral("P052"), 40.0 / 3.0, {fsBold}},
        {fallback, 15, {}},
    };
    const QString texts[] = {QStringLiteral("Total: 42,00 Ag"), QStringLiteral("AVATAR Wolf, Tay. office"),
                             QStringLiteral("  two blanks first"), QStringLiteral("a blank last "),
                             QStringLiteral("a longer text that breaks\nover several lines of the box")};
    const TTextAlign aligns[] = {TTextAlign::Leading, TTextAlign::Center, TTextAlign::Trailing};
    int step = 0, drawn = 0;
    for (const TCanvasFont& font : fonts) {
        if (!QFontDatabase::hasFamily(font.Family))
            continue;
        for (const QString& text : texts) {
            for (const TTextAlign horizontal : aligns) {
                for (const TTextAlign vertical : aligns) {
                    for (const bool wrap : {false, true}) {
                        const double f = (step++ % 13) / 13.0;
                        const QRectF rect(3.25 + f, 4 + 2 * f, 230 + f / 3, 61.5 - f);
                        Sheet sheet(250, 70);
                        sheet.Canvas().SetFont(font);
                        sheet.Canvas().FillText(rect, text, wrap, 1, horizontal, vertical);
                        const QRectF expected =
                            expectedInk(sheet.Canvas().Measurer(), font, text, rect, wrap, horizontal, vertical);
                        const QRect ink = testsupport::inkBox(sheet.Bitmap.Image());
                        const std::string what = text.toStdString() + ' ' + font.Family.toStdString() + " align " +
                                                 std::to_string(static_cast<int>(horizontal)) +
                                                 std::to_string(static_cast<int>(vertical)) + " wrap " +
                                                 std::to_string(wrap) + " fraction " + std::to_string(f);
                        ASSERT_FALSE(ink.isEmpty()) << what;
                        EXPECT_NEAR(ink.left(), expected.left(), 1.5) << what;
                        EXPECT_NEAR(ink.right() + 1, expected.right(), 1.5) << what;
                        EXPECT_NEAR(ink.top(), expected.top(), 1.5) << what;
                        EXPECT_NEAR(ink.bottom() + 1, expected.bottom(), 1.5) << what;
                        ++drawn;
                    }
                }
            }
        }
    }
    EXPECT_GT(drawn, 200);
}

TEST(PainterCanvas, EveryResolutionDrawsTheGlyphsAtTheSamePlaces)
{
    // A wrapped paragraph in a box of fractional sides, drawn at the screen's resolution and at a
    // printer's (the canvas scaled to it), in PDFs read back by pdftotext: the same words at the
    // same places, to a hundredth of a point. Qt would round 10 points to 13 pixels on the screen
    // and break the paragraph elsewhere there.
    const QString text = QStringLiteral("The report of the quarter: office AVATAR fluffy, Wolf & Tay. "
                                        "Totals of 12,50 and 7,25 carried over to the next page.");
    const TCanvasFont font{QStringLiteral("C059"), 40.0 / 3.0, {}};
    QTemporaryDir dir;
    std::vector<std::vector<testsupport::PdfWord>> words;
    for (const int dpi : {96, 300, 1200}) {
        const QString file = dir.filePath(QStringLiteral("at%1.pdf").arg(dpi));
        {
            QPdfWriter writer(file);
            writer.setResolution(dpi);
            writer.setPageSize(QPageSize(QPageSize::A6));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            platform::PainterCanvas canvas(writer);
            canvas.SetMatrix(QTransform::fromScale(dpi / 96.0, dpi / 96.0));
            canvas.SetFont(font);
            canvas.FillText(QRectF(10.4, 12.7, 201.3, 200), text, true, 1, TTextAlign::Leading, TTextAlign::Leading);
        }
        words.push_back(testsupport::pdfWords(file));
    }
    ASSERT_GT(words[0].size(), 20u);
    for (std::size_t k = 1; k < words.size(); ++k) {
        ASSERT_EQ(words[k].size(), words[0].size());
        for (std::size_t i = 0; i < words[0].size(); ++i) {
            EXPECT_EQ(words[k][i].Text, words[0][i].Text) << i;
            EXPECT_NEAR(words[k][i].XMin, words[0][i].XMin, 0.01) << words[0][i].Text.toStdString();
            EXPECT_NEAR(words[k][i].YMin, words[0][i].YMin, 0.01) << words[0][i].Text.toStdString();
        }
    }
}

TEST(PainterCanvas, AFontWithoutKerningTablesKernsNoPair)
{
    // The canvas shapes no pair of a font that has neither a GPOS nor a kern table (Type 1): Qt
    // must kern such a font by nothing, in every pair of the characters kerning usually moves.
    const QString chars = QString::fromUtf8("AVWTYLPFKRoaeyuvw.,-'\" 1\u00c5\u00c4\u00d6\u00e9");
    int tableless = 0;
    for (const QString& family : testsupport::familiesToTest()) {
        QFont font(family);
        font.setPixelSize(15);
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid() || !raw.fontTable("GPOS").isEmpty() || !raw.fontTable("kern").isEmpty())
            continue;
        ++tableless;
        const QFontMetricsF metrics(font);
        for (const QChar a : chars) {
            for (const QChar b : chars) {
                const QChar both[] = {a, b};
                EXPECT_EQ(metrics.horizontalAdvance(QString(both, 2)),
                          metrics.horizontalAdvance(QString(a)) + metrics.horizontalAdvance(QString(b)))
                    << family.toStdString() << ' ' << QString(both, 2).toStdString();
            }
        }
    }
    RecordProperty("FontsWithoutKerningTables", tableless);
}

TEST(PainterCanvas, TextStaysInsideOnlyWhereAClipWouldChangeNothing)
{
    // Where the canvas says the text stays inside its box, the text clipped to the box and the
    // text unclipped are the same pixels; where ink would cross the box it must say no.
    struct Case
    {
        const char* Text;
        QRectF Box;
        bool Wrap;
        TTextAlign Horizontal;
        bool Inside;
    };
    const Case cases[] = {
        {"Customer 17 & Sons", QRectF(2, 2, 300, 20), true, TTextAlign::Leading, true},
        {"Customer 17 & Sons", QRectF(2, 2, 300, 20), false, TTextAlign::Leading, true},
        {"Customer 17 & Sons", QRectF(2, 2, 60, 20), false, TTextAlign::Leading, false},    // too wide
        {"Customer 17 & Sons", QRectF(2, 2, 60, 20), true, TTextAlign::Leading, false},     // breaks
        {"Ag", QRectF(2.5, 2.5, 300, 11), false, TTextAlign::Leading, false},               // descender below
        {"Ag", QRectF(2, 2, 300, 20), false, TTextAlign::Center, true},
        {"Customer 17 & Sons", QRectF(2, 2, 300, 20), true, TTextAlign::Center, true},
        {"Customer 17 & Sons", QRectF(2, 2, 300, 20), true, TTextAlign::Trailing, true},   // the s's bearing
        {"Customer 17 & Sons", QRectF(2, 2, 60, 20), false, TTextAlign::Trailing, false},   // runs out left
        {"Customer 17 & Sons", QRectF(2, 2, 60, 20), false, TTextAlign::Center, false},     // and right
        {"blank last ", QRectF(2, 2, 300, 20), true, TTextAlign::Trailing, false},          // the t at the side
        {"two\nlines", QRectF(2, 2, 300, 40), false, TTextAlign::Leading, true},
        {"two\nlines", QRectF(2, 2, 300, 25), false, TTextAlign::Leading, false},           // second one below
    };
    const TCanvasFont font{QStringLiteral("DejaVu Sans"), 40.0 / 3.0, {}};
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        Sheet plain(320, 50), clipped(320, 50);
        plain.Canvas().SetFont(font);
        EXPECT_EQ(plain.Canvas().TextStaysInside(c.Box, text, c.Wrap, c.Horizontal, TTextAlign::Leading), c.Inside)
            << c.Text << ' ' << c.Box.width();
        plain.Canvas().FillText(c.Box, text, c.Wrap, 1, c.Horizontal, TTextAlign::Leading);
        clipped.Canvas().SetFont(font);
        clipped.Canvas().IntersectClipRect(c.Box);
        clipped.Canvas().FillText(c.Box, text, c.Wrap, 1, c.Horizontal, TTextAlign::Leading);
        if (c.Inside) {
            EXPECT_TRUE(plain.Bitmap.Image() == clipped.Bitmap.Image()) << c.Text;
        }
    }
    // A canvas that cannot tell says no.
    testsupport::RecordingCanvas recording;
    EXPECT_FALSE(recording.TextStaysInside(QRectF(0, 0, 300, 20), QStringLiteral("x"), false, TTextAlign::Leading,
                                           TTextAlign::Leading));
}

TEST(PainterCanvas, TextStaysInsideHoldsAsTheBoxClosesInOnTheInk)
{
    // The right and the bottom side of the box move in on the text in half pixels, through where
    // the ink starts to cross them, and the left side (where the text begins) moves through the
    // fractions of a pixel: wherever the canvas says the text stays inside, the text unclipped
    // and clipped to the box are the same pixels. Italic overhangs, a descender at the start, a
    // blank before the first ink, ligatures and accented letters are among the texts. The
    // alignments take turns, so a box closing in on a right-aligned or centred line is met too.
    const TCanvasFont fonts[] = {
        {QStringLiteral("DejaVu Sans"), 40.0 / 3.0, {}},
        {QStringLiteral("DejaVu Serif"), 21, {fsItalic}},
        {QStringLiteral("C059"), 17, {fsBold, fsItalic}},
        {QStringLiteral("Nimbus Sans"), 40.0 / 3.0, {}},
    };
    const QString texts[] = {QStringLiteral("Customer 17 & Sons"), QStringLiteral("jolly Wolf;"),
                             QStringLiteral(" Wolf"), QStringLiteral("office affair"),
                             QString::fromUtf8("\u00c5\u00c7 \u00e9lan \u00ff")};
    const TTextAlign aligns[] = {TTextAlign::Leading, TTextAlign::Trailing, TTextAlign::Center};
    int inside = 0, crossing = 0, turn = 0;
    for (const TCanvasFont& font : fonts) {
        const QFontMetricsF metrics(platform::qtFont(font, 96));
        for (const QString& text : texts) {
            const double width = metrics.horizontalAdvance(text);
            const double height = metrics.height();
            for (bool wrap : {true, false}) {
                for (int side = 0; side < 3; ++side) {
                    for (double in = -8; in <= 6; in += 0.5) {
                        const double left = side == 2 ? 6 + (in + 8) / 16 : 6;
                        const QRectF box(left, 5.5, side == 0 ? width + 8 - in : width + 20,
                                         side == 1 ? height - in : height + 8);
                        Sheet plain(static_cast<int>(width) + 40, static_cast<int>(height) + 30);
                        Sheet clipped(plain.Bitmap.Width(), plain.Bitmap.Height());
                        const TTextAlign horizontal = aligns[turn % 3];
                        const TTextAlign vertical = aligns[turn / 3 % 3];
                        ++turn;
                        plain.Canvas().SetFont(font);
                        const bool stays = plain.Canvas().TextStaysInside(box, text, wrap, horizontal, vertical);
                        plain.Canvas().FillText(box, text, wrap, 1, horizontal, vertical);
                        clipped.Canvas().SetFont(font);
                        clipped.Canvas().IntersectClipRect(box);
                        clipped.Canvas().FillText(box, text, wrap, 1, horizontal, vertical);
                        const bool same = plain.Bitmap.Image() == clipped.Bitmap.Image();
                        EXPECT_TRUE(same || !stays)
                            << text.toStdString() << ' ' << font.Family.toStdString() << " side " << side << " in "
                            << in << " wrap " << wrap << " align " << static_cast<int>(horizontal)
                            << static_cast<int>(vertical);
                        ++(stays ? inside : crossing);
                    }
                }
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(crossing, 100);
}

TEST(PainterCanvas, ABoxOfWholePixelsBackFromAZoomHoldsTheSamePixels)
{
    // A text object gives its box (the whole device pixels its background fills) in its zoomed
    // coordinates; mapped to the device again, an edge may come a few bits off. The box still
    // holds exactly its own pixels: not a pixel less (where it would clip for nothing), not a
    // pixel more on any side.
    int off = 0;
    for (const double zoom : {0.5, 1.5, 2.5, 12.5}) {
        // A text rectangle's corner at fractions of a device pixel.
        const double origin = (37.7953 + 2) * zoom;
        const QTransform m(zoom, 0, 0, zoom, origin, origin);
        for (int x = 0; x < 500; ++x) {
            const QRectF pixels(x, x, 7, 5);
            const auto given = [&](double Device) { return (Device - origin) / zoom; };
            const QRectF box =
                m.mapRect(QRectF(QPointF(given(x), given(x)), QPointF(given(x + 7), given(x + 5))));
            // (QRectF's == forgives a few bits.)
            off += box.left() != pixels.left() || box.top() != pixels.top() ||
                           box.right() != pixels.right() || box.bottom() != pixels.bottom()
                       ? 1
                       : 0;
            EXPECT_TRUE(platform::pixelsInside(pixels, box)) << zoom << ' ' << x;
            for (const QMarginsF more :
                 {QMarginsF(1, 0, 0, 0), QMarginsF(0, 1, 0, 0), QMarginsF(0, 0, 1, 0), QMarginsF(0, 0, 0, 1)})
                EXPECT_FALSE(platform::pixelsInside(pixels + more, box)) << zoom << ' ' << x;
        }
    }
    EXPECT_GT(off, 20);
}

TEST(PainterCanvas, ALayoutKeptServesOnlyTheSameTextInTheSameFont)
{
    // One canvas asked in turn about two texts in two sizes (the same text in another size, then
    // another text in the same size), over box widths around where they stop fitting, answers
    // each time as a fresh canvas does.
    const QString texts[] = {QStringLiteral("Customer 17 & Sons"), QStringLiteral("Customer 17 & Son")};
    const double sizes[] = {40.0 / 3.0, 80.0 / 3.0};
    Sheet shared(320, 50);
    int fits = 0, wide = 0;
    for (int width = 100; width <= 300; width += 4) {
        for (int turn = 0; turn < 4; ++turn) {
            const QString& text = texts[turn / 2];
            const double size = sizes[(turn + 1) / 2 % 2];
            const TCanvasFont font{QStringLiteral("DejaVu Sans"), size, {}};
            const QRectF box(2, 2, width, 40);
            Sheet fresh(320, 50);
            fresh.Canvas().SetFont(font);
            const bool expected = fresh.Canvas().TextStaysInside(box, text, true, TTextAlign::Leading, TTextAlign::Leading);
            shared.Canvas().SetFont(font);
            EXPECT_EQ(shared.Canvas().TextStaysInside(box, text, true, TTextAlign::Leading, TTextAlign::Leading), expected)
                << text.toStdString() << " size " << size << " width " << width;
            ++(expected ? fits : wide);
        }
    }
    EXPECT_GT(fits, 20);
    EXPECT_GT(wide, 20);
}

TEST(PainterCanvas, TextTakesTheCanvasFontWhateverThePainterHeldBefore)
{
    // The canvas hands its font to the painter only when the painter holds another: a font
    // changed on the canvas, or set on the borrowed painter by someone else between two texts,
    // must not leave the next text in the wrong font.
    const TCanvasFont small{QStringLiteral("DejaVu Sans"), 10, {}};
    const TCanvasFont large{QStringLiteral("DejaVu Sans"), 20, {}};
    const QRectF box(0, 0, 60, 40);
    const QString text = QStringLiteral("Wg");
    // The pixels of a text in Font, drawn after one in First and perhaps the painter's own font.
    const auto second = [&](const TCanvasFont* First, const TCanvasFont& Font, bool PainterFontBetween) {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        platform::PainterCanvas canvas(painter);
        if (First) {
            canvas.SetFont(*First);
            canvas.FillText(box, text, false, 1, TTextAlign::Leading);
            image.fill(Qt::white);
        }
        if (PainterFontBetween)
            painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 30));
        canvas.SetFont(Font);
        canvas.FillText(box, text, false, 1, TTextAlign::Leading);
        painter.end();
        return image;
    };
    struct Case
    {
        const TCanvasFont* First;
        const TCanvasFont& Font;
        bool PainterFontBetween;
    };
    const Case cases[] = {{&small, small, true},
                          {&large, large, true},
                          {&large, small, false},
                          {&small, large, false},
                          {&small, small, false}};
    for (const Case& c : cases)
        EXPECT_EQ(second(c.First, c.Font, c.PainterFontBetween), second(nullptr, c.Font, false))
            << "first " << c.First->Size << ", then " << c.Font.Size
            << (c.PainterFontBetween ? " after the painter's own font" : "");
    EXPECT_NE(second(nullptr, small, false), second(nullptr, large, false));
}

TEST(PainterCanvas, TextTakesTheFillColourWhateverPenThePainterHeldBefore)
{
    // The canvas makes the text's pen only when the painter holds another: a colour changed on
    // the canvas, a stroke drawn, or a pen set on the borrowed painter between two texts must not
    // leave the second text in the wrong colour.
    const TCanvasFont font{QStringLiteral("DejaVu Sans"), 20, {}};
    const QRectF box(0, 0, 60, 40);
    const QString text = QStringLiteral("Wg");
    enum Between { Nothing, Stroke, PainterPen };
    // The pixels of a text in Color, drawn after one in First (0: none) and then Between.
    const auto second = [&](TAlphaColor First, TAlphaColor Color, Between Between) {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        platform::PainterCanvas canvas(painter);
        canvas.SetFont(font);
        if (First != 0) {
            canvas.SetFillColor(First);
            canvas.FillText(box, text, false, 1, TTextAlign::Leading);
        }
        if (Between == Stroke) {
            canvas.SetStrokeColor(0xFF00FF00);
            canvas.SetStrokeThickness(3);
            canvas.DrawEllipse(QRectF(-50, -50, 10, 10));
        } else if (Between == PainterPen) {
            painter.setPen(QColor(Qt::blue));
        }
        image.fill(Qt::white);
        canvas.SetFillColor(Color);
        canvas.FillText(box, text, false, 1, TTextAlign::Leading);
        painter.end();
        return image;
    };
    const TAlphaColor red = 0xFFFF0000, black = 0xFF000000;
    struct Case
    {
        TAlphaColor First, Color;
        Between What;
    };
    const Case cases[] = {{red, red, Stroke}, {red, red, PainterPen}, {black, red, Nothing},
                          {red, black, Nothing}, {red, red, Nothing}};
    for (const Case& c : cases)
        EXPECT_EQ(second(c.First, c.Color, c.What), second(0, c.Color, Nothing))
            << std::hex << c.First << " then " << c.Color << " with " << c.What << " between";
    EXPECT_NE(second(0, red, Nothing), second(0, black, Nothing));
}

TEST(PainterCanvas, NestedStatesComeBackWhenThePainterIsSavedLate)
{
    // Saving the canvas's state saves the painter only once matrix or clip change: pen, brush,
    // font and opacity are set by every drawing call anyway.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    platform::PainterCanvas canvas(painter);
    const TCanvasSaveState outer = canvas.SaveState();
    const TCanvasSaveState inner = canvas.SaveState();
    canvas.SetStrokeColor(0xFFFF0000);
    canvas.SetMatrix(canvas.Matrix()); // no change
    canvas.RestoreState(inner);
    canvas.SetMatrix(QTransform::fromTranslate(4, 0));
    canvas.IntersectClipRect(QRectF(0, 0, 2, 20));
    canvas.FillRect(QRectF(0, 0, 20, 2), 0, 0);
    EXPECT_EQ(image.pixel(4, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(6, 0), kSheetWhite);
    canvas.RestoreState(outer);
    EXPECT_TRUE(painter.worldTransform().isIdentity());
    EXPECT_FALSE(painter.hasClipping());
    canvas.FillRect(QRectF(0, 4, 20, 2), 0, 0);
    EXPECT_EQ(image.pixel(19, 4), 0xFF000000u);
    EXPECT_EQ(canvas.Stroke().Color, 0xFF000000u) << "the canvas's own state comes back whatever the painter did";
}

TEST(PainterCanvas, MatrixStateAndClip)
{
    Sheet s;
    s.Canvas().SetFillColor(0xFF00FF00);
    const TCanvasSaveState state = s.Canvas().SaveState();
    s.Canvas().SetMatrix(QTransform::fromTranslate(10, 20));
    EXPECT_EQ(s.Canvas().Matrix(), QTransform::fromTranslate(10, 20));
    s.Canvas().FillRect(QRectF(0, 0, 5, 5), 0, 0);
    EXPECT_EQ(s.At(10, 20), 0xFF00FF00u);
    EXPECT_EQ(s.At(14, 24), 0xFF00FF00u);
    EXPECT_EQ(s.At(9, 20), kSheetWhite);
    s.Canvas().IntersectClipRect(QRectF(0, 0, 3, 100)); // canvas coordinates: x 10..13 on the device
    s.Canvas().FillRect(QRectF(0, 10, 20, 2), 0, 0);
    EXPECT_EQ(s.Row(30, 8, 16), QStringLiteral("..###...."));
    s.Canvas().RestoreState(state);
    EXPECT_TRUE(s.Canvas().Matrix().isIdentity());
    s.Canvas().FillRect(QRectF(0, 0, 2, 2), 0, 0);
    EXPECT_EQ(s.At(0, 0), 0xFF00FF00u);
    s.Canvas().FillRect(QRectF(30, 38, 5, 1), 0, 0);
    EXPECT_EQ(s.At(34, 38), 0xFF00FF00u) << "the clip went with the state";

    // A rotation (row vectors): a quarter turn takes (x, y) to (-y, x), then the translation.
    Sheet r;
    r.Canvas().SetMatrix(QTransform(0, 1, -1, 0, 30, 0));
    r.Canvas().FillRect(QRectF(0, 0, 10, 5), 0, 0);
    EXPECT_EQ(r.At(27, 5), 0xFF000000u);
    EXPECT_EQ(r.At(32, 5), kSheetWhite);
    // A line under that matrix is stroked, not filled as a band, and lands turned.
    Sheet line;
    line.Canvas().SetMatrix(QTransform(0, 1, -1, 0, 30, 0));
    line.Canvas().DrawLine(QPointF(5, 9.5), QPointF(25, 9.5));
    EXPECT_EQ(line.Row(15, 18, 22), QStringLiteral("..#.."));
    EXPECT_EQ(line.Column(20, 3, 26), QStringLiteral("..####################.."));
}

TEST(PainterCanvas, NonFiniteCoordinatesDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        Sheet s;
        TCanvas& c = s.Canvas();
        c.SetStrokeDash(sdDash);
        c.DrawLine(QPointF(bad, 5), QPointF(10, 5));
        c.SetStrokeDash(sdSolid);
        c.DrawLine(QPointF(5, 5), QPointF(5, bad));
        c.FillRect(QRectF(0, 0, bad, 10), 0, 0);
        c.FillRect(QRectF(bad, 0, 10, 10), 5, 5);
        c.DrawRect(QRectF(0, 0, 10, bad), 0, 0);
        c.FillEllipse(QRectF(0, bad, 10, 10));
        c.DrawEllipse(QRectF(0, 0, bad, 10));
        c.FillPolygon(QPolygonF({QPointF(0, 0), QPointF(bad, 0), QPointF(0, 10)}));
        c.DrawPolygon(QPolygonF({QPointF(0, 0), QPointF(10, bad)}));
        c.FillText(QRectF(0, 0, bad, 10), QStringLiteral("X"), false, 1, TTextAlign::Leading);
        c.DrawBitmap(TBitmap(2, 2), QRectF(0, 0, 2, 2), QRectF(0, 0, bad, 2), 1, true);
        EXPECT_TRUE(s.Blank()) << bad;
        // A clip that is not finite is ignored.
        c.IntersectClipRect(QRectF(0, 0, bad, 5));
        c.FillRect(QRectF(0, 0, 40, 40), 0, 0);
        EXPECT_EQ(s.Count(0xFF000000), 1600) << bad;
    }
}

TEST(PainterCanvas, BitmapsFastOrSmooth)
{
    QImage source(2, 1, QImage::Format_ARGB32_Premultiplied);
    source.setPixel(0, 0, 0xFF000000);
    source.setPixel(1, 0, kSheetWhite);
    Sheet fast, smooth;
    fast.Canvas().DrawBitmap(source, QRectF(0, 0, 2, 1), QRectF(0, 0, 20, 10), 1, true);
    smooth.Canvas().DrawBitmap(source, QRectF(0, 0, 2, 1), QRectF(0, 0, 20, 10), 1, false);
    EXPECT_EQ(fast.Row(5, 0, 21), QStringLiteral("##########............"));
    EXPECT_EQ(fast.At(9, 5), 0xFF000000u);
    EXPECT_NE(smooth.At(9, 5), 0xFF000000u);
    EXPECT_NE(smooth.At(9, 5), kSheetWhite);

    // A part of a bitmap, and a TBitmap as source.
    TBitmap picture(4, 4);
    picture.Clear(0xFFFF0000);
    Sheet part;
    part.Canvas().DrawBitmap(picture, QRectF(0, 0, 2, 2), QRectF(5, 5, 4, 4), 1, true);
    EXPECT_EQ(part.Count(0xFFFF0000), 16);
    EXPECT_EQ(part.At(5, 5), 0xFFFF0000u);
    // An empty bitmap draws nothing.
    Sheet empty;
    empty.Canvas().DrawBitmap(TBitmap(), QRectF(0, 0, 1, 1), QRectF(0, 0, 10, 10), 1, true);
    EXPECT_TRUE(empty.Blank());
}

TEST(PainterCanvas, WidgetPaintedIntoItsRectangle)
{
    QWidget widget;
    widget.resize(10, 10);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    widget.setPalette(palette);

    Sheet s;
    s.Canvas().DrawWidget(widget, QRectF(10, 10, 20, 20));
    EXPECT_EQ(s.At(10, 10), 0xFF008000u);
    EXPECT_EQ(s.At(29, 29), 0xFF008000u);
    EXPECT_EQ(s.At(9, 9), kSheetWhite);
    EXPECT_EQ(s.At(30, 30), kSheetWhite);
    s.Canvas().DrawWidget(widget, QRectF(0, 0, 5, 5), 0);
    EXPECT_EQ(s.At(2, 2), kSheetWhite);
}

TEST(PainterCanvas, BorrowedPainterGetsItsStateBack)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(QColor(1, 2, 3), 4);
    painter.setPen(pen);
    painter.translate(5, 5);
    {
        platform::PainterCanvas canvas(painter);
        EXPECT_EQ(canvas.Matrix(), QTransform::fromTranslate(5, 5)) << "starts from the painter's matrix";
        EXPECT_EQ(canvas.Width(), 20);
        canvas.SaveState();
        canvas.SetMatrix(QTransform::fromTranslate(1, 1));
        canvas.IntersectClipRect(QRectF(0, 0, 3, 3));
        canvas.DrawLine(QPointF(0, 0.5), QPointF(10, 0.5));
        EXPECT_EQ(image.pixel(1, 1), 0xFF000000u);
        EXPECT_EQ(image.pixel(5, 1), kSheetWhite);
    }
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(5, 5));
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_EQ(painter.pen(), pen);
}

TEST(Bitmap, SizeClearAndCanvas)
{
    TBitmap b;
    EXPECT_TRUE(b.IsEmpty());
    // Drawing on an empty bitmap does nothing.
    b.Canvas().FillRect(QRectF(0, 0, 5, 5), 0, 0);
    b.Canvas().FillText(QRectF(0, 0, 5, 5), QStringLiteral("x"), false, 1, TTextAlign::Center);
    EXPECT_EQ(b.Canvas().Width(), 0);

    b.SetSize(8, 6);
    EXPECT_EQ(b.Width(), 8);
    EXPECT_EQ(b.Height(), 6);
    EXPECT_EQ(b.Image().pixel(3, 3), 0x00000000u) << "new pixels are transparent";
    EXPECT_EQ(b.Image().logicalDpiY(), 96);
    EXPECT_EQ(b.Canvas().Width(), 8);

    // Clear covers every pixel whatever the matrix and clip.
    TCanvas& canvas = b.Canvas();
    canvas.SetFillColor(0xFFFF0000);
    canvas.SetMatrix(QTransform::fromTranslate(4, 0));
    canvas.IntersectClipRect(QRectF(0, 0, 1, 1));
    b.Clear(0x80FFFFFF);
    EXPECT_EQ(b.Image().pixel(0, 5), qPremultiply(0x80FFFFFF));
    canvas.FillRect(QRectF(0, 0, 10, 10), 0, 0);
    EXPECT_EQ(b.Image().pixel(4, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Image().pixel(5, 0), qPremultiply(0x80FFFFFF));

    // A new size keeps fill, stroke and font, and starts again without matrix and clip.
    b.SetSize(3, 3);
    EXPECT_EQ(&b.Canvas(), &canvas);
    EXPECT_TRUE(canvas.Matrix().isIdentity());
    EXPECT_EQ(canvas.Fill().Color, 0xFFFF0000u);
    canvas.FillRect(QRectF(0, 0, 3, 3), 0, 0);
    EXPECT_EQ(b.Image().pixel(2, 2), 0xFFFF0000u);

    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    b.Assign(picture);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Image().format(), QImage::Format_ARGB32_Premultiplied);
    canvas.FillRect(QRectF(0, 0, 1, 1), 0, 0);
    EXPECT_EQ(b.Image().pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Image().pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(picture.pixel(0, 0), 0xFF0000FFu) << "the source stays as it was";
}

TEST(Bitmap, LargeBitmapsBehaveAsSmallOnes)
{
    // Past 2 MB of pixels a bitmap's memory is laid out apart (on huge pages); nothing else differs.
    TBitmap b(1000, 800);
    ASSERT_EQ(b.Width(), 1000);
    EXPECT_EQ(b.Image().bytesPerLine(), 4000);
    EXPECT_EQ(b.Image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(b.Image().pixel(999, 799), 0x00000000u);
    EXPECT_EQ(b.Image().logicalDpiX(), 96);
    b.Clear(0xFFFFFFFF);
    const QImage before = b.Image().copy();
    b.Canvas().SetFillColor(0xFF00FF00);
    b.Canvas().FillRect(QRectF(990, 790, 10, 10), 0, 0);
    EXPECT_EQ(b.Image().pixel(999, 799), 0xFF00FF00u);
    EXPECT_EQ(b.Image().pixel(989, 799), 0xFFFFFFFFu);
    EXPECT_EQ(before.pixel(999, 799), 0xFFFFFFFFu) << "a copy taken before stays as it was";

    QImage written = b.Image(); // shares the pixels until one side writes
    written.setPixel(0, 0, 0xFF0000FF);
    EXPECT_EQ(b.Image().pixel(0, 0), 0xFFFFFFFFu);
    const QImage kept = b.Image();
    b.SetSize(2, 2);
    EXPECT_EQ(kept.pixel(999, 799), 0xFF00FF00u) << "pixels still shared outlive the bitmap's new size";
    b.SetSize(1200, 1000);
    EXPECT_EQ(b.Image().pixel(1199, 999), 0x00000000u);
}

TEST(PainterCanvas, ExcludedClipsClipRectsAndResetClip)
{
    Sheet s;
    s.Canvas().SetFillColor(0xFF00FF00);
    s.Canvas().ExcludeClipRect(QRectF(10, 0, 10, 40));
    s.Canvas().FillRect(QRectF(0, 5, 40, 2), 0, 0);
    EXPECT_EQ(s.Row(5, 8, 21), QStringLiteral("##..........##"));
    s.Canvas().SetClipRects({QRectF(0, 10, 2, 5), QRectF(30, 10, 2, 5)});
    s.Canvas().FillRect(QRectF(0, 12, 40, 1), 0, 0);
    EXPECT_EQ(s.Row(12, 0, 3) + s.Row(12, 28, 33), QStringLiteral("##....##.."));
    s.Canvas().ResetClipRect();
    s.Canvas().FillRect(QRectF(0, 20, 40, 1), 0, 0);
    EXPECT_EQ(s.Count(0xFF00FF00), 2 * 30 + 4 + 40);
    // A canvas on a borrowed painter goes back to the painter's own clip, not to none.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 5, 20));
    {
        platform::PainterCanvas c(painter);
        c.ResetClipRect();
        c.FillRect(QRectF(0, 0, 20, 1), 0, 0);
    }
    painter.end();
    EXPECT_EQ(image.pixel(4, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(5, 0), kSheetWhite);
}

TEST(PainterCanvas, ClearRectReplacesPixelsAndArcsTurnClockwise)
{
    Sheet s;
    s.Canvas().ClearRect(QRectF(0, 0, 10, 10));
    EXPECT_EQ(s.At(5, 5), 0u);
    EXPECT_EQ(s.At(10, 10), kSheetWhite);
    s.Canvas().SetMatrix(QTransform::fromTranslate(20, 0));
    s.Canvas().Clear(0xFF0000FF);
    EXPECT_EQ(s.Count(0xFF0000FF), 40 * 40) << "Clear covers the device whatever the matrix";

    // A quarter from 0 degrees clockwise is the lower right quarter on the screen.
    Sheet arc;
    arc.Canvas().FillArc(QPointF(20, 20), QPointF(15, 15), 0, 90);
    EXPECT_EQ(arc.At(26, 26), 0xFF000000u);
    EXPECT_EQ(arc.At(26, 14), kSheetWhite);
    EXPECT_EQ(arc.At(14, 26), kSheetWhite);
    EXPECT_TRUE(TCanvas::PtInPath(
        QPointF(5, 5), TCanvas::RectPath(QRectF(0, 0, 10, 10), 4, 4, platform::AllCorners, platform::ctBevel)));
    EXPECT_FALSE(TCanvas::PtInPath(
        QPointF(0.5, 0.5), TCanvas::RectPath(QRectF(0, 0, 10, 10), 4, 4, platform::AllCorners, platform::ctBevel)));
}

TEST(RecordingCanvas, CornersAndSidesBecomePathsOrThePlainRectangle)
{
    RecordingCanvas c;
    const QRectF r(0, 0, 20, 10);
    c.FillRect(r, 4, 4, platform::AllCorners, 1, platform::ctRound);
    c.DrawRect(r, 4, 4, platform::TCorners(), 1, platform::ctBevel);
    c.DrawRect(r, 4, 2, {platform::crBottomRight}, 1, platform::ctInnerLine);
    c.DrawRectSides(r, 0, 0, platform::TCorners(), 1, platform::AllSides, platform::ctRound);
    c.DrawRectSides(r, 4, 2, platform::AllCorners, 1, {platform::sdLeft, platform::sdTop}, platform::ctBevel);
    c.DrawRectSides(r, 0, 0, platform::TCorners(), 1, {platform::sdTop, platform::sdBottom}, platform::ctRound);
    EXPECT_EQ(c.log(), QStringList({
                           "fillrect 0,0 20,10 r=4,4 #FF000000",
                           "rect 0,0 20,10 w=1 #FF000000 solid",
                           "path M 0,0 L 20,0 L 20,8 L 16,8 L 16,10 L 0,10 L 0,0 w=1 #FF000000 solid",
                           "rect 0,0 20,10 w=1 #FF000000 solid",
                           // Left then top, joined by the bevel; the far corners are not drawn.
                           "path M 0,8 L 0,2 L 4,0 L 16,0 w=1 #FF000000 solid",
                           "path M 20,10 L 0,10 M 0,0 L 20,0 w=1 #FF000000 solid",
                       }));
}
