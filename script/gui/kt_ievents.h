#pragma once

// Event bridges: a host event of a control (a Qt widget, or a reflected object's std::function event)
// becomes a call of a script procedure. A script connects one by assigning a procedure's name to an
// event member (Button1.OnClick := 'Button1Click'); a host does the same with ktSetHostEvent.
//
// For Qt objects one table maps each event name to a Qt signal or to event types seen by an event
// filter; one hub object per connected Qt object (its child) holds the current handler of each event
// name and is that object's only filter, so the handlers of one Qt event run in the table's order
// (OnCloseQuery before OnClose). Var parameters go back into the Qt event: Key 0 swallows a key,
// CanClose False ignores a close, Handled True ends a wheel event.
//
// Nothing a script procedure raises ever crosses Qt's event dispatch: the bridge catches it and hands
// it to the event error hook (by default an error message box).

#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"
#include "script/kt_iinterpreterItems.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QPainter;
class TktScript;

// The GUI side's start-up: ktInitialize(), registers TktDragObject, lets the engine's event
// members connect events of Qt objects, and adds the graphics, forms and dialogs binding modules
// at their ranks. A second call does nothing.
void ktInitializeGui();

// ---- Values of host events ----

enum TMouseButton
{
    mbLeft,
    mbRight,
    mbMiddle
};

// Shift state bits; scripts receive the first eight bits as an integer.
enum TShiftStateFlag : uint32_t
{
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
    ssTouch = 128,
    ssPen = 256,
    ssCommand = 512
};
using TShiftState = uint32_t;

// What a form does after its OnClose handler (offered caHide). On a Qt window caNone keeps it open,
// caMinimize minimises it instead, and caFree closes it like caHide: the host owns its forms, so one
// is freed on close only when its host set Qt::WA_DeleteOnClose.
enum TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

// One drag: the source object's handle, the dragged file names and a data value (the dragged text,
// or Null).
struct TDragObject
{
    TktInstance Source = 0;
    QStringList Files;
    rtl::Variant Data;
};

// Virtual key codes of Qt keys and back (letters and digits are their upper-case character codes;
// 0 for keys without one).
uint16_t ktVirtualKeyOf(int QtKey, bool Keypad = false);
int ktQtKeyOf(uint16_t VirtualKey);

// ---- The bridges ----
//
// Each bridge has DoEvent with the host event's parameters (the sender as a handle), GetMethod (the
// std::function stored into a reflected object's event property: the sender as rtl::Persistent*)
// and GetCall (the same for the Qt side, with the sender as a handle). Both are guarded: once the
// bridge is freed they do nothing. A handler receives at most as many values as the bridge supplies
// and at most as many as it has parameters; a var value is written back only when the handler has
// that parameter.

// What the bridges whose host event starts with the sender share: GetMethod and GetCall both end in
// Bridge::DoEvent(Sender, Args...), the sender as a handle.
template <class Bridge, class... Args> class TktSenderEvent : public TktCustomEvent
{
public:
    using Method = std::function<void(rtl::Persistent* Sender, Args...)>;
    using Call = std::function<void(TktInstance Sender, Args...)>;
    using TktCustomEvent::TktCustomEvent;

    std::any GetMethod() override
    {
        return Guard<rtl::Persistent*, Args...>([this](rtl::Persistent* Sender, Args... A) {
            bridge().DoEvent(rtl::ObjectHandles::handleOf(static_cast<rtl::HandleTarget*>(Sender)),
                             std::forward<Args>(A)...);
        });
    }
    Call GetCall()
    {
        return Guard<TktInstance, Args...>(
            [this](TktInstance Sender, Args... A) { bridge().DoEvent(Sender, std::forward<Args>(A)...); });
    }

private:
    Bridge& bridge() { return static_cast<Bridge&>(*this); }
};

class TktNotifyEvent : public TktSenderEvent<TktNotifyEvent>
{
public:
    using TktSenderEvent::TktSenderEvent;
    void DoEvent(TktInstance Sender);
};

