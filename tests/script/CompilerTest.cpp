// Compiling intermediate code into runtime objects: programs in the four syntaxes, scopes,
// declarations and the semantic errors with their positions.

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

// The outcome of one compile: whether it succeeded, plus the error message, position and unit name
// that the script reports right after compiling, whatever the outcome.
struct Compiled
{
    bool ok = false;
    QString msg;
    // Position as "line:column" text, such as "2:4"; the error tests compare it as a string.
    QString pos;
    // Name of the used unit that holds the error; it is empty for errors in the main text.
    QString unit;
};

// Each test gets its own TktScript member, so state never crosses tests; within one test,
// compile() resets it between texts.
class CompilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before AddRTTI and before any compile in the test, so the interpreter library is
        // set up when the script first uses it.
        ktInitialize();
        script.AddRTTI();
    }

    Compiled compile(const char* syntax, const char* text)
    {
        // Clearing first lets the table-driven loops compile many texts in one script without
        // earlier declarations or errors leaking in; otherwise a second "var a" would report a
        // redeclaration.
        script.Clear();
        Compiled c;
        // The error fields are read below on success too, so a passing compile yields whatever the
        // script holds then.
        c.ok = scripttest::compileText(script, syntax, text);
        c.msg = script.ErrorMsg();
        c.pos = script.ErrorPos();
        c.unit = script.ErrorUnit();
        return c;
    }

    // Compiles and runs; the value of the variable Name afterwards.
    Variant run(const char* syntax, const char* text, const char* name)
    {
        const Compiled c = compile(syntax, text);
        // EXPECT rather than ASSERT, so a loop over cases keeps going after one failure; the
        // message and position are printed with it.
        EXPECT_TRUE(c.ok) << c.msg.toStdString() << " at " << c.pos.toStdString();
        // An empty Variant goes back instead of executing a script that did not compile, so the
        // caller's comparison fails on its own.
        if (!c.ok)
            return Variant();
        script.Execute();
        // Variables is read after Execute; the lookup ignores case, since elsewhere "NewOne" is
        // found as "newone".
        return script.Variables(QString::fromLatin1(name));
    }

    // Shared by compile, run and the test bodies that inspect the compiled script afterwards
    // through FindLocal, Variables or Statement.
    TktScript script;
};

} // namespace

TEST_F(CompilerTest, PascalRecursiveFactorial)
{
    const Variant v = run("PascalScript",
                          "var r: Integer;\n"
                          "function Fact(n: Integer): Integer;\n"
                          "begin\n"
                          "  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);\n"
                          "end;\n"
                          "begin r := Fact(5); end.",
                          "r");
    // Fact(5) recurses down to Fact(1) = 1, then multiplies back up: 5*4*3*2*1 = 120.
    EXPECT_EQ(v.toInt(), 120);
}

namespace {
// One program, the variable to read after it runs, and that variable's expected text.
struct RunCase
{
    const char* syntax;
    const char* text;
    const char* var;
    // Compared with varToStr of the value, so float results such as "2.5" depend on the format
    // settings pinned in the test.
    const char* expected; // the variable's value as text
};
} // namespace

