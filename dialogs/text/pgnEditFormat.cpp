/*
 * Edits a TpgnFormat the dialog owns: the kind from a category list, the format string from a
 * sample list or typed in, and a decimal separator. FormShow loads the controls from FFormat and
 * FormHide stores them back. ShowModal runs FormHide after any answer, Cancel included.
 * HostControls and UnhostControls move the three group boxes into another widget and back with the
 * same load and store. FUpdating keeps the row-change handlers quiet while the code fills the
 * lists itself.
 */
#include "dialogs/text/pgnEditFormat.h"

#include "dialogs/text/pgnTextDialogsUtils.h"
#include "model/pgnClassView.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>

namespace {

// The category keys in the order of the format kinds: the list index is the kind.
const std::array<const char*, 4> kCategoryKeys = {"fkText", "fkNumber", "fkDateTime", "fkBoolean"};

// The part of an entry ("sample;format") after its first semicolon.
QString entryFormat(const QString& Entry)
{
    const qsizetype Pos = Entry.indexOf(QLatin1Char(';'));
    // An entry without a semicolon has an empty format.
    return Pos < 0 ? QString() : Entry.mid(Pos + 1);
}

} // namespace

TpgnFormatEditorForm::TpgnFormatEditorForm(QWidget* AOwner)
    : QDialog(AOwner), FFormat(std::make_unique<TpgnFormat>())
{
    setObjectName(QStringLiteral("TpgnFormatEditorForm"));
    setModal(true);
    resize(316, 264);

    OkB = pgnPlaceControl<QPushButton>(this, "OkB", 156, 232, 75, 25);
    OkB->setDefault(true);
    CancelB = pgnPlaceControl<QPushButton>(this, "CancelB", 236, 232, 75, 25);

    CategoryL = pgnPlaceControl<QGroupBox>(this, "CategoryL", 4, 4, 151, 137);
    CategoryLB = pgnPlaceControl<QListWidget>(CategoryL, "CategoryLB", 8, 20, 133, 105);
    FormatL = pgnPlaceControl<QGroupBox>(this, "FormatL", 160, 4, 151, 137);
    FormatLB = pgnPlaceControl<QListWidget>(FormatL, "FormatLB", 8, 20, 133, 105);

    GroupBox1 = pgnPlaceControl<QGroupBox>(this, "GroupBox1", 4, 146, 307, 73);
    FormatStrL = pgnPlaceControl<QLabel>(GroupBox1, "FormatStrL", 8, 16, 140, 17);
    SeparatorL = pgnPlaceControl<QLabel>(GroupBox1, "SeparatorL", 8, 44, 140, 17);
    FormatE = pgnPlaceControl<QLineEdit>(GroupBox1, "FormatE", 152, 12, 133, 21);
    SeparatorE = pgnPlaceControl<QLineEdit>(GroupBox1, "SeparatorE", 152, 40, 25, 21);
    // The default separator is replaced by the format's own when FormShow runs.
    SeparatorE->setText(QStringLiteral(","));

    setWindowTitle(pgnGet(4500));
    CategoryL->setTitle(pgnGet(4501));
    FormatL->setTitle(pgnGet(4502));
    FormatStrL->setText(pgnGet(4503));
    SeparatorL->setText(pgnGet(4504));
    OkB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));

    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] {
        if (!FUpdating)
            pgnShowingErrors([this] { CategoryLBClick(); });
    });
    connect(FormatLB, &QListWidget::currentRowChanged, this, [this] {
        if (!FUpdating)
            pgnShowingErrors([this] { FormatLBClick(); });
    });
}

TpgnFormatEditorForm::~TpgnFormatEditorForm() = default;

TModalResult TpgnFormatEditorForm::ShowModal()
{
    FormShow();
    pgnPlaceDialog(*this);
    const TModalResult Result = platform::showModal(*this);
    FormHide();
    return Result;
}

