// Message, input and file dialogs of scripts, answered through the platform's hooks.

#include "tests/script_gui/GuiScriptTest.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "script/gui/kt_idialogsrtti.h"
#include "tests/support/PrintDialogInput.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

using Dialogs = GuiScriptTest;

// Each script call must raise exactly one box, whose type and buttons the hook records. The result
// is the integer text of the hook's answer: "6" where it answered mrYes, "1" where it answered
// mrOk.
TEST_F(Dialogs, MessageDlgMapsTypesAndButtonsByName)
{
    std::vector<platform::MessageBoxRequest> shown;
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        // The hook answers Yes only when Yes is offered, so only the confirmation case expects
        // "6".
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
        // Cleared per case so that the size check counts only this call's boxes.
        shown.clear();
        run(QStringLiteral("begin R := %1; end.").arg(QLatin1String(c.Call)), "var R: Integer;");
        // ASSERT stops the case before shown[0] is read if no box appeared.
        ASSERT_EQ(shown.size(), 1u) << c.Call;
        EXPECT_EQ(shown[0].Type, c.Type) << c.Call;
        EXPECT_EQ(shown[0].Buttons, c.Buttons) << c.Call;
        EXPECT_EQ(text("R"), c.Result) << c.Call;
    }
    // After the loop only the last case's request remains, so its text is the last message.
    EXPECT_EQ(shown[0].Text, QStringLiteral("Plain"));
}

// The hook appends "!" to the preset text, so an accepted run shows both that the default reached
// the dialog and that the edited text came back. On cancel, InputBox gives back its default 'Ann',
// and InputQuery leaves V as 'Bob' and yields False.
TEST_F(Dialogs, InputBoxAndInputQueryGiveTheTextOrKeepTheOldOne)
{
    bool accept = true;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto& input = dynamic_cast<QInputDialog&>(d);
        EXPECT_EQ(input.windowTitle(), QStringLiteral("Name"));
        EXPECT_EQ(input.labelText(), QStringLiteral("Your name:"));
        // Writing back preset text plus "!" (for example "Ann" becomes "Ann!") lets an accepted
        // run prove both directions.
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
    // The same program is run again, this time with every dialog cancelled.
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
        // The script's filter 'Text files|*.txt|Tables|*.csv;*.tsv' is read in pairs. Each pair
        // becomes one Qt filter, with ';' in the pattern turned into a space, so the joined list
        // compares as one string.
        seenFilter = f.nameFilters().join(u';');
        seenMode = f.acceptMode();
        // The second Qt filter is zero-based index 1, which the script reads back as the one-based
        // FilterIndex 2.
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

    // A cancelled open dialog must keep the FileName the script set before Execute.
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
    // seenMode was overwritten by this second dialog, so the open mode is checked here.
    EXPECT_EQ(seenMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(text("Ok"), "False");
    EXPECT_EQ(text("Name"), "kept.txt");
}

TEST_F(Dialogs, PrintDialogsOfferTheScriptsPagesAndReturnTheChoice)
{
    bool accept = true;
    std::vector<std::string> seen;
    // Page setup and file dialogs are recognised first, and anything else is taken as a print
    // dialog. If the dialog is none of these, the dynamic_cast to a reference throws.
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        if (dynamic_cast<QPageSetupDialog*>(&d)) {
            seen.push_back("setup");
            return accept ? mrOk : mrCancel;
        }
        if (auto* files = dynamic_cast<QFileDialog*>(&d)) {
            seen.push_back(files->fileMode() == QFileDialog::ExistingFiles ? "several files" : "one file");
            return mrCancel;
        }
        auto& print = dynamic_cast<QPrintDialog&>(d);
        // This records the page bounds, the current range, the two options and the copy count as
        // one string for a single comparison.
        seen.push_back(QStringLiteral("%1-%2 %3-%4 pages:%5 file:%6 copies:%7")
                           .arg(print.minPage())
                           .arg(print.maxPage())
                           .arg(print.fromPage())
                           .arg(print.toPage())
                           .arg(print.testOption(QAbstractPrintDialog::PrintPageRange))
                           .arg(print.testOption(QAbstractPrintDialog::PrintToFile))
                           .arg(print.printer()->copyCount())
                           .toStdString());
        // On an accepted run the script reads back these choices as "2 2-3 x4". When cancelled,
        // its own values "0 1-5 x2" stay.
        print.setPrintRange(QAbstractPrintDialog::PageRange);
        print.setFromTo(2, 3);
        print.printer()->setCopyCount(4);
        return accept ? mrOk : mrCancel;
    });
    // Execute is called through the TCommonDialog variable C, so the print dialog must also work
    // through the base type.
    const char* program = R"(var D: TPrintDialog; S: TPrinterSetupDialog; C: TCommonDialog;
