// The built-in library pinned through compiled scripts: every declaration as registered, the
// type names and constants, and the exact results scripts get from the functions under fixed
// format settings.

#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterModules.h"
#include "script/kt_init.h"
#include "script/kt_isysrtti.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using rtl::Variant;

namespace {

// Fixture for these checks. The format settings are pinned for the whole check, and one
// interpreter is built with the built-in items loaded. eval works on that interpreter, while runS
// compiles each program into a fresh one. Both report problems through gtest instead of throwing,
// so a single bad case does not stop the remaining ones.
class SysConformance : public ::testing::Test
{
protected:
    // pin is declared before script, so it is constructed first. The point-separator settings from
    // testsupport are therefore in force before the interpreter exists and while every expression
    // is evaluated.
    SysConformance() : pin(testsupport::pointSettings())
    {
        // ktInitialize runs before AddRTTI, which loads the registered module items into this
        // script. The later checks reach those items by name through Find.
        ktInitialize();
        script.AddRTTI();
    }

    // The value of a PascalScript expression; a compile error fails the test.
    Variant eval(const char* expr)
    {
        // Evaluate hands back a value even when evaluation fails, so the error flag is checked on
        // its own. The returned text goes into the failure message so the output shows what
        // actually came back.
        const Variant r = script.Evaluate(QString::fromUtf8(expr));
        EXPECT_FALSE(script.EvaluteRiseError()) << expr << ": " << rtl::varToStr(r).toStdString();
        return r;
    }

    // Runs a PascalScript program and returns its variable s.
    Variant runS(const char* text)
    {
        // Each program gets its own interpreter. Variables declared by one program therefore
        // cannot leak into the next, and the fixture's script keeps only what AddRTTI gave it.
        TktScript prog;
        prog.AddRTTI();
        // If compiling records a fatal failure, the program is not executed. An empty Variant is
        // returned instead, so the caller's type and value checks fail too.
        scripttest::compileOrFail(prog, "PascalScript", text);
        if (::testing::Test::HasFatalFailure())
            return Variant();
        prog.Execute();
        // Every program passed here keeps its result in a variable named s, which is read only
        // after Execute has run.
        return prog.Variables(QStringLiteral("s"));
    }

    // Held for the fixture's lifetime, so the expected texts below are written for point decimals
    // and US date patterns unless a check pins other settings on top.
    rtl::ScopedFormatSettings pin;
    TktScript script;
};

// One expression paired with the exact variant it must produce. An empty Variant() expects an
// empty result, as with Null.
struct ExprCase
{
    const char* Expr;
    Variant Expected; // compared by type code and value
};

// Each case gets its own trace so a failure names its expression. The type code is compared before
// the value because varEquals alone would accept a float 2.0 where an integer 2 is expected, the
// difference that Int(2.7) relies on. self is not used.
void expectCases(SysConformance* self, const std::vector<ExprCase>& cases,
                 const std::function<Variant(const char*)>& eval)
{
    (void)self;
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(c.Expr);
        const Variant r = eval(c.Expr);
        EXPECT_EQ(r.varType(), c.Expected.varType()) << rtl::varToStr(r).toStdString();
        EXPECT_TRUE(rtl::varEquals(r, c.Expected)) << rtl::varToStr(r).toStdString();
    }
}

