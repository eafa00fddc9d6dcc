// Views, frames and shapes: device rectangles, backgrounds, frame sides (half pixels, double lines,
// drop shadows), shapes, stored rules, property differences, bracket expansion and data binding.

#include "model/pgnClassView.h"
#include "model/pgnRes.h"
#include "model/pgnXMLSerializer.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMap>

#include <cmath>
#include <limits>
#include <set>

namespace {

using modeltest::TTestReport;
using testsupport::RecordingCanvas;

// Colours are written as 0xAARRGGBB. The stored rules write them as signed 32-bit integers, so
// kRed appears as -65536, kBlack as -16777216 and kWhite as -1.
constexpr TAlphaColor kBlack = 0xFF000000;
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kWhite = 0xFFFFFFFF;

const TpgnFrameTypes kAllSides{ftLeft, ftRight, ftTop, ftBottom};

// A report that evaluates expressions from a table, records the current object and raises for
// anything the table lacks.
class TCalcReport : public TTestReport
{
public:
    // Calc records every expression it is asked for and returns the table's value. For a missing
    // entry it raises an rtl::Exception with the Undeclared identifier text, which the error tests
    // compare verbatim.
    TCalcReport() : TTestReport(nullptr) {}
    rtl::Variant Calc(const QString& Expr) override
    {
        Asked << Expr;
        if (!Values.contains(Expr))
            throw rtl::Exception(QStringLiteral("Undeclared identifier: '%1'").arg(Expr));
        return Values.value(Expr);
    }
    // Keeps the component handed over before printing, so a test can check that BeforePrint passes
    // the view itself.
    void SetSelfValue(TpgnReportComponent* Value) override { Self = Value; }

