/*
 * Lists the data sets a report may use as checkable rows and, on OK, writes the checked ones back
 * as the report's data sets. The constructor builds the list and buttons, and FormShow fills the
 * list and restores the kept size. resizeEvent re-lays the controls after every size change. In
 * stand-alone mode, checking one row unchecks all the others. A function-local static holds the
 * size the dialog had when it last closed, and ShowModal updates it after each run.
 */
#include "dialogs/report/pgnEditReportData.h"

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QSize& keptSize()
{
    // Starts at 0 x 0, which isEmpty, so FormShow keeps the constructor's size until a dialog of
    // this kind has closed once.
    static QSize Size(0, 0);
    return Size;
}

TpgnDataSet* dataSetOf(const QListWidgetItem* Item)
{
    // FormShow stores the data set pointer in Qt::UserRole as void*; the row does not own it.
    return static_cast<TpgnDataSet*>(Item->data(Qt::UserRole).value<void*>());
}

} // namespace

TpgnReportDataForm::TpgnReportDataForm(QWidget* AOwner, TpgnReport* Report)
    : TpgnReportDialog(AOwner, 229, 239), FReport(Report)
{
    setObjectName(QStringLiteral("pgnReportDataForm"));
    // The size is the user's: only its least is fixed.
    setMinimumSize(160, 120);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const TpgnDesigner* Component = pgnDesignerComponent();
    // Without a designer component the dialog is never stand-alone, so several rows may be
    // checked.
    FStandalone = Component && Component->Standalone;
    setWindowTitle(pgnGet(FStandalone ? 5800 : 2800));
    DatasetsLB = new QListWidget(this);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    AddButtons(OKB, CancelB);
    // itemChanged also fires when code sets a check state, so FormShow and the handler block the
    // list's signals while they do.
    connect(DatasetsLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) { DatasetsLBClickCheck(Item); });
}

QSize TpgnReportDataForm::KeptSize()
{
    return keptSize();
}

void TpgnReportDataForm::resizeEvent(QResizeEvent* Event)
{
    TpgnReportDialog::resizeEvent(Event);
    PlaceControls();
}

void TpgnReportDataForm::PlaceControls()
{
    const int W = width();
    const int H = height();
    // The list's bottom leaves 12 px plus the button height. With H = 239 and a 25 px button, the
    // list is 198 high and ends at 202, and the buttons start at 210.
    DatasetsLB->setGeometry(4, 4, W - 8, H - 4 - (12 + OKB->height()));
    CancelB->move(W - 4 - CancelB->width(), H - 4 - CancelB->height());
    // OK sits 4 px left of Cancel: with W = 229 and 75 px buttons, Cancel is at 150 and OK at 71.
    OKB->move(W - 8 - CancelB->width() - OKB->width(), H - 4 - OKB->height());
}

void TpgnReportDataForm::FormShow()
{
    if (!keptSize().isEmpty())
        resize(keptSize());
    PlaceControls();
    const QSignalBlocker Block(DatasetsLB);
    DatasetsLB->clear();
    rtl::StringList Candidates;
    TpgnReportDataSets* Enabled = FReport->EnabledDataSets();
    // Enabled data sets take precedence; entries without a data set are skipped. The active list
    // is used only when none are enabled.
    if (Enabled->Count() > 0) {
        for (int I = 0; I < Enabled->Count(); ++I)
            if (TpgnDataSet* DataSet = Enabled->Items(I)->DataSet())
                Candidates.AddObject(DataSet->UserName(), DataSet);
    } else {
        FReport->GetActiveDataSetList(Candidates);
    }
    Candidates.Sort();
    for (int I = 0; I < Candidates.Count(); ++I) {
        auto* DataSet = static_cast<TpgnDataSet*>(Candidates.Objects(I));
        const TpgnComponent* Owner = DataSet->Report();
        // Another report's data set is not this report's to use.
        if (Owner && Owner != FReport)
            continue;
        auto* Item = new QListWidgetItem(DataSet->UserName(), DatasetsLB);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        // A row starts checked when the data set is already among the report's data sets.
        Item->setCheckState(FReport->DataSets()->Find(DataSet) ? Qt::Checked : Qt::Unchecked);
        Item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(DataSet)));
    }
}

void TpgnReportDataForm::DatasetsLBClickCheck(QListWidgetItem* Item)
{
    // Unchecking a row, or any change outside stand-alone mode, leaves the other rows alone.
    if (!FStandalone || Item->checkState() != Qt::Checked)
        return;
    const QSignalBlocker Block(DatasetsLB);
    for (int I = 0; I < DatasetsLB->count(); ++I)
        if (DatasetsLB->item(I) != Item)
            DatasetsLB->item(I)->setCheckState(Qt::Unchecked);
}

TModalResult TpgnReportDataForm::ShowModal()
{
    const TModalResult Result = TpgnReportDialog::ShowModal();
    // The size is stored after every answer, Cancel included.
    keptSize() = size();
    return Result;
}

void TpgnReportDataForm::ApplyValues()
{
    TpgnReportDataSets* DataSets = FReport->DataSets();
    // The list replaces the report's data sets in list order, which is by user name.
    DataSets->Clear();
    for (int I = 0; I < DatasetsLB->count(); ++I)
        if (DatasetsLB->item(I)->checkState() == Qt::Checked)
            DataSets->Add(dataSetOf(DatasetsLB->item(I)));
}
