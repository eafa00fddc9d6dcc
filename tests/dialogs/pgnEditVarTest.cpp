// The variables editor: the tree over the working list, new, rename and delete, expressions kept
// when a node is left or OK is pressed, the list as text, dictionary files, and OK against Cancel.

#include "dialogs/data/pgnEditVar.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/data/pgnExprMemo.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnVariables.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "script/kt_init.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The working list as "name=value" lines, categories with their blank.
QStringList entries(const TpgnVariables& V)
{
    QStringList result;
    // Items are read by index, so the result also checks list order. A null value gives an empty
    // right side: the fixture's category " Cat", stored with a null Variant, comes out as " Cat=".
    for (int i = 0; i < V.Count(); ++i)
        result << V.Items(i)->Name() + QLatin1Char('=') +
                      (V.Items(i)->Value().isNull() ? QString() : V.Items(i)->Value().toString());
    return result;
}

// Only direct children are listed, in tree order. A null node gives an empty list, because the
// loop tests Node before reading its children.
QStringList childTexts(const QTreeWidgetItem* Node)
{
    QStringList result;
    for (int i = 0; Node && i < Node->childCount(); ++i)
        result << Node->child(i)->text(0);
    return result;
}

// Depth-first search on column-0 text that tests a node before its children, so the first match in
// that order wins; searching for "Variables" returns the root itself. Node must not be null.
QTreeWidgetItem* findVarNode(QTreeWidgetItem* Node, const QString& Text)
{
    if (Node->text(0) == Text)
        return Node;
    for (int i = 0; i < Node->childCount(); ++i)
        if (QTreeWidgetItem* found = findVarNode(Node->child(i), Text))
            return found;
    return nullptr;
}

// Each test starts from six entries in this order: x outside any category, the category " Cat"
// with a and b, and the category " Other" with c. Category entries are the ones whose names begin
// with a space and whose values are null. Every message box is answered with mrOk and its text
// appended to shown.
class VarEditor : public ::testing::Test
{
protected:
    VarEditor()
        : boxes(platform::setMessageBoxHook([this](const platform::MessageBoxRequest& R) {
              shown << R.Text;
              return mrOk;
          }))
    {
        pgnModelInitialize();
        ktInitialize();
        pgnDialogsInitialize();
        // Tests rely on this order: Items(0) is x, Items(1) is the first category, and anything a
        // test appends comes after these six entries.
        TpgnVariables& v = *report.Variables();
        v.SetVariable(QStringLiteral("x"), QStringLiteral("10"));
        v.SetVariable(QStringLiteral(" Cat"), rtl::Variant());
        v.SetVariable(QStringLiteral("a"), QStringLiteral("1"));
        v.SetVariable(QStringLiteral("b"), QStringLiteral("2"));
        v.SetVariable(QStringLiteral(" Other"), rtl::Variant());
        v.SetVariable(QStringLiteral("c"), QStringLiteral("3"));
        // Snapshot of the report's list, compared again after deletions, refused renames, a round
        // trip of renames and Cancel.
        original = entries(v);
        // Read after pgnDialogsInitialize has filled the table, so this is the registered lines
        // editor that the destructor restores.
        savedLinesSlot = pgnDialogTable().Editors[QStringLiteral("TpgnStringsEditorForm")];
    }
    ~VarEditor() override
    {
        // The real lines dialog goes back in for the suites' other tests.
        pgnDialogTable().Editors[QStringLiteral("TpgnStringsEditorForm")] = savedLinesSlot;
        // The file dialog hooks a test sets capture its locals by reference; clearing them keeps a
        // later dialog from calling into a finished test.
        pgnDesignerFileDialogs() = {};
        platform::setMessageBoxHook(boxes);
    }

