/*
 * Exercises the design-time registries: the object palette collection, the component-editor and
 * property-editor collections, the export-filter list, and the start-up routine that fills the
 * global property-editor collection. Small report, dialog and editor classes are declared here.
 * Their class infos are chained to library parents, so lookups that walk a class's ancestry have a
 * path to follow. Each test builds its own collection where it can. The tests that touch the
 * global class table or the global editor collection either undo what they added or allow for
 * items other tests left there.
 */
#include "model/pgnDsgnIntf.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

#include <memory>

namespace {

// A concrete report component whose drawing does nothing; it gives the registry tests a class that
// descends from TpgnReportComponent.
class TRegView : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TRegView)
public:
    explicit TRegView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}
};

// Derives from TRegView, so a lookup for a memo can fall back to entries made for the view.
class TRegMemo : public TRegView
{
    RTL_DECLARE_CLASS(TRegMemo)
public:
    explicit TRegMemo(rtl::Component* AOwner) : TRegView(AOwner) {}
};

class TRegPicture : public TRegView
{
    RTL_DECLARE_CLASS(TRegPicture)
public:
    explicit TRegPicture(rtl::Component* AOwner) : TRegView(AOwner) {}
};

// A dialog-control descendant; registered with no category, it must come out as ctDialog.
class TRegControl : public TpgnDialogControl
{
    RTL_DECLARE_CLASS(TRegControl)
public:
    explicit TRegControl(rtl::Component* AOwner) : TpgnDialogControl(AOwner) {}
};

const rtl::ClassInfo& TRegView::staticClassInfo()
{
    // The function-local static builds the info once, on the first call. The parent pointer links
    // the class into the ancestry that category and editor lookups walk.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRegView>("TpgnRegView", &TpgnReportComponent::staticClassInfo()).creatable().build();
    return info;
}

const rtl::ClassInfo& TRegMemo::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRegMemo>("TpgnRegMemo", &TRegView::staticClassInfo()).creatable().build();
    return info;
}

const rtl::ClassInfo& TRegPicture::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRegPicture>("TpgnRegPicture", &TRegView::staticClassInfo()).build();
    return info;
}

const rtl::ClassInfo& TRegControl::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRegControl>("TpgnRegControl", &TpgnDialogControl::staticClassInfo()).build();
    return info;
}

// Editors that remember what they were made with.
class TViewEditor : public TpgnComponentEditor
{
    RTL_DECLARE_CLASS(TViewEditor)
public:
    using TpgnComponentEditor::TpgnComponentEditor;
};

class TMemoEditor : public TpgnComponentEditor
{
    RTL_DECLARE_CLASS(TMemoEditor)
public:
    using TpgnComponentEditor::TpgnComponentEditor;
};

class TBaseEditor : public TpgnComponentEditor
{
    RTL_DECLARE_CLASS(TBaseEditor)
public:
    using TpgnComponentEditor::TpgnComponentEditor;
};

// Each editor's class info carries its own name, which the tests read back through ClassName() to
// tell which editor a lookup produced.
const rtl::ClassInfo& TViewEditor::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TViewEditor>("TViewEditor", &TpgnComponentEditor::staticClassInfo()).build();
    return info;
}

const rtl::ClassInfo& TMemoEditor::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TMemoEditor>("TMemoEditor", &TpgnComponentEditor::staticClassInfo()).build();
    return info;
}

const rtl::ClassInfo& TBaseEditor::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBaseEditor>("TBaseEditor", &TpgnComponentEditor::staticClassInfo()).build();
    return info;
}

// Fills the event-editor slot in the property tests; inheriting the constructors is enough because
// only its class info is compared.
class TEventProperty : public TpgnPropertyEditor
{
    RTL_DECLARE_CLASS(TEventProperty)
public:
    using TpgnPropertyEditor::TpgnPropertyEditor;
};

const rtl::ClassInfo& TEventProperty::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TEventProperty>("TEventProperty", &TpgnPropertyEditor::staticClassInfo()).build();
    return info;
}

