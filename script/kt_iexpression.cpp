/*
 * Builds an expression tree one item at a time: constants, designators and sets attach below the
 * current node, and AddOperator places each operator by climbing from the current node while
 * priorities allow. Finalize drops the root placeholder, refuses overly deep trees and types the
 * operators bottom-up, recording the first misfit. GetValue on the nodes evaluates, walking runs
 * of same-priority operators in a loop rather than by recursion. TktIntFormula flattens pure +, -
 * and * trees over plain variables and constants into postfix steps, and TktIntComparison pairs
 * two such formulas under one comparison.
 */
#include "script/kt_iexpression.h"

#include "rtl/MemoryBudget.h"
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iconst.h"
#include "script/kt_iinterpreter.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <vector>

using rtl::Variant;

// ---- Nodes ----

TktExpressionNode::~TktExpressionNode()
{
    // A leaf returns at once. Otherwise the children are moved onto an explicit stack and each
    // node is stripped of its own children before it is destroyed, so destruction never recurses,
    // however deep the tree.
    if (!FLeft && !FRight)
        return;
    std::vector<std::unique_ptr<TktExpressionNode>> pending;
    pending.push_back(std::move(FLeft));
    pending.push_back(std::move(FRight));
    while (!pending.empty()) {
        std::unique_ptr<TktExpressionNode> n = std::move(pending.back());
        pending.pop_back();
        if (!n)
            continue;
        pending.push_back(std::move(n->FLeft));
        pending.push_back(std::move(n->FRight));
    } // n goes without children
}

// The first child goes left and the second right; a third means the builder placed an operand
// where none fits, and throws.
void TktExpressionNode::AddNode(std::unique_ptr<TktExpressionNode> Node)
{
    Node->FParent = this;
    if (!FLeft)
        FLeft = std::move(Node);
    else if (!FRight)
        FRight = std::move(Node);
    else
        throw rtl::Exception(QStringLiteral("Malformed expression"));
}

// Hands ownership of the child back to the caller and clears its parent; a pointer that is neither
// child yields null and changes nothing.
std::unique_ptr<TktExpressionNode> TktExpressionNode::RemoveNode(TktExpressionNode* Node)
{
    std::unique_ptr<TktExpressionNode> result;
    if (FLeft.get() == Node)
        result = std::move(FLeft);
    else if (FRight.get() == Node)
        result = std::move(FRight);
    if (result)
        result->FParent = nullptr;
    return result;
}

// Any Old that is not the left child is taken to be the right one; the previous child is returned
// detached, or null when the slot was empty.
std::unique_ptr<TktExpressionNode> TktExpressionNode::ReplaceNode(TktExpressionNode* Old,
                                                                  std::unique_ptr<TktExpressionNode> New)
{
    std::unique_ptr<TktExpressionNode>& slot = FLeft.get() == Old ? FLeft : FRight;
    std::unique_ptr<TktExpressionNode> result = std::move(slot);
    New->FParent = this;
    slot = std::move(New);
    if (result)
        result->FParent = nullptr;
    return result;
}

// Types not listed, including empty and null values, are treated as fvtInt.
static TktVarType typeOfValue(const Variant& v)
{
    switch (v.varType()) {
    case rtl::varBoolean: return fvtBool;
    case rtl::varSingle:
    case rtl::varDouble:
    case rtl::varCurrency: return fvtFloat;
    case rtl::varInt64: return fvtInt64;
    case rtl::varOleStr:
    case rtl::varString:
    case rtl::varUString: return fvtString;
    default: return fvtInt;
    }
}

// FInPlace points at the node's own copy, so readers can take the value without copying it.
TktOperandNode::TktOperandNode(const Variant& Value) : TktExpressionNode(typeOfValue(Value), QString())
{
    FValue = Value;
    FInPlace = &FValue;
}

// The node reads through the designator's direct variable when it has one, else through the
// designator; a parameter exposes its storage, so FInPlace then points at the parameter's value
// itself.
TktDesignatorNode::TktDesignatorNode(std::unique_ptr<TktCustomVariable> ADesignator)
    : TktOperandNode(ADesignator->Typ(), ADesignator->TypeName()), FDesignator(std::move(ADesignator))
{
    FVar = FDesignator->DirectVariable();
    if (!FVar)
        FVar = FDesignator.get();
    if (auto* param = dynamic_cast<TktParamItem*>(FVar))
        FInPlace = param->GetPValue();
}

TktSetNode::TktSetNode(std::unique_ptr<TktSetExpression> ASet)
    : TktOperandNode(fvtVariant, QString()), FSetExpression(std::move(ASet))
{}

