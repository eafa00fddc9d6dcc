/*
 * Fills the shared dialog table with the data dialogs: the expression editor, the variables editor
 * keyed by form name, and factories for the evaluate and watch windows.
 */
#include "dialogs/data/pgnDataDialogsInit.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/data/pgnEditExpr.h"
#include "dialogs/data/pgnEditVar.h"
#include "dialogs/data/pgnEvaluateForm.h"
#include "dialogs/data/pgnWatchForm.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"

void pgnRegisterDataDialogs()
{
    TpgnDialogTable& table = pgnDialogTable();
    table.TpgnExprEditorForm = pgnEditExpression;
    // The variables editor runs only when the edited value is a report; any other value answers
    // false and no dialog opens.
    table.Editors[QStringLiteral("TpgnVarEditorForm")] = [](rtl::Persistent* Value) {
        auto* report = dynamic_cast<TpgnReport*>(Value);
        return report && pgnEditVariables(pgnDesignerHooks().DialogOwner(), report);
    };
    table.TpgnEvaluateForm = [](QWidget* Owner, TktScript* Script, const QString& Expr) {
        TpgnEvaluateForm::Execute(Owner, Script, Expr);
    };
    table.TpgnWatchForm = [](QWidget* Owner) -> IpgnWatchWindow* { return new TpgnWatchForm(Owner); };
}
