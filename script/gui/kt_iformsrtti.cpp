#include "script/gui/kt_iformsrtti.h"

#include "script/gui/kt_iformsrttiControls.h"
#include "script/gui/kt_iformsrttiItems.h"
#include "script/gui/kt_iformsrttiWidgets.h"

#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "platform/WidgetGeometry.h"
#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "script/gui/kt_ievents.h"
#include "script/gui/kt_igraphicsrtti.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iinterpreter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <memory>

using kt_iformsrtti::clearItems;
using kt_iformsrtti::currentIndex;
using kt_iformsrtti::itemCount;
using kt_iformsrtti::itemObject;
using kt_iformsrtti::listIndexError;
using kt_iformsrtti::listItemIn;
using kt_iformsrtti::listItemOf;
using kt_iformsrtti::qtProperty;
using kt_iformsrtti::setCurrentIndex;
using rtl::ObjectHandles;
using rtl::Variant;

namespace {

// ---- Script classes and the Qt classes they stand for ----

// One script class: its ancestor, the Qt class whose objects it names and whose Qt properties it
// publishes (nullptr: none; its objects are of descendant classes) and what Create makes of it.
// Registered in this order.
struct FormClass
{
    const char* Name;
    const char* Ancestor;
    // Used twice: the constructor publishes this meta-object's properties on the class, and
    // ktFormsClassName and newControlOf match a widget's meta-objects against it to find the
    // script class.
    const QMetaObject* Qt;
    // Left nullptr for classes that get no widget of their own (TFmxObject, the form bases,
    // TListBoxItem, TDataModule, TApplication); classRef gives such a class no TktNewControl
    // factory, and newControlOf skips it.
    QWidget* (*Make)() = nullptr;
};

// Builds the widget with no parent; ownWidget then puts it in the script's owned objects until
// AddObject or Parent gives it one.
template <class W> QWidget* make()
{
    return new W;
}

// Track bars and scroll bars lie across, as the scripts' platform makes them.
template <class W> QWidget* makeHorizontal()
{
    // Passes the orientation to the widget's constructor, so QSlider and QScrollBar start
    // horizontal rather than at their own default.
    return new W(Qt::Horizontal);
}

// A size grip finds its window when it is used, so it can start without a parent.
QWidget* makeSizeGrip()
{
    return new QSizeGrip(nullptr);
}

// Built once, on first use. Order matters: classRef looks each ancestor up among the records
// already built, so an ancestor must come before its descendants (TCustomTrack before TTrack and
// TTrackBar) or the descendant gets a null base. ktFormsClassName also takes the first entry whose
// meta-object matches, so each Qt class should appear only once.
const std::vector<FormClass>& formClasses()
{
    static const std::vector<FormClass> table = {
        {"TFmxObject", "TComponent", &QObject::staticMetaObject},
        {"TControl", "TFmxObject", &QWidget::staticMetaObject, make<QWidget>},
        {"TStyledControl", "TControl", nullptr, make<TktStyledControlWidget>},
        {"TTextControl", "TStyledControl", nullptr, make<TktTextControlWidget>},
        {"TPanel", "TStyledControl", &QFrame::staticMetaObject, make<QFrame>},
        {"TCalloutPanel", "TPanel", &TktCalloutPanelWidget::staticMetaObject, make<TktCalloutPanelWidget>},
        {"TLabel", "TTextControl", &QLabel::staticMetaObject, make<QLabel>},
        {"TCustomButton", "TTextControl", &QAbstractButton::staticMetaObject, make<TktCustomButtonWidget>},
        {"TButton", "TCustomButton", &QPushButton::staticMetaObject, make<QPushButton>},
        {"TSpeedButton", "TCustomButton", &QToolButton::staticMetaObject, make<QToolButton>},
        {"TCheckBox", "TTextControl", &QCheckBox::staticMetaObject, make<QCheckBox>},
        {"TRadioButton", "TTextControl", &QRadioButton::staticMetaObject, make<QRadioButton>},
        {"TGroupBox", "TTextControl", &QGroupBox::staticMetaObject, make<QGroupBox>},
        {"TStatusBar", "TStyledControl", &QStatusBar::staticMetaObject, make<QStatusBar>},
        {"TToolBar", "TStyledControl", &QToolBar::staticMetaObject, make<QToolBar>},
        {"TSizeGrip", "TStyledControl", &QSizeGrip::staticMetaObject, makeSizeGrip},
        {"TSplitter", "TStyledControl", &QSplitter::staticMetaObject, make<QSplitter>},
        {"TProgressBar", "TStyledControl", &QProgressBar::staticMetaObject, make<QProgressBar>},
        {"TThumb", "TStyledControl", &TktThumbWidget::staticMetaObject, make<TktThumbWidget>},
        {"TCustomTrack", "TStyledControl", &QAbstractSlider::staticMetaObject, make<TktCustomTrackWidget>},
        {"TTrack", "TCustomTrack", &TktTrackWidget::staticMetaObject, make<TktTrackWidget>},
        {"TTrackBar", "TCustomTrack", &QSlider::staticMetaObject, makeHorizontal<QSlider>},
        {"TBitmapTrackBar", "TTrackBar", &TktBitmapTrackBarWidget::staticMetaObject, make<TktBitmapTrackBarWidget>},
        {"TSwitch", "TCustomTrack", &TktSwitchWidget::staticMetaObject, make<TktSwitchWidget>},
        {"TScrollBar", "TStyledControl", &QScrollBar::staticMetaObject, makeHorizontal<QScrollBar>},
        {"TSmallScrollBar", "TScrollBar", &TktSmallScrollBarWidget::staticMetaObject, make<TktSmallScrollBarWidget>},
        {"TAniIndicator", "TStyledControl", &TktAniIndicatorWidget::staticMetaObject, make<TktAniIndicatorWidget>},
        {"TArcDial", "TStyledControl", &QDial::staticMetaObject, make<QDial>},
        {"TExpanderButton", "TCustomButton", &TktExpanderButtonWidget::staticMetaObject, make<TktExpanderButtonWidget>},
        {"TExpander", "TTextControl", &TktExpanderWidget::staticMetaObject, make<TktExpanderWidget>},
        {"TImageControl", "TStyledControl", &TktImageControlWidget::staticMetaObject, make<TktImageControlWidget>},
        {"TPathLabel", "TStyledControl", &TktPathLabelWidget::staticMetaObject, make<TktPathLabelWidget>},
        {"TCustomEdit", "TStyledControl", &TktCustomEditWidget::staticMetaObject, make<TktCustomEditWidget>},
        {"TEdit", "TCustomEdit", &QLineEdit::staticMetaObject, make<QLineEdit>},
        // Registered without members of their own, so that the members of their ancestors reach
        // memos, list boxes and charts.
        {"TScrollBox", "TStyledControl", &QAbstractScrollArea::staticMetaObject, make<QScrollArea>},
        {"TWinControl", "TControl", nullptr, make<TktWinControlWidget>},
        {"TMemo", "TScrollBox", &QPlainTextEdit::staticMetaObject, make<QPlainTextEdit>},
        // Not a widget: an item of the list box or combo box it is created on (TktListBoxItem).
        {"TListBoxItem", "TTextControl", nullptr},
        {"TCustomListBox", "TScrollBox", nullptr, make<TktCustomListBoxWidget>},
        {"TListBox", "TCustomListBox", &QListWidget::staticMetaObject, make<QListWidget>},
        {"TCustomComboBox", "TStyledControl", nullptr, make<TktCustomComboBoxWidget>},
        {"TComboBox", "TCustomComboBox", &QComboBox::staticMetaObject, make<QComboBox>},
        {"TCommonCustomForm", "TFmxObject", nullptr},
        {"TCustomForm", "TCommonCustomForm", nullptr},
        {"TForm", "TCustomForm", &QDialog::staticMetaObject, make<QDialog>},
        {"TDataModule", "TComponent", nullptr},
        {"TApplication", "TComponent", &QCoreApplication::staticMetaObject},
    };
    return table;
}

// Qt classes that map to a script class other than through the table above.
const std::vector<FormClass>& extraQtNames()
{
    // Scanned before the main table by ktFormsClassName and newControlOf, so a QMainWindow is
    // named TForm and a QTextEdit TMemo. Their Ancestor is nullptr because classRef reads only the
    // main table and never reaches these entries.
    static const std::vector<FormClass> extra = {
        {"TForm", nullptr, &QMainWindow::staticMetaObject, make<QMainWindow>},
        {"TMemo", nullptr, &QTextEdit::staticMetaObject, make<QTextEdit>},
    };
    return extra;
}

// A script class made by reading its name ("TButton.Create", "TForm.CreateNew"): a stand-in
// until the constructor makes the Qt object, since a Qt object cannot come from the reflection
// layer's factory.
class TktNewControl : public rtl::Persistent
{
public:
    explicit TktNewControl(const FormClass& Class) : FClass(Class) {}
    static const rtl::ClassInfo& staticClassInfo()
    {
        static const rtl::ClassInfo info =
            rtl::ClassBuilder<TktNewControl>(QStringLiteral("TktNewControl"), &rtl::Persistent::staticClassInfo())
                .build();
        return info;
    }
    const rtl::ClassInfo& classInfo() const override { return staticClassInfo(); }
    // Read by CallMethod on Create or CreateNew to choose the Make function that builds the real
    // widget.
    const FormClass& Class() const { return FClass; }

private:
    const FormClass& FClass;
};

// A data module: a component that holds others, nothing on the screen.
class TktDataModule : public rtl::Component
{
public:
    // Starts with no owner; CallMethod hands it to the script or its owner through ktGiveOwner
    // when the constructor runs.
    explicit TktDataModule(const rtl::ClassInfo& Info) : rtl::Component(nullptr), FInfo(Info) {}
    // Reports the record it was given, which is the TDataModule record, so handlers see the script
    // class rather than a generic component.
    const rtl::ClassInfo& classInfo() const override { return FInfo; }

private:
    const rtl::ClassInfo& FInfo;
};

// The identity records handlers compare ClassType with: one per script class, parented as the
// table says. TListBoxItem's is the item wrapper's own. A class with a widget of its own makes a
// stand-in for its constructor.
const rtl::ClassInfo* classRef(const QString& Name)
{
    // Built once, on the first call, from the table in its order; the records are owned by this
    // map and the pointers handed out stay valid for the program's life.
    static const std::map<QString, std::unique_ptr<rtl::ClassInfo>> records = [] {
        std::map<QString, std::unique_ptr<rtl::ClassInfo>> m;
        for (const FormClass& c : formClasses()) {
            const QString name = QString::fromLatin1(c.Name);
            // TListBoxItem keeps the item wrapper's own record, returned below, so it gets no
            // entry here.
            if (name == QLatin1String("TListBoxItem"))
                continue;
            // The base is the ancestor's record when that class came earlier in the table; an
            // ancestor named TComponent maps to rtl::Component's record; anything else gets no
            // base. Example: TFmxObject's base is rtl::Component's record, and TCustomListBox's is
            // the TScrollBox record made a few entries earlier.
            const auto parent = m.find(QString::fromLatin1(c.Ancestor));
            const rtl::ClassInfo* base = parent != m.end() ? parent->second.get()
                                                           : (QLatin1String(c.Ancestor) == QLatin1String("TComponent")
                                                                  ? &rtl::Component::staticClassInfo()
                                                                  : nullptr);
            // A plain record that is kept only for classes with neither a widget nor the data
            // module factory, such as TCommonCustomForm or TApplication.
            auto record = std::make_unique<rtl::ClassInfo>(name, base);
            if (c.Make)
                record = std::make_unique<rtl::ClassInfo>(
                    rtl::ClassBuilder<TktNewControl>(name, base)
                        .factory([&c](rtl::Component*) -> rtl::Persistent* { return new TktNewControl(c); })
                        .build());
            else if (name == QLatin1String("TDataModule"))
                record = std::make_unique<rtl::ClassInfo>(
                    rtl::ClassBuilder<TktDataModule>(name, base)
                        .factory([](rtl::Component*) -> rtl::Persistent* {
                            // Looks up its own record by name so the new data module reports
                            // TDataModule as its class; the lookup runs when a module is created,
                            // not while this map is being built.
                            return new TktDataModule(*classRef(QStringLiteral("TDataModule")));
                        })
                        .build());
            // emplace keeps the first record for a name; the table has each name once.
            m.emplace(name, std::move(record));
        }
        return m;
    }();
    // Checked before the map, since the map has no entry for TListBoxItem.
    if (Name == QLatin1String("TListBoxItem"))
        return &TktListBoxItem::staticClassInfo();
    const auto it = records.find(Name);
    // An unknown name gives nullptr, which the constructor's AddClass receives as it stands.
    return it == records.end() ? nullptr : it->second.get();
}

// The dynamic Qt property that keeps a control's StyleLookup.
constexpr const char* kStyleLookup = "ktStyleLookup";

// Namespace-scope pointers set during static initialisation; classRef and formClasses build their
// tables on demand through function-local statics, so their order among other statics does not
// matter. The handlers compare ClassType with these by pointer, so each block serves the members
// its own class declared.
const rtl::ClassInfo* const kFmxObject = classRef(QStringLiteral("TFmxObject"));
const rtl::ClassInfo* const kControl = classRef(QStringLiteral("TControl"));
const rtl::ClassInfo* const kStyledControl = classRef(QStringLiteral("TStyledControl"));
const rtl::ClassInfo* const kCustomEdit = classRef(QStringLiteral("TCustomEdit"));
const rtl::ClassInfo* const kMemo = classRef(QStringLiteral("TMemo"));
const rtl::ClassInfo* const kCustomListBox = classRef(QStringLiteral("TCustomListBox"));
const rtl::ClassInfo* const kCustomComboBox = classRef(QStringLiteral("TCustomComboBox"));
const rtl::ClassInfo* const kCommonCustomForm = classRef(QStringLiteral("TCommonCustomForm"));
const rtl::ClassInfo* const kCustomForm = classRef(QStringLiteral("TCustomForm"));
const rtl::ClassInfo* const kApplication = classRef(QStringLiteral("TApplication"));

// A form or control a script made (or took out of its parent): freed with the script's own
// objects unless a parent took it in meanwhile, which then frees it; Free frees it either way.
class TktOwnedWidget : public TktOwnedObject
{
public:
    // FGone is shared with the destroyed handler, so the flag stays alive even if this holder is
    // freed before the widget. The connection has no context object, so it lasts until the widget
    // itself is destroyed.
    explicit TktOwnedWidget(QWidget* Widget) : FWidget(Widget), FGone(std::make_shared<bool>(false))
    {
        // A widget sends destroyed while QPointer still holds it: from then on it is gone.
        QObject::connect(Widget, &QObject::destroyed, [gone = FGone] { *gone = true; });
    }
    // Frees only a widget that is still live and parentless; once a parent has taken it in, the
    // parent frees it and the holder just lets go.
    ~TktOwnedWidget() override
    {
        if (QWidget* w = live(); w && !w->parent())
            destroy(w);
    }
    // The QPointer reads null once the widget is deleted, so the script sees no object after that.
    QObject* QtObject() const override { return FWidget.data(); }
    // Returns false for a widget already gone or already running its OnDestroy, so a second Free
    // does nothing; otherwise OnDestroy runs and the widget is deleted whether or not it has a
    // parent.
    bool FreeQtObject() override
    {
        QWidget* w = live();
        if (!w)
            return false;
        destroy(w);
        return true;
    }

private:
    // The widget, unless it is gone or on its way out.
    QWidget* live() const { return FWidget && !*FGone && !ktFreeing(FWidget) ? FWidget.data() : nullptr; }
    // Its OnDestroy sees it whole; the handler may free it (its parent) itself.
    static void destroy(QWidget* W)
    {
        // Guarded by a QPointer because the OnDestroy handler may delete the widget or its parent;
        // then data() is null and the delete does nothing.
        QPointer<QWidget> widget(W);
        ktRunOnDestroy(W);
        delete widget.data();
    }

