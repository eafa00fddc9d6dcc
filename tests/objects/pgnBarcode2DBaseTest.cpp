#include "objects/barcode/pgnBarcode2DBase.h"
#include "objects/barcode/pgnBarcodeDataMatrix.h"
#include "objects/barcode/pgnBarcodeQR.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <climits>
#include <functional>

namespace {

// A symbol with an image set by hand.
class HandSymbol : public TpgnBarcode2DBase
{
public:
    HandSymbol(int W, int H, std::vector<uint8_t> Image)
    {
        FWidth = W;
        FHeight = H;
        FImage = std::move(Image);
    }
};

QStringList drawLogAtScales(TpgnBarcode2DBase& s, double ScaleX, double ScaleY, int X = 10, int Y = 20)
{
    testsupport::RecordingCanvas canvas;
    s.Draw2DBarcode(canvas, ScaleX, ScaleY, X, Y);
    return canvas.log();
}

QStringList drawLog(TpgnBarcode2DBase& s, double Scale, int X = 10, int Y = 20)
{
    return drawLogAtScales(s, Scale, Scale, X, Y);
}

QImage drawImage(TpgnBarcode2DBase& s, double Scale, int Size = 80)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF808080);
    {
        platform::PainterCanvas canvas(image);
        s.Draw2DBarcode(canvas, Scale, Scale, 0, 0);
    }
    return image;
}

// Footers measured with fixed advances, one pixel a character and lines 12 pixels high, so that
// "12345678" (10 pixels with a pixel to spare at either side) is no wider than a symbol of two
// 2-pixel columns and its quiet zones, on any machine.
class Barcode2DBaseTest : public ::testing::Test
{
protected:
    platform::ScopedTextMeasurer Fixed{std::make_shared<testsupport::FixedTextMeasurer>(1, 12)};
};

} // namespace

