/*
 * Exercises the script engine's built-in routine library without parsing any script text. Each
 * routine is looked up in a TktScript after AddRTTI and invoked directly through its
 * TktMethodHelper. The fixture pins invariant format settings, so the decimal separators and date
 * layouts written in the expected strings are fixed; one test pins a comma separator on top for
 * its own scope. callVar mimics a designator call: it fills each parameter from the arguments or
 * its declared default, reads the value, then copies var parameters back into the argument vector.
 * Further tests cover raised exception types, declaration metadata, registered types and
 * constants, and a few ktSys text helpers called directly.
 */
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_isysrtti.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using rtl::Variant;

namespace {

// A script with the built-in library and the point decimal separator pinned.
class SysFunctions : public ::testing::Test
{
protected:
    // settings is declared before script, and members initialise in declaration order, so the
    // invariant settings are already in place when AddRTTI registers the library.
    SysFunctions() : settings(rtl::FormatSettings::invariant()) { script.AddRTTI(); }

    // Looks the name up in the script and casts the item to a method helper. EXPECT_NE records a
    // failure that names the routine but lets the test go on, so callVar must handle a null result
    // and returns an empty Variant for it.
    TktMethodHelper* method(const QString& Name)
    {
        auto* m = dynamic_cast<TktMethodHelper*>(script.Find(Name));
        EXPECT_NE(m, nullptr) << Name.toStdString();
        return m;
    }

    // Calls a global function the way a designator does: no instance, the arguments assigned to
    // the parameters (missing optional ones get their defaults), then the value read. Var
    // arguments come back in Args.
    Variant callVar(const QString& Name, std::vector<Variant>& Args)
    {
        TktMethodHelper* m = method(Name);
        if (!m)
            return Variant();
        // With no parent reference and no parent value the routine runs as a global rather than on
        // an instance. SetProgram ties it to this script.
        m->SetParentRef(nullptr);
        m->SetParentValue(Variant());
        m->SetProgram(&script);
        // Every declared parameter is assigned on each call, so a value left from an earlier call
        // never leaks into the next one. Positions beyond Args take DefValue; for example, Inc
        // called with {5} gets incr = 1.
        for (int i = 0; i < m->Count(); ++i)
            m->GetParam(i)->SetValue(i < static_cast<int>(Args.size()) ? Args[i]
                                                                       : m->GetParam(i)->DefValue());
        // GetValue runs the handler with the parameters just set. callVar has no try block, so
        // anything the routine raises leaves callVar unchanged, which ErrorsOfTheRoutinesPropagate
        // relies on.
        Variant result = m->GetValue();
        // Only positions that were actually passed are copied back, so Args never grows. A var
        // parameter passed as an empty Variant, as in DecodeDate, receives its output here.
        for (int i = 0; i < m->Count() && i < static_cast<int>(Args.size()); ++i)
            if (m->GetParam(i)->IsVarParam())
                Args[i] = m->GetParam(i)->GetValue();
        return result;
    }
    // Shortcut for calls whose var outputs are not needed; Args is taken by value, so callVar
    // writes into this copy only.
    Variant call(const QString& Name, std::vector<Variant> Args = {}) { return callVar(Name, Args); }

