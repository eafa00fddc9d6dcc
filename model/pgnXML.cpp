#include "model/pgnXML.h"

#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ShortestFloat.h"
#include "rtl/TempFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PGN_XML_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PGN_XML_ASAN 1
#endif
#endif
#ifdef PGN_XML_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

const QString kInvalidFormat = QStringLiteral("Invalid file format");

// Large enough that the stream's read call costs nothing per tag, small enough for swapped items.
constexpr qsizetype kReadChunk = TpgnXMLReader::BufferSize;
// A gap the reader steps over by the swap index is read through up to this size rather than
// sought over: a seek and a read cost two system calls, about as much as copying 12 KB (measured).
constexpr qint64 kReadThrough = 16 * 1024;
// What is read after seeking over a long element when the next one listed is long too: its start
// tag is all that is looked at before the reader seeks again.
constexpr qint64 kWindowBetweenLong = 4 * 1024;
constexpr qsizetype kWriteChunk = 64 * 1024;

[[noreturn]] void raiseListIndex(qsizetype index)
{
    throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// The run-time library's integer conversion, which also takes a lone "x" as hexadecimal prefix here
// ("&#x41;" is the usual way to write a hexadecimal reference).
int referenceCode(QStringView digits)
{
    QString text = digits.toString();
    if (text.startsWith(u'x') || text.startsWith(u'X'))
        text.replace(0, 1, u'$');
    if (const auto code = rtl::TryStrToInt(text))
        return *code;
    throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
}

void appendCodePoint(QString& out, int code)
{
    if (code >= 0 && code <= 0xFFFF) {
        out += QChar(static_cast<char16_t>(code));
    } else if (code > 0xFFFF && code <= 0x10FFFF) {
        const char32_t c = static_cast<char32_t>(code);
        out += QStringView(QChar::fromUcs4(c));
    } else {
        out += QChar(QChar::ReplacementCharacter);
    }
}

bool isAscii(const char* data, qsizetype size)
{
    // Eight bytes at a time: every attribute text of a file passes here.
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

void appendAnsi(QByteArray& out, const QString& s)
{
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i].unicode() >= 0x80) {
            out += rtl::stringToAnsi(s);
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + n);
    char* dst = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = static_cast<char>(p[i].unicode());
}

// UTF-8 of s appended without a temporary for the usual all-ASCII text.
void appendUtf8(QByteArray& out, const QString& s)
{
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    const qsizetype at = out.size();
    out.resize(at + n);
    char* dst = out.data() + at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 0x80) {
            out.resize(at + i);
            out += QStringView(p + i, n - i).toUtf8();
            return;
        }
        dst[i] = static_cast<char>(u);
    }
}

bool sameUpper(QChar a, QChar b)
{
    return a == b || a.toUpper() == b.toUpper();
}

// The swap mark of an element with an end tag, as the writer puts it after the attribute text.
constexpr QByteArrayView kMark(" ld=\"0\"");

struct MarkPlace
{
    qsizetype At = -1;
    qsizetype Size = 0;
};

bool startsWithIgnoringCase(QByteArrayView text, qsizetype at, QByteArrayView what)
{
    if (text.size() - at < what.size())
        return false;
    for (qsizetype k = 0; k < what.size(); ++k) {
        const char c = text[at + k];
        if (c != what[k] && !(c >= 'A' && c <= 'Z' && c - 'A' + 'a' == what[k]))
            return false;
    }
    return true;
}

// Where the reader finds the swap mark in an attribute text: the first " ld="0"" (any case), else
// "ld="0"" at the very start (the writer's form for an item without attributes) with one blank
// after it. The mark is ASCII, so the UTF-8 bytes show it exactly where the characters do.
MarkPlace findMark(QByteArrayView text)
{
    for (qsizetype at = text.indexOf(' '); at >= 0; at = text.indexOf(' ', at + 1))
        if (startsWithIgnoringCase(text, at, kMark))
            return {at, kMark.size()};
    const QByteArrayView bare = kMark.sliced(1);
    if (startsWithIgnoringCase(text, 0, bare))
        return {0, bare.size() + (text.size() > bare.size() && text[bare.size()] == ' ' ? 1 : 0)};
    return {};
}

// An attribute text as the reader leaves it after taking off the swap mark.
QByteArray withoutMark(QByteArrayView text)
{
    const MarkPlace mark = findMark(text);
    QByteArray out = text.toByteArray();
    if (mark.At >= 0)
        out.remove(mark.At, mark.Size);
    return out;
}

} // namespace

// ---- exception and value -------------------------------------------------------------------

TpgnInvalidXMLException::TpgnInvalidXMLException()
    : rtl::Exception(kInvalidFormat, QStringLiteral("TpgnInvalidXMLException"))
{}

// ---- text functions ------------------------------------------------------------------------

QString pgnStrToXML(const QString& S)
{
    const QChar* s = S.constData();
    const qsizetype n = S.size();
    // Surrogates are looked at too: one that is not half of a pair would not survive UTF-8.
    auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == u'"' || u == u'&' || u == u'<' || u == u'>' || c.isSurrogate();
    };
    qsizetype first = 0;
    while (first < n && !special(s[first]))
        ++first;
    if (first == n)
        return S;

    QString out;
    out.reserve(n + 32);
    out.append(s, first);
    for (qsizetype i = first; i < n; ++i) {
        switch (s[i].unicode()) {
        case u'\n': out += QLatin1String("&#10;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        case u'"': out += QLatin1String("&#34;"); break;
        case u'<': out += QLatin1String("&#60;"); break;
        case u'>': out += QLatin1String("&#62;"); break;
        case u'&':
            if (QStringView(S).mid(i).startsWith(u"&quot;")) {
                out += QLatin1String("&#34;");
                i += 5;
            } else {
                out += QLatin1String("&#38;");
            }
            break;
        default:
            if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
                out += s[i];
                out += s[++i];
            } else if (s[i].isSurrogate()) {
                // A lone half is written as its code unit, which the reader gives back as it was.
                out += QLatin1String("&#") + QString::number(s[i].unicode()) + u';';
            } else {
                out += s[i];
            }
        }
    }
    return out;
}

QString pgnXMLToStr(const QString& S)
{
    qsizetype amp = S.indexOf(u'&');
    if (amp < 0)
        return S;
    const QStringView s(S);
    const qsizetype n = s.size();
    QString out;
    out.reserve(n);
    qsizetype done = 0; // input consumed so far
    // The last character cannot start a reference and is never examined.
    while (amp >= 0 && amp < n - 1) {
        out += s.mid(done, amp - done);
        qsizetype next = amp + 1; // where the walk goes on
        if (n - amp - 1 >= 3 && s[amp + 1] == u'#') {
            const qsizetype semi = s.indexOf(u';', amp + 3);
            if (semi < 0) {
                // An unclosed numeric reference: the rest stays as it is.
                done = amp;
                break;
            }
            appendCodePoint(out, referenceCode(s.mid(amp + 2, semi - amp - 2)));
            next = semi + 1;
        } else {
            const QStringView rest = s.mid(amp + 1);
            if (rest.startsWith(u"quot;")) {
                out += u'"';
                next = amp + 6;
            } else if (rest.startsWith(u"amp;")) {
                out += u'&';
                next = amp + 5;
            } else if (rest.startsWith(u"lt;")) {
                out += u'<';
                next = amp + 4;
            } else if (rest.startsWith(u"gt;")) {
                out += u'>';
                next = amp + 4;
            } else {
                out += u'&';
            }
        }
        done = next;
        amp = s.indexOf(u'&', next);
    }
    out += s.mid(done);
    return out;
}

QString pgnValueToXML(const rtl::Variant& Value)
{
    switch (Value.varType()) {
    case rtl::varInteger: return QString::number(Value.int32Value());
    case rtl::varDouble: return rtl::shortestFloatText(Value.doubleValue());
    case rtl::varCurrency: return rtl::CurrToStr(Value.currencyValue());
    case rtl::varDate: return rtl::DateToStr(std::trunc(Value.doubleValue()));
    case rtl::varBoolean: return Value.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case rtl::varUString: return pgnStrToXML(Value.stringValue());
    default: return QString(); // Empty, Null, Int64, arrays
    }
}

// ---- blocks --------------------------------------------------------------------------------

namespace {

// Items read from a file, their texts and child lists are cut from blocks of this size, aligned
// to it, so that any piece finds its block's header from its own address.
constexpr size_t kBlockSize = size_t(2) << 20;
constexpr size_t kBlockHeader = 64;
// A reader makes its first pieces on the heap, so that a small read (one swapped page) takes no
// block of its own; pieces larger than this go to the heap too.
constexpr size_t kHeapBeforeBlocks = 64 * 1024;
constexpr size_t kLargestPiece = kBlockSize / 8;

struct BlockHeader
{
    size_t Live = 0;  // pieces still in use
    bool Open = true; // its reader may still cut pieces from it
};

std::atomic<size_t> gBlockMemory{0};

size_t pieceSize(size_t size)
{
    return (size + 7) & ~size_t(7);
}

void poison([[maybe_unused]] const void* at, [[maybe_unused]] size_t size)
{
#ifdef PGN_XML_ASAN
    ASAN_POISON_MEMORY_REGION(at, size);
#endif
}

void unpoison([[maybe_unused]] const void* at, [[maybe_unused]] size_t size)
{
#ifdef PGN_XML_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#endif
}

BlockHeader* blockOf(const void* piece)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(piece) & ~(uintptr_t(kBlockSize) - 1));
}

