#include "script/kt_iinterpreterDesignators.h"

#include "rtl/Exception.h"
#include "script/kt_iconst.h"
#include "script/kt_iexpression.h"
#include "script/kt_iilparser.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_xml.h"

#include <algorithm>
#include <memory>
#include <vector>

using rtl::Variant;

namespace {

// The script up the chain that Execute ran, else the script itself.
TktScript* mainProgOf(TktScript* Script)
{
    for (TktScript* s = Script; s; s = s->Parent())
        if (s->MainProg())
            return s;
    return Script;
}

// Room for the values of a call's arguments: up to kInline without allocating, more on the heap.
// Only Count values are made: this runs on every call, and most calls pass one or two.
class ArgValues
{
public:
    explicit ArgValues(int Count) : FCount(Count)
    {
        if (Count > kInline) {
            FHeap.resize(static_cast<std::size_t>(Count));
            FData = FHeap.data();
            return;
        }
        FData = std::launder(reinterpret_cast<Variant*>(FInline));
        std::uninitialized_value_construct_n(FData, Count);
    }
    ~ArgValues()
    {
        if (FCount <= kInline)
            std::destroy_n(FData, FCount);
    }
    ArgValues(const ArgValues&) = delete;
    ArgValues& operator=(const ArgValues&) = delete;

    Variant& operator[](int Index) { return FData[Index]; }

private:
    static constexpr int kInline = 8;
    int FCount;
    alignas(Variant) unsigned char FInline[kInline * sizeof(Variant)];
    std::vector<Variant> FHeap;
    Variant* FData;
};

} // namespace

// ---- TktDesignatorItem ----

void TktDesignatorItem::Classify()
{
    if (dynamic_cast<TktDesignator*>(FRef))
        FRefKind = rkDesignator;
    else if (dynamic_cast<TktProcVariable*>(FRef))
        FRefKind = rkProc;
    else if (dynamic_cast<TktCustomHelper*>(FRef))
        FRefKind = rkHelper;
    else
        FRefKind = rkPlain;
}

// ---- TktLocalsGuard ----

// Whether V holds a text or an array, the only values that own memory.
static inline bool ownsData(const Variant& V)
{
    return V.isString() || V.isArray();
}

template <class T>
TktLocalsGuard::Saved<T>* TktLocalsGuard::saveAll(const std::vector<T*>& Stores, unsigned char* Room,
                                                  std::size_t RoomCount,
                                                  std::vector<Saved<T>> Overflow::*Heap)
{
    const std::size_t n = Stores.size();
    if (n > RoomCount) {
        if (!FOverflow)
            FOverflow = std::make_unique<Overflow>();
        std::vector<Saved<T>>& heap = (*FOverflow).*Heap;
        heap.reserve(n);
        for (T* where : Stores)
            heap.push_back({where, *where});
        return heap.data();
    }
    auto* data = std::launder(reinterpret_cast<Saved<T>*>(Room));
    for (std::size_t i = 0; i < n; ++i)
        new (data + i) Saved<T>{Stores[i], *Stores[i]};
    return data;
}

void TktLocalsGuard::save(TktProcVariable* Proc)
{
    const bool built = Proc->BuiltLocalsVersion() == Proc->Program()->RegistryVersion();
    const TktProcVariable::LocalStores& locals = built ? Proc->BuiltLocals() : Proc->Locals();
    FValueCount = locals.Values.size();
    FTextCount = locals.Texts.size();
    FSaved = true;
    if (FValueCount <= kInlineValues && FTextCount == 0) {
        // The usual case, on every recursive call: a few values, no texts.
        auto* data = std::launder(reinterpret_cast<Saved<Variant>*>(FValueRoom));
        Variant* const* where = locals.Values.data();
        for (std::size_t i = 0; i < FValueCount; ++i)
            new (data + i) Saved<Variant>{where[i], *where[i]};
        FValues = data;
        return;
    }
    FValues = saveAll(locals.Values, FValueRoom, kInlineValues, &Overflow::Values);
    if (FTextCount > 0)
        FTexts = saveAll(locals.Texts, FTextRoom, kInlineTexts, &Overflow::Texts);
}