// The 67 declarations, exactly as registered, with their categories.
TEST_F(SysConformance, EveryDeclarationIsRegisteredAsWrittenWithItsCategory)
{
    // Declaration texts as registered, each paired with its category. The routine name is not
    // listed separately but is cut from the text below.
    const std::pair<const char*, const char*> decls[] = {
        {"function IntToStr(i: Integer): String", "ctConv"},
        {"function FloatToStr(e: Extended): String", "ctConv"},
        {"function DateToStr(e: Extended): String", "ctConv"},
        {"function TimeToStr(e: Extended): String", "ctConv"},
        {"function DateTimeToStr(e: Extended): String", "ctConv"},
        {"function BoolToStr(B: Boolean): string;", "ctConv"},
        {"function VarToStr(v: Variant): String", "ctConv"},
        {"function StrToInt(s: String): Integer", "ctConv"},
        {"function StrToInt64(s: String): Int64", "ctConv"},
        {"function StrToFloat(s: String): Extended", "ctConv"},
        {"function StrToDate(s: String): Extended", "ctConv"},
        {"function StrToTime(s: String): Extended", "ctConv"},
        {"function StrToDateTime(s: String): Extended", "ctConv"},
        {"function StrToBool(const S: string): Boolean;", "ctConv"},
        {"function Format(Fmt: String; Args: array): String", "ctFormat"},
        {"function FormatFloat(Fmt: String; Value: Extended): String", "ctFormat"},
        {"function FormatDateTime(Fmt: String; DateTime: TDateTime): String", "ctFormat"},
        {"function FormatMaskText(EditMask: string; Value: string): string", "ctFormat"},
        {"function EncodeDate(Year, Month, Day: Word): TDateTime", "ctDate"},
        {"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", "ctDate"},
        {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", "ctDate"},
        {"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", "ctDate"},
        {"function Date: TDateTime", "ctDate"},
        {"function Time: TDateTime", "ctDate"},
        {"function Now: TDateTime", "ctDate"},
        {"function DayOfWeek(aDate: TDateTime): Integer", "ctDate"},
        {"function IsLeapYear(Year: Word): Boolean", "ctDate"},
        {"function DaysInMonth(nYear, nMonth: Integer): Integer", "ctDate"},
        {"function Length(s: Variant): Integer", "ctString"},
        {"function Copy(s: String; from, count: Integer): String", "ctString"},
        {"function Pos(substr, s: String): Integer", "ctString"},
        {"procedure Delete(var s: String; from, count: Integer)", "ctString"},
        {"procedure DeleteStr(var s: String; from, count: Integer)", "ctString"},
        {"procedure Insert(s: String; var s2: String; pos: Integer)", "ctString"},
        {"function Uppercase(s: String): String", "ctString"},
        {"function Lowercase(s: String): String", "ctString"},
        {"function Trim(s: String): String", "ctString"},
        {"function NameCase(s: String): String", "ctString"},
        {"function CompareText(s, s1: String): Integer", "ctString"},
        {"function Chr(i: Integer): Char", "ctString"},
        {"function Ord(ch: Char): Integer", "ctString"},
        {"procedure SetLength(var S: Variant; L: Integer)", "ctString"},
        {"function Round(e: Extended): Integer", "ctMath"},
        {"function Trunc(e: Extended): Integer", "ctMath"},
        {"function Int(e: Extended): Integer", "ctMath"},
        {"function Frac(X: Extended): Extended", "ctMath"},
        {"function Sqrt(e: Extended): Extended", "ctMath"},
        {"function Abs(e: Extended): Extended", "ctMath"},
        {"function Sin(e: Extended): Extended", "ctMath"},
        {"function Cos(e: Extended): Extended", "ctMath"},
        {"function ArcTan(X: Extended): Extended", "ctMath"},
        {"function Tan(X: Extended): Extended", "ctMath"},
        {"function Exp(X: Extended): Extended", "ctMath"},
        {"function Ln(X: Extended): Extended", "ctMath"},
        {"function Pi: Extended", "ctMath"},
        {"procedure Inc(var i: Integer; incr: Integer = 1)", "ctOther"},
        {"procedure Dec(var i: Integer; decr: Integer = 1)", "ctOther"},
        {"procedure RaiseException(Param: String)", "ctOther"},
        {"procedure ShowMessage(Msg: Variant)", "ctOther"},
        {"procedure Randomize", "ctOther"},
        {"function Random: Extended", "ctOther"},
        {"function ValidInt(cInt: String): Boolean", "ctOther"},
        {"function ValidFloat(cFlt: String): Boolean", "ctOther"},
        {"function ValidDate(cDate: String): Boolean", "ctOther"},
        {"function ExtractFilePath(const FileName: string): string;", "ctOther"},
        {"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", "ctOther"},
        {"function VarType(V: Variant): Integer", "ctOther"},
    };
    // Counts every item that is a method helper. The total must equal the 67 rows of the table, so
    // a routine registered but absent from the table fails as well as one listed but unregistered.
    int registered = 0;
    for (int i = 0; i < script.Count(); ++i)
        if (dynamic_cast<TktMethodHelper*>(script.Items(i)))
            ++registered;
    EXPECT_EQ(registered, 67);
    for (const auto& [decl, category] : decls) {
        SCOPED_TRACE(decl);
        // The name starts after the first space and runs over letters and digits only. For
        // example, "function IntToStr(i: Integer): String" stops at the bracket and gives
        // IntToStr, "function Date: TDateTime" stops at the colon and gives Date, and "procedure
        // Randomize" runs to the end of the text.
        const QString syntax = QString::fromLatin1(decl);
        const qsizetype start = syntax.indexOf(u' ') + 1;
        qsizetype end = start;
        while (end < syntax.size() && syntax[end].isLetterOrNumber())
            ++end;
        const QString name = syntax.mid(start, end - start);
        auto* m = dynamic_cast<TktMethodHelper*>(script.Find(name));
        // ASSERT returns from the whole check, so one missing name stops the rows that follow
        // rather than dereferencing null.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Syntax(), syntax);
        EXPECT_EQ(m->Category(), QString::fromLatin1(category));
        EXPECT_EQ(m->Description(), name); // registered with an empty description
        EXPECT_EQ(m->Name(), name);
        // Every routine must carry the module stamp. Per the later check, that stamp is what lets
        // Clear keep an item.
        EXPECT_EQ(m->AddedBy(), ktAddedByModules);
    }
}

TEST_F(SysConformance, TypeNamesConstantsAndVariantTypeCodes)
{
    // Type names mapped to interpreter type codes. Several names share one code: all integer
    // widths plus the two colour types give fvtInt, Currency and the date and time types give
    // fvtFloat, and Pointer gives fvtVariant.
    const std::pair<const char*, TktVarType> types[] = {
        {"Byte", fvtInt},
        {"Word", fvtInt},
        {"Integer", fvtInt},
        {"Longint", fvtInt},
        {"Cardinal", fvtInt},
        {"TColor", fvtInt},
        {"TAlphaColor", fvtInt},
        {"Int64", fvtInt64},
        {"Boolean", fvtBool},
        {"Real", fvtFloat},
        {"Single", fvtFloat},
        {"Double", fvtFloat},
        {"Extended", fvtFloat},
        {"Currency", fvtFloat},
        {"TDate", fvtFloat},
        {"TTime", fvtFloat},
        {"TDateTime", fvtFloat},
        {"Char", fvtChar},
        {"String", fvtString},
        {"Variant", fvtVariant},
        {"Pointer", fvtVariant},
        {"Array", fvtArray},
        {"Constructor", fvtConstructor},
    };
    for (const auto& [name, typ] : types) {
        SCOPED_TRACE(name);
        auto* t = dynamic_cast<TktTypeVariable*>(script.Find(QString::fromLatin1(name)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Typ(), typ);
        // Type variables carry an empty TypeName. Only the constants checked next report
        // "Integer".
        EXPECT_EQ(t->TypeName(), QString());
    }

    // The var* constants with the integer values expected here. varTypeMask 4095 is 0xFFF, while
    // varArray 8192 and varByRef 16384 are single bits above that mask.
    const std::pair<const char*, int> codes[] = {
        {"varEmpty", 0},     {"varNull", 1},      {"varSmallint", 2},    {"varInteger", 3},
        {"varSingle", 4},    {"varDouble", 5},    {"varCurrency", 6},    {"varDate", 7},
        {"varOleStr", 8},    {"varDispatch", 9},  {"varError", 10},      {"varBoolean", 11},
        {"varVariant", 12},  {"varUnknown", 13},  {"varShortInt", 16},   {"varByte", 17},
        {"varWord", 18},     {"varLongWord", 19}, {"varInt64", 20},      {"varStrArg", 72},
        {"varString", 256},  {"varAny", 257},     {"varTypeMask", 4095}, {"varArray", 8192},
        {"varByRef", 16384},
    };
    for (const auto& [name, value] : codes) {
        SCOPED_TRACE(name);
        TktCustomVariable* c = script.Find(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsReadOnly());
        EXPECT_EQ(c->Typ(), fvtInt);
        EXPECT_EQ(c->TypeName(), "Integer");
        // GetValue must yield a varInteger variant, not merely a value that compares equal.
        const Variant v = c->GetValue();
        EXPECT_EQ(v.varType(), rtl::varInteger);
        EXPECT_EQ(v.toInt(), value);
    }

    // True, False, nil and Null are read-only; the exception variables are writable empty texts.
    const std::vector<ExprCase> constants = {
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"nil", Variant(0)},
        {"Null", Variant()},
        {"ExceptionClassName", Variant(QString())},
        {"ExceptionMessage", Variant(QString())},
    };
    // The constants are read by evaluating their names as expressions, through the same
    // type-and-value check as the cases. nil is expected as integer 0 and Null as an empty
    // Variant.
    expectCases(this, constants, [this](const char* e) { return eval(e); });
    // Find is used without a null check here because the eval cases above already reached these
    // names.
    for (const char* name : {"True", "False", "nil", "Null"})
        EXPECT_TRUE(script.Find(QString::fromLatin1(name))->IsReadOnly()) << name;
    EXPECT_EQ(script.Find("True")->TypeName(), "Boolean");
    EXPECT_EQ(script.Find("Null")->TypeName(), "Variant");
    for (const char* name : {"ExceptionClassName", "ExceptionMessage"}) {
        TktCustomVariable* v = script.Find(QString::fromLatin1(name));
        EXPECT_FALSE(v->IsReadOnly()) << name;
        EXPECT_EQ(v->TypeName(), "String") << name;
    }
    // Everything is stamped as module-registered, so Clear keeps it; the module comes first.
    for (const char* name :
         {"Integer", "True", "Null", "varByRef", "ExceptionMessage", "__StringHelper", "__ArrayHelper"})
        EXPECT_EQ(script.Find(QString::fromLatin1(name))->AddedBy(), ktAddedByModules) << name;
    // The sys module must be the first entry of the module list.
    EXPECT_EQ(ktRTTIModules().Items(0).Name, "TktSysFunctions");
    // The array helper is a variable item typed fvtVariant with an empty TypeName. The string
    // helper is checked only for its class.
    auto* arrayHelper = dynamic_cast<TktArrayHelper*>(script.Find("__ArrayHelper"));
    ASSERT_NE(arrayHelper, nullptr);
    EXPECT_EQ(arrayHelper->Typ(), fvtVariant);
    EXPECT_EQ(arrayHelper->TypeName(), QString());
    EXPECT_NE(dynamic_cast<TktStringHelper*>(script.Find("__StringHelper")), nullptr);
}

// Conversions, formatting and dates with the point separator and US date patterns pinned.
TEST_F(SysConformance, ConversionsAndFormattingGiveTheExactTexts)
{
    // Expected texts under point settings. 36527 is the serial that EncodeDate(2000, 1, 2) gives
    // further down, and fractions are parts of a day, so 0.25 is 6 AM and 0.75 is 18:00.
    // FloatToStr keeps 15 significant digits, giving fifteen threes for 1/3, and switches to
    // exponent form at 1E15 and below 0.0001. In Format, %u of -1 gives 4294967295, which is 2^32
    // - 1. FormatFloat sections are positive;negative;zero. In DayOfWeek(-1.5), the whole part -1
    // is Friday 12/29/1899, giving 6.
    const std::vector<ExprCase> cases = {
        {"IntToStr(-42)", Variant("-42")},
        {"IntToStr(5000000000)", Variant("5000000000")}, // read as a 64-bit integer
        {"IntToStr(2.5)", Variant("2")},                 // halves to even
        {"FloatToStr(2.5)", Variant("2.5")},
        {"FloatToStr(1/3)", Variant("0.333333333333333")},
        {"FloatToStr(1e15)", Variant("1E15")},
        {"FloatToStr(0.0001)", Variant("0.0001")},
        {"FloatToStr(0.00001)", Variant("1E-5")},
        {"DateToStr(36527)", Variant("1/2/2000")},
        {"TimeToStr(0.75)", Variant("6:00:00 PM")},
        {"DateTimeToStr(36527)", Variant("1/2/2000")}, // midnight: no time
        {"DateTimeToStr(36527.25)", Variant("1/2/2000 6:00:00 AM")},
        {"BoolToStr(True)", Variant("-1")},
        {"BoolToStr(False)", Variant("0")},
        {"VarToStr(Null)", Variant("")},
        {"VarToStr(True)", Variant("True")},
        {"StrToInt('$FF')", Variant(255)},
        {"StrToInt('  -7')", Variant(-7)},
        {"StrToInt64('5000000000')", Variant(int64_t{5000000000})},
        {"StrToFloat(' 1.5 ')", Variant(1.5)},
        {"StrToFloat('1e3')", Variant(1000.0)},
        {"StrToDate('1/2/2000')", Variant::fromDate(36527)},
        {"StrToTime('6:00 PM')", Variant::fromDate(0.75)},
        {"StrToDateTime('1/2/2000 6:00')", Variant::fromDate(36527.25)},
        {"StrToBool('True')", Variant(true)},
        {"StrToBool('false')", Variant(false)},
        {"StrToBool('-1')", Variant(true)},
        {"StrToBool('0')", Variant(false)},
        {"Format('%d and %s', [7, 'x'])", Variant("7 and x")},
        {"Format('%1:s-%0:s', ['a', 'b'])", Variant("b-a")},
        {"Format('%5.1f|%-4s|%.3d', [2.25, 'ab', 5])", Variant("  2.3|ab  |005")},
        {"Format('%x %u', [255, -1])", Variant("FF 4294967295")},
        {"Format('%n', [1234567.891])", Variant("1,234,567.89")},
        {"Format('%m', [12.5])", Variant("$12.50")},
        {"Format('%e', [12345.678])", Variant("1.23456780000000E+004")},
        {"Format('%*d', [4, 7])", Variant("   7")},
        {"Format('100%%', [1])", Variant("100%")},
        {"FormatFloat('0.00', 5)", Variant("5.00")},
        {"FormatFloat('#,##0.00', 1234.5)", Variant("1,234.50")},
        {"FormatFloat('0.0', 0.05)", Variant("0.1")},
        {"FormatFloat('0.00E+00', 12345)", Variant("1.23E+04")},
        {"FormatFloat('0;(0);zero', -5)", Variant("(5)")},
        {"FormatFloat('0;(0);zero', 0)", Variant("zero")},
        {"FormatFloat('', 1.5)", Variant("1.5")},
        {"FormatDateTime('yyyy-mm-dd hh:nn:ss', 36527.75)", Variant("2000-01-02 18:00:00")},
        {"FormatDateTime('dddd, mmmm d', 36527)", Variant("Sunday, January 2")},
        {"FormatDateTime('h:n am/pm', 0.75)", Variant("6:0 pm")},
        {"FormatMaskText('000-000;0;_', '123456')", Variant("123-456")},
        {"FormatMaskText('>LL;0;_', 'ab')", Variant("AB")},
        {"EncodeDate(2000, 1, 2)", Variant::fromDate(36527)},
        {"EncodeTime(18, 0, 0, 0)", Variant::fromDate(0.75)},
        {"DayOfWeek(EncodeDate(2000, 1, 2))", Variant(1)}, // Sunday
        {"DayOfWeek(EncodeDate(2024, 2, 29))", Variant(5)},
        {"DayOfWeek(0)", Variant(7)}, // 1899-12-30 was a Saturday
        // Before the epoch the whole part counts back and the fraction forward from midnight.
        {"DayOfWeek(-1.5)", Variant(6)},
        {"DayOfWeek(-0.5)", Variant(7)},
        {"DateTimeToStr(-1.25)", Variant("12/29/1899 6:00:00 AM")},
        {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EncodeDate(1, 1, 1))",
         Variant("0001-01-01 00:00:00.000")},
        {"FormatDateTime('c', EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999))",
         Variant("12/31/9999 11:59:59 PM")},
        {"IsLeapYear(2000)", Variant(true)},
        {"IsLeapYear(1900)", Variant(false)},
        {"DaysInMonth(2024, 2)", Variant(29)},
        {"DaysInMonth(2023, 2)", Variant(28)},
        {"DaysInMonth(2023, 11)", Variant(30)},
        {"DaysInMonth(2023, 12)", Variant(31)},
        {"DaysInMonth(2023, 13)", Variant(0)},
        {"DaysInMonth(2023, 0)", Variant(0)},
    };
    // Every case runs through eval on the fixture's script. A compile error, a wrong type code and
    // a wrong value each fail separately under the expression's trace.
    expectCases(this, cases, [this](const char* e) { return eval(e); });
}

