#include "model/pgnUnicodeUtils.h"

#include "model/pgnFileIO.h"
#include "rtl/BinaryRecords.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

namespace {

const char16_t LineSeparator = 0x2028;

[[noreturn]] void outOfBounds()
{
    throw rtl::Exception(QStringLiteral("Wide String Out of Bounds"));
}

QString fromUtf16(QByteArrayView Bytes, bool BigEndian)
{
    const qsizetype units = Bytes.size() / 2;
    if (units == 0)
        return QString(); // an empty view may have no data to copy from
    QString text(units, Qt::Uninitialized);
    if (BigEndian)
        qFromBigEndian<char16_t>(Bytes.data(), units, text.data());
    else
        qFromLittleEndian<char16_t>(Bytes.data(), units, text.data());
    return text;
}

const QByteArrayView Utf16Mark("\xFF\xFE");
// Every non-empty text this list saves ends with CR LF, which no big-endian text ends with.
const QByteArrayView Utf16CrLf("\r\0\n\0", 4);

QByteArray readToEnd(QIODevice& Stream)
{
    if (!Stream.isReadable())
        throw rtl::EReadError(QStringLiteral("Stream read error"));
    return Stream.readAll();
}

// Text of a file or stream without a UTF-16 little-endian mark (see LoadFromStream).
QString decodeText(QByteArrayView Bytes)
{
    if (Bytes.startsWith("\xFE\xFF"))
        return fromUtf16(Bytes.sliced(2), true);
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.sliced(3));

    qsizetype evenNuls = 0, oddNuls = 0;
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        if (Bytes[i] == '\0')
            ++(i % 2 == 0 ? evenNuls : oddNuls);
    if (evenNuls + oddNuls > 0) {
        // Counting NULs misjudges little-endian texts made of characters such as U+AC00 or
        // U+4E00, so the ending this list writes decides first.
        if (Bytes.size() % 2 == 0 && Bytes.endsWith(Utf16CrLf))
            return fromUtf16(Bytes, false);
        return fromUtf16(Bytes, evenNuls > oddNuls);
    }

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    return rtl::ansiToString(Bytes);
}

} // namespace

int TpgnWideStrings::GetCount() const
{
    return static_cast<int>(FWideStringList.size());
}

QString TpgnWideStrings::Get(int Index) const
{
    return ValidIndex(Index) ? FWideStringList[Index].FString : QString();
}

void TpgnWideStrings::Put(int Index, const QString& S)
{
    if (Index == GetCount())
        Add(S);
    else if (ValidIndex(Index))
        FWideStringList[Index].FString = S;
    else
        outOfBounds();
}

void* TpgnWideStrings::GetObject(int Index) const
{
    return ValidIndex(Index) ? FWideStringList[Index].FObject : nullptr;
}

void TpgnWideStrings::PutObject(int Index, void* Value)
{
    if (ValidIndex(Index))
        FWideStringList[Index].FObject = Value;
}

QString TpgnWideStrings::GetTextStr() const
{
    QString result;
    for (const TWideStringItem& item : FWideStringList) {
        result += item.FString;
        result += QLatin1String("\r\n");
    }
    return result;
}

void TpgnWideStrings::SetTextStr(const QString& Value)
{
    Clear();
    const QChar* p = Value.constData();
    const QChar* end = p + Value.size();
    while (p != end && *p != u'\0') {
        const QChar* start = p;
        while (p != end && *p != u'\0' && *p != u'\r' && *p != u'\n' && *p != LineSeparator)
            ++p;
        // A text of one line is kept as it is, shared rather than copied.
        Add(start == Value.constData() && p == end ? Value : QString(start, p - start));
        if (p != end && *p == u'\r')
            ++p;
        if (p != end && *p == u'\n')
            ++p;
        if (p != end && *p == LineSeparator)
            ++p;
    }
}

int TpgnWideStrings::Add(const QString& S)
{
    FWideStringList.push_back({S, nullptr});
    return GetCount() - 1;
}

int TpgnWideStrings::AddObject(const QString& S, void* AObject)
{
    const int index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TpgnWideStrings::AddStrings(const TpgnWideStrings& Strings)
{
    // By position and with the count taken first, so that a list may add itself.
    const int count = Strings.GetCount();
    for (int i = 0; i < count; ++i)
        AddObject(Strings.Get(i), Strings.GetObject(i));
}

void TpgnWideStrings::Clear()
{
    FWideStringList.clear();
}

void TpgnWideStrings::Delete(int Index)
{
    if (!ValidIndex(Index))
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FWideStringList.erase(FWideStringList.begin() + Index);
}

int TpgnWideStrings::IndexOf(const QString& S) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FWideStringList[i].FString == S)
            return i;
    return -1;
}

void TpgnWideStrings::Insert(int Index, const QString& S)
{
    if (Index < 0 || Index > GetCount())
        outOfBounds();
    FWideStringList.insert(FWideStringList.begin() + Index, TWideStringItem{S, nullptr});
}

const rtl::ClassInfo& TpgnWideStrings::wideStringsClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnWideStrings>(QStringLiteral("TWideStrings"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TpgnWideStrings; })
            .build();
    return info;
}

const rtl::ClassInfo& TpgnWideStrings::staticClassInfo()
{
    // Publishes nothing: its lines travel as the non-published "UTF8W" record or as an owner's Text.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnWideStrings>(QStringLiteral("TpgnWideStrings"), &wideStringsClassInfo()).build();
    return info;
}