void TktLocalsGuard::Restore()
{
    if (!FSaved)
        return;
    FSaved = false;
    const bool inlineValues = FValueCount <= kInlineValues;
    for (std::size_t i = 0; i < FValueCount; ++i) {
        Saved<Variant>& s = FValues[i];
        if (!ownsData(*s.Where) && !ownsData(s.Value)) {
            // Two numbers (the usual locals): nothing to free, the saved one is copied back.
            new (s.Where) Variant(s.Value);
            continue;
        }
        // Moved back in place: the callee's value goes, the saved one takes its slot.
        s.Where->~Variant();
        new (s.Where) Variant(std::move(s.Value));
        if (inlineValues)
            s.Value.~Variant();
    }
    for (std::size_t i = 0; i < FTextCount; ++i)
        FTexts[i].Where->swap(FTexts[i].Value);
    if (FTextCount > 0 && FTextCount <= kInlineTexts)
        std::destroy_n(FTexts, FTextCount);
    FOverflow.reset();
}

// ---- TktDesignator ----

TktDesignator::TktDesignator(TktScript* AProgram)
    : TktCustomVariable(QString(), fvtVariant, QString()), FMainProg(mainProgOf(AProgram)), FProgram(AProgram)
{
    if (AProgram && FMainProg)
        AProgram->SetUseClassLateBinding(FMainProg->UseClassLateBinding());
}

TktDesignator::~TktDesignator() = default;

void TktDesignator::DropLastLink()
{
    if (Count() > 0)
        Remove(Items(Count() - 1)); // the returned ownership frees the link
}

void TktDesignator::InsertLink(int Index, std::unique_ptr<TktDesignatorItem> Item)
{
    // Rebuild the list in order: the item list only appends.
    std::vector<std::unique_ptr<TktItemList>> rest;
    while (Count() > Index)
        rest.push_back(Remove(Items(Index)));
    Add(std::move(Item));
    for (auto& r : rest)
        Add(std::unique_ptr<TktDesignatorItem>(static_cast<TktDesignatorItem*>(r.release())));
}

void TktDesignator::SetLateBindingXmlSource(std::unique_ptr<TktXMLItem> Value)
{
    FLateBindingXmlSource = std::move(Value);
}

void TktDesignator::Finalize()
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->Classify();
    TktDesignatorItem* last = LastLink();
    if (!last || !last->Ref())
        return;
    TktCustomVariable* item = last->Ref();
    FTyp = item->Typ();
    FTypeName = item->TypeName();
    if (FTyp == fvtConstructor) {
        FTyp = fvtClass;
        if (Count() > 1 && GetItem(Count() - 2)->Ref())
            FTypeName = GetItem(Count() - 2)->Ref()->TypeName();
    }
    FIsReadOnly = item->IsReadOnly();
    FKind = dkOther;
    FRefItem = nullptr;
    FRef1 = nullptr;
    FRef2 = nullptr;
    if (FLateBindingXmlSource) {
        FTyp = fvtVariant;
        FTypeName.clear();
        return;
    }
    TktCustomVariable* first = GetItem(0)->Ref();
    const bool plain = dynamic_cast<TktVariable*>(first) || dynamic_cast<TktParamItem*>(first);
    if (Count() == 1 && plain && GetItem(0)->Count() == 0) {
        FKind = dkVariable;
        FRefItem = first;
    } else if (Count() == 2 && GetItem(0)->Count() == 0) {
        TktDesignatorItem* second = GetItem(1);
        if (dynamic_cast<TktStringVariable*>(first) && dynamic_cast<TktStringHelper*>(second->Ref()) &&
            second->Count() == 1) {
            FKind = dkStringArray;
            FRefItem = first;
            FRef1 = second->GetItem(0);
        } else if (dynamic_cast<TktVariable*>(first) && first->Typ() == fvtArray && first->RefItem() &&
                   second->Ref() == first->RefItem()) {
            FKind = dkArray;
            FRefItem = first;
            FRef1 = first->RefItem();
            FRef2 = second;
        }
    } else if (Count() == 1 && GetItem(0)->RefKind() == TktDesignatorItem::rkProc && !first->IsMacro() &&
               GetItem(0)->Count() <= first->Count()) {
        TktDesignatorItem* link = GetItem(0);
        bool byValue = true;
        for (int a = 0; a < link->Count(); ++a)
            byValue = byValue && !first->GetParam(a)->IsVarParam();
        if (byValue) {
            FKind = dkCall;
            FRefItem = first;
            FRef2 = link;
            if (link->Count() == 1)
                FRef1 = ktValueSource(link->GetItem(0)); // the one argument
        }
    }
}