// A null member between two members marks a range. With members 1, null, 5, 9 and Value 3: at i 0,
// Member(1) is null and 3 lies in 1..5, so true. With Value 9 the range fails, i becomes 2, the
// loop moves it to 3 and 9 equals 9. A null member elsewhere is skipped.
bool TktSetExpression::Check(const Variant& Value) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TktCustomVariable* item = Member(i);
        if (!item)
            continue;
        if (i + 2 < n && !Member(i + 1) && Member(i + 2)) {
            if (rtl::varGreaterEq(Value, item->GetValue()) &&
                rtl::varLessEq(Value, Member(i + 2)->GetValue()))
                return true;
            i += 2;
        } else if (rtl::varEquals(Value, item->GetValue())) {
            return true;
        }
    }
    return false;
}

// Builds a zero-based array of the members' values; null members become default Variants.
Variant TktSetExpression::GetValue()
{
    const int n = Count();
    Variant result = Variant::createArray({rtl::VarArrayBound{0, n - 1}});
    for (int i = 0; i < n; ++i)
        result.arrayPut(i, Member(i) ? Member(i)->GetValue() : Variant());
    return result;
}

// ---- Operator values ----

Variant TktOperatorNode::ChainValue()
{
    // Down the chain to its lowest link without recursion; then each link in turn takes the value
    // so far as its left operand, as the nested calls would.
    TktOperatorNode* bottom = this;
    while (TktOperatorNode* next = bottom->ChainedLeft())
        bottom = next;
    Variant value = bottom->LeftValue();
    // Each link of the chain is the left child of the next, so the parent pointer leads back up.
    // For a-b-c the bottom link starts from a, makes a-b, and the top link makes (a-b)-c.
    for (TktOperatorNode* n = bottom;; n = static_cast<TktOperatorNode*>(n->FParent)) {
        value = n->Apply(value);
        if (n == this)
            return value;
    }
}

// A lone operator (the usual case) calls its own Apply directly.
#define KT_OPERATOR_VALUE(Class)                                                                             \
    Variant Class::GetValue()                                                                                \
    {                                                                                                        \
        if (ChainedLeft())                                                                                   \
            return ChainValue();                                                                             \
        Variant left = LeftValue();                                                                          \
        return Class::Apply(left);                                                                           \
    }

KT_OPERATOR_VALUE(TNoneNode)
KT_OPERATOR_VALUE(TPlusNode)
KT_OPERATOR_VALUE(TStrCatNode)
KT_OPERATOR_VALUE(TOrNode)
KT_OPERATOR_VALUE(TXorNode)
KT_OPERATOR_VALUE(TAndNode)
KT_OPERATOR_VALUE(TLeftBracketNode)
KT_OPERATOR_VALUE(TRightBracketNode)
KT_OPERATOR_VALUE(TNotNode)
KT_OPERATOR_VALUE(TUnMinusNode)
KT_OPERATOR_VALUE(TInNode)
KT_OPERATOR_VALUE(TIsNode)

#undef KT_OPERATOR_VALUE

Variant TNoneNode::Apply(Variant& Left)
{
    // The root placeholder passes its single operand through unchanged.
    return std::move(Left);
}
Variant TLeftBracketNode::Apply(Variant& Left)
{
    return std::move(Left);
}
// Gives an empty value; AddOperator never keeps a ")" node in a tree.
Variant TRightBracketNode::Apply(Variant&)
{
    return Variant();
}

// Two Integers are ordered in place: loops and conditions compare little else.
template <class IntOrder, class Order>
static bool ordered(const Variant& Left, const Variant& Right, IntOrder IntCompare, Order Compare)
{
    // Two Int32 values are compared directly; every other pairing goes through the general variant
    // comparison.
    if (Left.isInt32() && Right.isInt32())
        return IntCompare(Left.int32Value(), Right.int32Value());
    return Compare(Left, Right);
}

static bool exprGreater(const Variant& Left, const Variant& Right)
{
    return ordered(Left, Right, std::greater<int32_t>(), rtl::varGreater);
}
static bool exprLess(const Variant& Left, const Variant& Right)
{
    return ordered(Left, Right, std::less<int32_t>(), rtl::varLess);
}
static bool exprLessEq(const Variant& Left, const Variant& Right)
{
    return ordered(Left, Right, std::less_equal<int32_t>(), rtl::varLessEq);
}
static bool exprGreaterEq(const Variant& Left, const Variant& Right)
{
    return ordered(Left, Right, std::greater_equal<int32_t>(), rtl::varGreaterEq);
}

