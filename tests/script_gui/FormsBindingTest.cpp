// Qt widgets as the scripts' forms and controls: the names scripts know them by, their Qt
// properties, methods, events and modal showing, through compiled PascalScript.

#include "tests/script_gui/GuiScriptTest.h"

#include "platform/ModalDialog.h"
#include "script/gui/kt_iformsrtti.h"
#include "tests/support/HangGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// Fixture for the whole file: a dialog named Form1 holding eight common widgets, each a member
// with the form as parent. It gives a new set for every test, so no case sees another's changes to
// text, geometry or tab order.
class Forms : public GuiScriptTest
{
protected:
    // The object names are the names scripts reach the widgets by, as in Form1.Button1; without
    // them the script could not find the children under the form.
    Forms()
    {
        form.setObjectName("Form1");
        const std::pair<QWidget*, const char*> named[] = {
            {&button, "Button1"},  {&edit, "Edit1"},      {&memo, "Memo1"},       {&list, "ListBox1"},
            {&combo, "ComboBox1"}, {&check, "CheckBox1"}, {&slider, "TrackBar1"}, {&label, "Label1"}};
        for (const auto& [w, name] : named)
            w->setObjectName(name);
        // Three items, which later cases rely on: Count reads 3, ItemIndex 1 selects "b", and the
        // comma text reads "a,b,C" after item 2 is renamed.
        list.addItems({"a", "b", "c"});
        // These two items are replaced by the script in EditsMemosAndListsServeTheirMembers, so
        // only the count after that replacement is checked.
        combo.addItems({"x", "y"});
    }
    // Only the form is registered; the script reaches each child through the form by its object
    // name.
    void addObjects() override { script.AddForm(&form); }

    // The form is declared before the widgets because members are built in declaration order and
    // each widget's initializer takes &form as its parent. They are destroyed in reverse order, so
    // each child is gone, and has left its parent, before the form itself is destroyed.
    QDialog form;
    QPushButton button{&form};
    QLineEdit edit{&form};
    QPlainTextEdit memo{&form};
    QListWidget list{&form};
    QComboBox combo{&form};
    QCheckBox check{&form};
    QSlider slider{&form};
    QLabel label{&form};
};

// Every widget reads as the mapped class name nearest to its Qt class; the is operator follows
// that mapped class tree, so a plain-text memo counts as a TScrollBox.
TEST_F(Forms, QtObjectsGoByTheirNearestMappedName)
{
    // The C++ helper gives the same name a script's ClassName reads, for a control and for the
    // form alike.
    EXPECT_EQ(ktFormsClassName(&button), QStringLiteral("TButton"));
    EXPECT_EQ(ktFormsClassName(&form), QStringLiteral("TForm"));
    // Expression, its value as text.
    const std::pair<const char*, const char*> cases[] = {
        {"Form1.Button1.ClassName", "TButton"},
        {"Form1.Edit1.ClassName", "TEdit"},
        {"Form1.Memo1.ClassName", "TMemo"},
        {"Form1.ListBox1.ClassName", "TListBox"},
        {"Form1.ComboBox1.ClassName", "TComboBox"},
        {"Form1.CheckBox1.ClassName", "TCheckBox"},
        {"Form1.TrackBar1.ClassName", "TTrackBar"},
        {"Form1.Label1.ClassName", "TLabel"},
        {"Form1.ClassName", "TForm"},
        {"Form1.Button1 is TCustomButton", "True"},
        {"Form1.Button1 is TControl", "True"},
        {"Form1.Memo1 is TScrollBox", "True"},
        {"Form1.Button1 is TEdit", "False"},
        {"Form1 is TForm", "True"},
    };
    // Each expression runs as a script of its own that stores it in a Variant; text() reads
    // Booleans back as True or False.
    for (const auto& [expr, expected] : cases) {
        run(QStringLiteral("begin V := %1; end.").arg(QLatin1String(expr)), "var V: Variant;");
        EXPECT_EQ(text("V"), expected) << expr;
    }
}

