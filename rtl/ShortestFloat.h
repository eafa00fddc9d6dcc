#pragma once

#include <QString>

namespace rtl {

// The text of a floating value in files and property differences: the fewest significant digits
// that read back to the same value at the value's own precision (a float is written from its
// 32-bit value, so 0.1f gives "0.1", not "0.100000001490116"), always in plain decimal notation
// (never an exponent: 1e-5 gives "0.00001", 1e20 twenty-one digits), with the decimal separator
// of rtl::formatSettings(). Negative zero is written "0"; NaN and infinities as "NAN", "INF",
// "-INF".
QString shortestFloatText(double value);
QString shortestFloatText(float value);

} // namespace rtl
