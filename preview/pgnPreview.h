#pragma once

// The preview control: a scrollable column of prepared pages at a zoom, an outline tree or a
// thumbnail pane beside it, a message panel with a cancel button while something runs, and a hint
// callout for report objects. Pages are drawn by the store (DrawPage) and hit by the store
// (ObjectOver); the control lays them out, scrolls, follows the mouse and runs the commands.

#include "model/pgnClass.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassOptions.h"
#include "platform/Colors.h"
#include "preview/pgnCtrls.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class QFrame;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TpgnCustomExportFilter;
class TpgnPreview;
class TpgnReport;

// One page of a page list: its size at the list's zoom and its place in the scrollable area.
struct TpgnPageItem
{
    int Width = 0;
    int Height = 0;
    int OffsetX = 0;
    int OffsetY = 0;
};

// Lays pages out in rows, each row centred in the client width, 10 pixels apart.
class TpgnPageList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Index must be inside the list.
    const TpgnPageItem& Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
    void Clear();
    // Makes room for Count pages at once, so a long report's list is not grown step by step.
    void Reserve(int Count) { FItems.reserve(static_cast<size_t>(std::max(Count, 0))); }
    // Adds a page of PageSize (report pixels) at Zoom: its size is the rounded product.
    void AddPage(QPoint PageSize, double Zoom);
    // Places every page: rows left to right, a page starting a new row when it does not fit.
    void CalcBounds(int ClientWidth);
    // The page's rectangle (left, top, width, height); outside the list an A4 page at Scale,
    // centred in the client width. RTL mirrors the page across the client width.
    QRect GetPageBounds(int Index, int ClientWidth, double Scale, bool RTL) const;
    // The last page whose top is at Y or above (with X not 0, a fifth of the page's height is
    // allowed); with X not 0 the page among the 20 on either side that contains (X, Y) wins.
    // 0 for an empty list.
    int FindPage(int Y, int X = 0) const;
    // The page a line at Y shows: the first page of the row whose top it has passed, or of the
    // next row once it lies in the gap below that row (pages of a row share their top). 0 for an
    // empty list.
    int PageAtLine(int Y) const;
    // Widest row and bottom of the last page; (0, 0) for an empty list.
    QPoint GetMaxBounds() const;
    int MaxWidth() const { return FMaxWidth; }

private:
    std::vector<TpgnPageItem> FItems;
    int FMaxWidth = 0;
    // The size and zoom of the page added last, and its size at that zoom.
    QPoint FLastSize;
    double FLastZoom = 0;
    QSize FLastScaled;
};

// The scrollable area that shows one page list: the main pages or the thumbnails.
class TpgnPreviewWorkspace : public TpgnScrollWin
{
public:
    using TMouseEvent = std::function<void(TpgnPreviewWorkspace* Sender, QMouseEvent* Event)>;

    explicit TpgnPreviewWorkspace(TpgnPreview* APreview, QWidget* AOwner = nullptr);

    // Rebuilds the page list from the store at the workspace's zoom and places it in ClientWidth.
    void UpdatePageList(int ClientWidth);
    // Adds page Index of the store to the list (while a build runs) and places it in ClientWidth.
    void AddPage(int Index, int ClientWidth);
    void CalcPageBounds(int ClientWidth);
    // Scroll ranges from the page list (widest row + 10, bottom + 10).
    void SetScrollRanges();
    // Scrolls so that the page's top is 10 pixels below the top edge.
    void SetToPageNo(int PageNo);
    // Writes the scroll positions again, so they are clamped to the ranges.
    void ReapplyPositions();
    // Where the view's top-left corner lies from the place page Index (0-based) is scrolled to
    // when shown, in report pixels, never above that place; ShowReadingPoint scrolls there again,
    // at the zoom and layout of the moment, so a new zoom keeps the place being read in view.
    QPointF ReadingPoint(int Index) const;
    void ShowReadingPoint(int Index, QPointF Point);
    // Empties the list and the ranges.
    void ClearPages();

