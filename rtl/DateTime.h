#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates and times as the run-time library keeps them: a double counting days since 1899-12-30,
// the time of day in the fraction. Before the epoch the whole part counts back and the fraction
// still counts forward from midnight as a positive amount: -1.25 is 1899-12-29 06:00.
namespace rtl {

using TDateTime = double;

bool IsLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Raise EConvertError "Invalid argument to date encode" (years 1..9999) or
// "Invalid argument to time encode" (hour 0..23, min and sec 0..59, msec 0..999).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
// A date and a time of day joined (the time counts forward also before the epoch).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
// Raises EConvertError for values outside years 1..9999.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);

// The system clock: today at midnight, the time of day, both.
TDateTime Date();
TDateTime Time();
TDateTime Now();

// Pattern letters (case-insensitive except in am/pm and a/p): c (ShortDateFormat, and
// LongTimeFormat unless midnight), d dd ddd dddd ddddd (ShortDateFormat) dddddd (LongDateFormat),
// m mm mmm mmmm (minutes right after h or hh), yy yyyy, h hh (12-hour with am/pm), n nn, s ss,
// z zzz, t (ShortTimeFormat) tt (LongTimeFormat), am/pm a/p ampm, / DateSeparator,
// : TimeSeparator, 'text' "text" literals. An empty pattern is "c".
QString FormatDateTime(const QString& pattern, TDateTime value);
QString DateToStr(TDateTime value);     // ShortDateFormat
QString TimeToStr(TDateTime value);     // LongTimeFormat
QString DateTimeToStr(TDateTime value); // "c"

// Read with the order of ShortDateFormat (day, month, year) and DateSeparator; a missing year is
// the current one, two-digit years follow TwoDigitYearCenturyWindow. Times are h:n[:s[.z]] with an
// optional AM/PM word. Raise EConvertError "'x' is not a valid date" / "time" / "date and time".
TDateTime StrToDate(const QString& text);
TDateTime StrToTime(const QString& text);
TDateTime StrToDateTime(const QString& text);
std::optional<TDateTime> TryStrToDate(const QString& text);
std::optional<TDateTime> TryStrToTime(const QString& text);
std::optional<TDateTime> TryStrToDateTime(const QString& text);

// Qt boundaries.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);

} // namespace rtl
