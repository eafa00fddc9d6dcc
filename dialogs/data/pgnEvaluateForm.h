#pragma once

// The evaluate window: evaluates one expression in the report's script and shows the result. In
// watch-entry mode it only collects the expression of a new or edited watch.

#include "rtl/Variant.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TktScript;

// A value as the evaluate and watch windows show it: True/False, strings between single quotes,
// Null, anything else as its text.
QString pgnRenderValue(const rtl::Variant& Value);
// Expression evaluated in Script and rendered; an evaluation that raises gives its message.
QString pgnEvaluateText(TktScript* Script, const QString& Expression);

class TpgnEvaluateForm : public QDialog
{
public:
    explicit TpgnEvaluateForm(QWidget* AOwner);

    TktScript* Script() const { return FScript; }
    void SetScript(TktScript* Value) { FScript = Value; }
    bool IsWatch() const { return FIsWatch; }
    void SetIsWatch(bool Value) { FIsWatch = Value; }

    // Prepares the window for showing, once the opener has set the mode.
    void FormShow();
    // Enter evaluates (outside watch-entry mode); true when the key was taken.
    bool FormKeyDown(int Key);
    // Evaluates the expression box into the result box.
    void Evaluate();

    // The evaluate command: Expr in the expression box, shown modally.
    static void Execute(QWidget* AOwner, TktScript* Script, const QString& Expr);
    // Watch entry: Expr edited; true on OK.
    static bool EditWatch(QWidget* AOwner, QString& Expr);

    QLabel* Label1;
    QLineEdit* ExpressionE;
    QLabel* Label2;
    QPlainTextEdit* ResultM;
    QPushButton* OkB;
    QPushButton* CancelB;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TktScript* FScript = nullptr;
    bool FIsWatch = false;
};
