// The design surface's model: page geometry, selection rules, grouping, deletion, insertion
// set-up, band caption heights, and band stacking with re-parenting by geometry.

#include "tests/designer/SurfaceFixture.h"

#include "model/pgnClassMemo.h"
#include "model/pgnClassLine.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <limits>

using testsupport::SurfaceFixture;

TEST(SurfaceGeometry, ScaleSizesPaperAndPrintableArea)
{
    SurfaceFixture f;
    f.ws->SetOrigin(QPoint(10, 20));
    f.ws->SetPageDimensions(794, 1123, QMargins(38, 38, 38, 38));
    f.ws->SetScale(2);
    // Paper size is the page size times the scale: 794 * 2 = 1588 and 1123 * 2 = 2246.
    EXPECT_EQ(f.ws->MarginsPanel()->size(), QSize(1588, 2246));
    // The printable area 1438 by 2096, and the 2 pixels left of and above it where the widget
    // starts: it draws that far in from its corner, where the mouse handlers look.
    EXPECT_EQ(f.ws->size(), QSize(1438 + 2, 2096 + 2));
    // Margins scale with the page, so 38 at scale 2 puts the surface 76 in from the origin, less
    // the 2-pixel shift: 10 + 76 - 2 = 84 across and 20 + 76 - 2 = 94 down.
    EXPECT_EQ(f.ws->pos(), QPoint(10 + 76 - 2, 20 + 76 - 2));
    EXPECT_EQ(f.ws->Origin(), QPoint(10, 20));

    // Only the origin changes here, so the new position is 0 + 76 - 2 = 74 each way while the size
    // stays as it was.
    f.ws->SetOrigin(QPoint(0, 0));
    EXPECT_EQ(f.ws->pos(), QPoint(74, 74)) << "the surface moves with the paper";
}

// SelectedCount treats a selection holding nothing but the page, or nothing but the report, as
// empty; beside a real object the page is counted like any other entry, giving 2.
TEST(SurfaceSelection, PageOrReportAloneCountsAsNothing)
{
    SurfaceFixture f;
    auto* memo = f.add<TpgnMemoView>("Memo1", 0, 0, 10, 10);
    struct Case
    {
        const char* Name;
        TpgnObjectList Selection;
        int Count;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"the page alone", {f.page}, 0},
        {"the report alone", {&f.report}, 0},
        {"one object", {memo}, 1},
        {"the page beside an object", {f.page, memo}, 2},
    };
    for (const Case& c : cases) {
        // The fixture's selection list is replaced directly; SelectedCount reads it with no
        // SelectionChanged call in between.
        f.selection = c.Selection;
        EXPECT_EQ(f.ws->SelectedCount(), c.Count) << c.Name;
    }
}

TEST(SurfaceSelection, BoundsAndTheRightBottomObject)
{
    SurfaceFixture f;
    // A sits inside the band, so its own Top of 5 is 105 on the page, while B and C lie on the
    // page itself.
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 50);
    auto* a = f.add<TpgnMemoView>("A", 10, 5, 40, 20, band);
    auto* b = f.add<TpgnMemoView>("B", 200, 300, 50, 10);
    auto* c = f.add<TpgnMemoView>("C", 150, 280, 100, 40);

    f.select({a});
    // The Right and Bottom fields carry width and height here, as the expected 40 and 20 show.
    const TpgnRect own = f.ws->GetSelectionBounds();
    EXPECT_EQ((std::vector<double>{own.Left, own.Top, own.Right, own.Bottom}), (std::vector<double>{10, 5, 40, 20}))
        << "one object gives its own, parent-relative bounds";

    f.select({a, b});
    // A runs 10..50 across and 105..125 down, B runs 200..250 and 300..310; the union's corner is
    // 10,105, and 250 - 10 = 240 wide and 310 - 105 = 205 high.
    const TpgnRect both = f.ws->GetSelectionBounds();
    EXPECT_EQ((std::vector<double>{both.Left, both.Top, both.Right, both.Bottom}),
              (std::vector<double>{10, 105, 240, 205}))
        << "several give the absolute union as Left, Top, Width, Height";

    f.select({a, b, c});
    // B and C both end at 250 across; C's bottom of 320 beats B's 310, whatever the order of the
    // selection.
    EXPECT_EQ(f.ws->GetRightBottomObject(), c) << "equal right edges: the lower bottom wins";
    f.select({c, b});
    EXPECT_EQ(f.ws->GetRightBottomObject(), c);

    // N1 spans -100..-80 and N2 spans -50..-30 across, so both lie wholly left of 0 and no object
    // is returned.
    auto* n1 = f.add<TpgnMemoView>("N1", -100, -100, 20, 20);
    auto* n2 = f.add<TpgnMemoView>("N2", -50, -60, 20, 20);
    f.select({n1, n2});
    EXPECT_EQ(f.ws->GetRightBottomObject(), nullptr) << "objects left of 0 never carry the scale handle";
}

