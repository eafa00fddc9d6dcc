// The designer window's tool-button images, drawn into the strip's empty cells.

#include "designer/window/pgnDesgnImages.h"

#include "designer/trees/pgnTreeImages.h"
#include "model/pgnRes.h"
#include "preview/pgnToolButton.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <iterator>

namespace {

// Colours used only by this file's pictures. Outlines and text strokes use pgnPictureInk and
// pgnPictureBlue.
const QColor kYellow(0xE8, 0xC0, 0x40);
const QColor kRed(0xC0, 0x30, 0x30);

// A white sheet with a one-pixel ink outline. The half-pixel rectangle puts the line on pixel
// centres so it stays sharp.
void sheet(QPainter& P, const QRectF& R)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawRect(R);
}

// Count short strokes, 5 wide and 2.5 apart, drawn like lines of text.
void textLines(QPainter& P, double X, double Y, int Count)
{
    P.setPen(QPen(pgnPictureBlue, 1));
    for (int i = 0; i < Count; ++i)
        P.drawLine(QPointF(X, Y + 2.5 * i), QPointF(X + 5, Y + 2.5 * i));
}

void drawNew(QPainter& P)
{
    sheet(P, QRectF(2.5, 0.5, 10, 14));
    textLines(P, 5, 4.5, 4);
    P.setPen(Qt::NoPen);
    P.setBrush(kYellow);
    P.drawEllipse(QPointF(12.5, 3.5), 2.5, 2.5);
}

void drawNewDialog(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(QColor(0xE0, 0xE0, 0xE0));
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(1.5, 2.5, 13, 3));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(8.5, 9.5, 4, 2));
}

void drawPaste(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(kYellow.darker(130));
    P.drawRect(QRectF(1.5, 2.5, 10, 12));
    sheet(P, QRectF(6.5, 5.5, 8, 10));
    textLines(P, 8, 8.5, 3);
}

// The forward arrow mirrors the back arrow about x = 8: 13 becomes 3, 6 becomes 10, 1 becomes 15.
// The flat cap keeps the curve from sticking out past the head.
void arrow(QPainter& P, bool Back)
{
    QPainterPath path;
    if (Back) {
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 6, 3, 4, 7);
    } else {
        path.moveTo(3, 12);
        path.cubicTo(3, 4, 10, 3, 12, 7);
    }
    P.setPen(QPen(pgnPictureBlue, 2, Qt::SolidLine, Qt::FlatCap));
    P.setBrush(Qt::NoBrush);
    P.drawPath(path);
    QPolygonF head;
    if (Back)
        head << QPointF(1, 5) << QPointF(7, 5) << QPointF(3, 10);
    else
        head << QPointF(15, 5) << QPointF(9, 5) << QPointF(13, 10);
    P.setPen(Qt::NoPen);
    P.setBrush(pgnPictureBlue);
    P.drawPolygon(head);
}

void drawUndo(QPainter& P)
{
    arrow(P, true);
}

void drawRedo(QPainter& P)
{
    arrow(P, false);
}

void drawNewPage(QPainter& P)
{
    sheet(P, QRectF(1.5, 0.5, 10, 14));
    P.setPen(QPen(pgnPictureBlue, 2));
    P.drawLine(QPointF(12, 9), QPointF(12, 15));
    P.drawLine(QPointF(9, 12), QPointF(15, 12));
}

void drawDeletePage(QPainter& P)
{
    sheet(P, QRectF(1.5, 0.5, 10, 14));
    P.setPen(QPen(kRed, 2));
    P.drawLine(QPointF(9, 9), QPointF(15, 15));
    P.drawLine(QPointF(15, 9), QPointF(9, 15));
}

// The strip cells this file fills, each with its drawing function.
const TpgnButtonCell kCells[] = {
    {0, 0, drawNew},  {0, 4, drawNewDialog}, {0, 7, drawPaste},     {0, 8, drawUndo},
    {0, 9, drawRedo}, {1, 0, drawNewPage},   {1, 2, drawDeletePage},
};

} // namespace

void pgnDrawDesignerButtonImages()
{
    // The preview's pictures are drawn first, so they take any cell that this file's table also
    // names.
    pgnDrawPreviewButtonImages();
    pgnDrawButtonCells(kCells, static_cast<int>(std::size(kCells)));
    pgnDrawDesignerToolImages();
    pgnDrawTreeImages();
}

QIcon pgnStripIcon(int Row, int Col)
{
    // A negative Row returns an empty icon without asking the text store.
    if (Row < 0)
        return QIcon();
    QImage img;
    pgnResources().LoadImageFromResouce(img, Row, Col);
    return QIcon(QPixmap::fromImage(img));
}
