/*
 * Builds the FormatSettings that the run-time library's formatting routines read: either a fixed
 * US English set, or one taken from a Qt locale whose date and time patterns are rewritten into
 * the library's letters. The process-wide instance is created from the system locale on the first
 * call to formatSettings(), and later code can overwrite it in place. ScopedFormatSettings copies
 * the current values on construction and assigns them back on destruction. Nested scopes therefore
 * unwind in reverse order, each putting back what was active before it.
 */
#include "rtl/FormatSettings.h"

namespace rtl {

FormatSettings FormatSettings::invariant()
{
    FormatSettings s;
    s.CurrencyString = QStringLiteral("$");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.CurrencyDecimals = 2;
    s.ThousandSeparator = QLatin1Char(',');
    s.DecimalSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ListSeparator = QLatin1Char(',');
    s.ShortDateFormat = QStringLiteral("m/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:nn ampm");
    s.LongTimeFormat = QStringLiteral("h:nn:ss ampm");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    // Index 0 is January and Sunday, the order the header gives for the name arrays.
    const char* shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* longMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
    const char* shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* longDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = QString::fromLatin1(shortMonths[i]);
        s.LongMonthNames[i] = QString::fromLatin1(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[i] = QString::fromLatin1(shortDays[i]);
        s.LongDayNames[i] = QString::fromLatin1(longDays[i]);
    }
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

// Returns the first character outside apostrophe-quoted text that is neither a letter nor a blank.
// For example, "dd.MM.yyyy" gives '.' and "h:mm AP" gives ':'. A pattern made only of letters,
// blanks and quotes gives the fallback.
static QChar firstSeparator(const QString& pattern, QChar fallback)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

QString qtPatternToRtl(const QString& qtPattern, QChar dateSeparator, QChar timeSeparator)
{
    QString out;
    bool quoted = false;
    // Set by an hour letter and cleared only by a month letter, so a date separator after an hour
    // is not turned into "/". With '.' as both separators, "HH.mm" becomes "hh:nn" because the
    // time-separator test then matches.
    bool afterHour = false;
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += QLatin1Char('"');
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        qsizetype run = 1;
        while (i + run < qtPattern.size() && qtPattern[i + run] == c)
            ++run;
        const QString letters(run, c);
        switch (c.unicode()) {
        case 'M': out += QString(run, QLatin1Char('m')); afterHour = false; break;
        case 'm': out += QString(run, QLatin1Char('n')); break;
        case 'H':
        case 'h': out += QString(run, QLatin1Char('h')); afterHour = true; break;
        case 'A':
        // A run of A or a emits "ampm" once, and the P of "AP" is dropped below, so "h:mm AP"
        // gives "h:nn ampm".
        case 'a': out += QStringLiteral("ampm"); break;
        case 'p':
        case 'P': break; // the second letter of "AP"
        case 't': break; // time zone: the run-time library's patterns have none
        default:
            if (c == dateSeparator && !afterHour)
                out += QString(run, QLatin1Char('/'));
            else if (c == timeSeparator)
                out += QString(run, QLatin1Char(':'));
            else
                out += letters;
        }
        // Skips the rest of the run; the loop's increment then moves past its last character.
        i += run - 1;
    }
    // Dropping a time zone can leave a blank at the end: "HH:mm:ss t" gives "hh:nn:ss " before
    // trimming.
    return out.trimmed();
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    // Starting from invariant() keeps its currency formats, currency decimals and century window,
    // which this function does not take from the locale.
    FormatSettings s = invariant();
    // Only the first character of a multi-character separator is kept; an empty one falls back to
    // the invariant character.
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    // A comma decimal separator would clash with a comma list separator, so the list separator
    // becomes ';' in that case.
    s.ListSeparator = s.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    s.CurrencyString = locale.currencySymbol();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    // Both separators come from the short patterns and are then used to translate all four
    // patterns, long ones included.
    s.DateSeparator = firstSeparator(shortDate, QLatin1Char('/'));
    s.TimeSeparator = firstSeparator(shortTime, QLatin1Char(':'));
    s.ShortDateFormat = qtPatternToRtl(shortDate, s.DateSeparator, s.TimeSeparator);
    s.LongDateFormat = qtPatternToRtl(locale.dateFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
    s.ShortTimeFormat = qtPatternToRtl(shortTime, s.DateSeparator, s.TimeSeparator);
    s.LongTimeFormat = qtPatternToRtl(locale.timeFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        s.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt counts Monday as 1 and Sunday as 7
        s.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

FormatSettings& formatSettings()
{
    // A function-local static, initialized once on the first call. Later changes to the system
    // locale are not picked up.
    static FormatSettings settings = FormatSettings::fromLocale(QLocale::system());
    return settings;
}

// FSaved is copied in the initializer list, before the body overwrites the process-wide settings,
// so it holds the values that were active on entry.
ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& settings) : FSaved(formatSettings())
{
    formatSettings() = settings;
}

// Restores by assignment into the same static instance, so references to formatSettings() taken
// earlier stay valid.
ScopedFormatSettings::~ScopedFormatSettings() { formatSettings() = FSaved; }

} // namespace rtl
