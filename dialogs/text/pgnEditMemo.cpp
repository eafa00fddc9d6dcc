/*
 * Edits a text object's lines in a plain editor, with the object's display format and highlight
 * edited on two more tabs by hosting the group boxes of a format editor and a highlight editor.
 * FormShow creates the editor on first use, builds fresh sub-editors, restores word wrap and
 * window position from the report's settings file, and fills the font and the text. FormClose
 * saves those settings, copies the text into FText, applies the format on OK and lets the
 * highlight editor apply itself by the answer, then destroys both sub-editors. Tool buttons insert
 * at the caret; editor keys reach MemoKeyDown through eventFilter.
 */
#include "dialogs/text/pgnEditMemo.h"

#include "dialogs/pgnDialogUtils.h"
#include "dialogs/text/pgnEditFormat.h"
#include "dialogs/text/pgnEditHighlight.h"
#include "dialogs/text/pgnEditSysMemo.h"
#include "dialogs/text/pgnTextDialogsUtils.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnUtils.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/FormatSettings.h"
#include "rtl/IniFile.h"

#include <QFont>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("TpgnMemoEditorForm");
const QString kWordWrap = QStringLiteral("WordWrap");

// The report whose settings file keeps the editor's state: the designer's, else the object's.
TpgnReport* settingsReport(QWidget* Owner, TpgnCustomMemoView* Memo)
{
    // The designer owning the dialog gives the report first.
    if (TpgnReport* Report = pgnTextDialogReport(Owner))
        return Report;
    // Falls back to the object's report when that is a TpgnReport; nullptr when there is neither.
    return Memo ? dynamic_cast<TpgnReport*>(Memo->Report()) : nullptr;
}

// A 22 by 22 button at X on the tool bar's top row, its image taken from row Row and column Col of
// the shared bitmap, its hint from resource string Hint.
TpgnToolButton* toolButton(QWidget* Parent, const char* Name, int X, int Row, int Col, int Hint)
{
    auto* B = new TpgnToolButton(Parent);
    B->setObjectName(QLatin1String(Name));
    B->setFixedSize(22, 22);
    B->move(X, 3);
    B->LoadBitmap(Row, Col);
    B->SetHint(pgnGet(Hint));
    return B;
}

// The text a local format adds after an expression: " #n", " #d" or " #b" and the format string;
// a number's commas, hyphens and points become its decimal separator. Empty for the text kind.
QString localFormatText(const TpgnFormat& Format)
{
    switch (Format.Kind()) {
    case fkNumeric: {
        // An empty separator in the format falls back to the one in rtl::formatSettings. Example:
        // format string "%2.2f" with separator ',' gives " #n%2,2f".
        const QChar Separator = Format.DecimalSeparator().isEmpty() ? rtl::formatSettings().DecimalSeparator
                                                                    : Format.DecimalSeparator().at(0);
        QString Text = Format.FormatStr();
        for (QChar& C : Text)
            if (C == QLatin1Char(',') || C == QLatin1Char('-') || C == QLatin1Char('.'))
                C = Separator;
        return QStringLiteral(" #n") + Text;
    }
    case fkDateTime:
        return QStringLiteral(" #d") + Format.FormatStr();
    case fkBoolean:
        return QStringLiteral(" #b") + Format.FormatStr();
    case fkText:
        break;
    }
    return QString();
}

} // namespace

// A tab widget that stretches, above a 50-pixel panel with OK and Cancel pushed right by a
// stretch.
TpgnMemoEditorForm::TpgnMemoEditorForm(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("TpgnMemoEditorForm"));
    setModal(true);
    resize(458, 404);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    Layout->addWidget(TabControl, 1);
    // The pages are made without a parent; addTab gives them the tab widget.
    TextTS = new QWidget;
    TextTS->setObjectName(QStringLiteral("TextTS"));
    FormatTS = new QWidget;
    FormatTS->setObjectName(QStringLiteral("FormatTS"));
    HighlightTS = new QWidget;
    HighlightTS->setObjectName(QStringLiteral("HighlightTS"));
    TabControl->addTab(TextTS, pgnGet(3905));
    TabControl->addTab(FormatTS, pgnGet(3906));
    TabControl->addTab(HighlightTS, pgnGet(3907));

    auto* TextLayout = new QVBoxLayout(TextTS);
    TextLayout->setContentsMargins(0, 0, 0, 0);
    TextLayout->setSpacing(0);
    // Runs before toolButton calls LoadBitmap for the four buttons.
    pgnDrawTextDialogButtonImages();
    ToolBar = new QWidget(TextTS);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setFixedHeight(28);
    TextLayout->addWidget(ToolBar);
    ExprB = toolButton(ToolBar, "ExprB", 4, 11, 3, 3901);
    AggregateB = toolButton(ToolBar, "AggregateB", 27, 6, 5, 3902);
    LocalFormatB = toolButton(ToolBar, "LocalFormatB", 50, 5, 2, 3903);
    WordWrapB = toolButton(ToolBar, "WordWrapB", 73, 2, 5, 3904);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    Layout->addWidget(Panel1);
    auto* Buttons = new QHBoxLayout(Panel1);
    Buttons->setContentsMargins(0, 12, 12, 13);
    Buttons->setSpacing(5);
    Buttons->addStretch(1);
    OkB = new QPushButton(pgnGet(1), Panel1);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setFixedSize(75, 25);
    CancelB = new QPushButton(pgnGet(2), Panel1);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setFixedSize(75, 25);
    Buttons->addWidget(OkB, 0, Qt::AlignTop);
    Buttons->addWidget(CancelB, 0, Qt::AlignTop);

    setWindowTitle(pgnGet(3900));

    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ExprB, &QToolButton::clicked, this, [this] { pgnShowingErrors([this] { ExprBClick(); }); });
    connect(AggregateB, &QToolButton::clicked, this, [this] { pgnShowingErrors([this] { AggregateBClick(); }); });
    connect(LocalFormatB, &QToolButton::clicked, this,
            [this] { pgnShowingErrors([this] { LocalFormatBClick(); }); });
    connect(WordWrapB, &QToolButton::clicked, this, [this] { pgnShowingErrors([this] { WordWrapBClick(); }); });
}

