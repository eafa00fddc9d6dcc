// Painting of the design surface and its paper: grids, band outlines and captions, corner and
// script marks, selection handles, feedback frames, recorded as canvas calls, and a few pixels of
// a real grab.

#include "tests/designer/SurfaceFixture.h"

#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassView.h"
#include "platform/Canvas.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <limits>

using testsupport::RecordingCanvas;
using testsupport::SurfaceFixture;

namespace {

// Paints the whole surface once into a recording canvas the size of the surface and returns one
// text entry per canvas call. Each test compares these entries with expected strings, so the order
// of calls within a paint matters.
QStringList painted(SurfaceFixture& F)
{
    RecordingCanvas canvas(nullptr, F.ws->SurfaceWidth(), F.ws->SurfaceHeight());
    F.ws->DoPaint(canvas);
    return canvas.log();
}

// A substring filter, case-sensitive, used to pick entries by colour, pen style or call kind, such
// as every black solid line or every bitmap copy.
QStringList matching(const QStringList& Log, const QString& Text)
{
    return Log.filter(Text);
}

// What painting with the selection adds to painting without it: the handles.
QStringList handles(SurfaceFixture& F)
{
    // A copy of the selection, put back before the second paint so the caller's selection is the
    // same after the call.
    const TpgnObjectList saved = F.selection;
    F.selection.clear();
    const QStringList without = painted(F);
    F.selection = saved;
    const QStringList with = painted(F);
    // Slices with.size() - without.size() entries starting one entry before the end of the
    // unselected log, so the handles are taken to come just before the one final call that both
    // paints share.
    return with.mid(without.size() - 1, with.size() - without.size());
}

// A 400 x 300 page with no margins and no grid, so at scale 1 page coordinates equal surface
// coordinates and the log holds only what the objects draw.
struct SurfacePaintFixture : SurfaceFixture
{
    SurfacePaintFixture()
    {
        ws->SetPageDimensions(400, 300, QMargins(0, 0, 0, 0));
        ws->SetShowGrid(false);
    }
};

} // namespace

TEST(SurfacePainting, HandlesBySizeKindAndSelection)
{
    SurfacePaintFixture f;
    // Memo A has its top-left corner at 10,20 and is 40 x 20, so it ends at 50,40.
    auto* a = f.add<TpgnMemoView>("A", 10, 20, 40, 20);
    auto* b = f.add<TpgnMemoView>("B", 100, 100, 40, 20);
    auto* line = f.add<TpgnLineView>("Line1", 10, 200, 80, 0);
    f.reload();

    f.select({a});
    QStringList h = handles(f);
    // Each handle is drawn as one horizontal line per pixel row. The first is centred on 10,20: x
    // runs from 10 - 2 = 8 to 13, and the rows are 18 to 22, each drawn through the pixel centre
    // at .5.
    ASSERT_EQ(h.size(), 8 * 5) << "eight black 5 x 5 handles";
    EXPECT_EQ(h.mid(0, 5), (QStringList{"line 8,18.5 13,18.5 w=1 #FF000000 solid", "line 8,19.5 13,19.5 w=1 #FF000000 solid",
                                        "line 8,20.5 13,20.5 w=1 #FF000000 solid", "line 8,21.5 13,21.5 w=1 #FF000000 solid",
                                        "line 8,22.5 13,22.5 w=1 #FF000000 solid"}));
    // With a single object selected, no handle uses the teal colour.
    EXPECT_TRUE(matching(h, "#FF008080").isEmpty());

    // At scale 2 the corner moves to 20,40. With 7-pixel handles the first line runs from x 20 - 3
    // = 17 to 24 on row 37, drawn at 37.5.
    f.ws->SetScale(2);
    EXPECT_EQ(handles(f).size(), 8 * 7) << "7 x 7 above 1.7";
    EXPECT_EQ(handles(f).front(), "line 17,37.5 24,37.5 w=1 #FF000000 solid");
    f.ws->SetScale(0.5);
    EXPECT_EQ(handles(f).size(), 8 * 3) << "3 x 3 below 0.7";
    f.ws->SetScale(1);

    // With two objects selected, each shows only its four corner handles: 2 × 4 × 5 entries.
    f.select({a, b});
    h = handles(f);
    EXPECT_EQ(h.size(), 2 * 4 * 5) << "four corners each";
    EXPECT_EQ(matching(h, "#FF008080").size(), 5) << "the scale handle of the right-bottom object is teal";
    // B spans 100,100 to 140,120. Its right-bottom handle starts at 140 - 2 = 138 on row 120 - 2 =
    // 118.
    EXPECT_EQ(matching(h, "#FF008080").front(), "line 138,118.5 143,118.5 w=1 #FF008080 solid");

    f.select({line});
    // A line with zero height gets one handle at each end, so two handles of five rows each.
    EXPECT_EQ(handles(f).size(), 2 * 5) << "a line shows its two ends";
}

