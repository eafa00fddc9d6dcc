#include "objects/pgnObjectsInit.h"

#include "model/pgnClass.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DRTTI.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeRTTI.h"
#include "objects/pgnChBox.h"
#include "objects/chart/pgnChart.h"
#include "objects/chart/pgnChartRTTI.h"
#include "objects/pgnChBoxRTTI.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnGradient.h"
#include "objects/pgnGradientRTTI.h"

#include <cstdlib>
#include <mutex>

namespace {

// Undone in the reverse order of the registrations. The registries were made by the model's
// start-up before this handler was registered, so they still exist when it runs.
void pgnObjectsFinalize()
{
    pgnDMPUnregister();
    pgnChBoxRTTI::Unregister();
    pgnChBoxUnregister();
    pgnGradientRTTI::Unregister();
    pgnGradientUnregister();
    pgnChartRTTI::Unregister();
    pgnChartUnregister();
    pgnBarcode2DRTTI::Unregister();
    pgnBarcode2DUnregister();
    pgnBarcodeRTTI::Unregister();
    pgnBarcodeUnregister();
}

} // namespace

void pgnObjectsInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pgnModelInitialize();
        // Linear barcodes.
        pgnBarcodeRegister();
        pgnBarcodeRTTI::Register();
        // Two-dimensional barcodes.
        pgnBarcode2DRegister();
        pgnBarcode2DRTTI::Register();
        // Charts: the layer's series classes, the view and its binding.
        pgnChartRegister();
        pgnChartRTTI::Register();
        // Gradient and check box.
        pgnGradientRegister();
        pgnGradientRTTI::Register();
        pgnChBoxRegister();
        pgnChBoxRTTI::Register();
        // Dot-matrix page and objects.
        pgnDMPRegister();
        std::atexit(pgnObjectsFinalize);
    });
}