    // Null after deletion, but it is still checked together with FGone, since a widget emits
    // destroyed while the pointer has not yet cleared.
    QPointer<QWidget> FWidget;
    std::shared_ptr<bool> FGone;
};

// ---- Values ----

template <class T> T* qtAs(TktInstance Instance)
{
    // Handle 0 and handles of non-Qt objects give nullptr, as does qobject_cast for a Qt object of
    // another class, so callers see one result for every wrong kind.
    if (Instance == 0 || !ObjectHandles::isQObject(Instance))
        return nullptr;
    return qobject_cast<T*>(ObjectHandles::qobject(Instance));
}

// W, where a member needs a control.
QWidget& requireControl(QWidget* W)
{
    // Turns a missing control into a script exception rather than a null dereference later on.
    if (!W)
        throw rtl::EInvalidHandle(QStringLiteral("A control is required"));
    return *W;
}

// Throws for nil, for handles of non-Qt objects and for Qt objects that are not widgets.
QWidget& widgetOf(TktInstance Instance)
{
    return requireControl(qtAs<QWidget>(Instance));
}

// The control a script value stands for; nullptr for nil or another object.
QWidget* widgetArg(const Variant& Value)
{
    // A nil or empty value becomes handle 0, which qtAs maps to nullptr.
    return qtAs<QWidget>(Value.isNullOrEmpty() ? 0 : Value.toInt());
}

// Every call adds a new holder to the script's owned objects; the returned handle is the widget's
// own, not the holder's.
TktInstance ownWidget(TktScript* Script, QWidget* W)
{
    Script->OwnedObjects().push_back(std::make_unique<TktOwnedWidget>(W));
    return ObjectHandles::handleOf(W);
}

// A control that may change: not one whose OnDestroy runs (it is on its way out).
QWidget& changeable(QWidget& W)
{
    // Guards members that would reparent, show, free or restructure a control whose OnDestroy is
    // running.
    if (ktFreeing(&W))
        throw rtl::Exception(QStringLiteral("A control cannot change while it is being freed"));
    return W;
}

QWidget& controlArg(const Variant& Value)
{
    return requireControl(widgetArg(Value));
}

TktInstance adopt(TktScript* Script, std::unique_ptr<rtl::Persistent> Obj)
{
    return ktAdoptObject(Script, std::move(Obj));
}

// Each call adopts a new TktRectF into the script, so every read of a rectangle property gives a
// fresh object.
Variant rectValue(TktScript* Script, const QRectF& R)
{
    return Variant(adopt(Script, std::make_unique<TktRectF>(R)));
}

Variant pointValue(TktScript* Script, const QPointF& P)
{
    return Variant(adopt(Script, std::make_unique<TktPointF>(P)));
}

Variant vectorValue(TktScript* Script, const QPointF& P)
{
    // The vector's third component is 1; X and Y come from the point as floats.
    return Variant(adopt(Script, std::make_unique<TktVector>(TktVectorRec{float(P.x()), float(P.y()), 1})));
}

QPointF vectorOf(const Variant& Value)
{
    // Throws when the value is not a TktVector handle; only X and Y are read back.
    auto* v = ObjectHandles::objectAs<TktVector>(Value.toInt());
    if (!v)
        throw rtl::EInvalidHandle(QStringLiteral("A TktVector is required"));
    return QPointF(v->pX(), v->pY());
}

Variant matrixValue(TktScript* Script, const QTransform& T)
{
    // Copied row by row from the QTransform, so a translation lands in the third row: a translate
    // by (10, 20) gives {10, 20, 1} there.
    TktMatrixRec m = {{{float(T.m11()), float(T.m12()), float(T.m13())},
                       {float(T.m21()), float(T.m22()), float(T.m23())},
                       {float(T.m31()), float(T.m32()), float(T.m33())}}};
    return Variant(adopt(Script, std::make_unique<TktMatrix>(m)));
}

// The type name scripts see for a Qt property; empty for a type scripts cannot hold.
QString scriptTypeOf(const QMetaProperty& P)
{
    // Enums and flags are checked first and travel as integers; all four integer types share
    // Integer. An empty result keeps the property out of registration and makes readQtProperty and
    // writeQtProperty ignore it.
    if (P.isEnumType() || P.isFlagType())
        return QStringLiteral("Integer");
    switch (P.metaType().id()) {
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QStringLiteral("Integer");
    case QMetaType::Double:
    case QMetaType::Float: return QStringLiteral("Double");
    case QMetaType::QString: return QStringLiteral("String");
    default: return QString();
    }
}

Variant readQtProperty(const QObject& Obj, const QString& Name)
{
    // qtProperty finds the property by name; a missing property or one of a type scripts cannot
    // hold reads as 0 rather than raising an error.
    const QMetaProperty p = qtProperty(Obj, Name);
    if (!p.isValid() || scriptTypeOf(p).isEmpty())
        return Variant(0);
    const QVariant v = p.read(&Obj);
    // Enums and flags come back as their integer value, matching the Integer type scriptTypeOf
    // gives them.
    if (p.isEnumType() || p.isFlagType())
        return Variant(v.toInt());
    switch (p.metaType().id()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Double:
    case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QString: return Variant(v.toString());
    case QMetaType::LongLong:
    // 64-bit properties keep their range as qint64; Int and UInt take the default branch and go
    // through toInt.
    case QMetaType::ULongLong: return Variant(static_cast<qint64>(v.toLongLong()));
    default: return Variant(v.toInt());
    }
}

void writeQtProperty(QObject& Obj, const QString& Name, const Variant& Value)
{
    const QMetaProperty p = qtProperty(Obj, Name);
    // Unknown, read-only and unsupported properties are skipped without an error, so a script
    // write to them does nothing.
    if (!p.isValid() || !p.isWritable() || scriptTypeOf(p).isEmpty())
        return;
    QVariant v;
    // Each type is converted the way readQtProperty reads it, so a value written and read back
    // stays the same.
    if (p.isEnumType() || p.isFlagType())
        v = QVariant(Value.toInt());
    else
        switch (p.metaType().id()) {
        case QMetaType::Bool: v = QVariant(Value.toBool()); break;
        case QMetaType::Double:
        case QMetaType::Float: v = QVariant(Value.toDouble()); break;
        case QMetaType::QString: v = QVariant(Value.toString()); break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong: v = QVariant(static_cast<qlonglong>(Value.toInt64())); break;
        default: v = QVariant(Value.toInt()); break;
        }
    // The result of write is not checked, so a value Qt rejects is dropped without an error.
    p.write(&Obj, v);
}

// The Qt property a control shows its Caption in: its text, a group's title; "" for a window
// or a control without either, whose window title it is.
QString captionProperty(const QWidget& W)
{
    // A window shows its Caption in its title bar; for other widgets "text" is tried before
    // "title", so a widget with both uses its text.
    if (W.isWindow())
        return QString();
    for (const char* p : {"text", "title"})
        if (qtProperty(W, QLatin1String(p)).isValid())
            return QLatin1String(p);
    return QString();
}

// Members every visible object has beside its Qt properties, by name: read and write.
Variant readAlias(QWidget& W, const QString& n, bool& Found)
{
    // Found starts true and is reset only when no alias matches, so GetProp knows to go on to the
    // other members.
    Found = true;
    if (n == QLatin1String("LEFT"))
        return Variant(W.x());
    if (n == QLatin1String("TOP"))
        return Variant(W.y());
    if (n == QLatin1String("WIDTH"))
        return Variant(W.width());
    if (n == QLatin1String("HEIGHT"))
        return Variant(W.height());
    if (n == QLatin1String("HINT"))
        return Variant(W.toolTip());
    if (n == QLatin1String("CAPTION")) {
        const QString p = captionProperty(W);
        // A window or a control without text or title property reads its window title.
        return p.isEmpty() ? Variant(W.windowTitle()) : readQtProperty(W, p);
    }
    Found = false;
    return Variant(0);
}

// Returns false when the name is not an alias, so SetProp goes on to the control's other members.
bool writeAlias(QWidget& W, const QString& n, const Variant& Value)
{
    // Every position and size a script gives goes through widgetPixels: Qt sums them in ints.
    if (n == QLatin1String("LEFT"))
        W.move(platform::widgetPixels(Value.toDouble()), W.y());
    else if (n == QLatin1String("TOP"))
        W.move(W.x(), platform::widgetPixels(Value.toDouble()));
    else if (n == QLatin1String("WIDTH"))
        W.resize(std::max(platform::widgetPixels(Value.toDouble()), 0), W.height());
    else if (n == QLatin1String("HEIGHT"))
        W.resize(W.width(), std::max(platform::widgetPixels(Value.toDouble()), 0));
    else if (n == QLatin1String("HINT"))
        W.setToolTip(Value.toString());
    else if (n == QLatin1String("CAPTION")) {
        const QString p = captionProperty(W);
        if (p.isEmpty())
            W.setWindowTitle(Value.toString());
        else
            writeQtProperty(W, p, Value);
    } else
        return false;
    return true;
}

// A rectangle argument in whole widget pixels, clamped as every position and size a script gives.
QRect rectArg(const Variant& Value)
{
    // ktRectOf reads the script rectangle as floats; widgetRect turns it into whole pixels the
    // same way setBounds does.
    const QRectF r = ktRectOf(Value);
    return platform::widgetRect(r.left(), r.top(), r.width(), r.height());
}

// SetBounds of a control or a form.
void setBounds(QWidget& W, const Variant& Left, const Variant& Top, const Variant& Width, const Variant& Height)
{
    // Both SetBounds members (TControl's with Singles and the form's with Integers) go through
    // here, so forms and controls are rounded and clamped alike.
    W.setGeometry(platform::widgetRect(Left.toDouble(), Top.toDouble(), Width.toDouble(), Height.toDouble()));
}

// ---- Text of memos (QPlainTextEdit and QTextEdit alike) ----

template <class E> Variant memoMethod(E& M, const QString& n)
{
    // Names other than the listed ones do nothing; every call returns 0. ClearSelection deletes
    // the selected text through a copy of the cursor, which still edits the document.
    if (n == QLatin1String("COPYTOCLIPBOARD"))
        M.copy();
    else if (n == QLatin1String("PASTEFROMCLIPBOARD"))
        M.paste();
    else if (n == QLatin1String("CUTTOCLIPBOARD"))
        M.cut();
    else if (n == QLatin1String("CLEARSELECTION"))
        M.textCursor().removeSelectedText();
    else if (n == QLatin1String("SELECTALL"))
        M.selectAll();
    else if (n == QLatin1String("GOTOTEXTEND"))
        M.moveCursor(QTextCursor::End);
    else if (n == QLatin1String("GOTOTEXTBEGIN"))
        M.moveCursor(QTextCursor::Start);
    else if (n == QLatin1String("GOTOLINEEND"))
        M.moveCursor(QTextCursor::EndOfLine);
    else if (n == QLatin1String("GOTOLINEBEGIN"))
        M.moveCursor(QTextCursor::StartOfLine);
    else if (n == QLatin1String("UNDO"))
        M.undo();
    return Variant(0);
}

// The edit's own properties; its other properties are its Qt properties (Text, ReadOnly...).
bool isEditMember(const QString& n)
{
    // The names GetProp and SetProp serve in their edit branch; any other member of an edit falls
    // through to its Qt properties.
    for (const char* m : {"CARETPOSITION", "SELSTART", "SELLENGTH", "SELTEXT", "MAXLENGTH", "SELECTIONFILL",
                          "FILTERCHAR", "TYPING"})
        if (n == QLatin1String(m))
            return true;
    return false;
}

// The memo's own members; its other properties are its Qt properties (PlainText, ReadOnly...).
bool isMemoSelection(const QString& n)
{
    // Only these three get special handling for memos; SetProp further ignores SelText, since
    // setMemoSelection returns early for it.
    return n == QLatin1String("SELSTART") || n == QLatin1String("SELLENGTH") || n == QLatin1String("SELTEXT");
}

template <class E> Variant memoProp(E& M, const QString& n)
{
    // Works on a copy of the cursor, so reading a selection never moves the caret.
    const QTextCursor c = M.textCursor();
    if (n == QLatin1String("SELSTART"))
        return Variant(c.selectionStart());
    if (n == QLatin1String("SELLENGTH"))
        return Variant(c.selectionEnd() - c.selectionStart());
    if (n == QLatin1String("SELTEXT"))
        return Variant(c.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    return Variant(0);
}

template <class E> void setMemoSelection(E& M, const QString& n, int Value)
{
    QTextCursor c = M.textCursor();
    // characterCount includes the document's final paragraph separator, so one less is the last
    // valid position: "abc" counts 4, giving 3.
    const int length = M.document()->characterCount() - 1;
    // Starts from the current selection, so setting SelLength keeps the start and setting SelStart
    // resets the length to 0.
    int start = c.selectionStart(), count = c.selectionEnd() - c.selectionStart();
    if (n == QLatin1String("SELSTART"))
        start = Value, count = 0;
    else if (n == QLatin1String("SELLENGTH"))
        count = Value;
    else
        return;
    // Both ends are clamped to the text: with 5 characters, SelStart 2 and SelLength 10 select
    // from 2 to 5, and a negative length selects nothing.
    start = std::clamp(start, 0, length);
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(count, 0), 0, length), QTextCursor::KeepAnchor);
    // The edited copy has to be set back, since textCursor returns a copy.
    M.setTextCursor(c);
}

