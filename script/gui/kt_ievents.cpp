/*
 * Bridges script procedures to Qt events and signals. Each bridge class packs its arguments into a
 * variant array, runs the procedure through a replaceable caller hook or directly, and copies var
 * parameters back; anything raised goes to a replaceable error hook and never leaves into Qt. A
 * table of event definitions maps a case-insensitive event name and a QObject class to Qt event
 * types, which an EventHub child filters, or to a signal the hub connects. ktConnectQtEvent finds
 * the entry, builds the call from the bridge and binds it on the hub. Virtual key codes are
 * translated to and from Qt keys, and ktInitializeGui wires the GUI hooks and modules once.
 */
#include "script/gui/kt_ievents.h"

#include "script/gui/kt_idialogsrtti.h"
#include "script/gui/kt_iformsrtti.h"
#include "script/gui/kt_igraphicsrtti.h"

#include "platform/MessageBox.h"
#include "rtl/Exception.h"
#include "script/gui/kt_ichartrtti.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iconst.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "script/kt_isysrtti.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

using rtl::ObjectHandles;
using rtl::Variant;

// ---- Hooks ----

namespace {

// Holds the caller that ktSetEventCaller installs; while it is empty, callHandler runs the
// procedure itself through runProcedure.
TktEventCaller& callerSlot()
{
    static TktEventCaller caller;
    return caller;
}

// Holds the hook that ktSetEventErrorHook installs; while it is empty, report shows the message
// through pgnErrorMsg.
TktEventErrorHook& errorHookSlot()
{
    static TktEventErrorHook hook;
    return hook;
}

// A null object yields handle 0; otherwise the object is looked up through its HandleTarget base.
TktInstance handleOf(rtl::Persistent* Obj)
{
    return Obj ? ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(Obj)) : 0;
}

// Unlike the Persistent overload, this one makes no null test of its own and hands the pointer on
// as it is.
TktInstance handleOf(QObject* Obj)
{
    return ObjectHandles::handleOf(Obj);
}

// Runs the procedure through the engine's entry for hosts, CallFunction1 of the script that declares
// it. A procedure hidden there by a later item of the same name is run directly: arguments into its
// parameters, its value read (which runs the body), the parameters' final values back.
void runProcedure(TktProcVariable* Proc, Variant& Params)
{
    // A procedure without a program has no holder, so it always takes the direct road below.
    TktScript* holder = Proc->Program() ? Proc->Program()->Parent() : nullptr;
    // Calling by name is right only when the holder resolves that name to this very procedure;
    // otherwise the name would reach the later item that hides it.
    if (holder && holder->FindLocal(Proc->Name()) == Proc) {
        holder->CallFunction1(Proc->Name(), Params, false);
        return;
    }
    // With no parameters Params is not an array, n is 0 and only the body runs.
    const int n = Params.isArray() ? Params.arrayLength() : 0;
    for (int i = 0; i < n; ++i)
        Proc->GetParam(i)->SetValue(Params.arrayGet(i));
    // Reading the value is what runs the body; the parameters already hold the arguments at this
    // point.
    Proc->GetValue();
    // Var parameters changed by the body reach the bridge only through this copy back into Params.
    for (int i = 0; i < n; ++i)
        Params.arrayPut(i, Proc->GetParam(i)->GetValue());
}

void report(const TktProcVariable* Proc, const QString& ClassName, const QString& Message)
{
    // A null procedure gives an error with an empty procedure name.
    const TktEventError error{Proc ? Proc->Name() : QString(), ClassName, Message};
    const TktEventErrorHook hook = errorHookSlot(); // a copy: the hook may replace itself
    try {
        if (hook)
            hook(error);
        else
            pgnErrorMsg(Message);
    } catch (...) {
        // Not even a failing error hook may leave through Qt's event dispatch.
        qWarning("Script event %s: %s", qPrintable(error.ProcName), qPrintable(Message));
    }
}

// Runs F; whatever it raises goes to the error hook.
template <class F> void protect(const TktProcVariable* Proc, F&& Fn)
{
    // The three catches keep what each kind offers: an rtl::Exception its own class name, a
    // std::exception its text decoded from the local 8-bit encoding, and anything else a fixed
    // message. Nothing is rethrown, so a bridge returns normally whatever its handler did.
    try {
        Fn();
    } catch (const rtl::Exception& e) {
        report(Proc, e.className(), e.message());
    } catch (const std::exception& e) {
        report(Proc, QStringLiteral("Exception"), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(Proc, QStringLiteral("Exception"), QStringLiteral("Unknown error"));
    }
}

// The bridge call: nothing while the procedure runs already (an event raised by its own handler is
// dropped); otherwise Values go into the procedure's parameters and come back with their final
// values. Values is cut to the parameters the procedure has. False when nothing ran.
bool callHandler(TktProcVariable* Proc, std::vector<Variant>& Values)
{
    // A procedure that is already running is not entered again, and the caller gets false so it
    // keeps its own values unchanged.
    if (!Proc || Proc->Executing())
        return false;
    // Extra values are cut off: OnMouseDown offers five values, so a procedure with three
    // parameters gets Sender, Button and Shift, Values shrinks to three and backValue(values, 3)
    // then returns null.
    const int n = std::min(static_cast<int>(Values.size()), Proc->Count());
    Values.resize(static_cast<std::size_t>(n));
    // With n at 0 params stays an empty Variant and is passed as it is.
    Variant params;
    if (n > 0) {
        // A one-dimensional array with bounds 0..n-1, one element per parameter.
        params = Variant::createArray({rtl::VarArrayBound{0, n - 1}});
        for (int i = 0; i < n; ++i)
            params.arrayPut(i, Values[static_cast<std::size_t>(i)]);
    }
    // A copy, so that a handler which replaces the caller does not destroy the function that is
    // running it.
    const TktEventCaller caller = callerSlot();
    if (caller)
        caller(Proc, params);
    else
        runProcedure(Proc, params);
    // Runs only when the call returned; an exception from the call leaves through here to protect
    // and skips this copy.
    for (int i = 0; i < n; ++i)
        Values[static_cast<std::size_t>(i)] = params.arrayGet(i);
    return true;
}

Variant shiftValue(TShiftState Shift)
{
    // Only the low eight bits of the set reach the script, as a 32-bit integer; flags above them
    // are not passed.
    return Variant(static_cast<int32_t>(Shift & 0xFFu));
}

// Always one character, the character 0 too (a key without a character), so that scripts can test
// KeyChar = #0.
Variant charValue(QChar C)
{
    return Variant(QString(C));
}

// Value I of a finished call, when the handler has that parameter.
const Variant* backValue(const std::vector<Variant>& Values, std::size_t I)
{
    // Null when callHandler cut the handler's values below I, so the var value is not written
    // back.
    return I < Values.size() ? &Values[I] : nullptr;
}

Variant handleValue(const std::unique_ptr<rtl::HandleTarget>& Obj)
{
    // Handle 0 when no wrapper was made, so the handler gets a nil object.
    return Variant(Obj ? ObjectHandles::handleOf(Obj.get()) : 0);
}

} // namespace

