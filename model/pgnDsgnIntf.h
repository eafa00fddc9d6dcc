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

#include "platform/Colors.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TCanvas;
class TpgnCustomDesigner;
class TpgnCustomExportFilter;
class TktScript;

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

// The base of the designer's component editors, made for one component and used for one job:
// filling its context menu, running one menu command, or opening its editing dialog. The designer
// hands each command the action's tag (its data) and the check state the user asked for.
class TpgnComponentEditor : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnComponentEditor)
public:
    using TClickHandler = std::function<void(QAction*)>;

    // Menu may be nullptr when the editor is made only for Edit or Execute.
    TpgnComponentEditor(TpgnComponent* Component, TpgnCustomDesigner* Designer, QMenu* Menu);

    // Whether the editor opens a dialog (the base has none); Edit opens it and answers whether the
    // component changed.
    virtual bool HasEditor() const { return false; }
    virtual bool Edit() { return false; }
    // Appends a separator and keeps the click handler; subclasses then add their items.
    virtual void GetMenuItems(const TClickHandler& OnClickEvent);
    // Runs the command of Tag; Checked is the new state of a check item. True when something changed.
    virtual bool Execute(int Tag, bool Checked);

    // A new action of FMenu: the tag in its data, checkable when Checkable, "-" a separator.
    QAction* AddItem(const QString& Caption, int Tag, bool Checked, bool Checkable = true);

    // The component, nullptr once it has been freed.
    TpgnComponent* Component() const;
    TpgnCustomDesigner* Designer() const { return FDesigner; }
    QMenu* Menu() const { return FMenu; }

private:
    int32_t FComponent; // checked handle
    TpgnCustomDesigner* FDesigner;
    QMenu* FMenu;
    TClickHandler FOnClick;
};

// The tag of a menu action made by AddItem (-1 for a separator or an action without one).
int pgnActionTag(const QAction* Action);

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

enum TpgnPropertyAttribute
{
    paValueList,
    paSortList,
    paDialog,
    paMultiSelect,
    paSubProperties,
    paReadOnly,
    paOwnerDraw
};
using TpgnPropertyAttributes = rtl::EnumSet<TpgnPropertyAttribute>;

// One inspector row: reads the property of the first edited object, writes all of them. Objects
// are held by checked handles: one freed meanwhile (an undo reloading the report) is skipped.
// Text that cannot be converted raises; the caller shows the message.
class TpgnPropertyEditor : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnPropertyEditor)
public:
    explicit TpgnPropertyEditor(TpgnCustomDesigner* Designer) : FDesigner(Designer) {}

    // Steps to the next entry of the value list (wrapping; a value not in it takes the first).
    virtual bool Edit();
    virtual TpgnPropertyAttributes GetAttributes() const { return {paMultiSelect}; }
    virtual QString GetName() const;
    // The extra width of the drop-down list for owner-drawn entries.
    virtual int GetExtraLBSize() const { return FItemHeight + 2; }
    virtual QString GetValue() const { return QStringLiteral("(Unknown)"); }
    // Clears the value list; subclasses call it first and then add their entries.
    virtual void GetValues();
    virtual void SetValue(const QString& Value) { (void)Value; }
    // Draws one entry of the drop-down list and the value cell.
    virtual void OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect);
    virtual void OnDrawItem(TCanvas& Canvas, const QRectF& ARect);

    TpgnCustomDesigner* Designer() const { return FDesigner; }
    // Appends an edited object with its property record.
    void AddObject(rtl::Persistent* Obj, const rtl::PropInfo* Prop);
    int ObjectCount() const { return static_cast<int>(FCompList.size()); }
    // The object at Index, nullptr when it has been freed.
    rtl::Persistent* Objects(int Index) const;
    const rtl::PropInfo* PropInfos(int Index) const { return FPropList.at(static_cast<size_t>(Index)); }
    // The first live object and its record (nullptr when none is left).
    rtl::Persistent* GetComponent() const;
    TpgnComponent* GetpgComponent() const;
    const rtl::PropInfo* GetPropInfo() const;
    int64_t GetOrdValue() const;
    double GetFloatValue() const;
    QString GetStrValue() const;
    rtl::Persistent* GetObjValue() const;
    // Writes to every live object whose property has a setter.
    void SetOrdValue(int64_t Value);
    void SetFloatValue(double Value);
    void SetStrValue(const QString& Value);
    void SetObjValue(rtl::Persistent* Value);
    // Adds an entry to the value list (in order when the list is sorted).
    void GetStrProc(const QString& S);
    const QStringList& Values() const { return FValues; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value) { FItemHeight = Value; }

