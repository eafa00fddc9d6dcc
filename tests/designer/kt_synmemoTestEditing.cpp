/*
 * Exercises the syntax memo through keystrokes alone and checks its lines, caret, selection, undo
 * list, bookmarks, change notification and settings objects. Most tests are tables whose rows each
 * run on a new editor: edit() from the support header is handed the starting lines, the caret and
 * the strokes built with key() and type(), and the row's expected lines and caret are then
 * compared. Caret points are (column, line), both counted from 1, while RawLine, AddBookmark and
 * Bookmark count lines from 0.
 */
#include "designer/editor/kt_synmemo.h"
#include "designer/pgnDesignerInit.h"
#include "model/pgnFMX.h"

#include "tests/designer/kt_synmemoTestSupport.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

using namespace synmemotest;

namespace {

// One table row: the editor starts with Before and the caret at Caret, gets Keys in order, and
// must end with exactly After and CaretAfter.
struct KeyCase
{
    const char* Name;
    QStringList Before;
    QPoint Caret;
    std::vector<Stroke> Keys;
    QStringList After;
    QPoint CaretAfter;
};

TEST(SynMemoEditing, NewEditorHoldsOneEmptyLine)
{
    TktSyntaxMemo memo;
    // A new editor is never empty: Lines() holds one empty string and the caret sits at (1, 1).
    EXPECT_EQ(memo.Lines(), QStringList{QString()});
    EXPECT_EQ(memo.GetPos(), QPoint(1, 1));
    EXPECT_FALSE(memo.HasSelection());
    EXPECT_EQ(memo.SyntaxType(), stPascal);
    EXPECT_EQ(memo.size(), QSize(200, 200));
    // Without a parent widget the gutter stays off; the paint suite, whose editor has a parent,
    // sees gutter and footer on.
    EXPECT_FALSE(memo.ShowGutter()) << "gutter and footer come with a parent";
}

TEST(SynMemoEditing, KeysChangeLinesAndCaretAsTabled)
{
    // The rest after the 10-character head is 1500 characters, more than the 1024 columns SetPos
    // clamps the caret to, and return must still move all of it to the new line.
    const QString longRest(1500, u'y');
    const std::vector<KeyCase> cases = {
        {"return splits an indented line", {"    begin"}, {5, 1}, {key(Qt::Key_Return)}, {"", "    begin"}, {5, 2}},
        {"return in the middle", {"abcdef"}, {4, 1}, {key(Qt::Key_Return)}, {"abc", "def"}, {1, 2}},
        {"return moves the whole rest of a long line",
         {"xxxxxxxxxx" + longRest},
         {11, 1},
         {key(Qt::Key_Return)},
         {"xxxxxxxxxx", longRest},
         {1, 2}},
        {"return on a blank line indents to the caret", {""}, {5, 1}, {key(Qt::Key_Return)}, {"", ""}, {5, 2}},
        {"return keeps the indentation", {"  if a then"}, {12, 1}, {key(Qt::Key_Return), type("b")}, {"  if a then", "  b"}, {4, 2}},
        {"backspace unindents to the line above", {"    if x then", "        y;"}, {9, 2}, {key(Qt::Key_Backspace)}, {"    if x then", "    y;"}, {5, 2}},
        {"backspace inside a line", {"abc"}, {3, 1}, {key(Qt::Key_Backspace)}, {"ac"}, {2, 1}},
        {"backspace at column 1 joins", {"ab  ", "cd"}, {1, 2}, {key(Qt::Key_Backspace)}, {"abcd"}, {3, 1}},
        {"backspace at the very start does nothing", {"ab"}, {1, 1}, {key(Qt::Key_Backspace)}, {"ab"}, {1, 1}},
        {"delete under the caret", {"abc"}, {2, 1}, {key(Qt::Key_Delete)}, {"ac"}, {2, 1}},
        {"delete beyond the end joins with padding", {"ab", "cd"}, {5, 1}, {key(Qt::Key_Delete)}, {"ab  cd"}, {5, 1}},
        {"typing beyond the end pads", {"ab"}, {5, 1}, {type("x")}, {"ab  x"}, {6, 1}},
        {"tab inserts two blanks", {"ab"}, {1, 1}, {key(Qt::Key_Tab)}, {"  ab"}, {3, 1}},
        {"tab indents the selected lines, blank ones too",
         {"a", "", "b"},
         {1, 1},
         {key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Tab)},
         {"  a", "", "  b"},
         {2, 3}},
        {"shift+tab unindents by the smallest indentation, at most 2",
         {"    a", " b", "c"},
         {1, 1},
         {key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Backtab, Qt::ShiftModifier)},
         {"   a", "b", "c"},
         {1, 3}},
        {"ctrl+y deletes the caret line", {"a", "b", "c"}, {1, 2}, {key(Qt::Key_Y, Qt::ControlModifier)}, {"a", "c"}, {1, 2}},
        {"ctrl+y empties the last line", {"a", "bb"}, {2, 2}, {key(Qt::Key_Y, Qt::ControlModifier)}, {"a", ""}, {1, 2}},
        {"undo after two letters restores the empty text", {""}, {1, 1}, {type("ab"), key(Qt::Key_Z, Qt::ControlModifier), key(Qt::Key_Z, Qt::ControlModifier)}, {""}, {1, 1}},
        {"undo takes back a whole return", {"    ab"}, {6, 1}, {key(Qt::Key_Return), key(Qt::Key_Z, Qt::ControlModifier)}, {"    ab"}, {6, 1}},
        {"select all and type", {"one", "two"}, {2, 1}, {key(Qt::Key_A, Qt::ControlModifier), type("z")}, {"z"}, {2, 1}},
        {"cut with shift+delete", {"abcdef"}, {2, 1}, {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Delete, Qt::ShiftModifier)}, {"adef"}, {2, 1}},
        {"selection over a line break deleted", {"ab", "cd"}, {2, 1}, {key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Backspace)}, {"ad"}, {2, 1}},
        {"selection made upward deleted", {"ab", "cd"}, {2, 2}, {key(Qt::Key_Up, Qt::ShiftModifier), key(Qt::Key_Delete)}, {"ad"}, {2, 1}},
    };
    // A new editor per row keeps undo entries, selection and bookmarks from leaking into the next
    // row.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TktSyntaxMemo memo;
        edit(memo, c.Before, c.Caret, c.Keys);
        EXPECT_EQ(memo.Lines(), c.After);
        EXPECT_EQ(memo.GetPos(), c.CaretAfter);
    }
}