TEST_F(SysConformance, StringMathAndOtherFunctionsGiveTheExactResults)
{
    // Length of a number counts the digits of its text. On a two-dimensional array with bounds [1,
    // 3, 0, 9], Length gives the first dimension, 1..3, which is 3. Copy treats start 0 like 1 and
    // clips a count past the end. Pos of an empty text is 0. Round halves to even, so 2.5 gives 2,
    // 3.5 gives 4, -2.5 gives -2 and -0.5 gives 0. For an integer array, VarType is varArray |
    // varInteger, which is 8192 | 3 = 8195. 5000000000 is typed 20, varInt64.
    const std::vector<ExprCase> cases = {
        {"Length(12345)", Variant(5)},
        {"Length('abc')", Variant(3)},
        {"Length(VarArrayCreate([0, 4], varVariant))", Variant(5)},
        {"Length(VarArrayCreate([1, 3, 0, 9], varVariant))", Variant(3)}, // the first dimension
        {"Copy('abcdef', 2, 3)", Variant("bcd")},
        {"Copy('abcdef', 0, 2)", Variant("ab")},
        {"Copy('abcdef', 5, 10)", Variant("ef")},
        {"Pos('cd', 'abcdcd')", Variant(3)},
        {"Pos('', 'abc')", Variant(0)},
        {"Uppercase('abc\u00e4')", Variant("ABC\u00c4")},
        {"Lowercase('\u00c4BC')", Variant("\u00e4bc")},
        {"Trim('  x y  ')", Variant("x y")},
        {"NameCase('jOHN  smith')", Variant("John  Smith")},
        {"NameCase('ab  cd')", Variant("Ab  Cd")},
        {"NameCase('a-b c')", Variant("A-b C")}, // only a blank starts a word
        {"CompareText('abc', 'ABC')", Variant(0)},
        {"CompareText('a', 'B') < 0", Variant(true)},
        {"CompareText('B', 'a') > 0", Variant(true)},
        {"Chr(65)", Variant("A")},
        {"Ord('A')", Variant(65)},
        {"Ord('AB')", Variant(65)},
        {"Round(2.5)", Variant(2)},
        {"Round(3.5)", Variant(4)},
        {"Round(-2.5)", Variant(-2)},
        {"Round(-0.5)", Variant(0)},
        {"Trunc(-2.7)", Variant(-2)},
        {"Int(2.7)", Variant(2.0)}, // a float although declared Integer
        {"Int(-2.5)", Variant(-2.0)},
        {"Frac(-2.75)", Variant(-0.75)},
        {"Sqrt(16)", Variant(4.0)},
        {"Abs(-2)", Variant(2.0)},
        {"Sin(0)", Variant(0.0)},
        {"Cos(0)", Variant(1.0)},
        {"ArcTan(0)", Variant(0.0)},
        {"Tan(0)", Variant(0.0)},
        {"Exp(0)", Variant(1.0)},
        {"Ln(1)", Variant(0.0)},
        {"Pi", Variant(3.141592653589793)},
        {"FloatToStr(Pi)", Variant("3.14159265358979")},
        {"ValidInt('12a')", Variant(false)},
        {"ValidInt(' 12')", Variant(true)},
        {"ValidInt('$1F')", Variant(true)},
        {"ValidFloat('1.5')", Variant(true)},
        {"ValidFloat('1,5')", Variant(false)},
        {"ValidDate('2/29/2000')", Variant(true)},
        {"ValidDate('2/30/2000')", Variant(false)},
        {"ExtractFilePath('/a/b/c.txt')", Variant("/a/b/")},
        {"ExtractFilePath('c.txt')", Variant("")},
        {"VarType(VarArrayCreate([0, 2], varInteger))", Variant(int(rtl::varArray | rtl::varInteger))},
        {"VarType(1)", Variant(3)},
        {"VarType(5000000000)", Variant(20)},
        {"VarType(1.5)", Variant(5)},
        {"VarType(True)", Variant(11)},
        {"VarType(Null)", Variant(1)},
        {"VarType(EncodeDate(2000, 1, 2))", Variant(7)},
        {"VarType(StrToDate('1/2/2000'))", Variant(7)},
        {"VarType('s')", Variant(258)}, // UTF-16 string: never 256
        {"Random < 1", Variant(true)},
        {"Random >= 0", Variant(true)},
        {"Date = Trunc(Now)", Variant(true)},
        {"Time < 1", Variant(true)},
    };
    // The last four cases only bound Random, Date and Time, so the checks stay independent of the
    // clock and the random seed.
    expectCases(this, cases, [this](const char* e) { return eval(e); });
}

