#pragma once

// Small controls of the designer window: the measuring rulers beside the page, the scroll box
// that holds the design surface, and the colour and frame-line pickers opened at a tool button.
// All of them draw through TCanvas, so tests record what they paint.

#include "platform/Colors.h"

#include <QByteArray>
#include <QRectF>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QMimeData;
class TCanvas;

// A drag started on a ruler places a new guide. Its MIME type names the ruler as the source; the
// payload is "left" for the ruler docked at the left (a vertical guide) and "top" for the other.
inline constexpr const char* pgnRulerMimeType = "application/x-paginor-ruler";
// True when Mime comes from a ruler; LeftDocked tells which one.
bool pgnIsRulerMime(const QMimeData* Mime, bool& LeftDocked);

enum TpgnRulerUnits
{
    ruCM,
    ruInches,
    ruPixels,
    ruChars
};

// The measuring strip above or left of the page. Offset is where the scale begins in the control,
// Start how many pixels of the scale are scrolled away, Scale the surface's zoom; RulePosition is
// the mark, in the ruler's units. Setters store and repaint without checking: painting copes with
// any value.
class TpgnRuler : public QWidget
{
public:
    explicit TpgnRuler(QWidget* AOwner = nullptr);

    int Offset() const { return FOffset; }
    void SetOffset(int Value);
    double Scale() const { return FScale; }
    void SetScale(double Value);
    int Start() const { return FStart; }
    void SetStart(int Value);
    TpgnRulerUnits Units() const { return FUnits; }
    void SetUnits(TpgnRulerUnits Value);
    double RulePosition() const { return FPosition; }
    void SetPosition(double Value);
    // 0: the scale runs to the end of the control.
    int RulerSize() const { return FRulerSize; }
    void SetRulerSize(int Value);
    // A ruler docked at the left edge of its owner measures downward.
    bool Vertical() const { return FVertical; }
    void SetVertical(bool Value);

    // Paints the ruler on Canvas, whose coordinates are the control's; ARect is the part to paint.
    virtual void DoContentPaint(TCanvas& Canvas, const QRectF& ARect);

    // The data of a guide drag from this ruler.
    QMimeData* MakeGuideMime() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    // A press and a move past the drag distance start a guide drag; a guide dragged back over a
    // ruler is accepted, so it may pass over it.
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;

private:
    QPoint FPressPoint;
    bool FPressed = false;
    // Pixels per scale step; below 0, 0 or not finite the ruler draws no marks.
    double UnitStep() const;

    int FOffset = 0;
    double FScale = 1;
    int FStart = 0;
    TpgnRulerUnits FUnits = ruPixels;
    double FPosition = 0;
    int FRulerSize = 0;
    bool FVertical = false;
};

// The scroll box that holds the design surface. Its content (Content(), where the surface and
// its panels go) grows to cover its children and is painted light grey; keys never scroll the box
// (the surface takes them); OnPositionChanged fires after every scroll.
class TpgnScrollBox : public QScrollArea
{
public:
    static constexpr TAlphaColor ContentColor = 0xFFE0E0E0;

    explicit TpgnScrollBox(QWidget* AOwner = nullptr);
    ~TpgnScrollBox() override;

    QWidget* Content() const { return FContent; }

    std::function<void(QObject* Sender)> OnPositionChanged;

    // Paints the content's background; ARect is the part to paint, in the content's coordinates.
    virtual void DoContentPaint(QWidget& Sender, TCanvas& Canvas, const QRectF& ARect);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void scrollContentsBy(int DX, int DY) override;

private:
    QWidget* FContent;
};

// The 48 colours every colour selector of the process shows: six rows of eight, row * 8 + column.
// Entries 38 to 47 are the custom area, where $FF808080 marks a free entry. Never saved.
using TpgnColorTable = std::array<TAlphaColor, 48>;
TpgnColorTable& pgnSelectorColors();
// Puts the initial colours back (tests).
void pgnResetSelectorColors();

// A pop-up picker: it remembers where the mouse is over it and frames what lies there; the choice
// is made when a button is released over it. Tag tells the caller's handler which control opened it.
class TpgnCustomSelector : public QWidget
{
public:
    explicit TpgnCustomSelector(QWidget* AOwner = nullptr);

    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    // Takes the Qt property "Tag" of AControl (where the designer's controls keep their command),
    // opens below AControl and returns at once.
    void Popup(QWidget* AControl);

    bool MouseOver() const { return FMouseOver; }

    // The whole picture: content, then the hover frame while the mouse is over the pop-up.
    void Paint(TCanvas& Canvas);
    virtual void DoPaint(TCanvas& Canvas) = 0;
    // The frame of what lies under X, Y.
    virtual void DrawEdge(TCanvas& Canvas, double X, double Y) = 0;

protected:

    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

    // The pop-up's own background (light panel, grey frame).
    void PaintBackground(TCanvas& Canvas);

private:
    bool FMouseOver = false;
    double FX = 0;
    double FY = 0;
    int FTag = 0;
};

// The grid of 48 colours with the "Other..." button below it, which adds Color to the custom
// colours.
class TpgnColorSelector : public TpgnCustomSelector
{
public:
    explicit TpgnColorSelector(QWidget* AOwner = nullptr);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    const QString& BtnCaption() const { return FBtnCaption; }
    void SetBtnCaption(const QString& Value);

    // Fires once per choice, after the pop-up has closed.
    std::function<void(QObject* Sender)> OnColorChanged;

    // A release at X, Y (the pop-up's coordinates): a swatch sets Color, the button adds Color to
    // the custom colours; then the pop-up closes and OnColorChanged fires. Left of or above the
    // pop-up nothing is chosen and the pop-up closes silently.
    void ReleaseAt(double X, double Y);