    // Making a node current drives the form: the tests rely on it to store the memo into the node
    // being left and to show the new node's expression. ASSERT_TRUE returns only from this helper,
    // so a missing node fails the test but the caller's remaining lines still run.
    void select(TpgnVarEditorForm& Form, const QString& Text)
    {
        QTreeWidgetItem* node = findVarNode(Form.Root(), Text);
        ASSERT_TRUE(node) << Text.toStdString();
        Form.VarTree()->setCurrentItem(node);
    }

    // Mimics an in-place rename: EditBClick opens the editor on the selected node, the text is
    // replaced, and EndEdit(true) commits it. The form then either applies the name or shows a
    // message and keeps the old one.
    void rename(TpgnVarEditorForm& Form, const QString& From, const QString& To)
    {
        select(Form, From);
        Form.EditBClick();
        ASSERT_TRUE(Form.VarTree()->IsEditing());
        Form.VarTree()->EditBox()->setText(To);
        Form.VarTree()->EndEdit(true);
    }

    // Replaces the memo's whole text through selectAll and insertPlainText, after first sending
    // the memo the focus-in a click would give it. As the tests show, the text stays pending until
    // a node change, OK, the list editor or Save takes it.
    void type(TpgnVarEditorForm& Form, const QString& Text)
    {
        QFocusEvent enter(QEvent::FocusIn); // entering the memo
        QCoreApplication::sendEvent(Form.ExprMemo(), &enter);
        Form.ExprMemo()->selectAll();
        Form.ExprMemo()->insertPlainText(Text);
    }

    // Has no owner. The forms built in each test edit their own list, which only OK writes back
    // here.
    TpgnReport report{nullptr};
    QStringList original;
    TpgnDialogSlot savedLinesSlot;
    QStringList shown;
    platform::MessageBoxHook boxes;
    QTemporaryDir dir;
};

} // namespace

TEST_F(VarEditor, VariablesOutsideCategoriesStandBesideTheCategories)
{
    TpgnVarEditorForm form(nullptr, &report);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Variables"));
    EXPECT_EQ(form.Root()->text(0), QStringLiteral("Variables"));
    // Variables outside any category come first at the root, then the categories in list order,
    // each holding its own variables.
    EXPECT_EQ(childTexts(form.Root()), (QStringList{"x", "Cat", "Other"}));
    EXPECT_EQ(childTexts(findVarNode(form.Root(), "Cat")), (QStringList{"a", "b"}));
    EXPECT_EQ(form.KindOf(findVarNode(form.Root(), "x")), TpgnVarEditorForm::nkVariable);
    EXPECT_EQ(form.KindOf(findVarNode(form.Root(), "Cat")), TpgnVarEditorForm::nkCategory);
    EXPECT_EQ(form.Button(QStringLiteral("EditListB"))->Hint(), QStringLiteral("List"));

    // Selecting a node shows its value in the memo. A category has no value, so the memo is empty
    // for it.
    select(form, "x");
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("10"));
    select(form, "Cat");
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QString());
    select(form, "a");
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("1"));

    select(form, "x");
    form.DeleteBClick();
    EXPECT_EQ(entries(form.Variables()), (QStringList{" Cat=", "a=1", "b=2", " Other=", "c=3"}));
    EXPECT_EQ(childTexts(form.Root()), (QStringList{"Cat", "Other"}));

    select(form, "Cat");
    form.DeleteBClick();
    EXPECT_EQ(entries(form.Variables()), (QStringList{" Other=", "c=3"})) << "a category goes with its variables";
    select(form, "Other");
    form.DeleteBClick();
    // Once every entry is gone, the root's caption switches to the empty-list text.
    EXPECT_EQ(form.Root()->text(0), QStringLiteral("(no variables defined)"));
    EXPECT_EQ(entries(*report.Variables()), original) << "the report's list is untouched before OK";
}

