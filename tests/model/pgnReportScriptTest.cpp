// Script preparation of the report, Get and Set, the macro functions, host functions and the
// events the report runs in its script.

#include "model/pgnClass.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnExpressionCache.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "rtl/FormatSettings.h"
#include "rtl/ObjectHandles.h"
#include "model/pgnClassMemo.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_init.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include "tests/support/QtPrinters.h"

#include "tests/support/VariantPrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using rtl::Variant;
using testsupport::raised;

// Converts through HandleTarget before asking for the handle, so the number matches the one the
// script holds for the same object; the tests compare script values against these handles.
int32_t handleOf(rtl::Persistent* Obj)
{
    return rtl::ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(Obj));
}

// Each test gets a report holding Page1, MasterData1 and Picture1, with the model and the script
// engine initialised before any report exists.
class ReportScript : public ::testing::Test
{
protected:
    // The settings member is declared before the report, so the pinned format settings are in
    // place while the report is built and are restored only after the report is destroyed.
    ReportScript() : settings(testsupport::pointSettings())
    {
        ktInitialize();
        pgnModelInitialize();
        const testsupport::TScopedStandInSlots standIns;
        report = std::make_unique<TpgnReport>(nullptr);
        // The page, band and picture are created with their parents and never deleted here; only
        // the report is freed by the fixture.
        page = new TpgnReportPage(report.get());
        page->SetName("Page1");
        band = new TpgnMasterData(page);
        band->SetName("MasterData1");
        picture = new TpgnPictureView(band);
        picture->SetName("Picture1");
    }

    testsupport::TRecordingEngine& engine() { return static_cast<testsupport::TRecordingEngine&>(*report->Engine()); }
    QStringList errors() { return report->Errors().toQStringList(); }
    // The new text takes effect only at the next PrepareScript.
    void setScript(const QString& Text) { report->ScriptText()->SetText(Text); }
    // How many registry entries of the report script carry Name.
    int entries(const QString& Name)
    {
        // Names are matched case-insensitively, and one name can appear more than once because
        // different adders may register it.
        int n = 0;
        for (int i = 0; i < report->Script()->Count(); ++i)
            n += report->Script()->ItemNames(i).compare(Name, Qt::CaseInsensitive) == 0;
        return n;
    }

    // Must stay ahead of report in declaration order.
    rtl::ScopedFormatSettings settings;
    std::unique_ptr<TpgnReport> report;
    TpgnReportPage* page;
    TpgnMasterData* band;
    TpgnPictureView* picture;
};

TEST_F(ReportScript, PreparationRegistersTheReportsNamesAndCompiles)
{
    // The page starts in design mode so the test can show that preparation clears the flag.
    page->SetIsDesigning(true);
    // Left unnamed on purpose: it must still be marked as changed, although it gets no script
    // name.
    auto* unnamed = new TpgnPictureView(band);
    auto* other = new TpgnPictureView(band);
    other->SetName("Other");
    // A pending notification, which preparation is expected to drain.
    engine().NotifyList().emplace_back(band);
    setScript("var Counter: Integer;\nbegin\n  Counter := 1;\nend.");

    // Preparation also clears design mode, marks every picture as changed and records the script
    // language in the expression cache.
    ASSERT_TRUE(report->PrepareScript());
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(engine().NotifyList().empty());
    EXPECT_FALSE(page->IsDesigning());
    EXPECT_TRUE(picture->PictureChanged());
    EXPECT_TRUE(unnamed->PictureChanged());
    EXPECT_TRUE(report->Script()->MainProg());
    EXPECT_EQ(report->ExpressionCache()->ScriptLanguage(), "PascalScript");

    TktScript& script = *report->Script();
    struct Case
    {
        const char* Name;
        Variant Value; // Empty: not checked
    };
    // Objects are registered as integer handles. Value and Self are null until they are set. The
    // functions and macros are only checked for presence and for who added them.
    const Case cases[] = {
        {"Page1", handleOf(page)},
        {"MasterData1", handleOf(band)},
        {"Picture1", handleOf(picture)},
        {"Other", handleOf(other)},
        {"Report", handleOf(report.get())},
        {"Engine", handleOf(report->Engine())},
        {"Outline", handleOf(report->PreviewPages()->Outline())},
        {"Value", Variant::null()},
        {"Self", Variant::null()},
        {"Get", Variant::empty()},
        {"Set", Variant::empty()},
        {"IIF", Variant::empty()},
        {"SUM", Variant::empty()},
        {"AVG", Variant::empty()},
        {"MIN", Variant::empty()},
        {"MAX", Variant::empty()},
        {"COUNT", Variant::empty()},
    };
    for (const Case& c : cases) {
        TktCustomVariable* item = script.FindLocal(QString::fromLatin1(c.Name));
        ASSERT_NE(item, nullptr) << c.Name;
        EXPECT_EQ(item->AddedBy(), report.get()) << c.Name;
        // An empty expectation means only the lookup and the adder are checked.
        if (!c.Value.isEmpty()) {
            EXPECT_EQ(item->GetValue(), c.Value) << c.Name;
        }
    }
    // Self is typed as a view, so view members resolve on it at compile time.
    EXPECT_EQ(script.FindLocal("Self")->TypeName(), "TpgnView");
    // The aggregates and IIF are macros and receive their arguments unevaluated; Get is an
    // ordinary function.
    for (const char* macro : {"IIF", "SUM", "AVG", "MIN", "MAX", "COUNT"})
        EXPECT_TRUE(script.FindLocal(QString::fromLatin1(macro))->IsMacro()) << macro;
    EXPECT_FALSE(script.FindLocal("Get")->IsMacro());
    // Even variables declared in the script text count as added by the report.
    EXPECT_EQ(script.FindLocal("Counter")->AddedBy(), report.get());
}

