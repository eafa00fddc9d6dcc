#pragma once

// The value types of the drawing layer: alignment, font style, font, fill and stroke.

#include "platform/Colors.h"
#include "rtl/Reflection.h"

#include <QList>
#include <QString>

// Where text sits in its rectangle, horizontally or vertically.
enum class TTextAlign
{
    Center,
    Leading,
    Trailing
};

// How FillText lays out its text: ftRightToLeft runs it right to left, so that leading alignment
// is the right edge and a line's neutral characters (blanks, punctuation) order as in a
// right-to-left text; ftFirstParagraphRightToLeft orders the first paragraph as one running right
// to left whatever its own first letter (the rest of a right-to-left paragraph split over pages), its
// alignment unchanged. Scripts reach ftRightToLeft alone.
enum TFillTextFlag
{
    ftRightToLeft,
    ftFirstParagraphRightToLeft
};
using TFillTextFlags = rtl::EnumSet<TFillTextFlag>;

enum TFontStyle
{
    fsBold,
    fsItalic,
    fsUnderline,
    fsStrikeOut
};

// A set of font styles: one bit per TFontStyle ordinal (bold 1, italic 2, underline 4, strike-out 8).
using TFontStyles = rtl::EnumSet<TFontStyle>;

// The identifiers of TFontStyle (fsBold, fsItalic, fsUnderline, fsStrikeOut).
const rtl::EnumInfo& TFontStyleInfo();

// The font a canvas draws and measures text with. Size is in the canvas's device pixels, with its
// fraction (a 10-point font at 96 pixels per inch is 13.333... pixels).
struct TCanvasFont
{
    QString Family = QStringLiteral("Arial");
    double Size = 12;
    TFontStyles Style;

    bool operator==(const TCanvasFont&) const = default;
};

// How a canvas fills areas and draws text.
enum TBrushKind
{
    bkNone, // nothing is filled and no text drawn
    bkSolid
};

struct TCanvasFill
{
    TBrushKind Kind = bkSolid;
    TAlphaColor Color = 0xFF000000;

    bool operator==(const TCanvasFill&) const = default;
};

// The dash of a stroke. The first six are the usual kinds; sdAltDot and sdSquare follow them so
// that the six report frame styles and these two map onto this list by ordinal. Patterns are in
// units of the stroke's thickness, dash and gap alternating:
//   sdDash 4,2; sdDot 1,2; sdDashDot 4,2,1,2; sdDashDotDot 4,2,1,2,1,2;
//   sdCustom the canvas's custom pattern (solid while it is empty);
//   sdAltDot 1,1 (every other dot); sdSquare 2,2 (square-ish dashes, as long as their gaps).
enum TStrokeDash
{
    sdSolid,
    sdDash,
    sdDot,
    sdDashDot,
    sdDashDotDot,
    sdCustom,
    sdAltDot,
    sdSquare
};

// How a line ends: flat ends exactly at its end points; round adds a half disc of the thickness.
enum TStrokeCap
{
    scFlat,
    scRound
};

// How two segments of a path or polygon meet: a pointed corner (cut off where a sharp angle would
// take the point further out than twice the thickness), a round one, or one cut straight across.
enum TStrokeJoin
{
    sjMiter,
    sjRound,
    sjBevel
};

// How a canvas draws lines and outlines. Caps are flat and joins mitred unless Cap and Join say
// otherwise. A thickness of 0 or less draws nothing.
struct TCanvasStroke
{
    TAlphaColor Color = 0xFF000000;
    double Thickness = 1;
    TStrokeDash Dash = sdSolid;
    QList<double> CustomDash; // the pattern of sdCustom
    double DashOffset = 0;    // where in the custom pattern a line starts
    TStrokeCap Cap = scFlat;
    TStrokeJoin Join = sjMiter;

    bool operator==(const TCanvasStroke&) const = default;
};

namespace platform {

// (In namespace platform: the script bindings give scripts their own constants of these names.)
// The corners of a rectangle, and a set of them (one bit per ordinal).
enum TCorner
{
    crTopLeft,
    crTopRight,
    crBottomLeft,
    crBottomRight
};
using TCorners = rtl::EnumSet<TCorner>;
inline constexpr TCorners AllCorners{crTopLeft, crTopRight, crBottomLeft, crBottomRight};

// The sides of a rectangle, and a set of them.
enum TSide
{
    sdTop,
    sdLeft,
    sdBottom,
    sdRight
};
using TSides = rtl::EnumSet<TSide>;
inline constexpr TSides AllSides{sdTop, sdLeft, sdBottom, sdRight};

// How a corner with radii is cut: a quarter ellipse bulging out, a straight bevel, a quarter
// ellipse curving in, or a square notch.
enum TCornerType
{
    ctRound,
    ctBevel,
    ctInnerRound,
    ctInnerLine
};

// The dash pattern a stroke draws with, in units of its thickness; empty for a solid line. A
// custom pattern with an odd number of entries is repeated once (so dashes and gaps alternate);
// one with a negative or non-finite entry, or with no length at all, draws solid.
QList<double> dashPattern(const TCanvasStroke& Stroke);

} // namespace platform
