// Designators: members, calls, indexes, default properties, with, components reached by name,
// late binding, constructors, delete, addresses and macro arguments.

#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

using rtl::Variant;

namespace {

// This sample component has a string property and a set property stored as a bit mask; both are
// published through staticClassInfo below.
class TDsgnSample : public rtl::Component
{
    RTL_DECLARE_CLASS(TDsgnSample)
public:
    explicit TDsgnSample(rtl::Component* AOwner) : rtl::Component(AOwner) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    int Style() const { return FStyle; }
    void SetStyle(int v) { FStyle = v; }
    QString FCaption;
    // The default of 0 is the empty set.
    int FStyle = 0;
};

// The set's member names are listed in bit order; position n gives bit 1 << n.
const rtl::EnumInfo& sampleStyles()
{
    static const rtl::EnumInfo info(QStringLiteral("TDsgnStyle"), {"dsBold", "dsItalic", "dsUnderline"});
    return info;
}

} // namespace

const rtl::ClassInfo& TDsgnSample::staticClassInfo()
{
    // The class info is built once. Style's set type name "TDsgnStyles" has to match the one
    // registered with AddEnumSet in SetUp for scripts to use the set's members.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TDsgnSample>("TDsgnSample", &rtl::Component::staticClassInfo())
            .string("Caption", &TDsgnSample::Caption, &TDsgnSample::SetCaption)
            .set("Style", &TDsgnSample::Style, &TDsgnSample::SetStyle, sampleStyles(), "TDsgnStyles")
            .creatable()
            .build();
    return info;
}

namespace {

class DesignatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        // RTTI is added before SetAddedBy, so those registrations carry no host owner.
        script.AddRTTI();
        // Host registrations carry an owner, so that ClearItems(nullptr) drops only what a
        // compilation added.
        script.SetAddedBy(&host);
        // A minimal TObject with Free, and a sample class with a constructor, a method, an index
        // property and a default property.
        static const rtl::ClassInfo root =
            rtl::ClassBuilder<rtl::Persistent>(QStringLiteral("TDsgnRoot"), &rtl::Persistent::staticClassInfo()).build();
        // The root class is added with no parent name and then moved under another name below.
        TktClassVariable* obj = script.AddClass(&root, QString());
        ASSERT_NE(obj, nullptr);
        // Free deletes the object behind the handle and counts each call, which the tests check
        // through freed.
        obj->AddMethod("procedure Free", TktCallMethodNewEvent([this](TktInstance i, TktClassRef,
                                                                      const QString&, TktMethodHelper*) {
                           ++freed;
                           delete rtl::ObjectHandles::objectAs<rtl::Persistent>(i);
                           return Variant();
                       }));
        // Registered under the name scripts use for the root class.
        script.Remove(obj).release();
        script.Add(QStringLiteral("TObject"), std::unique_ptr<TktRegistryObject>(obj));
        // The parent name "TObject" resolves only because of the re-registration just above.
        sample = script.AddClass(&TDsgnSample::staticClassInfo(), QStringLiteral("TObject"));
        ASSERT_NE(sample, nullptr);
        // The constructor returns the handle it is given, so Create yields the instance the
        // interpreter created.
        sample->AddConstructor("constructor Create",
                               TktCallMethodNewEvent([](TktInstance i, TktClassRef, const QString&,
                                                        TktMethodHelper*) { return Variant(i); }));
        sample->AddMethod(
            "function Twice(x: Integer): Integer",
            TktCallMethodNewEvent([](TktInstance, TktClassRef, const QString&, TktMethodHelper* c) {
                // Parameter 0 is the first argument, so Twice(21) returns 42.
                return Variant(c->GetVParam(0).toInt() * 2);
            }));
        sample->AddIndexProperty(
            "Items", "Integer", "String",
            TktCallMethodNewEvent([this](TktInstance, TktClassRef, const QString& name, TktMethodHelper* c) {
                // Writes arrive under a name ending in ".SET", with the index in parameter 0 and
                // the assigned value in parameter 1; reads return "item" followed by the index, so
                // Items[3] gives "item3".
                if (name.endsWith(QLatin1String(".SET")))
                    lastSet = c->GetVParam(1);
                return Variant(QStringLiteral("item%1").arg(c->GetVParam(0).toInt()));
            }));
        // As the default property, Lines lets o[4] work without naming it and return "line4".
        sample->AddDefaultProperty(
            "Lines", "Integer", "String",
            TktCallMethodNewEvent([](TktInstance, TktClassRef, const QString&, TktMethodHelper* c) {
                return Variant(QStringLiteral("line%1").arg(c->GetVParam(0).toInt()));
            }));
        script.AddEnumSet(QStringLiteral("TDsgnStyles"), QStringLiteral("dsBold, dsItalic, dsUnderline"));
        // Registrations made from here on carry no owner, so a compilation's items are the ones
        // ClearItems(nullptr) removes.
        script.SetAddedBy(nullptr);
    }

    void compile(const char* syntax, const char* text) { scripttest::compileOrFail(script, syntax, text); }

    QString text(const char* name) { return rtl::varToStr(script.Variables(QString::fromLatin1(name))); }

    TktScript script;
    TktClassVariable* sample = nullptr;
    int freed = 0;
    Variant lastSet;
    // Only the address of host is used, as the owner tag for registrations.
    int host = 0;
};

} // namespace