TEST_F(Forms, PublishedPropertiesAreTheQtPropertiesWithoutRegardToCase)
{
    // The names are matched to Qt properties without regard to case (maxlength, TEXT). Caption
    // reaches a button's text and, on the form, the window title; Left reaches the left edge of
    // the geometry.
    run(R"(begin
  Form1.Edit1.Text := 'abc';
  Form1.Edit1.maxlength := 10;
  Form1.Button1.Caption := 'Go';
  Form1.Caption := 'Dialog';
  Form1.Button1.Left := 7;
  Form1.Button1.Width := 60;
  Form1.CheckBox1.Checked := True;
  Form1.TrackBar1.Maximum := 50;
  Form1.TrackBar1.Value := 20;
  Form1.Label1.Enabled := False;
  S := Form1.Edit1.TEXT + '/' + Form1.Button1.Text + '/' + IntToStr(Form1.TrackBar1.Value);
end.)",
        "var S: String;");
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_EQ(edit.maxLength(), 10);
    EXPECT_EQ(button.text(), "Go");
    EXPECT_EQ(form.windowTitle(), "Dialog");
    EXPECT_EQ(button.geometry().left(), 7);
    EXPECT_EQ(button.width(), 60);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(slider.value(), 20);
    EXPECT_FALSE(label.isEnabled());
    EXPECT_EQ(text("S"), "abc/Go/20");
}

TEST_F(Forms, EditsMemosAndListsServeTheirMembers)
{
    // The memo text is set from C++, so the selection read by the script is worked out from it:
    // SelStart 6 and SelLength 5 over "hello world" give "world".
    memo.setPlainText("hello world");
    // Worked results: the edit's SelStart 1 and SelLength 3 over "abcdef" give "bcd". The lines
    // "p" and "q" written into L and copied to the combo leave it with two items, with ItemIndex 1
    // on "q". ListItems[5] on a three-item list raises, and the except block catches the message.
    run(R"(procedure Clicked(Sender: TObject);
begin
end;

begin
  Form1.Memo1.SelStart := 6;
  Form1.Memo1.SelLength := 5;
  MemoSel := Form1.Memo1.SelText;
  Form1.Edit1.Text := 'abcdef';
  Form1.Edit1.SelStart := 1;
  Form1.Edit1.SelLength := 3;
  EditSel := Form1.Edit1.SelText;
  Count := Form1.ListBox1.Count;
  Form1.ListBox1.ItemIndex := 1;
  Second := Form1.ListBox1.Selected.Text;
  Form1.ListBox1.ListItems[2].Text := 'C';
  L := Form1.ListBox1.Items;
  Texts := L.CommaText;
  L.Text := 'p' + #13#10 + 'q';
  Form1.ComboBox1.Items := L;
  Form1.ComboBox1.ItemIndex := 1;
  try
    Form1.ListBox1.ListItems[5].Text := 'x';
  except
    Err := ExceptionMessage;
  end;
  Form1.Memo1.SetFocus;
  Form1.ListBox1.OnClick := 'Clicked';
end.)",
        "var MemoSel, EditSel, Second, Texts, Err: String; Count: Integer; L: TStrings;");
    EXPECT_EQ(text("MemoSel"), "world");
    EXPECT_EQ(text("EditSel"), "bcd");
    EXPECT_EQ(text("Count"), "3");
    EXPECT_EQ(text("Second"), "b");
    EXPECT_EQ(text("Texts"), "a,b,C");
    EXPECT_EQ(text("Err"), "List index out of bounds (5)");
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("q"));
}

