#pragma once

// A text measurer with fixed advances, so that layout, wrapping and splitting come out the same on
// every machine: every character (UTF-16 unit, blanks, tabs and line feeds inside a line included)
// is Advance wide and every line LineHeight high, whatever the font; the baseline lies four fifths
// of a line down. It knows no glyphs: a canvas draws its lines with the device's own layout.

#include "platform/TextMeasurer.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace testsupport {

class FixedTextMeasurer : public platform::TextMeasurer
{
public:
    explicit FixedTextMeasurer(double Advance = 10, double LineHeight = 20)
        : FAdvance(Advance), FLineHeight(LineHeight)
    {}

    double advance() const { return FAdvance; }
    double lineHeight() const { return FLineHeight; }
    // How often each kind was asked, so callers that must cache can be checked.
    int widthCalls() const { return FWidthCalls; }
    int sizeCalls() const { return FSizeCalls; }
    // The font of the last call.
    const TCanvasFont& lastFont() const { return FLastFont; }

    double textWidth(const TCanvasFont& Font, const QString& Text) override
    {
        ++FWidthCalls;
        FLastFont = Font;
        return Text.size() * FAdvance;
    }

    QSizeF textSize(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap) override
    {
        ++FSizeCalls;
        FLastFont = Font;
        double width = 0;
        const std::vector<Line> lines = layout(Text, MaxWidth, WordWrap);
        for (const Line& line : lines)
            width = std::max(width, line.Chars * FAdvance);
        return QSizeF(width, static_cast<double>(lines.size()) * FLineHeight);
    }

    void textLines(const TCanvasFont& Font, const QString& Text, double MaxWidth, bool WordWrap,
                   std::vector<platform::TextLine>& Lines) override
    {
        FLastFont = Font;
        Lines.clear();
        double top = 0;
        for (const Line& line : layout(Text, MaxWidth, WordWrap)) {
            // Aligned by its characters without the blanks that end it.
            qsizetype drawn = line.Chars;
            while (drawn > 0 && Text[line.Start + drawn - 1] == QLatin1Char(' '))
                --drawn;
            Lines.push_back({line.Start, line.Chars, top, top + FLineHeight, static_cast<double>(drawn) * FAdvance});
            top += FLineHeight;
        }
    }

    double lineHeight(const TCanvasFont& Font) override
    {
        FLastFont = Font;
        return FLineHeight;
    }

private:
    // A line: its first character in the text, and the characters it is measured by.
    struct Line
    {
        qsizetype Start;
        qsizetype Chars;
    };

    // Greedy: words join a line while it stays within MaxWidth; the blanks where a line breaks are
    // not part of it, and blanks that begin a line go with the word after them. As the real
    // measurer does, a word breaks after a separator between the items of a list of numbers
    // written without blanks as at a blank, and one that begins a line too narrow for it at the
    // last separator inside a number that fits, else at the last inside a list's item
    // (platform::numberBreak, judged from the line's start); where none fits, a word too wide for
    // a line of its own is cut as the real measurer cuts it (platform::wordCut: after a hyphen,
    // else between graphemes), and blanks that begin a paragraph keep a line of their own where
    // the word after them does not fit there.
    std::vector<Line> layout(const QString& Text, double MaxWidth, bool WordWrap) const
    {
        std::vector<Line> lines;
        if (Text.isEmpty())
            return lines;
        qsizetype start = 0; // of the paragraph
        for (const QString& paragraph : Text.split(QLatin1Char('\n'))) {
            if (!WordWrap) {
                lines.push_back({start, paragraph.size()});
                start += paragraph.size() + 1;
                continue;
            }
            qsizetype lineStart = start;
            qsizetype lineChars = -1; // characters of the current line, -1 before its first word
            bool lineHasText = false;
            qsizetype wordStart = start;
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const qsizetype wordEnd = wordStart + word.size();
                // The word's pieces, each joining the line as a word does; the first after a blank.
                for (qsizetype piece = wordStart;;) {
                    const auto breakAt = [&](qsizetype At) {
                        return platform::numberBreak(QStringView(Text).sliced(lineStart, wordEnd - lineStart),
                                                     At - lineStart);
                    };
                    qsizetype end = piece + 1;
                    while (end < wordEnd && breakAt(end) != platform::NumberBreak::BetweenItems)
                        ++end;
                    end = std::min(end, wordEnd);
                    const qsizetype gap = piece == wordStart ? 1 : 0;
                    const auto joined = [&](qsizetype End) {
                        return lineChars < 0 ? End - piece : lineChars + gap + End - piece;
                    };
                    if (lineChars >= 0 && !lineHasText && end > piece && joined(end) * FAdvance > MaxWidth) {
                        // The blanks a paragraph begins with end a line of their own where the word
                        // after them does not fit beside them.
                        lines.push_back({lineStart, piece - lineStart});
                        lineStart = piece;
                        lineChars = -1;
                        continue;
                    }
                    if (lineChars < 0) {
                        // Nothing else on the line: a number too wide for it breaks inside, after a
                        // separator inside a number rather than one inside a list's item; where
                        // none fits, the word is cut (platform::wordCut), else it breaks after the
                        // first.
                        const auto inside = [&](qsizetype E) { return breakAt(E) != platform::NumberBreak::None; };
                        for (const auto kind : {platform::NumberBreak::InsideNumber, platform::NumberBreak::InsideItem})
                            for (qsizetype e = end - 1; e > piece && joined(end) * FAdvance > MaxWidth; --e)
                                if (joined(e) * FAdvance <= MaxWidth && breakAt(e) == kind)
                                    end = e;
                        if (joined(end) * FAdvance > MaxWidth) {
                            const qsizetype kept = platform::wordCut(
                                QStringView(Text).sliced(piece, end - piece), 0,
                                [&](qsizetype Length) { return Length * FAdvance <= MaxWidth; },
                                [](qsizetype, qsizetype) { return true; });
                            if (kept > 0) {
                                lines.push_back({lineStart, kept});
                                lineStart = piece + kept;
                                piece = lineStart;
                                continue; // the rest judged again from the new line's start
                            }
                        }
                        for (qsizetype e = piece + 1; e < end && joined(end) * FAdvance > MaxWidth; ++e)
                            if (inside(e))
                                end = e;
                    }
                    if (lineChars < 0 || !lineHasText || joined(end) * FAdvance <= MaxWidth) {
                        lineChars = joined(end);
                        lineHasText = lineHasText || end > piece;
                        piece = end;
                    } else if (end > piece) {
                        lines.push_back({lineStart, lineChars});
                        lineStart = piece;
                        lineChars = -1;
                        lineHasText = false;
                        continue; // its end judged again from the new line's start
                    }
                    if (piece >= wordEnd)
                        break;
                }
                wordStart = wordEnd + 1;
            }
            lines.push_back({lineStart, std::max<qsizetype>(lineChars, 0)});
            start += paragraph.size() + 1;
        }
        return lines;
    }

    double FAdvance;
    double FLineHeight;
    int FWidthCalls = 0;
    int FSizeCalls = 0;
    TCanvasFont FLastFont;
};

} // namespace testsupport
