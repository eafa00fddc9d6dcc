/*
 * Tests TpgnBarcode's drawing through a RecordingCanvas, which logs each drawing call as one text
 * line such as "save", "matrix", "line", "fillrect", "text" and "restore". Each test sets up a
 * fresh generator with setters, often measures it with GetWidth, draws it with DrawBarcode into a
 * rectangle, and compares the logged lines or the generator's state with expected values. Together
 * the tests cover bar positions, text boxes, turned symbols, half-height bars, unusable module
 * widths, reuse of the last encoding, and what Assign copies.
 */
#include "objects/barcode/pgnBarcod.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::RecordingCanvas;

// Keeps the log lines that begin with Prefix, in logged order; an empty list means no line
// matched.
QStringList linesStartingWith(const RecordingCanvas& Canvas, const QString& Prefix)
{
    QStringList lines;
    for (const QString& line : Canvas.log())
        if (line.startsWith(Prefix))
            lines << line;
    return lines;
}

TEST(BarcodeDrawTest, Ean13BarsFillTheRectangleAndTheTextSitsInItsBoxes)
{
    // The default type is drawn here, and the expected bars and boxes are those of EAN-13.
    TpgnBarcode g(nullptr);
    g.SetText("5901234123457");
    RecordingCanvas canvas;
    // The 95-pixel width equals the 95-module symbol, so each module is one pixel wide.
    g.DrawBarcode(canvas, QRect(10, 20, 95, 50), true, 1);
    const QStringList bars = linesStartingWith(canvas, QStringLiteral("line"));
    ASSERT_EQ(bars.size(), 30); // guards 2 + 2 + 2, two bars per digit
    // Each bar is logged as a line through its centre, so a 1-pixel bar at x=10 shows up at 10.5.
    EXPECT_EQ(bars[0], QStringLiteral("line 10.5,20 10.5,68 w=1 #FF000000 solid"));
    EXPECT_EQ(bars[1], QStringLiteral("line 12.5,20 12.5,68 w=1 #FF000000 solid"));
    // Digit 2 ("9", L: 3 spaces, 1 bar, 1 space, 2 bars) starts after the 3-module guard.
    EXPECT_EQ(bars[2], QStringLiteral("line 16.5,20 16.5,68 w=1 #FF000000 solid"));
    // The two-module bar fills modules 8 and 9 (after 3 guard modules, 3 spaces, 1 bar and 1
    // space), so it spans x=18..20 and is logged at 19 with width 2.
    EXPECT_EQ(bars[3], QStringLiteral("line 19,20 19,68 w=2 #FF000000 solid"));
    // Module 94 is the last one and spans 104..105; the rectangle ends at 105.
    EXPECT_EQ(bars.back(), QStringLiteral("line 104.5,20 104.5,68 w=1 #FF000000 solid"));
    EXPECT_EQ(g.Height(), 50.0f);
    EXPECT_EQ(g.DrawArea(), QRectF(10, 20, 95, 50));
    // The last seven calls are three box and text pairs and then the restore; each fillrect clears
    // its box with the fully transparent colour before the digits are written.
    const QStringList tail = canvas.log().mid(canvas.log().size() - 7);
    EXPECT_EQ(tail, QStringList({
                        "fillrect 4,54 8,70 #00000000",
                        "text 4,54 8,70 \"5\" nowrap center,leading Arial 12 #FF000000",
                        "fillrect 13,54 57,70 #00000000",
                        "text 13,54 57,70 \"901234\" nowrap center,leading Arial 12 #FF000000",
                        "fillrect 61,54 102,70 #00000000",
                        "text 61,54 102,70 \"123457\" nowrap center,leading Arial 12 #FF000000",
                        "restore 0",
                    }));
    // Every drawing opens with a save that is paired with the closing restore.
    EXPECT_EQ(canvas.log().first(), QStringLiteral("save 0"));
}

