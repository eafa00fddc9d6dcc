/*
 * Designer widgets: a ruler that draws a scale of marks and labels in centimetres, inches,
 * characters or pixels and can be dragged to start a guide; a scroll area whose content widget
 * grows to cover its children; and two popup selectors, one for colours and one for line styles.
 * The ruler's setters store a value and repaint, and paintEvent leads into DoContentPaint, which
 * lays the marks out from UnitStep. Both selectors share TpgnCustomSelector's hover logic. Mouse
 * events record the pointer, and Paint draws the subclass's DoPaint, then its DrawEdge frame. A
 * release maps the point to a cell, closes the popup and fires the callback. Every colour selector
 * reads and extends one process-wide colour table.
 */
#include "designer/controls/pgnDesgnCtrls.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "platform/Canvas.h"
#include "rtl/Rounding.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A tenth of an inch in report pixels.
constexpr double pg01in = 9.6;

// Lines from whole-pixel positions are drawn through pixel centres, so each covers one row or column.
void pixelLine(TCanvas& Canvas, double X, double Y, double DX, double DY)
{
    Canvas.DrawLine(QPointF(X + 0.5, Y + 0.5), QPointF(X + DX + 0.5, Y + DY + 0.5));
}

TCanvasStroke pen(TAlphaColor Color, double Thickness = 1, TStrokeDash Dash = sdSolid)
{
    TCanvasStroke Stroke;
    Stroke.Color = Color;
    Stroke.Thickness = Thickness;
    Stroke.Dash = Dash;
    return Stroke;
}

QString rulerNumber(int64_t Value)
{
    return QString::number(Value);
}

} // namespace

// ---- TpgnRuler ----

bool pgnIsRulerMime(const QMimeData* Mime, bool& LeftDocked)
{
    const QString type = QString::fromLatin1(pgnRulerMimeType);
    if (!Mime || !Mime->hasFormat(type))
        return false;
    // MakeGuideMime writes "left" for a vertical ruler and "top" otherwise. Any payload other than
    // "left" counts as top.
    LeftDocked = Mime->data(type) == "left";
    return true;
}

TpgnRuler::TpgnRuler(QWidget* AOwner) : QWidget(AOwner)
{
    setAcceptDrops(true);
}

QMimeData* TpgnRuler::MakeGuideMime() const
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(pgnRulerMimeType), FVertical ? QByteArray("left") : QByteArray("top"));
    return mime;
}

void TpgnRuler::mousePressEvent(QMouseEvent* Event)
{
    // Only a left-button press arms a drag; a press with any other button disarms it.
    FPressed = Event->button() == Qt::LeftButton;
    FPressPoint = Event->position().toPoint();
}

void TpgnRuler::mouseMoveEvent(QMouseEvent* Event)
{
    if (!FPressed || !(Event->buttons() & Qt::LeftButton) ||
        (Event->position().toPoint() - FPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag is disarmed first, so one press starts at most one drag. QDrag::exec blocks until
    // the drop ends.
    FPressed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeGuideMime());
    drag->exec(Qt::CopyAction);
}

void TpgnRuler::dragEnterEvent(QDragEnterEvent* Event)
{
    bool left = false;
    // Accepting the ruler's own format lets a guide be dragged back over a ruler; the payload is
    // not used here.
    if (pgnIsRulerMime(Event->mimeData(), left))
        Event->acceptProposedAction();
}

void TpgnRuler::dragMoveEvent(QDragMoveEvent* Event)
{
    bool left = false;
    if (pgnIsRulerMime(Event->mimeData(), left))
        Event->acceptProposedAction();
}

void TpgnRuler::SetOffset(int Value)
{
    FOffset = Value;
    update();
}

void TpgnRuler::SetScale(double Value)
{
    FScale = Value;
    update();
}

void TpgnRuler::SetStart(int Value)
{
    FStart = Value;
    update();
}

void TpgnRuler::SetUnits(TpgnRulerUnits Value)
{
    FUnits = Value;
    update();
}

void TpgnRuler::SetPosition(double Value)
{
    FPosition = Value;
    update();
}

void TpgnRuler::SetRulerSize(int Value)
{
    FRulerSize = Value;
    update();
}

void TpgnRuler::SetVertical(bool Value)
{
    FVertical = Value;
    update();
}

// One step is a tenth of a unit, in pixels. For inches at scale 1 a step is 9.6, so ten steps make
// 96 pixels per inch. A character step is a tenth of a character's width (horizontal ruler) or
// height (vertical ruler). In pixel units a step is one pixel times the scale.
double TpgnRuler::UnitStep() const
{
    switch (FUnits) {
    case ruCM: return pg01cm * FScale;
    case ruInches: return pg01in * FScale;
    case ruChars: return (FVertical ? pg1CharY : pg1CharX) * FScale / 10;
    case ruPixels: break;
    }
    return FScale;
}

void TpgnRuler::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    platform::PainterCanvas Canvas(Painter);
    DoContentPaint(Canvas, QRectF(Event->rect()));
}

