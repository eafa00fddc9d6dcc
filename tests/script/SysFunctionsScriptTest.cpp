// The built-in library as scripts use it: calls compiled from script text, var parameters,
// defaults, and the module items' life across Clear and ClearRTTI.

#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterModules.h"
#include "script/kt_init.h"

#include <gtest/gtest.h>

using rtl::Variant;

namespace {

// Invariant settings are pinned and one script is reused by every run. run clears the script
// first, so only the module items carry over from one program to the next.
class SysFunctionsScript : public ::testing::Test
{
protected:
    SysFunctionsScript() : settings(rtl::FormatSettings::invariant())
    {
        ktInitialize();
        script.AddRTTI();
    }

    // Compiles and runs a PascalScript program; the value of the variable Name afterwards.
    Variant run(const char* text, const char* name)
    {
        // Clear must come before the new text. It drops the previous program's variables and
        // procedures, and host-added ones, while the module items stay, as the last check proves.
        script.Clear();
        script.Lines().SetText(QString::fromUtf8(text));
        // A compile failure here is not fatal, so Execute still runs and the read variable will be
        // wrong too. The message and position appear in the output.
        EXPECT_TRUE(script.Compile())
            << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
        script.Execute();
        return script.Variables(QString::fromLatin1(name));
    }

    rtl::ScopedFormatSettings settings;
    TktScript script;
};

TEST_F(SysFunctionsScript, EvaluateCallsTheBuiltIns)
{
    const std::pair<const char*, Variant> cases[] = {
        {"Copy('abcdef', 2, 3)", Variant("bcd")},
        {"DaysInMonth(2024, 2)", Variant(29)},
        {"Round(2.5)", Variant(2)},
        {"Round(3.5)", Variant(4)},
        {"FormatFloat('0.00', 5)", Variant("5.00")},
        {"Format('%d and %s', [7, 'x'])", Variant("7 and x")},
        {"NameCase('ab  cd')", Variant("Ab  Cd")},
        {"BoolToStr(True)", Variant("-1")},
        {"StrToBool('True')", Variant(true)},
        {"Length(12345)", Variant(5)},
        {"Length(VarArrayCreate([0, 4], varVariant))", Variant(5)},
        {"Pos('c', 'abc') + Ord('A')", Variant(68)},
        {"IntToStr(Trunc(-2.7))", Variant("-2")},
        {"VarType('s') = varInteger", Variant(false)},
        {"ValidInt('12a')", Variant(false)},
        {"Pi > 3.14", Variant(true)},
    };
    for (const auto& [expr, expected] : cases) {
        SCOPED_TRACE(expr);
        const Variant r = script.Evaluate(QString::fromLatin1(expr));
        EXPECT_FALSE(script.EvaluteRiseError()) << rtl::varToStr(r).toStdString();
        EXPECT_TRUE(rtl::varEquals(r, expected)) << rtl::varToStr(r).toStdString();
    }
}

TEST_F(SysFunctionsScript, VarParametersReachTheScriptsVariables)
{
    // i goes 5, then 6 after Inc, then 16 after Inc(i, 10), then 14 after Dec(i, 2). All three
    // steps write back through the var parameter.
    EXPECT_TRUE(rtl::varEquals(run("var i: Integer; begin i := 5; Inc(i); Inc(i, 10); Dec(i, 2); end.", "i"),
                               Variant(14)));
    const Variant f = run("var f: Extended; begin f := 2; Dec(f, 0.5); end.", "f");
    // An Extended variable must stay a double after Dec with a fractional step.
    EXPECT_EQ(f.varType(), rtl::varDouble);
    EXPECT_DOUBLE_EQ(f.toDouble(), 1.5);
    // 'abcdef' minus three characters from position 2 leaves 'aef', and inserting 'XY' at 2 gives
    // 'aXYef'.
    EXPECT_EQ(
        run("var s: String; begin s := 'abcdef'; Delete(s, 2, 3); Insert('XY', s, 2); end.", "s").toString(),
        "aXYef");
    EXPECT_EQ(run("var y, m, d: Integer; begin DecodeDate(EncodeDate(2024, 2, 29), y, m, d); "
                  "y := y * 10000 + m * 100 + d; end.",
                  "y")
                  .toInt(),
              20240229);
    EXPECT_EQ(run("var s: String; begin s := 'ab'; SetLength(s, 1); end.", "s").toString(), "a");
}

TEST_F(SysFunctionsScript, RaiseExceptionIsSeenByExcept)
{
    EXPECT_EQ(run("var s: String; begin try RaiseException('boom'); except s := ExceptionClassName + ': ' + "
                  "ExceptionMessage; end; end.",
                  "s")
                  .toString(),
              "Exception: boom");
    // A conversion failure in a routine reaches except with the run-time library's class name.
    EXPECT_EQ(run("var s: String; begin try StrToInt('x1'); except s := ExceptionClassName; end; end.", "s")
                  .toString(),
              "EConvertError");
}

TEST_F(SysFunctionsScript, ClearKeepsTheModuleItemsAndClearRTTIRemovesOnlyThem)
{
    // Added by the host rather than by a module or the script, so Clear must remove it like the
    // program's own items.
    script.AddVariable("HostVar", "Integer", Variant(3));
    run("var Mine: Integer; procedure P; begin end; begin Mine := Length('abc'); end.", "Mine");
    ASSERT_NE(script.Find("Mine"), nullptr);
    ASSERT_NE(script.Find("P"), nullptr);
    // The pointer is kept so that after Clear the check can require the very same object, not
    // merely an item of the same name.
    TktCustomVariable* copy = script.Find("Copy");

    script.Clear();
    EXPECT_EQ(script.Find("Mine"), nullptr);
    EXPECT_EQ(script.Find("P"), nullptr);
    EXPECT_EQ(script.Find("HostVar"), nullptr); // not a module item: Clear frees it
    EXPECT_EQ(script.Find("Copy"), copy);
    // The kept routine still works after Clear: copying one character from position 2 of 'xyz'
    // gives 'y'.
    EXPECT_TRUE(rtl::varEquals(script.Evaluate("Copy('xyz', 2, 1)"), Variant("y")));

    // ClearRTTI: exactly the module items go, the script's own stay.
    run("var Mine: Integer; begin Mine := 1; end.", "Mine");
    // ClearRTTI removes the module items, type names such as Integer included, and leaves the
    // program's variable Mine in place.
    script.ClearRTTI();
    EXPECT_EQ(script.Find("Copy"), nullptr);
    EXPECT_EQ(script.Find("Integer"), nullptr);
    EXPECT_NE(script.Find("Mine"), nullptr);
    // After ClearRTTI, no item left in the script may still count as a module entry.
    for (int i = 0; i < script.Count(); ++i)
        EXPECT_FALSE(ktIsModuleEntry(script.Items(i))) << script.ItemNames(i).toStdString();
}

} // namespace
