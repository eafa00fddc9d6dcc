/*
 * Implements the flat tool-bar button, the separator and the grip, and fills empty cells of the
 * resource button strip with pictures drawn as vectors. Each widget's paintEvent wraps a QPainter
 * in a PainterCanvas and hands it to Paint, so the drawing code only ever sees a TCanvas. The
 * button sets a hover flag in its enter and leave events and schedules a repaint; Paint reads that
 * flag together with the down and checked states. pgnDrawPreviewButtonImages passes the preview
 * table to pgnDrawButtonCells, which scales each picture's 16-unit grid to the strip's cell size
 * and stores the strip only when it drew something.
 */
#include "preview/pgnToolButton.h"

#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "rtl/Rounding.h"

#include <QEnterEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>
#include <iterator>

TpgnToolButton::TpgnToolButton(QWidget* AOwner) : QToolButton(AOwner)
{
    setAutoRaise(true);
    // With NoFocus, clicking the button leaves keyboard focus on the window's current control.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ButtonSize, ButtonSize);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TpgnToolButton::SetBitmap(const QImage& Value)
{
    FBitmap = Value;
    // The overridden paintEvent never draws this icon; what shows on screen is FBitmap, drawn by
    // Paint.
    setIcon(QIcon(QPixmap::fromImage(FBitmap)));
}

void TpgnToolButton::LoadBitmap(int RowId, int ColId)
{
    QImage Image;
    // Whatever image the resources leave in Image replaces the bitmap, even a null one, which
    // Paint then skips.
    pgnResources().LoadImageFromResouce(Image, RowId, ColId);
    SetBitmap(Image);
}

void TpgnToolButton::SetEnabled(bool Value)
{
    setEnabled(Value);
    // The pressed state is cleared only when enabling; disabling keeps it.
    if (Value)
        setDown(false);
}

void TpgnToolButton::Paint(TCanvas& Canvas)
{
    if (!FBitmap.isNull()) {
        // The offset is rounded half-to-even to whole pixels so the image sits on pixel
        // boundaries: a 25-wide button with a 16-wide image gives (25 - 16) / 2 = 4.5, which
        // rounds to 4.
        const double Left = rtl::roundHalfEven((width() - FBitmap.width()) / 2.0);
        const double Top = rtl::roundHalfEven((height() - FBitmap.height()) / 2.0);
        // The source and target rectangles have the same size, so the image is drawn unscaled.
        Canvas.DrawBitmap(FBitmap, QRectF(FBitmap.rect()), QRectF(Left, Top, FBitmap.width(), FBitmap.height()),
                          isEnabled() ? 1 : 0.2, true);
    }
    if (FMouseOver || isDown() || isChecked()) {
        // The frame is inset by half a pixel so a one-pixel outline falls on pixel centres; on a
        // 25 x 25 button it runs from 0.5 to 24.5.
        const QRectF Frame(QPointF(0.5, 0.5), QPointF(width() - 0.5, height() - 0.5));
        Canvas.SetFillColor(0xFF000000);
        Canvas.FillRect(Frame, 1, 1, 0.1);
        // The stroke is reset to its defaults before the outline so a stroke left on the canvas by
        // earlier drawing does not carry over.
        Canvas.SetStroke(TCanvasStroke{});
        Canvas.DrawRect(Frame, 1, 1, 0.3);
    }
}

void TpgnToolButton::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    platform::PainterCanvas Canvas(Painter);
    Paint(Canvas);
}

void TpgnToolButton::enterEvent(QEnterEvent* Event)
{
    // The base handler runs first so QToolButton keeps its own auto-raise hover handling.
    QToolButton::enterEvent(Event);
    FMouseOver = true;
    update();
}

void TpgnToolButton::leaveEvent(QEvent* Event)
{
    QToolButton::leaveEvent(Event);
    FMouseOver = false;
    update();
}

TpgnToolSeparator::TpgnToolSeparator(QWidget* AOwner) : QWidget(AOwner)
{
    setFixedSize(SeparatorWidth, SeparatorHeight);
}

void TpgnToolSeparator::Paint(TCanvas& Canvas)
{
    const double W = width();
    const double H = height();
    Canvas.SetStroke(TCanvasStroke{});
    Canvas.SetStrokeColor(0xFF808080);
    // At the 5 x 16 creation size this takes the vertical branch. The grey line with a white one
    // beside it gives the etched look.
    if (W > H) {
        Canvas.DrawLine(QPointF(0, 0.5), QPointF(W, 0.5));
        Canvas.SetStrokeColor(0xFFFFFFFF);
        Canvas.DrawLine(QPointF(0, 1.5), QPointF(W, 1.5));
    } else {
        // The half-pixel offsets centre the two one-pixel lines on pixel columns 0 and 1.
        Canvas.DrawLine(QPointF(0.5, 0), QPointF(0.5, H));
        Canvas.SetStrokeColor(0xFFFFFFFF);
        Canvas.DrawLine(QPointF(1.5, 0), QPointF(1.5, H));
    }
}

