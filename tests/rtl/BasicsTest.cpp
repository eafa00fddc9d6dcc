/*
 * Checks a handful of runtime-library basics by their visible results: pinned format settings come
 * back when the pin leaves scope, a German locale yields day-first patterns and localized names,
 * exact halves round to the even neighbour, Windows-1252 text survives a round trip, and each
 * temporary file is new and empty.
 */
#include "rtl/CodePage.h"
#include "rtl/FormatSettings.h"
#include "rtl/Rounding.h"

#include <gtest/gtest.h>

using rtl::FormatSettings;

TEST(FormatSettings, ScopedSettingsAreRestored)
{
    FormatSettings comma = FormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    // Recorded before the pin so the final check compares against whatever was active at the start
    // rather than an assumed default.
    const QChar before = rtl::formatSettings().DecimalSeparator;
    {
        rtl::ScopedFormatSettings pin(comma);
        EXPECT_EQ(rtl::formatSettings().DecimalSeparator, QLatin1Char(','));
    }
    EXPECT_EQ(rtl::formatSettings().DecimalSeparator, before);
}

TEST(FormatSettings, GermanLocaleTranslatesPatterns)
{
    const FormatSettings de = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(de.ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
    // The pattern keeps slashes while the point lives in DateSeparator, and nn marks minutes so
    // that mm can stay months.
    EXPECT_EQ(de.ShortDateFormat, QStringLiteral("dd/mm/yy"));
    EXPECT_EQ(de.ShortTimeFormat, QStringLiteral("hh:nn"));
    EXPECT_EQ(de.LongMonthNames[2], QStringLiteral("März"));
    EXPECT_EQ(de.LongDayNames[0], QStringLiteral("Sonntag"));
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct { double in; double out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, -0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::roundHalfEven(c.in), c.out) << c.in;
}

TEST(CodePage, Windows1252RoundTrip)
{
    // Includes a byte the page leaves undefined; it still maps to one character and back, while a
    // character the page lacks becomes '?'.
    const QByteArray bytes("\x80\x9f\xe4 A\x81", 6);
    const QString text = rtl::ansiToString(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20ac\u0178\u00e4 A\u0081"));
    EXPECT_EQ(rtl::stringToAnsi(text), bytes);
    EXPECT_EQ(rtl::stringToAnsi(QStringLiteral("\u4e2d")), QByteArray("?"));
}

#include "rtl/TempFile.h"

#include <QFile>

TEST(TempFile, EachCallCreatesANewEmptyFile)
{
    const QString a = rtl::createTempFile();
    const QString b = rtl::createTempFile();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(QFile(a).size(), 0);
    QFile::remove(a);
    QFile::remove(b);
}
