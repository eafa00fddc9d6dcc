#include "designer/pgnDesignerInit.h"

void pgnDesignerInitialize()
{
    static const bool done = [] {
        return true;
    }();
    (void)done;
}
