/*
 * Tests the interpreter's item classes directly, with no script compiled. The areas covered are:
 * variables that convert by kind; name lookup in TktScript; procedure items; class descriptors
 * that import reflected properties; properties and methods backed by handlers; constructors;
 * component members; event bridges; and array and string helpers. The fixture registers the basic
 * type names in a TktScript. addClass wraps an rtl::ClassInfo in a TktClassVariable owned by that
 * script. bind points a member at an instance before GetValue or SetValue. Instances travel as
 * int32 handles from ObjectHandles, so a freed object shows up as EInvalidHandle rather than a
 * dangling pointer.
 */
#include "rtl/DateTime.h"
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <gtest/gtest.h>

using rtl::ObjectHandles;
using rtl::Variant;

namespace {

// The values 0, 1 and 2 pair with the names in TSampleModeInfo; writing 2 to Mode later yields
// smAuto.
enum TSampleMode
{
    smOff,
    smOn,
    smAuto
};

const rtl::EnumInfo& TSampleModeInfo()
{
    // A function-local static: it is built on the first call and then shared with the class
    // registration below.
    static const rtl::EnumInfo info("TSampleMode", {"smOff", "smOn", "smAuto"});
    return info;
}

// A reflected host class that scripts may hold (a HandleTarget, so its handle dies with it).
class TItemSample : public rtl::Component
{
    RTL_DECLARE_CLASS(TItemSample)
public:
    explicit TItemSample(rtl::Component* AOwner) : rtl::Component(AOwner), Created(77) {}

    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    TSampleMode Mode() const { return FMode; }
    void SetMode(TSampleMode v) { FMode = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    QChar Letter() const { return FLetter; }
    void SetLetter(QChar v) { FLetter = v; }
    rtl::Component* Link() const { return FLink; }
    void SetLink(rtl::Component* v) { FLink = v; }
    // Fixed has no setter and is registered with nullptr, which makes writing it raise the
    // reflection layer's error.
    int Fixed() const { return 5; }
    Variant Data() const { return FData; }
    void SetData(const Variant& v) { FData = v; }
    const std::function<void(rtl::Persistent*)>& OnFirst() const { return FOnFirst; }
    void SetOnFirst(const std::function<void(rtl::Persistent*)>& v) { FOnFirst = v; }

    int Created = 0; // set by the constructor: proves the object was made whole
    int FWidth = 0;
    bool FVisible = false;
    TSampleMode FMode = smOff;
    double FRatio = 0;
    QString FCaption;
    QChar FLetter;
    rtl::Component* FLink = nullptr;
    Variant FData;
    std::function<void(rtl::Persistent*)> FOnFirst;
};

// Not creatable: reading its descriptor without a cast argument must fail cleanly.
class TAbstractSample : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TAbstractSample)
};

} // namespace

const rtl::ClassInfo& TItemSample::staticClassInfo()
{
    // Built once. The parent is Component, so the inherited Name and Tag appear among the imported
    // members. OnFirst is registered as an event rather than a property. creatable() lets reading
    // the class descriptor make instances.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TItemSample>("TItemSample", &rtl::Component::staticClassInfo())
            .integer("Width", &TItemSample::Width, &TItemSample::SetWidth)
            .boolean("Visible", &TItemSample::Visible, &TItemSample::SetVisible)
            .enumeration("Mode", &TItemSample::Mode, &TItemSample::SetMode, TSampleModeInfo())
            .float64("Ratio", &TItemSample::Ratio, &TItemSample::SetRatio)
            .string("Caption", &TItemSample::Caption, &TItemSample::SetCaption)
            .character("Letter", &TItemSample::Letter, &TItemSample::SetLetter)
            .objectRef("Link", &TItemSample::Link, &TItemSample::SetLink, rtl::Component::staticClassInfo())
            .integer("Fixed", &TItemSample::Fixed, nullptr)
            .variant("Data", &TItemSample::Data, &TItemSample::SetData)
            .event("OnFirst", &TItemSample::OnFirst, &TItemSample::SetOnFirst, "TNotifyEvent")
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TAbstractSample::staticClassInfo()
{
    // No properties and no creatable() call, so reading this descriptor without a cast argument
    // throws.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TAbstractSample>("TAbstractSample", &rtl::Persistent::staticClassInfo()).build();
    return info;
}

namespace {

class Items : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Later tests rely on these names: FullTypeNames, Find("Integer") through a parent script,
        // and the lookup of "Integer" when checking stamps.
        const std::pair<const char*, TktVarType> types[] = {
            {"Integer", fvtInt},     {"Int64", fvtInt64},
            {"Boolean", fvtBool},    {"Extended", fvtFloat},
            {"String", fvtString},   {"Variant", fvtVariant},
            {"Char", fvtChar},       {"Constructor", fvtConstructor},
            {"TComponent", fvtClass}};
        for (const auto& [name, typ] : types)
            script.Add(name, std::make_unique<TktTypeVariable>(name, typ, QString()));
    }

    TktClassVariable* addClass(rtl::ClassInfo const* cls, const QString& ancestor)
    {
        // SetProgram connects the descriptor to the script before ownership moves. The raw pointer
        // stays valid for as long as the script lives.
        auto c = std::make_unique<TktClassVariable>(cls, ancestor);
        c->SetProgram(&script);
        TktClassVariable* raw = c.get();
        script.Add(cls->Name(), std::move(c));
        return raw;
    }

    // Points a member at an instance, as the designator does before using it.
    static void bind(TktCustomHelper* m, TktInstance instance, TktScript* program = nullptr)
    {
        // The parent value carries the instance handle as a Variant. program is only needed where
        // the member resolves names, as events do.
        m->SetParentValue(Variant(instance));
        m->SetProgram(program);
    }

    TktScript script;
};

} // namespace

