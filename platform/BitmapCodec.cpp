#include "platform/BitmapCodec.h"

#include "platform/Canvas.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The formats a report picture may have. Others Qt happens to read (vector formats among them)
// are refused, so what loads does not depend on the plugins of the machine.
bool supportedFormat(const QByteArray& Format)
{
    const QByteArray f = Format.toLower();
    return f == "png" || f == "bmp" || f == "jpeg" || f == "jpg" || f == "gif";
}

QString systemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

} // namespace

QImage decodeImage(const QByteArray& Bytes, QString* Error)
{
    QByteArray data = Bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A PNG, told by its signature, goes straight to Qt's own reader: finding the reader from
    // the content loads every image plugin of the machine first, none of which reads PNG.
    static constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    if (Bytes.startsWith(QByteArrayView(kPngSignature, 8))) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAllocationLimit(kImageAllocationLimitMB);
    QImage image;
    if (!reader.canRead() || !supportedFormat(reader.format())) {
        if (Error)
            *Error = QStringLiteral("Unsupported image format");
        return QImage();
    }
    if (!reader.read(&image) || image.isNull()) {
        if (Error)
            *Error = reader.errorString();
        return QImage();
    }
    return image;
}

bool isRegularFile(const QString& FileName)
{
    if (FileName.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

FileReadResult readRegularFile(const QString& FileName, qint64 MaxBytes, QByteArray& Bytes, QString* Reason)
{
    Bytes.clear();
    auto fail = [&](FileReadResult Result, const QString& Text) {
        if (Reason)
            *Reason = Text;
        return Result;
    };
    if (FileName.isEmpty())
        return fail(FileReadResult::CannotOpen, systemReason(ENOENT));
    // Non-blocking, so that opening a FIFO returns at once; the handle is checked, not the name.
    const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(FileReadResult::CannotOpen, systemReason(errno));
    struct Closer
    {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(FileReadResult::CannotOpen, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return fail(FileReadResult::CannotOpen, QStringLiteral("Not a regular file"));
    if (st.st_size > MaxBytes)
        return fail(FileReadResult::TooLarge, QStringLiteral("File too large"));
    QByteArray data;
    data.resize(static_cast<qsizetype>(st.st_size));
    qint64 done = 0;
    // The file may grow while it is read: read on to its end, but never past the limit.
    for (;;) {
        if (done == data.size()) {
            if (done >= MaxBytes + 1)
                return fail(FileReadResult::TooLarge, QStringLiteral("File too large"));
            data.resize(std::min<qint64>(MaxBytes + 1, std::max<qint64>(done * 2, done + 65536)));
        }
        const ssize_t n = ::read(fd, data.data() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(FileReadResult::ReadError, systemReason(errno));
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > MaxBytes)
        return fail(FileReadResult::TooLarge, QStringLiteral("File too large"));
    data.resize(static_cast<qsizetype>(done));
    Bytes = std::move(data);
    return FileReadResult::Ok;
}

} // namespace platform

// ---- TBitmap: reading and writing ----

const rtl::ClassInfo& TBitmap::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBitmap>(QStringLiteral("TBitmap"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TBitmap(); })
            .build();
    return info;
}

void TBitmap::Assign(const rtl::Persistent* Source)
{
    if (!Source) {
        SetSize(0, 0);
        return;
    }
    const auto* source = dynamic_cast<const TBitmap*>(Source);
    if (!source) {
        rtl::Persistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // A snapshot: the source's canvas may draw on afterwards.
    TakeDecoded(source->FImage.copy(), source->FSourceBytes);
}

void TBitmap::TakeDecoded(const QImage& Image, const QByteArray& Bytes)
{
    // Assign tells OnChange and drops the kept bytes; here the bytes come with the picture, so
    // the notice waits until both are in place.
    std::function<void()> onChange = std::exchange(FOnChange, nullptr);
    try {
        Assign(Image);
    } catch (...) {
        FOnChange = std::move(onChange);
        throw;
    }
    FOnChange = std::move(onChange);
    FSourceBytes = Image.isNull() ? QByteArray() : Bytes;
    if (FOnChange)
        FOnChange();
}

void TBitmap::LoadFromBytes(const QByteArray& Bytes)
{
    if (Bytes.isEmpty()) {
        SetSize(0, 0);
        return;
    }
    QString reason;
    const QImage image = platform::decodeImage(Bytes, &reason);
    if (image.isNull())
        throw platform::EInvalidGraphic(QStringLiteral("Cannot read image. %1").arg(reason));
    TakeDecoded(image, Bytes);
}

void TBitmap::LoadFromStream(QIODevice& Stream)
{
    LoadFromBytes(Stream.readAll());
}

void TBitmap::LoadFromFile(const QString& FileName)
{
    QByteArray bytes;
    QString reason;
    switch (platform::readRegularFile(FileName, platform::kImageFileLimitBytes, bytes, &reason)) {
    case platform::FileReadResult::Ok: break;
    case platform::FileReadResult::CannotOpen: rtl::raiseFileError("open", FileName, reason);
    case platform::FileReadResult::TooLarge:
    case platform::FileReadResult::ReadError: rtl::raiseFileError("read", FileName, reason);
    }
    const QImage image = platform::decodeImage(bytes, &reason);
    if (image.isNull())
        rtl::raiseFileError("read", FileName, reason);
    TakeDecoded(image, bytes);
}

QByteArray TBitmap::SaveToBytes() const
{
    if (FImage.isNull())
        return QByteArray();
    if (!FSourceBytes.isEmpty())
        return FSourceBytes;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.write(FImage);
    return bytes;
}

void TBitmap::SaveToStream(QIODevice& Stream) const
{
    const QByteArray bytes = SaveToBytes();
    if (!bytes.isEmpty() && Stream.write(bytes) != bytes.size())
        throw rtl::EFileError(QStringLiteral("Stream write error"));
}

void TBitmap::DefineProperties(rtl::Filer& Filer)
{
    rtl::Persistent::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
        QStringLiteral("Bitmap"), [this](const QByteArray& Bytes) { LoadFromBytes(Bytes); },
        [this] { return SaveToBytes(); }, !IsEmpty());
}
