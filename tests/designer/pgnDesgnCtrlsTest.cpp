/*
 * Tests the designer's ruler, scroll box, colour selector and line selector. Most tests paint into
 * a RecordingCanvas and compare its text log with the expected drawing commands. A
 * FixedTextMeasurer makes label sizes, and so label positions, exact. Selector tests call
 * ReleaseAt, Paint and DrawEdge directly and count how often OnColorChanged or OnStyleChanged
 * fires. Colour selectors share one colour table, so their fixture resets it around each test. The
 * grab tests render real widgets, check a few pixels and save screenshots.
 */
#include "designer/controls/pgnDesgnCtrls.h"

#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using testsupport::FixedTextMeasurer;
using testsupport::RecordingCanvas;

namespace {

// Texts 10 pixels per character and 20 high, so label positions are exact.
std::unique_ptr<RecordingCanvas> recorder(int Width = 1000, int Height = 1000)
{
    // The width and height are passed straight to the canvas; the default of 1000 square is larger
    // than any ruler here.
    return std::make_unique<RecordingCanvas>(std::make_shared<FixedTextMeasurer>(10, 20), Width, Height);
}

QStringList recorded(TpgnRuler& Ruler, RecordingCanvas& Canvas)
{
    // Paints the ruler's whole area in one call. Each test passes a fresh canvas, so the returned
    // log holds only this paint.
    Ruler.DoContentPaint(Canvas, QRectF(0, 0, Ruler.width(), Ruler.height()));
    return Canvas.log();
}

// The marks of a log: its lines and texts.
QStringList marks(const QStringList& Log)
{
    // Drops save, restore, clip, fillrect and matrix entries, so tests can compare ticks and
    // labels without the painter-state bookkeeping.
    QStringList Result;
    for (const QString& Line : Log)
        if (Line.startsWith(u"line ") || Line.startsWith(u"text "))
            Result << Line;
    return Result;
}

TEST(Ruler, PixelScaleAtZoomOneHasTicksEveryFiftyAndLabelsEveryHundred)
{
    TpgnRuler Ruler;
    Ruler.resize(300, 20);
    auto Canvas = recorder();
    // At zoom 1 a small tick sits every 50 pixels, 4 long from row 7.5 to 11.5. Where a label
    // falls (100, 200) no tick is drawn. Each label box starts 14 pixels before its pixel and is
    // 100 square. The strip fills rows 3 to 15, and the position mark overshoots it, from 3.5 to
    // 16.5.
    const QStringList Expected = {
        "save 0",
        "clip 0,0 300,20",
        "fillrect 0,3 300,15 r=1,1 #FFFFFFFF",
        "line 50.5,7.5 50.5,11.5 w=1 #FF000000 solid",
        R"(text 86,5 186,105 "100" nowrap leading,leading Arial 8 #FF000000)",
        "line 150.5,7.5 150.5,11.5 w=1 #FF000000 solid",
        R"(text 186,5 286,105 "200" nowrap leading,leading Arial 8 #FF000000)",
        "line 250.5,7.5 250.5,11.5 w=1 #FF000000 solid",
        // The position mark at 0.
        "line 0.5,3.5 0.5,16.5 w=1 #FF000000 solid",
        "restore 0",
    };
    // Compares the full log, so the order also counts: save and clip first, then the strip, ticks
    // and labels left to right, then the position mark, then restore.
    EXPECT_EQ(recorded(Ruler, *Canvas), Expected);
}

TEST(Ruler, VerticalLabelsReadUpwardAndTicksRunAcross)
{
    TpgnRuler Ruler;
    Ruler.SetVertical(true);
    Ruler.resize(20, 300);
    // Position 120 puts the mark at row 120.5, drawn across the strip from column 3.5 to 16.5.
    Ruler.SetPosition(120);
    auto Canvas = recorder(20, 210);
    const QStringList Expected = {
        "line 7.5,50.5 11.5,50.5 w=1 #FF000000 solid",
        R"(text -91,-8 9,92 "100" nowrap leading,leading Arial 8 #FF000000)",
        "line 7.5,150.5 11.5,150.5 w=1 #FF000000 solid",
        R"(text -191,-8 -91,92 "200" nowrap leading,leading Arial 8 #FF000000)",
        "line 3.5,120.5 16.5,120.5 w=1 #FF000000 solid",
    };
    const QStringList Log = recorded(Ruler, *Canvas);
    EXPECT_EQ(marks(Log), Expected);
    // The strip runs down the control; the label is drawn in a quarter turn, then the state is back.
    EXPECT_TRUE(Log.contains("fillrect 3,0 15,300 r=1,1 #FFFFFFFF")) << Log.join('\n').toStdString();
    // indexOf finds only the first quarter-turn matrix, which belongs to the "100" label.
    const qsizetype Turn = Log.indexOf("matrix 0,-1,1,0,0,0");
    // Also rules out -1 (no matrix logged), so Turn - 1 is a valid index.
    ASSERT_GE(Turn, 1);
    EXPECT_EQ(Log[Turn - 1], "save 1");
    // Turn + 1 is the label's text, so each rotated label gets its own save, matrix, text and
    // restore.
    EXPECT_EQ(Log[Turn + 2], "restore 1");
}

TEST(Ruler, CentimetresAtHalfZoomLabelByTheWidestLabel)
{
    // Ten millimetres are 18.9 pixels: small and medium ticks are hidden, and the widest label
    // ("10" on a 200-pixel ruler) chooses every, every second or every fourth centimetre.
    struct Case
    {
        double Advance;
        QStringList Labels;
        int CentimetreLines;
    };
    // The widest label "10" is twice the advance: 12, 20 and 30 pixels. Ten centimetres take 189
    // pixels, so all of 1 to 10 fit. A labelled centimetre gets no tick. Every second label leaves
    // 5 ticks (1, 3, 5, 7, 9). Every fourth leaves 8 ticks besides the labels at 4 and 8.
    const Case Cases[] = {
        {6, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 0}, // 12 <= 13.23
        {10, {"2", "4", "6", "8", "10"}, 5},                         // 20 <= 28.35
        {15, {"4", "8"}, 8},                                         // 30
    };
    for (const Case& C : Cases) {
        TpgnRuler Ruler;
        Ruler.resize(200, 20);
        Ruler.SetUnits(ruCM);
        Ruler.SetScale(0.5);
        // With the mark hidden, every line counted below is a scale tick.
        Ruler.SetPosition(-1); // mark out of sight
        RecordingCanvas Canvas(std::make_shared<FixedTextMeasurer>(C.Advance, 20));
        QStringList Labels;
        int Lines = 0;
        for (const QString& Line : marks(recorded(Ruler, Canvas))) {
            if (Line.startsWith(u"text "))
                Labels << Line.section(u'"', 1, 1);
            else {
                ++Lines;
                // ",6.5 " matches the first point's row, where only the longest (centimetre) tick
                // starts.
                EXPECT_TRUE(Line.contains(u",6.5 ")) << "only centimetre ticks (6 long): " << Line.toStdString();
            }
        }
        EXPECT_EQ(Labels, C.Labels) << C.Advance;
        EXPECT_EQ(Lines, C.CentimetreLines) << C.Advance;
    }
}

TEST(Ruler, UnitsStepsAndTheirTickSizes)
{
    // At zoom 2 a millimetre is 7.55906 pixels: ticks of 2 each millimetre, 4 each half centimetre.
    TpgnRuler Ruler;
    Ruler.resize(80, 20);
    Ruler.SetUnits(ruCM);
    Ruler.SetScale(2);
    Ruler.SetPosition(0.5);
    auto Canvas = recorder();
    // Tick pixels are rounded before the half-pixel offset: 7.56 gives 8.5, 15.12 gives 15.5,
    // 22.68 gives 23.5. The half-centimetre tick is longer (7.5 to 11.5). At 1 cm the label
    // replaces the tick. The mark at 0.5 cm, 37.80 pixels, lands on the same column as the
    // half-centimetre tick.
    const QStringList Expected = {
        "line 8.5,8.5 8.5,10.5 w=1 #FF000000 solid",   // 7.56
        "line 15.5,8.5 15.5,10.5 w=1 #FF000000 solid", // 15.12
        "line 23.5,8.5 23.5,10.5 w=1 #FF000000 solid", // 22.68
        "line 30.5,8.5 30.5,10.5 w=1 #FF000000 solid", // 30.24
        "line 38.5,7.5 38.5,11.5 w=1 #FF000000 solid", // 37.80: half a centimetre
        "line 45.5,8.5 45.5,10.5 w=1 #FF000000 solid",
        "line 53.5,8.5 53.5,10.5 w=1 #FF000000 solid",
        "line 60.5,8.5 60.5,10.5 w=1 #FF000000 solid",
        "line 68.5,8.5 68.5,10.5 w=1 #FF000000 solid",
        R"(text 72,5 172,105 "1" nowrap leading,leading Arial 8 #FF000000)", // 75.59: 1 cm
        "line 38.5,3.5 38.5,16.5 w=1 #FF000000 solid",                       // mark at 0.5 cm
    };
    EXPECT_EQ(marks(recorded(Ruler, *Canvas)), Expected);

    // Characters: a horizontal cell is 9.6 wide, its marks sit in the middle of each cell.
    TpgnRuler Chars;
    Chars.resize(100, 20);
    Chars.SetUnits(ruChars);
    // -10 hides the mark, so the first entry is a scale tick.
    Chars.SetPosition(-10);
    auto CharCanvas = recorder();
    const QStringList Log = marks(recorded(Chars, *CharCanvas));
    ASSERT_FALSE(Log.isEmpty());
    // Character ticks start at row 6.5 and are 6 long, like centimetre ticks.
    EXPECT_EQ(Log[0], "line 15.5,6.5 15.5,12.5 w=1 #FF000000 solid"); // ten cells: 5 + Round(9.6)
}

TEST(Ruler, SizeOffsetAndStartLimitWhereMarksGo)
{
    // RulerSize: the strip and the scale stop that many pixels beyond Offset.
    TpgnRuler Sized;
    Sized.resize(400, 20);
    Sized.SetOffset(10);
    Sized.SetRulerSize(120);
    auto Canvas = recorder();
    const QStringList Log = recorded(Sized, *Canvas);
    // Offset 10 and RulerSize 120 give a strip from column 10 to 130.
    EXPECT_TRUE(Log.contains("fillrect 10,3 130,15 r=1,1 #FFFFFFFF"));
    // Pixel 50 of the scale is drawn at 60.5, and label "100" at 110 - 14 = 96. The tick at 150
    // would be at 160, past the strip's end at 130, so it is not drawn and neither is anything
    // later.
    EXPECT_EQ(marks(Log), (QStringList{
                              "line 60.5,7.5 60.5,11.5 w=1 #FF000000 solid",
                              R"(text 96,5 196,105 "100" nowrap leading,leading Arial 8 #FF000000)",
                              "line 10.5,3.5 10.5,16.5 w=1 #FF000000 solid",
                          }));

    // Start beyond Offset: what falls before Offset is not drawn, the mark at 0 neither.
    TpgnRuler Scrolled;
    Scrolled.resize(200, 20);
    Scrolled.SetOffset(10);
    Scrolled.SetStart(45);
    auto Canvas2 = recorder();
    const QStringList Marks = marks(recorded(Scrolled, *Canvas2));
    ASSERT_FALSE(Marks.isEmpty());
    // Scale pixel 50 is drawn at 50 - 45 + 10 = 15. The mark at 0 would be at -35, so it is
    // hidden.
    EXPECT_EQ(Marks[0], "line 15.5,7.5 15.5,11.5 w=1 #FF000000 solid"); // pixel 50
    for (const QString& Line : Marks)
        EXPECT_FALSE(Line.startsWith(u"line 0.5") || Line.startsWith(u"line -")) << Line.toStdString();
}

TEST(Ruler, ZoomsWithoutAScaleDrawNoMarksAndTinyOnesAtMostOnePerPixel)
{
    // Each zoom gives no usable pixel size per unit: zero, negative, NaN or infinite.
    const double Inf = std::numeric_limits<double>::infinity();
    for (double Zoom : {0.0, -1.0, std::nan(""), Inf, -Inf})
        for (TpgnRulerUnits Units : {ruCM, ruInches, ruPixels, ruChars}) {
            TpgnRuler Ruler;
            Ruler.resize(300, 20);
            Ruler.SetUnits(Units);
            Ruler.SetScale(Zoom);
            auto Canvas = recorder();
            const QStringList Log = recorded(Ruler, *Canvas);
            EXPECT_TRUE(marks(Log).isEmpty()) << Zoom << ' ' << Units;
            // Even with nothing drawn, the paint still ends with restore 0, so the save it opened
            // is closed.
            EXPECT_EQ(Log.last(), "restore 0");
        }

    // Tiny zooms would put many steps into each pixel. The marks must stay within one per column
    // of the 300-pixel ruler.
    for (double Zoom : {1e-9, 1e-4, 0.01, 0.2}) {
        TpgnRuler Ruler;
        Ruler.resize(300, 20);
        Ruler.SetScale(Zoom);
        Ruler.SetPosition(-1);
        auto Canvas = recorder();
        QElapsedTimer Timer;
        Timer.start();
        const QStringList Marks = marks(recorded(Ruler, *Canvas));
        // Visiting every step of the scale (80 billion at 1e-9) would not end in minutes: only
        // such a hang reaches the guard.
        EXPECT_LT(Timer.elapsed(), testsupport::kHangGuardMs) << Zoom;
        EXPECT_LE(Marks.size(), 300) << Zoom;
        // No two ticks share a pixel column.
        QSet<QString> Columns;
        for (const QString& Line : Marks)
            if (Line.startsWith(u"line ")) {
                // Everything before the first comma, "line " plus the x coordinate, identifies the
                // column.
                const QString Column = Line.section(u',', 0, 0);
                EXPECT_FALSE(Columns.contains(Column)) << Zoom << ' ' << Line.toStdString();
                Columns.insert(Column);
            }
    }
}

TEST(Ruler, GrabShowsTheWhiteStripAndBlackTicks)
{
    TpgnRuler Ruler;
    Ruler.resize(400, 20);
    Ruler.SetUnits(ruCM);
    Ruler.SetPosition(3);
    // grab renders the widget through its real paint path, not the recording canvas.
    const QImage Image = Ruler.grab().toImage();
    testsupport::saveGrab(Ruler, "ruler.png");
    // Checks the white background between ticks: at 3 cm the mark is at column 113, and 200 is
    // 10.58 cm, away from every tick.
    EXPECT_EQ(Image.pixel(200, 10), 0xFFFFFFFFu); // inside the strip, between ticks
    // The half-centimetre tick at 18.9 pixels: 4 long from row 7.
    EXPECT_EQ(Image.pixel(19, 9), 0xFF000000u);
    // The position mark at 3 cm runs across the strip.
    EXPECT_EQ(Image.pixel(113, 4), 0xFF000000u);
}

TEST(ScrollBox, ContentIsGreyKeysNeverScrollAndEveryScrollIsReported)
{
    TpgnScrollBox Box;
    Box.resize(200, 150);
    // The child is made directly inside Content, so Content must grow to cover it.
    auto* Child = new QWidget(Box.Content());
    Child->setGeometry(20, 30, 600, 800);
    Box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box, testsupport::kHangGuardMs));
    // Content grows to the child's far edges: 20 + 600 = 620 and 30 + 800 = 830.
    EXPECT_EQ(Box.Content()->size(), QSize(620, 830));

    RecordingCanvas Canvas;
    // Paints only the requested rectangle, with one grey fill.
    Box.DoContentPaint(*Box.Content(), Canvas, QRectF(0, 0, 50, 40));
    EXPECT_EQ(Canvas.log(), QStringList{"fillrect 0,0 50,40 r=1,1 #FFE0E0E0"});
    const QImage Image = Box.grab().toImage();
    testsupport::saveGrab(Box, "scrollbox.png");
    EXPECT_EQ(Image.pixel(5, 5), 0xFFE0E0E0u);

    int Fired = 0;
    QPoint SeenAt;
    // Set after show and the grab, so only scrolls made from here on are counted.
    Box.OnPositionChanged = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &Box);
        ++Fired;
        SeenAt = Box.Content()->pos();
    };
    // Scrolling keys are sent to the box; the checks below show none of them moves a scroll bar or
    // fires the event.
    for (int Key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Right})
        QTest::keyClick(&Box, static_cast<Qt::Key>(Key));
    EXPECT_EQ(Box.verticalScrollBar()->value(), 0);
    EXPECT_EQ(Box.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(Fired, 0);

    // Each scroll bar change fires exactly once, and the content is already moved by minus the bar
    // value when the handler runs.
    Box.verticalScrollBar()->setValue(100);
    EXPECT_EQ(Fired, 1);
    EXPECT_EQ(SeenAt.y(), -100); // reported after the content has moved
    Box.horizontalScrollBar()->setValue(40);
    EXPECT_EQ(Fired, 2);
    EXPECT_EQ(SeenAt, QPoint(-40, -100));
}

