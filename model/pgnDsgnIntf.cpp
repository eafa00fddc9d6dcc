/*
 * Keeps the designer's registries, each a function-local static vector made on first use: palette
 * objects, component editors, property editors and export filters, plus the table of dialog slots.
 * Registration appends; lookups scan the vectors, and component and property editors are chosen by
 * class ancestry and case-insensitive names. A component editor fills a QMenu with tagged actions
 * whose triggers call the handler stored by GetMenuItems, so GetMenuItems must run before AddItem
 * for actions to be connected. pgnDsgnIntfInitialize registers the built-in property editors once.
 */
#include "model/pgnDsgnIntf.h"

#include <QAction>
#include <QMenu>

#include <mutex>

// ---- objects ----

namespace {

// Chooses the one category used when a registration gives none; any class that matches no test
// falls through to ctReport.
TpgnObjectCategories categoryOf(const rtl::ClassInfo& ClassRef)
{
    // Data sets are dialog components too: the data test comes first.
    if (ClassRef.InheritsFrom(TpgnDataSet::staticClassInfo()) ||
        ClassRef.InheritsFrom(TpgnCustomDatabase::staticClassInfo()))
        return {ctData};
    if (ClassRef.InheritsFrom(TpgnDialogControl::staticClassInfo()) ||
        ClassRef.InheritsFrom(TpgnDialogComponent::staticClassInfo()))
        return {ctDialog};
    return {ctReport};
}

} // namespace

// Flags is cut to 16 bits before the duplicate check, so values differing only above bit 15 count
// as one registration: 0x10001 and 1 both store 1.
void TpgnObjectCollection::RegisterObject1(const rtl::ClassInfo* ClassRef, const QImage& ButtonBmp,
                                           const QString& ButtonHint, const QString& CategoryName, int Flags,
                                           int ImageIndex, TpgnObjectCategories Category)
{
    const auto flags = static_cast<quint16>(Flags);
    // Only class items are checked for duplicates and registered by name; category items (nullptr)
    // are always appended, so one category can appear twice.
    if (ClassRef) {
        for (const TpgnObjectItem& item : FItems)
            if (item.ClassRef == ClassRef && item.Flags == flags)
                return;
        rtl::registerClass(*ClassRef);
    }
    TpgnObjectItem item;
    item.ClassRef = ClassRef;
    item.ButtonBmp = ButtonBmp;
    item.ButtonImageIndex = ImageIndex;
    item.ButtonHint = ButtonHint;
    item.CategoryName = CategoryName;
    item.Flags = flags;
    item.Category = Category;
    // An explicit Category is kept as given; a category item keeps an empty set.
    if (ClassRef && Category.IsEmpty())
        item.Category = categoryOf(*ClassRef);
    FItems.push_back(std::move(item));
}

void TpgnObjectCollection::RegisterObject(const rtl::ClassInfo* ClassRef, const QImage& ButtonBmp,
                                          const QString& CategoryName)
{
    // Zero flags, no image index and an empty category set, so categoryOf decides the page.
    RegisterObject1(ClassRef, ButtonBmp, QString(), CategoryName, 0, -1, {});
}

void TpgnObjectCollection::RegisterCategory(const QString& CategoryName, const QImage& ButtonBmp,
                                            const QString& ButtonHint, int ImageIndex)
{
    // As an item with nullptr ClassRef, a category skips the duplicate check and the name
    // registration.
    RegisterObject1(nullptr, ButtonBmp, ButtonHint, CategoryName, 0, ImageIndex, {});
}

void TpgnObjectCollection::Unregister(const rtl::ClassInfo* ClassRef)
{
    // Compares pointers, so every flag variant of the class goes, and Unregister(nullptr) removes
    // every category item.
    std::erase_if(FItems, [ClassRef](const TpgnObjectItem& item) { return item.ClassRef == ClassRef; });
}

// ---- component editors ----

const rtl::ClassInfo& TpgnComponentEditor::staticClassInfo()
{
    static const rtl::ClassInfo info = rtl::ClassBuilder<TpgnComponentEditor>(QStringLiteral("TpgnComponentEditor"),
                                                                              &rtl::Persistent::staticClassInfo())
                                           .build();
    return info;
}