    QMap<QString, rtl::Variant> Values;
    QStringList Asked;
    TpgnReportComponent* Self = nullptr;
};

// The view at 10, 20 sized 100 x 50: the device rectangle 10, 20 to 110, 70 at scale 1.
void placeView(TpgnView& View)
{
    View.SetBounds(10, 20, 100, 50);
}

// Draws onto a RecordingCanvas with the given scales and offsets and returns its log: one text per
// primitive, such as line x1,y1 x2,y2 w=width colour dash.
QStringList drawn(TpgnView& View, double ScaleX = 1, double ScaleY = 1, double OffsetX = 0, double OffsetY = 0)
{
    RecordingCanvas canvas;
    View.Draw(canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    return canvas.log();
}

// Collects a class's published property names into a set, so comparisons ignore declaration order.
QSet<QString> viewPublishedNames(const rtl::ClassInfo& Cls)
{
    QSet<QString> names;
    for (const rtl::PropInfo* p : Cls.Properties())
        names.insert(p->Name);
    return names;
}

// ---- device rectangle, background and frame sides ----

TEST(ViewDrawing, FrameSidesSitOnHalfPixelsAndJoinAtTheCorners)
{
    struct Case
    {
        const char* Name;
        double Width;
        TpgnFrameStyle Style;
        QStringList Expected;
    };
    const Case cases[] = {
        {"width 1",
         1,
         fsSolid,
         {"line 10.5,20.5 10.5,70.5 w=1 #FF000000 solid", "line 110.5,20.5 110.5,70.5 w=1 #FF000000 solid",
          "line 10.5,20.5 110.5,20.5 w=1 #FF000000 solid", "line 10.5,70.5 110.5,70.5 w=1 #FF000000 solid"}},
        {"width 3",
         3,
         fsSolid,
         {"line 10.5,19.5 10.5,71.5 w=3 #FF000000 solid", "line 110.5,19.5 110.5,71.5 w=3 #FF000000 solid",
          "line 9.5,20.5 111.5,20.5 w=3 #FF000000 solid", "line 9.5,70.5 111.5,70.5 w=3 #FF000000 solid"}},
        {"width 2 on whole pixels",
         2,
         fsSolid,
         {"line 10,19 10,71 w=2 #FF000000 solid", "line 110,19 110,71 w=2 #FF000000 solid",
          "line 9,20 111,20 w=2 #FF000000 solid", "line 9,70 111,70 w=2 #FF000000 solid"}},
        {"width 2.5 rounds half to even",
         2.5,
         fsSolid,
         {"line 10,19 10,71 w=2 #FF000000 solid", "line 110,19 110,71 w=2 #FF000000 solid",
          "line 9,20 111,20 w=2 #FF000000 solid", "line 9,70 111,70 w=2 #FF000000 solid"}},
        {"dashes are one pixel thick",
         3,
         fsDash,
         {"line 10.5,20.5 10.5,70.5 w=1 #FF000000 dash", "line 110.5,20.5 110.5,70.5 w=1 #FF000000 dash",
          "line 10.5,20.5 110.5,20.5 w=1 #FF000000 dash", "line 10.5,70.5 110.5,70.5 w=1 #FF000000 dash"}},
        {"every other dot",
         1,
         fsAltDot,
         {"line 10.5,20.5 10.5,70.5 w=1 #FF000000 altdot", "line 110.5,20.5 110.5,70.5 w=1 #FF000000 altdot",
          "line 10.5,20.5 110.5,20.5 w=1 #FF000000 altdot", "line 10.5,70.5 110.5,70.5 w=1 #FF000000 altdot"}},
    };
    // Odd widths put lines on pixel centres (.5) and even widths on whole pixels. Ends are
    // extended so that sides overlap at the corners: with width 3 the left side runs from 19.5 to
    // 71.5 instead of 20.5 to 70.5. A width of 2.5 rounds half to even, to 2. Dashed and dotted
    // styles are always drawn 1 pixel thick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnView view(nullptr);
        placeView(view);
        view.Frame()->SetTyp(kAllSides);
        view.Frame()->SetWidth(c.Width);
        view.Frame()->SetStyle(c.Style);
        EXPECT_EQ(drawn(view), c.Expected);
    }
}

TEST(ViewDrawing, ScalesOffsetsAndSidesInTheirOrder)
{
    TpgnView view(nullptr);
    placeView(view);
    view.SetColor(kWhite);
    // Sides come out left, right, top, bottom whatever order the set lists them in, so here the
    // left side is drawn before the bottom.
    view.Frame()->SetTyp({ftBottom, ftLeft});
    view.Frame()->LeftLine()->SetColor(kRed);
    view.Frame()->BottomLine()->SetWidth(2);
    // 10 * 1.5 + 3.25 = 18.25 -> 18; 20 * 2 + 0.5 = 40.5 -> 40 (half to even); 110 * 1.5 + 3.25 =
    // 168.25 -> 168; 70 * 2 + 0.5 = 140.5 -> 140. Thickness: 1 * 1.5 -> 2, 2 * 1.5 -> 3.
    EXPECT_EQ(drawn(view, 1.5, 2, 3.25, 0.5),
              QStringList({"fillrect 18,40 168,140 #FFFFFFFF", "line 18,39 18,141 w=2 #FFFF0000 solid",
                           "line 17.5,140.5 169.5,140.5 w=3 #FF000000 solid"}));
    // After Draw the view keeps its device rectangle: X 18, Y 40, DX 168 - 18 = 150 and DY 140 -
    // 40 = 100. FrameWidth is the frame width times ScaleX, 1 * 1.5.
    EXPECT_EQ(view.X(), 18);
    EXPECT_EQ(view.Y(), 40);
    EXPECT_EQ(view.DX(), 150);
    EXPECT_EQ(view.DY(), 100);
    EXPECT_EQ(view.FrameWidth(), 1.5);
}

TEST(ViewDrawing, AbsolutePositionComesFromTheParents)
{
    TpgnView parent(nullptr);
    parent.SetBounds(100, 200, 500, 500);
    // The child is drawn on its own yet lands at 110, 220, because its absolute position adds the
    // parent's origin 100, 200 to its own 10, 20.
    auto* child = new TpgnView(&parent);
    child->SetBounds(10, 20, 100, 50);
    child->SetColor(kBlue);
    EXPECT_EQ(drawn(*child), QStringList({"fillrect 110,220 210,270 #FF0000FF"}));
}

TEST(ViewDrawing, DropShadowStaysInsideTheBounds)
{
    TpgnView view(nullptr);
    placeView(view);
    view.SetColor(kWhite);
    // Each shadow line sits in the middle of its 4-wide strip. The right line at x 108 is 110
    // minus half of 4 and starts at y 24, 4 below the top. The bottom line at y 68 starts at x 14,
    // 4 right of the left edge, and runs to 110.
    view.Frame()->SetDropShadow(true);
    view.Frame()->SetShadowColor(0xFF808080);
    view.Frame()->SetTyp(kAllSides);
    // Background and frame cover 96 x 46; the shadow, 4 thick, lies in the strips to the right and
    // below.
    EXPECT_EQ(drawn(view), QStringList({"fillrect 10,20 106,66 #FFFFFFFF", "line 108,24 108,66 w=4 #FF808080 solid",
                                        "line 14,68 110,68 w=4 #FF808080 solid",
                                        "line 10.5,20.5 10.5,66.5 w=1 #FF000000 solid",
                                        "line 106.5,20.5 106.5,66.5 w=1 #FF000000 solid",
                                        "line 10.5,20.5 106.5,20.5 w=1 #FF000000 solid",
                                        "line 10.5,66.5 106.5,66.5 w=1 #FF000000 solid"}));

    // Scaled: the shadow is 4 * 2 = 8 wide to the right and 4 * 0.5 = 2 high below.
    view.SetColor(0);
    // Colour 0 and an empty side set leave only the shadow, so the scaled shadow geometry shows on
    // its own.
    view.Frame()->SetTyp({});
    EXPECT_EQ(drawn(view, 2, 0.5),
              QStringList({"line 216,18 216,33 w=8 #FF808080 solid", "line 22,34 214,34 w=2 #FF808080 solid"}));
}

TEST(ViewDrawing, NothingToDrawIsNotAnError)
{
    struct Case
    {
        const char* Name;
        TAlphaColor FrameColor;
        double FrameWidth;
        TpgnFrameTypes Typ;
        bool Shadow;
        QStringList Expected;
    };
    const Case cases[] = {
        {"no sides", kBlack, 1, {}, false, {}},
        {"frame colour 0 hides coloured sides", 0, 1, kAllSides, false, {}},
        {"frame colour 0 still draws the shadow",
         0,
         1,
         kAllSides,
         true,
         {"line 108,24 108,66 w=4 #FF000000 solid", "line 14,68 110,68 w=4 #FF000000 solid"}},
        {"frame width 0", kBlack, 0, kAllSides, false, {}},
    };
    // A frame colour of 0 or a frame width of 0 suppresses the sides, even though the left and top
    // lines were given red and width 1. The shadow ignores the frame colour and is drawn in its
    // default black.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnView view(nullptr);
        placeView(view);
        view.Frame()->SetColor(c.FrameColor);
        view.Frame()->SetWidth(c.FrameWidth);
        for (TpgnFrameLine* l : {view.Frame()->LeftLine(), view.Frame()->TopLine()})
            l->SetColor(kRed), l->SetWidth(1);
        view.Frame()->SetTyp(c.Typ);
        view.Frame()->SetDropShadow(c.Shadow);
        EXPECT_EQ(drawn(view), c.Expected);
    }
}

