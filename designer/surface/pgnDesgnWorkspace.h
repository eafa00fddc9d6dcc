#pragma once

// The design surface: the widget on which one page of a report is edited, and the paper panel
// under it. The surface shows the printable area of the page at a zoom factor, paints bands and
// objects, keeps the bands stacked, and edits the objects in place with mouse and keyboard. It
// owns no report object: the designer hands it the page, the flat list of the page's objects and
// the shared selection list, and records a snapshot whenever OnModify is raised.
//
// Coordinates: objects are in report pixels (96 per inch); the surface shows them multiplied by
// Scale. Mouse handlers take widget pixels, which lie pgnSurfaceInset beyond surface pixels.

#include "model/pgnClassCore.h"
#include "model/pgnUtils.h"
#include "platform/CanvasTypes.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QMargins>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class TCanvas;
class TpgnBand;
class TpgnPage;
class TpgnDesignerWorkspace;

namespace rtl {
class ClassInfo;
}

enum TpgnDesignMode
{
    dmSelect,
    dmInsert,
    dmDrag
};

// The current or armed mouse operation. Scoped, since the duplex modes own the global dmNone;
// the surface's members see the values unqualified.
enum class TpgnDesignMode1
{
    dmNone,
    dmMove,
    dmSize,
    dmSizeBand,
    dmScale,
    dmSelectionRect,
    dmInsertObject,
    dmInsertLine,
    dmMoveGuide,
    dmContainer
};

enum TpgnGridType
{
    gt1pt,
    gt1cm,
    gt1in,
    gtDialog,
    gtChar,
    gtNone
};

// The selection handle under the mouse: none, the four corners (top-left, bottom-right, top-right,
// bottom-left), the middles of the right, left, top and bottom edges, the ends of a diagonal line.
enum TpgnCursorType
{
    ct0,
    ct1,
    ct2,
    ct3,
    ct4,
    ct5,
    ct6,
    ct7,
    ct8,
    ct9,
    ct10
};

// The pending insertion: the class to insert (nullptr when none), its frame in report pixels, the
// default size asked for, and the caller's flags (for line classes, non-zero lets the new line run
// diagonally).
struct TpgnInsertion
{
    const rtl::ClassInfo* ComponentClass = nullptr;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double OriginalWidth = 0;
    double OriginalHeight = 0;
    uint16_t Flags = 0;
};


using TpgnObjectList = std::vector<TpgnComponent*>;

// Cursor numbers of the surface, and the Qt shape each one shows.
constexpr int crArrow = 0;
constexpr int crCross = -3;
constexpr int crSizeNESW = -6;
constexpr int crSizeNS = -7;
constexpr int crSizeNWSE = -8;
constexpr int crSizeWE = -9;
constexpr int crHSplit = -14;
constexpr int crVSplit = -15;
Qt::CursorShape pgnCursorShape(int Cursor);

// The mouse handlers take the widget's point less this many pixels on both axes as the surface
// point, so the widget paints the surface this far in from its corner (and is as much larger):
// what is drawn at a point is what a press there hits, handles included.
inline constexpr int pgnSurfaceInset = 2;

// Report pixels per unit of the grids.
inline constexpr double pg1cm = 37.7953;
inline constexpr double pg01in = 9.6;
inline constexpr double pg1in = 96;

// The paper: the whole page, with its shadow and the dashed margin frame, placed under the surface.
// Mouse input on the paper goes to the surface.
class TMarginsPanel : public QWidget
{
public:
    TMarginsPanel(QWidget* AOwner, TpgnDesignerWorkspace* AWorkspace);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);
    // What paintEvent draws, on any canvas, in the panel's own coordinates.
    void DoPaint(TCanvas& Canvas);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    // The event's point in the surface's coordinates.
    QPointF ToWorkspace(const QPointF& P) const;

    TAlphaColor FColor = 0xFFFFFFFF;
    TpgnDesignerWorkspace* FWorkspace;
};

class TpgnDesignerWorkspace : public QWidget
{
public:
    using enum TpgnDesignMode1;
    using TNotifyEvent = std::function<void(TpgnDesignerWorkspace* Sender)>;
    using TpgnNotifyPositionEvent = std::function<void(const TpgnRect& ARect)>;
    using TpgnPopupEvent = std::function<void(TpgnDesignerWorkspace* Sender, float X, float Y)>;

    // The paper panel is made with the same parent, under the surface.
    explicit TpgnDesignerWorkspace(QWidget* AOwner = nullptr);
    ~TpgnDesignerWorkspace() override;

