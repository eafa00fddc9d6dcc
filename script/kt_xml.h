#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class QIODevice;
class TktXMLItemBlock;
class TktXMLItemFactory;

// The script engine's own small XML: grammars, intermediate code and the contents tree. Elements and
// attributes only; text between tags, comments and processing instructions are dropped on reading.
// Attributes stay one raw text per element and every attribute operation works on that text.

// Escapes line feed, carriage return, '"', '<' and '>' as decimal character references; an ampersand
// stays, except that "&quot;" becomes "&#34;".
QString StrToXML(const QString& Text);
// Decodes decimal references ("&#62;") and "&quot;"; other named references stay as they are. A
// reference above U+FFFF becomes a surrogate pair; an "&#" without its ';' is left unchanged up to
// the end of the text. Digits that are no decimal number raise rtl::EConvertError.
QString XMLToStr(const QString& Text);

class TktXMLItem
{
public:
    TktXMLItem() = default;
    // Frees the children, then leaves the parent's list.
    ~TktXMLItem();
    TktXMLItem(const TktXMLItem&) = delete;
    TktXMLItem& operator=(const TktXMLItem&) = delete;
    // Items made by a TktXMLItemFactory live in shared blocks; every item has a hidden word before
    // it naming its block (null: made by new), so deleting any item frees it the way it was made
    // and items of both kinds move freely between trees.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Memory);

    // A new empty child at the end.
    TktXMLItem* Add();
    // Takes ownership of Item, moving it out of its previous parent's list.
    void AddItem(TktXMLItem* Item);
    void InsertItem(int Index, TktXMLItem* Item);
    // Frees all children.
    void Clear();
    // Index of the first child named Name (case ignored), or -1.
    int Find(const QString& Name) const;
    // The first child named Name; appended when there is none.
    TktXMLItem* FindItem(const QString& Name);
    int IndexOf(const TktXMLItem* Item) const;
    TktXMLItem* Root();
    // Leaves the current parent's list and stores the new parent without joining its list.
    void SetParent(TktXMLItem* Value);
    TktXMLItem* Parent() const { return FParent; }

    // Makes room for Count children without adding any.
    void ReserveItems(int Count) { FItems.reserve(static_cast<size_t>(std::max(Count, 0))); }
    TktXMLItem* Items(int Index) const { return FItems[static_cast<size_t>(Index)].get(); }
    int Count() const { return static_cast<int>(FItems.size()); }

    // Attribute access on the raw text; names compare without regard to case.
    QString GetProp(const QString& Name) const;
    // Short form of GetProp.
    QString Prop(const QString& Name) const { return GetProp(Name); }
    void SetProp(const QString& Name, const QString& Value);
    bool PropExists(const QString& Name) const;

    // Deep copy of name, raw attribute text, user data and children.
    void Assign(const TktXMLItem& Item);

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    // The raw attribute text: everything after the first blank of the start tag.
    const QString& Text() const { return FText; }
    void SetText(const QString& Value) { FText = Value; }
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }

private:
    friend class TktXMLItemFactory;

    // Index of the attribute Name (case ignored, at an attribute boundary) in FText, or -1.
    int findProp(const QString& Name) const;
    void takeFromParent();

    void* FData = nullptr;
    std::vector<std::unique_ptr<TktXMLItem>> FItems;
    QString FName;
    TktXMLItem* FParent = nullptr;
    QString FText;
};

// Makes the items of a tree built in one go (the intermediate code of a script: some hundred
// thousand small items) from blocks of many items instead of one heap allocation each. A block is
// freed when its last item is, whichever tree that item is in by then.
class TktXMLItemFactory
{
public:
    TktXMLItemFactory() = default;
    ~TktXMLItemFactory();
    TktXMLItemFactory(const TktXMLItemFactory&) = delete;
    TktXMLItemFactory& operator=(const TktXMLItemFactory&) = delete;

    // A new empty child at the end of Parent, with room for ChildCapacity children of its own.
    TktXMLItem* Add(TktXMLItem* Parent, int ChildCapacity = 0);

private:
    TktXMLItemBlock* FBlock = nullptr; // the block being filled (one reference held)
};

class TktXMLDocument
{
public:
    TktXMLDocument();
    ~TktXMLDocument();

    void Clear();
    // Raise rtl::Exception "Invalid file format" on malformed input; what was read stays.
    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream) const;
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool Value) { FAutoIndent = Value; }
    TktXMLItem* Root() const { return FRoot.get(); }

private:
    bool FAutoIndent = false;
    std::unique_ptr<TktXMLItem> FRoot;
};

class TktXMLReader
{
public:
    // Elements nested deeper than this are rejected as an invalid format (no stack overflow on
    // hostile input: reading is iterative, but the trees are walked recursively elsewhere).
    static constexpr int MaxDepth = 10000;

    explicit TktXMLReader(QIODevice& Stream);

    void ReadHeader();
    void ReadRootItem(TktXMLItem* Item);
    [[noreturn]] void RaiseException();
    void SetPosition(qint64 Value);

private:
    bool readByte(char& c);
    // Reads one tag; false when the stream ended outside a tag.
    bool readTag(QString& name, QString& text);

    QByteArray FBuffer;
    int FBufPos = 0;
    int FBufEnd = 0;
    qint64 FPosition = 0;
    qint64 FSize = 0;
    QIODevice* FStream;
};

class TktXMLWriter
{
public:
    explicit TktXMLWriter(QIODevice& Stream);
    ~TktXMLWriter();

    void WriteHeader();
    void WriteRootItem(const TktXMLItem* RootItem);
    void SetAutoIndent(bool Value) { FAutoIndent = Value; }
    void Flush();

private:
    void writeLine(const QByteArray& line, int level);

    bool FAutoIndent = false;
    QByteArray FBuffer;
    QIODevice* FStream;
};
