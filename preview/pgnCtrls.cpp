#include "preview/pgnCtrls.h"

#include "platform/Canvas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Positions are computed in 64 bits and brought back into int, so stepping past either end of a
// huge range saturates instead of overflowing.
int Saturated(qint64 Value)
{
    return static_cast<int>(std::clamp<qint64>(Value, INT_MIN, INT_MAX));
}

// A bar for one axis: the positions 0 .. range - viewport, a page of one viewport, a small step of a
// fifth of it.
void SetUpBar(QScrollBar& Bar, bool Shown, int Range, int Viewport)
{
    Bar.setPageStep(Viewport);
    Bar.setSingleStep(static_cast<int>(std::nearbyint(Viewport / 5.0)));
    // setRange clamps the position and reports the change through valueChanged.
    Bar.setRange(0, Shown ? Saturated(qint64(Range) - Viewport) : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TpgnScrollWin

TpgnScrollWin::TpgnScrollWin(QWidget* AOwner) : QAbstractScrollArea(AOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    // The content area is the whole window less the visible bars; the owner paints its own edges.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnHScrollChange(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnVScrollChange(); });
    UpdateScrollBars();
}

int TpgnScrollWin::HorzPosition() const
{
    return horizontalScrollBar()->value();
}

void TpgnScrollWin::SetHorzPosition(int Value)
{
    horizontalScrollBar()->setValue(Value);
}

int TpgnScrollWin::VertPosition() const
{
    return verticalScrollBar()->value();
}

void TpgnScrollWin::SetVertPosition(int Value)
{
    verticalScrollBar()->setValue(Value);
}

void TpgnScrollWin::SetHorzRange(int Value)
{
    FHorzRange = Value;
    UpdateScrollBars();
}

void TpgnScrollWin::SetVertRange(int Value)
{
    FVertRange = Value;
    UpdateScrollBars();
}

QScrollBar* TpgnScrollWin::HScrollBar() const
{
    return horizontalScrollBar();
}

QScrollBar* TpgnScrollWin::VScrollBar() const
{
    return verticalScrollBar();
}

void TpgnScrollWin::OnHScrollChange()
{
    viewport()->update();
}

void TpgnScrollWin::OnVScrollChange()
{
    viewport()->update();
}

void TpgnScrollWin::DoContentPaint(TCanvas& /*Canvas*/, const QRectF& /*ARect*/) {}

void TpgnScrollWin::UpdateScrollBars()
{
    const QRect Area = contentsRect().marginsRemoved(viewportMargins());
    const int Width = std::max(0, Area.width());
    const int Height = std::max(0, Area.height());
    // The same extents the scroll area lays its bars out with.
    const int HBarHeight = horizontalScrollBar()->sizeHint().height();
    const int VBarWidth = verticalScrollBar()->sizeHint().width();

    // One bar takes room from the other axis and may make its bar necessary too.
    bool ShowH = FHorzRange > Width;
    bool ShowV = FVertRange > Height;
    if (ShowH && !ShowV)
        ShowV = FVertRange > Height - HBarHeight;
    if (ShowV && !ShowH)
        ShowH = FHorzRange > Width - VBarWidth;

    FViewportWidth = std::max(0, Width - (ShowV ? VBarWidth : 0));
    FViewportHeight = std::max(0, Height - (ShowH ? HBarHeight : 0));

    // Qt gives the horizontal bar its right padding (the corner) when both are shown.
    setHorizontalScrollBarPolicy(ShowH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(ShowV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    SetUpBar(*horizontalScrollBar(), ShowH, FHorzRange, FViewportWidth);
    SetUpBar(*verticalScrollBar(), ShowV, FVertRange, FViewportHeight);
}

bool TpgnScrollWin::event(QEvent* Event)
{
    const bool Result = QAbstractScrollArea::event(Event);
    if (Event->type() == QEvent::Resize)
        UpdateScrollBars();
    return Result;
}

void TpgnScrollWin::paintEvent(QPaintEvent* /*Event*/)
{
    platform::PainterCanvas Canvas(*viewport());
    DoContentPaint(Canvas, QRectF(viewport()->rect()));
}

void TpgnScrollWin::keyPressEvent(QKeyEvent* Event)
{
    QScrollBar& HBar = *horizontalScrollBar();
    QScrollBar& VBar = *verticalScrollBar();
    switch (Event->key()) {
    case Qt::Key_PageUp:
        SetVertPosition(Saturated(qint64(VertPosition()) - FViewportHeight));
        break;
    case Qt::Key_PageDown:
        SetVertPosition(Saturated(qint64(VertPosition()) + FViewportHeight));
        break;
    case Qt::Key_Home:
        SetVertPosition(0);
        break;
    case Qt::Key_End:
        SetVertPosition(FVertRange); // clamped to the last position
        break;
    case Qt::Key_Left:
        SetHorzPosition(Saturated(qint64(HorzPosition()) - HBar.singleStep()));
        break;
    case Qt::Key_Right:
        SetHorzPosition(Saturated(qint64(HorzPosition()) + HBar.singleStep()));
        break;
    case Qt::Key_Up:
        SetVertPosition(Saturated(qint64(VertPosition()) - VBar.singleStep()));
        break;
    case Qt::Key_Down:
        SetVertPosition(Saturated(qint64(VertPosition()) + VBar.singleStep()));
        break;
    default:
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void TpgnScrollWin::wheelEvent(QWheelEvent* Event)
{
    SetVertPosition(Saturated(qint64(VertPosition()) - Event->angleDelta().y()));
    Event->accept();
}

void TpgnScrollWin::scrollContentsBy(int /*dx*/, int /*dy*/) {}

// ---------------------------------------------------------------------------------------------
// TpgnSplitter

TpgnSplitter::TpgnSplitter(QWidget* AOwner) : QSplitter(AOwner)
{
    Init();
}

TpgnSplitter::TpgnSplitter(Qt::Orientation Orientation, QWidget* AOwner) : QSplitter(Orientation, AOwner)
{
    Init();
}

void TpgnSplitter::Init()
{
    // Panes follow the handle while it is dragged, and splitterMoved comes with every move.
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (FOnMove)
            FOnMove(this);
    });
}

// ---------------------------------------------------------------------------------------------
// TpgnEditWithButton

TpgnEditWithButton::TpgnEditWithButton(QWidget* AOwner) : QLineEdit(AOwner)
{
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("FButton"));
    FButton->setText(QStringLiteral(".."));
    FButton->setCursor(Qt::ArrowCursor);
    // Typing stays in the field; the button is for the mouse.
    FButton->setFocusPolicy(Qt::NoFocus);
    connect(FButton, &QToolButton::clicked, this, [this] {
        if (FOnButtonClick)
            FOnButtonClick(this);
    });
    setTextMargins(0, 0, ButtonSize + 2, 0);
    PlaceButton();
}

void TpgnEditWithButton::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    PlaceButton();
}

void TpgnEditWithButton::PlaceButton()
{
    // Flush with the right end and centred vertically; a field lower than the button gets a square
    // button of its height, so the button never reaches outside the field.
    const int Side = std::max(0, std::min(ButtonSize, height()));
    FButton->setGeometry(width() - Side, (height() - Side) / 2, Side, Side);
}