TEST_F(CompilerTest, ProgramsInAllSyntaxesComputeTheirValues)
{
    // Worked cases: "for i := 1 to 0" runs no round, so n stays 0. array[5] indexes 0..5, so the
    // squares sum to 0+1+4+9+16+25 = 55. P(r,5); P(r,2) through a var parameter gives 1+5+2 = 8.
    // F(1)+F(1,2) is 11+3 = 14. "False and Side" never calls Side, so n = 1. s[2] := 'XY' stores
    // only 'X', giving 'aXc'.
    const RunCase cases[] = {
        {"PascalScript", "var s: String; i: Integer; begin for i := 3 downto 1 do s := s + IntToStr(i); end.",
         "s", "321"},
        {"PascalScript", "var i, n: Integer; begin n := 0; for i := 1 to 0 do n := n + 1; end.", "n", "0"},
        {"PascalScript",
         "var s: String; i: Integer;\nbegin\n  for i := 1 to 6 do\n    case i of\n      1, 2: s := s + 'a';\n"
         "      3..5: s := s + 'b';\n    else s := s + 'c';\n    end;\nend.",
         "s", "aabbbc"},
        {"PascalScript",
         "var i, j, n: Integer;\nbegin\n  for i := 1 to 3 do\n    for j := 1 to 10 do begin\n"
         "      if j > 2 then break;\n      n := n + 1;\n    end;\nend.",
         "n", "6"},
        {"PascalScript",
         "var i, n: Integer;\nbegin\n  i := 0;\n  while i < 10 do begin\n    i := i + 1;\n"
         "    if i mod 2 = 0 then continue;\n    n := n + i;\n  end;\nend.",
         "n", "25"},
        {"PascalScript", "var n: Integer; begin n := 0; repeat n := n + 1 until n >= 4; end.", "n", "4"},
        {"PascalScript", "var i, n: Integer; begin for i := 1 to 3 do begin i := 10; n := n + 1; end; end.",
         "n", "3"},
        {"PascalScript",
         "var a: array[5] of Integer; i, n: Integer;\nbegin\n  for i := 0 to 5 do a[i] := i * i;\n"
         "  for i := 0 to 5 do n := n + a[i];\nend.",
         "n", "55"},
        {"PascalScript",
         "var m: array[1..2, 1..3] of Integer; n: Integer;\nbegin m[2, 3] := 7; n := m[2, 3]; end.", "n",
         "7"},
        {"PascalScript", "var s: String; begin s := 'abc'; s[2] := 'XY'; end.", "s", "aXc"},
        {"PascalScript", "const N = 4; var x: Integer; begin x := N * 2; end.", "x", "8"},
        {"PascalScript", "var x: Integer = 3; begin x := x + 1; end.", "x", "4"},
        {"PascalScript",
         "var r: Integer;\nprocedure P(var x: Integer; y: Integer);\nbegin\n  x := x + y;\nend;\n"
         "begin r := 1; P(r, 5); P(r, 2); end.",
         "r", "8"},
        {"PascalScript",
         "var r: Integer;\nfunction F(a: Integer; b: Integer = 10): Integer;\nbegin Result := a + b; end;\n"
         "begin r := F(1) + F(1, 2); end.",
         "r", "14"},
        {"PascalScript",
         "var r: Integer;\nfunction A(x: Integer): Integer; begin Result := B(x) + 1 end;\n"
         "function B(x: Integer): Integer; begin Result := x * 3 end;\nbegin r := A(2); end.",
         "r", "7"},
        {"PascalScript",
         "var b: Boolean; n: Integer;\nfunction Side: Boolean; begin n := n + 1; Result := True; end;\n"
         "begin b := False and Side; b := True and Side; end.",
         "n", "1"},
        {"PascalScript",
         "var s: String; begin try s := 'a'; RaiseException('boom'); s := 'b'; except s := s + "
         "ExceptionMessage; end; end.",
         "s", "aboom"},
        {"PascalScript",
         "var s: String;\nprocedure P;\nbegin\n  try\n    s := s + '1';\n    exit;\n    s := s + 'x';\n"
         "  finally\n    s := s + '2';\n  end;\n  s := s + 'y';\nend;\nbegin P; s := s + '3'; end.",
         "s", "123"},
        {"C++Script",
         "int r;\nint fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n{ r = fib(10); }",
         "r", "55"},
        {"C++Script", "int r; { r = 0x10 + 1; }", "r", "17"},
        {"C++Script", "int i, n; { for (i = 0; i < 5; i++) { if (i == 3) continue; n += i; } }", "n", "7"},
        {"BasicScript", "Dim s, i\ns = \"\"\nFor i = 1 To 2 Step 0.5\n  s = s & i & \";\"\nNext\n", "s",
         "1;1.5;2;"},
        {"BasicScript", "Dim i\nFor i = 1 To 2 Step 0.5\nNext\n", "i", "2.5"},
        {"BasicScript", "Dim s\ns = \"a\" & 1\n", "s", "a1"},
        {"BasicScript", "Dim s As String\nDim t As String\nt = \"x\"\ns = t & \"y\" & 2\n", "s", "xy2"},
        {"BasicScript", "Dim r\nr = 7 \\ 2\n", "r", "3"},
        {"BasicScript", "Dim r\nFunction Twice(x)\n  Return x * 2\nEnd Function\nr = Twice(4)\n", "r", "8"},
        {"JScript", "var s = 0; for (var i = 0; i < 3; i++) s += i;", "s", "3"},
        {"JScript", "var r; function f(x) { return x * 2; } r = f(21);", "r", "42"},
    };
    // Invariant settings, held until the test ends, make floats print with a dot whatever the
    // machine's locale, so the Basic step cases read "1.5" and "2.5".
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    for (const RunCase& c : cases) {
        // Attaches the program text to any failure from this round.
        SCOPED_TRACE(c.text);
        const Variant v = run(c.syntax, c.text, c.var);
        EXPECT_EQ(rtl::varToStr(v).toStdString(), c.expected);
    }
}

