/*
 * Implements the run-time items of the interpreter: plain and string variables, parameters, script
 * procedures, and the helpers that reach array elements, characters of strings, properties,
 * methods, events and components of reflected objects. Class variables collect those helpers as
 * their members. Each item is a TktItemList that owns its children, so parameters and members are
 * freed with the item that holds them. Values go in through SetValue and come out through
 * GetValue. A helper acts on the parent value or parent variable it was given before the call.
 * Reflected objects travel as integer handles and are turned back into objects through the
 * object-handle table.
 */
#include "script/kt_iinterpreterItems.h"

#include <QMetaObject>
#include <QObject>

#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iconst.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterStatements.h"
#include "script/kt_itools.h"

#include <QStringList>

#include <cstdint>

using rtl::Variant;

namespace {
// Its value is never read; only its address is used, as the marker ktAddedByModules.
const char ktAddedByModulesTag = 0;

// Resets a variant when leaving a scope, also on an exception.
struct ResetOnExit
{
    // A reference, so the variant it names must outlive the guard.
    Variant& Target;
    ~ResetOnExit() { Target = Variant(); }
};

// Shared by ktCharAt and ktSetCharAt for a 1-based index outside the text.
[[noreturn]] void raiseRange()
{
    throw rtl::Exception(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

} // namespace

// Compared by identity only: no other object can have this address.
const void* const ktAddedByModules = &ktAddedByModulesTag;

// ---- Handles of reflected objects ----

rtl::Persistent* ktPersistentOf(TktInstance Handle)
{
    // A zero handle, a QObject handle and a class handle have no Persistent behind them, so they
    // give null. A target that is not a Persistent also gives null, through dynamic_cast.
    if (Handle == 0 || rtl::ObjectHandles::isQObject(Handle) || rtl::ObjectHandles::isClass(Handle))
        return nullptr;
    return dynamic_cast<rtl::Persistent*>(rtl::ObjectHandles::target(Handle));
}

TktInstance ktHandleOf(rtl::Persistent* Obj)
{
    return rtl::ObjectHandles::handleOf(Obj);
}

// ---- TktOwnedObject ----

rtl::Persistent* TktOwnedObject::Object() const
{
    // The base holds no object, so each of these four queries answers null or false.
    return nullptr;
}

std::unique_ptr<rtl::Persistent> TktOwnedObject::Take()
{
    return nullptr;
}

QObject* TktOwnedObject::QtObject() const
{
    return nullptr;
}

bool TktOwnedObject::FreeQtObject()
{
    return false;
}

// ---- TktItemList ----

TktItemList::~TktItemList()
{
    // Qualified, so the call binds to this class's Clear; the derived parts are already gone at
    // this point.
    TktItemList::Clear();
}

void TktItemList::Clear()
{
    // From the first to the last, as the items were created.
    for (auto& item : FItems)
        item.reset();
    // Only null slots remain after the loop, so this just empties the vector.
    FItems.clear();
}

// Linear search by identity. On a match, ownership passes to the caller and later items move down
// by one index. With no match it returns null and leaves the list unchanged.
std::unique_ptr<TktItemList> TktItemList::Remove(TktItemList* Item)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (it->get() == Item) {
            std::unique_ptr<TktItemList> result = std::move(*it);
            FItems.erase(it);
            return result;
        }
    }
    return nullptr;
}

// ---- TktCustomVariable ----

TktCustomVariable::TktCustomVariable(const QString& AName, TktVarType ATyp, const QString& ATypeName)
    : FName(AName), FUppercaseName(AName.toUpper()), FTyp(ATyp), FTypeName(ATypeName)
{}

// Number of live variables that have an OnGetVarValue hook set; the destructor subtracts one for
// each variable that still has one.
std::atomic<int> TktCustomVariable::FReadHooks{0};

TktCustomVariable::~TktCustomVariable()
{
    // Balances the count taken when the hook was set, so FReadHooks drops back once the variable
    // is gone.
    if (FOnGetVarValue)
        FReadHooks.fetch_sub(1, std::memory_order_relaxed);
}

void TktCustomVariable::SetOnGetVarValue(TktGetVariableValueEvent Value)
{
    // The counter is passed along with the hook slot; the destructor relies on FReadHooks staying
    // in step with FOnGetVarValue being set.
    ktSetCountedHook(FOnGetVarValue, std::move(Value), FReadHooks);
}

void TktCustomVariable::SetValue(const Variant& Value)
{
    // A write to a read-only item is ignored without an error.
    if (!FIsReadOnly)
        FValue = Value;
}

Variant TktCustomVariable::GetValue()
{
    return FValue;
}

TktParamItem* TktCustomVariable::GetParam(int Index) const
{
    // An out-of-range index raises EListError naming it; for example, index 3 on an item with two
    // parameters gives "List index out of bounds (3)".
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return static_cast<TktParamItem*>(Items(Index));
}

TktParamItem* TktCustomVariable::AddParam(std::unique_ptr<TktParamItem> Param)
{
    return Add(std::move(Param));
}

QString TktCustomVariable::GetFullTypeName() const
{
    // Class and enum types answer their registered type name; a constructor reads as Variant. A
    // type not in the switch gives an empty string.
    switch (FTyp) {
    case fvtInt: return QStringLiteral("Integer");
    case fvtInt64: return QStringLiteral("Int64");
    case fvtBool: return QStringLiteral("Boolean");
    case fvtFloat: return QStringLiteral("Extended");
    case fvtChar: return QStringLiteral("Char");
    case fvtString: return QStringLiteral("String");
    case fvtClass:
    case fvtEnum: return FTypeName;
    case fvtArray: return QStringLiteral("Array");
    case fvtVariant:
    case fvtConstructor: return QStringLiteral("Variant");
    }
    return QString();
}

