/*
 * Draws an object's error message in red, word-wrapped, inside the box its last BeginDraw set.
 */
#include "objects/pgnErrorText.h"

#include "model/pgnClassView.h"
#include "platform/Canvas.h"

void pgnDrawErrorText(TCanvas& Canvas, const TpgnView& View, const QString& Text)
{
    constexpr double inset = 2;
    constexpr double points = 8;
    TCanvasFont font;
    font.Family = QStringLiteral("Arial");
    // Points become pixels at 96 per 72 and follow ScaleY: at scale 1, 8 points give about 10.67.
    font.Size = points * 96 / 72 * View.ScaleY();
    Canvas.SetFont(font);
    Canvas.SetFillColor(0xFFFF0000);
    Canvas.FillText(QRectF(QPointF(View.X() + inset * View.ScaleX(), View.Y() + inset * View.ScaleY()),
                           QPointF(View.X1(), View.Y1())),
                    Text, true, 1, TTextAlign::Leading, TTextAlign::Leading);
}