TEST_F(Barcode2DBaseTest, DefaultsAndSizes)
{
    HandSymbol empty(0, 0, {});
    EXPECT_TRUE(empty.ShowText());
    EXPECT_EQ(empty.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(empty.PixelWidth(), 2);
    EXPECT_EQ(empty.QuiteZone(), 3);
    EXPECT_EQ(empty.Font().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(empty.Font().Size(), 9);
    EXPECT_EQ(empty.Color(), 0xFFFFFFFFu);
    // The footer's room is what its text is drawn in: the font's line in whole pixels and 4.
    // Along the symbol's foot the symbol keeps its own width, the quiet zones alone here, though
    // its footer's text (10 pixels with a pixel to spare at either side) is wider.
    EXPECT_EQ(empty.GetFooterHeight(), 16);
    EXPECT_EQ(empty.GetWidth(), 6);
    EXPECT_EQ(empty.GetHeight(), 22);
    empty.SetShowText(false);
    EXPECT_EQ(empty.GetWidth(), 6);
    EXPECT_EQ(empty.GetHeight(), 6);

    // Width 10: rows of 2 bytes; column 8 of row 1 is bit 7 of byte 3.
    HandSymbol s(10, 3, {0, 0, 0, 0x80, 0, 0});
    EXPECT_EQ(s.BytesPerRow(), 2);
    EXPECT_TRUE(s.IsDark(1, 8));
    EXPECT_FALSE(s.IsDark(1, 9));
    EXPECT_FALSE(s.IsDark(0, 8));
    EXPECT_EQ(s.GetWidth(), 26);
    EXPECT_EQ(s.GetHeight(), 6 + 6 + 16);

    // Points: the footer's room and the symbol's height with it (three rows of 2 pixels and the
    // quiet zones, 12 pixels).
    const struct
    {
        float Points;
        int Footer;
    } footers[] = {{6, 12}, {8, 15}, {9, 16}, {14, 23}, {24, 36}};
    for (const auto& f : footers) {
        TpgnFont font;
        font.SetSize(f.Points);
        s.SetFont(font);
        EXPECT_EQ(s.GetFooterHeight(), f.Footer) << f.Points;
        EXPECT_EQ(s.GetHeight(), 12 + f.Footer) << f.Points;
    }

    // A text wider than the symbol (28 characters and 2) leaves its width alone; with Zoom the
    // symbol grows, the footer's room too with FontScaled.
    TpgnFont nine;
    nine.SetSize(9);
    s.SetFont(nine);
    for (const QString& text : {QStringLiteral("Footer wider than the symbol"), QString()}) {
        s.SetText(text);
        s.SetZoom(1);
        s.SetFontScaled(true);
        EXPECT_EQ(s.GetWidth(), 26);
        EXPECT_EQ(s.GetZoomedSize(), QSizeF(26, 12 + 16));
        s.SetZoom(2);
        EXPECT_EQ(s.GetZoomedSize(), QSizeF(52, 24 + 32));
        s.SetFontScaled(false);
        EXPECT_EQ(s.GetZoomedSize(), QSizeF(52, 24 + 16));
    }

    // Lines taller than the font's size in pixels and 4 (glyphs reaching far below the baseline)
    // get the room their ink takes, down to its lowest pixel.
    platform::ScopedTextMeasurer tall(std::make_shared<testsupport::FixedTextMeasurer>(1, 40.5));
    s.SetText(QStringLiteral("Tall"));
    EXPECT_EQ(s.GetFooterHeight(), 41);
    EXPECT_EQ(s.GetHeight(), 12 + 41);
}

TEST_F(Barcode2DBaseTest, DrawsModulesAndFooterAtEachRightAngle)
{
    // Two columns, one row: dark, light.
    HandSymbol s(2, 1, {0x80});
    const struct {
        int rotation;
        QStringList log;
    } cases[] = {
        // The footer below, past the quiet zone (3 pixels) under the symbol; its text goes no
        // further than the quiet zones at the symbol's sides.
        {0,
         {"save 0", "clip 10,28 20,44", "text 13,28 17,44 \"12345678\" nowrap center,leading Arial 12 #FF000000", "restore 0",
          "fillrect 13,23 15,25 #FF000000", "fillrect 15,23 17,25 #FFFFFFFF"}},
        // The footer to the right, text turned about its centre; the symbol turned a quarter left.
        {90,
         {"save 0", "clip 18,20 34,30", "matrix 0,-1,1,0,26,25", "text -2,-8 2,8 \"12345678\" nowrap center,leading Arial 12 #FF000000",
          "restore 0", "fillrect 13,25 15,27 #FF000000", "fillrect 13,23 15,25 #FFFFFFFF"}},
        // The footer above, the symbol upside down below it.
        {180,
         {"save 0", "clip 10,20 20,36", "matrix -1,0,0,-1,15,28", "text -2,-8 2,8 \"12345678\" nowrap center,leading Arial 12 #FF000000",
          "restore 0", "fillrect 15,39 17,41 #FF000000", "fillrect 13,39 15,41 #FFFFFFFF"}},
        {270,
         {"save 0", "clip 10,20 26,30", "matrix 0,1,-1,0,18,25", "text -2,-8 2,8 \"12345678\" nowrap center,leading Arial 12 #FF000000",
          "restore 0", "fillrect 29,23 31,25 #FF000000", "fillrect 29,25 31,27 #FFFFFFFF"}},
        // Any other angle: the modules as at 0, no footer.
        {45, {"fillrect 13,23 15,25 #FF000000", "fillrect 15,23 17,25 #FFFFFFFF"}},
    };
    for (const auto& c : cases) {
        s.SetRotation(c.rotation);
        EXPECT_EQ(drawLog(s, 1).join(u'\n').toStdString(), c.log.join(u'\n').toStdString()) << c.rotation;
    }
}

namespace {

// Advances of half the font's pixel size a character, lines 12 pixels high: widths that follow
// the size, as a real font's do.
class SizedAdvances : public testsupport::FixedTextMeasurer
{
public:
    SizedAdvances() : FixedTextMeasurer(1, 12) {}
    double textWidth(const TCanvasFont& Font, const QString& Text) override { return Text.size() * Font.Size / 2; }
    void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                   std::vector<platform::TextLine>& Lines) override
    {
        FixedTextMeasurer::textLines(Font, Text, MaxWidth, WordWrap, Lines);
        for (platform::TextLine& line : Lines)
            line.Width *= Font.Size / 2;
    }
};

} // namespace

// A footer wider than the symbol leaves the symbol's box and place alone: it takes the box's
// whole length along the symbol's foot, its text at the largest size that fits it whole with a
// pixel to spare at either side. A symbol of 20 columns of 2 pixels and its quiet zones, 46
// pixels, under 22 characters: 132 pixels at the font's 12, 44 at 4.
TEST(Barcode2DBaseWideFooter, IsDrawnSmallerInsideTheSymbolsBox)
{
    platform::ScopedTextMeasurer sized(std::make_shared<SizedAdvances>());
    // Column 0 dark, the others light.
    HandSymbol s(20, 1, {0x80, 0, 0});
    s.SetText(QStringLiteral("Footer wider than that"));
    const char* text = "\"Footer wider than that\" nowrap center,leading Arial 4 #FF000000";
    const struct {
        int rotation;
        QStringList log; // the footer and the first module
    } cases[] = {
        // Box 10..56 x 20..44: the footer across it below the symbol, the modules from 10 + 3.
        {0,
         {"save 0", "clip 10,28 56,44", QStringLiteral("text 10,28 56,44 %1").arg(QLatin1String(text)), "restore 0",
          "fillrect 13,23 15,25 #FF000000"}},
        // Box 10..34 x 20..66: the footer down its right, column 0 at the foot of the modules.
        {90,
         {"save 0", "clip 18,20 34,66", "matrix 0,-1,1,0,26,43",
          QStringLiteral("text -23,-8 23,8 %1").arg(QLatin1String(text)), "restore 0",
          "fillrect 13,61 15,63 #FF000000"}},
        {180,
         {"save 0", "clip 10,20 56,36", "matrix -1,0,0,-1,33,28",
          QStringLiteral("text -23,-8 23,8 %1").arg(QLatin1String(text)), "restore 0",
          "fillrect 51,39 53,41 #FF000000"}},
        {270,
         {"save 0", "clip 10,20 26,66", "matrix 0,1,-1,0,18,43",
          QStringLiteral("text -23,-8 23,8 %1").arg(QLatin1String(text)), "restore 0",
          "fillrect 29,23 31,25 #FF000000"}},
    };
    for (const auto& c : cases) {
        s.SetRotation(c.rotation);
        const QStringList log = drawLog(s, 1);
        EXPECT_EQ(log.mid(0, c.log.size()).join(u'\n').toStdString(), c.log.join(u'\n').toStdString()) << c.rotation;
        EXPECT_EQ(log.size(), c.log.size() + 19) << c.rotation;
    }

    // Zoom 2: the box 10..102 x 20..52 (modules of 4 pixels, the quiet zones 6, the footer's room
    // at the font's own size without FontScaled); 20 characters fill 90 pixels at 9, whether the
    // footer is zoomed or not (its font's 24 or 12 pixels are both too large).
    s.SetRotation(0);
    s.SetZoom(2);
    s.SetText(QStringLiteral("Footer of 20 letters"));
    for (bool scaled : {false, true}) {
        s.SetFontScaled(scaled);
        const int bottom = scaled ? 68 : 52;
        const QStringList zoomed{
            "save 0", QStringLiteral("clip 10,36 102,%1").arg(bottom),
            QStringLiteral("text 10,36 102,%1 \"Footer of 20 letters\" nowrap center,leading Arial 9 #FF000000").arg(bottom),
            "restore 0", "fillrect 16,26 20,30 #FF000000"};
        EXPECT_EQ(drawLog(s, 1).mid(0, 5).join(u'\n').toStdString(), zoomed.join(u'\n').toStdString()) << scaled;
    }

    // A footer that fits stays at the font's size, under the modules.
    s.SetZoom(1);
    s.SetText(QStringLiteral("Short"));
    EXPECT_EQ(drawLog(s, 1)[2], QStringLiteral("text 13,28 53,44 \"Short\" nowrap center,leading Arial 12 #FF000000"));
}

// A canvas may scale X and Y apart (a printer's resolutions). Turned a quarter, the symbol's rows
// lie along X and its columns along Y, and the footer beside it takes X's scale for its height and
// its text's: it stands past the quiet zone, however the two scales differ.
TEST_F(Barcode2DBaseTest, TurnedAtUnequalScalesTheFooterStandsPastTheQuietZone)
{
    // Two columns, one row: dark, light.
    HandSymbol s(2, 1, {0x80});
    const struct {
        int rotation;
        double scaleX, scaleY;
        const char* footerClip; // the footer, and the quiet zones along it
        const char* footerMatrix;
        const char* footerText; // the text's box about the footer's centre
        int fontPixels;
        const char* dark;
        const char* light;
    } cases[] = {
        // Modules 4 x 2 on X (16..20), quiet zone 6, footer 32 wide from 26 on.
        {90, 2, 1, "26,20 58,30", "0,-1,1,0,42,25", "-2,-16 2,16", 24, "16,25 20,27", "16,23 20,25"},
        // Footer 10..42, quiet zone 6, modules 48..52.
        {270, 2, 1, "10,20 42,30", "0,1,-1,0,26,25", "-2,-16 2,16", 24, "48,23 52,25", "48,25 52,27"},
        // Modules 2 x 4 on Y (26..34), on X 13..15; quiet zone 3, footer 16 wide from 18 on.
        {90, 1, 2, "18,20 34,40", "0,-1,1,0,26,30", "-4,-8 4,8", 12, "13,30 15,34", "13,26 15,30"},
        // Footer 10..26, quiet zone 3, modules 29..31.
        {270, 1, 2, "10,20 26,40", "0,1,-1,0,18,30", "-4,-8 4,8", 12, "29,26 31,30", "29,30 31,34"},
    };
    for (const auto& c : cases) {
        s.SetRotation(c.rotation);
        const QStringList log = {
            QStringLiteral("save 0"),
            QStringLiteral("clip %1").arg(QLatin1String(c.footerClip)),
            QStringLiteral("matrix %1").arg(QLatin1String(c.footerMatrix)),
            QStringLiteral("text %1 \"12345678\" nowrap center,leading Arial %2 #FF000000")
                .arg(QLatin1String(c.footerText))
                .arg(c.fontPixels),
            QStringLiteral("restore 0"),
            QStringLiteral("fillrect %1 #FF000000").arg(QLatin1String(c.dark)),
            QStringLiteral("fillrect %1 #FFFFFFFF").arg(QLatin1String(c.light)),
        };
        EXPECT_EQ(drawLogAtScales(s, c.scaleX, c.scaleY).join(u'\n').toStdString(), log.join(u'\n').toStdString())
            << c.rotation << " at " << c.scaleX << " x " << c.scaleY;
    }

    // Below scale 1 the picture of 8-pixel modules is drawn 4 pixels a row on X, 8 a column on Y;
    // at 270 it stands past the footer (8 wide) and the quiet zone (2).
    s.SetPixelWidth(8);
    s.SetPixelHeight(8);
    s.SetShowText(false);
    s.SetRotation(90);
    EXPECT_EQ(drawLogAtScales(s, 0.5, 1).join(u'\n'), QStringLiteral("bitmap 8x16 0,0 8,16 -> 12,23 16,39 smooth"));
    s.SetShowText(true);
    s.SetRotation(270);
    const QStringList log = drawLogAtScales(s, 0.5, 1);
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[1], QStringLiteral("clip 10,20 18,42"));
    EXPECT_EQ(log[3], QStringLiteral("text -8,-4 8,4 \"12345678\" nowrap center,leading Arial 6 #FF000000"));
    EXPECT_EQ(log[5], QStringLiteral("bitmap 8x16 0,0 8,16 -> 20,23 24,39 smooth"));
}

