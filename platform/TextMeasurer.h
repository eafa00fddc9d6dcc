#pragma once

#include "platform/CanvasTypes.h"

#include <QGlyphRun>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QFont;

namespace platform {

// One line of a text as the canvas lays it out and draws it: its first character in the text and
// how many characters it holds (a line feed ends a line and belongs to none; a wrapped line keeps
// the blanks where it breaks), its top and bottom (the top and the font's ascent and descent)
// below the first line's top, and the advance of what it draws (lineText: without the blanks that
// end it, a soft hyphen it ends with shown), which aligning the line places. The k-th
// line of a layout has its top at k pitches, so the lines from any line on lie as laying out the
// text from there lays them, to the last bit.
struct TextLine
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    double Top = 0;
    double Bottom = 0;
    double Width = 0;
    // The direction of the line's paragraph (paragraphRightToLeft): the line's characters are
    // ordered for drawing as in that paragraph.
    bool RightToLeft = false;

    bool operator==(const TextLine&) const = default;
};

// What Line of Text draws: its characters without the blanks (and line separators) that end it; a
// soft hyphen it ends with is a hyphen (where it breaks, and at a paragraph's end, where a part of
// a split text ends at such a break), one inside it draws nothing.
QString lineText(QStringView Text, const TextLine& Line);

// What a wrapped line that ended at At of Text would end after: a "," ";" or "/" between two
// digits, judged from Text (which starts at the line's start) no further than 32 characters on
// either side of the separator, so the lines from any line on are those of laying out the rest.
// A list's items are what lies between its separators of the strongest kind there: ";" where
// there is one between digits, else ",", else "/" ("01/02/2026,03/04/2026" is a list of two
// dates, "030/1234567;030/7654321" of two phone numbers); whether a separator of that kind parts
// items or joins a number is told by counting that kind alone.
enum class NumberBreak
{
    // Not such a separator.
    None,
    // One between the items of a list of numbers written without blanks, where a line breaks as
    // at a blank: a ";" ("1;|2"), a "/" among at least three ("10/20/|30/40"), a "," among at
    // least two that do not all begin groups of three digits ("1,2,|3", "3.14,|2.72,1.41",
    // "1/2,|3/4,5/8").
    BetweenItems,
    // One of the strongest kind there that joins the parts of one number ("1,|234.56",
    // "1,234,|567", "9/|10", "03/|06/2024", "01/02/2026,|03/04/2026"), where a line breaks only
    // when no break elsewhere fits.
    InsideNumber,
    // One of a weaker kind, inside an item ("01/|02/2026,03/04/2026", "030/|1234567;030/7654321",
    // "1.234,|56;2.345,67"), where a line breaks only when neither a break elsewhere nor one
    // after a separator of the strongest kind fits.
    InsideItem,
};
NumberBreak numberBreak(QStringView Text, qsizetype At);
// How readily a line ends after such a separator: 2 as at a blank (None, BetweenItems), 1 inside a
// number, 0 inside a list's item. Of the breaks that fit, a line ends at the last of the highest.
int breakPreference(NumberBreak Break);

// The rule both the canvas's layout and the rich-text layout end a line by: of N places in order
// where it may end, the last of those it ends at most readily (Readiness(k); below 0 where it may
// not end there) among those where what it holds fits (Fits(k), judged without the blanks after
// it, which it does not draw). Readiest, the most readily a line ends anywhere, ends the search.
// N where it fits nowhere.
template <class Fits, class Readiness>
std::size_t readiestBreak(std::size_t N, int Readiest, Fits&& AFits, Readiness&& AReadiness)
{
    std::size_t found = N;
    int best = -1;
    for (std::size_t k = N; k-- > 0 && best < Readiest;) {
        if (!AFits(k))
            continue;
        const int readiness = AReadiness(k);
        if (readiness > best) {
            best = readiness;
            found = k;
        }
    }
    return found;
}

// Whether a word too wide for a line of its own may end a line after C, where no break the line
// ends at more readily fits: a hyphen ("-", U+2010).
bool wordHyphen(QChar C);
// Whether a piece of a word cut between characters keeps a grapheme fewer, while it keeps more
// than one, rather than leave C to begin the next line: a separator ", ; / . :" or a hyphen,
// which there would read as a minus.
bool cutLeavesAhead(QChar C);

// Where a line ends that holds only the start of a word too wide for a line of its own, nothing
// before it, where no break of the line fits (the rule both measurers cut such a word by). Word is
// the text from the line's start, with no break before where it stops fitting; Fits(Length) tells
// whether the piece of its first Length characters fits the line by its advance, InkFits(From,
// Length) whether it does with the ink of its last grapheme, Word[From, Length), drawn where it
// ends. The piece ends after the last hyphen ("-", U+2010; not the word's first character) whose
// part fits; else it is cut between graphemes (a letter with its marks, a surrogate pair, an emoji
// sequence are never parted) before the first that makes it too wide, keeping at least one; while
// it keeps more than one, one fewer where the next line would begin with a separator ", ; / . :"
// or a hyphen (which there would read as a minus), or where its ink runs past the line (an "f"
// whose arm passes its advance); and never before a soft hyphen, which would begin the next line
// and draw there as a hyphen. Guess is a length whose piece probably fits, where the search
// begins. The length the line keeps; 0 where it can end nowhere inside Word (one grapheme before a
// soft hyphen).
qsizetype wordCut(QStringView Word, qsizetype Guess, const std::function<bool(qsizetype)>& Fits,
                  const std::function<bool(qsizetype, qsizetype)>& InkFits);

