// The designer component: its published settings and events, its stored form, the window's menu
// items under its restrictions, the preview designer's band button, and the insertion event. Also
// the report options' picture in the inspector.

#include "tests/designer/DesignerWindowFixture.h"

#include "designer/inspector/pgnInsp.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/trees/pgnDragData.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnXMLSerializer.h"
#include "platform/Canvas.h"
#include "preview/pgnToolButton.h"

#include <gtest/gtest.h>

#include <QAction>

#include <memory>

using testsupport::DesignerWindowFixture;

namespace {

// Tests the designer component and how it acts on the designer window, using the window fixture's
// report and form. Helpers collect a class's published property names, find a property row by
// editor name, draw the armed object by a press and release on the workspace, and list the
// inspector's rows for one object. The fixture's destructor drops the picture editor slot that the
// picture test puts in the shared dialog table. Tests that need restrictions build a TpgnDesigner
// before calling open(), so the restrictions are in force when the window is built.
QStringList publishedNames(const rtl::ClassInfo& Class)
{
    QStringList names;
    for (const rtl::PropInfo* p : Class.Properties())
        names << p->Name;
    return names;
}

// Searches the list linearly and returns the first row whose editor has the name, or nullptr when
// none does; callers turn nullptr into a failed assertion.
TpgnPropertyItem* itemNamed(TpgnPropertyList& List, const QString& Name)
{
    for (int i = 0; i < List.Count(); ++i)
        if (List.GetPropertyItem(i)->Editor->GetName() == Name)
            return List.GetPropertyItem(i);
    return nullptr;
}

class DesignerComponent : public DesignerWindowFixture
{
protected:
    // Runs after every test of the fixture, so the slot installed by the picture test does not
    // stay in the shared dialog table for later tests.
    ~DesignerComponent() override { pgnDialogTable().Editors.erase(QStringLiteral("TpgnPictureEditorForm")); }

    // A press at (X, Y) and a release at (X2, Y2) on the surface, which draws the armed object.
    void draw(double X, double Y, double X2, double Y2)
    {
        // Both points are moved by 2 on each axis before they reach the workspace, and the calls
        // come in the order of a real drag: move, press, move, release.
        ws().MouseMove(Qt::NoModifier, X + 2, Y + 2);
        ws().MouseDown(Qt::LeftButton, Qt::NoModifier, X + 2, Y + 2);
        ws().MouseMove(Qt::NoModifier, X2 + 2, Y2 + 2);
        ws().MouseUp(Qt::LeftButton, Qt::NoModifier, X2 + 2, Y2 + 2);
    }

    // The inspector's rows of the objects it is given.
    QStringList rowsOf(rtl::Persistent* Obj)
    {
        // The inspection stays in force after return; a caller that passes a stack object clears
        // it with Inspect({}) before the object is destroyed.
        form->Inspector()->Inspect({Obj});
        QStringList names;
        for (int i = 0; i < form->Inspector()->RowCount(); ++i)
            names << form->Inspector()->Row(i)->Editor->GetName();
        return names;
    }
};

} // namespace

