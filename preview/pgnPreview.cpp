/*
 * Shows a report's prepared pages in a scrollable workspace, beside an optional outline tree or
 * thumbnail strip, and runs printing, export, loading, saving and page editing. TpgnPageList lays
 * the scaled page sizes out in rows and answers which page lies at a point. TpgnPreviewWorkspace
 * holds one such list; it scrolls the list, paints the visible pages and turns mouse and wheel
 * input into page changes. TpgnPreview owns two workspaces (the pages and the thumbnails at zoom
 * 0.1), keeps the current page number and zoom, and follows the report's progress callbacks while
 * a build runs. Commands check Busy first and bracket their work with Lock and Unlock; every
 * failure path calls Unlock before rethrowing.
 */
#include "preview/pgnPreview.h"

#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesOutput.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnFileIO.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnPreviewPageSettings.h"
#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "rtl/Rounding.h"

#include <QApplication>
#include <QRadioButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Page coordinates stay far inside the integer range whatever the zoom or the page count.
int Round(double Value)
{
    // Casting a non-finite double to int is undefined, so such values give 0. The ±2^30 clamp
    // leaves room for sums such as top plus height to stay within int.
    if (!std::isfinite(Value))
        return 0;
    const double r = rtl::roundHalfEven(Value);
    constexpr double Limit = 1 << 30;
    return static_cast<int>(std::clamp(r, -Limit, Limit));
}

// Page size used by GetPageBounds for an index that has no entry in the list.
constexpr int A4Width = 794;
constexpr int A4Height = 1123;
// Pixels between pages in a row, between rows, and above the first row.
constexpr int PageGap = 10;
// Room the layout leaves beside the pages: the vertical bar and the margins.
constexpr int LayoutMargin = 26;
// Angle delta of one wheel notch, and the pixels one notch scrolls when a workspace scrolls
// itself.
constexpr int WheelNotch = 120;
constexpr int WheelStep = 20;

// Uses the library exception's own message where there is one, otherwise what() read as UTF-8.
void ShowError(const std::exception& E)
{
    const auto* re = dynamic_cast<const rtl::Exception*>(&E);
    pgnErrorMsg(re ? re->message() : QString::fromUtf8(E.what()));
}

// Every exception becomes an error box, so none leaves a Qt event handler or signal.
template <class F> void RunGuarded(F&& Handler)
{
    try {
        Handler();
    } catch (const std::exception& E) {
        ShowError(E);
    } catch (...) {
        pgnErrorMsg(QStringLiteral("Unknown error"));
    }
}

int Sign(int Value)
{
    return (Value > 0) - (Value < 0);
}

// The hint's parts: the short one before the first "|", the long one after it; without "|" both
// are the whole text.
} // namespace

// ---------------------------------------------------------------------------------------------
// TpgnPageList

void TpgnPageList::Clear()
{
    // FLastSize and FLastZoom are left as they are; AddPage recomputes them whenever the list is
    // empty.
    FItems.clear();
    FMaxWidth = 0;
}

void TpgnPageList::AddPage(QPoint PageSize, double Zoom)
{
    // Pages come in runs of one size: the rounding is done once per run.
    if (FItems.empty() || PageSize != FLastSize || Zoom != FLastZoom) {
        FLastSize = PageSize;
        FLastZoom = Zoom;
        // Example: an 800 x 1123 page at zoom 0.5 gives 400 x 562, because 561.5 rounds half to
        // even, up to 562.
        FLastScaled = QSize(Round(PageSize.x() * Zoom), Round(PageSize.y() * Zoom));
    }
    TpgnPageItem item;
    item.Width = FLastScaled.width();
    item.Height = FLastScaled.height();
    FItems.push_back(item);
}

// Fills rows from left to right. A page joins the current row unless the row already holds one and
// the page would pass ClientWidth, so a page wider than the client still gets a row of its own.
// Each row is then centred and moved right by PageGap. Rows are stacked PageGap apart, starting
// PageGap from the top, so OffsetY never decreases along the list.
void TpgnPageList::CalcBounds(int ClientWidth)
{
    FMaxWidth = 0;
    int y = PageGap;
    size_t i = 0;
    while (i < FItems.size()) {
        const size_t rowStart = i;
        int x = 0;
        int rowHeight = 0;
        while (i < FItems.size()) {
            TpgnPageItem& item = FItems[i];
            if (x > 0 && x + item.Width > ClientWidth)
                break;
            item.OffsetX = x;
            item.OffsetY = y;
            // After the loop, x is the row's width plus one trailing PageGap.
            x += item.Width + PageGap;
            rowHeight = std::max(rowHeight, item.Height);
            ++i;
        }
        // FMaxWidth keeps that trailing gap.
        FMaxWidth = std::max(FMaxWidth, x);
        // The shift is half the free width plus PageGap. Example: ClientWidth 1000 and two
        // 300-wide pages give x = 620, so shift = (1000 - 620 + 10) / 2 + 10 = 205, and the pages
        // land at 205 and 515. A row wider than the client gets just PageGap.
        const int shift = std::max(0, (ClientWidth - x + PageGap) / 2) + PageGap;
        for (size_t k = rowStart; k < i; ++k)
            FItems[k].OffsetX += shift;
        y += rowHeight + PageGap;
    }
}

// An index outside the list gives the fallback page size at Scale, centred, or at left 10 when it
// is wider than the client. With RTL the place is mirrored within ClientWidth: width 300 at offset
// 205 in a 1000-wide client starts at 495.
QRect TpgnPageList::GetPageBounds(int Index, int ClientWidth, double Scale, bool RTL) const
{
    if (Index < 0 || Index >= Count()) {
        const double width = A4Width * Scale;
        const int left = width > ClientWidth ? 10 : Round((ClientWidth - width) / 2);
        return QRect(left, Round(10 * Scale), Round(width), Round(A4Height * Scale));
    }
    const TpgnPageItem& item = Items(Index);
    const int left = RTL ? ClientWidth - item.Width - item.OffsetX : item.OffsetX;
    return QRect(left, item.OffsetY, item.Width, item.Height);
}

