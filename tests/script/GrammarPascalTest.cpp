/*
 * Checks that the PascalScript grammar builds the expected intermediate code and reports syntax
 * errors as a message and a line:column position. One test compares the full XML, pos attributes
 * included. The others compare the compact tree from grammartest::parseIL for declarations,
 * statements, report-data references, comments and keyword case, and the evaluate wrapper. The
 * last test pins down how an empty parameter list interacts with error reporting: an error
 * recorded early can outrank a later real one.
 */
#include "tests/script/GrammarTestSupport.h"

#include <gtest/gtest.h>

namespace {

using grammartest::Parsed;

// The language defaults to "PascalScript", so each test passes only the text.
Parsed parsePascal(const QString& text, const QString& language = "PascalScript")
{
    return grammartest::parseIL(text, language);
}

} // namespace

TEST(GrammarPascal, SyntaxErrorsComeBackAsMessageAndPosition)
{
    // Columns count from 1. In "  if a > 1 a := 2;" the second 'a' is at column 12, which gives
    // 3:12. In "begin\nend;" the ';' sits at 2:4. A ':' and '=' split by a space do not form an
    // assignment, and the error lands on the '=' at column 11. The last case shows that a program
    // must have a main begin block.
    const grammartest::ErrorCase cases[] = {
        {"var a: Integer;\nbegin\n  if a > 1 a := 2;\nend.", "'THEN' expected", "3:12"},
        // The missing "end" of a compound statement reads as a missing separator.
        {"begin\n  a := 1\n  b := 2\nend.", "';' expected", "3:3"},
        {"begin\nend;", "'.' expected", "2:4"},
        {"begin a : = 1 end.", "'=' expected", "1:11"},
        {"begin try a := 1 end.", "'FINALLY' or 'EXCEPT' expected", "1:18"},
        {"begin for i := 1 do x := 1 end.", "'TO' or 'DOWNTO' expected", "1:18"},
        {"begin case a of 1: b := 1 else c := 2 x end.", "'END' expected", "1:39"},
        {"var : Integer; begin end.", "Identifier expected", "1:5"},
        {"begin a := (1 + 2; end.", "')' expected", "1:18"},
        {"begin a := b[1; end.", "']' expected", "1:15"},
        {"const c 1; begin end.", "'=' expected", "1:9"},
        {"var a: array[1] Integer; begin end.", "'OF' expected", "1:17"},
        {"begin while a x := 1 end.", "'DO' expected", "1:15"},
        {"begin repeat a := 1 end.", "'UNTIL' expected", "1:21"},
        {"a := 1", "'BEGIN' expected", "1:1"},
    };
    // The helper compiles every case through TktScript::GetILCode and expects false, no exception,
    // and the exact message and position.
    grammartest::expectSyntaxErrors("PascalScript", cases);
}

TEST(GrammarPascal, AssignmentGivesTheExactIntermediateCode)
{
    const Parsed r = parsePascal("var a: Integer;\r\nbegin\r\n  a := 1 + 2;\r\nend.");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    // In this expected text a leaf's pos is the column just past its token. The 'a' at 3:3 gives
    // 3:4, the '1' at 3:8 gives 3:9, and "Integer" spanning columns 8 to 14 gives 1:15. A
    // container's pos is where its first token starts, so assignstmt and dsgn are at 3:3. An expr
    // also carries pos1, the column past its last token (3:13).
    EXPECT_EQ(r.xml.toStdString(), "<?xml version=\"1.0\"?>"
                                   "<program>"
                                   "<var pos=\"1:5\"><ident text=\"a\" pos=\"1:6\"/>"
                                   "<type text=\"Integer\" pos=\"1:15\"/></var>"
                                   "<compoundstmt pos=\"2:1\">"
                                   "<assignstmt pos=\"3:3\">"
                                   "<dsgn pos=\"3:3\"><node text=\"a\" pos=\"3:4\"/></dsgn>"
                                   "<expr pos=\"3:8\" pos1=\"3:13\">"
                                   "<number text=\"1\" pos=\"3:9\"/>"
                                   "<op text=\"+\" pos=\"3:11\"/>"
                                   "<number text=\"2\" pos=\"3:13\"/>"
                                   "</expr></assignstmt></compoundstmt>"
                                   "<types/>"
                                   "</program>");
}

