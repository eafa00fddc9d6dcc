// The design surface: mouse editing. Hovering arms an operation, a press starts it or selects,
// each move with the button held applies one grid-snapped step, the release finishes the edit and
// reports it once.

#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspaceUtils.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassView.h"
#include "rtl/Reflection.h"

#include <cmath>

using namespace pgnDesgn;

namespace {

// Cursor shape per handle: ct1/ct2 and ct3/ct4 are the two corner diagonals, ct5/ct6 the side
// middles, ct7/ct8 the top and bottom middles, ct9/ct10 the diagonal line ends.
int CursorOf(TpgnCursorType CT)
{
    switch (CT) {
    case ct1:
    case ct2: return crSizeNWSE;
    case ct3:
    case ct4: return crSizeNESW;
    case ct5:
    case ct6: return crSizeWE;
    case ct7:
    case ct8: return crSizeNS;
    case ct9:
    case ct10: return crCross;
    case ct0: break;
    }
    return crArrow;
}

// The handle an inside-out resize turns CT into.
TpgnCursorType Mirrored(TpgnCursorType CT, bool WidthNegative, bool HeightNegative)
{
    // Rows are indexed by CT itself (ct0 to ct8), columns by which extent went negative. Example:
    // dragging top-left ct1 past the right edge makes the width negative; row 1, column 0 gives
    // ct3, the top-right handle. Side handles only flip along their own axis, so their other
    // entries are ct0.
    static const TpgnCursorType table[9][3] = {
        // width, height, both
        {ct0, ct0, ct0}, {ct3, ct4, ct2}, {ct4, ct3, ct1}, {ct1, ct2, ct4}, {ct2, ct1, ct3},
        {ct6, ct0, ct0}, {ct5, ct0, ct0}, {ct0, ct8, ct0}, {ct0, ct7, ct0},
    };
    // Diagonal-line ends ct9/ct10 and sizes that did not invert pass through unchanged.
    if (CT > ct8 || (!WidthNegative && !HeightNegative))
        return CT;
    return table[CT][WidthNegative && HeightNegative ? 2 : WidthNegative ? 0 : 1];
}

bool IsDiagonalLine(const TpgnComponent* C)
{
    auto* line = dynamic_cast<const TpgnLineView*>(C);
    // Zero width or height is excluded, so LineSide never divides by zero and such lines are
    // hit-tested as axis-aligned boxes.
    return line && line->Diagonal() && C->Width() != 0 && C->Height() != 0;
}

// The distance expression of a diagonal line at a point: its sign tells the side of the line.
double LineSide(const TpgnComponent* C, double X, double Y)
{
    // The line runs from (AbsLeft, AbsTop) with slope Height/Width. Example: width 100, height 50,
    // a point 10 right and 20 down of the start gives 20 - 10 * 0.5 = 15, below the line in Y-down
    // coordinates.
    const double k = C->Height() / C->Width();
    return (Y - C->AbsTop()) - (X - C->AbsLeft()) * k;
}

TpgnRect AbsRect(const TpgnComponent* C)
{
    TpgnRect r{C->AbsLeft(), C->AbsTop(), C->AbsLeft() + C->Width(), C->AbsTop() + C->Height()};
    // Normalized, so objects with negative width or height still give Left <= Right and Top <=
    // Bottom.
    TpgnDesignerWorkspace::NormalizeRect(r);
    return r;
}

bool Overlap(const TpgnRect& A, const TpgnRect& B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// Test 5: the rubber band (report pixels) against an object.
bool RectAccepts(const TpgnRect& Band, const TpgnComponent* C)
{
    // A diagonal line is picked only if the band straddles it: all four corners strictly on one
    // side reject it even where the bounding boxes overlap, while a corner exactly on the line
    // keeps it.
    if (IsDiagonalLine(C)) {
        const double s1 = LineSide(C, Band.Left, Band.Top);
        const double s2 = LineSide(C, Band.Right, Band.Top);
        const double s3 = LineSide(C, Band.Left, Band.Bottom);
        const double s4 = LineSide(C, Band.Right, Band.Bottom);
        const bool allAbove = s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0;
        const bool allBelow = s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0;
        if (allAbove || allBelow)
            return false;
    }
    return Overlap(Band, AbsRect(C));
}

bool IsContainer(const TpgnComponent* C)
{
    return C->pgComponentStyle().Contains(csContainer);
}

} // namespace

bool TpgnDesignerWorkspace::InputAllowed() const
{
    // Input is also refused while ValidStep rejects the current FScale.
    return !FDisableUpdate && ValidStep(FScale);
}

// X and Y are in report units, as ObjectAt and MouseDown pass them.
bool TpgnDesignerWorkspace::Contain(TpgnComponent* C, double X, double Y) const
{
    if (IsDiagonalLine(C)) {
        const double k = C->Height() / C->Width();
        // |LineSide| times cos(atan k) equals |dy - k*dx| / sqrt(1 + k*k), the perpendicular
        // distance to the line; a hit needs it under 5 and the point inside the bounding box grown
        // by 5.
        const double distance = std::fabs(LineSide(C, X, Y)) * std::cos(std::atan(k));
        const TpgnRect r = AbsRect(C);
        return distance < 5 && X >= r.Left - 5 && X <= r.Right + 5 && Y >= r.Top - 5 && Y <= r.Bottom + 5;
    }
    TpgnRect r = AbsRect(C);
    // A zero-width or zero-height object gets 4 units on each side so it can still be hit.
    if (C->Width() == 0) {
        r.Left -= 4;
        r.Right += 4;
    } else if (C->Height() == 0) {
        r.Top -= 4;
        r.Bottom += 4;
    }
    // A band's header strip, FBandHeader deep, lies above it (left of it when vertical) and counts
    // as part of the band.
    if (auto* band = dynamic_cast<TpgnBand*>(C)) {
        if (band->Vertical())
            r.Left -= FBandHeader;
        else
            r.Top -= FBandHeader;
    }
    return X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom;
}

// HX and HY are a handle's position in report units and X and Y the pointer in surface pixels; the
// first test accepts from 2 units before to 3 units after the handle on each axis.
bool TpgnDesignerWorkspace::OnHandle(double HX, double HY, double X, double Y) const
{
    const double px = X / FScale;
    const double py = Y / FScale;
    if (px >= HX - 2 && px <= HX + 3 && py >= HY - 2 && py <= HY + 3)
        return true;
    // The drawn square lies on whole pixels and may reach past that tolerance (an object between
    // whole pixels, zooms below 1).
    return HandleSquare(HX, HY).contains(RoundInt(std::floor(X)), RoundInt(std::floor(Y)));
}

TpgnComponent* TpgnDesignerWorkspace::ObjectAt(double X, double Y) const
{
    // Walks from the end, so later objects in FObjects win over earlier ones at the same point;
    // only report components are tested, and a band can be returned.
    for (std::size_t i = FObjects->size(); i-- > 0;) {
        TpgnComponent* c = (*FObjects)[i];
        if (dynamic_cast<TpgnReportComponent*>(c) && Contain(c, X, Y))
            return c;
    }
    return nullptr;
}

bool TpgnDesignerWorkspace::CoversBandEdge(const TpgnBand* Band, double X, double Y) const
{
    const TpgnComponent* c = ObjectAt(X, Y);
    // Empty space and bands never cover an edge; an object covers it only if the edge lies
    // strictly inside its span.
    if (!c || dynamic_cast<const TpgnBand*>(c))
        return false;
    const TpgnRect r = AbsRect(c);
    if (Band->Vertical()) {
        const double edge = Band->Left() + Band->Width();
        return r.Left < edge && edge < r.Right;
    }
    const double edge = Band->Top() + Band->Height();
    return r.Top < edge && edge < r.Bottom;
}

TpgnCursorType TpgnDesignerWorkspace::HandleAt(TpgnComponent* C, double X, double Y) const
{
    const double l = C->AbsLeft();
    const double t = C->AbsTop();
    const double w = C->Width();
    const double h = C->Height();
    // Point order fixes the handle types: ct1 top-left, ct2 bottom-right, ct3 top-right, ct4
    // bottom-left, ct5 right middle, ct6 left middle, ct7 top middle, ct8 bottom middle. Where
    // handles overlap on small objects, the first hit in this order wins.
    const double points[8][2] = {{l, t},         {l + w, t + h},     {l + w, t},     {l, t + h},
                                 {l + w, t + h / 2}, {l, t + h / 2}, {l + w / 2, t}, {l + w / 2, t + h}};
    for (int i = 0; i < 8; ++i)
        if (OnHandle(points[i][0], points[i][1], X, Y))
            return static_cast<TpgnCursorType>(ct1 + i);
    return ct0;
}

bool TpgnDesignerWorkspace::CheckMove(Qt::KeyboardModifiers Shift, double& DX, double& DY)
{
    // Alt inverts the grid-alignment setting for this step.
    const bool snap = FGridAlign != Shift.testFlag(Qt::AltModifier);
    bool skip = false;
    if (snap) {
        // A step under one grid cell on both axes is skipped; callers then leave their reference
        // point alone, so small movements add up until a cell is reached. Otherwise each axis is
        // truncated toward zero: FGridX 8, DX 19 gives 16, and the remaining 3 stays pending.
        if (-FGridX < DX && DX < FGridX && -FGridY < DY && DY < FGridY) {
            skip = true;
        } else {
            DX = std::trunc(DX / FGridX) * FGridX;
            DY = std::trunc(DY / FGridY) * FGridY;
        }
    }
    if (DX == 0 && DY == 0)
        skip = true;
    CheckGuides(DX, DY, skip);
    return !skip;
}

void TpgnDesignerWorkspace::StartSelectionRect(double X, double Y)
{
    // The page alone stands for an empty selection; the rectangle is kept in surface pixels, not
    // scaled.
    FSelectedObjects->clear();
    if (FPage)
        FSelectedObjects->push_back(FPage);
    FMode1 = dmSelectionRect;
    FDrawSelection = true;
    FSelectionRect = TpgnRect{X, Y, X, Y};
}

void TpgnDesignerWorkspace::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y)
{
    if (!InputAllowed() || FMouseDown || !FSelectedObjects || !FObjects)
        return;
    // The press that follows a double click is swallowed; DblClick sets the flag.
    if (FDblClicked) {
        FDblClicked = false;
        return;
    }
    // Positions are shifted by the surface inset; X and Y stay in pixels for the rubber band and
    // container calls, while px and py are report units.
    X -= pgnSurfaceInset;
    Y -= pgnSurfaceInset;
    const double px = X / FScale;
    const double py = Y / FScale;
    TpgnObjectList& selection = *FSelectedObjects;
    // A copy of the selection, used afterwards to decide between SelectionChanged and a plain
    // repaint.
    const TpgnObjectList before = selection;
    setFocus();
    FMouseDown = true;
    FLastMousePointX = px;
    FLastMousePointY = py;

    bool selecting = false;
    // Ctrl starts a rubber band at once and sets FMode1, so the object test below is skipped. A
    // mode armed by Hover (sizing, scaling, band sizing) also skips it, so the press starts that
    // operation without changing the selection.
    if (FMode1 == dmNone && Shift.testFlag(Qt::ControlModifier)) {
        selecting = true;
        StartSelectionRect(X, Y);
    }
    if (FMode1 == dmNone) {
        selecting = true;
        TpgnComponent* found = ObjectAt(px, py);
        if (found) {
            // A container that claims the press through ContainerMouseDown handles the drag
            // itself; otherwise the last visible inner object under the pointer is picked in place
            // of the container.
            if (IsContainer(found)) {
                if (found->ContainerMouseDown(this, RoundInt(X), RoundInt(Y))) {
                    FMode1 = dmContainer;
                } else {
                    const std::vector<TpgnComponent*>& inner = found->GetContainerObjects();
                    for (std::size_t i = inner.size(); i-- > 0;)
                        if (inner[i]->Visible() && Contain(inner[i], px, py)) {
                            found = inner[i];
                            break;
                        }
                }
            }
            // Shift toggles the object in or out of the selection; a plain press on an object
            // already selected keeps the whole selection, so a group can be dragged.
            if (Shift.testFlag(Qt::ShiftModifier)) {
                if (Contains(selection, found))
                    std::erase(selection, found);
                else
                    selection.push_back(found);
            } else if (!Contains(selection, found)) {
                selection.assign(1, found);
            }
            // Toggling the last object off falls back to the page with no operation; otherwise the
            // page is dropped from the selection and the press starts a move.
            if (selection.empty()) {
                if (FPage)
                    selection.push_back(FPage);
                FMode1 = dmNone;
            } else {
                std::erase(selection, static_cast<TpgnComponent*>(FPage));
                if (FMode1 != dmContainer)
                    FMode1 = dmMove;
            }
        } else {
            StartSelectionRect(X, Y);
        }
    }
    if (FMode1 == dmMove && SelectedCount() == 1 && Shift.testFlag(Qt::AltModifier) &&
        dynamic_cast<TpgnBand*>(selection.front()))
        AdjustBands(false);
    if (FMode1 == dmScale) {
        const TpgnRect b = GetSelectionBounds();
        // GetSelectionBounds holds width and height in Right and Bottom, so they are added to get
        // edges. FScaleRect1 keeps the start, FScaleRect follows the drag, and FOriginalRects
        // stores each object's absolute left and top with width and height, in selection order,
        // for ScaleStep.
        FScaleRect = TpgnRect{b.Left, b.Top, b.Left + b.Right, b.Top + b.Bottom};
        FScaleRect1 = FScaleRect;
        FOriginalRects.clear();
        for (int i = 0; i < SelectedCount(); ++i) {
            const TpgnComponent* c = selection[i];
            FOriginalRects.push_back({c->AbsLeft(), c->AbsTop(), c->Width(), c->Height()});
        }
    }
    if (FMode1 == dmInsertLine) {
        // A line insertion starts as a point at the insertion position.
        FInsertion.Width = 0;
        FInsertion.Height = 0;
    }
    if (selecting) {
        if (!ListsEqual(selection, before))
            SelectionChanged();
        else
            update();
    }
    // A right press still selects as above, then cancels any operation before the popup callback
    // receives the pixel position.
    if (Button == Qt::RightButton) {
        FMode1 = dmNone;
        FMouseDown = false;
        update();
        if (FOnPopup)
            FOnPopup(this, static_cast<float>(X), static_cast<float>(Y));
    }
    if (FMode1 == dmMove) {
        // Each selected view's Align is saved in selection order and set to baNone for the drag;
        // MouseUp restores the saved values in the same order.
        FSavedAlign.clear();
        for (int i = 0; i < SelectedCount(); ++i)
            if (auto* v = dynamic_cast<TpgnView*>(selection[i])) {
                FSavedAlign.push_back(v->Align());
                v->SetAlign(baNone);
            }
    }
}

