#include "designer/pgnDesignerInit.h"

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassContracts.h"
#include "rtl/Reflection.h"

void pgnDesignerInitialize()
{
    static const bool done = [] {
        rtl::registerClass(TpgnDesigner::staticClassInfo());
        DesignerClassRef() = [](QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner) {
            return std::unique_ptr<TpgnCustomDesigner>(new TpgnDesignerForm(AOwner, AReport, APreviewDesigner));
        };
        return true;
    }();
    (void)done;
}
