#pragma once

// The question asked when a template inherits from a parent template whose objects clash with its
// own: delete the duplicates or rename them.

#include "platform/MessageBox.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TpgnInheritErrorForm : public QDialog
{
public:
    explicit TpgnInheritErrorForm(QWidget* AOwner = nullptr);

    // Shows the form modally (through the platform's modal-dialog hook): mrOk or mrCancel.
    TModalResult ShowModal();

    QLabel* MessageL = nullptr;
    QWidget* PaintBox1 = nullptr; // the question icon
    QRadioButton* DeleteRB = nullptr;
    QRadioButton* RenameRB = nullptr;
    QPushButton* OkB = nullptr;     // modal result OK, the default button
    QPushButton* CancelB = nullptr; // modal result Cancel, the Escape button

    // Escape and closing the window answer Cancel.
    void reject() override;

private:
    void FormCreate();
};
