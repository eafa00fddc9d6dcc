#pragma once

// The caches of the text measurer (platform/TextMeasurer.cpp), bounded by memory: for that file
// alone.

#include <QHash>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace platform::textcache {

// What the caches of all threads together may hold. A page of text needs a small part of it; a
// report of a million different rows must not keep them all.
constexpr std::size_t kCacheBudget = std::size_t(48) << 20;
// What a cache's set of recent texts may hold: the lines of a text object, asked whether they stay
// inside its box and then drawn, and of the pages a viewer shows again.
constexpr std::size_t kRecentBytes = std::size_t(512) << 10;

// What a table node costs beyond its key and value.
constexpr std::size_t kNodeBytes = 48;

// Values by key in two generations, their bytes counted: a value found in the older generation moves
// to the newer one; rotating drops the older generation and makes the newer one the older.
template <class Key, class Value> class Generations
{
public:
    std::size_t Newer = 0; // bytes in the newer generation
    std::size_t Older = 0;

    std::size_t bytes() const { return Newer + Older; }

    // The value kept for K, or nullptr; Moved is what came over from the older generation.
    Value* find(const Key& K, std::size_t& Moved)
    {
        Moved = 0;
        const auto it = FNewer.find(K);
        if (it != FNewer.end())
            return &it->Held;
        const auto old = FOlder.find(K);
        if (old == FOlder.end())
            return nullptr;
        Entry e = std::move(*old);
        FOlder.erase(old);
        Moved = e.Bytes;
        Older -= e.Bytes;
        Newer += e.Bytes;
        return &FNewer.insert(K, std::move(e))->Held;
    }

    Value& insert(const Key& K, Value V, std::size_t Bytes)
    {
        Newer += Bytes;
        return FNewer.insert(K, Entry{std::move(V), Bytes})->Held;
    }

    void rotate()
    {
        FOlder = std::move(FNewer);
        FNewer = QHash<Key, Entry>();
        Older = Newer;
        Newer = 0;
    }

    void clear()
    {
        FNewer = QHash<Key, Entry>();
        FOlder = QHash<Key, Entry>();
        Newer = Older = 0;
    }

private:
    struct Entry
    {
        Value Held;
        std::size_t Bytes = 0;
    };
    QHash<Key, Entry> FNewer;
    QHash<Key, Entry> FOlder;
};

// The values last put, by key, their bytes counted: the first put goes first. Entries go one at a
// time, so the memory they free is taken again by those that come.
template <class Key, class Value> class RecentValues
{
public:
    std::size_t Bytes = 0;

    Value* find(const Key& K)
    {
        const auto it = FValues.find(K);
        return it == FValues.end() ? nullptr : &it->Held;
    }

    // Keeps V, dropping the oldest values while all would hold more than Limit. A value larger than
    // Limit is held only until the next one is put.
    Value& insert(const Key& K, Value V, std::size_t ValueBytes, std::size_t Limit)
    {
        if (ValueBytes > Limit) {
            FSpill = std::move(V);
            return FSpill;
        }
        trim(Limit - ValueBytes);
        Bytes += ValueBytes;
        FOrder.push_back(K);
        return FValues.insert(K, Entry{std::move(V), ValueBytes})->Held;
    }

    void trim(std::size_t Limit)
    {
        while (Bytes > Limit && !FOrder.empty()) {
            const auto it = FValues.find(FOrder.front());
            Bytes -= it->Bytes;
            FValues.erase(it);
            FOrder.pop_front();
        }
    }

    void clear()
    {
        FValues = QHash<Key, Entry>();
        FOrder = std::deque<Key>();
        FSpill = Value();
        Bytes = 0;
    }

private:
    struct Entry
    {
        Value Held;
        std::size_t Bytes = 0;
    };
    QHash<Key, Entry> FValues;
    std::deque<Key> FOrder;
    Value FSpill{};
};

// Which keys were asked for before, by their hashes: each slot remembers the last key whose hash
// fell there, so a key whose slot another took counts as new once more.
class SeenKeys
{
public:
    static constexpr std::size_t kSlots = 8192;
    static constexpr std::size_t kBytes = kSlots * sizeof(std::size_t);

    // Whether a key of Hash was asked for before; it is remembered from now on. Bytes grows by what
    // the table takes when it is made.
    bool again(std::size_t Hash, std::size_t& Bytes)
    {
        if (FSlots.empty()) {
            FSlots.assign(kSlots, 0);
            Bytes += kBytes;
        }
        // Never 0, which an empty slot holds.
        const std::size_t mark = Hash | 1;
        std::size_t& slot = FSlots[(Hash >> 1) % kSlots];
        const bool seen = slot == mark;
        slot = mark;
        return seen;
    }
    std::size_t bytes() const { return FSlots.empty() ? 0 : kBytes; }
    void clear() { std::vector<std::size_t>().swap(FSlots); }

private:
    std::vector<std::size_t> FSlots;
};

