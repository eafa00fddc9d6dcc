/*
 * Checks number formatting and parsing under pinned settings: shortest float text, FloatToStrF
 * styles, picture formats, printf-like Format directives and their errors, integer, float, boolean
 * and currency parsing, and edit masks. Most table-driven cases run twice, first under the
 * fixture's invariant settings with a point for decimals and then under the comma settings, so one
 * row holds both expected outputs.
 */
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using rtl::Variant;

namespace {

using testsupport::commaSettingsWithPointDates;
using testsupport::raised;

class FormatTest : public ::testing::Test
{
protected:
    // Each test starts from the invariant settings; the pin is undone when the fixture is
    // destroyed.
    rtl::ScopedFormatSettings FPin{rtl::FormatSettings::invariant()};
};

} // namespace

TEST_F(FormatTest, FloatToStrShortestUpTo15Digits)
{
    // Up to 15 significant digits are printed without trailing zeros, so 0.1 + 0.2 shows 0.3; a
    // value that reaches 1E15 or needs a 16th digit, or falls below 0.0001, switches to exponent
    // form.
    const struct
    {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {0.0, "0", "0"},
        {1.5, "1.5", "1,5"},
        {-1.5, "-1.5", "-1,5"},
        {100.0, "100", "100"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e14, "100000000000000", "100000000000000"},
        {1e15, "1E15", "1E15"},
        {1234567890123456.0, "1.23456789012346E15", "1,23456789012346E15"},
        {-1e20, "-1E20", "-1E20"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-5", "1E-5"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {1e300, "1E300", "1E300"},
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
        {std::nan(""), "NAN", "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FloatToStr(c.value), QString::fromLatin1(c.point)) << c.point;
        // This pin lasts only for the rest of the iteration, so the next case again starts from
        // the invariant settings.
        rtl::ScopedFormatSettings comma(commaSettingsWithPointDates());
        EXPECT_EQ(rtl::FloatToStr(c.value), QString::fromLatin1(c.comma)) << c.comma;
    }
}

TEST_F(FormatTest, FloatToStrF)
{
    // ffNumber adds grouping, invariant ffCurrency puts a negative in parentheses with $,
    // ffExponent treats 4 as significant digits and 2 as minimum exponent digits (1.235E+03), and
    // ffGeneral with precision 3 gives 1.23E3.
    EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffFixed, 15, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffNumber, 15, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(rtl::FloatToStrF(-1234.5, rtl::ffCurrency, 15, 2), QStringLiteral("($1,234.50)"));
    EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffExponent, 4, 2), QStringLiteral("1.235E+03"));
    EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffGeneral, 3, 0), QStringLiteral("1.23E3"));
    // ffFixed falls back to exponent form once the integer digits exceed the precision: 1e20 has
    // 21 against 15.
    EXPECT_EQ(rtl::FloatToStrF(1e20, rtl::ffFixed, 15, 2), QStringLiteral("1.00000000000000E+020"));
    rtl::FormatSettings euro = commaSettingsWithPointDates();
    euro.CurrencyString = QStringLiteral("EUR");
    // The expected texts below show the layout these two values select: amount, a space, the
    // currency string, and a leading minus for negatives.
    euro.CurrencyFormat = 3;
    euro.NegCurrFormat = 8;
    rtl::ScopedFormatSettings pin(euro);
    EXPECT_EQ(rtl::FloatToStrF(1234.5, rtl::ffCurrency, 15, 2), QStringLiteral("1.234,50 EUR"));
    EXPECT_EQ(rtl::FloatToStrF(-1234.5, rtl::ffCurrency, 15, 2), QStringLiteral("-1.234,50 EUR"));
}

