// The display-format and highlight dialogs, driven through the dialog table and the modal hook.

#include "tests/dialogs/TextDialogsFixture.h"

#include "dialogs/text/pgnEditFormat.h"
#include "dialogs/text/pgnEditHighlight.h"
#include "dialogs/text/pgnTextDialogsUtils.h"
#include "model/pgnClassView.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "preview/pgnCtrls.h"
#include "tests/support/ComponentStreams.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using texttest::clickBox;
using texttest::TextDialogsFixture;

namespace {

// Returns the row texts in order, so lists can be compared as a whole.
QStringList itemTexts(const QListWidget* List)
{
    QStringList Texts;
    for (int I = 0; I < List->count(); ++I)
        Texts << List->item(I)->text();
    return Texts;
}

// Clicks the row as a person would (the dialog is shown first, so the rows have their places).
void clickRow(QListWidget* List, int Row)
{
    List->window()->show();
    const QRect R = List->visualItemRect(List->item(Row));
    // The click lands in the middle of the row, inside the viewport, as it would for a user.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, R.center());
}

TModalResult clickOk(QPushButton* Ok)
{
    // Clicking OK lets the dialog set its own result, which is then read back from the button's
    // window.
    QTest::mouseClick(Ok, Qt::LeftButton);
    return static_cast<QDialog*>(Ok->window())->result();
}

// Entries is the number of format rows the category offers. SelectedEntry is the row matching the
// format string, or -1 when none does. SeparatorEnabled holds only for the numeric kind.
struct FormatCase
{
    TpgnFormatKind Kind;
    const char* FormatStr;
    const char* Separator;
    const char* Category;
    int Entries;
    int SelectedEntry;
    bool SeparatorEnabled;
};

TEST(DisplayFormatEditor, LoadsTheKindItsEntriesAndTheMatchingOne)
{
    pgnDialogsInitialize();
    // For example, "%2.2f" selects row 1 of the four numeric entries. "dd/mm/yy" matches none of
    // the seven date/time entries, so no row is current. The text kind offers no entries at all.
    const FormatCase Cases[] = {
        {fkNumeric, "%2.2f", ",", "Number", 4, 1, true},
        {fkDateTime, "dd/mm/yy", "", "Date/Time", 7, -1, false},
        {fkText, "", "", "Text (no formatting)", 0, -1, false},
        {fkBoolean, "_,x", "", "Boolean", 4, 2, false},
    };
    for (const FormatCase& C : Cases) {
        // Labels any failure with the category of the case being checked.
        SCOPED_TRACE(C.Category);
        TpgnFormatEditorForm Form;
        Form.Format()->SetKind(C.Kind);
        Form.Format()->SetFormatStr(QLatin1String(C.FormatStr));
        Form.Format()->SetDecimalSeparator(QLatin1String(C.Separator));
        // FormShow copies the form's own Format() into the controls. Each case therefore sets the
        // format first and builds a fresh form.
        Form.FormShow();
        EXPECT_EQ(itemTexts(Form.CategoryLB),
                  (QStringList{"Text (no formatting)", "Number", "Date/Time", "Boolean"}));
        EXPECT_EQ(Form.CategoryLB->currentItem()->text(), QLatin1String(C.Category));
        EXPECT_EQ(Form.FormatLB->count(), C.Entries);
        EXPECT_EQ(Form.FormatLB->currentRow(), C.SelectedEntry);
        EXPECT_EQ(Form.FormatE->text(), QLatin1String(C.FormatStr));
        EXPECT_EQ(Form.SeparatorE->text(), QLatin1String(C.Separator));
        EXPECT_EQ(Form.SeparatorE->isEnabled(), C.SeparatorEnabled);
        EXPECT_EQ(Form.SeparatorL->isEnabled(), C.SeparatorEnabled);
    }
}

TEST(DisplayFormatEditor, CaptionsByNumber)
{
    pgnDialogsInitialize();
    TpgnFormatEditorForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Display Format"));
    EXPECT_EQ(Form.CategoryL->title(), QStringLiteral("Category"));
    EXPECT_EQ(Form.FormatL->title(), QStringLiteral("Format"));
    EXPECT_EQ(Form.FormatStrL->text(), QStringLiteral("Format string:"));
    EXPECT_EQ(Form.SeparatorL->text(), QStringLiteral("Decimal separator:"));
    EXPECT_EQ(Form.OkB->text(), QStringLiteral("OK"));
    EXPECT_EQ(Form.CancelB->text(), QStringLiteral("Cancel"));
    EXPECT_STREQ(Form.metaObject()->className(), "TpgnFormatEditorForm");
}

TEST(DisplayFormatEditor, ChoosingDateTimeAndAnEntryGivesThatFormatOnOk)
{
    TextDialogsFixture F;
    TpgnFormat Format;
    Format.SetKind(fkNumeric);
    Format.SetFormatStr(QStringLiteral("%g"));
    Format.SetThousandSeparator(QStringLiteral(" "));
    QStringList Entries;
    QString Edit;
    const QWidget* Parent = nullptr;
    // The hook picks Date/Time (row 2), then its fourth entry, "02:14;hh:mm". Only the part after
    // the semicolon goes into the format edit and then into the format.
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnFormatEditorForm&>(D);
        Parent = Form.parentWidget();
        clickRow(Form.CategoryLB, 2);
        Entries = itemTexts(Form.FormatLB);
        clickRow(Form.FormatLB, 3);
        Edit = Form.FormatE->text();
        return clickOk(Form.OkB);
    });
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnFormatEditorForm"), &Format));
    // The dialog table parents the form to the fixture's designer.
    EXPECT_EQ(Parent, &F.designer);
    EXPECT_EQ(Entries, (QStringList{"11.28.2002;mm.dd.yyyy", "28 nov 2002;dd mmm yyyy",
                                    "November 28, 2002;mmmm dd, yyyy", "02:14;hh:mm", "02:14am;hh:mm am/pm",
                                    "02:14:00;hh:mm:ss", "02:14am, November 28, 2002;hh:mm am/pm, mmmm dd, yyyy"}));
    EXPECT_EQ(Edit, QStringLiteral("hh:mm"));
    EXPECT_EQ(Format.Kind(), fkDateTime);
    EXPECT_EQ(Format.FormatStr(), QStringLiteral("hh:mm"));
    // Switching kind on OK leaves the thousand separator, which the dialog does not show, as it
    // was.
    EXPECT_EQ(Format.ThousandSeparator(), QStringLiteral(" "));
}

