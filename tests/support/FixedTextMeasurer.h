#pragma once

// A text measurer with fixed advances, so that layout, wrapping and splitting come out the same on
// every machine: every character (UTF-16 unit, blanks, tabs and line feeds inside a line included)
// is Advance wide and every line LineHeight high, whatever the font.

#include "platform/TextMeasurer.h"

#include <QStringList>

#include <algorithm>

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
        if (Text.isEmpty())
            return QSizeF(0, 0);
        double width = 0;
        int lines = 0;
        for (const QString& paragraph : Text.split(QLatin1Char('\n'))) {
            if (!WordWrap) {
                width = std::max(width, paragraph.size() * FAdvance);
                ++lines;
                continue;
            }
            // Greedy: words join a line while it stays within MaxWidth; the blanks where a line
            // breaks are not part of it, and blanks that begin a line go with the word after them.
            qsizetype lineChars = -1; // characters of the current line, -1 before its first word
            bool lineHasText = false;
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const qsizetype joined = lineChars < 0 ? word.size() : lineChars + 1 + word.size();
                if (lineChars < 0 || !lineHasText || joined * FAdvance <= MaxWidth) {
                    lineChars = joined;
                    lineHasText = lineHasText || !word.isEmpty();
                    continue;
                }
                if (word.isEmpty())
                    continue;
                width = std::max(width, lineChars * FAdvance);
                ++lines;
                lineChars = word.size();
            }
            width = std::max(width, std::max<qsizetype>(lineChars, 0) * FAdvance);
            ++lines;
        }
        return QSizeF(width, lines * FLineHeight);
    }

private:
    double FAdvance;
    double FLineHeight;
    int FWidthCalls = 0;
    int FSizeCalls = 0;
    TCanvasFont FLastFont;
};

} // namespace testsupport
