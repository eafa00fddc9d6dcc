#pragma once

// The pictures of prepared pages, kept once each outside the page XML: every stored picture gets a
// 1-based index that the printed object keeps, and its bytes are appended to a segment in memory
// or in a temporary file. Pages being rebuilt read their pictures back by that index.

#include "rtl/StringList.h"

#include <QIODevice>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class TpgnPictureView;
class TpgnXMLItem;

// The cache's hexadecimal stream helpers. Unlike the utilities' pair of the same names, they work
// at the stream's position, because pictures share a segment.
namespace pgnPictureCache {

// Size bytes from the stream's position as hexadecimal text, two upper-case digits per byte; fewer
// when the stream ends first.
void pgnStreamToString(QIODevice& Stream, qint64 Size, QString& S);
// Decodes hexadecimal text (either case; a last odd character is ignored) and writes the bytes at
// the stream's position. Decoding stops at the first pair that is not hexadecimal: only the bytes
// before it are written, so a damaged picture is cut short and then does not decode.
void pgnStringToStream(const QString& S, QIODevice& Stream);

} // namespace pgnPictureCache

// One stored picture: its segment and the offset of its first byte there.
struct TpgnCacheItem
{
    int Segment = 0;
    qint64 Offset = 0;
};

// The entries in index order. Records stay where they are while others are added.
class TpgnCacheList
{
public:
    // A new zeroed record at the end.
    TpgnCacheItem& Add();
    // Raises rtl::EListError outside 0..Count-1.
    const TpgnCacheItem& Get(int Index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }
    // Takes back the record added last (a picture that could not be written).
    void RemoveLast();

private:
    std::deque<TpgnCacheItem> FItems;
};

class TpgnPictureCache
{
public:
    // A segment that holds this many bytes or more (6AAAAAAA hexadecimal) takes no more pictures,
    // so offsets inside a segment stay far below 2 GB.
    static constexpr qint64 DefaultSegmentLimit = 1789569706;

    // ASegmentLimit replaces DefaultSegmentLimit (tests use a small one).
    explicit TpgnPictureCache(qint64 ASegmentLimit = DefaultSegmentLimit);
    // Clears first, so every temporary file is deleted.
    ~TpgnPictureCache();
    TpgnPictureCache(const TpgnPictureCache&) = delete;
    TpgnPictureCache& operator=(const TpgnPictureCache&) = delete;

    // Frees every segment, deletes the temporary files of file segments and empties the entries.
    void Clear();
    // An empty or missing bitmap stores nothing and sets ImageIndex to 0. Otherwise ImageIndex
    // becomes the new entry's number and the bitmap's bytes are appended. Equal pictures are not
    // detected: every call stores a copy. A write that fails takes the entry back, leaves
    // ImageIndex 0 and raises rtl::EFileError.
    void AddPicture(TpgnPictureView* Picture);
    // Reads entry ImageIndex into the object's bitmap. An index of 0, below or beyond the entries
    // empties the bitmap; a cache without segments changes nothing. Bytes that do not decode
    // empty the bitmap and raise platform::EInvalidGraphic; a failed read raises rtl::EFileError.
    void GetPicture(TpgnPictureView* Picture);
    // Replaces Item's children by one "item" per entry, in order, whose attribute "stream" holds the
    // entry's bytes as hexadecimal text.
    void SaveToXML(TpgnXMLItem* Item);
    // Clear, then one entry per child of Item from its "stream" attribute.
    void LoadFromXML(TpgnXMLItem* Item);
    // Exchanges everything with Other: entries, segments, temporary files and settings.
    void Swap(TpgnPictureCache& Other) noexcept;

    // Both take effect only while the cache has no segment.
    void SetTempDir(const QString& Value);
    void SetUseFileCache(bool Value);
    const QString& TempDir() const { return FTempDir; }
    bool UseFileCache() const { return FUseFileCache; }

    int Count() const { return FItems.Count(); }
    int SegmentCount() const { return static_cast<int>(FCacheStreamList.size()); }
    // The names of the temporary files of file segments, parallel to the segments.
    const rtl::StringList& TempFiles() const { return FTempFile; }
    const TpgnCacheList& Items() const { return FItems; }

private:
    // Appends an entry at the end of the last segment (opening a new one first when there is none
    // or the last one is full) and positions that segment at the entry's offset.
    void Add();
    void AddSegment();
    // The entry's bytes run to the next entry in the same segment, else to the segment's end.
    qint64 EntrySize(int Index) const;

    TpgnCacheList FItems;
    std::vector<std::unique_ptr<QIODevice>> FCacheStreamList;
    rtl::StringList FTempFile;
    QString FTempDir;
    bool FUseFileCache = false;
    qint64 FSegmentLimit;
};
