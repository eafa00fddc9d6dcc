/*
 * These tests check how prepared preview pages are exported through a filter. A fixture builds a
 * report with one source page holding a title, page header, master data band and page footer, and
 * prepares Count pages from it. The tests then call Export with a recording filter that logs each
 * callback and the name of each object it is handed. Comparing that log with expected sequences
 * shows which pages and objects the filter options select, how a terminated report ends the
 * export, and how an invalid or empty page list fails.
 */
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesOutput.h"

#include "model/pgnClass.h"
#include "platform/MessageBox.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A filter that records what it is handed.
class TRecordingFilter : public TpgnCustomExportFilter
{
public:
    TRecordingFilter() : TpgnCustomExportFilter(CreateNoRegister) {}
    TModalResult ShowModal() override { Log << QStringLiteral("ShowModal"); return Answer; }
    bool Start() override { Log << QStringLiteral("Start"); return true; }
    void ExportObject(TpgnComponent* Obj) override
    {
        Log << Obj->Name();
        // Report() is checked first because the filter may not have a report yet. When the named
        // object arrives, the report is marked terminated, which StopsAndFailures expects to cut
        // the export short while Finish still runs.
        if (StopAt == Obj->Name() && Report())
            static_cast<TpgnReport*>(Report())->SetTerminated(true);
    }
    void Finish() override { Log << QStringLiteral("Finish"); }
    void StartPage(TpgnReportPage*, int Index) override { Log << QStringLiteral("StartPage %1").arg(Index); }
    void FinishPage(TpgnReportPage* Page, int Index) override
    {
        Log << QStringLiteral("FinishPage %1").arg(Index);
        // One left edge is recorded per finished page, so the mirrored-margin test can compare odd
        // and even pages.
        Lefts.push_back(Page->Left());
    }

    // ShowModal returns this answer, and Export calls ShowModal only when the dialog is switched
    // on.
    TModalResult Answer = mrOk;
    QString StopAt;
    QStringList Log;
    std::vector<double> Lefts;
};

struct Fixture
{
    explicit Fixture(int Count)
    {
        // The engine is initialised before the report is created, and each fixture repeats this.
        pgnEngineInitialize();
        Report = std::make_unique<TpgnReport>(nullptr);
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
        Engine->SetFinalPass(true);
        // The destructor clears this engine pointer again. Its body runs before the Engine member
        // is destroyed, so the pages never hold a pointer to an engine that no longer exists.
        Pages()->SetEngine(Engine.get());
        Page = new TpgnReportPage(Report.get());
        Page->SetName(QStringLiteral("Page1"));
        Page->SetLeftMargin(20);
        Page->SetRightMargin(10);
        auto* title = new TpgnReportTitle(Page);
        title->SetName(QStringLiteral("ReportTitle1"));
        auto* titleMemo = new TpgnMemoView(title);
        titleMemo->SetName(QStringLiteral("TitleMemo"));
        auto* header = new TpgnPageHeader(Page);
        header->SetName(QStringLiteral("PageHeader1"));
        auto* data = new TpgnMasterData(Page);
        data->SetName(QStringLiteral("MasterData1"));
        data->SetTop(100);
        auto* memo = new TpgnMemoView(data);
        memo->SetName(QStringLiteral("DataMemo"));
        auto* footer = new TpgnPageFooter(Page);
        footer->SetName(QStringLiteral("PageFooter1"));
        footer->SetTop(900);
        // Preparing pages follows a fixed order: running on, Initialize, AddSourcePage, BeginPass,
        // one AddPage with its objects per page, Finish, running off. MirroredMarginsMoveOddPages
        // repeats the same order.
        Engine->SetRunning(true);
        Pages()->Initialize();
        Pages()->AddSourcePage(Page);
        Pages()->BeginPass();
        for (int p = 0; p < Count; ++p) {
            Pages()->AddPage(Page);
            // The title goes only on page 0, so page 0 exports four bands and every later page
            // three, as the expected logs show.
            if (p == 0)
                Pages()->AddObject(title);
            Pages()->AddObject(header);
            Pages()->AddObject(data);
            Pages()->AddObject(footer);
        }
        Pages()->Finish();
        Engine->SetRunning(false);
        // The dialog is off by default, so Export goes straight to Start. Tests that need
        // ShowModal switch it back on.
        Filter.SetShowDialog(false);
    }
    ~Fixture() { Pages()->SetEngine(nullptr); }
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    // The names of the objects of the export, without the page's own background.
    QStringList Objects() const
    {
        QStringList l = Filter.Log;
        // The filter is handed a "_pagebackground" object at the start of each page, before the
        // bands.
        l.removeAll(QStringLiteral("_pagebackground"));
        return l;
    }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
    TpgnReportPage* Page = nullptr;
    TRecordingFilter Filter;
};

} // namespace

