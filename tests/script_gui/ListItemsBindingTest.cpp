// The items of list boxes and combo boxes as scripts reach them: Items, the control's own string
// list, and the list box's members that move TListBoxItem objects, checked against the Qt
// controls' own contents.

#include "tests/script_gui/GuiScriptTest.h"

#include "rtl/ObjectHandles.h"
#include "script/gui/kt_iformsrtti.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

// Dialog Form1 owns two list boxes, List1 and List2, and a combo box, Combo1. Only the form is
// registered, and scripts reach each control through it by its object name.
class ListItems : public GuiScriptTest
{
protected:
    // The names must be set before any compile, because scripts address the controls as
    // Form1.List1, Form1.List2 and Form1.Combo1.
    ListItems()
    {
        form.setObjectName("Form1");
        list.setObjectName("List1");
        other.setObjectName("List2");
        combo.setObjectName("Combo1");
    }
    void addObjects() override { script.AddForm(&form); }

    // Replaces a control's items; any widget that is not a QListWidget is treated as a QComboBox.
    static void fill(QWidget& W, const QStringList& Texts)
    {
        if (auto* l = qobject_cast<QListWidget*>(&W)) {
            l->clear();
            l->addItems(Texts);
        } else {
            auto& c = static_cast<QComboBox&>(W);
            c.clear();
            c.addItems(Texts);
        }
    }
    // The control's own items, comma-joined.
    static std::string items(const QWidget& W)
    {
        QStringList texts;
        if (auto* l = qobject_cast<const QListWidget*>(&W))
            for (int i = 0; i < l->count(); ++i)
                texts << l->item(i)->text();
        else
            for (int i = 0; i < static_cast<const QComboBox&>(W).count(); ++i)
                texts << static_cast<const QComboBox&>(W).itemText(i);
        return texts.join(u',').toStdString();
    }
    // A list item keeps its data under Qt::UserRole and a combo item as its item data; either way
    // the value is an rtl::Variant, which the tests compare with an object handle.
    static rtl::Variant dataAt(const QWidget& W, int Index)
    {
        const QVariant v = qobject_cast<const QListWidget*>(&W)
                               ? static_cast<const QListWidget&>(W).item(Index)->data(Qt::UserRole)
                               : static_cast<const QComboBox&>(W).itemData(Index);
        return v.value<rtl::Variant>();
    }

    // Declared before the controls, so the form exists when they take it as their parent. Members
    // are destroyed in reverse order, so the controls are gone before the form.
    QDialog form;
    QListWidget list{&form};
    QListWidget other{&form};
    QComboBox combo{&form};
};

