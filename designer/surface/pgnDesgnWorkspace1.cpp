// The designer's surface: guides, alignment indicators, data-tree drops, the field chooser and
// the simulated move after Paste.

#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/surface/pgnDesgnWorkspaceUtils.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/controls/pgnPopupForm.h"
#include "designer/trees/pgnDragData.h"
#include "designer/window/pgnDesgn.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnUtils.h"
#include "objects/pgnDMPClass.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ObjectHandles.h"
#include "rtl/StringList.h"

#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pgnDesgn;

namespace {

// Colour of the guide lines and of the alignment indicators that DrawObjects draws; clColumn is
// the colour of the column position lines.
constexpr TAlphaColor clGuide = 0xFFFFCC00;
constexpr TAlphaColor clColumn = 0xFFC0C0C0;
// How near an edge must come to a guide to snap onto it, report pixels.
constexpr double SnapDistance = 6;
// How near the mouse must come to a guide to take it, report pixels.
constexpr double GuideReach = 5;
// Size of the field chooser popup in pixels, as OpenFieldChooser passes it to setGeometry.
constexpr int ChooserWidth = 140;
constexpr int ChooserHeight = 162;
// Side of the square at a text's top-right corner: MouseDown tests a press against it in report
// pixels, and DrawObjects places the mark in it in surface pixels.
constexpr int ChooserMark = 16;

// A guide or column position as stored; NaN for text that is no number, so that it is skipped.
double StoredValue(const QString& Text)
{
    // Text that pgnStrToFloat rejects with rtl::Exception becomes NaN, and every caller tests
    // std::isfinite before using the value.
    try {
        return pgnStrToFloat(Text);
    } catch (const rtl::Exception&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// The data band a text stands in whose data set has fields; nullptr otherwise.
TpgnDataBand* FieldBand(TpgnComponent* C)
{
    // Only a text whose direct parent is a data band counts. A band with no data set, or a data
    // set with no fields, gives nullptr, so hover and the chooser ignore that text.
    auto* band = dynamic_cast<TpgnDataBand*>(C->Parent());
    if (!band || !band->DataSet() || band->DataSet()->FieldsCount() <= 0)
        return nullptr;
    return band;
}

// Name plus the first number that makes it unique in the report.
void NameNumbered(TpgnComponent* C, const QString& Base, TpgnComponent* Report)
{
    C->SetName(Report->FreeName(Base));
}

QString StripBrackets(const QString& Text)
{
    // Drops the first and last characters without checking what they are, e.g. "[Orders.Name]"
    // gives "Orders.Name". Text shorter than two characters gives an empty string.
    return Text.size() >= 2 ? Text.mid(1, Text.size() - 2) : QString();
}

} // namespace

TDesignerWorkspace::TDesignerWorkspace(TpgnDesignerForm* ADesigner, QWidget* AOwner)
    : TpgnDesignerWorkspace(AOwner)
    , FDesigner(ADesigner)
{
    // Data-tree and ruler drags reach dragEnterEvent and dropEvent only when the widget accepts
    // drops.
    setAcceptDrops(true);
}

TDesignerWorkspace::~TDesignerWorkspace()
{
    // The OnHide handler captures this. Clearing it keeps a later hide of the form from calling
    // DoPopupHide on a surface that is being destroyed.
    if (FPopupForm)
        FPopupForm->OnHide = nullptr;
}

void TDesignerWorkspace::SetShowGuides(bool Value)
{
    FShowGuides = Value;
    // DrawObjects draws guides only while FShowGuides is set, so a change needs a repaint.
    update();
}

rtl::StringList* TDesignerWorkspace::GetHGuides() const
{
    // Only report pages hold guides. Other pages give nullptr, and every caller skips a null list.
    auto* page = dynamic_cast<TpgnReportPage*>(FPage);
    return page ? &page->HGuides() : nullptr;
}

rtl::StringList* TDesignerWorkspace::GetVGuides() const
{
    auto* page = dynamic_cast<TpgnReportPage*>(FPage);
    return page ? &page->VGuides() : nullptr;
}

QString TDesignerWorkspace::ToIdent(const QString& Text)
{
    QString result;
    // Keeps ASCII letters and underscores anywhere, and digits after the first character. For
    // example, "Order Date" gives "OrderDate"; "#1a" gives "1a", which starts with a digit and
    // becomes "Memo"; "1234" gives "234", which also becomes "Memo" because it starts with a
    // digit.
    for (int i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (letter || (i > 0 && digit))
            result += c;
    }
    // Object names are identifiers: a leading digit would make a name no script can use.
    if (Text.size() * 2 / 3 > result.size() || (!result.isEmpty() && result[0].isDigit()))
        return QStringLiteral("Memo");
    return result;
}

TpgnPopupForm* TDesignerWorkspace::PopupForm() const
{
    return FPopupForm.data();
}

TpgnMemoView* TDesignerWorkspace::ChooserMemo() const
{
    // The text is held as a handle, not a pointer. Handle 0 means no text, and a handle that
    // isLive rejects also gives nullptr.
    if (FMemo == 0 || !rtl::ObjectHandles::isLive(FMemo))
        return nullptr;
    return dynamic_cast<TpgnMemoView*>(rtl::ObjectHandles::target(FMemo));
}

void TDesignerWorkspace::SetMemo(TpgnMemoView* Value)
{
    const int32_t handle = rtl::ObjectHandles::handleOf(Value);
    // A repaint happens only when the hovered text changes, because DrawObjects draws the chooser
    // mark on that text.
    if (handle == FMemo)
        return;
    FMemo = handle;
    update();
}

void TDesignerWorkspace::EnableUpdate()
{
    // The objects were reloaded: nothing held from the old ones may be read again.
    FMemo = 0;
    FVirtualGuideObjects.clear();
    TpgnDesignerWorkspace::EnableUpdate();
}

void TDesignerWorkspace::CreateVirtualGuides()
{
    // Collects every report component except the page. CheckGuides compares the dragged edges
    // against these objects. The list is rebuilt after a press or when an insertion is armed, and
    // MouseUp empties it.
    FVirtualGuideObjects.clear();
    if (!FObjects)
        return;
    for (TpgnComponent* c : *FObjects)
        if (dynamic_cast<TpgnReportComponent*>(c) && !dynamic_cast<TpgnPage*>(c))
            FVirtualGuideObjects.push_back(c);
}

void TDesignerWorkspace::SetInsertion(const rtl::ClassInfo* AClass, double AWidth, double AHeight, uint16_t AFlag)
{
    TpgnDesignerWorkspace::SetInsertion(AClass, AWidth, AHeight, AFlag);
    // Rebuilding the list lets an armed insertion frame show indicators against the current
    // objects.
    CreateVirtualGuides();
}

void TDesignerWorkspace::DeleteObjects()
{
    // The hovered text and the edge list may refer to objects about to be deleted, so both are
    // dropped before anything is deleted.
    FMemo = 0;
    FVirtualGuideObjects.clear();
    // A deleted subreport takes its page (and the pages of subreports on it) or leaves it to
    // another subreport that shows it: the tabs follow, also when an inherited object stopped the
    // deletion after it.
    const auto isSubreport = [](TpgnComponent* c) { return dynamic_cast<TpgnSubreport*>(c) != nullptr; };
    bool subreport = false;
    // The loop stops at the first selected object that is, or contains, a subreport. A selection
    // holding only the page or the report counts 0, so it never reloads the tabs.
    for (int i = 0; FSelectedObjects && i < SelectedCount() && !subreport; ++i) {
        TpgnComponent* c = (*FSelectedObjects)[static_cast<std::size_t>(i)];
        const std::vector<TpgnComponent*>& inside = c->AllObjects();
        subreport = isSubreport(c) || std::any_of(inside.begin(), inside.end(), isSubreport);
    }
    // The report is looked up before deletion. It is null when no subreport is involved or there
    // is no designer, and reloadTabs then does nothing.
    TpgnReport* report = subreport && FDesigner ? FDesigner->Rep() : nullptr;
    const auto reloadTabs = [&] {
        if (!report)
            return;
        const auto& children = report->Objects();
        const auto shown = std::find(children.begin(), children.end(), FDesigner->Page());
        // Passes the index of the shown page among the report's children, or -2 when that page is
        // no longer one of them.
        FDesigner->ReloadPages(shown == children.end() ? -2 : static_cast<int>(shown - children.begin()));
    };
    try {
        TpgnDesignerWorkspace::DeleteObjects();
    } catch (...) {
        reloadTabs();
        // The tabs are reloaded and the error is still passed on to the caller.
        throw;
    }
    reloadTabs();
}

// ---- mouse ----

void TDesignerWorkspace::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y)
{
    // While updates are disabled the objects are being reloaded, and the chooser test below would
    // read a text.
    if (FDisableUpdate)
        return;
    TpgnMemoView* memo = ChooserMemo();
    // The chooser opens only in select mode, over a hovered text, and while the designer's
    // DropFields is on.
    if (FMode == dmSelect && memo && FDesigner && FDesigner->DropFields()) {
        // Converts the widget point to report pixels. For example, X 202 at Scale 2 gives (202 -
        // 2) / 2 = 100.
        const double px = (X - pgnSurfaceInset) / FScale;
        const double py = (Y - pgnSurfaceInset) / FScale;
        const double right = memo->Left() + memo->Width();
        const double top = memo->AbsTop();
        // For a text with Left 50 and Width 100, the press must have px from 134 to 150 and lie
        // within 16 pixels below the text's absolute top.
        if (px >= right - ChooserMark && px <= right && py >= top && py <= top + ChooserMark) {
            OpenFieldChooser();
            // The press is used up: no operation starts, and clearing FMouseDown keeps the next
            // move and release from acting as a drag.
            FMode1 = dmNone;
            FMouseDown = false;
            return;
        }
    }
    TpgnDesignerWorkspace::MouseDown(Button, Shift, X, Y);
    // Edges are collected after the base press, ready for the drag that CheckGuides will snap.
    CreateVirtualGuides();
}

void TDesignerWorkspace::MouseMove(Qt::KeyboardModifiers Shift, double X, double Y)
{
    if (FDisableUpdate)
        return;
    TpgnDesignerWorkspace::MouseMove(Shift, X, Y);
    const double px = (X - pgnSurfaceInset) / FScale;
    const double py = (Y - pgnSurfaceInset) / FScale;
    // Hovering runs only with no button held, in select mode, with no chooser open, and with no
    // operation or only a guide armed. A guide is allowed so that moving away from it disarms it.
    if (!FMouseDown && FMode == dmSelect && (FMode1 == dmNone || FMode1 == dmMoveGuide) && !FPopupFormVisible)
        HoverGuidesAndChooser(px, py);
    else if (FMouseDown && FMode1 == dmMoveGuide)
        MoveGuide(px, py);
}

void TDesignerWorkspace::HoverGuidesAndChooser(double PX, double PY)
{
    // A guide armed by an earlier hover is dropped first; the loops below arm it again if it is
    // still within reach.
    if (FMode1 == dmMoveGuide) {
        FMode1 = dmNone;
        SetCursorNumber(crArrow);
    }
    if (FShowGuides) {
        const auto take = [&](rtl::StringList* List, double P, int Cursor) {
            if (!List)
                return;
            for (int i = 0; i < List->Count(); ++i) {
                const double g = StoredValue(List->Strings(i));
                // A guide at 100 is taken for P strictly between 95 and 105. Both lists are
                // scanned, vertical last, so the last guide within reach sets FGuide and the
                // cursor.
                if (std::isfinite(g) && g - GuideReach < P && P < g + GuideReach) {
                    FMode1 = dmMoveGuide;
                    FGuide = i;
                    SetCursorNumber(Cursor);
                }
            }
        };
        // Horizontal guides are tested against Y and show crVSplit; vertical guides are tested
        // against X and show crHSplit. MoveGuide and MouseUp read the cursor back to know which
        // list FGuide indexes.
        take(GetHGuides(), PY, crVSplit);
        take(GetVGuides(), PX, crHSplit);
    }
    // When a guide is under the mouse, the hovered text stays as it was.
    if (FMode1 != dmNone || !FObjects)
        return;
    TpgnMemoView* found = nullptr;
    for (TpgnComponent* c : *FObjects) {
        auto* memo = dynamic_cast<TpgnMemoView*>(c);
        if (!memo || !FieldBand(memo))
            continue;
        const double top = memo->AbsTop();
        // A text is hovered up to 4 report pixels short of its right edge. When texts overlap, the
        // last one in the object list wins.
        if (PX >= memo->Left() && PX <= memo->Left() + memo->Width() - 4 && PY >= top && PY <= top + memo->Height())
            found = memo;
    }
    SetMemo(found);
}

void TDesignerWorkspace::MoveGuide(double PX, double PY)
{
    const bool vertical = FCursor == crHSplit;
    rtl::StringList* list = vertical ? GetVGuides() : GetHGuides();
    // The list may have changed since the hover, so an index outside it is ignored.
    if (!list || FGuide < 0 || FGuide >= list->Count())
        return;
    // The distance is measured from the last point applied, not from the press.
    double d = vertical ? PX - FLastMousePointX : PY - FLastMousePointY;
    if (FGridAlign) {
        const double step = vertical ? FGridX : FGridY;
        if (-step < d && d < step)
            return;
        // With grid alignment the guide moves only in whole grid steps, rounded toward zero. With
        // GridY 10, a d of 27 moves the guide 20, and a d of 9 moves nothing.
        d = std::trunc(d / step) * step;
    }
    const double value = StoredValue(list->Strings(FGuide));
    if (!std::isfinite(value))
        return;
    // The last point advances only by the step applied, so the rest carries over to the next move.
    if (vertical)
        FLastMousePointX += d;
    else
        FLastMousePointY += d;
    FModifyFlag = true;
    // The new position is stored as text, like every other guide, and a modify is marked as
    // pending.
    list->SetStrings(FGuide, rtl::FloatToStr(Round8(value + d)));
    update();
}

void TDesignerWorkspace::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y)
{
    if (FDisableUpdate)
        return;
    // A release ends a simulated move after Paste. The edge list stays empty until the next press.
    FSimulateMove = false;
    FVirtualGuideObjects.clear();
    if (FMode1 == dmMoveGuide) {
        const bool vertical = FCursor == crHSplit;
        rtl::StringList* list = vertical ? GetVGuides() : GetHGuides();
        // The guide is removed if it lies under 3 or beyond the surface size in report pixels less
        // 3. For example, with SurfaceHeight 1000 at Scale 2, a horizontal guide beyond 497 is
        // deleted.
        const double limit = (vertical ? SurfaceWidth() : SurfaceHeight()) / FScale - 3;
        if (list && FGuide >= 0 && FGuide < list->Count()) {
            const double value = StoredValue(list->Strings(FGuide));
            // Dragged off the printable area: the guide goes.
            if (std::isfinite(value) && (value < 3 || value > limit)) {
                list->Delete(FGuide);
                FModifyFlag = true;
            }
        }
    }
    update();
    TpgnDesignerWorkspace::MouseUp(Button, Shift, X, Y);
}