TEST(SurfacePainting, CornerMarksUnlessFramedOnAllSidesOrOnADataPage)
{
    SurfacePaintFixture f;
    auto* memo = f.add<TpgnMemoView>("A", 10, 20, 40, 20);
    f.reload();
    // Every black solid line here is a corner mark, two ticks per corner on the .5 centres of the
    // box edges 10, 50, 20 and 40. The top-left vertical tick runs from 23.5 up to 20.5, and the
    // horizontal tick from 10.5 to 14.5.
    const QStringList marks = matching(painted(f), "#FF000000 solid");
    EXPECT_EQ(marks, (QStringList{"line 10.5,23.5 10.5,20.5 w=1 #FF000000 solid", "line 10.5,20.5 14.5,20.5 w=1 #FF000000 solid",
                                  "line 10.5,37.5 10.5,40.5 w=1 #FF000000 solid", "line 10.5,40.5 14.5,40.5 w=1 #FF000000 solid",
                                  "line 47.5,20.5 50.5,20.5 w=1 #FF000000 solid", "line 50.5,20.5 50.5,24.5 w=1 #FF000000 solid",
                                  "line 47.5,40.5 50.5,40.5 w=1 #FF000000 solid", "line 50.5,40.5 50.5,36.5 w=1 #FF000000 solid"}));

    // With a frame on only three sides, the corner marks are still drawn.
    memo->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftTop, ftRight});
    EXPECT_EQ(matching(painted(f), "line 10.5,23.5 10.5,20.5").size(), 1) << "three sides still show marks";
    memo->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftTop, ftRight, ftBottom});
    // A frame on all four sides removes the marks.
    EXPECT_TRUE(matching(painted(f), "line 10.5,23.5 10.5,20.5").isEmpty());

    memo->Frame()->SetTyp(TpgnFrameTypes());
    // Turning edges off removes the marks even for an unframed box.
    f.ws->SetShowEdges(false);
    EXPECT_TRUE(matching(painted(f), "line 10.5,23.5 10.5,20.5").isEmpty());
}

TEST(SurfacePainting, BandOutlineCaptionStripAndScriptMarks)
{
    SurfacePaintFixture f;
    f.ws->SetShowBandCaptions(true); // 18.89765 on the centimetre grid
    // A data band at y 40, 30 high. It is laid out to the page's width before it is painted.
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 40, 300, 30);
    auto* memo = f.add<TpgnMemoView>("Memo1", 20, 5, 40, 20, band);
    band->SetOnBeforePrint(QStringLiteral("MasterData1OnBeforePrint"));
    memo->SetOnBeforePrint(QStringLiteral("Memo1OnBeforePrint"));
    f.reload();
    const QStringList log = painted(f);
    // The page aligns its bands to its own width (794) before they are painted.
    EXPECT_EQ(matching(log, "#FF808080"), QStringList{"rect 0.5,21.5 794.5,70.5 w=1 #FF808080 solid"})
        << "the outline encloses strip and band";
    // The caption strip fills the inside of the outline from row 22 down to the band top at 40,
    // one pixel in from the outline on every side.
    EXPECT_EQ(matching(log, "fillrect 1,22 794,40"), QStringList{"fillrect 1,22 794,40 #FFE0A730"});
    const QStringList red = matching(log, "#FFFF0000");
    // Two script marks of four lines each: one for the band's OnBeforePrint and one for the
    // memo's.
    ASSERT_EQ(red.size(), 8);
    // Each mark is a triangle that narrows from 7 to 1 pixels over four rows.
    EXPECT_EQ(red.mid(0, 4), (QStringList{"line 2.5,24.5 9.5,24.5 w=1 #FFFF0000 solid",
                                          "line 3.5,25.5 8.5,25.5 w=1 #FFFF0000 solid",
                                          "line 4.5,26.5 7.5,26.5 w=1 #FFFF0000 solid",
                                          "line 5.5,27.5 6.5,27.5 w=1 #FFFF0000 solid"}))
        << "the band's mark sits in its caption strip";
    // The memo's mark starts two pixels right and one pixel below its absolute corner at 20,45,
    // which gives 22.5,46.5.
    EXPECT_EQ(red.at(4), "line 22.5,46.5 29.5,46.5 w=1 #FFFF0000 solid") << "the text's at its own corner";

    auto* other = f.add<TpgnPageFooter>("PageFooter1", 0, 200, 300, 30);
    f.reload();
    // Of the two bands, only the footer's strip uses the grey fill.
    EXPECT_EQ(matching(painted(f), "#FFD3D3D3").size(), 1) << "other bands have a grey strip";
    (void)other;
}

