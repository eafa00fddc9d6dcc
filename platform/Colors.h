#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

// An ARGB colour, alpha in the top byte: 0xFF000000 is opaque black.
using TAlphaColor = quint32;

namespace platform {

// One named colour of the platform's colour table.
struct NamedColor
{
    const char* Name; // as written in the table, e.g. "AliceBlue"
    TAlphaColor Color;
};

// The named colours: the CSS colour names with their opaque colours, in alphabetical order. The
// script engine registers each as a constant, so this is the one table of colour names.
std::span<const NamedColor> namedColors();

// The colour of a name of the table, compared without regard to case; nullopt for another text.
std::optional<TAlphaColor> namedColor(const QString& Name);

// A colour from its text: a name of the table (any case), "#RRGGBB" (opaque) or "#AARRGGBB", with
// hexadecimal digits in either case; nullopt for anything else (blanks included).
std::optional<TAlphaColor> tryStringToAlphaColor(const QString& Text);
// As tryStringToAlphaColor; anything else raises rtl::EConvertError
// "'<text>' is not a valid colour value".
TAlphaColor stringToAlphaColor(const QString& Text);

} // namespace platform
