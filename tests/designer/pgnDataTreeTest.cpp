// The data tree: what each tab lists, the text a node stands for, sorting, collapsed data sets
// kept between fills and between designers, the function help and the drag payload.

#include "designer/trees/pgnDataTree.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/trees/pgnDragData.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnVariables.h"
#include "script/kt_init.h"
#include "script/kt_xml.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QTabBar>

namespace {

// Lists some fields, then fails.
class TBrokenDataSet : public TpgnUserDataSet
{
public:
    using TpgnUserDataSet::TpgnUserDataSet;
    // Adds one field and then throws, so the tree must keep what was listed before the failure and
    // must not let the exception escape the fill.
    void GetFieldList(rtl::StringList& List) override
    {
        List.Add(QStringLiteral("First"));
        throw rtl::Exception(QStringLiteral("connection lost"));
    }
};

// Returns column-0 texts of direct children only. A null node gives an empty list.
QStringList childTexts(const QTreeWidgetItem* Node)
{
    QStringList result;
    for (int i = 0; Node && i < Node->childCount(); ++i)
        result << Node->child(i)->text(0);
    return result;
}

// Returns the first direct child with that text, or nullptr. Since a null node also gives nullptr,
// nested calls such as childNamed(childNamed(...)) pass a miss through to the caller's ASSERT
// instead of crashing.
TpgnTreeViewItem* childNamed(QTreeWidgetItem* Node, const QString& Text)
{
    for (int i = 0; Node && i < Node->childCount(); ++i)
        if (Node->child(i)->text(0) == Text)
            return static_cast<TpgnTreeViewItem*>(Node->child(i));
    return nullptr;
}

class DataTree : public ::testing::Test
{
protected:
    // pgnDataTreeCollapsedNodes is shared state that outlives each form. Clearing it here and in
    // the destructor keeps collapsed names from one test out of the next.
    DataTree()
    {
        pgnModelInitialize();
        ktInitialize();
        pgnDialogsInitialize();
        pgnDataTreeCollapsedNodes().clear();
    }
    ~DataTree() override { pgnDataTreeCollapsedNodes().clear(); }

    // The component name gets a "DS" suffix while the user name is what the tree and field texts
    // show. Fields are given as newline-separated text, one field per line.
    TpgnUserDataSet* addDataSet(const QString& Name, const QString& Fields)
    {
        auto* ds = new TpgnUserDataSet(&report);
        ds->SetName(Name + QStringLiteral("DS"));
        ds->SetUserName(Name);
        ds->Fields().SetText(Fields);
        report.DataSets()->Add(ds);
        return ds;
    }

    // Customers (Name, City, Amount) and Orders (Id); categories Cat (a, b) and Empty.
    std::unique_ptr<TpgnDataTreeForm> filled(QWidget* Owner = nullptr)
    {
        auto form = std::make_unique<TpgnDataTreeForm>(Owner);
        // The report must be set before UpdateItems fills the trees. An owner is optional; tests
        // pass a designer where collapsed state has to persist.
        form->SetReport(&report);
        form->UpdateItems();
        return form;
    }

    void addVariables()
    {
        // A name with a leading space and a null value starts a category. The plain names that
        // follow belong to it, so "a" and "b" land under "Cat" while "Empty" gets no children. The
        // tree shows categories without the space.
        TpgnVariables& v = *report.Variables();
        v.SetVariable(QStringLiteral(" Cat"), rtl::Variant());
        v.SetVariable(QStringLiteral("a"), QStringLiteral("1"));
        v.SetVariable(QStringLiteral("b"), QStringLiteral("2"));
        v.SetVariable(QStringLiteral(" Empty"), rtl::Variant());
    }

    TpgnReport report{nullptr};
};

} // namespace

