// Every control class scripts know is made by its Create on a form the script made itself, and
// the widget that comes out carries what its published properties read and write.

#include "tests/script_gui/GuiScriptTest.h"

#include "rtl/ObjectHandles.h"
#include "script/gui/kt_iformsrtti.h"
#include "script/kt_iinterpreterItems.h"
#include "tests/support/HangGuard.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QWidget>

namespace {

class ControlCreation : public GuiScriptTest
{
protected:
    // The classes registered as descendants of TControl, with TControl itself.
    QStringList controlClasses()
    {
        QStringList names;
        for (int i = 0; i < script.Count(); ++i) {
            auto* c = dynamic_cast<TktClassVariable*>(script.Items(i));
            for (TktClassVariable* a = c; a; a = script.FindClass(a->Ancestor()))
                if (a->Name() == QLatin1String("TControl")) {
                    names << c->Name();
                    break;
                }
        }
        return names;
    }
    // The Qt object a script variable holds.
    QObject* qtObject(const char* Name)
    {
        const TktInstance handle = value(Name).toInt();
        return rtl::ObjectHandles::isQObject(handle) ? rtl::ObjectHandles::qobject(handle) : nullptr;
    }
};

TEST_F(ControlCreation, EveryRegisteredControlClassCreates)
{
    const QStringList classes = controlClasses();
    // Bases, leaves, and the chart binding's control.
    for (const char* known : {"TControl", "TStyledControl", "TButton", "TSwitch", "TListBoxItem", "TChart"})
        ASSERT_TRUE(classes.contains(QLatin1String(known))) << known;
    for (const QString& name : classes)
        EXPECT_EQ(outcome("PascalScript",
                          QStringLiteral("Form1 := TForm.CreateNew(nil); X := %1.Create(Form1)").arg(name),
                          QStringLiteral("X.ClassName"), {QStringLiteral("Form1: TForm"), QStringLiteral("X: %1").arg(name)}),
                  name.toStdString());
}

// On a form made with CreateNew, each class makes its nearest Qt control, under its own name; a
// property written through the script reads back and is the widget's.
TEST_F(ControlCreation, EachClassMakesItsNearestQtControl)
{
    const struct
    {
        const char* Class;
        const char* Statements; // with X the new control, in Form1
        const char* Result;
        const char* Expected;
        const char* QtClass;
        const char* QtValues; // "property=value ...", read from the widget
    } cases[] = {
        {"TCustomEdit", "X.Text := 'abc'; X.MaxLength := 5", "X.Text + IntToStr(X.MaxLength)", "abc5", "QLineEdit",
         "text=abc maxLength=5"},
        {"TSmallScrollBar", "X.Value := 30", "IntToStr(X.Value) + '/' + IntToStr(X.Orientation)", "30/1", "QScrollBar",
         "value=30"},
        {"TTrack", "X.Value := 40", "IntToStr(X.Value) + '/' + IntToStr(X.Orientation)", "40/1", "QSlider", "value=40"},
        {"TBitmapTrackBar", "X.Maximum := 10; X.Value := 7", "IntToStr(X.Value) + '/' + IntToStr(X.Orientation)",
         "7/1", "QSlider", "value=7 maximum=10"},
        {"TSwitch", "X.Checked := True", "X.Checked", "True", "QCheckBox", "checked=true"},
        {"TAniIndicator", "X.TextVisible := False", "X.TextVisible", "False", "QProgressBar",
         "textVisible=false minimum=0 maximum=0"},
        {"TImageControl", "X.ScaledContents := True", "X.ScaledContents", "True", "QLabel", "scaledContents=true"},
        {"TPathLabel", "X.Text := 'path'", "X.Text", "path", "QLabel", "text=path"},
        {"TCalloutPanel", "X.LineWidth := 3", "X.LineWidth", "3", "QFrame", "lineWidth=3"},
        {"TExpander", "", "X.Checked", "True", "QGroupBox", "checkable=true checked=true"},
        {"TExpander", "X.Caption := 'More'; X.Checked := False", "X.Caption + ' ' + X.Title", "More More",
         "QGroupBox", "title=More checked=false"},
        {"TExpanderButton", "X.Caption := 'v'", "X.Text", "v", "QToolButton", "text=v"},
        {"TThumb", "X.Width := 12", "X.Width", "12", "QWidget", "width=12"},
        // Bases of controls make a plain control of their kind.
        {"TStyledControl", "X.Hint := 'tip'", "X.Hint", "tip", "QWidget", "toolTip=tip"},
        {"TTextControl", "X.Caption := 'txt'", "X.Caption", "txt", "QLabel", "text=txt"},
        {"TCustomButton", "X.Checkable := True; X.Checked := True", "X.Checked", "True", "QPushButton",
         "checked=true"},
        {"TCustomTrack", "X.Value := 5", "X.Value", "5", "QSlider", "value=5"},
        {"TCustomListBox", "X.Items.Add('a'); X.Items.Add('b'); X.ItemIndex := 1",
         "IntToStr(X.Count) + X.Items[X.ItemIndex]", "2b", "QListWidget", "count=2 currentRow=1"},
        {"TCustomComboBox", "X.Items.Add('a'); X.ItemIndex := 0", "IntToStr(X.Count) + IntToStr(X.ItemIndex)", "10",
         "QComboBox", "count=1 currentText=a"},
        {"TWinControl", "X.Width := 40", "X.Width", "40", "QWidget", "width=40"},
        {"TSizeGrip", "X.Enabled := False", "X.Enabled", "False", "QSizeGrip", "enabled=false"},
        // A group's Caption is its title.
        {"TGroupBox", "X.Caption := 'Box'", "X.Caption", "Box", "QGroupBox", "title=Box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + ": " + c.Statements);
        run(QStringLiteral("begin\n  Form1 := TForm.CreateNew(nil);\n  X := %1.Create(Form1);\n"
                           "  X.Parent := Form1;\n  %2;\n  V := %3;\n  Kept := X;\n  KeptForm := Form1;\nend.")
                .arg(QLatin1String(c.Class), QLatin1String(c.Statements), QLatin1String(c.Result)),
            QStringLiteral("var Form1: TForm; X: %1; V, Kept, KeptForm: Variant;").arg(QLatin1String(c.Class)));
        if (HasFatalFailure())
            return;
        EXPECT_EQ(text("V"), c.Expected);
        QObject* made = qtObject("Kept");
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->inherits(c.QtClass)) << made->metaObject()->className();
        EXPECT_EQ(ktFormsClassName(made), QLatin1String(c.Class));
        EXPECT_EQ(made->parent(), qtObject("KeptForm"));
        for (const QString& pair : QString::fromLatin1(c.QtValues).split(u' ')) {
            const QStringList kv = pair.split(u'=');
            EXPECT_EQ(made->property(kv[0].toLatin1().constData()).toString(), kv[1]) << pair.toStdString();
        }
    }
}

// A list item made on a list box or combo box is an item of it; made on anything else it is out
// of any list until one takes it in, as setting its Parent does.
TEST_F(ControlCreation, AListItemIsMadeInTheListItIsCreatedOn)
{
    run(R"(begin
  Form1 := TForm.CreateNew(nil);
  L := TListBox.Create(Form1);
  L.Parent := Form1;
  L.Items.Add('first');
  I := TListBoxItem.Create(L);
  I.Text := 'second';
  C := TComboBox.Create(Form1);
  J := TListBoxItem.Create(C);
  J.Text := 'only';
  Loose := TListBoxItem.Create(Form1);
  Loose.Text := 'third';
  Before := IntToStr(L.Count) + IntToStr(I.Index) + IntToStr(Loose.Index) + IntToStr(C.Count);
  Loose.Parent := L;
  After := IntToStr(L.Count) + IntToStr(Loose.Index) + BoolToStr(Loose.Parent = L);
  J.Parent := nil;
  KeptL := L;
  KeptC := C;
end.)",
        "var Form1: TForm; L: TListBox; C: TComboBox; I, J, Loose: TListBoxItem; Before, After, KeptL, KeptC: "
        "Variant;");
    EXPECT_EQ(text("Before"), "21-11");
    EXPECT_EQ(text("After"), "32-1"); // BoolToStr(True) is -1
    auto* list = qobject_cast<QListWidget*>(qtObject("KeptL"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "first");
    EXPECT_EQ(list->item(1)->text(), "second");
    EXPECT_EQ(list->item(2)->text(), "third");
    auto* combo = qobject_cast<QComboBox*>(qtObject("KeptC"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 0);

    // An item is no control: its other control members raise, and only lists take it in.
    const std::pair<const char*, const char*> refused[] = {
        {"I.Parent := Form1", "raised EInvalidHandle: A TListBoxItem goes into a list box or a combo box"},
        {"I.StyleLookup := 's'", "raised EInvalidHandle: A control is required"},
        {"V := I.Left", "raised EInvalidHandle: A control is required"},
    };
    for (const auto& [statements, expected] : refused)
        EXPECT_EQ(outcome("PascalScript",
                          QStringLiteral("Form1 := TForm.CreateNew(nil); L := TListBox.Create(Form1); "
                                         "I := TListBoxItem.Create(L); %1")
                              .arg(QLatin1String(statements)),
                          QStringLiteral("'no error'"),
                          {QStringLiteral("Form1: TForm"), QStringLiteral("L: TListBox"), QStringLiteral("I: TListBoxItem")}),
                  expected)
            << statements;
}

// A switch's OnSwitch and an expander's OnCheckChange run when the user toggles them.
TEST_F(ControlCreation, ASwitchAndAnExpanderReportTheirToggles)
{
    run(R"(procedure Toggled(Sender: TObject);
begin
  Count := Count + 1;
  Last := Sender.ClassName;
end;

begin
  Form1 := TForm.CreateNew(nil);
  S := TSwitch.Create(Form1);
  S.Parent := Form1;
  S.OnSwitch := 'Toggled';
  E := TExpander.Create(Form1);
  E.Parent := Form1;
  E.SetBounds(0, 40, 150, 120);
  E.OnCheckChange := 'Toggled';
  B := TButton.Create(Form1);
  B.Parent := E;
  B.SetBounds(10, 40, 80, 25);
  H := TButton.Create(Form1);
  H.Parent := E;
  H.Visible := False;
  KeptB := B;
  KeptH := H;
  KeptS := S;
  KeptE := E;
  KeptForm := Form1;
end.)",
        "var Form1: TForm; S: TSwitch; E: TExpander; B, H: TButton; Count: Integer; Last: String; KeptS, KeptE, "
        "KeptB, KeptH, KeptForm: Variant;");
    auto* form = qobject_cast<QWidget*>(qtObject("KeptForm"));
    auto* switchWidget = qobject_cast<QWidget*>(qtObject("KeptS"));
    auto* expander = qobject_cast<QWidget*>(qtObject("KeptE"));
    ASSERT_TRUE(form && switchWidget && expander);
    form->show();
    switchWidget->setFocus();
    QTest::keyClick(switchWidget, Qt::Key_Space);
    EXPECT_EQ(value("Count").toInt(), 1);
    EXPECT_EQ(text("Last"), "TSwitch");
    EXPECT_TRUE(switchWidget->property("checked").toBool());
    expander->setFocus();
    QTest::keyClick(expander, Qt::Key_Space);
    EXPECT_EQ(value("Count").toInt(), 2);
    EXPECT_EQ(text("Last"), "TExpander");
    EXPECT_FALSE(expander->property("checked").toBool());
    // Collapsed, the expander hides its controls and keeps only its title; expanded again, it shows
    // what it hid (not a control the script hid itself) and takes back its height.
    auto* button = qobject_cast<QWidget*>(qtObject("KeptB"));
    auto* hidden = qobject_cast<QWidget*>(qtObject("KeptH"));
    ASSERT_TRUE(button && hidden);
    EXPECT_FALSE(button->isVisible());
    EXPECT_GT(expander->height(), 0);
    EXPECT_LT(expander->height(), 40);
    QTest::keyClick(expander, Qt::Key_Space);
    EXPECT_EQ(value("Count").toInt(), 3);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(expander->height(), 120);
    EXPECT_TRUE(Errors.empty());
}

// A size grip made without a parent resizes the form it is put into.
TEST_F(ControlCreation, ASizeGripResizesTheFormItIsPutInto)
{
    run("begin Form1 := TForm.CreateNew(nil); Form1.SetBounds(10, 10, 200, 150); G := TSizeGrip.Create(Form1); "
        "G.Parent := Form1; G.SetBounds(180, 130, 20, 20); KeptG := G; KeptForm := Form1; end.",
        "var Form1: TForm; G: TSizeGrip; KeptG, KeptForm: Variant;");
    auto* form = qobject_cast<QWidget*>(qtObject("KeptForm"));
    auto* grip = qobject_cast<QWidget*>(qtObject("KeptG"));
    ASSERT_TRUE(form && grip);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, testsupport::kHangGuardMs));
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(grip, QPoint(40, 30));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(form->size(), QSize(230, 170));
}

