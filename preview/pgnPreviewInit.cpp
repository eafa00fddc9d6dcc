#include "preview/pgnPreviewInit.h"

#include "engine/pgnEngineInit.h"

#include <mutex>

void pgnPreviewInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] { pgnEngineInitialize(); });
}
