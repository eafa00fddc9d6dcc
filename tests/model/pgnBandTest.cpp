// Bands and subreports: band numbers and names over every class, child chains and the circular
// check, dot-matrix snapping, columns, data-set links and what is cleared when a linked object is
// freed, published properties and the drill-name difference.

#include "model/pgnClassBand.h"
#include "model/pgnRes.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

namespace {

using modeltest::TTestReport;

// A dot-matrix page as the bands know it: by its class name.
class TDotMatrixPage : public TpgnComponent
{
    // Bands know a dot-matrix page only by its class name, so the name given in staticClassInfo
    // below, TpgnDMPPage, is what makes bands on this page snap to character cells; the class adds
    // nothing else.
    RTL_DECLARE_CLASS(TDotMatrixPage)
public:
    explicit TDotMatrixPage(rtl::Component* AOwner) : TpgnComponent(AOwner) {}
};

// The class info is built once, on first call, with TpgnComponent as its base and no properties of
// its own.
const rtl::ClassInfo& TDotMatrixPage::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TDotMatrixPage>(QStringLiteral("TpgnDMPPage"), &TpgnComponent::staticClassInfo())
            .build();
    return info;
}

// A report page as a subreport knows it: by its back link.
class TSubreportPage : public TpgnComponent, public IpgnSubreportPage
{
    // Implements IpgnSubreportPage so that a subreport given this page through SetPage can set and
    // clear its back link.
    RTL_DECLARE_CLASS(TSubreportPage)
public:
    explicit TSubreportPage(rtl::Component* AOwner) : TpgnComponent(AOwner) {}
    // Returns whatever the link holds now; the tests in PageLinksNeverDangle read it to see
    // whether the subreport's back link was set, moved or cleared.
    TpgnSubreport* SubReport() const override { return FSubReport.Get(); }
    void SetSubReport(TpgnSubreport* Value) override { FSubReport.Set(Value); }

private:
    rtl::Link<TpgnSubreport> FSubReport;
};

const rtl::ClassInfo& TSubreportPage::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TSubreportPage>(QStringLiteral("TSubreportPage"), &TpgnComponent::staticClassInfo())
            .build();
    return info;
}

// Makes a band through its class info, as the loader would by name; EXPECT_NE is used because
// ASSERT cannot return from a function with a value, so callers check the result with ASSERT_TRUE.
std::unique_ptr<TpgnBand> makeBand(const rtl::ClassInfo& Cls, rtl::Component* Owner = nullptr)
{
    auto* band = dynamic_cast<TpgnBand*>(Cls.Create(Owner));
    EXPECT_NE(band, nullptr) << Cls.Name().toStdString();
    return std::unique_ptr<TpgnBand>(band);
}

} // namespace