void TpgnDesignerWorkspace::MouseMove(Qt::KeyboardModifiers Shift, double X, double Y)
{
    if (!InputAllowed() || !FSelectedObjects || !FObjects)
        return;
    X -= pgnSurfaceInset;
    Y -= pgnSurfaceInset;
    // With the button held every move is a drag step; otherwise it only updates hover state.
    if (FMouseDown) {
        DragStep(Shift, X, Y);
        return;
    }
    if (FMode == dmSelect) {
        Hover(Shift, X, Y);
        // With nothing selected the position shown is the pointer in report units with zero size.
        if (SelectedCount() == 0)
            DoNotifyPosition(TpgnRect{X / FScale, Y / FScale, 0, 0});
    } else if (FMode1 == dmInsertObject || FMode1 == dmInsertLine) {
        InsertionHover(Shift, X, Y);
    }
}

void TpgnDesignerWorkspace::Hover(Qt::KeyboardModifiers Shift, double X, double Y)
{
    (void)Shift;
    const double px = X / FScale;
    const double py = Y / FScale;
    const int count = SelectedCount();
    // One selected object: the handle under the pointer arms sizing, or nothing.
    if (count == 1) {
        TpgnComponent* c = FSelectedObjects->front();
        FMode1 = dmSize;
        FCT = HandleAt(c, X, Y);
        // Lines keep only the handles that fit them: a diagonal line its two ends (ct1 to ct9, ct2
        // to ct10); a zero-width line top (ct1, ct3 to ct7) and bottom (ct2, ct4 to ct8); a
        // zero-height line left (ct1, ct4 to ct6) and right (ct2, ct3 to ct5). Any other handle
        // becomes ct0.
        if (auto* line = dynamic_cast<TpgnCustomLineView*>(c)) {
            if (line->Diagonal()) {
                FCT = FCT == ct1 ? ct9 : FCT == ct2 ? ct10 : ct0;
            } else {
                if (c->Width() == 0)
                    FCT = (FCT == ct1 || FCT == ct3) ? ct7 : (FCT == ct2 || FCT == ct4) ? ct8 : ct0;
                if (c->Height() == 0)
                    FCT = (FCT == ct1 || FCT == ct4) ? ct6 : (FCT == ct2 || FCT == ct3) ? ct5 : ct0;
            }
        }
        if (FCT == ct0)
            FMode1 = dmNone;
        SetCursorNumber(CursorOf(FCT));
    } else if (count > 1) {
        // Several objects selected: only the bottom-right handle of GetRightBottomObject arms
        // scaling of the whole selection.
        FMode1 = dmScale;
        TpgnComponent* rb = GetRightBottomObject();
        if (rb && HandleAt(rb, X, Y) == ct2) {
            FCT = ct2;
            SetCursorNumber(crSizeNWSE);
        } else {
            FCT = ct0;
            SetCursorNumber(crArrow);
            FMode1 = dmNone;
        }
    } else if (auto* dialog = dynamic_cast<TpgnDialogPage*>(FPage)) {
        // Nothing selected on a dialog page: handles just inside the client area's bottom-right
        // corner, right middle and bottom middle resize the dialog.
        const double w = dialog->ClientWidth();
        const double h = dialog->ClientHeight();
        const auto hit = [&](double x, double y) { return OnHandle(x, y, X, Y); };
        FMode1 = dmSize;
        FCT = hit(w - 2, h - 2) ? ct2 : hit(w - 2, h / 2 - 1) ? ct5 : hit(w / 2 - 1, h - 2) ? ct8 : ct0;
        if (FCT == ct0)
            FMode1 = dmNone;
        SetCursorNumber(CursorOf(FCT));
    } else {
        SetCursorNumber(crArrow);
    }
    // With no handle armed, band edges are tested: a pointer within 2 units of a band's bottom
    // edge (its right edge when vertical) arms band sizing, and the first such band in FObjects
    // wins.
    if (FMode1 != dmSize && FMode1 != dmScale) {
        SetCursorNumber(crArrow);
        FMode1 = dmNone;
        for (TpgnComponent* c : *FObjects) {
            auto* band = dynamic_cast<TpgnBand*>(c);
            if (!band)
                continue;
            const bool edge = band->Vertical() ? std::fabs(px - (band->Left() + band->Width())) <= 2
                                               : std::fabs(py - (band->Top() + band->Height())) <= 2;
            // Where an object reaches across the edge, a press there is the object's.
            if (!edge || CoversBandEdge(band, px, py))
                continue;
            SetCursorNumber(band->Vertical() ? crHSplit : crVSplit);
            FMode1 = dmSizeBand;
            FSizedBand = band;
            break;
        }
        // Every container whose bounds, grown by 4 horizontally when it has zero width and
        // vertically otherwise, contain the pointer receives the move in pixels.
        for (TpgnComponent* c : *FObjects) {
            if (!IsContainer(c))
                continue;
            TpgnRect r = AbsRect(c);
            if (c->Width() == 0) {
                r.Left -= 4;
                r.Right += 4;
            } else {
                r.Top -= 4;
                r.Bottom += 4;
            }
            if (px >= r.Left && px <= r.Right && py >= r.Top && py <= r.Bottom)
                c->ContainerMouseMove(this, RoundInt(X), RoundInt(Y));
        }
    }
}