// One shared set of factories for the Rect, Point and Canvas wrappers; a member left empty makes
// the matching handler argument 0.
TktEventWrappers& ktEventWrappers()
{
    static TktEventWrappers wrappers;
    return wrappers;
}

// Returns the previous caller so a test or host can put it back after its run.
TktEventCaller ktSetEventCaller(TktEventCaller Caller)
{
    return std::exchange(callerSlot(), std::move(Caller));
}

// Returns the previous hook, so that it can be put back the same way.
TktEventErrorHook ktSetEventErrorHook(TktEventErrorHook Hook)
{
    return std::exchange(errorHookSlot(), std::move(Hook));
}

// ---- The bridges ----

void TktNotifyEvent::DoEvent(TktInstance Sender)
{
    // Only the sender is passed; a notify event has no var parameter to read back.
    protect(FHandler, [&] {
        std::vector<Variant> values{Variant(Sender)};
        callHandler(FHandler, values);
    });
}

void TktMouseEvent::DoEvent(TktInstance Sender, TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The button goes over as its ordinal and the position as two doubles.
    protect(FHandler, [&] {
        std::vector<Variant> values{Variant(Sender), Variant(static_cast<int32_t>(Button)), shiftValue(Shift),
                                    Variant(static_cast<double>(X)), Variant(static_cast<double>(Y))};
        callHandler(FHandler, values);
    });
}

void TktMouseMoveEvent::DoEvent(TktInstance Sender, TShiftState Shift, float X, float Y)
{
    protect(FHandler, [&] {
        std::vector<Variant> values{Variant(Sender), shiftValue(Shift), Variant(static_cast<double>(X)),
                                    Variant(static_cast<double>(Y))};
        callHandler(FHandler, values);
    });
}

void TktMouseWheelEvent::DoEvent(TktInstance Sender, TShiftState Shift, int WheelDelta, bool& Handled)
{
    // Handled is the var parameter at index 3; it keeps its incoming value when the handler does
    // not run or has fewer than four parameters.
    protect(FHandler, [&] {
        std::vector<Variant> values{Variant(Sender), shiftValue(Shift), Variant(WheelDelta),
                                    Variant(Handled)};
        if (!callHandler(FHandler, values))
            return;
        if (const Variant* v = backValue(values, 3))
            Handled = v->toBool();
    });
}

void TktKeyEvent::DoEvent(TktInstance Sender, uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    // Key goes over as an integer and KeyChar as a one-character string; both are var parameters
    // and are read back below.
    protect(FHandler, [&] {
        std::vector<Variant> values{Variant(Sender), Variant(static_cast<int32_t>(Key)), charValue(KeyChar),
                                    shiftValue(Shift)};
        if (!callHandler(FHandler, values))
            return;
        // Both values are converted before either is stored, so a failing one changes nothing.
        uint16_t key = Key;
        // The working copies start from the incoming values, so a handler with only two parameters
        // leaves KeyChar as it was.
        QChar keyChar = KeyChar;
        if (const Variant* v = backValue(values, 1)) // a 16-bit key code: others raise the overflow error
            key = static_cast<uint16_t>(v->asType(rtl::varWord).toInt());
        // An empty string from the script becomes the null character, the same as #0.
        if (const Variant* v = backValue(values, 2)) {
            const QString text = v->toString();
            keyChar = text.isEmpty() ? QChar() : text.at(0);
        }
        // Stored only here, after both conversions have succeeded.
        Key = key;
        KeyChar = keyChar;
    });
}

void TktCloseEvent::DoEvent(TktInstance Sender, TCloseAction& Action)
{
    protect(FHandler, [&] {
        // Action goes over as its ordinal and comes back as an integer.
        std::vector<Variant> values{Variant(Sender), Variant(static_cast<int32_t>(Action))};
        if (!callHandler(FHandler, values))
            return;
        if (const Variant* v = backValue(values, 1)) {
            // A value outside caNone..caMinimize leaves Action as it came in rather than storing
            // an ordinal the enumeration does not have.
            const int32_t a = v->toInt();
            if (a >= caNone && a <= caMinimize)
                Action = static_cast<TCloseAction>(a);
        }
    });
}

namespace {
// The bridges whose one var parameter is a Boolean at position 1.
void doBoolEvent(TktProcVariable* Handler, TktInstance Sender, bool& Value)
{
    // Shared by OnCloseQuery and OnCanFocus: the Boolean keeps its incoming value unless the
    // handler ran and has a second parameter.
    protect(Handler, [&] {
        std::vector<Variant> values{Variant(Sender), Variant(Value)};
        if (!callHandler(Handler, values))
            return;
        if (const Variant* v = backValue(values, 1))
            Value = v->toBool();
    });
}
} // namespace

void TktCloseQueryEvent::DoEvent(TktInstance Sender, bool& CanClose)
{
    doBoolEvent(FHandler, Sender, CanClose);
}

void TktCanFocusEvent::DoEvent(TktInstance Sender, bool& ACanFocus)
{
    doBoolEvent(FHandler, Sender, ACanFocus);
}

// The form for callers holding object pointers: both are turned into handles, 0 for null, before
// the shared DoEvent.
std::any TktOnPaintEvent::GetMethod()
{
    return Guard<rtl::Persistent*, rtl::Persistent*, const QRectF&>(
        [this](rtl::Persistent* Sender, rtl::Persistent* Canvas, const QRectF& ARect) {
            DoEvent(handleOf(Sender), handleOf(Canvas), ARect);
        });
}

// The form for the Qt binders, which already hold handles.
TktOnPaintEvent::Call TktOnPaintEvent::GetCall()
{
    return Guard<TktInstance, TktInstance, const QRectF&>(
        [this](TktInstance Sender, TktInstance Canvas, const QRectF& ARect) {
            DoEvent(Sender, Canvas, ARect);
        });
}

void TktOnPaintEvent::DoEvent(TktInstance Sender, TktInstance Canvas, const QRectF& ARect)
{
    protect(FHandler, [&] {
        // Tested here as well as in callHandler so that a nested paint makes no rectangle wrapper
        // it would never use.
        if (FHandler && FHandler->Executing())
            return;
        const auto& make = ktEventWrappers().Rect;
        // The wrapper lives only until this lambda ends, so its handle is good only while the
        // handler runs.
        std::unique_ptr<rtl::HandleTarget> rect = make ? make(ARect) : nullptr;
        std::vector<Variant> values{Variant(Sender), Variant(Canvas), handleValue(rect)};
        callHandler(FHandler, values);
    });
}

