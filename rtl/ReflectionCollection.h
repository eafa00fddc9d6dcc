#pragma once

#include "rtl/Reflection.h"

#include <functional>
#include <memory>
#include <vector>

namespace rtl {

class Collection;

// An item of a Collection: a reflectable object that knows its list.
class CollectionItem : public Persistent
{
    RTL_DECLARE_CLASS(CollectionItem)
public:
    CollectionItem() = default;
    Collection* GetCollection() const { return FCollection; }
    int Index() const;

private:
    friend class Collection;
    Collection* FCollection = nullptr;
};

// An owning, ordered list of items of one class, created by the factory given at construction.
// Not published itself: owners keep collections in their non-published data.
class Collection : public Persistent
{
    RTL_DECLARE_CLASS(Collection)
public:
    using ItemFactory = std::function<std::unique_ptr<CollectionItem>()>;

    explicit Collection(ItemFactory Factory) : FFactory(std::move(Factory)) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
    CollectionItem* Items(int Index) const;
    // A new item at the end.
    CollectionItem* Add();
    // A new item at Index (0..Count); raises EListError "List index out of bounds (%d)" otherwise.
    CollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    ItemFactory FFactory;
    std::vector<std::unique_ptr<CollectionItem>> FItems;
};

} // namespace rtl
