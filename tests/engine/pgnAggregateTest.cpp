// Aggregate calls: finding them in a page's total bands, accumulating rows, keeping, rolling back,
// resetting and reading the values.

#include "engine/pgnAggregate.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnVariables.h"
#include "rtl/FormatSettings.h"
#include "script/kt_init.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <iterator>
#include <memory>

namespace {

using rtl::Variant;
using testsupport::raised;

// Builds, for each test, one report with a single user data set and one page whose band tree
// mirrors what the engine links. Every row is then fed to the aggregate list by hand rather than
// by a build.
class Aggregates : public ::testing::Test
{
protected:
    // The format settings are the first member, so they are pinned before the report exists and
    // stay pinned until the fixture goes. Their point decimal separator is why a half value reads
    // "8.5" further down.
    Aggregates() : settings(testsupport::pointSettings())
    {
        ktInitialize();
        pgnModelInitialize();
        // Its scope ends with the constructor, so it covers only the making of the report and the
        // aggregate list below.
        const testsupport::TScopedStandInSlots standIns;
        report = std::make_unique<TpgnReport>(nullptr);
        // The list belongs to this report; every test's AddItems, AddValue and GetValue go through
        // it.
        list = std::make_unique<TpgnAggregateList>(report.get());
        // Empty fields arrive as Null.
        report->EngineOptions()->SetConvertNulls(false);

        auto* ds = new TpgnUserDataSet(report.get());
        ds->SetName("DS");
        // The data set answers each field from Values; a field never put there leaves Value as it
        // was handed in.
        ds->SetOnGetValue([this](const QString& Field, Variant& Value) {
            if (Values.contains(Field))
                Value = Values.value(Field);
        });
        report->DataSets()->Add(ds);

        // The page is owned by the report, and band() makes every band on it unless given another
        // owner.
        page = new TpgnReportPage(report.get());
        page->SetName("Page1");
        // The group header, footer and summary must exist before the links below, which tie them
        // to the master band.
        groupHeader = band<TpgnGroupHeader>("GroupHeader1");
        master = band<TpgnMasterData>("MasterData1");
        master->SetDataSet(ds);
        groupFooter = band<TpgnGroupFooter>("GroupFooter1");
        footer = band<TpgnFooter>("Footer1");
        summary = band<TpgnReportSummary>("ReportSummary1");
        pageFooter = band<TpgnPageFooter>("PageFooter1");
        pageHeader = band<TpgnPageHeader>("PageHeader1");

        // The tree the engine links before it asks for the calls.
        page->SubBands() = testsupport::bandLinks({master});
        // Footer1 totals over MasterData1's rows because it is the master's footer; the tests
        // expect its items' band to be master.
        master->SetFooter(footer);
        // Through this link GroupFooter1's calls also add up MasterData1's rows, which is why
        // Reset(groupFooter) restarts group totals in the tests.
        master->SetGroup(groupHeader);
        groupHeader->SubBands() = testsupport::bandLinks({groupHeader});
        groupHeader->SetFooter(groupFooter);
    }

    // The band is made but not linked; only the links set in the constructor, or by a test, place
    // it in the tree that AddItems walks.
    template <class T> T* band(const QString& Name, TpgnComponent* Owner = nullptr)
    {
        auto* b = new T(Owner ? Owner : page);
        b->SetName(Name);
        return b;
    }

    // A text put on Band; AddItems later scans its Text for calls inside the expression
    // delimiters.
    TpgnMemoView* memo(TpgnBand* Band, const QString& Name, const QString& Text)
    {
        auto* m = new TpgnMemoView(Band);
        m->SetName(Name);
        m->SetText(Text);
        return m;
    }

    // One row of DS shown by MasterData1.
    void row(const Variant& Grp, const Variant& Amount)
    {
        // Both fields are overwritten on every row, so a row never inherits the previous row's
        // Amount.
        Values["Grp"] = Grp;
        Values["Amount"] = Amount;
        // Feeds the row to every item whose band is MasterData1; items of other bands are left
        // alone.
        list->AddValue(master);
    }

