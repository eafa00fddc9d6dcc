#pragma once

// The script binding of the gradient object: the style enumeration and the view class.

#include "script/kt_iinterpreterModules.h"

namespace pgnGradientRTTI {

// Registers "TpgnGradientStyle" (its six names as constants 0..5) and TpgnGradientView (ancestor
// "TpgnView") in the script it is made for.
class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
};

// The module's name in ktRTTIModules().
inline constexpr const char* kModuleName = "pgnGradientRTTI";

// Adds the module at the add-in rank / takes it out again.
void Register();
void Unregister();

} // namespace pgnGradientRTTI
