/*
 * Tests the expression evaluator by feeding TktExpression objects token by token, the way a
 * compiler would, then finalizing, evaluating and optimizing them. The fixture fills a TktScript
 * with type names, typed variables, two reflected classes and an object variable. parse maps
 * space-separated text onto AddOperator, AddConst, AddSet and AddDesignator calls, and compiled
 * also expects Finalize to return an empty string. The tests check values and static types, tree
 * shapes, membership, class tests, error positions, short-circuit evaluation, compound-assignment
 * optimization and single-item access, always in the order parse, Finalize, then GetValue or
 * Optimize.
 */
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iexpression.h"
#include "script/kt_iinterpreter.h"
#include "tests/script/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using rtl::Variant;

namespace {

// What the compiler hands an expression for a name: a designator over an item. A plain variable
// designator says so, and the expression then reads the variable directly.
class TTestDesignator : public TktCustomVariable
{
public:
    // Has an empty name and copies the wrapped item's type, type name and read-only flag, so an
    // expression made of this designator reports the item's read-only state.
    TTestDesignator(TktCustomVariable* AVar, bool APlain)
        : TktCustomVariable(QString(), AVar->Typ(), AVar->TypeName()), FVar(AVar), FPlain(APlain)
    {
        FIsReadOnly = AVar->IsReadOnly();
    }
    // A non-plain designator returns null here, and Optimize then refuses to build a compound
    // assignment, as the notPlain row of CompoundAssignments shows.
    TktCustomVariable* DirectVariable() const override { return FPlain ? FVar : nullptr; }
    Variant GetValue() override { return FVar->GetValue(); }
    void SetValue(const Variant& Value) override { FVar->SetValue(Value); }

private:
    TktCustomVariable* FVar;
    bool FPlain;
};

// A function-like item that counts its calls.
class TCounter : public TktCustomVariable
{
public:
    // parse finds counters by their key in the counters map, so the fixed name "f" never clashes
    // with the script variable "f".
    TCounter(Variant AResult) : TktCustomVariable("f", fvtBool, ""), FResult(std::move(AResult)) {}
    // Each read counts, so BooleanShortCut can tell whether the right operand was evaluated at
    // all.
    Variant GetValue() override
    {
        ++Calls;
        return FResult;
    }
    int Calls = 0;

private:
    Variant FResult;
};

// Registered with rtl reflection so "is" can test against it; obj holds an instance of this class.
class TExprSample : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TExprSample)
};
// Not related to TExprSample by inheritance, so "obj is TExprOther" evaluates to false.
class TExprOther : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TExprOther)
};

} // namespace

const rtl::ClassInfo& TExprSample::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TExprSample>("TExprSample", &rtl::Persistent::staticClassInfo()).build();
    return info;
}
const rtl::ClassInfo& TExprOther::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TExprOther>("TExprOther", &rtl::Persistent::staticClassInfo()).build();
    return info;
}

namespace {

// Only these exact texts go to AddOperator; "unminus" is the unary minus, and every other token
// becomes a set, a constant, a boolean, a counter or a script name.
const QStringList kOperators = {"+",   "-",   "*",   "/",   "div", "mod", "and",    "or",
                                "xor", "not", "(",   ")",   "=",   "<>",  "<",      ">",
                                "<=",  ">=",  "shl", "shr", "in",  "is",  "strcat", "unminus"};

class Expressions : public ::testing::Test
{
protected:
    // Type names come first, then variables, then the classes, and obj last because its type name
    // refers to a registered class.
    void SetUp() override
    {
        const std::pair<const char*, TktVarType> types[] = {{"Integer", fvtInt},   {"Int64", fvtInt64},
                                                            {"Boolean", fvtBool},  {"Extended", fvtFloat},
                                                            {"String", fvtString}, {"Variant", fvtVariant}};
        for (const auto& [name, typ] : types)
            script.Add(name, std::make_unique<TktTypeVariable>(name, typ, QString()));
        var("x", fvtInt, Variant(0));
        var("i", fvtInt, Variant(7));
        var("big", fvtInt64, Variant(int64_t(5)));
        var("f", fvtFloat, Variant(1.5));
        var("s", fvtString, Variant("abc"));
        var("b", fvtBool, Variant(true));
        var("v", fvtVariant, Variant());
        var("vs", fvtVariant, Variant("abc"));
        // The Null between 1 and 3 marks a range, so arr stands for 1..3 plus 10, as Membership
        // expects.
        var("arr", fvtVariant, Variant::arrayOf({Variant(1), Variant(), Variant(3), Variant(10)}));
        // Declared fvtArray rather than fvtVariant, which makes Finalize reject "x in list" while
        // it accepts "x in arr".
        var("list", fvtArray, Variant::arrayOf({Variant(1)}));
        // Each class is added under its reflected name and linked to the script through
        // SetProgram, so "TExprSample" resolves as a name in "obj is TExprSample".
        for (const rtl::ClassInfo* info : {&TExprSample::staticClassInfo(), &TExprOther::staticClassInfo()}) {
            auto cls = std::make_unique<TktClassVariable>(info, "");
            cls->SetProgram(&script);
            script.Add(info->Name(), std::move(cls));
        }
        // Holds a handle to the fixture's own sample; ClassTest later stores 0 to make it nil.
        objVar = var("obj", fvtClass,
                     Variant(rtl::ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(&sample))));
        objVar->SetTypeName("TExprSample");
    }

