#pragma once

// The script binding of the check-box object: its two style enumerations and the view class.

#include "script/kt_iinterpreterModules.h"

namespace pgnChBoxRTTI {

// Registers "TpgnCheckStyle" and "TpgnUncheckStyle" (their names as constants 0..3) and
// TpgnCheckBoxView (ancestor "TpgnView") in the script it is made for.
class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
};

// The module's name in ktRTTIModules().
inline constexpr const char* kModuleName = "pgnChBoxRTTI";

// Adds the module at the add-in rank / takes it out again.
void Register();
void Unregister();

} // namespace pgnChBoxRTTI
