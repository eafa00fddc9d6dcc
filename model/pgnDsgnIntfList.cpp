// Property lists: the rows of one object, and the rows several selected objects share.

#include "model/pgnDsgnIntf.h"
#include "model/pgnUtils.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <unordered_map>

TpgnPropertyList::TpgnPropertyList(TpgnCustomDesigner* Designer) : FDesigner(Designer) {}

TpgnPropertyList::~TpgnPropertyList() = default;

TpgnPropertyItem* TpgnPropertyList::Add()
{
    FItems.push_back(std::make_unique<TpgnPropertyItem>());
    return FItems.back().get();
}

std::unique_ptr<TpgnPropertyItem> TpgnPropertyList::Extract(int Index)
{
    auto it = FItems.begin() + Index;
    std::unique_ptr<TpgnPropertyItem> item = std::move(*it);
    FItems.erase(it);
    return item;
}

void TpgnPropertyList::Append(std::unique_ptr<TpgnPropertyItem> Item)
{
    if (Item && Item->SubProperty)
        Item->SubProperty->SetParent(this);
    FItems.push_back(std::move(Item));
}

rtl::Persistent* TpgnPropertyList::Component() const
{
    if (!FComponent || !rtl::ObjectHandles::isLive(FComponent))
        return nullptr;
    return dynamic_cast<rtl::Persistent*>(rtl::ObjectHandles::target(FComponent));
}

void TpgnPropertyList::SetComponent(rtl::Persistent* Value)
{
    FComponent = rtl::ObjectHandles::handleOf(Value);
    FItems.clear();
    FillProperties(Value);
}

namespace {

enum class RowKind
{
    None,
    Integer,
    Char,
    Float,
    String,
    Enumeration,
    Set,
    Reference,
    Class
};

RowKind rowKind(rtl::PropKind Kind)
{
    switch (Kind) {
    case rtl::PropKind::Integer:
        return RowKind::Integer;
    case rtl::PropKind::Char:
        return RowKind::Char;
    case rtl::PropKind::Float32:
    case rtl::PropKind::Float64:
        return RowKind::Float;
    case rtl::PropKind::String:
        return RowKind::String;
    case rtl::PropKind::Enumeration:
        return RowKind::Enumeration;
    case rtl::PropKind::Set:
        return RowKind::Set;
    case rtl::PropKind::Component:
        return RowKind::Reference;
    case rtl::PropKind::SubObject:
    case rtl::PropKind::Object:
    case rtl::PropKind::StringList:
    case rtl::PropKind::WideStrings:
        return RowKind::Class;
    case rtl::PropKind::Int64:
    case rtl::PropKind::Variant:
    case rtl::PropKind::Method:
    case rtl::PropKind::Unsupported:
        break;
    }
    return RowKind::None;
}

std::unique_ptr<TpgnPropertyEditor> defaultEditor(RowKind Kind, TpgnCustomDesigner* Designer)
{
    switch (Kind) {
    case RowKind::Integer:
        return std::make_unique<TpgnIntegerProperty>(Designer);
    case RowKind::Char:
        return std::make_unique<TpgnCharProperty>(Designer);
    case RowKind::Float:
        return std::make_unique<TpgnFloatProperty>(Designer);
    case RowKind::String:
        return std::make_unique<TpgnStringProperty>(Designer);
    case RowKind::Enumeration:
        return std::make_unique<TpgnEnumProperty>(Designer);
    case RowKind::Set:
        return std::make_unique<TpgnSetProperty>(Designer);
    case RowKind::Reference:
        return std::make_unique<TpgnComponentProperty>(Designer);
    case RowKind::Class:
        return std::make_unique<TpgnClassProperty>(Designer);
    case RowKind::None:
        break;
    }
    return nullptr;
}

// The registry's choice for the property of Obj: a registered class, the default, or none for a
// hidden property.
std::unique_ptr<TpgnPropertyEditor> chooseEditor(const rtl::PropInfo& Prop, rtl::Persistent& Obj,
                                                 TpgnCustomDesigner* Designer)
{
    const TpgnPropertyEditorCollection& registry = pgnPropertyEditors();
    const int index = registry.GetPropertyEditor(Prop.TypeName, &Obj, Prop.Name);
    std::unique_ptr<TpgnPropertyEditor> editor;
    if (index < 0)
        editor = defaultEditor(rowKind(Prop.Kind), Designer);
    else if (const TpgnPropertyEditorClass* cls = registry.Items(index).EditorClass)
        editor = cls->Create(Designer);
    if (editor)
        editor->AddObject(&Obj, &Prop);
    return editor;
}

// The object a class-kind property holds, when it has published properties to show.
rtl::Persistent* heldObject(const rtl::PropInfo& Prop, rtl::Persistent& Obj)
{
    return Prop.GetObj ? Prop.GetObj(Obj) : nullptr;
}

} // namespace

