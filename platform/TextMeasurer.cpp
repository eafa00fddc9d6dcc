#include "platform/TextMeasurer.h"

#include "platform/FontTables.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// The size every face is measured at. Unhinted outlines scale linearly, so one size serves all;
// Qt keeps positions in 64ths of a pixel, a 64th of this size is far below anything a device
// shows, and a paragraph of some 400,000 characters still fits Qt's fixed-point positions.
constexpr double kReferencePixels = 128;
// What a size that cannot be drawn is measured as (the canvas font's default).
constexpr double kFallbackPixels = 12;
// Faces of sizes above this are not drawn from glyphs: Qt's fixed-point positions would overflow.
constexpr double kMaxGlyphPixels = 100000;
// Widths kept per face before the cache starts again; a page of text has far fewer words.
constexpr qsizetype kMaxCachedWidths = 20000;
// Shaped lines kept per face: a text is asked whether it stays inside its box, then drawn.
constexpr qsizetype kMaxCachedLines = 4096;
// Faces kept at once; a layout alternates between a few (regular, bold, italic).
constexpr std::size_t kMaxCachedFaces = 16;
// Faces at drawn sizes kept per face; a report draws a face at a few sizes.
constexpr std::size_t kMaxSizedFaces = 8;
// The longest text whose prefixes are summed from its characters and pairs; a longer one is
// measured by shaping.
constexpr qsizetype kMaxSummedText = 4096;
// The widest line Qt's layout is given, in reference pixels: past that its positions overflow.
constexpr double kMaxLayoutWidth = 1 << 24;

double pixelsOf(const TCanvasFont& Font)
{
    return Font.Size > 0 && std::isfinite(Font.Size) ? Font.Size : kFallbackPixels;
}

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

template <class T, std::size_t N> std::array<T, N> filled(T Value)
{
    std::array<T, N> a;
    a.fill(Value);
    return a;
}