TEST_F(DesignatorTest, MembersCallsIndexesAndDefaultProperties)
{
    compile("PascalScript", "var o: TDsgnSample; s, t, u: String; n: Integer;\nbegin\n"
                            "  o := TDsgnSample.Create;\n  o.Caption := 'hi';\n  s := o.Caption;\n"
                            "  n := o.Twice(21);\n  t := o.Items[3];\n  u := o[4];\n  o.Items[5] := 'x';\n"
                            "  o.Free;\nend.");
    script.Execute();
    EXPECT_EQ(text("s"), QStringLiteral("hi"));
    EXPECT_EQ(text("n"), QStringLiteral("42"));
    EXPECT_EQ(text("t"), QStringLiteral("item3"));
    EXPECT_EQ(text("u"), QStringLiteral("line4"));
    EXPECT_EQ(lastSet, Variant(QStringLiteral("x")));
    EXPECT_EQ(freed, 1);
}

TEST_F(DesignatorTest, APublishedSetTakesASetConstructorOrANumber)
{
    // The masks: bold 1, italic 2, underline 4.
    compile("PascalScript", "var o: TDsgnSample; a, b, c: Integer;\nbegin\n  o := TDsgnSample.Create;\n"
                            "  o.Style := [dsBold, dsUnderline];\n  a := o.Style;\n"
                            "  o.Style := dsItalic;\n  b := o.Style;\n"
                            "  o.Style := 6;\n  c := o.Style;\n  o.Free;\nend.");
    script.Execute();
    // [dsBold, dsUnderline] gives 1 | 4 = 5, a single member dsItalic gives 2, and the number 6 is
    // stored as it is.
    EXPECT_EQ(text("a"), QStringLiteral("5"));
    EXPECT_EQ(text("b"), QStringLiteral("2"));
    EXPECT_EQ(text("c"), QStringLiteral("6"));
}

TEST_F(DesignatorTest, NewAndDeleteInCppScript)
{
    compile("C++Script", "TDsgnSample o; string s;\n{\n  o = new TDsgnSample;\n  o.Caption = \"c\";\n"
                         "  s = o.Caption;\n  delete o;\n}");
    script.Execute();
    EXPECT_EQ(text("s"), QStringLiteral("c"));
    // delete in C++Script goes through the registered Free, so freed reaches 1.
    EXPECT_EQ(freed, 1);
}

