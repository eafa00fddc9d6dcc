#pragma once

// The XML document every file of the report library is read into and written from: a tree of
// items, each with a name, its attributes kept as one raw text (decoded only when asked for) and
// its children. Items of big documents may be swapped out to a temporary file and read back.

#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <QIODevice>
#include <QString>

#include <QByteArrayView>

#include <memory>
#include <string>
#include <new>
#include <span>
#include <utility>
#include <vector>

// Raised for every malformed file; the message is always "Invalid file format".
class TpgnInvalidXMLException : public rtl::Exception
{
public:
    TpgnInvalidXMLException();
};

// Escapes LF, CR, double quote, ampersand, less-than and greater-than as decimal character
// references; the six characters "&quot;" become "&#34;".
QString pgnStrToXML(const QString& S);
// Decodes numeric references and &quot; &amp; &lt; &gt;. Raises rtl::EConvertError when the digits
// of a numeric reference do not convert.
QString pgnXMLToStr(const QString& S);
// Attribute text of a value: integers in decimal, floating and currency values in their shortest
// text with the user's decimal separator, dates as the date alone in the user's short date format,
// Booleans as "1"/"0", texts escaped; Empty, Null, 64-bit integers and arrays as the empty text.
QString pgnValueToXML(const rtl::Variant& Value);

// An element name shared by the items that have it (names repeat throughout a file).
struct TpgnXMLName;

// One element. An item owns its children; deleting an item takes it out of its parent's list.
// Items read from a file live in shared blocks of the reader (with their attribute texts and child
// lists), so that a big file costs few, densely used pages; deleting any item frees it the way it
// was made, and a block is freed with the last thing in it, whichever tree that is in by then.
class TpgnXMLItem
{
public:
    TpgnXMLItem();
    ~TpgnXMLItem();
    TpgnXMLItem(const TpgnXMLItem&) = delete;
    TpgnXMLItem& operator=(const TpgnXMLItem&) = delete;
    // Frees the item's memory as it was made (heap or block).
    static void operator delete(TpgnXMLItem* Item, std::destroying_delete_t);

    // Frees every child; an unloadable item becomes not loaded.
    void Clear();
    TpgnXMLItem* Add();
    TpgnXMLItem* Add(const QString& Name);
    // Appends Item (taking ownership) and takes it out of its former parent's list; adding an
    // item to its own parent moves it to the end.
    void AddItem(TpgnXMLItem* Item);
    void AddItem(std::unique_ptr<TpgnXMLItem> Item) { AddItem(Item.release()); }
    void InsertItem(int Index, TpgnXMLItem* Item);
    // Index of the first child named Name (ignoring case), -1 when none.
    int Find(const QString& Name) const;
    // That child, appended when there is none.
    TpgnXMLItem* FindItem(const QString& Name);
    int IndexOf(const TpgnXMLItem* Item) const;
    TpgnXMLItem* Root();

    // Attribute access by name (ignoring case); the attribute text keeps its order.
    QString GetProp(const QString& Index) const;
    void SetProp(const QString& Index, const QString& Value);
    bool PropExists(const QString& Index) const;
    void DeleteProp(const QString& Index);

    qint64 Offset() const { return FExtra ? FExtra->Offset : 0; }
    void SetOffset(qint64 Value);
    bool Loaded() const { return FLoaded; }
    bool Unloadable() const { return FUnloadable; }
    void SetUnloadable(bool Value) { FUnloadable = Value; }
    void* Data() const { return FExtra ? FExtra->Data : nullptr; }
    void SetData(void* Value);
    const QString& Name() const;
    void SetName(const QString& Value);
    // The raw attribute text, kept exactly: a blank it begins with is written as part of it, so
    // texts built from attribute lists start with the first attribute. Held as UTF-8 and
    // converted on each call.
    QString Text() const;
    void SetText(const QString& Value);
    TpgnXMLItem* Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FCount); }
    // Raises rtl::EListError outside 0..Count-1.
    TpgnXMLItem* Items(int Index) const;