// Beside its selection members, a memo's properties are its Qt properties, read and written.
TEST_F(Forms, AMemoReadsAndWritesItsQtProperties)
{
    // The text is "first" followed by #10, so index 6 is the start of "second" and a selection of
    // length 3 reads "sec". ReadOnly is the QPlainTextEdit property, written and read back.
    run(R"(begin
  Form1.Memo1.PlainText := 'first' + #10 + 'second';
  Form1.Memo1.ReadOnly := True;
  Form1.Memo1.SelStart := 6;
  Form1.Memo1.SelLength := 3;
  T := Form1.Memo1.PlainText;
  RO := Form1.Memo1.ReadOnly;
  Sel := Form1.Memo1.SelText;
end.)",
        "var T, Sel: String; RO: Boolean;");
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(text("T"), "first\nsecond");
    EXPECT_EQ(text("RO"), "True");
    EXPECT_EQ(text("Sel"), "sec");
}

TEST_F(Forms, AClickRunsTheProcedureAndModalResultEndsShowModal)
{
    // The hook plays the person: it clicks the button, whose handler sets the form's result.
    platform::ScopedModalDialogHook hook([this](QDialog& Dialog) {
        // The click runs synchronously inside the hook. The handler sets ModalResult to mrOk, and
        // the hook returns the dialog's result in place of a real modal loop.
        button.click();
        return Dialog.result();
    });
    // The form is shown before the script runs, so ShowModal goes through the hook.
    form.show();
    run(R"(procedure OkClick(Sender: TObject);
begin
  Clicks := Clicks + 1;
  LastSender := TButton(Sender).Caption;
  Form1.ModalResult := mrOk;
end;

begin
  Form1.Button1.Caption := 'OK';
  Form1.Button1.OnClick := 'OkClick';
  R := Form1.ShowModal;
  B1 := Form1.Button1.BoundsRect;
  B2 := Form1.Button1.BoundsRect;
  Distinct := B1 <> B2;
  Same := (B1.Left = B2.Left) and (B1.Bottom = B2.Bottom);
  Application.ProcessMessages;
end.)",
        "var Clicks, R: Integer; LastSender: String; B1, B2: TktRectF; Distinct, Same: Boolean;");
    // R reads 1, the result the handler left on the dialog.
    EXPECT_EQ(text("R"), "1");
    EXPECT_EQ(text("Clicks"), "1");
    EXPECT_EQ(text("LastSender"), "OK");
    // Distinct is True while Same is True: the two BoundsRect reads give two separate records with
    // equal fields.
    EXPECT_EQ(text("Distinct"), "True");
    EXPECT_EQ(text("Same"), "True");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(Forms, CloseQueryAsksTheHandlerWithoutClosing)
{
    form.show();
    // CloseQuery only asks OnCloseQuery for its CanClose and returns that value. The form stays
    // visible whichever answer the handler gives.
    run(R"(procedure Query(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := Allow;
end;

begin
  Form1.OnCloseQuery := 'Query';
  Allow := False;
  A := Form1.CloseQuery;
  Allow := True;
  B := Form1.CloseQuery;
end.)",
        "var Allow, A, B: Boolean;");
    EXPECT_EQ(text("A"), "False");
    EXPECT_EQ(text("B"), "True");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Forms, AScriptMakesAFormOfItsOwnThatGoesWithTheScript)
{
    // A form made by CreateNew(nil) is a QDialog the script owns; the Variant Kept carries its
    // handle out of the script for the checks below.
    run(R"(begin
  F := TForm.CreateNew(nil);
  F.Caption := 'Made';
  F.SetBounds(10, 20, 200, 100);
  N := F.ClassName;
  W := F.Width;
  Kept := F;
end.)",
        "var F: TForm; N: String; W: Integer; Kept: Variant;");
    EXPECT_EQ(text("N"), "TForm");
    EXPECT_EQ(text("W"), "200");
    const TktInstance handle = value("Kept").toInt();
    auto* made = qobject_cast<QDialog*>(rtl::ObjectHandles::qobject(handle));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->windowTitle(), "Made");
    // Clearing the script frees the form it made, so its handle stops being live.
    script.Clear();
    EXPECT_FALSE(rtl::ObjectHandles::isLive(handle));
}