TEST(GrammarPascal, Declarations)
{
    // "program Demo;" produces no node. "a, b: Integer = 1" gives one var with both idents and a
    // shared init. Each range in "array[1..3, 0..N]" becomes its own dim, and the constant N in a
    // bound stays a designator.
    const Parsed r = parsePascal("program Demo;\n"
                           "const N = 5;\n"
                           "var a, b: Integer = 1; s: array[5] of String; m: array[1..3, 0..N] of Integer;\n"
                           "procedure P(var x: Integer; const y: String; z: Integer);\n"
                           "var t: Integer;\n"
                           "begin\n"
                           "  t := x\n"
                           "end;\n"
                           "function F(q: Integer): Integer;\n"
                           "begin\n"
                           "  Result := q * 2\n"
                           "end;\n"
                           "begin\n"
                           "  P(a, s[0], 1);\n"
                           "end.");
    // ASSERT keeps a failed parse from turning into a long string mismatch and shows the parser's
    // message and position instead.
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    // In the parameter list a single varparams node precedes x, while the const parameter y and
    // the value parameter z carry no marker. The local var t sits inside the procedure, ahead of
    // its compoundstmt. The index in s[0] is written as node=[ followed by the index expression.
    const QStringList expected = {
        "const(ident=N expr(number=5))",
        "var(ident=a ident=b type=Integer init(expr(number=1)))",
        // A single bound is the upper bound: the dimension holds one expression (0..5).
        "var(ident=s array(dim(expr(number=5))) type=String)",
        "var(ident=m array(dim(expr(number=1) expr(number=3)) dim(expr(number=0) expr(dsgn(node=N))))"
        " type=Integer)",
        "procedure(name=P parameters(varparams var(ident=x type=Integer) var(ident=y type=String)"
        " var(ident=z type=Integer)) var(ident=t type=Integer)"
        " compoundstmt(assignstmt(dsgn(node=t) expr(dsgn(node=x)))))",
        "function(name=F parameters(var(ident=q type=Integer)) type=Integer"
        " compoundstmt(assignstmt(dsgn(node=Result) expr(dsgn(node=q) op=* number=2))))",
        "compoundstmt(callstmt(dsgn(node=P expr(dsgn(node=a)) expr(dsgn(node=s node=[ expr(number=0)))"
        " expr(number=1))))",
    };
    // Here body holds the declarations followed by the main compoundstmt, because they are all
    // direct children of program. That is why no wrapper is added.
    EXPECT_EQ(r.body.toStdString(), expected.join(' ').toStdString());
    // body drops the last child of program, so this line checks separately that the closing
    // element is types.
    EXPECT_TRUE(r.program.endsWith(" types)")) << r.program.toStdString();
}

TEST(GrammarPascal, Statements)
{
    // Keywords are matched in any case, as BEGIN and End. show. downto is kept as downto=downto,
    // and an empty begin end gives a bare compoundstmt. In "1, 2..4" a range shows up as range=.
    // between its bounds, and the case else branch becomes a last child with no selector. Unary
    // minus is op=unminus, and @Q gives addr=@. A doubled quote in a string stands for one quote,
    // and #13#10 becomes CR LF. Unlike the JScript do...while, repeat...until carries no inverse=
    // marker.
    const Parsed r = parsePascal("BEGIN\n"
                           "  if a >= 1 then b := 2 else c := 3;\n"
                           "  while not d do d := true;\n"
                           "  for i := 10 downto 1 do begin end;\n"
                           "  repeat x := x - 1 until x <= 0;\n"
                           "  case x of 1, 2..4: y := 1; 5: y := 2 else y := 0 end;\n"
                           "  try a := 1 except b := 2 end;\n"
                           "  try a := 1 finally b := 2 end;\n"
                           "  with f, g do h;\n"
                           "  e := -(a + b) mod 2 <> 1 xor c shl 1;\n"
                           "  s := [1, 3..5];\n"
                           "  p := @Q;\n"
                           "  o.Items[i].Name := 'it''s' + #13#10;\n"
                           "  break; continue; exit\n"
                           "End.");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
    const QStringList expected = {
        "ifstmt(expr(dsgn(node=a) op=>= number=1) thenstmt(assignstmt(dsgn(node=b) expr(number=2)))"
        " elsestmt(assignstmt(dsgn(node=c) expr(number=3))))",
        "whilestmt(expr(op=not dsgn(node=d)) assignstmt(dsgn(node=d) expr(dsgn(node=true))))",
        "forstmt(ident=i expr(number=10) downto=downto expr(number=1) compoundstmt)",
        "repeatstmt(assignstmt(dsgn(node=x) expr(dsgn(node=x) op=- number=1))"
        " expr(dsgn(node=x) op=<= number=0))",
        "casestmt(expr(dsgn(node=x))"
        " caseselector(set(expr(number=1) expr(number=2) range=. expr(number=4))"
        " assignstmt(dsgn(node=y) expr(number=1)))"
        " caseselector(set(expr(number=5)) assignstmt(dsgn(node=y) expr(number=2)))"
        " assignstmt(dsgn(node=y) expr(number=0)))",
        "trystmt(assignstmt(dsgn(node=a) expr(number=1)) exceptstmt(assignstmt(dsgn(node=b) "
        "expr(number=2))))",
        "trystmt(assignstmt(dsgn(node=a) expr(number=1)) finallystmt(assignstmt(dsgn(node=b) "
        "expr(number=2))))",
        "with(dsgn(node=f) dsgn(node=g) callstmt(dsgn(node=h)))",
        "assignstmt(dsgn(node=e) expr(op=unminus op=( expr(dsgn(node=a) op=+ dsgn(node=b)) op=) op=mod"
        " number=2 op=<> number=1 op=xor dsgn(node=c) op=shl number=1))",
        "assignstmt(dsgn(node=s) expr(set(expr(number=1) expr(number=3) range=. expr(number=5))))",
        "assignstmt(dsgn(node=p) expr(dsgn(addr=@ node=Q)))",
        "assignstmt(dsgn(node=o node=Items node=[ expr(dsgn(node=i)) node=Name)"
        " expr(string='it's' op=+ string='\r\n'))",
        "break",
        "continue",
        "exit",
    };
    EXPECT_EQ(r.body.toStdString(), ("compoundstmt(" + expected.join(' ') + ")").toStdString());
}