void TktDesignator::Borrow(TktDesignator& Other)
{
    SwapItems(Other);
    FKind = Other.FKind;
    FRef1 = Other.FRef1;
    FRef2 = Other.FRef2;
    FTyp = Other.FTyp;
    FTypeName = Other.FTypeName;
    FIsReadOnly = Other.FIsReadOnly;
    FRefItem = Other.FRefItem;
    FLateBindingXmlSource = std::move(Other.FLateBindingXmlSource);
}

void TktDesignator::ResolveLateBinding()
{
    if (!FLateBindingXmlSource)
        return;
    // Compiled again now that the object has a value; on failure (or while it still has none)
    // the element stays for the next use.
    std::unique_ptr<TktDesignator> resolved =
        TktILParser::CompileDesignator(FProgram, *FLateBindingXmlSource);
    if (resolved->LateBindingXmlSource()) {
        // The object is still unknown (Null or nil): its member cannot be reached. Never walk the
        // links resolved so far, which would read or overwrite the object variable itself.
        QString member;
        int node = 0;
        for (int i = 0; i < FLateBindingXmlSource->Count(); ++i) {
            const TktXMLItem* c = FLateBindingXmlSource->Items(i);
            if (c->Name().compare(QLatin1String("node"), Qt::CaseInsensitive) != 0)
                continue;
            if (node++ == resolved->Count()) {
                member = c->Prop(QStringLiteral("text"));
                break;
            }
        }
        throw rtl::Exception(ktMessage(SIdUndeclared) + u'\'' + member + u'\'');
    }
    FLateBindingXmlSource.reset();
    Borrow(*resolved);
    // The general walk serves every kind: this object keeps its class.
}

Variant TktDesignator::GetValue()
{
    ResolveLateBinding();
    return DoCalc(nullptr);
}

void TktDesignator::SetValue(const Variant& Value)
{
    ResolveLateBinding();
    DoCalc(&Value);
}

Variant TktDesignator::DoCalc(const Variant* Value)
{
    Variant current;
    TktCustomVariable* parentRef = nullptr;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TktDesignatorItem* link = GetItem(i);
        TktCustomVariable* item = link->Ref();
        const bool last = i == n - 1;
        switch (link->RefKind()) {
        case TktDesignatorItem::rkDesignator:
            current = item->GetValue();
            parentRef = item;
            continue;
        default: break;
        }

        TktLocalsGuard guard(
            link->RefKind() == TktDesignatorItem::rkProc ? static_cast<TktProcVariable*>(item) : nullptr);

        const int argc = link->Count();
        const int params = item->Count();
        bool hasVarParams = false;
        if (argc > 0) {
            // Every argument first, then the parameters: a recursive call's arguments may read the
            // very parameters being set.
            ArgValues args(argc);
            const bool macro = item->IsMacro();
            for (int a = 0; a < argc; ++a) {
                TktCustomVariable* arg = link->GetItem(a);
                if (macro) {
                    auto* e = dynamic_cast<TktExpression*>(arg);
                    args[a] = Variant(e ? e->Source() : QString());
                } else {
                    args[a] = arg->GetValue();
                }
            }
            for (int a = 0; a < argc && a < params; ++a) {
                TktParamItem* p = item->GetParam(a);
                p->SetValue(args[a]);
                hasVarParams = hasVarParams || p->IsVarParam();
            }
        }

        if (link->RefKind() == TktDesignatorItem::rkHelper) {
            auto* helper = static_cast<TktCustomHelper*>(item);
            helper->SetParentRef(parentRef);
            helper->SetParentValue(current);
            helper->SetProgram(FProgram);
        }

        parentRef = item;
        if (last && Value) {
            item->SetValue(*Value);
        } else {
            item->SetNeedResult(last ? FNeedResult : true);
            current = item->GetValue();
        }

        if (hasVarParams) {
            // The callee's final values, taken before its caller's locals come back, then handed
            // to the argument expressions (an assignable designator passes them on).
            ArgValues out(argc);
            for (int a = 0; a < argc && a < params; ++a)
                if (item->GetParam(a)->IsVarParam())
                    out[a] = item->GetParam(a)->GetValue();
            guard.Restore();
            for (int a = 0; a < argc && a < params; ++a)
                if (item->GetParam(a)->IsVarParam())
                    link->GetItem(a)->SetValue(out[a]);
        }
    }
    return current;
}

