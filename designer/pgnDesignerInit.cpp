#include "designer/pgnDesignerInit.h"

#include "designer/inspector/pgnDesgnEditors.h"

void pgnDesignerInitialize()
{
    static const bool done = [] {
        pgnDesgnEditorsRegister();
        return true;
    }();
    (void)done;
}
