#pragma once

// The designer's code editor: its own widget with the text kept as lines, a caret that may stand
// beyond a line's end, an undo list of whole-text snapshots, ten numbered bookmarks, a small
// scanner that colours keywords, comments and strings, a gutter, a footer and forward search.

#include "platform/CanvasTypes.h"

#include <QDialog>
#include <QPoint>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;
class TCanvas;

namespace platform {
class TextMeasurer;
}

enum TSyntaxType
{
    stPascal,
    stCpp,
    stJs,
    stVB,
    stSQL,
    stText
};

const rtl::EnumInfo& TSyntaxTypeInfo();

// The syntax that colours a script of the given language name ("PascalScript", "C++Script",
// "JScript", "BasicScript"); any other name gives stPascal.
TSyntaxType ktSyntaxTypeOfLanguage(const QString& LangName);

// The attribute codes of a character: text, selected (added while painting, never stored),
// comment, keyword, string.
enum TCharAttr
{
    caNone,
    caText,
    caSelected,
    caComment,
    caKeyword,
    caString
};
using TCharAttrs = rtl::EnumSet<TCharAttr>;

// One text style: the text colour (a fill) and the font, sizes in pixels.
class TktFontSettings : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktFontSettings)
public:
    TktFontSettings();

    const TCanvasFill& Fill() const { return FFill; }
    void SetFill(const TCanvasFill& Value) { FFill = Value; }
    const TCanvasFont& Font() const { return FFont; }
    void SetFont(const TCanvasFont& Value) { FFont = Value; }

    // Copies fill and font from another font settings object; anything else raises the assign error.
    void Assign(const rtl::Persistent* Source) override;

private:
    TCanvasFill FFill{bkSolid, 0xFF000000};
    TCanvasFont FFont{QStringLiteral("Courier New"), 13, {}};
};

// The editor's frame: a fill (silver) and a width kept within 0..3.
class TktBorderSettings : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktBorderSettings)
public:
    TktBorderSettings() = default;

    const TCanvasFill& Fill() const { return FFill; }
    void SetFill(const TCanvasFill& Value) { FFill = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value);

    void Assign(const rtl::Persistent* Source) override;

private:
    TCanvasFill FFill{bkSolid, 0xFFC0C0C0};
    int FWidth = 1;
};

// The search dialog: one edit and the buttons "Search" (OK) and "Cancel".
class TktSynMemoSearch : public QDialog
{
public:
    explicit TktSynMemoSearch(QWidget* Parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Search;
    QPushButton* Button1;
};

class TktSyntaxMemo : public QWidget
{
public:
    using TNotifyEvent = std::function<void(TktSyntaxMemo* Sender)>;
    // A host's drag hooks; set, they replace the built-in tree-view handlers.
    using TDragOverEvent = std::function<bool(TktSyntaxMemo* Sender, QDragMoveEvent* Event)>;
    using TDragDropEvent = std::function<void(TktSyntaxMemo* Sender, QDropEvent* Event)>;

    static constexpr int MaxLength = 1024; // the largest column
    static constexpr int MaxUndo = 32;
    // What the scanner knows of one syntax (comment forms, string quote, keywords).
    struct SyntaxRules;

    explicit TktSyntaxMemo(QWidget* Parent = nullptr);
    ~TktSyntaxMemo() override;

    // --- text ---
    // The lines with trailing blanks removed.
    QStringList Lines() const;
    // Replaces the text and resets the editor: undo cleared, caret (1, 1), offset (0, 0).
    void SetLines(const QStringList& Value);
    int LineCount() const { return static_cast<int>(FText.size()); }
    // The stored line Index (0-based), trailing blanks included; '' beyond the text.
    QString RawLine(int Index) const;

    QString SelText() const;
    void SetSelText(const QString& Value);
    bool HasSelection() const { return FSelStart.x() != 0; }
    QPoint SelStart() const { return FSelStart; }
    QPoint SelEnd() const { return FSelEnd; }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    // Raised whenever the caret is placed (every move goes through SetPos).
    void SetOnCaretMove(TNotifyEvent Value) { FOnCaretMove = std::move(Value); }
    void SetOnDragOver(TDragOverEvent Value) { FOnDragOver = std::move(Value); }
    void SetOnDragDrop(TDragDropEvent Value) { FOnDragDrop = std::move(Value); }
    // The built-in drop handlers: a drag from a tree view is taken as a copy, and its drop inserts
    // the text of the tree's current item at the point (nothing in a read-only editor).
    static bool TreeDragOver(const QObject* Source);
    void TreeDragDrop(const QObject* Source, const QPointF& P);

