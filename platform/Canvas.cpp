/*
 * Drawing through an abstract canvas that keeps its stroke, fill, font and matrix with a save
 * stack, and passes clip and matrix changes to backend hooks. Arcs and rectangles with shaped
 * corners or partial sides are built as paths, and the base falls back from paths to polygons and
 * lines. PainterCanvas draws on a QPainter, either borrowed and handed back as it came or owned
 * and begun on a device. It saves the painter lazily, once per canvas save level, and caches its
 * Qt font, text pen and line placement. TBitmap holds premultiplied ARGB32 pixels and a canvas
 * made on demand, whose painter is always ended before the pixels are replaced and then begun
 * again on the new image.
 */
#include "platform/Canvas.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QGlyphRun>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <sys/mman.h>

// ---- TCanvas ----

TCanvas::TCanvas(std::shared_ptr<platform::TextMeasurer> Measurer) : FMeasurer(std::move(Measurer))
{
    // A null measurer becomes the default one, and SetMeasurer ignores null, so FMeasurer is never
    // null and TextWidth and TextSize call it without a check.
    if (!FMeasurer)
        FMeasurer = platform::defaultTextMeasurer();
}

TCanvas::~TCanvas() = default;

// Choosing sdCustom makes the list and offset take effect; ApplyStroke uses the offset only for
// custom dashes.
void TCanvas::SetCustomDash(const QList<double>& Dash, double Offset)
{
    FState.Stroke.CustomDash = Dash;
    FState.Stroke.DashOffset = Offset;
    FState.Stroke.Dash = sdCustom;
}

// The matrix is kept in the state, so SaveState and RestoreState carry it; DoSetMatrix passes it
// on to the backend.
void TCanvas::SetMatrix(const QTransform& Value)
{
    FState.Matrix = Value;
    DoSetMatrix(Value);
}

// The token holds the index of the pushed entry, which is the depth before the push. Example: with
// an empty stack the token gets 0, and restoring it pops until the stack is empty again.
TCanvasSaveState TCanvas::SaveState()
{
    FSaved.push_back(FState);
    DoSaveState();
    TCanvasSaveState state;
    state.FDepth = static_cast<int>(FSaved.size()) - 1;
    return state;
}

// Pops down to the token's depth, ending with the state saved by that SaveState call. Levels saved
// after it are undone too, each with its own DoRestoreState. Restoring the same token twice finds
// the stack already at that depth and does nothing; an unassigned token also does nothing.
void TCanvas::RestoreState(const TCanvasSaveState& State)
{
    if (!State.Assigned())
        return;
    while (static_cast<int>(FSaved.size()) > State.FDepth) {
        FState = std::move(FSaved.back());
        FSaved.pop_back();
        DoRestoreState();
    }
}

// The clip is not part of the base state: only the backend holds it, and its save hooks keep it in
// step with SaveState and RestoreState.
void TCanvas::IntersectClipRect(const QRectF& Rect)
{
    DoIntersectClipRect(Rect);
}

void TCanvas::ExcludeClipRect(const QRectF& Rect)
{
    DoExcludeClipRect(Rect);
}

void TCanvas::SetClipRects(const QList<QRectF>& Rects)
{
    DoSetClipRects(Rects);
}

void TCanvas::ResetClipRect()
{
    DoResetClipRect();
}

// The base canvas clears nothing; PainterCanvas overrides it.
void TCanvas::ClearRect(const QRectF&, TAlphaColor) {}

// The device rectangle is mapped back through the inverse matrix, so the clear covers the whole
// device. Example: under a 2x scale a 200x100 device becomes the canvas rectangle 0,0,100,50. With
// a singular matrix the device rectangle is used as it is.
void TCanvas::Clear(TAlphaColor Color)
{
    const QRectF device(0, 0, Width(), Height());
    ClearRect(FState.Matrix.isInvertible() ? FState.Matrix.inverted().mapRect(device) : device, Color);
}

// For backends that only fill polygons; PainterCanvas overrides this to fill the path in one draw.
void TCanvas::FillPath(const QPainterPath& Path, double AOpacity)
{
    for (const QPolygonF& polygon : Path.toFillPolygons())
        FillPolygon(polygon, AOpacity);
}

// Closed subpaths go to DrawPolygon and open ones become a chain of lines, so a backend needs only
// those two; a one-point subpath draws nothing.
void TCanvas::DrawPath(const QPainterPath& Path, double AOpacity)
{
    for (const QPolygonF& polygon : Path.toSubpathPolygons()) {
        if (polygon.isClosed())
            DrawPolygon(polygon, AOpacity);
        else
            for (qsizetype i = 1; i < polygon.size(); ++i)
                DrawLine(polygon[i - 1], polygon[i], AOpacity);
    }
}

// Uses the winding rule, as PainterCanvas::FillPath does, so a point inside an overlap of subpaths
// counts as inside; the copy is needed because Path is const.
bool TCanvas::PtInPath(const QPointF& P, const QPainterPath& Path)
{
    QPainterPath winding = Path;
    winding.setFillRule(Qt::WindingFill);
    return winding.contains(P);
}

namespace {

// Radius holds the two half-axes, so the box runs from Center minus them to Center plus them.
QRectF ellipseBox(const QPointF& Center, const QPointF& Radius)
{
    return QRectF(Center - Radius, Center + Radius);
}

} // namespace