TEST_F(FormatTest, FormatFloatPictures)
{
    const struct
    {
        const char* pattern;
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {"0.00", 5, "5.00", "5,00"},
        {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"#,##0.00;(#,##0.00);Zero", -1234.5, "(1,234.50)", "(1.234,50)"},
        {"#,##0.00;(#,##0.00);Zero", 1234.5, "1,234.50", "1.234,50"},
        {"#,##0.00;(#,##0.00);Zero", 0, "Zero", "Zero"},
        {"#,##0.00;(#,##0.00);Zero", 0.001, "Zero", "Zero"}, // rounds to zero
        {"0.00;;Zero", -1, "-1.00", "-1,00"},                // empty section: the first one with a sign
        {"0", 2.5, "3", "3"},                                // halves away from zero on the decimal digits
        {"0", -2.5, "-3", "-3"},
        {"0.0", 0.25, "0.3", "0,3"},
        {"0.00", 1.005, "1.00", "1,00"}, // 1.005 is slightly below in binary
        {"0.00", -0.001, "0.00", "0,00"},
        {"#", 0, "", ""},
        {"#.##", 0.5, ".5", ",5"},
        {"0.##", 5, "5", "5"},
        {"0.##", 5.1, "5.1", "5,1"},
        {"0.0#", 5, "5.0", "5,0"},
        {"000", 5, "005", "005"},
        {"00", 1234, "1234", "1234"},
        {"#,##0", 0, "0", "0"},
        {"#,##0", -1234, "-1,234", "-1.234"},
        {"#,##0.00", 1e20, "100,000,000,000,000,000,000.00", "100.000.000.000.000.000.000,00"},
        {"0.00E+00", 1234.5, "1.23E+03", "1,23E+03"},
        {"0.00E-00", 1234.5, "1.23E03", "1,23E03"},
        {"0.00E+00", 0.00012345, "1.23E-04", "1,23E-04"},
        {"00.0E+0", 1234.5, "12.3E+2", "12,3E+2"},
        {"0.0E+0", 0, "0.0E+0", "0,0E+0"},
        {"\"$\"#,##0.00", 1234.5, "$1,234.50", "$1.234,50"},
        {"\"$\"0.00", -5, "-$5.00", "-$5,00"},
        {"0 \"kg\"", 5, "5 kg", "5 kg"},
        {"0' m.'", 5, "5 m.", "5 m."},
        {"0.00 %", 12.5, "12.50 %", "12,50 %"},
        {"", 1.5, "1.5", "1,5"},
    };
    // Sections split by ';' are chosen after rounding to the pattern's decimals; 0 forces a digit,
    // # writes one only if significant, extra integer digits are still printed, a comma turns on
    // grouping, E- leaves positive exponents unsigned, quoted text is copied, and the minus goes
    // before a leading literal.
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.point))
            << c.pattern << " " << c.value;
        rtl::ScopedFormatSettings comma(commaSettingsWithPointDates());
        EXPECT_EQ(rtl::FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.comma))
            << c.pattern << " " << c.value << " (comma)";
    }
    // A currency holds a value scaled by 10000, so 12345 is 1.2345, which the two-decimal pattern
    // rounds to 1.23.
    EXPECT_EQ(rtl::FormatCurr(QStringLiteral("0.00"), rtl::Currency::fromScaled(12345)),
              QStringLiteral("1.23"));
}