class ColorSelector : public ::testing::Test
{
protected:
    // The colour table is shared by all selectors, so custom colours added in one test would leak
    // into the next without this reset on both sides.
    void SetUp() override { pgnResetSelectorColors(); }
    void TearDown() override { pgnResetSelectorColors(); }

    // The button's area.
    static constexpr double ButtonX = 70;
    // A point inside the "Other..." button, whose frame runs from 8.5,116.5 to 146.5,134.5 in the
    // paint test.
    static constexpr double ButtonY = 125;
};

TEST_F(ColorSelector, ASwatchChoosesItsColourAndReleasesOutsideChooseSafely)
{
    struct Case
    {
        double X, Y;
        TAlphaColor Color; // chosen colour
        int Fired;
    };
    // Swatches are painted on an 18-pixel grid from 8.5. The red swatch at 62.5,26.5 (column 3,
    // row 1) is what 65,40 selects. Points past the right edge clamp to the last column. Points
    // left of or above the pop-up choose nothing, fire nothing and keep 0x12345678.
    const Case Cases[] = {
        {65, 40, 0xFFFF0000, 1},  // row 1, column 3
        {12, 12, 0x00000000, 1},  // the empty colour
        {2, 2, 0x00000000, 1},    // the margin belongs to the first swatch
        {400, 23, 0xFFFF00FF, 1}, // right of the grid: the last column
        {-3, 40, 0x12345678, 0},  // left of the pop-up: nothing
        {65, -20, 0x12345678, 0}, // above it: nothing
        {-400, -400, 0x12345678, 0},
    };
    for (const Case& C : Cases) {
        TpgnColorSelector Selector;
        Selector.SetColor(0x12345678);
        int Fired = 0;
        Selector.OnColorChanged = [&](QObject* Sender) {
            EXPECT_EQ(Sender, &Selector);
            // The pop-up is hidden before the handler runs.
            EXPECT_FALSE(Selector.isVisible()); // closed first
            ++Fired;
        };
        // Shown so that the check below proves ReleaseAt hides the pop-up even when nothing is
        // chosen.
        Selector.show();
        Selector.ReleaseAt(C.X, C.Y);
        EXPECT_EQ(Selector.Color(), C.Color) << C.X << ',' << C.Y;
        EXPECT_EQ(Fired, C.Fired) << C.X << ',' << C.Y;
        EXPECT_FALSE(Selector.isVisible());
    }
}