void TpgnFormatEditorForm::FormShow()
{
    // With FUpdating set, clearing the lists and setting rows fire no handlers; CategoryLBClick is
    // called directly instead.
    FUpdating = true;
    CategoryLB->clear();
    for (const char* Key : kCategoryKeys)
        CategoryLB->addItem(pgnResources().Get(QLatin1String(Key)));
    const int Kind = static_cast<int>(FFormat->Kind());
    // A kind outside the list selects no row, and CategoryLBClick then leaves the format list
    // empty.
    CategoryLB->setCurrentRow(Kind >= 0 && Kind < CategoryLB->count() ? Kind : -1);
    CategoryLBClick();
    // The last entry with the format's string stays selected; none when no entry has it.
    int Found = -1;
    // All rows are scanned, so the last matching entry wins.
    for (int I = 0; I < FormatLB->count(); ++I)
        if (entryFormat(FormatLB->item(I)->text()) == FFormat->FormatStr())
            Found = I;
    FormatLB->setCurrentRow(Found);
    FUpdating = false;
    // FormatE shows the stored string itself, even when no entry matches it.
    FormatE->setText(FFormat->FormatStr());
    SeparatorE->setText(FFormat->DecimalSeparator());
}

void TpgnFormatEditorForm::CategoryLBClick()
{
    // The caller's FUpdating is saved and restored, so clearing the list fires no FormatLBClick
    // and FormShow's guard stays on.
    const bool Updating = FUpdating;
    FUpdating = true;
    FormatLB->clear();
    FUpdating = Updating;
    const int Index = CategoryLB->currentRow();
    // Only the number category (row 1) uses a separator.
    SeparatorL->setEnabled(Index == 1);
    SeparatorE->setEnabled(Index == 1);
    // The text category (row 0) and no selection have no sample entries.
    if (Index <= 0 || Index >= static_cast<int>(kCategoryKeys.size()))
        return;
    const QString Key = QLatin1String(kCategoryKeys[static_cast<size_t>(Index)]);
    // Keys are the category key plus 1 to 10, for example "fkNumber3".
    for (int N = 1; N <= 10; ++N) {
        // A key without text comes back as the key itself.
        const QString Text = pgnResources().Get(Key + QString::number(N));
        // Text containing "fk" is taken as an unresolved key and skipped.
        if (!Text.contains(QLatin1String("fk")))
            FormatLB->addItem(Text);
    }
}

void TpgnFormatEditorForm::FormatLBClick()
{
    const QListWidgetItem* Item = FormatLB->currentItem();
    // currentItem can remain set while no row is current, so both are checked.
    if (Item && FormatLB->currentRow() >= 0)
        FormatE->setText(entryFormat(Item->text()));
}

void TpgnFormatEditorForm::FormHide()
{
    // A list without a selection stores the text kind: the kind is never out of range.
    const int Index = CategoryLB->currentRow();
    FFormat->SetKind(Index >= 0 && Index < static_cast<int>(kCategoryKeys.size()) ? static_cast<TpgnFormatKind>(Index)
                                                                                   : fkText);
    FFormat->SetFormatStr(FormatE->text());
    const QString Separator = SeparatorE->text();
    // Only the first character is kept: ".," stores "."; an empty edit stores an empty separator.
    FFormat->SetDecimalSeparator(Separator.isEmpty() ? QString() : Separator.left(1));
}

void TpgnFormatEditorForm::HostControls(QWidget* Host)
{
    // Only the three group boxes move; the OK and Cancel buttons stay in the dialog. setParent
    // hides a widget, so each box is shown again.
    for (QGroupBox* Box : {CategoryL, FormatL, GroupBox1}) {
        Box->setParent(Host);
        Box->show();
    }
    FormShow();
}

void TpgnFormatEditorForm::UnhostControls()
{
    // Values are stored before the boxes return, while they still hold what the host showed.
    FormHide();
    for (QGroupBox* Box : {CategoryL, FormatL, GroupBox1}) {
        Box->setParent(this);
        Box->show();
    }
}

void TpgnFormatEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // F1 goes to the help helper; other keys go to QDialog.
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}