TEST_F(FormatTest, FormatDirectives)
{
    const struct
    {
        const char* format;
        std::vector<Variant> args;
        const char* point;
        const char* comma;
    } cases[] = {
        {"%d %s", {5, "abc"}, "5 abc", "5 abc"},
        {"%5d|", {42}, "   42|", "   42|"},
        {"%-5d|", {42}, "42   |", "42   |"},
        {"%.3d", {7}, "007", "007"},
        {"%.3d", {-7}, "-007", "-007"},
        {"%d", {int64_t(1) << 40}, "1099511627776", "1099511627776"},
        {"%d", {Variant()}, "0", "0"}, // Null stands for the integer 0
        {"%u", {-1}, "4294967295", "4294967295"},
        {"%x", {255}, "FF", "FF"},
        {"%.4x", {255}, "00FF", "00FF"},
        {"%x", {-1}, "FFFFFFFF", "FFFFFFFF"},
        {"%x", {int64_t(-1)}, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"},
        {"%p", {255}, "000000FF", "000000FF"},
        {"%f", {1.5}, "1.50", "1,50"},
        {"%.3f", {2}, "2.000", "2,000"},
        {"%.0f", {2.5}, "3", "3"},
        {"%8.2f|", {3.14159}, "    3.14|", "    3,14|"},
        {"%2.2f", {2.5}, "2.50", "2,50"},
        {"%e", {1.5}, "1.50000000000000E+000", "1,50000000000000E+000"},
        {"%.3e", {-1234.5}, "-1.23E+003", "-1,23E+003"},
        {"%g", {1.5}, "1.5", "1,5"},
        {"%g", {1e20}, "1E20", "1E20"},
        {"%n", {1234567.891}, "1,234,567.89", "1.234.567,89"},
        {"%m", {1234.5}, "$1,234.50", "$1.234,50"},
        {"%m", {-1234.5}, "($1,234.50)", "($1.234,50)"},
        {"%f", {Variant(rtl::Currency::fromScaled(12345))}, "1.23", "1,23"},
        {"%.2s|%5s|%-5s|", {"abcdef", "ab", "ab"}, "ab|   ab|ab   |", "ab|   ab|ab   |"},
        {"%1:s %0:s", {"a", "b"}, "b a", "b a"},
        {"%1:s %s %0:s", {"a", "b", "c"}, "b c a", "b c a"},
        {"%*d|", {5, 42}, "   42|", "   42|"},
        {"%.*f", {1, 2.25}, "2.3", "2,3"},
        {"100%% %s", {"sure"}, "100% sure", "100% sure"},
        {"%D %S", {1, "x"}, "1 x", "1 x"},
    };
    // A directive reads as optional index with colon, minus, width, point and precision, then a
    // type letter; after an index, unindexed directives continue with the next argument, as "%1:s
    // %s %0:s" giving "b c a" shows, and * takes width or precision from the next argument.
    for (const auto& c : cases) {
        // A negative 32-bit argument prints as 32 unsigned bits under %u and %x and a 64-bit one
        // as 64 bits; %f defaults to two decimals, %e to 15 digits with a three-digit exponent,
        // and width is only a minimum.
        EXPECT_EQ(rtl::Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.point)) << c.format;
        rtl::ScopedFormatSettings comma(commaSettingsWithPointDates());
        EXPECT_EQ(rtl::Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.comma)) << c.format;
    }
}

TEST_F(FormatTest, FormatErrors)
{
    // The message quotes the whole format string, not just the failing directive, as the "abc %"
    // case shows.
    const QString invalid =
        QStringLiteral("EConvertError: Format '%1' invalid or incompatible with argument");
    // Argument types are strict: a string, a float or a boolean under %d, an integer under %s and
    // a string under %f all raise, as do a trailing lone %, an unknown letter and an oversized
    // width.
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%d"), {"abc"}); }), invalid.arg(QStringLiteral("%d")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%d"), {1.5}); }), invalid.arg(QStringLiteral("%d")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%s"), {5}); }), invalid.arg(QStringLiteral("%s")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%f"), {"1.5"}); }), invalid.arg(QStringLiteral("%f")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%d"), {true}); }), invalid.arg(QStringLiteral("%d")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("abc %"), {}); }), invalid.arg(QStringLiteral("abc %")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%k"), {1}); }), invalid.arg(QStringLiteral("%k")));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%999999999d"), {1}); }),
              invalid.arg(QStringLiteral("%999999999d")));
    // Running out of arguments, in sequence or through an index past the end, gives a separate
    // message.
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%d %d"), {1}); }),
              QStringLiteral("EConvertError: No argument for format '%d %d'"));
    EXPECT_EQ(raised([] { rtl::Format(QStringLiteral("%5:d"), {1}); }),
              QStringLiteral("EConvertError: No argument for format '%5:d'"));
}

