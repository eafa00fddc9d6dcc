#include "dialogs/data/pgnDataDialogsInit.h"

#include "dialogs/data/pgnEvaluateForm.h"
#include "dialogs/data/pgnWatchForm.h"
#include "model/pgnDsgnIntf.h"

#include <mutex>

void pgnRegisterDataDialogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TpgnDialogTable& table = pgnDialogTable();
        table.TpgnEvaluateForm = [](QWidget* Owner, TktScript* Script, const QString& Expr) {
            TpgnEvaluateForm::Execute(Owner, Script, Expr);
        };
        table.TpgnWatchForm = [](QWidget* Owner) -> IpgnWatchWindow* { return new TpgnWatchForm(Owner); };
    });
}
