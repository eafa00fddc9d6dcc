// The report tree (nodes, pictures, selection in step with a designer) and both trees docked in
// the designer window.

#include "designer/trees/pgnReportTree.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/pgnDesignerInit.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "script/kt_init.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>

namespace {

// An object class of a test: registered with a button picture, or not at all.
class TTreeShape : public TpgnView
{
    // The declare and define macros give TTreeShape the class info that the picture test registers
    // with a picture and then removes again.
    RTL_DECLARE_CLASS(TTreeShape)
public:
    using TpgnView::TpgnView;
};
RTL_DEFINE_PLAIN_CLASS(TTreeShape, TpgnView)

class TUnlistedShape : public TpgnView
{
    // TUnlistedShape is never registered, so its objects have no registry entry to take a picture
    // from.
    RTL_DECLARE_CLASS(TUnlistedShape)
public:
    using TpgnView::TpgnView;
};
RTL_DEFINE_PLAIN_CLASS(TUnlistedShape, TpgnView)

template <class T> T* make(TpgnComponent* Parent, const char* Name)
{
    auto* c = new T(Parent);
    c->SetName(QString::fromLatin1(Name));
    return c;
}

// Collects each node's column-0 text in node order, so that a whole tree can be checked against
// one list.
QStringList texts(const std::vector<TpgnTreeViewItem*>& Nodes)
{
    QStringList result;
    for (const TpgnTreeViewItem* n : Nodes)
        result << n->text(0);
    return result;
}

// The report is built in a fixed order: a data page with Customers and Stray, then Page1 with
// MasterData1 and Memo1, then Page2 with ReportTitle1. The node indexes used by the tests (3 for
// Page1, 4 for the band, 7 for the title) follow from this order.
class ReportTree : public ::testing::Test
{
protected:
    ReportTree()
    {
        // The model, script and dialog initializers run before any object of the report is built.
        pgnModelInitialize();
        ktInitialize();
        pgnDialogsInitialize();
        data = make<TpgnDataPage>(&report, "Data");
        ds = make<TpgnUserDataSet>(data, "Customers");
        // Stray is a text on the data page. The listing test expects it to be missing from the
        // tree, because only the data page's dialog components are listed.
        make<TpgnMemoView>(data, "Stray");
        page = make<TpgnReportPage>(&report, "Page1");
        band = make<TpgnMasterData>(page, "MasterData1");
        memo = make<TpgnMemoView>(band, "Memo1");
        page2 = make<TpgnReportPage>(&report, "Page2");
        title = make<TpgnReportTitle>(page2, "ReportTitle1");
    }

    // The report is declared before the designer, and members are built in declaration order, so
    // &report already points at a constructed report when the designer gets it.
    TpgnReport report{nullptr};
    modeltest::TIdleDesigner designer{nullptr, &report};
    TpgnDataPage* data;
    TpgnUserDataSet* ds;
    TpgnReportPage* page;
    TpgnMasterData* band;
    TpgnMemoView* memo;
    TpgnReportPage* page2;
    TpgnReportTitle* title;
};

} // namespace

// The image index comes from the object's own class first. Classes without one of their own fall
// back to the object registry's entry. A class with neither gets -1.
TEST_F(ReportTree, PicturesFollowTheClassThenTheObjectRegistry)
{
    // These objects have no owner, because only their class decides the picture.
    TpgnDialogPage dialog(nullptr);
    TpgnPageHeader ph(nullptr);
    TpgnPageFooter pf(nullptr);
    TpgnReportSummary rs(nullptr);
    TpgnColumnHeader ch(nullptr);
    TpgnColumnFooter cf(nullptr);
    TpgnHeader h(nullptr);
    TpgnFooter f(nullptr);
    TpgnDetailData dd(nullptr);
    TpgnSubdetailData sd(nullptr);
    TpgnDataBand6 d6(nullptr);
    TpgnGroupHeader gh(nullptr);
    TpgnGroupFooter gf(nullptr);
    TpgnChild child(nullptr);
    TpgnOverlay overlay(nullptr);
    TTreeShape shape(nullptr);
    TUnlistedShape unlisted(nullptr);
    // The last argument is the picture index that the table below expects for TTreeShape, 77.
    pgnObjects().RegisterObject1(&TTreeShape::staticClassInfo(), QImage(), QString(), QString(), 0, 77);
    // Master, detail, subdetail and TpgnDataBand6 bands all expect the same index, 162. The data
    // page expects 53, apart from the 134–166 run.
    const struct
    {
        const TpgnComponent* Component;
        int Image;
    } cases[] = {{&report, 134}, {page, 135},  {&dialog, 136}, {data, 53},    {title, 154}, {&rs, 155},
                 {&ph, 156},     {&pf, 157},   {&ch, 158},     {&cf, 159},    {&h, 160},    {&f, 161},
                 {band, 162},    {&dd, 162},   {&sd, 162},     {&d6, 162},    {&gh, 163},   {&gf, 164},
                 {&child, 165},  {&overlay, 166}, {&shape, 77}, {&unlisted, -1}};
    // The class name is streamed into the failure message, so a wrong row names its class.
    for (const auto& c : cases)
        EXPECT_EQ(pgnReportTreeImageIndex(c.Component), c.Image) << c.Component->ClassName().toStdString();
    // pgnObjects() is reached globally, so the entry made above is removed again and later tests
    // don't see it.
    pgnObjects().Unregister(&TTreeShape::staticClassInfo());
}

