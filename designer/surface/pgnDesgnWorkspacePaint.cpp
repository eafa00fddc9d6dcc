// The design surface: painting of the surface and of the paper panel. Everything goes through
// TCanvas, so tests record it.

#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/surface/pgnDesgnWorkspaceUtils.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"

#include <QTransform>

#include <cmath>

using namespace pgnDesgn;

namespace {

constexpr TAlphaColor clGridDot = 0xFF808080;
constexpr TAlphaColor clBandOutline = 0xFF808080;
constexpr TAlphaColor clDataStrip = 0xFFE0A730;
constexpr TAlphaColor clOtherStrip = 0xFFD3D3D3;
constexpr TAlphaColor clVDataStrip = 0xFFEEBB00;
constexpr TAlphaColor clVOtherStrip = 0xFF808080;
constexpr TAlphaColor clScaleHandle = 0xFF008080;
constexpr TAlphaColor clScriptMark = 0xFFFF0000;
constexpr TAlphaColor clShadow = 0xFF505050;
constexpr TAlphaColor clMarginFrame = 0xFFC0C0C0;

// Every stroke drawn on the surface is one pixel wide; callers choose only the colour and dash, so
// the thickness never carries over from an earlier helper.
void SetLineStroke(TCanvas& Canvas, TAlphaColor Color, TStrokeDash Dash = sdSolid)
{
    Canvas.SetStrokeColor(Color);
    Canvas.SetStrokeThickness(1);
    Canvas.SetStrokeDash(Dash);
}

// Keeps the canvas state of one paint, and forgets the canvas afterwards, whatever happens.
class PaintScope
{
public:
    PaintScope(TCanvas& Canvas, TCanvas*& Field)
        : FCanvas(Canvas)
        , FField(Field)
        , FState(Canvas.SaveState())
    {
        FField = &Canvas;
    }
    // Runs on any exit from DoPaint, exceptions included: the paint's clip, matrix and stroke
    // settings are undone and the field is null again, so FCanvas is set only during a paint.
    ~PaintScope()
    {
        FCanvas.RestoreState(FState);
        FField = nullptr;
    }

private:
    TCanvas& FCanvas;
    // A reference to the workspace's own pointer, so assigning through it changes the workspace's
    // field.
    TCanvas*& FField;
    TCanvasSaveState FState;
};

// True when any of the component's four print and preview handlers holds text, or, for a dialog
// control, any of its ten input handlers, or, for a band, its height handler; an empty string
// counts as no handler.
bool HasScriptEvent(TpgnReportComponent* C)
{
    if (!C->OnAfterData().isEmpty() || !C->OnAfterPrint().isEmpty() || !C->OnBeforePrint().isEmpty() ||
        !C->OnPreviewClick().isEmpty())
        return true;
    if (auto* d = dynamic_cast<TpgnDialogControl*>(C))
        return !d->OnClick().isEmpty() || !d->OnDblClick().isEmpty() || !d->OnEnter().isEmpty() ||
               !d->OnExit().isEmpty() || !d->OnKeyDown().isEmpty() || !d->OnKeyPress().isEmpty() ||
               !d->OnKeyUp().isEmpty() || !d->OnMouseDown().isEmpty() || !d->OnMouseMove().isEmpty() ||
               !d->OnMouseUp().isEmpty();
    if (auto* b = dynamic_cast<TpgnBand*>(C))
        return !b->OnAfterCalcHeight().isEmpty();
    return false;
}

} // namespace

// The order fixes the stacking: background and grid first, then the page and the objects, then the
// selection rectangle, insertion rectangle and cross on top. With FDisableUpdate set, only the
// background and these overlays are drawn.
void TpgnDesignerWorkspace::DoPaint(TCanvas& Canvas)
{
    PaintScope scope(Canvas, FCanvas);
    DrawBackground();
    if (!FDisableUpdate) {
        if (auto* page = dynamic_cast<TpgnReportPage*>(FPage))
            page->Draw(Canvas, FScale, FScale, -FMargins.left() * FScale, -FMargins.top() * FScale);
        DrawObjects();
    }
    DrawSelectionRect();
    DrawInsertionRect();
    DrawCross();
}