// Qt counts angles counter-clockwise on the screen; the canvas clockwise.
void TCanvas::FillArc(const QPointF& Center, const QPointF& Radius, double StartAngle, double SweepAngle,
                      double AOpacity)
{
    QPainterPath path(Center);
    // Example: StartAngle 0 and SweepAngle 90 become 0 and -90 for Qt, which runs from the
    // right-hand point clockwise down to the bottom point on screen. closeSubpath then returns to
    // the centre, so the fill is a pie slice.
    path.arcTo(ellipseBox(Center, Radius), -StartAngle, -SweepAngle);
    path.closeSubpath();
    FillPath(path, AOpacity);
}

void TCanvas::DrawArc(const QPointF& Center, const QPointF& Radius, double StartAngle, double SweepAngle,
                      double AOpacity)
{
    QPainterPath path;
    // arcMoveTo puts the pen on the arc's start without a line from anywhere, so the outline is
    // the arc alone, with no radii.
    path.arcMoveTo(ellipseBox(Center, Radius), -StartAngle);
    path.arcTo(ellipseBox(Center, Radius), -StartAngle, -SweepAngle);
    DrawPath(path, AOpacity);
}

namespace {

// One corner walked clockwise: from A on the side before it to B on the side after it; V is the
// rectangle's own corner, W the point across from it.
struct CornerWalk
{
    // A is where the side before the corner stops and B is where the next side starts; for an
    // uncut corner all three points are V.
    QPointF A, B, V;
    // False when either radius is not positive or the corner is not in the chosen set.
    bool Cut;
};

// Kappa of a quarter ellipse drawn with one cubic curve.
constexpr double kKappa = 0.5522847498;

// Expects the pen at A and leaves it at B.
void appendCorner(QPainterPath& Path, const CornerWalk& C, platform::TCornerType Type)
{
    if (!C.Cut) {
        Path.lineTo(C.V);
        return;
    }
    // W mirrors V across the chord A–B. Example: at the top right of a rectangle with right edge
    // 100, top 0, rx 10 and ry 5, A is (90,0), B is (100,5), V is (100,0) and W is (90,5). ctRound
    // bends towards V, ctInnerRound bends towards W (into the rectangle), ctBevel takes the chord,
    // and ctInnerLine goes A, W, B, a square notch.
    const QPointF W = C.A + C.B - C.V;
    switch (Type) {
    // Each control point lies kKappa of the way from its end towards V, which closely approximates
    // a quarter ellipse.
    case platform::ctRound: Path.cubicTo(C.A + kKappa * (C.V - C.A), C.B + kKappa * (C.V - C.B), C.B); break;
    case platform::ctBevel: Path.lineTo(C.B); break;
    case platform::ctInnerRound: Path.cubicTo(C.A + kKappa * (W - C.A), C.B + kKappa * (W - C.B), C.B); break;
    case platform::ctInnerLine:
        Path.lineTo(W);
        Path.lineTo(C.B);
        break;
    }
}

// The four corners clockwise from the top right; the top left last.
std::array<CornerWalk, 4> cornerWalks(const QRectF& R, double XRadius, double YRadius, platform::TCorners Corners)
{
    // Radii are clamped to half of each side so that neighbouring corners never overlap. Example:
    // a 40x20 rectangle asked for radii of 30 gets rx 20 and ry 10. A radius that is zero,
    // negative or NaN fails the test below and leaves every corner uncut.
    const double rx = std::clamp(XRadius, 0.0, R.width() / 2);
    const double ry = std::clamp(YRadius, 0.0, R.height() / 2);
    const bool radii = rx > 0 && ry > 0;
    const double l = R.left(), t = R.top(), r = R.right(), b = R.bottom();
    auto walk = [&](platform::TCorner c, QPointF A, QPointF B, QPointF V) {
        const bool cut = radii && Corners.Contains(c);
        // Collapsing A and B onto V makes the walker's lineTo(A) run straight to the square
        // corner.
        return cut ? CornerWalk{A, B, V, true} : CornerWalk{V, V, V, false};
    };
    // Clockwise on screen, with y pointing down: top right, bottom right, bottom left, top left.
    return {walk(platform::crTopRight, {r - rx, t}, {r, t + ry}, {r, t}),
            walk(platform::crBottomRight, {r, b - ry}, {r - rx, b}, {r, b}),
            walk(platform::crBottomLeft, {l + rx, b}, {l, b - ry}, {l, b}),
            walk(platform::crTopLeft, {l, t + ry}, {l + rx, t}, {l, t})};
}

} // namespace

// Starts at the top-left corner's B, its exit point on the top side. For each corner it then draws
// the side up to A and then the corner itself, so the last corner brings the pen back to the
// start. Negative widths and heights are normalised first.
QPainterPath TCanvas::RectPath(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners,
                               platform::TCornerType CornerType)
{
    const QRectF r = ARect.normalized();
    const std::array<CornerWalk, 4> corners = cornerWalks(r, XRadius, YRadius, Corners);
    QPainterPath path(corners[3].B);
    for (const CornerWalk& c : corners) {
        path.lineTo(c.A);
        appendCorner(path, c, CornerType);
    }
    path.closeSubpath();
    return path;
}

void TCanvas::FillRect(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners, double AOpacity,
                       platform::TCornerType CornerType)
{
    // Takes the cheapest route. With no corners, or a radius that is not positive (NaN included),
    // it draws a plain rectangle. With all four corners round it uses the backend's rounded
    // rectangle. Any other mix goes through RectPath.
    if (Corners.IsEmpty() || !(XRadius > 0) || !(YRadius > 0))
        FillRect(ARect, 0, 0, AOpacity);
    else if (Corners == platform::AllCorners && CornerType == platform::ctRound)
        FillRect(ARect, XRadius, YRadius, AOpacity);
    else
        FillPath(RectPath(ARect, XRadius, YRadius, Corners, CornerType), AOpacity);
}