namespace {
struct ErrorCase
{
    const char* syntax;
    const char* text;
    const char* message;
    const char* position;
};
} // namespace

// Semantic errors: the message, and the position of the innermost element compiled (for names and
// literals the character after the token).
TEST_F(CompilerTest, SemanticErrorsComeBackWithMessageAndPosition)
{
    // Positions count columns from 1. In "  x := 1" the name x sits in column 3, so the reported
    // 2:4 is the character after it. Errors inside operators or calls point at the innermost
    // element compiled, such as the argument 'x' in P('x') at 3:8.
    const ErrorCase cases[] = {
        {"PascalScript", "begin\n  x := 1;\nend.", "Undeclared identifier: 'x'", "2:4"},
        {"PascalScript", "var i: Integer;\nbegin\n  i := 'a';\nend.",
         "Incompatible types: 'Integer', 'String'", "3:11"},
        {"PascalScript", "var i: Integer;\nbegin\n  i := 1.5;\nend.",
         "Incompatible types: 'Integer', 'Extended'", "3:11"},
        {"PascalScript", "procedure P(a: Integer); begin end;\nbegin\n  P;\nend.",
         "Not enough actual parameters", "3:4"},
        {"PascalScript", "procedure P(a: Integer); begin end;\nbegin\n  P(1, 2);\nend.",
         "Too many actual parameters", "3:4"},
        {"PascalScript", "procedure P(a: Integer); begin end;\nbegin\n  P('x');\nend.",
         "Incompatible types: 'Integer', 'String'", "3:8"},
        {"PascalScript", "var a: Integer;\n    a: String;\nbegin end.", "Identifier redeclared: 'a'", "2:6"},
        {"PascalScript", "var a: TNoSuchType;\nbegin end.", "Unknown type: 'TNoSuchType'", "1:19"},
        {"PascalScript", "const C = 1;\nbegin\n  C := 2;\nend.", "Left side cannot be assigned to", "3:3"},
        {"PascalScript", "var s: String;\nbegin\n  for s := 1 to 2 do ;\nend.",
         "For loop variable must be numeric variable", "3:8"},
        {"PascalScript", "begin\n  break;\nend.", "BREAK or CONTINUE outside of a loop", "2:3"},
        {"PascalScript", "procedure P;\nbegin\n  continue;\nend;\nbegin\n  while True do P;\nend.",
         "BREAK or CONTINUE outside of a loop", "3:3"},
        {"PascalScript", "var s: String;\nbegin\n  s.Length := 1;\nend.",
         "Strings doesn't have properties or methods", "3:11"},
        {"PascalScript", "var i: Integer;\nbegin\n  i[1] := 1;\nend.", "Array type required", "3:5"},
        {"PascalScript", "var s: String;\nbegin\n  s := s - 1;\nend.", "Incompatible types", "3:11"},
        {"C++Script", "int i;\n{\n  delete i;\n}", "Class type required", "3:11"},
        {"C++Script", "int i;\n{\n  i = new i;\n}", "Class type required", "3:12"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Compiled r = compile(c.syntax, c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.msg.toStdString(), c.message);
        EXPECT_EQ(r.pos.toStdString(), c.position);
        // An error in the main text carries an empty unit name, unlike errors inside a used unit.
        EXPECT_EQ(r.unit.toStdString(), "");
    }
}

TEST_F(CompilerTest, ScopesAndDeclarationOrder)
{
    // A local may hide a global of the same name.
    EXPECT_EQ(rtl::varToStr(run("PascalScript",
                                "var a: Integer;\nprocedure P; var a: String; begin a := 'x'; end;\n"
                                "begin a := 5; P; end.",
                                "a"))
                  .toStdString(),
              "5");
    // A global used above its declaration is undeclared there.
    const Compiled c =
        compile("PascalScript", "procedure P; begin g := 1; end;\nvar g: Integer;\nbegin end.");
    // Only the message is checked; the call happens above the global's declaration, so g is not
    // yet visible.
    EXPECT_EQ(c.msg.toStdString(), "Undeclared identifier: 'g'");
    // Without required declarations an undeclared name becomes a global variant, also inside a
    // procedure.
    run("BasicScript", "Sub P\n  z = 42\nEnd Sub\nP\n", "z");
    // After P runs, z is found at script level, so the implicit declaration inside the procedure
    // went to the global scope.
    TktCustomVariable* z = script.FindLocal(QStringLiteral("z"));
    ASSERT_NE(z, nullptr);
    // With no declared type, the implicit variable is a Variant.
    EXPECT_EQ(z->Typ(), fvtVariant);
    EXPECT_EQ(z->GetValue(), Variant(42));
}

TEST_F(CompilerTest, ArraysHaveTheDeclaredBounds)
{
    // The variables exist once compiled, so the bounds are checked without running the script.
    ASSERT_TRUE(
        compile("PascalScript", "var a: array[5] of Integer; b: array[1..5] of String; begin end.").ok);
    const Variant a = script.Variables(QStringLiteral("a"));
    // Dimension 1 of "array[5]" spans 0..5, six elements, not 0..4.
    EXPECT_EQ(a.arrayLowBound(1), 0);
    EXPECT_EQ(a.arrayHighBound(1), 5);
    const Variant b = script.Variables(QStringLiteral("b"));
    // "array[1..5]" keeps both given bounds.
    EXPECT_EQ(b.arrayLowBound(1), 1);
    EXPECT_EQ(b.arrayHighBound(1), 5);
}

TEST_F(CompilerTest, VoidFunctionIsAProcedureAndUntypedFunctionsReturnVariants)
{
    // Also compiles the typed function q so that p is not the only routine; only p is inspected.
    ASSERT_TRUE(compile("C++Script", "void p() { }\nint q() { return 1; }\n{ }").ok);
    auto* p = dynamic_cast<TktProcVariable*>(script.FindLocal(QStringLiteral("p")));
    ASSERT_NE(p, nullptr);
    // A void C++ function is compiled as a procedure.
    EXPECT_FALSE(p->IsFunc());
    // This compile clears the script, so p is gone and f is looked up in a fresh scope.
    ASSERT_TRUE(compile("JScript", "function f(x) { return x + 1; }").ok);
    auto* f = dynamic_cast<TktProcVariable*>(script.FindLocal(QStringLiteral("f")));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsFunc());
    // A JScript function declares no return type, yet it is a function whose result type is
    // Variant.
    EXPECT_EQ(f->Typ(), fvtVariant);
}