void TpgnDesignerWorkspace::DrawBackground()
{
    FCanvas->SetFillColor(FColor);
    // Covers the whole surface, so the dot grid can stamp only its dots on top.
    FCanvas->FillRect(QRectF(0, 0, SurfaceWidth(), SurfaceHeight()), 0, 0, 1);
    if (FShowGrid)
        DrawGrid();
}

void TpgnDesignerWorkspace::DrawGrid()
{
    switch (FGridType) {
    case gt1pt:
    case gtDialog:
    // Point, dialog and character grids are dots at the workspace's own scaled spacing; the
    // centimetre and inch grids are lines at a fixed unit step.
    case gtChar: DrawDotGrid(FGridX * FScale, FGridY * FScale); break;
    case gt1cm: DrawLineGrid(FScale * pg01cm, false); break;
    case gt1in: DrawLineGrid(FScale * pg01in, true); break;
    case gtNone: break;
    }
}

void TpgnDesignerWorkspace::DrawDotGrid(double StepX, double StepY)
{
    // Invalid steps, and steps of 2 pixels or less, draw no dots at all.
    if (!ValidStep(StepX) || !ValidStep(StepY) || StepX <= 2 || StepY <= 2)
        return;
    const int w = SurfaceWidth();
    const int h = SurfaceHeight();
    if (w <= 0 || h <= 0)
        return;
    // A dialog grid has black dots; every other dot grid uses the grey.
    const QRgb dot = FGridType == gtDialog ? clBlack : clGridDot;
    // The background is already painted, so the row carries only its dots.
    if (FGridRow.width() != w)
        FGridRow = QImage(w, 1, QImage::Format_ARGB32);
    // Clears the dots of the last paint, whose step may have been different.
    FGridRow.fill(Qt::transparent);
    // Dots fall on rounded multiples of the step, half to even: a step of 8.5 puts them at 0, 8,
    // 17 and 26, since 25.5 rounds to 26.
    for (double k = 0;; ++k) {
        const double x = RoundF(k * StepX);
        if (x >= w)
            break;
        FGridRow.setPixel(static_cast<int>(x), 0, dot);
    }
    for (double k = 0;; ++k) {
        const double y = RoundF(k * StepY);
        if (y >= h)
            break;
        // One prepared row is stamped at each rounded multiple of StepY, so the work is one bitmap
        // draw per dot row rather than one call per dot.
        FCanvas->DrawBitmap(FGridRow, QRectF(0, 0, w, 1), QRectF(0, y, w, 1), 1, true);
    }
}

// Lines are clipped to the printable area, that is the page less its margins, scaled. Each
// position gets both a vertical and a horizontal line, up to the page width or height, whichever
// belongs to the surface's longer side.
void TpgnDesignerWorkspace::DrawLineGrid(double Step, bool Inch)
{
    if (!ValidStep(Step))
        return;
    const TAlphaColor light = FGridLCD ? 0xFFF2F2F2 : 0xFFF8F8F8;
    const TAlphaColor dark = FGridLCD ? 0xFFE2E2E2 : 0xFFE8E8E8;
    const double clipWidth = (FPageWidth - FMargins.left() - FMargins.right()) * FScale;
    const double clipHeight = (FPageHeight - FMargins.top() - FMargins.bottom()) * FScale;
    // The clip is saved and restored so it does not also clip the objects drawn afterwards.
    const TCanvasSaveState state = FCanvas->SaveState();
    FCanvas->IntersectClipRect(QRectF(0, 0, clipWidth, clipHeight));
    SetLineStroke(*FCanvas, dark);
    const double limit = (SurfaceWidth() > SurfaceHeight() ? FPageWidth : FPageHeight) * FScale;
    const double lineBottom = FPageHeight * FScale;
    const double lineRight = SurfaceWidth();
    // Only every fifth line shows on a centimetre grid; at most one line per pixel whatever
    // the step, so a tiny step does not loop millions of times.
    const double inc = Inch ? 1 : 5;
    double lastPixel = -1;
    for (double k = 0; k * Step < limit;) {
        const double p = RoundF(k * Step);
        if (p > lastPixel) {
            lastPixel = p;
            // Lines whose k is a multiple of 10 are dark: on a centimetre grid k runs 0, 5, 10,
            // 15, so dark and light alternate; on an inch grid every tenth line is dark.
            FCanvas->SetStrokeColor(std::fmod(k, 10) == 0 ? dark : light);
            // The half-pixel offset centres a one-pixel stroke on a pixel so it covers one column
            // or row.
            FCanvas->DrawLine(QPointF(p + 0.5, 0), QPointF(p + 0.5, lineBottom));
            FCanvas->DrawLine(QPointF(0, p + 0.5), QPointF(lineRight, p + 0.5));
        }
        double next = k + inc;
        // The smallest k whose position lies past the half pixel after the last drawn line,
        // rounded up to a multiple of inc. With a step of 0.01 on a centimetre grid, after k = 0
        // the loop jumps to k = 50 instead of stepping by 5.
        const double firstOnNextPixel = std::ceil((lastPixel + 0.5) / Step);
        if (firstOnNextPixel > next)
            next = std::ceil(firstOnNextPixel / inc) * inc;
        k = next;
    }
    FCanvas->RestoreState(state);
}

