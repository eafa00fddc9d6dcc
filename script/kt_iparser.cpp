/*
 * The token reader reads identifiers, numbers, strings, punctuation and line ends from a text at a
 * 1-based position, skipping blanks and comments as its configuration says. SetText resets the
 * position and, when UseY is on, builds the list of line starts that XYPointOf and
 * GetPlainPosition use to convert between plain positions and line:column. SkipSpaces remembers
 * its last run in FSkipFrom and FSkipTo, and SetText and every option setter forget it. Each
 * reader sets FLastPosition to where its token starts and advances FPosition past what it took.
 */
#include "script/kt_iparser.h"

#include "rtl/Exception.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The 32 punctuation characters of 7-bit ASCII, the underscore included.
bool isPunctuation(QChar c)
{
    // Codes 33 to 126 less digits and letters: '_' (95) and '+' (43) pass, '7' and ' ' do not.
    const char16_t u = c.unicode();
    return u > 32 && u < 127 && !isDigit(c) && !(u >= 'A' && u <= 'Z') && !(u >= 'a' && u <= 'z');
}

[[noreturn]] void invalidInteger(const QString& text)
{
    throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// One character of the given code; codes beyond Unicode are malformed.
QString charOfCode(qint64 code, const QString& source)
{
    // Callers pass -1 for digit strings that are too long or do not convert, so those end here as
    // errors too; 0x110000 is the first code refused.
    if (code < 0 || code > 0x10FFFF)
        invalidInteger(source);
    const char32_t ucs = static_cast<char32_t>(code);
    return QString::fromUcs4(&ucs, 1);
}

} // namespace

TktParser::TktParser()
{
    // SetText runs first so the position fields and the line list are set before Clear fills in
    // the configuration.
    SetText(QString());
    Clear();
}

void TktParser::Clear()
{
    FSkipFrom = 0;
    FKeywords.clear();
    FKeywordsNoCase.clear();
    FSpecStrChar = false;
    FCommentLine1 = QStringLiteral("//");
    SetCommentBlock1(QStringLiteral("{,}"));
    SetCommentBlock2(QStringLiteral("(*,*)"));
    FHexSequence = QStringLiteral("$");
    // Digits are in the set, but IdentView still refuses a digit as the first character.
    ConstructCharset(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"));
    FSkiPChar.clear();
    FSkipEOL = true;
    FStringQuotes = QStringLiteral("'");
    FSkipSpace = true;
}

void TktParser::SetText(const QString& Value)
{
    FSkipFrom = 0;
    FText = Value;
    FSize = static_cast<int>(Value.size());
    FPosition = 1;
    FLastPosition = 1;
    FYList.clear();
    if (FUseY) {
        FYList.push_back(0);
        for (int i = 0; i < FSize; ++i) {
            if (FText[i] == u'\n')
                FYList.push_back(i + 1);
        }
    }
}

namespace {

void splitBlock(const QString& def, QString& opener, QString& closer)
{
    // "{,}" gives opener "{" and closer "}"; without a comma the closer is empty, and SkipSpaces
    // then ends the comment right after its opener.
    const qsizetype comma = def.indexOf(u',');
    if (comma < 0) {
        opener = def;
        closer.clear();
    } else {
        opener = def.left(comma);
        closer = def.mid(comma + 1);
    }
}

} // namespace

void TktParser::SetCommentBlock1(const QString& Value)
{
    setOption(FCommentBlock1, Value);
    splitBlock(Value, FCommentBlock11, FCommentBlock12);
}

void TktParser::SetCommentBlock2(const QString& Value)
{
    setOption(FCommentBlock2, Value);
    splitBlock(Value, FCommentBlock21, FCommentBlock22);
}

void TktParser::ConstructCharset(const QString& s)
{
    // The set is replaced, not extended, so AddExtendedCharset must come after this. Only the low
    // byte of each character is used as the bit index.
    FIdentifierCharset.reset();
    for (QChar c : s)
        FIdentifierCharset.set(c.unicode() & 0xFF);
}

namespace {

bool lessNoCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

bool lessCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseSensitive) < 0;
}

} // namespace

