#include "objects/barcode/pgnBarcode2DRTTI.h"

#include "objects/barcode/pgnBarcode2DView.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <QStringList>

namespace pgnBarcode2DRTTI {

namespace {

void addEnum(TktScript* AScript, const rtl::EnumInfo& Info)
{
    QStringList names;
    for (int i = 0; i < Info.Count(); ++i)
        names << Info.Name(i);
    AScript->AddEnum(Info.TypeName(), names.join(QStringLiteral(", ")));
}

} // namespace

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    // In BarType's order, so that a script's constant makes the kind it names.
    AScript->AddEnum(QStringLiteral("TpgnBarcode2DType"), QStringLiteral("bcCodeDataMatrix, bcCodePDF417, bcCodeQR"));
    addEnum(AScript, TQRCodeEncodingInfo());
    addEnum(AScript, TQRErrorLevelsInfo());
    addEnum(AScript, DatamatrixEncodingInfo());
    addEnum(AScript, DatamatrixSymbolSizeInfo());
    addEnum(AScript, PDF417ErrorCorrectionInfo());
    addEnum(AScript, PDF417CompactionModeInfo());
    AScript->AddClass(&TUniqueProp::staticClassInfo(), QStringLiteral("TPersistent"));
    AScript->AddClass(&TPDF417UniqueProperties::staticClassInfo(), QStringLiteral("TUniqueProp"));
    AScript->AddClass(&TDataMatrixUniqueProperties::staticClassInfo(), QStringLiteral("TUniqueProp"));
    AScript->AddClass(&TpgnQRProperties::staticClassInfo(), QStringLiteral("TUniqueProp"));
    // BarType's type is named "TpgnBarcodeType" in templates, which to scripts is the linear
    // barcode's enumeration: scripts see it as the kinds of this object, so that bcCodeQR assigns.
    if (TktClassVariable* c = AScript->AddClass(&TpgnBarcode2DView::staticClassInfo(), QStringLiteral("TpgnView")))
        if (TktCustomHelper* barType = c->Find(QStringLiteral("BarType")))
            barType->SetTypeName(QStringLiteral("TpgnBarcode2DType"));
}

void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankAddIns);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace pgnBarcode2DRTTI
