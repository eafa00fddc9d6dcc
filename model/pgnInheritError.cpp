/*
 * Asks, in a fixed-size dialog, whether clashing duplicates are deleted or renamed: a question
 * icon, a message, two radio answers, and OK and Cancel buttons. The constructor places every
 * widget at absolute positions, centres the form on the primary screen, then fills all texts from
 * the resource strings. ShowModal passes the form to platform::fitToTexts and then runs it through
 * the platform modal hook. OK answers mrOk, while Cancel, Escape and closing answer mrCancel.
 */
#include "model/pgnInheritError.h"

#include "model/pgnRes.h"
#include "platform/FitToTexts.h"
#include "platform/ModalDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

TpgnInheritErrorForm::TpgnInheritErrorForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("pgnInheritErrorForm"));
    setFixedSize(256, 152);

    MessageL = new QLabel(this);
    MessageL->setObjectName(QStringLiteral("MessageL"));
    MessageL->setGeometry(60, 16, 185, 41);
    MessageL->setWordWrap(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("PaintBox1"));
    icon->setGeometry(12, 16, 32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    PaintBox1 = icon;

    DeleteRB = new QRadioButton(this);
    DeleteRB->setObjectName(QStringLiteral("DeleteRB"));
    DeleteRB->setGeometry(12, 68, 229, 17);
    DeleteRB->setChecked(true); // one of the two answers is always chosen

    RenameRB = new QRadioButton(this);
    RenameRB->setObjectName(QStringLiteral("RenameRB"));
    RenameRB->setGeometry(12, 88, 229, 17);

    OkB = new QPushButton(this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(48, 120, 75, 25);
    OkB->setDefault(true);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });

    CancelB = new QPushButton(this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(128, 120, 75, 25);
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Centring uses the fixed 256 x 152 size before any texts are set; with no primary screen the
    // form keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Runs last because it sets text on every widget pointer made above.
    FormCreate();
}

void TpgnInheritErrorForm::FormCreate()
{
    setWindowTitle(pgnGet(6000));
    OkB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));
    MessageL->setText(pgnGet(6001));
    DeleteRB->setText(pgnGet(6002));
    RenameRB->setText(pgnGet(6003));
}

void TpgnInheritErrorForm::reject()
{
    // Ends through done, so Escape gives the same mrCancel code as the Cancel button rather than
    // QDialog's own rejected code.
    done(mrCancel);
}

TModalResult TpgnInheritErrorForm::ShowModal()
{
    // Runs on every show, after FormCreate has put the real texts in place.
    platform::fitToTexts(*this);
    return platform::showModal(*this);
}
