// The expression editor: names from its data tree go in at the caret, drops only from its own
// tree, and the dialog-table slot answers the memo's text on OK only.

#include "dialogs/data/pgnEditExpr.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/trees/pgnDragData.h"
#include "dialogs/data/pgnExprMemo.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "platform/ModalDialog.h"
#include "script/kt_init.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

// Searches depth-first, checking Node itself before its children, and returns the first node whose
// column 0 equals Text exactly, or nullptr if none matches.
QTreeWidgetItem* findNode(QTreeWidgetItem* Node, const QString& Text)
{
    if (Node->text(0) == Text)
        return Node;
    for (int i = 0; i < Node->childCount(); ++i)
        if (QTreeWidgetItem* found = findNode(Node->child(i), Text))
            return found;
    return nullptr;
}

class ExprEditor : public ::testing::Test
{
protected:
    ExprEditor()
    {
        // Model, script and dialog registration are initialized before the Customers data set is
        // built and before any editor form is created.
        pgnModelInitialize();
        ktInitialize();
        pgnDialogsInitialize();
        auto* customers = new TpgnUserDataSet(&report);
        customers->SetName(QStringLiteral("CustomersDS"));
        customers->SetUserName(QStringLiteral("Customers"));
        // The field list is set from newline-separated text, giving the two fields Name and City.
        customers->Fields().SetText(QStringLiteral("Name\nCity\n"));
        report.DataSets()->Add(customers);
    }

    // Double-clicks the node with Text in the editor's tree of Tab.
    static void doubleClick(TpgnExprEditorForm& Form, int Tab, const QString& Text)
    {
        // The tab is shown first so that the tree being searched is the visible one. Tab 0 is
        // data, 1 is variables, and any other value is functions.
        Form.DataTree()->ShowTab(Tab);
        TpgnTreeView* tree = Tab == 0 ? Form.DataTree()->DataTree()
                             : Tab == 1 ? Form.DataTree()->VariablesTree()
                                        : Form.DataTree()->FunctionsTree();
        // Only the first top-level node and its descendants are searched.
        QTreeWidgetItem* node = findNode(tree->topLevelItem(0), Text);
        // Being inside a void helper, a failed ASSERT leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(node) << Text.toStdString();
        tree->setCurrentItem(node);
        emit tree->itemDoubleClicked(node, 0);
    }

    // report is declared before designer, so it is already built when its address is passed to the
    // designer.
    TpgnReport report{nullptr};
    modeltest::TIdleDesigner designer{nullptr, &report};
};

} // namespace

TEST_F(ExprEditor, DoubleClickReplacesTheSelectionAtTheCaret)
{
    TpgnExprEditorForm form(nullptr, &report);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Expression Editor"));
    EXPECT_EQ(form.ExprL()->text(), QStringLiteral("Expression:"));
    form.ExprMemo()->setPlainText(QStringLiteral("1 + X + 2"));
    QTextCursor cursor = form.ExprMemo()->textCursor();
    // Characters 4 to 5 select the "X", which the double-click replaces with <Customers."Name">.
    cursor.setPosition(4);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    form.ExprMemo()->setTextCursor(cursor);
    doubleClick(form, 0, QStringLiteral("Name"));
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("1 + <Customers.\"Name\"> + 2"));

    form.ExprMemo()->clear();
    // A function node carries its full signature. With its three parameters (s, from, count), the
    // inserted call is the name with two commas.
    doubleClick(form, 2, QStringLiteral("Copy(s: String; from, count: Integer): String"));
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("Copy(,,)"));
}

TEST_F(ExprEditor, DropsComeOnlyFromItsOwnTreeWithAText)
{
    TpgnExprEditorForm form(nullptr, &report);
    TpgnDataTreeForm& tree = *form.DataTree();
    // The first child of the data tab's root is the Customers data set node. Its drag data carries
    // no text, so the memo refuses it.
    QTreeWidgetItem* customers = tree.DataTree()->topLevelItem(0)->child(0);
    tree.DataTree()->setCurrentItem(customers);
    EXPECT_FALSE(form.ExprMemo()->AcceptsDrop(tree.DataTree(), tree.DragData().get())) << "a data set gives no text";

    tree.ShowTab(1);
    tree.VariablesTree()->setCurrentItem(findNode(tree.VariablesTree()->topLevelItem(0), QStringLiteral("Page#")));
    std::unique_ptr<QMimeData> page = tree.DragData();
    EXPECT_TRUE(form.ExprMemo()->AcceptsDrop(tree.VariablesTree(), page.get()));

    // A second data tree form gives drag data of the same kind, but the memo accepts drops only
    // from its own form's trees.
    TpgnDataTreeForm other(nullptr);
    EXPECT_FALSE(form.ExprMemo()->AcceptsDrop(other.VariablesTree(), page.get())) << "another data tree";
    EXPECT_FALSE(form.ExprMemo()->AcceptsDrop(nullptr, page.get())) << "another program";
    QMimeData plain;
    plain.setText(QStringLiteral("<Page#>"));
    EXPECT_FALSE(form.ExprMemo()->AcceptsDrop(tree.VariablesTree(), &plain)) << "not the data tree's type";

    // A drop from outside the process changes nothing.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, page.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ExprMemo()->viewport(), &drop);
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QString());
    // InsertName with the text decoded from the same drag data does give "<Page#>", so the refusal
    // of the plain drop above did not come from an empty payload.
    form.ExprMemo()->InsertName(pgnDataTreeText(page.get()));
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("<Page#>"));
}

TEST_F(ExprEditor, TheSlotAnswersTheMemoOnOkAndNothingOnCancel)
{
    const auto& slot = pgnDialogTable().TpgnExprEditorForm;
    ASSERT_TRUE(slot);
    int answer = mrOk;
    TpgnReport* shown = nullptr;
    // The hook plays the user: it appends City at the caret, then clicks OK or Cancel as answer
    // says. It returns the result the click set on the form.
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        auto* form = dynamic_cast<TpgnExprEditorForm*>(&Dialog);
        EXPECT_TRUE(form);
        if (!form)
            return mrCancel;
        shown = form->DataTree()->Report();
        // The caret is moved to the end, so the name goes after the caller's "1 + " rather than
        // replacing it.
        form->ExprMemo()->moveCursor(QTextCursor::End);
        doubleClick(*form, 0, QStringLiteral("City"));
        if (answer == mrOk)
            QTest::mouseClick(form->OkB(), Qt::LeftButton);
        else
            QTest::mouseClick(form->CancelB(), Qt::LeftButton);
        return form->result();
    });
    QString expr = QStringLiteral("1 + ");
    EXPECT_TRUE(slot(&designer, expr));
    EXPECT_EQ(shown, &report) << "the designer's report";
    EXPECT_EQ(expr, QStringLiteral("1 + <Customers.\"City\">"));

    answer = mrCancel;
    expr = QStringLiteral("kept");
    // On Cancel the slot returns false and leaves the caller's string untouched.
    EXPECT_FALSE(slot(&designer, expr));
    EXPECT_EQ(expr, QStringLiteral("kept"));
}

TEST_F(ExprEditor, Screenshot)
{
    TpgnExprEditorForm form(nullptr, &report);
    form.ExprMemo()->setPlainText(QStringLiteral("<Customers.\"Name\"> + ' ' + <Customers.\"City\">"));
    form.show();
    testsupport::saveGrab(form, "expression_editor.png");
}
