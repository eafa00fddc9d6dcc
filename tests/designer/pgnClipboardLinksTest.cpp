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
#include "tests/support/EngineTemplates.h"

#include <QAction>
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
    // PageFooter1. Page2 is the subreport's page.
    static void build(TpgnReport& Report)
    {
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

    // Edit > Paste with Band chosen, and a click on the surface that places the pasted objects,
    // which follow the mouse until then. Answers the objects pasted.
    static std::vector<TpgnComponent*> paste(TpgnDesignerForm& F, TpgnComponent* Band)
    {
        choose(F, Band);
        const std::vector<TpgnComponent*> before = F.Rep()->AllObjects();
        edit(F, "PasteMI");
        const QPoint at(300, 200);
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
        {Kind::Page, "CopyMI", "Subreport2", "Page2"},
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
    // comes before MasterData1 pasted there, which it would name.
    for (const Kind kind : {Kind::FlowTo, Kind::SeriesBand, Kind::Child, Kind::Page}) {
        SCOPED_TRACE(std::string("another report: ") + sourceOf(kind));
        turnTo(f, second);
        choose(f, find(sourceOf(kind)));
        edit(f, "CopyMI");
        turnTo(second, f);
        const std::vector<TpgnComponent*> pasted = paste(second, band);
        ASSERT_FALSE(pasted.empty());
        EXPECT_EQ(pasted.front()->Name(), QString::fromLatin1(sourceOf(kind)));
        EXPECT_EQ(nameOf(linked(kind, pasted.front())), QStringLiteral("nil"));
    }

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