// Where the middles of a font's rules lie, below the baseline (above it where negative), and how
// thick the rules are.
struct TextDecorations
{
    double Underline = 0;
    double StrikeOut = 0;
    double Thickness = 0;
};

// Measures and lays out text for a canvas, once for every device: a canvas draws each line at the
// place the layout gave it, its glyphs where the measured widths put them. Every canvas has one;
// layout code asks it through the canvas, so tests can put fixed advances in place of a font's
// metrics. Results depend only on the arguments, so an implementation may cache them. Sizes are
// in the canvas's units, whatever the device.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;

    // The advance of Text drawn on one line, line feeds included as characters. Blanks count
    // wherever they stand: a single blank measures its own advance.
    virtual double textWidth(const TCanvasFont& Font, const QString& Text) = 0;

    // The size of Text laid out in lines, as textLines lays it out: as high as the last line's
    // bottom, as wide as the widest line (an unwrapped line with its blanks, as textWidth measures
    // it; a wrapped one without those that end it). An empty text measures 0 x 0.
    virtual QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) = 0;

    // The lines of Text from the top of its box, into Lines (emptied first): broken at line feeds
    // and, with WordWrap, between words so that lines fit MaxWidth; a word wider than that is cut
    // where nothing else breaks it so that a line fits (wordCut), so that only a grapheme wider
    // than MaxWidth makes a line wider. An empty text has no lines.
    virtual void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                           std::vector<TextLine>& Lines) = 0;

    // How far below its top the glyphs of a line drawn in Font reach: the line's ascent and
    // descent, the height textSize gives one line.
    virtual double lineHeight(const TCanvasFont& Font);
    // Where a line's baseline lies below its top.
    virtual double ascent(const TCanvasFont& Font);

    // The widths textWidth gives for Text's prefixes of From + 1 up to all its characters, in that
    // order, into Widths (emptied first). Layout asks this once for the word ahead instead of once
    // per character; the numbers are those of measuring each prefix.
    virtual void prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From, std::vector<double>& Widths);

    // The advance of Text drawn as one line of a paragraph running right to left or left to
    // right. It is textWidth's where that is the direction of Text's own first strong letter;
    // drawn the other way, a line orders its characters otherwise, and other pairs are kerned.
    // The default is textWidth's.
    virtual double lineWidth(const TCanvasFont& Font, const QString& Text, bool RightToLeft);
    // The glyphs that draw Text as one line in Font, into Runs (emptied first): each glyph where
    // the measured widths put it from the line's origin (the start of its baseline), the last one
    // ending lineWidth's advance away, in faces of the font's size, in the order of a paragraph
    // running right to left or left to right. False where the measurer knows no glyphs; the canvas
    // then draws the text from the origin as the device lays it out. The runs belong to the
    // calling thread: draw them there.
    virtual bool lineGlyphs(const TCanvasFont& Font, const QString& Text, bool RightToLeft,
                            std::vector<QGlyphRun>& Runs);
    // Where the glyphs of Text drawn as one line leave ink, around the origin; empty for a text of
    // blanks. The default is the advance from the ascent above the baseline to the descent below.
    virtual QRectF lineInk(const TCanvasFont& Font, const QString& Text, bool RightToLeft);
    // Where underline and strike-out go. The default derives them from the line's height.
    virtual TextDecorations decorations(const TCanvasFont& Font);
};

// Real font metrics, the same for every device: a font is measured at one reference size in its
// design metrics (no hinting, no size rounded to a whole pixel) and scaled to the size asked, and a
// text is drawn from the glyphs and positions of that measuring. Each thread that measures has its
// own faces and caches (Qt ties a font's glyphs to the thread that made them), so threads do not
// wait for each other's measuring and the runs a thread gets are its own to draw. The caches of all
// threads together, idle ones included, hold at most a fixed amount of memory, whatever the texts; a
// text is kept only when it is asked for again later. The same text measures the same in every
// thread and on every call.
class FontTextMeasurer : public TextMeasurer
{
public:
    FontTextMeasurer();
    ~FontTextMeasurer() override;
    FontTextMeasurer(const FontTextMeasurer&) = delete;
    FontTextMeasurer& operator=(const FontTextMeasurer&) = delete;

