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
    // not part of it, and blanks that begin a line go with the word after them.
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
                const qsizetype joined = lineChars < 0 ? word.size() : lineChars + 1 + word.size();
                if (lineChars < 0 || !lineHasText || joined * FAdvance <= MaxWidth) {
                    lineChars = joined;
                    lineHasText = lineHasText || !word.isEmpty();
                } else if (!word.isEmpty()) {
                    lines.push_back({lineStart, lineChars});
                    lineStart = wordStart;
                    lineChars = word.size();
                }
                wordStart += word.size() + 1;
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