TEST_F(DesignatorTest, WithReachesTheObjectsMembersInnermostFirst)
{
    compile("PascalScript", "var a, b: TDsgnSample; n: Integer;\nbegin\n"
                            "  a := TDsgnSample.Create; b := TDsgnSample.Create;\n"
                            "  with a do Caption := 'A';\n"
                            "  with a, b do begin Caption := 'B'; n := Twice(2); end;\n"
                            "  a.Free; b.Free;\nend.");
    auto* a = script.FindLocal(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    QString captionA;
    QString captionB;
    script.SetOnRunLine([&](TktScript*, const QString&, const QString& pos) {
        if (pos.startsWith(QLatin1String("6:")) && captionA.isEmpty()) {
            captionA = rtl::ObjectHandles::objectAs<TDsgnSample>(script.Variables("a").toInt())->Caption();
            captionB = rtl::ObjectHandles::objectAs<TDsgnSample>(script.Variables("b").toInt())->Caption();
        }
    });
    script.Execute();
    EXPECT_EQ(captionA, QStringLiteral("A"));
    EXPECT_EQ(captionB, QStringLiteral("B"));
    EXPECT_EQ(text("n"), QStringLiteral("4"));
}

TEST_F(DesignatorTest, VariantObjectsAreBoundWhenFirstUsed)
{
    compile("PascalScript", "var v: Variant; s: String;\nbegin\n  v := TDsgnSample.Create;\n"
                            "  v.Caption := 'late';\n  s := v.Caption + '!';\n  v.Free;\nend.");
    script.Execute();
    EXPECT_EQ(text("s"), QStringLiteral("late!"));
    EXPECT_EQ(freed, 1);
}

// Without late binding an unknown member fails at compile time; with late binding the same text
// compiles. ClearItems(nullptr) drops what the failed compilation added.
TEST_F(DesignatorTest, ClassLateBindingDecidesAboutUnknownMembers)
{
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.Lines().SetText(QStringLiteral("var o: TDsgnSample; s: String;\nbegin\n  s := o.Nothing;\nend."));
    EXPECT_FALSE(script.Compile());
    EXPECT_EQ(script.ErrorMsg(), QStringLiteral("Undeclared identifier: 'Nothing'"));
    script.ClearItems(nullptr);
    script.SetUseClassLateBinding(true);
    EXPECT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
}

TEST_F(DesignatorTest, ComponentsAreReachedThroughTheirOwner)
{
    TDsgnSample owner(nullptr);
    owner.SetName(QStringLiteral("Owner1"));
    auto* child = new TDsgnSample(&owner);
    child->SetName(QStringLiteral("Child1"));
    child->SetCaption(QStringLiteral("inner"));
    // Only the owner is registered with the script; Child1 is found by name through it, for both
    // reading and writing.
    script.AddObject(QStringLiteral("Owner1"), &owner);
    compile("PascalScript",
            "var s: String;\nbegin\n  s := Owner1.Child1.Caption;\n  Owner1.Child1.Caption := 'set';\nend.");
    script.Execute();
    EXPECT_EQ(text("s"), QStringLiteral("inner"));
    EXPECT_EQ(child->Caption(), QStringLiteral("set"));
}

TEST_F(DesignatorTest, MacroArgumentsArriveAsTheirSourceText)
{
    QStringList seen;
    // The macro is given the host owner, so the ClearItems(nullptr) before the BasicScript compile
    // leaves it registered.
    script.SetAddedBy(&host);
    script.AddMethod("macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                     TktCallMethodNewEvent([&](TktInstance, TktClassRef, const QString&, TktMethodHelper* c) {
                         seen << rtl::varToStr(c->GetVParam(0)) + u'|' + rtl::varToStr(c->GetVParam(1));
                         return Variant(1);
                     }));
    script.SetAddedBy(nullptr);
    compile("PascalScript",
            "var a, r: Integer;\nbegin\n  r := SUM( a + 1 ,  'band' );\n  r := SUM(a*(2+3));\nend.");
    script.Execute();
    // Arguments arrive as their source text, trimmed at the ends but with inner spaces kept (" a +
    // 1 " becomes "a + 1"), and a missing Band takes its default of 0.
    EXPECT_EQ(seen.join(u' '), QStringLiteral("a + 1|'band' a*(2+3)|0"));

    seen.clear();
    script.ClearItems(nullptr);
    compile("BasicScript", "Dim r\nr = SUM(\"x\" & 1)\n");
    script.Execute();
    EXPECT_EQ(seen.join(u' '), QStringLiteral("\"x\" & 1|0"));
}

