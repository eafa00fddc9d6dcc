// What a script pays to reach host objects through the bindings: a million iterations of plain
// variable arithmetic (the yardstick), a string list's Count, its IndexOf, and a report text object's
// Left; and the cost of a new report, whose script gets every binding module.

#include "engine/pgnEngineInit.h"
#include "model/pgnClass.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Compiles the text once, outside the timed loop. A failed compile reports the message and
// position and returns before the loop. Each round then executes the whole script, which is a
// million passes of its for loop.
void run(benchmark::State& state, TktScript& script, const char* text)
{
    script.Lines().SetText(QString::fromLatin1(text));
    if (!script.Compile()) {
        state.SkipWithError((script.ErrorMsg() + QLatin1String(" at ") + script.ErrorPos()).toStdString().c_str());
        return;
    }
    for (auto _ : state)
        script.Execute();
}

void BM_PlainVariables(benchmark::State& state)
{
    // The interpreter is initialised before the script is made, and AddRTTI gives it the class
    // bindings such as TStringList.
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    // Only local integer arithmetic, with no host object involved. The other timings are set
    // against this one.
    run(state, script, "var i, s, v: Integer; begin s := 0; v := 2; for i := 1 to 1000000 do s := s + v; end.");
}
BENCHMARK(BM_PlainVariables)->Unit(benchmark::kMillisecond);

void BM_StringListCount(benchmark::State& state)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    run(state, script,
        "var i, s: Integer; L: TStringList;\n"
        "begin L := TStringList.Create; L.Add('a'); L.Add('b'); s := 0;\n"
        "  for i := 1 to 1000000 do s := s + L.Count; L.Free; end.");
}
BENCHMARK(BM_StringListCount)->Unit(benchmark::kMillisecond);

void BM_StringListIndexOf(benchmark::State& state)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    run(state, script,
        "var i, n: Integer; L: TStringList;\n"
        "begin L := TStringList.Create; L.Add('a'); L.Add('b');\n"
        "  for i := 1 to 1000000 do n := L.IndexOf('b'); L.Free; end.");
}
BENCHMARK(BM_StringListIndexOf)->Unit(benchmark::kMillisecond);

void BM_ReportObjectLeft(benchmark::State& state)
{
    // The engine's initialisation precedes the report. Memo1 reaches the script through AddObject
    // as a host object.
    pgnEngineInitialize();
    TpgnReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* memo = new TpgnMemoView(page);
    memo->SetName(QStringLiteral("Memo1"));
    TktScript script;
    script.AddRTTI();
    script.AddObject(QStringLiteral("Memo1"), memo);
    // The memo outlives the rounds, so Left keeps growing. After three rounds it is 3,000,000
    // above its start.
    run(state, script, "var i: Integer; begin for i := 1 to 1000000 do Memo1.Left := Memo1.Left + 1; end.");
}
BENCHMARK(BM_ReportObjectLeft)->Unit(benchmark::kMillisecond);

void BM_NewReport(benchmark::State& state)
{
    pgnEngineInitialize();
    for (auto _ : state) {
        // Each round builds a report and frees it at the end of the scope. DoNotOptimize keeps the
        // construction from being dropped.
        auto report = std::make_unique<TpgnReport>(nullptr);
        benchmark::DoNotOptimize(report.get());
    }
}
BENCHMARK(BM_NewReport)->Unit(benchmark::kMillisecond);

} // namespace

// The library's own main runs the benchmarks, and no Qt application object is made here.
BENCHMARK_MAIN();