void TDesignerWorkspace::KeyDown(uint16_t& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)
{
    // Escape during a simulated move ends the move and turns the key into Delete (46), so the base
    // deletes the pasted selection.
    if (Key == 27 && FSimulateMove) {
        MouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
        Key = 46;
    }
    TpgnDesignerWorkspace::KeyDown(Key, KeyChar, Shift);
}

void TDesignerWorkspace::SimulateMove()
{
    // The move mode is set before the base press.
    FMode1 = dmMove;
    const TpgnRect b = GetSelectionBounds();
    // The bounds divided by the zoom, as the press expects surface pixels.
    TpgnDesignerWorkspace::MouseDown(Qt::LeftButton, Qt::NoModifier, RoundF(b.Left / FScale) + 20,
                                     RoundF(b.Top / FScale) + 20);
    CreateVirtualGuides();
    // This flag lets Escape cancel the paste; the next release clears it.
    FSimulateMove = true;
}

// ---- guide snapping and alignment indicators ----

void TDesignerWorkspace::CheckGuides(double& KX, double& KY, bool& Skip)
{
    (void)Skip;
    // With guides hidden there is neither snapping nor indicators.
    if (!FShowGuides)
        return;
    // The indicators are rebuilt on every drag step.
    FVirtualGuides.Clear();
    rtl::StringList* hGuides = GetHGuides();
    rtl::StringList* vGuides = GetVGuides();
    const auto snap = [](rtl::StringList* List, double Edge, double& Step) {
        if (!List)
            return;
        for (int i = 0; i < List->Count(); ++i) {
            const double g = StoredValue(List->Strings(i));
            if (std::isfinite(g) && std::fabs(Edge + Step - g) < SnapDistance) {
                // The first guide within SnapDistance of the edge's new position changes the step
                // so that the edge lands on it. For example, edge 100, step 3 and guide 105 give
                // |103 - 105| = 2, so the step becomes 5. Later checks see the changed step and
                // may change it again.
                Step = g - Edge;
                return;
            }
        }
    };
    const auto CheckH = [&](double Y) { snap(hGuides, Y, KY); };
    const auto CheckV = [&](double X) { snap(vGuides, X, KX); };
    // The other objects' edges, read once per step: a drag of hundreds of objects tests each
    // edge against every object.
    struct Edges
    {
        TpgnComponent* Obj;
        double Left, Top, Right, Bottom;
    };
    std::vector<Edges> edges;
    edges.reserve(FVirtualGuideObjects.size());
    for (TpgnComponent* o : FVirtualGuideObjects) {
        const double l = o->AbsLeft();
        const double t = o->AbsTop();
        edges.push_back({o, l, t, l + o->Width(), t + o->Height()});
    }
    // Indicators only record lines and never change the step. An edge that lies on another
    // object's top or bottom adds a line from X to that object's left. CheckVV does the same for
    // left and right edges.
    const auto CheckHH = [&](double Y, double X, TpgnComponent* Obj) {
        const double y = Y + KY;
        for (const Edges& e : edges) {
            if (e.Obj == Obj)
                continue;
            // The edges must match to within 0.001 report pixels, i.e. exactly after snapping.
            if (std::fabs(y - e.Top) < 0.001)
                FVirtualGuides.Add(X, e.Top, e.Left, e.Top);
            if (std::fabs(y - e.Bottom) < 0.001)
                FVirtualGuides.Add(X, e.Bottom, e.Left, e.Bottom);
        }
    };
    const auto CheckVV = [&](double X, double Y, TpgnComponent* Obj) {
        const double x = X + KX;
        for (const Edges& e : edges) {
            if (e.Obj == Obj)
                continue;
            if (std::fabs(x - e.Left) < 0.001)
                FVirtualGuides.Add(e.Left, e.Top, e.Left, Y);
            if (std::fabs(x - e.Right) < 0.001)
                FVirtualGuides.Add(e.Right, e.Top, e.Right, Y);
        }
    };

    const TpgnInsertion& ins = FInsertion;
    switch (FMode1) {
    case dmSizeBand:
        // When a band is sized, only its bottom edge snaps to horizontal guides, and no indicators
        // are drawn.
        if (FSizedBand)
            CheckH(FSizedBand->Top() + FSizedBand->Height());
        return;
    case dmInsertObject:
    case dmInsertLine:
        CheckV(ins.Left);
        CheckH(ins.Top);
        CheckVV(ins.Left, ins.Top, nullptr);
        CheckHH(ins.Top, ins.Left, nullptr);
        // While the frame only hovers, its far edges snap as well. While it is drawn out with the
        // button held, only its start corner snaps.
        if (!FMouseDown) {
            CheckV(ins.Left + ins.Width);
            CheckH(ins.Top + ins.Height);
            CheckVV(ins.Left + ins.Width, ins.Top, nullptr);
            CheckHH(ins.Top + ins.Height, ins.Left, nullptr);
        }
        return;
    case dmMove:
        // All four edges of every selected object are tested. With several objects selected, the
        // last edge that snaps sets the step.
        for (int i = 0; i < SelectedCount(); ++i) {
            TpgnComponent* o = (*FSelectedObjects)[i];
            const double l = o->AbsLeft();
            const double t = o->AbsTop();
            const double w = o->Width();
            const double h = o->Height();
            CheckV(o->Left());
            CheckVV(l, t, o);
            CheckHH(t, l, o);
            CheckH(t);
            CheckH(o->Top());
            CheckV(o->Left() + w);
            CheckVV(l + w, t, o);
            CheckHH(t + h, l, o);
            CheckH(t + h);
        }
        return;
    case dmSize: {
        if (SelectedCount() == 0)
            return;
        TpgnComponent* o = FSelectedObjects->front();
        const double l = o->AbsLeft();
        const double t = o->AbsTop();
        const double w = o->Width();
        const double h = o->Height();
        // Handles that move the left edge: top-left, bottom-left and left-middle. The top edge:
        // top-left, top-right and top-middle. The right edge: bottom-right, top-right and
        // right-middle. The bottom edge: bottom-right, bottom-left and bottom-middle. Only the
        // first selected object is tested.
        if (FCT == ct1 || FCT == ct4 || FCT == ct6) {
            CheckV(o->Left());
            CheckVV(l, t, o);
        }
        if (FCT == ct1 || FCT == ct3 || FCT == ct7) {
            CheckH(t);
            CheckHH(t, l, o);
        }
        if (FCT == ct2 || FCT == ct3 || FCT == ct5) {
            CheckV(o->Left() + w);
            CheckVV(l + w, t, o);
        }
        if (FCT == ct2 || FCT == ct4 || FCT == ct8) {
            CheckH(t + h);
            CheckHH(t + h, l, o);
        }
        return;
    }
    default: return;
    }
}

