#pragma once

// Helpers the views share for device coordinates and their attribute texts.

#include <QLatin1StringView>
#include <QString>

#include <algorithm>
#include <cmath>

namespace pgnview {

// Device coordinates are rounded half to even. Values beyond any device (or not numbers at all)
// are held at a bound, so that sums of a few coordinates stay inside an int.
constexpr double kDeviceLimit = 1 << 28;

inline int deviceRound(double Value)
{
    if (std::isnan(Value))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(Value, -kDeviceLimit, kDeviceLimit)));
}

inline QString boolText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// Appends ` Name="Value"`, written in place in one step: a prepared list's objects append a few
// per record.
inline void appendAttribute(QString& S, QLatin1StringView Name, const QString& Value)
{
    const qsizetype at = S.size();
    const qsizetype length = at + Name.size() + Value.size() + 4;
    if (S.capacity() < length)
        S.reserve(std::max<qsizetype>(96, 2 * length)); // room for the usual few attributes at once
    S.resize(length);
    QChar* out = S.data() + at;
    *out++ = QLatin1Char(' ');
    for (const char c : Name)
        *out++ = QLatin1Char(c);
    *out++ = QLatin1Char('=');
    *out++ = QLatin1Char('"');
    out = std::copy(Value.cbegin(), Value.cend(), out);
    *out = QLatin1Char('"');
}

} // namespace pgnview
