#pragma once

// The display-format dialog: how a text object shows its values (text, number, date and time,
// Boolean), a format string and a number's decimal separator. It works on a private format that
// the caller fills before and reads after. Stand-alone it is shown modally; hosted, the memo
// editor moves its three group boxes onto its own tab (HostControls) and gives them back when it
// closes (UnhostControls).

#include "platform/MessageBox.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TpgnFormat;

class TpgnFormatEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnFormatEditorForm(QWidget* AOwner = nullptr);
    ~TpgnFormatEditorForm() override;

    // The private format: filled by the caller before showing, read after.
    TpgnFormat* Format() const { return FFormat.get(); }

    // Loads the controls from the format, centres the window and shows it modally; on every close
    // the controls go back into the format (FormHide), whatever the answer, so the caller decides
    // by the answer whether to take it.
    TModalResult ShowModal();

    // Loads the controls from the format: categories, the kind's entries, the one matching the
    // format string (the last of several), the string and the separator.
    void FormShow();
    // Stores the controls into the format: kind, format string, first character of the separator.
    void FormHide();
    // Moves the three group boxes onto Host, then loads them.
    void HostControls(QWidget* Host);
    // Stores the controls into the format and takes the group boxes back.
    void UnhostControls();
    // Lists the selected category's entries; the separator only for numbers.
    void CategoryLBClick();
    // The selected entry's format string goes into the edit.
    void FormatLBClick();

    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;
    QGroupBox* CategoryL = nullptr;
    QListWidget* CategoryLB = nullptr;
    QGroupBox* FormatL = nullptr;
    QListWidget* FormatLB = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* FormatStrL = nullptr;
    QLabel* SeparatorL = nullptr;
    QLineEdit* FormatE = nullptr;
    QLineEdit* SeparatorE = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::unique_ptr<TpgnFormat> FFormat;
    // Set while the form fills its lists, so their change signals do nothing.
    bool FUpdating = false;
};