TEST_F(VarEditor, NewCategoriesAndVariablesGetTheFirstFreeNumber)
{
    TpgnVarEditorForm form(nullptr, &report);
    // Each new category is appended to the end of both the root and the list; mid(6) skips the six
    // fixture entries.
    form.NewCategoryBClick();
    form.NewCategoryBClick();
    EXPECT_EQ(childTexts(form.Root()), (QStringList{"x", "Cat", "Other", "New Category1", "New Category2"}));
    EXPECT_EQ(entries(form.Variables()).mid(6), (QStringList{" New Category1=", " New Category2="}));

    // The selected category, the selected variable's, else the last category.
    const struct
    {
        const char* Selected;
        const char* Category;
    } cases[] = {{"Cat", "Cat"}, {"c", "Other"}, {"Variables", "New Category2"}, {"x", "New Category2"}};
    // n counts the variables added, so the expected names run New Variable1 to New Variable4. The
    // root and x both fall to the last category, which by then is New Category2.
    int n = 0;
    for (const auto& c : cases) {
        select(form, c.Selected);
        form.NewVarBClick();
        const QString name = QStringLiteral("New Variable%1").arg(++n);
        QTreeWidgetItem* node = findVarNode(form.Root(), name);
        ASSERT_TRUE(node) << name.toStdString();
        EXPECT_EQ(node->parent()->text(0), QString::fromLatin1(c.Category)) << c.Selected;
        // GetVariablesList reads the category's members from the working list, so this checks that
        // the list put the variable in that category, not only the tree.
        rtl::StringList list;
        form.Variables().GetVariablesList(QString::fromLatin1(c.Category), list);
        EXPECT_TRUE(list.IndexOf(name) >= 0) << c.Selected;
    }
}

TEST_F(VarEditor, WithoutCategoriesANewVariableJoinsTheOthersUnderTheRoot)
{
    // With no category at all, a new variable goes under the root, after y in both the tree and
    // the list.
    report.Variables()->Clear();
    report.Variables()->SetVariable(QStringLiteral("y"), QStringLiteral("1"));
    TpgnVarEditorForm form(nullptr, &report);
    form.NewVarBClick();
    EXPECT_EQ(childTexts(form.Root()), (QStringList{"y", "New Variable1"}));
    EXPECT_EQ(entries(form.Variables()), (QStringList{"y=1", "New Variable1="}));

    report.Variables()->Clear();
    TpgnVarEditorForm empty(nullptr, &report);
    EXPECT_EQ(empty.Root()->text(0), QStringLiteral("(no variables defined)"));
    // On an empty root, Insert adds a category. The second press adds a variable placed after New
    // Category1 in the list, so inside it, and the root caption returns to Variables.
    QTest::keyClick(empty.VarTree(), Qt::Key_Insert);
    EXPECT_EQ(childTexts(empty.Root()), (QStringList{"New Category1"})) << "Insert on an empty root adds a category";
    QTest::keyClick(empty.VarTree(), Qt::Key_Insert);
    EXPECT_EQ(entries(empty.Variables()), (QStringList{" New Category1=", "New Variable1="}));
    EXPECT_EQ(empty.Root()->text(0), QStringLiteral("Variables"));

    // F2 renames in place, Delete deletes.
    select(empty, "New Variable1");
    QTest::keyClick(empty.VarTree(), Qt::Key_F2);
    ASSERT_TRUE(empty.VarTree()->IsEditing());
    // EndEdit(false) drops the edit, so the name stays and Delete then removes New Variable1,
    // leaving only the category.
    empty.VarTree()->EndEdit(false);
    QTest::keyClick(empty.VarTree(), Qt::Key_Delete);
    EXPECT_EQ(entries(empty.Variables()), (QStringList{" New Category1="}));
}

