// Reading and writing bitmaps: the four formats from bytes, streams and files, the kept bytes, the
// change notice, the binary record, bad data, the allocation limit and files that are no regular
// files.

#include "platform/BitmapCodec.h"
#include "platform/Canvas.h"

#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>
#include <sys/types.h>

using testsupport::raised;

namespace {

// Opaque ARGB values, matching what a Format_RGB32 image reports from pixel(), since that format
// always reads back with alpha 0xFF.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A 3 x 2 picture: red, blue, white over black, red, blue.
QImage sample()
{
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb pixels[] = {kRed, kBlue, kWhite, kBlack, kRed, kBlue};
    // i % 3 is the column and i / 3 the row, so i = 3 lands at (0, 1) and gives black.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, pixels[i]);
    return image;
}

// Encodes the image into memory in the given format. JPEG gets quality 100, but it stays lossy,
// which is why formats() marks it as not lossless.
QByteArray encoded(const QImage& Image, const char* Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, Format);
    if (qstrcmp(Format, "jpeg") == 0)
        writer.setQuality(100);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; on failure the bytes come back empty.
    EXPECT_TRUE(writer.write(Image)) << Format;
    return bytes;
}

// Qt writes no GIF: the same 3 x 2 picture, written by hand (a four-colour table).
const QByteArray kGif("\x47\x49\x46\x38\x39\x61\x03\x00\x02\x00\x81\x00\x00\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00"
                      "\x00\x00\x2C\x00\x00\x00\x00\x03\x00\x02\x00\x00\x02\x04\x44\xA8\x11\x29\x00\x3B",
                      43);

// Returns the path even if opening failed; the EXPECT only reports it.
QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString path = Dir.filePath(Name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return path;
}

// Lossless decides whether the test may compare exact pixel colours after decoding.
struct Format
{
    const char* Name;
    QByteArray Bytes;
    bool Lossless;
};

std::vector<Format> formats()
{
    return {{"png", encoded(sample(), "png"), true},
            {"bmp", encoded(sample(), "bmp"), true},
            {"jpeg", encoded(sample(), "jpeg"), false},
            {"gif", kGif, true}};
}

} // namespace

TEST(BitmapCodec, TheFourFormatsAreAvailable)
{
    // PNG and BMP are built into Qt's GUI library; JPEG and GIF come from its image plugins.
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const char* f : {"png", "bmp", "jpeg", "gif"})
        EXPECT_TRUE(supported.contains(f)) << f;
}

// Each format is loaded three ways and must keep its original bytes, whatever the decoder makes of
// its pixels.
TEST(BitmapCodec, EachFormatLoadsFromBytesStreamsAndFilesAndWritesItsOwnBytesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.Name);
        TBitmap fromBytes;
        fromBytes.LoadFromBytes(f.Bytes);
        EXPECT_EQ(fromBytes.Width(), 3);
        EXPECT_EQ(fromBytes.Height(), 2);
        // Never encoded again: a JPEG stays the same JPEG.
        EXPECT_EQ(fromBytes.SaveToBytes(), f.Bytes);
        // SourceBytes holds the bytes exactly as loaded, and SaveToBytes writes them back
        // unchanged.
        EXPECT_EQ(fromBytes.SourceBytes(), f.Bytes);
        // JPEG colours shift even at quality 100, so only the lossless formats are checked pixel
        // by pixel.
        if (f.Lossless) {
            EXPECT_EQ(fromBytes.Image().pixel(0, 0), kRed);
            EXPECT_EQ(fromBytes.Image().pixel(1, 0), kBlue);
            EXPECT_EQ(fromBytes.Image().pixel(0, 1), kBlack);
        }

        // From the stream's position to its end.
        QByteArray withPrefix = QByteArray("xyz") + f.Bytes;
        QBuffer stream(&withPrefix);
        stream.open(QIODevice::ReadOnly);
        // Skips the 3-byte "xyz" prefix, so the load starts where the picture's own bytes begin.
        stream.seek(3);
        TBitmap fromStream;
        fromStream.LoadFromStream(stream);
        EXPECT_EQ(fromStream.Width(), 3);
        QByteArray written;
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        fromStream.SaveToStream(out);
        // The stream receives only the kept source bytes, without the prefix.
        EXPECT_EQ(written, f.Bytes);

        TBitmap fromFile;
        fromFile.LoadFromFile(writeFile(dir, QStringLiteral("p.") + QLatin1String(f.Name), f.Bytes));
        EXPECT_EQ(fromFile.Width(), 3);
        EXPECT_EQ(fromFile.Height(), 2);
        // Loading from a file decodes to the same image as loading from bytes.
        EXPECT_EQ(fromFile.Image(), fromBytes.Image());
    }
}

