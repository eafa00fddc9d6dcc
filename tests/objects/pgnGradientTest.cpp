/*
 * Tests the gradient view: its default colours and published properties, the per-step colour
 * blend, how each style paints, its XML storage, and its registration with the designer and the
 * script RTTI. Drawing is checked in two ways: on a real bitmap, whose pixels are read back, or on
 * a recording canvas, whose logged fill, clip and bitmap commands are compared as text. The suite
 * initialises the objects and dialogs once, before any of its tests runs.
 */
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "objects/pgnGradient.h"
#include "objects/pgnGradientRTTI.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/RecordingCanvas.h"

#include "tests/objects/ObjectsTestSupport.h"

#include <gtest/gtest.h>


namespace {

using testsupport::RecordingCanvas;
using objectstest::lines;
using objectstest::savedXml;
using objectstest::loadXml;

// The fixture only does once-per-suite setup, so every test builds its own view from nullptr and
// shares no state.
class GradientTest : public ::testing::Test
{
protected:
    // The designer table holds the objects' descriptions.
    static void SetUpTestSuite()
    {
        pgnObjectsInitialize();
        pgnDialogsInitialize();
    }
};

// The object drawn at scale 1 onto a bitmap of its own size.
QImage drawnGradient(TpgnGradientView& View, int W, int H)
{
    // Bounds at the origin and scale 1 with no offset, so image pixel (x, y) is the object's own
    // point (x, y).
    View.SetBounds(0, 0, W, H);
    TBitmap bitmap(W, H);
    View.Draw(bitmap.Canvas(), 1, 1, 0, 0);
    bitmap.Changed();
    // copy() gives a deep copy of the image, so it outlives the local bitmap.
    return bitmap.Image().copy();
}

TAlphaColor at(const QImage& Image, int X, int Y)
{
    // QImage::pixel gives ARGB, so expected colours read as 0xAARRGGBB.
    return static_cast<TAlphaColor>(Image.pixel(X, Y));
}

TEST_F(GradientTest, DefaultsAndPublishedProperties)
{
    TpgnGradientView v(nullptr);
    EXPECT_EQ(v.BeginColor(), 0xFFFFFFFFu);
    EXPECT_EQ(v.EndColor(), 0xFF808080u);
    EXPECT_EQ(v.Style(), gsHorizontal);
    EXPECT_EQ(v.GetDescription(), QStringLiteral("Gradient object"));
    // The middle colour: 255 + (127 * -127) div 255 = 192 in each channel.
    EXPECT_EQ(v.GetColor(), 0xFFC0C0C0u);
    // SetColor writes the base view's colour, but GetColor still reports the gradient's middle
    // colour.
    v.SetColor(0xFF123456);
    EXPECT_EQ(v.TpgnView::Color(), 0xFF123456u);
    EXPECT_EQ(v.GetColor(), 0xFFC0C0C0u);

    // Collects the published names from BeginColor onward, so the check covers this class's own
    // properties and their order, including Frame and Color after the new ones.
    QStringList own;
    bool after = false;
    for (const rtl::PropInfo* p : TpgnGradientView::staticClassInfo().Properties()) {
        after = after || p->Name == QLatin1String("BeginColor");
        if (after)
            own << p->Name;
    }
    EXPECT_EQ(own, QStringList({"BeginColor", "EndColor", "Style", "Frame", "Color"}));
}

TEST_F(GradientTest, StepColorsTruncateTowardZeroAndAreOpaque)
{
    struct Case
    {
        TAlphaColor Begin, End;
        int Step, Steps;
        TAlphaColor Expected;
    };
    // Each channel is Begin + (Step * (End - Begin)) div Steps. Last case: red 0x10 + (1 * 32) div
    // 3 = 26 = 0x1A, green stays 0x20, blue 0x30 + (1 * -32) div 3 = 38 = 0x26.
    const Case cases[] = {
        {0xFFFFFFFF, 0xFF808080, 0, 255, 0xFFFFFFFF},
        {0xFFFFFFFF, 0xFF808080, 255, 255, 0xFF808080},
        {0xFFFFFFFF, 0xFF808080, 127, 255, 0xFFC0C0C0},
        // Falling channel: 255 + (1 * -1) div 2 = 255 (toward zero, not down to 254).
        {0xFF0000FF, 0xFF0000FE, 1, 2, 0xFF0000FF},
        {0xFF000000, 0xFF0000FF, 128, 255, 0xFF000080},
        // The alpha bytes are ignored.
        {0x00FF0000, 0x000000FF, 0, 255, 0xFFFF0000},
        {0x00FF0000, 0x000000FF, 255, 255, 0xFF0000FF},
        {0xFF102030, 0xFF302010, 1, 3, 0xFF1A2026},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TpgnGradientView::StepColor(c.Begin, c.End, c.Step, c.Steps), c.Expected)
            << std::hex << c.Begin << " " << c.End << " " << std::dec << c.Step << "/" << c.Steps;
}

// At 512 pixels wide, each of the 256 steps is two columns. So column 1 is still step 0, and
// column 256 is step 128: 0 + 128 * 255 div 255 = 0x80.
TEST_F(GradientTest, HorizontalAndVerticalStrips)
{
    TpgnGradientView v(nullptr);
    v.SetBeginColor(0xFF000000);
    v.SetEndColor(0xFF0000FF);
    const QImage h = drawnGradient(v, 512, 8);
    EXPECT_EQ(at(h, 0, 4), 0xFF000000u);
    EXPECT_EQ(at(h, 1, 4), 0xFF000000u);
    EXPECT_EQ(at(h, 256, 4), 0xFF000080u);
    EXPECT_EQ(at(h, 511, 0), 0xFF0000FFu);
    EXPECT_EQ(at(h, 511, 7), 0xFF0000FFu);

    v.SetStyle(gsVertical);
    const QImage w = drawnGradient(v, 8, 512);
    EXPECT_EQ(at(w, 4, 1), 0xFF000000u);
    EXPECT_EQ(at(w, 0, 256), 0xFF000080u);
    EXPECT_EQ(at(w, 7, 511), 0xFF0000FFu);

    // The default object: white on the left, grey in the rightmost strip; transparent colours
    // still paint opaque.
    TpgnGradientView d(nullptr);
    const QImage g = drawnGradient(d, 300, 5);
    EXPECT_EQ(at(g, 0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(g, 299, 2), 0xFF808080u);
    d.SetBeginColor(0x00FF0000);
    d.SetEndColor(0x000000FF);
    const QImage t = drawnGradient(d, 256, 2);
    EXPECT_EQ(at(t, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(t, 255, 1), 0xFF0000FFu);
}

// With 100 columns and 256 steps, many strips are zero-width (the first spans 10 to 10). The loop
// checks that each strip starts where the last ended and that the widths add up to exactly the
// bounds.
TEST_F(GradientTest, NarrowStripsCoverEveryColumnOnce)
{
    TpgnGradientView v(nullptr);
    v.SetBounds(10, 5, 100, 20);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    const QStringList fills = lines(canvas, QStringLiteral("fillrect"));
    ASSERT_EQ(fills.size(), 256);
    EXPECT_EQ(fills.first(), QStringLiteral("fillrect 10,5 10,25 #FFFFFFFF"));
    EXPECT_EQ(fills.last(), QStringLiteral("fillrect 109,5 110,25 #FF808080"));
    // right holds the previous strip's right edge, starting at the left bound.
    int right = 10;
    int covered = 0;
    for (const QString& f : fills) {
        const QStringList parts = f.split(u' ');
        const int l = parts[1].section(u',', 0, 0).toInt();
        const int r = parts[2].section(u',', 0, 0).toInt();
        EXPECT_EQ(l, right) << f.toStdString();
        right = r;
        covered += r - l;
    }
    EXPECT_EQ(right, 110);
    EXPECT_EQ(covered, 100);
    // Strip styles paint with fills only, never through a bitmap.
    EXPECT_TRUE(lines(canvas, QStringLiteral("bitmap")).isEmpty());
}

TEST_F(GradientTest, RectangleAndCentreStyles)
{
    TpgnGradientView v(nullptr);
    v.SetBeginColor(0xFF000000);
    v.SetEndColor(0xFFFF0000);

    v.SetStyle(gsRectangle);
    v.SetBounds(0, 0, 100, 60);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    const QStringList fills = lines(canvas, QStringLiteral("fillrect"));
    // The first rectangle is the bounds less one pixel (99,59, not 100,60).
    ASSERT_EQ(fills.size(), 256);
    EXPECT_EQ(fills.first(), QStringLiteral("fillrect 0,0 99,59 #FF000000"));
    const QImage r = drawnGradient(v, 100, 60);
    // The first rectangles all start at the corner: the last of them (step 4) shows there. The
    // bounds are truncated, so the last column and row stay unpainted.
    EXPECT_EQ(at(r, 0, 0), 0xFF040000u);
    EXPECT_EQ(at(r, 98, 58), 0xFF040000u);
    EXPECT_EQ(qAlpha(at(r, 99, 30)), 0);
    EXPECT_EQ(qAlpha(at(r, 50, 59)), 0);
    EXPECT_EQ(at(r, 50, 30), 0xFFF50000u);

    // Ten rows give five steps from each edge to the middle. Row 1 is step 1: 255 * 1 div 5 =
    // 0x33. Rows 4 and 5 are the end colour.
    v.SetStyle(gsVertCenter);
    const QImage vc = drawnGradient(v, 4, 10);
    EXPECT_EQ(at(vc, 0, 0), 0xFF000000u);
    EXPECT_EQ(at(vc, 3, 9), 0xFF000000u);
    EXPECT_EQ(at(vc, 0, 1), 0xFF330000u); // step 1 of 5
    EXPECT_EQ(at(vc, 1, 4), 0xFFFF0000u);
    EXPECT_EQ(at(vc, 2, 5), 0xFFFF0000u);

    v.SetStyle(gsHorizCenter);
    const QImage hc = drawnGradient(v, 11, 3);
    EXPECT_EQ(at(hc, 0, 1), 0xFF000000u);
    EXPECT_EQ(at(hc, 10, 1), 0xFF000000u);
    EXPECT_EQ(at(hc, 5, 0), 0xFFFF0000u);
    // Column 4 of 11 is step 4 of 5: 255 * 4 div 5 = 204 = 0xCC.
    EXPECT_EQ(at(hc, 4, 2), 0xFFCC0000u); // step 4 of 5
}

TEST_F(GradientTest, CentreStylesWithoutStepsShowTheBeginColour)
{
    struct Case
    {
        TpgnGradientStyle Style;
        int W, H;
    };
    // A centre axis one pixel long has no steps, so a single fill of the whole bounds in the begin
    // colour is expected.
    for (const Case& c : {Case{gsVertCenter, 30, 1}, Case{gsHorizCenter, 1, 30}}) {
        TpgnGradientView v(nullptr);
        v.SetStyle(c.Style);
        v.SetBeginColor(0xFF00FF00);
        v.SetBounds(3, 4, c.W, c.H);
        RecordingCanvas canvas;
        v.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(lines(canvas, QStringLiteral("fill")),
                  QStringList({QStringLiteral("fillrect 3,4 %1,%2 #FF00FF00").arg(3 + c.W).arg(4 + c.H)}))
            << c.Style;
    }
}

TEST_F(GradientTest, EllipticPaintsOneBitmap)
{
    TpgnGradientView v(nullptr);
    v.SetStyle(gsElliptic);
    v.SetBeginColor(0xFF0000FF);
    v.SetEndColor(0xFFFFFF00);
    v.SetBounds(20, 10, 200, 100);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    // Elliptic paints no fill commands; it renders into one bounds-sized bitmap that is stretched
    // smoothly onto the object's rectangle.
    EXPECT_EQ(lines(canvas, QStringLiteral("fill")), QStringList());
    EXPECT_EQ(lines(canvas, QStringLiteral("bitmap")),
              QStringList({QStringLiteral("bitmap 200x100 0,0 200,100 -> 20,10 220,110 smooth")}));

    const QImage e = drawnGradient(v, 200, 100);
    // The first ellipses cover the corners; the centre comes near the end colour.
    for (const QPoint& p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)}) {
        EXPECT_EQ(qAlpha(at(e, p.x(), p.y())), 255);
        // Corners get the early ellipses, so red stays near the blue begin colour.
        EXPECT_LE(qRed(at(e, p.x(), p.y())), 16);
    }
    const TAlphaColor centre = at(e, 100, 50);
    EXPECT_GE(qRed(centre), 240);
    EXPECT_LE(qBlue(centre), 15);
    EXPECT_EQ(qAlpha(centre), 255);
}

TEST_F(GradientTest, HugeEllipticPaintsStraightOntoTheCanvasClipped)
{
    TpgnGradientView v(nullptr);
    v.SetStyle(gsElliptic);
    v.SetBounds(0, 0, 10000, 10000);
    RecordingCanvas canvas(nullptr, 10000, 10000);
    v.Draw(canvas, 1, 1, 0, 0);
    // At 10000 pixels square no bitmap is used. The ellipses go straight onto the canvas, clipped
    // to the bounds, and the first reaches 2451 pixels beyond each side.
    EXPECT_TRUE(lines(canvas, QStringLiteral("bitmap")).isEmpty());
    EXPECT_EQ(lines(canvas, QStringLiteral("clip")), QStringList({QStringLiteral("clip 0,0 10000,10000")}));
    EXPECT_EQ(lines(canvas, QStringLiteral("fillellipse")).size(), 156);
    EXPECT_EQ(lines(canvas, QStringLiteral("fillellipse")).first(),
              QStringLiteral("fillellipse -2451,-2451 12451,12451 #FFFFFFFF"));
}

// Zero-size bounds must leave the bitmap untouched, so its first pixel stays 0 (fully transparent)
// for every style.
TEST_F(GradientTest, EmptyRectangleDrawsNoGradient)
{
    for (TpgnGradientStyle style : {gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter}) {
        TpgnGradientView v(nullptr);
        v.SetStyle(style);
        v.SetBounds(0, 0, 0, 0);
        TBitmap bitmap(4, 4);
        v.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        EXPECT_EQ(bitmap.Image().pixel(0, 0), 0u) << style;
    }
}

TEST_F(GradientTest, StoredAndReadBack)
{
    TpgnGradientView v(nullptr);
    v.SetName(QStringLiteral("Gradient1"));
    v.SetBounds(10, 20, 30, 40);
    v.SetBeginColor(0xFF112233);
    v.SetEndColor(0x80445566);
    v.SetStyle(gsRectangle);
    const QByteArray xml = savedXml(v);
    EXPECT_TRUE(xml.contains("Style=\"gsRectangle\"")) << xml.constData();
    // Colours are stored as signed 32-bit integers: 0xFF112233 - 2^32 = -15654349.
    EXPECT_TRUE(xml.contains("BeginColor=\"-15654349\"")) << xml.constData();

    TpgnGradientView w(nullptr);
    loadXml(w, xml);
    EXPECT_EQ(w.BeginColor(), 0xFF112233u);
    // The alpha byte survives storage, though drawing ignores it.
    EXPECT_EQ(w.EndColor(), 0x80445566u);
    EXPECT_EQ(w.Style(), gsRectangle);
    EXPECT_EQ(w.Width(), 30);

    // The style is written even at its default.
    TpgnGradientView d(nullptr);
    const QByteArray out = savedXml(d);
    // Style is written at its default, while a default BeginColor is left out.
    EXPECT_TRUE(out.contains("Style=\"gsHorizontal\"")) << out.constData();
    EXPECT_FALSE(out.contains("BeginColor")) << out.constData();
}

TEST_F(GradientTest, RegisteredAtStartUpAndKnownToScripts)
{
    const TpgnObjectItem* item = nullptr;
    // Scans the whole registry; if the class were registered twice, the last entry would be the
    // one checked.
    for (int i = 0; i < pgnObjects().Count(); ++i)
        if (pgnObjects().Items(i).ClassRef == &TpgnGradientView::staticClassInfo())
            item = &pgnObjects().Items(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ButtonImageIndex, 141);
    EXPECT_TRUE(item->ButtonBmp.isNull());
    EXPECT_TRUE(item->ButtonHint.isEmpty());
    EXPECT_TRUE(item->CategoryName.isEmpty());
    EXPECT_EQ(item->Flags, 0);
    EXPECT_EQ(rtl::findClass(QStringLiteral("TpgnGradientView")), &TpgnGradientView::staticClassInfo());
    EXPECT_EQ(rtl::findClass(QStringLiteral("TpgnGradientObject")), &TpgnGradientObject::staticClassInfo());

    const int module = ktRTTIModules().IndexOf(QLatin1String(pgnGradientRTTI::kModuleName));
    ASSERT_GE(module, 0);
    EXPECT_EQ(ktRTTIModules().Items(module).Rank, ktRankAddIns);
    // The gradient's RTTI module must come after the barcode module in the list.
    EXPECT_GT(module, ktRTTIModules().IndexOf(QStringLiteral("pgnBarcodeRTTI")));

    // The interpreter is initialised before the script is built, and AddRTTI exposes the
    // registered enums and classes to it.
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    EXPECT_EQ(script.Evaluate(QStringLiteral("gsHorizontal")).toInt(), 0);
    // Enum names evaluate to their ordinals: gsElliptic is 2, gsHorizCenter 5.
    EXPECT_EQ(script.Evaluate(QStringLiteral("gsElliptic")).toInt(), 2);
    EXPECT_EQ(script.Evaluate(QStringLiteral("gsHorizCenter")).toInt(), 5);
    TktClassVariable* cls = script.FindClass(QStringLiteral("TpgnGradientView"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), QStringLiteral("TpgnView"));
}

} // namespace
