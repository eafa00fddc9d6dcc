// TktScript, running: compiling, executing, calling procedures, evaluating, stopping, clearing.

#include "rtl/Exception.h"
#include "script/kt_iilparser.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterDesignators.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterModules.h"
#include "script/kt_iinterpreterStatements.h"

#include <QIODevice>

#include <vector>

using rtl::Variant;

namespace {

// Sets the parameters from Params (missing ones take their defaults, Null when there is none),
// runs the procedure and, with WriteBack, copies the parameters' final values into it. A
// procedure that is already running keeps its locals: they are saved and restored around the call.
Variant callProc(TktProcVariable* Func, const Variant& Params, Variant* WriteBack)
{
    // The name may be missing, or name something that is not a procedure, since callers pass the
    // result of a dynamic_cast; a null procedure then gives an empty Variant and no parameter is
    // touched.
    if (!Func)
        return Variant();
    // The guard lives until return, so the write-back below still reads this call's values before
    // the saved locals come back.
    const TktLocalsGuard guard(Func);
    // The argument count is the first dimension's high bound plus one: bounds 0..2 give 3. A
    // non-array, or an array with no dimension, counts as no arguments, so every parameter takes
    // its default.
    const int given = Params.isArray() && Params.arrayDimCount() >= 1 ? Params.arrayHighBound(1) + 1 : 0;
    // More arguments than parameters: the list index error of the parameter list.
    if (given > Func->Count())
        Func->GetParam(given - 1);
    // Every parameter is set, given or not, so no value from an earlier call is left in one.
    for (int i = 0; i < Func->Count(); ++i) {
        TktParamItem* p = Func->GetParam(i);
        p->SetValue(i < given ? Params.arrayGet(i) : p->DefValue());
    }
    // Reading the procedure's value runs its body. The result is taken before the write-back.
    Variant result = Func->GetValue();
    // Only the given arguments are copied back, each to its own position, and only when the
    // caller's variant is an array.
    if (WriteBack && WriteBack->isArray())
        for (int i = 0; i < given; ++i)
            WriteBack->arrayPut(i, Func->GetParam(i)->GetValue());
    return result;
}

// The depth cap of 256 ends the walk even when programs reach one another in a cycle.
void terminateScript(TktScript* Script, int Depth)
{
    // Each level marks its script as exited and terminated, then does the same for the program of
    // each procedure it holds.
    if (!Script || Depth > 256)
        return;
    Script->SetExitCalled(true);
    Script->SetTerminated(true);
    for (int i = 0; i < Script->Count(); ++i)
        if (auto* proc = dynamic_cast<TktProcVariable*>(Script->Items(i)))
            terminateScript(proc->Program(), Depth + 1);
}

} // namespace

TktStatement* TktScript::newStatement(TktScript* Owner)
{
    return new TktStatement(Owner, QString(), QString());
}

void TktScript::freeStatement(TktStatement* S)
{
    delete S;
}

// Success is judged by FErrorMsg after parsing. FErrorPos is cleared only on success, so a failure
// keeps the position of its error.
bool TktScript::compileIL(TktILParser& Parser)
{
    Parser.ParseILScript();
    if (!FErrorMsg.isEmpty())
        return false;
    FErrorPos.clear();
    return true;
}

bool TktScript::Compile()
{
    // The earlier message must be cleared first: compileIL treats any message as failure.
    FErrorMsg.clear();
    FErrorUnit.clear();
    TktILParser parser(this);
    parser.SelectLanguage(FSyntaxType);
    if (!parser.MakeILScript(ScriptText()))
        return false;
    return compileIL(parser);
}

bool TktScript::SetILCode(QIODevice& Stream)
{
    FErrorMsg.clear();
    FErrorUnit.clear();
    TktILParser parser(this);
    parser.SelectLanguage(FSyntaxType);
    // A load failure returns false with its message kept, as a parse error would.
    try {
        parser.ILScript().LoadFromStream(Stream);
    } catch (const rtl::Exception& e) {
        FErrorMsg = e.message();
        return false;
    }
    return compileIL(parser);
}

void TktScript::Execute()
{
    // The destructor resets the flags however Execute leaves, by return or by exception, so the
    // script never stays marked as running.
    struct Done
    {
        TktScript& S;
        ~Done()
        {
            S.FExitCalled = false;
            S.FTerminated = false;
            S.FBreakCalled = false;
            S.FContinueCalled = false;
            S.FIsRunning = false;
        }
    } done{*this};
    FExitCalled = false;
    FTerminated = false;
    FBreakCalled = false;
    FContinueCalled = false;
    FIsRunning = true;
    FMainProg = true;
    FStatement->Execute();
}

bool TktScript::Run()
{
    if (!Compile())
        return false;
    Execute();
    return true;
}

void TktScript::Terminate()
{
    terminateScript(this, 0);
}