void setEditSelection(QLineEdit& E, const QString& n, int Value)
{
    // Without a selection the start is the caret, matching what GetProp reports for SelStart.
    int start = E.hasSelectedText() ? E.selectionStart() : E.cursorPosition();
    int count = E.selectionLength();
    // Any other name is taken as SelLength; SetProp passes only SELSTART and SELLENGTH.
    if (n == QLatin1String("SELSTART"))
        start = Value, count = 0;
    else
        count = Value;
    // A start past the end goes to the end: on "hello", SelStart 9 leaves the caret at 5.
    start = std::clamp(start, 0, int(E.text().size()));
    // A length of zero or less leaves no selection and only moves the caret to the start.
    if (count > 0)
        E.setSelection(start, count);
    else
        E.setCursorPosition(start);
}

} // namespace

// ---- Names of Qt objects ----

QString ktFormsClassName(const QObject* Obj)
{
    // A null object gets an empty name. The walk goes from the object's own class up its bases; at
    // each class its own ktClass info wins, then the extra names, then the table. Example: a class
    // derived from QLabel without ktClass info reaches QLabel and is named TLabel.
    if (!Obj)
        return QString();
    for (const QMetaObject* m = Obj->metaObject(); m; m = m->superClass()) {
        if (const QString own = kt_iformsrtti::ownScriptClass(*m); !own.isEmpty())
            return own;
        for (const FormClass& c : extraQtNames())
            if (c.Qt == m)
                return QString::fromLatin1(c.Name);
        for (const FormClass& c : formClasses())
            if (c.Qt == m && m != &QObject::staticMetaObject)
                return QString::fromLatin1(c.Name);
    }
    // Empty when no class in the chain maps to a script class.
    return QString();
}