TEST(ObjectRegistry, DuplicatesFlagsAndCategories)
{
    TpgnObjectCollection objects;
    QImage bmp(16, 16, QImage::Format_ARGB32);
    // The first registration supplies the category name and a 16 by 16 button image; with no image
    // index given, the index stays -1.
    objects.RegisterObject(&TRegMemo::staticClassInfo(), bmp, "Text");
    // A second entry for the same class with the same flags is dropped, so the count stays 1 here.
    objects.RegisterObject(&TRegMemo::staticClassInfo(), QImage()); // same class, same flags
    // Flags 1 differ from the first entry's 0, so this is kept as a second item, with hint "Rich"
    // and image index 5.
    objects.RegisterObject1(&TRegMemo::staticClassInfo(), QImage(), "Rich", "", 1, 5);
    ASSERT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects.Items(0).CategoryName, QStringLiteral("Text"));
    EXPECT_EQ(objects.Items(0).ButtonBmp.size(), QSize(16, 16));
    EXPECT_EQ(objects.Items(0).ButtonImageIndex, -1);
    EXPECT_EQ(objects.Items(1).Flags, 1);
    EXPECT_EQ(objects.Items(1).ButtonHint, QStringLiteral("Rich"));
    EXPECT_EQ(objects.Items(1).ButtonImageIndex, 5);
    // Registered by name too, so templates naming it can be read.
    EXPECT_EQ(rtl::findClass("tpgnregmemo"), &TRegMemo::staticClassInfo());
    // Registration put the class into the global name table, which outlives this test; this takes
    // it out again.
    rtl::unregisterClass(TRegMemo::staticClassInfo());

    struct Case
    {
        const rtl::ClassInfo* Class;
        TpgnObjectCategories Given;
        TpgnObjectCategories Expected;
    };
    // With no category given, the category follows the class's ancestry: data sets and databases
    // get ctData, report components ctReport, dialog controls and components ctDialog. A non-empty
    // given set is kept as it is, as the picture row shows.
    const Case cases[] = {
        {&TpgnUserDataSet::staticClassInfo(), {}, {ctData}},
        {&TpgnCustomDatabase::staticClassInfo(), {}, {ctData}},
        {&TRegView::staticClassInfo(), {}, {ctReport}},
        {&TRegControl::staticClassInfo(), {}, {ctDialog}},
        {&TpgnDialogComponent::staticClassInfo(), {}, {ctDialog}},
        {&TRegPicture::staticClassInfo(), {ctReport, ctDMP}, {ctReport, ctDMP}},
    };
    TpgnObjectCollection categories;
    for (const Case& c : cases)
        categories.RegisterObject1(c.Class, QImage(), "", "", 0, -1, c.Given);
    ASSERT_EQ(categories.Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(categories.Items(i).Category, cases[i].Expected) << cases[i].Class->Name().toStdString();
    for (const Case& c : cases)
        rtl::unregisterClass(*c.Class);

    // A category entry has no class and no page set.
    categories.RegisterCategory("Shapes", QImage(), "Shapes hint", 12);
    const TpgnObjectItem& cat = categories.Items(6);
    EXPECT_EQ(cat.ClassRef, nullptr);
    EXPECT_EQ(cat.CategoryName, QStringLiteral("Shapes"));
    EXPECT_EQ(cat.ButtonImageIndex, 12);
    EXPECT_TRUE(cat.Category.IsEmpty());

    // Unregister removes every item of the class, both flag variants, taking the count from 2 to
    // 0.
    objects.Unregister(&TRegMemo::staticClassInfo());
    EXPECT_EQ(objects.Count(), 0);
}

