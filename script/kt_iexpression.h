#pragma once

// Expression trees: the compiler feeds the flat items of an expression one by one; operators are
// placed by priority, and the finished tree is typed (Finalize), marked for the Boolean short cut
// and, for assignments, possibly turned into a compound assignment (Optimize).

#include "rtl/Variant.h"
#include "script/kt_iinterpreterItems.h"

#include <QString>

#include <cstdint>

#include <memory>

class TktScript;

enum TktOperatorType
{
    opNone,
    opGreat,
    opLess,
    opLessEq,
    opGreatEq,
    opNonEq,
    opEq,
    opPlus,
    opMinus,
    opOr,
    opXor,
    opMul,
    opDivFloat,
    opDivInt,
    opMod,
    opAnd,
    opShl,
    opShr,
    opLeftBracket,
    opRightBracket,
    opNot,
    opUnMinus,
    opIn,
    opIs
};

// A node of the tree. Children are owned; a lower priority binds tighter (operands 0).
class TktExpressionNode : public TktCustomVariable
{
public:
    TktExpressionNode(TktVarType ATyp, const QString& ATypeName)
        : TktCustomVariable(QString(), ATyp, ATypeName)
    {}
    // Frees the subtree without recursion: a tree may be deeper than the stack allows.
    ~TktExpressionNode() override;

    virtual int Priority() const = 0;
    // The value as a condition: True, or anything that converts to True.
    virtual bool IsTrue()
    {
        const rtl::Variant v = GetValue();
        return v.isBool() ? v.boolValue() : v.toBool();
    }

    // Into Left when that is empty, else into Right; a node with both children raises.
    void AddNode(std::unique_ptr<TktExpressionNode> Node);
    // Clears whichever link holds Node and hands it back.
    std::unique_ptr<TktExpressionNode> RemoveNode(TktExpressionNode* Node);
    // Puts New into the link that holds Old and hands Old back.
    std::unique_ptr<TktExpressionNode> ReplaceNode(TktExpressionNode* Old,
                                                   std::unique_ptr<TktExpressionNode> New);

    TktExpressionNode* Left() const { return FLeft.get(); }
    TktExpressionNode* Right() const { return FRight.get(); }
    TktExpressionNode* Parent() const { return FParent; }
    // Where a constant's or a parameter's value lies, else nullptr.
    const rtl::Variant* InPlace() const { return FInPlace; }
    // A binary operator's priority; 0 for any other node.
    int BinaryPriority() const { return FBinaryPriority; }

protected:
    rtl::Variant LeftValue() const { return FLeft ? FLeft->GetValue() : rtl::Variant(); }
    rtl::Variant RightValue() const { return FRight ? FRight->GetValue() : rtl::Variant(); }
    // Op(right operand's value): an operand that lies in place (FInPlace) is read there, anything
    // else is evaluated. Saves a copy for the "n - 1" and "n < 2" of every call.
    template <class Op> auto WithRight(Op op) const
    {
        if (FRight && FRight->FInPlace)
            return op(*FRight->FInPlace);
        return op(RightValue());
    }
    // Op(left, right) for an operator that only reads its operands. The left one is read in place
    // only when the right one lies in place too: evaluating the right side could change it.
    template <class Op> auto WithOperands(Op op) const
    {
        if (FLeft && FLeft->FInPlace && FRight && FRight->FInPlace)
            return op(*FLeft->FInPlace, *FRight->FInPlace);
        const rtl::Variant left = LeftValue();
        return WithRight([&](const rtl::Variant& r) { return op(left, r); });
    }

    std::unique_ptr<TktExpressionNode> FLeft;
    std::unique_ptr<TktExpressionNode> FRight;
    TktExpressionNode* FParent = nullptr;
    int FBinaryPriority = 0;
    // The value of a constant or a parameter where it lies: read without a copy or a call (a
    // parameter has no read hook).
    const rtl::Variant* FInPlace = nullptr;
};

