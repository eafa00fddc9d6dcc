/*
 * Tests the engine's type rules against a hand-built TktScript instead of the full built-in
 * library. ParseMethodSyntax turns declaration text into method items with parameters, defaults
 * and result kinds. ParserStringToVariant reads literals, and StrToVarType, TypesCompatible,
 * ClassesCompatible and AssignCompatible decide which kinds and classes fit together.
 * VariantToVarRec and VarRecToVariant convert variant arrays to host argument records and back.
 * The fixture registers base type names, a base/derived class pair described through rtl
 * reflection and a read-only constant, so that defaults and class checks can resolve names.
 */
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_itoolsTypes.h"

#include <gtest/gtest.h>

#include <limits>

using rtl::Variant;

namespace {

// A minimal class with reflection info so the script can register it. Its only content is its
// place in the hierarchy.
class TRuleBase : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TRuleBase)
};
// Derives from TRuleBase so class compatibility can be checked to hold in one direction only.
class TRuleDerived : public TRuleBase
{
    RTL_DECLARE_CLASS(TRuleDerived)
};

} // namespace

// Builds the class info once, on the first call, with Persistent as parent. The function-local
// static makes every call return the same object, so the parent pointer stored by TRuleDerived
// stays valid.
const rtl::ClassInfo& TRuleBase::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRuleBase>("TRuleBase", &rtl::Persistent::staticClassInfo()).build();
    return info;
}

// Same pattern with TRuleBase as parent; this gives the derived-to-base relation that
// TypesCompatible checks.
const rtl::ClassInfo& TRuleDerived::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRuleDerived>("TRuleDerived", &TRuleBase::staticClassInfo()).build();
    return info;
}

namespace {

// A script with the base type names the built-in library registers, two related classes and a
// constant.
class TypeRules : public ::testing::Test
{
protected:
    // Registers only the names these tests need; there is no AddRTTI here, so names such as
    // Missing and TNotRegistered stay unknown.
    void SetUp() override
    {
        const std::pair<const char*, TktVarType> types[] = {{"Integer", fvtInt},
                                                            {"Word", fvtInt},
                                                            {"Int64", fvtInt64},
                                                            {"Boolean", fvtBool},
                                                            {"Extended", fvtFloat},
                                                            {"TDateTime", fvtFloat},
                                                            {"Char", fvtChar},
                                                            {"String", fvtString},
                                                            {"Variant", fvtVariant},
                                                            {"Array", fvtArray},
                                                            {"Constructor", fvtConstructor}};
        for (const auto& [name, typ] : types)
            script.Add(name, std::make_unique<TktTypeVariable>(name, typ, QString()));
        auto base = std::make_unique<TktClassVariable>(&TRuleBase::staticClassInfo(), QString());
        base->SetProgram(&script);
        script.Add("TRuleBase", std::move(base));
        auto derived = std::make_unique<TktClassVariable>(&TRuleDerived::staticClassInfo(), "TRuleBase");
        derived->SetProgram(&script);
        script.Add("TRuleDerived", std::move(derived));
        // MaxCount is a read-only Integer holding 42. A parameter default may name it, and
        // StrToVarType resolves it like a type.
        auto limit = std::make_unique<TktVariable>("MaxCount", fvtInt, "Integer");
        limit->SetValue(42);
        limit->SetIsReadOnly(true);
        script.Add("MaxCount", std::move(limit));
    }

    TktScript script;
};

// Expected shape of one parsed parameter; Def is the default value, and an empty Variant when none
// is declared.
struct ParamExpect
{
    const char* Name;
    TktVarType Typ;
    const char* TypeName;
    bool IsVar;
    bool IsOptional;
    Variant Def;
};

// Checks the count first with ASSERT, which returns from this helper, so GetParam is never called
// past the end. Parameters are compared in declaration order.
void expectParams(const TktCustomVariable& item, std::initializer_list<ParamExpect> params)
{
    ASSERT_EQ(item.Count(), static_cast<int>(params.size()));
    int i = 0;
    for (const ParamExpect& p : params) {
        SCOPED_TRACE(p.Name);
        const TktParamItem* param = item.GetParam(i++);
        EXPECT_EQ(param->Name(), QString(p.Name));
        EXPECT_EQ(param->Typ(), p.Typ);
        EXPECT_EQ(param->TypeName(), QString(p.TypeName));
        EXPECT_EQ(param->IsVarParam(), p.IsVar);
        EXPECT_EQ(param->IsOptional(), p.IsOptional);
        EXPECT_EQ(param->DefValue(), p.Def);
    }
}

} // namespace