// Comparisons: a Boolean value, or the bare truth for a condition.
#define KT_COMPARISON_VALUE(Class, Fn)                                                                       \
    Variant Class::GetValue()                                                                                \
    {                                                                                                        \
        if (ChainedLeft())                                                                                   \
            return ChainValue();                                                                             \
        return Variant(WithOperands(Fn));                                                                    \
    }                                                                                                        \
    bool Class::IsTrue()                                                                                     \
    {                                                                                                        \
        if (ChainedLeft())                                                                                   \
            return TktExpressionNode::IsTrue();                                                              \
        return WithOperands(Fn);                                                                             \
    }                                                                                                        \
    Variant Class::Apply(Variant& Left)                                                                      \
    {                                                                                                        \
        return Variant(WithRight([&](const Variant& r) { return Fn(Left, r); }));                            \
    }

KT_COMPARISON_VALUE(TGreatNode, exprGreater)
KT_COMPARISON_VALUE(TLessNode, exprLess)
KT_COMPARISON_VALUE(TLessEqNode, exprLessEq)
KT_COMPARISON_VALUE(TGreatEqNode, exprGreaterEq)
KT_COMPARISON_VALUE(TNonEqNode, rtl::varNotEquals)
KT_COMPARISON_VALUE(TEqNode, rtl::varEquals)

#undef KT_COMPARISON_VALUE

// Operators that only read their operands: both may be read where they lie.
#define KT_BINARY_VALUE(Class, Fn)                                                                           \
    Variant Class::GetValue()                                                                                \
    {                                                                                                        \
        if (ChainedLeft())                                                                                   \
            return ChainValue();                                                                             \
        return WithOperands(Fn);                                                                             \
    }                                                                                                        \
    Variant Class::Apply(Variant& Left)                                                                      \
    {                                                                                                        \
        return WithRight([&](const Variant& r) { return Fn(Left, r); });                                     \
    }

KT_BINARY_VALUE(TMinusNode, rtl::varSub)
KT_BINARY_VALUE(TMulNode, rtl::varMul)
KT_BINARY_VALUE(TDivFloatNode, rtl::varDiv)
KT_BINARY_VALUE(TDivIntNode, rtl::varIntDiv)
KT_BINARY_VALUE(TModNode, rtl::varMod)
KT_BINARY_VALUE(TShlNode, rtl::varShl)
KT_BINARY_VALUE(TShrNode, rtl::varShr)

#undef KT_BINARY_VALUE

// Left's text followed by Tail. Left is emptied first, so that the text is appended to in place
// when the chain held the only reference to it.
static Variant appendText(Variant& Left, const QString& Tail)
{
    // Taking the text and then clearing Left drops Left's reference, so the append below can
    // extend the text without copying it when no other holder shares it. The combined length is
    // passed to checkStringAllocation before appending.
    QString text = Left.stringValue();
    Left = Variant();
    rtl::checkStringAllocation(static_cast<uint64_t>(text.size()) + static_cast<uint64_t>(Tail.size()));
    text += Tail;
    return Variant(std::move(text));
}

Variant TPlusNode::Apply(Variant& Left)
{
    // Two texts are appended in place; every other pairing, including text with a number, is left
    // to varAdd.
    return WithRight([&](const Variant& r) {
        if (Left.isString() && r.isString())
            return appendText(Left, r.stringValue()); // as varAdd concatenates two texts
        return rtl::varAdd(Left, r);
    });
}

Variant TStrCatNode::Apply(Variant& Left)
{
    // The right operand is read whatever the left is; after a text it is turned into text, so "n="
    // followed by 5 gives "n=5". A non-text left falls back to varAdd.
    const Variant r = RightValue();
    if (Left.isString())
        return appendText(Left, rtl::varToStr(r));
    return rtl::varAdd(Left, r);
}

static bool asBool(const Variant& v)
{
    return v.isBool() ? v.boolValue() : v.toBool();
}

Variant TOrNode::Apply(Variant& Left)
{
    // FOptimizeBool is set by typing only when both operands are typed Boolean; then the right
    // side is not evaluated when the left is true, and the left value itself is returned.
    // Otherwise varOr combines both operands.
    if (FOptimizeBool)
        return asBool(Left) ? Left : RightValue();
    return rtl::varOr(Left, RightValue());
}

Variant TAndNode::Apply(Variant& Left)
{
    // Same as Or with the test reversed: a false left is returned without evaluating the right.
    if (FOptimizeBool)
        return !asBool(Left) ? Left : RightValue();
    return rtl::varAnd(Left, RightValue());
}

Variant TXorNode::Apply(Variant& Left)
{
    return rtl::varXor(Left, RightValue());
}

Variant TNotNode::Apply(Variant& Left)
{
    return rtl::varNot(Left);
}