// ---- Variables ----

TEST_F(Items, VariablesConvertByTheirKind)
{
    TktVariable i("i", fvtInt, "Integer");
    // The string "12" converts to 12. "abc" throws EVariantError, and the next line shows the old
    // 12 survives.
    i.SetValue(Variant("12"));
    EXPECT_EQ(i.GetValue(), Variant(12));
    EXPECT_THROW(i.SetValue(Variant("abc")), rtl::EVariantError);
    EXPECT_EQ(i.GetValue(), Variant(12)); // a failed conversion loses nothing

    TktVariable f("f", fvtFloat, "Extended");
    // A Float variable keeps a date Variant as a date rather than reducing it to a double, while
    // the integer 3 becomes 3.0.
    const Variant date = Variant::fromDate(45000.5);
    f.SetValue(date);
    EXPECT_EQ(f.GetValue(), date);
    EXPECT_TRUE(f.GetValue().isDate());
    f.SetValue(Variant(3));
    EXPECT_EQ(f.GetValue(), Variant(3.0));

    TktVariable b("b", fvtBool, "Boolean"), s("s", fvtString, "String"), l("l", fvtInt64, "Int64"),
        v("v", fvtVariant, "Variant"), c("c", fvtChar, "Char");
    // 1 becomes true, 7 becomes "7", and 5 becomes an int64. A Char variable keeps 65 as an
    // integer without converting it.
    b.SetValue(Variant(1));
    EXPECT_EQ(b.GetValue(), Variant(true));
    s.SetValue(Variant(7));
    EXPECT_EQ(s.GetValue(), Variant("7"));
    l.SetValue(Variant(5));
    EXPECT_EQ(l.GetValue(), Variant(int64_t(5)));
    v.SetValue(Variant("x"));
    EXPECT_EQ(v.GetValue(), Variant("x"));
    c.SetValue(Variant(65)); // characters are stored as they come
    EXPECT_EQ(c.GetValue(), Variant(65));

    TktVariable unset("u", fvtInt, "Integer");
    EXPECT_TRUE(unset.GetValue().isNull()); // values start as Null, not Empty

    TktVariable ro("ro", fvtInt, "Integer");
    ro.SetValue(Variant(1));
    ro.SetIsReadOnly(true);
    // Writing to a read-only variable is ignored without throwing.
    ro.SetValue(Variant(2));
    EXPECT_EQ(ro.GetValue(), Variant(1));
}

TEST_F(Items, ReadHookNullLeavesStoredValue)
{
    TktVariable v("Total", fvtInt, "Integer");
    v.SetValue(Variant(10));
    Variant answer;
    QString seenName;
    // The hook receives the name, the type and the stored value. A Null result (the
    // default-constructed answer) keeps the stored 10, while any other result replaces it, even 0.
    v.SetOnGetVarValue([&](const QString& name, TktVarType typ, const Variant& old) {
        seenName = name;
        EXPECT_EQ(typ, fvtInt);
        EXPECT_EQ(old, Variant(10));
        return answer;
    });
    EXPECT_EQ(v.GetValue(), Variant(10));
    EXPECT_EQ(seenName, "Total");
    answer = Variant(0);
    EXPECT_EQ(v.GetValue(), Variant(0));

    TktStringVariable sv("Name", fvtString, "String");
    sv.SetValue(Variant(12));
    // Str gives the stored value as text. The hook's "12!" shows it can build on the stored value
    // it receives.
    EXPECT_EQ(sv.Str(), "12");
    sv.SetOnGetVarValue(
        [](const QString&, TktVarType, const Variant& old) { return Variant(old.toString() + "!"); });
    EXPECT_EQ(sv.GetValue(), Variant("12!"));
}