TEST_F(VarEditor, RenamesKeepTreeAndListInStepAndRefuseBadNames)
{
    TpgnVarEditorForm form(nullptr, &report);
    // b already exists in Cat, so the rename is refused with one message and both tree and list
    // stay as they were.
    rename(form, "a", "b");
    EXPECT_EQ(shown, (QStringList{"Duplicate name"}));
    EXPECT_TRUE(findVarNode(form.Root(), "a"));
    EXPECT_EQ(entries(form.Variables()), original);

    rename(form, "a", "d");
    // The renamed node is still current, so EditBClick reopens the editor on d without a new
    // selection. The value follows the name: e keeps a's 1, and renaming back to a restores the
    // original list exactly.
    form.EditBClick();
    form.VarTree()->EditBox()->setText(QStringLiteral("e"));
    form.VarTree()->EndEdit(true);
    EXPECT_EQ(childTexts(findVarNode(form.Root(), "Cat")), (QStringList{"e", "b"}));
    EXPECT_EQ(form.Variables().GetVariable(QStringLiteral("e")).toString(), QStringLiteral("1"));
    EXPECT_EQ(form.Variables().IndexOf(QStringLiteral("d")), -1) << "a to d to e leaves one variable";
    rename(form, "e", "a");
    EXPECT_EQ(entries(form.Variables()), original);

    shown.clear();
    // Category entries are told apart by a leading space, and a name of spaces only is refused as
    // well. Each refusal shows Invalid property value and changes nothing.
    rename(form, "x", " y");
    rename(form, "x", "   ");
    EXPECT_EQ(shown, (QStringList{"Invalid property value", "Invalid property value"}));
    EXPECT_TRUE(findVarNode(form.Root(), "x"));
    EXPECT_EQ(entries(form.Variables()), original);

    // A rename that only changes case is applied in place at index 0.
    rename(form, "x", "X");
    EXPECT_EQ(form.Variables().Items(0)->Name(), QStringLiteral("X")) << "only the case changes";
    // A category rename keeps the leading space in the list, so Cat becomes " Animals" at index 1.
    // Renaming it to Other clashes with the other category and is refused.
    rename(form, "Cat", "Animals");
    EXPECT_EQ(form.Variables().Items(1)->Name(), QStringLiteral(" Animals"));
    rename(form, "Animals", "Other");
    EXPECT_EQ(shown.last(), QStringLiteral("Duplicate name"));
    EXPECT_EQ(form.Variables().Items(1)->Name(), QStringLiteral(" Animals"));
    select(form, "Variables");
    form.EditBClick();
    EXPECT_FALSE(form.VarTree()->IsEditing()) << "the root is never renamed";
}

TEST_F(VarEditor, ExpressionsAreKeptWhenTheNodeIsLeftOrOkPressed)
{
    TpgnVarEditorForm form(nullptr, &report);
    select(form, "a");
    // Leaving a for b stores the typed text into a and loads b's value into the memo.
    type(form, QStringLiteral("<Page#> + 1"));
    select(form, "b");
    EXPECT_EQ(form.Variables().GetVariable(QStringLiteral("a")).toString(), QStringLiteral("<Page#> + 1"));
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("2"));
    select(form, "x");
    // x is never left by selection: OkBClick stores its typed text before the working list reaches
    // the report, which then holds both edits and the untouched b.
    type(form, QStringLiteral("42"));
    form.OkBClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(report.Variables()->GetVariable(QStringLiteral("x")).toString(), QStringLiteral("42"));
    EXPECT_EQ(report.Variables()->GetVariable(QStringLiteral("a")).toString(), QStringLiteral("<Page#> + 1"));
    EXPECT_EQ(report.Variables()->GetVariable(QStringLiteral("b")).toString(), QStringLiteral("2"));
}