    TktVariable* var(const char* name, TktVarType typ, const Variant& value)
    {
        // Class variables get an empty type name and all others get "T"; obj's real type name is
        // set separately in SetUp.
        return exprtest::addVariable(script, name, typ, typ == fvtClass ? "" : "T", value);
    }

    // Feeds tokens as the compiler would: operators by text, numbers and quoted texts as constants,
    // "[ ... ]" as a set ("..": range marker), other words as designators of the script's items.
    // Each token is at column 2*k+1 of line 1, so errors name the operator's place.
    std::unique_ptr<TktExpression> parse(const QString& text)
    {
        // Passing &script lets the expression look names up in the fixture's script.
        auto e = std::make_unique<TktExpression>(&script);
        // Tokens are split on spaces only, so every token in a test must be spaced, and a set such
        // as "[1,3..5]" must contain no spaces.
        const QStringList tokens = text.split(' ', Qt::SkipEmptyParts);
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const QString& t = tokens[k];
            // The position is "1:" plus the 1-based token index; in "1 + 2 * s" the "*" gets
            // "1:4", which is the place Finalize reports.
            e->SetSourcePos(QStringLiteral("1:%1").arg(k + 1));
            if (kOperators.contains(t)) {
                e->AddOperator(t);
            } else if (t.startsWith('[')) {
                e->AddSet(exprtest::setOf(t));
            } else if (t[0].isDigit() || t[0] == '$' || t[0] == '\'') {
                e->AddConst(ParserStringToVariant(t));
            } else if (t == "true" || t == "false") {
                e->AddConst(Variant(t == "true"));
            } else if (counters.count(t)) {
                e->AddDesignator(std::make_unique<TTestDesignator>(counters[t].get(), false));
            } else {
                TktCustomVariable* item = script.Find(t);
                // An unknown name throws a std::runtime_error, which fails the test instead of
                // leaving an empty designator.
                if (!item)
                    throw std::runtime_error("unknown name " + t.toStdString());
                // Class items get a non-plain designator, so only variables are read directly.
                e->AddDesignator(
                    std::make_unique<TTestDesignator>(item, !dynamic_cast<TktClassVariable*>(item)));
            }
        }
        return e;
    }

    // EXPECT_EQ does not stop the test, so the expression is still returned even if Finalize
    // reported an error.
    std::unique_ptr<TktExpression> compiled(const QString& text)
    {
        auto e = parse(text);
        EXPECT_EQ(e->Finalize(), "") << text.toStdString();
        return e;
    }

    // Members are destroyed in reverse order, so counters and script go before sample.
    TExprSample sample;
    TktScript script;
    TktVariable* objVar = nullptr;
    // Looked up by parse at token time, so a test must fill this map before it compiles text that
    // uses these names.
    std::map<QString, std::unique_ptr<TCounter>> counters;
};

} // namespace

