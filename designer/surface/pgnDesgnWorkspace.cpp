// The design surface: construction, geometry, selection, deletion, grouping, insertion set-up and
// the Qt event plumbing. Painting, band stacking, mouse and keys are in the other
// pgnDesgnWorkspace*.cpp sources.

#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspaceUtils.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

using namespace pgnDesgn;

// Maps the cursor numbers the surface keeps to Qt shapes; any number not listed, crArrow among
// them, gives the arrow.
Qt::CursorShape pgnCursorShape(int Cursor)
{
    switch (Cursor) {
    case crCross: return Qt::CrossCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    default: return Qt::ArrowCursor;
    }
}

// ---------------------------------------------------------------------------------------------
// TMarginsPanel

TMarginsPanel::TMarginsPanel(QWidget* AOwner, TpgnDesignerWorkspace* AWorkspace)
    : QWidget(AOwner)
    , FWorkspace(AWorkspace)
{
    // Tracking lets moves arrive with no button held, so the hover cursor follows the mouse over
    // the margins too.
    setMouseTracking(true);
}

void TMarginsPanel::SetColor(TAlphaColor Value)
{
    FColor = Value;
    update();
}

QPointF TMarginsPanel::ToWorkspace(const QPointF& P) const
{
    // Panel and surface are siblings, so the difference of their positions converts: panel at
    // (10,10), surface at (40,30), a press at (50,50) reaches the surface as (20,30).
    return P + QPointF(pos() - FWorkspace->pos());
}

void TMarginsPanel::mousePressEvent(QMouseEvent* Event)
{
    const QPointF p = ToWorkspace(Event->position());
    FWorkspace->Guarded([&] { FWorkspace->MouseDown(Event->button(), Event->modifiers(), p.x(), p.y()); });
}

void TMarginsPanel::mouseMoveEvent(QMouseEvent* Event)
{
    const QPointF p = ToWorkspace(Event->position());
    FWorkspace->Guarded([&] {
        // Outside select mode, a move over the margins is handled as the mouse leaving the
        // surface.
        if (FWorkspace->FMode == dmSelect)
            FWorkspace->MouseMove(Event->modifiers(), p.x(), p.y());
        else
            FWorkspace->MouseLeave();
    });
    // The cursor is read back after the surface has handled the move, since MouseMove may have
    // changed its number.
    setCursor(pgnCursorShape(FWorkspace->CursorNumber()));
}

void TMarginsPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPointF p = ToWorkspace(Event->position());
    FWorkspace->Guarded([&] { FWorkspace->MouseUp(Event->button(), Event->modifiers(), p.x(), p.y()); });
}

void TMarginsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    platform::PainterCanvas canvas(painter);
    FWorkspace->Guarded([&] { DoPaint(canvas); });
}

// ---------------------------------------------------------------------------------------------
// TpgnDesignerWorkspace: construction and geometry

