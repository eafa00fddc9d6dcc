#pragma once

// Hashing strings that compare without regard to case, for hash tables that stand in for sorted
// lists (rtl::StringList's comparison): equal keys are those QString::compare finds equal ignoring
// case, and looking one up makes no folded copy of it.

#include <QChar>
#include <QString>

#include <cstddef>

namespace rtl {

// Folds code point by code point, as QString::compare does, so strings it finds equal hash alike.
struct CaseInsensitiveHash
{
    std::size_t operator()(const QString& S) const
    {
        std::size_t h = 0;
        const qsizetype n = S.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = S[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < n && S[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), S[++i].unicode());
            h = h * 31 + QChar::toCaseFolded(c);
        }
        return h;
    }
};

struct CaseInsensitiveEqual
{
    bool operator()(const QString& A, const QString& B) const { return A.compare(B, Qt::CaseInsensitive) == 0; }
};

} // namespace rtl