TEST_F(CompilerTest, ErrorInsideAUsedUnitNamesTheUnit)
{
    // Supplies source only for "lib.pas", compared without case; for any other name the text is
    // left as passed in.
    script.SetOnGetUnit([](TktScript*, const QString& name, QString& text) {
        if (name.compare(QLatin1String("lib.pas"), Qt::CaseInsensitive) == 0)
            text = QStringLiteral("procedure Q;\nbegin\n  nothere := 1;\nend;\nbegin\nend.");
    });
    const Compiled c = compile("PascalScript", "uses 'lib.pas';\nbegin Q; end.");
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.msg.toStdString(), "Undeclared identifier: 'nothere'");
    // The position counts in the unit's own text: "  nothere" ends in column 9, so 3:10 is the
    // character after it.
    EXPECT_EQ(c.pos.toStdString(), "3:10");
    // The unit name comes back as the "uses" clause wrote it.
    EXPECT_EQ(c.unit.toStdString(), "lib.pas");
}

TEST_F(CompilerTest, UsedUnitFromIntermediateCode)
{
    // A separate script compiles the unit; only its intermediate code, written into il, reaches
    // the main script.
    TktScript unit;
    unit.Lines().SetText(
        QStringLiteral("function Triple(x: Integer): Integer;\nbegin Result := x * 3; end;\nbegin end."));
    QByteArray il;
    QBuffer out(&il);
    out.open(QIODevice::WriteOnly);
    // GetILCode writes the compiled unit as intermediate code into the buffer.
    ASSERT_TRUE(unit.GetILCode(out));

    QStringList asked;
    // The source handler returns no text, and the test then expects the IL handler to be asked for
    // "lib" exactly once.
    script.SetOnGetUnit([](TktScript*, const QString&, QString& text) { text.clear(); });
    script.SetOnGetILUnit([&](TktScript*, const QString& name, QString& text) {
        asked << name;
        // The stored bytes are handed over as UTF-8 text.
        text = QString::fromUtf8(il);
    });
    // Triple(5) from the loaded unit gives 5*3 = 15.
    EXPECT_EQ(run("PascalScript", "uses 'lib';\nvar r: Integer;\nbegin r := Triple(5); end.", "r"),
              Variant(15));
    EXPECT_EQ(asked, QStringList{QStringLiteral("lib")});
}

