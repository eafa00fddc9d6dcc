/*
 * Owns the items that name bands to repeat, in a vector of unique pointers, so removing or
 * clearing frees them. The raw pointer from Items stays valid until that item is removed or the
 * list is cleared.
 */
#include "engine/pgnHeaderList.h"

#include "model/pgnClassBand.h"
#include "rtl/Exception.h"

#include <QString>

#include <algorithm>

void TpgnHeaderList::Clear()
{
    FList.clear();
}

TpgnHeaderListItem* TpgnHeaderList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FList[static_cast<size_t>(Index)].get();
}

void TpgnHeaderList::AddItem(TpgnBand* Band, double Left, bool InKeepList)
{
    auto item = std::make_unique<TpgnHeaderListItem>();
    item->Band.Set(Band);
    item->Left = Left;
    item->IsInKeepList = InKeepList;
    FList.push_back(std::move(item));
}

void TpgnHeaderList::RemoveItem(const TpgnBand* Band)
{
    // Compares each link's current target. Items whose band was freed or never set therefore match
    // only a nullptr Band.
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [Band](const std::unique_ptr<TpgnHeaderListItem>& i) { return i->Band.Get() == Band; });
    if (it != FList.end())
        FList.erase(it);
}
