#pragma once

// The template-password prompt: an edit that hides its characters, with OK and Cancel.

#include "platform/MessageBox.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TpgnPasswordForm : public QDialog
{
public:
    explicit TpgnPasswordForm(QWidget* AOwner = nullptr);

    // Shows the form modally (through the platform's modal-dialog hook): mrOk or mrCancel.
    TModalResult ShowModal();

    QPushButton* OkB = nullptr;     // modal result OK, the default button
    QPushButton* CancelB = nullptr; // modal result Cancel, the Escape button
    QLineEdit* PasswordE = nullptr;
    QLabel* PasswordL = nullptr;
    QLabel* Image1 = nullptr;

    // Escape and closing the window answer Cancel.
    void reject() override;

private:
    void FormCreate();
};
