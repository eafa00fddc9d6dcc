// Lines: straight lines as one frame side, diagonals, arrow heads (exact polygons), the kinds the
// designer creates, what a line publishes and stores, and a few pixels.

#include "model/pgnClassLine.h"
#include "model/pgnRes.h"

#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

using testsupport::RecordingCanvas;

// Opaque red; several cases expect it back as #FFFF0000 in both the line and the head.
constexpr TAlphaColor kLineRed = 0xFFFF0000;
// A QRgb rather than a TAlphaColor, so it compares directly with QImage::pixel.
constexpr QRgb kLineWhite = 0xFFFFFFFF;

// Draws Line on a canvas that records each call, with the same scale on both axes and no offset,
// and returns the recorded calls in order.
QStringList drawnLine(TpgnLineView& Line, double Scale = 1)
{
    RecordingCanvas canvas;
    Line.Draw(canvas, Scale, Scale, 0, 0);
    return canvas.log();
}

} // namespace

TEST(LineDrawing, LinesAndArrowHeadsAtExactCoordinates)
{
    // Each case sets bounds, applies Setup, draws at Scale and compares the whole log, so an extra
    // or missing call fails too.
    struct Case
    {
        const char* Name;
        double Left, Top, Width, Height;
        // Runs after SetBounds, so the flags and frame settings it changes are the last ones
        // before Draw.
        std::function<void(TpgnLineView&)> Setup;
        double Scale;
        QStringList Expected;
    };
    // Open heads are 20 long and 5 to either side by default: an end arrow at tip 100,0 gets its
    // base corners at 80,-5 and 80,5, and the polygon closes back on the tip.
    const Case cases[] = {
        {"a wide line is the top side; its end arrow points right", 0, 0, 100, 3,
         [](TpgnLineView& l) { l.SetArrowEnd(true); }, 1,
         {"line 0.5,0.5 100.5,0.5 w=1 #FF000000 solid", "polygon 100,0 80,-5 80,5 100,0 w=1 #FF000000 solid"}},
        {"the start arrow points left", 10, 20, 100, 0, [](TpgnLineView& l) { l.SetArrowStart(true); }, 1,
         {"line 10.5,20.5 110.5,20.5 w=1 #FF000000 solid", "polygon 10,20 30,15 30,25 10,20 w=1 #FF000000 solid"}},
        {"a high line is the left side; arrows at both ends", 10, 20, 3, 100,
         [](TpgnLineView& l) {
             l.SetArrowStart(true);
             l.SetArrowEnd(true);
         },
         1,
         {"line 10.5,20.5 10.5,120.5 w=1 #FF000000 solid", "polygon 10,20 5,40 15,40 10,20 w=1 #FF000000 solid",
          "polygon 10,120 5,100 15,100 10,120 w=1 #FF000000 solid"}},
        {"a solid head is filled in the frame's colour and not outlined", 0, 0, 100, 0,
         [](TpgnLineView& l) {
             l.SetArrowEnd(true);
             l.SetArrowSolid(true);
             l.Frame()->SetColor(kLineRed);
         },
         1, {"line 0.5,0.5 100.5,0.5 w=1 #FFFF0000 solid", "fillpolygon 100,0 80,-5 80,5 100,0 #FFFF0000"}},
        {"length and width scale with ScaleX; the side follows the frame's rules", 0, 0, 100, 0,
         [](TpgnLineView& l) { l.SetArrowEnd(true); }, 2,
         {"line -1,0 201,0 w=2 #FF000000 solid", "polygon 200,0 160,-10 160,10 200,0 w=2 #FF000000 solid"}},
        {"a dashed side is one pixel thick and the open head takes its stroke", 0, 0, 100, 0,
         [](TpgnLineView& l) {
             l.SetArrowEnd(true);
             l.Frame()->SetStyle(fsDash);
             l.Frame()->SetWidth(3);
         },
         1, {"line 0.5,0.5 100.5,0.5 w=1 #FF000000 dash", "polygon 100,0 80,-5 80,5 100,0 w=1 #FF000000 dash"}},
        {"a diagonal with an end arrow", 10, 20, 100, 50,
         [](TpgnLineView& l) {
             // Worked head: the direction 100,50 has unit 0.894,0.447, so the base lies 20 back at
             // 92.1,61.1; plus or minus 5 across is 94,57 and 90,66 after rounding.
             l.SetDiagonal(true);
             l.SetArrowEnd(true);
             l.Frame()->SetColor(kLineRed);
             l.Frame()->SetWidth(2);
             l.Frame()->SetStyle(fsDash);
         },
         1, {"line 10,20 110,70 w=2 #FFFF0000 dash", "polygon 110,70 94,57 90,66 110,70 w=2 #FFFF0000 dash"}},
        {"a diagonal with a solid start arrow", 10, 20, 100, 50,
         [](TpgnLineView& l) {
             l.SetDiagonal(true);
             l.SetArrowStart(true);
             l.SetArrowSolid(true);
         },
         1, {"line 10,20 110,70 w=1 #FF000000 solid", "fillpolygon 10,20 30,24 26,33 10,20 #FF000000"}},
        {"a negative height turns the diagonal", 10, 70, 100, -50,
         [](TpgnLineView& l) {
             l.SetDiagonal(true);
             l.SetArrowEnd(true);
         },
         1, {"line 10,70 110,20 w=1 #FF000000 solid", "polygon 110,20 90,24 94,33 110,20 w=1 #FF000000 solid"}},
        {"an arrow longer than its line keeps its length beyond the start", 0, 0, 12, 5,
         [](TpgnLineView& l) {
             // A 13-pixel line with a 20-pixel head: the base at 12-18.5, 5-7.7 = -6.5,-2.7 lies
             // behind the start, and its corners round to -5,-7 and -8,2.
             l.SetDiagonal(true);
             l.SetArrowEnd(true);
         },
         1, {"line 0,0 12,5 w=1 #FF000000 solid", "polygon 12,5 -5,-7 -8,2 12,5 w=1 #FF000000 solid"}},
        {"eight pixels across count as vertical: an upright head", 10, 20, 8, 100,
         [](TpgnLineView& l) {
             // A diagonal 8 wide and 100 high gets the head of a vertical line: 18,120 with
             // corners 13,100 and 23,100.
             l.SetDiagonal(true);
             l.SetArrowEnd(true);
         },
         1, {"line 10,20 18,120 w=1 #FF000000 solid", "polygon 18,120 13,100 23,100 18,120 w=1 #FF000000 solid"}},
        {"a double style draws a diagonal solid", 0, 0, 50, 50,
         [](TpgnLineView& l) {
             l.SetDiagonal(true);
             // The log shows the double style replaced by solid.
             l.Frame()->SetStyle(fsDouble);
         },
         1, {"line 0,0 50,50 w=1 #FF000000 solid"}},
        {"no frame colour: neither line nor arrows", 0, 0, 100, 0,
         [](TpgnLineView& l) {
             l.SetArrowEnd(true);
             l.SetArrowSolid(true);
             // A colour of 0 means no frame colour; the expected log is empty.
             l.Frame()->SetColor(0);
         },
         1, {}},
        {"no frame width: neither diagonal nor arrows", 0, 0, 100, 50,
         [](TpgnLineView& l) {
             l.SetDiagonal(true);
             l.SetArrowEnd(true);
             l.Frame()->SetWidth(0);
         },
         1, {}},
    };
    // A fresh view for each case, so no setting leaks from one case into the next.
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the case's name.
        SCOPED_TRACE(c.Name);
        TpgnLineView line(nullptr);
        line.SetBounds(c.Left, c.Top, c.Width, c.Height);
        c.Setup(line);
        EXPECT_EQ(drawnLine(line, c.Scale), c.Expected);
    }
}