TEST_F(Items, FullTypeNames)
{
    // Basic kinds get fixed names, class and enum use the variable's own type name, and
    // fvtConstructor reads as Variant.
    const std::pair<TktVarType, const char*> table[] = {
        {fvtInt, "Integer"}, {fvtInt64, "Int64"},     {fvtBool, "Boolean"},       {fvtFloat, "Extended"},
        {fvtChar, "Char"},   {fvtString, "String"},   {fvtClass, "TMyType"},      {fvtEnum, "TMyType"},
        {fvtArray, "Array"}, {fvtVariant, "Variant"}, {fvtConstructor, "Variant"}};
    for (const auto& [typ, name] : table)
        EXPECT_EQ(TktCustomVariable("x", typ, "TMyType").GetFullTypeName(), QString(name)) << typ;
}

// ---- Registry ----

TEST_F(Items, RegistryLookupIgnoresCaseAndFindsTheLastAdded)
{
    // Add takes ownership; the raw pointer is kept only for comparison.
    auto* first = new TktVariable("Count", fvtInt, "Integer");
    script.Add("Count", std::unique_ptr<TktRegistryObject>(first));
    EXPECT_EQ(script.FindLocal("COUNT"), first);
    auto* second = new TktVariable("COUNT", fvtString, "String");
    script.Add("COUNT", std::unique_ptr<TktRegistryObject>(second));
    // Lookup ignores case, and the later entry shadows the earlier one with the same name rather
    // than replacing it.
    EXPECT_EQ(script.FindLocal("count"), second);
    EXPECT_EQ(script.Find("Count"), second);
    EXPECT_EQ(script.FindLocal("Missing"), nullptr);

    // Entries that are not items are never returned.
    struct Module : TktRegistryObject
    {
    };
    // A non-item object under the empty name still leaves FindLocal("") returning nullptr.
    script.Add("", std::make_unique<Module>());
    EXPECT_EQ(script.FindLocal(""), nullptr);

    // Remove hands ownership back; the older entry is visible again.
    std::unique_ptr<TktRegistryObject> removed = script.Remove(second);
    EXPECT_EQ(removed.get(), second);
    // The first entry was never replaced, so removing the shadowing one exposes it again.
    EXPECT_EQ(script.FindLocal("count"), first);
}

TEST_F(Items, RegistryParentsAndStamps)
{
    TktScript local;
    // Find walks up to the parent while FindLocal does not. FindClass returns only class
    // descriptors, so the variable Shared is not returned.
    local.SetParent(&script);
    script.Add("Shared", std::make_unique<TktVariable>("Shared", fvtInt, "Integer"));
    EXPECT_NE(local.Find("shared"), nullptr);
    EXPECT_EQ(local.FindLocal("shared"), nullptr);
    EXPECT_EQ(local.FindClass("Shared"), nullptr);

    // The stamp applies only to items added while it is set. It is cleared afterwards so later
    // additions in the test stay unstamped.
    script.SetAddedBy(ktAddedByModules);
    TktCustomVariable* stamped = script.Find("Integer");
    EXPECT_EQ(stamped->AddedBy(), nullptr); // stamps are taken when an item is added
    auto* v = new TktVariable("Mod", fvtInt, "Integer");
    script.Add("Mod", std::unique_ptr<TktRegistryObject>(v));
    EXPECT_EQ(v->AddedBy(), ktAddedByModules);
    script.SetAddedBy(nullptr);

    // A parent chain that loops ends instead of hanging.
    TktScript a, b;
    a.SetParent(&b);
    b.SetParent(&a);
    // The two scripts are each other's parent, so a lookup would circle without the guard this
    // line checks.
    EXPECT_EQ(a.Find("nothing"), nullptr);
}

// ---- Procedures ----

TEST_F(Items, ProcedureHasLocalScriptResultAndParameters)
{
    // The local script made for the procedure copies this flag, as the check on
    // local->UseClassLateBinding shows.
    script.SetUseClassLateBinding(true);
    // The last argument true makes a function. Its local script then holds a Result item of the
    // function's type, exposed as RefItem. A procedure (false) has no RefItem.
    auto proc = std::make_unique<TktProcVariable>("Twice", fvtInt, "Integer", &script, true);
    EXPECT_TRUE(proc->IsReadOnly());
    EXPECT_TRUE(proc->IsFunc());
    TktScript* local = proc->Program();
    EXPECT_EQ(local->Parent(), &script);
    EXPECT_TRUE(local->UseClassLateBinding());
    ASSERT_NE(proc->RefItem(), nullptr);
    EXPECT_EQ(local->FindLocal("result"), proc->RefItem());
    EXPECT_EQ(proc->RefItem()->Typ(), fvtInt);

    // The compiler adds each parameter to the list (owned) and to the local script (unowned).
    TktParamItem* p = proc->AddParam(std::make_unique<TktParamItem>("n", fvtInt, "Integer", false, false));
    local->AddUnowned("n", p);
    EXPECT_EQ(local->FindLocal("N"), p);
    EXPECT_NE(local->Find("Integer"), nullptr); // through the parent

    EXPECT_EQ(proc->GetValue(), Variant(0)); // an empty body: the Result of an Integer function

    // A plain procedure created with false has no Result item.
    TktProcVariable plain("P", fvtClass, "", &script, false);
    EXPECT_EQ(plain.RefItem(), nullptr);
    // Destroying frees the local script before the parameters it points to (checked by ASan).
    proc.reset();
}

