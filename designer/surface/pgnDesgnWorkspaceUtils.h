#pragma once

// Small helpers shared by the sources of the design surface.

#include "rtl/Rounding.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

namespace pgnDesgn {

constexpr uint32_t clBlack = 0xFF000000;

// A step the surface may divide by or loop on: finite and above 0.
inline bool ValidStep(double Value)
{
    return std::isfinite(Value) && Value > 0;
}

// Rounded half to even, kept inside the int range (a non-finite value gives 0).
inline int RoundInt(double Value)
{
    if (!std::isfinite(Value))
        return 0;
    constexpr double Limit = 1 << 30;
    return static_cast<int>(std::clamp(rtl::roundHalfEven(Value), -Limit, Limit));
}

inline double RoundF(double Value)
{
    return rtl::roundHalfEven(Value);
}

template <class T> bool Contains(const std::vector<T>& List, const T& Item)
{
    return std::find(List.begin(), List.end(), Item) != List.end();
}

} // namespace pgnDesgn