TEST(SurfaceSelection, SelectingOneMemberSelectsTheGroupAfterTheOthers)
{
    SurfaceFixture f;
    auto* a = f.add<TpgnMemoView>("A", 0, 0, 10, 10);
    auto* b = f.add<TpgnMemoView>("B", 0, 20, 10, 10);
    auto* c = f.add<TpgnMemoView>("C", 0, 40, 10, 10);
    auto* d = f.add<TpgnMemoView>("D", 0, 60, 10, 10);
    // A and C share group 1 and D has group 2, while B has no group.
    a->SetGroupIndex(1);
    c->SetGroupIndex(1);
    d->SetGroupIndex(2);
    f.reload();
    // B and then A are selected; SelectionChanged appends C, A's group mate, after them, leaves D
    // out and reports a single change.
    f.select({b, a});
    f.ws->SelectionChanged();
    EXPECT_EQ(f.selection, (TpgnObjectList{b, a, c}));
    EXPECT_EQ(f.selectionChanges, 1);
}

TEST(SurfaceSelection, GroupingTakesTheSmallestFreeNumber)
{
    struct Case
    {
        const char* Name;
        std::vector<int> Selected; // indexes of A, B, C, D
        std::vector<int> Groups;   // A, B, C, D afterwards
    };
    // Every case starts from A=1, B=1, C=2, D=0. The selected objects' numbers are cleared first
    // and the smallest number no other object uses is taken: selecting A and B frees 1, selecting
    // C and D frees 2, and selecting A alone leaves 1 held by B and 2 by C, so A gets 3.
    const Case cases[] = {
        {"a number freed by the reset is reused", {0, 1}, {1, 1, 2, 0}},
        {"the other group's number too", {2, 3}, {1, 1, 2, 2}},
        {"a number still used elsewhere is not", {0}, {3, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the group numbers of one case out of the next.
        SurfaceFixture f;
        std::vector<TpgnComponent*> all;
        for (const char* name : {"A", "B", "C", "D"})
            all.push_back(f.add<TpgnMemoView>(name, 0, 0, 10, 10));
        all[0]->SetGroupIndex(1);
        all[1]->SetGroupIndex(1);
        all[2]->SetGroupIndex(2);
        f.reload();
        for (int i : c.Selected)
            f.selection.push_back(all[i]);
        f.ws->GroupObjects();
        std::vector<int> groups;
        for (auto* o : all)
            groups.push_back(o->GroupIndex());
        EXPECT_EQ(groups, c.Groups) << c.Name;
        // Ungrouping returns every selected object to group 0.
        f.ws->UngroupObjects();
        for (int i : c.Selected)
            EXPECT_EQ(all[i]->GroupIndex(), 0) << c.Name;
    }
}

TEST(SurfaceDeletion, ProtectedObjectsStaySelectedAndDescendantsLeaveBothLists)
{
    SurfaceFixture f;
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 50);
    auto* inBand = f.add<TpgnMemoView>("InBand", 0, 0, 10, 10, band);
    auto* grandChild = f.add<TpgnMemoView>("Deep", 0, 0, 5, 5, inBand);
    auto* keep = f.add<TpgnMemoView>("Keep", 0, 300, 10, 10);
    // The rfDontDelete restriction keeps Keep through the deletion.
    keep->SetRestrictions(TpgnRestrictions{rfDontDelete});
    f.reload();
    // Deleting the band removes InBand and Deep with it; Deep was selected too and still leaves
    // both lists without a second removal.
    f.select({keep, band, grandChild});
    f.ws->DeleteObjects();
    EXPECT_EQ(f.selection, (TpgnObjectList{keep}));
    EXPECT_EQ(f.objects, (TpgnObjectList{keep})) << "band, child and grandchild are gone from the list";
    EXPECT_EQ(f.modified, 1);
    EXPECT_EQ(f.selectionChanges, 1);

    // With only the protected object selected nothing changes, and it stays selected.
    f.ws->DeleteObjects();
    EXPECT_EQ(f.selection, (TpgnObjectList{keep})) << "a protected object alone is kept";
}

TEST(SurfaceDeletion, AnAncestorObjectStopsItButWhatWentBeforeIsReported)
{
    SurfaceFixture f;
    auto* first = f.add<TpgnMemoView>("First", 0, 0, 10, 10);
    auto* inherited = f.add<TpgnMemoView>("Memo1", 0, 20, 10, 10);
    auto* last = f.add<TpgnMemoView>("Last", 0, 40, 10, 10);
    // The ancestor flag makes Memo1 undeletable, and deletion follows the selection order.
    inherited->SetIsAncestor(true);
    f.reload();
    f.select({first, inherited, last});
    QStringList shown;
    // The hook records each message's text and answers mrOk, so no dialog waits for a user.
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& R) {
        shown << R.Text;
        return mrOk;
    });
    // Focus is given first so the key press goes to the surface.
    f.ws->setFocus();
    QTest::keyClick(f.ws, Qt::Key_Delete);
    EXPECT_EQ(shown, QStringList{"Could not delete Memo1, it was introduced in the ancestor report"});
    // First was deleted before Memo1 stopped the run; Last was never reached, so it stays selected
    // with Memo1.
    EXPECT_EQ(f.selection, (TpgnObjectList{inherited, last}));
    EXPECT_EQ(f.objects, (TpgnObjectList{inherited, last}));
    EXPECT_EQ(f.modified, 1) << "the deletion before the error is reported";
    EXPECT_EQ(f.selectionChanges, 1);
}