// Every member of Items changes the control at once, on a list box and a combo box alike, and
// reading through Items reads the control's items. The controls start with b, c, a; %L is the
// control.
TEST_F(ListItems, EveryMemberOfItemsChangesTheControlAtOnce)
{
    struct Case
    {
        // Script statements in which %L stands for the control under test.
        const char* Statements;
        const char* Items;  // the Qt control's items afterwards
        const char* Result; // what Result reads afterwards
        // What outcome returns: Result's value, or "raised <class>: <message>".
        const char* Expected;
    };
    // Against b,c,a, Insert at index 3 appends, while Delete(3) and Insert(4) raise and leave the
    // control unchanged. The Assign row copies List2, which holds x,y.
    const Case cases[] = {
        {"%L.Items.Add('d')", "b,c,a,d", "IntToStr(%L.Items.Count) + IntToStr(%L.Count)", "44"},
        {"%L.Items.AddObject('d', Form1)", "b,c,a,d", "TObject(%L.Items.Objects[3]).ClassName", "TForm"},
        {"%L.Items.Insert(1, 'x')", "b,x,c,a", "%L.Items[1]", "x"},
        {"%L.Items.InsertObject(3, 'x', Form1)", "b,c,a,x", "TObject(%L.Items.Objects[3]).ClassName",
         "TForm"},
        {"%L.Items.Delete(0)", "c,a", "IntToStr(%L.Items.Count)", "2"},
        {"%L.Items.Clear", "", "IntToStr(%L.Items.Count) + IntToStr(%L.Count)", "00"},
        {"%L.Items.Text := 'x' + Chr(13) + Chr(10) + 'y'", "x,y", "%L.Items.CommaText", "x,y"},
        {"%L.Items.CommaText := 'p,q,r,s'", "p,q,r,s", "%L.Items.Text", "p\nq\nr\ns\n"},
        {"%L.Items[1] := 'C'", "b,C,a", "%L.Items.Strings[1]", "C"},
        {"%L.Items.Strings[2] := 'A'", "b,c,A", "%L.Items[2]", "A"},
        {"%L.Items.Move(0, 2)", "c,a,b", "%L.Items.CommaText", "c,a,b"},
        {"TStringList(%L.Items).Sort", "a,b,c", "%L.Items.CommaText", "a,b,c"},
        {"%L.Items.Objects[1] := Form1", "b,c,a", "TObject(%L.Items.Objects[1]).ClassName", "TForm"},
        {"%L.Items.Values['k'] := 'v'", "b,c,a,k=v", "%L.Items.Values['k']", "v"},
        {"%L.Items.Assign(Form1.List2.Items)", "x,y", "%L.Items.CommaText", "x,y"},
        {"%L.Items.Delete(3)", "b,c,a", "IntToStr(%L.Items.Count)",
         "raised EListError: List index out of bounds (3)"},
        {"%L.Items.Insert(4, 'x')", "b,c,a", "IntToStr(%L.Items.Count)",
         "raised EListError: List index out of bounds (4)"},
        {"%L.Items.IndexOf('a')", "b,c,a", "IntToStr(%L.Items.IndexOf('a'))", "2"},
    };
    const std::pair<QWidget*, const char*> controls[] = {{&list, "Form1.List1"}, {&combo, "Form1.Combo1"}};
    // Every case runs in both syntaxes against both controls. All three controls are refilled
    // before each run, so every case starts from b,c,a and x,y.
    for (const Case& c : cases)
        for (const char* syntax : kSyntaxes)
            for (const auto& [control, name] : controls) {
                fill(list, {"b", "c", "a"});
                fill(combo, {"b", "c", "a"});
                fill(other, {"x", "y"});
                // %L is replaced in the statements and in the result expression alike.
                const QString statements = QString::fromLatin1(c.Statements).replace("%L", name);
                const QString result = QString::fromLatin1(c.Result).replace("%L", name);
                // outcome shows what the script sees; the check below reads the widget, so a
                // change made only to a script-side copy would fail there.
                EXPECT_EQ(outcome(syntax, statements, result), c.Expected)
                    << syntax << ": " << statements.toStdString();
                EXPECT_EQ(items(*control), c.Items) << syntax << ": " << statements.toStdString();
            }
}

// An object in Items is the item's data, which TListBoxItem.Data reads too.
TEST_F(ListItems, AnObjectInItemsIsTheItemsData)
{
    // Objects[1] := Form1 stores the form as the data of item 1. ListItems[1].Data must read the
    // same object, and the Qt item must hold the form's handle.
    fill(list, {"b", "c", "a"});
    run(R"(begin
  Form1.List1.Items.Objects[1] := Form1;
  Same := Form1.List1.ListItems[1].Data = Form1;
end.)",
        "var Same: Boolean;");
    EXPECT_EQ(text("Same"), "True");
    EXPECT_EQ(dataAt(list, 1).toInt(), rtl::ObjectHandles::handleOf(&form));
}

// Items is one object per control that follows the control, whatever changes it.
TEST_F(ListItems, ItemsIsOneLiveViewOfTheControl)
{
    // A and B come from two reads of Items. A rename through ListItems[0] and a Clear on the
    // control must both show through A.
    fill(list, {"b", "c", "a"});
    run(R"(begin
  A := Form1.List1.Items;
  B := Form1.List1.Items;
  Same := A = B;
  Form1.List1.ListItems[0].Text := 'Z';
  First := A[0];
  Form1.List1.Clear;
  Count := A.Count;
end.)",
        "var A, B: TStrings; Same: Boolean; First: String; Count: Integer;");
    EXPECT_EQ(text("Same"), "True");
    EXPECT_EQ(text("First"), "Z");
    EXPECT_EQ(text("Count"), "0");
}