TEST_F(ColorSelector, TheButtonAddsCustomColoursOnceAndDropsTheOldestWhenFull)
{
    TpgnColorSelector Selector;
    TpgnColorSelector Other; // every selector shows the same table
    const TpgnColorTable Initial = pgnSelectorColors();
    int Fired = 0;
    Selector.OnColorChanged = [&](QObject*) { ++Fired; };

    Selector.SetColor(0xFF102030);
    Selector.ReleaseAt(ButtonX, ButtonY);
    EXPECT_EQ(Fired, 1);
    EXPECT_EQ(Selector.Color(), 0xFF102030u); // the button does not change Color
    // Slot 40 is the first custom slot.
    EXPECT_EQ(pgnSelectorColors()[40], 0xFF102030u);
    Selector.ReleaseAt(ButtonX, 500); // below the pop-up is the button too; the same colour adds nothing
    Selector.SetColor(0xFFFF0000);    // a colour of the palette adds nothing
    Selector.ReleaseAt(ButtonX, ButtonY);
    // The second and third releases add nothing to the table, yet OnColorChanged still fires once
    // for each of the three releases.
    EXPECT_EQ(Fired, 3);
    TpgnColorTable Expected = Initial;
    Expected[40] = 0xFF102030;
    EXPECT_EQ(pgnSelectorColors(), Expected);

    // Other's seven colours fill slots 41 to 47, so the table's eight custom slots from 40 to 47
    // are full.
    for (TAlphaColor C = 1; C <= 7; ++C) {
        Other.SetColor(0xFF000100 + C);
        Other.ReleaseAt(ButtonX, ButtonY);
    }
    Selector.SetColor(0xFFABCDEF); // the ninth
    // The ninth custom colour drops the oldest (0xFF102030 in slot 40). The others move down one
    // slot and the new colour takes slot 47.
    Selector.ReleaseAt(ButtonX, ButtonY);
    for (int I = 0; I < 40; ++I)
        EXPECT_EQ(pgnSelectorColors()[I], Initial[I]) << I; // 38 and 39 keep theirs
    for (int I = 40; I < 46; ++I)
        EXPECT_EQ(pgnSelectorColors()[I], 0xFF000100u + (I - 39)) << I;
    EXPECT_EQ(pgnSelectorColors()[46], 0xFF000107u);
    EXPECT_EQ(pgnSelectorColors()[47], 0xFFABCDEFu);
    // A chosen custom swatch is seen through the other selector.
    Other.ReleaseAt(7 * 18 + 10, 5 * 18 + 10);
    EXPECT_EQ(Other.Color(), 0xFFABCDEFu);
}

