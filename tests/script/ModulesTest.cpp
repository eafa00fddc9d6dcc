/*
 * Tests the process-wide registry of RTTI modules that a script instantiates in AddRTTI. Modules
 * are built in rank order, not in the order they were added, and each name is accepted once
 * regardless of case. The built-in library always stays first, and the class registration made
 * first is the one a script keeps. The test modules either record their construction in a shared
 * list or bind classes through handlers that receive the class and the upper-case member name.
 * ScopedModule and OnlyTheBuiltInLibrary change the shared registry for one test and restore it in
 * their destructors.
 */
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterModules.h"
#include "script/kt_init.h"
#include "script/kt_isysrtti.h"
#include "tests/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <memory>

using rtl::Variant;

namespace {

// The component that TFunctions binds. Step is what each Bump adds to Value, and the constructor's
// second argument sets Step.
class TModCounter : public rtl::Component
{
    RTL_DECLARE_CLASS(TModCounter)
public:
    using rtl::Component::Component;
    int Step = 1;
    int Value = 0;
};

} // namespace

// Built once in a function-local static, so every caller gets the same address; the handlers below
// recognise the class by comparing ClassType against that pointer.
const rtl::ClassInfo& TModCounter::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TModCounter>("TModCounter", &rtl::Component::staticClassInfo()).creatable().build();
    return info;
}

namespace {

// Members are registered only on this base class, so calls made through a TModDerived instance
// show which class a handler receives.
class TModBase : public rtl::Component
{
    RTL_DECLARE_CLASS(TModBase)
public:
    using rtl::Component::Component;
};

class TModDerived : public TModBase
{
    RTL_DECLARE_CLASS(TModDerived)
public:
    using TModBase::TModBase;
};

} // namespace

const rtl::ClassInfo& TModBase::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TModBase>("TModBase", &rtl::Component::staticClassInfo()).creatable().build();
    return info;
}

// Its ancestor is TModBase's class info, which links the derived class to the base's registered
// members.
const rtl::ClassInfo& TModDerived::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TModDerived>("TModDerived", &TModBase::staticClassInfo()).creatable().build();
    return info;
}

namespace {

// Shared record of module constructions in the order they happened. Tests clear it before they
// check it.
std::vector<QString>& constructed()
{
    static std::vector<QString> names;
    return names;
}

// A module that only records that it was made, for the order tests.
template <int N> class TOrderModule : public TktRTTIModule
{
public:
    // Each template argument makes a distinct module class, and N names it in the record:
    // TOrderModule<40> pushes "M40".
    explicit TOrderModule(TktScript* AScript) : TktRTTIModule(AScript)
    {
        constructed().push_back(QStringLiteral("M%1").arg(N));
    }
};

// A binding module written by the handler convention: a class with a constructor taking an owner
// and a step, a method with a var parameter, an old-style property and a global function.
class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
    {
        // AddClass takes the class info and an ancestor name and returns the item that members are
        // added to. Every member shares one method handler or the property handler pair, so the
        // overrides dispatch on class and upper-case name.
        TktClassVariable* cls = AScript->AddClass(&TModCounter::staticClassInfo(), "TComponent");
        cls->AddConstructor("constructor Create(AOwner: TComponent; AStep: Integer)", CallMethodHandler());
        cls->AddMethod("procedure Bump(var Times: Integer)", CallMethodHandler());
        cls->AddProperty("Value", "Integer", GetPropHandler(), SetPropHandler());
        AScript->AddMethod("function CounterCount: Integer", CallMethodHandler());
    }

    Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                       TktMethodHelper* Caller) override
    {
        // Any name the handler does not recognise leaves this default, so the caller gets 0.
        Variant result(0);
        if (ClassType == &TModCounter::staticClassInfo()) {
            // Instance is an object handle; objectAs turns it back into the counter.
            auto* c = rtl::ObjectHandles::objectAs<TModCounter>(Instance);
            if (MethodName == "CREATE") {
                // The instance is whole already: apply the arguments, allocate nothing.
                if (auto* owner = rtl::ObjectHandles::objectAs<rtl::Component>(Caller->GetVParam(0).toInt()))
                    owner->InsertComponent(c);
                c->Step = Caller->GetVParam(1).toInt();
                // Returning the same handle makes the constructor's result the object the script
                // read from the class, which the test checks with varEquals.
                result = Variant(Instance);
            } else if (MethodName == "BUMP") {
                c->Value += c->Step;
                // Var parameter written back through SetVParam: Times 1 comes back as 2, while
                // Value grows by Step.
                Caller->SetVParam(0, Variant(Caller->GetVParam(0).toInt() + 1));
            }
        } else if (!ClassType && MethodName == "COUNTERCOUNT") {
            // Global functions registered with AScript->AddMethod arrive with a null ClassType.
            result = Variant(99);
        }
        return result;
    }

    // Only VALUE on TModCounter is answered; every other property reads as 0.
    Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override
    {
        if (ClassType == &TModCounter::staticClassInfo() && PropName == "VALUE")
            return Variant(rtl::ObjectHandles::objectAs<TModCounter>(Instance)->Value);
        return Variant(0);
    }

    void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                 const Variant& Value) override
    {
        if (ClassType == &TModCounter::staticClassInfo() && PropName == "VALUE")
            rtl::ObjectHandles::objectAs<TModCounter>(Instance)->Value = Value.toInt();
    }
};