// Every band class maps to a number and a short name, and pgnBandClass maps each number back to
// its class.
TEST(Bands, NumbersAndNamesOfEveryClass)
{
    struct Case
    {
        const rtl::ClassInfo& Cls;
        int Number;
        const char* Name;
    };
    const Case cases[] = {
        {TpgnReportTitle::staticClassInfo(), 0, "ReportTitle"},
        {TpgnReportSummary::staticClassInfo(), 1, "ReportSummary"},
        {TpgnPageHeader::staticClassInfo(), 2, "PageHeader"},
        {TpgnPageFooter::staticClassInfo(), 3, "PageFooter"},
        {TpgnHeader::staticClassInfo(), 4, "Header"},
        {TpgnFooter::staticClassInfo(), 5, "Footer"},
        {TpgnMasterData::staticClassInfo(), 6, "MasterData"},
        {TpgnDetailData::staticClassInfo(), 7, "DetailData"},
        {TpgnSubdetailData::staticClassInfo(), 8, "SubdetailData"},
        {TpgnDataBand4::staticClassInfo(), 9, "Data4"},
        {TpgnDataBand5::staticClassInfo(), 10, "Data5"},
        {TpgnDataBand6::staticClassInfo(), 11, "Data6"},
        {TpgnGroupHeader::staticClassInfo(), 12, "GroupHeader"},
        {TpgnGroupFooter::staticClassInfo(), 13, "GroupFooter"},
        {TpgnChild::staticClassInfo(), 14, "Child"},
        {TpgnColumnHeader::staticClassInfo(), 15, "ColumnHeader"},
        {TpgnColumnFooter::staticClassInfo(), 16, "ColumnFooter"},
        {TpgnOverlay::staticClassInfo(), 17, "Overlay"},
        {TpgnNullBand::staticClassInfo(), 0, "Null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cls.Name().toStdString());
        auto band = makeBand(c.Cls);
        ASSERT_TRUE(band);
        EXPECT_EQ(band->BandNumber(), c.Number);
        EXPECT_EQ(band->BandName(), QString::fromLatin1(c.Name));
        // TpgnNullBand shares number 0 with TpgnReportTitle, so pgnBandClass(0) gives the title's
        // class; the reverse map is checked only for nonzero numbers and for the title itself.
        if (c.Number || c.Cls.Name() == QLatin1String("TpgnReportTitle")) {
            EXPECT_EQ(pgnBandClass(c.Number), &c.Cls);
        }
    }
    // Numbers run from 0 to 17; anything outside, such as -1 or 18, yields nullptr.
    EXPECT_EQ(pgnBandClass(-1), nullptr);
    EXPECT_EQ(pgnBandClass(18), nullptr);
    // The two bases are no kinds of their own and cannot be made by name.
    EXPECT_FALSE(TpgnBand::staticClassInfo().IsCreatable());
    EXPECT_FALSE(TpgnDataBand::staticClassInfo().IsCreatable());
}

// Defaults a new band starts with, before any property is set.
TEST(Bands, ConstructionDefaults)
{
    TpgnPageHeader header(nullptr);
    EXPECT_TRUE(header.PrintOnFirstPage());
    TpgnPageFooter footer(nullptr);
    EXPECT_TRUE(footer.PrintOnFirstPage());
    EXPECT_TRUE(footer.PrintOnLastPage());
    TpgnMasterData data(nullptr);
    // -1 on a fresh data band, before any object count is stored.
    EXPECT_EQ(data.OriginalObjectsCount(), -1);
    EXPECT_FALSE(data.AllowSplit());
    EXPECT_FALSE(data.StartNewPage());
    // A data band carries its own set of RowCount records, counted by reCount and owned by no
    // component.
    ASSERT_NE(data.VirtualDataSet(), nullptr);
    EXPECT_EQ(data.VirtualDataSet()->RangeEnd(), reCount);
    EXPECT_EQ(data.VirtualDataSet()->Owner(), nullptr);
    EXPECT_EQ(data.BaseName(), QStringLiteral("MasterData"));
    EXPECT_EQ(data.GetDescription(), pgnResources().Get(QStringLiteral("obDataBand")));
    EXPECT_EQ(header.GetDescription(), pgnResources().Get(QStringLiteral("obBand")));
}

// SetChild walks the chain from the new child and raises if it comes back to the band, leaving the
// old child in place.
TEST(Bands, ChildChainRejectsCircles)
{
    TTestReport report(nullptr);
    TpgnChild a(&report);
    TpgnChild b(&report);
    TpgnChild c(&report);
    // testsupport::raised returns the raised text with an "Exception: " prefix, so the expected
    // text is built the same way.
    const QString error =
        QStringLiteral("Exception: ") + pgnResources().Get(QStringLiteral("clCirRefNotAllow"));

    a.SetChild(&b);
    // b -> a would close a -> b -> a; b keeps no child.
    EXPECT_EQ(testsupport::raised([&] { b.SetChild(&a); }), error);
    EXPECT_EQ(b.Child(), nullptr);
    // A band cannot be its own child either; a still points at b.
    EXPECT_EQ(testsupport::raised([&] { a.SetChild(&a); }), error);
    EXPECT_EQ(a.Child(), &b); // the old child stays

    // Through a longer chain: a -> b -> c, then c -> a.
    b.SetChild(&c);
    // With a -> b -> c, c -> a closes a three-band circle and is refused.
    EXPECT_EQ(testsupport::raised([&] { c.SetChild(&a); }), error);
    EXPECT_EQ(c.Child(), nullptr);
    // c -> b closes the shorter circle b -> c -> b.
    EXPECT_EQ(testsupport::raised([&] { c.SetChild(&b); }), error);

    // A band may change its child to one outside its chain, or drop it.
    TpgnMasterData master(&report);
    master.SetChild(&c);
    EXPECT_EQ(master.Child(), &c);
    master.SetChild(nullptr);
    EXPECT_EQ(master.Child(), nullptr);
}

// A child link is cleared when the child is freed, whether the child and band share an owner, have
// none, or several bands point at one child.
TEST(Bands, FreedChildIsClearedWhoeverOwnsIt)
{
    // In a report: both owned by the report.
    {
        TTestReport report(nullptr);
        TpgnMasterData master(&report);
        auto* child = new TpgnChild(&report);
        master.SetChild(child);
        // Deleting the child must reach master's link even though the report, not master, owns it.
        delete child;
        EXPECT_EQ(master.Child(), nullptr);
    }
    // Without any owner, and from several bands at once.
    {
        TpgnMasterData master(nullptr);
        TpgnHeader header(nullptr);
        auto* child = new TpgnChild(nullptr);
        master.SetChild(child);
        header.SetChild(child);
        delete child;
        EXPECT_EQ(master.Child(), nullptr);
        EXPECT_EQ(header.Child(), nullptr);
    }
    // A band that leaves a child it pointed to is no longer cleared through it, and a freed band
    // leaves its child alone.
    {
        TpgnChild child(nullptr);
        TpgnChild other(nullptr);
        auto* master = new TpgnMasterData(nullptr);
        TpgnFooter footer(nullptr);
        master->SetChild(&child);
        // Switching master from child to other must stop master from watching child; deleting
        // master afterwards must leave footer's link to child untouched.
        master->SetChild(&other);
        footer.SetChild(&child);
        delete master;
        EXPECT_EQ(footer.Child(), &child);
    }
    // A child band freed together with the page that holds both.
    {
        TTestReport report(nullptr);
        auto* page = new TpgnComponent(&report);
        auto* child = new TpgnChild(page);
        auto* master = new TpgnMasterData(page);
        master->SetChild(child);
        TpgnMasterData outside(&report);
        outside.SetChild(child);
        // Freeing the page frees child and master together; outside, owned elsewhere, still sees
        // its link to child cleared.
        delete page;
        EXPECT_EQ(outside.Child(), nullptr);
    }
}

// The expectations fit cells 9.6 wide and 17 high: top 20 is about 1.18 rows and becomes 17,
// height 30 is about 1.76 rows and becomes 34, left 20 is about 2.08 columns and becomes 19.2.
TEST(Bands, SnapToCharacterCellsOnDotMatrixPages)
{
    TDotMatrixPage page(nullptr);
    TpgnMasterData band(&page);
    band.SetTop(20);
    EXPECT_DOUBLE_EQ(band.Top(), 17);
    band.SetHeight(30);
    EXPECT_DOUBLE_EQ(band.Height(), 34);
    band.SetLeft(20);
    EXPECT_DOUBLE_EQ(band.Left(), 19.2);
    // 14.4 is exactly 1.5 cells; rounding half to even gives 2 cells, 19.2, not 1 cell.
    band.SetLeft(14.4); // one and a half cells: halves go to the even cell
    EXPECT_DOUBLE_EQ(band.Left(), 19.2);

    // On a page of any other class the bounds are kept as given.
    TpgnComponent plain(nullptr);
    TpgnMasterData free(&plain);
    free.SetBounds(20, 20, 100, 30);
    EXPECT_DOUBLE_EQ(free.Left(), 20);
    EXPECT_DOUBLE_EQ(free.Top(), 20);
    EXPECT_DOUBLE_EQ(free.Height(), 30);
}

// The current column sets Left to (column - 1) * (ColumnWidth + ColumnGap): column 3 of width 200
// and gap 10 gives 2 * 210 = 420.
TEST(Bands, CurrentColumnPlacesTheBand)
{
    TpgnMasterData band(nullptr);
    band.SetColumns(3);
    band.SetColumnWidth(200);
    band.SetColumnGap(10);
    band.SetMaxY(55);
    // Staying within the columns leaves MaxY at 55.
    band.SetCurColumn(3);
    EXPECT_EQ(band.CurColumn(), 3);
    EXPECT_DOUBLE_EQ(band.Left(), 420);
    EXPECT_DOUBLE_EQ(band.MaxY(), 55);
    // Column 4 of 3 wraps back to column 1, which puts Left back at 0 and resets MaxY to 0.
    band.SetCurColumn(4);
    EXPECT_EQ(band.CurColumn(), 1);
    EXPECT_DOUBLE_EQ(band.Left(), 0);
    EXPECT_DOUBLE_EQ(band.MaxY(), 0);

    // The designer's move restriction does not hold the engine back.
    band.SetIsDesigning(true);
    band.SetRestrictions({rfDontMove});
    band.SetCurColumn(2);
    EXPECT_DOUBLE_EQ(band.Left(), 210);
    EXPECT_TRUE(band.IsDesigning());
    band.SetLeft(5);
    EXPECT_DOUBLE_EQ(band.Left(), 210);

    // Without columns every column is the first.
    TpgnDetailData single(nullptr);
    // With the default column count, any column asked for becomes 1 and Left stays 0.
    single.SetCurColumn(2);
    EXPECT_EQ(single.CurColumn(), 1);
    EXPECT_DOUBLE_EQ(single.Left(), 0);
}

// A band linked to a data set reports the set's current user name, and a stored name is resolved
// against data sets when one answers to it.
TEST(Bands, DataSetLinks)
{
    TTestReport report(nullptr);
    TpgnMasterData band(&report);
    auto* data = new TpgnUserDataSet(&report);
    data->SetUserName(QStringLiteral("Customers"));

    band.SetDataSet(data);
    EXPECT_EQ(band.DataSetName(), QStringLiteral("Customers"));
    data->SetUserName(QStringLiteral("Clients"));
    // The name is read from the linked set each time, so renaming the set renames what the band
    // reports.
    EXPECT_EQ(band.DataSetName(), QStringLiteral("Clients"));
    band.SetDataSet(nullptr);
    EXPECT_EQ(band.DataSetName(), QString());

    // A name nothing answers to is kept until a data set of that name exists.
    band.SetDataSetName(QStringLiteral("Nobody"));
    EXPECT_EQ(band.DataSet(), nullptr);
    EXPECT_EQ(band.DataSetName(), QStringLiteral("Nobody"));
    // The look-up ignores case: "clients" finds the set named "Clients".
    band.SetDataSetName(QStringLiteral("clients"));
    EXPECT_EQ(band.DataSet(), data);

    // RowCount is passed on as the band's own set's RangeEndCount, so its RecordCount follows.
    band.SetRowCount(5);
    EXPECT_EQ(band.RowCount(), 5);
    EXPECT_EQ(band.VirtualDataSet()->RangeEndCount(), 5);
    EXPECT_EQ(band.VirtualDataSet()->RecordCount(), 5);

    // The set for RowCount records is made when first asked for: asked before or after the
    // count is set, it counts the same records, and a later count still reaches it.
    for (const bool askFirst : {true, false}) {
        TpgnDetailData detail(&report);
        TpgnUserDataSet* early = askFirst ? detail.VirtualDataSet() : nullptr;
        detail.SetRowCount(3);
        TpgnUserDataSet* set = detail.VirtualDataSet();
        ASSERT_NE(set, nullptr);
        if (askFirst) {
            EXPECT_EQ(set, early);
        }
        EXPECT_EQ(set->RangeEnd(), reCount) << askFirst;
        EXPECT_EQ(set->RangeEndCount(), 3) << askFirst;
        detail.SetRowCount(4);
        EXPECT_EQ(detail.VirtualDataSet(), set);
        EXPECT_EQ(set->RecordCount(), 4) << askFirst;
    }

    // A freed data set leaves the band; the stored name stays for a later look-up.
    band.SetDataSet(data);
    // Deleting the linked set clears DataSet but keeps "Clients" as the stored name.
    delete data;
    EXPECT_EQ(band.DataSet(), nullptr);
    EXPECT_EQ(band.DataSetName(), QStringLiteral("Clients"));
}

// The report is owned by host, and the data set by host as well, outside the report; freeing the
// set still clears the band's link.
TEST(Bands, DataSetOwnedByTheReportsOwnerIsCleared)
{
    rtl::Component host(nullptr);
    auto* report = new TTestReport(&host);
    TpgnMasterData* band = new TpgnMasterData(report);
    auto* data = new TpgnUserDataSet(&host);
    band->SetDataSet(data);
    delete data;
    EXPECT_EQ(band->DataSet(), nullptr);
}

// Diff writes what a prepared band differs by from its template, in the file's attribute form.
TEST(Bands, DrillNameDifferenceIsEscaped)
{
    TTestReport report(nullptr);
    TpgnGroupHeader templ(&report);
    TpgnGroupHeader copy(&report);
    copy.SetTop(12);
    copy.SetDrillName(QStringLiteral("a\"b"));
    // While DrillDown is off, DrillName is left out of the difference.
    EXPECT_EQ(copy.Diff(&templ), QStringLiteral(" t=\"12\""));
    copy.SetDrillDown(true);
    // With DrillDown on, the name is written and its double quote escaped as &#34;.
    EXPECT_EQ(copy.Diff(&templ), QStringLiteral(" t=\"12\" DrillName=\"a&#34;b\""));
    copy.SetDrillName(QStringLiteral("plain"));
    EXPECT_TRUE(copy.Diff(&templ).endsWith(QStringLiteral(" DrillName=\"plain\"")));
}

// A property counts as published only if the class info finds it and marks it Published.
TEST(Bands, PublishedProperties)
{
    auto published = [](const rtl::ClassInfo& Cls, const QString& Name) {
        const rtl::PropInfo* p = Cls.FindProperty(Name);
        return p && p->Published;
    };
    // Geometry, font, visibility and the three print events are published on every band class,
    // from number 0 to pgnBandClassCount - 1.
    for (const char* name : {"Font", "Height", "Left", "ParentFont", "Restrictions", "Top", "Vertical",
                             "Visible", "Width", "OnAfterCalcHeight", "OnAfterPrint", "OnBeforePrint"})
        for (int i = 0; i < pgnBandClassCount; ++i)
            EXPECT_TRUE(published(*pgnBandClass(i), QString::fromLatin1(name)))
                << name << " " << pgnBandClass(i)->Name().toStdString();
    // Some classes leave out what their kind has no use for: a column footer has no Child, a page
    // footer no Stretched, a page header no AllowSplit.
    EXPECT_FALSE(published(TpgnColumnFooter::staticClassInfo(), QStringLiteral("Child")));
    EXPECT_FALSE(published(TpgnPageFooter::staticClassInfo(), QStringLiteral("Stretched")));
    EXPECT_TRUE(published(TpgnPageHeader::staticClassInfo(), QStringLiteral("PrintOnFirstPage")));
    EXPECT_FALSE(published(TpgnPageHeader::staticClassInfo(), QStringLiteral("AllowSplit")));
    EXPECT_TRUE(published(TpgnHeader::staticClassInfo(), QStringLiteral("ReprintOnNewPage")));
    EXPECT_TRUE(published(TpgnGroupHeader::staticClassInfo(), QStringLiteral("DrillName")));
    EXPECT_TRUE(published(TpgnGroupFooter::staticClassInfo(), QStringLiteral("HideIfSingleDataRecord")));
    EXPECT_TRUE(published(TpgnOverlay::staticClassInfo(), QStringLiteral("PrintOnTop")));
    for (const char* name : {"Columns", "ColumnWidth", "ColumnGap", "DataSet", "DataSetName", "RowCount",
                             "KeepTogether", "OnMasterDetail", "Child"})
        EXPECT_TRUE(published(TpgnDetailData::staticClassInfo(), QString::fromLatin1(name))) << name;
    EXPECT_TRUE(published(TpgnSubreport::staticClassInfo(), QStringLiteral("Page")));
    EXPECT_TRUE(published(TpgnSubreport::staticClassInfo(), QStringLiteral("PrintOnParent")));
}

// A new subreport is not shown in the preview and starts with a frame on all four sides, Tahoma 8
// and PrintOnParent off.
TEST(Subreports, NewSubreport)
{
    TpgnSubreport sub(nullptr);
    EXPECT_FALSE(sub.pgComponentStyle().Contains(csPreviewVisible));
    EXPECT_EQ(sub.Frame()->Typ(), (TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom}));
    EXPECT_EQ(sub.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_FLOAT_EQ(sub.Font()->Size(), 8);
    EXPECT_EQ(sub.Color(), 0xFFC0C0C0u);
    EXPECT_FALSE(sub.PrintOnParent());
    EXPECT_EQ(sub.GetDescription(), pgnResources().Get(QStringLiteral("obSubRep")));
}

// Each side of the subreport-page pair drops its link when the other is freed, in any order and
// with any owner.
TEST(Subreports, PageLinksNeverDangle)
{
    // The subreport goes first: its page loses the back link.
    {
        TSubreportPage page(nullptr);
        auto* sub = new TpgnSubreport(nullptr);
        sub->SetPage(&page);
        EXPECT_EQ(page.SubReport(), sub);
        delete sub;
        EXPECT_EQ(page.SubReport(), nullptr);
    }
    // The page goes first: the subreport loses its page, with or without a shared owner.
    {
        TTestReport report(nullptr);
        TpgnSubreport sub(&report);
        auto* page = new TSubreportPage(&report);
        sub.SetPage(page);
        delete page;
        EXPECT_EQ(sub.Page(), nullptr);
    }
    {
        TpgnSubreport sub(nullptr);
        auto* page = new TSubreportPage(nullptr);
        sub.SetPage(page);
        delete page;
        EXPECT_EQ(sub.Page(), nullptr);
    }
    // Two subreports name one page: whichever goes first, the other never keeps a freed page.
    for (const bool pageFirst : {true, false}) {
        auto* page = new TSubreportPage(nullptr);
        auto* first = new TpgnSubreport(nullptr);
        auto* second = new TpgnSubreport(nullptr);
        first->SetPage(page);
        second->SetPage(page);
        // The back link goes to the last subreport that set the page.
        EXPECT_EQ(page->SubReport(), second);
        if (pageFirst) {
            delete page;
            EXPECT_EQ(first->Page(), nullptr);
            EXPECT_EQ(second->Page(), nullptr);
            delete second;
            delete first;
        } else {
            // Freeing second clears the page's back link, yet first still names the page until the
            // page itself goes.
            delete second;
            EXPECT_EQ(page->SubReport(), nullptr);
            EXPECT_EQ(first->Page(), page);
            delete page;
            EXPECT_EQ(first->Page(), nullptr);
            delete first;
        }
    }
    // A page the subreport leaves for another loses its back link.
    {
        TSubreportPage first(nullptr);
        TSubreportPage second(nullptr);
        auto* sub = new TpgnSubreport(nullptr);
        sub->SetPage(&first);
        sub->SetPage(&second);
        // Moving to another page clears the old page's back link and sets the new one's.
        EXPECT_EQ(first.SubReport(), nullptr);
        EXPECT_EQ(second.SubReport(), sub);
        delete sub;
        EXPECT_EQ(second.SubReport(), nullptr);
    }
}

namespace {

// A page-like container to read bands into.
class TBandHolder : public TpgnComponent
{
    // Its class name, TBandHolder, is the element name the loader expects at the root of the XML
    // these tests read.
    RTL_DECLARE_CLASS(TBandHolder)
public:
    explicit TBandHolder(rtl::Component* AOwner) : TpgnComponent(AOwner) {}
};

// Built like the other test classes: TpgnComponent as base, no published properties.
const rtl::ClassInfo& TBandHolder::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBandHolder>(QStringLiteral("TBandHolder"), &TpgnComponent::staticClassInfo())
            .build();
    return info;
}

// The loader creates bands from their class names in the file, so every band class is registered
// before a load.
void registerBandClasses()
{
    for (int i = 0; i < pgnBandClassCount; ++i)
        rtl::registerClass(*pgnBandClass(i));
}

using testsupport::loadXml;
using testsupport::savedXml;

} // namespace

