// Whole scripts pinning the compiler's, the statements' and the expressions' exact behaviour in
// the corners: loop bounds and final values, sets and ranges, operator binding, compound
// assignments, by-reference arguments, error texts and positions, calls from the host.

#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterStatements.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using rtl::Variant;

namespace {

class ConformanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
    }

    bool compile(const char* syntax, const char* text)
    {
        script.Clear();
        return scripttest::compileText(script, syntax, text);
    }

    // Compiles and runs; the text of the variable Name afterwards, or the compile error.
    std::string run(const char* syntax, const char* text, const char* name = "s")
    {
        if (!compile(syntax, text))
            return ("compile error: " + script.ErrorMsg() + QStringLiteral(" at ") + script.ErrorPos())
                .toStdString();
        script.Execute();
        return rtl::varToStr(script.Variables(QString::fromLatin1(name))).toStdString();
    }

    // Compiles intermediate code written by hand (shapes the grammars may never emit); runs it
    // and gives the text of Name, or the compile error with its position.
    std::string runIL(const char* body, const char* name = "s")
    {
        script.Clear();
        script.SetSyntaxType(QStringLiteral("PascalScript"));
        QByteArray il = QByteArray("<?xml version=\"1.0\"?><program>") + body + "</program>";
        QBuffer in(&il);
        in.open(QIODevice::ReadOnly);
        if (!script.SetILCode(in))
            return ("compile error: " + script.ErrorMsg() + QStringLiteral(" at ") + script.ErrorPos())
                .toStdString();
        script.Execute();
        return rtl::varToStr(script.Variables(QString::fromLatin1(name))).toStdString();
    }

    TktScript script;
};

struct ConformanceRun
{
    const char* syntax;
    const char* text;
    const char* expected; // the text of s afterwards
};

struct ConformanceError
{
    const char* syntax;
    const char* text;
    const char* message;
    const char* position;
};

} // namespace

TEST_F(ConformanceTest, CountedLoops)
{
    const ConformanceRun cases[] = {
        // No round: the variable keeps its value.
        {"PascalScript",
         "var s: String; i: Integer; begin i := 7; for i := 1 to 0 do s := 'x'; s := s + IntToStr(i); end.",
         "7"},
        {"C++Script", "string s; int i; { i = 7; for (i = 5; i < 5; i++) s = \"x\"; s = s + IntToStr(i); }",
         "5"},
        // The loop variable after a full run is the end value; after a break the last round's.
        {"PascalScript", "var s: String; i: Integer; begin for i := 1 to 4 do ; s := IntToStr(i); end.", "4"},
        {"PascalScript",
         "var s: String; i: Integer; begin for i := 1 to 9 do if i = 3 then break; s := IntToStr(i); end.",
         "3"},
        // Assigning the loop variable in the body does not shorten the loop.
        {"PascalScript",
         "var s: String; i, n: Integer; begin for i := 1 to 3 do begin n := n + 1; i := 10; end; s := "
         "IntToStr(n); end.",
         "3"},
        // Bounds are read once and converted to integers.
        {"PascalScript",
         "var s: String; i: Integer; v: Variant; begin v := 2; for i := v to v + 1 do s := s + IntToStr(i); "
         "end.",
         "23"},
        // A Basic-style loop with a float step stops on the first value past the end.
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 1 To 2 Step 0.5\n  s = s & i & \";\"\nNext\ns = s & i\n",
         "1;1.5;2;2.5"},
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 3 To 1 Step -1\n  s = s & i\nNext\ns = s & \"/\" & i\n",
         "321/0"},
        // A zero step repeats until a break.
        {"BasicScript",
         "Dim s, i, n\ns = \"\"\nn = 0\nFor i = 1 To 3 Step 0\n  n = n + 1\n  If n = 4 Then Break\nNext\ns = "
         "\"\" & n & \"/\" & i\n",
         "4/1"},
        // break ends only the inner loop, continue the innermost round.
        {"JScript",
         "var s = \"\"; var i, j; for (i = 0; i < 2; i++) { for (j = 0; j < 5; j++) { if (j == 2) break; s "
         "+= IntToStr(i) + IntToStr(j); } }",
         "00011011"},
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 1 To 4\n  If i = 2 Then Continue\n  s = s & i\nNext\n",
         "134"},
        // Float bounds are rounded half to even: 1 to 2.5 runs for 1 and 2.
        {"PascalScript",
         "var s: String; f: Extended; begin for f := 1 to 2.5 do s := s + FloatToStr(f); end.", "12"},
        {"PascalScript", "var s: String; i: Int64; begin for i := 2 downto 0 do s := s + IntToStr(i); end.",
         "210"},
    };
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    for (const ConformanceRun& c : cases)
        EXPECT_EQ(run(c.syntax, c.text), c.expected) << c.text;
}