TEST(SurfaceInsertion, ArmingPlacesTheFrameOutsideThePageOnTheGrid)
{
    SurfaceFixture f;
    // Arming takes the class, the default width 100 and height 20, and a final flag; the frame is
    // parked far off the page at -3779.53, which is pg01cm * -1000.
    f.ws->SetInsertion(&TpgnMemoView::staticClassInfo(), 100, 20, 0);
    EXPECT_EQ(f.ws->DesignMode(), dmInsert);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmInsertObject);
    EXPECT_EQ(f.ws->CursorNumber(), crCross);
    EXPECT_DOUBLE_EQ(f.ws->Insertion().Left, -3779.53);
    EXPECT_DOUBLE_EQ(f.ws->Insertion().Top, -3779.53);
    EXPECT_EQ(f.ws->Insertion().OriginalWidth, 100);

    // With the final flag set to 1 a line frame is parked only one 0.1 cm step out.
    f.ws->SetInsertion(&TpgnLineView::staticClassInfo(), 0, 0, 1);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmInsertLine);
    EXPECT_DOUBLE_EQ(f.ws->Insertion().Left, -pg01cm);
    f.ws->SetGridType(gtChar);
    f.ws->SetGridX(pg1CharX);
    f.ws->SetGridY(pg1CharY);
    // On a character grid the line frame lies at -4.8 and -8.5, which the message places through
    // the middle of a cell.
    f.ws->SetInsertion(&TpgnLineView::staticClassInfo(), 0, 0, 0);
    EXPECT_DOUBLE_EQ(f.ws->Insertion().Left, -4.8) << "through the middle of a character cell";
    EXPECT_DOUBLE_EQ(f.ws->Insertion().Top, -8.5);

    // A null class disarms insertion: selection mode, no sub-mode and the arrow cursor.
    f.ws->SetInsertion(nullptr, 0, 0, 0);
    EXPECT_EQ(f.ws->DesignMode(), dmSelect);
    EXPECT_EQ(f.ws->Mode(), TpgnDesignMode1::dmNone);
    EXPECT_EQ(f.ws->CursorNumber(), crArrow);
}