void TpgnRuler::DoContentPaint(TCanvas& Canvas, const QRectF& ARect)
{
    const TCanvasSaveState Saved = Canvas.SaveState();
    Canvas.IntersectClipRect(ARect);
    Canvas.SetFillColor(0xFFFFFFFF);
    TCanvasFont Font;
    Font.Family = QStringLiteral("Arial");
    Font.Size = 8;
    Canvas.SetFont(Font);

    // The white band ends at FOffset plus the fixed ruler size when one is set, else at the
    // control's length.
    const int End = FRulerSize != 0 ? FRulerSize + FOffset : (FVertical ? height() : width());
    if (FVertical)
        Canvas.FillRect(QRectF(QPointF(3, FOffset), QPointF(width() - 5, End)), 1, 1);
    else
        Canvas.FillRect(QRectF(QPointF(FOffset, 3), QPointF(End, height() - 5)), 1, 1);

    // Labels of a vertical ruler read upward: a quarter turn counter-clockwise about the control's
    // top-left corner.
    const QTransform Rotated = QTransform().rotate(-90) * Canvas.Matrix();

    Canvas.SetStroke(TCanvasStroke{});
    Canvas.SetFillColor(0xFF000000); // labels
    const double Step = UnitStep();
    const bool Pixels = FUnits == ruPixels;
    const int Medium = Pixels ? 50 : 5;
    const int Big = Pixels ? 100 : 10;

    const double L = FRulerSize != 0 ? FRulerSize : (FVertical ? Canvas.Height() : width()) + FStart;
    // A zoom of 0, below 0 or not finite has no scale to draw.
    if (!(Step > 0) || !std::isfinite(Step)) {
        Canvas.RestoreState(Saved);
        return;
    }
    // Base is shifted back by FStart, so the scale's origin can lie before the visible start.
    int Base = FOffset - FStart;
    // In character units the scale moves on by half a character, rounded and capped at 1e9 before
    // the int conversion.
    if (FUnits == ruChars)
        Base += static_cast<int>(
            std::min(rtl::roundHalfEven((FVertical ? pg1CharY : pg1CharX) * FScale / 2), 1e9));
    // Beyond this many steps the mark numbers would lose their integer precision.
    if (L / Step > 1e15) {
        Canvas.RestoreState(Saved);
        return;
    }

    const auto labelText = [&](int64_t N) { return rulerNumber(Pixels ? N : N / 10); };
    // The label of the last mark is taken as the widest one, and it decides how often big marks
    // are labelled.
    const double Widest = Canvas.TextWidth(
        labelText(static_cast<int64_t>(rtl::roundHalfEven(L / Step)) + FStart));
    // Only steps that carry a mark are visited; where several marks would share a pixel (a tiny
    // zoom), only every so many big ones are, so there is at most one mark per pixel.
    const bool SmallShown = !Pixels && Big * Step >= 41;
    const bool MediumShown = Big * Step >= 21;
    // For inches at scale 1, Step is 9.6 and Big*Step is 96, so small and medium marks show and
    // Stride is 1. For pixels at scale 1/128, Big*Step is 0.78125, so neither shows and Stride
    // starts at 100. Since 100/128 < 1, Stride becomes 100*ceil(1.28) = 200, which puts marks
    // 1.5625 pixels apart.
    int64_t Stride = SmallShown ? 1 : (MediumShown ? Medium : Big);
    if (Stride * Step < 1)
        Stride = Big * static_cast<int64_t>(std::ceil(1 / (Big * Step)));
    int LabelEvery = Big;
    // At 96 pixels per ten steps, every big mark gets a label while the widest label fits in 67.2
    // pixels. A wider label cuts labels to every second big mark; above 144 pixels, to every
    // fourth.
    if (1.5 * Big * Step < Widest)
        LabelEvery = 4 * Big;
    else if (0.7 * Big * Step < Widest)
        LabelEvery = 2 * Big;

    double Sum = 0; // the step added up, as the scale is laid out step by step
    for (int64_t N = 0;; N += Stride, Sum += Step) {
        // Larger strides take N*Step directly rather than the running sum.
        const double Pos = Stride == 1 ? Sum : N * Step;
        if (!(Pos < L))
            break;
        int Size = 0;
        // Mark 0 never gets a tick. Every Big-th step gets size 6, every Medium-th gets 4 when
        // medium marks show, and the rest get 2 when small marks show.
        if (N != 0) {
            if (N % Big == 0)
                Size = 6;
            else if (N % Medium == 0)
                Size = MediumShown ? 4 : 0;
            else
                Size = SmallShown ? 2 : 0;
        }
        // Marks falling before FOffset, scrolled off the start, are skipped.
        if (Size == 0 || Base + Pos < FOffset)
            continue;
        // A labelled big mark gets its number in place of a tick. Outside pixel units the number
        // is N/10, so mark 30 reads 3.
        if (Size == 6 && N % LabelEvery == 0) {
            const QString Text = labelText(N);
            const QSizeF TextSize = Canvas.TextSize(Text, 100, false);
            const double TW = TextSize.width();
            const double TH = TextSize.height();
            if (FVertical) {
                const TCanvasSaveState LabelState = Canvas.SaveState();
                Canvas.SetMatrix(Rotated);
                // In the rotated frame the ruler's length runs along negative X, hence the negated
                // position.
                Canvas.FillText(QRectF(-(Base + Pos - TW / 2 + 6), width() - TH - 8, 100, 100), Text, false, 1,
                                TTextAlign::Leading, TTextAlign::Leading);
                Canvas.RestoreState(LabelState);
            } else {
                Canvas.FillText(QRectF(Base + rtl::roundHalfEven(Pos) - TW / 2 + 1, 5, 100, 100), Text, false, 1,
                                TTextAlign::Leading, TTextAlign::Leading);
            }
            continue;
        }
        // Integer division centres the tick in the 13-pixel band that starts at 3: size 6 starts
        // at 6, size 4 at 7, size 2 at 8.
        const double Across = (13 - Size) / 2 + 3;
        const double Along = Base + rtl::roundHalfEven(Pos);
        if (FVertical)
            pixelLine(Canvas, Across, Along, Size, 0);
        else
            pixelLine(Canvas, Along, Across, 0, Size);
    }

    // FPosition is in whole units of ten steps each outside pixel units. For 2 inches at scale 1
    // the marker lands 2*9.6*10 = 192 pixels past Base, across the full band.
    const double P = FPosition * Step * (Pixels ? 1 : 10);
    if (Base + P >= FOffset) {
        const double Along = Base + rtl::roundHalfEven(P);
        if (FVertical)
            pixelLine(Canvas, 3, Along, 13, 0);
        else
            pixelLine(Canvas, Along, 3, 0, 13);
    }
    Canvas.RestoreState(Saved);
}

