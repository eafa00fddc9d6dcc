// Property lists: the rows of one object, and the rows several selected objects share.

#include "model/pgnDsgnIntf.h"
#include "model/pgnUtils.h"

#include <QHash>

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

std::unique_ptr<TpgnPropertyList> pgnCreatePropertyList(const std::vector<rtl::Persistent*>& Components,
                                                        TpgnCustomDesigner* Designer)
{
    if (Components.empty())
        return nullptr;
    std::vector<std::unique_ptr<TpgnPropertyList>> lists;
    for (rtl::Persistent* c : Components) {
        lists.push_back(std::make_unique<TpgnPropertyList>(Designer));
        lists.back()->SetComponent(c);
    }
    TpgnPropertyList& first = *lists.front();
    for (size_t k = 1; k < lists.size(); ++k)
        first.FillCommonProperties(*lists[k]);
    for (size_t k = 1; k < lists.size(); ++k) {
        lists[k]->FillCommonProperties(first);
        first.AddProperties(*lists[k]);
        lists[k].reset();
    }
    return std::move(lists.front());
}

void pgnHideProperties(const rtl::ClassInfo* ClassRef, const QString& Props)
{
    rtl::StringList names;
    pgnSetCommaText(Props, names);
    for (int i = 0; i < names.Count(); ++i)
        pgnPropertyEditors().RegisterHidden(ClassRef, names.Strings(i));
}
