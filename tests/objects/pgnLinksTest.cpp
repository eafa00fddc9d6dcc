// Links between components as a host meets them. A text flowed to, a band's child, a subreport's
// page and a chart series' data band may belong to a host, to another report or to nobody, and go
// in any order and thread: the report that links to them then reads nil and saves, loads and
// prepares as if the link had never been set; while they live, every build leaves the link on them.
// A data set's report and a template's copy in the store go the same way. Last, the tree's own links:
// whoever of it owns an object, the object is freed once.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/chart/pgnChart.h"
#include "objects/pgnObjectsInit.h"
#include "platform/TextMeasurer.h"
#include "script/kt_init.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace links {

enum class Kind
{
    FlowTo,      // a text's FlowTo
    Child,       // a band's Child
    Page,        // a subreport's Page
    SeriesBand   // a chart series' DataBand
};
enum class Owner
{
    Host,             // a host's component owns the target and frees it
    OtherReport,      // the target is another report's, freed alone
    OtherReportFreed, // the target is another report's, which is freed
    Nobody,           // the target has no owner and is freed alone
    NobodyInAThread   // the same, freed in another thread
};

const char* kindName(Kind K)
{
    switch (K) {
    case Kind::FlowTo: return "FlowTo";
    case Kind::Child: return "Child";
    case Kind::Page: return "Page";
    case Kind::SeriesBand: return "DataBand";
    }
    return "";
}

// A report whose one object of the kind links, or not, to a target named "Gone1" outside it. The
// title's text is longer than its box, so a text flowed to would take the rest. Unnamed, the
// holder of the link, its band and page have no names, as a host's code may make them.
struct TLinkReport
{
    std::unique_ptr<TpgnReport> Report = testsupport::silentReport();
    TpgnReportPage* Page = testsupport::addA4Page(Report.get());
    TpgnReportTitle* Title = testsupport::addBand<TpgnReportTitle>(Page, QStringLiteral("Title"), 20, 0);
    TpgnMemoView* Text = nullptr;
    TpgnSubreport* Subreport = nullptr;
    TpgnChartView* Chart = nullptr;
    bool Named;

    explicit TLinkReport(Kind K, bool WithNames = true) : Named(WithNames)
    {
        Text = new TpgnMemoView(Title);
        Text->SetName(QStringLiteral("Source"));
        Text->SetBounds(0, 0, 200, 20);
        Text->SetText(QStringLiteral("one two three four five six seven eight"));
        auto* rows = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("Rows"), 20, 40);
        rows->SetRowCount(2);
        auto* row = new TpgnMemoView(rows);
        row->SetName(QStringLiteral("RowText"));
        row->SetBounds(0, 0, 200, 20);
        row->SetText(QStringLiteral("row [Line]"));
        if (K == Kind::Page) {
            Subreport = new TpgnSubreport(Title);
            Subreport->SetName(QStringLiteral("Subreport1"));
            Subreport->SetBounds(300, 0, 100, 20);
        }
        if (K == Kind::SeriesBand) {
            Chart = new TpgnChartView(Title);
            Chart->SetName(QStringLiteral("Chart1"));
            Chart->SetBounds(300, 0, 100, 20);
            Chart->AddSeries(csBar);
            Chart->SeriesData()->GetSeries(0)->SetDataType(dtBandData);
        }
        if (!Named)
            for (TpgnComponent* c : {static_cast<TpgnComponent*>(Page), static_cast<TpgnComponent*>(Title),
                                     static_cast<TpgnComponent*>(Text), static_cast<TpgnComponent*>(Subreport),
                                     static_cast<TpgnComponent*>(Chart)})
                if (c)
                    c->SetName(QString());
    }

    // Links the object of the kind to Target.
    void Link(Kind K, rtl::Component* Target)
    {
        switch (K) {
        case Kind::FlowTo: Text->SetFlowTo(dynamic_cast<TpgnCustomMemoView*>(Target)); break;
        case Kind::Child: Title->SetChild(dynamic_cast<TpgnChild*>(Target)); break;
        case Kind::Page: Subreport->SetPage(dynamic_cast<TpgnComponent*>(Target)); break;
        case Kind::SeriesBand: Chart->SeriesData()->GetSeries(0)->SetDataBand(dynamic_cast<TpgnDataBand*>(Target)); break;
        }
    }
    // What the link reads now, in the objects of the report as they are (a build loads them anew).
    rtl::Component* Linked(Kind K) const
    {
        switch (K) {
        case Kind::FlowTo: return dynamic_cast<TpgnCustomMemoView&>(*find("Source", 0)).FlowTo();
        case Kind::Child: return dynamic_cast<TpgnBand&>(*find("Title", -1)).Child();
        case Kind::Page: return dynamic_cast<TpgnSubreport&>(*find("Subreport1", 1)).Page();
        case Kind::SeriesBand:
            return dynamic_cast<TpgnChartView&>(*find("Chart1", 1)).SeriesData()->GetSeries(0)->DataBand();
        }
        return nullptr;
    }

