#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

#include <array>

namespace rtl {

// The user's number, date, time and currency conventions. Every formatting and conversion
// routine of the system reads the process-wide instance, formatSettings(). It starts from the
// system locale; tests replace it (see ScopedFormatSettings) because QLocale::system() cannot be
// switched inside a process.
//
// Date and time patterns use the run-time library's letters, not Qt's: d dd ddd dddd, m mm mmm mmmm
// (months; minutes right after an hour), n nn (minutes), yy yyyy, h hh, s ss, z zzz, am/pm, "/" for
// DateSeparator and ":" for TimeSeparator.
struct FormatSettings
{
    QString CurrencyString;
    int CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;   // 0..15, the run-time library's table of negative currency forms
    int CurrencyDecimals = 2;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;  // Sunday first
    int TwoDigitYearCenturyWindow = 50;

    // US English conventions with a point decimal separator: what tests pin by default.
    static FormatSettings invariant();
    // The conventions of a Qt locale, with its patterns translated into the letters above.
    static FormatSettings fromLocale(const QLocale& locale);
};

// The process-wide settings, created from the system locale on first use.
FormatSettings& formatSettings();

// Replaces the process-wide settings for one scope and puts the old ones back afterwards.
class ScopedFormatSettings
{
public:
    explicit ScopedFormatSettings(const FormatSettings& settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings FSaved;
};

// Converts a Qt date/time pattern ("dd.MM.yyyy HH:mm") into the run-time library's letters,
// taking the first separator it meets as the date (or time) separator placeholder.
QString qtPatternToRtl(const QString& qtPattern, QChar dateSeparator, QChar timeSeparator);

} // namespace rtl
