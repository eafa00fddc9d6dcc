/*
 * Runs the model's start-up, registers the engine and outline classes for report scripts, and
 * installs factories that give each report its own band engine and prepared-pages store;
 * std::call_once makes repeated or concurrent calls run this setup a single time.
 */
#include "engine/pgnEngineInit.h"

#include "engine/pgnEngine.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassRTTI.h"
#include "model/pgnClassReport.h"

#include <mutex>

void pgnEngineInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pgnModelInitialize();
        // Report scripts know the engine and the outline by their own classes.
        pgnClassRTTI::SupplyClass(TpgnEngine::staticClassInfo());
        pgnClassRTTI::SupplyClass(TpgnOutline::staticClassInfo());
        // Each call makes a new object for the given report, and the caller owns it through the
        // returned unique_ptr.
        SetPreviewPagesClassRef([](TpgnReport* Report) -> std::unique_ptr<TpgnCustomPreviewPages> {
            return std::make_unique<TpgnPreviewPages>(Report);
        });
        SetEngineClassRef([](TpgnReport* Report) -> std::unique_ptr<TpgnCustomEngine> {
            return std::make_unique<TpgnEngine>(Report);
        });
    });
}
