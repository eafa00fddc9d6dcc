/*
 * Helpers shared by the small dialogs: file pickers shown through the modal hook, the 16 x 16
 * button pictures drawn with QPainter from the glyph enum, tool buttons carrying such a picture
 * and the text pgnGet returns for a caption number, a margin-free column layout with a button row
 * on top, and a widget that hands its painting to a callback through the platform canvas. pgnGlyph
 * opens a painter on a transparent image and drawGlyph picks the drawing for each glyph; some
 * glyphs share one drawing.
 */
#include "dialogs/general/pgnGeneralDialogUtils.h"

#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"

#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Shared body of the open and save pickers: open mode accepts only an existing file, save mode any
// name. An empty Dir keeps the dialog's own start folder. Any answer but mrOk, or no selected
// file, gives an empty string; otherwise the first selected file.
QString runFileDialog(QWidget* Owner, QFileDialog::AcceptMode Mode, const QStringList& Filters, const QString& Dir)
{
    QFileDialog Dialog(Owner);
    // Qt's own dialog, so that the modal hook can fill and answer it.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(Mode);
    Dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    Dialog.setNameFilters(Filters);
    if (!Dir.isEmpty())
        Dialog.setDirectory(Dir);
    if (platform::showModal(Dialog) != mrOk)
        return QString();
    const QStringList Files = Dialog.selectedFiles();
    return Files.isEmpty() ? QString() : Files.first();
}

} // namespace

QString pgnOpenFileName(QWidget* Owner, const QStringList& Filters, const QString& Dir)
{
    return runFileDialog(Owner, QFileDialog::AcceptOpen, Filters, Dir);
}

QString pgnSaveFileName(QWidget* Owner, const QStringList& Filters, const QString& Dir)
{
    return runFileDialog(Owner, QFileDialog::AcceptSave, Filters, Dir);
}

namespace {

// Pen and fill colours shared by the glyph drawings.
const QColor kInk(0x30, 0x30, 0x30);
const QColor kPale(0xB0, 0xB0, 0xB0);
const QColor kBlue(0x20, 0x60, 0xC0);
const QColor kRed(0xC0, 0x30, 0x30);
const QColor kGreen(0x20, 0x90, 0x40);

// A square of pale dotted sides with the given sides drawn solid.
void frameSquare(QPainter& P, bool Top, bool Bottom, bool Left, bool Right)
{
    // The dotted outline goes first so the solid sides cover it. Half-pixel coordinates put 1-px
    // lines on pixel centres: the outline spans 2.5 to 13.5, and the 2-px solid sides run from 2
    // to 14 so they meet at the corners.
    P.setPen(QPen(kPale, 1, Qt::DotLine));
    P.drawRect(QRectF(2.5, 2.5, 11, 11));
    P.setPen(QPen(kInk, 2));
    if (Top)
        P.drawLine(QPointF(2, 2.5), QPointF(14, 2.5));
    if (Bottom)
        P.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
    if (Left)
        P.drawLine(QPointF(2.5, 2), QPointF(2.5, 14));
    if (Right)
        P.drawLine(QPointF(13.5, 2), QPointF(13.5, 14));
}

// One serif letter, 13 px high, centred in the 16 x 16 cell with the given style flags, as drawn
// on the four font-style buttons.
void letter(QPainter& P, const QString& Text, bool Bold, bool Italic, bool Underline, bool StrikeOut)
{
    QFont Font(QStringLiteral("Serif"));
    Font.setPixelSize(13);
    Font.setBold(Bold);
    Font.setItalic(Italic);
    Font.setUnderline(Underline);
    Font.setStrikeOut(StrikeOut);
    P.setFont(Font);
    P.setPen(kInk);
    P.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, Text);
}

