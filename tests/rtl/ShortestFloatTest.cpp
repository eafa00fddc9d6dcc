#include "rtl/ShortestFloat.h"
#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ShortestFloat, PlainShortestDigitsAtOwnPrecision)
{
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
    for (const Row& r : doubles)
        EXPECT_EQ(rtl::shortestFloatText(r.value), r.text) << r.value;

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

    EXPECT_EQ(rtl::shortestFloatText(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(rtl::shortestFloatText(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(ShortestFloat, UsesTheUserDecimalSeparatorAndReadsBack)
{
    rtl::FormatSettings comma = rtl::FormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    rtl::ScopedFormatSettings pin(comma);
    EXPECT_EQ(rtl::shortestFloatText(-2.5), "-2,5");
    EXPECT_EQ(rtl::shortestFloatText(0.1f), "0,1");
    EXPECT_EQ(rtl::shortestFloatText(1e-5), "0,00001");
    EXPECT_EQ(rtl::shortestFloatText(42.0), "42");
    // Every digit string read back gives the same value.
    for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-9, 123456789.123456789, 5e-324, 1.7976931348623157e308}) {
        QString t = rtl::shortestFloatText(v);
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(t.toDouble(), v) << t.toStdString();
    }
}

} // namespace