TEST_F(Expressions, PrioritiesAndValues)
{
    // Each row holds the text, the expected value and the static type. For example, "10 - 3 - 2"
    // gives 5 because it groups as (10-3)-2. "6 and 3 or 8" is bitwise: 6 and 3 is 2, then 2 or 8
    // is 10. "2 shl 3 shr 1" is 16 shr 1, which is 8. "i - big" gives int64 2, but its type is
    // fvtInt, taken from the left operand.
    const std::tuple<const char*, Variant, TktVarType> table[] = {
        {"10 - 3 - 2", Variant(5), fvtInt},
        {"7 / 2", Variant(3.5), fvtFloat},
        {"7 div 2", Variant(3), fvtInt},
        {"7 mod 2", Variant(1), fvtInt},
        {"2 + 3 * 4", Variant(14), fvtInt},
        {"( 2 + 3 ) * 4", Variant(20), fvtInt},
        {"2 * ( 3 + 4 ) - 1", Variant(13), fvtInt},
        {"( ( 1 + 2 ) )", Variant(3), fvtInt},
        {"unminus 2 - 3", Variant(-5), fvtInt},
        {"2 * unminus 3 + 1", Variant(-5), fvtInt},
        {"1 + 2 * 3 - 4", Variant(3), fvtInt},
        {"2 shl 3 shr 1", Variant(8), fvtInt},
        {"i + f", Variant(8.5), fvtFloat},
        {"big * f", Variant(7.5), fvtFloat},
        {"i - big", Variant(int64_t(2)), fvtInt}, // the left operand's kind
        {"3 > 2", Variant(true), fvtBool},
        {"'a' < 'b'", Variant(true), fvtBool},
        {"s + 'd'", Variant("abcd"), fvtString},
        {"vs strcat 1", Variant("abc1"), fvtVariant},
        {"v strcat 2", Variant(), fvtVariant}, // Null on the left: variant addition, Null propagates
        {"1 strcat 2", Variant(3), fvtInt},
        {"b and not false", Variant(true), fvtBool},
        {"6 and 3 or 8", Variant(10), fvtInt},
        {"b xor true", Variant(false), fvtBool},
        {"( 1 = 1 ) and ( 2 = 3 )", Variant(false), fvtBool},
    };
    for (const auto& [text, value, typ] : table) {
        SCOPED_TRACE(text);
        auto e = compiled(text);
        const Variant got = e->GetValue();
        // On a mismatch, the message shows the type name and the text of the value actually
        // returned.
        EXPECT_EQ(got, value) << got.typeName().toStdString() << " " << rtl::varToStr(got).toStdString();
        // Typ is the type Finalize worked out, so it can differ from the kind of the runtime
        // value, as in the "i - big" row.
        EXPECT_EQ(e->Typ(), typ);
    }
}

TEST_F(Expressions, TreeShapes)
{
    // Subtraction associates to the left.
    auto chain = compiled("1 - 2 - 3");
    // In "1 - 2 - 3" the root is the second minus, and its left child is the first minus, which
    // shows left association.
    auto* top = dynamic_cast<TMinusNode*>(chain->Node());
    ASSERT_NE(top, nullptr);
    EXPECT_NE(dynamic_cast<TMinusNode*>(top->Left()), nullptr);
    EXPECT_NE(dynamic_cast<TktOperandNode*>(top->Right()), nullptr);

    // "not" applied to a comparison binds to the left operand only.
    auto cmp = compiled("not b = false");
    // In "not b = false" the root is the equality and its left child is the not node, whose parent
    // link points back to that root.
    auto* eq = dynamic_cast<TEqNode*>(cmp->Node());
    ASSERT_NE(eq, nullptr);
    EXPECT_NE(dynamic_cast<TNotNode*>(eq->Left()), nullptr);
    EXPECT_EQ(eq->Left()->Parent(), eq);

    // No bracket placeholders survive.
    auto br = compiled("( 1 + 2 ) * ( 3 - 4 )");
    // Once Finalize has run, the brackets leave no nodes behind: the operands of the
    // multiplication are the plus and minus nodes themselves, and (1+2)*(3-4) gives -3.
    auto* mul = dynamic_cast<TMulNode*>(br->Node());
    ASSERT_NE(mul, nullptr);
    EXPECT_NE(dynamic_cast<TPlusNode*>(mul->Left()), nullptr);
    EXPECT_NE(dynamic_cast<TMinusNode*>(mul->Right()), nullptr);
    EXPECT_EQ(br->GetValue(), Variant(-3));
}