// A constant. Its kind comes from the value: Boolean, float (double and currency), Int64 and
// string kinds as such; anything else (dates and Null included) counts as an integer.
class TktOperandNode : public TktExpressionNode
{
public:
    explicit TktOperandNode(const rtl::Variant& Value);
    int Priority() const override { return 0; }

protected:
    TktOperandNode(TktVarType ATyp, const QString& ATypeName) : TktExpressionNode(ATyp, ATypeName) {}
};

// A designator (owned). When it names a plain variable, the node reads the variable directly.
class TktDesignatorNode : public TktOperandNode
{
public:
    explicit TktDesignatorNode(std::unique_ptr<TktCustomVariable> ADesignator);
    rtl::Variant GetValue() override { return FInPlace ? *FInPlace : FVar->GetValue(); }

    TktCustomVariable* Designator() const { return FDesignator.get(); }
    // The plain variable, or the designator itself.
    TktCustomVariable* Var() const { return FVar; }

private:
    std::unique_ptr<TktCustomVariable> FDesignator;
    TktCustomVariable* FVar;
};

// A set constructor [a, b..c]: its members are expressions; an empty (nullptr) member between two
// expressions marks the range from the one before it to the one after it.
class TktSetExpression : public TktCustomVariable
{
public:
    TktSetExpression() : TktCustomVariable(QString(), fvtVariant, QString()) {}

    // Appends a member; nullptr marks a range.
    void AddMember(std::unique_ptr<TktCustomVariable> Expression) { Add(std::move(Expression)); }
    // Membership: a member followed by a range marker and an upper bound is a range (the upper
    // bound is compared only when the value is at least the lower one); any other member is
    // compared for equality.
    bool Check(const rtl::Variant& Value) const;
    // A variant array 0..n-1: each member's value, Null for a range marker.
    rtl::Variant GetValue() override;

private:
    TktCustomVariable* Member(int Index) const { return static_cast<TktCustomVariable*>(Items(Index)); }
};

// A set constructor in an expression. Its value is a variant array and its kind Variant, so both
// "in" and array parameters (Format's arguments) accept it.
class TktSetNode : public TktOperandNode
{
public:
    explicit TktSetNode(std::unique_ptr<TktSetExpression> ASet);
    rtl::Variant GetValue() override { return FSetExpression->GetValue(); }
    TktSetExpression* SetExpression() const { return FSetExpression.get(); }

private:
    std::unique_ptr<TktSetExpression> FSetExpression;
};

class TktOperatorNode : public TktExpressionNode
{
public:
    TktOperatorNode(TktOperatorType AOp, int APriority)
        : TktExpressionNode(fvtVariant, QString()), FOp(AOp), FPriority(APriority)
    {
        const bool unary = AOp == opNone || AOp == opLeftBracket || AOp == opRightBracket || AOp == opNot ||
                           AOp == opUnMinus;
        FBinaryPriority = unary ? 0 : APriority;
    }

    int Priority() const final { return FPriority; }
    TktOperatorType Op() const { return FOp; }
    // Both operands are Booleans: "and" and "or" skip the right side when the left decides.
    bool OptimizeBool() const { return FOptimizeBool; }
    void SetOptimizeBool(bool Value) { FOptimizeBool = Value; }

    // The left operand when it continues this node's chain: both are binary operators of one
    // priority, as in "a + b - c + ...". Such chains are as long as the script text and are walked
    // in a loop (evaluation, typing), so their length never costs stack and is not nesting.
    TktOperatorNode* ChainedLeft() const
    {
        if (FBinaryPriority == 0 || !FLeft || FLeft->BinaryPriority() != FBinaryPriority)
            return nullptr;
        return static_cast<TktOperatorNode*>(FLeft.get()); // only operators have a binary priority
    }

protected:
    // The value when the left operand continues the chain: the links are evaluated from the lowest
    // upwards, left to right, each taking the value so far as its left operand.
    rtl::Variant ChainValue();
    // The node's value given its left operand's value (the right operand is read here, if at all).
    // Left is the chain's running value, never a variable's own: the node may take it over, so that
    // a long chain of concatenations appends to one text instead of copying it at every link.
    virtual rtl::Variant Apply(rtl::Variant& Left) = 0;

