/*
 * Prompts for a password in a fixed-size dialog with a question icon, a label, a masked edit, and
 * OK and Cancel buttons. The constructor builds the widgets and sets their resource texts, then
 * focuses the edit. ShowModal fits the form to its texts and runs it through the platform modal
 * hook, returning mrOk or mrCancel.
 */
#include "model/pgnPassw.h"

#include "model/pgnRes.h"
#include "platform/FitToTexts.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TpgnPasswordForm::TpgnPasswordForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("pgnPasswordForm"));
    setFixedSize(258, 102);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    PasswordL = new QLabel(this);
    PasswordL->setObjectName(QStringLiteral("PasswordL"));
    PasswordL->setGeometry(56, 12, 190, 17);

    PasswordE = new QLineEdit(this);
    PasswordE->setObjectName(QStringLiteral("PasswordE"));
    PasswordE->setGeometry(56, 32, 190, 23);
    PasswordE->setEchoMode(QLineEdit::Password);

    OkB = new QPushButton(this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(90, 66, 75, 25);
    OkB->setDefault(true);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });

    CancelB = new QPushButton(this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(171, 66, 75, 25);
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FormCreate();
    // Focuses the edit after the widgets and texts exist, so typing goes straight into the edit
    // while Enter still presses the default OK button.
    PasswordE->setFocus();
}

void TpgnPasswordForm::FormCreate()
{
    setWindowTitle(pgnGet(5000));
    PasswordL->setText(pgnGet(5001));
    OkB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));
}

void TpgnPasswordForm::reject()
{
    // Goes through done so Escape returns mrCancel, the same code as the Cancel button.
    done(mrCancel);
}

TModalResult TpgnPasswordForm::ShowModal()
{
    // Fitting happens on every show, once the texts from FormCreate are in place.
    platform::fitToTexts(*this);
    return platform::showModal(*this);
}