TEST(BitmapCodec, ABitmapChangedInMemoryWritesPng)
{
    TBitmap b;
    b.LoadFromBytes(encoded(sample(), "jpeg"));
    b.Canvas(); // whoever takes the canvas may draw
    // Taking the canvas drops the kept bytes, so the next save must encode the current image
    // instead.
    EXPECT_TRUE(b.SourceBytes().isEmpty());
    const QByteArray png = b.SaveToBytes();
    // Checks the start of the PNG file signature.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    TBitmap back;
    back.LoadFromBytes(png);
    // PNG is lossless, so reading the written bytes gives back the in-memory image.
    EXPECT_EQ(back.Image(), b.Image());

    // A bitmap made by size has never loaded bytes, so it also saves as PNG.
    TBitmap made(4, 3);
    made.Clear(kBlue);
    EXPECT_TRUE(made.SaveToBytes().startsWith("\x89PNG"));
    // An empty bitmap writes nothing.
    EXPECT_TRUE(TBitmap().SaveToBytes().isEmpty());
}

// Every call that alters the bitmap must fire OnChange exactly once, no more and no fewer.
TEST(BitmapCodec, EveryChangeIsToldOnce)
{
    TBitmap b;
    int told = 0;
    b.SetOnChange([&] { ++told; });
    const QByteArray png = encoded(sample(), "png");
    struct Step
    {
        const char* Name;
        std::function<void()> Do;
    };
    TBitmap other;
    other.LoadFromBytes(kGif);
    const Step steps[] = {
        {"LoadFromBytes", [&] { b.LoadFromBytes(png); }},
        {"Clear", [&] { b.Clear(kWhite); }},
        {"SetSize", [&] { b.SetSize(5, 5); }},
        {"Assign(QImage)", [&] { b.Assign(sample()); }},
        {"Assign(TBitmap)", [&] { b.Assign(&other); }},
        {"Changed", [&] { b.Changed(); }},
        {"LoadFromBytes(empty)", [&] { b.LoadFromBytes(QByteArray()); }},
    };
    // The counter is reset before each step, so each step is judged on its own.
    for (const Step& s : steps) {
        told = 0;
        s.Do();
        EXPECT_EQ(told, 1) << s.Name;
    }

    // Assigning a bitmap takes its bytes too, and the notice comes when they are in place.
    QByteArray seen;
    // The handler reads SourceBytes at the moment it fires. Seeing kGif proves the bytes were
    // copied before the notice was sent.
    b.SetOnChange([&] { seen = b.SourceBytes(); });
    b.Assign(&other);
    EXPECT_EQ(seen, kGif);
    // A null source empties the bitmap.
    b.Assign(nullptr);
    EXPECT_TRUE(b.IsEmpty());
}