TpgnDesignerWorkspace::TpgnDesignerWorkspace(QWidget* AOwner)
    : QWidget(AOwner)
    , FBandHeader(pg01cm * 5)
    , FGridX(pg01cm)
    , FGridY(pg01cm)
{
    // The margins panel is a sibling under the owner, lowered beneath the surface, so the surface
    // paints over it where they overlap and the panel shows only around it.
    FMarginsPanel = new TMarginsPanel(AOwner, this);
    FMarginsPanel->lower();
    raise();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills its whole rect first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TpgnDesignerWorkspace::~TpgnDesignerWorkspace()
{
    // The panel's parent is the owner, not this widget, so Qt would not free it along with the
    // surface.
    delete FMarginsPanel.data();
}

void TpgnDesignerWorkspace::SetParent(QWidget* AParent)
{
    // Both widgets move to the new parent together, because the coordinate conversion and the
    // stacking assume they are siblings; the panel is then lowered and the surface raised again so
    // the surface stays on top under the new parent.
    FMarginsPanel->setParent(AParent);
    setParent(AParent);
    FMarginsPanel->lower();
    raise();
    FMarginsPanel->show();
}

void TpgnDesignerWorkspace::UpdateBandHeader()
{
    // Without captions the header is 0, so bands start right at their top; gtNone leaves the last
    // height as it was.
    if (!FShowBandCaptions) {
        FBandHeader = 0;
        return;
    }
    switch (FGridType) {
    case gt1pt:
    case gtDialog: FBandHeader = 16; break;
    case gt1cm: FBandHeader = pg01cm * 5; break;
    case gt1in: FBandHeader = pg01in * 2; break;
    case gtChar: FBandHeader = pg1CharY; break;
    case gtNone: break;
    }
}

void TpgnDesignerWorkspace::SetGridType(TpgnGridType Value)
{
    FGridType = Value;
    UpdateBandHeader();
    // The hover state depends on the caption height.
    if (SelectedCount() > 0)
        MouseMove(Qt::NoModifier, 0, 0);
    // The caption height may have changed, so the bands are stacked again.
    AdjustBands(true);
    update();
}

void TpgnDesignerWorkspace::SetShowBandCaptions(bool Value)
{
    FShowBandCaptions = Value;
    UpdateBandHeader();
    AdjustBands(true);
    update();
}

void TpgnDesignerWorkspace::SetGridX(double Value)
{
    // A step that ValidStep rejects is ignored and the old step stays; SetGridY does the same.
    if (ValidStep(Value))
        FGridX = Value;
}

void TpgnDesignerWorkspace::SetGridY(double Value)
{
    if (ValidStep(Value))
        FGridY = Value;
}

void TpgnDesignerWorkspace::SetShowGrid(bool Value)
{
    FShowGrid = Value;
    update();
}

void TpgnDesignerWorkspace::SetScale(double Value)
{
    FScale = Value;
    // The panel spans the whole page at the new scale.
    const int panelWidth = RoundInt(FPageWidth * Value);
    const int panelHeight = RoundInt(FPageHeight * Value);
    FMarginsPanel->resize(panelWidth, panelHeight);
    // The surface starts at the scaled left and top margins less the inset, and its width adds the
    // inset only once, so its right edge lands one scaled unit past the start of the right margin;
    // the bottom works the same way.
    const QPoint panel = FMarginsPanel->pos();
    // The surface's drawing starts at the margins; the widget reaches its inset further out.
    setGeometry(panel.x() + RoundInt(FMargins.left() * Value) - pgnSurfaceInset,
                panel.y() + RoundInt(FMargins.top() * Value) - pgnSurfaceInset,
                panelWidth - RoundInt((FMargins.left() + FMargins.right() - 1) * Value) + pgnSurfaceInset,
                panelHeight - RoundInt((FMargins.top() + FMargins.bottom() - 1) * Value) + pgnSurfaceInset);
    FMarginsPanel->update();
    update();
}

QPoint TpgnDesignerWorkspace::Origin() const
{
    return FMarginsPanel->pos();
}

void TpgnDesignerWorkspace::SetOrigin(const QPoint& Value)
{
    // Both widgets shift by the same delta, keeping the offset of the surface inside the panel
    // that SetScale set.
    const QPoint delta = Value - FMarginsPanel->pos();
    FMarginsPanel->move(Value);
    move(pos() + delta);
}

void TpgnDesignerWorkspace::SetPageDimensions(int AWidth, int AHeight, const QMargins& AMargins)
{
    FPageWidth = AWidth;
    FPageHeight = AHeight;
    FMargins = AMargins;
    // SetScale is rerun at the current scale to size both widgets for the new page and margins,
    // which must be stored first.
    SetScale(FScale);
    AdjustBands(true);
    updateGeometry();
}

void TpgnDesignerWorkspace::DisableUpdate()
{
    FDisableUpdate = true;
    // Disabling updates also drops any insertion mode back to plain selection.
    FMode = dmSelect;
    FMode1 = dmNone;
}

void TpgnDesignerWorkspace::EnableUpdate()
{
    FDisableUpdate = false;
}

void TpgnDesignerWorkspace::UpdateView()
{
    update();
    // Listeners get the selection's bounds, or an empty rect when nothing counts as selected.
    if (FOnNotifyPosition)
        FOnNotifyPosition(SelectedCount() > 0 ? GetSelectionBounds() : TpgnRect{});
}

void TpgnDesignerWorkspace::SetCursorNumber(int Value)
{
    FCursor = Value;
    setCursor(pgnCursorShape(Value));
}

void TpgnDesignerWorkspace::DoNotifyPosition(const TpgnRect& R)
{
    if (FOnNotifyPosition)
        FOnNotifyPosition(R);
}

TpgnRect TpgnDesignerWorkspace::PositionOrSelection(double X, double Y) const
{
    // With nothing selected, the mouse point is returned in page units: X 200 at scale 2 gives
    // Left 100, with zero size.
    if (SelectedCount() == 0)
        return TpgnRect{X / FScale, Y / FScale, 0, 0};
    return GetSelectionBounds();
}

// ---------------------------------------------------------------------------------------------
// Selection

int TpgnDesignerWorkspace::SelectedCount() const
{
    if (!FSelectedObjects)
        return 0;
    const int count = static_cast<int>(FSelectedObjects->size());
    // A selection holding only the page or a report counts as empty, so bounds, grouping and
    // deletion never act on it; with more objects, all of them are counted.
    if (count == 1) {
        TpgnComponent* only = FSelectedObjects->front();
        if (only == FPage || dynamic_cast<TpgnReport*>(only))
            return 0;
    }
    return count;
}

TpgnRect TpgnDesignerWorkspace::GetSelectionBounds() const
{
    const int count = SelectedCount();
    // A single object reports its own Left and Top; several are joined using AbsLeft and AbsTop.
    if (count == 1) {
        const TpgnComponent* c = FSelectedObjects->front();
        return TpgnRect{c->Left(), c->Top(), c->Width(), c->Height()};
    }
    // The start values lose to any real edge, so the first object sets all four.
    TpgnRect r{1e10, 1e10, -1e10, -1e10};
    for (int i = 0; i < count; ++i) {
        const TpgnComponent* c = (*FSelectedObjects)[i];
        r.Left = std::min(r.Left, c->AbsLeft());
        r.Top = std::min(r.Top, c->AbsTop());
        r.Right = std::max(r.Right, c->AbsLeft() + c->Width());
        r.Bottom = std::max(r.Bottom, c->AbsTop() + c->Height());
    }
    return TpgnRect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
}

TpgnComponent* TpgnDesignerWorkspace::GetRightBottomObject() const
{
    TpgnComponent* result = nullptr;
    double right = 0;
    double bottom = 0;
    const int count = SelectedCount();
    for (int i = 0; i < count; ++i) {
        TpgnComponent* c = (*FSelectedObjects)[i];
        const double r = c->AbsLeft() + c->Width();
        const double b = c->AbsTop() + c->Height();
        // The right edge decides and the bottom breaks ties: edges (100,50) and (100,80) pick the
        // second. Both start at 0, so an object whose right edge lies left of 0 is never picked
        // and the result can stay null.
        if (r > right || (r == right && b > bottom)) {
            result = c;
            right = r;
            bottom = b;
        }
    }
    return result;
}

void TpgnDesignerWorkspace::SelectionChanged()
{
    if (FSelectedObjects && FObjects) {
        // The count is taken before the loop, so objects appended here are not scanned again; each
        // shares a group index that has already been scanned.
        const std::size_t count = FSelectedObjects->size();
        for (std::size_t i = 0; i < count; ++i) {
            auto* c = dynamic_cast<TpgnReportComponent*>((*FSelectedObjects)[i]);
            // Ungrouped objects (index 0) pull nothing in; any other index adds every report
            // component of that group not yet selected.
            if (!c || c->GroupIndex() == 0)
                continue;
            for (TpgnComponent* o : *FObjects) {
                if (dynamic_cast<TpgnReportComponent*>(o) && o->GroupIndex() == c->GroupIndex() &&
                    !Contains(*FSelectedObjects, o))
                    FSelectedObjects->push_back(o);
            }
        }
    }
    if (FOnSelectionChanged)
        FOnSelectionChanged(this);
    update();
}

bool TpgnDesignerWorkspace::ListsEqual(const TpgnObjectList& A, const TpgnObjectList& B)
{
    return A == B;
}

void TpgnDesignerWorkspace::PlaceAcross(TpgnComponent* Obj, double Left)
{
    // A horizontal band is drawn from the page's left edge and printed there, whatever its Left:
    // moved sideways it would only carry its objects off the page shown.
    if (const auto* band = dynamic_cast<const TpgnBand*>(Obj); band && !band->Vertical())
        return;
    Obj->SetLeft(Left);
}

void TpgnDesignerWorkspace::NormalizeCoord(TpgnComponent* Obj)
{
    // A frame drawn up or to the left ends with a negative size: width -30 at Left 100 becomes
    // width 30 at Left 70, covering the same area.
    if (Obj->Width() < 0) {
        Obj->SetWidth(-Obj->Width());
        Obj->SetLeft(Obj->Left() - Obj->Width());
    }
    if (Obj->Height() < 0) {
        Obj->SetHeight(-Obj->Height());
        Obj->SetTop(Obj->Top() - Obj->Height());
    }
}

void TpgnDesignerWorkspace::NormalizeRect(TpgnRect& R)
{
    if (R.Left > R.Right)
        std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom)
        std::swap(R.Top, R.Bottom);
}