// ---- Host properties ----

TEST_F(Items, PublishedPropertiesAreImportedSortedWithTheirKinds)
{
    TktClassVariable* cls = addClass(&TItemSample::staticClassInfo(), "TComponent");
    // Members come sorted by name, mixing the nine own properties with the inherited Name and Tag,
    // which makes 11. Link takes the referenced class name, Mode the enum's name, and Visible
    // "Boolean". The other basic kinds leave the type name empty.
    const std::tuple<const char*, TktVarType, const char*> expected[] = {{"Caption", fvtString, ""},
                                                                         {"Data", fvtVariant, ""},
                                                                         {"Fixed", fvtInt, ""},
                                                                         {"Letter", fvtChar, ""},
                                                                         {"Link", fvtClass, "TComponent"},
                                                                         {"Mode", fvtEnum, "TSampleMode"},
                                                                         {"Name", fvtString, ""},
                                                                         {"Ratio", fvtFloat, ""},
                                                                         {"Tag", fvtInt, ""},
                                                                         {"Visible", fvtBool, "Boolean"},
                                                                         {"Width", fvtInt, ""}};
    ASSERT_EQ(cls->MembersCount(), 11); // the event OnFirst is not a property member
    for (int i = 0; i < 11; ++i) {
        const auto& [name, typ, typeName] = expected[i];
        EXPECT_EQ(cls->Members(i)->Name(), QString(name));
        EXPECT_EQ(cls->Members(i)->Typ(), typ) << name;
        EXPECT_EQ(cls->Members(i)->TypeName(), QString(typeName)) << name;
    }
    // Find ignores case; after sorting, Width is the last member at index 10.
    EXPECT_EQ(cls->Find("WIDTH"), cls->Members(10));
    // Count counts parameters, not members; the descriptor has one, the optional cast.
    EXPECT_EQ(cls->Count(), 1); // the cast parameter
    EXPECT_TRUE(cls->GetParam(0)->IsOptional());
}

TEST_F(Items, PublishedPropertiesReadAndWriteThroughReflection)
{
    TktClassVariable* cls = addClass(&TItemSample::staticClassInfo(), "TComponent");
    TItemSample obj(nullptr), other(nullptr);
    // The object is handed over as a HandleTarget, so its handle belongs to the family that
    // reflected instances use.
    const TktInstance h = ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(&obj));

    // One member object serves every instance, so each access binds it again before use.
    auto set = [&](const char* name, const Variant& v) {
        TktCustomHelper* m = cls->Find(name);
        bind(m, h);
        m->SetValue(v);
    };
    auto get = [&](const char* name) {
        TktCustomHelper* m = cls->Find(name);
        bind(m, h);
        return m->GetValue();
    };

    set("Width", Variant("40"));
    // The string "40" converts to the integer property.
    EXPECT_EQ(obj.FWidth, 40);
    EXPECT_EQ(get("Width"), Variant(40));
    set("Visible", Variant(true));
    EXPECT_TRUE(obj.FVisible);
    EXPECT_EQ(get("Visible"), Variant(true));
    set("Visible", Variant(5)); // only the value True gives 1
    EXPECT_FALSE(obj.FVisible);
    set("Mode", Variant(2));
    // Writing 2 selects the third enum value, smAuto, and reading gives back the ordinal.
    EXPECT_EQ(obj.FMode, smAuto);
    EXPECT_EQ(get("Mode"), Variant(2));
    set("Ratio", Variant(2));
    EXPECT_EQ(get("Ratio"), Variant(2.0));
    set("Caption", Variant(12));
    EXPECT_EQ(get("Caption"), Variant("12"));
    set("Data", Variant::fromDate(2.5));
    EXPECT_EQ(obj.FData, Variant::fromDate(2.5)); // variants as they are
    EXPECT_EQ(get("Data"), Variant::fromDate(2.5));
    set("Letter", Variant("xyz"));
    // A character property takes only the first character of "xyz".
    EXPECT_EQ(obj.FLetter, QChar(u'x'));
    EXPECT_EQ(get("Letter"), Variant("x"));

    const TktInstance ho = ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(&other));
    set("Link", Variant(ho));
    // A handle written to an object reference is resolved to the pointer. 0 gives nullptr, and an
    // unknown handle throws EInvalidHandle.
    EXPECT_EQ(obj.FLink, &other);
    EXPECT_EQ(get("Link"), Variant(ho));
    set("Link", Variant(0));
    EXPECT_EQ(obj.FLink, nullptr);
    EXPECT_THROW(set("Link", Variant(0x7ffffff0)), rtl::EInvalidHandle);

    EXPECT_THROW(set("Fixed", Variant(1)), rtl::EPropertyError); // the layer's read-only error
    EXPECT_THROW(set("Width", Variant("wide")), rtl::EVariantError);
    // The failed "wide" conversion leaves the earlier 40 in place.
    EXPECT_EQ(obj.FWidth, 40);

    // A nil instance reads Null (False for a Boolean) and ignores writes.
    TktCustomHelper* width = cls->Find("Width");
    width->SetParentValue(Variant());
    EXPECT_TRUE(width->GetValue().isNull());
    // Reaching the end of the test shows that the write to a nil instance raised nothing.
    width->SetValue(Variant(1));
}