TEST_F(DesignerComponent, PublishesItsSettingsAndEventsAndStoresTheSettings)
{
    // The order is checked as well as the names: the published settings come first and the events
    // last.
    EXPECT_EQ(publishedNames(TpgnDesigner::staticClassInfo()),
              QStringList({"Name", "Tag", "CloseQuery", "DefaultScriptLanguage", "DefaultFont", "DefaultLeftMargin",
                           "DefaultRightMargin", "DefaultTopMargin", "DefaultBottomMargin", "DefaultPaperSize",
                           "DefaultOrientation", "OpenDir", "SaveDir", "TemplatesExt", "TemplateDir", "Standalone",
                           "Restrictions", "RTLLanguage", "MemoParentFont", "OnLoadReport", "OnLoadRecentReport",
                           "OnSaveReport", "OnShow", "OnInsertObject", "OnShowStartupScreen", "OnGetTemplateList"}));

    // A component with no owner starts with Arial 10; settings left unset here, such as
    // DefaultRightMargin, are read back later with their default of 10.
    TpgnDesigner designer(nullptr);
    EXPECT_EQ(designer.DefaultFont()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(designer.DefaultFont()->Size(), 10);
    designer.DefaultPaperSize = 5;
    designer.DefaultLeftMargin = 20;
    designer.DefaultOrientation = poLandscape;
    designer.CloseQuery = false;
    designer.TemplatesExt = QStringLiteral("frt");
    designer.Restrictions = {drDontEditReportData, drDontPreviewReport};
    // A host event is set only so that the check below can show that events stay out of the stored
    // form.
    designer.OnShow = [](QObject*) {};
    {
        // The font is destroyed at the end of this block and its size is changed to 30 after the
        // setter runs, so the component's size of 12 cannot come from this object.
        TpgnFont font;
        font.SetName(QStringLiteral("Courier New"));
        font.SetSize(12);
        font.SetStyle({fsBold});
        designer.SetDefaultFont(&font);
        font.SetSize(30);
    }
    EXPECT_EQ(designer.DefaultFont()->Size(), 12) << "the setter copies";

    TpgnXMLSerializer writer(nullptr);
    const QString stored = writer.ObjToXML(&designer);
    // Each setting is looked for as an attribute with a leading blank; the nested font appears as
    // a dotted DefaultFont.Name attribute, and enum and boolean values are stored by name
    // (poLandscape, False).
    for (const char* part : {" DefaultPaperSize=\"5\"", " DefaultLeftMargin=\"20\"", " CloseQuery=\"False\"",
                             " DefaultOrientation=\"poLandscape\"", " DefaultFont.Name=\"Courier New\"",
                             " TemplatesExt=\"frt\""})
        EXPECT_TRUE(stored.contains(QLatin1String(part))) << part << " in " << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1String("OnShow"))) << "host events are not written";

    // Read back into a component made by its class name, as a host form is read.
    const rtl::ClassInfo* cls = rtl::findClass(QStringLiteral("TpgnDesigner"));
    ASSERT_TRUE(cls);
    // Create(nullptr) makes an instance with no owner, which the unique_ptr frees; the
    // dynamic_cast checks that the class found by name is really the designer component.
    std::unique_ptr<rtl::Persistent> made(cls->Create(nullptr));
    auto* read = dynamic_cast<TpgnDesigner*>(made.get());
    ASSERT_TRUE(read);
    TpgnXMLSerializer reader(nullptr);
    reader.XMLToObj(stored, read);
    // An empty error list together with the values below shows that each written attribute was
    // read back into the fresh component.
    EXPECT_EQ(reader.Errors().Count(), 0);
    EXPECT_EQ(read->DefaultPaperSize, 5);
    EXPECT_EQ(read->DefaultLeftMargin, 20);
    EXPECT_EQ(read->DefaultRightMargin, 10);
    EXPECT_EQ(read->DefaultOrientation, poLandscape);
    EXPECT_FALSE(read->CloseQuery);
    EXPECT_EQ(read->TemplatesExt, QStringLiteral("frt"));
    EXPECT_EQ(read->Restrictions, TpgnDesignerRestrictions({drDontEditReportData, drDontPreviewReport}));
    EXPECT_EQ(read->DefaultFont()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(read->DefaultFont()->Size(), 12);
    EXPECT_EQ(read->DefaultFont()->Style(), TFontStyles({fsBold}));
}

