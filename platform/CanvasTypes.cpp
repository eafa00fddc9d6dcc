/*
 * Gives the names of TFontStyle's identifiers, and turns a stroke's dash kind into the pattern a
 * canvas draws with, in units of the stroke's thickness.
 */
#include "platform/CanvasTypes.h"

#include <cmath>

const rtl::EnumInfo& TFontStyleInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TFontStyle"),
                                    {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                                     QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")});
    return info;
}

namespace platform {

QList<double> dashPattern(const TCanvasStroke& Stroke)
{
    switch (Stroke.Dash) {
    case sdSolid: return {};
    case sdDash: return {4, 2};
    case sdDot: return {1, 2};
    case sdDashDot: return {4, 2, 1, 2};
    case sdDashDotDot: return {4, 2, 1, 2, 1, 2};
    case sdAltDot: return {1, 1};
    case sdSquare: return {2, 2};
    case sdCustom: break;
    }
    QList<double> pattern = Stroke.CustomDash;
    double length = 0;
    for (double d : pattern) {
        if (!std::isfinite(d) || d < 0)
            return {};
        length += d;
    }
    // An all-zero pattern has no length, and finite entries can still sum to infinity; either
    // draws solid.
    if (!(length > 0) || !std::isfinite(length))
        return {};
    // An odd pattern is doubled so dashes and gaps alternate: {3, 1, 2} becomes {3, 1, 2, 3, 1,
    // 2}.
    if (pattern.size() % 2 != 0)
        pattern += Stroke.CustomDash;
    return pattern;
}

} // namespace platform
