#pragma once

// Statements: a compiled body is a tree of statements, each also the list of its children. Leaving
// a list early (break, continue, exit, a stop request) is carried by flags of the script the
// statement was compiled in, never by exceptions. Part of unit kt_iinterpreter.

#include "script/kt_iexpression.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <QString>

#include <memory>

class TktScript;
class TktDesignator;
class TktSetExpression;

// A condition of a branch or a loop, read the cheapest way: an integer comparison decided in
// integers, else the root node asked for its truth, else the value converted to a Boolean.
class TktCondition
{
public:
    void Set(TktCustomVariable* Expression);
    bool Empty() const { return !FValue; }
    // False for an empty condition.
    bool IsTrue() const
    {
        if (FCompare) {
            const TktIntComparison::Decision d = FCompare->Decide();
            if (d != TktIntComparison::Undecided)
                return d == TktIntComparison::True;
        }
        if (FNode)
            return FNode->IsTrue();
        return ValueTrue();
    }

private:
    bool ValueTrue() const;

    TktCustomVariable* FValue = nullptr; // what is read for the condition's value
    TktExpressionNode* FNode = nullptr;  // the same as a node
    std::unique_ptr<TktIntComparison> FCompare;
};

class TktStatement : public TktItemList
{
public:
    TktStatement(TktScript* AProgram, const QString& UnitName, const QString& SourcePos);

    // Runs the children in order; stops when the script is terminated or a break, continue or
    // exit flag is set after a child. The flags are cleared by the loop or call that owns them.
    virtual void Execute();

    TktStatement* GetItem(int Index) const { return static_cast<TktStatement*>(Items(Index)); }
    TktStatement* AddStatement(std::unique_ptr<TktStatement> Stmt) { return Add(std::move(Stmt)); }
    TktScript* Program() const { return FProgram; }
    const QString& SourcePos() const { return FSourcePos; }
    const QString& UnitName() const { return FUnitName; }

protected:
    // Hands unit and position to the script's debugging hook; false when the script is terminated.
    bool RunLine()
    {
        FProgram->RunLine(FUnitName, FSourcePos);
        return !FProgram->Terminated();
    }
    // Runs the own children as a loop body; true when the loop must end (break or exit). The
    // continue flag is cleared. Inline: loops run it on every pass.
    bool RunBody()
    {
        const uint64_t linesBefore = FProgram->LinesRun();
        RunChildren();
        // A body that reported no line (empty, or only continue) reports the loop's own, so a host's
        // line hook can still stop an endless loop with Terminate.
        if (FProgram->LinesRun() == linesBefore)
            FProgram->RunLine(FUnitName, FSourcePos);
        if (FProgram->BreakCalled() || FProgram->ExitCalled())
            return true;
        FProgram->SetContinueCalled(false);
        return false;
    }
    // What Execute does: a list of one statement (a loop body, a branch) runs it directly.
    void RunChildren()
    {
        if (Count() == 1) {
            if (!FProgram->Terminated())
                static_cast<TktStatement*>(ItemAt(0))->Execute();
            return;
        }
        RunList();
    }
    // The children in order, stopping where Execute says.
    void RunList();

    TktScript* FProgram;
    QString FSourcePos;
    QString FUnitName;
};

class TktAssignmentStmt : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktAssignmentStmt() override;
    // Reports the line, then stores the integer formula's value, else computes through variants.
    void Execute() final;
    // Execute for a statement with an integer formula (loops run it without a virtual call).
    void ExecuteInteger();
    bool HasIntegerFormula() const { return FIntFormula != nullptr; }

    void SetDesignator(std::unique_ptr<TktCustomVariable> Value);
    void SetExpression(std::unique_ptr<TktCustomVariable> Value);
    TktCustomVariable* Designator() const { return FDesignator.get(); }
    TktCustomVariable* Expression() const { return FExpression.get(); }
    // Picks the fast target (the plain variable) and source (the single item), and the integer
    // formula when the target is a declared Integer or Int64 variable.
    void Optimize();