TEST_F(Barcode2DBaseTest, BelowScaleOneDrawsABitmap)
{
    HandSymbol s(2, 1, {0x80});
    s.SetShowText(false);
    s.SetPixelWidth(8);
    s.SetPixelHeight(8);
    // Quiet zone 3 * 0.5 rounds to 2; the bitmap holds the modules only, at full size.
    EXPECT_EQ(drawLog(s, 0.5).join(u'\n'), QStringLiteral("bitmap 16x8 0,0 16,8 -> 12,22 20,26 smooth"));
    s.SetRotation(90);
    EXPECT_EQ(drawLog(s, 0.5).join(u'\n'), QStringLiteral("bitmap 8x16 0,0 8,16 -> 12,22 16,30 smooth"));
    // With a footer above it, the bitmap moves down by the footer's height.
    s.SetShowText(true);
    s.SetRotation(180);
    const QStringList log = drawLog(s, 0.5);
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[5], QStringLiteral("bitmap 16x8 0,0 16,8 -> 12,30 20,34 smooth"));
    // An empty image draws the footer only, in the quiet zones' width (2 pixels at either side),
    // though its text is wider.
    HandSymbol empty(0, 0, {});
    const QStringList footer = drawLog(empty, 0.5);
    ASSERT_EQ(footer.size(), 4);
    EXPECT_EQ(footer[1], QStringLiteral("clip 10,24 14,32"));
    EXPECT_TRUE(footer[2].startsWith(QStringLiteral("text "))) << footer[2].toStdString();
}

