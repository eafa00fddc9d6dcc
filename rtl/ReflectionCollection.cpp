/*
 * Registers CollectionItem and Collection with the reflection system as subclasses of Persistent,
 * and implements the collection's owning list. Add and Insert take each new item from the stored
 * factory and point it back at the collection. Items and Delete check the index first, and an item
 * finds its own position by scanning its collection.
 */
#include "rtl/ReflectionCollection.h"

namespace rtl {

const ClassInfo& CollectionItem::staticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<CollectionItem>(QStringLiteral("TCollectionItem"), &Persistent::staticClassInfo())
            .build();
    return info;
}

int CollectionItem::Index() const
{
    // An item outside any collection reports -1. So does one its collection no longer holds.
    if (!FCollection)
        return -1;
    for (int i = 0; i < FCollection->Count(); ++i)
        if (FCollection->Items(i) == this)
            return i;
    return -1;
}

const ClassInfo& Collection::staticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<Collection>(QStringLiteral("TCollection"), &Persistent::staticClassInfo()).build();
    return info;
}

CollectionItem* Collection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<size_t>(Index)].get();
}

CollectionItem* Collection::Add()
{
    std::unique_ptr<CollectionItem> item = FFactory();
    item->FCollection = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

CollectionItem* Collection::Insert(int Index)
{
    if (Index < 0 || Index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    std::unique_ptr<CollectionItem> item = FFactory();
    item->FCollection = this;
    // An Index equal to Count appends: with 3 items, Insert(3) places the new item last.
    return FItems.insert(FItems.begin() + Index, std::move(item))->get();
}

void Collection::Delete(int Index)
{
    // Called only for its bounds check, so a bad index raises EListError before erase touches the
    // vector.
    Items(Index);
    FItems.erase(FItems.begin() + Index);
}

} // namespace rtl
