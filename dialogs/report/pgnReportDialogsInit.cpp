#include "dialogs/report/pgnReportDialogsInit.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/report/pgnEditDataBand.h"
#include "dialogs/report/pgnEditGroup.h"
#include "dialogs/report/pgnEditOptions.h"
#include "dialogs/report/pgnEditPage.h"
#include "dialogs/report/pgnEditReport.h"
#include "dialogs/report/pgnEditReportData.h"
#include "designer/window/pgnDesgn.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"

namespace {

// Runs Form on the value the slot is handed, when it is a Target; a dialog with a load routine
// of its own is loaded first.
template <class Form, class Target> TpgnDialogSlot slotFor()
{
    return [](rtl::Persistent* Value) {
        auto* Edited = dynamic_cast<Target*>(Value);
        if (!Edited)
            return false;
        Form Dialog(pgnDesignerHooks().DialogOwner(), Edited);
        if constexpr (requires { Dialog.FormShow(); })
            Dialog.FormShow();
        return Dialog.ShowModal() == mrOk;
    };
}

} // namespace

void pgnRegisterReportDialogs()
{
    auto& Editors = pgnDialogTable().Editors;
    Editors[QStringLiteral("TpgnPageEditorForm")] = slotFor<TpgnPageEditorForm, TpgnReportPage>();
    Editors[QStringLiteral("TpgnDataBandEditorForm")] = slotFor<TpgnDataBandEditorForm, TpgnDataBand>();
    Editors[QStringLiteral("TpgnGroupEditorForm")] = slotFor<TpgnGroupEditorForm, TpgnGroupHeader>();
    Editors[QStringLiteral("TpgnReportEditorForm")] = slotFor<TpgnReportEditorForm, TpgnReport>();
    Editors[QStringLiteral("TpgnReportDataForm")] = slotFor<TpgnReportDataForm, TpgnReport>();
    // Handed nothing: the dialog edits the designer window in force.
    Editors[QStringLiteral("TpgnOptionsEditor")] = [](rtl::Persistent*) {
        TpgnDesignerForm* Designer = pgnDialogDesigner();
        if (!Designer)
            return false;
        TpgnOptionsEditor Dialog(Designer, Designer);
        return Dialog.ShowModal() == mrOk;
    };
}