void TktParser::AddKeyword(const QString& s)
{
    // Both vectors stay sorted so IsKeyWord can binary-search them. A duplicate is not inserted
    // again: adding "Begin" after "begin" grows FKeywords but not FKeywordsNoCase.
    if (const auto at = std::lower_bound(FKeywords.begin(), FKeywords.end(), s, lessCase);
        at == FKeywords.end() || *at != s)
        FKeywords.insert(at, s);
    const auto it = std::lower_bound(FKeywordsNoCase.begin(), FKeywordsNoCase.end(), s, lessNoCase);
    if (it == FKeywordsNoCase.end() || QString::compare(*it, s, Qt::CaseInsensitive) != 0)
        FKeywordsNoCase.insert(it, s);
}

void TktParser::AddExtendedCharset()
{
    for (int c = 128; c < 256; ++c)
        FIdentifierCharset.set(static_cast<size_t>(c));
}

bool TktParser::startsWith(int i, const QString& s) const
{
    // Called at every blank-skipping step for each comment opener: test the first character
    // before comparing texts.
    if (s.isEmpty() || i < 1 || i - 1 + s.size() > FSize || FText[i - 1] != s[0])
        return false;
    return QStringView(FText).mid(i - 1, s.size()) == s;
}

// A carriage return, or a line feed that does not end a CR LF pair.
bool TktParser::isLineEnd(int i) const
{
    if (i < 1 || i > FSize)
        return false;
    const QChar c = FText[i - 1];
    // In a CR LF pair only the CR counts, so the pair is one line end; skipLineEnds later takes
    // both characters.
    return c == u'\r' || (c == u'\n' && !(i >= 2 && FText[i - 2] == u'\r'));
}

bool TktParser::isIdentChar(QChar c) const
{
    const char16_t u = c.unicode();
    // Codes from 127 up pass without the bitset; below that the bitset decides.
    return u >= 127 || FIdentifierCharset.test(u);
}

void TktParser::skipLineEnds()
{
    // Takes any run of CR and LF, so several empty lines read as a single line end.
    while (FPosition <= FSize && (at(FPosition) == u'\r' || at(FPosition) == u'\n'))
        ++FPosition;
}

void TktParser::SkipSpaces()
{
    // A repeated call from the position where the last skip started jumps straight to where it
    // ended. This is valid only because SetText and every setter reset FSkipFrom to 0, and
    // positions start at 1, so 0 never matches.
    if (FPosition == FSkipFrom) {
        FPosition = FSkipTo;
        FLastPosition = FPosition;
        return;
    }
    const int from = FPosition;
    // A continuation character reads a line end after it: remembered until the blanks and comments
    // after it are skipped, then the line end is taken (as a nested GetEOL would).
    bool continuation = false;
    for (;;) {
        // Every code up to 32 is a blank, control characters included. With SkipEOL off the loop
        // halts at a line end so that GetEOL can see it.
        while (FPosition <= FSize && at(FPosition).unicode() <= 32) {
            if (!FSkipEOL && isLineEnd(FPosition))
                break;
            ++FPosition;
        }
        if (FPosition > FSize)
            break;
        const QChar c = at(FPosition);
        if (continuation && (c == u'\r' || c == u'\n')) {
            skipLineEnds();
            continuation = false;
            continue;
        }
        // Only the first character of the skip-char option acts as the continuation character.
        if (!FSkiPChar.isEmpty() && c == FSkiPChar[0]) {
            ++FPosition;
            continuation = true;
            continue;
        }
        if (startsWith(FPosition, FCommentLine1) || startsWith(FPosition, FCommentLine2)) {
            const bool lineStart = FPosition == 1 || at(FPosition - 1) == u'\n' || at(FPosition - 1) == u'\r';
            while (FPosition <= FSize && at(FPosition) != u'\r' && at(FPosition) != u'\n')
                ++FPosition;
            // With significant line ends, a comment that starts a line vanishes with its line end;
            // one after code (or indented) leaves the line end to be read.
            if (!FSkipEOL && lineStart && FPosition <= FSize) {
                // For CR LF both characters are taken, for a lone LF only the LF.
                if (at(FPosition) == u'\r')
                    ++FPosition;
                if (at(FPosition) == u'\n' && FPosition <= FSize)
                    ++FPosition;
            }
            continue;
        }
        const QString* closer = nullptr;
        // Block comments do not nest: "{ a { b } c }" ends at the first "}", leaving "c }" to be
        // read. A comment with no closer runs to the end of the text.
        if (startsWith(FPosition, FCommentBlock11)) {
            FPosition += static_cast<int>(FCommentBlock11.size());
            closer = &FCommentBlock12;
        } else if (startsWith(FPosition, FCommentBlock21)) {
            FPosition += static_cast<int>(FCommentBlock21.size());
            closer = &FCommentBlock22;
        }
        if (closer) {
            if (!closer->isEmpty()) {
                while (FPosition <= FSize && !startsWith(FPosition, *closer))
                    ++FPosition;
                if (FPosition <= FSize)
                    FPosition += static_cast<int>(closer->size());
            }
            continue;
        }
        break;
    }
    // Records this run for the shortcut at the top.
    FLastPosition = FPosition;
    FSkipFrom = from;
    FSkipTo = FPosition;
}