TEST(BarcodeDrawTest, TextBoxesByType)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        QByteArray Text;
        float Zoom;
        // The rectangle's width in pixels for each module, so the boxes scale with it.
        int Stretch; // pixels per module
        QStringList Boxes;
    };
    const Case cases[] = {
        // UPC-A's last digit sits 2 pixels right of the 95-module symbol.
        {bcCodeUPC_A, "036000291452", 1, 1, {"4,54 8,70 \"0\"", "21,54 55,70 \"36000\"", "60,54 94,70 \"29145\"",
                                             "107,54 111,70 \"2\""}},
        // The zoom sizes the text and its boxes' height; the boxes stand under their bars.
        {bcCodeEAN8, "55123457", 2, 1, {"13,38 43,70 \"5512\"", "47,38 74,70 \"3457\""}},
        {bcCodeEAN13, "5901234123457", 1, 2,
         {"-2,54 6,70 \"5\"", "16,54 104,70 \"901234\"", "112,54 194,70 \"123457\""}},
        {bcCodeUPC_E0, "1234531", 1, 1, {"13,54 57,70 \"123453\"", "63,54 67,70 \"1\""}},
        {bcCode128B, "&FNC1;AB&FNC1;", 1, 1, {"10,54 %R,70 \"AB\""}},
        {bcCode39, "ab", 1, 1, {"10,54 %R,70 \"ab\""}},
    };
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        g.SetTyp(c.Typ);
        g.SetText(c.Text);
        // Truncating before multiplying keeps the rectangle a whole multiple of the symbol's
        // width.
        const int w = static_cast<int>(g.GetWidth()) * c.Stretch;
        RecordingCanvas canvas;
        g.DrawBarcode(canvas, QRect(10, 20, w, 50), true, c.Zoom);
        QStringList boxes;
        for (const QString& line : linesStartingWith(canvas, QStringLiteral("text ")))
            boxes << line.mid(5, line.indexOf(QStringLiteral(" nowrap")) - 5);
        QStringList expected;
        for (const QString& b : c.Boxes)
            expected << QString(b).replace(QStringLiteral("%R"), QString::number(10 + w));
        EXPECT_EQ(boxes, expected) << c.Text.constData();
        // Zoom 2 doubles the 12-point text to 24 points.
        if (c.Zoom == 2) {
            EXPECT_TRUE(canvas.text().contains(QStringLiteral("Arial 24 #FF000000")));
        }
    }
}

TEST(BarcodeDrawTest, AnglesTurnAboutTheCentre)
{
    struct Case
    {
        double Angle;
        QRect Rect;
        QString Matrix;
        QString FirstBar;
        float Height;
    };
    // Code 39 "A" with the default widths is 25 modules of width 1..2 = 38 pixels... measured below.
    const Case cases[] = {
        {90, QRect(100, 50, 40, 0), "matrix 0,-1,1,0,120,%C", "line %L,-20 %L,18 w=1 #FF000000 solid", 40},
        {180, QRect(100, 50, 0, 40), "matrix -1,0,0,-1,%C,70", "line %L,-20 %L,18 w=1 #FF000000 solid", 40},
        {270, QRect(100, 50, 40, 0), "matrix 0,1,-1,0,120,%C", "line %L,-20 %L,18 w=1 #FF000000 solid", 40},
    };
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        g.SetTyp(bcCode39);
        g.SetText("A");
        g.SetAngle(c.Angle);
        // Measured for this type and text, so the rectangle's long side matches the symbol.
        const int w = static_cast<int>(g.GetWidth());
        QRect r = c.Rect;
        // A zero height marks the 90 and 270 cases, whose symbol stands upright, so w becomes the
        // height; at 180 it becomes the width instead.
        if (r.height() == 0)
            r.setHeight(w);
        else
            r.setWidth(w);
        RecordingCanvas canvas;
        g.DrawBarcode(canvas, r, false, 1);
        // The turn is about the rectangle's centre: for 90 the matrix translates to x=100+40/2=120
        // and to y=50+w/2.
        const double centre = c.Angle == 180 ? 100 + w / 2.0 : 50 + w / 2.0;
        const QString matrix = QString(c.Matrix).replace(QStringLiteral("%C"), testsupport::canvasNumber(centre));
        // Entry 0 is the save, entry 1 the matrix, entry 2 the first bar.
        EXPECT_EQ(canvas.log().value(1), matrix) << c.Angle;
        // After the transform the symbol is centred on the origin, so the first 1-pixel bar sits
        // at -w/2 + 0.5 and the bars run from -20 to 18.
        const QString first = QString(c.FirstBar).replace(QStringLiteral("%L"), testsupport::canvasNumber(-w / 2.0 + 0.5));
        EXPECT_EQ(canvas.log().value(2), first) << c.Angle;
        // Height is the rectangle's 40-pixel short side at every angle.
        EXPECT_EQ(g.Height(), c.Height);
        EXPECT_EQ(canvas.log().back(), QStringLiteral("restore 0"));
    }
}

