#pragma once

// The registries through which the units that extend the report library plug in: report object
// classes and palette categories, component editors, property editors and export filters. The
// designer reads them to build its palette, context menus and inspector; the report reads the
// export filters.
//
// A class reference is the class's record in the reflection layer (rtl::ClassInfo); "is or derives
// from" goes through it. An editor class pairs that record with a factory taking its constructor's
// arguments. A property type is the reflection layer's type name, compared without regard to case.

#include "model/pgnClass.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TpgnCustomDesigner;
class TpgnCustomExportFilter;

// The pages on which a report object may be placed.
enum TpgnObjectCategory
{
    ctData,
    ctReport,
    ctDialog,
    ctDMP
};
using TpgnObjectCategories = rtl::EnumSet<TpgnObjectCategory>;

// One palette entry: an object class, or a category (ClassRef nullptr).
struct TpgnObjectItem
{
    const rtl::ClassInfo* ClassRef = nullptr;
    QImage ButtonBmp; // null: none
    int ButtonImageIndex = -1;
    QString ButtonHint;
    QString CategoryName;
    // Tells apart several registrations of one class (the variants of one shape).
    quint16 Flags = 0;
    TpgnObjectCategories Category;
};

class TpgnObjectCollection
{
public:
    // Nothing happens when the class (not nullptr) is registered with the same Flags. A class is
    // also registered by name, so that templates holding it can be read. Without a Category, a
    // class gets ctData (data sets, database components), ctDialog (dialog controls and
    // components) or ctReport (every other class).
    void RegisterObject1(const rtl::ClassInfo* ClassRef, const QImage& ButtonBmp, const QString& ButtonHint = QString(),
                         const QString& CategoryName = QString(), int Flags = 0, int ImageIndex = -1,
                         TpgnObjectCategories Category = {});
    void RegisterObject(const rtl::ClassInfo* ClassRef, const QImage& ButtonBmp,
                        const QString& CategoryName = QString());
    // A palette group.
    void RegisterCategory(const QString& CategoryName, const QImage& ButtonBmp, const QString& ButtonHint,
                          int ImageIndex = -1);
    // Removes every item of the class.
    void Unregister(const rtl::ClassInfo* ClassRef);

    int Count() const { return static_cast<int>(FItems.size()); }
    const TpgnObjectItem& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<TpgnObjectItem> FItems;
};

// ---- component editors ----

// The base of the designer's component editors: made for one component, with the designer and
// the context menu the editor fills. The designer gives the subclasses their behaviour.
class TpgnComponentEditor : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnComponentEditor)
public:
    TpgnComponentEditor(TpgnComponent* Component, TpgnCustomDesigner* Designer, QMenu* Menu);

    TpgnComponent* Component() const { return FComponent; }
    TpgnCustomDesigner* Designer() const { return FDesigner; }
    QMenu* Menu() const { return FMenu; }

    // Whether the editor opens a dialog; Edit opens it and answers whether the component changed.
    // The base has none.
    virtual bool HasEditor() const { return false; }
    virtual bool Edit() { return false; }

private:
    TpgnComponent* FComponent;
    TpgnCustomDesigner* FDesigner;
    QMenu* FMenu;
};

// A component editor class: its record and its constructor.
struct TpgnComponentEditorClass
{
    using Factory =
        std::function<std::unique_ptr<TpgnComponentEditor>(TpgnComponent*, TpgnCustomDesigner*, QMenu*)>;
    const rtl::ClassInfo* ClassRef = nullptr;
    Factory Create;
};

// The editor class of T (one object per T, for registering and unregistering).
template <class T> const TpgnComponentEditorClass& pgnComponentEditorClass()
{
    static const TpgnComponentEditorClass cls{
        &T::staticClassInfo(), [](TpgnComponent* c, TpgnCustomDesigner* d, QMenu* m) -> std::unique_ptr<TpgnComponentEditor> {
            return std::make_unique<T>(c, d, m);
        }};
    return cls;
}

struct TpgnComponentEditorItem
{
    const rtl::ClassInfo* ComponentClass = nullptr;
    const TpgnComponentEditorClass* ComponentEditor = nullptr;
};

class TpgnComponentEditorCollection
{
public:
    // Appended without a duplicate check.
    void Register(const rtl::ClassInfo* ComponentClass, const TpgnComponentEditorClass& ComponentEditor);
    // Removes every item of that editor class.
    void UnRegister(const TpgnComponentEditorClass& ComponentEditor);
    // A new editor (the caller's) from the item registered for exactly the component's class, else
    // from the last one registered for one of its ancestors; nullptr when none.
    std::unique_ptr<TpgnComponentEditor> GetComponentEditor(TpgnComponent* Component, TpgnCustomDesigner* Designer,
                                                            QMenu* Menu) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TpgnComponentEditorItem& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<TpgnComponentEditorItem> FItems;
};

// ---- property editors ----

