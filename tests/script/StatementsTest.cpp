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