// A report script without the core class bindings (no TPersistent, no TComponent) goes without
// TWideStrings and still compiles: a text object's Lines reads as an object reference.
TEST_F(ReportScript, WithoutTheCoreClassBindingsScriptsGoWithoutTWideStrings)
{
    // The bindings are global, so the Restore guard re-registers them when the scope ends, even if
    // an ASSERT returns early.
    kt_iclassesrtti::Unregister();
    struct Restore
    {
        ~Restore() { kt_iclassesrtti::Register(); }
    } restore;
    const testsupport::TScopedStandInSlots standIns;
    TpgnReport lone(nullptr);
    auto* lonePage = new TpgnReportPage(&lone);
    lonePage->SetName("Page1");
    auto* memo = new TpgnMemoView(lonePage);
    memo->SetName("Memo1");
    memo->SetText("a\nb");
    lone.ScriptText()->SetText("var L: Variant;\nbegin\n  L := Memo1.Lines;\nend.");

    ASSERT_TRUE(lone.PrepareScript()) << lone.Errors().Text().toStdString();
    lone.Script()->Execute();
    // Without TWideStrings, Lines yields the handle of the memo's Memo() object.
    EXPECT_EQ(lone.Script()->Variables("L"), Variant(handleOf(memo->Memo())));
    EXPECT_EQ(lone.Script()->FindClass("TWideStrings"), nullptr);
    EXPECT_EQ(lone.Script()->FindClass("TPersistent"), nullptr);
    // The report's own classes are still bound, even without the core ones.
    for (const char* name : {"TpgnDataSet", "TpgnCustomMemoView", "TpgnReport"})
        EXPECT_NE(lone.Script()->FindClass(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(ReportScript, PreparingAgainReplacesTheItemsOfTheLastPreparation)
{
    ASSERT_TRUE(report->PrepareScript());
    // The second preparation must first remove what the first one added.
    ASSERT_TRUE(report->PrepareScript());
    for (const char* name : {"MasterData1", "Report", "Value", "Get"})
        EXPECT_EQ(entries(QString::fromLatin1(name)), 1) << name;
    // IIF once from the report and once from the report-class bindings (which list it among the
    // functions); the report's, added last, is the one found.
    EXPECT_EQ(entries(QStringLiteral("IIF")), 2);
    EXPECT_EQ(report->Script()->FindLocal("IIF")->AddedBy(), report.get());

    // A renamed object is reachable under its new name only.
    band->SetName("Band2");
    ASSERT_TRUE(report->PrepareScript());
    EXPECT_EQ(report->Script()->FindLocal("MasterData1"), nullptr);
    EXPECT_EQ(report->Script()->FindLocal("Band2")->GetValue(), Variant(handleOf(band)));

    // The compiled expressions go with each preparation.
    EXPECT_EQ(report->Calc("1+1"), Variant(2));
    EXPECT_EQ(report->ExpressionCache()->Count(), 1);
    ASSERT_TRUE(report->PrepareScript());
    EXPECT_EQ(report->ExpressionCache()->Count(), 0);
}

TEST_F(ReportScript, ACompileErrorIsOneErrorLine)
{
    setScript("begin\n  x := ;\nend.");
    EXPECT_FALSE(report->PrepareScript());
    const QString pos = report->Script()->ErrorPos();
    const QString msg = report->Script()->ErrorMsg();
    EXPECT_EQ(pos, "2:8");
    EXPECT_FALSE(msg.isEmpty());
    // The message has the form "Script error at <line>:<column>: <compiler message>".
    EXPECT_EQ(errors(), QStringList({"Script error at 2:8: " + msg}));
    // Items added by this preparation are still the report's, so the next one removes them.
    EXPECT_EQ(report->Script()->AddedBy(), nullptr);

    // An unknown syntax is reported the same way and raises nothing.
    report->Errors().Clear();
    // An unknown language fails preparation without raising, and the single error line names the
    // language.
    report->SetScriptLanguage("Klingon");
    EXPECT_FALSE(report->PrepareScript());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].startsWith("Script error at ")) << errors()[0].toStdString();
    EXPECT_TRUE(errors()[0].contains("Klingon"));
}

TEST_F(ReportScript, IIFEvaluatesOnlyTheChosenBranch)
{
    ASSERT_TRUE(report->PrepareScript());
    // The division by zero sits in the branch that is not taken, so it never runs and records no
    // error.
    EXPECT_EQ(report->Calc("IIF(False, 1/0, 2)"), Variant(2));
    EXPECT_EQ(report->Calc("IIF(True, 'yes', 1/0)"), Variant(QStringLiteral("yes")));
    EXPECT_EQ(report->Calc("IIF(1 = 1, 2 + 3, 0)"), Variant(5));
    EXPECT_TRUE(errors().isEmpty());
    // The branches are evaluated against the script running the IIF: here a procedure's own.
    setScript("function Scaled(X: Integer): Integer;\nbegin\n  Result := IIF(X > 1, X * 10, -X);\nend;\n"
              "begin\nend.");
    ASSERT_TRUE(report->PrepareScript());
    // Scaled(5) takes the first branch and gives 50; Scaled(1) takes the second and gives -1; 50 +
    // -1 is 49.
    EXPECT_EQ(report->Calc("Scaled(5) + Scaled(1)"), Variant(49));
    // A failing condition leaves the result empty; the failure itself is recorded by Calc.
    EXPECT_EQ(report->Calc("IIF(1/0 > 1, 1, 2)"), Variant::empty());
    EXPECT_EQ(errors(), QStringList({"Floating point division by zero"}));
}

TEST_F(ReportScript, AggregatesReachTheEngine)
{
    ASSERT_TRUE(report->PrepareScript());
    // The recording engine answers every aggregate with this value and records each call for
    // comparison.
    engine().AggregateResult = 99;
    using Call = testsupport::TAggregateCall;
    EXPECT_EQ(report->Calc("SUM(Value)"), Variant(99));
    EXPECT_EQ(report->Calc("AVG(<Orders.\"Price\"> * 2, MasterData1, 3)"), Variant(99));
    EXPECT_EQ(report->Calc("MIN(Value + 1, 0, 1)"), Variant(99));
    EXPECT_EQ(report->Calc("max(Value, MasterData1)"), Variant(99));
    EXPECT_EQ(report->Calc("COUNT(MasterData1)"), Variant(99));
    EXPECT_EQ(report->Calc("COUNT"), Variant(99));
    // Each record holds the upper-cased name (max becomes MAX), the source text of the expression
    // rather than its value, the band argument or null, and the trailing integer, 0 when it is not
    // given. COUNT takes its band as the first argument and has an empty expression.
    const std::vector<Call> expected{
        {"SUM", "Value", nullptr, 0},
        {"AVG", "<Orders.\"Price\"> * 2", band, 3},
        {"MIN", "Value + 1", nullptr, 1},
        {"MAX", "Value", band, 0},
        {"COUNT", "", band, 0},
        {"COUNT", "", nullptr, 0},
    };
    EXPECT_EQ(engine().Aggregates, expected);
    EXPECT_TRUE(errors().isEmpty());

    // Get of an aggregate text gives the aggregate.
    engine().Aggregates.clear();
    // Get parses its text as an expression, so a space before the parenthesis still makes an
    // aggregate call.
    EXPECT_EQ(report->Calc("Get('SUM (Value)')"), Variant(99));
    EXPECT_EQ(engine().Aggregates, std::vector<Call>({{"SUM", "Value", nullptr, 0}}));

    // A band argument that is no band, and a report without engine, raise through Calc.
    EXPECT_NE(raised([&] { report->Calc("SUM(Value, Page1)"); }), "");
    TpgnReport bare(nullptr);
    ASSERT_TRUE(bare.PrepareScript());
    EXPECT_EQ(raised([&] { bare.Calc("SUM(Value)"); }), "Exception: The report has no band engine to answer SUM");
    EXPECT_EQ(bare.Errors().toQStringList(), QStringList({"The report has no band engine to answer SUM"}));
}

TEST_F(ReportScript, GetAndSet)
{
    report->Variables()->SetVariable("Known", 5);
    // Get('Nope') yields empty and logs one error; Set then stores that empty value without
    // failing. Get('Known') + 1 is 5 + 1, so 6.
    setScript("begin\n  Set('Result', Get('Known') + 1);\n  Set('Missing', Get('Nope'));\nend.");
    ASSERT_TRUE(report->PrepareScript());
    report->Script()->Execute();
    EXPECT_EQ(report->Variables()->GetVariable("Result"), Variant(6));
    EXPECT_EQ(report->Variables()->GetVariable("Missing"), Variant::empty());
    EXPECT_EQ(errors(), QStringList({"Unknown variable or datafield: Nope"}));
    // <...> in an expression is a Get.
    EXPECT_EQ(report->Calc("<Known> * 2"), Variant(10));
}

TEST_F(ReportScript, HostFunctionsOutliveThePreparations)
{
    // The declaration, category and description are kept apart from the preparations, so the
    // function is still present after two of them.
    report->AddFunction("function Twice(X: Integer): Integer", "My functions", "Doubles X");
    QString called;
    // The handler gets the name in upper case and the arguments as an array.
    report->SetOnUserFunction([&](const QString& Name, Variant& Params) {
        called = Name;
        return Variant(Params.arrayGet(0).toInt() * 2);
    });
    ASSERT_TRUE(report->PrepareScript());
    ASSERT_TRUE(report->PrepareScript());
    EXPECT_EQ(report->Calc("Twice(21)"), Variant(42));
    EXPECT_EQ(called, "TWICE");
    auto* helper = dynamic_cast<TktMethodHelper*>(report->Script()->FindLocal("Twice"));
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Category(), "My functions");
    EXPECT_EQ(helper->Description(), "Doubles X");
    // With no handler set, a user function call yields empty.
    report->SetOnUserFunction(nullptr);
    Variant params;
    EXPECT_EQ(report->DoUserFunction("TWICE", params), Variant::empty());
}