namespace kt_iformsrtti {

// Matches the exact meta-object or the script class named in the class's own ktClass info, extra
// names first: a QTextEdit meta-object makes a new QTextEdit, and a class naming TTrackBar gets a
// horizontal QSlider. Entries without Make are skipped, and nullptr comes back when nothing
// matches.
QWidget* newControlOf(const QMetaObject& Class)
{
    // A class of a script class's own is made by that class, which may name a Qt base instead.
    const QString own = ownScriptClass(Class);
    for (const auto* table : {&extraQtNames(), &formClasses()})
        for (const FormClass& c : *table)
            if (c.Make && (c.Qt == &Class || (!own.isEmpty() && own == QLatin1String(c.Name))))
                return c.Make();
    return nullptr;
}

QString ownScriptClass(const QMetaObject& Class)
{
    // Its own class info only: the walk up a widget's classes meets an inherited one at its class.
    const int i = Class.indexOfClassInfo("ktClass");
    // indexOfClassInfo also finds inherited entries, and classInfoOffset is where this class's own
    // begin, so an index below it means the ktClass info belongs to a base class.
    return i >= Class.classInfoOffset() ? QString::fromLatin1(Class.classInfo(i).value()) : QString();
}

namespace {

void addConstants(TktScript* s)
{
    // Registered as plain integer constants under the names listed; ktAddIntegerConsts receives
    // the array as it stands.
    const std::pair<const char*, int> constants[] = {
        {"mrNone", 0},       {"mrOk", 1},         {"mrCancel", 2},      {"mrAbort", 3},       {"mrRetry", 4},
        {"mrIgnore", 5},     {"mrYes", 6},        {"mrNo", 7},          {"mrAll", 12},        {"mrNoToAll", 13},
        {"mrYesToAll", 14},  {"crDefault", 0},    {"crNone", -1},       {"crArrow", -2},      {"crCross", -3},
        {"crIBeam", -4},     {"crSize", -22},     {"crSizeNESW", -6},   {"crSizeNS", -7},     {"crSizeNWSE", -8},
        {"crSizeWE", -9},    {"crUpArrow", -10},  {"crHourGlass", -11}, {"crDrag", -12},      {"crNoDrop", -13},
        {"crHSplit", -14},   {"crVSplit", -15},   {"crMultiDrag", -16}, {"crSQLWait", -17},   {"crNo", -18},
        {"crAppStart", -19}, {"crHelp", -20},     {"crHandPoint", -21}, {"crSizeAll", -22},   {"bsNone", 0},
        {"bsSingle", 1},     {"bsSizeable", 2},   {"bsToolWindow", 3},  {"bsSizeToolWin", 4}, {"VK_RBUTTON", 2},
        {"VKCANCEL", 3},     {"VKMBUTTON", 4},    {"VKBACK", 8},        {"VKTAB", 9},         {"VKRETURN", 13},
        {"VKSHIFT", 16},     {"VKCONTROL", 17},   {"VKMENU", 18},       {"VKPAUSE", 19},      {"VKCAPITAL", 20},
        {"VKESCAPE", 27},    {"VKSPACE", 32},     {"VKPRIOR", 33},      {"VKNEXT", 34},       {"VKEND", 35},
        {"VKHOME", 36},      {"VKLEFT", 37},      {"VKUP", 38},         {"VKRIGHT", 39},      {"VKDOWN", 40},
        {"VKINSERT", 45},    {"VKDELETE", 46},    {"VKHELP", 47},       {"VKLWIN", 91},       {"VKRWIN", 92},
        {"VKAPPS", 93},      {"VKNUMPAD0", 96},   {"VKNUMPAD1", 97},    {"VKNUMPAD2", 98},    {"VKNUMPAD3", 99},
        {"VKNUMPAD4", 100},  {"VKNUMPAD5", 101},  {"VKNUMPAD6", 102},   {"VKNUMPAD7", 103},   {"VKNUMPAD8", 104},
        {"VKNUMPAD9", 105},  {"VKMULTIPLY", 106}, {"VKADD", 107},       {"VKSEPARATOR", 108}, {"VKSUBTRACT", 109},
        {"VKDECIMAL", 110},  {"VKDIVIDE", 111},   {"VKF1", 112},        {"VKF2", 113},        {"VKF3", 114},
        {"VKF4", 115},       {"VKF5", 116},       {"VKF6", 117},        {"VKF7", 118},        {"VKF8", 119},
        {"VKF9", 120},       {"VKF10", 121},      {"VKF11", 122},       {"VKF12", 123},       {"VKNUMLOCK", 144},
        {"VKSCROLL", 145},
    };
    ktAddIntegerConsts(s, constants);
    // These types are registered as integers, so scripts can declare variables of them and compare
    // them with the constants above.
    s->AddType(QStringLiteral("TFormBorderStyle"), fvtInt);
    s->AddType(QStringLiteral("TBorderStyle"), fvtInt);
    // The result type ShowModal names, and the kinds and curves of animations (TFmxObject).
    s->AddType(QStringLiteral("TModalResult"), fvtInt);
    s->AddType(QStringLiteral("TAnimationType"), fvtInt);
    s->AddType(QStringLiteral("TInterpolationType"), fvtInt);

    // Each entry names an enum type and its members in declaration order; ktAddEnums turns the
    // member list into script constants.
    const TktEnumDecl enums[] = {
        {true, "TShiftState", "ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand"},
        {false, "TAniIndicatorStyle", "aiLinear, aiCircular"},
        {false, "TAlign", "alNone, alTop, alBottom, alLeft, alRight, alClient"},
        {false, "TMouseButton", "mbLeft, mbRight, mbMiddle"},
        {true, "TAnchors", "akLeft, akTop, akRight, akBottom"},
        {false, "TBevelCut", "bvNone, bvLowered, bvRaised, bvSpace"},
        {false, "TTextLayout", "tlTop, tlCenter, tlBottom"},
        {false, "TEditCharCase", "ecNormal, ecUpperCase, ecLowerCase"},
        {false, "TScrollStyle", "ssNone, ssHorizontal, ssVertical, ssBoth"},
        {false, "TComboBoxStyle", "csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable"},
        {false, "TCheckBoxState", "cbUnchecked, cbChecked, cbGrayed"},
        {false, "TListBoxStyle", "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable"},
        {false, "TWindowState", "wsNormal, wsMinimized, wsMaximized"},
        {false, "TFormStyle", "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop"},
        {true, "TBorderIcons", "biSystemMenu, biMinimize, biMaximize, biHelp"},
        {false, "TFormPosition",
         "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter"},
        {false, "TCloseAction", "caNone, caHide, caFree, caMinimize"},
    };
    ktAddEnums(s, enums);
}

// The events of each class, with their bridges.
template <class B> void event(TktClassVariable* c, const char* Name)
{
    // The template argument picks the bridge that carries the event's parameters to the script
    // handler.
    c->AddEvent(QString::fromLatin1(Name), ktEventClass<B>());
}

// TControl repeats these two of TFmxObject.
bool isChildMember(const QString& n)
{
    // Used by CallMethod both to send TControl's copies of these to fmxObjectMethod and to spot
    // them in the list box branch.
    return n == QLatin1String("ADDOBJECT") || n == QLatin1String("REMOVEOBJECT");
}

// Parameters come in the order the registered syntaxes give: property, value, duration, an
// optional delay, type and interpolation. For AnimateFloatDelay the delay is the fourth parameter,
// so type and interpolation move from positions 3 and 4 to 4 and 5.
AnimationRequest animationRequest(const QString& n, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    AnimationRequest r;
    r.Property = p(0).toString();
    r.Value = p(1);
    // Only AnimateColor treats its value as a colour; the other three animate a number.
    r.Color = n == QLatin1String("ANIMATECOLOR");
    r.Duration = p(2).toDouble();
    const int next = n == QLatin1String("ANIMATEFLOATDELAY") ? 4 : 3;
    if (next == 4)
        r.Delay = p(3).toDouble();
    r.Type = p(next).toInt();
    r.Interpolation = p(next + 1).toInt();
    return r;
}

// The members of TFmxObject, on a Qt object. Those that change parents, children or the
// object's existence take controls only and refuse one on its way out (its OnDestroy runs).
Variant fmxObjectMethod(QObject& Obj, const QString& n, TktMethodHelper* Caller, TktScript* Script)
{
    // w is null for a Qt object that is not a widget, such as the application; members that need a
    // control then throw through requireControl, and the others do nothing for it.
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    auto* w = qobject_cast<QWidget*>(&Obj);
    if (n == QLatin1String("CLONE")) {
        // Without a parent until one is set, and the script's until then, whatever the owner.
        return Variant(ownWidget(Script, cloneControl(requireControl(w))));
    }
    // Both name the child as their last parameter: AddObject takes it first, InsertObject second
    // after the index. The parent and the child must both be changeable.
    if (n == QLatin1String("ADDOBJECT") || n == QLatin1String("INSERTOBJECT")) {
        const bool add = n == QLatin1String("ADDOBJECT");
        QWidget& child = changeable(controlArg(p(add ? 0 : 1)));
        if (add)
            addControl(changeable(requireControl(w)), child);
        else
            insertControl(changeable(requireControl(w)), child, p(0).toInt());
    } else if (n == QLatin1String("REMOVEOBJECT")) {
        QWidget& child = changeable(controlArg(p(0)));
        // Only a child of this very control that is not a window is removed; any other argument
        // leaves things as they are.
        if (w && child.parentWidget() == w && !child.isWindow()) {
            // A control without a parent would become a window of its own.
            child.hide();
            child.setParent(nullptr);
            // With no parent left, the script takes the control over again and frees it with its
            // own objects unless a parent takes it in later.
            ownWidget(Script, &child);
        }
    } else if (n == QLatin1String("EXCHANGE")) {
        QWidget& a = controlArg(p(0));
        QWidget& b = controlArg(p(1));
        // Exchange on a non-widget does nothing, but both arguments are still checked to be
        // controls.
        if (w)
            exchangeControls(*w, a, b);
    } else if (n == QLatin1String("DELETECHILDREN")) {
        // deleteLater leaves the children alive until the event loop runs, so code after this call
        // in the same script step still sees them.
        for (QWidget* child : childControls(changeable(requireControl(w))))
            child->deleteLater();
    } else if (n == QLatin1String("BRINGTOFRONT") && w)
        w->raise();
    else if (n == QLatin1String("SENDTOBACK") && w)
        w->lower();
    else if (n == QLatin1String("ADDOBJECTSTOLIST")) {
        // Nil or any object other than a TktList throws; a widget adds its controls through
        // addControlsToList, any other Qt object adds its own handle.
        auto* list = ObjectHandles::objectAs<TktList>(p(0).isNullOrEmpty() ? 0 : p(0).toInt());
        if (!list)
            throw rtl::EInvalidHandle(QStringLiteral("A TList is required"));
        if (w)
            addControlsToList(*w, list->Items());
        else
            list->Items().push_back(ObjectHandles::handleOf(&Obj));
    } else if (n.startsWith(QLatin1String("ANIMATE")))
        animate(Obj, animationRequest(n, Caller), n == QLatin1String("ANIMATEFLOATWAIT"), Script);
    else if (n == QLatin1String("STOPPROPERTYANIMATION"))
        stopAnimation(Obj, p(0).toString());
    // FindStyleResource: Qt widgets have no style resources (nil). CloneChildFromStream,
    // LoadFromStream, SaveToStream, LoadFromBinStream, SaveToBinStream: no effect.
    return Variant(0);
}

} // namespace

// Registers the classes in table order, so each ancestor is registered before its descendants.
// Class-specific members come first, then each class's Qt properties whose names no member already
// took.
TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    TktScript* s = AScript;
    const auto call = CallMethodHandler();
    const auto get = GetPropHandler();
    const auto set = SetPropHandler();
    addConstants(s);

