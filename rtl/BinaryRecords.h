#pragma once

#include "rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace rtl {

// The tagged binary values in which an object's non-published data ("PropData") is kept: a
// sequence of records, each a property name (one length byte, then that many UTF-8 bytes) and one
// tagged value. Integers and lengths are little-endian.
enum TValueTag : uint8_t
{
    vaNull = 0,        // end of a list
    vaList = 1,        // list start; values follow until vaNull
    vaInt8 = 2,        // 1 byte, signed
    vaInt16 = 3,       // 2 bytes, signed
    vaInt32 = 4,       // 4 bytes, signed
    vaString = 6,      // 1 length byte, then ASCII bytes
    vaBinary = 10,     // 4-byte length, then raw bytes (pictures, charts)
    vaLString = 12,    // 4-byte length, then ASCII bytes
    vaCollection = 14, // a foreign collection format: never written, refused on reading
    vaWString = 18,    // 4-byte length in UTF-16 units, then 2 bytes per unit
    vaInt64 = 19,      // 8 bytes, signed
    vaUTF8String = 20, // 4-byte byte length, then UTF-8 bytes
};

// A record that cannot be read: truncated data, an unexpected tag, an unknown property.
class EReadError : public Exception
{
public:
    explicit EReadError(const QString& message) : Exception(message, QStringLiteral("EReadError")) {}
};

// Appends tagged values to a byte array.
class RecordWriter
{
public:
    explicit RecordWriter(QByteArray& data) : FData(data) {}

    // The property name of a record; longer names than 255 UTF-8 bytes are cut.
    void WritePropName(const QString& name);
    // In the smallest of the 8, 16 and 32-bit forms; the 64-bit form only beyond 32 bits.
    void WriteInteger(int64_t value);
    // UTF-16 when the UTF-8 form is not shorter than twice the UTF-16 length; else UTF-8 when any
    // byte is above 127; else a short string up to 255 bytes, a long one beyond.
    void WriteString(const QString& value);
    void WriteBinary(const QByteArray& bytes);
    void WriteListBegin() { WriteTag(vaList); }
    void WriteListEnd() { WriteTag(vaNull); }
    void WriteTag(TValueTag tag) { FData.append(static_cast<char>(tag)); }

    QByteArray& Data() { return FData; }

private:
    void WriteLE(uint64_t value, int bytes);
    QByteArray& FData;
};

// Reads tagged values from a byte array; every failure raises EReadError.
class RecordReader
{
public:
    explicit RecordReader(const QByteArray& data) : FData(data) {}

    bool AtEnd() const { return FPos >= FData.size(); }
    int Position() const { return FPos; }
    void SetPosition(int position) { FPos = position; }

    TValueTag NextValue() const;
    QString ReadPropName();
    int64_t ReadInteger();
    QString ReadString();
    QByteArray ReadBinary();
    void ReadListBegin();
    // True (without consuming it) when the next value is the end of a list.
    bool EndOfList() const { return NextValue() == vaNull; }
    void ReadListEnd();
    // Skips one value of any readable kind, lists included.
    void SkipValue();

private:
    uint8_t ReadByte();
    uint64_t ReadLE(int bytes);
    QByteArray ReadBytes(int64_t count);
    void Expect(TValueTag tag);

    const QByteArray& FData;
    int FPos = 0;
};

} // namespace rtl