// Binary search on OffsetY, which relies on the order CalcBounds leaves. With X == 0 it returns
// the last page whose top is at or above Y. Otherwise each top counts a fifth of its page's height
// lower, and the 20 pages on either side of that result are searched for one whose rectangle holds
// (X, Y); if none does, the search result stands. An empty list gives 0.
int TpgnPageList::FindPage(int Y, int X) const
{
    if (FItems.empty())
        return 0;
    // The last page whose top is at Y (plus the tolerance) or above.
    int lo = 0;
    int hi = Count() - 1;
    int result = 0;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const TpgnPageItem& item = Items(mid);
        // Example: a page 500 pixels high counts as starting 100 pixels above its top.
        const int tolerance = X == 0 ? 0 : Round(item.Height / 5.0);
        if (item.OffsetY <= Y + tolerance) {
            result = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (X != 0) {
        const int from = std::max(0, result - 20);
        const int to = std::min(Count() - 1, result + 20);
        for (int i = from; i <= to; ++i) {
            const TpgnPageItem& item = Items(i);
            if (QRect(item.OffsetX, item.OffsetY, item.Width, item.Height).contains(X, Y))
                return i;
        }
    }
    return result;
}

// Finds the first page of the row FindPage gives for Y. If the next row starts no more than
// PageGap below Y, that row's first page is returned instead. Example: rows at 10 and 600 and Y =
// 595: FindPage stays in the first row, but 595 >= 590, so the second row wins.
int TpgnPageList::PageAtLine(int Y) const
{
    if (FItems.empty())
        return 0;
    int first = FindPage(Y);
    const int top = Items(first).OffsetY;
    while (first > 0 && Items(first - 1).OffsetY == top)
        --first;
    int next = first;
    while (next < Count() && Items(next).OffsetY == top)
        ++next;
    if (next < Count() && Y >= Items(next).OffsetY - PageGap)
        return next;
    return first;
}

// The widest row, with its trailing gap, and the bottom of the last page in the list.
QPoint TpgnPageList::GetMaxBounds() const
{
    if (FItems.empty())
        return QPoint(0, 0);
    const TpgnPageItem& last = FItems.back();
    return QPoint(FMaxWidth, last.OffsetY + last.Height);
}

// ---------------------------------------------------------------------------------------------
// TpgnPreviewWorkspace

TpgnPreviewWorkspace::TpgnPreviewWorkspace(TpgnPreview* APreview, QWidget* AOwner)
    : TpgnScrollWin(AOwner), FPreview(APreview)
{
    // Hover events are needed for the cursor and ObjectOver while no button is down.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

TpgnCustomPreviewPages* TpgnPreviewWorkspace::PreviewPages() const
{
    // Under a preview, the store is asked of the preview each time, which also checks that the
    // report still lives; FPreviewPages is used only without a preview.
    return FPreview ? FPreview->LivePages() : FPreviewPages;
}

void TpgnPreviewWorkspace::SetPageNo(int Value)
{
    // Only records the page for the active frame; SetToPageNo is what scrolls.
    FPageNo = Value;
}

void TpgnPreviewWorkspace::SetBackColor(TAlphaColor Value)
{
    FBackColor = Value;
    viewport()->update();
}

void TpgnPreviewWorkspace::SetFrameColor(TAlphaColor Value)
{
    FFrameColor = Value;
    viewport()->update();
}

void TpgnPreviewWorkspace::SetActiveFrameColor(TAlphaColor Value)
{
    FActiveFrameColor = Value;
    viewport()->update();
}

void TpgnPreviewWorkspace::SetDefaultCursor(Qt::CursorShape Value)
{
    FDefaultCursor = Value;
    viewport()->setCursor(Value);
}

void TpgnPreviewWorkspace::SetRTLLanguage(bool Value)
{
    FRTLLanguage = Value;
    viewport()->update();
}

int TpgnPreviewWorkspace::LayoutWidth() const
{
    // Layout and every bounds lookup use the same width, so the places they compute agree.
    // Example: a workspace 820 pixels wide lays pages out in 794.
    return width() - LayoutMargin;
}

// Rebuilds the whole list from the store at the current zoom, then lays it out.
void TpgnPreviewWorkspace::UpdatePageList(int ClientWidth)
{
    FPageList.Clear();
    if (TpgnCustomPreviewPages* pages = PreviewPages()) {
        FPageList.Reserve(pages->GetCount());
        pages->VisitPageSizes([&](QPoint Size) { FPageList.AddPage(Size, FZoom); });
    }
    FPageList.CalcBounds(ClientWidth);
}

// Appends one page while a build runs and lays the whole list out again; an index the store does
// not have is ignored.
void TpgnPreviewWorkspace::AddPage(int Index, int ClientWidth)
{
    TpgnCustomPreviewPages* pages = PreviewPages();
    if (!pages || Index < 0 || Index >= pages->GetCount())
        return;
    FPageList.AddPage(pages->GetPageSize(Index), FZoom);
    FPageList.CalcBounds(ClientWidth);
}

void TpgnPreviewWorkspace::CalcPageBounds(int ClientWidth)
{
    FPageList.CalcBounds(ClientWidth);
}

void TpgnPreviewWorkspace::SetScrollRanges()
{
    const QPoint bounds = FPageList.GetMaxBounds();
    // One more PageGap beyond the widest row and the last page, so a gap shows past them when
    // scrolled to the end.
    SetHorzRange(bounds.x() + PageGap);
    SetVertRange(bounds.y() + PageGap);
}

// Re-sets each position within the current ranges, then copies the positions into FOffset, which
// painting and hit testing read, whether or not a change signal ran.
void TpgnPreviewWorkspace::ReapplyPositions()
{
    SetHorzPosition(HorzPosition());
    SetVertPosition(VertPosition());
    FOffset = QPoint(HorzPosition(), VertPosition());
}

// Returns the view's top-left as a point on page Index in unzoomed units, measured from the page's
// left edge and from PageGap above its top. Example: zoom 2, page top 1000 and VertPosition 1190
// give y = (1190 - 1000 + 10) / 2 = 100.
QPointF TpgnPreviewWorkspace::ReadingPoint(int Index) const
{
    const QRect page = FPageList.GetPageBounds(Index, LayoutWidth(), FZoom, FRTLLanguage);
    // A view the range stops short of the page starts on the page before: the page's top is
    // kept then, not the place above it.
    const double top = std::max(0, VertPosition() - page.top() + PageGap) / FZoom;
    return QPointF((HorzPosition() - page.left()) / FZoom, top);
}

// The inverse of ReadingPoint at the current zoom, so a point taken before a zoom change comes
// back to the same place on the page after it.
void TpgnPreviewWorkspace::ShowReadingPoint(int Index, QPointF Point)
{
    const QRect page = FPageList.GetPageBounds(Index, LayoutWidth(), FZoom, FRTLLanguage);
    SetHorzPosition(page.left() + static_cast<int>(std::lround(Point.x() * FZoom)));
    SetVertPosition(page.top() - PageGap + static_cast<int>(std::lround(Point.y() * FZoom)));
    FOffset = QPoint(HorzPosition(), VertPosition());
}

void TpgnPreviewWorkspace::ClearPages()
{
    FPageList.Clear();
    // Zero ranges make the bars clamp both positions to 0.
    SetHorzRange(0);
    SetVertRange(0);
    FOffset = QPoint(HorzPosition(), VertPosition());
    viewport()->update();
}

// Scrolls so that the page's top sits PageGap below the view's top. FSettingPage keeps
// OnVScrollChange from picking another page from the new position. While FDisableUpdate is set,
// the page change came from this workspace's own scrolling or click, so this workspace is not
// moved, while the other one still follows.
void TpgnPreviewWorkspace::SetToPageNo(int PageNo)
{
    if (FDisableUpdate)
        return;
    FPageNo = PageNo;
    const QRect bounds = FPageList.GetPageBounds(PageNo - 1, LayoutWidth(), FZoom, FRTLLanguage);
    FSettingPage = true;
    SetVertPosition(bounds.top() - PageGap);
    FSettingPage = false;
    FOffset.setY(VertPosition());
    viewport()->update();
}

// The page's place in viewport coordinates.
QRect TpgnPreviewWorkspace::PageRect(int Index) const
{
    QRect r = FPageList.GetPageBounds(Index, LayoutWidth(), FZoom, FRTLLanguage);
    r.translate(-FOffset.x(), -FOffset.y());
    return r;
}

// Hit test in viewport coordinates: the page index, or -1 when no page holds the point.
int TpgnPreviewWorkspace::PageAt(QPoint Point) const
{
    if (FPageList.Count() == 0)
        return -1;
    int x = Point.x() + FOffset.x();
    const int y = Point.y() + FOffset.y();
    // The list keeps left-to-right places; a mirrored page is found at the mirrored point.
    if (FRTLLanguage)
        x = LayoutWidth() - x;
    // FindPage treats an X of 0 as no X at all, so 0 goes in as 1 to keep the containment search.
    const int index = FPageList.FindPage(y, x == 0 ? 1 : x);
    return PageRect(index).contains(Point) ? index : -1;
}

void TpgnPreviewWorkspace::OnHScrollChange()
{
    // FOffset follows the bar, because painting reads FOffset and not the bar.
    FOffset.setX(HorzPosition());
    viewport()->update();
}

void TpgnPreviewWorkspace::OnVScrollChange()
{
    FOffset.setY(VertPosition());
    // Thumbnail scrolling never changes the current page, and neither does scrolling done by
    // SetToPageNo or UpdatePages.
    if (!FIsThumbnail && !FSettingPage && FPreview && FPageList.Count() > 0) {
        // The page at the line a page is scrolled to when shown becomes current.
        FDisableUpdate = true;
        RunGuarded([&] { FPreview->SetPageNo(FPageList.PageAtLine(FOffset.y() + PageGap) + 1); });
        FDisableUpdate = false;
    }
    viewport()->update();
}

void TpgnPreviewWorkspace::DoContentPaint(TCanvas& Canvas, const QRectF& ARect)
{
    TpgnCustomPreviewPages* pages = PreviewPages();
    // Painting stops while locked or when nothing is laid out. count covers only the indices that
    // both the list and the store have.
    if (FLocked || !pages || FPageList.Count() == 0)
        return;
    const int count = std::min(FPageList.Count(), pages->GetCount());
    if (count == 0)
        return;
    Canvas.SetFillColor(FBackColor);
    Canvas.FillRect(ARect, 0, 0, 1);

    // The page at the top of the view; only the 40 pages on either side of it are considered, and
    // of those only the ones that reach into the view are drawn.
    const int first = FPageList.FindPage(FOffset.y());

    // The current page's frame, one pixel outside the page.
    if (FPageNo >= 1 && FPageNo <= count) {
        const QRectF r = PageRect(FPageNo - 1);
        Canvas.SetStrokeColor(FActiveFrameColor);
        Canvas.SetStrokeThickness(2);
        Canvas.SetStrokeDash(sdSolid);
        Canvas.DrawPolygon(QPolygonF({QPointF(r.left() - 1, r.top() - 1), QPointF(r.right() + 2, r.top() - 1),
                                      QPointF(r.right() + 2, r.bottom() + 2), QPointF(r.left() - 1, r.bottom() + 2),
                                      QPointF(r.left() - 1, r.top() - 1)}),
                           1);
    }

    const double height = ARect.height();
    for (int i = std::max(0, first - 40); i <= std::min(count - 1, first + 40); ++i) {
        const QRect r = PageRect(i);
        if (r.top() + r.height() < 0 || r.top() > height)
            continue;
        // Paper with its frame: the frame runs on the pixels just outside the paper, the bottom
        // one row higher.
        Canvas.SetFillColor(0xFFFFFFFF);
        Canvas.FillRect(QRectF(r.left(), r.top(), r.width(), r.height() - 1), 0, 0, 1);
        Canvas.SetStrokeColor(FFrameColor);
        Canvas.SetStrokeThickness(1);
        Canvas.SetStrokeDash(sdSolid);
        Canvas.DrawRect(QRectF(r.left() - 0.5, r.top() - 0.5, r.width() + 1, r.height()), 0, 0, 1);
        // The store draws page i at the workspace zoom, with the page's top-left as origin.
        pages->DrawPage(i, Canvas, FZoom, FZoom, r.left(), r.top());
        if (const QString error = pages->PageError(i); FPreview && !error.isEmpty())
            FPreview->ReportUnreadablePage(i, error);
        // Thumbnails carry their number in a white box, 7 pixels per character and at least 9: "
        // 12 " has four characters and gets 28 pixels.
        if (FIsThumbnail) {
            const QString text = QStringLiteral(" %1 ").arg(i + 1);
            TCanvasFont font;
            font.Family = QStringLiteral("Arial");
            font.Size = 8;
            Canvas.SetFont(font);
            const QRectF box(r.left(), r.top(), std::max(9.0, 7.0 * text.size()), 12);
            Canvas.SetFillColor(0xFFFFFFFF);
            Canvas.FillRect(box, 0, 0, 1);
            Canvas.SetFillColor(0xFF000000);
            Canvas.FillText(box, text, false, 1, TTextAlign::Leading, TTextAlign::Leading);
        }
    }
}

void TpgnPreviewWorkspace::mousePressEvent(QMouseEvent* Event)
{
    // Mouse handlers run guarded, so an exception from a page object or a callback ends in an
    // error box.
    RunGuarded([&] { DoMouseDown(Event); });
}

void TpgnPreviewWorkspace::mouseMoveEvent(QMouseEvent* Event)
{
    RunGuarded([&] { DoMouseMove(Event); });
}

void TpgnPreviewWorkspace::mouseReleaseEvent(QMouseEvent* Event)
{
    RunGuarded([&] { DoMouseUp(Event); });
}

void TpgnPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent* Event)
{
    RunGuarded([&] {
        // The release that follows reads and clears this flag, and passes it on as a double click.
        FDoubleClicked = true;
        if (!FIsThumbnail && FPreview && FPreview->FOnDblClick)
            FPreview->FOnDblClick(FPreview);
        // The press of the second click starts dragging as a press does.
        DoMouseDown(Event);
    });
}

// Both the workspace's handler and the preview's see every press. Only a left press on an unlocked
// workspace with pages starts a drag.
void TpgnPreviewWorkspace::DoMouseDown(QMouseEvent* Event)
{
    if (FOnMouseDown)
        FOnMouseDown(this, Event);
    if (!FIsThumbnail && FPreview && FPreview->FOnMouseDown)
        FPreview->FOnMouseDown(this, Event);
    if (Event->button() != Qt::LeftButton || FLocked || FPageList.Count() == 0)
        return;
    FDown = true;
    FLastPoint = Event->position().toPoint();
}

namespace {

// Packs modifiers and buttons into the bit set ObjectOver takes: 1 Shift, 2 Alt, 4 Control, 8
// left, 16 right, 32 middle and 64 double click. Example: Ctrl held with the left button down
// gives 12.
uint32_t ShiftState(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons, bool Double)
{
    uint32_t shift = 0;
    if (Modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (Modifiers & Qt::AltModifier)
        shift |= 2;
    if (Modifiers & Qt::ControlModifier)
        shift |= 4;
    if (Buttons & Qt::LeftButton)
        shift |= 8;
    if (Buttons & Qt::RightButton)
        shift |= 16;
    if (Buttons & Qt::MiddleButton)
        shift |= 32;
    if (Double)
        shift |= 64;
    return shift;
}

// Only crHandPoint gets a shape of its own; every other value gives the workspace's default
// cursor.
Qt::CursorShape CursorShape(int Cursor, Qt::CursorShape Default)
{
    switch (Cursor) {
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crDefault:
        return Default;
    default:
        return Default;
    }
}

} // namespace

void TpgnPreviewWorkspace::DoMouseMove(QMouseEvent* Event)
{
    const QPoint point = Event->position().toPoint();
    if (FDown) {
        // The hand tool: the pages follow the mouse.
        const QPoint delta = point - FLastPoint;
        FLastPoint = point;
        SetHorzPosition(HorzPosition() - delta.x());
        SetVertPosition(VertPosition() - delta.y());
        return;
    }
    if (FIsThumbnail || FLocked || !FPreview)
        return;
    TpgnCustomPreviewPages* pages = PreviewPages();
    const int index = PageAt(point);
    int cursor = crDefault;
    // std::exchange clears FOverPage as it reads it, so leaving a page clears both progress
    // messages and hides the hint only once.
    if (index < 0 && std::exchange(FOverPage, false)) {
        if (TpgnReport* report = FPreview->ReportRoot()) {
            report->SetProgressMessage(QString(), false);
            report->SetProgressMessage(QString(), true);
        }
        FPreview->HideHint();
    }
    if (pages && index >= 0) {
        FOverPage = true;
        const QRect r = PageRect(index);
        // A hover (last argument false, no button) lets the page object under the mouse set
        // cursor, which picks the viewport's cursor.
        pages->ObjectOver(index, point.x(), point.y(), Qt::NoButton,
                          ShiftState(Event->modifiers(), Event->buttons(), false), FZoom, r.left(), r.top(), false,
                          cursor, false);
    }
    viewport()->setCursor(CursorShape(cursor, FDefaultCursor));
}

// The flags are reset and the click callbacks run before any check, so they run even when locked
// or empty. A thumbnail click makes the page current and scrolls the main view to it. On the main
// view, a right click only changes the page; other buttons go on to the page object as a click.
void TpgnPreviewWorkspace::DoMouseUp(QMouseEvent* Event)
{
    const QPoint point = Event->position().toPoint();
    const bool wasDouble = FDoubleClicked;
    FDoubleClicked = false;
    FDown = false;
    if (!FIsThumbnail && FPreview && FPreview->FOnClick)
        FPreview->FOnClick(FPreview);
    if (FOnMouseUp)
        FOnMouseUp(this, Event);
    if (FLocked || !FPreview || FPageList.Count() == 0)
        return;
    const int index = PageAt(point);
    if (index < 0)
        return;
    if (FIsThumbnail) {
        FPreview->SetPageNo(index + 1);
        return;
    }
    // The page clicked becomes current without scrolling it into view.
    FDisableUpdate = true;
    FPreview->SetPageNo(index + 1);
    FDisableUpdate = false;
    if (Event->button() == Qt::RightButton)
        return;
    TpgnCustomPreviewPages* pages = PreviewPages();
    if (!pages)
        return;
    int cursor = crDefault;
    const QRect r = PageRect(index);
    // Here the released button stands in for the buttons held, and the double flag comes from the
    // press before.
    pages->ObjectOver(index, point.x(), point.y(), Event->button(),
                      ShiftState(Event->modifiers(), Event->button(), wasDouble), FZoom, r.left(), r.top(), true,
                      cursor, wasDouble);
    viewport()->setCursor(CursorShape(cursor, FDefaultCursor));
}

void TpgnPreviewWorkspace::wheelEvent(QWheelEvent* Event)
{
    Event->accept();
    RunGuarded([&] {
        // One notch (120) is one step; smaller deltas add up.
        FWheelRest += Event->angleDelta();
        const bool zoom = Event->modifiers() & Qt::ControlModifier;
        // Example: a delta of 200 makes one step and keeps 80; a further 60 makes 140, another
        // step, and keeps 20. Thumbnails, or a workspace with no preview, scroll themselves by
        // WheelStep; the main pages go through the preview, which zooms instead when Ctrl is held.
        auto steps = [&](int& Rest, bool Horz) {
            while (std::abs(Rest) >= WheelNotch) {
                const int sign = Sign(Rest);
                Rest -= sign * WheelNotch;
                if (FIsThumbnail || !FPreview) {
                    if (Horz)
                        SetHorzPosition(HorzPosition() - sign * WheelStep);
                    else
                        SetVertPosition(VertPosition() - sign * WheelStep);
                } else {
                    FPreview->MouseWheelScroll(sign, Horz, zoom);
                }
            }
        };
        int x = FWheelRest.x();
        int y = FWheelRest.y();
        // Vertical steps run before horizontal ones.
        steps(y, false);
        steps(x, true);
        FWheelRest = QPoint(x, y);
    });
}

// ---------------------------------------------------------------------------------------------
// TpgnPreview

TpgnPreview::TpgnPreview(QWidget* AOwner) : TpgnCustomPreview(AOwner)
{
    resize(100, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FSplitter = new TpgnSplitter(Qt::Horizontal, this);
    FSplitter->setHandleWidth(4);
    FSplitter->setChildrenCollapsible(false);
    layout->addWidget(FSplitter);

    FLeftPane = new QWidget(FSplitter);
    auto* leftLayout = new QVBoxLayout(FLeftPane);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    // The outline tree is made when it is first shown or asked for: a tree, even hidden, loads the
    // widget font for its header, which held up the first page.
    FOutlinePopup = new QMenu(this);
    // The first use of either action builds the tree through Outline(); each one then gives the
    // focus back to the pages.
    FOutlinePopup->addAction(pgnGet(601), this, [this] {
        Outline()->collapseAll();
        FWorkspace->setFocus();
    });
    FOutlinePopup->addAction(pgnGet(600), this, [this] {
        Outline()->expandAll();
        FWorkspace->setFocus();
    });

    // Thumbnails share the left pane with the outline tree, which is inserted above them later, at
    // a fixed zoom of 0.1.
    FThumbnail = new TpgnPreviewWorkspace(this, FLeftPane);
    FThumbnail->SetIsThumbnail(true);
    FThumbnail->SetZoom(0.1);
    FThumbnail->hide();
    leftLayout->addWidget(FThumbnail);

    FWorkspace = new TpgnPreviewWorkspace(this, FSplitter);
    // The pages take the keys: focusing the preview focuses them, and what they leave (Ctrl+P,
    // Ctrl+S, Ctrl+O) comes up to the preview.
    setFocusProxy(FWorkspace);
    FSplitter->addWidget(FLeftPane);
    FSplitter->addWidget(FWorkspace);
    // Whatever the splitter gains or loses goes to the pages, not to the left pane.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    // The left pane stays hidden until the outline or the thumbnails are shown (see PanesChanged).
    FLeftPane->hide();
    FSplitter->SetOnMove([this](QObject*) { Guarded([&] { OnMoveSplitter(); }); });

    // A fixed 260 x 75 panel, placed by ShowMessage and moved by resizeEvent.
    FMessagePanel = new QFrame(this);
    FMessagePanel->setFrameShape(QFrame::Panel);
    FMessagePanel->setAutoFillBackground(true);
    FMessagePanel->resize(260, 75);
    FMessageLabel = new QLabel(FMessagePanel);
    FMessageLabel->setGeometry(4, 20, 255, 20);
    FMessageLabel->setAlignment(Qt::AlignCenter);
    FCancelButton = new QPushButton(pgnResources().Get(QStringLiteral("clCancel")), FMessagePanel);
    FCancelButton->setGeometry(92, 44, 75, 25);
    connect(FCancelButton, &QPushButton::clicked, this, [this] { Guarded([&] { Cancel(); }); });
    FMessagePanel->hide();

    FHintPanel = new QFrame(this);
    FHintPanel->setFrameShape(QFrame::Box);
    FHintPanel->setAutoFillBackground(true);
    FHintLabel = new QLabel(FHintPanel);
    FHintLabel->setWordWrap(true);
    FHintPanel->hide();

    setFocusPolicy(Qt::StrongFocus);
}

TpgnPreview::~TpgnPreview()
{
    // Keeps the report from holding a pointer to a preview that is gone.
    DetachReport();
}

template <class F> void TpgnPreview::Guarded(F&& Handler)
{
    RunGuarded(std::forward<F>(Handler));
}

void TpgnPreview::DetachReport()
{
    // Clears the report's link only while it points at this preview, so a report moved to another
    // preview keeps its link.
    TpgnReport* report = ReportRoot();
    if (report && report->Preview() == this)
        report->SetPreview(nullptr);
    FReport = nullptr;
    FPreviewPages = nullptr;
}

// The handle is looked up again only when FReport changes. A zero handle, for an object that is
// not a handle target, skips the liveness check. When the handle has died, report and store are
// both forgotten, which is why LivePages calls this first.
TpgnReport* TpgnPreview::ReportRoot() const
{
    if (FReport != FKnownReport) {
        FKnownReport = FReport;
        FReportHandle = FReport ? rtl::ObjectHandles::handleOf(dynamic_cast<rtl::HandleTarget*>(FReport)) : 0;
    }
    if (!FReport)
        return nullptr;
    if (FReportHandle && !rtl::ObjectHandles::isLive(FReportHandle)) {
        // The report was freed before the preview: forget it and its store.
        auto* self = const_cast<TpgnPreview*>(this);
        self->FReport = nullptr;
        self->FPreviewPages = nullptr;
        FKnownReport = nullptr;
        FReportHandle = 0;
        return nullptr;
    }
    return dynamic_cast<TpgnReport*>(FReport);
}

TpgnCustomPreviewPages* TpgnPreview::LivePages() const
{
    // Called for its effect: it drops FPreviewPages once the report has been freed.
    if (FReport)
        ReportRoot();
    return FPreviewPages;
}

bool TpgnPreview::Busy() const
{
    // Busy while building, locked or printing/exporting, and also while the store's engine runs
    // outside these flags.
    if (FRunning || FLocked || FOutputRunning)
        return true;
    const TpgnCustomPreviewPages* pages = LivePages();
    return pages && pages->Engine() && pages->Engine()->Running();
}

// ---- the contract ----

void TpgnPreview::Init()
{
    // Both workspaces get the live store. The report's options then set the panes, zoom mode and
    // zoom (clamped to 0.25..5), and the first page is shown once the pages are laid out.
    TpgnReport* report = ReportRoot();
    FWorkspace->SetPreviewPages(LivePages());
    FThumbnail->SetPreviewPages(LivePages());
    if (report) {
        const TpgnPreviewOptions& options = *report->PreviewOptions();
        SetOutlineWidth(options.OutlineWidth());
        SetOutlineVisible(options.OutlineVisible());
        SetThumbnailVisible(options.ThumbnailVisible());
        FZoomMode = options.ZoomMode();
        FZoom = std::clamp(options.Zoom(), 0.25, 5.0);
    }
    UpdatePages();
    UpdateOutline();
    First();
}

void TpgnPreview::ShowHint(const QRectF& aRect, const QString& Text)
{
    // aRect is in viewport coordinates and is mapped into the preview, which the hint panel is a
    // child of.
    const QRect r = QRect(FWorkspace->viewport()->mapTo(this, aRect.topLeft().toPoint()), aRect.size().toSize());
    FHintLabel->setText(Text);
    const QRect text =
        FHintLabel->fontMetrics().boundingRect(QRect(0, 0, 200, 1000), Qt::TextWordWrap, Text);
    constexpr int CalloutLength = 11;
    const int w = text.width() + 6;
    // Text wraps at 200 pixels, and the label sits CalloutLength + 5 down the panel. Example: text
    // 120 x 30 gives a panel 126 x 51, centred below aRect.
    const int h = text.height() + CalloutLength + 10;
    FHintLabel->setGeometry(3, CalloutLength + 5, text.width() + 1, text.height());
    FHintPanel->setGeometry(r.left() + r.width() / 2 - w / 2, r.top() + r.height(), w, h);
    FHintPanel->show();
    FHintPanel->raise();
}

void TpgnPreview::HideHint()
{
    FHintPanel->hide();
}

// Locked workspaces neither paint pages nor take clicks, and Busy refuses commands.
void TpgnPreview::Lock()
{
    FLocked = true;
    FWorkspace->SetLocked(true);
    FThumbnail->SetLocked(true);
}

void TpgnPreview::Unlock()
{
    // The layout was skipped while locked, so Unlock lays the pages out again.
    HideMessage();
    FLocked = false;
    FWorkspace->SetLocked(false);
    FThumbnail->SetLocked(false);
    UpdatePages();
    RepaintPanes();
}

namespace {

// A report whose pages were loaded from a file has no report pages to build them again from.
bool HasReportPages(TpgnReport* Report)
{
    if (!Report)
        return false;
    for (int i = 0; i < Report->PagesCount(); ++i)
        if (dynamic_cast<TpgnReportPage*>(Report->Pages(i)))
            return true;
    return false;
}

} // namespace

// Rebuilds the report while keeping the view: the position and page number are saved first, and
// FRefreshing makes the progress callbacks neither clear the pages nor add them one by one. If the
// old page number is now past the end, the view goes to page 1.
void TpgnPreview::RefreshReport()
{
    TpgnReport* report = ReportRoot();
    if (Busy() || !HasReportPages(report))
        return;
    const QPoint offset(FWorkspace->HorzPosition(), FWorkspace->VertPosition());
    const int pageNo = FPageNo;
    Lock();
    FRefreshing = true;
    bool lost = false;
    try {
        report->PrepareReport(true);
        lost = pageNo > PageCount();
        FPageNo = lost ? 1 : pageNo;
        FWorkspace->SetPageNo(FPageNo);
        FThumbnail->SetPageNo(FPageNo);
        UpdateOutline();
    } catch (...) {
        FRefreshing = false;
        Unlock();
        throw;
    }
    Unlock();
    FRefreshing = false;
    if (lost) {
        First();
    } else {
        FWorkspace->SetHorzPosition(offset.x());
        // Restoring the old position must not make another page current.
        FWorkspace->FSettingPage = true;
        FWorkspace->SetVertPosition(offset.y());
        FWorkspace->FSettingPage = false;
        FWorkspace->ReapplyPositions();
        UpdatePageNumbers();
    }
    RepaintPanes();
}

void TpgnPreview::InternalOnProgressStart(rtl::Persistent*, TpgnProgressType, int)
{
    // During a refresh the old pages stay until the rebuild ends.
    if (FRefreshing)
        return;
    ClearPages();
    if (TpgnReport* report = ReportRoot())
        report->DrillState().Clear();
    FRunning = true;
    if (FWindow)
        FWindow->UpdateControls();
}

// During the final pass, values 1 to 49 each add page Progress - 1 to the layout, so the first
// pages show while the build runs; later pages wait for the full layout in InternalOnProgressStop.
// Values 0 and 1 reset the current page to 1.
void TpgnPreview::InternalOnProgress(rtl::Persistent*, TpgnProgressType, int Progress)
{
    TpgnCustomPreviewPages* pages = LivePages();
    const bool finalPass = !pages || !pages->Engine() || pages->Engine()->FinalPass();
    if (FRefreshing) {
        UpdatePageNumbers();
    } else {
        if (finalPass && Progress < 50 && Progress >= 1) {
            FWorkspace->AddPage(Progress - 1, FWorkspace->LayoutWidth());
            FWorkspace->SetScrollRanges();
        }
        if (Progress == 0 || Progress == 1) {
            FPageNo = 1;
            FWorkspace->SetPageNo(1);
            FThumbnail->SetPageNo(1);
            if (finalPass)
                UpdatePages();
            if (Progress == 0 && FWindow)
                FWindow->SetCancelButtonText(pgnResources().Get(QStringLiteral("clCancel")));
            UpdatePageNumbers();
        } else {
            UpdatePageNumbers();
            if (finalPass)
                FWorkspace->SetScrollRanges();
        }
    }
    // Lets the view repaint and input, such as a click on the cancel button, be handled during the
    // build.
    QCoreApplication::processEvents();
}

// A refresh does its own layout in RefreshReport. Here the full list, ranges and outline are built
// once the build ends.
void TpgnPreview::InternalOnProgressStop(rtl::Persistent*, TpgnProgressType, int)
{
    if (FRefreshing)
        return;
    FRunning = false;
    UpdatePageNumbers();
    FWorkspace->SetScrollRanges();
    UpdatePages();
    UpdateOutline();
    if (FWindow) {
        FWindow->SetCancelButtonText(pgnResources().Get(QStringLiteral("clClose")));
        FWindow->SetMessageText(QString(), false);
        FWindow->UpdateControls();
    }
}

// ---- navigation ----

void TpgnPreview::First()
{
    SetPageNo(1);
}

void TpgnPreview::Prior()
{
    SetPageNo(FPageNo - 1);
}

void TpgnPreview::Next()
{
    SetPageNo(FPageNo + 1);
}

void TpgnPreview::Last()
{
    SetPageNo(PageCount());
}

// An empty store is ignored; other values are clamped. With 12 pages, 15 gives 12 and 0 gives 1.
// Both workspaces are scrolled to the page, unless FDisableUpdate says the move started in that
// workspace.
void TpgnPreview::SetPageNo(int Value)
{
    const int count = PageCount();
    if (count == 0)
        return;
    FPageNo = std::clamp(Value, 1, count);
    FWorkspace->SetPageNo(FPageNo);
    FThumbnail->SetPageNo(FPageNo);
    FWorkspace->SetToPageNo(FPageNo);
    FThumbnail->SetToPageNo(FPageNo);
    RepaintPanes();
    if (FOnPageChanged)
        FOnPageChanged(this, FPageNo);
}

int TpgnPreview::PageCount() const
{
    TpgnCustomPreviewPages* pages = LivePages();
    return pages ? pages->GetCount() : 0;
}

namespace {

// The page's top margin converted through pg01cm; 0 without a page.
double TopMarginPixels(TpgnCustomPreviewPages* Pages, int Index)
{
    TpgnReportPage* page = Pages ? Pages->GetPage(Index) : nullptr;
    return page ? page->TopMargin() * pg01cm : 0;
}

} // namespace

// Top counts from the page's top margin in unzoomed pixels, and 0 means the page's very top with
// no margin. Example: zoom 2, margin 38 and Top 100 scroll to the page top - PageGap + 276.
void TpgnPreview::SetPosition(int PageN, int Top)
{
    const int count = PageCount();
    if (count == 0)
        return;
    PageN = std::clamp(PageN, 1, count);
    const QRect bounds =
        FWorkspace->PageList().GetPageBounds(PageN - 1, FWorkspace->LayoutWidth(), FZoom, FWorkspace->RTLLanguage());
    const int pos = Top == 0 ? 0 : Round((TopMarginPixels(LivePages(), PageN - 1) + Top) * FZoom);
    FWorkspace->FSettingPage = true;
    FWorkspace->SetVertPosition(bounds.top() - PageGap + pos);
    FWorkspace->FSettingPage = false;
    FWorkspace->ReapplyPositions();
    // The page becomes current even where the scroll range stops short of it.
    FWorkspace->FDisableUpdate = true;
    SetPageNo(PageN);
    FWorkspace->FDisableUpdate = false;
}

// The inverse of SetPosition for the current page: the view's top as a distance below the top
// margin in unzoomed pixels.
int TpgnPreview::GetTopPosition() const
{
    const int count = PageCount();
    if (count == 0 || FZoom <= 0)
        return 0;
    const QRect bounds = FWorkspace->PageList().GetPageBounds(FPageNo - 1, FWorkspace->LayoutWidth(), FZoom,
                                                              FWorkspace->RTLLanguage());
    return Round((FWorkspace->VertPosition() - bounds.top() + PageGap) / FZoom -
                 TopMarginPixels(LivePages(), FPageNo - 1));
}

// ---- view ----

void TpgnPreview::SetZoom(double Value)
{
    // Non-finite input is ignored. zmDefault makes UpdatePages keep this zoom instead of fitting
    // the page.
    if (!std::isfinite(Value))
        return;
    FZoom = std::clamp(Value, 0.25, 5.0);
    FZoomMode = zmDefault;
    UpdatePages();
}

void TpgnPreview::SetZoomMode(TpgnZoomMode Value)
{
    FZoomMode = Value;
    UpdatePages();
}

bool TpgnPreview::OutlineVisible() const
{
    // False before the tree has been made.
    return FOutline && !FOutline->isHidden();
}

// The outline and the thumbnails take turns: showing one hides the other. Asking for the tree
// through Outline() makes and fills it.
void TpgnPreview::SetOutlineVisible(bool Value)
{
    const bool changed = Value != OutlineVisible();
    if (Value) {
        Outline()->show();
        FThumbnail->hide();
    } else if (FOutline) {
        FOutline->hide();
    }
    PanesChanged();
    if (changed)
        UpdatePages();
}

// After the outline or the thumbnails were shown or hidden: the left pane shows while either does.
void TpgnPreview::PanesChanged()
{
    // The left pane is shown while either of its two parts is.
    FLeftPane->setVisible(OutlineVisible() || ThumbnailVisible());
    UpdatePaneWidths();
    if (FWindow)
        FWindow->UpdatePaneButtons();
}

bool TpgnPreview::ThumbnailVisible() const
{
    return !FThumbnail->isHidden();
}

// Changing visibility lays the pages out again. The thumbnail list is built here only for a build
// in progress; otherwise UpdatePages has built it.
void TpgnPreview::SetThumbnailVisible(bool Value)
{
    const bool changed = Value != ThumbnailVisible();
    FThumbnail->setVisible(Value);
    if (Value && FOutline)
        FOutline->hide();
    PanesChanged();
    if (changed) {
        UpdatePages();
        // Shown while a build runs, it lists the pages made so far; the end of the build lists all.
        if (Value && FRunning && !FLocked) {
            FThumbnail->UpdatePageList(FThumbnail->LayoutWidth());
            FThumbnail->SetScrollRanges();
        }
        FThumbnail->ReapplyPositions();
        FThumbnail->SetToPageNo(FPageNo);
    }
}

void TpgnPreview::SetOutlineWidth(int Value)
{
    FOutlineWidth = std::max(0, Value);
    UpdatePaneWidths();
}

// The left pane gets FOutlineWidth and the pages the rest. The total is at least that width plus
// the handle plus 1, so the pages keep a pixel. Example: splitter 800, width 200, handle 4 gives
// sizes 200 and 596.
void TpgnPreview::UpdatePaneWidths()
{
    if (FOutline)
        FOutline->setMinimumWidth(0);
    FThumbnail->setMinimumWidth(0);
    if (FLeftPane->isHidden())
        return;
    const int total = std::max(FSplitter->width(), FOutlineWidth + FSplitter->handleWidth() + 1);
    FSplitter->setSizes({FOutlineWidth, total - FOutlineWidth - FSplitter->handleWidth()});
}

TAlphaColor TpgnPreview::ActiveFrameColor() const
{
    return FWorkspace->ActiveFrameColor();
}

void TpgnPreview::SetActiveFrameColor(TAlphaColor Value)
{
    FWorkspace->SetActiveFrameColor(Value);
    FThumbnail->SetActiveFrameColor(Value);
}

TAlphaColor TpgnPreview::BackColor() const
{
    return FWorkspace->BackColor();
}

void TpgnPreview::SetBackColor(TAlphaColor Value)
{
    FWorkspace->SetBackColor(Value);
    FThumbnail->SetBackColor(Value);
}

TAlphaColor TpgnPreview::FrameColor() const
{
    return FWorkspace->FrameColor();
}

void TpgnPreview::SetFrameColor(TAlphaColor Value)
{
    FWorkspace->SetFrameColor(Value);
    FThumbnail->SetFrameColor(Value);
}

void TpgnPreview::SetOutlineColor(TAlphaColor Value)
{
    FOutlineColor = Value;
    // Remembered so that a tree made later gets the colour as well.
    FOutlineColorSet = true;
    if (FOutline)
        ApplyOutlineColor();
}

void TpgnPreview::ApplyOutlineColor()
{
    QPalette palette = FOutline->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(FOutlineColor));
    FOutline->setPalette(palette);
}

// The current page's size decides the fitted zoom. The reading point is taken before the zoom
// changes and restored afterwards, so the same place on the current page stays at the top of the
// view.
void TpgnPreview::UpdatePages()
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (FLocked || !pages || pages->GetCount() == 0)
        return;
    const int count = pages->GetCount();
    const int index = std::clamp(FPageNo, 1, count) - 1;
    const QPoint size = pages->GetPageSize(index);
    if (size.y() == 0)
        return;
    // The place being read, taken before the pages move.
    const bool laidOut = index < FWorkspace->PageList().Count() && FWorkspace->Zoom() > 0;
    const QPointF reading = laidOut ? FWorkspace->ReadingPoint(index) : QPointF();

    double zoom = FZoom;
    switch (FZoomMode) {
    case zmWholePage:
        // Whole page fits height when the page is at least as tall for its width as the preview
        // is; otherwise it fits width. Example: page 794 x 1123 in a 1000 x 800 preview: 1123/800
        // = 1.40 >= 794/1000 = 0.79, so zoom = (workspace height - 26) / 1123.
        if (size.x() > 0 && double(size.y()) / std::max(1, height()) >= double(size.x()) / std::max(1, width()))
            zoom = double(FWorkspace->height() - LayoutMargin) / size.y();
        else if (size.x() > 0)
            zoom = double(FWorkspace->width() - LayoutMargin) / size.x();
        break;
    case zmPageWidth:
        if (size.x() > 0)
            zoom = double(FWorkspace->width() - LayoutMargin) / size.x();
        break;
    // These modes keep FZoom as set by SetZoom or the options.
    case zmDefault:
    case zmManyPages:
        break;
    }
    // A window too small for any page keeps the zoom it had.
    if (std::isfinite(zoom) && zoom > 0)
        FZoom = zoom;

    FWorkspace->SetZoom(FZoom);
    FThumbnail->SetZoom(0.1);
    FWorkspace->UpdatePageList(FWorkspace->LayoutWidth());
    // A hidden thumbnail pane keeps no list (a long report's costs a pass over every page): it is
    // built when the pane is shown.
    if (!ThumbnailVisible())
        FThumbnail->ClearPages();
    else if (!FRunning)
        FThumbnail->UpdatePageList(FThumbnail->LayoutWidth());
    // The page being read stays the current one, and in view: new ranges clamp the position,
    // which is no scrolling to another page.
    FWorkspace->FSettingPage = true;
    FWorkspace->SetScrollRanges();
    if (laidOut)
        FWorkspace->ShowReadingPoint(index, reading);
    else
        FWorkspace->ReapplyPositions();
    FWorkspace->FSettingPage = false;
    // The thumbnails keep their own position, clamped to their new ranges.
    FThumbnail->SetScrollRanges();
    FThumbnail->ReapplyPositions();
    // Whole page always brings the current page's top into view, where the reading point may have
    // left it.
    if (FZoomMode == zmWholePage)
        FWorkspace->SetToPageNo(FPageNo);
    if (!FRefreshing)
        RepaintPanes();
    if (FWindow)
        FWindow->UpdateZoom();
}

void TpgnPreview::ReportUnreadablePage(int Index, const QString& Error)
{
    // One message per page index until FReportedPages is cleared. The box is deferred through the
    // event loop, so it opens after the paint that found the error has returned.
    if (FReportedPages.insert(Index).second)
        QTimer::singleShot(0, this, [Error] { pgnErrorMsg(Error); });
}

void TpgnPreview::RepaintPanes()
{
    FWorkspace->viewport()->update();
    FThumbnail->viewport()->update();
}

void TpgnPreview::UpdateOutline()
{
    if (FOutline)
        FOutline->clear();
    // A hidden tree is filled when it is shown or asked for: a long report's outline holds an
    // entry per page, and making them all held up its first page.
    FOutlineStale = !OutlineVisible();
    if (!FOutlineStale)
        FillOutline();
}

// Makes the tree on first use, inserted above the thumbnails in the left pane, and fills it when
// it is stale. The preview's public accessors go through here.
QTreeWidget* TpgnPreview::Outline()
{
    if (!FOutline) {
        FOutline = new QTreeWidget(FLeftPane);
        FOutline->setHeaderHidden(true);
        FOutline->setColumnCount(1);
        FOutline->setContextMenuPolicy(Qt::CustomContextMenu);
        FOutline->hide();
        static_cast<QBoxLayout*>(FLeftPane->layout())->insertWidget(0, FOutline);
        if (FOutlineColorSet)
            ApplyOutlineColor();
        connect(FOutline, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& Pos) { FOutlinePopup->popup(FOutline->viewport()->mapToGlobal(Pos)); });
        connect(FOutline, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* Item, int) { Guarded([&] { OnOutlineClick(Item); }); });
        FOutlineStale = true;
    }
    if (FOutlineStale) {
        FOutlineStale = false;
        FillOutline();
    }
    return FOutline;
}