TEST_F(VarEditor, DataTreeNamesGoIntoTheExpression)
{
    // A user dataset named Customers with the single field Name, owned by the report and added to
    // its datasets.
    auto* customers = new TpgnUserDataSet(&report);
    customers->SetUserName(QStringLiteral("Customers"));
    customers->Fields().SetText(QStringLiteral("Name\n"));
    report.DataSets()->Add(customers);
    TpgnVarEditorForm form(nullptr, &report);
    EXPECT_EQ(form.DataTree()->GetActivePage(), 0);
    EXPECT_EQ(form.DataTree()->DataTree()->currentItem(), form.DataTree()->DataTree()->topLevelItem(0));
    select(form, "a");
    form.ExprMemo()->selectAll();
    // The node two levels below the first top-level item is taken as the Name field.
    // Double-clicking it replaces the memo's selected text, here all of it, with the quoted field
    // reference.
    QTreeWidgetItem* name = form.DataTree()->DataTree()->topLevelItem(0)->child(0)->child(0);
    form.DataTree()->DataTree()->setCurrentItem(name);
    emit form.DataTree()->DataTree()->itemDoubleClicked(name, 0);
    EXPECT_EQ(form.ExprMemo()->toPlainText(), QStringLiteral("<Customers.\"Name\">"));
    select(form, "b");
    EXPECT_EQ(form.Variables().GetVariable(QStringLiteral("a")).toString(), QStringLiteral("<Customers.\"Name\">"));
}

TEST_F(VarEditor, TheListAsTextRebuildsTheListKeepingValuesByName)
{
    QString given;
    // The lines editor slot is replaced by a lambda that records the text it is given, writes back
    // an edited text and returns true, as OK would.
    pgnDialogTable().Editors[QStringLiteral("TpgnStringsEditorForm")] = [&](rtl::Persistent* Value) {
        auto* lines = dynamic_cast<TpgnWideStrings*>(Value);
        EXPECT_TRUE(lines);
        given = lines->Text();
        // Trace of the reply: Cat is a category; " a" keeps a's value, which is the pending memo
        // text; blank and space-only lines are dropped; " B" takes b's value 2, so names match
        // regardless of case; "   spaced" is trimmed and new, so it is empty; the second " a" is
        // dropped; New is a category holding the new z. x, Other and c are absent from the text,
        // so they are gone.
        lines->SetText(QStringLiteral("Cat\n a\n   \n\n B\n   spaced\n a\nNew\n z\n"));
        return true;
    };
    TpgnVarEditorForm form(nullptr, &report);
    select(form, "a");
    type(form, QStringLiteral("pending"));
    form.EditListBClick();
    // In the text form, each category has a line of its own, each variable is indented by one
    // space beneath it, variables outside any category come first, and every line ends with CRLF.
    EXPECT_EQ(given, QStringLiteral(" x\r\nCat\r\n a\r\n b\r\nOther\r\n c\r\n"));
    EXPECT_EQ(entries(form.Variables()), (QStringList{" Cat=", "a=pending", "B=2", "spaced=", " New=", "z="}));
    EXPECT_EQ(childTexts(form.Root()), (QStringList{"Cat", "New"}));
    EXPECT_EQ(childTexts(findVarNode(form.Root(), "Cat")), (QStringList{"a", "B", "spaced"}));
    EXPECT_EQ(form.VarTree()->currentItem(), form.Root());

    pgnDialogTable().Editors[QStringLiteral("TpgnStringsEditorForm")] = [](rtl::Persistent*) { return false; };
    const QStringList before = entries(form.Variables());
    form.EditListBClick();
    EXPECT_EQ(entries(form.Variables()), before) << "a cancelled list changes nothing";
}