TEST_F(TypeRules, DeclarationsOfFunctionsAndProcedures)
{
    // An array parameter is declared with the bare word 'array', and its TypeName keeps that
    // lower-case spelling.
    auto format = ParseMethodSyntax("function Format(Fmt: String; Args: array): String", &script);
    EXPECT_EQ(format->Name(), "Format");
    EXPECT_EQ(format->Typ(), fvtString);
    EXPECT_EQ(format->TypeName(), "String");
    EXPECT_FALSE(format->IsMacro());
    expectParams(*format, {{"Fmt", fvtString, "String", false, false, Variant()},
                           {"Args", fvtArray, "array", false, false, Variant()}});

    // A procedure gets kind fvtClass and an empty TypeName. 'from, count: Integer' expands to two
    // parameters that share the type.
    auto del = ParseMethodSyntax("procedure Delete(var s: String; from, count: Integer)", &script);
    EXPECT_EQ(del->Name(), "Delete");
    EXPECT_EQ(del->Typ(), fvtClass);
    EXPECT_EQ(del->TypeName(), "");
    expectParams(*del, {{"s", fvtString, "String", true, false, Variant()},
                        {"from", fvtInt, "Integer", false, false, Variant()},
                        {"count", fvtInt, "Integer", false, false, Variant()}});

    // A default makes its parameter optional and lowers the required count: Inc has 2 parameters,
    // of which 1 is required.
    auto inc = ParseMethodSyntax("procedure Inc(var i: Integer; incr: Integer = 1)", &script);
    expectParams(*inc, {{"i", fvtInt, "Integer", true, false, Variant()},
                        {"incr", fvtInt, "Integer", false, true, Variant(1)}});
    EXPECT_EQ(inc->GetNumberOfRequiredParams(), 1);

    // The 'macro' prefix sets IsMacro without changing how the rest of the declaration is read.
    auto iif = ParseMethodSyntax("macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
                                 &script);
    EXPECT_EQ(iif->Name(), "IIF");
    EXPECT_TRUE(iif->IsMacro());
    EXPECT_EQ(iif->Typ(), fvtVariant);
    expectParams(*iif, {{"Expr", fvtBool, "Boolean", false, false, Variant()},
                        {"TrueValue", fvtVariant, "Variant", false, false, Variant()},
                        {"FalseValue", fvtVariant, "Variant", false, false, Variant()}});

    // A function without parentheses has no parameters but still takes its result type from after
    // the colon.
    auto noParams = ParseMethodSyntax("function Now: TDateTime", &script);
    EXPECT_EQ(noParams->Name(), "Now");
    EXPECT_EQ(noParams->Typ(), fvtFloat);
    EXPECT_EQ(noParams->Count(), 0);
}

TEST_F(TypeRules, DefaultsGoToTheLastNameOfAGroup)
{
    // In a group only the last name receives the default: a stays required, while b is optional
    // with 5.
    auto r = ParseMethodSyntax("procedure R(a, b: Integer = 5)", &script);
    expectParams(*r, {{"a", fvtInt, "Integer", false, false, Variant()},
                      {"b", fvtInt, "Integer", false, true, Variant(5)}});

    // 'const' is ignored. A default that names a registered constant takes its value, so MaxCount
    // gives 42. An unknown name such as Missing gives no default and leaves the parameter
    // required.
    auto defaults = ParseMethodSyntax(
        "function D(const x: Integer = -3; s: String = 'a b'; m: Integer = MaxCount; u: Integer = Missing; "
        "f: Extended = 2.5): Integer",
        &script);
    expectParams(*defaults, {{"x", fvtInt, "Integer", false, true, Variant(-3)},
                             {"s", fvtString, "String", false, true, Variant("a b")},
                             {"m", fvtInt, "Integer", false, true, Variant(42)},
                             {"u", fvtInt, "Integer", false, false, Variant()},
                             {"f", fvtFloat, "Extended", false, true, Variant(2.5)}});
}