private:
    friend class TpgnXMLReader;
    friend class TpgnXMLWriter;
    friend class TpgnXMLDocument;

    // Position of Index's attribute name in the UTF-8 text; -1 when absent, -2 when only the
    // UTF-16 text can tell (a name or a compared place that is not ASCII).
    qsizetype FindProp(QByteArrayView Index) const;
    void Detach(TpgnXMLItem* Child);
    QByteArrayView TextBytes() const { return QByteArrayView(FText, static_cast<qsizetype>(FTextSize)); }
    // Replaces the text by a heap copy of Bytes.
    void SetTextBytes(QByteArrayView Bytes);
    void ReleaseText();
    void ReleaseItems();
    void AppendChild(TpgnXMLItem* Item);
    // Shares Name (null: the empty name).
    void SetSharedName(TpgnXMLName* Name);

    // What few items have, kept apart to keep every item small.
    struct Extra
    {
        void* Data = nullptr;
        qint64 Offset = 0;
    };
    Extra& MakeExtra();

    TpgnXMLName* FName = nullptr;
    char* FText = nullptr; // UTF-8, FTextSize bytes
    TpgnXMLItem** FItems = nullptr;
    TpgnXMLItem* FParent = nullptr;
    Extra* FExtra = nullptr;
    quint32 FTextSize = 0;
    quint32 FCount = 0;
    quint32 FCapacity = 0;
    bool FLoaded : 1 = true;
    bool FUnloadable : 1 = false;
    // Left in the stream by a partial load though it carries no swap mark (see TpgnXMLDocument::
    // SetLeftUnread): written without the mark, and a plain item once loaded or cleared.
    bool FLeftUnmarked : 1 = false;
    // Where the item, its text and its child list were made: a reader's block or the heap.
    bool FInBlock : 1 = false;
    bool FTextInBlock : 1 = false;
    bool FItemsInBlock : 1 = false;
    bool FExtraInBlock : 1 = false;
};

// Bytes held by the blocks of items read from files, for measuring.
size_t pgnXMLBlockMemory();

// Reads the dialect from a stream, from the stream's current position. Destroying the reader
// puts the stream's position right after the last byte it consumed.
class TpgnXMLReader
{
public:
    // Files nested deeper than this are rejected as malformed.
    static constexpr int MaxDepth = 10000;
    // Bytes read from the stream at a time, at most.
    static constexpr qsizetype BufferSize = 64 * 1024;

    explicit TpgnXMLReader(QIODevice& Stream);
    ~TpgnXMLReader();
    TpgnXMLReader(const TpgnXMLReader&) = delete;
    TpgnXMLReader& operator=(const TpgnXMLReader&) = delete;

    // Reads the prologue; raises when the first tag is not "<?xml ...".
    void ReadHeader();
    // Reads one element into Item. Elements with an end tag marked ld="0" lose the mark and become
    // unloadable; with ReadChildren false they are also left on the stream (their offset kept)
    // instead of being read into memory. Elements still open where the data ends are closed
    // silently (see Unclosed).
    void ReadRootItem(TpgnXMLItem* Item, bool ReadChildren = true);
    // Reads the next tag (comments and text between tags skipped); empty at the end of data.
    void ReadItem(QString& Name, QString& Text);
    // Reads the swap index a writer may leave after the root element (see TpgnXMLWriter::
    // WriteSwapIndex), from the stream's end, keeping the stream's position. A partial read then
    // steps over each swapped element it lists instead of checking it tag by tag, once the end tag
    // the index names is found in place; an index that does not parse is ignored whole.
    void ReadSwapIndex();
    // A partial read stepped over an element by the swap index.
    bool UsedSwapIndex() const { return FUsedSwapIndex; }
    // Forgets the swap index: the next read checks every swapped element tag by tag.
    void DropSwapIndex();
    // Names of the root's children that a read without children leaves in the stream, unmarked
    // (not owned; null for none).
    void SetLeftUnread(const std::vector<QString>* Names) { FLeftUnread = Names; }

    // Attribute texts are 8-bit (the old prologue) rather than UTF-8.
    bool OldFormat() const { return FOldFormat; }
    void SetOldFormat(bool Value) { FOldFormat = Value; }
    qint64 Position() const { return FBufStart + (FBufPos - FBuffer.get()); }
    // The last ReadRootItem reached the end of the data before its element closed.
    bool Unclosed() const { return FUnclosed; }
    void SetPosition(qint64 Value);

private:
    // Fills the buffer from the position on, with at most Want bytes (fewer at the data's end).
    bool ReadBuffer(qint64 Want = BufferSize);
    // Reads the next tag's raw bytes (FTagView); false at the end of data outside a tag.
    bool ReadTag();
    // Skips to the end of a comment; false when the data ends first.
    bool SkipComment();
    [[noreturn]] void RaiseException();
    // The shared name (null for the empty name).
    TpgnXMLName* NameFromBytes(const char* Data, qsizetype Size);
    QString TextFromBytes(const char* Data, qsizetype Size) const;
    // The attribute text as the UTF-8 an item keeps (in the tag buffer or FConverted).
    QByteArrayView Utf8FromBytes(const char* Data, qsizetype Size);
    // Moves to Value, keeping the read buffer when Value lies in it.
    void MoveTo(qint64 Value);
    // Steps over the swapped element whose start tag (named Name) begins at Start and has just
    // been read, when the swap index knows where it ends and the end tag is there, and over the
    // rest of its run (see TpgnXMLWriter::WriteSwapIndex) when WholeRun and the run's last end tag
    // is there; answers how many elements it stepped over, or 0, staying where it was.
    size_t SkipIndexed(qint64 Start, QByteArrayView Name, bool WholeRun);

