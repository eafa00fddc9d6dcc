#pragma once

#include <cmath>
#include <cstdint>

namespace rtl {

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4), the rule every "round" of the
// system follows; relies on the default floating-point rounding mode.
inline double roundHalfEven(double value) { return std::nearbyint(value); }

// The same, as an integer; the caller keeps the value inside the 64-bit range.
inline int64_t roundToInt64(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// Rounds a double to the nearest 32-bit float and keeps that value: GCC at -O2 can drop a plain
// float cast between sincos and a double store, leaving the unrounded double behind.
inline float roundToFloat32(double value)
{
    volatile float rounded = static_cast<float>(value);
    return rounded;
}

} // namespace rtl
