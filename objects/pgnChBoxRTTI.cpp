/*
 * Binds the check-box object to scripts: Register adds TFunctions to the RTTI modules at the
 * add-in rank, and each TFunctions built for a script declares both style enumerations and the
 * view class there. Unregister removes the module by the same name.
 */
#include "objects/pgnChBoxRTTI.h"

#include "objects/pgnChBox.h"
#include "script/kt_iinterpreter.h"

#include <QStringList>

namespace pgnChBoxRTTI {

namespace {

void addCheckBoxEnum(TktScript* AScript, const rtl::EnumInfo& Info)
{
    QStringList names;
    for (int i = 0; i < Info.Count(); ++i)
        names << Info.Name(i);
    // The names reach AddEnum in index order as one list joined by comma and space.
    AScript->AddEnum(Info.TypeName(), names.join(QStringLiteral(", ")));
}

} // namespace

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    addCheckBoxEnum(AScript, TpgnCheckStyleInfo());
    addCheckBoxEnum(AScript, TpgnUncheckStyleInfo());
    AScript->AddClass(&TpgnCheckBoxView::staticClassInfo(), QStringLiteral("TpgnView"));
}

void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankAddIns);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace pgnChBoxRTTI