TEST(DisplayFormatEditor, CancelLeavesTheCallersFormatButThePrivateOneKeepsTheEdits)
{
    TextDialogsFixture F;
    TpgnFormat Format;
    Format.SetKind(fkNumeric);
    Format.SetFormatStr(QStringLiteral("%2.2f"));
    Format.SetDecimalSeparator(QStringLiteral(","));
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnFormatEditorForm&>(D);
        // A two-character separator is typed before Cancel. Only the copy of the format inside the
        // dialog may see it.
        Form.SeparatorE->setText(QStringLiteral("12"));
        return mrCancel;
    });
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnFormatEditorForm"), &Format));
    EXPECT_EQ(Format.Kind(), fkNumeric);
    EXPECT_EQ(Format.DecimalSeparator(), QStringLiteral(","));

    // Stand-alone, the choice stays in the dialog's own format whatever the answer; the first
    // character of the separator is kept, and an empty one means the user's.
    TpgnFormatEditorForm Form;
    // The stand-alone form is given a copy of the format. Its ShowModal goes through the same
    // hook, which still types "12" and answers Cancel.
    Form.Format()->Assign(&Format);
    EXPECT_EQ(Form.ShowModal(), mrCancel);
    EXPECT_EQ(Form.Format()->DecimalSeparator(), QStringLiteral("1"));
    Form.SeparatorE->clear();
    // FormHide writes the controls back into the form's own format. With the separator edit empty,
    // an empty separator is stored.
    Form.FormHide();
    EXPECT_EQ(Form.Format()->DecimalSeparator(), QString());
}