TEST_F(Items, HandlerPropertiesNormaliseBooleans)
{
    TktClassVariable* cls = addClass(&TAbstractSample::staticClassInfo(), "");
    Variant answer = Variant(0);
    QString seen;
    // A property with only a getter is read-only, and the handler receives the name uppercased.
    // For Boolean the result is normalised: 0 and False read False, while 5 and even a
    // default-constructed Variant read True.
    TktPropertyHelper* flag =
        cls->AddProperty("Active", "Boolean", [&](TktInstance, TktClassRef cref, const QString& name) {
            EXPECT_EQ(cref, &TAbstractSample::staticClassInfo());
            seen = name;
            return answer;
        });
    EXPECT_TRUE(flag->IsReadOnly());
    EXPECT_EQ(flag->Typ(), fvtBool);
    EXPECT_EQ(flag->GetValue(), Variant(false));
    EXPECT_EQ(seen, "ACTIVE");
    answer = Variant(5);
    EXPECT_EQ(flag->GetValue(), Variant(true));
    answer = Variant(false);
    EXPECT_EQ(flag->GetValue(), Variant(false));
    answer = Variant();
    EXPECT_EQ(flag->GetValue(), Variant(true));
    flag->SetValue(Variant(true)); // read-only: silently ignored

    Variant stored;
    // With AddPropertyEx the setter receives the instance from the parent value (9), the
    // uppercased name, and the helper itself, whose Name keeps its declared case.
    TktPropertyHelper* size = cls->AddPropertyEx(
        "Size", "Integer",
        [&](TktInstance, TktClassRef, const QString&, TktPropertyHelper*) { return stored; },
        [&](TktInstance instance, TktClassRef, const QString& name, const Variant& v,
            TktPropertyHelper* caller) {
            EXPECT_EQ(instance, 9);
            EXPECT_EQ(name, "SIZE");
            EXPECT_EQ(caller->Name(), "Size");
            stored = v;
        });
    size->SetParentValue(Variant(9));
    size->SetValue(Variant(3));
    EXPECT_EQ(size->GetValue(), Variant(3));
}

// ---- Host methods ----

TEST_F(Items, OldStyleMethodsGetAnArgumentArrayAndWriteVarArgumentsBack)
{
    TktClassVariable* cls = addClass(&TAbstractSample::staticClassInfo(), "");
    Variant seenArgs;
    // The parameters are parsed from the syntax text. The handler gets them as one Variant array
    // in declaration order. A value it writes at a var parameter's slot is copied back into that
    // parameter, so Head becomes "ab" while s stays "abcdef". The unbound instance arrives as 0,
    // and the handler's return value becomes GetValue's result.
    TktMethodHelper* m =
        cls->AddMethod("procedure Split(s: String; var Head: String; n: Integer = 1)",
                       [&](TktInstance instance, TktClassRef, const QString& name, Variant& args) {
                           EXPECT_EQ(instance, 0);
                           EXPECT_EQ(name, "SPLIT");
                           seenArgs = args;
                           args.arrayPut(1, Variant(args.arrayGet(0).toString().left(2)));
                           return Variant(1);
                       });
    EXPECT_TRUE(m->IsReadOnly());
    EXPECT_EQ(m->Syntax(), "procedure Split(s: String; var Head: String; n: Integer = 1)");
    m->GetParam(0)->SetValue(Variant("abcdef"));
    m->GetParam(2)->SetValue(Variant(1));
    EXPECT_EQ(m->GetValue(), Variant(1));
    EXPECT_EQ(seenArgs, Variant::arrayOf({Variant("abcdef"), Variant(), Variant(1)}));
    EXPECT_EQ(m->GetParam(1)->GetValue(), Variant("ab"));
    EXPECT_EQ(m->GetParam(0)->GetValue(), Variant("abcdef")); // not a var parameter

    int calls = 0;
    // With no parameters the handler receives Null instead of an empty array.
    TktMethodHelper* none = cls->AddMethod("function Ping: Integer",
                                           [&](TktInstance, TktClassRef, const QString&, Variant& args) {
                                               ++calls;
                                               EXPECT_TRUE(args.isNull()); // no parameters, no array
                                               return Variant(7);
                                           });
    EXPECT_EQ(none->GetValue(), Variant(7));
    EXPECT_EQ(calls, 1);

    // Without a handler an Integer function reads 0.
    TktMethodHelper* unhandled = cls->AddMethod("function Nothing: Integer", TktCallMethodEvent());
    EXPECT_EQ(unhandled->GetValue(), Variant(0));
}