void TpgnToolSeparator::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    platform::PainterCanvas Canvas(Painter);
    Paint(Canvas);
}

TpgnToolGrip::TpgnToolGrip(QWidget* AOwner) : QWidget(AOwner)
{
    // This uses resize rather than a fixed size, so a tool bar can reshape the grip. At 16 x 4 it
    // draws across: 2 x 2 squares at x 0, 4, 8 and 12, the last ending at 14.
    resize(16, 4);
}

void TpgnToolGrip::Paint(TCanvas& Canvas)
{
    const bool Across = width() > height();
    Canvas.SetFillColor(0xFF808080);
    for (int I = 0; I < 4; ++I) {
        const double Along = I * 4;
        Canvas.FillRect(Across ? QRectF(Along, 0, 2, 2) : QRectF(0, Along, 2, 2), 0, 0);
    }
}

void TpgnToolGrip::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    platform::PainterCanvas Canvas(Painter);
    Paint(Canvas);
}

// ---- the preview window's images ----

namespace {

const QColor kPaper(Qt::white);
const QColor kYellow(0xE8, 0xC0, 0x40);
const QColor kGreen(0x30, 0x90, 0x40);

// Callers pass .5 coordinates so the one-pixel ink outline lands on whole pixels.
void page(QPainter& P, const QRectF& R)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(kPaper);
    P.drawRect(R);
}

// With Left the apex lies 6 units left of X, otherwise 6 units right. drawFirst uses a bar at 3 to
// 5 with the flat side at 12 and the apex at 6; drawLast uses the flat side at 4, the apex at 10
// and a bar at 11 to 13.
void triangle(QPainter& P, bool Left, double X)
{
    // An arrow head 6 wide and 10 high whose flat side stands at X.
    QPolygonF Head;
    if (Left)
        Head << QPointF(X, 3) << QPointF(X, 13) << QPointF(X - 6, 8);
    else
        Head << QPointF(X, 3) << QPointF(X, 13) << QPointF(X + 6, 8);
    P.setPen(Qt::NoPen);
    P.setBrush(pgnPictureBlue);
    P.drawPolygon(Head);
}

void bar(QPainter& P, double X)
{
    P.setPen(Qt::NoPen);
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(X, 3, 2, 10));
}

void drawPrint(QPainter& P)
{
    page(P, QRectF(4.5, 1.5, 7, 5));
    P.setBrush(QColor(0xA0, 0xA0, 0xA0));
    P.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    page(P, QRectF(4.5, 10.5, 7, 4));
    P.setPen(QPen(kGreen, 1));
    P.drawPoint(QPointF(12.5, 8.5));
}

void drawOpen(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(kYellow.darker(120));
    P.drawRect(QRectF(1.5, 3.5, 12, 10));
    P.setBrush(kYellow);
    QPolygonF Flap;
    Flap << QPointF(1.5, 13.5) << QPointF(4.5, 7.5) << QPointF(15.5, 7.5) << QPointF(12.5, 13.5);
    P.drawPolygon(Flap);
}

void drawSave(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(1.5, 1.5, 13, 13));
    page(P, QRectF(4.5, 1.5, 7, 5));
    P.setBrush(QColor(0xC0, 0xC0, 0xC0));
    P.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void drawExport(QPainter& P)
{
    page(P, QRectF(1.5, 1.5, 9, 13));
    P.setPen(QPen(kGreen, 2));
    P.drawLine(QPointF(6, 8), QPointF(13, 8));
    QPolygonF Head;
    Head << QPointF(12, 4) << QPointF(16, 8) << QPointF(12, 12);
    P.setPen(Qt::NoPen);
    P.setBrush(kGreen);
    P.drawPolygon(Head);
}

