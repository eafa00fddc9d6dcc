#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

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
    // Index of the attribute Name (case ignored, at an attribute boundary) in FText, or -1.
    int findProp(const QString& Name) const;
    void takeFromParent();

    void* FData = nullptr;
    std::vector<std::unique_ptr<TktXMLItem>> FItems;
    QString FName;
    TktXMLItem* FParent = nullptr;
    QString FText;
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