// Counts the parameters that are not optional; for example (a; b; optional c) gives 2.
int TktCustomVariable::GetNumberOfRequiredParams() const
{
    int result = 0;
    for (int i = 0; i < Count(); ++i)
        if (!GetParam(i)->IsOptional())
            ++result;
    return result;
}

// ---- TktVariable, TktStringVariable, TktParamItem ----

void TktVariable::SetValue(const Variant& Value)
{
    // The value is converted to the declared type, so the stored variant always holds that type:
    // assigning "12" to an Integer stores the number 12 through toInt.
    if (FIsReadOnly)
        return;
    switch (FTyp) {
    case fvtInt:
        // Most values stored in an Integer are one already; they need no conversion.
        if (Value.isInt32())
            ktMoveInto(FValue, Variant(Value.int32Value()));
        else
            FValue = Variant(Value.toInt());
        break;
    case fvtInt64:
        if (Value.isInt64())
            ktMoveInto(FValue, Variant(Value.int64Value()));
        else
            FValue = Variant(static_cast<qint64>(Value.toInt64()));
        break;
    case fvtBool: FValue = Variant(Value.toBool()); break;
    // A date is kept as it is, so its date meaning survives in an Extended; any other value
    // becomes a double.
    case fvtFloat: FValue = Value.isDate() ? Value : Variant(Value.toDouble()); break;
    case fvtString: FValue = Variant(Value.toString()); break;
    // Variant, class, enum, char, array and constructor types store the value unchanged.
    default: FValue = Value; break;
    }
}

Variant TktVariable::GetValue()
{
    // The hook may replace what is read; a null answer falls back to FValue. The stored value
    // itself is never changed by the hook.
    if (FOnGetVarValue) {
        Variant v = FOnGetVarValue(FName, FTyp, FValue);
        if (!v.isNull())
            return v;
    }
    return FValue;
}

void TktStringVariable::SetValue(const Variant& Value)
{
    // The text is kept in FStr rather than in FValue; Locals points at this storage directly.
    if (!FIsReadOnly)
        FStr = Value.toString();
}

Variant TktStringVariable::GetValue()
{
    if (FOnGetVarValue) {
        // The hook sees the current text wrapped in a variant, just as TktVariable's hook sees
        // FValue.
        Variant v = FOnGetVarValue(FName, FTyp, Variant(FStr));
        if (!v.isNull())
            return v;
    }
    return Variant(FStr);
}

