/*
 * A dialog is shown modally through one replaceable hook, kept in a function-local static. Without
 * a hook, exec runs only when canShowWindows allows it; otherwise the answer is mrCancel. The
 * answer is then stored on the dialog, and the dialog is hidden in every case.
 */
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QDialog>

#include <utility>

namespace {

platform::ModalDialogHook& modalHook()
{
    static platform::ModalDialogHook h;
    return h;
}

} // namespace

namespace platform {

bool canShowWindows()
{
    // Without a QApplication, for example with only a QCoreApplication or no application at all,
    // no widget can be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

ModalDialogHook setModalDialogHook(ModalDialogHook h)
{
    return std::exchange(modalHook(), std::move(h));
}

ScopedModalDialogHook::ScopedModalDialogHook(ModalDialogHook h) : FSaved(setModalDialogHook(std::move(h))) {}

ScopedModalDialogHook::~ScopedModalDialogHook()
{
    setModalDialogHook(std::move(FSaved));
}

TModalResult showModal(QDialog& Dialog)
{
    // A copy, so a hook may replace itself while it runs.
    const ModalDialogHook h = modalHook();
    TModalResult result = mrCancel;
    if (h)
        result = h(Dialog);
    else if (canShowWindows())
        result = Dialog.exec();
    Dialog.setResult(result);
    Dialog.hide();
    return result;
}

} // namespace platform