TEST(ExportTest, HandsOnEveryPageAndObjectInOrder)
{
    Fixture f(2);
    EXPECT_TRUE(f.Pages()->Export(&f.Filter));
    // Each band is followed by the memo it contains, and each page is wrapped in StartPage and
    // FinishPage with a zero-based index.
    EXPECT_EQ(f.Filter.Log,
              (QStringList{"Start", "StartPage 0", "_pagebackground", "ReportTitle1", "TitleMemo", "PageHeader1",
                           "MasterData1", "DataMemo", "PageFooter1", "FinishPage 0", "StartPage 1", "_pagebackground",
                           "PageHeader1", "MasterData1", "DataMemo", "PageFooter1", "FinishPage 1", "Finish"}));
    EXPECT_EQ(f.Filter.Report(), f.Report.get());
    EXPECT_GT(f.Filter.CreationTime(), 0);
    // The left edge reported for page 0 is the page's left margin of 20 scaled by pg01cm.
    EXPECT_NEAR(f.Filter.Lefts[0], 20 * pg01cm, 1e-9);
}

TEST(ExportTest, OptionsChooseWhatIsExported)
{
    {
        // Cancel in the filter's dialog: nothing.
        Fixture f(2);
        f.Filter.SetShowDialog(true);
        f.Filter.Answer = mrCancel;
        EXPECT_FALSE(f.Pages()->Export(&f.Filter));
        EXPECT_EQ(f.Filter.Log, QStringList{"ShowModal"});
    }
    {
        Fixture f(3);
        f.Filter.SetSuppressPageHeadersFooters(true);
        EXPECT_TRUE(f.Pages()->Export(&f.Filter));
        EXPECT_EQ(f.Filter.Log.count(QStringLiteral("PageHeader1")), 1);
        EXPECT_EQ(f.Filter.Log.count(QStringLiteral("PageFooter1")), 1);
        // With suppression on three pages, the header appears only on page 0 and the footer only
        // on the last page. On page 0 the header comes after StartPage 0, _pagebackground,
        // ReportTitle1 and TitleMemo, which is four places on.
        EXPECT_EQ(f.Filter.Log.indexOf(QStringLiteral("PageHeader1")), f.Filter.Log.indexOf(QStringLiteral("StartPage 0")) + 4);
        EXPECT_EQ(f.Filter.Log.indexOf(QStringLiteral("PageFooter1")), f.Filter.Log.indexOf(QStringLiteral("FinishPage 2")) - 1);
    }
    {
        Fixture f(2);
        f.Filter.SetDataOnly(true);
        EXPECT_TRUE(f.Pages()->Export(&f.Filter));
        // Data only drops every band and the title memo and keeps DataMemo. Objects() removes the
        // background entries.
        EXPECT_EQ(f.Objects(), (QStringList{"Start", "StartPage 0", "DataMemo", "FinishPage 0", "StartPage 1", "DataMemo",
                                            "FinishPage 1", "Finish"}));
    }
    {
        // The current page without a preview is page 1.
        Fixture f(3);
        f.Filter.SetCurPage(true);
        EXPECT_TRUE(f.Pages()->Export(&f.Filter));
        EXPECT_EQ(f.Filter.Log.filter(QStringLiteral("StartPage")), QStringList{"StartPage 0"});
        // The current page is exported as index 0, and the filter's page list is written back as
        // the one-based "1".
        EXPECT_EQ(f.Filter.PageNumbers(), QStringLiteral("1"));
    }
    {
        Fixture f(4);
        f.Filter.SetPageNumbers(QStringLiteral("2,4"));
        EXPECT_TRUE(f.Pages()->Export(&f.Filter));
        // Page numbers in the list are one-based, so "2,4" becomes indices 1 and 3.
        EXPECT_EQ(f.Filter.Log.filter(QStringLiteral("StartPage")), (QStringList{"StartPage 1", "StartPage 3"}));
    }
}