    // Gives the paper panel the same parent first, so it stays under the surface.
    void SetParent(QWidget* AParent);
    TMarginsPanel* MarginsPanel() const { return FMarginsPanel; }

    // ---- properties ----
    double BandHeader() const { return FBandHeader; }
    void SetBandHeader(double Value) { FBandHeader = Value; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    bool FreeBandsPlacement() const { return FFreeBandsPlacement; }
    void SetFreeBandsPlacement(bool Value) { FFreeBandsPlacement = Value; }
    int GapBetweenBands() const { return FGapBetweenBands; }
    void SetGapBetweenBands(int Value) { FGapBetweenBands = Value; }
    bool GridAlign() const { return FGridAlign; }
    void SetGridAlign(bool Value) { FGridAlign = Value; }
    bool GridLCD() const { return FGridLCD; }
    void SetGridLCD(bool Value) { FGridLCD = Value; }
    TpgnGridType GridType() const { return FGridType; }
    void SetGridType(TpgnGridType Value);
    // Steps of 0 or below, or not finite, are ignored: every drag and grid loop divides by them.
    double GridX() const { return FGridX; }
    void SetGridX(double Value);
    double GridY() const { return FGridY; }
    void SetGridY(double Value);
    TpgnObjectList* Objects() const { return FObjects; }
    void SetObjects(TpgnObjectList* Value) { FObjects = Value; }
    double OffsetX() const { return FOffsetX; }
    void SetOffsetX(double Value) { FOffsetX = Value; }
    double OffsetY() const { return FOffsetY; }
    void SetOffsetY(double Value) { FOffsetY = Value; }
    TpgnPage* Page() const { return FPage; }
    void SetPage(TpgnPage* Value) { FPage = Value; }
    TpgnObjectList* SelectedObjects() const { return FSelectedObjects; }
    void SetSelectedObjects(TpgnObjectList* Value) { FSelectedObjects = Value; }
    bool ShowEdges() const { return FShowEdges; }
    void SetShowEdges(bool Value) { FShowEdges = Value; }
    double Scale() const { return FScale; }
    void SetScale(double Value);
    bool ShowBandCaptions() const { return FShowBandCaptions; }
    void SetShowBandCaptions(bool Value);
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value);
    // The surface's own size, in the surface pixels painting and the mouse use: the widget's
    // less its inset.
    int SurfaceWidth() const { return width() - pgnSurfaceInset; }
    int SurfaceHeight() const { return height() - pgnSurfaceInset; }
    // The paper panel's position in the parent.
    QPoint Origin() const;
    void SetOrigin(const QPoint& Value);
    const TpgnInsertion& Insertion() const { return FInsertion; }
    bool IsMouseDown() const { return FMouseDown; }
    TpgnDesignMode1 Mode() const { return FMode1; }
    TpgnDesignMode DesignMode() const { return FMode; }
    // The cursor number shown (see pgnCursorShape).
    int CursorNumber() const { return FCursor; }
    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    const QMargins& Margins() const { return FMargins; }

    // ---- events ----
    const TNotifyEvent& OnModify() const { return FOnModify; }
    void SetOnModify(TNotifyEvent Value) { FOnModify = std::move(Value); }
    const TNotifyEvent& OnEdit() const { return FOnEdit; }
    void SetOnEdit(TNotifyEvent Value) { FOnEdit = std::move(Value); }
    const TNotifyEvent& OnInsert() const { return FOnInsert; }
    void SetOnInsert(TNotifyEvent Value) { FOnInsert = std::move(Value); }
    const TpgnNotifyPositionEvent& OnNotifyPosition() const { return FOnNotifyPosition; }
    void SetOnNotifyPosition(TpgnNotifyPositionEvent Value) { FOnNotifyPosition = std::move(Value); }
    const TNotifyEvent& OnSelectionChanged() const { return FOnSelectionChanged; }
    void SetOnSelectionChanged(TNotifyEvent Value) { FOnSelectionChanged = std::move(Value); }
    const TpgnPopupEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(TpgnPopupEvent Value) { FOnPopup = std::move(Value); }

