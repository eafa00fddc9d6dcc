/*
 * Implements the string list as a vector of string/object pairs with an optional sorted mode. In
 * sorted mode, AddObject inserts at the position Find's binary search returns and applies the
 * Duplicates rule, while positional edits (InsertObject, SetStrings, Move) are refused. The
 * name=value setters delete and re-add a line in a sorted list. Text, comma and delimited forms
 * are parsed into items through Add, so a sorted list also sorts and filters parsed items. Every
 * comparison goes through CompareStrings, and changing CaseSensitive re-sorts a sorted list.
 */
#include "rtl/StringList.h"

#include "rtl/Exception.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace rtl {

// The list is still unsorted here, so the lines keep their order.
StringList::StringList(const QStringList& lines)
{
    AddStrings(lines);
}

void StringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void StringList::checkNotSorted() const
{
    if (FSorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

int StringList::CompareStrings(const QString& a, const QString& b) const
{
    // With CaseSensitive off, "abc" and "ABC" compare as 0, so Find, IndexOf and IndexOfName treat
    // them as the same string.
    return QString::compare(a, b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString StringList::Strings(int index) const
{
    checkIndex(index);
    return FItems[index].FString;
}

void StringList::SetStrings(int index, const QString& s)
{
    checkNotSorted();
    checkIndex(index);
    FItems[index].FString = s;
}

void* StringList::Objects(int index) const
{
    checkIndex(index);
    return FItems[index].FObject;
}

void StringList::SetObjects(int index, void* object)
{
    // The object takes no part in the order, so unlike SetStrings this is allowed on a sorted
    // list.
    checkIndex(index);
    FItems[index].FObject = object;
}

int StringList::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int StringList::AddObject(const QString& s, void* object)
{
    // An unsorted list appends at Count; for a sorted list, Find overwrites index with the sorted
    // position.
    int index = Count();
    // Under dupAccept a found duplicate falls through and is inserted at Find's index, the first
    // of the equal strings. It therefore lands before them.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    insertItem(index, s, object);
    return index;
}

void StringList::AddStrings(const StringList& other)
{
    // A list added to itself is copied first, because AddObject grows the same FItems the loop
    // below walks.
    if (&other == this) {
        const StringList copy = other;
        AddStrings(copy);
        return;
    }
    // Items go through AddObject, so this list's sorting and Duplicates rule apply, not those of
    // other.
    for (const Item& item : other.FItems)
        AddObject(item.FString, item.FObject);
}

void StringList::AddStrings(const QStringList& lines)
{
    for (const QString& line : lines)
        Add(line);
}

void StringList::insertItem(int index, const QString& s, void* object)
{
    // No bounds check here; every caller checks the index or computes it.
    FItems.insert(FItems.begin() + index, Item{s, object});
}

void StringList::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void StringList::InsertObject(int index, const QString& s, void* object)
{
    checkNotSorted();
    // Unlike checkIndex, Count itself is accepted and appends.
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    insertItem(index, s, object);
}

void StringList::Delete(int index)
{
    checkIndex(index);
    FItems.erase(FItems.begin() + index);
}

void StringList::Move(int curIndex, int newIndex)
{
    // Equal indexes return before any check, even on a sorted list or outside the range.
    if (curIndex == newIndex)
        return;
    // Check everything before removing, so a failing move loses nothing.
    checkNotSorted();
    checkIndex(curIndex);
    checkIndex(newIndex);
    // newIndex was checked against the old Count, and after the erase it is the item's final
    // position. For A B C D, Move(0, 3) gives B C D A.
    Item item = FItems[curIndex];
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, item);
}

void StringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    std::swap(FItems[index1], FItems[index2]);
}

int StringList::IndexOf(const QString& s) const
{
    // A sorted list uses binary search; otherwise a linear scan. Both go through CompareStrings,
    // so case folding applies either way.
    if (FSorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[i].FString, s) == 0)
            return i;
    return -1;
}

int StringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[i].FString;
        // Only the first separator splits: "a=b=c" has the name "a". Lines without a separator
        // never match, not even an empty name.
        const qsizetype p = s.indexOf(FNameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

int StringList::IndexOfObject(const void* object) const
{
    // Objects match by pointer identity; a null pointer finds the first item that has no object.
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].FObject == object)
            return i;
    return -1;
}

