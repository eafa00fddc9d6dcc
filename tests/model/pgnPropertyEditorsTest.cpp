// Property editors, property lists and the component editor base.

#include "model/pgnClass.h"
#include "model/pgnClassMemo.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <cmath>

namespace {

// Three values whose names sort as ekOne, ekThree, ekTwo; the Edit cases below depend on that
// sorted order.
enum TEdKind
{
    ekOne,
    ekTwo,
    ekThree
};
// Each of the four elements becomes a True/False sub-row of the Opts set row, named by the text in
// TEdOptInfo.
enum TEdOpt
{
    eoA,
    eoB,
    eoC,
    eoD
};
using TEdOpts = rtl::EnumSet<TEdOpt>;

// The texts must follow the enumerator order; the Kind row accepts them in any letter case and
// shows them in this spelling, as "ekthree" showing "ekThree".
const rtl::EnumInfo& TEdKindInfo()
{
    static const rtl::EnumInfo info("TEdKind", {"ekOne", "ekTwo", "ekThree"});
    return info;
}

const rtl::EnumInfo& TEdOptInfo()
{
    static const rtl::EnumInfo info("TEdOpt", {"eoA", "eoB", "eoC", "eoD"});
    return info;
}

// One property of every kind the inspector shows, plus a read-only one.
class TEdSample : public rtl::Component
{
    RTL_DECLARE_CLASS(TEdSample)
public:
    explicit TEdSample(rtl::Component* AOwner = nullptr) : rtl::Component(AOwner) {}

    char16_t Ch = 0;
    int Count = 0;
    float Ratio = 0;
    double Size = 0;
    TEdKind Kind = ekOne;
    TEdOpts Opts;
    // Registered as an integer under the type name TAlphaColor, which is what gives it the colour
    // editor instead of the integer one.
    qint32 Color = 0;
    int Result = 0;
    double When = 0;
    // Starts at 7 and is registered without a setter, so writes through its row leave it at 7.
    int Fixed = 7;
    // Owned here; SetFont copies into it with Assign and keeps the pointer, so the Font row's
    // sub-list goes on editing this same object.
    std::unique_ptr<TpgnFont> FFont = std::make_unique<TpgnFont>();
    // Stays null, so its row is a class row with no sub-rows.
    TpgnFont* NoFont = nullptr;

    char16_t GetCh() const { return Ch; }
    void SetCh(char16_t v) { Ch = v; }
    int GetCount() const { return Count; }
    void SetCount(int v) { Count = v; }
    float GetRatio() const { return Ratio; }
    void SetRatio(float v) { Ratio = v; }
    double GetSize() const { return Size; }
    void SetSize(double v) { Size = v; }
    TEdKind GetKind() const { return Kind; }
    void SetKind(TEdKind v) { Kind = v; }
    TEdOpts GetOpts() const { return Opts; }
    void SetOpts(TEdOpts v) { Opts = v; }
    qint32 GetColor() const { return Color; }
    void SetColor(qint32 v) { Color = v; }
    int GetResult() const { return Result; }
    void SetResult(int v) { Result = v; }
    double GetWhen() const { return When; }
    void SetWhen(double v) { When = v; }
    int GetFixed() const { return Fixed; }
    TpgnFont* Font() const { return FFont.get(); }
    void SetFont(TpgnFont* v) { FFont->Assign(v); }
    TpgnFont* GetNoFont() const { return NoFont; }
    // Ignores its argument, so NoFont is never set.
    void SetNoFont(TpgnFont*) {}
};

// Chaining to Component's class info is what adds the inherited Name and Tag rows. The optional
// trailing type names pick the registered set, colour, modal-result and date editors; Fixed passes
// no setter and so is read-only.
const rtl::ClassInfo& TEdSample::staticClassInfo()
{
    using C = TEdSample;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TEdSample"), &rtl::Component::staticClassInfo())
            .character(QStringLiteral("Ch"), &C::GetCh, &C::SetCh)
            .integer(QStringLiteral("Count"), &C::GetCount, &C::SetCount)
            .float32(QStringLiteral("Ratio"), &C::GetRatio, &C::SetRatio)
            .float64(QStringLiteral("Size"), &C::GetSize, &C::SetSize)
            .enumeration(QStringLiteral("Kind"), &C::GetKind, &C::SetKind, TEdKindInfo())
            .set(QStringLiteral("Opts"), &C::GetOpts, &C::SetOpts, TEdOptInfo(), QStringLiteral("TEdOpts"))
            .integer(QStringLiteral("Color"), &C::GetColor, &C::SetColor, QStringLiteral("TAlphaColor"))
            .integer(QStringLiteral("Result"), &C::GetResult, &C::SetResult, QStringLiteral("TModalResult"))
            .float64(QStringLiteral("When"), &C::GetWhen, &C::SetWhen, QStringLiteral("TDate"))
            .integer(QStringLiteral("Fixed"), &C::GetFixed, nullptr)
            .subObject(QStringLiteral("Font"), &C::Font, &C::SetFont, TpgnFont::staticClassInfo())
            .subObject(QStringLiteral("NoFont"), &C::GetNoFont, &C::SetNoFont, TpgnFont::staticClassInfo())
            .build();
    return info;
}

// A descendant that declares nothing more: hiding is inherited.
class TEdSampleChild : public TEdSample
{
    RTL_DECLARE_CLASS(TEdSampleChild)
public:
    using TEdSample::TEdSample;
};

// Declares nothing of its own, so its rows equal its parent's unless hidden for this class.
const rtl::ClassInfo& TEdSampleChild::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TEdSampleChild>(QStringLiteral("TEdSampleChild"), &TEdSample::staticClassInfo()).build();
    return info;
}