TEST_F(ColorSelector, PaintsSwatchesButtonAndHoverFrames)
{
    TpgnColorSelector Selector;
    // Eight columns of 18-pixel swatches, the button row below them and the margins give 155 by
    // 143.
    EXPECT_EQ(Selector.size(), QSize(155, 143));
    EXPECT_EQ(Selector.BtnCaption(), "Other...");
    RecordingCanvas Canvas(std::make_shared<FixedTextMeasurer>());
    Selector.Paint(Canvas);
    const QStringList& Log = Canvas.log();
    for (const char* Line : {
             "fillrect 8.5,8.5 20.5,20.5 #FFFFFFFF", // the empty colour shows white
             "line 10.5,10.5 18.5,18.5 w=1 #FF808080 solid",
             "line 18.5,10.5 10.5,18.5 w=1 #FF808080 solid",
             "fillrect 62.5,26.5 74.5,38.5 #FFFF0000",
             "rect 62.5,26.5 74.5,38.5 w=1 #FF808080 solid",
             "fillrect 134.5,98.5 146.5,110.5 #FF808080",
             "rect 8.5,116.5 146.5,134.5 w=1 #FF808080 solid",
             R"(text 10,116 145,135 "Other..." nowrap center,center Arial 12 #FF808080)",
         })
        EXPECT_TRUE(Log.contains(QString::fromLatin1(Line))) << Line;
    // #FFC56A31 is the outer hover frame colour; it is absent until the mouse enters.
    EXPECT_FALSE(Log.join(u'\n').contains(u"#FFC56A31")); // no hover frame while the mouse is away

    // Entering and moving frame what lies under the mouse; leaving drops the frame.
    QEnterEvent Enter(QPointF(65, 40), QPointF(65, 40), QPointF(65, 40));
    QCoreApplication::sendEvent(&Selector, &Enter);
    RecordingCanvas Hovered;
    Selector.Paint(Hovered);
    // The hover frame is the third entry from the end. It surrounds the red swatch (62.5 to 74.5)
    // grown by 3 on each side.
    EXPECT_EQ(Hovered.log().mid(Hovered.log().size() - 3, 1), QStringList{"rect 59.5,23.5 77.5,41.5 w=1 #FFC56A31 solid"});
    QEvent Leave(QEvent::Leave);
    QCoreApplication::sendEvent(&Selector, &Leave);
    EXPECT_FALSE(Selector.MouseOver());

    struct Case
    {
        double X, Y;
        QStringList Frames;
    };
    // DrawEdge draws three nested frames: the outer one in the hover colour, the inner two in
    // #FFE8E6E2. The button case grows the button frame by 3 the same way.
    const Case Cases[] = {
        {65, 40,
         {"rect 59.5,23.5 77.5,41.5 w=1 #FFC56A31 solid", "rect 60.5,24.5 76.5,40.5 w=1 #FFE8E6E2 solid",
          "rect 61.5,25.5 75.5,39.5 w=1 #FFE8E6E2 solid"}},
        {60, 125,
         {"rect 5.5,113.5 149.5,137.5 w=1 #FFC56A31 solid", "rect 6.5,114.5 148.5,136.5 w=1 #FFE8E6E2 solid",
          "rect 7.5,115.5 147.5,135.5 w=1 #FFE8E6E2 solid"}},
    };
    for (const Case& C : Cases) {
        RecordingCanvas Edge;
        Selector.DrawEdge(Edge, C.X, C.Y);
        EXPECT_EQ(Edge.log(), C.Frames);
    }
}

