// Cut, Copy and Paste given as a person gives them (an object chosen in the report tree, the Edit
// menu, a click that places the pasted object) keep the object's links to the report's other
// objects, in the report and in its saved template; a link to an object that the report where it
// is pasted does not hold reads nil, as a load gives it.

#include "tests/designer/DesignerWindowFixture.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/trees/pgnReportTree.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "objects/chart/pgnChart.h"
#include "platform/ModalDialog.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/HangGuard.h"

#include <QAction>
#include <QDialog>
#include <QTabBar>
#include <QTimer>
#include <QTest>

#include <algorithm>

namespace {

// The linked objects: a text flowing to another, a chart whose series takes a data band, a band
// with a child band, a subreport showing a page.
enum class Kind
{
    FlowTo,
    SeriesBand,
    Child,
    Page
};

// The object of the kind on Page1 of the fixture, and the object it links to.
const char* sourceOf(Kind K)
{
    switch (K) {
    case Kind::FlowTo: return "Memo1";
    case Kind::SeriesBand: return "Chart1";
    case Kind::Child: return "MasterData1";
    case Kind::Page: return "Subreport1";
    }
    return "";
}

const char* targetOf(Kind K)
{
    switch (K) {
    case Kind::FlowTo: return "Memo2";
    case Kind::SeriesBand: return "MasterData1";
    case Kind::Child: return "Child1";
    case Kind::Page: return "Page2";
    }
    return "";
}

// What the link of the kind reads in Source; nullptr when Source is not of the kind's class.
rtl::Component* linked(Kind K, TpgnComponent* Source)
{
    switch (K) {
    case Kind::FlowTo:
        if (auto* text = dynamic_cast<TpgnCustomMemoView*>(Source))
            return text->FlowTo();
        break;
    case Kind::SeriesBand:
        if (auto* chart = dynamic_cast<TpgnChartView*>(Source); chart && chart->SeriesData()->Count() == 1)
            return chart->SeriesData()->GetSeries(0)->DataBand();
        break;
    case Kind::Child:
        if (auto* band = dynamic_cast<TpgnBand*>(Source))
            return band->Child();
        break;
    case Kind::Page:
        if (auto* subreport = dynamic_cast<TpgnSubreport*>(Source))
            return subreport->Page();
        break;
    }
    return nullptr;
}

QString nameOf(rtl::Component* C)
{
    return C ? C->Name() : QStringLiteral("nil");
}

class ClipboardLinks : public testsupport::DesignerWindowFixture
{
protected:
    ClipboardLinks() { build(report); }

    // Page1 holds ReportTitle1 with Memo1 (flowing to Memo2), Memo2, Chart1 (its series takes
    // MasterData1) and Subreport1 (showing Page2); MasterData1 with its child Child1; Child1;
    // PageFooter1. Page2 is the subreport's page: SubRows (one row) with SubText "sub" and
    // InnerSub, which shows Page3: InnerRows (one row) with InnerText "inner".
    static void build(TpgnReport& Report)
    {
        Report.EngineOptions()->SetNewSilentMode(simSilent);
        Report.CheckDataPage();
        TpgnReportPage* page = testsupport::addA4Page(&Report);
        auto* title = testsupport::addBand<TpgnReportTitle>(page, QStringLiteral("ReportTitle1"), 120, 20);
        auto* memo1 = text(title, "Memo1", 0);
        TpgnMemoView* memo2 = text(title, "Memo2", 200);
        memo1->SetFlowTo(memo2);
        auto* rows = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 40, 180);
        auto* chart = new TpgnChartView(title);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(400, 0, 100, 80);
        chart->AddSeries(csBar);
        chart->SeriesData()->GetSeries(0)->SetDataType(dtBandData);
        chart->SeriesData()->GetSeries(0)->SetDataBand(rows);
        auto* child = testsupport::addBand<TpgnChild>(page, QStringLiteral("Child1"), 30, 260);
        rows->SetChild(child);
        testsupport::addBand<TpgnPageFooter>(page, QStringLiteral("PageFooter1"), 60, 400);
        auto* subreport = new TpgnSubreport(title);
        subreport->SetName(QStringLiteral("Subreport1"));
        subreport->SetBounds(550, 0, 100, 40);
        subreport->SetPage(testsupport::addA4Page(&Report, QStringLiteral("Page2")));
        auto* subRows = rowsOn(subreport->Page(), "SubRows", "SubText", "sub");
        auto* inner = new TpgnSubreport(subRows);
        inner->SetName(QStringLiteral("InnerSub"));
        inner->SetBounds(200, 0, 100, 40);
        inner->SetPage(testsupport::addA4Page(&Report, QStringLiteral("Page3")));
        rowsOn(inner->Page(), "InnerRows", "InnerText", "inner");
    }

