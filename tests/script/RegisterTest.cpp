/*
 * Tests how host code registers names with a TktScript: classes, constants, variables, types,
 * enumerations and sets, host methods, objects, forms and the binding modules. Three small
 * component classes get static class info so that AddClass and AddForm can read their names and
 * ancestors. The Register fixture registers five base types first, because AddConst and
 * AddVariable turn a type name into a kind through the script's entries. Each test asserts what a
 * lookup then returns, including refusals as nullptr. The final test compiles expressions and
 * programs against the registered names.
 */
#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterModules.h"
#include "script/kt_init.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using rtl::Variant;

namespace {

// Minimal component class with its own class info, so that TRegForm can name TForm as its
// ancestor.
class TForm : public rtl::Component
{
    RTL_DECLARE_CLASS(TForm)
public:
    using rtl::Component::Component;
};

class TRegForm : public TForm
{
    RTL_DECLARE_CLASS(TRegForm)
public:
    using TForm::TForm;
};

class TRegButton : public rtl::Component
{
    RTL_DECLARE_CLASS(TRegButton)
public:
    using rtl::Component::Component;
};

} // namespace

// Built once in a function-local static; the parent pointer given to ClassBuilder sets the
// ancestor chain, and creatable() marks the class as constructible.
const rtl::ClassInfo& TForm::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TForm>("TForm", &rtl::Component::staticClassInfo()).creatable().build();
    return info;
}

const rtl::ClassInfo& TRegForm::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRegForm>("TRegForm", &TForm::staticClassInfo()).creatable().build();
    return info;
}

const rtl::ClassInfo& TRegButton::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRegButton>("TRegButton", &rtl::Component::staticClassInfo()).creatable().build();
    return info;
}

namespace {

// Registers the base type names in the constructor, so each test starts with exactly these five
// entries in the script.
class Register : public ::testing::Test
{
protected:
    Register()
    {
        script.AddType("Integer", fvtInt);
        script.AddType("String", fvtString);
        script.AddType("Variant", fvtVariant);
        script.AddType("Boolean", fvtBool);
        script.AddType("Extended", fvtFloat);
    }
    TktScript script;
};

TEST_F(Register, AddClassOnceForAVisibleName)
{
    // The registered name comes from the class info ("TForm"), while the ancestor is the string
    // passed in.
    TktClassVariable* form = script.AddClass(&TForm::staticClassInfo(), "TComponent");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "TForm");
    EXPECT_EQ(form->Ancestor(), "TComponent");
    EXPECT_EQ(form->Program(), &script);
    // The lookup ignores case, so "tform" finds the entry registered as "TForm".
    EXPECT_EQ(script.FindClass("tform"), form);
    // A second registration of a visible name returns nullptr and leaves the first entry in place.
    EXPECT_EQ(script.AddClass(&TForm::staticClassInfo(), "TComponent"), nullptr);

    // A name visible through the parent counts as well.
    TktScript child;
    child.SetParent(&script);
    // The child script sees TForm through its parent, so the call is refused and the child itself
    // stays empty.
    EXPECT_EQ(child.AddClass(&TForm::staticClassInfo(), "TComponent"), nullptr);
    EXPECT_EQ(child.Count(), 0);

    // A descendant takes over the ancestor's default property.
    TktMethodHelper* def = form->AddDefaultProperty("Items", "Integer", "String", TktCallMethodNewEvent());
    // TRegForm's class info names TForm as parent, and the new class takes over the default
    // property set on TForm above.
    TktClassVariable* derived = script.AddClass(&TRegForm::staticClassInfo(), "TForm");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->DefProperty(), def);
}

