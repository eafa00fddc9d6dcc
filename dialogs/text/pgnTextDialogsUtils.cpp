#include "dialogs/text/pgnTextDialogsUtils.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TpgnCustomDesigner* pgnTextDialogDesigner(QWidget* Owner)
{
    return dynamic_cast<TpgnCustomDesigner*>(Owner);
}

TpgnReport* pgnTextDialogReport(QWidget* Owner)
{
    const TpgnCustomDesigner* Designer = pgnTextDialogDesigner(Owner);
    return Designer ? dynamic_cast<TpgnReport*>(Designer->Report()) : nullptr;
}

QString pgnTextDialogExpression(QWidget* Owner, const QString& Expr)
{
    if (TpgnCustomDesigner* Designer = pgnTextDialogDesigner(Owner))
        return Designer->InsertExpression(Expr);
    const auto& Slot = pgnDialogTable().TpgnExprEditorForm;
    QString Text = Expr;
    if (!Slot || !Slot(Owner, Text))
        return QString();
    return Text;
}

void pgnTextDialogShowError(const std::exception& E)
{
    const auto* Error = dynamic_cast<const rtl::Exception*>(&E);
    pgnErrorMsg(Error ? Error->message() : QString::fromUtf8(E.what()));
}

TpgnColorBox::TpgnColorBox(QWidget* AOwner) : QPushButton(AOwner)
{
    connect(this, &QPushButton::clicked, this, [this] { pgnTextDialogGuarded([this] { DropDown(); }); });
}

void TpgnColorBox::SetColor(TAlphaColor Value)
{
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
    Selector->OnColorChanged = [this, Selector](QObject*) { SetColor(Selector->Color()); };
    Selector->Popup(this);
}

void TpgnColorBox::paintEvent(QPaintEvent* Event)
{
    QPushButton::paintEvent(Event);
    QPainter P(this);
    const QRect Swatch = rect().adjusted(6, 5, -6, -5);
    P.setPen(isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0xA0, 0xA0, 0xA0));
    if (FColor != 0 && isEnabled())
        P.setBrush(QColor::fromRgba(FColor));
    else
        P.setBrush(Qt::NoBrush);
    P.drawRect(Swatch);
}
