/*
 * Gives scripts the items of list boxes (QListWidget) and combo boxes (QComboBox) in three ways:
 * free helpers that read, write, take out and put in one item by position for either control, a
 * TktControlItems host that shows a control's items as a string list's lines, and TktListBoxItem
 * objects that point at one item by control and index or hold the item's text, icon and data while
 * it is out of any list. String-list views are kept per control and per script in a static
 * multimap, so itemsView returns the same view each time it is asked. The helpers expect a list
 * box or combo box and an index within 0..count-1.
 */
#include "script/gui/kt_iformsrttiItems.h"

#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "rtl/StringList.h"
#include "script/gui/kt_iformsrtti.h"
#include "script/gui/kt_iformsrttiControls.h"
#include "script/kt_iclassesrtti.h"

#include <QComboBox>
#include <QListWidget>
#include <QPointer>

#include <unordered_map>

using rtl::ObjectHandles;
using rtl::Variant;

namespace kt_iformsrtti {

namespace {

// ---- One item, in either kind of control ----

QString textAt(const QWidget& W, int Index)
{
    // Anything that is not a QListWidget is treated as a QComboBox; callers pass only the two
    // kinds that isItemList accepts.
    if (auto* l = qobject_cast<const QListWidget*>(&W))
        return l->item(Index)->text();
    return static_cast<const QComboBox&>(W).itemText(Index);
}

void setTextAt(QWidget& W, int Index, const QString& Text)
{
    if (auto* l = qobject_cast<QListWidget*>(&W))
        l->item(Index)->setText(Text);
    else
        static_cast<QComboBox&>(W).setItemText(Index, Text);
}

QVariant dataAt(const QWidget& W, int Index)
{
    if (auto* l = qobject_cast<const QListWidget*>(&W))
        return l->item(Index)->data(Qt::UserRole);
    return static_cast<const QComboBox&>(W).itemData(Index);
}

void setDataAt(QWidget& W, int Index, const QVariant& Data)
{
    if (auto* l = qobject_cast<QListWidget*>(&W))
        l->item(Index)->setData(Qt::UserRole, Data);
    else
        static_cast<QComboBox&>(W).setItemData(Index, Data);
}

// Data that holds no script Variant, such as the empty data of a new item, reads as an empty
// Variant.
Variant scriptData(const QVariant& Data)
{
    return Data.canConvert<Variant>() ? Data.value<Variant>() : Variant();
}

// Takes the item at Index out of W.
TktLooseItem takeItem(QWidget& W, int Index)
{
    if (auto* l = qobject_cast<QListWidget*>(&W)) {
        // The list gives up the item here; the unique_ptr deletes it once its text, icon and data
        // are copied out.
        std::unique_ptr<QListWidgetItem> item(l->takeItem(Index));
        return {item->text(), item->icon(), item->data(Qt::UserRole)};
    }
    auto& c = static_cast<QComboBox&>(W);
    // Read before removeItem, because the index then names the next item or none.
    TktLooseItem item{c.itemText(Index), c.itemIcon(Index), c.itemData(Index)};
    c.removeItem(Index);
    return item;
}

void putItem(QWidget& W, int Index, const TktLooseItem& Item)
{
    if (auto* l = qobject_cast<QListWidget*>(&W)) {
        auto* item = new QListWidgetItem(Item.Icon, Item.Text);
        // Data goes under Qt::UserRole, the role that dataAt and setDataAt use for list boxes.
        item->setData(Qt::UserRole, Item.Data);
        l->insertItem(Index, item);
    } else
        static_cast<QComboBox&>(W).insertItem(Index, Item.Icon, Item.Text, Item.Data);
}

// ---- The control's items as lines ----

class TktControlItems;

// The views scripts have of controls' items, by control: one per control and script.
struct ItemsView
{
    TktScript* Script;
    TktInstance View;
    const TktControlItems* Host;
};
// Several scripts may each hold a view of the same control, so one key can have several entries;
// each host's destructor removes its own entry.
std::unordered_multimap<const QWidget*, ItemsView>& itemsViews()
{
    static std::unordered_multimap<const QWidget*, ItemsView> views;
    return views;
}

// A list box's or combo box's items as a string list's lines; a line's object is its item's data.
class TktControlItems : public TktStringsHost
{
public:
    // FKey keeps the address after the QPointer has become null, so the destructor can still find
    // its entry.
    explicit TktControlItems(QWidget& W) : FControl(&W), FKey(&W) {}
    ~TktControlItems() override
    {
        // Only this host's entry is removed, matched by Host, because other scripts' views share
        // the same key.
        auto [first, last] = itemsViews().equal_range(FKey);
        for (auto it = first; it != last; ++it)
            if (it->second.Host == this) {
                itemsViews().erase(it);
                break;
            }
    }
    TktControlItems(const TktControlItems&) = delete;
    TktControlItems& operator=(const TktControlItems&) = delete;

