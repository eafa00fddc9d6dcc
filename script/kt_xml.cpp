/*
 * Holds a tree of named XML elements whose attributes are kept as raw escaped text, and reads such
 * a tree from a stream and writes it back. StrToXML and XMLToStr escape and restore attribute
 * values, and SetProp and GetProp apply them, so Text holds the escaped form that the reader and
 * writer pass through unchanged. Items own their children through unique pointers. An item comes
 * either from the global heap or from a pooled block of a TktXMLItemFactory, and a hidden word
 * before each item tells operator delete which case holds. Clear, Assign, the reader and the
 * writer walk the tree with explicit stacks instead of recursion.
 */
#include "script/kt_xml.h"

#include "rtl/CodePage.h"
#include "rtl/Exception.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

namespace {

const QString kInvalidFormat = QStringLiteral("Invalid file format");

// Writes the decimal numeric reference, so code 10 becomes "&#10;".
void appendReference(QString& out, ushort code)
{
    out += u'&';
    out += u'#';
    out += QString::number(code);
    out += u';';
}

} // namespace

QString StrToXML(const QString& Text)
{
    QString result;
    result.reserve(Text.size() + 16);
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        // The listed codes become numeric references; a bare '&' is copied as it is.
        switch (c.unicode()) {
        case 10:
        case 13:
        case 34:
        case 60:
        case 62: appendReference(result, c.unicode()); break;
        case u'&':
            // An existing "&quot;" is rewritten as "&#34;", and all six of its characters are
            // consumed at once.
            if (QStringView(Text).mid(i, 6) == u"&quot;") {
                result += QLatin1String("&#34;");
                i += 5;
            } else {
                result += c;
            }
            break;
        default: result += c;
        }
    }
    return result;
}