void TpgnDesignerWorkspace::DoModify()
{
    // The flag is cleared even without a handler, so one change is reported at most once.
    if (FModifyFlag && FOnModify)
        FOnModify(this);
    FModifyFlag = false;
}

// ---------------------------------------------------------------------------------------------
// Deletion, editing, grouping, insertion

namespace {

// The report pages that go with the objects Gone: the page of every subreport among them and, in
// turn, the pages of the subreports on such a page. A page that a subreport staying elsewhere shows
// stays with it (templates saved by earlier builds may share one page between subreports), as do
// the page Shown and an inherited page.
std::vector<TpgnReportPage*> pagesGoingWith(const std::vector<TpgnComponent*>& Gone, TpgnPage* Shown)
{
    std::set<TpgnReportPage*> staying;
    // Each pass collects the pages going; if a subreport that stays still shows one of them, that
    // page is marked staying and the pass starts over, since the subreports on it then stay too.
    // Example: A (deleted) and B share page P; pass one sends P and finds B, marking P staying;
    // pass two sends nothing.
    for (;;) {
        std::vector<TpgnReportPage*> pages;
        std::set<TpgnComponent*> going(Gone.begin(), Gone.end());
        std::vector<TpgnComponent*> walk(Gone);
        // walk grows while it is scanned, so the subreports on a going page are followed in turn.
        for (std::size_t i = 0; i < walk.size(); ++i) {
            auto* sub = dynamic_cast<TpgnSubreport*>(walk[i]);
            auto* page = sub ? dynamic_cast<TpgnReportPage*>(sub->Page()) : nullptr;
            // going also holds pages already queued, so a page shown by two going subreports is
            // listed once.
            if (!page || page == Shown || page->IsAncestor() || staying.count(page) || going.count(page))
                continue;
            pages.push_back(page);
            going.insert(page);
            for (TpgnComponent* c : page->AllObjects()) {
                going.insert(c);
                walk.push_back(c);
            }
        }
        if (pages.empty())
            return pages; // the report is walked only where a subreport goes
        bool stays = false;
        if (TpgnComponent* report = Shown ? Shown->Report() : nullptr)
            for (TpgnComponent* c : report->AllObjects())
                if (auto* sub = dynamic_cast<TpgnSubreport*>(c); sub && !going.count(sub))
                    if (auto* page = dynamic_cast<TpgnReportPage*>(sub->Page()); page && going.count(page)) {
                        staying.insert(page);
                        stays = true;
                    }
        if (!stays)
            return pages;
    }
}

// A page that lost its link back to the subreport that went keeps printing inside the one that
// still shows it, never as a page of its own.
void relinkSubreportPages(TpgnComponent* Report)
{
    // SetPage is called again with the page a subreport already has, for every such page that no
    // longer reports IsSubReport.
    for (TpgnComponent* c : Report->AllObjects())
        if (auto* sub = dynamic_cast<TpgnSubreport*>(c))
            if (auto* page = dynamic_cast<TpgnReportPage*>(sub->Page()); page && !page->IsSubReport())
                sub->SetPage(page);
}

} // namespace

