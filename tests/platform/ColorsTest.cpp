/*
 * Checks colour parsing and the named colour table. For each valid text, stringToAlphaColor and
 * tryStringToAlphaColor must give the same value. Names are accepted in any case, and hex is
 * accepted as #RRGGBB or #AARRGGBB. For any other text, the first raises EConvertError quoting it
 * and the second returns an empty optional. The table must hold 148 names, sorted without regard
 * to case, all opaque and agreeing with Qt's colours.
 */
#include "platform/Colors.h"

#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QSet>

using testsupport::raised;

TEST(Colors, TextsThatConvert)
{
    struct Case
    {
        const char* Text;
        TAlphaColor Color;
    };
    // Six hex digits get alpha FF; with eight, alpha comes first, so "#80FF0000" gives 0x80FF0000,
    // red at about half opacity.
    const Case cases[] = {
        {"red", 0xFFFF0000},
        {"Red", 0xFFFF0000},
        {"RED", 0xFFFF0000},
        {"AliceBlue", 0xFFF0F8FF},
        {"aliceblue", 0xFFF0F8FF},
        {"darkslategrey", 0xFF2F4F4F},
        {"black", 0xFF000000},
        {"#FF0000", 0xFFFF0000},
        {"#00ff00", 0xFF00FF00},
        {"#000000", 0xFF000000},
        {"#80FF0000", 0x80FF0000},
        {"#00000000", 0x00000000},
        {"#aBcDeF12", 0xABCDEF12},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(platform::stringToAlphaColor(QString::fromLatin1(k.Text)), k.Color) << k.Text;
        EXPECT_EQ(platform::tryStringToAlphaColor(QString::fromLatin1(k.Text)), k.Color) << k.Text;
    }
}

TEST(Colors, AnythingElseRaisesAConversionError)
{
    // Refused: hex of the wrong length or with non-hex digits or signs, spaces anywhere, other
    // prefixes, and names absent from the table, such as "transparent".
    for (const char* text : {"", "#", "#FFF", "#FFFFFFF", "#FFFFFFFFF", "#GG0000", "# FF0000", " red", "red ",
                             "claRed", "0xFF0000", "$FF0000", "-65536", "transparent", "re d", "#+FFFFF"}) {
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(raised([&] { platform::stringToAlphaColor(t); }),
                  QStringLiteral("EConvertError: '%1' is not a valid colour value").arg(t))
            << text;
        EXPECT_FALSE(platform::tryStringToAlphaColor(t).has_value()) << text;
    }
}

TEST(Colors, NamedColourTableHoldsTheCssNamesOnce)
{
    const auto table = platform::namedColors();
    ASSERT_EQ(table.size(), 148u);
    QSet<QString> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const QString name = QString::fromLatin1(table[i].Name);
        EXPECT_FALSE(seen.contains(name.toLower())) << table[i].Name;
        seen.insert(name.toLower());
        if (i > 0) {
            // Each name must sort strictly below the next ignoring case, which also rules out two
            // names differing only in case.
            EXPECT_LT(QString::compare(QString::fromLatin1(table[i - 1].Name), name, Qt::CaseInsensitive), 0)
                << table[i].Name;
        }
        // Every colour of the table is opaque and converts back from its name in any case.
        EXPECT_EQ(table[i].Color >> 24, 0xFFu) << table[i].Name;
        EXPECT_EQ(platform::namedColor(name.toUpper()), table[i].Color) << table[i].Name;
        // Qt knows the same names (its list may lack the newest): where it does, the colours agree.
        if (QColor::isValidColorName(name)) {
            EXPECT_EQ(QColor::fromString(name).rgba(), table[i].Color) << table[i].Name;
        }
    }
    EXPECT_EQ(platform::namedColor(QStringLiteral("RebeccaPurple")), 0xFF663399u);
    EXPECT_EQ(platform::namedColor(QStringLiteral("grey")), platform::namedColor(QStringLiteral("gray")));
    // namedColor looks up names only, so hex text yields an empty optional rather than a colour.
    EXPECT_FALSE(platform::namedColor(QStringLiteral("#FF0000")).has_value());
}