// Assigning a whole list keeps working: only the lines that differ change, so a selected line
// left alone stays selected, and the lines' objects come along.
TEST_F(ListItems, AssigningAWholeListChangesOnlyTheLinesThatDiffer)
{
    for (const char* syntax : kSyntaxes) {
        fill(list, {"b", "c", "a"});
        fill(combo, {"b", "c", "a"});
        list.setCurrentRow(2);
        combo.setCurrentIndex(2);
        EXPECT_EQ(
            outcome(syntax,
                    "L := TStringList.Create; L.Add('b'); L.AddObject('X', Form1); L.Add('a'); L.Add(''); "
                    "Form1.List1.Items := L; Form1.Combo1.Items := L",
                    "IntToStr(Form1.List1.ItemIndex) + IntToStr(Form1.Combo1.ItemIndex)", {"L: TStringList"}),
            "22")
            << syntax;
        EXPECT_EQ(items(list), "b,X,a,");
        EXPECT_EQ(items(combo), "b,X,a,");
        EXPECT_EQ(dataAt(list, 1).toInt(), rtl::ObjectHandles::handleOf(&form));
        EXPECT_EQ(dataAt(combo, 1).toInt(), rtl::ObjectHandles::handleOf(&form));
    }
}

// Items handed to a member that fills a string list fill the control.
TEST_F(ListItems, ItemsHandedToAMemberThatFillsAListFillTheControl)
{
    // The ini file lives in a temporary directory that is removed when dir goes out of scope; its
    // path is written into the script text.
    QTemporaryDir dir;
    fill(list, {"old"});
    run(QStringLiteral(R"(begin
  Ini := TMemIniFile.Create('%1');
  Ini.WriteString('North', 'k', '1');
  Ini.WriteString('South', 'k', '2');
  Ini.ReadSections(Form1.Combo1.Items);
  L := TStringList.Create;
  L.Add('a');
  L.Add('b');
  Ini.WriteTStrings('S', L);
  Back := Ini.ReadTStrings('S', Form1.List1.Items, False);
  Ini.Free;
  L.Free;
end.)")
            .arg(dir.filePath("s.ini")),
        "var Ini: TMemIniFile; L: TStringList; Back: String;");
    // The combo starts empty, and ReadSections fills it with the two section names.
    EXPECT_EQ(items(combo), "North,South");
    // Called with False, ReadTStrings adds a and b after "old" instead of replacing it, and Back
    // holds the resulting text.
    EXPECT_EQ(items(list), "old,a,b");
    EXPECT_EQ(text("Back"), "old\na\nb\n");
}

// Items of a control that is gone raise; a freed Items is made anew on the next read.
TEST_F(ListItems, ItemsOfAControlThatIsGoneRaise)
{
    fill(list, {"b", "c", "a"});
    // Clone(nil) makes a second list box. Once it is freed, its Items still exists but raises on
    // use.
    EXPECT_EQ(outcome("PascalScript", "C := TListBox(Form1.List1.Clone(nil)); L := C.Items; C.Free",
                      "L.Count", {"C: TListBox", "L: TStrings"}),
              "raised EInvalidHandle: The owner of this list no longer exists");
    // Freeing the Items object leaves the control working: the next read of Items returns a new
    // object, and Add on it reaches the widget.
    EXPECT_EQ(outcome("PascalScript", "L := Form1.List1.Items; L.Free; Form1.List1.Items.Add('d')",
                      "IntToStr(Form1.List1.Items.Count)", {"L: TStrings"}),
              "4");
    EXPECT_EQ(items(list), "b,c,a,d");
}

