// The images of the text, frame and alignment bars, of the standard bar's later buttons and of
// the menu items that have no button, drawn into the strip's cells that a host's strip leaves empty (16 x 16, as the other glyphs).

#include "designer/window/pgnDesgn.h"
#include "designer/window/pgnDesgnImages.h"

#include "preview/pgnToolButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// Shared colours: ink for outlines and glyphs, blue for marks and guides, red for warnings and
// accents.
const QColor kToolInk(40, 40, 40);
const QColor kToolBlue(30, 80, 200);
const QColor kToolRed(200, 30, 30);

// The label is drawn in a 13-pixel font centred in the 16 x 16 cell. The painter keeps this font
// and pen for anything the cell draws afterwards.
void letter(QPainter& P, const char* Text, bool Bold, bool Italic, bool Underline, const QColor& Color = kToolInk)
{
    QFont f = P.font();
    f.setPixelSize(13);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    P.setFont(f);
    P.setPen(Color);
    P.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(Text));
}

// Four text lines: 0 left, 1 centre, 2 right, 3 justified.
void textAlign(QPainter& P, int Kind)
{
    P.setPen(QPen(kToolInk, 1));
    for (int i = 0; i < 4; ++i) {
        const double w = Kind == 3 || i % 2 == 0 ? 12 : 8;
        const double x = Kind == 0 || Kind == 3 ? 2 : Kind == 1 ? 8 - w / 2 : 14 - w;
        P.drawLine(QPointF(x, 3.5 + i * 3), QPointF(x + w, 3.5 + i * 3));
    }
}

// Two text lines at the top (0), middle (1) or bottom (2) of a box.
void textVAlign(QPainter& P, int Kind)
{
    P.setPen(QPen(Qt::gray, 1));
    P.drawRect(QRectF(1.5, 1.5, 13, 13));
    P.setPen(QPen(kToolInk, 1));
    // The first line sits at y 4.5, 7.5 or 10.5; the second is 2 lower and 2 shorter.
    const double y = Kind == 0 ? 4.5 : Kind == 1 ? 7.5 : 10.5;
    P.drawLine(QPointF(4, y), QPointF(12, y));
    P.drawLine(QPointF(4, y + 2), QPointF(10, y + 2));
}

// A dotted square with the solid sides of Sides (1 top, 2 bottom, 4 left, 8 right).
void frameSides(QPainter& P, int Sides)
{
    // The dotted square is drawn first, and the chosen sides are drawn over it with a 2-pixel pen.
    // Sides 15 gives all four sides and 0 gives only the dotted square.
    const QRectF r(2.5, 2.5, 11, 11);
    P.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    P.drawRect(r);
    P.setPen(QPen(kToolInk, 2));
    if (Sides & 1)
        P.drawLine(r.topLeft(), r.topRight());
    if (Sides & 2)
        P.drawLine(r.bottomLeft(), r.bottomRight());
    if (Sides & 4)
        P.drawLine(r.topLeft(), r.bottomLeft());
    if (Sides & 8)
        P.drawLine(r.topRight(), r.bottomRight());
}

// Two blocks against a guide: 0 lefts, 1 centres, 2 rights (vertical guide), 3 tops, 4 middles,
// 5 bottoms (horizontal guide).
void alignBlocks(QPainter& P, int Kind)
{
    // Kinds 0 to 2 use a vertical guide and 3 to 5 a horizontal one, and k picks start, centre or
    // end. The guide lies at 1.5, 7.5 or 13.5, and the blocks, 12 and 7 long, start at 2, are
    // centred on 8, or end at 13. For Kind 4, the guide is at y 7.5 and the blocks are 4 wide at x
    // 3 and 9, starting at y 2 and 4.5.
    const bool vertical = Kind < 3;
    const int k = Kind % 3;
    P.setPen(QPen(kToolBlue, 1));
    const double g = k == 0 ? 1.5 : k == 1 ? 7.5 : 13.5;
    if (vertical)
        P.drawLine(QPointF(g, 0), QPointF(g, 16));
    else
        P.drawLine(QPointF(0, g), QPointF(16, g));
    P.setPen(kToolInk);
    P.setBrush(QColor(200, 200, 200));
    for (int i = 0; i < 2; ++i) {
        const double len = i == 0 ? 12 : 7;
        const double start = k == 0 ? 2 : k == 1 ? 8 - len / 2 : 13 - len;
        const double across = 3 + i * 6;
        const QRectF r = vertical ? QRectF(start, across, len, 4) : QRectF(across, start, 4, len);
        P.drawRect(r);
    }
}