// Memory for one block, aligned to its size; null when there is none. With the address sanitizer
// blocks come from its heap, so that leak checking sees the pointers they hold.
void* allocateBlock()
{
#ifdef PGN_XML_ASAN
    return std::aligned_alloc(kBlockSize, kBlockSize);
#else
    void* mapped = ::mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kBlockSize - 1) & ~(uintptr_t(kBlockSize) - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const size_t tail = kBlockSize - (aligned - start); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + kBlockSize), tail);
    return reinterpret_cast<void*>(aligned);
#endif
}

void freeBlock(BlockHeader* block)
{
    unpoison(block, kBlockSize);
    block->~BlockHeader();
#ifdef PGN_XML_ASAN
    std::free(block);
#else
    ::munmap(block, kBlockSize);
#endif
    gBlockMemory -= kBlockSize;
}

// Gives a piece back; the block goes with its last piece once its reader is done with it.
void releasePiece(void* piece, size_t size)
{
    BlockHeader* block = blockOf(piece);
    poison(piece, pieceSize(size));
    if (--block->Live == 0 && !block->Open)
        freeBlock(block);
}

// UTF-8 to UTF-16 exactly: a leading byte order mark is kept as a character.
QString utf8ToString(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
    return QString::fromUtf8(bytes);
}

bool isAsciiName(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The attribute operations on a UTF-16 text, for names and texts the byte forms cannot decide.
qsizetype findPropIn(const QString& text, const QString& index)
{
    // An attribute starts the text or follows a blank, and its name is followed by '="'.
    const qsizetype n = index.size();
    const qsizetype len = text.size();
    const QChar* t = text.constData();
    const QChar* name = index.constData();
    qsizetype p = 0;
    while (p + n + 2 <= len) {
        bool match = t[p + n] == u'=' && t[p + n + 1] == u'"';
        for (qsizetype k = 0; match && k < n; ++k)
            match = sameUpper(t[p + k], name[k]);
        if (match)
            return p;
        const qsizetype blank = text.indexOf(u' ', p);
        if (blank < 0)
            break;
        p = blank + 1;
    }
    return -1;
}

void setPropIn(QString& text, const QString& index, const QString& value)
{
    QString attr = index + QLatin1String("=\"") + pgnStrToXML(value) + u'"';
    qsizetype p = findPropIn(text, index);
    if (p >= 0) {
        const qsizetype close = text.indexOf(u'"', p + index.size() + 2);
        const qsizetype end = close < 0 ? text.size() : close + 1;
        text.remove(p, end - p);
    } else {
        p = text.size();
    }
    if (p > 0 && text[p - 1] != u' ')
        attr.prepend(u' ');
    text.insert(p, attr);
}

} // namespace

size_t pgnXMLBlockMemory()
{
    return gBlockMemory;
}

// ---- names ---------------------------------------------------------------------------------

struct TpgnXMLName
{
    QString Text;
    size_t Refs = 1; // the items and caches holding it
};

namespace {

const QString kNoName;

TpgnXMLName* retainName(TpgnXMLName* name)
{
    if (name)
        ++name->Refs;
    return name;
}

void releaseName(TpgnXMLName* name)
{
    if (name && --name->Refs == 0)
        delete name;
}

// Names set through the interface are shared too, through a small cache per thread.
struct SetNameCache
{
    static constexpr size_t Size = 64;
    TpgnXMLName* Slots[Size] = {};

    SetNameCache() = default;
    SetNameCache(const SetNameCache&) = delete;
    SetNameCache& operator=(const SetNameCache&) = delete;
    ~SetNameCache()
    {
        for (TpgnXMLName* name : Slots)
            releaseName(name);
    }

    TpgnXMLName* Get(const QString& text)
    {
        TpgnXMLName*& slot = Slots[qHash(text) % Size];
        if (!slot || slot->Text != text) {
            releaseName(slot);
            slot = new TpgnXMLName{text};
        }
        return slot;
    }
};

} // namespace

// ---- item ----------------------------------------------------------------------------------

TpgnXMLItem::TpgnXMLItem() = default;

TpgnXMLItem::~TpgnXMLItem()
{
    Clear();
    if (FParent)
        FParent->Detach(this);
    ReleaseText();
    ReleaseItems();
    releaseName(FName);
    if (FExtraInBlock)
        releasePiece(FExtra, sizeof(Extra));
    else
        delete FExtra;
}

const QString& TpgnXMLItem::Name() const
{
    return FName ? FName->Text : kNoName;
}

void TpgnXMLItem::SetSharedName(TpgnXMLName* Name)
{
    retainName(Name);
    releaseName(FName);
    FName = Name;
}

void TpgnXMLItem::SetName(const QString& Value)
{
    if (Value.isEmpty()) {
        SetSharedName(nullptr);
        return;
    }
    thread_local SetNameCache cache;
    SetSharedName(cache.Get(Value));
}

TpgnXMLItem::Extra& TpgnXMLItem::MakeExtra()
{
    if (!FExtra)
        FExtra = new Extra;
    return *FExtra;
}

void TpgnXMLItem::SetOffset(qint64 Value)
{
    if (FExtra || Value != 0)
        MakeExtra().Offset = Value;
}

void TpgnXMLItem::SetData(void* Value)
{
    if (FExtra || Value)
        MakeExtra().Data = Value;
}

void TpgnXMLItem::operator delete(TpgnXMLItem* Item, std::destroying_delete_t)
{
    if (!Item)
        return;
    const bool inBlock = Item->FInBlock;
    Item->~TpgnXMLItem();
    if (inBlock)
        releasePiece(Item, sizeof(TpgnXMLItem));
    else
        ::operator delete(Item);
}

void TpgnXMLItem::ReleaseText()
{
    if (FText) {
        if (FTextInBlock)
            releasePiece(FText, FTextSize);
        else
            std::free(FText);
    }
    FText = nullptr;
    FTextSize = 0;
    FTextInBlock = false;
}

void TpgnXMLItem::ReleaseItems()
{
    if (FItems) {
        if (FItemsInBlock)
            releasePiece(FItems, FCapacity * sizeof(TpgnXMLItem*));
        else
            std::free(FItems);
    }
    FItems = nullptr;
    FCount = FCapacity = 0;
    FItemsInBlock = false;
}

void TpgnXMLItem::SetTextBytes(QByteArrayView Bytes)
{
    if (Bytes.size() > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    char* text = nullptr;
    if (!Bytes.isEmpty()) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(Bytes.size())));
        if (!text)
            throw std::bad_alloc();
        std::memcpy(text, Bytes.data(), static_cast<size_t>(Bytes.size()));
    }
    // Bytes may be a part of the old text: it goes only now.
    ReleaseText();
    FText = text;
    FTextSize = static_cast<quint32>(Bytes.size());
}

QString TpgnXMLItem::Text() const
{
    return utf8ToString(TextBytes());
}

void TpgnXMLItem::SetText(const QString& Value)
{
    SetTextBytes(Value.toUtf8());
}

