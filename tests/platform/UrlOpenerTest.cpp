/*
 * The table marks http, https (in any letter case) and mailto targets with something after the
 * scheme as openable, and every other entry as not. isOpenableUrl is checked against that table,
 * and openUrl must pass exactly the openable entries, unchanged and in table order, to the hook a
 * ScopedUrlOpenerHook installs. When these hooks nest, the innermost one decides what openUrl
 * returns, and the outer one is back once the inner one goes out of scope.
 */
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

struct UrlCase
{
    const char* Url;
    bool Openable;
};

// An empty string, a bare scheme, a host without a scheme, a leading space or trailing shell text
// each make a target not openable.
const UrlCase kUrlCases[] = {
    {"https://example.org/?a=1&b=2", true},
    {"http://example.org", true},
    {"HTTPS://EXAMPLE.ORG/x", true},
    {"mailto:someone@example.org", true},
    {"", false},
    {"/bin/sh", false},
    {"file:///etc/passwd", false},
    {"javascript:x", false},
    {"ftp://example.org/", false},
    {"@2", false},
    {"#anchor", false},
    {"example.org", false},
    {"http://", false},
    {"mailto:", false},
    {" https://example.org", false},
    {"https://example.org; rm -rf /", false},
};

TEST(UrlOpenerTest, OnlyWebAndMailTargetsAreOpenable)
{
    for (const UrlCase& c : kUrlCases)
        EXPECT_EQ(platform::isOpenableUrl(QString::fromUtf8(c.Url)), c.Openable) << c.Url;
}

TEST(UrlOpenerTest, OpenableTargetsReachTheHookOnceAndUnchanged)
{
    QStringList seen;
    platform::ScopedUrlOpenerHook scoped([&](const QString& url) {
        seen << url;
        return true;
    });
    for (const UrlCase& c : kUrlCases)
        EXPECT_EQ(platform::openUrl(QString::fromUtf8(c.Url)), c.Openable) << c.Url;
    QStringList expected;
    for (const UrlCase& c : kUrlCases)
        if (c.Openable)
            expected << QString::fromUtf8(c.Url);
    // An entry that is not openable never reaches the hook, and each openable entry reaches it
    // exactly once.
    EXPECT_EQ(seen, expected);
}

TEST(UrlOpenerTest, ScopedHookIsPutBackAndFailureIsReported)
{
    int outer = 0;
    platform::ScopedUrlOpenerHook first([&](const QString&) {
        ++outer;
        return true;
    });
    {
        platform::ScopedUrlOpenerHook second([](const QString&) { return false; });
        // The inner hook returns false, so openUrl reports failure even though the URL itself is
        // openable.
        EXPECT_FALSE(platform::openUrl(QStringLiteral("https://example.org")));
    }
    EXPECT_TRUE(platform::openUrl(QStringLiteral("https://example.org")));
    // Only the call made after the inner scope ended reached the outer hook.
    EXPECT_EQ(outer, 1);
}

} // namespace