TEST_F(ConformanceTest, OtherStatements)
{
    const ConformanceRun cases[] = {
        // repeat ... until ends when the condition is true; the inverse form repeats while it is.
        {"PascalScript",
         "var s: String; i: Integer; begin repeat i := i + 1; s := s + IntToStr(i); until i >= 3; end.",
         "123"},
        {"BasicScript", "Dim s, i\ns = \"\"\ni = 0\nDo\n  i = i + 1\n  s = s & i\nLoop While i < 3\n", "123"},
        {"BasicScript", "Dim s, i\ns = \"\"\ni = 5\nDo\n  i = i + 1\n  s = s & i\nLoop While i < 3\n", "6"},
        // Case labels: ranges, lists, first match only, else.
        {"PascalScript",
         "var s: String; i: Integer; begin for i := 0 to 6 do case i of 1, 3..4: s := s + 'a'; 4, 5: s := s "
         "+ 'b'; else s := s + '-'; end; end.",
         "-a-aab-"},
        {"BasicScript",
         "Dim s, i\ns = \"\"\nFor i = 0 To 3\nSelect Case i\nCase 1, 2:\n  s = s & \"a\"\n  s = s & "
         "\"b\"\nCase Else:\n  s = s & \"-\"\n  s = s & \"+\"\nEnd Select\nNext\n",
         "-+abab-+"},
        // The else part is one statement (a block here).
        {"PascalScript",
         "var s: String; begin case 9 of 1: s := 'a'; else begin s := 'b'; s := s + 'c'; end; end; end.",
         "bc"},
        {"C++Script",
         "string s; { switch (9) { case 1: s = \"a\"; default: { s = \"b\"; s = s + \"c\"; } } }", "bc"},
        // The selector is computed once.
        {"PascalScript",
         "var s: String; n: Integer;\nfunction F: Integer; begin n := n + 1; Result := n; end;\nbegin case F "
         "of 5: ; 1: s := 'one'; end; s := s + IntToStr(n); end.",
         "one1"},
        // Increment and decrement statements.
        {"C++Script", "string s; int i; { i = 5; i++; i++; i--; s = IntToStr(i); }", "6"},
        // Compound assignments.
        {"C++Script", "string s; float f; { f = 3; f *= 4; f -= 2; f /= 4; s = FloatToStr(f); }", "2.5"},
        // exit inside try/finally runs the finally part, then leaves the function with its result.
        {"PascalScript",
         "var s: String;\nfunction F: Integer;\nbegin\n  Result := 1;\n  try\n    exit;\n    Result := 2;\n  "
         "finally\n    s := s + 'f';\n    Result := Result + 10;\n  end;\n  Result := 100;\nend;\nbegin s := "
         "s + IntToStr(F); end.",
         "f11"},
        // break and continue inside try/finally run the whole finally part first.
        {"PascalScript",
         "var s: String; i: Integer; begin for i := 1 to 3 do try if i = 1 then continue; if i = 2 then "
         "break; s := s + 'x'; finally s := s + 'a'; s := s + 'b'; end; end.",
         "abab"},
        {"C++Script",
         "string s; int i; { for (i = 0; i < 5; i++) { try { if (i == 1) break; } finally { s = s + \"a\"; s "
         "= s + \"b\"; } } }",
         "abab"},
        // return with a value.
        {"JScript", "var s; function F(x) { if (x > 1) return \"big\"; return \"small\"; } s = F(2) + F(0);",
         "bigsmall"},
        {"C++Script", "string s; int F(int x) { return x * 2; s = \"no\"; } { s = IntToStr(F(21)); }", "42"},
        // try/except continues with the next statement; the exception variables are set.
        {"PascalScript",
         "var s: String; i: Integer; begin try i := StrToInt('x1'); except s := ExceptionClassName; end; s "
         ":= s + '!'; end.",
         "EConvertError!"},
        {"JScript", "var s = \"\"; try { s = 1 / 0; } except { s = ExceptionMessage; }",
         "Floating point division by zero"},
    };
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    for (const ConformanceRun& c : cases)
        EXPECT_EQ(run(c.syntax, c.text), c.expected) << c.text;
}

