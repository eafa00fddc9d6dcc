#pragma once

// The runtime item model: everything a compiled script can name (variables, constants, types,
// parameters, procedures, host classes and their members, the helpers that index arrays and
// strings). Part of unit kt_iinterpreter.

#include "rtl/Variant.h"
#include "script/kt_itoolsTypes.h"

#include <QString>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace rtl {
class ClassInfo;
class Component;
class Persistent;
} // namespace rtl

class QObject;
class TktScript;
class TktCustomVariable;
class TktParamItem;
class TktProcVariable;
class TktPropertyHelper;
class TktMethodHelper;
class TktCustomEvent;
class QObject;

// Objects reach handlers as handles (rtl::ObjectHandles): 0 is nil. A handler resolves one with
// rtl::ObjectHandles::objectAs<T>(Instance), which raises for a dead handle or another class.
using TktInstance = int32_t;
// A host class: its reflection record (published properties, ancestry, factory).
using TktClassRef = const rtl::ClassInfo*;

// Host handlers. Names arrive upper-case; indexed properties as "NAME.GET" / "NAME.SET".
using TktGetValueEvent =
    std::function<rtl::Variant(TktInstance Instance, TktClassRef ClassType, const QString& PropName)>;
using TktSetValueEvent = std::function<void(TktInstance Instance, TktClassRef ClassType,
                                            const QString& PropName, const rtl::Variant& Value)>;
using TktGetValueNewEvent = std::function<rtl::Variant(TktInstance Instance, TktClassRef ClassType,
                                                       const QString& PropName, TktPropertyHelper* Caller)>;
using TktSetValueNewEvent =
    std::function<void(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                       const rtl::Variant& Value, TktPropertyHelper* Caller)>;
// Params is a variant array 0..n-1 of the arguments (Null when the method has none); the handler
// may change its elements to return var arguments.
using TktCallMethodEvent = std::function<rtl::Variant(TktInstance Instance, TktClassRef ClassType,
                                                      const QString& MethodName, rtl::Variant& Params)>;
// Arguments through Caller->GetVParam(i) / SetVParam(i, v).
using TktCallMethodNewEvent = std::function<rtl::Variant(TktInstance Instance, TktClassRef ClassType,
                                                         const QString& MethodName, TktMethodHelper* Caller)>;
// Read hook of variables: a Null result leaves the stored value visible. A class (not an alias)
// so that the script's header can name it without including this one.
class TktGetVariableValueEvent : public std::function<rtl::Variant(const QString& VarName, TktVarType VarTyp,
                                                                   const rtl::Variant& OldValue)>
{
public:
    using Base = std::function<rtl::Variant(const QString&, TktVarType, const rtl::Variant&)>;
    using Base::Base;
    using Base::operator=;
};
// Makes the bridge that connects a host event to a script procedure.
using TktEventClass =
    std::function<std::unique_ptr<TktCustomEvent>(TktInstance AObject, TktProcVariable* AHandler)>;

// Anything a script's registry may own: items, binding modules, event bridges.
class TktRegistryObject
{
public:
    TktRegistryObject() = default;
    TktRegistryObject(const TktRegistryObject&) = delete;
    TktRegistryObject& operator=(const TktRegistryObject&) = delete;
    virtual ~TktRegistryObject() = default;
};

// One object a script owns (TktScript::OwnedObjects), freed with the entry unless taken out first.
// Every kind of entry (reflected objects, forms and controls) derives from this, so the list is
// searched through it whatever kinds it holds.
class TktOwnedObject
{
public:
    TktOwnedObject() = default;
    TktOwnedObject(const TktOwnedObject&) = delete;
    TktOwnedObject& operator=(const TktOwnedObject&) = delete;
    virtual ~TktOwnedObject() = default;
    // The reflected object held; nullptr for a kind that holds none (a form, a control).
    virtual rtl::Persistent* Object() const;
    // Lets go of Object() without freeing it; nullptr when it is gone already or none is held.
    virtual std::unique_ptr<rtl::Persistent> Take();
    // The Qt object held (a form or control the script made); nullptr for a kind that holds none.
    virtual QObject* QtObject() const;
    // Frees QtObject() now (a script's Free), whoever became its parent meanwhile; false when it
    // cannot go now (it is on its way out already).
    virtual bool FreeQtObject();
};