TEST(SurfacePainting, AVerticalBandHasItsStripOnTheLeft)
{
    SurfacePaintFixture f;
    f.ws->SetShowBandCaptions(true);
    auto* band = f.add<TpgnMasterData>("MasterData1", 500, 40, 100, 200);
    band->SetVertical(true);
    f.reload();
    const QStringList log = painted(f);
    // The band was added at y 40, but making it vertical moves its top to 0.
    EXPECT_EQ(band->Top(), 0) << "a vertical band starts at the top";
    // The strip, BandHeader wide, sits left of the band. The outline therefore starts at the
    // band's rounded left minus that width.
    const double x0 = std::nearbyint((band->Left() - f.ws->BandHeader()));
    const QString right = testsupport::canvasNumber(std::nearbyint(band->Left() + band->Width()) + 1);
    const QString bottom = testsupport::canvasNumber(std::nearbyint(band->Height()));
    EXPECT_EQ(matching(log, "#FF808080"),
              QStringList{QStringLiteral("rect %1,0 %2,%3 w=1 #FF808080 solid").arg(x0).arg(right, bottom)});
    // The strip is filled from one pixel inside the outline up to the band's left edge, over the
    // band's whole height.
    EXPECT_EQ(matching(log, "#FFEEBB00"),
              QStringList{QStringLiteral("fillrect %1,1 %2,%3 #FFEEBB00")
                              .arg(x0 + 1)
                              .arg(testsupport::canvasNumber(std::nearbyint(band->Left())), bottom)});
}

TEST(SurfacePainting, GridsAndTheirLimits)
{
    SurfacePaintFixture f;
    f.ws->SetShowGrid(true);
    f.ws->SetGridType(gt1pt);
    f.ws->SetGridX(4);
    f.ws->SetGridY(4);
    // The surface is one pixel wider and higher than the page between its margins.
    EXPECT_EQ(matching(painted(f), "bitmap 401x1").size(), 76) << "one copied row per 4 pixels of 301";
    EXPECT_EQ(matching(painted(f), "bitmap").front(), "bitmap 401x1 0,0 401,1 -> 0,0 401,1 fast");
    EXPECT_EQ(matching(painted(f), "bitmap").back(), "bitmap 401x1 0,0 401,1 -> 0,300 401,301 fast");
    f.ws->SetScale(0.5);
    // At half scale the 4-pixel step shrinks to 2 pixels, and the grid is skipped entirely.
    EXPECT_TRUE(matching(painted(f), "bitmap").isEmpty()) << "steps of 2 pixels are not drawn";
    f.ws->SetScale(1);

    f.ws->SetGridType(gt1cm);
    // At 96 pixels per inch, 5 mm is about 18.9 pixels and falls on 19, and 10 mm falls on 38.
    // Vertical and horizontal lines alternate in the log.
    QStringList lines = matching(painted(f), "line");
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"line 0.5,0 0.5,300 w=1 #FFE2E2E2 solid", "line 0,0.5 401,0.5 w=1 #FFE2E2E2 solid",
                                            "line 19.5,0 19.5,300 w=1 #FFF2F2F2 solid",
                                            "line 0,19.5 401,19.5 w=1 #FFF2F2F2 solid"}))
        << "every 5 mm, the tenth darker";
    EXPECT_EQ(lines.at(4), "line 38.5,0 38.5,300 w=1 #FFE2E2E2 solid");
    // With this option off, the darker lines take a different grey.
    f.ws->SetGridLCD(false);
    EXPECT_EQ(matching(painted(f), "line").front(), "line 0.5,0 0.5,300 w=1 #FFE8E8E8 solid");
    f.ws->SetGridType(gt1in);
    lines = matching(painted(f), "line");
    // Entries 0 and 1 are the lines at 0. Entry 2 is the first vertical line at a tenth of an
    // inch, 9.6 pixels rounded to 10.
    EXPECT_EQ(lines.at(2), "line 10.5,0 10.5,300 w=1 #FFF8F8F8 solid") << "every tenth of an inch";
    // Entry 20 is the tenth vertical line, at one inch (96 pixels), drawn in the darker colour.
    EXPECT_EQ(lines.at(20), "line 96.5,0 96.5,300 w=1 #FFE8E8E8 solid");

    f.ws->SetScale(2);
    lines = matching(painted(f), "line");
    // The horizontal lines span the doubled surface width of 2 × 401 = 802.
    EXPECT_EQ(lines.back(), "line 0,787.5 802,787.5 w=1 #FFF8F8F8 solid")
        << "zoomed in, the grid still reaches the scaled page's edge";

    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        // A zero, negative or NaN scale must produce no grid lines rather than loop without end.
        f.ws->SetScale(bad);
        EXPECT_TRUE(matching(painted(f), "line").isEmpty()) << bad;
    }
    // A tiny step over a huge page: one line per pixel at most, not millions of loops.
    f.ws->SetScale(1e-6);
    // 2 × 10^9 page units at scale 10^-6 give a surface 2000 pixels wide.
    f.ws->SetPageDimensions(2000000000, 300, QMargins(0, 0, 0, 0));
    ASSERT_EQ(f.ws->SurfaceWidth(), 2000);
    lines = matching(painted(f), "line");
    // The limit allows at most one vertical line per pixel column plus one, and twice that for
    // both directions.
    EXPECT_LE(lines.size(), 2 * 2001);
    EXPECT_GE(lines.size(), 2 * 1000);
}