TEST(DisplayFormatEditor, ChoosingTheTextKindEmptiesTheEntriesAndDisablesTheSeparator)
{
    pgnDialogsInitialize();
    TpgnFormatEditorForm Form;
    Form.Format()->SetKind(fkNumeric);
    Form.Format()->SetFormatStr(QStringLiteral("%g"));
    Form.FormShow();
    // Clicking "Text (no formatting)" (row 0) empties the entry list but keeps the typed format
    // string. The kind itself changes only when FormHide writes the controls back.
    clickRow(Form.CategoryLB, 0);
    EXPECT_EQ(Form.FormatLB->count(), 0);
    EXPECT_FALSE(Form.SeparatorE->isEnabled());
    EXPECT_EQ(Form.FormatE->text(), QStringLiteral("%g"));
    Form.FormHide();
    EXPECT_EQ(Form.Format()->Kind(), fkText);
    // clickRow showed the window, so it is hidden again here.
    Form.hide();
}

TEST(DisplayFormatEditor, HostingMovesTheGroupBoxesAndGivesThemBack)
{
    pgnDialogsInitialize();
    QWidget Host;
    TpgnFormatEditorForm Form;
    Form.Format()->SetKind(fkBoolean);
    Form.Format()->SetFormatStr(QStringLiteral("No,Yes"));
    // HostControls moves the three group boxes into Host and loads the format, which for "No,Yes"
    // selects boolean row 1.
    Form.HostControls(&Host);
    for (QWidget* Box : {static_cast<QWidget*>(Form.CategoryL), static_cast<QWidget*>(Form.FormatL),
                         static_cast<QWidget*>(Form.GroupBox1)})
        EXPECT_EQ(Box->parentWidget(), &Host);
    EXPECT_EQ(Form.FormatLB->currentRow(), 1);
    Form.FormatE->setText(QStringLiteral("off,on"));
    // UnhostControls gives the boxes back to the form and stores what was edited while they were
    // hosted.
    Form.UnhostControls();
    EXPECT_EQ(Form.CategoryL->parentWidget(), &Form);
    EXPECT_EQ(Form.GroupBox1->parentWidget(), &Form);
    EXPECT_EQ(Form.Format()->Kind(), fkBoolean);
    EXPECT_EQ(Form.Format()->FormatStr(), QStringLiteral("off,on"));
}

// ---- highlight ----

struct HighlightFixture : TextDialogsFixture
{
    HighlightFixture()
    {
        // The memo's font gets its own name, size and colour so that the highlight's font can be
        // told apart from it later.
        memo->Font()->SetName(QStringLiteral("Courier New"));
        memo->Font()->SetSize(14);
        memo->Font()->SetColor(0xFF00FF00);
        TpgnHighlight* H = memo->Highlight();
        H->SetActive(true);
        H->SetCondition(QStringLiteral("Value > 0"));
        // Italic and strike-out are set on the highlight font before the dialog opens.
        TFontStyles Style;
        Style.Include(fsItalic);
        Style.Include(fsStrikeOut);
        H->Font()->SetStyle(Style);
        H->Font()->SetColor(0xFFFF0000);
        // A background colour of 0 opens the dialog with Transparent checked and the colour button
        // disabled.
        H->SetColor(0);
    }
};

