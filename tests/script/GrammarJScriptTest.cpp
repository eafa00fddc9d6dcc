/*
 * Checks that the JScript grammar turns script text into intermediate code and that malformed text
 * reports a message and a line:column position. Successful parses go through grammartest::parseIL,
 * which flattens the tree into one compact string. Error cases go through
 * grammartest::expectSyntaxErrors, which compiles through the script object's own entry point. The
 * expected trees show that JScript is written into the same node names the other syntaxes use,
 * such as assignstmt, casestmt and repeatstmt.
 */
#include "tests/script/GrammarTestSupport.h"

#include <gtest/gtest.h>

namespace {

using grammartest::Parsed;

// The language defaults to "JScript", so a test passes only the text. The parameter lets a case
// pick another registered syntax.
Parsed parseJScript(const QString& text, const QString& language = "JScript")
{
    return grammartest::parseIL(text, language);
}

} // namespace

TEST(GrammarJScript, SyntaxErrorsComeBackAsMessageAndPosition)
{
    // Columns count from 1. In "a = 1 }" the '}' is the seventh character, which gives 1:7. In "if
    // a) b = 1" the 'a' stands at column 4, where the '(' was expected. In "do a++; (a);" the '('
    // at column 9 is where the keyword had to be.
    const grammartest::ErrorCase cases[] = {
        {"a = 1 }", "Syntax error", "1:7"},
        {"if (a b = 1", "')' expected", "1:7"},
        {"if a) b = 1", "'(' expected", "1:4"},
        {"function (a) { }", "Expression expected", "1:10"},
        {"function f(a) { a = 1 ) }", "'}' expected", "1:23"},
        {"switch (a) case 1: b = 1; }", "'{' expected", "1:12"},
        {"do a++; (a);", "'WHILE' expected", "1:9"},
        {"do a++; while (a) b = 1", "';' expected", "1:19"},
        {"try { } a = 1", "'FINALLY' or 'EXCEPT' expected", "1:9"},
        {"a = b[1;", "']' expected", "1:8"},
        {"x = ;", "Expression expected", "1:5"},
    };
    // For every case the helper checks that GetILCode returns false without throwing and that the
    // message and position match exactly.
    grammartest::expectSyntaxErrors("JScript", cases);
}

// Semicolons are optional: statements follow each other on one line or on several.
TEST(GrammarJScript, StatementsWithoutSemicolons)
{
    // Four statements are separated in four ways: a space, a newline, a semicolon and a CRLF. All
    // four land as siblings in one compoundstmt, and the bare call d() becomes a callstmt with no
    // argument children.
    const Parsed r = parseJScript("a = 1 b = 2\nc = 3; d()\r\n");
    // ASSERT stops the test on a failed parse, so the report shows the parser's message and
    // position rather than a mismatch against an empty tree.
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    EXPECT_EQ(r.program.toStdString(),
              "program(compoundstmt(assignstmt(dsgn(node=a) expr(number=1))"
              " assignstmt(dsgn(node=b) expr(number=2)) assignstmt(dsgn(node=c) expr(number=3))"
              " callstmt(dsgn(node=d))) types)");
}

TEST(GrammarJScript, Statements)
{
    // Each line of this text yields one entry of expected, in order. Comments yield no node at
    // all. JScript operators come out under shared names: == as "=", != as "<>", ! as not, && as
    // and, || as or, ^ as xor, % as mod and >> as shr.
    const Parsed r = parseJScript("VAR a = 1, b[3];\n"
                           "function f(x, &y) { y = x * 2; return y }\n"
                           "if (a == 1) b = 2 else { b = 3 }\n"
                           "switch (a) { case 1: b = 1; default: b = 0 }\n"
                           "for (i = 0; i < 3; i++) a += i;\n"
                           "do a--; while (a > 0);\n"
                           "while (a != 0) { break }\n"
                           "with (o) foo(1, \"s\\n\");\n"
                           "try { x = 1 } finally { y = 2 }\n"
                           "delete o; o = new TObject\n"
                           "/* block */ // line\n"
                           "x = !a && b || c ^ d % 2 div 3 >> 1\n");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    // i++ becomes a callstmt with modificator=+, and a += i becomes an assignstmt with the same
    // marker. The do...while loop is a repeatstmt carrying an inverse= child, and for is a
    // cppforstmt. The script's \n escape appears decoded as a real newline inside the string node.
    const QStringList expected = {
        "var(ident=a init(expr(number=1))) var(ident=b array(dim(expr(number=3))))",
        "function(name=f parameters(var(ident=x) var(varparam=& ident=y))"
        " compoundstmt(assignstmt(dsgn(node=y) expr(dsgn(node=x) op=* number=2)) "
        "return(expr(dsgn(node=y)))))",
        "ifstmt(expr(dsgn(node=a) op== number=1) thenstmt(assignstmt(dsgn(node=b) expr(number=2)))"
        " elsestmt(compoundstmt(assignstmt(dsgn(node=b) expr(number=3)))))",
        "casestmt(expr(dsgn(node=a)) caseselector(set(expr(number=1)) assignstmt(dsgn(node=b) "
        "expr(number=1)))"
        " assignstmt(dsgn(node=b) expr(number=0)))",
        "cppforstmt(assignstmt(dsgn(node=i) expr(number=0)) expr(dsgn(node=i) op=< number=3)"
        " callstmt(dsgn(node=i) modificator=+) assignstmt(dsgn(node=a) modificator=+ expr(dsgn(node=i))))",
        "repeatstmt(callstmt(dsgn(node=a) modificator=-) expr(dsgn(node=a) op=> number=0) inverse=)",
        "whilestmt(expr(dsgn(node=a) op=<> number=0) compoundstmt(break))",
        "with(dsgn(node=o) callstmt(dsgn(node=foo expr(number=1) expr(string='s\n'))))",
        "trystmt(compoundstmt(assignstmt(dsgn(node=x) expr(number=1)))"
        " finallystmt(compoundstmt(assignstmt(dsgn(node=y) expr(number=2)))))",
        "delete(dsgn(node=o))",
        "assignstmt(dsgn(node=o) expr(new(dsgn(node=TObject))))",
        "assignstmt(dsgn(node=x) expr(op=not dsgn(node=a) op=and dsgn(node=b) op=or dsgn(node=c) op=xor"
        " dsgn(node=d) op=mod number=2 op=div number=3 op=shr number=1))",
    };
    // body leaves out the trailing types element. The whole script is one compound statement, so
    // the expected entries are wrapped in compoundstmt here.
    EXPECT_EQ(r.body.toStdString(), ("compoundstmt(" + expected.join(' ') + ")").toStdString());
}

TEST(GrammarJScript, EvaluateWrapperParses)
{
    // The grouping parentheses are kept as op=( and op=) around a nested expr. A function with no
    // parameters still gets an empty parameters node.
    const Parsed r = parseJScript("function ktEvaluateFUNC() { return (1 + 2); }");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.body.toStdString(), "compoundstmt(function(name=ktEvaluateFUNC parameters"
                                    " compoundstmt(return(expr(op=( expr(number=1 op=+ number=2) op=))))))");
}
