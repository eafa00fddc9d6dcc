/*
 * Builds a column holding Cancel and OK next to a memo that does not wrap lines. SetLines joins
 * the strings with newlines into the memo, and GetLines passes the memo's text back through
 * SetText. An event filter on the memo catches Ctrl+Enter and the help key before the memo can use
 * them.
 */
#include "dialogs/general/pgnEditStrings.h"

#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnRes.h"
#include "model/pgnUnicodeUtils.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

TpgnStringsEditorForm::TpgnStringsEditorForm(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog)
{
    setModal(true);
    resize(432, 226);
    setWindowTitle(pgnGet(4800));

    TpgnDialogColumn Layout(*this);
    CancelB = Layout.AddButton(2, TpgnGlyph::Cancel);
    OkB = Layout.AddButton(1, TpgnGlyph::Ok);
    Layout.Bar->addStretch();
    Memo = new QPlainTextEdit(this);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without the filter the memo would take Return itself, and the dialog would never see
    // Ctrl+Enter.
    Memo->installEventFilter(this);
    Layout.Column->addWidget(Memo, 1);

    connect(CancelB, &QToolButton::clicked, this, [this] { done(mrCancel); });
    connect(OkB, &QToolButton::clicked, this, [this] { done(mrOk); });
}

void TpgnStringsEditorForm::SetLines(const TpgnWideStrings& Lines)
{
    QStringList Texts;
    for (int I = 0; I < Lines.Count(); ++I)
        Texts << Lines.Strings(I);
    // For example, the lines "a" and "b" become the text "a\nb".
    Memo->setPlainText(Texts.join(QLatin1Char('\n')));
}

void TpgnStringsEditorForm::GetLines(TpgnWideStrings& Lines) const
{
    Lines.SetText(Memo->toPlainText());
}

TModalResult TpgnStringsEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    Memo->setFocus();
    return platform::showModal(*this);
}

// Esc and closing the window go through here, so they answer mrCancel like the Cancel button, not
// QDialog's own reject code.
void TpgnStringsEditorForm::reject()
{
    done(mrCancel);
}

bool TpgnStringsEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Memo && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
            (Key->modifiers() & Qt::ControlModifier)) {
            done(mrOk);
            // The event is consumed, so the memo does not also insert a line break.
            return true;
        }
        if (pgnDialogHelpKey(*this, *Key))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TpgnStringsEditorForm::keyPressEvent(QKeyEvent* Event)
{
    if (pgnDialogHelpKey(*this, *Event))
        return;
    QDialog::keyPressEvent(Event);
}
