/*
 * Publishes the properties of the PDF417, DataMatrix and QR property objects to the runtime class
 * system, each as a name bound to a getter and setter, with enumerations tied to their name
 * tables. Change runs one setting step and then reports through the change callback, whether or
 * not the step raised. Each Assign copies its settings from another object of the same class
 * through the setters. Any other source goes to the base class's Assign.
 */
#include "objects/barcode/pgnBarcodeProperties.h"

const rtl::ClassInfo& TUniqueProp::staticClassInfo()
{
    // A function-local static, so the class info is built once, on the first call, and then
    // shared.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TUniqueProp>(QStringLiteral("TUniqueProp"), &rtl::Persistent::staticClassInfo()).build();
    return info;
}

void TUniqueProp::Changed()
{
    // With no callback set, a change is not reported.
    if (FOnChange)
        FOnChange(this);
}

void pgnAfterSetting(const std::function<void()>& Step, const std::function<void()>& After)
{
    // After runs on both paths: on failure it runs first and the same exception is then rethrown,
    // so callers still see the error.
    try {
        Step();
    } catch (...) {
        After();
        throw;
    }
    After();
}

void TUniqueProp::Change(const std::function<void()>& Step)
{
    // Listeners are told of the change even when Step raises partway, since some values may
    // already be set by then.
    pgnAfterSetting(Step, [this] { Changed(); });
}

const rtl::ClassInfo& TPDF417UniqueProperties::staticClassInfo()
{
    using C = TPDF417UniqueProperties;
    // These strings are the names the properties are stored and looked up by. Each enumeration
    // passes its EnumInfo so that values map to names.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TPDF417UniqueProperties"), &TUniqueProp::staticClassInfo())
            .float64(QStringLiteral("AspectRatio"), &C::AspectRatio, &C::SetAspectRatio)
            .integer(QStringLiteral("Columns"), &C::Columns, &C::SetColumns)
            .integer(QStringLiteral("Rows"), &C::Rows, &C::SetRows)
            .enumeration(QStringLiteral("ErrorCorrection"), &C::ErrorCorrection, &C::SetErrorCorrection,
                         PDF417ErrorCorrectionInfo())
            .integer(QStringLiteral("CodePage"), &C::CodePage, &C::SetCodePage)
            .enumeration(QStringLiteral("CompactionMode"), &C::CompactionMode, &C::SetCompactionMode,
                         PDF417CompactionModeInfo())
            .integer(QStringLiteral("PixelWidth"), &C::PixelWidth, &C::SetPixelWidth)
            .integer(QStringLiteral("PixelHeight"), &C::PixelHeight, &C::SetPixelHeight)
            .build();
    return info;
}

void TPDF417UniqueProperties::Assign(const rtl::Persistent* Source)
{
    // A null source or one of another class gives nullptr here and goes to the base Assign.
    const auto* src = dynamic_cast<const TPDF417UniqueProperties*>(Source);
    if (!src) {
        rtl::Persistent::Assign(Source);
        return;
    }
    // Assigning an object to itself does nothing.
    if (src == this)
        return;
    // Values go through the setters rather than the fields, so whatever each setter does runs once
    // per copied property, in this order.
    SetAspectRatio(src->AspectRatio());
    SetColumns(src->Columns());
    SetRows(src->Rows());
    SetErrorCorrection(src->ErrorCorrection());
    SetCodePage(src->CodePage());
    SetCompactionMode(src->CompactionMode());
    SetPixelWidth(src->PixelWidth());
    SetPixelHeight(src->PixelHeight());
}

const rtl::ClassInfo& TDataMatrixUniqueProperties::staticClassInfo()
{
    using C = TDataMatrixUniqueProperties;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TDataMatrixUniqueProperties"), &TUniqueProp::staticClassInfo())
            .integer(QStringLiteral("CodePage"), &C::CodePage, &C::SetCodePage)
            .integer(QStringLiteral("PixelSize"), &C::PixelSize, &C::SetPixelSize)
            .enumeration(QStringLiteral("SymbolSize"), &C::SymbolSize, &C::SetSymbolSize, DatamatrixSymbolSizeInfo())
            .enumeration(QStringLiteral("Encoding"), &C::Encoding, &C::SetEncoding, DatamatrixEncodingInfo())
            .build();
    return info;
}

void TDataMatrixUniqueProperties::Assign(const rtl::Persistent* Source)
{
    // A null source or one of another class falls through to the base Assign, as in the PDF417
    // case.
    const auto* src = dynamic_cast<const TDataMatrixUniqueProperties*>(Source);
    if (!src) {
        rtl::Persistent::Assign(Source);
        return;
    }
    if (src == this)
        return;
    // Copied through the setters in this order, so each setter's side effects apply.
    SetCodePage(src->CodePage());
    SetPixelSize(src->PixelSize());
    SetSymbolSize(src->SymbolSize());
    SetEncoding(src->Encoding());
}

const rtl::ClassInfo& TpgnQRProperties::staticClassInfo()
{
    using C = TpgnQRProperties;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnQRProperties"), &TUniqueProp::staticClassInfo())
            .enumeration(QStringLiteral("Encoding"), &C::Encoding, &C::SetEncoding, TQRCodeEncodingInfo())
            .integer(QStringLiteral("QuietZone"), &C::QuietZone, &C::SetQuietZone)
            .enumeration(QStringLiteral("ErrorLevels"), &C::ErrorLevels, &C::SetErrorLevels, TQRErrorLevelsInfo())
            .integer(QStringLiteral("PixelSize"), &C::PixelSize, &C::SetPixelSize)
            .integer(QStringLiteral("CodePage"), &C::CodePage, &C::SetCodePage)
            .build();
    return info;
}

void TpgnQRProperties::Assign(const rtl::Persistent* Source)
{
    const auto* src = dynamic_cast<const TpgnQRProperties*>(Source);
    if (!src) {
        rtl::Persistent::Assign(Source);
        return;
    }
    if (src == this)
        return;
    // The four settings are copied one by one through their setters, in this order.
    SetEncoding(src->Encoding());
    SetQuietZone(src->QuietZone());
    SetErrorLevels(src->ErrorLevels());
    SetCodePage(src->CodePage());
}
