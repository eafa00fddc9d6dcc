/*
 * Builds the find dialog at fixed positions with captions from pgnGet, keeps the last confirmed
 * search text in a function-local static, and provides pgnRunSearchDialog, which copies the
 * options into the dialog and back. The replace pane is hidden unless the options ask for
 * replacing. ShowModal stores the text only on mrOk, so a cancelled dialog leaves the remembered
 * text unchanged.
 */
#include "dialogs/general/pgnSearchDialog.h"

#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Function-local static, built on first use and shared by every dialog for the life of the
// process.
QString& lastSearchText()
{
    static QString Text;
    return Text;
}

} // namespace

QString TpgnSearchDialog::LastSearchText()
{
    return lastSearchText();
}

void TpgnSearchDialog::SetLastSearchText(const QString& Value)
{
    lastSearchText() = Value;
}

TpgnSearchDialog::TpgnSearchDialog(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
    setFixedSize(252, 206);
    setWindowTitle(pgnGet(300));
    TextL = new QLabel(pgnGet(301), this);
    TextL->setGeometry(8, 6, 236, 16);
    // The edit starts with the text last confirmed; pgnRunSearchDialog overwrites it when the
    // options carry a text.
    TextE = new QLineEdit(LastSearchText(), this);
    TextE->setObjectName(QStringLiteral("TextE"));
    TextE->setGeometry(8, 22, 236, 22);

    // The replace label and edit share one panel, so one visibility switch shows or hides both;
    // the 44-px gap stays when it is hidden, since the other controls have fixed places.
    ReplacePanel = new QWidget(this);
    ReplacePanel->setGeometry(0, 46, 252, 44);
    ReplaceL = new QLabel(pgnGet(303), ReplacePanel);
    ReplaceL->setGeometry(8, 2, 236, 16);
    ReplaceE = new QLineEdit(ReplacePanel);
    ReplaceE->setObjectName(QStringLiteral("ReplaceE"));
    ReplaceE->setGeometry(8, 18, 236, 22);
    ReplacePanel->hide();

    SearchGB = new QGroupBox(pgnGet(302), this);
    SearchGB->setGeometry(8, 94, 236, 68);
    TopCB = new QCheckBox(pgnGet(304), SearchGB);
    TopCB->setObjectName(QStringLiteral("TopCB"));
    TopCB->setGeometry(10, 20, 220, 20);
    CaseCB = new QCheckBox(pgnGet(305), SearchGB);
    CaseCB->setObjectName(QStringLiteral("CaseCB"));
    CaseCB->setGeometry(10, 42, 220, 20);

    OkB = new QPushButton(pgnGet(1), this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(88, 172, 75, 25);
    OkB->setDefault(true);
    CancelB = new QPushButton(pgnGet(2), this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(169, 172, 75, 25);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TModalResult TpgnSearchDialog::ShowModal()
{
    pgnPlaceDialog(*this);
    // Focus and select-all come before the modal loop, so typing replaces the offered text.
    TextE->setFocus();
    TextE->selectAll();
    const TModalResult Result = platform::showModal(*this);
    if (Result == mrOk)
        SetLastSearchText(TextE->text());
    return Result;
}

void TpgnSearchDialog::keyPressEvent(QKeyEvent* Event)
{
    if (pgnDialogHelpKey(*this, *Event))
        return;
    QDialog::keyPressEvent(Event);
}

// FromBeginningEnabled only greys the check box: its state still comes from FromBeginning and is
// read back on OK even when disabled, as is ReplaceText with the pane hidden. On any answer but
// mrOk, Options is left untouched.
bool pgnRunSearchDialog(QWidget* Owner, TpgnSearchOptions& Options)
{
    TpgnSearchDialog Dialog(Owner);
    if (!Options.Text.isEmpty())
        Dialog.TextE->setText(Options.Text);
    Dialog.ReplacePanel->setVisible(Options.Replace);
    Dialog.ReplaceE->setText(Options.ReplaceText);
    Dialog.TopCB->setEnabled(Options.FromBeginningEnabled);
    Dialog.TopCB->setChecked(Options.FromBeginning);
    Dialog.CaseCB->setChecked(Options.CaseSensitive);
    if (Dialog.ShowModal() != mrOk)
        return false;
    Options.Text = Dialog.TextE->text();
    Options.ReplaceText = Dialog.ReplaceE->text();
    Options.FromBeginning = Dialog.TopCB->isChecked();
    Options.CaseSensitive = Dialog.CaseCB->isChecked();
    return true;
}
