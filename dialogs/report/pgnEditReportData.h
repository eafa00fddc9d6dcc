#pragma once

// The report data sets dialog: which data sets the report uses, chosen from its enabled ones (or
// the active list); one only when the designer runs stand-alone. Its size is kept for the process.

#include "dialogs/report/pgnReportDialog.h"

class QListWidget;
class QListWidgetItem;
class TpgnReport;

class TpgnReportDataForm : public TpgnReportDialog
{
    Q_OBJECT
public:
    TpgnReportDataForm(QWidget* AOwner, TpgnReport* Report);

    // The kept size, the layout and the candidate data sets, those of the report checked.
    void FormShow();
    // The size the dialog had when it last closed; 0 x 0 before.
    static QSize KeptSize();

    QListWidget* DatasetsLB = nullptr;
    QPushButton* OKB = nullptr;
    QPushButton* CancelB = nullptr;
    bool Standalone() const { return FStandalone; }
    // The base's run; the size is kept whatever the answer.
    TModalResult ShowModal();

protected:
    void ApplyValues() override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // The list fills the dialog above the buttons, which sit at the bottom right.
    void PlaceControls();
    void DatasetsLBClickCheck(QListWidgetItem* Item);

    TpgnReport* FReport;
    bool FStandalone = false;
};