TEST(ViewDrawing, DoubleLinesMeetAtJoinedCornersAndStopShortElsewhere)
{
    {
        // Left and top joined at the top-left corner; the gap between the two lines takes the
        // view's colour.
        TpgnView view(nullptr);
        // Three strokes of the frame width are spaced 2 apart: x 8, 10 and 12 for the left side, y
        // 18, 20 and 22 for the top. At the joined corner the outer strokes start further out than
        // the inner ones, while the far ends stop at the bounds.
        placeView(view);
        view.SetColor(kWhite);
        view.Frame()->SetTyp({ftLeft, ftTop});
        view.Frame()->SetStyle(fsDouble);
        view.Frame()->SetWidth(2);
        EXPECT_EQ(drawn(view), QStringList({"fillrect 10,20 110,70 #FFFFFFFF",
                                            "line 8,17 8,70 w=2 #FF000000 solid",
                                            "line 10,19 10,70 w=2 #FFFFFFFF solid",
                                            "line 12,21 12,70 w=2 #FF000000 solid",
                                            "line 7,18 110,18 w=2 #FF000000 solid",
                                            "line 9,20 110,20 w=2 #FFFFFFFF solid",
                                            "line 11,22 110,22 w=2 #FF000000 solid"}));
    }
    {
        // Right and bottom joined at the bottom-right corner; without a view colour no centre line.
        TpgnView view(nullptr);
        placeView(view);
        // Right strokes sit at x 108 and 112 and bottom strokes at y 68 and 72. At the joined
        // corner the outer strokes extend to 73 and 113 while the inner ones stop at 69 and 109.
        view.Frame()->SetTyp({ftRight, ftBottom});
        view.Frame()->SetStyle(fsDouble);
        view.Frame()->SetWidth(2);
        EXPECT_EQ(drawn(view), QStringList({"line 108,20 108,69 w=2 #FF000000 solid",
                                            "line 112,20 112,73 w=2 #FF000000 solid",
                                            "line 10,68 109,68 w=2 #FF000000 solid",
                                            "line 10,72 113,72 w=2 #FF000000 solid"}));
    }
}

TEST(ViewDrawing, PixelsOnAnImage)
{
    // Draws a left side onto a real bitmap and reads columns 7 to 13 on row 40, with # for black.
    // Width 1 covers column 10, width 3 covers columns 9 to 11, and width 2 covers columns 9 and
    // 10.
    auto probe = [](double FrameWidth) {
        TBitmap bitmap(200, 100);
        bitmap.Clear(kWhite);
        TpgnView view(nullptr);
        placeView(view);
        view.Frame()->SetTyp({ftLeft});
        view.Frame()->SetWidth(FrameWidth);
        view.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        QString columns;
        for (int x = 7; x <= 13; ++x)
            columns += bitmap.Image().pixel(x, 40) == kBlack ? u'#' : u'.';
        return columns;
    };
    EXPECT_EQ(probe(1), QStringLiteral("...#...")); // column 10 only
    EXPECT_EQ(probe(3), QStringLiteral("..###.."));
    EXPECT_EQ(probe(2), QStringLiteral("..##..."));

    // Background and shadow: the background ends at column 105, the shadow covers 106 to 109.
    TBitmap bitmap(200, 100);
    bitmap.Clear(kWhite);
    TpgnView view(nullptr);
    placeView(view);
    view.SetColor(kBlue);
    view.Frame()->SetDropShadow(true);
    view.Draw(bitmap.Canvas(), 1, 1, 0, 0);
    const QImage& image = bitmap.Image();
    EXPECT_EQ(image.pixel(105, 40), kBlue);
    EXPECT_EQ(image.pixel(106, 40), kBlack);
    EXPECT_EQ(image.pixel(109, 40), kBlack);
    EXPECT_EQ(image.pixel(110, 40), kWhite);
    EXPECT_EQ(image.pixel(107, 23), kWhite); // the shadow starts 4 below the top
    // The bottom strip starts 4 right of the left edge, so on row 67 column 50 is shadow and
    // column 13 is not.
    EXPECT_EQ(image.pixel(50, 67), kBlack);
    EXPECT_EQ(image.pixel(13, 67), kWhite);
}

TEST(ViewDrawing, BoundsBeyondAnyDeviceDrawWithoutOverflow)
{
    const double huge = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Huge positive and negative values, NaN and 1e30, used as bounds, frame width and shadow
    // width, must draw without failing. The device X kept afterwards stays within 2^28 in
    // magnitude.
    for (double v : {huge, -huge, nan, 1e30}) {
        TpgnView view(nullptr);
        view.SetBounds(v, v, v, 50);
        view.SetColor(kWhite);
        view.Frame()->SetTyp(kAllSides);
        view.Frame()->SetWidth(v);
        view.Frame()->SetDropShadow(true);
        view.Frame()->SetShadowWidth(v);
        RecordingCanvas canvas;
        view.Draw(canvas, 1, 1, 0, 0);
        EXPECT_LE(std::abs(static_cast<double>(view.X())), double(1 << 28));
    }
}

TEST(ViewDrawing, FrameStylesMapOntoCanvasDashes)
{
    // Each frame style maps to a canvas dash. fsDouble maps to solid because its double look comes
    // from separate strokes.
    const std::pair<TpgnFrameStyle, TStrokeDash> table[] = {
        {fsSolid, sdSolid},     {fsDash, sdDash},   {fsDot, sdDot},       {fsDashDot, sdDashDot},
        {fsDashDotDot, sdDashDotDot}, {fsDouble, sdSolid}, {fsAltDot, sdAltDot}, {fsSquare, sdSquare},
    };
    for (const auto& [style, dash] : table)
        EXPECT_EQ(pgnFrameStyleToDash(style), dash) << style;
}

// ---- shapes ----

