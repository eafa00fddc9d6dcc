/*
 * Checks that rtl::shortestFloatText writes a float or double with the fewest significant digits
 * that read back to the same value, always in plain notation and never with an exponent, using the
 * decimal separator of the current rtl::formatSettings(). Each test declares a
 * ScopedFormatSettings first to pin the settings that its expected texts assume. The fixed tables
 * check known texts. referenceShortestText rebuilds the expected text from the scientific digits
 * of std::to_chars, and the sweep test compares the two over the values from edgeDoubles and
 * edgeFloats and over random bit patterns, once for each of three separators.
 */
#include "rtl/ShortestFloat.h"
#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Negative zero prints as "0" with no sign, a whole number gets no separator, and NaN and the
// infinities get fixed upper-case words.
TEST(ShortestFloat, PlainShortestDigitsAtOwnPrecision)
{
    // The invariant settings use a point as the separator, which every expected text in this test
    // assumes.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    struct Row
    {
        double value;
        const char* text;
    } doubles[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {-40.0 / 3.0, "-13.333333333333334"},
        {1e-5, "0.00001"},
        {1.5e-7, "0.00000015"},
        {1e20, "100000000000000000000"},
        {123456.789, "123456.789"},
        {3.77953, "3.77953"},
        {45000.5, "45000.5"}, // a date-time: days since 1899-12-30 and the time as fraction
    };
    // Streaming the input value into the failure message shows which row failed.
    for (const Row& r : doubles)
        EXPECT_EQ(rtl::shortestFloatText(r.value), r.text) << r.value;

    // A float gets its own shortest digits rather than those of its widened double. -40/3 as a
    // float prints 8 significant digits ("-13.333333"), while the double row above prints 17.
    struct FRow
    {
        float value;
        const char* text;
    } floats[] = {
        {0.1f, "0.1"}, {10.0f, "10"}, {-40.0f / 3.0f, "-13.333333"},
        {96.0f, "96"}, {7.5f, "7.5"}, {1e-5f, "0.00001"},
    };
    for (const FRow& r : floats)
        EXPECT_EQ(rtl::shortestFloatText(r.value), r.text) << r.value;

    // NaN prints the same word whatever its sign bit, as the tests further down also check.
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(rtl::shortestFloatText(-std::numeric_limits<double>::infinity()), "-INF");
}

// Only the separator changes. The sign, the digits and the leading "0" of a fraction stay as they
// are.
TEST(ShortestFloat, UsesTheUserDecimalSeparatorAndReadsBack)
{
    rtl::FormatSettings comma = rtl::FormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    rtl::ScopedFormatSettings pin(comma);
    EXPECT_EQ(rtl::shortestFloatText(-2.5), "-2,5");
    EXPECT_EQ(rtl::shortestFloatText(0.1f), "0,1");
    EXPECT_EQ(rtl::shortestFloatText(1e-5), "0,00001");
    // A whole number has no fractional part, so the separator never appears.
    EXPECT_EQ(rtl::shortestFloatText(42.0), "42");
    // Every digit string read back gives the same value.
    for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-9, 123456789.123456789, 5e-324, 1.7976931348623157e308}) {
        // The loop values include the smallest subnormal and the largest finite double, so a
        // read-back would catch any digit that is dropped at either end of the range.
        QString t = rtl::shortestFloatText(v);
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(t.toDouble(), v) << t.toStdString();
    }
}

