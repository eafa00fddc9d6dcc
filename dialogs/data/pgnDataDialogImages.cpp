// The data dialogs' tool-button pictures, drawn into the strip's empty cells.

#include "dialogs/data/pgnDataDialogImages.h"

#include "designer/window/pgnDesgnImages.h"
#include "model/pgnRes.h"
#include "preview/pgnToolButton.h"

#include <QPainter>
#include <QPolygonF>

#include <iterator>

namespace {

const QColor kDataGreen(0x28, 0x90, 0x38);
const QColor kDataRed(0xC8, 0x28, 0x28);

// The picture at Index of the strip, as drawn so far: the new pictures build on the trees'.
void stripPicture(QPainter& P, int Index)
{
    QImage cell;
    pgnResources().LoadImageFromResouce(cell, Index);
    P.drawImage(QRectF(0, 0, 16, 16), cell);
}

// A green plus in the lower right corner: something new.
void plus(QPainter& P)
{
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawEllipse(QPointF(12, 12), 4, 4);
    P.setPen(QPen(kDataGreen, 2));
    P.drawLine(QPointF(12, 9), QPointF(12, 15));
    P.drawLine(QPointF(9, 12), QPointF(15, 12));
}

// An eye: what a watch looks at.
void eye(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(1, 4, 13, 7));
    P.setBrush(pgnPictureBlue);
    P.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
}

const TpgnButtonCell kDataCells[] = {
    {20, 2, [](QPainter& P) { // new category: a folder
         stripPicture(P, 66);
         plus(P);
     }},
    {6, 0, [](QPainter& P) { // new variable
         stripPicture(P, 80);
         plus(P);
     }},
    {21, 0, [](QPainter& P) { // OK: a check mark
         P.setPen(QPen(kDataGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         P.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
     }},
    {21, 2, [](QPainter& P) { // Cancel: a cross in a red disc
         P.setPen(Qt::NoPen);
         P.setBrush(kDataRed);
         P.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         P.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
         P.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
         P.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
     }},
    {22, 0, [](QPainter& P) { // add watch
         eye(P);
         plus(P);
     }},
    {22, 1, [](QPainter& P) { // edit watch: the eye with a pencil
         eye(P);
         P.setPen(QPen(QColor(0xD0, 0x90, 0x30), 3, Qt::SolidLine, Qt::FlatCap));
         P.drawLine(QPointF(15, 8), QPointF(9, 14));
         P.setPen(QPen(pgnPictureInk, 1));
         P.drawLine(QPointF(9, 14), QPointF(8, 15.5));
     }},
};

} // namespace

void pgnDrawDataDialogImages()
{
    pgnDrawDesignerButtonImages();
    pgnDrawButtonCells(kDataCells, static_cast<int>(std::size(kDataCells)));
}