// ---- painting ----

void TDesignerWorkspace::DrawObjects()
{
    // This runs during a paint, while FCanvas is set.
    TCanvas& canvas = *FCanvas;
    const auto line = [&](double X1, double Y1, double X2, double Y2, TAlphaColor Color) {
        canvas.SetStrokeColor(Color);
        canvas.SetStrokeThickness(1);
        canvas.SetStrokeDash(sdSolid);
        canvas.DrawLine(QPointF(X1, Y1), QPointF(X2, Y2));
    };
    auto* page = dynamic_cast<TpgnReportPage*>(FPage);
    if (page && page->Columns() > 1) {
        // Only the positions listed are drawn, however many columns the page claims.
        const int count = std::min(page->Columns(), page->ColumnPositions().Count());
        for (int i = 0; i < count; ++i) {
            const double mm = StoredValue(page->ColumnPositions().Strings(i));
            if (!std::isfinite(mm))
                continue;
            // Each readable column position is multiplied by pg01cm and the zoom. A position that
            // rounds to pixel 0 draws no line.
            const int x = RoundInt(mm * pg01cm * FScale);
            if (x != 0)
                line(x, 0, x, SurfaceHeight(), clColumn);
        }
    }
    if (FShowGuides && page) {
        for (int i = 0; i < page->HGuides().Count(); ++i) {
            const double g = StoredValue(page->HGuides().Strings(i));
            if (std::isfinite(g))
                line(0, RoundInt(g * FScale), SurfaceWidth(), RoundInt(g * FScale), clGuide);
        }
        for (int i = 0; i < page->VGuides().Count(); ++i) {
            const double g = StoredValue(page->VGuides().Strings(i));
            if (std::isfinite(g))
                line(RoundInt(g * FScale), 0, RoundInt(g * FScale), SurfaceHeight(), clGuide);
        }
    }
    // Drawing order decides what is on top: columns and guides first, then bands and objects, then
    // the chooser mark and the indicators.
    TpgnDesignerWorkspace::DrawObjects();
    if (TpgnMemoView* memo = ChooserMemo(); memo && FDesigner && FDesigner->DropFields()) {
        const int x0 = RoundInt((memo->Left() + memo->Width()) * FScale) - ChooserMark;
        const int y0 = RoundInt(memo->AbsTop() * FScale) + 2;
        // A small triangle inside the mark square. For a right edge at surface pixel 300, x0 is
        // 284 and the points are (288, y0+6), (291, y0+9) and (294, y0+6).
        const QPolygonF mark{QPointF(x0 + 4, y0 + 6), QPointF(x0 + 7, y0 + 9), QPointF(x0 + 10, y0 + 6)};
        canvas.SetFillColor(clBlack);
        canvas.FillPolygon(mark);
        canvas.SetStrokeColor(clBlack);
        canvas.SetStrokeThickness(1);
        canvas.DrawPolygon(mark);
    }
    // Indicators are drawn only while a button is held or an insertion is armed.
    if (FVirtualGuides.Count() > 0 && (FMouseDown || FMode1 == dmInsertObject || FMode1 == dmInsertLine))
        for (int i = 0; i < FVirtualGuides.Count(); ++i) {
            const TpgnGuideItem& g = FVirtualGuides.Guides(i);
            // The half-pixel offset puts each one-pixel stroke on pixel centres.
            line(RoundF(g.Left * FScale) + 0.5, RoundF(g.Top * FScale) + 0.5, RoundF(g.Right * FScale) + 0.5,
                 RoundF(g.Bottom * FScale) + 0.5, clGuide);
        }
    // Indicators live for one paint.
    FVirtualGuides.Clear();
    if (FGuidePreview) {
        // The position set by DragOver is already in snapped surface pixels.
        const double p = FGuidePreviewPos + 0.5;
        if (FGuidePreviewVertical)
            line(p, 0, p, SurfaceHeight(), clBlack);
        else
            line(0, p, SurfaceWidth(), p, clBlack);
    }
}

