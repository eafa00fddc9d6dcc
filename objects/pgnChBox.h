#pragma once

// The check-box report object: a mark for its Checked state over its background, inside its
// frame. The state is fixed, or taken from a bound data field or an expression while the report
// is built.

#include "model/pgnClass.h"
#include "objects/barcode/pgnBarcode.h"

#include <QRectF>
#include <QString>

enum TpgnCheckStyle
{
    csCross,
    csCheck,
    csLineCross,
    csPlus
};
const rtl::EnumInfo& TpgnCheckStyleInfo();

enum TpgnUncheckStyle
{
    usEmpty,
    usCross,
    usLineCross,
    usMinus
};
const rtl::EnumInfo& TpgnUncheckStyleInfo();

// Publishes, besides what every view publishes: BrushStyle, CheckColor, Checked, CheckStyle,
// Color, Cursor, DataField, DataSet, DataSetName, Expression, Frame, TagStr, UncheckStyle, URL.
class TpgnCheckBoxView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnCheckBoxView)
public:
    // Checked, 5 mm square, black marks.
    explicit TpgnCheckBoxView(rtl::Component* AOwner);

    // "CheckBox object" from the text store.
    QString GetDescription() const override;
    // Background, the mark over the drawing rectangle, frame.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // The mark of the current state inside ARect (device pixels), on the current pass's canvas.
    void DrawCheck(const QRectF& ARect);
    // Checked from the bound field (null is False), else from Expression; the field wins.
    // A value that is no Boolean raises the conversion error.
    void GetData() override;

    TpgnBrushKind BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TpgnBrushKind Value) { FBrushStyle = Value; }
    TAlphaColor CheckColor() const { return FCheckColor; }
    void SetCheckColor(TAlphaColor Value) { FCheckColor = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    TpgnCheckStyle CheckStyle() const { return FCheckStyle; }
    void SetCheckStyle(TpgnCheckStyle Value) { FCheckStyle = Value; }
    TpgnUncheckStyle UncheckStyle() const { return FUncheckStyle; }
    void SetUncheckStyle(TpgnUncheckStyle Value) { FUncheckStyle = Value; }
    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& Value) { FExpression = Value; }

private:
    TpgnBrushKind FBrushStyle = bkSolidBrush;
    TAlphaColor FCheckColor = 0xFF000000;
    bool FChecked = true;
    TpgnCheckStyle FCheckStyle = csCross;
    TpgnUncheckStyle FUncheckStyle = usEmpty;
    QString FExpression;
};

// Registered with the class registry beside the view (a component class without members).
class TpgnCheckBoxObject : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnCheckBoxObject)
public:
    explicit TpgnCheckBoxObject(rtl::Component* AOwner) : rtl::Component(AOwner) {}
};

// Registers the unit's classes and TpgnCheckBoxView with the object registry (button image 116);
// pgnChBoxUnregister takes the view out of the object registry again.
void pgnChBoxRegister();
void pgnChBoxUnregister();
