// Running compiled PascalScript: a counted loop of ten million additions and a recursive fib(30)
// (about 2.7 million calls). The loop shows the cost of a statement on the integer path of
// assignments; fib that of a procedure call through the designators and the expression nodes. Both also run as
// whole processes against the same programs in Lua 5.4 (Debian's lua5.4), alternately.

#include "bench/BenchRatio.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>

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

const char* const kLoop = "var i: Integer; s: Int64; begin s := 0; for i := 1 to 10000000 do s := s + i; end.";
const char* const kFib = "var r: Integer;\n"
                         "function fib(n: Integer): Integer;\n"
                         "begin\n"
                         "  if n < 2 then Result := n else Result := fib(n - 1) + fib(n - 2);\n"
                         "end;\n"
                         "begin r := fib(30); end.";
const char* const kLuaLoop = "local s = 0 for i = 1, 10000000 do s = s + i end assert(s == 50000005000000)";
const char* const kLuaFib = "function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end "
                            "assert(fib(30) == 832040)";

void BM_Loop10M(benchmark::State& state)
{
    TktScript script;
    compileOrSkip(state, script, kLoop);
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
    compileOrSkip(state, script, kFib);
    for (auto _ : state) {
        script.Execute();
        if (script.Variables(QStringLiteral("r")).toInt() != 832040)
            state.SkipWithError("wrong fib");
    }
}
BENCHMARK(BM_Fib30)->Unit(benchmark::kMillisecond);

// One program compiled and run in this process (a child of the comparison): 0 when it succeeded.
// The syntax is PascalScript unless named (for profiling the others by hand).
int runOnce(const char* Text, const char* Syntax)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    if (Syntax)
        script.SetSyntaxType(QString::fromLatin1(Syntax));
    script.Lines().SetText(QString::fromLatin1(Text));
    if (!script.Compile())
        return 1;
    script.Execute();
    return 0;
}

// Whole processes against lua5.4, alternately: fib(30) aims at 3 times Lua's time at most, the
// loop at 2 times.
void BM_AgainstLua(benchmark::State& state, const char* Label, const char* Ours, const char* Lua)
{
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty()) {
        state.SkipWithError("lua5.4 is not installed (tools/setup.sh installs it)");
        return;
    }
    benchsupport::compareWithAnchor(state, Label,
                                    {QCoreApplication::applicationFilePath(),
                                     {QStringLiteral("--run"), QString::fromLatin1(Ours)}},
                                    {lua, {QStringLiteral("-e"), QString::fromLatin1(Lua)}}, 5);
}
BENCHMARK_CAPTURE(BM_AgainstLua, Fib30, "fib(30) against Lua 5.4", kFib, kLuaFib)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_AgainstLua, Loop10M, "loop of 10M against Lua 5.4", kLoop, kLuaLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--run")
        return runOnce(argv[2], argc > 3 ? argv[3] : nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