    // --- caret, view ---
    void SetPos(int X, int Y);
    // Selects Length characters from the caret on; the caret ends after them.
    void SelectFromCaret(int Length);
    QPoint GetPos() const { return FPos; }
    QPoint Offset() const { return FOffset; }
    // Visible columns and lines for the present size.
    QPoint WindowSize();
    double CharWidth() const { return FCharWidth; }
    double CharHeight() const { return FCharHeight; }
    QScrollBar* VScroll() const { return FVScroll; }
    // Where the caret is drawn, in widget pixels (empty while it is hidden).
    QRectF CaretRect() const;

    // --- commands ---
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    int UndoCount() const { return static_cast<int>(FUndo.size()); }
    void SelectAll();
    // Rebuilds the highlighting and repaints.
    void UpdateView();

    // --- bookmarks (0-based lines) ---
    int IsBookmark(int Line) const;
    void AddBookmark(int Line, int Number);
    void DeleteBookmark(int Number);
    void GotoBookmark(int Number);
    int Bookmark(int Number) const { return Number >= 0 && Number < 10 ? FBookmarks[Number] : -1; }

    // --- highlighting ---
    TSyntaxType SyntaxType() const { return FSyntaxType; }
    void SetSyntaxType(TSyntaxType Value);
    // The codes of the character at P (column, line): the stored code, and caSelected inside the
    // selection.
    TCharAttrs GetCharAttr(const QPoint& P) const;
    // Prepares a canvas for text with an attribute set: base font, then text, comment, keyword,
    // string in that order, later ones winning.
    void SetAttr(TCanvas& Canvas, TCharAttrs Attributes) const;

    const TktFontSettings& FontSettings() const { return *FFontSettings; }
    void SetFontSettings(const TktFontSettings& Value);
    const TktFontSettings& TextAttr() const { return *FTextAttr; }
    void SetTextAttr(const TktFontSettings& Value);
    const TktFontSettings& CommentAttr() const { return *FCommentAttr; }
    void SetCommentAttr(const TktFontSettings& Value);
    const TktFontSettings& KeywordAttr() const { return *FKeywordAttr; }
    void SetKeywordAttr(const TktFontSettings& Value);
    const TktFontSettings& StringAttr() const { return *FStringAttr; }
    void SetStringAttr(const TktFontSettings& Value);
    TAlphaColor BlockColor() const { return FBlockColor; }
    void SetBlockColor(TAlphaColor Value);
    TAlphaColor BlockFontColor() const { return FBlockFontColor; }
    void SetBlockFontColor(TAlphaColor Value);

    // --- look ---
    const TktBorderSettings& Border() const { return *FBorder; }
    void SetBorder(const TktBorderSettings& Value);
    const TCanvasFill& Fill() const { return FFill; }
    void SetFill(const TCanvasFill& Value);
    const TCanvasFill& GutterFill() const { return FGutterFill; }
    void SetGutterFill(const TCanvasFill& Value);
    bool ShowGutter() const { return FShowGutter; }
    void SetShowGutter(bool Value);
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool Value);
    bool IsMonoType() const { return FIsMonoType; }
    // A menu of the host for the right button; none shows the built-in Cut/Copy/Paste menu.
    QMenu* PopupMenu() const { return FHostMenu; }
    void SetPopupMenu(QMenu* Value) { FHostMenu = Value; }
    QMenu* BuiltInMenu() const { return FPopupMenu; }

    // --- footer, search, active line ---
    void ShowMessage(const QString& S);
    const QString& Message() const { return FMessage; }
    bool Find(const QString& Text);
    const QString& LastSearch() const { return FLastSearch; }
    void SetActiveLine(int Line);
    int GetActiveLine() const { return FActiveLine; }

    // Paints the whole editor on Canvas (the paint event does it on the widget).
    void Paint(TCanvas& Canvas);

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct UndoEntry
    {
        QPoint Caret;
        QStringList Text; // lines share their data with the editor's until changed
    };
    // text model
    QString LineAt(int Index) const;
    int LineLength(int Index) const;
    int GetLineBegin(int Index) const;
    void AddUndo();
    void DoChange();
    void ClearSel();
    void AddSel();
    void CorrectBookmark(int Line, int Delta);
    // Every change of the text goes through these two, which keep the selection within the text.
    // Replaces Count lines from First with NewLines and rescans the highlighting from First on; when
    // the line count changes, a selection reaching below line First is dropped.
    void ReplaceLines(int First, int Count, const QStringList& NewLines);
    // Replaces the whole text, drops the selection and rescans.
    void SetAllLines(QStringList Lines);
    // The ordered selection range: start, and end with its column made inclusive.
    void OrderedSelection(QPoint& Start, QPoint& End) const;

