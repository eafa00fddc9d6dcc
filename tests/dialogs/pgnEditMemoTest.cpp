// The memo editor, driven through the dialog table and the modal hook.

#include "tests/dialogs/TextDialogsFixture.h"

#include "designer/inspector/pgnDesgnEditors.h"
#include "dialogs/text/pgnEditFormat.h"
#include "dialogs/text/pgnEditHighlight.h"
#include "dialogs/text/pgnEditMemo.h"
#include "dialogs/text/pgnEditSysMemo.h"
#include "model/pgnClassView.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "preview/pgnCtrls.h"
#include "preview/pgnToolButton.h"
#include "rtl/IniFile.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

using texttest::TextDialogsFixture;

namespace {

// Answers the memo editor with Edit and the dialogs it opens with Nested (by their class).
struct MemoHook
{
    // Has no default, so every test using MemoHook sets it before the dialog opens; calling an
    // empty std::function throws.
    std::function<TModalResult(TpgnMemoEditorForm&)> Edit;
    // Any other dialog the memo editor opens is cancelled unless a test says otherwise.
    std::function<TModalResult(QDialog&)> Nested = [](QDialog&) { return mrCancel; };
    // Captures this, so reassigning Edit or Nested later changes the answer for the next run;
    // several tests use that for a second opening.
    platform::ScopedModalDialogHook Hook{[this](QDialog& D) {
        if (auto* Memo = dynamic_cast<TpgnMemoEditorForm*>(&D))
            return Edit(*Memo);
        return Nested(D);
    }};
};

void typeAtEnd(QPlainTextEdit* Memo, const QString& Text)
{
    // Makes keyClicks append, wherever the caret happened to stand.
    Memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo, Text);
}

TEST(MemoEditor, ALocalNumberFormatGoesInsideTheBracketsWithItsSeparator)
{
    TextDialogsFixture F;
    rtl::ScopedFormatSettings Pin(testsupport::pointSettings());
    F.memo->SetText(QString());
    QString Shown;
    MemoHook H;
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        Form.show();
        typeAtEnd(Form.Memo, QStringLiteral("[Sum]"));
        QTest::mouseClick(Form.LocalFormatB, Qt::LeftButton);
        Shown = Form.Memo->toPlainText();
        QTest::mouseClick(Form.OkB, Qt::LeftButton);
        // OK was clicked on the real button, so the form's own result is handed back as the hook's
        // answer.
        return Form.result();
    };
    // Answers the format dialog opened by LocalFormatB. Format "%2.2f" with separator "," is
    // inserted inside the brackets as "#n%2,2f".
    H.Nested = [](QDialog& D) {
        auto& Format = dynamic_cast<TpgnFormatEditorForm&>(D);
        Format.CategoryLB->setCurrentRow(1);
        Format.FormatE->setText(QStringLiteral("%2.2f"));
        Format.SeparatorE->setText(QStringLiteral(","));
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo));
    EXPECT_EQ(Shown, QStringLiteral("[Sum #n%2,2f]"));
    // Stored text ends every line with "\r\n", the last one included.
    EXPECT_EQ(F.memo->Text(), QStringLiteral("[Sum #n%2,2f]\r\n"));
}

struct LocalFormatCase
{
    TpgnFormatKind Kind;
    const char* FormatStr;
    const char* Separator;
    const char* Before; // the caret stands at the end
    const char* After;
};

