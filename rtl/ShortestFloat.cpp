#include "rtl/ShortestFloat.h"

#include "rtl/FormatSettings.h"

#include <charconv>
#include <cmath>

namespace rtl {

namespace {

// Lays the shortest scientific form "[-]d[.ddd]e[+-]x" out in plain decimal notation, straight into
// one QString of the final length. The shortest fixed form of std::to_chars is no substitute: for
// large values it prints the exact binary value (1e23 as "99999999999999991611392"), not the
// shortest digits padded with zeros.
template <class F> QString plainText(F value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers (most coordinates) are their own shortest digits while every whole number
    // near them is exact: no search for them.
    constexpr F kExactWhole = sizeof(F) == sizeof(float) ? F(1e7) : F(1e15);
    if (std::abs(value) < kExactWhole && value == std::trunc(value)) {
        char whole[24];
        const char* const wholeEnd = std::to_chars(whole, whole + sizeof whole, static_cast<long long>(value)).ptr;
        return QString::fromLatin1(whole, wholeEnd - whole);
    }

    char sci[32]; // "-1.7976931348623157e+308" at most
    const char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[24];
    int count = 0;
    digits[count++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e'; ++p)
            digits[count++] = *p;
    ++p; // 'e'
    const bool negativeExponent = *p == '-';
    ++p; // the exponent always has a sign
    int exponent = 0;
    for (; p != end; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (negativeExponent)
        exponent = -exponent;

    // The value is 0.d1d2d3... * 10^(exponent + 1): pointPos digits stand before the point.
    const int pointPos = exponent + 1;
    int length = negative ? 1 : 0;
    if (pointPos <= 0)
        length += 2 - pointPos + count; // "0." + zeros + digits
    else if (pointPos >= count)
        length += pointPos; // digits + zeros
    else
        length += count + 1; // digits with the separator inside

    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    if (negative)
        *out++ = QLatin1Char('-');
    if (pointPos <= 0) {
        *out++ = QLatin1Char('0');
        *out++ = formatSettings().DecimalSeparator;
        for (int i = pointPos; i < 0; ++i)
            *out++ = QLatin1Char('0');
        for (int i = 0; i < count; ++i)
            *out++ = QLatin1Char(digits[i]);
    } else if (pointPos >= count) {
        for (int i = 0; i < count; ++i)
            *out++ = QLatin1Char(digits[i]);
        for (int i = count; i < pointPos; ++i)
            *out++ = QLatin1Char('0');
    } else {
        for (int i = 0; i < pointPos; ++i)
            *out++ = QLatin1Char(digits[i]);
        *out++ = formatSettings().DecimalSeparator;
        for (int i = pointPos; i < count; ++i)
            *out++ = QLatin1Char(digits[i]);
    }
    return text;
}

} // namespace

QString shortestFloatText(double value)
{
    return plainText(value);
}

QString shortestFloatText(float value)
{
    return plainText(value);
}

} // namespace rtl