void TpgnDesignerWorkspace::DrawObjects()
{
    // Children are aligned first so the positions drawn below are current.
    if (auto* page = dynamic_cast<TpgnReportPage*>(FPage))
        page->AlignChildren();
    // Objects are drawn in list order, so a later object covers an earlier one.
    if (FObjects)
        for (TpgnComponent* c : *FObjects)
            if (auto* rc = dynamic_cast<TpgnReportComponent*>(c))
                DrawObject(rc);
    // Selection handles are left out while a mouse button is held down.
    if (!FMouseDown)
        DrawSelectionHandles();
    // A dialog page selected alone gets handles at its bottom right corner and the middles of its
    // right and bottom edges, set slightly inside its client area in unscaled units.
    if (FSelectedObjects && FSelectedObjects->size() == 1)
        if (auto* dialog = dynamic_cast<TpgnDialogPage*>(FSelectedObjects->front())) {
            const double w = dialog->ClientWidth();
            const double h = dialog->ClientHeight();
            DrawHandle(w - 2, h - 2, clBlack);
            DrawHandle(w - 2, h / 2 - 1, clBlack);
            DrawHandle(w / 2 - 1, h - 2, clBlack);
        }
}

// Tells whether an object's scaled box, grown by Margin pixels on each side, meets the area being
// repainted. A null paint area means the whole surface, and non-finite coordinates also give true,
// so such objects are drawn rather than dropped. normalized keeps a box of negative width or
// height.
bool TpgnDesignerWorkspace::ReachesPaint(const TpgnComponent* C, double Margin, double DX, double DY) const
{
    if (FPaintRect.isNull())
        return true;
    const double x = C->AbsLeft() * FScale + DX;
    const double y = C->AbsTop() * FScale + DY;
    const double w = C->Width() * FScale;
    const double h = C->Height() * FScale;
    if (!std::isfinite(x + y + w + h + Margin))
        return true;
    return QRectF(x, y, w, h).normalized().adjusted(-Margin, -Margin, Margin, Margin).intersects(FPaintRect);
}

bool TpgnDesignerWorkspace::MayReachPaint(TpgnReportComponent* C) const
{
    // Only text objects are skipped: a page holds thousands of them, their text is clipped to
    // their box, and laying it out is most of the painting.
    auto* memo = dynamic_cast<TpgnCustomMemoView*>(C);
    if (FPaintRect.isNull() || !memo)
        return true;
    // The frame's widest line and the corner and script marks (up to 9 pixels in) may pass the
    // bounds of a small object.
    double reach = 10;
    if (const TpgnFrame* frame = memo->Frame())
        for (double w : {frame->Width(), frame->LeftLine()->Width(), frame->TopLine()->Width(),
                         frame->RightLine()->Width(), frame->BottomLine()->Width()})
            reach = std::max(reach, 10 + std::fabs(w));
    return ReachesPaint(C, reach * FScale + 2, FOffsetX, FOffsetY);
}

