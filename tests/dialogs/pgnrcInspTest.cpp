/*
 * Tests the property inspector's description table: its raw XML framing, its 271 distinct keys
 * that all begin with "prop", 22 of them tied to one class by a dot, and that every key has a real
 * description. It also checks that after start-up these descriptions sit in the shared store
 * beside the designer texts, and that class-specific keys keep their own texts.
 */
#include "dialogs/pgnDialogsInit.h"
#include "dialogs/pgnrcInsp.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>

namespace {

TEST(InspectorTable, HoldsTwoHundredSeventyOneDescriptionsInTheFormOfAStringTable)
{
    const QByteArray text = pgnrcInspTable();
    // Unlike the designer table, this one declares code page 932.
    EXPECT_TRUE(text.startsWith(R"(<?xml version="1.1" encoding="utf-8"?><Resources CodePage="932"><StrRes Name=")"));
    // The table ends with a single space after the root tag, which the check requires.
    EXPECT_TRUE(text.endsWith("\"/></Resources> "));
    EXPECT_FALSE(text.contains('\n'));
    // Only a blank between a closed row and the next row is ruled out; the trailing space after
    // the root is allowed.
    EXPECT_FALSE(text.contains("/> <"));

    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TpgnXMLDocument doc;
    doc.LoadFromStream(buffer);
    QStringList keys;
    int specific = 0;
    for (int i = 0; i < doc.Root()->Count(); ++i) {
        const QString key = doc.Root()->Items(i)->GetProp(QStringLiteral("Name"));
        keys << key;
        EXPECT_TRUE(key.startsWith("prop")) << key.toStdString();
        // A dot marks a description tied to one class, as in propActive.TpgnHighlight; 22 rows
        // have one.
        specific += key.contains(u'.');
    }
    EXPECT_EQ(keys.size(), 271);
    EXPECT_EQ(specific, 22);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 271);
    EXPECT_EQ(keys.first(), "propActive");
    // These keys must be present with exactly this spelling.
    for (const char* odd : {"propHightQuality", "propShowClildIfDrillDown", "propWidth.TpgnFrameLine"})
        EXPECT_TRUE(keys.contains(odd)) << odd;

    TpgnResources store;
    store.AddXML(text);
    EXPECT_EQ(store.Count(), 271);
    EXPECT_EQ(store.CP(), 932u);
    for (const QString& key : keys) {
        const QString description = store.Get(key);
        // Each key must resolve to a real description rather than fall back to the key itself, and
        // no description may contain '&' or '#'.
        EXPECT_NE(description, key);
        EXPECT_FALSE(description.contains(u'&') || description.contains(u'#')) << key.toStdString();
    }
}

TEST(InspectorTable, StartUpAddsTheQuotedDescriptions)
{
    pgnDialogsInitialize();
    const std::pair<const char*, const char*> cases[] = {
        {"propActive", "Specifies whether or not a dataset is open"},
        {"propActive.TpgnHighlight", "Specifies whether or not a highlight is active"},
        {"propCondition.TpgnHighlight", "Expression string. If this expression is True, the highlight will be active"},
        {"propAutoSize.TpgnPictureView", "Determines whether the picture should handle its size automatically"},
        {"propAllowExpressions", "Determines whether the text object may contain expressions inside the text"},
        {"propKind.TpgnFormat", "The kind of formatting"},
        {"propPrintChildIfInvisible", "Determines whether the child band will be printed if its parent band is invisible"},
        {"propNoSuchThing", "propNoSuchThing"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(pgnResources().Get(key), text) << key;
    // A class-specific key must give its own text, not the general description of the same
    // property.
    EXPECT_NE(pgnResources().Get("propColor.TpgnHighlight"), pgnResources().Get("propColor"));
    // The designer table is still there.
    EXPECT_EQ(pgnResources().Get("prInvProp"), "Invalid property value");
}

} // namespace