TEST(SurfaceSettings, CaptionHeightFollowsTheGridTypeAndBadGridStepsAreIgnored)
{
    SurfaceFixture f;
    // The constructor's caption height is five 0.1 cm steps, 18.89765, the value the band tests
    // use.
    EXPECT_DOUBLE_EQ(f.ws->BandHeader(), pg01cm * 5) << "the constructor's value";
    f.ws->SetShowBandCaptions(true);
    // With captions shown the height follows the grid type: 16 for point and dialog grids,
    // 18.89765 for centimetres, 19.2 for inches, and 17 for character grids and none.
    const std::pair<TpgnGridType, double> cases[] = {
        {gt1pt, 16}, {gtDialog, 16}, {gt1cm, pg01cm * 5}, {gt1in, 19.2}, {gtChar, 17}, {gtNone, 17}};
    for (auto [grid, header] : cases) {
        f.ws->SetGridType(grid);
        EXPECT_DOUBLE_EQ(f.ws->BandHeader(), header) << grid;
    }
    f.ws->SetShowBandCaptions(false);
    EXPECT_EQ(f.ws->BandHeader(), 0);

    // Good steps are set first so the rejected values can be seen to change nothing.
    f.ws->SetGridX(5);
    f.ws->SetGridY(6);
    // Zero, negative, NaN and infinite steps are all ignored.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        f.ws->SetGridX(bad);
        f.ws->SetGridY(bad);
    }
    EXPECT_EQ(f.ws->GridX(), 5);
    EXPECT_EQ(f.ws->GridY(), 6);
}

// ---- band stacking ----

namespace {

struct StackFixture : SurfaceFixture
{
    // Stacking runs on 0.1 cm steps with a five-step caption and a gap of 4 between bands.
    StackFixture()
    {
        ws->SetGridType(gt1cm);
        ws->SetBandHeader(18.89765);
        ws->SetGapBetweenBands(4);
    }
};

} // namespace

TEST(BandStacking, BandsStackOnTheGridWithSectionGaps)
{
    StackFixture f;
    auto* detail = f.add<TpgnDetailData>("DetailData1", 0, 500, 700, 18.89765);
    auto* master = f.add<TpgnMasterData>("MasterData1", 0, 300, 700, 18.89765);
    auto* title = f.add<TpgnReportTitle>("ReportTitle1", 0, 900, 700, 37.7953);
    f.reload();
    f.ws->AdjustBands(true);
    EXPECT_DOUBLE_EQ(title->Top(), 18.89765);
    EXPECT_DOUBLE_EQ(master->Top(), 117.16543) << "21 grid steps plus the section gap";
    EXPECT_DOUBLE_EQ(detail->Top(), 158.74026) << "42 grid steps, no section gap";
}

