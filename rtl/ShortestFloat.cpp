#include "rtl/ShortestFloat.h"

#include "rtl/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rtl {

namespace {

// Rewrites the shortest scientific form "d.ddde[+-]x" in plain decimal notation.
template <class F> QString plainText(F value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, result.ptr);
    const bool negative = sci[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = start; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    // The value is 0.d1d2d3... * 10^(exponent + 1): pointPos digits stand before the point.
    const int pointPos = exponent + 1;
    std::string intPart;
    std::string fracPart;
    if (pointPos <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-pointPos), '0') + digits;
    } else if (static_cast<std::size_t>(pointPos) >= digits.size()) {
        intPart = digits + std::string(static_cast<std::size_t>(pointPos) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<std::size_t>(pointPos));
        fracPart = digits.substr(static_cast<std::size_t>(pointPos));
    }
    QString text = QString::fromLatin1(intPart.c_str());
    if (!fracPart.empty())
        text += formatSettings().DecimalSeparator + QString::fromLatin1(fracPart.c_str());
    if (negative)
        text.prepend(QLatin1Char('-'));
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
