#pragma once

// The linear barcode report object: a view that owns a barcode generator, sizes itself to the
// encoded symbol whenever the symbol may change and at every drawing, and draws it with its text,
// or the generator's message in red when the text cannot be encoded. Its text comes from Text, a
// bound data field or an expression evaluated while the report is built.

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
    // Sizes the object to the symbol (FitToSymbol), gives the generator the font and colours, then
    // draws background, symbol (or the error text in red) and frame.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // Text from the bound field, else from Expression evaluated by the report. The object takes
    // the symbol's size, as drawing it would.
    void GetData() override;
    // Read from a file, the object takes the symbol's size, whatever size the file stored.
    void Loaded() override;
    // Gives the generator the object's settings its encoding reads (it encodes only when one of
    // them or the text differs from its last encoding's) and takes the symbol's zoomed width, with
    // the room for the EAN and UPC side digits, as Width (as Height when turned a quarter), keeping
    // the edge HAlign names in place; the other side is the object's own. A text the generator refuses
    // keeps the size and becomes the error text. Every setting that changes the symbol sizes the
    // object so at once, except while it is read from a file (then Loaded does), so the object has
    // the same size whether drawn or not.
    void FitToSymbol();
    // The side along the symbol (Width upright, Height turned a quarter) follows from it: set from
    // outside (a designer's handles, a script, the engine restoring the box), it gives way to it at
    // once, keeping the edge HAlign names of the box set, as it gave way at the next drawing. The
    // side across the bars is set as given.
    void SetWidth(double Value) override;
    void SetHeight(double Value) override;
    // The bounds with room for the text that runs past the bars and the EAN/UPC side digits.
    TpgnRectF GetRealBounds() override;
    // The font's change handler: what every object does, then BcFontChanged.
    void FontChanged(rtl::Persistent* Sender) override;
    // Keeps the font at 9 points or less: the text grows with Zoom instead.
    void BcFontChanged(rtl::Persistent* Sender);

    TpgnBarcode& BarCode() const { return *FBarCode; }
    TpgnBarcodeType BarType() const { return FBarType; }
    void SetBarType(TpgnBarcodeType Value) { SetSymbol(FBarType, Value); }
    TpgnBrushKind BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TpgnBrushKind Value) { FBrushStyle = Value; }
    bool CalcCheckSum() const { return FCalcCheckSum; }
    void SetCalcCheckSum(bool Value) { SetSymbol(FCalcCheckSum, Value); }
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
    void SetText(const QString& Value) { SetSymbol(FText, Value); }
    double WideBarRatio() const { return FWideBarRatio; }
    void SetWideBarRatio(double Value) { SetSymbol(FWideBarRatio, Value); }
    double Zoom() const { return FZoom; }
    // A zoom below 0.0001 (or no number) becomes 1 as the object is sized.
    void SetZoom(double Value) { SetSymbol(FZoom, Value); }
    // The generator's message of the last sizing; empty when the symbol was encoded.
    const QString& ErrorText() const { return FErrorText; }

private:
    // FitToSymbol, unless the object is being read from a file.
    void SymbolChanged();
    // A setting of the symbol written to Field, then SymbolChanged.
    template <class T> void SetSymbol(T& Field, const T& Value)
    {
        Field = Value;
        SymbolChanged();
    }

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