// A master band's child link, columns and row count are saved as XML and read back into a fresh
// holder.
TEST(Bands, ChildAndColumnsSurviveWritingAndReading)
{
    registerBandClasses();
    // The format settings are pinned so 200.5 is written and read with the same decimal point.
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TTestReport report(nullptr);
    auto* holder = new TBandHolder(&report);
    auto* master = new TpgnMasterData(holder);
    master->SetName(QStringLiteral("MasterData1"));
    master->SetColumns(3);
    master->SetColumnWidth(200.5);
    master->SetRowCount(7);
    auto* child = new TpgnChild(holder);
    child->SetName(QStringLiteral("Child1"));
    master->SetChild(child);
    const QByteArray data = savedXml(*holder);
    // The child link is written as the child's name, to be resolved against the loaded objects.
    EXPECT_TRUE(data.contains("Child=\"Child1\"")) << data.toStdString();

    TTestReport report2(nullptr);
    auto* holder2 = new TBandHolder(&report2);
    loadXml(*holder2, data);
    EXPECT_EQ(report2.LoadErrors.Count(), 0) << report2.LoadErrors.Text().toStdString();
    // The two objects come back in the order they were saved, master first, then child.
    ASSERT_EQ(holder2->Objects().size(), 2u);
    auto* master2 = dynamic_cast<TpgnMasterData*>(holder2->Objects()[0]);
    ASSERT_NE(master2, nullptr);
    EXPECT_EQ(master2->Child(), holder2->Objects()[1]);
    EXPECT_EQ(master2->Columns(), 3);
    EXPECT_DOUBLE_EQ(master2->ColumnWidth(), 200.5);
    // RowCount returns by way of the band's own set's RangeEndCount.
    EXPECT_EQ(master2->VirtualDataSet()->RangeEndCount(), 7);
}

// A file whose two children name each other loads with one link refused; which one is not
// asserted.
TEST(Bands, CircularChildrenInAFileLeaveNoCircle)
{
    registerBandClasses();
    TTestReport report(nullptr);
    auto* holder = new TBandHolder(&report);
    loadXml(*holder, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TBandHolder>"
                  "<TpgnChild Name=\"A\" Child=\"B\"/><TpgnChild Name=\"B\" Child=\"A\"/></TBandHolder>");
    ASSERT_EQ(holder->Objects().size(), 2u);
    auto* a = dynamic_cast<TpgnChild*>(holder->Objects()[0]);
    auto* b = dynamic_cast<TpgnChild*>(holder->Objects()[1]);
    ASSERT_TRUE(a && b);
    // The check is that no circle remains, and that at least one of the two links is null.
    EXPECT_FALSE(a->Child() == b && b->Child() == a);
    EXPECT_TRUE(a->Child() == nullptr || b->Child() == nullptr);
    // The rejected link is reported with the load.
    EXPECT_TRUE(
        report.LoadErrors.toQStringList().contains(pgnResources().Get(QStringLiteral("clCirRefNotAllow"))))
        << report.LoadErrors.Text().toStdString();
}