    TktOperatorType FOp;
    int FPriority;
    bool FOptimizeBool = false;
};

#define KT_OPERATOR_NODE(Class, Op, Prio)                                                                    \
    class Class final : public TktOperatorNode                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        Class() : TktOperatorNode(Op, Prio) {}                                                               \
        rtl::Variant GetValue() override;                                                                    \
                                                                                                             \
    protected:                                                                                               \
        rtl::Variant Apply(rtl::Variant& Left) override;                                                     \
    };

// A comparison also answers a condition without making a Boolean value.
#define KT_COMPARISON_NODE(Class, Op)                                                                        \
    class Class final : public TktOperatorNode                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        Class() : TktOperatorNode(Op, 4) {}                                                                  \
        rtl::Variant GetValue() override;                                                                    \
        bool IsTrue() override;                                                                              \
                                                                                                             \
    protected:                                                                                               \
        rtl::Variant Apply(rtl::Variant& Left) override;                                                     \
    };

KT_OPERATOR_NODE(TNoneNode, opNone, 7)
KT_COMPARISON_NODE(TGreatNode, opGreat)
KT_COMPARISON_NODE(TLessNode, opLess)
KT_COMPARISON_NODE(TLessEqNode, opLessEq)
KT_COMPARISON_NODE(TGreatEqNode, opGreatEq)
KT_COMPARISON_NODE(TNonEqNode, opNonEq)
KT_COMPARISON_NODE(TEqNode, opEq)
KT_OPERATOR_NODE(TPlusNode, opPlus, 3)
KT_OPERATOR_NODE(TStrCatNode, opPlus, 3) // typed like "+"
KT_OPERATOR_NODE(TMinusNode, opMinus, 3)
KT_OPERATOR_NODE(TOrNode, opOr, 3)
KT_OPERATOR_NODE(TXorNode, opXor, 3)
KT_OPERATOR_NODE(TMulNode, opMul, 2)
KT_OPERATOR_NODE(TDivFloatNode, opDivFloat, 2)
KT_OPERATOR_NODE(TDivIntNode, opDivInt, 2)
KT_OPERATOR_NODE(TModNode, opMod, 2)
KT_OPERATOR_NODE(TAndNode, opAnd, 2)
KT_OPERATOR_NODE(TShlNode, opShl, 2)
KT_OPERATOR_NODE(TShrNode, opShr, 2)
KT_OPERATOR_NODE(TLeftBracketNode, opLeftBracket, 6)
KT_OPERATOR_NODE(TRightBracketNode, opRightBracket, 5)
KT_OPERATOR_NODE(TNotNode, opNot, 1)
KT_OPERATOR_NODE(TUnMinusNode, opUnMinus, 1)
KT_OPERATOR_NODE(TInNode, opIn, 4)

#undef KT_OPERATOR_NODE
#undef KT_COMPARISON_NODE

// "is": the left value is an object handle, the right child a designator naming a registered
// class (it is never evaluated). A nil object gives False.
class TIsNode final : public TktOperatorNode
{
public:
    explicit TIsNode(TktScript* AScript) : TktOperatorNode(opIs, 4), FScript(AScript) {}
    rtl::Variant GetValue() override;

protected:
    rtl::Variant Apply(rtl::Variant& Left) override;

private:
    TktScript* FScript;
};

