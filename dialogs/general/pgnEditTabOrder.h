#pragma once

// The tab order dialog: lists the dialog controls of one parent (those with a widget) in child
// order and moves them up and down. Every move reorders the parent's children at once and chains
// the listed controls' widgets in list order; closing with any answer but 1 puts the children
// back in the order they had (the widgets' tab chain stays as it was last set).

#include "platform/MessageBox.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TpgnComponent;
class TpgnDialogControl;

class TpgnTabOrderEditorForm : public QDialog
{
    Q_OBJECT
public:
    // AParent: the component whose children are ordered (the designer passes its first selected
    // object, or its current page when nothing is selected).
    TpgnTabOrderEditorForm(QWidget* AOwner, TpgnComponent* AParent);

    // Shows the dialog; any answer but 1 puts the parent's children back in their first order.
    TModalResult ShowModal();

    void UpBClick();
    void DownBClick();
    // The listed controls, in list order.
    std::vector<TpgnDialogControl*> Controls() const;

    QLabel* ControlsL = nullptr;
    QListWidget* ControlsLB = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;
    QPushButton* UpB = nullptr;
    QPushButton* DownB = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // Exchanges the entries at Index and Index + 1, and their children in the parent.
    void Exchange(int Index);
    void Renumber();

    TpgnComponent* FParent;
    std::vector<TpgnComponent*> FOldOrder;
};
