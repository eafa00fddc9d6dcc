/*
 * Implements the shared helpers declared beside it as free functions plus one small geometry
 * class, keeping no state of its own apart from a CRC table built on first use. Number text first
 * tries a fast ASCII parser for the plain form that files write. Only then does it map separators,
 * check special values and call the run-time library conversion. Stream helpers read or write
 * whole random-access devices from position 0. The scanners track bracket depth, quoting and page
 * ranges one character at a time, and clip ranges to the report's page count.
 */
#include "model/pgnUtils.h"

#include "model/pgnClass.h"

#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ShortestFloat.h"
#include "rtl/TempFile.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

// ---- Geometry ----

TpgnRect pgnRect(double Left, double Top, double Right, double Bottom)
{
    return TpgnRect{Left, Top, Right, Bottom};
}

TpgnPoint pgnPoint(double X, double Y)
{
    return TpgnPoint{X, Y};
}

TpgnRectArea::TpgnRectArea(double Left, double Top, double Right, double Bottom)
    : X(Left), Y(Top), X1(Right), Y1(Bottom)
{}

TpgnRectArea::TpgnRectArea(const TpgnComponent& c)
    : X(c.AbsLeft()), Y(c.AbsTop()), X1(c.AbsLeft() + c.Width()), Y1(c.AbsTop() + c.Height())
{}

bool TpgnRectArea::InterceptsX(const TpgnRectArea& a) const
{
    // Strict comparison with a 0.0001 margin on both sides: areas sharing an edge, e.g. X1 = 10
    // and a.X = 10, give 10 < 9.9999 false, so touching counts as no overlap.
    return a.X < X1 - 0.0001 && a.X1 > X + 0.0001;
}

bool TpgnRectArea::InterceptsY(const TpgnRectArea& a) const
{
    return a.Y < Y1 - 0.0001 && a.Y1 > Y + 0.0001;
}

std::unique_ptr<TpgnRectArea> TpgnRectArea::InterceptX(const TpgnRectArea& a) const
{
    if (!InterceptsX(a))
        return nullptr;
    // Keeps the larger left edge and the smaller right edge, e.g. 0..10 against 5..20 gives 5..10;
    // the caller owns the result.
    return std::make_unique<TpgnRectArea>(Max(X, a.X), 0, Min(X1, a.X1), 0);
}

std::unique_ptr<TpgnRectArea> TpgnRectArea::InterceptY(const TpgnRectArea& a) const
{
    if (!InterceptsY(a))
        return nullptr;
    return std::make_unique<TpgnRectArea>(0, Max(Y, a.Y), 0, Min(Y1, a.Y1));
}

// ---- Numbers as text ----

static QString prepareFloatText(const QString& s)
{
    // Both ',' and '.' become the one decimal separator, so a text holding both, like "1,000.5",
    // ends up with two separators and does not convert.
    const QChar separator = rtl::formatSettings().DecimalSeparator;
    QString result;
    result.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' '))
            continue;
        result += (c == QLatin1Char(',') || c == QLatin1Char('.')) ? separator : c;
    }
    return result;
}

