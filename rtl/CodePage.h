#pragma once

#include "rtl/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace rtl {

// The system's 8-bit code page is Windows-1252 on every machine, so that old 8-bit files read the
// same everywhere. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, undefined there, map to the same code
// points (as the common converters do) so that no byte is lost on a round trip.
QString ansiToString(QByteArrayView bytes);

// The reverse; a character outside the code page becomes '?'.
QByteArray stringToAnsi(QStringView text);

// A code page number that names no conversion.
class EEncodingError : public Exception
{
public:
    explicit EEncodingError(const QString& message) : Exception(message, QStringLiteral("EEncodingError")) {}
};

// Numeric code pages: 437, 874, 932, 936, 949, 950, 1200 (UTF-16LE), 1201 (UTF-16BE), 1250, 1251,
// 1256, 20127 (ASCII), 28591..28606 (ISO-8859-1..16, there is no 28602), 65001 (UTF-8); 0 and 1252
// are the 8-bit code page above. The converter's name of one, empty for 0, 1252 and unknown numbers.
QString codePageName(int CodePage);
// Whether CodePage converts (0 and 1252 included).
bool isKnownCodePage(int CodePage);

// Text to the bytes of a code page; a character the code page lacks, and a lone surrogate, becomes
// '?' in that code page. An unknown number raises EEncodingError "Invalid code page".
QByteArray stringToCodePage(QStringView Text, int CodePage);
// Bytes of a code page to text; a byte sequence the code page does not define becomes '?'. An
// unknown number raises EEncodingError "Invalid code page".
QString codePageToString(QByteArrayView Bytes, int CodePage);

} // namespace rtl
