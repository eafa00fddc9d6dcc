#include "preview/pgnPreviewInit.h"

#include "model/pgnClass.h"

#include <mutex>

void pgnPreviewInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] { pgnModelInitialize(); });
}