void TCanvas::DrawRect(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners, double AOpacity,
                       platform::TCornerType CornerType)
{
    // Same choice as FillRect, for outlines.
    if (Corners.IsEmpty() || !(XRadius > 0) || !(YRadius > 0))
        DrawRect(ARect, 0, 0, AOpacity);
    else if (Corners == platform::AllCorners && CornerType == platform::ctRound)
        DrawRect(ARect, XRadius, YRadius, AOpacity);
    else
        DrawPath(RectPath(ARect, XRadius, YRadius, Corners, CornerType), AOpacity);
}

void TCanvas::DrawRectSides(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners,
                            double AOpacity, platform::TSides Sides, platform::TCornerType CornerType)
{
    // All sides are the whole outline; an empty set draws nothing.
    if (Sides == platform::AllSides) {
        DrawRect(ARect, XRadius, YRadius, Corners, AOpacity, CornerType);
        return;
    }
    if (Sides.IsEmpty())
        return;
    const std::array<CornerWalk, 4> corners = cornerWalks(ARect.normalized(), XRadius, YRadius, Corners);
    // Clockwise: the side ending at corner i, then corner i (top, top right, right, ...), starting
    // after a missing side so that joined sides are one stroke.
    const platform::TSide sideBefore[4] = {platform::sdTop, platform::sdRight, platform::sdBottom, platform::sdLeft};
    // sideBefore[i] is the side that ends at corner i. The loop stops at the first missing side,
    // and a missing side is certain because AllSides returned above.
    int first = 0;
    while (Sides.Contains(sideBefore[first]))
        ++first;
    QPainterPath path;
    bool penDown = false;
    // Visits the corners from first+1 around to first itself. Each present side runs from the
    // previous corner's B to this corner's A. The corner is drawn only when the next side is
    // present too, and then the pen stays down so both sides form one stroke. Example with top and
    // right only: first is 2, and the single stroke runs along the top, round the top-right corner
    // and down to the bottom-right corner's A.
    for (int k = 1; k <= 4; ++k) {
        const int i = (first + k) % 4;
        const CornerWalk& before = corners[static_cast<std::size_t>((i + 3) % 4)];
        const CornerWalk& corner = corners[static_cast<std::size_t>(i)];
        if (!Sides.Contains(sideBefore[i])) {
            penDown = false;
            continue;
        }
        if (!penDown)
            path.moveTo(before.B);
        path.lineTo(corner.A);
        penDown = Sides.Contains(sideBefore[(i + 1) % 4]);
        if (penDown)
            appendCorner(path, corner, CornerType);
    }
    DrawPath(path, AOpacity);
}

void TCanvas::DrawBitmap(const TBitmap& Bitmap, const QRectF& SrcRect, const QRectF& DstRect, double AOpacity,
                         bool HighSpeed)
{
    DrawBitmap(Bitmap.Image(), SrcRect, DstRect, AOpacity, HighSpeed);
}

// The base cannot tell, so it gives the cautious answer false.
bool TCanvas::TextStaysInside(const QRectF&, const QString&, bool, TTextAlign, TTextAlign, const QRectF&,
                              TFillTextFlags)
{
    return false;
}

// A null value is ignored, which keeps FMeasurer non-null.
void TCanvas::SetMeasurer(std::shared_ptr<platform::TextMeasurer> Value)
{
    if (Value)
        FMeasurer = std::move(Value);
}

double TCanvas::TextWidth(const QString& Text) const
{
    return FMeasurer->textWidth(FState.Font, Text);
}

QSizeF TCanvas::TextSize(const QString& Text, double MaxWidth, bool WordWrap) const
{
    return FMeasurer->textSize(FState.Font, Text, MaxWidth, WordWrap);
}

// ---- PainterCanvas ----

