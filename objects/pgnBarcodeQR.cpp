/*
 * A QR barcode object that owns a TQRCodeEncoder, feeds it the text and encoding settings, and
 * rebuilds a one-bit image after each change that alters the symbol. Generate copies the encoder's
 * row and column counts into FHeight and FWidth. It then packs black modules most-significant bit
 * first, padding each row to whole bytes. PixelSize only sets the module size in FPixelWidth and
 * FPixelHeight, and Codepage only reaches the encoder; neither rebuilds the image.
 */
#include "objects/pgnBarcodeQR.h"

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

TpgnBarcodeQR::TpgnBarcodeQR() : FQRCodeEncoder(std::make_unique<TQRCodeEncoder>())
{
    // The encoder gets the base text before the first Generate, so the initial image matches it.
    FQRCodeEncoder->SetData(FText);
    // A module size of 4 matches the published PixelSize default.
    FPixelWidth = 4;
    FPixelHeight = 4;
    SetQuietZone(0);
    Generate();
}

TpgnBarcodeQR::~TpgnBarcodeQR() = default;

void TpgnBarcodeQR::SetText(const QString& Value)
{
    // The base class stores the text first; the encoder then gets the same value before the image
    // is rebuilt.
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

void TpgnBarcodeQR::SetPixelSize(int Value)
{
    // The module matrix does not change here, only the drawn module size, so there is no Generate.
    FPixelWidth = Value;
    FPixelHeight = Value;
}

void TpgnBarcodeQR::SetCodepage(int Value)
{
    // There is no Generate here, so the image keeps its current matrix until another setter
    // rebuilds it.
    FQRCodeEncoder->SetCodePage(Value);
}

void TpgnBarcodeQR::Assign(const rtl::Persistent* Source)
{
    TpgnBarcode2DBase::Assign(Source);
    // Beyond the base class, only encoding, quiet zone and error level are carried over, and each
    // of those setters rebuilds the image.
    if (const auto* qr = dynamic_cast<const TpgnBarcodeQR*>(Source)) {
        FHeight = qr->FHeight;
        SetEncoding(qr->Encoding());
        SetQuietZone(qr->QuietZone());
        SetErrorLevels(qr->ErrorLevels());
    }
}

void TpgnBarcodeQR::Generate()
{
    FHeight = FQRCodeEncoder->FRows;
    FWidth = FQRCodeEncoder->FColumns;
    // A 21-module row gives (21 + 7) / 8 = 3 bytes. Column 10 of row 2 then lands in byte 2 * 3 +
    // 1 = 7 with mask 0x80 >> 2 = 0x20.
    const int bytesPerRow = (FWidth + 7) / 8;
    // For a positive width this equals bytesPerRow * FHeight (3 * 21 = 63 bytes for a 21×21
    // symbol); a zero width leaves the buffer empty. All bytes start at 0, so only black modules
    // are set.
    FImage.assign(static_cast<size_t>(FWidth > 0 ? ((FWidth - 1) / 8 + 1) * FHeight : 0), 0);
    for (int r = 0; r < FHeight; ++r)
        for (int c = 0; c < FWidth; ++c)
            if (FQRCodeEncoder->GetIsBlack(r, c))
                FImage[static_cast<size_t>(r * bytesPerRow + c / 8)] |= static_cast<uint8_t>(0x80u >> (c % 8));
}