// Every command that removes or joins lines, then every command that works on the selection: the
// first leaves a selection that lies in the text (here: none, unless the edit left its lines alone),
// and the second then acts as it does on an editor freshly put into that state.
TEST(SynMemoEditing, EditsThatRemoveLinesLeaveASelectionTheNextCommandCanUse)
{
    // The selection expected after the edit is added to a row; the fresh editor below rebuilds it
    // with SelectFromCaret from SelStart, so it can only lie on one line.
    struct Remover : KeyCase
    {
        QPoint SelStart, SelEnd; // (0, 0): no selection; else one line
    };
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const std::vector<Remover> removers = {
        {{"ctrl+y on a selected line",
          {""},
          {1, 1},
          {key(Qt::Key_Return), key(Qt::Key_Up, shift), key(Qt::Key_Y, ctrl)},
          {""},
          {1, 1}},
         {},
         {}},
        {{"ctrl+y above a selection",
          {"a", "b", "c"},
          {1, 1},
          {key(Qt::Key_1, ctrl | shift), key(Qt::Key_End, ctrl), key(Qt::Key_Left, shift), key(Qt::Key_1, ctrl),
           key(Qt::Key_Y, ctrl)},
          {"b", "c"},
          {1, 1}},
         {},
         {}},
        {{"ctrl+y below a selection keeps it",
          {"ab", "c", "d", "e"},
          {1, 3},
          {key(Qt::Key_1, ctrl | shift), key(Qt::Key_Home, ctrl), key(Qt::Key_Right, shift), key(Qt::Key_1, ctrl),
           key(Qt::Key_Y, ctrl)},
          {"ab", "c", "e"},
          {1, 3}},
         {1, 1},
         {2, 1}},
        {{"cutting whole lines",
          {"a", "b", "c"},
          {1, 1},
          {key(Qt::Key_Down, shift), key(Qt::Key_Down, shift), key(Qt::Key_X, ctrl)},
          {"c"},
          {1, 1}},
         {},
         {}},
        {{"delete at a line's end", {"ab", "cd"}, {3, 1}, {key(Qt::Key_Delete)}, {"abcd"}, {3, 1}}, {}, {}},
        {{"backspace at a line's start", {"ab", "cd"}, {1, 2}, {key(Qt::Key_Backspace)}, {"abcd"}, {3, 1}}, {}, {}},
        {{"undo of an inserted line",
          {"ab"},
          {3, 1},
          {key(Qt::Key_Return), key(Qt::Key_Up, shift), key(Qt::Key_Z, ctrl)},
          {"ab"},
          {3, 1}},
         {},
         {}},
    };
    // The designer's drop inserts the dragged text through the selection.
    const auto drop = [](TktSyntaxMemo& Memo) {
        // The hook replaces the selection with "d", so a drop acts through SetSelText and shows
        // whether the selection left behind by the remover can be used.
        Memo.SetOnDragDrop([](TktSyntaxMemo* Sender, QDropEvent*) { Sender->SetSelText(QStringLiteral("d")); });
        QMimeData data;
        data.setText(QStringLiteral("d"));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Memo, &event);
    };
    // Each command runs once on the edited editor and once on a freshly built one; paste reads the
    // clipboard set before the loop.
    const std::vector<std::pair<const char*, std::function<void(TktSyntaxMemo&)>>> users = {
        {"typing", [](TktSyntaxMemo& M) { press(M, {type("x")}); }},
        {"paste", [](TktSyntaxMemo& M) { press(M, {key(Qt::Key_V, Qt::ControlModifier)}); }},
        {"backspace", [](TktSyntaxMemo& M) { press(M, {key(Qt::Key_Backspace)}); }},
        {"delete", [](TktSyntaxMemo& M) { press(M, {key(Qt::Key_Delete)}); }},
        {"tab", [](TktSyntaxMemo& M) { press(M, {key(Qt::Key_Tab)}); }},
        {"a drop", drop},
    };
    // A two-line clipboard makes paste insert a line break, so a stale selection would shift lines
    // as well as columns.
    SetClipboard("p\nq");
    for (const Remover& r : removers) {
        for (const auto& [userName, user] : users) {
            // Seven removers times six commands give 42 combinations, each on its own editor.
            SCOPED_TRACE(testing::Message() << r.Name << ", then " << userName);
            TktSyntaxMemo memo;
            // Both editors get the same syntax type, so they differ only in how they reached their
            // state.
            memo.SetSyntaxType(stCpp);
            edit(memo, r.Before, r.Caret, r.Keys);
            EXPECT_EQ(memo.Lines(), r.After);
            EXPECT_EQ(memo.GetPos(), r.CaretAfter);
            // A selection must remain exactly when the row names one.
            EXPECT_EQ(memo.HasSelection(), r.SelStart.x() != 0);
            if (r.SelStart.x() != 0) {
                EXPECT_EQ(memo.SelStart(), r.SelStart);
                EXPECT_EQ(memo.SelEnd(), r.SelEnd);
            }
            // A selection beyond the lines would leave the command acting on text that does not
            // exist, so the combination is reported and the command is not run.
            if (!selectionInText(memo)) {
                ADD_FAILURE() << "selection " << memo.SelStart().x() << "," << memo.SelStart().y() << " - "
                              << memo.SelEnd().x() << "," << memo.SelEnd().y() << " outside "
                              << memo.LineCount() << " lines";
                continue;
            }
            user(memo);

            // The fresh editor is put straight into the expected state: the lines, then a
            // selection of SelEnd.x - SelStart.x columns from SelStart, then the caret.
            TktSyntaxMemo fresh;
            fresh.SetSyntaxType(stCpp);
            fresh.SetLines(r.After);
            if (r.SelStart.x() != 0) {
                fresh.SetPos(r.SelStart.x(), r.SelStart.y());
                fresh.SelectFromCaret(r.SelEnd.x() - r.SelStart.x());
            }
            // The caret is placed last, after the selection has been made.
            fresh.SetPos(r.CaretAfter.x(), r.CaretAfter.y());
            user(fresh);
            // rawLines keeps trailing blanks, so this is stricter than comparing Lines().
            EXPECT_EQ(rawLines(memo), rawLines(fresh));
            EXPECT_EQ(memo.GetPos(), fresh.GetPos());
            // The command itself must not leave a selection outside the text either.
            EXPECT_TRUE(selectionInText(memo));
        }
    }
}

