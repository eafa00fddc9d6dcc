#include "platform/TextMeasurer.h"

#include "platform/FontTables.h"
#include "platform/TextCache.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// The size every face is measured at. Unhinted outlines scale linearly, so one size serves all; Qt
// keeps positions in 64ths of a pixel, and a 64th of this size is far below anything a device shows.
constexpr double kReferencePixels = 128;
// What a size that cannot be drawn is measured as (the canvas font's default).
constexpr double kFallbackPixels = 12;
// Faces of sizes above this are not drawn from glyphs: Qt's fixed-point positions would overflow.
constexpr double kMaxGlyphPixels = 100000;
// Faces kept per thread; a layout alternates between a few (regular, bold, italic).
constexpr std::size_t kMaxCachedFaces = 16;
// Faces at drawn sizes kept per face; a report draws a face at a few sizes.
constexpr std::size_t kMaxSizedFaces = 8;
// The longest piece of a text Qt measures or shapes at once. Qt keeps positions in 64ths of a pixel
// in 32 bits, which at the reference size hold some 200,000 characters: a longer text is measured
// and shaped in pieces whose advances are added up in doubles.
constexpr qsizetype kMaxPiece = 4096;
// A width no piece reaches at the reference size, and Qt's positions still hold.
constexpr double kMaxPieceWidth = 1 << 24;
// How far back from a piece's longest end a blank is looked for to end it at.
constexpr qsizetype kPieceSlack = 512;
// The characters line breaking looks at first from a line's start; twice as many each time the
// line needs more.
constexpr qsizetype kFirstWindow = 256;
// Break opportunities this close to the end of a window that stops before the paragraph's end are
// not taken: the rules decide them by the characters around, some of which lie past the window.
constexpr qsizetype kBreakContext = 32;
constexpr char16_t kSoftHyphen = 0x00AD;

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

