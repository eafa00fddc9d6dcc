// The designer's code editor under a key sequence: a syntax, a starting text and then the keys,
// mouse actions, drops and clipboard contents a user could give it, one step after another.
//
// Input: one byte choosing the syntax (modulo 6: Pascal, C++, JScript, Basic, SQL, plain text), the
// starting text in UTF-8 up to a zero byte, then the steps:
//   20-7E         type the character        80-FF   type the UTF-8 character starting there
//   01 02 03 04   Left Right Up Down        05 06   Home End
//   07 0B         Page Up, Page Down        08 0C   Backspace, Delete
//   09 0D         Tab, Backtab              0A      Return
//   0E 0F         Insert, F3                10 11 12 13  Ctrl, Shift, Ctrl+Shift, Alt for the next key
//   14 x y        press the left button     15 x y  move with it held      16  release it
//   17 x y        double click              18 x y text 00  drop a tree item's text
//   19 text 00    put text on the clipboard 1A text 00  replace the selection (the designer's drops)
//   1B x y        place the caret           1C n    select n - 16 characters from the caret
//   1D            switch read-only          1E s    switch the syntax      1F w h  resize
//   7F            paint                     00 d    turn the wheel by (signed d) * 30
// Ctrl+letter are the editor's commands (Ctrl+Z undo, Ctrl+Y delete line, ...); Ctrl+F answers the
// search dialog with the clipboard's text.
//
// Oracle, after every step: the caret and the selection lie in the text and no line holds a line
// break; the highlighting equals a full scan of the same text; a step records at most one undo
// entry, a text change records one, and an undo gives back the text before the step that recorded
// it. At the end, with the undo list never full, undoing everything gives back the starting text.

#include "designer/editor/kt_synmemo.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupport.h"
#include "model/pgnFMX.h"
#include "platform/ModalDialog.h"
#include "platform/TextMeasurer.h"
#include "tests/designer/kt_synmemoTestSupport.h"
#include "tests/support/FixedTextMeasurer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTreeWidget>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {

// Steps stop once the text outgrows this: each step compares every character's code.
constexpr qsizetype kMaxTextSize = 20000;
constexpr int kMaxSteps = 3000;

