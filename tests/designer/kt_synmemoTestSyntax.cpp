/*
 * Tests the code editor's syntax colouring through the codes() digit strings: snippets scanned per
 * syntax, the selection mark, the canvas colour and font each attribute set gives, edits compared
 * with a full scan of the same text, and a syntax change. In the expected strings a digit stands
 * for one character's stored attribute: 1 text, 3 comment, 4 keyword, 5 string.
 */
#include "designer/editor/kt_synmemo.h"
#include "platform/Canvas.h"

#include "tests/designer/kt_synmemoTestSupport.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace synmemotest;

namespace {

// A syntax, the lines given to a new editor, and the codes() string expected for each of those
// lines.
struct SnippetCase
{
    TSyntaxType Syntax;
    QStringList Lines;
    QStringList Codes; // per line: one digit per character
};

TEST(SynMemoSyntax, SnippetsGetTheirCodesPerSyntax)
{
    // "(*) x *)" is all comment: the closer is looked for only after the two opener characters, so
    // the ')' at column 3 does not end it. In C++ "{ }" is plain text, while in Pascal a brace
    // opens a comment.
    const std::vector<SnippetCase> cases = {
        // Keywords are whole words in any letter case.
        {stPascal, {"Begin BEGIN begin"}, {"44444144444144444"}},
        {stPascal, {"beginning break"}, {"111111111111111"}},
        {stPascal, {"x := 1; // c", "end"}, {"111111113333", "444"}},
        {stPascal, {"{ a", "b", "c } x"}, {"333", "3", "33311"}},
        {stPascal, {"(* c *)begin"}, {"333333344444"}},
        // A block comment's closer is looked for after the whole opener.
        {stPascal, {"(*) x *)"}, {"33333333"}},
        {stPascal, {"s := 'it''s';"}, {"1111155555551"}},
        {stPascal, {"'abc", "x"}, {"5555", "1"}},
        {stPascal, {"(* a", "begin"}, {"3333", "33333"}},
        {stPascal, {"x1 := $FF + 12;"}, {"111111111111111"}},
        {stCpp, {"INT x;"}, {"444111"}},
        {stCpp, {"{ }"}, {"111"}},
        {stCpp, {"/* a */ int"}, {"33333331444"}},
        {stCpp, {"/*/ x */"}, {"33333333"}},
        // A quote after a backslash does not end a string.
        {stCpp, {"s = \"a\\\" // b\";"}, {"111155555555551"}},
        {stCpp, {"a; // b"}, {"1113333"}},
        {stJs, {"var s = \"\\\\\"; // c"}, {"444111115555113333"}},
        {stJs, {"function f"}, {"4444444411"}},
        // BasicScript reads ' and rem (as a prefix, so remark too) to the line end, /\ ... /\ as a block.
        {stVB, {"x = 1 ' note"}, {"111111333333"}},
        {stVB, {"a = b // c"}, {"1111111111"}},
        {stVB, {"rem hi", "remark", "Dim x"}, {"333333", "333333", "44411"}},
        {stVB, {"/\\ a /\\ y"}, {"333333311"}},
        {stVB, {"a /* b */"}, {"111111111"}},
        {stVB, {"s = \"it\"\"s\""}, {"11115555555"}},
        {stSQL, {"select -- c", "\"x\" /* y */"}, {"44444413333", "55513333333"}},
        {stSQL, {"a // b"}, {"111111"}},
        {stText, {"begin // x 'y'"}, {"11111111111111"}},
    };
    // Each case gets a fresh editor, so no comment or string left open by one case carries into
    // the next; the trace names the case index and its lines joined by '|'.
    for (size_t i = 0; i < cases.size(); ++i) {
        const SnippetCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.Lines.join(u'|').toStdString());
        TktSyntaxMemo memo;
        memo.SetSyntaxType(c.Syntax);
        memo.SetLines(c.Lines);
        EXPECT_EQ(allCodes(memo), c.Codes);
    }
}

TEST(SynMemoSyntax, SelectionAddsCodeTwoAndOutsideIsText)
{
    TktSyntaxMemo memo;
    memo.SetLines({"begin end"});
    memo.SetPos(1, 1);
    // Two Shift+Right strokes from column 1 select columns 1 and 2 and leave the caret before
    // column 3.
    press(memo, {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier)});
    EXPECT_EQ(memo.GetCharAttr({1, 1}), (TCharAttrs{caKeyword, caSelected}));
    EXPECT_EQ(memo.GetCharAttr({3, 1}), TCharAttrs{caKeyword}) << "the caret side is outside";
    // A column past the line's end and a line past the last one both read as plain text.
    EXPECT_EQ(memo.GetCharAttr({40, 1}), TCharAttrs{caText});
    EXPECT_EQ(memo.GetCharAttr({1, 9}), TCharAttrs{caText});
}

