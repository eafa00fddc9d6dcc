// Property differences of printed objects and the placement of aligned children.

#include "model/pgnClass.h"
#include "model/pgnXMLSerializer.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

namespace {

using modeltest::TTestReport;

// A view with the geometry and font published, an alignment and optionally a text with automatic
// width.
class TDiffView : public TpgnReportComponent, public IpgnTextObject, public IpgnAlignedView
{
    // TDiffView mixes in IpgnTextObject and IpgnAlignedView, so the diff code can ask for
    // AutoWidth and AlignChildren can ask for Align; drawing and text are empty because only
    // geometry and font matter here.
    RTL_DECLARE_CLASS(TDiffView)
public:
    explicit TDiffView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}
    QString GetText() const override { return QString(); }
    void SetText(const QString&) override {}
    // Read by the diff: when it returns true the width is left out, as
    // BandsAlwaysWriteTopAndAutoWidthTextsNeverWidth shows.
    bool AutoWidth() const override { return FAutoWidth; }
    TpgnAlign Align() const override { return FAlign; }
    // Public so a test can switch automatic width on after the object exists, without another
    // class.
    bool FAutoWidth = false;
    // baNone by default, so a view keeps its place unless the AlignChildren fixture's View helper
    // gives it an alignment.
    TpgnAlign FAlign = baNone;
};

// The info is built once, on the first call, under the class name "TpgnDiffView" with
// TpgnReportComponent's info as its base; the published names are what AllDiff can store, though
// with default font values only Left, Top, Width, Height and Visible (plus Text) show in its
// output.
const rtl::ClassInfo& TDiffView::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TDiffView>("TpgnDiffView", &TpgnReportComponent::staticClassInfo())
            .publish("Left")
            .publish("Top")
            .publish("Width")
            .publish("Height")
            .publish("ParentFont")
            .publish("Font")
            .publish("Visible")
            .build();
    return info;
}

// Stand-ins known by the class names the differences look for.
class TBand : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TBand)
public:
    explicit TBand(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}
};

// Registered as "TpgnBand" with only Top published; that class name alone makes the diff write the
// top even when it equals the template's.
const rtl::ClassInfo& TBand::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBand>("TpgnBand", &TpgnReportComponent::staticClassInfo()).publish("Top").build();
    return info;
}

class TNullBand : public TBand
{
    RTL_DECLARE_CLASS(TNullBand)
public:
    explicit TNullBand(rtl::Component* AOwner) : TBand(AOwner) {}
};

// Adds nothing to TBand but its name "TpgnNullBand"; with that name the diff also writes the left
// edge, whatever it is compared with.
const rtl::ClassInfo& TNullBand::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TNullBand>("TpgnNullBand", &TBand::staticClassInfo()).build();
    return info;
}

class PropertyDifferences : public ::testing::Test
{
protected:
    // Holds the point settings for each test's lifetime, so decimals print as "1.5" unless a test
    // pins other settings on top.
    rtl::ScopedFormatSettings FPin{testsupport::pointSettings()};
};

TEST_F(PropertyDifferences, OnlyTheFontStyleDiffers)
{
    // Both views get the same bounds and their own font, so any difference comes from the style
    // alone.
    TDiffView copy(nullptr), original(nullptr);
    for (TDiffView* v : {&copy, &original}) {
        v->SetBounds(10, 20, 30, 40);
        v->SetParentFont(false);
    }
    copy.Font()->SetStyle({fsBold, fsUnderline});
    // The style set is written as one number under Font.Style; bounds, name, size and colour match
    // and write nothing.
    EXPECT_EQ(copy.InternalDiff(&original), " Font.Style=\"5\"");
    // Diff gives the same text as InternalDiff for this pair.
    EXPECT_EQ(copy.Diff(&original), " Font.Style=\"5\"");
    // An object compared with itself has no differences, so the text is empty, not a lone space.
    EXPECT_EQ(original.InternalDiff(&original), QString());
    // With no template there is nothing to compare, so the result is empty.
    EXPECT_EQ(copy.InternalDiff(nullptr), QString());
}

