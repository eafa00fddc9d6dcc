#include "platform/TextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <cmath>
#include <map>
#include <mutex>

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

struct FontTextMeasurer::Entry
{
    Entry(const TCanvasFont& F, int Dpi, const QImage& Device) : Font(F), Metrics(qtFont(F, Dpi), &Device) {}

    TCanvasFont Font;
    QFontMetricsF Metrics;
    QHash<QString, double> Widths;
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
    Entry& e = entry(Font);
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
