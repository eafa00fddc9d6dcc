/*
 * Keeps a QR symbol's bit image in step with the encoder it owns. Each encoder setting is handed
 * over and then followed by Generate. Generate takes the encoder's row and column counts and packs
 * its module matrix into FImage, one bit per module. PixelSize goes through the base's pixel width
 * and height instead. The two enumeration tables name each value by its position.
 */
#include "objects/barcode/pgnBarcodeQR.h"

#include <algorithm>

const rtl::EnumInfo& TQRCodeEncodingInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TQRCodeEncoding"),
                                    {QStringLiteral("qrAuto"), QStringLiteral("qrNumeric"),
                                     QStringLiteral("qrAlphanumeric"), QStringLiteral("qrISO88591"),
                                     QStringLiteral("qrUTF8NoBOM"), QStringLiteral("qrUTF8BOM"),
                                     QStringLiteral("qrShift_JIS")});
    return info;
}

const rtl::EnumInfo& TQRErrorLevelsInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TQRErrorLevels"),
                                    {QStringLiteral("ecL"), QStringLiteral("ecM"), QStringLiteral("ecQ"),
                                     QStringLiteral("ecH")});
    return info;
}

const rtl::ClassInfo& TpgnBarcodeQR::staticClassInfo()
{
    using C = TpgnBarcodeQR;
    // The constructor sets pixel width and height to 4 and the quiet zone to 0, matching the .def
    // values given here.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnBarcodeQR"), &TpgnBarcode2DBase::staticClassInfo())
            .enumeration(QStringLiteral("Encoding"), &C::Encoding, &C::SetEncoding, TQRCodeEncodingInfo())
            .def(qrAuto)
            .integer(QStringLiteral("QuietZone"), &C::QuietZone, &C::SetQuietZone)
            .def(0)
            .enumeration(QStringLiteral("ErrorLevels"), &C::ErrorLevels, &C::SetErrorLevels, TQRErrorLevelsInfo())
            .def(ecL)
            .integer(QStringLiteral("PixelSize"), &C::PixelSize, &C::SetPixelSize)
            .def(4)
            .integer(QStringLiteral("Codepage"), &C::Codepage, &C::SetCodepage)
            .def(0)
            .build();
    return info;
}

// The encoder is made in the initializer list, so it exists for SetData; the last Generate
// rebuilds once every starting setting is in.
TpgnBarcodeQR::TpgnBarcodeQR() : FQRCodeEncoder(std::make_unique<TQRCodeEncoder>())
{
    FQRCodeEncoder->SetData(FText);
    FPixelWidth = 4;
    FPixelHeight = 4;
    SetQuietZone(0);
    Generate();
}

TpgnBarcodeQR::~TpgnBarcodeQR() = default;

void TpgnBarcodeQR::SetText(const QString& Value)
{
    TpgnBarcode2DBase::SetText(Value);
    FQRCodeEncoder->SetData(Value);
    Generate();
}

void TpgnBarcodeQR::SetEncoding(TQRCodeEncoding Value)
{
    FQRCodeEncoder->SetEncoding(Value);
    Generate();
}

void TpgnBarcodeQR::SetQuietZone(int Value)
{
    FQRCodeEncoder->SetQuietZone(Value);
    Generate();
}

void TpgnBarcodeQR::SetErrorLevels(TQRErrorLevels Value)
{
    FQRCodeEncoder->SetErrorLevels(Value);
    Generate();
}

// Both sides take the same value, which keeps modules square.
void TpgnBarcodeQR::SetPixelSize(int Value)
{
    SetPixelWidth(Value);
    SetPixelHeight(Value);
}

void TpgnBarcodeQR::SetCodepage(int Value)
{
    FQRCodeEncoder->SetCodePage(Value);
    Generate();
}

void TpgnBarcodeQR::Assign(const rtl::Persistent* Source)
{
    TpgnBarcode2DBase::Assign(Source);
    // Each setter here ends in Generate, which sets FHeight again from the encoder's rows; the
    // code page is not copied.
    if (const auto* qr = dynamic_cast<const TpgnBarcodeQR*>(Source)) {
        FHeight = qr->FHeight;
        SetEncoding(qr->Encoding());
        SetQuietZone(qr->QuietZone());
        SetErrorLevels(qr->ErrorLevels());
    }
}

void TpgnBarcodeQR::Generate()
{
    const TQRCodeEncoder& encoder = *FQRCodeEncoder;
    FHeight = encoder.FRows;
    FWidth = encoder.FColumns;
    const size_t bytesPerRow = static_cast<size_t>((FWidth + 7) / 8);
    // bytesPerRow rounds the width up to whole bytes, and the image starts all zero, so only dark
    // modules are written. For example, 25 columns give 4 bytes a row, or 100 bytes for 25 rows; a
    // width of 0 gives no image.
    FImage.assign(FWidth > 0 ? static_cast<size_t>((FWidth - 1) / 8 + 1) * static_cast<size_t>(FHeight) : 0, 0);
    // The dark modules are those GetIsBlack reports: the quiet zone stays clear, so only the symbol's
    // own modules are visited, a column at a time as the encoder keeps them.
    const int quietZone = encoder.FQuietZone;
    const T2DBooleanArray& elements = encoder.FElements;
    uint8_t* image = FImage.data();
    for (size_t x = 0; x < elements.size(); ++x) {
        const uint8_t* column = elements[x].data();
        const size_t rows = elements[x].size();
        // Column x is placed quietZone columns right, and its first module quietZone rows down.
        // With quietZone 4, x = 5 gives c = 9, so byte 1 and mask 0x80 >> 1.
        const size_t c = x + static_cast<size_t>(quietZone);
        uint8_t* target = image + static_cast<size_t>(quietZone) * bytesPerRow + c / 8;
        const unsigned shift = static_cast<unsigned>(c % 8);
        for (size_t y = 0; y < rows; ++y, target += bytesPerRow)
            *target |= static_cast<uint8_t>(((column[y] != 0 ? 1u : 0u) << 7) >> shift);
    }
}
