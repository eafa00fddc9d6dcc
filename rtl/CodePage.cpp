#include "rtl/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace rtl {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the page equals Latin-1.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString ansiToString(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray stringToAnsi(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* bytes = out.data(); // written through once, not detached again for each character
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            b = static_cast<char>(c);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] == c) {
                    b = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        bytes[i] = b;
    }
    return out;
}

namespace {

struct CodePageName
{
    int Number;
    const char* Name;
};

// glibc's converter names. ISO-8859-12 was never published, so 28602 stays unknown.
const CodePageName kCodePages[] = {
    {437, "CP437"},         {874, "CP874"},         {932, "CP932"},         {936, "CP936"},
    {949, "CP949"},         {950, "CP950"},         {1200, "UTF-16LE"},     {1201, "UTF-16BE"},
    {1250, "CP1250"},       {1251, "CP1251"},       {1256, "CP1256"},       {20127, "ANSI_X3.4-1968"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28600, "ISO-8859-10"}, {28601, "ISO-8859-11"}, {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"}, {28606, "ISO-8859-16"}, {65001, "UTF-8"},
};

const char* nameOf(int CodePage)
{
    for (const CodePageName& c : kCodePages)
        if (c.Number == CodePage)
            return c.Name;
    return nullptr;
}

bool isAnsi(int CodePage)
{
    return CodePage == 0 || CodePage == 1252;
}

[[noreturn]] void raiseInvalidCodePage()
{
    throw EEncodingError(QStringLiteral("Invalid code page"));
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const char* const kUtf16 = "UTF-16LE";
#else
const char* const kUtf16 = "UTF-16BE";
#endif

// A converter for one conversion. The handles stay open, one per direction and thread: opening
// one loads the code page's module and closing it unloads it again, which costs far more than
// converting a short text.
class Converter
{
public:
    Converter(const char* To, const char* From) : FHandle(handle(To, From))
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts In to the end. A sequence the other side cannot take calls OnBad(in, left), which
    // appends the replacement and returns how many input bytes to skip.
    template <class Bad> QByteArray Run(const char* In, size_t InLen, size_t Expected, Bad OnBad)
    {
        QByteArray out;
        out.resize(static_cast<qsizetype>(Expected + 16));
        size_t used = 0;
        char* in = const_cast<char*>(In);
        size_t left = InLen;
        bool flushing = false;
        for (;;) {
            char* dst = out.data() + used;
            size_t room = static_cast<size_t>(out.size()) - used;
            // With nothing left, a stateful converter writes what it still holds.
            const size_t r = flushing ? iconv(FHandle, nullptr, nullptr, &dst, &room)
                                      : iconv(FHandle, &in, &left, &dst, &room);
            used = static_cast<size_t>(dst - out.data());
            if (r != static_cast<size_t>(-1)) {
                if (flushing)
                    break;
                flushing = left == 0;
                continue;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            if (flushing)
                break;
            // EILSEQ, or EINVAL for a sequence cut off at the end: replace it and go on after it.
            out.truncate(static_cast<qsizetype>(used));
            const size_t skip = std::max<size_t>(1, std::min(left, OnBad(out, in, left)));
            in += skip;
            left -= skip;
            used = static_cast<size_t>(out.size());
            out.resize(static_cast<qsizetype>(used + left * 4 + 16));
            flushing = left == 0;
        }
        out.truncate(static_cast<qsizetype>(used));
        return out;
    }

private:
    static iconv_t handle(const char* To, const char* From)
    {
        struct Open
        {
            const char* To;
            const char* From;
            iconv_t Handle;
        };
        struct Cache
        {
            std::vector<Open> Items;
            ~Cache()
            {
                for (const Open& o : Items)
                    iconv_close(o.Handle);
            }
        };
        thread_local Cache cache;
        for (const Open& o : cache.Items)
            if (std::strcmp(o.To, To) == 0 && std::strcmp(o.From, From) == 0)
                return o.Handle;
        const iconv_t h = iconv_open(To, From);
        if (h == reinterpret_cast<iconv_t>(-1))
            raiseInvalidCodePage();
        cache.Items.push_back({To, From, h});
        return h;
    }

    iconv_t FHandle;
};

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

} // namespace

QString codePageName(int CodePage)
{
    const char* name = nameOf(CodePage);
    return name ? QString::fromLatin1(name) : QString();
}

bool isKnownCodePage(int CodePage)
{
    return isAnsi(CodePage) || nameOf(CodePage) != nullptr;
}

QByteArray stringToCodePage(QStringView Text, int CodePage)
{
    if (isAnsi(CodePage))
        return stringToAnsi(Text);
    const char* name = nameOf(CodePage);
    if (!name)
        raiseInvalidCodePage();
    Converter conv(name, kUtf16);
    if (Text.isEmpty())
        return QByteArray();
    // '?' as this code page writes it: every page here but the two UTF-16 ones is ASCII-based.
    const QByteArray replacement = CodePage == 1200   ? QByteArray("?\0", 2)
                                   : CodePage == 1201 ? QByteArray("\0?", 2)
                                                      : QByteArray("?");
    return conv.Run(reinterpret_cast<const char*>(Text.utf16()), static_cast<size_t>(Text.size()) * 2,
                    static_cast<size_t>(Text.size()) * 2,
                    [&replacement](QByteArray& out, const char* in, size_t left) -> size_t {
                        out += replacement;
                        // One character: a whole surrogate pair, else one UTF-16 unit.
                        char16_t first;
                        std::memcpy(&first, in, 2);
                        if (left >= 4 && isHighSurrogate(first)) {
                            char16_t second;
                            std::memcpy(&second, in + 2, 2);
                            if (isLowSurrogate(second))
                                return 4;
                        }
                        return 2;
                    });
}

QString codePageToString(QByteArrayView Bytes, int CodePage)
{
    if (isAnsi(CodePage))
        return ansiToString(Bytes);
    const char* name = nameOf(CodePage);
    if (!name)
        raiseInvalidCodePage();
    Converter conv(kUtf16, name);
    if (Bytes.isEmpty())
        return QString();
    const QByteArray units =
        conv.Run(Bytes.data(), static_cast<size_t>(Bytes.size()), static_cast<size_t>(Bytes.size()) * 2,
                 [](QByteArray& out, const char*, size_t) -> size_t {
                     const char16_t question = u'?';
                     out.append(reinterpret_cast<const char*>(&question), 2);
                     return 1;
                 });
    return QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
}

} // namespace rtl
