/*
 * Runs the parsed statement tree. Each statement calls RunLine first and does nothing more when it
 * returns false. Jumps travel as flags on the program (exit, break, continue, terminated), which
 * enclosing lists and loops test and clear. Assignments and "+"/"-" call statements may hold an
 * integer formula built by Optimize, which writes straight into a plain Integer or Int64 variable.
 * When that formula cannot give a value, the target is read-only or the value does not fit, they
 * fall back to the Variant path. A try statement either catches the exception and publishes it as
 * two script variables, or runs its handler list with pending jumps held back and rethrows
 * afterwards.
 */
#include "script/kt_iinterpreterStatements.h"

#include "rtl/Exception.h"
#include "script/kt_iexpression.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterDesignators.h"

#include <cstdint>
#include <exception>
#include <typeinfo>

using rtl::Variant;

namespace {

// The integer formula for a statement that stores into Target: Target op Node (op opNone: Node
// alone), or Target op Constant when Node is nullptr. Nothing unless Target is a declared Integer or
// Int64 variable and the right side is a formula.
std::unique_ptr<TktIntFormula> integerFormula(TktCustomVariable* Target, TktOperatorType Op,
                                              const TktExpressionNode* Node, const Variant* Constant)
{
    // The typeid test is exact, so only a plain TktVariable qualifies; every subclass of it, and
    // every other variable kind, always takes the general path.
    const bool integerTarget = Target && typeid(*Target) == typeid(TktVariable) &&
                               (Target->Typ() == fvtInt || Target->Typ() == fvtInt64);
    if (!integerTarget || (!Node && !Constant))
        return nullptr;
    auto formula = std::make_unique<TktIntFormula>();
    // Operands go in before the operator: "x += y" adds x, then y's node, then the plus; a plain
    // assignment (opNone) adds the node alone; "x++" adds x, the constant 1, then the plus.
    bool ok = Op == opNone || formula->AddVariable(Target);
    ok = ok && (Node ? formula->AddNode(Node) : formula->AddConstant(Constant));
    ok = ok && (Op == opNone || formula->AddOperator(Op));
    // Any piece the formula refuses drops the whole formula, and the statement keeps only the
    // Variant path.
    if (!ok)
        return nullptr;
    return formula;
}

// Stores Formula's value into Target as its SetValue would; false when the general path must run
// (it then gives the value or raises).
Q_ALWAYS_INLINE bool storeInteger(TktCustomVariable* Target, const TktIntFormula& Formula)
{
    int64_t value;
    // A read-only target also returns false, so the general path, not this one, handles the write
    // to it.
    if (!Formula.Eval(value) || Target->IsReadOnly())
        return false;
    if (Target->Typ() == fvtInt64) {
        ktStoreNumber(*Target->GetPValue(), value);
        return true;
    }
    // Only Integer targets are range-checked: 3000000000 returns false here and is left to the
    // conversion on the general path, while an Int64 target stores it directly.
    if (value < INT32_MIN || value > INT32_MAX)
        return false; // the general path raises the conversion's overflow
    ktStoreNumber(*Target->GetPValue(), static_cast<int32_t>(value));
    return true;
}

} // namespace

// ---- TktCondition ----

void TktCondition::Set(TktCustomVariable* Expression)
{
    FValue = ktValueSource(Expression);
    // FNode is null when the source is not an expression node; FCompare is then built from null.
    FNode = dynamic_cast<TktExpressionNode*>(FValue);
    FCompare = TktIntComparison::From(FNode);
}

bool TktCondition::ValueTrue() const
{
    // A condition that was never set counts as false.
    if (!FValue)
        return false;
    const Variant v = FValue->GetValue();
    // A Boolean is read directly; any other value goes through its conversion to Boolean.
    return v.isBool() ? v.boolValue() : v.toBool();
}

// ---- TktStatement ----

TktStatement::TktStatement(TktScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName)
{}

void TktStatement::Execute()
{
    RunChildren();
}

void TktStatement::RunList()
{
    // The count is read once, before the loop. Terminated is tested before each child and
    // FlowInterrupted after it, so a jump stops the rest of the list.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (FProgram->Terminated())
            return;
        static_cast<TktStatement*>(ItemAt(i))->Execute();
        if (FProgram->FlowInterrupted())
            return;
    }
}

// ---- Assignments ----

TktAssignmentStmt::~TktAssignmentStmt() = default;

void TktAssignmentStmt::SetDesignator(std::unique_ptr<TktCustomVariable> Value)
{
    FDesignator = std::move(Value);
    FVar = FDesignator.get();
}