// Adds module classes for one test and removes them again.
struct ScopedModule
{
    QString Name;
    // EXPECT_TRUE fails the test when the name is already taken. The returned guard removes the
    // name again when it leaves scope.
    template <class T> static ScopedModule add(const QString& Name, int Rank)
    {
        EXPECT_TRUE(ktRTTIModules().Add<T>(Name, Rank));
        return ScopedModule{Name};
    }
    ~ScopedModule() { ktRTTIModules().Remove(Name); }
};

// Takes every module but the built-in library out for one test (the library's start-up adds its
// own) and puts them back afterwards.
struct OnlyTheBuiltInLibrary
{
    // The removed entries with their name, rank and factory, kept so the destructor can add them
    // back.
    std::vector<TktRTTIModuleClass> Others;
    OnlyTheBuiltInLibrary()
    {
        // Index 0 is the built-in library, so removing item 1 repeatedly until one entry remains
        // takes out every other module.
        while (ktRTTIModules().Count() > 1) {
            Others.push_back(ktRTTIModules().Items(1));
            ktRTTIModules().Remove(Others.back().Name);
        }
    }
    ~OnlyTheBuiltInLibrary()
    {
        for (const TktRTTIModuleClass& m : Others)
            ktRTTIModules().Add(m.Name, m.Rank, m.Create);
    }
};

TEST(Modules, TheBuiltInLibraryIsFirst)
{
    ASSERT_GE(ktRTTIModules().Count(), 1);
    EXPECT_EQ(ktRTTIModules().Items(0).Name, "TktSysFunctions");
    EXPECT_EQ(ktRTTIModules().Items(0).Rank, ktRankSystem);
}

// Both AddIn entries share ktRankAddIns, and the expected "M100" before "M101" shows that equal
// ranks keep the order of adding.
TEST(Modules, OrderIsByRankNotByTheOrderOfAdding)
{
    constructed().clear();
    const int before = ktRTTIModules().Count();
    {
        // Added in scrambled order, as units of a program may start.
        ScopedModule addIn = ScopedModule::add<TOrderModule<100>>("AddIn", ktRankAddIns);
        ScopedModule dialogs = ScopedModule::add<TOrderModule<50>>("Dialogs", ktRankDialogs);
        ScopedModule classes = ScopedModule::add<TOrderModule<10>>("Classes", ktRankClasses);
        ScopedModule report = ScopedModule::add<TOrderModule<40>>("Report", ktRankReport);
        ScopedModule addIn2 = ScopedModule::add<TOrderModule<101>>("AddIn2", ktRankAddIns);
        // Rejected because "Report" already exists; the name comparison ignores case.
        EXPECT_FALSE(ktRTTIModules().Add<TOrderModule<0>>("report", 5)); // once per name

        TktScript script;
        script.AddRTTI();
        const std::vector<QString> expected = {"M10", "M40", "M50", "M100", "M101"};
        EXPECT_EQ(constructed(), expected);
        // Every module lives in the registry under the empty name.
        int modules = 0;
        // Modules are counted by type among the script's items. The total of before + 5 means
        // AddRTTI made exactly one instance of each registered class.
        for (int i = 0; i < script.Count(); ++i)
            if (dynamic_cast<TktRTTIModule*>(script.Items(i))) {
                ++modules;
                EXPECT_TRUE(script.ItemNames(i).isEmpty());
            }
        EXPECT_EQ(modules, before + 5);
    }
    // The five guards have run their destructors, so a second Remove of the same name returns
    // false.
    EXPECT_EQ(ktRTTIModules().Count(), before);
    EXPECT_FALSE(ktRTTIModules().Remove("AddIn"));

    // Removed classes are no longer instantiated.
    constructed().clear();
    TktScript script;
    script.AddRTTI();
    EXPECT_TRUE(constructed().empty());
}

