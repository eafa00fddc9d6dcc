// The pictures of the trees' nodes, drawn into the strip's cells a host's strip leaves empty.

#include "designer/trees/pgnTreeImages.h"

#include "preview/pgnToolButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <iterator>

namespace {

const QColor kTreeLightBlue(0xA8, 0xC8, 0xF0);
const QColor kTreeFolder(0xF0, 0xC8, 0x50);
const QColor kTreeGreen(0x40, 0x98, 0x48);
const QColor kTreeOrange(0xE0, 0x80, 0x30);
const QColor kTreePurple(0x90, 0x50, 0xB0);

void treeFolder(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(kTreeFolder);
    P.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6.5, 3.5), QPointF(8, 5.5), QPointF(14.5, 5.5),
                             QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
    P.setPen(QPen(kTreeFolder.lighter(130), 1));
    P.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
}

// A table: a header row over a grid of cells.
void treeDataSet(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(1.5, 2.5, 13, 3));
    P.setPen(QPen(kTreeLightBlue.darker(120), 1));
    P.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
    P.drawLine(QPointF(6.5, 6), QPointF(6.5, 13));
    P.drawLine(QPointF(10.5, 6), QPointF(10.5, 13));
}

// One field: a box holding a value.
void treeField(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(1.5, 4.5, 13, 7));
    P.setPen(Qt::NoPen);
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(2, 5, 3, 6));
    P.setPen(QPen(pgnPictureInk, 1));
    P.drawLine(QPointF(7, 8.5), QPointF(12.5, 8.5));
}

// A named value: a tag with its hole.
void treeVariable(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(QColor(0xB8, 0xE0, 0xA8));
    P.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(10.5, 4.5), QPointF(14.5, 8), QPointF(10.5, 11.5),
                             QPointF(1.5, 11.5)}));
    P.setBrush(Qt::white);
    P.drawEllipse(QPointF(10.5, 8), 1.3, 1.3);
    P.setPen(QPen(kTreeGreen.darker(130), 1));
    P.drawLine(QPointF(3.5, 8), QPointF(7.5, 8));
}

// An italic f with its argument bracket.
void treeFunction(QPainter& P)
{
    P.setPen(QPen(pgnPictureBlue, 1.5, Qt::SolidLine, Qt::RoundCap));
    P.setBrush(Qt::NoBrush);
    QPainterPath f;
    f.moveTo(8.5, 2.5);
    f.cubicTo(6, 1.5, 5.5, 4, 5, 7);
    f.lineTo(4, 12.5);
    f.cubicTo(3.5, 14.5, 2, 14.5, 1, 14);
    P.drawPath(f);
    P.drawLine(QPointF(3, 6.5), QPointF(7.5, 6.5));
    P.setPen(QPen(pgnPictureInk, 1.5));
    P.drawArc(QRectF(8.5, 3.5, 6, 10), 115 * 16, 130 * 16);
    P.drawArc(QRectF(9, 3.5, 6, 10), -65 * 16, 130 * 16);
}

// The report: two sheets, the front one written on.
void treeReport(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(QColor(0xE8, 0xE8, 0xE8));
    P.drawRect(QRectF(4.5, 0.5, 10, 12));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(1.5, 3.5, 10, 12));
    P.setPen(Qt::NoPen);
    P.setBrush(kTreeOrange);
    P.drawRect(QRectF(3, 5, 7, 2));
    P.setPen(QPen(pgnPictureBlue, 1));
    for (double y : {9.5, 11.5, 13.5})
        P.drawLine(QPointF(3, y), QPointF(10, y));
}

// A report page: a sheet with its margins.
void treeReportPage(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(2.5, 0.5, 11, 15));
    P.setPen(QPen(pgnPictureBlue, 1, Qt::DotLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(4.5, 2.5, 7, 11));
}

// A dialog page: a window with its title bar and a button.
void treeDialogPage(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(QColor(0xE0, 0xE0, 0xE0));
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(1.5, 2.5, 13, 3));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(3.5, 7.5, 9, 2));
    P.drawRect(QRectF(8.5, 10.5, 4, 2));
}

// A class: its name over its members.
void treeClass(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(2.5, 1.5, 11, 13));
    P.setBrush(kTreeOrange);
    P.drawRect(QRectF(2.5, 1.5, 11, 4));
    P.setPen(QPen(pgnPictureInk, 1));
    P.drawLine(QPointF(4.5, 8.5), QPointF(11.5, 8.5));
    P.drawLine(QPointF(4.5, 11.5), QPointF(9.5, 11.5));
}

// ---- bands: a sheet with the band where it prints ----

void bandSheet(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(2.5, 0.5, 11, 15));
}

