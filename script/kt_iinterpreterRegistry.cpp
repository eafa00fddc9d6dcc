// The registry of TktScript: the names a script can reach and their look-up.

#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <algorithm>
#include <vector>

struct TktScript::Registry
{
    // Sorted by name without regard to case; a new entry goes before the equal ones, so a binary
    // search for the first equal entry finds the one added last.
    std::vector<TktRegistryEntry> Items;
    const void* AddedBy = nullptr;
    TktGetVariableValueEvent OnGetVarValue;
    bool UseClassLateBinding = false;

    std::vector<TktRegistryEntry>::iterator lowerBound(const QString& Name)
    {
        return std::lower_bound(Items.begin(), Items.end(), Name,
                                [](const TktRegistryEntry& e, const QString& n) {
                                    return e.Name.compare(n, Qt::CaseInsensitive) < 0;
                                });
    }

    void insert(const QString& Name, TktRegistryObject* Object, std::unique_ptr<TktRegistryObject> Owned)
    {
        TktRegistryEntry entry;
        entry.Name = Name;
        entry.Object = Object;
        entry.Variable = dynamic_cast<TktCustomVariable*>(Object);
        entry.Owned = std::move(Owned);
        Items.insert(lowerBound(Name), std::move(entry));
    }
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
    for (TktRegistryEntry& e : R->Items)
        e.Owned.reset();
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
    auto& items = FRegistry->Items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->Object == Item) {
            std::unique_ptr<TktRegistryObject> owned = std::move(it->Owned);
            items.erase(it);
            ++FRegistryVersion;
            return owned;
        }
    }
    return nullptr;
}

int TktScript::Count() const
{
    return static_cast<int>(FRegistry->Items.size());
}

TktRegistryObject* TktScript::Items(int Index) const
{
    return FRegistry->Items.at(static_cast<std::size_t>(Index)).Object;
}

QString TktScript::ItemNames(int Index) const
{
    return FRegistry->Items.at(static_cast<std::size_t>(Index)).Name;
}

TktCustomVariable* TktScript::FindLocal(const QString& Name) const
{
    auto& items = FRegistry->Items;
    for (auto it = FRegistry->lowerBound(Name);
         it != items.end() && it->Name.compare(Name, Qt::CaseInsensitive) == 0; ++it) {
        if (it->Variable)
            return it->Variable;
    }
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