TEST(SynMemoEditing, CaretMovesAndClampsAsTabled)
{
    struct Case
    {
        const char* Name;
        QPoint From;
        std::vector<Stroke> Keys;
        QPoint To;
    };
    const QStringList text = {"foo bar(baz)  ", "x", "  last line"};
    // End ignores trailing blanks: "foo bar(baz)" is 12 characters, so End goes to 13. Word right
    // from 1 crosses "foo" and its blank to 5; from 5 it crosses "bar(" to the "b" of "baz" at 9.
    // Word left from 11, inside "baz", stops at its start, 9. Up from (9, 3) keeps column 9
    // although "x" is shorter, since the caret may stand beyond a line's end.
    const std::vector<Case> cases = {
        {"left stops at column 1", {1, 2}, {key(Qt::Key_Left)}, {1, 2}},
        {"right passes the line end", {1, 2}, {key(Qt::Key_Right), key(Qt::Key_Right)}, {3, 2}},
        {"up keeps the column", {9, 3}, {key(Qt::Key_Up)}, {9, 2}},
        {"down stops at the last line", {1, 3}, {key(Qt::Key_Down)}, {1, 3}},
        {"end goes after the last non-blank", {1, 1}, {key(Qt::Key_End)}, {13, 1}},
        {"home", {7, 1}, {key(Qt::Key_Home)}, {1, 1}},
        {"ctrl+end", {1, 1}, {key(Qt::Key_End, Qt::ControlModifier)}, {12, 3}},
        {"ctrl+home", {5, 3}, {key(Qt::Key_Home, Qt::ControlModifier)}, {1, 1}},
        {"word right over a word and the blanks", {1, 1}, {key(Qt::Key_Right, Qt::ControlModifier)}, {5, 1}},
        {"word right over punctuation", {5, 1}, {key(Qt::Key_Right, Qt::ControlModifier)}, {9, 1}},
        {"word right at the line end goes to the next line", {20, 1}, {key(Qt::Key_Right, Qt::ControlModifier)}, {2, 2}},
        {"word left", {8, 1}, {key(Qt::Key_Left, Qt::ControlModifier)}, {5, 1}},
        {"word left from inside a word", {11, 1}, {key(Qt::Key_Left, Qt::ControlModifier)}, {9, 1}},
        {"word left stays on its line", {1, 2}, {key(Qt::Key_Left, Qt::ControlModifier)}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TktSyntaxMemo memo;
        edit(memo, text, c.From, c.Keys);
        EXPECT_EQ(memo.GetPos(), c.To);
    }

    // SetPos clamps: columns to 1..1024 and lines to 1..line count, so (5000, -3) gives (1024, 1)
    // and (0, 99) gives (1, 2).
    TktSyntaxMemo memo;
    memo.SetLines({"ab", "cd"});
    memo.SetPos(5000, -3);
    EXPECT_EQ(memo.GetPos(), QPoint(1024, 1));
    memo.SetPos(0, 99);
    EXPECT_EQ(memo.GetPos(), QPoint(1, 2));
}

TEST(SynMemoEditing, ShiftExtendsTheSelectionAndCopyYieldsIt)
{
    TktSyntaxMemo memo;
    memo.SetLines({"abcdef", "ghi"});
    memo.SetPos(2, 1);
    press(memo, {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier),
                 key(Qt::Key_Right, Qt::ShiftModifier)});
    // Three Shift+Right from column 2 select columns 2 to 4; SelEnd, at 5, stands one past the
    // last selected character.
    EXPECT_EQ(memo.SelStart(), QPoint(2, 1));
    EXPECT_EQ(memo.SelEnd(), QPoint(5, 1));
    EXPECT_EQ(memo.SelText(), "bcd");

    // Shift+Down moves the end to (5, 2), beyond the three characters of "ghi", so the text stops
    // at the line end.
    press(memo, {key(Qt::Key_Down, Qt::ShiftModifier)});
    EXPECT_EQ(memo.SelText(), "bcdef\nghi") << "an end beyond its line is cut to the line";
    press(memo, {key(Qt::Key_Left)});
    EXPECT_FALSE(memo.HasSelection()) << "a move without Shift drops the selection";

    // The caret starts at column 5, past the end of "ab", before Shift+Down.
    memo.SetLines({"ab", "cd"});
    memo.SetPos(5, 1);
    press(memo, {key(Qt::Key_Down, Qt::ShiftModifier)});
    EXPECT_EQ(memo.SelText(), "cd") << "a start beyond its line moves to the next line";
}