namespace platform {

namespace {

// 96 when there is no device or it reports no DPI.
int dpiOf(const QPaintDevice* Device)
{
    return Device != nullptr && Device->logicalDpiY() > 0 ? Device->logicalDpiY() : 96;
}

bool visible(double Opacity)
{
    return Opacity > 0; // false for NaN too
}

// Coordinates that are not finite (from a broken file) draw nothing rather than reach Qt.
bool finite(const QPointF& P)
{
    return std::isfinite(P.x()) && std::isfinite(P.y());
}

bool finite(const QRectF& R)
{
    return finite(R.topLeft()) && std::isfinite(R.width()) && std::isfinite(R.height());
}

bool finite(const QPolygonF& Points)
{
    return std::all_of(Points.begin(), Points.end(), [](const QPointF& p) { return finite(p); });
}

// The underline and strike-out of a line Width wide drawn in Font, around its origin.
std::vector<QRectF> lineRules(TextMeasurer& Measurer, const TCanvasFont& Font, double Width)
{
    std::vector<QRectF> rules;
    const bool underline = Font.Style.Contains(fsUnderline);
    const bool strikeOut = Font.Style.Contains(fsStrikeOut);
    if (!underline && !strikeOut)
        return rules;
    const TextDecorations d = Measurer.decorations(Font);
    if (underline)
        rules.emplace_back(0, d.Underline - d.Thickness / 2, Width, d.Thickness);
    if (strikeOut)
        rules.emplace_back(0, d.StrikeOut - d.Thickness / 2, Width, d.Thickness);
    return rules;
}

} // namespace

// The painter is saved once here and restored in the destructor. The canvas matrix starts as the
// painter's world transform. The starting clip is kept in device coordinates so that
// DoResetClipRect can bring it back under any later matrix.
PainterCanvas::PainterCanvas(QPainter& Painter)
    : TCanvas(defaultTextMeasurer()), FPainter(&Painter), FDeviceDpi(dpiOf(Painter.device()))
{
    if (Active()) {
        // Everything the canvas changes is put back for the painter's owner.
        FPainter->save();
        InitMatrix(FPainter->worldTransform());
        FInitialClipping = FPainter->hasClipping();
        if (FInitialClipping)
            FInitialClip = FPainter->worldTransform().map(FPainter->clipPath());
    }
    Prepare();
}

// The painter is begun on Device here and ended in the destructor; if begin fails, Active is false
// and every draw does nothing.
PainterCanvas::PainterCanvas(QPaintDevice& Device)
    : TCanvas(defaultTextMeasurer()), FOwnPainter(std::make_unique<QPainter>()),
      FDeviceDpi(dpiOf(&Device))
{
    FPainter = FOwnPainter.get();
    FPainter->begin(&Device);
    Prepare();
}

// A painter not yet begun: the canvas stays inactive until Restart gives it a device, which is how
// TBitmap uses it.
PainterCanvas::PainterCanvas() : TCanvas(defaultTextMeasurer()), FOwnPainter(std::make_unique<QPainter>())
{
    FPainter = FOwnPainter.get();
}

// An owned painter is simply ended, which drops its state. A borrowed one first gets a restore for
// each level in which SavePainterOnce saved, then one for the constructor's save, so the caller
// gets it back as it was.
PainterCanvas::~PainterCanvas()
{
    if (FOwnPainter) {
        if (FOwnPainter->isActive())
            FOwnPainter->end();
        return;
    }
    if (Active()) {
        for (const bool saved : FPainterSaved)
            if (saved)
                FPainter->restore();
        FPainter->restore();
    }
}

bool PainterCanvas::Active() const
{
    return FPainter != nullptr && FPainter->isActive();
}

// Antialiasing for shapes and text, set again after each begin, since a new begin starts with
// default hints.
void PainterCanvas::Prepare()
{
    if (!Active())
        return;
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

// Only for a canvas that owns its painter, since FOwnPainter is used without a check. Ending the
// painter discards its saves, so the saved states and their flags go too. The font, text pen and
// placement caches are cleared and the matrix is reset to identity. With a device the painter
// begins there with that device's DPI; with nullptr the canvas stays inactive.
void PainterCanvas::Restart(QPaintDevice* Device)
{
    if (FOwnPainter->isActive())
        FOwnPainter->end();
    DropSavedStates();
    FPainterSaved.clear();
    // The font's metrics belong to the device.
    FQtFont.reset();
    FPainterFont.reset();
    FTextPen.reset();
    FPlacement.Valid = false;
    InitMatrix(QTransform());
    if (Device != nullptr) {
        FOwnPainter->begin(Device);
        FDeviceDpi = dpiOf(Device);
        Prepare();
    }
}

// Returns false and sets nothing when the canvas is inactive, the opacity is not positive, or the
// thickness is not a positive finite number, and callers then skip the draw. Otherwise it sets the
// pen with no brush, so a following shape is only outlined.
bool PainterCanvas::ApplyStroke(double AOpacity)
{
    const TCanvasStroke& s = Stroke();
    // Qt would draw a hairline for a thickness of 0.
    if (!Active() || !visible(AOpacity) || !(s.Thickness > 0) || !std::isfinite(s.Thickness))
        return false;
    const Qt::PenJoinStyle join = s.Join == sjRound   ? Qt::RoundJoin
                                  : s.Join == sjBevel ? Qt::BevelJoin
                                                      : Qt::MiterJoin;
    QPen pen(QBrush(QColor::fromRgba(s.Color)), s.Thickness, Qt::SolidLine,
              s.Cap == scRound ? Qt::RoundCap : Qt::FlatCap, join);
    // An empty pattern leaves the pen solid; the dash offset applies to custom dashes only.
    const QList<double> pattern = dashPattern(s);
    if (!pattern.isEmpty()) {
        pen.setDashPattern(pattern);
        if (s.Dash == sdCustom)
            pen.setDashOffset(s.DashOffset);
    }
    FPainter->setPen(pen);
    FPainter->setBrush(Qt::NoBrush);
    FPainter->setOpacity(AOpacity);
    return true;
}

// A brush with no pen, so fills get no outline; only the fill's Color is used.
bool PainterCanvas::ApplyFill(double AOpacity)
{
    if (!Active() || !visible(AOpacity) || Fill().Kind == bkNone)
        return false;
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(QColor::fromRgba(Fill().Color));
    FPainter->setOpacity(AOpacity);
    return true;
}

// True when the world transform only translates, or does nothing, and there is no view transform,
// so an axis-parallel band stays axis-parallel on the device.
bool PainterCanvas::Axial() const
{
    return FPainter->worldTransform().type() <= QTransform::TxTranslate && !FPainter->viewTransformEnabled();
}

void PainterCanvas::DrawLine(const QPointF& P1, const QPointF& P2, double AOpacity)
{
    const TCanvasStroke& s = Stroke();
    if (!Active() || !visible(AOpacity) || !(s.Thickness > 0) || !std::isfinite(s.Thickness) || !finite(P1) ||
        !finite(P2))
        return;
    // Example: a vertical line from (10,5) to (10,25) with thickness 2 fills x 9 to 11 and y 5 to
    // 25. A custom dash with an empty pattern counts as solid. fillRect needs no pen or brush, so
    // the painter's pen and brush are left as they were.
    const bool vertical = P1.x() == P2.x();
    if ((vertical || P1.y() == P2.y()) && (s.Dash == sdSolid || (s.Dash == sdCustom && dashPattern(s).isEmpty())) &&
        Axial()) {
        // With flat caps a solid line parallel to an axis covers exactly this rectangle, and
        // filling it is far cheaper than stroking.
        const double h = s.Thickness / 2;
        const QRectF band = vertical ? QRectF(QPointF(P1.x() - h, std::min(P1.y(), P2.y())),
                                              QPointF(P1.x() + h, std::max(P1.y(), P2.y())))
                                     : QRectF(QPointF(std::min(P1.x(), P2.x()), P1.y() - h),
                                              QPointF(std::max(P1.x(), P2.x()), P1.y() + h));
        FPainter->setOpacity(AOpacity);
        FPainter->fillRect(band, QColor::fromRgba(s.Color));
        return;
    }
    if (ApplyStroke(AOpacity))
        FPainter->drawLine(QLineF(P1, P2));
}

// The plain rectangle uses fillRect with the fill colour and leaves pen and brush untouched. Radii
// are absolute canvas units, not percentages.
void PainterCanvas::FillRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity)
{
    if (!Active() || !visible(AOpacity) || Fill().Kind == bkNone || !finite(ARect))
        return;
    if (XRadius > 0 && YRadius > 0) {
        ApplyFill(AOpacity);
        FPainter->drawRoundedRect(ARect.normalized(), XRadius, YRadius, Qt::AbsoluteSize);
        return;
    }
    FPainter->setOpacity(AOpacity);
    FPainter->fillRect(ARect.normalized(), QColor::fromRgba(Fill().Color));
}

void PainterCanvas::DrawRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity)
{
    if (!finite(ARect) || !ApplyStroke(AOpacity))
        return;
    // Radii are in absolute units, as in FillRect.
    if (XRadius > 0 && YRadius > 0)
        FPainter->drawRoundedRect(ARect.normalized(), XRadius, YRadius, Qt::AbsoluteSize);
    else
        FPainter->drawRect(ARect.normalized());
}

