/*
 * Dialog that edits a data band's data set and record count. FormShow lists a not-assigned entry
 * at row 0, then the report's data sets sorted by name, and each item carries its data set
 * pointer. ApplyValues reads the current row back and maps row 0 to no data set. A double click on
 * any row closes the dialog with OK.
 */
#include "dialogs/report/pgnEditDataBand.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

TpgnDataBandEditorForm::TpgnDataBandEditorForm(QWidget* AOwner, TpgnDataBand* DataBand)
    : TpgnReportDialog(AOwner, 261, 221), FDataBand(DataBand)
{
    setObjectName(QStringLiteral("pgnDataBandEditorForm"));
    setWindowTitle(pgnGet(3100));
    QGroupBox* Box = pgnGroup(this, "DatasetsGB", QString(), 8, 4, 245, 176);
    DatasetsLB = new QListWidget(Box);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    DatasetsLB->setGeometry(8, 10, 229, 130);
    pgnLabel(Box, "RecordsL", pgnGet(3101), 8, 146, 150);
    RecordsS = new QSpinBox(Box);
    RecordsS->setObjectName(QStringLiteral("RecordsS"));
    RecordsS->setGeometry(160, 146, 77, 22);
    // Records may be set from 0 to 10000.
    RecordsS->setRange(0, 10000);
    AddButtons(OkB, CancelB);
    OkB->setObjectName(QStringLiteral("OkB"));

    connect(DatasetsLB, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        // Picking a real data set resets the record count to 0; picking the not-assigned row keeps
        // the count.
        if (DatasetsLB->row(Item) > 0)
            RecordsS->setValue(0);
    });
    connect(DatasetsLB, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
}

void TpgnDataBandEditorForm::FormShow()
{
    DatasetsLB->clear();
    DatasetsLB->addItem(pgnResources().Get(QStringLiteral("dbNotAssigned")));
    DatasetsLB->setCurrentRow(0);
    // When the band's report is no TpgnReport, only the not-assigned row is listed.
    if (auto* Report = dynamic_cast<TpgnReport*>(FDataBand->Report())) {
        rtl::StringList List;
        Report->GetDataSetList(List);
        List.SetSorted(true);
        for (int I = 0; I < List.Count(); ++I) {
            // Strings and Objects are read at the same index I, so each item carries the data set
            // of its own name.
            auto* Item = new QListWidgetItem(List.Strings(I), DatasetsLB);
            auto* DataSet = static_cast<TpgnDataSet*>(List.Objects(I));
            Item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(DataSet)));
            // The null check stops a null entry from matching a band that has no data set; with no
            // match, row 0 stays current.
            if (DataSet && DataSet == FDataBand->DataSet())
                DatasetsLB->setCurrentItem(Item);
        }
    }
    RecordsS->setValue(FDataBand->RowCount());
}

void TpgnDataBandEditorForm::ApplyValues()
{
    const QListWidgetItem* Item = DatasetsLB->currentItem();
    // No current item is treated as row 0, which means no data set.
    const int Row = Item ? DatasetsLB->row(Item) : 0;
    FDataBand->SetDataSet(Row > 0 ? static_cast<TpgnDataSet*>(Item->data(Qt::UserRole).value<void*>()) : nullptr);
    FDataBand->SetRowCount(RecordsS->value());
}
