/*
 * Registers, once per process, the code editor's settings classes and the designer class with the
 * reflection registry, points DesignerClassRef at a factory that builds a TpgnDesignerForm, and
 * registers the property editors.
 */
#include "designer/pgnDesignerInit.h"

#include "designer/editor/kt_synmemo.h"
#include "designer/inspector/pgnDesgnEditors.h"
#include "designer/window/pgnDesgn.h"
#include "model/pgnClassContracts.h"
#include "rtl/Reflection.h"

void pgnDesignerInitialize()
{
    // The static's initializer runs only once, so later calls find it done and skip every
    // registration.
    static const bool done = [] {
        // The code editor's settings classes, so that form resources can name them.
        rtl::registerClass(TktFontSettings::staticClassInfo());
        rtl::registerClass(TktBorderSettings::staticClassInfo());
        rtl::registerClass(TpgnDesigner::staticClassInfo());
        DesignerClassRef() = [](QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner) {
            return std::unique_ptr<TpgnCustomDesigner>(new TpgnDesignerForm(AOwner, AReport, APreviewDesigner));
        };
        pgnDesgnEditorsRegister();
        return true;
    }();
    (void)done;
}