    const QWidget* Control() const { return FControl.data(); }

    bool Live() const override { return !FControl.isNull(); }
    int Count() const override { return itemCount(*FControl); }
    QString Strings(int Index) const override { return textAt(*FControl, Index); }
    void SetStrings(int Index, const QString& S) override { setTextAt(*FControl, Index, S); }
    void* Objects(int Index) const override
    {
        // An object is kept as its integer handle in a Variant: handle 42 comes back as pointer
        // value 42, and data that is not an integer gives nullptr.
        const Variant data = scriptData(dataAt(*FControl, Index));
        return data.isInteger() ? reinterpret_cast<void*>(static_cast<intptr_t>(data.toInt())) : nullptr;
    }
    void SetObjects(int Index, void* Object) override { setDataAt(*FControl, Index, objectData(Object)); }
    void Insert(int Index, const QString& S, void* Object) override
    {
        putItem(*FControl, Index, {S, QIcon(), objectData(Object)});
    }
    // The item's content returned by takeItem is dropped.
    void Delete(int Index) override { takeItem(*FControl, Index); }
    void Move(int CurIndex, int NewIndex) override { moveItem(*FControl, CurIndex, NewIndex); }
    void Clear() override { clearItems(*FControl); }

private:
    static QVariant objectData(void* Object)
    {
        if (!Object)
            return QVariant();
        // The reverse of Objects: the pointer's value is stored as a 32-bit integer, and nullptr
        // is stored as an empty QVariant, which Objects reads back as nullptr.
        return QVariant::fromValue(Variant(static_cast<int32_t>(reinterpret_cast<intptr_t>(Object))));
    }

