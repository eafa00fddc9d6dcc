/*
 * Fills the shared dialog table once per process: the find slot and one editor slot per dialog
 * name. Slots taking a value (frame, picture, lines, font) fill the dialog from it and write back
 * into that same value only on mrOk; the tab order and style slots hand the object to the dialog
 * and return whether the answer was mrOk; the about slot ignores its argument.
 */
#include "dialogs/general/pgnGeneralDialogsInit.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/general/pgnAbout.h"
#include "dialogs/general/pgnEditFrame.h"
#include "dialogs/general/pgnEditPicture.h"
#include "dialogs/general/pgnEditStrings.h"
#include "dialogs/general/pgnEditStyle.h"
#include "dialogs/general/pgnEditTabOrder.h"
#include "dialogs/general/pgnFontForm.h"
#include "dialogs/general/pgnSearchDialog.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnUnicodeUtils.h"
#include "platform/Canvas.h"

#include <mutex>

namespace {

// Parent widget of every dialog here, asked from the designer hooks when a slot runs, not at
// registration.
QWidget* owner()
{
    return pgnDesignerHooks().DialogOwner();
}

// A slot for a dialog that edits a copy of a T: Run shows it and copies back on OK.
template <class T, class Run> TpgnDialogSlot copySlot(Run run)
{
    // dynamic_cast gives null for a value of another type or a null Value, and the slot then
    // returns false without showing a dialog.
    return [run](rtl::Persistent* Value) {
        auto* Typed = dynamic_cast<T*>(Value);
        return Typed && run(*Typed);
    };
}

} // namespace

void pgnRegisterGeneralDialogs()
{
    // call_once runs the filling only on the first call, also when called from several threads;
    // later calls return at once.
    static std::once_flag once;
    std::call_once(once, [] {
        TpgnDialogTable& Table = pgnDialogTable();
        Table.TpgnSearchDialog = pgnRunSearchDialog;
        auto& Editors = Table.Editors;
        Editors[QStringLiteral("TpgnFrameEditorForm")] = copySlot<TpgnFrame>([](TpgnFrame& Frame) {
            TpgnFrameEditorForm Dialog(owner());
            Dialog.SetFrame(&Frame);
            if (Dialog.ShowModal() != mrOk)
                return false;
            // Only after OK is the dialog's frame assigned back into the caller's object.
            Frame.Assign(Dialog.Frame());
            return true;
        });
        Editors[QStringLiteral("TpgnPictureEditorForm")] = copySlot<TBitmap>([](TBitmap& Bitmap) {
            TpgnPictureEditorForm Dialog(owner());
            Dialog.SetBitmap(&Bitmap);
            if (Dialog.ShowModal() != mrOk)
                return false;
            Bitmap.Assign(Dialog.Bitmap());
            return true;
        });
        Editors[QStringLiteral("TpgnStringsEditorForm")] = copySlot<TpgnWideStrings>([](TpgnWideStrings& Lines) {
            TpgnStringsEditorForm Dialog(owner());
            Dialog.SetLines(Lines);
            if (Dialog.ShowModal() != mrOk)
                return false;
            Dialog.GetLines(Lines);
            return true;
        });
        Editors[QStringLiteral("TpgnFontForm")] = copySlot<TpgnFont>([](TpgnFont& Font) {
            TpgnFontForm Dialog(owner());
            Dialog.SetFont(&Font);
            if (Dialog.ShowModal() != mrOk)
                return false;
            // The font form edits its own copy (SetFont assigns into it), so only this Assign
            // after OK changes the caller's font.
            Font.Assign(Dialog.Font());
            return true;
        });
        // The tab order dialog reorders the parent's children itself, so the slot only reports the
        // answer.
        Editors[QStringLiteral("TpgnTabOrderEditorForm")] = copySlot<TpgnComponent>([](TpgnComponent& Parent) {
            TpgnTabOrderEditorForm Dialog(owner(), &Parent);
            return Dialog.ShowModal() == mrOk;
        });
        Editors[QStringLiteral("TpgnStyleEditorForm")] = copySlot<TpgnReport>([](TpgnReport& Report) {
            TpgnStyleEditorForm Dialog(owner(), &Report);
            return Dialog.ShowModal() == mrOk;
        });
        // This slot takes no value, so the pointer is neither cast nor used.
        Editors[QStringLiteral("TpgnAboutForm")] = [](rtl::Persistent*) {
            TpgnAboutForm Dialog(owner());
            return Dialog.ShowModal() == mrOk;
        };
    });
}