TEST(ComponentEditorRegistry, DerivedBeatsAncestorLastAncestorWins)
{
    TpgnComponentEditorCollection editors;
    TRegMemo memo(nullptr);
    TRegPicture picture(nullptr);
    // An empty collection gives nullptr rather than an editor.
    EXPECT_EQ(editors.GetComponentEditor(&memo, nullptr, nullptr), nullptr);

    editors.Register(&TRegView::staticClassInfo(), pgnComponentEditorClass<TViewEditor>());
    // Only an ancestor is registered, so the memo gets the view's editor, made with the memo as
    // its component.
    auto onlyView = editors.GetComponentEditor(&memo, nullptr, nullptr);
    ASSERT_NE(onlyView, nullptr);
    EXPECT_EQ(onlyView->ClassName(), QStringLiteral("TViewEditor"));
    EXPECT_EQ(onlyView->Component(), &memo);

    // The memo now has an exact entry and gets TMemoEditor, while the picture only matches the
    // view entry and still gets TViewEditor.
    editors.Register(&TRegMemo::staticClassInfo(), pgnComponentEditorClass<TMemoEditor>());
    EXPECT_EQ(editors.GetComponentEditor(&memo, nullptr, nullptr)->ClassName(), QStringLiteral("TMemoEditor"));
    EXPECT_EQ(editors.GetComponentEditor(&picture, nullptr, nullptr)->ClassName(), QStringLiteral("TViewEditor"));

    // An exact match registered before a later ancestor still wins.
    TpgnComponentEditorCollection ordered;
    ordered.Register(&TRegMemo::staticClassInfo(), pgnComponentEditorClass<TMemoEditor>());
    // TpgnComponent is an ancestor of TRegMemo, so this entry matches too, but it ranks below the
    // exact one even though it comes later.
    ordered.Register(&TpgnComponent::staticClassInfo(), pgnComponentEditorClass<TBaseEditor>());
    EXPECT_EQ(ordered.GetComponentEditor(&memo, nullptr, nullptr)->ClassName(), QStringLiteral("TMemoEditor"));

    // Among ancestors the one registered last wins.
    TpgnComponentEditorCollection ancestors;
    ancestors.Register(&TpgnComponent::staticClassInfo(), pgnComponentEditorClass<TBaseEditor>());
    ancestors.Register(&TRegView::staticClassInfo(), pgnComponentEditorClass<TViewEditor>());
    EXPECT_EQ(ancestors.GetComponentEditor(&picture, nullptr, nullptr)->ClassName(), QStringLiteral("TViewEditor"));

    // Removing by editor class drops only the memo entry, so the memo falls back to the view's
    // editor.
    editors.UnRegister(pgnComponentEditorClass<TMemoEditor>());
    EXPECT_EQ(editors.Count(), 1);
    EXPECT_EQ(editors.GetComponentEditor(&memo, nullptr, nullptr)->ClassName(), QStringLiteral("TViewEditor"));
}

