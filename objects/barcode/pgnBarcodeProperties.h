#pragma once

// The settings of one matrix symbol kind, published as one sub-object of the two-dimensional
// barcode object. Each property object forwards to the symbol it belongs to (Whose); it holds no
// values of its own.

#include "objects/barcode/pgnBarcodeDataMatrix.h"
#include "objects/barcode/pgnBarcodePDF417.h"
#include "objects/barcode/pgnBarcodeQR.h"
#include "rtl/Reflection.h"

#include <functional>

class TUniqueProp : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TUniqueProp)
public:
    using TNotifyEvent = std::function<void(rtl::Persistent* Sender)>;

    explicit TUniqueProp(TpgnBarcode2DBase* AWhose) : FWhose(AWhose) {}

    TpgnBarcode2DBase* Whose() const { return FWhose; }
    void SetWhose(TpgnBarcode2DBase* Value) { FWhose = Value; }
    // Called after each setting is written to the symbol (the object that publishes this one
    // sizes itself again).
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    // Calls OnChange when one is assigned.
    void Changed();

protected:
    // Step, which writes a setting to the symbol, then Changed, also when Step raises.
    void Change(const std::function<void()>& Step);

private:
    TpgnBarcode2DBase* FWhose;
    TNotifyEvent FOnChange;
};

class TPDF417UniqueProperties : public TUniqueProp
{
    RTL_DECLARE_CLASS(TPDF417UniqueProperties)
public:
    explicit TPDF417UniqueProperties(TpgnBarcodePDF417* AWhose) : TUniqueProp(AWhose) {}
    // Copies the eight values of another PDF417 property object into this one's symbol; the
    // symbol stays this object's own.
    void Assign(const rtl::Persistent* Source) override;

    double AspectRatio() const { return Bar().AspectRatio(); }
    void SetAspectRatio(double Value)
    {
        Change([&] { Bar().SetAspectRatio(Value); });
    }
    int Columns() const { return Bar().Columns(); }
    void SetColumns(int Value)
    {
        Change([&] { Bar().SetColumns(Value); });
    }
    int Rows() const { return Bar().Rows(); }
    void SetRows(int Value)
    {
        Change([&] { Bar().SetRows(Value); });
    }
    PDF417ErrorCorrection ErrorCorrection() const { return Bar().ErrorCorrection(); }
    void SetErrorCorrection(PDF417ErrorCorrection Value)
    {
        Change([&] { Bar().SetErrorCorrection(Value); });
    }
    int CodePage() const { return Bar().CodePage(); }
    void SetCodePage(int Value)
    {
        Change([&] { Bar().SetCodePage(Value); });
    }
    PDF417CompactionMode CompactionMode() const { return Bar().CompactionMode(); }
    void SetCompactionMode(PDF417CompactionMode Value)
    {
        Change([&] { Bar().SetCompactionMode(Value); });
    }
    // Written into the symbol, which encodes again: the modules' shape shapes the symbol.
    int PixelWidth() const { return Bar().PixelWidth(); }
    void SetPixelWidth(int Value)
    {
        Change([&] { Bar().SetPixelWidth(Value); });
    }
    int PixelHeight() const { return Bar().PixelHeight(); }
    void SetPixelHeight(int Value)
    {
        Change([&] { Bar().SetPixelHeight(Value); });
    }

private:
    TpgnBarcodePDF417& Bar() const { return static_cast<TpgnBarcodePDF417&>(*Whose()); }
};

class TDataMatrixUniqueProperties : public TUniqueProp
{
    RTL_DECLARE_CLASS(TDataMatrixUniqueProperties)
public:
    explicit TDataMatrixUniqueProperties(TpgnBarcodeDataMatrix* AWhose) : TUniqueProp(AWhose) {}
    void Assign(const rtl::Persistent* Source) override;

    int CodePage() const { return Bar().CodePage(); }
    void SetCodePage(int Value)
    {
        Change([&] { Bar().SetCodePage(Value); });
    }
    int PixelSize() const { return Bar().PixelSize(); }
    // Values below 2 become 2.
    void SetPixelSize(int Value)
    {
        Change([&] { Bar().SetPixelSize(Value < 2 ? 2 : Value); });
    }
    DatamatrixSymbolSize SymbolSize() const { return Bar().SymbolSize(); }
    void SetSymbolSize(DatamatrixSymbolSize Value)
    {
        Change([&] { Bar().SetSymbolSize(Value); });
    }
    DatamatrixEncoding Encoding() const { return Bar().Encoding(); }
    void SetEncoding(DatamatrixEncoding Value)
    {
        Change([&] { Bar().SetEncoding(Value); });
    }

private:
    TpgnBarcodeDataMatrix& Bar() const { return static_cast<TpgnBarcodeDataMatrix&>(*Whose()); }
};

class TpgnQRProperties : public TUniqueProp
{
    RTL_DECLARE_CLASS(TpgnQRProperties)
public:
    explicit TpgnQRProperties(TpgnBarcodeQR* AWhose) : TUniqueProp(AWhose) {}
    // Copies Encoding, QuietZone, ErrorLevels and CodePage; not PixelSize.
    void Assign(const rtl::Persistent* Source) override;

    TQRCodeEncoding Encoding() const { return Bar().Encoding(); }
    void SetEncoding(TQRCodeEncoding Value)
    {
        Change([&] { Bar().SetEncoding(Value); });
    }
    int QuietZone() const { return Bar().QuietZone(); }
    void SetQuietZone(int Value)
    {
        Change([&] { Bar().SetQuietZone(Value); });
    }
    TQRErrorLevels ErrorLevels() const { return Bar().ErrorLevels(); }
    void SetErrorLevels(TQRErrorLevels Value)
    {
        Change([&] { Bar().SetErrorLevels(Value); });
    }
    int PixelSize() const { return Bar().PixelSize(); }
    // Values below 2 become 2.
    void SetPixelSize(int Value)
    {
        Change([&] { Bar().SetPixelSize(Value < 2 ? 2 : Value); });
    }
    int CodePage() const { return Bar().Codepage(); }
    void SetCodePage(int Value)
    {
        Change([&] { Bar().SetCodepage(Value); });
    }

private:
    TpgnBarcodeQR& Bar() const { return static_cast<TpgnBarcodeQR&>(*Whose()); }
};

// Runs Step, which writes a setting to a symbol, then After, also when Step raises (which is raised
// again): whatever the setting left the symbol with is what After sees.
void pgnAfterSetting(const std::function<void()>& Step, const std::function<void()>& After);