// ---- field chooser ----

void TDesignerWorkspace::OpenFieldChooser()
{
    TpgnMemoView* memo = ChooserMemo();
    if (!memo)
        return;
    // Only one chooser exists at a time; an open one is closed first.
    if (FPopupForm)
        FPopupForm->close();
    auto* form = new TpgnPopupForm(this);
    FPopupForm = form;
    // Hiding the form clears FPopupFormVisible, which lets hovering start again.
    form->OnHide = [this] { DoPopupHide(); };
    const int right = RoundInt((memo->Left() + memo->Width()) * FScale);
    int left = right - ChooserWidth;
    const int top = RoundInt(memo->AbsTop() * FScale) + 18;
    // The form's right edge lines up with the text's right edge, 18 pixels below its top, and is
    // clamped at the surface's left edge. For example, right 100 gives left -40, which becomes 0.
    if (left < 0)
        left = 0;
    // The inset moves the surface point to the widget point, and mapToGlobal turns that into the
    // screen position the popup is placed at.
    form->setGeometry(QRect(mapToGlobal(QPoint(left + pgnSurfaceInset, top + pgnSurfaceInset)),
                            QSize(ChooserWidth, ChooserHeight)));
    QListWidget* list = form->ListBox();
    if (TpgnDataBand* band = FieldBand(memo)) {
        rtl::StringList fields;
        band->DataSet()->GetFieldList(fields);
        for (int i = 0; i < fields.Count(); ++i) {
            list->addItem(fields.Strings(i));
            // The field the text already shows is preselected.
            if (fields.Strings(i) == memo->DataField())
                list->setCurrentRow(i);
        }
    }
    // Qt calls this slot directly, so errors go through Guarded.
    connect(list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { Guarded([&] { DoLBClick(Item); }); });
    form->show();
    FPopupFormVisible = true;
}