TEST(SynMemoEditing, ClipboardCutCopyPaste)
{
    TktSyntaxMemo memo;
    memo.SetLines({"abcdef"});
    memo.SetPos(2, 1);
    press(memo, {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier)});
    press(memo, {key(Qt::Key_C, Qt::ControlModifier)});
    EXPECT_EQ(GetClipboard(), "bc");
    // Ctrl+X removes the copied "bc" and the caret stays at column 2.
    press(memo, {key(Qt::Key_X, Qt::ControlModifier)});
    EXPECT_EQ(memo.Lines(), QStringList{"adef"});

    // Mixed line endings pasted at column 2 of "adef" split it as "a"+"x", "y", "z"+"def", leaving
    // the caret right after "z" at (2, 3).
    SetClipboard("x\r\ny\rz");
    press(memo, {key(Qt::Key_V, Qt::ControlModifier)});
    EXPECT_EQ(memo.Lines(), (QStringList{"ax", "y", "zdef"})) << "CR LF and CR become line breaks";
    EXPECT_EQ(memo.GetPos(), QPoint(2, 3));

    SetClipboard(QString());
    // Shift+Insert is the other paste key; with nothing on the clipboard the lines and caret stay.
    press(memo, {key(Qt::Key_Insert, Qt::ShiftModifier)});
    EXPECT_EQ(memo.Lines(), (QStringList{"ax", "y", "zdef"})) << "an empty clipboard inserts nothing";
}

