/*
 * Gates the closing of the dialog window on the OnCloseQuery handler: done and closeEvent both ask
 * CanClose, which starts from true and lets the handler clear it; until it is replaced, the
 * handler installed here refuses every close.
 */
#include "model/pgnDialogForm.h"

#include "rtl/Reflection.h"

#include <QCloseEvent>

TpgnDialogForm::TpgnDialogForm(rtl::Component* AOwner) : FOnCloseQuery(&TpgnDialogForm::FormCloseQuery)
{
    if (AOwner)
        FThreadSafe = AOwner->Tag() == 318;
    setObjectName(QStringLiteral("pgnDialogForm"));
    setWindowTitle(QStringLiteral(" "));
    resize(115, 59);
    hide();
}

void TpgnDialogForm::FormCloseQuery(QObject*, bool& CanClose)
{
    CanClose = false;
}

bool TpgnDialogForm::CanClose()
{
    bool canClose = true;
    if (FOnCloseQuery)
        FOnCloseQuery(this, canClose);
    return canClose;
}

void TpgnDialogForm::done(int r)
{
    if (CanClose())
        QDialog::done(r);
}

void TpgnDialogForm::closeEvent(QCloseEvent* Event)
{
    if (CanClose())
        QDialog::closeEvent(Event);
    else
        Event->ignore();
}