TEST_F(Items, IndexedPropertiesCallGetAndSet)
{
    TktClassVariable* cls = addClass(&TAbstractSample::staticClassInfo(), "");
    QStringList calls;
    Variant assigned;
    TktMethodHelper* values =
        cls->AddDefaultProperty("Values", "String", "string",
                                [&](TktInstance, TktClassRef, const QString& name, TktMethodHelper* caller) {
                                    calls << name + "(" + caller->GetVParam(0).toString() + ")";
                                    if (name.endsWith(".SET"))
                                        assigned = caller->GetVParam(1);
                                    return Variant("v");
                                });
    EXPECT_EQ(cls->DefProperty(), values);
    EXPECT_TRUE(values->IndexMethod());
    ASSERT_EQ(values->Count(), 1);
    EXPECT_EQ(values->GetParam(0)->Name(), "p0");
    EXPECT_EQ(values->GetParam(0)->Typ(), fvtString);
    EXPECT_EQ(values->Typ(), fvtString);

    values->GetParam(0)->SetValue(Variant("key"));
    EXPECT_EQ(values->GetValue(), Variant("v"));
    values->SetValue(Variant(42));
    EXPECT_EQ(calls, QStringList({"VALUES.GET(key)", "VALUES.SET(key)"}));
    EXPECT_EQ(assigned, Variant(42));
    EXPECT_TRUE(values->GetVParam(1).isNull()); // reset after the call

    Variant oldArgs;
    TktMethodHelper* cells = cls->AddIndexProperty(
        "Cells", "Integer, Integer", "Variant",
        [&](TktInstance, TktClassRef, const QString& name, Variant& args) {
            if (name == "CELLS.SET")
                oldArgs = args;
            return Variant();
        },
        true);
    EXPECT_TRUE(cells->IsReadOnly()); // tested by the compiler, not by SetValue
    cells->GetParam(0)->SetValue(Variant(1));
    cells->GetParam(1)->SetValue(Variant(2));
    cells->SetValue(Variant("x"));
    EXPECT_EQ(oldArgs, Variant::arrayOf({Variant(1), Variant(2), Variant("x")}));

    // Plain methods ignore writes.
    TktMethodHelper* plain = cls->AddMethod("function Get: Integer", TktCallMethodEvent());
    plain->SetValue(Variant(1));
}

// ---- Class descriptors ----

TEST_F(Items, MembersAreFoundThroughAncestors)
{
    addClass(&rtl::Component::staticClassInfo(), "");
    TktClassVariable* base = script.FindClass("TComponent");
    ASSERT_NE(base, nullptr);
    // Free is added to the TComponent descriptor, and the TItemSample descriptor reaches it
    // through the ancestor named in addClass.
    TktMethodHelper* free = base->AddMethod("procedure Free", TktCallMethodEvent());
    TktClassVariable* cls = addClass(&TItemSample::staticClassInfo(), "TComponent");
    EXPECT_EQ(cls->Find("free"), free);
    EXPECT_EQ(cls->Find("Width"), cls->Members(10));
    EXPECT_EQ(cls->Find("Nope"), nullptr);

    // A descriptor whose ancestor is itself does not loop.
    TktClassVariable* selfish = addClass(&TAbstractSample::staticClassInfo(), "TAbstractSample");
    EXPECT_EQ(selfish->Find("Nope"), nullptr);
}