TEST_F(DesignerComponent, TheInspectorShowsTheComponentsSettings)
{
    TpgnDesignerForm& f = open();
    TpgnDesigner designer(nullptr);
    // rowsOf leaves the stack designer inspected; the Inspect({}) at the end releases it before
    // the designer is destroyed.
    const QStringList rows = rowsOf(&designer);
    for (const char* name : {"CloseQuery", "DefaultFont", "DefaultPaperSize", "DefaultOrientation", "Restrictions",
                             "TemplatesExt", "MemoParentFont"})
        EXPECT_TRUE(rows.contains(QLatin1String(name))) << name;
    // A value typed into the inspector reaches the field.
    const int row = static_cast<int>(rows.indexOf(QStringLiteral("DefaultPaperSize")));
    f.Inspector()->Row(row)->Editor->SetValue(QStringLiteral("8"));
    EXPECT_EQ(designer.DefaultPaperSize, 8);
    f.Inspector()->Inspect({});
}

TEST_F(DesignerComponent, RestrictionsDisableTheirMenuItemsAndButtons)
{
    // Each case lists the items that a set of restrictions turns off, and every item not listed
    // must stay enabled; PreviewB is checked separately against PreviewMI below.
    const struct
    {
        TpgnDesignerRestrictions Restrictions;
        std::vector<const char*> Disabled;
    } cases[] = {
        {{drDontEditReportData, drDontPreviewReport}, {"ReportDataMI", "PreviewMI", "PreviewB"}},
        {{drDontChangeReportOptions}, {"ReportSettingsMI", "ReportStylesMI"}},
        {{drDontEditVariables}, {"VariablesMI"}},
    };
    const char* const items[] = {"ReportDataMI", "PreviewMI", "ReportSettingsMI", "ReportStylesMI", "VariablesMI"};
    for (const auto& c : cases) {
        // The component is made before open() so the window sees its restrictions, and the form is
        // reset before the component, so the window never outlives the component in force.
        auto restricting = std::make_unique<TpgnDesigner>(nullptr);
        restricting->Restrictions = c.Restrictions;
        TpgnDesignerForm& f = open();
        for (const char* item : items) {
            // off is true when the item is named in the case's Disabled list; the names are
            // compared as C strings.
            const bool off = std::find_if(c.Disabled.begin(), c.Disabled.end(), [&](const char* d) {
                                 return qstrcmp(d, item) == 0;
                             }) != c.Disabled.end();
            EXPECT_EQ(f.MenuItem(QString::fromLatin1(item))->isEnabled(), !off) << item;
        }
        EXPECT_EQ(f.Button(QStringLiteral("PreviewB"))->isEnabled(), f.MenuItem(QStringLiteral("PreviewMI"))->isEnabled());
        form.reset();
        restricting.reset();
    }
    // Once every component is freed, the same items are all enabled, and so is the band button.
    TpgnDesignerForm& f = open();
    for (const char* item : items)
        EXPECT_TRUE(f.MenuItem(QString::fromLatin1(item))->isEnabled()) << item << " without a component";
    EXPECT_TRUE(f.ObjectBandB()->isEnabled());
}

TEST_F(DesignerComponent, ThePreviewDesignerDisablesTheBandButton)
{
    // open(true) builds the preview designer, which turns off the band button and the preview and
    // variables items without any restricting component.
    TpgnDesignerForm& f = open(true);
    EXPECT_FALSE(f.ObjectBandB()->isEnabled());
    EXPECT_FALSE(f.MenuItem(QStringLiteral("PreviewMI"))->isEnabled());
    EXPECT_FALSE(f.MenuItem(QStringLiteral("VariablesMI"))->isEnabled());
}