bool TktParser::GetEOL()
{
    // With SkipEOL on, SkipSpaces already passes every CR and LF, so this returns true only at the
    // end of the text.
    SkipSpaces();
    if (FPosition > FSize)
        return true; // the end of the text ends the last line
    const QChar c = at(FPosition);
    if (c == u'\r' || c == u'\n') {
        skipLineEnds();
        return true;
    }
    return false;
}

QStringView TktParser::IdentView()
{
    if (FSkipSpace)
        SkipSpaces();
    FLastPosition = FPosition;
    const int start = FPosition;
    // Nothing is taken unless the first character is an identifier character and not a digit;
    // otherwise the view is empty and FPosition stays after the blanks. "x1 y" reads "x1".
    if (FPosition <= FSize && isIdentChar(at(FPosition)) && !isDigit(at(FPosition))) {
        while (FPosition <= FSize && isIdentChar(at(FPosition)))
            ++FPosition;
    }
    return QStringView(FText).mid(start - 1, FPosition - start);
}

QString TktParser::Ident()
{
    return IdentView().toString();
}

bool TktParser::IsKeyWord(QStringView s) const
{
    // Binary searches (folding case as they compare): no text is built for the look-up.
    if (FCaseSensitive) {
        const auto it = std::lower_bound(FKeywords.begin(), FKeywords.end(), s, lessCase);
        return it != FKeywords.end() && QStringView(*it) == s;
    }
    const auto it = std::lower_bound(FKeywordsNoCase.begin(), FKeywordsNoCase.end(), s, lessNoCase);
    return it != FKeywordsNoCase.end() && QStringView(*it).compare(s, Qt::CaseInsensitive) == 0;
}

QString TktParser::GetIdent()
{
    const QString s = Ident();
    // A keyword reads as the empty text, but FPosition stays past it.
    if (!s.isEmpty() && IsKeyWord(s))
        return QString();
    return s;
}

QString TktParser::GetWord()
{
    return Ident();
}

QStringView TktParser::GetCharView()
{
    // Unlike the other readers, this skips no blanks. After the increment, FPosition - 2 is the
    // 0-based index of the character just taken.
    if (FPosition <= FSize && isPunctuation(at(FPosition))) {
        ++FPosition;
        return QStringView(FText).mid(FPosition - 2, 1);
    }
    return QStringView();
}

QString TktParser::GetChar()
{
    return GetCharView().toString();
}

int TktParser::digitsAt(int i, bool hex) const
{
    int n = 0;
    // The i + n bound stops the loop at the end of the text.
    while (i + n <= FSize && (hex ? isHexDigit(at(i + n)) : isDigit(at(i + n))))
        ++n;
    return n;
}

