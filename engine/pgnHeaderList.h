#pragma once

// The bands the engine repeats at the top of every new page or page column, in the order they
// are repeated.

#include <memory>
#include <vector>

class TpgnBand;

// One band to repeat. Fields are public: the engine empties Band of a report title once it is
// printed, and the item stays in place.
class TpgnHeaderListItem
{
public:
    // nullptr: an empty item (the page had no such band).
    TpgnBand* Band = nullptr;
    // The CurX offset at which the band is repeated.
    double Left = 0;
    // Added while a keep-together block was running.
    bool IsInKeepList = false;
};

class TpgnHeaderList
{
public:
    TpgnHeaderList() = default;
    ~TpgnHeaderList() { Clear(); }
    TpgnHeaderList(const TpgnHeaderList&) = delete;
    TpgnHeaderList& operator=(const TpgnHeaderList&) = delete;

    // Frees all items.
    void Clear();
    int Count() const { return static_cast<int>(FList.size()); }
    // Raises rtl::EListError "List index out of bounds (%d)" outside 0..Count-1.
    TpgnHeaderListItem* Items(int Index) const;
    // Appends an item (Band may be nullptr).
    void AddItem(TpgnBand* Band, double Left, bool InKeepList);
    // Removes and frees the first item of Band; nothing when there is none.
    void RemoveItem(TpgnBand* Band);

private:
    std::vector<std::unique_ptr<TpgnHeaderListItem>> FList;
};