// Keeps a handle rather than the pointer; Component resolves it again on each call.
TpgnComponentEditor::TpgnComponentEditor(TpgnComponent* Component, TpgnCustomDesigner* Designer, QMenu* Menu)
    : FComponent(rtl::ObjectHandles::handleOf(Component)), FDesigner(Designer), FMenu(Menu)
{}

TpgnComponent* TpgnComponentEditor::Component() const
{
    // A zero or dead handle gives nullptr, and so does a live target that is not a TpgnComponent.
    if (!FComponent || !rtl::ObjectHandles::isLive(FComponent))
        return nullptr;
    return dynamic_cast<TpgnComponent*>(rtl::ObjectHandles::target(FComponent));
}

void TpgnComponentEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // The separator is added before the handler is stored, so it gets no triggered connection.
    AddItem(QStringLiteral("-"), -1, false);
    FOnClick = OnClickEvent;
}

bool TpgnComponentEditor::Execute(int Tag, bool Checked)
{
    (void)Tag;
    (void)Checked;
    // The base has no commands, so every tag reports no change.
    return false;
}

QAction* TpgnComponentEditor::AddItem(const QString& Caption, int Tag, bool Checked, bool Checkable)
{
    if (!FMenu)
        return nullptr;
    // "-" stands for a separator: the action takes no text, which a style would draw beside the line.
    const bool separator = Caption == QLatin1String("-");
    // Parented to FMenu, so the menu deletes the action with itself.
    auto* action = new QAction(separator ? QString() : Caption, FMenu);
    if (separator) {
        action->setSeparator(true);
        // Forcing -1 keeps the stored data in line with what pgnActionTag reports for separators.
        Tag = -1;
    } else if (Checkable) {
        action->setCheckable(true);
        action->setChecked(Checked);
    }
    action->setData(Tag);
    if (FOnClick) {
        // The handler is copied into the lambda, so a later GetMenuItems with another handler
        // leaves earlier actions on the old one; using the action as context drops the connection
        // when the action is destroyed.
        TClickHandler handler = FOnClick;
        QObject::connect(action, &QAction::triggered, action, [handler, action] { handler(action); });
    }
    FMenu->addAction(action);
    return action;
}

int pgnActionTag(const QAction* Action)
{
    // QVariant::toInt gives 0 for data that is not a number, so such an action reads as tag 0.
    if (!Action || Action->isSeparator() || !Action->data().isValid())
        return -1;
    return Action->data().toInt();
}

void TpgnComponentEditorCollection::Register(const rtl::ClassInfo* ComponentClass,
                                             const TpgnComponentEditorClass& ComponentEditor)
{
    // Only the address of the editor class is kept, so it must outlive its registration;
    // pgnComponentEditorClass supplies a function-static object.
    FItems.push_back({ComponentClass, &ComponentEditor});
}

void TpgnComponentEditorCollection::UnRegister(const TpgnComponentEditorClass& ComponentEditor)
{
    // Matches by the class record, not by address, so any registration of the same editor class is
    // removed.
    std::erase_if(FItems, [&](const TpgnComponentEditorItem& item) {
        return item.ComponentEditor->ClassRef == ComponentEditor.ClassRef;
    });
}

std::unique_ptr<TpgnComponentEditor> TpgnComponentEditorCollection::GetComponentEditor(TpgnComponent* Component,
                                                                                       TpgnCustomDesigner* Designer,
                                                                                       QMenu* Menu) const
{
    if (!Component)
        return nullptr;
    const rtl::ClassInfo& cls = Component->classInfo();
    const TpgnComponentEditorItem* found = nullptr;
    // An exact match stops the scan; an ancestor match is only remembered, so a later ancestor
    // item replaces an earlier one. With items for A then B and a component of class C deriving
    // from B and A, the result is B's item.
    for (const TpgnComponentEditorItem& item : FItems) {
        if (!item.ComponentClass)
            continue;
        if (item.ComponentClass == &cls) {
            found = &item;
            break;
        }
        if (cls.InheritsFrom(*item.ComponentClass))
            found = &item;
    }
    // An editor class without a factory gives nullptr; the scan does not fall back to another
    // item.
    if (!found || !found->ComponentEditor->Create)
        return nullptr;
    return found->ComponentEditor->Create(Component, Designer, Menu);
}