// ---- TpgnScrollBox ----

namespace {

// The scroll box's content: grows to cover its children (and the visible area) and has the box
// paint its background.
class TpgnScrollBoxContent : public QWidget
{
public:
    TpgnScrollBoxContent(TpgnScrollBox& Box) : FBox(Box) {}

    void Fit()
    {
        // The content is never smaller than the viewport, so its own background paint covers the
        // visible area.
        QSize Size = FBox.viewport()->size();
        for (QObject* Child : children()) {
            const auto* W = qobject_cast<QWidget*>(Child);
            if (W && !W->isHidden())
                Size = Size.expandedTo(QSize(W->geometry().right() + 1, W->geometry().bottom() + 1));
        }
        if (Size != size())
            resize(Size);
    }

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() == QEvent::ChildAdded) {
            // Every widget child is watched, so moving, resizing, showing or hiding it refits the
            // content.
            if (auto* W = qobject_cast<QWidget*>(static_cast<QChildEvent*>(Event)->child()))
                W->installEventFilter(this);
        }
        return QWidget::event(Event);
    }

    // This filter also watches the box's viewport, so resizing the viewport refits the content
    // too.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: Fit(); break;
        default: break;
        }
        return QWidget::eventFilter(Watched, Event);
    }

    void paintEvent(QPaintEvent* Event) override
    {
        QPainter Painter(this);
        platform::PainterCanvas Canvas(Painter);
        FBox.DoContentPaint(*this, Canvas, QRectF(Event->rect()));
    }