TEST_F(DesignatorTest, StringsArraysAddressesAndVarParameters)
{
    compile("PascalScript",
            "var s, p: String; c: String; r: Integer;\n"
            "procedure Inc2(var x: Integer); begin x := x + 2; end;\n"
            "procedure Q; begin end;\n"
            "begin\n  s := 'abc';\n  c := s[3];\n  p := @Q;\n  r := 1;\n  Inc2(r);\n  Inc2(5);\n"
            "  Inc2(r + 1);\nend.");
    script.Execute();
    EXPECT_EQ(text("c"), QStringLiteral("c"));
    EXPECT_EQ(text("p"), QStringLiteral("Q"));
    // Only Inc2(r) changes r, from 1 to 3; Inc2(5) and Inc2(r + 1) are accepted and leave r alone.
    EXPECT_EQ(text("r"), QStringLiteral("3"));

    script.ClearItems(nullptr);
    // Index 4 is past the end of the three-character string, so this raises ERangeError at run
    // time.
    compile("PascalScript", "var s, c: String;\nbegin\n  s := 'abc';\n  c := s[4];\nend.");
    try {
        script.Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.className(), QStringLiteral("ERangeError"));
    }
}

TEST_F(DesignatorTest, WithOnAVariantObjectAndUnknownObjects)
{
    compile("PascalScript", "var v: Variant; s: String;\nbegin\n  v := TDsgnSample.Create;\n"
                            "  with v do Caption := 'w';\n  s := v.Caption;\n  v.Free;\nend.");
    script.Execute();
    EXPECT_EQ(text("s"), QStringLiteral("w"));
    EXPECT_EQ(freed, 1);

    // A member of an object that is still Null at run time is an error, and the variable keeps its
    // value.
    script.ClearItems(nullptr);
    compile("PascalScript", "var v: Variant;\nbegin\n  v.Caption := 'x';\nend.");
    try {
        script.Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Undeclared identifier: 'Caption'"));
    }
    // The failed assignment leaves v Null.
    EXPECT_TRUE(script.Variables(QStringLiteral("v")).isNull());
}

TEST_F(DesignatorTest, ArgumentsAreCheckedAsOperandsAndPassedAsTheyAre)
{
    // Dec's first parameter is an Integer; a float variable is accepted and keeps its fraction.
    compile("PascalScript",
            "var f: Extended; i: Integer;\nbegin\n  f := 2;\n  Dec(f, 0.5);\n  i := 5;\n  Inc(i);\nend.");
    script.Execute();
    // f goes from 2 to 1.5, keeping the fraction that an Integer would lose.
    EXPECT_EQ(script.Variables(QStringLiteral("f")), Variant(1.5));
    EXPECT_EQ(script.Variables(QStringLiteral("i")), Variant(6));
}

TEST_F(DesignatorTest, MemberErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"var p: TObject; s: String;\nbegin\n  s := p[1];\nend.",
         "Class TObject does not have a default property"},
        {"var o: TDsgnSample; s: String;\nbegin\n  s := o.Items.Caption;\nend.", "Index required"},
        {"var o: TDsgnSample; s: String;\nbegin\n  s := o.Twice;\nend.", "Not enough actual parameters"},
        {"var o: TDsgnSample; s: String;\nbegin\n  s := o.Twice(1, 2);\nend.", "Too many actual parameters"},
        {"var o: TDsgnSample; n: Integer;\nbegin\n  n := o.Twice('x');\nend.",
         "Incompatible types: 'Integer', 'String'"},
    };
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    for (const auto& [text, message] : cases) {
        // Each case starts from a cleared script, so one failed compilation's items do not affect
        // the next.
        script.ClearItems(nullptr);
        script.Lines().SetText(QString::fromLatin1(text));
        EXPECT_FALSE(script.Compile()) << text;
        EXPECT_EQ(script.ErrorMsg().toStdString(), message) << text;
    }
}