namespace {
// Owns the objects one drag call hands to the script, the drag object and the point wrapper; both
// are freed when the call ends, so the handles are not valid afterwards.
struct DragWrappers
{
    explicit DragWrappers(const TDragObject& Data, const QPointF& Point)
        : Drag(std::make_unique<TktDragObject>(Data))
    {
        if (const auto& make = ktEventWrappers().Point)
            PointObj = make(Point);
    }
    std::unique_ptr<TktDragObject> Drag;
    std::unique_ptr<rtl::HandleTarget> PointObj;
};
} // namespace

void TktDragDropEvent::DoEvent(TktInstance Sender, const TDragObject& Data, const QPointF& Point)
{
    protect(FHandler, [&] {
        // The running test comes before the wrappers so that a nested drag event builds nothing.
        if (FHandler && FHandler->Executing())
            return;
        DragWrappers w(Data, Point);
        std::vector<Variant> values{Variant(Sender), Variant(handleOf(w.Drag.get())),
                                    handleValue(w.PointObj)};
        callHandler(FHandler, values);
    });
}

void TktDragOverEvent::DoEvent(TktInstance Sender, const TDragObject& Data, const QPointF& Point,
                               bool& Accept)
{
    protect(FHandler, [&] {
        // As in OnDragDrop, the running test comes first; Accept stays as it came in when the
        // handler does not run.
        if (FHandler && FHandler->Executing())
            return;
        DragWrappers w(Data, Point);
        std::vector<Variant> values{Variant(Sender), Variant(handleOf(w.Drag.get())), handleValue(w.PointObj),
                                    Variant(Accept)};
        if (!callHandler(FHandler, values))
            return;
        // Accept is the var parameter at index 3; a handler with fewer parameters leaves it false
        // as the binder set it.
        if (const Variant* v = backValue(values, 3))
            Accept = v->toBool();
    });
}

// ---- TktDragObject ----

const rtl::ClassInfo& TktDragObject::staticClassInfo()
{
    // Built once; it publishes Source as an integer typed TObject, Data as a variant and Files as
    // a string list the script can edit.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktDragObject>(QStringLiteral("TktDragObject"), &rtl::Persistent::staticClassInfo())
            .integer(QStringLiteral("Source"), &TktDragObject::Source, nullptr, QStringLiteral("TObject"))
            .variant(QStringLiteral("Data"), &TktDragObject::Data, nullptr)
            .stringList(QStringLiteral("Files"), &TktDragObject::Files)
            .build();
    return info;
}

// Files is copied into its own string list, so a script's edits go there until GetRectP copies
// them back.
TktDragObject::TktDragObject(const TDragObject& aDragObj)
    : FDragObject(aDragObj), FFiles(std::make_unique<rtl::StringList>(aDragObj.Files))
{}

TDragObject TktDragObject::GetRect()
{
    // A copy taken after GetRectP has brought Files up to date.
    return *GetRectP();
}

TDragObject* TktDragObject::GetRectP()
{
    // Rebuilds the file list from the script-visible list, so removals and additions made by the
    // script are both seen.
    FDragObject.Files.clear();
    for (int i = 0; i < FFiles->Count(); ++i)
        FDragObject.Files << FFiles->Strings(i);
    return &FDragObject;
}

// ---- Virtual keys ----

namespace {
struct KeyPair
{
    // The Qt::Key value of a key.
    int Qt;
    // The virtual key code that stands for it.
    uint16_t Vk;
};
// Keys whose virtual code is not their character code.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},     {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},        {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},      {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},   {Qt::Key_Help, 47},       {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},     {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145}};
} // namespace

