// The design surface: band stacking and re-parenting objects to the band under them.

#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspaceUtils.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassView.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace pgnDesgn;

namespace {

enum BandGroup
{
    bgNone,
    bgTop,
    bgMiddle,
    bgBottom
};

struct StackedBand
{
    TpgnBand* Band;
    QString Key;
    BandGroup Group = bgNone;
};

// Gives the sort value for a band: page header and report title take 0 and 0.01 (swapped when
// TitleBeforeHeader is set) and column header 0.02, so they lead; column footer, summary and page
// footer take 99999, 100000 and 100001, so they trail; any other band sorts by the absolute value
// of its Top.
double SortKey(TpgnBand* B, bool TitleBeforeHeader)
{
    if (dynamic_cast<TpgnPageHeader*>(B))
        return TitleBeforeHeader ? 0.01 : 0;
    if (dynamic_cast<TpgnReportTitle*>(B))
        return TitleBeforeHeader ? 0 : 0.01;
    if (dynamic_cast<TpgnColumnHeader*>(B))
        return 0.02;
    if (dynamic_cast<TpgnColumnFooter*>(B))
        return 99999;
    if (dynamic_cast<TpgnReportSummary*>(B))
        return 100000;
    if (dynamic_cast<TpgnPageFooter*>(B))
        return 100001;
    return std::fabs(B->Top());
}

// Page header, report title and column header form the top section, page footer, summary and
// column footer the bottom one, and every other band the middle.
BandGroup GroupOf(TpgnBand* B)
{
    if (dynamic_cast<TpgnPageHeader*>(B) || dynamic_cast<TpgnReportTitle*>(B) || dynamic_cast<TpgnColumnHeader*>(B))
        return bgTop;
    if (dynamic_cast<TpgnPageFooter*>(B) || dynamic_cast<TpgnReportSummary*>(B) || dynamic_cast<TpgnColumnFooter*>(B))
        return bgBottom;
    return bgMiddle;
}

// The extra space put where the top section ends and where the bottom section begins: 40 pixels on
// a point grid, pg1cm, 0.4 × pg1in or pg1CharY by grid unit; the dialog grid and no grid give
// none.
double SectionGap(TpgnGridType Grid)
{
    switch (Grid) {
    case gt1pt: return 40;
    case gt1cm: return pg1cm;
    case gt1in: return pg1in * 0.4;
    case gtChar: return pg1CharY;
    case gtDialog:
    case gtNone: break;
    }
    return 0;
}

// Sets Top (and Left) of an object whatever its restrictions: stacking is not a user's move.
// True when the object moved.
bool PlaceFree(TpgnComponent* C, double Left, double Top)
{
    // The old position is kept only to tell the caller whether anything changed.
    const double left = C->Left();
    const double top = C->Top();
    const TpgnRestrictions saved = C->Restrictions();
    C->SetRestrictions(TpgnRestrictions());
    C->SetLeft(Left);
    C->SetTop(Top);
    // The saved restrictions are put back, so they still govern the user's later edits.
    C->SetRestrictions(saved);
    return C->Left() != left || C->Top() != top;
}

// Left and Top are set after SetParent, so they are read in the new parent's coordinates; callers
// pass absolute values for the page and band-relative ones for bands.
void Reparent(TpgnComponent* C, TpgnComponent* Parent, double Left, double Top)
{
    const TpgnRestrictions saved = C->Restrictions();
    C->SetRestrictions(TpgnRestrictions());
    C->SetParent(Parent);
    C->SetLeft(Left);
    C->SetTop(Top);
    C->SetRestrictions(saved);
}

} // namespace

