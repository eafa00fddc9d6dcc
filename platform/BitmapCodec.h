#pragma once

// Reading and writing pictures: the codecs of TBitmap (declared in platform/Canvas.h) and reading
// files that come from report data without ever blocking or reading without end.

#include "rtl/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Decoding stops at this many megabytes of pixels (QImageReader's allocation limit), so a small
// file that claims a huge picture cannot take the machine's memory.
constexpr int kImageAllocationLimitMB = 256;
// Nor is a file read that is larger than the pixels may be.
constexpr qint64 kImageFileLimitBytes = qint64(kImageAllocationLimitMB) * 1024 * 1024;

// A picture whose bytes do not decode.
class EInvalidGraphic : public rtl::Exception
{
public:
    explicit EInvalidGraphic(const QString& message) : rtl::Exception(message, QStringLiteral("EInvalidGraphic")) {}
};

// The picture in Bytes, the format taken from the content, under the allocation limit. On failure
// a null image and the reason in Error.
QImage decodeImage(const QByteArray& Bytes, QString* Error);

// Whether FileName names a regular file (after links): false for a missing file, a folder, a FIFO,
// a socket or a device.
bool isRegularFile(const QString& FileName);

enum class FileReadResult
{
    Ok,
    CannotOpen, // missing, unreadable, or not a regular file
    TooLarge,   // larger than MaxBytes
    ReadError
};

// Reads a whole regular file. The file is opened without blocking and checked on the open handle,
// so a FIFO put in a file's place is refused rather than waited on. Reason holds the system's text
// on failure.
FileReadResult readRegularFile(const QString& FileName, qint64 MaxBytes, QByteArray& Bytes, QString* Reason);

} // namespace platform