TEST_F(Barcode2DBaseTest, OffScreenPictureEqualsTheDirectOne)
{
    // A 3 x 3 checkerboard: 8-pixel modules at 0.5 must paint what 4-pixel modules paint at 1.
    HandSymbol big(3, 3, {0xA0, 0x40, 0xA0});
    big.SetShowText(false);
    big.SetPixelWidth(8);
    big.SetPixelHeight(8);
    big.SetQuiteZone(6);
    HandSymbol small(3, 3, {0xA0, 0x40, 0xA0});
    small.SetShowText(false);
    small.SetPixelWidth(4);
    small.SetPixelHeight(4);
    for (int rotation : {0, 90, 180, 270}) {
        big.SetRotation(rotation);
        small.SetRotation(rotation);
        EXPECT_EQ(drawImage(big, 0.5), drawImage(small, 1)) << rotation;
    }
    // The quiet zone stays unpainted, the modules are opaque.
    const QImage image = drawImage(small, 1);
    EXPECT_EQ(image.pixel(1, 1), 0xFF808080u);
    EXPECT_EQ(image.pixel(3 + 1, 3 + 1), 0xFF000000u);
    EXPECT_EQ(image.pixel(3 + 5, 3 + 1), 0xFFFFFFFFu);
}

TEST_F(Barcode2DBaseTest, SizesFromFilesAreBounded)
{
    struct Case
    {
        const char* What;
        std::function<void(TpgnBarcode2DBase&)> Set;
        int PixelWidth, PixelHeight, QuiteZone;
    };
    const Case cases[] = {
        {"huge module width", [](TpgnBarcode2DBase& s) { s.SetPixelWidth(INT_MAX); }, 1000, 2, 3},
        {"negative module height", [](TpgnBarcode2DBase& s) { s.SetPixelHeight(INT_MIN); }, 2, 0, 3},
        {"huge quiet zone", [](TpgnBarcode2DBase& s) { s.SetQuiteZone(INT_MAX); }, 2, 2, 10000},
        {"negative quiet zone", [](TpgnBarcode2DBase& s) { s.SetQuiteZone(-5); }, 2, 2, 0},
        {"largest values kept", [](TpgnBarcode2DBase& s) { s.SetPixelWidth(1000), s.SetQuiteZone(10000); }, 1000, 2,
         10000},
    };
    for (const Case& c : cases) {
        HandSymbol s(10, 3, std::vector<uint8_t>(6, 0xFF));
        c.Set(s);
        EXPECT_EQ(s.PixelWidth(), c.PixelWidth) << c.What;
        EXPECT_EQ(s.PixelHeight(), c.PixelHeight) << c.What;
        EXPECT_EQ(s.QuiteZone(), c.QuiteZone) << c.What;
        EXPECT_EQ(s.GetWidth(), 10 * c.PixelWidth + 2 * c.QuiteZone) << c.What;
    }
    // The square kinds set both sides through the same bounds.
    TpgnBarcodeQR qr;
    qr.SetPixelSize(INT_MAX);
    EXPECT_EQ(qr.PixelWidth(), 1000);
    EXPECT_EQ(qr.PixelHeight(), 1000);
    TpgnBarcodeDataMatrix dm;
    dm.SetPixelSize(-1);
    EXPECT_EQ(dm.PixelWidth(), 0);
    // A font size from a file cannot overflow the footer's height.
    HandSymbol s(10, 3, {});
    TpgnFont font;
    font.SetSize(3e38f);
    s.SetFont(font);
    EXPECT_EQ(s.GetFooterHeight(), INT_MAX);
    EXPECT_EQ(s.GetHeight(), INT_MAX);
}