    // A band of one row on Page with a text.
    static TpgnMasterData* rowsOn(TpgnComponent* Page, const char* Band, const char* Text, const char* Shows)
    {
        auto* rows = testsupport::addBand<TpgnMasterData>(dynamic_cast<TpgnReportPage*>(Page),
                                                          QString::fromLatin1(Band), 60, 20);
        rows->SetRowCount(1);
        TpgnMemoView* memo = text(rows, Text, 0);
        memo->SetText(QString::fromLatin1(Shows));
        return rows;
    }

    static TpgnMemoView* text(TpgnComponent* Band, const char* Name, double Left)
    {
        auto* memo = new TpgnMemoView(Band);
        memo->SetName(QString::fromLatin1(Name));
        memo->SetBounds(Left, 0, 150, 20);
        memo->SetText(QString::fromLatin1(Name));
        return memo;
    }

    // The window on Page1 with a file to save to.
    TpgnDesignerForm& start()
    {
        report.SetFileName(dir.filePath(QStringLiteral("links.qtm")));
        TpgnDesignerForm& f = shown();
        f.SetPage(dynamic_cast<TpgnPage*>(find("Page1")));
        return f;
    }

    // A click on the object's node in the window's report tree.
    static void choose(TpgnDesignerForm& F, TpgnComponent* C)
    {
        ASSERT_TRUE(C);
        const auto& components = F.ReportTree()->Components();
        const auto at = std::find(components.begin(), components.end(), C);
        ASSERT_NE(at, components.end()) << C->Name().toStdString();
        TpgnTreeViewItem* node = F.ReportTree()->Nodes()[static_cast<size_t>(at - components.begin())];
        QTreeWidget* tree = F.ReportTree()->Tree();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        ASSERT_EQ(F.SelectedObjects(), std::vector<TpgnComponent*>{C});
    }

    // The window's menu item of that name (Edit > Cut, Copy, Paste, Delete, Undo; File > Save).
    static void edit(TpgnDesignerForm& F, const char* Item)
    {
        QAction* action = F.MenuItem(QString::fromLatin1(Item));
        ASSERT_TRUE(action && action->isEnabled()) << Item;
        action->trigger();
    }

    // Edit > Paste with Band chosen, and a click on the surface at At that places the pasted
    // objects, which follow the mouse until then. Answers the objects pasted.
    static std::vector<TpgnComponent*> paste(TpgnDesignerForm& F, TpgnComponent* Band, QPoint At = {300, 200})
    {
        choose(F, Band);
        const std::vector<TpgnComponent*> before = F.Rep()->AllObjects();
        edit(F, "PasteMI");
        const QPoint at = At;
        QTest::mouseMove(F.Workspace(), at - QPoint(20, 20));
        QTest::mouseMove(F.Workspace(), at);
        const int undo = F.UndoBuffer()->UndoCount();
        QTest::mouseClick(F.Workspace(), Qt::LeftButton, {}, at);
        EXPECT_EQ(F.UndoBuffer()->UndoCount(), undo + 1) << "the click records the paste";
        std::vector<TpgnComponent*> pasted;
        for (TpgnComponent* c : F.Rep()->AllObjects())
            if (std::find(before.begin(), before.end(), c) == before.end())
                pasted.push_back(c);
        return pasted;
    }