// Characters of Text without the blanks that end it.
qsizetype trimmedLength(QStringView Text)
{
    qsizetype n = Text.size();
    while (n > 0 && Text[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

} // namespace

QFont qtFont(const TCanvasFont& Font, int LogicalDpi)
{
    QFont font(Font.Family);
    // Qt takes a point size at the device's resolution, which it rounds to whole pixels.
    if (Font.Size > 0 && std::isfinite(Font.Size) && LogicalDpi > 0)
        font.setPointSizeF(Font.Size * 72.0 / LogicalDpi);
    font.setBold(Font.Style.Contains(fsBold));
    font.setItalic(Font.Style.Contains(fsItalic));
    font.setUnderline(Font.Style.Contains(fsUnderline));
    font.setStrikeOut(Font.Style.Contains(fsStrikeOut));
    return font;
}

QString drawnText(QString Text)
{
    for (QChar& c : Text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return Text;
}

void placeLines(TextMeasurer& Measurer, const TCanvasFont& Font, const QRectF& Rect, const QString& Text,
                bool WordWrap, TTextAlign Horizontal, TTextAlign Vertical, std::vector<PlacedLine>& Lines)
{
    Lines.clear();
    thread_local std::vector<TextLine> lines;
    Measurer.textLines(Font, Text, Rect.width(), WordWrap, lines);
    if (lines.empty())
        return;
    const double block = lines.back().Bottom;
    double yoff = 0;
    if (Vertical == TTextAlign::Trailing)
        yoff = Rect.height() - block;
    else if (Vertical == TTextAlign::Center)
        yoff = (Rect.height() - block) / 2;
    const double baseline = Rect.top() + yoff + Measurer.ascent(Font);
    for (const TextLine& line : lines) {
        double xoff = 0;
        if (Horizontal == TTextAlign::Trailing)
            xoff = Rect.width() - line.Width;
        else if (Horizontal == TTextAlign::Center)
            xoff = (Rect.width() - line.Width) / 2;
        Lines.push_back({line.Start, line.Length, QPointF(Rect.left() + xoff, baseline + line.Top)});
    }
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

double TextMeasurer::ascent(const TCanvasFont& Font)
{
    return 0.8 * lineHeight(Font);
}

bool TextMeasurer::lineGlyphs(const TCanvasFont&, const QString&, std::vector<QGlyphRun>& Runs)
{
    Runs.clear();
    return false;
}

QRectF TextMeasurer::lineInk(const TCanvasFont& Font, const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return QRectF();
    const double up = ascent(Font);
    return QRectF(0, -up, textWidth(Font, Text), lineHeight(Font));
}

// ---- FontTextMeasurer ----

struct FontTextMeasurer::Shaped
{
    // Glyphs of one face, placed from the origin, at the reference size.
    struct Run
    {
        QRawFont Raw;
        QList<quint32> Glyphs;
        QList<QPointF> Positions;
    };
    std::vector<Run> Runs;
    std::optional<QRectF> Ink;
};

struct FontTextMeasurer::Face
{
    Face(const QString& AFamily, bool ABold, bool AItalic)
        : Family(AFamily), Bold(ABold), Italic(AItalic), Font(referenceFont()), Metrics(Font)
    {
        Ascent = Metrics.ascent();
        Descent = Metrics.descent();
        Pitch = Ascent + Descent + std::max(0.0, Metrics.leading());
    }

    QFont referenceFont() const
    {
        QFont font(Family);
        font.setPixelSize(static_cast<int>(kReferencePixels));
        // The outlines' own advances, as at any size and on any device.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setBold(Bold);
        font.setItalic(Italic);
        return font;
    }

    QString Family;
    bool Bold;
    bool Italic;
    QFont Font;
    QFontMetricsF Metrics;
    double Ascent = 0;
    double Descent = 0;
    double Pitch = 0; // from one line's top to the next one's
    QHash<QString, double> Widths;
    // Advances of single characters (of Latin-1 at hand, below 0 until known), what a pair
    // measures beyond its two characters (kerning), and the prefix widths of texts found to be
    // made of these.
    std::array<double, 256> LatinSingles = filled<double, 256>(-1);
    QHash<char16_t, double> Singles;
    QHash<quint32, double> Pairs;
    QHash<QString, std::vector<double>> Prefixes;
    // The face's own font, the glyphs its tables may shape beyond pairs (read on first need), and
    // per character whether it is simple and drawn by this face from a glyph outside those.
    QRawFont Raw;
    std::optional<ShapingGlyphs> Shaping;
    std::array<qint8, 256> LatinPlain = filled<qint8, 256>(-1); // -1 until known, else 0 or 1
    QHash<char16_t, bool> Plain;
    QHash<QString, Shaped> Lines;
    QHash<quint32, QRectF> GlyphInks; // of Raw's glyphs
    struct SizedFace
    {
        QRawFont Reference;
        double Pixels;
        QRawFont Face;
    };
    std::vector<SizedFace> Sized;
};

FontTextMeasurer::FontTextMeasurer() = default;

FontTextMeasurer::~FontTextMeasurer() = default;

FontTextMeasurer::Face& FontTextMeasurer::face(const TCanvasFont& Font)
{
    const bool bold = Font.Style.Contains(fsBold);
    const bool italic = Font.Style.Contains(fsItalic);
    const auto same = [&](const Face& F) { return F.Bold == bold && F.Italic == italic && F.Family == Font.Family; };
    if (FLast != nullptr && same(*FLast))
        return *FLast;
    for (const auto& f : FFaces) {
        if (same(*f)) {
            FLast = f.get();
            return *FLast;
        }
    }
    if (FFaces.size() >= kMaxCachedFaces)
        FFaces.clear();
    FFaces.push_back(std::make_unique<Face>(Font.Family, bold, italic));
    FLast = FFaces.back().get();
    return *FLast;
}

double FontTextMeasurer::textWidth(const TCanvasFont& Font, const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    std::lock_guard<std::mutex> lock(FMutex);
    return width(face(Font), Text) * pixelsOf(Font) / kReferencePixels;
}

double FontTextMeasurer::width(Face& F, const QString& Text)
{
    const auto it = F.Widths.constFind(Text);
    if (it != F.Widths.constEnd())
        return *it;
    // The advance, not the bounding rectangle: that drops trailing blanks.
    const double advance = F.Metrics.horizontalAdvance(Text);
    if (F.Widths.size() >= kMaxCachedWidths)
        F.Widths.clear();
    F.Widths.insert(Text, advance);
    return advance;
}

double FontTextMeasurer::single(Face& F, char16_t C)
{
    if (C < F.LatinSingles.size() && F.LatinSingles[C] >= 0)
        return F.LatinSingles[C];
    const auto it = F.Singles.constFind(C);
    if (it != F.Singles.constEnd())
        return *it;
    const double advance = width(F, QString(QChar(C)));
    if (C < F.LatinSingles.size())
        F.LatinSingles[C] = advance;
    else
        F.Singles.insert(C, advance);
    return advance;
}

bool FontTextMeasurer::plain(Face& F, QChar C)
{
    const char16_t u = C.unicode();
    if (u < F.LatinPlain.size() && F.LatinPlain[u] >= 0)
        return F.LatinPlain[u] == 1;
    const auto it = F.Plain.constFind(u);
    if (it != F.Plain.constEnd())
        return *it;
    bool result = simpleChar(C);
    if (result && !F.Shaping) {
        F.Raw = QRawFont::fromFont(F.Font);
        F.Shaping = shapingGlyphs(F.Raw);
    }
    result = result && F.Raw.isValid() && F.Raw.supportsCharacter(C);
    if (result) {
        const QList<quint32> glyphs = F.Raw.glyphIndexesForString(QString(C));
        result = glyphs.size() == 1 && glyphs[0] != 0 && !F.Shaping->contains(glyphs[0]);
    }
    if (u < F.LatinPlain.size())
        F.LatinPlain[u] = result ? 1 : 0;
    else
        F.Plain.insert(u, result);
    return result;
}

bool FontTextMeasurer::allPlain(Face& F, QStringView Text)
{
    return std::all_of(Text.begin(), Text.end(), [&](QChar c) { return plain(F, c); });
}

double FontTextMeasurer::pairAdjustment(Face& F, char16_t A, char16_t B)
{
    const quint32 key = (quint32(A) << 16) | B;
    const auto it = F.Pairs.constFind(key);
    if (it != F.Pairs.constEnd())
        return *it;
    const QChar pair[2] = {QChar(A), QChar(B)};
    // Differences of whole 64ths of a pixel: exact in a double.
    const double adjustment = width(F, QString(pair, 2)) - single(F, A) - single(F, B);
    F.Pairs.insert(key, adjustment);
    return adjustment;
}

template <class Each> bool FontTextMeasurer::sumAdvances(Face& F, QStringView Text, Each&& AtPrefix)
{
    const qsizetype n = Text.size();
    if (n == 0 || n > kMaxSummedText || !allPlain(F, Text))
        return false;
    // Each character's advance and each pair's adjustment are whole 64ths of a pixel, so the sums
    // are exactly what shaping the text gives (the tests hold them to it in every installed face).
    double x = single(F, Text[0].unicode());
    AtPrefix(qsizetype(1), x);
    for (qsizetype i = 1; i < n; ++i) {
        x += pairAdjustment(F, Text[i - 1].unicode(), Text[i].unicode()) + single(F, Text[i].unicode());
        AtPrefix(i + 1, x);
    }
    return true;
}

bool FontTextMeasurer::summedWidths(Face& F, QStringView Text, qsizetype Upto, double& Whole, double& Prefix)
{
    Prefix = 0;
    return sumAdvances(F, Text, [&](qsizetype Length, double Width) {
        if (Length == Upto)
            Prefix = Width;
        Whole = Width;
    });
}

bool FontTextMeasurer::summedPrefixes(Face& F, const QString& Text, std::vector<double>& All)
{
    All.clear();
    const auto known = F.Prefixes.constFind(Text);
    if (known != F.Prefixes.constEnd()) {
        All = *known;
        return true;
    }
    All.reserve(static_cast<std::size_t>(std::min(Text.size(), kMaxSummedText)));
    if (!sumAdvances(F, Text, [&](qsizetype, double Width) { All.push_back(Width); })) {
        All.clear();
        return false;
    }
    if (F.Prefixes.size() >= kMaxCachedWidths)
        F.Prefixes.clear();
    F.Prefixes.insert(Text, All);
    return true;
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
    Face& f = face(Font);
    const double scale = pixelsOf(Font) / kReferencePixels;
    std::vector<double> all;
    if (summedPrefixes(f, Text, all)) {
        for (auto it = all.begin() + From; it != all.end(); ++it)
            Widths.push_back(*it * scale);
        return;
    }
    QString prefix;
    prefix.reserve(n);
    prefix.append(QStringView(Text).left(From));
    for (qsizetype k = From; k < n; ++k) {
        prefix.append(Text[k]);
        Widths.push_back(width(f, prefix) * scale);
    }
}

QSizeF FontTextMeasurer::textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap)
{
    if (Text.isEmpty())
        return QSizeF(0, 0);
    std::vector<TextLine> lines;
    textLines(Font, Text, MaxWidth, WordWrap, lines);
    double widest = 0;
    if (WordWrap) {
        for (const TextLine& line : lines)
            widest = std::max(widest, line.Width);
    } else {
        // An unwrapped line is as wide as its advance, its blanks included.
        for (const TextLine& line : lines)
            if (line.Length > 0)
                widest = std::max(widest, textWidth(Font, Text.mid(line.Start, line.Length)));
    }
    return QSizeF(widest, lines.empty() ? 0 : lines.back().Bottom);
}

void FontTextMeasurer::textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                                 std::vector<TextLine>& Lines)
{
    Lines.clear();
    if (Text.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(FMutex);
    Face& f = face(Font);
    const double scale = pixelsOf(Font) / kReferencePixels;
    const double height = f.Ascent + f.Descent;
    // The width in reference pixels; unwrapped, a line is as wide as Qt's layout allows.
    double lineWidth = kMaxLayoutWidth;
    if (WordWrap)
        lineWidth = MaxWidth > 0 && std::isfinite(MaxWidth) ? std::min(MaxWidth / scale, kMaxLayoutWidth) : 0;
    QTextOption option;
    option.setWrapMode(WordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    double whole = 0;
    double drawnWidth = 0;
    double top = 0;
    const auto addLine = [&](qsizetype Start, qsizetype Length, double Width) {
        Lines.push_back({Start, Length, top * scale, (top + height) * scale, Width * scale});
        top += f.Pitch;
    };
    qsizetype start = 0;
    for (;;) {
        qsizetype end = Text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = Text.size();
        // As the canvas draws it: every line on its own, without tab stops.
        const QString paragraph = drawnText(Text.mid(start, end - start));
        const qsizetype trimmed = trimmedLength(paragraph);
        // A paragraph of the face's simple characters whose advance leaves a line height of the
        // width to spare (more than any glyph's overhang, which Qt's line breaking counts) is one
        // line: its widths are summed from its characters, and laying it out is spared.
        if (paragraph.isEmpty()) {
            addLine(start, 0, 0);
        } else if (summedWidths(f, paragraph, trimmed, whole, drawnWidth) &&
                   (!WordWrap || whole + height < lineWidth)) {
            addLine(start, paragraph.size(), drawnWidth);
        } else {
            QTextLayout layout(paragraph, f.Font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(lineWidth);
                const qsizetype from = line.textStart();
                // As wide as its characters drawn on their own, as the canvas draws them (a word
                // wider than the line included, which Qt's own positions stop at the line's end).
                const QString drawn = paragraph.mid(from, trimmedLength(QStringView(paragraph).mid(from, line.textLength())));
                addLine(start + from, line.textLength(), drawn.isEmpty() ? 0 : width(f, drawn));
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
    const Face& f = face(Font);
    return (f.Ascent + f.Descent) * pixelsOf(Font) / kReferencePixels;
}

double FontTextMeasurer::ascent(const TCanvasFont& Font)
{
    std::lock_guard<std::mutex> lock(FMutex);
    return face(Font).Ascent * pixelsOf(Font) / kReferencePixels;
}

FontTextMeasurer::Shaped& FontTextMeasurer::shaped(Face& F, const QString& Text)
{
    const auto known = F.Lines.find(Text);
    if (known != F.Lines.end())
        return *known;
    Shaped s;
    std::vector<double> all;
    if (summedPrefixes(F, Text, all)) {
        // Each glyph ends where its prefix ends: it starts its own advance before that.
        Shaped::Run run;
        run.Raw = F.Raw;
        run.Glyphs = F.Raw.glyphIndexesForString(Text);
        run.Positions.reserve(Text.size());
        for (qsizetype i = 0; i < Text.size(); ++i)
            run.Positions.push_back(QPointF(all[static_cast<std::size_t>(i)] - single(F, Text[i].unicode()), 0));
        s.Runs.push_back(std::move(run));
    } else if (!Text.isEmpty()) {
        QTextLayout layout(Text, F.Font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(kMaxLayoutWidth);
        layout.endLayout();
        if (line.isValid()) {
            // Qt places the glyphs from the line's top: the baseline is one ascent down.
            const double baseline = line.ascent();
            for (const QGlyphRun& glyphs : line.glyphRuns()) {
                Shaped::Run run;
                run.Raw = glyphs.rawFont();
                run.Glyphs = glyphs.glyphIndexes();
                run.Positions = glyphs.positions();
                for (QPointF& p : run.Positions)
                    p.ry() -= baseline;
                s.Runs.push_back(std::move(run));
            }
        }
    }
    if (F.Lines.size() >= kMaxCachedLines)
        F.Lines.clear();
    return *F.Lines.insert(Text, std::move(s));
}

QRawFont FontTextMeasurer::sized(Face& F, const QRawFont& Raw, double Pixels)
{
    for (const Face::SizedFace& s : F.Sized)
        if (s.Pixels == Pixels && s.Reference == Raw)
            return s.Face;
    QRawFont face = Raw;
    face.setPixelSize(Pixels);
    if (F.Sized.size() >= kMaxSizedFaces)
        F.Sized.erase(F.Sized.begin());
    F.Sized.push_back({Raw, Pixels, face});
    return face;
}

bool FontTextMeasurer::lineGlyphs(const TCanvasFont& Font, const QString& Text, std::vector<QGlyphRun>& Runs)
{
    Runs.clear();
    const double pixels = pixelsOf(Font);
    if (pixels > kMaxGlyphPixels)
        return false;
    std::lock_guard<std::mutex> lock(FMutex);
    Face& f = face(Font);
    const double scale = pixels / kReferencePixels;
    for (const Shaped::Run& run : shaped(f, Text).Runs) {
        QGlyphRun glyphs;
        glyphs.setRawFont(sized(f, run.Raw, pixels));
        glyphs.setGlyphIndexes(run.Glyphs);
        QList<QPointF> positions = run.Positions;
        for (QPointF& p : positions)
            p *= scale;
        glyphs.setPositions(positions);
        Runs.push_back(std::move(glyphs));
    }
    return true;
}

QRectF FontTextMeasurer::lineInk(const TCanvasFont& Font, const QString& Text)
{
    std::lock_guard<std::mutex> lock(FMutex);
    Face& f = face(Font);
    const double scale = pixelsOf(Font) / kReferencePixels;
    Shaped* s = &shaped(f, Text);
    if (!s->Ink) {
        QRectF ink;
        for (const Shaped::Run& run : s->Runs) {
            const bool own = run.Raw == f.Raw;
            for (qsizetype i = 0; i < run.Glyphs.size() && i < run.Positions.size(); ++i) {
                const quint32 glyph = run.Glyphs[i];
                QRectF box;
                if (own) {
                    auto it = f.GlyphInks.constFind(glyph);
                    if (it == f.GlyphInks.constEnd())
                        it = f.GlyphInks.insert(glyph, run.Raw.boundingRect(glyph));
                    box = *it;
                } else {
                    box = run.Raw.boundingRect(glyph);
                }
                if (box.width() > 0 && box.height() > 0)
                    ink |= box.translated(run.Positions[i]);
            }
        }
        s->Ink = ink;
    }
    const QRectF ink = *s->Ink;
    return QRectF(ink.left() * scale, ink.top() * scale, ink.width() * scale, ink.height() * scale);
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

std::shared_ptr<TextMeasurer> defaultTextMeasurer()
{
    std::lock_guard<std::mutex> lock(defaultMutex());
    if (installedMeasurer())
        return installedMeasurer();
    // Never freed: Qt's fonts must not be released after the application has gone.
    static auto* shared = new std::shared_ptr<TextMeasurer>(std::make_shared<FontTextMeasurer>());
    return *shared;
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
