// The running script: Execute, Evaluate, CallFunction, Terminate, Clear, variables, the debugging
// hook, executable lines and intermediate code in and out.

#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterStatements.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"

#include <QBuffer>

#include <span>

#include <gtest/gtest.h>

using rtl::Variant;

namespace {

// Each test gets the modules set up by ktInitialize and the script's module entries from AddRTTI
// before it starts.
class RunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
    }

    void compile(const char* syntax, const char* text) { scripttest::compileOrFail(script, syntax, text); }

    // A host procedure that calls Body.
    void addHostProc(const char* syntax, std::function<void(TktMethodHelper*)> body)
    {
        // The handler adapts Body to the method-handler signature and always returns an empty
        // Variant.
        script.AddMethod(
            QString::fromLatin1(syntax),
            TktCallMethodNewEvent([body](TktInstance, TktClassRef, const QString&, TktMethodHelper* caller) {
                body(caller);
                return Variant();
            }));
    }

    // Runs each PascalScript program afresh; its variable r must read as Expected afterwards.
    struct ProgramCase
    {
        const char* Program;
        const char* Expected;
    };
    void expectR(std::span<const ProgramCase> cases)
    {
        for (const ProgramCase& c : cases) {
            SCOPED_TRACE(c.Program);
            // Clearing before each case drops the previous program's variables and procedures, so
            // r comes only from the program just compiled.
            script.Clear();
            compile("PascalScript", c.Program);
            script.Execute();
            EXPECT_EQ(rtl::varToStr(script.Variables(QStringLiteral("r"))), QString::fromLatin1(c.Expected));
            // A finished run must leave the running flag cleared.
            EXPECT_FALSE(script.IsRunning());
        }
    }

    TktScript script;
};

} // namespace

TEST_F(RunTest, EvaluateInEachSyntax)
{
    // Pins the invariant format settings for this scope, so the results do not depend on the
    // host's locale.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    EXPECT_EQ(script.Evaluate(QStringLiteral("2 * (3 + 4)")), Variant(14));
    EXPECT_FALSE(script.EvaluteRiseError());
    script.SetSyntaxType(QStringLiteral("BasicScript"));
    EXPECT_EQ(script.Evaluate(QStringLiteral("7 \\ 2")), Variant(3));
    script.SetSyntaxType(QStringLiteral("C++Script"));
    EXPECT_EQ(script.Evaluate(QStringLiteral("0x10 + 1")), Variant(17));
    script.SetSyntaxType(QStringLiteral("JScript"));
    EXPECT_EQ(rtl::varToStr(script.Evaluate(QStringLiteral("\"a\" + \"b\""))), QStringLiteral("ab"));

    // A compile error is the result, not an exception.
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    // An incomplete expression gives the error message as a string result and sets
    // EvaluteRiseError.
    const Variant err = script.Evaluate(QStringLiteral("1 +"));
    EXPECT_TRUE(script.EvaluteRiseError());
    EXPECT_TRUE(err.isString());
    EXPECT_FALSE(err.toString().isEmpty());
    // A bare script without binding modules evaluates too (the temporary script brings its own).
    TktScript bare;
    EXPECT_EQ(bare.Evaluate(QStringLiteral("1 + 2")), Variant(3));
}

TEST_F(RunTest, EvaluateSeesTheRunningProceduresLocals)
{
    Variant seen;
    addHostProc("procedure Probe",
                [&](TktMethodHelper*) { seen = script.Evaluate(QStringLiteral("local * 2")); });
    compile("PascalScript",
            "procedure P;\nvar local: Integer;\nbegin\n  local := 21;\n  Probe;\nend;\nbegin P; end.");
    script.Execute();
    EXPECT_EQ(seen, Variant(42));
    EXPECT_EQ(script.ProgRunning(), nullptr);
}

