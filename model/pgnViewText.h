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

// Appends ` Name="Value"`.
inline void appendAttribute(QString& S, QLatin1StringView Name, const QString& Value)
{
    if (S.capacity() < 96)
        S.reserve(96); // room for the usual few attributes at once
    S += QLatin1Char(' ');
    S += Name;
    S += QLatin1String("=\"");
    S += Value;
    S += QLatin1Char('"');
}

} // namespace pgnview