// Moves Value into Target in place (Target's old value goes first). On the paths every call takes,
// the compiler keeps the assignment operator out of line, which costs more than the move itself.
inline void ktMoveInto(rtl::Variant& Target, rtl::Variant&& Value) noexcept
{
    Target.~Variant();
    new (&Target) rtl::Variant(std::move(Value));
}

// Stores a number into Target in place: over a Target that holds no text or array (which owns
// nothing, so no destructor needs to run) the number is built directly. Loops and integer
// assignments store on every pass.
template <class T> Q_ALWAYS_INLINE void ktStoreNumber(rtl::Variant& Target, T Value)
{
    if (Target.isString() || Target.isArray()) [[unlikely]]
        Target = rtl::Variant(Value);
    else
        new (&Target) rtl::Variant(Value);
}

// Target := Value; where neither holds a text or an array (the only values that own memory) the
// value is copied in line, without the assignment operator the compiler keeps out of line. Every
// call of a function clears its Result.
Q_ALWAYS_INLINE void ktStoreCopy(rtl::Variant& Target, const rtl::Variant& Value)
{
    if (Target.isString() || Target.isArray() || Value.isString() || Value.isArray()) [[unlikely]]
        Target = Value;
    else
        new (&Target) rtl::Variant(Value);
}

// Sets a hook slot to Value and keeps Count, the number of slots of that kind in the process that
// hold a hook, which the hot paths read instead of asking every slot.
template <class F> void ktSetCountedHook(F& Slot, F Value, std::atomic<int>& Count)
{
    const bool had = static_cast<bool>(Slot);
    Slot = std::move(Value);
    const bool has = static_cast<bool>(Slot);
    if (has != had)
        Count.fetch_add(has ? 1 : -1, std::memory_order_relaxed);
}

// Marks the items registered by binding modules (AddedBy); the script's Clear keeps them.
extern const void* const ktAddedByModules;

// Base of all items and of statements: an ordered list of owned children.
class TktItemList : public TktRegistryObject
{
public:
    TktItemList() = default;
    ~TktItemList() override;

    // Frees the children from the first to the last and empties the list.
    virtual void Clear();
    template <class T> T* Add(std::unique_ptr<T> Item)
    {
        T* raw = Item.get();
        FItems.push_back(std::move(Item));
        return raw;
    }
    // Takes Item out of the list without freeing it; nullptr when it is not in the list.
    std::unique_ptr<TktItemList> Remove(TktItemList* Item);
    int Count() const { return static_cast<int>(FItems.size()); }
    TktItemList* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    // Items without the bounds check, for the run-time walks whose index is below Count().
    TktItemList* ItemAt(int Index) const { return FItems[static_cast<std::size_t>(Index)].get(); }
    // Exchanges the children of the two lists.
    void SwapItems(TktItemList& Other) { FItems.swap(Other.FItems); }

private:
    std::vector<std::unique_ptr<TktItemList>> FItems;
};

// Base of everything that has a name, a kind and a value. Its list holds its parameters
// (TktParamItem), in declaration order.
class TktCustomVariable : public TktItemList
{
public:
    TktCustomVariable(const QString& AName, TktVarType ATyp, const QString& ATypeName);
    ~TktCustomVariable() override;

    // Stores the value unless the item is read-only.
    virtual void SetValue(const rtl::Variant& Value);
    // SetValue for a value the caller no longer needs: items that can, take it over.
    virtual void TakeValue(rtl::Variant&& Value) { SetValue(Value); }
    virtual rtl::Variant GetValue();
    // The variable a designator stands for when it names a plain variable (the expression layer
    // reads it directly); nullptr for every other item.
    virtual TktCustomVariable* DirectVariable() const { return nullptr; }