TEST_F(Barcode2DBaseTest, AHugeSymbolBelowScaleOneIsPaintedWithinTheMemoryLimit)
{
    // The largest QR quiet zone with 100-pixel modules: 221 modules, 22,100 pixels a side, whose
    // full-size picture would take almost 2 GB.
    TpgnBarcodeQR qr;
    qr.SetPixelSize(100);
    qr.SetQuietZone(100);
    qr.SetShowText(false);
    ASSERT_EQ(qr.Width(), 221);
    const QStringList log = drawLog(qr, 0.5, 0, 0);
    ASSERT_EQ(log.size(), 1);
    const auto m = QRegularExpression(QStringLiteral("^bitmap (\\d+)x(\\d+) .* -> 2,2 11052,11052 smooth$"))
                       .match(log[0]);
    ASSERT_TRUE(m.hasMatch()) << log[0].toStdString();
    const double pixels = m.captured(1).toDouble() * m.captured(2).toDouble();
    EXPECT_LE(pixels, TpgnBarcode2DBase::MaxOffscreenPixels);
    EXPECT_GE(pixels, TpgnBarcode2DBase::MaxOffscreenPixels * 0.99);

    // Painted smaller, the modules still land where they belong: a 3 x 3 checkerboard of
    // 1000-pixel modules drawn 40 pixels a module, probed at each module's centre.
    HandSymbol board(3, 3, {0xA0, 0x40, 0xA0});
    board.SetShowText(false);
    board.SetPixelWidth(1000);
    board.SetPixelHeight(1000);
    board.SetQuiteZone(0);
    for (int rotation : {0, 90}) {
        board.SetRotation(rotation);
        const QImage image = drawImage(board, 0.04, 120);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(image.pixel(40 * c + 20, 40 * r + 20), (r + c) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu)
                    << rotation << ' ' << r << ' ' << c;
    }
}