// The script's objects and its forms share one list: freeing an object searches past the forms
// made after it.
TEST_F(Forms, AnObjectMadeBeforeAFormIsFreedPastTheForm)
{
    // L is made before F, so freeing L has to find it behind the form in the script's one shared
    // list of objects and forms.
    run(R"(begin
  L := TStringList.Create;
  F := TForm.CreateNew(nil);
  KeptL := L;
  KeptF := F;
  L.Free;
end.)",
        "var L: TStringList; F: TForm; KeptL, KeptF: Variant;");
    EXPECT_FALSE(rtl::ObjectHandles::isLive(value("KeptL").toInt()));
    const TktInstance form = value("KeptF").toInt();
    EXPECT_TRUE(rtl::ObjectHandles::isLive(form));
    // The form outlives the freed list until the script is cleared.
    script.Clear();
    EXPECT_FALSE(rtl::ObjectHandles::isLive(form));
}

// A control class's Create makes its Qt widget, the script's until a parent takes it in; a
// data module is a plain component.
TEST_F(Forms, ControlsAndDataModulesAScriptCreatesByClass)
{
    const struct
    {
        const char* Statements;
        const char* Result;
        const char* Expected;
    } cases[] = {
        {"B := TButton.Create(Form1); B.Parent := Form1; B.Caption := 'New'", "B.ClassName + B.Parent.Name + B.Caption",
         "TButtonForm1New"},
        {"C := TEdit.Create(nil)", "C.ClassName", "TEdit"},
        {"C := TMemo.Create(nil)", "C.ClassName", "TMemo"},
        {"C := TListBox.Create(nil)", "C.ClassName", "TListBox"},
        {"C := TComboBox.Create(nil)", "C.ClassName", "TComboBox"},
        {"C := TCheckBox.Create(nil)", "C.ClassName", "TCheckBox"},
        {"C := TRadioButton.Create(nil)", "C.ClassName", "TRadioButton"},
        {"C := TLabel.Create(nil)", "C.ClassName", "TLabel"},
        {"C := TPanel.Create(nil)", "C.ClassName", "TPanel"},
        {"C := TGroupBox.Create(nil)", "C.ClassName", "TGroupBox"},
        {"C := TSpeedButton.Create(nil)", "C.ClassName", "TSpeedButton"},
        {"C := TProgressBar.Create(nil)", "C.ClassName", "TProgressBar"},
        {"T := TTrackBar.Create(nil)", "T.ClassName + IntToStr(T.Orientation)", "TTrackBar1"},
        {"S := TScrollBar.Create(nil)", "S.ClassName + IntToStr(S.Orientation)", "TScrollBar1"},
        {"C := TArcDial.Create(nil)", "C.ClassName", "TArcDial"},
        {"C := TScrollBox.Create(nil)", "C.ClassName", "TScrollBox"},
        {"C := TStatusBar.Create(nil)", "C.ClassName", "TStatusBar"},
        {"C := TToolBar.Create(nil)", "C.ClassName", "TToolBar"},
        {"C := TSplitter.Create(nil)", "C.ClassName", "TSplitter"},
        {"C := TControl.Create(nil)", "C.ClassName", "TControl"},
        {"F := TForm.Create(nil)", "F.ClassName", "TForm"},
        {"D := TDataModule.Create(nil); D.Name := 'Data1'", "D.ClassName + D.Name", "TDataModuleData1"},
        // A chart is a control to scripts but a component of the chart library: its owner takes it.
        {"D := TDataModule.Create(nil); Ch := TChart.Create(D)", "Ch.ClassName + Ch.Owner.ClassName",
         "TChartTDataModule"},
        // A class without a Qt class of its own makes the nearest control under its own name.
        {"C := TSwitch.Create(nil)", "C.ClassName", "TSwitch"},
        {"C := TCustomEdit.Create(nil)", "C.ClassName", "TCustomEdit"},
        // A style look-up changes nothing on Qt, but reads back as the text written.
        {"B := TButton.Create(nil)", "'[' + B.StyleLookup + ']'", "[]"},
        {"Form1.Button1.StyleLookup := 'buttonstyle'", "Form1.Button1.StyleLookup", "buttonstyle"},
    };
    // Every row runs in both script syntaxes, with the same variable declarations for each.
    for (const char* syntax : kSyntaxes)
        for (const auto& c : cases)
            EXPECT_EQ(outcome(syntax, QLatin1String(c.Statements), QLatin1String(c.Result),
                              {"B: TButton", "C: TControl", "D: TDataModule", "T: TTrackBar", "S: TScrollBar", "F: TForm",
                               "Ch: TChart"}),
                      c.Expected)
                << syntax << ": " << c.Statements;

    // Parented, the button is the form's; the edit left without a parent goes with the script.
    run("begin B := TButton.Create(nil); B.Parent := Form1; E := TEdit.Create(Form1); KeptB := B; KeptE := E; end.",
        "var B: TButton; E: TEdit; KeptB, KeptE: Variant;");
    const TktInstance made = value("KeptB").toInt(), loose = value("KeptE").toInt();
    auto* newButton = qobject_cast<QPushButton*>(rtl::ObjectHandles::qobject(made));
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->parentWidget(), &form);
    EXPECT_TRUE(rtl::ObjectHandles::isLive(loose));
    // After Clear the parented button is still live, because it is the form's; the edit with an
    // owner but no parent went with the script.
    script.Clear();
    EXPECT_TRUE(rtl::ObjectHandles::isLive(made));
    EXPECT_FALSE(rtl::ObjectHandles::isLive(loose));
    delete newButton;
}