    // The page tabs' captions.
    static QStringList tabs(TpgnDesignerForm& F)
    {
        QStringList captions;
        for (int i = 0; i < F.Tabs()->count(); ++i)
            captions << F.Tabs()->tabText(i);
        return captions;
    }

    // A click on the page tab of that caption.
    static void showTab(TpgnDesignerForm& F, const char* Caption)
    {
        QTabBar* bar = F.Tabs();
        const int tab = static_cast<int>(tabs(F).indexOf(QString::fromLatin1(Caption)));
        ASSERT_GE(tab, 0) << Caption;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(bar->currentIndex(), tab);
    }

    // A click on the middle of the object on the surface, which shows its page.
    static void clickOn(TpgnDesignerForm& F, TpgnComponent* C)
    {
        ASSERT_TRUE(C);
        const double scale = F.Workspace()->Scale();
        const QPoint at(static_cast<int>((C->AbsLeft() + C->Width() / 2) * scale) + pgnSurfaceInset,
                        static_cast<int>((C->AbsTop() + C->Height() / 2) * scale) + pgnSurfaceInset);
        QTest::mouseClick(F.Workspace(), Qt::LeftButton, {}, at);
        ASSERT_EQ(F.SelectedObjects(), std::vector<TpgnComponent*>{C});
    }

    // File > Preview: what the preview shows, the texts of each page, "|" between pages.
    QString preview(TpgnDesignerForm& F)
    {
        QString shown = QStringLiteral("no preview");
        platform::ScopedModalDialogHook hook([&](QDialog&) {
            EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report.Timer()->isActive(); }));
            shown = testsupport::printedTexts(report);
            return mrOk;
        });
        edit(F, "PreviewMI");
        return shown;
    }

    // File > Save, and the template opened again and prepared: what it prints, as preview().
    QString reopened(TpgnDesignerForm& F)
    {
        edit(F, "SaveMI");
        TpgnReport saved(nullptr);
        if (!saved.LoadFromFile(report.FileName()))
            return QStringLiteral("not loaded");
        if (!saved.PrepareReport())
            return QStringLiteral("not prepared: ") + saved.Errors().Text();
        return testsupport::printedTexts(saved);
    }
};

} // namespace

TEST_F(ClipboardLinks, CutAndCopyThenPasteKeepTheLinksInTheReportAndItsTemplate)
{
    struct Case
    {
        Kind kind;
        const char* command;
        const char* pastedName; // the name the pasted object takes
        const char* target;     // what its link names after the paste and in the saved template
    };
    const Case cases[] = {
        {Kind::FlowTo, "CutMI", "Memo1", "Memo2"},
        {Kind::FlowTo, "CopyMI", "Memo3", "Memo2"},
        {Kind::SeriesBand, "CutMI", "Chart1", "MasterData1"},
        {Kind::SeriesBand, "CopyMI", "Chart2", "MasterData1"},
        {Kind::Child, "CutMI", "MasterData1", "Child1"},
        {Kind::Child, "CopyMI", "MasterData2", "Child1"},
        {Kind::Page, "CutMI", "Subreport1", "Page2"},
        {Kind::Page, "CopyMI", "Subreport2", "Page4"}, // a page of its own; InnerSub's copy shows Page5
    };
    TpgnDesignerForm& f = start();
    const int built = undoCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sourceOf(c.kind)) + " " + c.command);
        choose(f, find(sourceOf(c.kind)));
        edit(f, c.command);
        const std::vector<TpgnComponent*> pasted = paste(f, find("PageFooter1"));
        ASSERT_FALSE(pasted.empty());
        TpgnComponent* source = pasted.front();
        EXPECT_EQ(source->Name(), QString::fromLatin1(c.pastedName));
        const QString target = QString::fromLatin1(c.target);
        EXPECT_EQ(nameOf(linked(c.kind, source)), target);
        EXPECT_EQ(linked(c.kind, source), find(c.target)) << "the report's own object";

        edit(f, "SaveMI");
        TpgnReport saved(nullptr);
        ASSERT_TRUE(saved.LoadFromFile(report.FileName()));
        EXPECT_EQ(nameOf(linked(c.kind, saved.FindObject(source->Name()))), target)
            << "in the saved template";

        // Undo puts back the report as built, the link included.
        while (undoCount() > built)
            edit(f, "UndoMI");
        EXPECT_EQ(linked(c.kind, find(sourceOf(c.kind))), find(targetOf(c.kind)));
        EXPECT_EQ(find(c.pastedName) != nullptr, c.command == std::string("CutMI"));
    }
}

