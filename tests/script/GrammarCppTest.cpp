/*
 * Checks the C++Script grammar with the same shared helpers. Some tests give tables of bad inputs
 * with their message and line:column position. Others parse valid programs and compare their
 * flattened trees exactly. One test drives the parser directly with a unit callback to see how
 * #include is handled. The tests cover case-sensitive keywords, declarations that put the type
 * first, and statements whose C operators map onto the shared operator names.
 */
#include "tests/script/GrammarTestSupport.h"

#include <gtest/gtest.h>

namespace {

using grammartest::Parsed;
using grammartest::shape;

// The language defaults to "C++Script", so each test passes only the text.
Parsed parseCpp(const QString& text, const QString& language = "C++Script")
{
    return grammartest::parseIL(text, language);
}

} // namespace

TEST(GrammarCpp, SyntaxErrorsComeBackAsMessageAndPosition)
{
    // Messages name the expected keyword in upper case even where the source spells it in lower
    // case. In "{ a = 1 }" the parser reaches "}" at column 9 with no ';'. In "# x" the error is
    // at column 3, where "x" stands in place of "define".
    const grammartest::ErrorCase cases[] = {
        {"{ a = 1 }", "';' expected", "1:9"},
        // Case-sensitive: "IF" is a name, so this is a call of IF followed by a missing ';'.
        {"{ IF (a) b = 1; }", "';' expected", "1:10"},
        {"int f() { } x", "'{' expected", "1:13"},
        {"{ if (a { } }", "')' expected", "1:9"},
        {"{ if a) b = 1; }", "'(' expected", "1:6"},
        {"{ do a++; while (a < 3) }", "';' expected", "1:25"},
        {"{ a = b[1; }", "']' expected", "1:10"},
        {"{ a = ; }", "Expression expected", "1:7"},
        {"#define { }", "Identifier expected", "1:9"},
        {"# x { }", "'DEFINE' expected", "1:3"},
        {"{ try { } a = 1; }", "'FINALLY' or 'EXCEPT' expected", "1:11"},
        {"{ do a++; (a); }", "'WHILE' expected", "1:11"},
        {"{ a = 1; ) }", "'}' expected", "1:10"},
    };
    grammartest::expectSyntaxErrors("C++Script", cases);
}

// Included units are processed from the last to the first name, so their code appears in reverse
// order; the program ends with the syntax's type aliases.
TEST(GrammarCpp, IncludesAppearInReverseOrderAndTypesCloseTheProgram)
{
    // The library is initialised first because this test builds the script and parser objects
    // itself rather than going through parseIL.
    ktInitialize();
    TktScript script;
    // Supplies the text of each included unit: "A" gets one assignment, and any other name gets "b
    // = 2".
    script.SetOnGetUnit([](TktScript*, const QString& name, QString& text) {
        text = name == "A" ? "{ a = 1; }" : "{ b = 2; }";
    });
    TktILParser parser(&script);
    parser.SelectLanguage("C++Script");
    // One directive names two units, separated by a comma. On failure, the script holds the
    // message.
    ASSERT_TRUE(parser.MakeILScript("#include \"A\", \"B\"\n{ }")) << script.ErrorMsg().toStdString();
    // These are the type aliases C++Script appends to every program, each included unit's program
    // included.
    const QString types = "types(int:integer long:integer void:integer bool:boolean float:extended)";
    // Each unit becomes a uses@Name element holding its own program. B comes before A, and the
    // main block "{ }" becomes an empty compoundstmt.
    EXPECT_EQ(shape(parser.ILScript().Root()),
              "program("
              "uses@B(program(compoundstmt(assignstmt(dsgn(node=b) expr(number=2))) " +
                  types +
                  ")) "
                  "uses@A(program(compoundstmt(assignstmt(dsgn(node=a) expr(number=1))) " +
                  types +
                  ")) "
                  "compoundstmt " +
                  types + ")");
}

TEST(GrammarCpp, Declarations)
{
    // "#define N 10" becomes a const, which the array bound b[N] then refers to by name. "&y"
    // marks a reference parameter, and "= 2" gives it a default.
    const Parsed r = parseCpp("#define N 10\n"
                           "int a, b[N][2] = 0, c = 1;\n"
                           "float f;\n"
                           "void p(int x, int &y = 2) { y = x; }\n"
                           "int q() { return a * 2; }\n"
                           "{ p(a, b[1][0]); }");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    const QStringList expected = {
        "const(ident=N expr(number=10))",
        // The type comes first, and each name carries its own bounds and initial value.
        "var(type=int ident=a ident=b array(dim(expr(dsgn(node=N))) dim(expr(number=2)))"
        " init(expr(number=0)) ident=c init(expr(number=1)))",
        "var(type=float ident=f)",
        "function(type=void name=p parameters(var(type=int ident=x)"
        " var(type=int varparam=& ident=y init(expr(number=2))))"
        " compoundstmt(assignstmt(dsgn(node=y) expr(dsgn(node=x)))))",
        "function(type=int name=q parameters compoundstmt(return(expr(dsgn(node=a) op=* number=2))))",
        "compoundstmt(callstmt(dsgn(node=p expr(dsgn(node=a))"
        " expr(dsgn(node=b node=[ expr(number=1) expr(number=0))))))",
    };
    EXPECT_EQ(r.body.toStdString(), expected.join(' ').toStdString());
}