TEST_F(RunTest, CallFunctionPassesArgumentsAndDefaults)
{
    compile("PascalScript",
            "var calls: Integer;\n"
            "function Add(a: Integer; b: Integer = 10): Integer;\nbegin Result := a + b; end;\n"
            "function Show(a, b: Variant): String;\nbegin\n  calls := calls + 1;\n"
            "  if b = Null then Result := 'null' else Result := VarToStr(b);\nend;\n"
            "procedure Swap(var x, y: Integer);\nvar t: Integer;\nbegin t := x; x := y; y := t; end;\n"
            "begin end.");
    EXPECT_EQ(script.CallFunction(QStringLiteral("Add"), Variant::arrayOf({Variant(1), Variant(2)})),
              Variant(3));
    // The missing second argument takes its default of 10: 1 + 10 = 11.
    EXPECT_EQ(script.CallFunction(QStringLiteral("Add"), Variant::arrayOf({Variant(1)})), Variant(11));
    // A missing argument without a default is Null, never the previous call's value.
    EXPECT_EQ(script.CallFunction(QStringLiteral("Show"), Variant::arrayOf({Variant(1), Variant(2)})),
              Variant(QStringLiteral("2")));
    EXPECT_EQ(script.CallFunction(QStringLiteral("Show"), Variant::arrayOf({Variant(1)})),
              Variant(QStringLiteral("null")));
    // Not a procedure: Null, and nothing runs.
    EXPECT_TRUE(script.CallFunction(QStringLiteral("calls"), Variant()).isNull());
    // IntToStr is a module function, not a procedure of the compiled script, so CallFunction
    // returns Null.
    EXPECT_TRUE(script.CallFunction(QStringLiteral("IntToStr"), Variant::arrayOf({Variant(1)})).isNull());
    // More arguments than parameters: the list index error.
    EXPECT_THROW(
        script.CallFunction(QStringLiteral("Add"), Variant::arrayOf({Variant(1), Variant(2), Variant(3)})),
        rtl::Exception);

    Variant args = Variant::arrayOf({Variant(1), Variant(2)});
    // CallFunction1 writes the values of var parameters back into args, so the array comes out
    // swapped.
    EXPECT_TRUE(script.CallFunction1(QStringLiteral("Swap"), args).isNull());
    EXPECT_EQ(args.arrayGet(0), Variant(2));
    EXPECT_EQ(args.arrayGet(1), Variant(1));
}

TEST_F(RunTest, CallingARunningProcedureKeepsItsLocals)
{
    bool reentered = false;
    addHostProc("procedure Reenter", [&](TktMethodHelper*) {
        if (reentered)
            return;
        reentered = true;
        // The inner F(100) runs while the outer F(5) is suspended in Reenter and returns 100 + 100
        // = 200. The outer call must then still see local = 5, giving r = 5 + 5 = 10.
        EXPECT_EQ(script.CallFunction(QStringLiteral("F"), Variant::arrayOf({Variant(100)})), Variant(200));
    });
    compile("PascalScript", "var r: Integer;\n"
                            "function F(n: Integer): Integer;\nvar local: Integer;\nbegin\n"
                            "  local := n;\n  Reenter;\n  Result := local + n;\nend;\n"
                            "begin r := F(5); end.");
    // Reenter calls F only once, on its first entry; the reentered flag stops the inner F from
    // calling again.
    script.Execute();
    EXPECT_TRUE(reentered);
    EXPECT_EQ(script.Variables(QStringLiteral("r")), Variant(10));
}

TEST_F(RunTest, RecursionRestoresLocalsAndVarParameters)
{
    compile("PascalScript",
            "var r, cnt: Integer;\n"
            "function Sum(n: Integer): Integer;\nbegin\n"
            "  if n = 0 then Result := 0 else begin Result := Sum(n - 1); Result := Result + n; end;\nend;\n"
            "procedure Count(var c: Integer; n: Integer);\nbegin\n"
            "  if n > 0 then Count(c, n - 1);\n  c := c + 1;\nend;\n"
            "begin r := Sum(4); cnt := 0; Count(cnt, 3); end.");
    script.Execute();
    // Sum(4) = 4 + 3 + 2 + 1 + 0 = 10; Count(cnt, 3) recurses down to n = 0 and adds 1 on each of
    // its four levels, giving 4.
    EXPECT_EQ(script.Variables(QStringLiteral("r")), Variant(10));
    EXPECT_EQ(script.Variables(QStringLiteral("cnt")), Variant(4));
}

