/*
 * Checks the BasicScript grammar by parsing source text through the shared test helpers and
 * comparing the outcome with exact expected text. Some tests give a table of bad inputs, each with
 * the message and the line:column position it must produce. The other tests parse valid text and
 * compare a flattened form of the produced tree, written as element(attribute=value children),
 * against a full string. Between them they cover statement separators, line endings, comments and
 * line continuations, and each statement form the grammar turns into intermediate elements.
 */
#include "tests/script/GrammarTestSupport.h"

#include <gtest/gtest.h>

namespace {

using grammartest::Parsed;

// The language defaults to "BasicScript", so tests pass only the text. The parameter lets a caller
// select another syntax through the same helper.
Parsed parseBasic(const QString& text, const QString& language = "BasicScript")
{
    return grammartest::parseIL(text, language);
}

} // namespace

TEST(GrammarBasic, SyntaxErrorsComeBackAsMessageAndPosition)
{
    // Each entry is the input, the message and the position as line:column, both counted from 1.
    // In "a = 1 b = 2" the assignment ends after "1", so the error is at column 7, where "b"
    // starts. A wrong closing word is reported where it starts ("Next" at 3:1), or after "End"
    // when only the second word is wrong ("Sub" at 3:5).
    const grammartest::ErrorCase cases[] = {
        {"a = 1 b = 2", "End of line expected", "1:7"},
        {"If a b = 1", "'THEN' expected", "1:6"},
        {"If a Then\n b = 1\nNext", "'END' expected", "3:1"},
        {"If a Then\n b = 1\nEnd Sub", "'IF' expected", "3:5"},
        {"For i = 1 To 3\n  a = i\nWend", "'NEXT' expected", "3:1"},
        {"For i = 1 3\nNext", "'TO' expected", "1:11"},
        {"While a\n b = 1\nLoop", "'WEND' expected", "3:1"},
        {"Try\n a = 1\nEnd Try", "'FINALLY' or 'CATCH' expected", "3:1"},
        {"Select a\nEnd Select", "'CASE' expected", "1:8"},
        {"Sub P\n  a = 1\nEnd Function", "'SUB' expected", "3:5"},
        {"Function F\nEnd Sub", "'FUNCTION' expected", "2:5"},
        {"a = (1\n", "')' expected", "1:7"},
        // Text that no statement starts with is left after the program.
        {"x = 1\n)", "Syntax error", "2:1"},
        // The comment opener is lower case: "REM" is the reserved word, not a comment.
        {"a = 1\nREM note", "Syntax error", "2:1"},
    };
    grammartest::expectSyntaxErrors("BasicScript", cases);
}

TEST(GrammarBasic, ColonSeparatesStatementsOnOneLine)
{
    // The colon splits one line into two assignments that sit side by side in the same
    // compoundstmt.
    const Parsed r = parseBasic("a = 1 : b = 2\r\n");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    // The whole program is compared here, not just the body, so the trailing types element
    // (decimal:extended) is checked too.
    EXPECT_EQ(r.program.toStdString(), "program(compoundstmt(assignstmt(dsgn(node=a) expr(number=1))"
                                       " assignstmt(dsgn(node=b) expr(number=2))) types(decimal:extended))");
}

TEST(GrammarBasic, ContinuationAndComments)
{
    // A lower-case "rem" opens a line comment. " _" at a line end carries "1 +" on to "2". An
    // apostrophe opens a trailing or indented comment. Text between "/\" markers is dropped,
    // leaving "b = 3".
    const Parsed r = parseBasic("rem heading comment\r\n"
                           "a = 1 + _\r\n"
                           "    2 ' trailing comment\r\n"
                           "  ' indented comment line\r\n"
                           "remark = 5\r\n"
                           "b = /\\ block /\\ 3 rem done\r\n");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    // Only two assignments remain. The "remark = 5" line yields nothing, so a line that starts
    // with lower-case "rem" is taken as a comment even when more letters follow.
    EXPECT_EQ(r.body.toStdString(), "compoundstmt(assignstmt(dsgn(node=a) expr(number=1 op=+ number=2))"
                                    " assignstmt(dsgn(node=b) expr(number=3)))");
}