// ---- Fast forms ----

// Every argument first, as in the general walk. Apart from GetValue, so that the argument buffer
// takes no room on the stack of a call with one argument.
static void passCallArguments(TktProcVariable* Proc, TktDesignatorItem* Link, int Count)
{
    ArgValues args(Count);
    for (int a = 0; a < Count; ++a)
        args[a] = Link->GetItem(a)->GetValue();
    for (int a = 0; a < Count; ++a)
        static_cast<TktParamItem*>(Proc->Items(a))->TakeArgument(std::move(args[a]));
}

TktCallDesignator::TktCallDesignator(TktScript* AProgram) : TktDesignator(AProgram) {}

TktCallDesignator::~TktCallDesignator() = default;

void TktCallDesignator::PrepareArgument()
{
    FIntArgument.reset();
    auto* node = dynamic_cast<TktExpressionNode*>(FRef1);
    if (!node || FRef2->Count() != 1)
        return;
    auto formula = std::make_unique<TktIntFormula>();
    if (formula->AddNode(node))
        FIntArgument = std::move(formula);
}

Variant TktCallDesignator::GetValue()
{
    auto* proc = static_cast<TktProcVariable*>(FRefItem);
    TktLocalsGuard guard(proc);
    const int argc = FRef2->Count();
    int32_t integer;
    if (argc == 1 && FIntArgument && FIntArgument->EvalInteger(integer))
        static_cast<TktParamItem*>(proc->ItemAt(0))->TakeArgument(Variant(integer));
    else if (argc == 1)
        static_cast<TktParamItem*>(proc->ItemAt(0))->TakeArgument(FRef1->GetValue());
    else if (argc > 1)
        passCallArguments(proc, FRef2, argc);
    proc->SetNeedResult(FNeedResult);
    return proc->GetValue();
}

Variant TktVariableDesignator::GetValue()
{
    return FRefItem->GetValue();
}

void TktVariableDesignator::SetValue(const Variant& Value)
{
    FRefItem->SetValue(Value);
}

Variant TktStringDesignator::GetValue()
{
    return ktCharAt(static_cast<TktStringVariable*>(FRefItem)->Str(), FRef1->GetValue().toInt());
}

void TktStringDesignator::SetValue(const Variant& Value)
{
    auto* var = static_cast<TktStringVariable*>(FRefItem);
    if (var->IsReadOnly())
        return;
    ktSetCharAt(var->Str(), FRef1->GetValue().toInt(), Value);
}

void TktArrayDesignator::prepare()
{
    auto* helper = static_cast<TktCustomHelper*>(FRef1);
    helper->SetParentRef(FRefItem);
    // Every index first: an index may itself read this array through the same helper.
    const int n = std::min(std::min(FRef2->Count(), helper->Count()), 3);
    Variant idx[3];
    for (int i = 0; i < n; ++i)
        idx[i] = FRef2->GetItem(i)->GetValue();
    for (int i = 0; i < n; ++i)
        helper->GetParam(i)->SetValue(idx[i]);
}

Variant TktArrayDesignator::GetValue()
{
    prepare();
    return FRef1->GetValue();
}

void TktArrayDesignator::SetValue(const Variant& Value)
{
    prepare();
    FRef1->SetValue(Value);
}