void TpgnPropertyList::FillProperties(rtl::Persistent* AObject)
{
    if (!AObject)
        return;
    for (const rtl::PropInfo* prop : AObject->classInfo().SortedProperties()) {
        const RowKind kind = rowKind(prop->Kind);
        if (kind == RowKind::None)
            continue;
        std::unique_ptr<TpgnPropertyEditor> editor = chooseEditor(*prop, *AObject, FDesigner);
        if (!editor)
            continue;
        auto item = std::make_unique<TpgnPropertyItem>();
        item->Editor = std::move(editor);
        if (kind == RowKind::Set && prop->Enum) {
            auto sub = std::make_unique<TpgnPropertyList>(FDesigner);
            sub->SetParent(this);
            sub->FComponent = rtl::ObjectHandles::handleOf(AObject);
            for (int e = 0; e < prop->Enum->Count(); ++e) {
                TpgnPropertyItem* row = sub->Add();
                row->Editor = std::make_unique<TpgnSetElementProperty>(FDesigner, e);
                row->Editor->AddObject(AObject, prop);
            }
            item->SubProperty = std::move(sub);
        } else if (kind == RowKind::Class) {
            rtl::Persistent* held = heldObject(*prop, *AObject);
            // An object already shown up the chain would nest without end.
            bool cycle = false;
            for (const TpgnPropertyList* l = this; l && held; l = l->FParent)
                cycle = cycle || l->Component() == held;
            if (held && !cycle) {
                auto sub = std::make_unique<TpgnPropertyList>(FDesigner);
                sub->SetParent(this);
                sub->SetComponent(held);
                if (sub->Count() > 0)
                    item->SubProperty = std::move(sub);
            }
        }
        FItems.push_back(std::move(item));
    }
}

void TpgnPropertyList::FillCommonProperties(const TpgnPropertyList& List)
{
    // Kinds as the inspector groups them: a 32-bit and a 64-bit float are one kind.
    QHash<QString, RowKind> other;
    for (const auto& item : List.FItems)
        if (const rtl::PropInfo* prop = item->Editor->GetPropInfo())
            other.insert(prop->Name, rowKind(prop->Kind));
    std::erase_if(FItems, [&](const std::unique_ptr<TpgnPropertyItem>& item) {
        const rtl::PropInfo* prop = item->Editor->GetPropInfo();
        if (!prop || !item->Editor->GetAttributes().Contains(paMultiSelect))
            return true;
        const auto it = other.constFind(prop->Name);
        return it == other.constEnd() || it.value() != rowKind(prop->Kind);
    });
}

void TpgnPropertyList::AddProperties(const TpgnPropertyList& List)
{
    // Rows pair by name, so that sub-lists of different classes never pair a row with a missing
    // one; an unpaired row keeps writing only to the objects it has.
    QHash<QString, const TpgnPropertyItem*> other;
    for (const auto& item : List.FItems)
        other.insert(item->Editor->GetName(), item.get());
    for (const auto& item : FItems) {
        const auto it = other.constFind(item->Editor->GetName());
        if (it == other.constEnd())
            continue;
        const TpgnPropertyEditor& from = *it.value()->Editor;
        for (int i = 0; i < from.ObjectCount(); ++i)
            if (rtl::Persistent* obj = from.Objects(i))
                item->Editor->AddObject(obj, from.PropInfos(i));
        if (item->SubProperty && it.value()->SubProperty)
            item->SubProperty->AddProperties(*it.value()->SubProperty);
    }
}

namespace {

// One row that FillProperties gives every object of a class, without the object: a row's editor
// class (registered or the default of its kind), its name and its attributes depend on the class
// alone, so they are found once per class of a selection.
struct TClassRow
{
    const rtl::PropInfo* Prop;
    RowKind Kind;
    QString Name; // the editor's
    bool MultiSelect;
};

struct TClassRows
{
    std::vector<TClassRow> Rows;
    QHash<QString, int> ByName;     // the last row of each editor name, as rows pair
    QHash<QString, int> ByPropName; // the last row of each property name, as rows are compared
};

// The rows several objects share, built from the first object's list and the rows of each class
// present: the other objects are handed to the rows they pair with, level by level, without a
// list of their own. The result is the one of reducing every object's full list against the
// first and merging them (FillCommonProperties, AddProperties), at a fraction of the cost.
class TCommonRows
{
public:
    TCommonRows(TpgnPropertyList& First, TpgnCustomDesigner* Designer) : FFirst(First), FDesigner(Designer) {}