TEST(ShapeDrawing, EveryKindInItsRectangle)
{
    struct Case
    {
        TpgnShapeKind Kind;
        int Curve;
        QStringList Expected;
    };
    // Device rectangle 10, 20 to 110, 60 (100 x 40); R reaches one pixel further.
    const Case cases[] = {
        {skRectangle,
         0,
         {"fillrect 10,20 111,61 #FFFFFF00", "rect 10,20 111,61 w=1 #FF000000 solid"}},
        {skRoundRectangle,
         0,
         {"fillrect 10,20 111,61 r=10,10 #FFFFFF00", "rect 10,20 111,61 r=10,10 w=1 #FF000000 solid"}},
        {skRoundRectangle,
         3,
         {"fillrect 10,20 111,61 r=30,30 #FFFFFF00", "rect 10,20 111,61 r=30,30 w=1 #FF000000 solid"}},
        {skEllipse,
         0,
         {"fillellipse 10,20 111,61 #FFFFFF00", "ellipse 10,20 111,61 w=1 #FF000000 solid"}},
        {skTriangle,
         0,
         {"fillpolygon 110,60 10,60 60,20 110,60 #FFFFFF00",
          "polygon 110,60 10,60 60,20 110,60 w=1 #FF000000 solid"}},
        {skDiamond,
         0,
         {"fillpolygon 60,20 110,40 60,60 10,40 #FFFFFF00", "polygon 60,20 110,40 60,60 10,40 w=1 #FF000000 solid"}},
        {skDiagonal1, 0, {"line 10,60 110,20 w=1 #FF000000 solid"}},
        {skDiagonal2, 0, {"line 10,20 110,60 w=1 #FF000000 solid"}},
    };
    // Frame sides are set, yet a shape draws only fill and outline. Rectangles and ellipses reach
    // one pixel past the right and bottom edges (111, 61). Curve 0 gives radius 10 and curve 3
    // gives radius 30. Polygons repeat their first point to close, and the triangle's apex is at
    // the top centre, 60,20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        TpgnShapeView shape(nullptr);
        shape.SetBounds(10, 20, 100, 40);
        shape.SetColor(0xFFFFFF00);
        shape.SetShape(c.Kind);
        shape.SetCurve(c.Curve);
        shape.Frame()->SetTyp(kAllSides); // a shape draws no sides
        EXPECT_EQ(drawn(shape), c.Expected);
    }
}

TEST(ShapeDrawing, OutlineTakesTheFrameColourWidthAndStyle)
{
    struct Case
    {
        TpgnFrameStyle Style;
        QString Outline;
    };
    const Case cases[] = {
        {fsDouble, "rect 20,40 221,121 w=3 #FFFF0000 solid"},
        {fsDash, "rect 20,40 221,121 w=3 #FFFF0000 dash"},
        {fsSquare, "rect 20,40 221,121 w=3 #FFFF0000 square"},
    };
    // At scale 2 the bounds become 20,40 to 221,121 and width 1.5 becomes 3. fsDouble outlines as
    // solid, while the other styles keep their dash.
    for (const Case& c : cases) {
        TpgnShapeView shape(nullptr);
        shape.SetBounds(10, 20, 100, 40);
        shape.Frame()->SetColor(kRed);
        shape.Frame()->SetWidth(1.5);
        shape.Frame()->SetStyle(c.Style);
        // No background colour: the fill is transparent black.
        EXPECT_EQ(drawn(shape, 2, 2), QStringList({"fillrect 20,40 221,121 #00000000", c.Outline}));
    }
}

// ---- stored rules ----

class ViewStoring : public ::testing::Test
{
protected:
    // Pins point decimals so that floats such as 2.5 are written the same under any locale.
    rtl::ScopedFormatSettings FPin{testsupport::pointSettings()};
    TpgnXMLSerializer FSerializer{nullptr};
};

TEST_F(ViewStoring, FrameLinesAreWrittenOnlyWhereTheyDifferFromTheFrame)
{
    struct Case
    {
        const char* Name;
        std::function<void(TpgnFrame&)> Change;
        QString Expected;
    };
    const Case cases[] = {
        {"untouched", [](TpgnFrame&) {}, ""},
        {"top line opaque red", [](TpgnFrame& f) { f.TopLine()->SetColor(kRed); },
         R"( Frame.TopLine.Color="-65536")"},
        {"frame red recolours every side", [](TpgnFrame& f) { f.SetColor(kRed); }, R"( Frame.Color="-65536")"},
        {"frame red, one side black",
         [](TpgnFrame& f) {
             f.SetColor(kRed);
             f.BottomLine()->SetColor(kBlack);
         },
         R"( Frame.Color="-65536" Frame.BottomLine.Color="-16777216")"},
        {"side red, then frame red", [](TpgnFrame& f) {
             f.TopLine()->SetColor(kRed);
             f.SetColor(kRed);
         },
         R"( Frame.Color="-65536")"},
        {"every frame-wide value",
         [](TpgnFrame& f) {
             f.SetDropShadow(true);
             f.SetShadowColor(kBlue);
             f.SetShadowWidth(2.5);
             f.SetStyle(fsDot);
             f.SetTyp({ftLeft, ftBottom});
             f.SetWidth(2);
             f.RightLine()->SetStyle(fsDouble);
             f.LeftLine()->SetWidth(0.5);
         },
         R"( Frame.DropShadow="True" Frame.ShadowColor="-16776961" Frame.ShadowWidth="2.5" Frame.Style="fsDot")"
         R"( Frame.Typ="9" Frame.Width="2" Frame.LeftLine.Width="0.5" Frame.RightLine.Style="fsDouble")"},
        {"widths compared exactly", [](TpgnFrame& f) { f.TopLine()->SetWidth(1.00000001); },
         R"( Frame.TopLine.Width="1.00000001")"},
    };
    // The frame is written with the Frame. prefix: frame-wide values first, then only the sides
    // whose value differs from the frame's. Setting the frame colour after a side colour therefore
    // absorbs that side. Widths compare exactly, so 1.00000001 is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnFrame frame;
        c.Change(frame);
        const QString text = FSerializer.ObjToXML(&frame, QStringLiteral("Frame."));
        EXPECT_EQ(text, c.Expected);

        // Read back in order, the frame-wide values come before the sides that differ from them.
        TpgnFrame back;
        // The prefix is stripped before reading. Reading in order sets the frame-wide colour
        // first, which recolours every side, and then the differing sides, so each side's colour,
        // style and width match the original.
        FSerializer.XMLToObj(text.mid(0).replace(QStringLiteral("Frame."), QString()), &back);
        EXPECT_EQ(FSerializer.ObjToXML(&back, QStringLiteral("Frame.")), text);
        for (auto line : {&TpgnFrame::LeftLine, &TpgnFrame::TopLine, &TpgnFrame::RightLine, &TpgnFrame::BottomLine}) {
            EXPECT_EQ((back.*line)()->Color(), (frame.*line)()->Color());
            EXPECT_EQ((back.*line)()->Style(), (frame.*line)()->Style());
            EXPECT_EQ((back.*line)()->Width(), (frame.*line)()->Width());
        }
    }
}