TEST_F(TypeRules, MalformedDeclarationsGiveWhatWasRead)
{
    // Names without a type before the closing parenthesis are dropped; an unclosed list ends.
    auto dropped = ParseMethodSyntax("procedure P(a: Integer; b, c)", &script);
    expectParams(*dropped, {{"a", fvtInt, "Integer", false, false, Variant()}});
    auto unclosed = ParseMethodSyntax("procedure Q(a: Integer; b", &script);
    expectParams(*unclosed, {{"a", fvtInt, "Integer", false, false, Variant()}});
    // A function without a result type gives a variant.
    auto untyped = ParseMethodSyntax("function F", &script);
    EXPECT_EQ(untyped->Typ(), fvtVariant);
    // Any character but ")" after a group starts the next one, a name without a semicolon too.
    auto noSemicolon = ParseMethodSyntax("procedure S(a: Integer b: String)", &script);
    expectParams(*noSemicolon, {{"a", fvtInt, "Integer", false, false, Variant()},
                                {"b", fvtString, "String", false, false, Variant()}});
    // A digit does not start a name, so reading stops there and the later group 'b: String' is
    // never reached.
    auto digit = ParseMethodSyntax("procedure T(a: Integer 5; b: String)", &script);
    expectParams(*digit, {{"a", fvtInt, "Integer", false, false, Variant()}});
    // Empty text gives an item with an empty name and no parameters rather than an error.
    auto empty = ParseMethodSyntax("", &script);
    EXPECT_EQ(empty->Name(), "");
    EXPECT_EQ(empty->Count(), 0);
}

TEST(TypeRulesLiterals, ParserStringToVariant)
{
    // Runs every check under both separator settings: literals ignore the user's decimal
    // separator, and '1.5' reads as 1.5 even when the comma is the separator.
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        rtl::FormatSettings fs = rtl::FormatSettings::invariant();
        fs.DecimalSeparator = sep;
        fs.ThousandSeparator = sep == u',' ? QChar(u'.') : QChar(u',');
        rtl::ScopedFormatSettings pin(fs);
        SCOPED_TRACE(QString(sep).toStdString());

        EXPECT_EQ(ParserStringToVariant(""), Variant());
        // 2147483647 fits an int32 and stays an Integer; one more becomes an Int64.
        EXPECT_EQ(ParserStringToVariant("2147483647"), Variant(int32_t(2147483647)));
        EXPECT_EQ(ParserStringToVariant("2147483648"), Variant(int64_t(2147483648LL)));
        EXPECT_EQ(ParserStringToVariant("$FF"), Variant(255));
        EXPECT_EQ(ParserStringToVariant("0"), Variant(0));
        // The outer quotes are stripped, but a doubled quote inside is kept as written, so 'it''s'
        // gives it''s.
        EXPECT_EQ(ParserStringToVariant("'it''s'"), Variant("it''s"));
        EXPECT_EQ(ParserStringToVariant("''"), Variant(""));
        EXPECT_EQ(ParserStringToVariant("1.5"), Variant(1.5));
        EXPECT_EQ(ParserStringToVariant("2.5E3"), Variant(2500.0));
        // Too large for 64 bits, the digits fall back to a double.
        EXPECT_EQ(ParserStringToVariant("99999999999999999999"), Variant(1e20));
        EXPECT_THROW(ParserStringToVariant("1.2.3"), rtl::EConvertError);
        EXPECT_THROW(ParserStringToVariant("abc"), rtl::EConvertError);
    }
}

