#include "platform/FontTables.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QRawFont>

#include <initializer_list>
#include <utility>
#include <vector>

using platform::shapingGlyphs;

namespace {

// Big-endian table bytes.
struct Bytes
{
    QByteArray Data;

    Bytes& u16(quint32 V)
    {
        Data.append(char((V >> 8) & 0xff)).append(char(V & 0xff));
        return *this;
    }
    Bytes& u32(quint32 V) { return u16(V >> 16).u16(V & 0xffff); }
    Bytes& add(const Bytes& Other)
    {
        Data.append(Other.Data);
        return *this;
    }
    qsizetype size() const { return Data.size(); }
};

Bytes coverage1(std::initializer_list<quint32> Glyphs)
{
    Bytes b;
    b.u16(1).u16(static_cast<quint32>(Glyphs.size()));
    for (quint32 g : Glyphs)
        b.u16(g);
    return b;
}

Bytes coverage2(quint32 First, quint32 Last)
{
    return Bytes().u16(2).u16(1).u16(First).u16(Last).u16(0);
}

// A subtable whose coverage follows its format: single and ligature substitutions, pairs and
// mark attachments (the rest of it is not read).
Bytes simple(const Bytes& Coverage)
{
    return Bytes().u16(1).u16(6).u16(0).add(Coverage);
}

// Chained context of the third format: one glyph behind, one input glyph.
Bytes chained(const Bytes& Behind, const Bytes& Input)
{
    Bytes b;
    b.u16(3).u16(1).u16(14).u16(1).u16(static_cast<quint32>(14 + Behind.size())).u16(0).u16(0);
    return b.add(Behind).add(Input);
}

// Context of the third format with one input glyph.
Bytes context(const Bytes& Input)
{
    return Bytes().u16(3).u16(1).u16(0).u16(8).add(Input);
}

Bytes extension(quint32 Type, const Bytes& Subtable)
{
    return Bytes().u16(1).u16(Type).u32(8).add(Subtable);
}

// A GSUB or GPOS table with one lookup of one subtable per entry.
QByteArray table(const std::vector<std::pair<quint32, Bytes>>& Lookups)
{
    const auto n = static_cast<quint32>(Lookups.size());
    Bytes list;
    list.u16(n);
    quint32 at = 2 + 2 * n; // lookups follow the list, eight bytes each, then the subtables
    for (quint32 i = 0; i < n; ++i)
        list.u16(at + 8 * i);
    Bytes lookups;
    Bytes subtables;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 toSubtable = 8 * (n - i) + static_cast<quint32>(subtables.size());
        lookups.u16(Lookups[i].first).u16(0).u16(1).u16(toSubtable);
        subtables.add(Lookups[i].second);
    }
    return Bytes().u16(1).u16(0).u16(0).u16(0).u16(10).add(list).add(lookups).add(subtables).Data;
}

} // namespace

// The glyphs a substitution or a positioning beyond pairs can start at are found in every
// subtable layout; single adjustments and pairs are left out; unreadable tables take every glyph.
TEST(FontTables, GlyphsThatShapingMayTouch)
{
    struct Case
    {
        const char* What;
        QByteArray Gsub, Gpos;
        bool Valid;
        std::vector<quint32> In, Out;
    };
    const std::vector<Case> cases = {
        {"no tables", {}, {}, true, {}, {0, 1, 65535}},
        {"ligature, listed glyphs", table({{4, simple(coverage1({5, 9}))}}), {}, true, {5, 9}, {4, 6, 8, 10}},
        {"single substitution, a range", table({{1, simple(coverage2(20, 22))}}), {}, true, {20, 21, 22}, {19, 23}},
        {"chained context: the input, not what is behind",
         table({{6, chained(coverage1({7}), coverage1({8}))}}), {}, true, {8}, {7}},
        {"substitution context", table({{5, context(coverage1({12}))}}), {}, true, {12}, {11, 13}},
        {"extension", table({{7, extension(4, simple(coverage1({30})))}}), {}, true, {30}, {29, 31}},
        {"several lookups", table({{4, simple(coverage1({3}))}, {1, simple(coverage1({60000}))}}), {}, true,
         {3, 60000}, {4}},
        {"positioning: adjustments and pairs are not counted, context and marks are", {},
         table({{1, simple(coverage1({42}))},
                {2, simple(coverage1({40}))},
                {7, context(coverage1({41}))},
                {8, chained(coverage1({43}), coverage1({44}))},
                {4, simple(coverage1({45}))},
                {9, extension(2, simple(coverage1({46})))},
                {9, extension(3, simple(coverage1({47})))}}),
         true, {41, 44, 45, 47}, {40, 42, 43, 46}},
        {"a coverage past the end", table({{4, simple(coverage1({5}))}}).left(30), {}, false, {0, 5, 65535}, {}},
        {"a coverage of unknown format", table({{4, simple(Bytes().u16(3).u16(0))}}), {}, false, {1}, {}},
        {"an extension of an extension", table({{7, extension(7, extension(4, simple(coverage1({5}))))}}), {},
         false, {1}, {}},
        {"no lookup list", QByteArray("\0\1\0\0", 4), {}, false, {1}, {}},
        {"a huge range in many lookups",
         table(std::vector<std::pair<quint32, Bytes>>(100, {1, simple(coverage2(0, 65535))})), {}, false, {1}, {}},
    };
    for (const Case& c : cases) {
        const platform::ShapingGlyphs glyphs = shapingGlyphs(c.Gsub, c.Gpos);
        EXPECT_EQ(glyphs.Valid, c.Valid) << c.What;
        for (quint32 g : c.In)
            EXPECT_TRUE(glyphs.contains(g)) << c.What << " glyph " << g;
        for (quint32 g : c.Out)
            EXPECT_FALSE(glyphs.contains(g)) << c.What << " glyph " << g;
    }
}

// A real font's tables are read whole; an invalid font takes every glyph.
TEST(FontTables, ReadsAnInstalledFont)
{
    const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans")));
    ASSERT_TRUE(font.isValid());
    EXPECT_TRUE(shapingGlyphs(font).Valid);
    EXPECT_FALSE(shapingGlyphs(QRawFont()).Valid);
}