class TktMouseEvent : public TktSenderEvent<TktMouseEvent, TMouseButton, TShiftState, float, float>
{
public:
    using TktSenderEvent::TktSenderEvent;
    void DoEvent(TktInstance Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
};

class TktMouseMoveEvent : public TktSenderEvent<TktMouseMoveEvent, TShiftState, float, float>
{
public:
    using TktSenderEvent::TktSenderEvent;
    void DoEvent(TktInstance Sender, TShiftState Shift, float X, float Y);
};

class TktMouseWheelEvent : public TktSenderEvent<TktMouseWheelEvent, TShiftState, int, bool&>
{
public:
    using TktSenderEvent::TktSenderEvent;
    void DoEvent(TktInstance Sender, TShiftState Shift, int WheelDelta, bool& Handled);
};

class TktKeyEvent : public TktSenderEvent<TktKeyEvent, uint16_t&, QChar&, TShiftState>
{
public:
    using TktSenderEvent::TktSenderEvent;
    // KeyChar reaches the handler as a one-character text (#0 for a key without a character); the
    // first character of the text written back is the new KeyChar, an empty text giving #0.
    void DoEvent(TktInstance Sender, uint16_t& Key, QChar& KeyChar, TShiftState Shift);
};

class TktCloseEvent : public TktSenderEvent<TktCloseEvent, TCloseAction&>
{
public:
    using TktSenderEvent::TktSenderEvent;
    // An Action outside the enumeration leaves the host's value unchanged.
    void DoEvent(TktInstance Sender, TCloseAction& Action);
};

class TktCloseQueryEvent : public TktSenderEvent<TktCloseQueryEvent, bool&>
{
public:
    using TktSenderEvent::TktSenderEvent;
    void DoEvent(TktInstance Sender, bool& CanClose);
};

class TktCanFocusEvent : public TktSenderEvent<TktCanFocusEvent, bool&>
{
public:
    using TktSenderEvent::TktSenderEvent;
    void DoEvent(TktInstance Sender, bool& ACanFocus);
};

class TktOnPaintEvent : public TktCustomEvent
{
public:
    using Method = std::function<void(rtl::Persistent* Sender, rtl::Persistent* Canvas, const QRectF& ARect)>;
    using Call = std::function<void(TktInstance Sender, TktInstance Canvas, const QRectF& ARect)>;
    using TktCustomEvent::TktCustomEvent;
    std::any GetMethod() override;
    Call GetCall();
    // ARect reaches the handler as a new rectangle object, freed after the call.
    void DoEvent(TktInstance Sender, TktInstance Canvas, const QRectF& ARect);
};

class TktDragDropEvent : public TktSenderEvent<TktDragDropEvent, const TDragObject&, const QPointF&>
{
public:
    using TktSenderEvent::TktSenderEvent;
    // Data and Point reach the handler as new objects (TktDragObject, a point), freed after the call.
    void DoEvent(TktInstance Sender, const TDragObject& Data, const QPointF& Point);
};

class TktDragOverEvent : public TktSenderEvent<TktDragOverEvent, const TDragObject&, const QPointF&, bool&>
{
public:
    using TktSenderEvent::TktSenderEvent;
    // The handler receives Sender, Data (a new TktDragObject), Point (a new point object) and Accept,
    // in that order; Accept comes back from the fourth parameter.
    void DoEvent(TktInstance Sender, const TDragObject& Data, const QPointF& Point, bool& Accept);
};

// The bridge class of an event member: AddEvent("OnClick", ktEventClass<TktNotifyEvent>()).
template <class T> TktEventClass ktEventClass()
{
    return [](TktInstance AObject, TktProcVariable* AHandler) -> std::unique_ptr<TktCustomEvent> {
        return std::make_unique<T>(AObject, AHandler);
    };
}

// ---- The drag object scripts see ----

// Wraps one drag for the time of a drag event. Published: Source (the source object's handle),
// Data, Files.
class TktDragObject : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktDragObject)
public:
    explicit TktDragObject(const TDragObject& aDragObj);

    TktInstance Source() const { return FDragObject.Source; }
    rtl::Variant Data() const { return FDragObject.Data; }
    rtl::StringList& Files() { return *FFiles; }

    // The record with the (possibly changed) file list copied back into it.
    TDragObject GetRect();
    // The same, as the kept record.
    TDragObject* GetRectP();
    rtl::StringList* GetStringList() { return FFiles.get(); }

private:
    TDragObject FDragObject;
    std::unique_ptr<rtl::StringList> FFiles;
};

// ---- Hooks ----

// Script objects a bridge makes for one call: rectangles and points (the core class bindings' wrapper
// objects) and a canvas over a painter (the graphics bindings). Those bindings install their makers at
// start-up; an empty maker gives the handler nil in the object's place.
struct TktEventWrappers
{
    std::function<std::unique_ptr<rtl::HandleTarget>(const QRectF& Rect)> Rect;
    std::function<std::unique_ptr<rtl::HandleTarget>(const QPointF& Point)> Point;
    std::function<std::unique_ptr<rtl::HandleTarget>(QPainter& Painter)> Canvas;
};
TktEventWrappers& ktEventWrappers();

// Runs a bridge's procedure: Params (a variant array 0..n-1, or Null for none) go into its
// parameters in order and come back with their final values. Exceptions pass through. The default
// runs the procedure through its script's CallFunction1.
using TktEventCaller = std::function<void(TktProcVariable* Proc, rtl::Variant& Params)>;
// Installs a caller (an empty one restores the default) and returns the previous one.
TktEventCaller ktSetEventCaller(TktEventCaller Caller);

// A failure inside an event bridge: the procedure, and the exception's class name and message.
struct TktEventError
{
    QString ProcName;
    QString ClassName;
    QString Message;
};
// Receives what a bridge caught. The default (an empty hook) shows the message in an error box.
using TktEventErrorHook = std::function<void(const TktEventError& Error)>;
// Installs a hook and returns the previous one.
TktEventErrorHook ktSetEventErrorHook(TktEventErrorHook Hook);

// ---- Qt objects ----

// Connects the event EventName (without regard to case) of Obj to Bridge; a nullptr Bridge
// disconnects it. False when Obj's class has no event of that name (nothing changes). Raises
// EConvertError when the bridge is not of the event's class.
bool ktConnectQtEvent(QObject* Obj, const QString& EventName, TktCustomEvent* Bridge);
// Asks a form's OnCloseQuery handler, without closing it: whether it may close (true when none
// is connected).
bool ktQueryClose(QObject* Form);
// Runs Obj's OnDestroy handler now, if one is connected and has not run yet: the forms binding
// calls it before it frees a control, so the handler sees the control whole.
void ktRunOnDestroy(QObject* Obj);
// Whether Obj's OnDestroy handler is running (the object is on its way out).
bool ktFreeing(const QObject* Obj);
// The bridge class of a Qt object's event (empty when it has none).
TktEventClass ktQtEventClass(QObject* Obj, const QString& EventName);
// The host's way to set an event by name: connects Obj's event to the procedure ProcName of Script
// (looked up up the parent chain) through a new bridge owned by the script holding the procedure;
// "0" or an empty name disconnects. Raises "Event handler must be a procedure" when the name is no
// procedure; false when Obj has no such event.
bool ktSetHostEvent(QObject* Obj, const QString& EventName, TktScript* Script, const QString& ProcName);
