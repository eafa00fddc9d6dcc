// Scripts calling the bindings from inside a report: streams, lists, INI files, the report, its
// engine and outline, forms, controls and dialogs, the add-in objects. The input is the report's
// script (any syntax, through a "#language" first line); the report is the sample template with a
// dialog page, built under the report targets' watchdog. Every modal window and message box is
// answered by the platform's hooks, and files a script names land in a temporary folder: the target
// may write nowhere else (fuzz/FuzzSandbox.h).
//
// Oracle: none beyond the sanitizers, the watchdog and the memory limits: a script may fail in any
// way a script can, but never crash, hang or ask for gigabytes.

#include "engine/pgnEngineInit.h"
#include "fuzz/FuzzSandbox.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReportWatchdog.h"
#include "fuzz/ScriptWatchdog.h"
#include "model/pgnClass.h"
#include "model/pgnDialogForm.h"
#include "objects/pgnObjectsInit.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "rtl/Exception.h"
#include "samples/pgnSampleTemplate.h"
#include "script/gui/kt_ievents.h"
#include "script/kt_isysrtti.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Answers given for the current input: message boxes take turns between their first button and
// the one Escape would give, so both branches of a script's question are reached.
int gAnswers = 0;
// Windows shown from inside a shown window's click: past this depth they are cancelled, so that a
// handler showing its own window again ends.
int gModalDepth = 0;
constexpr int kMaxModalDepth = 3;

TModalResult answerMessageBox(const platform::MessageBoxRequest& Request)
{
    if (gAnswers++ % 2 == 0)
        return platform::escapeResult(Request.Buttons);
    for (int b = mbYes; b <= mbClose; ++b)
        if (Request.Buttons.contains(static_cast<TMsgDlgBtn>(b)))
            return modalResultOf(static_cast<TMsgDlgBtn>(b));
    return mrOk;
}

// A script's own form or a dialog page: its first button is clicked (its OnClick runs and may set
// the modal result); Qt's standard dialogs are answered without touching their buttons.
TModalResult answerDialog(QDialog& Dialog)
{
    if (gModalDepth >= kMaxModalDepth)
        return mrCancel;
    ++gModalDepth;
    TModalResult result = mrOk;
    if (auto* input = qobject_cast<QInputDialog*>(&Dialog)) {
        input->setTextValue(QStringLiteral("answer %1").arg(gAnswers++));
    } else if (auto* files = qobject_cast<QFileDialog*>(&Dialog)) {
        files->selectFile(QDir::current().filePath(QStringLiteral("picked.txt")));
    } else if (Dialog.metaObject() == &QDialog::staticMetaObject || dynamic_cast<TpgnDialogForm*>(&Dialog)) {
        const QList<QAbstractButton*> buttons = Dialog.findChildren<QAbstractButton*>();
        if (!buttons.isEmpty() && buttons.first()->isEnabled())
            buttons.first()->click();
        if (Dialog.result() != 0)
            result = Dialog.result();
    }
    --gModalDepth;
    return result;
}

// A window the host hands to the script, as a host with forms of its own does: "Form1" with a
// control of each kind the bindings name. The controls belong to the window, and the window is
// freed only if no script form took it in meanwhile.
class HostForm
{
public:
    HostForm() : FForm(new QDialog)
    {
        FForm->setObjectName(QStringLiteral("Form1"));
        add<QPushButton>("Button1");
        add<QLineEdit>("Edit1");
        add<QPlainTextEdit>("Memo1");
        auto* list = add<QListWidget>("ListBox1");
        list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        auto* combo = add<QComboBox>("ComboBox1");
        combo->addItems({QStringLiteral("x"), QStringLiteral("y")});
        add<QCheckBox>("CheckBox1");
        add<QRadioButton>("RadioButton1");
        add<QSlider>("TrackBar1");
        add<QLabel>("Label1");
        add<QGroupBox>("GroupBox1");
        add<QProgressBar>("ProgressBar1");
    }
    ~HostForm() { delete FForm.data(); }
    HostForm(const HostForm&) = delete;
    HostForm& operator=(const HostForm&) = delete;

    QDialog* Form() const { return FForm.data(); }

private:
    template <class W> W* add(const char* Name)
    {
        auto* w = new W(FForm.data());
        w->setObjectName(QLatin1String(Name));
        return w;
    }

    QPointer<QDialog> FForm;
};

// The sample report with a dialog page of a button and an edit, as a report with parameters has.
std::unique_ptr<TpgnReport> makeReport(const QString& Script)
{
    static const std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    auto report = std::make_unique<TpgnReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    pgnsample::buildSampleTemplate(*report, items.get());
    auto* page = new TpgnDialogPage(report.get());
    page->SetName(QStringLiteral("DialogPage1"));
    auto* button = new TpgnDialogControl(page);
    button->SetName(QStringLiteral("Button1"));
    button->SetControl(std::make_unique<QPushButton>());
    button->SetBounds(10, 10, 75, 25);
    auto* edit = new TpgnDialogControl(page);
    edit->SetName(QStringLiteral("Edit1"));
    edit->SetControl(std::make_unique<QLineEdit>());
    edit->SetBounds(10, 50, 120, 25);
    rtl::StringList lines;
    lines.SetText(Script);
    report->SetScriptText(lines);
    return report;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
    fuzzsandbox::confine(Argc, Argv);
    fuzzsupport::initialize<QApplication>();
    ktInitialize();
    ktInitializeGui();
    pgnEngineInitialize();
    pgnObjectsInitialize();
    ktShowMessageHook() = [](const QString&) {};
    platform::setMessageBoxHook(answerMessageBox);
    platform::setModalDialogHook(answerDialog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzscript::maxInput)
        return 0;
    gAnswers = 0;
    gModalDepth = 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    HostForm form; // outlives the report's script, which may hold its controls' events
    std::unique_ptr<TpgnReport> report = makeReport(text);
    {
        fuzzreport::Watchdog watchdog(*report);
        report->Script()->AddForm(form.Form());
        try {
            report->PrepareReport();
        } catch (const rtl::Exception&) {
        }
    }
    if (std::getenv("PGN_FUZZ_VERBOSE"))
        std::fprintf(stderr, "build: %d pages, %s\n", report->PreviewPages() ? report->PreviewPages()->GetCount() : 0,
                     qPrintable(report->Errors().Text()));
    return 0;
}