begin
  D := TPrintDialog.Create(nil);
  D.MinPage := 1; D.MaxPage := 5; D.FromPage := 1; D.ToPage := 5; D.Copies := 2;
  D.Options := [poPageNums, poPrintToFile, poDisablePrintToFile];
  C := D;
  Ok := C.Execute;
  R := IntToStr(D.PrintRange) + ' ' + IntToStr(D.FromPage) + '-' + IntToStr(D.ToPage) + ' x' + IntToStr(D.Copies);
  S := TPrinterSetupDialog.Create(nil);
  SetupOk := S.Execute;
  D.Free; S.Free;
end.)";
    run(program, "var Ok, SetupOk: Boolean; R: String;");
    // With poDisablePrintToFile present, print-to-file is expected off ("file:0"). The setup
    // dialog follows the print dialog.
    EXPECT_EQ(seen, (std::vector<std::string>{"1-5 1-5 pages:1 file:0 copies:2", "setup"}));
    EXPECT_EQ(text("Ok"), "True");
    EXPECT_EQ(text("R"), "2 2-3 x4");
    EXPECT_EQ(text("SetupOk"), "True");
    // The second run cancels both the print and the setup dialog.
    accept = false;
    run(program, "var Ok, SetupOk: Boolean; R: String;");
    EXPECT_EQ(text("Ok"), "False");
    EXPECT_EQ(text("R"), "0 1-5 x2");
    EXPECT_EQ(text("SetupOk"), "False");

    // The options of the file dialogs are sets as well.
    seen.clear();
    // A multi-select open dialog must show Qt's ExistingFiles mode. The hook cancels it, and the
    // option set comes back as the integer 64.
    run("var D: TOpenDialog; begin D := TOpenDialog.Create(nil); D.Options := [ofAllowMultiSelect]; D.Execute;"
        " Opts := D.Options; D.Free; end.",
        "var Opts: Integer;");
    EXPECT_EQ(seen, std::vector<std::string>{"several files"});
    EXPECT_EQ(text("Opts"), "64");
}

// A range typed into the dialog's "Pages" list comes back, within the pages the script offers or
// the range it named.
TEST_F(Dialogs, APrintDialogTakesThePagesTypedInIt)
{
    // The temporary directory holds the output file, so printing needs no real printer.
    QTemporaryDir dir;
    QStringList refused;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        // Printed to a file, whatever printers the machine has.
        dynamic_cast<QPrintDialog&>(d).printer()->setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        // The helper types "2-3" into the dialog and collects into refused what it could not
        // enter. The test expects nothing to be refused.
        return testsupport::fillInPrintDialog(d, {QStringLiteral("2-3")}, refused);
    });
    // Two cases are run: no range named (0 to 0) and a named range 1 to 4. Both must come back as
    // PrintRange 2 with pages 2-3.
    for (const char* range : {"D.FromPage := 0; D.ToPage := 0;", "D.FromPage := 1; D.ToPage := 4;"}) {
        run(QStringLiteral(R"(var D: TPrintDialog;
begin
  D := TPrintDialog.Create(nil);
  D.MinPage := 1; D.MaxPage := 5; %1
  D.Options := [poPageNums];
  Ok := D.Execute;
  R := IntToStr(D.PrintRange) + ' ' + IntToStr(D.FromPage) + '-' + IntToStr(D.ToPage);
  D.Free;
end.)")
                .arg(QLatin1String(range)),
            QStringLiteral("var Ok: Boolean; R: String;"));
        EXPECT_EQ(refused, QStringList()) << range;
        EXPECT_EQ(text("Ok"), "True") << range;
        EXPECT_EQ(text("R"), "2 2-3") << range;
    }
}

} // namespace
