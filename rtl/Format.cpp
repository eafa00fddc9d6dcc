/*
 * Converts between numbers and text using formatSettings(): floats, currency and integers to text,
 * the picture-driven FormatFloat, the printf-like Format, parsers for integers, floats and
 * booleans, and edit-mask rendering. Every float path starts from decompose, which yields 17
 * correctly rounded significant digits, and then cuts them with roundDigits, so results follow
 * decimal half-up rounding of those digits. FormatFloat splits a pattern into
 * positive;negative;zero sections, analyses one section into a PictureSection, fills PictureDigits
 * for the magnitude and renders the section text around them. Each Try* parser returns an empty
 * optional on bad input, and the plain parsers turn that into EConvertError through
 * convertedOrRaise.
 */
#include "rtl/Format.h"

#include "rtl/FormatSettings.h"
#include "rtl/MemoryBudget.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace rtl {

namespace {

// A finite double as decimal digits: value = 0.D1D2D3... x 10^Exponent. Digits holds no trailing
// zeros; an empty Digits is zero.
struct DecimalDigits
{
    bool Negative = false;
    // Exponent places the decimal point: Digits "125" with Exponent 2 is 12.5, and an Exponent of
    // -1 puts one zero between the point and the first digit.
    int Exponent = 0;
    std::string Digits;
};

// The 17 significant digits of the value, correctly rounded: enough to tell every double apart,
// and the base every later rounding works on.
DecimalDigits decompose(double value)
{
    DecimalDigits d;
    // signbit is also set for -0.0, so a negative zero carries Negative with empty Digits; callers
    // check Digits before printing a minus.
    d.Negative = std::signbit(value);
    if (value == 0.0)
        return d;
    // Scientific notation with 16 fractional digits gives 1 + 16 = 17 significant digits; the
    // buffer leaves room for the point, 'e', the exponent sign and digits, and the terminator
    // written below.
    char buf[40];
    // "d.dddddddddddddddde+XX"
    const auto end =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 16).ptr;
    *end = '\0';
    // buf[0] is the leading digit and buf[1] the point, so the fractional digits start at buf + 2.
    d.Digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9')
        d.Digits.push_back(*p++);
    // to_chars gives d.ddd x 10^e while this struct uses 0.ddd, hence the +1: 125 prints as
    // 1.2500000000000000e+02 and becomes Digits "125" (after the zeros are trimmed), Exponent 3.
    d.Exponent = std::atoi(p + 1) + 1; // after the 'e'
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    return d;
}

// Keeps `count` significant digits, rounding halves away from zero on the decimal digits.
void roundDigits(DecimalDigits& d, int count)
{
    if (count < static_cast<int>(d.Digits.size())) {
        // A negative count asks for fewer digits than none, so the value becomes zero.
        if (count < 0) {
            d.Digits.clear();
        } else {
            // With count 0 the first digit alone decides: 0.6 (Digits "6", Exponent 0) becomes
            // Digits "1", Exponent 1, that is 1.
            const bool up = d.Digits[static_cast<size_t>(count)] >= '5';
            d.Digits.resize(static_cast<size_t>(count));
            if (up) {
                int i = count - 1;
                while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
                    d.Digits[static_cast<size_t>(i)] = '0';
                    --i;
                }
                // Every kept digit was a 9, so the carry adds a new leading 1 and moves the point:
                // 0.995 kept to 2 digits becomes Digits "100", Exponent 1, trimmed below to "1".
                if (i < 0) {
                    d.Digits.insert(d.Digits.begin(), '1');
                    ++d.Exponent;
                } else {
                    ++d.Digits[static_cast<size_t>(i)];
                }
            }
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // Zero always has Exponent 0, so later code can test Digits.empty() alone.
    if (d.Digits.empty())
        d.Exponent = 0;
}

// The digit at a position counted from the first significant digit ('0' beyond the digits).
char digitAt(const DecimalDigits& d, int index)
{
    // Indices below zero are the zeros between the point and the first digit when Exponent is
    // negative, and indices past the end are trailing zeros of the value.
    return index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(index)]
                                                                   : '0';
}

// Text for NaN and the infinities, which never reach decompose.
QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The magnitude is padded to minDigits before the sign goes on: (5, true, 3) gives "+005" and
// (-12, false, 0) gives "-12".
QString exponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString s = QString::number(exponent < 0 ? -exponent : exponent);
    if (s.size() < minDigits)
        s.prepend(QString(minDigits - s.size(), QLatin1Char('0')));
    if (exponent < 0)
        s.prepend(QLatin1Char('-'));
    else if (alwaysSign)
        s.prepend(QLatin1Char('+'));
    return s;
}

// Integer part digits with optional grouping.
QString groupDigits(const QString& digits, QChar separator)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const qsizetype left = digits.size() - 1 - i;
        // A separator follows a digit when the count of digits still to its right is a positive
        // multiple of three: "1234567" gives "1,234,567" with ','.
        if (left > 0 && left % 3 == 0)
            out += separator;
    }
    return out;
}