// Absolute positions are in the control's form, as on the scripts' platform: the form's
// ClientToScreen takes them on to the screen.
TEST_F(Forms, AbsolutePositionsAreInTheForm)
{
    // Worked numbers with P = (15, 25) and the button at (10, 20): AbsoluteToLocal subtracts the
    // button origin, giving 5,5. LocalToAbsolute adds it, giving 25,45. ClientToScreen then adds
    // the form's client origin (100, 100), giving 125,145. The matrix translation is 10,20, and
    // its inverse is -10,-20.
    form.setGeometry(100, 100, 400, 300);
    button.setGeometry(10, 20, 80, 30);
    const std::pair<const char*, const char*> cases[] = {
        {"Q := Form1.Button1.AbsoluteToLocal(P)", "FloatToStr(Q.pX) + ',' + FloatToStr(Q.pY)"},
        {"Q := Form1.Button1.LocalToAbsolute(P)", "FloatToStr(Q.pX) + ',' + FloatToStr(Q.pY)"},
        {"Q := Form1.ClientToScreen(Form1.Button1.LocalToAbsolute(P))", "FloatToStr(Q.pX) + ',' + FloatToStr(Q.pY)"},
        {"R := Form1.Button1.AbsoluteRect",
         "FloatToStr(R.Left) + ',' + FloatToStr(R.Top) + ',' + FloatToStr(R.Right) + ',' + FloatToStr(R.Bottom)"},
        {"M := Form1.Button1.AbsoluteMatrix", "FloatToStr(M.m31) + ',' + FloatToStr(M.m32)"},
        {"M := Form1.Button1.InvertAbsoluteMatrix", "FloatToStr(M.m31) + ',' + FloatToStr(M.m32)"},
        {"Q := P", "BoolToStr(Form1.Button1.PointInObject(15, 25)) + BoolToStr(Form1.Button1.PointInObject(5, 5))"},
    };
    // The last entry joins two BoolToStr results: True reads "-1" for (15, 25) inside the button's
    // rectangle, and False reads "0" for (5, 5) outside it.
    const char* expected[] = {"5,5", "25,45", "125,145", "10,20,90,50", "10,20", "-10,-20", "-10"};
    for (const char* syntax : kSyntaxes)
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(outcome(syntax, QStringLiteral("P := TktPointF.Create; P.pX := 15; P.pY := 25; %1")
                                          .arg(QLatin1String(cases[i].first)),
                              QLatin1String(cases[i].second), {"P: TktPointF", "Q: TktPointF", "R: TktRectF", "M: TktMatrix"}),
                      expected[i])
                << syntax << ": " << cases[i].first;
}