    TktParamItem* GetParam(int Index) const;
    TktParamItem* Params(int Index) const { return GetParam(Index); }
    TktParamItem* AddParam(std::unique_ptr<TktParamItem> Param);
    rtl::Variant* GetPValue() { return &FValue; }
    // Integer, Int64, Boolean, Extended, Char, String, Array, Variant; the type name for classes
    // and enumerations.
    QString GetFullTypeName() const;
    int GetNumberOfRequiredParams() const;

    const QString& Name() const { return FName; }
    const QString& UppercaseName() const { return FUppercaseName; }
    TktVarType Typ() const { return FTyp; }
    void SetTyp(TktVarType Value) { FTyp = Value; }
    const QString& TypeName() const { return FTypeName; }
    void SetTypeName(const QString& Value) { FTypeName = Value; }
    rtl::Variant Value() { return GetValue(); }
    bool IsReadOnly() const { return FIsReadOnly; }
    void SetIsReadOnly(bool Value) { FIsReadOnly = Value; }
    bool IsMacro() const { return FIsMacro; }
    void SetIsMacro(bool Value) { FIsMacro = Value; }
    bool NeedResult() const { return FNeedResult; }
    void SetNeedResult(bool Value) { FNeedResult = Value; }
    TktCustomVariable* RefItem() const { return FRefItem; }
    void SetRefItem(TktCustomVariable* Value) { FRefItem = Value; }
    const void* AddedBy() const { return FAddedBy; }
    void SetAddedBy(const void* Value) { FAddedBy = Value; }
    const QString& SourcePos() const { return FSourcePos; }
    void SetSourcePos(const QString& Value) { FSourcePos = Value; }
    const QString& SourceUnit() const { return FSourceUnit; }
    void SetSourceUnit(const QString& Value) { FSourceUnit = Value; }
    const TktGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
    void SetOnGetVarValue(TktGetVariableValueEvent Value);
    // How many items of the process have a read hook set: while there are none, values may be read
    // where they lie without asking each item.
    static int ReadHooks() { return FReadHooks.load(std::memory_order_relaxed); }

protected:
    QString FName;
    QString FUppercaseName;
    TktVarType FTyp;
    QString FTypeName;
    rtl::Variant FValue;
    bool FIsReadOnly = false;
    bool FIsMacro = false;
    bool FNeedResult = true;
    TktCustomVariable* FRefItem = nullptr;
    QString FSourcePos;
    QString FSourceUnit;
    const void* FAddedBy = nullptr;
    TktGetVariableValueEvent FOnGetVarValue;

private:
    static std::atomic<int> FReadHooks;
};

// A variable or constant: values are converted to its kind when stored.
class TktVariable : public TktCustomVariable
{
public:
    using TktCustomVariable::TktCustomVariable;
    // Integer, Int64, Boolean, float (a date stays a date) and String items convert the value;
    // the other kinds store it as it is. A value that does not convert raises.
    void SetValue(const rtl::Variant& Value) override;
    // An Integer into an Integer variable is moved in as it is.
    void TakeValue(rtl::Variant&& Value) override
    {
        if (FTyp == fvtInt && Value.isInt32() && !FIsReadOnly)
            ktMoveInto(FValue, std::move(Value));
        else
            SetValue(Value);
    }
    rtl::Variant GetValue() override;
};

// A registered type name.
class TktTypeVariable : public TktCustomVariable
{
public:
    using TktCustomVariable::TktCustomVariable;
};

// A variable that keeps its value as text (the character designator works on Str() in place).
class TktStringVariable : public TktVariable
{
public:
    using TktVariable::TktVariable;
    void SetValue(const rtl::Variant& Value) override;
    rtl::Variant GetValue() override;
    QString& Str() { return FStr; }

private:
    QString FStr;
};