TEST(SynMemoEditing, ReadOnlyChangesNothing)
{
    // Every editing stroke, including those that need a selection, which Shift+Right makes first.
    const std::vector<std::vector<Stroke>> strokes = {
        {key(Qt::Key_Backspace)},
        {key(Qt::Key_Delete)},
        {key(Qt::Key_Return)},
        {key(Qt::Key_Tab)},
        {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Tab)},
        {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Backtab, Qt::ShiftModifier)},
        {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_X, Qt::ControlModifier)},
        {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Delete, Qt::ShiftModifier)},
        {key(Qt::Key_V, Qt::ControlModifier)},
        {key(Qt::Key_Y, Qt::ControlModifier)},
        {key(Qt::Key_Z, Qt::ControlModifier)},
        {type("q")},
    };
    SetClipboard("clip");
    for (size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE(i);
        TktSyntaxMemo memo;
        memo.SetLines({"  ab", "cd"});
        memo.SetPos(3, 1);
        // Typing before read-only is set gives the undo list an entry, so Ctrl+Z has something it
        // must refuse to take back; "x" at column 3 of "  ab" makes "  xab".
        press(memo, {type("x")});
        memo.SetReadOnly(true);
        int changes = 0;
        // The handler is attached after the typing, so only strokes made under read-only are
        // counted.
        memo.SetOnChange([&](TktSyntaxMemo*) { ++changes; });
        press(memo, strokes[i]);
        EXPECT_EQ(memo.Lines(), (QStringList{"  xab", "cd"}));
        EXPECT_EQ(changes, 0);
    }
}

