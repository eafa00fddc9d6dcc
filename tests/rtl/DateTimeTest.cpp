/*
 * Exercises the date-time functions, where a value is a double counting days from 1899-12-30 with
 * the time of day as its fraction. The fixture pins the invariant format settings for every test
 * and supplies one sample moment. Tests that need other conventions pin germanLike or a custom set
 * on top, restored at scope exit. Checks run from encoding and decoding through calendar rules and
 * the clock to formatting, parsing and the exact error messages raised.
 */
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rtl;

namespace {

using testsupport::raised;

// Day-first conventions with a point as date separator and a comma as decimal separator.
FormatSettings germanLike()
{
    // Keeps slashes in the date pattern because a slash stands for DateSeparator, which the tests
    // below show printing and parsing as a point.
    FormatSettings s = testsupport::commaSettingsWithPointDates();
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

class DateTimeTest : public ::testing::Test
{
protected:
    // Each test starts from the invariant settings whatever was active before; the pin is undone
    // when the fixture is destroyed.
    ScopedFormatSettings FPin{FormatSettings::invariant()};
    // Tuesday, 2024-03-05 14:07:09.045
    const TDateTime FSample = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
};

} // namespace

TEST_F(DateTimeTest, DayCountsFromTheEpoch)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2; 2024-02-29 lies 59 days after 2024-01-01 (45292
    // + 59 = 45351), which shows the leap day is counted.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 1, 1), 45292.0);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    // Time is the fraction of a 24-hour day: 12:00 is 12/24 = 0.5 and 06:00 is 0.25.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    const QString dateError = QStringLiteral("EConvertError: Invalid argument to date encode");
    // Any part out of range gives the same message: a Feb 29 in a common year, year 0, month 13 or
    // year 10000; times reject hour 24, minute 60 and millisecond 1000.
    EXPECT_EQ(raised([] { EncodeDate(2023, 2, 29); }), dateError);
    EXPECT_EQ(raised([] { EncodeDate(0, 1, 1); }), dateError);
    EXPECT_EQ(raised([] { EncodeDate(2024, 13, 1); }), dateError);
    EXPECT_EQ(raised([] { EncodeDate(10000, 1, 1); }), dateError);
    const QString timeError = QStringLiteral("EConvertError: Invalid argument to time encode");
    EXPECT_EQ(raised([] { EncodeTime(24, 0, 0, 0); }), timeError);
    EXPECT_EQ(raised([] { EncodeTime(0, 60, 0, 0); }), timeError);
    EXPECT_EQ(raised([] { EncodeTime(0, 0, 0, 1000); }), timeError);
}

TEST_F(DateTimeTest, DecodeHandlesNegativeValuesAndFractions)
{
    int y, m, d, h, n, s, z;
    DecodeDate(FSample, y, m, d);
    DecodeTime(FSample, h, n, s, z);
    EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, z}), std::vector<int>({2024, 3, 5, 14, 7, 9, 45}));
    // Before the epoch the day counts back and the fraction is still the time of day.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, z}), std::vector<int>({1899, 12, 29, 6, 0, 0, 0}));
    // Composing goes the other way: the time is added away from zero for a negative date, so day
    // -1 and 06:00 give -1.25 rather than -0.75, while for a positive date it is plain addition,
    // 45356 + 0.5.
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
    EXPECT_EQ(ComposeDateTime(EncodeDate(2024, 3, 5), EncodeTime(12, 0, 0, 0)), 45356.5);
    DecodeDate(EncodeDate(1, 1, 1), y, m, d);
    EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({1, 1, 1}));
    // A time a hair before midnight stays on its day.
    DecodeTime(0.9999999999, h, n, s, z);
    // 0.9999999999 of a day is about 86,399,999.99 ms; the expected 999 shows it is cut down
    // rather than rounded up to 86,400,000, which would read as hour 24.
    EXPECT_EQ(std::vector<int>({h, n, s, z}), std::vector<int>({23, 59, 59, 999}));
    // Decoding refuses a date outside years 1 to 9999: 3e6 is past 2958465, the value of
    // 9999-12-31, and NaN has no day at all.
    EXPECT_EQ(raised([&] { DecodeDate(3e6, y, m, d); }),
              QStringLiteral("EConvertError: Invalid argument to date decode"));
    EXPECT_EQ(raised([&] { DecodeDate(std::nan(""), y, m, d); }),
              QStringLiteral("EConvertError: Invalid argument to date decode"));
    EXPECT_EQ(YearOf(FSample), 2024);
    EXPECT_EQ(MonthOf(FSample), 3);
    EXPECT_EQ(DayOf(FSample), 5);
}