// A depth-first walk over the outline's level cursor. Each item is added and descended into at
// once; a finished level is popped, with LevelUp back to the parent for every level but the root.
// Items keep their page index and top in UserRole and UserRole + 1.
void TpgnPreview::FillOutline()
{
    TpgnCustomPreviewPages* pages = LivePages();
    TpgnCustomOutline* outline = pages ? pages->Outline() : nullptr;
    if (!outline)
        return;
    // Walked with a stack of its own: an outline may nest as deep as its file does.
    struct Level
    {
        QTreeWidgetItem* Parent;
        int Index;
        int Count;
    };
    std::vector<Level> stack;
    outline->LevelRoot();
    stack.push_back({nullptr, 0, outline->GetCount()});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.Index >= level.Count) {
            stack.pop_back();
            if (!stack.empty())
                outline->LevelUp();
            continue;
        }
        const int i = level.Index++;
        QString text;
        int page = 0;
        int top = 0;
        outline->GetItem(i, text, page, top);
        QTreeWidgetItem* item =
            level.Parent ? new QTreeWidgetItem(level.Parent) : new QTreeWidgetItem(FOutline);
        item->setText(0, text);
        item->setData(0, Qt::UserRole, page);
        item->setData(0, Qt::UserRole + 1, top);
        outline->LevelDown(i);
        stack.push_back({item, 0, outline->GetCount()});
    }
    outline->LevelRoot();
    TpgnReport* report = ReportRoot();
    if (report && report->PreviewOptions()->OutlineExpand())
        FOutline->expandAll();
}