Variant TUnMinusNode::Apply(Variant& Left)
{
    return rtl::varNeg(Left);
}

Variant TInNode::Apply(Variant& Left)
{
    const Variant& l = Left;
    // A literal set is tested directly, without building an array; any other right operand must
    // evaluate to an array or an exception is thrown.
    if (auto* set = dynamic_cast<TktSetNode*>(FRight.get()))
        return Variant(set->SetExpression()->Check(l));
    const Variant arr = RightValue();
    if (!arr.isArray())
        throw rtl::EVariantNotAnArrayError();
    // A member followed by Null and a third element stands for a range.
    const int high = arr.arrayHighBound(1);
    // Unlike TktSetExpression::Check, equality is tried first, and a range then skips all three
    // elements. With elements 1, Null, 5 and a left of 3: 3 differs from 1, element 1 is Null and
    // 3 lies in 1..5, so true.
    for (int i = arr.arrayLowBound(1); i <= high;) {
        const Variant e = arr.arrayGet(i);
        if (rtl::varEquals(l, e))
            return Variant(true);
        if (i + 2 <= high && arr.arrayGet(i + 1).isNull()) {
            if (rtl::varGreaterEq(l, e) && rtl::varLessEq(l, arr.arrayGet(i + 2)))
                return Variant(true);
            i += 3;
        } else {
            i += 1;
        }
    }
    return Variant(false);
}

Variant TIsNode::Apply(Variant& Left)
{
    const Variant& l = Left;
    // A null or empty left, a missing right operand, a missing script or an unknown class name all
    // give false rather than an error.
    const TktInstance handle = l.isNullOrEmpty() ? 0 : l.toInt();
    if (handle == 0 || !FRight || !FScript)
        return Variant(false);
    const TktClassVariable* cls = FScript->FindClass(FRight->TypeName());
    if (!cls)
        return Variant(false);
    if (rtl::ObjectHandles::isQObject(handle)) {
        // Qt objects: up their meta-object chain, then up the ancestors of the script class they
        // are known by.
        const QObject* obj = rtl::ObjectHandles::qobject(handle);
        // Class names are compared without regard to case along the Qt meta-object chain, from the
        // object's own class upward.
        for (const QMetaObject* m = obj ? obj->metaObject() : nullptr; m; m = m->superClass())
            if (cls->Name().compare(QLatin1String(m->className()), Qt::CaseInsensitive) == 0)
                return Variant(true);
        const TktClassVariable* c = FScript->FindClass(ktQtClassName(obj));
        // The walk up script ancestors stops after 64 steps, so a cycle of ancestors still ends.
        for (int depth = 0; c && depth < 64; ++depth, c = FScript->FindClass(c->Ancestor()))
            if (c == cls)
                return Variant(true);
        return Variant(false);
    }
    // Other handles are tested by inheritance from the class's ClassRef; a handle with no object,
    // or a class with no ClassRef, gives false.
    const rtl::Persistent* obj = ktPersistentOf(handle);
    return Variant(obj && cls->ClassRef() && obj->InheritsFrom(*cls->ClassRef()));
}

// ---- TktExpression ----

TktCustomVariable* ktValueSource(TktCustomVariable* Expression)
{
    // An expression with a tree is replaced by its top node, so callers read the node directly;
    // anything else, or an expression without a node, is returned unchanged.
    if (auto* e = dynamic_cast<TktExpression*>(Expression))
        if (e->Node())
            return e->Node();
    return Expression;
}

// The placeholder root is both tree and current node until the first item arrives. The expression
// stays read-only until Finalize finds a writable designator.
TktExpression::TktExpression(TktScript* AScript)
    : TktCustomExpression(QString(), fvtVariant, QString()), FNode(std::make_unique<TNoneNode>()),
      FCurNode(FNode.get()), FScript(AScript)
{
    FIsReadOnly = true;
}

TktExpression::~TktExpression() = default;

// The new operand becomes the child of the current node and then the current node itself, so the
// next operator climbs from it.
void TktExpression::addOperand(std::unique_ptr<TktExpressionNode> Node)
{
    TktExpressionNode* raw = Node.get();
    FCurNode->AddNode(std::move(Node));
    FCurNode = raw;
}

void TktExpression::AddConst(const Variant& Value)
{
    addOperand(std::make_unique<TktOperandNode>(Value));
}

void TktExpression::AddDesignator(std::unique_ptr<TktCustomVariable> ADesignator)
{
    addOperand(std::make_unique<TktDesignatorNode>(std::move(ADesignator)));
}

void TktExpression::AddSet(std::unique_ptr<TktSetExpression> ASet)
{
    addOperand(std::make_unique<TktSetNode>(std::move(ASet)));
}