TEST_F(PropertyDifferences, EveryAttributeInItsOrder)
{
    TDiffView copy(nullptr), original(nullptr);
    original.SetParentFont(false);
    // A negative height is kept and written as "-4"; fractional values keep only the digits they
    // need, 1.5 and 3.25.
    copy.SetBounds(1.5, 2, 3.25, -4);
    copy.SetVisible(false);
    copy.SetTag(7);
    TpgnFont font;
    font.SetName("A&B \"C\"");
    font.SetSize(12.5f);
    font.SetColor(0xFFFF0000);
    font.SetStyle({fsItalic, fsStrikeOut});
    copy.SetFont(&font);
    // The order is fixed: bounds as l, t, w, h, then Visible, the font's Name, Size, Color and
    // Style, and Tag last. The name escapes & and " as numeric entities, and the colour 0xFFFF0000
    // read as a signed 32-bit value gives -65536.
    EXPECT_EQ(copy.InternalDiff(&original),
              " l=\"1.5\" t=\"2\" w=\"3.25\" h=\"-4\" Visible=\"0\" Font.Name=\"A&#38;B &#34;C&#34;\""
              " Font.Size=\"12.5\" Font.Color=\"-65536\" Font.Style=\"10\" Tag=\"7\"");

    // A copy that follows its parent's font writes no font, only the changed flag.
    original.SetParentFont(false);
    // The original now matches Visible and Tag, so those drop out; the copy follows its parent, so
    // its font is not written either.
    copy.SetParentFont(true);
    original.SetVisible(false);
    original.SetTag(7);
    EXPECT_EQ(copy.InternalDiff(&original), " l=\"1.5\" t=\"2\" w=\"3.25\" h=\"-4\" ParentFont=\"1\"");
    // Reversed: the copy owns its font again, so the whole font is written and ParentFont="0"
    // follows it.
    original.SetParentFont(true);
    copy.SetParentFont(false);
    EXPECT_EQ(copy.InternalDiff(&original),
              " l=\"1.5\" t=\"2\" w=\"3.25\" h=\"-4\" Font.Name=\"A&#38;B &#34;C&#34;\" Font.Size=\"12.5\""
              " Font.Color=\"-65536\" Font.Style=\"10\" ParentFont=\"0\"");

    // The user's decimal separator.
    rtl::ScopedFormatSettings comma(testsupport::commaSettings());
    // With both following the parent font, only the bounds differ, and they are written with the
    // comma settings pinned by comma.
    copy.SetParentFont(true);
    EXPECT_EQ(copy.InternalDiff(&original), " l=\"1,5\" t=\"2\" w=\"3,25\" h=\"-4\"");
}

TEST_F(PropertyDifferences, PositionsDifferBeyondATenThousandth)
{
    struct Case
    {
        double Left;
        const char* Expected;
    };
    const Case cases[] = {
        {10.0001, ""},
        {9.9999, ""},
        {10.00011, " l=\"10.00011\""},
        {9.99989, " l=\"9.99989\""},
    };
    TDiffView original(nullptr);
    original.SetLeft(10);
    for (const Case& c : cases) {
        TDiffView copy(nullptr);
        copy.SetLeft(c.Left);
        // Streaming c.Left names the failing case in the message.
        EXPECT_EQ(copy.InternalDiff(&original), c.Expected) << c.Left;
    }
}

TEST_F(PropertyDifferences, BandsAlwaysWriteTopAndAutoWidthTextsNeverWidth)
{
    TBand band(nullptr), bandTemplate(nullptr);
    band.SetTop(5);
    bandTemplate.SetTop(5);
    // Equal tops, yet a TpgnBand still writes t="5".
    EXPECT_EQ(band.InternalDiff(&bandTemplate), " t=\"5\"");
    TNullBand nullBand(nullptr);
    // A null band compared with itself still writes its top, here the default 0.
    EXPECT_EQ(nullBand.InternalDiff(&nullBand), " t=\"0\"");

    TDiffView text(nullptr), textTemplate(nullptr);
    text.SetWidth(120);
    textTemplate.SetWidth(100);
    // Width 120 against 100 is written while automatic width is off.
    EXPECT_EQ(text.InternalDiff(&textTemplate), " w=\"120\"");
    text.FAutoWidth = true;
    // With AutoWidth true the width is never written, so nothing differs.
    EXPECT_EQ(text.InternalDiff(&textTemplate), QString());
}