void TDesignerWorkspace::DoLBClick(QListWidgetItem* Item)
{
    TpgnMemoView* memo = ChooserMemo();
    if (memo && Item)
        if (TpgnDataBand* band = FieldBand(memo)) {
            // The data set is set from the band along with the field, so the text is bound to the
            // band's data.
            memo->SetDataSet(band->DataSet());
            memo->SetDataField(Item->text());
        }
    if (FPopupForm)
        FPopupForm->close();
    // Setting the flag first makes DoModify raise OnModify.
    FModifyFlag = true;
    DoModify();
}

void TDesignerWorkspace::DoPopupHide()
{
    FPopupFormVisible = false;
}

// ---- drags ----

bool TDesignerWorkspace::IsDataField(const QString& Text) const
{
    TpgnReport* report = FDesigner ? FDesigner->Rep() : nullptr;
    if (!report)
        return false;
    TpgnDataSet* ds = nullptr;
    QString field;
    report->GetDatasetAndField(StripBrackets(Text), ds, field);
    // True only when the report resolves the text, without its outer characters, to a data set and
    // a non-empty field.
    return ds && !field.isEmpty();
}

bool TDesignerWorkspace::DragOver(const QMimeData* Mime, const QPointF& P)
{
    // Only report pages take drops, and only while a designer is attached.
    if (!dynamic_cast<TpgnReportPage*>(FPage) || !FDesigner)
        return false;
    bool leftRuler = false;
    const QString text = pgnDataTreeText(Mime);
    // When CheckOp(drDontInsertObject) holds and the drag carries data-tree text, it is treated as
    // a field drag.
    if (FDesigner->CheckOp(drDontInsertObject) && !text.isEmpty())
        return FieldDragOver(text, P);
    // Otherwise only ruler drags are taken, and only while the designer shows guides.
    if (!pgnIsRulerMime(Mime, leftRuler) || !FDesigner->ShowGuides())
        return false;
    FMode = dmDrag;
    update();
    // The line the guide would take, snapped as the drop will snap it.
    QPointF at = P;
    if (FGridAlign) {
        // Snapped the same way DragDrop snaps. For example, GridX 10 at Scale 2 turns x 37 into
        // trunc(37 / 20) * 20 = 20 surface pixels, the 10 report pixels the drop stores.
        at.setX(RoundF(std::trunc(P.x() / (FGridX * FScale)) * FGridX * FScale));
        at.setY(RoundF(std::trunc(P.y() / (FGridY * FScale)) * FGridY * FScale));
    }
    FGuidePreview = true;
    FGuidePreviewVertical = leftRuler;
    FGuidePreviewPos = leftRuler ? at.x() : at.y();
    MouseMove(Qt::NoModifier, at.x(), at.y());
    return true;
}