TEST_F(Register, ConstantsVariablesAndTypes)
{
    // The value is given as the text "42"; because the kind is Integer, it is stored as an
    // integer.
    TktVariable* c = script.AddConst("Answer", "Integer", Variant("42"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsReadOnly());
    EXPECT_EQ(c->GetValue().varType(), rtl::varInteger); // converted by its kind
    // Writing to a read-only constant has no effect: the value read back is still 42.
    c->SetValue(Variant(1));
    EXPECT_EQ(c->GetValue().toInt(), 42);
    // Names collide regardless of case, so "answer" is refused even with a different type.
    EXPECT_EQ(script.AddConst("answer", "String", Variant("x")), nullptr);
    EXPECT_EQ(script.Find("ANSWER")->GetValue().toInt(), 42);

    TktVariable* v = script.AddVariable("Total", "Extended", Variant(1));
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->IsReadOnly());
    // "Extended" resolves to fvtFloat, so the integer 1 passed in is stored as a double.
    EXPECT_EQ(v->Typ(), fvtFloat);
    EXPECT_EQ(v->GetValue().varType(), rtl::varDouble);
    // Not replaced by a second registration of the name, nor does a constant hide it.
    EXPECT_EQ(script.AddVariable("total", "String", Variant("x")), nullptr);
    EXPECT_EQ(script.AddConst("Total", "Integer", Variant(2)), nullptr);
    EXPECT_EQ(script.Find("Total"), v);

    // The script's read hook goes to variables registered after it is set.
    script.SetOnGetVarValue([](const QString&, TktVarType, const Variant&) { return Variant(7); });
    TktVariable* hooked = script.AddVariable("Hooked", "Integer", Variant(1));
    EXPECT_EQ(hooked->GetValue().toInt(), 7);
    EXPECT_EQ(v->GetValue().toDouble(), 1.0);

    TktTypeVariable* t = script.AddType("TColor", fvtInt);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Typ(), fvtInt);
    // A type entry carries only its kind, with an empty TypeName; StrToVarType resolves the
    // registered name through the script to fvtInt.
    EXPECT_TRUE(t->TypeName().isEmpty());
    EXPECT_EQ(script.AddType("tcolor", fvtString), nullptr);
    EXPECT_EQ(StrToVarType("TColor", &script), fvtInt);
}

TEST_F(Register, EnumerationsAndSets)
{
    // Spaces around the names are dropped, and each name becomes a read-only entry whose value is
    // its position (alNone 0, alTop 1, alBottom 2). The type entry itself holds Null and is not
    // read-only.
    script.AddEnum("TAlign", "alNone, alTop ,alBottom");
    TktCustomVariable* type = script.Find("TAlign");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Typ(), fvtEnum);
    EXPECT_FALSE(type->IsReadOnly());
    EXPECT_TRUE(type->GetValue().isNull());
    const char* names[] = {"alNone", "alTop", "alBottom"};
    for (int i = 0; i < 3; ++i) {
        TktCustomVariable* e = script.Find(names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_EQ(e->Typ(), fvtEnum);
        EXPECT_EQ(e->TypeName(), "TAlign");
        EXPECT_TRUE(e->IsReadOnly());
        EXPECT_EQ(e->GetValue().toInt(), i);
    }

    // Set members get bit values by position: fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8,
    // each stored as an integer.
    script.AddEnumSet("TFontStyles", "fsBold,fsItalic,fsUnderline,fsStrikeOut");
    const char* styles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(script.Find(styles[i])->GetValue().varType(), rtl::varInteger) << styles[i];
        EXPECT_EQ(script.Find(styles[i])->GetValue().toInt(), 1 << i) << styles[i];
    }
    // Bit 31 and above do not fit a 32-bit integer.
    QString many;
    // Builds "b0,b1,...,b32", 33 names in all; chop removes the trailing comma.
    for (int i = 0; i < 33; ++i)
        many += QStringLiteral("b%1,").arg(i);
    many.chop(1);
    script.AddEnumSet("TMany", many);
    EXPECT_EQ(script.Find("b30")->GetValue().toInt(), 1 << 30);
    // b32 is 1 << 32, read back through toInt64, so members past the 32-bit range keep their bit
    // in a wider integer.
    EXPECT_EQ(script.Find("b32")->GetValue().toInt64(), int64_t{1} << 32);
    // Names are not checked for existing entries: the last registered is found.
    script.AddEnum("TOther", "alTop");
    // alTop now reads 0 from TOther instead of 1 from TAlign, because the entry added later is the
    // one found.
    EXPECT_EQ(script.Find("alTop")->GetValue().toInt(), 0);
    EXPECT_EQ(script.Find("alTop")->TypeName(), "TOther");
}