// On a blank strip the tree draws its pictures itself: every node of every kind shows one.
TEST_F(ReportTree, EveryNodeShowsItsPicture)
{
    // This adds a dialog page to the report and one band of each kind to Page2. CreateUniqueName
    // gives each one a name to show as its node text.
    for (TpgnComponent* c : std::initializer_list<TpgnComponent*>{
             new TpgnDialogPage(&report), new TpgnPageHeader(page2), new TpgnPageFooter(page2),
             new TpgnReportSummary(page2), new TpgnColumnHeader(page2), new TpgnColumnFooter(page2),
             new TpgnHeader(page2), new TpgnFooter(page2), new TpgnGroupHeader(page2), new TpgnGroupFooter(page2),
             new TpgnChild(page2), new TpgnOverlay(page2)})
        c->CreateUniqueName();
    pgnDesignerInitialize(); // the standard objects' registry entries
    // Blanking the shared image strip leaves the tree to draw every picture itself, which is what
    // the pixel count below checks.
    pgnResources().SetImages(QImage());
    TpgnReportTreeForm form(nullptr, &designer);
    form.UpdateItems();
    // Converting to ARGB32 makes qAlpha read a real alpha channel for each pixel.
    const QImage strip = form.Tree()->PicBitmap()->Image().convertToFormat(QImage::Format_ARGB32);
    // The fixture's 8 nodes plus the 12 objects added above make 20.
    ASSERT_EQ(form.Nodes().size(), 20u);
    for (const TpgnTreeViewItem* node : form.Nodes()) {
        if (node->text(0) == QLatin1String("Customers")) {
            EXPECT_EQ(node->ImageIndex(), -1) << "a user data set has no registry entry";
            continue;
        }
        // The node's picture cell in the strip. A cell counts as drawn when at least 12 of its
        // pixels are not fully transparent.
        const QRect cell = form.Tree()->GetBitmapRect(node->ImageIndex());
        int covered = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                covered += qAlpha(strip.pixel(x, y)) != 0;
        EXPECT_GE(covered, 12) << node->text(0).toStdString() << " (picture " << node->ImageIndex() << ")";
    }
    pgnResources().SetImages(QImage());
}

TEST_F(ReportTree, ListsTheReportWithOnlyDialogComponentsOfTheDataPage)
{
    TpgnReportTreeForm form(nullptr, &designer);
    form.UpdateItems();
    EXPECT_EQ(texts(form.Nodes()),
              (QStringList{"Report", "Data", "Customers", "Page1", "MasterData1", "Memo1", "Page2", "ReportTitle1"}));
    // Nodes and Components are parallel: index i of each belongs to the same object, and the
    // node's Data() points at it.
    ASSERT_EQ(form.Components().size(), form.Nodes().size());
    for (size_t i = 0; i < form.Nodes().size(); ++i)
        EXPECT_EQ(form.Nodes()[i]->Data(), form.Components()[i]);
    // Node 4, MasterData1, hangs under node 3, Page1, and is expanded when first built.
    EXPECT_EQ(form.Nodes()[4]->parent(), form.Nodes()[3]);
    EXPECT_TRUE(form.Nodes()[4]->isExpanded());
    EXPECT_EQ(form.TitleL()->text(), QStringLiteral("Report Tree"));

    {
        // While a designer component with drDontEditInternalDatasets exists, UpdateItems leaves
        // out the data page and its data set. The 8 nodes come back once the component has left
        // scope.
        TpgnDesigner component(nullptr);
        component.Restrictions.Include(drDontEditInternalDatasets);
        form.UpdateItems();
        EXPECT_EQ(texts(form.Nodes()),
                  (QStringList{"Report", "Page1", "MasterData1", "Memo1", "Page2", "ReportTitle1"}));
    }
    form.UpdateItems();
    EXPECT_EQ(form.Nodes().size(), 8u) << "without a designer component the data page shows";
}

