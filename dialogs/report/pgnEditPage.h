#pragma once

// The page options dialog: paper, orientation, margins, paper sources, columns and page flags of
// a report page, lengths in the designer's units. OK applies them to the page and to the page of
// every subreport placed on it.

#include "dialogs/report/pgnReportDialog.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TpgnReportPage;

class TpgnPageEditorForm : public TpgnReportDialog
{
    Q_OBJECT
public:
    // Fills the controls from Page (not owned; it outlives the dialog).
    TpgnPageEditorForm(QWidget* AOwner, TpgnReportPage* Page);

    // Shows the picture of the checked orientation and asks the printer for the paper's size.
    void PortraitRBClick();
    // The chosen paper's size for the orientation, from the current printer. Turning (a change of
    // orientation) exchanges a custom size's width and height; choosing from the list keeps them.
    void SizeCBClick(bool Turning = false);
    // A typed size is no paper of the list: the first entry (the custom size) is chosen.
    void WidthEChange();
    // Splits the printable width into the chosen number of columns; a length edit that is no
    // number leaves width and positions as they are.
    void ColumnsNumberSChange();

    QTabWidget* Tabs = nullptr;
    QComboBox* SizeCB = nullptr;
    QLineEdit* WidthE = nullptr;
    QLineEdit* HeightE = nullptr;
    QRadioButton* PortraitRB = nullptr;
    QRadioButton* LandscapeRB = nullptr;
    QLabel* PortraitImg = nullptr;
    QLabel* LandscapeImg = nullptr;
    QLineEdit* MarginLeftE = nullptr;
    QLineEdit* MarginTopE = nullptr;
    QLineEdit* MarginRightE = nullptr;
    QLineEdit* MarginBottomE = nullptr;
    QComboBox* Tray1CB = nullptr;
    QComboBox* Tray2CB = nullptr;
    QSpinBox* ColumnsNumberS = nullptr;
    QLineEdit* ColumnWidthE = nullptr;
    QPlainTextEdit* ColumnPositionsM = nullptr;
    QCheckBox* PrintOnPrevCB = nullptr;
    QCheckBox* MirrorMarginsCB = nullptr;
    QCheckBox* EndlessWidthCB = nullptr;
    QCheckBox* EndlessHeightCB = nullptr;
    QCheckBox* LargeHeightCB = nullptr;
    QComboBox* DuplexCB = nullptr;
    QPushButton* OKB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void CheckValues() override;
    void ApplyValues() override;

private:
    struct Values;
    Values ReadValues() const;
    void Load();
    // Fills the position lines from texts in millimetres, as the page stores them.
    void ShowPositions(const QStringList& Stored);

    TpgnReportPage* FPage;
    TpgnLengths FLengths;
    bool FUpdating = false;
    // The position lines as last filled and the stored text each stands for: an unchanged line
    // gives back that text.
    QStringList FShownPositions;
    QStringList FStoredPositions;
    // The paper the size list showed for the page, and whether the page's size chose it (a custom
    // size of a listed paper's size) and no paper has been chosen since: the page then keeps its
    // own number.
    int FShownPaper = -1;
    bool FShownBySize = false;
};