TEST(PropertyEditorRegistry, LookUpRules)
{
    TpgnPropertyEditorCollection editors;
    const auto& color = pgnPropertyEditorClass<TpgnColorProperty>();
    const auto& name = pgnPropertyEditorClass<TpgnNameProperty>();
    const auto& fontName = pgnPropertyEditorClass<TpgnFontNameProperty>();
    const auto& event = pgnPropertyEditorClass<TEventProperty>();

    // Before RegisterEventEditor no item serves event types, so the lookup gives -1.
    EXPECT_EQ(editors.GetPropertyEditor("TpgnNotifyEvent", nullptr, "OnClick"), -1); // no event editor yet
    // The trailing numbers are the indices the items get; the expected values below refer to them.
    editors.Register("TAlphaColor", nullptr, "", color);                                   // 0
    editors.Register("TAlphaColor", nullptr, "", name);                                    // 1
    editors.Register("String", nullptr, "", name);                                         // 2
    editors.Register("String", &TpgnFont::staticClassInfo(), "Name", fontName);            // 3
    editors.Register("TComponentName", nullptr, "Name", name);                             // 4
    editors.RegisterEventEditor(event);                                                    // 5
    editors.Register("TpgnNotifyEvent", nullptr, "", color);                               // 6
    // EventEditorItem holds the index of the item that RegisterEventEditor added.
    EXPECT_EQ(editors.EventEditorItem(), 5);

    TpgnFont font;
    TRegView view(nullptr);
    struct Case
    {
        const char* Type;
        const rtl::Persistent* Component;
        const char* Name;
        int Expected;
    };
    // Type names ending in "event", in any case, go to the event editor, even though item 6 names
    // TpgnNotifyEvent itself. "TpgnEventsEvent" fails because the first "event" in it is not at
    // the end. Otherwise a class-and-name item is tried first: it matches the component's class
    // and the property name, ignoring case and type. Type-only items come next, earliest first, so
    // item 0 beats item 1. A name-only item such as 4 needs both its type and its name to match.
    const Case cases[] = {
        {"TpgnNotifyEvent", &view, "OnBeforePrint", 5}, // script events, whatever else is registered
        {"tpgngetvalueevent", nullptr, "", 5},
        {"TpgnEventsEvent", nullptr, "", -1},           // "event" first found before the end
        {"TAlphaColor", &view, "Color", 0},             // the earliest type-only item
        {"talphacolor", nullptr, "", 0},
        {"String", &font, "name", 3},                   // class and name beat the type-only item
        {"Integer", &font, "Name", 3},                  // the class item's type is not compared
        {"String", &view, "Name", 2},
        {"TComponentName", &view, "NAME", 4},
        {"TComponentName", &view, "Caption", -1},
        {"Double", &view, "Left", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editors.GetPropertyEditor(c.Type, c.Component, c.Name), c.Expected) << c.Type << " " << c.Name;

    // Unregistering moves the event editor's index with its item.
    editors.UnRegister(name);
    EXPECT_EQ(editors.Count(), 4);
    EXPECT_EQ(editors.EventEditorItem(), 2);
    EXPECT_EQ(editors.Items(2).EditorClass, &event);
    EXPECT_EQ(editors.GetPropertyEditor("TpgnNotifyEvent", nullptr, ""), 2);
    // With its item gone, the event index resets to -1 and event types find nothing.
    editors.UnRegister(event);
    EXPECT_EQ(editors.EventEditorItem(), -1);
    EXPECT_EQ(editors.GetPropertyEditor("TpgnNotifyEvent", nullptr, ""), -1);
}

TEST(PropertyEditorRegistry, StartUpRegistersTheEightEditorsInOrder)
{
    pgnDsgnIntfInitialize();
    // The second call adds nothing; the eight editors are registered only once.
    pgnDsgnIntfInitialize(); // once only
    TpgnPropertyEditorCollection& editors = pgnPropertyEditors();
    ASSERT_GE(editors.Count(), 8);
    struct Row
    {
        const char* Type;
        const rtl::ClassInfo* Class;
        const char* Name;
        const char* Editor;
    };
    const Row rows[] = {
        {"TComponentName", nullptr, "Name", "TpgnNameProperty"},
        {"TAlphaColor", nullptr, "", "TpgnColorProperty"},
        {"String", &TpgnFont::staticClassInfo(), "Name", "TpgnFontNameProperty"},
        {"TModalResult", nullptr, "", "TpgnModalResultProperty"},
        {"TCursor", nullptr, "", "TpgnCursorProperty"},
        {"TDateTime", nullptr, "", "TpgnDateTimeProperty"},
        {"TDate", nullptr, "", "TpgnDateProperty"},
        {"TTime", nullptr, "", "TpgnTimeProperty"},
    };
    // Other start-ups run by earlier tests of the process may have registered theirs among them;
    // the eight come in this order.
    std::vector<int> at;
    // Each row is searched from just past the previous row's match, so the rows must appear in
    // this order, though other items may sit between them.
    int from = 0;
    for (const Row& row : rows) {
        int j = from;
        while (j < editors.Count() && !(editors.Items(j).PropertyType == QLatin1String(row.Type) &&
                                        editors.Items(j).ComponentClass == row.Class &&
                                        editors.Items(j).PropertyName == QLatin1String(row.Name)))
            ++j;
        ASSERT_LT(j, editors.Count()) << row.Type;
        const TpgnPropertyEditorItem& item = editors.Items(j);
        EXPECT_EQ(item.EditorClass->ClassRef->Name(), QString::fromLatin1(row.Editor));
        EXPECT_TRUE(item.EditorClass->ClassRef->InheritsFrom(TpgnPropertyEditor::staticClassInfo()));
        at.push_back(j);
        from = j + 1;
    }
    // The factory makes the editor with its designer.
    auto* designer = reinterpret_cast<TpgnCustomDesigner*>(&editors);
    // at[3] is the position of the TModalResult row. Its factory returns an owned editor that
    // keeps the designer pointer it was given.
    std::unique_ptr<TpgnPropertyEditor> made = editors.Items(at[3]).EditorClass->Create(designer);
    EXPECT_EQ(made->ClassName(), QStringLiteral("TpgnModalResultProperty"));
    EXPECT_EQ(made->Designer(), designer);

    // A font's Name gets the font-name editor; a colour property the colour editor.
    TpgnFont font;
    const rtl::PropInfo* fontNameProp = font.classInfo().FindProperty("Name");
    // The font-name item wins through its class and property name; it sits at index 2 of the
    // global collection.
    EXPECT_EQ(editors.GetPropertyEditor(fontNameProp->TypeName, &font, "Name"), 2);
    const rtl::PropInfo* colorProp = font.classInfo().FindProperty("Color");
    // Color's type name is TAlphaColor, which matches the type-only colour item.
    EXPECT_EQ(editors.Items(editors.GetPropertyEditor(colorProp->TypeName, &font, "Color")).EditorClass,
              &pgnPropertyEditorClass<TpgnColorProperty>());
}

TEST(PropertyEditorRegistry, ModalResultNames)
{
    const QStringList& names = pgnModalResultNames();
    // There are fifteen names, indexed by the modal-result constants, so each constant's name sits
    // at the constant's own value.
    ASSERT_EQ(names.size(), 15);
    EXPECT_EQ(names[mrNone], QStringLiteral("mrNone"));
    EXPECT_EQ(names[mrOk], QStringLiteral("mrOk"));
    EXPECT_EQ(names[mrClose], QStringLiteral("mrClose"));
    EXPECT_EQ(names[mrTryAgain], QStringLiteral("mrTryAgain"));
    EXPECT_EQ(names[mrYesToAll], QStringLiteral("mrYesToAll"));
}

TEST(ExportFilterRegistry, NilAndDuplicatesAddNothing)
{
    TpgnExportFilterCollection filters;
    int a = 0, b = 0; // stand-ins: the registry never looks inside a filter
    auto* fa = reinterpret_cast<TpgnCustomExportFilter*>(&a);
    auto* fb = reinterpret_cast<TpgnCustomExportFilter*>(&b);
    // A null filter is ignored and a filter already held is not added again, leaving fa and fb in
    // registration order.
    filters.Register(nullptr);
    filters.Register(fa);
    filters.Register(fa);
    filters.Register(fb);
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(filters.Items(0).Filter, fa);
    // Removing fa shifts fb down to index 0.
    filters.Unregister(fa);
    ASSERT_EQ(filters.Count(), 1);
    EXPECT_EQ(filters.Items(0).Filter, fb);
}

TEST(Registries, SingletonsAreOneEach)
{
    // Each accessor returns the same object on every call.
    EXPECT_EQ(&pgnObjects(), &pgnObjects());
    EXPECT_EQ(&pgnComponentEditors(), &pgnComponentEditors());
    EXPECT_EQ(&pgnPropertyEditors(), &pgnPropertyEditors());
    EXPECT_EQ(&pgnExportFilters(), &pgnExportFilters());
}

} // namespace
