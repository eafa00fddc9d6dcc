// What one line of script can ask for: declared arrays, SetLength and VarArrayCreate beyond the
// budget of a single string or array are refused with "Out of memory" and the size asked, at
// compile time for declarations, before anything is allocated.

#include "rtl/Variant.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/Raised.h"

#include <QBuffer>

#include <gtest/gtest.h>

using rtl::Variant;
using testsupport::raised;

namespace {

class MemoryBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
    }

    TktScript script;
};

} // namespace

TEST_F(MemoryBudgetTest, DeclaredArraysBeyondTheBudgetDoNotCompile)
{
    struct Case
    {
        const char* syntax;
        const char* text;
        const char* message;
    };
    // array[N] has the bounds 0..N: 100,000,001 variants of 32 bytes.
    const Case cases[] = {
        {"PascalScript", "var a: array[100000000] of Integer;\nbegin end.",
         "Out of memory (3200000032 bytes asked)"},
        {"PascalScript", "var a: array[0..9999, 0..9999] of Integer;\nbegin end.",
         "Out of memory (3200000000 bytes asked)"},
        {"C++Script", "int a[100000000];\n{ }", "Out of memory (3200000032 bytes asked)"},
        {"BasicScript", "Dim a[100000000]\n", "Out of memory (3200000032 bytes asked)"},
        {"JScript", "var a[100000000];\n", "Out of memory (3200000032 bytes asked)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TktScript compiled;
        compiled.AddRTTI();
        EXPECT_FALSE(scripttest::compileText(compiled, c.syntax, c.text));
        EXPECT_EQ(compiled.ErrorMsg(), QString::fromLatin1(c.message));

        // The syntax check alone allocates nothing; compiling its intermediate code is refused alike.
        TktScript source;
        source.SetSyntaxType(QString::fromLatin1(c.syntax));
        source.Lines().SetText(QString::fromLatin1(c.text));
        QByteArray il;
        QBuffer out(&il);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.GetILCode(out)) << source.ErrorMsg().toStdString();
        TktScript loaded;
        loaded.AddRTTI();
        QBuffer in(&il);
        in.open(QIODevice::ReadOnly);
        EXPECT_FALSE(loaded.SetILCode(in));
        EXPECT_EQ(loaded.ErrorMsg(), QString::fromLatin1(c.message));
    }
    // Declared arrays below the budget work as before.
    scripttest::compileOrFail(script, "PascalScript",
                              "var a: array[1000000] of Integer; n: Integer;\nbegin a[1000000] := 7; "
                              "n := a[1000000]; end.");
    script.Execute();
    EXPECT_EQ(script.Variables(QStringLiteral("n")), Variant(7));
}

TEST_F(MemoryBudgetTest, RunTimeSizesBeyondTheBudgetRaise)
{
    struct Case
    {
        const char* syntax;
        const char* text;
        const char* raised;
    };
    const Case cases[] = {
        {"PascalScript", "var s: String; begin s := 'kept'; SetLength(s, 2147483647); end.",
         "EOutOfMemory: Out of memory (4294967294 bytes asked)"},
        {"PascalScript",
         "var v: Variant; begin v := VarArrayCreate([0, 1], 12); SetLength(v, 2147483647); end.",
         "EOutOfMemory: Out of memory (68719476704 bytes asked)"},
        // 2^28 elements (8 GiB), which the fuzzer found in this syntax.
        {"JScript", "var a = 0; a = VarArrayCreate([0, 268435455], 12);",
         "EOutOfMemory: Out of memory (8589934592 bytes asked)"},
        {"BasicScript", "Dim s\ns = \"ab\"\nSetLength(s, 200000000)\n",
         "EOutOfMemory: Out of memory (400000000 bytes asked)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script.Clear();
        scripttest::compileOrFail(script, c.syntax, c.text);
        EXPECT_EQ(raised([&] { script.Execute(); }), QString::fromLatin1(c.raised));
        EXPECT_FALSE(script.IsRunning());
    }
    EXPECT_EQ(raised([&] { (void)script.Evaluate(QStringLiteral("VarArrayCreate([0, 268435455], 12)")); }),
              QStringLiteral("EOutOfMemory: Out of memory (8589934592 bytes asked)"));

    // A script can catch it, and the variable keeps its value.
    script.Clear();
    scripttest::compileOrFail(script, "PascalScript",
                              "var s, e: String; begin s := 'kept'; try SetLength(s, 2147483647); except "
                              "e := ExceptionClassName + ': ' + ExceptionMessage; end; end.");
    script.Execute();
    EXPECT_EQ(script.Variables(QStringLiteral("s")), Variant("kept"));
    EXPECT_EQ(script.Variables(QStringLiteral("e")),
              Variant("EOutOfMemory: Out of memory (4294967294 bytes asked)"));
}