void TpgnDesignerWorkspace::InsertionHover(Qt::KeyboardModifiers Shift, double X, double Y)
{
    // The insertion frame's top-left follows the pointer in grid steps, in report units; only
    // object insertion shows the frame, while line insertion just moves its start point.
    double dx = X / FScale - FInsertion.Left;
    double dy = Y / FScale - FInsertion.Top;
    if (!CheckMove(Shift, dx, dy))
        return;
    FInsertion.Left += dx;
    FInsertion.Top += dy;
    if (FMode1 == dmInsertObject)
        FDrawInsertion = true;
    update();
    if (SelectedCount() == 0) {
        if (FMode1 == dmInsertObject)
            DoNotifyPosition(TpgnRect{FInsertion.Left, FInsertion.Top, FInsertion.Width, FInsertion.Height});
        else
            DoNotifyPosition(TpgnRect{FInsertion.Left, FInsertion.Top, 0, 0});
    }
}

void TpgnDesignerWorkspace::DragStep(Qt::KeyboardModifiers Shift, double X, double Y)
{
    const double px = X / FScale;
    const double py = Y / FScale;
    // Movement since the last consumed point; advance adds only the step actually applied, so a
    // remainder left by snapping carries over to the next move.
    double dx = px - FLastMousePointX;
    double dy = py - FLastMousePointY;
    TpgnObjectList& selection = *FSelectedObjects;
    const auto advance = [&] {
        FLastMousePointX += dx;
        FLastMousePointY += dy;
        update();
    };
    switch (FMode1) {
    case dmSizeBand: {
        if (!FSizedBand || !CheckMove(Shift, dx, dy))
            return;
        FModifyFlag = true;
        // Vertical bands change width, others height.
        if (FSizedBand->Vertical())
            FSizedBand->SetWidth(FSizedBand->Width() + dx);
        else
            FSizedBand->SetHeight(FSizedBand->Height() + dy);
        AdjustBandHeight(FSizedBand);
        AdjustBands(true);
        advance();
        DoNotifyPosition(
            TpgnRect{FSizedBand->Left(), FSizedBand->Top(), FSizedBand->Width(), FSizedBand->Height()});
        return;
    }
    case dmMove: {
        // Shift, the toggle-select modifier, holds the selection still.
        if (Shift.testFlag(Qt::ShiftModifier) || !CheckMove(Shift, dx, dy))
            return;
        // On the first step of dragging one vertical band (FModifyFlag still false), views lying
        // within its horizontal span, with 0.0001 tolerance, join the selection and move with it.
        if (!FModifyFlag && SelectedCount() == 1) {
            auto* band = dynamic_cast<TpgnBand*>(selection.front());
            if (band && band->Vertical()) {
                const double left = band->Left();
                const double right = band->Left() + band->Width();
                for (TpgnComponent* c : *FObjects)
                    if (dynamic_cast<TpgnView*>(c) && c->AbsLeft() >= left - 0.0001 &&
                        c->AbsLeft() + c->Width() <= right + 0.0001 && !Contains(selection, c))
                        selection.push_back(c);
            }
        }
        FModifyFlag = true;
        // Whenever the first selected object is a vertical band, the step is horizontal only.
        if (auto* band = dynamic_cast<TpgnBand*>(selection.front()); band && band->Vertical())
            dy = 0;
        const int count = SelectedCount();
        for (int i = 0; i < count; ++i) {
            TpgnComponent* c = selection[i];
            PlaceAcross(c, c->Left() + dx);
            // An object whose parent is also selected gets the horizontal step but keeps its Top.
            if (c->Parent() && Contains(selection, c->Parent()))
                continue;
            const double top = c->Top() + dy;
            // A view for which IsAncestor holds and whose new Top would fall below 0 or beyond its
            // parent's Height keeps its Top, so it cannot be dragged out of its band vertically;
            // the horizontal step still applies.
            const bool leavesBand = c->IsAncestor() && dynamic_cast<TpgnView*>(c) && c->Parent() &&
                                    (top < -0.0001 || top > c->Parent()->Height());
            if (!leavesBand)
                c->SetTop(top);
        }
        advance();
        DoNotifyPosition(GetSelectionBounds());
        return;
    }
    case dmSize: {
        if (SelectedCount() == 1) {
            if (!CheckMove(Shift, dx, dy))
                return;
            SizeStep(selection.front(), dx, dy);
            advance();
        } else if (auto* dialog = dynamic_cast<TpgnDialogPage*>(FPage); dialog && SelectedCount() == 0) {
            if (!CheckMove(Shift, dx, dy))
                return;
            FModifyFlag = true;
            if (FCT == ct2 || FCT == ct5)
                dialog->SetClientWidth(dialog->ClientWidth() + dx);
            if (FCT == ct2 || FCT == ct8)
                dialog->SetClientHeight(dialog->ClientHeight() + dy);
            SetPageDimensions(RoundInt(dialog->ClientWidth()), RoundInt(dialog->ClientHeight()), QMargins());
            advance();
            DoNotifyPosition(TpgnRect{0, 0, dialog->ClientWidth(), dialog->ClientHeight()});
        }
        return;
    }
    case dmScale: {
        if (!CheckMove(Shift, dx, dy))
            return;
        ScaleStep(dx, dy);
        advance();
        return;
    }
    case dmSelectionRect:
        // The rubber band follows the raw pixel position, without snapping.
        FSelectionRect.Right = X;
        FSelectionRect.Bottom = Y;
        update();
        DoNotifyPosition(PositionOrSelection(X, Y));
        return;
    case dmInsertObject: {
        // The size from the insertion top-left to the pointer is snapped as a whole rather than as
        // a step; a size under one grid cell on both axes leaves the previous size.
        double w = px - FInsertion.Left;
        double h = py - FInsertion.Top;
        if (!CheckMove(Shift, w, h))
            return;
        FInsertion.Width = w;
        FInsertion.Height = h;
        FDrawInsertion = true;
        update();
        DoNotifyPosition(TpgnRect{FInsertion.Left, FInsertion.Top, FInsertion.Width, FInsertion.Height});
        return;
    }
    case dmInsertLine: {
        // The line's end point (Left + Width, Top + Height) moves toward the pointer in snapped
        // steps.
        dx = px - (FInsertion.Left + FInsertion.Width);
        dy = py - (FInsertion.Top + FInsertion.Height);
        if (!CheckMove(Shift, dx, dy))
            return;
        FInsertion.Width += dx;
        FInsertion.Height += dy;
        update();
        DoNotifyPosition(TpgnRect{FInsertion.Left, FInsertion.Top, FInsertion.Width, FInsertion.Height});
        return;
    }
    case dmContainer:
        if (!CheckMove(Shift, dx, dy) || selection.empty())
            return;
        selection.front()->ContainerMouseMove(this, RoundInt(X), RoundInt(Y));
        advance();
        return;
    case dmNone:
    case dmMoveGuide: break;
    }
}