class TktParamItem final : public TktCustomVariable
{
public:
    TktParamItem(const QString& AName, TktVarType ATyp, const QString& ATypeName, bool AIsOptional,
                 bool AIsVarParam);

    const rtl::Variant& DefValue() const { return FDefValue; }
    void SetDefValue(const rtl::Variant& Value) { FDefValue = Value; }
    bool IsOptional() const { return FIsOptional; }
    void SetIsOptional(bool Value) { FIsOptional = Value; }
    bool IsVarParam() const { return FIsVarParam; }
    void SetIsVarParam(bool Value) { FIsVarParam = Value; }
    // SetValue for an argument the caller no longer needs: taken over, not copied.
    void TakeArgument(rtl::Variant&& Value)
    {
        if (!FIsReadOnly)
            ktMoveInto(FValue, std::move(Value));
    }

private:
    rtl::Variant FDefValue;
    bool FIsOptional;
    bool FIsVarParam;
};

// A procedure or function declared in a script. It owns its parameters (its list) and a local
// script (Program) whose parent is the declaring script; a function's Result variable lives in
// the local script and is RefItem.
class TktProcVariable : public TktCustomVariable
{
public:
    TktProcVariable(const QString& AName, TktVarType ATyp, const QString& ATypeName, TktScript* AParent,
                    bool AIsFunc);
    ~TktProcVariable() override;

    // Runs the body with the arguments already in the parameters: clears the local script's
    // break, continue, exit and terminated flags, marks it running (and the running procedure of
    // the main script), runs its root statement and clears the flags again. A function gives its
    // Result, a procedure Null.
    rtl::Variant GetValue() override;

    bool Executing() const { return FExecuting; }
    void SetExecuting(bool Value) { FExecuting = Value; }
    bool IsFunc() const { return FIsFunc; }
    TktScript* Program() const { return FProgram.get(); }

    // The local variables and parameters whose values are saved while the procedure is entered
    // again (recursion, a host call of a running procedure), as they are stored, without read
    // hooks: text variables keep their text apart (Texts), every other one its value (Values).
    // Saved and put back without a virtual call on every entry; built on first use.
    struct LocalStores
    {
        std::vector<rtl::Variant*> Values;
        std::vector<QString*> Texts;
    };
    const LocalStores& Locals();
    // The lists as last built, and the local script's registry version they were built for: a
    // caller that sees the version unchanged may use them without calling Locals().
    const LocalStores& BuiltLocals() const { return FLocals; }
    uint64_t BuiltLocalsVersion() const { return FLocalsVersion; }

private:
    bool FExecuting = false;
    bool FIsFunc;
    std::unique_ptr<TktScript> FProgram;
    LocalStores FLocals;
    uint64_t FLocalsVersion = ~uint64_t(0); // the local script's registry version FLocals was built for
    rtl::Variant FClearedResult;            // what the Result holds when the body starts
};

// Base of expression nodes.
class TktCustomExpression : public TktCustomVariable
{
public:
    using TktCustomVariable::TktCustomVariable;
};

// Base of the members of host classes and of the indexing helpers. Before a member is used the
// designator sets ParentRef (the item that yielded the instance), ParentValue (the instance's
// handle, or Null for a global function) and Program (the script of the accessing expression).
class TktCustomHelper : public TktCustomVariable
{
public:
    using TktCustomVariable::TktCustomVariable;

    TktCustomVariable* ParentRef() const { return FParentRef; }
    void SetParentRef(TktCustomVariable* Value) { FParentRef = Value; }
    const rtl::Variant& ParentValue() const { return FParentValue; }
    void SetParentValue(const rtl::Variant& Value) { FParentValue = Value; }
    TktScript* Program() const { return FProgram; }
    void SetProgram(TktScript* Value) { FProgram = Value; }

protected:
    // ParentValue as a handle: Null and Empty are nil.
    TktInstance ParentInstance() const;

