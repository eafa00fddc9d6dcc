#include "designer/pgnDesignerInit.h"

#include "designer/editor/kt_synmemo.h"

void pgnDesignerInitialize()
{
    static const bool done = [] {
        // The code editor's settings classes, so that form resources can name them.
        rtl::registerClass(TktFontSettings::staticClassInfo());
        rtl::registerClass(TktBorderSettings::staticClassInfo());
        return true;
    }();
    (void)done;
}
