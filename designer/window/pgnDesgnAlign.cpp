// The alignment bar: lining up, spreading, centring and equalising the selected objects. Each
// tool that changes something ends in one SetModified, so it is one undo entry.

#include "designer/window/pgnDesgn.h"

#include "designer/surface/pgnDesgnWorkspace.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassView.h"

#include <algorithm>
#include <cmath>

// The first selected object is the reference and is never changed; every later one is passed to
// Apply with it, unless it carries the Skip restriction. The loop runs over a copy of the
// selection taken before any call, so a change to FSelectedObjects inside Apply cannot disturb it.
// SetModified is called even when every object was skipped.
void TpgnDesignerForm::AlignToFirst(int Minimum, TpgnRestriction Skip,
                                    const std::function<void(TpgnComponent*, TpgnComponent*)>& Apply)
{
    // Below Minimum nothing changes and nothing is marked modified.
    if (static_cast<int>(FSelectedObjects.size()) < Minimum)
        return;
    const std::vector<TpgnComponent*> selection = FSelectedObjects;
    TpgnComponent* r = selection.front();
    for (size_t i = 1; i < selection.size(); ++i)
        if (!selection[i]->Restrictions().Contains(Skip))
            Apply(selection[i], r);
    SetModified(true);
}

void TpgnDesignerForm::AlignLeftsBClick()
{
    AlignToFirst(2, rfDontMove, [](TpgnComponent* O, TpgnComponent* R) { O->SetLeft(R->Left()); });
}

void TpgnDesignerForm::AlignHorzCentersBClick()
{
    // Example: reference Left 10 and Width 100 give a centre of 60; an object 40 wide gets Left
    // 40.
    AlignToFirst(2, rfDontMove,
                 [](TpgnComponent* O, TpgnComponent* R) { O->SetLeft(R->Left() + R->Width() / 2 - O->Width() / 2); });
}

void TpgnDesignerForm::AlignRightsBClick()
{
    AlignToFirst(2, rfDontMove,
                 [](TpgnComponent* O, TpgnComponent* R) { O->SetLeft(R->Left() + R->Width() - O->Width()); });
}

// Tops and bottoms line up on the page, so objects in different bands meet.
void TpgnDesignerForm::AlignTopsBClick()
{
    // The object's own Top moves by the gap between the two absolute tops: with the reference at
    // AbsTop 200 and the object at AbsTop 150 with Top 30, its new Top is 80.
    AlignToFirst(2, rfDontMove,
                 [](TpgnComponent* O, TpgnComponent* R) { O->SetTop(R->AbsTop() - O->AbsTop() + O->Top()); });
}

void TpgnDesignerForm::AlignVertCentersBClick()
{
    // This uses Top rather than AbsTop, so each centre is measured inside the object's own parent.
    // Example: reference Top 20 and Height 60 give a centre of 50; an object 20 high gets Top 40.
    AlignToFirst(2, rfDontMove,
                 [](TpgnComponent* O, TpgnComponent* R) { O->SetTop(R->Top() + R->Height() / 2 - O->Height() / 2); });
}

void TpgnDesignerForm::AlignBottomsBClick()
{
    AlignToFirst(2, rfDontMove, [](TpgnComponent* O, TpgnComponent* R) {
        // This is the same shift as for tops, plus the height difference. With AbsTops 200 and
        // 150, Top 30, and heights 50 and 20, the new Top is 30 + 50 + 50 - 20 = 110.
        O->SetTop(R->AbsTop() - O->AbsTop() + O->Top() + R->Height() - O->Height());
    });
}

void TpgnDesignerForm::SameWidthBClick()
{
    // Resizing honours rfDontSize, not rfDontMove.
    AlignToFirst(2, rfDontSize, [](TpgnComponent* O, TpgnComponent* R) { O->SetWidth(R->Width()); });
}

void TpgnDesignerForm::SameHeightBClick()
{
    AlignToFirst(2, rfDontSize, [](TpgnComponent* O, TpgnComponent* R) { O->SetHeight(R->Height()); });
}

// The two outermost objects stay where they are. Each inner object is put one step after the
// object before it in sorted order. Example: lefts 0, 30 and 100 give a step of 50, so the middle
// object moves to 50.
void TpgnDesignerForm::SpaceEvenly(bool Horizontal)
{
    if (FSelectedObjects.size() < 3)
        return;
    auto pos = [Horizontal](const TpgnComponent* C) { return Horizontal ? C->Left() : C->Top(); };
    // Equal rounded positions come in the reverse of their selection order.
    std::vector<TpgnComponent*> sorted(FSelectedObjects.rbegin(), FSelectedObjects.rend());
    // Positions are compared after rounding, so 9.6 and 10.4 both count as 10. The stable sort
    // keeps such ties in their reversed selection order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const TpgnComponent* A, const TpgnComponent* B) {
        return std::nearbyint(pos(A)) < std::nearbyint(pos(B));
    });
    const size_t n = sorted.size();
    // The step is worked out from the unrounded end positions.
    const double step = (pos(sorted[n - 1]) - pos(sorted[0])) / static_cast<double>(n - 1);
    for (size_t i = 1; i + 1 < n; ++i) {
        TpgnComponent* c = sorted[i];
        if (c->Restrictions().Contains(rfDontMove))
            continue;
        // sorted[i - 1] may already have moved, so each position builds on the one placed before
        // it. A restricted object stays put, and the object after it is spaced from where that
        // object really is.
        const double value = pos(sorted[i - 1]) + step;
        if (Horizontal)
            c->SetLeft(value);
        else
            c->SetTop(value);
    }
    SetModified(true);
}

void TpgnDesignerForm::SpaceHorzBClick()
{
    SpaceEvenly(true);
}

void TpgnDesignerForm::SpaceVertBClick()
{
    SpaceEvenly(false);
}

void TpgnDesignerForm::CenterInBand(bool Horizontal)
{
    if (FSelectedObjects.empty())
        return;
    const std::vector<TpgnComponent*> selection = FSelectedObjects;
    for (TpgnComponent* c : selection) {
        // Only views are centred; other selected components and objects that may not move are
        // skipped.
        if (!dynamic_cast<TpgnView*>(c) || c->Restrictions().Contains(rfDontMove))
            continue;
        // When there is neither a band parent nor a workspace, room stays 0 and the object is
        // placed at minus half its size. Example: a band 200 wide and an object 50 wide give Left
        // 75.
        double room = 0;
        if (auto* band = dynamic_cast<TpgnBand*>(c->Parent()))
            room = Horizontal ? band->Width() : band->Height();
        else if (FWorkspace) // e.g. a control on a dialog page: the page shown, unscaled
            room = Horizontal ? FWorkspace->PageWidth() : FWorkspace->PageHeight();
        if (Horizontal)
            c->SetLeft((room - c->Width()) / 2);
        else
            c->SetTop((room - c->Height()) / 2);
    }
    SetModified(true);
}

void TpgnDesignerForm::CenterHorzBClick()
{
    CenterInBand(true);
}

void TpgnDesignerForm::CenterVertBClick()
{
    CenterInBand(false);
}