TEST_F(DataTree, ListsDataSetsWithFieldsAndVariablesWithTheNineSystemVariables)
{
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\nCity\nAmount\n"));
    addDataSet(QStringLiteral("Orders"), QStringLiteral("Id\n"));
    addVariables();
    auto form = filled();

    QTreeWidgetItem* root = form->DataTree()->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("Data"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(childTexts(root), (QStringList{"Customers", "Orders"}));
    TpgnTreeViewItem* customers = childNamed(root, QStringLiteral("Customers"));
    EXPECT_TRUE(customers->isExpanded());
    EXPECT_EQ(childTexts(customers), (QStringList{"Name", "City", "Amount"}));
    // The icon indices are pinned as the tree currently assigns them: one for a data set, another
    // for its fields.
    EXPECT_EQ(customers->ImageIndex(), 72);
    EXPECT_EQ(static_cast<TpgnTreeViewItem*>(customers->child(0))->ImageIndex(), 54);
    // isVisibleTo is used because the form is never shown. With data sets present, the no-data
    // text stays hidden inside the panel.
    EXPECT_FALSE(form->NoDataL()->isVisibleTo(form->MainDataPanel()));

    QTreeWidgetItem* vars = form->VariablesTree()->topLevelItem(0);
    EXPECT_EQ(vars->text(0), QStringLiteral("Variables"));
    // Categories come first in the order added, then the fixed "System variables" node with its
    // nine entries, expanded after the fill.
    EXPECT_EQ(childTexts(vars), (QStringList{"Cat", "Empty", "System variables"}));
    EXPECT_EQ(childTexts(vars->child(0)), (QStringList{"a", "b"}));
    EXPECT_EQ(childTexts(vars->child(2)), (QStringList{"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#",
                                                       "Line", "Line#", "CopyName#"}));
    EXPECT_EQ(static_cast<TpgnTreeViewItem*>(vars->child(2)->child(0))->ImageIndex(), 224);
    EXPECT_TRUE(vars->child(2)->isExpanded());
}

// A host's data set that goes while the tree shows it: its field still gives the text the tree shows,
// read from the nodes, never from the freed data set.
TEST_F(DataTree, AFieldOfADataSetFreedSinceTheFillGivesTheShownName)
{
    auto* hosted = new TpgnUserDataSet(nullptr);
    hosted->SetUserName(QStringLiteral("Hosted"));
    hosted->Fields().SetText(QStringLiteral("Name\n"));
    report.DataSets()->Add(hosted);
    auto form = filled();
    QTreeWidgetItem* field = childNamed(childNamed(form->DataTree()->topLevelItem(0), "Hosted"), "Name");
    ASSERT_TRUE(field);
    // The data set is freed before the field is selected, so GetFieldName can only build its text
    // from the node texts. ShowTab(0) makes the data tab the one it reads.
    delete hosted;
    form->ShowTab(0);
    form->DataTree()->setCurrentItem(field);
    EXPECT_EQ(form->GetFieldName(), QStringLiteral("<Hosted.\"Name\">"));
}

TEST_F(DataTree, VariablesWithoutCategoriesGoUnderTheRoot)
{
    report.Variables()->SetVariable(QStringLiteral("x"), QStringLiteral("1"));
    auto form = filled();
    EXPECT_EQ(childTexts(form->VariablesTree()->topLevelItem(0)), (QStringList{"x", "System variables"}));
}

TEST_F(DataTree, NodeTextsByTab)
{
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\n"));
    addDataSet(QStringLiteral("Bare"), QString());
    addVariables();
    auto form = filled();
    QTreeWidgetItem* root = form->DataTree()->topLevelItem(0);
    QTreeWidgetItem* vars = form->VariablesTree()->topLevelItem(0);
    // On the data tab a field gives <DataSet."Field"> and a data set with fields gives nothing. A
    // data set without fields names itself twice. On the variables tab a variable, or a category
    // with no children, gives <name>, while a category with children gives nothing. IsDataField
    // holds only on tab 0.
    const struct
    {
        int Tab;
        QTreeWidgetItem* Node;
        const char* Expected;
    } cases[] = {
        {0, childNamed(root, "Customers")->child(0), "<Customers.\"Name\">"},
        {0, childNamed(root, "Customers"), ""},  // a data set with fields
        {0, root, ""},
        {0, childNamed(root, "Bare"), "<Bare.\"Bare\">"},
        {1, childNamed(childNamed(vars, "System variables"), "Page#"), "<Page#>"},
        {1, childNamed(vars, "Empty"), "<Empty>"},
        {1, childNamed(childNamed(vars, "Cat"), "a"), "<a>"},
        {1, childNamed(vars, "System variables"), ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Node) << c.Expected;
        form->ShowTab(c.Tab);
        TpgnTreeView* tree = c.Tab == 0 ? form->DataTree() : form->VariablesTree();
        tree->setCurrentItem(c.Node);
        EXPECT_EQ(form->GetFieldName(), QString::fromUtf8(c.Expected)) << c.Node->text(0).toStdString();
        EXPECT_EQ(form->IsDataField(), c.Tab == 0);
    }
    // With no current node on the data tab the text is empty.
    form->DataTree()->clearSelection();
    form->ShowTab(0);
    EXPECT_EQ(form->GetFieldName(), QString()) << "nothing selected";
}

TEST_F(DataTree, WithoutDataSetsTheNoDataTextShowsInsteadOfTheTree)
{
    auto form = filled();
    // Without data sets the data tree has no root at all.
    EXPECT_EQ(form->DataTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(form->NoDataL()->isVisibleTo(form->MainDataPanel()));
    // The no-data label starts with this heading followed by a blank line in CR-LF form; the rest
    // of its text is not pinned.
    EXPECT_TRUE(form->NoDataL()->text().startsWith(QStringLiteral("No data available\r\n\r\n")))
        << form->NoDataL()->text().toStdString();
}

TEST_F(DataTree, SortByNameOrdersDataSetsAndFieldsAtOnce)
{
    addDataSet(QStringLiteral("Orders"), QStringLiteral("Id\nDate\n"));
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\nAmount\n"));
    auto form = filled();
    QTreeWidgetItem* root = form->DataTree()->topLevelItem(0);
    // Before sorting, data sets keep the order they were added in.
    EXPECT_EQ(childTexts(root), (QStringList{"Orders", "Customers"}));
    form->SortCB()->click();
    // Clicking the sort box refills the tree, so the root is fetched again rather than reusing the
    // old pointer. Data sets and their fields are both sorted by the one click.
    root = form->DataTree()->topLevelItem(0);
    EXPECT_EQ(childTexts(root), (QStringList{"Customers", "Orders"}));
    EXPECT_EQ(childTexts(root->child(0)), (QStringList{"Amount", "Name"}));
    EXPECT_EQ(childTexts(root->child(1)), (QStringList{"Date", "Id"}));
}

TEST_F(DataTree, CollapsedDataSetsStayCollapsedAcrossFillsAndDesigners)
{
    addDataSet(QStringLiteral("MyOrders"), QStringLiteral("Id\n"));
    addDataSet(QStringLiteral("Orders"), QStringLiteral("Id\n"));
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\n"));
    modeltest::TIdleDesigner designer(nullptr, &report);
    {
        auto form = filled(&designer);
        QTreeWidgetItem* root = form->DataTree()->topLevelItem(0);
        // Collapsing one node and refilling must keep it collapsed within the same form, before
        // anything is saved globally.
        childNamed(root, "MyOrders")->setExpanded(false);
        form->UpdateItems();
        root = form->DataTree()->topLevelItem(0);
        EXPECT_FALSE(childNamed(root, "MyOrders")->isExpanded());
        // The list is searched as plain text: "Orders," lies inside "MyOrders,".
        EXPECT_FALSE(childNamed(root, "Orders")->isExpanded());
        EXPECT_TRUE(childNamed(root, "Customers")->isExpanded());
    }
    // After the form is destroyed the shared string holds each collapsed name followed by a comma.
    // "Orders" is in it because the plain-text match had already collapsed it at the refill.
    EXPECT_EQ(pgnDataTreeCollapsedNodes(), QStringLiteral("MyOrders,Orders,"));
    // A new form under the same designer reads the saved list on its fill.
    auto next = filled(&designer);
    EXPECT_FALSE(childNamed(next->DataTree()->topLevelItem(0), "MyOrders")->isExpanded());
    EXPECT_TRUE(childNamed(next->DataTree()->topLevelItem(0), "Customers")->isExpanded());

    // A data tree of an editor keeps nothing for the next one.
    pgnDataTreeCollapsedNodes().clear();
    {
        auto editor = filled();
        childNamed(editor->DataTree()->topLevelItem(0), "Customers")->setExpanded(false);
    }
    // A form without a designer owner writes nothing to the shared list when it is destroyed.
    EXPECT_EQ(pgnDataTreeCollapsedNodes(), QString());
}

TEST_F(DataTree, ADataSetFailingToListItsFieldsShowsThoseItGave)
{
    auto* broken = new TBrokenDataSet(&report);
    broken->SetName(QStringLiteral("BrokenDS"));
    broken->SetUserName(QStringLiteral("Broken"));
    report.DataSets()->Add(broken);
    auto form = filled();
    // Only the field given before the exception appears under the data set.
    EXPECT_EQ(childTexts(form->DataTree()->topLevelItem(0)->child(0)), (QStringList{"First"}));
}

TEST_F(DataTree, FunctionNodesGiveTheNameWithEmptyArgumentSlots)
{
    // The functions contents are added to the form's XML after the fill. Tab 2 builds its tree
    // from them when shown.
    auto form = filled();
    // Contents as the script describes them; a category whose text reads "hidden" is left out.
    TktXMLItem* functions = form->XML().Root()->FindItem(QStringLiteral("Functions"));
    TktXMLItem* math = functions->Add();
    math->SetName(QStringLiteral("item"));
    math->SetProp(QStringLiteral("text"), QStringLiteral("ctMath"));
    const char* declarations[] = {"function Copy(s: String; from, count: Integer): String",
                                  "function Abs(e: Extended): Extended", "function Date: TDateTime",
                                  "procedure Beep", "function Max(a, b: Integer): Integer"};
    for (const char* d : declarations) {
        TktXMLItem* f = math->Add();
        f->SetName(QStringLiteral("item"));
        f->SetProp(QStringLiteral("text"), QString::fromLatin1(d));
        f->SetProp(QStringLiteral("description"), QStringLiteral("no such key"));
    }
    TktXMLItem* secret = functions->Add();
    secret->SetName(QStringLiteral("item"));
    // Written in capitals, yet it is still left out, so the "hidden" check ignores case.
    secret->SetProp(QStringLiteral("text"), QStringLiteral("HIDDEN"));
    secret->Add()->SetProp(QStringLiteral("text"), QStringLiteral("function Secret: Integer"));

    form->ShowTab(2);
    TpgnTreeView* tree = form->FunctionsTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Functions"));
    ASSERT_EQ(root->childCount(), 1) << "the hidden category is left out";
    QTreeWidgetItem* category = root->child(0);
    EXPECT_EQ(static_cast<TpgnTreeViewItem*>(category)->ImageIndex(), 66);
    // The inserted text is the name plus one comma per parameter after the first, inside
    // parentheses. "Copy" with three parameters gives "Copy(,,)", and one parameter gives "Abs()".
    // A function with no parameter list gives its bare name, and a procedure gives nothing.
    const char* expected[] = {"Copy(,,)", "Abs()", "Date", "", "Max(,)"};
    ASSERT_EQ(category->childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        tree->setCurrentItem(category->child(i));
        EXPECT_EQ(form->GetFieldName(), QString::fromLatin1(expected[i])) << declarations[i];
    }
    // Node text drops the leading "function " keyword and keeps parameters and result type.
    EXPECT_EQ(category->child(1)->text(0), QStringLiteral("Abs(e: Extended): Extended"));
    EXPECT_EQ(static_cast<TpgnTreeViewItem*>(category->child(1))->ImageIndex(), 52);

    // The help shows the whole declaration and the description's text.
    tree->setCurrentItem(category->child(1));
    EXPECT_EQ(form->FunctionNameL()->text(), QStringLiteral("function Abs(e: Extended): Extended"));
    EXPECT_EQ(form->FunctionDescL()->text(), QStringLiteral("no such key"));
    // Selecting a node that is not a function clears both help labels.
    tree->setCurrentItem(root);
    EXPECT_EQ(form->FunctionNameL()->text(), QString());
    EXPECT_EQ(form->FunctionDescL()->text(), QString());
}

TEST_F(DataTree, TheFirstShownTabGeneratesTheScriptContentsOnce)
{
    auto form = filled();
    // The script contents stay empty until a tab is shown for the first time.
    EXPECT_EQ(form->XML().Root()->Count(), 0) << "nothing before a tab is shown";
    form->ShowTab(3);
    const int generated = form->XML().Root()->Count();
    EXPECT_GT(generated, 0);
    QTreeWidgetItem* classes = form->ClassesTree()->topLevelItem(0);
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->text(0), QStringLiteral("Classes"));
    ASSERT_GT(classes->childCount(), 0);
    EXPECT_TRUE(classes->child(0)->text(0).contains(QStringLiteral(" = class(")))
        << classes->child(0)->text(0).toStdString();
    // Each class node gets a single "more..." child, which gives no field text when selected.
    EXPECT_EQ(childTexts(classes->child(0)), (QStringList{"more..."}));
    form->ClassesTree()->setCurrentItem(classes->child(0)->child(0));
    EXPECT_EQ(form->GetFieldName(), QString());

    form->ShowTab(2);
    // Showing another tab reuses the generated contents; the item count does not grow.
    EXPECT_EQ(form->XML().Root()->Count(), generated) << "generated once";
    QTreeWidgetItem* functions = form->FunctionsTree()->topLevelItem(0);
    ASSERT_TRUE(functions);
    // The script's own Abs gives its call text.
    QTreeWidgetItem* abs = nullptr;
    for (int i = 0; i < functions->childCount() && !abs; ++i)
        for (int j = 0; j < functions->child(i)->childCount(); ++j)
            if (functions->child(i)->child(j)->text(0).startsWith(QStringLiteral("Abs(")))
                abs = functions->child(i)->child(j);
    ASSERT_TRUE(abs);
    form->FunctionsTree()->setCurrentItem(abs);
    EXPECT_EQ(form->GetFieldName(), QStringLiteral("Abs()"));
    EXPECT_FALSE(form->FunctionNameL()->text().isEmpty());

    form->ShowTab(7);
    // An index outside the tabs leaves the page shown before, here 2.
    EXPECT_EQ(form->GetActivePage(), 2) << "an index outside the tabs is ignored";
    form->ShowTab(0);
    // Tab 0 shows the data tree's container inside the panel and hides the functions tree's outer
    // container.
    EXPECT_TRUE(form->DataTree()->parentWidget()->isVisibleTo(form->MainDataPanel()));
    EXPECT_FALSE(form->FunctionsTree()->parentWidget()->parentWidget()->isVisibleTo(form->MainDataPanel()));
}

TEST_F(DataTree, DragsCarryTheNodeTextUnderTheDataTreeType)
{
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\n"));
    auto form = filled();
    form->DataTree()->setCurrentItem(form->DataTree()->topLevelItem(0)->child(0)->child(0));
    std::unique_ptr<QMimeData> mime = form->DataTree()->DragData();
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("application/x-paginor-datatree")));
    // The payload under the data-tree MIME type is the same text GetFieldName gives for the
    // selected field.
    EXPECT_EQ(mime->data(QStringLiteral("application/x-paginor-datatree")), QByteArray("<Customers.\"Name\">"));
    EXPECT_EQ(pgnDataTreeText(mime.get()), QStringLiteral("<Customers.\"Name\">"));
    QMimeData plain;
    plain.setText(QStringLiteral("<Customers.\"Name\">"));
    // Plain text alone is not taken as a data-tree drag, so its text reads back empty.
    EXPECT_FALSE(pgnIsDataTreeMime(&plain));
    EXPECT_EQ(pgnDataTreeText(&plain), QString());
}

