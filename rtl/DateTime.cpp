/*
 * Converts between TDateTime, a floating day count from 1899-12-30 whose fraction is the time of
 * day, and calendar parts, QDateTime and text. Calendar arithmetic runs on days counted from
 * 1970-01-01 through daysFromCivil and civilFromDays, and EpochDays shifts that count onto
 * TDateTime days. Values with no valid day, and parts out of range, raise EConvertError, while the
 * Try forms return false or an empty optional instead. FormatDateTime runs a DateTimeFormatter
 * over a pattern, taking names, separators and nested patterns from formatSettings(). Parsing
 * moves a Scanner cursor through scanDate and scanTime, and the StrTo forms hand the Try results
 * to convertedOrRaise.
 */
#include "rtl/DateTime.h"

#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Rounding.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace rtl {

namespace {

// A time of day is its fraction of this count, so 0.5 is 12:00.
constexpr int64_t MSecsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31 counted from 1899-12-30.
constexpr int64_t MinDay = -693593;
constexpr int64_t MaxDay = 2958465;

// Days from 1970-01-01 of a proleptic Gregorian date (exact for every year).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day comes last in the year and January and
    // February belong to the year before. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306,
    // doe 135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    // Floors the division for negative years, so each era is 400 whole years (146097 days) and yoe
    // stays in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. The month lengths from March repeat 31,30,31,30,31, which (153*m+2)/5
    // reproduces, and m+9 makes January and February months 10 and 11.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the era's leap days (one every 4 years, none every 100, one every 400) before
    // dividing by 365, which leaves the year of the era, 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they add one year back.
    year = static_cast<int>(y + (month <= 2));
}

// Equals -25569, since 1899-12-30 lies that many days before 1970-01-01. A 1970-based day minus
// EpochDays is a TDateTime day.
const int64_t EpochDays = daysFromCivil(1899, 12, 30);

// The whole day of a value: the fraction is cut off toward zero, as it is the time of day.
std::optional<int64_t> dayNumber(TDateTime value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Truncation goes toward zero, so -1.25 is day -1 and its .25 is a time of day, not a further
    // step back.
    const double t = std::trunc(value);
    if (t < MinDay || t > MaxDay)
        return std::nullopt;
    return static_cast<int64_t>(t);
}

// Milliseconds since midnight, rounded; never a whole day.
int64_t timeMilliseconds(TDateTime value)
{
    if (!std::isfinite(value))
        return 0;
    // Takes the fraction's absolute value, to match ComposeDateTime, which subtracts the time from
    // a negative day.
    double frac = std::fabs(value - std::trunc(value));
    const int64_t ms = static_cast<int64_t>(roundHalfEven(frac * MSecsPerDay));
    // A fraction such as 0.9999999999 rounds to 86400000. The clamp keeps it at 23:59:59.999, so
    // it never rolls over to hour 24.
    return std::min(ms, MSecsPerDay - 1);
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 for a bad month, so TryEncodeDate's day test then fails for any day.
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // For 1900-01-01: day -25567 from 1970, minus EpochDays -25569, gives 2.0.
    result = static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - EpochDays);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // At most 86399999 milliseconds, so the sum fits in an int. For 12:00:00.000:
    // 43200000/86400000 = 0.5.
    result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    const double day = std::trunc(date);
    const double t = std::fabs(time - std::trunc(time));
    // For a negative day the time is subtracted. Date -1 with time 0.25 gives -1.25, which reads
    // back as day -1 at 06:00.
    return day < 0 ? day - t : day + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    // Rejects NaN, infinities and any day outside 0001-01-01..9999-12-31 before the calendar
    // conversion.
    const auto n = dayNumber(value);
    if (!n)
        throw EConvertError(QStringLiteral("Invalid argument to date decode"));
    civilFromDays(*n + EpochDays, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    // For 0.75 this gives 64800000 ms, which is 18:00:00.000. Non-finite values decode as midnight
    // and never raise.
    int64_t ms = timeMilliseconds(value);
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    sec = static_cast<int>(ms % 60);
    ms /= 60;
    min = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime value)
{
    const auto n = dayNumber(value);
    if (!n)
        throw EConvertError(QStringLiteral("Invalid argument to date decode"));
    // 1899-12-30 was a Saturday.
    const int64_t r = ((*n + 6) % 7 + 7) % 7; // 0 = Sunday
    // The +6 maps day 0, a Saturday, to 6. The second +7 and % turn C++'s negative remainders
    // positive, so day -1 gives 5, a Friday. The result runs from 1 for Sunday to 7 for Saturday.
    return static_cast<int>(r) + 1;
}

int YearOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return m;
}

int DayOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return d;
}

TDateTime Date()
{
    // Today's date at midnight, so the fraction is zero.
    return QDateTimeToDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}
TDateTime Time()
{
    const QTime t = QTime::currentTime();
    // Only the time of day: a fraction below 1 with no day part.
    return EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}
TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    int y, m, d, h, n, s, z;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, z);
    // Raises EConvertError wherever DecodeDate does.
    return QDateTime(QDate(y, m, d), QTime(h, n, s, z));
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Uses the QDateTime's date and time as given, without converting the time zone. EncodeDate
    // raises for a year outside 1..9999.
    return ComposeDateTime(EncodeDate(date.year(), date.month(), date.day()),
                           EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

// Writes one value through one pattern into FOut. append recurses for letters that stand for the
// settings' own patterns, and every level shares FOut and the decoded parts.
class DateTimeFormatter
{
public:
    // The time is decoded here and the date only when a date field asks for it, so a pattern of
    // time fields alone never raises for a day out of range.
    explicit DateTimeFormatter(TDateTime value) : FValue(value), FSettings(formatSettings())
    {
        DecodeTime(value, FHour, FMin, FSec, FMSec);
    }

    // Works on runs of one repeated character, compared case-sensitively, so 'Mm' is two runs of
    // one. The length of the run picks the form, as with m, mm, mmm and mmmm.
    void append(const QString& pattern, int depth)
    {
        if (depth > 2) // the settings' own patterns may name each other; never loop
            return;
        const qsizetype n = pattern.size();
        QChar lastToken;
        for (qsizetype i = 0; i < n;) {
            const QChar starter = pattern[i];
            QChar token = starter.toUpper();
            if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
                // lastToken is the last letter of any kind. In 'hh:mm' the ':' is not a letter, so
                // mm means minutes, while in 'h d m' the D in between makes m a month.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N'); // m right after an hour means minutes
                lastToken = token;
            }
            qsizetype count = 1;
            while (i + count < n && pattern[i + count] == starter)
                ++count;
            switch (token.unicode()) {
            case 'Y':
                i += count;
                // y and yy write the last two digits, so 2025 gives 25. Three or more write at
                // least four digits.
                if (count <= 2)
                    number(year() % 100, 2);
                else
                    number(year(), 4);
                break;
            case 'M':
                i += count;
                if (count == 1)
                    number(month(), 1);
                else if (count == 2)
                    number(month(), 2);
                else if (count == 3)
                    FOut += FSettings.ShortMonthNames[static_cast<size_t>(month() - 1)];
                else
                    FOut += FSettings.LongMonthNames[static_cast<size_t>(month() - 1)];
                break;
            case 'D':
                i += count;
                switch (count) {
                case 1: number(day(), 1); break;
                case 2: number(day(), 2); break;
                // Day names are indexed by DayOfWeek-1, so Sunday comes first.
                case 3: FOut += FSettings.ShortDayNames[static_cast<size_t>(DayOfWeek(FValue) - 1)]; break;
                case 4: FOut += FSettings.LongDayNames[static_cast<size_t>(DayOfWeek(FValue) - 1)]; break;
                // ddddd inserts the short date pattern and six or more d the long one, one level
                // deeper.
                case 5: append(FSettings.ShortDateFormat, depth + 1); break;
                default: append(FSettings.LongDateFormat, depth + 1);
                }
                break;
            case 'H': {
                i += count;
                int h = FHour;
                // Looks for an am/pm marker later in the pattern. With one, 13:00 gives 1, and
                // both 0:00 and 12:00 give 12.
                if (twelveHour(pattern, i)) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                number(h, count >= 2 ? 2 : 1);
                break;
            }
            case 'N':
                i += count;
                number(FMin, count >= 2 ? 2 : 1);
                break;
            case 'S':
                i += count;
                number(FSec, count >= 2 ? 2 : 1);
                break;
            case 'Z':
                i += count;
                // zzz pads milliseconds to three digits, while z and zz leave them unpadded.
                number(FMSec, count >= 3 ? 3 : 1);
                break;
            case 'T':
                i += count;
                append(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1);
                break;
            case 'C':
                i += count;
                append(FSettings.ShortDateFormat, depth + 1);
                // The long time is added, after one space, only when the value has a nonzero time.
                if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
                    FOut += QLatin1Char(' ');
                    append(FSettings.LongTimeFormat, depth + 1);
                }
                break;
            case 'A':
                if (startsWith(pattern, i, "am/pm")) {
                    // Copies the marker's own letters from the pattern, so 'AM/PM' writes AM or PM
                    // in that case. i+3 is where the pm half starts.
                    FOut += pattern.mid(FHour >= 12 ? i + 3 : i, 2);
                    i += 5;
                } else if (startsWith(pattern, i, "a/p")) {
                    FOut += pattern.mid(FHour >= 12 ? i + 2 : i, 1);
                    i += 3;
                } else if (startsWith(pattern, i, "ampm")) {
                    FOut += FHour >= 12 ? FSettings.TimePMString : FSettings.TimeAMString;
                    i += 4;
                } else {
                    FOut += starter;
                    ++i;
                }
                break;
            case '/':
                FOut += FSettings.DateSeparator;
                ++i;
                break;
            case ':':
                FOut += FSettings.TimeSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                // Quoted text is copied as it stands. An unclosed quote takes the rest of the
                // pattern.
                qsizetype end = pattern.indexOf(starter, i + 1);
                if (end < 0)
                    end = n;
                FOut += pattern.mid(i + 1, end - i - 1);
                i = end + 1;
                break;
            }
            default: FOut += starter; ++i;
            }
        }
    }

    QString result() const { return FOut; }