// Checks that drawing rewrites the line's state, not only what it paints.
TEST(LineDrawing, AStraightLineBecomesOneFrameSide)
{
    TpgnLineView wide(nullptr);
    wide.SetBounds(10, 20, 100, 3);
    // Sides set before drawing are replaced by the one side that fits the line's shape.
    wide.Frame()->SetTyp({ftLeft, ftBottom});
    drawnLine(wide);
    // Bounds 100 by 3: wider than high, so drawing flattens the line to height 0 and makes it the
    // top side.
    EXPECT_EQ(wide.Height(), 0);
    EXPECT_EQ(wide.Width(), 100);
    EXPECT_EQ(wide.Frame()->Typ(), TpgnFrameTypes{ftTop});

    TpgnLineView high(nullptr);
    // Equal width and height count as high: the width drops to 0 and the line becomes the left
    // side.
    high.SetBounds(10, 20, 3, 3);
    drawnLine(high);
    EXPECT_EQ(high.Width(), 0);
    EXPECT_EQ(high.Height(), 3);
    EXPECT_EQ(high.Frame()->Typ(), TpgnFrameTypes{ftLeft});

    // A diagonal keeps its bounds and its sides.
    TpgnLineView diagonal(nullptr);
    diagonal.SetBounds(10, 20, 100, 3);
    diagonal.SetDiagonal(true);
    drawnLine(diagonal);
    EXPECT_EQ(diagonal.Height(), 3);
    // A diagonal gets no frame side.
    EXPECT_TRUE(diagonal.Frame()->Typ().IsEmpty());
}

