#pragma once

#include <QByteArray>

#include <vector>

class QRawFont;

namespace platform {

// The glyphs of a font at which shaping may do more than give each glyph its advance and adjust
// neighbouring pairs: where a substitution (ligature, contextual or other alternate) or a
// positioning that looks beyond a pair (contextual, cursive, mark attachment) can start. Every
// lookup counts, whatever feature it serves. Valid is false when the tables cannot be read whole
// or the font shapes by other tables (AAT, Graphite): then any glyph may take part.
struct ShapingGlyphs
{
    bool Valid = false;
    std::vector<bool> Glyphs; // indexed by glyph; glyphs past the end take no part

    bool contains(quint32 Glyph) const { return !Valid || (Glyph < Glyphs.size() && Glyphs[Glyph]); }
};

// From the raw GSUB and GPOS tables (either may be empty: the font has none).
ShapingGlyphs shapingGlyphs(const QByteArray& Gsub, const QByteArray& Gpos);

// From Font's tables. A font of a format without tables (Type 1) has no such glyphs; an invalid
// font is not Valid.
ShapingGlyphs shapingGlyphs(const QRawFont& Font);

} // namespace platform