int TktParser::unsignedInteger(int i) const
{
    // Without a hex prefix every number is read as hex digits, so "1F" is one number.
    if (FHexSequence.isEmpty())
        return digitsAt(i, true);
    if (startsWith(i, FHexSequence)) {
        const int prefix = static_cast<int>(FHexSequence.size());
        const int n = digitsAt(i + prefix, true);
        // A prefix with no digits after it, such as a lone "$", is no number.
        return n > 0 ? prefix + n : 0;
    }
    return digitsAt(i, false);
}

QString TktParser::GetNumber()
{
    if (FSkipSpace)
        SkipSpaces();
    FLastPosition = FPosition;
    const int start = FPosition;
    const int n = unsignedInteger(start);
    if (n == 0)
        return QString();
    int end = start + n;
    bool real = true;
    // "3.14" takes its fraction; "1..5" returns "1" and leaves ".." for a range.
    if (at(end) == u'.' && end <= FSize) {
        const int fraction = digitsAt(end + 1, false);
        if (fraction > 0)
            end += 1 + fraction;
        else
            real = false; // "1..5", "1.x": the integer alone
    }
    // An exponent is taken only with its digits: "2e5" is one number, while "2ex" reads "2".
    if (real && end <= FSize && (at(end) == u'e' || at(end) == u'E')) {
        int k = end + 1;
        if (k <= FSize && (at(k) == u'+' || at(k) == u'-'))
            ++k;
        const int scale = digitsAt(k, false);
        if (scale > 0)
            end = k + scale;
    }
    FPosition = end;
    QString s = FText.mid(start - 1, end - start);
    // Another prefix is rewritten, so with "0x" the text "0x1F" returns "$1F".
    if (!FHexSequence.isEmpty() && FHexSequence != QLatin1String("$"))
        s.replace(FHexSequence, QStringLiteral("$"));
    return s;
}

QString TktParser::GetString()
{
    if (FSkipSpace)
        SkipSpaces();
    FLastPosition = FPosition;
    const QChar quote = FStringQuotes.isEmpty() ? QChar() : FStringQuotes[0];
    QString value;
    int pieces = 0;
    // Quoted pieces and # codes join into one value: 'ab'#65'c' gives 'abAc'. The result is always
    // wrapped in apostrophes, whatever the quote character.
    for (;;) {
        const int pieceStart = FPosition;
        if (FPosition > FSize)
            break;
        if (!FStringQuotes.isEmpty() && at(FPosition) == quote) {
            int pos = FPosition + 1;
            QString piece;
            bool closed = false;
            while (pos <= FSize) {
                const QChar c = at(pos);
                // A control character other than tab, such as a line end, leaves the piece
                // unclosed.
                if (c.unicode() < 32 && c != u'\t')
                    break;
                if (FSpecStrChar && c == u'\\') {
                    ++pos;
                    if (pos > FSize || (at(pos).unicode() < 32 && at(pos) != u'\t'))
                        break;
                    const QChar d = at(pos);
                    if (d == u'n') {
                        piece += u'\n';
                        ++pos;
                    } else if (d == u'r') {
                        piece += u'\r';
                        ++pos;
                    } else if (d == u'x') {
                        ++pos;
                        const int hex = digitsAt(pos, true);
                        if (hex > 0) {
                            const QString digits = FText.mid(pos - 1, hex);
                            bool ok = hex <= 8;
                            const qint64 code = ok ? digits.toLongLong(&ok, 16) : -1;
                            piece += charOfCode(ok ? code : -1, QLatin1String("$") + digits);
                            pos += hex;
                        }
                    } else {
                        piece += d;
                        ++pos;
                    }
                    continue;
                }
                if (c == quote) {
                    // Without SpecStrChar a doubled quote stands for one: 'it''s' gives it's.
                    if (!FSpecStrChar && pos + 1 <= FSize && at(pos + 1) == quote) {
                        piece += quote;
                        pos += 2;
                        continue;
                    }
                    closed = true;
                    ++pos;
                    break;
                }
                piece += c;
                ++pos;
            }
            if (!closed) {
                // An unclosed piece is dropped and FPosition returns to its start; the pieces
                // before it stand.
                FPosition = pieceStart;
                break;
            }
            FPosition = pos;
            value += piece;
            ++pieces;
            continue;
        }
        if (at(FPosition) == u'#') {
            const int n = unsignedInteger(FPosition + 1);
            if (n == 0)
                break;
            // FPosition is 1-based, so as a 0-based index it points just past the "#".
            QString number = FText.mid(FPosition, n);
            if (!FHexSequence.isEmpty())
                number.replace(FHexSequence, QStringLiteral("$"));
            bool ok = false;
            qint64 code = -1;
            // At most 8 hex digits after "$" or 10 decimal digits; a longer code leaves ok false
            // and raises the error. #13#10 gives CR LF.
            if (number.startsWith(u'$'))
                code = number.size() <= 9 ? number.mid(1).toLongLong(&ok, 16) : -1;
            else
                code = number.size() <= 10 ? number.toLongLong(&ok, 10) : -1;
            if (!ok)
                invalidInteger(number);
            value += charOfCode(code, number);
            FPosition += 1 + n;
            ++pieces;
            continue;
        }
        break;
    }
    if (pieces == 0)
        return QString();
    return u'\'' + value + u'\'';
}