TEST(SynMemoEditing, EveryEditRaisesTheChangeNotificationDeleteLineToo)
{
    const std::vector<std::vector<Stroke>> strokes = {
        {type("a")}, {key(Qt::Key_Return)}, {key(Qt::Key_Backspace)}, {key(Qt::Key_Delete)},
        {key(Qt::Key_Y, Qt::ControlModifier)}, {key(Qt::Key_Tab)},
    };
    for (size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE(i);
        TktSyntaxMemo memo;
        memo.SetLines({"ab", "cd"});
        memo.SetPos(2, 1);
        int changes = 0;
        memo.SetOnChange([&](TktSyntaxMemo* Sender) {
            EXPECT_EQ(Sender, &memo);
            ++changes;
        });
        press(memo, strokes[i]);
        // At least one: a command may raise the notification more than once.
        EXPECT_GE(changes, 1);
        EXPECT_TRUE(memo.Modified());
    }
}

TEST(SynMemoEditing, UndoKeepsThe32LatestEntries)
{
    TktSyntaxMemo memo;
    // Forty single-letter keystrokes, a to z and then a to n, each an undo entry.
    for (int i = 0; i < 40; ++i)
        press(memo, {type(QString(QChar(u'a' + i % 26)))});
    EXPECT_EQ(memo.UndoCount(), 32);
    // Only 32 entries are kept, so the extra 8 undos find nothing and the first 8 letters stay
    // with the caret after them at 9.
    for (int i = 0; i < 40; ++i)
        memo.Undo();
    EXPECT_EQ(memo.Lines(), QStringList{"abcdefgh"}) << "the first 8 keystrokes cannot be undone";
    EXPECT_EQ(memo.GetPos(), QPoint(9, 1));
}

TEST(SynMemoEditing, UndoPastLine99999KeepsCaretAndTextApart)
{
    QStringList lines;
    // Lines "l0" to "l100004".
    for (int i = 0; i < 100005; ++i)
        lines << QStringLiteral("l%1").arg(i);
    TktSyntaxMemo memo;
    memo.SetLines(lines);
    memo.SetPos(2, 100002);
    press(memo, {type("Z")});
    EXPECT_EQ(memo.RawLine(100001), "lZ100001");
    // Undo must bring back both the text and the caret at (2, 100002) exactly.
    memo.Undo();
    EXPECT_EQ(memo.Lines(), lines);
    EXPECT_EQ(memo.GetPos(), QPoint(2, 100002));
}

TEST(SynMemoEditing, SetLinesResetsTheEditor)
{
    TktSyntaxMemo memo;
    memo.SetLines({"a", "b", "c"});
    memo.SetPos(2, 3);
    press(memo, {type("xy"), key(Qt::Key_Left, Qt::ShiftModifier)});
    // SetLines discards the undo list, caret, scroll offset and selection, so the Undo below has
    // nothing to take back.
    memo.SetLines({"new  ", "text"});
    EXPECT_EQ(memo.UndoCount(), 0);
    EXPECT_EQ(memo.GetPos(), QPoint(1, 1));
    EXPECT_EQ(memo.Offset(), QPoint(0, 0));
    EXPECT_FALSE(memo.HasSelection());
    EXPECT_EQ(memo.Lines(), (QStringList{"new", "text"})) << "trailing blanks are stripped on reading";
    memo.Undo();
    EXPECT_EQ(memo.Lines(), (QStringList{"new", "text"}));

    // An empty list still leaves one empty line, and a line holding "\n" is split into separate
    // lines.
    memo.SetLines({});
    EXPECT_EQ(memo.Lines(), QStringList{QString()});
    memo.SetLines({"a\nb", "c"});
    EXPECT_EQ(memo.Lines(), (QStringList{"a", "b", "c"}));
}