    // Keeps the first list's rows that allow several objects and that every class of Others
    // has with the same name and kind.
    void Reduce(const std::vector<rtl::Persistent*>& Others)
    {
        std::vector<const TClassRows*> classes;
        for (rtl::Persistent* obj : Others) {
            const TClassRows* rows = &RowsOf(obj);
            if (std::find(classes.begin(), classes.end(), rows) == classes.end())
                classes.push_back(rows);
        }
        for (int i = FFirst.Count() - 1; i >= 0; --i) {
            const TpgnPropertyEditor& editor = *FFirst.GetPropertyItem(i)->Editor;
            const rtl::PropInfo* prop = editor.GetPropInfo();
            bool keep = prop && editor.GetAttributes().Contains(paMultiSelect);
            for (size_t c = 0; keep && c < classes.size(); ++c) {
                const auto it = classes[c]->ByPropName.constFind(prop->Name);
                keep = it != classes[c]->ByPropName.constEnd() &&
                       classes[c]->Rows[static_cast<size_t>(it.value())].Kind == rowKind(prop->Kind);
            }
            if (!keep)
                FFirst.Extract(i);
        }
    }

    // Hands Obj, and down the sub-lists its sub-objects, to the rows they pair with.
    void Merge(rtl::Persistent* Obj)
    {
        if (!Obj)
            return;
        std::vector<rtl::Persistent*> chain{Obj};
        MergeRows(FFirst, *Obj, chain);
    }

private:
    TpgnPropertyList& FFirst;
    TpgnCustomDesigner* FDesigner;
    std::unordered_map<const rtl::ClassInfo*, TClassRows> FClasses;
    TClassRows FNone; // the rows of no object
    // For a list and the rows of a class (or a set property): the row each of the list's rows
    // pairs with, -1 for none.
    std::map<std::pair<const TpgnPropertyList*, const void*>, std::vector<int>> FPairs;

    const TClassRows& RowsOf(rtl::Persistent* Obj)
    {
        if (!Obj)
            return FNone;
        const rtl::ClassInfo* cls = &Obj->classInfo();
        const auto found = FClasses.find(cls);
        if (found != FClasses.end())
            return found->second;
        TClassRows& rows = FClasses[cls];
        for (const rtl::PropInfo* prop : cls->SortedProperties()) {
            const RowKind kind = rowKind(prop->Kind);
            if (kind == RowKind::None)
                continue;
            const std::unique_ptr<TpgnPropertyEditor> editor = chooseEditor(*prop, *Obj, FDesigner);
            if (!editor)
                continue;
            const int index = static_cast<int>(rows.Rows.size());
            rows.Rows.push_back({prop, kind, editor->GetName(), editor->GetAttributes().Contains(paMultiSelect)});
            rows.ByName.insert(rows.Rows.back().Name, index);
            rows.ByPropName.insert(prop->Name, index);
        }
        return rows;
    }

    // The first list's rows pair only with the rows an object keeps against it: those that allow
    // several objects and that it has with the same name and kind.
    const std::vector<int>& Pairs(const TpgnPropertyList& List, const TClassRows& Rows)
    {
        auto [it, added] = FPairs.try_emplace({&List, &Rows});
        if (!added)
            return it->second;
        const TClassRows* pairing = &Rows;
        TClassRows kept;
        if (&List == &FFirst) {
            QHash<QString, RowKind> first;
            for (int i = 0; i < List.Count(); ++i)
                if (const rtl::PropInfo* prop = List.GetPropertyItem(i)->Editor->GetPropInfo())
                    first.insert(prop->Name, rowKind(prop->Kind));
            for (size_t j = 0; j < Rows.Rows.size(); ++j) {
                const TClassRow& row = Rows.Rows[j];
                const auto f = first.constFind(row.Prop->Name);
                if (row.MultiSelect && f != first.constEnd() && f.value() == row.Kind)
                    kept.ByName.insert(row.Name, static_cast<int>(j));
            }
            pairing = &kept;
        }
        for (int i = 0; i < List.Count(); ++i)
            it->second.push_back(pairing->ByName.value(List.GetPropertyItem(i)->Editor->GetName(), -1));
        return it->second;
    }