TEST(TypeRulesLiterals, PositionsToPoints)
{
    // The text is line:column and the point is (column, line), so '12:5' gives x 5 and y 12. Empty
    // text gives (0,0).
    EXPECT_EQ(ktPosToPoint("12:5"), QPoint(5, 12));
    EXPECT_EQ(ktPosToPoint(""), QPoint(0, 0));
    EXPECT_THROW(ktPosToPoint("a:5"), rtl::EConvertError);
    EXPECT_THROW(ktPosToPoint("12"), rtl::EConvertError);
}

TEST_F(TypeRules, StrToVarTypeFindsAnyItem)
{
    // Name lookup ignores case. An unknown or empty name yields fvtClass, and a child script finds
    // names of its parent through SetParent.
    EXPECT_EQ(StrToVarType("integer", &script), fvtInt);
    EXPECT_EQ(StrToVarType("TDateTime", &script), fvtFloat);
    EXPECT_EQ(StrToVarType("MaxCount", &script), fvtInt); // any kind of item counts
    EXPECT_EQ(StrToVarType("TUnknown", &script), fvtClass);
    EXPECT_EQ(StrToVarType("", &script), fvtClass);
    TktScript local;
    local.SetParent(&script);
    EXPECT_EQ(StrToVarType("Boolean", &local), fvtBool);
}

TEST_F(TypeRules, TypesCompatibleTable)
{
    // Rows: expected kind; columns: given kind in TktVarType order
    // (Int Bool Float Char String Class Array Variant Enum Constructor Int64).
    const std::pair<TktVarType, const char*> table[] = {
        {fvtInt, "10100001101"},   {fvtInt64, "10100001101"},   {fvtFloat, "10100001000"},
        {fvtBool, "01000001000"},  {fvtChar, "00011001000"},    {fvtString, "00011001000"},
        {fvtArray, "00000011000"}, {fvtVariant, "11111111111"}, {fvtConstructor, "00000000000"},
        {fvtClass, "00000101000"}, {fvtEnum, "10000001101"},
    };
    // row[g] is the column of the kind whose numeric value is g, so g runs from 0 to fvtInt64. For
    // example, expected fvtFloat with given fvtInt is column 0, '1', while given fvtInt64 is
    // column 10, '0'.
    for (const auto& [expected, row] : table) {
        for (int g = 0; g <= fvtInt64; ++g) {
            SCOPED_TRACE(testing::Message() << "expected " << expected << " given " << g);
            // Classes and enumerations are given with matching names, so only the kind decides.
            const bool ok = TypesCompatible({expected, "TRuleBase"}, {TktVarType(g), "TRuleBase"}, &script);
            EXPECT_EQ(ok, row[g] == '1');
        }
    }
}

TEST_F(TypeRules, ClassesAndEnumerationsByName)
{
    // Direction matters: a derived class fits where the base is expected but not the reverse, and
    // a variant fits any class.
    EXPECT_TRUE(TypesCompatible({fvtClass, "TRuleBase"}, {fvtClass, "TRuleDerived"}, &script));
    EXPECT_FALSE(TypesCompatible({fvtClass, "TRuleDerived"}, {fvtClass, "TRuleBase"}, &script));
    EXPECT_TRUE(TypesCompatible({fvtClass, "TRuleDerived"}, {fvtVariant, ""}, &script));
    EXPECT_FALSE(TypesCompatible({fvtClass, "TRuleBase"}, {fvtClass, "TNotRegistered"}, &script));
    EXPECT_FALSE(TypesCompatible({fvtClass, "TRuleBase"}, {fvtInt, ""}, &script));
    // ClassesCompatible compares names without regard to case and takes the expected class first.
    EXPECT_TRUE(ClassesCompatible("truleBASE", "TRuleDerived", &script));
    // The same name is not enough: both classes must be registered with the script.
    EXPECT_FALSE(TypesCompatible({fvtClass, "TNotRegistered"}, {fvtClass, "TNotRegistered"}, &script));
    EXPECT_FALSE(ClassesCompatible("TRuleBase", "", &script));

    // Enumerations match by name alone, without regard to case, and accept integers but not
    // floats. TAlign and TColor are not registered, yet they still compare.
    EXPECT_TRUE(TypesCompatible({fvtEnum, "TAlign"}, {fvtEnum, "talign"}, &script));
    EXPECT_FALSE(TypesCompatible({fvtEnum, "TAlign"}, {fvtEnum, "TColor"}, &script));
    EXPECT_TRUE(TypesCompatible({fvtEnum, "TAlign"}, {fvtInt, ""}, &script));
    EXPECT_FALSE(TypesCompatible({fvtEnum, "TAlign"}, {fvtFloat, ""}, &script));
}

