#pragma once

// Binding modules: small objects that register host classes, functions and constants into a
// script when they are constructed, and the process-wide list of module classes that every
// script's AddRTTI instantiates, in a fixed order. Part of unit kt_iinterpreter.

#include "script/kt_iinterpreterItems.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TktScript;

// Base of every binding module. A module registers everything in its constructor (through the
// script's registration operations) and keeps no other state; it lives in the script's registry
// under the empty name until ClearRTTI or the script's destruction frees it, together with the
// items it registered.
//
// Handler convention (every module follows it):
//  - the result starts as the integer 0; a handler that recognises nothing returns 0;
//  - ClassType is compared by identity with the class the member was registered on (not a
//    descendant); global functions arrive with a nil class and are recognised by name alone;
//  - names arrive upper-case ("CREATE", "COUNT"); indexed properties as "ITEMS.GET"/"ITEMS.SET";
//  - arguments are read by position with Caller->GetVParam(i), i from 0 in declaration order; for
//    an indexed property write the assigned value is GetVParam(n), n the number of indexes;
//  - var parameters are written back with Caller->SetVParam(i, value) after the host call;
//  - objects cross as handles (rtl::ObjectHandles), never addresses, both ways; enumerations and
//    sets as integers;
//  - "CREATE": Instance is a whole object already made (with no owner) by the class's factory
//    when the script reads the class name; the handler applies the constructor's arguments to it
//    (for example inserts it into the AOwner given) and returns Instance. It never allocates a
//    second object.
class TktRTTIModule : public TktRegistryObject
{
public:
    explicit TktRTTIModule(TktScript* AScript) : FScript(AScript) {}

    TktScript* Script() const { return FScript; }

    // The three handlers a module's registrations point to; the defaults recognise nothing.
    virtual rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                                    TktMethodHelper* Caller);
    virtual rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName);
    virtual void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                         const rtl::Variant& Value);

protected:
    // The handlers above as registration arguments (they call the overrides of this module).
    TktCallMethodNewEvent CallMethodHandler();
    TktGetValueEvent GetPropHandler();
    TktSetValueEvent SetPropHandler();
    // Any other member function of the module as a method handler.
    template <class M>
    TktCallMethodNewEvent MethodHandler(rtl::Variant (M::*Fn)(TktInstance, TktClassRef, const QString&,
                                                              TktMethodHelper*))
    {
        M* self = static_cast<M*>(this);
        return [self, Fn](TktInstance Instance, TktClassRef ClassType, const QString& Name,
                          TktMethodHelper* Caller) { return (self->*Fn)(Instance, ClassType, Name, Caller); };
    }

    TktScript* FScript;
};

// Whether a registry entry belongs to the binding modules: a module itself, or an item registered
// while the modules were being added. Clear keeps exactly these entries; ClearRTTI frees exactly
// these.
bool ktIsModuleEntry(const TktRegistryObject* Object);

// Ranks of the module list: modules are kept in rank order, equal ranks in the order added. The
// order decides which module's class wins when two register the same name (the earlier one).
enum TktModuleRank : int
{
    ktRankSystem = 0,    // the built-in library (always first)
    ktRankClasses = 10,  // core classes
    ktRankGraphics = 20, // graphics
    ktRankForms = 30,    // forms and controls
    ktRankReport = 40,   // report classes
    ktRankDialogs = 50,  // dialogs
    ktRankIni = 60,      // ini files
    ktRankChart = 70,    // charts
    ktRankAddIns = 100,  // add-in objects: 100 and above
};

// A module class: a name (its identity in the list), a rank and a factory.
struct TktRTTIModuleClass
{
    using Factory = std::function<std::unique_ptr<TktRTTIModule>(TktScript* AScript)>;
    QString Name;
    int Rank = ktRankAddIns;
    Factory Create;
};

// The process-wide list of module classes. Single-threaded, like the script engine.
class TktRTTIModuleList
{
public:
    // Inserts the class after every class of the same or a lower rank (a rank below ktRankSystem
    // counts as ktRankSystem, so the built-in library stays first). A name already in the list
    // (compared without regard to case) is not added again; the result tells whether it was added.
    bool Add(const QString& Name, int Rank, TktRTTIModuleClass::Factory Create);
    template <class T> bool Add(const QString& Name, int Rank)
    {
        return Add(Name, Rank, [](TktScript* AScript) -> std::unique_ptr<TktRTTIModule> {
            return std::make_unique<T>(AScript);
        });
    }
    // Takes the class out; false when it is not in the list.
    bool Remove(const QString& Name);
    int IndexOf(const QString& Name) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    const TktRTTIModuleClass& Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<TktRTTIModuleClass> FItems;
};

// The list, created on first use with the built-in library (TktSysFunctions) as its first entry.
// Binding units add their module classes from the library's start-up function (ktInitialize) and
// may remove them again.
TktRTTIModuleList& ktRTTIModules();