TEST(Modules, WithOnlyTheBuiltInLibraryAddRTTIRegistersOnlyIt)
{
    OnlyTheBuiltInLibrary only;
    ASSERT_EQ(ktRTTIModules().Count(), 1);
    TktScript script;
    script.AddRTTI();
    std::vector<TktRTTIModule*> modules;
    for (int i = 0; i < script.Count(); ++i)
        if (auto* m = dynamic_cast<TktRTTIModule*>(script.Items(i)))
            modules.push_back(m);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_NE(dynamic_cast<TktSysFunctions*>(modules[0]), nullptr);
    EXPECT_EQ(modules[0]->Script(), &script);
    // AddRTTI is checked to be idempotent: the recount below must still be 1.
    script.AddRTTI(); // a second call adds nothing
    int again = 0;
    for (int i = 0; i < script.Count(); ++i)
        again += dynamic_cast<TktRTTIModule*>(script.Items(i)) ? 1 : 0;
    EXPECT_EQ(again, 1);
}

// A rank of -5 still lands at index 1 behind the library, and its stored rank reads back as
// ktRankSystem.
TEST(Modules, NoRankGoesBeforeTheBuiltInLibrary)
{
    ScopedModule early = ScopedModule::add<TOrderModule<1>>("TooEarly", -5);
    EXPECT_EQ(ktRTTIModules().Items(0).Name, "TktSysFunctions");
    EXPECT_EQ(ktRTTIModules().IndexOf("tooearly"), 1);
    EXPECT_EQ(ktRTTIModules().Items(1).Rank, ktRankSystem);
}

// Early's AddClass must win: the class keeps TComponent as ancestor and the Early method, while
// Late's AddClass for the same class info returns null.
TEST(Modules, AnEarlierModulesClassWins)
{
    struct Early : TktRTTIModule
    {
        explicit Early(TktScript* s) : TktRTTIModule(s)
        {
            TktClassVariable* c = s->AddClass(&TModCounter::staticClassInfo(), "TComponent");
            // AddClass can return null when the class is already registered, so members are added
            // only when it succeeds.
            if (c)
                c->AddMethod("procedure Early", TktCallMethodNewEvent());
        }
    };
    struct Late : TktRTTIModule
    {
        explicit Late(TktScript* s) : TktRTTIModule(s)
        {
            EXPECT_EQ(s->AddClass(&TModCounter::staticClassInfo(), "TPersistent"), nullptr);
        }
    };
    ScopedModule late = ScopedModule::add<Late>("Late", ktRankChart);
    ScopedModule early = ScopedModule::add<Early>("Early", ktRankClasses);
    TktScript script;
    script.AddRTTI();
    TktClassVariable* cls = script.FindClass("TModCounter");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), "TComponent");
    EXPECT_NE(cls->Find("Early"), nullptr);
}

