// The code editor's settings classes, its text model, editing commands, key map and mouse.

#include "designer/editor/kt_synmemo.h"

#include "model/pgnFMX.h"
#include "platform/TextMeasurer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

bool isBlank(QChar C)
{
    // Treats the space and every control code (0–32) as blank, so trailing tabs and stray control
    // characters are trimmed as well.
    return C.unicode() <= 32;
}

QString trimRight(const QString& S)
{
    // Walks back over trailing blanks; when none are found the original string is returned
    // unchanged.
    qsizetype n = S.size();
    while (n > 0 && isBlank(S[n - 1]))
        --n;
    return n == S.size() ? S : S.left(n);
}

QString pad(int N)
{
    // Zero or negative counts give an empty string, so callers may pass a shortfall that can come
    // out negative.
    return N > 0 ? QString(N, u' ') : QString();
}

// Letters, digits, the underscore and everything from U+007F up.
bool isWordChar(QChar C)
{
    const char16_t c = C.unicode();
    // Counting every code point from U+007F up means non-ASCII letters join words for word moves
    // and double-click selection.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0x7F;
}

// Line ends of pasted or dropped text may be CR, LF or CR LF; the editor keeps LF.
QString normaliseBreaks(QString S)
{
    // CR LF has to be replaced before lone CR; in the other order each CR LF would become two line
    // breaks.
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    S.replace(u'\r', u'\n');
    return S;
}

qint64 posKey(const QPoint& P)
{
    // Orders (column, line) points by line, then column, with MaxLength as the line stride: for
    // columns 1..MaxLength, (5,2) gives 2*MaxLength+5, which sorts before (1,3).
    return qint64(P.y()) * TktSyntaxMemo::MaxLength + P.x();
}

// The digit of a key pressed with Ctrl+Shift: the digit key itself, the symbol a US layout puts
// on it, or (on X11) the hardware code of the digit row.
int shiftedDigit(int Key, quint32 NativeScanCode)
{
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return Key - Qt::Key_0;
    // Index d holds the symbol sharing digit key d, so ')' at index 0 yields 0 and '!' at index 1
    // yields 1.
    static const char16_t symbols[] = u")!@#$%^&*(";
    for (int d = 0; d < 10; ++d)
        if (Key == int(symbols[d]))
            return d;
    // Codes 10 to 19 map through subtracting 9 and taking modulo 10, so 10 gives 1 and 19 gives 0.
    if (NativeScanCode >= 10 && NativeScanCode <= 19 && QGuiApplication::platformName() == u"xcb")
        return int(NativeScanCode - 9) % 10;
    // -1 tells the caller the key is not a digit.
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings

const rtl::EnumInfo& TSyntaxTypeInfo()
{
    // Built on the first call and then shared by every caller as a function-local static.
    static const rtl::EnumInfo info(QStringLiteral("TSyntaxType"),
                                    {"stPascal", "stCpp", "stJs", "stVB", "stSQL", "stText"});
    return info;
}

TSyntaxType ktSyntaxTypeOfLanguage(const QString& LangName)
{
    // Case-insensitive match on three language names; any other name, the empty one included,
    // falls back to stPascal.
    if (LangName.compare(u"C++Script", Qt::CaseInsensitive) == 0)
        return stCpp;
    if (LangName.compare(u"JScript", Qt::CaseInsensitive) == 0)
        return stJs;
    if (LangName.compare(u"BasicScript", Qt::CaseInsensitive) == 0)
        return stVB;
    return stPascal;
}

TktFontSettings::TktFontSettings() = default;

const rtl::ClassInfo& TktFontSettings::staticClassInfo()
{
    // Class description built once; it publishes no properties, and its factory ignores the owner
    // component it receives.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktFontSettings>(QStringLiteral("TktFontSettings"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktFontSettings; })
            .build();
    return info;
}

void TktFontSettings::Assign(const rtl::Persistent* Source)
{
    // A source of another kind is handed to the base class to handle.
    const auto* other = dynamic_cast<const TktFontSettings*>(Source);
    if (other == nullptr) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FFill = other->FFill;
    FFont = other->FFont;
}

const rtl::ClassInfo& TktBorderSettings::staticClassInfo()
{
    // Width is published through SetWidth with a default of 1, so every value set by streaming is
    // clamped too.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktBorderSettings>(QStringLiteral("TktBorderSettings"), &rtl::Persistent::staticClassInfo())
            .integer(QStringLiteral("Width"), &TktBorderSettings::Width, &TktBorderSettings::SetWidth)
            .def(1)
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktBorderSettings; })
            .build();
    return info;
}

void TktBorderSettings::SetWidth(int Value)
{
    // Widths outside 0..3 are clamped, e.g. 5 becomes 3 and -2 becomes 0.
    FWidth = std::clamp(Value, 0, 3);
}

void TktBorderSettings::Assign(const rtl::Persistent* Source)
{
    const auto* other = dynamic_cast<const TktBorderSettings*>(Source);
    if (other == nullptr) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FFill = other->FFill;
    // Copies through SetWidth so the 0..3 range holds for assigned values as well.
    SetWidth(other->FWidth);
}