    // The values of the calls, as a text object would show them, joined by blanks.
    QString values(TpgnBand* Parent, const QStringList& Calls)
    {
        QStringList out;
        for (const QString& call : Calls)
            out << list->GetValue(Parent, call).toString();
        return out.join(' ');
    }

    // The items' original call texts, in the order AddItems found them.
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->GetItem(i)->OriginalName();
        return out;
    }

    rtl::ScopedFormatSettings settings;
    std::unique_ptr<TpgnReport> report;
    std::unique_ptr<TpgnAggregateList> list;
    // DS reads these on each AddValue; tests may change them between rows.
    QHash<QString, Variant> Values;
    TpgnReportPage* page = nullptr;
    TpgnGroupHeader* groupHeader = nullptr;
    TpgnMasterData* master = nullptr;
    TpgnGroupFooter* groupFooter = nullptr;
    TpgnFooter* footer = nullptr;
    TpgnReportSummary* summary = nullptr;
    TpgnPageFooter* pageFooter = nullptr;
    TpgnPageHeader* pageHeader = nullptr;
};

// ---- finding the calls ----

TEST_F(Aggregates, TheScannerFindsCallsInsideExpressionsOnly)
{
    // Variables are expanded while scanning: "[Total]" and "[total]" below each give this SUM, so
    // the lookup ignores case.
    report->Variables()->SetVariable("Total", QStringLiteral("SUM(DS.\"Amount\") * 2"));
    // Digits separate words, so these names have none.
    report->Variables()->SetVariable("LoopA", QStringLiteral("LoopB + COUNT(MasterData1, 2)"));
    // LoopA and LoopB name each other; the case below expects the scan to end with COUNT found
    // once.
    report->Variables()->SetVariable("LoopB", QStringLiteral("LoopA"));
    struct Case
    {
        const char* Text;
        QStringList Calls;
    };
    // Only calls inside [ ] count. Quoted strings, unbalanced parentheses, longer names, and a
    // blank before "(" are skipped, and a ")" inside quotes does not close a call.
    const Case cases[] = {
        {"[SUM(DS.\"Amount\")]", {"SUM(DS.\"Amount\")"}},
        {"Sum: SUM(x) [ 1+ avg( DS.\"Amount\" ) ]", {"avg( DS.\"Amount\" )"}},
        {"[IIF(1 > 0, Max(f(a, b), MasterData1, 1), 0)] [COUNT(MasterData1)]",
         {"Max(f(a, b), MasterData1, 1)", "COUNT(MasterData1)"}},
        {"['SUM(a)' + \"MIN(b)\" + 'it''s MAX(c)']", {}},
        {"[<SUM(a)> + (MIN(b) - (MAX(c)))]", {"SUM(a)", "MIN(b)", "MAX(c)"}},
        {"[SUM(a) #n%2.2f]", {"SUM(a)"}},
        {"[SUM(a]", {}},
        {"[SUMMARY(a)] [Sum (a)] [XSUM(a)]", {}},
        {"[SUM(IIF(DS.\"Grp\" = ')', 1, 0))]", {"SUM(IIF(DS.\"Grp\" = ')', 1, 0))"}},
        {"[Total] [total]", {"SUM(DS.\"Amount\")", "SUM(DS.\"Amount\")"}},
        {"[LoopA]", {"COUNT(MasterData1, 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Cleared for each case, so names() holds this case's calls alone.
        list->Clear();
        auto* m = memo(footer, "Memo1", c.Text);
        list->AddItems(page);
        EXPECT_EQ(names(), c.Calls);
        // Deleting the text keeps the next case from finding this one's calls in Footer1.
        delete m;
    }
}

TEST_F(Aggregates, ParametersGiveFunctionExpressionBandAndFlags)
{
    auto* detail = band<TpgnDetailData>("DetailData1");
    // DetailData1 must be a data band under the page's tree for a band argument naming it to be
    // taken.
    master->SubBands() = testsupport::bandLinks({detail});
    memo(footer, "Memo1",
         "[sum( DS.\"Amount\" , DetailData1 , 3 )][AVG(DS.\"Amount\",,1)][min(x, Nothing)][MAX(y, , )]"
         "[COUNT(DetailData1, 2)][Count()][COUNT(PageHeader1)]");
    list->AddItems(page);
    struct Expected
    {
        const char* Name;
        TpgnAggregateFunction Function;
        const char* Expression;
        TpgnDataBand* Band;
        bool CountInvisible;
        bool DontReset;
    };
    // The third argument is a bit set: 1 sets CountInvisibleBands and 2 sets DontReset, so 3 gives
    // both and 1 or 2 gives one.
    const Expected expected[] = {
        {"sum( DS.\"Amount\" , DetailData1 , 3 )", agSum, "DS.\"Amount\"", detail, true, true},
        {"AVG(DS.\"Amount\",,1)", agAvg, "DS.\"Amount\"", master, true, false},
        // A band that names nothing, or no data band, leaves the band the call was found under.
        {"min(x, Nothing)", agMin, "x", master, false, false},
        {"MAX(y, , )", agMax, "y", master, false, false},
        {"COUNT(DetailData1, 2)", agCount, "", detail, false, true},
        {"Count()", agCount, "", master, false, false},
        {"COUNT(PageHeader1)", agCount, "", master, false, false},
    };
    // The count of items must match the table exactly, seven, before the items are compared one by
    // one.
    ASSERT_EQ(list->Count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < list->Count(); ++i) {
        const TpgnAggregateItem& item = *list->GetItem(i);
        const Expected& e = expected[i];
        SCOPED_TRACE(e.Name);
        EXPECT_EQ(item.OriginalName(), e.Name);
        EXPECT_EQ(item.AggregateFunction(), e.Function);
        EXPECT_EQ(item.Expression(), e.Expression);
        EXPECT_EQ(item.Band(), e.Band);
        EXPECT_EQ(item.CountInvisibleBands(), e.CountInvisible);
        EXPECT_EQ(item.DontReset(), e.DontReset);
        EXPECT_EQ(item.MemoName(), "Memo1");
        EXPECT_EQ(item.ParentBand(), footer);
        EXPECT_FALSE(item.IsPageFooter());
        // A new item holds no rows: a count of 0 and a Null value until AddValue feeds it.
        EXPECT_EQ(item.ItemsCount(), 0);
        EXPECT_TRUE(item.ItemsValue().isNull());
    }
}

TEST_F(Aggregates, FlagsThatAreNoNumberRaiseAndAddNothing)
{
    memo(footer, "Memo1", "[SUM(x)] [SUM(y, , two)]");
    // The error is raised while scanning the second call; the SUM(x) found before it stays in the
    // list.
    EXPECT_EQ(raised([&] { list->AddItems(page); }), "EConvertError: 'two' is not a valid integer value");
    EXPECT_EQ(names(), QStringList({"SUM(x)"}));
}

// Headers, data bands and page headers are not searched. Texts with expressions off are skipped,
// and a text with its own delimiters is read only through them.
TEST_F(Aggregates, OnlyTheTotalBandsOfThePageAreSearched)
{
    auto* detail = band<TpgnDetailData>("DetailData1");
    auto* detailFooter = band<TpgnFooter>("Footer2");
    auto* columnFooter = band<TpgnColumnFooter>("ColumnFooter1");
    auto* child = band<TpgnChild>("Child1");
    master->SubBands() = testsupport::bandLinks({detail});
    detail->SetFooter(detailFooter);
    footer->SetChild(child);
    memo(pageHeader, "InHeader", "[SUM(header)]");
    memo(master, "InData", "[SUM(data)]");
    memo(groupHeader, "InGroupHeader", "[SUM(groupheader)]");
    memo(groupFooter, "InGroupFooter", "[SUM(group)]");
    memo(footer, "InFooter", "[SUM(footer)]");
    memo(child, "InChild", "[SUM(child)]");
    memo(detailFooter, "InDetailFooter", "[SUM(detail)]");
    memo(pageFooter, "InPageFooter", "[SUM(page)]");
    memo(columnFooter, "InColumnFooter", "[SUM(column)]");
    memo(summary, "InSummary", "[SUM(summary)]");
    // The switch is set after the text is made, so the scanner has to read it at AddItems time.
    auto* off = memo(summary, "NoExpressions", "[SUM(off)]");
    off->SetAllowExpressions(false);
    auto* other = memo(summary, "OtherDelimiters", "[SUM(square)] <%SUM(angle)%>");
    other->SetExpressionDelimiters("<%,%>");

    list->AddItems(page);
    // Expected order: master's footer and its child, the group footer, the detail's footer, then
    // the page footer, column footer and summary.
    EXPECT_EQ(names(), QStringList({"SUM(footer)", "SUM(child)", "SUM(group)", "SUM(detail)", "SUM(page)",
                                    "SUM(column)", "SUM(summary)", "SUM(angle)"}));
    // The detail footer's call adds up DetailData1; the calls of every other total band add up
    // MasterData1.
    const TpgnDataBand* bands[] = {master, master, master, detail, master, master, master, master};
    const TpgnBand* parents[] = {footer,     child,        groupFooter, detailFooter,
                                 pageFooter, columnFooter, summary,     summary};
    for (int i = 0; i < list->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->GetItem(i)->Band(), bands[i]);
        EXPECT_EQ(list->GetItem(i)->ParentBand(), parents[i]);
        // Only the item found in the page footer is marked, and only those items keep rows between
        // StartKeep and EndKeep.
        EXPECT_EQ(list->GetItem(i)->IsPageFooter(), parents[i] == pageFooter);
    }

    // Without a data band on the page the page's own total bands have nothing to add up.
    list->Clear();
    // With no data band on the page, none of its total bands has a band to add up, so nothing is
    // listed.
    page->SubBands().clear();
    list->AddItems(page);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(Aggregates, VerticalBandsAreSearchedThemselvesAndCopiesAddUpForTheirSourceBand)
{
    auto* vertical = band<TpgnMasterData>("MasterData2");
    vertical->SetVertical(true);
    page->VSubBands() = testsupport::bandLinks({vertical});
    memo(vertical, "Cell", "[SUM(cell)]");
    auto* copied = memo(vertical, "Copied", "[SUM(copied)]");
    // A copy from a total band counts as found in that band; the copy from the page header below,
    // not a total band, stays under the vertical band.
    copied->SetOriginalBand(summary);
    auto* fromHeader = memo(vertical, "FromHeader", "[SUM(header)]");
    fromHeader->SetOriginalBand(pageHeader);
    list->AddItems(page);
    ASSERT_EQ(names(), QStringList({"SUM(cell)", "SUM(copied)", "SUM(header)"}));
    EXPECT_EQ(list->GetItem(0)->ParentBand(), vertical);
    EXPECT_EQ(list->GetItem(1)->ParentBand(), summary);
    EXPECT_EQ(list->GetItem(2)->ParentBand(), vertical);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetItem(i)->Band(), vertical);
}

// ---- accumulating ----

TEST_F(Aggregates, GroupAndSummaryTotalsOverTheRowsOfTheirBand)
{
    // Three calls here and five in the summary make the eight items asserted below.
    memo(groupFooter, "GroupTotals", "[SUM(DS.\"Amount\")] [COUNT(MasterData1)] [AVG(DS.\"Amount\")]");
    memo(summary, "Totals",
         "[SUM(DS.\"Amount\")] [AVG(DS.\"Amount\")] [MIN(DS.\"Amount\")] [MAX(DS.\"Amount\")] "
         "[COUNT(MasterData1)]");
    list->AddItems(page);
    ASSERT_EQ(list->Count(), 8);
    // Looked up ignoring case and surrounding blanks, these still find the group footer's items.
    const QStringList groupCalls = {"SUM(DS.\"Amount\")", "count(masterdata1)", " AVG(DS.\"Amount\") "};
    const QStringList summaryCalls = {"SUM(DS.\"Amount\")", "AVG(DS.\"Amount\")", "MIN(DS.\"Amount\")",
                                      "MAX(DS.\"Amount\")", "COUNT(MasterData1)"};
    // Before any row every total reads 0, not Null.
    EXPECT_EQ(values(groupFooter, groupCalls), "0 0 0");
    EXPECT_EQ(values(summary, summaryCalls), "0 0 0 0 0");

    row("A", 10);
    row("A", 20);
    // 10 + 20 = 30 over 2 rows gives an average of 15.
    EXPECT_EQ(values(groupFooter, groupCalls), "30 2 15");
    // Only the group footer's items restart; the summary keeps adding across groups.
    list->Reset(groupFooter);
    row("B", 30);
    EXPECT_EQ(values(groupFooter, groupCalls), "30 1 30");
    list->Reset(groupFooter);
    // Over all three rows: 60 in total, average 20, minimum 10, maximum 30, count 3.
    EXPECT_EQ(values(summary, summaryCalls), "60 20 10 30 3");
    EXPECT_EQ(values(groupFooter, groupCalls), "0 0 0");

    // The same call in another band is another item; a call never found gives Null.
    EXPECT_TRUE(list->GetValue(footer, "SUM(DS.\"Amount\")").isNull());
    EXPECT_TRUE(list->GetValue(summary, "SUM(DS.\"Other\")").isNull());
    // The report's current object is the text of the last accumulation, for error messages.
    EXPECT_EQ(report->CurObject(), "Totals");
}

TEST_F(Aggregates, NullsAndBooleans)
{
    memo(summary, "Memo1",
         "[AVG(DS.\"Amount\")] [SUM(DS.\"Amount\")] [COUNT(MasterData1)] [MIN(DS.\"Amount\")]");
    list->AddItems(page);
    const QStringList calls = {"AVG(DS.\"Amount\")", "SUM(DS.\"Amount\")", "COUNT(MasterData1)",
                               "MIN(DS.\"Amount\")"};
    // A Null neither adds nor counts for the average.
    row("A", 2);
    row("A", Variant());
    row("A", 4);
    EXPECT_EQ(values(summary, calls), "3 6 3 2");
    // True counts as 1.
    list->Reset(summary);
    row("A", true);
    row("A", true);
    EXPECT_EQ(values(summary, calls), "1 2 2 1");
    // Only Nulls: every value is 0, the count still counts the rows.
    list->Reset(summary);
    row("A", Variant());
    EXPECT_EQ(values(summary, calls), "0 0 1 0");
    // An average over no values is the integer 0, not Null.
    EXPECT_EQ(list->GetValue(summary, calls[0]), Variant(0));
}

TEST_F(Aggregates, InvisibleRowsCountOnlyWithFlagOne)
{
    memo(summary, "Memo1", "[COUNT(MasterData1)] [COUNT(MasterData1, 1)] [SUM(DS.\"Amount\", , 1)]");
    list->AddItems(page);
    row("A", 5);
    // Hiding the band makes the next row invisible: plain COUNT stays at 1, while the flagged
    // calls take both rows, 5 + 7 = 12.
    master->SetVisible(false);
    row("A", 7);
    EXPECT_EQ(values(summary, {"COUNT(MasterData1)", "COUNT(MasterData1, 1)", "SUM(DS.\"Amount\", , 1)"}),
              "1 2 12");
}

TEST_F(Aggregates, RunningTotalsSurviveResetsButNotClearValues)
{
    // Flag 2 makes the first call a running total that Reset leaves alone.
    memo(groupFooter, "Memo1", "[SUM(DS.\"Amount\", MasterData1, 2)] [SUM(DS.\"Amount\")]");
    list->AddItems(page);
    const QStringList calls = {"SUM(DS.\"Amount\", MasterData1, 2)", "SUM(DS.\"Amount\")"};
    list->Reset(groupFooter);
    row("A", 10);
    row("A", 20);
    list->Reset(groupFooter);
    row("B", 30);
    // Across the reset, 10 + 20 + 30 = 60 for the running total, against 30 for the plain one.
    EXPECT_EQ(values(groupFooter, calls), "60 30");
    // ClearValues empties both items, DontReset or not.
    list->ClearValues();
    EXPECT_EQ(values(groupFooter, calls), "0 0");
    EXPECT_TRUE(list->GetItem(0)->DontReset());
    row("C", 1);
    list->Reset(groupFooter);
    // After the reset only the running total keeps row C's 1.
    EXPECT_EQ(values(groupFooter, calls), "1 0");
}

TEST_F(Aggregates, RollingBackUndoesOneRow)
{
    memo(summary, "Memo1", "[SUM(DS.\"Amount\")] [COUNT(MasterData1)]");
    list->AddItems(page);
    const QStringList calls = {"SUM(DS.\"Amount\")", "COUNT(MasterData1)"};
    row("A", 10);
    row("A", 20);
    // Undoes the last row, 20, leaving 10 and a count of 1.
    list->DeleteValue(master);
    EXPECT_EQ(values(summary, calls), "10 1");
    // A second rollback with no new row changes nothing: only one row can be undone.
    list->DeleteValue(master);
    EXPECT_EQ(values(summary, calls), "10 1");
    // Another band's rows leave the items alone.
    list->DeleteValue(footer);
    list->AddValue(footer);
    EXPECT_EQ(values(summary, calls), "10 1");
}

TEST_F(Aggregates, KeptRowsReachPageFooterTotalsAtEndKeep)
{
    memo(pageFooter, "PageTotals", "[SUM(DS.\"Amount\")] [COUNT(MasterData1)] [MIN(DS.\"Amount\")]");
    memo(summary, "Totals", "[SUM(DS.\"Amount\")]");
    list->AddItems(page);
    const QStringList calls = {"SUM(DS.\"Amount\")", "COUNT(MasterData1)", "MIN(DS.\"Amount\")"};
    row("A", 10);
    // From here rows for page footer items go to a side buffer instead of their totals.
    list->StartKeep();
    row("A", 20);
    row("A", 5);
    list->StartKeep(); // already keeping: the buffer stays
    // Only row 10, added before keeping, shows; the two kept rows wait in the buffer.
    EXPECT_EQ(values(pageFooter, calls), "10 1 10");
    EXPECT_EQ(list->GetItem(0)->TempItemsCount(), 2);
    // Items outside the page footer never keep.
    EXPECT_EQ(list->GetValue(summary, "SUM(DS.\"Amount\")"), Variant(35));
    // Merges the kept rows: 10 + 20 + 5 = 35 over 3 rows, minimum 5.
    list->EndKeep();
    EXPECT_EQ(values(pageFooter, calls), "35 3 5");
    // Ending a keep that is not running leaves the totals as they are.
    list->EndKeep();
    EXPECT_EQ(values(pageFooter, calls), "35 3 5");

    // Kept rows into an empty total.
    list->Reset(pageFooter);
    list->StartKeep();
    row("B", 8);
    list->EndKeep();
    EXPECT_EQ(values(pageFooter, calls), "8 1 8");
}

TEST_F(Aggregates, LookUpByFunctionExpressionBandAndFlags)
{
    auto* detail = band<TpgnDetailData>("DetailData1");
    master->SubBands() = testsupport::bandLinks({detail});
    memo(footer, "Memo1",
         "[SUM(DS.\"Amount\")] [SUM(DS.\"Amount\", DetailData1)] [SUM(DS.\"Amount\", , 3)] "
         "[AVG(DS.\"Amount\")] "
         "[COUNT(MasterData1)]");
    list->AddItems(page);
    row("A", 10);
    row("A", 20);
    // This row reaches only the item whose band is DetailData1, so that SUM reads 100 and the
    // master's stay at 30.
    Values["Amount"] = 100;
    list->AddValue(detail);
    struct Case
    {
        const char* Name;
        const char* Expression;
        TpgnBand* Band;
        int Flags;
        Variant Expected;
    };
    // A nullptr band matches the master's items here. Flags must match exactly: 1 finds nothing,
    // and so does MIN. "anything" with an empty expression still reads 2.
    const Case cases[] = {
        {"SUM", "DS.\"Amount\"", nullptr, 0, 30},
        {"SUM", " ds.\"amount\" ", master, 0, 30},
        {"SUM", "DS.\"Amount\"", detail, 0, 100},
        {"SUM", "DS.\"Amount\"", nullptr, 3, 30},
        {"SUM", "DS.\"Amount\"", nullptr, 1, Variant()},
        {"AVG", "DS.\"Amount\"", nullptr, 0, 15.0},
        {"MIN", "DS.\"Amount\"", nullptr, 0, Variant()},
        {"COUNT", "", master, 0, 2},
        {"anything", "", nullptr, 0, 2},
        {"COUNT", "", detail, 0, Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Expression + " " + std::to_string(c.Flags));
        EXPECT_EQ(list->GetValue(footer, 0, c.Name, c.Expression, c.Band, c.Flags), c.Expected);
    }
    // Summary has no items, so any lookup there is Null.
    EXPECT_TRUE(list->GetValue(summary, 0, "SUM", "DS.\"Amount\"", nullptr, 0).isNull());
}

TEST_F(Aggregates, VerticalColumnsKeepTheirOwnTotalsBeyondAThousand)
{
    auto* vertical = band<TpgnMasterData>("MasterData2");
    vertical->SetVertical(true);
    page->VSubBands() = testsupport::bandLinks({vertical});
    memo(vertical, "Cell", "[SUM(DS.\"Amount\")] [AVG(DS.\"Amount\")] [COUNT(MasterData2)]");
    list->AddItems(page);
    const QStringList calls = {"SUM(DS.\"Amount\")", "AVG(DS.\"Amount\")", "COUNT(MasterData2)"};
    auto feed = [&](int Column, const Variant& Amount) {
        Values["Amount"] = Amount;
        // The column number picks a per-column slot in each item.
        list->AddValue(vertical, Column);
    };
    feed(3, 4);
    feed(3, 6);
    // One row at column 3 already gives 1001 slots.
    EXPECT_EQ(list->GetItem(0)->ColumnSlots(), 1001);
    feed(1000, 7);
    feed(1500, 8);
    feed(1500, 9);
    feed(1500, Variant());
    // Column 1500 grows the slots to 1501.
    EXPECT_EQ(list->GetItem(0)->ColumnSlots(), 1501);
    auto at = [&](int Column) {
        QStringList out;
        for (const QString& call : calls)
            out << list->GetValue(vertical, call, Column).toString();
        return out.join(' ');
    };
    EXPECT_EQ(at(3), "10 5 2");
    EXPECT_EQ(at(1000), "7 7 1");
    // Column 1500 took 8, 9 and Null: sum 17, average 17 / 2 = 8.5, count 3.
    EXPECT_EQ(at(1500), "17 8.5 3");
    // Column 2000 lies past the slots and column 0 was never fed; both read zeros.
    EXPECT_EQ(at(2000), "0 0 0");
    EXPECT_EQ(at(0), "0 0 0");
    // The plain totals were not touched by the column rows.
    EXPECT_EQ(list->GetItem(0)->ItemsCount(), 0);
    // Reset drops every column slot, so every column reads zero again.
    list->Reset(vertical);
    EXPECT_EQ(list->GetItem(0)->ColumnSlots(), 0);
    EXPECT_EQ(at(3), "0 0 0");
}

TEST_F(Aggregates, AFailingExpressionRaisesUnderTheTextObjectsName)
{
    memo(summary, "BadMemo", "[SUM(1 +)]");
    list->AddItems(page);
    // Scanning accepts the broken expression; it fails only when a row is added.
    const QString error = raised([&] { list->AddValue(master); });
    EXPECT_TRUE(error.startsWith("Exception: BadMemo: Error in expression '1 +': ")) << error.toStdString();
    // The failed row left the total at 0.
    EXPECT_EQ(list->GetValue(summary, "SUM(1 +)"), Variant(0));
}

} // namespace