protected:
    // Draws Text in the canvas's fill colour, one line, from the top-left corner of ARect.
    static void DrawPlainText(TCanvas& Canvas, const QRectF& ARect, const QString& Text);

private:
    TpgnCustomDesigner* FDesigner;
    std::vector<int32_t> FCompList;
    std::vector<const rtl::PropInfo*> FPropList;
    int FItemHeight = 0;
    QStringList FValues;
    bool FValuesSorted = false;
    int firstLive() const;
};

// The "Invalid property value" error.
[[noreturn]] void pgnRaiseInvalidProperty();

// Writes a text typed into a row: the value list's own spelling of an entry typed in another case
// wins ("haright" is written as "haRight"). Raises as SetValue does.
void pgnSetTypedValue(TpgnPropertyEditor& Editor, const QString& Text);

#define PGN_DECLARE_PROPERTY_EDITOR(Class, Base, Body)                                                      \
    class Class : public Base                                                                               \
    {                                                                                                       \
        RTL_DECLARE_CLASS(Class)                                                                            \
    public:                                                                                                 \
        using Base::Base;                                                                                   \
        Body                                                                                                \
    };

#define PGN_VALUE_OVERRIDES                                                                                 \
    QString GetValue() const override;                                                                      \
    void SetValue(const QString& Value) override;
#define PGN_LIST_OVERRIDES                                                                                  \
    TpgnPropertyAttributes GetAttributes() const override;                                                  \
    QString GetValue() const override;                                                                      \
    void GetValues() override;                                                                              \
    void SetValue(const QString& Value) override;

// The defaults by property kind.
PGN_DECLARE_PROPERTY_EDITOR(TpgnIntegerProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnCharProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnFloatProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnStringProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnEnumProperty, TpgnPropertyEditor, PGN_LIST_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnSetProperty, TpgnPropertyEditor,
                            TpgnPropertyAttributes GetAttributes() const override; QString GetValue() const override;)
PGN_DECLARE_PROPERTY_EDITOR(TpgnClassProperty, TpgnPropertyEditor,
                            TpgnPropertyAttributes GetAttributes() const override; QString GetValue() const override;)
PGN_DECLARE_PROPERTY_EDITOR(TpgnComponentProperty, TpgnPropertyEditor, PGN_LIST_OVERRIDES)

// One element of a set: its row reads True or False.
class TpgnSetElementProperty : public TpgnPropertyEditor
{
    RTL_DECLARE_CLASS(TpgnSetElementProperty)
public:
    TpgnSetElementProperty(TpgnCustomDesigner* Designer, int Element) : TpgnPropertyEditor(Designer), FElement(Element) {}
    explicit TpgnSetElementProperty(TpgnCustomDesigner* Designer) : TpgnSetElementProperty(Designer, 0) {}
    QString GetName() const override;
    PGN_LIST_OVERRIDES
    int Element() const { return FElement; }

private:
    int FElement;
};

// The editors the registry unit registers at start-up.
PGN_DECLARE_PROPERTY_EDITOR(TpgnNameProperty, TpgnStringProperty,
                            TpgnPropertyAttributes GetAttributes() const override { return {}; })
PGN_DECLARE_PROPERTY_EDITOR(TpgnColorProperty, TpgnIntegerProperty, PGN_LIST_OVERRIDES
                            void OnDrawLBItem(const QString& Item, TCanvas& Canvas, const QRectF& ARect) override;
                            void OnDrawItem(TCanvas& Canvas, const QRectF& ARect) override;)