TEST_F(ConformanceTest, ExpressionsBindAndType)
{
    const ConformanceRun cases[] = {
        {"PascalScript", "var s: String; begin s := IntToStr(10 - 3 - 2); end.", "5"},
        {"PascalScript", "var s: String; begin s := IntToStr(-2 * 3 + 2 * 3 * 2); end.", "6"},
        {"PascalScript", "var s: String; begin s := IntToStr(2 + 3 * 4 - 8 div 2 mod 3); end.", "13"},
        {"PascalScript",
         "var s: String; begin if not 1 = -2 then s := 'left'; if not (1 = -2) then s := s + 'all'; end.",
         "leftall"},
        {"PascalScript", "var s: String; begin s := FloatToStr(7 / 2); end.", "3.5"},
        {"PascalScript",
         "var s: String; i: Integer; begin for i := 0 to 6 do if i in [1, 3..5] then s := s + IntToStr(i); "
         "end.",
         "1345"},
        // Shifts bind like multiplication, tighter than addition, in every syntax.
        {"C++Script", "string s; { s = IntToStr(1 << 4 + 1); }", "17"},
        {"BasicScript", "Dim s\ns = \"a\" & 1 & 2\n", "a12"},
        {"BasicScript", "Dim s, v\nv = 1\ns = v & \"2\"\n", "3"},
    };
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    for (const ConformanceRun& c : cases)
        EXPECT_EQ(run(c.syntax, c.text), c.expected) << c.text;
}