TEST(SynMemoEditing, BookmarksToggleJumpAndFollowJoinedLines)
{
    TktSyntaxMemo memo;
    memo.SetLines({"1", "2", "3", "4", "5", "6", "7"});
    memo.SetPos(1, 4);
    press(memo, {key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier)});
    EXPECT_EQ(memo.IsBookmark(3), 3);
    press(memo, {key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier)});
    EXPECT_EQ(memo.IsBookmark(3), -1) << "pressed again it goes";
    // The symbol a layout puts on the digit key counts as the digit.
    press(memo, {key(Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier)});
    EXPECT_EQ(memo.Bookmark(3), 3);
    press(memo, {key(Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier)});
    EXPECT_EQ(memo.Bookmark(5), -1) << "a line holding another bookmark is left alone";
    // From (3, 1), Ctrl+3 jumps to column 1 of the line holding bookmark 3.
    memo.SetPos(3, 1);
    press(memo, {key(Qt::Key_3, Qt::ControlModifier)});
    EXPECT_EQ(memo.GetPos(), QPoint(1, 4));

    // Delete at the end of line 3 joins line 4 into it.
    memo.AddBookmark(5, 6);
    // Before the join, bookmark 6 is on index 5, bookmark 2 on index 1 and bookmark 3 on index 3,
    // the line being joined.
    memo.AddBookmark(1, 2);
    memo.SetPos(2, 3);
    press(memo, {key(Qt::Key_Delete)});
    EXPECT_EQ(memo.Lines(), (QStringList{"1", "2", "34", "5", "6", "7"}));
    EXPECT_EQ(memo.Bookmark(6), 4) << "line 6 moves to line 5";
    EXPECT_EQ(memo.Bookmark(2), 1) << "line 2 stays";
    EXPECT_EQ(memo.Bookmark(3), 2) << "the joined line's mark goes with its text";

    // Return at (1, 1) pushes every line down one, so each mark moves with it: 6 from 4 to 5 and 2
    // from 1 to 2.
    memo.SetPos(1, 1);
    press(memo, {key(Qt::Key_Return)});
    EXPECT_EQ(memo.Bookmark(6), 5);
    EXPECT_EQ(memo.Bookmark(2), 2);
}

TEST(SynMemoEditing, TabReachesTheEditorBeforeFocusNavigation)
{
    QWidget host;
    auto* memo = new TktSyntaxMemo(&host);
    // The line edit gives focus navigation a next widget, so the test shows whether Tab and
    // Shift+Tab reach the editor instead of moving the focus.
    auto* other = new QLineEdit(&host);
    other->move(0, 250);
    host.resize(300, 300);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host, testsupport::kHangGuardMs));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(memo->hasFocus());
    // Tab puts two blanks on the empty line; RawLine shows them where Lines() would strip them.
    EXPECT_EQ(memo->RawLine(0), "  ");
    EXPECT_EQ(memo->GetPos(), QPoint(3, 1));
    QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(memo->hasFocus());
}

TEST(SynMemoEditing, SettingsClampAssignAndRegister)
{
    TktBorderSettings border;
    EXPECT_EQ(border.Width(), 1);
    EXPECT_EQ(border.Fill().Color, 0xFFC0C0C0u);
    // Border width is clamped to 0..3: 5 becomes 3, -2 becomes 0 and 2 stays.
    for (auto [in, out] : std::vector<std::pair<int, int>>{{5, 3}, {-2, 0}, {2, 2}}) {
        border.SetWidth(in);
        EXPECT_EQ(border.Width(), out);
    }
    TktFontSettings font;
    EXPECT_EQ(font.Font().Family, "Courier New");
    EXPECT_EQ(font.Font().Size, 13);
    TktFontSettings other;
    other.SetFill({bkSolid, 0xFF123456});
    other.SetFont({"Tahoma", 8, {fsBold}});
    font.Assign(&other);
    EXPECT_EQ(font.Fill().Color, 0xFF123456u);
    EXPECT_EQ(font.Font(), other.Font());
    // Assign accepts another font settings object; a border settings source throws.
    EXPECT_THROW(font.Assign(&border), std::exception);

    TktSyntaxMemo memo;
    memo.SetBorder(border);
    // SetBorder takes the width 2 left by the last clamp step.
    EXPECT_EQ(memo.Border().Width(), 2);

    // After designer initialization both settings classes can be looked up by name in the class
    // registry.
    pgnDesignerInitialize();
    for (const char* name : {"TktFontSettings", "TktBorderSettings"}) {
        const rtl::ClassInfo* cls = rtl::findClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Name(), name);
    }
}

} // namespace
