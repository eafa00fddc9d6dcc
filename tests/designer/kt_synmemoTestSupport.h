#pragma once

// Helpers of the code editor's tests (and its fuzz target): keys as a small table notation, the codes
// of a line and the state every edit must leave.

#include "designer/editor/kt_synmemo.h"

#include <QTest>

#include <vector>

namespace synmemotest {

// One key stroke: a key with modifiers, or (Key 0) a text typed character by character.
struct Stroke
{
    int Key = 0;
    Qt::KeyboardModifiers Mods = Qt::NoModifier;
    QString Text;
};

inline Stroke key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    return Stroke{Key, Mods, QString()};
}

inline Stroke type(const QString& Text)
{
    return Stroke{0, Qt::NoModifier, Text};
}

inline void press(TktSyntaxMemo& Memo, const std::vector<Stroke>& Strokes)
{
    for (const Stroke& s : Strokes) {
        if (s.Key == 0)
            QTest::keyClicks(&Memo, s.Text);
        else
            QTest::keyClick(&Memo, static_cast<Qt::Key>(s.Key), s.Mods);
    }
}

// Lines given, the caret placed, then the strokes pressed.
inline void edit(TktSyntaxMemo& Memo, const QStringList& Lines, const QPoint& Caret, const std::vector<Stroke>& Strokes)
{
    Memo.SetLines(Lines);
    Memo.SetPos(Caret.x(), Caret.y());
    press(Memo, Strokes);
}

// The stored attribute code of every character of line Y, as digits ("4441").
inline QString codes(const TktSyntaxMemo& Memo, int Y)
{
    QString text;
    const int n = static_cast<int>(Memo.RawLine(Y - 1).size());
    for (int x = 1; x <= n; ++x) {
        const TCharAttrs a = Memo.GetCharAttr(QPoint(x, Y));
        for (int c : {caText, caComment, caKeyword, caString})
            if (a.Contains(static_cast<TCharAttr>(c)))
                text += QChar(u'0' + c);
    }
    return text;
}

inline QStringList allCodes(const TktSyntaxMemo& Memo)
{
    QStringList list;
    for (int y = 1; y <= Memo.LineCount(); ++y)
        list << codes(Memo, y);
    return list;
}

// True when the selection is absent or both its ends lie on lines of the text, within 1..MaxLength.
inline bool selectionInText(const TktSyntaxMemo& Memo)
{
    if (!Memo.HasSelection())
        return true;
    for (const QPoint& p : {Memo.SelStart(), Memo.SelEnd()})
        if (p.x() < 1 || p.x() > TktSyntaxMemo::MaxLength || p.y() < 1 || p.y() > Memo.LineCount())
            return false;
    return true;
}

inline QStringList rawLines(const TktSyntaxMemo& Memo)
{
    QStringList list;
    for (int y = 0; y < Memo.LineCount(); ++y)
        list << Memo.RawLine(y);
    return list;
}

} // namespace synmemotest