TEST_F(ConformanceTest, DesignatorsAndCalls)
{
    const ConformanceRun cases[] = {
        // Only the indexed character changes, with the first character of the text.
        {"PascalScript", "var s: String; begin s := 'abc'; s[2] := 'xy'; end.", "axc"},
        // A recursive function still sees its own parameter after the inner call.
        {"PascalScript",
         "var s: String;\nfunction F(n: Integer): Integer;\nbegin\n  if n <= 0 then Result := 0 else Result "
         ":= F(n - 1) + n;\nend;\nbegin s := IntToStr(F(4)); end.",
         "10"},
        {"PascalScript",
         "var s: String;\nprocedure P(n: Integer);\nbegin\n  if n > 0 then P(n - 1);\n  s := s + "
         "IntToStr(n);\nend;\nbegin P(3); end.",
         "0123"},
        // By reference: a variable changes; a constant or a compound expression changes nothing.
        {"PascalScript",
         "var s: String; i: Integer;\nprocedure Inc2(var x: Integer); begin x := x + 2; end;\nbegin i := 1; "
         "Inc2(i); Inc2(5); Inc2(i + 1); s := IntToStr(i); end.",
         "3"},
        {"BasicScript", "Dim s, i\nSub P(ByRef x)\n  x = x + 1\nEnd Sub\ni = 1\nP(i)\nP(i + 1)\ns = i\n",
         "2"},
        // Omitted optional arguments take their defaults.
        {"PascalScript",
         "var s: String;\nfunction F(a: Integer; b: Integer = 10): Integer; begin Result := a + b; "
         "end;\nbegin s := IntToStr(F(1)) + IntToStr(F(1, 2)); end.",
         "113"},
        // Calls above the declaration; a local hides a global of the same name.
        {"PascalScript",
         "var s: String; x: Integer;\nprocedure A; begin B; end;\nprocedure B; var x: Integer; begin x := 5; "
         "s := IntToStr(x); end;\nbegin x := 1; A; s := s + IntToStr(x); end.",
         "51"},
        // Arrays: a single bound N gives 0..N; two bounds give those.
        {"PascalScript",
         "var s: String; a: array[3] of Integer; b: array[1..2] of Integer; begin a[0] := 1; a[3] := 4; b[1] "
         ":= 2; b[2] := 3; s := IntToStr(a[0] + a[3] + b[1] + b[2]); end.",
         "10"},
        {"C++Script", "string s; int a[3]; { a[0] = 1; a[3] = 4; s = IntToStr(a[0] + a[3]); }", "5"},
        // Arguments are all read before any parameter is set.
        {"PascalScript",
         "var s: String;\nfunction G(a, b: Integer): Integer;\nbegin\n  if a > 0 then Result := G(a - 1, a) "
         "+ b else Result := b;\nend;\nbegin s := IntToStr(G(2, 0)); end.",
         "3"},
        // Locals of a running procedure are saved around a recursive call; var parameters reach
        // the caller's variable through every level.
        {"PascalScript",
         "var s: String;\nfunction F(n: Integer): Integer;\nvar t: Integer;\nbegin\n  t := n * 10;\n  if n > "
         "0 then F(n - 1);\n  Result := t;\nend;\nbegin s := IntToStr(F(3)); end.",
         "30"},
        {"PascalScript",
         "var s: String; i: Integer;\nprocedure P(var x: Integer; n: Integer);\nbegin\n  if n > 0 then P(x, "
         "n - 1);\n  x := x + n;\nend;\nbegin i := 100; P(i, 3); s := IntToStr(i); end.",
         "106"},
        // An array element and a string character as by-reference arguments and compound targets.
        {"PascalScript",
         "var s: String; a: array[1..2] of Integer;\nprocedure Inc2(var x: Integer); begin x := x + 2; "
         "end;\nbegin a[1] := 1; Inc2(a[1]); a[2] := 5; a[2] := a[2] * 3; s := IntToStr(a[1]) + "
         "IntToStr(a[2]); end.",
         "315"},
        {"C++Script", "string s; int a[2]; { a[1] = 4; a[1]++; a[1] += 10; s = IntToStr(a[1]); }", "15"},
        // exit in the main block ends it.
        {"PascalScript", "var s: String; begin s := 'a'; exit; s := 'b'; end.", "a"},
        // A function called as a statement runs; its value is dropped.
        {"PascalScript",
         "var s: String;\nfunction F: Integer; begin s := s + 'r'; Result := 1; end;\nbegin F; F(); end.",
         "rr"},
        // A variable's initial value is compiled once the variable exists: its own name there
        // is the new (local) variable, not a global of that name.
        {"C++Script",
         "string s; int n = 5;\nvoid F() { int n = n + 1; s = IntToStr(n); }\n{ F(); s = s + IntToStr(n); }",
         "15"},
        {"JScript", "var s = \"\";\nfunction F() { var x = 1; var y = x + 1; return y; }\ns = F();", "2"},
        // An undeclared name in a procedure becomes a global variant.
        {"BasicScript", "Sub P\n  g = 5\nEnd Sub\nP\ns = g + 1\n", "6"},
        {"JScript", "function P() { g = 7; } P(); s = g;", "7"},
    };
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    for (const ConformanceRun& c : cases)
        EXPECT_EQ(run(c.syntax, c.text), c.expected) << c.text;
}

TEST_F(ConformanceTest, SemanticErrors)
{
    const ConformanceError cases[] = {
        {"PascalScript", "begin\n  s := 1;\nend.\n", "Undeclared identifier: 's'", "2:4"},
        {"PascalScript", "procedure P;\nbegin\n  g := 1;\nend;\nvar g: Integer;\nbegin P; end.",
         "Undeclared identifier: 'g'", "3:4"},
        {"C++Script", "int a;\nstring a;\n{}", "Identifier redeclared: 'a'", "2:9"},
        {"BasicScript", "Dim a\nDim a\n", "Identifier redeclared: 'a'", "2:6"},
        {"JScript", "var s = \"a\";\nvar t = s - 1;\n", "", ""},
        {"C++Script", "string s;\n{\n  s = s - 1;\n}", "Incompatible types", "3:10"},
        {"BasicScript", "Dim s As String\nFor s = 1 To 2\nNext\n",
         "For loop variable must be numeric variable", "2:6"},
        {"PascalScript", "var a: array[1..2] of Integer;\nbegin\n  a.x := 1;\nend.", "Index required", "3:6"},
        {"PascalScript", "var i: Integer;\nbegin\n  with i do ;\nend.", "Class type required", "3:9"},
        {"PascalScript", "var i: Integer; s: String;\nbegin\n  with i do s := '';\nend.",
         "Class type required", "3:9"},
        {"PascalScript", "procedure P(a: Integer);\nvar a: String;\nbegin end;\nbegin end.",
         "Identifier redeclared: 'a'", "2:6"},
        {"PascalScript", "procedure P; begin end;\nfunction P: Integer; begin end;\nbegin end.",
         "Identifier redeclared: 'P'", "2:11"},
        {"C++Script", "#define C 1\n{\n  C++;\n}", "Left side cannot be assigned to", "3:3"},
    };
    for (const ConformanceError& c : cases) {
        SCOPED_TRACE(c.text);
        const bool ok = compile(c.syntax, c.text);
        EXPECT_EQ(script.ErrorMsg().toStdString(), c.message);
        EXPECT_EQ(script.ErrorPos().toStdString(), c.position);
        EXPECT_EQ(ok, c.message[0] == 0);
    }
}