    for (const FormClass& fc : formClasses()) {
        const QString name = QString::fromLatin1(fc.Name);
        TktClassVariable* c = s->AddClass(classRef(name), QLatin1String(fc.Ancestor));
        // A class that AddClass does not return gets no members, events or Qt properties.
        if (!c)
            continue;
        // Every method shares one CallMethod handler; the handler tells members apart by class
        // record and name.
        const auto method = [&](const char* Syntax) { c->AddMethod(QString::fromLatin1(Syntax), call); };
        // A property gets the set handler only when writable; read-only ones are registered with
        // the getter alone.
        const auto prop = [&](const char* Name, const char* Type, bool Writable) {
            c->AddProperty(QString::fromLatin1(Name), QString::fromLatin1(Type), get, Writable ? set : nullptr);
        };
        if (name == QLatin1String("TFmxObject")) {
            // TComponent's constructor, served here for the classes that make a widget.
            c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
            prop("Name", "String", true);
            // Of the two RemoveObject, a call by name finds the first: the one taking an object.
            for (const char* m :
                 {"function Clone(AOwner: TComponent): TFmxObject", "procedure CloneChildFromStream(AStream: TStream)",
                  "procedure AddObject(AObject: TFmxObject)",
                  "procedure InsertObject(Index: Integer; AObject: TFmxObject)",
                  "procedure RemoveObject(AObject: TFmxObject)", "procedure RemoveObject(Index: Integer)",
                  "procedure Exchange(AObject1: TFmxObject; AObject2: TFmxObject)", "procedure DeleteChildren()",
                  "procedure BringToFront()", "procedure SendToBack()", "procedure AddObjectsToList(AList: TList)",
                  "procedure LoadFromStream(AStream: TStream)", "procedure SaveToStream(Stream: TStream)",
                  "procedure LoadFromBinStream(AStream: TStream)", "procedure SaveToBinStream(AStream: TStream)",
                  "function FindStyleResource(AStyleLookup: string): TFmxObject",
                  "procedure AnimateFloat(APropertyName: string; NewValue: Single; Duration: Single; AType: "
                  "TAnimationType; AInterpolation: TInterpolationType)",
                  "procedure AnimateColor(APropertyName: string; NewValue: TAlphaColor; Duration: Single; AType: "
                  "TAnimationType; AInterpolation: TInterpolationType)",
                  "procedure AnimateFloatDelay(APropertyName: string; NewValue: Single; Duration: Single; Delay: "
                  "Single; AType: TAnimationType; AInterpolation: TInterpolationType)",
                  "procedure AnimateFloatWait(APropertyName: string; NewValue: Single; Duration: Single; AType: "
                  "TAnimationType; AInterpolation: TInterpolationType)",
                  "procedure StopPropertyAnimation(APropertyName: string)"})
                method(m);
            prop("Parent", "TFmxObject", true);
            prop("Index", "Integer", true);
        } else if (name == QLatin1String("TControl") || name == QLatin1String("TCommonCustomForm")) {
            for (const char* p : {"Left", "Top", "Width", "Height"})
                prop(p, "Integer", true);
            prop("Caption", "String", true);
            prop("Hint", "String", true);
        }
        // A new chain rather than an else-if, so TControl and TCommonCustomForm also get their own
        // members below after the shared ones above.
        if (name == QLatin1String("TControl")) {
            for (const char* m :
                 {"procedure AddObject(AObject: TFmxObject)", "procedure RemoveObject(AObject: TFmxObject)",
                  "procedure SetBounds(X: Single; Y: Single; AWidth: Single; AHeight: Single)",
                  "function AbsoluteToLocal(P: TktPointF): TktPointF",
                  "function LocalToAbsolute(P: TktPointF): TktPointF",
                  "function AbsoluteToLocalVector(P: TktVector): TktVector",
                  "function LocalToAbsoluteVector(P: TktVector): TktVector",
                  "function PointInObject(X: Single; Y: Single): Boolean", "procedure BeginUpdate()",
                  "procedure EndUpdate()", "procedure UpdateEffects()", "procedure SetFocus()",
                  "procedure PaintTo(ACanvas: TCanvas; ARect: TktRectF; AParent: TFmxObject)", "procedure Repaint()",
                  "procedure InvalidateRect(ARect: TktRectF)", "procedure Lock()"})
                method(m);
            // Each entry is "Name:Type", split at the colon; all are read-only, served by
            // GetProp's TControl branch or read as 0 there.
            for (const char* p :
                 {"AbsoluteMatrix:TktMatrix", "AbsoluteOpacity:Single", "AbsoluteWidth:Single", "AbsoluteHeight:Single",
                  "AbsoluteScale:TktPointF", "AbsoluteEnabled:Boolean", "HasEffect:Boolean",
                  "HasDisablePaintEffect:Boolean", "HasAfterPaintEffect:Boolean", "ChildrenRect:TktRectF",
                  "InvertAbsoluteMatrix:TktMatrix", "InPaintTo:Boolean", "LocalRect:TktRectF", "AbsoluteRect:TktRectF",
                  "UpdateRect:TktRectF", "ParentedRect:TktRectF", "ParentedVisible:Boolean", "ClipRect:TktRectF",
                  "Canvas:TCanvas"}) {
                const QStringList parts = QString::fromLatin1(p).split(u':');
                c->AddProperty(parts[0], parts[1], get);
            }
            prop("AutoCapture", "Boolean", true);
            prop("CanFocus", "Boolean", true);
            prop("DisableFocusEffect", "Boolean", true);
            prop("TabOrder", "Integer", true);
            prop("BoundsRect", "TktRectF", true);
            event<TktDragDropEvent>(c, "OnDragEnter");
            event<TktNotifyEvent>(c, "OnDragLeave");
            event<TktDragOverEvent>(c, "OnDragOver");
            event<TktDragDropEvent>(c, "OnDragDrop");
            event<TktNotifyEvent>(c, "OnDragEnd");
            event<TktKeyEvent>(c, "OnKeyDown");
            event<TktKeyEvent>(c, "OnKeyUp");
            for (const char* e : {"OnClick", "OnDblClick", "OnEnter", "OnExit", "OnMouseEnter", "OnMouseLeave",
                                  "OnResize", "OnApplyStyleLookup"})
                event<TktNotifyEvent>(c, e);
            event<TktCanFocusEvent>(c, "OnCanFocus");
            event<TktMouseEvent>(c, "OnMouseDown");
            event<TktMouseMoveEvent>(c, "OnMouseMove");
            event<TktMouseEvent>(c, "OnMouseUp");
            event<TktMouseWheelEvent>(c, "OnMouseWheel");
            event<TktOnPaintEvent>(c, "OnPainting");
            event<TktOnPaintEvent>(c, "OnPaint");
        } else if (name == QLatin1String("TStyledControl")) {
            // Both members return 0 in CallMethod; StyleLookup is stored as a dynamic Qt property.
            method("function FindStyleResource(AStyleLookup: string): TFmxObject");
            method("procedure ApplyStyleLookup()");
            prop("StyleLookup", "String", true);
        } else if (name == QLatin1String("TCheckBox") || name == QLatin1String("TRadioButton") ||
                   name == QLatin1String("TScrollBar") || name == QLatin1String("TArcDial") ||
                   name == QLatin1String("TImageControl") || name == QLatin1String("TComboBox")) {
            // These classes share one extra event and nothing more.
            event<TktNotifyEvent>(c, "OnChange");
        } else if (name == QLatin1String("TCustomTrack")) {
            event<TktNotifyEvent>(c, "OnChange");
            event<TktNotifyEvent>(c, "OnTracking");
        } else if (name == QLatin1String("TSwitch")) {
            event<TktNotifyEvent>(c, "OnSwitch");
        } else if (name == QLatin1String("TExpander")) {
            event<TktNotifyEvent>(c, "OnCheckChange");
        } else if (name == QLatin1String("TCustomEdit")) {
            for (const char* m : {"procedure CopyToClipboard()", "procedure CutToClipboard()",
                                  "procedure PasteFromClipboard()", "procedure SelectAll()"})
                method(m);
            prop("CaretPosition", "Integer", true);
            prop("SelStart", "Integer", true);
            prop("SelLength", "Integer", true);
            // SelText and SelectionFill are read-only; SetProp does nothing for them.
            prop("SelText", "string", false);
            prop("MaxLength", "Integer", true);
            prop("SelectionFill", "TBrush", false);
            prop("FilterChar", "string", true);
            prop("Typing", "Boolean", true);
            for (const char* e : {"OnChange", "OnChangeTracking", "OnTyping"})
                event<TktNotifyEvent>(c, e);
        } else if (name == QLatin1String("TMemo")) {
            for (const char* m : {"procedure CopyToClipboard()", "procedure PasteFromClipboard()",
                                  "procedure CutToClipboard()", "procedure ClearSelection()", "procedure SelectAll()",
                                  "procedure GoToTextEnd()", "procedure GoToTextBegin()", "procedure GotoLineEnd()",
                                  "procedure GoToLineBegin()", "procedure UnDo()"})
                method(m);
            prop("SelStart", "Integer", true);
            prop("SelLength", "Integer", true);
            prop("SelText", "string", false);
            event<TktNotifyEvent>(c, "OnChange");
            event<TktNotifyEvent>(c, "OnChangeTracking");
        } else if (name == QLatin1String("TCustomListBox") || name == QLatin1String("TCustomComboBox")) {
            // Shared by list boxes and combo boxes; the list-only methods in CallMethod need a
            // QListWidget and return 0 otherwise.
            const bool list = name == QLatin1String("TCustomListBox");
            method("procedure Clear()");
            if (list)
                for (const char* m : {"function DragChange(SourceItem: TListBoxItem; DestItem: TListBoxItem): Boolean",
                                      "procedure SelectAll()", "procedure ClearSelection()",
                                      "procedure SelectRange(Item1: TListBoxItem; Item2: TListBoxItem)",
                                      "function ItemByPoint(X: Single; Y: Single): TListBoxItem",
                                      "function ItemByIndex(Idx: Integer): TListBoxItem",
                                      "procedure Exchange(Item1: TListBoxItem; Item2: TListBoxItem)",
                                      "procedure AddObject(AObject: TFmxObject)",
                                      "procedure InsertObject(Index: Integer; AObject: TFmxObject)",
                                      "procedure RemoveObject(AObject: TFmxObject)"})
                    method(m);
            else
                method("procedure DropDown");
            // An index property served by CallMethod, which receives its read as "LISTITEMS.GET".
            c->AddIndexProperty(QStringLiteral("ListItems"), QStringLiteral("Integer"), QStringLiteral("TListBoxItem"),
                                call);
            prop("Count", "Integer", false);
            prop("Selected", "TListBoxItem", false);
            prop("Items", "TStrings", true);
            prop("ItemIndex", "Integer", true);
            if (!list) {
                event<TktNotifyEvent>(c, "OnDropDown");
                event<TktNotifyEvent>(c, "OnCloseUp");
            }
        } else if (name == QLatin1String("TCommonCustomForm")) {
            // CreateNew is registered on TCommonCustomForm and served by the same branch of
            // CallMethod as Create; the Dummy parameter is not read.
            c->AddConstructor(QStringLiteral("constructor CreateNew(AOwner: TComponent; Dummy: Integer = 0)"), call);
            for (const char* m :
                 {"procedure SetBounds(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer)",
                  "function ClientToScreen(Point: TktPointF): TktPointF",
                  "function ScreenToClient(Point: TktPointF): TktPointF", "function CloseQuery(): Boolean",
                  "function ClientRect(): TktRectF", "procedure Release()", "procedure Close()", "procedure Show()",
                  "procedure Hide()", "function ShowModal(): TModalResult", "procedure CloseModal()",
                  "procedure Invalidate()", "procedure BeginUpdate()", "procedure EndUpdate()"})
                method(m);
        } else if (name == QLatin1String("TCustomForm")) {
            event<TktNotifyEvent>(c, "OnActivate");
            event<TktCloseEvent>(c, "OnClose");
            event<TktCloseQueryEvent>(c, "OnCloseQuery");
            for (const char* e : {"OnCreate", "OnDestroy", "OnDeactivate", "OnHide"})
                event<TktNotifyEvent>(c, e);
            event<TktOnPaintEvent>(c, "OnPaint");
            event<TktNotifyEvent>(c, "OnShow");
            event<TktNotifyEvent>(c, "OnResize");
            // Canvas reads 0 here; only a paint event has a canvas.
            prop("Canvas", "TCanvas", false);
            prop("ModalResult", "Integer", true);
        } else if (name == QLatin1String("TListBoxItem")) {
            // Text, Index and Data are the item's published properties.
        } else if (name == QLatin1String("TApplication")) {
            method("procedure ProcessMessages");
        }
        // The Qt properties of the class's Qt class that no ancestor or member above has.
        if (fc.Qt && fc.Qt != &QObject::staticMetaObject && fc.Qt != &QCoreApplication::staticMetaObject)
            for (int i = 0; i < fc.Qt->propertyCount(); ++i) {
                const QMetaProperty p = fc.Qt->property(i);
                const QString type = scriptTypeOf(p);
                QString propName = QString::fromLatin1(p.name());
                // Qt's lower-case first letter is raised for scripts: "text" becomes Text and
                // "windowTitle" becomes WindowTitle.
                propName[0] = propName[0].toUpper();
                if (type.isEmpty() || c->Find(propName))
                    continue;
                c->AddProperty(propName, type, get, p.isWritable() ? set : nullptr);
            }
    }
    // A second registration finds the classes and adds nothing.
    s->AddClass(kStyledControl, QStringLiteral("TControl"));
    s->AddClass(classRef(QStringLiteral("TRadioButton")), QStringLiteral("TTextControl"));
    // The Application object exists only when a Qt application instance does; its class comes from
    // the hook Register installs.
    if (QCoreApplication* app = QCoreApplication::instance())
        s->AddObject(QStringLiteral("Application"), app);
}

Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                               TktMethodHelper* Caller)
{
    // Names are compared in upper case, so a member matches only when the interpreter passes its
    // name in upper case.
    const QString& n = MethodName;
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    // Uses the calling program when there is a caller, else the module's script, so objects made
    // here go to the script that asked for them.
    TktScript* script = Caller ? Caller->Program() : FScript;
    // Application's only method is ProcessMessages; any other name returns 0.
    if (ClassType == kApplication) {
        if (n == QLatin1String("PROCESSMESSAGES"))
            QCoreApplication::processEvents();
        return Variant(0);
    }
    if ((ClassType == kFmxObject && n == QLatin1String("CREATE")) ||
        (ClassType == kCommonCustomForm && n == QLatin1String("CREATENEW"))) {
        // The stand-in the class's factory made gives way to the real control or form. A
        // component of another library (a chart) is created as TComponent.Create does it.
        rtl::Persistent* made = ktPersistentOf(Instance);
        if (auto* item = dynamic_cast<TktListBoxItem*>(made)) {
            // Made on a list box or combo box, an item of it; else out of any list until one
            // takes it in.
            if (QWidget* owner = widgetArg(p(0)); owner && kt_iformsrtti::isItemList(*owner))
                item->AddTo(*owner);
            return Variant(Instance);
        }
        auto* standIn = dynamic_cast<TktNewControl*>(made);
        if (!standIn) {
            // A form or control cannot own a component of another library: the script keeps it,
            // as it keeps a control until a parent takes it in.
            const Variant owner = p(0);
            const bool qtOwner = !owner.isNullOrEmpty() && ObjectHandles::isQObject(owner.toInt());
            if (auto* component = dynamic_cast<rtl::Component*>(made); component && !qtOwner)
                ktGiveOwner(script, *component, owner);
            return Variant(Instance);
        }
        const FormClass& cls = standIn->Class();
        ktDisownObject(script, standIn);
        // A form with an owner form is the owner's; Free frees it either way.
        if (QLatin1String(cls.Name) == QLatin1String("TForm"))
            return Variant(ownWidget(script, new QDialog(widgetArg(p(0)))));
        // A control has no parent until one is set (a control without one would be a window), and
        // is the script's until then, whatever its owner.
        return Variant(ownWidget(script, cls.Make()));
    }
    // TControl's copies of AddObject and RemoveObject reach the same code as TFmxObject's.
    if (ClassType == kFmxObject || (ClassType == kControl && isChildMember(n))) {
        QObject* obj = Instance && ObjectHandles::isQObject(Instance) ? ObjectHandles::qobject(Instance) : nullptr;
        if (!obj)
            throw rtl::EInvalidHandle(QStringLiteral("Method called on nil"));
        return fmxObjectMethod(*obj, n, Caller, script);
    }
    if (ClassType == kControl) {
        // Absolute positions are in the control's form (its window), as on the scripts' platform;
        // the form's ClientToScreen turns them into the screen's.
        QWidget& c = widgetOf(Instance);
        if (n == QLatin1String("SETBOUNDS"))
            setBounds(c, p(0), p(1), p(2), p(3));
        else if (n == QLatin1String("ABSOLUTETOLOCAL"))
            return pointValue(script, c.mapFrom(c.window(), ktPointOf(p(0))));
        else if (n == QLatin1String("LOCALTOABSOLUTE"))
            return pointValue(script, c.mapTo(c.window(), ktPointOf(p(0))));
        else if (n == QLatin1String("ABSOLUTETOLOCALVECTOR"))
            return vectorValue(script, vectorOf(p(0)));
        else if (n == QLatin1String("LOCALTOABSOLUTEVECTOR"))
            return vectorValue(script, vectorOf(p(0)));
        else if (n == QLatin1String("POINTINOBJECT"))
            return Variant(QRectF(c.rect()).contains(c.mapFrom(c.window(), QPointF(p(0).toDouble(), p(1).toDouble()))));
        else if (n == QLatin1String("BEGINUPDATE"))
            c.setUpdatesEnabled(false);
        else if (n == QLatin1String("ENDUPDATE"))
            c.setUpdatesEnabled(true);
        else if (n == QLatin1String("SETFOCUS"))
            c.setFocus();
        else if (n == QLatin1String("PAINTTO")) {
            // A parameter that is not a TktCanvas does nothing; AParent is not read.
            auto* canvas = ObjectHandles::objectAs<TktCanvas>(p(0).toInt());
            if (canvas)
                canvas->Canvas().DrawWidget(c, ktRectOf(p(1)));
        } else if (n == QLatin1String("REPAINT"))
            c.repaint();
        else if (n == QLatin1String("INVALIDATERECT"))
            c.update(rectArg(p(0)));
        // UpdateEffects, Lock: nothing of the kind in Qt.
        return Variant(0);
    }
    if (ClassType == kStyledControl)
        return Variant(0); // FindStyleResource, ApplyStyleLookup: Qt widgets have no style look-up
    if (ClassType == kCustomEdit) {
        // An edit that is not a QLineEdit makes these methods do nothing.
        auto* e = qtAs<QLineEdit>(Instance);
        if (!e)
            return Variant(0);
        if (n == QLatin1String("COPYTOCLIPBOARD"))
            e->copy();
        else if (n == QLatin1String("CUTTOCLIPBOARD"))
            e->cut();
        else if (n == QLatin1String("PASTEFROMCLIPBOARD"))
            e->paste();
        else if (n == QLatin1String("SELECTALL"))
            e->selectAll();
        return Variant(0);
    }
    if (ClassType == kMemo) {
        // Memos may be either Qt text widget; the shared template serves both.
        if (auto* m = qtAs<QPlainTextEdit>(Instance))
            return memoMethod(*m, n);
        if (auto* m = qtAs<QTextEdit>(Instance))
            return memoMethod(*m, n);
        return Variant(0);
    }
    if (ClassType == kCustomListBox || ClassType == kCustomComboBox) {
        // widgetOf throws for nil. Clear, DropDown, ListItems and ItemByIndex serve both list
        // boxes and combo boxes; the rest return 0 unless the control is a QListWidget.
        QWidget& c = widgetOf(Instance);
        auto* list = qobject_cast<QListWidget*>(&c);
        if (n == QLatin1String("CLEAR"))
            clearItems(c);
        else if (n == QLatin1String("DROPDOWN")) {
            if (auto* combo = qobject_cast<QComboBox*>(&c))
                combo->showPopup();
        } else if (n == QLatin1String("LISTITEMS.GET"))
            return itemObject(script, c, p(0).toInt(), true);
        else if (n == QLatin1String("ITEMBYINDEX"))
            return itemObject(script, c, p(0).toInt(), false);
        else if (!list)
            return Variant(0);
        else if (n == QLatin1String("SELECTALL"))
            list->selectAll();
        else if (n == QLatin1String("CLEARSELECTION"))
            list->clearSelection();
        else if (n == QLatin1String("SELECTRANGE")) {
            // Selects every item between the two, inclusive and in either order, without clearing
            // what was selected before: items 5 and 2 select 2, 3, 4 and 5.
            const int a = listItemIn(c, p(0)).Index(), b = listItemIn(c, p(1)).Index();
            for (int i = std::min(a, b); i <= std::max(a, b); ++i)
                list->item(i)->setSelected(true);
        } else if (n == QLatin1String("ITEMBYPOINT")) {
            // The point is rounded to whole pixels; a miss returns 0 (nil).
            QListWidgetItem* item = list->itemAt(QPointF(p(0).toDouble(), p(1).toDouble()).toPoint());
            return item ? itemObject(script, c, list->row(item), false) : Variant(0);
        } else if (n == QLatin1String("EXCHANGE")) {
            const int a = listItemIn(c, p(0)).Index(), b = listItemIn(c, p(1)).Index();
            if (a != b) {
                // The item at the larger index moves up to the smaller, pushing the other one down
                // by one; that one then moves to the larger index. For items at 1 and 4,
                // [A,B,C,D,E] becomes [A,E,B,C,D] and then [A,E,C,D,B]; equal indexes change
                // nothing.
                kt_iformsrtti::moveItem(c, std::max(a, b), std::min(a, b));
                kt_iformsrtti::moveItem(c, std::min(a, b) + 1, std::max(a, b));
            }
        } else if (n == QLatin1String("DRAGCHANGE")) {
            // The dragged item takes the place of the one it was dropped on.
            const int to = listItemIn(c, p(1)).Index();
            listItemIn(c, p(0)).SetIndex(to);
            return Variant(true);
        } else if (isChildMember(n) || n == QLatin1String("INSERTOBJECT")) {
            // Items go into the list and out of it; other objects are children, as for any control.
            const bool insert = n == QLatin1String("INSERTOBJECT");
            // For InsertObject the object is the second parameter, after the index.
            TktListBoxItem* item = listItemOf(p(insert ? 1 : 0));
            // Anything that is not a list item is handled as a child control of the list, as for
            // any control.
            if (!item)
                return fmxObjectMethod(c, n, Caller, script);
            if (insert)
                item->InsertInto(c, p(0).toInt());
            else if (n == QLatin1String("ADDOBJECT"))
                item->AddTo(c);
            else if (item->Control() == &c)
                item->TakeOut();
        }
        return Variant(0);
    }
    if (ClassType == kCommonCustomForm) {
        // widgetOf throws for nil; QMainWindow forms have no QDialog, so the modal members do
        // nothing for them or throw.
        QWidget& f = widgetOf(Instance);
        auto* dialog = qobject_cast<QDialog*>(&f);
        if (n == QLatin1String("SETBOUNDS"))
            setBounds(f, p(0), p(1), p(2), p(3));
        else if (n == QLatin1String("CLIENTTOSCREEN"))
            return pointValue(script, f.mapToGlobal(ktPointOf(p(0))));
        else if (n == QLatin1String("SCREENTOCLIENT"))
            return pointValue(script, f.mapFromGlobal(ktPointOf(p(0))));
        else if (n == QLatin1String("CLOSEQUERY"))
            return Variant(ktQueryClose(&f));
        else if (n == QLatin1String("CLIENTRECT"))
            return rectValue(script, QRectF(f.rect()));
        else if (n == QLatin1String("RELEASE"))
            changeable(f).deleteLater();
        else if (n == QLatin1String("CLOSE"))
            f.close();
        else if (n == QLatin1String("SHOW"))
            changeable(f).show();
        else if (n == QLatin1String("HIDE"))
            f.hide();
        else if (n == QLatin1String("SHOWMODAL")) {
            if (!dialog)
                throw rtl::Exception(QStringLiteral("Only a dialog can be shown modally"));
            // Checked before showing, so a form whose OnDestroy is running is not run modally.
            changeable(f);
            return Variant(platform::showModal(*dialog));
        } else if (n == QLatin1String("CLOSEMODAL")) {
            if (dialog)
                dialog->done(dialog->result() != mrNone ? dialog->result() : mrCancel);
        } else if (n == QLatin1String("INVALIDATE"))
            f.update();
        else if (n == QLatin1String("BEGINUPDATE"))
            f.setUpdatesEnabled(false);
        else if (n == QLatin1String("ENDUPDATE"))
            f.setUpdatesEnabled(true);
        return Variant(0);
    }
    return Variant(0);
}

Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    const QString& n = PropName;
    // Members declared on TListBoxItem read as 0 here.
    if (ClassType == &TktListBoxItem::staticClassInfo())
        return Variant(0);
    // An item stands for no widget; only its Parent, which is its list control, can be read
    // through these classes, and any other member throws.
    if (TktListBoxItem* item = listItemOf(Variant(Instance))) {
        // An item's parent is its list; it has nothing else of a control.
        if (ClassType != kFmxObject || n != QLatin1String("PARENT"))
            throw rtl::EInvalidHandle(QStringLiteral("A control is required"));
        return Variant(ObjectHandles::handleOf(item->Control()));
    }
    // Handle 0 and non-Qt handles throw; every member below needs a Qt object.
    QObject* obj = Instance && ObjectHandles::isQObject(Instance) ? ObjectHandles::qobject(Instance) : nullptr;
    if (!obj)
        throw rtl::EInvalidHandle(QStringLiteral("Property read on nil"));
    auto* w = qobject_cast<QWidget*>(obj);
    if (ClassType == kFmxObject) {
        if (n == QLatin1String("NAME"))
            return Variant(obj->objectName());
        if (n == QLatin1String("PARENT"))
            return Variant(ObjectHandles::handleOf(obj->parent()));
        // A non-widget reads Index as -1.
        if (n == QLatin1String("INDEX"))
            return Variant(w ? controlIndex(*w) : -1);
    }
    // Left, Top, Width, Height, Hint and Caption come first for controls and forms alike.
    if (w && (ClassType == kControl || ClassType == kCommonCustomForm)) {
        bool found = false;
        const Variant alias = readAlias(*w, n, found);
        if (found)
            return alias;
    }
    if (w && ClassType == kControl) {
        const QRectF local(w->rect());
        // The absolute rectangle is the control's top left in its window's coordinates, with its
        // own size; no scaling is applied, so the absolute matrix is a plain translation.
        const QRectF absolute(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        const QTransform toAbsolute = QTransform::fromTranslate(absolute.left(), absolute.top());
        if (n == QLatin1String("ABSOLUTEMATRIX"))
            return matrixValue(FScript, toAbsolute);
        if (n == QLatin1String("INVERTABSOLUTEMATRIX"))
            return matrixValue(FScript, toAbsolute.inverted());
        if (n == QLatin1String("ABSOLUTEOPACITY"))
            return Variant(w->window()->windowOpacity());
        if (n == QLatin1String("ABSOLUTEWIDTH"))
            return Variant(double(w->width()));
        if (n == QLatin1String("ABSOLUTEHEIGHT"))
            return Variant(double(w->height()));
        // Widgets are not scaled, so the scale reads (1, 1).
        if (n == QLatin1String("ABSOLUTESCALE"))
            return pointValue(FScript, QPointF(1, 1));
        if (n == QLatin1String("ABSOLUTEENABLED"))
            return Variant(w->isEnabled());
        if (n == QLatin1String("HASEFFECT"))
            return Variant(w->graphicsEffect() != nullptr);
        if (n == QLatin1String("CHILDRENRECT"))
            return rectValue(FScript, QRectF(w->childrenRect()));
        if (n == QLatin1String("LOCALRECT") || n == QLatin1String("UPDATERECT"))
            return rectValue(FScript, local);
        if (n == QLatin1String("ABSOLUTERECT"))
            return rectValue(FScript, absolute);
        // Both are the geometry in the parent's coordinates; LocalRect and UpdateRect start at (0,
        // 0).
        if (n == QLatin1String("PARENTEDRECT") || n == QLatin1String("BOUNDSRECT"))
            return rectValue(FScript, QRectF(w->geometry()));
        if (n == QLatin1String("PARENTEDVISIBLE"))
            return Variant(w->isVisible());
        if (n == QLatin1String("CLIPRECT"))
            return rectValue(FScript, QRectF(w->visibleRegion().boundingRect()));
        // Any focus policy other than NoFocus counts as focusable.
        if (n == QLatin1String("CANFOCUS"))
            return Variant(w->focusPolicy() != Qt::NoFocus);
        if (n == QLatin1String("TABORDER"))
            return Variant(tabOrder(*w));
        // HasDisablePaintEffect, HasAfterPaintEffect, InPaintTo, Canvas (only a paint event has
        // one), AutoCapture, DisableFocusEffect: no Qt counterpart.
        if (!qtProperty(*w, n).isValid())
            return Variant(0);
    }
    if (ClassType == kCustomEdit && isEditMember(n)) {
        if (auto* e = qobject_cast<QLineEdit*>(obj)) {
            if (n == QLatin1String("CARETPOSITION"))
                return Variant(e->cursorPosition());
            if (n == QLatin1String("SELSTART"))
                return Variant(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
            if (n == QLatin1String("SELLENGTH"))
                return Variant(e->selectionLength());
            if (n == QLatin1String("SELTEXT"))
                return Variant(e->selectedText());
            if (n == QLatin1String("MAXLENGTH"))
                return Variant(e->maxLength());
            if (n == QLatin1String("FILTERCHAR"))
                return Variant(filterChars(*e));
        }
        // Also reached for an edit that is not a QLineEdit, whose edit members all read 0.
        return Variant(0); // SelectionFill, Typing: no Qt counterpart
    }
    if (ClassType == kMemo && isMemoSelection(n)) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(obj))
            return memoProp(*m, n);
        if (auto* m = qobject_cast<QTextEdit*>(obj))
            return memoProp(*m, n);
        return Variant(0);
    }
    // Count, ItemIndex, Selected and Items; other names fall through to the Qt properties.
    if ((ClassType == kCustomListBox || ClassType == kCustomComboBox) && w) {
        if (n == QLatin1String("COUNT"))
            return Variant(itemCount(*w));
        if (n == QLatin1String("ITEMINDEX"))
            return Variant(currentIndex(*w));
        if (n == QLatin1String("SELECTED"))
            return itemObject(FScript, *w, currentIndex(*w), false);
        if (n == QLatin1String("ITEMS"))
            return Variant(kt_iformsrtti::itemsView(FScript, *w));
    }
    if (ClassType == kCustomForm) {
        // A non-dialog form reads ModalResult as 0.
        if (n == QLatin1String("MODALRESULT"))
            if (auto* d = qobject_cast<QDialog*>(obj))
                return Variant(d->result());
        return Variant(0); // Canvas: only a paint event has one
    }
    // Any name under TStyledControl reads the stored text; StyleLookup is the only property
    // registered there, and it reads empty until written.
    if (ClassType == kStyledControl) // StyleLookup: the text written last, which no style reads
        return Variant(obj->property(kStyleLookup).toString());
    // The Qt properties each class published in the constructor end up here, converted by
    // readQtProperty.
    return readQtProperty(*obj, n);
}