bool TDesignerWorkspace::FieldDragOver(const QString& Text, const QPointF& P)
{
    FMode = dmDrag;
    const TFieldDropOptions options = OnFieldDropOptions ? OnFieldDropOptions() : TFieldDropOptions{};
    // The insertion is armed once per drag, on the first DragOver, and only when an object will be
    // created: the options ask for a field or a caption, or the text is no data field.
    if (!FInsertion.ComponentClass && (options.CreateField || options.CreateCaption || !IsDataField(Text))) {
        int w = 10;
        TpgnDataSet* ds = nullptr;
        QString field;
        try {
            FDesigner->Rep()->GetDatasetAndField(StripBrackets(Text), ds, field);
            if (ds && !field.isEmpty())
                w = ds->GetDisplayWidth(field);
        } catch (const rtl::Exception&) {
            w = 10;
        }
        w = std::min(w, 50);
        // The display width is capped at 50, allowed 8 report pixels per unit, and rounded to
        // whole grid steps. For example, w 12 with GridX 9.6 gives 96 / 9.6 = 10 steps, i.e. 96.
        const double frameWidth = RoundF(w * 8 / FGridX) * FGridX;
        SetInsertion(&TpgnMemoView::staticClassInfo(), frameWidth, FDesigner->GetDefaultObjectSize().Y, 0);
        // DragDrop disarms the insertion only while FMode is dmDrag.
        FMode = dmDrag;
    }
    MouseMove(Qt::NoModifier, P.x(), P.y());
    return true;
}

