/*
 * Keeps named values in collections. TpgnVariables is a flat list in which an entry whose name
 * starts with a blank is a category heading, and the entries after it, up to the next heading or a
 * nameless entry, belong to that category. TpgnArray is a plain list of names and values keyed by
 * any variant. Names compare without regard to case. Entries pass to and from XML through the
 * serializer, one "item" element per entry under a "variables" root. One shared TpgnVariables is
 * created on first request and freed at program exit or on explicit request.
 */
#include "model/pgnVariables.h"

#include "model/pgnFileIO.h"
#include "model/pgnXML.h"
#include "model/pgnXMLSerializer.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace {

bool sameVariableName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool isHeading(const QString& Name)
{
    return Name.startsWith(QLatin1Char(' '));
}

// An entry that ends a category's run: the next heading or an entry without a name.
bool endsRun(const QString& Name)
{
    return Name.isEmpty() || isHeading(Name);
}

// The serializer's attribute text of an entry, without the blank in front of the first attribute
// (the writer puts one between the element name and its text).
QString entryText(TpgnXMLSerializer& Serializer, rtl::Persistent* Entry)
{
    QString text = Serializer.ObjToXML(Entry);
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return text;
}

} // namespace

// ---- TpgnVariable ----

const rtl::ClassInfo& TpgnVariable::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnVariable>(QStringLiteral("TpgnVariable"),
                                        &rtl::CollectionItem::staticClassInfo())
            .string(QStringLiteral("Name"), &TpgnVariable::Name, &TpgnVariable::SetName)
            .variant(QStringLiteral("Value"), &TpgnVariable::Value, &TpgnVariable::SetValue)
            .build();
    return info;
}

void TpgnVariable::Assign(const rtl::Persistent* Source)
{
    // A source of any other type is ignored without raising.
    if (const auto* other = dynamic_cast<const TpgnVariable*>(Source)) {
        FName = other->FName;
        FValue = other->FValue;
    }
}

// ---- TpgnVariables ----

const rtl::ClassInfo& TpgnVariables::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnVariables>(QStringLiteral("TpgnVariables"), &rtl::Collection::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TpgnVariables; })
            .build();
    return info;
}

TpgnVariables::TpgnVariables() : rtl::Collection([] { return std::make_unique<TpgnVariable>(); }) {}

int TpgnVariables::IndexOf(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameVariableName(Items(i)->Name(), Name))
            return i;
    return -1;
}

rtl::Variant TpgnVariables::GetVariable(const QString& Index) const
{
    const int i = IndexOf(Index);
    // An unknown name gives a null variant, not an error.
    return i < 0 ? rtl::Variant::null() : Items(i)->Value();
}

void TpgnVariables::SetVariable(const QString& Index, const rtl::Variant& Value)
{
    const int i = IndexOf(Index);
    // An unknown name is appended at the end, so it joins the run of the last category when one
    // exists; a name starting with a blank becomes a heading itself.
    TpgnVariable* entry = i < 0 ? Add() : Items(i);
    if (i < 0)
        entry->SetName(Index);
    entry->SetValue(Value);
}

void TpgnVariables::GetCategoriesList(rtl::StringList& List, bool ClearList) const
{
    if (ClearList)
        List.Clear();
    for (int i = 0; i < Count(); ++i) {
        const QString& name = Items(i)->Name();
        if (isHeading(name))
            List.Add(name.mid(1, 255));
    }
}

void TpgnVariables::GetVariablesList(const QString& Category, rtl::StringList& List) const
{
    List.Clear();
    int first = 0;
    // An empty category lists the entries in front of the first heading, starting at position 0.
    if (!Category.isEmpty()) {
        first = IndexOf(QLatin1Char(' ') + Category);
        if (first < 0)
            return;
        ++first;
    }
    for (int i = first; i < Count() && !endsRun(Items(i)->Name()); ++i)
        List.Add(Items(i)->Name());
}

void TpgnVariables::AddVariable(const QString& ACategory, const QString& AName, const rtl::Variant& AValue)
{
    // Adding needs an existing heading; for an unknown category nothing is added.
    const int heading = IndexOf(QLatin1Char(' ') + ACategory);
    if (heading < 0)
        return;
    // A name already present anywhere, even under another category, only gets its value replaced
    // and stays where it is.
    const int existing = IndexOf(AName);
    if (existing >= 0) {
        Items(existing)->SetValue(AValue);
        return;
    }
    int end = heading + 1;
    // The new entry goes at the end of the category's run: with " A", x, " B", a new entry for A
    // lands between x and " B".
    while (end < Count() && !endsRun(Items(end)->Name()))
        ++end;
    TpgnVariable* entry = Insert(end);
    entry->SetName(AName);
    entry->SetValue(AValue);
}

