// The alignment bar: lining up to the first selected object, spreading, centring in the band and
// equalising sizes, with restrictions and one undo entry per tool.

#include "tests/designer/ToolBarsFixture.h"

#include "model/pgnClassView.h"

using toolbarstest::ToolBarsWindow;

namespace {

struct Box
{
    double Left, Top, Width, Height;
};

} // namespace

// Each row gives the tool's button and where O must end up, with R (selected first) as the
// reference. R spans 10 to 110 across and 10 to 50 down. Align rights puts O's left at 110 - 40 =
// 70. Horizontal centres put O's centre on 60, so its left is 60 - 20 = 40. Vertical centres put
// O's centre on 30, so its top is 30 - 10 = 20. Align bottoms gives 50 - 20 = 30. The same-size
// rows copy R's width 100 or height 40.
TEST_F(ToolBarsWindow, AlignAndSameSizeToolsFollowTheFirstSelectedObject)
{
    // R: left 10, top 10, 100 x 40; O: left 200, top 30, 40 x 20.
    const struct
    {
        const char* Button;
        Box Want;
    } tools[] = {
        {"AlignLeftsB", {10, 30, 40, 20}},       {"AlignHorzCentersB", {40, 30, 40, 20}},
        {"AlignRightsB", {70, 30, 40, 20}},      {"AlignTopsB", {200, 10, 40, 20}},
        {"AlignVertCentersB", {200, 20, 40, 20}}, {"AlignBottomsB", {200, 30, 40, 20}},
        {"SameWidthB", {200, 30, 100, 20}},      {"SameHeightB", {200, 30, 40, 40}},
    };
    memo("R", 10, 10, 100, 40);
    memo("O", 200, 30, 40, 20);
    TpgnDesignerForm& f = open();
    for (const auto& t : tools) {
        TpgnComponent* o = find("O");
        // Each tool moves or resizes O, so O is put back first and every row starts from the same
        // geometry.
        o->SetBounds(200, 30, 40, 20);
        // R is listed first, so R is the object the others follow.
        select({"R", "O"});
        const int before = undoCount();
        button(t.Button)->click();
        o = find("O");
        EXPECT_DOUBLE_EQ(o->Left(), t.Want.Left) << t.Button;
        EXPECT_DOUBLE_EQ(o->Top(), t.Want.Top) << t.Button;
        EXPECT_DOUBLE_EQ(o->Width(), t.Want.Width) << t.Button;
        EXPECT_DOUBLE_EQ(o->Height(), t.Want.Height) << t.Button;
        // The reference itself is never moved or resized by any of these tools.
        EXPECT_DOUBLE_EQ(find("R")->Left(), 10) << t.Button;
        EXPECT_DOUBLE_EQ(find("R")->Width(), 100) << t.Button;
        // Each tool that changes something adds exactly one undo entry.
        EXPECT_EQ(undoCount(), before + 1) << t.Button;
    }
    // One object is too few: nothing changes and nothing is recorded.
    select({"O"});
    // With a single object selected, aligning, sizing and spacing have nothing to line up against,
    // so the undo count must not grow.
    const int before = undoCount();
    for (const char* b : {"AlignLeftsB", "SameWidthB", "SpaceHorzB"})
        button(b)->click();
    EXPECT_EQ(undoCount(), before);
    (void)f;
}

TEST_F(ToolBarsWindow, RestrictionsKeepObjectsInPlaceOrInSize)
{
    // R may not be resized, yet it can still serve as the source of left and width for the others.
    memo("R", 10, 10, 100, 40)->SetRestrictions(TpgnRestrictions{rfDontSize});
    // Fixed may neither move nor resize, so both tools must skip it. Free, which has no
    // restrictions, takes R's left 10 and width 100.
    memo("Fixed", 200, 30, 40, 20)->SetRestrictions(TpgnRestrictions{rfDontMove, rfDontSize});
    memo("Free", 300, 30, 40, 20);
    TpgnDesignerForm& f = open();
    select({"R", "Fixed", "Free"});
    button("AlignLeftsB")->click();
    button("SameWidthB")->click();
    EXPECT_DOUBLE_EQ(find("Fixed")->Left(), 200);
    EXPECT_DOUBLE_EQ(find("Fixed")->Width(), 40);
    EXPECT_DOUBLE_EQ(find("Free")->Left(), 10);
    EXPECT_DOUBLE_EQ(find("Free")->Width(), 100);
    (void)f;
}