    QIODevice& FStream;
    // Only the bytes a read filled are looked at, so the buffer is never cleared.
    std::unique_ptr<char[]> FBuffer;
    const char* FBufPos = nullptr;
    const char* FBufEnd = nullptr;
    qint64 FBufStart = 0; // stream position of FBuffer[0]
    qint64 FSize = 0;
    bool FOldFormat = false;
    bool FUnclosed = false;
    bool FUsedSwapIndex = false;
    // Start and end (stream positions, ascending) of the swapped elements a writer listed, and
    // the last entry of the run each begins or continues (itself where no runs were written), held
    // in a piece of the reader's block or on the heap.
    struct IndexEntry
    {
        qint64 Start;
        qint64 End;
        size_t RunLast;
    };
    std::span<IndexEntry> FSwapIndex;
    IndexEntry* FSwapIndexPiece = nullptr;
    size_t FSwapIndexPieceSize = 0;
    std::unique_ptr<IndexEntry[]> FSwapIndexHeap;
    size_t FSwapNext = 0; // the entry after the last element stepped over
    const std::vector<QString>* FLeftUnread = nullptr;
    std::string FSkipName;
    // The bytes of the last tag read: where they lie in the read buffer, or in FTag when the tag
    // crossed the buffer's end. Valid until the buffer moves.
    QByteArrayView FTagView;
    std::vector<char> FTag;
    QByteArray FConverted;
    QByteArray FMarked; // the last attribute text found with the swap mark
    QByteArray FUnmarked; // and without it
    struct NameCache;
    std::unique_ptr<NameCache> FNames;
    struct Blocks;
    std::unique_ptr<Blocks> FBlocks;
};

// Writes the dialect to a stream, each tag in the form from which the reader gives back exactly
// the item's name and text: one blank between name and text (a blank the text begins with is its
// own), the swap mark and an end tag for swappable items.
class TpgnXMLWriter
{
public:
    explicit TpgnXMLWriter(QIODevice& Stream);
    ~TpgnXMLWriter();
    TpgnXMLWriter(const TpgnXMLWriter&) = delete;
    TpgnXMLWriter& operator=(const TpgnXMLWriter&) = delete;

    void WriteHeader();
    // Writes RootItem and its descendants; swapped-out items are fetched from TempStream.
    void WriteRootItem(TpgnXMLItem* RootItem);
    // Writes what is pending; also done by the destructor (which cannot report errors).
    void FlushBuffer();
    // Bytes written so far, pending ones included.
    qint64 Offset() const { return FWritten + FBuffer.size(); }
    // Notes where each outermost element written with the swap mark begins and ends.
    void SetRecordSwapped(bool Value) { FRecordSwapped = Value; }
    // With recording on, the root's children of these names (not owned; null for none) are noted
    // too, so that a partial read leaving them in the stream steps over them as well.
    void SetRecordedNames(const std::vector<QString>* Names) { FRecordedNames = Names; }
    // After the root element: a comment listing the recorded elements, so that a partial read
    // finds them without reading them. Its form: "<!--swapindex" then, for each element, a blank,
    // its distance from the end of the one before (from the header for the first), a comma and its
    // length, then " @", the comment's own offset, and "-->". Offsets count from the header.
    // Nothing is written when no element was recorded.
    // Right before it, when some recorded elements follow each other as siblings with byte-equal
    // start tags and only line breaks and indentation between them (a report's pages), comes
    // "<!--swapruns", a blank and the length of each such run (1 for an element in none), in the
    // index's order, then " @", that comment's own offset, and "-->": a partial read then makes the
    // later elements of a run from the first one's tag without reading any of them.
    void WriteSwapIndex();

    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool Value) { FAutoIndent = Value; }
    // The document's swap stream (not owned) and whether its texts are 8-bit.
    void SetTempStream(QIODevice* Value, bool OldFormat = false)
    {
        FTempStream = Value;
        FTempOldFormat = OldFormat;
    }