TEST_F(Register, MethodsOfBothHandlerStyles)
{
    QString seenName;
    TktClassRef seenClass = &TForm::staticClassInfo();
    // The declaration text is parsed into the parameters and result. This handler style receives
    // the method helper and reads arguments through GetVParam.
    TktMethodHelper* m = script.AddMethod(
        "function Twice(x: Integer): Integer",
        [&](TktInstance, TktClassRef cls, const QString& name, TktMethodHelper* caller) {
            seenName = name;
            seenClass = cls;
            return Variant(caller->GetVParam(0).toInt() * 2);
        },
        "ctMath", QString());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(script.Find("twice"), m);
    // With an empty description, Description falls back to the declared name.
    EXPECT_EQ(m->Description(), "Twice");
    EXPECT_EQ(m->Category(), "ctMath");
    // Once the helper is bound to the script, setting parameter 0 to 21 and reading GetValue runs
    // the handler: 21 * 2 = 42.
    m->SetProgram(&script);
    m->GetParam(0)->SetValue(Variant(21));
    EXPECT_EQ(m->GetValue().toInt(), 42);
    // The handler receives the name upper-cased, and a null class because Twice belongs to no
    // class.
    EXPECT_EQ(seenName, "TWICE");
    EXPECT_EQ(seenClass, nullptr);

    // In this handler style the parameters arrive as a Variant array; the elements it writes back
    // reach the var parameters, so 1 and 2 come out swapped.
    TktMethodHelper* old = script.AddMethod(
        "procedure Swap(var a, b: Integer)",
        [](TktInstance, TktClassRef, const QString&, Variant& params) {
            const Variant a = params.arrayGet(0);
            params.arrayPut(0, params.arrayGet(1));
            params.arrayPut(1, a);
            return Variant(0);
        },
        QString(), "Swaps two values");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->Description(), "Swaps two values");
    old->GetParam(0)->SetValue(Variant(1));
    old->GetParam(1)->SetValue(Variant(2));
    old->GetValue();
    EXPECT_EQ(old->GetParam(0)->GetValue().toInt(), 2);
    EXPECT_EQ(old->GetParam(1)->GetValue().toInt(), 1);
}

TEST_F(Register, ObjectsCrossAsHandles)
{
    TRegButton button(nullptr);
    // The variable is typed by the object's class name, and its value is an integer handle that
    // ObjectHandles maps back to the object.
    TktVariable* v = script.AddObject("Button", &button);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->TypeName(), "TRegButton");
    const int32_t handle = v->GetValue().toInt();
    EXPECT_EQ(rtl::ObjectHandles::objectAs<TRegButton>(handle), &button);

    QObject qobj;
    // A plain QObject is typed "QObject", and its handle is resolved through
    // ObjectHandles::qobject instead of objectAs.
    TktVariable* q = script.AddObject("Q", &qobj);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->TypeName(), "QObject");
    EXPECT_EQ(rtl::ObjectHandles::qobject(q->GetValue().toInt()), &qobj);

    // A null object still gets a variable, holding handle 0.
    TktVariable* none = script.AddObject("Nothing", static_cast<rtl::Persistent*>(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetValue().toInt(), 0);
}

TEST_F(Register, FormsRegisterTheirClassComponentsAndThemselves)
{
    TRegForm form(nullptr);
    form.SetName("MainForm");
    auto* b1 = new TRegButton(&form); // owned by the form
    b1->SetName("Button1");
    auto* b2 = new TRegButton(&form);
    b2->SetName("Button2");

    // AddForm registers the form's class with the ancestor taken from its class info, one member
    // per owned, named component, and a variable named after the form.
    script.AddForm(&form);
    TktClassVariable* cls = script.FindClass("TRegForm");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), "TForm");
    // Member lookup ignores case; the member's value is the handle of the matching component.
    auto* m1 = dynamic_cast<TktComponentHelper*>(cls->Find("button1"));
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(rtl::ObjectHandles::objectAs<TRegButton>(m1->GetValue().toInt()), b1);
    EXPECT_NE(cls->Find("Button2"), nullptr);
    TktCustomVariable* formVar = script.Find("MainForm");
    ASSERT_NE(formVar, nullptr);
    EXPECT_EQ(rtl::ObjectHandles::objectAs<TRegForm>(formVar->GetValue().toInt()), &form);

    // A component that is neither a form nor a data module registers nothing.
    const int before = script.Count();
    TRegButton loose(nullptr);
    loose.SetName("Loose");
    script.AddComponent(&loose);
    EXPECT_EQ(script.Count(), before);
}

TEST_F(Register, QtFormsRegisterTheirClassAndThemselves)
{
    QObject module;
    module.setObjectName("DataModule1");
    // A Qt object is registered under the class QObject with ancestor TDataModule, plus a variable
    // named by its objectName.
    script.AddForm(&module);
    TktClassVariable* cls = script.FindClass("QObject");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), "TDataModule");
    TktCustomVariable* v = script.Find("DataModule1");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(rtl::ObjectHandles::qobject(v->GetValue().toInt()), &module);
}