void TktAssignmentStmt::SetExpression(std::unique_ptr<TktCustomVariable> Value)
{
    FExpression = std::move(Value);
    FExpr = FExpression.get();
}

void TktAssignmentStmt::Optimize()
{
    // FVar is reset to the designator before the direct variable replaces it, so running Optimize
    // again starts from the same state.
    FVar = FDesignator.get();
    if (TktCustomVariable* v = FDesignator ? FDesignator->DirectVariable() : nullptr)
        FVar = v;
    FExpr = ktValueSource(FExpression.get());
    auto* e = dynamic_cast<TktExpression*>(FExpression.get());
    if (e)
        if (TktCustomVariable* single = e->SingleItem())
            FExpr = single;

    // CompoundOp gives opNone for a plain assignment and the operator for "+=" and the like. A
    // target that is not a plain Integer or Int64 variable gets no formula.
    FIntFormula = integerFormula(FVar, CompoundOp(), e ? e->Node() : nullptr, nullptr);
}

void TktAssignmentStmt::Execute()
{
    if (!RunLine())
        return;
    // When storeInteger declines, Compute then gives the value or raises the error.
    if (FIntFormula && storeInteger(FVar, *FIntFormula))
        return;
    Compute();
}

// FIntFormula is dereferenced without a check; the for loop calls this only after
// HasIntegerFormula has confirmed it.
Q_ALWAYS_INLINE void TktAssignmentStmt::ExecuteInteger()
{
    if (RunLine() && !storeInteger(FVar, *FIntFormula))
        Compute();
}

void TktAssignmentStmt::Compute()
{
    FVar->TakeValue(FExpr->GetValue());
}

// The right side is read before the target, in a fixed order (the order of a call's arguments is not).
void TktAssignmentStmt::ComputeCompound(rtl::Variant (*Op)(const rtl::Variant&, const rtl::Variant&))
{
    // Holding the right side in r fixes the order: for "x += f()", f runs before x is read, so a
    // change f makes to x is seen.
    const Variant r = FExpr->GetValue();
    FVar->SetValue(Op(FVar->GetValue(), r));
}

void TktAssignPlusStmt::Compute()
{
    ComputeCompound(rtl::varAdd);
}

void TktAssignMinusStmt::Compute()
{
    ComputeCompound(rtl::varSub);
}

void TktAssignMulStmt::Compute()
{
    ComputeCompound(rtl::varMul);
}

void TktAssignDivStmt::Compute()
{
    ComputeCompound(rtl::varDiv);
}

// ---- Call ----

TktCallStmt::~TktCallStmt() = default;

void TktCallStmt::SetDesignator(std::unique_ptr<TktCustomVariable> Value)
{
    FDesignator = std::move(Value);
    Optimize();
}

void TktCallStmt::SetModificator(const QString& Value)
{
    FModificator = Value;
    Optimize();
}

void TktCallStmt::Optimize()
{
    // The modificator is compared exactly: "" is a plain call, "+" and "-" step the value by one,
    // and any other text maps to opIn.
    FStep = FModificator.isEmpty()                   ? opNone
            : FModificator == QLatin1String("+") ? opPlus
            : FModificator == QLatin1String("-") ? opMinus
                                                   : opIn; // anything else does nothing
    FIntFormula.reset();
    if (FDesignator && (FStep == opPlus || FStep == opMinus)) {
        static const Variant one(1);
        // DirectVariable may give null; integerFormula then returns null, and only the Variant
        // path remains.
        FIntTarget = FDesignator->DirectVariable();
        FIntFormula = integerFormula(FIntTarget, FStep, nullptr, &one);
    }
}

void TktCallStmt::Execute()
{
    if (!RunLine())
        return;
    if (FIntFormula && storeInteger(FIntTarget, *FIntFormula))
        return;
    if (FStep == opNone) {
        // A plain call is made only for its effect: the designator is told no result is needed,
        // and the value it returns is dropped.
        FDesignator->SetNeedResult(false);
        FDesignator->GetValue();
    } else if (FStep == opPlus) {
        FDesignator->SetValue(rtl::varAdd(FDesignator->GetValue(), Variant(1)));
    } else if (FStep == opMinus) {
        FDesignator->SetValue(rtl::varSub(FDesignator->GetValue(), Variant(1)));
    }
}

// ---- If, case ----

