// Statements: loops and their flags, case, try/except and try/finally, exit.

#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_init.h"

#include <gtest/gtest.h>

using rtl::Variant;

namespace {

class StatementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
        script.SetAddedBy(&host);
        script.AddMethod("procedure Fail(Msg: String)",
                         TktCallMethodNewEvent(
                             [](TktInstance, TktClassRef, const QString&, TktMethodHelper* c) -> Variant {
                                 throw rtl::EConvertError(rtl::varToStr(c->GetVParam(0)));
                             }));
        script.AddMethod(
            "procedure FailStd",
            TktCallMethodNewEvent([](TktInstance, TktClassRef, const QString&, TktMethodHelper*) -> Variant {
                throw std::runtime_error("std failure");
            }));
        script.SetAddedBy(nullptr);
    }

    QString run(const char* syntax, const char* text, const char* name)
    {
        script.ClearItems(nullptr);
        script.SetSyntaxType(QString::fromLatin1(syntax));
        script.Lines().SetText(QString::fromUtf8(text));
        if (!script.Compile())
            return QStringLiteral("compile error: ") + script.ErrorMsg() + QStringLiteral(" at ") +
                   script.ErrorPos();
        script.Execute();
        return rtl::varToStr(script.Variables(QString::fromLatin1(name)));
    }

    TktScript script;
    int host = 0;
};

struct Case
{
    const char* syntax;
    const char* text;
    const char* expected; // the value of s
};

} // namespace

TEST_F(StatementsTest, ControlFlow)
{
    const Case cases[] = {
        // A case whose value matches two branches runs only the first.
        {"PascalScript", "var s: String; begin case 3 of 1..5: s := 'a'; 3: s := 'b'; end; end.", "a"},
        {"PascalScript", "var s: String; begin case 9 of 1: s := 'a'; else s := 'e'; end; end.", "e"},
        // A downward loop from 3 to 1 leaves the variable at 1.
        {"PascalScript", "var s: String; i: Integer; begin for i := 3 downto 1 do ; s := IntToStr(i); end.",
         "1"},
        // The end value is read once, before the loop.
        {"PascalScript",
         "var s: String; i, e, n: Integer; begin e := 3; for i := 1 to e do begin e := 10; n := n + 1; end; "
         "s := IntToStr(n); end.",
         "3"},
        // A float loop variable counts by integers.
        {"PascalScript", "var s: String; f: Extended; begin for f := 1 to 3 do s := s + FloatToStr(f); end.",
         "123"},
        // In a C-like loop continue still runs the step statement.
        {"C++Script",
         "string s; int i; { for (i = 0; i < 4; i++) { if (i == 1) continue; s = s + IntToStr(i); } }",
         "023"},
        // do ... while repeats while the condition is true and runs at least once.
        {"C++Script", "string s; int i; { i = 5; do { s = s + \"x\"; i++; } while (i < 3); }", "x"},
        {"JScript", "var s = \"\"; var i = 0; do { s += IntToStr(i); i++; } while (i < 3);", "012"},
        {"PascalScript",
         "var s: String; i, j: Integer;\nbegin\n  for i := 1 to 2 do\n    for j := 1 to 3 do begin\n"
         "      if j = 2 then continue;\n      s := s + IntToStr(i) + IntToStr(j) + ' ';\n    end;\nend.",
         "11 13 21 23 "},
        {"PascalScript",
         "var s: String;\nprocedure P;\nvar i: Integer;\nbegin\n  for i := 1 to 5 do begin\n"
         "    if i = 3 then exit;\n    s := s + IntToStr(i);\n  end;\nend;\nbegin P; s := s + '!'; end.",
         "12!"},
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 5 To 1 Step -2\n  s = s & i\nNext\n", "531"},
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 1 To 5\n  If i = 3 Then Break\n  s = s & i\nNext\n",
         "12"},
    };
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    for (const Case& c : cases)
        EXPECT_EQ(run(c.syntax, c.text, "s").toStdString(), c.expected) << c.text;
}

TEST_F(StatementsTest, TryExceptSeesTheExceptionAndContinues)
{
    EXPECT_EQ(run("PascalScript",
                  "var s: String;\nbegin\n  try\n    Fail('bad value');\n    s := 'not here';\n  except\n"
                  "    s := ExceptionClassName + ': ' + ExceptionMessage;\n  end;\n  s := s + '.';\nend.",
                  "s"),
              QStringLiteral("EConvertError: bad value."));
    EXPECT_EQ(run("PascalScript",
                  "var s: String;\nbegin\n  try FailStd; except s := ExceptionMessage; end;\nend.", "s"),
              QStringLiteral("std failure"));
    // An exception raised by the handler list propagates.
    script.ClearItems(nullptr);
    script.Lines().SetText(QStringLiteral("begin try Fail('one'); except Fail('two'); end; end."));
    ASSERT_TRUE(script.Compile());
    try {
        script.Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("two"));
    }
}