void TpgnDesignerWorkspace::DeleteObjects()
{
    if (SelectedCount() == 0)
        return;
    QString error;
    std::size_t i = 0;
    // i advances only past objects that stay; erasing a deleted one shifts the next into slot i.
    while (i < FSelectedObjects->size()) {
        TpgnComponent* c = (*FSelectedObjects)[i];
        // The page and objects restricted from deletion are skipped and stay selected; an
        // inherited object stops the loop.
        if (c == FPage || c->Restrictions().Contains(rfDontDelete)) {
            ++i;
            continue;
        }
        if (c->IsAncestor()) {
            error = QStringLiteral("Could not delete ") + c->Name() +
                    QStringLiteral(", it was introduced in the ancestor report");
            break;
        }
        // The object and every descendant leave both lists before they are freed.
        std::vector<TpgnComponent*> gone = c->AllObjects();
        gone.push_back(c);
        const std::set<TpgnComponent*> goneSet(gone.begin(), gone.end());
        const auto isGone = [&](TpgnComponent* o) { return goneSet.count(o) > 0; };
        std::erase_if(*FSelectedObjects, isGone);
        if (FObjects)
            std::erase_if(*FObjects, isGone);
        // The sized band is cleared when it is among the deleted, so nothing refers to it once it
        // is freed.
        if (FSizedBand && goneSet.count(FSizedBand))
            FSizedBand = nullptr;
        // A subreport takes its page with it: left behind, the page would print as one of the
        // report's own.
        const std::vector<TpgnReportPage*> pages = pagesGoingWith(gone, FPage);
        const bool subreports =
            std::any_of(gone.begin(), gone.end(), [](TpgnComponent* o) { return dynamic_cast<TpgnSubreport*>(o); });
        // The report is looked up before anything is freed, and only when a subreport is going.
        TpgnComponent* report = subreports && FPage ? FPage->Report() : nullptr;
        delete c;
        for (TpgnReportPage* page : pages)
            delete page;
        // The remaining subreports' pages are relinked only after the pages that went are freed.
        if (report)
            relinkSubreportPages(report);
    }
    // An emptied selection falls back to the page, which SelectedCount treats as nothing selected.
    if (FSelectedObjects->empty() && FPage)
        FSelectedObjects->push_back(FPage);
    // What was deleted before an error is reported all the same, so the designer's snapshot
    // follows the report.
    AdjustBands(true);
    FModifyFlag = true;
    DoModify();
    SelectionChanged();
    if (!error.isEmpty())
        throw rtl::Exception(error);
}

