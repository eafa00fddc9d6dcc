/*
 * Lists the dialog controls among FParent's children that have a widget, in child order, each item
 * holding a pointer to its control. Up and Down swap neighbouring entries both in the list and in
 * FParent's child order, then rebuild the Qt tab chain in list order. The child order is saved in
 * FOldOrder at construction, so ShowModal can put it back when the answer is not OK.
 */
#include "dialogs/general/pgnEditTabOrder.h"

#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnClassDialog.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace {

int childIndex(const TpgnComponent* Parent, const TpgnComponent* Child)
{
    const auto& Children = Parent->Objects();
    // A child that is not found gives Children.size().
    return static_cast<int>(std::find(Children.begin(), Children.end(), Child) - Children.begin());
}

TpgnDialogControl* entryControl(const QListWidgetItem* Item)
{
    // The pointer was stored as void* under UserRole by the constructor.
    return static_cast<TpgnDialogControl*>(Item->data(Qt::UserRole).value<void*>());
}

QPushButton* button(QWidget* Parent, const char* Name, int Caption, int X, int Y)
{
    auto* B = pgnPlaceControl<QPushButton>(Parent, Name, X, Y, 75, 25);
    B->setText(pgnGet(Caption));
    return B;
}

} // namespace

TpgnTabOrderEditorForm::TpgnTabOrderEditorForm(QWidget* AOwner, TpgnComponent* AParent)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FParent(AParent)
{
    setModal(true);
    setFixedSize(303, 215);
    setWindowTitle(pgnGet(5400));
    ControlsL = new QLabel(pgnGet(5401), this);
    ControlsL->setGeometry(8, 4, 200, 18);
    ControlsLB = new QListWidget(this);
    ControlsLB->setObjectName(QStringLiteral("ControlsLB"));
    ControlsLB->setGeometry(8, 24, 205, 183);
    OkB = button(this, "OkB", 1, 220, 24);
    // As the default button, OK answers Enter.
    OkB->setDefault(true);
    CancelB = button(this, "CancelB", 2, 220, 54);
    UpB = button(this, "UpB", 5402, 220, 150);
    DownB = button(this, "DownB", 5403, 220, 182);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(UpB, &QPushButton::clicked, this, [this] { UpBClick(); });
    connect(DownB, &QPushButton::clicked, this, [this] { DownBClick(); });

    // Without a parent the list stays empty, so Up and Down find no current row and do nothing.
    if (!FParent)
        return;
    // The order is saved before any move, so it can be restored later.
    FOldOrder = FParent->Objects();
    for (TpgnComponent* Child : FOldOrder) {
        auto* Control = dynamic_cast<TpgnDialogControl*>(Child);
        if (!Control || !Control->Control())
            continue;
        auto* Item = new QListWidgetItem(Control->Name() + QStringLiteral(": ") + Control->GetDescription(), ControlsLB);
        Item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(Control)));
    }
}

TModalResult TpgnTabOrderEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    const TModalResult Result = platform::showModal(*this);
    if (Result != mrOk && FParent)
        for (size_t I = 0; I < FOldOrder.size(); ++I)
            FParent->SetChildIndex(FOldOrder[I], static_cast<int>(I));
    return Result;
}

std::vector<TpgnDialogControl*> TpgnTabOrderEditorForm::Controls() const
{
    std::vector<TpgnDialogControl*> Result;
    for (int I = 0; I < ControlsLB->count(); ++I)
        Result.push_back(entryControl(ControlsLB->item(I)));
    return Result;
}

void TpgnTabOrderEditorForm::UpBClick()
{
    const int Index = ControlsLB->currentRow();
    // Row 0 cannot move up, and -1 means no row is selected.
    if (Index <= 0)
        return;
    Exchange(Index - 1);
    ControlsLB->setCurrentRow(Index - 1);
    Renumber();
}

void TpgnTabOrderEditorForm::DownBClick()
{
    const int Index = ControlsLB->currentRow();
    // The last row cannot move down.
    if (Index < 0 || Index >= ControlsLB->count() - 1)
        return;
    Exchange(Index);
    ControlsLB->setCurrentRow(Index + 1);
    Renumber();
}

void TpgnTabOrderEditorForm::Exchange(int Index)
{
    TpgnComponent* First = entryControl(ControlsLB->item(Index));
    TpgnComponent* Second = entryControl(ControlsLB->item(Index + 1));
    // Child positions can differ from list rows because unlisted children sit between them. With
    // children [A, x, B] and the list [A, B], FirstAt is 0 and SecondAt is 2. B moved to 0 gives
    // [B, A, x], then A moved to 2 gives [B, x, A].
    const int FirstAt = childIndex(FParent, First);
    const int SecondAt = childIndex(FParent, Second);
    // Second takes First's place (First moves up by one), then First takes Second's.
    FParent->SetChildIndex(Second, FirstAt);
    FParent->SetChildIndex(First, SecondAt);
    // Taking row Index+1 and inserting it at Index swaps the two rows in the list.
    QListWidgetItem* Moved = ControlsLB->takeItem(Index + 1);
    ControlsLB->insertItem(Index, Moved);
}

void TpgnTabOrderEditorForm::Renumber()
{
    // Qt keeps no tab numbers: the widgets are chained in list order.
    const std::vector<TpgnDialogControl*> List = Controls();
    // Each widget is chained to the one listed before it; a list of one entry or none sets
    // nothing.
    for (size_t I = 1; I < List.size(); ++I)
        QWidget::setTabOrder(List[I - 1]->Control(), List[I]->Control());
}

void TpgnTabOrderEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // The help key is handled first; other keys get the default handling.
    if (pgnDialogHelpKey(*this, *Event))
        return;
    QDialog::keyPressEvent(Event);
}
