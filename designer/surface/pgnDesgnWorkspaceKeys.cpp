// The design surface: keyboard editing. Delete and Backspace delete, Enter edits, Tab cycles,
// arrows select the nearest object, nudge (Ctrl), resize by grid steps (Shift) or push against
// the neighbour (Alt). The edit is reported once, when the key is released.

#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspaceUtils.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassView.h"
#include "objects/pgnDMPClass.h"

#include <cmath>

using namespace pgnDesgn;

namespace {

// A coordinate far beyond any object, used as the open end of beams and half-planes and as the
// starting best score, so that any real candidate scores lower.
constexpr double Unbounded = 1e10;

// Absolute edges of an object; R and B are left plus width and top plus height, so a negative
// width or height gives R < L or B < T.
struct Box
{
    double L, T, R, B;
};

Box AbsBox(const TpgnComponent* C)
{
    return {C->AbsLeft(), C->AbsTop(), C->AbsLeft() + C->Width(), C->AbsTop() + C->Height()};
}

// Overlapping or touching.
bool Intersects(const Box& A, const Box& B)
{
    // Edges that only touch count as intersecting, so an object lying directly against the beam is
    // still found.
    return A.L <= B.R && B.L <= A.R && A.T <= B.B && B.T <= A.B;
}

// C's strip extended without bound in the direction, from C's trailing edge on.
Box Beam(const Box& C, int DX, int DY)
{
    // Example: DX 1 and C spanning L 10 to R 50, T 0 to B 20 give a beam from 10 to the far end, 0
    // to 20 high; it contains C's own box, which callers exclude through IsCandidate.
    if (DX > 0)
        return {C.L, C.T, Unbounded, C.B};
    if (DX < 0)
        return {-Unbounded, C.T, C.R, C.B};
    if (DY > 0)
        return {C.L, C.T, C.R, Unbounded};
    // Any call that is not right, left or down is treated as upward, including DX and DY both 0.
    return {C.L, -Unbounded, C.R, C.B};
}

bool IsCandidate(TpgnComponent* O, TpgnComponent* C)
{
    // Bands are never targets, and components that are not report components are ignored.
    return O != C && dynamic_cast<TpgnReportComponent*>(O) && !dynamic_cast<TpgnBand*>(O);
}

TpgnFrameTypes FrameOf(TpgnComponent* C)
{
    auto* view = dynamic_cast<TpgnView*>(C);
    // An empty frame set when C is not a view or has no frame, so no cell gap is added for it.
    return view && view->Frame() ? view->Frame()->Typ() : TpgnFrameTypes();
}

} // namespace

TpgnComponent* TpgnDesignerWorkspace::SingleSelected() const
{
    // nullptr for an empty or multiple selection; callers that need exactly one object return
    // early on it.
    return SelectedCount() == 1 ? FSelectedObjects->front() : nullptr;
}

void TpgnDesignerWorkspace::KeyDown(uint16_t& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)
{
    (void)KeyChar;
    // Keys are ignored while updates are disabled or before the selection and object lists exist.
    if (FDisableUpdate || !FSelectedObjects || !FObjects)
        return;
    // Windows virtual-key codes: 8 Backspace and 46 Delete, 13 Enter, 9 Tab, 37 to 40 Left, Up,
    // Right, Down; every other key does nothing here.
    switch (Key) {
    case 8:
    case 46: DeleteObjects(); return;
    case 13: EditObject(); return;
    case 9: DoTab(); return;
    case 37:
    case 38:
    case 39:
    case 40: break;
    default: return;
    }
    // Left gives dx -1 and Right dx 1; Up gives dy -1 and Down dy 1; the other axis stays 0.
    const int dx = Key == 37 ? -1 : Key == 39 ? 1 : 0;
    const int dy = Key == 38 ? -1 : Key == 40 ? 1 : 0;
    // Modifier priority: Ctrl nudges (by whole grid steps when Shift is also held, by one unit
    // otherwise), then Shift resizes, then Alt pushes against the neighbour; no modifier moves the
    // selection to the nearest object.
    if (Shift.testFlag(Qt::ControlModifier))
        DoNudge(!Shift.testFlag(Qt::ShiftModifier), dx, dy);
    else if (Shift.testFlag(Qt::ShiftModifier))
        DoSize(dx, dy);
    else if (Shift.testFlag(Qt::AltModifier))
        DoStick(dx, dy);
    else
        FindNearest(dx, dy);
    // Runs after every arrow action, including one that only changed the selection.
    AdjustBands(true);
}