class CacheBase
{
public:
    virtual ~CacheBase() = default;
    // Drops the older kept generation and makes the newer one the older.
    virtual void rotateKept() = 0;
    // Brings the recent set within Limit bytes.
    virtual void trimRecent(std::size_t Limit) = 0;
    virtual void clear() = 0;
};

// The memory of one thread's caches and its share of the budget. Each cache keeps two generations;
// what is used is found in the newer one or moved there. When the newer generations together pass
// half of what the share keeps, every cache drops its older generation and its newer one becomes the
// older: what was used since stays, the rest goes. A cache of texts keeps a text only when it is asked
// for again after its first time has left the cache's recent set, which serves the requests that
// follow at once (a text object asks whether its lines stay inside its box, then draws them). The
// bytes counted are the texts' and values' own plus an allowance for the table's node.
class CacheLedger
{
public:
    std::vector<CacheBase*> Caches;
    // This state's part of the budget, set when a request starts or by a thread that reclaims memory.
    std::size_t Share = kCacheBudget;
    std::size_t KeptNewer = 0; // bytes in the newer kept generations
    std::size_t KeptOlder = 0;
    std::size_t Recent = 0; // in the recent sets and the tables of keys seen
    // What the registry of states counts for this one.
    std::size_t Published = 0;

    std::size_t held() const { return KeptNewer + KeptOlder + Recent; }
    // What each recent set may hold, and the kept generations together.
    std::size_t recentLimit() const { return std::min(kRecentBytes, Share / 32); }
    std::size_t keptLimit() const { return Share / 4 * 3; }

    // After each request: keeps to the share.
    void trim()
    {
        // A recent set keeps to its limit as values come, and to a smaller one when the share shrinks.
        const std::size_t recent = recentLimit();
        if (recent < FRecentLimit)
            for (CacheBase* c : Caches)
                c->trimRecent(recent);
        FRecentLimit = recent;
        const std::size_t kept = keptLimit();
        for (int round = 0; round < 2 && (KeptNewer > kept / 2 || KeptNewer + KeptOlder > kept); ++round)
            for (CacheBase* c : Caches)
                c->rotateKept();
        if (held() > Share)
            for (CacheBase* c : Caches)
                c->clear();
    }

private:
    std::size_t FRecentLimit = kRecentBytes;
};

// One cache of a thread. A reference it gives stays good until the next request to the same cache.
template <class Key, class Value> class GenerationCache : public CacheBase
{
public:
    // Admitting: a value is kept only when its key is asked for again after leaving the recent set.
    GenerationCache(CacheLedger& Ledger, bool Admitting) : FLedger(Ledger), FAdmitting(Admitting)
    {
        Ledger.Caches.push_back(this);
    }

    Value* find(const Key& K)
    {
        if (Value* recent = FRecent.find(K))
            return recent;
        std::size_t moved = 0;
        Value* kept = FKept.find(K, moved);
        FLedger.KeptOlder -= moved;
        FLedger.KeptNewer += moved;
        return kept;
    }

    // Keeps V for K, Bytes what it holds: in the kept generations when admitted and at most an
    // eighth of what they may hold, else in the recent set.
    Value& put(const Key& K, Value V, std::size_t Bytes)
    {
        Bytes += kNodeBytes;
        const bool admitted = !FAdmitting || FSeen.again(qHash(K, 0), FLedger.Recent);
        if (admitted && Bytes <= FLedger.keptLimit() / 8) {
            FLedger.KeptNewer += Bytes;
            return FKept.insert(K, std::move(V), Bytes);
        }
        FLedger.Recent -= FRecent.Bytes;
        Value& held = FRecent.insert(K, std::move(V), Bytes, FLedger.recentLimit());
        FLedger.Recent += FRecent.Bytes;
        return held;
    }

    void rotateKept() override
    {
        FLedger.KeptOlder -= FKept.Older;
        FLedger.KeptNewer -= FKept.Newer;
        FKept.rotate();
        FLedger.KeptOlder += FKept.Older;
    }

    void trimRecent(std::size_t Limit) override
    {
        FLedger.Recent -= FRecent.Bytes;
        FRecent.trim(Limit);
        FLedger.Recent += FRecent.Bytes;
    }

    void clear() override
    {
        FLedger.KeptNewer -= FKept.Newer;
        FLedger.KeptOlder -= FKept.Older;
        FLedger.Recent -= FRecent.Bytes + FSeen.bytes();
        FKept.clear();
        FRecent.clear();
        FSeen.clear();
    }

private:
    CacheLedger& FLedger;
    const bool FAdmitting;
    Generations<Key, Value> FKept;
    RecentValues<Key, Value> FRecent;
    SeenKeys FSeen;
};

} // namespace platform::textcache