// The script's modules are registered when the script is first reached. A report whose script is
// first reached by a host function and a preparation has the names, in the same order, of one whose
// script was reached as soon as it was made: the report's own IIF still hides the modules'.
TEST_F(ReportScript, AScriptReachedLateHasTheNamesOfOneReachedAtOnce)
{
    std::unique_ptr<TpgnReport> early;
    {
        const testsupport::TScopedStandInSlots standIns;
        early = std::make_unique<TpgnReport>(nullptr);
    }
    // At this point the count holds only the module registrations.
    const int modules = early->Script()->Count();
    ASSERT_GT(modules, 0);
    auto* earlyPage = new TpgnReportPage(early.get());
    earlyPage->SetName("Page1");
    auto* earlyBand = new TpgnMasterData(earlyPage);
    earlyBand->SetName("MasterData1");
    (new TpgnPictureView(earlyBand))->SetName("Picture1");

    const QString text = "function Scaled(X: Integer): Integer;\nbegin\n  Result := IIF(X > 1, Twice(X), -X);\n"
                         "end;\nbegin\nend.";
    // The fixture's report first reaches its script here, through AddFunction and PrepareScript.
    for (TpgnReport* r : {early.get(), report.get()}) {
        r->AddFunction("function Twice(X: Integer): Integer");
        r->SetOnUserFunction([](const QString&, Variant& Params) { return Variant(Params.arrayGet(0).toInt() * 2); });
        r->ScriptText()->SetText(text);
        ASSERT_TRUE(r->PrepareScript());
    }
    auto names = [](TpgnReport& R) {
        QStringList list;
        for (int i = 0; i < R.Script()->Count(); ++i)
            list << R.Script()->ItemNames(i);
        return list;
    };
    EXPECT_GT(report->Script()->Count(), modules);
    // Both reports must list the same names in the same order.
    EXPECT_EQ(names(*report), names(*early));
    EXPECT_EQ(report->Script()->FindLocal("IIF")->AddedBy(), report.get());
    for (TpgnReport* r : {early.get(), report.get()})
        EXPECT_EQ(r->Calc("Scaled(5) + Scaled(1) + Round(2.6)"), Variant(12));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(ReportScript, CachedFunctionsRunWithoutTheMainProgramFlag)
{
    report->AddFunction("function MainFlag: Boolean");
    // The handler reads the main-program flag while Calc is running.
    report->SetOnUserFunction([&](const QString&, Variant&) { return Variant(report->Script()->MainProg()); });
    ASSERT_TRUE(report->PrepareScript());
    EXPECT_EQ(report->Calc("MainFlag"), Variant(false));
    // Calc restores the flag to true afterwards.
    EXPECT_TRUE(report->Script()->MainProg());
    // Also after a failure.
    EXPECT_NE(raised([&] { report->Calc("1/0"); }), "");
    EXPECT_TRUE(report->Script()->MainProg());
}

TEST_F(ReportScript, ValueAndSelf)
{
    // Before a preparation there are no such variables.
    report->SetLocalValue(3);
    EXPECT_EQ(report->GetLocalValue(), Variant::null());
    report->SetSelfValue(band);
    EXPECT_EQ(report->GetSelfValue(), nullptr);

    ASSERT_TRUE(report->PrepareScript());
    report->SetLocalValue(7);
    EXPECT_EQ(report->GetLocalValue(), Variant(7));
    // With Value set to 7, Value + 1 gives 8.
    EXPECT_EQ(report->Calc("Value + 1"), Variant(8));
    report->SetSelfValue(band);
    EXPECT_EQ(report->GetSelfValue(), band);
    EXPECT_EQ(report->Calc("Self"), Variant(handleOf(band)));
    report->SetSelfValue(nullptr);
    EXPECT_EQ(report->GetSelfValue(), nullptr);

    // Views reach both through their report interface.
    IpgnViewReport& view = *report;
    view.SetLocalValue(QStringLiteral("shown"));
    EXPECT_EQ(report->Calc("Value"), Variant(QStringLiteral("shown")));
}

TEST_F(ReportScript, ScriptEventsRunWhileTheEngineRuns)
{
    setScript("procedure Seen(Sender: Variant);\n"
              "begin\n  Set('Seen', Get('Seen') + 1);\n  Set('Sender', Sender);\nend;\n"
              "procedure Add(var A: Integer; B: Integer);\nbegin\n  A := A + B;\nend;\n"
              "begin\nend.");
    report->Variables()->SetVariable("Seen", 0);
    ASSERT_TRUE(report->PrepareScript());

    // While the engine is stopped, a notify event runs only when forced by the third argument, so
    // Seen stays 0 here and becomes 1 on the next call.
    report->DoNotifyEvent(band, "Seen");
    EXPECT_EQ(report->Variables()->GetVariable("Seen"), Variant(0));
    report->DoNotifyEvent(band, "Seen", true);
    EXPECT_EQ(report->Variables()->GetVariable("Seen"), Variant(1));
    EXPECT_EQ(report->Variables()->GetVariable("Sender"), Variant(handleOf(band)));
    engine().SetRunning(true);
    report->DoNotifyEvent(picture, "Seen");
    // An empty handler name runs nothing, so Seen stays 2 and Sender stays picture.
    report->DoNotifyEvent(picture, "");
    EXPECT_EQ(report->Variables()->GetVariable("Seen"), Variant(2));
    EXPECT_EQ(report->Variables()->GetVariable("Sender"), Variant(handleOf(picture)));

    // The second parameter of Add is declared var, and its new value is written back into params.
    Variant params = Variant::arrayOf({Variant(1), Variant(2)});
    // With the engine running, 1 + 2 gives 3 in params[0].
    report->DoParamEvent("Add", params);
    EXPECT_EQ(params.arrayGet(0), Variant(3));
    engine().SetRunning(false);
    // Once the engine stops, the event is skipped unless forced; forced, 3 + 2 gives 5.
    report->DoParamEvent("Add", params);
    EXPECT_EQ(params.arrayGet(0), Variant(3));
    report->DoParamEvent("Add", params, true);
    EXPECT_EQ(params.arrayGet(0), Variant(5));
}

TEST_F(ReportScript, PrintEventsCallTheHostThenTheScript)
{
    setScript("var Order: String;\n"
              "procedure Before(Sender: Variant);\nbegin\n  Order := Order + 'script,';\nend;\n"
              "begin\nend.");
    ASSERT_TRUE(report->PrepareScript());
    TktScript& script = *report->Script();
    picture->SetOnBeforePrint("Before");
    picture->SetOnAfterPrint("Before");
    std::vector<TpgnReportComponent*> hostBefore;
    std::vector<TpgnReportComponent*> hostAfter;
    // The host hook appends to the script's own Order variable, so the ordering of host and script
    // shows in one string.
    report->SetOnBeforePrint([&](TpgnReportComponent* c) {
        hostBefore.push_back(c);
        script.SetVariables("Order", script.Variables("Order").toString() + "host,");
    });
    report->SetOnAfterPrint([&](TpgnReportComponent* c) { hostAfter.push_back(c); });

    // The host always hears; the script only while the engine runs.
    report->DoBeforePrint(picture);
    EXPECT_EQ(script.Variables("Order"), Variant(QStringLiteral("host,")));
    engine().SetRunning(true);
    // While the engine runs, the host runs before the script, giving "host,host,script,".
    report->DoBeforePrint(picture);
    EXPECT_EQ(script.Variables("Order"), Variant(QStringLiteral("host,host,script,")));
    // The after-print host hook leaves Order alone, so only "script," is added.
    report->DoAfterPrint(picture);
    EXPECT_EQ(script.Variables("Order"), Variant(QStringLiteral("host,host,script,script,")));
    EXPECT_EQ(hostBefore, std::vector<TpgnReportComponent*>({picture, picture}));
    EXPECT_EQ(hostAfter, std::vector<TpgnReportComponent*>({picture}));
}

TEST_F(ReportScript, PreviewClicksRunEvenWhenTheEngineStands)
{
    setScript("procedure Click(View, Button, Shift: Variant; var Modified: Boolean);\n"
              "begin\n  Set('Args', IntToStr(View) + ',' + IntToStr(Button) + ',' + IntToStr(Shift));\n"
              "  Modified := True;\nend;\n"
              "procedure Dbl(View, Button, Shift: Variant; var Modified: Boolean);\n"
              "begin\n  Set('Dbl', Button);\nend;\n"
              "begin\nend.");
    ASSERT_TRUE(report->PrepareScript());
    picture->SetOnPreviewClick("Click");
    picture->SetOnPreviewDblClick("Dbl");
    struct Heard
    {
        TpgnView* View;
        Qt::MouseButton Button;
        uint32_t Shift;
        bool Modified;
    };
    std::vector<Heard> clicks;
    std::vector<Heard> dblClicks;
    report->SetOnClickObject([&](TpgnView* v, Qt::MouseButton b, uint32_t s, bool& m) { clicks.push_back({v, b, s, m}); });
    report->SetOnDblClickObject([&](TpgnView* v, Qt::MouseButton b, uint32_t s, bool& m) {
        dblClicks.push_back({v, b, s, m});
        m = true;
    });

    // The engine is not running here, yet the click still reaches the script.
    bool modified = false;
    // The script sees the right button as 1 and the shift value 0x105 as 5, while the host handler
    // receives both unchanged.
    report->DoPreviewClick(picture, Qt::RightButton, 0x105, modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(report->Variables()->GetVariable("Args"),
              Variant(QString::number(handleOf(picture)) + QStringLiteral(",1,5")));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].View, picture);
    EXPECT_EQ(clicks[0].Button, Qt::RightButton);
    EXPECT_EQ(clicks[0].Shift, 0x105u);
    // The host sees Modified already true, so the script's handler runs before the host's.
    EXPECT_TRUE(clicks[0].Modified);

    modified = false;
    // The final true selects the double-click path, which sends the middle button to the script as
    // 2.
    report->DoPreviewClick(picture, Qt::MiddleButton, 0, modified, true);
    EXPECT_EQ(report->Variables()->GetVariable("Dbl"), Variant(2));
    ASSERT_EQ(dblClicks.size(), 1u);
    // The Dbl script leaves Modified false; the host sets it, and the caller's flag comes back
    // true.
    EXPECT_FALSE(dblClicks[0].Modified);
    EXPECT_TRUE(modified);
    // The single-click host handler is not called on a double click.
    EXPECT_EQ(clicks.size(), 1u);
}

} // namespace
