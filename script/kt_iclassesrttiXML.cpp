// The engine's own XML tree as scripts see it: "TktXMLItem" and "TktXMLDocument". Part of unit
// kt_iclassesrtti.

#include "script/kt_iclassesrtti.h"

#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_xml.h"

#include <mutex>
#include <unordered_map>
#include <vector>

using rtl::Variant;

namespace {

// A script's handle on one item. Made by "TktXMLItem.Create" it owns a new item with its
// children, until the item joins another tree; handed out by Items, Root, Parent, Add or FindItem
// it is a view of an item its tree owns. Once the item is freed (its tree goes, or Clear or a
// load removes it) every use raises, so a script never reaches freed memory.
class TktXMLItemObject : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktXMLItemObject)
public:
    TktXMLItemObject();
    ~TktXMLItemObject() override;

    // Script's view of Item (nil for nullptr): the one it has already, else a new one it owns.
    static TktInstance ViewOf(TktScript* Script, TktXMLItem* Item);
    // Kills the handles on Top's descendants (and on Top itself with WithTop) before they are freed.
    static void ForgetTree(TktXMLItem* Top, bool WithTop);
    // The handle that owns Item (a tree's top made by Create), or nullptr.
    static TktXMLItemObject* OwnerOf(const TktXMLItem* Item);

    // The item; raises EInvalidHandle once it is gone.
    TktXMLItem& Item() const;
    // Lets go of the owned item, which another tree now owns; this handle stays its view.
    void Release() { (void)FOwn.release(); }
    // Made by Create in Script: the script's view of its item from now on, so that Root, Parent
    // and Items lead back to this handle.
    void SetCreator(TktScript* Script)
    {
        if (!FScript)
            FScript = Script;
    }

private:
    TktXMLItemObject(TktXMLItem* View, TktScript* Script);

    TktXMLItem* FItem = nullptr;
    std::unique_ptr<TktXMLItem> FOwn;
    TktScript* FScript = nullptr; // the script it is the view for (nullptr: made outside a script)
};

// The live handles by their items. Scripts are single-threaded, but reports with scripts may be
// built in several threads, each on its own trees: the table they share is locked.
struct ItemHandles
{
    std::mutex Lock;
    std::unordered_multimap<const TktXMLItem*, TktXMLItemObject*> ByItem;
};

ItemHandles& itemHandles()
{
    static ItemHandles handles;
    return handles;
}

void enlist(TktXMLItemObject* Handle, const TktXMLItem* Item)
{
    ItemHandles& h = itemHandles();
    std::lock_guard guard(h.Lock);
    h.ByItem.emplace(Item, Handle);
}

void delist(TktXMLItemObject* Handle, const TktXMLItem* Item)
{
    ItemHandles& h = itemHandles();
    std::lock_guard guard(h.Lock);
    auto [first, last] = h.ByItem.equal_range(Item);
    for (auto it = first; it != last; ++it)
        if (it->second == Handle) {
            h.ByItem.erase(it);
            return;
        }
}

const rtl::ClassInfo& TktXMLItemObject::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktXMLItemObject>(QStringLiteral("TktXMLItem"), &ktObjectClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktXMLItemObject; })
            .build();
    return info;
}

TktXMLItemObject::TktXMLItemObject() : FOwn(std::make_unique<TktXMLItem>())
{
    FItem = FOwn.get();
    enlist(this, FItem);
}

TktXMLItemObject::TktXMLItemObject(TktXMLItem* View, TktScript* Script) : FItem(View), FScript(Script)
{
    enlist(this, FItem);
}

TktXMLItemObject::~TktXMLItemObject()
{
    if (!FItem)
        return;
    delist(this, FItem);
    if (FOwn)
        ForgetTree(FOwn.get(), true);
}

TktInstance TktXMLItemObject::ViewOf(TktScript* Script, TktXMLItem* Item)
{
    if (!Item)
        return 0;
    {
        ItemHandles& h = itemHandles();
        std::lock_guard guard(h.Lock);
        auto [first, last] = h.ByItem.equal_range(Item);
        for (auto it = first; it != last; ++it)
            if (it->second->FScript == Script && Script)
                return ktHandleOf(it->second);
    }
    return ktAdoptObject(Script, std::unique_ptr<rtl::Persistent>(new TktXMLItemObject(Item, Script)));
}

void TktXMLItemObject::ForgetTree(TktXMLItem* Top, bool WithTop)
{
    ItemHandles& h = itemHandles();
    std::lock_guard guard(h.Lock);
    if (h.ByItem.empty())
        return;
    // Without recursion: trees may be as deep as the reader allows.
    std::vector<TktXMLItem*> work;
    if (WithTop)
        work.push_back(Top);
    else
        for (int i = 0; i < Top->Count(); ++i)
            work.push_back(Top->Items(i));
    while (!work.empty()) {
        TktXMLItem* item = work.back();
        work.pop_back();
        auto [first, last] = h.ByItem.equal_range(item);
        for (auto it = first; it != last; ++it)
            it->second->FItem = nullptr;
        h.ByItem.erase(first, last);
        for (int i = 0; i < item->Count(); ++i)
            work.push_back(item->Items(i));
    }
}

