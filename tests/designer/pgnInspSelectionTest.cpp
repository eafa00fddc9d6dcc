// The inspector over several objects at once: the rows they share, built from the classes
// present, are those of reducing every object's own list against the first one and merging it in;
// and the rows are built again only when the selection or a sub-object it holds changes.

#include "designer/inspector/pgnDesignerHooks.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/pgnDesignerInit.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace {

enum TSelMark
{
    smA,
    smB,
    smC,
    smD
};
using TSelMarks = rtl::EnumSet<TSelMark>;
enum TSelOtherMark
{
    soA,
    soX,
    soC
};
using TSelOtherMarks = rtl::EnumSet<TSelOtherMark>;

const rtl::EnumInfo& TSelMarkInfo()
{
    static const rtl::EnumInfo info("TSelMark", {"smA", "smB", "smC", "smD"});
    return info;
}

// Shares two names with TSelMark.
const rtl::EnumInfo& TSelOtherMarkInfo()
{
    static const rtl::EnumInfo info("TSelOtherMark", {"smA", "smX", "smC"});
    return info;
}

class TSelB;

// Sub-objects of every kind: a set, a font, an object of another class, itself. (Properties that
// hold these classes are declared as holding persistent objects: the classes describe each other.)
class TSelA : public rtl::Component
{
    RTL_DECLARE_CLASS(TSelA)
public:
    explicit TSelA(rtl::Component* AOwner = nullptr) : rtl::Component(AOwner) {}

    int Count = 0;
    TSelMarks Marks;
    QString Label;
    std::unique_ptr<TpgnFont> FFont = std::make_unique<TpgnFont>();
    TSelB* Other = nullptr;

    int GetCount() const { return Count; }
    void SetCount(int v) { Count = v; }
    TSelMarks GetMarks() const { return Marks; }
    void SetMarks(TSelMarks v) { Marks = v; }
    const QString& GetLabel() const { return Label; }
    void SetLabel(const QString& v) { Label = v; }
    TpgnFont* Font() const { return FFont.get(); }
    TSelB* GetOther() const { return Other; }
    TSelA* Self() const { return const_cast<TSelA*>(this); }
};

// The same names as TSelA with another kind (Count), another set type (Marks), a sub-object of
// another class (Font), and a way back up the chain.
class TSelB : public rtl::Component
{
    RTL_DECLARE_CLASS(TSelB)
public:
    explicit TSelB(rtl::Component* AOwner = nullptr) : rtl::Component(AOwner) {}

    QString Count;
    TSelOtherMarks Marks;
    QString Label;
    TSelA* FontA = nullptr;
    TSelA* Back = nullptr;

    const QString& GetCount() const { return Count; }
    void SetCount(const QString& v) { Count = v; }
    TSelOtherMarks GetMarks() const { return Marks; }
    void SetMarks(TSelOtherMarks v) { Marks = v; }
    const QString& GetLabel() const { return Label; }
    void SetLabel(const QString& v) { Label = v; }
    TSelA* GetFontA() const { return FontA; }
    TSelA* GetBack() const { return Back; }
};

const rtl::ClassInfo& TSelA::staticClassInfo()
{
    using C = TSelA;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TSelA"), &rtl::Component::staticClassInfo())
            .integer(QStringLiteral("Count"), &C::GetCount, &C::SetCount)
            .set(QStringLiteral("Marks"), &C::GetMarks, &C::SetMarks, TSelMarkInfo(), QStringLiteral("TSelMarks"))
            .string(QStringLiteral("Label"), &C::GetLabel, &C::SetLabel)
            .subObject(QStringLiteral("Font"), &C::Font, nullptr, TpgnFont::staticClassInfo())
            .subObject(QStringLiteral("Other"), &C::GetOther, nullptr, rtl::Persistent::staticClassInfo())
            .subObject(QStringLiteral("Self"), &C::Self, nullptr, rtl::Persistent::staticClassInfo())
            .build();
    return info;
}

