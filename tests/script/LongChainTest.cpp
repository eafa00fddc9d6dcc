// Long flat chains of operators, as a generated script joining thousands of fields writes them:
// however long, they compile and run with the values and order of a short chain, in every syntax.

#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rtl::Variant;

namespace {

// How each syntax writes the program around one assignment to s. F(i) appends "i," to log and
// gives i back.
struct Syntax
{
    const char* name;
    const char* head; // declarations and F, up to the expression assigned to s
    const char* tail;
    const char* quote;  // a string literal's quote
    const char* concat; // the text operator
    const char* andOp;
    const char* orOp;
    const char* equals;
};

const Syntax kSyntaxes[] = {
    {"PascalScript",
     "var s: Variant; log: String;\nfunction F(i: Integer): Integer;\nbegin\n  log := log + IntToStr(i) + "
     "',';\n"
     "  Result := i;\nend;\nbegin\n  s := ",
     ";\nend.", "'", "+", "and", "or", "="},
    {"C++Script",
     "variant s; string log;\nint F(int i) { log = log + IntToStr(i) + \",\"; return i; }\n{\n  s = ", ";\n}",
     "\"", "+", "&&", "||", "=="},
    {"BasicScript",
     "Dim s\nDim log\nlog = \"\"\nFunction F(i)\n  log = log & i & \",\"\n  Return i\nEnd Function\ns = ",
     "\n", "\"", "&", "And", "Or", "="},
    {"JScript", "var s; var log = \"\";\nfunction F(i) { log = log + IntToStr(i) + \",\"; return i; }\ns = ",
     ";\n", "\"", "+", "&&", "||", "=="},
};

// first, then Count terms, each joined by the next operator of Ops in turn.
std::string chain(const std::string& first, const std::vector<std::string>& ops, int count,
                  const std::string& term)
{
    std::string s = first;
    s.reserve(s.size() + static_cast<size_t>(count) * (term.size() + 4));
    for (int i = 0; i < count; ++i) {
        s += ' ';
        s += ops[static_cast<size_t>(i) % ops.size()];
        s += ' ';
        s += term;
    }
    return s;
}

class LongChainTest : public ::testing::Test
{
protected:
    void SetUp() override { ktInitialize(); }

    // Compiles and runs the program assigning Expr to s; s's value, or a failure naming the error.
    Variant run(TktScript& script, const Syntax& syntax, const std::string& expr)
    {
        script.AddRTTI();
        const std::string text = syntax.head + expr + syntax.tail;
        if (!scripttest::compileText(script, syntax.name, text.c_str())) {
            ADD_FAILURE() << syntax.name << ": " << script.ErrorMsg().toStdString() << " at "
                          << script.ErrorPos().toStdString();
            return Variant();
        }
        script.Execute();
        return script.Variables(QStringLiteral("s"));
    }
};

} // namespace

// The reported shapes: a sum of ones and a concatenation, 4,000 and 100,000 terms long.
TEST_F(LongChainTest, SumsAndConcatenationsOfAnyLength)
{
    for (const Syntax& syntax : kSyntaxes) {
        SCOPED_TRACE(syntax.name);
        for (const int count : {4000, 100000}) {
            TktScript sum;
            EXPECT_EQ(run(sum, syntax, chain("0", {"+"}, count, "1")), Variant(count)) << count;

            // Texts joined with "+" take the same path as with "&"; the longer run is kept to the
            // one syntax that joins with "&", which keeps the sanitizer build's run short.
            if (count > 4000 && std::string(syntax.concat) != "&")
                continue;
            const std::string q = syntax.quote;
            TktScript text;
            const Variant joined = run(text, syntax, chain(q + q, {syntax.concat}, count, q + "ab" + q));
            EXPECT_EQ(rtl::varToStr(joined), QStringLiteral("ab").repeated(count)) << count;
        }
    }
}

// Values and types follow the rules of a short chain: operators of one priority mixed, overflow
// into 64-bit integers, Null passing through, text taking numbers, and the Boolean short cut.
TEST_F(LongChainTest, ValuesFollowTheRulesOfShortChains)
{
    const int count = 4000;
    for (const Syntax& syntax : kSyntaxes) {
        SCOPED_TRACE(syntax.name);
        {
            TktScript script;
            EXPECT_EQ(run(script, syntax, chain("7", {"+", "-"}, count, "3")), Variant(7));
        }
        {
            TktScript script;
            const Variant v = run(script, syntax, chain("2000000000", {"+"}, count, "2000000000"));
            EXPECT_EQ(v.varType(), rtl::varInt64);
            EXPECT_EQ(v.toInt64(), 2000000000LL * (count + 1));
        }
        {
            TktScript script;
            EXPECT_TRUE(run(script, syntax, chain("Null", {"+"}, count, "1")).isNull());
        }
        if (std::string(syntax.concat) == "&") {
            // A number after a text joins as its text.
            const std::string q = syntax.quote;
            TktScript script;
            EXPECT_EQ(rtl::varToStr(run(script, syntax, chain(q + "x" + q, {syntax.concat}, count, "1"))),
                      QStringLiteral("x") + QStringLiteral("1").repeated(count));
        }
        {
            // Comparisons of one priority chain too: ((1 < 2) = True) = True ...
            TktScript script;
            EXPECT_EQ(run(script, syntax, chain("1 < 2", {syntax.equals}, count, "(1 < 2)")), Variant(true));
        }
        {
            // The short cut ends a long chain of conditions without reading the rest.
            const std::string test = std::string("(F(1) ") + syntax.equals + " 2)";
            TktScript falseAnd;
            EXPECT_EQ(run(falseAnd, syntax, chain("(1 > 2)", {syntax.andOp}, count, test)), Variant(false));
            EXPECT_EQ(falseAnd.Variables(QStringLiteral("log")), Variant(QString()));
            TktScript trueOr;
            EXPECT_EQ(run(trueOr, syntax, chain("(1 < 2)", {syntax.orOp}, count, test)), Variant(true));
            EXPECT_EQ(trueOr.Variables(QStringLiteral("log")), Variant(QString()));
        }
    }
}