static std::unique_ptr<TktOperatorNode> createOperator(const QString& Op, TktScript* Script)
{
    // Upper-casing lets "and" or "And" match; an unknown operator throws with the text as given.
    const QString op = Op.toUpper();
    if (op == QLatin1String(" "))
        return std::make_unique<TNoneNode>();
    if (op == QLatin1String(">"))
        return std::make_unique<TGreatNode>();
    if (op == QLatin1String("<"))
        return std::make_unique<TLessNode>();
    if (op == QLatin1String("<="))
        return std::make_unique<TLessEqNode>();
    if (op == QLatin1String(">="))
        return std::make_unique<TGreatEqNode>();
    if (op == QLatin1String("<>"))
        return std::make_unique<TNonEqNode>();
    if (op == QLatin1String("="))
        return std::make_unique<TEqNode>();
    if (op == QLatin1String("+"))
        return std::make_unique<TPlusNode>();
    if (op == QLatin1String("STRCAT"))
        return std::make_unique<TStrCatNode>();
    if (op == QLatin1String("-"))
        return std::make_unique<TMinusNode>();
    if (op == QLatin1String("OR"))
        return std::make_unique<TOrNode>();
    if (op == QLatin1String("XOR"))
        return std::make_unique<TXorNode>();
    if (op == QLatin1String("*"))
        return std::make_unique<TMulNode>();
    if (op == QLatin1String("/"))
        return std::make_unique<TDivFloatNode>();
    if (op == QLatin1String("DIV"))
        return std::make_unique<TDivIntNode>();
    if (op == QLatin1String("MOD"))
        return std::make_unique<TModNode>();
    if (op == QLatin1String("AND"))
        return std::make_unique<TAndNode>();
    if (op == QLatin1String("SHL"))
        return std::make_unique<TShlNode>();
    if (op == QLatin1String("SHR"))
        return std::make_unique<TShrNode>();
    if (op == QLatin1String("("))
        return std::make_unique<TLeftBracketNode>();
    if (op == QLatin1String(")"))
        return std::make_unique<TRightBracketNode>();
    if (op == QLatin1String("NOT"))
        return std::make_unique<TNotNode>();
    if (op == QLatin1String("UNMINUS"))
        return std::make_unique<TUnMinusNode>();
    if (op == QLatin1String("IN"))
        return std::make_unique<TInNode>();
    if (op == QLatin1String("IS"))
        return std::make_unique<TIsNode>(Script);
    throw rtl::Exception(QStringLiteral("Unknown operator: %1").arg(Op));
}

void TktExpression::AddOperator(const QString& Op)
{
    std::unique_ptr<TktOperatorNode> node = createOperator(Op, FScript);
    node->SetSourcePos(FSourcePos);
    const TktOperatorType op = node->Op();

    // Brackets and unary operators attach like operands: the next operand becomes their child.
    if (op == opLeftBracket || op == opUnMinus || op == opNot) {
        addOperand(std::move(node));
        return;
    }

    // The climb passes operator nodes, priorities up to 5, to the nearest open bracket or the
    // root. Reaching the root, or an empty bracket, means the brackets do not match. Otherwise the
    // bracket's child takes the bracket's place, so parentheses leave no node, and becomes current
    // so that a following operator takes the whole bracketed subtree as its left operand.
    if (op == opRightBracket) {
        TktExpressionNode* n = FCurNode;
        while (n->Priority() <= 5)
            n = n->Parent();
        if (n == FNode.get() || !n->Left())
            throw rtl::Exception(QStringLiteral("Malformed expression"));
        TktExpressionNode* parent = n->Parent();
        std::unique_ptr<TktExpressionNode> child = n->RemoveNode(n->Left());
        TktExpressionNode* childRaw = child.get();
        parent->ReplaceNode(n, std::move(child)); // frees the placeholder
        FCurNode = childRaw;
        return; // the ")" node itself is never kept
    }

    TktOperatorNode* raw = node.get();
    // With nothing added yet, the operator becomes the root's child with no left operand.
    if (FCurNode == FNode.get()) {
        FNode->AddNode(std::move(node));
        FCurNode = raw;
        return;
    }
    TktExpressionNode* child;
    TktExpressionNode* n;
    // Right after an open bracket the climb starts at the bracket itself, with its left child,
    // possibly null, as the candidate operand.
    if (dynamic_cast<TLeftBracketNode*>(FCurNode)) {
        n = FCurNode;
        child = n->Left();
    } else {
        child = FCurNode;
        n = FCurNode->Parent();
    }
    // Equal priorities associate to the left; the root (7) and open brackets (6) stop the climb.
    while (n->Priority() <= raw->Priority()) {
        child = n;
        n = n->Parent();
    }
    // The candidate is null only when the climb began at an empty open bracket; the operator then
    // simply becomes its child.
    if (child) {
        std::unique_ptr<TktExpressionNode> taken = n->ReplaceNode(child, std::move(node));
        raw->AddNode(std::move(taken));
    } else {
        n->AddNode(std::move(node));
    }
    FCurNode = raw;
}

