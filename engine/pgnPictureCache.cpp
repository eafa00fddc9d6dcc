/*
 * Stores picture bytes back to back in segments, each an in-memory buffer or a temporary file, and
 * records each picture's segment and start offset in TpgnCacheList. An entry's length is never
 * stored: EntrySize derives it from the next entry's offset or from the segment's end. So bytes
 * are only ever appended at a segment's end, in entry order. AddPicture and LoadFromXML append
 * through Add, while GetPicture and SaveToXML read back by seeking to the recorded offsets. The
 * hexadecimal helpers carry entries to and from XML text.
 */
#include "engine/pgnPictureCache.h"

#include "model/pgnClass.h"
#include "model/pgnClassLine.h"
#include "model/pgnXML.h"
#include "platform/BitmapCodec.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"
#include "rtl/TempFile.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <utility>

namespace pgnPictureCache {

void pgnStreamToString(QIODevice& Stream, qint64 Size, QString& S)
{
    // A size of zero or less gives empty text without reading, which is what an entry of zero
    // bytes produces.
    if (Size <= 0) {
        S.clear();
        return;
    }
    const QByteArray bytes = Stream.read(Size);
    // Example: bytes 0x0A 0xFF become "0AFF". read may return fewer than Size bytes at the
    // stream's end, which gives shorter text.
    S = QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {

// The value of one hexadecimal digit of either case, or -1 for any other character.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

void pgnStringToStream(const QString& S, QIODevice& Stream)
{
    // Integer division drops a last odd character, so "0A1" sizes the array to one byte and every
    // index read below stays inside S.
    QByteArray bytes(S.size() / 2, Qt::Uninitialized);
    const QChar* p = S.constData();
    qsizetype n = 0;
    for (; n < bytes.size(); ++n) {
        const int hi = hexDigit(p[2 * n].unicode());
        const int lo = hexDigit(p[2 * n + 1].unicode());
        // Example: "0A1G" decodes 0x0A, then stops at the pair "1G", leaving n at 1.
        if (hi < 0 || lo < 0)
            break;
        bytes[n] = static_cast<char>(hi * 16 + lo);
    }
    bytes.truncate(n);
    // Empty decoded text writes nothing. A short write raises.
    if (!bytes.isEmpty() && Stream.write(bytes) != bytes.size())
        throw rtl::EFileError(QStringLiteral("Stream write error"));
}

} // namespace pgnPictureCache

// ---- entry list ----

TpgnCacheItem& TpgnCacheList::Add()
{
    return FItems.emplace_back();
}

const TpgnCacheItem& TpgnCacheList::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<size_t>(Index)];
}

void TpgnCacheList::RemoveLast()
{
    // An empty list is left as it is.
    if (!FItems.empty())
        FItems.pop_back();
}

// ---- cache ----

TpgnPictureCache::TpgnPictureCache(qint64 ASegmentLimit) : FSegmentLimit(std::max<qint64>(ASegmentLimit, 1)) {}

TpgnPictureCache::~TpgnPictureCache()
{
    Clear();
}

void TpgnPictureCache::Swap(TpgnPictureCache& Other) noexcept
{
    std::swap(FItems, Other.FItems);
    std::swap(FCacheStreamList, Other.FCacheStreamList);
    std::swap(FTempFile, Other.FTempFile);
    std::swap(FTempDir, Other.FTempDir);
    std::swap(FUseFileCache, Other.FUseFileCache);
    std::swap(FSegmentLimit, Other.FSegmentLimit);
}

void TpgnPictureCache::Clear()
{
    FCacheStreamList.clear(); // closes the files before they are deleted
    // Only file segments have names here, and their files were closed just above, so each one can
    // be deleted.
    for (int i = 0; i < FTempFile.Count(); ++i)
        QFile::remove(FTempFile.Strings(i));
    FTempFile.Clear();
    // Emptying the entries too keeps every entry's Segment below SegmentCount.
    FItems.Clear();
}

void TpgnPictureCache::SetTempDir(const QString& Value)
{
    if (FCacheStreamList.empty())
        FTempDir = Value;
}

void TpgnPictureCache::SetUseFileCache(bool Value)
{
    if (FCacheStreamList.empty())
        FUseFileCache = Value;
}

void TpgnPictureCache::AddSegment()
{
    if (FUseFileCache) {
        // The temporary files go where every temporary file of the library goes; TempDir is kept
        // for the callers that set it.
        const QString name = rtl::createTempFile();
        auto file = std::make_unique<QFile>(name);
        // On failure the file is closed and deleted before raising, and its name is never
        // recorded, so FTempFile stays parallel to the segments.
        if (!file->open(QIODevice::ReadWrite)) {
            const QString reason = file->errorString();
            file.reset();
            QFile::remove(name);
            rtl::raiseFileError("open", name, reason);
        }
        FTempFile.Add(name);
        FCacheStreamList.push_back(std::move(file));
    } else {
        auto buffer = std::make_unique<QBuffer>();
        // The buffer grows as it is written, so its size is the number of bytes it holds.
        buffer->open(QIODevice::ReadWrite);
        FCacheStreamList.push_back(std::move(buffer));
    }
}

void TpgnPictureCache::Add()
{
    // Example with a limit of 100: a last segment of 120 bytes gets a new segment, where the entry
    // starts at offset 0. A segment of 99 bytes still takes the entry, which may then end past the
    // limit.
    if (FCacheStreamList.empty() || FCacheStreamList.back()->size() >= FSegmentLimit)
        AddSegment();
    QIODevice& segment = *FCacheStreamList.back();
    TpgnCacheItem& item = FItems.Add();
    item.Segment = SegmentCount() - 1;
    // The entry starts at the segment's current end, and the seek leaves the write position there
    // for the caller.
    item.Offset = segment.size();
    segment.seek(item.Offset);
}

