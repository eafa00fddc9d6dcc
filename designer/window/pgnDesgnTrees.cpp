// The designer window's tree tool windows: the report tree above the inspector, the data tree in
// the right dock, both kept in step with the report and the selection.

#include "designer/window/pgnDesgn.h"

#include "designer/trees/pgnDataTree.h"
#include "designer/trees/pgnReportTree.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

#include <QSplitter>
#include <QVBoxLayout>

void TpgnDesignerForm::CreateTrees()
{
    FDataTree = std::make_unique<TpgnDataTreeForm>(this);
    FDataTree->SetReport(FRep);
    FDataTree->CBPanel()->show();
    FRightDockTB->layout()->addWidget(FDataTree->MainDataPanel());
    FDataTree->UpdateItems();

    FReportTree = new TpgnReportTreeForm(FLeftDockTB, this);
    FReportTree->OnSelectionChanged = [this](QObject* Sender) { Guarded([this, Sender] { OnSelectionChanged(Sender); }); };
    FLeftDockTB->addWidget(FReportTree);
}

void TpgnDesignerForm::UpdateDataTree()
{
    if (FDataTree)
        FDataTree->UpdateItems();
}

void TpgnDesignerForm::ReportTreeSelection(QObject* Sender)
{
    if (!FReportTree)
        return;
    if (Sender != FReportTree || !FPage || FSelectedObjects.empty()) {
        FReportTree->UpdateSelection();
        return;
    }
    TpgnComponent* chosen = FSelectedObjects.front();
    TpgnComponent* page = chosen;
    while (page && !dynamic_cast<TpgnPage*>(page))
        page = page->Parent();
    if (chosen == FRep || !page || page == FPage)
        return;
    SetPage(static_cast<TpgnPage*>(page));
    KeepLastSnapshot(); // a page shown the first time gets its bands stacked
    FSelectedObjects.front() = chosen;
    FReportTree->UpdateSelection();
}
