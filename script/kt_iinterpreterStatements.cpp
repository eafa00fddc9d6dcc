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

bool conditionTrue(TktCustomVariable* Condition)
{
    if (!Condition)
        return false;
    const Variant v = Condition->GetValue();
    return v.isBool() ? v.boolValue() : v.toBool();
}

} // namespace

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
    FVar = FDesignator.get();
    if (TktCustomVariable* v = FDesignator ? FDesignator->DirectVariable() : nullptr)
        FVar = v;
    FExpr = ktValueSource(FExpression.get());
    auto* e = dynamic_cast<TktExpression*>(FExpression.get());
    if (e)
        if (TktCustomVariable* single = e->SingleItem())
            FExpr = single;

    // A declared Integer or Int64 variable takes integer results without variants; the compound
    // forms read the target as the formula's first operand.
    FIntFormula.reset();
    const bool integerTarget = FVar && typeid(*FVar) == typeid(TktVariable) &&
                               (FVar->Typ() == fvtInt || FVar->Typ() == fvtInt64);
    if (!integerTarget || !e)
        return;
    auto formula = std::make_unique<TktIntFormula>();
    const TktOperatorType op = CompoundOp();
    bool ok = op == opNone || formula->AddVariable(FVar);
    ok = ok && formula->AddNode(e->Node());
    ok = ok && (op == opNone || formula->AddOperator(op));
    if (ok)
        FIntFormula = std::move(formula);
}

Q_ALWAYS_INLINE bool TktAssignmentStmt::StoreInteger()
{
    int64_t value;
    if (!FIntFormula->Eval(value) || FVar->IsReadOnly())
        return false;
    if (FVar->Typ() == fvtInt64) {
        ktStoreNumber(*FVar->GetPValue(), value);
        return true;
    }
    if (value < INT32_MIN || value > INT32_MAX)
        return false; // the general path raises the conversion's overflow
    ktStoreNumber(*FVar->GetPValue(), static_cast<int32_t>(value));
    return true;
}

void TktAssignmentStmt::Execute()
{
    if (!RunLine())
        return;
    if (FIntFormula && StoreInteger())
        return;
    AssignValue();
}

void TktAssignmentStmt::AssignValue()
{
    FVar->TakeValue(FExpr->GetValue());
}

inline void TktAssignmentStmt::ExecuteCompound(rtl::Variant (*Op)(const rtl::Variant&, const rtl::Variant&))
{
    if (!RunLine())
        return;
    if (FIntFormula && StoreInteger())
        return;
    ComputeCompound(Op);
}

// The right side is read before the target, in a fixed order (the order of a call's arguments is not).
void TktAssignmentStmt::ComputeCompound(rtl::Variant (*Op)(const rtl::Variant&, const rtl::Variant&))
{
    const Variant r = FExpr->GetValue();
    FVar->SetValue(Op(FVar->GetValue(), r));
}

void TktAssignPlusStmt::Execute()
{
    ExecuteCompound(rtl::varAdd);
}

void TktAssignMinusStmt::Execute()
{
    ExecuteCompound(rtl::varSub);
}

void TktAssignMulStmt::Execute()
{
    ExecuteCompound(rtl::varMul);
}

void TktAssignDivStmt::Execute()
{
    ExecuteCompound(rtl::varDiv);
}

// ---- Call ----

TktCallStmt::~TktCallStmt() = default;

void TktCallStmt::Execute()
{
    if (!RunLine())
        return;
    if (FModificator.isEmpty()) {
        FDesignator->SetNeedResult(false);
        FDesignator->GetValue();
    } else if (FModificator == QLatin1String("+")) {
        FDesignator->SetValue(rtl::varAdd(FDesignator->GetValue(), Variant(1)));
    } else if (FModificator == QLatin1String("-")) {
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
    FConditionValue = ktValueSource(FCondition.get());
    FConditionNode = dynamic_cast<TktExpressionNode*>(FConditionValue);
}

void TktIfStmt::Execute()
{
    if (!RunLine())
        return;
    if (FConditionNode ? FConditionNode->IsTrue() : conditionTrue(FConditionValue))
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
    for (;;) {
        if (RunBody())
            break;
        const bool c = conditionTrue(FCondition.get());
        if (FInverseCondition ? !c : c)
            break;
    }
    FProgram->SetBreakCalled(false);
}

TktWhileStmt::~TktWhileStmt() = default;

void TktWhileStmt::Execute()
{
    if (!RunLine())
        return;
    while (conditionTrue(FCondition.get())) {
        if (RunBody())
            break;
    }
    FProgram->SetBreakCalled(false);
}

TktForStmt::~TktForStmt() = default;

void TktForStmt::Execute()
{
    const int first = FBeginValue->GetValue().toInt();
    const int last = FEndValue->GetValue().toInt();
    if (!RunLine())
        return;
    Variant* store = FVariable->GetPValue();
    // 64-bit counting: an end value of INT_MAX must not overflow the counter.
    if (!FDown) {
        for (int64_t i = first; i <= last; ++i) {
            ktStoreNumber(*store, static_cast<int32_t>(i));
            if (RunBody())
                break;
        }
    } else {
        for (int64_t i = first; i >= last; --i) {
            ktStoreNumber(*store, static_cast<int32_t>(i));
            if (RunBody())
                break;
        }
    }
    FProgram->SetBreakCalled(false);
}

TktVbForStmt::~TktVbForStmt() = default;

void TktVbForStmt::Execute()
{
    const Variant first = FBeginValue->GetValue();
    const Variant last = FEndValue->GetValue();
    const Variant step = FStep ? FStep->GetValue() : Variant(1);
    if (!RunLine())
        return;
    const bool down = rtl::varLess(step, Variant(0));
    Variant* store = FVariable->GetPValue();
    *store = first;
    while (down ? rtl::varGreaterEq(*store, last) : rtl::varLessEq(*store, last)) {
        if (RunBody())
            break;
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
    FFirstStmt->Execute();
    if (FProgram->Terminated())
        return;
    // A missing condition ("for (;;)") loops until a break, an exit or a stop request.
    while (!FExpression || conditionTrue(FExpression.get())) {
        if (RunBody())
            break;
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
        FProgram->SetVariables(QStringLiteral("ExceptionClassName"), Variant(className));
        FProgram->SetVariables(QStringLiteral("ExceptionMessage"), Variant(message));
        FExceptStmt->Execute();
        return;
    }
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
    FProgram->SetExitCalled(exitCalled || FProgram->ExitCalled());
    FProgram->SetBreakCalled(breakCalled || FProgram->BreakCalled());
    FProgram->SetContinueCalled(continueCalled || FProgram->ContinueCalled());
    if (pending)
        std::rethrow_exception(pending);
}

// ---- Jumps, with ----

void TktBreakStmt::Execute()
{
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
    FVariable->SetValue(FDesignator->GetValue());
}