void TpgnDesignerWorkspace::KeyUp(uint16_t& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)
{
    (void)Key, (void)KeyChar, (void)Shift;
    // Runs on the release of any key, so an arrow held through many auto-repeated KeyDown steps
    // ends in a single DoModify call.
    if (!FDisableUpdate)
        DoModify();
}

void TpgnDesignerWorkspace::DoNudge(bool Exact, double DX, double DY)
{
    const int count = SelectedCount();
    if (count == 0)
        return;
    // Exact nudges move one unit, except on a character grid, where a step is always one cell.
    // Example: FGridX 8, Exact false, DX -1 gives -8.
    if (!Exact || FGridType == gtChar) {
        DX *= FGridX;
        DY *= FGridY;
    }
    for (int i = 0; i < count; ++i) {
        TpgnComponent* c = (*FSelectedObjects)[i];
        PlaceAcross(c, c->Left() + DX);
        c->SetTop(c->Top() + DY);
    }
    // Marks the change for DoModify on key release.
    FModifyFlag = true;
    DoNotifyPosition(GetSelectionBounds());
    update();
}

void TpgnDesignerWorkspace::DoSize(double DX, double DY)
{
    const int count = SelectedCount();
    if (count == 0)
        return;
    // Resizing is always in whole grid steps, whatever the grid type.
    DX *= FGridX;
    DY *= FGridY;
    for (int i = 0; i < count; ++i) {
        TpgnComponent* c = (*FSelectedObjects)[i];
        c->SetWidth(c->Width() + DX);
        // A step that would make the size negative is undone. Example: width 4, FGridX 8, Left
        // arrow: 4 - 8 = -4, then -4 + 8 restores 4.
        if (c->Width() < 0)
            c->SetWidth(c->Width() - DX);
        c->SetHeight(c->Height() + DY);
        if (c->Height() < 0)
            c->SetHeight(c->Height() - DY);
    }
    FModifyFlag = true;
    DoNotifyPosition(GetSelectionBounds());
    update();
}

void TpgnDesignerWorkspace::DoTab()
{
    TpgnComponent* s = SingleSelected();
    if (!s)
        return;
    TpgnObjectList& selection = *FSelectedObjects;
    // A band with children hands the selection to its first child; a view moves to the next object
    // of its parent, wrapping from the last to the first. Any other single object keeps the
    // selection, though the notifications below still run.
    if (dynamic_cast<TpgnBand*>(s) && !s->Objects().empty()) {
        selection.assign(1, s->Objects().front());
    } else if (dynamic_cast<TpgnView*>(s) && s->Parent()) {
        const std::vector<TpgnComponent*>& siblings = s->Parent()->Objects();
        const auto it = std::find(siblings.begin(), siblings.end(), s);
        if (it != siblings.end())
            selection.assign(1, std::next(it) == siblings.end() ? siblings.front() : *std::next(it));
    }
    DoNotifyPosition(GetSelectionBounds());
    SelectionChanged();
}

