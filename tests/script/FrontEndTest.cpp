/*
 * Tests the front end that turns script text into intermediate code. A grammar written as XML is
 * registered under a language name; TktILParser reads text by that grammar and builds an XML
 * document of nodes carrying "line:column" positions. The fixture writes that document back out
 * without its declaration so tests can compare plain strings. Two test grammars, one block-based
 * and one line-based, share the expression rules appended to them. The tests cover output shape,
 * rule elements, error messages and positions stored on TktScript, units loaded through a callback
 * or an include path, the "#language" first line, nesting limits, and the built-in syntaxes made
 * available by ktInitialize.
 */
#include "rtl/Exception.h"
#include "script/kt_iconst.h"
#include "script/kt_iilparser.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "script/kt_itools.h"
#include "script/kt_xml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Rules shared by both test grammars: designators, expressions with "+" and "<>", literals,
// report-data references and brackets.
const char* const kExpressionRules = R"xml(
  <designator node="dsgn">
    <ident add="node"/>
    <optionalloop>
      <char text="."/>
      <keyword add="node" err="err1"/>
    </optionalloop>
  </designator>
  <expression node="expr">
    <factor/>
    <optionalloop>
      <switch>
        <char text="+" add="op"/>
        <sequence><char text="&#60;"/><char text="&#62;" skip="0" add="op" addtext="&#60;&#62;"/></sequence>
      </switch>
      <factor err="err2"/>
    </optionalloop>
  </expression>
  <factor>
    <switch>
      <number add="number"/>
      <string add="string"/>
      <designator/>
      <sequence><char text="&#60;"/><pgstring/><char text="&#62;" err="err20"/></sequence>
      <sequence><char text="(" add="op"/><expression err="err2"/><char text=")" add="op" err="err7"/></sequence>
    </switch>
  </factor>
</language>
)xml";

// A small block-structured syntax: declarations, a compound statement and a closing point.
const char* const kBlockGrammar = R"xml(<?xml version="1.0"?>
<language text="FrontBlock">
  <parser>
    <commentline1 text="//"/>
    <commentblock1 text="{,}"/>
    <keywords>
      <begin/><end/><var/><uses/><if/><then/><do/><list/><list2/><break/><broken/>
    </keywords>
    <errors>
      <err1 text="Identifier expected"/>
      <err2 text="Expression expected"/>
      <err4 text="':' expected"/>
      <err5 text="';' expected"/>
      <err6 text="'.' expected"/>
      <err7 text="')' expected"/>
      <err9 text="'=' expected"/>
      <err13 text="'THEN' expected"/>
      <err20 text="'&#62;' expected"/>
    </errors>
  </parser>
  <types><int type="Integer"/></types>
  <empty/>
  <program>
    <optional><usesclause/></optional>
    <optionalloop><varsection/></optionalloop>
    <compound/>
    <char text="." err="err6"/>
  </program>
  <usesclause node="uses">
    <keyword text="USES"/>
    <loop text=","><string add="file" err="err1"/></loop>
    <char text=";" err="err5"/>
  </usesclause>
  <varsection>
    <keyword text="VAR"/>
    <loop><varlist/><char text=";" err="err5"/></loop>
  </varsection>
  <varlist node="var">
    <loop text=","><ident add="ident" err="err1" term="1"/></loop>
    <char text=":" err="err4"/>
    <ident add="type" err="err1"/>
  </varlist>
  <compound node="compoundstmt">
    <keyword text="BEGIN"/>
    <loop text=";"><statement/></loop>
    <keyword text="END" err="err5"/>
  </compound>
  <statement>
    <optionalswitch>
      <ifstmt/>
      <liststmt/>
      <list2stmt/>
      <keyword text="BREAK" node="break"/>
      <keyword text="BROKEN"><nosuchrule/></keyword>
      <assign/>
      <call/>
      <compound/>
    </optionalswitch>
  </statement>
  <ifstmt node="ifstmt">
    <keyword text="IF"/>
    <expression err="err2"/>
    <switch err="err13"><keyword text="THEN"/><keyword text="DO" add="do"/></switch>
    <statement node="thenstmt"/>
  </ifstmt>
  <liststmt node="list">
    <keyword text="LIST"/>
    <loop text="," skip="1"><number add="number" err="err2"/></loop>
  </liststmt>
  <list2stmt node="list">
    <keyword text="LIST2"/>
    <loop text=","><number add="number" err="err2"/></loop>
  </list2stmt>
  <assign node="assignstmt">
    <designator/>
    <char text=":"/>
    <char text="=" skip="0" err="err9"/>
    <expression err="err2"/>
  </assign>
  <call node="callstmt"><designator/></call>
)xml";