TEST_F(Items, ReadingAClassMakesWholeInstancesAndTheConstructorAppliesArguments)
{
    TktClassVariable* cls = addClass(&TItemSample::staticClassInfo(), "TComponent");
    TItemSample owner(nullptr);
    const TktInstance hOwner = ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(&owner));

    // The constructor handler receives the instance made by the factory and applies its arguments.
    TktMethodHelper* create = cls->AddConstructor(
        "constructor Create(AOwner: TComponent)",
        [](TktInstance instance, TktClassRef cref, const QString& name, TktMethodHelper* caller) {
            EXPECT_EQ(name, "CREATE");
            EXPECT_EQ(cref, &TItemSample::staticClassInfo());
            auto* obj = ObjectHandles::objectAs<TItemSample>(instance);
            if (auto* newOwner = dynamic_cast<rtl::Component*>(ktPersistentOf(caller->GetVParam(0).toInt())))
                newOwner->InsertComponent(obj);
            return Variant(instance);
        });
    EXPECT_EQ(create->Name(), "Create");
    EXPECT_EQ(create->Typ(), fvtConstructor);
    EXPECT_EQ(create->GetParam(0)->TypeName(), "TComponent");

    const Variant first = cls->GetValue();
    const Variant second = cls->GetValue();
    ASSERT_TRUE(first.isInt32());
    EXPECT_NE(first, second);
    auto* obj = ObjectHandles::objectAs<TItemSample>(first.toInt());
    EXPECT_EQ(obj->Created, 77); // the object's own constructor has run
    create->SetParentValue(first);
    create->GetParam(0)->SetValue(Variant(hOwner));
    EXPECT_EQ(create->GetValue(), first);
    EXPECT_EQ(obj->Owner(), &owner); // freed with its owner

    // This instance got no owner, so the test deletes it; its handle is dead afterwards.
    delete ObjectHandles::objectAs<TItemSample>(second.toInt());
    EXPECT_THROW(ObjectHandles::objectAs<TItemSample>(second.toInt()), rtl::EInvalidHandle);

    // A cast argument is the value once; the next read makes a new instance again.
    cls->GetParam(0)->SetValue(Variant(hOwner));
    EXPECT_EQ(cls->GetValue(), Variant(hOwner));
    const Variant third = cls->GetValue();
    EXPECT_NE(third, Variant(hOwner));
    delete ObjectHandles::objectAs<TItemSample>(third.toInt());

    TktClassVariable* abstract = addClass(&TAbstractSample::staticClassInfo(), "");
    // TAbstractSample is not creatable, so reading it without a cast argument throws.
    EXPECT_THROW(abstract->GetValue(), rtl::Exception);
}

TEST_F(Items, ComponentMembersKeepHandlesNotAddresses)
{
    TktClassVariable* cls = addClass(&TItemSample::staticClassInfo(), "TComponent");
    auto* child = new TItemSample(nullptr);
    child->SetName("Child1");
    // The member takes the component's Name and class name and returns a handle, so after the
    // delete its value no longer resolves.
    TktComponentHelper* m = cls->AddComponent(child);
    EXPECT_EQ(m->Name(), "Child1");
    EXPECT_EQ(m->TypeName(), "TItemSample");
    EXPECT_EQ(m->Typ(), fvtClass);
    const Variant h = m->GetValue();
    EXPECT_EQ(ObjectHandles::objectAs<TItemSample>(h.toInt()), child);
    delete child;
    EXPECT_THROW(ObjectHandles::objectAs<TItemSample>(m->GetValue().toInt()), rtl::EInvalidHandle);
}

// ---- Events ----

namespace {
class TSampleBridge : public TktCustomEvent
{
public:
    using TktCustomEvent::TktCustomEvent;
    std::any GetMethod() override
    {
        // Fired counts calls. It is shared so the test can still read it after the script frees
        // the bridge.
        return Guard<rtl::Persistent*>([this](rtl::Persistent*) { ++*Fired; });
    }
    std::shared_ptr<int> Fired = std::make_shared<int>(0);
};
} // namespace

TEST_F(Items, EventsConnectProceduresThroughBridgesOwnedByTheScript)
{
    TktClassVariable* cls = addClass(&TItemSample::staticClassInfo(), "TComponent");
    // For each assignment the factory builds a bridge from the instance and the handler procedure.
    // The event member itself is a string property that reads "" here.
    TktEventHelper* ev = cls->AddEvent("OnFirst", [](TktInstance obj, TktProcVariable* handler) {
        return std::make_unique<TSampleBridge>(obj, handler);
    });
    EXPECT_EQ(ev->Typ(), fvtString);
    EXPECT_EQ(ev->GetValue(), Variant(""));
    auto* proc = new TktProcVariable("ButtonClick", fvtClass, "", &script, false);
    script.Add("ButtonClick", std::unique_ptr<TktRegistryObject>(proc));
    script.Add("NotAProc", std::make_unique<TktVariable>("NotAProc", fvtInt, "Integer"));

    TItemSample obj(nullptr);
    bind(ev, ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(&obj)), &script);
    const int before = script.Count();
    // Assigning the procedure's name looks it up through the bound script, installs the bridge's
    // callable into FOnFirst and adds the bridge to the script.
    ev->SetValue(Variant("ButtonClick"));
    ASSERT_TRUE(static_cast<bool>(obj.FOnFirst));
    EXPECT_EQ(script.Count(), before + 1); // the bridge, under the empty name
    auto* bridge = dynamic_cast<TSampleBridge*>(script.Items(0));
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->Handler(), proc);
    std::shared_ptr<int> fired = bridge->Fired;
    obj.FOnFirst(&obj);
    EXPECT_EQ(*fired, 1);

    ev->SetValue(Variant(0)); // "0" disconnects
    EXPECT_FALSE(static_cast<bool>(obj.FOnFirst));

    // Assigned from a procedure's local script, the bridge still goes to the script holding the
    // procedure. A handler kept by the host after its bridge is freed does nothing.
    TktProcVariable* inner = new TktProcVariable("Inner", fvtClass, "", &script, false);
    script.Add("Inner", std::unique_ptr<TktRegistryObject>(inner));
    bind(ev, ObjectHandles::handleOf(&obj), inner->Program());
    ev->SetValue(Variant("ButtonClick"));
    EXPECT_EQ(inner->Program()->Count(), 0);
    auto* second = dynamic_cast<TSampleBridge*>(script.Items(0)); // the newest of the equal names
    ASSERT_NE(second, nullptr);
    fired = second->Fired;
    std::function<void(rtl::Persistent*)> kept = obj.FOnFirst;
    script.Remove(second); // frees the bridge (the script's Clear does this)
    kept(&obj);
    // The kept callable was still called, but the counter did not move.
    EXPECT_EQ(*fired, 0);

    try {
        // A name that resolves to something other than a procedure gives this message; an unknown
        // name also throws.
        ev->SetValue(Variant("NotAProc"));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), "Event handler must be a procedure");
    }
    EXPECT_THROW(ev->SetValue(Variant("Missing")), rtl::Exception);
}