TktXMLItemObject* TktXMLItemObject::OwnerOf(const TktXMLItem* Item)
{
    ItemHandles& h = itemHandles();
    std::lock_guard guard(h.Lock);
    auto [first, last] = h.ByItem.equal_range(Item);
    for (auto it = first; it != last; ++it)
        if (it->second->FOwn.get() == Item)
            return it->second;
    return nullptr;
}

TktXMLItem& TktXMLItemObject::Item() const
{
    if (!FItem)
        throw rtl::EInvalidHandle(QStringLiteral("The XML item no longer exists"));
    return *FItem;
}

// A document a script made; it owns its tree.
class TktXMLDocumentObject : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktXMLDocumentObject)
public:
    ~TktXMLDocumentObject() override { TktXMLItemObject::ForgetTree(FDocument.Root(), true); }
    TktXMLDocument& Document() { return FDocument; }

private:
    TktXMLDocument FDocument;
};

const rtl::ClassInfo& TktXMLDocumentObject::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktXMLDocumentObject>(QStringLiteral("TktXMLDocument"), &ktObjectClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktXMLDocumentObject; })
            .build();
    return info;
}

using rtl::methodSelf;

TktXMLItem& itemOf(TktInstance Instance)
{
    return methodSelf<TktXMLItemObject>(Instance).Item();
}

void raiseIndex(int Index)
{
    throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Puts the item a script value stands for into Parent at Index (0..Count).
void insertItem(TktXMLItem& Parent, int Index, const Variant& Value)
{
    if (Index < 0 || Index > Parent.Count())
        raiseIndex(Index);
    auto* handle = rtl::ObjectHandles::objectAs<TktXMLItemObject>(Value.toInt());
    if (!handle)
        throw rtl::EInvalidHandle(QStringLiteral("An XML item is required"));
    TktXMLItem& item = handle->Item();
    // An item inside itself would make a tree without a top, which nothing ever frees.
    for (const TktXMLItem* p = &Parent; p; p = p->Parent())
        if (p == &item)
            throw rtl::Exception(QStringLiteral("An XML item cannot be put inside itself"));
    if (!item.Parent()) {
        // A top item belongs to the handle that made it, or to a document, which keeps its root.
        TktXMLItemObject* owner = TktXMLItemObject::OwnerOf(&item);
        if (!owner)
            throw rtl::Exception(QStringLiteral("The root of a document cannot be moved"));
        owner->Release();
    }
    Parent.InsertItem(Index, &item);
}

Variant callItem(TktInstance Instance, const QString& Name, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    auto is = [&Name](const char* n) { return Name == QLatin1String(n); };
    if (is("CREATE")) {
        methodSelf<TktXMLItemObject>(Instance).SetCreator(Caller->Program());
        return Variant(Instance);
    }
    TktXMLItem& item = itemOf(Instance);
    TktScript* script = Caller->Program();
    if (is("ADDITEM"))
        insertItem(item, item.Count(), p(0));
    else if (is("INSERTITEM"))
        insertItem(item, p(0).toInt(), p(1));
    else if (is("CLEAR")) {
        TktXMLItemObject::ForgetTree(&item, false);
        item.Clear();
    } else if (is("ADD"))
        return Variant(TktXMLItemObject::ViewOf(script, item.Add()));
    else if (is("FIND"))
        return Variant(item.Find(p(0).toString()));
    else if (is("FINDITEM"))
        return Variant(TktXMLItemObject::ViewOf(script, item.FindItem(p(0).toString())));
    else if (is("ROOT"))
        return Variant(TktXMLItemObject::ViewOf(script, item.Root()));
    else if (is("ITEMS.GET")) {
        const int index = p(0).toInt();
        if (index < 0 || index >= item.Count())
            raiseIndex(index);
        return Variant(TktXMLItemObject::ViewOf(script, item.Items(index)));
    } else if (is("PROP.GET"))
        return Variant(item.GetProp(p(0).toString()));
    else if (is("PROP.SET"))
        item.SetProp(p(0).toString(), p(1).toString());
    return Variant(0);
}

Variant getItem(TktInstance Instance, const QString& Name, TktPropertyHelper* Caller)
{
    TktXMLItem& item = itemOf(Instance);
    if (Name == QLatin1String("DATA"))
        return Variant(static_cast<int32_t>(reinterpret_cast<intptr_t>(item.Data())));
    if (Name == QLatin1String("COUNT"))
        return Variant(item.Count());
    if (Name == QLatin1String("NAME"))
        return Variant(item.Name());
    if (Name == QLatin1String("PARENT"))
        return Variant(TktXMLItemObject::ViewOf(Caller->Program(), item.Parent()));
    if (Name == QLatin1String("TEXT"))
        return Variant(item.Text());
    return Variant(0);
}

void setItem(TktInstance Instance, const QString& Name, const Variant& Value)
{
    TktXMLItem& item = itemOf(Instance);
    if (Name == QLatin1String("DATA"))
        item.SetData(reinterpret_cast<void*>(static_cast<intptr_t>(Value.toInt())));
    else if (Name == QLatin1String("NAME"))
        item.SetName(Value.toString());
    else if (Name == QLatin1String("TEXT"))
        item.SetText(Value.toString());
}

Variant callDocument(TktInstance Instance, const QString& Name, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    auto is = [&Name](const char* n) { return Name == QLatin1String(n); };
    if (is("CREATE"))
        return Variant(Instance);
    TktXMLDocument& d = methodSelf<TktXMLDocumentObject>(Instance).Document();
    if (is("SAVETOSTREAM"))
        d.SaveToStream(ktStreamOf(p(0)));
    else if (is("SAVETOFILE"))
        d.SaveToFile(p(0).toString());
    else if (is("LOADFROMSTREAM") || is("LOADFROMFILE")) {
        // Loading frees the root's children; the root itself stays.
        TktXMLItemObject::ForgetTree(d.Root(), false);
        if (is("LOADFROMSTREAM"))
            d.LoadFromStream(ktStreamOf(p(0)));
        else
            d.LoadFromFile(p(0).toString());
    }
    return Variant(0);
}

} // namespace