TEST(BarcodeDrawTest, HalfBarsStandOnTheBottomAndStretchNeedNotBeWhole)
{
    TpgnBarcode g(nullptr);
    g.SetTyp(bcCodePostNet);
    g.SetText("1");
    g.SetModul(2);
    const double w = g.GetWidth(); // 2 + 4 + 5 x (2 + 4) + 2 = 38
    // One digit gives a frame bar, five bars and a frame bar, each 2 wide with a 4-pixel gap after
    // all but the last.
    ASSERT_EQ(w, 38);
    RecordingCanvas canvas;
    // 57 / 38 = 1.5, so bars are 3 pixels wide and positions step by 1.5.
    g.DrawBarcode(canvas, QRect(0, 0, 57, 30), false, 1); // stretch 1.5
    const QStringList bars = linesStartingWith(canvas, QStringLiteral("line"));
    // Seven bars: the two frame bars and five for the digit.
    ASSERT_EQ(bars.size(), 7);
    // Height 20: a full bar runs down 18 x 1.5 = 27; a half bar up (8 - 2) x 1.5 = 9.
    EXPECT_EQ(bars[0], QStringLiteral("line 1.5,0 1.5,27 w=3 #FF000000 solid"));
    // A half bar is drawn upward from the bottom edge at 30.
    EXPECT_EQ(bars[1], QStringLiteral("line 10.5,30 10.5,21 w=3 #FF000000 solid"));
    EXPECT_EQ(bars[6], QStringLiteral("line 55.5,0 55.5,27 w=3 #FF000000 solid"));
}

// Module widths of 0 or less draw nothing and never divide by zero.
TEST(BarcodeDrawTest, ZeroModuleWidthsDrawNothing)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        int Modul;
        double Ratio;
    };
    // Module widths of 0 and -3, and wide-bar ratios of 0, -2 and 0.2.
    const Case cases[] = {{bcCode39, 0, 2}, {bcCode128B, 1, 0}, {bcCode128B, 1, -2}, {bcCodeMSI, -3, 2}, {bcCode93, 1, 0.2}};
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        g.SetTyp(c.Typ);
        g.SetText("AB12");
        g.SetModul(c.Modul);
        g.SetRatio(c.Ratio);
        g.SetTyp(c.Typ == bcCodeMSI ? bcCodeMSI : c.Typ);
        // The MSI case is drawn with "12" in place of "AB12".
        if (c.Typ == bcCodeMSI)
            g.SetText("12");
        RecordingCanvas canvas;
        g.DrawBarcode(canvas, QRect(0, 0, 100, 40), true, 1);
        // Only the save and restore appear: no bars and, although ShowText is true, no text.
        EXPECT_EQ(canvas.log(), QStringList({"save 0", "restore 0"})) << c.Modul << " " << c.Ratio;
    }
}