private:
    void WriteLn();
    // Writes the opening tag (the whole element when it needs no end tag); true when an end tag
    // must follow. Marked tells whether the tag carries the swap mark.
    bool WriteOpenTag(const TpgnXMLItem& Item, bool HasChildren, bool& Marked);

    QIODevice& FStream;
    QByteArray FBuffer;
    qint64 FWritten = 0;
    bool FRecordSwapped = false;
    std::vector<std::pair<qint64, qint64>> FSwapped;
    // Lengths of the runs of FSwapped (see WriteSwapIndex), and what tells where a run goes on:
    // the tags written so far, their count when the last recorded element closed, its start tag.
    std::vector<qint64> FSwappedRuns;
    qint64 FTagsWritten = 0;
    qint64 FTagsAtRecordedEnd = -1;
    QByteArray FRecordedTag;
    const std::vector<QString>* FRecordedNames = nullptr;
    bool FAutoIndent = false;
    QIODevice* FTempStream = nullptr;
    bool FTempOldFormat = false;
};

class TpgnXMLDocument
{
public:
    TpgnXMLDocument();
    ~TpgnXMLDocument();
    TpgnXMLDocument(const TpgnXMLDocument&) = delete;
    TpgnXMLDocument& operator=(const TpgnXMLDocument&) = delete;

    // Clears the root and drops the swap state.
    void Clear();
    // Loads everything from Stream (from its current position); the stream stays the caller's.
    void LoadFromStream(QIODevice& Stream);
    // With AllowPartialLoading, items marked ld="0" stay in Stream, which the document then keeps
    // as its swap stream; otherwise Stream is freed after loading.
    void LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading);
    void SaveToStream(QIODevice& Stream);
    // Loads partially, keeping the file open as the swap stream.
    void LoadFromFile(const QString& FileName);
    // Writes FileName + ".tmp", then renames it over FileName (the old file stays until then),
    // then loads the saved file again.
    void SaveToFile(const QString& FileName);
    // Reads a swapped-out item back (its attribute text keeps any change made meanwhile).
    void LoadItem(TpgnXMLItem* Item);
    // Swaps a loaded, unloadable item out to the document's temporary file.
    void UnloadItem(TpgnXMLItem* Item);
    void CreateTempFile();
    void DeleteTempFile();
    // Exchanges everything with Other: tree, swap stream and temporary file, flags.
    void Swap(TpgnXMLDocument& Other) noexcept;

    TpgnXMLItem* Root() const { return FRoot.get(); }
    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool Value) { FAutoIndent = Value; }
    bool OldVersion() const { return FOldVersion; }
    void SetOldVersion(bool Value) { FOldVersion = Value; }
    // A partial load leaves the root's children of these names in the stream as well, like
    // swapped ones but without the mark, until LoadItem reads them (it is then a plain item).
    void SetLeftUnread(std::vector<QString> Names) { FLeftUnread = std::move(Names); }
    // Saving ends the file with the swap index (see TpgnXMLWriter::WriteSwapIndex).
    bool WriteSwapIndex() const { return FWriteSwapIndex; }
    void SetWriteSwapIndex(bool Value) { FWriteSwapIndex = Value; }
    // Path of the temporary swap file; empty when there is none.
    const QString& TempFile() const { return FTempFile; }
    // Swapped items are read back from the stream of a partial load (no temporary file yet): an
    // unchanged item read from there can be released again with Clear, at no cost.
    bool SwapsFromSource() const { return FTempStream && !FTempFileCreated; }
    // False after a load whose data ended before the root element closed (what was read is kept),
    // or that found no root element.
    bool Complete() const { return FComplete; }
    // False after a load that found no root element (then not Complete either).
    bool HasRootElement() const { return FHasRootElement; }

private:
    void Load(QIODevice& Stream, bool AllowPartialLoading);
    // The swap stream holds 8-bit attribute texts (it is an old-form source file).
    bool TempOldFormat() const { return FOldVersion && !FTempFileCreated; }

    std::unique_ptr<TpgnXMLItem> FRoot;
    bool FAutoIndent = false;
    bool FOldVersion = false;
    QString FTempFile;
    std::unique_ptr<QIODevice> FTempStream;
    bool FTempFileCreated = false;
    bool FComplete = true;
    bool FHasRootElement = true;
    bool FWriteSwapIndex = false;
    std::vector<QString> FLeftUnread;
};
