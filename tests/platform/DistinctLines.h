#pragma once

// Texts that a report's data could hold by the thousand, none like another: for tests of the text
// measurer's memory.

#include <QString>

#include <cstdint>

namespace platformtest {

// Lines of about 1,000 characters, words of 1 to 9 letters, figures and marks of punctuation, each
// call of next() a new one; the same seed gives the same lines.
class DistinctLines
{
public:
    explicit DistinctLines(uint32_t Seed) : FSeed(Seed) {}

    QString next()
    {
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzAVTWYLP0123456789.,;-\u00e9\u00fc");
        QString s;
        while (s.size() < 1000) {
            const int length = 1 + static_cast<int>(random() % 9);
            for (int k = 0; k < length; ++k)
                s += letters[static_cast<qsizetype>(random() % letters.size())];
            s += QLatin1Char(' ');
        }
        return s;
    }

private:
    uint32_t random()
    {
        FSeed = FSeed * 1103515245u + 12345u;
        return (FSeed >> 16) & 0x7fff;
    }

    uint32_t FSeed;
};

} // namespace platformtest