// Defined here, where both sub-editor types are complete, as std::unique_ptr needs for their
// deletion.
TpgnMemoEditorForm::~TpgnMemoEditorForm() = default;

TModalResult TpgnMemoEditorForm::ShowModal()
{
    FormShow();
    // No placing here, since FormShow places the window itself.
    const TModalResult Result = platform::showModal(*this);
    FormClose(Result);
    return Result;
}

void TpgnMemoEditorForm::FormShow()
{
    // The editor is made once; the event filter sends its key presses to MemoKeyDown.
    if (!Memo) {
        Memo = new QPlainTextEdit(TextTS);
        Memo->setObjectName(QStringLiteral("Memo"));
        TextTS->layout()->addWidget(Memo);
        Memo->installEventFilter(this);
    }

    // Prepared again without closing: the former editors give their controls back first.
    if (FFormat)
        FFormat->UnhostControls();
    if (FHighlight)
        FHighlight->UnhostControls(mrCancel);
    // The sub-editors get this dialog's owner as parent, so their expression editor and designer
    // lookups go through the same designer.
    FFormat = std::make_unique<TpgnFormatEditorForm>(parentWidget());
    if (FMemoView)
        FFormat->Format()->Assign(FMemoView->DisplayFormat());
    FFormat->HostControls(FormatTS);

    FHighlight = std::make_unique<TpgnHighlightEditorForm>(parentWidget());
    FHighlight->FMemoView = FMemoView;
    // FMemoView is set before hosting because HostControls loads the controls, and loading reads
    // the object's highlight.
    FHighlight->HostControls(HighlightTS);

    // Over the designer unless the settings keep a place of their own.
    pgnPlaceDialog(*this);
    bool WordWrap = false;
    if (TpgnReport* Report = settingsReport(parentWidget(), FMemoView)) {
        const std::unique_ptr<rtl::IniFile> Ini = Report->GetIniFile();
        WordWrap = Ini->ReadBool(kSection, kWordWrap, false);
        // Restored after pgnPlaceDialog, so a saved position wins over centring.
        pgnRestoreFormPosition(*Ini, *this);
    }
    WordWrapB->setDown(WordWrap);
    Memo->setLineWrapMode(WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);

    const TpgnCustomDesigner* Designer = pgnTextDialogDesigner(parentWidget());
    // Arial 13 unless the designer asks for the object's own font.
    QFont Font(QStringLiteral("Arial"), 13);
    if (Designer && Designer->UseObjectFont() && FMemoView)
        FMemoView->Font()->AssignToFont(Font);
    Memo->setFont(Font);

    // One editor line per line of the object: its text without the last line's break.
    QStringList Lines;
    if (FMemoView)
        for (int I = 0; I < FMemoView->Memo()->Count(); ++I)
            Lines << FMemoView->Memo()->Strings(I);
    // Lines are joined with '\n' and no trailing break: two lines "a" and "b" give "a\nb".
    Memo->setPlainText(Lines.join(QLatin1Char('\n')));
    Memo->moveCursor(QTextCursor::End);
}