// Fixed notation with exactly `decimals` decimals (d already rounded to them).
void fixedParts(const DecimalDigits& d, int decimals, QString& intPart, QString& fracPart)
{
    intPart.clear();
    // Positions past the stored digits read as zeros, so large integers get their trailing zeros;
    // Exponent 0 or below leaves the part empty, shown as "0".
    for (int i = 0; i < d.Exponent; ++i)
        intPart += QLatin1Char(digitAt(d, i));
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    fracPart.clear();
    // Fraction digit k sits at index Exponent + k: 0.05 (Digits "5", Exponent -1) with 3 decimals
    // reads indices -1, 0, 1 and gives "050".
    for (int k = 0; k < decimals; ++k)
        fracPart += QLatin1Char(digitAt(d, d.Exponent + k));
}

QString currencyText(const QString& amount, bool negative, const FormatSettings& fs)
{
    const QString& c = fs.CurrencyString;
    if (!negative) {
        // CurrencyFormat 0 puts the symbol first, 1 last, 2 and 3 do the same with a space; any
        // other value falls back to symbol first.
        switch (fs.CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + QLatin1Char(' ') + amount;
        case 3: return amount + QLatin1Char(' ') + c;
        default: return c + amount;
        }
    }
    const QString a = amount;
    // NegCurrFormat picks one of sixteen negative layouts; 0 and any value outside 1..15 give
    // "(symbol amount)".
    switch (fs.NegCurrFormat) {
    case 1: return QLatin1Char('-') + c + a;
    case 2: return c + QLatin1Char('-') + a;
    case 3: return c + a + QLatin1Char('-');
    case 4: return QLatin1Char('(') + a + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + a + c;
    case 6: return a + QLatin1Char('-') + c;
    case 7: return a + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + a + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + a;
    case 10: return a + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + a + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + a;
    case 13: return a + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + a + QLatin1Char(')');
    case 15: return QLatin1Char('(') + a + QLatin1Char(' ') + c + QLatin1Char(')');
    default: return QLatin1Char('(') + c + a + QLatin1Char(')');
    }
}

QString exponentForm(DecimalDigits d, int precision, int minExpDigits, bool padMantissa, bool alwaysSign)
{
    // The mantissa shows precision significant digits; its exponent is Exponent - 1 because the
    // struct keeps 0.ddd form.
    roundDigits(d, precision);
    QString s;
    // A value that rounded to zero shows no minus, also for -0.0.
    if (d.Negative && !d.Digits.empty())
        s += QLatin1Char('-');
    s += QLatin1Char(digitAt(d, 0));
    QString frac;
    // padMantissa keeps exactly precision - 1 decimals, filling with zeros; otherwise only the
    // digits left after rounding show. With precision 4 and 12.5: padded "1.250E+001" (three
    // exponent digits), unpadded "1.25E1".
    const int fracDigits = padMantissa ? precision - 1 : static_cast<int>(d.Digits.size()) - 1;
    for (int i = 1; i <= fracDigits; ++i)
        frac += QLatin1Char(digitAt(d, i));
    if (!frac.isEmpty())
        s += formatSettings().DecimalSeparator + frac;
    s += QLatin1Char('E');
    s += exponentText(d.Digits.empty() ? 0 : d.Exponent - 1, alwaysSign, minExpDigits);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers to text

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    if (!std::isfinite(value))
        return specialText(value);
    const FormatSettings& fs = formatSettings();
    // Digits beyond the 17 that decompose keeps come out as zeros, so precision 18 adds a zero
    // only.
    precision = std::clamp(precision, 1, 18);
    DecimalDigits d = decompose(value);
    switch (format) {
    // For ffExponent, digits is the minimum number of exponent digits, held to 0..4.
    case ffExponent: return exponentForm(d, precision, std::clamp(digits, 0, 4), true, true);
    case ffGeneral: {
        roundDigits(d, precision);
        if (d.Digits.empty())
            return QStringLiteral("0");
        // Exponent form is used when the integer digits exceed precision or the value is below
        // 0.0001: 0.0001 (Exponent -3) shows "0.0001", while 0.00001 (Exponent -4) shows "1E-5".
        if (d.Exponent > precision || d.Exponent < -3)
            return exponentForm(d, precision, std::max(digits, 0), false, false);
        // The hot path of every number shown as text: one buffer, no temporaries.
        const int size = static_cast<int>(d.Digits.size());
        QString s;
        // Room for the sign, the leading zero and the point, plus zeros after the point for a
        // negative Exponent or integer zeros past the stored digits.
        s.reserve(size + 8 + std::max(0, -d.Exponent) + std::max(0, d.Exponent - size));
        if (d.Negative)
            s += QLatin1Char('-');
        if (d.Exponent <= 0)
            s += QLatin1Char('0');
        for (int i = 0; i < d.Exponent; ++i)
            s += QLatin1Char(digitAt(d, i));
        // A separator only when digits reach past the integer part: 12.5 gives "12" then "5".
        if (size > d.Exponent) {
            s += fs.DecimalSeparator;
            for (int i = d.Exponent; i < size; ++i)
                s += QLatin1Char(digitAt(d, i));
        }
        return s;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        // Fixed and Number fall back to signed exponent form with three exponent digits once the
        // integer digits exceed precision; Currency always stays fixed.
        if (d.Exponent > precision && format != ffCurrency)
            return exponentForm(d, precision, 3, true, true);
        // Rounds at `digits` decimals: 12.5 with 0 decimals keeps Exponent + 0 = 2 digits and
        // rounds to "13"; 0.006 with 2 decimals keeps 0 digits, and its '6' rounds up to 0.01.
        roundDigits(d, std::min(d.Exponent + digits, 18));
        QString intPart, fracPart;
        fixedParts(d, digits, intPart, fracPart);
        if (format != ffFixed)
            intPart = groupDigits(intPart, fs.ThousandSeparator);
        QString amount = intPart;
        if (!fracPart.isEmpty())
            amount += fs.DecimalSeparator + fracPart;
        // The minus needs a non-zero result, so -0.001 with two decimals shows "0.00".
        const bool negative = d.Negative && !d.Digits.empty();
        if (format == ffCurrency)
            return currencyText(amount, negative, fs);
        return negative ? QLatin1Char('-') + amount : amount;
    }
    }
    // Only for a format value none of the cases above handles.
    return QString();
}

