#pragma once

// The QR symbol: the bit image of the two-dimensional base filled from a QR encoder it owns, with
// the QR settings (encoding, error level, code page, quiet zone in modules) and square modules.

#include "objects/barcode/QRCodeEncoder.h"
#include "objects/barcode/pgnBarcode2DBase.h"

#include <memory>

const rtl::EnumInfo& TQRCodeEncodingInfo();
const rtl::EnumInfo& TQRErrorLevelsInfo();

class TpgnBarcodeQR : public TpgnBarcode2DBase
{
    RTL_DECLARE_CLASS(TpgnBarcodeQR)
public:
    TpgnBarcodeQR();
    ~TpgnBarcodeQR() override;

    // Stores the text and rebuilds the image, also when the text is unchanged.
    void SetText(const QString& Value) override;
    // The base's copy; from another QR symbol also its Height, encoding, quiet zone and error
    // level (through the setters), but not its code page.
    void Assign(const rtl::Persistent* Source) override;

    TQRCodeEncoding Encoding() const { return FQRCodeEncoder->FEncoding; }
    void SetEncoding(TQRCodeEncoding Value);
    // Modules of light border around the symbol, 0 to 100; other values are ignored.
    int QuietZone() const { return FQRCodeEncoder->FQuietZone; }
    void SetQuietZone(int Value);
    TQRErrorLevels ErrorLevels() const { return FQRCodeEncoder->FErrorLevels; }
    void SetErrorLevels(TQRErrorLevels Value);
    // Pixels per module side, both directions.
    int PixelSize() const { return FPixelWidth; }
    void SetPixelSize(int Value);
    // The text's bytes in an ECI segment: the image is rebuilt at once, as for the other settings
    // (a symbol that waited for the next text showed the old one, and its file read back another).
    int Codepage() const { return FQRCodeEncoder->FCodePage; }
    void SetCodepage(int Value);

    // Copies the encoder's matrix, quiet zone included, into the bit image.
    void Generate();

    const TQRCodeEncoder& QRCodeEncoder() const { return *FQRCodeEncoder; }

private:
    std::unique_ptr<TQRCodeEncoder> FQRCodeEncoder;
};
