#include "script/gui/kt_iformsrttiControls.h"

#include "platform/WidgetGeometry.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreter.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <climits>
#include <cmath>
#include <functional>

namespace kt_iformsrtti {

namespace {

// One property animation: Qt's animation drives the value, which is written into the property
// on every step. Left, Top, Width and Height each have their own animation (Qt's pos and size
// would make Left and Top fight over one property). A child of its target, so it goes with it.
class PropertyAnimation : public QVariantAnimation
{
public:
    using Reader = std::function<QVariant()>;
    using Writer = std::function<void(const QVariant&)>;

    PropertyAnimation(QObject& Target, const QString& Name, Reader Read, Writer Write)
        : QVariantAnimation(&Target), FRead(std::move(Read)), FWrite(std::move(Write))
    {
        setObjectName(animationName(Name));
    }

    // The object name that marks the animations of a property.
    static QString animationName(const QString& Property)
    {
        return QStringLiteral("ktAnimation:") + Property.toUpper();
    }

protected:
    void updateState(State NewState, State OldState) override
    {
        // Starts from where the property is when the animation starts (after its delay).
        if (NewState == Running && OldState == Stopped)
            setStartValue(FRead());
        QVariantAnimation::updateState(NewState, OldState);
    }
    void updateCurrentValue(const QVariant& Value) override
    {
        if (state() != Stopped)
            FWrite(Value);
    }

private:
    Reader FRead;
    Writer FWrite;
};

// Seconds as Qt's whole milliseconds; what is no positive number is 0.
int milliseconds(double Seconds)
{
    if (!(Seconds > 0))
        return 0;
    return static_cast<int>(std::min(std::nearbyint(Seconds * 1000), double(INT_MAX)));
}

// The curve of an animation kind (in, out, in and out) and interpolation (linear, quadratic,
// cubic, quartic, quintic, sinusoidal, exponential, circular, elastic, back, bounce); Qt's
// curves come in the same families, in, out and in-out each.
QEasingCurve curveOf(int Type, int Interpolation)
{
    static const QEasingCurve::Type families[][3] = {
        {QEasingCurve::InQuad, QEasingCurve::OutQuad, QEasingCurve::InOutQuad},
        {QEasingCurve::InCubic, QEasingCurve::OutCubic, QEasingCurve::InOutCubic},
        {QEasingCurve::InQuart, QEasingCurve::OutQuart, QEasingCurve::InOutQuart},
        {QEasingCurve::InQuint, QEasingCurve::OutQuint, QEasingCurve::InOutQuint},
        {QEasingCurve::InSine, QEasingCurve::OutSine, QEasingCurve::InOutSine},
        {QEasingCurve::InExpo, QEasingCurve::OutExpo, QEasingCurve::InOutExpo},
        {QEasingCurve::InCirc, QEasingCurve::OutCirc, QEasingCurve::InOutCirc},
        {QEasingCurve::InElastic, QEasingCurve::OutElastic, QEasingCurve::InOutElastic},
        {QEasingCurve::InBack, QEasingCurve::OutBack, QEasingCurve::InOutBack},
        {QEasingCurve::InBounce, QEasingCurve::OutBounce, QEasingCurve::InOutBounce},
    };
    if (Interpolation < 1 || Interpolation > 10 || Type < 0 || Type > 2)
        return QEasingCurve(QEasingCurve::Linear);
    return QEasingCurve(families[Interpolation - 1][Type]);
}

// How an animation reads and writes its property, and the value it ends at.
struct AnimatedProperty
{
    PropertyAnimation::Reader Read;
    PropertyAnimation::Writer Write;
    QVariant End;
};

// Left, Top, Width and Height of a control, in whole widget pixels.
bool geometryProperty(QObject& Target, const QString& Name, double Value, AnimatedProperty& Result)
{
    auto* w = qobject_cast<QWidget*>(&Target);
    const QString n = Name.toUpper();
    if (!w || (n != QLatin1String("LEFT") && n != QLatin1String("TOP") && n != QLatin1String("WIDTH") &&
               n != QLatin1String("HEIGHT")))
        return false;
    QPointer<QWidget> widget(w);
    const bool across = n == QLatin1String("LEFT") || n == QLatin1String("WIDTH");
    const bool size = n == QLatin1String("WIDTH") || n == QLatin1String("HEIGHT");
    const int end = platform::widgetPixels(Value);
    Result.End = size ? std::max(end, 0) : end;
    Result.Read = [widget, across, size] {
        if (!widget)
            return QVariant(0);
        return QVariant(size ? (across ? widget->width() : widget->height()) : (across ? widget->x() : widget->y()));
    };
    Result.Write = [widget, across, size](const QVariant& V) {
        if (!widget)
            return;
        const int v = V.toInt();
        if (size)
            widget->resize(across ? v : widget->width(), across ? widget->height() : v);
        else
            widget->move(across ? v : widget->x(), across ? widget->y() : v);
    };
    return true;
}

AnimatedProperty propertyOf(QObject& Target, const AnimationRequest& Request)
{
    AnimatedProperty result;
    if (!Request.Color && geometryProperty(Target, Request.Property, Request.Value.toDouble(), result))
        return result;
    const QMetaProperty p = qtProperty(Target, Request.Property);
    if (!p.isValid())
        throw rtl::EPropertyError(QStringLiteral("Unknown property: %1").arg(Request.Property));
    const int type = p.metaType().id();
    if (Request.Color) {
        if (type != QMetaType::QColor)
            throw rtl::EPropertyError(QStringLiteral("Property %1 is no colour").arg(Request.Property));
        result.End = QColor::fromRgba(static_cast<QRgb>(Request.Value.toInt64()));
    } else {
        const double v = Request.Value.toDouble();
        switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Whole values within what the property holds; NaN is 0.
            result.End = QVariant::fromValue(static_cast<int>(std::isnan(v) ? 0 : std::nearbyint(std::clamp(
                                                                                     v, double(INT_MIN), double(INT_MAX)))));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            if (!std::isfinite(v))
                throw rtl::EConvertError(QStringLiteral("Invalid floating point value"));
            result.End = v;
            break;
        default: throw rtl::EPropertyError(QStringLiteral("Property %1 is no number").arg(Request.Property));
        }
    }
    if (!p.isWritable())
        throw rtl::EPropertyError(QStringLiteral("Property %1 is read-only").arg(Request.Property));
    QPointer<QObject> target(&Target);
    const QMetaType kind = result.End.metaType();
    result.Read = [target, p, kind] {
        // Of the end value's type, which Qt's interpolation needs on both ends.
        QVariant v = target ? p.read(target) : QVariant();
        if (!v.convert(kind))
            v = QVariant(kind);
        return v;
    };
    result.Write = [target, p](const QVariant& V) {
        if (target)
            p.write(target, V);
    };
    return result;
}

// Whether Script or a script above it was told to stop.
bool terminated(const TktScript* Script)
{
    for (int depth = 0; Script && depth < 256; Script = Script->Parent(), ++depth)
        if (Script->Terminated())
            return true;
    return false;
}

// Runs the event loop until Animation has ended (or is gone), Script is terminated, or, should
// Qt's animation timer not advance, its time is up: then it is put at its end.
void waitFor(QPointer<PropertyAnimation> Animation, TktScript* Script)
{
    if (!Animation || Animation->state() == QAbstractAnimation::Stopped || !QCoreApplication::instance())
        return;
    QEventLoop loop;
    QObject::connect(Animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    QObject::connect(Animation, &QObject::destroyed, &loop, &QEventLoop::quit);
    const qint64 limit = qint64(Animation->duration()) + 2000;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!Animation || Animation->state() == QAbstractAnimation::Stopped || terminated(Script))
            loop.quit();
        else if (clock.elapsed() > limit)
            Animation->setCurrentTime(Animation->duration());
    });
    poll.start();
    loop.exec();
}

} // namespace

