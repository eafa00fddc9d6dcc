#pragma once

// The two-dimensional barcode report object: a view that owns one matrix symbol (PDF417,
// DataMatrix or QR) and the property object of its kind, sizes itself to the symbol at every
// drawing and draws it, or the symbol's error text in red.

#include "model/pgnClass.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcodeProperties.h"

#include <QString>

#include <memory>

// The symbol kinds. Templates name the type "TpgnBarcodeType" with the identifiers bc_datamatrix,
// bc_PDF417 and bcCodeQR.
enum TpgnBarcode2DType
{
    bc_datamatrix,
    bc_PDF417,
    bc_QR
};
const rtl::EnumInfo& TpgnBarcode2DTypeInfo();

// Publishes, besides what every view publishes: Expression, BarType, BarProperties, BrushStyle,
// Color, Cursor, DataField, DataSet, DataSetName, Frame, HAlign, Rotation, ShowText, TagStr, Text,
// URL, Zoom, Font, FontScaled, ErrorText, QuiteZone. BarType comes before BarProperties and Text so
// a template loads the kind first.
class TpgnBarcode2DView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnBarcode2DView)
public:
    explicit TpgnBarcode2DView(rtl::Component* AOwner);
    ~TpgnBarcode2DView() override;

    // "2D Barcode" from the text store.
    QString GetDescription() const override;
    // Sizes the object to the symbol (FitToSymbol), then draws background, symbol and frame, or
    // only the error text in red.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // Text from the bound field (Null as empty text), else from Expression evaluated by the
    // report. A text the symbol cannot encode becomes its error text. The object takes the
    // symbol's size, as drawing it would.
    void GetData() override;
    // Read from a file, the object takes the symbol's size, whatever size the file stored.
    void Loaded() override;
    void FontChanged(rtl::Persistent* Sender) override;
    // Width and Height from the symbol and its settings, as every drawing sets them: the symbol's
    // zoomed size (GetZoomedSize), its sides exchanged when turned a quarter, and the frame's
    // shadow. Every setting of the symbol the object publishes (the property object's too), its
    // font and its frame's shadow size it so at once, except while it is read from a file (then
    // Loaded does), so the object has the same size whether drawn or not.
    void FitToSymbol();
    // The size follows from the symbol: a size set from outside (a designer's handles, a file, a
    // script) gives way to it at once, as it gave way at the next drawing. The new object is
    // 0 x 0 until its first setting.
    void SetWidth(double Value) override;
    void SetHeight(double Value) override;

    TpgnBarcode2DBase& BarCode() const { return *FBarCode; }
    TpgnBarcode2DType BarType() const { return FBarType; }
    // Replaces the symbol and the property object by those of the new kind; PDF417 and
    // DataMatrix take over the common settings and encode the text they took over.
    void SetBarType(TpgnBarcode2DType Value);
    TUniqueProp* Prop() const { return FProp.get(); }
    // Copies Value's settings into the current property object.
    void SetProp(TUniqueProp* Value);
    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& Value) { FExpression = Value; }
    TpgnBrushKind BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TpgnBrushKind Value) { FBrushStyle = Value; }
    TpgnHAlign HAlign() const { return FHAlign; }
    void SetHAlign(TpgnHAlign Value) { FHAlign = Value; }

    int Rotation() const { return FBarCode->Rotation(); }
    void SetRotation(int Value) { SetSymbol(&TpgnBarcode2DBase::SetRotation, Value); }
    bool ShowText() const { return FBarCode->ShowText(); }
    void SetShowText(bool Value) { SetSymbol(&TpgnBarcode2DBase::SetShowText, Value); }
    const QString& Text() const { return FBarCode->Text(); }
    // Encodes at once; a PDF417 failure is raised and kept as the error text.
    void SetText(const QString& Value);
    double Zoom() const { return FBarCode->Zoom(); }
    void SetZoom(double Value) { SetSymbol(&TpgnBarcode2DBase::SetZoom, Value); }
    bool FontScaled() const { return FBarCode->FontScaled(); }
    void SetFontScaled(bool Value) { SetSymbol(&TpgnBarcode2DBase::SetFontScaled, Value); }
    const QString& ErrorText() const { return FBarCode->ErrorText(); }
    void SetErrorText(const QString& Value) { FBarCode->SetErrorText(Value); }
    int QuiteZone() const { return FBarCode->QuiteZone(); }
    void SetQuiteZone(int Value) { SetSymbol(&TpgnBarcode2DBase::SetQuiteZone, Value); }

private:
    // Encodes Value, keeping a failure as the error text instead of raising it.
    void EncodeQuietly(const QString& Value);
    // FitToSymbol, unless the object is being read from a file.
    void SymbolChanged();
    // A setting of the symbol written through Set, then SymbolChanged.
    template <class T> void SetSymbol(void (TpgnBarcode2DBase::*Set)(T), T Value)
    {
        (FBarCode.get()->*Set)(Value);
        SymbolChanged();
    }
    // Makes Value the property object, telling this object of its changes.
    void AdoptProp(std::unique_ptr<TUniqueProp> Value);

    std::unique_ptr<TpgnBarcode2DBase> FBarCode;
    TpgnBarcode2DType FBarType = bc_PDF417;
    TpgnHAlign FHAlign = haLeft;
    std::unique_ptr<TUniqueProp> FProp;
    QString FExpression;
    TpgnBrushKind FBrushStyle = bkSolidBrush;
};

// Registered with the class registry beside TpgnBarcode2DView.
class Tpgn2DBarCodeObject : public rtl::Component
{
    RTL_DECLARE_CLASS(Tpgn2DBarCodeObject)
public:
    explicit Tpgn2DBarCodeObject(rtl::Component* AOwner) : rtl::Component(AOwner) {}
};

// Registers the unit's classes and TpgnBarcode2DView in the object registry (button image 123);
// pgnBarcode2DUnregister takes the view out of the object registry again.
void pgnBarcode2DRegister();
void pgnBarcode2DUnregister();