TEST(SurfacePainting, FeedbackFramesAndThePaper)
{
    SurfacePaintFixture f;
    f.ws->SetInsertion(&TpgnLineView::staticClassInfo(), 0, 0, 0);
    // Mouse coordinates include the 2-pixel inset. The cross is 8 pixels wide, centred on the
    // snapped point 26.5,38.5.
    f.ws->MouseMove(Qt::NoModifier, 2 + 30, 2 + 40);
    EXPECT_EQ(matching(painted(f), "line"),
              (QStringList{"line 22.5,38.5 30.5,38.5 w=1 #FF000000 solid", "line 26.5,34.5 26.5,42.5 w=1 #FF000000 solid"}))
        << "the line cross at the grid point under the mouse";
    // Clears the insertion so that the paper paint below shows no feedback.
    f.ws->SetInsertion(nullptr, 0, 0, 0);

    f.ws->SetScale(2);
    TMarginsPanel& panel = *f.ws->MarginsPanel();
    f.ws->SetPageDimensions(100, 50, QMargins(10, 5, 10, 5));
    RecordingCanvas canvas;
    // At scale 2 the 100 x 50 page becomes paper of 0..199 by 0..99, with a shadow on its right
    // and bottom. The dashed margin frame starts at the scaled margins 20,10, less 2.5.
    panel.DoPaint(canvas);
    // Left and top, the frame stays outside the surface widget, which reaches 2 pixels further out
    // than its drawing.
    EXPECT_EQ(canvas.log(), (QStringList{"fillrect 0,0 199,99 #FFFFFFFF", "line 1,99 199,99 w=1 #FF505050 solid",
                                         "line 199,99 199,0 w=1 #FF505050 solid",
                                         "polygon 17.5,7.5 17.5,91.5 181.5,91.5 181.5,7.5 17.5,7.5 w=1 #FFC0C0C0 dash"}));
    // The surface widget sits at the scaled margins minus the 2-pixel inset, 18,8 from the origin.
    // It is 2 pixels larger on each axis than the 162 x 82 area it covers.
    EXPECT_EQ(f.ws->geometry(), QRect(f.ws->Origin() + QPoint(20 - 2, 10 - 2), QSize(162 + 2, 82 + 2)));
}