    QPointer<QWidget> FControl;
    const QWidget* FKey; // FControl's address, kept for leaving itemsViews once it is gone
};

} // namespace

bool isItemList(const QWidget& W)
{
    return qobject_cast<const QListWidget*>(&W) || qobject_cast<const QComboBox*>(&W);
}

// nullptr takes the item out; putting it into the list it is already in does nothing; a control of
// any other kind raises before the item changes.
void setItemParent(TktListBoxItem& Item, QWidget* List)
{
    if (!List)
        Item.TakeOut();
    else if (!isItemList(*List))
        throw rtl::EInvalidHandle(QStringLiteral("A TListBoxItem goes into a list box or a combo box"));
    else if (Item.Control() != List)
        Item.AddTo(*List);
}

int itemCount(const QWidget& W)
{
    if (auto* l = qobject_cast<const QListWidget*>(&W))
        return l->count();
    if (auto* c = qobject_cast<const QComboBox*>(&W))
        return c->count();
    return 0;
}

int currentIndex(const QWidget& W)
{
    if (auto* l = qobject_cast<const QListWidget*>(&W))
        return l->currentRow();
    if (auto* c = qobject_cast<const QComboBox*>(&W))
        return c->currentIndex();
    return -1;
}

void setCurrentIndex(QWidget& W, int Index)
{
    // -1 is accepted and clears the current item: with 3 items, -1..2 pass.
    if (Index < -1 || Index >= itemCount(W))
        throw rtl::EListError(listIndexError(Index));
    if (auto* l = qobject_cast<QListWidget*>(&W))
        l->setCurrentRow(Index);
    else if (auto* c = qobject_cast<QComboBox*>(&W))
        c->setCurrentIndex(Index);
}

void clearItems(QWidget& W)
{
    if (auto* l = qobject_cast<QListWidget*>(&W))
        l->clear();
    else if (auto* c = qobject_cast<QComboBox*>(&W))
        c->clear();
}

void moveItem(QWidget& W, int From, int To)
{
    if (From == To)
        return;
    // Taking an item out moves the current index, so whether the moved item was current is
    // recorded first and set again at To afterwards.
    const bool current = currentIndex(W) == From;
    if (auto* l = qobject_cast<QListWidget*>(&W))
        l->insertItem(To, l->takeItem(From)); // the same item, with all it keeps
    else
        putItem(W, To, takeItem(W, From));
    if (current)
        setCurrentIndex(W, To);
}

Variant itemObject(TktScript* Script, QWidget& W, int Index, bool Check)
{
    // Out of range, Check raises; otherwise 0 is returned as a nil object.
    if (Index < 0 || Index >= itemCount(W)) {
        if (Check)
            throw rtl::EListError(listIndexError(Index));
        return Variant(0);
    }
    // Each call gives the script a new TktListBoxItem object, so two calls for one item give two
    // objects.
    return Variant(ktAdoptObject(Script, std::make_unique<TktListBoxItem>(&W, Index)));
}

TktListBoxItem* listItemOf(const Variant& Value)
{
    const TktInstance handle = Value.isNullOrEmpty() ? 0 : Value.toInt();
    // An empty value, 0 and a Qt object's handle are no item; dynamic_cast turns any other kind of
    // object into nullptr.
    if (handle == 0 || ObjectHandles::isQObject(handle))
        return nullptr;
    return dynamic_cast<TktListBoxItem*>(ObjectHandles::target(handle));
}

TktListBoxItem& listItemIn(QWidget& W, const Variant& Value)
{
    TktListBoxItem* item = listItemOf(Value);
    if (!item)
        throw rtl::EInvalidHandle(QStringLiteral("A TListBoxItem is required"));
    if (item->Control() != &W)
        throw rtl::EInvalidHandle(QStringLiteral("The TListBoxItem is not in this list"));
    return *item;
}

TktInstance itemsView(TktScript* Script, QWidget& W)
{
    auto [first, last] = itemsViews().equal_range(&W);
    for (auto it = first; it != last; ++it)
        // A view left from a control freed at the same address stands for nothing.
        if (it->second.Script == Script && it->second.Host->Control() == &W)
            return it->second.View;
    // The string list owns the host; its address is kept in the entry so the host's destructor can
    // find that entry.
    auto host = std::make_unique<TktControlItems>(W);
    const TktControlItems* h = host.get();
    const TktInstance view = ktAdoptObject(Script, std::make_unique<TktStringList>(std::move(host)));
    itemsViews().emplace(&W, ItemsView{Script, view, h});
    return view;
}

void setItems(QWidget& W, const rtl::StringList& Lines)
{
    // A temporary host that is never entered in itemsViews, so its destructor finds nothing to
    // remove.
    TktControlItems(W).SetLines(Lines);
}

} // namespace kt_iformsrtti

// ---- TListBoxItem ----

const rtl::ClassInfo& TktListBoxItem::staticClassInfo()
{
    // Create's factory makes an empty item that is out of any list.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktListBoxItem>(QStringLiteral("TListBoxItem"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("Text"), &TktListBoxItem::Text, &TktListBoxItem::SetText)
            .integer(QStringLiteral("Index"), &TktListBoxItem::Index, &TktListBoxItem::SetIndex)
            .variant(QStringLiteral("Data"), &TktListBoxItem::Data, &TktListBoxItem::SetData)
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktListBoxItem(); })
            .build();
    return info;
}