TEST(LineSelector, RowsChooseTheSixStylesAndPaintTheirLines)
{
    struct Case
    {
        double X, Y;
        int Style;
        int Fired;
    };
    // Rows sit 16 pixels apart from y 12. Past the last row, y clamps to the double line (5); near
    // the top, to solid (0). A negative x or y chooses nothing: style 4 stays and no event fires.
    const Case Cases[] = {
        {40, 12, 0, 1}, {40, 25, 1, 1}, {40, 60, 3, 1}, {40, 100, 5, 1},
        {40, 900, 5, 1}, // below the last row: double
        {40, 2, 0, 1},   {-1, 60, 4, 0}, {40, -1, 4, 0},
    };
    for (const Case& C : Cases) {
        TpgnLineSelector Selector;
        Selector.SetStyle(4);
        int Fired = 0;
        Selector.OnStyleChanged = [&](QObject*) { ++Fired; };
        Selector.ReleaseAt(C.X, C.Y);
        EXPECT_EQ(Selector.Style(), C.Style) << C.Y;
        EXPECT_EQ(Fired, C.Fired) << C.Y;
    }

    TpgnLineSelector Selector;
    EXPECT_EQ(Selector.size(), QSize(98, 106));
    RecordingCanvas Canvas;
    Selector.Paint(Canvas);
    // Style 5 (double) is drawn as two solid lines, at 90 and 94.
    const QStringList Expected = {
        "line 7,12 90,12 w=2 #FF000000 solid",      "line 7,28 90,28 w=2 #FF000000 dash",
        "line 7,44 90,44 w=2 #FF000000 dot",        "line 7,60 90,60 w=2 #FF000000 dashdot",
        "line 7,76 90,76 w=2 #FF000000 dashdotdot", "line 7,90 90,90 w=2 #FF000000 solid",
        "line 7,94 90,94 w=2 #FF000000 solid",
    };
    EXPECT_EQ(marks(Canvas.log()), Expected);

    RecordingCanvas Edge;
    // A point far below the rows frames the last, double-line row.
    Selector.DrawEdge(Edge, 30, 500);
    EXPECT_EQ(Edge.log(), QStringList{"rect 5.5,85.5 91.5,99.5 w=1 #FF808080 solid"});
}