// Dates and numbers follow the user's separators.
TEST_F(SysConformance, CommaSettingsAreFollowed)
{
    // Pinned on top of the fixture's settings for the rest of this check. The expected texts show
    // comma decimals, point thousands and point-separated dates, so '1.5' stops being a valid
    // float while '1,5' becomes one.
    rtl::ScopedFormatSettings comma(testsupport::commaSettingsWithPointDates());
    const std::vector<ExprCase> cases = {
        {"FloatToStr(2.5)", Variant("2,5")},        {"FormatFloat('#,##0.00', 1234.5)", Variant("1.234,50")},
        {"Format('%.2f', [2.5])", Variant("2,50")}, {"StrToFloat('1,25')", Variant(1.25)},
        {"ValidFloat('1,5')", Variant(true)},       {"ValidFloat('1.5')", Variant(false)},
        {"DateToStr(36527)", Variant("1.2.2000")},  {"StrToDate('1.2.2000')", Variant::fromDate(36527)},
        {"VarToStr(1.5)", Variant("1,5")},
    };
    expectCases(this, cases, [this](const char* e) { return eval(e); });
}

// Var parameters, defaults and variant values arrive as the script passes them.
TEST_F(SysConformance, VarParametersDefaultsAndVariantArguments)
{
    // Each program leaves its result in s. For SetLength on an array with bounds [1, 3] and L = 5,
    // the high bound becomes 4 while the low bound stays 1, so Length gives 4. From [0, 1] the
    // same call gives 0..4, a length of 5. DecodeDate is packed as y * 10000 + m * 100 + d, so
    // 2024, 2, 29 gives 20240229. Round of the text '2.5' halves to even, giving 2.
    const std::pair<const char*, Variant> programs[] = {
        {"var s: Integer; begin s := 5; Inc(s); end.", Variant(6)},
        {"var s: Integer; begin s := 5; Inc(s, 10); Dec(s); Dec(s, 3); end.", Variant(11)},
        {"var s: Extended; begin s := 2; Dec(s, 0.5); end.", Variant(1.5)},
        // The step goes through variant arithmetic: a Null step makes the variable Null.
        {"var s: Variant; begin s := 5; Inc(s, Null); end.", Variant()},
        {"var s: String; begin s := 'abcdef'; Delete(s, 2, 3); end.", Variant("aef")},
        {"var s: String; begin s := 'abcdef'; DeleteStr(s, 5, 10); end.", Variant("abcd")},
        {"var s: String; begin s := 'abc'; Insert('XY', s, 2); end.", Variant("aXYbc")},
        {"var s: String; begin s := 'abc'; SetLength(s, 1); end.", Variant("a")},
        {"var s: String; begin s := 'ab'; SetLength(s, 4); s := '[' + s + ']'; end.", Variant("[ab  ]")},
        // On an array SetLength moves the high bound to L - 1, whatever the low bound.
        {"var s: Variant; begin s := VarArrayCreate([0, 1], varVariant); SetLength(s, 5); s := Length(s); "
         "end.",
         Variant(5)},
        {"var s: Variant; begin s := VarArrayCreate([1, 3], varVariant); SetLength(s, 5); s := Length(s); "
         "end.",
         Variant(4)},
        {"var s, y, m, d: Integer; begin DecodeDate(EncodeDate(2024, 2, 29), y, m, d); "
         "s := y * 10000 + m * 100 + d; end.",
         Variant(20240229)},
        {"var s, h, n, x, z: Integer; begin DecodeTime(EncodeTime(13, 14, 15, 16), h, n, x, z); "
         "s := h * 1000000 + n * 10000 + x * 100 + z; end.",
         Variant(13141516)},
        // Numeric texts in variants become floats; a date in a variant is checked as a date.
        {"var s, v: Variant; begin v := '2.345'; s := FormatFloat('0.00', v); end.", Variant("2.35")},
        {"var s, v: Variant; begin v := '2.5'; s := Round(v); end.", Variant(2)},
        {"var s, v: Variant; begin v := EncodeDate(2000, 1, 2) + 0.25; s := ValidDate(v); end.",
         Variant(true)},
        {"var s: Variant; begin s := VarArrayCreate([0, 1], varInteger); s := VarType(s[0]); end.",
         Variant(int(rtl::varInteger))},
        {"var s: Variant; begin s := VarArrayCreate([0, 1], varVariant); s := VarType(s[0]); end.",
         Variant(int(rtl::varEmpty))},
    };
    // The same type-then-value check as expectCases, but each text is compiled and run as a whole
    // program through runS.
    for (const auto& [text, expected] : programs) {
        SCOPED_TRACE(text);
        const Variant r = runS(text);
        EXPECT_EQ(r.varType(), expected.varType()) << rtl::varToStr(r).toStdString();
        EXPECT_TRUE(rtl::varEquals(r, expected)) << rtl::varToStr(r).toStdString();
    }
}

