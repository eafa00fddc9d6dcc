/*
 * Implements two kinds of dialog component. TpgnDialogComponent is a non-visual component that
 * owns an optional QObject and draws itself in the designer as a fixed 28-pixel icon with its name
 * underneath. TpgnDialogControl wraps an owned QWidget and passes every change of position, size,
 * visibility, parent and font on to it. Caption, Enabled and TabStop are not stored at all: they
 * are read from and written to the widget. This means they only take effect once SetControl has
 * given the control a widget.
 */
#include "model/pgnClass.h"

#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "platform/WidgetGeometry.h"

#include <QFont>
#include <QMetaProperty>

// ---- TpgnDialogComponent ----

const rtl::ClassInfo& TpgnDialogComponent::staticClassInfo()
{
    // The class is registered with TpgnReportComponent as its base and publishes no properties of
    // its own. The static local builds the info once, on the first call.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TpgnDialogComponent>(
                                           QStringLiteral("TpgnDialogComponent"), &TpgnReportComponent::staticClassInfo())
                                           .build();
    return info;
}

TpgnDialogComponent::TpgnDialogComponent(rtl::Component* AOwner)
    : TpgnReportComponent(AOwner), FImage(28, 28, QImage::Format_ARGB32_Premultiplied)
{
    // The style is read into a copy, changed, and stored back through the setter.
    TpgnComponentStyle style = pgComponentStyle();
    style.Exclude(csPreviewVisible);
    SetpgComponentStyle(style);
    // 28 is the IconSize that Draw also forces, so the size is right before the first draw.
    SetWidth(28);
    SetHeight(28);
    // A QImage of this format starts with undefined pixels. Filling it leaves a transparent image
    // until LoadImage loads the palette image into it.
    FImage.fill(Qt::transparent);
}

TpgnDialogComponent::~TpgnDialogComponent()
{
    // Frees the object most recently passed to SetComponent, if any.
    delete FComponent.data();
}

// Takes ownership of AComponent and frees the previous object first. Passing nullptr just frees
// the old object.
void TpgnDialogComponent::SetComponent(std::unique_ptr<QObject> AComponent)
{
    delete FComponent.data();
    FComponent = AComponent.release();
}

// True when the owner is a TpgnReport or derives from it, or when Report() finds a report. The
// const_cast is there only because Report() is not const.
bool TpgnDialogComponent::BelongsToReport() const
{
    if (Owner() && Owner()->InheritsFrom(QStringLiteral("TpgnReport")))
        return true;
    return const_cast<TpgnDialogComponent*>(this)->Report() != nullptr;
}

// pLeft and pTop are written as whole widget pixels and read back as doubles. They are only
// defined for a component that belongs to a report; any other component stores neither.
void TpgnDialogComponent::DefineProperties(rtl::Filer& Filer)
{
    TpgnReportComponent::DefineProperties(Filer);
    if (!BelongsToReport())
        return;
    Filer.DefineProperty(
        QStringLiteral("pLeft"), [this](rtl::RecordReader& r) { SetLeft(static_cast<double>(r.ReadInteger())); },
        [this](rtl::RecordWriter& w) { w.WriteInteger(platform::widgetPixels(Left())); }, true);
    Filer.DefineProperty(
        QStringLiteral("pTop"), [this](rtl::RecordReader& r) { SetTop(static_cast<double>(r.ReadInteger())); },
        [this](rtl::RecordWriter& w) { w.WriteInteger(platform::widgetPixels(Top())); }, true);
}

namespace {

// The designer icon: its square, where the palette image goes, and the band of the name below.
constexpr int IconSize = 28;
// In the 28-pixel square, the image fills 4 to 24 (20 pixels, with a 4-pixel margin). The name
// band runs from 4 to 20 pixels below the square, so it is 16 pixels tall.
constexpr int IconImageFrom = 4;
constexpr int IconImageTo = 24;
constexpr int IconNameFrom = 4;
constexpr int IconNameTo = 20;
constexpr TAlphaColor IconBackground = 0xFFF5F5F5;
constexpr TAlphaColor IconOutline = 0xFF000000;
constexpr TAlphaColor IconInnerOutline = 0xFFC0C0C0;
constexpr double IconNamePoints = 10;

} // namespace