// The base of the designer's property editors. The designer gives the subclasses their behaviour.
class TpgnPropertyEditor : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnPropertyEditor)
public:
    explicit TpgnPropertyEditor(TpgnCustomDesigner* Designer) : FDesigner(Designer) {}
    TpgnCustomDesigner* Designer() const { return FDesigner; }

private:
    TpgnCustomDesigner* FDesigner;
};

#define PGN_DECLARE_PROPERTY_EDITOR(Class)                                                                  \
    class Class : public TpgnPropertyEditor                                                                 \
    {                                                                                                       \
        RTL_DECLARE_CLASS(Class)                                                                            \
    public:                                                                                                 \
        using TpgnPropertyEditor::TpgnPropertyEditor;                                                       \
    };

// The editors the registry unit registers at start-up.
PGN_DECLARE_PROPERTY_EDITOR(TpgnNameProperty)
PGN_DECLARE_PROPERTY_EDITOR(TpgnColorProperty)
PGN_DECLARE_PROPERTY_EDITOR(TpgnFontNameProperty)
PGN_DECLARE_PROPERTY_EDITOR(TpgnModalResultProperty) // offers pgnModalResultNames()
PGN_DECLARE_PROPERTY_EDITOR(TpgnCursorProperty)
PGN_DECLARE_PROPERTY_EDITOR(TpgnDateTimeProperty)
PGN_DECLARE_PROPERTY_EDITOR(TpgnDateProperty)
PGN_DECLARE_PROPERTY_EDITOR(TpgnTimeProperty)

#undef PGN_DECLARE_PROPERTY_EDITOR

// "mrNone" to "mrYesToAll", in the order of the modal results.
const QStringList& pgnModalResultNames();

// A property editor class: its record and its constructor.
struct TpgnPropertyEditorClass
{
    using Factory = std::function<std::unique_ptr<TpgnPropertyEditor>(TpgnCustomDesigner*)>;
    const rtl::ClassInfo* ClassRef = nullptr;
    Factory Create;
};

template <class T> const TpgnPropertyEditorClass& pgnPropertyEditorClass()
{
    static const TpgnPropertyEditorClass cls{
        &T::staticClassInfo(),
        [](TpgnCustomDesigner* d) -> std::unique_ptr<TpgnPropertyEditor> { return std::make_unique<T>(d); }};
    return cls;
}

struct TpgnPropertyEditorItem
{
    QString PropertyType; // empty: none
    const rtl::ClassInfo* ComponentClass = nullptr;
    QString PropertyName; // empty: none
    const TpgnPropertyEditorClass* EditorClass = nullptr;
};

class TpgnPropertyEditorCollection
{
public:
    // Appended without a duplicate check.
    void Register(const QString& PropertyType, const rtl::ClassInfo* ComponentClass, const QString& PropertyName,
                  const TpgnPropertyEditorClass& EditorClass);
    // The editor of every script-event property.
    void RegisterEventEditor(const TpgnPropertyEditorClass& EditorClass);
    // Removes every item of that editor class.
    void UnRegister(const TpgnPropertyEditorClass& EditorClass);
    // The index of the editor item of a property, -1 when none. A type "Tpgn...Event" is a script
    // event and gets the event editor. Otherwise, from the last item to the first: an item for the
    // type and the name, or for a class the component is or derives from and the name, ends the
    // search; failing those, the earliest item for the type alone.
    int GetPropertyEditor(const QString& PropertyType, const rtl::Persistent* Component,
                          const QString& PropertyName) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TpgnPropertyEditorItem& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    int EventEditorItem() const { return FEventEditorItem; }

private:
    std::vector<TpgnPropertyEditorItem> FItems;
    int FEventEditorItem = -1;
};

// ---- export filters ----

struct TpgnExportFilterItem
{
    TpgnCustomExportFilter* Filter = nullptr; // not owned
};

class TpgnExportFilterCollection
{
public:
    // Adds nothing for nullptr or a filter already registered.
    void Register(TpgnCustomExportFilter* Filter);
    void Unregister(TpgnCustomExportFilter* Filter);

    int Count() const { return static_cast<int>(FItems.size()); }
    const TpgnExportFilterItem& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<TpgnExportFilterItem> FItems;
};

// ---- dialog table ----

// The designer's dialogs, reached from code below the dialogs library: one slot per dialog class,
// filled by that library's start-up. A slot runs its dialog and answers whether OK was chosen; an
// empty slot answers as a cancelled dialog.
struct TpgnDialogTable
{
    // The expression editor, owned by Owner, editing Expr.
    std::function<bool(QWidget* Owner, QString& Expr)> TpgnExprEditorForm;
};
TpgnDialogTable& pgnDialogTable();

// The four registries, each created on first use and freed at program end.
TpgnObjectCollection& pgnObjects();
TpgnComponentEditorCollection& pgnComponentEditors();
TpgnPropertyEditorCollection& pgnPropertyEditors();
TpgnExportFilterCollection& pgnExportFilters();

// Start-up of the unit: registers the eight property editors (component name, colour, font name,
// modal result, cursor, date-time, date, time). Further calls do nothing.
void pgnDsgnIntfInitialize();
