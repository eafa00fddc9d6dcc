#pragma once

#include "rtl/StringList.h"
#include "rtl/Variant.h"
#include "script/kt_iinterpreterItems.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <vector>

class QIODevice;
class TktScript;

// Supplies the text of a used unit (set UnitText).
using TktGetUnitEvent = std::function<void(TktScript* Sender, const QString& UnitName, QString& UnitText)>;

// The component through which a host uses the script engine: the script text and its syntax, the
// registry of every name the script can reach, registration of host classes, functions, constants
// and variables, and compiling, running, evaluating and calling procedures.
class TktScript : public QObject
{
public:
    explicit TktScript(QObject* AOwner = nullptr);
    ~TktScript() override;

    rtl::StringList& Lines() { return FLines; }
    const rtl::StringList& Lines() const { return FLines; }
    void SetLines(const rtl::StringList& Value) { FLines.Assign(Value); }

    // "PascalScript" unless set.
    const QString& SyntaxType() const { return FSyntaxType; }
    void SetSyntaxType(const QString& Value) { FSyntaxType = Value; }

    // Last error: message, position as "line:column", and the used unit it lies in (empty for the
    // main text). All three are cleared when a parse starts.
    const QString& ErrorMsg() const { return FErrorMsg; }
    void SetErrorMsg(const QString& Value) { FErrorMsg = Value; }
    const QString& ErrorPos() const { return FErrorPos; }
    void SetErrorPos(const QString& Value) { FErrorPos = Value; }
    const QString& ErrorUnit() const { return FErrorUnit; }
    void SetErrorUnit(const QString& Value) { FErrorUnit = Value; }
    void ClearErrors();

    // Folders searched for used units when no OnGetUnit handler is set; one empty entry at first.
    rtl::StringList& IncludePath() { return FIncludePath; }
    const rtl::StringList& IncludePath() const { return FIncludePath; }

    const TktGetUnitEvent& OnGetUnit() const { return FOnGetUnit; }
    void SetOnGetUnit(TktGetUnitEvent Value) { FOnGetUnit = std::move(Value); }

    // Adds the characters 128..255 to the identifier characters of every syntax.
    bool ExtendedCharset() const { return FExtendedCharset; }
    void SetExtendedCharset(bool Value) { FExtendedCharset = Value; }

    // The script's whole text as the front end reads it: every line followed by CR LF.
    QString ScriptText() const;

    // Turns Lines into intermediate code and writes it to Stream. True when the text parsed; on
    // a syntax error false with ErrorMsg and ErrorPos set and nothing written.
    bool GetILCode(QIODevice& Stream);

private:
    rtl::StringList FLines;
    rtl::StringList FIncludePath;
    QString FSyntaxType = QStringLiteral("PascalScript");
    QString FErrorMsg;
    QString FErrorPos;
    QString FErrorUnit;
    bool FExtendedCharset = false;
    TktGetUnitEvent FOnGetUnit;

    // ---- Registry (kt_iinterpreterRegistry.cpp) ----
    // Every name the script can reach. Names compare without regard to case, duplicates are
    // accepted and of equal names the one added last is found; a name not found here is looked up
    // in Parent. Types are those of script/kt_iinterpreterItems.h.
public:
    // Adds an entry that owns Item. A variable-family item gets the script's AddedBy stamp.
    void Add(const QString& Name, std::unique_ptr<class TktRegistryObject> Item);
    // Adds an entry that only points to Item (a procedure's parameters in its local script).
    void AddUnowned(const QString& Name, class TktCustomVariable* Item);
    // Takes Item's entry out without freeing Item; returns the ownership it had (or nullptr).
    std::unique_ptr<class TktRegistryObject> Remove(class TktRegistryObject* Item);
    int Count() const;
    class TktRegistryObject* Items(int Index) const;
    QString ItemNames(int Index) const;
    // The item of that name in this script; entries that are not items (modules, bridges) never.
    class TktCustomVariable* FindLocal(const QString& Name) const;
    // FindLocal, then up the parent chain.
    class TktCustomVariable* Find(const QString& Name) const;
    // Find, when the item is a class descriptor.
    class TktClassVariable* FindClass(const QString& Name) const;
    // Changes whenever an entry is added or removed, so that lists built from the registry know
    // when to build again.
    uint64_t RegistryVersion() const { return FRegistryVersion; }
    TktScript* Parent() const { return FParent; }
    void SetParent(TktScript* Value) { FParent = Value; }
    // Owner stamped onto every item added while it is set (ktAddedByModules for binding modules).
    const void* AddedBy() const;
    void SetAddedBy(const void* Value);
    // Read hook handed to variables registered later.
    const class TktGetVariableValueEvent& OnGetVarValue() const;
    void SetOnGetVarValue(const class TktGetVariableValueEvent& Value);
    // Compiler switch, copied into the local scripts of procedures.
    bool UseClassLateBinding() const;
    void SetUseClassLateBinding(bool Value);

private:
    struct Registry;
    // Takes out the entries whose object Doomed accepts, in one pass, then frees what they owned in
    // the order of Items (or from the last to the first).
    void RemoveWhere(const std::function<bool(class TktRegistryObject*)>& Doomed, bool LastFirst);
    static Registry* newRegistry();
    static void freeRegistry(Registry* R);
    std::unique_ptr<Registry, void (*)(Registry*)> FRegistry{newRegistry(), &freeRegistry};
    TktScript* FParent = nullptr;
    uint64_t FRegistryVersion = 0;