void drawPageSettings(QPainter& P)
{
    page(P, QRectF(2.5, 0.5, 11, 15));
    P.setPen(QPen(pgnPictureBlue, 1, Qt::DotLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(4.5, 2.5, 7, 11));
}

void drawEditPage(QPainter& P)
{
    page(P, QRectF(1.5, 0.5, 10, 14));
    P.setPen(QPen(kYellow.darker(150), 3, Qt::SolidLine, Qt::FlatCap));
    P.drawLine(QPointF(14, 3), QPointF(7, 11));
    P.setPen(QPen(pgnPictureInk, 1));
    P.drawLine(QPointF(6.5, 11.5), QPointF(5.5, 13.5));
}

void drawFirst(QPainter& P)
{
    bar(P, 3);
    triangle(P, true, 12);
}

void drawPrior(QPainter& P)
{
    triangle(P, true, 10.5);
}

void drawNext(QPainter& P)
{
    triangle(P, false, 5.5);
}

void drawLast(QPainter& P)
{
    triangle(P, false, 4);
    bar(P, 11);
}

void drawFullScreen(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    P.setPen(QPen(pgnPictureBlue, 2, Qt::SolidLine, Qt::SquareCap));
    P.drawPolyline(QPolygonF() << QPointF(4, 7) << QPointF(4, 5) << QPointF(6, 5));
    P.drawPolyline(QPolygonF() << QPointF(10, 5) << QPointF(12, 5) << QPointF(12, 7));
    P.drawPolyline(QPolygonF() << QPointF(4, 9) << QPointF(4, 11) << QPointF(6, 11));
    P.drawPolyline(QPolygonF() << QPointF(10, 11) << QPointF(12, 11) << QPointF(12, 9));
}

void drawOutline(QPainter& P)
{
    P.setPen(QPen(pgnPictureInk, 1));
    P.drawLine(QPointF(3.5, 3), QPointF(3.5, 12.5));
    P.drawLine(QPointF(3.5, 7.5), QPointF(7, 7.5));
    P.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
    P.setPen(Qt::NoPen);
    P.setBrush(pgnPictureBlue);
    P.drawRect(QRectF(1, 1, 5, 3));
    P.drawRect(QRectF(7, 6, 8, 3));
    P.drawRect(QRectF(7, 11, 8, 3));
}

void drawThumbnails(QPainter& P)
{
    page(P, QRectF(1.5, 1.5, 5, 6));
    page(P, QRectF(9.5, 1.5, 5, 6));
    page(P, QRectF(1.5, 8.5, 5, 6));
    page(P, QRectF(9.5, 8.5, 5, 6));
}

void drawPageWidth(QPainter& P)
{
    page(P, QRectF(3.5, 0.5, 9, 15));
    P.setPen(QPen(pgnPictureBlue, 1));
    P.drawLine(QPointF(1, 8), QPointF(15, 8));
    P.setPen(Qt::NoPen);
    P.setBrush(pgnPictureBlue);
    P.drawPolygon(QPolygonF() << QPointF(0, 8) << QPointF(3, 5) << QPointF(3, 11));
    P.drawPolygon(QPolygonF() << QPointF(16, 8) << QPointF(13, 5) << QPointF(13, 11));
}

void drawWholePage(QPainter& P)
{
    page(P, QRectF(3.5, 1.5, 9, 13));
    P.setPen(QPen(pgnPictureBlue, 1));
    for (double Y : {4.5, 7.5, 10.5})
        P.drawLine(QPointF(5, Y), QPointF(11, Y));
}

// Each entry is drawn on its own. If two entries named the same cell, only the first would draw,
// because the second would then find the cell filled.
const TpgnButtonCell kCells[] = {
    {19, 5, drawPrint},        {0, 1, drawOpen},      {0, 2, drawSave},        {17, 9, drawExport},
    {19, 4, drawPageSettings}, {19, 8, drawEditPage}, {18, 5, drawFirst},      {18, 6, drawPrior},
    {18, 7, drawNext},         {18, 8, drawLast},     {19, 9, drawFullScreen}, {19, 6, drawOutline},
    {7, 8, drawThumbnails},    {23, 5, drawPageWidth}, {23, 6, drawWholePage},
};

// Scans every pixel of the cell; a single pixel with non-zero alpha marks the cell as taken.
bool isEmptyCell(const QImage& Strip, const QRect& R)
{
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            if (qAlpha(Strip.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

void pgnDrawButtonCells(const TpgnButtonCell* Cells, int Count)
{
    TpgnResources& Res = pgnResources();
    const int W = Res.ImgWidth();
    const int H = Res.ImgHeight();
    // This is a copy: nothing reaches the resources until SetImages.
    QImage Strip = Res.GetImages();
    // Without a strip, one of the built-in size (10 x 26 cells) to draw into.
    if (Strip.isNull()) {
        // The built-in strip is 10 columns by 26 rows of W x H cells; 16 x 16 cells give a 160 x
        // 416 image.
        Strip = QImage(10 * W, 26 * H, QImage::Format_ARGB32_Premultiplied);
        Strip.fill(Qt::transparent);
    }
    bool Changed = false;
    for (int i = 0; i < Count; ++i) {
        const TpgnButtonCell& C = Cells[i];
        const QRect R(C.Col * W, C.Row * H, W, H);
        // A cell not wholly inside the strip is skipped, so a host strip with fewer rows or
        // columns is never drawn outside its bounds.
        if (!Strip.rect().contains(R) || !isEmptyCell(Strip, R))
            continue;
        // A new painter is made for each cell and ends at the end of the iteration, so no painter
        // is still active on Strip when SetImages copies it.
        QPainter P(&Strip);
        P.setRenderHint(QPainter::Antialiasing);
        // The clip keeps antialiased edges and shapes touching the grid's edge (drawPageWidth
        // reaches x = 0 and 16) out of the neighbouring cells.
        P.setClipRect(R);
        P.translate(R.topLeft());
        // Scales the 16-unit grid to the cell: 24 x 24 cells give a factor of 1.5.
        P.scale(W / 16.0, H / 16.0);
        C.Draw(P);
        Changed = true;
    }
    if (Changed)
        Res.SetImages(Strip);
}

void pgnDrawPreviewButtonImages()
{
    pgnDrawButtonCells(kCells, static_cast<int>(std::size(kCells)));
}