void spacing(QPainter& P, bool Horizontal)
{
    P.setPen(kToolInk);
    P.setBrush(QColor(200, 200, 200));
    // Three blocks at steps of 5: at x 1.5, 6.5 and 11.5 when horizontal, or at the same y
    // positions when vertical.
    for (int i = 0; i < 3; ++i)
        P.drawRect(Horizontal ? QRectF(1.5 + i * 5, 4.5, 3, 7) : QRectF(4.5, 1.5 + i * 5, 7, 3));
}

void sizes(QPainter& P, bool Width)
{
    P.setPen(kToolInk);
    P.setBrush(QColor(200, 200, 200));
    // Two equal blocks stand for making objects the same width (stacked) or the same height (side
    // by side).
    if (Width) {
        P.drawRect(QRectF(2.5, 2.5, 11, 4));
        P.drawRect(QRectF(2.5, 9.5, 11, 4));
    } else {
        P.drawRect(QRectF(2.5, 2.5, 4, 11));
        P.drawRect(QRectF(9.5, 2.5, 4, 11));
    }
}

void gridDots(QPainter& P, bool WithBlock)
{
    P.setPen(kToolInk);
    // A 4 x 4 grid of dots at 2, 6, 10 and 14 on each axis. The optional blue block sits on the
    // grid.
    for (int y = 2; y < 16; y += 4)
        for (int x = 2; x < 16; x += 4)
            P.drawPoint(x, y);
    if (WithBlock) {
        P.setPen(kToolBlue);
        P.drawRect(QRectF(2.5, 6.5, 8, 4));
    }
}

void sheetWith(QPainter& P, const char* Mark)
{
    P.setPen(kToolInk);
    P.setBrush(Qt::white);
    // A white sheet, with the mark drawn over it in bold blue by letter.
    P.drawRect(QRectF(2.5, 1.5, 11, 13));
    letter(P, Mark, true, false, false, kToolBlue);
}

// Two overlapping sheets, the blue one in front (bring to front) or behind (send to back).
void stacked(QPainter& P, bool BlueInFront)
{
    // The two squares overlap by 5 pixels. Only the fills swap, so the front one is always the one
    // drawn last.
    const QRectF back(1.5, 1.5, 9, 9);
    const QRectF front(5.5, 5.5, 9, 9);
    P.setPen(kToolInk);
    P.setBrush(BlueInFront ? Qt::white : kToolBlue);
    P.drawRect(back);
    P.setBrush(BlueInFront ? kToolBlue : Qt::white);
    P.drawRect(front);
}

// A line from From to To with an arrow head at either end.
void arrowLine(QPainter& P, QPointF From, QPointF To, bool StartHead, bool EndHead)
{
    // d is the unit direction and n is perpendicular to it. From (1.5, 14.5) to (14.5, 1.5), d is
    // about (0.707, -0.707). Each head reaches 6.5 back along d and is 3.5 wide on either side.
    const QPointF d = (To - From) / std::hypot(To.x() - From.x(), To.y() - From.y());
    const QPointF n(-d.y(), d.x());
    constexpr double Length = 6.5;
    // The line stops where a head begins, so the head's point stays sharp.
    P.setPen(QPen(kToolInk, 1.5));
    P.drawLine(StartHead ? From + d * Length : From, EndHead ? To - d * Length : To);
    P.setPen(Qt::NoPen);
    P.setBrush(kToolInk);
    if (EndHead)
        P.drawPolygon(QPolygonF({To, To - d * Length + n * 3.5, To - d * Length - n * 3.5}));
    if (StartHead)
        P.drawPolygon(QPolygonF({From, From + d * Length + n * 3.5, From + d * Length - n * 3.5}));
}