// The class lookup runs only on the first call, even when it finds nothing, and later calls reuse
// the cached index. It matches the object's actual classInfo, so each subclass gets its own
// palette image. The result is true only when an index was found and the image is not null.
bool TpgnDialogComponent::LoadImage()
{
    if (!FImageIsLoaded) {
        FImageIsLoaded = true;
        FImageIndex = -1;
        const TpgnObjectCollection& objects = pgnObjects();
        for (int i = 0; i < objects.Count(); ++i) {
            if (objects.Items(i).ClassRef == &classInfo()) {
                FImageIndex = objects.Items(i).ButtonImageIndex;
                break;
            }
        }
        if (FImageIndex >= 0)
            pgnResources().LoadImageFromResouce(FImage, FImageIndex);
    }
    return FImageIndex >= 0 && !FImage.isNull();
}

// The four area parameters are ignored. The icon is drawn at the component's own Left and Top,
// converted to widget pixels, and the size is forced back to 28 on every draw.
void TpgnDialogComponent::Draw(TCanvas& Canvas, double, double, double, double)
{
    SetWidth(IconSize);
    SetHeight(IconSize);
    const double x = platform::widgetPixels(Left());
    const double y = platform::widgetPixels(Top());

    Canvas.SetFillColor(IconBackground);
    Canvas.FillRect(QRectF(x, y, IconSize, IconSize), 0, 0, 1);
    // Both outlines run through pixel centres, so each covers whole pixels: the outer one the
    // square's edge pixels, the inner one the edge pixels of the square from 1 to 27.
    TCanvasStroke stroke;
    stroke.Color = IconOutline;
    stroke.Thickness = 1;
    Canvas.SetStroke(stroke);
    Canvas.DrawRect(QRectF(QPointF(x + 0.5, y + 0.5), QPointF(x + IconSize - 0.5, y + IconSize - 0.5)), 0, 0, 1);
    Canvas.SetStrokeColor(IconInnerOutline);
    Canvas.DrawRect(QRectF(QPointF(x + 1.5, y + 1.5), QPointF(x + IconSize - 1.5, y + IconSize - 1.5)), 0, 0, 1);

    if (LoadImage())
        Canvas.DrawBitmap(FImage, QRectF(0, 0, FImage.width(), FImage.height()),
                          QRectF(QPointF(x + IconImageFrom, y + IconImageFrom), QPointF(x + IconImageTo, y + IconImageTo)),
                          1, false);

    TCanvasFont font;
    font.Family = QStringLiteral("Tahoma");
    // The point size is converted to pixels at 96 per inch: 10 × 96 / 72 ≈ 13.33.
    font.Size = IconNamePoints * 96 / 72;
    Canvas.SetFont(font);
    Canvas.SetFillColor(0xFF000000);
    // The name is centred in a rectangle as wide as the icon, spanning y + 32 to y + 48.
    Canvas.FillText(QRectF(QPointF(x, y + IconSize + IconNameFrom), QPointF(x + IconSize, y + IconSize + IconNameTo)),
                    Name(), false, 1, TTextAlign::Center, TTextAlign::Center);
}

// ---- TpgnDialogControl ----