void TpgnPreview::OnOutlineClick(QTreeWidgetItem* Item)
{
    if (!Item)
        return;
    // The stored page is zero-based; SetPosition takes page numbers from 1.
    SetPosition(Item->data(0, Qt::UserRole).toInt() + 1, Item->data(0, Qt::UserRole + 1).toInt());
    FWorkspace->setFocus();
}

void TpgnPreview::OnMoveSplitter()
{
    // Dragging the splitter records the new width, so later UpdatePaneWidths calls keep it.
    if (!FLeftPane->isHidden())
        FOutlineWidth = FLeftPane->width();
    UpdatePages();
}

void TpgnPreview::MouseWheelScroll(int Delta, bool Horz, bool Zoom)
{
    if (Delta == 0)
        return;
    if (Zoom) {
        // Each notch moves the zoom by 0.1, with a floor of 0.3, and SetZoom clamps to 0.25..5.
        // Example: 0.35 with a downward notch gives max(0.3, 0.25) = 0.3.
        SetZoom(std::max(0.3, FZoom + Sign(Delta) / 10.0));
    } else if (Horz) {
        FWorkspace->SetHorzPosition(FWorkspace->HorzPosition() - Sign(Delta) * WheelStep);
    } else {
        FWorkspace->SetVertPosition(FWorkspace->VertPosition() - Sign(Delta) * WheelStep);
    }
}