private:
    static bool startsWith(const QString& pattern, qsizetype at, const char* word)
    {
        // mid shortens the slice at the end of the pattern, so a tail shorter than word never
        // matches.
        return pattern.mid(at, static_cast<qsizetype>(std::strlen(word)))
                   .compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // An hour is on the 12-hour clock when an am/pm marker follows it in the pattern.
    static bool twelveHour(const QString& pattern, qsizetype from)
    {
        for (qsizetype i = from; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            // A marker inside quotes does not count, and an unclosed quote ends the search as
            // 24-hour.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype end = pattern.indexOf(c, i + 1);
                if (end < 0)
                    return false;
                i = end;
            } else if (startsWith(pattern, i, "am/pm") || startsWith(pattern, i, "a/p") ||
                       startsWith(pattern, i, "ampm")) {
                return true;
            }
        }
        return false;
    }

    void decodeDate()
    {
        if (!FDateDecoded) {
            DecodeDate(FValue, FYear, FMonth, FDay);
            FDateDecoded = true;
        }
    }
    int year()
    {
        decodeDate();
        return FYear;
    }
    int month()
    {
        decodeDate();
        return FMonth;
    }
    int day()
    {
        decodeDate();
        return FDay;
    }
    void number(int value, int minDigits)
    {
        // Zero-pads up to minDigits and never cuts: number(5, 2) writes 05 and number(2025, 2)
        // writes 2025.
        FOut += QStringLiteral("%1").arg(value, minDigits, 10, QLatin1Char('0'));
    }

    TDateTime FValue;
    const FormatSettings& FSettings;
    QString FOut;
    bool FDateDecoded = false;
    int FYear = 0, FMonth = 0, FDay = 0;
    int FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

} // namespace

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    DateTimeFormatter f(value);
    // An empty pattern formats like 'c'.
    f.append(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return f.result();
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("ddddd"), value);
}
QString TimeToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("tt"), value);
}
QString DateTimeToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("c"), value);
}