void TpgnDesignerWorkspace::DrawObject(TpgnReportComponent* C)
{
    auto* band = dynamic_cast<TpgnBand*>(C);
    // A vertical band always has its top reset to 0 before drawing.
    if (band && band->Vertical())
        band->SetTop(0);
    // The design flag and the band's top are set even for objects skipped because they lie outside
    // the paint area.
    C->SetIsDesigning(true);
    if (!MayReachPaint(C))
        return;
    C->Draw(*FCanvas, FScale, FScale, FOffsetX, FOffsetY);
    if (band)
        DrawBandDecorations(band);
    DrawCornerMarks(C);
    DrawScriptMark(C);
}

// A horizontal band gets an outline that starts FBandHeader units above its top, a coloured
// caption strip in that header, and dotted boxes for its columns. A vertical band gets its strip
// on the left with a rotated caption.
void TpgnDesignerWorkspace::DrawBandDecorations(TpgnBand* Band)
{
    TCanvas& canvas = *FCanvas;
    const double s = FScale;
    const bool data = dynamic_cast<TpgnDataBand*>(Band) != nullptr;
    TCanvasFont font;
    font.Family = QStringLiteral("Tahoma");
    if (!Band->Vertical()) {
        const double y0 = RoundF((Band->Top() - FBandHeader) * s);
        SetLineStroke(canvas, clBandOutline);
        canvas.DrawRect(QRectF(QPointF(0.5, y0 + 0.5), QPointF(RoundF(Band->Width() * s) + 0.5,
                                                              RoundF((Band->Top() + Band->Height()) * s) + 0.5)),
                        0, 0);
        auto* dataBand = dynamic_cast<TpgnDataBand*>(Band);
        if (FShowBandCaptions) {
            canvas.SetFillColor(data ? clDataStrip : clOtherStrip);
            canvas.FillRect(QRectF(QPointF(1, y0 + 1), QPointF(RoundF(Band->Width() * s), RoundF(Band->Top() * s))),
                            0, 0);
            // Caption text is 10 at scale 1 and grows with the scale.
            font.Size = RoundF(s * 10);
            font.Style = TFontStyles{fsBold};
            canvas.SetFont(font);
            canvas.SetFillColor(clBlack);
            const QString kind = pgnResources().Get(Band->GetBandName());
            canvas.FillText(QRectF(QPointF(6, y0 + 2), QPointF(Band->Width(), y0 + 22)), kind, false, 1,
                            TTextAlign::Leading, TTextAlign::Leading);
            // Measured while the bold font is still set, so the regular ": Name" starts right
            // after the bold band kind.
            const double x = 6 + canvas.TextWidth(kind);
            font.Style = TFontStyles();
            canvas.SetFont(font);
            canvas.FillText(QRectF(QPointF(x, y0 + 2), QPointF(std::max(x, Band->Width()), y0 + 22)),
                            QStringLiteral(": ") + Band->Name(), false, 1, TTextAlign::Leading, TTextAlign::Leading);
            QString extra;
            // The right-hand text of a data band is its data set's alias when it has one and the
            // band belongs to a report, otherwise its row count if non-zero; a group header shows
            // its condition.
            if (dataBand) {
                auto* report = dynamic_cast<TpgnReport*>(Band->Report());
                if (dataBand->DataSet() && report)
                    extra = report->GetAlias(dataBand->DataSet());
                else if (dataBand->RowCount() != 0)
                    extra = QString::number(dataBand->RowCount());
            } else if (auto* group = dynamic_cast<TpgnGroupHeader*>(Band)) {
                extra = group->Condition();
            }
            if (!extra.isEmpty()) {
                const double w = canvas.TextWidth(extra);
                // Ends the text 3 pixels inside the band's scaled right edge, measured in the
                // regular font now set.
                const double x1 = Band->Width() * s - w - 3;
                canvas.FillText(QRectF(QPointF(x1, y0 + 3), QPointF(x1 + w, y0 + 22)), extra, false, 1,
                                TTextAlign::Leading, TTextAlign::Leading);
            }
        }
        if (dataBand && dataBand->Columns() > 1) {
            SetLineStroke(canvas, clBlack, sdDot);
            // Column i starts at (i - 1) times the column width plus the gap, so a band with 3
            // columns of 50 and a gap of 10 gets boxes at 0, 60 and 120.
            const double pitch = dataBand->ColumnWidth() + dataBand->ColumnGap();
            for (int i = 1; i <= dataBand->Columns(); ++i) {
                const double left = pitch * (i - 1);
                canvas.DrawRect(QRectF(QPointF(left * s, Band->Top() * s),
                                       QPointF((left + dataBand->ColumnWidth()) * s, (Band->Top() + Band->Height()) * s)),
                                0, 0);
            }
        }
        return;
    }
    // A vertical band: the strip lies left of it, its caption reads upward from the strip's bottom.
    const double x0 = RoundF((Band->Left() - FBandHeader) * s);
    // The bottom of the outline, the strip and the caption, in pixels from the top of the surface.
    const double bottom = RoundF(Band->Height() * s);
    SetLineStroke(canvas, clBandOutline);
    canvas.DrawRect(QRectF(QPointF(x0, 0), QPointF(RoundF((Band->Left() + Band->Width()) * s) + 1, bottom)), 0, 0);
    if (!FShowBandCaptions)
        return;
    const double stripRight = RoundF(Band->Left() * s);
    canvas.SetFillColor(data ? clVDataStrip : clVOtherStrip);
    canvas.FillRect(QRectF(QPointF(x0 + 1, 1), QPointF(stripRight, bottom)), 0, 0);
    font.Size = RoundF(s * 8);
    canvas.SetFont(font);
    canvas.SetFillColor(clBlack);
    const TCanvasSaveState state = canvas.SaveState();
    // The text is turned by -90 degrees and moved to the strip's bottom left, in the current
    // matrix's space, so it reads upward. Its box is the strip's height less 4 by its width less
    // 2, kept at no less than zero for a tiny band.
    canvas.SetMatrix(QTransform().rotate(-90) * QTransform::fromTranslate(x0 + 2, bottom - 2) * canvas.Matrix());
    canvas.FillText(QRectF(0, 0, std::max(0.0, bottom - 4), std::max(0.0, stripRight - x0 - 2)),
                    pgnResources().Get(Band->GetBandName()) + QStringLiteral(": ") + Band->Name(), false, 1,
                    TTextAlign::Leading, TTextAlign::Leading);
    // Undoes the rotation so later drawing is not turned.
    canvas.RestoreState(state);
}