void TpgnXMLItem::AppendChild(TpgnXMLItem* Item)
{
    if (FCount == FCapacity) {
        const size_t capacity = FCapacity < 4 ? 4 : size_t(FCapacity) * 2;
        if (capacity > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        void* list = FItemsInBlock ? std::malloc(capacity * sizeof(TpgnXMLItem*))
                                   : std::realloc(FItems, capacity * sizeof(TpgnXMLItem*));
        if (!list)
            throw std::bad_alloc();
        if (FItemsInBlock) {
            std::memcpy(list, FItems, FCount * sizeof(TpgnXMLItem*));
            releasePiece(FItems, FCapacity * sizeof(TpgnXMLItem*));
            FItemsInBlock = false;
        }
        FItems = static_cast<TpgnXMLItem**>(list);
        FCapacity = static_cast<quint32>(capacity);
    }
    FItems[FCount++] = Item;
}

void TpgnXMLItem::Clear()
{
    if (FCount > 0) {
        // Freed without recursion, so that no depth of tree can exhaust the stack; an item's
        // children are taken over before it goes. Room comes first, so that nothing throws once
        // freeing has begun.
        std::vector<TpgnXMLItem*> pending;
        auto takeChildren = [&pending](TpgnXMLItem* parent) {
            TpgnXMLItem** const items = parent->FItems;
            const quint32 count = parent->FCount;
            pending.reserve(pending.size() + static_cast<size_t>(std::count_if(
                                                 items, items + count, [](const TpgnXMLItem* i) { return i->FCount > 0; })));
            parent->FCount = 0;
            for (quint32 i = 0; i < count; ++i) {
                TpgnXMLItem* item = items[i];
                item->FParent = nullptr;
                if (item->FCount > 0) {
                    pending.push_back(item);
                } else if (item->FInBlock && !item->FItems && (!item->FText || item->FTextInBlock) &&
                           (!item->FExtra || item->FExtraInBlock)) {
                    // A childless item a reader made, as every page left in a file: its pieces
                    // go back to their blocks directly, the item last, since a block goes with
                    // its last piece.
                    releaseName(item->FName);
                    if (item->FText)
                        releasePiece(item->FText, item->FTextSize);
                    if (item->FExtra)
                        releasePiece(item->FExtra, sizeof(Extra));
                    releasePiece(item, sizeof(TpgnXMLItem));
                } else {
                    delete item;
                }
            }
        };
        takeChildren(this);
        ReleaseItems();
        while (!pending.empty()) {
            TpgnXMLItem* item = pending.back();
            pending.pop_back();
            takeChildren(item);
            delete item;
        }
    } else {
        ReleaseItems();
    }
    if (FLeftUnmarked) {
        // Emptied, not released: it must not be read back from the stream.
        FLeftUnmarked = false;
        FUnloadable = false;
        FLoaded = true;
    } else if (FUnloadable) {
        FLoaded = false;
    }
}

void TpgnXMLItem::Detach(TpgnXMLItem* Child)
{
    for (quint32 i = 0; i < FCount; ++i) {
        if (FItems[i] == Child) {
            std::memmove(FItems + i, FItems + i + 1, (FCount - i - 1) * sizeof(TpgnXMLItem*));
            --FCount;
            return;
        }
    }
}

// GCC's optimiser takes the destroying delete for a mismatch with the global new it pairs with
// (the delete frees a heap-made item through ::operator delete).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
TpgnXMLItem* TpgnXMLItem::Add()
{
    auto item = std::make_unique<TpgnXMLItem>();
    AddItem(item.get());
    return item.release(); // owned by this item now
}
#pragma GCC diagnostic pop

TpgnXMLItem* TpgnXMLItem::Add(const QString& Name)
{
    TpgnXMLItem* item = Add();
    item->SetName(Name);
    return item;
}

void TpgnXMLItem::AddItem(TpgnXMLItem* Item)
{
    if (!Item)
        return;
    TpgnXMLItem* former = Item->FParent;
    AppendChild(Item);
    // Taking it out of the former list after appending moves an item of this list to the end.
    if (former)
        former->Detach(Item);
    Item->FParent = this;
}

void TpgnXMLItem::InsertItem(int Index, TpgnXMLItem* Item)
{
    AddItem(Item);
    if (Index < 0 || Index >= Count())
        raiseListIndex(Index);
    TpgnXMLItem* last = FItems[FCount - 1];
    const auto at = static_cast<size_t>(Index);
    std::memmove(FItems + at + 1, FItems + at, (FCount - 1 - at) * sizeof(TpgnXMLItem*));
    FItems[at] = last;
}

int TpgnXMLItem::Find(const QString& Name) const
{
    // Names nearly always match exactly, which is far cheaper to see than a match without case.
    for (quint32 i = 0; i < FCount; ++i) {
        const QString& name = FItems[i]->Name();
        if (name == Name || name.compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

TpgnXMLItem* TpgnXMLItem::FindItem(const QString& Name)
{
    const int i = Find(Name);
    return i < 0 ? Add(Name) : FItems[i];
}

int TpgnXMLItem::IndexOf(const TpgnXMLItem* Item) const
{
    for (quint32 i = 0; i < FCount; ++i)
        if (FItems[i] == Item)
            return static_cast<int>(i);
    return -1;
}

TpgnXMLItem* TpgnXMLItem::Root()
{
    TpgnXMLItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item;
}

TpgnXMLItem* TpgnXMLItem::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        raiseListIndex(Index);
    return FItems[Index];
}

qsizetype TpgnXMLItem::FindProp(QByteArrayView Index) const
{
    // As findPropIn, on the bytes: where every byte compared is ASCII, bytes and characters agree.
    const qsizetype n = Index.size();
    const QByteArrayView t = TextBytes();
    const qsizetype len = t.size();
    qsizetype p = 0;
    while (p + n + 2 <= len) {
        for (qsizetype k = 0; k < n + 2; ++k)
            if (static_cast<unsigned char>(t[p + k]) >= 0x80)
                return -2;
        bool match = t[p + n] == '=' && t[p + n + 1] == '"';
        for (qsizetype k = 0; match && k < n; ++k)
            match = upperAscii(t[p + k]) == upperAscii(Index[k]);
        if (match)
            return p;
        const qsizetype blank = t.indexOf(' ', p);
        if (blank < 0)
            break;
        p = blank + 1;
    }
    return -1;
}

QString TpgnXMLItem::GetProp(const QString& Index) const
{
    if (isAsciiName(Index)) {
        const QByteArray name = Index.toLatin1();
        const qsizetype p = FindProp(name);
        if (p == -1)
            return QString();
        if (p >= 0) {
            const QByteArrayView t = TextBytes();
            const qsizetype start = p + name.size() + 2;
            qsizetype end = t.indexOf('"', start);
            if (end < 0)
                end = t.size();
            return pgnXMLToStr(utf8ToString(t.sliced(start, end - start)));
        }
    }
    const QString text = Text();
    const qsizetype p = findPropIn(text, Index);
    if (p < 0)
        return QString();
    const qsizetype start = p + Index.size() + 2;
    qsizetype end = text.indexOf(u'"', start);
    if (end < 0)
        end = text.size();
    return pgnXMLToStr(text.mid(start, end - start));
}

void TpgnXMLItem::SetProp(const QString& Index, const QString& Value)
{
    if (isAsciiName(Index)) {
        const QByteArray name = Index.toLatin1();
        qsizetype p = FindProp(name);
        if (p >= -1) {
            const QByteArrayView t = TextBytes();
            qsizetype end = p;
            if (p >= 0) {
                const qsizetype close = t.indexOf('"', p + name.size() + 2);
                end = close < 0 ? t.size() : close + 1;
            } else {
                p = end = t.size();
            }
            QByteArray text;
            text.reserve(t.size() + name.size() + Value.size() + 8);
            text += t.first(p);
            if (p > 0 && t[p - 1] != ' ')
                text += ' ';
            text += name;
            text += "=\"";
            appendUtf8(text, pgnStrToXML(Value));
            text += '"';
            text += t.sliced(end);
            SetTextBytes(text);
            return;
        }
    }
    QString text = Text();
    setPropIn(text, Index, Value);
    SetText(text);
}

bool TpgnXMLItem::PropExists(const QString& Index) const
{
    if (isAsciiName(Index)) {
        const qsizetype p = FindProp(Index.toLatin1());
        if (p >= -1)
            return p >= 0;
    }
    return findPropIn(Text(), Index) >= 0;
}

void TpgnXMLItem::DeleteProp(const QString& Index)
{
    if (isAsciiName(Index)) {
        const QByteArray name = Index.toLatin1();
        const qsizetype p = FindProp(name);
        if (p == -1)
            return;
        if (p >= 0) {
            SetProp(Index, QString());
            // name, '=', the two quotes and the separating blank after them
            QByteArray text = TextBytes().toByteArray();
            text.remove(p, name.size() + 4);
            SetTextBytes(text);
            return;
        }
    }
    QString text = Text();
    const qsizetype p = findPropIn(text, Index);
    if (p < 0)
        return;
    setPropIn(text, Index, QString());
    text.remove(p, Index.size() + 4);
    SetText(text);
}

// ---- reader --------------------------------------------------------------------------------

struct TpgnXMLReader::NameCache
{
    // Element names repeat throughout a file; sharing one QString per name saves an allocation
    // and a conversion per tag. Direct-mapped: a colliding name simply takes the slot over.
    struct Slot
    {
        QByteArray Key;
        TpgnXMLName* Name = nullptr; // one reference held by the slot

        Slot() = default;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { releaseName(Name); }
    };
    static constexpr size_t Size = 512;
    Slot Slots[Size];

    static size_t hash(const char* data, qsizetype size)
    {
        quint32 h = 2166136261u; // FNV-1a
        for (qsizetype i = 0; i < size; ++i)
            h = (h ^ static_cast<unsigned char>(data[i])) * 16777619u;
        return h % Size;
    }
};

// Cuts the pieces of the items a reader makes: on the heap first, then from blocks.
struct TpgnXMLReader::Blocks
{
    BlockHeader* Current = nullptr;
    size_t Used = 0;      // bytes of Current cut so far
    size_t HeapBytes = 0; // bytes made on the heap so far
    int Made = 0;         // blocks made
    bool BigFile = false; // the read is of a large file: its first block is a big one too
    // A partial read of a large file makes an item per page at least: it starts in a block,
    // since fresh heap pages cost a fault each and the block's big page one for all.
    bool BlocksFirst = false;

    Blocks() = default;
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks() { Close(); }

    void Close()
    {
        if (!Current)
            return;
        Current->Open = false;
        if (Current->Live == 0)
            freeBlock(Current);
        Current = nullptr;
    }

    // Room for Size bytes in a block; null when the piece belongs on the heap.
    void* Take(size_t Size)
    {
        Size = pieceSize(Size);
        if ((HeapBytes < kHeapBeforeBlocks && !BlocksFirst) || Size > kLargestPiece) {
            HeapBytes += Size;
            return nullptr;
        }
        return Cut(Size);
    }

    // Room for Size bytes needed during a partial read of a large file only (the swap index), in
    // the block its items go to, whose big page is in memory already; null when it belongs on
    // the heap. Given back with releasePiece.
    void* Scratch(size_t Size)
    {
        Size = pieceSize(Size);
        return BigFile && Size <= kLargestPiece * 2 ? Cut(Size) : nullptr;
    }

    void* Cut(size_t Size)
    {
        if ((!Current || Used + Size > kBlockSize) && !NewBlock())
            return nullptr;
        void* piece = reinterpret_cast<char*>(Current) + Used;
        Used += Size;
        ++Current->Live;
        unpoison(piece, Size);
        return piece;
    }

    bool NewBlock()
    {
        Close();
        void* memory = allocateBlock();
        if (!memory)
            return false; // the heap serves instead
        // From the second block on the read is a big one: huge pages spare most page faults.
        if (++Made > 1 || BigFile)
            ::madvise(memory, kBlockSize, MADV_HUGEPAGE);
        Current = new (memory) BlockHeader;
        Used = kBlockHeader;
        poison(reinterpret_cast<char*>(memory) + kBlockHeader, kBlockSize - kBlockHeader);
        gBlockMemory += kBlockSize;
        return true;
    }

    TpgnXMLItem* NewItem()
    {
        if (void* memory = Take(sizeof(TpgnXMLItem))) {
            auto* item = new (memory) TpgnXMLItem;
            item->FInBlock = true;
            return item;
        }
        return new TpgnXMLItem;
    }

    void SetText(TpgnXMLItem* Item, QByteArrayView Text)
    {
        if (Text.isEmpty() && !Item->FText)
            return; // a new item, as every page of a prepared report
        if (Text.isEmpty() || Text.size() > std::numeric_limits<quint32>::max()) {
            Item->SetTextBytes(Text);
            return;
        }
        void* memory = Take(static_cast<size_t>(Text.size()));
        if (!memory) {
            Item->SetTextBytes(Text);
            return;
        }
        std::memcpy(memory, Text.data(), static_cast<size_t>(Text.size()));
        Item->ReleaseText();
        Item->FText = static_cast<char*>(memory);
        Item->FTextSize = static_cast<quint32>(Text.size());
        Item->FTextInBlock = true;
    }

    // The offset of an item left in the stream; its record goes in the block, as every page of
    // a long file has one.
    void SetOffset(TpgnXMLItem* Item, qint64 Offset)
    {
        if (!Item->FExtra) {
            if (void* memory = Take(sizeof(TpgnXMLItem::Extra))) {
                Item->FExtra = new (memory) TpgnXMLItem::Extra;
                Item->FExtraInBlock = true;
            }
        }
        Item->SetOffset(Offset);
    }

    // Appends Children to Item's list, as one exact list where the item has none yet.
    void AddChildren(TpgnXMLItem* Item, const std::vector<TpgnXMLItem*>& Children)
    {
        if (Children.empty())
            return;
        void* memory = nullptr;
        if (Item->FCount == 0)
            memory = Take(Children.size() * sizeof(TpgnXMLItem*));
        if (!memory) {
            for (TpgnXMLItem* child : Children)
                Item->AppendChild(child);
            return;
        }
        Item->ReleaseItems();
        std::memcpy(memory, Children.data(), Children.size() * sizeof(TpgnXMLItem*));
        Item->FItems = static_cast<TpgnXMLItem**>(memory);
        Item->FCount = Item->FCapacity = static_cast<quint32>(Children.size());
        Item->FItemsInBlock = true;
    }
};

TpgnXMLReader::TpgnXMLReader(QIODevice& Stream)
    : FStream(Stream), FBuffer(std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kReadChunk))),
      FNames(std::make_unique<NameCache>()), FBlocks(std::make_unique<Blocks>())
{
    FBufPos = FBufEnd = FBuffer.get();
    FBufStart = Stream.pos();
    FSize = Stream.isSequential() ? std::numeric_limits<qint64>::max() : Stream.size();
    // Even a partial read of a file this large fills most of a block with the items it keeps.
    FBlocks->BigFile = !Stream.isSequential() && FSize >= qint64(8) * qint64(kBlockSize);
    FTag.reserve(4096);
}

TpgnXMLReader::~TpgnXMLReader()
{
    DropSwapIndex(); // its piece goes back before the blocks close
    if (!FStream.isSequential())
        FStream.seek(Position());
}

void TpgnXMLReader::SetPosition(qint64 Value)
{
    FBufStart = Value;
    FBufPos = FBufEnd = FBuffer.get();
    FStream.seek(Value);
}

void TpgnXMLReader::MoveTo(qint64 Value)
{
    const qint64 held = FBufEnd - FBuffer.get();
    if (Value >= FBufStart && Value <= FBufStart + held) {
        FBufPos = FBuffer.get() + (Value - FBufStart);
        return;
    }
    // Read from there when needed (ReadBuffer seeks).
    FBufStart = Value;
    FBufPos = FBufEnd = FBuffer.get();
}

namespace {

constexpr QByteArrayView kSwapIndexHead = "<!--swapindex";
constexpr QByteArrayView kSwapRunsHead = "<!--swapruns";
constexpr QByteArrayView kSwapIndexTail = "-->";
// An index longer than this is not read (about two million elements).
constexpr qint64 kMaxSwapIndex = 16 * 1024 * 1024;

// A decimal number of at most 15 digits at At, or -1; At moves past its digits. Read in place:
// an index holds two per page of a long report.
inline qint64 indexNumber(const char*& At, const char* Stop)
{
    const char* first = At;
    const char* last = Stop - At > 16 ? At + 16 : Stop; // a sixteenth digit makes it too long
    qint64 value = 0;
    while (At < last && static_cast<unsigned char>(*At - '0') <= 9)
        value = value * 10 + (*At++ - '0');
    if (At == first || At - first > 15)
        return -1;
    return value;
}

} // namespace

void TpgnXMLReader::ReadSwapIndex()
{
    DropSwapIndex();
    if (FStream.isSequential())
        return;
    const qint64 base = Position();
    // However the reading ends, the stream and the reader are back where they were.
    struct Back
    {
        TpgnXMLReader& Reader;
        qint64 At;
        ~Back()
        {
            Reader.FStream.seek(At);
            Reader.MoveTo(At);
        }
    } back{*this, base};
    auto readAt = [&](qint64 at, char* data, qint64 size) {
        return FStream.seek(at) && FStream.read(data, size) == size;
    };
    // Both comments end with " @", their own offset from base and "-->": read from the last bytes
    // before End (an offset from base), the offset, or -1.
    struct Trailer
    {
        char Bytes[32];
        QByteArrayView Digits; // the offset as written
        qint64 Self = -1;
    };
    auto readTrailer = [&](qint64 End, Trailer& t) {
        const qint64 size = std::min<qint64>(sizeof(t.Bytes), End);
        const QByteArrayView tail(t.Bytes, size > 0 && readAt(base + End - size, t.Bytes, size) ? size : 0);
        const qsizetype mark = tail.lastIndexOf('@');
        if (mark < 0 || !tail.endsWith(kSwapIndexTail))
            return;
        const char* at = tail.data() + mark + 1;
        const qint64 self = indexNumber(at, tail.data() + tail.size());
        if (self >= 0 && at == tail.data() + tail.size() - kSwapIndexTail.size()) {
            t.Digits = tail.sliced(mark + 1);
            t.Self = self;
        }
    };
    // Whether the entries a comment's text lists end at P with the trailer read from its end.
    auto endsWithTrailer = [](const char* p, const char* stop, const Trailer& t) {
        return stop - p >= 2 && p[0] == ' ' && p[1] == '@' && QByteArrayView(p + 2, stop - p - 2) == t.Digits;
    };

    Trailer index;
    readTrailer(FSize - base, index);
    const qint64 self = index.Self;
    const qint64 size = FSize - base - self;
    if (self < 0 || size <= kSwapIndexHead.size() || size > kMaxSwapIndex)
        return;
    {
        // The text and the entries serve this read only: in its block where it has one, whose
        // big page is in memory already, so that they cost no page faults; else on the heap.
        // An entry takes four bytes of text at least (" 0,1"); room not used is never touched.
        const auto textBytes = static_cast<size_t>(size);
        const size_t capacity = textBytes / 4;
        auto* textPiece = static_cast<char*>(FBlocks->Scratch(textBytes));
        std::unique_ptr<char[]> heapText(textPiece ? nullptr : std::make_unique_for_overwrite<char[]>(textBytes));
        char* textData = textPiece ? textPiece : heapText.get();
        auto* entries = static_cast<IndexEntry*>(FBlocks->Scratch(capacity * sizeof(IndexEntry)));
        if (entries) {
            FSwapIndexPiece = entries;
            FSwapIndexPieceSize = capacity * sizeof(IndexEntry);
        } else {
            FSwapIndexHeap = std::make_unique_for_overwrite<IndexEntry[]>(capacity);
            entries = FSwapIndexHeap.get();
        }
        const QByteArrayView text(textData, readAt(base + self, textData, size) ? size : 0);
        bool ok = text.startsWith(kSwapIndexHead);
        const char* p = text.data() + kSwapIndexHead.size();
        const char* const stop = text.data() + text.size();
        size_t count = 0;
        qint64 previousEnd = 0;
        while (ok && stop - p >= 2 && p[0] == ' ' && p[1] != '@') {
            ++p;
            const qint64 gap = indexNumber(p, stop);
            ok = gap >= 0 && p < stop && *p == ',';
            const qint64 length = ok ? indexNumber(++p, stop) : -1;
            // Each element lies after the one before and before the comment.
            ok = ok && length > 0 && gap <= self - previousEnd && length <= self - previousEnd - gap;
            if (ok) {
                entries[count] = {base + previousEnd + gap, base + previousEnd + gap + length, count};
                ++count;
                previousEnd += gap + length;
            }
        }
        ok = ok && endsWithTrailer(p, stop, index);
        if (textPiece)
            releasePiece(textPiece, textBytes);
        if (ok)
            FSwapIndex = std::span<IndexEntry>(entries, count);
        else
            DropSwapIndex();
    }

    // The runs, when written, end where the index begins.
    Trailer runs;
    if (!FSwapIndex.empty())
        readTrailer(self, runs);
    const qint64 runsSize = self - runs.Self;
    if (!FSwapIndex.empty() && runs.Self >= FSwapIndex.back().End - base && runsSize > kSwapRunsHead.size() &&
        runsSize <= kMaxSwapIndex) {
        QByteArray text(runsSize, Qt::Uninitialized);
        if (!readAt(base + runs.Self, text.data(), runsSize))
            text.clear();
        const size_t count = FSwapIndex.size();
        size_t filled = 0;
        bool ok = text.startsWith(kSwapRunsHead);
        const char* p = text.constData() + (ok ? kSwapRunsHead.size() : 0);
        const char* const stop = text.constData() + text.size();
        while (ok && stop - p >= 2 && p[0] == ' ' && p[1] != '@') {
            ++p;
            const qint64 length = indexNumber(p, stop);
            ok = length > 0 && static_cast<quint64>(length) <= count - filled;
            for (const size_t last = ok ? filled + static_cast<size_t>(length) - 1 : 0; ok && filled <= last;)
                FSwapIndex[filled++].RunLast = last;
        }
        // Runs that do not fit are not taken at all.
        if (!(ok && filled == count && endsWithTrailer(p, stop, runs)))
            for (size_t k = 0; k < filled; ++k)
                FSwapIndex[k].RunLast = k;
    }
}

void TpgnXMLReader::DropSwapIndex()
{
    if (FSwapIndexPiece)
        releasePiece(FSwapIndexPiece, FSwapIndexPieceSize);
    FSwapIndexPiece = nullptr;
    FSwapIndex = {};
    FSwapIndexHeap.reset();
    FSwapNext = 0;
}

size_t TpgnXMLReader::SkipIndexed(qint64 Start, QByteArrayView Name, bool WholeRun)
{
    // Listed elements are met in order: the one after the last stepped over comes first.
    auto found = FSwapIndex.begin() + static_cast<std::ptrdiff_t>(std::min(FSwapNext, FSwapIndex.size()));
    if (found == FSwapIndex.end() || found->Start != Start)
        found = std::lower_bound(FSwapIndex.begin(), FSwapIndex.end(), Start,
                                 [](const IndexEntry& entry, qint64 at) { return entry.Start < at; });
    if (found == FSwapIndex.end() || found->Start != Start)
        return 0;
    const auto first = static_cast<size_t>(found - FSwapIndex.begin());
    const qint64 back = Position();
    const qsizetype endTagSize = Name.size() + 3;
    // The whole run the element begins, when its last end tag is in place; else the element alone.
    const size_t runLast = WholeRun ? found->RunLast : first;
    // The name may lie in the read buffer, which moving past it refills.
    if (FSwapIndex[runLast].End > FBufStart + (FBufEnd - FBuffer.get())) {
        FSkipName.assign(Name.data(), static_cast<size_t>(Name.size()));
        Name = QByteArrayView(FSkipName.data(), Name.size());
    }
    for (const size_t last : {runLast, first}) {
        const qint64 end = FSwapIndex[last].End;
        if (end - endTagSize < back || end > FSize)
            continue;
        MoveTo(end - endTagSize);
        if (FBufEnd - FBufPos < endTagSize) {
            // Past a long element, where the next listed one is long too, only its start tag is read.
            const auto next = FSwapIndex.begin() + static_cast<std::ptrdiff_t>(last) + 1;
            const bool longNext = next != FSwapIndex.end() && next->Start - end < kWindowBetweenLong / 2 &&
                                  next->End - end > kReadThrough;
            ReadBuffer(longNext ? kWindowBetweenLong : kReadChunk);
        }
        const char* at = FBufPos;
        if (FBufEnd - at >= endTagSize && at[0] == '<' && at[1] == '/' &&
            std::memcmp(at + 2, Name.data(), static_cast<size_t>(Name.size())) == 0 && at[endTagSize - 1] == '>') {
            FBufPos = at + endTagSize;
            FUsedSwapIndex = true;
            FSwapNext = last + 1;
            return last - first + 1;
        }
        MoveTo(back);
        if (last == first)
            break;
    }
    return 0;
}

bool TpgnXMLReader::ReadBuffer(qint64 Want)
{
    const qint64 pos = Position();
    if (FSize - pos <= 0)
        return false;
    qint64 from = pos;
    if (!FStream.isSequential()) {
        const qint64 at = FStream.pos();
        // A short gap left by stepping over an element is read through, not sought over.
        if (at < pos && pos - at <= kReadThrough)
            from = at;
        else if (at != pos)
            FStream.seek(pos);
    }
    const qint64 skipped = pos - from;
    const qint64 want = std::min<qint64>(std::min<qint64>(Want + skipped, kReadChunk), FSize - from);
    const qint64 got = FStream.read(FBuffer.get(), want);
    if (got <= skipped) {
        if (FStream.isSequential())
            return false;
        throw rtl::EFileError(QStringLiteral("Stream read error"));
    }
    FBufStart = from;
    FBufPos = FBuffer.get() + skipped;
    FBufEnd = FBuffer.get() + got;
    return true;
}

void TpgnXMLReader::RaiseException()
{
    throw TpgnInvalidXMLException();
}

bool TpgnXMLReader::SkipComment()
{
    // Closed by two dashes directly followed by '>'; a third dash starts the count again.
    int dashes = 0;
    for (;;) {
        if (FBufPos == FBufEnd && !ReadBuffer())
            return false;
        const char c = *FBufPos++;
        if (dashes == 2) {
            if (c == '>')
                return true;
            dashes = 0;
        } else if (c == '-') {
            ++dashes;
        } else {
            dashes = 0;
        }
    }
}

bool TpgnXMLReader::ReadTag()
{
    for (;;) {
        // Outside a tag: everything up to the next '<' is skipped.
        for (;;) {
            if (FBufPos == FBufEnd && !ReadBuffer())
                return false;
            const auto* lt = static_cast<const char*>(std::memchr(FBufPos, '<', FBufEnd - FBufPos));
            if (lt) {
                FBufPos = lt + 1;
                break;
            }
            FBufPos = FBufEnd;
        }
        // A tag that lies whole in the buffer is used where it lies.
        if (const auto* gt = static_cast<const char*>(std::memchr(FBufPos, '>', FBufEnd - FBufPos))) {
            const qsizetype size = gt - FBufPos;
            if (size < 3 || FBufPos[0] != '!' || FBufPos[1] != '-' || FBufPos[2] != '-') {
                if (std::memchr(FBufPos, '<', static_cast<size_t>(size)))
                    RaiseException();
                FTagView = QByteArrayView(FBufPos, size);
                FBufPos = gt + 1;
                return true;
            }
        }
        FTag.clear();
        bool comment = false;
        for (;;) {
            if (FBufPos == FBufEnd && !ReadBuffer())
                RaiseException();
            if (FTag.size() < 3) {
                // The first three bytes decide whether this is a comment.
                const char c = *FBufPos++;
                if (c == '>') {
                    FTagView = QByteArrayView(FTag.data(), static_cast<qsizetype>(FTag.size()));
                    return true;
                }
                if (c == '<')
                    RaiseException();
                FTag.push_back(c);
                if (FTag.size() == 3 && FTag[0] == '!' && FTag[1] == '-' && FTag[2] == '-') {
                    comment = true;
                    break;
                }
                continue;
            }
            const auto* gt = static_cast<const char*>(std::memchr(FBufPos, '>', FBufEnd - FBufPos));
            const char* stop = gt ? gt : FBufEnd;
            if (std::memchr(FBufPos, '<', stop - FBufPos))
                RaiseException();
            FTag.insert(FTag.end(), FBufPos, stop);
            if (gt) {
                FBufPos = gt + 1;
                FTagView = QByteArrayView(FTag.data(), static_cast<qsizetype>(FTag.size()));
                return true;
            }
            FBufPos = FBufEnd;
        }
        if (comment && !SkipComment())
            return false;
    }
}

TpgnXMLName* TpgnXMLReader::NameFromBytes(const char* Data, qsizetype Size)
{
    NameCache::Slot& slot = FNames->Slots[NameCache::hash(Data, Size)];
    if (slot.Key.size() != Size ||
        (Size > 0 && std::memcmp(slot.Key.constData(), Data, static_cast<size_t>(Size)) != 0)) {
        slot.Key = QByteArray(Data, Size);
        releaseName(slot.Name);
        slot.Name = nullptr;
        if (Size > 0)
            slot.Name = new TpgnXMLName{isAscii(Data, Size) ? QString::fromLatin1(Data, Size)
                                                            : rtl::ansiToString(QByteArrayView(Data, Size))};
    }
    return slot.Name;
}

QString TpgnXMLReader::TextFromBytes(const char* Data, qsizetype Size) const
{
    if (FOldFormat)
        return rtl::ansiToString(QByteArrayView(Data, Size));
    return utf8ToString(QByteArrayView(Data, Size));
}

QByteArrayView TpgnXMLReader::Utf8FromBytes(const char* Data, qsizetype Size)
{
    // Kept as UTF-8 that converts to exactly what TextFromBytes gives.
    const QByteArrayView bytes(Data, Size);
    if (isAscii(Data, Size))
        return bytes;
    if (!FOldFormat && bytes.isValidUtf8())
        return bytes;
    FConverted = TextFromBytes(Data, Size).toUtf8();
    return FConverted;
}

namespace {

// A tag split into its name and its attribute text, as byte ranges of the reader's tag buffer.
struct RawTag
{
    const char* Name = nullptr;
    qsizetype NameSize = 0;
    const char* Text = nullptr;
    qsizetype TextSize = 0;
};

RawTag splitTag(QByteArrayView tag)
{
    RawTag t;
    qsizetype size = tag.size();
    if (size > 0 && tag[size - 1] == ' ')
        --size;
    t.Name = tag.data();
    const auto* blank =
        size > 0 ? static_cast<const char*>(std::memchr(tag.data(), ' ', static_cast<size_t>(size)))
                 : nullptr;
    if (blank) {
        t.NameSize = blank - tag.data();
        t.Text = blank + 1;
        t.TextSize = size - t.NameSize - 1;
    } else {
        t.NameSize = size;
        t.Text = tag.data() + size;
    }
    return t;
}

} // namespace

void TpgnXMLReader::ReadItem(QString& Name, QString& Text)
{
    if (!ReadTag()) {
        Name.clear();
        Text.clear();
        return;
    }
    const RawTag t = splitTag(FTagView);
    const TpgnXMLName* name = NameFromBytes(t.Name, t.NameSize);
    Name = name ? name->Text : QString();
    Text = TextFromBytes(t.Text, t.TextSize);
}

void TpgnXMLReader::ReadHeader()
{
    if (!ReadTag())
        RaiseException();
    const RawTag t = splitTag(FTagView);
    if (std::string_view(t.Name, static_cast<size_t>(t.NameSize)).substr(0, 4) != "?xml")
        RaiseException();
    const std::string_view tag(FTagView.data(), static_cast<size_t>(FTagView.size()));
    const size_t version = tag.find("version=");
    if (version != std::string_view::npos && version + 9 <= tag.size() &&
        tag.substr(version + 9, 3) == "1.0" && tag.find("standalone=") == std::string_view::npos)
        FOldFormat = true;
}

namespace {
// An end tag's ASCII name against the open element's, without regard to case. Nearly every end
// tag repeats its start tag exactly, so the characters are compared in place first.
bool sameTagName(const QString& Open, const char* Data, qsizetype Size)
{
    if (Open.size() != Size)
        return false;
    const QChar* c = Open.constData();
    qsizetype i = 0;
    while (i < Size && c[i].unicode() == static_cast<uchar>(Data[i]))
        ++i;
    return i == Size || QLatin1StringView(Data, Size).compare(Open, Qt::CaseInsensitive) == 0;
}
} // namespace

void TpgnXMLReader::ReadRootItem(TpgnXMLItem* Item, bool ReadChildren)
{
    // Read without recursion: an open element is a frame on this stack. A frame without an item
    // stands for an element of a swapped subtree that is only checked, not kept. The children of
    // the open elements gather in one list per level and are handed over when their parent
    // closes, each parent getting one list of the right size.
    struct Frame
    {
        TpgnXMLItem* Item;
        QString Name;
        bool Skip; // its children are not kept
    };
    std::vector<Frame> stack;
    std::vector<std::vector<TpgnXMLItem*>> children; // per level of stack
    Blocks& blocks = *FBlocks;
    blocks.BlocksFirst = blocks.BigFile && !ReadChildren;
    auto close = [&](size_t level) {
        std::vector<TpgnXMLItem*>& list = children[level];
        if (stack[level].Item)
            blocks.AddChildren(stack[level].Item, list);
        list.clear();
    };
    // Whatever ends the read (the root's end tag, the end of the data, an error), every item made
    // so far belongs to its parent.
    struct CloseAll
    {
        std::vector<Frame>& Stack;
        decltype(close)& Close;
        ~CloseAll()
        {
            for (size_t level = Stack.size(); level-- > 0;)
                Close(level);
        }
    } closeAll{stack, close};

    // Reads one tag; false for a closing tag (its name, with the slash, in Closing) or the end
    // of data (Closing empty). An opening tag gives its name and text and whether it is complete.
    struct Opened
    {
        TpgnXMLName* Name = nullptr; // held by the name cache
        qsizetype NameBytes = 0; // the name's bytes at the start of the tag
        QByteArrayView Text;
        bool Complete = false;
    };
    auto next = [&](Opened& o, QString& closing) -> bool {
        if (!ReadTag()) {
            closing.clear();
            return false;
        }
        RawTag t = splitTag(FTagView);
        if (t.NameSize == 0) {
            closing.clear();
            return false;
        }
        if (t.Name[0] == '/') {
            closing = NameFromBytes(t.Name, t.NameSize)->Text; // not empty: it holds the slash
            return false;
        }
        o.Complete = false;
        if (t.Name[t.NameSize - 1] == '/') {
            --t.NameSize;
            o.Complete = true;
        }
        if (t.TextSize > 0 && t.Text[t.TextSize - 1] == '/') {
            --t.TextSize;
            o.Complete = true;
        }
        o.Name = NameFromBytes(t.Name, t.NameSize);
        o.NameBytes = t.NameSize;
        o.Text = Utf8FromBytes(t.Text, t.TextSize);
        return true;
    };
    auto push = [&](TpgnXMLItem* item, QString name, bool skip) {
        stack.push_back({item, std::move(name), skip});
        if (children.size() < stack.size())
            children.emplace_back();
    };
    // An element with an end tag marked ld="0" loses the mark; when children are not read, it
    // is left in the stream at Start and its children are skipped.
    auto open = [&](TpgnXMLItem* item, Opened& o, qint64 start) -> bool {
        item->SetSharedName(o.Name);
        if (o.Complete) {
            blocks.SetText(item, o.Text);
            return false;
        }
        bool skip = false;
        // Sibling elements (pages) mostly repeat one marked text: its unmarked form is kept.
        const bool sameMarked = !FMarked.isNull() && o.Text.size() == FMarked.size() &&
                                std::memcmp(o.Text.data(), FMarked.constData(), static_cast<size_t>(o.Text.size())) == 0;
        const MarkPlace mark = sameMarked ? MarkPlace{0, 0} : findMark(o.Text);
        if (mark.At >= 0) {
            if (!sameMarked) {
                FMarked = o.Text.toByteArray();
                FUnmarked = o.Text.first(mark.At).toByteArray();
                FUnmarked += o.Text.sliced(mark.At + mark.Size);
            }
            o.Text = FUnmarked;
            // Marked items stay swappable when read whole too, so that saving keeps their marks.
            item->FUnloadable = true;
            if (!ReadChildren) {
                if (item == Item) // a child is new and holds nothing yet
                    item->Clear();
                blocks.SetOffset(item, start);
                item->FUnloadable = true;
                item->FLoaded = false;
                skip = true;
            }
        } else if (!ReadChildren && FLeftUnread && stack.size() == 1 && o.Name &&
                   std::find(FLeftUnread->begin(), FLeftUnread->end(), o.Name->Text) != FLeftUnread->end()) {
            blocks.SetOffset(item, start);
            item->FUnloadable = true;
            item->FLeftUnmarked = true;
            item->FLoaded = false;
            skip = true;
        }
        blocks.SetText(item, o.Text);
        // The tag just read lies right before the position, as "<" tag ">".
        const size_t stepped = skip && !FSwapIndex.empty()
                                   ? SkipIndexed(Position() - FTagView.size() - 2, FTagView.first(o.NameBytes),
                                                 !stack.empty())
                                   : 0;
        if (stepped > 1) {
            // The rest of a run: siblings with the same start tag, made from this one unread.
            std::vector<TpgnXMLItem*>& list = children[stack.size() - 1];
            list.reserve(list.size() + stepped - 1);
            for (size_t k = FSwapNext - stepped + 1; k < FSwapNext; ++k) {
                TpgnXMLItem* follower = blocks.NewItem();
                list.push_back(follower);
                follower->FParent = item->FParent;
                follower->SetSharedName(o.Name);
                blocks.SetText(follower, item->TextBytes());
                blocks.SetOffset(follower, FSwapIndex[k].Start);
                follower->FUnloadable = true;
                follower->FLeftUnmarked = item->FLeftUnmarked;
                follower->FLoaded = false;
            }
        }
        if (stepped > 0)
            return true;
        push(item, item->Name(), skip);
        return false;
    };

    // The start tag of the last element stepped over by the index, as it lies in the file. The
    // next sibling the index lists right after it, with the same bytes, is that tag again (pages
    // nearly always are), and is opened without splitting the tag or looking its name up.
    struct Repeat
    {
        QByteArray Tag; // "<" name and text ">", ASCII
        TpgnXMLName* Name = nullptr; // held
        qsizetype NameBytes = 0;
        qsizetype TextAt = 0; // where the text lies in Tag
        qsizetype TextSize = 0;
        size_t Depth = 0; // the stack's size where it was read; 0 for none

        Repeat() = default;
        Repeat(const Repeat&) = delete;
        Repeat& operator=(const Repeat&) = delete;
        ~Repeat() { releaseName(Name); }
        void Set(QByteArrayView TagBytes, const Opened& O, size_t AtDepth)
        {
            Tag.resize(TagBytes.size() + 2);
            Tag[0] = '<';
            std::memcpy(Tag.data() + 1, TagBytes.data(), static_cast<size_t>(TagBytes.size()));
            Tag[Tag.size() - 1] = '>';
            releaseName(Name);
            Name = retainName(O.Name);
            NameBytes = O.NameBytes;
            TextAt = O.Text.data() - TagBytes.data() + 1;
            TextSize = O.Text.size();
            Depth = AtDepth;
        }
    } repeat;
    // Where that tag repeats in the read buffer, after what a tag's reading skips (blanks, line
    // ends); null when it does not.
    auto repeated = [&]() -> const char* {
        if (repeat.Depth != stack.size() || FSwapNext >= FSwapIndex.size())
            return nullptr;
        const qint64 gap = FSwapIndex[FSwapNext].Start - Position();
        const qsizetype size = repeat.Tag.size();
        if (gap < 0 || gap > FBufEnd - FBufPos - size)
            return nullptr;
        const char* tag = FBufPos + gap;
        if ((gap > 0 && std::memchr(FBufPos, '<', static_cast<size_t>(gap))) ||
            std::memcmp(tag, repeat.Tag.constData(), static_cast<size_t>(size)) != 0)
            return nullptr;
        return tag;
    };

    // Inside a subtree left in the stream, plain tags are checked where they lie in the read
    // buffer, by the rules of next() and of the loop below, without copying a tag or converting
    // its text. Anything else (a comment, a tag across the buffer's end, a name that is not
    // ASCII, a fault) is left to the general way, which reads it or raises. Answers whether a
    // tag was consumed.
    auto skipInBuffer = [&]() -> bool {
        bool consumed = false;
        while (!stack.empty() && stack.back().Skip) {
            const auto* lt = static_cast<const char*>(std::memchr(FBufPos, '<', static_cast<size_t>(FBufEnd - FBufPos)));
            if (!lt)
                return consumed;
            const char* tag = lt + 1;
            const auto* gt = static_cast<const char*>(std::memchr(tag, '>', static_cast<size_t>(FBufEnd - tag)));
            if (!gt)
                return consumed;
            qsizetype size = gt - tag;
            if ((size >= 3 && tag[0] == '!' && tag[1] == '-' && tag[2] == '-') ||
                std::memchr(tag, '<', static_cast<size_t>(size)))
                return consumed;
            if (size > 0 && tag[size - 1] == ' ')
                --size;
            const auto* blank = size > 0 ? static_cast<const char*>(std::memchr(tag, ' ', static_cast<size_t>(size)))
                                         : nullptr;
            qsizetype nameSize = blank ? blank - tag : size;
            const qsizetype textSize = blank ? size - nameSize - 1 : 0;
            if (nameSize == 0 || !isAscii(tag, nameSize))
                return consumed;
            if (tag[0] == '/') {
                if (!sameTagName(stack.back().Name, tag + 1, nameSize - 1))
                    return consumed;
                FBufPos = gt + 1;
                close(stack.size() - 1);
                stack.pop_back();
            } else {
                bool complete = tag[nameSize - 1] == '/';
                if (complete)
                    --nameSize;
                if (textSize > 0 && blank[textSize] == '/')
                    complete = true;
                if (!complete) {
                    if (static_cast<int>(stack.size()) >= MaxDepth)
                        return consumed;
                    push(nullptr, NameFromBytes(tag, nameSize)->Text, true);
                }
                FBufPos = gt + 1;
            }
            consumed = true;
        }
        return consumed;
    };

    Opened o;
    QString closing;
    FUnclosed = false;
    qint64 start = Position();
    if (!next(o, closing)) {
        // A closing tag or the end of data where an element was expected.
        Item->SetName(closing);
        Item->ReleaseText();
        return;
    }
    open(Item, o, start);

    while (!stack.empty()) {
        if (stack.back().Skip && skipInBuffer())
            continue;
        start = Position();
        const char* again = stack.back().Skip ? nullptr : repeated();
        if (again) {
            FTagView = QByteArrayView(again + 1, repeat.Tag.size() - 2);
            FBufPos = again + repeat.Tag.size();
            o.Name = repeat.Name;
            o.NameBytes = repeat.NameBytes;
            o.Text = QByteArrayView(repeat.Tag.constData() + repeat.TextAt, repeat.TextSize);
            o.Complete = false;
        } else if (!next(o, closing)) {
            Frame& top = stack.back();
            if (closing.isEmpty()) {
                // The data ended: every element still open is closed silently.
                FUnclosed = true;
                break;
            }
            if (QStringView(closing).mid(1).compare(top.Name, Qt::CaseInsensitive) != 0)
                RaiseException();
            close(stack.size() - 1);
            stack.pop_back();
            continue;
        }
        Frame& top = stack.back();
        if (top.Skip || !top.Item) {
            // Inside a subtree left in the stream: check its structure, keep nothing.
            if (!o.Complete) {
                if (static_cast<int>(stack.size()) >= MaxDepth)
                    RaiseException();
                push(nullptr, o.Name ? o.Name->Text : QString(), true);
            }
            continue;
        }
        if (static_cast<int>(stack.size()) >= MaxDepth)
            RaiseException();
        TpgnXMLItem* parent = top.Item;
        std::vector<TpgnXMLItem*>& list = children[stack.size() - 1];
        // Room before the item is made, so that a failed allocation leaves no item unowned;
        // doubling keeps appends linear.
        if (list.size() == list.capacity())
            list.reserve(std::max<size_t>(16, list.capacity() * 2));
        TpgnXMLItem* item = blocks.NewItem();
        list.push_back(item);
        item->FParent = parent;
        // A tag that may be stepped over is kept before stepping moves the buffer it lies in. An
        // ASCII tag's text is a part of it, never a conversion.
        const QByteArrayView tag = FTagView;
        const bool mayRepeat = !again && !ReadChildren && !o.Complete && !FSwapIndex.empty() &&
                               isAscii(tag.data(), tag.size());
        if (mayRepeat)
            repeat.Set(tag, o, stack.size());
        if (!open(item, o, start)) {
            if (mayRepeat)
                repeat.Depth = 0; // not stepped over: its siblings are read as usual
        } else if (const size_t listed = FSwapIndex.size() - FSwapNext; list.capacity() - list.size() < listed) {
            // Its siblings are likely the elements listed after it (pages): room for them at once,
            // not by doubling, each step of which touches fresh memory.
            list.reserve(list.size() + listed);
        }
    }
}

// ---- writer --------------------------------------------------------------------------------

TpgnXMLWriter::TpgnXMLWriter(QIODevice& Stream) : FStream(Stream)
{
    FBuffer.reserve(kWriteChunk + 4096);
}

TpgnXMLWriter::~TpgnXMLWriter()
{
    try {
        FlushBuffer();
    } catch (...) {
        // Callers that need to know call FlushBuffer themselves.
    }
}

void TpgnXMLWriter::FlushBuffer()
{
    if (FBuffer.isEmpty())
        return;
    const qint64 written = FStream.write(FBuffer);
    const bool complete = written == FBuffer.size();
    FWritten += FBuffer.size();
    FBuffer.resize(0); // keeps the capacity: the buffer fills again at once
    if (!complete)
        throw rtl::EFileError(QStringLiteral("Stream write error"));
}

void TpgnXMLWriter::WriteLn()
{
    if (FAutoIndent)
        FBuffer += "\r\n";
    if (FBuffer.size() > kWriteChunk)
        FlushBuffer();
}

void TpgnXMLWriter::WriteHeader()
{
    FBuffer += R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";
    WriteLn();
}

bool TpgnXMLWriter::WriteOpenTag(const TpgnXMLItem& Item, bool HasChildren, bool& Marked)
{
    Marked = false;
    ++FTagsWritten;
    // Every tag is written so that the reader gives back exactly this name and text: the reader
    // drops one blank at the end of a tag, takes a final "/" off the name and off the text as the
    // end of an empty element, and takes the swap mark off every element with an end tag.
    const QString& name = Item.Name();
    const QByteArrayView text = Item.TextBytes();
    FBuffer += '<';
    appendAnsi(FBuffer, name);
    const bool swappable = Item.Unloadable() && !Item.FLeftUnmarked;
    if (!HasChildren && !swappable) {
        if (!text.isEmpty()) {
            if (name.endsWith(u'/'))
                FBuffer += '/'; // the reader takes one slash off
            FBuffer += ' ';
            FBuffer += text;
        }
        FBuffer += "/>";
        return false;
    }
    // An element with an end tag. A mark of our own is written for a swappable item, and for a
    // text the reader would otherwise cut: one ending in "/" or holding a mark itself. The reader
    // takes off the first mark it finds, so the mark goes in front where the text holds one.
    QByteArray marked;
    QByteArrayView written = text;
    if (swappable || text.endsWith('/') || findMark(text).At >= 0) {
        Marked = true;
        if (text.isEmpty()) {
            written = kMark.sliced(1);
        } else {
            marked = text.toByteArray();
            marked += kMark;
            if (withoutMark(marked) != text) {
                marked = kMark.toByteArray();
                marked += text;
            }
            written = marked;
        }
    }
    if (!written.isEmpty()) {
        FBuffer += ' ';
        FBuffer += written;
        if (written.endsWith(' '))
            FBuffer += ' ';
    }
    FBuffer += '>';
    return true;
}

void TpgnXMLWriter::WriteRootItem(TpgnXMLItem* RootItem)
{
    // Written without recursion; a swapped-out item is read back into a scratch item for the
    // time it is written, so that writing never changes what is in memory.
    struct Frame
    {
        const TpgnXMLItem* Item;
        std::unique_ptr<TpgnXMLItem> Fetched;
        const TpgnXMLItem* Children;
        int Next;
        qint64 SwapStart; // where an outermost marked element begins, or -1
    };
    std::vector<Frame> stack;
    int marked = 0; // open frames with a swap start
    auto indent = [&](size_t depth) {
        if (FAutoIndent)
            FBuffer.append(static_cast<qsizetype>(2 * depth), ' ');
    };
    auto open = [&](const TpgnXMLItem* item) {
        const TpgnXMLItem* children = item;
        std::unique_ptr<TpgnXMLItem> fetched;
        if (item->Unloadable() && !item->Loaded() && FTempStream) {
            fetched = std::make_unique<TpgnXMLItem>();
            TpgnXMLReader reader(*FTempStream);
            reader.SetOldFormat(FTempOldFormat);
            reader.SetPosition(item->Offset());
            reader.ReadRootItem(fetched.get(), true);
            children = fetched.get();
        }
        indent(stack.size());
        const qint64 start = Offset();
        const qsizetype tagFrom = FBuffer.size();
        bool withMark = false;
        const bool endTag = WriteOpenTag(*item, children->Count() > 0, withMark);
        if (endTag) {
            // Outermost only: the reader steps over whole elements, and the list must not nest.
            const bool record = FRecordSwapped && marked == 0 &&
                                (withMark || (stack.size() == 1 && FRecordedNames &&
                                              std::find(FRecordedNames->begin(), FRecordedNames->end(),
                                                        item->Name()) != FRecordedNames->end()));
            if (record) {
                // No tag between this one and the last recorded element's end tag: a sibling.
                const QByteArrayView tag = QByteArrayView(FBuffer).sliced(tagFrom);
                if (FTagsWritten == FTagsAtRecordedEnd + 1 && tag == QByteArrayView(FRecordedTag)) {
                    ++FSwappedRuns.back();
                } else {
                    FSwappedRuns.push_back(1);
                    FRecordedTag = tag.toByteArray();
                }
            }
            marked += record ? 1 : 0;
            stack.push_back({item, std::move(fetched), children, 0, record ? start : -1});
        }
        WriteLn();
    };

    // Where a file has no element, or a closing tag, where the root belongs, the reader names the
    // root after what it found; that is written back as it was.
    if (RootItem->Name().isEmpty())
        return;
    if (RootItem->Name().startsWith(u'/')) {
        FBuffer += '<';
        appendAnsi(FBuffer, RootItem->Name());
        FBuffer += '>';
        WriteLn();
        return;
    }
    open(RootItem);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next < top.Children->Count()) {
            open(top.Children->FItems[top.Next++]);
            continue;
        }
        indent(stack.size() - 1);
        FBuffer += "</";
        appendAnsi(FBuffer, top.Item->Name());
        FBuffer += '>';
        ++FTagsWritten;
        if (top.SwapStart >= 0) {
            FSwapped.emplace_back(top.SwapStart, Offset());
            FTagsAtRecordedEnd = FTagsWritten;
            --marked;
        }
        WriteLn();
        stack.pop_back();
    }
}