// Errors of the routines reach try/except with the run-time library's class names and texts.
TEST_F(SysConformance, ErrorsReachExceptWithTheirClassAndMessage)
{
    // Each call runs inside try, and s receives "class|message". If nothing is raised, s becomes
    // 'no error' and the comparison fails. StrToInt accepts leading blanks elsewhere but rejects
    // the trailing blank in '7 '. '3000000000' lies above the 32-bit Integer range.
    // StrToBool('yes') fails as a variant cast, not a conversion.
    const std::pair<const char*, const char*> cases[] = {
        {"RaiseException('boom')", "Exception|boom"},
        {"StrToInt('z')", "EConvertError|'z' is not a valid integer value"},
        {"StrToInt('7 ')", "EConvertError|'7 ' is not a valid integer value"},
        {"StrToInt('3000000000')", "EConvertError|'3000000000' is not a valid integer value"},
        {"StrToFloat('x')", "EConvertError|'x' is not a valid floating point value"},
        {"StrToDate('x')", "EConvertError|'x' is not a valid date"},
        {"StrToTime('x')", "EConvertError|'x' is not a valid time"},
        {"StrToDateTime('x')", "EConvertError|'x' is not a valid date and time"},
        {"StrToBool('yes')",
         "EVariantTypeCastError|Could not convert variant of type (UnicodeString) into type (Boolean)"},
        {"EncodeDate(2023, 2, 29)", "EConvertError|Invalid argument to date encode"},
        {"EncodeTime(24, 0, 0, 0)", "EConvertError|Invalid argument to time encode"},
        {"Format('%d', ['x'])", "EConvertError|Format '%d' invalid or incompatible with argument"},
        {"Format('%d %d', [1])", "EConvertError|No argument for format '%d %d'"},
        {"Sqrt(-1)", "EInvalidOp|Invalid floating point operation"},
        {"Ln(0)", "EZeroDivide|Floating point division by zero"},
        {"Exp(1000)", "EOverflow|Floating point overflow"},
        {"VarArrayCreate([0], varVariant)", "EVariantArrayCreateError|Error creating variant or safe array"},
    };
    for (const auto& [call, expected] : cases) {
        SCOPED_TRACE(call);
        // The call is substituted for %1 as the right side of an assignment to the Variant v
        // inside try. The except branch reads ExceptionClassName and ExceptionMessage.
        const QString text =
            QStringLiteral("var s: String; v: Variant; begin try v := %1; s := 'no error'; "
                           "except s := ExceptionClassName + '|' + ExceptionMessage; end; end.")
                .arg(QString::fromLatin1(call));
        // The UTF-8 buffer from toUtf8 lives until the end of the full expression, which covers
        // the whole runS call.
        EXPECT_EQ(runS(text.toUtf8().constData()).toString().toStdString(), expected);
    }
}

TEST_F(SysConformance, ShowMessageShowsTheArgumentsText)
{
    QString shown;
    // The previous hook is saved and put back after the run. Without that, the lambda would stay
    // installed holding a reference to shown after this check returns.
    const TktShowMessageHook old = ktShowMessageHook();
    ktShowMessageHook() = [&shown](const QString& m) { shown = m; };
    runS("var s: Integer; begin ShowMessage(1.5); end.");
    ktShowMessageHook() = old;
    // ShowMessage takes a Variant, and under the fixture's point settings the Extended 1.5 reaches
    // the hook as the text "1.5".
    EXPECT_EQ(shown, "1.5");
}

} // namespace