    TpgnPreview* Preview() const { return FPreview; }
    TpgnPageList& PageList() { return FPageList; }
    const TpgnPageList& PageList() const { return FPageList; }
    // The preview's store while its report lives (the one set here when the workspace has no
    // preview).
    TpgnCustomPreviewPages* PreviewPages() const;
    void SetPreviewPages(TpgnCustomPreviewPages* Value) { FPreviewPages = Value; }
    int PageNo() const { return FPageNo; }
    void SetPageNo(int Value);
    double Zoom() const { return FZoom; }
    void SetZoom(double Value) { FZoom = Value; }
    bool IsThumbnail() const { return FIsThumbnail; }
    void SetIsThumbnail(bool Value) { FIsThumbnail = Value; }
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    TAlphaColor BackColor() const { return FBackColor; }
    void SetBackColor(TAlphaColor Value);
    TAlphaColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TAlphaColor Value);
    TAlphaColor ActiveFrameColor() const { return FActiveFrameColor; }
    void SetActiveFrameColor(TAlphaColor Value);
    Qt::CursorShape DefaultCursor() const { return FDefaultCursor; }
    void SetDefaultCursor(Qt::CursorShape Value);
    bool RTLLanguage() const { return FRTLLanguage; }
    void SetRTLLanguage(bool Value);
    // The scroll position.
    QPoint Offset() const { return FOffset; }
    // The client width pages are laid out in: the workspace's width - 26.
    int LayoutWidth() const;
    // The rectangle of page Index (0-based) in viewport coordinates.
    QRect PageRect(int Index) const;
    // 0-based index of the page under a viewport point, -1 when there is none.
    int PageAt(QPoint Point) const;

    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }

protected:
    void OnHScrollChange() override;
    void OnVScrollChange() override;
    void DoContentPaint(TCanvas& Canvas, const QRectF& ARect) override;

    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    void DoMouseDown(QMouseEvent* Event);
    void DoMouseMove(QMouseEvent* Event);
    void DoMouseUp(QMouseEvent* Event);

    TpgnPageList FPageList;
    TpgnPreview* FPreview;
    TpgnCustomPreviewPages* FPreviewPages = nullptr;
    int FPageNo = 1;
    double FZoom = 1.0;
    bool FIsThumbnail = false;
    bool FLocked = false;
    TAlphaColor FBackColor = 0xFF808080;
    TAlphaColor FFrameColor = 0xFF000000;
    TAlphaColor FActiveFrameColor = 0x00804020;
    Qt::CursorShape FDefaultCursor = Qt::ArrowCursor;
    QPoint FOffset;
    bool FDown = false;
    QPoint FLastPoint;
    bool FDisableUpdate = false;
    // Set while the workspace scrolls to a page, so the scroll does not pick the page again.
    bool FSettingPage = false;
    bool FDoubleClicked = false;
    // The last hover was over a page: leaving the pages clears the link and hint it may have shown.
    bool FOverPage = false;
    bool FRTLLanguage = false;
    // Wheel angle not yet turned into a whole notch.
    QPoint FWheelRest;
    TMouseEvent FOnMouseDown;
    TMouseEvent FOnMouseUp;

    friend class TpgnPreview;
};

// What the preview tells the window it sits in (the preview window implements it).
class IpgnPreviewWindowLink
{
public:
    virtual ~IpgnPreviewWindowLink() = default;
    // The zoom changed: show it in the zoom box.
    virtual void UpdateZoom() = 0;
    // A build started or stopped, or pages were loaded: enable the commands that apply.
    virtual void UpdateControls() = 0;
    // The outline or thumbnail pane was shown or hidden (read OutlineVisible, ThumbnailVisible).
    virtual void UpdatePaneButtons() = 0;
    // The cancel button's caption ("Cancel" while building, "Close" afterwards).
    virtual void SetCancelButtonText(const QString& Text) = 0;
    // The status bar's message (IsHint: the hint field).
    virtual void SetMessageText(const QString& Value, bool IsHint) = 0;
};

// The preview control of a report's prepared pages.
class TpgnPreview : public TpgnCustomPreview
{
public:
    using TPageChangedEvent = std::function<void(TpgnPreview* Sender, int PageNo)>;
    using TNotifyEvent = std::function<void(TpgnPreview* Sender)>;