// Translates a Qt key into a virtual key code: keypad digits become 96..105 (keypad 7 gives 96 + 7
// = 103), digits and letters keep their code, F1..F24 become 112..135 (F5 gives 116), then the
// table is searched; 0 means no code.
uint16_t ktVirtualKeyOf(int QtKey, bool Keypad)
{
    // The keypad test comes first so that keypad digits and operators do not fall into the
    // ordinary digit codes below.
    if (Keypad) {
        if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
            return static_cast<uint16_t>(96 + (QtKey - Qt::Key_0));
        switch (QtKey) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    // Qt's codes for 0..9 and A..Z are their ASCII values, which are also their virtual codes.
    if ((QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) || (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z))
        return static_cast<uint16_t>(QtKey);
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(112 + (QtKey - Qt::Key_F1));
    // First match wins, so Tab and Backtab both give 9 and Return and Enter both give 13.
    for (const KeyPair& k : kKeys)
        if (k.Qt == QtKey)
            return k.Vk;
    return 0;
}

// The reverse translation; keypad codes 96..105 come back as ordinary digit keys since a Qt key
// carries no keypad flag here.
int ktQtKeyOf(uint16_t VirtualKey)
{
    if ((VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z'))
        return VirtualKey;
    if (VirtualKey >= 96 && VirtualKey <= 105)
        return Qt::Key_0 + (VirtualKey - 96);
    // 112..135 are the 24 function key codes, so 116 comes back as F5.
    if (VirtualKey >= 112 && VirtualKey <= 135)
        return Qt::Key_F1 + (VirtualKey - 112);
    switch (VirtualKey) {
    case 106: return Qt::Key_Asterisk;
    case 107: return Qt::Key_Plus;
    case 109: return Qt::Key_Minus;
    case 110: return Qt::Key_Period;
    case 111: return Qt::Key_Slash;
    default: break;
    }
    // The first entry of a code wins, so 9 gives Key_Tab and 13 gives Key_Return.
    for (const KeyPair& k : kKeys)
        if (k.Vk == VirtualKey)
            return k.Qt;
    // Codes that nothing maps come back as Key_unknown.
    return Qt::Key_unknown;
}

// ---- Qt objects: the event table and the hub ----

namespace {

// Declared early because QtCall hands the hub to each call.
class EventHub;

// Runs one connected event for a Qt event (nullptr for a signal); true swallows the Qt event.
using QtCall = std::function<bool(QObject* Obj, QEvent* Ev, EventHub& Hub)>;

// One connectable event: its script name, the class it applies to, and either the Qt event types
// the hub filters or a signal it connects.
struct QtEventDef
{
    // Compared without regard to case by findDef.
    QString Name;
    const QMetaObject* Class; // this class and its descendants
    // Empty for a signal-only entry, so the filter never runs it.
    std::vector<QEvent::Type> Events;
    // Signal events: connects the signal to Fire, with Context as the connection's context.
    std::function<QMetaObject::Connection(QObject* Obj, QObject* Context, std::function<void()> Fire)> Signal;
    // Makes a bridge of the class this event needs, for callers that create one from a procedure.
    TktEventClass MakeBridge;
    // The call for a bridge of this event's class; raises EConvertError for another class.
    std::function<QtCall(TktCustomEvent& Bridge)> Bind;
    // Runs on the target at each bind, for a setting the event needs, such as mouse tracking or
    // accepting drops.
    std::function<void(QObject* Obj)> Prepare;
};

// Declared here because the hub reads entries by index before the table's definition.
const std::vector<QtEventDef>& eventTable();

// The child of a connected Qt object that holds its connected events and is its event filter.
class EventHub : public QObject
{
public:
    // Made a child of Target, so Qt deletes it with Target, and installed as Target's event filter
    // at once.
    explicit EventHub(QObject* Target) : QObject(Target)
    {
        setObjectName(QStringLiteral("ktEventHub"));
        Target->installEventFilter(this);
    }

    // Finds the hub among Target's direct children; with Create false a missing hub stays missing
    // and null is returned.
    static EventHub* of(QObject* Target, bool Create)
    {
        for (QObject* child : Target->children())
            if (auto* hub = dynamic_cast<EventHub*>(child))
                return hub;
        return Create ? new EventHub(Target) : nullptr; // owned by Target as its child
    }

    // Binding replaces any earlier binding of the same entry, so a second assignment never leaves
    // two calls running.
    void bind(int Def, QtCall Call)
    {
        unbind(Def);
        Slot slot{Def, std::move(Call), {}};
        const QtEventDef& def = eventTable()[static_cast<std::size_t>(Def)];
        if (def.Signal)
            slot.Conn = def.Signal(parent(), this, [this, Def] { fire(Def); });
        if (def.Prepare)
            def.Prepare(parent());
        // Keeps FSlots sorted by entry index, so the filter runs calls in table order: with
        // entries 3 and 30 bound, binding 29 goes between them.
        auto at = std::find_if(FSlots.begin(), FSlots.end(), [Def](const Slot& s) { return s.Def > Def; });
        FSlots.insert(at, std::move(slot));
    }

    // For a filtered entry Conn is empty and disconnecting it changes nothing; an entry that is
    // not bound is ignored.
    void unbind(int Def)
    {
        auto it = std::find_if(FSlots.begin(), FSlots.end(), [Def](const Slot& s) { return s.Def == Def; });
        if (it == FSlots.end())
            return;
        QObject::disconnect(it->Conn);
        FSlots.erase(it);
    }

    bool bound(int Def) const
    {
        return std::any_of(FSlots.begin(), FSlots.end(), [Def](const Slot& s) { return s.Def == Def; });
    }

    // Runs the connected event Def alone for Ev, as the filter would; false when it is not
    // connected.
    bool runOnly(int Def, QEvent* Ev)
    {
        // Only the first slot with that entry runs; the filter's swallow result is not used.
        for (const Slot& s : FSlots)
            if (s.Def == Def) {
                const QtCall call = s.Call; // a copy: the handler may disconnect it
                call(parent(), Ev, *this);
                return true;
            }
        return false;
    }

    // Sends a replacement of a Qt event to the target past this filter.
    void resend(QEvent* Ev)
    {
        // While the flag is set eventFilter lets every event through, so the replacement does not
        // reach the handlers again; sendEvent delivers synchronously, so the flag covers only that
        // one delivery.
        FResending = true;
        QCoreApplication::sendEvent(parent(), Ev);
        FResending = false;
    }

    bool eventFilter(QObject* Obj, QEvent* Ev) override
    {
        // Events of other objects, and the resent replacement, pass on untouched.
        if (FResending || Obj != parent())
            return false;
        // Copies: a handler may connect, disconnect or free things while it runs.
        std::vector<QtCall> calls;
        // Set when any bound entry handles a drag event, even if no entry handles this event type.
        bool dragging = false;
        for (const Slot& s : FSlots) {
            const QtEventDef& def = eventTable()[static_cast<std::size_t>(s.Def)];
            // A Qt event may match several slots, as Close does for OnCloseQuery and OnClose; each
            // is collected in FSlots order.
            if (std::find(def.Events.begin(), def.Events.end(), Ev->type()) != def.Events.end())
                calls.push_back(s.Call);
            dragging = dragging || isDragEvent(def);
        }
        // Qt sends drag moves and drops only to a widget that took the drag's entry.
        if (dragging && Ev->type() == QEvent::DragEnter)
            static_cast<QDragEnterEvent*>(Ev)->acceptProposedAction();
        // Tells whether a handler deleted this hub, for instance by freeing its target.
        QPointer<EventHub> alive(this);
        for (const QtCall& call : calls) {
            // The first call that swallows the event ends the run; later calls of the same event
            // do not run.
            if (call(Obj, Ev, *this))
                return true;
            // Once the hub is gone its slots and target can no longer be used, so the remaining
            // calls are skipped and the event is swallowed.
            if (!alive)
                return true;
        }
        return false;
    }

    // OnDestroy runs once per object, by whichever road its freeing takes first.
    bool beginDestroy() { return !std::exchange(FDestroyed, true); }

private:
    // One bound entry: its index into the table, its call, and the signal connection when the
    // entry has one.
    struct Slot
    {
        int Def;
        QtCall Call;
        QMetaObject::Connection Conn;
    };

    // True for an entry that handles any of the four drag event types.
    static bool isDragEvent(const QtEventDef& def)
    {
        for (QEvent::Type t : def.Events)
            if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop ||
                t == QEvent::DragLeave)
                return true;
        return false;
    }

    // A signal carries no QEvent, so the call gets nullptr; the notify binders ignore that
    // argument.
    void fire(int Def)
    {
        for (const Slot& s : FSlots)
            if (s.Def == Def) {
                const QtCall call = s.Call;
                call(parent(), nullptr, *this);
                return;
            }
    }

    // Sorted by Def and holding at most one slot per entry.
    std::vector<Slot> FSlots;
    // Set only inside resend.
    bool FResending = false;
    // Read and set by beginDestroy, so OnDestroy runs once.
    bool FDestroyed = false;
};

// Throws EConvertError when the bridge is of another class than the event needs, for example a
// mouse bridge handed to OnClick.
template <class B> B& bridgeAs(TktCustomEvent& Bridge, const QString& Name)
{
    auto* b = dynamic_cast<B*>(&Bridge);
    if (!b)
        throw rtl::EConvertError(QStringLiteral("Invalid event handler for %1").arg(Name));
    return *b;
}

// Maps Qt modifiers and held buttons onto the shift set; the keypad modifier has no counterpart
// and is dropped.
TShiftState shiftOf(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons = Qt::NoButton)
{
    TShiftState s = 0;
    if (Mods & Qt::ShiftModifier)
        s |= ssShift;
    if (Mods & Qt::AltModifier)
        s |= ssAlt;
    if (Mods & Qt::ControlModifier)
        s |= ssCtrl;
    if (Mods & Qt::MetaModifier)
        s |= ssCommand;
    if (Buttons & Qt::LeftButton)
        s |= ssLeft;
    if (Buttons & Qt::RightButton)
        s |= ssRight;
    if (Buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Buttons other than left, right and middle give false, and bindMouse then skips the event.
bool mouseButtonOf(Qt::MouseButton B, TMouseButton& Result)
{
    switch (B) {
    case Qt::LeftButton: Result = mbLeft; return true;
    case Qt::RightButton: Result = mbRight; return true;
    case Qt::MiddleButton: Result = mbMiddle; return true;
    default: return false;
    }
}

// Source is the handle of the drag's source widget, which Qt gives as null for a drag from another
// application.
TDragObject dragObjectOf(const QDropEvent& Ev)
{
    TDragObject d;
    d.Source = handleOf(Ev.source());
    if (const QMimeData* mime = Ev.mimeData()) {
        // Only local file URLs become Files; other URLs are left out.
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                d.Files << url.toLocalFile();
        if (mime->hasText())
            d.Data = Variant(mime->text());
    }
    return d;
}

// ---- Binders by bridge class ----

QtCall bindNotify(TktCustomEvent& Bridge, const QString& Name)
{
    // Never swallows, so the control still handles the event itself.
    TktNotifyEvent::Call call = bridgeAs<TktNotifyEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent*, EventHub&) {
        call(handleOf(Obj));
        return false;
    };
}

// A click of a control that has no clicked signal: the left button released over it.
QtCall bindClick(TktCustomEvent& Bridge, const QString& Name)
{
    // A release outside the widget's rectangle, after the pointer left it, is no click.
    TktNotifyEvent::Call call = bridgeAs<TktNotifyEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* me = static_cast<QMouseEvent*>(Ev);
        auto* w = qobject_cast<QWidget*>(Obj);
        if (me->button() == Qt::LeftButton && w && w->rect().contains(me->position().toPoint()))
            call(handleOf(Obj));
        return false;
    };
}

QtCall bindMouse(TktCustomEvent& Bridge, const QString& Name)
{
    // Serves both OnMouseDown and OnMouseUp; the event type tells only whether ssDouble is added.
    TktMouseEvent::Call call = bridgeAs<TktMouseEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* me = static_cast<QMouseEvent*>(Ev);
        TMouseButton button;
        if (!mouseButtonOf(me->button(), button))
            return false;
        // On a release Qt's buttons() no longer holds the released button, so it is added back:
        // releasing left with right held gives ssLeft and ssRight.
        TShiftState shift = shiftOf(me->modifiers(), me->buttons() | me->button());
        if (Ev->type() == QEvent::MouseButtonDblClick)
            shift |= ssDouble;
        const QPointF p = me->position();
        call(handleOf(Obj), button, shift, static_cast<float>(p.x()), static_cast<float>(p.y()));
        return false;
    };
}

QtCall bindMouseMove(TktCustomEvent& Bridge, const QString& Name)
{
    TktMouseMoveEvent::Call call = bridgeAs<TktMouseMoveEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* me = static_cast<QMouseEvent*>(Ev);
        const QPointF p = me->position();
        call(handleOf(Obj), shiftOf(me->modifiers(), me->buttons()), static_cast<float>(p.x()),
             static_cast<float>(p.y()));
        return false;
    };
}

QtCall bindWheel(TktCustomEvent& Bridge, const QString& Name)
{
    TktMouseWheelEvent::Call call = bridgeAs<TktMouseWheelEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* we = static_cast<QWheelEvent*>(Ev);
        // The vertical step is used unless it is zero, then the horizontal one; Qt counts steps in
        // eighths of a degree, 120 for a usual notch.
        const QPoint delta = we->angleDelta();
        bool handled = false;
        call(handleOf(Obj), shiftOf(we->modifiers(), we->buttons()), delta.y() != 0 ? delta.y() : delta.x(),
             handled);
        if (handled)
            we->accept();
        // Handled set by the script swallows the wheel event, so the control does not scroll.
        return handled;
    };
}

