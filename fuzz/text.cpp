// Text objects: display formats applied to values of every kind, then a text with tags (or plain)
// measured, wrapped, drawn and split into parts as the band engine splits a stretched object over
// pages.
//
// Input: byte 0 the object's switches (tags, word wrap and break, right to left, alignment,
// rotation), byte 1 its height and spacing, byte 2 the display format's kind; then the format string
// up to the first NUL byte and the text after it, as UTF-8.
//
// Oracle: splitting always ends, every part is shorter than the rest it came from, and the parts
// lose no printable character of a text without tags.

#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <QGuiApplication>

#include <cmath>
#include <limits>

namespace {

// Splitting is looked at over a few hundred lines; how long a very long text takes to split is a
// matter of its own.
constexpr size_t kMaxInput = 4096;

void formatValues(TpgnMemoView& Memo, const TpgnFormat& Format)
{
    const rtl::Variant values[] = {
        rtl::Variant(),
        rtl::Variant(0),
        rtl::Variant(-1234567),
        rtl::Variant(static_cast<int64_t>(std::numeric_limits<int64_t>::min())),
        rtl::Variant(-1234.5678),
        rtl::Variant(1e300),
        rtl::Variant(std::numeric_limits<double>::quiet_NaN()),
        rtl::Variant(-std::numeric_limits<double>::infinity()),
        rtl::Variant::fromDate(46369.75),
        rtl::Variant::fromDate(-700000.5),
        rtl::Variant(true),
        rtl::Variant(QStringLiteral("12.5")),
        rtl::Variant(QStringLiteral("text")),
    };
    for (const rtl::Variant& value : values)
        try {
            Memo.FormatData(value, &Format);
        } catch (const rtl::Exception&) {
            // A conversion may refuse a value with its own error.
        }
}

QString printable(const QString& Text)
{
    QString result;
    for (QChar c : Text)
        if (!c.isSpace() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            result += c;
    return result;
}

void split(TpgnMemoView& Memo, bool Tags)
{
    const QString whole = Memo.Text();
    Memo.InitPart();
    QString parts;
    for (int n = 0; !Memo.PartRest().isEmpty(); ++n) {
        const qsizetype before = Memo.PartRest().size();
        Memo.DrawPart();
        parts += Memo.Text();
        if (Memo.PartRest().size() >= before)
            break; // not even one line fits: the engine moves the object to the next page
        fuzzsupport::check(n < 10000, "splitting does not end");
    }
    // Only a text split to its end has all its characters in the parts (word breaking adds
    // hyphens, tags are taken apart).
    if (!Tags && !Memo.WordBreak() && Memo.PartRest().isEmpty())
        fuzzsupport::check(printable(parts) == printable(whole), "splitting loses text",
                           QStringLiteral("whole:\n") + whole + QStringLiteral("\nparts:\n") + parts);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    pgnModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 3 || Size > kMaxInput)
        return 0;
    const uint8_t flags = Data[0], sizes = Data[1], kind = Data[2];
    const QByteArray rest(reinterpret_cast<const char*>(Data + 3), static_cast<qsizetype>(Size - 3));
    const qsizetype nul = rest.indexOf('\0');
    const QString formatStr = QString::fromUtf8(nul < 0 ? QByteArray() : rest.left(nul));
    const QString text = QString::fromUtf8(nul < 0 ? rest : rest.mid(nul + 1));
    const bool tags = flags & 1;

    TpgnMemoView memo(nullptr);
    TpgnFormat format;
    format.SetKind(static_cast<TpgnFormatKind>(kind % TpgnFormatKindInfo().Count()));
    format.SetFormatStr(formatStr);
    format.SetDecimalSeparator(kind & 4 ? QStringLiteral(",") : QStringLiteral("."));
    format.SetThousandSeparator(kind & 8 ? QStringLiteral(" ") : QString());
    formatValues(memo, format);

    memo.SetAllowHTMLTags(tags);
    memo.SetWordWrap(flags & 2);
    memo.SetWordBreak(flags & 4);
    memo.SetRTLReading(flags & 8);
    memo.SetHAlign(static_cast<TpgnHAlign>((flags >> 4) % TpgnHAlignInfo().Count()));
    memo.SetRotation(flags & 64 ? 90 : 0);
    memo.SetLineSpacing(sizes & 1 ? 2 : 7);
    memo.SetParagraphGap(sizes & 2 ? 0 : 5);
    memo.SetBounds(0, 0, 40 + (sizes >> 2) * 8, 20 + (sizes & 0x30));
    memo.SetText(text);
    // A text the layout refuses (a colour in a font tag that is no colour) raises a clear error,
    // as the tests expect; the rest of the run needs a text that lays out.
    try {
        memo.CalcHeight();
    } catch (const rtl::Exception&) {
        return 0;
    }
    memo.CalcWidth();
    memo.WrapText(true);

    TBitmap target(128, 128);
    memo.Draw(target.Canvas(), 1, 1, 0, 0);
    memo.Draw(target.Canvas(), 0.5, 0.5, 2, 2);
    // Parts are drawn upright, as the engine splits only unrotated objects.
    memo.SetRotation(0);
    split(memo, tags);
    return 0;
}