TEST(BandStacking, OrderByKindAndPosition)
{
    struct Case
    {
        const char* Name;
        bool TitleBeforeHeader;
        std::vector<const rtl::ClassInfo*> Classes;
        std::vector<double> Tops;
        std::vector<int> ExpectedOrder; // indexes of Classes, top to bottom
    };
    const auto& header = TpgnPageHeader::staticClassInfo();
    const auto& title = TpgnReportTitle::staticClassInfo();
    const auto& footer = TpgnPageFooter::staticClassInfo();
    const auto& data = TpgnMasterData::staticClassInfo();
    const auto& summary = TpgnReportSummary::staticClassInfo();
    // Page footer goes last and page header first whatever their tops, and TitleBeforeHeader swaps
    // title and header. Data bands sort by top on padded keys, so 5 comes before 10, and -20 sorts
    // as 20. 50.001 keys like 50, so the three keep list order.
    const Case cases[] = {
        {"footer last and header first whatever their tops", false, {&footer, &data, &header}, {0, 100, 900}, {2, 1, 0}},
        {"title before header on request", true, {&header, &title}, {0, 0}, {1, 0}},
        {"header before title otherwise", false, {&title, &header}, {0, 0}, {1, 0}},
        {"5 sorts before 10 (padded keys)", false, {&data, &data}, {10, 5}, {1, 0}},
        {"a negative top sorts by its absolute value", false, {&data, &data}, {-20, 10}, {1, 0}},
        {"equal keys keep the list order", false, {&data, &data, &data}, {50, 50.001, 50}, {0, 1, 2}},
        {"summary before page footer", false, {&footer, &summary}, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, with bands built through DesignCreate on the page.
        StackFixture f;
        f.page->SetTitleBeforeHeader(c.TitleBeforeHeader);
        std::vector<TpgnComponent*> bands;
        for (std::size_t i = 0; i < c.Classes.size(); ++i) {
            auto* b = TpgnComponent::DesignCreate(*c.Classes[i], f.page, 0);
            b->SetBounds(0, c.Tops[i], 700, 20);
            bands.push_back(b);
        }
        f.reload();
        f.ws->AdjustBands(true);
        // Only order is checked: each band named in ExpectedOrder must sit above the next.
        for (std::size_t i = 1; i < c.ExpectedOrder.size(); ++i)
            EXPECT_LT(bands[c.ExpectedOrder[i - 1]]->Top(), bands[c.ExpectedOrder[i]]->Top()) << c.Name << " " << i;
    }
}

TEST(BandStacking, ChildBandsFollowTheirBandInItsGroup)
{
    StackFixture f;
    auto* child = f.add<TpgnChild>("Child1", 0, 900, 700, 20);
    auto* header = f.add<TpgnPageHeader>("PageHeader1", 0, 0, 700, 20);
    auto* data = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 20);
    // SetChild makes the child follow the header in the header's group, whatever its own top.
    header->SetChild(child);
    f.reload();
    f.ws->AdjustBands(true);
    // The expected tops repeat the stacking arithmetic: the band's bottom plus caption plus gap,
    // divided by the 0.1 cm step, rounded to the nearest step and rounded again to 8 places.
    const double step = (header->Top() + 20 + 18.89765 + 4) / pg01cm;
    EXPECT_DOUBLE_EQ(child->Top(), Round8(std::nearbyint(step) * pg01cm)) << "right below, no section gap";
    // The section gap of one centimetre comes only after the header's group, that is after its
    // child.
    const double next = std::nearbyint((child->Top() + 20 + 18.89765 + 4) / pg01cm) * pg01cm + pg1cm;
    EXPECT_DOUBLE_EQ(data->Top(), Round8(next)) << "the section gap comes after the header's child";

    // On a dialog grid no section gap is added, though the spacing still uses pg01cm steps.
    f.ws->SetGridType(gtDialog);
    f.ws->SetBandHeader(18.89765);
    f.ws->AdjustBands(true);
    const double noGap = std::nearbyint((child->Top() + 20 + 18.89765 + 4) / pg01cm) * pg01cm;
    EXPECT_DOUBLE_EQ(data->Top(), Round8(noGap)) << "no section gap on a dialog grid";
}