// The index is not checked here; Control checks it each time the item is used.
TktListBoxItem::TktListBoxItem(QWidget* Control, int Index) : FControl(Control), FIndex(Index) {}

TktListBoxItem::TktListBoxItem() : FIndex(-1), FLoose(std::make_unique<TktLooseItem>()) {}

TktListBoxItem::~TktListBoxItem() = default;

QWidget* TktListBoxItem::Control() const
{
    if (FLoose)
        return nullptr;
    // FIndex changes only through this object, so after another item moves it names whatever item
    // now stands at that place; it raises only when the control is gone or the list has become
    // shorter than FIndex.
    if (!FControl || FIndex >= kt_iformsrtti::itemCount(*FControl))
        throw rtl::EInvalidHandle(QStringLiteral("The list item no longer exists"));
    return FControl;
}

QString TktListBoxItem::Text() const
{
    QWidget* w = Control();
    return w ? kt_iformsrtti::textAt(*w, FIndex) : FLoose->Text;
}

void TktListBoxItem::SetText(const QString& Value)
{
    if (QWidget* w = Control())
        kt_iformsrtti::setTextAt(*w, FIndex, Value);
    else
        FLoose->Text = Value;
}

int TktListBoxItem::Index() const
{
    return Control() ? FIndex : -1;
}

void TktListBoxItem::SetIndex(int Value)
{
    QWidget* w = Control();
    if (!w)
        return;
    if (Value < 0 || Value >= kt_iformsrtti::itemCount(*w))
        throw rtl::EListError(kt_iformsrtti::listIndexError(Value));
    // The item moves first and the new index is stored only if the move did not raise.
    kt_iformsrtti::moveItem(*w, FIndex, Value);
    FIndex = Value;
}

Variant TktListBoxItem::Data() const
{
    QWidget* w = Control();
    return kt_iformsrtti::scriptData(w ? kt_iformsrtti::dataAt(*w, FIndex) : FLoose->Data);
}

void TktListBoxItem::SetData(const Variant& Value)
{
    if (QWidget* w = Control())
        kt_iformsrtti::setDataAt(*w, FIndex, QVariant::fromValue(Value));
    else
        FLoose->Data = QVariant::fromValue(Value);
}

void TktListBoxItem::InsertInto(QWidget& List, int Index)
{
    QWidget* from = Control();
    // When the item is already in List it is not counted: with 3 items including this one, 0..2
    // are valid, and from another list 0..3 are valid.
    const int others = kt_iformsrtti::itemCount(List) - (from == &List ? 1 : 0);
    if (Index < 0 || Index > others)
        throw rtl::EListError(kt_iformsrtti::listIndexError(Index));
    if (from == &List)
        kt_iformsrtti::moveItem(List, FIndex, Index);
    else {
        // An item from another list is removed from that list; a loose item's content is copied in
        // and FLoose is dropped, so Control afterwards checks against List.
        kt_iformsrtti::putItem(List, Index, from ? kt_iformsrtti::takeItem(*from, FIndex) : *FLoose);
        FLoose.reset();
    }
    FControl = &List;
    FIndex = Index;
}

void TktListBoxItem::AddTo(QWidget& List)
{
    // Within its own list, count-1 moves the item to the last place.
    InsertInto(List, kt_iformsrtti::itemCount(List) - (Control() == &List ? 1 : 0));
}

void TktListBoxItem::TakeOut()
{
    if (QWidget* w = Control()) {
        // A loose item stays as it is; otherwise the content taken from the control becomes the
        // loose item.
        FLoose = std::make_unique<TktLooseItem>(kt_iformsrtti::takeItem(*w, FIndex));
        FControl = nullptr;
    }
}