// A line feed alone ends a line just as carriage return and line feed do: the same text gives the
// same intermediate code, positions included.
TEST(GrammarBasic, LineFeedAndCarriageReturnLineFeedReadAlike)
{
    // The text holds a declaration, a colon-separated line, a trailing comment, a continuation
    // inside a block and an empty line, so each of these meets both line endings.
    const QString text = "Dim a\n"
                         "a = 1 : b = 2 ' note\n"
                         "If a Then\n"
                         "  b = _\n"
                         "    3\n"
                         "\n"
                         "End If\n";
    const Parsed lf = parseBasic(text);
    QString crlfText = text;
    // Every line feed becomes a carriage return and line feed, including the last one. The text is
    // otherwise identical.
    crlfText.replace("\n", "\r\n");
    const Parsed crlf = parseBasic(crlfText);
    ASSERT_TRUE(lf.ok) << lf.errorMsg.toStdString() << " at " << lf.errorPos.toStdString();
    ASSERT_TRUE(crlf.ok) << crlf.errorMsg.toStdString() << " at " << crlf.errorPos.toStdString();
    // The xml output carries positions, so this comparison also shows that a two-character line
    // end does not shift the reported columns or lines.
    EXPECT_EQ(lf.xml.toStdString(), crlf.xml.toStdString());
    // The block If wraps its branch in a compoundstmt. A single-line If puts its statements
    // straight into thenstmt.
    EXPECT_EQ(lf.body,
              "compoundstmt(var(ident=a) assignstmt(dsgn(node=a) expr(number=1))"
              " assignstmt(dsgn(node=b) expr(number=2))"
              " ifstmt(expr(dsgn(node=a)) thenstmt(compoundstmt(assignstmt(dsgn(node=b) expr(number=3))))))");
}

// The wrappers the engine builds around an expression end in "end function" without a line break.
TEST(GrammarBasic, EvaluateWrapperWithoutFinalLineBreakParses)
{
    // The same wrapper is tried with both line endings, and neither ends in a line break after
    // "end function".
    for (const char* text : {"function ktEvaluateFUNC\r\nreturn 1 + 2\r\nend function",
                             "function ktEvaluateFUNC\nreturn 1 + 2\nend function"}) {
        // Labels any failure inside the loop with the input that caused it.
        SCOPED_TRACE(text);
        const Parsed r = parseBasic(text);
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
        // The function element ends with an exit element after its body.
        EXPECT_EQ(r.body.toStdString(), "compoundstmt(function(name=ktEvaluateFUNC"
                                        " compoundstmt(return(expr(number=1 op=+ number=2))) exit))");
    }
}

