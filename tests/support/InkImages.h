#pragma once

// Where drawing on a white image left ink: every pixel that is not white, antialiased edges
// included. Boxes are of whole pixels (left, top, right, bottom inclusive); a region outside the
// image counts only its part inside.

#include <QImage>
#include <QRect>

#include <vector>

namespace testsupport {

inline constexpr QRgb kInkWhite = 0xFFFFFFFFu;

inline bool inked(const QImage& Image, int X, int Y)
{
    return Image.pixel(X, Y) != kInkWhite;
}

// The box around every inked pixel of Region (the whole image when Region is null); empty where
// there is none.
inline QRect inkBox(const QImage& Image, QRect Region = QRect())
{
    Region = Region.isNull() ? Image.rect() : Region & Image.rect();
    QRect ink;
    for (int y = Region.top(); y <= Region.bottom(); ++y)
        for (int x = Region.left(); x <= Region.right(); ++x)
            if (inked(Image, x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// A run of neighbouring columns (or rows): its first and its last.
struct InkRun
{
    int First = 0;
    int Last = 0;

    int length() const { return Last - First + 1; }
    bool operator==(const InkRun&) const = default;
};

// The runs of columns of Region that hold ink in any of its rows, left to right.
inline std::vector<InkRun> inkColumnRuns(const QImage& Image, QRect Region = QRect())
{
    Region = Region.isNull() ? Image.rect() : Region & Image.rect();
    std::vector<InkRun> runs;
    for (int x = Region.left(); x <= Region.right(); ++x) {
        bool any = false;
        for (int y = Region.top(); y <= Region.bottom() && !any; ++y)
            any = inked(Image, x, y);
        if (!any)
            continue;
        if (!runs.empty() && runs.back().Last == x - 1)
            runs.back().Last = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// The longest run of inked pixels along row Y within Region's columns.
inline InkRun longestInkInRow(const QImage& Image, int Y, QRect Region = QRect())
{
    Region = Region.isNull() ? Image.rect() : Region & Image.rect();
    InkRun longest{0, -1};
    int start = -1;
    for (int x = Region.left(); x <= Region.right() + 1; ++x) {
        const bool ink = x <= Region.right() && inked(Image, x, Y);
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            if (x - start > longest.length())
                longest = {start, x - 1};
            start = -1;
        }
    }
    return longest;
}

// The rule (underline or strike-out) of one line of text in Region, read from its ink: the rows
// along which ink runs unbroken across most of the line (the gaps between letters and words break
// every row of the words), its columns those runs; empty where there is none.
inline QRect inkRule(const QImage& Image, const QRect& Region)
{
    const QRect all = inkBox(Image, Region);
    QRect rule;
    for (int y = all.top(); y <= all.bottom(); ++y) {
        const InkRun run = longestInkInRow(Image, y, all);
        if (run.length() >= 0.6 * all.width())
            rule |= QRect(run.First, y, run.length(), 1);
    }
    return rule;
}

} // namespace testsupport
