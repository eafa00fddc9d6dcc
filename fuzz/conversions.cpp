// The run-time conversions: Format and the picture formats, number and date texts, edit masks,
// ini files, wide string files, page ranges, bracket scanning, XML escapes, separated texts and
// string lists. The first byte of the input picks the routine (see kModes); the rest is its text.
//
// Oracles: what the system writes reads back (numbers, dates, escapes, ini files, wide string
// files, string lists); page ranges stay within the pages there are; bracket scanning started on
// anything but an opening bracket finds nothing.

#include "fuzz/FuzzSupport.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnUtils.h"
#include "model/pgnXML.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/ShortestFloat.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

using fuzzsupport::check;
using rtl::Variant;

// Each character names one routine. The first input byte is looked up here, and a byte that
// matches none picks the character at its value modulo the 16 characters; for example 'A' (65)
// gives 65 % 16 = 1, so 'f'.
constexpr char kModes[] = "FfcDndMIWwPBXCHS";

// Numbers each FormatFloat picture is tried on: both signed zeros, fractions, huge and tiny
// magnitudes, the smallest subnormal, NaN and both infinities.
const double kNumbers[] = {0,
                           -0.0,
                           1,
                           -1.5,
                           0.125,
                           1234567.891,
                           -999999999999.99,
                           1e15,
                           1e-5,
                           1e300,
                           -1e-300,
                           5e-324,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
// Midnight 1899-12-30, an afternoon, before the epoch, the last and the first supported day.
const double kDates[] = {0, 45000.75, -1.25, 2958465.99999, -693593, 1e12, -1e12};

// Only rtl::Exception is swallowed, so any other exception escapes the fuzz target and is reported
// as a failure.
template <class F> void tolerate(F&& Body)
{
    try {
        Body();
    } catch (const rtl::Exception&) {
        // A clear error is the expected answer to bad input.
    }
}

void formats(const QString& Text)
{
    // One argument of each Variant kind a format text may refer to, including an empty Variant.
    const Variant args[] = {Variant(42),
                            Variant(-7),
                            Variant(3.25),
                            Variant(QStringLiteral("abc")),
                            Variant(rtl::Currency::fromScaled(125000)),
                            Variant::fromDate(45000.75),
                            Variant(),
                            Variant(int64_t(1) << 40),
                            Variant(true)};
    tolerate([&] { rtl::Format(Text, args); });
    // With a one-element span, any specifier past the first meets a missing argument.
    tolerate([&] { rtl::Format(Text, std::span<const Variant>(args, 1)); });
}

void numberTexts(const QString& Text)
{
    // An integer that reads must read back unchanged from its decimal text and from its "$"
    // hexadecimal text. For negatives, this relies on the hexadecimal text being read at the same
    // 64-bit width.
    if (const auto v = rtl::TryStrToInt64(Text)) {
        check(rtl::StrToInt64(rtl::IntToStr(*v)) == *v, "an integer's text reads back as another", Text);
        const QString hex = QStringLiteral("$") + rtl::IntToHex(*v, 1);
        check(rtl::StrToInt64(hex) == *v, "an integer's hexadecimal text reads back as another", hex);
    }
    // Decimal texts read alike at both widths (hexadecimal ones are bit patterns of their width).
    const bool hex = Text.contains(QLatin1Char('$')) || Text.contains(QLatin1String("0x"), Qt::CaseInsensitive);
    // Skipped for hexadecimal texts. For example, "$FFFFFFFF" is -1 as a 32-bit pattern but
    // 4294967295 at 64 bits.
    if (const auto v = rtl::TryStrToInt(Text); v && !hex)
        check(rtl::TryStrToInt64(Text) == std::optional<int64_t>(*v), "StrToInt and StrToInt64 differ", Text);
    // Infinite and NaN results skip the round-trip checks below, but still go through FloatToStrF.
    if (const auto v = rtl::TryStrToFloat(Text)) {
        if (std::isfinite(*v)) {
            const QString shortest = rtl::shortestFloatText(*v);
            const auto back = rtl::TryStrToFloat(shortest);
            // The shortest text must read back to exactly the same double, not just a close one.
            check(back && (*back == *v || (*v == 0 && *back == 0)), "a shortest float text reads back as another",
                  Text + QStringLiteral(" -> ") + shortest);
            const QString general = rtl::FloatToStr(*v);
            check(rtl::TryStrToFloat(general).has_value(), "FloatToStr gives a text that does not read",
                  Text + QStringLiteral(" -> ") + general);
            // Narrowing can overflow (1e300 becomes infinity), hence the finiteness test. The
            // float's shortest text, read as a double and narrowed again, must give the same
            // float.
            const auto single = static_cast<float>(*v);
            if (std::isfinite(single)) {
                const auto backSingle = rtl::TryStrToFloat(rtl::shortestFloatText(single));
                check(backSingle && static_cast<float>(*backSingle) == single,
                      "a 32-bit float's shortest text reads back as another", Text);
            }
        }
        // Walks the TFloatFormat values by integer from ffGeneral to ffCurrency, with precision 15
        // and 4 digits, so every format in that range is tried.
        for (int format = rtl::ffGeneral; format <= rtl::ffCurrency; ++format)
            tolerate([&] { rtl::FloatToStrF(*v, static_cast<rtl::TFloatFormat>(format), 15, 4); });
    }
    // These calls look only for crashes and raised errors; their results are discarded.
    rtl::TryStrToBool(Text);
    rtl::StrToIntDef(Text, 0);
    pgnIsValidFloat(Text);
    tolerate([&] { pgnStrToFloat(Text); });
    tolerate([&] { rtl::varToStr(Variant(Text) + Variant(1)); });
}

void dateTexts(const QString& Text)
{
    if (const auto d = rtl::TryStrToDate(Text)) {
        // A date that reads must survive DateToStr and reading again with the same value.
        const QString again = rtl::DateToStr(*d);
        const auto back = rtl::TryStrToDate(again);
        check(back && *back == *d, "a date's text reads back as another", Text + QStringLiteral(" -> ") + again);
        int y = 0, m = 0, day = 0;
        tolerate([&] { rtl::DecodeDate(*d, y, m, day); });
    }
    if (const auto t = rtl::TryStrToTime(Text))
        tolerate([&] { rtl::TimeToStr(*t); });
    if (const auto dt = rtl::TryStrToDateTime(Text))
        tolerate([&] { rtl::DateTimeToStr(*dt); });
}

void iniFile(const QByteArray& Bytes)
{
    // Static, so the directory is made once and reused by every run; in.ini is truncated each time
    // and out.ini is removed at the end.
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("in.ini"));
    const QString copyName = dir.filePath(QStringLiteral("out.ini"));
    {
        QFile file(name);
        // An input that cannot be written whole is dropped without any check.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes) != Bytes.size())
            return;
    }
    rtl::StringList lines;
    {
        rtl::IniFile ini(name);
        ini.SetAutoSave(false);
        rtl::StringList sections;
        ini.ReadSections(sections);
        // At most 64 sections and 64 keys per section bound the work per input. The typed reads
        // only exercise conversion, with defaults for bad values.
        for (int i = 0; i < sections.Count() && i < 64; ++i) {
            rtl::StringList keys;
            ini.ReadSection(sections.Strings(i), keys);
            for (int k = 0; k < keys.Count() && k < 64; ++k) {
                ini.ReadInteger(sections.Strings(i), keys.Strings(k), 0);
                ini.ReadFloat(sections.Strings(i), keys.Strings(k), 0);
                ini.ReadBool(sections.Strings(i), keys.Strings(k), false);
            }
            rtl::StringList values;
            ini.ReadSectionValues(sections.Strings(i), values);
        }
        // The lines the object holds are written through a second object to out.ini. The enclosing
        // block ends both objects before the file is read again.
        ini.GetStrings(lines);

        // What the object writes reads back to the same content.
        rtl::IniFile copy(copyName);
        copy.SetStrings(lines);
        copy.UpdateFile();
    }
    rtl::IniFile reread(copyName);
    rtl::StringList again;
    reread.GetStrings(again);
    // Known: a first line that starts with U+FEFF reads back without it (taken for a byte-order mark).
    if (!lines.Text().startsWith(QChar(0xFEFF)))
        check(again.toQStringList() == lines.toQStringList(), "an ini file written reads back otherwise",
              lines.Text() + QStringLiteral("\nthen\n") + again.Text());
    // Only out.ini is removed; in.ini is overwritten by the next run.
    QFile::remove(copyName);
}