void TpgnMemoEditorForm::FormClose(TModalResult Result)
{
    // Settings are saved on every close, whatever the answer.
    if (TpgnReport* Report = settingsReport(parentWidget(), FMemoView)) {
        const std::unique_ptr<rtl::IniFile> Ini = Report->GetIniFile();
        pgnSaveFormPosition(*Ini, *this);
        Ini->WriteBool(kSection, kWordWrap, Memo && Memo->lineWrapMode() != QPlainTextEdit::NoWrap);
    }
    // FText is set for every answer; the opener decides by the answer whether to use it.
    FText = Memo ? Memo->toPlainText() : QString();
    if (FFormat) {
        // The controls are given back first, which stores them into the format, so the format
        // applied on OK holds the user's choices.
        FFormat->UnhostControls();
        if (Result == mrOk && FMemoView)
            FMemoView->SetDisplayFormat(FFormat->Format());
        FFormat.reset();
    }
    if (FHighlight) {
        // The highlight editor itself writes only when Result is OK.
        FHighlight->UnhostControls(Result);
        FHighlight.reset();
    }
}

void TpgnMemoEditorForm::InsertText(const QString& Text)
{
    if (Memo)
        Memo->insertPlainText(Text);
}

void TpgnMemoEditorForm::ExprBClick()
{
    // The expression editor opens empty; an empty answer inserts nothing.
    QString Expr = pgnTextDialogExpression(parentWidget(), QString());
    if (Expr.isEmpty())
        return;
    // Delimiters hold "open,close"; with no comma the whole string opens and nothing closes. With
    // "[,]" an answer "<Date>" becomes "[Date]", while "<a> + <b>" keeps its brackets, having two
    // '<'.
    const QString Delimiters =
        FMemoView ? FMemoView->ExpressionDelimiters() : QStringLiteral("[,]");
    const qsizetype Comma = Delimiters.indexOf(QLatin1Char(','));
    const QString Open = Comma < 0 ? Delimiters : Delimiters.left(Comma);
    const QString Close = Comma < 0 ? QString() : Delimiters.mid(Comma + 1);
    // A lone field or variable loses its angle brackets: the delimiters stand for them.
    if (Expr.startsWith(QLatin1Char('<')) && Expr.endsWith(QLatin1Char('>')) && Expr.count(QLatin1Char('<')) == 1)
        Expr = Expr.mid(1, Expr.size() - 2);
    InsertText(Open + Expr + Close);
}

void TpgnMemoEditorForm::AggregateBClick()
{
    // Aggregate-only mode; on OK its FText is the aggregate already wrapped in square brackets.
    TpgnSysMemoEditorForm Editor(parentWidget());
    Editor.FAggregateOnly = true;
    if (Editor.ShowModal() == mrOk)
        InsertText(Editor.FText);
}

void TpgnMemoEditorForm::LocalFormatBClick()
{
    // Nothing is assigned to this editor's format, so it starts from whatever its own format
    // holds.
    TpgnFormatEditorForm Editor(parentWidget());
    if (Editor.ShowModal() != mrOk)
        return;
    const QString Text = localFormatText(*Editor.Format());
    // The text kind gives empty text, and nothing is inserted.
    if (Text.isEmpty() || !Memo)
        return;
    QTextCursor Cursor = Memo->textCursor();
    Cursor.clearSelection();
    const QString All = Memo->toPlainText();
    // A caret just after ']' steps one left, so the format lands inside the brackets: "[Date]"
    // with a date format "dd.mm.yyyy" becomes "[Date #ddd.mm.yyyy]".
    if (Cursor.position() > 0 && All.at(Cursor.position() - 1) == QLatin1Char(']'))
        Cursor.movePosition(QTextCursor::Left);
    Cursor.insertText(Text);
    // Puts the caret after the inserted format.
    Memo->setTextCursor(Cursor);
}

void TpgnMemoEditorForm::WordWrapBClick()
{
    // Flips the current state; with no editor the button goes down and nothing else changes.
    const bool Wrap = !(Memo && Memo->lineWrapMode() != QPlainTextEdit::NoWrap);
    WordWrapB->setDown(Wrap);
    if (Memo)
        Memo->setLineWrapMode(Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TpgnMemoEditorForm::MemoKeyDown(QKeyEvent* Event)
{
    // The keypad flag is removed so only real modifier keys are compared below.
    const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
    // Returning true consumes the key, so Ctrl+Enter closes with OK instead of adding a line
    // break.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && (Mods & Qt::ControlModifier)) {
        done(mrOk);
        return true;
    }
    if (Event->key() == Qt::Key_Escape) {
        done(mrCancel);
        return true;
    }
    if (Event->key() == Qt::Key_A && (Mods & Qt::ControlModifier)) {
        // Ctrl alone selects all; Ctrl with other keys and A does nothing.
        if (Mods == Qt::ControlModifier)
            Memo->selectAll();
        return true;
    }
    return false;
}

bool TpgnMemoEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the editor's key presses are diverted; other events take the default path.
    if (Watched == Memo && Event->type() == QEvent::KeyPress)
        return MemoKeyDown(static_cast<QKeyEvent*>(Event));
    return QDialog::eventFilter(Watched, Event);
}

void TpgnMemoEditorForm::keyPressEvent(QKeyEvent* Event)
{
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}

void TpgnMemoEditorForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Puts the caret in the editor each time the dialog appears.
    if (Memo)
        Memo->setFocus();
}