// A subreport deleted (Edit > Delete, the Delete key, Cut) takes its page with it, and the pages of
// the subreports on that page; pasted, it brings a page of its own holding copies of what its page
// holds, named as any paste names them, while the first keeps its page and its tab. The tabs follow,
// the preview and the saved template print every page once, inside its subreport, and Undo puts
// back the report as built.
TEST_F(ClipboardLinks, ASubreportGoesWithItsPageAndIsPastedWithACopyOfIt)
{
    struct Case
    {
        const char* what;
        const char* tab;                // the page tab the person turns to
        const char* select;             // the object chosen there with a click
        std::vector<const char*> steps; // menu items, or keys: "Delete", "Escape" (the pasted objects follow the mouse)
        const char* pasteOn;            // then Edit > Paste and a click placing it in that band
        QStringList pasted;             // the objects the paste made, by name
        QStringList tabs;               // the page tabs then
        const char* printed;            // what the preview and the saved template print
    };
    const QStringList built = {"Code", "Data", "Page1", "Subreport1", "InnerSub"};
    const char* const printedAsBuilt = "Memo1,,sub,inner";
    const Case cases[] = {
        {"Edit > Delete", "Page1", "Subreport1", {"DeleteMI"}, nullptr, {}, {"Code", "Data", "Page1"}, "Memo1,"},
        {"the Delete key", "Page1", "Subreport1", {"Delete"}, nullptr, {}, {"Code", "Data", "Page1"}, "Memo1,"},
        {"Edit > Cut", "Page1", "Subreport1", {"CutMI"}, nullptr, {}, {"Code", "Data", "Page1"}, "Memo1,"},
        {"Cut, then Paste",
         "Page1",
         "Subreport1",
         {"CutMI"},
         "ReportTitle1",
         {"Subreport1", "Page2", "SubRows", "SubText", "InnerSub", "Page3", "InnerRows", "InnerText"},
         built,
         printedAsBuilt},
        {"Copy, Paste, then Escape before the click that places it",
         "Page1",
         "Subreport1",
         {"CopyMI", "PasteMI", "Escape"},
         nullptr,
         {},
         built,
         printedAsBuilt},
        {"Copy, then Paste",
         "Page1",
         "Subreport1",
         {"CopyMI"},
         "ReportTitle1",
         {"Subreport2", "Page4", "MasterData2", "Memo3", "Subreport3", "Page5", "MasterData3", "Memo4"},
         {"Code", "Data", "Page1", "Subreport1", "InnerSub", "Subreport2", "Subreport3"},
         "Memo1,,sub,inner,sub,inner"},
        {"a subreport on a subreport's page, deleted",
         "Subreport1",
         "InnerSub",
         {"DeleteMI"},
         nullptr,
         {},
         {"Code", "Data", "Page1", "Subreport1"},
         "Memo1,,sub"},
        {"a subreport on a subreport's page, copied and pasted there",
         "Subreport1",
         "InnerSub",
         {"CopyMI"},
         "SubRows",
         {"Subreport2", "Page4", "MasterData2", "Memo3"},
         {"Code", "Data", "Page1", "Subreport1", "InnerSub", "Subreport2"},
         "Memo1,,sub,inner,inner"},
    };
    TpgnDesignerForm& f = start();
    ASSERT_EQ(tabs(f), built);
    ASSERT_EQ(preview(f), QString::fromLatin1(printedAsBuilt));
    const int before = undoCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showTab(f, c.tab);
        clickOn(f, find(c.select));
        for (const char* step : c.steps) {
            if (std::string(step) == "Delete")
                QTest::keyClick(f.Workspace(), Qt::Key_Delete);
            else if (std::string(step) == "Escape")
                QTest::keyClick(f.Workspace(), Qt::Key_Escape);
            else
                edit(f, step);
        }
        if (c.pasteOn) {
            TpgnComponent* band = find(c.pasteOn);
            ASSERT_TRUE(band);
            const QPoint at(420 + pgnSurfaceInset, static_cast<int>(band->AbsTop()) + 30 + pgnSurfaceInset);
            QStringList pasted;
            for (TpgnComponent* p : paste(f, band, at))
                pasted << p->Name();
            EXPECT_EQ(pasted, c.pasted);
        }
        EXPECT_EQ(tabs(f), c.tabs);
        EXPECT_EQ(preview(f), QString::fromLatin1(c.printed));
        EXPECT_EQ(tabs(f), c.tabs) << "after the preview";
        EXPECT_EQ(reopened(f), QString::fromLatin1(c.printed)) << "saved and opened again";

        while (undoCount() > before)
            edit(f, "UndoMI");
        EXPECT_EQ(tabs(f), built) << "after Undo";
        EXPECT_EQ(preview(f), QString::fromLatin1(printedAsBuilt)) << "after Undo";
    }

    // Where no page may be made, a subreport is not pasted: it would have no page of its own.
    TpgnDesigner restricting(nullptr);
    restricting.Restrictions = {drDontCreatePage};
    showTab(f, "Page1");
    clickOn(f, find("Subreport1"));
    edit(f, "CopyMI");
    choose(f, find("ReportTitle1"));
    const std::vector<TpgnComponent*> all = report.AllObjects();
    edit(f, "PasteMI");
    EXPECT_EQ(report.AllObjects(), all);
    EXPECT_EQ(tabs(f), built);
}