TEST_F(TypeRules, AssignmentsRefuseFloatIntoInteger)
{
    TktVariable i("i", fvtInt, "Integer"), f("f", fvtFloat, "Extended"), i64("l", fvtInt64, "Int64"),
        s("s", fvtString, "String");
    // AssignCompatible is stricter than TypesCompatible: a float may be passed where an Integer is
    // expected but cannot be assigned to an Integer variable.
    EXPECT_FALSE(AssignCompatible(&i, &f, &script));
    EXPECT_TRUE(TypesCompatible({fvtInt, ""}, {fvtFloat, ""}, &script)); // arguments convert
    EXPECT_TRUE(AssignCompatible(&f, &i, &script));
    EXPECT_TRUE(AssignCompatible(&i, &i64, &script));
    EXPECT_TRUE(AssignCompatible(&i64, &f, &script)); // only an Integer target refuses a float
    EXPECT_FALSE(AssignCompatible(&i, &s, &script));
}

TEST(TypeRulesVarRec, VariantArraysToHostArgumentsAndBack)
{
    // Nine elements, one per source kind. Currency, date and double all become extended entries,
    // while null and empty become integer entries; fromScaled(25000) reads back as 2.5.
    const Variant arr = Variant::arrayOf({Variant(7), Variant(int64_t(1) << 40), Variant(1.5),
                                          Variant(rtl::Currency::fromScaled(25000)), Variant::fromDate(2.25),
                                          Variant(true), Variant("txt"), Variant(), Variant::empty()});
    TktVarRecArray recs = VariantToVarRec(arr);
    ASSERT_EQ(recs.size(), 9u);
    const TktVarRec::TKind kinds[] = {
        TktVarRec::vtInteger,       TktVarRec::vtInt64,    TktVarRec::vtExtended,
        TktVarRec::vtExtended,      TktVarRec::vtExtended, TktVarRec::vtBoolean,
        TktVarRec::vtUnicodeString, TktVarRec::vtInteger,  TktVarRec::vtInteger};
    for (std::size_t i = 0; i < recs.size(); ++i)
        EXPECT_EQ(recs[i].VType, kinds[i]) << i;
    EXPECT_EQ(VarRecToVariant(recs[0]), Variant(7));
    EXPECT_EQ(VarRecToVariant(recs[1]), Variant(int64_t(1) << 40));
    EXPECT_EQ(VarRecToVariant(recs[3]), Variant(2.5));
    EXPECT_EQ(VarRecToVariant(recs[4]), Variant(2.25));
    EXPECT_EQ(VarRecToVariant(recs[6]), Variant("txt"));
    // The null element became an integer entry and reads back as 0.
    EXPECT_EQ(VarRecToVariant(recs[7]), Variant(0));

    // The round trip through host records feeds rtl::Format, so the converted list works as format
    // arguments.
    EXPECT_EQ(rtl::Format("%d %s %.1f", VarRecsToVariants(VariantToVarRec(
                                            Variant::arrayOf({Variant(3), Variant("x"), Variant(0.3)})))),
              "3 x 0.3");

    // vtObject passes its value through, vtPointer gives an empty Variant, and a currency entry
    // reads as a double, with 15000 scaled giving 1.5.
    EXPECT_EQ(VarRecToVariant({TktVarRec::vtObject, Variant(12)}), Variant(12));
    EXPECT_EQ(VarRecToVariant({TktVarRec::vtPointer, Variant(12)}), Variant());
    EXPECT_EQ(VarRecToVariant({TktVarRec::vtCurrency, Variant(rtl::Currency::fromScaled(15000))}),
              Variant(1.5));

    // A non-array value gives no entries at all, and ClearVarRec empties the list.
    EXPECT_TRUE(VariantToVarRec(Variant(5)).empty());
    ClearVarRec(recs);
    EXPECT_TRUE(recs.empty());
}