TktBranchStmt::TktBranchStmt(TktScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TktStatement(AProgram, UnitName, SourcePos),
      FElseStmt(std::make_unique<TktStatement>(AProgram, UnitName, SourcePos))
{}

TktBranchStmt::~TktBranchStmt() = default;

void TktBranchStmt::SetCondition(std::unique_ptr<TktCustomVariable> Value)
{
    FCondition = std::move(Value);
    FTest.Set(FCondition.get());
}

void TktIfStmt::Execute()
{
    if (!RunLine())
        return;
    if (FTest.IsTrue())
        TktStatement::Execute();
    else
        FElseStmt->Execute();
}

TktCaseSelector::~TktCaseSelector() = default;

void TktCaseSelector::SetSetExpression(std::unique_ptr<TktSetExpression> Value)
{
    FSetExpression = std::move(Value);
}

bool TktCaseSelector::Check(const Variant& Value) const
{
    return FSetExpression && FSetExpression->Check(Value);
}

void TktCaseStmt::Execute()
{
    // The selector value is computed before RunLine. Only the first selector whose set contains it
    // runs; with no match, the else list runs.
    const Variant value = FCondition->GetValue();
    if (!RunLine())
        return;
    for (int i = 0; i < Count(); ++i) {
        auto* sel = static_cast<TktCaseSelector*>(GetItem(i));
        if (sel->Check(value)) {
            sel->Execute();
            return;
        }
    }
    FElseStmt->Execute();
}

// ---- Loops ----

TktRepeatStmt::~TktRepeatStmt() = default;

void TktRepeatStmt::Execute()
{
    if (!RunLine())
        return;
    // The body runs at least once. FInverseCondition flips the test, so the same loop serves
    // "until c" and "while c".
    for (;;) {
        if (RunBody())
            break;
        const bool c = FTest.IsTrue();
        if (FInverseCondition ? !c : c)
            break;
    }
    // Clearing the break flag on the way out keeps a break inside this loop from also ending the
    // enclosing loop.
    FProgram->SetBreakCalled(false);
}

TktWhileStmt::~TktWhileStmt() = default;

void TktWhileStmt::Execute()
{
    if (!RunLine())
        return;
    while (FTest.IsTrue()) {
        if (RunBody())
            break;
    }
    FProgram->SetBreakCalled(false);
}

TktForStmt::~TktForStmt() = default;

void TktForStmt::Execute()
{
    // Both bounds are read once, before the loop, so changes the body makes to them do not change
    // how many passes run.
    const int first = FBeginValue->GetValue().toInt();
    const int last = FEndValue->GetValue().toInt();
    if (!RunLine())
        return;
    Variant* store = FVariable->GetPValue();
    // A body of one integer assignment (a sum, a count) runs without the virtual call and the list's
    // bookkeeping: it always reports its line. A terminated script takes the general road.
    auto* only = Count() == 1 ? dynamic_cast<TktAssignmentStmt*>(GetItem(0)) : nullptr;
    if (only && !only->HasIntegerFormula())
        only = nullptr;
    // 64-bit counting: an end value of INT_MAX must not overflow the counter.
    const int64_t step = FDown ? -1 : 1;
    // For example, first = last = INT_MAX: a 32-bit counter would wrap to INT_MIN after the pass
    // and run again, while the 64-bit one reaches INT_MAX + 1 and the test ends the loop.
    for (int64_t i = first; FDown ? i >= last : i <= last; i += step) {
        ktStoreNumber(*store, static_cast<int32_t>(i));
        if (!only || FProgram->Terminated()) {
            if (RunBody())
                break;
            continue;
        }
        only->ExecuteInteger();
        // The fast path tests break and exit itself. A continue has nothing left to skip in a
        // one-statement body, so the flag is only cleared.
        if (FProgram->BreakCalled() || FProgram->ExitCalled())
            break;
        FProgram->SetContinueCalled(false);
    }
    FProgram->SetBreakCalled(false);
}

TktVbForStmt::~TktVbForStmt() = default;

void TktVbForStmt::Execute()
{
    const Variant first = FBeginValue->GetValue();
    const Variant last = FEndValue->GetValue();
    // Bounds and step are read once; with no step the loop counts up by 1, and a negative step
    // turns the comparison around.
    const Variant step = FStep ? FStep->GetValue() : Variant(1);
    if (!RunLine())
        return;
    const bool down = rtl::varLess(step, Variant(0));
    Variant* store = FVariable->GetPValue();
    *store = first;
    // Integers (the usual bounds) are compared and stepped directly; the variable is read on every
    // pass, since the body may change it.
    const bool integers = last.isInt32() && step.isInt32();
    const auto goOn = [&] {
        if (integers && store->isInt32())
            return down ? store->int32Value() >= last.int32Value() : store->int32Value() <= last.int32Value();
        return down ? rtl::varGreaterEq(*store, last) : rtl::varLessEq(*store, last);
    };
    while (goOn()) {
        if (RunBody())
            break;
        int32_t next;
        // An overflowing add, for example INT_MAX plus 1, or a non-Int32 value falls back to
        // varAdd rather than wrapping.
        if (integers && store->isInt32() &&
            !__builtin_add_overflow(store->int32Value(), step.int32Value(), &next))
            ktStoreNumber(*store, next);
        else
            *store = rtl::varAdd(*store, step);
    }
    FProgram->SetBreakCalled(false);
}

TktCppForStmt::TktCppForStmt(TktScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TktStatement(AProgram, UnitName, SourcePos),
      FFirstStmt(std::make_unique<TktStatement>(AProgram, UnitName, SourcePos)),
      FSecondStmt(std::make_unique<TktStatement>(AProgram, UnitName, SourcePos))
{}

TktCppForStmt::~TktCppForStmt() = default;

void TktCppForStmt::Execute()
{
    if (!RunLine())
        return;
    // The initial statement runs once; if it terminates the script, neither the condition nor the
    // body runs.
    FFirstStmt->Execute();
    if (FProgram->Terminated())
        return;
    // A missing condition ("for (;;)") loops until a break, an exit or a stop request.
    while (FTest.Empty() || FTest.IsTrue()) {
        if (RunBody())
            break;
        // The step statement runs after each pass of the body unless RunBody ended the loop.
        FSecondStmt->Execute();
        if (FProgram->Terminated() || FProgram->ExitCalled())
            break;
    }
    FProgram->SetBreakCalled(false);
}

// ---- Try ----

TktTryStmt::TktTryStmt(TktScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : TktStatement(AProgram, UnitName, SourcePos),
      FExceptStmt(std::make_unique<TktStatement>(AProgram, UnitName, SourcePos))
{}

TktTryStmt::~TktTryStmt() = default;

void TktTryStmt::Execute()
{
    if (!RunLine())
        return;
    // Only rtl::Exception and std::exception are caught here; any other exception leaves this
    // statement without the handler running.
    if (FIsExcept) {
        QString className;
        QString message;
        try {
            TktStatement::Execute();
            return;
        } catch (const rtl::Exception& e) {
            className = e.className();
            message = e.message();
        } catch (const std::exception& e) {
            className = QStringLiteral("Exception");
            message = QString::fromLocal8Bit(e.what());
        }
        // The name and message are published through SetVariables, which creates each variable on
        // first use, before the handler list reads them.
        FProgram->SetVariables(QStringLiteral("ExceptionClassName"), Variant(className));
        FProgram->SetVariables(QStringLiteral("ExceptionMessage"), Variant(message));
        FExceptStmt->Execute();
        return;
    }
    // Any exception from the body is held, the handler list still runs, and the exception is
    // rethrown at the end.
    std::exception_ptr pending;
    try {
        TktStatement::Execute();
    } catch (...) {
        pending = std::current_exception();
    }
    // A pending exit, break or continue waits until the whole handler list has run (the list
    // would otherwise stop after its first statement), then takes effect.
    const bool exitCalled = FProgram->ExitCalled();
    const bool breakCalled = FProgram->BreakCalled();
    const bool continueCalled = FProgram->ContinueCalled();
    FProgram->SetExitCalled(false);
    FProgram->SetBreakCalled(false);
    FProgram->SetContinueCalled(false);
    FExceptStmt->Execute();
    // Each flag is set again when either the body or the handler list raised it.
    FProgram->SetExitCalled(exitCalled || FProgram->ExitCalled());
    FProgram->SetBreakCalled(breakCalled || FProgram->BreakCalled());
    FProgram->SetContinueCalled(continueCalled || FProgram->ContinueCalled());
    if (pending)
        std::rethrow_exception(pending);
}

// ---- Jumps, with ----

void TktBreakStmt::Execute()
{
    // Unlike exit, break and continue do not call RunLine.
    FProgram->SetBreakCalled(true);
}

void TktContinueStmt::Execute()
{
    FProgram->SetContinueCalled(true);
}

void TktExitStmt::Execute()
{
    if (!RunLine())
        return;
    FProgram->SetExitCalled(true);
}

TktWithStmt::~TktWithStmt() = default;

void TktWithStmt::Execute()
{
    // The designator's value is copied into FVariable; the with statement does nothing else.
    FVariable->SetValue(FDesignator->GetValue());
}