void TDesignerWorkspace::DragDrop(const QMimeData* Mime, const QPointF& P)
{
    if (!FDesigner)
        return;
    bool leftRuler = false;
    const QString text = pgnDataTreeText(Mime);
    // The preview ends on any drop.
    FGuidePreview = false;
    if (pgnIsRulerMime(Mime, leftRuler)) {
        if (rtl::StringList* list = leftRuler ? GetVGuides() : GetHGuides()) {
            double x = P.x() / FScale;
            double y = P.y() / FScale;
            if (FGridAlign) {
                x = std::trunc(x / FGridX) * FGridX;
                y = std::trunc(y / FGridY) * FGridY;
            }
            // The new guide is appended at the drop point along the ruler's axis.
            list->Add(rtl::FloatToStr(Round8(leftRuler ? x : y)));
        }
        // Leaving drag mode keeps the insertion-disarm step below from running.
        FMode = dmSelect;
    } else if (!text.isEmpty() && dynamic_cast<TpgnReportPage*>(FPage)) {
        FieldDrop(text);
    }
    // A modify is marked for every drop, including one that creates nothing.
    FModifyFlag = true;
    MouseUp(Qt::LeftButton, Qt::NoModifier, P.x(), P.y());
    if (FMode == dmDrag)
        SetInsertion(nullptr, 0, 0, 0);
    // The selection now holds what the drop created.
    SelectionChanged();
}

