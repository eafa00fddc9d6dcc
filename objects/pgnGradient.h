#pragma once

// The gradient report object: fills its rectangle from BeginColor to EndColor in one of six
// styles and draws its frame over it. It has no data binding and no text.

#include "model/pgnClass.h"

#include <QString>

enum TpgnGradientStyle
{
    gsHorizontal,
    gsVertical,
    gsElliptic,
    gsRectangle,
    gsVertCenter,
    gsHorizCenter
};
const rtl::EnumInfo& TpgnGradientStyleInfo();

// Publishes, besides what every view publishes: BeginColor, EndColor, Style, Frame, Color.
class TpgnGradientView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnGradientView)
public:
    explicit TpgnGradientView(rtl::Component* AOwner);

    // "Gradient object" from the text store.
    QString GetDescription() const override;
    // The gradient over the drawing rectangle, then the frame; the background is never painted.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // Paints the chosen style over X..X1, Y..Y1 of the current drawing pass.
    void DrawGradient(int X, int Y, int X1, int Y1);

    // Step Step of Steps between the two colours, channel by channel with truncating division;
    // always opaque, whatever the alpha of either colour.
    static TAlphaColor StepColor(TAlphaColor Begin, TAlphaColor End, int Step, int Steps);

    TAlphaColor BeginColor() const { return FBeginColor; }
    void SetBeginColor(TAlphaColor Value) { FBeginColor = Value; }
    TAlphaColor EndColor() const { return FEndColor; }
    void SetEndColor(TAlphaColor Value) { FEndColor = Value; }
    TpgnGradientStyle Style() const { return FStyle; }
    void SetStyle(TpgnGradientStyle Value) { FStyle = Value; }
    // The gradient's middle colour (step 127 of 255); writing stores the view's own Color, which
    // this object never paints.
    TAlphaColor GetColor() const;
    void SetColor(TAlphaColor Value) { TpgnView::SetColor(Value); }

private:
    void FillStep(const QRectF& R, int Step, int Steps);
    void DrawElliptic(int X, int Y, int W, int H);

    TAlphaColor FBeginColor = 0xFFFFFFFF;
    TAlphaColor FEndColor = 0xFF808080;
    TpgnGradientStyle FStyle = gsHorizontal;
};

// Registered with the class registry beside the view (a component class without members).
class TpgnGradientObject : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnGradientObject)
public:
    explicit TpgnGradientObject(rtl::Component* AOwner) : rtl::Component(AOwner) {}
};

// Registers the unit's classes and TpgnGradientView with the object registry (button image 141);
// pgnGradientUnregister takes the view out of the object registry again.
void pgnGradientRegister();
void pgnGradientUnregister();