TEST(SurfacePainting, GrabShowsStripGridAndHandles)
{
    for (double scale : {1.0, 2.0}) {
        SurfaceFixture f;
        f.ws->SetShowBandCaptions(true);
        f.ws->SetPageDimensions(400, 300, QMargins(20, 20, 20, 20));
        f.ws->SetScale(scale);
        f.ws->SetOrigin(QPoint(10, 10));
        auto* band = f.add<TpgnMasterData>("MasterData1", 0, 40, 360, 60);
        auto* memo = f.add<TpgnMemoView>("Memo1", 100, 10, 80, 25, band);
        memo->SetText(QStringLiteral("Text"));
        memo->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftTop, ftRight, ftBottom});
        f.reload();
        // Bands are laid out before the grab, so the band's Top used below is its final position.
        f.ws->AdjustBands(true);
        f.select({memo});
        const QImage image = f.ws->grab().toImage();
        const double s = scale;
        // The widget draws the surface 2 pixels in from its corner.
        const int in = pgnSurfaceInset;
        // Turns unscaled surface coordinates into image pixels: multiply by the scale, truncate,
        // then add the inset.
        const auto px = [&](double x, double y) { return image.pixel(int(x * s) + in, int(y * s) + in); };
        // The caption strip lies above the band.
        EXPECT_EQ(px(300, band->Top() - 5), 0xFFE0A730u) << scale;
        if (scale == 1) {
            // Dark grid lines every 10 mm (below the band, away from objects).
            for (int k : {10, 20, 30})
                EXPECT_EQ(image.pixel(int(std::nearbyint(k * pg01cm)) + in, 250), 0xFFE2E2E2u) << k;
        }
        // The handle centred on each corner: black on its whole square.
        const int n = scale > 1.7 ? 7 : 5;
        const double left = memo->AbsLeft() * s;
        const double top = memo->AbsTop() * s;
        const double right = (memo->AbsLeft() + memo->Width()) * s;
        const double bottom = (memo->AbsTop() + memo->Height()) * s;
        const double mx = (memo->AbsLeft() + memo->Width() / 2) * s;
        const double my = (memo->AbsTop() + memo->Height() / 2) * s;
        // A single selection shows eight handles: four corners and four edge midpoints.
        const double points[8][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom},
                                     {mx, top},   {mx, bottom}, {left, my},     {right, my}};
        for (const auto& p : points) {
            // The handle's first pixel. At scale 1 a corner at 100 gives 100 - 2 + 2 = 100.
            const int x0 = int(std::nearbyint(p[0])) - n / 2 + in;
            const int y0 = int(std::nearbyint(p[1])) - n / 2 + in;
            for (int dx : {0, n - 1})
                for (int dy : {0, n - 1})
                    EXPECT_EQ(image.pixel(x0 + dx, y0 + dy), 0xFF000000u) << scale << " " << p[0] << "," << p[1];
            // The pixel diagonally outside the square is not black, so the handle is exactly n
            // wide.
            EXPECT_NE(image.pixel(x0 - 1, y0 - 1), 0xFF000000u) << "the square is " << n << " wide";
        }
    }
}

TEST(SurfacePainting, APaintOfAPartDrawsThereWhatAPaintOfTheWholeDraws)
{
    // Text objects away from the part repainted are skipped: nothing they draw may be missed,
    // neither a frame line wider than the box, nor a corner mark of a tiny box, nor a handle.
    for (double scale : {1.0, 2.0}) {
        SurfaceFixture f;
        f.ws->SetPageDimensions(400, 300, QMargins(0, 0, 0, 0));
        f.ws->SetShowGrid(false);
        f.ws->SetScale(scale);
        auto* band = f.add<TpgnMasterData>("MasterData1", 0, 40, 360, 200);
        auto* thick = f.add<TpgnMemoView>("Memo1", 40, 20, 80, 30, band);
        thick->SetText(QStringLiteral("Thick"));
        thick->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftTop, ftRight, ftBottom});
        // A 6-wide frame line extends past the box, so the first two parts catch any of it dropped
        // by a partial paint.
        thick->Frame()->SetWidth(6);
        // A 3 x 3 box, whose corner marks reach beyond its own edges.
        auto* tiny = f.add<TpgnMemoView>("Memo2", 200, 20, 3, 3, band);
        auto* plain = f.add<TpgnMemoView>("Memo3", 150, 80, 60, 20, band);
        plain->SetText(QStringLiteral("Plain text"));
        f.reload();
        f.ws->AdjustBands(true);
        // Both the framed memo and the plain one are selected, so handles also fall inside the
        // parts.
        f.select({thick, plain});
        const QImage whole = f.ws->grab().toImage();
        // The object's rectangle in scaled pixels, truncated, without the inset.
        const auto box = [&](TpgnComponent* C) {
            return QRect(QPoint(int(C->AbsLeft() * scale), int(C->AbsTop() * scale)),
                         QPoint(int((C->AbsLeft() + C->Width()) * scale), int((C->AbsTop() + C->Height()) * scale)));
        };
        const QRect t = box(thick);
        const QRect s = box(tiny);
        const QRect parts[] = {
            QRect(t.right() + 1, t.top() - 10, 3, t.height() + 20),  // beside the frame's right line
            QRect(t.left() - 10, t.bottom() + 1, t.width() + 20, 3), // below it
            QRect(s.right() + 1, s.top() - 2, 6, s.height() + 4),    // beside the tiny box
            box(plain).adjusted(10, 5, -10, -5),                     // inside a text
            QRect(0, 0, 400, int(t.center().y())),                   // across the top half
        };
        for (const QRect& part : parts)
            EXPECT_EQ(f.ws->grab(part).toImage(), whole.copy(part))
                << "zoom " << scale << " part " << part.x() << "," << part.y() << " " << part.width() << "x"
                << part.height();
    }
}