qint64 TpgnPictureCache::EntrySize(int Index) const
{
    const TpgnCacheItem& item = FItems.Get(Index);
    // Entries of one segment are consecutive and ascending, so the next entry in the same segment
    // marks this one's end. Example: offsets 0 and 40 give 40, and a last entry at 40 in a segment
    // of 100 bytes gives 60.
    if (Index + 1 < FItems.Count()) {
        const TpgnCacheItem& next = FItems.Get(Index + 1);
        if (next.Segment == item.Segment)
            return next.Offset - item.Offset;
    }
    return FCacheStreamList[static_cast<size_t>(item.Segment)]->size() - item.Offset;
}

void TpgnPictureCache::AddPicture(TpgnPictureView* Picture)
{
    if (!Picture)
        return;
    // A missing bitmap, an empty one and one that saves to no bytes are all recorded as index 0,
    // meaning no picture.
    const TBitmap* bitmap = Picture->Picture();
    if (!bitmap || bitmap->IsEmpty()) {
        Picture->SetImageIndex(0);
        return;
    }
    const QByteArray bytes = bitmap->SaveToBytes();
    if (bytes.isEmpty()) {
        Picture->SetImageIndex(0);
        return;
    }
    // Add has moved the last segment to the new entry's offset, so the write below lands there.
    Add();
    QIODevice& segment = *FCacheStreamList.back();
    const qint64 offset = FItems.Get(FItems.Count() - 1).Offset;
    if (segment.write(bytes) != bytes.size()) {
        // Take the entry back, so that a partial picture never shifts the next one's bytes.
        const QString reason = segment.errorString();
        // Cutting the device back to offset makes the segment end where the removed entry began,
        // so EntrySize of earlier entries is unchanged.
        if (auto* file = dynamic_cast<QFile*>(&segment))
            file->resize(offset);
        else if (auto* buffer = dynamic_cast<QBuffer*>(&segment))
            buffer->buffer().truncate(offset);
        FItems.RemoveLast();
        Picture->SetImageIndex(0);
        throw rtl::EFileError(QStringLiteral("Stream write error. %1").arg(reason));
    }
    // After Add, Count is the new entry's zero-based position plus one, which makes the index
    // 1-based.
    Picture->SetImageIndex(FItems.Count());
}

void TpgnPictureCache::GetPicture(TpgnPictureView* Picture)
{
    if (!Picture)
        return;
    const int index = Picture->ImageIndex();
    if (index <= 0 || index > FItems.Count()) {
        Picture->SetPicture(nullptr);
        return;
    }
    if (FCacheStreamList.empty())
        return;
    const TpgnCacheItem& item = FItems.Get(index - 1);
    QIODevice& segment = *FCacheStreamList[static_cast<size_t>(item.Segment)];
    // An entry of zero bytes reads nothing and loads an empty byte array into the bitmap.
    const qint64 size = EntrySize(index - 1);
    try {
        QByteArray bytes;
        if (size > 0) {
            if (!segment.seek(item.Offset))
                throw rtl::EFileError(QStringLiteral("Stream read error. %1").arg(segment.errorString()));
            bytes = segment.read(size);
            if (bytes.size() != size)
                throw rtl::EFileError(QStringLiteral("Stream read error. %1").arg(segment.errorString()));
        }
        // A view without a bitmap receives nothing, even though the read succeeded.
        if (TBitmap* bitmap = Picture->Picture())
            bitmap->LoadFromBytes(bytes);
    } catch (...) {
        // Never leave the picture that was there before in place of the one asked for.
        Picture->SetPicture(nullptr);
        throw;
    }
}

void TpgnPictureCache::SaveToXML(TpgnXMLItem* Item)
{
    Item->Clear();
    // Every segment is rewound first. Entries of one segment are read in order, and each read
    // leaves the position at the next entry's offset, so the check below seeks only when the
    // position is elsewhere.
    for (auto& segment : FCacheStreamList)
        segment->seek(0);
    QString hex;
    for (int i = 0; i < FItems.Count(); ++i) {
        const TpgnCacheItem& item = FItems.Get(i);
        QIODevice& segment = *FCacheStreamList[static_cast<size_t>(item.Segment)];
        const qint64 size = EntrySize(i);
        if (segment.pos() != item.Offset)
            segment.seek(item.Offset);
        // The same hex string is refilled for each entry.
        pgnPictureCache::pgnStreamToString(segment, size, hex);
        // Hexadecimal digits need no escaping.
        Item->Add(QStringLiteral("item"))->SetText(QLatin1String("stream=\"") + hex + QLatin1Char('"'));
    }
}

void TpgnPictureCache::LoadFromXML(TpgnXMLItem* Item)
{
    Clear();
    for (int i = 0; i < Item->Count(); ++i) {
        // Each child goes through Add, so the segment limit and the file or memory mode apply
        // again. The entries come back in child order, with 1-based indexes matching their
        // positions.
        Add();
        // Damaged text cuts the entry short, and the next entry then starts right after the bytes
        // that were written.
        pgnPictureCache::pgnStringToStream(Item->Items(i)->GetProp(QStringLiteral("stream")),
                                           *FCacheStreamList.back());
    }
}