TEST(GrammarCpp, Statements)
{
    // The for loop's comma-separated start becomes a compoundstmt. Escapes inside the string are
    // resolved in the string value, and the switch has a case with an empty block and a default.
    const Parsed r = parseCpp("{\n"
                           "  for (i = 0, j = 1; i < 10; i++) a += i;\n"
                           "  do { a--; } while (a > 0);\n"
                           "  switch (a) { case 1, 2: b = 1; case 3: { } default: b = 0; }\n"
                           "  if (!a && b || c != d) x = 1; else ;\n"
                           "  try { x = 1; } except { y = 2; }\n"
                           "  while (x == 1) break;\n"
                           "  x = y % 2 << 3 ^ z >> 1;\n"
                           "  s = \"a\\\"b\\x41\" + 0x1F;\n"
                           "  delete o;\n"
                           "  o = new TObject(1);\n"
                           "  x *= 2; x /= 2; x -= 1; x--;\n"
                           "}");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    // "!", "&&", "||" and "!=" map to not, and, or and <>. "==" maps to "=", hence "op==". "%",
    // "<<", "^" and ">>" map to mod, shl, xor and shr. "do ... while" gives a repeatstmt with an
    // empty inverse attribute. The default body follows the selectors as the last child of
    // casestmt, and a lone ";" becomes an empty element.
    const QStringList expected = {
        "cppforstmt(compoundstmt(assignstmt(dsgn(node=i) expr(number=0)) assignstmt(dsgn(node=j) "
        "expr(number=1)))"
        " expr(dsgn(node=i) op=< number=10) compoundstmt(callstmt(dsgn(node=i) modificator=+))"
        " assignstmt(dsgn(node=a) modificator=+ expr(dsgn(node=i))))",
        "repeatstmt(compoundstmt(callstmt(dsgn(node=a) modificator=-)) expr(dsgn(node=a) op=> number=0) "
        "inverse=)",
        "casestmt(expr(dsgn(node=a)) caseselector(set(expr(number=1) expr(number=2))"
        " assignstmt(dsgn(node=b) expr(number=1))) caseselector(set(expr(number=3)) compoundstmt)"
        " assignstmt(dsgn(node=b) expr(number=0)))",
        "ifstmt(expr(op=not dsgn(node=a) op=and dsgn(node=b) op=or dsgn(node=c) op=<> dsgn(node=d))"
        " thenstmt(assignstmt(dsgn(node=x) expr(number=1))) elsestmt(empty))",
        "trystmt(compoundstmt(assignstmt(dsgn(node=x) expr(number=1)))"
        " exceptstmt(compoundstmt(assignstmt(dsgn(node=y) expr(number=2)))))",
        "whilestmt(expr(dsgn(node=x) op== number=1) break)",
        "assignstmt(dsgn(node=x) expr(dsgn(node=y) op=mod number=2 op=shl number=3 op=xor dsgn(node=z)"
        " op=shr number=1))",
        "assignstmt(dsgn(node=s) expr(string='a\"bA' op=+ number=$1F))",
        "delete(dsgn(node=o))",
        "assignstmt(dsgn(node=o) expr(new(dsgn(node=TObject expr(number=1)))))",
        "assignstmt(dsgn(node=x) modificator=* expr(number=2))",
        "assignstmt(dsgn(node=x) modificator=/ expr(number=2))",
        "assignstmt(dsgn(node=x) modificator=- expr(number=1))",
        "callstmt(dsgn(node=x) modificator=-)",
    };
    EXPECT_EQ(r.body.toStdString(), ("compoundstmt(" + expected.join(' ') + ")").toStdString());
}

TEST(GrammarCpp, EvaluateWrapperParses)
{
    // The wrapper is a function declared ahead of an empty main block "{}". Its Variant return
    // type is kept as the type attribute.
    const Parsed r = parseCpp("Variant ktEvaluateFUNC() { return 1 + 2; } {}");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.body.toStdString(), "function(type=Variant name=ktEvaluateFUNC parameters"
                                    " compoundstmt(return(expr(number=1 op=+ number=2)))) compoundstmt");
}