TEST_F(VarEditor, DictionaryFilesLoseNothing)
{
    const QString saved = dir.filePath(QStringLiteral("vars"));
    // The save hook checks the filter and extension it is offered, then answers with a path
    // lacking the extension, so the form has to add .qdc itself.
    pgnDesignerFileDialogs().Save = [&](QWidget*, const QString&, const QString& Filter, const QString& Ext, int&) {
        EXPECT_EQ(Filter, QStringLiteral("Dictionary (*.qdc)|*.qdc"));
        EXPECT_EQ(Ext, QStringLiteral("qdc"));
        return saved;
    };
    QString toOpen;
    pgnDesignerFileDialogs().Open = [&](QWidget*, const QString&, const QString&) { return toOpen; };

    TpgnVarEditorForm form(nullptr, &report);
    // a's text is still pending in the memo when Save is clicked, so a file holding a=stored shows
    // that Save took it first. Index 2 is a, after x and Cat.
    select(form, "a");
    type(form, QStringLiteral("stored"));
    QTest::mouseClick(form.Button(QStringLiteral("SaveB")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(saved + QStringLiteral(".qdc"))) << "the extension is added";
    TpgnVariables check;
    check.LoadFromFile(saved + QStringLiteral(".qdc"));
    EXPECT_EQ(entries(check).at(2), QStringLiteral("a=stored"));

    // Two files that exist but are not dictionaries, and one that does not exist. Each Load has to
    // show exactly one message and keep the working list; the missing file's message text is not
    // checked.
    const struct
    {
        const char* Name;
        QByteArray Content;
        const char* Message;
    } bad[] = {{"text.qdc", "not xml at all", "Invalid file format"},
               {"report.qdc", "<?xml version=\"1.0\"?><report><item Name=\"q\"/></report>", "Invalid file format"},
               {"missing.qdc", QByteArray(), nullptr}};
    const QStringList before = entries(form.Variables());
    for (const auto& b : bad) {
        toOpen = dir.filePath(QString::fromLatin1(b.Name));
        // An empty Content leaves the file unwritten, which is how missing.qdc stays absent.
        if (!b.Content.isEmpty()) {
            QFile f(toOpen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(b.Content);
        }
        shown.clear();
        QTest::mouseClick(form.Button(QStringLiteral("LoadB")), Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1) << b.Name;
        if (b.Message) {
            EXPECT_EQ(shown.front(), QString::fromLatin1(b.Message)) << b.Name;
        }
        EXPECT_EQ(entries(form.Variables()), before) << b.Name;
    }

    // A save that fails says so.
    const QString blocked = dir.filePath(QStringLiteral("no/such/folder/vars.qdc"));
    // The path lies inside folders that do not exist, so the file cannot be written, and the one
    // message is the only sign of that.
    pgnDesignerFileDialogs().Save = [&](QWidget*, const QString&, const QString&, const QString&, int&) { return blocked; };
    shown.clear();
    QTest::mouseClick(form.Button(QStringLiteral("SaveB")), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1);

    // A good file replaces the working list; Cancel leaves the report as it was.
    toOpen = saved + QStringLiteral(".qdc");
    report.Variables()->SetVariable(QStringLiteral("a"), QStringLiteral("1"));
    TpgnVarEditorForm second(nullptr, &report);
    // Clearing first means the a=stored seen afterwards can only have come from the file.
    second.Variables().Clear();
    QTest::mouseClick(second.Button(QStringLiteral("LoadB")), Qt::LeftButton);
    EXPECT_EQ(entries(second.Variables()).at(2), QStringLiteral("a=stored"));
    QTest::mouseClick(second.Button(QStringLiteral("CancelB")), Qt::LeftButton);
    EXPECT_EQ(second.result(), mrCancel);
    EXPECT_EQ(entries(*report.Variables()), original);
}

TEST_F(VarEditor, TheSlotRunsTheEditorOnTheReport)
{
    // The modal hook works the form: it adds one new category, then presses Ctrl+Return, and the
    // result that key sets becomes the dialog's answer.
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        auto* form = dynamic_cast<TpgnVarEditorForm*>(&Dialog);
        EXPECT_TRUE(form);
        if (!form)
            return mrCancel;
        form->NewCategoryBClick();
        QTest::keyClick(form, Qt::Key_Return, Qt::ControlModifier);
        return form->result();
    });
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnVarEditorForm"), &report));
    // Index 6 is just past the six fixture entries, so OK wrote the working list back to the
    // report.
    EXPECT_EQ(report.Variables()->IndexOf(QStringLiteral(" New Category1")), 6);
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnVarEditorForm"), nullptr));
}

TEST_F(VarEditor, Screenshot)
{
    TpgnVarEditorForm form(nullptr, &report);
    select(form, "a");
    form.show();
    testsupport::saveGrab(form, "variables_editor.png");
}
