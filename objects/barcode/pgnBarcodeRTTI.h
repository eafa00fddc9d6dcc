#pragma once

// The script binding of the linear barcode object: the type enumeration and the view class.

#include "script/kt_iinterpreterModules.h"

namespace pgnBarcodeRTTI {

// Registers "TpgnBarcodeType" (its 23 names as constants 0..22) and TpgnBarCodeView (ancestor
// "TpgnView") in the script it is made for.
class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
};

// The module's name in ktRTTIModules().
inline constexpr const char* kModuleName = "pgnBarcodeRTTI";

// Adds the module at the add-in rank / takes it out again.
void Register();
void Unregister();

} // namespace pgnBarcodeRTTI