void TpgnPreview::UpdatePageNumbers()
{
    if (FOnPageChanged)
        FOnPageChanged(this, FPageNo);
}

// ---- commands ----

void TpgnPreview::Print()
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !pages || pages->GetCount() == 0)
        return;
    // The store learns the current page before it prints.
    pages->SetCurPreviewPage(FPageNo);
    // The print loop lets events run: every command is refused until it ends.
    Lock();
    FOutputRunning = true;
    try {
        pages->Print();
    } catch (...) {
        FOutputRunning = false;
        Unlock();
        throw;
    }
    FOutputRunning = false;
    Unlock();
}

void TpgnPreview::Export(TpgnCustomExportFilter* Filter)
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !pages || !Filter || pages->GetCount() == 0)
        return;
    pages->SetCurPreviewPage(FPageNo);
    TpgnReport* report = ReportRoot();
    // For a dot-matrix report, a text export given by class name is swapped for the registered
    // dot-matrix filter, where one is registered.
    if (report && report->DotMatrixReport() && Filter->ClassName() == QLatin1String("TpgnTextExport") &&
        DotMatrixExportFilterRef())
        Filter = DotMatrixExportFilterRef();
    Lock();
    FOutputRunning = true;
    try {
        pages->Export(Filter);
    } catch (...) {
        FOutputRunning = false;
        Unlock();
        throw;
    }
    FOutputRunning = false;
    Unlock();
}