TEST_F(Expressions, Membership)
{
    // The static_cast relies on var having created x as a TktVariable.
    TktVariable* x = static_cast<TktVariable*>(script.Find("x"));
    // Both expressions are compiled once and evaluated again after each change to x, which shows
    // that x is read at GetValue time and not when the expression is built.
    auto inSet = compiled("x in [1,3..5]");
    auto inArr = compiled("x in arr");
    EXPECT_EQ(inSet->Typ(), fvtBool);
    // Values 0 to 11 cover the cases below, inside, between and above the members. For n=2 the set
    // gives false but arr gives true, because arr's range 1..3 includes 2.
    for (int n = 0; n <= 11; ++n) {
        x->SetValue(Variant(n));
        EXPECT_EQ(inSet->GetValue(), Variant(n == 1 || (n >= 3 && n <= 5))) << n;
        EXPECT_EQ(inArr->GetValue(), Variant((n >= 1 && n <= 3) || n == 10)) << n;
    }
    // A set can hold string members as well as numbers.
    auto strings = compiled("s in ['x','abc']");
    EXPECT_EQ(strings->GetValue(), Variant(true));

    // A set constructor is a variant holding an array, Null marking a range.
    auto set = compiled("[1,3..5]");
    EXPECT_EQ(set->Typ(), fvtVariant);
    // The range 3..5 appears in the value as 3, Null, 5.
    EXPECT_EQ(set->GetValue(), Variant::arrayOf({Variant(1), Variant(3), Variant(), Variant(5)}));
}

TEST_F(Expressions, ClassTest)
{
    auto e = compiled("obj is TExprSample");
    EXPECT_EQ(e->Typ(), fvtBool);
    EXPECT_EQ(e->GetValue(), Variant(true));
    EXPECT_EQ(compiled("obj is TExprOther")->GetValue(), Variant(false));
    // Storing 0 makes obj nil, and the same compiled expression then evaluates to false.
    objVar->SetValue(Variant(0));
    EXPECT_EQ(e->GetValue(), Variant(false)); // nil
}

TEST_F(Expressions, FinalizeRejectsUnfitOperandsAtTheOperator)
{
    // Each row pairs the text with the position Finalize returns, which is the place of the
    // operator whose operands do not fit. In "1 + 2 * s" it is "*" at token 4 and not "+"; in "1 =
    // 1 and 2 = 3" it is token 6, the second "=".
    const std::pair<const char*, const char*> table[] = {
        {"s - 1", "1:2"},           {"1 + 2 * s", "1:4"},   {"b + 1", "1:2"},     {"b < true", "1:2"},
        {"unminus s", "1:1"},       {"obj + obj", "1:2"},   {"obj < obj", "1:2"}, {"1 + b", "1:2"},
        {"s * 2 - 1", "1:2"},       {"list + list", "1:2"}, {"f * big", "1:2"},   {"b strcat 1", "1:2"},
        {"1 = 1 and 2 = 3", "1:6"}, {"x in list", "1:2"},
    };
    for (const auto& [text, pos] : table) {
        // parse is used instead of compiled because an error is expected here.
        auto e = parse(text);
        EXPECT_EQ(e->Finalize(), QString(pos)) << text;
    }
    // These texts must be accepted. Note the contrasts with the rejected table: "s strcat 1" is
    // accepted but "b strcat 1" is not, "i + big" is accepted but "f * big" is not, and "s in [1]"
    // is accepted even though its member is a number.
    for (const char* ok : {"s = 'x'", "s + s", "obj = obj", "obj <> obj", "b = true", "v - 1", "1 - v",
                           "not b", "i + big", "obj is TExprSample", "s in [1]", "s strcat 1"}) {
        auto e = parse(ok);
        EXPECT_EQ(e->Finalize(), "") << ok;
    }
}

TEST_F(Expressions, BooleanShortCut)
{
    // The counters must exist before compiling, because parse looks them up while it reads tokens.
    counters["calledT"] = std::make_unique<TCounter>(Variant(true));
    counters["calledF"] = std::make_unique<TCounter>(Variant(false));
    // These references stay valid because the map holds unique_ptrs, and the later assignments add
    // no new keys.
    TCounter& t = *counters["calledT"];
    TCounter& f = *counters["calledF"];

    // With false on the left, "and" never reads the right operand; with b true on the left, it
    // reads it exactly once.
    auto andFalse = compiled("false and calledT");
    EXPECT_EQ(andFalse->GetValue(), Variant(false));
    EXPECT_EQ(t.Calls, 0);
    auto andTrue = compiled("b and calledT");
    EXPECT_EQ(andTrue->GetValue(), Variant(true));
    EXPECT_EQ(t.Calls, 1);
    // "or" skips its right operand when the left is true, and reads it when the left is false.
    auto orTrue = compiled("true or calledF");
    EXPECT_EQ(orTrue->GetValue(), Variant(true));
    EXPECT_EQ(f.Calls, 0);
    auto orFalse = compiled("false or calledF");
    EXPECT_EQ(orFalse->GetValue(), Variant(false));
    EXPECT_EQ(f.Calls, 1);
}

