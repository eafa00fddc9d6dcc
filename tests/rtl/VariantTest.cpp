/*
 * Checks rtl::Variant, a value that carries its kind: Null, Empty, Boolean, Integer, Int64,
 * Double, Currency, Date, string or an array of these. The tests cover conversions, arithmetic and
 * comparison rules, arrays with their own bounds, and Qt interop. Every test derives from
 * VariantTest, whose FPin member pins the point-separator settings for the test's lifetime. raised
 * runs a lambda and returns "Class: message" for the exception it throws. The last tests build
 * arrays nested a million levels deep, or arrays sharing the same array twice per level, to check
 * that freeing and comparing finish for such values.
 */
#include "rtl/Variant.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include "tests/support/VariantPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using rtl::Currency;
using rtl::Variant;

namespace {

using testsupport::commaSettings;
using testsupport::pointSettings;
using testsupport::raised;

// A default-constructed Variant is Null, as the first check below shows.
const Variant Null;
const Variant Empty = Variant::empty();

// Any test that needs other settings nests its own ScopedFormatSettings inside the fixture's pin.
class VariantTest : public ::testing::Test
{
protected:
    rtl::ScopedFormatSettings FPin{pointSettings()};
};

} // namespace

// Narrow integers become Integer, while an unsigned 32-bit value becomes Int64 because it can
// exceed the Integer range. An array's code is varArray combined with its element type's code.
TEST_F(VariantTest, KindsAndTypeCodes)
{
    EXPECT_EQ(Variant().varType(), rtl::varNull); // values start as Null, not Empty
    EXPECT_EQ(Empty.varType(), rtl::varEmpty);
    EXPECT_EQ(Variant(true).varType(), rtl::varBoolean);
    EXPECT_EQ(Variant(5).varType(), rtl::varInteger);
    EXPECT_EQ(Variant(int64_t(5)).varType(), rtl::varInt64);
    EXPECT_EQ(Variant(qint64(5)).varType(), rtl::varInt64);
    EXPECT_EQ(Variant(uint16_t(5)).varType(), rtl::varInteger);
    EXPECT_EQ(Variant(5u).varType(), rtl::varInt64);
    EXPECT_EQ(Variant(1.5).varType(), rtl::varDouble);
    EXPECT_EQ(Variant(Currency::fromScaled(15000)).varType(), rtl::varCurrency);
    EXPECT_EQ(Variant::fromDate(45000).varType(), rtl::varDate);
    EXPECT_EQ(Variant("x").varType(), rtl::varUString);
    EXPECT_EQ(rtl::varUString, 258);
    EXPECT_EQ(Variant::createArray({{0, 4}}, rtl::varVariant).varType(), 0x200C);
    EXPECT_EQ(Variant::createArray({{0, 4}}, rtl::varInteger).varType(), rtl::varArray | rtl::varInteger);
    // operator== compares kind as well as value, so 5 as Integer differs from 5 as Int64.
    // varEquals (used further down) converts instead.
    EXPECT_NE(Null, Empty);
    EXPECT_EQ(Variant(5), Variant(5));
    EXPECT_NE(Variant(5), Variant(int64_t(5))); // identity includes the kind
}

TEST_F(VariantTest, NumbersDoNotNeedTheHeapAndCopiesAreIndependent)
{
    // Size alone does not show where a string is stored. The checks below show that copies, moves
    // and swaps keep each value apart.
    static_assert(sizeof(Variant) <= 32);
    Variant s = QStringLiteral("abc");
    Variant t = s;
    // varAdd returns a new value. s keeps "abc" after t changes.
    t = varAdd(t, Variant("d"));
    EXPECT_EQ(s.toString(), QStringLiteral("abc"));
    EXPECT_EQ(t.toString(), QStringLiteral("abcd"));
    Variant moved = std::move(t);
    EXPECT_EQ(moved.toString(), QStringLiteral("abcd"));
    Variant n = 7;
    n = s; // number to string
    EXPECT_EQ(n.toString(), QStringLiteral("abc"));
    n = 8; // string to number
    EXPECT_EQ(n.toInt(), 8);
    // swap exchanges the kinds as well as the values: n becomes a string and s an Integer.
    n.swap(s);
    EXPECT_EQ(n.toString(), QStringLiteral("abc"));
    EXPECT_EQ(s.toInt(), 8);
}

// ---- Conversions ----

