#pragma once

// The report's classes, enumerations, constants and functions as its scripts see them: data sets,
// components, views, bands, pages, options, variables, styles, the report, and (once their
// libraries have handed them in) the band engine, the outline and the dot-matrix objects.

#include "script/kt_iinterpreterModules.h"

#include <QStringList>

namespace pgnClassRTTI {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
    void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                 const rtl::Variant& Value) override;

private:
    // Properties whose value is a new object the calling script owns (Objects, AllObjects).
    rtl::Variant GetListProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                             TktPropertyHelper* Caller);
};

inline constexpr const char* kModuleName = "pgnClassRTTI";

// The classes of the libraries above this one that report scripts know (the engine and outline,
// the dot-matrix page and objects): each library's start-up hands its classes in here, and every
// script made afterwards registers them in their place. A class that is not one of them raises.
void SupplyClass(const rtl::ClassInfo& Info);
// The names of those classes no start-up has handed in yet: their scripts go without them.
QStringList MissingClasses();

// Adds the module at the report rank / takes it out again. pgnModelInitialize() calls Register.
void Register();
void Unregister();

} // namespace pgnClassRTTI