TEST_F(ViewStoring, WhatEveryViewPublishes)
{
    const QSet<QString> everyView{"Left",       "Top",         "Width",        "Height",       "Align",
                                  "Printable",  "ShiftMode",   "Restrictions", "Visible",      "Hint",
                                  "ShowHint",   "PlainText",   "OnAfterData",  "OnAfterPrint", "OnBeforePrint",
                                  "OnPreviewClick", "OnPreviewDblClick", "Description", "Name", "Tag"};
    const QSet<QString> declared{"Color", "Cursor", "DataField", "DataSet", "DataSetName", "Frame", "TagStr", "URL"};

    // TpgnView publishes exactly everyView. Its declared names, such as Color and Frame, exist on
    // the class but are not published there, while the shape view publishes several of them.
    EXPECT_EQ(viewPublishedNames(TpgnView::staticClassInfo()), everyView);
    for (const QString& name : declared)
        EXPECT_NE(TpgnView::staticClassInfo().FindDeclared(name), nullptr) << name.toStdString();
    const QSet<QString> stretchOwn{"StretchMode"};
    EXPECT_EQ(viewPublishedNames(TpgnStretcheable::staticClassInfo()), everyView + stretchOwn);
    const QSet<QString> shapeOwn{"Color", "Cursor", "Curve", "Frame", "Shape", "TagStr", "URL"};
    EXPECT_EQ(viewPublishedNames(TpgnShapeView::staticClassInfo()), everyView + shapeOwn);
    // Script events are procedure names; the designer finds their editor by the type name.
    EXPECT_EQ(TpgnView::staticClassInfo().FindProperty("OnBeforePrint")->TypeName, "TpgnNotifyEvent");
    EXPECT_EQ(TpgnView::staticClassInfo().FindProperty("OnPreviewClick")->TypeName, "TpgnPreviewClickEvent");
}