// Key 0 swallows the key; another Key or KeyChar replaces it by a key event with the new values.
QtCall bindKey(TktCustomEvent& Bridge, const QString& Name)
{
    TktKeyEvent::Call call = bridgeAs<TktKeyEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub& Hub) {
        auto* ke = static_cast<QKeyEvent*>(Ev);
        // The key goes over as its virtual code, counting the keypad modifier, and the first
        // character of the event's text as KeyChar.
        const uint16_t key0 = ktVirtualKeyOf(ke->key(), ke->modifiers().testFlag(Qt::KeypadModifier));
        const QChar char0 = ke->text().isEmpty() ? QChar() : ke->text().at(0);
        uint16_t key = key0;
        QChar keyChar = char0;
        QPointer<EventHub> alive(&Hub);
        call(handleOf(Obj), key, keyChar, shiftOf(ke->modifiers()));
        // Unchanged values let the original event through.
        if (key == key0 && keyChar == char0)
            return false;
        // Key 0 with KeyChar unchanged or cleared swallows the key: a handler that sets Key := 0
        // on Enter stops it.
        if (key == 0 && (keyChar == char0 || keyChar.isNull()))
            return true;
        // A handler that deleted the hub leaves nothing to resend through, so the key is only
        // swallowed.
        if (!alive)
            return true;
        // The Qt key is kept when only KeyChar changed, so a handler that turns 'a' into 'A' sends
        // Key_A with text A; Key 0 with a new character sends Key_unknown, and a new Key its Qt
        // key.
        const int qtKey = key == key0 ? ke->key() : key == 0 ? int(Qt::Key_unknown) : ktQtKeyOf(key);
        // The replacement keeps the original's type, modifiers, auto-repeat and count.
        QKeyEvent replacement(ke->type(), qtKey, ke->modifiers(),
                              keyChar.isNull() ? QString() : QString(keyChar), ke->isAutoRepeat(),
                              static_cast<quint16>(ke->count()));
        // Sent past this hub's filter, so no handler sees the replacement; the original is
        // swallowed.
        Hub.resend(&replacement);
        return true;
    };
}

QtCall bindCloseQuery(TktCustomEvent& Bridge, const QString& Name)
{
    TktCloseQueryEvent::Call call = bridgeAs<TktCloseQueryEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        // Starts true, so a handler that does not touch CanClose lets the form close.
        bool canClose = true;
        call(handleOf(Obj), canClose);
        if (canClose)
            return false;
        Ev->ignore(); // a close event starts accepted: refusing means ignoring it
        return true;
    };
}

