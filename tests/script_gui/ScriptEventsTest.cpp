// Script procedures connected to Qt widgets by script statements, end to end: compiled PascalScript,
// real clicks, keys and close requests.

#include "script/gui/kt_ievents.h"

#include "platform/MessageBox.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using rtl::ObjectHandles;
using rtl::Variant;

namespace {

// Fixture with one shown dialog holding a button and a line edit, each registered with the script
// under the name its statements use; errors raised inside event procedures are collected in Errors
// instead of escaping the click or key call.
class ScriptEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitializeGui();
        // The hook replaces the previous one for the whole test, and TearDown puts FSavedHook back
        // so no later hook call reaches this fixture's destroyed vector.
        FSavedHook = ktSetEventErrorHook([this](const TktEventError& e) { Errors.push_back(e); });
        // The form bindings name the objects (TForm, TButton, TEdit) and register their events.
        script.AddRTTI();
        // Shown first so the close tests can see that a refused close leaves it visible and an
        // allowed one hides it.
        form.show();
        script.AddObject("Form1", &form);
        script.AddObject("Button1", &button);
        script.AddObject("Edit1", &edit);
    }
    void TearDown() override { ktSetEventErrorHook(FSavedHook); }

    // Compiling and executing runs the main block, which is where the statements connecting
    // procedures to events take effect; a compile error ends run with a fatal failure that names
    // the script's message and position.
    void run(const QString& Text)
    {
        script.Lines().SetText(Text);
        ASSERT_TRUE(script.Compile())
            << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
        script.Execute();
    }

    // The press is delivered synchronously to the line edit, so any OnKeyDown procedure has run,
    // and may have changed Key or KeyChar, before sendKey returns. No release is sent.
    void sendKey(int Key, const QString& Text)
    {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QCoreApplication::sendEvent(&edit, &press);
    }

    // Declared first, so invariant format settings are in place before the other members are built
    // and are restored only after all of them are gone.
    rtl::ScopedFormatSettings pinned{rtl::FormatSettings::invariant()};
    QDialog form;
    // The button and the edit are declared after form, so they are destroyed first and leave it;
    // destroying form first would make it delete these members itself.
    QPushButton button{&form};
    QLineEdit edit{&form};
    TktScript script;
    std::vector<TktEventError> Errors;

private:
    TktEventErrorHook FSavedHook;
};

// Shared program whose main block resets Clicks and AllowClose and connects three procedures. Boom
// is left unconnected for the error test, and Zero is never assigned, so dividing by it raises
// EDivByZero.
const char* const kProgram = R"(var
  Clicks: Integer;
  LastSender: Variant;
  AllowClose: Boolean;
  Zero: Integer;

procedure Button1Click(Sender: TObject);
begin
  Clicks := Clicks + 1;
  LastSender := Sender;
  Button1.OnClick := 'Button1Click';
end;

procedure Edit1KeyDown(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: Integer);
begin
  if Key = 66 then Key := 0;
  if KeyChar = 'c' then KeyChar := 'z';
end;

procedure FormCloseQuery(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := AllowClose;
end;

procedure Boom(Sender: TObject);
begin
  Clicks := 1 div Zero;
end;

begin
  Clicks := 0;
  AllowClose := False;
  Button1.OnClick := 'Button1Click';
  Edit1.OnKeyDown := 'Edit1KeyDown';
  Form1.OnCloseQuery := 'FormCloseQuery';
end.
)";

} // namespace

TEST_F(ScriptEvents, AClickRunsTheProcedureWithTheButtonAsSender)
{
    run(kProgram);
    button.click();
    button.click(); // the procedure connected itself again while running: still one connection
    EXPECT_EQ(script.Variables("Clicks"), Variant(2));
    // Sender arrives as an object handle, so it is compared with the handle the button is known
    // by.
    EXPECT_EQ(script.Variables("LastSender").toInt(), ObjectHandles::handleOf(&button));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ScriptEvents, AClickWhileItsProcedureRunsIsDropped)
{
    // A host routine that clicks the button again, as a modal form's own button would.
    script.AddMethod("procedure ClickAgain",
                     [this](TktInstance, TktClassRef, const QString&, TktMethodHelper*) {
                         // Clicks again while Button1Click is still running; the test expects this
                         // nested click to be ignored, leaving Clicks at 1.
                         button.click();
                         return Variant(0);
                     });
    run(R"(var Clicks: Integer;
procedure Button1Click(Sender: TObject);
begin
  Clicks := Clicks + 1;
  ClickAgain;
end;
begin
  Button1.OnClick := 'Button1Click';
end.
)");
    button.click();
    EXPECT_EQ(script.Variables("Clicks"), Variant(1));
}