// A line-structured syntax: significant line ends, continuation lines, statements separated by
// colons, and the whole text must be statements.
const char* const kLineGrammar = R"xml(<?xml version="1.0"?>
<language text="FrontLines">
  <parser>
    <commentline1 text="'"/>
    <commentline2 text="rem"/>
    <stringquotes text="&#34;"/>
    <skipeol text="0"/>
    <skipchar text="_"/>
    <declarevars text="0"/>
    <strictend text="1"/>
    <keywords><end/></keywords>
    <errors>
      <err1 text="Identifier expected"/>
      <err2 text="Expression expected"/>
      <err3 text="End of line expected"/>
      <err7 text="')' expected"/>
      <err20 text="'&#62;' expected"/>
    </errors>
  </parser>
  <types/>
  <program><statements/></program>
  <statements node="compoundstmt">
    <loop>
      <switch>
        <eol/>
        <sequence><stmtlist/><eol err="err3"/></sequence>
      </switch>
    </loop>
  </statements>
  <stmtlist><loop text=":"><statement/></loop></stmtlist>
  <statement><switch><assign/><call/></switch></statement>
  <assign node="assignstmt"><designator/><char text="="/><expression err="err2"/></assign>
  <call node="callstmt"><designator/></call>
)xml";

// Each test gets a fresh TktScript, so error state and unit callbacks do not carry over between
// tests, while the registered languages last for the whole suite.
class FrontEnd : public ::testing::Test
{
protected:
    // Each grammar string is incomplete on its own: kExpressionRules adds the shared rules and
    // also the closing </language> tag, so the two must be joined before registering.
    static void SetUpTestSuite()
    {
        ktRegisterLanguage(QStringLiteral("FrontBlock"), QString::fromUtf8(kBlockGrammar) + kExpressionRules);
        ktRegisterLanguage(QStringLiteral("FrontLines"), QString::fromUtf8(kLineGrammar) + kExpressionRules);
    }

    // Parses text as it stands; on success returns the intermediate code as written, without the
    // prologue.
    QString parse(const QString& text, const QString& syntax = QStringLiteral("FrontBlock"))
    {
        // The parser reports its errors into the fixture's script, which is why error() reads them
        // from there.
        TktILParser parser(&script);
        parser.SelectLanguage(syntax);
        // Failure returns an empty string. Successful output is never empty because it always
        // contains at least "<program>", so tests compare against QString() to detect failure.
        if (!parser.MakeILScript(text))
            return QString();
        // The document is serialized into memory, and the XML declaration is then removed so the
        // expected strings can start at <program>.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        parser.ILScript().SaveToStream(buffer);
        return QString::fromUtf8(bytes).remove(QStringLiteral("<?xml version=\"1.0\"?>"));
    }

    // The error of the last parse as "message at position".
    QString error() const { return script.ErrorMsg() + QStringLiteral(" at ") + script.ErrorPos(); }

    TktScript script;
};

} // namespace

TEST_F(FrontEnd, IntermediateCodeShapeAndPositions)
{
    // Rule nodes record where they start, but leaf items record the column just after their text.
    // In "begin a := 1 + 2 end." the "1" sits at column 12 and gets 1:13, and expr starts at 1:12.
    // pos1 marks the end at 1:17, one past the "2". The types element from the grammar comes last.
    EXPECT_EQ(parse(QStringLiteral("begin a := 1 + 2 end.")),
              QStringLiteral("<program><compoundstmt pos=\"1:1\"><assignstmt pos=\"1:7\"><dsgn pos=\"1:7\">"
                             "<node text=\"a\" pos=\"1:8\"/></dsgn><expr pos=\"1:12\" pos1=\"1:17\">"
                             "<number text=\"1\" pos=\"1:13\"/><op text=\"+\" pos=\"1:15\"/>"
                             "<number text=\"2\" pos=\"1:17\"/></expr></assignstmt></compoundstmt>"
                             "<types><int type=\"Integer\"/></types></program>"));
    // A successful parse leaves the error message and position empty.
    EXPECT_EQ(script.ErrorMsg(), QString());
    EXPECT_EQ(script.ErrorPos(), QString());
}