TEST_F(PropertyDifferences, AllDiffWritesEveryStoredProperty)
{
    // The view is owned by a report, so its stored properties are available to AllDiff.
    TTestReport report(nullptr);
    auto* view = new TDiffView(&report);
    view->SetBounds(1.25, 2, 3, 4);
    view->SetVisible(false);
    // Without a template AllDiff gives only the stored properties under their full names, with
    // Visible as "False" and an empty Text.
    EXPECT_EQ(view->AllDiff(nullptr),
              "Left=\"1.25\" Top=\"2\" Width=\"3\" Height=\"4\" Visible=\"False\" Text=\"\"");

    TDiffView original(nullptr);
    original.SetBounds(1.25, 2, 3, 5);
    // With a template the stored text comes first, then a space and the differences, which start
    // with their own space; only the height (4 against 5) and Visible differ.
    EXPECT_EQ(view->AllDiff(&original), "Left=\"1.25\" Top=\"2\" Width=\"3\" Height=\"4\" Visible=\"False\" "
                                        "Text=\"\"  h=\"4\" Visible=\"0\"");

    // Nothing stored: no attribute text, but still the differences.
    TpgnComponent bare(nullptr);
    // A bare component stores nothing and, with no template, has no differences, so the text is
    // empty.
    EXPECT_EQ(bare.AllDiff(nullptr), QString());
    TpgnComponent bareTemplate(nullptr);
    bareTemplate.SetTag(3);
    // The stored part is empty but the separator space remains, so the differences follow two
    // spaces: the template's Tag 3 against the default 0.
    EXPECT_EQ(bare.AllDiff(&bareTemplate), "  Tag=\"0\"");

    // A null band adds its position whatever it compares with.
    TNullBand nullBand(nullptr);
    nullBand.SetBounds(7.5, 8, 100, 20);
    // The stored Top is followed directly by the null band's own l and t.
    EXPECT_EQ(nullBand.AllDiff(nullptr), "Top=\"8\" l=\"7.5\" t=\"8\"");
    // With itself as template the diff still writes t="8", and then the band's l and t are added
    // once more, so t appears twice.
    EXPECT_EQ(nullBand.AllDiff(&nullBand), "Top=\"8\"  t=\"8\" l=\"7.5\" t=\"8\"");
}

// ---- aligning children ----

class AlignChildren : public ::testing::Test
{
protected:
    // The container starts at top 100, but aligned children use its size only: a client view lands
    // at top 0, not 100.
    AlignChildren() { FContainer->SetBounds(0, 100, 500, 200); }

    // Each view is owned by the container; the default top 10 and height 20 put views made without
    // them in one row.
    TDiffView* View(TpgnAlign Align, double Left, double Width, double Top = 10, double Height = 20)
    {
        auto* v = new TDiffView(FContainer.get());
        v->FAlign = Align;
        v->SetBounds(Left, Top, Width, Height);
        return v;
    }

    // Deleting the container frees every view made by View, so tests never delete them unless a
    // test wants one gone.
    std::unique_ptr<TpgnComponent> FContainer = std::make_unique<TpgnComponent>(nullptr);
};

// Left views are packed in the order of their current Left, from 0: a (at 20) takes 0 to 50, so b
// starts at 50.
TEST_F(AlignChildren, LeftViewsCloseUpFromTheLeftEdge)
{
    TDiffView* a = View(baLeft, 20, 50);
    TDiffView* b = View(baLeft, 100, 30);
    FContainer->AlignChildren();
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(b->Left(), 50);
}