// Kind 0 is a rectangle, 1 a rounded rectangle, 2 an ellipse and 3 a triangle; any other kind
// draws a diamond.
void shape(QPainter& P, int Kind)
{
    P.setPen(kToolInk);
    P.setBrush(QColor(0xF0, 0xC0, 0x40));
    switch (Kind) {
    case 0:
        P.drawRect(QRectF(1.5, 3.5, 13, 9));
        break;
    case 1:
        P.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 3, 3);
        break;
    case 2:
        P.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case 3:
        P.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
        break;
    default:
        P.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 8), QPointF(8, 14.5), QPointF(1.5, 8)}));
        break;
    }
}

// Each entry gives a strip row, a column and the function that paints that cell.
// pgnDrawButtonCells receives the array together with its count.
const TpgnButtonCell kToolCells[] = {
    {0, 3, [](QPainter& P) { sheetWith(P, "\xE2\x96\xB6"); }},
    {0, 5, [](QPainter& P) { letter(P, "\xE2\x9C\x82", false, false, false); }},
    {0, 6, [](QPainter& P) {
         P.setPen(kToolInk);
         P.setBrush(Qt::white);
         P.drawRect(QRectF(1.5, 1.5, 8, 10));
         P.drawRect(QRectF(5.5, 4.5, 8, 10));
     }},
    {1, 3, [](QPainter& P) { sheetWith(P, "\xE2\x9A\x99"); }},
    {1, 4, [](QPainter& P) { stacked(P, true); }},
    {1, 5, [](QPainter& P) { stacked(P, false); }},
    {1, 6, [](QPainter& P) {
         // A dashed frame around the spacing blocks. Cell 1,7 draws the same blocks with a solid
         // blue frame.
         P.setPen(QPen(kToolInk, 1, Qt::DashLine));
         P.drawRect(QRectF(1.5, 1.5, 13, 13));
         spacing(P, true);
     }},
    {1, 7, [](QPainter& P) {
         P.setPen(QPen(kToolBlue, 1));
         P.drawRect(QRectF(1.5, 1.5, 13, 13));
         spacing(P, true);
     }},
    {2, 0, [](QPainter& P) { letter(P, "B", true, false, false); }},
    {2, 1, [](QPainter& P) { letter(P, "I", false, true, false); }},
    {2, 2, [](QPainter& P) { letter(P, "U", false, false, true); }},
    {2, 3, [](QPainter& P) {
         letter(P, "A", true, false, false);
         // A red bar fills the cell's bottom three rows under the letter.
         P.fillRect(QRectF(2, 13, 12, 3), kToolRed);
     }},
    {2, 4, [](QPainter& P) {
         // The highlight is filled first so that the letter is drawn on top of it.
         P.fillRect(QRectF(1, 3, 14, 10), QColor(255, 240, 120));
         letter(P, "H", true, false, false);
     }},
    {2, 5, [](QPainter& P) { textAlign(P, 0); }},
    {2, 6, [](QPainter& P) { textAlign(P, 1); }},
    {2, 7, [](QPainter& P) { textAlign(P, 2); }},
    {2, 8, [](QPainter& P) { textAlign(P, 3); }},
    {2, 9, [](QPainter& P) { textVAlign(P, 0); }},
    {3, 0, [](QPainter& P) { textVAlign(P, 1); }},
    {3, 1, [](QPainter& P) { textVAlign(P, 2); }},
    {3, 2, [](QPainter& P) { frameSides(P, 1); }},
    {3, 3, [](QPainter& P) { frameSides(P, 2); }},
    {3, 4, [](QPainter& P) { frameSides(P, 4); }},
    {3, 5, [](QPainter& P) { frameSides(P, 8); }},
    {3, 6, [](QPainter& P) { frameSides(P, 15); }},
    {3, 7, [](QPainter& P) { frameSides(P, 0); }},
    {3, 8, [](QPainter& P) {
         P.setPen(kToolInk);
         P.setBrush(QColor(120, 200, 255));
         P.drawRect(QRectF(2.5, 2.5, 11, 11));
     }},
    {3, 9, [](QPainter& P) {
         P.setPen(QPen(kToolRed, 2));
         P.drawRect(QRectF(3, 3, 10, 10));
     }},
    {4, 0, [](QPainter& P) {
         // A grey square offset down and right is drawn under the white one as its shadow.
         P.fillRect(QRectF(4, 4, 11, 11), QColor(110, 110, 110));
         P.setPen(kToolInk);
         P.setBrush(Qt::white);
         P.drawRect(QRectF(1.5, 1.5, 10, 10));
     }},
    {4, 1, [](QPainter& P) { alignBlocks(P, 0); }},
    {4, 2, [](QPainter& P) { alignBlocks(P, 4); }},
    {4, 3, [](QPainter& P) {
         alignBlocks(P, 1);
         P.setPen(kToolInk);
         // Edge lines at x 0.5 and 15.5 frame the centred blocks.
         P.drawLine(QPointF(0.5, 0), QPointF(0.5, 16));
         P.drawLine(QPointF(15.5, 0), QPointF(15.5, 16));
     }},
    {4, 4, [](QPainter& P) { spacing(P, true); }},
    {4, 5, [](QPainter& P) { alignBlocks(P, 2); }},
    {4, 6, [](QPainter& P) { alignBlocks(P, 3); }},
    {4, 7, [](QPainter& P) { alignBlocks(P, 1); }},
    {4, 9, [](QPainter& P) { spacing(P, false); }},
    {5, 0, [](QPainter& P) { alignBlocks(P, 5); }},
    {5, 1, [](QPainter& P) { // delete
         P.setPen(QPen(kToolRed, 2.5, Qt::SolidLine, Qt::RoundCap));
         P.drawLine(QPointF(4, 4), QPointF(12, 12));
         P.drawLine(QPointF(12, 4), QPointF(4, 12));
     }},
    {5, 3, [](QPainter& P) { // report data: a data store
         // A cylinder: the body, then the bottom ellipse, then the top ellipse over it.
         P.setPen(kToolInk);
         P.setBrush(QColor(0xD0, 0xE0, 0xF8));
         P.drawRect(QRectF(2.5, 4, 11, 8.5));
         P.drawEllipse(QRectF(2.5, 10, 11, 5));
         P.drawEllipse(QRectF(2.5, 1.5, 11, 5));
         P.setPen(Qt::NoPen);
         // With no pen, this paints a 10 x 1 strip in the fill colour over the drawing below it.
         P.drawRect(QRectF(3, 12, 10, 1));
     }},
    {5, 7, [](QPainter& P) { gridDots(P, true); }},
    {5, 9, [](QPainter& P) { letter(P, "F", true, false, false, kToolBlue); }},
    {6, 4, [](QPainter& P) {
         P.setPen(QPen(kToolInk, 1.5));
         // Arc angles are in sixteenths of a degree: the arc starts at the top (90°) and sweeps
         // 270°. The two short lines make the head where it starts.
         P.drawArc(QRectF(2, 2, 12, 12), 90 * 16, 270 * 16);
         P.drawLine(QPointF(8, 2), QPointF(11, 0));
         P.drawLine(QPointF(8, 2), QPointF(11, 5));
     }},
    {7, 1, [](QPainter& P) {
         // Solid, dashed and dotted lines on half-pixel rows, one for each line style.
         P.setPen(QPen(kToolInk, 1, Qt::SolidLine));
         P.drawLine(QPointF(1, 3.5), QPointF(15, 3.5));
         P.setPen(QPen(kToolInk, 1, Qt::DashLine));
         P.drawLine(QPointF(1, 8.5), QPointF(15, 8.5));
         P.setPen(QPen(kToolInk, 1, Qt::DotLine));
         P.drawLine(QPointF(1, 13.5), QPointF(15, 13.5));
     }},
    {8, 3, [](QPainter& P) { sizes(P, true); }},
    {8, 4, [](QPainter& P) { sizes(P, false); }},
    {8, 7, [](QPainter& P) { // styles: swatches of three styles
         const QColor swatches[] = {kToolRed, QColor(0xF0, 0xC0, 0x40), kToolBlue};
         P.setPen(kToolInk);
         for (int i = 0; i < 3; ++i) {
             P.setBrush(swatches[i]);
             // Each swatch moves 2.5 right and 4 down, giving top-left corners at (1.5, 1.5), (4,
             // 5.5) and (6.5, 9.5).
             P.drawRect(QRectF(1.5 + i * 2.5, 1.5 + i * 4, 8, 5));
         }
     }},
    {9, 8, [](QPainter& P) { gridDots(P, true); }},
    {11, 3, [](QPainter& P) { // variables
         P.setPen(QPen(kToolInk, 1));
         P.drawLine(QPointF(3.5, 2), QPointF(1.5, 8));
         P.drawLine(QPointF(1.5, 8), QPointF(3.5, 14));
         P.drawLine(QPointF(12.5, 2), QPointF(14.5, 8));
         P.drawLine(QPointF(14.5, 8), QPointF(12.5, 14));
         letter(P, "x", true, true, false, kToolBlue);
     }},
    {12, 7, [](QPainter& P) { gridDots(P, false); }},
    {18, 1, [](QPainter& P) { // find: a magnifying glass
         P.setPen(QPen(kToolInk, 1.5));
         P.setBrush(QColor(0xE0, 0xF0, 0xFF));
         P.drawEllipse(QRectF(1.5, 1.5, 9, 9));
         P.setPen(QPen(kToolInk, 3, Qt::SolidLine, Qt::RoundCap));
         P.drawLine(QPointF(10, 10), QPointF(14, 14));
     }},
};