void PainterCanvas::FillEllipse(const QRectF& ARect, double AOpacity)
{
    if (finite(ARect) && ApplyFill(AOpacity))
        FPainter->drawEllipse(ARect.normalized());
}

void PainterCanvas::DrawEllipse(const QRectF& ARect, double AOpacity)
{
    if (finite(ARect) && ApplyStroke(AOpacity))
        FPainter->drawEllipse(ARect.normalized());
}

void PainterCanvas::FillPolygon(const QPolygonF& Points, double AOpacity)
{
    // Fewer than three points enclose nothing; the winding rule fills a self-crossing outline
    // solid.
    if (Points.size() >= 3 && finite(Points) && ApplyFill(AOpacity))
        FPainter->drawPolygon(Points, Qt::WindingFill);
}

void PainterCanvas::DrawPolygon(const QPolygonF& Points, double AOpacity)
{
    if (Points.size() >= 2 && finite(Points) && ApplyStroke(AOpacity))
        FPainter->drawPolygon(Points);
}

// SrcRect is in image pixels and DstRect in canvas units; the image is scaled between them.
// HighSpeed turns off smooth scaling, and the hint stays on the painter for later draws.
void PainterCanvas::DrawBitmap(const QImage& Bitmap, const QRectF& SrcRect, const QRectF& DstRect, double AOpacity,
                               bool HighSpeed)
{
    if (!Active() || !visible(AOpacity) || Bitmap.isNull() || !finite(SrcRect) || !finite(DstRect))
        return;
    FPainter->setOpacity(AOpacity);
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !HighSpeed);
    FPainter->drawImage(DstRect, Bitmap, SrcRect);
}

void PainterCanvas::UseQtFont()
{
    // FQtFont is rebuilt only when the canvas font differs from FQtFontOf. A rebuild forgets
    // FPainterFont, so the step below hands the new font over.
    if (!FQtFont || FQtFontOf != Font()) {
        FQtFont = std::make_unique<QFont>(qtFont(Font(), FDeviceDpi));
        // The canvas draws the rules itself, from the line's measured place.
        FQtFont->setUnderline(false);
        FQtFont->setStrikeOut(false);
        FPainterFont.reset();
        FQtFontOf = Font();
    }
    // Qt resolves the font again on every setFont: hand it over only when the painter holds another.
    if (!FPainterFont || !FPainter->font().isCopyOf(*FPainterFont)) {
        FPainter->setFont(*FQtFont);
        FPainterFont = FPainter->font();
    }
}