// Drawing encodes once: the bars drawn are the bars measured, even where each encoding extends
// Text (EAN-128 appends its check digit).
TEST(BarcodeDrawTest, TheBarsDrawnAreTheBarsMeasured)
{
    TpgnBarcode g(nullptr);
    g.SetTyp(bcCodeEAN128C);
    g.SetCheckSum(true);
    g.SetText("1234");
    // Measuring encodes: "1234" gets its check digit 8 and a leading 0 for an even digit count.
    const double w = g.GetWidth();
    EXPECT_EQ(g.Text(), QByteArray("012348"));
    // Setting the unextended text again must not lead to a second encoding that extends "012348"
    // further.
    g.SetText("1234");
    RecordingCanvas canvas;
    g.DrawBarcode(canvas, QRect(0, 0, static_cast<int>(w), 40), false, 1);
    EXPECT_EQ(g.Text(), QByteArray("012348"));
    // The stop's last bar (2 modules wide) ends at the rectangle's right edge.
    EXPECT_EQ(linesStartingWith(canvas, QStringLiteral("line")).back(),
              QStringLiteral("line %1,0 %1,38 w=2 #FF000000 solid").arg(w - 1));
}

// The generator keeps its last encoding: after any change of the text or of a setting the
// encoders read, what it measures, leaves and draws is what a generator that never encoded before
// gives for the same settings; and the same text again leaves what its encoding left.
TEST(BarcodeDrawTest, AChangedTextOrSettingIsEncodedAgain)
{
    struct Case
    {
        const char* What;
        // Before sets the generator up; Change is applied after it, either after an encoding or on
        // a never-encoded generator.
        std::function<void(TpgnBarcode&)> Before, Change;
        double Width;
        QByteArray Text;
    };
    const auto code128B = [](TpgnBarcode& g) {
        g.SetTyp(bcCode128B);
        g.SetText("AB12");
    };
    const auto ean128C = [](TpgnBarcode& g) {
        g.SetTyp(bcCodeEAN128C);
        g.SetCheckSum(true);
        g.SetText("1234");
    };
    const auto code39 = [](TpgnBarcode& g) {
        g.SetTyp(bcCode39);
        g.SetText("AB");
    };
    const auto ean13 = [](TpgnBarcode& g) {
        g.SetTyp(bcCodeEAN13);
        g.SetCheckSum(true);
        g.SetText("590123412345");
    };
    // Code 128: 11 modules a character, start and check character included, 13 for the stop; Code
    // 39: "*AB*", 6 narrow and 3 wide elements a character and a narrow gap between characters.
    const Case cases[] = {
        {"the text", code128B, [](TpgnBarcode& g) { g.SetText("AB13"); }, 79, "AB13"},
        {"the type", code128B, [](TpgnBarcode& g) { g.SetTyp(bcCode128A); }, 79, "AB12"},
        {"the check sum", ean128C,
         [](TpgnBarcode& g) {
             g.SetCheckSum(false);
             // Without the check digit "1234" needs start, FNC1, two digit pairs and check, 5 x 11
             // + 13 = 68.
             g.SetText("1234");
         },
         68, "1234"},
        {"the check sum method", ean128C,
         [](TpgnBarcode& g) {
             g.SetCheckSumMethod(csmNone);
             g.SetText("1234");
         },
         79, "012344"},
        {"the module width", code128B, [](TpgnBarcode& g) { g.SetModul(2); }, 158, "AB12"},
        {"the wide bars", code39, [](TpgnBarcode& g) { g.SetRatio(3); }, 63, "AB"},
        {"the wide bars held to their range again",
         [&](TpgnBarcode& g) {
             code39(g);
             g.SetRatio(5);
         },
         [](TpgnBarcode& g) { g.SetRatio(5); }, 63, "AB"},
        {"the same text again", ean13, [](TpgnBarcode& g) { g.SetText("590123412345"); }, 95,
         "5901234123457"},
        {"a refused text between", ean13,
         [](TpgnBarcode& g) {
             g.SetText("12a");
             EXPECT_EQ(testsupport::raised([&] { g.MakeData(); }),
                       QStringLiteral("Exception: Barcode must be numeric"));
             g.SetText("590123412345");
         },
         95, "5901234123457"},
        {"assigned", code128B,
         [](TpgnBarcode& g) {
             TpgnBarcode other(nullptr);
             other.SetTyp(bcCode93);
             other.SetText("XY");
             g.Assign(&other);
         },
         55, "XY"},
    };
    for (const Case& c : cases) {
        TpgnBarcode used(nullptr);
        // The used generator encodes once before the change; fresh never encodes before it.
        c.Before(used);
        (void)used.MakeData();
        c.Change(used);
        TpgnBarcode fresh(nullptr);
        c.Before(fresh);
        c.Change(fresh);
        EXPECT_EQ(used.GetWidth(), c.Width) << c.What;
        EXPECT_EQ(fresh.GetWidth(), c.Width) << c.What;
        EXPECT_EQ(used.Text(), c.Text) << c.What;
        EXPECT_EQ(used.Ratio(), fresh.Ratio()) << c.What;
        // Compares the widths of modules 0 to 3, which drawing uses for bars and gaps.
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(used.ModuleWidth(m), fresh.ModuleWidth(m)) << c.What;
        EXPECT_EQ(used.MakeData(), fresh.MakeData()) << c.What;
        RecordingCanvas usedCanvas;
        RecordingCanvas freshCanvas;
        // Twice the width gives a stretch of 2 for both drawings.
        const QRect box(0, 0, static_cast<int>(c.Width) * 2, 40);
        used.DrawBarcode(usedCanvas, box, true, 1);
        fresh.DrawBarcode(freshCanvas, box, true, 1);
        // The whole drawing must match call for call.
        EXPECT_EQ(usedCanvas.log(), freshCanvas.log()) << c.What;
    }
}