// The objects bar: the registered objects' cells (their image index, ten to a row).
const TpgnButtonCell kObjectCells[] = {
    {10, 2, [](QPainter& P) { letter(P, "A", true, false, false); }}, // text
    {10, 3, [](QPainter& P) {                                          // picture
         P.setPen(kToolInk);
         P.setBrush(QColor(0xD0, 0xE8, 0xFF));
         P.drawRect(QRectF(1.5, 2.5, 13, 11));
         P.setBrush(QColor(0x40, 0x90, 0x40));
         P.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(7, 6), QPointF(11, 13)}));
     }},
    {10, 4, [](QPainter& P) { // subreport
         P.setPen(kToolInk);
         P.setBrush(Qt::white);
         P.drawRect(QRectF(1.5, 1.5, 10, 12));
         P.drawRect(QRectF(4.5, 4.5, 10, 10));
     }},
    {10, 5, [](QPainter& P) { // line
         P.setPen(QPen(kToolInk, 1.5));
         P.drawLine(QPointF(2, 14), QPointF(14, 2));
     }},
    {10, 6, [](QPainter& P) { // shapes
         P.setPen(kToolInk);
         P.setBrush(QColor(0xF0, 0xC0, 0x40));
         P.drawEllipse(QRectF(1.5, 1.5, 9, 9));
         P.setBrush(kToolBlue);
         P.drawRect(QRectF(6.5, 6.5, 8, 8));
     }},
    {10, 7, [](QPainter& P) { // diagonal line
         P.setPen(QPen(kToolInk, 1.5));
         P.drawLine(QPointF(2, 2), QPointF(14, 14));
     }},
    {15, 0, [](QPainter& P) { arrowLine(P, QPointF(1.5, 14.5), QPointF(14.5, 1.5), false, true); }},
    {15, 1, [](QPainter& P) { arrowLine(P, QPointF(1.5, 14.5), QPointF(14.5, 1.5), true, false); }},
    {15, 2, [](QPainter& P) { arrowLine(P, QPointF(1.5, 14.5), QPointF(14.5, 1.5), true, true); }},
    {10, 8, [](QPainter& P) { shape(P, 0); }},
    {10, 9, [](QPainter& P) { shape(P, 1); }},
    {11, 0, [](QPainter& P) { shape(P, 2); }},
    {11, 1, [](QPainter& P) { shape(P, 3); }},
    {13, 1, [](QPainter& P) { shape(P, 4); }},
    {11, 6, [](QPainter& P) { // check box
         P.setPen(kToolInk);
         P.setBrush(Qt::white);
         P.drawRect(QRectF(2.5, 2.5, 11, 11));
         P.setPen(QPen(kToolInk, 2));
         P.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
     }},
    {12, 3, [](QPainter& P) { // barcode
         P.setPen(Qt::NoPen);
         P.setBrush(kToolInk);
         // The bars start at these x positions; those at 4 and 10 are 1.5 wide, the rest 1, and
         // each is 12 tall from y 2.
         const double bars[] = {1, 3, 4, 7, 8.5, 10, 12.5, 14};
         for (double x : bars)
             P.drawRect(QRectF(x, 2, x == 4 || x == 10 ? 1.5 : 1, 12));
     }},
    {12, 5, [](QPainter& P) { // chart
         P.setPen(Qt::NoPen);
         P.setBrush(kToolBlue);
         P.drawRect(QRectF(2, 8, 3, 6));
         P.setBrush(kToolRed);
         P.drawRect(QRectF(6.5, 3, 3, 11));
         P.setBrush(QColor(0x40, 0x90, 0x40));
         P.drawRect(QRectF(11, 6, 3, 8));
     }},
    {13, 2, [](QPainter& P) { letter(P, "\xCE\xA3", true, false, false, kToolBlue); }}, // system text
    {14, 1, [](QPainter& P) {                                                        // gradient
         // The gradient runs across the cell, from blue at x 0 to white at x 16.
         QLinearGradient g(0, 0, 16, 0);
         g.setColorAt(0, kToolBlue);
         g.setColorAt(1, Qt::white);
         P.setPen(kToolInk);
         P.setBrush(g);
         P.drawRect(QRectF(1.5, 2.5, 13, 11));
     }},
    {17, 9, [](QPainter& P) { letter(P, "\xE2\x80\xA6", true, false, false); }}, // other objects
};

} // namespace