const PainterCanvas::Placement& PainterCanvas::Place(const QRectF& ARect, const QString& AText, bool WordWrap,
                                                     TTextAlign ATextAlign, TTextAlign AVTextAlign,
                                                     TFillTextFlags Flags)
{
    // Only the direction places lines.
    Flags = Flags & TFillTextFlags{ftRightToLeft, ftFirstParagraphRightToLeft};
    TextMeasurer* measurer = &Measurer();
    Placement& p = FPlacement;
    // The measurer is compared by pointer, so SetMeasurer invalidates the cache. The result lives
    // in FPlacement, so FillText and TextStaysInside on the same text share one layout until a
    // call with other arguments or a Restart replaces it.
    if (p.Valid && p.Measurer == measurer && p.Font == Font() && p.Rect == ARect && p.Given == AText &&
        p.WordWrap == WordWrap && p.HAlign == ATextAlign && p.VAlign == AVTextAlign && p.Flags == Flags)
        return p;
    p.Valid = true;
    p.Measurer = measurer;
    p.Font = Font();
    p.Rect = ARect;
    p.Given = AText;
    p.WordWrap = WordWrap;
    p.HAlign = ATextAlign;
    p.VAlign = AVTextAlign;
    p.Flags = Flags;
    placeLines(*measurer, p.Font, ARect, drawnText(AText), WordWrap, ATextAlign, AVTextAlign, Flags, p.Lines);
    return p;
}

void PainterCanvas::FillText(const QRectF& ARect, const QString& AText, bool WordWrap, double AOpacity,
                             TTextAlign ATextAlign, TTextAlign AVTextAlign, TFillTextFlags Flags)
{
    // Lines with empty text or a non-finite origin are also skipped below.
    if (!Active() || !visible(AOpacity) || AText.isEmpty() || Fill().Kind == bkNone || !finite(ARect))
        return;
    // Qt draws text with the pen: the fill colour goes there, made into a pen only when the
    // painter holds another (a stroke, the host or another colour set one since).
    if (!FTextPen || FTextPen->color().rgba() != Fill().Color || !(FPainter->pen() == *FTextPen)) {
        FPainter->setPen(QColor::fromRgba(Fill().Color));
        FTextPen = FPainter->pen();
    }
    FPainter->setOpacity(AOpacity);
    const Placement& placed = Place(ARect, AText, WordWrap, ATextAlign, AVTextAlign, Flags);
    for (const PlacedLine& line : placed.Lines)
        if (!line.Text.isEmpty() && finite(line.Origin))
            DrawTextLine(line);
}

void PainterCanvas::DrawTextLine(const PlacedLine& Line)
{
    TextMeasurer& measurer = Measurer();
    // FRuns is a member buffer filled per line; Origin is the baseline point the runs are placed
    // from.
    if (measurer.lineGlyphs(Font(), Line.Text, Line.RightToLeft, FRuns)) {
        // Every glyph where the layout measured it, on any device.
        for (const QGlyphRun& run : FRuns)
            FPainter->drawGlyphRun(Line.Origin, run);
    } else {
        // A measurer without glyphs: the line as Qt lays it out from its origin.
        UseQtFont();
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Line.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        QTextLayout layout(Line.Text, *FQtFont, FPainter->device());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine qtLine = layout.createLine();
        layout.endLayout();
        // QTextLine::draw takes the line's top-left, so the ascent is subtracted to put the
        // baseline on Origin.
        if (qtLine.isValid())
            qtLine.draw(FPainter, QPointF(Line.Origin.x(), Line.Origin.y() - qtLine.ascent()));
    }
    // The rules span the line's measured width, under the glyphs' own transformation.
    for (const QRectF& rule : lineRules(measurer, Font(), Line.Width)) {
        const QRectF placed = rule.translated(Line.Origin);
        if (finite(placed))
            FPainter->fillRect(placed, QColor::fromRgba(Fill().Color));
    }
}

bool PainterCanvas::TextStaysInside(const QRectF& ARect, const QString& AText, bool WordWrap, TTextAlign ATextAlign,
                                    TTextAlign AVTextAlign, const QRectF& Bounds, TFillTextFlags Flags)
{
    // True only when every drawn line's ink, rules included, provably lies inside Bounds in whole
    // device pixels.
    if (!Active() || !finite(ARect) || !finite(Bounds) || FPainter->viewTransformEnabled())
        return false;
    // A translation, or a zoom that scales both axes up or down without turning.
    const QTransform& m = FPainter->worldTransform();
    // Rotation, shear, perspective, a mirror or a zero scale all give false.
    if (m.type() > QTransform::TxScale || !(m.m11() > 0) || !(m.m22() > 0))
        return false;
    // Empty text draws nothing, so it stays inside.
    if (AText.isEmpty())
        return true;
    const Placement& placed = Place(ARect, AText, WordWrap, ATextAlign, AVTextAlign, Flags);
    // Bounds in device coordinates, compared with each line's device ink below.
    const QRectF box = m.mapRect(Bounds);
    TextMeasurer& measurer = Measurer();
    for (const PlacedLine& line : placed.Lines) {
        if (line.Text.isEmpty())
            continue;
        QRectF glyphs = measurer.lineInk(Font(), line.Text, line.RightToLeft);
        for (const QRectF& rule : lineRules(measurer, Font(), line.Width))
            glyphs |= rule;
        if (glyphs.isEmpty())
            continue; // blanks draw nothing
        // The line's ink is relative to its origin: it is moved there, mapped to the device,
        // widened by inkPixels, and must fit the box.
        if (!pixelsInside(inkPixels(m.mapRect(glyphs.translated(line.Origin))), box))
            return false;
    }
    return true;
}