TEST_F(Register, QtFormMembersAreItsNamedDescendants)
{
    QObject form;
    form.setObjectName("Form1");
    auto* panel = new QObject(&form);
    panel->setObjectName("Panel1");
    auto* button = new QObject(panel); // nested: still the form's
    button->setObjectName("Button1");
    new QObject(&form);                                   // unnamed: no member
    (new QObject(&form))->setObjectName("qt_scrollarea"); // Qt's own: no member
    script.AddForm(&form);

    TktClassVariable* cls = script.FindClass("QObject");
    ASSERT_NE(cls, nullptr);
    // The child named qt_scrollarea gets no member; the unnamed child cannot be looked up at all.
    EXPECT_EQ(cls->Find("qt_scrollarea"), nullptr);
    auto* member = dynamic_cast<TktMethodHelper*>(cls->Find("button1"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Typ(), fvtClass);
    EXPECT_EQ(member->TypeName(), "QObject");
    // The member resolves against its parent's value, here the Form1 handle, before it can return
    // the button's handle.
    member->SetParentValue(script.Find("Form1")->GetValue());
    EXPECT_EQ(rtl::ObjectHandles::qobject(member->GetValue().toInt()), button);
    ASSERT_NE(cls->Find("Panel1"), nullptr);

    // Found by name when read: a freed control reads as nil.
    delete button;
    EXPECT_EQ(member->GetValue().toInt(), 0);
}

TEST_F(Register, AddRTTIOnceAndClearRTTIRemovesExactlyTheModuleItems)
{
    TktVariable* own = script.AddVariable("Mine", "Integer", Variant(1));
    // AddRTTI adds the binding modules' entries, each stamped ktAddedByModules, and sets
    // RTTIAdded.
    script.AddRTTI();
    EXPECT_TRUE(script.RTTIAdded());
    const int afterFirst = script.Count();
    TktCustomVariable* copy = script.Find("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->AddedBy(), ktAddedByModules);
    // A second call adds nothing: the count is unchanged and Copy is still the same entry.
    script.AddRTTI();
    EXPECT_EQ(script.Count(), afterFirst);
    EXPECT_EQ(script.Find("Copy"), copy);
    EXPECT_EQ(script.AddedBy(), nullptr); // the stamp is back

    // ClearRTTI removes only the entries stamped by the modules and clears RTTIAdded; host entries
    // such as Mine stay.
    script.ClearRTTI();
    EXPECT_FALSE(script.RTTIAdded());
    EXPECT_EQ(script.Find("Copy"), nullptr);
    EXPECT_EQ(script.Find("Mine"), own);
    // Only the types registered by the fixture, and Mine, are left: no module entries.
    for (int i = 0; i < script.Count(); ++i)
        EXPECT_FALSE(ktIsModuleEntry(script.Items(i))) << script.ItemNames(i).toStdString();
    // The five fixture types plus Mine make 6.
    EXPECT_EQ(script.Count(), 6);

    // And the modules come back on the next AddRTTI.
    script.AddRTTI();
    EXPECT_NE(script.Find("Copy"), nullptr);
    EXPECT_EQ(script.Count(), afterFirst);
}

// Entries are listed by name ignoring case, of equal names the one added last first, and a look-up
// finds that one; taking entries out leaves the others in that order.
TEST_F(Register, EntriesListByNameTheLastAddedFirstAndLookUpsFindIt)
{
    // A fresh script without fixture types; the entries are added directly through Add, which
    // takes ownership.
    TktScript s;
    const int owner = 0;
    std::vector<TktVariable*> made;
    const auto add = [&](const char* Name) {
        auto v = std::make_unique<TktVariable>(QString::fromUtf8(Name), fvtInt, QStringLiteral("Integer"));
        made.push_back(v.get());
        s.Add(QString::fromUtf8(Name), std::move(v));
    };
    add("b");
    add("A");
    // Entries added while this stamp is set belong to owner: here "a" and the upper-case umlaut
    // name.
    s.SetAddedBy(&owner);
    add("a");
    add("\u00DCber");
    s.SetAddedBy(nullptr);
    add("C");
    add("B");
    add("\u00FCBER");
    TktVariable loose(QStringLiteral("c"), fvtInt, QStringLiteral("Integer"));
    // AddUnowned lists the entry without owning it; loose lives on the stack.
    s.AddUnowned(QStringLiteral("c"), &loose);
    const auto names = [&s] {
        QStringList list;
        for (int i = 0; i < s.Count(); ++i)
            list << s.ItemNames(i);
        return list.join(u' ');
    };
    // Sorted ignoring case, and among equal names the one added last comes first: "a" before "A",
    // "B" before "b", the unowned "c" before "C".
    EXPECT_EQ(names(), QString::fromUtf8("a A B b c C \u00FCBER \u00DCber"));
    EXPECT_EQ(s.Items(0), made[2]);
    EXPECT_EQ(s.FindLocal("A"), made[2]);
    // FindLocal returns the first of the equal names, made[5] ("B"), not made[0] ("b").
    EXPECT_EQ(s.FindLocal("b"), made[5]);
    EXPECT_EQ(s.FindLocal("C"), &loose);
    EXPECT_EQ(s.FindLocal(QString::fromUtf8("\u00FCber")), made[6]);
    EXPECT_EQ(s.FindLocal("D"), nullptr);

    const uint64_t version = s.RegistryVersion();
    // Remove hands ownership of the entry back to the caller.
    std::unique_ptr<TktRegistryObject> taken = s.Remove(made[5]);
    EXPECT_EQ(taken.get(), made[5]);
    // The unowned entry is taken out of the list, as the names below show, but nothing is handed
    // back.
    EXPECT_EQ(s.Remove(&loose), nullptr); // not owned
    // Any removal changes RegistryVersion.
    EXPECT_NE(s.RegistryVersion(), version);
    // With "B" gone, the remaining "b" (made[0]) is found.
    EXPECT_EQ(s.FindLocal("B"), made[0]);
    EXPECT_EQ(names(), QString::fromUtf8("a A b C \u00FCBER \u00DCber"));

    // RemoveItems drops every entry stamped with owner, "a" and the umlaut name, so "A" (made[1])
    // is now found for "a".
    s.RemoveItems(&owner);
    EXPECT_EQ(names(), QString::fromUtf8("A b C \u00FCBER"));
    EXPECT_EQ(s.FindLocal("a"), made[1]);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.FindLocal("A"), nullptr);
}

} // namespace