// ---- property editors ----

const QStringList& pgnModalResultNames()
{
    static const QStringList names{
        QStringLiteral("mrNone"),     QStringLiteral("mrOk"),       QStringLiteral("mrCancel"),
        QStringLiteral("mrAbort"),    QStringLiteral("mrRetry"),    QStringLiteral("mrIgnore"),
        QStringLiteral("mrYes"),      QStringLiteral("mrNo"),       QStringLiteral("mrClose"),
        QStringLiteral("mrHelp"),     QStringLiteral("mrTryAgain"), QStringLiteral("mrContinue"),
        QStringLiteral("mrAll"),      QStringLiteral("mrNoToAll"),  QStringLiteral("mrYesToAll")};
    return names;
}

void TpgnPropertyEditorCollection::Register(const QString& PropertyType, const rtl::ClassInfo* ComponentClass,
                                            const QString& PropertyName, const TpgnPropertyEditorClass& EditorClass)
{
    // Stores the address of EditorClass, which must therefore stay alive while registered.
    FItems.push_back({PropertyType, ComponentClass, PropertyName, &EditorClass});
}

void TpgnPropertyEditorCollection::RegisterHidden(const rtl::ClassInfo* ComponentClass, const QString& PropertyName)
{
    // The nullptr editor class marks the item hidden; UnRegister never removes it, since its test
    // needs an editor class.
    FItems.push_back({QString(), ComponentClass, PropertyName, nullptr});
}

void TpgnPropertyEditorCollection::RegisterEventEditor(const TpgnPropertyEditorClass& EditorClass)
{
    FItems.push_back({QString(), nullptr, QString(), &EditorClass});
    // A second call moves the index to the newer item; the older one stays in the list.
    FEventEditorItem = Count() - 1;
}

void TpgnPropertyEditorCollection::UnRegister(const TpgnPropertyEditorClass& EditorClass)
{
    // The event editor's index follows its item, or goes when its item goes.
    int eventItem = FEventEditorItem;
    std::vector<TpgnPropertyEditorItem> kept;
    // With the event editor at 3, removing items 1 and 3 moves eventItem to 2 at i=1 and then to
    // -1 at i=3; removing items 1 and 4 leaves it at 2.
    for (int i = 0; i < Count(); ++i) {
        const TpgnPropertyEditorItem& item = FItems[static_cast<size_t>(i)];
        if (item.EditorClass && item.EditorClass->ClassRef == EditorClass.ClassRef) {
            if (i == FEventEditorItem)
                eventItem = -1;
            else if (i < FEventEditorItem && eventItem >= 0)
                --eventItem;
            continue;
        }
        kept.push_back(item);
    }
    // Rebuilding instead of erasing in place keeps i the original index during the loop, which the
    // comparisons with FEventEditorItem rely on.
    FItems = std::move(kept);
    FEventEditorItem = eventItem;
}

