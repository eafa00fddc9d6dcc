#include "platform/TextMeasurer.h"

#include "platform/FontTables.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// Widths kept per font before the cache starts again; a page of text has far fewer words.
constexpr qsizetype kMaxCachedWidths = 20000;
// Fonts kept at once; a layout alternates between a few (regular, bold, sub- and superscript).
constexpr std::size_t kMaxCachedFonts = 16;

// A device that reports a resolution, for measuring at it.
QImage deviceAt(int LogicalDpi)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(LogicalDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

} // namespace

QFont qtFont(const TCanvasFont& Font, int LogicalDpi)
{
    QFont font(Font.Family);
    // Qt fonts take whole pixel sizes only; a point size at the device's resolution keeps the
    // fraction.
    if (Font.Size > 0 && std::isfinite(Font.Size) && LogicalDpi > 0)
        font.setPointSizeF(Font.Size * 72.0 / LogicalDpi);
    font.setBold(Font.Style.Contains(fsBold));
    font.setItalic(Font.Style.Contains(fsItalic));
    font.setUnderline(Font.Style.Contains(fsUnderline));
    font.setStrikeOut(Font.Style.Contains(fsStrikeOut));
    return font;
}

void TextMeasurer::prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From,
                                std::vector<double>& Widths)
{
    Widths.clear();
    From = std::max<qsizetype>(From, 0);
    if (From >= Text.size())
        return;
    // One buffer that grows by a character, so that measuring a prefix allocates nothing.
    thread_local QString prefix;
    prefix.truncate(0);
    prefix.append(QStringView(Text).left(From));
    for (qsizetype k = From; k < Text.size(); ++k) {
        prefix.append(Text[k]);
        Widths.push_back(textWidth(Font, prefix));
    }
}

double TextMeasurer::lineHeight(const TCanvasFont& Font)
{
    return textSize(Font, QStringLiteral(" "), 0, false).height();
}

namespace {

// A character that shaping leaves alone: left-to-right or neutral, Latin or common, one unit, no
// mark, control or format character.
bool simpleChar(QChar C)
{
    if (C.isSurrogate())
        return false;
    switch (C.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: break;
    }
    if (C.script() != QChar::Script_Latin && C.script() != QChar::Script_Common)
        return false;
    switch (C.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON: return true;
    default: return false;
    }
}

} // namespace

struct FontTextMeasurer::Entry
{
    Entry(const TCanvasFont& F, int Dpi, const QImage& Device) : Font(F), Metrics(qtFont(F, Dpi), &Device) {}

    TCanvasFont Font;
    QFontMetricsF Metrics;
    QHash<QString, double> Widths;
    // Advances of single characters, what a pair measures beyond its two characters (kerning),
    // and the prefix widths of texts found to be made of these.
    QHash<char16_t, double> Singles;
    QHash<quint32, double> Pairs;
    QHash<QString, std::vector<double>> Prefixes;
    // The font's own face, the glyphs its tables may shape beyond pairs (read on first need), and
    // per character whether it is simple and drawn by this face from a glyph outside those.
    QRawFont Raw;
    std::optional<ShapingGlyphs> Shaping;
    QHash<char16_t, bool> Plain;
};

FontTextMeasurer::FontTextMeasurer(int LogicalDpi) : FDpi(LogicalDpi > 0 ? LogicalDpi : 96) {}

FontTextMeasurer::~FontTextMeasurer() = default;

FontTextMeasurer::Entry& FontTextMeasurer::entry(const TCanvasFont& Font)
{
    if (FLast != nullptr && FLast->Font == Font)
        return *FLast;
    for (const auto& e : FEntries) {
        if (e->Font == Font) {
            FLast = e.get();
            return *FLast;
        }
    }
    if (FEntries.size() >= kMaxCachedFonts)
        FEntries.clear();
    const QImage device = deviceAt(FDpi);
    FEntries.push_back(std::make_unique<Entry>(Font, FDpi, device));
    FLast = FEntries.back().get();
    return *FLast;
}

double FontTextMeasurer::textWidth(const TCanvasFont& Font, const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    std::lock_guard<std::mutex> lock(FMutex);
    return width(Font, Text);
}