bool StringList::Find(const QString& s, int& index) const
{
    // Lower-bound search: lo ends at the first item not less than s, or at Count when all are
    // less. For "a","b","b","c" and "b", index becomes 1; for "d" it becomes 4 with false.
    bool found = false;
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(FItems[mid].FString, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Setting lo to mid while hi is mid - 1 ends the loop at this equal item. Under
                // dupAccept the search instead keeps narrowing left to the first equal string.
                if (FDuplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void StringList::Assign(const StringList& other)
{
    // Without this return, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    // This list's Sorted, Duplicates and CaseSensitive stay unchanged, so AddStrings re-sorts and
    // filters the copied items.
    Clear();
    FDelimiter = other.FDelimiter;
    FQuoteChar = other.FQuoteChar;
    FNameValueSeparator = other.FNameValueSeparator;
    FStrictDelimiter = other.FStrictDelimiter;
    FLineBreak = other.FLineBreak;
    AddStrings(other);
}

QString StringList::Text() const
{
    QString result;
    // LineBreak follows every line: "a","b" gives "a\nb\n", and an empty list gives an empty
    // string.
    for (const Item& item : FItems) {
        result += item.FString;
        result += FLineBreak;
    }
    return result;
}

void StringList::SetText(const QString& text)
{
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    // The loop stops when p reaches the end, so "a\n" gives only "a", while "a\n\nb" gives "a",
    // "", "b". Empty text leaves the list empty.
    while (p < n) {
        const qsizetype start = p;
        while (p < n && text[p] != QLatin1Char('\r') && text[p] != QLatin1Char('\n'))
            ++p;
        Add(text.mid(start, p - start));
        // CR followed by LF is consumed as one break; a lone CR or LF is also one break.
        if (p < n && text[p] == QLatin1Char('\r'))
            ++p;
        if (p < n && text[p] == QLatin1Char('\n'))
            ++p;
    }
}

QString StringList::CommaText() const
{
    return delimitedText(QLatin1Char(','), QLatin1Char('"'), false);
}

void StringList::SetCommaText(const QString& text)
{
    setDelimitedText(text, QLatin1Char(','), QLatin1Char('"'), false);
}

QString StringList::DelimitedText() const
{
    return delimitedText(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void StringList::SetDelimitedText(const QString& text)
{
    setDelimitedText(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

static QString quoted(const QString& s, QChar quote)
{
    // The quote is doubled inside: a"b becomes "a""b".
    QString result(quote);
    for (QChar c : s) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

QString StringList::delimitedText(QChar delimiter, QChar quote, bool strict) const
{
    // Without this case, one empty item would give an empty string, which parses back to no items.
    // Two quote characters parse back to one empty item.
    if (Count() == 1 && FItems[0].FString.isEmpty())
        return QString(2, quote);
    QString result;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[i].FString;
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](QChar c) {
            // A code unit at or below ' ' covers blanks and control characters. In strict mode
            // only the quote and the delimiter force quotes. Empty items among others are written
            // as nothing: "a","","b" gives a,,b, which parses back the same.
            return c == quote || c == delimiter || (!strict && c.unicode() <= ' ');
        });
        if (i > 0)
            result += delimiter;
        result += needsQuotes ? quoted(s, quote) : s;
    }
    return result;
}

void StringList::setDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict)
{
    Clear();
    const qsizetype n = text.size();
    // isBlank is false at the end of the text, so the skipping loops stop there.
    auto isBlank = [&](qsizetype i) { return !strict && i < n && text[i].unicode() <= ' '; };
    qsizetype p = 0;
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == quote) {
            // Up to the first single quote character; a doubled one stands for itself. An
            // unclosed quote takes the rest of the text.
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // In non-strict mode an unquoted item also ends at a blank. "a b" gives "a" and "b"
            // because blanks are skipped before the next item.
            while (p < n && text[p] != delimiter && (strict || text[p].unicode() > ' '))
                ++p;
            item = text.mid(start, p - start);
        }
        Add(item);
        while (isBlank(p))
            ++p;
        if (p < n && text[p] == delimiter) {
            // A delimiter that is the very last character adds a trailing empty item: "a," gives
            // "a", "". "a, " gives only "a", since the blank follows the delimiter.
            if (p + 1 == n)
                Add(QString());
            ++p;
            while (isBlank(p))
                ++p;
        }
    }
}

QString StringList::Names(int index) const
{
    // Strings checks the index, so a bad index raises EListError here.
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

QString StringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void StringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // An empty value deletes an existing line and does nothing when the name is missing.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + FNameValueSeparator + value;
    if (i < 0) {
        Add(line);
    } else if (FSorted) {
        // A sorted list cannot replace in place: the new line takes its sorted position.
        void* object = FItems[i].FObject;
        Delete(i);
        AddObject(line, object);
    } else {
        FItems[i].FString = line;
    }
}

QString StringList::ValueFromIndex(int index) const
{
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    // The value is everything after the first separator: "a=b=c" gives "b=c".
    return p >= 0 ? s.mid(p + 1) : QString();
}

void StringList::SetValueFromIndex(int index, const QString& value)
{
    if (value.isEmpty()) {
        Delete(index);
        return;
    }
    // Names goes through Strings, so a bad index raises before FItems is indexed below.
    const QString name = Names(index);
    if (FSorted) {
        void* object = FItems[index].FObject;
        Delete(index);
        AddObject(name + FNameValueSeparator + value, object);
    } else {
        FItems[index].FString = name + FNameValueSeparator + value;
    }
}

void StringList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // Sort runs while FSorted is still false, because Sort returns at once on a sorted list.
    // Turning sorting off keeps the current order.
    if (value)
        Sort();
    FSorted = value;
}

void StringList::SetCaseSensitive(bool value)
{
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    if (FSorted) {
        // FSorted is cleared only so that Sort does not return early; the list must be re-sorted
        // under the new comparison.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

void StringList::Sort()
{
    if (FSorted)
        return;
    // stable_sort keeps equal strings, such as "a" and "A" without CaseSensitive, in their
    // previous relative order.
    std::stable_sort(FItems.begin(), FItems.end(), [this](const Item& a, const Item& b) {
        return CompareStrings(a.FString, b.FString) < 0;
    });
}

void StringList::CustomSort(const std::function<int(const StringList&, int, int)>& compare)
{
    if (FSorted || Count() < 2)
        return;
    // Sort a permutation, so the comparison always sees the list as it was.
    std::vector<int> order(FItems.size());
    for (int i = 0; i < Count(); ++i)
        order[i] = i;
    // FItems is left untouched until the move below, so compare always receives indexes into the
    // original order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(FItems[i]);
    FItems = std::move(sorted);
}

void StringList::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError("open", fileName, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileError("read", fileName, file.errorString());
    QString text;
    // The bytes FF FE mark UTF-16 little-endian and FE FF big-endian. The two-byte mark is sliced
    // off before decoding, and anything else is read as UTF-8 without its three-byte mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        text = decoder.decode(QByteArrayView(bytes).sliced(2));
    } else {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    // Reached only after the open and the read succeed, so the list is cleared only then.
    SetText(text);
}

void StringList::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseFileError("create", fileName, file.errorString());
    // Text adds LineBreak after every line, and no byte-order mark is written; Truncate discards
    // any earlier file content.
    const QByteArray bytes = Text().toUtf8();
    // A short write and a failed flush are both reported as write errors.
    if (file.write(bytes) != bytes.size() || !file.flush())
        raiseFileError("write", fileName, file.errorString());
}

QStringList StringList::toQStringList() const
{
    QStringList result;
    result.reserve(Count());
    for (const Item& item : FItems)
        result.append(item.FString);
    return result;
}

} // namespace rtl
