// Every barcode encoder with its drawing: the 23 linear symbologies and the three two-dimensional
// symbols (Data Matrix, PDF417, QR), each with the settings a template may give it.
//
// Input: byte 0 picks the symbology, bytes 1-4 the settings (check sum, text, rotation, alignment,
// zoom, and the symbol's own options), the rest is the text to encode, as UTF-8. The object is drawn
// at two scales. No oracle beyond running clean: the decoders in the tests check the symbols.

#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "objects/barcode/pgnBarcodeDataMatrix.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodePDF417.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/barcode/pgnBarcodeQR.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"

#include <QGuiApplication>

#include <array>

namespace {

// Longer texts only make bigger symbols; the encoders' limits are reached well below this.
constexpr size_t kMaxText = 4096;
constexpr int kLinearKinds = bcCodeEAN128C + 1;

// Code pages the two-dimensional symbols are given: none, the 8-bit default, UTF-8, a multi-byte
// one and an unknown number.
constexpr std::array<int, 6> kCodePages{0, 1252, 65001, 932, 866, 12345};

template <class E> E pick(uint8_t Byte, const rtl::EnumInfo& Info)
{
    return static_cast<E>(Byte % Info.Count());
}

// Module and quiet-zone sizes stay small: how large a symbol may be drawn is a fault of its own,
// looked for elsewhere.
int smallSize(uint8_t Byte)
{
    return 2 + Byte % 5;
}

void configure2D(TpgnBarcode2DView& View, uint8_t A, uint8_t B)
{
    TUniqueProp* prop = View.Prop();
    if (auto* pdf = dynamic_cast<TPDF417UniqueProperties*>(prop)) {
        pdf->SetErrorCorrection(pick<PDF417ErrorCorrection>(A, PDF417ErrorCorrectionInfo()));
        pdf->SetCompactionMode(pick<PDF417CompactionMode>(A >> 4, PDF417CompactionModeInfo()));
        pdf->SetColumns(B % 32);
        pdf->SetRows(B >> 3);
        pdf->SetAspectRatio(0.25 + (B % 7) * 0.5);
        pdf->SetCodePage(kCodePages[(A >> 6) % kCodePages.size()]);
        pdf->SetPixelWidth(smallSize(B));
        pdf->SetPixelHeight(smallSize(B >> 4));
    } else if (auto* dm = dynamic_cast<TDataMatrixUniqueProperties*>(prop)) {
        dm->SetSymbolSize(pick<DatamatrixSymbolSize>(B, DatamatrixSymbolSizeInfo()));
        dm->SetEncoding(pick<DatamatrixEncoding>(A, DatamatrixEncodingInfo()));
        dm->SetCodePage(kCodePages[(A >> 4) % kCodePages.size()]);
        dm->SetPixelSize(smallSize(A >> 6));
    } else if (auto* qr = dynamic_cast<TpgnQRProperties*>(prop)) {
        qr->SetEncoding(pick<TQRCodeEncoding>(A, TQRCodeEncodingInfo()));
        qr->SetErrorLevels(pick<TQRErrorLevels>(A >> 4, TQRErrorLevelsInfo()));
        qr->SetCodePage(kCodePages[B % kCodePages.size()]);
        qr->SetQuietZone(B >> 5);
        qr->SetPixelSize(smallSize(B >> 3));
    }
    View.SetQuiteZone(A % 8);
}

void drawAt(TpgnView& View, TBitmap& Target)
{
    View.SetBounds(8, 8, 200, 80);
    View.GetRealBounds();
    // Full size, then a preview zoom below 100 % (two-dimensional symbols draw through an image
    // there).
    View.Draw(Target.Canvas(), 1, 1, 0, 0);
    View.Draw(Target.Canvas(), 0.5, 0.5, 3, 3);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    pgnObjectsInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 5 || Size > kMaxText)
        return 0;
    const uint8_t kind = Data[0] % (kLinearKinds + 3);
    const uint8_t flags = Data[1];
    const double zoom = 0.5 + (Data[2] % 8) * 0.5;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data + 5), static_cast<qsizetype>(Size - 5));
    const int rotation = 90 * ((flags >> 2) & 3);
    const auto align = static_cast<TpgnHAlign>((flags >> 4) % TpgnHAlignInfo().Count());

    TBitmap target(256, 256);
    try {
        if (kind < kLinearKinds) {
            TpgnBarCodeView view(nullptr);
            view.SetBarType(static_cast<TpgnBarcodeType>(kind));
            view.SetCalcCheckSum(flags & 1);
            view.SetShowText(flags & 2);
            view.SetRotation(rotation);
            view.SetHAlign(align);
            view.SetZoom(zoom);
            view.SetWideBarRatio(1.5 + (Data[3] % 32) / 16.0);
            view.SetText(text);
            drawAt(view, target);
        } else {
            TpgnBarcode2DView view(nullptr);
            view.SetBarType(static_cast<TpgnBarcode2DType>(kind - kLinearKinds));
            view.SetShowText(flags & 2);
            view.SetRotation(rotation);
            view.SetHAlign(align);
            view.SetZoom(zoom);
            view.SetFontScaled(flags & 64);
            configure2D(view, Data[3], Data[4]);
            view.SetText(text);
            drawAt(view, target);
        }
    } catch (const rtl::Exception&) {
        // An encoder may refuse a setting with an error; that is a clear answer, not a finding.
    }
    return 0;
}
