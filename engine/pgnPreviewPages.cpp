/*
 * Implements the prepared report's outline and its name dictionary. The outline lives as nested
 * "item" elements under the document's "outline" element, each holding text, page and top
 * attributes. A cursor, FCurItem, is set by LevelRoot and moved by LevelDown, LevelUp and AddItem,
 * and every read or add works on the cursor's children. The dictionary maps alias names to indices
 * into FSourceNames, which pairs each source name with its object. It rebuilds a sorted list of
 * names lazily and makes up numbered unique names.
 */
#include "engine/pgnPreviewPages.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// An attribute that is a whole number; false when missing or not a number.
bool intProp(const TpgnXMLItem* Item, const QString& Name, int& Value)
{
    if (!Item->PropExists(Name))
        return false;
    bool ok = false;
    // Surrounding spaces are trimmed. A missing or unparsable attribute leaves Value untouched, so
    // the caller's default holds.
    const int v = Item->GetProp(Name).trimmed().toInt(&ok);
    if (ok)
        Value = v;
    return ok;
}

void raiseListIndex(int Index)
{
    throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// ---- outline ----

const rtl::ClassInfo& TpgnOutline::staticClassInfo()
{
    // Built once, on the first call, with TpgnCustomOutline's class info as its parent.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnOutline>(QStringLiteral("TpgnOutline"), &TpgnCustomOutline::staticClassInfo()).build();
    return info;
}

TpgnOutline::TpgnOutline(TpgnCustomPreviewPages* APreviewPages, TpgnXMLDocument& ADocument)
    : TpgnCustomOutline(APreviewPages), FDocument(ADocument)
{}

TpgnXMLItem* TpgnOutline::Root()
{
    // A partial load leaves the outline in the file until it is first asked for.
    TpgnXMLItem* root = FDocument.Root()->FindItem(QStringLiteral("outline"));
    FDocument.LoadItem(root);
    return root;
}

int TpgnOutline::GetCount()
{
    // Zero while no LevelRoot or AddItem has set the cursor.
    return FCurItem ? FCurItem->Count() : 0;
}

void TpgnOutline::AddItem(const QString& Text, int Top)
{
    if (!FCurItem)
        LevelRoot();
    // Without preview pages, every entry is recorded on page 0.
    const int page = FPreviewPages ? FPreviewPages->CurPage() : 0;
    TpgnXMLItem* item = FCurItem->Add(QStringLiteral("item"));
    // Only the text is escaped. Page and top are plain numbers and need no escaping.
    item->SetText(QLatin1String("text=\"") + pgnStrToXML(Text) + QLatin1String("\" page=\"") + QString::number(page) +
                  QLatin1String("\" top=\"") + QString::number(Top) + QLatin1Char('"'));
    // The cursor moves into the new entry, so the next AddItem nests under it unless LevelUp or
    // LevelRoot comes first.
    FCurItem = item;
}

void TpgnOutline::LevelDown(int Index)
{
    if (Index < 0 || Index >= GetCount())
        raiseListIndex(Index);
    FCurItem = FCurItem->Items(Index);
}

void TpgnOutline::LevelRoot()
{
    FCurItem = Root();
}

void TpgnOutline::LevelUp()
{
    // The cursor never climbs above the outline root.
    if (FCurItem && FCurItem != Root() && FCurItem->Parent())
        FCurItem = FCurItem->Parent();
}

void TpgnOutline::GetItem(int Index, QString& Text, int& Page, int& Top)
{
    if (Index < 0 || Index >= GetCount())
        raiseListIndex(Index);
    const TpgnXMLItem* item = FCurItem->Items(Index);
    Text = item->GetProp(QStringLiteral("text"));
    // A missing or non-numeric page or top leaves the caller's variable unchanged.
    intProp(item, QStringLiteral("page"), Page);
    intProp(item, QStringLiteral("top"), Top);
}

void TpgnOutline::ShiftItems(TpgnXMLItem* From, int NewTop)
{
    if (!From || !From->Parent())
        return;
    TpgnXMLItem* parent = From->Parent();
    const int i = parent->IndexOf(From);
    // Only the entry right after From among its siblings is moved, together with all its
    // descendants.
    if (i < 0 || i + 1 >= parent->Count())
        return;
    TpgnXMLItem* next = parent->Items(i + 1);
    int top = 0;
    intProp(next, QStringLiteral("top"), top);
    // Example: a next entry with top 700 and NewTop 20 gives a delta of -680, so a child at page
    // 3, top 750 ends at page 4, top 70. A missing page or top counts as 0.
    const int delta = NewTop - top;

    // The entry and its descendants, without recursion.
    std::vector<TpgnXMLItem*> pending{next};
    while (!pending.empty()) {
        TpgnXMLItem* item = pending.back();
        pending.pop_back();
        int page = 0, itemTop = 0;
        intProp(item, QStringLiteral("page"), page);
        intProp(item, QStringLiteral("top"), itemTop);
        item->SetProp(QStringLiteral("page"), QString::number(page + 1));
        item->SetProp(QStringLiteral("top"), QString::number(itemTop + delta));
        for (int c = 0; c < item->Count(); ++c)
            pending.push_back(item->Items(c));
    }
}

void TpgnOutline::AddFrom(TpgnCustomOutline& Source, int PageOffset)
{
    Source.LevelRoot();
    // Both cursors start at their roots. AddItem moves this outline's cursor into each copy, and
    // Source.LevelDown follows it, so both descend in step.
    LevelRoot();
    // Depth first without recursion: per open level, the next entry to copy and the level's size.
    struct Level
    {
        int Next;
        int Count;
    };
    std::vector<Level> levels{{0, Source.GetCount()}};
    QString text;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.Next >= level.Count) {
            levels.pop_back();
            // The root level was entered without a LevelDown, so popping it needs no LevelUp.
            if (!levels.empty()) {
                Source.LevelUp();
                LevelUp();
            }
            continue;
        }
        const int i = level.Next++;
        int page = 0, top = 0;
        Source.GetItem(i, text, page, top);
        // Pages are shifted by PageOffset through the current page, which AddItem records.
        if (FPreviewPages)
            FPreviewPages->SetCurPage(page + PageOffset);
        AddItem(text, top);
        Source.LevelDown(i);
        levels.push_back({0, Source.GetCount()});
    }
}