// ---- Array and string helpers ----

TEST_F(Items, ArrayHelperReadsAndWritesElementsInPlace)
{
    TktVariable arr("a", fvtArray, "Array");
    arr.SetValue(Variant::createArray({rtl::VarArrayBound{1, 3}, rtl::VarArrayBound{0, 1}}));
    // Built with -1, the helper reports one required index yet accepts a second, here addressing
    // element [3, 1] of bounds 1..3 by 0..1. Index 4 is past the first bound and throws.
    TktArrayHelper helper("__ArrayHelper", -1, fvtVariant, "");
    EXPECT_EQ(helper.GetNumberOfRequiredParams(), 1);
    helper.SetParentRef(&arr);
    helper.GetParam(0)->SetValue(Variant(3));
    helper.GetParam(1)->SetValue(Variant(1));
    helper.SetValue(Variant("x"));
    EXPECT_EQ(arr.GetValue().arrayGet(std::array<int, 2>{3, 1}), Variant("x"));
    EXPECT_EQ(helper.GetValue(), Variant("x"));
    helper.GetParam(0)->SetValue(Variant(4));
    EXPECT_THROW(helper.GetValue(), rtl::EVariantBadIndexError);

    TktArrayHelper one("a", 1, fvtInt, "");
    TktVariable two("b", fvtArray, "Array");
    two.SetValue(Variant::createArray({rtl::VarArrayBound{0, 1}, rtl::VarArrayBound{0, 1}}));
    one.SetParentRef(&two);
    one.GetParam(0)->SetValue(Variant(0));
    EXPECT_THROW(one.GetValue(), rtl::EVariantBadIndexError); // more dimensions than indexes

    TktVariable scalar("n", fvtVariant, "Variant");
    scalar.SetValue(Variant(5));
    one.SetParentRef(&scalar);
    // On a non-array parent, reading gives Null instead of throwing.
    EXPECT_TRUE(one.GetValue().isNull());
}

TEST_F(Items, StringHelperReplacesOneCharacter)
{
    TktVariable s("s", fvtString, "String");
    s.SetValue(Variant("abc"));
    TktStringHelper helper;
    EXPECT_EQ(helper.Name(), "__StringHelper");
    EXPECT_EQ(helper.Typ(), fvtChar);
    helper.SetParentRef(&s);
    // Both the parent reference and the parent value are set, as a designator would set them
    // before indexing.
    helper.SetParentValue(s.GetValue());
    helper.GetParam(0)->SetValue(Variant(2));
    // Indexes start at 1, so 2 reads "b". Writing "XY" uses only its first character, giving
    // "aXc". For "abc", 0 and 4 are out of range both ways, and an empty string throws
    // EConvertError without changing s.
    EXPECT_EQ(helper.GetValue(), Variant("b"));
    helper.SetValue(Variant("XY"));
    EXPECT_EQ(s.GetValue(), Variant("aXc"));
    for (int bad : {0, 4}) {
        helper.GetParam(0)->SetValue(Variant(bad));
        EXPECT_THROW(helper.GetValue(), rtl::Exception);
        EXPECT_THROW(helper.SetValue(Variant("q")), rtl::Exception);
    }
    helper.GetParam(0)->SetValue(Variant(1));
    EXPECT_THROW(helper.SetValue(Variant("")), rtl::EConvertError);
    EXPECT_EQ(s.GetValue(), Variant("aXc"));
}
