#include "preview/pgnProgress.h"

#include "model/pgnRes.h"
#include "platform/MessageBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int MessageTopWithBar = 15;
constexpr int MessageTopWithoutBar = 35;

} // namespace

TpgnProgress::TpgnProgress(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("pgnProgress"));
    setModal(false);
    setFixedSize(271, 147);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(0, 0, 271, 147);
    // Without a window frame the panel's raised edge marks the window.
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setFrameShadow(QFrame::Raised);

    LMessage = new QLabel(Panel);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setGeometry(16, 11, 237, 20);
    LMessage->setAlignment(Qt::AlignCenter);

    Bar = new QProgressBar(Panel);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(16, 37, 237, 17);
    Bar->setOrientation(Qt::Horizontal);
    Bar->setTextVisible(false);

    CancelB = new QPushButton(Panel);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(100, 64, 75, 25);
    connect(CancelB, &QPushButton::clicked, this, [this] { Cancel(); });

    FormCreate();
}

void TpgnProgress::FormCreate()
{
    CancelB->setText(pgnGet(2));
    Bar->setRange(0, 100);
    SetPosition(0);
}

void TpgnProgress::Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress)
{
    FTerminated = false;
    CancelB->setVisible(Canceled);
    SetShowProgress(Progress);
    Bar->setMinimum(0);
    SetPosition(0);
    Bar->setMaximum(MaxValue);
    SetMessage(Msg);
    // Centred on the screen of the window it belongs to (a window of its own: the primary one).
    const QScreen* Screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (Screen)
        move(Screen->availableGeometry().center() - rect().center());
    show();
    // Being transient for its owner keeps it above it; the keys go to it, so Esc cancels.
    activateWindow();
}

void TpgnProgress::Tick()
{
    if (FPosition >= Bar->minimum() && FPosition < Bar->maximum())
        SetPosition(FPosition + 1);
}

void TpgnProgress::Reset()
{
    SetPosition(0);
}

void TpgnProgress::SetMessage(const QString& Value)
{
    FMessage = Value;
    LMessage->setText(Value);
    LMessage->repaint();
}

void TpgnProgress::SetPosition(int Value)
{
    FPosition = Value;
    // The bar shows the nearest value it can; Qt would ignore one outside its range.
    Bar->setValue(std::clamp(Value, Bar->minimum(), Bar->maximum()));
    repaint();
}

void TpgnProgress::SetTerminated(bool Value)
{
    FTerminated = Value;
    if (Value)
        done(mrCancel);
}

void TpgnProgress::Cancel()
{
    SetTerminated(true);
    if (FOnCancel)
        FOnCancel();
}

void TpgnProgress::SetShowProgress(bool Value)
{
    FShowProgress = Value;
    Bar->setVisible(Value);
    LMessage->move(LMessage->x(), Value ? MessageTopWithBar : MessageTopWithoutBar);
}

void TpgnProgress::reject()
{
    // An operation that offers no Cancel button cannot be cancelled by a key either.
    if (CancelB->isVisibleTo(this))
        Cancel();
}