// Characters that end a line wherever they stand (besides the line feed, which ends a paragraph).
bool lineSeparator(QChar C)
{
    switch (C.unicode()) {
    case 0x000B:
    case 0x000C:
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// What a line ends with and does not draw: blanks and line separators.
bool trailingBlank(QChar C)
{
    return C == QLatin1Char(' ') || lineSeparator(C);
}

qsizetype trimmedLength(QStringView Text)
{
    qsizetype n = Text.size();
    while (n > 0 && trailingBlank(Text[n - 1]))
        --n;
    return n;
}

} // namespace

bool paragraphRightToLeft(QStringView Paragraph)
{
    // Qt's rule is Unicode's: the first strong letter outside any isolate (a name set apart by
    // RLI ... PDI leaves the sentence around it in its own direction), whole code points.
    return Paragraph.isRightToLeft();
}

namespace {

// Whether C is a letter that runs in the paragraph's direction.
bool runsWithParagraph(QChar C, bool RightToLeft)
{
    const QChar::Direction d = C.direction();
    return RightToLeft ? d == QChar::DirR || d == QChar::DirAL : d == QChar::DirL;
}

// Where the piece of Text that starts at Start ends, in a paragraph running right to left or left
// to right: at most kMaxPiece characters on, after the last blank there that stands between two
// letters of the paragraph's direction outside any embedding or isolate. There every character
// has the paragraph's own level, so no run of the other direction crosses the cut and the pieces
// side by side are ordered as the whole is. Where no such blank lies in the piece (a run of the
// other direction longer than a piece), after a blank near the longest end, else before a
// character that does not begin one (a low surrogate or a mark) so that no character is cut from
// its marks.
qsizetype pieceEnd(QStringView Text, qsizetype Start, bool RightToLeft)
{
    const qsizetype longest = Start + kMaxPiece;
    if (longest >= Text.size())
        return Text.size();
    // The embeddings and isolates open, innermost last (true for an isolate).
    std::vector<bool> open;
    qsizetype cut = 0;
    for (qsizetype k = Start; k < longest; ++k) {
        switch (Text[k].direction()) {
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO: open.push_back(false); break;
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI: open.push_back(true); break;
        case QChar::DirPDF:
            if (!open.empty() && !open.back())
                open.pop_back();
            break;
        case QChar::DirPDI:
            // Closes the innermost isolate and the embeddings inside it.
            if (std::find(open.begin(), open.end(), true) != open.end()) {
                while (!open.back())
                    open.pop_back();
                open.pop_back();
            }
            break;
        default:
            if (open.empty() && Text[k] == QLatin1Char(' ') && k > Start &&
                runsWithParagraph(Text[k - 1], RightToLeft) && runsWithParagraph(Text[k + 1], RightToLeft))
                cut = k + 1;
            break;
        }
    }
    if (cut > 0)
        return cut;
    for (qsizetype k = longest; k > longest - kPieceSlack; --k)
        if (Text[k - 1] == QLatin1Char(' '))
            return k;
    qsizetype k = longest;
    while (k > Start + 1 && (Text[k].isLowSurrogate() || Text[k].isMark()))
        --k;
    return k;
}

template <class T, std::size_t N> std::array<T, N> filled(T Value)
{
    std::array<T, N> a;
    a.fill(Value);
    return a;
}

} // namespace

// ---- What the caches hold (platform/TextCache.h bounds them by memory) ----

// Named, not anonymous: a thread's state, declared in the header, holds these.
namespace textcache {

// What a text takes in a cache.
std::size_t textBytes(const QString& Text)
{
    return static_cast<std::size_t>(Text.size()) * sizeof(QChar) + 32;
}

// A text measured in one face, drawn in one paragraph direction, hashed once for all the tables
// a request looks in.
struct TextKey
{
    TextKey(quint32 AFace, bool ARightToLeft, const QString& AText)
        : Hash(qHashMulti(QHashSeed::globalSeed(), AFace, ARightToLeft, AText)), Face(AFace),
          RightToLeft(ARightToLeft), Text(AText)
    {
    }

    size_t Hash;
    quint32 Face;
    bool RightToLeft;
    QString Text;

    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& Key, size_t)
{
    return Key.Hash;
}

// A character or a pair of one face.
quint64 faceKey(quint32 Face, quint32 Value)
{
    return (quint64(Face) << 32) | Value;
}

} // namespace textcache

namespace {

std::atomic<quint64>& lastMeasurerId()
{
    static std::atomic<quint64> id{0};
    return id;
}

} // namespace

// ---- Per thread: faces and caches ----

struct FontTextMeasurer::Face
{
    Face(quint32 AId, const QString& AFamily, bool ABold, bool AItalic)
        : Id(AId), Family(AFamily), Bold(ABold), Italic(AItalic), Font(referenceFont()), Metrics(Font)
    {
        Ascent = Metrics.ascent();
        Descent = Metrics.descent();
        Pitch = Ascent + Descent + std::max(0.0, Metrics.leading());
        // Qt gives where the underline's top lies (the font's own place for it) and the strike-out's
        // middle; the rules are placed by their middles.
        Decorations = {Metrics.underlinePos() + Metrics.lineWidth() / 2, -Metrics.strikeOutPos(), Metrics.lineWidth()};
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

    quint32 Id;
    QString Family;
    bool Bold;
    bool Italic;
    QFont Font;
    QFontMetricsF Metrics;
    double Ascent = 0;
    double Descent = 0;
    double Pitch = 0; // from one line's top to the next one's
    TextDecorations Decorations;
    // Advances of Latin-1 characters (below 0 until known) and whether each is plain (-1 until
    // known, else 0 or 1); others are in the thread's caches.
    std::array<double, 256> LatinSingles = filled<double, 256>(-1);
    std::array<qint8, 256> LatinPlain = filled<qint8, 256>(-1);
    // The face's own font and the glyphs its tables may shape beyond pairs (read on first need).
    QRawFont Raw;
    std::optional<ShapingGlyphs> Shaping;
    // Whether Qt slants the face itself (read on first need).
    std::optional<bool> SlantedByQt;
    // The fonts the cached glyphs of this face are drawn in (its own and those Qt falls back to),
    // which the caches name by index: a raw font belongs to its thread, and another thread may drop
    // the caches.
    std::vector<QRawFont> RunFonts;
    struct SizedFace
    {
        QRawFont Reference;
        double Pixels;
        QRawFont Sized;
    };
    std::vector<SizedFace> Sized;
};

namespace textcache {

// Glyphs of a line, placed from the origin at the reference size, their advance, and their ink
// once asked.
struct Shaped
{
    struct Run
    {
        quint32 Font = 0; // in the face's RunFonts
        QList<quint32> Glyphs;
        QList<QPointF> Positions;
    };
    std::vector<Run> Runs;
    double Advance = 0;
    std::optional<QRectF> Ink;

    std::size_t bytes() const
    {
        std::size_t n = sizeof(Shaped);
        for (const Run& r : Runs)
            n += sizeof(Run) + static_cast<std::size_t>(r.Glyphs.size()) * (sizeof(quint32) + sizeof(QPointF));
        return n;
    }
};

} // namespace textcache

using textcache::CacheLedger;
using textcache::GenerationCache;
using textcache::Shaped;
using textcache::TextKey;
using textcache::faceKey;
using textcache::textBytes;

namespace {

// Every thread's states, so that the budget bounds them all together, idle ones included: a
// thread that finds all states together holding more than the budget, when a request ends, brings
// each state not in use to its share (a state's caches hold nothing that belongs to its thread).
struct StateRegistry
{
    std::mutex Mutex;
    std::vector<FontTextMeasurer::State*> States;
    std::atomic<std::size_t> Count{0};
    std::atomic<std::size_t> Held{0}; // bytes, as each state last published them
};

StateRegistry& registry()
{
    // Never freed: the main thread's states stay to the end of the process.
    static auto* states = new StateRegistry;
    return *states;
}

// Each state's part of the budget.
std::size_t shareOfBudget()
{
    return textcache::kCacheBudget / std::max<std::size_t>(1, registry().Count.load(std::memory_order_relaxed));
}

} // namespace

struct FontTextMeasurer::State
{
    State()
        : Widths(Ledger, true), Lines(Ledger, true), Singles(Ledger, false), Pairs(Ledger, false),
          Plain(Ledger, false), Inks(Ledger, false)
    {
        StateRegistry& r = registry();
        const std::lock_guard<std::mutex> lock(r.Mutex);
        r.States.push_back(this);
        r.Count.store(r.States.size());
    }
    ~State()
    {
        StateRegistry& r = registry();
        const std::lock_guard<std::mutex> lock(r.Mutex);
        std::erase(r.States, this);
        r.Count.store(r.States.size());
        r.Held.fetch_sub(Ledger.Published);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Tells the registry what the caches hold now.
    void publish()
    {
        const std::size_t held = Ledger.held();
        if (held >= Ledger.Published)
            registry().Held.fetch_add(held - Ledger.Published);
        else
            registry().Held.fetch_sub(Ledger.Published - held);
        Ledger.Published = held;
    }

    // Held by its thread while it serves a request, and by a thread that reclaims memory while it
    // trims the caches; the faces are its own thread's alone.
    std::mutex InUse;
    CacheLedger Ledger;
    std::vector<std::unique_ptr<Face>> Faces;
    Face* Last = nullptr;
    quint32 NextFace = 0;
    // Widths of texts shaped (at the reference size), the glyphs of lines, characters' advances
    // beyond Latin-1, what a pair measures beyond its two characters (kerning), whether a character
    // beyond Latin-1 is plain, and the ink of a face's own glyphs.
    GenerationCache<TextKey, double> Widths;
    GenerationCache<TextKey, Shaped> Lines;
    GenerationCache<quint64, double> Singles;
    GenerationCache<quint64, double> Pairs;
    GenerationCache<quint64, bool> Plain;
    GenerationCache<quint64, QRectF> Inks;
};

namespace {

// Brings every state not in use to its share, when all together hold more than the budget.
void reclaimIdleStates()
{
    StateRegistry& r = registry();
    const std::lock_guard<std::mutex> lock(r.Mutex);
    if (r.Held.load() <= textcache::kCacheBudget)
        return;
    const std::size_t share = shareOfBudget();
    for (FontTextMeasurer::State* s : r.States) {
        // One in use keeps to its share when its request ends.
        if (!s->InUse.try_lock())
            continue;
        s->Ledger.Share = share;
        s->Ledger.trim();
        s->publish();
        s->InUse.unlock();
    }
}

// The calling thread's state while it serves one request. When the request ends, the state keeps
// to its share of the budget, and the states not in use are brought to theirs where all together
// hold more than the budget.
class Measuring
{
public:
    explicit Measuring(FontTextMeasurer::State& S) : State(S)
    {
        S.InUse.lock();
        S.Ledger.Share = shareOfBudget();
    }
    ~Measuring()
    {
        State.Ledger.trim();
        State.publish();
        State.InUse.unlock();
        if (registry().Held.load(std::memory_order_relaxed) > textcache::kCacheBudget)
            reclaimIdleStates();
    }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;

    FontTextMeasurer::State& State;
};

struct ThreadStates;

// The calling thread's states while they exist. A plain pointer outlives them, as nothing destroys
// it: a measurer destroyed after them (one in a static object, at exit) finds it cleared.
thread_local ThreadStates* liveThreadStates = nullptr;

// The states of the calling thread, by measurer. A thread's states go with it; those of the main
// thread stay to the end of the process, since Qt's fonts must not be released after the
// application has gone.
struct ThreadStates
{
    struct Entry
    {
        quint64 Id;
        std::unique_ptr<FontTextMeasurer::State> State;
    };
    std::vector<Entry> Entries;
    quint64 LastId = 0;
    FontTextMeasurer::State* Last = nullptr;

    ThreadStates() { liveThreadStates = this; }
    ~ThreadStates()
    {
        liveThreadStates = nullptr;
        if (QCoreApplication::instance() != nullptr)
            return;
        // Never freed, and reachable from here to the end.
        static std::mutex keptMutex;
        static auto* kept = new std::vector<std::unique_ptr<FontTextMeasurer::State>>;
        const std::lock_guard<std::mutex> lock(keptMutex);
        for (Entry& e : Entries)
            kept->push_back(std::move(e.State));
    }
    ThreadStates(const ThreadStates&) = delete;
    ThreadStates& operator=(const ThreadStates&) = delete;

    void forget(quint64 Id)
    {
        if (LastId == Id) {
            LastId = 0;
            Last = nullptr;
        }
        std::erase_if(Entries, [Id](const Entry& E) { return E.Id == Id; });
    }
};

thread_local ThreadStates threadStates;

} // namespace

// ---- Helpers on a face ----

namespace {

using MeasurerState = FontTextMeasurer::State;
using MeasurerFace = FontTextMeasurer::Face;

MeasurerFace& faceOf(MeasurerState& S, const TCanvasFont& Font)
{
    const bool bold = Font.Style.Contains(fsBold);
    const bool italic = Font.Style.Contains(fsItalic);
    const auto same = [&](const MeasurerFace& F) { return F.Bold == bold && F.Italic == italic && F.Family == Font.Family; };
    if (S.Last != nullptr && same(*S.Last))
        return *S.Last;
    for (const auto& f : S.Faces) {
        if (same(*f)) {
            S.Last = f.get();
            return *S.Last;
        }
    }
    if (S.Faces.size() >= kMaxCachedFaces)
        S.Faces.erase(S.Faces.begin());
    S.Faces.push_back(std::make_unique<MeasurerFace>(S.NextFace++, Font.Family, bold, italic));
    S.Last = S.Faces.back().get();
    return *S.Last;
}

// Text as Qt is given it. A character no font claims (a control character, one not assigned, half
// a surrogate pair) would take a glyph of whichever other face the thread happened to load before,
// so the same text would measure otherwise after other texts: a control character is given as a
// word joiner, which draws nothing, the others as the replacement character. A line feed, a CR and
// a tab keep their meaning.
QString qtText(QStringView Text)
{
    QString given = Text.toString();
    for (QChar& c : given) {
        switch (c.category()) {
        case QChar::Other_Control:
            if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
                c = QChar(0x2060);
            break;
        case QChar::Other_NotAssigned: c = QChar(QChar::ReplacementCharacter); break;
        case QChar::Other_Surrogate: {
            const qsizetype i = &c - given.data();
            const bool paired = c.isHighSurrogate() ? i + 1 < given.size() && given[i + 1].isLowSurrogate()
                                                    : i > 0 && given[i - 1].isHighSurrogate();
            if (!paired)
                c = QChar(QChar::ReplacementCharacter);
            break;
        }
        default: break;
        }
    }
    return given;
}

void ensureRaw(MeasurerFace& F);

// Whether Qt may place glyphs of Piece past its advance: where a soft hyphen inside it ends one of
// Qt's runs, because a format character, a mark or a character the face lacks (drawn by another)
// follows it.
bool softHyphenEndsARun(MeasurerFace& F, QStringView Piece)
{
    for (qsizetype i = Piece.indexOf(QChar(kSoftHyphen)); i >= 0 && i + 1 < Piece.size();
         i = Piece.indexOf(QChar(kSoftHyphen), i + 1)) {
        const QChar next = Piece[i + 1];
        if (next.category() == QChar::Other_Format || next.isMark() || next.isSurrogate())
            return true;
        ensureRaw(F);
        if (!F.Raw.supportsCharacter(next))
            return true;
    }
    return false;
}

// Lays Text out as one line of a paragraph running right to left or left to right, in pieces Qt
// can hold: AtPiece(line, left, right) for each piece's line of Qt's layout, in the order of the
// text, with where its glyphs lie across from the line's start. That is its advance, but where a
// soft hyphen inside the piece ends one of Qt's runs: Qt then moves the rest of the line a hyphen's
// advance on, which its own advance leaves out, so the span reaches to the glyphs' ends (and from
// their starts).
template <class Each> void layOutPieces(MeasurerFace& F, QStringView Text, bool RightToLeft, Each&& AtPiece)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // From the line's left end whatever the direction: the pieces are placed by their caller.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    const QString given = qtText(Text);
    for (qsizetype start = 0; start < given.size();) {
        const qsizetype end = pieceEnd(given, start, RightToLeft);
        const QString piece = given.mid(start, end - start);
        start = end;
        QTextLayout layout(piece, F.Font);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(kMaxPieceWidth);
        layout.endLayout();
        if (!line.isValid())
            continue;
        // The advance, not the bounding rectangle: that drops trailing blanks.
        double left = 0;
        double right = line.horizontalAdvance();
        if (softHyphenEndsARun(F, piece)) {
            for (const QGlyphRun& glyphs : line.glyphRuns()) {
                const QList<QPointF> at = glyphs.positions();
                const QList<QPointF> advances =
                    glyphs.rawFont().advancesForGlyphIndexes(glyphs.glyphIndexes());
                for (qsizetype i = 0; i < at.size() && i < advances.size(); ++i) {
                    left = std::min(left, at[i].x());
                    right = std::max(right, at[i].x() + advances[i].x());
                }
            }
        }
        AtPiece(line, left, right);
    }
}

// The advance of Text as Qt shapes it, in the direction of its own paragraph: the advance of the
// glyphs shapePieces gives it, measured by the layout that gives them (the font's metrics left out
// the room Qt gives a soft hyphen that ends one of its runs).
double shapedAdvance(MeasurerFace& F, QStringView Text)
{
    double advance = 0;
    layOutPieces(F, Text, paragraphRightToLeft(Text),
                 [&](const QTextLine&, double Left, double Right) { advance += Right - Left; });
    return advance;
}

double singleOf(MeasurerState& S, MeasurerFace& F, char16_t C)
{
    if (C < F.LatinSingles.size() && F.LatinSingles[C] >= 0)
        return F.LatinSingles[C];
    const quint64 key = faceKey(F.Id, C);
    if (const double* known = S.Singles.find(key))
        return *known;
    const double advance = F.Metrics.horizontalAdvance(qtText(QStringView(&C, 1)));
    if (C < F.LatinSingles.size())
        F.LatinSingles[C] = advance;
    else
        S.Singles.put(key, advance, sizeof(double));
    return advance;
}

// The face's own font, made on first need.
void ensureRaw(MeasurerFace& F)
{
    if (!F.Raw.isValid())
        F.Raw = QRawFont::fromFont(F.Font);
}

// Where Raw stands among the fonts of F's cached glyphs, added there when new.
quint32 runFont(MeasurerFace& F, const QRawFont& Raw)
{
    const auto it = std::find(F.RunFonts.begin(), F.RunFonts.end(), Raw);
    if (it != F.RunFonts.end())
        return static_cast<quint32>(it - F.RunFonts.begin());
    F.RunFonts.push_back(Raw);
    return static_cast<quint32>(F.RunFonts.size() - 1);
}

bool plainOf(MeasurerState& S, MeasurerFace& F, QChar C)
{
    const char16_t u = C.unicode();
    if (u < F.LatinPlain.size() && F.LatinPlain[u] >= 0)
        return F.LatinPlain[u] == 1;
    const quint64 key = faceKey(F.Id, u);
    if (const bool* known = S.Plain.find(key))
        return *known;
    bool result = simpleChar(C);
    if (result && !F.Shaping) {
        ensureRaw(F);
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
        S.Plain.put(key, result, sizeof(bool));
    return result;
}

bool allPlain(MeasurerState& S, MeasurerFace& F, QStringView Text)
{
    return std::all_of(Text.begin(), Text.end(), [&](QChar c) { return plainOf(S, F, c); });
}

double pairAdjustment(MeasurerState& S, MeasurerFace& F, char16_t A, char16_t B)
{
    const quint64 key = faceKey(F.Id, (quint32(A) << 16) | B);
    if (const double* known = S.Pairs.find(key))
        return *known;
    const QChar pair[2] = {QChar(A), QChar(B)};
    // Differences of whole 64ths of a pixel: exact in a double.
    const double adjustment =
        F.Metrics.horizontalAdvance(QString(pair, 2)) - singleOf(S, F, A) - singleOf(S, F, B);
    S.Pairs.put(key, adjustment, sizeof(double));
    return adjustment;
}

// For a text of plain characters: AtPrefix(length, width) for every prefix, shortest first, the
// widths summed from the characters' advances and the pairs' adjustments (false for any other
// text). Each is a whole number of 64ths of a pixel, so the sums are exactly what shaping the text
// gives (the tests hold them to it in every installed face), at any length.
template <class Each> bool sumAdvances(MeasurerState& S, MeasurerFace& F, QStringView Text, Each&& AtPrefix)
{
    const qsizetype n = Text.size();
    if (n == 0 || !allPlain(S, F, Text))
        return false;
    double x = singleOf(S, F, Text[0].unicode());
    AtPrefix(qsizetype(1), x);
    for (qsizetype i = 1; i < n; ++i) {
        x += pairAdjustment(S, F, Text[i - 1].unicode(), Text[i].unicode()) + singleOf(S, F, Text[i].unicode());
        AtPrefix(i + 1, x);
    }
    return true;
}

// The advance of Text at the reference size: summed where it is plain, else shaped (and kept).
double widthOf(MeasurerState& S, MeasurerFace& F, const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    double whole = 0;
    if (sumAdvances(S, F, Text, [&](qsizetype, double Width) { whole = Width; }))
        return whole;
    TextKey key(F.Id, false, Text);
    if (const double* known = S.Widths.find(key))
        return *known;
    const double advance = shapedAdvance(F, Text);
    const std::size_t bytes = textBytes(key.Text) + sizeof(TextKey) + sizeof(double);
    S.Widths.put(std::move(key), advance, bytes);
    return advance;
}

QRawFont sizedFace(MeasurerFace& F, const QRawFont& Raw, double Pixels)
{
    for (const MeasurerFace::SizedFace& s : F.Sized)
        if (s.Pixels == Pixels && s.Reference == Raw)
            return s.Sized;
    QRawFont sized = Raw;
    sized.setPixelSize(Pixels);
    if (F.Sized.size() >= kMaxSizedFaces)
        F.Sized.erase(F.Sized.begin());
    F.Sized.push_back({Raw, Pixels, sized});
    return sized;
}

// Shapes Text as one line in the paragraph direction, piece by piece, into Out: each piece's glyphs
// where Qt's layout puts them, the pieces one after the other by their advances in that direction
// (from the right in a right-to-left paragraph), and the sum of those.
void shapePieces(MeasurerFace& F, QStringView Text, bool RightToLeft, Shaped& Out)
{
    double before = 0;
    layOutPieces(F, Text, RightToLeft, [&](const QTextLine& Line, double Left, double Right) {
        // Its advance in the direction drawn: a text whose own first strong letter runs the other
        // way is ordered otherwise there, and other pairs are kerned.
        const double advance = Right - Left;
        // Right to left, from the line's right end until the whole advance is known.
        const double left = RightToLeft ? -before - advance : before;
        before += advance;
        // Qt places the glyphs from the line's top: the baseline is one ascent down.
        const QPointF offset(left - Left, -Line.ascent());
        for (const QGlyphRun& glyphs : Line.glyphRuns()) {
            Shaped::Run run;
            run.Font = runFont(F, glyphs.rawFont());
            run.Glyphs = glyphs.glyphIndexes();
            run.Positions = glyphs.positions();
            for (QPointF& p : run.Positions)
                p += offset;
            Out.Runs.push_back(std::move(run));
        }
    });
    Out.Advance = before;
    if (RightToLeft)
        for (Shaped::Run& run : Out.Runs)
            for (QPointF& p : run.Positions)
                p.rx() += before;
}

// The glyphs of Text drawn as one line (kept for the next request).
Shaped& shapedOf(MeasurerState& S, MeasurerFace& F, const QString& Text, bool RightToLeft)
{
    TextKey key(F.Id, RightToLeft, Text);
    if (Shaped* known = S.Lines.find(key))
        return *known;
    Shaped s;
    Shaped::Run run;
    const bool summed = !RightToLeft && sumAdvances(S, F, Text, [&](qsizetype Length, double Width) {
                            // Each glyph ends where its prefix ends: it starts its own advance before.
                            const char16_t c = Text[Length - 1].unicode();
                            run.Positions.push_back(QPointF(Width - singleOf(S, F, c), 0));
                            s.Advance = Width;
                        });
    if (summed) {
        run.Font = runFont(F, F.Raw);
        run.Glyphs = F.Raw.glyphIndexesForString(Text);
        s.Runs.push_back(std::move(run));
    } else if (!Text.isEmpty()) {
        shapePieces(F, Text, RightToLeft, s);
    }
    const std::size_t bytes = textBytes(Text) + sizeof(TextKey) + s.bytes();
    return S.Lines.put(std::move(key), std::move(s), bytes);
}

// Where a glyph of Raw leaves ink around its origin. The font's own box serves, but for a face Qt
// slants itself (the family has no italics), whose glyph boxes are those of the upright face: its
// outline tells.
QRectF glyphInk(MeasurerState& S, MeasurerFace& F, const QRawFont& Raw, quint32 Glyph)
{
    ensureRaw(F);
    if (!(Raw == F.Raw))
        return Raw.boundingRect(Glyph);
    const quint64 key = faceKey(F.Id, Glyph);
    if (const QRectF* known = S.Inks.find(key))
        return *known;
    if (!F.SlantedByQt) {
        const QString style = Raw.styleName();
        F.SlantedByQt = F.Italic && !style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) &&
                        !style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
    }
    const QRectF ink = *F.SlantedByQt ? Raw.pathForGlyph(Glyph).boundingRect() : Raw.boundingRect(Glyph);
    S.Inks.put(key, ink, sizeof(QRectF));
    return ink;
}

// Where the glyphs of Text drawn as one line leave ink around the origin, at the reference size
// (kept with its glyphs).
QRectF inkOf(MeasurerState& S, MeasurerFace& F, const QString& Text, bool RightToLeft)
{
    Shaped& shaped = shapedOf(S, F, Text, RightToLeft);
    if (!shaped.Ink) {
        QRectF ink;
        for (const Shaped::Run& run : shaped.Runs) {
            const QRawFont raw = F.RunFonts[run.Font];
            for (qsizetype i = 0; i < run.Glyphs.size() && i < run.Positions.size(); ++i) {
                const QRectF box = glyphInk(S, F, raw, run.Glyphs[i]);
                if (box.width() > 0 && box.height() > 0)
                    ink |= box.translated(run.Positions[i]);
            }
        }
        shaped.Ink = ink;
    }
    return *shaped.Ink;
}

} // namespace

// ---- Free functions ----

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

QString lineText(QStringView Text, const TextLine& Line)
{
    const qsizetype start = std::clamp<qsizetype>(Line.Start, 0, Text.size());
    const QStringView line = Text.mid(start, std::clamp<qsizetype>(Line.Length, 0, Text.size() - start));
    QString drawn = line.left(trimmedLength(line)).toString();
    if (drawn.endsWith(QChar(kSoftHyphen)))
        drawn.back() = QLatin1Char('-');
    return drawn;
}

void placeLines(TextMeasurer& Measurer, const TCanvasFont& Font, const QRectF& Rect, const QString& Text,
                bool WordWrap, TTextAlign Horizontal, TTextAlign Vertical, TFillTextFlags Flags,
                std::vector<PlacedLine>& Lines)
{
    const bool allRightToLeft = Flags.Contains(ftRightToLeft);
    // The lines that start at or before this belong to the first paragraph (the rest of a
    // right-to-left one when the flag says so).
    qsizetype firstEnd = -1;
    if (Flags.Contains(ftFirstParagraphRightToLeft)) {
        firstEnd = Text.indexOf(QLatin1Char('\n'));
        if (firstEnd < 0)
            firstEnd = Text.size();
    }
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
    const double top = Rect.top() + yoff;
    const double ascent = Measurer.ascent(Font);
    // Right to left, the leading edge is the right one.
    if (allRightToLeft && Horizontal != TTextAlign::Center)
        Horizontal = Horizontal == TTextAlign::Leading ? TTextAlign::Trailing : TTextAlign::Leading;
    for (const TextLine& line : lines) {
        PlacedLine placed;
        placed.Start = line.Start;
        placed.Length = line.Length;
        placed.Text = lineText(Text, line);
        placed.RightToLeft = allRightToLeft || line.RightToLeft || line.Start <= firstEnd;
        // Lines are measured as their own text runs, which a line drawn the other way (in its
        // paragraph's direction, or all right to left) orders and kerns otherwise.
        placed.Width = placed.RightToLeft != paragraphRightToLeft(placed.Text)
                           ? Measurer.lineWidth(Font, placed.Text, placed.RightToLeft)
                           : line.Width;
        double xoff = 0;
        if (Horizontal == TTextAlign::Trailing)
            xoff = Rect.width() - placed.Width;
        else if (Horizontal == TTextAlign::Center)
            xoff = (Rect.width() - placed.Width) / 2;
        placed.Origin = QPointF(Rect.left() + xoff, top + line.Top + ascent);
        placed.Box = QRectF(Rect.left() + xoff, top + line.Top, placed.Width, line.Bottom - line.Top);
        Lines.push_back(std::move(placed));
    }
}

bool lineFits(const PlacedLine& Line, const QRectF& Rect)
{
    // The sums that place a line may end a few bits past an edge it meets exactly.
    const double e = 1e-9 * std::max({1.0, std::abs(Rect.left()), std::abs(Rect.right()), std::abs(Rect.top()),
                                      std::abs(Rect.bottom())});
    const QRectF& b = Line.Box;
    return b.left() >= Rect.left() - e && b.right() <= Rect.right() + e && b.top() >= Rect.top() - e &&
           b.bottom() <= Rect.bottom() + e;
}

// ---- TextMeasurer defaults ----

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

double TextMeasurer::lineWidth(const TCanvasFont& Font, const QString& Text, bool)
{
    return textWidth(Font, Text);
}

bool TextMeasurer::lineGlyphs(const TCanvasFont&, const QString&, bool, std::vector<QGlyphRun>& Runs)
{
    Runs.clear();
    return false;
}

QRectF TextMeasurer::lineInk(const TCanvasFont& Font, const QString& Text, bool)
{
    if (Text.trimmed().isEmpty())
        return QRectF();
    const double up = ascent(Font);
    return QRectF(0, -up, textWidth(Font, Text), lineHeight(Font));
}

TextDecorations TextMeasurer::decorations(const TCanvasFont& Font)
{
    const double height = lineHeight(Font);
    const double up = ascent(Font);
    return {(height - up) / 2, -up / 3, std::max(height / 16, 0.0)};
}

// ---- FontTextMeasurer ----

FontTextMeasurer::FontTextMeasurer() : FId(lastMeasurerId().fetch_add(1) + 1) {}

FontTextMeasurer::~FontTextMeasurer()
{
    // The states other threads made for this measurer go when those threads end; this thread's may
    // have gone before (a measurer in a static object goes after the main thread's).
    if (ThreadStates* states = liveThreadStates)
        states->forget(FId);
}

FontTextMeasurer::State& FontTextMeasurer::state()
{
    ThreadStates& states = threadStates;
    if (states.LastId != FId) {
        auto it = std::find_if(states.Entries.begin(), states.Entries.end(),
                               [&](const ThreadStates::Entry& e) { return e.Id == FId; });
        if (it == states.Entries.end()) {
            states.Entries.push_back({FId, std::make_unique<State>()});
            it = states.Entries.end() - 1;
        }
        states.LastId = FId;
        states.Last = it->State.get();
    }
    return *states.Last;
}

std::size_t FontTextMeasurer::cachedBytes()
{
    const Measuring use(state());
    return use.State.Ledger.held();
}

std::size_t FontTextMeasurer::cachedBytesOfAllThreads()
{
    return registry().Held.load();
}

std::size_t FontTextMeasurer::cacheBudget()
{
    return textcache::kCacheBudget;
}

double FontTextMeasurer::textWidth(const TCanvasFont& Font, const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    const Measuring use(state());
    State& s = use.State;
    return widthOf(s, faceOf(s, Font), Text) * pixelsOf(Font) / kReferencePixels;
}

void FontTextMeasurer::prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From,
                                    std::vector<double>& Widths)
{
    Widths.clear();
    From = std::max<qsizetype>(From, 0);
    const qsizetype n = Text.size();
    if (From >= n)
        return;
    const Measuring use(state());
    State& s = use.State;
    Face& f = faceOf(s, Font);
    const double scale = pixelsOf(Font) / kReferencePixels;
    if (sumAdvances(s, f, Text, [&](qsizetype Length, double Width) {
            if (Length > From)
                Widths.push_back(Width * scale);
        }))
        return;
    Widths.clear();
    // Prefixes are not kept: each is asked once, by the layout of a word that does not fit.
    for (qsizetype k = From + 1; k <= n; ++k)
        Widths.push_back(shapedAdvance(f, QStringView(Text).left(k)) * scale);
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

namespace {

// How many of the first of N values a predicate holds for, which holds for a first stretch of them
// and for none after: asked around Guess first, then in steps that double, then by halves.
template <class Predicate> std::size_t leadingTrue(std::size_t N, std::size_t Guess, Predicate&& Holds)
{
    // Holds for every index below Lo, for none at or above Hi.
    std::size_t lo = 0;
    std::size_t hi = N;
    Guess = std::min(Guess, N);
    if (Guess > 0 && !Holds(Guess - 1)) {
        hi = Guess - 1;
        for (std::size_t step = 1; hi > 0; step *= 2) {
            const std::size_t k = hi > step ? hi - step : 0;
            if (Holds(k)) {
                lo = k + 1;
                break;
            }
            hi = k;
        }
    } else {
        lo = Guess;
        for (std::size_t step = 1; lo < N; step *= 2) {
            const std::size_t k = std::min(N - 1, lo + step - 1);
            if (!Holds(k)) {
                hi = k;
                break;
            }
            lo = k + 1;
        }
    }
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (Holds(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A place where a line may end, within the paragraph.
struct LineBreak
{
    qsizetype At = 0;
    bool Mandatory = false; // after a line separator, or the paragraph's end
    // After a "," ";" or "/" between digits: between a list's items, inside a number ("9/|10",
    // "1,|234.56") or inside a list's item ("01/|02/2026,03/04/2026"), the last two taken only
    // where no break a line ends at more readily fits (numberBreak tells which, asked only of a
    // break a line would end at).
    bool AfterSeparator = false;
};

// What joins the parts of a number: "1,234.56", "9/10", "12:30", "2024-07".
bool numberSeparator(QChar C)
{
    switch (C.unicode()) {
    case u',':
    case u'.':
    case u'/':
    case u':':
    case u'-': return true;
    default: return false;
    }
}

// Whether a line of Text that ended at At would end inside a number: a digit after, and before it
// a digit or a separator that follows one. Only Text is looked at, which starts at the line's start.
bool insideNumber(QStringView Text, qsizetype At)
{
    if (At <= 0 || At >= Text.size() || !Text[At].isDigit())
        return false;
    const QChar before = Text[At - 1];
    return before.isDigit() || (numberSeparator(before) && At >= 2 && Text[At - 2].isDigit());
}

// Whether At of Text follows a "," ";" or "/" between two digits.
inline bool afterNumberSeparator(QStringView Text, qsizetype At)
{
    if (At < 2 || At >= Text.size())
        return false;
    const char16_t c = Text[At - 1].unicode();
    return (c == u',' || c == u';' || c == u'/') && Text[At].isDigit() && Text[At - 2].isDigit();
}

// How strongly a separator between digits parts a list's items: a ";" the items of a run that has
// one, else a "," those of one that has one, else a "/". 0 for any other character.
int listSeparatorKind(QChar C)
{
    switch (C.unicode()) {
    case u';': return 3;
    case u',': return 2;
    case u'/': return 1;
    default: return 0;
    }
}

} // namespace

NumberBreak numberBreak(QStringView Text, qsizetype At)
{
    if (!afterNumberSeparator(Text, At))
        return NumberBreak::None;
    const QChar separator = Text[At - 1];
    if (separator == u';')
        return NumberBreak::BetweenItems;
    // The digits and separators around it, within kBreakContext characters on either side: a
    // window that stops short of the paragraph's end holds them wherever a break is taken from it.
    const auto ofNumbers = [](QChar C) { return C.isDigit() || numberSeparator(C) || C == u';'; };
    const qsizetype at = At - 1;
    const qsizetype n = Text.size();
    qsizetype from = at;
    while (from > 0 && at - from < kBreakContext && ofNumbers(Text[from - 1]))
        --from;
    qsizetype to = At;
    while (to < n && to - At < kBreakContext && ofNumbers(Text[to]))
        ++to;
    // The strongest kind of separator between digits there, which parts the list's items; and
    // how many of this one's kind stand between digits, and whether each begins a group of three
    // digits, as thousands do.
    const int kind = listSeparatorKind(separator);
    int strongest = kind;
    int count = 0;
    bool grouped = true;
    for (qsizetype i = from + 1; i + 1 < to; ++i) {
        const int k = listSeparatorKind(Text[i]);
        if (k == 0 || !Text[i - 1].isDigit() || !Text[i + 1].isDigit())
            continue;
        strongest = std::max(strongest, k);
        if (k != kind)
            continue;
        ++count;
        qsizetype end = i + 1;
        while (end < to && Text[end].isDigit())
            ++end;
        grouped = grouped && end - i - 1 == 3;
    }
    if (strongest > kind)
        return NumberBreak::InsideItem;
    // A date has two slashes; a number one decimal comma, or commas before groups of three.
    const bool list = separator == u'/' ? count >= 3 : count >= 2 && !grouped;
    return list ? NumberBreak::BetweenItems : NumberBreak::InsideNumber;
}

int breakPreference(NumberBreak Break)
{
    switch (Break) {
    case NumberBreak::InsideNumber: return 1;
    case NumberBreak::InsideItem: return 0;
    case NumberBreak::None:
    case NumberBreak::BetweenItems: break;
    }
    return 2;
}

bool wordHyphen(QChar C)
{
    return C == QLatin1Char('-') || C == QChar(0x2010);
}

bool cutLeavesAhead(QChar C)
{
    switch (C.unicode()) {
    case u',':
    case u';':
    case u'/':
    case u'.':
    case u':': return true;
    default: return wordHyphen(C);
    }
}

qsizetype wordCut(QStringView Word, qsizetype Guess, const std::function<bool(qsizetype)>& Fits,
                  const std::function<bool(qsizetype, qsizetype)>& InkFits)
{
    // After each grapheme but the last, not before a soft hyphen.
    thread_local std::vector<qsizetype> places;
    places.clear();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, Word);
    for (qsizetype b = graphemes.toNextBoundary(); b > 0 && b < Word.size(); b = graphemes.toNextBoundary())
        if (Word[b] != QChar(kSoftHyphen))
            places.push_back(b);
    if (places.empty())
        return 0;
    const auto guess = static_cast<std::size_t>(std::upper_bound(places.begin(), places.end(), Guess) - places.begin());
    const std::size_t fitting =
        leadingTrue(places.size(), guess, [&](std::size_t K) { return Fits(places[K]); });
    for (std::size_t k = fitting; k-- > 0;)
        if (places[k] >= 2 && wordHyphen(Word[places[k] - 1]))
            return places[k];
    std::size_t k = fitting > 0 ? fitting - 1 : 0;
    while (k > 0 && (cutLeavesAhead(Word[places[k]]) || !InkFits(places[k - 1], places[k])))
        --k;
    return places[k];
}

namespace {

// One of the places findBreaks adds to the finder's: where a run of blanks ends (not before a line
// separator) or after a separator between digits.
struct OwnBreak
{
    qsizetype At;
    bool AfterSeparator;
};

// The first such place at or after From (Text's size + 1 where there is none). One pass finds both
// kinds; it runs over every character of a window.
OwnBreak ownBreak(QStringView Text, qsizetype From)
{
    const qsizetype n = Text.size();
    const char16_t* c = reinterpret_cast<const char16_t*>(Text.data());
    for (qsizetype i = std::max<qsizetype>(From, 1); i < n; ++i) {
        const char16_t before = c[i - 1];
        if (before > u';') // letters mostly: one comparison
            continue;
        if (before == u' ') {
            if (c[i] != u' ' && !lineSeparator(QChar(c[i])))
                return {i, false};
        } else if (afterNumberSeparator(Text, i)) {
            return {i, true};
        }
    }
    return {n + 1, false};
}

// The places where a line that starts at Text's first character may end, in order, into Breaks
// (emptied first), up to the first mandatory one: with WordWrap, the Unicode line-breaking
// opportunities but those inside a number, the end of every run of blanks (but before a line
// separator) and the place after every "," ";" or "/" between two digits (numberBreak); else only
// the mandatory ones, after a line separator and at the paragraph's end. Complete tells that Text
// reaches the paragraph's end; where it does not, those within kBreakContext of its end are left
// out. The blanks and the separators are our own because Qt's finder sees texts of numbers as one
// word: it gives no break in "10, 20, 30" or "07: 1,234.56", not even after a line separator
// between numbers, while its own layout breaks after every blank; and it gives one inside a
// number that begins the text it is given ("1,|2,3,4", "3.|14159", "9/|10"), which is every
// line's start here, and no other in a list of numbers without blanks.
void findBreaks(QStringView Text, bool Complete, bool WordWrap, std::vector<LineBreak>& Breaks)
{
    Breaks.clear();
    const qsizetype n = Text.size();
    const qsizetype last = Complete ? n : n - kBreakContext;
    const auto separator = std::find_if(Text.begin(), Text.end(), lineSeparator);
    const qsizetype separated = separator == Text.end() ? n + 1 : separator - Text.begin() + 1;
    OwnBreak own = WordWrap ? ownBreak(Text, 1) : OwnBreak{n + 1, false};
    // Adds our own breaks before Before, and passes a blank's at Before (the finder gave it too).
    const auto addOwn = [&](qsizetype Before) {
        for (; own.At < Before; own = ownBreak(Text, own.At + 1))
            Breaks.push_back({own.At, false, own.AfterSeparator});
        if (own.At == Before)
            own = ownBreak(Text, Before + 1);
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, Text);
    for (qsizetype b = finder.toNextBoundary(); b > 0 && b <= last && b < separated; b = finder.toNextBoundary()) {
        const bool mandatory =
            (b == n && Complete) || finder.boundaryReasons().testFlag(QTextBoundaryFinder::MandatoryBreak);
        // Inside a number our own places decide.
        if (WordWrap && !mandatory && (insideNumber(Text, b) || afterNumberSeparator(Text, b)))
            continue;
        addOwn(b);
        if (WordWrap || mandatory)
            Breaks.push_back({b, mandatory, false});
        if (mandatory)
            return;
    }
    if (separated <= last) {
        addOwn(separated);
        Breaks.push_back({separated, true, false});
        return;
    }
    addOwn(last + 1);
}

// Breaks one paragraph (without line feeds) into lines of at most LineWidth (reference pixels), but
// for a grapheme wider than that alone on its line: Emit(start, length, width) for each. A word
// too wide for a line of its own is cut between characters where no break inside it serves. Each
// line is laid out from its own first character:
// the break opportunities are found anew from there, so the lines from any line on are those of
// laying out the rest of the paragraph.
template <class EmitLine>
void breakParagraph(MeasurerState& S, MeasurerFace& F, QStringView Paragraph, double LineWidth, bool WordWrap, EmitLine&& Emit)
{
    const qsizetype n = Paragraph.size();
    const auto hasSeparator = [](QStringView Text) { return std::any_of(Text.begin(), Text.end(), lineSeparator); };
    // The drawn width of Paragraph[From, To), a soft hyphen it ends with shown.
    const auto lineWidthOf = [&](qsizetype From, qsizetype To) {
        return widthOf(S, F, lineText(Paragraph, TextLine{From, To - From}));
    };

    // A guess of the drawn width of Paragraph[From, To): the sum of its characters' own advances,
    // without the blanks that end it (exact for a text of plain characters).
    const auto guessedWidth = [&](qsizetype From, qsizetype To) {
        double sum = 0;
        for (qsizetype i = From, end = From + trimmedLength(Paragraph.mid(From, To - From)); i < end; ++i)
            sum += singleOf(S, F, Paragraph[i].unicode());
        return sum;
    };

    // Most paragraphs are one line: nothing separates lines inside and its drawn width fits. A short
    // one is measured at once; a long one only when the guess leaves it a chance.
    if (!hasSeparator(Paragraph) && (!WordWrap || n <= 256 || guessedWidth(0, n) <= 2 * LineWidth)) {
        const double whole = lineWidthOf(0, n);
        if (!WordWrap || whole <= LineWidth) {
            Emit(0, n, whole);
            return;
        }
    }
    std::vector<LineBreak> breaks;
    std::vector<double> widths;
    qsizetype pos = 0;
    // The line at pos holds only the start of a word too wide for it, which does not fit up to To
    // (no break before it): where it ends, cut inside the word (wordCut), or -1 where it cannot be.
    const auto cutEnd = [&](qsizetype To) -> qsizetype {
        const QStringView word = Paragraph.mid(pos, To - pos);
        // The first guess: the characters whose own advances fit.
        qsizetype guess = 0;
        for (double guessed = 0; guess < word.size(); ++guess) {
            guessed += singleOf(S, F, word[guess].unicode());
            if (guessed > LineWidth)
                break;
        }
        const auto fits = [&](qsizetype Length) { return lineWidthOf(pos, pos + Length) <= LineWidth; };
        const auto inkFits = [&](qsizetype From, qsizetype Length) {
            const QString last = word.mid(From, Length - From).toString();
            const double overhang = inkOf(S, F, last, false).right() - widthOf(S, F, last);
            return lineWidthOf(pos, pos + Length) + std::max(0.0, overhang) <= LineWidth;
        };
        const qsizetype kept = wordCut(word, guess, fits, inkFits);
        return kept > 0 ? pos + kept : -1;
    };
    while (pos < n) {
        qsizetype window = std::min(n - pos, kFirstWindow);
        for (;;) {
            const bool complete = pos + window == n;
            const QStringView text = Paragraph.mid(pos, window);
            findBreaks(text, complete, WordWrap, breaks);
            if (breaks.empty()) {
                // No break near: where the word already overfills the line up to the window's
                // breaks, it is cut inside that stretch, however far it goes on.
                const qsizetype to = pos + window - kBreakContext;
                const qsizetype cut = WordWrap && !complete && lineWidthOf(pos, to) > LineWidth ? cutEnd(to) : -1;
                if (cut > 0) {
                    Emit(pos, cut - pos, lineWidthOf(pos, cut));
                    pos = cut;
                    break;
                }
                window = std::min(n - pos, window * 2);
                continue;
            }
            // The last break whose line fits (the line's width grows with its end), else a cut of
            // the word that overfills it. One inside a number or a list's item gives way to an
            // earlier one that fits (below).
            widths.assign(breaks.size(), -1);
            const auto widthAt = [&](std::size_t K) {
                if (widths[K] < 0)
                    widths[K] = lineWidthOf(pos, pos + breaks[K].At);
                return widths[K];
            };
            // The first guess: the breaks whose lines' characters' own advances fit.
            std::size_t guess = 0;
            double guessed = 0;
            for (qsizetype i = pos; guess < breaks.size(); ++guess) {
                const qsizetype end = pos + breaks[guess].At;
                for (const qsizetype drawn = pos + trimmedLength(Paragraph.mid(pos, end - pos)); i < drawn; ++i)
                    guessed += singleOf(S, F, Paragraph[i].unicode());
                if (guessed > LineWidth)
                    break;
            }
            const std::size_t fitting =
                leadingTrue(breaks.size(), WordWrap ? guess : breaks.size(),
                            [&](std::size_t K) { return !WordWrap || widthAt(K) <= LineWidth; });
            if (fitting == breaks.size() && !breaks.back().Mandatory) {
                // The line may go on past the window.
                window = std::min(n - pos, window * 2);
                continue;
            }
            if (fitting == 0) {
                // Not even the first break fits: the word before it overfills the line (any break
                // inside it would have come first), and is cut.
                const qsizetype cut = cutEnd(pos + trimmedLength(text.left(breaks[0].At)));
                if (cut > 0) {
                    Emit(pos, cut - pos, lineWidthOf(pos, cut));
                    pos = cut;
                    break;
                }
            }
            const auto preference = [&](std::size_t K) {
                return breaks[K].AfterSeparator ? breakPreference(numberBreak(text, breaks[K].At)) : 2;
            };
            // Of those that fit, the last of the kind a line ends at most readily: one inside a
            // number gives way to an earlier one elsewhere, one inside a list's item also to an
            // earlier one between its items.
            const std::size_t readiest =
                readiestBreak(fitting, 2, [](std::size_t) { return true; }, preference);
            const std::size_t k = readiest < fitting ? readiest : 0;
            const qsizetype end = pos + breaks[k].At;
            Emit(pos, end - pos, widthAt(k));
            pos = end;
            break;
        }
    }
}

} // namespace

void FontTextMeasurer::textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                                 std::vector<TextLine>& Lines)
{
    Lines.clear();
    if (Text.isEmpty())
        return;
    const Measuring use(state());
    State& s = use.State;
    Face& f = faceOf(s, Font);
    const double scale = pixelsOf(Font) / kReferencePixels;
    const double pitch = f.Pitch * scale;
    const double height = (f.Ascent + f.Descent) * scale;
    // The width in reference pixels.
    const double lineWidth = WordWrap && MaxWidth > 0 && std::isfinite(MaxWidth) ? MaxWidth / scale : 0;
    std::size_t index = 0;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = Text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = Text.size();
        // As the canvas draws it: every line on its own, without tab stops.
        const QString paragraph = drawnText(Text.mid(start, end - start));
        const bool rtl = paragraphRightToLeft(paragraph);
        const auto add = [&](qsizetype From, qsizetype Length, double Width) {
            // The k-th line's top is k pitches down, whichever line a layout starts from.
            const double top = static_cast<double>(index++) * pitch;
            Lines.push_back({start + From, Length, top, top + height, Width * scale, rtl});
        };
        if (paragraph.isEmpty())
            add(0, 0, 0);
        else
            breakParagraph(s, f, paragraph, lineWidth, WordWrap, add);
        if (end == Text.size())
            break;
        start = end + 1;
    }
}

double FontTextMeasurer::lineHeight(const TCanvasFont& Font)
{
    State& s = state();
    const Face& f = faceOf(s, Font);
    return (f.Ascent + f.Descent) * pixelsOf(Font) / kReferencePixels;
}

double FontTextMeasurer::ascent(const TCanvasFont& Font)
{
    State& s = state();
    return faceOf(s, Font).Ascent * pixelsOf(Font) / kReferencePixels;
}

TextDecorations FontTextMeasurer::decorations(const TCanvasFont& Font)
{
    State& s = state();
    const TextDecorations& d = faceOf(s, Font).Decorations;
    const double scale = pixelsOf(Font) / kReferencePixels;
    return {d.Underline * scale, d.StrikeOut * scale, d.Thickness * scale};
}

double FontTextMeasurer::lineWidth(const TCanvasFont& Font, const QString& Text, bool RightToLeft)
{
    if (Text.isEmpty())
        return 0;
    const Measuring use(state());
    State& s = use.State;
    return shapedOf(s, faceOf(s, Font), Text, RightToLeft).Advance * pixelsOf(Font) / kReferencePixels;
}

bool FontTextMeasurer::lineGlyphs(const TCanvasFont& Font, const QString& Text, bool RightToLeft,
                                  std::vector<QGlyphRun>& Runs)
{
    Runs.clear();
    const double pixels = pixelsOf(Font);
    if (pixels > kMaxGlyphPixels)
        return false;
    const Measuring use(state());
    State& s = use.State;
    Face& f = faceOf(s, Font);
    const double scale = pixels / kReferencePixels;
    for (const Shaped::Run& run : shapedOf(s, f, Text, RightToLeft).Runs) {
        QGlyphRun glyphs;
        glyphs.setRawFont(sizedFace(f, f.RunFonts[run.Font], pixels));
        glyphs.setGlyphIndexes(run.Glyphs);
        QList<QPointF> positions = run.Positions;
        for (QPointF& p : positions)
            p *= scale;
        glyphs.setPositions(positions);
        Runs.push_back(std::move(glyphs));
    }
    return true;
}

QRectF FontTextMeasurer::lineInk(const TCanvasFont& Font, const QString& Text, bool RightToLeft)
{
    const Measuring use(state());
    State& s = use.State;
    Face& f = faceOf(s, Font);
    const double scale = pixelsOf(Font) / kReferencePixels;
    const QRectF ink = inkOf(s, f, Text, RightToLeft);
    return QRectF(ink.left() * scale, ink.top() * scale, ink.width() * scale, ink.height() * scale);
}

// ---- The default measurer ----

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