TEST_F(StatementsTest, TryFinallyRunsOnExitAndOnExceptions)
{
    EXPECT_EQ(
        run("PascalScript",
            "var s: String;\nprocedure P;\nbegin\n  try\n    exit;\n  finally\n    s := s + 'f';\n  end;\n"
            "  s := s + 'after';\nend;\nbegin P; P; end.",
            "s"),
        QStringLiteral("ff"));
    script.ClearItems(nullptr);
    script.Lines().SetText(
        QStringLiteral("var s: String;\nbegin try Fail('x'); finally s := 'done'; end; s := 'no'; end."));
    ASSERT_TRUE(script.Compile());
    EXPECT_THROW(script.Execute(), rtl::EConvertError);
    EXPECT_EQ(script.Variables(QStringLiteral("s")), Variant(QStringLiteral("done")));
}

TEST_F(StatementsTest, AndShortCutsOnBooleans)
{
    EXPECT_EQ(run("PascalScript",
                  "var s: String;\nfunction T(x: String): Boolean; begin s := s + x; Result := True; end;\n"
                  "begin\n  if False and T('a') then ;\n  if True or T('b') then ;\n  if True and T('c') "
                  "then ;\nend.",
                  "s"),
              QStringLiteral("c"));
}

// An if statement asks a comparison for its truth directly; it must decide as the comparison's
// value does, whatever the operands hold (texts, floats, Null, mixed kinds, chained comparisons),
// and a comparison that raises still raises.
TEST_F(StatementsTest, IfDecidesAsTheConditionsValue)
{
    const char* const conditions[] = {
        "n < 2",      "2 > n",        "n <= 1",      "n >= 1",      "n = 1",        "n <> 1",
        "t < 'b'",    "t = 'a'",      "'b' <= t",    "f > 1",       "f < n",        "v = Null",
        "v <> Null",  "n = f - 0.5",  "(n < 2) = True", "n < 2 = False", "t + 'x' = 'ax'",
    };
    for (const char* c : conditions) {
        SCOPED_TRACE(c);
        const QString text = QStringLiteral("var n: Integer; t: String; f: Extended; v: Variant; s: String;\n"
                                            "begin n := 1; t := 'a'; f := 1.5; v := Null;\n"
                                            "  if %1 then s := 'yes' else s := 'no';\n"
                                            "  if (%1) = True then s := s + ':yes' else s := s + ':no'; end.")
                                 .arg(QLatin1String(c));
        const QString s = run("PascalScript", text.toUtf8().constData(), "s");
        EXPECT_TRUE(s == QLatin1String("yes:yes") || s == QLatin1String("no:no")) << s.toStdString();
    }
    EXPECT_EQ(run("PascalScript", "var s: String; v: Variant;\nbegin v := 'x';\n"
                                  "  try if v < 1 then s := 'yes' else s := 'no'; except s := 'raised'; end; end.",
                  "s"),
              QStringLiteral("raised"));
}

