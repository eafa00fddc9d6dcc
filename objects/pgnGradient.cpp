/*
 * Implements the gradient object: Draw places the box through BeginDraw, DrawGradient fills it in
 * the chosen style from many bands or ellipses, each coloured by StepColor between BeginColor and
 * EndColor, and the frame is drawn over it. Elliptic gradients go to a bitmap first, or straight
 * to the clipped canvas when the bitmap would be too large. Registration adds the component class
 * to the class registry and the view to the object registry.
 */
#include "objects/pgnGradient.h"

#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/BitmapCodec.h"

#include <cmath>

namespace {

// The three low bytes of an ARGB value: blue, green, red.
int channel(TAlphaColor Color, int Shift)
{
    return static_cast<int>((Color >> Shift) & 0xFF);
}

int trunc(double Value)
{
    // Truncates toward zero, so coordinates land on whole pixels.
    return static_cast<int>(std::trunc(Value));
}

QRectF bounds(double Left, double Top, double Right, double Bottom)
{
    // Each corner is truncated on its own, so the steps of a nested gradient fall on whole pixels.
    return QRectF(QPointF(trunc(Left), trunc(Top)), QPointF(trunc(Right), trunc(Bottom)));
}

} // namespace

const rtl::EnumInfo& TpgnGradientStyleInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnGradientStyle"),
                                    {QStringLiteral("gsHorizontal"), QStringLiteral("gsVertical"),
                                     QStringLiteral("gsElliptic"), QStringLiteral("gsRectangle"),
                                     QStringLiteral("gsVertCenter"), QStringLiteral("gsHorizCenter")});
    return info;
}

const rtl::ClassInfo& TpgnGradientView::staticClassInfo()
{
    using C = TpgnGradientView;
    // BeginColor defaults to opaque white and EndColor to opaque grey. Color reads the middle step
    // between them, so it follows both ends.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnGradientView"), &TpgnView::staticClassInfo())
            .integer(
                QStringLiteral("BeginColor"), [](const C& v) { return static_cast<qint32>(v.BeginColor()); },
                &C::SetBeginColor, QStringLiteral("TAlphaColor"))
            .def(static_cast<qint32>(0xFFFFFFFF))
            .integer(
                QStringLiteral("EndColor"), [](const C& v) { return static_cast<qint32>(v.EndColor()); },
                &C::SetEndColor, QStringLiteral("TAlphaColor"))
            .def(static_cast<qint32>(0xFF808080))
            .enumeration(QStringLiteral("Style"), &C::Style, &C::SetStyle, TpgnGradientStyleInfo())
            .publish(QStringLiteral("Frame"))
            .integer(
                QStringLiteral("Color"), [](const C& v) { return static_cast<qint32>(v.GetColor()); },
                &C::SetColor, QStringLiteral("TAlphaColor"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnGradientObject::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnGradientObject>(QStringLiteral("TpgnGradientObject"), &rtl::Component::staticClassInfo())
            .creatable()
            .build();
    return info;
}

TpgnGradientView::TpgnGradientView(rtl::Component* AOwner) : TpgnView(AOwner) {}

QString TpgnGradientView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obGrad"));
}

TAlphaColor TpgnGradientView::StepColor(TAlphaColor Begin, TAlphaColor End, int Step, int Steps)
{
    // The result is always opaque, whatever alpha the two ends carry; only the three colour
    // channels are interpolated.
    TAlphaColor result = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const int b = channel(Begin, shift);
        const int e = channel(End, shift);
        // C++ integer division truncates toward zero, as the colour steps need.
        const int c = b + (Step * (e - b)) / Steps;
        result |= static_cast<TAlphaColor>(c & 0xFF) << shift;
    }
    return result;
}

TAlphaColor TpgnGradientView::GetColor() const
{
    return StepColor(FBeginColor, FEndColor, 127, 255);
}

void TpgnGradientView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    // BeginDraw must come first: it sets the X, Y, X1 and Y1 that the gradient uses and the canvas
    // it paints on.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawGradient(X(), Y(), X1(), Y1());
    DrawFrame();
}

void TpgnGradientView::FillStep(const QRectF& R, int Step, int Steps)
{
    TCanvas& canvas = *Canvas();
    canvas.SetFillColor(StepColor(FBeginColor, FEndColor, Step, Steps));
    canvas.FillRect(R, 0, 0, 1);
}