TEST_F(ScriptEvents, KeyAndKeyCharComeBackIntoTheKeyEvent)
{
    run(kProgram);
    sendKey(Qt::Key_A, "a");
    sendKey(Qt::Key_B, "b"); // Key := 0 swallows it
    sendKey(Qt::Key_C, "c"); // KeyChar := 'z' delivers z instead
    EXPECT_EQ(edit.text(), "az");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ScriptEvents, AKeyWithoutACharacterHasKeyCharZero)
{
    run(R"(var Seen: Integer;
procedure Edit1KeyDown(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: Integer);
begin
  if KeyChar = #0 then
  begin
    Seen := Key;
    Key := 0;
  end;
end;
begin
  Edit1.OnKeyDown := 'Edit1KeyDown';
end.
)");
    sendKey(Qt::Key_A, "a");
    sendKey(Qt::Key_B, "b");
    sendKey(Qt::Key_Left, QString()); // swallowed: the cursor stays after "ab"
    sendKey(Qt::Key_C, "c");
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_EQ(script.Variables("Seen"), Variant(37));
    EXPECT_TRUE(Errors.empty());
}

// The event supplies only Sender. The test checks that the procedure is still called on each click
// and that no error is reported.
TEST_F(ScriptEvents, AHandlerWithMoreParametersThanTheEventSuppliesStillRuns)
{
    run(R"(var Clicks: Integer;
procedure Button1Click(Sender: TObject; Extra: Integer; Name: String);
begin
  Clicks := Clicks + 1;
end;
begin
  Button1.OnClick := 'Button1Click';
end.
)");
    button.click();
    button.click();
    EXPECT_EQ(script.Variables("Clicks"), Variant(2));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ScriptEvents, CanCloseFalseKeepsTheWindowOpen)
{
    run(kProgram);
    // FormCloseQuery copies AllowClose, which the main block set to False, into CanClose, so
    // close() reports failure.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // Changing the global between events is enough; the next close query reads the new value
    // without recompiling.
    script.SetVariables("AllowClose", Variant(true));
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ScriptEvents, ARunTimeErrorReachesTheErrorHookAndTheNextEventRunsAgain)
{
    run(kProgram);
    // Connects Boom from the host side by name, so the next click runs the division by Zero.
    ktSetHostEvent(&button, "OnClick", &script, "Boom");
    EXPECT_NO_THROW(button.click());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].ProcName, "Boom");
    EXPECT_EQ(Errors[0].ClassName, "EDivByZero");
    EXPECT_EQ(Errors[0].Message, "Division by zero");
    EXPECT_NO_THROW(button.click()); // the failed procedure is not left marked as running
    EXPECT_EQ(Errors.size(), 2u);
}

TEST_F(ScriptEvents, AClearedScriptLeavesItsWidgetsQuiet)
{
    run(kProgram);
    script.Clear(); // frees the procedures and their bridges
    // With the procedures freed, the click, key and close below behave as if no script were
    // attached: "b" is typed and close succeeds.
    button.click();
    sendKey(Qt::Key_B, "b");
    EXPECT_EQ(edit.text(), "b");
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ScriptEvents, ShowMessageIsAnInformationBoxThroughThePlatformHook)
{
    std::vector<platform::MessageBoxRequest> shown;
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        // Answering mrOk stands in for the user, so no real box is shown and each request is only
        // recorded.
        return mrOk;
    });
    run("begin ShowMessage('Saved ' + IntToStr(3)); end.");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Type, mtInformation);
    EXPECT_EQ(shown[0].Text, QStringLiteral("Saved 3"));
}