TEST_F(FrontEnd, RuleElements)
{
    // var lists (loop with separator), a keyword without text ("a.begin"), adjacent characters
    // with addtext ("<>"), a token with node (break), a switch alternative with add, a reference
    // with node (thenstmt), block comments.
    EXPECT_EQ(parse(QStringLiteral("var x, y: int;\nbegin\n  if a.begin <> 'q' do break;\n  (*c*) f\nend.")),
              QStringLiteral(
                  "<program><var pos=\"1:5\"><ident text=\"x\" pos=\"1:6\"/><ident text=\"y\" pos=\"1:9\"/>"
                  "<type text=\"int\" pos=\"1:14\"/></var>"
                  "<compoundstmt pos=\"2:1\"><ifstmt pos=\"3:3\"><expr pos=\"3:6\" pos1=\"3:20\">"
                  "<dsgn pos=\"3:6\"><node text=\"a\" pos=\"3:7\"/><node text=\"begin\" pos=\"3:13\"/></dsgn>"
                  "<op text=\"&#60;&#62;\" pos=\"3:16\"/><string text=\"'q'\" pos=\"3:20\"/></expr>"
                  "<do text=\"do\" pos=\"3:23\"/><thenstmt pos=\"3:24\"><break pos=\"3:24\"/></thenstmt>"
                  "</ifstmt><callstmt pos=\"4:9\"><dsgn pos=\"4:9\"><node text=\"f\" pos=\"4:10\"/>"
                  "</dsgn></callstmt></compoundstmt><types><int type=\"Integer\"/></types></program>"))
        << error().toStdString();
}