TEST_F(VariantTest, ConversionsTable)
{
    // value, toInt64, toDouble, toString, toBool
    struct Row
    {
        Variant v;
        int64_t i;
        double d;
        const char* s;
        bool b;
    };
    // True converts to -1. Doubles round half to even when converted to integers (2.5 gives 2, 3.5
    // gives 4). Currency holds four decimal places, so scaled 25000 is 2.5. Strings are trimmed
    // and "$FF" reads as hexadecimal for numbers, but toString keeps the original text. The string
    // "0" is false.
    const Row rows[] = {
        {Empty, 0, 0.0, "", false},
        {Variant(true), -1, -1.0, "True", true},
        {Variant(false), 0, 0.0, "False", false},
        {Variant(12), 12, 12.0, "12", true},
        {Variant(int64_t(1) << 40), int64_t(1) << 40, 1099511627776.0, "1099511627776", true},
        {Variant(2.5), 2, 2.5, "2.5", true}, // halves to the even neighbour
        {Variant(3.5), 4, 3.5, "3.5", true},
        {Variant(-2.5), -2, -2.5, "-2.5", true},
        {Variant(Currency::fromScaled(25000)), 2, 2.5, "2.5", true},
        {Variant(Currency::fromScaled(35000)), 4, 3.5, "3.5", true},
        {Variant("12"), 12, 12.0, "12", true},
        {Variant(" 7 "), 7, 7.0, " 7 ", true},
        {Variant("$FF"), 255, 255.0, "$FF", true},
        {Variant("2.5"), 2, 2.5, "2.5", true},
        {Variant("0"), 0, 0.0, "0", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v.typeName().toStdString() + " " + r.s);
        EXPECT_EQ(r.v.toInt64(), r.i);
        EXPECT_EQ(r.v.toDouble(), r.d);
        EXPECT_EQ(r.v.toString(), QString::fromUtf8(r.s));
        EXPECT_EQ(r.v.toBool(), r.b);
    }
    EXPECT_TRUE(Variant("TRUE").toBool());
    EXPECT_FALSE(Variant("false").toBool());
    // Dates convert to text and back under the pinned settings, and the parsed text gives the same
    // day number.
    EXPECT_EQ(Variant::fromDate(rtl::EncodeDate(2024, 2, 29)).toString(), QStringLiteral("2/29/2024"));
    EXPECT_EQ(Variant("2/29/2024").toDateTime(), rtl::EncodeDate(2024, 2, 29));
    // Scaled -12345 prints all four decimal places: "-1.2345".
    EXPECT_EQ(Variant(Currency::fromScaled(-12345)).toString(), QStringLiteral("-1.2345"));
}