void wideStrings(const QByteArray& Bytes)
{
    TpgnWideStrings list;
    // Copied because QBuffer needs a non-const array to wrap.
    QByteArray data = Bytes;
    {
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        list.LoadFromStream(in);
    }
    // What the list saves, it reads back unchanged.
    QByteArray saved;
    {
        QBuffer out(&saved);
        out.open(QIODevice::WriteOnly);
        list.SaveToStream(out);
    }
    TpgnWideStrings back;
    {
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        back.LoadFromStream(in);
    }
    // Only the first 200 characters of each side go into the failure message.
    check(back.Text() == list.Text(), "a saved wide string list reads back otherwise",
          list.Text().left(200) + QStringLiteral("\nthen\n") + back.Text().left(200));
    // Its text, set again, gives the same lines (a NUL ends a text by design).
    if (list.Text().contains(QChar(0)))
        return;
    // Feeding the loaded text back through SetText must give the same text.
    TpgnWideStrings fromText;
    fromText.SetText(list.Text());
    check(fromText.Text() == list.Text(), "a wide string list's text sets other lines", list.Text().left(200));
}

// Reads raw bytes as a wide stream; there is no oracle, so only crashes and uncaught errors count.
void wideStringsRaw(const QByteArray& Bytes)
{
    TpgnWideStrings list;
    QByteArray data = Bytes;
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    list.LoadFromWStream(in);
}