// A template saved by an earlier build may show one page in two subreports (a pasted one shared
// the page of the one copied). Deleting either leaves the page to the other, where it prints once.
TEST_F(ClipboardLinks, APageTwoSubreportsShowStaysWithTheOneLeft)
{
    const struct
    {
        const char* deleted;
        const char* left;
    } cases[] = {{"Shared", "Subreport1"}, {"Subreport1", "Shared"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        report.Clear();
        build(report);
        auto* shared = new TpgnSubreport(find("ReportTitle1"));
        shared->SetName(QStringLiteral("Shared"));
        shared->SetBounds(200, 60, 100, 40);
        shared->SetPage(dynamic_cast<TpgnSubreport*>(find("Subreport1"))->Page()); // the page's link is Shared's
        TpgnDesignerForm& f = start();
        ASSERT_EQ(tabs(f), (QStringList{"Code", "Data", "Page1", "Shared", "InnerSub"}));
        clickOn(f, find(c.deleted));
        edit(f, "DeleteMI");
        EXPECT_EQ(tabs(f), (QStringList{"Code", "Data", "Page1", QString::fromLatin1(c.left), "InnerSub"}));
        EXPECT_EQ(preview(f), QStringLiteral("Memo1,,sub,inner"));
        EXPECT_EQ(reopened(f), QStringLiteral("Memo1,,sub,inner"));
        form.reset();
    }
}

// Objects pasted together keep their links among them, whatever names they take.
TEST_F(ClipboardLinks, ABandAndItsChildBandCutOrCopiedTogetherStayLinked)
{
    const struct
    {
        const char* command;
        QStringList pasted; // the pasted band and child band, by the names they take
    } cases[] = {{"CutMI", {"MasterData1", "Child1"}}, {"CopyMI", {"MasterData2", "Child2"}}};
    TpgnDesignerForm& f = start();
    const int built = undoCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto* rows = find("MasterData1");
        auto* child = find("Child1");
        choose(f, rows);
        // A click with Shift on the child band adds it to the selection.
        const QPoint onChild(static_cast<int>(child->AbsLeft()) + 100 + pgnSurfaceInset,
                             static_cast<int>(child->AbsTop()) + 10 + pgnSurfaceInset);
        QTest::mouseClick(f.Workspace(), Qt::LeftButton, Qt::ShiftModifier, onChild);
        ASSERT_EQ(f.SelectedObjects(), (std::vector<TpgnComponent*>{rows, child}));
        edit(f, c.command);
        const std::vector<TpgnComponent*> pasted = paste(f, find("PageFooter1"));
        ASSERT_EQ(pasted.size(), 2u);
        EXPECT_EQ((QStringList{pasted[0]->Name(), pasted[1]->Name()}), c.pasted);
        EXPECT_EQ(linked(Kind::Child, pasted[0]), pasted[1]);
        if (find("Child1") != pasted[1]) {
            EXPECT_EQ(linked(Kind::Child, find("MasterData1")), find("Child1"))
                << "the copied band keeps its own";
        }
        while (undoCount() > built)
            edit(f, "UndoMI");
    }
}