void stopAnimation(QObject& Target, const QString& Name)
{
    const QString name = PropertyAnimation::animationName(Name);
    for (auto* a : Target.findChildren<PropertyAnimation*>(name, Qt::FindDirectChildrenOnly)) {
        a->stop();
        // Later: the animation may be the caller (a handler of what its last step changed).
        a->setObjectName(QString());
        a->deleteLater();
    }
}

void animate(QObject& Target, const AnimationRequest& Request, bool Wait, TktScript* Script)
{
    AnimatedProperty property = propertyOf(Target, Request);
    stopAnimation(Target, Request.Property);
    auto* animation = new PropertyAnimation(Target, Request.Property, std::move(property.Read),
                                            std::move(property.Write));
    animation->setEndValue(property.End);
    animation->setDuration(milliseconds(Request.Duration));
    animation->setEasingCurve(curveOf(Request.Type, Request.Interpolation));
    QPointer<PropertyAnimation> guard(animation);
    if (Wait) {
        animation->start();
        waitFor(guard, Script);
        if (guard) {
            guard->stop();
            guard->setObjectName(QString());
            guard->deleteLater();
        }
        return;
    }
    const int delay = milliseconds(Request.Delay);
    if (delay == 0) {
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // Stopping the property before the delay is over takes the animation away with its timer.
    QTimer::singleShot(delay, animation, [animation] {
        if (!animation->objectName().isEmpty())
            animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace kt_iformsrtti