namespace {

bool isComparison(TktOperatorType op)
{
    // Relies on the comparison operators lying contiguously from opGreat to opEq in
    // TktOperatorType.
    return op >= opGreat && op <= opEq;
}

// Whether an operator suits its left operand's kind.
bool operatorSuits(TktOperatorType op, TktVarType left)
{
    // A Boolean left accepts only equality and the logical operators; text accepts comparisons, +
    // and in; classes and arrays accept only = and <>; every other kind accepts any operator.
    switch (left) {
    case fvtBool:
        return op == opEq || op == opNonEq || op == opOr || op == opXor || op == opAnd || op == opNot;
    case fvtChar:
    case fvtString: return isComparison(op) || op == opPlus || op == opIn;
    case fvtClass:
    case fvtArray: return op == opEq || op == opNonEq;
    default: return true;
    }
}

// Types one operator from its operands' types; the first operator that does not fit records its
// position.
TktTypeRec typeOperator(TktOperatorNode* node, const TktTypeRec& l, const TktTypeRec& r, TktScript* script,
                        QString& error)
{
    const TktOperatorType op = node->Op();
    // Short-circuit evaluation of and/or is enabled only when both sides are typed Boolean.
    node->SetOptimizeBool(l.Typ == fvtBool && r.Typ == fvtBool);

    // Concatenation takes any right operand after a text (or a variant, decided at run time).
    const bool strCat = dynamic_cast<TStrCatNode*>(node) != nullptr;
    const bool textLeft = l.Typ == fvtString || l.Typ == fvtChar;
    const bool fits = (op == opIs && l.Typ == fvtClass && r.Typ == fvtClass) ||
                      (strCat && (textLeft || l.Typ == fvtVariant)) ||
                      (TypesCompatible(l, r, script) && operatorSuits(op, l.Typ));
    // Only the first misfit is recorded; an operator without a source position reports "0:0".
    if (!fits && error.isEmpty())
        error = node->SourcePos().isEmpty() ? QStringLiteral("0:0") : node->SourcePos();

    // The result starts as the left type, so Int64 + Int stays Int64 and Int + Int64 stays Int.
    // Mixing Int or Int64 with Float gives Float, "/" on two integer kinds gives Float,
    // comparisons, in and is give Boolean, and concatenation after text gives String.
    TktTypeRec result = l;
    const auto isIntKind = [](TktVarType t) { return t == fvtInt || t == fvtInt64; };
    if ((l.Typ == fvtInt && r.Typ == fvtFloat) || (l.Typ == fvtFloat && r.Typ == fvtInt) ||
        (l.Typ == fvtFloat && r.Typ == fvtInt64) || (l.Typ == fvtInt64 && r.Typ == fvtFloat) ||
        (op == opDivFloat && isIntKind(l.Typ) && isIntKind(r.Typ)))
        result = {fvtFloat, QString()};
    if (isComparison(op) || op == opIn || op == opIs)
        result = {fvtBool, QString()};
    if (strCat && textLeft)
        result = {fvtString, QString()};
    node->SetTyp(result.Typ);
    node->SetTypeName(result.TypeName);
    return result;
}

// Types the subtree bottom-up, in the order evaluation reads it. Recurses once per level of
// nesting; the links of an operator chain are typed in a loop.
TktTypeRec typeNode(TktExpressionNode* node, TktScript* script, QString& error)
{
    if (!node)
        return {fvtVariant, QString()};
    auto* top = dynamic_cast<TktOperatorNode*>(node);
    if (!top)
        return {node->Typ(), node->TypeName()};

    // Walks the chain the same way ChainValue does, so typing sees operands in evaluation order;
    // recursion goes only into the bottom link's left operand and each link's right operand.
    TktOperatorNode* bottom = top;
    while (TktOperatorNode* next = bottom->ChainedLeft())
        bottom = next;
    TktTypeRec l = typeNode(bottom->Left(), script, error);
    for (TktOperatorNode* n = bottom;; n = static_cast<TktOperatorNode*>(n->Parent())) {
        const TktTypeRec r = typeNode(n->Right(), script, error);
        l = typeOperator(n, l, r, script, error);
        if (n == top)
            return l;
    }
}

} // namespace