    TktCustomVariable* FParentRef = nullptr;
    rtl::Variant FParentValue;
    TktScript* FProgram = nullptr;
};

// Indexes a script array: the array is the value of ParentRef, the indexes are the parameters.
class TktArrayHelper : public TktCustomHelper
{
public:
    // DimCount required integer parameters; -1 gives three, the last two optional.
    TktArrayHelper(const QString& AName, int DimCount, TktVarType ATyp, const QString& ATypeName);
    void SetValue(const rtl::Variant& Value) override;
    rtl::Variant GetValue() override;

private:
    int indices(const rtl::Variant& Arr, int (&Result)[3]) const;
};

// Character Index (1-based) of Text as a one-character text; ERangeError outside the text.
rtl::Variant ktCharAt(const QString& Text, int Index);
// Sets character Index (1-based) of Text to the first character of Value; ERangeError outside the
// text, EConvertError when Value is an empty text.
void ktSetCharAt(QString& Text, int Index, const rtl::Variant& Value);

// "__StringHelper": the character at the 1-based position p0 of ParentValue's text. Positions
// outside the text raise ERangeError; assigning an empty text raises EConvertError.
class TktStringHelper : public TktCustomHelper
{
public:
    TktStringHelper();
    void SetValue(const rtl::Variant& Value) override;
    rtl::Variant GetValue() override;
};

// A property of a host class: published properties are read and written through the reflection
// layer; others through the host's handlers.
class TktPropertyHelper : public TktCustomHelper
{
public:
    TktPropertyHelper(const QString& AName, TktVarType ATyp, const QString& ATypeName);
    void SetValue(const rtl::Variant& Value) override;
    rtl::Variant GetValue() override;

    TktClassRef ClassRef() const { return FClassRef; }
    void SetClassRef(TktClassRef Value) { FClassRef = Value; }
    bool IsPublished() const { return FIsPublished; }
    void SetIsPublished(bool Value) { FIsPublished = Value; }
    void SetOnGetValue(TktGetValueEvent Value) { FOnGetValue = std::move(Value); }
    void SetOnSetValue(TktSetValueEvent Value) { FOnSetValue = std::move(Value); }
    void SetOnGetValueNew(TktGetValueNewEvent Value) { FOnGetValueNew = std::move(Value); }
    void SetOnSetValueNew(TktSetValueNewEvent Value) { FOnSetValueNew = std::move(Value); }

private:
    rtl::Variant readPublished(rtl::Persistent& Obj) const;
    void writePublished(rtl::Persistent& Obj, const rtl::Variant& Value) const;

    TktClassRef FClassRef = nullptr;
    bool FIsPublished = false;
    TktGetValueEvent FOnGetValue;
    TktSetValueEvent FOnSetValue;
    TktGetValueNewEvent FOnGetValueNew;
    TktSetValueNewEvent FOnSetValueNew;
};

// A host method, constructor, indexed property or global function, registered by its declaration.
class TktMethodHelper : public TktCustomHelper
{
public:
    TktMethodHelper(const QString& Syntax, TktScript* Script);
    ~TktMethodHelper() override;

    // Calls the handler; the integer 0 when there is none.
    rtl::Variant GetValue() override;
    // Indexed properties only: calls the handler with "NAME.SET".
    void SetValue(const rtl::Variant& Value) override;

    // Inside a new-style handler: argument Index; Index = parameter count gives the value being
    // assigned to an indexed property.
    rtl::Variant GetVParam(int Index) const;
    // Writes argument Index back (var parameters).
    void SetVParam(int Index, const rtl::Variant& Value);

    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& Value) { FCategory = Value; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& Value) { FDescription = Value; }
    const QString& Syntax() const { return FSyntax; }
    TktClassRef ClassRef() const { return FClassRef; }
    void SetClassRef(TktClassRef Value) { FClassRef = Value; }
    bool IndexMethod() const { return FIndexMethod; }
    void SetIndexMethod(bool Value) { FIndexMethod = Value; }
    void SetOnCall(TktCallMethodEvent Value) { FOnCall = std::move(Value); }
    void SetOnCallNew(TktCallMethodNewEvent Value) { FOnCallNew = std::move(Value); }