TEST_F(ReportTree, SelectionGoesBothWays)
{
    TpgnReportTreeForm form(nullptr, &designer);
    int raised = 0;
    // The handler checks that the form is the sender and counts calls, so the test can tell a
    // selection made in the tree from one that only follows the designer.
    form.OnSelectionChanged = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &form);
        ++raised;
    };
    // Two objects are selected, but the tree selects only the node of the first one, Memo1.
    designer.SelectedObjects() = {memo, band};
    form.UpdateItems();
    ASSERT_TRUE(form.Tree()->Selected());
    EXPECT_EQ(form.Tree()->Selected()->text(0), QStringLiteral("Memo1")) << "the first selected object";
    EXPECT_EQ(raised, 0) << "following the designer raises nothing";

    // An empty designer selection leaves the tree's selected node as it was.
    designer.SelectedObjects().clear();
    form.UpdateSelection();
    EXPECT_EQ(form.Tree()->Selected()->text(0), QStringLiteral("Memo1")) << "no selection changes nothing";

    // Making node 7 current puts its component, ReportTitle1, alone into the designer's selection
    // and raises the handler exactly once.
    form.Tree()->setCurrentItem(form.Nodes()[7]);
    EXPECT_EQ(designer.SelectedObjects(), (std::vector<TpgnComponent*>{title}));
    EXPECT_EQ(raised, 1);
}

TEST_F(ReportTree, AnUnchangedTreeKeepsItsNodesAndTakesTheObjectsAnUndoMadeAnew)
{
    TpgnReportTreeForm form(nullptr, &designer);
    designer.SelectedObjects() = {memo};
    form.UpdateItems();
    // The node pointers are copied so that the test can later check that the same nodes are
    // reused, not rebuilt.
    const std::vector<TpgnTreeViewItem*> nodes = form.Nodes();
    TpgnTreeViewItem* bandNode = nodes[4];
    // The band node is collapsed by hand to check that this state survives an update that changes
    // no text.
    bandNode->setExpanded(false);

    // An undo frees every object and reads them again: same names, same places.
    delete memo;
    // The new memo has the old one's name and parent, so the tree's texts and shape are unchanged.
    // Only the node's Data() and the matching Components entry move to the new object.
    memo = make<TpgnMemoView>(band, "Memo1");
    designer.SelectedObjects() = {memo};
    form.UpdateItems();
    EXPECT_EQ(form.Nodes(), nodes) << "the same nodes";
    EXPECT_EQ(form.Nodes()[5]->Data(), memo);
    EXPECT_EQ(form.Components()[5], memo);
    EXPECT_FALSE(bandNode->isExpanded()) << "what the user closed stays closed";
    EXPECT_EQ(form.Tree()->Selected(), form.Nodes()[5]);

    // A new name, a new object or a new picture builds the tree again.
    memo->SetName(QStringLiteral("Renamed"));
    // The new name forces a rebuild, and the rebuilt band node is expanded again (checked just
    // below).
    form.UpdateItems();
    EXPECT_EQ(texts(form.Nodes())[5], QStringLiteral("Renamed"));
    EXPECT_TRUE(form.Nodes()[4]->isExpanded());
    make<TpgnMemoView>(band, "Memo2");
    form.UpdateItems();
    EXPECT_EQ(texts(form.Nodes()),
              (QStringList{"Report", "Data", "Customers", "Page1", "MasterData1", "Renamed", "Memo2", "Page2",
                           "ReportTitle1"}));
    delete title;
    // The fixture pointer is cleared so that it never refers to the freed title.
    title = nullptr;
    // The name is unchanged but the class is now a summary. Its picture, 155, matches the summary
    // row of the picture table, so the rebuild shows the new picture.
    make<TpgnReportSummary>(page2, "ReportTitle1");
    form.UpdateItems();
    EXPECT_EQ(form.Nodes().back()->CloseImageIndex(), 155) << "a summary's picture";
}

// ---- docked in the designer window ----