void TpgnVariables::DeleteCategory(const QString& Name)
{
    const int heading = IndexOf(QLatin1Char(' ') + Name);
    if (heading < 0)
        return;
    // Deleting at the same index moves the next entry into place, so the loop removes the run; a
    // nameless entry ends it and survives.
    Delete(heading);
    while (heading < Count() && !endsRun(Items(heading)->Name()))
        Delete(heading);
}

void TpgnVariables::DeleteVariable(const QString& Name)
{
    const int i = IndexOf(Name);
    if (i >= 0)
        Delete(i);
}

void TpgnVariables::LoadFromFile(const QString& FileName)
{
    pgnReadFile(FileName, [this](QIODevice& Stream) { LoadFromStream(Stream); });
}

void TpgnVariables::LoadFromStream(QIODevice& Stream)
{
    // Cleared before parsing, so a stream whose root is not "variables" leaves the list empty.
    Clear();
    TpgnXMLDocument doc;
    doc.LoadFromStream(Stream);
    if (sameVariableName(doc.Root()->Name(), QStringLiteral("variables")))
        LoadFromXMLItem(doc.Root(), doc.OldVersion());
}

void TpgnVariables::LoadFromXMLItem(TpgnXMLItem* Item, bool OldXMLFormat)
{
    Clear();
    // The document's OldVersion flag is passed on to the serializer; only "item" children become
    // entries, and other child elements are skipped.
    TpgnXMLSerializer serializer(nullptr);
    serializer.SetOldFormat(OldXMLFormat);
    for (int i = 0; i < Item->Count(); ++i) {
        TpgnXMLItem* child = Item->Items(i);
        if (sameVariableName(child->Name(), QStringLiteral("item")))
            serializer.XMLToObj(child->Text(), Add());
    }
}

void TpgnVariables::SaveToFile(const QString& FileName)
{
    pgnWriteFile(FileName, [this](QIODevice& Stream) { SaveToStream(Stream); });
}

void TpgnVariables::SaveToStream(QIODevice& Stream)
{
    TpgnXMLDocument doc;
    doc.SetAutoIndent(true);
    doc.Root()->SetName(QStringLiteral("variables"));
    SaveToXMLItem(doc.Root());
    doc.SaveToStream(Stream);
}

void TpgnVariables::SaveToXMLItem(TpgnXMLItem* Item)
{
    TpgnXMLSerializer serializer(nullptr);
    for (int i = 0; i < Count(); ++i)
        Item->Add(QStringLiteral("item"))->SetText(entryText(serializer, Items(i)));
}

// ---- TpgnArray ----

const rtl::ClassInfo& TpgnArray::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnArray>(QStringLiteral("TpgnArray"), &rtl::Collection::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TpgnArray; })
            .build();
    return info;
}

TpgnArray::TpgnArray() : rtl::Collection([] { return std::make_unique<TpgnVariable>(); }) {}

int TpgnArray::IndexOf(const rtl::Variant& Name) const
{
    // A variant key is compared through its text form, case-insensitively.
    const QString name = rtl::varToStr(Name);
    for (int i = 0; i < Count(); ++i)
        if (sameVariableName(Items(i)->Name(), name))
            return i;
    return -1;
}

rtl::Variant TpgnArray::GetVariable(const rtl::Variant& Index) const
{
    const int i = IndexOf(Index);
    return i < 0 ? rtl::Variant::null() : Items(i)->Value();
}

void TpgnArray::SetVariable(const rtl::Variant& Index, const rtl::Variant& Value)
{
    const int i = IndexOf(Index);
    TpgnVariable* entry = nullptr;
    if (i >= 0) {
        entry = Items(i);
    } else {
        entry = static_cast<TpgnVariable*>(Add());
        entry->SetName(rtl::varToStr(Index));
    }
    entry->SetValue(Value);
}

// ---- the shared list ----

namespace {

// The pointer and its guard are trivially destroyed, so code running late in program end finds
// out safely whether the list still exists.
constinit std::mutex gGlobalVariablesLock;
constinit TpgnVariables* gGlobalVariables = nullptr;
constinit bool gFreeVariablesAtExit = false;

} // namespace

TpgnVariables& pgnGlobalVariables()
{
    std::lock_guard guard(gGlobalVariablesLock);
    if (!gGlobalVariables) {
        // Created on first use; after pgnFreeGlobalVariables, the next call creates a fresh, empty
        // list.
        gGlobalVariables = new TpgnVariables;
        // The exit handler is registered once only, even when the list is freed and created again
        // later.
        if (!gFreeVariablesAtExit) {
            gFreeVariablesAtExit = true;
            std::atexit(pgnFreeGlobalVariables);
        }
    }
    return *gGlobalVariables;
}

void pgnFreeGlobalVariables()
{
    TpgnVariables* list = nullptr;
    {
        std::lock_guard guard(gGlobalVariablesLock);
        // The pointer is taken out under the lock and deleted outside it, so the destruction never
        // runs while the lock is held; a second call finds nullptr and deletes nothing.
        list = std::exchange(gGlobalVariables, nullptr);
    }
    delete list;
}