    // ---- operations ----
    // Page size and margins (report pixels); re-applies Scale and re-stacks the bands.
    void SetPageDimensions(int AWidth, int AHeight, const QMargins& AMargins);
    // Brackets every reload of the object lists: while disabled nothing is painted but the grid
    // and all input is ignored.
    void DisableUpdate();
    virtual void EnableUpdate();
    // Repaints, then reports the selection bounds (four zeros when nothing is selected).
    void UpdateView();
    // The number of selected objects; a selection holding only the page or only the report is 0.
    int SelectedCount() const;
    // Left, Top, Width, Height of one selected object (its own), or of the union of several
    // (absolute).
    TpgnRect GetSelectionBounds() const;
    // The selected object furthest right, then furthest down; it carries the scale handle.
    TpgnComponent* GetRightBottomObject() const;
    // Selects the rest of every selected object's group, raises OnSelectionChanged and repaints.
    void SelectionChanged();
    static bool ListsEqual(const TpgnObjectList& A, const TpgnObjectList& B);
    static void NormalizeCoord(TpgnComponent* Obj);
    static void NormalizeRect(TpgnRect& R);
    // Sets an object's Left; a band across the page stays at its left edge.
    static void PlaceAcross(TpgnComponent* Obj, double Left);
    // Raises OnModify when an edit is pending, then clears the pending flag.
    void DoModify();
    void GroupObjects();
    void UngroupObjects();
    // Stacks the bands (unless placement is free), re-parents objects to the band under them
    // when AttachObjects, and orders the object list with the bands first.
    void AdjustBands(bool AttachObjects);
    // Whether stacking moved or re-parented an object since the last call: the report then
    // differs from the designer's last snapshot unless it takes a new one.
    bool TakeBandsMoved() { return std::exchange(FBandsMoved, false); }
    // Grows a band so that it holds its children; children above its top push them all down.
    void AdjustBandHeight(TpgnBand* Band);

    // Hooks and operations a subclass may change.
    // Called in every drag step after snapping; may change the step or skip it.
    virtual void CheckGuides(double& KX, double& KY, bool& Skip);
    virtual void DrawObjects();
    // Deletes the selection. An object inherited from an ancestor report stops it with an error;
    // what was deleted before stays deleted and is reported.
    virtual void DeleteObjects();
    virtual void EditObject();
    // Arms insertion of AClass with a default size, or disarms it (nullptr).
    virtual void SetInsertion(const rtl::ClassInfo* AClass, double AWidth, double AHeight, uint16_t AFlag);

    // ---- painting ----
    // The whole surface on Canvas, in the surface's coordinates (what paintEvent draws).
    void DoPaint(TCanvas& Canvas);
    void DrawBackground();
    void DrawSelectionRect();
    void DrawInsertionRect();
    void DrawCross();

    // ---- input, surface pixels; the Qt handlers call these guarded ----
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y);
    virtual void MouseMove(Qt::KeyboardModifiers Shift, double X, double Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y);
    void DblClick();
    // The mouse went over the paper while an insertion or a drag is armed.
    void MouseLeave();
    // Key: the key code (8 Backspace, 9 Tab, 13 Enter, 37-40 arrows, 46 Delete).
    virtual void KeyDown(uint16_t& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift);
    void KeyUp(uint16_t& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift);

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;

    void SetCursorNumber(int Value);
    // Runs a handler Qt called: errors show in a message box and never reach Qt.
    template <class F> void Guarded(F&& Handler)
    {
        try {
            Handler();
        } catch (const rtl::Exception& E) {
            pgnErrorMsg(E.message());
        } catch (const std::exception& E) {
            pgnErrorMsg(QString::fromUtf8(E.what()));
        } catch (...) {
            pgnErrorMsg(QStringLiteral("Unknown error"));
        }
    }
    void DoNotifyPosition(const TpgnRect& R);
    // The selection bounds, or (X, Y, 0, 0) when nothing is selected.
    TpgnRect PositionOrSelection(double X, double Y) const;

    // The canvas during a paint; nullptr otherwise.
    TCanvas* FCanvas = nullptr;
    // The part a paint event repaints, surface pixels; null when everything is drawn.
    QRectF FPaintRect;