TEST_F(DateTimeTest, CalendarRules)
{
    // Gregorian rules: 1900 and 2100 are divisible by 100 and so common, 2000 by 400 and so leap;
    // a month outside 1 to 12 yields 0 instead of raising.
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 11), 30);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
    EXPECT_EQ(DaysInMonth(2023, 0), 0);
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_TRUE(IsLeapYear(2000));
    // Sunday is 1 and Saturday 7; negative values still land on the right weekday, -1.25 being
    // Friday 1899-12-29.
    EXPECT_EQ(DayOfWeek(0), 7); // 1899-12-30, a Saturday
    EXPECT_EQ(DayOfWeek(-1.25), 6);
    EXPECT_EQ(DayOfWeek(FSample), 3); // Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2); // a Monday
}

TEST_F(DateTimeTest, ClockAndQtBoundaries)
{
    EXPECT_EQ(Date(), std::trunc(Now())); // (unless run across midnight)
    EXPECT_EQ(Date(), EncodeDate(QDate::currentDate().year(), QDate::currentDate().month(),
                                 QDate::currentDate().day()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    EXPECT_EQ(DateTimeToQDateTime(FSample), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))), FSample);
}

TEST_F(DateTimeTest, FormatDateTimePatterns)
{
    const struct
    {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
        {"d/m/yy", "5/3/24"},
        {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
        {"h:mm", "14:07"},        // m right after an hour is minutes
        {"hh 'h' mm", "14 h 07"}, // also across a literal
        {"hh d mm", "14 5 03"},   // not after a day
        {"mm", "03"},
        {"hh:mm AM/PM", "02:07 PM"},
        {"h:nn am/pm", "2:07 pm"},
        {"h a/p", "2 p"},
        {"h A/P", "2 P"},
        {"h ampm", "2 PM"},
        // The invariant settings write "ampm", the locale's own AM and PM texts.
        {"c", "3/5/2024 2:07:09 PM"},
        {"", "3/5/2024 2:07:09 PM"},
        {"ddddd", "3/5/2024"},
        {"dddddd", "Tuesday, March 5, 2024"},
        {"t", "2:07 PM"},
        {"tt", "2:07:09 PM"},
        {"\"Day\" d", "Day 5"},
        {"'mm' mm", "mm 03"},
        {"z", "45"},
        {"s ss n nn", "9 09 7 07"},
        {"yyyy/mm/dd", "2024/03/05"},
        {"YYYY-MM-DD HH:NN", "2024-03-05 14:07"},
        {"x", "x"},
    };
    // The cases show that mm means minutes only right after an hour token, that c and an empty
    // pattern both give short date plus long time, that letters are case-insensitive, and that an
    // unknown letter passes through.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), FSample), QString::fromUtf8(c.expected))
            << c.pattern;
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2024, 3, 5)),
              QStringLiteral("3/5/2024")); // midnight
    // With an am/pm marker hours run 12, 1 to 11, so both 00:30 and 12:30 show 12.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h am/pm"), EncodeTime(0, 30, 0, 0)), QStringLiteral("12 am"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("h am/pm"), EncodeTime(12, 30, 0, 0)), QStringLiteral("12 pm"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), -1.25), QStringLiteral("1899-12-29 06:00"));
    // The year is asked for, so 1e7 must be decoded as a date and raises; a pattern with time
    // tokens only works on the fraction alone, which is 0 here.
    EXPECT_EQ(raised([] { FormatDateTime(QStringLiteral("yyyy"), 1e7); }),
              QStringLiteral("EConvertError: Invalid argument to date decode"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), 1e7), QStringLiteral("00:00")); // no date asked for
    EXPECT_EQ(DateToStr(FSample), QStringLiteral("3/5/2024"));
    EXPECT_EQ(TimeToStr(FSample), QStringLiteral("2:07:09 PM"));
    EXPECT_EQ(DateTimeToStr(FSample), QStringLiteral("3/5/2024 2:07:09 PM"));
}

TEST_F(DateTimeTest, FormatDateTimeFollowsTheSettings)
{
    ScopedFormatSettings pin(germanLike());
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), FSample), QStringLiteral("05.03.2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yy"), FSample), QStringLiteral("05.03.24"));
    EXPECT_EQ(DateTimeToStr(FSample), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), FSample), QStringLiteral("Tuesday, 5. March 2024"));
    // Self-referencing settings do not loop.
    FormatSettings odd = germanLike();
    odd.ShortDateFormat = QStringLiteral("ddddd");
    ScopedFormatSettings pin2(odd);
    // ShortDateFormat now expands to itself; the result is an empty string rather than an error or
    // a partial text.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), FSample), QString());
}