class PropertyEditors : public ::testing::Test
{
protected:
    // Runs once before the suite: fills the editor registries and adds the prInvProp text, so
    // rejected values raise exactly kInvalid.
    static void SetUpTestSuite()
    {
        pgnDsgnIntfInitialize();
        // The designer's table holds this text; the model suite has no dialogs library.
        pgnResources().Add(QStringLiteral("prInvProp"), QStringLiteral("Invalid property value"));
    }

    // The member keeps the point decimal settings in force for each test's lifetime, so number
    // texts below are read and shown with a point unless a test pins others.
    rtl::ScopedFormatSettings pin{testsupport::pointSettings()};

    // The editor of the named row of a one-object list.
    static TpgnPropertyEditor* row(TpgnPropertyList& list, const QString& name)
    {
        // Linear search by editor name; returns nullptr when no row has that name.
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetPropertyItem(i)->Editor->GetName() == name)
                return list.GetPropertyItem(i)->Editor.get();
        return nullptr;
    }

    // Names in list order, which the first case uses to check the sorting.
    static QStringList names(const TpgnPropertyList& list)
    {
        QStringList result;
        for (int i = 0; i < list.Count(); ++i)
            result << list.GetPropertyItem(i)->Editor->GetName();
        return result;
    }

    // An empty vector yields a null list instead of an empty one.
    static std::unique_ptr<TpgnPropertyList> listOf(std::vector<rtl::Persistent*> objects)
    {
        return pgnCreatePropertyList(objects, nullptr);
    }
};

// The raised text is the exception class prefix followed by the prInvProp resource text.
const QString kInvalid = QStringLiteral("Exception: Invalid property value");

