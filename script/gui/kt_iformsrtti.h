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

#include <memory>

class QObject;
class QWidget;
struct TktLooseItem;

// The script class name of a Qt object: its nearest mapped Qt class's ("" when none maps).
QString ktFormsClassName(const QObject* Obj);

// "TListBoxItem": one item of a list box or combo box, by its position, or an item a script took
// out of its list (RemoveObject), which keeps its text, icon and data until a list takes it in
// again (AddObject, InsertObject). Using an item after it or its control is gone raises
// EInvalidHandle.
class TktListBoxItem : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktListBoxItem)
public:
    TktListBoxItem(QWidget* Control, int Index);
    // An empty item out of any list (TListBoxItem.Create).
    TktListBoxItem();
    ~TktListBoxItem() override;

    QString Text() const;
    void SetText(const QString& Value);
    // -1 while out of any list.
    int Index() const;
    // Moves the item to Value; nothing while out of any list.
    void SetIndex(int Value);
    // A value of the script's (an object is its handle), kept with the item.
    rtl::Variant Data() const;
    void SetData(const rtl::Variant& Value);

    // The control the item is in; nullptr while it is out of any list.
    QWidget* Control() const;
    // Puts the item into List at Index, or at its end, taking it out of the list it was in (List
    // itself too): EListError, before anything moves, outside 0..the count of List's other items.
    void InsertInto(QWidget& List, int Index);
    void AddTo(QWidget& List);
    // Takes the item out of its list.
    void TakeOut();

private:
    QPointer<QWidget> FControl;
    int FIndex;
    // The item while out of any list; nullptr while in one.
    std::unique_ptr<TktLooseItem> FLoose;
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