void TpgnDesignerWorkspace::SizeStep(TpgnComponent* C, double DX, double DY)
{
    FModifyFlag = true;
    const double oldLeft = C->Left();
    const double oldTop = C->Top();
    const double oldWidth = C->Width();
    const double oldHeight = C->Height();
    const TpgnCursorType handle = FCT;
    // Each handle moves the edges it sits on: ct1 and ct9 move left and top and shrink the size by
    // the same amount, ct2 and ct10 grow right and bottom, ct3 and ct4 combine one moved and one
    // grown edge, and ct5 to ct8 change a single edge.
    switch (handle) {
    case ct1:
    case ct9: C->SetBounds(oldLeft + DX, oldTop + DY, oldWidth - DX, oldHeight - DY); break;
    case ct2:
    case ct10: C->SetBounds(oldLeft, oldTop, oldWidth + DX, oldHeight + DY); break;
    case ct3: C->SetBounds(oldLeft, oldTop + DY, oldWidth + DX, oldHeight - DY); break;
    case ct4: C->SetBounds(oldLeft + DX, oldTop, oldWidth - DX, oldHeight + DY); break;
    case ct5: C->SetWidth(oldWidth + DX); break;
    case ct6:
        C->SetLeft(oldLeft + DX);
        C->SetWidth(oldWidth - DX);
        break;
    case ct7:
        C->SetTop(oldTop + DY);
        C->SetHeight(oldHeight - DY);
        break;
    case ct8: C->SetHeight(oldHeight + DY); break;
    case ct0: break;
    }
    auto* line = dynamic_cast<TpgnCustomLineView*>(C);
    // Outside diagonal lines, a size that went negative is normalized and the handle and cursor
    // are mirrored, so the rest of the drag continues from the opposite handle; diagonal lines
    // keep their negative sizes.
    if (!(line && line->Diagonal()) && (C->Width() < 0 || C->Height() < 0)) {
        FCT = Mirrored(FCT, C->Width() < 0, C->Height() < 0);
        NormalizeCoord(C);
        SetCursorNumber(CursorOf(FCT));
    }
    if (C->Left() < 0)
        C->SetLeft(0);
    // A view that would leave its parent band vertically has the whole step reverted to the saved
    // bounds.
    if (C->IsAncestor() && dynamic_cast<TpgnView*>(C) && C->Parent() &&
        (C->Top() < -0.0001 || C->Top() > C->Parent()->Height()))
        C->SetBounds(oldLeft, oldTop, oldWidth, oldHeight);
    if (auto* band = dynamic_cast<TpgnBand*>(C)) {
        // Handles on a band's top edge move its top, so its children are shifted by -DY to keep
        // their place on the page. Example: DY 8 moves the band down 8 and each child's Top up 8.
        // handle is the handle from before any mirroring above.
        if (handle == ct1 || handle == ct3 || handle == ct7)
            for (TpgnComponent* child : band->Objects())
                child->SetTop(child->Top() - DY);
        AdjustBandHeight(band);
        AdjustBands(true);
    }
    DoNotifyPosition(TpgnRect{C->Left(), C->Top(), C->Width(), C->Height()});
}