TEST_F(PropertyEditors, RowsAreSortedPublishedPropertiesWithTheEditorOfTheirKindOrRegistration)
{
    TEdSample s;
    auto list = listOf({&s});
    ASSERT_TRUE(list);
    // Alphabetical, and including Name and Tag from Component.
    EXPECT_EQ(names(*list), QStringList({"Ch", "Color", "Count", "Fixed", "Font", "Kind", "Name", "NoFont", "Opts",
                                         "Ratio", "Result", "Size", "Tag", "When"}));
    // Plain kinds map to their kind's editor; Color, Result and When get theirs through the
    // registered type name, and Name through its own registration.
    const struct
    {
        const char* Row;
        const char* Editor;
    } cases[] = {
        {"Ch", "TpgnCharProperty"}, {"Name", "TpgnNameProperty"},      {"Color", "TpgnColorProperty"},       {"Count", "TpgnIntegerProperty"},
        {"Font", "TpgnClassProperty"},   {"Kind", "TpgnEnumProperty"},
        {"NoFont", "TpgnClassProperty"}, {"Opts", "TpgnSetProperty"},          {"Ratio", "TpgnFloatProperty"},
        {"Result", "TpgnModalResultProperty"}, {"When", "TpgnDateProperty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row(*list, c.Row)->ClassName(), c.Editor) << c.Row;

    // A set gets one sub-row per element; a sub-object its own rows; no object, no sub-rows.
    auto item = [&](const char* name) {
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetPropertyItem(i)->Editor->GetName() == name)
                return list->GetPropertyItem(i);
        // The cast gives both returns one pointer type, so the lambda's return type deduces.
        return static_cast<TpgnPropertyItem*>(nullptr);
    };
    ASSERT_TRUE(item("Opts")->SubProperty);
    EXPECT_EQ(names(*item("Opts")->SubProperty), QStringList({"eoA", "eoB", "eoC", "eoD"}));
    // A sub-list points back to the list that holds its row.
    EXPECT_EQ(item("Opts")->SubProperty->Parent(), list.get());
    ASSERT_TRUE(item("Font")->SubProperty);
    EXPECT_TRUE(names(*item("Font")->SubProperty).contains("Style"));
    // The font's sub-list edits the owned font itself.
    EXPECT_EQ(item("Font")->SubProperty->Component(), s.Font());
    // A null sub-object and a plain integer both give no sub-list.
    EXPECT_FALSE(item("NoFont")->SubProperty);
    EXPECT_FALSE(item("Count")->SubProperty);

    EXPECT_FALSE(listOf({}));
}

TEST_F(PropertyEditors, ValueTextsAndTypedValues)
{
    TEdSample s;
    auto list = listOf({&s});
    // Each case types a text into a row; on success Shown is what the row then displays, on Error
    // it is the raised text.
    const struct
    {
        const char* Row;
        const char* Typed;
        const char* Shown; // after typing; the raised text when Error
        bool Error;
    } cases[] = {
        {"Ch", "#9", "#9", false},
        {"Ch", " ", "#32", false},
        {"Ch", "#65", "A", false},
        {"Ch", "", "#0", false},
        {"Ch", "ab", "Exception: Invalid property value", true},
        {"Ch", "#65536", "Exception: Invalid property value", true},
        {"Ch", "#-1", "Exception: Invalid property value", true},
        {"Count", "42", "42", false},
        {"Count", "4x", "EConvertError: '4x' is not a valid integer value", true},
        {"Size", "1,5", "1.5", false},
        {"Size", " 2.25 ", "2.25", false},
        {"Size", "INF", "Exception: Invalid property value", true},
        {"Size", "-inf", "Exception: Invalid property value", true},
        {"Size", "NaN", "Exception: Invalid property value", true},
        {"Size", "1e400", "Exception: Invalid property value", true},
        {"Size", "1,5x", "EConvertError: '1.5x' is not a valid floating point value", true},
        {"Ratio", "1e39", "Exception: Invalid property value", true},
        {"Ratio", "0.5", "0.5", false},
        {"Kind", "ekthree", "ekThree", false},
        {"Kind", "ekFour", "Exception: Invalid property value", true},
        {"Color", "Red", "Red", false},
        {"Color", "#80112233", "#80112233", false},
        {"Color", "#00000000", "#00000000", false},
        {"Color", "Nope", "EConvertError: 'Nope' is not a valid colour value", true},
        {"Result", "mryes", "mrYes", false},
        {"Result", "15", "15", false},
        {"Result", "-3", "-3", false},
        {"Result", "", "mrNone", false},
        {"When", "", "", false},
    };
    for (const auto& c : cases) {
        TpgnPropertyEditor* e = row(*list, c.Row);
        ASSERT_TRUE(e) << c.Row;
        // Taken before typing, so a rejected text can be shown to leave the value as it was.
        const QString before = e->GetValue();
        const QString error = testsupport::raised([&] { e->SetValue(c.Typed); });
        if (c.Error) {
            EXPECT_EQ(error, c.Shown) << c.Row << " " << c.Typed;
            EXPECT_EQ(e->GetValue(), before) << "nothing written for " << c.Typed;
        } else {
            EXPECT_EQ(error, "") << c.Row << " " << c.Typed;
            EXPECT_EQ(e->GetValue(), c.Shown) << c.Row << " " << c.Typed;
        }
    }
    // The last accepted text per row ("", "" and "#00000000") writes zero back into each field.
    EXPECT_EQ(s.Ch, 0);
    EXPECT_EQ(s.Result, 0);
    EXPECT_EQ(s.Color, 0);

    // Under a comma separator both separators still read.
    rtl::ScopedFormatSettings comma(testsupport::commaSettings());
    row(*list, "Size")->SetValue("1.5");
    EXPECT_EQ(s.Size, 1.5);
    EXPECT_EQ(row(*list, "Size")->GetValue(), "1,5");
}

// Two objects with different sets: the set row shows the first object's set and is read-only, so
// editing happens through its element rows.
TEST_F(PropertyEditors, SetsShowTheirElementsAndElementRowsWriteTheFirstObjectsSetToAll)
{
    TEdSample a, b;
    a.Opts = {eoA, eoC};
    b.Opts = {eoB};
    auto list = listOf({&a, &b});
    TpgnPropertyItem* opts = nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetPropertyItem(i)->Editor->GetName() == "Opts")
            opts = list->GetPropertyItem(i);
    ASSERT_TRUE(opts && opts->SubProperty);
    EXPECT_EQ(opts->Editor->GetValue(), "[eoA,eoC]");
    EXPECT_TRUE(opts->Editor->GetAttributes().Contains(paReadOnly));
    TpgnPropertyEditor* c = row(*opts->SubProperty, "eoC");
    EXPECT_EQ(c->GetValue(), "True");
    // Clearing eoC writes a's set minus eoC, {eoA}, to both objects; b loses eoB and gains eoA.
    c->SetValue("false");
    EXPECT_EQ(a.Opts, TEdOpts({eoA}));
    EXPECT_EQ(b.Opts, TEdOpts({eoA})); // the first object's set, without C
    EXPECT_EQ(opts->Editor->GetValue(), "[eoA]");
    // Element rows accept only true or false, in any letter case.
    EXPECT_EQ(testsupport::raised([&] { c->SetValue("yes"); }), kInvalid);

    TpgnFont font;
    font.SetStyle(TFontStyles{fsBold, fsUnderline});
    auto fontList = listOf({&font});
    EXPECT_EQ(row(*fontList, "Style")->GetValue(), "[fsBold,fsUnderline]");
    font.SetStyle({});
    // GetValue reads the object each time, so the emptied style shows "[]" without rebuilding the
    // list.
    EXPECT_EQ(row(*fontList, "Style")->GetValue(), "[]");
}