// Reads the input's bytes one after another; past the end it gives zeros.
class Reader
{
public:
    Reader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
    bool atEnd() const { return FAt >= FSize; }
    uint8_t byte() { return FAt < FSize ? FData[FAt++] : 0; }
    // The bytes up to the next zero byte (or the end), as UTF-8.
    QString text()
    {
        const size_t from = FAt;
        while (FAt < FSize && FData[FAt] != 0)
            ++FAt;
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(FData + from), qsizetype(FAt - from));
        if (FAt < FSize)
            ++FAt;
        return s;
    }
    // One UTF-8 character whose first byte Lead was read already.
    QString utf8Char(uint8_t Lead)
    {
        QByteArray bytes(1, char(Lead));
        const int more = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
        for (int i = 0; i < more && FAt < FSize && (FData[FAt] & 0xC0) == 0x80; ++i)
            bytes += char(FData[FAt++]);
        return QString::fromUtf8(bytes);
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

const TSyntaxType kSyntaxes[] = {stPascal, stCpp, stJs, stVB, stSQL, stText};

QPointF point(Reader& In)
{
    // A little outside the 300 x 200 editor on every side.
    const double x = In.byte() * 1.5 - 20;
    const double y = In.byte() - 20;
    return {x, y};
}

void sendKey(TktSyntaxMemo& Memo, int Key, Qt::KeyboardModifiers Mods, const QString& Text)
{
    QKeyEvent press(QEvent::KeyPress, Key, Mods, Text);
    QCoreApplication::sendEvent(&Memo, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Mods, Text);
    QCoreApplication::sendEvent(&Memo, &release);
}

// A typed character: the key of its upper case, and the text unless Ctrl or Alt is down.
void typeChar(TktSyntaxMemo& Memo, const QString& Text, Qt::KeyboardModifiers Mods)
{
    if (Text.isEmpty())
        return;
    const int key = Text[0].isLetter() ? Text[0].toUpper().unicode() : Text[0].unicode();
    const bool command = Mods & (Qt::ControlModifier | Qt::AltModifier);
    sendKey(Memo, key, Mods, command ? QString() : Text);
}

void sendMouse(TktSyntaxMemo& Memo, QEvent::Type Type, const QPointF& P, Qt::MouseButtons Buttons)
{
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(Type, P, Memo.mapToGlobal(P), button, Buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&Memo, &event);
}

QString lineList(const QStringList& Lines)
{
    return Lines.join(QStringLiteral("\u21B5"));
}

// What the undo list should hold: the text before each step that recorded an entry.
struct UndoMirror
{
    std::vector<QStringList> Texts;
    bool Full = false; // the editor dropped an oldest entry, so the mirror no longer matches

    void afterStep(const TktSyntaxMemo& Memo, int CountBefore, const QStringList& Before)
    {
        const int count = Memo.UndoCount();
        const QStringList now = synmemotest::rawLines(Memo);
        if (Full || CountBefore == TktSyntaxMemo::MaxUndo) {
            Full = true;
            return;
        }
        if (count == CountBefore + 1) {
            Texts.push_back(Before);
        } else if (count == CountBefore - 1) {
            if (now != Texts.back())
                fuzzsupport::fail("an undo does not give back the text before its step",
                                  lineList(now) + QStringLiteral("\nexpected\n") + lineList(Texts.back()));
            Texts.pop_back();
        } else if (count == CountBefore) {
            if (now != Before)
                fuzzsupport::fail("the text changed without an undo entry",
                                  lineList(Before) + QStringLiteral("\nbecame\n") + lineList(now));
        } else {
            fuzzsupport::fail("one step recorded several undo entries", QString::number(count - CountBefore));
        }
    }
};

// A second editor that scans every text it is given in full, and what it was last given.
struct FullScan
{
    TktSyntaxMemo Editor;
    QStringList Lines;
    TSyntaxType Syntax = stText;
    bool Scanned = false;
};

void checkState(TktSyntaxMemo& Memo, FullScan& Full)
{
    const QPoint caret = Memo.GetPos();
    fuzzsupport::check(Memo.LineCount() >= 1, "the text has no line");
    if (caret.x() < 1 || caret.x() > TktSyntaxMemo::MaxLength || caret.y() < 1 || caret.y() > Memo.LineCount())
        fuzzsupport::fail("the caret lies outside the text",
                          QStringLiteral("%1,%2 of %3 lines").arg(caret.x()).arg(caret.y()).arg(Memo.LineCount()));
    if (!synmemotest::selectionInText(Memo))
        fuzzsupport::fail("the selection lies outside the text", QStringLiteral("%1,%2 - %3,%4 of %5 lines")
                                                                      .arg(Memo.SelStart().x())
                                                                      .arg(Memo.SelStart().y())
                                                                      .arg(Memo.SelEnd().x())
                                                                      .arg(Memo.SelEnd().y())
                                                                      .arg(Memo.LineCount()));
    const QStringList lines = synmemotest::rawLines(Memo);
    for (const QString& line : lines)
        fuzzsupport::check(!line.contains(u'\n') && !line.contains(u'\r'), "a line holds a line break", line);

    // The codes can only change with the text or the syntax.
    if (Full.Scanned && Full.Syntax == Memo.SyntaxType() && Full.Lines == lines)
        return;
    Full.Scanned = true;
    Full.Syntax = Memo.SyntaxType();
    Full.Lines = lines;
    Full.Editor.SetSyntaxType(Full.Syntax);
    Full.Editor.SetLines(lines);
    fuzzsupport::check(synmemotest::rawLines(Full.Editor) == lines, "the text does not read back as its lines");
    const QStringList codes = synmemotest::allCodes(Memo);
    const QStringList expected = synmemotest::allCodes(Full.Editor);
    if (codes != expected) {
        QString detail;
        for (int i = 0; i < codes.size(); ++i)
            if (codes[i] != expected[i]) {
                detail = QStringLiteral("line %1: %2\nhas   %3\nscan  %4").arg(i + 1).arg(lines[i], codes[i], expected[i]);
                break;
            }
        fuzzsupport::fail("the highlighting differs from a full scan", detail);
    }
}

qsizetype textSize(const TktSyntaxMemo& Memo)
{
    qsizetype n = 0;
    for (int i = 0; i < Memo.LineCount(); ++i)
        n += Memo.RawLine(i).size() + 1;
    return n;
}

// Reads one step from the input and gives it to the editor.
void step(Reader& In, TktSyntaxMemo& Memo, QTreeWidget& Tree, Qt::MouseButtons& Held)
{
    Qt::KeyboardModifiers mods;
    uint8_t b = In.byte();
    // Modifier prefixes add up for the key after them.
    while (b >= 0x10 && b <= 0x13) {
        mods |= b == 0x10   ? Qt::KeyboardModifiers(Qt::ControlModifier)
                : b == 0x11 ? Qt::KeyboardModifiers(Qt::ShiftModifier)
                : b == 0x12 ? (Qt::ControlModifier | Qt::ShiftModifier)
                            : Qt::KeyboardModifiers(Qt::AltModifier);
        b = In.byte();
    }
    static const int keys[] = {0,
                               Qt::Key_Left,
                               Qt::Key_Right,
                               Qt::Key_Up,
                               Qt::Key_Down,
                               Qt::Key_Home,
                               Qt::Key_End,
                               Qt::Key_PageUp,
                               Qt::Key_Backspace,
                               Qt::Key_Tab,
                               Qt::Key_Return,
                               Qt::Key_PageDown,
                               Qt::Key_Delete,
                               Qt::Key_Backtab,
                               Qt::Key_Insert,
                               Qt::Key_F3};
    if (b >= 0x20 && b < 0x7F) {
        typeChar(Memo, QString(QChar(b)), mods);
        return;
    }
    if (b >= 0x80) {
        typeChar(Memo, In.utf8Char(b), mods);
        return;
    }
    if (b >= 0x01 && b <= 0x0F) {
        sendKey(Memo, keys[b], mods, QString());
        return;
    }
    switch (b) {
    case 0x00: {
        const int delta = static_cast<int8_t>(In.byte()) * 30;
        QWheelEvent wheel(QPointF(50, 50), Memo.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&Memo, &wheel);
        break;
    }
    case 0x14:
        Held = Qt::LeftButton;
        sendMouse(Memo, QEvent::MouseButtonPress, point(In), Held);
        break;
    case 0x15: sendMouse(Memo, QEvent::MouseMove, point(In), Held); break;
    case 0x16:
        Held = Qt::NoButton;
        sendMouse(Memo, QEvent::MouseButtonRelease, point(In), Held);
        break;
    case 0x17: {
        const QPointF p = point(In);
        sendMouse(Memo, QEvent::MouseButtonPress, p, Qt::LeftButton);
        sendMouse(Memo, QEvent::MouseButtonRelease, p, Qt::NoButton);
        sendMouse(Memo, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        sendMouse(Memo, QEvent::MouseButtonRelease, p, Qt::NoButton);
        Held = Qt::NoButton;
        break;
    }
    case 0x18: {
        const QPointF p = point(In);
        Tree.currentItem()->setText(0, In.text());
        Memo.TreeDragDrop(&Tree, p);
        break;
    }
    case 0x19: SetClipboard(In.text()); break;
    case 0x1A: Memo.SetSelText(In.text()); break;
    case 0x1B: {
        const uint8_t x = In.byte();
        const uint8_t y = In.byte();
        Memo.SetPos(x < 200 ? x - 1 : 1000 + (x - 200), y - 1);
        break;
    }
    case 0x1C: Memo.SelectFromCaret(In.byte() - 16); break;
    case 0x1D: Memo.SetReadOnly(!Memo.ReadOnly()); break;
    case 0x1E: Memo.SetSyntaxType(kSyntaxes[In.byte() % 6]); break;
    case 0x1F: {
        const int w = In.byte() * 2;
        Memo.resize(w, In.byte() * 2);
        break;
    }
    case 0x7F:
        Memo.UpdateView();
        Memo.grab();
        break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QApplication>();
    fuzzsupport::keepInputDevices();
    // Cells of 8 x 14 on every machine, so mouse positions reproduce.
    static platform::ScopedTextMeasurer measurer(std::make_shared<testsupport::FixedTextMeasurer>(8, 14));
    // The search dialog (Ctrl+F) is answered with the clipboard's text.
    platform::setModalDialogHook([](QDialog& Dialog) {
        if (auto* search = dynamic_cast<TktSynMemoSearch*>(&Dialog)) {
            search->Edit1->setText(GetClipboard());
            return mrOk;
        }
        return mrCancel;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    Reader in(Data, Size);
    SetClipboard(QString());
    QWidget host; // with a parent the editor shows its gutter and footer, as in the designer
    host.resize(320, 220);
    auto* memo = new TktSyntaxMemo(&host);
    memo->resize(300, 200);
    memo->SetSyntaxType(kSyntaxes[in.byte() % 6]);
    memo->SetLines(in.text().split(u'\n'));
    FullScan fullScan;
    QTreeWidget tree;
    tree.setCurrentItem(new QTreeWidgetItem(&tree, QStringList{QString()}));

    const QStringList start = synmemotest::rawLines(*memo);
    checkState(*memo, fullScan);
    UndoMirror mirror;
    Qt::MouseButtons held = Qt::NoButton;
    for (int n = 0; n < kMaxSteps && !in.atEnd() && textSize(*memo) <= kMaxTextSize; ++n) {
        const int undoCount = memo->UndoCount();
        const QStringList before = synmemotest::rawLines(*memo);
        step(in, *memo, tree, held);
        mirror.afterStep(*memo, undoCount, before);
        checkState(*memo, fullScan);
    }

    memo->SetReadOnly(false);
    while (memo->UndoCount() > 0) {
        const int undoCount = memo->UndoCount();
        const QStringList before = synmemotest::rawLines(*memo);
        memo->Undo();
        mirror.afterStep(*memo, undoCount, before);
        checkState(*memo, fullScan);
    }
    if (!mirror.Full && synmemotest::rawLines(*memo) != start)
        fuzzsupport::fail("undoing everything does not give back the text",
                          lineList(synmemotest::rawLines(*memo)) + QStringLiteral("\nexpected\n") + lineList(start));
    return 0;
}