private:
    TpgnScrollBox& FBox;
};

} // namespace

TpgnScrollBox::TpgnScrollBox(QWidget* AOwner) : QScrollArea(AOwner)
{
    auto* Content = new TpgnScrollBoxContent(*this);
    FContent = Content;
    setWidget(Content);
    // Not resizable: the content's size comes from Fit, not from the scroll area.
    setWidgetResizable(false);
    QPalette Palette = viewport()->palette();
    Palette.setColor(QPalette::Window, QColor::fromRgba(ContentColor));
    viewport()->setPalette(Palette);
    viewport()->setAutoFillBackground(true);
    viewport()->installEventFilter(Content);
    Content->Fit();
}

TpgnScrollBox::~TpgnScrollBox()
{
    // The content asks the box about its viewport while its children go: it goes first.
    viewport()->removeEventFilter(FContent);
    delete takeWidget();
}

void TpgnScrollBox::DoContentPaint(QWidget&, TCanvas& Canvas, const QRectF& ARect)
{
    Canvas.SetFillColor(ContentColor);
    Canvas.FillRect(ARect, 1, 1);
}

// Keys go to the plain widget handling, never to the scroll area's, so they never scroll the box.
void TpgnScrollBox::keyPressEvent(QKeyEvent* Event)
{
    QWidget::keyPressEvent(Event);
}

void TpgnScrollBox::keyReleaseEvent(QKeyEvent* Event)
{
    QWidget::keyReleaseEvent(Event);
}

void TpgnScrollBox::scrollContentsBy(int DX, int DY)
{
    QScrollArea::scrollContentsBy(DX, DY);
    // Runs after every scroll, once the contents have moved.
    if (OnPositionChanged)
        OnPositionChanged(this);
}

// ---- the colour table ----

namespace {

constexpr TpgnColorTable kInitialColors = {
    0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
    0xFF808080, 0xFFC0C0C0, 0xFF008080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF,
    0xFFCCCCCC, 0xFFE4E4E4, 0xFF00FFFF, 0xFF00CCFF, 0xFF00CC98, 0xFF98FFFF, 0xFFFFCC00, 0xFFFF98CC,
    0xFFD8D8D8, 0xFFF0F0F0, 0xFFFFFFDC, 0xFFCAE4FF, 0xFFCCFFCC, 0xFFCCFFFF, 0xFFFFF4CC, 0xFFCC98FF,
    0xFF808080, 0xFF46DAFF, 0xFF9BEBFF, 0xFF00A47B, 0xFFFDBD97, 0xFFFED3BA, 0xFF6ACFFF, 0xFFFFF4CC,
    0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080,
};

constexpr TAlphaColor kGrey = 0xFF808080;
// AddCustomColor may fill only slots 38 to 47. A slot there that still holds kGrey counts as free.
constexpr int kFirstCustom = 38;
constexpr int kLastCustom = 47;

} // namespace

TpgnColorTable& pgnSelectorColors()
{
    // One table for the whole process, copied from kInitialColors on first use. Added colours stay
    // until pgnResetSelectorColors.
    static TpgnColorTable Table = kInitialColors;
    return Table;
}

void pgnResetSelectorColors()
{
    pgnSelectorColors() = kInitialColors;
}

// ---- TpgnCustomSelector ----

TpgnCustomSelector::TpgnCustomSelector(QWidget* AOwner) : QWidget(AOwner, Qt::Popup)
{
    // Mouse tracking delivers moves without a pressed button, which keeps the hover frame on the
    // cell under the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void TpgnCustomSelector::Popup(QWidget* AControl)
{
    if (AControl) {
        // The opening control's "Tag" property is kept in FTag, and the popup opens just under the
        // control's bottom-left corner.
        FTag = AControl->property("Tag").toInt();
        move(AControl->mapToGlobal(QPoint(0, AControl->height())));
    }
    show();
}

void TpgnCustomSelector::Paint(TCanvas& Canvas)
{
    DoPaint(Canvas);
    // The hover frame is drawn over the content only while the pointer is inside.
    if (FMouseOver)
        DrawEdge(Canvas, FX, FY);
}

void TpgnCustomSelector::PaintBackground(TCanvas& Canvas)
{
    Canvas.SetFillColor(0xFFF8F8F8);
    Canvas.FillRect(QRectF(0, 0, width(), height()), 0, 0);
    Canvas.SetStroke(pen(kGrey));
    Canvas.DrawRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 0, 0);
}