TEST_F(PropertyEditors, SeveralObjectsShareRowsOfTheSameNameAndKindAndWriteToAll)
{
    TEdSample a, b;
    TpgnFont font; // shares Color (same kind), Name (another kind: string vs the component name), Style
    auto list = listOf({&a, &b});
    // With two objects a row needs both to have it, and the name editor takes one object only.
    EXPECT_FALSE(names(*list).contains("Name")) << "the name editor allows one object only";
    EXPECT_TRUE(names(*list).contains("Count"));
    row(*list, "Count")->SetValue("5");
    EXPECT_EQ(a.Count, 5);
    EXPECT_EQ(b.Count, 5);

    auto mixed = listOf({&a, &font});
    // Only rows present on both with a matching kind remain; Name differs in kind and Style is
    // absent from TEdSample.
    EXPECT_EQ(names(*mixed), QStringList({"Color", "Size"})) << "a 64-bit and a 32-bit float are one kind";
}

TEST_F(PropertyEditors, ReadOnlyPropertiesAndFreedObjectsAreSkippedWhenWriting)
{
    auto a = std::make_unique<TEdSample>();
    TEdSample b;
    auto list = listOf({a.get(), &b});
    row(*list, "Fixed")->SetValue("9");
    // A row with no setter is skipped for every object without raising.
    EXPECT_EQ(b.Fixed, 7);

    TpgnPropertyEditor* count = row(*list, "Count");
    // Freeing a while its list is shown leaves its slot as nullptr; the count stays 2, writes skip
    // the slot and the value is read from b.
    a.reset(); // freed while the list is shown
    count->SetValue("3");
    EXPECT_EQ(b.Count, 3);
    EXPECT_EQ(count->GetValue(), "3") << "the first live object is shown";
    EXPECT_EQ(count->ObjectCount(), 2);
    EXPECT_EQ(count->Objects(0), nullptr);
}

TEST_F(PropertyEditors, HiddenPropertiesDisappearForTheClassAndItsDescendants)
{
    // The static flag registers the hiding once per process, even if the test body runs again.
    static const bool hidden = [] {
        // Names are separated by semicolons and hidden for this class and its descendants, not for
        // the base class.
        pgnHideProperties(&TEdSampleChild::staticClassInfo(), "Opts;Font;Count");
        return true;
    }();
    (void)hidden;
    TEdSample base;
    TEdSampleChild child;
    EXPECT_TRUE(names(*listOf({&base})).contains("Opts"));
    const QStringList rows = names(*listOf({&child}));
    for (const char* gone : {"Opts", "Font", "Count"})
        EXPECT_FALSE(rows.contains(gone)) << gone;
    EXPECT_TRUE(rows.contains("Kind"));
    // The registry's removal steps over the hidden entries.
    pgnPropertyEditors().UnRegister(pgnPropertyEditorClass<TpgnTimeProperty>());
    pgnPropertyEditors().Register("TTime", nullptr, QString(), pgnPropertyEditorClass<TpgnTimeProperty>());
}

