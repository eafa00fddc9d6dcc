#pragma once

// Format settings that suites pin with rtl::ScopedFormatSettings, so results do not depend on the
// machine's locale. Built from rtl::FormatSettings::invariant() so each differs from it only in what
// its name says.

#include "rtl/FormatSettings.h"

namespace testsupport {

// A point decimal separator: what suites pin by default.
inline rtl::FormatSettings pointSettings()
{
    return rtl::FormatSettings::invariant();
}

// A comma decimal separator with a point between thousands.
inline rtl::FormatSettings commaSettings()
{
    rtl::FormatSettings s = rtl::FormatSettings::invariant();
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    return s;
}

// commaSettings() with a point as date separator (the date patterns stay those of invariant()).
inline rtl::FormatSettings commaSettingsWithPointDates()
{
    rtl::FormatSettings s = commaSettings();
    s.DateSeparator = QLatin1Char('.');
    return s;
}

} // namespace testsupport
