// The registry of TktScript: the names a script can reach and their look-up.

#include "rtl/CaseInsensitiveHash.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

struct TktScript::Registry
{
    // The entries by name, each name's in the order added: a look-up takes the last of its list.
    // Hashed, not sorted: a report registers each object it holds, and inserting every one into a
    // sorted list made that quadratic.
    std::unordered_map<QString, std::vector<TktRegistryEntry>, rtl::CaseInsensitiveHash, rtl::CaseInsensitiveEqual>
        ByName;
    int Size = 0;
    const void* AddedBy = nullptr;
    TktGetVariableValueEvent OnGetVarValue;
    bool UseClassLateBinding = false;

    void insert(const QString& Name, TktRegistryObject* Object, std::unique_ptr<TktRegistryObject> Owned)
    {
        TktRegistryEntry entry;
        entry.Name = Name;
        entry.Object = Object;
        entry.Variable = dynamic_cast<TktCustomVariable*>(Object);
        entry.Owned = std::move(Owned);
        ByName[Name].push_back(std::move(entry));
        ++Size;
        invalidate();
    }

    void invalidate() { FOrderValid = false; }

    // Every entry sorted by name without regard to case, of equal names the one added last first:
    // the order of Items. Made again on the first read after a change.
    const std::vector<TktRegistryEntry*>& ordered()
    {
        if (FOrderValid)
            return FOrder;
        std::vector<std::vector<TktRegistryEntry>*> lists;
        lists.reserve(ByName.size());
        for (auto& [name, list] : ByName)
            lists.push_back(&list);
        std::sort(lists.begin(), lists.end(), [](const auto* a, const auto* b) {
            return a->front().Name.compare(b->front().Name, Qt::CaseInsensitive) < 0;
        });
        FOrder.clear();
        FOrder.reserve(static_cast<size_t>(Size));
        for (std::vector<TktRegistryEntry>* list : lists)
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                FOrder.push_back(&*it);
        FOrderValid = true;
        return FOrder;
    }

    // Takes out every entry whose object Doomed accepts, in one pass, and hands their ownership
    // back in the order of Items (or the reverse).
    std::vector<std::unique_ptr<TktRegistryObject>> takeOut(const std::function<bool(TktRegistryObject*)>& Doomed,
                                                            bool LastFirst)
    {
        std::vector<std::unique_ptr<TktRegistryObject>> owned;
        std::vector<TktRegistryEntry*> entries = ordered();
        if (LastFirst)
            std::reverse(entries.begin(), entries.end());
        bool any = false;
        for (TktRegistryEntry* e : entries)
            if (Doomed(e->Object)) {
                owned.push_back(std::move(e->Owned));
                e->Object = nullptr; // marks the entry for the sweep below
                any = true;
            }
        if (!any)
            return owned;
        for (auto it = ByName.begin(); it != ByName.end();) {
            Size -= static_cast<int>(std::erase_if(it->second, [](const TktRegistryEntry& e) { return !e.Object; }));
            it = it->second.empty() ? ByName.erase(it) : std::next(it);
        }
        invalidate();
        return owned;
    }

private:
    std::vector<TktRegistryEntry*> FOrder;
    bool FOrderValid = true;
};

TktScript::Registry* TktScript::newRegistry()
{
    return new Registry;
}

void TktScript::freeRegistry(Registry* R)
{
    if (!R)
        return;
    // Free the owned items from the first entry to the last, as the entries are ordered.
    for (TktRegistryEntry* e : R->ordered())
        e->Owned.reset();
    delete R;
}

void TktScript::Add(const QString& Name, std::unique_ptr<TktRegistryObject> Item)
{
    if (!Item)
        return;
    TktRegistryObject* raw = Item.get();
    if (auto* v = dynamic_cast<TktCustomVariable*>(raw))
        v->SetAddedBy(FRegistry->AddedBy);
    FRegistry->insert(Name, raw, std::move(Item));
    ++FRegistryVersion;
}

void TktScript::AddUnowned(const QString& Name, TktCustomVariable* Item)
{
    if (!Item)
        return;
    Item->SetAddedBy(FRegistry->AddedBy);
    FRegistry->insert(Name, Item, nullptr);
    ++FRegistryVersion;
}

std::unique_ptr<TktRegistryObject> TktScript::Remove(TktRegistryObject* Item)
{
    for (TktRegistryEntry* e : FRegistry->ordered()) {
        if (e->Object != Item)
            continue;
        std::unique_ptr<TktRegistryObject> owned = std::move(e->Owned);
        const auto list = FRegistry->ByName.find(e->Name);
        std::erase_if(list->second, [e](const TktRegistryEntry& x) { return &x == e; });
        if (list->second.empty())
            FRegistry->ByName.erase(list);
        --FRegistry->Size;
        FRegistry->invalidate();
        ++FRegistryVersion;
        return owned;
    }
    return nullptr;
}

void TktScript::RemoveWhere(const std::function<bool(TktRegistryObject*)>& Doomed, bool LastFirst)
{
    std::vector<std::unique_ptr<TktRegistryObject>> owned = FRegistry->takeOut(Doomed, LastFirst);
    if (owned.empty())
        return;
    ++FRegistryVersion;
    for (std::unique_ptr<TktRegistryObject>& o : owned)
        o.reset();
}

int TktScript::Count() const
{
    return FRegistry->Size;
}

TktRegistryObject* TktScript::Items(int Index) const
{
    return FRegistry->ordered().at(static_cast<std::size_t>(Index))->Object;
}

QString TktScript::ItemNames(int Index) const
{
    return FRegistry->ordered().at(static_cast<std::size_t>(Index))->Name;
}

TktCustomVariable* TktScript::FindLocal(const QString& Name) const
{
    const auto list = FRegistry->ByName.find(Name);
    if (list == FRegistry->ByName.end())
        return nullptr;
    for (auto it = list->second.rbegin(); it != list->second.rend(); ++it)
        if (it->Variable)
            return it->Variable;
    return nullptr;
}

TktCustomVariable* TktScript::Find(const QString& Name) const
{
    // Iterative, and bounded, so a parent chain that loops cannot hang the look-up.
    const TktScript* s = this;
    for (int depth = 0; s && depth < 1024; ++depth) {
        if (TktCustomVariable* v = s->FindLocal(Name))
            return v;
        s = s->FParent;
    }
    return nullptr;
}

TktClassVariable* TktScript::FindClass(const QString& Name) const
{
    return dynamic_cast<TktClassVariable*>(Find(Name));
}

const void* TktScript::AddedBy() const
{
    return FRegistry->AddedBy;
}

void TktScript::SetAddedBy(const void* Value)
{
    FRegistry->AddedBy = Value;
}

const TktGetVariableValueEvent& TktScript::OnGetVarValue() const
{
    return FRegistry->OnGetVarValue;
}

void TktScript::SetOnGetVarValue(const TktGetVariableValueEvent& Value)
{
    FRegistry->OnGetVarValue = Value;
}

bool TktScript::UseClassLateBinding() const
{
    return FRegistry->UseClassLateBinding;
}

void TktScript::SetUseClassLateBinding(bool Value)
{
    FRegistry->UseClassLateBinding = Value;
}
