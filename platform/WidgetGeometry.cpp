/*
 * Converts double positions and sizes to widget pixels. NaN gives 0; anything else is clamped to
 * ±QWIDGETSIZE_MAX and rounded half to even. widgetRect passes each value through this and floors
 * both sizes at 0.
 */
#include "platform/WidgetGeometry.h"

#include "rtl/Rounding.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

int widgetPixels(double Value)
{
    if (std::isnan(Value))
        return 0;
    const double limit = QWIDGETSIZE_MAX;
    return static_cast<int>(rtl::roundHalfEven(std::clamp(Value, -limit, limit)));
}

QRect widgetRect(double Left, double Top, double Width, double Height)
{
    return QRect(widgetPixels(Left), widgetPixels(Top), std::max(widgetPixels(Width), 0),
                 std::max(widgetPixels(Height), 0));
}

} // namespace platform
