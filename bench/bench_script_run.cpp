// Running compiled PascalScript: a counted loop of ten million additions and a recursive fib(30)
// (about 2.7 million calls). Both run through the statement tree, the expression nodes and the
// designators, so they show the cost of a statement and of a procedure call.

#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"

#include <benchmark/benchmark.h>

namespace {

void compileOrSkip(benchmark::State& state, TktScript& script, const char* text)
{
    ktInitialize();
    script.AddRTTI();
    script.Lines().SetText(QString::fromLatin1(text));
    if (!script.Compile())
        state.SkipWithError(
            (script.ErrorMsg() + QLatin1String(" at ") + script.ErrorPos()).toStdString().c_str());
}

void BM_Loop10M(benchmark::State& state)
{
    TktScript script;
    compileOrSkip(state, script,
                  "var i: Integer; s: Int64; begin s := 0; for i := 1 to 10000000 do s := s + i; end.");
    for (auto _ : state) {
        script.Execute();
        if (script.Variables(QStringLiteral("s")).toInt64() != 50000005000000LL)
            state.SkipWithError("wrong sum");
    }
}
BENCHMARK(BM_Loop10M)->Unit(benchmark::kMillisecond);

void BM_Fib30(benchmark::State& state)
{
    TktScript script;
    compileOrSkip(state, script,
                  "var r: Integer;\n"
                  "function fib(n: Integer): Integer;\n"
                  "begin\n"
                  "  if n < 2 then Result := n else Result := fib(n - 1) + fib(n - 2);\n"
                  "end;\n"
                  "begin r := fib(30); end.");
    for (auto _ : state) {
        script.Execute();
        if (script.Variables(QStringLiteral("r")).toInt() != 832040)
            state.SkipWithError("wrong fib");
    }
}
BENCHMARK(BM_Fib30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