QtCall bindClose(TktCustomEvent& Bridge, const QString& Name)
{
    TktCloseEvent::Call call = bridgeAs<TktCloseEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        // Starts as caHide, which lets the close go on.
        TCloseAction action = caHide;
        call(handleOf(Obj), action);
        switch (action) {
        // caNone ignores the close, so the window stays as it is.
        case caNone: Ev->ignore(); return true;
        case caMinimize:
            // The close is refused and the window minimized instead.
            Ev->ignore();
            if (auto* w = qobject_cast<QWidget*>(Obj))
                w->showMinimized();
            return true;
        // The host owns its forms: a form is freed on close only when its host allows that
        // (Qt::WA_DeleteOnClose); otherwise caFree hides it like caHide.
        case caFree: return false;
        case caHide: return false;
        }
        // Reached only for an ordinal outside the enumeration, which lets the close go on.
        return false;
    };
}

// A False answer takes the focus away again.
QtCall bindCanFocus(TktCustomEvent& Bridge, const QString& Name)
{
    TktCanFocusEvent::Call call = bridgeAs<TktCanFocusEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent*, EventHub&) {
        // Starts true; a refusal swallows the FocusIn after taking the focus away, so entries
        // after this one, such as OnEnter, do not run.
        bool canFocus = true;
        call(handleOf(Obj), canFocus);
        if (canFocus)
            return false;
        if (auto* w = qobject_cast<QWidget*>(Obj))
            w->clearFocus();
        return true;
    };
}

// OnPainting paints before the control, OnPaint after it.
QtCall bindPaint(TktCustomEvent& Bridge, const QString& Name, bool After)
{
    // After decides the order: OnPaint lets the control paint first and swallows the event so Qt
    // does not paint it again, OnPainting paints first and passes the event on so the control
    // paints over it.
    TktOnPaintEvent::Call call = bridgeAs<TktOnPaintEvent>(Bridge, Name).GetCall();
    return [call, After](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* w = qobject_cast<QWidget*>(Obj);
        if (!w)
            return false;
        QPointer<QWidget> alive(w);
        if (After)
            Obj->event(Ev); // the control's own painting first
        // The control's own painting may have deleted it; then nothing more is painted.
        if (!alive)
            return true;
        std::unique_ptr<QPainter> painter;
        std::unique_ptr<rtl::HandleTarget> canvas;
        // Without a Canvas wrapper no painter is opened and the handler gets canvas 0.
        if (const auto& make = ktEventWrappers().Canvas) {
            painter = std::make_unique<QPainter>(w);
            // Declared after the painter, so the canvas is freed before the painter it draws with.
            canvas = make(*painter);
        }
        // The handler gets the widget's whole rectangle, not just the region Qt asked to repaint.
        call(handleOf(Obj), canvas ? ObjectHandles::handleOf(canvas.get()) : 0, QRectF(w->rect()));
        return After;
    };
}

// Serves OnDragEnter and OnDragDrop: the proposed action is accepted in both, and only the drop is
// swallowed so the enter still reaches the control.
QtCall bindDragDrop(TktCustomEvent& Bridge, const QString& Name)
{
    TktDragDropEvent::Call call = bridgeAs<TktDragDropEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* de = static_cast<QDropEvent*>(Ev);
        call(handleOf(Obj), dragObjectOf(*de), de->position());
        de->acceptProposedAction();
        return Ev->type() == QEvent::Drop;
    };
}

// Accept starts false, so a handler that does not set it refuses the drag at this point; the move
// is always swallowed.
QtCall bindDragOver(TktCustomEvent& Bridge, const QString& Name)
{
    TktDragOverEvent::Call call = bridgeAs<TktDragOverEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent* Ev, EventHub&) {
        auto* de = static_cast<QDragMoveEvent*>(Ev);
        bool accept = false;
        call(handleOf(Obj), dragObjectOf(*de), de->position(), accept);
        if (accept)
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    };
}

// The objects whose OnDestroy handler is running: the forms binding neither frees nor reparents
// them meanwhile.
std::vector<const QObject*>& freeingObjects()
{
    // A stack: bindDestroy pushes on entry and pops on exit, so nested frees unwind in order.
    static std::vector<const QObject*> objects;
    return objects;
}

// Runs the handler before the object goes: on a deferred delete, when the forms binding frees it
// (ktRunOnDestroy), else from Qt's destroyed signal, which a widget sends while it is still a
// QWidget.
QtCall bindDestroy(TktCustomEvent& Bridge, const QString& Name)
{
    // Either road, the deferred delete or the destroyed signal, may come first; beginDestroy makes
    // the later one return at once.
    TktNotifyEvent::Call call = bridgeAs<TktNotifyEvent>(Bridge, Name).GetCall();
    return [call](QObject* Obj, QEvent*, EventHub& Hub) {
        if (!Hub.beginDestroy())
            return false;
        // The pop runs in the destructor, so the object leaves the list even when the call leaves
        // by exception.
        struct Freeing
        {
            explicit Freeing(const QObject* O) { freeingObjects().push_back(O); }
            ~Freeing() { freeingObjects().pop_back(); }
        } freeing(Obj);
        call(handleOf(Obj));
        // Never swallows, so the deferred delete still goes ahead.
        return false;
    };
}

// ---- The table ----

using Binder = QtCall (*)(TktCustomEvent&, const QString&);

// An entry run only by the event filter: it has no signal, and its binder gets the event name for
// its error text.
template <class B>
QtEventDef filtered(const char* Name, const QMetaObject* Class, std::vector<QEvent::Type> Events, Binder Bind,
                    std::function<void(QObject*)> Prepare = nullptr)
{
    const QString name = QString::fromLatin1(Name);
    return QtEventDef{name,
                      Class,
                      std::move(Events),
                      nullptr,
                      ktEventClass<B>(),
                      [Bind, name](TktCustomEvent& b) { return Bind(b, name); },
                      std::move(Prepare)};
}

// An entry run only by a signal: no event types, a notify bridge, and a connection whose lambda
// takes no arguments, so the signal's own arguments are dropped.
template <class Sender, class Signal> QtEventDef signalled(const char* Name, Signal Sig)
{
    const QString name = QString::fromLatin1(Name);
    return QtEventDef{name,
                      &Sender::staticMetaObject,
                      {},
                      [Sig](QObject* Obj, QObject* Context, std::function<void()> Fire) {
                          return QObject::connect(static_cast<Sender*>(Obj), Sig, Context,
                                                  [Fire = std::move(Fire)] { Fire(); });
                      },
                      ktEventClass<TktNotifyEvent>(),
                      [name](TktCustomEvent& b) { return bindNotify(b, name); },
                      nullptr};
}

