/*
 * Evaluates an expression in a script and shows the rendered value, and also serves as the entry
 * box for watch expressions. The two static openers build a form, set the script or watch mode,
 * and fill the expression box. They then call FormShow, which must come after the mode is set
 * because it shows or hides controls by that mode. Keys from the window and from the expression
 * box both go through FormKeyDown. Outside watch mode, Enter runs Evaluate, which passes the text
 * through pgnEvaluateText and pgnRenderValue.
 */
#include "dialogs/data/pgnEvaluateForm.h"

#include "dialogs/pgnDialogUtils.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "rtl/Exception.h"
#include "script/kt_iinterpreter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QString pgnRenderValue(const rtl::Variant& Value)
{
    // The checks run in this order, so a boolean gives True or False and a string gets quotes: the
    // string abc shows as 'abc'.
    if (Value.isBool())
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (Value.isString())
        return QLatin1Char('\'') + Value.toString() + QLatin1Char('\'');
    if (Value.isNull())
        return QStringLiteral("Null");
    return Value.toString();
}

QString pgnEvaluateText(TktScript* Script, const QString& Expression)
{
    // Without a script, the result box is simply left empty.
    if (!Script)
        return QString();
    // The script's own failures and the rendering's (an array has no text) are shown, never raised
    // into the window's key handling.
    try {
        return pgnRenderValue(Script->Evaluate(Expression));
    } catch (const std::exception& e) {
        return pgnErrorText(e);
    }
}

TpgnEvaluateForm::TpgnEvaluateForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("TpgnEvaluateForm"));
    setWindowTitle(pgnGet(5500));
    setFixedSize(281, 163);
    Label1 = new QLabel(pgnGet(5501), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 4, 273, 16);
    ExpressionE = new QLineEdit(this);
    ExpressionE->setObjectName(QStringLiteral("ExpressionE"));
    ExpressionE->setGeometry(4, 20, 273, 21);
    ExpressionE->installEventFilter(this);
    Label2 = new QLabel(pgnGet(5502), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(4, 52, 273, 16);
    ResultM = new QPlainTextEdit(this);
    ResultM->setObjectName(QStringLiteral("ResultM"));
    ResultM->setGeometry(4, 68, 273, 89);
    ResultM->setReadOnly(true);
    OkB = new QPushButton(pgnGet(1), this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(120, 56, 75, 25);
    OkB->setDefault(true);
    // OK and Cancel exist only for watch entry, where FormShow shows them; otherwise the window
    // closes through Escape.
    OkB->hide();
    CancelB = new QPushButton(pgnGet(2), this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(200, 56, 75, 25);
    CancelB->hide();
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TpgnEvaluateForm::FormShow()
{
    ExpressionE->selectAll();
    ResultM->clear();
    if (FIsWatch) {
        OkB->show();
        CancelB->show();
        ResultM->hide();
        Label2->hide();
        // Shrinks the window so it ends 4 pixels under the buttons: 56 + 25 + 4 gives a height of
        // 85, which cuts off the hidden result box.
        setFixedSize(width(), OkB->y() + OkB->height() + 4);
    }
}

void TpgnEvaluateForm::Evaluate()
{
    ResultM->setPlainText(pgnEvaluateText(FScript, ExpressionE->text()));
    // Selecting the text again lets the next expression be typed straight over it.
    ExpressionE->selectAll();
}

bool TpgnEvaluateForm::FormKeyDown(int Key)
{
    if (Key == Qt::Key_F1) {
        pgnResources().Help(this);
        return true;
    }
    // In watch mode, Enter and Escape fall through to the dialog, so Enter presses the default OK
    // button.
    if (FIsWatch)
        return false;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Evaluate();
        return true;
    }
    if (Key == Qt::Key_Escape) {
        done(mrCancel);
        return true;
    }
    return false;
}

void TpgnEvaluateForm::keyPressEvent(QKeyEvent* Event)
{
    if (!FormKeyDown(Event->key()))
        QDialog::keyPressEvent(Event);
}

bool TpgnEvaluateForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The expression box would hand Enter to the default button; outside watch entry it evaluates.
    if (Watched == ExpressionE && Event->type() == QEvent::KeyPress &&
        FormKeyDown(static_cast<QKeyEvent*>(Event)->key()))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

void TpgnEvaluateForm::Execute(QWidget* AOwner, TktScript* Script, const QString& Expr)
{
    TpgnEvaluateForm form(AOwner);
    form.SetScript(Script);
    if (!Expr.isEmpty())
        form.ExpressionE->setText(Expr);
    form.FormShow();
    pgnPlaceDialog(form);
    // The modal result is ignored, because the window only shows values.
    platform::showModal(form);
}

bool TpgnEvaluateForm::EditWatch(QWidget* AOwner, QString& Expr)
{
    TpgnEvaluateForm form(AOwner);
    form.SetIsWatch(true);
    form.ExpressionE->setText(Expr);
    form.FormShow();
    pgnPlaceDialog(form);
    // Expr is written back only on OK, so Cancel leaves the caller's text unchanged.
    if (platform::showModal(form) != mrOk)
        return false;
    Expr = form.ExpressionE->text();
    return true;
}