private:
    // The object of that name; unnamed, the title (Index -1: the first band of the first report
    // page) or its object at Index.
    TpgnComponent* find(const char* Name, int Index) const
    {
        if (Named)
            return Report->FindObject(QString::fromLatin1(Name));
        for (TpgnComponent* page : Report->Objects())
            if (dynamic_cast<TpgnReportPage*>(page)) {
                TpgnComponent* title = page->Objects().at(0);
                return Index < 0 ? title : title->Objects().at(static_cast<size_t>(Index));
            }
        return nullptr;
    }
};

// A target of the kind named "Gone1", owned by Owner: a text, a child band, a report page or a data
// band (the last two in a page of Owner when it is a report). The child band and the page hold a
// text, so that a build that follows the link prints it.
TpgnComponent* makeTarget(Kind K, rtl::Component* Owner)
{
    TpgnComponent* parent = nullptr;
    if (auto* report = dynamic_cast<TpgnReport*>(Owner); report && K != Kind::Page) {
        TpgnReportPage* page = testsupport::addA4Page(report, QStringLiteral("OtherPage"));
        parent = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("OtherBand"), 20, 0);
    }
    rtl::Component* owner = parent ? static_cast<rtl::Component*>(parent) : Owner;
    TpgnComponent* target = nullptr;
    switch (K) {
    case Kind::FlowTo: target = new TpgnMemoView(owner); break;
    case Kind::Child: target = new TpgnChild(owner); break;
    case Kind::Page: target = new TpgnReportPage(owner); break;
    case Kind::SeriesBand: target = new TpgnMasterData(owner); break;
    }
    target->SetName(QStringLiteral("Gone1"));
    TpgnComponent* holder = K == Kind::Child ? target : nullptr;
    if (K == Kind::Page) {
        holder = new TpgnReportTitle(target);
        holder->SetName(QStringLiteral("GoneTitle"));
        holder->SetBounds(0, 0, testsupport::kA4PrintableWidth, 20);
    }
    if (holder) {
        holder->SetHeight(20);
        auto* text = new TpgnMemoView(holder);
        text->SetName(QStringLiteral("GoneText"));
        text->SetBounds(0, 0, 200, 20);
        text->SetText(QStringLiteral("linked"));
    }
    return target;
}

std::string prepared(TpgnReport& Report)
{
    if (!Report.PrepareReport())
        return "failed: " + Report.Errors().Text().trimmed().toStdString();
    return testsupport::printedTexts(Report).toStdString();
}

class Links : public testing::Test
{
public:
    Links()
        : Settings(testsupport::pointSettings()), Measurer(std::make_shared<testsupport::FixedTextMeasurer>(10, 20)),
          Scoped(Measurer)
    {
        ktInitialize();
        pgnEngineInitialize();
        pgnObjectsInitialize();
    }

    rtl::ScopedFormatSettings Settings;
    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer;
    platform::ScopedTextMeasurer Scoped;
};

