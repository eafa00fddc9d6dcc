#include "engine/pgnEngineInit.h"

#include "engine/pgnEngine.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassReport.h"

#include <mutex>

void pgnEngineInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pgnModelInitialize();
        // Found by name by the report's script bindings.
        rtl::registerClass(TpgnEngine::staticClassInfo());
        rtl::registerClass(TpgnOutline::staticClassInfo());
        SetPreviewPagesClassRef([](TpgnReport* Report) -> std::unique_ptr<TpgnCustomPreviewPages> {
            return std::make_unique<TpgnPreviewPages>(Report);
        });
        SetEngineClassRef([](TpgnReport* Report) -> std::unique_ptr<TpgnCustomEngine> {
            return std::make_unique<TpgnEngine>(Report);
        });
    });
}
