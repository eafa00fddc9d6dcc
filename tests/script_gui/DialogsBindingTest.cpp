// Message, input and file dialogs of scripts, answered through the platform's hooks.

#include "tests/script_gui/GuiScriptTest.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "script/gui/kt_idialogsrtti.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {

using Dialogs = GuiScriptTest;

TEST_F(Dialogs, MessageDlgMapsTypesAndButtonsByName)
{
    std::vector<platform::MessageBoxRequest> shown;
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return r.Buttons.contains(mbYes) ? mrYes : mrOk;
    });
    // Script call, the platform's type and buttons, the result.
    const struct
    {
        const char* Call;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        const char* Result;
    } cases[] = {
        {"MessageDlg('Save?', mtConfirmation, [mbYes, mbNo], 0)", mtConfirmation, {mbYes, mbNo}, "6"},
        {"MessageDlg('Careful', mtWarning, [mbOk, mbCancel], 0)", mtWarning, {mbOK, mbCancel}, "1"},
        {"MessageDlg('Failed', mtError, [mbAbort, mbRetry, mbIgnore], 0)", mtError, {mbAbort, mbRetry, mbIgnore}, "1"},
        // mbNone adds no button; a box without any gets the platform's OK.
        {"MessageDlg('Note', mtInformation, [mbNone], 0)", mtInformation, {mbOK}, "1"},
        {"MessageDlg('Plain', mtCustom, mbOk, 0)", mtCustom, {mbOK}, "1"},
    };
    for (const auto& c : cases) {
        shown.clear();
        run(QStringLiteral("begin R := %1; end.").arg(QLatin1String(c.Call)), "var R: Integer;");
        ASSERT_EQ(shown.size(), 1u) << c.Call;
        EXPECT_EQ(shown[0].Type, c.Type) << c.Call;
        EXPECT_EQ(shown[0].Buttons, c.Buttons) << c.Call;
        EXPECT_EQ(text("R"), c.Result) << c.Call;
    }
    EXPECT_EQ(shown[0].Text, QStringLiteral("Plain"));
}

TEST_F(Dialogs, InputBoxAndInputQueryGiveTheTextOrKeepTheOldOne)
{
    bool accept = true;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto& input = dynamic_cast<QInputDialog&>(d);
        EXPECT_EQ(input.windowTitle(), QStringLiteral("Name"));
        EXPECT_EQ(input.labelText(), QStringLiteral("Your name:"));
        input.setTextValue(input.textValue() + QStringLiteral("!"));
        return accept ? mrOk : mrCancel;
    });
    const char* program = R"(begin
  Box := InputBox('Name', 'Your name:', 'Ann');
  V := 'Bob';
  Ok := InputQuery('Name', 'Your name:', V);
end.)";
    run(program, "var Box, V: String; Ok: Boolean;");
    EXPECT_EQ(text("Box"), "Ann!");
    EXPECT_EQ(text("V"), "Bob!");
    EXPECT_EQ(text("Ok"), "True");
    accept = false;
    run(program, "var Box, V: String; Ok: Boolean;");
    EXPECT_EQ(text("Box"), "Ann");
    EXPECT_EQ(text("V"), "Bob");
    EXPECT_EQ(text("Ok"), "False");
}

TEST_F(Dialogs, FileDialogsShowTheirSettingsAndReturnTheChoice)
{
    QString seenFilter;
    QFileDialog::AcceptMode seenMode{};
    bool accept = true;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto& f = dynamic_cast<QFileDialog&>(d);
        seenFilter = f.nameFilters().join(u';');
        seenMode = f.acceptMode();
        f.selectNameFilter(f.nameFilters().value(1));
        f.selectFile(QStringLiteral("/tmp/chosen.csv"));
        return accept ? mrOk : mrCancel;
    });
    run(R"(var D: TSaveDialog;
begin
  D := TSaveDialog.Create(nil);
  D.Filter := 'Text files|*.txt|Tables|*.csv;*.tsv';
  D.Title := 'Export';
  Ok := D.Execute;
  Name := D.FileName;
  Index := D.FilterIndex;
  D.Free;
end.)",
        "var Ok: Boolean; Name: String; Index: Integer;");
    EXPECT_EQ(seenFilter, QStringLiteral("Text files (*.txt);Tables (*.csv *.tsv)"));
    EXPECT_EQ(seenMode, QFileDialog::AcceptSave);
    EXPECT_EQ(text("Ok"), "True");
    EXPECT_EQ(text("Name"), "/tmp/chosen.csv");
    EXPECT_EQ(text("Index"), "2");

    accept = false;
    run(R"(var D: TOpenDialog;
begin
  D := TOpenDialog.Create(nil);
  D.FileName := 'kept.txt';
  Ok := D.Execute;
  Name := D.FileName;
  D.Free;
end.)",
        "var Ok: Boolean; Name: String;");
    EXPECT_EQ(seenMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(text("Ok"), "False");
    EXPECT_EQ(text("Name"), "kept.txt");
}

} // namespace
