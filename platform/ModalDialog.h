#pragma once

// Modal windows of the report library (password prompt, inheritance conflict, dialog pages) are
// shown through one replaceable hook, beside the message-box hook, so that tests fill them in and
// answer them and headless runs never wait for a person.

#include "platform/MessageBox.h"

#include <functional>

class QDialog;

namespace platform {

// Shows Dialog modally and returns its modal result. A hook may read and change the dialog's
// controls (type a password, check a radio button) before it answers.
using ModalDialogHook = std::function<TModalResult(QDialog& Dialog)>;
// Installs a hook and returns the previous one. An empty hook means the default: QDialog::exec()
// when a QApplication runs on a real window system; otherwise nothing is shown and the answer is
// mrCancel, what closing the window would give.
ModalDialogHook setModalDialogHook(ModalDialogHook hook);

// Installs a hook for one scope and puts the previous one back afterwards.
class ScopedModalDialogHook
{
public:
    explicit ScopedModalDialogHook(ModalDialogHook hook);
    ~ScopedModalDialogHook();
    ScopedModalDialogHook(const ScopedModalDialogHook&) = delete;
    ScopedModalDialogHook& operator=(const ScopedModalDialogHook&) = delete;

private:
    ModalDialogHook FSaved;
};

// True when a QApplication runs on a real window system (not offscreen or minimal), where a window
// can be shown to a person.
bool canShowWindows();

// Shows Dialog through the hook. The answer is also left in the dialog (QDialog::result), and the
// dialog is hidden again afterwards.
TModalResult showModal(QDialog& Dialog);

} // namespace platform