void TpgnPreview::LoadFromFile()
{
    Guarded([&] {
        if (Busy())
            return;
        const QString name = pgnOpenPreparedReportDialog(this);
        if (name.isEmpty())
            return;
        RepaintPanes();
        // A chosen file that is gone is an error here: reading it raises the reader's message.
        if (!LoadFromFile(name))
            pgnReadFile(name, [](QIODevice&) {});
    });
}

// Returns the store's result. finish runs whether or not the store reported success: the view goes
// back to page 1, the old lists and reported errors are dropped, and the outline is rebuilt. The
// outline settings are read from the report only after a successful load.
bool TpgnPreview::LoadFromFile(const QString& FileName)
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !pages)
        return false;
    Lock();
    ShowMessage(pgnResources().Get(QStringLiteral("clLoading")));
    bool loaded = false;
    auto finish = [&] {
        FPageNo = 1;
        FWorkspace->SetPageNo(1);
        FThumbnail->SetPageNo(1);
        FWorkspace->ClearPages();
        FThumbnail->ClearPages();
        FReportedPages.clear();
        UpdateOutline();
        Unlock();
        First();
        if (FWindow)
            FWindow->UpdateControls();
    };
    try {
        loaded = pgnLoadPreparedReport(*pages, FileName);
    } catch (...) {
        // The store keeps the pages it held: they stay shown as they were.
        Unlock();
        throw;
    }
    // The file carries the outline pane's settings.
    if (TpgnReport* report = loaded ? ReportRoot() : nullptr) {
        SetOutlineWidth(report->PreviewOptions()->OutlineWidth());
        if (report->PreviewOptions()->OutlineVisible())
            SetOutlineVisible(true);
    }
    finish();
    return loaded;
}