void TpgnDesignerWorkspace::ScaleStep(double DX, double DY)
{
    FModifyFlag = true;
    // The bottom-right corner follows the drag unless it would cross the top-left corner; then
    // this step keeps the previous rectangle, though objects are still laid out from it.
    if (FScaleRect.Right + DX >= FScaleRect.Left && FScaleRect.Bottom + DY >= FScaleRect.Top) {
        FScaleRect.Right += DX;
        FScaleRect.Bottom += DY;
    }
    // A selection that started 0 wide (or high) keeps that size: no factor divides by 0.
    const double w1 = FScaleRect1.Right - FScaleRect1.Left;
    const double h1 = FScaleRect1.Bottom - FScaleRect1.Top;
    // Factors compare the current size with the start. Example: start width 100 dragged to 150
    // gives kx 1.5; an object 20 from the left edge and 40 wide ends 30 from it and 60 wide.
    const double kx = w1 != 0 ? (FScaleRect.Right - FScaleRect.Left) / w1 : 1;
    const double ky = h1 != 0 ? (FScaleRect.Bottom - FScaleRect.Top) / h1 : 1;
    // The smaller count keeps the loop within the rectangles saved at the press.
    const int count = std::min(SelectedCount(), static_cast<int>(FOriginalRects.size()));
    for (int i = 0; i < count; ++i) {
        TpgnComponent* c = (*FSelectedObjects)[i];
        const TpgnRectF& o = FOriginalRects[i];
        double top = (o.Top - FScaleRect1.Top) * ky + FScaleRect1.Top;
        // Top is computed in absolute terms; for a child of a band it is made relative to the
        // band.
        if (dynamic_cast<TpgnBand*>(c->Parent()))
            top -= c->Parent()->Top();
        c->SetLeft((o.Left - FScaleRect1.Left) * kx + FScaleRect1.Left);
        c->SetTop(top);
        c->SetWidth(kx * o.Right);
        c->SetHeight(ky * o.Bottom);
    }
    // The notification carries the new width and height in its first two fields and the factors in
    // the last two.
    DoNotifyPosition(
        TpgnRect{FScaleRect.Right - FScaleRect.Left, FScaleRect.Bottom - FScaleRect.Top, kx, ky});
}

