#pragma once

// The script binding of the chart layer: its enumerations and classes at the chart rank, so that
// report scripts reach a chart object's chart and series.

#include "script/kt_iinterpreterModules.h"

namespace kt_ichartrtti {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
    void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                 const rtl::Variant& Value) override;
};

inline constexpr const char* kModuleName = "kt_ichartrtti";

// Adds the module at the chart rank (safe to call again).
void Register();

} // namespace kt_ichartrtti