// Whatever numbers a script gives, positions and sizes reach Qt within its widget limits (Qt adds
// them up in ints); fractions round halves to even.
TEST_F(Forms, BoundsBeyondQtsLimitsAreClamped)
{
    // Worked cases against M: a width of 2147483647 becomes M, a negative width or height becomes
    // 0, and -1e30 becomes -M. The fraction 0.5 rounds to 0 and 2.5 rounds to 2, halves going to
    // even. The last row also passes the huge rectangle to InvalidateRect.
    constexpr int M = QWIDGETSIZE_MAX;
    const struct
    {
        const char* statement;
        QWidget* widget;
        QRect expected;
    } cases[] = {
        {"Form1.SetBounds(1, 7, 3, 2147483647)", &form, QRect(1, 7, 3, M)},
        {"Form1.SetBounds(-2147483647, 2147483647, -5, 8)", &form, QRect(-M, M, 0, 8)},
        {"Form1.Width := 2147483647", &form, QRect(10, 20, M, 40)},
        {"Form1.Left := -2147483647", &form, QRect(-M, 20, 30, 40)},
        {"Form1.Button1.SetBounds(-1e30, 0.5, 1e30, 2.5)", &button, QRect(-M, 0, M, 2)},
        {"Form1.Button1.Left := 2147483647", &button, QRect(M, 20, 30, 40)},
        {"Form1.Button1.Top := -2147483647", &button, QRect(10, -M, 30, 40)},
        {"Form1.Button1.Height := -2147483647", &button, QRect(10, 20, 30, 0)},
        {"R := Form1.Button1.BoundsRect; R.Left := -3e38; R.Right := 3e38; Form1.Button1.BoundsRect := R;"
         " Form1.Button1.InvalidateRect(R)",
         &button, QRect(-M, 20, M, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // Both widgets start each case from the same geometry, so the sides a statement leaves
        // alone read back as 10, 20, 30 or 40.
        form.setGeometry(10, 20, 30, 40);
        button.setGeometry(10, 20, 30, 40);
        run(QStringLiteral("begin %1; end.").arg(QLatin1String(c.statement)), "var R: TktRectF;");
        EXPECT_EQ(c.widget->geometry(), c.expected);
    }
}

// TabOrder is a control's place in the focus chain among its siblings; the Tab key follows it.
TEST_F(Forms, TabOrderReadsAndWritesThePlaceInTheFocusChain)
{
    const struct
    {
        const char* Statements;
        const char* Result;
        const char* Expected;
    } cases[] = {
        {"", "IntToStr(Form1.Button1.TabOrder) + IntToStr(Form1.Edit1.TabOrder) + IntToStr(Form1.TrackBar1.TabOrder)",
         "016"},
        {"Form1.Edit1.TabOrder := 0", "IntToStr(Form1.Edit1.TabOrder) + IntToStr(Form1.Button1.TabOrder)", "01"},
        // Past either end: the first or the last place.
        {"Form1.Button1.TabOrder := 99", "IntToStr(Form1.Button1.TabOrder) + IntToStr(Form1.TrackBar1.TabOrder)",
         "65"},
        {"Form1.TrackBar1.TabOrder := -5", "IntToStr(Form1.TrackBar1.TabOrder) + IntToStr(Form1.Button1.TabOrder)",
         "01"},
        // A label takes no focus: Tab passes it by.
        {"Form1.Label1.TabOrder := 0", "IntToStr(Form1.Label1.TabOrder) + IntToStr(Form1.Button1.TabOrder)", "-10"},
    };
    for (const char* syntax : kSyntaxes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + ": " + c.Statements);
            // Back to the order of creation (Qt moves no widget after another while the window,
            // first in the chain, takes no focus).
            form.setFocusPolicy(Qt::TabFocus);
            QWidget* const chain[] = {&form, &button, &edit, &memo, &list, &combo, &check, &slider};
            // QWidget::setTabOrder(a, b) puts b straight after a, so walking the array pairwise
            // rebuilds the whole chain in creation order.
            for (std::size_t i = 1; i < std::size(chain); ++i)
                QWidget::setTabOrder(chain[i - 1], chain[i]);
            form.setFocusPolicy(Qt::NoFocus);
            EXPECT_EQ(outcome(syntax, QLatin1String(c.Statements), QLatin1String(c.Result)), c.Expected);
        }

    // Memo1 first and CheckBox1 second puts the check box straight after the memo in the chain,
    // which the Tab key below has to follow.
    run("begin Form1.Memo1.TabOrder := 0; Form1.CheckBox1.TabOrder := 1; end.");
    form.show();
    form.activateWindow();
    // The key press only moves focus once the window is active; the wait is bounded so a window
    // that never activates fails instead of hanging.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kHangGuardMs));
    // Without this a QPlainTextEdit takes Tab as text rather than moving focus.
    memo.setTabChangesFocus(true);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &check);
}

