#pragma once

// The find dialog: the text to find, its replacement when the replace pane is shown, and two
// options. It applies nothing: the caller reads it after an answer of 1. The text last confirmed
// is kept for the process and offered by the next dialog.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct TpgnSearchOptions;

class TpgnSearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnSearchDialog(QWidget* AOwner = nullptr);

    // The text to find gets the focus, all of it selected; then the dialog. An answer of 1 keeps
    // the text for the next dialog.
    TModalResult ShowModal();

    // The text last confirmed in this process.
    static QString LastSearchText();
    static void SetLastSearchText(const QString& Value);

    QLabel* TextL = nullptr;
    QLineEdit* TextE = nullptr;
    QWidget* ReplacePanel = nullptr;
    QLabel* ReplaceL = nullptr;
    QLineEdit* ReplaceE = nullptr;
    QGroupBox* SearchGB = nullptr;
    QCheckBox* TopCB = nullptr;
    QCheckBox* CaseCB = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

// The dialog table's find slot: the dialog filled from Options (its text when not empty, else the
// text last confirmed), and Options filled from the dialog on OK.
bool pgnRunSearchDialog(QWidget* Owner, TpgnSearchOptions& Options);
