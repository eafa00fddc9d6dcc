/*
 * Script binding of the gradient object: each script the module is made for gets the style
 * enumeration and the view class, and Register and Unregister add or remove the module.
 */
#include "objects/pgnGradientRTTI.h"

#include "objects/pgnGradient.h"
#include "script/kt_iinterpreter.h"

#include <QStringList>

namespace pgnGradientRTTI {

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    const rtl::EnumInfo& types = TpgnGradientStyleInfo();
    QStringList names;
    for (int i = 0; i < types.Count(); ++i)
        names << types.Name(i);
    // The enumeration's names go in as one comma-separated list, in their index order.
    AScript->AddEnum(types.TypeName(), names.join(QStringLiteral(", ")));
    AScript->AddClass(&TpgnGradientView::staticClassInfo(), QStringLiteral("TpgnView"));
}

void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankAddIns);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace pgnGradientRTTI