TEST_F(FormatTest, IntegerTexts)
{
    EXPECT_EQ(rtl::IntToStr(-42), QStringLiteral("-42"));
    EXPECT_EQ(rtl::IntToHex(255, 4), QStringLiteral("00FF"));
    // A negative value prints all 64 bits, so the width of 2 is only a minimum.
    EXPECT_EQ(rtl::IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
    const struct
    {
        const char* text;
        std::optional<int32_t> int32;
        std::optional<int64_t> int64;
    } cases[] = {
        {"12", 12, 12},
        {"-12", -12, -12},
        {"+12", 12, 12},
        {"  12", 12, 12},
        {"$FF", 255, 255},
        {"$ff", 255, 255},
        {"0x1F", 31, 31},
        {"-$10", -16, -16},
        {"$FFFFFFFF", -1, 4294967295LL},
        {"$FFFFFFFFFFFFFFFF", std::nullopt, -1},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, 2147483648LL},
        {"-2147483648", std::numeric_limits<int32_t>::min(), -2147483648LL},
        {"9223372036854775807", std::nullopt, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::nullopt, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"12 ", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"$", std::nullopt, std::nullopt},
        {"$G", std::nullopt, std::nullopt},
    };
    // Each text goes through both parsers, nullopt meaning rejected. $ or 0x starts hex, a sign
    // may precede $, and leading blanks are skipped but trailing ones are not; $FFFFFFFF wraps to
    // -1 in 32 bits while decimal 2147483648 is out of range.
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(rtl::TryStrToInt(text), c.int32) << c.text;
        EXPECT_EQ(rtl::TryStrToInt64(text), c.int64) << c.text;
    }
    EXPECT_EQ(rtl::StrToInt(QStringLiteral("$FF")), 255);
    EXPECT_EQ(raised([] { rtl::StrToInt(QStringLiteral("12a")); }),
              QStringLiteral("EConvertError: '12a' is not a valid integer value"));
    EXPECT_EQ(raised([] { rtl::StrToInt64(QStringLiteral("x")); }),
              QStringLiteral("EConvertError: 'x' is not a valid integer value"));
    // The Def variants return the fallback instead of raising.
    EXPECT_EQ(rtl::StrToIntDef(QStringLiteral("x"), 7), 7);
    EXPECT_EQ(rtl::StrToInt64Def(QStringLiteral("8"), 7), 8);
}

TEST_F(FormatTest, FloatTexts)
{
    // Surrounding blanks, a missing integer or fraction part and an exponent are accepted; 1E-400
    // underflows to 0, whereas 1e400 is rejected below.
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("1.5")), 1.5);
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral(" 1.5 ")), 1.5);
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("-1.5e3")), -1500.0);
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral(".5")), 0.5);
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("5.")), 5.0);
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("1E-400")), 0.0);
    for (const char* bad : {"1e400", "1,5", "", "e5", "1e", "1.5.2", "1 5", "abc", "0x10"})
        EXPECT_FALSE(rtl::TryStrToFloat(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(raised([] { rtl::StrToFloat(QStringLiteral("1,5")); }),
              QStringLiteral("EConvertError: '1,5' is not a valid floating point value"));
    EXPECT_EQ(rtl::StrToFloatDef(QStringLiteral("x"), 2.5), 2.5);
    rtl::ScopedFormatSettings comma(commaSettingsWithPointDates());
    // Under the comma settings the comma is the only decimal separator accepted, and a point no
    // longer works.
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("1,5")), 1.5);
    EXPECT_FALSE(rtl::TryStrToFloat(QStringLiteral("1.5")));
    EXPECT_FALSE(rtl::TryStrToFloat(QStringLiteral("1.000,5"))); // no thousand separators
}

