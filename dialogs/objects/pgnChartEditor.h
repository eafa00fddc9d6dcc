#pragma once

// The designer's support for the chart object: its component editor (3D View and Show Axis
// switches, the double-click editor) and the editing dialog. The dialog works on a copy of the
// chart object, which is assigned back only when the dialog ends with OK.

#include "designer/inspector/pgnCustomEditors.h"
#include "platform/MessageBox.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TpgnChartView;
class TpgnDataSet;
class TpgnObjectInspector;
class TpgnReport;
class TpgnSeriesItem;
class TpgnTreeView;
class TpgnTreeViewItem;

// 3D View (tag 1) and Show Axis (tag 2) for every selected chart object that may be modified,
// after the view items; Edit opens TpgnChartEditorForm on a copy.
class TpgnChartEditor : public TpgnViewEditor
{
    RTL_DECLARE_CLASS(TpgnChartEditor)
public:
    using TpgnViewEditor::TpgnViewEditor;
    bool Edit() override;
    bool HasEditor() const override { return true; }
    void GetMenuItems(const TClickHandler& OnClickEvent) override;
    bool Execute(int Tag, bool Checked) override;
};

class TpgnChartEditorForm : public QDialog
{
    Q_OBJECT
public:
    // AReport: the report edited (data sets and data bands are looked up there); AObjects: the
    // objects of the page being edited (its data bands are offered as band sources).
    TpgnChartEditorForm(QWidget* AOwner, TpgnReport* AReport, std::vector<TpgnComponent*> AObjects);
    ~TpgnChartEditorForm() override;

    // The dialog's own copy of the chart object.
    TpgnChartView* Chart() const { return FChart.get(); }
    TpgnSeriesItem* CurSeries() const { return FCurSeries; }
    bool Modified() const { return FModified; }
    TpgnObjectInspector* Inspector() const { return FInspector; }

    // Copies the chart object into the dialog, and the dialog's copy back into Dest.
    void LoadChart(TpgnChartView* Source);
    void ApplyChart(TpgnChartView* Dest) const;
    // Fills the tree and the source lists from the copy and selects the root.
    void FormShow();
    // Shows the dialog until it is cancelled or the pending panel is stored; answers the result.
    TModalResult ShowModal();

    // The operations behind the buttons and the tree.
    void AddBClick();
    void DeleteBClick();
    void UPBClick();
    void DownBClick();
    void ChartTreeClick();
    // Selects the tree item of series Index (-1: the root) as a click does.
    void SelectSeries(int Index);
    void DatasetsCBClick();
    void DatabandsCBClick();
    void DBSourceRBClick();

    // The controls, named as in the layout (tests drive them).
    QWidget* Panel1 = nullptr;
    TpgnTreeView* ChartTree = nullptr;
    QToolButton* AddB = nullptr;
    QToolButton* DeleteB = nullptr;
    QToolButton* UPB = nullptr;
    QToolButton* DownB = nullptr;
    QToolButton* EditB = nullptr;
    QWidget* InspSite = nullptr;
    QWidget* SourcePanel = nullptr;
    QGroupBox* DataSourceGB = nullptr;
    QRadioButton* DBSourceRB = nullptr;
    QRadioButton* BandSourceRB = nullptr;
    QRadioButton* FixedDataRB = nullptr;
    QComboBox* DatasetsCB = nullptr;
    QComboBox* DatabandsCB = nullptr;
    QGroupBox* ValuesGB = nullptr;
    std::array<QLabel*, 6> ValuesL{};
    std::array<QComboBox*, 6> ValuesCB{};
    // Open the expression editor on the value beside them.
    std::array<QToolButton*, 6> ValuesExprB{};
    QGroupBox* OptionsGB = nullptr;
    QLabel* SortLbl = nullptr;
    QComboBox* SortCB = nullptr;
    QLabel* ShowTopLbl = nullptr;
    QLineEdit* TopNE = nullptr;
    QLabel* CaptionLbl = nullptr;
    QLineEdit* TopNCaptionE = nullptr;
    QLabel* XLbl = nullptr;
    QComboBox* XTypeCB = nullptr;
    QLabel* HintL = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void reject() override;

private:
    void FormCreate();
    TpgnTreeViewItem* RootItem() const;
    TpgnTreeViewItem* SeriesTreeItem(int Index) const;
    QString SeriesText(int Index) const;
    // Stores the pending panel first; false (nothing changed) when it could not be stored.
    bool SetCurSeries(TpgnSeriesItem* Item);
    void ShowSeriesData();
    // False, with the conversion message shown and nothing stored, when TopN is no integer.
    bool UpdateSeriesData();
    void FillDropDownLists(TpgnDataSet* DataSet);
    void DoClick();
    void SetModified(bool Value);
    // Moves the current series by Delta places in the chart, the series data and the tree.
    void MoveSeries(int Delta);
    void EditValueExpression(int K);
    // The inspector's pending typed value.
    void ApplyInspector();

    TpgnReport* FReport;
    std::vector<TpgnComponent*> FObjects;
    std::unique_ptr<TpgnChartView> FChart;
    TpgnSeriesItem* FCurSeries = nullptr;
    TpgnObjectInspector* FInspector = nullptr;
    bool FModified = false;
    bool FUpdating = false;
    bool FSelecting = false;
    int FValuesGBHeight = 0;
};