void TpgnXMLWriter::WriteSwapIndex()
{
    if (FSwapped.empty())
        return;
    if (FSwappedRuns.size() < FSwapped.size()) {
        const qint64 runs = Offset();
        FBuffer += kSwapRunsHead;
        for (const qint64 length : FSwappedRuns) {
            FBuffer += ' ';
            FBuffer += QByteArray::number(length);
        }
        FBuffer += " @";
        FBuffer += QByteArray::number(runs);
        FBuffer += kSwapIndexTail;
    }
    const qint64 self = Offset();
    FBuffer += kSwapIndexHead;
    qint64 previousEnd = 0;
    for (const auto& [start, end] : FSwapped) {
        FBuffer += ' ';
        FBuffer += QByteArray::number(start - previousEnd);
        FBuffer += ',';
        FBuffer += QByteArray::number(end - start);
        previousEnd = end;
        if (FBuffer.size() > kWriteChunk)
            FlushBuffer();
    }
    FBuffer += " @";
    FBuffer += QByteArray::number(self);
    FBuffer += kSwapIndexTail;
}

// ---- document ------------------------------------------------------------------------------

TpgnXMLDocument::TpgnXMLDocument() : FRoot(std::make_unique<TpgnXMLItem>()) {}

TpgnXMLDocument::~TpgnXMLDocument()
{
    DeleteTempFile();
}