// The list box's members that take TListBoxItem objects move the items within the list, into it
// and out of it. List1 starts with a, b, c, d and List2 with x, y.
TEST_F(ListItems, ListBoxMembersMoveItemsInOutAndAcross)
{
    struct Case
    {
        const char* Statements;
        const char* Result;
        const char* Expected;
        const char* List1;
        const char* List2;
    };
    // DragChange moves the first item to the second item's place. RemoveObject leaves an item with
    // Index -1, and AddObject appends it again. Removing an item of another list changes nothing.
    // Moving an item already in List1 to index 4 raises while a List2 item appends there, and
    // index 5 always raises. Data travels with a moved item.
    const Case cases[] = {
        {"R := Form1.List1.DragChange(Form1.List1.ItemByIndex(0), Form1.List1.ItemByIndex(2))", "R", "True",
         "b,c,a,d", "x,y"},
        {"I := Form1.List1.ItemByIndex(3); R := Form1.List1.DragChange(I, Form1.List1.ItemByIndex(1))",
         "IntToStr(I.Index) + I.Text", "1d", "a,d,b,c", "x,y"},
        {"R := Form1.List1.DragChange(Form1.List2.ItemByIndex(0), Form1.List1.ItemByIndex(1))", "R",
         "raised EInvalidHandle: The TListBoxItem is not in this list", "a,b,c,d", "x,y"},
        {"Form1.List1.Exchange(Form1.List1.ItemByIndex(0), Form1.List1.ItemByIndex(3))", "'ok'", "ok",
         "d,b,c,a", "x,y"},
        {"Form1.List1.Exchange(Form1.List1.ItemByIndex(0), Form1.List2.ItemByIndex(1))", "'ok'",
         "raised EInvalidHandle: The TListBoxItem is not in this list", "a,b,c,d", "x,y"},
        {"I := Form1.List1.ItemByIndex(1); Form1.List1.RemoveObject(I)", "I.Text + IntToStr(I.Index)", "b-1",
         "a,c,d", "x,y"},
        {"I := Form1.List1.ItemByIndex(0); Form1.List1.RemoveObject(I); I.Text := 'A'; "
         "Form1.List1.AddObject(I)",
         "I.Text + IntToStr(I.Index)", "A3", "b,c,d,A", "x,y"},
        {"Form1.List1.RemoveObject(Form1.List2.ItemByIndex(0))", "'ok'", "ok", "a,b,c,d", "x,y"},
        {"Form1.List1.AddObject(Form1.List1.ItemByIndex(1))", "'ok'", "ok", "a,c,d,b", "x,y"},
        {"I := Form1.List2.ItemByIndex(1); Form1.List1.AddObject(I)", "IntToStr(I.Index)", "4", "a,b,c,d,y",
         "x"},
        {"I := Form1.List1.ItemByIndex(3); Form1.List1.InsertObject(0, I)", "IntToStr(I.Index)", "0",
         "d,a,b,c", "x,y"},
        {"Form1.List1.InsertObject(1, Form1.List2.ItemByIndex(0))", "'ok'", "ok", "a,x,b,c,d", "y"},
        {"Form1.List1.InsertObject(4, Form1.List2.ItemByIndex(0))", "'ok'", "ok", "a,b,c,d,x", "y"},
        {"Form1.List1.InsertObject(4, Form1.List1.ItemByIndex(0))", "'ok'",
         "raised EListError: List index out of bounds (4)", "a,b,c,d", "x,y"},
        {"Form1.List1.InsertObject(5, Form1.List2.ItemByIndex(0))", "'ok'",
         "raised EListError: List index out of bounds (5)", "a,b,c,d", "x,y"},
        {"I := Form1.List2.ItemByIndex(0); I.Data := 7; Form1.List1.AddObject(I)",
         "IntToStr(Form1.List1.ListItems[4].Data)", "7", "a,b,c,d,x", "y"},
    };
    for (const Case& c : cases)
        for (const char* syntax : kSyntaxes) {
            fill(list, {"a", "b", "c", "d"});
            fill(other, {"x", "y"});
            EXPECT_EQ(outcome(syntax, QString::fromLatin1(c.Statements), QString::fromLatin1(c.Result),
                              {"I: TListBoxItem", "R: Boolean"}),
                      c.Expected)
                << syntax << ": " << c.Statements;
            EXPECT_EQ(items(list), c.List1) << syntax << ": " << c.Statements;
            // Checked on both sides, so an item moved across must leave List2 as well as appear in
            // List1.
            EXPECT_EQ(items(other), c.List2) << syntax << ": " << c.Statements;
        }
}

// Moving the current item keeps it current.
TEST_F(ListItems, AMovedItemStaysCurrent)
{
    // List row 0 ("a") and combo index 3 ("d") start current. Move(0, 2) puts "a" at 2 and Move(3,
    // 1) puts "d" at 1, and the current item must follow to those positions.
    fill(list, {"a", "b", "c", "d"});
    fill(combo, {"a", "b", "c", "d"});
    list.setCurrentRow(0);
    combo.setCurrentIndex(3);
    run(R"(begin
  Form1.List1.Items.Move(0, 2);
  Form1.Combo1.Items.Move(3, 1);
end.)");
    EXPECT_EQ(list.currentItem()->text(), "a");
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(combo.currentText(), "d");
    EXPECT_EQ(combo.currentIndex(), 1);
}

} // namespace
