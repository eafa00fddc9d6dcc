#pragma once

// The bands the engine repeats at the top of every new page or page column, in the order they
// are repeated.

#include "rtl/Link.h"

#include <memory>
#include <vector>

class TpgnBand;

// One band to repeat. Fields are public: the engine empties Band of a report title once it is
// printed, and the item stays in place.
class TpgnHeaderListItem
{
public:
    // Reads nullptr for an empty item (the page had no such band) and once the band is freed: a
    // host's code or the report's script may free it while the build goes on.
    rtl::Link<TpgnBand> Band;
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
    void RemoveItem(const TpgnBand* Band);

private:
    std::vector<std::unique_ptr<TpgnHeaderListItem>> FList;
};
