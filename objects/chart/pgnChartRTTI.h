#pragma once

// The script binding of the chart object: the series data types, the series kinds, the series
// data and the view with its chart and series.

#include "script/kt_iinterpreterModules.h"

namespace pgnChartRTTI {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
};

inline constexpr const char* kModuleName = "pgnChartRTTI";

// Adds the module at the add-in rank / takes it out again.
void Register();
void Unregister();

} // namespace pgnChartRTTI