void bandStrip(QPainter& P, const QRectF& R, const QColor& Color)
{
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    P.drawRect(R);
}

// Grey rows standing for the data between headers and footers.
void bandRows(QPainter& P, double Top)
{
    P.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    for (int i = 0; i < 3; ++i)
        P.drawLine(QPointF(4, Top + 2.0 * i + 0.5), QPointF(12, Top + 2.0 * i + 0.5));
}

// The bracket a group draws along its rows.
void bandBracket(QPainter& P, double Top, double Bottom)
{
    P.setPen(QPen(kTreePurple, 1));
    P.drawPolyline(QPolygonF({QPointF(5.5, Top), QPointF(4.5, Top), QPointF(4.5, Bottom), QPointF(5.5, Bottom)}));
}

const TpgnButtonCell kTreeCells[] = {
    {6, 6, treeFolder},
    {7, 2, treeDataSet},
    {5, 4, treeField},
    {22, 4, treeVariable},
    {8, 0, treeVariable},
    {5, 2, treeFunction},
    {7, 8, treeClass}, // the preview's thumbnails take this cell where they are drawn first
    {13, 4, treeReport},
    {13, 5, treeReportPage},
    {13, 6, treeDialogPage},
    {15, 4, [](QPainter& P) { // report title
         bandSheet(P);
         bandStrip(P, QRectF(3, 1, 10, 5), kTreeOrange);
     }},
    {15, 5, [](QPainter& P) { // report summary
         bandSheet(P);
         bandStrip(P, QRectF(3, 10, 10, 5), kTreeOrange);
     }},
    {15, 6, [](QPainter& P) { // page header
         bandSheet(P);
         bandStrip(P, QRectF(3, 1, 10, 3), pgnPictureBlue);
     }},
    {15, 7, [](QPainter& P) { // page footer
         bandSheet(P);
         bandStrip(P, QRectF(3, 12, 10, 3), pgnPictureBlue);
     }},
    {15, 8, [](QPainter& P) { // column header
         bandSheet(P);
         bandStrip(P, QRectF(3, 1, 4.5, 3), kTreeGreen);
         bandStrip(P, QRectF(8.5, 1, 4.5, 3), kTreeGreen);
     }},
    {15, 9, [](QPainter& P) { // column footer
         bandSheet(P);
         bandStrip(P, QRectF(3, 12, 4.5, 3), kTreeGreen);
         bandStrip(P, QRectF(8.5, 12, 4.5, 3), kTreeGreen);
     }},
    {16, 0, [](QPainter& P) { // header
         bandSheet(P);
         bandStrip(P, QRectF(3, 3, 10, 3), kTreeFolder.darker(115));
         bandRows(P, 8);
     }},
    {16, 1, [](QPainter& P) { // footer
         bandSheet(P);
         bandRows(P, 3);
         bandStrip(P, QRectF(3, 10, 10, 3), kTreeFolder.darker(115));
     }},
    {16, 2, [](QPainter& P) { // data
         bandSheet(P);
         for (double y : {3.0, 7.0, 11.0})
             bandStrip(P, QRectF(3, y, 10, 2.5), kTreeLightBlue);
     }},
    {16, 3, [](QPainter& P) { // group header
         bandSheet(P);
         bandStrip(P, QRectF(3, 2, 10, 3), kTreePurple);
         bandBracket(P, 6.5, 13.5);
         bandRows(P, 8);
     }},
    {16, 4, [](QPainter& P) { // group footer
         bandSheet(P);
         bandBracket(P, 2.5, 9.5);
         bandRows(P, 4);
         bandStrip(P, QRectF(3, 11, 10, 3), kTreePurple);
     }},
    {16, 5, [](QPainter& P) { // child: a band hanging from its parent
         bandSheet(P);
         bandStrip(P, QRectF(3, 2, 10, 3), QColor(0x90, 0x90, 0x90));
         bandStrip(P, QRectF(7, 8, 6, 3), QColor(0xC8, 0xC8, 0xC8));
         P.setPen(QPen(pgnPictureInk, 1));
         P.drawPolyline(QPolygonF({QPointF(4.5, 5), QPointF(4.5, 9.5), QPointF(7, 9.5)}));
     }},
    {16, 6, [](QPainter& P) { // overlay: drawn over the whole page
         bandSheet(P);
         P.setPen(QPen(kTreePurple, 1, Qt::DashLine));
         P.setBrush(QColor(0x90, 0x50, 0xB0, 0x40));
         P.drawRect(QRectF(4, 2, 8, 12));
     }},
};

} // namespace

void pgnDrawTreeImages()
{
    pgnDrawButtonCells(kTreeCells, static_cast<int>(std::size(kTreeCells)));
}