private:
    QString FCategory;
    QString FDescription;
    QString FSyntax;
    TktClassRef FClassRef = nullptr;
    bool FIndexMethod = false;
    TktCallMethodEvent FOnCall;
    TktCallMethodNewEvent FOnCallNew;
    rtl::Variant FSetValue;
    rtl::Variant FVarArray;
};

// A component owned by a form or data module, reached by its name. Keeps the component's handle,
// so a freed component raises instead of being touched.
class TktComponentHelper : public TktCustomHelper
{
public:
    explicit TktComponentHelper(rtl::Component* Component);
    rtl::Variant GetValue() override;

private:
    TktInstance FComponent;
};

// An event of a host class. Assigning a procedure's name connects it through a bridge object
// (owned by the script of the assignment); assigning "0" disconnects.
class TktEventHelper : public TktCustomHelper
{
public:
    TktEventHelper(const QString& AName, TktEventClass AEvent);
    void SetValue(const rtl::Variant& Value) override;
    rtl::Variant GetValue() override;

    TktClassRef ClassRef() const { return FClassRef; }
    void SetClassRef(TktClassRef Value) { FClassRef = Value; }

private:
    TktClassRef FClassRef = nullptr;
    TktEventClass FEvent;
};

// Base of the bridges from host events to script procedures. GetMethod gives the handler to store
// in the host's event property: a std::function of the event's exact signature, in a std::any.
//
// A host object may outlive the script that connected it (the script is cleared, its bridges
// freed). So the handler a bridge hands out must not call into a freed bridge: build it with
// Guard, which turns a call after the bridge's death into nothing.
class TktCustomEvent : public TktRegistryObject
{
public:
    TktCustomEvent(TktInstance AObject, TktProcVariable* AHandler) : FInstance(AObject), FHandler(AHandler) {}
    virtual std::any GetMethod() = 0;

    TktInstance Instance() const { return FInstance; }
    TktProcVariable* Handler() const { return FHandler; }

protected:
    // Wraps a handler of the host event's signature (returning void) so that it runs only while
    // this bridge lives.
    template <class... Args, class F> std::function<void(Args...)> Guard(F Handler) const
    {
        std::weak_ptr<const int> alive = FAlive;
        return [alive, Handler](Args... args) {
            if (alive.lock())
                Handler(std::forward<Args>(args)...);
        };
    }

    TktInstance FInstance;
    TktProcVariable* FHandler;

private:
    std::shared_ptr<const int> FAlive = std::make_shared<const int>(0);
};

// ---- Host events of objects outside the reflection layer (for the GUI library) ----
// Connects Bridge to the event EventName of the object behind Instance (a Qt widget), or disconnects
// that event when Bridge is nullptr; false when the object has no such event. The GUI library installs
// it at start-up (ktInitializeGui); while it is empty such objects are left unchanged.
using TktHostEventHook =
    std::function<bool(TktInstance Instance, const QString& EventName, TktCustomEvent* Bridge)>;
TktHostEventHook& ktHostEventHook();

// The script class name of a Qt object: the GUI library's form bindings map Qt classes to the
// names scripts know (a QPushButton is a TButton). Until they install one, the Qt class name.
// Used wherever a Qt object's class is named: AddObject, AddForm, ClassName, "is" and the
// compiler's look-up of members on a value.
using TktQtClassNameHook = std::function<QString(const QObject* Obj)>;
TktQtClassNameHook& ktQtClassNameHook();
// The hook's answer ("" for nullptr).
QString ktQtClassName(const QObject* Obj);