void TpgnDesignerWorkspace::AdjustBands(bool AttachObjects)
{
    if (!FObjects)
        return;
    TpgnObjectList& objects = *FObjects;
    auto* reportPage = dynamic_cast<TpgnReportPage*>(FPage);
    // Off any report page the page header sorts before the report title.
    const bool titleBeforeHeader = reportPage && reportPage->TitleBeforeHeader();

    // 1. Bands sorted by their keys as text; equal keys keep their list order.
    std::vector<StackedBand> bands;
    for (TpgnComponent* c : objects) {
        auto* b = dynamic_cast<TpgnBand*>(c);
        // Vertical bands are neither stacked nor used as parents below.
        if (b && !b->Vertical())
            bands.push_back({b, QString::asprintf("%9.2f", SortKey(b, titleBeforeHeader))});
    }
    // Keys are compared as text: "%9.2f" pads with spaces, so 0.01 gives "     0.01" and a Top of
    // 150 gives "   150.00", and the padded text orders like the numbers; tops equal to two
    // decimals keep list order.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const StackedBand& A, const StackedBand& B) { return A.Key < B.Key; });

    // 2. A child band follows the band that names it, so chains follow their first band.
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // Example: [B, A] where A names B as child, at i = 1: B sits at 0, so i drops to 0, B is
        // erased giving [A], and is inserted at 1 giving [A, B].
        TpgnBand* child = bands[i].Band->Child();
        if (!child)
            continue;
        auto it = std::find_if(bands.begin(), bands.end(), [&](const StackedBand& S) { return S.Band == child; });
        // A child that is not a stacked band, or a band naming itself, is left where it is.
        if (it == bands.end() || it == bands.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        const std::size_t childIndex = static_cast<std::size_t>(it - bands.begin());
        StackedBand moved = *it;
        bands.erase(it);
        if (childIndex < i)
            --i;
        bands.insert(bands.begin() + static_cast<std::ptrdiff_t>(i) + 1, moved);
    }

    // 3. Groups; a chain of child bands shares its first band's group.
    for (StackedBand& s : bands) {
        if (s.Group == bgNone)
            s.Group = GroupOf(s.Band);
        // The seen list stops a chain of Child links that loops back on itself.
        std::vector<TpgnBand*> seen{s.Band};
        for (TpgnBand* child = s.Band->Child(); child && !Contains(seen, static_cast<TpgnBand*>(child));
             child = child->Child()) {
            seen.push_back(child);
            for (StackedBand& t : bands)
                if (t.Band == child)
                    t.Group = s.Group;
        }
    }

    // 4, 5. Stacking.
    if (!FFreeBandsPlacement && !bands.empty()) {
        // Bands keep the positions the user gave them when FFreeBandsPlacement is set.
        const double sectionGap = SectionGap(FGridType);
        FBandsMoved |= PlaceFree(bands[0].Band, bands[0].Band->Left(), Round8(FBandHeader));
        for (std::size_t i = 1; i < bands.size(); ++i) {
            const TpgnBand* prev = bands[i - 1].Band;
            // Example on a point grid: page header, master data, page footer get 40 pixels before
            // the master data and 40 before the footer, none elsewhere.
            const bool gapAfterTop = bands[i - 1].Group == bgTop && bands[i].Group != bgTop;
            const bool gapBeforeBottom = bands[i].Group == bgBottom && bands[i - 1].Group != bgBottom;
            const double gap = gapAfterTop || gapBeforeBottom ? sectionGap : 0;
            // Each band starts below the previous one's bottom plus FBandHeader and
            // FGapBetweenBands, brought to the FGridY step through RoundF, then the section gap is
            // added.
            const double top =
                RoundF((prev->Top() + prev->Height() + FBandHeader + FGapBetweenBands) / FGridY) * FGridY + gap;
            FBandsMoved |= PlaceFree(bands[i].Band, bands[i].Band->Left(), Round8(top));
        }
    }

    // 6. Re-parenting by geometry: every view goes to the last band (in list order) whose span holds
    // its absolute top, in list order among that band's children; the other children of bands go
    // to the page. Moving objects keeps their place on the page, so the targets are found first
    // and only objects whose parent changes are moved.
    std::vector<TpgnBand*> stacked;
    // Bands are gathered again in list order, not stacking order, so the last band in the list
    // wins when spans overlap.
    for (TpgnComponent* o : objects)
        if (auto* band = dynamic_cast<TpgnBand*>(o); band && !band->Vertical())
            stacked.push_back(band);
    std::vector<TpgnComponent*> views;
    std::vector<double> viewTops;
    std::unordered_map<TpgnComponent*, TpgnBand*> target;
    if (AttachObjects) {
        for (TpgnComponent* o : objects)
            if (dynamic_cast<TpgnView*>(o)) {
                views.push_back(o);
                viewTops.push_back(o->AbsTop());
            }
        // Because of the 0.0001 tolerance a band from 100 with height 50 also takes a view whose
        // top is exactly 150, unless a band later in the list holds it too.
        for (TpgnBand* band : stacked) {
            const double top = band->Top();
            const double bottom = band->Top() + band->Height();
            for (std::size_t v = 0; v < views.size(); ++v)
                if (top - 0.0001 <= viewTops[v] && viewTops[v] < bottom + 0.0001)
                    target[views[v]] = band;
        }
    }
    // Yields nullptr for any object without a target, which includes every object when
    // AttachObjects is false.
    const auto targetOf = [&](TpgnComponent* C) {
        const auto it = target.find(C);
        return it == target.end() ? nullptr : it->second;
    };
    for (TpgnBand* band : stacked) {
        // A copy is walked because Reparent changes the band's child list.
        const std::vector<TpgnComponent*> children = band->Objects();
        for (TpgnComponent* child : children)
            if (targetOf(child) != band) {
                // Any child that is not a view has no target, so it always goes to the band's
                // parent at its absolute top.
                Reparent(child, band->Parent(), child->Left(), child->AbsTop());
                FBandsMoved = true;
            }
    }
    for (TpgnBand* band : stacked) {
        if (!AttachObjects)
            break;
        // The band's views take child indices 0, 1, 2… in list order, ahead of any other children.
        int index = 0;
        for (std::size_t v = 0; v < views.size(); ++v) {
            if (targetOf(views[v]) != band)
                continue;
            if (views[v]->Parent() != band) {
                // The top becomes relative to the band.
                Reparent(views[v], band, views[v]->Left(), viewTops[v] - band->Top());
                FBandsMoved = true;
            }
            if (band->Objects()[index] != views[v]) {
                band->SetChildIndex(views[v], index);
                FBandsMoved = true;
            }
            ++index;
        }
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        TpgnComponent* o = objects[i];
        // Example: a control at (50,30) inside a control at (10,10) sized 100×50 is nested there
        // at (40,20); at (110,30) it is not, since right and bottom edges are exclusive.
        if (dynamic_cast<TpgnDialogControl*>(o)) {
            const double oLeft = o->AbsLeft();
            const double oTop = o->AbsTop();
            TpgnComponent* host = nullptr;
            // Only controls earlier in the list can host, the nearest one first.
            for (std::size_t j = i; j-- > 0;) {
                TpgnComponent* c = objects[j];
                if (c == o || !dynamic_cast<TpgnDialogControl*>(c))
                    continue;
                const double cLeft = c->AbsLeft();
                const double cTop = c->AbsTop();
                if (cLeft <= oLeft && cTop <= oTop && cLeft + c->Width() > oLeft && cTop + c->Height() > oTop) {
                    host = c;
                    break;
                }
            }
            if (host) {
                if (o->Parent() != host) {
                    Reparent(o, host, oLeft - host->AbsLeft(), oTop - host->AbsTop());
                    FBandsMoved = true;
                }
            } else if (FPage && o->Parent() != FPage) {
                Reparent(o, FPage, oLeft, oTop);
                FBandsMoved = true;
                // The surface widget is raised after a control goes back to the page.
                raise();
            }
        }
    }

    // 7. Bands first, so objects are painted over them and hit before them.
    std::stable_partition(objects.begin(), objects.end(),
                          [](TpgnComponent* c) { return dynamic_cast<TpgnBand*>(c) != nullptr; });
}

// Grows the band to span its children, skipping views aligned bottom or client, and never shrinks
// it; b and t start at 0, so the span always reaches the band's top. Example: children at top -10
// height 20 and top 30 height 40 give t = -10, b = 70, height 80, and every child then moves down
// by 10.
void TpgnDesignerWorkspace::AdjustBandHeight(TpgnBand* Band)
{
    double b = 0;
    double t = 0;
    for (TpgnComponent* c : Band->Objects()) {
        if (auto* v = dynamic_cast<TpgnView*>(c); v && (v->Align() == baBottom || v->Align() == baClient))
            continue;
        b = std::max(b, c->Top() + c->Height());
        t = std::min(t, c->Top());
    }
    if (b - t > Band->Height())
        Band->SetHeight(b - t);
    if (t < 0)
        for (TpgnComponent* c : Band->Objects())
            c->SetTop(c->Top() - t);
}