PGN_DECLARE_PROPERTY_EDITOR(TpgnFontNameProperty, TpgnStringProperty,
                            TpgnPropertyAttributes GetAttributes() const override; void GetValues() override;
                            private: QStringList FFonts;)
// Offers pgnModalResultNames().
PGN_DECLARE_PROPERTY_EDITOR(TpgnModalResultProperty, TpgnIntegerProperty, PGN_LIST_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnCursorProperty, TpgnIntegerProperty, PGN_LIST_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnDateTimeProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnDateProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)
PGN_DECLARE_PROPERTY_EDITOR(TpgnTimeProperty, TpgnPropertyEditor, PGN_VALUE_OVERRIDES)

// "mrNone" to "mrYesToAll", in the order of the modal results.
const QStringList& pgnModalResultNames();

// The cursor names with their values, in the order of the values (crDefault first).
struct TpgnCursorName
{
    const char* Name;
    int Value;
};
std::span<const TpgnCursorName> pgnCursorNames();

// The colour's text: the first table name of exactly that value, else "#" and eight hex digits.
QString pgnColorToString(TAlphaColor Color);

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
    // A hidden property: an item without property type and without editor class.
    void RegisterHidden(const rtl::ClassInfo* ComponentClass, const QString& PropertyName);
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

// ---- property lists ----

class TpgnPropertyList;

// One row of a property list: its editor and, for sets and sub-objects, its sub-rows.
struct TpgnPropertyItem
{
    std::unique_ptr<TpgnPropertyEditor> Editor;
    bool Expanded = false;
    std::unique_ptr<TpgnPropertyList> SubProperty;
};

// The rows of one object's published properties, sorted by name, each with the editor the
// registry chooses (or the default of the property's kind).
class TpgnPropertyList
{
public:
    explicit TpgnPropertyList(TpgnCustomDesigner* Designer);
    ~TpgnPropertyList();