void TpgnCustomSelector::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    platform::PainterCanvas Canvas(Painter);
    Paint(Canvas);
}

void TpgnCustomSelector::mouseMoveEvent(QMouseEvent* Event)
{
    QWidget::mouseMoveEvent(Event);
    FX = Event->position().x();
    FY = Event->position().y();
    update();
}

void TpgnCustomSelector::enterEvent(QEnterEvent* Event)
{
    QWidget::enterEvent(Event);
    FMouseOver = true;
    FX = Event->position().x();
    FY = Event->position().y();
    update();
}

void TpgnCustomSelector::leaveEvent(QEvent* Event)
{
    QWidget::leaveEvent(Event);
    FMouseOver = false;
    update();
}

// ---- TpgnColorSelector ----

namespace {

// The cell under X, Y, clamped into the grid; a row of 6 or more is the button.
struct ColorCell
{
    int Column;
    int Row;
};

ColorCell colorCellAt(double X, double Y)
{
    // Cells are 18 pixels wide from an origin of 5 and are clamped, so a point outside the grid
    // maps to an edge cell. X 40, Y 120 gives column 1 and row 6, the button.
    const int Column = std::clamp(static_cast<int>(std::trunc((X - 5) / 18)), 0, 7);
    const int Row = std::clamp(static_cast<int>(std::trunc((Y - 5) / 18)), 0, 6);
    return {Column, Row};
}

int lineRowAt(double Y)
{
    // Line rows are 16 pixels tall from 5 and clamped to 0..5, so Y 50 gives row 2.
    return std::clamp(static_cast<int>(std::trunc((Y - 5) / 16)), 0, 5);
}

} // namespace

TpgnColorSelector::TpgnColorSelector(QWidget* AOwner) : TpgnCustomSelector(AOwner)
{
    resize(155, 143);
    FBtnCaption = QStringLiteral("Other...");
}

void TpgnColorSelector::SetBtnCaption(const QString& Value)
{
    FBtnCaption = Value;
    update();
}

void TpgnColorSelector::DoPaint(TCanvas& Canvas)
{
    PaintBackground(Canvas);
    const TpgnColorTable& Table = pgnSelectorColors();
    Canvas.SetStroke(pen(kGrey));
    for (int Row = 0; Row < 6; ++Row)
        for (int Column = 0; Column < 8; ++Column) {
            const QRectF Swatch(QPointF(Column * 18 + 8.5, Row * 18 + 8.5),
                                QPointF(Column * 18 + 20.5, Row * 18 + 20.5));
            // Cell 0 is painted white instead of its table colour, and the two lines below cross
            // it out.
            Canvas.SetFillColor(Row == 0 && Column == 0 ? 0xFFFFFFFF : Table[Row * 8 + Column]);
            Canvas.FillRect(Swatch, 0, 0);
            Canvas.DrawRect(Swatch, 0, 0);
        }
    // The empty colour's mark.
    Canvas.DrawLine(QPointF(10.5, 10.5), QPointF(18.5, 18.5));
    Canvas.DrawLine(QPointF(18.5, 10.5), QPointF(10.5, 18.5));

    const double W = width();
    const double H = height();
    // The button spans the width under the grid, from y 116.5 to the bottom margin.
    Canvas.DrawRect(QRectF(QPointF(8.5, 116.5), QPointF(W - 8.5, H - 8.5)), 0, 0);
    Canvas.SetFillColor(kGrey);
    Canvas.FillText(QRectF(QPointF(10, 116), QPointF(W - 10, H - 8)), FBtnCaption, false, 1, TTextAlign::Center,
                    TTextAlign::Center);
}