TEST(MemoEditor, LocalFormatsOfEachKind)
{
    TextDialogsFixture F;
    // The user's decimal separator is a comma here, so an empty separator turns "%2.2f" into
    // "%2,2f".
    rtl::ScopedFormatSettings Pin(testsupport::commaSettings());
    // When the caret follows a closing bracket, the format goes inside it after a space. In the
    // boolean case the caret follows a space, so " #bNo,Yes" lands at the caret outside the
    // brackets. The text kind inserts nothing.
    const LocalFormatCase Cases[] = {
        // An empty separator takes the user's.
        {fkNumeric, "%2.2f", "", "[x]", "[x #n%2,2f]"},
        {fkNumeric, "#-0.00", ";", "[x]", "[x #n#;0;00]"},
        {fkDateTime, "dd.mm.yyyy", "", "[d]", "[d #ddd.mm.yyyy]"},
        {fkBoolean, "No,Yes", "", "[b] ", "[b]  #bNo,Yes"},
        {fkText, "%s", "", "[t]", "[t]"},
    };
    for (const LocalFormatCase& C : Cases) {
        SCOPED_TRACE(C.After);
        TpgnMemoEditorForm Form(&F.designer);
        // Must be set before FormShow, which loads the memo into the editor.
        Form.FMemoView = F.memo;
        Form.FormShow();
        Form.Memo->setPlainText(QLatin1String(C.Before));
        Form.Memo->moveCursor(QTextCursor::End);
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Format = dynamic_cast<TpgnFormatEditorForm&>(D);
            // The category row is the kind's enum value.
            Format.CategoryLB->setCurrentRow(C.Kind);
            Format.FormatE->setText(QLatin1String(C.FormatStr));
            Format.SeparatorE->setText(QLatin1String(C.Separator));
            return mrOk;
        });
        Form.LocalFormatB->click();
        EXPECT_EQ(Form.Memo->toPlainText(), QLatin1String(C.After));
        // Closing with Cancel leaves the fixture's memo untouched for the next case.
        Form.FormClose(mrCancel);
    }
}

struct ExpressionCase
{
    // What the fake designer returns when asked for an expression.
    const char* Answer;
    // The memo's opening and closing delimiters, separated by a comma.
    const char* Delimiters;
    // What replaces "SEL" in "a SEL b".
    const char* Inserted;
};

TEST(MemoEditor, AnExpressionReplacesTheSelectionInsideTheDelimiters)
{
    TextDialogsFixture F;
    // An answer held in one pair of angle brackets, such as "<Page#>", loses them and takes the
    // memo's delimiters: "[Page#]". "<a> + <b>" keeps its angles. An empty answer leaves the
    // selection as it was.
    const ExpressionCase Cases[] = {
        {"<Customers.\"Name\">", "[,]", "[Customers.\"Name\"]"},
        {"<Page#>", "[,]", "[Page#]"},
        {"<a> + <b>", "[,]", "[<a> + <b>]"},
        {"x", "<%,%>", "<%x%>"},
        {"", "[,]", "SEL"},
    };
    for (const ExpressionCase& C : Cases) {
        SCOPED_TRACE(C.Answer);
        F.memo->SetExpressionDelimiters(QLatin1String(C.Delimiters));
        // Cleared so each case sees exactly its own prompt; Answers queues the single reply.
        F.designer.Asked.clear();
        F.designer.Answers = {QLatin1String(C.Answer)};
        TpgnMemoEditorForm Form(&F.designer);
        Form.FMemoView = F.memo;
        Form.FormShow();
        Form.Memo->setPlainText(QStringLiteral("a SEL b"));
        QTextCursor Cursor = Form.Memo->textCursor();
        // Positions 2 to 5 select "SEL".
        Cursor.setPosition(2);
        Cursor.setPosition(5, QTextCursor::KeepAnchor);
        Form.Memo->setTextCursor(Cursor);
        Form.ExprB->click();
        EXPECT_EQ(Form.Memo->toPlainText(), QStringLiteral("a ") + QLatin1String(C.Inserted) + QStringLiteral(" b"));
        // One prompt, opened with an empty text rather than the selected "SEL".
        EXPECT_EQ(F.designer.Asked, QStringList{QString()});
        Form.FormClose(mrCancel);
    }
}

TEST(MemoEditor, TheAggregateButtonInsertsTheAggregateOnlyDialogsCall)
{
    TextDialogsFixture F;
    bool AggregateOnly = false;
    QString Shown;
    MemoHook H;
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        Form.Memo->setPlainText(QStringLiteral("Total: "));
        Form.Memo->moveCursor(QTextCursor::End);
        Form.AggregateB->click();
        Shown = Form.Memo->toPlainText();
        return mrCancel;
    };
    H.Nested = [&](QDialog& D) {
        auto& Sys = dynamic_cast<TpgnSysMemoEditorForm&>(D);
        // The aggregate button must open the system memo editor in aggregate-only mode, titled to
        // match.
        AggregateOnly = Sys.FAggregateOnly && Sys.windowTitle() == QStringLiteral("Insert Aggregate");
        // Chosen by text so the test does not depend on the lists' order.
        Sys.FunctionCB->setCurrentIndex(Sys.FunctionCB->findText(QStringLiteral("COUNT")));
        Sys.DataBandCB->setCurrentIndex(Sys.DataBandCB->findText(QStringLiteral("MasterData1")));
        return mrOk;
    };
    pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo);
    EXPECT_TRUE(AggregateOnly);
    // The aggregate is inserted at the caret, after "Total: ".
    EXPECT_EQ(Shown, QStringLiteral("Total: [COUNT(MasterData1)]"));
}

