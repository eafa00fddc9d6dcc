// Code templates: empty scripts, adding, listing and locating event handlers in the four
// script languages.

#include "designer/window/pgnCodeUtils.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Wraps a literal list so each test starts from a known script text, one entry per line.
rtl::StringList codeLines(const QStringList& L)
{
    return rtl::StringList(L);
}

// Copies the lines back through Count and Strings so results can be compared with QStringList
// literals and printed when an expectation fails.
QStringList toList(const rtl::StringList& L)
{
    QStringList result;
    for (int i = 0; i < L.Count(); ++i)
        result << L.Strings(i);
    return result;
}

class CodeUtils : public ::testing::Test
{
protected:
    // pgnAddCodeRes runs before every test, so each case starts after the same setup call whatever
    // order the tests run in.
    void SetUp() override { pgnAddCodeRes(); }
};

} // namespace

TEST_F(CodeUtils, EmptyScriptOfEachLanguage)
{
    // Each case starts from a script holding "old", so an empty expectation shows the old text was
    // removed. BasicScript, JScript and an unknown language all end with no lines at all.
    const struct
    {
        const char* language;
        QStringList code;
    } cases[] = {
        {"PascalScript", {"begin", "", "end."}},
        {"C++Script", {"{", "", "}"}},
        {"BasicScript", {}},
        {"JScript", {}},
        {"NoSuchScript", {}},
    };
    for (const auto& c : cases) {
        rtl::StringList code = codeLines({"old"});
        pgnEmptyCode(code, QString::fromLatin1(c.language));
        EXPECT_EQ(toList(code), c.code) << c.language;
    }
}

TEST_F(CodeUtils, AddingAHandlerToTheEmptyPascalScript)
{
    rtl::StringList code;
    pgnEmptyCode(code, QStringLiteral("PascalScript"));
    EXPECT_EQ(pgnAddEvent(code, QStringLiteral("PascalScript"), QStringLiteral("TpgnNotifyEvent"),
                          QStringLiteral("Memo1OnBeforePrint")),
              3);
    EXPECT_EQ(toList(code), (QStringList{"procedure Memo1OnBeforePrint(Sender: TpgnComponent);", "begin", "", "end;", "",
                                         "begin", "", "end."}));
    EXPECT_EQ(pgnLocateEventHandler(code, QStringLiteral("PascalScript"), QStringLiteral("memo1onbeforeprint")), 0);
    rtl::StringList found;
    pgnGetEventHandlersList(code, QStringLiteral("PascalScript"), QStringLiteral("TpgnNotifyEvent"), found);
    EXPECT_EQ(toList(found), QStringList{"Memo1OnBeforePrint"});
    // The same list is reused. Asking for a different event type must leave it empty, so each call
    // replaces the earlier result and only handlers matching the event's parameters are listed.
    pgnGetEventHandlersList(code, QStringLiteral("PascalScript"), QStringLiteral("TpgnKeyEvent"), found);
    EXPECT_TRUE(toList(found).isEmpty());
}

TEST_F(CodeUtils, ByReferenceMarksSurviveTheTextStore)
{
    rtl::StringList code = codeLines({"{", "", "}"});
    EXPECT_EQ(pgnAddEvent(code, QStringLiteral("C++Script"), QStringLiteral("TpgnCloseQueryEvent"),
                          QStringLiteral("Form1OnCloseQuery")),
              3);
    // The "&" before CanClose must come back unchanged from the stored text.
    EXPECT_EQ(code.Strings(0), QStringLiteral("void Form1OnCloseQuery(TpgnComponent Sender, bool &CanClose)"));
    rtl::StringList js = codeLines({"var a;"});
    EXPECT_EQ(pgnAddEvent(js, QStringLiteral("JScript"), QStringLiteral("TpgnKeyPressEvent"), QStringLiteral("K")), 3);
    EXPECT_EQ(js.Strings(0), QStringLiteral("function K(Sender, &Key)"));
    EXPECT_EQ(js.Strings(5), QStringLiteral("var a;")) << "before the last line";
}

TEST_F(CodeUtils, EmptyBasicScriptHasNoMainBlock)
{
    rtl::StringList code;
    // An empty BasicScript has no main block to insert before, so the call fails with -1 and adds
    // nothing.
    EXPECT_EQ(pgnAddEvent(code, QStringLiteral("BasicScript"), QStringLiteral("TpgnNotifyEvent"), QStringLiteral("X")), -1);
    EXPECT_EQ(code.Count(), 0);
}

TEST_F(CodeUtils, CommentsBracesAndBlanksDecideWhatIsListedAndLocated)
{
    const rtl::StringList pascal = codeLines({
        "{",                                                  // 0
        "procedure Hidden(Sender: TpgnComponent);",           // 1
        "}",                                                  // 2
        "procedure  TwoBlanks(Sender: TpgnComponent);",       // 3
        "procedure Shown(Sender: TpgnComponent);",            // 4
        "procedure Commented(Sender: TpgnComponent); { x }", // 5
        "begin",                                              // 6
        "  begin",                                            // 7
        "  end;",                                             // 8
        "end.",                                               // 9
    });
    rtl::StringList found;
    pgnGetEventHandlersList(pascal, QStringLiteral("PascalScript"), QStringLiteral("TpgnNotifyEvent"), found);
    // "Hidden" sits inside a braces comment and "Commented" ends with one, so neither is listed.
    // The double blank in "TwoBlanks" still lets it be listed.
    EXPECT_EQ(toList(found), (QStringList{"TwoBlanks", "Shown"}));
    EXPECT_EQ(pgnLocateEventHandler(pascal, QStringLiteral("PascalScript"), QStringLiteral("Hidden")), -1);
    // A listed handler need not be locatable: the double blank after "procedure" makes the lookup
    // miss it.
    EXPECT_EQ(pgnLocateEventHandler(pascal, QStringLiteral("PascalScript"), QStringLiteral("TwoBlanks")), -1);
    EXPECT_EQ(pgnLocateEventHandler(pascal, QStringLiteral("PascalScript"), QStringLiteral("Shown")), 4);
    EXPECT_EQ(pgnLocateMainProc(pascal, QStringLiteral("PascalScript")), 6) << "the outer begin";

    const rtl::StringList cpp = codeLines({"void SameLine(TpgnComponent Sender) {", "}", "void NextLine(TpgnComponent Sender)",
                                       "{", "}", "{", "", "}"});
    pgnGetEventHandlersList(cpp, QStringLiteral("C++Script"), QStringLiteral("TpgnNotifyEvent"), found);
    // Only a handler whose opening brace stands alone on the next line is listed; "SameLine" with
    // its brace on the declaration line is not.
    EXPECT_EQ(toList(found), QStringList{"NextLine"});
}