    TpgnPropertyItem* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TpgnPropertyItem* GetPropertyItem(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    std::unique_ptr<TpgnPropertyItem> Extract(int Index);
    void Append(std::unique_ptr<TpgnPropertyItem> Item);

    // The object shown (nullptr once freed); setting it rebuilds the rows.
    rtl::Persistent* Component() const;
    void SetComponent(rtl::Persistent* Value);
    TpgnCustomDesigner* Designer() const { return FDesigner; }
    TpgnPropertyList* Parent() const { return FParent; }
    void SetParent(TpgnPropertyList* Value) { FParent = Value; }

    void FillProperties(rtl::Persistent* AObject);
    // Keeps the rows whose editor allows several objects and which List has with the same name
    // and kind.
    void FillCommonProperties(const TpgnPropertyList& List);
    // Hands the objects of List's rows to the editors of this list's rows of the same name.
    void AddProperties(const TpgnPropertyList& List);

private:
    TpgnCustomDesigner* FDesigner;
    int32_t FComponent = 0;
    TpgnPropertyList* FParent = nullptr;
    std::vector<std::unique_ptr<TpgnPropertyItem>> FItems;
};

// The rows the selected objects share (nullptr for none); the caller owns it.
std::unique_ptr<TpgnPropertyList> pgnCreatePropertyList(const std::vector<rtl::Persistent*>& Components,
                                                        TpgnCustomDesigner* Designer);
// What the rows of pgnCreatePropertyList hang on besides the registries: the objects and, depth
// first, the objects their sub-object properties hold. Equal keys give equal rows, so a list
// built for one key stays right while the key does (values are read when shown).
std::vector<int32_t> pgnPropertyListKey(const std::vector<rtl::Persistent*>& Components);
// Hides the ";"-separated properties of a class and its descendants.
void pgnHideProperties(const rtl::ClassInfo* ClassRef, const QString& Props);
// Text to number for the float editors: "," and "." both read as the decimal separator, blanks
// around trimmed; raises the conversion error on bad text.
double pgStrToFloat(const QString& S);
// A typed number for a float row: as pgStrToFloat, but NAN, INF and numbers out of range are
// "Invalid property value" (files may still hold them; typing one is refused).
double pgnTypedFloat(const QString& S);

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

// The designer's dialogs, reached from code below the dialogs library, filled by that library's
// start-up. A slot runs its dialog and answers whether OK was chosen; an empty slot answers as a
// cancelled dialog, changing nothing.
using TpgnDialogSlot = std::function<bool(rtl::Persistent* Value)>;

// What the find dialog is given and gives back.
struct TpgnSearchOptions
{
    bool Replace = false;              // in: the replace pane is shown
    bool FromBeginningEnabled = true;  // in: the "from the beginning" box can be ticked
    QString Text;                      // in/out: the text to find
    QString ReplaceText;               // in/out: its replacement
    bool CaseSensitive = false;        // in/out
    bool FromBeginning = false;        // in/out
};

// The designer's watch window as the designer sees it. Its widget belongs to the designer window.
class IpgnWatchWindow
{
public:
    virtual ~IpgnWatchWindow() = default;
    virtual QWidget* Widget() = 0;
    // The script the watches are evaluated in; nullptr: every watch reads "not accessible".
    virtual void SetScript(TktScript* Script) = 0;
    // Watches are evaluated only while a script runs under the designer.
    virtual void SetScriptRunning(bool Value) = 0;
    // Recomputes every line.
    virtual void UpdateWatches() = 0;
    // The expressions in display order, for the settings file.
    virtual QStringList WatchList() const = 0;
    // Restored expressions come back disabled; the lines are recomputed.
    virtual void SetWatchList(const QStringList& Value) = 0;
};

struct TpgnDialogTable
{
    // The expression editor, owned by Owner, editing Expr.
    std::function<bool(QWidget* Owner, QString& Expr)> TpgnExprEditorForm;
    // The find dialog, owned by Owner.
    std::function<bool(QWidget* Owner, TpgnSearchOptions& Options)> TpgnSearchDialog;
    // Dialogs that edit one value, by form class name. A dialog's owner is the designer window in
    // force (the designer hooks' Window). What each is handed:
    // - a copy the caller takes back on OK: "TpgnFrameEditorForm" (TpgnFrame), "TpgnPictureEditorForm"
    //   (TBitmap), "TpgnFormatEditorForm" (TpgnFormat), "TpgnStringsEditorForm" and
    //   "TpgnSysMemoEditorForm" (TpgnWideStrings), "TpgnFontForm" (TpgnFont);
    // - the object itself, changed only on OK: "TpgnDataBandEditorForm", "TpgnGroupEditorForm" (the
    //   band), "TpgnPageEditorForm" (the page), "TpgnHighlightEditorForm" and "TpgnMemoEditorForm"
    //   (the text object: the memo editor sets its text, display format and highlight),
    //   "TpgnTabOrderEditorForm" (the parent of the controls), "TpgnReportEditorForm",
    //   "TpgnReportDataForm", "TpgnStyleEditorForm", "TpgnVarEditorForm" (the report);
    // - nothing (nullptr): "TpgnOptionsEditor" (the designer window's settings), "TpgnAboutForm".
    std::map<QString, TpgnDialogSlot> Editors;
    // The evaluate window, owned by Owner, shown modally: evaluates in Script (nullptr: nothing can be
    // evaluated), its expression box starting with Expr.
    std::function<void(QWidget* Owner, TktScript* Script, const QString& Expr)> TpgnEvaluateForm;
    // Makes the watch window as a child of Owner, which frees it; nullptr while the slot is empty.
    std::function<IpgnWatchWindow*(QWidget* Owner)> TpgnWatchForm;
};
TpgnDialogTable& pgnDialogTable();
// Runs an editor slot of the table.
bool pgnRunDesignerDialog(const QString& FormClass, rtl::Persistent* Value);

// The four registries, each created on first use and freed at program end.
TpgnObjectCollection& pgnObjects();
TpgnComponentEditorCollection& pgnComponentEditors();
TpgnPropertyEditorCollection& pgnPropertyEditors();
TpgnExportFilterCollection& pgnExportFilters();

// Start-up of the unit: registers the eight property editors (component name, colour, font name,
// modal result, cursor, date-time, date, time). Further calls do nothing.
void pgnDsgnIntfInitialize();
