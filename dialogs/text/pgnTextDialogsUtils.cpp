/*
 * Paints four tool-bar images for the memo editor and passes them, with their strip cells, to the
 * shared button-strip drawer. It also finds the designer window behind a dialog's owner and
 * reaches that designer's report and expression editor. The expression helper asks the designer
 * first and falls back to the dialog table's expression slot. The colour box keeps its colour in
 * FColor and repaints only when the colour changes; a click opens a colour pop-up whose choices
 * are written back through SetColor.
 */
#include "dialogs/text/pgnTextDialogsUtils.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <iterator>

namespace {

const QColor kTextInk(0x20, 0x20, 0x20);
const QColor kTextBlue(0x1E, 0x5A, 0xB4);

// Square brackets around a dot: an expression in a text.
void drawExpression(QPainter& P)
{
    // The points of all four images stay between 1 and 15 on both axes.
    P.setPen(QPen(kTextInk, 1.5));
    P.drawPolyline(QPolygonF({QPointF(5, 2), QPointF(2, 2), QPointF(2, 14), QPointF(5, 14)}));
    P.drawPolyline(QPolygonF({QPointF(11, 2), QPointF(14, 2), QPointF(14, 14), QPointF(11, 14)}));
    P.setPen(Qt::NoPen);
    P.setBrush(kTextBlue);
    P.drawEllipse(QPointF(8, 8), 2, 2);
}

// A sum sign.
void drawAggregate(QPainter& P)
{
    P.setPen(QPen(kTextBlue, 2));
    P.drawPolyline(QPolygonF({QPointF(13, 3), QPointF(3, 3), QPointF(8, 8), QPointF(3, 13), QPointF(13, 13)}));
}

// A per cent sign: formatting.
void drawFormatting(QPainter& P)
{
    P.setPen(QPen(kTextInk, 1.5));
    P.drawLine(QPointF(13, 2), QPointF(3, 14));
    P.setPen(QPen(kTextBlue, 1.5));
    P.drawEllipse(QPointF(4.5, 4.5), 2, 2);
    P.drawEllipse(QPointF(11.5, 11.5), 2, 2);
}

// Lines of text with a return arrow: word wrap.
void drawWordWrap(QPainter& P)
{
    P.setPen(QPen(kTextInk, 1));
    P.drawLine(QPointF(1, 3.5), QPointF(15, 3.5));
    P.drawLine(QPointF(1, 12.5), QPointF(7, 12.5));
    P.setPen(QPen(kTextBlue, 1.5));
    P.drawPolyline(QPolygonF({QPointF(1, 8), QPointF(13, 8), QPointF(13, 12.5), QPointF(10, 12.5)}));
    P.setPen(Qt::NoPen);
    P.setBrush(kTextBlue);
    P.drawPolygon(QPolygonF({QPointF(8, 12.5), QPointF(11, 10), QPointF(11, 15)}));
}

// Each entry gives a strip cell (the positions listed for pgnDrawTextDialogButtonImages) and the
// function that paints it.
const TpgnButtonCell kCells[] = {
    {11, 3, drawExpression},
    {6, 5, drawAggregate},
    {5, 2, drawFormatting},
    {2, 5, drawWordWrap},
};

} // namespace

void pgnDrawTextDialogButtonImages()
{
    // std::size gives the entry count, 4, at compile time, cast to the int the drawer takes.
    pgnDrawButtonCells(kCells, static_cast<int>(std::size(kCells)));
}


TpgnCustomDesigner* pgnTextDialogDesigner(QWidget* Owner)
{
    // The dynamic_cast yields nullptr for a null Owner or any widget that is not a designer, so
    // every caller tests the result.
    return dynamic_cast<TpgnCustomDesigner*>(Owner);
}

TpgnReport* pgnTextDialogReport(QWidget* Owner)
{
    const TpgnCustomDesigner* Designer = pgnTextDialogDesigner(Owner);
    // A designer whose Report() is not a TpgnReport also gives nullptr.
    return Designer ? dynamic_cast<TpgnReport*>(Designer->Report()) : nullptr;
}

QString pgnTextDialogExpression(QWidget* Owner, const QString& Expr)
{
    if (TpgnCustomDesigner* Designer = pgnTextDialogDesigner(Owner))
        return Designer->InsertExpression(Expr);
    // Without a designer, the slot edits Text in place and returns whether the edit was accepted.
    const auto& Slot = pgnDialogTable().TpgnExprEditorForm;
    QString Text = Expr;
    // An unset slot and a refused edit both give an empty string, the same result as a cancel.
    if (!Slot || !Slot(Owner, Text))
        return QString();
    return Text;
}

TpgnColorBox::TpgnColorBox(QWidget* AOwner) : QPushButton(AOwner)
{
    connect(this, &QPushButton::clicked, this, [this] { pgnShowingErrors([this] { DropDown(); }); });
}

void TpgnColorBox::SetColor(TAlphaColor Value)
{
    // Setting the same colour again skips the repaint.
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TpgnColorBox::DropDown()
{
    // The pop-up deletes itself once closed; the box keeps the colour chosen.
    auto* Selector = new TpgnColorSelector(this);
    Selector->setAttribute(Qt::WA_DeleteOnClose);
    Selector->SetColor(FColor);
    Selector->SetBtnCaption(pgnResources().Get(QStringLiteral("dsColorOth")));
    // Each colour picked in the pop-up is copied into the box at once, and SetColor repaints the
    // box only if the colour differs.
    Selector->OnColorChanged = [this, Selector](QObject*) { SetColor(Selector->Color()); };
    Selector->Popup(this);
}

void TpgnColorBox::paintEvent(QPaintEvent* Event)
{
    QPushButton::paintEvent(Event);
    QPainter P(this);
    // The swatch is inset 6 pixels left and right and 5 pixels top and bottom, so a 60 by 24
    // button gives a 48 by 14 rectangle.
    const QRect Swatch = rect().adjusted(6, 5, -6, -5);
    P.setPen(isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0xA0, 0xA0, 0xA0));
    // A disabled box, or colour 0, shows only the outline; otherwise FColor is read as ARGB for
    // the fill.
    if (FColor != 0 && isEnabled())
        P.setBrush(QColor::fromRgba(FColor));
    else
        P.setBrush(Qt::NoBrush);
    P.drawRect(Swatch);
}