namespace {

// "Tpgn...Event": the type of a script-event property.
bool isScriptEventType(const QString& TypeName)
{
    // Case-insensitive; the first "event" must end the name: "TpgnNotifyEvent" passes, while
    // "TpgnEventEvent" and "TpgnEvents" do not.
    const QString name = TypeName.toLower();
    const qsizetype event = name.indexOf(QLatin1String("event"));
    return name.startsWith(QLatin1String("tpgn")) && event >= 0 && event == name.size() - 5;
}

bool sameText(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

int TpgnPropertyEditorCollection::GetPropertyEditor(const QString& PropertyType, const rtl::Persistent* Component,
                                                    const QString& PropertyName) const
{
    // Script events are answered before any registration is looked at, so Register cannot override
    // their editor; with no event editor the answer is -1.
    if (isScriptEventType(PropertyType))
        return FEventEditorItem;
    int typeOnly = -1;
    // Scanning backwards lets a later registration for the same type and name win over an earlier
    // one.
    for (int i = Count() - 1; i >= 0; --i) {
        const TpgnPropertyEditorItem& item = FItems[static_cast<size_t>(i)];
        // Items without a class match on the type; items with a class ignore the type and need the
        // class and the name. A hidden item is returned like any other, so callers may find a
        // nullptr EditorClass there.
        if (!item.ComponentClass) {
            if (!sameText(item.PropertyType, PropertyType))
                continue;
            if (item.PropertyName.isEmpty())
                typeOnly = i;
            else if (sameText(item.PropertyName, PropertyName))
                return i;
        } else if (Component && Component->InheritsFrom(*item.ComponentClass) &&
                   sameText(item.PropertyName, PropertyName)) {
            return i;
        }
    }
    return typeOnly;
}

// ---- export filters ----

void TpgnExportFilterCollection::Register(TpgnCustomExportFilter* Filter)
{
    if (!Filter)
        return;
    // Duplicates are found by address alone.
    for (const TpgnExportFilterItem& item : FItems)
        if (item.Filter == Filter)
            return;
    FItems.push_back({Filter});
}

void TpgnExportFilterCollection::Unregister(TpgnCustomExportFilter* Filter)
{
    std::erase_if(FItems, [Filter](const TpgnExportFilterItem& item) { return item.Filter == Filter; });
}

// ---- dialog table ----

TpgnDialogTable& pgnDialogTable()
{
    static TpgnDialogTable table;
    return table;
}

bool pgnRunDesignerDialog(const QString& FormClass, rtl::Persistent* Value)
{
    const auto& editors = pgnDialogTable().Editors;
    const auto it = editors.find(FormClass);
    // A name missing from the map answers false as well, without running anything.
    return it != editors.end() && it->second && it->second(Value);
}

// ---- the registries and start-up ----

TpgnObjectCollection& pgnObjects()
{
    static TpgnObjectCollection objects;
    return objects;
}

TpgnComponentEditorCollection& pgnComponentEditors()
{
    static TpgnComponentEditorCollection editors;
    return editors;
}

TpgnPropertyEditorCollection& pgnPropertyEditors()
{
    static TpgnPropertyEditorCollection editors;
    return editors;
}

TpgnExportFilterCollection& pgnExportFilters()
{
    static TpgnExportFilterCollection filters;
    return filters;
}

void pgnDsgnIntfInitialize()
{
    // call_once registers the editors exactly once even under concurrent calls, which matters
    // because Register appends without a duplicate check.
    static std::once_flag once;
    std::call_once(once, [] {
        TpgnPropertyEditorCollection& editors = pgnPropertyEditors();
        // Only TComponentName properties named Name get the name editor; the font name editor
        // serves Name properties of TpgnFont and its descendants whatever their type; the rest
        // apply to every property of their type.
        editors.Register(QStringLiteral("TComponentName"), nullptr, QStringLiteral("Name"),
                         pgnPropertyEditorClass<TpgnNameProperty>());
        editors.Register(QStringLiteral("TAlphaColor"), nullptr, QString(), pgnPropertyEditorClass<TpgnColorProperty>());
        editors.Register(QStringLiteral("String"), &TpgnFont::staticClassInfo(), QStringLiteral("Name"),
                         pgnPropertyEditorClass<TpgnFontNameProperty>());
        editors.Register(QStringLiteral("TModalResult"), nullptr, QString(),
                         pgnPropertyEditorClass<TpgnModalResultProperty>());
        editors.Register(QStringLiteral("TCursor"), nullptr, QString(), pgnPropertyEditorClass<TpgnCursorProperty>());
        editors.Register(QStringLiteral("TDateTime"), nullptr, QString(),
                         pgnPropertyEditorClass<TpgnDateTimeProperty>());
        editors.Register(QStringLiteral("TDate"), nullptr, QString(), pgnPropertyEditorClass<TpgnDateProperty>());
        editors.Register(QStringLiteral("TTime"), nullptr, QString(), pgnPropertyEditorClass<TpgnTimeProperty>());
    });
}