TEST_F(PropertyEditors, EditStepsThroughTheValueList)
{
    TEdSample s;
    auto list = listOf({&s});
    TpgnPropertyEditor* kind = row(*list, "Kind");
    const struct
    {
        TEdKind Before;
        TEdKind After;
    } cases[] = {{ekOne, ekThree}, {ekThree, ekTwo}, {ekTwo, ekOne}}; // sorted list: ekOne, ekThree, ekTwo
    for (const auto& c : cases) {
        s.Kind = c.Before;
        EXPECT_TRUE(kind->Edit());
        EXPECT_EQ(s.Kind, c.After);
    }
    // A value outside the list takes the first entry; an empty list edits nothing.
    TpgnPropertyEditor* result = row(*list, "Result");
    s.Result = 99;
    EXPECT_TRUE(result->Edit());
    // 99 is not in the list, so Edit takes the first entry, which writes 0.
    EXPECT_EQ(s.Result, 0);
    // An integer row has no value list, so Edit does nothing and returns false.
    EXPECT_FALSE(row(*list, "Count")->Edit());
}

TEST_F(PropertyEditors, ReferencesFindAnyObjectOfTheReportAndListThoseOfThePage)
{
    pgnModelInitialize();
    TpgnReport report(nullptr);
    auto* page1 = new TpgnReportPage(&report);
    auto* page2 = new TpgnReportPage(&report);
    auto* band = new TpgnMasterData(page1);
    auto* m1 = new TpgnMemoView(band);
    auto* m2 = new TpgnMemoView(band);
    auto* m3 = new TpgnMemoView(new TpgnMasterData(page2));
    int n = 0;
    // Names run O1 to O6 in this order, so m1 is O4, m2 O5 and m3, on the second page, O6.
    for (rtl::Component* c : std::vector<rtl::Component*>{page1, page2, band, m1, m2, m3})
        c->SetName(QStringLiteral("O%1").arg(++n));
    auto list = listOf({m1});
    TpgnPropertyEditor* flow = row(*list, "FlowTo");
    ASSERT_TRUE(flow);
    flow->GetValues();
    // The value list offers only other memos on m1's own page, so only O5.
    EXPECT_EQ(flow->Values(), QStringList({"O5"}));
    // Writing accepts any object of the report in any letter case, including m3 on the other page.
    flow->SetValue("o6");
    EXPECT_EQ(m1->FlowTo(), m3);
    EXPECT_EQ(flow->GetValue(), "O6");
    EXPECT_EQ(testsupport::raised([&] { flow->SetValue("Nowhere"); }), kInvalid);
    // Empty text clears the reference.
    flow->SetValue("");
    EXPECT_EQ(m1->FlowTo(), nullptr);
}

TEST_F(PropertyEditors, ComponentEditorMenusCarryTagsChecksAndSeparators)
{
    QMenu menu;
    TpgnComponentEditor editor(nullptr, nullptr, &menu);
    QList<int> clicked;
    // The callback receives the tag of each triggered action.
    editor.GetMenuItems([&](QAction* a) { clicked << pgnActionTag(a); });
    editor.AddItem("Visible", 52, true);
    editor.AddItem("Clear", 2, false, false);
    // A "-" caption makes a separator whose tag is -1 whatever tag was passed.
    editor.AddItem("-", 7, false);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    // A separator with tag -1 stands before the first added item, which is why four actions come
    // from three AddItem calls.
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(pgnActionTag(actions[0]), -1);
    EXPECT_TRUE(actions[1]->isCheckable());
    EXPECT_TRUE(actions[1]->isChecked());
    // Passing false as the fourth argument makes the item not checkable.
    EXPECT_FALSE(actions[2]->isCheckable());
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(pgnActionTag(actions[3]), -1);
    actions[1]->trigger();
    actions[2]->trigger();
    EXPECT_EQ(clicked, QList<int>({52, 2}));
    // The base editor runs nothing and has no editor of its own.
    EXPECT_FALSE(editor.Execute(52, true));
    EXPECT_FALSE(editor.HasEditor());
}

} // namespace