// The straightforward form of the shortest text, kept as the reference the fast writer must match
// character for character: the shortest scientific digits of std::to_chars, laid out in plain notation.
template <class F> QString referenceShortestText(F value)
{
    // NaN and infinity are handled before std::to_chars, because its text for them has no 'e' for
    // the parsing below to find.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Returning here makes negative zero give "0" rather than the "-0" its scientific form
    // "-0e+00" would produce.
    if (value == 0)
        return QStringLiteral("0");

    // 64 bytes is more than the longest scientific double needs: a sign, 17 digits, a point and an
    // exponent such as "e-324".
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, result.ptr);
    const bool negative = sci[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = start; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // std::atoi reads a signed exponent such as "+03" or "-04" directly.
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    // pointPos counts how many digits come before the separator. For example, 1234.5 gives
    // "1.2345e+03", so digits is "12345", the exponent is 3 and pointPos is 4, which gives "1234"
    // and "5".
    const int pointPos = exponent + 1;
    std::string intPart;
    std::string fracPart;
    // A value below 1 gets -pointPos zeros after the separator. For example, 0.00015 is "1.5e-04",
    // so pointPos is -3, which gives "0" and "00015".
    if (pointPos <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-pointPos), '0') + digits;
    } else if (static_cast<std::size_t>(pointPos) >= digits.size()) {
        intPart = digits + std::string(static_cast<std::size_t>(pointPos) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<std::size_t>(pointPos));
        fracPart = digits.substr(static_cast<std::size_t>(pointPos));
    }
    QString text = QString::fromLatin1(intPart.c_str());
    if (!fracPart.empty())
        text += rtl::formatSettings().DecimalSeparator + QString::fromLatin1(fracPart.c_str());
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Values at the edges of both precisions: zeros, limits, subnormals, every power of two and of ten,
// their neighbours, whole numbers with hundreds of zeros, and both signs of each.
std::vector<double> edgeDoubles()
{
    using L = std::numeric_limits<double>;
    // Besides the limits, the list holds the doubles on either side of 2^53 and values whose
    // shortest digits are short although their binary values are long, such as 1e23.
    std::vector<double> v = {0.0,          L::min(),     L::max(),     L::denorm_min(), L::epsilon(),
                             L::quiet_NaN(), L::infinity(), 0.1,        0.2,             0.3,
                             1.0 / 3.0,    2.0 / 3.0,    123456.789,   45000.5,         9007199254740992.0,
                             9007199254740993.0, 1.7976931348623157e308, 2.2250738585072009e-308,
                             4.9406564584124654e-324, 1e23, 8.41e21, 5e-324};
    // This adds every power of two from the smallest subnormal, 2^-1074, to 2^1023, which is 2098
    // values.
    for (int e = -1074; e <= 1023; ++e)
        v.push_back(std::ldexp(1.0, e));
    for (int e = -323; e <= 308; ++e) {
        // Each power of ten is parsed from text so that it is the double nearest the decimal
        // value, not the result of repeated multiplication. std::nextafter then adds the neighbour
        // one unit in the last place away on each side.
        const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, L::infinity()));
        v.push_back(p * 1.5);
        v.push_back(p * 123.456);
    }
    for (double w = 1; w < 1e300; w *= 7.0) // whole numbers up to 1e300
        v.push_back(std::round(w));
    // From 2^53 upward doubles are two apart, so w + d for odd d rounds onto a neighbour, and the
    // writer must print the stored value's digits.
    for (double w : {1e7, 1e15, 9007199254740992.0}) // whole numbers where exact ones thin out
        for (int d = -3; d <= 3; ++d)
            v.push_back(w + d);
    // n is taken before the loop so that only the original values are negated. Indexing instead of
    // iterating keeps the reads valid when push_back grows the vector.
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

// This is the float counterpart of edgeDoubles. 16777216 is 2^24, past which floats are two apart.
std::vector<float> edgeFloats()
{
    using L = std::numeric_limits<float>;
    std::vector<float> v = {0.0f,        L::min(),        L::max(),      L::denorm_min(), L::epsilon(),
                            L::quiet_NaN(), L::infinity(), 0.1f,         0.2f,            0.3f,
                            1.0f / 3.0f, 16777216.0f,     16777217.0f,   7.5f,            96.0f};
    // This adds every float power of two, from the smallest subnormal, 2^-149, to 2^127.
    for (int e = -149; e <= 127; ++e)
        v.push_back(std::ldexp(1.0f, e));
    for (float w = 1; w < 1e30f; w *= 7.0f) // whole numbers, and where exact ones thin out
        v.push_back(std::round(w));
    for (float w : {1e7f, 16777216.0f})
        for (int d = -3; d <= 3; ++d)
            v.push_back(w + static_cast<float>(d));
    // The powers of ten run from the float subnormal range up to 1e38, just below the float
    // maximum.
    for (int e = -45; e <= 38; ++e) {
        const float p = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0f));
        v.push_back(std::nextafter(p, L::infinity()));
        v.push_back(p * 1.5f);
    }
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

