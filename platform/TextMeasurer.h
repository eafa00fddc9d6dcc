#pragma once

#include "platform/CanvasTypes.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QFont;

namespace platform {

// One line of a text as the canvas lays it out: its first character in the text, and its top and
// bottom (the top and the line's ascent and descent) below the first line's top.
struct TextLine
{
    qsizetype Start = 0;
    double Top = 0;
    double Bottom = 0;

    bool operator==(const TextLine&) const = default;
};

// Measures text for a canvas. Every canvas has one; layout code asks it through the canvas, so
// tests can put fixed advances in place of a font's metrics. Results depend only on the arguments,
// so an implementation may cache them.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;

    // The advance of Text drawn on one line, line feeds included as characters. Blanks count
    // wherever they stand: a single blank measures its own advance.
    virtual double textWidth(const TCanvasFont& Font, const QString& Text) = 0;

    // The size of Text laid out in lines: broken at line feeds and, with WordWrap, between words
    // so that lines fit MaxWidth (a word wider than that keeps its own line). Unwrapped lines
    // measure as textWidth does; a wrapped line ends before the blanks where it breaks. An empty
    // text measures 0 x 0.
    virtual QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) = 0;

    // The lines of Text as the canvas's FillText lays them out from the top of its box, into Lines
    // (emptied first): broken at line feeds and, with WordWrap, as textSize breaks them. The last
    // line's bottom is textSize's height; an empty text has no lines.
    virtual void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                           std::vector<TextLine>& Lines) = 0;

    // How far below its top the glyphs of a line drawn in Font reach: the line's ascent and
    // descent, the height textSize gives one line.
    virtual double lineHeight(const TCanvasFont& Font);

    // The widths textWidth gives for Text's prefixes of From + 1 up to all its characters, in that
    // order, into Widths (emptied first). Layout asks this once for the word ahead instead of once
    // per character; the numbers are those of measuring each prefix.
    virtual void prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From, std::vector<double>& Widths);
};

// Real font metrics at one device resolution (logical dots per inch): a font of Size pixels is
// handed to Qt as Size x 72 / dpi points and measured for that resolution. Widths are cached per
// font and text, so repeated measuring of the same word is cheap and gives the same number. Calls
// from several threads are serialised.
class FontTextMeasurer : public TextMeasurer
{
public:
    explicit FontTextMeasurer(int LogicalDpi);
    ~FontTextMeasurer() override;

    int logicalDpi() const { return FDpi; }
    double textWidth(const TCanvasFont& Font, const QString& Text) override;
    QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) override;
    // As Qt's rectangle form of drawing text lays lines out: each paragraph by Qt's own layout (a
    // CR or a tab drawn as a blank), every line's top taken up to a whole pixel, the font's leading
    // between lines.
    void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                   std::vector<TextLine>& Lines) override;
    double lineHeight(const TCanvasFont& Font) override;
    // Where shaping only adjusts neighbouring pairs (kerning), a prefix measures its characters'
    // own advances plus the adjustments of the pairs inside it, and one measuring of the whole
    // text (with the cached characters and pairs) gives every prefix. That is used when the text
    // is of simple left-to-right characters (Latin and common ones: no marks, surrogates,
    // controls or right-to-left text) that the font draws itself from glyphs no substitution or
    // contextual positioning of its tables starts at (a ligature's first letter is not such a
    // glyph), and the whole text measures exactly what the pairs predict; any other text has each
    // prefix measured.
    void prefixWidths(const TCanvasFont& Font, const QString& Text, qsizetype From, std::vector<double>& Widths) override;

private:
    struct Entry;
    // All with the mutex held.
    Entry& entry(const TCanvasFont& Font);
    double width(const TCanvasFont& Font, const QString& Text);
    double width(Entry& E, const QString& Text);
    // The advance of one character alone; what a pair measures beyond its two characters.
    double single(Entry& E, char16_t C);
    double pairAdjustment(Entry& E, char16_t A, char16_t B);
    // Whether C takes part in shaping only by its advance and its pairs' adjustments.
    bool plain(Entry& E, QChar C);

    int FDpi;
    std::mutex FMutex;
    std::vector<std::unique_ptr<Entry>> FEntries;
    Entry* FLast = nullptr;
};

// The Qt font for Font on a device of LogicalDpi dots per inch. A size that is not positive and
// finite leaves Qt's default size.
QFont qtFont(const TCanvasFont& Font, int LogicalDpi);

// The measurer a new canvas takes for a device of LogicalDpi dots per inch: the one installed by
// the innermost ScopedTextMeasurer, else the process's FontTextMeasurer for that resolution
// (one per resolution, shared by every canvas, so its widths serve them all).
std::shared_ptr<TextMeasurer> defaultTextMeasurer(int LogicalDpi);

// Makes Measurer the default of every canvas created during its scope, whatever the resolution
// (tests install fixed advances this way); the previous default comes back afterwards.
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
