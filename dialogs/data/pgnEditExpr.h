#pragma once
// The expression editor: a memo for the expression below the report's data tree; a double click
// in the tree or a drop from it puts the node's text at the caret.

#include <QDialog>

#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class TpgnDataTreeForm;
class TpgnExprMemo;
class TpgnReport;

class TpgnExprEditorForm : public QDialog
{
public:
    // AReport: the report whose data the tree shows (may be nullptr).
    TpgnExprEditorForm(QWidget* AOwner, TpgnReport* AReport);
    ~TpgnExprEditorForm() override;

    // Shown through the platform's modal hook: 1 for OK, 2 for Cancel.
    int ShowModal();
    void OnDataTreeDblClick();

    TpgnDataTreeForm* DataTree() const { return FDataTree.get(); }
    TpgnExprMemo* ExprMemo() const { return FExprMemo; }
    QLabel* ExprL() const { return FExprL; }
    QPushButton* OkB() const { return FOkB; }
    QPushButton* CancelB() const { return FCancelB; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    std::unique_ptr<TpgnDataTreeForm> FDataTree;
    TpgnReport* FReport;
    TpgnExprMemo* FExprMemo = nullptr;
    QLabel* FExprL = nullptr;
    QPushButton* FOkB = nullptr;
    QPushButton* FCancelB = nullptr;
};

// Runs the editor on Expr, owned by Owner (the report is the designer's when Owner is one): true
// with the memo's text in Expr after OK; false, Expr unchanged, after Cancel (the designer then
// answers "").
bool pgnEditExpression(QWidget* Owner, QString& Expr);
