#pragma once

// The lines dialog: edits lines of text in a memo. The caller fills Memo, calls ShowModal and
// takes the text back only when the answer is 1. Ctrl+Enter answers 1, Esc 2.

#include "platform/MessageBox.h"

#include <QDialog>

class QPlainTextEdit;
class TpgnToolButton;
class TpgnWideStrings;

class TpgnStringsEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnStringsEditorForm(QWidget* AOwner = nullptr);

    // The memo's text from Lines, and back.
    void SetLines(const TpgnWideStrings& Lines);
    void GetLines(TpgnWideStrings& Lines) const;

    TModalResult ShowModal();

    TpgnToolButton* CancelB = nullptr;
    TpgnToolButton* OkB = nullptr;
    QPlainTextEdit* Memo = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
};
