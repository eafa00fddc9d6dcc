#include "rtl/CodePage.h"

#include "tests/support/Raised.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

TEST(CodePage, TextToBytesOfEachPage)
{
    const struct {
        int page;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {437, QStringLiteral("A\u00e9\u2591\u00df"), hex("4182b0e1")},
        {874, QStringLiteral("\u0e01\u20ac"), hex("a180")},
        {932, QStringLiteral("a\u3042\u65e5\uff71"), hex("6182a093fab1")},
        {936, QStringLiteral("\u4e2d\u6587"), hex("d6d0cec4")},
        {949, QStringLiteral("\ud55c"), hex("c7d1")},
        {950, QStringLiteral("\u4e2d"), hex("a4a4")},
        {1200, QStringLiteral("A\u20ac"), hex("4100ac20")},
        {1201, QStringLiteral("A\u20ac"), hex("004120ac")},
        {1250, QStringLiteral("\u0141\u017a"), hex("a39f")},
        {1251, QStringLiteral("\u0438\u0416"), hex("e8c6")},
        {1256, QStringLiteral("\u0639"), hex("da")},
        {20127, QStringLiteral("Az~"), hex("417a7e")},
        {28591, QStringLiteral("\u00ff"), hex("ff")},
        {28592, QStringLiteral("\u0141"), hex("a3")},
        {28595, QStringLiteral("\u0416"), hex("b6")},
        {28597, QStringLiteral("\u03a9"), hex("d9")},
        {28605, QStringLiteral("\u20ac"), hex("a4")},
        {28606, QStringLiteral("\u0218"), hex("aa")},
        {65001, QStringLiteral("\u00e9\u20ac\U0001F600"), hex("c3a9e282acf09f9880")},
        // 0 and 1252 are the 8-bit page, with its undefined bytes kept.
        {0, QStringLiteral("\u20ac\u0081"), hex("8081")},
        {1252, QStringLiteral("\u00e8"), hex("e8")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::stringToCodePage(c.text, c.page).toHex(), c.bytes.toHex()) << c.page;
        EXPECT_EQ(rtl::codePageToString(c.bytes, c.page), c.text) << c.page;
    }
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
    const struct {
        int page;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {437, QStringLiteral("a\u4e2db"), "a?b"},
        {1251, QStringLiteral("\u00e8x"), "?x"},
        {20127, QStringLiteral("\u00e9"), "?"},
        // A character outside the basic plane is one '?', not two.
        {1250, QStringLiteral("<\U0001F600>"), "<?>"},
        // A lone surrogate has no encoding anywhere.
        {65001, QString(QChar(0xD800)) + u'x', "?x"},
        {1201, QString(QChar(0xDC00)), QByteArray("\0?", 2)},
        {1200, QString(QChar(0xDC00)), QByteArray("?\0", 2)},
        {1252, QStringLiteral("\u4e2d"), "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::stringToCodePage(c.text, c.page).toHex(), c.bytes.toHex()) << c.page;
}

TEST(CodePage, UndefinedBytesReadAsQuestionMarks)
{
    // 0x81 alone is a lead byte cut off at the end in 932; 0xFF never occurs in UTF-8; ASCII ends at 0x7F.
    EXPECT_EQ(rtl::codePageToString(hex("4181"), 932), QStringLiteral("A?"));
    EXPECT_EQ(rtl::codePageToString(hex("41ff42"), 65001), QStringLiteral("A?B"));
    EXPECT_EQ(rtl::codePageToString(hex("80"), 20127), QStringLiteral("?"));
    // An odd byte at the end of UTF-16 is a cut-off unit.
    EXPECT_EQ(rtl::codePageToString(hex("410042"), 1200), QStringLiteral("A?"));
}

TEST(CodePage, UnknownNumbersRaise)
{
    for (int page : {1, 850, 1253, 28602, 65000, -1}) {
        EXPECT_FALSE(rtl::isKnownCodePage(page)) << page;
        EXPECT_EQ(testsupport::raised([page] { rtl::stringToCodePage(u"a", page); }),
                  QStringLiteral("EEncodingError: Invalid code page"))
            << page;
        EXPECT_EQ(testsupport::raised([page] { rtl::codePageToString("a", page); }),
                  QStringLiteral("EEncodingError: Invalid code page"))
            << page;
        // Even for an empty text: the number is what is wrong.
        EXPECT_EQ(testsupport::raised([page] { rtl::stringToCodePage(u"", page); }),
                  QStringLiteral("EEncodingError: Invalid code page"))
            << page;
    }
    for (int page : {0, 437, 1252, 28591, 28606, 65001})
        EXPECT_TRUE(rtl::isKnownCodePage(page)) << page;
    EXPECT_EQ(rtl::codePageName(1201), QStringLiteral("UTF-16BE"));
    EXPECT_EQ(rtl::codePageName(1252), QString());
}

TEST(CodePage, LongTextsConvertWhole)
{
    // More output than input bytes, so the buffer has to grow.
    const QString text = QString(QStringLiteral("\u20ac\u4e2d")).repeated(5000);
    const QByteArray utf8 = rtl::stringToCodePage(text, 65001);
    EXPECT_EQ(utf8.size(), 30000);
    EXPECT_EQ(rtl::codePageToString(utf8, 65001), text);
    const QByteArray gbk = rtl::stringToCodePage(text, 936);
    EXPECT_EQ(gbk.size(), 15000); // the euro is 0x80 in 936, the ideograph two bytes
    EXPECT_EQ(rtl::codePageToString(gbk, 936), text);
}