    // ---- Registration (kt_iinterpreterRegister.cpp) ----
    // What a host registers for its scripts. Each operation creates an item and adds it under its
    // name; objects are registered by handle, never by address.
public:
    // A descriptor for AClass; nullptr (nothing registered) when the class's name is already
    // visible here or in a parent. Takes over the ancestor descriptor's default property.
    virtual TktClassVariable* AddClass(TktClassRef AClass, const QString& Ancestor);
    // A read-only variable of the kind of Typ holding Value (converted); nothing when the name is
    // visible already (then nullptr).
    virtual TktVariable* AddConst(const QString& Name, const QString& Typ, const rtl::Variant& Value);
    // The type Typ (kind fvtEnum) and one read-only constant per comma-separated name: 0, 1, 2...
    virtual void AddEnum(const QString& Typ, const QString& Names);
    // As AddEnum with the values 1, 2, 4, 8... (one bit per name).
    virtual void AddEnumSet(const QString& Typ, const QString& Names);
    // A form or data module: its class (ancestor "TForm" or "TDataModule") with one member per
    // owned component, and the form itself as an object under its name. Other components are
    // ignored. A QWidget is a form, another QObject a data module; its members are its named
    // descendants (objectName), found by name each time they are read.
    virtual void AddComponent(rtl::Component* Form);
    virtual void AddComponent(QObject* Form);
    virtual void AddForm(rtl::Component* Form);
    virtual void AddForm(QObject* Form);
    // A global function or procedure from its declaration ("function Copy(s: String; from, count:
    // Integer): String"). The description defaults to the name.
    virtual TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodNewEvent CallEvent,
                                       const QString& Category = QString(), const QString& Description = QString());
    virtual TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodEvent CallEvent,
                                       const QString& Category = QString(), const QString& Description = QString());
    // A variable of the object's class holding its handle.
    virtual TktVariable* AddObject(const QString& Name, rtl::Persistent* Obj);
    virtual TktVariable* AddObject(const QString& Name, QObject* Obj);
    // A writable variable with the script's read hook; nothing when the name is visible already.
    virtual TktVariable* AddVariable(const QString& Name, const QString& Typ, const rtl::Variant& Value);
    // A type name of the given kind; nothing when the name is visible already.
    virtual TktTypeVariable* AddType(const QString& TypeName, TktVarType ParentType);
    // Once per script: one instance of every binding module class (ktRTTIModules), in list order;
    // everything they register is stamped ktAddedByModules.
    virtual void AddRTTI();
    // Frees the binding modules and exactly the items they registered.
    virtual void ClearRTTI();
    bool RTTIAdded() const { return FRTTIAdded; }

private:
    bool FRTTIAdded = false;

    // ---- Objects the script owns (script/kt_iclassesrtti.h: ktAdoptObject) ----
    // What a script made or was handed (new instances, returned wrappers, lists), freed by Free,
    // Clear or the script's destruction. Kept apart from the registry: they have no name.
public:
    std::vector<std::unique_ptr<TktOwnedObject>>& OwnedObjects() { return FOwnedObjects; }

private:
    std::vector<std::unique_ptr<TktOwnedObject>> FOwnedObjects;

    // ---- Running (kt_iinterpreterRun.cpp) ----
    // Compiling, running, the control-flow flags of the statements and the debugging hooks.