    double textWidth(const TCanvasFont& Font, const QString& Text) override;
    QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) override;
    // Each paragraph broken where the Unicode line-breaking rules allow and after every run of
    // blanks (a CR or a tab taken as a blank), and always after a line separator; each line filled
    // with as much as fits; a word wider than the line, where none of those breaks it so that a
    // line fits, is cut (wordCut) into lines of its own. Qt's rules give no
    // break inside some texts of numbers ("10, 20, 30", "07: 1,234.56") and one after the first
    // digit of a number that starts a line ("1,|2,3", "3.|14"): the blanks make such a text break
    // as Qt's own layout and the rich-text path do, a list of numbers without blanks breaks
    // between its items (numberBreak) as at blanks, never where the rules put it inside a number,
    // and after a separator inside a number or a list's item only where no break a line ends at
    // more readily fits (breakPreference). Every line is laid out as the text from its first
    // character would be, so the lines from any line on are those of laying out the rest. Lines
    // follow each other at the font's line spacing (ascent, descent and a leading above 0),
    // unrounded.
    void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                   std::vector<TextLine>& Lines) override;
    double lineHeight(const TCanvasFont& Font) override;
    double ascent(const TCanvasFont& Font) override;
    // Where shaping only adjusts neighbouring pairs (kerning), a text measures its characters' own
    // advances plus the adjustments of its pairs, summed: that is used when the text is of simple
    // left-to-right characters (Latin and common ones: no marks, surrogates, controls or
    // right-to-left text) that the font draws itself from glyphs no substitution or contextual
    // positioning of its tables starts at (a ligature's first letter is not such a glyph); any
    // other text is shaped, a long one in pieces.
    void prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From, std::vector<double>& Widths) override;
    // The advance of the glyphs lineGlyphs gives.
    double lineWidth(const TCanvasFont& Font, const QString& Text, bool RightToLeft) override;
    // Such a text's glyphs are its characters' own at the summed advances; any other is shaped
    // by Qt's layout in the paragraph's direction.
    bool lineGlyphs(const TCanvasFont& Font, const QString& Text, bool RightToLeft, std::vector<QGlyphRun>& Runs) override;
    // From the glyphs' outlines, as drawn (a slant Qt gives a face without italics included).
    QRectF lineInk(const TCanvasFont& Font, const QString& Text, bool RightToLeft) override;
    TextDecorations decorations(const TCanvasFont& Font) override;

    // The bytes this thread's caches hold now (for tests of the bound).
    std::size_t cachedBytes();
    // The bytes the caches of all threads and measurers hold, as of the end of each one's last
    // request.
    static std::size_t cachedBytesOfAllThreads();
    // What the caches of all threads together may hold.
    static std::size_t cacheBudget();

    struct State;
    struct Face;

private:
    State& state();

    // Told apart from every other measurer, including one made later at the same address.
    const quint64 FId;
};

// A line of a text placed in a box as a canvas draws it: its characters in the text and the start
// of its baseline.
struct PlacedLine
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    QPointF Origin;
    // What the line draws (lineText), how wide drawn (lineWidth) in which paragraph direction.
    QString Text;
    double Width = 0;
    bool RightToLeft = false;
    // The box of its advance: from the origin across its width, from its top to its bottom.
    QRectF Box;
};

// Whether a paragraph runs right to left: its first letter of a strong direction outside any
// isolate does.
bool paragraphRightToLeft(QStringView Paragraph);

// Text as a canvas draws it: a CR or a tab is a blank.
QString drawnText(QString Text);

// The lines of Text (as drawnText gives it) laid out by Measurer in Rect, into Lines (emptied
// first): each aligned across by its width, the block of lines down by its height, every baseline
// one ascent below its line's top. ftRightToLeft makes every paragraph run right to left, its
// leading edge the right one; otherwise each takes the direction of its first strong letter, or
// the first one right to left with ftFirstParagraphRightToLeft, and the leading edge is the left
// one. Other flags are not looked at.
void placeLines(TextMeasurer& Measurer, const TCanvasFont& Font, const QRectF& Rect, const QString& Text,
                bool WordWrap, TTextAlign Horizontal, TTextAlign Vertical, TFillTextFlags Flags,
                std::vector<PlacedLine>& Lines);

// Whether a placed line fits Rect: its advance box inside, to a rounding's width.
bool lineFits(const PlacedLine& Line, const QRectF& Rect);

// The Qt font for Font on a device of LogicalDpi dots per inch. A size that is not positive and
// finite leaves Qt's default size.
QFont qtFont(const TCanvasFont& Font, int LogicalDpi);

// The measurer a new canvas takes: the one installed by the innermost ScopedTextMeasurer, else the
// process's FontTextMeasurer, shared by every canvas of every device, so its widths serve them all.
std::shared_ptr<TextMeasurer> defaultTextMeasurer();

// Makes Measurer the default of every canvas created during its scope (tests install fixed
// advances this way); the previous default comes back afterwards.
class ScopedTextMeasurer
{
public:
    explicit ScopedTextMeasurer(std::shared_ptr<TextMeasurer> Measurer);
    ~ScopedTextMeasurer();
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
    std::shared_ptr<TextMeasurer> FSaved;
};

} // namespace platform