QString XMLToStr(const QString& Text)
{
    QString result;
    result.reserve(Text.size());
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Text[i];
        if (c != u'&') {
            result += c;
            ++i;
            continue;
        }
        // A numeric reference needs at least three characters after '&' ("#", a digit and ';');
        // shorter tails are copied as they stand.
        if (n - i - 1 >= 3 && Text[i + 1] == u'#') {
            const qsizetype semi = Text.indexOf(u';', i + 2);
            if (semi < 0) {
                // An unfinished reference: keep the rest as it stands.
                result += QStringView(Text).mid(i);
                break;
            }
            const QString digits = Text.mid(i + 2, semi - i - 2);
            // At most ten decimal digits are allowed, so toLongLong cannot overflow before the
            // range check.
            bool ok = !digits.isEmpty() && digits.size() <= 10;
            for (QChar d : digits)
                ok = ok && d >= u'0' && d <= u'9';
            const qint64 code = ok ? digits.toLongLong() : -1;
            // A code no character has is as malformed as one that is no number.
            if (!ok || code > 0x10FFFF)
                throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
            const char32_t ucs = static_cast<char32_t>(code);
            // Codes above 0xFFFF produce two UTF-16 units through fromUcs4.
            result += QString::fromUcs4(&ucs, 1);
            i = semi + 1;
            continue;
        }
        // "&quot;" is the only named entity read back; any other stays as text.
        if (QStringView(Text).mid(i + 1, 5) == u"quot;") {
            result += u'"';
            i += 6;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TktXMLItemBlock, TktXMLItemFactory

namespace {

// The hidden word before every item: the block it lives in, or null. A whole alignment unit, so
// that the item after it stays aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t);
// The header word has to hold a block pointer.
static_assert(kHeader >= sizeof(TktXMLItemBlock*));

// Serves both kinds of storage: the word sits kHeader bytes before the item, whether the item is
// pooled or heap-made.
TktXMLItemBlock*& blockOf(void* item)
{
    return *reinterpret_cast<TktXMLItemBlock**>(static_cast<std::byte*>(item) - kHeader);
}

} // namespace

// Room for Capacity items, each after its hidden word. Each live item holds a reference, and the
// factory one while filling the block.
class TktXMLItemBlock
{
public:
    static constexpr int Capacity = 128;

    TktXMLItem* make()
    {
        // Slots are handed out in order and never reused; once all Capacity slots are taken, the
        // factory starts a new block.
        std::byte* slot = FStorage + static_cast<std::size_t>(FUsed) * kSlot;
        std::byte* memory = slot + kHeader;
        TktXMLItem* item = std::construct_at(reinterpret_cast<TktXMLItem*>(memory));
        ++FUsed;
        // Written after construction, into the header outside the object, so the constructor
        // cannot overwrite it.
        blockOf(memory) = this;
        // Taking a reference is relaxed; release uses acquire-release, so the holder that deletes
        // the block follows all other holders' writes.
        FRefs.fetch_add(1, std::memory_order_relaxed);
        return item;
    }
    bool full() const { return FUsed == Capacity; }
    void release()
    {
        // The last of the factory's and the items' references deletes the block, so a block
        // outlives its factory while any item made from it lives.
        if (FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    // Each slot is the header plus the item size rounded up to the alignment unit. With an
    // alignment of 16 and a 72-byte item, a slot is 16 + 80 = 96 bytes.
    static constexpr std::size_t kSlot = kHeader + (sizeof(TktXMLItem) + alignof(std::max_align_t) - 1) /
                                                       alignof(std::max_align_t) * alignof(std::max_align_t);

    // Starts at one for the factory's own reference.
    std::atomic<int> FRefs{1};
    int FUsed = 0;
    alignas(std::max_align_t) std::byte FStorage[Capacity * kSlot];
};

TktXMLItemFactory::~TktXMLItemFactory()
{
    // Drops the factory's reference; items made from the block keep it alive.
    if (FBlock)
        FBlock->release();
}

TktXMLItem* TktXMLItemFactory::Add(TktXMLItem* Parent, int ChildCapacity)
{
    // The new block is made before the old reference is dropped.
    if (!FBlock || FBlock->full()) {
        auto* block = new TktXMLItemBlock;
        if (FBlock)
            FBlock->release();
        FBlock = block;
    }
    // The pooled item is owned by a unique_ptr like any other. Deleting it goes through
    // TktXMLItem::operator delete, which hands the slot's reference back to the block.
    std::unique_ptr<TktXMLItem> item(FBlock->make());
    if (ChildCapacity > 0)
        item->FItems.reserve(static_cast<size_t>(ChildCapacity));
    Parent->FItems.push_back(std::move(item));
    TktXMLItem* added = Parent->FItems.back().get();
    added->FParent = Parent;
    return added;
}

// ---------------------------------------------------------------------------------------------
// TktXMLItem

void* TktXMLItem::operator new(std::size_t Size)
{
    // Heap items get the same hidden word, set to null, so operator delete can tell them from
    // pooled ones.
    void* item = static_cast<std::byte*>(::operator new(kHeader + Size)) + kHeader;
    blockOf(item) = nullptr;
    return item;
}

void TktXMLItem::operator delete(void* Memory)
{
    if (!Memory)
        return;
    // Pooled memory is not freed on its own; it goes with the block when the block's last
    // reference is released.
    if (TktXMLItemBlock* block = blockOf(Memory))
        block->release();
    else
        ::operator delete(static_cast<std::byte*>(Memory) - kHeader);
}

TktXMLItem::~TktXMLItem()
{
    // Children go first; then the item unlinks itself, so a parent that still lists it neither
    // keeps a dangling pointer nor deletes it again.
    Clear();
    takeFromParent();
}

void TktXMLItem::takeFromParent()
{
    if (!FParent)
        return;
    auto& siblings = FParent->FItems;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            (void)it->release(); // the caller owns this item from now on
            siblings.erase(it);
            break;
        }
    }
    FParent = nullptr;
}

TktXMLItem* TktXMLItem::Add()
{
    // make_unique goes through the class operator new, so the item comes from the heap with a null
    // hidden word.
    auto item = std::make_unique<TktXMLItem>();
    item->FParent = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TktXMLItem::AddItem(TktXMLItem* Item)
{
    InsertItem(Count(), Item);
}

void TktXMLItem::InsertItem(int Index, TktXMLItem* Item)
{
    // Detaching first lets an item move within the same parent; Count then no longer includes it,
    // and the index is clamped into 0..Count.
    Item->takeFromParent();
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, std::unique_ptr<TktXMLItem>(Item));
    Item->FParent = this;
}

void TktXMLItem::Clear()
{
    if (FItems.empty())
        return; // a leaf: nothing to free (and no work list to make)
    // Frees the items in the order they were made, leaves before their parents, without
    // recursion: the work list is one entry per level of depth.
    struct Level
    {
        TktXMLItem* item;
        size_t next;
    };
    std::vector<Level> path{{this, 0}};
    while (!path.empty()) {
        Level& level = path.back();
        auto& items = level.item->FItems;
        if (level.next < items.size()) {
            TktXMLItem* child = items[level.next].get();
            // A child with children of its own is entered before it is freed, so leaves always go
            // first and the work list grows only with depth.
            if (!child->FItems.empty()) {
                path.push_back({child, 0});
                continue;
            }
            // Nulling the parent first keeps the child's destructor from searching, and erasing
            // from, the vector being walked here.
            child->FParent = nullptr;
            items[level.next++].reset();
            continue;
        }
        // Every slot at this level is already reset; this drops the null entries and their
        // capacity.
        items.clear();
        items.shrink_to_fit();
        path.pop_back();
        if (!path.empty()) {
            Level& up = path.back();
            // Back at the parent level, frees the now childless item that was just entered.
            up.item->FItems[up.next]->FParent = nullptr;
            up.item->FItems[up.next++].reset();
        }
    }
}

int TktXMLItem::Find(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        // Case-insensitive; the first match wins.
        if (FItems[static_cast<size_t>(i)]->FName.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TktXMLItem* TktXMLItem::FindItem(const QString& Name)
{
    const int i = Find(Name);
    if (i >= 0)
        return Items(i);
    // An unknown name gets a new child with that name and no text.
    TktXMLItem* item = Add();
    item->FName = Name;
    return item;
}

int TktXMLItem::IndexOf(const TktXMLItem* Item) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems[static_cast<size_t>(i)].get() == Item)
            return i;
    }
    return -1;
}

TktXMLItem* TktXMLItem::Root()
{
    TktXMLItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item;
}

void TktXMLItem::SetParent(TktXMLItem* Value)
{
    // Only the link is set: the item is not added to Value's children, so Value neither lists nor
    // owns it.
    takeFromParent();
    FParent = Value;
}

int TktXMLItem::findProp(const QString& Name) const
{
    // Name, '=' and '"' at the start of the text or after a blank; the first match wins. Compared
    // character by character with case folded (upper-casing could change lengths).
    const qsizetype n = Name.size();
    const QStringView text(FText);
    for (qsizetype i = 0; i + n + 2 <= text.size(); ++i) {
        // In `a="1" b="2"` the name b matches at index 6, right after the blank.
        if ((i > 0 && text[i - 1] != u' ') || text[i + n] != u'=' || text[i + n + 1] != u'"')
            continue;
        if (text.mid(i, n).compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString TktXMLItem::GetProp(const QString& Name) const
{
    const int at = findProp(Name);
    if (at < 0)
        return QString();
    // Skips the name, '=' and the opening quotation mark.
    const int valueStart = at + static_cast<int>(Name.size()) + 2;
    const int close = static_cast<int>(FText.indexOf(u'"', valueStart));
    // The value ends at the next quotation mark, or runs to the end of the text if none follows.
    const QString value = close < 0 ? FText.mid(valueStart) : FText.mid(valueStart, close - valueStart);
    return XMLToStr(value);
}

bool TktXMLItem::PropExists(const QString& Name) const
{
    return findProp(Name) >= 0;
}

void TktXMLItem::SetProp(const QString& Name, const QString& Value)
{
    // The value is escaped, so a quotation mark inside it cannot end the attribute early.
    const QString attribute = Name + QLatin1String("=\"") + StrToXML(Value) + u'"';
    const int at = findProp(Name);
    int insertAt;
    // An existing attribute is replaced where it stands; a new one is appended.
    if (at >= 0) {
        // Delete from the name through the closing quotation mark.
        const int valueStart = at + static_cast<int>(Name.size()) + 2;
        int close = static_cast<int>(FText.indexOf(u'"', valueStart));
        if (close < 0)
            close = static_cast<int>(FText.size()) - 1;
        FText.remove(at, close - at + 1);
        insertAt = at;
    } else {
        insertAt = static_cast<int>(FText.size());
    }
    QString inserted = attribute;
    // A blank separates the attribute from preceding text: `a="1"` with b set to "2" gives `a="1"
    // b="2"`.
    if (insertAt > 0 && FText[insertAt - 1] != u' ')
        inserted.prepend(u' ');
    FText.insert(insertAt, inserted);
}

void TktXMLItem::Assign(const TktXMLItem& Item)
{
    Clear();
    // Iterative deep copy: pairs of (source, destination).
    std::vector<std::pair<const TktXMLItem*, TktXMLItem*>> work{{&Item, this}};
    while (!work.empty()) {
        // Pairs are taken from the back, but each parent's copies of its children are added in
        // source order when that parent is handled, so sibling order survives.
        auto [src, dst] = work.back();
        work.pop_back();
        dst->FName = src->FName;
        dst->FText = src->FText;
        dst->FData = src->FData;
        for (const auto& child : src->FItems)
            work.emplace_back(child.get(), dst->Add());
    }
}

// ---------------------------------------------------------------------------------------------
// TktXMLDocument

TktXMLDocument::TktXMLDocument() : FRoot(std::make_unique<TktXMLItem>()) {}

TktXMLDocument::~TktXMLDocument() = default;

void TktXMLDocument::Clear()
{
    FRoot->Clear();
}

void TktXMLDocument::LoadFromStream(QIODevice& Stream)
{
    // The root is emptied before reading, so loading replaces the tree rather than adding to it.
    Clear();
    TktXMLReader reader(Stream);
    reader.ReadHeader();
    reader.ReadRootItem(FRoot.get());
}

void TktXMLDocument::SaveToStream(QIODevice& Stream) const
{
    TktXMLWriter writer(Stream);
    writer.SetAutoIndent(FAutoIndent);
    writer.WriteHeader();
    writer.WriteRootItem(FRoot.get());
    writer.Flush();
}

void TktXMLDocument::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        rtl::raiseFileError("open", FileName, file.errorString());
    LoadFromStream(file);
}

void TktXMLDocument::SaveToFile(const QString& FileName) const
{
    // Written beside the file and renamed over it, so a failed save keeps the old file.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        rtl::raiseFileError("create", FileName, file.errorString());
    SaveToStream(file);
    if (!file.commit())
        rtl::raiseFileError("write", FileName, file.errorString());
}

// ---------------------------------------------------------------------------------------------
// TktXMLReader

TktXMLReader::TktXMLReader(QIODevice& Stream) : FBuffer(4096, '\0'), FStream(&Stream)
{
    // Reading starts at the stream's current position and stops at the size seen now.
    FPosition = Stream.pos();
    FSize = Stream.size();
}

void TktXMLReader::RaiseException()
{
    throw rtl::Exception(kInvalidFormat);
}

void TktXMLReader::SetPosition(qint64 Value)
{
    FStream->seek(Value);
    FPosition = Value;
    // Seeking discards the buffered bytes.
    FBufPos = 0;
    FBufEnd = 0;
}

bool TktXMLReader::readByte(char& c)
{
    if (FBufPos >= FBufEnd) {
        if (FPosition >= FSize)
            return false;
        // Reads at most one buffer's worth, and never past FSize.
        const qint64 want = std::min<qint64>(FBuffer.size(), FSize - FPosition);
        const qint64 got = FStream->read(FBuffer.data(), want);
        // A failing or empty read ends input like the end of the stream.
        if (got <= 0)
            return false;
        FPosition += got;
        FBufPos = 0;
        FBufEnd = static_cast<int>(got);
    }
    c = FBuffer[FBufPos++];
    return true;
}

bool TktXMLReader::readTag(QString& name, QString& text)
{
    name.clear();
    text.clear();
    QByteArray tag;
    char c;
    for (;;) {
        // Outside a tag: skip up to '<'.
        for (;;) {
            // Running out outside a tag is the normal end: false, with empty name and text.
            if (!readByte(c))
                return false;
            if (c == '<')
                break;
        }
        tag.clear();
        bool comment = false;
        int dashes = 0;
        for (;;) {
            // Running out inside a tag is malformed input.
            if (!readByte(c))
                RaiseException();
            if (comment) {
                // Inside a comment only "-->" ends the tag; dashes counts the '-' characters seen
                // just before.
                if (c == '-') {
                    if (dashes == 2)
                        dashes = 0;
                    else
                        ++dashes;
                } else if (c == '>' && dashes == 2) {
                    break;
                } else {
                    dashes = 0;
                }
                continue;
            }
            if (c == '>')
                break;
            // A '<' before the tag's closing '>' is malformed.
            if (c == '<')
                RaiseException();
            tag += c;
            // A tag whose first three bytes are "!--" is a comment; it is skipped and the outer
            // loop reads the next tag.
            if (tag.size() == 3 && tag == "!--") {
                comment = true;
                dashes = 0;
            }
        }
        if (!comment)
            break;
    }
    // One trailing blank, as in "<a >", is removed.
    if (tag.endsWith(' '))
        tag.chop(1);
    const qsizetype blank = tag.indexOf(' ');
    if (blank < 0) {
        // The name is decoded from the ANSI code page and the text after the first blank as UTF-8,
        // matching the writer's stringToAnsi and toUtf8.
        name = rtl::ansiToString(tag);
    } else {
        name = rtl::ansiToString(QByteArrayView(tag).first(blank));
        text = QString::fromUtf8(QByteArrayView(tag).sliced(blank + 1));
    }
    return true;
}

void TktXMLReader::ReadHeader()
{
    QString name, text;
    readTag(name, text);
    // "?xml" must lead; a stream with no tag has an empty name and raises too.
    if (!name.startsWith(QLatin1String("?xml")))
        RaiseException();
}

namespace {

// Sets name and text of a start tag; true when the element may have children.
bool takeStartTag(TktXMLItem* item, QString name, QString text)
{
    bool empty = false;
    // "<a/>" puts the slash on the name, "<a k="v"/>" on the text; either marks an element without
    // children.
    if (name.endsWith(u'/')) {
        name.chop(1);
        empty = true;
    } else if (text.endsWith(u'/')) {
        text.chop(1);
        empty = true;
    }
    item->SetName(name);
    item->SetText(text);
    return !empty;
}

// An end tag, or nothing (the stream ended). A start tag without a name but with attributes
// ("< k="v"/>", as an item without a name is written) is an element, so that such a tree reads back.
bool isEndTag(const QString& name, const QString& text)
{
    return (name.isEmpty() && text.isEmpty()) || name.startsWith(u'/');
}

} // namespace

void TktXMLReader::ReadRootItem(TktXMLItem* Item)
{
    QString name, text;
    readTag(name, text);
    // If nothing follows the header, the root gets an empty name and text.
    if (isEndTag(name, text)) {
        Item->SetName(name);
        Item->SetText(text);
        return;
    }
    // A self-closed root has no children to read.
    if (!takeStartTag(Item, name, text))
        return;
    // Iterative descent: the stack holds the elements whose end tag is still to come.
    std::vector<TktXMLItem*> open{Item};
    while (!open.empty()) {
        // A false result means the stream ended. Each further pass then pops one open element
        // without checking a name, so missing end tags at the end are accepted.
        const bool more = readTag(name, text);
        if (isEndTag(name, text)) {
            TktXMLItem* current = open.back();
            // End-tag names are compared case-insensitively with the innermost open element.
            if (more && name.compare(u'/' + current->Name(), Qt::CaseInsensitive) != 0)
                RaiseException();
            open.pop_back();
            continue;
        }
        TktXMLItem* child = open.back()->Add();
        if (takeStartTag(child, name, text)) {
            // At most MaxDepth elements can be open at once; a child that would exceed this
            // raises.
            if (static_cast<int>(open.size()) >= MaxDepth)
                RaiseException();
            open.push_back(child);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TktXMLWriter

TktXMLWriter::TktXMLWriter(QIODevice& Stream) : FStream(&Stream) {}

TktXMLWriter::~TktXMLWriter() = default;

void TktXMLWriter::writeLine(const QByteArray& line, int level)
{
    // With auto indent each line gets two blanks per level and ends in CR LF; without it the whole
    // output is one line.
    if (FAutoIndent)
        FBuffer.append(QByteArray(2 * level, ' '));
    FBuffer.append(line);
    if (FAutoIndent)
        FBuffer.append("\r\n");
    // Output goes to the stream once more than 4096 bytes are buffered; SaveToStream calls Flush
    // at the end for the rest.
    if (FBuffer.size() > 4096)
        Flush();
}

void TktXMLWriter::Flush()
{
    if (FBuffer.isEmpty())
        return;
    // A short write raises EFileError and keeps the buffer.
    if (FStream->write(FBuffer) != FBuffer.size())
        throw rtl::EFileError(QStringLiteral("Stream write error"));
    FBuffer.clear();
}

void TktXMLWriter::WriteHeader()
{
    writeLine("<?xml version=\"1.0\"?>", 0);
}

void TktXMLWriter::WriteRootItem(const TktXMLItem* RootItem)
{
    // Iterative walk: each frame is an item and the index of its next child to write.
    struct Frame
    {
        const TktXMLItem* item;
        int next;
    };
    auto startTag = [](const TktXMLItem* item) {
        // Text is written as stored, already escaped, with one blank added unless it begins with
        // one.
        QByteArray s = "<" + rtl::stringToAnsi(item->Name());
        if (!item->Text().isEmpty()) {
            if (!item->Text().startsWith(u' '))
                s += ' ';
            s += item->Text().toUtf8();
        }
        // Childless items self-close, which the reader's takeStartTag reads back as elements
        // without children.
        s += item->Count() == 0 ? "/>" : ">";
        return s;
    };
    writeLine(startTag(RootItem), 0);
    if (RootItem->Count() == 0)
        return;
    std::vector<Frame> stack{{RootItem, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        // The level equals the stack depth. A root, its child and a grandchild go at levels 0, 1
        // and 2, then "</child>" at 1 and "</root>" at 0.
        const int level = static_cast<int>(stack.size());
        if (top.next < top.item->Count()) {
            const TktXMLItem* child = top.item->Items(top.next++);
            writeLine(startTag(child), level);
            if (child->Count() > 0)
                stack.push_back({child, 0});
        } else {
            writeLine("</" + rtl::stringToAnsi(top.item->Name()) + ">", level - 1);
            stack.pop_back();
        }
    }
}