TEST_F(Expressions, CompoundAssignments)
{
    TktVariable* x = static_cast<TktVariable*>(script.Find("x"));
    TktVariable* s = static_cast<TktVariable*>(script.Find("s"));
    // toX and toS wrap plain variables, so Optimize can target them; notPlain wraps x without
    // exposing it directly.
    TTestDesignator toX(x, true), toS(s, true), notPlain(x, false);

    // Optimize returns the operator when the expression is target op value, or value op target for
    // "+" and "*", and returns " " otherwise. After a match, GetValue gives only the remaining
    // operand, so "x + 1" gives 1. "2 - x" does not match because order matters, and evaluates to
    // 2-0=2. "'a' + s" does not match either and gives "aabc".
    const std::tuple<const char*, TTestDesignator*, const char*, Variant> table[] = {
        {"x + 1", &toX, "+", Variant(1)},      {"x - 2", &toX, "-", Variant(2)},
        {"x * 3", &toX, "*", Variant(3)},      {"x / 4", &toX, "/", Variant(4)},
        {"1 + x", &toX, "+", Variant(1)},      {"5 * x", &toX, "*", Variant(5)},
        {"2 - x", &toX, " ", Variant(2)},      {"i + 1", &toX, " ", Variant(8)},
        {"x + 1", &notPlain, " ", Variant(1)}, {"'a' + s", &toS, " ", Variant("aabc")},
        {"s + 'z'", &toS, "+", Variant("z")},  {"x + 1 > 0", &toX, " ", Variant(true)},
    };
    for (const auto& [text, target, op, value] : table) {
        SCOPED_TRACE(text);
        // x is reset to 0 before each row, so rows that are not optimized evaluate against a known
        // x.
        x->SetValue(Variant(0));
        auto e = compiled(text);
        EXPECT_EQ(e->Optimize(target), QString(op));
        EXPECT_EQ(e->GetValue(), value);
    }
}

TEST_F(Expressions, SingleItemsAndAssignableExpressions)
{
    TktVariable* x = static_cast<TktVariable*>(script.Find("x"));
    // A single plain designator exposes its variable through SingleItem and can be written through
    // the expression.
    auto plain = compiled("x");
    EXPECT_EQ(plain->SingleItem(), x);
    EXPECT_FALSE(plain->IsReadOnly());
    plain->SetValue(Variant(9)); // by-reference arguments come back this way
    EXPECT_EQ(x->GetValue(), Variant(9));

    // A lone constant still has a SingleItem that holds its value, but the expression is read-only
    // and writes to it have no effect.
    auto constant = compiled("5");
    ASSERT_NE(constant->SingleItem(), nullptr);
    EXPECT_EQ(constant->SingleItem()->GetValue(), Variant(5));
    EXPECT_TRUE(constant->IsReadOnly());
    constant->SetValue(Variant(1)); // ignored
    EXPECT_EQ(constant->GetValue(), Variant(5));

    auto sum = compiled("x + 1");
    EXPECT_EQ(sum->SingleItem(), nullptr);
    EXPECT_TRUE(sum->IsReadOnly());

    // An empty expression passes Finalize and evaluates to Null.
    auto empty = std::make_unique<TktExpression>(&script);
    EXPECT_EQ(empty->Finalize(), "");
    EXPECT_TRUE(empty->GetValue().isNull());
}

TEST_F(Expressions, RunTimeErrorsPropagateAndMalformedInputIsRefused)
{
    // Integer division by zero and float division by zero raise different exception types, and
    // only when the expression is evaluated.
    EXPECT_THROW(compiled("1 div 0")->GetValue(), rtl::EDivByZero);
    EXPECT_THROW(compiled("1 / 0")->GetValue(), rtl::EZeroDivide);
    // Brackets that do not match throw while the tokens are added, before Finalize runs.
    EXPECT_THROW(parse("1 + 2 )"), rtl::Exception);
    EXPECT_THROW(parse("( )"), rtl::Exception);
    TktExpression e(&script);
    // One constant is added first, so an operator is allowed in this position and only the unknown
    // text "**" is refused.
    e.AddConst(Variant(1));
    EXPECT_THROW(e.AddOperator("**"), rtl::Exception);
    // "x in 5" passes Finalize but fails at evaluation because 5 is not an array.
    EXPECT_THROW(compiled("x in 5")->GetValue(), rtl::EVariantNotAnArrayError);
}