TEST_F(DataTree, DoubleClicksReachTheOwnersHandler)
{
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\n"));
    auto form = filled();
    int clicks = 0;
    // Both trees forward double clicks to the one OnDblClick handler, root nodes included, so two
    // emitted signals give two calls.
    form->OnDblClick = [&] { ++clicks; };
    QTreeWidgetItem* field = form->DataTree()->topLevelItem(0)->child(0)->child(0);
    emit form->DataTree()->itemDoubleClicked(field, 0);
    emit form->VariablesTree()->itemDoubleClicked(form->VariablesTree()->topLevelItem(0), 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(DataTree, LastPositionAndDesignerSelection)
{
    TpgnUserDataSet* customers = addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\n"));
    addDataSet(QStringLiteral("Orders"), QStringLiteral("Id\n"));
    modeltest::TIdleDesigner designer(nullptr, &report);
    auto form = filled(&designer);

    // The point's x picks the tab and y the node position. (1, 0) shows the variables tab with its
    // root current.
    form->SetLastPosition(QPoint(1, 0));
    EXPECT_EQ(form->GetActivePage(), 1);
    EXPECT_EQ(form->VariablesTree()->currentItem(), form->VariablesTree()->topLevelItem(0));
    EXPECT_EQ(form->GetLastPosition(), QPoint(1, 0));
    form->SetLastPosition(QPoint(0, 5));
    EXPECT_EQ(form->GetActivePage(), 0);
    // A position past the existing nodes switches the tab but leaves no current item.
    EXPECT_EQ(form->DataTree()->currentItem(), nullptr) << "no such node";

    designer.SelectedObjects() = {customers};
    form->UpdateSelection();
    ASSERT_TRUE(form->DataTree()->Selected());
    EXPECT_EQ(form->DataTree()->Selected()->text(0), QStringLiteral("Customers"));
    // Two entries, even the same data set twice, count as a multiple selection and clear the
    // tree's selection.
    designer.SelectedObjects() = {customers, customers};
    form->UpdateSelection();
    EXPECT_EQ(form->DataTree()->Selected(), nullptr) << "only a single data set is followed";
}

TEST_F(DataTree, Screenshot)
{
    addDataSet(QStringLiteral("Customers"), QStringLiteral("Name\nCity\nAmount\n"));
    addVariables();
    auto form = filled();
    // The checkbox panel is shown and the panel sized before grabbing, so the saved image has a
    // fixed layout.
    form->CBPanel()->show();
    form->MainDataPanel()->resize(254, 420);
    testsupport::saveGrab(*form->MainDataPanel(), "data_tree.png");
}
