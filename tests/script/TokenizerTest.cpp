#include "rtl/Exception.h"
#include "script/kt_iparser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

enum TokenizerSyntax
{
    Pascal,
    Cpp,
    Basic
};

// The tokenizer switches of the built-in syntaxes.
void configure(TktParser& p, TokenizerSyntax syntax)
{
    p.Clear();
    switch (syntax) {
    case Pascal:
        p.SetCommentLine1(QStringLiteral("//"));
        p.SetCommentBlock1(QStringLiteral("{,}"));
        p.SetCommentBlock2(QStringLiteral("(*,*)"));
        break;
    case Cpp:
        p.SetCommentBlock1(QStringLiteral("/*,*/"));
        p.SetCommentBlock2(QStringLiteral("/*,*/"));
        p.SetStringQuotes(QStringLiteral("\""));
        p.SetHexSequence(QStringLiteral("0x"));
        p.SetSpecStrChar(true);
        p.SetCaseSensitive(true);
        break;
    case Basic:
        p.SetCommentLine1(QStringLiteral("'"));
        p.SetCommentLine2(QStringLiteral("rem"));
        p.SetCommentBlock1(QStringLiteral("/\\,/\\"));
        p.SetCommentBlock2(QStringLiteral("/\\,/\\"));
        p.SetStringQuotes(QStringLiteral("\""));
        p.SetHexSequence(QStringLiteral("0x"));
        p.SetSkipEOL(false);
        p.SetSkipChar(QStringLiteral("_"));
        break;
    }
}

struct TokenCase
{
    TokenizerSyntax syntax;
    const char* text;
    const char* token; // expected token text (UTF-8)
    int position;      // expected position after reading
};

void runTable(const std::vector<TokenCase>& cases, const std::function<QString(TktParser&)>& read)
{
    for (const TokenCase& c : cases) {
        TktParser p;
        configure(p, c.syntax);
        p.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(read(p), QString::fromUtf8(c.token)) << c.text;
        EXPECT_EQ(p.Position(), c.position) << c.text;
    }
}

} // namespace

TEST(Tokenizer, Numbers)
{
    runTable(
        {
            {Pascal, "$1F", "$1F", 4},
            {Cpp, "0x1F;", "$1F", 5},
            {Basic, "0x1f", "$1f", 5},
            {Pascal, "1..5", "1", 2}, // a range: the points stay
            {Pascal, "  1.5e-3+", "1.5e-3", 9},
            {Pascal, "1.5E+10", "1.5E+10", 8},
            {Pascal, "2e5", "2e5", 4},
            {Pascal, "1.5e", "1.5", 4}, // an incomplete scale factor is not taken
            {Pascal, "1.x", "1", 2},
            {Pascal, "12abc", "12", 3},
            {Pascal, "$G", "", 1},
            {Pascal, "x", "", 1},
            {Cpp, "/* c */ 7", "7", 10},
        },
        [](TktParser& p) { return p.GetNumber(); });
}