TEST_F(Links, ALinkedObjectFreedByWhoeverOwnedItLeavesTheLinkAsIfNeverSet)
{
    for (const Kind kind : {Kind::FlowTo, Kind::Child, Kind::Page, Kind::SeriesBand}) {
        // The truth: the report that never linked.
        TLinkReport none(kind);
        const std::string printedWithout = prepared(*none.Report);
        ASSERT_EQ(printedWithout.substr(0, 7) == "failed:", false) << printedWithout;
        for (const Owner owner : {Owner::Host, Owner::OtherReport, Owner::OtherReportFreed, Owner::Nobody,
                                  Owner::NobodyInAThread}) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << ", owner " << static_cast<int>(owner));
            auto host = std::make_unique<rtl::Component>(nullptr);
            std::unique_ptr<TpgnReport> other = testsupport::silentReport();
            rtl::Component* targetOwner = nullptr;
            if (owner == Owner::Host)
                targetOwner = host.get();
            else if (owner == Owner::OtherReport || owner == Owner::OtherReportFreed)
                targetOwner = other.get();
            TpgnComponent* target = makeTarget(kind, targetOwner);
            TLinkReport r(kind);
            r.Link(kind, target);
            ASSERT_EQ(r.Linked(kind), target);
            testsupport::savedXml(*r.Report);

            switch (owner) {
            case Owner::Host: host.reset(); break;
            case Owner::OtherReportFreed: other.reset(); break;
            case Owner::OtherReport:
            case Owner::Nobody: delete target; break;
            case Owner::NobodyInAThread: std::thread([target] { delete target; }).join(); break;
            }

            EXPECT_EQ(r.Linked(kind), nullptr);
            const QByteArray xml = testsupport::savedXml(*r.Report);
            EXPECT_FALSE(xml.contains("Gone1")) << xml.toStdString();
            EXPECT_EQ(prepared(*r.Report), printedWithout);
            EXPECT_EQ(r.Linked(kind), nullptr); // the build's reload binds nothing to it
            std::unique_ptr<TpgnReport> loaded = testsupport::silentReport();
            testsupport::loadXml(*loaded, xml);
            EXPECT_EQ(prepared(*loaded), printedWithout);
        }
    }
}

// A link to a live object outside the report (a host's, another report's, nobody's) reads that
// object after every build, whether the build reloads the report or keeps it, and every build
// prints the same: the title's text flows whole into the text outside, the child band outside
// prints its text; the engine runs no page outside the report and shows no band outside it. So
// does the link of an object without a name, on a band and page without names. One that a host's
// event frees during the build reads nil afterwards, and the saved template does not name it.
TEST_F(Links, ALinkToALiveObjectOutsideTheReportReadsItAfterEveryBuild)
{
    const std::pair<Kind, std::string> kinds[] = {
        {Kind::FlowTo, ",row 1,row 2"},
        {Kind::Child, "one two three four five six seven eight,linked,row 1,row 2"},
        {Kind::Page, "one two three four five six seven eight,row 1,row 2"},
        {Kind::SeriesBand, "one two three four five six seven eight,row 1,row 2"},
    };
    for (const auto& [kind, truth] : kinds)
        for (const Owner owner : {Owner::Host, Owner::OtherReport, Owner::Nobody})
            for (const bool reload : {false, true})
                for (const bool named : {true, false}) {
                SCOPED_TRACE(testing::Message() << kindName(kind) << ", owner " << static_cast<int>(owner)
                                                << (reload ? ", reloaded" : ", kept")
                                                << (named ? "" : ", unnamed holders"));
                auto host = std::make_unique<rtl::Component>(nullptr);
                std::unique_ptr<TpgnReport> other = testsupport::silentReport();
                rtl::Component* targetOwner = owner == Owner::Host          ? host.get()
                                              : owner == Owner::OtherReport ? other.get()
                                                                            : nullptr;
                TpgnComponent* target = makeTarget(kind, targetOwner);
                std::unique_ptr<TpgnComponent> nobodys(owner == Owner::Nobody ? target : nullptr);
                TLinkReport r(kind, named);
                r.Link(kind, target);
                r.Report->EngineOptions()->SetDestroyForms(reload);
                for (int build = 1; build <= 2; ++build) {
                    EXPECT_EQ(prepared(*r.Report), truth) << "build " << build;
                    EXPECT_EQ(r.Linked(kind), target) << "build " << build;
                }
                // Freed by a host's event during the build.
                r.Report->SetOnBeginDoc([&](rtl::Persistent*) {
                    host.reset();
                    other.reset();
                    nobodys.reset();
                });
                prepared(*r.Report);
                EXPECT_EQ(r.Linked(kind), nullptr);
                EXPECT_FALSE(testsupport::savedXml(*r.Report).contains("Gone1"));
            }
}