// Any bit pattern: every exponent, subnormals, NaNs with payloads, both signs.
double doubleFromBits(std::uint64_t bits)
{
    // std::memcpy copies the bit pattern unchanged, including NaN payloads, without reading one
    // type through a pointer to another.
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// This is the 32-bit counterpart, fed from the low half of each random draw.
float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The separators a user may have: the point, the comma and one outside Latin-1.
const QChar kSeparators[] = {QLatin1Char('.'), QLatin1Char(','), QChar(0x066B)};

// Each value is compared against referenceShortestText under three separators: the point, the
// comma and one outside Latin-1.
TEST(ShortestFloat, MatchesTheReferenceOverEdgeValuesAndARandomSweep)
{
    const std::vector<double> doubles = edgeDoubles();
    const std::vector<float> floats = edgeFloats();
    for (QChar separator : kSeparators) {
        rtl::FormatSettings settings = rtl::FormatSettings::invariant();
        settings.DecimalSeparator = separator;
        rtl::ScopedFormatSettings pin(settings);
        // The trace prints the separator's code unit, so a failure names the separator it happened
        // under.
        SCOPED_TRACE(static_cast<int>(separator.unicode()));

        int failures = 0;
        auto checkDouble = [&](double v) {
            const QString expected = referenceShortestText(v);
            const QString actual = rtl::shortestFloatText(v);
            // Because of the &&, the counter moves only on a mismatch.
            if (actual != expected && ++failures <= 20)
                ADD_FAILURE() << "double " << std::hexfloat << v << ": " << actual.toStdString()
                              << " != " << expected.toStdString();
        };
        auto checkFloat = [&](float v) {
            const QString expected = referenceShortestText(v);
            const QString actual = rtl::shortestFloatText(v);
            if (actual != expected && ++failures <= 20)
                ADD_FAILURE() << "float " << std::hexfloat << v << ": " << actual.toStdString()
                              << " != " << expected.toStdString();
        };
        for (double v : doubles)
            checkDouble(v);
        for (float v : floats)
            checkFloat(v);

        // A fixed seed makes the sweep repeat exactly from run to run.
        std::mt19937_64 random(20261212);
        std::uniform_int_distribution<int> digits(1, 17);
        std::uniform_int_distribution<int> exponents(-30, 30);
        // Each of the 40000 rounds checks five values: a random double bit pattern, a random float
        // bit pattern, a typed value as a double and as a float, and a value in hundredths.
        for (int i = 0; i < 40000; ++i) {
            checkDouble(doubleFromBits(random()));
            checkFloat(floatFromBits(static_cast<std::uint32_t>(random())));
            // Values as people type them: a few digits at an everyday magnitude.
            const int n = digits(random);
            // This picks a value with n significant digits. For example, with n = 3 a draw of
            // 12345678901234567 divided by 10^14 gives 123.45..., which rounds to 123.
            const double mantissa = static_cast<double>(random() % 100000000000000000ULL) /
                                    std::pow(10.0, 17 - n);
            // The n-digit integer is scaled by 10^(e - n). For example, 123 with e = 0 becomes
            // 0.123.
            const double typed = std::round(mantissa) * std::pow(10.0, exponents(random) - n);
            checkDouble(typed);
            checkFloat(static_cast<float>(typed));
            // random() % 2000001 lies in 0 to 2000000. Dividing by 100 and subtracting 10000 gives
            // hundredths from -10000 to 10000.
            checkDouble(static_cast<double>(random() % 2000001) / 100.0 - 10000.0);
        }
        EXPECT_EQ(failures, 0);
    }
}

// All of these use the comma separator, so each expected fraction is written with "0,".
TEST(ShortestFloat, ExtremeMagnitudesInPlainNotation)
{
    rtl::FormatSettings comma = rtl::FormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    rtl::ScopedFormatSettings pin(comma);
    const QString zeros300(300, QLatin1Char('0'));
    // 1e300 prints as 301 characters, a 1 and 300 zeros, because plain notation has no exponent to
    // shorten it.
    EXPECT_EQ(rtl::shortestFloatText(1e300), QLatin1String("1") + zeros300);
    EXPECT_EQ(rtl::shortestFloatText(-1e300), QLatin1String("-1") + zeros300);
    // The largest double has 17 shortest digits and an exponent of 308, so 292 zeros follow them.
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<double>::max()),
              QLatin1String("17976931348623157") + QString(292, QLatin1Char('0')));
    // The smallest subnormal is "5e-324", so pointPos is -323, which puts 323 zeros between the
    // "0," and the 5.
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<double>::denorm_min()),
              QLatin1String("0,") + QString(323, QLatin1Char('0')) + QLatin1String("5"));
    EXPECT_EQ(rtl::shortestFloatText(-std::numeric_limits<double>::min()),
              QLatin1String("-0,") + QString(307, QLatin1Char('0')) + QLatin1String("22250738585072014"));
    // 1e23 is not exactly representable: its shortest digits are "1", not the binary value's.
    EXPECT_EQ(rtl::shortestFloatText(1e23), QLatin1String("1") + QString(23, QLatin1Char('0')));
    // The largest float's shortest digits are "34028235" at exponent 38, so 31 zeros follow them.
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<float>::max()),
              QLatin1String("34028235") + QString(31, QLatin1Char('0')));
    EXPECT_EQ(rtl::shortestFloatText(1e20f), QLatin1String("1") + QString(20, QLatin1Char('0')));
    // The smallest float subnormal is "1e-45", which puts 44 zeros after the separator.
    EXPECT_EQ(rtl::shortestFloatText(-std::numeric_limits<float>::denorm_min()),
              QLatin1String("-0,") + QString(44, QLatin1Char('0')) + QLatin1String("1"));
    EXPECT_EQ(rtl::shortestFloatText(-0.0f), "0");
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<float>::quiet_NaN()), "NAN");
    EXPECT_EQ(rtl::shortestFloatText(-std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<float>::infinity()), "INF");
    EXPECT_EQ(rtl::shortestFloatText(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(rtl::shortestFloatText(1234.5), "1234,5");
    EXPECT_EQ(rtl::shortestFloatText(0.5f), "0,5");
}

} // namespace