QRectF inkPixels(const QRectF& DeviceInk)
{
    // Widens device ink by a quarter pixel sideways and a whole pixel up and down, so ink that
    // comes within that margin of an edge counts as leaving.
    return DeviceInk.adjusted(-0.25, -1, 0.25, 1);
}

bool pixelsInside(const QRectF& Pixels, const QRectF& DeviceBox)
{
    // A box of whole device pixels given in other coordinates comes back from the matrix a few
    // bits off: an edge that close to a pixel's edge lies on it.
    const auto onPixel = [](double Edge) {
        const double whole = std::round(Edge);
        return std::abs(Edge - whole) < 1e-6 ? whole : Edge;
    };
    // The ink is rounded outwards to the pixels it touches and the box inwards to the pixels it
    // fully covers. Example: a box whose left edge is 10.0000001 snaps to 10, so ink starting at
    // 10.2 fits; without the snap, ceil would give 11 and reject it.
    return std::floor(Pixels.left()) >= std::ceil(onPixel(DeviceBox.left())) &&
           std::floor(Pixels.top()) >= std::ceil(onPixel(DeviceBox.top())) &&
           std::ceil(Pixels.right()) <= std::floor(onPixel(DeviceBox.right())) &&
           std::ceil(Pixels.bottom()) <= std::floor(onPixel(DeviceBox.bottom()));
}