// Text locals are kept apart from other values, and a procedure may have more locals than are
// saved without allocating: every kind comes back after the inner call.
TEST_F(RunTest, RecursionRestoresTextLocalsAndManyLocals)
{
    // Each case leaves r = the value in the second column: G(2) keeps its own t = "L2" after G(1)
    // and G(0). F(3) holds seven integer locals n..n+6, whose sum is 7*3 + 21 = 42. H(2) keeps all
    // three of its string locals.
    const ProgramCase cases[] = {
        {"var r: String;\nfunction G(n: Integer): String;\nvar t: String;\nbegin\n"
         "  t := 'L' + IntToStr(n);\n  if n > 0 then G(n - 1);\n  Result := t;\nend;\n"
         "begin r := G(2); end.",
         "L2"},
        {"var r: String;\nfunction F(n: Integer): String;\n"
         "var a, b, c, d, e, h, k: Integer; t: String;\nbegin\n"
         "  a := n; b := n + 1; c := n + 2; d := n + 3; e := n + 4; h := n + 5; k := n + 6;\n"
         "  t := 'L' + IntToStr(n);\n  if n > 0 then F(n - 1);\n"
         "  Result := t + ':' + IntToStr(a + b + c + d + e + h + k);\nend;\n"
         "begin r := F(3); end.",
         "L3:42"},
        {"var r: String;\nfunction H(n: Integer): String;\nvar a, b, c: String;\nbegin\n"
         "  a := 'a' + IntToStr(n); b := 'b' + IntToStr(n); c := 'c' + IntToStr(n);\n"
         "  if n > 0 then H(n - 1);\n  Result := a + b + c;\nend;\n"
         "begin r := H(2); end.",
         "a2b2c2"},
    };
    expectR(cases);
}

// A recursive call left early, by an exception caught further up or by Exit, still gives every
// caller back its own parameters, Result and locals (texts among them); a call with two arguments
// reads both from the caller before either parameter changes.
TEST_F(RunTest, CallsLeftEarlyGiveTheCallerItsLocalsBack)
{
    // Worked case one: F(1) catches F(0)'s exception and returns "R1" + "!" + "L1"; F(2) then
    // appends its own t, giving "R2" + "R1!L1" + "L2".
    const ProgramCase cases[] = {
        // Raised at the bottom, caught one call up: that call and its caller see their own n, t
        // and Result.
        {"var r: String;\nfunction F(n: Integer): String;\nvar t: String;\nbegin\n"
         "  t := 'L' + IntToStr(n); Result := 'R' + IntToStr(n);\n"
         "  if n = 0 then RaiseException('bottom');\n"
         "  if n = 1 then begin try F(n - 1); except Result := Result + '!' + t; end; exit; end;\n"
         "  Result := Result + F(n - 1) + t;\nend;\n"
         "begin r := F(2); end.",
         "R2R1!L1L2"},
        // Raised at the bottom, caught in the main block: the main block's variables stay.
        {"var r: String;\nfunction F(n: Integer): String;\nvar t: String;\nbegin\n"
         "  t := 'L' + IntToStr(n);\n  if n = 0 then RaiseException('bottom');\n"
         "  Result := F(n - 1) + t;\nend;\n"
         "begin r := 'kept'; try r := F(3); except r := r + '!'; end; end.",
         "kept!"},
        // Exit in the inner calls: the outer ones go on with their own values.
        {"var r: Integer;\nfunction F(n: Integer): Integer;\nvar k: Integer;\nbegin\n"
         "  k := n * 10; Result := n;\n  if n < 2 then exit;\n"
         "  Result := F(n - 1) + F(n - 2) + k;\nend;\n"
         "begin r := F(5); end.",
         "215"},
        // Both arguments come from the caller's parameters as they were before the call.
        {"var r: Integer;\nfunction A(m, n: Integer): Integer;\nbegin\n"
         "  if m = 0 then Result := n + 1\n"
         "  else if n = 0 then Result := A(m - 1, 1)\n"
         "  else Result := A(m - 1, A(m, n - 1));\nend;\n"
         "begin r := A(2, 3); end.",
         "9"},
    };
    expectR(cases);
}