void pageNumbers(const QString& Text)
{
    // Pages in the imagined document, so ranges are parsed against 20 pages.
    constexpr int kTotal = 20;
    rtl::StringList list;
    bool ok = true;
    // A raised error means the text was rejected, and then there is nothing to check.
    try {
        pgnParsePageNumbers(Text, list, kTotal);
    } catch (const rtl::Exception&) {
        ok = false;
    }
    if (!ok)
        return;
    // A range never runs past the last page, so each piece adds at most Total pages.
    const qsizetype pieces = Text.count(QLatin1Char(',')) + 1;
    check(list.Count() <= pieces * kTotal + pieces, "page ranges give more pages than there are", Text);
}

void brackets(const QString& Text)
{
    const std::pair<const char*, const char*> pairs[] = {{"[", "]"}, {"<%", "%>"}};
    for (const auto& [open, close] : pairs) {
        const QString o = QString::fromLatin1(open);
        const QString c = QString::fromLatin1(close);
        // Only the first 64 start positions are scanned per bracket kind.
        for (int start = 0; start < Text.size() && start < 64; ++start) {
            int i = start;
            int j = 0;
            // i and j are passed in and may be updated. After the call, an empty result with j
            // equal to i is required whenever the text at start does not begin with the opening
            // bracket.
            const QString found = pgnGetBrackedVariableW(Text, o, c, i, j);
            if (!QStringView(Text).mid(start).startsWith(o))
                check(found.isEmpty() && j == i, "a bracket scan started off a bracket finds text",
                      Text + QStringLiteral(" at %1 found ").arg(start) + found);
        }
    }
}