namespace kt_iclassesrtti {

void RegisterXMLClasses(TktScript* AScript)
{
    const TktCallMethodNewEvent item = [](TktInstance Instance, TktClassRef, const QString& Name,
                                          TktMethodHelper* Caller) { return callItem(Instance, Name, Caller); };
    const TktGetValueNewEvent get = [](TktInstance Instance, TktClassRef, const QString& Name,
                                       TktPropertyHelper* Caller) { return getItem(Instance, Name, Caller); };
    const TktSetValueNewEvent set = [](TktInstance Instance, TktClassRef, const QString& Name, const Variant& Value,
                                       TktPropertyHelper*) { setItem(Instance, Name, Value); };
    if (TktClassVariable* c = AScript->AddClass(&TktXMLItemObject::staticClassInfo(), QStringLiteral("TObject"))) {
        const QString itemType = QStringLiteral("TktXMLItem");
        const QString str = QStringLiteral("String");
        c->AddConstructor(QStringLiteral("constructor Create"), item);
        c->AddMethod(QStringLiteral("procedure AddItem(Item: TktXMLItem)"), item);
        c->AddMethod(QStringLiteral("procedure Clear"), item);
        c->AddMethod(QStringLiteral("procedure InsertItem(Index: Integer; Item: TktXMLItem)"), item);
        c->AddMethod(QStringLiteral("function Add: TktXMLItem"), item);
        c->AddMethod(QStringLiteral("function Find(const Name: String): Integer"), item);
        c->AddMethod(QStringLiteral("function FindItem(const Name: String): TktXMLItem"), item);
        c->AddMethod(QStringLiteral("function Root: TktXMLItem"), item);
        c->AddPropertyEx(QStringLiteral("Data"), QStringLiteral("Integer"), get, set);
        c->AddPropertyEx(QStringLiteral("Count"), QStringLiteral("Integer"), get);
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), itemType, item, true);
        c->AddIndexProperty(QStringLiteral("Prop"), str, str, item);
        c->AddPropertyEx(QStringLiteral("Name"), str, get, set);
        c->AddPropertyEx(QStringLiteral("Parent"), itemType, get);
        c->AddPropertyEx(QStringLiteral("Text"), str, get, set);
    }
    const TktCallMethodNewEvent document = [](TktInstance Instance, TktClassRef, const QString& Name,
                                              TktMethodHelper* Caller) { return callDocument(Instance, Name, Caller); };
    const TktGetValueNewEvent root = [](TktInstance Instance, TktClassRef, const QString&, TktPropertyHelper* Caller) {
        return Variant(TktXMLItemObject::ViewOf(Caller->Program(), methodSelf<TktXMLDocumentObject>(Instance).Document().Root()));
    };
    if (TktClassVariable* c = AScript->AddClass(&TktXMLDocumentObject::staticClassInfo(), QStringLiteral("TObject"))) {
        c->AddConstructor(QStringLiteral("constructor Create"), document);
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), document);
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), document);
        c->AddMethod(QStringLiteral("procedure SaveToFile(const FileName: String)"), document);
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: String)"), document);
        c->AddPropertyEx(QStringLiteral("Root"), QStringLiteral("TktXMLItem"), root);
    }
}

} // namespace kt_iclassesrtti