TEST(MemoEditor, OkAppliesTextFormatAndHighlightCancelNoneOfThem)
{
    TextDialogsFixture F;
    F.memo->SetText(QStringLiteral("line 1\r\nline 2\r\n"));
    F.memo->DisplayFormat()->SetKind(fkNumeric);
    F.memo->DisplayFormat()->SetFormatStr(QStringLiteral("%g"));
    // A snapshot of the whole saved report, so Cancel can be shown to change nothing anywhere, not
    // only the memo text.
    const QByteArray Before = testsupport::savedXml(F.report);
    MemoHook H;
    QString Loaded;
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        Loaded = Form.Memo->toPlainText();
        // The editor opens with the caret at the end of the loaded text.
        EXPECT_EQ(Form.Memo->textCursor().position(), Loaded.size());
        // The format and highlight editors are embedded: their controls sit on the form's tab
        // sheets.
        EXPECT_EQ(Form.Format()->CategoryL->parentWidget(), Form.FormatTS);
        EXPECT_EQ(Form.HighlightEditor()->FontL->parentWidget(), Form.HighlightTS);
        // The current entry pairs a sample with the memo's format string, here "1234.5;%g".
        EXPECT_EQ(Form.Format()->FormatLB->currentItem()->text(), QStringLiteral("1234.5;%g"));
        typeAtEnd(Form.Memo, QStringLiteral("!"));
        Form.Format()->CategoryLB->setCurrentRow(2);
        Form.Format()->FormatE->setText(QStringLiteral("hh:mm"));
        Form.HighlightEditor()->BoldCB->setChecked(true);
        Form.HighlightEditor()->ConditionE->setText(QStringLiteral("Value > 1"));
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo));
    // Loading drops the CRs and the empty line after the last "\r\n".
    EXPECT_EQ(Loaded, QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(testsupport::savedXml(F.report), Before);

    // The same edits answered with OK; an empty last line is kept as a line.
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        typeAtEnd(Form.Memo, QStringLiteral("!"));
        // Return after "!" leaves an empty last line; it is saved as its own "\r\n".
        QTest::keyClick(Form.Memo, Qt::Key_Return);
        Form.Format()->CategoryLB->setCurrentRow(2);
        Form.Format()->FormatE->setText(QStringLiteral("hh:mm"));
        Form.HighlightEditor()->BoldCB->setChecked(true);
        Form.HighlightEditor()->ConditionE->setText(QStringLiteral("Value > 1"));
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo));
    EXPECT_EQ(F.memo->Text(), QStringLiteral("line 1\r\nline 2!\r\n\r\n"));
    EXPECT_EQ(F.memo->DisplayFormat()->Kind(), fkDateTime);
    EXPECT_EQ(F.memo->DisplayFormat()->FormatStr(), QStringLiteral("hh:mm"));
    EXPECT_EQ(F.memo->Highlight()->Condition(), QStringLiteral("Value > 1"));
    EXPECT_TRUE(F.memo->Highlight()->Font()->Style().Contains(fsBold));
}