TpgnXMLItem* TpgnOutline::GetCurPosition()
{
    const int n = GetCount();
    // Returns the last child of the cursor, or nullptr when it has none or no cursor is set.
    return n > 0 ? FCurItem->Items(n - 1) : nullptr;
}

// ---- dictionary ----

int TpgnDictionary::SourceIndex(const QString& Name) const
{
    const auto it = FAliases.find(Name);
    return it == FAliases.end() ? -1 : it->second;
}

bool TpgnDictionary::Exists(const QString& Name) const
{
    return FAliases.contains(Name);
}

void TpgnDictionary::Add(const QString& Name, const QString& SourceName, TpgnComponent* Obj)
{
    // A duplicate Name still appends its source entry but keeps the first index, and the names
    // list is not marked stale.
    const int index = FSourceNames.AddObject(SourceName, Obj);
    if (FAliases.try_emplace(Name, index).second)
        FNamesListed = false;
}

const rtl::StringList& TpgnDictionary::Names() const
{
    if (!FNamesListed) {
        FNames = rtl::StringList();
        for (const auto& [alias, index] : FAliases)
            FNames.AddObject(alias, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        FNames.SetSorted(true);
        FNamesListed = true;
    }
    return FNames;
}

QString TpgnDictionary::AddUnique(const QString& Base, const QString& SourceName, TpgnComponent* Obj)
{
    const QString name = CreateUniqueName(Base);
    Add(name, SourceName, Obj);
    return name;
}

QString TpgnDictionary::CreateUniqueName(const QString& Base) const
{
    // Halving probes find a free number near the highest one taken in few look-ups.
    int i = 10000;
    // The probes are 10000, 5000 and so on down to 1, stopping at the first name that exists.
    // Example: with Base1 to Base20 taken, the probing stops at 19, the count below passes 19 and
    // 20, and the result is Base21.
    while (i > 1 && !Exists(Base + QString::number(i)))
        i /= 2;
    // The count reached is remembered per Base and probe result, so a later call with the same
    // start skips the numbers already passed.
    int& countedTo = FCountedTo[{Base, i}];
    int n = std::max(i, countedTo);
    while (Exists(Base + QString::number(n)))
        ++n;
    countedTo = n;
    return Base + QString::number(n);
}

TpgnComponent* TpgnDictionary::GetObject(const QString& Name) const
{
    const int i = SourceIndex(Name);
    return i < 0 ? nullptr : static_cast<TpgnComponent*>(FSourceNames.Objects(i));
}

QString TpgnDictionary::GetSourceName(const QString& Name) const
{
    const int i = SourceIndex(Name);
    return i < 0 ? QString() : FSourceNames.Strings(i);
}

void TpgnDictionary::Clear()
{
    FAliases.clear();
    FNames.Clear();
    // The emptied list already matches the emptied aliases, so no rebuild is due.
    FNamesListed = true;
    FSourceNames.Clear();
    FCountedTo.clear();
}