TEST(HighlightEditor, OkAppliesTheObjectsFontTheCheckedStylesAndBothColours)
{
    HighlightFixture F;
    bool Disabled = false;
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnHighlightEditorForm&>(D);
        D.show();
        // This is read before any click, so it records how the colour of 0 is loaded.
        Disabled = !Form.BackColorB->isEnabled() && Form.TransparentRB->isChecked();
        // Bold and Underline are switched on and Italic is switched off. The stored style is
        // expected to hold only Bold and Underline, so the fixture's strike-out is not kept.
        clickBox(Form.BoldCB);
        clickBox(Form.ItalicCB);
        clickBox(Form.UnderlineCB);
        clickBox(Form.OtherRB);
        Form.BackColorB->SetColor(0xFFFFFF00);
        Form.FontColorB->SetColor(0xFF0000FF);
        return clickOk(Form.OKB);
    });
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnHighlightEditorForm"), F.memo));
    EXPECT_TRUE(Disabled);
    const TpgnHighlight* H = F.memo->Highlight();
    // The highlight's name and size are expected to match the memo's own font, Courier New at 14.
    EXPECT_EQ(H->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(H->Font()->Size(), 14.0f);
    TFontStyles Expected;
    Expected.Include(fsBold);
    Expected.Include(fsUnderline);
    EXPECT_EQ(H->Font()->Style(), Expected);
    EXPECT_EQ(H->Font()->Color(), 0xFF0000FFu);
    EXPECT_EQ(H->Color(), 0xFFFFFF00u);
    EXPECT_EQ(H->Condition(), QStringLiteral("Value > 0"));
    EXPECT_TRUE(H->Active());
}

TEST(HighlightEditor, CancelChangesNothingAndTransparentStoresNoColour)
{
    HighlightFixture F;
    // A non-zero background colour opens the dialog with Other checked and the colour button
    // showing that value.
    F.memo->Highlight()->SetColor(0xFF123456);
    // The report's XML is taken before Cancel and compared afterwards, so any stray change to the
    // memo would show.
    const QByteArray Before = testsupport::savedXml(F.report);
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnHighlightEditorForm&>(D);
        EXPECT_TRUE(Form.OtherRB->isChecked());
        EXPECT_TRUE(Form.BackColorB->isEnabled());
        EXPECT_EQ(Form.BackColorB->Color(), 0xFF123456u);
        Form.TransparentRB->setChecked(true);
        Form.ConditionE->setText(QStringLiteral("changed"));
        return mrCancel;
    });
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnHighlightEditorForm"), F.memo));
    EXPECT_EQ(testsupport::savedXml(F.report), Before);

    platform::ScopedModalDialogHook Ok([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnHighlightEditorForm&>(D);
        Form.TransparentRB->setChecked(true);
        EXPECT_FALSE(Form.BackColorB->isEnabled());
        return mrOk;
    });
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnHighlightEditorForm"), F.memo));
    // Transparent with OK stores a colour of 0.
    EXPECT_EQ(F.memo->Highlight()->Color(), 0u);
}

TEST(HighlightEditor, TheConditionButtonAsksTheDesignersExpressionEditor)
{
    HighlightFixture F;
    F.designer.Answers = {QStringLiteral("<Orders.\"Amount\"> > 100"), QString()};
    TpgnHighlightEditorForm Form(&F.designer);
    // The memo is set directly because this form is built without the dialog table.
    Form.FMemoView = F.memo;
    Form.FormShow();
    Form.ConditionE->Button()->click();
    EXPECT_EQ(Form.ConditionE->text(), QStringLiteral("<Orders.\"Amount\"> > 100"));
    // A cancelled expression editor keeps the condition.
    Form.ConditionE->Button()->click();
    EXPECT_EQ(Form.ConditionE->text(), QStringLiteral("<Orders.\"Amount\"> > 100"));
    EXPECT_EQ(F.designer.Asked, (QStringList{"Value > 0", "<Orders.\"Amount\"> > 100"}));
    // Hosted by a dialog that closes with any answer but OK, nothing is applied.
    QWidget Host;
    Form.HostControls(&Host);
    EXPECT_EQ(Form.FontL->parentWidget(), &Host);
    // Unhosting with any result but mrOk returns the controls and applies nothing. With mrOk the
    // edited condition is stored.
    Form.UnhostControls(mrCancel);
    EXPECT_EQ(Form.FontL->parentWidget(), &Form);
    EXPECT_EQ(F.memo->Highlight()->Condition(), QStringLiteral("Value > 0"));
    Form.HostControls(&Host);
    Form.ConditionE->setText(QStringLiteral("Value < 0"));
    Form.UnhostControls(mrOk);
    EXPECT_EQ(F.memo->Highlight()->Condition(), QStringLiteral("Value < 0"));
}

} // namespace