QString TktParser::GetPGString()
{
    FLastPosition = FPosition;
    const int start = FPosition;
    // Depth starts at 1 for the bracket already read. Angle and square brackets count together,
    // and brackets inside quotes are ignored: "a[1]>" returns "a[1]", with FPosition at the ">".
    // Without a closer the rest of the text is returned.
    int depth = 1;
    bool inDouble = false;
    bool inSingle = false;
    while (FPosition <= FSize) {
        const QChar c = at(FPosition);
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle) {
            if (c == u'<' || c == u'[') {
                ++depth;
            } else if (c == u'>' || c == u']') {
                if (--depth == 0)
                    break;
            }
        }
        ++FPosition;
    }
    return FText.mid(start - 1, FPosition - start);
}

QPoint TktParser::XYPointOf(int Position) const
{
    if (FYList.empty())
        return QPoint(Position, 1);
    // The last line-start mark before the position: a line feed belongs to the line it ends.
    const auto it = std::lower_bound(FYList.begin(), FYList.end(), Position);
    const auto line = std::max<std::ptrdiff_t>(it - FYList.begin(), 1);
    const int mark = FYList[static_cast<size_t>(line - 1)];
    return QPoint(Position - mark, static_cast<int>(line));
}

QPoint TktParser::XYPointOf(int Position, int& LineHint) const
{
    const int lines = static_cast<int>(FYList.size());
    // This is the same test that lower_bound makes, mark[hint-1] < Position <= mark[hint], so a
    // correct hint gives the same answer without searching. An empty list never matches.
    if (LineHint >= 1 && LineHint <= lines && FYList[static_cast<size_t>(LineHint - 1)] < Position &&
        (LineHint == lines || FYList[static_cast<size_t>(LineHint)] >= Position))
        return QPoint(Position - FYList[static_cast<size_t>(LineHint - 1)], LineHint);
    const QPoint xy = XYPointOf(Position);
    LineHint = xy.y();
    return xy;
}

QString TktParser::XYPositionOf(int Position) const
{
    const QPoint xy = XYPointOf(Position);
    return QString::number(xy.y()) + u':' + QString::number(xy.x());
}

QString TktParser::GetXYPosition() const
{
    return XYPositionOf(FPosition);
}

int TktParser::GetPlainPosition(const QPoint& pt) const
{
    if (pt.y() < 1 || pt.y() > static_cast<int>(FYList.size()))
        return -1;
    return FYList[static_cast<size_t>(pt.y() - 1)] + pt.x();
}