TEST(GrammarBasic, Statements)
{
    // The input packs one statement of each kind into a single program. A doubled quote inside a
    // string stands for one quote, a backslash is integer division, and "0x10" is a hexadecimal
    // literal.
    const Parsed r = parseBasic("Dim a[5] As Integer = 1, b\n"
                           "Sub P(ByRef x, ByVal y As String)\n"
                           "  x = y & \"!\"\"\"\n"
                           "End Sub\n"
                           "Function F(q) As Decimal\n"
                           "  Return q \\ 2 Mod 3\n"
                           "End Function\n"
                           "If a > 1 Then b = 1 : c = 2\n"
                           "If a Then\n"
                           "  b = 1\n"
                           "ElseIf c Then\n"
                           "  b = 2\n"
                           "Else\n"
                           "  b = 3\n"
                           "End If\n"
                           "Select Case a\n"
                           "Case 1, 2: b = 1\n"
                           "Case Else: b = 0\n"
                           "End Select\n"
                           "Do\n"
                           "  a += 1\n"
                           "Loop While a < 10\n"
                           "Do\n"
                           "  a *= 2\n"
                           "Loop Until a >= 0x10\n"
                           "While a <> 0\n"
                           "  a -= 1\n"
                           "Wend\n"
                           "For i = 1 To 10 Step 2\n"
                           "  s = s + i\n"
                           "Next\n"
                           "Try\n"
                           "  x = 1\n"
                           "Catch\n"
                           "  x = 2\n"
                           "End Try\n"
                           "With o\n"
                           "  Foo = Not Bar And Baz Or Qux Xor 1\n"
                           "End With\n"
                           "Set o = New TObject\n"
                           "a++ : Exit\n"
                           "h = AddressOf P\n");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    // Entries follow the input's order. "Loop While" gives a repeatstmt with an empty inverse
    // attribute, while "Loop Until" gives none. "+=" and "++" become a modificator attribute.
    // ByRef wraps its parameter in varparams. ElseIf nests an ifstmt inside elsestmt. "Case Else"
    // adds its body as the last child of casestmt, with no caseselector. Hexadecimal numbers are
    // written with a "$" prefix.
    const QStringList expected = {
        "var(ident=a array(dim(expr(number=5))) type=Integer init(expr(number=1))) var(ident=b)",
        // A procedure's body is followed by an exit element.
        "procedure(name=P parameters(varparams var(ident=x) var(ident=y type=String))"
        " compoundstmt(assignstmt(dsgn(node=x) expr(dsgn(node=y) op=strcat string='!\"'))) exit)",
        "function(name=F parameters(var(ident=q)) type=Decimal"
        " compoundstmt(return(expr(dsgn(node=q) op=div number=2 op=mod number=3))) exit)",
        "ifstmt(expr(dsgn(node=a) op=> number=1)"
        " thenstmt(assignstmt(dsgn(node=b) expr(number=1)) assignstmt(dsgn(node=c) expr(number=2))))",
        "ifstmt(expr(dsgn(node=a)) thenstmt(compoundstmt(assignstmt(dsgn(node=b) expr(number=1))))"
        " elsestmt(ifstmt(expr(dsgn(node=c)) thenstmt(compoundstmt(assignstmt(dsgn(node=b) expr(number=2))))"
        " elsestmt(compoundstmt(assignstmt(dsgn(node=b) expr(number=3)))))))",
        "casestmt(expr(dsgn(node=a)) caseselector(set(expr(number=1) expr(number=2))"
        " compoundstmt(assignstmt(dsgn(node=b) expr(number=1)))) compoundstmt(assignstmt(dsgn(node=b) "
        "expr(number=0))))",
        "repeatstmt(compoundstmt(assignstmt(dsgn(node=a) modificator=+ expr(number=1)))"
        " expr(dsgn(node=a) op=< number=10) inverse=)",
        "repeatstmt(compoundstmt(assignstmt(dsgn(node=a) modificator=* expr(number=2)))"
        " expr(dsgn(node=a) op=>= number=$10))",
        "whilestmt(expr(dsgn(node=a) op=<> number=0) compoundstmt(assignstmt(dsgn(node=a) modificator=- "
        "expr(number=1))))",
        "vbforstmt(ident=i expr(number=1) expr(number=10) expr(number=2)"
        " compoundstmt(assignstmt(dsgn(node=s) expr(dsgn(node=s) op=+ dsgn(node=i)))))",
        "trystmt(compoundstmt(assignstmt(dsgn(node=x) expr(number=1)))"
        " exceptstmt(compoundstmt(assignstmt(dsgn(node=x) expr(number=2)))))",
        "with(dsgn(node=o) compoundstmt(assignstmt(dsgn(node=Foo)"
        " expr(op=not dsgn(node=Bar) op=and dsgn(node=Baz) op=or dsgn(node=Qux) op=xor number=1))))",
        // "Set" adds nothing: the statement is the plain assignment.
        "assignstmt(dsgn(node=o) expr(new(dsgn(node=TObject))))",
        "callstmt(dsgn(node=a) modificator=+) exit",
        "assignstmt(dsgn(node=h) expr(dsgn(addr=AddressOf node=P)))",
    };
    // The entries are joined with single spaces and wrapped in the outer compoundstmt, so spacing
    // must match exactly.
    EXPECT_EQ(r.body.toStdString(), ("compoundstmt(" + expected.join(' ') + ")").toStdString());
}

// As in PascalScript: the list end recorded by an empty parameter list stays pending and wins.
TEST(GrammarBasic, EmptyParameterListLeavesAPendingListEnd)
{
    const grammartest::ErrorCase cases[] = {
        {"Sub P()\n  x = \nEnd Sub", "Identifier expected", "1:7"},
    };
    grammartest::expectSyntaxErrors("BasicScript", cases);
    // The same empty list parses when the body is complete, and the call "P()" with empty
    // parentheses parses as well.
    const Parsed r = parseBasic("Sub P()\n  x = 1\nEnd Sub\nP()\n");
    EXPECT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
}