void TpgnWideStrings::Assign(const rtl::Persistent* Source)
{
    const auto* strings = dynamic_cast<const TpgnWideStrings*>(Source);
    if (strings == nullptr) {
        rtl::Persistent::Assign(Source);
        return;
    }
    // Assigning a list to itself would clear it first and lose every line.
    if (strings == this)
        return;
    Clear();
    AddStrings(*strings);
}

void TpgnWideStrings::Assign(const rtl::StringList& Source)
{
    Clear();
    for (int i = 0; i < Source.Count(); ++i)
        AddObject(Source.Strings(i), Source.Objects(i));
}

void TpgnWideStrings::AssignTo(rtl::StringList& Dest) const
{
    Dest.Clear();
    for (int i = 0; i < GetCount(); ++i)
        Dest.AddObject(Get(i), GetObject(i));
}

void TpgnWideStrings::LoadFromFile(const QString& FileName)
{
    pgnReadFile(FileName, [this](QIODevice& Stream) { LoadFromStream(Stream); });
}

void TpgnWideStrings::LoadFromStream(QIODevice& Stream)
{
    const QByteArray bytes = readToEnd(Stream);
    // A mark alone is an empty UTF-16 text.
    if (bytes.startsWith(Utf16Mark))
        SetTextStr(fromUtf16(QByteArrayView(bytes).sliced(2), false));
    else
        SetTextStr(decodeText(bytes));
}

void TpgnWideStrings::LoadFromWStream(QIODevice& Stream)
{
    const QByteArray bytes = readToEnd(Stream);
    // SaveToStream puts a mark only before texts whose first bytes would look like one.
    SetTextStr(fromUtf16(bytes.startsWith(Utf16Mark) ? QByteArrayView(bytes).sliced(2) : bytes, false));
}

void TpgnWideStrings::SaveToFile(const QString& FileName) const
{
    pgnWriteFile(FileName, [this](QIODevice& Stream) { SaveToStream(Stream); });
}

void TpgnWideStrings::SaveToStream(QIODevice& Stream) const
{
    const QString text = GetTextStr();
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.constData(), text.size(), bytes.data());
    // A text starting with U+FEFF, U+FFFE, or U+BBEF and U+xxBF would begin with the bytes of a
    // byte-order mark and lose its first characters on loading; a mark in front keeps them.
    if (bytes.startsWith(Utf16Mark) || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF"))
        bytes.prepend(Utf16Mark);
    if (Stream.write(bytes) != bytes.size())
        throw rtl::Exception(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
}

void TpgnWideStrings::DefineProperties(rtl::Filer& Filer)
{
    rtl::Persistent::DefineProperties(Filer);
    Filer.DefineProperty(
        QStringLiteral("Strings"), [this](rtl::RecordReader& r) { ReadStrings(r); }, nullptr, false);
    Filer.DefineProperty(
        QStringLiteral("UTF8"), [this](rtl::RecordReader& r) { ReadUTF8(r); }, nullptr, false);
    Filer.DefineProperty(
        QStringLiteral("UTF8W"), [this](rtl::RecordReader& r) { ReadUTF8W(r); },
        [this](rtl::RecordWriter& w) { WriteUTF8W(w); }, GetCount() > 0);
}

void TpgnWideStrings::WriteUTF8W(rtl::RecordWriter& Writer) const
{
    Writer.WriteListBegin();
    for (const TWideStringItem& item : FWideStringList)
        Writer.WriteString(item.FString);
    Writer.WriteListEnd();
}

namespace {

// The strings of one list value, each passed to Convert with whether it was stored as 8-bit text
// (which the reader hands over one character per byte). They are collected first, so that a record
// that breaks off leaves the list as it was.
template <typename Convert> std::vector<QString> readStringList(rtl::RecordReader& Reader, Convert convert)
{
    std::vector<QString> lines;
    Reader.ReadListBegin();
    while (!Reader.EndOfList()) {
        const rtl::TValueTag tag = Reader.NextValue();
        const bool eightBit = tag == rtl::vaString || tag == rtl::vaLString;
        lines.push_back(convert(Reader.ReadString(), eightBit));
    }
    Reader.ReadListEnd();
    return lines;
}

} // namespace

void TpgnWideStrings::SetLines(const std::vector<QString>& Lines)
{
    Clear();
    for (const QString& line : Lines)
        Add(line);
}

void TpgnWideStrings::ReadUTF8W(rtl::RecordReader& Reader)
{
    SetLines(readStringList(Reader, [](const QString& s, bool) { return s; }));
}

void TpgnWideStrings::ReadStrings(rtl::RecordReader& Reader)
{
    // 8-bit values are text in the system code page.
    SetLines(readStringList(Reader, [](const QString& s, bool eightBit) {
        return eightBit ? rtl::ansiToString(s.toLatin1()) : s;
    }));
}

void TpgnWideStrings::ReadUTF8(rtl::RecordReader& Reader)
{
    // Each value holds UTF-8 bytes as 8-bit text; a wide value is first made 8-bit in the system
    // code page.
    SetLines(readStringList(Reader, [](const QString& s, bool eightBit) {
        return QString::fromUtf8(eightBit ? s.toLatin1() : rtl::stringToAnsi(s));
    }));
}