// The OnPainting form, before the control paints.
QtCall bindPaintBefore(TktCustomEvent& b, const QString& n)
{
    return bindPaint(b, n, false);
}
// The OnPaint form, after the control paints.
QtCall bindPaintAfter(TktCustomEvent& b, const QString& n)
{
    return bindPaint(b, n, true);
}

// Qt sends drag events only to a widget that accepts drops, so each drag entry turns this on at
// bind.
void acceptDrops(QObject* Obj)
{
    if (auto* w = qobject_cast<QWidget*>(Obj))
        w->setAcceptDrops(true);
}

// Per class, the first entry of a name wins, so a specific class comes before QWidget. Entries of one
// Qt event run in table order: OnCloseQuery before OnClose.
const std::vector<QtEventDef>& eventTable()
{
    // Built once, on the first lookup.
    static const std::vector<QtEventDef> table = [] {
        const QMetaObject* widget = &QWidget::staticMetaObject;
        std::vector<QtEventDef> t;
        // Signals of particular controls.
        t.push_back(signalled<QAbstractButton>("OnClick", &QAbstractButton::clicked));
        // OnChange and OnSwitch are separate entries over the same signal, so both can be bound at
        // once.
        t.push_back(signalled<QAbstractButton>("OnChange", &QAbstractButton::toggled));
        t.push_back(signalled<QAbstractButton>("OnSwitch", &QAbstractButton::toggled));
        t.push_back(signalled<QGroupBox>("OnCheckChange", &QGroupBox::toggled));
        // A line edit's OnChange fires when editing ends; OnChangeTracking fires on every text
        // change, OnTyping only on changes made by the user.
        t.push_back(signalled<QLineEdit>("OnChange", &QLineEdit::editingFinished));
        t.push_back(signalled<QLineEdit>("OnChangeTracking", &QLineEdit::textChanged));
        t.push_back(signalled<QLineEdit>("OnTyping", &QLineEdit::textEdited));
        t.push_back(signalled<QPlainTextEdit>("OnChange", &QPlainTextEdit::textChanged));
        t.push_back(signalled<QPlainTextEdit>("OnChangeTracking", &QPlainTextEdit::textChanged));
        t.push_back(signalled<QTextEdit>("OnChange", &QTextEdit::textChanged));
        t.push_back(signalled<QTextEdit>("OnChangeTracking", &QTextEdit::textChanged));
        t.push_back(signalled<QComboBox>("OnChange", &QComboBox::currentIndexChanged));
        t.push_back(signalled<QAbstractSlider>("OnChange", &QAbstractSlider::valueChanged));
        t.push_back(signalled<QAbstractSlider>("OnTracking", &QAbstractSlider::sliderMoved));
        // Events of every control, through the event filter.
        t.push_back(filtered<TktNotifyEvent>("OnClick", widget, {QEvent::MouseButtonRelease}, bindClick));
        t.push_back(
            filtered<TktNotifyEvent>("OnDblClick", widget, {QEvent::MouseButtonDblClick}, bindNotify));
        // A second press arrives as a double click, so OnMouseDown listens to both, and bindMouse
        // marks the second with ssDouble.
        t.push_back(filtered<TktMouseEvent>(
            "OnMouseDown", widget, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}, bindMouse));
        t.push_back(filtered<TktMouseEvent>("OnMouseUp", widget, {QEvent::MouseButtonRelease}, bindMouse));
        // Mouse tracking lets move events arrive with no button held.
        t.push_back(filtered<TktMouseMoveEvent>("OnMouseMove", widget, {QEvent::MouseMove}, bindMouseMove,
                                                [](QObject* o) {
                                                    if (auto* w = qobject_cast<QWidget*>(o))
                                                        w->setMouseTracking(true);
                                                }));
        t.push_back(filtered<TktMouseWheelEvent>("OnMouseWheel", widget, {QEvent::Wheel}, bindWheel));
        t.push_back(filtered<TktNotifyEvent>("OnMouseEnter", widget, {QEvent::Enter}, bindNotify));
        t.push_back(filtered<TktNotifyEvent>("OnMouseLeave", widget, {QEvent::Leave}, bindNotify));
        t.push_back(filtered<TktKeyEvent>("OnKeyDown", widget, {QEvent::KeyPress}, bindKey));
        t.push_back(filtered<TktKeyEvent>("OnKeyUp", widget, {QEvent::KeyRelease}, bindKey));
        // OnCanFocus comes before OnEnter on the same FocusIn, so a refusal stops OnEnter from
        // running.
        t.push_back(filtered<TktCanFocusEvent>("OnCanFocus", widget, {QEvent::FocusIn}, bindCanFocus));
        t.push_back(filtered<TktNotifyEvent>("OnEnter", widget, {QEvent::FocusIn}, bindNotify));
        t.push_back(filtered<TktNotifyEvent>("OnExit", widget, {QEvent::FocusOut}, bindNotify));
        t.push_back(filtered<TktNotifyEvent>("OnResize", widget, {QEvent::Resize}, bindNotify));
        // Both paint entries share the Paint event; OnPainting comes earlier, so it runs first.
        t.push_back(filtered<TktOnPaintEvent>("OnPainting", widget, {QEvent::Paint}, bindPaintBefore));
        t.push_back(filtered<TktOnPaintEvent>("OnPaint", widget, {QEvent::Paint}, bindPaintAfter));
        t.push_back(filtered<TktDragDropEvent>("OnDragEnter", widget, {QEvent::DragEnter}, bindDragDrop,
                                               acceptDrops));
        t.push_back(
            filtered<TktDragOverEvent>("OnDragOver", widget, {QEvent::DragMove}, bindDragOver, acceptDrops));
        t.push_back(
            filtered<TktDragDropEvent>("OnDragDrop", widget, {QEvent::Drop}, bindDragDrop, acceptDrops));
        // Only the three entries above turn drops on; OnDragLeave relies on one of them.
        t.push_back(filtered<TktNotifyEvent>("OnDragLeave", widget, {QEvent::DragLeave}, bindNotify));
        // Forms.
        t.push_back(filtered<TktCloseQueryEvent>("OnCloseQuery", widget, {QEvent::Close}, bindCloseQuery));
        t.push_back(filtered<TktCloseEvent>("OnClose", widget, {QEvent::Close}, bindClose));
        t.push_back(filtered<TktNotifyEvent>("OnShow", widget, {QEvent::Show}, bindNotify));
        t.push_back(filtered<TktNotifyEvent>("OnHide", widget, {QEvent::Hide}, bindNotify));
        t.push_back(filtered<TktNotifyEvent>("OnActivate", widget, {QEvent::WindowActivate}, bindNotify));
        t.push_back(filtered<TktNotifyEvent>("OnDeactivate", widget, {QEvent::WindowDeactivate}, bindNotify));
        // Freeing: a deferred delete, or the destroyed signal of an object deleted outright.
        QtEventDef destroy = filtered<TktNotifyEvent>("OnDestroy", widget, {QEvent::DeferredDelete}, bindDestroy);
        destroy.Signal = [](QObject* Obj, QObject* Context, std::function<void()> Fire) {
            return QObject::connect(Obj, &QObject::destroyed, Context, [Fire = std::move(Fire)] { Fire(); });
        };
        t.push_back(std::move(destroy));
        return t;
    }();
    return table;
}