// Translates to the rectangle's corner and scales the widget's own size onto it. Example: a
// 200x100 widget drawn into 100x100 is scaled by 0.5 and 1. A widget of empty size is drawn
// unscaled. The painter's save and restore keep all of this off the canvas state.
void PainterCanvas::DrawWidget(QWidget& Widget, const QRectF& ARect, double AOpacity)
{
    if (!Active() || !visible(AOpacity) || !finite(ARect) || ARect.isEmpty())
        return;
    FPainter->save();
    FPainter->setOpacity(AOpacity);
    FPainter->translate(ARect.topLeft());
    const QSize size = Widget.size();
    if (size.width() > 0 && size.height() > 0)
        FPainter->scale(ARect.width() / size.width(), ARect.height() / size.height());
    Widget.render(FPainter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    FPainter->restore();
}

// Device pixels; 0 while inactive.
int PainterCanvas::Width() const
{
    return Active() ? FPainter->device()->width() : 0;
}

int PainterCanvas::Height() const
{
    return Active() ? FPainter->device()->height() : 0;
}

// Before the first painter change at a canvas save level, saves the painter once and marks that
// level so DoRestoreState restores it. With no SaveState open nothing is saved, and the change
// lasts until the destructor's restore or the end of the painter.
void PainterCanvas::SavePainterOnce()
{
    if (!FPainterSaved.empty() && !FPainterSaved.back()) {
        FPainter->save();
        FPainterSaved.back() = true;
    }
}

void PainterCanvas::DoSetMatrix(const QTransform& Value)
{
    // An unchanged transform costs no painter save.
    if (!Active() || FPainter->worldTransform() == Value)
        return;
    SavePainterOnce();
    FPainter->setWorldTransform(Value);
}

void PainterCanvas::DoSaveState()
{
    // Only records the level, so a SaveState and RestoreState pair with no change in between never
    // touches the painter.
    FPainterSaved.push_back(false);
}

void PainterCanvas::DoRestoreState()
{
    // Restores only if this level saved; the flag is popped even when the canvas has gone
    // inactive.
    if (FPainterSaved.empty())
        return;
    if (FPainterSaved.back() && Active())
        FPainter->restore();
    FPainterSaved.pop_back();
}

void PainterCanvas::DoIntersectClipRect(const QRectF& Rect)
{
    if (!Active() || !finite(Rect))
        return;
    SavePainterOnce();
    // With no clip yet, intersecting with everything gives the rectangle itself, hence
    // ReplaceClip.
    FPainter->setClipRect(Rect, FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void PainterCanvas::DoExcludeClipRect(const QRectF& Rect)
{
    if (!Active() || !finite(Rect))
        return;
    SavePainterOnce();
    // Qt has no exclusion, so the new clip is the current clip, or the visible device area mapped
    // into canvas coordinates, minus the rectangle. Example: on a 100x100 device with no clip and
    // no transform, excluding 0,0,50,100 leaves the right half.
    QPainterPath outside;
    if (FPainter->hasClipping()) {
        outside = FPainter->clipPath();
    } else {
        // Everything the device shows, in canvas coordinates.
        const QRectF device(0, 0, FPainter->device()->width(), FPainter->device()->height());
        const QTransform& m = FPainter->worldTransform();
        outside.addRect(m.isInvertible() ? m.inverted().mapRect(device) : device);
    }
    QPainterPath hole;
    hole.addRect(Rect.normalized());
    FPainter->setClipPath(outside.subtracted(hole), Qt::ReplaceClip);
}

void PainterCanvas::DoSetClipRects(const QList<QRectF>& Rects)
{
    if (!Active())
        return;
    SavePainterOnce();
    QPainterPath clip;
    for (const QRectF& r : Rects)
        if (finite(r))
            clip.addRect(r.normalized());
    // The winding rule makes overlapping rectangles a union instead of cancelling out; non-finite
    // rectangles are dropped, and an empty list sets an empty clip path.
    clip.setFillRule(Qt::WindingFill);
    FPainter->setClipPath(clip, Qt::ReplaceClip);
}

void PainterCanvas::DoResetClipRect()
{
    if (!Active())
        return;
    SavePainterOnce();
    if (FInitialClipping)
        FPainter->setClipPath(FPainter->worldTransform().inverted().map(FInitialClip), Qt::ReplaceClip);
    else
        FPainter->setClipping(false);
}

void PainterCanvas::ClearRect(const QRectF& ARect, TAlphaColor Color)
{
    if (!Active() || !finite(ARect))
        return;
    FPainter->save();
    FPainter->setOpacity(1);
    // Source composition replaces pixels, alpha included, rather than blending, so a transparent
    // colour really clears; the save and restore confine opacity and mode to this call.
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    FPainter->fillRect(ARect.normalized(), QColor::fromRgba(Color));
    FPainter->restore();
}

void PainterCanvas::FillPath(const QPainterPath& Path, double AOpacity)
{
    if (!ApplyFill(AOpacity))
        return;
    // One draw for the whole path with the winding rule, instead of the base's polygon pieces; the
    // copy is needed because Path is const.
    QPainterPath winding = Path;
    winding.setFillRule(Qt::WindingFill);
    FPainter->drawPath(winding);
}

void PainterCanvas::DrawPath(const QPainterPath& Path, double AOpacity)
{
    // Strokes the path directly, curves included, instead of the base's polygon and line pieces.
    if (ApplyStroke(AOpacity))
        FPainter->drawPath(Path);
}

} // namespace platform

// ---- TBitmap ----

namespace {

// 96 dots per inch, whatever the screen: text measured on a bitmap does not depend on the machine.
constexpr int kDotsPerMeter96 = 3780;

// Pixels of a large bitmap (a page at zoom 1 is some 3.5 MB) on huge pages where the system
// gives them: touched page by page they cost about as many page faults as the page has 4 KB
// pieces, which took longer than drawing the page.
QImage hugePageImage(int Width, int Height)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    constexpr size_t kLargest = size_t(1) << 30;
    const size_t bytes = size_t(Width) * size_t(Height) * 4;
    // Sizes below one huge page or above 1 GB give a null image, and newImage then uses the
    // ordinary allocator.
    if (bytes < kHugePage || bytes > kLargest)
        return QImage();
    // aligned_alloc needs a size that is a multiple of the alignment. Example: 1000x900 pixels is
    // 3,600,000 bytes, rounded up to 4,194,304, two 2 MB pages.
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        return QImage();
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    // Four bytes per pixel, so each row is Width*4 bytes; the cleanup function frees the memory
    // when the last image sharing it goes.
    return QImage(static_cast<uchar*>(memory), Width, Height, qsizetype(Width) * 4, QImage::Format_ARGB32_Premultiplied,
                  [](void* Pixels) { std::free(Pixels); }, memory);
}

QImage newImage(int Width, int Height)
{
    // A size that is not positive gives a null image, that is, an empty bitmap.
    if (Width <= 0 || Height <= 0)
        return QImage();
    QImage image = hugePageImage(Width, Height);
    if (image.isNull())
        image = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image; // too large to allocate: an empty bitmap
    // New pixels start transparent, at 96 dots per inch.
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    return image;
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) : FImage(newImage(AWidth, AHeight)) {}

TBitmap::~TBitmap()
{
    // The painter ends before the pixels go.
    FCanvas.reset();
}

// The painter ends before the old pixels are replaced, Rebind begins it on the new image, and
// Changed drops any kept source bytes and calls OnChange. SetSize(0,0) leaves a null image and an
// inactive canvas.
void TBitmap::SetSize(int AWidth, int AHeight)
{
    if (FCanvas)
        FCanvas->Restart(nullptr);
    FImage = newImage(AWidth, AHeight);
    Rebind();
    Changed();
}

void TBitmap::Clear(TAlphaColor Color)
{
    // A null image is left alone, and no change is announced.
    if (FImage.isNull())
        return;
    if (FCanvas && FCanvas->Active()) {
        // Through the painter, so that the pixels it draws into stay the bitmap's.
        QPainter& p = FCanvas->Painter();
        p.save();
        p.setClipping(false);
        p.resetTransform();
        p.setOpacity(1);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(FImage.rect(), QColor::fromRgba(Color));
        p.restore();
    } else {
        FImage.fill(QColor::fromRgba(Color));
    }
    Changed();
}

void TBitmap::Assign(const QImage& Image)
{
    if (FCanvas)
        FCanvas->Restart(nullptr);
    // Every picture is converted to the one pixel format the canvas draws into and stamped 96 dpi,
    // like newImage, so text measured on it matches.
    FImage = Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!FImage.isNull()) {
        FImage.setDotsPerMeterX(kDotsPerMeter96);
        FImage.setDotsPerMeterY(kDotsPerMeter96);
    }
    Rebind();
    Changed();
}

// Any pixel change makes the kept encoded bytes stale, so SaveToBytes encodes the pixels again.
void TBitmap::Changed()
{
    FSourceBytes.clear();
    if (FOnChange)
        FOnChange();
}

TCanvas& TBitmap::Canvas()
{
    // Handing out the canvas drops the kept source bytes at once, since the caller may draw
    // through it; the canvas is made on first use and bound to the current image.
    FSourceBytes.clear();
    if (!FCanvas) {
        FCanvas.reset(new platform::PainterCanvas());
        Rebind();
    }
    return *FCanvas;
}

void TBitmap::Rebind()
{
    // Restart ends any earlier painting first, then begins on the image, or leaves the canvas
    // inactive for a null image.
    if (FCanvas)
        FCanvas->Restart(FImage.isNull() ? nullptr : &FImage);
}