const rtl::ClassInfo& TSelB::staticClassInfo()
{
    using C = TSelB;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TSelB"), &rtl::Component::staticClassInfo())
            .string(QStringLiteral("Count"), &C::GetCount, &C::SetCount)
            .set(QStringLiteral("Marks"), &C::GetMarks, &C::SetMarks, TSelOtherMarkInfo(),
                 QStringLiteral("TSelOtherMarks"))
            .string(QStringLiteral("Label"), &C::GetLabel, &C::SetLabel)
            .subObject(QStringLiteral("Font"), &C::GetFontA, nullptr, rtl::Persistent::staticClassInfo())
            .subObject(QStringLiteral("Back"), &C::GetBack, nullptr, rtl::Persistent::staticClassInfo())
            .build();
    return info;
}

// The rows of several objects as they were first built: every object's own list reduced against
// the first list and merged into it, one by one.
std::unique_ptr<TpgnPropertyList> intersectedRows(const std::vector<rtl::Persistent*>& Objects)
{
    std::vector<std::unique_ptr<TpgnPropertyList>> lists;
    for (rtl::Persistent* obj : Objects) {
        lists.push_back(std::make_unique<TpgnPropertyList>(nullptr));
        lists.back()->SetComponent(obj);
    }
    TpgnPropertyList& first = *lists.front();
    for (size_t k = 1; k < lists.size(); ++k)
        first.FillCommonProperties(*lists[k]);
    for (size_t k = 1; k < lists.size(); ++k) {
        lists[k]->FillCommonProperties(first);
        first.AddProperties(*lists[k]);
    }
    return std::move(lists.front());
}

using TLabels = std::map<const rtl::Persistent*, QString>;

// Names, by their path, for every sub-object Obj holds that has none yet.
void labelHeld(const rtl::Persistent* Obj, const QString& Path, TLabels& Labels)
{
    for (const rtl::PropInfo* p : Obj->classInfo().SortedProperties()) {
        const rtl::Persistent* held = p->GetObj && p->Kind != rtl::PropKind::Component ? p->GetObj(*Obj) : nullptr;
        const QString path = Path + QLatin1Char('.') + p->Name;
        if (held && Labels.emplace(held, path).second)
            labelHeld(held, path, Labels);
    }
}

// Every row, depth first: its name, editor class, and the objects and properties it writes.
QStringList describe(const TpgnPropertyList& List, const TLabels& Labels, int Level = 0)
{
    const auto label = [&](const rtl::Persistent* Obj) {
        const auto it = Labels.find(Obj);
        return it == Labels.end() ? QStringLiteral("?") : it->second;
    };
    QStringList lines;
    for (int i = 0; i < List.Count(); ++i) {
        const TpgnPropertyItem& item = *List.GetPropertyItem(i);
        const TpgnPropertyEditor& e = *item.Editor;
        QString line = QString(Level * 2, QLatin1Char(' ')) + e.GetName() + QLatin1Char(' ') + e.ClassName() +
                       QStringLiteral(" [");
        for (int k = 0; k < e.ObjectCount(); ++k)
            line += (k ? QStringLiteral(", ") : QString()) + label(e.Objects(k)) + QLatin1Char(':') +
                    e.PropInfos(k)->Name + QLatin1Char('/') + e.PropInfos(k)->TypeName;
        line += QLatin1Char(']');
        if (item.SubProperty)
            line += QStringLiteral(" of ") + label(item.SubProperty->Component());
        lines << line;
        if (item.SubProperty)
            lines << describe(*item.SubProperty, Labels, Level + 1);
    }
    return lines;
}