// ---------------------------------------------------------------------------------------------
// Construction

TktSyntaxMemo::TktSyntaxMemo(QWidget* Parent)
    : QWidget(Parent), FText{QString()}, FBorder(std::make_unique<TktBorderSettings>()),
      FFontSettings(std::make_unique<TktFontSettings>()), FTextAttr(std::make_unique<TktFontSettings>()),
      FCommentAttr(std::make_unique<TktFontSettings>()), FKeywordAttr(std::make_unique<TktFontSettings>()),
      FStringAttr(std::make_unique<TktFontSettings>())
{
    // -1 marks an unused slot; used slots hold zero-based line indexes.
    FBookmarks.fill(-1);
    FCommentAttr->SetFill({bkSolid, 0xFF008000});
    FKeywordAttr->SetFill({bkSolid, 0xFF000080});
    FStringAttr->SetFill({bkSolid, 0xFF000080});
    // Only the style of the attribute's current font changes; the rest of the font stays as
    // constructed.
    auto styled = [](TktFontSettings& S, TFontStyles Style) {
        TCanvasFont f = S.Font();
        f.Style = Style;
        S.SetFont(f);
    };
    styled(*FCommentAttr, {fsItalic});
    styled(*FKeywordAttr, {fsBold});

    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    FVScroll = new QScrollBar(Qt::Vertical, this);
    FVScroll->setFocusPolicy(Qt::NoFocus); // the editor keeps the focus
    FVScroll->setVisible(false);
    QObject::connect(FVScroll, &QScrollBar::valueChanged, this, [this](int V) { ScrollBarChanged(V); });

    FPopupMenu = new QMenu(this);
    FPopupMenu->addAction(QStringLiteral("Cut"), this, [this] { CutToClipboard(); });
    FPopupMenu->addAction(QStringLiteral("Copy"), this, [this] { CopyToClipboard(); });
    FPopupMenu->addAction(QStringLiteral("Paste"), this, [this] { PasteFromClipboard(); });

    FBlink = new QTimer(this);
    // Each tick flips the caret and repaints only its rectangle, rounded outward and widened by
    // one pixel on each side so the old caret is fully covered.
    QObject::connect(FBlink, &QTimer::timeout, this, [this] {
        FCaretOn = !FCaretOn;
        update(FCaretRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    });

    FRules = &RulesOf(FSyntaxType);
    // The text starts as one empty line, so LineCount() is at least 1 when SetPos clamps the row.
    SetAllLines({QString()});
    MeasureCell();
    resize(200, 200);
    // Gutter and footer are switched on only once the memo has a parent; event() repeats this on
    // later parent changes.
    if (Parent != nullptr)
        ParentChanged();
}

TktSyntaxMemo::~TktSyntaxMemo() = default;

void TktSyntaxMemo::ParentChanged()
{
    SetShowGutter(true);
    SetShowFooter(true);
}

// ---------------------------------------------------------------------------------------------
// Text model

QString TktSyntaxMemo::RawLine(int Index) const
{
    // Out-of-range indexes, negative ones included, give an empty string instead of failing.
    return Index >= 0 && Index < LineCount() ? FText[Index] : QString();
}

QString TktSyntaxMemo::LineAt(int Index) const
{
    // Stored lines may keep trailing blanks; LineAt hides them, so column math treats them as
    // absent.
    return trimRight(RawLine(Index));
}

int TktSyntaxMemo::LineLength(int Index) const
{
    // Length of the trimmed line, so trailing blanks do not count; a negative index gives 0.
    return Index < 0 ? 0 : static_cast<int>(LineAt(Index).size());
}

// Returns the 1-based column of the first non-space character, e.g. 3 for "  x"; an empty or
// all-blank line gives 1.
int TktSyntaxMemo::GetLineBegin(int Index) const
{
    const QString s = LineAt(Index);
    for (int i = 0; i < s.size(); ++i)
        if (s[i] != u' ')
            return i + 1;
    return 1;
}

QStringList TktSyntaxMemo::Lines() const
{
    QStringList result;
    result.reserve(FText.size());
    for (const QString& line : FText)
        result << trimRight(line);
    return result;
}

void TktSyntaxMemo::SetLines(const QStringList& Value)
{
    // Lines that hold line breaks of their own are split, so the line structure stays one list.
    QStringList lines;
    lines.reserve(Value.size());
    for (const QString& line : Value) {
        // A line such as "a\r\nb" becomes the two lines "a" and "b".
        if (line.contains(u'\n') || line.contains(u'\r'))
            lines << normaliseBreaks(line).split(u'\n');
        else
            lines << line;
    }
    SetAllLines(std::move(lines));
    // Snapshots of the old text no longer apply, so the history is dropped and the view returns to
    // the top-left.
    FUndo.clear();
    FOffset = QPoint(0, 0);
    SetPos(1, 1);
    update();
}

void TktSyntaxMemo::AddUndo()
{
    // Each entry is a full copy of the text plus the caret, taken before a change; past MaxUndo
    // entries the oldest is dropped.
    FUndo.push_back(UndoEntry{FPos, FText});
    if (FUndo.size() > MaxUndo)
        FUndo.pop_front();
}

void TktSyntaxMemo::DoChange()
{
    // Edits end here to mark the memo modified and notify FOnChange.
    FModified = true;
    if (FOnChange)
        FOnChange(this);
}

void TktSyntaxMemo::ClearSel()
{
    // Repaints only when there was a selection to erase.
    if (HasSelection())
        update();
    FSelStart = FSelEnd = QPoint(0, 0);
}

void TktSyntaxMemo::AddSel()
{
    // A new selection is anchored at FTempPos, the caret before the key or mouse move, so further
    // moves keep the same anchor.
    if (!HasSelection())
        FSelStart = FTempPos;
    FSelEnd = FPos;
    update();
}

void TktSyntaxMemo::CorrectBookmark(int Line, int Delta)
{
    for (int& b : FBookmarks)
        if (b >= Line)
            b = std::max(b + Delta, 0);
}

void TktSyntaxMemo::OrderedSelection(QPoint& Start, QPoint& End) const
{
    if (!HasSelection()) {
        Start = FPos;
        End = FPos;
    } else if (posKey(FSelStart) <= posKey(FSelEnd)) {
        Start = FSelStart;
        End = FSelEnd;
    } else {
        Start = FSelEnd;
        End = FSelStart;
    }
    // End becomes inclusive, one column before the end caret: a selection from (1,1) to (4,1)
    // covers columns 1..3. With no selection End lies left of Start, an empty range.
    End.rx() -= 1;
}

QString TktSyntaxMemo::SelText() const
{
    if (!HasSelection())
        return QString();
    QPoint s, e;
    OrderedSelection(s, e);
    // A start past the trimmed line end begins the text at the next line's first column.
    if (s.x() > LineLength(s.y() - 1))
        s = QPoint(1, s.y() + 1);
    // The end is cut to the trimmed length, so trailing blanks and virtual space past the line end
    // are never returned.
    e.rx() = std::min(e.x(), LineLength(e.y() - 1));
    // Empty after clamping, e.g. a selection lying only in blank space past a line end.
    if (s.y() > e.y() || (s.y() == e.y() && e.x() < s.x()))
        return QString();
    if (s.y() == e.y())
        return RawLine(s.y() - 1).mid(s.x() - 1, e.x() - s.x() + 1);
    QString text = RawLine(s.y() - 1).mid(s.x() - 1);
    for (int y = s.y() + 1; y < e.y(); ++y)
        text += u'\n' + RawLine(y - 1);
    // Inner lines are copied whole, trailing blanks included; lines are joined with LF.
    return text + u'\n' + RawLine(e.y() - 1).left(e.x());
}

void TktSyntaxMemo::SetSelText(const QString& Value)
{
    if (FReadOnly)
        return;
    AddUndo();
    QPoint s, e;
    OrderedSelection(s, e);
    // When the range starts in virtual space past the stored text, the line is padded with spaces
    // so the new text lands at the caret's column.
    QString first = FText[s.y() - 1];
    if (first.size() < s.x() - 1)
        first += pad(s.x() - 1 - static_cast<int>(first.size()));
    e.rx() = std::min(e.x(), LineLength(e.y() - 1));
    const QString inserted = normaliseBreaks(Value);
    // E.g. replacing columns 3..4 of "abcdef" with "X" joins "ab" + "X" + "ef", and the caret goes
    // to column 3 + 1 = 4.
    QString joined = first.left(s.x() - 1) + inserted;
    int lastLine = s.y();
    // e.x() >= s.x() means the range is non-empty on its line; otherwise nothing is removed and
    // the rest of the first line follows the inserted text.
    if (e.y() > s.y() || e.x() >= s.x()) {
        joined += (e.y() == s.y() ? first : FText[e.y() - 1]).mid(e.x());
        lastLine = e.y();
    } else {
        joined += first.mid(s.x() - 1);
    }
    const QStringList newLines = joined.split(u'\n');
    // Number of old lines replaced, from the first selected line through the last one touched.
    const int removed = lastLine - s.y() + 1;
    const int delta = static_cast<int>(newLines.size()) - removed;
    // Bookmarks after the replaced lines follow their text; those on removed lines stay inside it.
    for (int& b : FBookmarks) {
        if (b >= lastLine)
            b += delta;
        else if (b >= s.y())
            b = std::min<int>(b, s.y() - 1 + static_cast<int>(newLines.size()) - 1);
    }
    const qsizetype breakAt = inserted.lastIndexOf(u'\n');
    const QPoint caret = breakAt < 0 ? QPoint(s.x() + static_cast<int>(inserted.size()), s.y())
                                     : QPoint(static_cast<int>(inserted.size() - breakAt), s.y() + static_cast<int>(inserted.count(u'\n')));
    // Bookmarks and the caret are computed from the old positions before the lines are replaced.
    ReplaceLines(s.y() - 1, removed, newLines);
    ClearSel();
    SetPos(caret.x(), caret.y());
    DoChange();
    update();
}

void TktSyntaxMemo::Undo()
{
    if (FReadOnly || FUndo.empty())
        return;
    // Takes the newest snapshot and replaces the whole text and caret with it; DoChange runs last
    // so listeners see the restored state.
    UndoEntry entry = std::move(FUndo.back());
    FUndo.pop_back();
    SetAllLines(std::move(entry.Text));
    SetPos(entry.Caret.x(), entry.Caret.y());
    update();
    DoChange();
}

void TktSyntaxMemo::UpdateView()
{
    UpdateSyntax();
    update();
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void TktSyntaxMemo::CopyToClipboard()
{
    // Without a selection the clipboard is left untouched.
    if (HasSelection())
        SetClipboard(SelText());
}

void TktSyntaxMemo::CutToClipboard()
{
    if (FReadOnly || !HasSelection())
        return;
    SetClipboard(SelText());
    // Cut is a copy followed by replacing the selection with nothing, which records one undo
    // entry.
    SetSelText(QString());
}

void TktSyntaxMemo::PasteFromClipboard()
{
    if (FReadOnly)
        return;
    const QString text = GetClipboard();
    // An empty clipboard changes nothing and records no undo entry.
    if (!text.isEmpty())
        SetSelText(text);
}

// ---------------------------------------------------------------------------------------------
// Caret

void TktSyntaxMemo::SelectFromCaret(int Length)
{
    // Selects Length characters right of the caret and leaves the caret at the end; zero or
    // negative lengths only clear the selection, and SetPos may stop the end short at MaxLength.
    ClearSel();
    if (Length <= 0)
        return;
    FSelStart = FPos;
    SetPos(FPos.x() + Length, FPos.y());
    FSelEnd = FPos;
    update();
}

void TktSyntaxMemo::SetPos(int X, int Y)
{
    // Any caret move dismisses a shown message.
    if (!FMessage.isEmpty()) {
        FMessage.clear();
        update();
    }
    CheckSize();
    // Columns may go past the line end up to MaxLength (virtual space); rows stay within the text.
    X = std::clamp(X, 1, MaxLength);
    Y = std::clamp(Y, 1, LineCount());
    if (FPos != QPoint(X, Y))
        UpdateCaretPosition();
    FPos = QPoint(X, Y);
    // Scrolling is adjusted only once the window's size in cells is known.
    if (FWindowSize.x() != 0 && FWindowSize.y() != 0) {
        const QPoint old = FOffset;
        // An offset past the text, e.g. after lines were removed, is pulled back to the last line.
        if (FOffset.y() >= LineCount())
            FOffset.ry() = LineCount() - 1;
        // Keeps the caret column in view: with a 40-column window at offset 0, moving to column 45
        // sets the offset to 5.
        if (X > FOffset.x() + FWindowSize.x())
            FOffset.rx() = X - FWindowSize.x();
        else if (X <= FOffset.x())
            FOffset.rx() = X - 1;
        // Both directions are checked, so a move that leaves the view on both axes stays visible.
        if (Y > FOffset.y() + FWindowSize.y())
            FOffset.ry() = Y - FWindowSize.y();
        else if (Y <= FOffset.y())
            FOffset.ry() = Y - 1;
        if (FOffset != old)
            update();
    }
    ShowCaret();
    UpdateScrollBar();
    if (FOnCaretMove)
        FOnCaretMove(this);
}

void TktSyntaxMemo::SelectAll()
{
    FSelStart = QPoint(1, 1);
    // The caret ends after the last character of the last line, which also becomes the selection
    // end.
    SetPos(LineLength(LineCount() - 1) + 1, LineCount());
    FSelEnd = FPos;
    update();
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

int TktSyntaxMemo::IsBookmark(int Line) const
{
    // Returns the lowest bookmark number on the zero-based line, or -1 if none is there.
    for (int n = 0; n < 10; ++n)
        if (FBookmarks[n] == Line)
            return n;
    return -1;
}

void TktSyntaxMemo::AddBookmark(int Line, int Number)
{
    // Numbers outside 0..9 are ignored; setting a number moves it off any line it held.
    if (Number >= 0 && Number < 10) {
        FBookmarks[Number] = Line;
        update();
    }
}

void TktSyntaxMemo::DeleteBookmark(int Number)
{
    if (Number >= 0 && Number < 10) {
        FBookmarks[Number] = -1;
        update();
    }
}

void TktSyntaxMemo::GotoBookmark(int Number)
{
    // Bookmarks store zero-based lines, so one is added for the 1-based row; unset slots do
    // nothing.
    if (Number >= 0 && Number < 10 && FBookmarks[Number] >= 0)
        SetPos(1, FBookmarks[Number] + 1);
}

void TktSyntaxMemo::DoToggleBookmark(int Number)
{
    // A line without a bookmark gets this number, moving it from any other line; the same number
    // is removed; a different number already on the line leaves everything unchanged.
    const int line = FPos.y() - 1;
    const int present = IsBookmark(line);
    if (present < 0)
        AddBookmark(line, Number);
    else if (present == Number)
        DeleteBookmark(Number);
}

// ---------------------------------------------------------------------------------------------
// Editing commands

void TktSyntaxMemo::DoReturn()
{
    if (FReadOnly)
        return;
    // One undo entry before the split, so that Undo takes back the whole Return.
    AddUndo();
    const int y = FPos.y();
    const QString line = FText[y - 1];
    // Indentation for the new line: the caret column on a blank line, else the first non-blank
    // column; caret at 5 in "    x" gives 5, so four spaces.
    const int indent = LineAt(y - 1).isEmpty() ? FPos.x() : GetLineBegin(y - 1);
    // Splits at the caret but never past the stored text, so a caret in virtual space yields an
    // empty second part.
    const int cut = std::min<int>(FPos.x() - 1, static_cast<int>(line.size()));
    ReplaceLines(y - 1, 1, {line.left(cut), line.mid(cut)});
    // Bookmarks from the old next line onward move down one; the current line's stays.
    CorrectBookmark(y, 1);
    ClearSel();
    SetPos(1, y + 1);
    // State recorded before SetSelText so the undo entry it adds can be recognised and dropped.
    const bool readOnly = FReadOnly;
    const auto undoSize = FUndo.size();
    SetSelText(pad(indent - 1));
    // The indentation belongs to the same step as the split.
    if (!readOnly && FUndo.size() > undoSize)
        FUndo.pop_back();
}

bool TktSyntaxMemo::DeleteSelectionFirst()
{
    // Any delete key dismisses a shown message, even when no selection exists.
    if (!FMessage.isEmpty()) {
        FMessage.clear();
        update();
    }
    // Returns true when a selection was removed, so the delete keys act on it instead of on one
    // character.
    if (!HasSelection())
        return false;
    SetSelText(QString());
    return true;
}

void TktSyntaxMemo::DoBackspace()
{
    if (FReadOnly || DeleteSelectionFirst())
        return;
    const int x = FPos.x();
    const int y = FPos.y();
    if (x > 1) {
        const QString line = LineAt(y - 1);
        // On a blank line or at the line's indentation, Backspace removes a whole indentation step
        // instead of one space.
        if (line.isEmpty() || x == GetLineBegin(y - 1)) {
            // Back to the indentation of the nearest line above that is indented less.
            int target = -1;
            if (y > 1) {
                for (int i = y - 2; i >= 0 && target < 0; --i)
                    if (!LineAt(i).isEmpty() && GetLineBegin(i) < x)
                        target = GetLineBegin(i);
                // If every line above is blank or indented at least as far, and the first line is
                // blank, the line is outdented to column 1.
                if (target < 0 && LineAt(0).isEmpty())
                    target = 1;
            }
            if (target < 0)
                target = x - 1;
            // E.g. caret at 5 on "    x" under a line starting at column 3 selects columns 3..4
            // and deletes those two spaces through SetSelText.
            FSelStart = QPoint(target, y);
            FSelEnd = QPoint(x, y);
            SetSelText(QString());
            return;
        }
        AddUndo();
        // In virtual space past the stored text nothing is removed, but the caret still moves
        // left.
        if (x - 1 <= FText[y - 1].size())
            ReplaceLines(y - 1, 1, {QString(FText[y - 1]).remove(x - 2, 1)});
        SetPos(x - 1, y);
        DoChange();
        update();
        return;
    }
    if (y == 1)
        return;
    AddUndo();
    // The joined line's bookmark goes with its text into the line above.
    CorrectBookmark(y - 1, -1);
    // Trailing blanks of the line above are dropped before joining, and the caret lands at the
    // join point.
    const QString previous = LineAt(y - 2);
    ReplaceLines(y - 2, 2, {previous + FText[y - 1]});
    SetPos(static_cast<int>(previous.size()) + 1, y - 1);
    DoChange();
    update();
}

void TktSyntaxMemo::DoDelete()
{
    if (FReadOnly || DeleteSelectionFirst())
        return;
    AddUndo();
    const int x = FPos.x();
    const int y = FPos.y();
    // Inside the trimmed line one character is removed; past it the next line is joined on, after
    // the current line is padded out to the caret column.
    if (x <= LineLength(y - 1)) {
        ReplaceLines(y - 1, 1, {QString(FText[y - 1]).remove(x - 1, 1)});
    } else if (y < LineCount()) {
        QString line = FText[y - 1];
        if (line.size() < x - 1)
            line += pad(x - 1 - static_cast<int>(line.size()));
        // The removed line's bookmark goes with its text into the joined line.
        CorrectBookmark(y, -1);
        // The next line is appended without its trailing blanks.
        ReplaceLines(y - 1, 2, {line + LineAt(y)});
    }
    UpdateScrollBar();
    DoChange();
    update();
}

void TktSyntaxMemo::DoDeleteLine()
{
    if (FReadOnly)
        return;
    AddUndo();
    const int y = FPos.y();
    // The last line is emptied instead of removed, so the text keeps at least one line.
    if (y < LineCount()) {
        ReplaceLines(y - 1, 1, {});
        // Later bookmarks move up one; a bookmark on the removed line keeps its index and so marks
        // the following text.
        CorrectBookmark(y, -1);
        SetPos(FPos.x(), y);
    } else {
        ReplaceLines(y - 1, 1, {QString()});
        SetPos(1, y);
    }
    DoChange();
    update();
}

void TktSyntaxMemo::DoIndent(bool Unindent)
{
    if (FReadOnly || !HasSelection())
        return;
    QPoint s, e;
    OrderedSelection(s, e);
    const int first = s.y();
    // A selection ending at column 1 leaves that line out, since its inclusive end column is 0 and
    // nothing of it is selected.
    const int last = e.x() + 1 == 1 ? e.y() - 1 : e.y();
    if (last < first)
        return;
    AddUndo();
    QStringList lines = FText.mid(first - 1, last - first + 1);
    if (!Unindent) {
        for (QString& line : lines)
            line.prepend(QStringLiteral("  "));
    } else {
        // Unindent removes up to two spaces, but no more than the least indentation among
        // non-blank lines, keeping relative indentation: lines starting at columns 2 and 5 lose
        // one space each.
        int n = 2;
        for (int i = first - 1; i < last; ++i)
            if (!LineAt(i).isEmpty())
                n = std::min(n, GetLineBegin(i) - 1);
        for (QString& line : lines)
            if (!trimRight(line).isEmpty())
                line.remove(0, n);
    }
    ReplaceLines(first - 1, static_cast<int>(lines.size()), lines);
    DoChange();
    update();
}

void TktSyntaxMemo::DoTab(bool Shift)
{
    if (FReadOnly)
        return;
    if (HasSelection())
        DoIndent(Shift);
    else if (!Shift)
        SetSelText(QStringLiteral("  "));
}

void TktSyntaxMemo::DoWordLeft()
{
    const QString s = LineAt(FPos.y() - 1);
    // Starts from the trimmed line end when the caret is in virtual space, then skips non-word
    // characters and the word before them: from column 9 in "foo bar x" it goes to column 5, the
    // start of "bar". It never leaves the line.
    int x = std::min<int>(FPos.x(), static_cast<int>(s.size()));
    int i = x - 2;
    while (i >= 0 && !isWordChar(s[i]))
        --i;
    while (i >= 0 && isWordChar(s[i]))
        --i;
    SetPos(i + 2, FPos.y());
}

void TktSyntaxMemo::DoWordRight()
{
    int x = FPos.x();
    int y = FPos.y();
    // At or past the end of a line, the move continues from the start of the next line.
    if (x > LineLength(y - 1) && y < LineCount()) {
        ++y;
        x = 1;
    }
    const QString s = LineAt(y - 1);
    int i = x - 1;
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    while (i < s.size() && !isWordChar(s[i]))
        ++i;
    // Skips the rest of the current word and the gap after it; std::max keeps a caret in virtual
    // space from moving left.
    SetPos(std::max(i + 1, x), y);
}

void TktSyntaxMemo::DoPageUp()
{
    CheckSize();
    // A window too small for one line still pages by one, never backwards.
    const int visible = std::max(1, FWindowSize.y());
    int y = FPos.y();
    if (FOffset.y() > visible) {
        FOffset.ry() -= visible - 1;
        y -= visible - 1;
    } else if (FOffset.y() > 0) {
        y -= FOffset.y();
        FOffset.ry() = 0;
    } else {
        y = 1;
    }
    SetPos(FPos.x(), y);
    update();
}

void TktSyntaxMemo::DoPageDown()
{
    CheckSize();
    // A window too small for one line still pages by one, never backwards.
    const int visible = std::max(1, FWindowSize.y());
    int y = FPos.y();
    // At the end the offset is set to LineCount(), and SetPos then pulls it back to LineCount()-1,
    // leaving the last line at the top.
    if (LineCount() > FOffset.y() + visible) {
        FOffset.ry() += visible - 1;
        y += visible - 1;
    } else {
        FOffset.ry() = LineCount();
        y = LineCount();
    }
    SetPos(FPos.x(), y);
    update();
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TktSyntaxMemo::event(QEvent* Event)
{
    // Tab and Shift+Tab indent here; they must not move the focus to the next control.
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    } else if (Event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
        ParentChanged();
    }
    return QWidget::event(Event);
}

void TktSyntaxMemo::keyPressEvent(QKeyEvent* Event)
{
    // Unhandled keys go to QWidget, so parents and shortcuts still see them.
    if (KeyDown(Event->key(), Event->modifiers(), Event->text(), Event->nativeScanCode()))
        Event->accept();
    else
        QWidget::keyPressEvent(Event);
}

bool TktSyntaxMemo::KeyDown(int Key, Qt::KeyboardModifiers Shift, const QString& Text, quint32 NativeScanCode)
{
    // Keypad and group-switch flags are dropped, so numpad keys and keys from another layout group
    // match the plain modifier tests below.
    Shift &= ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const bool shift = Shift.testFlag(Qt::ShiftModifier);
    const bool onlyCtrl = Shift == Qt::ControlModifier;
    // The caret before this key becomes the anchor AddSel uses.
    FTempPos = FPos;

    bool navigation = true;
    switch (Key) {
    case Qt::Key_Left:
        if (ctrl)
            DoWordLeft();
        else
            SetPos(FPos.x() - 1, FPos.y());
        break;
    case Qt::Key_Right:
        if (ctrl)
            DoWordRight();
        else
            SetPos(FPos.x() + 1, FPos.y());
        break;
    case Qt::Key_Up: SetPos(FPos.x(), FPos.y() - 1); break;
    case Qt::Key_Down: SetPos(FPos.x(), FPos.y() + 1); break;
    case Qt::Key_Home:
        if (ctrl)
            SetPos(1, 1);
        else
            SetPos(1, FPos.y());
        break;
    case Qt::Key_End:
        if (ctrl)
            SetPos(LineLength(LineCount() - 1) + 1, LineCount());
        else
            SetPos(LineLength(FPos.y() - 1) + 1, FPos.y());
        break;
    case Qt::Key_PageUp: DoPageUp(); break;
    case Qt::Key_PageDown: DoPageDown(); break;
    default: navigation = false;
    }
    // Runs after the move, so with Shift the selection extends to the new caret; any other
    // navigation clears it.
    if (navigation) {
        if (shift)
            AddSel();
        else
            ClearSel();
        return true;
    }

    // Return with any modifier is not handled here.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Shift == Qt::NoModifier) {
        DoReturn();
        return true;
    }
    // Shift+Delete cuts; Ctrl+Insert copies and Shift+Insert pastes below.
    if (Key == Qt::Key_Delete) {
        if (shift)
            CutToClipboard();
        else
            DoDelete();
        return true;
    }
    if (Key == Qt::Key_Backspace) {
        DoBackspace();
        return true;
    }
    if (Key == Qt::Key_Insert && ctrl) {
        CopyToClipboard();
        return true;
    }
    if (Key == Qt::Key_Insert && shift) {
        PasteFromClipboard();
        return true;
    }
    if (Key == Qt::Key_F3) {
        if (!FLastSearch.isEmpty())
            Find(FLastSearch);
        return true;
    }
    // Ctrl+Tab and other combinations fall through unhandled.
    if (Key == Qt::Key_Tab && (Shift == Qt::NoModifier || Shift == Qt::ShiftModifier)) {
        DoTab(shift);
        return true;
    }
    if (Key == Qt::Key_Backtab) {
        DoTab(true);
        return true;
    }
    // Ctrl alone with a digit jumps to that bookmark.
    if (onlyCtrl) {
        switch (Key) {
        case Qt::Key_C: CopyToClipboard(); return true;
        case Qt::Key_V: PasteFromClipboard(); return true;
        case Qt::Key_X: CutToClipboard(); return true;
        case Qt::Key_Z: Undo(); return true;
        case Qt::Key_A: SelectAll(); return true;
        case Qt::Key_F: OpenSearchDialog(); return true;
        case Qt::Key_Y: DoDeleteLine(); return true;
        default: break;
        }
        if (Key >= Qt::Key_0 && Key <= Qt::Key_9) {
            GotoBookmark(Key - Qt::Key_0);
            return true;
        }
    }
    // Ctrl+Shift with a digit, or with the symbol it types shifted, toggles that bookmark.
    if (Shift == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const int digit = shiftedDigit(Key, NativeScanCode);
        if (digit >= 0) {
            DoToggleBookmark(digit);
            return true;
        }
    }
    // Printable text typed with no modifier or Shift alone replaces the selection; control
    // characters and DEL go to the base class.
    if ((Shift == Qt::NoModifier || Shift == Qt::ShiftModifier) && !Text.isEmpty() && Text[0].unicode() >= 32 &&
        Text[0].unicode() != 127) {
        SetSelText(Text);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Mouse and drops

QPoint TktSyntaxMemo::PointToPos(const QPointF& P) const
{
    // Before a cell size is measured, the caret position is returned unchanged.
    if (FCharWidth <= 0 || FCharHeight <= 0)
        return FPos;
    // Columns round to the nearest cell edge so a click on a character's right half puts the caret
    // after it; rows floor. With 8-pixel cells, a 40-pixel gutter and no scroll, x=62 gives
    // round(2.75)+1 = column 4.
    const double x = std::nearbyint((P.x() - FGutterWidth) / FCharWidth) + 1 + FOffset.x();
    const double y = std::floor(P.y() / FCharHeight) + 1 + FOffset.y();
    // Results may be -1, 0 or one past the end; SetPos clamps them into the text.
    return QPoint(static_cast<int>(std::clamp(x, -1.0, double(MaxLength) + 1)),
                  static_cast<int>(std::clamp(y, -1.0, double(LineCount()) + 1)));
}

void TktSyntaxMemo::mousePressEvent(QMouseEvent* Event)
{
    // Left and middle presses both place the caret and start a drag selection; other buttons go to
    // QWidget.
    if (Event->button() == Qt::LeftButton || Event->button() == Qt::MiddleButton) {
        setFocus(Qt::MouseFocusReason);
        FDown = true;
        const QPoint p = PointToPos(Event->position());
        ClearSel();
        SetPos(p.x(), p.y());
        Event->accept();
        return;
    }
    QWidget::mousePressEvent(Event);
}

void TktSyntaxMemo::mouseMoveEvent(QMouseEvent* Event)
{
    // Only moves while a button pressed here is held extend the selection.
    if (!FDown)
        return;
    FTempPos = FPos;
    const QPoint p = PointToPos(Event->position());
    if (p != FPos) {
        SetPos(p.x(), p.y());
        // A move clamped back to the same position starts no selection.
        if (FPos != FTempPos)
            AddSel();
    }
}

void TktSyntaxMemo::mouseReleaseEvent(QMouseEvent*)
{
    FDown = false;
}

void TktSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // Qt delivers the second press as this event, so nothing further needs ignoring afterwards.
    const QPoint p = PointToPos(Event->position());
    SetPos(p.x(), p.y());
    const QString s = LineAt(FPos.y() - 1);
    // Walks left from the click over word characters, then right, so a click inside "foo_bar"
    // selects all seven. If neither the character at the caret nor the one before it is a word
    // character, start and end coincide and the selection is empty.
    int start = std::min<int>(FPos.x() - 1, static_cast<int>(s.size()));
    while (start > 0 && isWordChar(s[start - 1]))
        --start;
    int end = start;
    while (end < s.size() && isWordChar(s[end]))
        ++end;
    SetPos(start + 1, FPos.y());
    FSelStart = FPos;
    SetPos(end + 1, FPos.y());
    FSelEnd = FPos;
    update();
}

void TktSyntaxMemo::wheelEvent(QWheelEvent* Event)
{
    // Angle deltas add up; every 120 (one notch) scrolls one line.
    FWheelDelta += Event->angleDelta().y();
    // Remainders below 120 carry over, so touchpad deltas of 40 scroll one line every third event;
    // scrolling goes through the scroll bar, whose valueChanged moves the view.
    while (std::abs(FWheelDelta) >= 120) {
        const int sign = FWheelDelta > 0 ? 1 : -1;
        FWheelDelta -= sign * 120;
        FVScroll->setValue(FVScroll->value() - sign);
    }
    Event->accept();
}

void TktSyntaxMemo::contextMenuEvent(QContextMenuEvent* Event)
{
    // The host's menu, else the built-in one; a window of its own (no owning form) shows none.
    QMenu* menu = FHostMenu != nullptr ? FHostMenu : FPopupMenu;
    if (parentWidget() != nullptr)
        menu->popup(Event->globalPos());
    Event->accept();
}

void TktSyntaxMemo::dragEnterEvent(QDragEnterEvent* Event)
{
    dragMoveEvent(Event);
}

void TktSyntaxMemo::dragMoveEvent(QDragMoveEvent* Event)
{
    // FOnDragOver, when set, decides alone; otherwise only drags from a QTreeWidget are accepted,
    // always as copies.
    const bool accept = FOnDragOver ? FOnDragOver(this, Event) : TreeDragOver(Event->source());
    if (accept) {
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TktSyntaxMemo::dropEvent(QDropEvent* Event)
{
    // A FOnDragDrop handler takes over the whole drop, accepting the event included.
    if (FOnDragDrop) {
        FOnDragDrop(this, Event);
        return;
    }
    TreeDragDrop(Event->source(), Event->position());
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
}

bool TktSyntaxMemo::TreeDragOver(const QObject* Source)
{
    return qobject_cast<const QTreeWidget*>(Source) != nullptr;
}

void TktSyntaxMemo::TreeDragDrop(const QObject* Source, const QPointF& P)
{
    const auto* tree = qobject_cast<const QTreeWidget*>(Source);
    // The first column of the tree's current item is inserted at the drop point as one undoable
    // edit; a read-only memo or a tree without a current item ignores the drop.
    if (FReadOnly || tree == nullptr || tree->currentItem() == nullptr)
        return;
    const QPoint p = PointToPos(P);
    ClearSel();
    SetPos(p.x(), p.y());
    SetSelText(tree->currentItem()->text(0));
}

void TktSyntaxMemo::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // Runs after the base handler on focus gain, as focusOutEvent does on loss, so the caret is
    // refreshed for the new focus state.
    ShowCaret();
}

void TktSyntaxMemo::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    ShowCaret();
}