TktParamItem::TktParamItem(const QString& AName, TktVarType ATyp, const QString& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TktCustomVariable(AName, ATyp, ATypeName), FIsOptional(AIsOptional), FIsVarParam(AIsVarParam)
{}

// ---- TktProcVariable ----

TktProcVariable::TktProcVariable(const QString& AName, TktVarType ATyp, const QString& ATypeName,
                                 TktScript* AParent, bool AIsFunc)
    : TktCustomVariable(AName, ATyp, ATypeName), FIsFunc(AIsFunc), FProgram(std::make_unique<TktScript>())
{
    // The procedure item itself cannot be assigned to; a call reads it through GetValue.
    FIsReadOnly = true;
    // The local script is chained to the declaring script, so the walks over Parent() in GetValue
    // and in TktEventHelper::SetValue reach the enclosing scripts.
    FProgram->SetParent(AParent);
    if (AParent)
        FProgram->SetUseClassLateBinding(AParent->UseClassLateBinding());
    // A function gets a local Result of its return type. Its value just after SetValue(empty) is
    // kept in FClearedResult and copied back at each call, so every call starts with Result empty
    // in the form its type stores.
    if (FIsFunc) {
        auto result = std::make_unique<TktVariable>(QStringLiteral("Result"), ATyp, ATypeName);
        result->SetValue(Variant::empty());
        FClearedResult = *result->GetPValue();
        // Points into the local script, which owns Result; it stays valid as long as FProgram
        // does.
        FRefItem = result.get();
        FProgram->Add(QStringLiteral("Result"), std::move(result));
    }
}

// The local script only points to the parameters (they are registered unowned), so freeing it
// first and the parameters with the item afterwards keeps the order the parameters need.
TktProcVariable::~TktProcVariable()
{
    FProgram.reset();
}

namespace {
// Native stack used by nested script calls on this thread, measured from the outermost call. A
// script that recurses without end gets an exception here instead of overflowing the stack.
thread_local std::uintptr_t gScriptStackBase = 0;
// 4 << 20 bytes, that is 4 MiB of native stack, measured from the outermost script call on the
// thread.
constexpr std::uintptr_t kMaxScriptStack = 4u << 20;

struct ScriptStackGuard
{
    bool Outermost = false;
    ScriptStackGuard()
    {
        // __builtin_frame_address(0) is the GCC/Clang builtin for the current frame's address,
        // which stands for the stack depth here.
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        // The first guard on a thread records the base and marks itself outermost; nested guards
        // only measure against it.
        if (gScriptStackBase == 0) {
            gScriptStackBase = here;
            Outermost = true;
            return;
        }
        // The distance is taken in either direction, so the check holds whether the stack grows
        // down or up.
        const std::uintptr_t used =
            here < gScriptStackBase ? gScriptStackBase - here : here - gScriptStackBase;
        if (used > kMaxScriptStack)
            throw rtl::Exception(QStringLiteral("Stack overflow"), QStringLiteral("EStackOverflow"));
    }
    ~ScriptStackGuard()
    {
        // Only the outermost guard clears the base, so the next top-level call measures afresh.
        if (Outermost)
            gScriptStackBase = 0;
    }
    ScriptStackGuard(const ScriptStackGuard&) = delete;
    ScriptStackGuard& operator=(const ScriptStackGuard&) = delete;
};
} // namespace

Variant TktProcVariable::GetValue()
{
    // Built first, so the depth check raises before any state of the procedure is touched.
    const ScriptStackGuard stackGuard;
    TktScript& local = *FProgram;
    TktScript* main = nullptr;
    // Finds the nearest enclosing script with MainProg() set; its ProgRunning is switched to this
    // local script for the length of the call and restored by Done.
    for (TktScript* s = local.Parent(); s; s = s->Parent()) {
        if (s->MainProg()) {
            main = s;
            break;
        }
    }
    // Restores the caller's state on the way out, also when the body raises.
    struct Done
    {
        TktProcVariable& Proc;
        TktScript& Local;
        TktScript* Main;
        TktScript* SavedRunning;
        bool SavedExecuting;
        ~Done()
        {
            // Cleared again after the body as well, so an exit or break inside the procedure does
            // not reach the caller's script.
            Local.SetExitCalled(false);
            Local.SetTerminated(false);
            Local.SetBreakCalled(false);
            Local.SetContinueCalled(false);
            Local.SetIsRunning(false);
            if (Main)
                Main->SetProgRunning(SavedRunning);
            // Restores the saved flag rather than clearing it, so when a recursive call returns,
            // the outer call is still marked as executing.
            Proc.FExecuting = SavedExecuting;
        }
    } done{*this, local, main, main ? main->ProgRunning() : nullptr, FExecuting};

    // Executing() reads this flag, and TktLocalsGuard tests it to decide whether there are locals
    // to save.
    FExecuting = true;
    if (FIsFunc && FRefItem)
        ktStoreCopy(*FRefItem->GetPValue(), FClearedResult); // Empty as the Result's type stores it
    if (main)
        main->SetProgRunning(&local);
    // A stray break or continue of an earlier run must not cut this body short.
    local.SetExitCalled(false);
    local.SetTerminated(false);
    local.SetBreakCalled(false);
    local.SetContinueCalled(false);
    local.SetIsRunning(true);
    if (TktStatement* body = local.Statement())
        body->Execute();
    // A procedure yields an empty variant. A function reads Result through GetValue, so a read
    // hook on Result applies to the returned value.
    return FIsFunc && FRefItem ? FRefItem->GetValue() : Variant();
}

const TktProcVariable::LocalStores& TktProcVariable::Locals()
{
    // The list is rebuilt only when the local script's registry version has changed since the last
    // build; otherwise the cached pointers are reused.
    if (FProgram->RegistryVersion() != FLocalsVersion) {
        const int n = FProgram->Count();
        FLocals.Values.clear();
        FLocals.Texts.clear();
        for (int i = 0; i < n; ++i) {
            // Items that are not variables give null here; they match none of the casts below and
            // are skipped, as are procedures and other kinds.
            auto* v = dynamic_cast<TktCustomVariable*>(FProgram->Items(i));
            if (auto* text = dynamic_cast<TktStringVariable*>(v))
                FLocals.Texts.push_back(&text->Str());
            else if (dynamic_cast<TktVariable*>(v) || dynamic_cast<TktParamItem*>(v))
                FLocals.Values.push_back(v->GetPValue());
        }
        // Recorded after the rebuild, so the next call returns the cache until the registry
        // changes again.
        FLocalsVersion = FProgram->RegistryVersion();
    }
    return FLocals;
}

// ---- TktCustomHelper ----

TktInstance TktCustomHelper::ParentInstance() const
{
    // An empty or null parent value means no instance (0); otherwise the value is read as an
    // integer handle.
    return FParentValue.isNullOrEmpty() ? 0 : FParentValue.toInt();
}

// ---- TktArrayHelper ----

TktArrayHelper::TktArrayHelper(const QString& AName, int DimCount, TktVarType ATyp, const QString& ATypeName)
    : TktCustomHelper(AName, ATyp, ATypeName)
{
    // With -1 the helper takes one required index and two optional ones, so a[i], a[i, j] and a[i,
    // j, k] all fit.
    if (DimCount == -1) {
        Add(std::make_unique<TktParamItem>(QStringLiteral("p0"), fvtInt, QString(), false, false));
        Add(std::make_unique<TktParamItem>(QStringLiteral("p1"), fvtInt, QString(), true, false));
        Add(std::make_unique<TktParamItem>(QStringLiteral("p2"), fvtInt, QString(), true, false));
    } else {
        // Otherwise exactly DimCount required indexes are created, named p0, p1 and so on.
        for (int i = 0; i < DimCount; ++i)
            Add(std::make_unique<TktParamItem>(QStringLiteral("p%1").arg(i), fvtInt, QString(), false,
                                               false));
    }
}

// The indexes for the array's dimensions (1 to 3); 0 for any other dimension count.
int TktArrayHelper::indices(const Variant& Arr, int (&Result)[3]) const
{
    // For example, a 2-dimensional array with p0 = 3 and p1 = 4 fills Result with {3, 4} and
    // returns 2. An array with more dimensions than the helper has parameters raises a bad-index
    // error.
    const int dims = Arr.arrayDimCount();
    if (dims < 1 || dims > 3)
        return 0;
    if (dims > Count())
        throw rtl::EVariantBadIndexError();
    for (int i = 0; i < dims; ++i)
        Result[i] = GetParam(i)->GetValue().toInt();
    return dims;
}

Variant TktArrayHelper::GetValue()
{
    // Without a parent variable a read gives an empty variant, not an error.
    if (!FParentRef)
        return Variant();
    // Reads the parent's own storage through its pointer.
    const Variant& arr = *FParentRef->GetPValue();
    int idx[3];
    const int dims = indices(arr, idx);
    // A value that is not an array of 1 to 3 dimensions reads as empty.
    if (dims == 0)
        return Variant();
    return arr.arrayGet(std::span<const int>(idx, static_cast<std::size_t>(dims)));
}

void TktArrayHelper::SetValue(const Variant& Value)
{
    // On the write side both failures raise not-an-array. The element is written in place in the
    // parent's storage.
    if (!FParentRef)
        throw rtl::EVariantNotAnArrayError();
    Variant& arr = *FParentRef->GetPValue();
    int idx[3];
    const int dims = indices(arr, idx);
    if (dims == 0)
        throw rtl::EVariantNotAnArrayError();
    arr.arrayPut(std::span<const int>(idx, static_cast<std::size_t>(dims)), Value);
}

// ---- TktStringHelper ----

TktStringHelper::TktStringHelper() : TktCustomHelper(QStringLiteral("__StringHelper"), fvtChar, QString())
{
    // One required index, the 1-based character position.
    Add(std::make_unique<TktParamItem>(QStringLiteral("p0"), fvtInt, QString(), false, false));
}

Variant ktCharAt(const QString& Text, int Index)
{
    // Positions are 1-based: "abc" with 2 gives "b", while 0 or 4 raises the range error.
    if (Index < 1 || Index > Text.size())
        raiseRange();
    return Variant(QString(Text[Index - 1]));
}

void ktSetCharAt(QString& Text, int Index, const Variant& Value)
{
    if (Index < 1 || Index > Text.size())
        raiseRange();
    // Only the first character of the value is used: "xy" writes 'x', and an empty text raises
    // EConvertError.
    const QString c = Value.toString();
    if (c.isEmpty())
        throw rtl::EConvertError(QStringLiteral("Cannot assign an empty text to a character"));
    Text[Index - 1] = c[0];
}

Variant TktStringHelper::GetValue()
{
    // Reads from FParentValue, the value handed to the helper, not from the parent variable.
    return ktCharAt(FParentValue.toString(), GetParam(0)->GetValue().toInt());
}

void TktStringHelper::SetValue(const Variant& Value)
{
    // Works on a copy and writes the whole string back, first into FParentValue and then, when
    // there is a parent variable, through its SetValue, so that variable's own conversion and
    // read-only rule apply.
    QString s = FParentValue.toString();
    ktSetCharAt(s, GetParam(0)->GetValue().toInt(), Value);
    FParentValue = Variant(s);
    if (FParentRef)
        FParentRef->SetValue(FParentValue);
}

// ---- TktPropertyHelper ----

TktPropertyHelper::TktPropertyHelper(const QString& AName, TktVarType ATyp, const QString& ATypeName)
    : TktCustomHelper(AName, ATyp, ATypeName)
{}

Variant TktPropertyHelper::readPublished(rtl::Persistent& Obj) const
{
    // The property is looked up by the helper's name on every access; an unknown name reads as
    // empty.
    const rtl::PropInfo* p = rtl::findProperty(Obj, FName);
    if (!p)
        return Variant();
    switch (p->Kind) {
    case rtl::PropKind::Integer:
    case rtl::PropKind::Set:
    // Integer, set and enumeration properties come back as 32-bit integers; a set comes back as
    // its ordinal mask.
    case rtl::PropKind::Enumeration: return Variant(static_cast<int32_t>(p->GetOrd(Obj)));
    case rtl::PropKind::Int64: return Variant(static_cast<qint64>(p->GetOrd(Obj)));
    // A Char property comes back as a one-character text.
    case rtl::PropKind::Char: return Variant(QString(QChar(static_cast<char16_t>(p->GetOrd(Obj)))));
    case rtl::PropKind::Float32:
    case rtl::PropKind::Float64: return Variant(p->GetFloat(Obj));
    case rtl::PropKind::String: return Variant(p->GetStr(Obj));
    case rtl::PropKind::Variant: return p->GetVariant ? p->GetVariant(Obj) : Variant();
    case rtl::PropKind::Component:
    case rtl::PropKind::Object:
    case rtl::PropKind::SubObject:
    // Object-valued properties come back as handles, which ktPersistentOf turns back into objects.
    case rtl::PropKind::WideStrings: return Variant(ktHandleOf(p->GetObj(Obj)));
    case rtl::PropKind::StringList:
        // The owner's own list, seen through a view the script owns.
        return p->GetList ? Variant(ktStringListView(FProgram, p->GetList(Obj), &Obj)) : Variant();
    case rtl::PropKind::Method:
    case rtl::PropKind::Unsupported: return Variant();
    }
    return Variant();
}

void TktPropertyHelper::writePublished(rtl::Persistent& Obj, const Variant& Value) const
{
    const rtl::PropInfo* p = rtl::findProperty(Obj, FName);
    if (!p)
        return;
    switch (p->Kind) {
    case rtl::PropKind::Integer:
    case rtl::PropKind::Set:
    case rtl::PropKind::Enumeration:
    case rtl::PropKind::Int64: {
        int64_t v = 0;
        // For a Boolean-typed helper, 1 is written only when the value equals True; any other
        // value writes 0.
        if (FTyp == fvtBool)
            v = rtl::varEquals(Value, Variant(true)) ? 1 : 0;
        else
            v = p->Kind == rtl::PropKind::Int64 ? Value.toInt64()
                : p->Kind == rtl::PropKind::Set  ? ktSetMaskOf(Value, false) // [a, b] or a number
                                                 : Value.toInt();
        if (p->SetOrd)
            p->SetOrd(Obj, v);
        else
            rtl::setOrdProp(Obj, p->Name, v); // raises the layer's read-only error
        break;
    }
    case rtl::PropKind::Char: {
        const QString s = Value.toString();
        const int64_t v = s.isEmpty() ? 0 : s[0].unicode(); // an empty text writes character 0
        if (p->SetOrd)
            p->SetOrd(Obj, v);
        else
            rtl::setOrdProp(Obj, p->Name, v);
        break;
    }
    case rtl::PropKind::Float32:
    case rtl::PropKind::Float64:
        if (p->SetFloat)
            p->SetFloat(Obj, Value.toDouble());
        else
            rtl::setFloatProp(Obj, p->Name, Value.toDouble());
        break;
    case rtl::PropKind::String:
    case rtl::PropKind::WideStrings:
        if (p->SetStr)
            p->SetStr(Obj, Value.toString());
        else
            rtl::setStrProp(Obj, p->Name, Value.toString());
        break;
    case rtl::PropKind::Variant:
        // A Variant property without a setter ignores the write.
        if (p->SetVariant)
            p->SetVariant(Obj, Value);
        break;
    case rtl::PropKind::Component:
    case rtl::PropKind::Object:
    case rtl::PropKind::SubObject: {
        // A null or empty value gives handle 0 and a null target, which clears the reference. A
        // nonzero handle with no Persistent behind it raises EPropertyError.
        const TktInstance h = Value.isNullOrEmpty() ? 0 : Value.toInt();
        rtl::Persistent* target = ktPersistentOf(h);
        if (h != 0 && !target)
            throw rtl::EPropertyError(QStringLiteral("Invalid property value"));
        if (p->SetObj)
            p->SetObj(Obj, target);
        else
            rtl::setObjectProp(Obj, p->Name, target);
        break;
    }
    case rtl::PropKind::StringList:
        // Without a list getter nothing happens. An empty value clears the list; any other value
        // replaces its items.
        if (rtl::StringList* list = p->GetList ? p->GetList(Obj) : nullptr) {
            if (Value.isNullOrEmpty())
                list->Clear();
            else
                list->Assign(ktStringListOf(Value));
        }
        break;
    case rtl::PropKind::Method:
    case rtl::PropKind::Unsupported: break;
    }
}

Variant TktPropertyHelper::GetValue()
{
    const TktInstance instance = ParentInstance();
    Variant result;
    // A published property with no instance falls through to the handlers; if none is set, the
    // result stays empty.
    if (FIsPublished && instance != 0) {
        if (rtl::Persistent* obj = ktPersistentOf(instance))
            result = readPublished(*obj);
    } else if (FOnGetValue) {
        result = FOnGetValue(instance, FClassRef, FUppercaseName);
    } else if (FOnGetValueNew) {
        result = FOnGetValueNew(instance, FClassRef, FUppercaseName, this);
    }
    // For example, a handler answer of 0 gives False, 5 gives True, and False gives False.
    if (FTyp == fvtBool) {
        // Handlers answer integers; 0 (or False) is false, anything else true.
        const bool isZero = (result.isBool() && !result.boolValue()) ||
                            (result.isNumeric() && rtl::varEquals(result, Variant(0)));
        return Variant(!isZero);
    }
    return result;
}

void TktPropertyHelper::SetValue(const Variant& Value)
{
    // A write to a read-only property is ignored silently.
    if (FIsReadOnly)
        return;
    const TktInstance instance = ParentInstance();
    // Unlike GetValue, a published property with instance 0 does nothing on write and does not
    // fall through to the handlers.
    if (FIsPublished) {
        if (instance != 0)
            if (rtl::Persistent* obj = ktPersistentOf(instance))
                writePublished(*obj, Value);
    } else if (FOnSetValue) {
        FOnSetValue(instance, FClassRef, FUppercaseName, Value);
    } else if (FOnSetValueNew) {
        FOnSetValueNew(instance, FClassRef, FUppercaseName, Value, this);
    }
}

// ---- TktMethodHelper ----

TktMethodHelper::TktMethodHelper(const QString& Syntax, TktScript* Script)
    : TktCustomHelper(QString(), fvtVariant, QString()), FSyntax(Syntax)
{
    // The syntax is parsed into a temporary item; its name, type, macro flag and parameters are
    // moved into this helper.
    std::unique_ptr<TktCustomVariable> parsed = ParseMethodSyntax(Syntax, Script);
    FName = parsed->Name();
    FUppercaseName = FName.toUpper();
    FTyp = parsed->Typ();
    FTypeName = parsed->TypeName();
    FIsMacro = parsed->IsMacro();
    FIsReadOnly = true;
    // Always takes the first parameter, so the parameters keep their order; Remove hands over
    // ownership of each one.
    while (parsed->Count() > 0) {
        std::unique_ptr<TktItemList> param = parsed->Remove(parsed->Items(0));
        Add(std::move(param));
    }
    // One slot per parameter, reused by every FOnCall call; a method without parameters leaves it
    // unset.
    if (Count() > 0)
        FVarArray = Variant::createArray({rtl::VarArrayBound{0, Count() - 1}});
}

TktMethodHelper::~TktMethodHelper()
{
    FVarArray = Variant();
}

Variant TktMethodHelper::GetVParam(int Index) const
{
    // Index Count() is one past the parameters: it is the value being assigned through an index
    // property's setter, which SetValue stores in FSetValue.
    if (Index == Count())
        return FSetValue;
    return GetParam(Index)->GetValue();
}

void TktMethodHelper::SetVParam(int Index, const Variant& Value)
{
    GetParam(Index)->SetValue(Value);
}

Variant TktMethodHelper::GetValue()
{
    const TktInstance instance = ParentInstance();
    // Index properties call NAME.GET and NAME.SET, so one handler serves both directions; for
    // example, Items gives "ITEMS.GET".
    const QString name = FIndexMethod ? FUppercaseName + QLatin1String(".GET") : FUppercaseName;
    if (FOnCall) {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            FVarArray.arrayPut(i, GetParam(i)->GetValue());
        // Empties the argument slots after the call, also on an exception, so the shared array
        // does not hold on to the values passed.
        struct ClearArgs
        {
            Variant& Arr;
            int N;
            ~ClearArgs()
            {
                for (int i = 0; i < N; ++i)
                    Arr.arrayElement(std::span<const int>(&i, 1)) = Variant();
            }
        } clear{FVarArray, n};
        Variant result = FOnCall(instance, FClassRef, name, FVarArray);
        // Only var parameters take back what the handler left in the array; the others are not
        // written.
        for (int i = 0; i < n; ++i)
            if (GetParam(i)->IsVarParam())
                GetParam(i)->SetValue(FVarArray.arrayGet(i));
        return result;
    }
    if (FOnCallNew)
        return FOnCallNew(instance, FClassRef, name, this);
    // With no handler set, the call yields 0.
    return Variant(0);
}

void TktMethodHelper::SetValue(const Variant& Value)
{
    // Only index methods accept an assignment; any other method ignores it.
    if (!FIndexMethod)
        return;
    const TktInstance instance = ParentInstance();
    const QString name = FUppercaseName + QLatin1String(".SET");
    if (FOnCall) {
        const int n = Count();
        // A separate array one slot longer carries the indexes and then the value; for example,
        // Items[2] := 'x' calls ITEMS.SET with [2, 'x'].
        Variant args = Variant::createArray({rtl::VarArrayBound{0, n}});
        for (int i = 0; i < n; ++i)
            args.arrayPut(i, GetParam(i)->GetValue());
        args.arrayPut(n, Value);
        FOnCall(instance, FClassRef, name, args);
    } else if (FOnCallNew) {
        // Exposed to the handler as GetVParam(Count()) and reset after the call, also when the
        // handler raises.
        FSetValue = Value;
        ResetOnExit reset{FSetValue};
        FOnCallNew(instance, FClassRef, name, this);
    }
}

// ---- TktComponentHelper ----

TktComponentHelper::TktComponentHelper(rtl::Component* Component)
    : TktCustomHelper(Component->Name(), fvtClass, Component->ClassName()), FComponent(ktHandleOf(Component))
{}

Variant TktComponentHelper::GetValue()
{
    // The handle is taken once at construction; every read returns the same one.
    return Variant(FComponent);
}

// ---- TktEventHelper ----

TktEventHelper::TktEventHelper(const QString& AName, TktEventClass AEvent)
    : TktCustomHelper(AName, fvtString, QString()), FEvent(std::move(AEvent))
{}

Variant TktEventHelper::GetValue()
{
    // An event reads as empty text.
    return Variant(QString());
}

void TktEventHelper::SetValue(const Variant& Value)
{
    const TktInstance instance = ParentInstance();
    const QString text = rtl::varToStr(Value);
    rtl::Persistent* obj = ktPersistentOf(instance);
    // The text "0" detaches the event: from the object itself, or through the host hook for other
    // instances.
    if (text == QLatin1String("0")) {
        if (obj)
            rtl::clearEvent(*obj, FName);
        else if (ktHostEventHook())
            ktHostEventHook()(instance, FName, nullptr);
        return;
    }
    // Any other text must name a procedure visible from FProgram; a name that resolves to anything
    // else raises the event error.
    TktCustomVariable* item = FProgram ? FProgram->Find(text) : nullptr;
    auto* proc = dynamic_cast<TktProcVariable*>(item);
    if (!proc)
        throw rtl::Exception(ktMessage(SEventError));
    // The event's factory builds the bridge; with no factory, or a null bridge, nothing is
    // attached.
    std::unique_ptr<TktCustomEvent> bridge = FEvent ? FEvent(instance, proc) : nullptr;
    if (!bridge)
        return;
    TktCustomEvent* raw = bridge.get();
    // The bridge belongs to the script that holds the procedure, so it lives as long as the
    // procedure it calls.
    TktScript* holder = FProgram;
    // Walks outward to the first script that holds the procedure itself. proc is non-null only
    // when FProgram is, so holder is never null here.
    for (TktScript* s = FProgram; s; s = s->Parent()) {
        if (s->FindLocal(text) == proc) {
            holder = s;
            break;
        }
    }
    // Stored under an empty name; raw stays valid because the holder owns the bridge.
    holder->Add(QString(), std::move(bridge));
    if (obj)
        rtl::setEvent(*obj, FName, raw->GetMethod());
    else if (ktHostEventHook())
        ktHostEventHook()(instance, FName, raw);
}

TktHostEventHook& ktHostEventHook()
{
    // Created on first use, and the same object is returned to every caller.
    static TktHostEventHook hook;
    return hook;
}

TktQtClassNameHook& ktQtClassNameHook()
{
    static TktQtClassNameHook hook;
    return hook;
}

QString ktQtClassName(const QObject* Obj)
{
    if (!Obj)
        return QString();
    // A non-empty answer from the hook wins; otherwise Qt's meta-object class name is used.
    if (const TktQtClassNameHook& hook = ktQtClassNameHook()) {
        const QString name = hook(Obj);
        if (!name.isEmpty())
            return name;
    }
    return QString::fromLatin1(Obj->metaObject()->className());
}

// ---- TktClassVariable ----

TktClassVariable::TktClassVariable(TktClassRef AClass, const QString& AAncestor)
    : TktCustomVariable(AClass ? AClass->Name() : QString(), fvtClass, AClass ? AClass->Name() : QString()),
      FAncestor(AAncestor), FClassRef(AClass)
{
    // Published properties become members before any added by hand.
    AddPublishedProperties(AClass);
    // Carries the argument of a type cast such as TFoo(x).
    Add(std::make_unique<TktParamItem>(QString(), fvtVariant, QString(), true, false));
}

TktClassVariable::~TktClassVariable()
{
    // FDefProperty points into FMembers, so it is cleared before the members are freed.
    FDefProperty = nullptr;
    FMembers.Clear();
}

Variant TktClassVariable::GetValue()
{
    // Parameter 0 carries the argument of a type cast such as TFoo(x).
    TktParamItem* cast = GetParam(0);
    Variant result = cast->GetValue();
    // The cast argument is reset on leaving, so a later use without an argument finds it null.
    ResetOnExit reset{*cast->GetPValue()};
    // With an argument, this is a cast, and the argument comes back unchanged.
    if (!result.isNull())
        return result;
    // A whole object from the class's factory; the constructor member then applies its arguments
    // to it (never a constructor run on raw memory).
    if (!FClassRef || !FClassRef->IsCreatable())
        throw rtl::Exception(QStringLiteral("Cannot create an instance of class %1").arg(FName));
    // The script owns it (Free or its Clear frees it) until a constructor gives it an owner.
    return Variant(ktAdoptObject(FProgram, std::unique_ptr<rtl::Persistent>(FClassRef->Create(nullptr))));
}

template <class T> T* TktClassVariable::addMember(std::unique_ptr<T> Helper)
{
    // Every member added through here gets the class reference, which the property and method
    // helpers pass to their handlers.
    Helper->SetClassRef(FClassRef);
    return FMembers.Add(std::move(Helper));
}

void TktClassVariable::AddPublishedProperties(TktClassRef AClass)
{
    if (!AClass)
        return;
    for (const rtl::PropInfo* p : AClass->SortedProperties()) {
        TktVarType typ = fvtInt;
        QString typeName;
        switch (p->Kind) {
        case rtl::PropKind::Integer: typ = fvtInt; break;
        case rtl::PropKind::Int64: typ = fvtInt64; break;
        case rtl::PropKind::Enumeration:
            typeName = p->Enum ? p->Enum->TypeName() : p->TypeName;
            // Enumerations named Boolean or bool, in any case, become fvtBool, so reads are turned
            // into True or False by TktPropertyHelper::GetValue.
            if (typeName.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0 ||
                typeName.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0) {
                typ = fvtBool;
            } else {
                typ = fvtEnum;
            }
            break;
        case rtl::PropKind::Set:
            typ = fvtEnum;
            typeName = p->TypeName;
            break;
        case rtl::PropKind::Float32:
        case rtl::PropKind::Float64: typ = fvtFloat; break;
        case rtl::PropKind::Char: typ = fvtChar; break;
        case rtl::PropKind::String: typ = fvtString; break;
        case rtl::PropKind::Variant: typ = fvtVariant; break;
        case rtl::PropKind::Component:
        case rtl::PropKind::Object:
        case rtl::PropKind::SubObject:
        case rtl::PropKind::WideStrings:
        case rtl::PropKind::StringList:
            typ = fvtClass;
            // The type name comes from the property's class when there is one, otherwise from its
            // declared type name.
            typeName = p->Class ? p->Class->Name() : p->TypeName;
            break;
        case rtl::PropKind::Method: continue; // events are registered by the bindings
        // Unsupported kinds are listed as Integer members; readPublished gives empty for them.
        case rtl::PropKind::Unsupported: typ = fvtInt; break;
        }
        auto helper = std::make_unique<TktPropertyHelper>(p->Name, typ, typeName);
        // Marked published so reads and writes go through the reflection layer instead of
        // handlers.
        helper->SetIsPublished(true);
        addMember(std::move(helper));
    }
}

TktMethodHelper* TktClassVariable::addMethod(const QString& Syntax)
{
    return addMember(std::make_unique<TktMethodHelper>(Syntax, FProgram));
}

TktMethodHelper* TktClassVariable::AddMethod(const QString& Syntax, TktCallMethodEvent CallEvent)
{
    TktMethodHelper* m = addMethod(Syntax);
    m->SetOnCall(std::move(CallEvent));
    return m;
}

TktMethodHelper* TktClassVariable::AddMethod(const QString& Syntax, TktCallMethodNewEvent CallEvent)
{
    TktMethodHelper* m = addMethod(Syntax);
    m->SetOnCallNew(std::move(CallEvent));
    return m;
}

static QString constructorSyntax(const QString& Syntax)
{
    // Everything from the first blank on is kept: "constructor Create(AOwner: TComponent)" becomes
    // "function Create(AOwner: TComponent): Constructor". A syntax without a blank gives
    // "function: Constructor".
    const qsizetype blank = Syntax.indexOf(u' ');
    const QString rest = blank < 0 ? QString() : Syntax.mid(blank);
    return QLatin1String("function") + rest + QLatin1String(": Constructor");
}

TktMethodHelper* TktClassVariable::AddConstructor(const QString& Syntax, TktCallMethodEvent CallEvent)
{
    return AddMethod(constructorSyntax(Syntax), std::move(CallEvent));
}

TktMethodHelper* TktClassVariable::AddConstructor(const QString& Syntax, TktCallMethodNewEvent CallEvent)
{
    return AddMethod(constructorSyntax(Syntax), std::move(CallEvent));
}

TktEventHelper* TktClassVariable::AddEvent(const QString& Name, TktEventClass AEvent)
{
    return addMember(std::make_unique<TktEventHelper>(Name, std::move(AEvent)));
}

TktPropertyHelper* TktClassVariable::addProperty(const QString& Name, const QString& Typ, bool AReadOnly)
{
    TktPropertyHelper* helper =
        addMember(std::make_unique<TktPropertyHelper>(Name, StrToVarType(Typ, FProgram), Typ));
    helper->SetIsReadOnly(AReadOnly);
    return helper;
}

TktPropertyHelper* TktClassVariable::AddProperty(const QString& Name, const QString& Typ,
                                                 TktGetValueEvent GetEvent, TktSetValueEvent SetEvent)
{
    // Read-only exactly when no setter is given.
    TktPropertyHelper* helper = addProperty(Name, Typ, !SetEvent);
    helper->SetOnGetValue(std::move(GetEvent));
    helper->SetOnSetValue(std::move(SetEvent));
    return helper;
}

TktPropertyHelper* TktClassVariable::AddPropertyEx(const QString& Name, const QString& Typ,
                                                   TktGetValueNewEvent GetEvent, TktSetValueNewEvent SetEvent)
{
    TktPropertyHelper* helper = addProperty(Name, Typ, !SetEvent);
    helper->SetOnGetValueNew(std::move(GetEvent));
    helper->SetOnSetValueNew(std::move(SetEvent));
    return helper;
}

TktMethodHelper* TktClassVariable::addIndexProperty(const QString& Name, const QString& Params,
                                                    const QString& Typ, bool AReadOnly)
{
    QStringList params;
    // Builds a function syntax from the type list: Name "Items", Params "Integer, String" and Typ
    // "Variant" give "function Items(p0: Integer; p1: String): Variant".
    const QStringList types = Params.split(u',');
    for (qsizetype i = 0; i < types.size(); ++i)
        params << QStringLiteral("p%1: %2").arg(i).arg(types[i].trimmed());
    const QString syntax = QLatin1String("function ") + Name + u'(' + params.join(QLatin1String("; ")) +
                           QLatin1String("): ") + Typ;
    TktMethodHelper* m = addMethod(syntax);
    m->SetIsReadOnly(AReadOnly);
    m->SetIndexMethod(true);
    return m;
}

TktMethodHelper* TktClassVariable::AddIndexProperty(const QString& Name, const QString& Params,
                                                    const QString& Typ, TktCallMethodEvent CallEvent,
                                                    bool AReadOnly)
{
    TktMethodHelper* m = addIndexProperty(Name, Params, Typ, AReadOnly);
    m->SetOnCall(std::move(CallEvent));
    return m;
}

TktMethodHelper* TktClassVariable::AddIndexProperty(const QString& Name, const QString& Params,
                                                    const QString& Typ, TktCallMethodNewEvent CallEvent,
                                                    bool AReadOnly)
{
    TktMethodHelper* m = addIndexProperty(Name, Params, Typ, AReadOnly);
    m->SetOnCallNew(std::move(CallEvent));
    return m;
}

TktMethodHelper* TktClassVariable::AddDefaultProperty(const QString& Name, const QString& Params,
                                                      const QString& Typ, TktCallMethodEvent CallEvent,
                                                      bool AReadOnly)
{
    TktMethodHelper* m = AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly);
    // The last default property added wins; it also stays an ordinary index property found by its
    // name.
    FDefProperty = m;
    return m;
}

