#pragma once

#include <QPoint>
#include <QString>

#include <bitset>
#include <vector>

// The token reader of all script syntaxes. It reads one token of the kind asked for at the current
// position; the grammar interpreter moves the position back itself when a rule fails. Everything
// that differs between syntaxes is configuration copied from the grammar's parser element.
//
// Positions are 1-based character indexes into the text. Line ends: with SkipEOL off (significant
// line ends), a carriage return, a line feed that does not follow a carriage return, and the end of
// the text each count as a line end, so texts with CR LF, LF or no final line break read alike.
class TktParser
{
public:
    TktParser();

    // Resets the configuration to the defaults (keeps CaseSensitive, CommentLine2 and the text).
    void Clear();

    void SkipSpaces();
    bool GetEOL();
    QString Ident();
    // Ident and GetChar as views into the text (valid while the text is), for comparing tokens
    // without building texts.
    QStringView IdentView();
    QStringView GetCharView();
    bool IsKeyWord(QStringView s) const;
    QString GetIdent();
    QString GetWord();
    QString GetChar();
    QString GetNumber();
    // The joined pieces wrapped in apostrophes, or the empty text. A malformed "#" code raises
    // rtl::EConvertError.
    QString GetString();
    // A report-data reference up to the bracket that closes it (not consumed); no blanks skipped.
    QString GetPGString();
    // "line:column" of the current position, both from 1.
    QString GetXYPosition() const;
    // "line:column" of any position.
    QString XYPositionOf(int Position) const;
    // The same as a point: X = column, Y = line.
    QPoint XYPointOf(int Position) const;
    // The same, first trying line LineHint (then set to the position's line): for positions
    // asked for in text order.
    QPoint XYPointOf(int Position, int& LineHint) const;
    // Character index of column pt.x() in line pt.y(), or -1 when the line does not exist.
    int GetPlainPosition(const QPoint& pt) const;

    // Whether c may be part of an identifier (characters from 127 on always are).
    bool IsIdentChar(QChar c) const { return isIdentChar(c); }

    void ConstructCharset(const QString& s);
    void AddKeyword(const QString& s);
    void AddExtendedCharset(); // characters 128..255

    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    int Size() const { return FSize; }
    int Position() const { return FPosition; }
    void SetPosition(int Value)
    {
        FPosition = Value;
        FLastPosition = Value;
    }
    int LastPosition() const { return FLastPosition; }
    void SetLastPosition(int Value) { FLastPosition = Value; }

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { setOption(FCaseSensitive, Value); }
    const QString& CommentLine1() const { return FCommentLine1; }
    void SetCommentLine1(const QString& Value) { setOption(FCommentLine1, Value); }
    const QString& CommentLine2() const { return FCommentLine2; }
    void SetCommentLine2(const QString& Value) { setOption(FCommentLine2, Value); }
    const QString& CommentBlock1() const { return FCommentBlock1; }
    void SetCommentBlock1(const QString& Value);
    const QString& CommentBlock2() const { return FCommentBlock2; }
    void SetCommentBlock2(const QString& Value);
    const QString& HexSequence() const { return FHexSequence; }
    void SetHexSequence(const QString& Value) { setOption(FHexSequence, Value); }
    const QString& StringQuotes() const { return FStringQuotes; }
    void SetStringQuotes(const QString& Value) { setOption(FStringQuotes, Value); }
    bool SpecStrChar() const { return FSpecStrChar; }
    void SetSpecStrChar(bool Value) { setOption(FSpecStrChar, Value); }
    const QString& SkipChar() const { return FSkiPChar; }
    void SetSkipChar(const QString& Value) { setOption(FSkiPChar, Value); }
    bool SkipEOL() const { return FSkipEOL; }
    void SetSkipEOL(bool Value) { setOption(FSkipEOL, Value); }
    bool SkipSpace() const { return FSkipSpace; }
    void SetSkipSpace(bool Value) { setOption(FSkipSpace, Value); }
    bool UseY() const { return FUseY; }
    void SetUseY(bool Value) { FUseY = Value; }

private:
    // Any change of the configuration forgets the last SkipSpaces.
    template <class T> void setOption(T& Field, const T& Value)
    {
        FSkipFrom = 0;
        Field = Value;
    }
    QChar at(int i) const { return i >= 1 && i <= FSize ? FText[i - 1] : QChar(u' '); }
    bool startsWith(int i, const QString& s) const;
    bool isLineEnd(int i) const;
    bool isIdentChar(QChar c) const;
    // Length of an unsigned integer at i (0: none); Hex receives whether the hex form was taken.
    int unsignedInteger(int i) const;
    int digitsAt(int i, bool hex) const;
    void skipLineEnds();

    QString FText;
    int FSize = 0;
    int FPosition = 1;
    int FLastPosition = 1;
    std::vector<int> FYList;
    std::vector<QString> FKeywords;       // sorted as written
    std::vector<QString> FKeywordsNoCase; // sorted without regard to case
    bool FCaseSensitive = false;
    QString FCommentLine1;
    QString FCommentLine2;
    QString FCommentBlock1, FCommentBlock11, FCommentBlock12;
    QString FCommentBlock2, FCommentBlock21, FCommentBlock22;
    QString FHexSequence;
    std::bitset<256> FIdentifierCharset;
    QString FStringQuotes;
    bool FSpecStrChar = false;
    QString FSkiPChar;
    bool FSkipEOL = true;
    bool FSkipSpace = true;
    bool FUseY = true;
    // The last SkipSpaces: from where to where (blank skipping is asked again and again at the same
    // place by the alternatives of a rule). Any change of text or configuration forgets it.
    int FSkipFrom = 0;
    int FSkipTo = 0;
};
