#pragma once

// The group dialog: a group header's break condition (a data field or an expression) and its
// options.

#include "dialogs/report/pgnReportDialog.h"

class QComboBox;
class TpgnEditWithButton;
class TpgnGroupHeader;
class TpgnReport;

class TpgnGroupEditorForm : public TpgnReportDialog
{
    Q_OBJECT
public:
    TpgnGroupEditorForm(QWidget* AOwner, TpgnGroupHeader* GroupHeader);

    // Fills the controls from the band: a condition naming a data set's field chooses "Data
    // field", any other non-empty one "Expression".
    void FormShow();
    // The fields of the chosen data set; none when there is no such data set.
    void FillFields();
    // Only the controls of the checked choice are enabled.
    void UpdateControls();

    QRadioButton* DataFieldRB = nullptr;
    QRadioButton* ExpressionRB = nullptr;
    QComboBox* DataSetCB = nullptr;
    QComboBox* DataFieldCB = nullptr;
    TpgnEditWithButton* ExpressionE = nullptr;
    QCheckBox* KeepGroupTogetherCB = nullptr;
    QCheckBox* StartNewPageCB = nullptr;
    QCheckBox* OutlineCB = nullptr;
    QCheckBox* DrillCB = nullptr;
    QCheckBox* ResetCB = nullptr;
    QPushButton* OKB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void ApplyValues() override;

private:
    TpgnGroupHeader* FGroupHeader;
    TpgnReport* FReport = nullptr;
};
