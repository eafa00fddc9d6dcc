/*
 * Builds a frameless Qt pop-up whose whole area is one list with fixed-height rows, and reports
 * its hiding through OnHide at most once, whether it hides first or is destroyed while still
 * shown.
 */
#include "designer/controls/pgnPopupForm.h"

#include <QListWidget>
#include <QVBoxLayout>

TpgnPopupForm::TpgnPopupForm(QWidget* AOwner)
    : QWidget(AOwner, Qt::Popup | Qt::FramelessWindowHint)
    , FListBox(new QListWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral(" "));
    resize(658, 97);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FListBox);
    FListBox->setUniformItemSizes(true);
    FListBox->setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(ItemHeight));
}

TpgnPopupForm::~TpgnPopupForm()
{
    // A window destroyed without ever hiding still reports to OnHide; FHidden stops the hide event
    // and the destructor from both calling it.
    if (!FHidden && OnHide) {
        FHidden = true;
        OnHide();
    }
}

void TpgnPopupForm::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    if (!FHidden) {
        FHidden = true;
        if (OnHide)
            OnHide();
    }
}