const rtl::ClassInfo& TpgnDialogControl::staticClassInfo()
{
    using C = TpgnDialogControl;
    const QString notify = QStringLiteral("TpgnNotifyEvent");
    // Each .def or .hidden applies to the property just before it. Enabled defaults to true and
    // ShowHint to false. Caption, TabStop and all the event properties are hidden. Events are
    // stored as strings, tagged with their event type name.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDialogControl"), &TpgnReportComponent::staticClassInfo())
            .publish(QStringLiteral("Left"))
            .publish(QStringLiteral("Top"))
            .publish(QStringLiteral("Width"))
            .publish(QStringLiteral("Height"))
            .publish(QStringLiteral("Font"))
            .publish(QStringLiteral("GroupIndex"))
            .publish(QStringLiteral("ParentFont"))
            .boolean(QStringLiteral("Enabled"), &C::Enabled, &C::SetEnabled)
            .def(1)
            .string(QStringLiteral("Hint"), &C::Hint, &C::SetHint)
            .boolean(QStringLiteral("ShowHint"), &C::ShowHint, &C::SetShowHint)
            .def(0)
            .publish(QStringLiteral("Visible"))
            .string(QStringLiteral("Caption"), &C::Caption, &C::SetCaption, QStringLiteral("TCaption"))
            .hidden()
            .boolean(QStringLiteral("TabStop"), &C::TabStop, &C::SetTabStop)
            .hidden()
            .string(QStringLiteral("OnClick"), &C::OnClick, &C::SetOnClick, notify)
            .hidden()
            .string(QStringLiteral("OnDblClick"), &C::OnDblClick, &C::SetOnDblClick, notify)
            .hidden()
            .string(QStringLiteral("OnEnter"), &C::OnEnter, &C::SetOnEnter, notify)
            .hidden()
            .string(QStringLiteral("OnExit"), &C::OnExit, &C::SetOnExit, notify)
            .hidden()
            .string(QStringLiteral("OnKeyDown"), &C::OnKeyDown, &C::SetOnKeyDown, QStringLiteral("TpgnKeyEvent"))
            .hidden()
            .string(QStringLiteral("OnKeyPress"), &C::OnKeyPress, &C::SetOnKeyPress,
                    QStringLiteral("TpgnKeyPressEvent"))
            .hidden()
            .string(QStringLiteral("OnKeyUp"), &C::OnKeyUp, &C::SetOnKeyUp, QStringLiteral("TpgnKeyEvent"))
            .hidden()
            .string(QStringLiteral("OnMouseDown"), &C::OnMouseDown, &C::SetOnMouseDown,
                    QStringLiteral("TpgnMouseEvent"))
            .hidden()
            .string(QStringLiteral("OnMouseMove"), &C::OnMouseMove, &C::SetOnMouseMove,
                    QStringLiteral("TpgnMouseMoveEvent"))
            .hidden()
            .string(QStringLiteral("OnMouseUp"), &C::OnMouseUp, &C::SetOnMouseUp, QStringLiteral("TpgnMouseEvent"))
            .hidden()
            .build();
    return info;
}

TpgnDialogControl::TpgnDialogControl(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}

TpgnDialogControl::~TpgnDialogControl()
{
    // Freeing the widget frees the widgets of child controls too; their objects see them gone.
    delete FControl.data();
}

// For example, "TpgnButtonControl" loses "Tpgn" and then "Control", giving "Button". Only the
// first occurrence of each part is removed.
QString TpgnDialogControl::BaseName() const
{
    QString name = ClassName();
    const qsizetype p = name.indexOf(QLatin1String("Tpgn"));
    if (p >= 0)
        name.remove(p, 4);
    const qsizetype c = name.indexOf(QLatin1String("Control"));
    if (c >= 0)
        name.remove(c, 7);
    return name;
}

// Takes ownership of AControl and frees the previous widget first. With nullptr the control is
// left without a widget; otherwise the new widget is placed and given the font straight away.
void TpgnDialogControl::SetControl(std::unique_ptr<QWidget> AControl)
{
    delete FControl.data();
    FControl = AControl.release();
    if (!FControl)
        return;
    PlaceControl();
    ApplyFont();
}

// Caption and the font apply only to widgets whose class has a writable "text" property. Other
// widgets keep their own font and report an empty caption.
bool TpgnDialogControl::IsTextControl(const QWidget* Widget)
{
    if (!Widget)
        return false;
    const QMetaObject* meta = Widget->metaObject();
    const int index = meta->indexOfProperty("text");
    return index >= 0 && meta->property(index).isWritable();
}

// The widget's parent is the parent control's widget or the dialog page form. When the parent is
// neither, target is nullptr and the widget becomes parentless.
void TpgnDialogControl::PlaceControl()
{
    QWidget* w = FControl.data();
    if (!w)
        return;
    QWidget* target = nullptr;
    if (auto* control = dynamic_cast<TpgnDialogControl*>(Parent()))
        target = control->Control();
    else if (auto* page = dynamic_cast<IpgnDialogPageForm*>(Parent()))
        target = page->DialogPageForm();
    if (w->parentWidget() != target)
        w->setParent(target); // hides the widget
    w->setGeometry(platform::widgetRect(Left(), Top(), Width(), Height()));
    // A widget without a parent window would show as a window of its own: it is shown only inside one.
    if (!Visible())
        w->hide();
    else if (target)
        w->show();
}