    void DoPaint(TCanvas& Canvas) override;
    void DrawEdge(TCanvas& Canvas, double X, double Y) override;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void AddCustomColor();

    TAlphaColor FColor = 0;
    QString FBtnCaption;
};

// The six frame line styles (solid, dash, dot, dash-dot, dash-dot-dot, double), one per row.
class TpgnLineSelector : public TpgnCustomSelector
{
public:
    explicit TpgnLineSelector(QWidget* AOwner = nullptr);

    int Style() const { return FStyle; }
    void SetStyle(int Value) { FStyle = Value; }

    std::function<void(QObject* Sender)> OnStyleChanged;

    // A release at X, Y: the row under it (the last row below the pop-up) becomes Style, the
    // pop-up closes and OnStyleChanged fires. Left of or above the pop-up nothing is chosen.
    void ReleaseAt(double X, double Y);

    void DoPaint(TCanvas& Canvas) override;
    void DrawEdge(TCanvas& Canvas, double X, double Y) override;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    int FStyle = 0;
};

// ---- undo history and object clipboard ----

class TpgnComponent;
class TpgnCustomDesigner;
class TpgnPictureCache;

// The designer's undo and redo history: whole snapshots of the edited document (the report, or
// the one page of a preview designer), each the document's own XML in memory. Picture objects are
// saved with their index in the shared picture cache instead of their bitmap, so snapshots stay
// small; restoring takes the bitmaps back from the cache.
class TpgnUndoBuffer
{
public:
    TpgnUndoBuffer() = default;

    // Snapshot of ReportComponent at the end of the undo (redo) list. A save that raises leaves
    // no snapshot behind: a partial one would be loaded by a later Undo.
    void AddUndo(TpgnComponent* ReportComponent);
    void AddRedo(TpgnComponent* ReportComponent);
    // Appends the last undo snapshot to the redo list, for a document that has not changed since
    // it was taken (the last snapshot always holds the current state): what AddRedo would write,
    // without writing thousands of objects again. Raises rtl::EListError on an empty list.
    void AddRedoFromLast();
    // Loads the snapshot before the last one and drops the last one; needs UndoCount >= 2.
    void GetUndo(TpgnComponent* ReportComponent);
    // Loads the last undo snapshot and drops it: a snapshot taken only to be put back (the
    // designer's preview). Raises rtl::EListError on an empty list.
    void GetLast(TpgnComponent* ReportComponent);
    // Loads the last redo snapshot and drops it; needs RedoCount >= 1. Both raise rtl::EListError
    // with too few entries, and leave the lists as they were when the load raises.
    void GetRedo(TpgnComponent* ReportComponent);
    // Puts a snapshot of ReportComponent in place of the last undo snapshot; raises
    // rtl::EListError on an empty list, and keeps the old one when the save raises.
    void ReplaceLast(TpgnComponent* ReportComponent);
    void ClearUndo() { FUndo.clear(); }
    void ClearRedo() { FRedo.clear(); }

    int UndoCount() const { return static_cast<int>(FUndo.size()); }
    int RedoCount() const { return static_cast<int>(FRedo.size()); }
    // Not owned; shared with the clipboard.
    void SetPictureCache(TpgnPictureCache* Value) { FPictureCache = Value; }
    // The snapshot at Index of the undo list (tests, measuring).
    const QByteArray& UndoSnapshot(int Index) const { return FUndo.at(static_cast<size_t>(Index)); }

private:
    void Add(std::vector<QByteArray>& List, TpgnComponent* ReportComponent);
    void Load(const QByteArray& Snapshot, TpgnComponent* ReportComponent);

    TpgnPictureCache* FPictureCache = nullptr;
    std::vector<QByteArray> FUndo;
    std::vector<QByteArray> FRedo;
};

// Copies the designer's selected objects to the system clipboard as text (the marker line
// "#QTM clipboard#", LF, CR, then one element per object, positions relative to the selection's
// top-left corner) and pastes such text into the page being designed. A picture travels as its
// bitmap, never as its index in a picture cache: the text may be pasted in another window, whose
// cache holds other pictures; the pasting window adds it to its own cache. References to other
// components travel by name, as the object's template writes them. A subreport's element holds
// its page's element, which holds the page's objects nested as a template nests them, so that a
// pasted subreport gets a page of its own with copies of them, in any report.
class TpgnClipboard
{
public:
    static inline const QString Marker = QStringLiteral("#QTM clipboard#");

    explicit TpgnClipboard(TpgnCustomDesigner* ADesigner) : FDesigner(ADesigner) {}

    void Copy();
    // The clipboard text is outside input: without the marker nothing happens; every element is
    // read and checked before anything changes, so a damaged text (rtl::EReadError) or an
    // unknown class (the registry's rtl::EClassNotFound) raises and pastes nothing. Only report
    // objects are made, and the pages subreports carry, never other pages or reports; names that
    // clash or are no identifier are replaced by unique ones. References are set once every
    // object has its name: to the pasted object that brought the name, else to the report's
    // object of that name and class; to nothing when that is another pasted object or there is
    // none. Each pasted subreport shows a page of its own, made at the end of the report: the
    // page it brought, else an empty one; without MakePages (no page may be made) subreports are
    // not pasted.
    void Paste(bool MakePages = true);
    // The clipboard text starts with the marker.
    bool PasteAvailable() const;
    // The window's cache, which pasted pictures join (not owned).
    void SetPictureCache(TpgnPictureCache* Value) { FPictureCache = Value; }

private:
    TpgnCustomDesigner* FDesigner;
    TpgnPictureCache* FPictureCache = nullptr;
};