void xmlEscapes(const QString& Text)
{
    // "&quot;" is written as "&#34;" on purpose (files of other writers hold it as text).
    if (!Text.contains(QLatin1String("&quot;")))
        check(pgnXMLToStr(pgnStrToXML(Text)) == Text, "an escaped text reads back otherwise", Text);
    // Unescapes the raw input directly, so malformed entities reach the reader.
    tolerate([&] { pgnXMLToStr(Text); });
}

void separated(const QString& Text)
{
    rtl::StringList list;
    // Both the default separator and an explicit comma are tried, only for crashes.
    pgnSetCommaText(Text, list);
    pgnSetCommaText(Text, list, QLatin1Char(','));
}

void hexStream(const QString& Text)
{
    QByteArray data;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadWrite);
    // The text is decoded into bytes and read back as hexadecimal. The check allows decoding to
    // stop early, but what it keeps must equal, ignoring case, the start of the input.
    pgnStringToStream(Text, stream);
    QString hex;
    pgnStreamToString(stream, hex);
    check(hex.size() <= Text.size() && QString::compare(hex, Text.left(hex.size()), Qt::CaseInsensitive) == 0,
          "hexadecimal text decodes to other bytes", Text + QStringLiteral(" -> ") + hex);
    // The CRC result is unused; the call runs only to exercise the checksum over the stream.
    pgnStreamCRC32(stream);
}

void stringLists(const QString& Text)
{
    rtl::StringList list;
    // The first SetText may reshape the input. The lines it gives must then be stable under one
    // more Text and SetText pass, so the comparison is with the list, not with the raw input.
    list.SetText(Text);
    rtl::StringList again;
    again.SetText(list.Text());
    check(again.toQStringList() == list.toQStringList(), "a string list's text sets other lines", Text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // An empty input has no mode byte; inputs over 64 KiB are rejected to bound run time.
    if (Size == 0 || Size > 64 * 1024)
        return 0;
    constexpr size_t modeCount = sizeof(kModes) - 1;
    size_t mode = 0;
    while (mode < modeCount && kModes[mode] != static_cast<char>(Data[0]))
        ++mode;
    if (mode == modeCount)
        mode = Data[0] % modeCount;
    // The ini and wide-string routines take these raw bytes. The others take the UTF-8 decoding,
    // where QString::fromUtf8 replaces invalid sequences.
    const QByteArray bytes(reinterpret_cast<const char*>(Data) + 1, static_cast<qsizetype>(Size - 1));
    const QString text = QString::fromUtf8(bytes);

    switch (kModes[mode]) {
    case 'F': formats(text); break;
    case 'f':
        // Every picture is tried against each number in kNumbers.
        for (double v : kNumbers)
            tolerate([&] { rtl::FormatFloat(text, v); });
        break;
    case 'c':
        // Scaled currency values, including both 64-bit extremes, probe overflow while formatting.
        for (int64_t scaled : {int64_t(0), int64_t(-15), int64_t(123456789), std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min()})
            tolerate([&] { rtl::FormatCurr(text, rtl::Currency::fromScaled(scaled)); });
        break;
    case 'D':
        for (double d : kDates)
            tolerate([&] { rtl::FormatDateTime(text, d); });
        break;
    case 'n': numberTexts(text); break;
    case 'd': dateTexts(text); break;
    case 'M': {
        // The first argument is the part before the first newline and the second is the part after
        // it. Without a newline, split is -1, so the whole text is passed as both.
        const qsizetype split = text.indexOf(QLatin1Char('\n'));
        tolerate([&] { rtl::FormatMaskText(text.left(split < 0 ? text.size() : split), text.mid(split + 1)); });
        break;
    }
    case 'I': iniFile(bytes); break;
    case 'W': wideStrings(bytes); break;
    case 'w': wideStringsRaw(bytes); break;
    case 'P': pageNumbers(text); break;
    case 'B': brackets(text); break;
    case 'X': xmlEscapes(text); break;
    case 'C': separated(text); break;
    case 'H': hexStream(text); break;
    case 'S': stringLists(text); break;
    }
    return 0;
}
