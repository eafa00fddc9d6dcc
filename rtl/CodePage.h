#pragma once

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

} // namespace rtl