TEST_F(Forms, FilterCharKeepsTypedCharactersToItsSet)
{
    for (const char* syntax : kSyntaxes) {
        SCOPED_TRACE(syntax);
        // The edit is cleared for each syntax because the typed text would otherwise carry over
        // from the run before.
        edit.clear();
        EXPECT_EQ(outcome(syntax, "Form1.Edit1.FilterChar := '0123456789'", "Form1.Edit1.FilterChar"), "0123456789");
        // Only digits in the set get through, so typing "a1-b2" leaves "12".
        QTest::keyClicks(&edit, "a1-b2");
        EXPECT_EQ(edit.text(), "12");
        // What the program sets is not filtered, and does not keep the set from being typed.
        EXPECT_EQ(outcome(syntax, "Form1.Edit1.Text := 'x'", "Form1.Edit1.Text"), "x");
        QTest::keyClicks(&edit, "3y");
        EXPECT_EQ(edit.text(), "x3");
        // An empty set removes the filter altogether: "z" then types through, and the edit is left
        // with no validator.
        EXPECT_EQ(outcome(syntax, "Form1.Edit1.FilterChar := ''", "Form1.Edit1.FilterChar"), "");
        QTest::keyClicks(&edit, "z");
        EXPECT_EQ(edit.text(), "x3z");
        EXPECT_EQ(edit.validator(), nullptr);
    }
}

// OnDestroy runs once, with the form still whole, whichever way the form goes: Free, Release, or
// its host deleting it.
TEST_F(Forms, OnDestroyRunsWhenAFormOrControlIsFreed)
{
    const char* const pascal = R"(procedure Gone(Sender: TObject);
begin
  Log := Log + 'gone ' + TControl(Sender).Caption + ' ' + Sender.ClassName + ';';
end;
begin
  F := TForm.CreateNew(nil);
  F.Caption := 'F1';
  F.OnDestroy := 'Gone';
  F.Free;
  G := TForm.CreateNew(nil);
  G.Caption := 'F2';
  G.OnDestroy := 'Gone';
  G.Release;
end.)";
    const char* const cpp = R"(string Log; TForm F, G;