QString FloatToStr(double value)
{
    // Fifteen significant digits hide the binary noise of the 17: 0.1 + 0.2 keeps
    // "300000000000000", trimmed to "3", and shows "0.3".
    return FloatToStrF(value, ffGeneral, 15, 0);
}

QString CurrToStr(Currency value)
{
    const bool negative = value.Scaled < 0;
    // Work on the magnitude as unsigned so the smallest amount has one too.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(value.Scaled) : static_cast<uint64_t>(value.Scaled);
    QString s = QString::number(magnitude / Currency::Scale);
    // The remainder is padded to four digits before trailing zeros are cut: a remainder of 500
    // gives "0500", then "05".
    QString frac = QStringLiteral("%1").arg(magnitude % Currency::Scale, 4, 10, QLatin1Char('0'));
    while (!frac.isEmpty() && frac.back() == QLatin1Char('0'))
        frac.chop(1);
    if (!frac.isEmpty())
        s += formatSettings().DecimalSeparator + frac;
    return negative ? QLatin1Char('-') + s : s;
}

QString IntToStr(int64_t value)
{
    return QString::number(value);
}

QString IntToHex(int64_t value, int digits)
{
    // A negative value prints its 64-bit two's-complement pattern, so -1 gives sixteen F digits;
    // digits pads with zeros up to 32 but never shortens.
    QString s = QString::number(static_cast<uint64_t>(value), 16).toUpper();
    digits = std::min(digits, 32);
    if (s.size() < digits)
        s.prepend(QString(digits - s.size(), QLatin1Char('0')));
    return s;
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

namespace {

// What analyse finds in one FormatFloat section; the Text is walked again by renderPicture.
struct PictureSection
{
    QString Text;
    int IntPlaces = 0;     // 0 and # before the decimal point
    // From this placeholder on every integer place shows a digit: "#,##0" has IntPlaces 4 and
    // FirstIntZero 3, so one digit is always shown.
    int FirstIntZero = -1; // index among them of the first 0
    int DecPlaces = 0;     // 0 and # after the decimal point
    // The decimal placeholder position of the last '0': "0.0#" has DecPlaces 2 and LastDecZero 1.
    int LastDecZero = 0;   // decimals that always show
    bool HasPoint = false;
    bool Thousands = false;
    bool Scientific = false;
    int ExpDigits = 0;
    bool HasPlaceholders() const { return IntPlaces + DecPlaces > 0; }
};

// The index of the quote that closes the literal opening at text[i]; the text's size when the
// literal runs to the end.
qsizetype closingQuote(const QString& text, qsizetype i)
{
    // The same quote character closes the literal; an unclosed one runs to the end of the text.
    const qsizetype end = text.indexOf(text[i], i + 1);
    return end < 0 ? text.size() : end;
}

// Appends the quoted literal opening at text[i] without its quotes; returns closingQuote.
qsizetype appendQuoted(QString& out, const QString& text, qsizetype i)
{
    const qsizetype end = closingQuote(text, i);
    out += text.mid(i + 1, end - i - 1);
    return end;
}

PictureSection analyse(const QString& text)
{
    PictureSection s;
    s.Text = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text counts for nothing, so digits or points inside literals are not
            // placeholders.
            i = closingQuote(text, i);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (s.HasPoint) {
                ++s.DecPlaces;
                if (c == QLatin1Char('0'))
                    s.LastDecZero = s.DecPlaces;
            } else {
                if (c == QLatin1Char('0') && s.FirstIntZero < 0)
                    s.FirstIntZero = s.IntPlaces;
                ++s.IntPlaces;
            }
        } else if (c == QLatin1Char('.')) {
            // Only the first point matters; any later one leaves HasPoint set and placeholders
            // after it count as decimals.
            s.HasPoint = true;
        } else if (c == QLatin1Char(',')) {
            // A comma anywhere in the section turns grouping on for the whole integer part.
            s.Thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < text.size() &&
                   (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
            s.Scientific = true;
            // Skips 'E' and its sign; the zeros that follow set the minimum exponent width.
            i += 2;
            while (i < text.size() && text[i] == QLatin1Char('0')) {
                ++s.ExpDigits;
                ++i;
            }
            // The rest of the section holds only literals.
            for (; i < text.size(); ++i)
                if (text[i] == QLatin1Char('\'') || text[i] == QLatin1Char('"'))
                    i = closingQuote(text, i);
            // The loop above moved i to the end, so nothing after the exponent is read as a
            // placeholder.
            break;
        }
    }
    return s;
}

// Digits of one picture: the integer digits (already padded to the forced count), the fraction
// digits (already trimmed to the forced count) and the exponent text.
struct PictureDigits
{
    QString Int;
    QString Frac;
    QString Exponent;
    bool Zero = true;
};

PictureDigits pictureDigits(const PictureSection& s, double magnitude)
{
    PictureDigits out;
    DecimalDigits d = decompose(magnitude);
    d.Negative = false;
    if (s.Scientific) {
        // All placeholders together give the significant digits, at least one, and the exponent
        // lets IntPlaces digits stand before the point: "0.00E+00" with 1234 keeps "123", Exponent
        // 4, shows "1.23E+03".
        const int total = std::max(1, s.IntPlaces + s.DecPlaces);
        roundDigits(d, total);
        out.Zero = d.Digits.empty();
        for (int i = 0; i < s.IntPlaces; ++i)
            out.Int += QLatin1Char(digitAt(d, i));
        for (int i = 0; i < s.DecPlaces; ++i)
            out.Frac += QLatin1Char(digitAt(d, s.IntPlaces + i));
        const int exponent = out.Zero ? 0 : d.Exponent - s.IntPlaces;
        out.Exponent = QString::number(exponent < 0 ? -exponent : exponent);
        if (out.Exponent.size() < s.ExpDigits)
            out.Exponent.prepend(QString(s.ExpDigits - out.Exponent.size(), QLatin1Char('0')));
        if (exponent < 0)
            out.Exponent.prepend(QLatin1Char('-'));
        else
            out.Exponent.prepend(QLatin1Char('+')); // dropped again for "E-" pictures
    } else {
        // Rounded at DecPlaces decimals like ffFixed; Int holds every integer digit, which may be
        // more than the picture has placeholders.
        roundDigits(d, std::min(d.Exponent + s.DecPlaces, 18));
        out.Zero = d.Digits.empty();
        for (int i = 0; i < d.Exponent; ++i)
            out.Int += QLatin1Char(digitAt(d, i));
        for (int k = 0; k < s.DecPlaces; ++k)
            out.Frac += QLatin1Char(digitAt(d, d.Exponent + k));
        // Zero-padding only for the forced places: "000" with 7 gives "007", "###" with 0 gives an
        // empty Int.
        const int forced = s.FirstIntZero < 0 ? 0 : s.IntPlaces - s.FirstIntZero;
        if (out.Int.size() < forced)
            out.Int.prepend(QString(forced - out.Int.size(), QLatin1Char('0')));
    }
    // Decimals past the last '0' placeholder lose trailing zeros: "0.0#" with 1.5 gives Frac "5",
    // with 1.25 it stays "25".
    while (out.Frac.size() > s.LastDecZero && out.Frac.back() == QLatin1Char('0'))
        out.Frac.chop(1);
    if (s.Scientific && s.FirstIntZero < 0) {
        // "#" before the point in a scientific picture: no leading zeros.
        while (!out.Int.isEmpty() && out.Int.front() == QLatin1Char('0'))
            out.Int.remove(0, 1);
    }
    return out;
}

QString renderPicture(const PictureSection& s, const PictureDigits& p, bool minus)
{
    const FormatSettings& fs = formatSettings();
    QString out;
    if (minus)
        out += QLatin1Char('-');
    // A section of literals alone shows its text with quotes stripped and commas dropped, after a
    // minus when one is asked for.
    if (!s.HasPlaceholders()) {
        // Only literals: the section is shown as its text.
        for (qsizetype i = 0; i < s.Text.size(); ++i) {
            const QChar c = s.Text[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                i = appendQuoted(out, s.Text, i);
            } else if (c != QLatin1Char(',')) {
                out += c;
            }
        }
        return out;
    }
    // Positive when there are more digits than placeholders, these going in front of the first
    // one; negative when fewer, so the leading placeholders map to j < 0 and show nothing. "#,##0"
    // with 1234567: extra 3, flush "123", then "4567", grouped "1,234,567".
    const qsizetype extra = p.Int.size() - s.IntPlaces; // digits without a placeholder of their own
    const bool group = s.Thousands && !s.Scientific;
    auto emitInt = [&](qsizetype j) {
        out += p.Int[j];
        const qsizetype left = p.Int.size() - 1 - j;
        // Separators follow the digit's place in the whole integer, not where commas stand in the
        // picture.
        if (group && left > 0 && left % 3 == 0)
            out += fs.ThousandSeparator;
    };
    int intPlace = 0;
    int decPlace = 0;
    bool afterPoint = false;
    bool intDone = false;
    // Runs once, at the first integer placeholder, the point or the exponent, whichever comes
    // first.
    auto flushLeadingInt = [&]() {
        // Digits beyond the placeholders go in front of the first one (or before the point).
        if (!intDone) {
            for (qsizetype j = 0; j < extra; ++j)
                emitInt(j);
            intDone = true;
        }
    };
    for (qsizetype i = 0; i < s.Text.size(); ++i) {
        const QChar c = s.Text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = appendQuoted(out, s.Text, i);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                flushLeadingInt();
                const qsizetype j = intPlace + extra;
                if (j >= 0 && j < p.Int.size())
                    emitInt(j);
                ++intPlace;
            } else {
                if (decPlace < p.Frac.size())
                    out += p.Frac[decPlace];
                ++decPlace;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            // Flushing here covers pictures with no integer placeholders: ".00" with 12.5 shows
            // "12.50".
            flushLeadingInt();
            afterPoint = true;
            // No separator when every decimal was trimmed away: "0.##" with 3 shows "3".
            if (!p.Frac.isEmpty())
                out += fs.DecimalSeparator;
        } else if (c == QLatin1Char(',')) {
            // A grouping flag, not shown.
        } else if (s.Scientific && (c == QLatin1Char('E') || c == QLatin1Char('e')) &&
                   i + 1 < s.Text.size() &&
                   (s.Text[i + 1] == QLatin1Char('+') || s.Text[i + 1] == QLatin1Char('-'))) {
            flushLeadingInt();
            out += c;
            QString e = p.Exponent;
            // The '+' that pictureDigits always adds is shown only for "E+" pictures.
            if (s.Text[i + 1] == QLatin1Char('-') && e.startsWith(QLatin1Char('+')))
                e.remove(0, 1);
            out += e;
            // Skips the sign and the exponent zeros; the decrement undoes the loop's own
            // increment.
            i += 2;
            while (i < s.Text.size() && s.Text[i] == QLatin1Char('0'))
                ++i;
            --i;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    // Quote characters stay in the section text so analyse and renderPicture still see the
    // literals; a ';' inside quotes does not split.
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

} // namespace

QString FormatFloat(const QString& pattern, double value)
{
    // An empty pattern or a non-finite value falls back to FloatToStr.
    if (pattern.isEmpty() || !std::isfinite(value))
        return FloatToStr(value);
    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    // An empty second section, as in "0;;zero", counts as absent, so negatives use the first
    // section with a minus.
    const bool hasNegSection = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZeroSection = sections.size() > 2 && !sections[2].isEmpty();
    const PictureSection first = analyse(sections[0]);
    const PictureSection chosen = negative && hasNegSection ? analyse(sections[1]) : first;
    // Zero is judged after rounding by the chosen section: -0.001 with "0.00;(0.00);zero" rounds
    // to nothing and shows the third section.
    const PictureDigits digits = pictureDigits(chosen, std::fabs(value));
    if (digits.Zero && hasZeroSection) {
        const PictureSection zero = analyse(sections[2]);
        // The zero section is rendered with its own placeholders for 0.0 and never shows a minus.
        return renderPicture(zero, pictureDigits(zero, 0.0), false);
    }
    // The first section shows a minus sign; a negative section shows what it holds.
    const bool minus = negative && !hasNegSection && !digits.Zero;
    return renderPicture(chosen, digits, minus);
}

QString FormatCurr(const QString& pattern, Currency value)
{
    // The amount goes through double and FormatFloat's rounding.
    return FormatFloat(pattern, value.toDouble());
}

// ---------------------------------------------------------------------------------------------
// Text to numbers

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads a signed integer of the given width; hexadecimal texts may use the unsigned range.
std::optional<int64_t> parseInteger(const QString& text, int bits)
{
    // Leading blanks are skipped but trailing ones are not, so "12 " fails at the blank.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // A '$' or "0x" prefix after the sign selects hexadecimal.
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digit after it is no number.
    if (i >= n)
        return std::nullopt;
    const uint64_t unsignedMax = bits == 64 ? ~uint64_t(0) : 0xFFFFFFFFull;
    const uint64_t signedMax = bits == 64 ? uint64_t(INT64_MAX) : uint64_t(INT32_MAX);
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Rejects before the multiply when magnitude * base + digit would exceed unsignedMax: for
        // 32 bits "$FFFFFFFF" passes, "$100000000" fails.
        if (magnitude > (unsignedMax - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return std::nullopt;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // Hexadecimal keeps the bit pattern of the width, so 32-bit "$FFFFFFFF" is -1; a sign then
    // negates it, and "-$80000000" fails because the lowest value has no negation.
    if (base == 16) {
        // The bit pattern of the width, then the sign.
        uint64_t pattern = magnitude;
        int64_t v;
        if (bits == 64)
            v = static_cast<int64_t>(pattern);
        else
            v = static_cast<int32_t>(static_cast<uint32_t>(pattern));
        if (negative) {
            if (v == (bits == 64 ? INT64_MIN : INT32_MIN))
                return std::nullopt;
            v = -v;
        }
        return v;
    }
    if (negative) {
        // Negative decimals may reach one past signedMax, so "-2147483648" fits 32 bits.
        if (magnitude > signedMax + 1)
            return std::nullopt;
        return static_cast<int64_t>(0 - magnitude);
    }
    if (magnitude > signedMax)
        return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

} // namespace

std::optional<int64_t> TryStrToInt64(const QString& text)
{
    return parseInteger(text, 64);
}

std::optional<int32_t> TryStrToInt(const QString& text)
{
    // parseInteger with 32 bits already kept the value inside the int32 range.
    if (const auto v = parseInteger(text, 32))
        return static_cast<int32_t>(*v);
    return std::nullopt;
}

int32_t StrToInt(const QString& text)
{
    // Fails with "'x' is not a valid integer value".
    return convertedOrRaise(TryStrToInt(text), text, "integer value");
}

int64_t StrToInt64(const QString& text)
{
    return convertedOrRaise(TryStrToInt64(text), text, "integer value");
}

int32_t StrToIntDef(const QString& text, int32_t defaultValue)
{
    return TryStrToInt(text).value_or(defaultValue);
}
int64_t StrToInt64Def(const QString& text, int64_t defaultValue)
{
    return TryStrToInt64(text).value_or(defaultValue);
}

std::optional<double> TryStrToFloat(const QString& text)
{
    // Builds an ASCII copy for from_chars, with the current DecimalSeparator turned into '.'.
    const QChar separator = formatSettings().DecimalSeparator;
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    // Unlike integers, blanks are trimmed at both ends.
    while (n > i && isBlank(text[n - 1]))
        --n;
    std::string ascii;
    // A '+' is dropped rather than copied to the ASCII text.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ascii += static_cast<char>(c.unicode());
            ++mantissaDigits;
        } else if (c == separator && !point) {
            ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    // At least one mantissa digit is needed on either side of the point; a separator alone fails.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ascii += static_cast<char>(text[i++].unicode());
        int expDigits = 0;
        for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i, ++expDigits)
            ascii += static_cast<char>(text[i].unicode());
        // An 'e' needs exponent digits, so "1e" and "1e+" fail.
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left, such as a thousands separator or a letter, rejects the whole text.
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small is zero; too large is no number.
        const std::string::size_type e = ascii.find('e');
        // A '-' after the 'e' means underflow: "1e-400" gives 0.0 and "-1e-400" gives -0.0, while
        // "1e400" gives no value.
        if (e != std::string::npos && ascii.find('-', e) != std::string::npos)
            return ascii.front() == '-' ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

double StrToFloat(const QString& text)
{
    return convertedOrRaise(TryStrToFloat(text), text, "floating point value");
}

double StrToFloatDef(const QString& text, double defaultValue)
{
    return TryStrToFloat(text).value_or(defaultValue);
}

std::optional<bool> TryStrToBool(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Words first, then integers (so "$10" is true), then floats ("0.0" is false).
    if (const auto i = TryStrToInt64(text))
        return *i != 0;
    if (const auto d = TryStrToFloat(text))
        return *d != 0.0;
    return std::nullopt;
}

bool StrToBool(const QString& text)
{
    return convertedOrRaise(TryStrToBool(text), text, "boolean value");
}

// ---------------------------------------------------------------------------------------------
// Format

namespace {

constexpr int MaxFormatWidth = 100000; // a directive asking for more is malformed, not a request for memory

[[noreturn]] void invalidFormat(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

QString Format(const QString& format, std::span<const Variant> args)
{
    const FormatSettings& fs = formatSettings();
    QString out;
    size_t argIndex = 0;
    const qsizetype n = format.size();
    // Each directive takes the next argument in turn; an index directive moves the position and
    // later ones continue from there.
    auto nextArg = [&]() -> const Variant& {
        if (argIndex >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return args[argIndex++];
    };
    auto integerArg = [&](const Variant& v) -> int64_t {
        // Null and Empty read as 0 wherever an integer is wanted.
        if (v.isNullOrEmpty())
            return 0;
        if (!v.isInteger())
            invalidFormat(format);
        return v.toInt64();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A lone '%' at the end is malformed.
        if (++i >= n)
            invalidFormat(format);
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // A number or "*" (taken from the arguments); -1 when neither is there.
        auto readNumber = [&]() -> int64_t {
            if (i < n && format[i] == QLatin1Char('*')) {
                ++i;
                return integerArg(nextArg());
            }
            int64_t v = -1;
            while (i < n && format[i] >= QLatin1Char('0') && format[i] <= QLatin1Char('9')) {
                // v starts at -1 so that no digits can be told from an explicit 0.
                v = (v < 0 ? 0 : v) * 10 + (format[i].unicode() - '0');
                if (v > MaxFormatWidth)
                    invalidFormat(format);
                ++i;
            }
            return v;
        };
        int64_t width = readNumber();
        if (i < n && format[i] == QLatin1Char(':')) {
            // A number before ':' is a zero-based argument index: "%1:s" takes the second
            // argument, and the width is read again afterwards.
            argIndex = static_cast<size_t>(std::max<int64_t>(width, 0));
            ++i;
            width = -1;
        }
        bool left = false;
        if (width < 0) {
            // '-' is looked for only when no width came before it: "%-10s" left-aligns in 10
            // places.
            if (i < n && format[i] == QLatin1Char('-')) {
                left = true;
                ++i;
            }
            width = readNumber();
        }
        int64_t precision = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            // A point with no number, as in "%.s", is precision 0.
            precision = std::max<int64_t>(readNumber(), 0);
        }
        // Widths and precisions taken through '*' are bounded here too, since readNumber checks
        // only typed digits.
        if (i >= n || width > MaxFormatWidth || precision > MaxFormatWidth)
            invalidFormat(format);
        // Type letters are case-insensitive.
        const char type = static_cast<char>(format[i].toUpper().unicode());
        const Variant& arg = nextArg();
        QString text;
        switch (type) {
        case 'D':
        case 'U': {
            const int64_t v = integerArg(arg);
            QString digits;
            bool minus = false;
            // Values that are not Int64 print as their unsigned 32-bit pattern, so -1 gives
            // 4294967295.
            if (type == 'U')
                digits = QString::number(arg.isInt64() ? static_cast<uint64_t>(v)
                                                       : static_cast<uint64_t>(static_cast<uint32_t>(v)));
            else {
                minus = v < 0;
                digits = QString::number(minus ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
            }
            // Precision is the minimum digit count, with zeros after the minus: "%.3d" of -5 gives
            // "-005".
            if (precision > digits.size())
                digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
            text = minus ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'X':
        case 'P': {
            const int64_t v = integerArg(arg);
            text = QString::number(arg.isInt64() ? static_cast<uint64_t>(v)
                                                 : static_cast<uint64_t>(static_cast<uint32_t>(v)),
                                   16)
                       .toUpper();
            // 'P' always pads to 8 hex digits, whatever the precision.
            const int64_t minDigits = type == 'P' ? 8 : precision;
            if (minDigits > text.size())
                text.prepend(QString(minDigits - text.size(), QLatin1Char('0')));
            break;
        }
        case 'E':
        case 'F':
        case 'G':
        case 'N':
        case 'M': {
            // Only numeric arguments, or Null and Empty as 0.
            if (!(arg.isNumeric() || arg.isNullOrEmpty()))
                invalidFormat(format);
            const double v = arg.isNullOrEmpty() ? 0.0 : arg.toDouble();
            switch (type) {
            case 'E':
                // Precision counts significant digits, 15 by default, with at least three exponent
                // digits: 1234 gives "1.23400000000000E+003".
                text =
                    FloatToStrF(v, ffExponent,
                                precision < 0 ? 15 : static_cast<int>(std::min<int64_t>(precision, 18)), 3);
                break;
            case 'F':
                // For F, N and M precision counts decimals; 18 lets them stay fixed up to 18
                // integer digits before the exponent fallback.
                text = FloatToStrF(v, ffFixed, 18,
                                   precision < 0 ? 2 : static_cast<int>(std::min<int64_t>(precision, 18)));
                break;
            case 'G':
                text = FloatToStrF(
                    v, ffGeneral, precision < 0 ? 15 : static_cast<int>(std::min<int64_t>(precision, 18)), 0);
                break;
            case 'N':
                text = FloatToStrF(v, ffNumber, 18,
                                   precision < 0 ? 2 : static_cast<int>(std::min<int64_t>(precision, 18)));
                break;
            default:
                text = FloatToStrF(v, ffCurrency, 18,
                                   precision < 0 ? fs.CurrencyDecimals
                                                 : static_cast<int>(std::min<int64_t>(precision, 18)));
            }
            break;
        }
        case 'S':
            // Null and Empty stand for the integer 0, which is no text either.
            if (!arg.isString())
                invalidFormat(format);
            text = arg.stringValue();
            // A precision shortens the string; it never pads it.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        default: invalidFormat(format);
        }
        // Spaces pad up to the width, on the left unless '-' was given; longer texts are never
        // cut.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        // One directive is held to MaxFormatWidth, but a format may repeat it without end.
        checkStringAllocation(static_cast<uint64_t>(out.size()) + static_cast<uint64_t>(text.size()));
        out += text;
    }
    return out;
}

QString Format(const QString& format, std::initializer_list<Variant> args)
{
    return Format(format, std::span<const Variant>(args.begin(), args.size()));
}

// ---------------------------------------------------------------------------------------------
// Edit masks

QString FormatMaskText(const QString& editMask, const QString& value)
{
    // Renders value through an edit mask "mask;save;blank": literals come from the mask, each
    // placeholder takes the next value character with its case rule, and missing characters show
    // as spaces.
    const FormatSettings& fs = formatSettings();
    // Split "mask;save;blank" at the last two field separators that are not escaped.
    QList<qsizetype> separators;
    for (qsizetype i = 0; i < editMask.size(); ++i) {
        // A backslash escapes the next character, so an escaped ';' does not split the mask.
        if (editMask[i] == QLatin1Char('\\'))
            ++i;
        else if (editMask[i] == QLatin1Char(';'))
            separators << i;
    }
    QString mask = editMask;
    bool saveLiterals = true;
    if (!separators.isEmpty()) {
        // With two or more separators the second-to-last starts the save field, with one
        // everything after it: "00/00;0;_" gives mask "00/00" and save "0".
        const qsizetype first =
            separators.size() >= 2 ? separators[separators.size() - 2] : separators.back();
        mask = editMask.left(first);
        const QString save = editMask.mid(
            first + 1, (separators.size() >= 2 ? separators.back() : editMask.size()) - first - 1);
        // Only a save field of exactly "0" turns saved literals off; an empty or other field keeps
        // them.
        saveLiterals = save != QLatin1String("0");
    }
    const QChar blank = QLatin1Char(' ');

    // The mask as a list of positions: a placeholder or a literal.
    struct Position
    {
        bool Placeholder;
        QChar Char; // the literal, or the placeholder letter
        int Case;   // 0 none, 1 upper, 2 lower
    };
    std::vector<Position> positions;
    bool reverse = false;
    int caseMode = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // '!' matters only when the value holds no literals.
        case '!': reverse = true; break;
        case '>': caseMode = 1; break;
        case '<':
            // "<>" ends case conversion, '>' turns to upper case and '<' alone to lower case, each
            // for the placeholders that follow.
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 2;
            }
            break;
        case '\\':
            // The escaped character becomes a literal; a backslash at the very end is dropped.
            if (i + 1 < mask.size())
                positions.push_back({false, mask[++i], 0});
            break;
        case 'L':
        case 'l':
        case 'A':
        case 'a':
        case 'C':
        case 'c':
        case '0':
        case '9':
        case '#': positions.push_back({true, c, caseMode}); break;
        // ':' and '/' become the current separators and '_' a space.
        case ':': positions.push_back({false, fs.TimeSeparator, 0}); break;
        case '/': positions.push_back({false, fs.DateSeparator, 0}); break;
        case '_': positions.push_back({false, QLatin1Char(' '), 0}); break;
        default: positions.push_back({false, c, 0});
        }
    }
    auto applyCase = [](QChar ch, int mode) {
        return mode == 1 ? ch.toUpper() : mode == 2 ? ch.toLower() : ch;
    };

    QString out;
    if (saveLiterals) {
        // The value holds the literals at their places: walk both together.
        qsizetype v = 0;
        for (const Position& p : positions) {
            if (!p.Placeholder) {
                out += p.Char;
                // A saved literal is consumed only when the value really has it there, so mask
                // "00/00" with value "1231" still gives "12/31".
                if (v < value.size() && value[v] == p.Char)
                    ++v;
            } else {
                out += v < value.size() ? applyCase(value[v++], p.Case) : blank;
            }
        }
        return out;
    }
    // The value holds only the characters typed; with "!" a short value fills from the right.
    qsizetype placeholders = 0;
    for (const Position& p : positions)
        placeholders += p.Placeholder ? 1 : 0;
    // With '!', a short value is preceded by blanks: mask "!000;0" with "7" gives two spaces then
    // "7".
    qsizetype skip = reverse && value.size() < placeholders ? placeholders - value.size() : 0;
    qsizetype v = 0;
    for (const Position& p : positions) {
        if (!p.Placeholder) {
            out += p.Char;
        } else if (skip > 0) {
            out += blank;
            --skip;
        } else {
            out += v < value.size() ? applyCase(value[v++], p.Case) : blank;
        }
    }
    return out;
}

} // namespace rtl