TEST_F(ToolBarsWindow, TopsAndBottomsLineUpOnThePageAcrossBands)
{
    // The header band starts at top 20, so Head's page position is its band top plus its own top.
    // That value is read from AbsTop rather than assumed.
    auto* header = new TpgnPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 20, 718, 40);
    memo("Head", 10, 5, 100, 20, header);
    memo("Body", 200, 30, 40, 10);
    TpgnDesignerForm& f = open();
    const double headAbs = find("Head")->AbsTop();
    select({"Head", "Body"});
    // Tops and bottoms are compared in page coordinates, so Body, which sits in another band,
    // still lines up with Head on the page.
    button("AlignTopsB")->click();
    EXPECT_DOUBLE_EQ(find("Body")->AbsTop(), headAbs);
    // Body is reset to its starting top before each tool, so each check sees that tool alone.
    find("Body")->SetTop(30);
    button("AlignBottomsB")->click();
    // Body's bottom on the page (AbsTop + height 10) must meet Head's bottom (headAbs + height
    // 20).
    EXPECT_DOUBLE_EQ(find("Body")->AbsTop() + 10, headAbs + 20);
    // Vertical centres compare tops inside each band.
    find("Body")->SetTop(30);
    button("AlignVertCentersB")->click();
    // Within their own bands, Head's centre is 5 + 20 / 2 = 15. Body, 10 high, gets top 15 - 5 =
    // 10.
    EXPECT_DOUBLE_EQ(find("Body")->Top(), 5 + 10 - 5);
    (void)f;
}

// The outer left edges 5 and 80 stay where they are, and B's left goes halfway between them: (5 +
// 80) / 2 = 42.5. Spacing uses positions, not the order in which objects were selected, so all
// three orders give the same result.
TEST_F(ToolBarsWindow, SpacingSpreadsLeftEdgesEvenlyInAnySelectionOrder)
{
    memo("A", 5, 0, 10, 10);
    memo("B", 20, 0, 30, 10);
    memo("C", 80, 0, 10, 10);
    TpgnDesignerForm& f = open();
    for (auto order : {std::initializer_list<const char*>{"A", "B", "C"}, {"C", "A", "B"}, {"B", "C", "A"}}) {
        // B is put back at 20 so each selection order starts from the same layout.
        find("B")->SetLeft(20);
        select(order);
        button("SpaceHorzB")->click();
        EXPECT_DOUBLE_EQ(find("A")->Left(), 5);
        EXPECT_DOUBLE_EQ(find("B")->Left(), 42.5);
        EXPECT_DOUBLE_EQ(find("C")->Left(), 80);
    }
    // Vertically with a fixed second object: it stays and the next one steps from it.
    find("A")->SetTop(0);
    find("B")->SetTop(10);
    find("C")->SetTop(50);
    // D is added after the window opened, and the pages are reloaded before D is found and
    // selected.
    memo("D", 0, 90, 10, 10);
    f.ReloadPages(1);
    // B may not move. With the outer tops 0 and 90 and four objects the step is 30, so B stays at
    // 10 and C lands one step after it, at 40.
    find("B")->SetRestrictions(TpgnRestrictions{rfDontMove});
    select({"D", "C", "B", "A"});
    button("SpaceVertB")->click();
    EXPECT_DOUBLE_EQ(find("B")->Top(), 10);
    EXPECT_DOUBLE_EQ(find("C")->Top(), 40);
    EXPECT_DOUBLE_EQ(find("D")->Top(), 90);
}

TEST_F(ToolBarsWindow, CentringUsesTheBandOrTheShownPage)
{
    memo("Memo1", 0, 0, 100, 20);
    TpgnDesignerForm& f = open();
    select({"Memo1"});
    // Without a band, the memo is centred in the band or page holding it; the test checks only the
    // resulting left and top.
    button("CenterHorzB")->click();
    EXPECT_DOUBLE_EQ(find("Memo1")->Left(), 309);
    button("CenterVertB")->click();
    EXPECT_DOUBLE_EQ(find("Memo1")->Top(), 40);

    // A control on a dialog page centres on the page shown.
    auto* dialog = new TpgnDialogPage(&report);
    dialog->SetName(QStringLiteral("Dialog1"));
    auto* label = new TpgnMemoView(dialog);
    label->SetName(QStringLiteral("Label1"));
    label->SetBounds(0, 0, 50, 20);
    // The dialog page is created after the window opened and then shown, so centring uses that
    // page's client area.
    f.SetPage(dialog);
    select({"Label1"});
    button("CenterHorzB")->click();
    // The page width is rounded with nearbyint before the 50-wide label is centred, so the
    // expected left is (rounded width - 50) / 2.
    EXPECT_DOUBLE_EQ(find("Label1")->Left(), (std::nearbyint(dialog->ClientWidth()) - 50) / 2);
}
