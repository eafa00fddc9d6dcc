#pragma once

// The linear barcode report object: a view that owns a barcode generator, sizes itself to the
// encoded symbol at every drawing and draws it with its text, or the generator's message in red
// when the text cannot be encoded. Its text comes from Text, a bound data field or an expression
// evaluated while the report is built.

#include "model/pgnClass.h"
#include "objects/barcode/pgnBarcod.h"

#include <QString>

#include <memory>

// The platform's brush kinds as templates name them.
enum TpgnBrushKind
{
    bkNoneBrush,
    bkSolidBrush,
    bkGradientBrush,
    bkBitmapBrush,
    bkResourceBrush
};
// Type name TBrushKind, identifiers bkNone, bkSolid, bkGradient, bkBitmap, bkResource.
const rtl::EnumInfo& TpgnBrushKindInfo();

// Publishes, besides what every view publishes: BarType, BrushStyle, CalcCheckSum, Color, Cursor,
// DataField, DataSet, DataSetName, Expression, Frame, HAlign, Rotation, ShowText, TagStr, Text,
// URL, WideBarRatio, Zoom, Font.
class TpgnBarCodeView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnBarCodeView)
public:
    explicit TpgnBarCodeView(rtl::Component* AOwner);
    ~TpgnBarCodeView() override;

    // "Barcode object" from the text store.
    QString GetDescription() const override;
    // Fills the generator, takes the symbol's width (Height for Rotation 90 and 270), keeps the
    // edge HAlign names in place, then draws background, symbol (or the error text in red) and
    // frame.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // Text from the bound field, else from Expression evaluated by the report.
    void GetData() override;
    // The bounds with room for the text that runs past the bars and the EAN/UPC side digits.
    TpgnRectF GetRealBounds() override;
    // The font's change handler: what every object does, then BcFontChanged.
    void FontChanged(rtl::Persistent* Sender) override;
    // Keeps the font at 9 points or less: the text grows with Zoom instead.
    void BcFontChanged(rtl::Persistent* Sender);

    TpgnBarcode& BarCode() const { return *FBarCode; }
    TpgnBarcodeType BarType() const { return FBarType; }
    void SetBarType(TpgnBarcodeType Value) { FBarType = Value; }
    TpgnBrushKind BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TpgnBrushKind Value) { FBrushStyle = Value; }
    bool CalcCheckSum() const { return FCalcCheckSum; }
    void SetCalcCheckSum(bool Value) { FCalcCheckSum = Value; }
    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& Value) { FExpression = Value; }
    TpgnHAlign HAlign() const { return FHAlign; }
    void SetHAlign(TpgnHAlign Value) { FHAlign = Value; }
    int Rotation() const { return FRotation; }
    // Snaps to 0, 90, 180 or 270 (0..44, 45..135, 136..224, 225..315; anything else 0).
    void SetRotation(int Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value) { FShowText = Value; }
    const QString& Text() const { return FText; }
    void SetText(const QString& Value) { FText = Value; }
    double WideBarRatio() const { return FWideBarRatio; }
    void SetWideBarRatio(double Value) { FWideBarRatio = Value; }
    double Zoom() const { return FZoom; }
    void SetZoom(double Value) { FZoom = Value; }
    // The generator's message of the last drawing; empty when the symbol was drawn.
    const QString& ErrorText() const { return FErrorText; }

private:
    std::unique_ptr<TpgnBarcode> FBarCode;
    TpgnBarcodeType FBarType = bcCode39;
    TpgnBrushKind FBrushStyle = bkSolidBrush;
    bool FCalcCheckSum = false;
    QString FExpression;
    TpgnHAlign FHAlign = haLeft;
    int FRotation = 0;
    bool FShowText = true;
    QString FText;
    double FWideBarRatio = 2.0;
    double FZoom = 1.0;
    QString FErrorText;
};

// Registers the unit's classes with the class registry and TpgnBarCodeView with the object
// registry (button image 123); TpgnBarCodeView leaves the object registry again with
// pgnBarcodeUnregister.
class TpgnBarCodeObject : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnBarCodeObject)
public:
    explicit TpgnBarCodeObject(rtl::Component* AOwner) : rtl::Component(AOwner) {}
};

void pgnBarcodeRegister();
void pgnBarcodeUnregister();
