#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace rtl {

// What a sorted list does with a string it already holds.
enum TDuplicates
{
    dupIgnore,
    dupAccept,
    dupError
};

// The run-time library's list of strings, each with an optional object pointer that the list
// does not own. Plain value type: copying copies strings, objects and settings.
//
// Comparisons (IndexOf, Find, Sort, names) are ordinal, by code point; unless CaseSensitive is
// set, case is folded first. That keeps sort order the same on every machine.
//
// Text joins the lines with LineBreak after every line (the last one too); LineBreak is a line
// feed by default. Setting Text splits at CR LF, LF or CR; a final line break adds no empty line.
//
// Errors: rtl::EListError with "List index out of bounds (%d)" for a bad index,
// "Operation not allowed on sorted list" for Insert/SetStrings/Move on a sorted list,
// "String list does not allow duplicates" for a duplicate under dupError.
class StringList
{
public:
    StringList() = default;
    explicit StringList(const QStringList& lines);

    int Count() const { return static_cast<int>(FItems.size()); }
    QString Strings(int index) const;
    void SetStrings(int index, const QString& s);
    void* Objects(int index) const;
    void SetObjects(int index, void* object);

    int Add(const QString& s);
    int AddObject(const QString& s, void* object);
    void AddStrings(const StringList& other);
    void AddStrings(const QStringList& lines);
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, void* object);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Move(int curIndex, int newIndex);
    void Exchange(int index1, int index2);

    int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const void* object) const;
    // Binary search of a sorted list: true when found; index gets the position found or the place
    // where s would be inserted. Under dupAccept the first of equal strings is found.
    bool Find(const QString& s, int& index) const;

    // Copies the strings and objects of other, and its delimiter and line-break settings; a sorted
    // list stays sorted and applies its Duplicates rule.
    void Assign(const StringList& other);

    QString Text() const;
    void SetText(const QString& text);
    // Delimiter ',' and QuoteChar '"', non-strict.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    // Items holding a blank or control character (unless StrictDelimiter), the quote character or
    // the delimiter are quoted, quotes doubled; a list of one empty item gives two quote characters.
    QString DelimitedText() const;
    // Splits at Delimiter; quoted items keep delimiters and blanks, doubled quotes become one.
    // Unless StrictDelimiter, blanks and control characters also separate items and are skipped.
    void SetDelimitedText(const QString& text);

    // name=value lines (NameValueSeparator, default '='). A line without separator has an empty
    // name and value.
    QString Names(int index) const;
    QString Values(const QString& name) const;
    // A non-empty value replaces or adds the line name=value; an empty value deletes the line.
    void SetValues(const QString& name, const QString& value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    void Sort();
    // Sorts with a comparison taking the list and two indexes (negative, 0, positive).
    void CustomSort(const std::function<int(const StringList&, int, int)>& compare);

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }
    QString LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString& value) { FLineBreak = value; }

    // Text as UTF-8 without byte-order mark. Loading accepts a UTF-8 or UTF-16 byte-order mark;
    // the list is replaced only when the file was read. Raises rtl::EFileError when the file
    // cannot be opened, read or written.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    QStringList toQStringList() const;
    int CompareStrings(const QString& a, const QString& b) const;

private:
    struct Item
    {
        QString FString;
        void* FObject = nullptr;
    };

    void checkIndex(int index) const;
    void checkNotSorted() const;
    void insertItem(int index, const QString& s, void* object);
    QString delimitedText(QChar delimiter, QChar quote, bool strict) const;
    void setDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict);

    std::vector<Item> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    QChar FDelimiter = QLatin1Char(',');
    QChar FQuoteChar = QLatin1Char('"');
    QChar FNameValueSeparator = QLatin1Char('=');
    bool FStrictDelimiter = false;
    QString FLineBreak = QStringLiteral("\n");
};

} // namespace rtl