// An operand is read where it lies only when nothing is evaluated after it: the left one is read
// before a right side whose call changes it through a var parameter, the right one after a left
// side that does.
TEST_F(RunTest, OperandsAreReadLeftToRightAroundCallsThatChangeThem)
{
    // B adds 10 to its var argument. F reads n = 1 before B runs: 1 - 0 = 1. G reads n after B: 0
    // + 11 = 11. H compares 1 < 0, giving 2. K uses n = 11 on both later reads: 0 - 22 + 11 = -11.
    compile("PascalScript",
            "var r1, r2, r3, r4: Integer;\n"
            "function B(var a: Integer): Integer; begin a := a + 10; Result := 0; end;\n"
            "function F(n: Integer): Integer; begin Result := n - B(n); end;\n"
            "function G(n: Integer): Integer; begin Result := B(n) + n; end;\n"
            "function H(n: Integer): Integer; begin if n < B(n) then Result := 1 else Result := 2; end;\n"
            "function K(n: Integer): Integer; begin Result := B(n) - n * 2 + n; end;\n"
            "begin r1 := F(1); r2 := G(1); r3 := H(1); r4 := K(1); end.");
    script.Execute();
    const std::pair<const char*, int> expected[] = {{"r1", 1}, {"r2", 11}, {"r3", 2}, {"r4", -11}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(script.Variables(QString::fromLatin1(name)), Variant(value)) << name;
}

// The same recursion in every syntax gives the same numbers, however the operands are written
// (constants on either side, texts joined to a constant).
TEST_F(RunTest, RecursionGivesTheSameResultsInEverySyntax)
{
    // Each program computes fib(15) = 610, so r = 610 * 2 - 1 = 1219, and tag(3) joins "ab" three
    // times.
    const std::pair<const char*, const char*> programs[] = {
        {"PascalScript",
         "var r: Integer; s: String;\n"
         "function fib(n: Integer): Integer;\nbegin\n"
         "  if n < 2 then Result := n else Result := fib(n - 1) + fib(n - 2);\nend;\n"
         "function tag(n: Integer): String;\nbegin\n"
         "  if 1 > n then Result := '' else Result := tag(n - 1) + 'ab';\nend;\n"
         "begin r := fib(15) * 2 - 1; s := tag(3); end."},
        {"C++Script",
         "int r; string s;\n"
         "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
         "string tag(int n) { if (1 > n) return \"\"; return tag(n - 1) + \"ab\"; }\n"
         "{ r = fib(15) * 2 - 1; s = tag(3); }"},
        {"BasicScript",
         "Dim r, s\n"
         "Function fib(n)\n  If n < 2 Then\n    Return n\n  End If\n  Return fib(n - 1) + fib(n - 2)\n"
         "End Function\n"
         "Function tag(n)\n  If 1 > n Then\n    Return \"\"\n  End If\n  Return tag(n - 1) & \"ab\"\n"
         "End Function\n"
         "r = fib(15) * 2 - 1\ns = tag(3)\n"},
        {"JScript",
         "var r, s;\n"
         "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
         "function tag(n) { if (1 > n) return \"\"; return tag(n - 1) + \"ab\"; }\n"
         "r = fib(15) * 2 - 1; s = tag(3);"},
    };
    for (const auto& [syntax, text] : programs) {
        SCOPED_TRACE(syntax);
        script.Clear();
        compile(syntax, text);
        script.Execute();
        EXPECT_EQ(rtl::varToStr(script.Variables(QStringLiteral("r"))), QStringLiteral("1219"));
        EXPECT_EQ(rtl::varToStr(script.Variables(QStringLiteral("s"))), QStringLiteral("ababab"));
    }
}

// A function's Result starts as an empty value of its type on every call, never as what the
// previous call left in it.
TEST_F(RunTest, ResultStartsEmptyOfItsTypeOnEveryCall)
{
    // The receiving variables are Variants, so each keeps the type of the function's Result: a
    // call with False shows the empty value of that type (0, empty string, False, 64-bit 0).
    compile("PascalScript",
            "var i1, i2, s1, s2, b1, b2, l1, l2: Variant;\n"
            "function I(x: Boolean): Integer; begin if x then Result := 7; end;\n"
            "function S(x: Boolean): String; begin if x then Result := 'v'; end;\n"
            "function B(x: Boolean): Boolean; begin if x then Result := True; end;\n"
            "function L(x: Boolean): Int64; begin if x then Result := 5; end;\n"
            "begin i1 := I(True); i2 := I(False); s1 := S(True); s2 := S(False);\n"
            "  b1 := B(True); b2 := B(False); l1 := L(True); l2 := L(False); end.");
    script.Execute();
    const std::pair<const char*, Variant> expected[] = {
        {"i1", Variant(7)},    {"i2", Variant(0)},     {"s1", Variant(QStringLiteral("v"))},
        {"s2", Variant(QString())}, {"b1", Variant(true)}, {"b2", Variant(false)},
        {"l1", Variant(qint64(5))}, {"l2", Variant(qint64(0))},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(script.Variables(QString::fromLatin1(name)), value) << name;
}

TEST_F(RunTest, TerminateStopsTheRunAndTheNextExecuteRunsNormally)
{
    bool stop = true;
    // Terminate in the host procedure stops the whole run, so neither a := a + 1 nor b := 1 runs.
    // Execute clears the flag on the way out.
    addHostProc("procedure Stop", [&](TktMethodHelper*) {
        if (stop)
            script.Terminate();
    });
    compile("PascalScript", "var a, b: Integer;\nprocedure P;\nbegin\n  Stop;\n  a := a + 1;\nend;\n"
                            "begin a := 0; b := 0; P; b := 1; end.");
    script.Execute();
    EXPECT_EQ(script.Variables(QStringLiteral("a")), Variant(0));
    EXPECT_EQ(script.Variables(QStringLiteral("b")), Variant(0));
    EXPECT_FALSE(script.Terminated());
    EXPECT_FALSE(script.IsRunning());
    stop = false;
    script.Execute();
    EXPECT_EQ(script.Variables(QStringLiteral("a")), Variant(1));
    EXPECT_EQ(script.Variables(QStringLiteral("b")), Variant(1));
}

TEST_F(RunTest, StrayFlagsNeverCutLaterRunsShort)
{
    compile("PascalScript", "var n: Integer;\nprocedure P;\nbegin n := n + 1; n := n + 1; end;\n"
                            "begin n := 0; P; n := n + 10; end.");
    // Break and continue flags left set before Execute must not cut the run short: P adds 2 and
    // the main block adds 10, giving 12.
    script.SetBreakCalled(true);
    script.SetContinueCalled(true);
    script.Execute();
    EXPECT_EQ(script.Variables(QStringLiteral("n")), Variant(12));
    auto* p = dynamic_cast<TktProcVariable*>(script.FindLocal(QStringLiteral("P")));
    ASSERT_NE(p, nullptr);
    // The flag is set on P's own program, and CallFunction still runs both statements: 12 + 2 =
    // 14.
    p->Program()->SetBreakCalled(true);
    script.CallFunction(QStringLiteral("P"), Variant());
    EXPECT_EQ(script.Variables(QStringLiteral("n")), Variant(14));
}

TEST_F(RunTest, ExceptionsLeaveExecuteWithTheFlagsCleared)
{
    // i is 0 when it is used as the divisor, so the run raises Division by zero.
    compile("PascalScript", "var i: Integer;\nbegin\n  i := 0;\n  i := 1 div i;\nend.");
    try {
        script.Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Division by zero"));
    }
    EXPECT_FALSE(script.IsRunning());
    EXPECT_FALSE(script.ExitCalled());
}

TEST_F(RunTest, ClearKeepsModuleItemsAndRemovesTheScriptsOwn)
{
    compile("PascalScript", "var mine: Integer;\nprocedure P; begin end;\nbegin mine := 1; end.");
    int owner = 0;
    // hostVar is registered while the owner stamp is set, so ClearItems(&owner) can remove it.
    script.SetAddedBy(&owner);
    script.SetVariables(QStringLiteral("hostVar"), Variant(5));
    script.SetAddedBy(nullptr);
    EXPECT_NE(script.FindLocal(QStringLiteral("hostVar")), nullptr);

    // ClearItems removes the entries stamped with owner and leaves the compiled variable mine, but
    // the compiled statements are gone.
    script.ClearItems(&owner);
    EXPECT_EQ(script.FindLocal(QStringLiteral("hostVar")), nullptr);
    EXPECT_NE(script.FindLocal(QStringLiteral("mine")), nullptr);
    EXPECT_EQ(script.Statement()->Count(), 0);

    // Clear removes the script's own variables and procedures, but keeps the module functions and
    // registered types.
    script.Clear();
    EXPECT_EQ(script.FindLocal(QStringLiteral("mine")), nullptr);
    EXPECT_EQ(script.FindLocal(QStringLiteral("P")), nullptr);
    EXPECT_NE(script.FindLocal(QStringLiteral("IntToStr")), nullptr);
    EXPECT_NE(script.FindLocal(QStringLiteral("Integer")), nullptr);
    // The same text compiles again after Clear.
    compile("PascalScript", "var mine: Integer;\nbegin mine := 2; end.");
    script.Execute();
    EXPECT_EQ(script.Variables(QStringLiteral("mine")), Variant(2));
}

TEST_F(RunTest, VariablesReadAndWrite)
{
    // Reading an unknown name gives Null and creates nothing.
    EXPECT_TRUE(script.Variables(QStringLiteral("nothing")).isNull());
    // Writing to an unknown name creates a Variant-typed entry, which later reads find regardless
    // of case.
    script.SetVariables(QStringLiteral("fresh"), Variant(QStringLiteral("x")));
    TktCustomVariable* v = script.FindLocal(QStringLiteral("fresh"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Typ(), fvtVariant);
    EXPECT_EQ(script.Variables(QStringLiteral("FRESH")), Variant(QStringLiteral("x")));
}

TEST_F(RunTest, RunLineHookAndExecutableLines)
{
    compile("PascalScript", "var a: Integer;\nbegin\n  a := 1;\n\n  if a = 1 then\n    a := 2;\nend.");
    EXPECT_FALSE(script.IsExecutableLine(1));
    EXPECT_TRUE(script.IsExecutableLine(3));
    EXPECT_FALSE(script.IsExecutableLine(4));
    EXPECT_TRUE(script.IsExecutableLine(5));
    EXPECT_TRUE(script.IsExecutableLine(6));
    EXPECT_FALSE(script.IsExecutableLine(3, QStringLiteral("other")));

    QStringList lines;
    script.SetOnRunLine(
        [&](TktScript*, const QString& unit, const QString& pos) { lines << unit + u'@' + pos; });
    script.Execute();
    // Each position is line:column of a statement, with an empty unit name: a := 1 at 3:3, the if
    // at 5:3, a := 2 at 6:5.
    EXPECT_EQ(lines.join(u' '), QStringLiteral("@3:3 @5:3 @6:5"));
    // Evaluate does not fire the hook and restores it.
    lines.clear();
    script.Evaluate(QStringLiteral("1"));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(static_cast<bool>(script.OnRunLine()));
}

// The line hook of a parent script is reached from a procedure's lines, and any script's hook keeps
// working while other scripts set, clear or drop theirs, also after an Evaluate from inside a run.
TEST_F(RunTest, RunLineHookSurvivesOtherScriptsHooks)
{
    script.AddMethod(QStringLiteral("procedure Probe"),
                     TktCallMethodNewEvent([&](TktInstance, TktClassRef, const QString&, TktMethodHelper*) {
                         // Evaluate runs while the script is executing; its own lines must not
                         // reach the hook, and the hook must still fire afterwards.
                         script.Evaluate(QStringLiteral("a + 1"));
                         return Variant();
                     }));
    compile("PascalScript", "var a: Integer;\nprocedure P;\nbegin\n  a := a + 1;\nend;\n"
                            "begin\n  P;\n  Probe;\n  P;\nend.");
    QStringList lines;
    script.SetOnRunLine([&](TktScript*, const QString&, const QString& pos) { lines << pos; });
    {
        TktScript other;
        other.SetOnRunLine([](TktScript*, const QString&, const QString&) {});
        // Setting a second hook replaces the first on the same script; neither hook may reach the
        // script under test.
        other.SetOnRunLine([](TktScript*, const QString&, const QString&) {}); // replaced, still one
    } // destroyed with its hook
    TktScript cleared;
    cleared.SetOnRunLine([](TktScript*, const QString&, const QString&) {});
    // Setting a null hook clears it.
    cleared.SetOnRunLine(nullptr);
    script.Execute();
    EXPECT_EQ(lines.join(u' '), QStringLiteral("7:3 4:3 8:3 9:3 4:3"));
    script.SetOnRunLine(nullptr);
    lines.clear();
    script.Execute();
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(RunTest, IntermediateCodeRoundTrip)
{
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.Lines().SetText(
        QStringLiteral("var r: Integer;\nfunction F(n: Integer): Integer; begin Result := n * 3 end;\n"
                       "begin r := F(4); end."));
    QByteArray il;
    QBuffer out(&il);
    out.open(QIODevice::WriteOnly);
    // GetILCode compiles the text set in Lines and writes its intermediate code to the stream.
    ASSERT_TRUE(script.GetILCode(out));

    TktScript other;
    other.AddRTTI();
    QBuffer in(&il);
    in.open(QIODevice::ReadOnly);
    // The intermediate code runs in another script that has the modules: F(4) = 4 * 3 = 12.
    ASSERT_TRUE(other.SetILCode(in)) << other.ErrorMsg().toStdString();
    other.Execute();
    EXPECT_EQ(other.Variables(QStringLiteral("r")), Variant(12));

    QByteArray junk(
        "<?xml version=\"1.0\"?><program><assignstmt pos=\"1:1\"><dsgn><node text=\"zz\" pos=\"1:2\"/></dsgn>"
        "<expr><number text=\"1\"/></expr></assignstmt></program>");
    QBuffer bad(&junk);
    bad.open(QIODevice::ReadOnly);
    TktScript third;
    third.AddRTTI();
    // The assignment refers to an undeclared name zz; the error names it and gives the pos
    // attribute of its node.
    EXPECT_FALSE(third.SetILCode(bad));
    EXPECT_EQ(third.ErrorMsg(), QStringLiteral("Undeclared identifier: 'zz'"));
    EXPECT_EQ(third.ErrorPos(), QStringLiteral("1:2"));
}

TEST_F(RunTest, EndlessRecursionRaisesInsteadOfCrashing)
{
    compile("PascalScript",
            "var r: Integer;\nfunction D(n: Integer): Integer;\nbegin Result := D(n + 1); end;\n"
            "begin r := D(0); end.");
    try {
        script.Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        // Unbounded recursion raises EStackOverflow with the message "Stack overflow" instead of
        // overflowing the native stack.
        EXPECT_EQ(e.className(), QStringLiteral("EStackOverflow"));
        EXPECT_EQ(e.message(), QStringLiteral("Stack overflow"));
    }
    EXPECT_FALSE(script.IsRunning());
    // Deep but finite recursion still works, and the next run starts afresh.
    script.ClearItems(nullptr);
    compile("PascalScript", "var r: Integer;\nfunction D(n: Integer): Integer;\n"
                            "begin if n = 0 then Result := 0 else Result := D(n - 1) + 1; end;\n"
                            "begin r := D(200); end.");
    script.Execute();
    // Each level adds 1, so D(200) returns 200, and a recursion depth of 200 stays within the
    // limit.
    EXPECT_EQ(script.Variables(QStringLiteral("r")), Variant(200));
}