// A data set learns the report a build initialises it for; that report freed, it reads nil, and the
// next report's build gives it that report.
TEST_F(Links, ADataSetsReportFreedReadsNil)
{
    for (const bool ownedByHost : {false, true}) {
        SCOPED_TRACE(ownedByHost ? "a host's data set" : "a data set of nobody");
        rtl::Component host(nullptr);
        auto* ds = new TpgnUserDataSet(ownedByHost ? &host : nullptr);
        std::unique_ptr<TpgnUserDataSet> owned(ownedByHost ? nullptr : ds);
        testsupport::answerFromTable(ds, QStringLiteral("Items"), {QStringLiteral("F")}, {{QStringLiteral("a")}});
        auto first = std::make_unique<TLinkReport>(Kind::FlowTo);
        first->Report->DataSets()->Add(ds);
        EXPECT_NE(prepared(*first->Report).substr(0, 7), "failed:");
        EXPECT_EQ(ds->ReportRef(), first->Report.get());
        first.reset();
        EXPECT_EQ(ds->ReportRef(), nullptr);
        TLinkReport second(Kind::FlowTo);
        second.Report->DataSets()->Add(ds);
        EXPECT_NE(prepared(*second.Report).substr(0, 7), "failed:");
        EXPECT_EQ(ds->ReportRef(), second.Report.get());
    }
}

// A template object and its copy in the store's source pages link to each other; the store cleared,
// or the template reloaded by the build, no link reads what went.
TEST_F(Links, ATemplateAndItsCopyInTheStoreForgetEachOtherAsEitherGoes)
{
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "the build reloads the report" : "the report is kept");
        TLinkReport r(Kind::FlowTo);
        r.Report->EngineOptions()->SetDestroyForms(reload);
        ASSERT_NE(prepared(*r.Report).substr(0, 7), "failed:");
        auto* pages = dynamic_cast<TpgnPreviewPages*>(r.Report->PreviewPages());
        ASSERT_NE(pages, nullptr);
        ASSERT_GT(pages->SourcePageCount(), 0);
        TpgnComponent* copy = pages->SourcePages(0)->FindObject(QStringLiteral("Source"));
        ASSERT_NE(copy, nullptr);
        auto* text = r.Report->FindObject(QStringLiteral("Source"));
        ASSERT_NE(text, nullptr);
        if (reload) {
            // The template the copy was made from went with the reload.
            EXPECT_EQ(copy->OriginalComponent(), nullptr);
        } else {
            EXPECT_EQ(copy->OriginalComponent(), text);
            EXPECT_EQ(text->OriginalComponent(), copy);
        }
        pages->Clear();
        EXPECT_EQ(text->OriginalComponent(), nullptr);
    }
}

// ---- what a build follows, freed by an event of the build ----

// What an event of the build frees at the second row: each is something the build follows from
// one row to the next without printing it then.
enum class Freed
{
    ReportPage,    // the report page printed after the first
    SubreportPage, // the page the data band's subreport prints
    PageHeader,    // repeated on every new page
    Header,        // the data band's header, repeated on a new page
    GroupHeader,   // the data band's group
    GroupFooter,   // the group's footer
    Footer,        // the data band's footer
    Child,         // the data band's child band
    DetailBand,    // the data band under it
    NextBand,      // the data band after it on the page
    Chart,         // a chart in the footer told of every row
    VerticalBand   // the vertical band that gives the row its cells
};