namespace {

// The fixture builds a whole designer window over a report with one data set of three fields,
// Page1 (empty) and Page2 holding ReportTitle1 with Memo2.
class DesignerTrees : public ::testing::Test
{
protected:
    // Every message box answers mrOk, so no dialog waits for a user. The hook in place before is
    // returned and kept in boxes, and the destructor puts it back.
    DesignerTrees() : boxes(platform::setMessageBoxHook([](const platform::MessageBoxRequest&) { return mrOk; }))
    {
        pgnDesignProgramInitialize();
        // The list of collapsed data-tree nodes is global. It is cleared here and in the
        // destructor, so one test's collapses never reach another.
        pgnDataTreeCollapsedNodes().clear();
        // Settings go to an ini file in the temporary directory, which is removed with the
        // fixture.
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        auto* data = make<TpgnDataPage>(&report, "Data");
        // The object is named CustomersDS, but the data tree shows its user name, Customers. Its
        // three field lines become three child nodes.
        auto* customers = make<TpgnUserDataSet>(data, "CustomersDS");
        customers->SetUserName(QStringLiteral("Customers"));
        customers->Fields().SetText(QStringLiteral("Name\nCity\nAmount\n"));
        report.DataSets()->Add(customers);
        auto* page1 = make<TpgnReportPage>(&report, "Page1");
        page1->SetDefaults();
        auto* page2 = make<TpgnReportPage>(&report, "Page2");
        page2->SetDefaults();
        // Memo2 lies on Page2, which the window doesn't show first. Choosing it is expected to
        // switch pages.
        make<TpgnMemoView>(make<TpgnReportTitle>(page2, "ReportTitle1"), "Memo2");
    }
    ~DesignerTrees() override
    {
        // The form is destroyed first, while the message-box hook still answers and before the
        // collapsed list is cleared.
        form.reset();
        pgnDataTreeCollapsedNodes().clear();
        platform::setMessageBoxHook(boxes);
    }

    // Assigning a new window destroys any earlier one. FormShow is called directly to run the
    // window's show-time set-up.
    TpgnDesignerForm& open()
    {
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report);
        form->FormShow(form.get());
        return *form;
    }

    // Members are destroyed in reverse order, so the printers set up here outlive the report and
    // the directory that holds its settings file.
    std::unique_ptr<modeltest::ScopedPrinters> printers = modeltest::virtualPrinterInPlace();
    QTemporaryDir dir;
    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> form;
    platform::MessageBoxHook boxes;
};

} // namespace

TEST_F(DesignerTrees, TheWindowDocksBothTreesAndKeepsThemInStep)
{
    TpgnDesignerForm& f = open();
    ASSERT_TRUE(f.DataTree());
    ASSERT_TRUE(f.ReportTree());
    // The data panel is docked in the right dock bar and the report tree in the left one, told
    // apart by object name.
    EXPECT_EQ(f.DataTree()->MainDataPanel()->parentWidget()->objectName(), QStringLiteral("RightDockTB"));
    EXPECT_EQ(f.ReportTree()->parentWidget()->objectName(), QStringLiteral("LeftDockTB"));
    EXPECT_TRUE(f.DataTree()->CBPanel()->isVisibleTo(f.DataTree()->MainDataPanel()));
    QTreeWidgetItem* customers = f.DataTree()->DataTree()->topLevelItem(0)->child(0);
    EXPECT_EQ(customers->text(0), QStringLiteral("Customers"));
    EXPECT_EQ(customers->childCount(), 3);

    // A band added by a command shows once the window records the change.
    auto* page1 = static_cast<TpgnReportPage*>(report.FindObject(QStringLiteral("Page1")));
    // Page1 is the page the window shows when it opens.
    ASSERT_EQ(f.Page(), page1);
    auto* band = make<TpgnMasterData>(page1, "MasterData1");
    // The names are read right after SetModified, with no event processing in between, so the
    // report tree is updated inside that call.
    f.SetModified(true);
    const QStringList names = texts(f.ReportTree()->Nodes());
    EXPECT_TRUE(names.contains(QStringLiteral("MasterData1"))) << names.join(',').toStdString();

    // The window's selection selects the node.
    f.SelectedObjects() = {band};
    // The window's handler is called by hand, after its selection was set directly.
    f.OnSelectionChanged(nullptr);
    EXPECT_EQ(f.ReportTree()->Tree()->Selected()->text(0), QStringLiteral("MasterData1"));

    // Choosing an object of another page shows that page with the object selected.
    auto* memo2 = report.FindObject(QStringLiteral("Memo2"));
    const auto& nodes = f.ReportTree()->Nodes();
    // Nodes and Components are parallel, so the position of Memo2 among the components gives its
    // node.
    const auto at = std::find(f.ReportTree()->Components().begin(), f.ReportTree()->Components().end(), memo2);
    ASSERT_NE(at, f.ReportTree()->Components().end());
    f.ReportTree()->Tree()->setCurrentItem(nodes[static_cast<size_t>(at - f.ReportTree()->Components().begin())]);
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page2"));
    ASSERT_FALSE(f.SelectedObjects().empty());
    EXPECT_EQ(f.SelectedObjects().front(), memo2);
    EXPECT_EQ(f.ReportTree()->Tree()->Selected()->text(0), QStringLiteral("Memo2"));

    // A data set selected alone selects its data-tree node.
    f.SelectedObjects() = {report.FindObject(QStringLiteral("CustomersDS"))};
    f.OnSelectionChanged(nullptr);
    ASSERT_TRUE(f.DataTree()->DataTree()->Selected());
    EXPECT_EQ(f.DataTree()->DataTree()->Selected()->text(0), QStringLiteral("Customers"));

    // The fixed size keeps the saved screenshots the same from run to run.
    f.resize(988, 610);
    f.show();
    testsupport::saveGrab(*f.ReportTree(), "report_tree.png");
    testsupport::saveGrab(f, "designer_trees.png");
}