void TpgnDesignerWorkspace::EditObject()
{
    // This uses the raw list size, so the page on its own can be edited too.
    if (FSelectedObjects && FSelectedObjects->size() == 1 && FOnEdit)
        FOnEdit(this);
}

void TpgnDesignerWorkspace::GroupObjects()
{
    const int count = SelectedCount();
    // Clearing the selected objects' indexes first frees numbers that only they used, so
    // regrouping the same objects can reuse their old number.
    for (int i = 0; i < count; ++i)
        (*FSelectedObjects)[i]->SetGroupIndex(0);
    std::set<int> used;
    if (FObjects)
        for (TpgnComponent* o : *FObjects)
            used.insert(o->GroupIndex());
    int n = 1;
    // The smallest unused number from 1 is taken: with indexes 0, 1 and 3 in use, the group gets
    // 2.
    while (used.count(n))
        ++n;
    for (int i = 0; i < count; ++i)
        (*FSelectedObjects)[i]->SetGroupIndex(n);
}

void TpgnDesignerWorkspace::UngroupObjects()
{
    const int count = SelectedCount();
    for (int i = 0; i < count; ++i)
        (*FSelectedObjects)[i]->SetGroupIndex(0);
}

void TpgnDesignerWorkspace::CheckGuides(double& KX, double& KY, bool& Skip)
{
    (void)KX, (void)KY, (void)Skip;
}