// Typing and evaluation recurse once per level of nesting: deeper trees are refused before either
// runs. A link that continues an operator chain is no level (see TktOperatorNode::ChainedLeft).
static constexpr int kMaxExpressionDepth = 4000;

// Iterative, so measuring a deep tree cannot itself exhaust the stack. A left child with its
// parent's nonzero binary priority continues a chain and keeps its parent's depth; a chain such as
// a-b-c-d counts as one level, its operands as the next.
static int treeDepth(const TktExpressionNode* Root)
{
    int deepest = 0;
    std::vector<std::pair<const TktExpressionNode*, int>> pending;
    if (Root)
        pending.emplace_back(Root, 1);
    while (!pending.empty()) {
        const auto [n, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (const TktExpressionNode* l = n->Left()) {
            const bool chained = n->BinaryPriority() != 0 && l->BinaryPriority() == n->BinaryPriority();
            pending.emplace_back(l, chained ? depth : depth + 1);
        }
        if (n->Right())
            pending.emplace_back(n->Right(), depth + 1);
    }
    return deepest;
}

QString TktExpression::Finalize()
{
    // A second call does nothing and reports no error.
    if (FFinalized)
        return QString();
    FFinalized = true;
    // The root placeholder goes; its child is the expression.
    std::unique_ptr<TktExpressionNode> top = FNode->RemoveNode(FNode->Left());
    FNode = std::move(top);
    FCurNode = FNode.get();
    // Checked before typeNode, which recurses once per level.
    if (treeDepth(FNode.get()) > kMaxExpressionDepth)
        throw rtl::Exception(ktMessage(SNestingTooDeep));

    QString error;
    const TktTypeRec t = typeNode(FNode.get(), FScript, error);
    FTyp = FNode ? t.Typ : fvtVariant;
    FTypeName = FNode ? t.TypeName : QString();
    auto* d = dynamic_cast<TktDesignatorNode*>(FNode.get());
    // Writable only when the whole expression is a single designator that is not itself read-only.
    FIsReadOnly = !(d && !d->Designator()->IsReadOnly());
    return error;
}

// For an assignment whose value is a top-level +, -, * or / with the target variable as one
// operand, the tree is cut down to the other operand and the operator is returned. For x := x + 5
// the tree becomes 5 and "+" is returned. The target on the right, as in 5 + x, qualifies only for
// + and *, and not for String or Variant targets. Otherwise " " is returned and the tree is
// untouched.
QString TktExpression::Optimize(TktCustomVariable* Target)
{
    const QString none = QStringLiteral(" ");
    TktCustomVariable* var = Target ? Target->DirectVariable() : nullptr;
    if (!var || !FNode)
        return none;
    QString op;
    if (dynamic_cast<TPlusNode*>(FNode.get()))
        op = QStringLiteral("+");
    else if (dynamic_cast<TMinusNode*>(FNode.get()))
        op = QStringLiteral("-");
    else if (dynamic_cast<TMulNode*>(FNode.get()))
        op = QStringLiteral("*");
    else if (dynamic_cast<TDivFloatNode*>(FNode.get()))
        op = QStringLiteral("/");
    else
        return none;

    auto* left = dynamic_cast<TktDesignatorNode*>(FNode->Left());
    auto* right = dynamic_cast<TktDesignatorNode*>(FNode->Right());
    if (left && left->Var() == var && FNode->Right()) {
        std::unique_ptr<TktExpressionNode> rest = FNode->RemoveNode(FNode->Right());
        FNode = std::move(rest);
    } else if (right && right->Var() == var && (op == QLatin1String("+") || op == QLatin1String("*")) &&
               Target->Typ() != fvtString && Target->Typ() != fvtVariant && FNode->Left()) {
        std::unique_ptr<TktExpressionNode> rest = FNode->RemoveNode(FNode->Left());
        FNode = std::move(rest);
    } else {
        return none;
    }
    FCurNode = FNode.get();
    FIsReadOnly = true;
    return op;
}

// Yields the variable behind a lone designator, the node itself for a lone constant, and null for
// anything larger.
TktCustomVariable* TktExpression::SingleItem() const
{
    if (auto* d = dynamic_cast<TktDesignatorNode*>(FNode.get()))
        return d->Var();
    if (dynamic_cast<TktOperandNode*>(FNode.get()))
        return FNode.get();
    return nullptr;
}

void TktExpression::SetValue(const Variant& Value)
{
    // Writes to a read-only expression are silently ignored; only a lone designator can receive
    // the value.
    if (FIsReadOnly)
        return;
    if (auto* d = dynamic_cast<TktDesignatorNode*>(FNode.get()))
        d->Designator()->SetValue(Value);
}

// ---- TktIntFormula ----

bool TktIntFormula::push(const Step& S)
{
    // Holds at most kMaxSteps steps; a full formula refuses further steps with false.
    if (FCount == kMaxSteps)
        return false;
    FSteps[FCount++] = S;
    return true;
}

// Postfix evaluation: each operand is read onto the stack, and each operator combines the top two
// entries into the lower one. For x 2 * 3 + the stack goes x, x 2, 2x, 2x 3, 2x+3, and the answer
// is left at the bottom; a failed read or operation aborts with false.
bool TktIntFormula::EvalSteps(int64_t& Out) const
{
    int64_t stack[kMaxSteps];
    int top = 0;
    for (int i = 0; i < FCount; ++i) {
        const Step& s = FSteps[i];
        if (s.Op == opNone) {
            if (!Read(s, stack[top++]))
                return false;
            continue;
        }
        --top;
        if (!Apply(s.Op, stack[top - 1], stack[top]))
            return false;
    }
    Out = stack[0];
    return true;
}

// A 32-bit variant: every operand must currently hold an Int32, otherwise false. Each operation is
// done in 64 bits and then narrowed, so a result outside the 32-bit range returns false instead of
// wrapping.
bool TktIntFormula::EvalIntegerSteps(int32_t& Out) const
{
    if (FCount == 0)
        return false;
    int32_t stack[kMaxSteps];
    int top = 0;
    for (int i = 0; i < FCount; ++i) {
        const Step& s = FSteps[i];
        if (s.Op == opNone) {
            if (!s.Where->isInt32())
                return false;
            stack[top++] = s.Where->int32Value();
            continue;
        }
        --top;
        int64_t r = stack[top - 1];
        Apply(s.Op, r, stack[top]);
        if (!narrow(r, stack[top - 1]))
            return false;
    }
    Out = stack[0];
    return true;
}

bool TktIntFormula::AddVariable(TktCustomVariable* Var)
{
    // Read hooks are asked for when the formula is evaluated (TktCustomVariable::ReadHooks).
    if (Var && (typeid(*Var) == typeid(TktParamItem) || typeid(*Var) == typeid(TktVariable)))
        return push(Step{opNone, Var->GetPValue()});
    return false;
}

bool TktIntFormula::AddOperator(TktOperatorType Op)
{
    // Only +, - and * are accepted.
    if (Op != opPlus && Op != opMinus && Op != opMul)
        return false;
    return push(Step{Op, nullptr});
}

bool TktIntFormula::AddNode(const TktExpressionNode* Node)
{
    return addNode(Node, 0);
}

bool TktIntFormula::addNode(const TktExpressionNode* Node, int Depth)
{
    // Steps are added in postfix order: left subtree, right subtree, then the operator. Nesting
    // deeper than kMaxSteps is refused.
    if (!Node || Depth > kMaxSteps)
        return false;
    if (auto* d = dynamic_cast<const TktDesignatorNode*>(Node))
        return AddVariable(d->Var());
    // Only a plain constant node qualifies here; designators were handled above, and sets and
    // operators fail this exact type test.
    if (typeid(*Node) == typeid(TktOperandNode))
        return push(Step{opNone, Node->InPlace()});
    const bool arithmetic = typeid(*Node) == typeid(TPlusNode) || typeid(*Node) == typeid(TMinusNode) ||
                            typeid(*Node) == typeid(TMulNode);
    if (!arithmetic)
        return false;
    return addNode(Node->Left(), Depth + 1) && addNode(Node->Right(), Depth + 1) &&
           AddOperator(static_cast<const TktOperatorNode*>(Node)->Op());
}

std::unique_ptr<TktIntComparison> TktIntComparison::From(const TktExpressionNode* Node)
{
    auto* op = dynamic_cast<const TktOperatorNode*>(Node);
    // Only the six comparison operators qualify, and both sides must flatten into formulas;
    // otherwise null is returned.
    if (!op || op->Op() < opGreat || op->Op() > opEq)
        return nullptr;
    auto result = std::make_unique<TktIntComparison>();
    result->FOp = op->Op();
    if (!result->FLeft.AddNode(op->Left()) || !result->FRight.AddNode(op->Right()))
        return nullptr;
    const rtl::Variant* left = result->FLeft.SingleOperand();
    const rtl::Variant* right = result->FRight.SingleOperand();
    // When both sides reduce to single operands, their value pointers are kept for a direct
    // comparison.
    if (left && right) {
        result->FLeftOperand = left;
        result->FRightOperand = right;
    }
    return result;
}