TEST(ExportTest, MirroredMarginsMoveOddPages)
{
    // Pages prepared again from a page with mirrored margins, left 20 and right 10.
    Fixture g(2);
    g.Page->SetMirrorMargins(true);
    // The pages are cleared and prepared again with AddPage only, so each exported page holds no
    // band objects.
    g.Pages()->Clear();
    g.Engine->SetRunning(true);
    g.Pages()->Initialize();
    g.Pages()->AddSourcePage(g.Page);
    g.Pages()->BeginPass();
    g.Pages()->AddPage(g.Page);
    g.Pages()->AddPage(g.Page);
    g.Pages()->Finish();
    g.Engine->SetRunning(false);
    EXPECT_TRUE(g.Pages()->Export(&g.Filter));
    ASSERT_EQ(g.Filter.Lefts.size(), 2u);
    // The two expected lefts stand in the ratio 20:10 of the two margins, so the second page takes
    // the right margin as its left edge.
    EXPECT_NEAR(g.Filter.Lefts[0], 75.5906, 1e-4);
    EXPECT_NEAR(g.Filter.Lefts[1], 37.7953, 1e-4);
}

TEST(ExportTest, StopsAndFailures)
{
    {
        // A cancel while objects are exported ends the export quietly, Finish still runs.
        Fixture f(3);
        f.Filter.StopAt = QStringLiteral("MasterData1");
        EXPECT_TRUE(f.Pages()->Export(&f.Filter));
        EXPECT_EQ(f.Filter.Log.last(), QStringLiteral("Finish"));
        // MasterData1 is logged only once, so the pages after the stop are not exported. A
        // terminated report records no error.
        EXPECT_EQ(f.Filter.Log.count(QStringLiteral("MasterData1")), 1);
        EXPECT_TRUE(f.Report->Errors().Count() == 0);
    }
    {
        Fixture f(2);
        f.Filter.SetPageNumbers(QStringLiteral("1,x"));
        // "x" is not a page number. The export fails before Start and records one error in the
        // report, unlike a list that names no page of the report.
        EXPECT_FALSE(f.Pages()->Export(&f.Filter));
        EXPECT_TRUE(f.Filter.Log.isEmpty());
        EXPECT_EQ(f.Report->Errors().Count(), 1);
    }
    {
        Fixture f(2);
        EXPECT_FALSE(f.Pages()->Export(nullptr));
    }
}

// A page list that names no page of the report gives the filter no page, not every page: the export
// fails and says why, as printing does, before the filter starts. A list naming some pages exports
// those; a blank list every page.
TEST(ExportTest, APageListNamingNoPageExportsNothingAndSaysWhy)
{
    // The count of 5 pages in this message matches Fixture(5) below.
    const QString hint = QStringLiteral("Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12\n"
                                        "The report has 5 pages.");
    struct Case
    {
        QString Numbers;
        bool ShowDialog;
        QStringList Log; // the filter's calls, without the objects
        QStringList Messages;
    };
    // "7-9", "0" and "6-" name no page of five, so each shows the hint and exports nothing.
    // "2,7-9" exports only index 1. A blank list exports every page.
    const Case cases[] = {
        {QStringLiteral("7-9"), false, {}, {hint}},
        {QStringLiteral("0"), false, {}, {hint}},
        {QStringLiteral("6-"), false, {}, {hint}},
        // The filter's own dialog comes first.
        {QStringLiteral("7-9"), true, {"ShowModal"}, {hint}},
        {QStringLiteral("2,7-9"), false, {"Start", "StartPage 1", "FinishPage 1", "Finish"}, {}},
        {QStringLiteral(" "), false,
         {"Start", "StartPage 0", "FinishPage 0", "StartPage 1", "FinishPage 1", "StartPage 2", "FinishPage 2",
          "StartPage 3", "FinishPage 3", "StartPage 4", "FinishPage 4", "Finish"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Numbers.toStdString());
        Fixture f(5);
        f.Filter.SetPageNumbers(c.Numbers);
        f.Filter.SetShowDialog(c.ShowDialog);
        QStringList messages;
        // The hook records each message box text and answers mrOk, so no real box opens.
        platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& R) {
            messages << R.Text;
            return mrOk;
        });
        // Export succeeds exactly when no message is expected.
        EXPECT_EQ(f.Pages()->Export(&f.Filter), c.Messages.isEmpty());
        QStringList calls;
        // Only the filter's own call names are kept here, not the object names.
        for (const QString& entry : f.Filter.Log)
            if (entry == QStringLiteral("ShowModal") || entry == QStringLiteral("Start") ||
                entry == QStringLiteral("Finish") || entry.startsWith(QStringLiteral("StartPage")) ||
                entry.startsWith(QStringLiteral("FinishPage")))
                calls << entry;
        EXPECT_EQ(calls, c.Log);
        EXPECT_EQ(messages, c.Messages);
        // A list naming no page is reported through the message box, not through the report's
        // errors.
        EXPECT_EQ(f.Report->Errors().Count(), 0);
    }
}