    rtl::ScopedFormatSettings settings;
    TktScript script;
};

// One table row: the routine name, its positional arguments and the expected result. The result is
// compared by both variant type and value.
struct SysCase
{
    const char* Name;
    std::vector<Variant> Args;
    Variant Expected;
};

// Every function of the library through its registered handler, with the exact result.
TEST_F(SysFunctions, EveryFunctionThroughItsHandler)
{
    const double jan2 = 36527; // 2000-01-01 is day 36526
    const Variant arr = Variant::arrayOf({Variant(1), Variant("x")});
    // The expected texts follow the invariant settings: m/d/yyyy dates, 12-hour times with AM/PM
    // and a point as decimal separator. Some rows pin edge rules. Round goes to the even neighbour
    // on .5, so 2.5→2, 3.5→4 and -2.5→-2. Copy treats a start of 0 as 1 and clips a count past the
    // end to the remaining characters. Length of createArray is high minus low plus one, so 2..4
    // gives 3.
    const std::vector<SysCase> cases = {
        {"IntToStr", {Variant(-42)}, Variant("-42")},
        {"IntToStr", {Variant(int64_t{5000000000})}, Variant("5000000000")},
        {"FloatToStr", {Variant(2.5)}, Variant("2.5")},
        {"FloatToStr", {Variant(3)}, Variant("3")},
        {"DateToStr", {Variant::fromDate(jan2)}, Variant("1/2/2000")},
        {"TimeToStr", {Variant(0.75)}, Variant("6:00:00 PM")},
        {"DateTimeToStr", {Variant(jan2 + 0.5)}, Variant("1/2/2000 12:00:00 PM")},
        {"BoolToStr", {Variant(true)}, Variant("-1")},
        {"BoolToStr", {Variant(false)}, Variant("0")},
        {"VarToStr", {Variant()}, Variant("")},
        {"VarToStr", {Variant(1.5)}, Variant("1.5")},
        {"StrToInt", {Variant(" 12")}, Variant(12)},
        {"StrToInt", {Variant("$FF")}, Variant(255)},
        {"StrToInt64", {Variant("5000000000")}, Variant(int64_t{5000000000})},
        {"StrToFloat", {Variant("2.25")}, Variant(2.25)},
        {"StrToDate", {Variant("1/2/2000")}, Variant::fromDate(jan2)},
        {"StrToTime", {Variant("6:00 PM")}, Variant::fromDate(0.75)},
        {"StrToDateTime", {Variant("1/2/2000 12:00")}, Variant::fromDate(jan2 + 0.5)},
        {"StrToBool", {Variant("True")}, Variant(true)},
        {"StrToBool", {Variant("0")}, Variant(false)},
        {"Format", {Variant("%d-%s"), arr}, Variant("1-x")},
        {"Format", {Variant("%5.2f|"), Variant::arrayOf({Variant(3.14159)})}, Variant(" 3.14|")},
        {"FormatFloat", {Variant("0.00"), Variant(5)}, Variant("5.00")},
        {"FormatFloat", {Variant("#,##0.0"), Variant("1234.56")}, Variant("1,234.6")},
        {"FormatDateTime", {Variant("yyyy-mm-dd"), Variant(jan2)}, Variant("2000-01-02")},
        {"FormatMaskText", {Variant("000-000;0;_"), Variant("123456")}, Variant("123-456")},
        {"EncodeDate", {Variant(2000), Variant(1), Variant(2)}, Variant::fromDate(jan2)},
        {"EncodeTime", {Variant(18), Variant(0), Variant(0), Variant(0)}, Variant::fromDate(0.75)},
        {"DayOfWeek", {Variant(jan2)}, Variant(1)}, // a Sunday
        {"IsLeapYear", {Variant(2000)}, Variant(true)},
        {"IsLeapYear", {Variant(1900)}, Variant(false)},
        {"DaysInMonth", {Variant(2024), Variant(2)}, Variant(29)},
        {"DaysInMonth", {Variant(2023), Variant(2)}, Variant(28)},
        {"DaysInMonth", {Variant(2023), Variant(11)}, Variant(30)},
        {"DaysInMonth", {Variant(2023), Variant(13)}, Variant(0)},
        {"Length", {Variant(12345)}, Variant(5)},
        {"Length", {Variant("abc")}, Variant(3)},
        {"Length", {Variant::createArray({rtl::VarArrayBound{0, 4}})}, Variant(5)},
        {"Length", {Variant::createArray({rtl::VarArrayBound{2, 4}})}, Variant(3)},
        {"Copy", {Variant("abcdef"), Variant(2), Variant(3)}, Variant("bcd")},
        {"Copy", {Variant("abcdef"), Variant(0), Variant(2)}, Variant("ab")},
        {"Copy", {Variant("abcdef"), Variant(5), Variant(10)}, Variant("ef")},
        {"Copy", {Variant("abcdef"), Variant(7), Variant(1)}, Variant("")},
        {"Copy", {Variant("abcdef"), Variant(2), Variant(-1)}, Variant("")},
        {"Pos", {Variant("cd"), Variant("abcdcd")}, Variant(3)},
        {"Pos", {Variant("x"), Variant("abc")}, Variant(0)},
        {"Pos", {Variant(""), Variant("abc")}, Variant(0)},
        {"Uppercase", {Variant("aBc\u00e4")}, Variant("ABC\u00c4")},
        {"Lowercase", {Variant("AbC")}, Variant("abc")},
        {"Trim", {Variant(" \t a b \r\n")}, Variant("a b")},
        {"NameCase", {Variant("hELLO  wORLD")}, Variant("Hello  World")},
        {"CompareText", {Variant("abc"), Variant("ABC")}, Variant(0)},
        {"Chr", {Variant(65)}, Variant("A")},
        {"Ord", {Variant("A")}, Variant(65)},
        {"Ord", {Variant("")}, Variant(0)},
        {"Round", {Variant(2.5)}, Variant(2)},
        {"Round", {Variant(3.5)}, Variant(4)},
        {"Round", {Variant(-2.5)}, Variant(-2)},
        {"Round", {Variant("7.5")}, Variant(8)},
        {"Trunc", {Variant(-2.7)}, Variant(-2)},
        {"Int", {Variant(-2.7)}, Variant(-2.0)},
        {"Frac", {Variant(2.75)}, Variant(0.75)},
        {"Sqrt", {Variant(16)}, Variant(4.0)},
        {"Abs", {Variant(-3)}, Variant(3.0)},
        {"Sin", {Variant(0)}, Variant(0.0)},
        {"Cos", {Variant(0)}, Variant(1.0)},
        {"ArcTan", {Variant(0)}, Variant(0.0)},
        {"Tan", {Variant(0)}, Variant(0.0)},
        {"Exp", {Variant(0)}, Variant(1.0)},
        {"Ln", {Variant(1)}, Variant(0.0)},
        {"Pi", {}, Variant(3.141592653589793)},
        {"ValidInt", {Variant("12a")}, Variant(false)},
        {"ValidInt", {Variant("-12")}, Variant(true)},
        {"ValidFloat", {Variant("1.5")}, Variant(true)},
        {"ValidFloat", {Variant("1,5")}, Variant(false)},
        {"ValidDate", {Variant("2/30/2000")}, Variant(false)},
        {"ValidDate", {Variant("2/29/2000")}, Variant(true)},
        {"ValidDate", {Variant::fromDate(jan2)}, Variant(true)},
        {"ExtractFilePath", {Variant("/a/b/c.txt")}, Variant("/a/b/")},
        {"ExtractFilePath", {Variant("c.txt")}, Variant("")},
        {"VarType", {Variant(1)}, Variant(int(rtl::varInteger))},
        {"VarType", {Variant("s")}, Variant(int(rtl::varUString))},
        {"VarType", {Variant()}, Variant(int(rtl::varNull))},
    };
    // Each row works on a copy of its arguments because callVar may write var parameters back into
    // the vector it is given.
    for (const SysCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Variant> args = c.Args;
        const Variant r = callVar(QString::fromLatin1(c.Name), args);
        // The type is checked separately from the value. Abs must therefore return the double 3.0,
        // while Trunc must return the integer -2.
        EXPECT_EQ(r.varType(), c.Expected.varType());
        EXPECT_TRUE(rtl::varEquals(r, c.Expected)) << rtl::varToStr(r).toStdString();
    }
}

TEST_F(SysFunctions, VarParametersAreWrittenBack)
{
    std::vector<Variant> args = {Variant("abcdef"), Variant(2), Variant(3)};
    callVar("Delete", args);
    EXPECT_EQ(args[0].toString(), "aef");
    args = {Variant("abcdef"), Variant(5), Variant(10)};
    callVar("DeleteStr", args);
    EXPECT_EQ(args[0].toString(), "abcd");
    // Unlike Copy, which treats a start of 0 as 1, Delete with start 0 leaves the string
    // unchanged.
    args = {Variant("abc"), Variant(0), Variant(1)};
    callVar("Delete", args);
    EXPECT_EQ(args[0].toString(), "abc");

    args = {Variant("XY"), Variant("abc"), Variant(2)};
    callVar("Insert", args);
    EXPECT_EQ(args[1].toString(), "aXYbc");
    // A position past the end appends, so 'abc' with position 10 becomes 'abcXY'.
    args = {Variant("XY"), Variant("abc"), Variant(10)};
    callVar("Insert", args);
    EXPECT_EQ(args[1].toString(), "abcXY");

    // Only position 0 is an input; the three output slots start as empty Variants and receive
    // year, month and day.
    args = {Variant::fromDate(rtl::EncodeDate(2024, 2, 29)), Variant(), Variant(), Variant()};
    callVar("DecodeDate", args);
    EXPECT_EQ(args[1].toInt(), 2024);
    EXPECT_EQ(args[2].toInt(), 2);
    EXPECT_EQ(args[3].toInt(), 29);

    args = {Variant(rtl::EncodeTime(13, 14, 15, 16)), Variant(), Variant(), Variant(), Variant()};
    callVar("DecodeTime", args);
    EXPECT_EQ(args[1].toInt(), 13);
    EXPECT_EQ(args[2].toInt(), 14);
    EXPECT_EQ(args[3].toInt(), 15);
    EXPECT_EQ(args[4].toInt(), 16);

    // SetLength pads a string with spaces or truncates it. On an array it keeps the existing
    // elements: {1,2} grown to 5 gets high bound 4 and element 1 is still 2.
    args = {Variant("ab"), Variant(4)};
    callVar("SetLength", args);
    EXPECT_EQ(args[0].toString(), "ab  ");
    args = {Variant("abcd"), Variant(1)};
    callVar("SetLength", args);
    EXPECT_EQ(args[0].toString(), "a");
    args = {Variant::arrayOf({Variant(1), Variant(2)}), Variant(5)};
    callVar("SetLength", args);
    ASSERT_TRUE(args[0].isArray());
    EXPECT_EQ(args[0].arrayHighBound(1), 4);
    EXPECT_EQ(args[0].arrayGet(1).toInt(), 2);
}

TEST_F(SysFunctions, IncAndDecUseTheStepAsPassed)
{
    std::vector<Variant> args = {Variant(5)};
    callVar("Inc", args); // the declared default step, 1
    EXPECT_TRUE(rtl::varEquals(args[0], Variant(6)));
    args = {Variant(5), Variant(3)};
    callVar("Inc", args);
    EXPECT_TRUE(rtl::varEquals(args[0], Variant(8)));
    // A passed step keeps its float type: 2.0 minus 0.5 stays varDouble rather than being forced
    // to the declared Integer.
    args = {Variant(2.0), Variant(0.5)};
    callVar("Dec", args);
    EXPECT_EQ(args[0].varType(), rtl::varDouble);
    EXPECT_DOUBLE_EQ(args[0].toDouble(), 1.5);
    args = {Variant(5)};
    callVar("Dec", args);
    EXPECT_TRUE(rtl::varEquals(args[0], Variant(4)));
}

TEST_F(SysFunctions, ErrorsOfTheRoutinesPropagate)
{
    // RaiseException raises the base class with the given text as its message; FAIL only runs if
    // nothing was thrown.
    try {
        call("RaiseException", {Variant("boom")});
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.className(), "Exception");
        EXPECT_EQ(e.message(), "boom");
    }
    EXPECT_THROW(call("StrToInt", {Variant("12a")}), rtl::EConvertError);
    EXPECT_THROW(call("StrToFloat", {Variant("x")}), rtl::EConvertError);
    EXPECT_THROW(call("EncodeDate", {Variant(2023), Variant(2), Variant(29)}), rtl::EConvertError);
    EXPECT_THROW(call("EncodeTime", {Variant(24), Variant(0), Variant(0), Variant(0)}), rtl::EConvertError);
    EXPECT_THROW(call("Sqrt", {Variant(-1)}), rtl::EInvalidOp);
    EXPECT_THROW(call("Ln", {Variant(0)}), rtl::EZeroDivide);
    EXPECT_THROW(call("Exp", {Variant(1000)}), rtl::EOverflow);
    // Round of 1e10 and Chr of 70000 are checked only for the base rtl::Exception, not for a
    // particular subclass.
    EXPECT_THROW(call("Round", {Variant(1e10)}), rtl::Exception);
    EXPECT_THROW(call("Chr", {Variant(70000)}), rtl::Exception);
    EXPECT_THROW(call("Format", {Variant("%d"), Variant::arrayOf({Variant("x")})}), rtl::EConvertError);
    // VarArrayCreate reads its bounds as low/high pairs, so a single value raises EVariantError.
    EXPECT_THROW(call("VarArrayCreate", {Variant::arrayOf({Variant(0)}), Variant(int(rtl::varVariant))}),
                 rtl::EVariantError);
}