double FontTextMeasurer::width(const TCanvasFont& Font, const QString& Text)
{
    return width(entry(Font), Text);
}

double FontTextMeasurer::width(Entry& e, const QString& Text)
{
    const auto it = e.Widths.constFind(Text);
    if (it != e.Widths.constEnd())
        return *it;
    // The advance, not the bounding rectangle: that drops trailing blanks.
    const double advance = e.Metrics.horizontalAdvance(Text);
    if (e.Widths.size() >= kMaxCachedWidths)
        e.Widths.clear();
    e.Widths.insert(Text, advance);
    return advance;
}

double FontTextMeasurer::single(Entry& E, char16_t C)
{
    const auto it = E.Singles.constFind(C);
    if (it != E.Singles.constEnd())
        return *it;
    const double advance = width(E, QString(QChar(C)));
    E.Singles.insert(C, advance);
    return advance;
}

bool FontTextMeasurer::plain(Entry& E, QChar C)
{
    const auto it = E.Plain.constFind(C.unicode());
    if (it != E.Plain.constEnd())
        return *it;
    bool result = simpleChar(C);
    if (result && !E.Shaping) {
        E.Raw = QRawFont::fromFont(qtFont(E.Font, FDpi));
        E.Shaping = shapingGlyphs(E.Raw);
    }
    result = result && E.Raw.isValid() && E.Raw.supportsCharacter(C);
    if (result) {
        const QList<quint32> glyphs = E.Raw.glyphIndexesForString(QString(C));
        result = glyphs.size() == 1 && glyphs[0] != 0 && !E.Shaping->contains(glyphs[0]);
    }
    E.Plain.insert(C.unicode(), result);
    return result;
}

double FontTextMeasurer::pairAdjustment(Entry& E, char16_t A, char16_t B)
{
    const quint32 key = (quint32(A) << 16) | B;
    const auto it = E.Pairs.constFind(key);
    if (it != E.Pairs.constEnd())
        return *it;
    const QChar pair[2] = {QChar(A), QChar(B)};
    // Differences of whole 64ths of a pixel: exact in a double.
    const double adjustment = width(E, QString(pair, 2)) - single(E, A) - single(E, B);
    E.Pairs.insert(key, adjustment);
    return adjustment;
}

void FontTextMeasurer::prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From,
                                    std::vector<double>& Widths)
{
    Widths.clear();
    From = std::max<qsizetype>(From, 0);
    const qsizetype n = Text.size();
    if (From >= n)
        return;
    std::lock_guard<std::mutex> lock(FMutex);
    Entry& e = entry(Font);
    const auto known = e.Prefixes.constFind(Text);
    if (known != e.Prefixes.constEnd()) {
        Widths.assign(known->begin() + From, known->end());
        return;
    }
    bool sums = n <= 4096;
    for (qsizetype i = 0; sums && i < n; ++i)
        sums = plain(e, Text[i]);
    std::vector<double> all;
    if (sums) {
        all.reserve(static_cast<std::size_t>(n));
        double x = single(e, Text[0].unicode());
        all.push_back(x);
        for (qsizetype i = 1; i < n; ++i) {
            x += pairAdjustment(e, Text[i - 1].unicode(), Text[i].unicode()) + single(e, Text[i].unicode());
            all.push_back(x);
        }
        // The whole text must measure the same: shaping that spans more than two characters would
        // show here.
        sums = width(e, Text) == all.back();
    }
    if (!sums) {
        QString prefix;
        prefix.reserve(n);
        prefix.append(QStringView(Text).left(From));
        for (qsizetype k = From; k < n; ++k) {
            prefix.append(Text[k]);
            Widths.push_back(width(e, prefix));
        }
        return;
    }
    Widths.assign(all.begin() + From, all.end());
    if (e.Prefixes.size() >= kMaxCachedWidths)
        e.Prefixes.clear();
    e.Prefixes.insert(Text, std::move(all));
}