TEST_F(TypeRules, DeclarationFormsAndDefaults)
{
    // Constant names a default may use.
    auto yes = std::make_unique<TktVariable>("True", fvtBool, "Boolean");
    // True and Null are added here because the fixture does not register them; defaults that name
    // them are resolved through the script.
    yes->SetValue(true);
    script.Add("True", std::move(yes));
    script.Add("Null", std::make_unique<TktVariable>("Null", fvtVariant, "Variant"));

    auto d = ParseMethodSyntax("procedure P(h: Integer = $10; e: String = ''; c: String = #13'x'; "
                               "b: Boolean = True; n: Variant = Null; f: Extended = -1.5; "
                               "big: Int64 = -2147483648)",
                               &script);
    // $10 reads as hex 16, and #13'x' joins a character code with a quoted piece. -2147483648
    // becomes an Int64 because only 0..2147483647 reads as an Integer.
    expectParams(*d, {{"h", fvtInt, "Integer", false, true, Variant(16)},
                      {"e", fvtString, "String", false, true, Variant("")}, // '' is a value: optional
                      {"c", fvtString, "String", false, true, Variant("\rx")},
                      {"b", fvtBool, "Boolean", false, true, Variant(true)},
                      {"n", fvtVariant, "Variant", false, false, Variant()}, // a Null default: required
                      {"f", fvtFloat, "Extended", false, true, Variant(-1.5)},
                      {"big", fvtInt64, "Int64", false, true, Variant(int64_t(-2147483648LL))}});
    EXPECT_EQ(d->GetNumberOfRequiredParams(), 1); // only n

    // Blanks anywhere; "var" applies to the whole group, "const" is skipped; names without a
    // comma between them still make one group each.
    auto spaced = ParseMethodSyntax(
        "  FUNCTION   Pos ( const  Sub ,  S : String ;VAR  a b : Integer )  :  Integer ", &script);
    EXPECT_EQ(spaced->Name(), "Pos");
    EXPECT_EQ(spaced->Typ(), fvtInt);
    EXPECT_EQ(spaced->TypeName(), "Integer");
    expectParams(*spaced, {{"Sub", fvtString, "String", false, false, Variant()},
                           {"S", fvtString, "String", false, false, Variant()},
                           {"a", fvtInt, "Integer", true, false, Variant()},
                           {"b", fvtInt, "Integer", true, false, Variant()}});

    // What the registration of constructors and indexed properties hands over.
    auto ctor = ParseMethodSyntax("function Create(AOwner: TRuleBase): Constructor", &script);
    // The result word 'Constructor' gives fvtConstructor. A class-typed parameter has kind
    // fvtClass with the class name as its TypeName.
    EXPECT_EQ(ctor->Typ(), fvtConstructor);
    expectParams(*ctor, {{"AOwner", fvtClass, "TRuleBase", false, false, Variant()}});
    auto values = ParseMethodSyntax("function Values(p0: String): string", &script);
    EXPECT_EQ(values->Typ(), fvtString);
    // TypeName keeps the case as written ('string'), while the kind lookup ignores case.
    EXPECT_EQ(values->TypeName(), "string");
    expectParams(*values, {{"p0", fvtString, "String", false, false, Variant()}});

    // "macro" goes with any declaration word; anything but "function" is a procedure.
    auto macroProc = ParseMethodSyntax("MacroProcedure M(x: Variant)", &script);
    EXPECT_TRUE(macroProc->IsMacro());
    EXPECT_EQ(macroProc->Typ(), fvtClass);
    EXPECT_EQ(macroProc->TypeName(), "");
    auto ctorWord = ParseMethodSyntax("constructor Create: Integer", &script);
    EXPECT_EQ(ctorWord->Typ(), fvtClass); // a procedure: the colon is not read

    // The result type is what follows the last colon of the whole text.
    auto last = ParseMethodSyntax("function F(s: String = 'a:b'): Boolean", &script);
    EXPECT_EQ(last->Typ(), fvtBool);
    // The colon inside the quoted default does not end the parameter, so s gets 'a:b'.
    expectParams(*last, {{"s", fvtString, "String", false, true, Variant("a:b")}});
}