TEST(BarcodeDrawTest, AssignCopiesTheSettingsButNotTheFont)
{
    TpgnBarcode a(nullptr);
    a.SetHeight(12);
    a.SetText("XY");
    a.SetTop(3);
    a.SetLeft(4);
    a.SetModul(5);
    a.SetRatio(2.5);
    a.SetTyp(bcCode93);
    a.SetCheckSum(true);
    a.SetAngle(90);
    a.SetColor(0xFF112233);
    a.SetColorBar(0xFF445566);
    a.SetCheckSumMethod(csmNone);
    a.SetFontColor(0xFF00FF00);
    a.Font().setPointSizeF(20);
    TpgnBarcode b(nullptr);
    b.Assign(&a);
    EXPECT_EQ(b.Height(), 12.0f);
    EXPECT_EQ(b.Text(), QByteArray("XY"));
    EXPECT_EQ(b.Top(), 3.0f);
    EXPECT_EQ(b.Left(), 4.0f);
    EXPECT_EQ(b.Modul(), 5);
    EXPECT_EQ(b.Ratio(), 2.5);
    EXPECT_EQ(b.Typ(), bcCode93);
    EXPECT_TRUE(b.CheckSum());
    EXPECT_EQ(b.Angle(), 90);
    EXPECT_EQ(b.Color(), 0xFF112233u);
    EXPECT_EQ(b.ColorBar(), 0xFF445566u);
    EXPECT_EQ(b.CheckSumMethod(), csmNone);
    // The font colour is not copied: b keeps the black it starts with, and its font keeps 9
    // points.
    EXPECT_EQ(b.FontColor(), 0xFF000000u);
    EXPECT_EQ(b.Font().pointSizeF(), 9.0);
    // Assigning from a component that is not a barcode, or from null, leaves b's settings as they
    // were.
    rtl::Component other(nullptr);
    b.Assign(&other);
    b.Assign(nullptr);
    EXPECT_EQ(b.Text(), QByteArray("XY"));
}

} // namespace