// Every failure while reading comes out as a file error that names FileName; file errors pass
// through unchanged.
bool pgnLoadPreparedReport(TpgnCustomPreviewPages& Pages, const QString& FileName)
{
    try {
        return Pages.LoadFromFile(FileName, false);
    } catch (const rtl::EFileError&) {
        throw; // it names the file already
    } catch (const rtl::Exception& E) {
        rtl::raiseFileError("open", FileName, E.message());
    } catch (const std::exception& E) {
        rtl::raiseFileError("open", FileName, QString::fromUtf8(E.what()));
    }
}

void TpgnPreview::SaveToFile()
{
    Guarded([&] {
        if (Busy() || !LivePages())
            return;
        const QString name = pgnSavePreparedReportDialog(this);
        if (name.isEmpty())
            return;
        RepaintPanes();
        SaveToFile(name);
    });
}

void TpgnPreview::SaveToFile(const QString& FileName)
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !pages)
        return;
    Lock();
    ShowMessage(pgnResources().Get(QStringLiteral("clSaving")));
    try {
        pages->SaveToFile(FileName);
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

// A report built from its own report pages copies the dialog's paper and margins to every report
// page and rebuilds the report, when the dialog asks for a rebuild. Otherwise only the current
// prepared page is changed in the store, under Lock.
void TpgnPreview::PageSetupDlg()
{
    TpgnCustomPreviewPages* pages = LivePages();
    TpgnReport* report = ReportRoot();
    if (Busy() || !pages || !report || pages->GetCount() == 0)
        return;
    TpgnReportPage* page = pages->GetPage(FPageNo - 1);
    if (!page)
        return;
    TpgnPageSettingsForm form(this);
    form.Page = page;
    form.Report = report;
    const bool ownPages = HasReportPages(report);
    // Loaded pages have no report pages to build them again from: only the current page can change.
    if (!ownPages) {
        form.ApplyToCurRB->setChecked(true);
        form.ApplyToAllRB->setEnabled(false);
    }
    if (form.ShowModal() != mrOk)
        return;
    if (ownPages && form.GetNeedRebuild()) {
        for (int i = 0; i < report->PagesCount(); ++i) {
            auto* target = dynamic_cast<TpgnReportPage*>(report->Pages(i));
            if (!target)
                continue;
            target->SetOrientation(page->Orientation());
            target->SetPaperWidth(page->PaperWidth());
            target->SetPaperHeight(page->PaperHeight());
            target->SetPaperSize(page->PaperSize());
            target->SetLeftMargin(page->LeftMargin());
            target->SetRightMargin(page->RightMargin());
            target->SetTopMargin(page->TopMargin());
            target->SetBottomMargin(page->BottomMargin());
        }
        report->PrepareReport(true);
    } else {
        Lock();
        try {
            pages->ModifyPage(FPageNo - 1, page);
        } catch (...) {
            Unlock();
            throw;
        }
        Unlock();
    }
}

namespace {

// A new page of Page's class, on no report.
std::unique_ptr<TpgnReportPage> pageLike(const TpgnReportPage& Page)
{
    // Made with no owner. When the class info makes something that is not a page, made deletes it
    // and null is returned; ownership moves to the result only on success.
    std::unique_ptr<rtl::Persistent> made(Page.classInfo().Create(nullptr));
    auto* page = dynamic_cast<TpgnReportPage*>(made.get());
    if (!page)
        return nullptr;
    made.release();
    return std::unique_ptr<TpgnReportPage>(page);
}

// A copy of Page as a page of Report. Read on a report, an object of a name read before goes over
// the first one of that name: Page's names must differ.
TpgnReportPage* copyPageInto(TpgnReport& Report, TpgnReportPage* Page)
{
    TpgnReportPage* copy = pageLike(*Page).release();
    if (!copy)
        return nullptr;
    copy->SetParent(&Report);
    copy->AssignAll(Page);
    return copy;
}

// A copy of Page on no report, where objects that share a name stay apart (the objects of a
// prepared page share the names of the template objects they were printed from).
std::unique_ptr<TpgnReportPage> detachedCopy(TpgnReportPage* Page)
{
    std::unique_ptr<TpgnReportPage> copy = pageLike(*Page);
    if (copy)
        copy->AssignAll(Page);
    return copy;
}

// Gives every object of a detached Page whose name an object before it has a name of its own
// (its name, "_" and a number); returns the names given, each with the name it replaced.
QHash<QString, QString> giveOwnNames(TpgnReportPage& Page)
{
    // Names are compared case-folded. Example: three objects named Memo1 while a Memo1_2 already
    // exists: the first keeps its name, the second becomes Memo1_3 and the third Memo1_4, because
    // the counter goes on from where the last try stopped.
    const std::vector<TpgnComponent*> objects = Page.AllObjects();
    QSet<QString> used{Page.Name().toCaseFolded()};
    for (const TpgnComponent* c : objects)
        used.insert(c->Name().toCaseFolded());
    // Per name met: the number its next repeat tries first (0: not met yet). The page's own name
    // counts as met.
    QHash<QString, int> next;
    if (!Page.Name().isEmpty())
        next[Page.Name().toCaseFolded()] = 2;
    QHash<QString, QString> given;
    for (TpgnComponent* c : objects) {
        const QString name = c->Name();
        if (name.isEmpty())
            continue;
        int& n = next[name.toCaseFolded()];
        if (n == 0) {
            n = 2;
            continue;
        }
        QString own;
        do
            own = name + QLatin1Char('_') + QString::number(n++);
        while (used.contains(own.toCaseFolded()));
        used.insert(own.toCaseFolded());
        given.insert(own, name);
        c->SetName(own);
    }
    return given;
}

// Puts back the names Given replaced (see giveOwnNames) on a detached Page.
void restoreNames(TpgnReportPage& Page, const QHash<QString, QString>& Given)
{
    // Objects are matched by the name they carry now, so names the designer changed are left as
    // they are.
    for (TpgnComponent* c : Page.AllObjects())
        if (const auto it = Given.constFind(c->Name()); it != Given.cend())
            c->SetName(it.value());
}

} // namespace

// Opens the current prepared page in the designer and, when DesignPreviewPage returns true, writes
// the page the report then holds back into the store under the original names. Every failure in
// here is swallowed, Unlock included.
void TpgnPreview::Edit()
{
    // Editing a page needs the designer, which opens only when one is registered.
    TpgnReport* report = ReportRoot();
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !report || !pages || pages->GetCount() == 0 || !DesignerClassRef())
        return;
    try {
        TpgnReportPage* page = pages->GetPage(FPageNo - 1);
        if (!page)
            return;
        // The designer finds objects by name: the repeated ones get names of their own for the
        // edit and take their own back when the page is written. The page keeps the name of the
        // template page it was printed from, which the designer shows it under.
        const QString pageName = page->Name();
        std::unique_ptr<TpgnReportPage> named = detachedCopy(page);
        if (!named)
            return;
        named->SetName(pageName);
        const QHash<QString, QString> given = giveOwnNames(*named);
        // The designer edits a copy on a report of its own: every view sits on the page at its
        // absolute place, unbound and free to move, and the bands are gone.
        TpgnReport temp(nullptr);
        TpgnReportPage* copy = copyPageInto(temp, named.get());
        if (!copy)
            return;
        // A page the store holds without a name (one written in whole) gets the one a new page
        // of its class would.
        copy->SetName(pageName);
        if (pageName.isEmpty())
            copy->CreateUniqueName();
        // Iterates over a copy, because reparenting a view changes the list being walked. Each
        // view keeps its absolute place on the page.
        for (TpgnComponent* c : std::vector<TpgnComponent*>(copy->AllObjects())) {
            auto* view = dynamic_cast<TpgnView*>(c);
            if (!view || !dynamic_cast<TpgnBand*>(view->Parent()))
                continue;
            const double left = view->AbsLeft();
            const double top = view->AbsTop();
            view->SetParent(copy);
            view->SetLeft(left);
            view->SetTop(top);
            view->SetDataSet(nullptr);
            view->SetDataField(QString());
            view->SetRestrictions({});
            view->SetAlign(baNone);
        }
        // Bands are deleted from a copy of the list for the same reason; their views have already
        // moved to the page.
        for (TpgnComponent* c : std::vector<TpgnComponent*>(copy->Objects()))
            if (dynamic_cast<TpgnBand*>(c))
                delete c;
        if (temp.DesignPreviewPage()) {
            // Undo and redo replace the page object: write back the one the report holds now.
            TpgnReportPage* edited = nullptr;
            for (int i = 0; i < temp.PagesCount() && !edited; ++i)
                edited = dynamic_cast<TpgnReportPage*>(temp.Pages(i));
            std::unique_ptr<TpgnReportPage> back = edited ? detachedCopy(edited) : nullptr;
            if (!back)
                return;
            back->SetName(pageName);
            restoreNames(*back, given);
            // The store is changed under Lock, like every other command.
            Lock();
            try {
                pages->ModifyPage(FPageNo - 1, back.get());
            } catch (...) {
                Unlock();
                throw;
            }
            Unlock();
        }
    } catch (...) {
        // Failures of the designer are swallowed.
    }
}

