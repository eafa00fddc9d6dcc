// The contents tree: what a script offers to its author, as the designer's tree reads it.

#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_itools.h"
#include "script/kt_xml.h"

#include <gtest/gtest.h>

namespace {

rtl::Variant none(TktInstance, TktClassRef, const QString&, TktMethodHelper*)
{
    return rtl::Variant(0);
}

// Collects the "text" property of each direct child of Parent, in child order; it gives an empty
// list when Parent has no children.
QStringList texts(TktXMLItem* Parent)
{
    QStringList result;
    for (int i = 0; i < Parent->Count(); ++i)
        result << Parent->Items(i)->Prop(QStringLiteral("text"));
    return result;
}

// The test adds two functions in one category, an enum, a variable and two constants, then checks
// how each of them reads back from the tree.
TEST(ContentsTree, ListsFunctionsTypesVariablesAndConstantsAndReadsQuotesBack)
{
    TktScript script;
    script.AddMethod(QStringLiteral("function Foo(a: Integer): String"), none, QStringLiteral("ctMy"),
                     QStringLiteral("does foo"));
    script.AddMethod(QStringLiteral("function Bar(s: String = '\"'): String"), none, QStringLiteral("ctMy"),
                     QStringLiteral("says \"hi\" & <bye>"));
    script.AddEnum(QStringLiteral("TColour"), QStringLiteral("Red, green, Blue"));
    script.AddVariable(QStringLiteral("Counter"), QStringLiteral("Integer"), rtl::Variant(3));
    script.AddConst(QStringLiteral("Limit"), QStringLiteral("Integer"), rtl::Variant(7));
    script.AddConst(QStringLiteral("Nothing"), QStringLiteral("Variant"), rtl::Variant()); // has no text form

    TktXMLItem root;
    GenerateXMLContents(&script, &root);

    // The five groups are expected in this fixed order even when a group is empty, as the Classes
    // group is here.
    ASSERT_EQ(root.Count(), 5);
    const char* names[] = {"Functions", "Classes", "Types", "Variables", "Constants"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root.Items(i)->Name(), QLatin1String(names[i]));

    TktXMLItem* functions = root.Items(0);
    ASSERT_EQ(functions->Count(), 1);
    // Functions are grouped under one node per category, named after the category string and
    // carrying it again as its text.
    TktXMLItem* category = functions->Items(0);
    EXPECT_EQ(category->Name(), QStringLiteral("ctMy"));
    EXPECT_EQ(category->Prop(QStringLiteral("text")), QStringLiteral("ctMy"));
    // Registry order: sorted by name.
    ASSERT_EQ(category->Count(), 2);
    EXPECT_EQ(category->Items(0)->Name(), QStringLiteral("item"));
    EXPECT_EQ(category->Items(0)->Prop(QStringLiteral("text")),
              QStringLiteral("function Bar(s: String = '\"'): String"));
    // The description comes back exactly as registered, with quotes, the ampersand and the angle
    // brackets intact, so any escaping done for the XML is undone on reading.
    EXPECT_EQ(category->Items(0)->Prop(QStringLiteral("description")), QStringLiteral("says \"hi\" & <bye>"));
    EXPECT_EQ(category->Items(1)->Prop(QStringLiteral("text")), QStringLiteral("function Foo(a: Integer): String"));
    EXPECT_EQ(category->Items(1)->Prop(QStringLiteral("description")), QStringLiteral("does foo"));

    // The enum values appear sorted without regard to case and with the spaces dropped, so "Red,
    // green, Blue" reads back as "(Blue,green,Red)".
    EXPECT_EQ(texts(root.Items(2)), QStringList{QStringLiteral("TColour: (Blue,green,Red)")});
    EXPECT_EQ(root.Items(2)->Items(0)->Name(), QStringLiteral("item"));
    // A variable shows its name and type but not its value, even though Counter holds 3.
    EXPECT_EQ(texts(root.Items(3)), QStringList{QStringLiteral("Counter: Integer")});
    // A constant shows its value after "="; a Variant with no text form shows as "Null".
    EXPECT_EQ(texts(root.Items(4)),
              (QStringList{QStringLiteral("Limit: Integer = 7"), QStringLiteral("Nothing: Variant = Null")}));
}

TEST(ContentsTree, ClassMembersByKind)
{
    TktScript script;
    TktClassVariable* cls = script.AddClass(&rtl::Component::staticClassInfo(), QStringLiteral("TPersistent"));
    ASSERT_NE(cls, nullptr);
    cls->AddMethod(QStringLiteral("procedure Clear"), none);
    cls->AddIndexProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("String"), none);
    cls->AddEvent(QStringLiteral("OnThing"), nullptr);

    TktXMLItem root;
    GenerateXMLContents(&script, &root);
    TktXMLItem* classes = root.Items(1);
    ASSERT_EQ(classes->Count(), 1);
    TktXMLItem* item = classes->Items(0);
    // The class name here comes from the class info, while the parent name is the string passed to
    // AddClass.
    EXPECT_EQ(item->Prop(QStringLiteral("text")), QStringLiteral("TComponent = class(TPersistent)"));
    const QStringList members = texts(item);
    // Published properties first (Name: String, Tag: Integer), then the registrations.
    EXPECT_TRUE(members.contains(QStringLiteral("property Name: String"))) << members.join(u'|').toStdString();
    EXPECT_TRUE(members.contains(QStringLiteral("property Tag: Integer")));
    // The last three members follow the order of registration, and the index property's parameter
    // is shown as p0.
    EXPECT_EQ(members.mid(members.size() - 3),
              (QStringList{QStringLiteral("procedure Clear"), QStringLiteral("index property Items(p0: Integer): String"),
                           QStringLiteral("event OnThing")}));
}

TEST(ContentsTree, FunctionsOnlyAndRepeatedCalls)
{
    TktScript script;
    script.AddMethod(QStringLiteral("function Foo: Integer"), none, QStringLiteral("ctMy"), QString());
    script.AddClass(&rtl::Component::staticClassInfo(), QStringLiteral("TPersistent"));
    script.AddEnum(QStringLiteral("TE"), QStringLiteral("a, b"));
    script.AddVariable(QStringLiteral("V"), QStringLiteral("Integer"), rtl::Variant(0));

    TktXMLItem root;
    // The third argument limits the tree to functions, so groups 1 to 4 stay empty although a
    // class, an enum and a variable are registered.
    GenerateXMLContents(&script, &root, true);
    GenerateXMLContents(&script, &root, true);
    // After a second call on the same root there are still five groups and one category.
    ASSERT_EQ(root.Count(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(root.Items(i)->Count(), 0) << i;
    ASSERT_EQ(root.Items(0)->Count(), 1);
    // The category counts two items after the two calls, with only Foo registered.
    EXPECT_EQ(root.Items(0)->Items(0)->Count(), 2);
}

} // namespace