void TpgnGradientView::DrawGradient(int X, int Y, int X1, int Y1)
{
    if (!Canvas())
        return;
    const int W = X1 - X;
    const int H = Y1 - Y;
    switch (FStyle) {
    case gsHorizontal:
        // 256 strips, each from i × W / 256 to (i + 1) × W / 256 in integer division: for W 512
        // strip i covers 2i to 2i + 2. The last strip has step 255, the end colour.
        for (int i = 0; i <= 255; ++i)
            FillStep(QRectF(QPointF(X + (i * W) / 256, Y), QPointF(X + ((i + 1) * W) / 256, Y + H)), i, 255);
        break;
    case gsVertical:
        for (int i = 0; i <= 255; ++i)
            FillStep(QRectF(QPointF(X, Y + (i * H) / 256), QPointF(X + W, Y + ((i + 1) * H) / 256)), i, 255);
        break;
    case gsElliptic:
        DrawElliptic(X, Y, W, H);
        break;
    case gsRectangle: {
        double l = X;
        double t = Y;
        double r = X + W;
        double b = Y + H;
        // Each of the 256 rectangles is half a step-size smaller on every side than the one before
        // it, so the begin colour shows at the edges and later steps fill toward the centre.
        const double sx = W / 2.0 / 255;
        const double sy = H / 2.0 / 255;
        for (int i = 0; i <= 255; ++i) {
            l += sx;
            t += sy;
            r -= sx;
            b -= sy;
            FillStep(bounds(l, t, r, b), i, 255);
        }
        break;
    }
    case gsVertCenter: {
        // Rows are painted in pairs from both edges inward: for H 5, half is 2, rows 0 and 4 get
        // step 0, rows 1 and 3 step 1, and row 2 step 2, the end colour.
        const int half = H / 2;
        // A rectangle too low for two rows has no steps: it shows the begin colour.
        if (half == 0) {
            FillStep(QRectF(QPointF(X, Y), QPointF(X1, Y1)), 0, 1);
            break;
        }
        for (int i = 0; i <= half; ++i) {
            FillStep(QRectF(QPointF(X, Y + i), QPointF(X + W, Y + i + 1)), i, half);
            FillStep(QRectF(QPointF(X, Y + H - i - 1), QPointF(X + W, Y + H - i)), i, half);
        }
        break;
    }
    case gsHorizCenter: {
        // The same as the vertical case, with columns from the left and right edges; a box
        // narrower than two pixels shows only the begin colour.
        const int half = W / 2;
        if (half == 0) {
            FillStep(QRectF(QPointF(X, Y), QPointF(X1, Y1)), 0, 1);
            break;
        }
        for (int i = 0; i <= half; ++i) {
            FillStep(QRectF(QPointF(X + i, Y), QPointF(X + i + 1, Y + H)), i, half);
            FillStep(QRectF(QPointF(X + W - i - 1, Y), QPointF(X + W - i, Y + H)), i, half);
        }
        break;
    }
    }
}

void TpgnGradientView::DrawElliptic(int X, int Y, int W, int H)
{
    // An empty or inverted box draws nothing.
    if (W <= 0 || H <= 0)
        return;
    // The first ellipse reaches a quarter of the size past each edge, so the corners get the early
    // colours; each of the 156 steps shrinks it by three quarters of the size divided by 155.
    double l = -W / 4.0;
    double t = -H / 4.0;
    double r = W + W / 4.0;
    double b = H + H / 4.0;
    const double sx = (W / 4.0 + W / 2.0) / 155;
    const double sy = (H / 4.0 + H / 2.0) / 155;
    TCanvas& canvas = *Canvas();
    // A bitmap beyond what a picture may take in memory is not made: the ellipses go straight to
    // the canvas, clipped to the rectangle.
    if (qint64(W) * H * 4 > platform::kImageFileLimitBytes) {
        const TCanvasSaveState state = canvas.SaveState();
        canvas.IntersectClipRect(QRectF(X, Y, W, H));
        for (int i = 0; i <= 155; ++i) {
            l += sx;
            t += sy;
            r -= sx;
            b -= sy;
            canvas.SetFillColor(StepColor(FBeginColor, FEndColor, i, 155));
            // Ellipse coordinates are relative to the box, so the direct path shifts them by X and
            // Y.
            canvas.FillEllipse(bounds(l, t, r, b).translated(X, Y), 1);
        }
        canvas.RestoreState(state);
        return;
    }
    TBitmap bitmap(W, H);
    TCanvas& bc = bitmap.Canvas();
    for (int i = 0; i <= 155; ++i) {
        l += sx;
        t += sy;
        r -= sx;
        b -= sy;
        bc.SetFillColor(StepColor(FBeginColor, FEndColor, i, 155));
        bc.FillEllipse(bounds(l, t, r, b), 1);
    }
    bitmap.Changed();
    // The bitmap holds the box's exact pixel size and is copied one to one onto the box.
    canvas.DrawBitmap(bitmap, QRectF(0, 0, W, H), QRectF(X, Y, W, H), 1, false);
}

void pgnGradientRegister()
{
    rtl::registerClass(TpgnGradientObject::staticClassInfo());
    // The view goes into the object registry with button image 141 and no categories;
    // unregistering removes only the view, leaving the component class registered.
    pgnObjects().RegisterObject1(&TpgnGradientView::staticClassInfo(), QImage(), QString(), QString(), 0, 141, {});
}

void pgnGradientUnregister()
{
    pgnObjects().Unregister(&TpgnGradientView::staticClassInfo());
}