TEST(MemoEditor, WordWrapAndPositionAreKeptInTheReportsSettingsFile)
{
    TextDialogsFixture F;
    MemoHook H;
    std::vector<bool> Wraps;
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        // State at opening, after one click and after a second; the third click leaves wrap on
        // when the dialog closes.
        Wraps.push_back(Form.Memo->lineWrapMode() != QPlainTextEdit::NoWrap);
        Form.WordWrapB->click();
        Wraps.push_back(Form.Memo->lineWrapMode() != QPlainTextEdit::NoWrap);
        EXPECT_EQ(Form.WordWrapB->isDown(), Wraps.back());
        Form.WordWrapB->click();
        Wraps.push_back(Form.Memo->lineWrapMode() != QPlainTextEdit::NoWrap);
        Form.WordWrapB->click();
        // The size at closing is what the settings file must hold.
        Form.setGeometry(40, 50, 500, 420);
        return mrCancel;
    };
    pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo);
    EXPECT_EQ(Wraps, (std::vector<bool>{false, true, false}));
    // Cancelled, but the state in force at closing is stored, and shown at the next opening.
    const std::unique_ptr<rtl::IniFile> Ini = F.report.GetIniFile();
    EXPECT_TRUE(Ini->ReadBool(QStringLiteral("TpgnMemoEditorForm"), QStringLiteral("WordWrap"), false));
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("Form.TpgnMemoEditorForm"), QStringLiteral("Width"), 0), 500);
    // The second opening must restore both the wrap state and the size.
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        EXPECT_TRUE(Form.WordWrapB->isDown());
        EXPECT_NE(Form.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(Form.width(), 500);
        EXPECT_EQ(Form.height(), 420);
        return mrCancel;
    };
    pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo);
}

// Without a place of its own in the settings the editor opens centred over the designer, not in
// the screen's corner; the place it is left at is where it opens next.
TEST(MemoEditor, OpensOverTheDesigner)
{
    TextDialogsFixture F;
    F.designer.setGeometry(300, 200, 900, 700);
    MemoHook H;
    QPoint Centre;
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        Centre = Form.frameGeometry().center();
        // Moved so the second opening can show that the position it was left at is restored.
        Form.move(120, 90);
        return mrCancel;
    };
    pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo);
    // Within 10 pixels of the designer's centre, added up over x and y; the position is printed on
    // failure.
    EXPECT_LE((Centre - F.designer.frameGeometry().center()).manhattanLength(), 10) << Centre.x() << "," << Centre.y();
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        EXPECT_EQ(Form.pos(), QPoint(120, 90));
        return mrCancel;
    };
    pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo);
}