    // commands
    void DoReturn();
    // Delete and Backspace: clears the footer message, then deletes the selection if there is one.
    bool DeleteSelectionFirst();
    void DoBackspace();
    void DoDelete();
    void DoDeleteLine();
    void DoIndent(bool Unindent);
    void DoTab(bool Shift);
    void DoWordLeft();
    void DoWordRight();
    void DoPageUp();
    void DoPageDown();
    void DoToggleBookmark(int Number);
    void OpenSearchDialog();
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift, const QString& Text, quint32 NativeScanCode);
    QPoint PointToPos(const QPointF& P) const;

    // highlighting
    static const SyntaxRules& RulesOf(TSyntaxType Type);
    // Scans one line from the state its start is in and returns the state at its end.
    uint8_t ScanLine(const QString& Line, uint8_t State, QByteArray& Codes) const;
    void Rescan(int First, int MinLines);
    void UpdateSyntax();

    // painting, measuring
    void MeasureCell();
    void CalcWindowSize();
    // Window size, scroll bar place and range after a change of size, border, gutter, footer or font.
    void Relayout();
    // Relayout when the size changed since the last one (Qt resizes hidden widgets without an event).
    void CheckSize();
    double RunWidth(const TCanvasFont& Font, const QString& Text) const;
    // The style that wins for an attribute set (see SetAttr).
    const TktFontSettings& StyleOf(TCharAttrs Attributes) const;
    void SetStyle(TktFontSettings& Style, const TktFontSettings& Value);
    double DrawRun(TCanvas& Canvas, const QRectF& R, double X, double Y, const QString& Text, TCharAttrs Attrs);
    void PaintLineMarks(TCanvas& Canvas, int Line, double Y);
    double CaretOffset() const;
    void ShowCaret();
    // Where the footer writes the caret's line and column, Bar the height of "|" in its font.
    QRectF CaretPositionRect(double Bar) const;
    // Paints the footer's caret position again (the caret moved).
    void UpdateCaretPosition();
    void UpdateScrollBar();
    void ScrollBarChanged(int Value);
    int BorderWidth() const;
    QRectF ClientRect() const;
    void ParentChanged();

    QStringList FText;
    std::vector<QByteArray> FSynLines; // one code per character, per line
    std::vector<uint8_t> FLineState;    // the scan state at each line's start
    const SyntaxRules* FRules = nullptr;

    std::deque<UndoEntry> FUndo;
    QPoint FPos{1, 1};
    QPoint FTempPos{1, 1};
    QPoint FSelStart{0, 0};
    QPoint FSelEnd{0, 0};
    QPoint FOffset{0, 0};
    QPoint FWindowSize{0, 0};
    QSize FLaidOutSize;
    std::array<int, 10> FBookmarks;
    int FActiveLine = -1;
    bool FReadOnly = false;
    bool FModified = false;
    bool FDown = false;
    bool FUpdating = false;
    TSyntaxType FSyntaxType = stPascal;
    QString FMessage;
    QString FLastSearch;

    std::unique_ptr<TktBorderSettings> FBorder;
    std::unique_ptr<TktFontSettings> FFontSettings, FTextAttr, FCommentAttr, FKeywordAttr, FStringAttr;
    TCanvasFill FFill{bkSolid, 0xFFFFFFFF};
    TCanvasFill FGutterFill{bkSolid, 0xFFF5F5F5};
    TAlphaColor FBlockColor = 0xFF0000FF;
    TAlphaColor FBlockFontColor = 0xFFFFFFFF;
    bool FShowGutter = false;
    bool FShowFooter = false;
    int FGutterWidth = 0;
    int FFooterHeight = 0;
    double FCharWidth = 0;
    double FCharHeight = 0;
    bool FIsMonoType = false;
    std::shared_ptr<platform::TextMeasurer> FMeasurer;

    QScrollBar* FVScroll = nullptr;
    QMenu* FPopupMenu = nullptr; // built-in, owned as a child
    QMenu* FHostMenu = nullptr;
    QTimer* FBlink = nullptr;
    bool FCaretOn = false;   // blink phase
    QRectF FCaretRect;       // where the caret is drawn
    int FWheelDelta = 0;     // angle delta not yet turned into lines

    TNotifyEvent FOnChange;
    TNotifyEvent FOnCaretMove;
    TDragOverEvent FOnDragOver;
    TDragDropEvent FOnDragDrop;
};