TEST_F(TypeRules, ExtendedCharsetNames)
{
    // With the extended charset on, non-ASCII letters are accepted in routine and parameter names.
    // The expected parameter name is the UTF-8 form of the one in the declaration.
    script.SetExtendedCharset(true);
    auto f = ParseMethodSyntax(QStringLiteral("function Gr\u00F6\u00DFe(\u00E4: Integer): Integer"), &script);
    EXPECT_EQ(f->Name(), QStringLiteral("Gr\u00F6\u00DFe"));
    expectParams(*f, {{"\xC3\xA4", fvtInt, "Integer", false, false, Variant()}});
}

TEST(TypeRulesLiterals, IntegersAreReadByTheRunTimeLibrary)
{
    // Pinned settings make the text alone decide the result. Negative numbers read as Int64 even
    // when small (-5), while '-0' reads as the Integer 0. A hex value with all 64 bits set wraps
    // to -1, and leading zeros in hex do not count toward its width.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    // 0 to 2147483647 is an Integer; everything else that reads as a 64-bit integer an Int64.
    const std::pair<const char*, Variant> cases[] = {
        {"7", Variant(7)},
        {"$7FFFFFFF", Variant(int32_t(2147483647))},
        {"$80000000", Variant(int64_t(2147483648LL))},
        {"$FFFFFFFFFFFFFFFF", Variant(int64_t(-1))},
        {"$00000000000000000FF", Variant(255)},
        {"0x1F", Variant(31)},
        {"+7", Variant(7)},
        {" 7", Variant(7)},
        {"-5", Variant(int64_t(-5))},
        {"-0", Variant(0)},
        {"9223372036854775807", Variant(std::numeric_limits<int64_t>::max())},
        {"9223372036854775808", Variant(9223372036854775808.0)}, // beyond 64 bits: a real
        {"1E3", Variant(1000.0)},
        {".5", Variant(0.5)},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParserStringToVariant(QString::fromLatin1(text)), value);
    }
    // A string literal loses its first and last characters whatever they are.
    EXPECT_EQ(ParserStringToVariant("'"), Variant(""));
    EXPECT_EQ(ParserStringToVariant("'a:b'"), Variant("a:b"));
    // A lone hex prefix without digits raises instead of reading as zero.
    EXPECT_THROW(ParserStringToVariant("$"), rtl::EConvertError);
    EXPECT_THROW(ParserStringToVariant("1,5"), rtl::EConvertError); // literals use a point
}