TEST_F(FrontEnd, GetILCodeWritesTheCodeOfLines)
{
    // GetILCode reads the script's own Lines using the syntax set by SetSyntaxType, and unlike
    // parse its output keeps the XML declaration.
    script.Lines().SetText(QStringLiteral("begin\nx\nend."));
    script.SetSyntaxType(QStringLiteral("FrontBlock"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(script.GetILCode(buffer)) << error().toStdString();
    EXPECT_EQ(bytes,
              QByteArray("<?xml version=\"1.0\"?><program><compoundstmt pos=\"1:1\"><callstmt pos=\"2:1\">"
                         "<dsgn pos=\"2:1\"><node text=\"x\" pos=\"2:2\"/></dsgn></callstmt></compoundstmt>"
                         "<types><int type=\"Integer\"/></types></program>"));

    // A failed GetILCode returns false, records the error, and writes nothing to the stream. The
    // missing expression is reported at 3:1, where "end." begins.
    script.Lines().SetText(QStringLiteral("begin\nx :=\nend."));
    QByteArray none;
    QBuffer empty(&none);
    empty.open(QIODevice::WriteOnly);
    EXPECT_FALSE(script.GetILCode(empty));
    EXPECT_EQ(error(), QStringLiteral("Expression expected at 3:1"));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(FrontEnd, SyntaxErrorsAndPositions)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // The texts in this table must fail. "a : = 1" fails because skip="0" forbids space between
    // ":" and "="; "begin end" without the point is reported at 1:10, just past the text; and the
    // empty text fails at 1:1.
    const Case cases[] = {
        // A missing separator: reported where the next statement begins.
        {"begin\n  a := 1\n  b := 2\nend.", "';' expected at 3:3"},
        // ":" and "=" must stand together.
        {"begin a : = 1 end.", "'=' expected at 1:11"},
        // A switch with an error key; the first error wins.
        {"begin if a b; c := end.", "'THEN' expected at 1:12"},
        {"begin a := (1 end.", "')' expected at 1:15"},
        {"begin a := < x end.", "'>' expected at 1:20"},
        {"begin end", "'.' expected at 1:10"},
        // A repetition whose only iteration fails fails.
        {"uses ; begin end.", "Identifier expected at 1:6"},
        // No grammar message: "Syntax error" where reading stopped.
        {"var a: int; 5", "Syntax error at 1:13"},
        {"  xyz", "Syntax error at 1:3"},
        {"", "Syntax error at 1:1"},
        // A repetition without skip keeps the error of its failed last iteration ...
        {"begin list2 1, 2, ; a end.", "Expression expected at 1:19"},
    };
    // Each failure returns an empty string, and the main text never sets ErrorUnit.
    for (const Case& c : cases) {
        EXPECT_EQ(parse(QString::fromUtf8(c.text)), QString()) << c.text;
        EXPECT_EQ(error(), QString::fromUtf8(c.error)) << c.text;
        EXPECT_EQ(script.ErrorUnit(), QString());
    }
    // ... with skip="1" it is discarded and the position stays after the separator; so is an
    // error marked term="1" that ends a list.
    EXPECT_NE(parse(QStringLiteral("begin list 1, 2, ; a end.")), QString()) << error().toStdString();
    // The trailing comma in "var a, : int" is accepted because the identifier rule carries
    // term="1".
    EXPECT_NE(parse(QStringLiteral("var a, : int; begin end.")), QString()) << error().toStdString();
    // Text after the closing point is not read.
    EXPECT_NE(parse(QStringLiteral("begin end. ((( garbage")), QString()) << error().toStdString();
}

TEST_F(FrontEnd, ErrorsAreClearedAtEveryParse)
{
    // The failure leaves a message and position; a unit name set by hand is also added to check
    // that a later parse clears it.
    parse(QStringLiteral("begin a := end."));
    EXPECT_EQ(error(), QStringLiteral("Expression expected at 1:12"));
    script.SetErrorUnit(QStringLiteral("Stale"));
    // The successful parse clears the message, the position and the stale unit name as well.
    EXPECT_NE(parse(QStringLiteral("begin end.")), QString());
    EXPECT_EQ(script.ErrorMsg(), QString());
    EXPECT_EQ(script.ErrorPos(), QString());
    EXPECT_EQ(script.ErrorUnit(), QString());
}

TEST_F(FrontEnd, UnknownRuleRaisesInvalidLanguage)
{
    // A rule that names an undefined element throws when parsing reaches it, and does not report
    // through ErrorMsg; FAIL marks the case where nothing was thrown.
    try {
        parse(QStringLiteral("begin broken end."));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid language definition"));
    }
}

TEST_F(FrontEnd, StringLiteralsReachTheCodeExactlyAsWritten)
{
    // The literal mixes text that looks like XML entities with real quotes and angle brackets, so
    // it must survive escaping on write and unescaping on read without changing.
    const QString literal = QStringLiteral("'&#60;&quot;&amp;<\">'");
    const QString il = parse(QStringLiteral("begin a := ") + literal + QStringLiteral(" end."));
    ASSERT_NE(il, QString()) << error().toStdString();
    // Read back as a document, as the compiler does.
    QByteArray bytes = il.toUtf8().prepend("<?xml version=\"1.0\"?>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TktXMLDocument doc;
    doc.LoadFromStream(buffer);
    // The path goes from program to compoundstmt to assignstmt, and Items(1) is the expr because
    // the dsgn comes first.
    const TktXMLItem* expr = doc.Root()->Items(0)->Items(0)->Items(1);
    ASSERT_EQ(expr->Name(), QStringLiteral("expr"));
    EXPECT_EQ(expr->Items(0)->Prop(QStringLiteral("text")), literal);

    // The same through the front end's own document.
    script.Lines().SetText(QStringLiteral("begin a := ") + literal + QStringLiteral(" end."));
    // The same check without serializing: the parser's in-memory document has to hold the literal
    // unchanged too.
    TktILParser parser(&script);
    parser.SelectLanguage(QStringLiteral("FrontBlock"));
    ASSERT_TRUE(parser.MakeILScript(script.ScriptText()));
    EXPECT_EQ(parser.ILScript().Root()->Items(0)->Items(0)->Items(1)->Items(0)->Prop(QStringLiteral("text")),
              literal);
}

TEST_F(FrontEnd, ReportDataReferenceBecomesACallOfGet)
{
    // A '<'...'>' reference becomes a designator calling Get with the reference text as a quoted
    // string; the '>' inside double quotes does not end it. The reference spans columns 12 to 25,
    // so the generated items carry 1:25 and the expr's pos1 is 1:26.
    EXPECT_EQ(parse(QStringLiteral("begin a := <Cust.\"Na>me\"> end.")),
              QStringLiteral(
                  "<program><compoundstmt pos=\"1:1\"><assignstmt pos=\"1:7\"><dsgn pos=\"1:7\">"
                  "<node text=\"a\" pos=\"1:8\"/></dsgn><expr pos=\"1:12\" pos1=\"1:26\">"
                  "<dsgn pos=\"1:25\"><node text=\"Get\" pos=\"1:25\"/><expr pos=\"1:25\">"
                  "<string text=\"'Cust.&#34;Na&#62;me&#34;'\" pos=\"1:25\"/></expr></dsgn>"
                  "</expr></assignstmt></compoundstmt><types><int type=\"Integer\"/></types></program>"));
}

TEST_F(FrontEnd, LineSyntax)
{
    const QString expected = QStringLiteral(
        "<program><compoundstmt pos=\"1:1\"><assignstmt pos=\"1:1\"><dsgn pos=\"1:1\"><node text=\"a\" "
        "pos=\"1:2\"/>"
        "</dsgn><expr pos=\"1:5\" pos1=\"1:6\"><number text=\"1\" pos=\"1:6\"/></expr></assignstmt>"
        "<callstmt pos=\"1:9\"><dsgn pos=\"1:9\"><node text=\"b\" pos=\"1:10\"/></dsgn></callstmt>"
        "<assignstmt pos=\"2:1\"><dsgn pos=\"2:1\"><node text=\"c\" pos=\"2:2\"/></dsgn><expr pos=\"2:5\" "
        "pos1=\"3:2\"><number text=\"2\" pos=\"2:6\"/><op text=\"+\" pos=\"2:8\"/><number text=\"3\" "
        "pos=\"3:2\"/>"
        "</expr></assignstmt></compoundstmt><types/></program>");
    // The same statements with CR LF, with LF, and without a final line break.
    EXPECT_EQ(parse(QStringLiteral("a = 1 : b\r\nc = 2 + _\r\n3\r\n"), QStringLiteral("FrontLines")),
              expected)
        << error().toStdString();
    // LF line ends give the same code as CR LF.
    EXPECT_EQ(parse(QStringLiteral("a = 1 : b\nc = 2 + _\n3\n"), QStringLiteral("FrontLines")), expected)
        << error().toStdString();
    // A missing final line break gives the same code as well.
    EXPECT_EQ(parse(QStringLiteral("a = 1 : b\nc = 2 + _\n3"), QStringLiteral("FrontLines")), expected)
        << error().toStdString();

    // Comment lines and empty lines.
    EXPECT_NE(
        parse(QStringLiteral("' first\n\n  ' indented\nrem x\na = 1 ' end\n"), QStringLiteral("FrontLines")),
        QString())
        << error().toStdString();

    struct Case
    {
        const char* text;
        const char* error;
    };
    // Line ends count as tokens here. "a = \n" fails at 1:5 because the line end stops the
    // expression, and "a = 1 b = 2" needs a line end before "b" at 1:7.
    const Case cases[] = {
        {"a = 1 b = 2\n", "End of line expected at 1:7"},
        {"a = 1\n)\n", "Syntax error at 2:1"}, // text after the statements
        {"a = 1\n\n  \n 5", "Syntax error at 4:2"},
        {"a = \n", "Expression expected at 1:5"},
    };
    // Every case must fail with exactly the message and position listed.
    for (const Case& c : cases) {
        EXPECT_EQ(parse(QString::fromUtf8(c.text), QStringLiteral("FrontLines")), QString()) << c.text;
        EXPECT_EQ(error(), QString::fromUtf8(c.error)) << c.text;
    }
}

TEST_F(FrontEnd, LanguageLine)
{
    // The reference output comes from selecting FrontLines directly.
    const QString expected = parse(QStringLiteral("a = 1\n"), QStringLiteral("FrontLines"));
    ASSERT_NE(expected, QString());
    // The first line names the syntax; reading starts on the next line (positions keep counting
    // from the top of the text).
    for (const char* text : {"#language FrontLines\na = 1\n", "#LANGUAGE  FrontLines \r\na = 1\r\n"}) {
        const QString il = parse(QString::fromUtf8(text));
        ASSERT_NE(il, QString()) << text << error().toStdString();
        EXPECT_TRUE(il.contains(QStringLiteral("<node text=\"a\" pos=\"2:2\"/>"))) << il.toStdString();
    }
    // An unknown language named in the first line throws, and does not report through ErrorMsg.
    try {
        parse(QStringLiteral("#language Nope\r\nbegin end."));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 'Nope' not found"));
    }
    // Not a language line: "#" and another word.
    EXPECT_EQ(parse(QStringLiteral("#lang FrontLines\nbegin end.")), QString());
}

TEST_F(FrontEnd, UsesThroughOnGetUnit)
{
    // Names are matched without regard to case. For an unmatched name the callback leaves text as
    // the script passed it.
    std::map<QString, QString> units = {
        {QStringLiteral("A"), QStringLiteral("uses 'C'; begin a end.")},
        {QStringLiteral("B"), QStringLiteral("begin b end.")},
        {QStringLiteral("C"), QStringLiteral("begin c end.")},
        {QStringLiteral("Bad"), QStringLiteral("begin\n  x := \nend.")},
        {QStringLiteral("Outer"), QStringLiteral("uses 'Bad'; begin end.")},
        {QStringLiteral("Empty"), QString()},
    };
    QStringList asked;
    // The callback records every name it is asked for, in order, so the test can check which units
    // are requested, in what order, and how many times.
    script.SetOnGetUnit([&](TktScript* sender, const QString& name, QString& text) {
        EXPECT_EQ(sender, &script);
        asked.append(name);
        for (const auto& [key, value] : units) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                text = value;
        }
    });

    // Listed A, B, a: B's code first, then A's with its own unit C inside; the repeated A once.
    QString il = parse(QStringLiteral("uses 'A', 'B', 'a'; begin end."));
    ASSERT_NE(il, QString()) << error().toStdString();
    EXPECT_EQ(asked, QStringList({QStringLiteral("a"), QStringLiteral("C"), QStringLiteral("B")}));
    const QString types = QStringLiteral("<types><int type=\"Integer\"/></types>");
    EXPECT_EQ(il, QStringLiteral(
                      "<program><uses unit=\"a\"><program><uses unit=\"C\"><program>"
                      "<compoundstmt pos=\"1:1\"><callstmt pos=\"1:7\"><dsgn pos=\"1:7\">"
                      "<node text=\"c\" pos=\"1:8\"/></dsgn></callstmt></compoundstmt>%1</program></uses>"
                      "<compoundstmt pos=\"1:11\"><callstmt pos=\"1:17\"><dsgn pos=\"1:17\">"
                      "<node text=\"a\" pos=\"1:18\"/></dsgn></callstmt></compoundstmt>%1</program></uses>"
                      "<uses unit=\"B\"><program><compoundstmt pos=\"1:1\"><callstmt pos=\"1:7\">"
                      "<dsgn pos=\"1:7\"><node text=\"b\" pos=\"1:8\"/></dsgn></callstmt></compoundstmt>"
                      "%1</program></uses><compoundstmt pos=\"1:21\"/>%1</program>")
                      .arg(types));

    // An empty unit gives an empty uses element.
    il = parse(QStringLiteral("uses 'Empty'; begin end."));
    // A unit with empty text gives an empty uses element and no nested program.
    EXPECT_TRUE(il.startsWith(QStringLiteral("<program><uses unit=\"Empty\"/>"))) << il.toStdString();

    // A unit that fails: its message and position, and its own name, even when used through another.
    EXPECT_EQ(parse(QStringLiteral("uses 'Outer'; begin end.")), QString());
    // An error inside a unit reached through Outer is reported with Bad's own position 3:1, and
    // ErrorUnit names Bad, not Outer.
    EXPECT_EQ(error(), QStringLiteral("Expression expected at 3:1"));
    EXPECT_EQ(script.ErrorUnit(), QStringLiteral("Bad"));
    // When the failure is in the main text, ErrorUnit stays empty even though unit B was read
    // successfully.
    EXPECT_EQ(parse(QStringLiteral("uses 'B'; begin end")), QString());
    EXPECT_EQ(error(), QStringLiteral("'.' expected at 1:20"));
    EXPECT_EQ(script.ErrorUnit(), QString());
}

TEST_F(FrontEnd, UsesThroughIncludePath)
{
    // No callback is set in this fixture, so the unit has to be found as a file in the include
    // path.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile unit(dir.filePath(QStringLiteral("U.txt")));
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write("begin u end.\r\n");
    unit.close();

    // The path is cleared first so only the two directories below are searched: one that does not
    // exist, then the real one.
    script.IncludePath().Clear();
    script.IncludePath().Add(dir.filePath(QStringLiteral("missing")));
    script.IncludePath().Add(dir.path());
    const QString il = parse(QStringLiteral("uses 'U.txt'; begin end."));
    EXPECT_TRUE(il.contains(QStringLiteral("<uses unit=\"U.txt\"><program><compoundstmt pos=\"1:1\">")))
        << il.toStdString() << error().toStdString();

    // A unit found neither by callback nor in the path throws a file error.
    EXPECT_THROW(parse(QStringLiteral("uses 'Nowhere.txt'; begin end.")), rtl::EFileError);
}

TEST_F(FrontEnd, DeepNestingIsAnErrorNotACrash)
{
    // Twenty thousand nested brackets must end in a reported error rather than exhausting the
    // stack.
    const QString deep = QString(20000, u'(') + u'1' + QString(20000, u')');
    EXPECT_EQ(parse(QStringLiteral("begin a := ") + deep + QStringLiteral(" end.")), QString());
    EXPECT_EQ(script.ErrorMsg(), QStringLiteral("Script nested too deeply"));

    // Moderate nesting is fine.
    const QString some = QString(100, u'(') + u'1' + QString(100, u')');
    // A hundred levels of nesting stay within the limit.
    EXPECT_NE(parse(QStringLiteral("begin a := ") + some + QStringLiteral(" end.")), QString())
        << error().toStdString();
}

TEST_F(FrontEnd, EndlessChainOfUnitsIsAnErrorNotACrash)
{
    // Every unit uses a unit named after itself plus "x", so u needs ux, which needs uxx, and so
    // on without end.
    script.SetOnGetUnit([](TktScript*, const QString& name, QString& text) {
        text = QStringLiteral("uses '%1x'; begin end.").arg(name);
    });
    EXPECT_EQ(parse(QStringLiteral("uses 'u'; begin end.")), QString());
    EXPECT_EQ(script.ErrorMsg(), QStringLiteral("Script nested too deeply"));
    // The nesting limit stops the chain and records the unit reached at that point, whose name
    // begins with at least "uxxx".
    EXPECT_TRUE(script.ErrorUnit().startsWith(QStringLiteral("uxxx"))) << script.ErrorUnit().toStdString();
}

TEST_F(FrontEnd, AbsentStartRuleMatchesNothing)
{
    // A grammar with no program rule reads nothing, so even "anything" produces an empty program
    // with an empty types element.
    ktRegisterLanguage(QStringLiteral("FrontNoProgram"),
                       QStringLiteral("<?xml version=\"1.0\"?><language><parser/></language>"));
    EXPECT_EQ(parse(QStringLiteral("anything"), QStringLiteral("FrontNoProgram")),
              QStringLiteral("<program><types/></program>"));
}

TEST_F(FrontEnd, ReportDataReferenceEmitsBeforeItsMatchTest)
{
    // The first reference must match "ab" and adds a "hit" element. The second accepts any
    // non-empty reference, and a closing '>' must follow.
    ktRegisterLanguage(QStringLiteral("FrontPG"), QStringLiteral(R"xml(<?xml version="1.0"?>
<language><parser/>
  <program>
    <optional><pgstring text="ab" add="hit"/></optional>
    <optional><pgstring/></optional>
    <char text="&#62;"/>
  </program>
</language>)xml"));
    // Template for the Get call that a reference emits: %1 is the column and %2 the reference
    // text.
    const QString get =
        QStringLiteral("<dsgn pos=\"1:%1\"><node text=\"Get\" pos=\"1:%1\"/><expr pos=\"1:%1\">"
                       "<string text=\"'%2'\" pos=\"1:%1\"/></expr></dsgn>");
    // The text of a reference is compared (without regard to case) after its call is emitted; a
    // reference that fails, by its text or by being empty, leaves its call in the code.
    EXPECT_EQ(parse(QStringLiteral("AB>"), QStringLiteral("FrontPG")),
              QStringLiteral("<program>") + get.arg(3).arg(QStringLiteral("AB")) +
                  QStringLiteral("<hit text=\"AB\" pos=\"1:3\"/>") + get.arg(3).arg(QString()) +
                  QStringLiteral("<types/></program>"))
        << error().toStdString();
    // With "cd", the first reference emits Get and then fails its text test; the second reads "cd"
    // again and succeeds, so Get('cd') appears twice.
    EXPECT_EQ(parse(QStringLiteral("cd>"), QStringLiteral("FrontPG")),
              QStringLiteral("<program>") + get.arg(3).arg(QStringLiteral("cd")) +
                  get.arg(3).arg(QStringLiteral("cd")) + QStringLiteral("<types/></program>"))
        << error().toStdString();
}

// The language line with the built-in syntaxes: the second syntax takes over, keeping the case
// sensitivity and the second line-comment opener that the first one set.
TEST_F(FrontEnd, LanguageLineWithBuiltInSyntaxes)
{
    // The syntaxes named below are used only after this call.
    ktInitialize();
    const auto parseIn = [&](const QString& syntax, const char* text) {
        return parse(QString::fromUtf8(text), syntax);
    };
    // JScript inside a PascalScript script: a function declaration and a call without semicolon.
    const QString js =
        parseIn(QStringLiteral("PascalScript"), "#language JScript\r\nfunction f() { }\r\nf()");
    EXPECT_TRUE(js.contains(QStringLiteral("<function pos=\"2:1\">")))
        << js.toStdString() << error().toStdString();
    // An unknown language throws here too, even when the first syntax is a built-in one.
    try {
        parseIn(QStringLiteral("PascalScript"), "#language NoSuchSyntax\r\nbegin end.");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 'NoSuchSyntax' not found"));
    }
    // From C++Script: PascalScript keywords now match only in lower case.
    EXPECT_NE(parseIn(QStringLiteral("C++Script"), "#language PascalScript\r\nbegin end."), QString())
        << error().toStdString();
    // Starting from C++Script, upper-case PascalScript keywords fail at 2:1 while lower case
    // succeeds.
    EXPECT_EQ(parseIn(QStringLiteral("C++Script"), "#language PascalScript\r\nBEGIN END."), QString());
    EXPECT_EQ(error(), QStringLiteral("'BEGIN' expected at 2:1"));
    // From BasicScript: "rem" still opens a line comment.
    const QString fromBasic =
        parseIn(QStringLiteral("BasicScript"), "#language PascalScript\r\nbegin remark\r\nend.");
    // "remark" begins with "rem", so the rest of the line is a comment and the compound statement
    // is empty.
    EXPECT_EQ(fromBasic, QStringLiteral("<program><compoundstmt pos=\"2:1\"/><types/></program>"))
        << error().toStdString();
    // Directly in PascalScript, "remark" is an ordinary identifier, which shows the comment comes
    // from the BasicScript start.
    EXPECT_TRUE(parseIn(QStringLiteral("PascalScript"), "begin remark\r\nend.")
                    .contains(QStringLiteral("<node text=\"remark\"")));
}