TEST_F(ClipboardLinks, LinksToObjectsThatTheReportDoesNotHoldReadNil)
{
    TpgnDesignerForm& f = start();
    TpgnReport other(nullptr);
    other.SetIniFile(dir.filePath(QStringLiteral("other.ini")));
    other.CheckDataPage();
    auto* band = testsupport::addBand<TpgnPageFooter>(testsupport::addA4Page(&other),
                                                      QStringLiteral("PageFooter1"), 60, 400);
    TpgnDesignerForm second(nullptr, &other, false);
    second.FormShow(&second);
    second.resize(1000, 700);
    // The window the person turns to: shown and active, the other hidden behind it.
    const auto turnTo = [](QWidget& Shown, QWidget& Hidden) {
        Hidden.hide();
        Shown.show();
        QApplication::setActiveWindow(&Shown);
        QCoreApplication::processEvents();
    };

    // Copied in this window, pasted in another, whose report holds none of the targets. The chart
    // comes before MasterData1 pasted there, which it would name. A subreport brings its page,
    // which becomes a page of that report.
    const struct
    {
        Kind kind;
        const char* target;
    } elsewhere[] = {
        {Kind::FlowTo, "nil"}, {Kind::SeriesBand, "nil"}, {Kind::Child, "nil"}, {Kind::Page, "Page2"}};
    for (const auto& e : elsewhere) {
        SCOPED_TRACE(std::string("another report: ") + sourceOf(e.kind));
        turnTo(f, second);
        choose(f, find(sourceOf(e.kind)));
        edit(f, "CopyMI");
        turnTo(second, f);
        const std::vector<TpgnComponent*> pasted = paste(second, band);
        ASSERT_FALSE(pasted.empty());
        EXPECT_EQ(pasted.front()->Name(), QString::fromLatin1(sourceOf(e.kind)));
        rtl::Component* target = linked(e.kind, pasted.front());
        EXPECT_EQ(nameOf(target), QString::fromLatin1(e.target));
        EXPECT_EQ(target, target ? other.FindObject(target->Name()) : nullptr) << "the other report's";
    }
    EXPECT_EQ(tabs(second), (QStringList{"Code", "Data", "Page1", "Subreport1", "InnerSub"}));

    // The target deleted between Copy and Paste. The copy of the text takes the freed name Memo2,
    // and does not flow to itself.
    turnTo(f, second);
    const int built = undoCount();
    const struct
    {
        Kind kind;
        const char* pastedName;
    } deleted[] = {{Kind::FlowTo, "Memo2"}, {Kind::SeriesBand, "Chart2"}, {Kind::Child, "MasterData2"}};
    for (const auto& d : deleted) {
        SCOPED_TRACE(std::string("target deleted: ") + sourceOf(d.kind));
        choose(f, find(sourceOf(d.kind)));
        edit(f, "CopyMI");
        choose(f, find(targetOf(d.kind)));
        edit(f, "DeleteMI");
        ASSERT_EQ(find(targetOf(d.kind)), nullptr);
        const std::vector<TpgnComponent*> pasted = paste(f, find("PageFooter1"));
        ASSERT_FALSE(pasted.empty());
        EXPECT_EQ(pasted.front()->Name(), QString::fromLatin1(d.pastedName));
        EXPECT_EQ(nameOf(linked(d.kind, pasted.front())), QStringLiteral("nil"));
        while (undoCount() > built)
            edit(f, "UndoMI");
    }
}