void TpgnPreview::EditTemplate()
{
    TpgnReport* report = ReportRoot();
    if (Busy() || !report || !DesignerClassRef())
        return;
    // The designer gets copies of the store's source pages: undo, open, new report and delete
    // page free the report's pages, which the store goes on using.
    TpgnReport temp(nullptr);
    if (auto* store = dynamic_cast<TpgnPreviewPages*>(LivePages()))
        for (int i = 0; i < store->SourcePageCount(); ++i)
            if (TpgnReportPage* source = store->SourcePages(i))
                copyPageInto(temp, source);
    try {
        // Failures are ignored. Changes stay on the copies in temp, which goes when this returns.
        temp.DesignReport(true);
    } catch (...) {
    }
}

void TpgnPreview::AddPage()
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !pages)
        return;
    // Lays the pages out again and shows the current page number, clamped to the new count.
    pages->AddEmptyPage(FPageNo - 1);
    UpdatePages();
    SetPageNo(FPageNo);
}

void TpgnPreview::DeletePage()
{
    TpgnCustomPreviewPages* pages = LivePages();
    if (Busy() || !pages || pages->GetCount() == 0)
        return;
    pages->DeletePage(FPageNo - 1);
    const int count = pages->GetCount();
    // Deleting the last page empties both workspaces and leaves page 1 as the current page.
    if (count == 0) {
        FWorkspace->ClearPages();
        FThumbnail->ClearPages();
        FPageNo = 1;
        return;
    }
    if (FPageNo > count)
        FPageNo = count;
    UpdatePages();
    SetPageNo(FPageNo);
}

void TpgnPreview::Clear()
{
    if (Busy())
        return;
    ClearPages();
}

// The store is cleared under Lock, and the view is reset to an empty list at page 1. The outline
// is marked fresh, because there is nothing left to fill it from.
void TpgnPreview::ClearPages()
{
    TpgnCustomPreviewPages* pages = LivePages();
    Lock();
    try {
        if (pages)
            pages->Clear();
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
    FWorkspace->ClearPages();
    FThumbnail->ClearPages();
    if (FOutline)
        FOutline->clear();
    FOutlineStale = false;
    FReportedPages.clear();
    FPageNo = 1;
    FWorkspace->SetPageNo(1);
    FThumbnail->SetPageNo(1);
}

void TpgnPreview::Cancel()
{
    // Only a running build can be cancelled; the report's terminated flag stops it.
    if (!FRunning)
        return;
    if (TpgnReport* report = ReportRoot())
        report->SetTerminated(true);
}

// ---- messages ----

void TpgnPreview::ShowMessage(const QString& Text)
{
    // Centred across, a third of the way down. The cancel button shows only while a build runs.
    FMessagePanel->setGeometry((width() - 260) / 2, height() / 3, 260, 75);
    FMessageLabel->setText(Text);
    FCancelButton->setVisible(FRunning);
    FMessagePanel->show();
    FMessagePanel->raise();
}

void TpgnPreview::HideMessage()
{
    FMessagePanel->hide();
    FCancelButton->hide();
}

// ---- events ----

void TpgnPreview::resizeEvent(QResizeEvent* Event)
{
    TpgnCustomPreview::resizeEvent(Event);
    // The splitter is resized to the whole preview before the pane widths and the page layout are
    // worked out from it.
    Guarded([&] {
        if (!FMessagePanel->isHidden())
            FMessagePanel->move((width() - 260) / 2, height() / 3);
        // The layout has given the panes their sizes already.
        FSplitter->resize(size());
        UpdatePaneWidths();
        if (LivePages())
            UpdatePages();
    });
}

// Ctrl+P, Ctrl+S and Ctrl+O work only while the report's preview buttons include the matching
// command; without a report, all are allowed. Any other key goes to the base class.
void TpgnPreview::keyPressEvent(QKeyEvent* Event)
{
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        TpgnCustomPreview::keyPressEvent(Event);
        return;
    }
    TpgnReport* report = ReportRoot();
    const TpgnPreviewButtons buttons = report ? report->PreviewOptions()->Buttons() : TpgnPreviewOptions::AllButtons();
    switch (Event->key()) {
    case Qt::Key_P:
        if (buttons.Contains(pbPrint))
            Guarded([&] { Print(); });
        break;
    case Qt::Key_S:
        if (buttons.Contains(pbSave))
            SaveToFile();
        break;
    case Qt::Key_O:
        if (buttons.Contains(pbLoad))
            LoadFromFile();
        break;
    default:
        TpgnCustomPreview::keyPressEvent(Event);
        return;
    }
    Event->accept();
}