public:
    // Debugging hook called before each statement (SourcePos is "line:column").
    using TktRunLineEvent =
        std::function<void(TktScript* Sender, const QString& UnitName, const QString& SourcePos)>;

    // Turns Lines into runtime items and statements in this script. False with ErrorMsg, ErrorPos
    // and ErrorUnit on a compile error; raises only for an unknown syntax, a broken grammar, an
    // unreadable used unit or a malformed character code. Does not clear the registry.
    bool Compile();
    // Runs the main block. Exceptions of the script and of host handlers leave it unchanged.
    void Execute();
    // Compile, then Execute when it succeeded; the result of Compile.
    bool Run();
    // Stops the running script (this one and the local scripts of its procedures) at the next
    // statement.
    void Terminate();
    // The value of an expression in this script's syntax, seen from the running procedure if any;
    // a compile error gives its text and sets EvaluteRiseError.
    rtl::Variant Evaluate(const QString& Expression);
    // Runs a procedure of this script (sGlobal: also of the parent chain) with the elements of the
    // variant array Params as its first arguments; missing arguments take their defaults (Null
    // when there is none). Null when Name is not a script procedure.
    rtl::Variant CallFunction(const QString& Name, const rtl::Variant& Params, bool sGlobal = false);
    // As CallFunction; afterwards the parameters' final values are written back into Params.
    rtl::Variant CallFunction1(const QString& Name, rtl::Variant& Params, bool sGlobal = false);
    rtl::Variant CallFunction2(class TktProcVariable* Func, const rtl::Variant& Params);
    // Compiles intermediate code read from Stream (as written by GetILCode).
    bool SetILCode(QIODevice& Stream);

    // Frees every item except binding modules and the items they registered, the statements and
    // the executable lines; clears the error texts.
    void Clear();
    // RemoveItems(Owner), then the statements and the executable lines.
    void ClearItems(const void* Owner);
    // Frees the items stamped with Owner (AddedBy), from the last to the first.
    void RemoveItems(const void* Owner);

    // The value of the item Name (Find), or Null.
    rtl::Variant Variables(const QString& Name) const;
    // Sets the item Name, or creates a Variant variable of that name in this script.
    void SetVariables(const QString& Name, const rtl::Variant& Value);

    // Called by the statements: the first script up the parent chain with OnRunLine gets it.
    // Runs before every statement, so the parent chain is walked only while some script has a hook.
    void RunLine(const QString& UnitName, const QString& SourcePos)
    {
        ++FLinesRun;
        if (FRunLineHooks.load(std::memory_order_relaxed) != 0)
            callRunLineHook(UnitName, SourcePos);
    }
    // How many lines this script has reported; a loop whose body reported none reports its own line.
    uint64_t LinesRun() const { return FLinesRun; }
    // Records the line of APos ("line:column") as executable in the unit.
    void AddCodeLine(const QString& UnitName, const QString& APos);
    bool IsExecutableLine(int LineN, const QString& UnitName = QString()) const;

    const TktRunLineEvent& OnRunLine() const { return FOnRunLine; }
    void SetOnRunLine(TktRunLineEvent Value);
    // Supplies the intermediate code of a used unit (empty: compile the unit's text).
    const TktGetUnitEvent& OnGetILUnit() const { return FOnGetILUnit; }
    void SetOnGetILUnit(TktGetUnitEvent Value) { FOnGetILUnit = std::move(Value); }

    // The root statement of the main block.
    class TktStatement* Statement() const { return FStatement.get(); }

    bool BreakCalled() const { return FBreakCalled; }
    void SetBreakCalled(bool Value) { FBreakCalled = Value; }
    bool ContinueCalled() const { return FContinueCalled; }
    void SetContinueCalled(bool Value) { FContinueCalled = Value; }
    bool ExitCalled() const { return FExitCalled; }
    void SetExitCalled(bool Value) { FExitCalled = Value; }
    bool Terminated() const { return FTerminated; }
    void SetTerminated(bool Value) { FTerminated = Value; }
    // Any of break, continue, exit: the running list stops.
    bool FlowInterrupted() const { return FBreakCalled || FContinueCalled || FExitCalled; }
    bool IsRunning() const { return FIsRunning; }
    void SetIsRunning(bool Value) { FIsRunning = Value; }
    // Set by Execute: procedures find their main script by it. A host that runs procedures of
    // its own next to the main program sets or clears it itself.
    bool MainProg() const { return FMainProg; }
    void SetMainProg(bool Value) { FMainProg = Value; }
    // While a procedure runs under this main script: its local script.
    TktScript* ProgRunning() const { return FProgRunning; }
    void SetProgRunning(TktScript* Value) { FProgRunning = Value; }
    bool EvaluteRiseError() const { return FEvaluteRiseError; }

private:
    bool compileIL(class TktILParser& Parser);
    void callRunLineHook(const QString& UnitName, const QString& SourcePos);
    static void freeStatement(class TktStatement* S);
    static class TktStatement* newStatement(TktScript* Owner);

    std::unique_ptr<class TktStatement, void (*)(class TktStatement*)> FStatement{newStatement(this),
                                                                                  &freeStatement};
    // Upper-case unit name -> executable line numbers.
    std::map<QString, std::set<int>> FUnitLines;
    TktRunLineEvent FOnRunLine;
    // How many scripts of the process have an OnRunLine hook set.
    static std::atomic<int> FRunLineHooks;
    uint64_t FLinesRun = 0;
    TktGetUnitEvent FOnGetILUnit;
    TktScript* FProgRunning = nullptr;
    bool FBreakCalled = false;
    bool FContinueCalled = false;
    bool FExitCalled = false;
    bool FTerminated = false;
    bool FIsRunning = false;
    bool FMainProg = false;
    bool FEvaluteRiseError = false;
};