TEST_F(DateTimeTest, ReadingDates)
{
    // The invariant short date is month-first, so 3/5/2024 is March 5; two-digit years 24 and 99
    // land in 2024 and 1999, and a missing year takes the current one.
    EXPECT_EQ(StrToDate(QStringLiteral("3/5/2024")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral(" 3/5/2024 ")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral("3/5/24")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral("3/5/99")), EncodeDate(1999, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral("3/5")), EncodeDate(QDate::currentDate().year(), 3, 5));
    EXPECT_EQ(raised([] { StrToDate(QStringLiteral("13/5/2024")); }),
              QStringLiteral("EConvertError: '13/5/2024' is not a valid date"));
    // Trailing text, a foreign separator, a day past the month's end and an unfinished date all
    // fail; TryStrToDate reports this instead of raising.
    for (const char* bad : {"", "3/5/2024x", "3-5-2024", "2/30/2024", "3/", "abc"})
        EXPECT_FALSE(TryStrToDate(QString::fromLatin1(bad))) << bad;
    {
        ScopedFormatSettings pin(germanLike());
        EXPECT_EQ(StrToDate(QStringLiteral("05.03.2024")), EncodeDate(2024, 3, 5));
        EXPECT_EQ(StrToDate(QStringLiteral("5.3.24")), EncodeDate(2024, 3, 5));
        EXPECT_FALSE(TryStrToDate(QStringLiteral("3/5/2024")));
    }
    FormatSettings iso = FormatSettings::invariant();
    iso.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    iso.DateSeparator = QLatin1Char('-');
    ScopedFormatSettings pin(iso);
    // Order comes from ShortDateFormat and the separator from DateSeparator on their own, so
    // yyyy/mm/dd with '-' reads 2024-03-05.
    EXPECT_EQ(StrToDate(QStringLiteral("2024-03-05")), EncodeDate(2024, 3, 5));
}

TEST_F(DateTimeTest, ReadingTimes)
{
    const struct
    {
        const char* text;
        int h, n, s, z;
    } cases[] = {
        {"14:07", 14, 7, 0, 0},     {"2:07:09 PM", 14, 7, 9, 0},    {"12:00 AM", 0, 0, 0, 0},
        {"12:30 pm", 12, 30, 0, 0}, {"14:07:09.045", 14, 7, 9, 45}, {"2 PM", 14, 0, 0, 0},
        {" 9:05 ", 9, 5, 0, 0},
    };
    // Accepted: either case of AM/PM, milliseconds after the decimal separator, a lone hour with a
    // marker, and surrounding blanks; 12:00 AM is midnight while 12:30 pm stays 12:30.
    for (const auto& c : cases)
        EXPECT_EQ(StrToTime(QString::fromLatin1(c.text)), EncodeTime(c.h, c.n, c.s, c.z)) << c.text;
    // Rejected: hour 25, PM on an hour above 12, a bare hour without marker, trailing text, empty
    // input and minute 60.
    for (const char* bad : {"25:00", "13:00 PM", "14", "abc", "14:07x", "", "14:60"})
        EXPECT_FALSE(TryStrToTime(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(raised([] { StrToTime(QStringLiteral("25:00")); }),
              QStringLiteral("EConvertError: '25:00' is not a valid time"));
    ScopedFormatSettings pin(germanLike());
    // Milliseconds follow the active decimal separator, here a comma.
    EXPECT_EQ(StrToTime(QStringLiteral("14:07:09,045")), EncodeTime(14, 7, 9, 45));
}

TEST_F(DateTimeTest, ReadingDateTimes)
{
    EXPECT_EQ(StrToDateTime(QStringLiteral("3/5/2024 14:07:09")),
              EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime(QStringLiteral("3/5/2024")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime(QStringLiteral("14:07")), EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToDateTime(QStringLiteral("12/29/1899 6:00")), -1.25);
    EXPECT_EQ(raised([] { StrToDateTime(QStringLiteral("3/5/2024 x")); }),
              QStringLiteral("EConvertError: '3/5/2024 x' is not a valid date and time"));
    // What DateTimeToStr writes reads back (to the second).
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    // Equality holds because t has no milliseconds and the long time pattern written by
    // DateTimeToStr stops at seconds.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t);
    ScopedFormatSettings pin(germanLike());
    EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t);
}