namespace {

// Registered objects as compiled scripts reach them.
TEST(RegisterScript, ScriptsReachRegisteredNames)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    script.AddEnum("TAlign", "alNone, alTop, alBottom");
    script.AddEnumSet("TFontStyles", "fsBold, fsItalic");
    script.AddConst("Limit", "Integer", Variant(10));
    script.AddVariable("Counter", "Integer", Variant(1));
    script.AddMethod("function Twice(x: Integer): Integer",
                     [](TktInstance, TktClassRef, const QString&, TktMethodHelper* caller) {
                         return Variant(caller->GetVParam(0).toInt() * 2);
                     });
    QObject form;
    form.setObjectName("Form1");
    (new QObject(&form))->setObjectName("Button1");
    script.AddForm(&form);

    // Limit 10 gives Twice(10) + Counter = 20 + 1 = 21; fsItalic is bit 1, so 2; alBottom is
    // ordinal 2.
    const std::pair<const char*, Variant> cases[] = {
        {"alBottom", Variant(2)},
        {"fsItalic", Variant(2)},
        {"Twice(Limit) + Counter", Variant(21)},
        {"Form1.Button1 <> nil", Variant(true)},
    };
    for (const auto& [expr, expected] : cases) {
        const Variant r = script.Evaluate(expr);
        EXPECT_FALSE(script.EvaluteRiseError()) << expr << ": " << rtl::varToStr(r).toStdString();
        EXPECT_EQ(rtl::varToStr(r).toStdString(), rtl::varToStr(expected).toStdString()) << expr;
    }

    // A constant is read-only: the compiler refuses to assign it; variables take assignments.
    script.Lines().SetText("begin Limit := 3; end.");
    EXPECT_FALSE(script.Compile());
    // The compiler refuses assignment to Limit because it was registered as a constant.
    EXPECT_EQ(script.ErrorMsg(), "Left side cannot be assigned to");
    script.Clear();
    // Clear freed the host's own registrations: register them again.
    script.AddConst("Limit", "Integer", Variant(10));
    script.AddVariable("Counter", "Integer", Variant(1));
    script.Lines().SetText("begin Counter := Counter + Limit; end.");
    ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
    script.Execute();
    // Counter starts at 1 and gains Limit: 1 + 10 = 11, while Limit keeps 10.
    EXPECT_EQ(script.Variables("Counter").toInt(), 11);
    EXPECT_EQ(script.Variables("Limit").toInt(), 10);
}

} // namespace