void TpgnDesignerWorkspace::DrawCornerMarks(TpgnComponent* C)
{
    auto* view = dynamic_cast<TpgnView*>(C);
    // Marks are drawn only for non-line views, when edges are shown and the page is not a data
    // page.
    if (!view || dynamic_cast<TpgnCustomLineView*>(C) || !FShowEdges || dynamic_cast<TpgnDataPage*>(FPage))
        return;
    // A view without a frame counts as one with no sides, so it gets marks.
    const TpgnFrameTypes typ = view->Frame() ? view->Frame()->Typ() : TpgnFrameTypes();
    // A frame with all four sides already shows the edges.
    if (typ.Contains(ftLeft) && typ.Contains(ftRight) && typ.Contains(ftTop) && typ.Contains(ftBottom))
        return;
    const double l = C->AbsLeft();
    const double t = C->AbsTop();
    const double r = l + C->Width();
    const double b = t + C->Height();
    SetLineStroke(*FCanvas, clBlack);
    const auto line = [&](double X1, double Y1, double X2, double Y2) {
        FCanvas->DrawLine(QPointF(RoundF(X1 * FScale) + 0.5, RoundF(Y1 * FScale) + 0.5),
                          QPointF(RoundF(X2 * FScale) + 0.5, RoundF(Y2 * FScale) + 0.5));
    };
    // Eight short ticks, 3 or 4 units long, mark the four corners in page units; each end point is
    // scaled and rounded on its own.
    line(l, t + 3, l, t);
    line(l, t, l + 4, t);
    line(l, b - 3, l, b);
    line(l, b, l + 4, b);
    line(r - 3, t, r, t);
    line(r, t, r, t + 4);
    line(r - 3, b, r, b);
    line(r, b, r, b - 4);
}

