// Loops whose bodies run no statement (empty, or only continue) still report a line each round, so a
// host's line hook can stop them with Terminate instead of hanging.

#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct EndlessLoop
{
    const char* syntax;
    const char* text;
};

const EndlessLoop kLoops[] = {
    {"PascalScript", "begin while True do ; end."},
    {"PascalScript", "var i: Integer; begin i := 0; while i < 3 do continue; end."},
    {"PascalScript", "var i: Integer; begin i := 0; repeat until i > 3; end."},
    {"C++Script", "int n; { while (n < 3) continue; }"},
    {"C++Script", "int n; { for (n = 0; n < 3; ) {} }"},
    {"JScript", "var i = 0; do {} while (i < 3);"},
    {"BasicScript", "Dim i\nFor i = -100000000 To 2 Step 0.5\nNext"},
};

// Runs the compiled script with a line hook that terminates it at the 1000th line; the lines reported.
int runStoppingAtLine1000(TktScript& script)
{
    int lines = 0;
    script.SetOnRunLine([&](TktScript* s, const QString&, const QString&) {
        if (++lines == 1000)
            s->Terminate();
    });
    script.Execute();
    return lines;
}

TEST(LoopTerminate, LineHookStopsLoopsWithoutStatements)
{
    ktInitialize();
    for (const EndlessLoop& loop : kLoops) {
        SCOPED_TRACE(loop.text);
        TktScript script;
        script.AddRTTI();
        scripttest::compileOrFail(script, loop.syntax, loop.text);
        EXPECT_EQ(runStoppingAtLine1000(script), 1000);
    }
}

// A counting loop over one integer assignment stops at the line the hook terminates on: that
// assignment no longer runs.
TEST(LoopTerminate, LineHookStopsACountingLoopAtItsLine)
{
    ktInitialize();
    for (const char* text : {"var i, n: Integer; begin for i := 1 to 100000 do n := n + 1; end.",
                              "var i, n: Integer; begin for i := 100000 downto 1 do n := n + 1; end."}) {
        SCOPED_TRACE(text);
        TktScript script;
        script.AddRTTI();
        scripttest::compileOrFail(script, "PascalScript", text);
        EXPECT_EQ(runStoppingAtLine1000(script), 1000);
        EXPECT_EQ(script.Variables(QStringLiteral("n")).toInt(), 998); // the first line is the loop's
    }
}

TEST(LoopTerminate, BodiesWithStatementsReportOnlyTheirOwnLines)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    scripttest::compileOrFail(script, "PascalScript",
                              "var i, n: Integer;\nbegin\n  for i := 1 to 3 do\n    n := n + i;\nend.");
    QStringList lines;
    script.SetOnRunLine([&](TktScript*, const QString&, const QString& pos) { lines << pos; });
    script.Execute();
    EXPECT_EQ(lines.join(u' '), QStringLiteral("3:3 4:5 4:5 4:5"));
}

} // namespace