TEST_F(ViewStoring, ShapeDefaultsWriteNothingAndChangesReadBack)
{
    TpgnShapeView shape(nullptr);
    // A default shape writes only its bounds, and a changed side colour adds only that side.
    EXPECT_EQ(FSerializer.ObjToXML(&shape), R"( Left="0" Top="0" Width="0" Height="0")");
    TpgnShapeView red(nullptr);
    red.Frame()->TopLine()->SetColor(kRed);
    EXPECT_EQ(FSerializer.ObjToXML(&red), R"( Left="0" Top="0" Width="0" Height="0" Frame.TopLine.Color="-65536")");

    shape.SetBounds(1, 2, 30, 40);
    shape.SetAlign(baClient);
    shape.SetPrintable(false);
    shape.SetShiftMode(smWhenOverlapped);
    shape.SetRestrictions({rfDontMove});
    shape.SetVisible(false);
    shape.SetHint(QStringLiteral("a \"hint\""));
    shape.SetShowHint(true);
    shape.SetPlainText(true);
    shape.SetOnBeforePrint(QStringLiteral("ShapeBefore"));
    shape.SetOnAfterData(QStringLiteral("ShapeData"));
    shape.SetOnAfterPrint(QStringLiteral("ShapeAfter"));
    shape.SetOnPreviewClick(QStringLiteral("ShapeClick"));
    shape.SetOnPreviewDblClick(QStringLiteral("ShapeDbl"));
    shape.SetColor(kWhite);
    shape.SetCursor(-21);
    shape.SetCurve(2);
    shape.SetShape(skDiamond);
    shape.SetTagStr(QStringLiteral("[Tag]"));
    shape.SetURL(QStringLiteral("http://x/?a=1&b=2"));
    shape.Frame()->SetTyp(kAllSides);
    // Enums are written by name, sets as numbers, booleans as True or False and colours as signed
    // integers, so white is -1. Quotes and ampersands become numeric entities.
    const QString text = FSerializer.ObjToXML(&shape);
    for (const char* attribute :
         {R"( Align="baClient")", R"( Printable="False")", R"( ShiftMode="smWhenOverlapped")", R"( Restrictions="4")",
          R"( Visible="False")", R"( Hint="a &#34;hint&#34;")", R"( ShowHint="True")", R"( PlainText="True")",
          R"( OnBeforePrint="ShapeBefore")", R"( OnAfterData="ShapeData")", R"( OnAfterPrint="ShapeAfter")",
          R"( OnPreviewClick="ShapeClick")", R"( OnPreviewDblClick="ShapeDbl")", R"( Color="-1")",
          R"( Cursor="-21")", R"( Curve="2")", R"( Shape="skDiamond")", R"( TagStr="[Tag]")",
          R"( URL="http://x/?a=1&#38;b=2")", R"( Frame.Typ="15")"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(attribute))) << attribute << "\n" << text.toStdString();

    TpgnShapeView back(nullptr);
    // Reading back reports no errors and writes the identical text, with the event names and shift
    // mode restored.
    FSerializer.XMLToObj(text, &back);
    EXPECT_EQ(FSerializer.Errors().Count(), 0);
    EXPECT_EQ(FSerializer.ObjToXML(&back), text);
    EXPECT_EQ(back.OnPreviewDblClick(), QStringLiteral("ShapeDbl"));
    EXPECT_EQ(back.ShiftMode(), smWhenOverlapped);
}

TEST(ViewRecords, DefaultsAndAssign)
{
    TpgnView view(nullptr);
    // A plain view carries csDefaultDiff and csPreviewVisible and defaults to shift mode always,
    // printable, a shadow 4 wide and black sides 1 wide. The shape view below lacks csDefaultDiff.
    EXPECT_TRUE(view.pgComponentStyle().Contains(csDefaultDiff));
    EXPECT_TRUE(view.pgComponentStyle().Contains(csPreviewVisible));
    EXPECT_EQ(view.ShiftMode(), smAlways);
    EXPECT_TRUE(view.Printable());
    EXPECT_EQ(view.Frame()->ShadowWidth(), 4);
    EXPECT_EQ(view.Frame()->Color(), kBlack);
    EXPECT_EQ(view.Frame()->TopLine()->Width(), 1);

    TpgnShapeView shape(nullptr);
    EXPECT_FALSE(shape.pgComponentStyle().Contains(csDefaultDiff));
    EXPECT_EQ(shape.GetDescription(), pgnResources().Get(QStringLiteral("obShape")));

    TpgnStretcheable stretch(nullptr);
    // CalcHeight returns the height as set, with draw part 0, no next data part and no stretching.
    stretch.SetHeight(33);
    EXPECT_EQ(stretch.CalcHeight(), 33);
    EXPECT_EQ(stretch.DrawPart(), 0);
    EXPECT_FALSE(stretch.HasNextDataPart());
    EXPECT_EQ(stretch.StretchMode(), smDontStretch);

    // A frame copies everything, its sides included; setting the view's frame assigns it.
    TpgnFrame source;
    source.SetColor(kRed);
    source.SetDropShadow(true);
    source.SetShadowColor(kBlue);
    source.SetShadowWidth(6);
    source.SetStyle(fsDot);
    source.SetTyp({ftTop});
    source.SetWidth(3);
    source.LeftLine()->SetColor(kBlue);
    // SetFrame copies the source into the view's own frame, whose sides still point back to that
    // frame, with every value and side colour carried over.
    view.SetFrame(&source);
    TpgnXMLSerializer s(nullptr);
    EXPECT_EQ(s.ObjToXML(view.Frame()), s.ObjToXML(&source));
    EXPECT_EQ(view.Frame()->LeftLine()->Color(), kBlue);
    EXPECT_EQ(view.Frame()->LeftLine()->Frame(), view.Frame());

    // The highlight copies font, colour and condition, never Active.
    TpgnHighlight h;
    // A new highlight's font defaults to Arial, size 10, in red.
    EXPECT_EQ(h.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(h.Font()->Size(), 10.0f);
    EXPECT_EQ(h.Font()->Color(), kRed);
    TpgnHighlight other;
    other.SetActive(true);
    other.SetColor(kBlue);
    other.SetCondition(QStringLiteral("Value > 0"));
    other.Font()->SetSize(14);
    // Assign takes colour, condition and font size but leaves Active false even though the source
    // is active.
    h.Assign(&other);
    EXPECT_FALSE(h.Active());
    EXPECT_EQ(h.Color(), kBlue);
    EXPECT_EQ(h.Condition(), QStringLiteral("Value > 0"));
    EXPECT_EQ(h.Font()->Size(), 14.0f);

    TpgnFormat f;
    TpgnFormat g;
    g.SetDecimalSeparator(QStringLiteral(","));
    g.SetThousandSeparator(QStringLiteral("."));
    g.SetFormatStr(QStringLiteral("%2.2f"));
    g.SetKind(fkNumeric);
    // Assign copies both separators, the format string and the kind, so both objects write the
    // same text.
    f.Assign(&g);
    EXPECT_EQ(s.ObjToXML(&f), s.ObjToXML(&g));
    EXPECT_EQ(s.ObjToXML(&f), R"( DecimalSeparator="," ThousandSeparator="." FormatStr="%2.2f" Kind="fkNumeric")");

    // Another class raises and changes nothing.
    EXPECT_FALSE(testsupport::raised([&] { h.Assign(&f); }).isEmpty());
    EXPECT_FALSE(testsupport::raised([&] { f.Assign(&h); }).isEmpty());
    EXPECT_FALSE(testsupport::raised([&] { source.Assign(&h); }).isEmpty());
    EXPECT_FALSE(testsupport::raised([&] { source.TopLine()->Assign(&source); }).isEmpty());
    EXPECT_EQ(source.Color(), kRed);
}

TEST(ViewRecords, DesignerFlagsGiveTheShapeKind)
{
    const std::pair<int, TpgnShapeKind> table[] = {
        {0, skRectangle}, {2, skEllipse}, {6, skDiagonal2}, {7, skRectangle}, {-1, skRectangle}, {65535, skRectangle},
    };
    // The flags pick the kind: 0, 2 and 6 give rectangle, ellipse and diagonal 2, while 7, -1 and
    // 65535 fall back to rectangle.
    for (const auto& [flags, kind] : table) {
        TTestReport report(nullptr);
        // DesignCreate builds the given class for the report and marks the result as designing.
        TpgnComponent* made = TpgnComponent::DesignCreate(TpgnShapeView::staticClassInfo(), &report, flags);
        auto* shape = dynamic_cast<TpgnShapeView*>(made);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->Shape(), kind) << flags;
        EXPECT_TRUE(shape->IsDesigning());
    }
}

// ---- property differences ----

class ViewDifferences : public ::testing::Test
{
protected:
    ViewDifferences()
    {
        FTemplate.SetBounds(10, 20, 100, 50);
        FPrinted.SetBounds(10, 20, 100, 50);
    }
    rtl::ScopedFormatSettings FPin{testsupport::pointSettings()};
    TpgnShapeView FTemplate{nullptr};
    TpgnShapeView FPrinted{nullptr};
};

TEST_F(ViewDifferences, TextsInTheirOrder)
{
    struct Case
    {
        const char* Name;
        std::function<void(TpgnShapeView& Template, TpgnShapeView& Printed)> Change;
        QString Expected;
    };
    const Case cases[] = {
        {"nothing differs", [](TpgnShapeView&, TpgnShapeView&) {}, ""},
        {"top line opaque red",
         [](TpgnShapeView&, TpgnShapeView& p) { p.Frame()->TopLine()->SetColor(kRed); },
         R"( Frame.TopLine.Color="-65536")"},
        {"frame colour changed: sides that follow it are not written",
         [](TpgnShapeView&, TpgnShapeView& p) { p.Frame()->SetColor(kRed); }, R"( Frame.Color="-65536")"},
        {"frame colour changed, one side differs from the new colour",
         [](TpgnShapeView&, TpgnShapeView& p) {
             p.Frame()->SetColor(kRed);
             p.Frame()->RightLine()->SetColor(kBlue);
         },
         R"( Frame.Color="-65536" Frame.RightLine.Color="-16776961")"},
        {"frame colour unchanged: sides compare with the template's sides",
         [](TpgnShapeView& t, TpgnShapeView& p) {
             t.Frame()->LeftLine()->SetColor(kBlue);
             p.Frame()->LeftLine()->SetColor(kBlue);
             p.Frame()->BottomLine()->SetColor(kBlue);
         },
         R"( Frame.BottomLine.Color="-16776961")"},
        {"frame width changed, one side kept",
         [](TpgnShapeView&, TpgnShapeView& p) {
             p.Frame()->SetWidth(2);
             p.Frame()->LeftLine()->SetWidth(1);
         },
         R"( Frame.Width="2" Frame.LeftLine.Width="1")"},
        {"side widths within 0.0001 of the template",
         [](TpgnShapeView&, TpgnShapeView& p) {
             p.Frame()->LeftLine()->SetWidth(1.0001);
             p.Frame()->TopLine()->SetWidth(1.00011);
         },
         R"( Frame.TopLine.Width="1.00011")"},
        {"frame style changed, one side dashed",
         [](TpgnShapeView&, TpgnShapeView& p) {
             p.Frame()->SetStyle(fsDouble);
             p.Frame()->TopLine()->SetStyle(fsDash);
         },
         R"( Frame.Style="5" Frame.TopLine.Style="1")"},
        {"every attribute of the view, generic part first",
         [](TpgnShapeView&, TpgnShapeView& p) {
             p.SetLeft(15);
             p.SetHint(QStringLiteral("<h>"));
             p.SetURL(QStringLiteral("u&v"));
             p.SetTagStr(QStringLiteral("say \"x\""));
             p.SetPrintable(false);
             p.SetCursor(3);
             p.Frame()->SetWidth(1.5);
             p.Frame()->SetTyp({ftLeft, ftTop});
             p.Frame()->SetStyle(fsDot);
             p.Frame()->SetShadowWidth(4.00005);
             p.Frame()->SetShadowColor(kRed);
             p.Frame()->SetDropShadow(true);
             p.Frame()->SetColor(0);
             p.SetColor(kWhite);
             p.SetAlign(baWidth);
         },
         R"( l="15" Align="4" Color="-1" Frame.Color="0" Frame.DropShadow="1" Frame.ShadowColor="-65536")"
         R"( Frame.Style="2" Frame.Typ="5" Frame.Width="1.5" Cursor="3" Printable="0" TagStr="say &#34;x&#34;")"
         R"( URL="u&#38;v" Hint="&#60;h&#62;")"},
        {"shadow width more than 0.0001 apart",
         [](TpgnShapeView&, TpgnShapeView& p) { p.Frame()->SetShadowWidth(4.25); },
         R"( Frame.ShadowWidth="4.25")"},
        {"shape kind", [](TpgnShapeView&, TpgnShapeView& p) { p.SetShape(skEllipse); }, R"( Shape="2")"},
        {"curve is no difference", [](TpgnShapeView&, TpgnShapeView& p) { p.SetCurve(5); }, ""},
    };
    // Diff writes what printed view p changes against template t, in a fixed order: bounds as l,
    // align, colours, frame values, cursor, printable, tag, URL, hint. Enums and booleans are
    // written as numbers, and widths count only when more than 0.0001 apart. A side is compared
    // with the new frame value when that value changed, and otherwise with the template's side.
    // Curve never counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnShapeView t(nullptr);
        TpgnShapeView p(nullptr);
        c.Change(t, p);
        EXPECT_EQ(p.Diff(&t), c.Expected);
    }
}

TEST_F(ViewDifferences, FloatsTakeTheUsersDecimalSeparator)
{
    // Diff formats floats with the current decimal separator, so under comma settings 2.5 is
    // written 2,5.
    rtl::ScopedFormatSettings comma(testsupport::commaSettings());
    FPrinted.Frame()->SetWidth(2.5);
    FPrinted.Frame()->TopLine()->SetWidth(0.75);
    EXPECT_EQ(FPrinted.Diff(&FTemplate), R"( Frame.Width="2,5" Frame.TopLine.Width="0,75")");
}

TEST_F(ViewDifferences, AppliedToACopyOfTheTemplateTheyGiveThePrintedObject)
{
    FTemplate.Frame()->SetTyp(kAllSides);
    FTemplate.Frame()->LeftLine()->SetColor(kBlue);
    FPrinted.Frame()->SetTyp(kAllSides);
    FPrinted.Frame()->SetColor(kRed);
    FPrinted.Frame()->SetWidth(2);
    FPrinted.Frame()->BottomLine()->SetStyle(fsDouble);
    FPrinted.Frame()->TopLine()->SetWidth(3);
    FPrinted.SetPrintable(false);
    FPrinted.SetAlign(baRight);

    TpgnShapeView copy(nullptr);
    TpgnXMLSerializer s(nullptr);
    // Reading the Diff text onto a copy of the template yields the printed view exactly, so the
    // diff covers all of these changes.
    copy.Assign(&FTemplate);
    s.XMLToObj(FPrinted.Diff(&FTemplate), &copy);
    EXPECT_EQ(s.Errors().Count(), 0);
    EXPECT_EQ(s.ObjToXML(&copy), s.ObjToXML(&FPrinted));
}

// ---- printing: bracket expansion ----

TEST(ViewPrinting, BracketsInTagStrAndURLAreExpandedUntilAfterPrint)
{
    TCalcReport report;
    report.Values = {{"Name", rtl::Variant(QStringLiteral("Smith"))},
                     {"Id", rtl::Variant(42)},
                     {"a[1]", rtl::Variant(QStringLiteral("[x]"))},
                     {"'x]y'", rtl::Variant(QStringLiteral("q"))},
                     {"Nothing", rtl::Variant::null()}};
    auto* view = new TpgnView(&report);
    struct Case
    {
        QString Before;
        QString After;
    };
    const Case cases[] = {
        {"Customer [Name]", "Customer Smith"},
        {"[Name][Id]", "Smith42"},
        {"[a[1]] and [Id]", "[x] and 42"}, // nested brackets; a value is not expanded again
        {"['x]y']!", "q!"},                // brackets inside quotes do not count
        {"<[Nothing]>", "<>"},             // Null is the empty text
        {"open [Name", "open [Name"},      // never closed: left alone
        {"", ""},
    };
    // BeforePrint hands the view to the report as Self. GetData replaces each closed bracket in
    // TagStr and URL with Calc of its contents, and AfterPrint restores both texts. Nested
    // brackets pass their inner text as one expression (a[1]). Brackets inside quotes are ignored,
    // values are not expanded again, Null becomes empty and an unclosed bracket stays as typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Before.toStdString());
        view->SetTagStr(c.Before);
        view->SetURL(QStringLiteral("http://h/?id=[Id]"));
        view->BeforePrint();
        EXPECT_EQ(report.Self, view);
        view->GetData();
        EXPECT_EQ(view->TagStr(), c.After);
        EXPECT_EQ(view->URL(), QStringLiteral("http://h/?id=42"));
        view->AfterPrint();
        EXPECT_EQ(view->TagStr(), c.Before);
        EXPECT_EQ(view->URL(), QStringLiteral("http://h/?id=[Id]"));
    }

    // Texts without a bracket are not evaluated; the hint never is.
    report.Asked.clear();
    view->SetTagStr(QStringLiteral("plain"));
    view->SetURL(QString());
    view->SetHint(QStringLiteral("[Name]"));
    view->BeforePrint();
    view->GetData();
    EXPECT_TRUE(report.Asked.isEmpty());
    EXPECT_EQ(view->Hint(), QStringLiteral("[Name]"));
    view->AfterPrint();
}

TEST(ViewPrinting, EvaluationErrorsPropagate)
{
    TCalcReport report;
    report.Values = {{"Id", rtl::Variant(7)}};
    auto* view = new TpgnView(&report);
    // Id evaluates, but Missing raises out of GetData; AfterPrint still restores the original
    // text.
    view->SetTagStr(QStringLiteral("[Id] [Missing]"));
    view->BeforePrint();
    EXPECT_EQ(testsupport::raised([&] { view->GetData(); }), "Exception: Undeclared identifier: 'Missing'");
    view->AfterPrint();
    EXPECT_EQ(view->TagStr(), QStringLiteral("[Id] [Missing]"));

    view->SetTagStr(QString());
    view->SetURL(QStringLiteral("[Bad]"));
    view->BeforePrint();
    EXPECT_EQ(testsupport::raised([&] { view->GetData(); }), "Exception: Undeclared identifier: 'Bad'");
    view->AfterPrint();

    // Bounds are restored by the base.
    view->SetBounds(1, 2, 3, 4);
    view->BeforePrint();
    view->SetBounds(5, 6, 7, 8);
    // AfterPrint puts back the bounds saved by BeforePrint, discarding the change made in between.
    view->AfterPrint();
    EXPECT_EQ(view->Left(), 1);
    EXPECT_EQ(view->Height(), 4);
}

TEST(ViewPrinting, WithoutAReportTextsStay)
{
    // With no report nothing is evaluated and nothing raises.
    TpgnView view(nullptr);
    view.SetTagStr(QStringLiteral("[Name]"));
    view.BeforePrint();
    view.GetData();
    EXPECT_EQ(view.TagStr(), QStringLiteral("[Name]"));
    view.AfterPrint();
}

// ---- data binding ----

TEST(ViewData, BindingByObjectAndByName)
{
    pgnResInitialize();
    TTestReport report(nullptr);
    report.UseGlobalList = false;
    auto* orders = new TpgnUserDataSet(&report);
    orders->SetName(QStringLiteral("OrdersDS"));
    orders->SetUserName(QStringLiteral("Orders"));
    // The data set is listed in EnabledDataSets, so the view can find it through its user name.
    report.EnabledDataSets.push_back(orders);
    auto* view = new TpgnView(&report);

    // A data set alone does not make a data field; both the set and a field name are needed.
    EXPECT_FALSE(view->IsDataField());
    view->SetDataSet(orders);
    EXPECT_EQ(view->DataSetName(), QStringLiteral("Orders"));
    EXPECT_FALSE(view->IsDataField());
    view->SetDataField(QStringLiteral("Total"));
    EXPECT_TRUE(view->IsDataField());

    // The name follows the data set's user name while it is bound.
    orders->SetUserName(QStringLiteral("Sales"));
    EXPECT_EQ(view->DataSetName(), QStringLiteral("Sales"));

    view->SetDataSet(nullptr);
    EXPECT_EQ(view->DataSetName(), QString());
    // Lookup by name matches the user name without case. An unknown name leaves the view unbound
    // but keeps the text.
    view->SetDataSetName(QStringLiteral("sales"));
    EXPECT_EQ(view->DataSet(), orders);
    view->SetDataSetName(QStringLiteral("Unknown"));
    EXPECT_EQ(view->DataSet(), nullptr);
    EXPECT_EQ(view->DataSetName(), QStringLiteral("Unknown"));

    // A bound data set that goes leaves the view unbound.
    view->SetDataSet(orders);
    report.EnabledDataSets.clear();
    // Deleting the bound data set clears both the view's link and its data field status. The name
    // stays as last known, Sales.
    delete orders;
    EXPECT_EQ(view->DataSet(), nullptr);
    EXPECT_FALSE(view->IsDataField());
    EXPECT_EQ(view->DataSetName(), QStringLiteral("Sales"));
}

} // namespace