TEST(Modules, HandlersFollowTheConvention)
{
    ScopedModule mod = ScopedModule::add<TFunctions>("TestFunctions", ktRankAddIns);
    TktScript script;
    script.AddRTTI();
    TktClassVariable* cls = script.FindClass("TModCounter");
    ASSERT_NE(cls, nullptr);

    // Reading the class gives a whole object from the factory; CREATE applies the arguments.
    rtl::Component owner(nullptr);
    // Reading the class item yields a handle to a fully made object from the factory; the
    // constructor then only applies arguments to it.
    const Variant made = cls->GetValue();
    auto* ctor = dynamic_cast<TktMethodHelper*>(cls->Find("create"));
    ASSERT_NE(ctor, nullptr);
    EXPECT_EQ(ctor->Typ(), fvtConstructor);
    // The target instance and the parameters, set by index, must be in place before GetValue runs
    // the handler.
    ctor->SetParentValue(made);
    ctor->GetParam(0)->SetValue(Variant(rtl::ObjectHandles::handleOf(&owner)));
    ctor->GetParam(1)->SetValue(Variant(5));
    const Variant created = ctor->GetValue();
    EXPECT_TRUE(rtl::varEquals(created, made));
    auto* counter = rtl::ObjectHandles::objectAs<TModCounter>(created.toInt());
    ASSERT_NE(counter, nullptr);
    // Being owned by the stack component, the counter is destroyed with it at the end of the test.
    EXPECT_EQ(counter->Owner(), &owner); // the owner frees it
    EXPECT_EQ(counter->Step, 5);

    // A method with a var parameter, through SetVParam.
    auto* bump = dynamic_cast<TktMethodHelper*>(cls->Find("Bump"));
    ASSERT_NE(bump, nullptr);
    bump->SetParentValue(created);
    bump->GetParam(0)->SetValue(Variant(1));
    bump->GetValue();
    // Times goes from 1 to 2 and Value from 0 to 5, one Step.
    EXPECT_EQ(bump->GetParam(0)->GetValue().toInt(), 2);
    EXPECT_EQ(counter->Value, 5);

    // Old-style property handlers get the upper-case name.
    auto* value = dynamic_cast<TktPropertyHelper*>(cls->Find("value"));
    ASSERT_NE(value, nullptr);
    value->SetParentValue(created);
    value->SetValue(Variant(17));
    EXPECT_EQ(counter->Value, 17);
    EXPECT_EQ(value->GetValue().toInt(), 17);

    // A global function arrives with a nil class; a name the handler does not know gives 0.
    auto* count = dynamic_cast<TktMethodHelper*>(script.Find("CounterCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetValue().toInt(), 99);
    TFunctions* module = nullptr;
    for (int i = 0; i < script.Count() && !module; ++i)
        module = dynamic_cast<TFunctions*>(script.Items(i));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Script(), &script);
    // A direct call with a name the handler does not know falls through to the default 0.
    EXPECT_EQ(module->CallMethod(0, nullptr, "UNKNOWN", count).toInt(), 0);

    // The module's items go with ClearRTTI.
    script.ClearRTTI();
    EXPECT_EQ(script.FindClass("TModCounter"), nullptr);
    EXPECT_EQ(script.Count(), 0);
}

// Members registered on a base class, reached by a script through a derived instance.
class TConventionModule : public TktRTTIModule
{
public:
    explicit TConventionModule(TktScript* AScript) : TktRTTIModule(AScript)
    {
        TktClassVariable* base = AScript->AddClass(&TModBase::staticClassInfo(), "TComponent");
        base->AddMethod("function Hello(s: String; var n: Integer): String", CallMethodHandler());
        base->AddIndexProperty("Items", "Integer", "String", CallMethodHandler());
        base->AddProperty("Flag", "Boolean", GetPropHandler(), SetPropHandler());
        // Read-only property whose name GetProp does not recognise, so a script reads 0, which
        // arrives as false.
        base->AddProperty("Unknown", "Boolean", GetPropHandler());
        base->AddMethod("procedure Fail", CallMethodHandler());
        // The derived class gets no members, so every script call on D must resolve through the
        // base.
        AScript->AddClass(&TModDerived::staticClassInfo(), "TModBase"); // no members of its own
    }

    Variant CallMethod(TktInstance, TktClassRef ClassType, const QString& MethodName,
                       TktMethodHelper* Caller) override
    {
        Variant result(0);
        // Records each call as class name (or nil) and member name, so the test can check which
        // class was passed.
        Calls << QStringLiteral("%1 %2").arg(ClassType ? ClassType->Name() : QStringLiteral("nil"),
                                             MethodName);
        // Calls for any other class return 0 without acting.
        if (ClassType != &TModBase::staticClassInfo())
            return result;
        if (MethodName == "HELLO") {
            result = Variant(Caller->GetVParam(0).toString() + "!");
            Caller->SetVParam(1, Variant(Caller->GetVParam(1).toInt() * 2));
        } else if (MethodName == "ITEMS.GET") {
            result = Variant(Stored.value(Caller->GetVParam(0).toInt()));
        } else if (MethodName == "ITEMS.SET") {
            // For an index setter, parameter 0 is the index and parameter 1 is the assigned value.
            Stored[Caller->GetVParam(0).toInt()] = Caller->GetVParam(1).toString(); // value after the index
        } else if (MethodName == "FAIL") {
            // The exception reaches the script's except block, which sees it as "EConvertError:
            // ..." through ExceptionClassName and ExceptionMessage.
            throw rtl::EConvertError("'q' is not a valid integer value");
        }
        return result;
    }

    Variant GetProp(TktInstance, TktClassRef ClassType, const QString& PropName) override
    {
        Calls << QStringLiteral("%1 %2").arg(ClassType->Name(), PropName);
        // Returns 1 or 0, which the Boolean-typed item reads as true or false.
        if (PropName == "FLAG")
            return Variant(FlagValue); // an integer; the Boolean item normalises it
        return Variant(0);             // not recognised
    }

    void SetProp(TktInstance, TktClassRef, const QString& PropName, const Variant& Value) override
    {
        if (PropName == "FLAG") {
            LastSet = Value;
            FlagValue = Value.toBool() ? 1 : 0;
        }
    }

    // Static, because the script constructs the module itself; the test reads these without a
    // module pointer and resets them before running.
    static inline QStringList Calls;
    static inline QMap<int, QString> Stored;
    static inline int FlagValue = 0;
    static inline Variant LastSet;
};

TEST(Modules, AScriptReachesBaseClassMembersThroughADerivedInstance)
{
    ktInitialize();
    ScopedModule mod = ScopedModule::add<TConventionModule>("Convention", ktRankAddIns);
    TConventionModule::Calls.clear();
    TConventionModule::Stored.clear();
    TConventionModule::FlagValue = 0;
    TktScript script;
    script.AddRTTI();
    TModDerived obj(nullptr);
    // The object is exposed to the script as D, typed by its class info as TModDerived.
    script.AddObject("D", &obj);
    scripttest::compileOrFail(script, "PascalScript", R"(var s, e: String; n: Integer; b, u: Boolean;
begin
  n := 4;
  s := D.Hello('hi', n);
  D.Items[2] := 'two';
  s := s + D.Items[2];
  D.Flag := True;
  b := D.Flag;
  u := D.Unknown;
  try
    D.Fail;
  except
    e := ExceptionClassName + ': ' + ExceptionMessage;
  end;
end.
)");
    script.Execute();
    EXPECT_EQ(script.Variables("s"), Variant("hi!two"));
    // Hello doubles n from 4 to 8 and returns "hi!", to which D.Items[2] appends "two".
    EXPECT_EQ(script.Variables("n"), Variant(8)); // the var parameter came back
    EXPECT_EQ(script.Variables("b"), Variant(true));
    EXPECT_EQ(script.Variables("u"), Variant(false)); // 0 from a handler that knows nothing
    EXPECT_EQ(script.Variables("e"), Variant("EConvertError: 'q' is not a valid integer value"));
    EXPECT_EQ(TConventionModule::LastSet, Variant(true)); // the value as the script had it
    // Every call arrives with the class the member was registered on, in upper case.
    const QStringList expected = {"TModBase HELLO", "TModBase ITEMS.SET", "TModBase ITEMS.GET",
                                  "TModBase FLAG",  "TModBase UNKNOWN",   "TModBase FAIL"};
    EXPECT_EQ(TConventionModule::Calls, expected);
}

TEST(Modules, ModuleItemsAreFreedWithTheScript)
{
    // Run under the leak checker: a script freed with its modules registered leaks nothing, and a
    // module constructor that fails leaves the script's stamp as it was.
    struct Failing : TktRTTIModule
    {
        // Throws from the constructor, so AddRTTI fails partway.
        explicit Failing(TktScript* s) : TktRTTIModule(s) { throw rtl::Exception("module failed"); }
    };
    {
        auto script = std::make_unique<TktScript>();
        script->AddRTTI();
        // The built-in library alone registers more than 100 items, all freed when the unique_ptr
        // goes out of scope.
        EXPECT_GT(script->Count(), 100);
    }
    ScopedModule failing = ScopedModule::add<Failing>("Failing", ktRankAddIns);
    TktScript script;
    EXPECT_THROW(script.AddRTTI(), rtl::Exception);
    // After the failure the script records no registrar and RTTIAdded stays false, so a later
    // AddRTTI starts again.
    EXPECT_EQ(script.AddedBy(), nullptr);
    EXPECT_FALSE(script.RTTIAdded());
}

} // namespace

TEST(Modules, AFailingModuleLeavesNothingSoARetryRegistersOnce)
{
    // Static so the local struct can read it without capture. Clearing it lets the second AddRTTI
    // succeed.
    static bool fail = true;
    struct Flaky : TktRTTIModule
    {
        explicit Flaky(TktScript* s) : TktRTTIModule(s)
        {
            if (fail)
                throw rtl::Exception(QStringLiteral("module failed"));
        }
    };
    ScopedModule flaky = ScopedModule::add<Flaky>("Flaky", ktRankAddIns);
    TktScript script;
    const int empty = script.Count();
    EXPECT_THROW(script.AddRTTI(), rtl::Exception);
    // Items that the built-in library had already added were removed when the later module threw.
    EXPECT_EQ(script.Count(), empty); // the built-in library's items went again
    fail = false;
    script.AddRTTI();
    const int once = script.Count();
    TktScript fresh;
    fresh.AddRTTI();
    // The retried script ends with the same item count as a fresh one, so nothing was registered
    // twice.
    EXPECT_EQ(once, fresh.Count());
}
