#include "dialogs/general/pgnAbout.h"

#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "platform/UrlOpener.h"

#include <QDate>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// A page with a folded corner and a "P" on it.
QPixmap productPicture()
{
    // The pixmap is the same 62 by 62 size as the label that shows it, so it is not scaled.
    QPixmap Pixmap(62, 62);
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    P.setBrush(Qt::white);
    // The page outline leaves its top right corner cut between (44,3) and (56,15); the gray
    // triangle drawn next fills that cut as the fold.
    P.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(44, 3), QPointF(56, 15), QPointF(56, 59), QPointF(8, 59)}));
    P.setBrush(QColor(0xD0, 0xD0, 0xD0));
    P.drawPolygon(QPolygonF({QPointF(44, 3), QPointF(44, 15), QPointF(56, 15)}));
    QFont Font = P.font();
    Font.setPixelSize(32);
    Font.setBold(true);
    P.setFont(Font);
    P.setPen(QColor(0x20, 0x60, 0xC0));
    P.drawText(QRectF(8, 12, 48, 46), Qt::AlignCenter, QStringLiteral("P"));
    return Pixmap;
}

QLabel* text(QWidget* Parent, const QString& Text, int X, int Y, int W)
{
    auto* L = new QLabel(Text, Parent);
    L->setGeometry(X, Y, W, 18);
    return L;
}

} // namespace

TpgnAboutForm::TpgnAboutForm(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
    setFixedSize(255, 276);
    setWindowTitle(pgnGet(2600));

    Picture = new QLabel(this);
    Picture->setGeometry(12, 12, 62, 62);
    Picture->setPixmap(productPicture());
    ProductL = text(this, QStringLiteral("Paginor"), 86, 16, 160);
    QFont Bold = ProductL->font();
    Bold.setPointSize(20);
    Bold.setBold(true);
    ProductL->setFont(Bold);
    // The larger font needs more than the 18 pixels that text() gives each label.
    ProductL->setFixedHeight(34);
    VersionL = text(this, QStringLiteral("Version 2.0"), 86, 52, 160);
    CopyrightL = text(this,
                      QStringLiteral("\u00A9 %1, %2-%3")
                          .arg(pgnAboutInfo::Maker)
                          .arg(pgnAboutInfo::FirstYear)
                          .arg(QDate::currentDate().year()),
                      12, 88, 235);

    auto* Line = new QFrame(this);
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    Line->setGeometry(12, 114, 231, 4);

    auto link = [this](const QString& Text, int Tag, int Y) {
        QLabel* L = text(this, Text, 24, Y, 219);
        QFont Font = L->font();
        Font.setUnderline(true);
        L->setFont(Font);
        L->setStyleSheet(QStringLiteral("color: #2060C0"));
        L->setCursor(Qt::PointingHandCursor);
        // The tag decides in LinkClick whether mailto: goes in front of the label's text.
        L->setProperty("Tag", Tag);
        L->installEventFilter(this);
        return L;
    };
    WebL = text(this, pgnGet(2601), 12, 124, 235);
    WebLink = link(pgnAboutInfo::WebPage, tagWebLink, 142);
    SalesL = text(this, pgnGet(2602), 12, 166, 235);
    SalesLink = link(pgnAboutInfo::SalesMail, tagMailLink, 184);
    SupportL = text(this, pgnGet(2603), 12, 204, 235);
    SupportLink = link(pgnAboutInfo::SupportMail, tagMailLink, 222);

    OkB = new QPushButton(pgnGet(1), this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(90, 246, 75, 25);
    OkB->setDefault(true);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
}

TModalResult TpgnAboutForm::ShowModal()
{
    pgnPlaceDialog(*this);
    return platform::showModal(*this);
}

void TpgnAboutForm::LinkClick(const QLabel* Link)
{
    const QString Address = Link->text();
    // A mail link's text gets mailto: in front, while the web link's text is opened unchanged.
    platform::openUrl(Link->property("Tag").toInt() == tagMailLink ? QStringLiteral("mailto:") + Address : Address);
}

void TpgnAboutForm::reject()
{
    // Escape and the close box end with mrCancel rather than QDialog's own rejected code.
    done(mrCancel);
}

bool TpgnAboutForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a left-button release on one of the three link labels opens a link and consumes the
    // event; anything else goes on to QDialog.
    if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        for (const QLabel* Link : {WebLink, SalesLink, SupportLink})
            if (Watched == Link) {
                LinkClick(Link);
                return true;
            }
    return QDialog::eventFilter(Watched, Event);
}