TEST(LineDrawing, PixelsOfADiagonalWithASolidHead)
{
    // 130 by 90 holds the whole line from 10,20 to 110,70 with room beyond the tip.
    TBitmap sheet(130, 90);
    sheet.Clear(kLineWhite);
    TpgnLineView line(nullptr);
    line.SetBounds(10, 20, 100, 50);
    line.SetDiagonal(true);
    line.SetArrowEnd(true);
    line.SetArrowSolid(true);
    line.Frame()->SetColor(kLineRed);
    line.Frame()->SetWidth(2);
    // Draws through the bitmap's own canvas, so what is checked is real pixels, not recorded
    // calls.
    line.Draw(sheet.Canvas(), 1, 1, 0, 0);
    const QImage& image = sheet.Image();
    // 98,64 lies between the line and the head's corners near 92,61, inside the filled triangle.
    EXPECT_EQ(image.pixel(98, 64), 0xFFFF0000u); // inside the head
    EXPECT_EQ(image.pixel(60, 45), 0xFFFF0000u); // on the line
    EXPECT_EQ(image.pixel(20, 60), kLineWhite);
    // 120,80 lies past the tip at 110,70 along the line's direction, so it must stay white.
    EXPECT_EQ(image.pixel(120, 80), kLineWhite); // nothing beyond the tip
}

TEST(LineDesign, TheRegistryFlagsGiveTheKind)
{
    struct Case
    {
        int Flags;
        bool Diagonal, ArrowEnd, ArrowStart;
    };
    // Flags 0 give a plain line, 1 to 4 a diagonal with no arrow, an end arrow, a start arrow or
    // both; 5 is expected to give a bare diagonal.
    const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                          {3, true, false, true},   {4, true, true, true},   {5, true, false, false}};
    for (const Case& c : cases) {
        // The unique_ptr owns what DesignCreate returns, so each case frees its object even after
        // a failed assertion.
        std::unique_ptr<TpgnComponent> made(
            TpgnComponent::DesignCreate(TpgnLineView::staticClassInfo(), nullptr, c.Flags));
        auto* line = dynamic_cast<TpgnLineView*>(made.get());
        // ASSERT stops this test if the designer made anything other than a line view.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Diagonal(), c.Diagonal) << c.Flags;
        EXPECT_EQ(line->ArrowEnd(), c.ArrowEnd) << c.Flags;
        EXPECT_EQ(line->ArrowStart(), c.ArrowStart) << c.Flags;
    }
}

TEST(LineDesign, PublishedPropertiesDefaultsAndDifferences)
{
    TpgnLineView line(nullptr);
    // An arrow defaults to 20 long and 5 wide, the same numbers as the head polygons above.
    EXPECT_EQ(line.ArrowLength(), 20);
    EXPECT_EQ(line.ArrowWidth(), 5);
    EXPECT_FALSE(line.ArrowSolid());
    // The line view does not carry csDefaultDiff in its component style.
    EXPECT_FALSE(line.pgComponentStyle().Contains(csDefaultDiff));
    EXPECT_EQ(line.GetDescription(), pgnResources().Get(QStringLiteral("obLine")));

    QStringList names;
    for (const rtl::PropInfo* p : TpgnLineView::staticClassInfo().Properties())
        names << p->Name;
    // These names must be among the published properties; the next list must not be.
    for (const char* n : {"ArrowEnd", "ArrowLength", "ArrowSolid", "ArrowStart", "ArrowWidth", "Frame", "Diagonal",
                          "TagStr", "StretchMode", "Left", "Width"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    for (const char* n : {"Color", "DataField", "URL", "Cursor"})
        EXPECT_FALSE(names.contains(QLatin1String(n))) << n;
    // The base declares the arrows for its descendants without publishing them.
    EXPECT_EQ(rtl::findProperty(TpgnCustomLineView(nullptr), QStringLiteral("ArrowEnd")), nullptr);

    // Property defaults must match the constructor's values (20 and 5); otherwise the line would
    // store values it already has.
    const rtl::PropInfo* length = TpgnLineView::staticClassInfo().FindProperty(QStringLiteral("ArrowLength"));
    const rtl::PropInfo* width = TpgnLineView::staticClassInfo().FindProperty(QStringLiteral("ArrowWidth"));
    ASSERT_TRUE(length && width);
    EXPECT_EQ(length->Default, 20);
    EXPECT_EQ(width->Default, 5);

    // A prepared line stores only the view's differences: its arrows are no difference.
    TpgnLineView prepared(nullptr);
    // A fresh view to compare against; Diff returns the text of the settings in which prepared
    // differs from it.
    TpgnLineView source(nullptr);
    // Arrow, diagonal and arrow-length changes alone are expected to give an empty Diff.
    prepared.SetArrowEnd(true);
    prepared.SetDiagonal(true);
    prepared.SetArrowLength(30);
    EXPECT_EQ(prepared.Diff(&source), QString());
    prepared.Frame()->SetColor(kLineRed);
    // kLineRed read as a signed 32-bit number is -65536, which is how the colour is written.
    EXPECT_EQ(prepared.Diff(&source), QStringLiteral(" Frame.Color=\"-65536\""));
}
