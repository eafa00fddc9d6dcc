/*
 * Gives a script the barcode type enumeration and the view class when its module is made, and
 * enters or removes that module in the shared module list by name.
 */
#include "objects/barcode/pgnBarcodeRTTI.h"

#include "objects/barcode/pgnBarcode.h"
#include "script/kt_iinterpreter.h"

#include <QStringList>

namespace pgnBarcodeRTTI {

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    const rtl::EnumInfo& types = TpgnBarcodeTypeInfo();
    // Names are joined in index order, so constant i names value i.
    QStringList names;
    for (int i = 0; i < types.Count(); ++i)
        names << types.Name(i);
    AScript->AddEnum(types.TypeName(), names.join(QStringLiteral(", ")));
    AScript->AddClass(&TpgnBarCodeView::staticClassInfo(), QStringLiteral("TpgnView"));
}

void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankAddIns);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace pgnBarcodeRTTI