// Assignments to Integer and Int64 variables and counting loops take a fast path that computes in
// 64-bit integers. Each program runs twice: as it is, and with a read hook that answers Null (the
// stored values stay visible), which sends every variable read through the general variant path.
// Both runs must give the same value or the same error, in every syntax.
TEST_F(StatementsTest, IntegerAssignmentsAndLoopsAgreeWithTheGeneralPath)
{
    const Case cases[] = {
        {"PascalScript", "var i: Integer; s: Int64; begin s := 0; for i := 1 to 100000 do s := s + i; end.",
         "5000050000"},
        {"PascalScript", "var s, i: Integer; begin for i := 10 downto 1 do s := s * 2 - i; end.", "-9217"},
        // An empty range leaves the variable as it was; after the loop it holds the last value.
        {"PascalScript", "var s, i: Integer; begin i := 7; for i := 5 to 1 do s := 1; s := s * 100 + i; end.",
         "7"},
        {"PascalScript", "var s, i: Integer; begin for i := 1 to 4 do s := s + 1; s := s * 100 + i; end.",
         "404"},
        // The body changes the variable: the count goes on from the loop's own counter.
        {"PascalScript",
         "var s, i: Integer; begin for i := 1 to 5 do begin s := s + i; i := i + 10; end; s := s * 100 + i; end.",
         "1515"},
        {"PascalScript",
         "var s, i: Integer; begin for i := 1 to 9 do begin if i = 3 then continue; if i = 6 then break; "
         "s := s * 10 + i; end; end.",
         "1245"},
        // Overflow of an Integer target, of Int64 arithmetic, and of an Int64 into an Integer.
        {"PascalScript", "var s: Integer; begin s := 2147483647; s := s + 1; end.",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"PascalScript", "var s: Integer; begin s := -2147483647; s := s - 2; end.",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"PascalScript", "var s: Int64; begin s := 4611686018427387904; s := s * 2; end.",
         "EIntOverflow: Integer overflow"},
        {"PascalScript", "var s: Integer; b: Int64; begin b := 5000000000; s := b + 1; end.",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"PascalScript", "var s: Integer; b: Int64; begin b := 5000000000; b := b - 4999999990; s := b * 3; end.",
         "30"},
        {"PascalScript", "var s: Int64; a, b: Integer; begin a := 65536; b := 3; s := a * a * b - a + 4; end.",
         "12884836356"},
        // Operands that are no integers take the general path.
        {"PascalScript", "var s: Integer; v: Variant; begin v := 2.5; s := v + 1; end.", "4"},
        {"PascalScript", "var s: Integer; v: Variant; begin v := '7'; s := v * 2; end.", "14"},
        {"PascalScript", "var s: Integer; v: Variant; begin s := 3; s := s + v; end.",
         "EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)"},
        // Var parameters, globals changed by a procedure, locals of a recursive function.
        {"PascalScript",
         "var s: Integer;\nprocedure P(var x: Integer); begin x := x + 1; end;\n"
         "procedure Add(n: Integer); begin s := s + n; end;\n"
         "var i: Integer; begin for i := 1 to 3 do Add(i); P(s); P(s); end.",
         "8"},
        {"PascalScript",
         "var s: Integer;\nfunction F(n: Integer): Integer; var k: Integer;\n"
         "begin k := n * 2; if n > 0 then Result := F(n - 1) + k else Result := k; end;\n"
         "begin s := F(4); end.",
         "20"},
        {"C++Script", "int s, i; { s = 0; for (i = 1; i <= 100; i++) s = s + i; }", "5050"},
        {"C++Script", "int s; { s = 2147483647; s = s + 1; }",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"BasicScript", "Dim s As Integer, i As Integer\ns = 0\nFor i = 1 To 100\n  s = s + i\nNext\n", "5050"},
        {"BasicScript", "Dim s As Integer\ns = 2147483647\ns = s * 2\n",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"C++Script", "int s, i; { s = 0; for (i = 10; i > 0; i--) s = s * 3 + i; }", "280483"},
        {"C++Script", "int s; { s = 2147483647; s++; }",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"C++Script", "int s; { s = -2147483647; s--; s--; }",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
        {"JScript", "var s = 0; for (var i = 1; i <= 100; i++) s = s + i;", "5050"},
        {"JScript", "var s = 2147483647; s++;", "2147483648"},
        // Conditions compare integers of both kinds, and anything else as before.
        {"PascalScript",
         "var s: Integer; b: Int64; begin b := 5000000000; while b < 5000000003 do begin b := b + 1; "
         "s := s + 1; end; repeat s := s * 2; until s >= 20; if b - 5000000000 = s - 21 then s := -s; end.",
         "-24"},
        {"PascalScript", "var s: Integer; v: Variant; begin v := 2.5; while v < 5 do begin v := v + 1; s := s + 1; "
                         "end; end.",
         "3"},
        {"PascalScript", "var s: Integer; v: Variant; begin v := 'a'; if s < v then s := 1; end.",
         "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"},
        // A Basic loop steps the variable it reads on every pass, past the Integer range too.
        {"BasicScript", "Dim s, i, n\nn = 0\nFor i = 2147483645 To 2147483647\n  n = n + 1\nNext\ns = \"\" & n & \":\" & i\n",
         "3:2147483648"},
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 1 To 10 Step 3\n  s = s & i\n  If i = 4 Then i = 8\nNext\n",
         "14"},
    };
    const auto runCatching = [&](const Case& c) {
        try {
            return run(c.syntax, c.text, "s");
        } catch (const rtl::Exception& e) {
            return e.className() + QStringLiteral(": ") + e.message();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script.SetOnGetVarValue(TktGetVariableValueEvent());
        EXPECT_EQ(runCatching(c).toStdString(), c.expected);
        script.SetOnGetVarValue([](const QString&, TktVarType, const Variant&) { return Variant(); });
        EXPECT_EQ(runCatching(c).toStdString(), c.expected) << "through the general path";
    }
    script.SetOnGetVarValue(TktGetVariableValueEvent());
}

// A call's single argument that is an integer formula is computed in integers while it stays an
// Integer. The argument is passed as it is, so its kind shows in the callee (VarType: 3 Integer,
// 20 Int64, 5 Double): a wider step, an Int64 operand or any other kind must give what the variant
// arithmetic gives. Each program runs as it is and through the general path (a read hook).
TEST_F(StatementsTest, IntegerArgumentsKeepTheirKind)
{
    const Case cases[] = {
        {"PascalScript",
         "var s: String; n, a, m: Integer; b: Int64; v: Variant;\n"
         "function K(x: Integer): String; begin Result := IntToStr(VarType(x)) + ':' + VarToStr(x) + ' '; end;\n"
         "begin n := 5; a := 65536; m := 2147483647; b := 5000000000; v := 2.5;\n"
         "  s := K(n - 1) + K(n) + K(7) + K(a * a) + K(m + 1) + K(-m - 1) + K(b + 1) + K(a * a - a * a) +\n"
         "       K(a * 2 - a) + K(v + 1);\n"
         "end.",
         "3:4 3:5 3:7 20:4294967296 20:2147483648 3:-2147483648 20:5000000001 20:0 3:65536 5:3.5 "},
        // The argument reads the parameter it replaces; the caller's value comes back afterwards.
        {"PascalScript",
         "var s: Integer;\nfunction F(n: Integer): Integer;\n"
         "begin if n < 2 then Result := n else Result := F(n - 1) + F(n - 2) + n * 0; end;\n"
         "begin s := F(20); end.",
         "6765"},
        {"C++Script",
         "string s; int a;\nstring K(int x) { return IntToStr(VarType(x)) + \":\" + VarToStr(x) + \" \"; }\n"
         "{ a = 65536; s = K(a - 1) + K(a * a); }",
         "3:65535 20:4294967296 "},
        {"C++Script", "int s;\nint F(int n) { if (n < 2) return n; return F(n - 1) + F(n - 2); }\n{ s = F(20); }",
         "6765"},
        {"BasicScript",
         "Dim s, a\nFunction K(x)\n  Return IntToStr(VarType(x)) & \":\" & VarToStr(x) & \" \"\nEnd Function\n"
         "a = 65536\ns = K(a - 1) & K(a * a)\n",
         "3:65535 20:4294967296 "},
        {"BasicScript",
         "Dim s\nFunction F(n)\n  If n < 2 Then\n    Return n\n  End If\n  Return F(n - 1) + F(n - 2)\nEnd Function\n"
         "s = F(20)\n",
         "6765"},
        {"JScript",
         "var s, a;\nfunction K(x) { return IntToStr(VarType(x)) + \":\" + VarToStr(x) + \" \"; }\n"
         "a = 65536; s = K(a - 1) + K(a * a);",
         "3:65535 20:4294967296 "},
        {"JScript", "var s;\nfunction F(n) { if (n < 2) return n; return F(n - 1) + F(n - 2); }\ns = F(20);", "6765"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script.SetOnGetVarValue(TktGetVariableValueEvent());
        EXPECT_EQ(run(c.syntax, c.text, "s").toStdString(), c.expected);
        script.SetOnGetVarValue([](const QString&, TktVarType, const Variant&) { return Variant(); });
        EXPECT_EQ(run(c.syntax, c.text, "s").toStdString(), c.expected) << "through the general path";
    }
    script.SetOnGetVarValue(TktGetVariableValueEvent());
}

// A read hook that answers a value is what every read sees, the fast path's included.
TEST_F(StatementsTest, ReadHooksAnswerIntegerAssignments)
{
    script.SetOnGetVarValue([](const QString& name, TktVarType, const Variant&) {
        return name == QLatin1String("a") ? Variant(40) : Variant();
    });
    EXPECT_EQ(run("PascalScript", "var a, s: Integer; begin a := 1; s := a + 2; s := s + a; end.", "s"),
              QStringLiteral("82"));
    script.SetOnGetVarValue(TktGetVariableValueEvent());
}
