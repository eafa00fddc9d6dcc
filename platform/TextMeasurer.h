#pragma once

#include "platform/CanvasTypes.h"

#include <QGlyphRun>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QFont;

namespace platform {

// One line of a text as the canvas lays it out and draws it: its first character in the text and
// how many characters it draws (a line feed ends a line and belongs to none; a wrapped line keeps
// the blanks where it breaks), its top and bottom (the top and the font's ascent and descent)
// below the first line's top, and the advance of its characters without the blanks that end it,
// which aligning the line places.
struct TextLine
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    double Top = 0;
    double Bottom = 0;
    double Width = 0;

    bool operator==(const TextLine&) const = default;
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
    // and, with WordWrap, between words so that lines fit MaxWidth (a word wider than that keeps a
    // line of its own). An empty text has no lines.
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

    // The glyphs that draw Text as one line in Font, into Runs (emptied first): each glyph where
    // the measured widths put it from the line's origin (the start of its baseline), the last one
    // ending textWidth's advance away, in faces of the font's size. False where the measurer knows
    // no glyphs; the canvas then draws the text from the origin as the device lays it out.
    virtual bool lineGlyphs(const TCanvasFont& Font, const QString& Text, std::vector<QGlyphRun>& Runs);
    // Where the glyphs of Text drawn as one line leave ink, around the origin; empty for a text of
    // blanks. The default is the advance from the ascent above the baseline to the descent below.
    virtual QRectF lineInk(const TCanvasFont& Font, const QString& Text);
};

// Real font metrics, the same for every device: a font is measured at one reference size in its
// design metrics (no hinting, no size rounded to a whole pixel) and scaled to the size asked, and a
// text is drawn from the glyphs and positions of that measuring. Widths and glyphs are cached per
// face and text, so repeated measuring of the same word is cheap and gives the same number. Calls
// from several threads are serialised.
class FontTextMeasurer : public TextMeasurer
{
public:
    FontTextMeasurer();
    ~FontTextMeasurer() override;

    double textWidth(const TCanvasFont& Font, const QString& Text) override;
    QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) override;
    // Each paragraph broken by Qt's own layout (a CR or a tab taken as a blank); lines follow each
    // other at the font's line spacing (ascent, descent and a leading above 0), unrounded.
    void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                   std::vector<TextLine>& Lines) override;
    double lineHeight(const TCanvasFont& Font) override;
    double ascent(const TCanvasFont& Font) override;
    // Where shaping only adjusts neighbouring pairs (kerning), a prefix measures its characters'
    // own advances plus the adjustments of the pairs inside it, and one measuring of the whole
    // text (with the cached characters and pairs) gives every prefix. That is used when the text
    // is of simple left-to-right characters (Latin and common ones: no marks, surrogates,
    // controls or right-to-left text) that the font draws itself from glyphs no substitution or
    // contextual positioning of its tables starts at (a ligature's first letter is not such a
    // glyph), and the whole text measures exactly what the pairs predict; any other text has each
    // prefix measured.
    void prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From, std::vector<double>& Widths) override;
    // Such a text's glyphs are its characters' own at the summed advances; any other is shaped
    // by Qt's layout.
    bool lineGlyphs(const TCanvasFont& Font, const QString& Text, std::vector<QGlyphRun>& Runs) override;
    QRectF lineInk(const TCanvasFont& Font, const QString& Text) override;

private:
    struct Face;
    struct Shaped;
    // All with the mutex held. Metrics of a face are at the reference size.
    Face& face(const TCanvasFont& Font);
    double width(Face& F, const QString& Text);
    // The advance of one character alone; what a pair measures beyond its two characters.
    double single(Face& F, char16_t C);
    double pairAdjustment(Face& F, char16_t A, char16_t B);
    // Whether C takes part in shaping only by its advance and its pairs' adjustments.
    bool plain(Face& F, QChar C);
    bool allPlain(Face& F, QStringView Text);
    // The advances of Text's prefixes summed from its characters and pairs, for a text of plain
    // characters (false for any other): all of them, or the whole text's and the first Upto
    // characters' (0 when Upto is 0).
    bool summedPrefixes(Face& F, const QString& Text, std::vector<double>& All);
    bool summedWidths(Face& F, QStringView Text, qsizetype Upto, double& Whole, double& Prefix);
    // The summing both use: AtPrefix(length, width) for every prefix, shortest first.
    template <class Each> bool sumAdvances(Face& F, QStringView Text, Each&& AtPrefix);
    Shaped& shaped(Face& F, const QString& Text);
    // The face Raw at Pixels, kept for the next line of that size.
    QRawFont sized(Face& F, const QRawFont& Raw, double Pixels);

    std::mutex FMutex;
    std::vector<std::unique_ptr<Face>> FFaces;
    Face* FLast = nullptr;
};

// A line of a text placed in a box as a canvas draws it: its characters in the text and the start
// of its baseline.
struct PlacedLine
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    QPointF Origin;
};

// Text as a canvas draws it: a CR or a tab is a blank.
QString drawnText(QString Text);

// The lines of Text (as drawnText gives it) laid out by Measurer in Rect, into Lines (emptied
// first): each aligned across by its width, the block of lines down by its height, every baseline
// one ascent below its line's top.
void placeLines(TextMeasurer& Measurer, const TCanvasFont& Font, const QRectF& Rect, const QString& Text,
                bool WordWrap, TTextAlign Horizontal, TTextAlign Vertical, std::vector<PlacedLine>& Lines);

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