private:
    friend class TMarginsPanel;
    // The designer's surface (guides, drops, field chooser) works on the same state.
    friend class TDesignerWorkspace;

    // The caption height of the grid type, 0 while captions are hidden.
    void UpdateBandHeader();
    // Painting steps.
    void DrawGrid();
    void DrawLineGrid(double Step, bool Inch);
    void DrawDotGrid(double StepX, double StepY);
    void DrawObject(TpgnReportComponent* C);
    // Whether C may draw into the part being painted (a text object reaches no further than its
    // frame and marks); always true outside a paint event.
    bool MayReachPaint(TpgnReportComponent* C) const;
    // Whether C's box, moved by (DX, DY) and widened by Margin (surface pixels), meets the part
    // being painted; always true outside a paint event.
    bool ReachesPaint(const TpgnComponent* C, double Margin, double DX, double DY) const;
    void DrawBandDecorations(TpgnBand* Band);
    void DrawCornerMarks(TpgnComponent* C);
    void DrawScriptMark(TpgnReportComponent* C);
    void DrawHandle(double X, double Y, TAlphaColor Color);
    void DrawSelectionHandles();
    // The surface pixels of the handle at report point (X, Y): a square centred on the rounded
    // scaled point. Painting fills it and the mouse grabs it, so both round alike.
    QRect HandleSquare(double X, double Y) const;
    // Whether the surface point (X, Y) grabs the handle at report point (HX, HY): within the
    // report tolerance around the point, or on a pixel drawn for it.
    bool OnHandle(double HX, double HY, double X, double Y) const;

    // Mouse helpers.
    bool Contain(TpgnComponent* C, double X, double Y) const;
    // The topmost report component under the report point (X, Y), by Contain; nullptr for none.
    TpgnComponent* ObjectAt(double X, double Y) const;
    // Whether the object a press at the report point (X, Y) would select is no band and reaches
    // across Band's sizing edge (its bottom, or a vertical band's right): the edge lies under the
    // object there, so a click on the object selects it instead of sizing the band. An object that
    // only meets the edge leaves it to the band.
    bool CoversBandEdge(const TpgnBand* Band, double X, double Y) const;
    // The handle of C under the surface point (X, Y).
    TpgnCursorType HandleAt(TpgnComponent* C, double X, double Y) const;
    bool CheckMove(Qt::KeyboardModifiers Shift, double& DX, double& DY);
    void Hover(Qt::KeyboardModifiers Shift, double X, double Y);
    void DragStep(Qt::KeyboardModifiers Shift, double X, double Y);
    void SizeStep(TpgnComponent* C, double DX, double DY);
    void ScaleStep(double DX, double DY);
    void InsertionHover(Qt::KeyboardModifiers Shift, double X, double Y);
    void SelectByRect();
    void StartSelectionRect(double X, double Y);
    bool InputAllowed() const;
    void ResetInsertionFrame();

    // Keyboard helpers.
    void DoNudge(bool Exact, double DX, double DY);
    void DoSize(double DX, double DY);
    void DoStick(int DX, int DY);
    void DoTab();
    void FindNearest(int DX, int DY);
    TpgnComponent* SingleSelected() const;

    double FBandHeader;
    TAlphaColor FColor = 0xFFFFFFFF;
    TpgnCursorType FCT = ct0;
    bool FDblClicked = false;
    bool FDisableUpdate = false;
    bool FFreeBandsPlacement = false;
    int FGapBetweenBands = 0;
    bool FGridAlign = true;
    bool FGridLCD = true;
    TpgnGridType FGridType = gt1cm;
    double FGridX;
    double FGridY;
    TpgnInsertion FInsertion;
    double FLastMousePointX = 0;
    double FLastMousePointY = 0;
    QMargins FMargins;
    // Owned; it may share a parent that frees it first.
    QPointer<TMarginsPanel> FMarginsPanel;
    TpgnDesignMode FMode = dmSelect;
    TpgnDesignMode1 FMode1 = TpgnDesignMode1::dmNone;
    bool FModifyFlag = false;
    bool FBandsMoved = false;
    bool FMouseDown = false;
    TpgnObjectList* FObjects = nullptr;
    double FOffsetX = 0;
    double FOffsetY = 0;
    TpgnPage* FPage = nullptr;
    int FPageHeight = 0;
    int FPageWidth = 0;
    double FScale = 1;
    TpgnRect FScaleRect;
    TpgnRect FScaleRect1;
    TpgnObjectList* FSelectedObjects = nullptr;
    // Alignments of the views taken out of alignment during a move, first saved first restored.
    std::deque<int> FSavedAlign;
    // Absolute left, top, width and height of each selected object when a scale drag started,
    // in selection order.
    std::vector<TpgnRectF> FOriginalRects;
    TpgnRect FSelectionRect;
    bool FShowBandCaptions = false;
    bool FShowEdges = true;
    bool FShowGrid = true;
    TpgnBand* FSizedBand = nullptr;
    TNotifyEvent FOnModify;
    TNotifyEvent FOnEdit;
    TNotifyEvent FOnInsert;
    TpgnNotifyPositionEvent FOnNotifyPosition;
    TNotifyEvent FOnSelectionChanged;
    bool FDrawSelection = false;
    bool FDrawInsertion = false;
    TpgnPopupEvent FOnPopup;
    int FCursor = crArrow;
    // The dot-grid row last prepared, kept while width, step and colours stay.
    QImage FGridRow;
};