void TpgnXMLDocument::Clear()
{
    FComplete = true;
    FHasRootElement = true;
    FRoot->Clear();
    DeleteTempFile();
}

void TpgnXMLDocument::Swap(TpgnXMLDocument& Other) noexcept
{
    std::swap(FRoot, Other.FRoot);
    std::swap(FAutoIndent, Other.FAutoIndent);
    std::swap(FOldVersion, Other.FOldVersion);
    std::swap(FTempFile, Other.FTempFile);
    std::swap(FTempStream, Other.FTempStream);
    std::swap(FTempFileCreated, Other.FTempFileCreated);
    std::swap(FComplete, Other.FComplete);
    std::swap(FHasRootElement, Other.FHasRootElement);
    std::swap(FWriteSwapIndex, Other.FWriteSwapIndex);
    std::swap(FLeftUnread, Other.FLeftUnread);
}

void TpgnXMLDocument::Load(QIODevice& Stream, bool AllowPartialLoading)
{
    FComplete = false;
    FHasRootElement = false;
    DeleteTempFile();
    TpgnXMLReader reader(Stream);
    const qint64 base = reader.Position();
    if (AllowPartialLoading) {
        reader.ReadSwapIndex();
        reader.SetLeftUnread(&FLeftUnread);
    }
    auto read = [&] {
        FRoot->Clear();
        FRoot->SetOffset(0);
        FRoot->FUnloadable = false;
        FRoot->FLoaded = true;
        reader.ReadHeader();
        FOldVersion = reader.OldFormat();
        reader.ReadRootItem(FRoot.get(), !AllowPartialLoading);
    };
    bool again = false;
    try {
        read();
        again = reader.UsedSwapIndex() && reader.Unclosed();
    } catch (const TpgnInvalidXMLException&) {
        if (!reader.UsedSwapIndex())
            throw;
        again = true;
    }
    if (again) {
        // An index that misled the read must not fail a file that reads without it.
        reader.DropSwapIndex();
        reader.SetPosition(base);
        read();
    }
    // Without a root element (the data ended, or an end tag came, where it begins) the document
    // holds nothing of what was written: cut short like one whose root never closed.
    const QString& root = FRoot->Name();
    FHasRootElement = !root.isEmpty() && !root.startsWith(u'/');
    FComplete = !reader.Unclosed() && FHasRootElement;
}