TEST_F(Barcode2DBaseTest, AShortImageDrawsLight)
{
    // Three rows claimed, one row of bytes held: the missing rows read light.
    HandSymbol s(8, 3, {0xFF});
    s.SetShowText(false);
    EXPECT_TRUE(s.IsDark(0, 7));
    EXPECT_FALSE(s.IsDark(2, 0));
    const QStringList log = drawLog(s, 1);
    ASSERT_EQ(log.size(), 24);
    EXPECT_TRUE(log[8].endsWith(QStringLiteral("#FFFFFFFF")));
    EXPECT_EQ(drawLog(s, 0.5).size(), 1);
}

TEST_F(Barcode2DBaseTest, AssignCopiesTheSettingsButNotTheImage)
{
    HandSymbol a(2, 1, {0x80});
    a.SetShowText(false);
    a.SetRotation(90);
    a.SetText(QStringLiteral("x"));
    a.SetZoom(2);
    a.SetPixelWidth(5);
    a.SetPixelHeight(6);
    a.SetFontScaled(false);
    a.Font().SetSize(14);
    a.SetColor(0xFF0000FF);
    a.SetColorBar(0xFF00FF00);
    a.SetFontColor(0xFF123456);
    a.SetErrorText(QStringLiteral("e"));
    a.SetQuiteZone(9);
    HandSymbol b(0, 0, {});
    b.Assign(&a);
    EXPECT_FALSE(b.ShowText());
    EXPECT_EQ(b.Rotation(), 90);
    EXPECT_EQ(b.Text(), QStringLiteral("x"));
    EXPECT_EQ(b.Zoom(), 2);
    EXPECT_EQ(b.PixelWidth(), 5);
    EXPECT_EQ(b.PixelHeight(), 6);
    EXPECT_FALSE(b.FontScaled());
    EXPECT_EQ(b.Font().Size(), 14);
    EXPECT_EQ(b.Color(), 0xFF0000FFu);
    EXPECT_EQ(b.ColorBar(), 0xFF00FF00u);
    EXPECT_EQ(b.FontColor(), 0xFF000000u);
    EXPECT_EQ(b.ErrorText(), QStringLiteral("e"));
    EXPECT_EQ(b.QuiteZone(), 9);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_TRUE(b.Image().empty());
}