protected:
    // The general path, through variants (any operands), after the line was reported: the target
    // takes the expression's value, or Op(target, expression) in the compound forms.
    virtual void Compute();
    void ComputeCompound(rtl::Variant (*Op)(const rtl::Variant&, const rtl::Variant&));
    // The operator a compound assignment applies to the target and the expression; opNone for "=".
    virtual TktOperatorType CompoundOp() const { return opNone; }

    std::unique_ptr<TktCustomVariable> FDesignator;
    std::unique_ptr<TktCustomVariable> FExpression;
    TktCustomVariable* FVar = nullptr;
    TktCustomVariable* FExpr = nullptr;
    std::unique_ptr<TktIntFormula> FIntFormula; // for the target FVar
};

class TktAssignPlusStmt final : public TktAssignmentStmt
{
public:
    using TktAssignmentStmt::TktAssignmentStmt;

protected:
    void Compute() override;
    TktOperatorType CompoundOp() const override { return opPlus; }
};

class TktAssignMinusStmt final : public TktAssignmentStmt
{
public:
    using TktAssignmentStmt::TktAssignmentStmt;

protected:
    void Compute() override;
    TktOperatorType CompoundOp() const override { return opMinus; }
};

class TktAssignMulStmt final : public TktAssignmentStmt
{
public:
    using TktAssignmentStmt::TktAssignmentStmt;

protected:
    void Compute() override;
    TktOperatorType CompoundOp() const override { return opMul; }
};

class TktAssignDivStmt final : public TktAssignmentStmt
{
public:
    using TktAssignmentStmt::TktAssignmentStmt;

protected:
    void Compute() override;
};

// A call ("" modifier), or an increment ("+") or decrement ("-") of the designator.
class TktCallStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktCallStmt() override;
    void Execute() override;

    void SetDesignator(std::unique_ptr<TktCustomVariable> Value);
    TktCustomVariable* Designator() const { return FDesignator.get(); }
    const QString& Modificator() const { return FModificator; }
    void SetModificator(const QString& Value);

private:
    // Decides once what the modificator asks for, and the integer formula of an increment or
    // decrement of a declared Integer or Int64 variable.
    void Optimize();

    std::unique_ptr<TktCustomVariable> FDesignator;
    QString FModificator;
    TktOperatorType FStep = opNone; // opNone: a call; opPlus, opMinus: a step; else nothing
    TktCustomVariable* FIntTarget = nullptr;
    std::unique_ptr<TktIntFormula> FIntFormula;
};

// A statement that picks a branch by the value of its condition; the else list runs when no
// branch is taken.
class TktBranchStmt : public TktStatement
{
public:
    TktBranchStmt(TktScript* AProgram, const QString& UnitName, const QString& SourcePos);
    ~TktBranchStmt() override;

    void SetCondition(std::unique_ptr<TktCustomVariable> Value);
    TktStatement* ElseStmt() const { return FElseStmt.get(); }

protected:
    std::unique_ptr<TktCustomVariable> FCondition;
    TktCondition FTest; // FCondition, read
    std::unique_ptr<TktStatement> FElseStmt;
};

// Its own list is the then-branch.
class TktIfStmt final : public TktBranchStmt
{
public:
    using TktBranchStmt::TktBranchStmt;
    void Execute() override;
};

// Its own list is the branch.
class TktCaseSelector final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktCaseSelector() override;

    bool Check(const rtl::Variant& Value) const;
    void SetSetExpression(std::unique_ptr<TktSetExpression> Value);

private:
    std::unique_ptr<TktSetExpression> FSetExpression;
};

// Its own list holds the TktCaseSelectors.
class TktCaseStmt final : public TktBranchStmt
{
public:
    using TktBranchStmt::TktBranchStmt;
    void Execute() override;
};

class TktRepeatStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktRepeatStmt() override;
    void Execute() override;

    void SetCondition(std::unique_ptr<TktCustomVariable> Value)
    {
        FCondition = std::move(Value);
        FTest.Set(FCondition.get());
    }
    void SetInverseCondition(bool Value) { FInverseCondition = Value; }

private:
    std::unique_ptr<TktCustomVariable> FCondition;
    TktCondition FTest;
    bool FInverseCondition = false;
};

class TktWhileStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktWhileStmt() override;
    void Execute() override;

    void SetCondition(std::unique_ptr<TktCustomVariable> Value)
    {
        FCondition = std::move(Value);
        FTest.Set(FCondition.get());
    }

private:
    std::unique_ptr<TktCustomVariable> FCondition;
    TktCondition FTest;
};

// Bounds are read once as 32-bit integers; the loop value is stored directly into the variable.
class TktForStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktForStmt() override;
    void Execute() override;

    void SetBeginValue(std::unique_ptr<TktCustomVariable> Value) { FBeginValue = std::move(Value); }
    void SetEndValue(std::unique_ptr<TktCustomVariable> Value) { FEndValue = std::move(Value); }
    void SetDown(bool Value) { FDown = Value; }
    void SetVariable(TktCustomVariable* Value) { FVariable = Value; }

private:
    std::unique_ptr<TktCustomVariable> FBeginValue;
    std::unique_ptr<TktCustomVariable> FEndValue;
    bool FDown = false;
    TktCustomVariable* FVariable = nullptr;
};

// Start, end and step are variants read once; float steps work.
class TktVbForStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktVbForStmt() override;
    void Execute() override;

    void SetBeginValue(std::unique_ptr<TktCustomVariable> Value) { FBeginValue = std::move(Value); }
    void SetEndValue(std::unique_ptr<TktCustomVariable> Value) { FEndValue = std::move(Value); }
    void SetStep(std::unique_ptr<TktCustomVariable> Value) { FStep = std::move(Value); }
    void SetVariable(TktCustomVariable* Value) { FVariable = Value; }

private:
    std::unique_ptr<TktCustomVariable> FBeginValue;
    std::unique_ptr<TktCustomVariable> FEndValue;
    std::unique_ptr<TktCustomVariable> FStep;
    TktCustomVariable* FVariable = nullptr;
};

// for (first; condition; second) body: the body is the own list.
class TktCppForStmt final : public TktStatement
{
public:
    TktCppForStmt(TktScript* AProgram, const QString& UnitName, const QString& SourcePos);
    ~TktCppForStmt() override;
    void Execute() override;

    TktStatement* FirstStmt() const { return FFirstStmt.get(); }
    TktStatement* SecondStmt() const { return FSecondStmt.get(); }
    void SetExpression(std::unique_ptr<TktCustomVariable> Value)
    {
        FExpression = std::move(Value);
        FTest.Set(FExpression.get());
    }

private:
    std::unique_ptr<TktStatement> FFirstStmt;
    std::unique_ptr<TktCustomVariable> FExpression;
    TktCondition FTest;
    std::unique_ptr<TktStatement> FSecondStmt;
};

// The own list is the protected block; ExceptStmt the handler list (except or finally).
class TktTryStmt final : public TktStatement
{
public:
    TktTryStmt(TktScript* AProgram, const QString& UnitName, const QString& SourcePos);
    ~TktTryStmt() override;
    void Execute() override;

    bool IsExcept() const { return FIsExcept; }
    void SetIsExcept(bool Value) { FIsExcept = Value; }
    TktStatement* ExceptStmt() const { return FExceptStmt.get(); }

private:
    bool FIsExcept = false;
    std::unique_ptr<TktStatement> FExceptStmt;
};

class TktBreakStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    void Execute() override;
};

class TktContinueStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    void Execute() override;
};

class TktExitStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    void Execute() override;
};

// Stores the with-object into its hidden variable.
class TktWithStmt final : public TktStatement
{
public:
    using TktStatement::TktStatement;
    ~TktWithStmt() override;
    void Execute() override;

    void SetDesignator(std::unique_ptr<TktCustomVariable> Value) { FDesignator = std::move(Value); }
    void SetVariable(TktCustomVariable* Value) { FVariable = Value; }
    TktCustomVariable* Variable() const { return FVariable; }

private:
    std::unique_ptr<TktCustomVariable> FDesignator;
    TktCustomVariable* FVariable = nullptr;
};
