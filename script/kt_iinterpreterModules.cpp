/*
 * Supplies the default binding-module handlers, wraps them as callbacks bound to the module
 * object, identifies registry entries owned by the modules, and keeps the process-wide
 * module-class list in rank order. The list is built on first call to ktRTTIModules, which seeds
 * the built-in library exactly once.
 */
#include "script/kt_iinterpreterModules.h"

#include "script/kt_isysrtti.h"

#include <algorithm>

rtl::Variant TktRTTIModule::CallMethod(TktInstance, TktClassRef, const QString&, TktMethodHelper*)
{
    // The integer 0 is the convention's "nothing recognised" result.
    return rtl::Variant(0);
}

rtl::Variant TktRTTIModule::GetProp(TktInstance, TktClassRef, const QString&)
{
    return rtl::Variant(0);
}

void TktRTTIModule::SetProp(TktInstance, TktClassRef, const QString&, const rtl::Variant&) {}

TktCallMethodNewEvent TktRTTIModule::CallMethodHandler()
{
    // Capturing this makes virtual dispatch reach the derived module's override, so the callback
    // is valid only while the module object lives.
    return [this](TktInstance Instance, TktClassRef ClassType, const QString& Name, TktMethodHelper* Caller) {
        return CallMethod(Instance, ClassType, Name, Caller);
    };
}

TktGetValueEvent TktRTTIModule::GetPropHandler()
{
    return [this](TktInstance Instance, TktClassRef ClassType, const QString& Name) {
        return GetProp(Instance, ClassType, Name);
    };
}

TktSetValueEvent TktRTTIModule::SetPropHandler()
{
    return [this](TktInstance Instance, TktClassRef ClassType, const QString& Name,
                  const rtl::Variant& Value) { SetProp(Instance, ClassType, Name, Value); };
}

bool ktIsModuleEntry(const TktRegistryObject* Object)
{
    if (dynamic_cast<const TktRTTIModule*>(Object))
        return true;
    const auto* v = dynamic_cast<const TktCustomVariable*>(Object);
    // Items stamped with ktAddedByModules during AddRTTI count as module entries too.
    return v && v->AddedBy() == ktAddedByModules;
}

bool TktRTTIModuleList::Add(const QString& Name, int Rank, TktRTTIModuleClass::Factory Create)
{
    // A duplicate name (case-insensitive) or an empty factory is rejected, leaving the list
    // unchanged.
    if (IndexOf(Name) >= 0 || !Create)
        return false;
    // The built-in library stays first: no rank goes below its own.
    Rank = std::max(Rank, static_cast<int>(ktRankSystem));
    // upper_bound lands after equal ranks: with ranks 0,10,10,20, adding rank 10 inserts at index
    // 3, keeping equal ranks in the order added.
    auto pos = std::upper_bound(FItems.begin(), FItems.end(), Rank,
                                [](int r, const TktRTTIModuleClass& c) { return r < c.Rank; });
    FItems.insert(pos, TktRTTIModuleClass{Name, Rank, std::move(Create)});
    return true;
}

bool TktRTTIModuleList::Remove(const QString& Name)
{
    const int i = IndexOf(Name);
    if (i < 0)
        return false;
    FItems.erase(FItems.begin() + i);
    return true;
}

int TktRTTIModuleList::IndexOf(const QString& Name) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TktRTTIModuleList& ktRTTIModules()
{
    static TktRTTIModuleList list;
    // The comma expression runs Add once, during the static's one-time initialisation.
    static const bool initialized =
        (list.Add<TktSysFunctions>(QStringLiteral("TktSysFunctions"), ktRankSystem), true);
    (void)initialized;
    return list;
}
