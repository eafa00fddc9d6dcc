#pragma once

// The scripts' forms and controls: Qt widgets under the names scripts know (a QPushButton is a
// TButton, a QDialog a TForm; the table is kFormClasses in the source and docs/ARCHITECTURE.md),
// the constants of modal results, cursors, border styles and virtual keys, and the global object
// "Application".
//
// A control's published properties are its Qt properties, found without regard to case
// (Edit1.Text, Button1.Enabled), with Left, Top, Width, Height, Caption, Hint and Name beside
// them. Members that have no Qt counterpart (style look-up, effects, streaming) do nothing and
// give 0. Children, copies, the focus chain, typed-character filters and animations are in
// script/gui/kt_iformsrttiControls.h. Events connect through the event bridges
// (script/gui/kt_ievents.h); ShowModal goes through platform::showModal, so tests and headless
// runs answer it.

#include "rtl/Reflection.h"
#include "script/kt_iinterpreterModules.h"

#include <QPointer>

class QObject;
class QWidget;

// The script class name of a Qt object: its nearest mapped Qt class's ("" when none maps).
QString ktFormsClassName(const QObject* Obj);

// "TListBoxItem": one item of a list box or combo box, by its position. Reading it after the
// item or its control is gone raises EInvalidHandle.
class TktListBoxItem : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktListBoxItem)
public:
    TktListBoxItem(QWidget* Control, int Index) : FControl(Control), FIndex(Index) {}

    QString Text() const;
    void SetText(const QString& Value);
    int Index() const;
    // Moves the item to Value.
    void SetIndex(int Value);
    // A value of the script's (an object is its handle), kept with the item.
    rtl::Variant Data() const;
    void SetData(const rtl::Variant& Value);

private:
    // The control, raising when the control or the item is gone.
    QWidget& Control() const;

    QPointer<QWidget> FControl;
    int FIndex;
};

namespace kt_iformsrtti {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
    void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                 const rtl::Variant& Value) override;
};

inline constexpr const char* kModuleName = "kt_iformsrtti";

// Adds the module at its rank and names Qt objects for the script engine (ktQtClassNameHook).
void Register();
void Unregister();

} // namespace kt_iformsrtti