// The texts that files hold for values without digits (see rtl::shortestFloatText), so that every
// written value reads back.
static std::optional<double> specialFloat(const QString& prepared)
{
    if (prepared.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (prepared.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0 ||
        prepared.compare(QLatin1String("+INF"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (prepared.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// The form files write (a minus, digits, one point or comma and digits) read without the general
// parsing: rebuilding a page reads every position and size of its objects. Nullopt for any other
// text, which takes the general way.
static std::optional<double> plainFloat(const QString& s)
{
    // 40 bytes bound the fast path: a longer text returns nullopt before anything is copied and
    // goes the general way.
    char ascii[40];
    const qsizetype n = s.size();
    if (n == 0 || n > static_cast<qsizetype>(sizeof ascii))
        return std::nullopt;
    bool point = false;
    bool digitBefore = false;
    bool digitAfter = false;
    // Each accepted character is copied one-for-one, so ascii[i] matches s[i] and from_chars sees
    // exactly n bytes.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            (point ? digitAfter : digitBefore) = true;
            ascii[i] = static_cast<char>(c);
        } else if ((c == u'.' || c == u',') && !point && digitBefore) {
            point = true;
            ascii[i] = '.';
        } else if (c == u'-' && i == 0) {
            ascii[i] = '-';
        } else {
            return std::nullopt;
        }
    }
    // Rejects "-" alone and "5." (a point with no digits after it); "1,5" passes and reads as 1.5.
    if (!digitBefore || (point && !digitAfter))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(ascii, ascii + n, value);
    // Any conversion error or unconsumed byte falls back to the general path instead of raising
    // here.
    if (result.ec != std::errc() || result.ptr != ascii + n)
        return std::nullopt;
    return value;
}

double pgnStrToFloat(const QString& s)
{
    // The fast path sees the raw text before blanks are removed, so "1 000" misses it and is
    // handled after prepareFloatText.
    if (const std::optional<double> plain = plainFloat(s))
        return *plain;
    const QString prepared = prepareFloatText(s);
    // Special words are matched on the prepared text, so " -INF " with blanks also matches.
    if (const std::optional<double> special = specialFloat(prepared))
        return *special;
    return rtl::StrToFloat(prepared);
}

QString pgnFloatToStr(double d)
{
    // Whole values in the same shortest text as files use: 1E20 would read back, but a 15-digit
    // form would lose the digits of larger whole numbers.
    if (std::isfinite(d) && d == std::trunc(d))
        return rtl::shortestFloatText(d);
    // Two decimals, e.g. 2.5 gives "2.50"; non-finite values also come here, since isfinite
    // rejects them above.
    return rtl::Format(QStringLiteral("%2.2f"), {d});
}

bool pgnIsValidFloat(const QString& s)
{
    const QString prepared = prepareFloatText(s);
    // Never uses plainFloat and reports failure by its return value instead of raising.
    return specialFloat(prepared).has_value() || rtl::TryStrToFloat(prepared).has_value();
}

// ---- Streams ----

static const std::array<uint32_t, 256>& crcTable()
{
    // Built once, on the first call, under C++ static initialization; entry n is n passed eight
    // times through the shift-and-xor step, so the main loop handles one byte per lookup.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t pgnStreamCRC32(QIODevice& Stream)
{
    const std::array<uint32_t, 256>& table = crcTable();
    // The position is saved and restored, so a caller can checksum a stream in mid-use; reading
    // itself always starts at 0.
    const qint64 saved = Stream.pos();
    Stream.seek(0);
    // Starts from all ones and inverts at the end; an empty stream therefore gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    // read returns 0 at the end and -1 on error, and both end the loop.
    char buffer[64 * 1024];
    qint64 n;
    while ((n = Stream.read(buffer, sizeof buffer)) > 0)
        for (qint64 k = 0; k < n; ++k)
            crc = table[(crc ^ static_cast<uint8_t>(buffer[k])) & 0xFF] ^ (crc >> 8);
    Stream.seek(saved);
    return crc ^ 0xFFFFFFFFu;
}

void pgnStreamToString(QIODevice& Stream, QString& s)
{
    // Reads the whole device into memory and leaves the position at its end, not where it was;
    // e.g. bytes 0x0A 0xFF give "0AFF".
    Stream.seek(0);
    s = QString::fromLatin1(Stream.readAll().toHex().toUpper());
}

static int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

void pgnStringToStream(const QString& s, QIODevice& Stream)
{
    QByteArray bytes;
    bytes.reserve(s.size() / 2);
    // k + 1 < size stops before an odd last character: "ABC" decodes only 0xAB.
    for (qsizetype k = 0; k + 1 < s.size(); k += 2) {
        const int high = hexDigit(s[k]);
        const int low = hexDigit(s[k + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    Stream.seek(0);
    Stream.write(bytes);
    // Nothing of an older, longer content may follow the decoded bytes.
    if (auto* buffer = qobject_cast<QBuffer*>(&Stream))
        buffer->buffer().resize(bytes.size());
    else if (auto* file = qobject_cast<QFileDevice*>(&Stream))
        file->resize(bytes.size());
    Stream.seek(0);
}

// ---- Text scanning ----

QString pgnGetBrackedVariableW(const QString& Str, const QString& OpenBracket, const QString& CloseBracket,
                               int& i, int& j)
{
    // j starts equal to i, so every early return leaves j == i, the sign callers stop on.
    j = i;
    if (Str.isEmpty() || i < 0 || i >= Str.size() || OpenBracket.isEmpty() || CloseBracket.isEmpty())
        return QString();
    const QStringView text(Str);
    // Started anywhere else, a closing bracket before the next opening one would end the scan and
    // hand back the text in between as if it were bracketed.
    if (!text.mid(i).startsWith(OpenBracket))
        return QString();
    int depth = 0;
    // A double quote toggles only outside single quotes and vice versa, so a ' inside double
    // quotes is plain text.
    bool outsideDouble = true;
    bool outsideSingle = true;
    const int last = static_cast<int>(Str.size()) - 1;
    int open = i;
    for (;;) {
        if (outsideDouble && outsideSingle) {
            // Brackets count only outside quotes; open keeps where the outermost pair starts,
            // which is i, since the check above holds there.
            if (text.mid(j).startsWith(OpenBracket)) {
                if (depth == 0)
                    open = j;
                ++depth;
            } else if (text.mid(j).startsWith(CloseBracket)) {
                --depth;
            }
        }
        if (Str[j] == QLatin1Char('"') && outsideSingle)
            outsideDouble = !outsideDouble;
        else if (Str[j] == QLatin1Char('\'') && outsideDouble)
            outsideSingle = !outsideSingle;
        // Stops as soon as depth is back at 0, on the first character of the matching closing
        // bracket, or at the text's last character.
        if (depth == 0 || j >= last)
            break;
        ++j;
    }
    if (depth != 0) {
        // The brackets never close: nothing is found.
        j = i;
        return QString();
    }
    i = open;
    // With "[a[b]c]" and i = 0, depth reaches 0 at j = 6, start is 1 and the result is "a[b]c"; j
    // stays 6 because the closing bracket is one character, while a two-character closer moves j
    // onto its second character.
    const int start = i + static_cast<int>(OpenBracket.size());
    // Empty brackets such as "[]" give an empty result, since j equals start.
    const QString result = j > start ? Str.mid(start, j - start) : QString();
    if (i != j)
        j += static_cast<int>(CloseBracket.size()) - 1;
    return result;
}

void pgnSetCommaText(const QString& Text, rtl::StringList& sl, QChar Comma)
{
    sl.Clear();
    if (Text.isEmpty())
        return;
    // split keeps empty pieces: "a;;b;" gives a, "", b, "", and the trailing empty piece is
    // dropped, leaving three lines.
    QStringList pieces = Text.split(Comma);
    if (Text.endsWith(Comma))
        pieces.removeLast();
    sl.AddStrings(pieces);
}

void pgnParsePageNumbers(const QString& PageNumbers, rtl::StringList& List, int Total)
{
    List.Clear();
    QString text = PageNumbers;
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return;
    // A trailing dash becomes an open range to Total: "8-" with Total 10 reads as "8-10".
    if (text.endsWith(QLatin1Char('-')))
        text += QString::number(Total);
    // The appended comma ends the last piece, so every piece is handled at a comma: "1,3-5"
    // becomes "1,3-5,".
    text += QLatin1Char(',');
    qsizetype pieceStart = 0;
    bool rangePending = false;
    int rangeStart = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('-')) {
            // The text before a dash starts a range; a second dash in one piece overwrites it, so
            // "1-2-3" adds pages 2 and 3.
            rangeStart = rtl::StrToInt(text.mid(pieceStart, k - pieceStart));
            rangePending = true;
            pieceStart = k + 1;
        } else if (c == QLatin1Char(',')) {
            const int number = rtl::StrToInt(text.mid(pieceStart, k - pieceStart));
            if (rangePending) {
                // A range runs from the first page at most to the last: numbers outside name no
                // page, and a typed "1-999999999" or "$80000000-1" must not fill memory with them.
                const int64_t first = std::max(rangeStart, 1);
                // Page is 64-bit so the increment cannot overflow when last is the largest int;
                // e.g. "3-5" with Total 4 adds 3 and 4.
                const int64_t last = std::min(number, std::max(Total, 0));
                for (int64_t page = first; page <= last; ++page)
                    List.Add(QString::number(page));
                rangePending = false;
            } else if (number >= 1) {
                List.Add(QString::number(number));
            }
            pieceStart = k + 1;
        }
    }
}

// ---- Files and folders ----

QString GetTempFile()
{
    return rtl::createTempFile();
}

QString pgnCreateTempFile(const QString& TempDir)
{
    Q_UNUSED(TempDir);
    return rtl::createTempFile();
}

QString GetAppPath()
{
    return QString();
}

// ---- Errors ----

void pgnCommonErrorHandler(IpgnReport* Report, const QString& Text)
{
    // A report without engine options also falls back to simMessageBoxes.
    const TpgnEngineOptions* options = Report ? Report->EngineOptions() : nullptr;
    switch (options ? options->NewSilentMode() : simMessageBoxes) {
    case simMessageBoxes: pgnErrorMsg(Text); break;
    case simSilent: break;
    case simReThrow: throw rtl::Exception(Text);
    }
}

// ---- Alignment ----

TTextAlign pgnHAlignToTextAlign(TpgnHAlign HAlign)
{
    // haBlock has no counterpart of its own and maps to Center, like haCenter.
    switch (HAlign) {
    case haLeft: return TTextAlign::Leading;
    case haRight: return TTextAlign::Trailing;
    case haCenter:
    case haBlock: break;
    }
    return TTextAlign::Center;
}

TTextAlign pgnVAlignToTextAlign(TpgnVAlign VAlign)
{
    switch (VAlign) {
    case vaTop: return TTextAlign::Leading;
    case vaBottom: return TTextAlign::Trailing;
    case vaCenter: break;
    }
    return TTextAlign::Center;
}