// Page1: "ph" on every page, "title", the header "head" (repeated on new pages), the group "group"
// with its footer "gend", three rows "row [Line#]" of the report's own data set (groups a, b, b),
// each on a new page but the first of a group, each with a subreport printing Page2 ("sub"), the
// child "child" and one detail row "detail", then the footer "end" (with a chart of the rows), and
// a second data band "more". Page3: "page3". With the vertical band, each row has the cells "c1"
// and "c2". The free is made by a host's event or by the report's script, in the row text's
// OnBeforePrint.
struct TFreedInBuild
{
    std::unique_ptr<TpgnReport> Report = testsupport::silentReport();
    TpgnReportPage* Page = testsupport::addA4Page(Report.get());

    explicit TFreedInBuild(bool Vertical)
    {
        band<TpgnPageHeader>(Page, "PageHeader1", 0, "ph");
        band<TpgnReportTitle>(Page, "Title1", 30, "title");
        band<TpgnHeader>(Page, "Header1", 60, "head")->SetReprintOnNewPage(true);
        band<TpgnGroupHeader>(Page, "GroupHeader1", 90, "group")
            ->SetCondition(QStringLiteral("<Rows.\"G\">"));
        auto* rows = band<TpgnMasterData>(Page, "MasterData1", 120, "row [Line#]");
        auto* records = new TpgnUserDataSet(Report.get());
        testsupport::answerFromTable(records, QStringLiteral("Rows"), {QStringLiteral("G")},
                                     {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("b")}});
        Report->DataSets()->Add(records);
        rows->SetDataSet(records);
        rows->SetStartNewPage(true);
        band<TpgnGroupFooter>(Page, "GroupFooter1", 150, "gend");
        auto* footer = band<TpgnFooter>(Page, "Footer1", 180, "end");
        band<TpgnDetailData>(Page, "DetailData1", 210, "detail")->SetRowCount(1);
        band<TpgnMasterData>(Page, "MasterData2", 240, "more")->SetRowCount(1);
        rows->SetChild(band<TpgnChild>(Page, "Child1", 270, "child"));

        TpgnReportPage* page2 = testsupport::addA4Page(Report.get(), QStringLiteral("Page2"));
        band<TpgnMasterData>(page2, "MasterData3", 0, "sub")->SetRowCount(1);
        auto* subreport = new TpgnSubreport(rows);
        subreport->SetName(QStringLiteral("Subreport1"));
        subreport->SetBounds(300, 0, 100, 20);
        subreport->SetPage(page2);
        TpgnReportPage* page3 = testsupport::addA4Page(Report.get(), QStringLiteral("Page3"));
        band<TpgnReportTitle>(page3, "Title3", 0, "page3");

        auto* chart = new TpgnChartView(footer);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(300, 0, 100, 20);
        chart->AddSeries(csBar);
        TpgnSeriesItem* series = chart->SeriesData()->GetSeries(0);
        series->SetDataType(dtBandData);
        series->SetDataBand(rows);
        series->SetSource(1, QStringLiteral("Line#"));
        series->SetSource(2, QStringLiteral("Line#"));

        if (Vertical) {
            auto* columns = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("Columns1"), 0, 0);
            columns->SetVertical(true);
            columns->SetBounds(500, 0, 50, 400);
            columns->SetRowCount(2);
            auto* cell = new TpgnMemoView(rows);
            cell->SetName(QStringLiteral("Cell"));
            cell->SetBounds(500, 0, 40, 20);
            cell->SetText(QStringLiteral("c[Line]"));
        }
    }

    // A band of class T named Name at Top, 20 high, with one text "<Name>Text" showing Text.
    template <class T> static T* band(TpgnReportPage* Page, const char* Name, double Top, const char* Text)
    {
        auto* b = testsupport::addBand<T>(Page, QString::fromLatin1(Name), 20, Top);
        auto* text = new TpgnMemoView(b);
        text->SetName(QString::fromLatin1(Name) == QLatin1String("MasterData1")
                          ? QStringLiteral("RowText")
                          : QString::fromLatin1(Name) + QStringLiteral("Text"));
        text->SetBounds(0, 0, 200, 20);
        text->SetText(QString::fromLatin1(Text));
        return b;
    }
};

