#pragma once

// What the forms binding does with controls as objects among objects: their children and their
// order, copies, the focus chain, typed-character filters and property animations. Part of unit
// kt_iformsrtti; other code includes script/gui/kt_iformsrtti.h.

#include "rtl/Variant.h"
#include "script/kt_iinterpreterItems.h"

#include <QList>
#include <QMetaProperty>
#include <QString>

#include <vector>

class QLineEdit;
class QObject;
class QWidget;
class TktScript;

namespace kt_iformsrtti {

// The Qt property of Obj named Name, without regard to case; an invalid one when none.
QMetaProperty qtProperty(const QObject& Obj, const QString& Name);

QString listIndexError(int Index);

// ---- Children and their order ----

// The controls inside Parent: its child widgets that are no windows, in Qt's stacking order (the
// first lies lowest). Their order is what Index, InsertObject and Exchange read and change.
QList<QWidget*> childControls(const QWidget& Parent);
// The children a script treats as a control's own (Clone copies them, AddObjectsToList lists
// them): those of forms, panels, group boxes, expanders and plain widgets. Other controls keep Qt's own
// parts (a scroll area's viewport, a combo box's editor) as children, which are none of the
// script's.
QList<QWidget*> ownedControls(const QWidget& W);

// W's place among the controls of its parent; -1 for a window or a control without a parent.
int controlIndex(const QWidget& W);
// Moves W to Index among the controls of its parent (nothing for a window); EListError outside
// 0..count-1.
void setControlIndex(QWidget& W, int Index);
// Makes Child a control of Parent, on top, shown unless it was hidden inside its former parent.
// Raises when Child is Parent or holds it.
void addControl(QWidget& Parent, QWidget& Child);
// The same at Index among Parent's other controls; EListError outside 0..their count.
void insertControl(QWidget& Parent, QWidget& Child, int Index);
// Swaps two controls of Parent in the stacking order; nothing when either is not one of them.
void exchangeControls(const QWidget& Parent, QWidget& A, QWidget& B);
// Adds W's handle, then those of its own controls and theirs, depth first, to List.
void addControlsToList(QWidget& W, std::vector<TktInstance>& List);

// A new widget of exactly the Qt class Class, as Create makes it for the script class Class
// stands for (hidden, without parent); nullptr when no script class makes one.
QWidget* newControlOf(const QMetaObject& Class);
// A new control of W's nearest script class (without parent, hidden) with W's stored Qt
// properties, list items and, for a form, panel or group box, copies of its controls (named as
// theirs). The copy itself has no name; events are not copied.
QWidget* cloneControl(const QWidget& W);

// ---- Focus chain ----

// W's place in the focus chain among the controls of its parent that take the focus; -1 for a
// window or a control that takes none (Qt leaves those out of Tab's order).
int tabOrder(QWidget& W);
// Puts W at Value in that order (clamped to the first and the last place), keeping the order of
// the others; nothing for a control that takes no focus.
void setTabOrder(QWidget& W, int Value);

// ---- Typed characters ----

// The characters a line edit takes from the keyboard ("" when any).
QString filterChars(const QLineEdit& Edit);
// Keeps what is typed or pasted into Edit to the characters of Chars, through a validator; ""
// removes the filter. A text the program sets is not filtered.
void setFilterChars(QLineEdit& Edit, const QString& Chars);

// ---- Property animations ----

// The arguments of the Animate members: the script's property name (Left, Top, Width, Height or
// a numeric Qt property; for colours a QColor property), the new value, the duration and delay in
// seconds, and the kind and interpolation of the curve (TAnimationType, TInterpolationType).
struct AnimationRequest
{
    QString Property;
    rtl::Variant Value;
    bool Color = false;
    double Duration = 0;
    double Delay = 0;
    int Type = 0;
    int Interpolation = 0;
};
// Starts the animation of Target's property, ending any other of the same property first; a
// property Target lacks raises EPropertyError before anything changes. With Wait it returns when
// the animation has ended (the property at its new value), or when Script or one of its parents
// is terminated (the property where the animation got to).
void animate(QObject& Target, const AnimationRequest& Request, bool Wait, TktScript* Script);
// Stops the animations of Target's property Name where they are.
void stopAnimation(QObject& Target, const QString& Name);

} // namespace kt_iformsrtti