Variant TktScript::Evaluate(const QString& Expression)
{
    FEvaluteRiseError = false;
    // The expression compiles in a temporary script whose parent is the running program (or this
    // one), so its names resolve through that chain. RTTI is added to it only when no script in
    // the chain has it yet.
    TktScript* base = FProgRunning ? FProgRunning : this;
    TktScript temp;
    bool modules = false;
    for (const TktScript* s = base; s && !modules; s = s->Parent())
        modules = s->RTTIAdded();
    if (!modules)
        temp.AddRTTI();
    temp.SetParent(base);
    temp.SetOnGetVarValue(base->OnGetVarValue());

    struct RestoreHook
    {
        TktScript& S;
        TktRunLineEvent Saved;
        ~RestoreHook() { S.SetOnRunLine(std::move(Saved)); }
    } restore{*this, FOnRunLine};
    // callRunLineHook climbs the parent chain, so the evaluation's lines would reach this hook
    // whenever this script lies on that chain; the destructor puts the hook back on every return.
    SetOnRunLine(nullptr);

    temp.SetSyntaxType(FSyntaxType);
    QString text;
    // The expression is wrapped in a function named ktEvaluateFUNC: with PascalScript, "1+2"
    // becomes "function ktEvaluateFUNC: Variant; begin Result := 1+2 end; begin end.".
    if (FSyntaxType.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("function ktEvaluateFUNC: Variant; begin Result := ") + Expression +
               QStringLiteral(" end; begin end.");
    else if (FSyntaxType.compare(QLatin1String("C++Script"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("Variant ktEvaluateFUNC() { return ") + Expression + QStringLiteral("; } {}");
    else if (FSyntaxType.compare(QLatin1String("BasicScript"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("function ktEvaluateFUNC\r\nreturn ") + Expression +
               QStringLiteral("\r\nend function");
    else if (FSyntaxType.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("function ktEvaluateFUNC() { return (") + Expression + QStringLiteral("); }");
    temp.Lines().SetText(text);
    if (!temp.Compile()) {
        // The error message comes back as the value, so only FEvaluteRiseError tells a message
        // from a result.
        FEvaluteRiseError = true;
        return Variant(temp.ErrorMsg());
    }
    // FindLocal, not Find, so an item of the same name in a parent script can never be taken
    // instead.
    auto* func = dynamic_cast<TktProcVariable*>(temp.FindLocal(QStringLiteral("ktEvaluateFUNC")));
    return func ? func->GetValue() : Variant();
}

Variant TktScript::CallFunction(const QString& Name, const Variant& Params, bool sGlobal)
{
    // With sGlobal the look-up goes up the parent chain; without it, only this script's own names
    // count.
    auto* func = dynamic_cast<TktProcVariable*>(sGlobal ? Find(Name) : FindLocal(Name));
    return callProc(func, Params, nullptr);
}

Variant TktScript::CallFunction1(const QString& Name, Variant& Params, bool sGlobal)
{
    auto* func = dynamic_cast<TktProcVariable*>(sGlobal ? Find(Name) : FindLocal(Name));
    // The same Params is the write-back target, so an array argument receives the parameters'
    // final values.
    return callProc(func, Params, &Params);
}

Variant TktScript::CallFunction2(TktProcVariable* Func, const Variant& Params)
{
    return callProc(Func, Params, nullptr);
}

void TktScript::Clear()
{
    FStatement->Clear();
    // Clear keeps exactly what AddRTTI registered.
    RemoveWhere([](TktRegistryObject* o) { return !ktIsModuleEntry(o); }, false);
    FOwnedObjects.clear();
    FUnitLines.clear();
    ClearErrors();
}

void TktScript::RemoveItems(const void* Owner)
{
    // Only variables whose AddedBy is Owner go, freed in the reverse of the order of Items.
    RemoveWhere(
        [Owner](TktRegistryObject* o) {
            auto* v = dynamic_cast<TktCustomVariable*>(o);
            return v && v->AddedBy() == Owner;
        },
        true);
}

void TktScript::ClearItems(const void* Owner)
{
    // Unlike Clear, this keeps the owned objects and the error state.
    FStatement->Clear();
    RemoveItems(Owner);
    FUnitLines.clear();
}

Variant TktScript::Variables(const QString& Name) const
{
    TktCustomVariable* v = Find(Name);
    return v ? v->GetValue() : Variant();
}

void TktScript::SetVariables(const QString& Name, const Variant& Value)
{
    // Find searches the parents, so an existing name is set where it is found; an unknown one
    // becomes a new Variant variable in this script.
    if (TktCustomVariable* v = Find(Name)) {
        v->SetValue(Value);
        return;
    }
    AddVariable(Name, QStringLiteral("Variant"), Value);
}

// A single counter shared by all scripts, passed to ktSetCountedHook on every change of a hook.
std::atomic<int> TktScript::FRunLineHooks{0};

void TktScript::SetOnRunLine(TktRunLineEvent Value)
{
    ktSetCountedHook(FOnRunLine, std::move(Value), FRunLineHooks);
}

void TktScript::callRunLineHook(const QString& UnitName, const QString& SourcePos)
{
    // Only the nearest script up the chain that has a hook is called, with this script, not the
    // hook's owner, as the sender.
    for (TktScript* s = this; s; s = s->Parent()) {
        if (s->FOnRunLine) {
            s->FOnRunLine(this, UnitName, SourcePos);
            return;
        }
    }
}

void TktScript::AddCodeLine(const QString& UnitName, const QString& APos)
{
    bool ok = false;
    const int line = APos.section(u':', 0, 0).toInt(&ok);
    if (ok)
        FUnitLines[UnitName.toUpper()].insert(line);
}

bool TktScript::IsExecutableLine(int LineN, const QString& UnitName) const
{
    const auto it = FUnitLines.find(UnitName.toUpper());
    return it != FUnitLines.end() && it->second.count(LineN) > 0;
}