TEST(TypeRulesVarRec, ArgumentArraysCountFromIndexZero)
{
    // Elements below index 0 are left out.
    Variant negative = Variant::createArray({rtl::VarArrayBound{-2, 1}});
    // Bounds -2..1 hold -20, -10, 0 and 10, and only indices 0 and 1 become entries.
    for (int i = -2; i <= 1; ++i)
        negative.arrayPut(i, Variant(i * 10));
    TktVarRecArray recs = VariantToVarRec(negative);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(VarRecToVariant(recs[0]), Variant(0));
    EXPECT_EQ(VarRecToVariant(recs[1]), Variant(10));

    // An array without the index 0 raises instead of making up entries (a high bound of a billion
    // must not ask for a billion entries).
    const Variant high = Variant::createArray({rtl::VarArrayBound{1000000000, 1000000001}});
    EXPECT_THROW(VariantToVarRec(high), rtl::EVariantBadIndexError);
    // A two-dimensional array raises the same error even when it contains index 0.
    EXPECT_THROW(VariantToVarRec(Variant::createArray({rtl::VarArrayBound{0, 1}, rtl::VarArrayBound{0, 1}})),
                 rtl::EVariantBadIndexError);
    // Bounds 0..-1 describe an empty array, which gives no entries rather than an error.
    EXPECT_TRUE(VariantToVarRec(Variant::createArray({rtl::VarArrayBound{0, -1}})).empty());

    // Element types of typed arrays: small integers are integer entries, singles extended, texts
    // UTF-16 texts.
    Variant bytes = Variant::createArray({rtl::VarArrayBound{0, 0}}, rtl::varByte);
    // 200 stored in a byte array becomes a vtInteger entry.
    bytes.arrayPut(0, Variant(200));
    EXPECT_EQ(VariantToVarRec(bytes)[0].VType, TktVarRec::vtInteger);
    Variant singles = Variant::createArray({rtl::VarArrayBound{0, 0}}, rtl::varSingle);
    singles.arrayPut(0, Variant(0.5));
    EXPECT_EQ(VariantToVarRec(singles)[0].VType, TktVarRec::vtExtended);
    EXPECT_EQ(VarRecToVariant(VariantToVarRec(singles)[0]), Variant(0.5));
    // A nested array is no host argument: the integer 0.
    EXPECT_EQ(VarRecToVariant(VariantToVarRec(Variant::arrayOf({Variant::arrayOf({1})}))[0]), Variant(0));

    // Every host entry kind to a variant.
    const std::pair<TktVarRec, Variant> entries[] = {
        {{TktVarRec::vtInteger, Variant(-3)}, Variant(-3)},
        {{TktVarRec::vtBoolean, Variant(true)}, Variant(true)},
        {{TktVarRec::vtExtended, Variant(0.25)}, Variant(0.25)},
        {{TktVarRec::vtInt64, Variant(int64_t(1) << 33)}, Variant(int64_t(1) << 33)},
        {{TktVarRec::vtChar, Variant("c")}, Variant("c")},
        {{TktVarRec::vtWideChar, Variant("w")}, Variant("w")},
        {{TktVarRec::vtString, Variant("short")}, Variant("short")},
        {{TktVarRec::vtAnsiString, Variant("ansi")}, Variant("ansi")},
        {{TktVarRec::vtWideString, Variant("wide")}, Variant("wide")},
        {{TktVarRec::vtUnicodeString, Variant("uni")}, Variant("uni")},
        {{TktVarRec::vtVariant, Variant::fromDate(3)}, Variant::fromDate(3)},
        {{TktVarRec::vtPChar, Variant("p")}, Variant()},
        {{TktVarRec::vtPWideChar, Variant("p")}, Variant()},
        {{TktVarRec::vtClass, Variant(4)}, Variant()},
        {{TktVarRec::vtInterface, Variant(4)}, Variant()},
    };
    // vtPChar, vtPWideChar, vtClass and vtInterface give an empty Variant whatever they carry;
    // every text kind gives its text.
    for (const auto& [rec, value] : entries) {
        SCOPED_TRACE(rec.VType);
        EXPECT_EQ(VarRecToVariant(rec), value);
    }
}

TEST(TypeRulesLiterals, PositionsNeedTwoIntegers)
{
    // The text puts the line first and the column second, and the point swaps them, so '120:33'
    // gives (33,120).
    EXPECT_EQ(ktPosToPoint("1:1"), QPoint(1, 1));
    EXPECT_EQ(ktPosToPoint("120:33"), QPoint(33, 120));
    // Exactly two integers are needed, so three parts or empty parts raise.
    EXPECT_THROW(ktPosToPoint("1:2:3"), rtl::EConvertError);
    EXPECT_THROW(ktPosToPoint(":"), rtl::EConvertError);
    try {
        ktPosToPoint("a:5");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        // The message quotes the part that failed to read as an integer.
        EXPECT_EQ(e.message(), "'a' is not a valid integer value");
    }
}