TEST_F(ConformanceTest, OperandTypesAreCheckedAtTheOperator)
{
    const ConformanceError cases[] = {
        {"PascalScript", "var b: Boolean;\nbegin\n  b := True + 1;\nend.", "Incompatible types", "3:14"},
        {"PascalScript", "var b: Boolean;\nbegin\n  b := True < False;\nend.", "Incompatible types", "3:14"},
        {"PascalScript", "var b: Boolean;\nbegin\n  b := -True;\nend.", "Incompatible types", "3:9"},
        {"PascalScript", "var s: String;\nbegin\n  s := 'a' * 2;\nend.", "Incompatible types", "3:13"},
        {"PascalScript", "var i: Integer;\nbegin\n  i := 'a' + 1;\nend.", "Incompatible types", "3:13"},
        // The first failing operator, bottom-up, is the one reported.
        {"PascalScript", "var i: Integer;\nbegin\n  i := 1 + ('a' - 'b');\nend.", "Incompatible types",
         "3:18"},
        // Result types: "/" between integers, integer with float, comparisons.
        {"PascalScript", "var i: Integer;\nbegin\n  i := 4 / 2;\nend.",
         "Incompatible types: 'Integer', 'Extended'", "3:13"},
        {"PascalScript", "var i: Integer;\nbegin\n  i := 1 + 1.5;\nend.",
         "Incompatible types: 'Integer', 'Extended'", "3:15"},
        {"PascalScript", "var i: Integer;\nbegin\n  i := 1 < 2;\nend.",
         "Incompatible types: 'Integer', 'Boolean'", "3:13"},
        {"PascalScript", "var b: Boolean;\nbegin\n  b := 'a' in ['a', 'b'];\nend.", "", ""},
        {"PascalScript", "var b: Boolean; i: Integer;\nbegin\n  b := not i = 0;\nend.", "", ""},
    };
    for (const ConformanceError& c : cases) {
        SCOPED_TRACE(c.text);
        const bool ok = compile(c.syntax, c.text);
        EXPECT_EQ(script.ErrorMsg().toStdString(), c.message);
        EXPECT_EQ(script.ErrorPos().toStdString(), c.position);
        EXPECT_EQ(ok, c.message[0] == 0);
    }
}

TEST_F(ConformanceTest, HostCallsAndEvaluate)
{
    ASSERT_TRUE(
        compile("PascalScript",
                "var g: Integer;\nprocedure P(a: Integer; var b: Integer); begin b := a * 2; g := b; end;\n"
                "function F(x: Integer = 4): Integer; begin Result := x + 1; end;\nbegin end."));
    script.Execute();
    Variant params = Variant::createArray({rtl::VarArrayBound{0, 1}});
    params.arrayPut(0, Variant(21));
    params.arrayPut(1, Variant(0));
    EXPECT_TRUE(script.CallFunction1(QStringLiteral("P"), params, true).isNull());
    EXPECT_EQ(params.arrayGet(1), Variant(42));
    EXPECT_EQ(script.CallFunction(QStringLiteral("F"), Variant(), true), Variant(5));
    EXPECT_TRUE(script.CallFunction(QStringLiteral("g"), Variant(), true).isNull());
    EXPECT_TRUE(script.CallFunction(QStringLiteral("IntToStr"), Variant(), true).isNull());

    // More arguments than parameters: the parameter list's index error.
    Variant three = Variant::createArray({rtl::VarArrayBound{0, 2}});
    try {
        script.CallFunction(QStringLiteral("P"), three, true);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (2)"));
    }

    EXPECT_EQ(script.Evaluate(QStringLiteral("g + 1")), Variant(43));
    EXPECT_FALSE(script.EvaluteRiseError());
    const Variant bad = script.Evaluate(QStringLiteral("1 +"));
    EXPECT_TRUE(script.EvaluteRiseError());
    EXPECT_TRUE(bad.isString());
    EXPECT_FALSE(bad.toString().isEmpty());

    script.SetVariables(QStringLiteral("NewOne"), Variant(3));
    EXPECT_EQ(script.Variables(QStringLiteral("newone")), Variant(3));
    EXPECT_EQ(script.FindLocal(QStringLiteral("NewOne"))->Typ(), fvtVariant);
    EXPECT_TRUE(script.IsExecutableLine(2, QString()));
    EXPECT_FALSE(script.IsExecutableLine(1, QString()));
    EXPECT_FALSE(script.IsExecutableLine(2, QStringLiteral("NoUnit")));
}