TEST_F(CompilerTest, SelfAssignmentsBecomeCompoundStatements)
{
    ASSERT_TRUE(compile("PascalScript",
                        "var i: Integer; s: String; v: Variant;\nbegin\n"
                        "  i := i + 1;\n  i := 2 * i;\n  s := 'a' + s;\n  v := 1 + v;\n  i := i - 3;\nend.")
                    .ok);
    TktStatement* root = script.Statement();
    // Five statements, one for each assignment in the main block.
    ASSERT_EQ(root->Count(), 5);
    // "i := i + 1" names the target first and becomes a compound add.
    EXPECT_NE(dynamic_cast<TktAssignPlusStmt*>(root->GetItem(0)), nullptr);
    // "2 * i" becomes a compound multiply even with the target second.
    EXPECT_NE(dynamic_cast<TktAssignMulStmt*>(root->GetItem(1)), nullptr);
    const TktStatement* third = root->GetItem(2);
    const TktStatement* fourth = root->GetItem(3);
    // "'a' + s" with the target second stays a plain assignment, checked by exact type and not as
    // a subclass; appending would give "ba" instead of "ab".
    EXPECT_EQ(typeid(*third), typeid(TktAssignmentStmt));
    // "1 + v" on a Variant also stays plain when the target comes second.
    EXPECT_EQ(typeid(*fourth), typeid(TktAssignmentStmt));
    // "i - 3" with the target first becomes a compound subtract.
    EXPECT_NE(dynamic_cast<TktAssignMinusStmt*>(root->GetItem(4)), nullptr);
    // Set after compiling and before Execute, these values are what the statements start from.
    script.SetVariables(QStringLiteral("v"), Variant(QStringLiteral("2")));
    script.SetVariables(QStringLiteral("s"), Variant(QStringLiteral("b")));
    script.Execute();
    // i starts at 0: 0+1 = 1, 2*1 = 2, then 2-3 = -1.
    EXPECT_EQ(script.Variables(QStringLiteral("i")), Variant(-1));
    // s was "b", so "'a' + s" gives "ab".
    EXPECT_EQ(script.Variables(QStringLiteral("s")), Variant(QStringLiteral("ab")));
}