TEST(Selectors, PopupTakesTheTagAndOpensBelowItsButton)
{
    QWidget Bar;
    Bar.resize(200, 40);
    auto* Button = new QWidget(&Bar);
    Button->setGeometry(30, 5, 25, 25);
    // Popup copies this dynamic "Tag" property into the selector.
    Button->setProperty("Tag", 17);
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar, testsupport::kHangGuardMs));
    TpgnColorSelector Selector;
    Selector.Popup(Button);
    EXPECT_EQ(Selector.Tag(), 17);
    EXPECT_TRUE(Selector.isVisible());
    // Below the button (the window system may shift a pop-up by its frame).
    EXPECT_LE((Selector.pos() - Button->mapToGlobal(QPoint(0, 25))).manhattanLength(), 4);
    const QImage Image = Selector.grab().toImage();
    testsupport::saveGrab(Selector, "colorselector.png");
    // The red swatch painted at 62.5 to 74.5 covers this pixel.
    EXPECT_EQ(Image.pixel(65, 30), 0xFFFF0000u);
    Selector.close();

    TpgnLineSelector Lines;
    Lines.Popup(Button);
    testsupport::saveGrab(Lines, "lineselector.png");
    // Pixel 40,12 lies on the first, solid 2-wide line.
    EXPECT_EQ(Lines.grab().toImage().pixel(40, 12), 0xFF000000u);
    Lines.close();
}

} // namespace