TEST_F(ConformanceTest, IntermediateCodeVocabulary)
{
    const char* declS =
        "<var pos=\"1:1\"><ident text=\"s\" pos=\"1:2\"/><type text=\"Variant\" pos=\"1:3\"/></var>";
    struct ILCase
    {
        const char* body;
        const char* expected;
    };
    const ILCase cases[] = {
        // A trailing operator of an expr is dropped, also inside a nested expr; ")" is kept.
        {"<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"s\" pos=\"2:2\"/></dsgn>"
         "<expr pos=\"2:3\"><number text=\"1\" pos=\"2:4\"/><op text=\"+\" pos=\"2:5\"/>"
         "<number text=\"2\" pos=\"2:6\"/><op text=\"*\" pos=\"2:7\"/></expr></assignstmt>",
         "3"},
        {"<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"s\" pos=\"2:2\"/></dsgn>"
         "<expr pos=\"2:3\"><op text=\"(\" pos=\"2:4\"/><number text=\"2\" pos=\"2:4\"/>"
         "<expr><op text=\"+\" pos=\"2:5\"/><number text=\"3\" pos=\"2:6\"/><op text=\"-\" "
         "pos=\"2:7\"/></expr>"
         "<op text=\")\" pos=\"2:8\"/><op text=\"*\" pos=\"2:9\"/><number text=\"4\" "
         "pos=\"2:10\"/></expr></assignstmt>",
         "20"},
        // Unknown elements are skipped; a case selector of another shape is ignored; the last
        // child that is not a selector is the else statement.
        {"<whatever pos=\"2:1\"/><casestmt pos=\"3:1\"><expr pos=\"3:2\"><number text=\"1\" "
         "pos=\"3:3\"/></expr>"
         "<caseselector pos=\"4:1\"><set pos=\"4:2\"><expr pos=\"4:3\"><number text=\"1\" "
         "pos=\"4:4\"/></expr></set></caseselector>"
         "<assignstmt pos=\"5:1\"><dsgn pos=\"5:1\"><node text=\"s\" pos=\"5:2\"/></dsgn>"
         "<expr pos=\"5:3\"><string text=\"'else'\" pos=\"5:4\"/></expr></assignstmt></casestmt>",
         "else"},
        // An empty set (no script syntax writes one) is an empty array of arguments.
        {"<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"s\" pos=\"2:2\"/></dsgn>"
         "<expr pos=\"2:3\"><dsgn pos=\"2:4\"><node text=\"Format\" pos=\"2:5\"/>"
         "<expr pos=\"2:6\"><string text=\"'abc'\" pos=\"2:7\"/></expr>"
         "<expr pos=\"2:8\"><set pos=\"2:9\"/></expr></dsgn></expr></assignstmt>",
         "abc"},
        // A call statement with the modifier "-" subtracts 1.
        {"<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"s\" pos=\"2:2\"/></dsgn>"
         "<expr pos=\"2:3\"><number text=\"5\" pos=\"2:4\"/></expr></assignstmt>"
         "<callstmt pos=\"3:1\"><dsgn pos=\"3:1\"><node text=\"s\" pos=\"3:2\"/></dsgn><modificator "
         "text=\"-\"/></callstmt>",
         "4"},
        // An array without dimensions has the one element 0.
        {"<var pos=\"2:1\"><ident text=\"a\" pos=\"2:2\"/><array/><type text=\"Integer\" pos=\"2:3\"/></var>"
         "<assignstmt pos=\"3:1\"><dsgn pos=\"3:1\"><node text=\"s\" pos=\"3:2\"/></dsgn>"
         "<expr pos=\"3:3\"><dsgn pos=\"3:4\"><node text=\"Length\" pos=\"3:5\"/>"
         "<expr pos=\"3:6\"><dsgn pos=\"3:6\"><node text=\"a\" "
         "pos=\"3:7\"/></dsgn></expr></dsgn></expr></assignstmt>",
         "1"},
    };
    for (const ILCase& c : cases) {
        const std::string body = std::string(declS) + c.body;
        EXPECT_EQ(runIL(body.c_str()), c.expected) << c.body;
    }
}