void Gone(TObject Sender) { Log = Log + "gone " + TControl(Sender).Caption + " " + Sender.ClassName + ";"; }
{
  F = TForm.CreateNew(nil);
  F.Caption = "F1";
  F.OnDestroy = "Gone";
  F.Free;
  G = TForm.CreateNew(nil);
  G.Caption = "F2";
  G.OnDestroy = "Gone";
  G.Release;
})";
    // The whole program text differs between the two syntaxes, so the script is built here line by
    // line rather than through outcome().
    for (const auto& [syntax, text] : {std::pair{"PascalScript", pascal}, std::pair{"C++Script", cpp}}) {
        SCOPED_TRACE(syntax);
        script.Clear();
        // Clear empties the script, so Form1 is registered again before compiling.
        addObjects();
        script.SetSyntaxType(QLatin1String(syntax));
        script.Lines().SetText(QString::fromLatin1(text));
        if (QLatin1String(syntax) == QLatin1String("PascalScript"))
            script.Lines().Insert(0, "var Log: String; F, G: TForm;");
        ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
        script.Execute();
        // Free destroys F at once and runs its handler, while Release only posts G's deletion.
        EXPECT_EQ(this->text("Log"), "gone F1 TForm;");
        // Delivering the posted deferred deletes destroys G, so its handler runs now. Its caption
        // still reads, so the form is whole when the handler runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(this->text("Log"), "gone F1 TForm;gone F2 TForm;");
    }
    EXPECT_TRUE(Errors.empty());
}

// A control its host deletes outright tells its handler from Qt's destroyed signal, when only its
// QWidget part is left: a plain control, whose name and bounds still read.
TEST_F(Forms, OnDestroyOfAHostsControlRunsWhenTheHostDeletesIt)
{
    // The host owns this button; it is created on the heap so the test can delete it while the
    // form stays.
    auto* extraButton = new QPushButton(&form);
    extraButton->setObjectName("Extra");
    extraButton->setGeometry(1, 2, 30, 40);
    compile(R"(procedure Gone(Sender: TObject);
begin
  Log := Log + TFmxObject(Sender).Name + IntToStr(TControl(Sender).Height) + Sender.ClassName;
  Sender.Free;
end;
begin end.)",
            "var Log: String;");
    // Connects the host's widget to the script procedure Gone, as a script's OnDestroy assignment
    // would.
    ASSERT_TRUE(ktSetHostEvent(extraButton, "OnDestroy", &script, "Gone"));
    delete extraButton;
    // Worked read: the name "Extra" and height 40 still read, but ClassName is TControl, since
    // only the QWidget part is left when the destroyed signal arrives.
    EXPECT_EQ(text("Log"), "Extra40TControl");
    // A host's control is the host's to free.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Message, "Cannot free TControl: it belongs to its owner");

    // The script's own form cannot be freed again from its OnDestroy: it goes once.
    Errors.clear();
    run(R"(procedure Gone(Sender: TObject);
begin
  Log := Log + 'gone';
  Sender.Free;
end;
begin
  F := TForm.CreateNew(nil);
  F.OnDestroy := 'Gone';
  F.Free;
end.)",
        "var Log: String; F: TForm;");
    EXPECT_EQ(text("Log"), "gone");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Message, "Cannot free TForm: it is being freed");
}

// A script's own form whose OnDestroy is connected goes quietly with the script.
TEST_F(Forms, AFormFreedWithItsScriptRunsNoHandler)
{
    // A second script, separate from the fixture's, with only the RTTI and no host form
    // registered.
    auto other = std::make_unique<TktScript>();
    other->AddRTTI();
    other->Lines().SetText(R"(var F: TForm; Log: String;
procedure Gone(Sender: TObject);
begin
  Log := 'ran';
end;
begin
  F := TForm.CreateNew(nil);
  F.OnDestroy := 'Gone';
  K := F;
end.)");
    // The program text uses K without declaring it, so its declaration is put in as the first
    // line.
    other->Lines().Insert(0, "var K: Variant;");
    ASSERT_TRUE(other->Compile()) << other->ErrorMsg().toStdString();
    other->Execute();
    // Find gives the global K, whose value is the form's handle.
    const TktInstance kept = other->Find("K")->GetValue().toInt();
    ASSERT_TRUE(rtl::ObjectHandles::isLive(kept));
    // Destroying the script frees the form it made without running Gone: the handle dies and no
    // error reaches Errors.
    other.reset();
    EXPECT_FALSE(rtl::ObjectHandles::isLive(kept));
    EXPECT_TRUE(Errors.empty());
}

} // namespace