void TpgnDesignerWorkspace::DrawScriptMark(TpgnReportComponent* C)
{
    if (!HasScriptEvent(C))
        return;
    auto* band = dynamic_cast<TpgnBand*>(C);
    // On a horizontal band the mark is raised into the header strip, FBandHeader minus 2 units
    // above the band's top.
    const double d = band && !band->Vertical() ? 2 - FBandHeader : 0;
    const double l = C->AbsLeft();
    const double t = C->AbsTop();
    SetLineStroke(*FCanvas, clScriptMark);
    // Four red rows of 7, 5, 3 and 1 units, each one unit lower and one further in, form a small
    // triangle from 2 to 9 units right of the left edge.
    for (int i = 0; i < 4; ++i) {
        const double x = l + 2 + i;
        const double y = RoundF((t + d + 1 + i) * FScale) + 0.5;
        FCanvas->DrawLine(QPointF(RoundF(x * FScale) + 0.5, y), QPointF(RoundF((x + 7 - 2 * i) * FScale) + 0.5, y));
    }
}

QRect TpgnDesignerWorkspace::HandleSquare(double X, double Y) const
{
    // The handle is 7 pixels above scale 1.7, 3 pixels below 0.7 and 5 otherwise, centred on the
    // scaled point: X = 10 at scale 1 gives the pixels 8 to 12.
    const int n = FScale > 1.7 ? 7 : FScale < 0.7 ? 3 : 5;
    return QRect(RoundInt(X * FScale) - n / 2, RoundInt(Y * FScale) - n / 2, n, n);
}

void TpgnDesignerWorkspace::DrawHandle(double X, double Y, TAlphaColor Color)
{
    const QRect square = HandleSquare(X, Y);
    SetLineStroke(*FCanvas, Color);
    // The square is filled by one horizontal line per pixel row rather than by a fill.
    for (int y = square.top(); y <= square.bottom(); ++y)
        FCanvas->DrawLine(QPointF(square.left(), y + 0.5), QPointF(square.left() + square.width(), y + 0.5));
}

void TpgnDesignerWorkspace::DrawSelectionHandles()
{
    const int count = SelectedCount();
    // Only with more than one object selected does the bottom right handle of the right-bottom
    // object get the scale colour.
    TpgnComponent* rightBottom = count > 1 ? GetRightBottomObject() : nullptr;
    for (int i = 0; i < count; ++i) {
        TpgnComponent* c = (*FSelectedObjects)[i];
        if (!ReachesPaint(c, 8, 0, 0)) // a handle's square stays within 4 pixels of its point
            continue;
        // A line view gets handles only at its start and end corners.
        const bool line = dynamic_cast<TpgnCustomLineView*>(c) != nullptr;
        const double l = c->AbsLeft();
        const double t = c->AbsTop();
        const double r = l + c->Width();
        const double b = t + c->Height();
        DrawHandle(l, t, clBlack);
        if (!line) {
            DrawHandle(r, t, clBlack);
            DrawHandle(l, b, clBlack);
        }
        DrawHandle(r, b, c == rightBottom ? clScaleHandle : clBlack);
        // Mid-edge handles are added only when a single object that is not a line is selected.
        if (count == 1 && !line) {
            DrawHandle(l + c->Width() / 2, t, clBlack);
            DrawHandle(l + c->Width() / 2, b, clBlack);
            DrawHandle(l, t + c->Height() / 2, clBlack);
            DrawHandle(r, t + c->Height() / 2, clBlack);
        }
    }
}

void TpgnDesignerWorkspace::DrawSelectionRect()
{
    if (!FDrawSelection)
        return;
    // The selection rectangle is already in pixels, so it is not scaled, unlike the insertion
    // rectangle.
    TpgnRect r = FSelectionRect;
    NormalizeRect(r);
    SetLineStroke(*FCanvas, clBlack, sdDot);
    FCanvas->DrawRect(QRectF(QPointF(RoundF(r.Left) + 0.5, RoundF(r.Top) + 0.5),
                             QPointF(RoundF(r.Right) + 0.5, RoundF(r.Bottom) + 0.5)),
                      0, 0, 0.5);
}