// Returns the first entry whose name matches without regard to case and whose class the object
// inherits, so onclick finds OnClick; -1 when none matches.
int findDef(QObject* Obj, const QString& EventName)
{
    const std::vector<QtEventDef>& table = eventTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Name.compare(EventName, Qt::CaseInsensitive) == 0 &&
            Obj->metaObject()->inherits(table[i].Class))
            return static_cast<int>(i);
    return -1;
}

} // namespace

// False for a null object or a name without an entry for its class; a null bridge disconnects the
// event, answers true even when nothing was bound, and never creates a hub.
bool ktConnectQtEvent(QObject* Obj, const QString& EventName, TktCustomEvent* Bridge)
{
    if (!Obj)
        return false;
    const int def = findDef(Obj, EventName);
    if (def < 0)
        return false;
    if (!Bridge) {
        if (EventHub* hub = EventHub::of(Obj, false))
            hub->unbind(def);
        return true;
    }
    // A bridge of the wrong class throws here, before a hub is made or an earlier binding is
    // replaced.
    QtCall call = eventTable()[static_cast<std::size_t>(def)].Bind(*Bridge); // raises before anything changes
    EventHub::of(Obj, true)->bind(def, std::move(call));
    return true;
}

// Runs only OnCloseQuery, never OnClose; without a hub, or with no such entry bound, the answer is
// true.
bool ktQueryClose(QObject* Form)
{
    EventHub* hub = Form ? EventHub::of(Form, false) : nullptr;
    if (!hub)
        return true;
    QCloseEvent query;
    // The query starts accepted, so a handler that leaves CanClose true, or no handler, lets the
    // form close.
    query.accept();
    hub->runOnly(findDef(Form, QStringLiteral("OnCloseQuery")), &query);
    return query.isAccepted();
}

// Runs the bound OnDestroy with no event; the hub's once-only flag keeps the later destroyed
// signal from running it again.
void ktRunOnDestroy(QObject* Obj)
{
    EventHub* hub = Obj ? EventHub::of(Obj, false) : nullptr;
    if (hub)
        hub->runOnly(findDef(Obj, QStringLiteral("OnDestroy")), nullptr);
}

// False for null, otherwise whether an OnDestroy handler of this object is running now.
bool ktFreeing(const QObject* Obj)
{
    const std::vector<const QObject*>& objects = freeingObjects();
    return Obj && std::find(objects.begin(), objects.end(), Obj) != objects.end();
}

TktEventClass ktQtEventClass(QObject* Obj, const QString& EventName)
{
    // An empty class for a null object or an event name its class does not have.
    const int def = Obj ? findDef(Obj, EventName) : -1;
    return def < 0 ? TktEventClass() : eventTable()[static_cast<std::size_t>(def)].MakeBridge;
}

// Connects the procedure ProcName of Script to the event; an empty name or 0 disconnects it, and a
// name that is no procedure raises the event error message.
bool ktSetHostEvent(QObject* Obj, const QString& EventName, TktScript* Script, const QString& ProcName)
{
    const TktEventClass make = ktQtEventClass(Obj, EventName);
    if (!make)
        return false;
    if (ProcName.isEmpty() || ProcName == QLatin1String("0"))
        return ktConnectQtEvent(Obj, EventName, nullptr);
    auto* proc = dynamic_cast<TktProcVariable*>(Script ? Script->Find(ProcName) : nullptr);
    if (!proc)
        throw rtl::Exception(ktMessage(SEventError));
    // The bridge is told the object's handle and the procedure it runs.
    std::unique_ptr<TktCustomEvent> bridge = make(handleOf(Obj), proc);
    TktCustomEvent* raw = bridge.get();
    // Owned by the script that holds the procedure, as an assignment in a script would do.
    TktScript* holder = Script;
    // Searches the chain of parent scripts for the one that declares the name locally; if none
    // does, Script keeps the bridge.
    for (TktScript* s = Script; s; s = s->Parent())
        if (s->FindLocal(ProcName) == proc) {
            holder = s;
            break;
        }
    // The holder takes the bridge under an empty name; raw stays valid while the holder keeps it.
    holder->Add(QString(), std::move(bridge));
    return ktConnectQtEvent(Obj, EventName, raw);
}

void ktInitializeGui()
{
    // A function-local static runs its initialiser exactly once.
    static const bool initialized = [] {
        // The core bindings are initialised first, before the GUI modules are registered on top of
        // them.
        ktInitialize();
        rtl::registerClass(TktDragObject::staticClassInfo());
        // Handle 0, or a handle that is no QObject, answers false; other handles are connected
        // through the Qt event table.
        ktHostEventHook() = [](TktInstance Instance, const QString& EventName, TktCustomEvent* Bridge) {
            if (Instance == 0 || !ObjectHandles::isQObject(Instance))
                return false;
            return ktConnectQtEvent(ObjectHandles::qobject(Instance), EventName, Bridge);
        };
        // Rectangles and points reach paint and drag handlers as the core classes' wrappers.
        ktEventWrappers().Rect = [](const QRectF& Rect) -> std::unique_ptr<rtl::HandleTarget> {
            // The paint handler's rectangle becomes a core rectangle object.
            return std::make_unique<TktRectF>(Rect);
        };
        ktEventWrappers().Point = [](const QPointF& Point) -> std::unique_ptr<rtl::HandleTarget> {
            // The drag handlers' point becomes a core point object.
            return std::make_unique<TktPointF>(Point);
        };
        // With a GUI, a script's ShowMessage is a real message box (headless-safe through its hook).
        ktShowMessageHook() = [](const QString& Msg) { pgnInfoMsg(Msg); };
        // The GUI binding modules, each at its rank.
        kt_igraphicsrtti::Register();
        // Each binding module registers itself by name; the order here is the order of their
        // ranks.
        kt_iformsrtti::Register();
        kt_idialogsrtti::Register();
        kt_ichartrtti::Register();
        return true;
    }();
    (void)initialized;
}