TEST_F(FormatTest, BooleanAndCurrencyTexts)
{
    EXPECT_TRUE(rtl::StrToBool(QStringLiteral("True")));
    EXPECT_TRUE(rtl::StrToBool(QStringLiteral("TRUE")));
    EXPECT_FALSE(rtl::StrToBool(QStringLiteral("false")));
    // Numeric text is read as a number, zero being false and any other value true, even 0.5; words
    // other than true or false in any case raise.
    EXPECT_TRUE(rtl::StrToBool(QStringLiteral("-1")));
    EXPECT_FALSE(rtl::StrToBool(QStringLiteral("0")));
    EXPECT_TRUE(rtl::StrToBool(QStringLiteral("0.5")));
    EXPECT_EQ(raised([] { rtl::StrToBool(QStringLiteral("yes")); }),
              QStringLiteral("EConvertError: 'yes' is not a valid boolean value"));
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency::fromScaled(12345)), QStringLiteral("1.2345"));
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency::fromScaled(10000)), QStringLiteral("1"));
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency::fromScaled(-500)), QStringLiteral("-0.05"));
    // The smallest scaled value has no positive counterpart, yet it still prints with four
    // decimals.
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency::fromScaled(std::numeric_limits<int64_t>::min())),
              QStringLiteral("-922337203685477.5808"));
    // fromDouble scales by 10000 and rounds to an integer: 0.00005 becomes a half and goes to 0,
    // 1.23456 becomes 12345.6 and rounds to 12346, and 1e20 scaled exceeds the 64-bit range and
    // raises EOverflow.
    EXPECT_EQ(rtl::Currency::fromDouble(0.00005).Scaled, 0); // halves to even
    EXPECT_EQ(rtl::Currency::fromDouble(1.23456).Scaled, 12346);
    EXPECT_THROW(rtl::Currency::fromDouble(1e20), rtl::EOverflow);
}

TEST_F(FormatTest, EditMasks)
{
    const struct
    {
        const char* mask;
        const char* value;
        const char* expected;
    } cases[] = {
        {"(000) 000-0000;0;_", "5551234567", "(555) 123-4567"},
        {"000-00-0000;0;_", "123456789", "123-45-6789"},
        {"(000) 000-0000;0;_", "555", "(555)    -    "},
        {">LL-000;0", "ab123", "AB-123"},
        {">L<lll;0", "hELLO", "Hell"},
        {"<>LL;0", "aB", "aB"},
        {"(000) 000;1;_", "(555) 123", "(555) 123"},
        {"(000) 000;1;_", "555123", "(555) 123"}, // literals missing from the value are inserted
        {"!999;0", "5", "  5"},
        {"00/00/0000;0", "01022024", "01/02/2024"},
        {"00:00;0", "1230", "12:30"},
        {"\\(000\\);0", "123", "(123)"},
        {"000_000;0", "123456", "123 456"},
        {"0000", "1234", "1234"},
    };
    // The part after the first ';' says whether the value carries the literals: with 0 it holds
    // only input characters and literals are inserted, with 1 it may carry them or not. > and <
    // switch case, <> turns that off, ! pads missing characters on the left, a backslash escapes a
    // literal, _ prints a space, and unfilled positions come out as spaces.
    for (const auto& c : cases)
        EXPECT_EQ(rtl::FormatMaskText(QString::fromLatin1(c.mask), QString::fromLatin1(c.value)),
                  QString::fromLatin1(c.expected))
            << c.mask << " " << c.value;
    rtl::ScopedFormatSettings comma(commaSettingsWithPointDates());
    // A '/' in the mask is the active date separator, so it prints as a point here.
    EXPECT_EQ(rtl::FormatMaskText(QStringLiteral("00/00/0000;0"), QStringLiteral("01022024")),
              QStringLiteral("01.02.2024"));
}