    // The element rows of a set pair by element name; each holds the set's owner.
    const std::vector<int>& SetPairs(const TpgnPropertyList& List, const rtl::PropInfo& Prop)
    {
        auto [it, added] = FPairs.try_emplace({&List, &Prop});
        if (!added)
            return it->second;
        for (int i = 0; i < List.Count(); ++i) {
            const QString name = List.GetPropertyItem(i)->Editor->GetName();
            int found = -1;
            for (int e = 0; e < Prop.Enum->Count() && found < 0; ++e)
                if (Prop.Enum->Name(e) == name)
                    found = e;
            it->second.push_back(found);
        }
        return it->second;
    }

    // Chain: Obj and the objects above it, as a list of Obj's own would see them.
    void MergeRows(TpgnPropertyList& List, rtl::Persistent& Obj, std::vector<rtl::Persistent*>& Chain)
    {
        const TClassRows& rows = RowsOf(&Obj);
        const std::vector<int>& pairs = Pairs(List, rows);
        for (int i = 0; i < List.Count(); ++i) {
            if (pairs[static_cast<size_t>(i)] < 0)
                continue;
            TpgnPropertyItem& item = *List.GetPropertyItem(i);
            const TClassRow& row = rows.Rows[static_cast<size_t>(pairs[static_cast<size_t>(i)])];
            item.Editor->AddObject(&Obj, row.Prop);
            if (!item.SubProperty)
                continue;
            if (row.Kind == RowKind::Set && row.Prop->Enum) {
                const std::vector<int>& elements = SetPairs(*item.SubProperty, *row.Prop);
                for (int e = 0; e < item.SubProperty->Count(); ++e)
                    if (elements[static_cast<size_t>(e)] >= 0)
                        item.SubProperty->GetPropertyItem(e)->Editor->AddObject(&Obj, row.Prop);
            } else if (row.Kind == RowKind::Class) {
                rtl::Persistent* held = heldObject(*row.Prop, Obj);
                if (!held || std::find(Chain.begin(), Chain.end(), held) != Chain.end())
                    continue;
                Chain.push_back(held);
                MergeRows(*item.SubProperty, *held, Chain);
                Chain.pop_back();
            }
        }
    }
};

} // namespace

std::unique_ptr<TpgnPropertyList> pgnCreatePropertyList(const std::vector<rtl::Persistent*>& Components,
                                                        TpgnCustomDesigner* Designer)
{
    if (Components.empty())
        return nullptr;
    auto first = std::make_unique<TpgnPropertyList>(Designer);
    first->SetComponent(Components.front());
    if (Components.size() == 1)
        return first;
    // One pass over the classes present finds the shared rows; each other object is then only
    // handed to the rows it pairs with.
    TCommonRows common(*first, Designer);
    const std::vector<rtl::Persistent*> others(Components.begin() + 1, Components.end());
    common.Reduce(others);
    for (rtl::Persistent* obj : others)
        common.Merge(obj);
    return first;
}

namespace {

void appendHeldObjects(rtl::Persistent& Obj, std::vector<int32_t>& Key, std::vector<rtl::Persistent*>& Chain)
{
    for (const rtl::PropInfo* prop : Obj.classInfo().SortedProperties()) {
        if (rowKind(prop->Kind) != RowKind::Class)
            continue;
        rtl::Persistent* held = heldObject(*prop, Obj);
        Key.push_back(rtl::ObjectHandles::handleOf(held));
        if (!held || std::find(Chain.begin(), Chain.end(), held) != Chain.end())
            continue;
        Chain.push_back(held);
        appendHeldObjects(*held, Key, Chain);
        Chain.pop_back();
    }
}

} // namespace

std::vector<int32_t> pgnPropertyListKey(const std::vector<rtl::Persistent*>& Components)
{
    std::vector<int32_t> key;
    std::vector<rtl::Persistent*> chain;
    for (rtl::Persistent* obj : Components) {
        key.push_back(rtl::ObjectHandles::handleOf(obj));
        if (!obj)
            continue;
        chain.assign(1, obj);
        appendHeldObjects(*obj, key, chain);
    }
    return key;
}

void pgnHideProperties(const rtl::ClassInfo* ClassRef, const QString& Props)
{
    rtl::StringList names;
    pgnSetCommaText(Props, names);
    for (int i = 0; i < names.Count(); ++i)
        pgnPropertyEditors().RegisterHidden(ClassRef, names.Strings(i));
}