const char* freedName(Freed F)
{
    switch (F) {
    case Freed::ReportPage: return "Page3";
    case Freed::SubreportPage: return "Page2";
    case Freed::PageHeader: return "PageHeader1";
    case Freed::Header: return "Header1";
    case Freed::GroupHeader: return "GroupHeader1";
    case Freed::GroupFooter: return "GroupFooter1";
    case Freed::Footer: return "Footer1";
    case Freed::Child: return "Child1";
    case Freed::DetailBand: return "DetailData1";
    case Freed::NextBand: return "MasterData2";
    case Freed::Chart: return "Chart1";
    case Freed::VerticalBand: return "Columns1";
    }
    return "";
}

TEST_F(Links, WhatABuildFollowsFreedByItsEventIsNotPrintedAndTheBuildGoesOn)
{
    struct Case
    {
        Freed What;
        std::string Printed; // by the build whose event frees it at the second row
        // By a second build when the report is kept (without DestroyForms); empty: as the report
        // that never had the object prints.
        std::string Kept = {};
    };
    const Case cases[] = {
        {Freed::ReportPage, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                            "ph,head,row 3,sub,child,detail,gend,end,more"},
        {Freed::SubreportPage, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,child,detail|"
                               "ph,head,row 3,child,detail,gend,end,more|page3"},
        {Freed::PageHeader, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                            "head,row 3,sub,child,detail,gend,end,more|page3"},
        {Freed::Header, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                        "ph,row 3,sub,child,detail,gend,end,more|page3"},
        {Freed::GroupHeader, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                             "ph,head,row 3,sub,child,detail,end,more|page3"},
        {Freed::GroupFooter, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                             "ph,head,row 3,sub,child,detail,end,more|page3"},
        {Freed::Footer, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                        "ph,head,row 3,sub,child,detail,gend,more|page3"},
        {Freed::Child, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,detail|"
                       "ph,head,row 3,sub,detail,gend,end,more|page3"},
        {Freed::DetailBand, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child|"
                            "ph,head,row 3,sub,child,gend,end,more|page3"},
        {Freed::NextBand, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                          "ph,head,row 3,sub,child,detail,gend,end|page3"},
        // The chart prints no text: the build only goes on without telling it of the rows.
        {Freed::Chart, "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                       "ph,head,row 3,sub,child,detail,gend,end,more|page3"},
        // The cells go with it: a build hands them to the vertical band. Kept, the report has
        // them no more; without the band from the start they print as the row's own text.
        {Freed::VerticalBand,
         "title,ph,head,group,row 1,c1,c2,sub,child,detail,gend,group,row 2,sub,child,detail|"
         "ph,head,row 3,sub,child,detail,gend,end,more|page3",
         "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
         "ph,head,row 3,sub,child,detail,gend,end,more|page3"},
    };
    // What the report prints whole, without and with the vertical band.
    const std::string wholes[] = {prepared(*TFreedInBuild(false).Report),
                                  prepared(*TFreedInBuild(true).Report)};
    ASSERT_EQ(wholes[0], "title,ph,head,group,row 1,sub,child,detail,gend,group,row 2,sub,child,detail|"
                         "ph,head,row 3,sub,child,detail,gend,end,more|page3");
    ASSERT_EQ(wholes[1],
              "title,ph,head,group,row 1,c1,c2,sub,child,detail,gend,group,row 2,c1,c2,sub,child,detail|"
              "ph,head,row 3,c1,c2,sub,child,detail,gend,end,more|page3");
    for (const Case& c : cases) {
        const bool vertical = c.What == Freed::VerticalBand;
        const std::string& whole = wholes[vertical ? 1 : 0];
        const QString name = QString::fromLatin1(freedName(c.What));
        // What the report prints without the object from the start.
        TFreedInBuild never(vertical);
        delete never.Report->FindObject(name);
        ASSERT_EQ(never.Report->FindObject(name), nullptr);
        const std::string without = prepared(*never.Report);
        // Freed by a host's event in a report kept or reloaded by the build, or by the script.
        for (const auto& [byScript, reload] :
             {std::pair{false, true}, std::pair{false, false}, std::pair{true, true}}) {
            SCOPED_TRACE(testing::Message()
                         << name.toStdString() << (byScript ? ", by the script" : ", by a host")
                         << (reload ? ", reloaded" : ", kept"));
            TFreedInBuild r(vertical);
            TpgnReport& report = *r.Report;
            report.EngineOptions()->SetDestroyForms(reload);
            int rows = 0;
            if (byScript) {
                report.SetScriptLanguage(QStringLiteral("PascalScript"));
                report.ScriptText()->SetText(QStringLiteral("var n: Integer;\n"
                                                            "procedure FreeAtRow2(Sender: TObject); begin n "
                                                            ":= n + 1; if n = 2 then %1.Free; end;\n"
                                                            "begin end.")
                                                 .arg(name));
                dynamic_cast<TpgnReportComponent&>(*report.FindObject(QStringLiteral("RowText")))
                    .SetOnBeforePrint(QStringLiteral("FreeAtRow2"));
            } else {
                report.SetOnBeforePrint([&report, &rows, name](TpgnReportComponent* Sender) {
                    if (Sender->Name() == QLatin1String("RowText") && ++rows == 2)
                        delete report.FindObject(name);
                });
            }
            EXPECT_EQ(prepared(report), c.Printed);
            // A second build frees nothing: it prints the report as the reload gave it back,
            // or as it is without the object.
            report.SetOnBeforePrint(nullptr);
            report.ScriptText()->SetText(QStringLiteral("begin end."));
            if (auto* text = dynamic_cast<TpgnReportComponent*>(report.FindObject(QStringLiteral("RowText"))))
                text->SetOnBeforePrint(QString());
            EXPECT_EQ(prepared(report), reload ? whole : c.Kept.empty() ? without : c.Kept);
        }
    }
}

// ---- owners ----

// An object of a report's tree has an owner, which frees what it owns, and a parent, which frees its
// children. A host may hand it to any component of the tree (InsertComponent) and place it on any
// object (SetParent), in its report or another. Whoever of the tree owns it, it is freed once: by the
// builds (each one's reload frees the report's tree and loads it anew) and by freeing the reports,
// in either order. A page the host moves to the second report takes what is on it along: the
// second report prints it, the first's going takes none of it, and the second frees it.
TEST_F(Links, AnObjectOfTheTreeIsFreedOnceWhoeverOwnsIt)
{
    struct TCase
    {
        const char* Name;
        // Places the text "Moved" on the title of the first report, or elsewhere.
        std::function<void(TLinkReport& First, TLinkReport& Second, TpgnMemoView& Moved)> Place;
        const char* First;  // what the first report prints
        const char* Second; // and the second
    };
    const char* const plain = "one two three four five six seven eight,row 1,row 2";
    const char* const withMoved = "one two three four five six seven eight,moved,row 1,row 2";
    auto band = [](TLinkReport& R, const char* Name) { return R.Report->FindObject(QString::fromLatin1(Name)); };
    const TCase cases[] = {
        {"owner and parent a band of another report",
         [](TLinkReport&, TLinkReport& Second, TpgnMemoView& Moved) {
             Second.Title->InsertComponent(&Moved);
             Moved.SetParent(Second.Title);
         },
         plain, withMoved},
        {"owner and parent its band",
         [](TLinkReport& First, TLinkReport&, TpgnMemoView& Moved) { First.Title->InsertComponent(&Moved); },
         withMoved, plain},
        {"owner its page, parent its band",
         [](TLinkReport& First, TLinkReport&, TpgnMemoView& Moved) { First.Page->InsertComponent(&Moved); },
         withMoved, plain},
        {"owner another band of its page",
         [band](TLinkReport& First, TLinkReport&, TpgnMemoView& Moved) {
             band(First, "Rows")->InsertComponent(&Moved);
         },
         withMoved, plain},
        {"owner a text after it on its band",
         [](TLinkReport& First, TLinkReport&, TpgnMemoView& Moved) {
             auto* owner = new TpgnMemoView(First.Title);
             owner->SetName(QStringLiteral("Owner"));
             owner->SetBounds(400, 0, 100, 20);
             owner->SetText(QStringLiteral("owner"));
             owner->InsertComponent(&Moved);
         },
         "one two three four five six seven eight,moved,owner,row 1,row 2", plain},
        {"owner a band of another report, parent its band",
         [](TLinkReport&, TLinkReport& Second, TpgnMemoView& Moved) { Second.Title->InsertComponent(&Moved); },
         withMoved, plain},
        {"its page owned by its band",
         [](TLinkReport& First, TLinkReport&, TpgnMemoView&) { First.Title->InsertComponent(First.Page); },
         withMoved, plain},
        {"its band owned by it",
         [](TLinkReport& First, TLinkReport&, TpgnMemoView& Moved) { Moved.InsertComponent(First.Title); },
         withMoved, plain},
        // With a child band of the title, which the page keeps. Renamed first, since the second
        // report has objects of the same names.
        {"its page moved to another report",
         [](TLinkReport& First, TLinkReport& Second, TpgnMemoView&) {
             auto* child = testsupport::addBand<TpgnChild>(First.Page, QStringLiteral("Child"), 20, 100);
             auto* text = new TpgnMemoView(child);
             text->SetName(QStringLiteral("ChildText"));
             text->SetBounds(0, 0, 100, 20);
             text->SetText(QStringLiteral("child"));
             First.Title->SetChild(child);
             First.Page->SetName(QStringLiteral("MovedPage"));
             for (TpgnComponent* c : std::vector<TpgnComponent*>(First.Page->AllObjects()))
                 c->SetName(c->Name() + QStringLiteral("2"));
             First.Report->RemoveComponent(First.Page);
             Second.Report->InsertComponent(First.Page);
             First.Page->SetParent(Second.Report.get());
         },
         "", "one two three four five six seven eight,row 1,row 2|"
         "one two three four five six seven eight,moved,child,row 1,row 2"},
    };
    for (const TCase& c : cases)
        // Kept through the builds, the objects are as the host placed them when the reports go:
        // then the second report goes first, and with it what its band owns, or the first does.
        for (const auto& [reload, firstGoesFirst] : {std::pair{true, true}, std::pair{false, false}, std::pair{false, true}}) {
            SCOPED_TRACE(testing::Message() << c.Name << (reload ? ", reloaded" : ", kept")
                                            << (firstGoesFirst ? ", the first report goes first" : ""));
            auto first = std::make_unique<TLinkReport>(Kind::FlowTo);
            auto second = std::make_unique<TLinkReport>(Kind::FlowTo);
            auto* moved = new TpgnMemoView(first->Title);
            moved->SetName(QStringLiteral("Moved"));
            moved->SetBounds(300, 0, 100, 20);
            moved->SetText(QStringLiteral("moved"));
            c.Place(*first, *second, *moved);
            for (TLinkReport* r : {first.get(), second.get()})
                r->Report->EngineOptions()->SetDestroyForms(reload);
            for (int build = 1; build <= 2; ++build) {
                EXPECT_EQ(prepared(*first->Report), c.First) << "build " << build;
                EXPECT_EQ(prepared(*second->Report), c.Second) << "build " << build;
            }
            if (firstGoesFirst) {
                first.reset();
                // What the second report holds is its own: the first took none of it.
                EXPECT_EQ(prepared(*second->Report), c.Second) << "the first report freed";
            }
            second.reset();
            first.reset();
        }
}

} // namespace links