// An integer formula (operands, +, - and *) computed in 64-bit integers, for statements that store
// into a declared Integer or Int64 variable: the operands are read where they lie, without a
// variant copy or a virtual call. It answers only while every operand holds an Integer or an Int64,
// no item of the process has a read hook and nothing overflows; otherwise the statement takes its general path, which
// then gives the value or raises the error (reading the operands again changes nothing).
class TktIntFormula
{
public:
    // Appends the steps of Node (postfix); false when the node is not such a formula or the formula
    // grows past its room (the formula is then unusable).
    bool AddNode(const TktExpressionNode* Node);
    // Appends a plain variable or parameter as an operand; false for any other item.
    bool AddVariable(TktCustomVariable* Var);
    // Appends a value that lives as long as the formula.
    bool AddConstant(const rtl::Variant* Where) { return push(Step{opNone, Where}); }
    // Appends "+", "-" or "*" applied to the two operands before it; false for another operator.
    bool AddOperator(TktOperatorType Op);
    bool Empty() const { return FCount == 0; }
    // The value when every operand is an Integer and every step stays in the Integer range: then
    // the variant arithmetic gives an Integer too, so the caller may store exactly what it would.
    // False otherwise (an Int64, another kind, a read hook, a wider result): the general path answers.
    Q_ALWAYS_INLINE bool EvalInteger(int32_t& Out) const
    {
        if (TktCustomVariable::ReadHooks() != 0)
            return false;
        if (FCount == 3 && FSteps[2].Op != opNone) { // "n - 1"
            const rtl::Variant& a = *FSteps[0].Where;
            const rtl::Variant& b = *FSteps[1].Where;
            if (!a.isInt32() || !b.isInt32())
                return false;
            int64_t r = a.int32Value();
            Apply(FSteps[2].Op, r, b.int32Value()); // two 32-bit operands never overflow 64 bits
            return narrow(r, Out);
        }
        return EvalIntegerSteps(Out);
    }
    // Where the value lies when the formula is a single operand, else nullptr.
    const rtl::Variant* SingleOperand() const { return FCount == 1 ? FSteps[0].Where : nullptr; }
    // Out := Value when it holds an Integer or an Int64.
    Q_ALWAYS_INLINE static bool ReadValue(const rtl::Variant& Value, int64_t& Out)
    {
        if (Value.isInt32())
            Out = Value.int32Value();
        else if (Value.isInt64())
            Out = Value.int64Value();
        else
            return false;
        return true;
    }

    // The value, or false when the general path must answer.
    Q_ALWAYS_INLINE bool Eval(int64_t& Out) const
    {
        if (TktCustomVariable::ReadHooks() != 0)
            return false;
        // The usual shapes, "a op b" (every compound assignment) and a lone operand, directly.
        if (FCount == 3 && FSteps[2].Op != opNone) {
            int64_t r;
            return Read(FSteps[0], Out) && Read(FSteps[1], r) && Apply(FSteps[2].Op, Out, r);
        }
        if (FCount == 1)
            return Read(FSteps[0], Out);
        return EvalSteps(Out);
    }

private:
    struct Step
    {
        TktOperatorType Op = opNone;         // opNone: an operand
        const rtl::Variant* Where = nullptr; // the operand's value
    };
    bool addNode(const TktExpressionNode* Node, int Depth);
    bool push(const Step& S);
    // Eval of any other shape, on a stack of values.
    bool EvalSteps(int64_t& Out) const;
    bool EvalIntegerSteps(int32_t& Out) const;
    Q_ALWAYS_INLINE static bool narrow(int64_t Value, int32_t& Out)
    {
        if (Value < INT32_MIN || Value > INT32_MAX)
            return false;
        Out = static_cast<int32_t>(Value);
        return true;
    }
    Q_ALWAYS_INLINE static bool Read(const Step& S, int64_t& Out) { return ReadValue(*S.Where, Out); }
    // Left := Left op Right; false on overflow.
    Q_ALWAYS_INLINE static bool Apply(TktOperatorType Op, int64_t& Left, int64_t Right)
    {
        switch (Op) {
        case opPlus: return !__builtin_add_overflow(Left, Right, &Left);
        case opMinus: return !__builtin_sub_overflow(Left, Right, &Left);
        default: return !__builtin_mul_overflow(Left, Right, &Left);
        }
    }