void TDesignerWorkspace::FieldDrop(const QString& Text)
{
    const TFieldDropOptions options = OnFieldDropOptions ? OnFieldDropOptions() : TFieldDropOptions{};
    const bool dataField = IsDataField(Text);
    if (!options.CreateField && !options.CreateCaption && dataField)
        return;
    TpgnReport* report = FDesigner->Rep();
    // The selection is replaced by the objects this drop creates.
    FSelectedObjects->clear();
    // Dot-matrix pages get their own text class.
    const bool dotMatrix = dynamic_cast<TpgnDMPPage*>(FPage) != nullptr;
    const auto newText = [&]() -> TpgnCustomMemoView* {
        if (dotMatrix)
            return new TpgnDMPMemoView(FPage);
        return new TpgnMemoView(FPage);
    };
    const auto place = [&](TpgnCustomMemoView* M) {
        M->SetBounds(Round8(FInsertion.Left), Round8(FInsertion.Top), Round8(FInsertion.Width),
                     Round8(FInsertion.Height));
        FDesigner->ApplyFormatSample(M);
        FObjects->push_back(M);
        FSelectedObjects->push_back(M);
    };
    TpgnComponent* last = nullptr;
    TpgnDataSet* ds = nullptr;
    QString field;
    const QString stripped = StripBrackets(Text);
    TpgnCustomMemoView* m = newText();
    const QString ident = ToIdent(Text);
    // The identifier is used as-is unless it is the fallback or is already taken in the report;
    // otherwise a numbered name is chosen.
    if (ident != QLatin1String("Memo") && !report->FindObject(ident))
        m->SetName(ident);
    else
        NameNumbered(m, ident, report);
    m->SetIsDesigning(true);
    // Plain text may leave the data set null and the field empty.
    report->GetDatasetAndField(stripped, ds, field);
    if (!dataField || options.CreateField) {
        m->SetDataSet(ds);
        m->SetDataField(field);
        if (!ds && field.isEmpty())
            m->SetText(QLatin1Char('[') + (Text.startsWith(QLatin1Char('<')) ? stripped : Text) + QLatin1Char(']'));
        place(m);
        // A caption created next goes one frame height above the field. For example, Top 200 and
        // Height 20 give a caption top of 180.
        FInsertion.Top -= FInsertion.Height;
        last = m;
    } else {
        // The field text was never added when only a caption is wanted.
        delete m;
    }
    if (dataField && options.CreateCaption) {
        TpgnCustomMemoView* c = newText();
        c->CreateUniqueName();
        c->SetIsDesigning(true);
        c->SetText(field);
        place(c);
        last = c;
    }
    // The hook receives the last object created, which is the caption when both are created.
    if (TpgnDesigner* comp = pgnDesignerComponent(); comp && comp->OnInsertObject && last)
        comp->OnInsertObject(last);
    SetInsertion(nullptr, 0, 0, 0);
}

// ---- Qt's drag events ----

void TDesignerWorkspace::dragEnterEvent(QDragEnterEvent* Event)
{
    Guarded([&] {
        if (DragOver(Event->mimeData(), Event->position())) {
            Event->setDropAction(Qt::CopyAction);
            Event->accept();
        }
    });
}

void TDesignerWorkspace::dragMoveEvent(QDragMoveEvent* Event)
{
    Guarded([&] {
        if (DragOver(Event->mimeData(), Event->position())) {
            Event->setDropAction(Qt::CopyAction);
            Event->accept();
        } else {
            // Rejecting the move keeps Qt from offering a drop at this point.
            Event->ignore();
        }
    });
}

void TDesignerWorkspace::dragLeaveEvent(QDragLeaveEvent* Event)
{
    (void)Event;
    Guarded([&] {
        FGuidePreview = false;
        // The preview and the armed drag end when the drag leaves the surface.
        MouseLeave();
        update();
    });
}

void TDesignerWorkspace::dropEvent(QDropEvent* Event)
{
    Guarded([&] {
        // The drop is accepted as a copy before DragDrop runs, even when it creates nothing.
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
        DragDrop(Event->mimeData(), Event->position());
    });
}