// ---------------------------------------------------------------------------------------------
// Reading dates and times

namespace {

// Cursor for the parsers. Each read skips spaces first, and a failed read leaves the cursor past
// those spaces. It holds a reference to the text, so the text must outlive it.
class Scanner
{
public:
    explicit Scanner(const QString& text) : FText(text) {}

    void blanks()
    {
        while (FPos < FText.size() && FText[FPos] == QLatin1Char(' '))
            ++FPos;
    }
    bool atEnd() const { return FPos >= FText.size(); }
    qsizetype pos() const { return FPos; }
    void setPos(qsizetype p) { FPos = p; }

    // Up to `maxDigits` decimal digits; the count read goes to `digits`.
    bool number(int& value, int& digits, int maxDigits = 9)
    {
        blanks();
        value = 0;
        digits = 0;
        // Stops after maxDigits, so 12345 read with 4 leaves the 5. Nine digits at most keeps
        // value within int.
        while (FPos < FText.size() && digits < maxDigits && FText[FPos] >= QLatin1Char('0') &&
               FText[FPos] <= QLatin1Char('9')) {
            value = value * 10 + (FText[FPos].unicode() - '0');
            ++FPos;
            ++digits;
        }
        return digits > 0;
    }
    bool character(QChar c)
    {
        blanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool word(const QString& w)
    {
        blanks();
        // An empty word never matches, so an empty AM or PM string in the settings is ignored.
        // Case is ignored.
        if (!w.isEmpty() && FText.mid(FPos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            FPos += w.size();
            return true;
        }
        return false;
    }

private:
    const QString& FText;
    qsizetype FPos = 0;
};

enum class DateOrder
{
    MDY,
    DMY,
    YMD
};

DateOrder shortDateOrder(const QString& format)
{
    // The first D, Y or M decides: 'yyyy-mm-dd' gives YMD and 'dd/mm/yy' gives DMY. With none of
    // them it is MDY.
    for (QChar c : format) {
        switch (c.toUpper().unicode()) {
        case 'D': return DateOrder::DMY;
        case 'Y': return DateOrder::YMD;
        case 'M': return DateOrder::MDY;
        default: break;
        }
    }
    return DateOrder::MDY;
}

int expandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    const int window = formatSettings().TwoDigitYearCenturyWindow;
    const int pivot = QDate::currentDate().year() - window;
    // Puts the year in the pivot's century and moves it up one century when it lands below the
    // pivot. With window 50 and current year 2030 the pivot is 1980, so 25 becomes 2025 and 85
    // becomes 1985. A window of 0 keeps the current century.
    year += (pivot / 100) * 100;
    if (window > 0 && year < pivot)
        year += 100;
    return year;
}

bool scanDate(Scanner& s, TDateTime& result)
{
    const FormatSettings& fs = formatSettings();
    int n1, n2, n3 = 0, d1, d2, d3 = 0;
    // Each part takes up to four digits, with the settings' DateSeparator between parts, as in
    // 3/14 or 2025/3/14.
    if (!s.number(n1, d1, 4) || !s.character(fs.DateSeparator) || !s.number(n2, d2, 4))
        return false;
    bool three = false;
    const qsizetype before = s.pos();
    if (s.character(fs.DateSeparator)) {
        // A third separator with no number after it fails the whole date, as with 3/14/.
        if (!s.number(n3, d3, 4))
            return false;
        three = true;
    } else {
        // A failed separator test still skips spaces, so the position goes back to just after the
        // second number.
        s.setPos(before);
    }
    int year, month, day, yearDigits;
    const DateOrder order = shortDateOrder(fs.ShortDateFormat);
    if (!three) {
        // Two numbers mean the current year. yearDigits 4 keeps expandYear from changing it. YMD
        // is read as month then day.
        year = QDate::currentDate().year();
        yearDigits = 4;
        if (order == DateOrder::DMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    } else {
        switch (order) {
        case DateOrder::DMY:
            day = n1;
            month = n2;
            year = n3;
            yearDigits = d3;
            break;
        case DateOrder::YMD:
            year = n1;
            month = n2;
            day = n3;
            yearDigits = d1;
            break;
        default:
            month = n1;
            day = n2;
            year = n3;
            yearDigits = d3;
        }
    }
    // Month and day are checked against the expanded year, so 2/29 fails in a non-leap year.
    return TryEncodeDate(expandYear(year, yearDigits), month, day, result);
}

bool scanTime(Scanner& s, TDateTime& result)
{
    const FormatSettings& fs = formatSettings();
    int hour, min = 0, sec = 0, msec = 0, digits;
    // Hour, minutes and seconds take up to two digits each. Milliseconds take up to three, and
    // only after seconds.
    if (!s.number(hour, digits, 2))
        return false;
    bool hasMinutes = false;
    if (s.character(fs.TimeSeparator)) {
        if (!s.number(min, digits, 2))
            return false;
        hasMinutes = true;
        if (s.character(fs.TimeSeparator)) {
            if (!s.number(sec, digits, 2))
                return false;
            if (s.character(fs.DecimalSeparator)) {
                if (!s.number(msec, digits, 3))
                    return false;
            }
        }
    }
    int ampm = 0; // 1 am, 2 pm
    if (s.word(fs.TimeAMString) || s.word(QStringLiteral("AM")))
        ampm = 1;
    else if (s.word(fs.TimePMString) || s.word(QStringLiteral("PM")))
        ampm = 2;
    // A bare number such as 12 is not a time. It needs minutes or an am/pm marker.
    if (!hasMinutes && ampm == 0)
        return false;
    if (ampm != 0) {
        // With a marker the hour must be 1..12: 12 am becomes 0, 12 pm stays 12 and 1 pm becomes
        // 13.
        if (hour < 1 || hour > 12)
            return false;
        if (ampm == 1 && hour == 12)
            hour = 0;
        else if (ampm == 2 && hour < 12)
            hour += 12;
    }
    return TryEncodeTime(hour, min, sec, msec, result);
}

// What Scan reads from text, when nothing but blanks follows it.
std::optional<TDateTime> scanWhole(const QString& text, bool (*Scan)(Scanner&, TDateTime&))
{
    Scanner s(text);
    TDateTime result;
    if (!Scan(s, result))
        return std::nullopt;
    s.blanks();
    // Trailing spaces are allowed, but anything else fails the whole text.
    if (!s.atEnd())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<TDateTime> TryStrToDate(const QString& text)
{
    return scanWhole(text, scanDate);
}

std::optional<TDateTime> TryStrToTime(const QString& text)
{
    return scanWhole(text, scanTime);
}

std::optional<TDateTime> TryStrToDateTime(const QString& text)
{
    Scanner s(text);
    TDateTime date;
    // Tries a date alone, then a date followed by a time. When neither takes the whole text, the
    // whole text is parsed again as a time alone, as with 14:30.
    if (scanDate(s, date)) {
        s.blanks();
        if (s.atEnd())
            return date;
        TDateTime time;
        if (scanTime(s, time)) {
            s.blanks();
            if (s.atEnd())
                return ComposeDateTime(date, time);
        }
    }
    return TryStrToTime(text);
}

TDateTime StrToDate(const QString& text)
{
    // Passes the Try result to convertedOrRaise with the text and a word naming the kind of value.
    return convertedOrRaise(TryStrToDate(text), text, "date");
}

TDateTime StrToTime(const QString& text)
{
    return convertedOrRaise(TryStrToTime(text), text, "time");
}

TDateTime StrToDateTime(const QString& text)
{
    return convertedOrRaise(TryStrToDateTime(text), text, "date and time");
}

} // namespace rtl