// Moves a single selection to the closest candidate in the arrow's direction: objects crossing C's
// beam rank by d1, the others in the half-plane ahead rank behind them by their gap.
void TpgnDesignerWorkspace::FindNearest(int DX, int DY)
{
    TpgnComponent* c = SingleSelected();
    if (!c)
        return;
    const Box cb = AbsBox(c);
    const Box beam = Beam(cb, DX, DY);
    // The half-plane on the side of the move, starting at C's trailing edge; its other sides start
    // at 0, so objects at negative coordinates are not in it.
    Box half;
    if (DX > 0)
        half = {cb.L, 0, Unbounded, Unbounded};
    else if (DX < 0)
        half = {0, 0, cb.R, Unbounded};
    else if (DY > 0)
        half = {0, cb.T, Unbounded, Unbounded};
    else
        half = {0, 0, Unbounded, cb.B};
    const bool horizontal = DX != 0;
    // Widget width plus height multiplies off-beam scores so objects in the beam nearly always
    // win: with spread 1000, a beam object 300 away scores 300 while an off-beam one 1 away scores
    // 1000.
    const double spread = width() + height();
    TpgnComponent* winner = nullptr;
    double best = Unbounded;
    for (TpgnComponent* o : *FObjects) {
        if (!IsCandidate(o, c))
            continue;
        const Box ob = AbsBox(o);
        // d1 compares like edges along the move; d2 is always the horizontal gap and d3 always the
        // vertical gap between the two boxes.
        double d1, d2, d3;
        if (horizontal) {
            d1 = DX > 0 ? ob.L - cb.L : cb.R - ob.R;
            d2 = DX > 0 ? ob.L - cb.R : cb.L - ob.R;
            d3 = ob.T > cb.T ? ob.T - cb.B : cb.T - ob.B;
        } else {
            d1 = DY > 0 ? ob.T - cb.T : cb.B - ob.B;
            d2 = ob.L > cb.L ? ob.L - cb.R : cb.L - ob.R;
            d3 = DY > 0 ? ob.T - cb.B : cb.T - ob.B;
        }
        double score;
        if (Intersects(ob, beam)) {
            score = d1;
        } else if (Intersects(ob, half)) {
            // Off-beam objects count only inside a 45-degree cone: the gap across the move must
            // not exceed the gap along it.
            if (horizontal ? d3 > d2 : d2 > d3)
                continue;
            // An object whose horizontal and vertical gaps are both 0 is skipped.
            if (d2 == 0 && d3 == 0)
                continue;
            score = std::sqrt(d2 * d2 + d3 * d3) * spread;
        } else {
            continue;
        }
        if (score < best) {
            best = score;
            winner = o;
        }
    }
    // With no candidate the selection stays as it was and nothing is reported.
    if (!winner)
        return;
    FSelectedObjects->assign(1, winner);
    DoNotifyPosition(GetSelectionBounds());
    SelectionChanged();
}

void TpgnDesignerWorkspace::DoStick(int DX, int DY)
{
    TpgnComponent* c = SingleSelected();
    if (!c)
        return;
    const Box cb = AbsBox(c);
    // Only objects crossing C's beam count; the nearest is measured between like edges, so for a
    // move right it is the object whose left edge lies closest to C's left edge.
    const Box ray = Beam(cb, DX, DY);
    TpgnComponent* f = nullptr;
    double best = Unbounded;
    for (TpgnComponent* o : *FObjects) {
        if (!IsCandidate(o, c))
            continue;
        const Box ob = AbsBox(o);
        if (!Intersects(ob, ray))
            continue;
        const double distance = DX > 0 ? ob.L - cb.L : DX < 0 ? cb.R - ob.R : DY > 0 ? ob.T - cb.T : cb.B - ob.B;
        if (distance < best) {
            best = distance;
            f = o;
        }
    }
    if (!f)
        return;
    // Dot-matrix texts keep a free cell between them where both would draw a frame line on the
    // same cell border.
    double left = 0, right = 0, top = 0, bottom = 0;
    if (dynamic_cast<TpgnDMPMemoView*>(c) && dynamic_cast<TpgnDMPMemoView*>(f)) {
        const TpgnFrameTypes cf = FrameOf(c);
        const TpgnFrameTypes ff = FrameOf(f);
        // Moving right uses right: C's right frame or F's left frame lies on the border they
        // share; the other three cases pair the edges the same way.
        if (cf.Contains(ftLeft) || ff.Contains(ftRight))
            left = pg1CharX;
        if (cf.Contains(ftRight) || ff.Contains(ftLeft))
            right = pg1CharX;
        if (cf.Contains(ftTop) || ff.Contains(ftBottom))
            top = pg1CharY;
        if (cf.Contains(ftBottom) || ff.Contains(ftTop))
            bottom = pg1CharY;
    }
    // C is placed so its facing edge meets F's near edge, less the gap. Example: DX 1, F's Left
    // 100, C 30 wide, no gap puts C at 70.
    if (DX > 0)
        PlaceAcross(c, f->Left() - c->Width() - right);
    else if (DX < 0)
        PlaceAcross(c, f->Left() + f->Width() + left);
    else if (DY > 0)
        c->SetTop(f->Top() - c->Height() - bottom);
    else
        c->SetTop(f->Top() + f->Height() + top);
    FModifyFlag = true;
    DoNotifyPosition(GetSelectionBounds());
    update();
}