class InspectorSelection : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pgnModelInitialize();
        pgnDialogsInitialize();
        pgnDesignerInitialize();
        // One class edits Label one object at a time: mixed with the other, the row either goes
        // or writes only to the objects whose editor allows several.
        pgnPropertyEditors().Register(QString(), &TSelB::staticClassInfo(), QStringLiteral("Label"),
                                      pgnPropertyEditorClass<TpgnNameProperty>());
    }

    InspectorSelection()
        : measurer(std::make_shared<testsupport::FixedTextMeasurer>(7, 14)), scopedMeasurer(measurer)
    {
        pgnDesignerHooks() = TpgnDesignerHooks();
        pgnDesignerHooks().Units = [] { return duPixels; };
        page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        memo1 = new TpgnMemoView(band);
        memo1->SetName(QStringLiteral("Memo1"));
        memo1->SetBounds(10, 10, 100, 20);
        memo2 = new TpgnMemoView(band);
        memo2->SetName(QStringLiteral("Memo2"));
        memo2->SetBounds(120, 10, 100, 20);
        memo2->Font()->SetSize(14);
        sys = new TpgnSysMemoView(band);
        sys->SetName(QStringLiteral("SysMemo1"));
        line = new TpgnLineView(band);
        line->SetName(QStringLiteral("Line1"));
        picture = new TpgnPictureView(band);
        picture->SetName(QStringLiteral("Picture1"));
        // a1 -> b1 -> back to a1 (a chain that comes back); a2 -> b2 -> a3 (one that does not).
        a1.Other = &b1;
        b1.Back = &a1;
        b1.FontA = &a3;
        a2.Other = &b2;
        b2.Back = &a3;
        b2.FontA = &a2;
    }

    ~InspectorSelection() override { pgnDesignerHooks() = TpgnDesignerHooks(); }

    std::shared_ptr<testsupport::FixedTextMeasurer> measurer;
    platform::ScopedTextMeasurer scopedMeasurer;
    rtl::ScopedFormatSettings pin{testsupport::pointSettings()};
    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    TpgnMasterData* band = nullptr;
    TpgnMemoView* memo1 = nullptr;
    TpgnMemoView* memo2 = nullptr;
    TpgnSysMemoView* sys = nullptr;
    TpgnLineView* line = nullptr;
    TpgnPictureView* picture = nullptr;
    TSelA a1, a2, a3;
    TSelB b1, b2;

    TLabels labels() const
    {
        TLabels result;
        const std::pair<const rtl::Persistent*, const char*> named[] = {
            {memo1, "memo1"}, {memo2, "memo2"}, {sys, "sys"}, {line, "line"}, {picture, "picture"}, {band, "band"},
            {page, "page"},   {&a1, "a1"},     {&a2, "a2"},  {&a3, "a3"},   {&b1, "b1"},           {&b2, "b2"}};
        for (const auto& [obj, name] : named)
            result.emplace(obj, QString::fromLatin1(name));
        for (const auto& [obj, name] : named)
            labelHeld(obj, QString::fromLatin1(name), result);
        return result;
    }
};

} // namespace