// Every term is read once, from left to right.
TEST_F(LongChainTest, TermsAreReadLeftToRight)
{
    const int count = 4001; // F(1) and 4,000 more terms
    std::string expr = "F(1)";
    QString expectedLog = QStringLiteral("1,");
    for (int i = 2; i <= count; ++i) {
        expr += " + F(" + std::to_string(i) + ")";
        expectedLog += QString::number(i) + u',';
    }
    for (const Syntax& syntax : kSyntaxes) {
        SCOPED_TRACE(syntax.name);
        TktScript script;
        EXPECT_EQ(run(script, syntax, expr), Variant(count * (count + 1) / 2));
        EXPECT_EQ(rtl::varToStr(script.Variables(QStringLiteral("log"))), expectedLog);
    }
}

TEST_F(LongChainTest, EvaluateTakesLongChains)
{
    for (const Syntax& syntax : kSyntaxes) {
        TktScript script;
        script.AddRTTI();
        script.SetSyntaxType(QString::fromLatin1(syntax.name));
        EXPECT_EQ(script.Evaluate(QString::fromStdString(chain("1", {"*", "/"}, 4000, "2"))), Variant(1.0))
            << syntax.name;
    }
}

// The intermediate code of a long chain is flat: it is written and read back, and runs the same.
TEST_F(LongChainTest, IntermediateCodeOfLongChainsReadsBack)
{
    const int count = 20000; // five times the nesting limit, were each term a level
    TktScript source;
    ASSERT_EQ(run(source, kSyntaxes[0], chain("0", {"+"}, count, "1")), Variant(count));
    QBuffer code;
    code.open(QIODevice::ReadWrite);
    ASSERT_TRUE(source.GetILCode(code));
    code.seek(0);

    TktScript copy;
    copy.AddRTTI();
    ASSERT_TRUE(copy.SetILCode(code))
        << copy.ErrorMsg().toStdString() << " at " << copy.ErrorPos().toStdString();
    copy.Execute();
    EXPECT_EQ(copy.Variables(QStringLiteral("s")), Variant(count));
}

namespace {

// Compiles stored intermediate code whose program is Body; s's text, or the compile error.
std::string runStored(const std::string& body)
{
    TktScript script;
    script.AddRTTI();
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    QByteArray il = "<?xml version=\"1.0\"?><program><var pos=\"1:1\"><ident text=\"s\"/><type "
                    "text=\"Variant\"/></var><assignstmt pos=\"2:1\"><dsgn><node text=\"s\"/></dsgn>" +
                    QByteArray::fromStdString(body) + "</assignstmt></program>";
    QBuffer in(&il);
    in.open(QIODevice::ReadOnly);
    if (!script.SetILCode(in))
        return ("compile error: " + script.ErrorMsg() + QStringLiteral(" at ") + script.ErrorPos())
            .toStdString();
    script.Execute();
    return rtl::varToStr(script.Variables(QStringLiteral("s"))).toStdString();
}

std::string repeated(const std::string& part, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += part;
    return s;
}

} // namespace

// Stored code is outside input: only chains are exempt from the nesting limit, and grouping
// elements nested as deep as the file format allows are read without recursion.
TEST_F(LongChainTest, StoredCodeKeepsItsNestingLimit)
{
    // Inner expression elements group without adding a level.
    EXPECT_EQ(
        runStored(repeated("<expr pos=\"2:3\">", 9990) + "<number text=\"1\"/>" + repeated("</expr>", 9990)),
        "1");
    // Unary operators nest: each is a level, even though each is the left child of the next.
    EXPECT_EQ(runStored("<expr pos=\"2:3\">" + repeated("<op text=\"unminus\"/>", 3000) +
                        "<number text=\"1\"/></expr>"),
              "1");
    EXPECT_EQ(runStored("<expr pos=\"2:3\">" + repeated("<op text=\"unminus\"/>", 50000) +
                        "<number text=\"1\"/></expr>"),
              "compile error: Script nested too deeply at 2:3");
    // A chain whose every right operand opens a bracket is nesting, however it is spelt.
    EXPECT_EQ(runStored("<expr pos=\"2:3\">" +
                        repeated("<number text=\"1\"/><op text=\"+\"/><op text=\"(\"/>", 5000) +
                        "<number text=\"1\"/>" + repeated("<op text=\")\"/>", 5000) + "</expr>"),
              "compile error: Script nested too deeply at 2:3");
}
