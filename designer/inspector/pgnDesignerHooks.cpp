/*
 * Passes the dialog hook on to the designer's dialog table and keeps one hooks object for the
 * whole process.
 */
#include "designer/inspector/pgnDesignerHooks.h"

#include "model/pgnDsgnIntf.h"

bool TpgnDesignerHooks::RunDialog(const QString& FormClass, rtl::Persistent* Value) const
{
    return pgnRunDesignerDialog(FormClass, Value);
}

TpgnDesignerHooks& pgnDesignerHooks()
{
    static TpgnDesignerHooks hooks;
    return hooks;
}