TktMethodHelper* TktClassVariable::AddDefaultProperty(const QString& Name, const QString& Params,
                                                      const QString& Typ, TktCallMethodNewEvent CallEvent,
                                                      bool AReadOnly)
{
    TktMethodHelper* m = AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly);
    FDefProperty = m;
    return m;
}

TktComponentHelper* TktClassVariable::AddComponent(rtl::Component* Component)
{
    // Added straight to FMembers, so unlike addMember no class reference is set.
    return FMembers.Add(std::make_unique<TktComponentHelper>(Component));
}

TktCustomHelper* TktClassVariable::Members(int Index) const
{
    return static_cast<TktCustomHelper*>(FMembers.Items(Index));
}

TktCustomHelper* TktClassVariable::Find(const QString& Name) const
{
    const TktClassVariable* cls = this;
    // Bounded, so an ancestor chain that names itself cannot loop.
    for (int depth = 0; cls && depth < 64; ++depth) {
        for (int i = 0; i < cls->MembersCount(); ++i) {
            TktCustomHelper* m = cls->Members(i);
            // Names match in any case. A class's own members are searched before its ancestors',
            // so a member hides an inherited one of the same name.
            if (m->Name().compare(Name, Qt::CaseInsensitive) == 0)
                return m;
        }
        // With no ancestor, or no script to look the ancestor up in, the name is not found.
        if (cls->FAncestor.isEmpty() || !cls->FProgram)
            return nullptr;
        const TktClassVariable* next = cls->FProgram->FindClass(cls->FAncestor);
        // A class that names itself as its ancestor stops at once; longer cycles stop at the depth
        // limit.
        if (next == cls)
            return nullptr;
        cls = next;
    }
    return nullptr;
}