// Stored intermediate code is outside input: a tree too deep to type or evaluate on the stack is
// a compile error, never a crash.
TEST_F(ConformanceTest, DeepIntermediateCodeIsRefusedNotCrashing)
{
    const std::string declS =
        "<var pos=\"1:1\"><ident text=\"s\" pos=\"1:2\"/><type text=\"Variant\" pos=\"1:3\"/></var>";
    // n times "1 - (", then 1, closed or not.
    const auto nested = [&](int n, bool closed) {
        std::string e = "<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"s\" pos=\"2:2\"/></dsgn>"
                        "<expr pos=\"2:3\">";
        for (int i = 0; i < n; ++i)
            e += "<number text=\"1\"/><op text=\"-\"/><op text=\"(\"/>";
        e += "<number text=\"1\"/>";
        for (int i = 0; closed && i < n; ++i)
            e += "<op text=\")\"/>";
        return declS + e + "</expr></assignstmt>";
    };
    EXPECT_EQ(runIL(nested(3000, true).c_str()), "1");
    EXPECT_EQ(runIL(nested(5000, true).c_str()), "compile error: Script nested too deeply at 2:3");
    EXPECT_EQ(runIL(nested(50000, false).c_str()), "compile error: Script nested too deeply at 2:3");

    // Nested calls and nested blocks: a few hundred levels run, thousands are refused.
    const auto calls = [&](int n) {
        std::string e = "<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"s\" pos=\"2:2\"/></dsgn>"
                        "<expr pos=\"2:3\">";
        for (int i = 0; i < n; ++i)
            e += "<dsgn><node text=\"Abs\"/><expr>";
        e += "<number text=\"1\"/>";
        for (int i = 0; i < n; ++i)
            e += "</expr></dsgn>";
        return declS + e + "</expr></assignstmt>";
    };
    EXPECT_EQ(runIL(calls(500).c_str()), "1");
    EXPECT_EQ(runIL(calls(4900).c_str()), "compile error: Script nested too deeply at 2:3");
    const auto blocks = [&](int n) {
        std::string b;
        for (int i = 0; i < n; ++i)
            b += "<compoundstmt>";
        b += "<assignstmt pos=\"3:1\"><dsgn pos=\"3:1\"><node text=\"s\" pos=\"3:2\"/></dsgn>"
             "<expr pos=\"3:3\"><number text=\"7\" pos=\"3:4\"/></expr></assignstmt>";
        for (int i = 0; i < n; ++i)
            b += "</compoundstmt>";
        return declS + b;
    };
    EXPECT_EQ(runIL(blocks(500).c_str()), "7");
    EXPECT_EQ(runIL(blocks(9000).c_str()), "compile error: Script nested too deeply at 1:2");
}

// Counted loops and case statements report their line after reading their bounds or selector;
// a while loop reports its line once.
TEST_F(ConformanceTest, LinesAreReportedAfterBoundsAndSelectors)
{
    ASSERT_TRUE(compile("PascalScript",
                        "var s: String; i: Integer;\nfunction B: Integer;\nbegin\n  Result := 2;\n"
                        "end;\nbegin\n  for i := 1 to B do\n    s := s + 'x';\n  case B of\n"
                        "    2: s := s + 'y';\n  end;\n  while i < 4 do\n    i := i + 1;\nend."));
    QStringList lines;
    script.SetOnRunLine([&](TktScript*, const QString&, const QString& pos) { lines << pos; });
    script.Execute();
    EXPECT_EQ(lines.join(u' '), QStringLiteral("4:3 7:3 8:5 8:5 4:3 9:3 10:8 12:3 13:5 13:5"));
}