void pgnDrawDesignerToolImages()
{
    // The tool cells are drawn first, then the object cells, each table with its count taken by
    // std::size.
    pgnDrawButtonCells(kToolCells, static_cast<int>(std::size(kToolCells)));
    pgnDrawButtonCells(kObjectCells, static_cast<int>(std::size(kObjectCells)));
}

void TpgnDesignerForm::DrawToolBarImages()
{
    // The call is passed on to the shared drawing of the designer's button images.
    pgnDrawDesignerButtonImages();
}

QImage TpgnDesignerForm::ObjectToolImage(bool Band)
{
    // This image is separate from the strip: a transparent, antialiased 16 x 16 image built afresh
    // on each call.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (Band) {
        // A band: its caption strip over its area.
        p.setPen(kToolInk);
        p.setBrush(QColor(0xE0, 0xA8, 0x30));
        // The caption strip is 4 high, with the 7-high band area below it.
        p.drawRect(QRectF(1.5, 2.5, 13, 4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    } else {
        // The select tool: an arrow.
        p.setPen(kToolInk);
        p.setBrush(Qt::white);
        // The arrow's tip is at (4, 1.5); the tail runs down to the right.
        p.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(4, 13), QPointF(7, 10), QPointF(9.5, 14.5),
                                 QPointF(11, 13.5), QPointF(8.5, 9.5), QPointF(12.5, 9.5)}));
    }
    return image;
}