TEST(Tokenizer, Strings)
{
    runTable(
        {
            {Pascal, "'it''s'", "'it's'", 8},
            {Pascal, "'a'#13#10'b'", "'a\r\nb'", 13},
            {Pascal, "#$41#66'c'", "'ABc'", 11},
            {Pascal, "''", "''", 3},
            {Pascal, "'abc", "", 1},         // not closed before the end
            {Pascal, "'ab\r\nc'", "", 1},    // not closed before the end of its line
            {Pascal, "'ab' 'c'", "'ab'", 5}, // pieces join only without blanks between
            {Pascal, "'a'#", "'a'", 4},      // a failing piece after the first one stays unread
            {Pascal, "'tab\there'", "'tab\there'", 11},
            {Cpp, R"("a\"b\x41\n\\")", "'a\"bA\n\\'", 15},
            {Cpp, R"("it\'s\t")",
             "'it's"
             "t'",
             10},
            {Cpp, R"("\x")", "''", 5},
            {Cpp, R"("a""b")", "'ab'", 7}, // backslash escapes: a doubled quote is two pieces
            {Cpp, "\"x\"#0x41", "'xA'", 9},
            {Basic, R"("say ""hi""")", "'say \"hi\"'", 13},
        },
        [](TktParser& p) { return p.GetString(); });
}

TEST(Tokenizer, MalformedCharacterCodeRaises)
{
    TktParser p;
    configure(p, Pascal);
    p.SetText(QStringLiteral("#99999999999"));
    EXPECT_THROW(p.GetString(), rtl::EConvertError);
    p.SetText(QStringLiteral("#1114112"));
    EXPECT_THROW(p.GetString(), rtl::EConvertError);
    p.SetText(QStringLiteral("#128512"));
    EXPECT_EQ(p.GetString(), u'\'' + QString::fromUtf8("\xF0\x9F\x98\x80") + u'\'');
}

TEST(Tokenizer, IdentifiersKeywordsAndCharacters)
{
    TktParser p;
    configure(p, Pascal);
    p.AddKeyword(QStringLiteral("begin"));
    p.SetText(QStringLiteral("BEGIN _a1 9x :="));
    EXPECT_EQ(p.GetIdent(), QString()); // a keyword is no identifier
    p.SetPosition(1);
    EXPECT_EQ(p.GetWord(), QStringLiteral("BEGIN"));
    EXPECT_EQ(p.GetIdent(), QStringLiteral("_a1"));
    EXPECT_EQ(p.GetIdent(), QString()); // a digit starts no identifier
    EXPECT_EQ(p.GetNumber(), QStringLiteral("9"));
    EXPECT_EQ(p.GetChar(), QString()); // 'x' is no punctuation
    EXPECT_EQ(p.GetWord(), QStringLiteral("x"));
    EXPECT_EQ(p.GetChar(), QString()); // GetChar does not skip blanks
    p.SkipSpaces();
    EXPECT_EQ(p.GetChar(), QStringLiteral(":"));
    EXPECT_EQ(p.GetChar(), QStringLiteral("="));

    TktParser c;
    configure(c, Cpp);
    c.AddKeyword(QStringLiteral("if"));
    c.SetText(QStringLiteral("IF if"));
    EXPECT_EQ(c.GetIdent(), QStringLiteral("IF"));
    EXPECT_EQ(c.GetIdent(), QString());

    TktParser u;
    configure(u, Pascal);
    u.SetText(QString::fromUtf8("\xC3\xA9t\xC3\xA9 _"));
    EXPECT_EQ(u.GetIdent(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    u.SkipSpaces();
    EXPECT_EQ(u.GetChar(), QStringLiteral("_"));
}

TEST(Tokenizer, CommentsAndUnclosedBlock)
{
    TktParser p;
    configure(p, Pascal);
    p.SetText(QStringLiteral("// line\r\n{ block } (* other *) x { never closed"));
    EXPECT_EQ(p.GetWord(), QStringLiteral("x"));
    EXPECT_EQ(p.GetWord(), QString());
    EXPECT_EQ(p.Position(), p.Size() + 1);
}

TEST(Tokenizer, SignificantLineEnds)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> steps; // "word", or "EOL" / "noEOL"
    };
    const std::vector<Case> cases = {
        // A comment after a statement keeps the statement's line end.
        {"a ' c\r\nb", {"a", "EOL", "b", "EOL"}},
        {"a ' c\nb", {"a", "EOL", "b", "EOL"}},
        // A comment in the first column vanishes with its line end, an indented one leaves it.
        {"a\r\n' c\r\nb", {"a", "EOL", "noEOL", "b"}},
        {"a\n' c\nb", {"a", "EOL", "noEOL", "b"}},
        {"a\r\n  ' c\r\nb", {"a", "EOL", "EOL", "b"}},
        // A line feed alone ends a line; so does the end of the text.
        {"a\nb", {"a", "EOL", "b", "EOL"}},
        {"a\r\n\r\n\nb", {"a", "EOL", "b"}},
        // The continuation character joins lines, and vanishes where a token would begin.
        {"a _\r\nb", {"a", "noEOL", "b"}},
        {"a _ ' c\nb", {"a", "noEOL", "b"}},
        {"_x", {"x"}},
        // The comment openers compare as written: "rem" in lower case only.
        {"remark\nb", {"noEOL", "b"}},
        {"Rem x", {"Rem", "x"}},
        {"a /\\ b \r\n c /\\ d", {"a", "d"}},
    };
    for (const Case& c : cases) {
        TktParser p;
        configure(p, Basic);
        p.SetText(QString::fromUtf8(c.text));
        for (const char* step : c.steps) {
            const QString s = QString::fromUtf8(step);
            if (s == u"EOL")
                EXPECT_TRUE(p.GetEOL()) << c.text << " at " << p.Position();
            else if (s == u"noEOL")
                EXPECT_FALSE(p.GetEOL()) << c.text << " at " << p.Position();
            else
                EXPECT_EQ(p.GetWord(), s) << c.text;
        }
    }

    // With skipped line ends nothing is a line end but the end of the text.
    TktParser p;
    configure(p, Pascal);
    p.SetText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(p.GetWord(), QStringLiteral("a"));
    EXPECT_FALSE(p.GetEOL());
    EXPECT_EQ(p.GetWord(), QStringLiteral("b"));
}

TEST(Tokenizer, ReportDataReference)
{
    TktParser p;
    p.SetText(QStringLiteral("Cust.\"Na>me\"> x"));
    EXPECT_EQ(p.GetPGString(), QStringLiteral("Cust.\"Na>me\""));
    EXPECT_EQ(p.GetChar(), QStringLiteral(">"));

    p.SetText(QStringLiteral("A['x]'] <b>> y"));
    EXPECT_EQ(p.GetPGString(), QStringLiteral("A['x]'] <b>"));
    EXPECT_EQ(p.GetChar(), QStringLiteral(">"));

    p.SetText(QStringLiteral("no end"));
    EXPECT_EQ(p.GetPGString(), QStringLiteral("no end"));
    p.SetText(QStringLiteral(">"));
    EXPECT_EQ(p.GetPGString(), QString());
}

TEST(Tokenizer, Positions)
{
    TktParser p;
    p.SetText(QStringLiteral("ab\r\ncd\nef"));
    EXPECT_EQ(p.GetXYPosition(), QStringLiteral("1:1"));
    EXPECT_EQ(p.XYPositionOf(4), QStringLiteral("1:4")); // a line feed belongs to the line it ends
    EXPECT_EQ(p.XYPositionOf(5), QStringLiteral("2:1"));
    EXPECT_EQ(p.XYPositionOf(8), QStringLiteral("3:1"));
    EXPECT_EQ(p.XYPositionOf(10), QStringLiteral("3:3"));
    EXPECT_EQ(p.GetPlainPosition(QPoint(2, 2)), 6);
    EXPECT_EQ(p.GetPlainPosition(QPoint(1, 4)), -1);
    p.SetText(QString());
    EXPECT_EQ(p.GetXYPosition(), QStringLiteral("1:1"));
}
