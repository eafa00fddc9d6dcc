#pragma once

// The script binding of the two-dimensional barcode object: the kind and symbol-setting
// enumerations, the property classes and the view class.

#include "script/kt_iinterpreterModules.h"

namespace pgnBarcode2DRTTI {

// Registers "TpgnBarcode2DType" (bcCodeDataMatrix 0, bcCodePDF417 1, bcCodeQR 2: the values
// BarType takes), "TQRCodeEncoding", "TQRErrorLevels", "DatamatrixEncoding",
// "DatamatrixSymbolSize", "PDF417ErrorCorrection", "PDF417CompactionMode", then TUniqueProp
// (ancestor "TPersistent"), its three kinds (ancestor "TUniqueProp") and TpgnBarcode2DView
// (ancestor "TpgnView").
class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
};

// The module's name in ktRTTIModules().
inline constexpr const char* kModuleName = "pgnBarcode2DRTTI";

// Adds the module at the add-in rank (after the linear barcode's) / takes it out again.
void Register();
void Unregister();

} // namespace pgnBarcode2DRTTI