TEST(BandStacking, ObjectsBelongToTheBandUnderThem)
{
    StackFixture f;
    auto* first = f.add<TpgnMasterData>("MasterData1", 0, 18.89765, 700, 40);
    auto* second = f.add<TpgnDetailData>("DetailData1", 0, 100, 700, 40);
    auto* memo = f.add<TpgnMemoView>("Memo1", 30, 10, 50, 10, first);
    f.reload();
    f.ws->SetFreeBandsPlacement(true);
    // The memo's absolute top becomes 18.89765 + 86.10235 = 105, inside the second band's
    // 100..140, so it moves there with a Top of 105 - 100 = 5 and keeps its Left.
    memo->SetTop(100 - 18.89765 + 5); // now over the second band
    f.ws->AdjustBands(true);
    EXPECT_EQ(memo->Parent(), second);
    EXPECT_DOUBLE_EQ(memo->Top(), 5);
    EXPECT_EQ(memo->Left(), 30);
    EXPECT_DOUBLE_EQ(second->Top(), 100) << "free placement leaves bands alone";
    // After the re-parenting the fixture's list holds the bands first and the objects after them.
    EXPECT_EQ(f.objects.front(), first) << "bands come first in the list";
    EXPECT_EQ(f.objects.back(), memo);

    // A Top of 500 under the second band is 600 on the page, below every band, so the memo moves
    // to the page with Top 600.
    memo->SetTop(500);
    f.ws->AdjustBands(true);
    EXPECT_EQ(memo->Parent(), f.page) << "outside every band it stays on the page";
    EXPECT_DOUBLE_EQ(memo->Top(), 600);

    memo->SetTop(110);
    // Passed false, AdjustBands releases objects to the page without attaching them, even over a
    // band at 110.
    f.ws->AdjustBands(false);
    EXPECT_EQ(memo->Parent(), f.page) << "released without attaching";
}

TEST(BandStacking, ABandGrowsToHoldItsChildrenAndOverhangPushesThemDown)
{
    SurfaceFixture f;
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 20);
    // Low ends at 10 + 30 = 40, so the band grows from 20 to 40; Bottom's span 90..120 is left out
    // because it is bottom-aligned.
    auto* low = f.add<TpgnMemoView>("Low", 0, 10, 10, 30, band);
    auto* aligned = f.add<TpgnMemoView>("Bottom", 0, 90, 10, 30, band);
    aligned->SetAlign(baBottom);
    f.ws->AdjustBandHeight(band);
    EXPECT_EQ(band->Height(), 40) << "bottom-aligned objects do not count";

    // An overhang of 8 above the band moves every child down by 8 (Low to 0, Bottom to 98) and the
    // height stays 40.
    low->SetTop(-8);
    f.ws->AdjustBandHeight(band);
    EXPECT_EQ(band->Height(), 40) << "never shrinks";
    EXPECT_EQ(low->Top(), 0);
    EXPECT_EQ(aligned->Top(), 98) << "every child moves down by the overhang";
}

TEST(BandStacking, TheLastBandWhoseSpanHoldsAnObjectTakesItInListOrder)
{
    StackFixture f;
    f.ws->SetFreeBandsPlacement(true);
    // Band A spans 100..200 and band B 150..250. M1 at 110 lies only in A, M3 at 150 + 80 = 230
    // only in B, and M2 at 160 in both.
    auto* a = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 100);
    auto* m1 = f.add<TpgnMemoView>("M1", 0, 10, 10, 10, a);
    auto* b = f.add<TpgnDetailData>("DetailData1", 0, 150, 700, 100);
    auto* m3 = f.add<TpgnMemoView>("M3", 0, 80, 10, 10, b);
    auto* m2 = f.add<TpgnMemoView>("M2", 0, 160, 10, 10);
    f.reload(); // A, M1, B, M3, M2
    f.ws->AdjustBands(true);
    EXPECT_EQ(a->Objects(), std::vector<TpgnComponent*>{m1});
    // M2 goes to B, the later band in the list, with Top 160 - 150 = 10.
    EXPECT_EQ(b->Objects(), (std::vector<TpgnComponent*>{m3, m2})) << "both spans hold M2: the later band wins";
    EXPECT_EQ(m2->Top(), 10);
    EXPECT_EQ(m3->Top(), 80);
    // The list is rebuilt with bands first and then the objects in their old order.
    EXPECT_EQ(f.objects, (TpgnObjectList{a, b, m1, m3, m2}));
}