// The width view starts where a ends (50) and stretches to the next view on its right, fixed at
// 300, giving 300 - 50 = 250.
TEST_F(AlignChildren, WidthViewsStretchToTheirRightNeighbourOrTheEdge)
{
    TDiffView* a = View(baLeft, 20, 50);
    TDiffView* stretched = View(baWidth, 100, 30);
    TDiffView* fixed = View(baNone, 300, 40);
    FContainer->AlignChildren();
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(stretched->Left(), 50);
    EXPECT_EQ(stretched->Width(), 250);
    EXPECT_EQ(fixed->Left(), 300);

    // Without a right neighbour the width view stretches to the container's edge: 500 - 50 = 450.
    delete fixed;
    FContainer->AlignChildren();
    EXPECT_EQ(stretched->Left(), 50);
    EXPECT_EQ(stretched->Width(), 450);
}

// Right views are packed from the right edge, nearest first: a (Left 200) ends at 500, so 500 - 50
// = 450, and b follows at 450 - 30 = 420; other's top 60 puts it in another row, so it stays.
TEST_F(AlignChildren, RightViewsCloseUpFromTheRightEdge)
{
    TDiffView* b = View(baRight, 100, 30);
    TDiffView* a = View(baRight, 200, 50);
    TDiffView* other = View(baNone, 350, 40, 60); // another row
    FContainer->AlignChildren();
    EXPECT_EQ(a->Left(), 450);
    EXPECT_EQ(b->Left(), 420);
    EXPECT_EQ(other->Left(), 350);
}

// A fixed view acts as the edge: a ends at 400, so 400 - 50 = 350, and b at 350 - 30 = 320.
TEST_F(AlignChildren, RightViewsCloseUpToAFixedView)
{
    TDiffView* fixed = View(baNone, 400, 20);
    TDiffView* a = View(baRight, 200, 50);
    TDiffView* b = View(baRight, 100, 30);
    FContainer->AlignChildren();
    EXPECT_EQ(fixed->Left(), 400);
    EXPECT_EQ(a->Left(), 350);
    EXPECT_EQ(b->Left(), 320);
}

// Rows come from vertical overlap: a spans 10 to 30, and below starts at 30, so touching edges
// make two rows.
TEST_F(AlignChildren, RowsAreSeparateAndEdgesThatTouchDoNotOverlap)
{
    TDiffView* a = View(baLeft, 20, 50, 10, 20);
    TDiffView* below = View(baLeft, 100, 30, 30, 20); // starts where a ends
    TDiffView* overlapping = View(baLeft, 200, 30, 29.9, 20);
    FContainer->AlignChildren();
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(below->Left(), 0);
    // overlapping spans 29.9 to 49.9 and shares rows with both; 30 is where below, at 0 with width
    // 30, ends.
    EXPECT_EQ(overlapping->Left(), 30); // beside below, the nearer one of its rows
}

// Negative positions still order the views: farther (-10) comes first at 0 and nearer follows it,
// at 0 + 20.
TEST_F(AlignChildren, ViewsLeftOfTheContainerKeepTheirOrder)
{
    TDiffView* nearer = View(baLeft, -5, 30);
    TDiffView* farther = View(baLeft, -10, 20);
    FContainer->AlignChildren();
    EXPECT_EQ(farther->Left(), 0);
    EXPECT_EQ(nearer->Left(), 20);
}

// Center, bottom and client views follow the container's 500 by 200 size.
TEST_F(AlignChildren, CenterBottomAndClientFollowTheContainer)
{
    TDiffView* center = View(baCenter, 10, 100);
    TDiffView* bottom = View(baBottom, 10, 100, 10, 20);
    TDiffView* client = View(baClient, 10, 100);
    auto* plain = new TpgnComponent(FContainer.get()); // not a view: stays
    plain->SetBounds(7, 8, 9, 10);
    FContainer->AlignChildren();
    // Centred: (500 - 100) / 2 = 200.
    EXPECT_EQ(center->Left(), 200);
    // Bottom: 200 - 20 = 180, while its Left 10 stays.
    EXPECT_EQ(bottom->Top(), 180);
    EXPECT_EQ(bottom->Left(), 10);
    EXPECT_EQ(client->Left(), 0);
    EXPECT_EQ(client->Top(), 0);
    EXPECT_EQ(client->Width(), 500);
    EXPECT_EQ(client->Height(), 200);
    EXPECT_EQ(plain->Left(), 7);
    EXPECT_EQ(plain->Top(), 8);
}

} // namespace