void TpgnColorSelector::DrawEdge(TCanvas& Canvas, double X, double Y)
{
    const ColorCell Cell = colorCellAt(X, Y);
    QRectF Frame;
    // The outer frame sits 3 pixels outside the 12-pixel swatch; two lighter frames follow inside
    // it.
    if (Cell.Row < 6)
        Frame = QRectF(QPointF(Cell.Column * 18 + 5.5, Cell.Row * 18 + 5.5),
                       QPointF(Cell.Column * 18 + 23.5, Cell.Row * 18 + 23.5));
    else
        Frame = QRectF(QPointF(5.5, 113.5), QPointF(width() - 5.5, height() - 5.5));
    Canvas.SetStroke(pen(0xFFC56A31));
    Canvas.DrawRect(Frame, 0, 0);
    Canvas.SetStrokeColor(0xFFE8E6E2);
    Canvas.DrawRect(Frame.adjusted(1, 1, -1, -1), 0, 0);
    Canvas.DrawRect(Frame.adjusted(2, 2, -2, -2), 0, 0);
}

void TpgnColorSelector::AddCustomColor()
{
    TpgnColorTable& Table = pgnSelectorColors();
    // A colour already anywhere in the table is not added again.
    if (std::find(Table.begin(), Table.end(), FColor) != Table.end())
        return;
    for (int I = kFirstCustom; I <= kLastCustom; ++I)
        if (Table[I] == kGrey) {
            Table[I] = FColor;
            return;
        }
    // Full: the oldest of the last eight goes.
    std::move(Table.begin() + 41, Table.end(), Table.begin() + 40);
    Table[kLastCustom] = FColor;
}

void TpgnColorSelector::ReleaseAt(double X, double Y)
{
    // A release above or left of the popup closes it with no choice and no callback.
    if (X < 0 || Y < 0) {
        close();
        return;
    }
    const ColorCell Cell = colorCellAt(X, Y);
    // Row 6 is the button: the current FColor is added to the custom slots rather than a table
    // colour being taken. Either way the popup closes before OnColorChanged runs.
    if (Cell.Row < 6)
        FColor = pgnSelectorColors()[Cell.Row * 8 + Cell.Column];
    else
        AddCustomColor();
    close();
    if (OnColorChanged)
        OnColorChanged(this);
}

void TpgnColorSelector::mouseReleaseEvent(QMouseEvent* Event)
{
    ReleaseAt(Event->position().x(), Event->position().y());
}

// ---- TpgnLineSelector ----

TpgnLineSelector::TpgnLineSelector(QWidget* AOwner) : TpgnCustomSelector(AOwner)
{
    resize(98, 106);
}

void TpgnLineSelector::DoPaint(TCanvas& Canvas)
{
    PaintBackground(Canvas);
    const double Right = width() - 8;
    // Rows 0 to 4 use the stroke dash with the same number. Row 5 is a double line: two 2-pixel
    // strokes, 4 pixels apart.
    for (int I = 0; I < 6; ++I) {
        const double Y = I * 16 + 12;
        if (I == 5) {
            Canvas.SetStroke(pen(0xFF000000, 2, sdSolid));
            Canvas.DrawLine(QPointF(7, Y - 2), QPointF(Right, Y - 2));
            Canvas.DrawLine(QPointF(7, Y + 2), QPointF(Right, Y + 2));
        } else {
            Canvas.SetStroke(pen(0xFF000000, 2, static_cast<TStrokeDash>(I)));
            Canvas.DrawLine(QPointF(7, Y), QPointF(Right, Y));
        }
    }
}

void TpgnLineSelector::DrawEdge(TCanvas& Canvas, double, double Y)
{
    const int Row = lineRowAt(Y);
    Canvas.SetStroke(pen(kGrey));
    // The frame spans the hovered 16-pixel row.
    Canvas.DrawRect(QRectF(QPointF(5.5, Row * 16 + 5.5), QPointF(width() - 6.5, Row * 16 + 19.5)), 0, 0);
}

void TpgnLineSelector::ReleaseAt(double X, double Y)
{
    if (X < 0 || Y < 0) {
        close();
        return;
    }
    // The row number is the style: 0 to 4 a dash style, 5 the double line.
    FStyle = lineRowAt(Y);
    close();
    if (OnStyleChanged)
        OnStyleChanged(this);
}

void TpgnLineSelector::mouseReleaseEvent(QMouseEvent* Event)
{
    ReleaseAt(Event->position().x(), Event->position().y());
}
