#pragma once

// Positions and sizes from scripts and files on their way to Qt's widgets. Qt adds them up in plain
// ints (a QRect keeps its right edge as left + width - 1), so anything near the ends of the int range
// overflows inside Qt: they are clamped to what a widget can take first.

#include <QRect>

namespace platform {

// A position or size as whole widget pixels, halves to even: NaN gives 0, and values beyond Qt's
// widget size limit (QWIDGETSIZE_MAX either way) are clamped to it.
int widgetPixels(double Value);

// A widget rectangle from a left, top, width and height in pixels, each through widgetPixels;
// negative sizes give 0.
QRect widgetRect(double Left, double Top, double Width, double Height);

} // namespace platform