void TpgnXMLDocument::LoadFromStream(QIODevice& Stream)
{
    Load(Stream, false);
}

void TpgnXMLDocument::LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading)
{
    Load(*Stream, AllowPartialLoading);
    if (AllowPartialLoading)
        FTempStream = std::move(Stream);
}

void TpgnXMLDocument::SaveToStream(QIODevice& Stream)
{
    TpgnXMLWriter writer(Stream);
    writer.SetTempStream(FTempStream.get(), TempOldFormat());
    writer.SetAutoIndent(FAutoIndent);
    writer.WriteHeader();
    writer.SetRecordSwapped(FWriteSwapIndex);
    writer.SetRecordedNames(&FLeftUnread);
    writer.WriteRootItem(FRoot.get());
    writer.WriteSwapIndex();
    writer.FlushBuffer();
}

void TpgnXMLDocument::LoadFromFile(const QString& FileName)
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        rtl::raiseFileError("open", QDir::toNativeSeparators(FileName), file->errorString());
    LoadFromStream(std::move(file), true);
}

void TpgnXMLDocument::SaveToFile(const QString& FileName)
{
    const QString tempName = FileName + QStringLiteral(".tmp");
    {
        QFile out(tempName);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            rtl::raiseFileError("create", QDir::toNativeSeparators(tempName), out.errorString());
        try {
            SaveToStream(out);
            if (!out.flush() || ::fsync(out.handle()) != 0)
                throw rtl::EFileError(QStringLiteral("Stream write error"));
        } catch (...) {
            out.close();
            QFile::remove(tempName);
            throw;
        }
        out.close();
    }
    if (QFile::exists(FileName))
        QFile::setPermissions(tempName, QFile::permissions(FileName));
    DeleteTempFile();
    // One rename replaces the old file, so at every moment one complete file is on disk.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(FileName).constData()) != 0) {
        const int error = errno;
        // The swap state is gone: read the saved copy, so that nothing of the document is lost.
        LoadFromFile(tempName);
        throw rtl::EFileError(QStringLiteral("Cannot rename file \"%1\" to \"%2\". %3")
                                  .arg(QDir::toNativeSeparators(tempName), QDir::toNativeSeparators(FileName),
                                       QString::fromLocal8Bit(std::strerror(error))));
    }
    LoadFromFile(FileName);
}