// The descriptor of a host class: its members (published properties first, then registrations),
// its ancestor's name and its class. Reading it creates a new instance, or, with the cast
// argument set (TFoo(x)), gives that argument.
class TktClassVariable : public TktCustomVariable
{
public:
    TktClassVariable(TktClassRef AClass, const QString& AAncestor);
    ~TktClassVariable() override;

    // Without a cast argument: a new instance made whole by the class's factory (no owner), as a
    // handle; a class that cannot be created raises. The cast argument is reset to Null.
    rtl::Variant GetValue() override;

    // "constructor Create(AOwner: TComponent)" becomes the function Create returning Constructor.
    TktMethodHelper* AddConstructor(const QString& Syntax, TktCallMethodEvent CallEvent);
    TktMethodHelper* AddConstructor(const QString& Syntax, TktCallMethodNewEvent CallEvent);
    TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodEvent CallEvent);
    TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodNewEvent CallEvent);
    TktEventHelper* AddEvent(const QString& Name, TktEventClass AEvent);
    TktPropertyHelper* AddProperty(const QString& Name, const QString& Typ, TktGetValueEvent GetEvent,
                                   TktSetValueEvent SetEvent = nullptr);
    TktPropertyHelper* AddPropertyEx(const QString& Name, const QString& Typ, TktGetValueNewEvent GetEvent,
                                     TktSetValueNewEvent SetEvent = nullptr);
    // Params: comma-separated type names of the indexes (parameters p0, p1, ...).
    TktMethodHelper* AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      TktCallMethodEvent CallEvent, bool AReadOnly = false);
    TktMethodHelper* AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      TktCallMethodNewEvent CallEvent, bool AReadOnly = false);
    TktMethodHelper* AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                        TktCallMethodEvent CallEvent, bool AReadOnly = false);
    TktMethodHelper* AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                        TktCallMethodNewEvent CallEvent, bool AReadOnly = false);
    TktComponentHelper* AddComponent(rtl::Component* Component);
    void AddPublishedProperties(TktClassRef AClass);

    // A member by name without regard to case, here or in the ancestors' descriptors.
    TktCustomHelper* Find(const QString& Name) const;
    TktCustomHelper* Members(int Index) const;
    int MembersCount() const { return FMembers.Count(); }

    const QString& Ancestor() const { return FAncestor; }
    TktClassRef ClassRef() const { return FClassRef; }
    TktCustomHelper* DefProperty() const { return FDefProperty; }
    void SetDefProperty(TktCustomHelper* Value) { FDefProperty = Value; }
    TktScript* Program() const { return FProgram; }
    void SetProgram(TktScript* Value) { FProgram = Value; }

private:
    // Adds Helper as a member of this class.
    template <class T> T* addMember(std::unique_ptr<T> Helper);
    TktMethodHelper* addMethod(const QString& Syntax);
    TktPropertyHelper* addProperty(const QString& Name, const QString& Typ, bool AReadOnly);
    TktMethodHelper* addIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      bool AReadOnly);

    QString FAncestor;
    TktClassRef FClassRef;
    TktCustomHelper* FDefProperty = nullptr;
    TktItemList FMembers;
    TktScript* FProgram = nullptr;
};

// One entry of a script's registry. Owned entries free their object with the entry; unowned ones
// (a procedure's parameters in its local script) only point to it.
struct TktRegistryEntry
{
    QString Name;
    TktRegistryObject* Object = nullptr;
    TktCustomVariable* Variable = nullptr; // Object as an item, or nullptr (modules, bridges)
    std::unique_ptr<TktRegistryObject> Owned;
};

// Resolves a handle to a reflected object: nullptr for 0; raises for a dead handle; nullptr for a
// live object that the reflection layer does not know.
rtl::Persistent* ktPersistentOf(TktInstance Handle);
// The handle of a reflected object (0 for nullptr).
TktInstance ktHandleOf(rtl::Persistent* Obj);
