// Pictures: the bytes of a bitmap (PNG, BMP, JPEG, GIF, as templates, prepared pages and blob fields
// hold them) read into a picture object and drawn as a report draws it: stretched, in proportion,
// centred, transparent, smooth. Byte 0 picks the drawing switches, the rest is the picture.
//
// Oracle: a picture that reads writes bytes that read back to the same size.

#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QtEndian>

namespace {
constexpr qint64 kMaxPixels = 4 * 1024 * 1024;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    pgnModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1 || Size > fuzzsupport::kMaxInput)
        return 0;
    const uint8_t flags = Data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));

    // Pictures the header makes larger than this are left out: decoding them is bounded by the
    // codec's allocation limit, and under the sanitizers a picture near that limit takes seconds to
    // decode and draw, which would only slow the search.
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QSize declared = QImageReader(&buffer).size();
        // The GIF reader tells the first frame's size; the picture is the logical screen.
        if (bytes.startsWith("GIF") && bytes.size() >= 10)
            declared = QSize(qFromLittleEndian<quint16>(bytes.constData() + 6),
                             qFromLittleEndian<quint16>(bytes.constData() + 8));
        if (qint64(declared.width()) * declared.height() > kMaxPixels)
            return 0;
    }

    TpgnPictureView view(nullptr);
    try {
        view.Picture()->LoadFromBytes(bytes);
    } catch (const rtl::Exception&) {
        return 0;
    }
    TBitmap& picture = *view.Picture();
    if (!picture.Image().isNull()) {
        const QByteArray saved = picture.SaveToBytes();
        TBitmap again;
        try {
            again.LoadFromBytes(saved);
        } catch (const rtl::Exception& e) {
            fuzzsupport::fail("a saved picture does not read back", e.message());
        }
        fuzzsupport::check(again.Image().size() == picture.Image().size(), "a saved picture reads back in another size");
    }

    view.SetStretched(flags & 1);
    view.SetKeepAspectRatio(flags & 2);
    view.SetCenter(flags & 4);
    view.SetHightQuality(flags & 8);
    view.SetTransparent(flags & 16);
    view.SetTransparentColor(flags & 32 ? 0xFFFFFFFFu : 0xFF000000u);
    view.SetBounds(4, 4, 1 + (flags >> 6) * 40, 30);
    TBitmap target(96, 96);
    view.Draw(target.Canvas(), 1, 1, 0, 0);
    view.Draw(target.Canvas(), 0.3, 0.3, 5, 5);
    return 0;
}
