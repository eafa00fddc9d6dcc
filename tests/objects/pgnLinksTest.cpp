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
// title's text is longer than its box, so a text flowed to would take the rest.
struct TLinkReport
{
    std::unique_ptr<TpgnReport> Report = testsupport::silentReport();
    TpgnReportPage* Page = testsupport::addA4Page(Report.get());
    TpgnReportTitle* Title = testsupport::addBand<TpgnReportTitle>(Page, QStringLiteral("Title"), 20, 0);
    TpgnMemoView* Text = nullptr;
    TpgnSubreport* Subreport = nullptr;
    TpgnChartView* Chart = nullptr;

    explicit TLinkReport(Kind K)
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
        auto find = [this](const char* Name) { return Report->FindObject(QString::fromLatin1(Name)); };
        switch (K) {
        case Kind::FlowTo: return dynamic_cast<TpgnCustomMemoView&>(*find("Source")).FlowTo();
        case Kind::Child: return dynamic_cast<TpgnBand&>(*find("Title")).Child();
        case Kind::Page: return dynamic_cast<TpgnSubreport&>(*find("Subreport1")).Page();
        case Kind::SeriesBand:
            return dynamic_cast<TpgnChartView&>(*find("Chart1")).SeriesData()->GetSeries(0)->DataBand();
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
// prints its text; the engine runs no page outside the report and shows no band outside it. One
// that a host's event frees during the build reads nil afterwards, and the saved template does not
// name it.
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
            for (const bool reload : {false, true}) {
                SCOPED_TRACE(testing::Message() << kindName(kind) << ", owner " << static_cast<int>(owner)
                                                << (reload ? ", reloaded" : ", kept"));
                auto host = std::make_unique<rtl::Component>(nullptr);
                std::unique_ptr<TpgnReport> other = testsupport::silentReport();
                rtl::Component* targetOwner = owner == Owner::Host          ? host.get()
                                              : owner == Owner::OtherReport ? other.get()
                                                                            : nullptr;
                TpgnComponent* target = makeTarget(kind, targetOwner);
                std::unique_ptr<TpgnComponent> nobodys(owner == Owner::Nobody ? target : nullptr);
                TLinkReport r(kind);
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


// ---- owners ----

// An object of a report's tree has an owner, which frees what it owns, and a parent, which frees its
// children. A host may hand it to any component of the tree (InsertComponent) and place it on any
// object (SetParent), in its report or another. Whoever of the tree owns it, it is freed once: by the
// builds (each one's reload frees the report's tree and loads it anew) and by freeing the reports,
// in either order.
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
    };
    for (const TCase& c : cases)
        // Kept through the builds, the objects are as the host placed them when the reports go:
        // then the second report goes first, and with it what its band owns.
        for (const bool reload : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (reload ? ", reloaded" : ", kept"));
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
            if (reload)
                first.reset();
            second.reset();
            first.reset();
        }
}

} // namespace links