QSizeF FontTextMeasurer::textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap)
{
    if (Text.isEmpty())
        return QSizeF(0, 0);
    std::lock_guard<std::mutex> lock(FMutex);
    Entry& e = entry(Font);
    if (WordWrap) {
        const double limit = MaxWidth > 0 && std::isfinite(MaxWidth) ? MaxWidth : 0;
        return e.Metrics
            .boundingRect(QRectF(0, 0, limit, 1e9), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Text)
            .size();
    }
    double widest = 0;
    for (const QString& line : Text.split(QLatin1Char('\n')))
        widest = std::max(widest, line.isEmpty() ? 0.0 : width(Font, line));
    const double height =
        e.Metrics.boundingRect(QRectF(0, 0, 1e9, 1e9), Qt::AlignLeft | Qt::AlignTop, Text).height();
    return QSizeF(widest, height);
}

void FontTextMeasurer::textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                                 std::vector<TextLine>& Lines)
{
    Lines.clear();
    if (Text.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(FMutex);
    Entry& e = entry(Font);
    const double leading = e.Metrics.leading();
    const double fontLine = e.Metrics.height();
    const QImage device = deviceAt(FDpi);
    const QFont font(qtFont(Font, FDpi), &device);
    // Unwrapped, a line is as wide as Qt's rectangle form makes it.
    const double lineWidth = !WordWrap ? 0x01000000 : MaxWidth > 0 && std::isfinite(MaxWidth) ? MaxWidth : 0;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    // Qt's rectangle form lays the whole text out as one, its line feeds made line separators;
    // laid out paragraph by paragraph, each line breaks, and is as high, as it is there, and a long
    // text is not held shaped at once.
    double height = -leading;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = Text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = Text.size();
        QString paragraph = Text.mid(start, end - start);
        for (QChar& c : paragraph)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
        // Every line's top on a whole pixel, as Qt places it.
        const auto addLine = [&](qsizetype Start, double LineHeight) {
            height = std::ceil(height + leading);
            Lines.push_back({Start, height, height + LineHeight});
            height += LineHeight;
        };
        // A paragraph of the font's own simple characters whose advance leaves a line height of the
        // width to spare (more than any glyph's overhang, which Qt's line breaking counts) is one
        // line as high as the font: its widths are known, and shaping it again is spared.
        const bool oneLine =
            std::all_of(paragraph.cbegin(), paragraph.cend(), [&](QChar c) { return plain(e, c); }) &&
            (!WordWrap || width(e, paragraph) + fontLine < lineWidth);
        if (oneLine) {
            addLine(start, fontLine);
        } else {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(lineWidth);
                addLine(start + line.textStart(), line.ascent() + line.descent());
            }
            layout.endLayout();
        }
        if (end == Text.size())
            break;
        start = end + 1;
    }
}

double FontTextMeasurer::lineHeight(const TCanvasFont& Font)
{
    std::lock_guard<std::mutex> lock(FMutex);
    return entry(Font).Metrics.height();
}

namespace {

std::mutex& defaultMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<TextMeasurer>& installedMeasurer()
{
    static std::shared_ptr<TextMeasurer> measurer;
    return measurer;
}

} // namespace

std::shared_ptr<TextMeasurer> defaultTextMeasurer(int LogicalDpi)
{
    std::lock_guard<std::mutex> lock(defaultMutex());
    if (installedMeasurer())
        return installedMeasurer();
    // Never freed: Qt's fonts must not be released after the application has gone.
    static auto* shared = new std::map<int, std::shared_ptr<TextMeasurer>>();
    const int dpi = LogicalDpi > 0 ? LogicalDpi : 96;
    std::shared_ptr<TextMeasurer>& measurer = (*shared)[dpi];
    if (!measurer)
        measurer = std::make_shared<FontTextMeasurer>(dpi);
    return measurer;
}

ScopedTextMeasurer::ScopedTextMeasurer(std::shared_ptr<TextMeasurer> Measurer)
{
    std::lock_guard<std::mutex> lock(defaultMutex());
    FSaved = std::exchange(installedMeasurer(), std::move(Measurer));
}

ScopedTextMeasurer::~ScopedTextMeasurer()
{
    std::lock_guard<std::mutex> lock(defaultMutex());
    installedMeasurer() = std::move(FSaved);
}

} // namespace platform