// A copy of a control made for a class of its own is of the same class.
TEST_F(ControlCreation, AClonedControlKeepsItsClass)
{
    const struct
    {
        const char* Class;
        const char* Statements;
        const char* Result; // of the copy Y
        const char* Expected;
    } cases[] = {
        {"TSwitch", "X.Checked := True", "Y.ClassName + BoolToStr(TSwitch(Y).Checked)", "TSwitch-1"},
        {"TTrack", "X.Value := 9", "Y.ClassName + IntToStr(TTrack(Y).Value)", "TTrack9"},
        {"TExpander", "X.Checked := False", "Y.ClassName + BoolToStr(TExpander(Y).Checked)", "TExpander0"},
        // A base names a Qt base class, but its control is of its own class too.
        {"TCustomButton", "X.Caption := 'c'", "Y.ClassName + TCustomButton(Y).Caption", "TCustomButtonc"},
        {"TStyledControl", "X.Hint := 'h'", "Y.ClassName + TStyledControl(Y).Hint", "TStyledControlh"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome("PascalScript",
                          QStringLiteral("X := %1.Create(nil); %2; Y := X.Clone(nil)")
                              .arg(QLatin1String(c.Class), QLatin1String(c.Statements)),
                          QLatin1String(c.Result), {QStringLiteral("X: %1").arg(QLatin1String(c.Class)), QStringLiteral("Y: TFmxObject")}),
                  c.Expected)
            << c.Class;
}

} // namespace