    // Formulas of loops and counters are short; longer ones take the general path.
    static constexpr int kMaxSteps = 15;
    Step FSteps[kMaxSteps];
    int FCount = 0;
};

// A comparison of two integer formulas ("i <= n", "n < 2") decided in 64-bit integers, as the
// comparison node would decide it; undecided while either side does not answer.
class TktIntComparison
{
public:
    // Nothing unless Node is a comparison of two formulas.
    static std::unique_ptr<TktIntComparison> From(const TktExpressionNode* Node);

    enum Decision
    {
        False,
        True,
        Undecided
    };
    Q_ALWAYS_INLINE Decision Decide() const
    {
        int64_t l;
        int64_t r;
        if (FLeftOperand) { // "n < 2": two operands, read directly
            if (TktCustomVariable::ReadHooks() != 0 || !TktIntFormula::ReadValue(*FLeftOperand, l) ||
                !TktIntFormula::ReadValue(*FRightOperand, r))
                return Undecided;
        } else if (!FLeft.Eval(l) || !FRight.Eval(r)) {
            return Undecided;
        }
        bool result;
        switch (FOp) {
        case opGreat: result = l > r; break;
        case opLess: result = l < r; break;
        case opLessEq: result = l <= r; break;
        case opGreatEq: result = l >= r; break;
        case opNonEq: result = l != r; break;
        default: result = l == r; break;
        }
        return result ? True : False;
    }

private:
    TktOperatorType FOp = opEq;
    TktIntFormula FLeft;
    TktIntFormula FRight;
    // Where the two sides lie when each is a single operand, else nullptr.
    const rtl::Variant* FLeftOperand = nullptr;
    const rtl::Variant* FRightOperand = nullptr;
};

// What to read for the value of Expression: the root node of a finished expression (one call less
// on every read), else Expression itself.
TktCustomVariable* ktValueSource(TktCustomVariable* Expression);

// One compiled expression. Its value is the root's value.
class TktExpression : public TktCustomExpression
{
public:
    explicit TktExpression(TktScript* AScript);
    ~TktExpression() override;

    void AddConst(const rtl::Variant& Value);
    void AddDesignator(std::unique_ptr<TktCustomVariable> ADesignator);
    void AddSet(std::unique_ptr<TktSetExpression> ASet);
    // Creates the operator node for Op (compared in upper case; an unknown text raises) at the
    // expression's current SourcePos and places it by priority.
    void AddOperator(const QString& Op);

    // Finishes and types the tree. Empty, or the position of the first operator whose operands do
    // not fit (the compiler reports "Incompatible types" there).
    QString Finalize();
    // For an assignment to Target: the compound operator to use ("+", "-", "*", "/"), the tree
    // reduced to the other operand; " " and no change otherwise.
    QString Optimize(TktCustomVariable* Target);
    // The one item the expression consists of (a plain variable, the designator, or the constant
    // node), or nullptr.
    TktCustomVariable* SingleItem() const;

    rtl::Variant GetValue() override { return FNode ? FNode->GetValue() : rtl::Variant(); }
    // Sets the value through the root designator when the expression is assignable.
    void SetValue(const rtl::Variant& Value) override;

    TktExpressionNode* Node() const { return FNode.get(); }
    TktScript* Script() const { return FScript; }
    const QString& Source() const { return FSource; }
    void SetSource(const QString& Value) { FSource = Value; }

private:
    void addOperand(std::unique_ptr<TktExpressionNode> Node);

    std::unique_ptr<TktExpressionNode> FNode;
    TktExpressionNode* FCurNode;
    TktScript* FScript;
    QString FSource;
    bool FFinalized = false;
};
