#include "dialogs/data/pgnDataDialogsInit.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/data/pgnEditExpr.h"
#include "dialogs/data/pgnEditVar.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"

void pgnRegisterDataDialogs()
{
    TpgnDialogTable& table = pgnDialogTable();
    table.TpgnExprEditorForm = pgnEditExpression;
    table.Editors[QStringLiteral("TpgnVarEditorForm")] = [](rtl::Persistent* Value) {
        auto* report = dynamic_cast<TpgnReport*>(Value);
        return report && pgnEditVariables(pgnDesignerHooks().DialogOwner(), report);
    };
}