// Null raises for every conversion. A string that does not parse raises a type-cast error. A value
// out of the target range, NaN included, raises an overflow error that names both kinds.
TEST_F(VariantTest, ConversionsThatRaise)
{
    const QString toInteger = QStringLiteral("Could not convert variant of type (%1) into type (Integer)");
    EXPECT_EQ(raised([] { (void)Variant("abc").toInt(); }),
              QStringLiteral("EVariantTypeCastError: ") + toInteger.arg(QStringLiteral("UnicodeString")));
    EXPECT_EQ(raised([] { (void)Null.toInt(); }),
              QStringLiteral("EVariantTypeCastError: ") + toInteger.arg(QStringLiteral("Null")));
    EXPECT_EQ(
        raised([] { (void)Null.toString(); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (Null) into type (UnicodeString)"));
    EXPECT_EQ(
        raised([] { (void)Null.toDouble(); }),
        QStringLiteral("EVariantTypeCastError: Could not convert variant of type (Null) into type (Double)"));
    EXPECT_EQ(raised([] { (void)Null.toBool(); }),
              QStringLiteral(
                  "EVariantTypeCastError: Could not convert variant of type (Null) into type (Boolean)"));
    EXPECT_EQ(
        raised([] { (void)Variant("1,5").toDouble(); }), // a comma is no decimal point here
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"));
    EXPECT_EQ(
        raised([] { (void)Variant("yes").toBool(); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Boolean)"));
    EXPECT_EQ(
        raised([] { (void)Variant(3e9).toInt(); }),
        QStringLiteral(
            "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Integer)"));
    EXPECT_EQ(
        raised([] { (void)Variant(int64_t(1) << 40).toInt(); }),
        QStringLiteral(
            "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"));
    EXPECT_EQ(raised([] { (void)Variant("99999999999").toInt(); }),
              QStringLiteral("EVariantOverflowError: Overflow while converting variant of type "
                             "(UnicodeString) into type (Integer)"));
    EXPECT_EQ(
        raised([] { (void)Variant(1e300).toInt64(); }),
        QStringLiteral(
            "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Int64)"));
    EXPECT_EQ(
        raised([] { (void)Variant(std::nan("")).toInt64(); }),
        QStringLiteral(
            "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Int64)"));
    EXPECT_EQ(raised([] { (void)Variant::arrayOf({1}).toString(); }),
              QStringLiteral("EVariantTypeCastError: Could not convert variant of type (Array of Variant) "
                             "into type (UnicodeString)"));
    EXPECT_EQ(
        raised([] { (void)Variant(300).asType(rtl::varByte); }),
        QStringLiteral(
            "EVariantOverflowError: Overflow while converting variant of type (Integer) into type (Byte)"));
    // varToStr, unlike toString, turns Null into empty text.
    EXPECT_EQ(rtl::varToStr(Null), QString());
    EXPECT_EQ(rtl::varToStr(Variant(1.5)), QStringLiteral("1.5"));
}

TEST_F(VariantTest, TextsFollowTheDecimalSeparator)
{
    // The comma now rules parsing in both directions: "2,5" reads, "2.5" raises, and text in
    // arithmetic follows the same rule.
    rtl::ScopedFormatSettings comma(commaSettings());
    EXPECT_EQ(Variant(2.5).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(Variant("2,5").toDouble(), 2.5);
    EXPECT_EQ(
        raised([] { (void)Variant("2.5").toDouble(); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"));
    EXPECT_EQ(rtl::varAdd(Variant("1,5"), Variant(1)), Variant(2.5));
    EXPECT_EQ(Variant(Currency::fromScaled(15000)).toString(), QStringLiteral("1,5"));
}

// asType converts to the kind named by the code. varByte checks the range but here compares equal
// to Integer 12. varVariant keeps the value, and varNull gives Null.
TEST_F(VariantTest, AsTypeConvertsToTheKindOfACode)
{
    EXPECT_EQ(Variant("12").asType(rtl::varInteger), Variant(12));
    EXPECT_EQ(Variant(12).asType(rtl::varUString), Variant("12"));
    EXPECT_EQ(Variant(12).asType(rtl::varDouble), Variant(12.0));
    EXPECT_EQ(Variant(12).asType(rtl::varByte), Variant(12));
    EXPECT_EQ(Variant(1.5).asType(rtl::varCurrency), Variant(Currency::fromScaled(15000)));
    EXPECT_EQ(Variant(2.0).asType(rtl::varDate), Variant::fromDate(2.0));
    EXPECT_EQ(Variant(0).asType(rtl::varBoolean), Variant(false));
    EXPECT_EQ(Variant(5).asType(rtl::varVariant), Variant(5));
    EXPECT_EQ(Variant(5).asType(rtl::varNull), Null);
}

// ---- Arithmetic: the decided rules, row by row ----

TEST_F(VariantTest, ArithmeticRules)
{
    using Op = Variant (*)(const Variant&, const Variant&);
    struct Row
    {
        const char* rule;
        // Op points to a binary function such as rtl::varAdd, so each row can name the operator it
        // tests.
        Op op;
        Variant a, b, expected;
    };
    const int64_t i32max = std::numeric_limits<int32_t>::max();
    // Null in either operand wins over every other rule, even division by zero. Empty becomes 0,
    // or '' beside text. An Integer result that leaves 32 bits becomes Int64, and any Int64
    // operand keeps the result Int64. Currency times Currency is exact: 1.5 × 1.5 = 2.25, scaled
    // 22500. div and mod first round floats half to even: 7.0 div 3.5 is 7 div 4, which is 1, and
    // 7.5 mod 3 is 8 mod 3, which is 2.
    const Row rows[] = {
        {"Null propagates (+)", rtl::varAdd, Null, Variant(1), Null},
        {"Null propagates (-)", rtl::varSub, Variant(1), Null, Null},
        {"Null propagates (*)", rtl::varMul, Null, Variant("a"), Null},
        {"Null propagates (/)", rtl::varDiv, Null, Variant(0), Null},
        {"Null propagates (div)", rtl::varIntDiv, Variant(1), Null, Null},
        {"Null propagates (mod)", rtl::varMod, Null, Variant(1), Null},
        {"Null propagates (and)", rtl::varAnd, Null, Variant(true), Null},
        {"Null propagates (shl)", rtl::varShl, Null, Variant(1), Null},
        {"Empty acts as 0", rtl::varAdd, Empty, Variant(5), Variant(5)},
        {"Empty acts as 0 (*)", rtl::varMul, Variant(2.5), Empty, Variant(0.0)},
        {"Empty beside a text is ''", rtl::varAdd, Empty, Variant("ab"), Variant("ab")},
        {"Empty + Empty", rtl::varAdd, Empty, Empty, Variant(0)},
        {"True is -1", rtl::varAdd, Variant(true), Variant(0), Variant(-1)},
        {"False is 0", rtl::varSub, Variant(false), Variant(3), Variant(-3)},
        {"integers add", rtl::varAdd, Variant(2), Variant(3), Variant(5)},
        {"32-bit overflow promotes", rtl::varAdd, Variant(int32_t(i32max)), Variant(1), Variant(i32max + 1)},
        {"32-bit product promotes", rtl::varMul, Variant(65536), Variant(65536), Variant(int64_t(1) << 32)},
        {"back inside 32 bits", rtl::varSub, Variant(int32_t(i32max)), Variant(-1), Variant(i32max + 1)},
        {"Int64 stays Int64", rtl::varAdd, Variant(int64_t(1)), Variant(1), Variant(int64_t(2))},
        {"Int64 on the right too", rtl::varSub, Variant(5), Variant(int64_t(3)), Variant(int64_t(2))},
        {"Int64 product stays Int64", rtl::varMul, Variant(int64_t(-2)), Variant(3), Variant(int64_t(-6))},
        {"integer and double", rtl::varAdd, Variant(1), Variant(0.5), Variant(1.5)},
        {"two texts concatenate", rtl::varAdd, Variant("ab"), Variant("cd"), Variant("abcd")},
        {"number plus numeric text adds", rtl::varAdd, Variant(1), Variant("2"), Variant(3)},
        {"numeric text plus number adds", rtl::varAdd, Variant("2.5"), Variant(1), Variant(3.5)},
        {"texts subtract as numbers", rtl::varSub, Variant("5"), Variant("2"), Variant(3)},
        {"blanks around a numeric text", rtl::varAdd, Variant(1), Variant(" 2 "), Variant(3)},
        {"currency adds exactly", rtl::varAdd, Variant(Currency::fromScaled(1000)),
         Variant(Currency::fromScaled(2000)), Variant(Currency::fromScaled(3000))},
        {"currency and integer", rtl::varMul, Variant(Currency::fromScaled(15000)), Variant(3),
         Variant(Currency::fromScaled(45000))},
        {"currency times currency", rtl::varMul, Variant(Currency::fromScaled(15000)),
         Variant(Currency::fromScaled(15000)), Variant(Currency::fromScaled(22500))},
        {"currency and double", rtl::varAdd, Variant(Currency::fromScaled(15000)), Variant(0.25),
         Variant(1.75)},
        {"date plus days is a date", rtl::varAdd, Variant::fromDate(100), Variant(2), Variant::fromDate(102)},
        {"days plus date is a date", rtl::varAdd, Variant(2.5), Variant::fromDate(100),
         Variant::fromDate(102.5)},
        {"date minus days is a date", rtl::varSub, Variant::fromDate(100), Variant(1), Variant::fromDate(99)},
        {"date minus date is days", rtl::varSub, Variant::fromDate(100), Variant::fromDate(98), Variant(2.0)},
        {"/ gives a double", rtl::varDiv, Variant(7), Variant(2), Variant(3.5)},
        {"/ of integers that divide", rtl::varDiv, Variant(6), Variant(3), Variant(2.0)},
        {"div truncates", rtl::varIntDiv, Variant(7), Variant(2), Variant(3)},
        {"div of negatives truncates", rtl::varIntDiv, Variant(-7), Variant(2), Variant(-3)},
        {"mod keeps the dividend's sign", rtl::varMod, Variant(-7), Variant(2), Variant(-1)},
        {"div rounds floats first (2.5 -> 2)", rtl::varIntDiv, Variant(2.5), Variant(1), Variant(2)},
        {"div rounds floats first (3.5 -> 4)", rtl::varIntDiv, Variant(7.0), Variant(3.5), Variant(1)},
        {"mod rounds floats first", rtl::varMod, Variant(7.5), Variant(3), Variant(2)},
        {"div of Int64", rtl::varIntDiv, Variant(int64_t(10)), Variant(3), Variant(int64_t(3))},
        {"INT32_MIN div -1 promotes", rtl::varIntDiv, Variant(std::numeric_limits<int32_t>::min()),
         Variant(-1), Variant(int64_t(1) << 31)},
        {"INT64_MIN mod -1", rtl::varMod, Variant(std::numeric_limits<int64_t>::min()), Variant(-1),
         Variant(int64_t(0))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        EXPECT_EQ(r.op(r.a, r.b), r.expected);
    }
}

// Int64 results have no wider kind to move to, so overflow raises EIntOverflow. Integer div and
// mod by zero raise EDivByZero, including a divisor of 0.4, which rounds to 0. "/" raises
// EZeroDivide for any zero divisor, 0/0 and the text "0" included. A Currency product beyond range
// raises a floating-point overflow.
TEST_F(VariantTest, ArithmeticThatRaises)
{
    const Variant i64max(std::numeric_limits<int64_t>::max());
    const Variant i64min(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(raised([&] { (void)rtl::varAdd(i64max, Variant(1)); }),
              QStringLiteral("EIntOverflow: Integer overflow"));
    EXPECT_EQ(raised([&] { (void)rtl::varSub(i64min, Variant(1)); }),
              QStringLiteral("EIntOverflow: Integer overflow"));
    EXPECT_EQ(raised([&] { (void)rtl::varMul(i64max, Variant(2)); }),
              QStringLiteral("EIntOverflow: Integer overflow"));
    EXPECT_EQ(raised([&] { (void)rtl::varNeg(i64min); }), QStringLiteral("EIntOverflow: Integer overflow"));
    EXPECT_EQ(raised([&] { (void)rtl::varIntDiv(i64min, Variant(-1)); }),
              QStringLiteral("EIntOverflow: Integer overflow"));
    EXPECT_EQ(raised([] { (void)rtl::varIntDiv(Variant(1), Variant(0)); }),
              QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_EQ(raised([] { (void)rtl::varMod(Variant(1), Variant(0.4)); }),
              QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_EQ(raised([] { (void)rtl::varDiv(Variant(1), Variant(0)); }),
              QStringLiteral("EZeroDivide: Floating point division by zero"));
    EXPECT_EQ(raised([] { (void)rtl::varDiv(Variant(1.5), Variant(0.0)); }),
              QStringLiteral("EZeroDivide: Floating point division by zero"));
    EXPECT_EQ(raised([] { (void)rtl::varDiv(Variant(0), Variant(0)); }),
              QStringLiteral("EZeroDivide: Floating point division by zero"));
    EXPECT_EQ(raised([] { (void)rtl::varDiv(Variant(1), Variant("0")); }),
              QStringLiteral("EZeroDivide: Floating point division by zero"));
    EXPECT_EQ(raised([] { (void)rtl::varMul(Variant(1e200), Variant(1e200)); }),
              QStringLiteral("EOverflow: Floating point overflow"));
    // A non-numeric text next to a number is converted to Double, so the error names Double even
    // though both operands were integers or text.
    EXPECT_EQ(
        raised([] { (void)rtl::varAdd(Variant(1), Variant("abc")); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"));
    EXPECT_EQ(
        raised([] { (void)rtl::varSub(Variant("a"), Variant("b")); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"));
    EXPECT_EQ(raised([] { (void)rtl::varAdd(Variant::arrayOf({1}), Variant(1)); }),
              QStringLiteral("EVariantInvalidOpError: Invalid variant operation"));
    EXPECT_EQ(raised([] {
                  (void)rtl::varMul(Variant(Currency::fromScaled(std::numeric_limits<int64_t>::max())),
                                    Variant(2));
              }),
              QStringLiteral("EOverflow: Floating point overflow"));
}

// Negating INT32_MIN moves to Int64 because 2^31 does not fit in 32 bits. True negates to 1, and
// Empty to Integer 0. varNot is logical on Booleans and bitwise on integers, so not 0 gives -1.
TEST_F(VariantTest, UnaryOperators)
{
    EXPECT_EQ(rtl::varNeg(Variant(5)), Variant(-5));
    EXPECT_EQ(rtl::varNeg(Variant(std::numeric_limits<int32_t>::min())), Variant(int64_t(1) << 31));
    EXPECT_EQ(rtl::varNeg(Variant(1.5)), Variant(-1.5));
    EXPECT_EQ(rtl::varNeg(Variant("2")), Variant(-2));
    EXPECT_EQ(rtl::varNeg(Variant(true)), Variant(1));
    EXPECT_EQ(rtl::varNeg(Null), Null);
    EXPECT_EQ(rtl::varNeg(Empty), Variant(0));
    EXPECT_EQ(rtl::varNot(Variant(true)), Variant(false));
    EXPECT_EQ(rtl::varNot(Variant(0)), Variant(-1));
    EXPECT_EQ(rtl::varNot(Variant(int64_t(0))), Variant(int64_t(-1)));
    EXPECT_EQ(rtl::varNot(Null), Null);
}

// Booleans combine logically, other values bitwise. True next to an integer counts as -1, so True
// and 6 gives 6. 32-bit shifts take the count modulo 32 and shift right logically, so -1 shr 28
// leaves the low four bits, 15. Int64 values shift in 64 bits.
TEST_F(VariantTest, LogicalOnBooleansBitwiseOnIntegers)
{
    EXPECT_EQ(rtl::varAnd(Variant(true), Variant(false)), Variant(false));
    EXPECT_EQ(rtl::varOr(Variant(true), Variant(false)), Variant(true));
    EXPECT_EQ(rtl::varXor(Variant(true), Variant(true)), Variant(false));
    EXPECT_EQ(rtl::varAnd(Variant(12), Variant(10)), Variant(8));
    EXPECT_EQ(rtl::varOr(Variant(12), Variant(10)), Variant(14));
    EXPECT_EQ(rtl::varXor(Variant(12), Variant(10)), Variant(6));
    EXPECT_EQ(rtl::varAnd(Variant(true), Variant(6)), Variant(6)); // True is -1: all bits
    EXPECT_EQ(rtl::varOr(Variant(int64_t(1) << 40), Variant(1)), Variant((int64_t(1) << 40) | 1));
    EXPECT_EQ(rtl::varShl(Variant(1), Variant(4)), Variant(16));
    EXPECT_EQ(rtl::varShl(Variant(1), Variant(31)), Variant(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(rtl::varShl(Variant(1), Variant(32)), Variant(1));   // the count is taken modulo 32
    EXPECT_EQ(rtl::varShr(Variant(-1), Variant(28)), Variant(15)); // logical shift
    EXPECT_EQ(rtl::varShl(Variant(int64_t(1)), Variant(40)), Variant(int64_t(1) << 40));
    EXPECT_EQ(rtl::varShr(Variant(256), Variant(4)), Variant(16));
}

// ---- Comparisons ----

TEST_F(VariantTest, ComparisonRules)
{
    using R = rtl::VarCompareResult;
    struct Row
    {
        const char* rule;
        Variant a, b;
        R expected;
    };
    // Null is below everything except Null, and Empty takes the meaning of the other side. Texts
    // compare ordinally and with case, so "B" (66) is below "a" (97). An Int64 is compared
    // exactly: 2^60 + 1 is above 2^60, which as a double it would equal. Numeric text against a
    // number compares as numbers, so "10" is above 9.
    const Row rows[] = {
        {"Null equals Null", Null, Null, R::Equal},
        {"Null is below numbers", Null, Variant(-5), R::LessThan},
        {"Null is below texts", Variant(""), Null, R::GreaterThan},
        {"Null is below Empty", Null, Empty, R::LessThan},
        {"Empty is 0 beside numbers", Empty, Variant(0), R::Equal},
        {"Empty is '' beside texts", Empty, Variant(""), R::Equal},
        {"Empty is False beside Booleans", Variant(false), Empty, R::Equal},
        {"integers", Variant(2), Variant(10), R::LessThan},
        {"integer and double", Variant(2), Variant(2.0), R::Equal},
        {"Int64 exactly", Variant((int64_t(1) << 62) + 1), Variant(int64_t(1) << 62), R::GreaterThan},
        {"Int64 against a double", Variant((int64_t(1) << 60) + 1), Variant(std::ldexp(1.0, 60)),
         R::GreaterThan},
        {"currency and integer", Variant(Currency::fromScaled(20000)), Variant(2), R::Equal},
        {"texts: ordinal", Variant("B"), Variant("a"), R::LessThan},
        {"texts: case-sensitive", Variant("a"), Variant("A"), R::GreaterThan},
        {"texts: prefix first", Variant("ab"), Variant("abc"), R::LessThan},
        {"numeric text against a number", Variant("10"), Variant(9), R::GreaterThan},
        {"False below True", Variant(false), Variant(true), R::LessThan},
        {"Boolean against a number: True is -1", Variant(true), Variant(-1), R::Equal},
        {"Boolean against a text", Variant(true), Variant("true"), R::Equal},
        {"date against a date text", Variant::fromDate(rtl::EncodeDate(2024, 1, 2)), Variant("1/2/2024"),
         R::Equal},
        {"dates", Variant::fromDate(1), Variant::fromDate(2), R::LessThan},
    };
    // Each row also checks that varEquals agrees with varCompare.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        EXPECT_EQ(rtl::varCompare(r.a, r.b), r.expected);
        EXPECT_EQ(rtl::varEquals(r.a, r.b), r.expected == R::Equal);
    }
    EXPECT_TRUE(rtl::varNotEquals(Null, Variant(0)));
    EXPECT_TRUE(rtl::varLess(Variant(1), Variant(2)));
    EXPECT_TRUE(rtl::varLessEq(Variant(2), Variant(2)));
    EXPECT_TRUE(rtl::varGreater(Variant("b"), Variant("a")));
    EXPECT_TRUE(rtl::varGreaterEq(Variant(2.5), Variant(2)));
}

TEST_F(VariantTest, ComparisonsThatRaise)
{
    // A text that does not parse as a number cannot be compared with one, so even an equality test
    // raises.
    EXPECT_EQ(
        raised([] { (void)rtl::varEquals(Variant("abc"), Variant(1)); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"));
    // Arrays cannot be ordered, but varEquals compares them element by element with conversion,
    // and an array against Null is plainly unequal.
    EXPECT_EQ(raised([] { (void)rtl::varCompare(Variant::arrayOf({1}), Variant::arrayOf({1})); }),
              QStringLiteral("EVariantInvalidOpError: Invalid variant operation"));
    // Arrays compare for equality element by element.
    EXPECT_TRUE(rtl::varEquals(Variant::arrayOf({1, "a"}), Variant::arrayOf({1.0, "a"})));
    EXPECT_FALSE(rtl::varEquals(Variant::arrayOf({1, "a"}), Variant::arrayOf({1, "b"})));
    EXPECT_FALSE(rtl::varEquals(Variant::arrayOf({1}), Null));
}

// ---- Arrays ----

TEST_F(VariantTest, ArraysKeepTheirBounds)
{
    // Bounds are inclusive, so 1..3 holds 3 elements. New elements start as the element type's
    // zero, and arrayPut converts values to the element type.
    Variant a = Variant::createArray({{1, 3}}, rtl::varInteger);
    EXPECT_EQ(a.arrayDimCount(), 1);
    EXPECT_EQ(a.arrayLowBound(1), 1);
    EXPECT_EQ(a.arrayHighBound(1), 3);
    EXPECT_EQ(a.arrayLength(), 3);
    EXPECT_EQ(a.arrayGet(1), Variant(0)); // elements start as the element type's zero
    a.arrayPut(3, Variant("42"));         // converted to the element type
    EXPECT_EQ(a.arrayGet(3), Variant(42));
    EXPECT_EQ(raised([&] { (void)a.arrayGet(0); }),
              QStringLiteral("EVariantBadIndexError: Variant or safe array index out of bounds"));
    EXPECT_EQ(raised([&] { a.arrayPut(4, Variant(1)); }),
              QStringLiteral("EVariantBadIndexError: Variant or safe array index out of bounds"));
    EXPECT_EQ(
        raised([&] { a.arrayPut(1, Variant("x")); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Integer)"));

    // A multi-dimensional array takes one index per dimension. Elements of type varVariant start
    // as Empty.
    Variant m = Variant::createArray({{-1, 1}, {10, 12}}, rtl::varVariant);
    EXPECT_EQ(m.arrayDimCount(), 2);
    EXPECT_EQ(m.arrayLowBound(2), 10);
    EXPECT_EQ(m.arrayHighBound(2), 12);
    EXPECT_EQ(m.arrayGet(std::vector<int>{0, 11}), Empty);
    m.arrayPut(std::vector<int>{-1, 12}, Variant("corner"));
    m.arrayPut(std::vector<int>{1, 10}, Variant(2.5));
    EXPECT_EQ(m.arrayGet(std::vector<int>{-1, 12}), Variant("corner"));
    EXPECT_EQ(m.arrayGet(std::vector<int>{1, 10}), Variant(2.5));
    EXPECT_EQ(m.arrayGet(std::vector<int>{1, 12}), Empty);
    // An index vector must have one entry per dimension, so a single index into a 2-D array is out
    // of bounds.
    EXPECT_EQ(raised([&] { (void)m.arrayGet(std::vector<int>{1}); }),
              QStringLiteral("EVariantBadIndexError: Variant or safe array index out of bounds"));

    // In a varDouble array, the Integer 3 is stored and read back as 3.0.
    Variant cube = Variant::createArray({{0, 1}, {0, 1}, {5, 6}}, rtl::varDouble);
    cube.arrayPut(std::vector<int>{1, 0, 6}, Variant(3));
    EXPECT_EQ(cube.arrayGet(std::vector<int>{1, 0, 6}), Variant(3.0));
    EXPECT_EQ(cube.arrayGet(std::vector<int>{0, 1, 6}), Variant(0.0));

    // Bounds {0, -1} make an empty array, but a low bound more than one above the high bound ({3,
    // 1}) raises. Four dimensions raise where three succeed, and varDispatch is refused as an
    // element type.
    EXPECT_EQ(Variant::createArray({{0, 4}}).arrayLength(), 5);
    EXPECT_EQ(Variant::createArray({{0, -1}}).arrayLength(), 0);
    EXPECT_EQ(Variant(5).arrayDimCount(), 0);
    EXPECT_EQ(raised([] { (void)Variant(5).arrayLowBound(1); }),
              QStringLiteral("EVariantNotAnArrayError: Variant is not an array"));
    const QString createError =
        QStringLiteral("EVariantArrayCreateError: Error creating variant or safe array");
    EXPECT_EQ(raised([] { (void)Variant::createArray({{0, 1}, {0, 1}, {0, 1}, {0, 1}}); }), createError);
    EXPECT_EQ(raised([] { (void)Variant::createArray({{3, 1}}); }), createError);
    EXPECT_EQ(raised([] { (void)Variant::createArray({{0, 1}}, rtl::varDispatch); }), createError);
    // Two billion elements are valid bounds but more memory than one array may take.
    EXPECT_EQ(raised([] {
                  (void)Variant::createArray({{0, 2000000000}});
              }),
              QStringLiteral("EOutOfMemory: Out of memory (64000000032 bytes asked)"));
}

TEST_F(VariantTest, ArrayAssignmentCopiesTheValue)
{
    // Assignment gives a value copy: writes to b or c never show through a.
    Variant a = Variant::arrayOf({1, 2, 3});
    Variant b = a;
    b.arrayPut(0, Variant(99));
    EXPECT_EQ(a.arrayGet(0), Variant(1));
    EXPECT_EQ(b.arrayGet(0), Variant(99));
    Variant c = a;
    // arrayElement returns an element that can be written in place, and the write reaches c alone.
    c.arrayElement(std::vector<int>{2}) = Variant("in place");
    EXPECT_EQ(c.arrayGet(2), Variant("in place"));
    EXPECT_EQ(a.arrayGet(2), Variant(3));
    // Arrays nest.
    Variant outer = Variant::arrayOf({a, Variant("x")});
    // arrayGet on an outer array returns the inner array as a Variant, which can be indexed again.
    EXPECT_EQ(outer.arrayGet(0).arrayGet(1), Variant(2));
}

TEST_F(VariantTest, RedimChangesTheLastHighBound)
{
    // arrayRedim moves the high bound of the last dimension and keeps the existing elements. New
    // string elements start as "".
    Variant a = Variant::createArray({{1, 2}}, rtl::varUString);
    a.arrayPut(2, Variant("b"));
    a.arrayRedim(4);
    EXPECT_EQ(a.arrayHighBound(1), 4);
    EXPECT_EQ(a.arrayGet(2), Variant("b"));
    EXPECT_EQ(a.arrayGet(4), Variant(""));
    // High bound 0 with low bound 1 leaves no elements.
    a.arrayRedim(0); // no elements
    EXPECT_EQ(a.arrayLength(), 0);
    // In two dimensions only the last bound grows, from 0..0 to 0..2, and element [1,0] survives.
    Variant m = Variant::createArray({{0, 1}, {0, 0}});
    m.arrayPut(std::vector<int>{1, 0}, Variant(7));
    m.arrayRedim(2);
    EXPECT_EQ(m.arrayGet(std::vector<int>{1, 0}), Variant(7));
    EXPECT_EQ(m.arrayGet(std::vector<int>{1, 2}), Empty);
}

TEST_F(VariantTest, QtBoundaries)
{
    // An invalid QVariant becomes Null, qint64 becomes Int64, and a QStringList becomes an array
    // of strings. A Variant stored in a QVariant comes back with its kind.
    EXPECT_EQ(Variant::fromQVariant(QVariant()), Null);
    EXPECT_EQ(Variant::fromQVariant(QVariant(5)), Variant(5));
    EXPECT_EQ(Variant::fromQVariant(QVariant(qint64(5))), Variant(int64_t(5)));
    EXPECT_EQ(Variant::fromQVariant(QVariant(QStringLiteral("a"))), Variant("a"));
    EXPECT_EQ(Variant::fromQVariant(QVariant(QStringList{"a", "b"})), Variant::arrayOf({"a", "b"}));
    EXPECT_EQ(Variant::fromQVariant(QVariant::fromValue(Variant::fromDate(3))), Variant::fromDate(3));
    EXPECT_EQ(Variant(2.5).toQVariant(), QVariant(2.5));
    // A date with the fraction .5 becomes a QDateTime at 12:00. Converting to QVariant and back
    // keeps the Date kind and the .25 fraction.
    EXPECT_EQ(Variant::fromDate(rtl::EncodeDate(2024, 2, 29) + 0.5).toQVariant(),
              QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0))));
    EXPECT_EQ(Variant::fromQVariant(Variant::fromDate(45000.25).toQVariant()), Variant::fromDate(45000.25));
}

// ---- Arrays nested or shared without limit ----

namespace {

// Depth arrays of one element, each holding the next; the innermost holds Leaf.
Variant chain(int depth, const Variant& leaf, rtl::VarArrayBound bound = {0, 0})
{
    // The chain is built from the inside out: each pass wraps the previous value as the only
    // element. For example, depth 2 gives [[leaf]]. The move avoids copying the growing chain.
    Variant v = leaf;
    for (int i = 0; i < depth; ++i) {
        // With a two-element bound, each level's second element is left as the element type's
        // start value.
        Variant w = Variant::createArray({bound});
        w.arrayPut(bound.Low, v);
        v = std::move(w);
    }
    return v;
}

// Levels arrays of two elements, both holding the same array of the level below.
Variant doubled(int levels, const Variant& leaf)
{
    // Both elements at every level hold the same array, so the tree has an exponential number of
    // paths but only one array per level.
    Variant v = Variant::arrayOf({leaf, leaf});
    for (int i = 0; i < levels; ++i)
        v = Variant::arrayOf({v, v});
    return v;
}

// The innermost value of a chain, and its depth.
std::pair<Variant, int> bottom(Variant v)
{
    // bottom follows the first element (the low bound of dimension 1) down until it reaches a
    // value that is not an array, counting the arrays it passes.
    int depth = 0;
    while (v.isArray()) {
        v = v.arrayGet(v.arrayLowBound(1));
        ++depth;
    }
    return {v, depth};
}

} // namespace

TEST_F(VariantTest, DeepNestingIsFreedWithoutRecursion)
{
    // A million levels overflowed the native stack when freed.
    Variant deep = chain(1000000, Variant("leaf"));
    // Replacing the value releases a million nested levels, and the test passes by finishing
    // without a crash.
    deep = Variant(0);
    EXPECT_EQ(deep, Variant(0));

    // Freeing one holder leaves data that another still holds untouched (the sanitizers watch).
    Variant shared = chain(1000, Variant("kept"));
    Variant first = Variant::arrayOf({shared, Variant("a")});
    Variant second = Variant::arrayOf({Variant("b"), shared});
    // Releasing shared and first leaves second's copy of the chain whole, so bottom still finds
    // "kept" 1000 levels down.
    shared = Variant();
    first = Variant();
    EXPECT_EQ(bottom(second.arrayGet(1)), std::make_pair(Variant("kept"), 1000));
    // Strings and arrays of every shape in the freed levels go too (the leak check watches).
    Variant mixed = Variant::createArray({{0, 1}, {0, 1}});
    mixed.arrayPut(std::vector<int>{0, 0}, chain(1000, Variant("x")));
    mixed.arrayPut(std::vector<int>{1, 1}, Variant::createArray({{0, 2}}, rtl::varUString));
    second.arrayPut(0, mixed);
    // chain takes second by reference and copies it before the result replaces it, so the old
    // value is released while the copy still holds it.
    second = chain(3, second);
}

TEST_F(VariantTest, DeepChainsCompareWithoutRecursion)
{
    // Two chains of 100,000 levels, built apart, differing (or not) only at the bottom: "="
    // overflowed the stack and copied every level's elements.
    const rtl::VarArrayBound one{0, 0};
    const rtl::VarArrayBound two{0, 1};
    struct Row
    {
        Variant leftLeaf, rightLeaf;
        rtl::VarArrayBound rightBound;
        bool equals, identical;
    };
    // varEquals converts the leaves, so 1 equals 1.0, while == also needs the same kinds. With a
    // two-element bound, every right level has an extra element, so the chains are unequal. Null
    // against 0 is unequal rather than an error.
    const Row rows[] = {
        {Variant("a"), Variant("a"), one, true, true}, {Variant("a"), Variant("b"), one, false, false},
        {Variant(1), Variant(1.0), one, true, false}, // "=" converts, identity does not
        {Variant(1), Variant(1), two, false, false},  // bounds differ at every level
        {Null, Variant(0), one, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(rtl::varToStr(r.rightLeaf).toStdString());
        const Variant left = chain(100000, r.leftLeaf);
        const Variant right = chain(100000, r.rightLeaf, r.rightBound);
        EXPECT_EQ(rtl::varEquals(left, right), r.equals);
        EXPECT_EQ(rtl::varNotEquals(left, right), !r.equals);
        EXPECT_EQ(left == right, r.identical);
    }
    // A failing comparison at the bottom raises as it does at the top.
    EXPECT_EQ(
        raised([] { (void)rtl::varEquals(chain(100000, Variant("abc")), chain(100000, Variant(1))); }),
        QStringLiteral(
            "EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)"));
}

TEST_F(VariantTest, SharedArraysCompareInLinearTime)
{
    // 60 levels each holding the array below twice: 2^60 paths, 60 distinct arrays.
    const Variant v = doubled(60, Variant(1));
    // twin is built separately with 1.0 leaves, so varEquals is true while == is false because the
    // kinds differ.
    const Variant twin = doubled(60, Variant(1.0)); // built apart: nothing shared with v
    EXPECT_TRUE(rtl::varEquals(v, twin));
    EXPECT_FALSE(v == twin);
    EXPECT_TRUE(v == doubled(60, Variant(1)));
    EXPECT_FALSE(rtl::varEquals(v, doubled(60, Variant(2))));

    // The first element shares its data with v's, the second differs deep down.
    Variant u = v;
    u.arrayPut(1, doubled(59, Variant(2)));
    EXPECT_FALSE(rtl::varEquals(v, u));
    EXPECT_FALSE(v == u);
    u.arrayPut(1, doubled(59, Variant(1)));
    EXPECT_TRUE(rtl::varEquals(v, u));
    EXPECT_TRUE(v == u);
    // An array against a number is no equality question, at any depth.
    u.arrayPut(1, Variant(5));
    // A number where v has an array makes varEquals raise, while == just reports the values as
    // different.
    EXPECT_EQ(raised([&] { (void)rtl::varEquals(v, u); }),
              QStringLiteral("EVariantInvalidOpError: Invalid variant operation"));
    EXPECT_FALSE(v == u);
}
