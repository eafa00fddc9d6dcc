/*
 * Checks a registry of languages keyed by name without regard to case, and the table of engine
 * messages that its lookup errors are built from. Registering a name again replaces the content
 * and the spelling but keeps the name's place in the list. Names starting with @ can be looked up
 * but are not listed. Message texts can be replaced by key and then reset.
 */
#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "script/kt_iconst.h"
#include "script/kt_itools.h"

#include <gtest/gtest.h>

TEST(LanguageRegistry, ReRegisteredNameKeepsItsPlace)
{
    ktRegisterLanguage(QStringLiteral("RegTestOne"), QStringLiteral("<one/>"));
    ktRegisterLanguage(QStringLiteral("RegTestTwo"), QStringLiteral("<two/>"));
    // Same name as RegTestOne in other case, so RegTestOne is overwritten rather than added;
    // RegTestTwo must still follow it.
    ktRegisterLanguage(QStringLiteral("REGTESTONE"), QStringLiteral("<one again/>"));

    QStringList names;
    ktGetLanguageList(names);
    const qsizetype one = names.indexOf(QStringLiteral("REGTESTONE"));
    ASSERT_GE(one, 0);
    EXPECT_EQ(names.indexOf(QStringLiteral("RegTestTwo")), one + 1);
    EXPECT_FALSE(names.contains(QStringLiteral("RegTestOne")));
    EXPECT_EQ(ktGetLanguage(QStringLiteral("regtestone")), QStringLiteral("<one again/>"));

    rtl::StringList list;
    // The stale entry shows that filling the list replaces its contents instead of appending.
    list.Add(QStringLiteral("stale"));
    ktGetLanguageList(list);
    EXPECT_EQ(list.toQStringList(), names);
}

TEST(LanguageRegistry, AtNamesAreFoundButNotListed)
{
    ktRegisterLanguage(QStringLiteral("@RegTestHidden"), QStringLiteral("<hidden/>"));
    EXPECT_EQ(ktGetLanguage(QStringLiteral("@regtesthidden")), QStringLiteral("<hidden/>"));
    QStringList names;
    ktGetLanguageList(names);
    EXPECT_FALSE(names.contains(QStringLiteral("@RegTestHidden")));
}

TEST(LanguageRegistry, UnknownNameRaises)
{
    try {
        ktGetLanguage(QStringLiteral("Nope"));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 'Nope' not found"));
    }
}

TEST(EngineMessages, TableHasTheKeysAndCanBeReplaced)
{
    const QStringList keys = ktMessageKeys();
    ASSERT_EQ(keys.size(), ktMessageCount);
    EXPECT_EQ(keys.first(), QStringLiteral("SLangNotFound"));
    EXPECT_EQ(keys[SEventError], QStringLiteral("SEventError"));
    EXPECT_EQ(ktMessage(SStringError), QStringLiteral("Strings doesn't have properties or methods"));
    EXPECT_EQ(ktMessage(SSyntaxError), QStringLiteral("Syntax error"));

    // Message keys also match regardless of case; an unknown key is rejected with false.
    EXPECT_TRUE(ktSetMessage(QStringLiteral("slangnotfound"), QStringLiteral("Sprache '%s' fehlt")));
    EXPECT_FALSE(ktSetMessage(QStringLiteral("NoSuchKey"), QStringLiteral("x")));
    try {
        ktGetLanguage(QStringLiteral("Nope"));
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sprache 'Nope' fehlt"));
    }
    // Resetting restores the built-in texts, so later tests see the English message again.
    ktResetMessages();
    EXPECT_EQ(ktMessage(SLangNotFound), QStringLiteral("Language '%s' not found"));
}