TEST_F(DesignerComponent, OnInsertObjectGetsTheNewObject)
{
    TpgnDesignerForm& f = open();
    TpgnDesigner designer(nullptr);
    std::vector<TpgnComponent*> inserted;
    designer.OnInsertObject = [&](TpgnComponent* Sender) { inserted.push_back(Sender); };

    // The band spans 40 to 140 vertically, and ReloadPages rebuilds the surface so the band is
    // there to receive the drawn object.
    auto* band = new TpgnMasterData(f.Page());
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 40, 700, 100);
    f.ReloadPages(1);
    const TpgnPoint size = f.GetDefaultObjectSize();
    // The memo class is armed with the window's default object size; draw then places it from (20,
    // 60) to (120, 80), inside the band.
    ws().SetInsertion(&TpgnMemoView::staticClassInfo(), size.X, size.Y, 0);
    draw(20, 60, 120, 80);
    // The callback runs once per insertion, with the new object as its sender, and the first memo
    // gets the name Memo1.
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_TRUE(dynamic_cast<TpgnMemoView*>(inserted[0]));
    EXPECT_EQ(inserted[0], find("Memo1"));

    // A field from the data tree: the object made last is the sender.
    const auto mime = pgnMakeDataTreeMime(QStringLiteral("<Date>"));
    auto& surface = dynamic_cast<TDesignerWorkspace&>(ws());
    // DragOver must accept the data before DragDrop makes the memo; (300, 100) lies inside the
    // band. The new memo is named after the field, and its text is the field in brackets.
    ASSERT_TRUE(surface.DragOver(mime.get(), QPointF(300, 100)));
    surface.DragDrop(mime.get(), QPointF(300, 100));
    ASSERT_EQ(inserted.size(), 2u);
    ASSERT_TRUE(inserted[1]);
    EXPECT_EQ(inserted[1]->Name(), QStringLiteral("Date"));
    EXPECT_EQ(dynamic_cast<TpgnMemoView*>(inserted[1])->Text().trimmed(), QStringLiteral("[Date]"));
}

TEST_F(DesignerComponent, TheReportOptionsPictureIsEditedWithThePictureEditorAndKeptInTheFile)
{
    TpgnDesignerForm& f = open();
    // The report's rows include ReportOptions, whose SubProperty list holds the nested properties;
    // the loop keeps the last row with that name.
    f.Inspector()->Inspect({&report});
    TpgnPropertyItem* options = nullptr;
    for (int i = 0; i < f.Inspector()->RowCount(); ++i)
        if (f.Inspector()->Row(i)->Editor->GetName() == QLatin1String("ReportOptions"))
            options = f.Inspector()->Row(i);
    ASSERT_TRUE(options && options->SubProperty);
    TpgnPropertyItem* picture = itemNamed(*options->SubProperty, QStringLiteral("Picture"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Editor->ClassName(), QStringLiteral("TpgnPictureProperty"));
    // Before any edit the picture is empty, and its editor shows (Not assigned); after a
    // successful edit it shows (Picture).
    EXPECT_EQ(picture->Editor->GetValue(), QStringLiteral("(Not assigned)"));

    // The slot registered for the picture dialog fills the bitmap it is given with a 4 by 3 red
    // image and reports OK; the fixture's destructor removes it again.
    pgnDialogTable().Editors[QStringLiteral("TpgnPictureEditorForm")] = [](rtl::Persistent* Value) {
        QImage red(4, 3, QImage::Format_ARGB32);
        red.fill(Qt::red);
        dynamic_cast<TBitmap*>(Value)->Assign(red);
        return true;
    };
    EXPECT_TRUE(picture->Editor->Edit());
    EXPECT_EQ(report.ReportOptions()->Picture()->Width(), 4);
    EXPECT_EQ(picture->Editor->GetValue(), QStringLiteral("(Picture)"));

    // Files hold the picture as before: in the options' own data, not as a published value.
    TpgnXMLSerializer writer(nullptr);
    const QString stored = writer.ObjToXML(report.ReportOptions());
    EXPECT_FALSE(stored.contains(QLatin1String("Picture."))) << stored.toStdString();
    TpgnReportOptions back(nullptr);
    TpgnXMLSerializer reader(nullptr);
    // Reading into a fresh TpgnReportOptions gives back the 4-pixel width and the red first pixel,
    // compared as rgba, although no Picture attribute was written.
    reader.XMLToObj(stored, &back);
    EXPECT_EQ(back.Picture()->Width(), 4);
    EXPECT_EQ(back.Picture()->Image().pixel(0, 0), QColor(Qt::red).rgba());
    f.Inspector()->Inspect({});
}