    explicit TpgnPreview(QWidget* AOwner = nullptr);
    ~TpgnPreview() override;

    // ---- the contract ----
    // Takes report and store from the report's preview options and shows page 1.
    void Init() override;
    // Shows the callout under ARect (coordinates of the main workspace's content area) with Text.
    void ShowHint(const QRectF& aRect, const QString& Text) override;
    void HideHint() override;
    void Lock() override;
    // Hides the message, clears the locks, lays the pages out again and repaints.
    void Unlock() override;
    // Builds the report again with the same view. A report without report pages of its own (one
    // whose pages were loaded from a file) is not rebuilt.
    void RefreshReport() override;
    void InternalOnProgressStart(rtl::Persistent* Sender, TpgnProgressType ProgressType, int Progress) override;
    void InternalOnProgress(rtl::Persistent* Sender, TpgnProgressType ProgressType, int Progress) override;
    void InternalOnProgressStop(rtl::Persistent* Sender, TpgnProgressType ProgressType, int Progress) override;

    // ---- navigation ----
    void First();
    void Prior();
    void Next();
    void Last();
    // 1-based; setting clamps to 1 .. page count (nothing without pages), scrolls both panes to
    // the page and calls OnPageChanged.
    int PageNo() const override { return FPageNo; }
    void SetPageNo(int Value) override;
    // The store's page count; 0 without a store.
    int PageCount() const;
    // Shows page PageN (clamped) with Top (report pixels below the top margin) at the top.
    void SetPosition(int PageN, int Top) override;
    // Report pixels below the current page's top margin shown at the top.
    int GetTopPosition() const;