TEST_F(SysFunctions, VarArrayCreateMakesTheShapeAsked)
{
    // The bounds come as a flat list with one low/high pair per dimension: {1,3,0,1} gives
    // dimension 1 as 1..3 and dimension 2 as 0..1.
    const Variant a =
        call("VarArrayCreate", {Variant::arrayOf({Variant(1), Variant(3), Variant(0), Variant(1)}),
                                Variant(int(rtl::varVariant))});
    ASSERT_TRUE(a.isArray());
    EXPECT_EQ(a.arrayDimCount(), 2);
    EXPECT_EQ(a.arrayLowBound(1), 1);
    EXPECT_EQ(a.arrayHighBound(1), 3);
    EXPECT_EQ(a.arrayHighBound(2), 1);
    // Length counts only the first dimension, so the 1..3 range gives 3 elements.
    EXPECT_EQ(call("Length", {a}).toInt(), 3);
}

TEST_F(SysFunctions, RandomStaysInRangeAndShowMessageGoesToTheHook)
{
    // The loop samples Random repeatedly to check that it stays in the half-open range [0, 1).
    for (int i = 0; i < 100; ++i) {
        const double r = call("Random").toDouble();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
    call("Randomize");
    QString shown;
    // The hook is swapped and then restored by hand, so later tests see the previous hook again.
    // ShowMessage turns its argument into text, so the integer 12 arrives as '12'.
    TktShowMessageHook old = ktShowMessageHook();
    ktShowMessageHook() = [&shown](const QString& m) { shown = m; };
    call("ShowMessage", {Variant(12)});
    ktShowMessageHook() = old;
    EXPECT_EQ(shown, "12");
}

TEST_F(SysFunctions, CommaSeparatorFollowsTheUserSettings)
{
    rtl::FormatSettings comma = rtl::FormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    // This pin overrides the fixture's invariant settings for this test only. ValidFloat('1,5'),
    // which is false with a point separator, is true here.
    rtl::ScopedFormatSettings pin(comma);
    EXPECT_EQ(call("FloatToStr", {Variant(2.5)}).toString(), "2,5");
    EXPECT_EQ(call("FormatFloat", {Variant("0.00"), Variant(5)}).toString(), "5,00");
    EXPECT_DOUBLE_EQ(call("StrToFloat", {Variant("1,25")}).toDouble(), 1.25);
    EXPECT_TRUE(call("ValidFloat", {Variant("1,5")}).toBool());
}

// The declarations are registered as written, with their kinds, parameters and categories.
TEST_F(SysFunctions, DeclarationsTypesAndConstants)
{
    TktMethodHelper* inc = method("Inc");
    ASSERT_EQ(inc->Count(), 2);
    EXPECT_TRUE(inc->GetParam(0)->IsVarParam());
    EXPECT_TRUE(inc->GetParam(1)->IsOptional());
    EXPECT_EQ(inc->Category(), "ctOther");
    EXPECT_EQ(inc->Syntax(), "procedure Inc(var i: Integer; incr: Integer = 1)");
    EXPECT_EQ(inc->GetNumberOfRequiredParams(), 1);

    // Lookup ignores case: 'copy' finds the routine registered as Copy, whose Description gives
    // the name as written in its declaration.
    TktMethodHelper* copy = method("copy");
    EXPECT_EQ(copy->Typ(), fvtString);
    EXPECT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->Category(), "ctString");
    EXPECT_EQ(copy->Description(), "Copy");
    EXPECT_EQ(method("DecodeDate")->Count(), 4);
    EXPECT_TRUE(method("DecodeDate")->GetParam(3)->IsVarParam());
    EXPECT_EQ(method("EncodeDate")->Typ(), fvtFloat);
    EXPECT_EQ(method("StrToInt64")->Typ(), fvtInt64);
    EXPECT_EQ(method("BoolToStr")->Typ(), fvtString);
    EXPECT_EQ(method("StrToBool")->Typ(), fvtBool);
    EXPECT_EQ(method("Chr")->Typ(), fvtChar);
    EXPECT_EQ(method("Pi")->Count(), 0);

    // Script type names map onto the engine's value kinds, and several host types share one kind.
    // Byte and TAlphaColor both count as fvtInt, and Currency and TDateTime both count as
    // fvtFloat.
    const std::pair<const char*, TktVarType> types[] = {
        {"Byte", fvtInt},     {"TAlphaColor", fvtInt},        {"Int64", fvtInt64},
        {"Boolean", fvtBool}, {"Currency", fvtFloat},         {"TDateTime", fvtFloat},
        {"Char", fvtChar},    {"String", fvtString},          {"Pointer", fvtVariant},
        {"Array", fvtArray},  {"Constructor", fvtConstructor}};
    for (const auto& [name, typ] : types) {
        auto* t = dynamic_cast<TktTypeVariable*>(script.Find(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->Typ(), typ) << name;
    }

    // True is a read-only constant; nil reads as the integer 0 and Null as a null variant.
    EXPECT_TRUE(script.Find("True")->GetValue().boolValue());
    EXPECT_TRUE(script.Find("True")->IsReadOnly());
    EXPECT_TRUE(rtl::varEquals(script.Find("nil")->GetValue(), Variant(0)));
    EXPECT_TRUE(script.Find("Null")->GetValue().isNull());
    EXPECT_EQ(script.Find("varString")->GetValue().toInt(), 256);
    EXPECT_EQ(script.Find("varByRef")->GetValue().toInt(), 16384);
    EXPECT_EQ(script.Find("varStrArg")->GetValue().toInt(), 72);
    // The helpers with double-underscore names are registered as ordinary items. The array helper
    // declares three parameters, of which only the first is required.
    EXPECT_NE(dynamic_cast<TktStringHelper*>(script.Find("__StringHelper")), nullptr);
    auto* arrayHelper = dynamic_cast<TktArrayHelper*>(script.Find("__ArrayHelper"));
    ASSERT_NE(arrayHelper, nullptr);
    EXPECT_EQ(arrayHelper->Count(), 3);
    EXPECT_EQ(arrayHelper->GetNumberOfRequiredParams(), 1);
    // ExceptionMessage is a writable string variable that starts empty.
    TktCustomVariable* msg = script.Find("ExceptionMessage");
    ASSERT_NE(msg, nullptr);
    EXPECT_FALSE(msg->IsReadOnly());
    EXPECT_EQ(msg->Typ(), fvtString);
    EXPECT_EQ(msg->GetValue().toString(), "");

    // Counts the items that cast to TktMethodHelper. The expected total must be updated whenever a
    // routine is registered or removed.
    int functions = 0;
    for (int i = 0; i < script.Count(); ++i)
        if (dynamic_cast<TktMethodHelper*>(script.Items(i)))
            ++functions;
    EXPECT_EQ(functions, 67);
}

TEST(SysText, RoutinesClipLikeTheRunTimeLibrary)
{
    // ktSys routines are called directly with extreme arguments. A count of the int64 maximum is
    // clipped at the end of the string, and a negative Insert position prepends. ExtractFilePath
    // keeps a trailing backslash just as it keeps a slash, and Trim of an empty or all-blank
    // string gives an empty string.
    EXPECT_EQ(ktSys::Copy("abc", 2, std::numeric_limits<int64_t>::max()), "bc");
    EXPECT_EQ(ktSys::Delete("abc", 3, std::numeric_limits<int64_t>::max()), "ab");
    EXPECT_EQ(ktSys::Insert("x", "abc", -5), "xabc");
    EXPECT_EQ(ktSys::NameCase(" a b"), " A B");
    EXPECT_LT(ktSys::CompareText("abc", "ABD"), 0);
    EXPECT_GT(ktSys::CompareText("b", "A"), 0);
    EXPECT_EQ(ktSys::ExtractFilePath("C:\\dir\\f.txt"), "C:\\dir\\");
    EXPECT_EQ(ktSys::Trim(""), "");
    EXPECT_EQ(ktSys::Trim("   "), "");
}

} // namespace