TEST(MemoEditor, KeysOfTheEditor)
{
    TextDialogsFixture F;
    F.memo->SetText(QStringLiteral("abc"));
    MemoHook H;
    H.Edit = [&](TpgnMemoEditorForm& Form) {
        Form.show();
        // Ctrl+Shift+A must neither select nor type anything.
        QTest::keyClick(Form.Memo, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(Form.Memo->textCursor().hasSelection());
        EXPECT_EQ(Form.Memo->toPlainText(), QStringLiteral("abc"));
        // Shift+'A' types a capital A after "abc".
        QTest::keyClick(Form.Memo, 'A', Qt::ShiftModifier);
        EXPECT_EQ(Form.Memo->toPlainText(), QStringLiteral("abcA"));
        // Ctrl+A selects the whole text.
        QTest::keyClick(Form.Memo, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(Form.Memo->textCursor().selectedText(), QStringLiteral("abcA"));
        // Ctrl+Return closes the editor with OK, so the hook passes on its result.
        QTest::keyClick(Form.Memo, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(Form.isVisible());
        return Form.result();
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo));
    EXPECT_EQ(F.memo->Text(), QStringLiteral("abcA\r\n"));

    H.Edit = [&](TpgnMemoEditorForm& Form) {
        Form.show();
        QTest::keyClicks(Form.Memo, QStringLiteral("zz"));
        // Escape cancels, so "zz" is never stored and the text stays as the first run left it.
        QTest::keyClick(Form.Memo, Qt::Key_Escape);
        return Form.result();
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnMemoEditorForm"), F.memo));
    EXPECT_EQ(F.memo->Text(), QStringLiteral("abcA\r\n"));
}

TEST(MemoEditor, TheInspectorsTextEditingMeetsBothTextDialogs)
{
    TextDialogsFixture F;
    F.memo->SetText(QStringLiteral("[PAGE#]"));
    // One hook answers both dialogs: the memo editor by its type, anything else as the system memo
    // editor.
    platform::ScopedModalDialogHook Hook([](QDialog& D) {
        if (auto* Memo = dynamic_cast<TpgnMemoEditorForm*>(&D)) {
            Memo->Memo->setPlainText(QStringLiteral("a\nb"));
            return mrOk;
        }
        auto& Sys = dynamic_cast<TpgnSysMemoEditorForm&>(D);
        // The system memo editor opens with the memo's current text chosen in the variable list.
        // Index 0 is the entry that stores "[DATE]".
        EXPECT_EQ(Sys.SysVariableCB->currentText(), QStringLiteral("[PAGE#]"));
        Sys.SysVariableCB->setCurrentIndex(0);
        return mrOk;
    });
    // The string names which dialog opens on the memo.
    EXPECT_TRUE(pgnEditMemoText(F.memo, QStringLiteral("TpgnSysMemoEditorForm")));
    EXPECT_EQ(F.memo->Text(), QStringLiteral("[DATE]\r\n"));
    EXPECT_TRUE(pgnEditMemoText(F.memo, QStringLiteral("TpgnMemoEditorForm")));
    EXPECT_EQ(F.memo->Text(), QStringLiteral("a\r\nb\r\n"));
}

TEST(MemoEditor, CaptionsFontAndPicture)
{
    TextDialogsFixture F;
    F.memo->SetText(QStringLiteral("Customer: [Customers.\"Name\"]\r\nTotal: [SUM(<Orders.\"Amount\">,MasterData1)]"));
    F.memo->Font()->SetName(QStringLiteral("Courier New"));
    F.memo->Font()->SetSize(9);
    TpgnMemoEditorForm Form(&F.designer);
    Form.FMemoView = F.memo;
    EXPECT_STREQ(Form.metaObject()->className(), "TpgnMemoEditorForm");
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Memo"));
    EXPECT_EQ(Form.TabControl->tabText(0), QStringLiteral("Text"));
    EXPECT_EQ(Form.TabControl->tabText(1), QStringLiteral("Format"));
    EXPECT_EQ(Form.TabControl->tabText(2), QStringLiteral("Highlight"));
    EXPECT_EQ(Form.ExprB->Hint(), QStringLiteral("Insert Expression"));
    EXPECT_EQ(Form.AggregateB->Hint(), QStringLiteral("Insert Aggregate"));
    EXPECT_EQ(Form.LocalFormatB->Hint(), QStringLiteral("Insert Formatting"));
    EXPECT_EQ(Form.WordWrapB->Hint(), QStringLiteral("Word Wrap"));
    // Each button's image must have at least one pixel that is not fully transparent.
    for (const TpgnToolButton* B : {Form.ExprB, Form.AggregateB, Form.LocalFormatB, Form.WordWrapB}) {
        // Each button shows a picture: some pixel of its image is drawn.
        const QImage& Image = B->Bitmap();
        bool Drawn = false;
        for (int Y = 0; Y < Image.height() && !Drawn; ++Y)
            for (int X = 0; X < Image.width() && !Drawn; ++X)
                Drawn = qAlpha(Image.pixel(X, Y)) > 0;
        EXPECT_TRUE(Drawn) << B->objectName().toStdString();
    }
    EXPECT_EQ(Form.ExprB->geometry(), QRect(4, 3, 22, 22));
    EXPECT_EQ(Form.WordWrapB->geometry(), QRect(73, 3, 22, 22));

    // With UseObjectFont off the editor uses its own Arial 13; with it on, the memo's Courier New
    // 9. FormClose sits between the two so the next FormShow applies the font again.
    F.designer.SetUseObjectFont(false);
    Form.FormShow();
    EXPECT_EQ(Form.Memo->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(Form.Memo->font().pointSize(), 13);
    Form.FormClose(mrCancel);
    F.designer.SetUseObjectFont(true);
    Form.FormShow();
    EXPECT_EQ(Form.Memo->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(Form.Memo->font().pointSize(), 9);

    // Shown before grabbing; each tab is saved as its own picture.
    Form.show();
    testsupport::saveGrab(Form, "memo_editor.png");
    Form.TabControl->setCurrentIndex(1);
    testsupport::saveGrab(Form, "memo_editor_format.png");
    Form.TabControl->setCurrentIndex(2);
    testsupport::saveGrab(Form, "memo_editor_highlight.png");
    Form.hide();
    Form.FormClose(mrCancel);
}

} // namespace