    // ---- view ----
    double Zoom() const { return FZoom; }
    // Clamps to 0.25 .. 5 and sets zmDefault.
    void SetZoom(double Value);
    TpgnZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoomMode(TpgnZoomMode Value);
    bool OutlineVisible() const;
    void SetOutlineVisible(bool Value);
    bool ThumbnailVisible() const;
    void SetThumbnailVisible(bool Value);
    int OutlineWidth() const { return FOutlineWidth; }
    void SetOutlineWidth(int Value);
    TAlphaColor ActiveFrameColor() const;
    void SetActiveFrameColor(TAlphaColor Value);
    TAlphaColor BackColor() const;
    void SetBackColor(TAlphaColor Value);
    TAlphaColor FrameColor() const;
    void SetFrameColor(TAlphaColor Value);
    TAlphaColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TAlphaColor Value);
    // Zoom by mode and the page lists of both panes, laid out again and repainted.
    void UpdatePages() override;
    // Page Index (0-based) of the file could not be read: tells the user Error once per page and
    // load, after the paint that found it (a message box must not open inside a paint).
    void ReportUnreadablePage(int Index, const QString& Error);
    // Refills the outline tree from the pages now, or marks it stale while it is hidden.
    void UpdateOutline();
    // One wheel step: with Zoom ± 0.1 (at least 0.3), with Horz ± 20 pixels across, else ± 20
    // pixels down; Delta's sign gives the direction.
    void MouseWheelScroll(int Delta, bool Horz = false, bool Zoom = false);

    // ---- commands (none while a build, print or export runs) ----
    void Print();
    // With a dialog; errors are shown through the message box.
    void LoadFromFile();
    // False for a missing file. A damaged file raises, unlocked, and leaves the pages shown before
    // as they were.
    bool LoadFromFile(const QString& FileName);
    // With a dialog; errors are shown through the message box.
    void SaveToFile();
    void SaveToFile(const QString& FileName);
    void Export(TpgnCustomExportFilter* Filter);
    void PageSetupDlg();
    void Edit();
    void EditTemplate();
    void AddPage();
    void DeletePage();
    void Clear();
    // Stops a running build.
    void Cancel();

    // ---- messages ----
    // The message panel, centred, a third down, with Text.
    void ShowMessage(const QString& Text);
    void HideMessage();

    // ---- state ----
    bool Locked() const { return FLocked; }
    bool Running() const { return FRunning; }
    bool Refreshing() const { return FRefreshing; }
    // True while a build, a print or an export runs: commands are refused.
    bool Busy() const;
    // The report while it lives; nullptr without one or once it is freed.
    TpgnReport* ReportRoot() const;
    // The report's store while the report lives.
    TpgnCustomPreviewPages* LivePages() const;

    // ---- parts ----
    TpgnPreviewWorkspace* Workspace() const { return FWorkspace; }
    TpgnPreviewWorkspace* Thumbnail() const { return FThumbnail; }
    // The outline tree, filled first when it is stale.
    QTreeWidget* Outline();
    QMenu* OutlinePopup() const { return FOutlinePopup; }
    TpgnSplitter* Splitter() const { return FSplitter; }
    QFrame* MessagePanel() const { return FMessagePanel; }
    QLabel* MessageLabel() const { return FMessageLabel; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QFrame* HintPanel() const { return FHintPanel; }
    QLabel* HintLabel() const { return FHintLabel; }

    IpgnPreviewWindowLink* Window() const { return FWindow; }
    void SetWindow(IpgnPreviewWindowLink* Value) { FWindow = Value; }

    // ---- events ----
    const TPageChangedEvent& OnPageChanged() const { return FOnPageChanged; }
    void SetOnPageChanged(TPageChangedEvent Value) { FOnPageChanged = std::move(Value); }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
    // The main workspace's mouse-down, called before dragging starts.
    const TpgnPreviewWorkspace::TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TpgnPreviewWorkspace::TMouseEvent Value) { FOnMouseDown = std::move(Value); }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    friend class TpgnPreviewWorkspace;

    // Runs a handler so that no exception reaches Qt's event dispatch: its message is shown.
    template <class F> void Guarded(F&& Handler);
    void OnOutlineClick(QTreeWidgetItem* Item);
    // Fills the tree from the store's outline.
    void FillOutline();
    void ApplyOutlineColor();
    void OnMoveSplitter();
    void UpdatePaneWidths();
    void PanesChanged();
    void UpdatePageNumbers();
    void RepaintPanes();
    // Empties the store, both page lists and the outline.
    void ClearPages();
    void DetachReport();

    QPushButton* FCancelButton = nullptr;
    bool FLocked = false;
    QLabel* FMessageLabel = nullptr;
    QFrame* FMessagePanel = nullptr;
    TPageChangedEvent FOnPageChanged;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnDblClick;
    TpgnPreviewWorkspace::TMouseEvent FOnMouseDown;
    QTreeWidget* FOutline = nullptr; // made on first use
    bool FOutlineStale = false; // hidden and not filled since the pages changed
    std::set<int> FReportedPages; // unreadable pages already told of since the last load
    TAlphaColor FOutlineColor = 0xFFFFFFFF;
    bool FOutlineColorSet = false; // the tree gets it when it is made
    QMenu* FOutlinePopup = nullptr;
    int FOutlineWidth = 120;
    int FPageNo = 1;
    bool FRefreshing = false;
    bool FRunning = false;
    TpgnSplitter* FSplitter = nullptr;
    QWidget* FLeftPane = nullptr;
    TpgnPreviewWorkspace* FThumbnail = nullptr;
    TpgnPreviewWorkspace* FWorkspace = nullptr;
    double FZoom = 1.0;
    TpgnZoomMode FZoomMode = zmDefault;
    QFrame* FHintPanel = nullptr;
    QLabel* FHintLabel = nullptr;
    IpgnPreviewWindowLink* FWindow = nullptr;
    // The report's handle, so a report freed before the preview is noticed.
    mutable IpgnReport* FKnownReport = nullptr;
    mutable int32_t FReportHandle = 0;
    bool FOutputRunning = false;
};

// Reads a prepared report's file into Pages (TpgnCustomPreviewPages::LoadFromFile: false for a
// missing file). A file that cannot be read raises rtl::EFileError "Cannot open file "<FileName>".
// <the reader's reason>": the reader's own messages ("Invalid file format", a conversion's) name
// neither the file nor that it was not opened.
bool pgnLoadPreparedReport(TpgnCustomPreviewPages& Pages, const QString& FileName);
