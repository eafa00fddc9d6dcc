/*
 * Encodes tagged values into a byte array and decodes them back. The writer appends a tag byte and
 * then a little-endian payload, choosing the narrowest integer form, and a string form from its
 * content. The reader consumes the same layout, checks every length against the bytes remaining
 * before copying, and throws EReadError on short or unknown data. When ReadInteger or ReadString
 * finds a wrong tag, it steps back over it so the position stays at the value.
 */
#include "rtl/BinaryRecords.h"

namespace rtl {

namespace {

QString readErrorText()
{
    return QStringLiteral("Stream read error");
}

} // namespace

void RecordWriter::WriteLE(uint64_t value, int bytes)
{
    // Writes the low byte first: 0x1234 with 2 bytes becomes 34 12. A negative value keeps its
    // two's-complement low bytes, so -2 in one byte is FE.
    for (int i = 0; i < bytes; ++i)
        FData.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void RecordWriter::WritePropName(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    // The length has to fit the single length byte that ReadPropName reads back.
    if (utf8.size() > 255)
        utf8.truncate(255);
    FData.append(static_cast<char>(utf8.size()));
    FData.append(utf8);
}

void RecordWriter::WriteInteger(int64_t value)
{
    // For example, 200 does not fit 8 bits, so it is written as vaInt16 followed by C8 00.
    if (value >= INT8_MIN && value <= INT8_MAX) {
        WriteTag(vaInt8);
        WriteLE(static_cast<uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        WriteTag(vaInt16);
        WriteLE(static_cast<uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteTag(vaInt32);
        WriteLE(static_cast<uint64_t>(value), 4);
    } else {
        WriteTag(vaInt64);
        WriteLE(static_cast<uint64_t>(value), 8);
    }
}

void RecordWriter::WriteString(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // An empty string gives 0 >= 0 and is written as vaWString with length 0. "日本" has 2 units and
    // 6 UTF-8 bytes, so it goes as UTF-16; "héllo" has 5 units and 6 bytes, so it goes as UTF-8.
    if (utf8.size() >= 2 * value.size()) {
        WriteTag(vaWString);
        WriteLE(static_cast<uint64_t>(value.size()), 4);
        // Surrogate pairs go out as two separate 2-byte units, matching the unit count written
        // above.
        for (QChar c : value)
            WriteLE(c.unicode(), 2);
        return;
    }
    bool ascii = true;
    for (char b : utf8)
        if (static_cast<unsigned char>(b) > 127)
            ascii = false;
    if (!ascii) {
        WriteTag(vaUTF8String);
        WriteLE(static_cast<uint64_t>(utf8.size()), 4);
    } else if (utf8.size() <= 255) {
        WriteTag(vaString);
        WriteLE(static_cast<uint64_t>(utf8.size()), 1);
    } else {
        WriteTag(vaLString);
        WriteLE(static_cast<uint64_t>(utf8.size()), 4);
    }
    FData.append(utf8);
}

void RecordWriter::WriteBinary(const QByteArray& bytes)
{
    WriteTag(vaBinary);
    WriteLE(static_cast<uint64_t>(bytes.size()), 4);
    FData.append(bytes);
}

uint8_t RecordReader::ReadByte()
{
    if (FPos >= FData.size())
        throw EReadError(readErrorText());
    return static_cast<uint8_t>(FData[FPos++]);
}

uint64_t RecordReader::ReadLE(int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(ReadByte()) << (8 * i);
    return value;
}

QByteArray RecordReader::ReadBytes(int64_t count)
{
    // A corrupt length that runs past the end is refused here before anything is copied.
    if (count < 0 || count > FData.size() - FPos)
        throw EReadError(readErrorText());
    QByteArray bytes = FData.mid(FPos, static_cast<qsizetype>(count));
    FPos += static_cast<int>(count);
    return bytes;
}

TValueTag RecordReader::NextValue() const
{
    if (FPos >= FData.size())
        throw EReadError(readErrorText());
    return static_cast<TValueTag>(static_cast<uint8_t>(FData[FPos]));
}

void RecordReader::Expect(TValueTag tag)
{
    if (ReadByte() != tag)
        throw EReadError(QStringLiteral("Invalid property value"));
}

QString RecordReader::ReadPropName()
{
    // The single length byte limits a name to 0 to 255 bytes.
    const int length = ReadByte();
    return QString::fromUtf8(ReadBytes(length));
}

int64_t RecordReader::ReadInteger()
{
    switch (ReadByte()) {
    // The narrowing casts sign-extend: ReadLE(1) giving 0xFE returns -2.
    case vaInt8: return static_cast<int8_t>(ReadLE(1));
    case vaInt16: return static_cast<int16_t>(ReadLE(2));
    case vaInt32: return static_cast<int32_t>(ReadLE(4));
    case vaInt64: return static_cast<int64_t>(ReadLE(8));
    default: --FPos; throw EReadError(QStringLiteral("Invalid property value"));
    }
}

QString RecordReader::ReadString()
{
    switch (ReadByte()) {
    // The writer puts only ASCII into vaString and vaLString, and Latin-1 decodes ASCII unchanged.
    case vaString: return QString::fromLatin1(ReadBytes(ReadLE(1)));
    case vaLString: return QString::fromLatin1(ReadBytes(static_cast<int64_t>(ReadLE(4))));
    case vaUTF8String: return QString::fromUtf8(ReadBytes(static_cast<int64_t>(ReadLE(4))));
    case vaWString: {
        const int64_t units = static_cast<int64_t>(ReadLE(4));
        // ReadBytes checks units * 2 against the remaining data before the QString below is
        // allocated, so a huge length throws without allocating.
        const QByteArray bytes = ReadBytes(units * 2);
        QString s(static_cast<qsizetype>(units), Qt::Uninitialized);
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
        for (qsizetype i = 0; i < static_cast<qsizetype>(units); ++i)
            s[i] = QChar(static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
        return s;
    }
    default: --FPos; throw EReadError(QStringLiteral("Invalid property value"));
    }
}

QByteArray RecordReader::ReadBinary()
{
    Expect(vaBinary);
    return ReadBytes(static_cast<int64_t>(ReadLE(4)));
}

void RecordReader::ReadListBegin()
{
    Expect(vaList);
}

void RecordReader::ReadListEnd()
{
    Expect(vaNull);
}

void RecordReader::SkipValue()
{
    // NextValue only peeks, so each branch's reader consumes the tag itself.
    switch (NextValue()) {
    case vaList:
        ReadListBegin();
        // Nested lists recurse. A list that never reaches vaNull ends in EReadError once the data
        // runs out.
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: ReadInteger(); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: ReadString(); return;
    case vaBinary: ReadBinary(); return;
    // vaNull outside a list, vaCollection and unknown tags end up here without being consumed.
    default: throw EReadError(QStringLiteral("Invalid property value"));
    }
}

} // namespace rtl