void TpgnXMLDocument::CreateTempFile()
{
    const QString name = rtl::createTempFile();
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadWrite)) {
        const QString error = file->errorString();
        QFile::remove(name);
        rtl::raiseFileError("open", QDir::toNativeSeparators(name), error);
    }
    FTempFile = name;
    FTempStream = std::move(file);
    FTempFileCreated = true;
}

void TpgnXMLDocument::DeleteTempFile()
{
    if (FTempFileCreated) {
        FTempStream.reset();
        QFile::remove(FTempFile);
        FTempFile.clear();
        FTempFileCreated = false;
    }
    FTempStream.reset();
}

void TpgnXMLDocument::LoadItem(TpgnXMLItem* Item)
{
    if (!FTempStream || !Item || !Item->FUnloadable || Item->FLoaded)
        return;
    // The name and text in memory win over those in the stream: they are set aside meanwhile.
    TpgnXMLName* name = retainName(Item->FName);
    char* text = std::exchange(Item->FText, nullptr);
    const quint32 textSize = std::exchange(Item->FTextSize, 0);
    const bool textInBlock = Item->FTextInBlock;
    Item->FTextInBlock = false;
    auto restore = [&] {
        Item->ReleaseText();
        Item->FText = text;
        Item->FTextSize = textSize;
        Item->FTextInBlock = textInBlock;
        Item->SetSharedName(name);
        releaseName(name);
    };
    try {
        TpgnXMLReader reader(*FTempStream);
        reader.SetOldFormat(TempOldFormat());
        reader.SetPosition(Item->Offset());
        reader.ReadRootItem(Item, true);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    Item->FLoaded = true;
    if (Item->FLeftUnmarked) {
        Item->FLeftUnmarked = false;
        Item->FUnloadable = false;
    }
}

void TpgnXMLDocument::UnloadItem(TpgnXMLItem* Item)
{
    if (!Item || !Item->FLoaded || !Item->FUnloadable)
        return;
    if (!FTempFileCreated) {
        // The swap stream is the source of a partial load: offsets into it and into a new
        // temporary file could not be told apart, so its swapped items come back first.
        if (FTempStream) {
            std::vector<TpgnXMLItem*> pending{FRoot.get()};
            while (!pending.empty()) {
                TpgnXMLItem* item = pending.back();
                pending.pop_back();
                LoadItem(item);
                pending.insert(pending.end(), item->FItems, item->FItems + item->FCount);
            }
            FTempStream.reset();
        }
        CreateTempFile();
    }
    // Written to memory first: the item may hold swapped items that are read from the same file.
    QBuffer data;
    data.open(QIODevice::WriteOnly);
    {
        TpgnXMLWriter writer(data);
        writer.SetTempStream(FTempStream.get());
        writer.WriteRootItem(Item);
        writer.FlushBuffer();
    }
    const qint64 offset = FTempStream->size();
    // Flushed at once: a write that fails later (a full disk) must not lose the item.
    auto* file = qobject_cast<QFileDevice*>(FTempStream.get());
    if (!FTempStream->seek(offset) || FTempStream->write(data.data()) != data.size() || (file && !file->flush()))
        throw rtl::EFileError(QStringLiteral("Stream write error"));
    Item->SetOffset(offset);
    Item->Clear();
}
