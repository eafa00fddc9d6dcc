#pragma once

// The memo editor: the text of a text object in a plain editor with a small tool bar (expression,
// aggregate, local format, word wrap), and the object's display format and highlight on two more
// tabs. Its owner is the designer window (report, object-font option, expression editor). OK
// applies the format and the highlight to the object; the opener takes FText as the new text.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TpgnCustomMemoView;
class TpgnFormatEditorForm;
class TpgnHighlightEditorForm;
class TpgnToolButton;

class TpgnMemoEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnMemoEditorForm(QWidget* AOwner = nullptr);
    ~TpgnMemoEditorForm() override;

    // The text object being edited; set by the opener before preparing.
    TpgnCustomMemoView* FMemoView = nullptr;
    // The edited text, one line per line of the editor; read by the opener after OK.
    QString FText;

    // Prepares the dialog, shows it modally and closes it (FormClose), whatever the answer.
    TModalResult ShowModal();

    // Creates the editor, hosts the format and highlight editors, reads the word wrap and the
    // window position from the report's settings file, sets the font and the text, caret at the end.
    void FormShow();
    // Saves the word wrap and the window position, takes the text, and applies the format and the
    // highlight to the object when Result is OK.
    void FormClose(TModalResult Result);

    void ExprBClick();
    void AggregateBClick();
    void LocalFormatBClick();
    void WordWrapBClick();

    // Ctrl+Enter answers OK, Esc Cancel, Ctrl+A (with no other modifier) selects all.
    bool MemoKeyDown(QKeyEvent* Event);

    QTabWidget* TabControl = nullptr;
    QWidget* TextTS = nullptr;
    QWidget* FormatTS = nullptr;
    QWidget* HighlightTS = nullptr;
    QWidget* ToolBar = nullptr;
    TpgnToolButton* ExprB = nullptr;
    TpgnToolButton* AggregateB = nullptr;
    TpgnToolButton* LocalFormatB = nullptr;
    TpgnToolButton* WordWrapB = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;
    // Created when the dialog is prepared.
    QPlainTextEdit* Memo = nullptr;

    TpgnFormatEditorForm* Format() const { return FFormat.get(); }
    TpgnHighlightEditorForm* HighlightEditor() const { return FHighlight.get(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // Replaces the editor's selection by Text.
    void InsertText(const QString& Text);

    std::unique_ptr<TpgnFormatEditorForm> FFormat;
    std::unique_ptr<TpgnHighlightEditorForm> FHighlight;
};