void TpgnDesignerWorkspace::SetInsertion(const rtl::ClassInfo* AClass, double AWidth, double AHeight, uint16_t AFlag)
{
    FInsertion.ComponentClass = AClass;
    FInsertion.Width = FInsertion.OriginalWidth = AWidth;
    FInsertion.Height = FInsertion.OriginalHeight = AHeight;
    FInsertion.Flags = AFlag;
    FMode = dmInsert;
    // A null class cancels insertion and returns to selection.
    if (!AClass) {
        SetCursorNumber(crArrow);
        FMode = dmSelect;
        FMode1 = dmNone;
    } else if (AClass->InheritsFrom(TpgnCustomLineView::staticClassInfo())) {
        // Lines keep the current cursor; other classes show the cross.
        FMode1 = dmInsertLine;
        ResetInsertionFrame();
    } else {
        SetCursorNumber(crCross);
        FMode1 = dmInsertObject;
        ResetInsertionFrame();
    }
}

// Lines wait on the grid just outside the page (through the middle of a character cell); other
// objects far outside it, still on a grid multiple, until the mouse moves over the surface.
void TpgnDesignerWorkspace::ResetInsertionFrame()
{
    if (FMode1 == dmInsertLine) {
        const double k = FGridType == gtChar ? 0.5 : 1;
        FInsertion.Left = -FGridX * k;
        FInsertion.Top = -FGridY * k;
    } else {
        FInsertion.Left = FGridX * -1000;
        FInsertion.Top = FGridY * -1000;
    }
}

// ---------------------------------------------------------------------------------------------
// Qt event plumbing

bool TpgnDesignerWorkspace::event(QEvent* Event)
{
    // Tab cycles through the objects instead of moving the focus to the next control.
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(Event);
}

void TpgnDesignerWorkspace::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    // The inset's strips belong to the surface too.
    painter.fillRect(rect(), QColor::fromRgba(FColor));
    // Drawing is shifted by the inset so page coordinates start at the margins, and the dirty rect
    // is shifted back the same way.
    painter.translate(pgnSurfaceInset, pgnSurfaceInset);
    platform::PainterCanvas canvas(painter);
    FPaintRect = QRectF(Event->rect().translated(-pgnSurfaceInset, -pgnSurfaceInset));
    Guarded([&] { DoPaint(canvas); });
    // FPaintRect holds a value only while DoPaint runs; outside painting it is empty.
    FPaintRect = QRectF();
}

void TpgnDesignerWorkspace::mousePressEvent(QMouseEvent* Event)
{
    const QPointF p = Event->position();
    Guarded([&] { MouseDown(Event->button(), Event->modifiers(), p.x(), p.y()); });
}

void TpgnDesignerWorkspace::mouseMoveEvent(QMouseEvent* Event)
{
    const QPointF p = Event->position();
    Guarded([&] { MouseMove(Event->modifiers(), p.x(), p.y()); });
}

void TpgnDesignerWorkspace::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPointF p = Event->position();
    Guarded([&] { MouseUp(Event->button(), Event->modifiers(), p.x(), p.y()); });
}

void TpgnDesignerWorkspace::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends the double click in place of the second press, which the surface then drops.
    const QPointF p = Event->position();
    Guarded([&] {
        // A left double click runs DblClick first; the press is then passed on for every button.
        if (Event->button() == Qt::LeftButton)
            DblClick();
        MouseDown(Event->button(), Event->modifiers(), p.x(), p.y());
    });
}

namespace {

// The key codes the surface acts on; 0 for every other key.
uint16_t KeyCode(int QtKey)
{
    switch (QtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

} // namespace

void TpgnDesignerWorkspace::keyPressEvent(QKeyEvent* Event)
{
    uint16_t key = KeyCode(Event->key());
    // Keys outside the table arrive as 0 with their first typed character, so plain typing still
    // reaches KeyDown; no text gives a null QChar.
    QChar ch = Event->text().isEmpty() ? QChar() : Event->text().front();
    Guarded([&] { KeyDown(key, ch, Event->modifiers()); });
}

void TpgnDesignerWorkspace::keyReleaseEvent(QKeyEvent* Event)
{
    // A held key repeats as release and press pairs: only the real release reports the edit.
    if (Event->isAutoRepeat())
        return;
    uint16_t key = KeyCode(Event->key());
    QChar ch = Event->text().isEmpty() ? QChar() : Event->text().front();
    Guarded([&] { KeyUp(key, ch, Event->modifiers()); });
}