void TpgnDesignerWorkspace::DrawInsertionRect()
{
    if (!FDrawInsertion)
        return;
    // The insertion keeps a corner and a size that may be negative while dragging up or left; the
    // rectangle built from them is normalized before drawing.
    TpgnRect r{FInsertion.Left, FInsertion.Top, FInsertion.Left + FInsertion.Width, FInsertion.Top + FInsertion.Height};
    NormalizeRect(r);
    SetLineStroke(*FCanvas, clBlack, sdDot);
    FCanvas->DrawRect(QRectF(QPointF(RoundF(r.Left * FScale) + 0.5, RoundF(r.Top * FScale) + 0.5),
                             QPointF(RoundF(r.Right * FScale) + 0.5, RoundF(r.Bottom * FScale) + 0.5)),
                      0, 0);
}

void TpgnDesignerWorkspace::DrawCross()
{
    // The cross shows only while a line is being inserted.
    if (FMode1 != dmInsertLine)
        return;
    const TpgnInsertion& ins = FInsertion;
    double px = ins.Left;
    double py = ins.Top;
    // While dragging, the cross follows the line's end. With Flags set, both coordinates follow;
    // otherwise only the larger direction moves, so the line stays horizontal or vertical. Equal
    // sizes move only y.
    if (FMouseDown) {
        if (ins.Flags != 0 || std::fabs(ins.Height) < std::fabs(ins.Width))
            px = ins.Left + ins.Width;
        if (ins.Flags != 0 || std::fabs(ins.Height) >= std::fabs(ins.Width))
            py = ins.Top + ins.Height;
    }
    const double x = RoundF(px * FScale);
    const double y = RoundF(py * FScale);
    SetLineStroke(*FCanvas, clBlack);
    // The cross is 8 pixels wide and high, centred on the rounded point.
    FCanvas->DrawLine(QPointF(x - 3.5, y + 0.5), QPointF(x + 4.5, y + 0.5));
    FCanvas->DrawLine(QPointF(x + 0.5, y - 3.5), QPointF(x + 0.5, y + 4.5));
    // While dragging, the line from the start point to the cross is drawn as well.
    if (FMouseDown)
        FCanvas->DrawLine(QPointF(RoundF(ins.Left * FScale) + 0.5, RoundF(ins.Top * FScale) + 0.5),
                          QPointF(x + 0.5, y + 0.5));
}

// Fills the panel, shades its bottom and right edges, then draws a dashed frame where the margins
// meet the printable area. A left margin of 20 at scale 1.5 puts the left side at 30 - 0.5 -
// pgnSurfaceInset.
void TMarginsPanel::DoPaint(TCanvas& Canvas)
{
    const double w = width();
    const double h = height();
    const QMargins& m = FWorkspace->Margins();
    const double s = FWorkspace->Scale();
    Canvas.SetFillColor(FColor);
    Canvas.FillRect(QRectF(QPointF(0, 0), QPointF(w - 1, h - 1)), 0, 0);
    SetLineStroke(Canvas, clShadow);
    Canvas.DrawLine(QPointF(1, h - 1), QPointF(w - 1, h - 1));
    Canvas.DrawLine(QPointF(w - 1, h - 1), QPointF(w - 1, 0));
    // Left and top, the surface widget reaches its inset into the margins: the frame stays outside.
    const double l = RoundF(m.left() * s) - 0.5 - pgnSurfaceInset;
    const double t = RoundF(m.top() * s) - 0.5 - pgnSurfaceInset;
    // The right and bottom sides sit one and a half pixels outside the edges left by the margins.
    const double r = w - RoundF(m.right() * s) + 1.5;
    const double b = h - RoundF(m.bottom() * s) + 1.5;
    SetLineStroke(Canvas, clMarginFrame, sdDash);
    QPolygonF frame;
    frame << QPointF(l, t) << QPointF(l, b) << QPointF(r, b) << QPointF(r, t) << QPointF(l, t);
    Canvas.DrawPolygon(frame);
}
