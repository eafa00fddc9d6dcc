#pragma once
// The data tree: everything an expression can name, in four tabs (data sets with their fields,
// report and system variables, script functions, script classes). The designer window docks its
// main panel; the expression and variables editors embed it. Owners take the text a node stands
// for with GetFieldName, on a double click (OnDblClick) or a drop.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QMimeData;
class QScrollArea;
class QTabBar;
class TBitmap;
class TktXMLDocument;
class TktXMLItem;
class TpgnReport;
class TpgnTreeView;
class TpgnTreeViewItem;

// The data-set nodes left collapsed in the last designer's data tree, each name followed by a
// comma; the next data tree's first fill keeps them collapsed (one text for the process).
QString& pgnDataTreeCollapsedNodes();

class TpgnDataTreeForm : public QWidget
{
public:
    // AOwner decides what a double click does and whether the collapsed nodes are kept for the
    // next designer (when it is a designer window). The form is not a child of AOwner: owners
    // take its main panel into their layout and keep the form itself hidden.
    explicit TpgnDataTreeForm(QWidget* AOwner);
    ~TpgnDataTreeForm() override;

    TpgnReport* Report() const { return FReport; }
    void SetReport(TpgnReport* Value) { FReport = Value; }

    // Fills the Data tree, then the Variables tree.
    void UpdateItems();
    // The text the selected node of the active tab stands for; "" for none.
    QString GetFieldName() const;
    bool IsDataField() const { return GetActivePage() == 0; }
    // 0 Data, 1 Variables, 2 Functions, 3 Classes.
    int GetActivePage() const;
    void ShowTab(int Index);
    // X: the active tab; Y: the index of the active tree's first top-level node (0), -1 when the
    // tree is empty.
    QPoint GetLastPosition() const;
    void SetLastPosition(const QPoint& P);
    // Selects the data set the designer has selected alone (Data tab only).
    void UpdateSelection();
    void UpdateSize();

    // A drag's payload: the selected node's text under the data tree's MIME type.
    std::unique_ptr<QMimeData> DragData() const;

    // Raised by a double click in any of the trees or on the no-data label.
    std::function<void()> OnDblClick;

    // Handlers (public for owners and tests).
    void DataTreeDblClick();
    void FunctionsTreeChange();
    void SortCBClick();
    void TabsChange(int Index);

    // ---- controls ----
    QWidget* MainDataPanel() const { return FMainDataPanel; }
    QWidget* CBPanel() const { return FCBPanel; }
    QCheckBox* InsFieldCB() const { return FInsFieldCB; }
    QCheckBox* InsCaptionCB() const { return FInsCaptionCB; }
    QCheckBox* SortCB() const { return FSortCB; }
    QLabel* NoDataL() const { return FNoDataL; }
    QLabel* TitleL() const { return FLabel1; }
    QScrollArea* HintPanel() const { return FHintPanel; }
    QLabel* FunctionNameL() const { return FFunctionNameL; }
    QLabel* FunctionDescL() const { return FFunctionDescL; }
    QTabBar* Tabs() const { return FTabs; }
    TpgnTreeView* DataTree() const { return FDataTree; }
    TpgnTreeView* VariablesTree() const { return FVariablesTree; }
    TpgnTreeView* FunctionsTree() const { return FFunctionsTree; }
    TpgnTreeView* ClassesTree() const { return FClassesTree; }
    // The script contents the Functions and Classes tabs show; empty until one is first shown.
    TktXMLDocument& XML() const { return *FXML; }

    // The data-set nodes under the root that are not expanded, each followed by a comma.
    QString CollapsedNodes() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FillDataTree();
    void FillVariablesTree();
    void FillFunctionsTree();
    void FillClassesTree();
    void AddFunctionItem(TpgnTreeViewItem* Parent, TktXMLItem* Item);
    TpgnTreeView* CreateTree(QWidget* Panel);
    TpgnTreeView* ActiveTree() const;
    TpgnTreeViewItem* AddNode(TpgnTreeView* Tree, TpgnTreeViewItem* Parent, const QString& Text, int Image);

    QPointer<QWidget> FOwner;
    TpgnReport* FReport = nullptr;
    std::unique_ptr<TktXMLDocument> FXML;
    std::unique_ptr<TBitmap> FImages;
    bool FUpdating = false;
    bool FFirstTime = true;

    // The main panel leaves the form when an owner docks it; the form still frees it.
    QPointer<QWidget> FMainDataPanel;
    QWidget* FTitleBar = nullptr;
    QLabel* FLabel1 = nullptr;
    QTabBar* FTabs = nullptr;
    QWidget* FDataPn = nullptr;
    QWidget* FVariablesPn = nullptr;
    QWidget* FFunctionsPn = nullptr;
    QWidget* FClassesPn = nullptr;
    QWidget* FCBPanel = nullptr;
    QCheckBox* FInsFieldCB = nullptr;
    QCheckBox* FInsCaptionCB = nullptr;
    QCheckBox* FSortCB = nullptr;
    QLabel* FNoDataL = nullptr;
    QScrollArea* FHintPanel = nullptr;
    QLabel* FFunctionNameL = nullptr;
    QLabel* FFunctionDescL = nullptr;
    TpgnTreeView* FDataTree = nullptr;
    TpgnTreeView* FVariablesTree = nullptr;
    TpgnTreeView* FFunctionsTree = nullptr;
    TpgnTreeView* FClassesTree = nullptr;
};