// A report-data reference becomes a call of Get with the raw reference text as its argument.
TEST(GrammarPascal, ReportDataReferenceBecomesACallOfGet)
{
    // The quoted part "Na>me" does not end the reference at its '>'. The whole raw text, quotes
    // included, becomes the string argument of Get.
    const Parsed r = parsePascal("begin a := <Cust.\"Na>me\"> + 1 end.");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.body.toStdString(), "compoundstmt(assignstmt(dsgn(node=a)"
                                    " expr(dsgn(node=Get expr(string='Cust.\"Na>me\"')) op=+ number=1)))");
}

TEST(GrammarPascal, CommentsCaseAndTextAfterTheClosingPoint)
{
    // All three comment forms are skipped, and mixed-case keywords parse. The hex literal keeps
    // its written form $1F as number text. Anything after "end." is ignored, even an unbalanced
    // '('.
    const Parsed r = parsePascal("{ block } (* other *) // line\n"
                           "BeGiN A := $1F { x } (* y *) // z\n"
                           "eNd. anything ( at all");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.body.toStdString(), "compoundstmt(assignstmt(dsgn(node=A) expr(number=$1F)))");
}

// The wrapper the script object compiles for an expression it evaluates.
TEST(GrammarPascal, EvaluateWrapperParses)
{
    // A function declared without parentheses gets no parameters node at all, unlike the JScript
    // wrapper. It is followed by the empty main block, which is the trailing "compoundstmt".
    const Parsed r = parsePascal("function ktEvaluateFUNC: Variant; begin Result := 1 + 2 end; begin end.");
    ASSERT_TRUE(r.ok) << r.errorMsg.toStdString();
    EXPECT_EQ(r.body.toStdString(),
              "function(name=ktEvaluateFUNC type=Variant"
              " compoundstmt(assignstmt(dsgn(node=Result) expr(number=1 op=+ number=2))))"
              " compoundstmt");
}

// An empty parameter list records "Identifier expected" (a list end, with term) at the closing
// bracket; only one iteration of the parameter list was started, so the message stays pending and,
// the first error winning, outranks a later real error in the same procedure. Where a later list
// runs more than once, the pending list end is discarded and the script compiles.
TEST(GrammarPascal, EmptyParameterListLeavesAPendingListEnd)
{
    // In "procedure P(); " the ')' is the 13th character, which gives 1:13. In the third case the
    // ':' after "b " is column 32. In the fourth case, without the parentheses, "end" begins at
    // column 33, and the ordinary expression error is what comes back.
    const grammartest::ErrorCase cases[] = {
        {"procedure P(); begin x := end; begin end.", "Identifier expected", "1:13"},
        {"function F(): Integer; begin Result := end; begin end.", "Identifier expected", "1:12"},
        // A second statement runs the statement list twice: the pending list end is discarded, the
        // expression error was never recorded, and "b" reads as a call followed by no separator.
        {"procedure P(); begin a := 1; b := end; begin end.", "';' expected", "1:32"},
        {"procedure P; begin a := 1; b := end; begin end.", "Expression expected", "1:33"},
    };
    grammartest::expectSyntaxErrors("PascalScript", cases);
    // With nothing else wrong, empty parentheses compile both in the declaration and in the call
    // P().
    const Parsed r = parsePascal("procedure P(); begin end; begin P(); end.");
    EXPECT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
}