// A failed load must raise, keep the previous picture and bytes, and send no change notice.
TEST(BitmapCodec, DataThatDoesNotDecodeRaisesAndChangesNothing)
{
    TBitmap b;
    b.LoadFromBytes(kGif);
    int told = 0;
    b.SetOnChange([&] { ++told; });

    // Offsets 18 and 22 of a BMP file hold the signed 32-bit little-endian width and height of its
    // info header.
    QByteArray huge = encoded(sample(), "bmp");
    // A header that claims 20000 x 20000 pixels (1.6 GB) is refused before anything is allocated.
    qToLittleEndian<qint32>(20000, huge.data() + 18);
    qToLittleEndian<qint32>(20000, huge.data() + 22);
    QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    // Plain text, a PNG cut to its first 40 bytes, the oversized BMP and an SVG document must each
    // be refused.
    for (const QByteArray& bad : {QByteArray("not a picture"), encoded(sample(), "png").left(40), huge, svg}) {
        EXPECT_TRUE(raised([&] { b.LoadFromBytes(bad); }).startsWith(QStringLiteral("EInvalidGraphic: Cannot read image. ")));
        // The GIF loaded before the failed attempt is still there: 3 pixels wide, with its own
        // bytes.
        EXPECT_EQ(b.Width(), 3);
        EXPECT_EQ(b.SourceBytes(), kGif);
    }
    // None of the four failures sends a notice.
    EXPECT_EQ(told, 0);
}

TEST(BitmapCodec, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // A named pipe with owner read and write permission; opening one for reading would wait for a
    // writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString text = writeFile(dir, QStringLiteral("text.png"), "just text");
    const QString png = writeFile(dir, QStringLiteral("p.png"), encoded(sample(), "png"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    // The symbolic link points at a real PNG, and isRegularFile follows it and reports true.
    ASSERT_TRUE(QFile::link(png, link));

    EXPECT_TRUE(platform::isRegularFile(png));
    EXPECT_TRUE(platform::isRegularFile(link));
    // An empty name also counts as no regular file.
    for (const QString& name : {fifo, folder, missing, QString()})
        EXPECT_FALSE(platform::isRegularFile(name)) << name.toStdString();

    TBitmap b;
    b.LoadFromFile(link);
    EXPECT_EQ(b.Width(), 3);
    // A FIFO is refused at once instead of waiting for a writer; a folder is never read.
    EXPECT_EQ(raised([&] { b.LoadFromFile(fifo); }),
              QStringLiteral("EFOpenError: Cannot open file \"%1\". Not a regular file").arg(fifo));
    EXPECT_EQ(raised([&] { b.LoadFromFile(folder); }),
              QStringLiteral("EFOpenError: Cannot open file \"%1\". Not a regular file").arg(folder));
    EXPECT_EQ(raised([&] { b.LoadFromFile(missing); }),
              QStringLiteral("EFOpenError: Cannot open file \"%1\". No such file or directory").arg(missing));
    // The file opens but does not decode, so the message says "read" rather than "open".
    EXPECT_EQ(raised([&] { b.LoadFromFile(text); }),
              QStringLiteral("EFOpenError: Cannot read file \"%1\". Unsupported image format").arg(text));
    // None of the refused files replaced the picture loaded through the link.
    EXPECT_EQ(b.Width(), 3);

    QByteArray bytes;
    // A size limit of 10 bytes is smaller than the PNG, so the read reports TooLarge and leaves
    // the output empty.
    EXPECT_EQ(platform::readRegularFile(png, 10, bytes, nullptr), platform::FileReadResult::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(BitmapCodec, TheBitmapRecordHoldsTheBytesAndAnEmptyBitmapWritesNone)
{
    TBitmap jpeg;
    const QByteArray bytes = encoded(sample(), "jpeg");
    jpeg.LoadFromBytes(bytes);
    // Serialises the bitmap's defined properties into a record, which for a loaded bitmap is not
    // empty.
    const QByteArray records = rtl::WriteDefinedProperties(jpeg, nullptr, nullptr);
    ASSERT_FALSE(records.isEmpty());
    TBitmap back;
    rtl::RecordReader reader(records);
    // One property read consumes the whole record, and the original JPEG bytes come back exactly.
    rtl::ReadDefinedProperty(back, reader, nullptr);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.SourceBytes(), bytes);
    EXPECT_EQ(back.Image(), jpeg.Image());

    TBitmap empty;
    // An empty bitmap writes no record at all.
    EXPECT_TRUE(rtl::WriteDefinedProperties(empty, nullptr, nullptr).isEmpty());
    EXPECT_EQ(TBitmap::staticClassInfo().Name(), QStringLiteral("TBitmap"));
}