void drawGlyph(QPainter& P, TpgnGlyph Glyph)
{
    // Paired cases share a drawing: FrameColor and ShadowColor differ only in the bar's fill (red
    // or ink), Delete and Cancel draw the same cross, Copy and Paste the same two sheets.
    switch (Glyph) {
    case TpgnGlyph::FrameTop:
        return frameSquare(P, true, false, false, false);
    case TpgnGlyph::FrameBottom:
        return frameSquare(P, false, true, false, false);
    case TpgnGlyph::FrameLeft:
        return frameSquare(P, false, false, true, false);
    case TpgnGlyph::FrameRight:
        return frameSquare(P, false, false, false, true);
    case TpgnGlyph::FrameAll:
        return frameSquare(P, true, true, true, true);
    case TpgnGlyph::FrameNone:
        return frameSquare(P, false, false, false, false);
    case TpgnGlyph::FrameColor:
    case TpgnGlyph::ShadowColor:
        P.setPen(QPen(kInk, 1));
        P.setBrush(Glyph == TpgnGlyph::FrameColor ? kRed : kInk);
        P.drawRect(QRectF(2.5, 9.5, 11, 4));
        P.setBrush(Qt::NoBrush);
        P.drawLine(QPointF(4, 7.5), QPointF(11, 1.5));
        return;
    case TpgnGlyph::FrameStyle:
        P.setPen(QPen(kInk, 2, Qt::SolidLine));
        P.drawLine(QPointF(1, 3), QPointF(15, 3));
        P.setPen(QPen(kInk, 2, Qt::DashLine));
        P.drawLine(QPointF(1, 8), QPointF(15, 8));
        P.setPen(QPen(kInk, 2, Qt::DotLine));
        P.drawLine(QPointF(1, 13), QPointF(15, 13));
        return;
    // The dark square, offset down and right, is drawn before the white one on top, so only its
    // right and lower edges show as the shadow.
    case TpgnGlyph::Shadow:
        P.setPen(Qt::NoPen);
        P.setBrush(kInk);
        P.drawRect(QRectF(5, 5, 10, 10));
        P.setPen(QPen(kInk, 1));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(1.5, 1.5, 10, 10));
        return;
    case TpgnGlyph::Add:
        P.setPen(QPen(kGreen, 3));
        P.drawLine(QPointF(8, 2), QPointF(8, 14));
        P.drawLine(QPointF(2, 8), QPointF(14, 8));
        return;
    case TpgnGlyph::Delete:
    case TpgnGlyph::Cancel:
        P.setPen(QPen(kRed, 2));
        P.drawLine(QPointF(3, 3), QPointF(13, 13));
        P.drawLine(QPointF(13, 3), QPointF(3, 13));
        return;
    case TpgnGlyph::Edit:
        P.setPen(QPen(kInk, 1));
        P.drawRect(QRectF(1.5, 4.5, 13, 7));
        P.setPen(QPen(kBlue, 1));
        P.drawLine(QPointF(4.5, 6), QPointF(4.5, 10));
        return;
    case TpgnGlyph::Open:
        P.setPen(QPen(kInk, 1));
        P.setBrush(QColor(0xE8, 0xC0, 0x40));
        // A folder shape: a tab at the upper left, then the body from y 6.5 down to 13.5.
        P.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(6.5, 4.5), QPointF(7.5, 6.5), QPointF(14.5, 6.5),
                                 QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
        return;
    case TpgnGlyph::Save:
        P.setPen(QPen(kInk, 1));
        P.setBrush(kBlue);
        P.drawRect(QRectF(1.5, 1.5, 13, 13));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(4.5, 1.5, 7, 5));
        return;
    case TpgnGlyph::Copy:
    case TpgnGlyph::Paste:
        P.setPen(QPen(kInk, 1));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(1.5, 1.5, 8, 10));
        P.drawRect(QRectF(6.5, 4.5, 8, 10));
        return;
    case TpgnGlyph::Clear:
        P.setPen(QPen(kInk, 1));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(2.5, 1.5, 11, 13));
        P.setPen(QPen(kRed, 2));
        P.drawLine(QPointF(4, 4), QPointF(12, 12));
        return;
    case TpgnGlyph::Ok:
        P.setPen(QPen(kGreen, 2));
        P.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
        return;
    case TpgnGlyph::Bold:
        return letter(P, QStringLiteral("B"), true, false, false, false);
    case TpgnGlyph::Italic:
        return letter(P, QStringLiteral("I"), false, true, false, false);
    case TpgnGlyph::Underline:
        return letter(P, QStringLiteral("U"), false, false, true, false);
    case TpgnGlyph::StrikeOut:
        return letter(P, QStringLiteral("S"), false, false, false, true);
    }
}

} // namespace

// Each call draws a new premultiplied ARGB image cleared to transparent, so only the strokes show
// on the button.
QImage pgnGlyph(TpgnGlyph Glyph)
{
    QImage Image(16, 16, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    drawGlyph(P, Glyph);
    return Image;
}

TpgnToolButton* pgnDialogToolButton(QWidget* Parent, int Caption, TpgnGlyph Glyph)
{
    auto* B = new TpgnToolButton(Parent);
    // The size is fixed at TpgnToolButton::ButtonSize both ways, so a layout cannot stretch the
    // button.
    B->setFixedSize(TpgnToolButton::ButtonSize, TpgnToolButton::ButtonSize);
    B->SetBitmap(pgnGlyph(Glyph));
    // The caption number goes through pgnGet for both the button's own hint and Qt's tooltip.
    B->SetHint(pgnGet(Caption));
    B->setToolTip(pgnGet(Caption));
    return B;
}

void pgnSetToolButtonChecked(TpgnToolButton* Button, bool Checked)
{
    Button->setChecked(Checked);
    Button->setDown(Checked);
}

TpgnDialogColumn::TpgnDialogColumn(QWidget& ADialog)
    : Dialog(ADialog), Column(new QVBoxLayout(&ADialog)), Bar(new QHBoxLayout)
{
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    Bar->setContentsMargins(2, 2, 2, 2);
    Bar->setSpacing(0);
    // Bar is added first, so anything added to Column later sits below the buttons. Bar keeps a
    // 2-px margin, Column none.
    Column->addLayout(Bar);
}

// Buttons are parented to the dialog and appended to Bar, so they line up left to right in call
// order.
TpgnToolButton* TpgnDialogColumn::AddButton(int Caption, TpgnGlyph Glyph)
{
    TpgnToolButton* B = pgnDialogToolButton(&Dialog, Caption, Glyph);
    Bar->addWidget(B);
    return B;
}

// The painter is wrapped in the platform canvas for the callback; with no callback, nothing is
// drawn.
void TpgnPaintBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    platform::PainterCanvas Canvas(Painter);
    if (FOnPaint)
        FOnPaint(Canvas, width(), height());
}