// A click selects the node before Qt marks it selected: the node's object must still become the
// selection of the whole window.
TEST_F(DesignerTrees, AClickOnANodeSelectsItsObjectAloneEverywhere)
{
    auto* page1 = report.FindObject(QStringLiteral("Page1"));
    auto* band = make<TpgnMasterData>(page1, "MasterData1");
    // The band and memo get bounds that place them on the page shown by the window.
    band->SetBounds(0, 40, 700, 60);
    auto* memo1 = make<TpgnMemoView>(band, "Memo1");
    memo1->SetBounds(20, 10, 100, 20);
    TpgnDesignerForm& f = open();
    f.resize(988, 610);
    f.show();
    ASSERT_EQ(f.Page(), page1);
    // The test starts with the band selected, so each click has to replace a selection, not fill
    // an empty one.
    f.SelectedObjects() = {band};
    f.OnSelectionChanged(nullptr);

    // Memo1 is on the page already shown. Memo2 is on Page2, so its click also has to switch
    // pages.
    for (const char* name : {"Memo1", "Memo2"}) {
        SCOPED_TRACE(name);
        TpgnComponent* chosen = report.FindObject(QString::fromLatin1(name));
        const auto& components = f.ReportTree()->Components();
        const auto at = std::find(components.begin(), components.end(), chosen);
        ASSERT_NE(at, components.end());
        TpgnTreeViewItem* node = f.ReportTree()->Nodes()[static_cast<size_t>(at - components.begin())];
        QTreeWidget* tree = f.ReportTree()->Tree();
        // A real mouse click on the viewport, at the centre of the node's row, unlike the direct
        // setCurrentItem used in the docking test.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        EXPECT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{chosen});
        // The window, the workspace and the inspector must all hold the same single object. The
        // inspector's combo shows it as name, colon, class.
        EXPECT_EQ(*f.Workspace()->SelectedObjects(), std::vector<TpgnComponent*>{chosen});
        EXPECT_EQ(f.Inspector()->SelectedObjects(), std::vector<rtl::Persistent*>{chosen});
        EXPECT_EQ(f.Inspector()->ObjectsCB->currentText(), QString::fromLatin1(name) + QStringLiteral(": TpgnMemoView"));
        ASSERT_TRUE(tree->currentItem());
        EXPECT_EQ(tree->currentItem()->text(0), QString::fromLatin1(name));
    }
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page2")) << "Memo2's page is shown";
}

TEST_F(DesignerTrees, CollapsedDataSetsSurviveReopeningTheDesigner)
{
    TpgnDesignerForm& f = open();
    // The fixture cleared the collapsed list, so only this collapse of Customers can carry over to
    // the reopened window.
    f.DataTree()->DataTree()->topLevelItem(0)->child(0)->setExpanded(false);
    form.reset();
    TpgnDesignerForm& again = open();
    EXPECT_FALSE(again.DataTree()->DataTree()->topLevelItem(0)->child(0)->isExpanded());
}