TEST_F(InspectorSelection, SharedRowsFromTheClassesPresentEqualTheIntersectionOfEveryObjectsRows)
{
    const struct
    {
        const char* Name;
        std::vector<rtl::Persistent*> Objects;
    } cases[] = {
        {"one text", {memo1}},
        {"texts of one class", {memo1, memo2}},
        {"a text and a system text", {memo1, sys, memo2}},
        {"text, line, picture", {line, memo1, picture}},
        {"a band among views", {memo1, band, line}},
        {"the page and a text", {page, memo1}},
        {"the same object twice", {memo2, memo2}},
        {"sub-objects of other classes under one name", {&a1, &b1}},
        {"the same, the other first", {&b1, &a1}},
        {"chains that come back and that do not", {&a1, &a2}},
        {"the other order", {&a2, &a1, &a3}},
        {"classes that share nothing but plain rows", {&a2, memo1, &b2}},
    };
    const TLabels names = labels();
    for (const auto& c : cases) {
        const std::unique_ptr<TpgnPropertyList> built = pgnCreatePropertyList(c.Objects, nullptr);
        const std::unique_ptr<TpgnPropertyList> expected = intersectedRows(c.Objects);
        ASSERT_TRUE(built) << c.Name;
        EXPECT_EQ(describe(*built, names), describe(*expected, names)) << c.Name;
    }
    // The table reaches what it is for: a set of another type paired by element names, a
    // sub-object of another class paired by row names, an editor for one object at a time.
    const QStringList mixed = describe(*pgnCreatePropertyList({&a1, &b1}, nullptr), names);
    const auto topRow = [](const QStringList& Rows, const QString& Name) {
        return !Rows.filter(QRegularExpression(QLatin1Char('^') + Name + QLatin1Char(' '))).isEmpty();
    };
    EXPECT_TRUE(mixed.contains(QStringLiteral("  smA TpgnSetElementProperty [a1:Marks/TSelMarks, b1:Marks/TSelOtherMarks]")))
        << mixed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mixed.contains(QStringLiteral("  smB TpgnSetElementProperty [a1:Marks/TSelMarks]")));
    EXPECT_TRUE(mixed.contains(QStringLiteral("Label TpgnStringProperty [a1:Label/String]")));
    EXPECT_FALSE(topRow(describe(*pgnCreatePropertyList({&b1, &a1}, nullptr), names), QStringLiteral("Label")));
    EXPECT_FALSE(topRow(mixed, QStringLiteral("Count"))) << "a number in one class, a text in the other";
    EXPECT_TRUE(topRow(mixed, QStringLiteral("Font")));
}

TEST_F(InspectorSelection, RowsStayWhileTheObjectsAndTheirSubObjectsDo)
{
    TpgnObjectInspector insp(nullptr);
    insp.resize(300, 900);
    insp.Inspect({memo1, memo2});
    const auto rowOf = [&](const QString& Name) {
        for (int i = 0; i < insp.RowCount(); ++i)
            if (insp.Row(i)->Editor->GetName() == Name)
                return i;
        return -1;
    };
    const int built = insp.Rebuilds();
    // Font opened, Left chosen.
    insp.Row(rowOf(QStringLiteral("Font")))->Expanded = true;
    insp.DoResize();
    insp.SetItemIndex(rowOf(QStringLiteral("Left")));
    const int rows = insp.RowCount();
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("10"));

    // What a nudge does: both move, the designer asks for the rows again.
    memo1->SetLeft(11);
    memo2->SetLeft(121);
    insp.UpdateProperties();
    EXPECT_EQ(insp.Rebuilds(), built) << "same objects, same sub-objects";
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("11")) << "the value shown is read again";
    EXPECT_EQ(insp.RowCount(), rows) << "the opened font stays open";
    EXPECT_EQ(insp.Row(insp.ItemIndex())->Editor->GetName(), QStringLiteral("Left"));

    // A freed object leaves the selection: built anew for the one left.
    delete memo2;
    memo2 = nullptr;
    insp.UpdateProperties();
    EXPECT_EQ(insp.Rebuilds(), built + 1);
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{memo1});

    // A sub-object put in another's place: built anew, its rows edit the new one.
    insp.Inspect({&a2, &a3});
    const int before = insp.Rebuilds();
    a3.Other = &b1;
    insp.UpdateProperties();
    EXPECT_EQ(insp.Rebuilds(), before + 1);
    const TpgnPropertyItem* other = insp.Row(rowOf(QStringLiteral("Other")));
    ASSERT_TRUE(other && other->SubProperty);
    EXPECT_EQ(other->SubProperty->GetPropertyItem(0)->Editor->ObjectCount(), 2) << "b2 and now b1";
    EXPECT_EQ(other->SubProperty->GetPropertyItem(0)->Editor->Objects(1), &b1);
    insp.UpdateProperties();
    EXPECT_EQ(insp.Rebuilds(), before + 1);
}