void TFunctions::SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName, const Variant& Value)
{
    const QString& n = PropName;
    // Members declared on TListBoxItem are not written here.
    if (ClassType == &TktListBoxItem::staticClassInfo())
        return;
    if (TktListBoxItem* item = listItemOf(Variant(Instance))) {
        if (ClassType != kFmxObject || n != QLatin1String("PARENT"))
            throw rtl::EInvalidHandle(QStringLiteral("A control is required"));
        // A nil or 0 value takes the item out of its list; anything else must be a control, or
        // controlArg throws.
        const bool nil = Value.isNullOrEmpty() || Value.toInt() == 0;
        kt_iformsrtti::setItemParent(*item, nil ? nullptr : &controlArg(Value));
        return;
    }
    // Handle 0 and non-Qt handles throw before any member is written.
    QObject* obj = Instance && ObjectHandles::isQObject(Instance) ? ObjectHandles::qobject(Instance) : nullptr;
    if (!obj)
        throw rtl::EInvalidHandle(QStringLiteral("Property written on nil"));
    auto* w = qobject_cast<QWidget*>(obj);
    if (ClassType == kFmxObject) {
        if (n == QLatin1String("NAME"))
            obj->setObjectName(Value.toString());
        else if (n == QLatin1String("PARENT") && w) {
            // Only a control value is applied: addControl moves the control into it, and both must
            // be changeable.
            if (QWidget* parent = widgetArg(Value))
                addControl(changeable(*parent), changeable(*w));
        } else if (n == QLatin1String("INDEX") && w)
            setControlIndex(*w, Value.toInt());
        // Returns for every TFmxObject name, so an unknown name here writes no Qt property.
        return;
    }
    // Aliases are tried first for controls and forms, so Left, Width and the rest never reach
    // writeQtProperty.
    if (w && (ClassType == kControl || ClassType == kCommonCustomForm) && writeAlias(*w, n, Value))
        return;
    if (w && ClassType == kControl) {
        if (n == QLatin1String("BOUNDSRECT"))
            w->setGeometry(rectArg(Value));
        else if (n == QLatin1String("CANFOCUS"))
            w->setFocusPolicy(Value.toBool() ? Qt::StrongFocus : Qt::NoFocus);
        else if (n == QLatin1String("TABORDER"))
            setTabOrder(*w, Value.toInt());
        else
            writeQtProperty(*w, n, Value);
        return;
    }
    if (ClassType == kCustomEdit && isEditMember(n)) {
        if (auto* e = qobject_cast<QLineEdit*>(obj)) {
            if (n == QLatin1String("CARETPOSITION"))
                e->setCursorPosition(Value.toInt());
            else if (n == QLatin1String("SELSTART") || n == QLatin1String("SELLENGTH"))
                setEditSelection(*e, n, Value.toInt());
            else if (n == QLatin1String("MAXLENGTH"))
                e->setMaxLength(std::max(Value.toInt(), 0));
            else if (n == QLatin1String("FILTERCHAR"))
                setFilterChars(*e, Value.toString());
        }
        return;
    }
    // SelText is read-only, so only SelStart and SelLength change anything.
    if (ClassType == kMemo && isMemoSelection(n)) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(obj))
            setMemoSelection(*m, n, Value.toInt());
        else if (auto* m = qobject_cast<QTextEdit*>(obj))
            setMemoSelection(*m, n, Value.toInt());
        return;
    }
    if ((ClassType == kCustomListBox || ClassType == kCustomComboBox) && w) {
        if (n == QLatin1String("ITEMINDEX"))
            setCurrentIndex(*w, Value.toInt());
        else if (n == QLatin1String("ITEMS"))
            kt_iformsrtti::setItems(*w, ktStringListOf(Value));
        return;
    }
    if (ClassType == kCustomForm) {
        if (n == QLatin1String("MODALRESULT"))
            if (auto* d = qobject_cast<QDialog*>(obj)) {
                // A result ends a modal dialog, as a button with that result would.
                d->setResult(Value.toInt());
                // Only a visible dialog is ended, so a result set before ShowModal is kept and
                // read back by CloseModal.
                if (Value.toInt() != mrNone && d->isVisible())
                    d->done(Value.toInt());
            }
        return;
    }
    if (ClassType == kStyledControl) {
        // Stored as a dynamic Qt property that GetProp reads back; nothing else in this file reads
        // it.
        if (n == QLatin1String("STYLELOOKUP"))
            obj->setProperty(kStyleLookup, Value.toString());
        return;
    }
    // The Qt properties of descendant classes are written here; names that are unknown or
    // read-only are ignored.
    writeQtProperty(*obj, n, Value);
}

void Register()
{
    // Adds the module at the forms rank and installs the hook, so Qt objects handed to scripts are
    // named after their script class.
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankForms);
    ktQtClassNameHook() = [](const QObject* Obj) { return ktFormsClassName(Obj); };
}

void Unregister()
{
    // Removes the module and clears the hook, so Qt objects are no longer named through
    // ktFormsClassName.
    ktRTTIModules().Remove(QLatin1String(kModuleName));
    ktQtClassNameHook() = nullptr;
}

} // namespace kt_iformsrtti
