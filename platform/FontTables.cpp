#include "platform/FontTables.h"

#include <QRawFont>

namespace platform {

namespace {

// Big-endian reads within one table; any read past its end marks the table unreadable.
class TableReader
{
public:
    explicit TableReader(const QByteArray& Data) : FData(Data) {}

    bool ok() const { return FOk; }

    quint32 u16(qsizetype At)
    {
        if (At < 0 || At + 2 > FData.size()) {
            FOk = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(FData.constData()) + At;
        return (quint32(p[0]) << 8) | p[1];
    }

    quint32 u32(qsizetype At) { return (u16(At) << 16) | u16(At + 2); }

private:
    const QByteArray& FData;
    bool FOk = true;
};

constexpr quint32 kGlyphs = 65536;

class CoverageCollector
{
public:
    CoverageCollector(const QByteArray& Table, std::vector<bool>& Glyphs) : FRead(Table), FGlyphs(Glyphs) {}

    bool ok() const { return FRead.ok(); }

    // Every lookup of a GSUB table, or those of a GPOS table that look beyond a pair.
    void lookups(bool Positioning)
    {
        const qsizetype list = FRead.u16(8);
        const quint32 count = FRead.u16(list);
        for (quint32 i = 0; i < count && ok(); ++i) {
            const qsizetype lookup = list + FRead.u16(list + 2 + 2 * i);
            const quint32 type = FRead.u16(lookup);
            const quint32 subtables = FRead.u16(lookup + 4);
            for (quint32 k = 0; k < subtables && ok(); ++k)
                subtable(Positioning, type, lookup + FRead.u16(lookup + 6 + 2 * k), false);
        }
    }

private:
    void subtable(bool Positioning, quint32 Type, qsizetype At, bool InExtension)
    {
        const quint32 extension = Positioning ? 9 : 7;
        if (Type == extension) {
            if (InExtension) {
                fail();
                return;
            }
            subtable(Positioning, FRead.u16(At + 2), At + FRead.u32(At + 4), true);
            return;
        }
        // Single adjustments and pairs are what a sum of advances and pair adjustments holds.
        if (Positioning && (Type == 1 || Type == 2))
            return;
        const quint32 contextual = Positioning ? 7 : 5;
        const quint32 chained = Positioning ? 8 : 6;
        const quint32 format = FRead.u16(At);
        if (Type == contextual && format == 3) {
            if (FRead.u16(At + 2) > 0)
                coverage(At + FRead.u16(At + 6));
            return;
        }
        if (Type == chained && format == 3) {
            const qsizetype input = At + 4 + 2 * FRead.u16(At + 2);
            if (FRead.u16(input) > 0)
                coverage(At + FRead.u16(input + 2));
            return;
        }
        // Every other subtable names the glyphs it starts at in a coverage right after its format.
        coverage(At + FRead.u16(At + 2));
    }

    void coverage(qsizetype At)
    {
        const quint32 format = FRead.u16(At);
        const quint32 count = FRead.u16(At + 2);
        if (format == 1) {
            for (quint32 i = 0; i < count && ok(); ++i)
                mark(FRead.u16(At + 4 + 2 * i), FRead.u16(At + 4 + 2 * i));
        } else if (format == 2) {
            for (quint32 i = 0; i < count && ok(); ++i)
                mark(FRead.u16(At + 4 + 6 * i), FRead.u16(At + 6 + 6 * i));
        } else {
            fail();
        }
    }

    void mark(quint32 First, quint32 Last)
    {
        if (!ok())
            return;
        for (quint32 g = First; g <= Last && g < kGlyphs; ++g) {
            // Real fonts mark some thousands; a table that asks for far more is not read.
            if (++FMarked > kMostMarks) {
                fail();
                return;
            }
            FGlyphs[g] = true;
        }
    }

    void fail() { FRead.u16(-1); }

    static constexpr quint64 kMostMarks = quint64(1) << 22;

    TableReader FRead;
    std::vector<bool>& FGlyphs;
    quint64 FMarked = 0;
};

} // namespace

ShapingGlyphs shapingGlyphs(const QByteArray& Gsub, const QByteArray& Gpos)
{
    ShapingGlyphs result;
    result.Glyphs.assign(kGlyphs, false);
    bool ok = true;
    if (!Gsub.isEmpty()) {
        CoverageCollector gsub(Gsub, result.Glyphs);
        gsub.lookups(false);
        ok = gsub.ok();
    }
    if (ok && !Gpos.isEmpty()) {
        CoverageCollector gpos(Gpos, result.Glyphs);
        gpos.lookups(true);
        ok = gpos.ok();
    }
    result.Valid = ok;
    if (!ok)
        result.Glyphs.clear();
    return result;
}

ShapingGlyphs shapingGlyphs(const QRawFont& Font)
{
    if (!Font.isValid())
        return {};
    // A font of another format than OpenType (Type 1, bitmaps) has no tables at all, and so no
    // rules beyond pair kerning.
    if (Font.fontTable("cmap").isEmpty() && Font.fontTable("head").isEmpty())
        return shapingGlyphs(QByteArray(), QByteArray());
    for (const char* other : {"morx", "mort", "kerx", "Silf"})
        if (!Font.fontTable(other).isEmpty())
            return {};
    return shapingGlyphs(Font.fontTable("GSUB"), Font.fontTable("GPOS"));
}

} // namespace platform