TEST(SynMemoSyntax, SetAttrTakesTheLastStyleOfTheSet)
{
    TktSyntaxMemo memo;
    testsupport::RecordingCanvas canvas;
    struct Case
    {
        TCharAttrs Attrs;
        TAlphaColor Color;
        TFontStyles Style;
    };
    // The empty set draws like caText. Comment with keyword takes the keyword's navy and bold: the
    // style applied last in the set wins.
    const std::vector<Case> cases = {
        {{}, 0xFF000000, {}},
        {{caText}, 0xFF000000, {}},
        {{caComment}, 0xFF008000, {fsItalic}},
        {{caKeyword, caSelected}, 0xFF000080, {fsBold}},
        {{caString}, 0xFF000080, {}},
        {{caComment, caKeyword}, 0xFF000080, {fsBold}},
    };
    // The same canvas is reused, so each case also checks that the default Courier New 13 is set
    // again.
    for (const Case& c : cases) {
        memo.SetAttr(canvas, c.Attrs);
        EXPECT_EQ(canvas.Fill().Color, c.Color);
        EXPECT_EQ(canvas.Font().Style, c.Style);
        EXPECT_EQ(canvas.Font().Family, "Courier New");
        EXPECT_EQ(canvas.Font().Size, 13);
    }

    // The underline in the base font is dropped: a style replaces the styles but keeps the family
    // and size.
    TktFontSettings base;
    base.SetFont({"Liberation Sans", 20, {fsUnderline}});
    memo.SetFontSettings(base);
    memo.SetAttr(canvas, {caKeyword});
    EXPECT_EQ(canvas.Font(), (TCanvasFont{"Liberation Sans", 20, {fsBold}})) << "styles take family and size";
    EXPECT_EQ(canvas.Fill().Color, 0xFF000080u);
}

// Every character's code after an edit equals what a full scan of the resulting text gives.
TEST(SynMemoSyntax, EditsRescanLikeAFullScan)
{
    const QStringList text = {
        "program p;",        "{ brace",         "  comment }",     "var s: string;", "(* block",
        "   still *) begin", "  s := 'a''b';", "  // line",       "end;",           "{ open",
        "x",                 "y }",             "z := 1;",
    };
    struct Edit
    {
        const char* Name;
        QPoint At;
        std::vector<Stroke> Keys;
    };
    const std::vector<Edit> edits = {
        {"typing at the top", {1, 1}, {type("x ")}},
        {"opening a brace at the top", {1, 1}, {type("{")}},
        {"opening a block comment", {1, 4}, {type("(*")}},
        {"closing an open comment early", {3, 2}, {type("}")}},
        {"removing a closer", {11, 3}, {key(Qt::Key_Backspace)}},
        {"typing inside a comment", {3, 5}, {type("begin")}},
        {"return inside a comment", {4, 6}, {key(Qt::Key_Return)}},
        {"deleting the line with the closer", {1, 12}, {key(Qt::Key_Y, Qt::ControlModifier)}},
        {"joining lines", {1, 3}, {key(Qt::Key_Backspace)}},
        {"typing a parenthesis", {1, 9}, {type("(")}},
        {"undo after an opener", {1, 1}, {type("{"), key(Qt::Key_Z, Qt::ControlModifier)}},
        {"opening a string", {3, 7}, {type("'")}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.Name);
        TktSyntaxMemo memo;
        edit(memo, text, e.At, e.Keys);
        TktSyntaxMemo fresh;
        // The fresh editor gets the edited text through SetLines and scans it whole; the ASSERT
        // makes sure both hold the same text before their codes are compared.
        fresh.SetLines(rawLines(memo));
        ASSERT_EQ(rawLines(fresh), rawLines(memo));
        EXPECT_EQ(allCodes(memo), allCodes(fresh));
    }

    // A multi-line replacement through SelText.
    TktSyntaxMemo memo;
    memo.SetLines(text);
    memo.SetPos(1, 2);
    // Inserted before "{ brace", this leaves "(* a", "b *) { c" and "d{ brace", so a new brace
    // comment opens and runs on through the lines that follow.
    memo.SetSelText("(* a\nb *) { c\nd");
    TktSyntaxMemo fresh;
    fresh.SetLines(rawLines(memo));
    EXPECT_EQ(allCodes(memo), allCodes(fresh));
}

TEST(SynMemoSyntax, ChangingTheSyntaxRescans)
{
    TktSyntaxMemo memo;
    // The editor's default syntax already reads "//" as a comment but treats "int" as plain text.
    memo.SetLines({"int x; // c"});
    EXPECT_EQ(codes(memo, 1), "11111113333");
    memo.SetSyntaxType(stCpp);
    EXPECT_EQ(codes(memo, 1), "44411113333");
    // Script language names map to syntax types.
    EXPECT_EQ(ktSyntaxTypeOfLanguage("C++Script"), stCpp);
    EXPECT_EQ(ktSyntaxTypeOfLanguage("JScript"), stJs);
    EXPECT_EQ(ktSyntaxTypeOfLanguage("BasicScript"), stVB);
    EXPECT_EQ(ktSyntaxTypeOfLanguage("PascalScript"), stPascal);
}

} // namespace