void TpgnDesignerWorkspace::SelectByRect()
{
    TpgnRect band = FSelectionRect;
    NormalizeRect(band);
    // Normalized first, then converted from surface pixels to report units, so a band dragged in
    // any direction works.
    band = TpgnRect{band.Left / FScale, band.Top / FScale, band.Right / FScale, band.Bottom / FScale};
    TpgnObjectList& selection = *FSelectedObjects;
    selection.clear();
    for (TpgnComponent* c : *FObjects) {
        // Bands and components that are not report components are never picked; containers
        // contribute their visible inner objects instead of themselves.
        if (!dynamic_cast<TpgnReportComponent*>(c) || dynamic_cast<TpgnBand*>(c))
            continue;
        if (IsContainer(c)) {
            for (TpgnComponent* inner : c->GetContainerObjects())
                if (inner->Visible() && RectAccepts(band, inner))
                    selection.push_back(inner);
        } else if (RectAccepts(band, c)) {
            selection.push_back(c);
        }
    }
    FDrawSelection = false;
    // An empty result selects the page.
    if (selection.empty() && FPage)
        selection.push_back(FPage);
    update();
}

void TpgnDesignerWorkspace::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y)
{
    (void)Shift;
    if (Button != Qt::LeftButton || !InputAllowed() || !FSelectedObjects || !FObjects)
        return;
    X -= pgnSurfaceInset;
    Y -= pgnSurfaceInset;
    TpgnObjectList& selection = *FSelectedObjects;
    const TpgnObjectList before = selection;
    FMouseDown = false;
    // Finishing an insertion: the dragged frame becomes the new object's bounds, then FOnInsert
    // runs.
    if (FMode == dmInsert && FInsertion.ComponentClass) {
        TpgnInsertion& ins = FInsertion;
        const rtl::ClassInfo& cls = *ins.ComponentClass;
        double l = ins.Left;
        double t = ins.Top;
        double r = l + ins.Width;
        double b = t + ins.Height;
        // Lines with Flags 0: a negative extent along the dominant axis is moved so the line
        // covers the dragged span, and a negative extent across it is mirrored to positive.
        // Example: width -40, height 10 gives left at start - 40 and right at start; width -5,
        // height 30 gives right at start + 5.
        if (cls.InheritsFrom(TpgnCustomLineView::staticClassInfo()) && ins.Flags == 0) {
            if (ins.Width < 0)
                r = l - ins.Width;
            if (ins.Height < 0)
                b = t - ins.Height;
            if (ins.Width < 0 && std::fabs(ins.Width) > std::fabs(ins.Height)) {
                r = l;
                l = l + ins.Width;
            }
            if (ins.Height < 0 && std::fabs(ins.Height) > std::fabs(ins.Width)) {
                b = t;
                t = t + ins.Height;
            }
        } else if (!(cls.InheritsFrom(TpgnLineView::staticClassInfo()) && ins.Flags != 0)) {
            // Other objects, except line views with nonzero Flags, which keep their raw extents: a
            // width from 0 to under 4, or a height above 0 and under 4, takes OriginalWidth and
            // OriginalHeight; the corners are then ordered.
            if ((ins.Width >= 0 && ins.Width < 4) || (ins.Height > 0 && ins.Height < 4)) {
                r = l + ins.OriginalWidth;
                b = t + ins.OriginalHeight;
            }
            if (l > r)
                std::swap(l, r);
            if (t > b)
                std::swap(t, b);
        }
        // All four values pass through Round8.
        ins.Left = Round8(l);
        ins.Top = Round8(t);
        ins.Width = Round8(r - l);
        ins.Height = Round8(b - t);
        FDrawInsertion = false;
        if (FOnInsert)
            FOnInsert(this);
    }
    switch (FMode1) {
    case dmSelectionRect: SelectByRect(); break;
    case dmMove:
    case dmSize:
        // A move or size ends by restoring each view's saved Align (moves only, in saved order)
        // and passing the bounds through Round8.
        for (int i = 0; i < SelectedCount(); ++i) {
            TpgnComponent* c = selection[i];
            auto* view = dynamic_cast<TpgnView*>(c);
            if (FMode1 == dmMove && view && !FSavedAlign.empty()) {
                view->SetAlign(static_cast<TpgnAlign>(FSavedAlign.front()));
                FSavedAlign.pop_front();
            }
            c->SetBounds(Round8(c->Left()), Round8(c->Top()), Round8(c->Width()), Round8(c->Height()));
        }
        FSavedAlign.clear();
        break;
    case dmSizeBand:
        if (FSizedBand)
            FSizedBand->SetHeight(Round8(FSizedBand->Height()));
        break;
    case dmContainer:
        if (!selection.empty())
            selection.front()->ContainerMouseUp(this, RoundInt(X), RoundInt(Y));
        break;
    default: break;
    }
    AdjustBands(true);
    if (!ListsEqual(selection, before))
        SelectionChanged();
    else
        update();
    // Called on every left release, as KeyUp does for keys.
    DoModify();
    FCT = ct0;
    // Checked after FOnInsert; while insert mode and a class are still set, FMode1 keeps its
    // insertion state for the next press.
    if (!(FMode == dmInsert && FInsertion.ComponentClass))
        FMode1 = dmNone;
    DoNotifyPosition(PositionOrSelection(X, Y));
}

void TpgnDesignerWorkspace::DblClick()
{
    EditObject();
    // Set after EditObject so that MouseDown ignores the press that follows.
    FDblClicked = true;
}

void TpgnDesignerWorkspace::MouseLeave()
{
    // Leaving the surface with no button held drops the insertion preview; object insertion also
    // stops drawing its frame.
    if (FMode1 == dmInsertObject && !FMouseDown) {
        ResetInsertionFrame();
        FDrawInsertion = false;
        update();
    } else if (FMode1 == dmInsertLine && !FMouseDown) {
        ResetInsertionFrame();
        update();
    }
    // In drag mode the insertion is cleared when the pointer leaves.
    if (FMode == dmDrag)
        SetInsertion(nullptr, 0, 0, 0);
}