// Starts from the widget's current font and overlays the settings of Font(), so anything Font()
// does not set keeps the widget's value.
void TpgnDialogControl::ApplyFont()
{
    QWidget* w = FControl.data();
    if (!IsTextControl(w))
        return;
    QFont font = w->font();
    Font()->AssignToFont(font);
    w->setFont(font);
}

// The base class stores the value first, and the widget then moves along only this one coordinate,
// keeping the other from its current position. The other three setters follow the same pattern.
void TpgnDialogControl::SetLeft(double Value)
{
    TpgnReportComponent::SetLeft(Value);
    if (QWidget* w = FControl.data())
        w->move(platform::widgetPixels(Left()), w->y());
}

void TpgnDialogControl::SetTop(double Value)
{
    TpgnReportComponent::SetTop(Value);
    if (QWidget* w = FControl.data())
        w->move(w->x(), platform::widgetPixels(Top()));
}

void TpgnDialogControl::SetWidth(double Value)
{
    TpgnReportComponent::SetWidth(Value);
    if (QWidget* w = FControl.data())
        w->resize(platform::widgetPixels(Width()), w->height());
}

void TpgnDialogControl::SetHeight(double Value)
{
    TpgnReportComponent::SetHeight(Value);
    if (QWidget* w = FControl.data())
        w->resize(w->width(), platform::widgetPixels(Height()));
}

// The widget is shown only when it has a parent widget, for the same reason PlaceControl gives.
void TpgnDialogControl::SetVisible(bool Value)
{
    TpgnReportComponent::SetVisible(Value);
    QWidget* w = FControl.data();
    if (!w)
        return;
    if (!Value)
        w->hide();
    else if (w->parentWidget())
        w->show();
}

// Reparenting the component reparents and repositions its widget too.
void TpgnDialogControl::SetParent(TpgnComponent* AParent)
{
    TpgnReportComponent::SetParent(AParent);
    PlaceControl();
}

void TpgnDialogControl::FontChanged(rtl::Persistent* Sender)
{
    TpgnReportComponent::FontChanged(Sender);
    ApplyFont();
}

QString TpgnDialogControl::Caption() const
{
    QWidget* w = FControl.data();
    if (!IsTextControl(w))
        return QString();
    return w->property("text").toString();
}

void TpgnDialogControl::SetCaption(const QString& Value)
{
    QWidget* w = FControl.data();
    if (IsTextControl(w))
        w->setProperty("text", Value);
}

// Enabled is not stored: without a widget it reads true and SetEnabled drops the value. TabStop
// likewise reads false, and Caption reads empty.
bool TpgnDialogControl::Enabled() const
{
    QWidget* w = FControl.data();
    return w ? w->isEnabled() : true;
}

void TpgnDialogControl::SetEnabled(bool Value)
{
    if (QWidget* w = FControl.data())
        w->setEnabled(Value);
}

bool TpgnDialogControl::TabStop() const
{
    QWidget* w = FControl.data();
    return w && (w->focusPolicy() & Qt::TabFocus) != 0;
}

void TpgnDialogControl::SetTabStop(bool Value)
{
    QWidget* w = FControl.data();
    if (!w)
        return;
    // Only the TabFocus bit is changed, so other bits of the policy, such as ClickFocus, stay as
    // they were.
    const int policy = Value ? (w->focusPolicy() | Qt::TabFocus) : (w->focusPolicy() & ~Qt::TabFocus);
    w->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
}

// The area parameters are ignored. Only the canvas's translation is kept, so any scale or rotation
// in the matrix does not apply to the widget. The saved state restores the original matrix
// afterwards.
void TpgnDialogControl::Draw(TCanvas& Canvas, double, double, double, double)
{
    QWidget* w = FControl.data();
    if (!w)
        return;
    const TCanvasSaveState state = Canvas.SaveState();
    // A widget paints at its own size: the canvas's translation moves it, nothing else applies.
    const QTransform matrix = Canvas.Matrix();
    Canvas.SetMatrix(QTransform());
    Canvas.DrawWidget(*w, QRectF(AbsLeft() + matrix.dx(), AbsTop() + matrix.dy(), Width(), Height()), 1);
    Canvas.RestoreState(state);
}
