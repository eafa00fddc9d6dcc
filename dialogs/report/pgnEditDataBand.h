#pragma once

// The data band dialog: the band's data set (or none) and its number of records.

#include "dialogs/report/pgnReportDialog.h"

class QListWidget;
class QSpinBox;
class TpgnDataBand;

class TpgnDataBandEditorForm : public TpgnReportDialog
{
    Q_OBJECT
public:
    TpgnDataBandEditorForm(QWidget* AOwner, TpgnDataBand* DataBand);

    // Lists "[not assigned]" and the report's data sets by name, the band's selected.
    void FormShow();

    QListWidget* DatasetsLB = nullptr;
    QSpinBox* RecordsS = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void ApplyValues() override;

private:
    TpgnDataBand* FDataBand;
};
