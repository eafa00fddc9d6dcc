/*
 * Provides the designer's chart support: a component editor whose menu toggles 3D and axes, and a
 * dialog that edits a private copy of a chart view. LoadChart copies the view into FChart, whose
 * chart series and TpgnSeriesItem entries in SeriesData are kept parallel by index; the tree lists
 * them under a root item in the same order. Selecting a tree item goes through ChartTreeClick to
 * SetCurSeries, which first stores the pending data-source panel with UpdateSeriesData, then
 * points the inspector at the series or the chart and refills the panel with ShowSeriesData. Panel
 * edits raise FModified through DoClick unless FUpdating is set; FSelecting suppresses
 * tree-selection handling during programmatic changes. On OK the last panel is stored, and Edit
 * copies the result back with ApplyChart.
 */
#include "dialogs/objects/pgnChartEditor.h"

#include "chart/ChartRegistry.h"
#include "designer/controls/pgnHelperControls.h"
#include "designer/inspector/pgnDesignerHooks.h"
#include "designer/inspector/pgnInsp.h"
#include "dialogs/objects/pgnChartGallery.h"
#include "dialogs/pgnDialogUtils.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "objects/chart/pgnChart.h"
#include "objects/chart/pgnChartHelpers.h"
#include "platform/ModalDialog.h"
#include "preview/pgnCtrls.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

RTL_DEFINE_PLAIN_CLASS(TpgnChartEditor, TpgnViewEditor)

namespace {

// The height of each value combo and its button; a hidden value row removes kValueRowHeight + 4 =
// 25 pixels from the values group.
constexpr int kValueRowHeight = 21;

TpgnReport* reportOf(TpgnComponent* Component)
{
    // A null component, or a report that is not a TpgnReport, gives null.
    return Component ? dynamic_cast<TpgnReport*>(Component->Report()) : nullptr;
}

// The copy belongs to no report, so the stream carries no references between it and the report's
// objects: each item takes its band and data set from the item of the same place directly. A data
// set known only by name keeps the name the stream gave.
void bindLike(TpgnSeriesData& To, const TpgnSeriesData& From)
{
    // Items are paired by index, and only up to the shorter list.
    for (int i = 0; i < To.Count() && i < From.Count(); ++i) {
        TpgnSeriesItem* to = To.GetSeries(i);
        const TpgnSeriesItem* from = From.GetSeries(i);
        to->SetDataBand(from->DataBand());
        if (from->DataSet())
            to->SetDataSet(from->DataSet());
    }
}

} // namespace

// ---- component editor ----

bool TpgnChartEditor::Edit()
{
    auto* view = dynamic_cast<TpgnChartView*>(Component());
    if (!view)
        return false;
    // The designer's report is preferred; without a designer, the view's own report is used.
    TpgnReport* report = Designer() ? dynamic_cast<TpgnReport*>(Designer()->Report()) : nullptr;
    if (!report)
        report = reportOf(view);
    std::vector<TpgnComponent*> objects;
    // The objects offered as data bands come from the designer, or else from the view's page; with
    // neither, the band list stays empty.
    if (Designer())
        objects = Designer()->Objects();
    else if (TpgnComponent* page = view->Page())
        objects = page->AllObjects();
    TpgnChartEditorForm form(pgnDesignerHooks().DialogOwner(), report, std::move(objects));
    form.LoadChart(view);
    form.FormShow();
    // Cancel returns before ApplyChart, so the view is left exactly as it was.
    if (form.ShowModal() != mrOk)
        return false;
    // The view is written only here, after OK, from the copy the dialog edited.
    form.ApplyChart(view);
    return true;
}

void TpgnChartEditor::GetMenuItems(const TClickHandler& OnClickEvent)
{
    // The chart's own switches come first, in a group of their own before the view's items.
    if (auto* view = dynamic_cast<TpgnChartView*>(Component())) {
        TpgnComponentEditor::GetMenuItems(OnClickEvent);
        // Tags 1 and 2 carry the chart's current 3D and axis states as check marks.
        AddItem(pgnResources().Get(QStringLiteral("ch3D")), 1, view->Chart()->View3D());
        AddItem(pgnResources().Get(QStringLiteral("chAxis")), 2, view->Chart()->AxisVisible());
    }
    TpgnViewEditor::GetMenuItems(OnClickEvent);
}

bool TpgnChartEditor::Execute(int Tag, bool Checked)
{
    bool result = TpgnViewEditor::Execute(Tag, Checked);
    // Each selected chart view without rfDontModify receives the switch; tag 1 sets 3D and tag 2
    // sets axis visibility.
    for (TpgnComponent* c : Selection()) {
        auto* view = dynamic_cast<TpgnChartView*>(c);
        if (!view || view->Restrictions().Contains(rfDontModify))
            continue;
        if (Tag == 1)
            view->Chart()->SetView3D(Checked);
        else if (Tag == 2)
            view->Chart()->SetAxisVisible(Checked);
        result = true;
    }
    return result;
}

// ---- dialog ----

TpgnChartEditorForm::TpgnChartEditorForm(QWidget* AOwner, TpgnReport* AReport, std::vector<TpgnComponent*> AObjects)
    : QDialog(AOwner), FReport(AReport), FObjects(std::move(AObjects))
{
    setObjectName(QStringLiteral("pgnChartEditorForm"));
    // Every control below has a fixed position inside this fixed 527 by 444 window.
    setFixedSize(527, 444);
    // Not owned by the report: a report object may not take the edited object's name.
    FChart = std::make_unique<TpgnChartView>(nullptr);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(2, 2, 217, 439);
    ChartTree = new TpgnTreeView(Panel1);
    ChartTree->setObjectName(QStringLiteral("ChartTree"));
    ChartTree->setHeaderHidden(true);
    ChartTree->setGeometry(0, 0, 187, 127);
    auto* treePanel = new QWidget(Panel1);
    treePanel->setGeometry(187, 0, 30, 127);
    const auto speedButton = [treePanel](const char* Name, int Top) {
        auto* b = pgnPlaceControl<QToolButton>(treePanel, Name, 4, Top, 23, 22);
        b->setAutoRaise(true);
        return b;
    };
    AddB = speedButton("AddB", 4);
    AddB->setText(QStringLiteral("+"));
    DeleteB = speedButton("DeleteB", 28);
    DeleteB->setText(QStringLiteral("-"));
    // The + and - glyphs are enlarged to 16 points; the arrow buttons draw their own arrows.
    for (QToolButton* b : {AddB, DeleteB}) {
        QFont f = b->font();
        f.setPointSize(16);
        b->setFont(f);
    }
    UPB = speedButton("UPB", 52);
    UPB->setArrowType(Qt::UpArrow);
    DownB = speedButton("DownB", 76);
    DownB->setArrowType(Qt::DownArrow);
    EditB = speedButton("EditB", 100);
    // EditB is created and given a tooltip but never shown.
    EditB->setVisible(false);

    InspSite = new QWidget(Panel1);
    InspSite->setGeometry(0, 135, 217, 304);
    auto* siteLayout = new QVBoxLayout(InspSite);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    // The inspector edits objects of the dialog's copy, not of the designer's report.
    FInspector = new TpgnObjectInspector(nullptr, InspSite);
    siteLayout->addWidget(FInspector);
    // Only the property grid shows: the copy has one object at a time and no events.
    FInspector->Label1->hide();
    FInspector->ObjectsCB->hide();
    FInspector->Tabs->hide();
    FInspector->HintPanel->hide();

    SourcePanel = new QWidget(this);
    SourcePanel->setGeometry(224, 0, 305, 407);
    DataSourceGB = new QGroupBox(SourcePanel);
    DataSourceGB->setGeometry(8, 0, 293, 99);
    const auto radio = [this](const char* Name, int Top) {
        auto* rb = pgnPlaceControl<QRadioButton>(DataSourceGB, Name, 8, Top, 108, 18);
        // All three source radios share DBSourceRBClick, which clears both source lists whichever
        // radio is clicked.
        connect(rb, &QRadioButton::clicked, this, [this] { DBSourceRBClick(); });
        return rb;
    };
    DBSourceRB = radio("DBSourceRB", 20);
    BandSourceRB = radio("BandSourceRB", 44);
    FixedDataRB = radio("FixedDataRB", 68);
    DatasetsCB = new QComboBox(DataSourceGB);
    DatasetsCB->setObjectName(QStringLiteral("DatasetsCB"));
    DatasetsCB->setGeometry(120, 21, 165, 21);
    connect(DatasetsCB, &QComboBox::currentIndexChanged, this, [this] { DatasetsCBClick(); });
    DatabandsCB = new QComboBox(DataSourceGB);
    DatabandsCB->setObjectName(QStringLiteral("DatabandsCB"));
    DatabandsCB->setGeometry(120, 45, 165, 21);
    connect(DatabandsCB, &QComboBox::currentIndexChanged, this, [this] { DatabandsCBClick(); });

    ValuesGB = new QGroupBox(SourcePanel);
    ValuesGB->setGeometry(8, 104, 293, 171);
    // Six value rows stacked 24 pixels apart; ShowSeriesData hides rows 1 to 5 when a series takes
    // fewer values.
    for (int k = 0; k < 6; ++k) {
        ValuesL[k] = new QLabel(ValuesGB);
        ValuesL[k]->setObjectName(QStringLiteral("Values%1L").arg(k + 1));
        ValuesL[k]->setGeometry(12, 20 + 24 * k, 104, 17);
        ValuesCB[k] = new QComboBox(ValuesGB);
        ValuesCB[k]->setObjectName(QStringLiteral("Values%1CB").arg(k + 1));
        ValuesCB[k]->setEditable(true);
        ValuesCB[k]->setGeometry(120, 16 + 24 * k, 143, kValueRowHeight);
        // Typing in a value combo marks the panel modified, so the next change of series stores
        // it.
        connect(ValuesCB[k], &QComboBox::editTextChanged, this, [this] { DoClick(); });
        ValuesExprB[k] = new QToolButton(ValuesGB);
        ValuesExprB[k]->setText(QStringLiteral("..."));
        ValuesExprB[k]->setGeometry(264, 16 + 24 * k, 21, kValueRowHeight);
        // k is captured by value, so each ... button opens the expression editor for its own row.
        connect(ValuesExprB[k], &QToolButton::clicked, this, [this, k] { EditValueExpression(k); });
    }
    // The full height, 171, is saved once, because ShowSeriesData shrinks the group from it on
    // every call.
    FValuesGBHeight = ValuesGB->height();

    OptionsGB = new QGroupBox(SourcePanel);
    OptionsGB->setGeometry(8, 280, 293, 123);
    SortLbl = new QLabel(OptionsGB);
    SortLbl->setGeometry(12, 20, 104, 17);
    SortCB = new QComboBox(OptionsGB);
    SortCB->setObjectName(QStringLiteral("SortCB"));
    SortCB->setGeometry(120, 16, 165, 21);
    ShowTopLbl = new QLabel(OptionsGB);
    ShowTopLbl->setGeometry(12, 47, 200, 17);
    // TopNE starts at "0", so an untouched panel still parses in UpdateSeriesData.
    TopNE = new QLineEdit(QStringLiteral("0"), OptionsGB);
    TopNE->setObjectName(QStringLiteral("TopNE"));
    TopNE->setGeometry(235, 43, 33, 25);
    CaptionLbl = new QLabel(OptionsGB);
    CaptionLbl->setGeometry(12, 69, 104, 17);
    TopNCaptionE = new QLineEdit(OptionsGB);
    TopNCaptionE->setObjectName(QStringLiteral("TopNCaptionE"));
    TopNCaptionE->setGeometry(120, 65, 165, 25);
    XLbl = new QLabel(OptionsGB);
    XLbl->setGeometry(12, 94, 104, 17);
    XTypeCB = new QComboBox(OptionsGB);
    XTypeCB->setObjectName(QStringLiteral("XTypeCB"));
    XTypeCB->setGeometry(120, 90, 165, 21);
    connect(SortCB, &QComboBox::currentIndexChanged, this, [this] { DoClick(); });
    connect(TopNE, &QLineEdit::textChanged, this, [this] { DoClick(); });
    connect(TopNCaptionE, &QLineEdit::textChanged, this, [this] { DoClick(); });
    connect(XTypeCB, &QComboBox::currentIndexChanged, this, [this] { DoClick(); });

    HintL = new QLabel(this);
    HintL->setObjectName(QStringLiteral("HintL"));
    // HintL takes the source panel's place, and SetCurSeries shows exactly one of the two.
    HintL->setGeometry(276, 172, 198, 61);
    HintL->setWordWrap(true);
    HintL->setAlignment(Qt::AlignCenter);

    OkB = new QPushButton(this);
    OkB->setObjectName(QStringLiteral("OkB"));
    OkB->setGeometry(367, 415, 75, 25);
    OkB->setDefault(true);
    connect(OkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    CancelB = new QPushButton(this);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setGeometry(447, 415, 75, 25);
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    connect(AddB, &QToolButton::clicked, this, [this] { AddBClick(); });
    connect(DeleteB, &QToolButton::clicked, this, [this] { DeleteBClick(); });
    connect(UPB, &QToolButton::clicked, this, [this] { UPBClick(); });
    connect(DownB, &QToolButton::clicked, this, [this] { DownBClick(); });
    // Tree selection is the only route to SetCurSeries from the user; programmatic selection sets
    // FSelecting to bypass it.
    connect(ChartTree, &QTreeWidget::itemSelectionChanged, this, [this] { ChartTreeClick(); });

    FormCreate();
}

TpgnChartEditorForm::~TpgnChartEditorForm()
{
    // The inspector shows objects of the copy: it lets go of them before the copy goes.
    FInspector->Inspect({});
}

void TpgnChartEditorForm::LoadChart(TpgnChartView* Source)
{
    // Assign copies the view's state into the copy; bindLike then restores the band and data-set
    // links that the copy cannot carry.
    FChart->Assign(Source);
    bindLike(*FChart->SeriesData(), *Source->SeriesData());
}

void TpgnChartEditorForm::ApplyChart(TpgnChartView* Dest) const
{
    Dest->Assign(FChart.get());
    // The same linking in reverse, so the designer's view points at the report's bands and data
    // sets again.
    bindLike(*Dest->SeriesData(), *FChart->SeriesData());
}

void TpgnChartEditorForm::FormCreate()
{
    setWindowTitle(pgnGet(4100));
    AddB->setToolTip(pgnGet(4101));
    DeleteB->setToolTip(pgnGet(4102));
    EditB->setToolTip(pgnGet(4103));
    DataSourceGB->setTitle(pgnGet(4107));
    DBSourceRB->setText(pgnGet(4106));
    BandSourceRB->setText(pgnGet(4104));
    FixedDataRB->setText(pgnGet(4105));
    ValuesGB->setTitle(pgnGet(4108));
    HintL->setText(pgnGet(4109));
    OptionsGB->setTitle(pgnGet(4114));
    ShowTopLbl->setText(pgnGet(4115));
    CaptionLbl->setText(pgnGet(4116));
    SortLbl->setText(pgnGet(4117));
    XLbl->setText(pgnGet(4126));
    OkB->setText(pgnGet(1));
    CancelB->setText(pgnGet(2));
    // Filling the lists is no change of a series.
    const QSignalBlocker blockSort(SortCB);
    const QSignalBlocker blockX(XTypeCB);
    for (const char* key : {"chsoNone", "chsoAscending", "chsoDescending"})
        SortCB->addItem(pgnResources().Get(QLatin1String(key)));
    for (const char* key : {"chxtText", "chxtNumber", "chxtDate"})
        XTypeCB->addItem(pgnResources().Get(QLatin1String(key)));
}

void TpgnChartEditorForm::FormShow()
{
    // FSelecting stays set while the tree is rebuilt, so clear and AddItem do not start
    // ChartTreeClick with a half-built tree.
    FSelecting = true;
    ChartTree->clear();
    // The root must be the first top-level item, because RootItem reads topLevelItem(0).
    ChartTree->AddItem(nullptr, QStringLiteral("Root"));
    {
        const QSignalBlocker blockSets(DatasetsCB);
        const QSignalBlocker blockBands(DatabandsCB);
        DatasetsCB->clear();
        DatabandsCB->clear();
        // Data set names come from the report and band names from FObjects; both lists then start
        // with nothing selected.
        if (FReport) {
            rtl::StringList sets;
            FReport->GetDataSetList(sets);
            for (int i = 0; i < sets.Count(); ++i)
                DatasetsCB->addItem(sets.Strings(i));
        }
        for (TpgnComponent* c : FObjects)
            if (dynamic_cast<TpgnDataBand*>(c))
                DatabandsCB->addItem(c->Name());
        DatasetsCB->setCurrentIndex(-1);
        DatabandsCB->setCurrentIndex(-1);
    }
    TpgnTreeViewItem* root = RootItem();
    // Children are added in series order, so child i of the root stands for series i and
    // SeriesData item i.
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        ChartTree->AddItem(root, SeriesText(i));
    }
    ChartTree->expandAll();
    FSelecting = false;
    // The dialog opens on the root, so the inspector shows the whole chart and the hint replaces
    // the source panel.
    SelectSeries(-1);
}

TModalResult TpgnChartEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    for (;;) {
        const TModalResult result = platform::showModal(*this);
        if (result != mrOk)
            return result;
        // The inspector's current row is taken before the panel is stored.
        ApplyInspector();
        // A panel that cannot be stored keeps the dialog open on its series.
        if (SetCurSeries(nullptr)) {
            SelectSeries(-1);
            return result;
        }
    }
}

TpgnTreeViewItem* TpgnChartEditorForm::RootItem() const
{
    return static_cast<TpgnTreeViewItem*>(ChartTree->topLevelItem(0));
}

TpgnTreeViewItem* TpgnChartEditorForm::SeriesTreeItem(int Index) const
{
    TpgnTreeViewItem* root = RootItem();
    // Any index outside the children, -1 included, gives the root, and the root is null before
    // FormShow.
    if (!root || Index < 0 || Index >= root->childCount())
        return root;
    return static_cast<TpgnTreeViewItem*>(root->child(Index));
}

QString TpgnChartEditorForm::SeriesText(int Index) const
{
    const TChartSeries* series = FChart->Chart()->Series(Index);
    // The gallery's name for the series kind, then " - " and the series name.
    return GetGallerySeriesName(series) + QStringLiteral(" - ") + series->Name();
}

void TpgnChartEditorForm::SelectSeries(int Index)
{
    // The guard makes setCurrentItem's selection signal a no-op, and the explicit ChartTreeClick
    // then runs SetCurSeries exactly once.
    FSelecting = true;
    ChartTree->setCurrentItem(SeriesTreeItem(Index));
    FSelecting = false;
    ChartTreeClick();
}

void TpgnChartEditorForm::ChartTreeClick()
{
    if (FSelecting)
        return;
    TpgnTreeViewItem* selected = ChartTree->Selected();
    TpgnTreeViewItem* root = RootItem();
    // The root, no selection or a missing root all give -1, so the inspector shows the chart
    // itself.
    const int index = selected && selected != root && root ? root->indexOfChild(selected) : -1;
    TpgnSeriesData* data = FChart->SeriesData();
    TpgnSeriesItem* item = index >= 0 && index < data->Count() ? data->GetSeries(index) : nullptr;
    if (SetCurSeries(item))
        return;
    // The pending panel could not be stored: the tree goes back to its series.
    FSelecting = true;
    // FCurSeries is unchanged after the failure, so the old series row is selected again without
    // running ChartTreeClick.
    ChartTree->setCurrentItem(SeriesTreeItem(FCurSeries ? FCurSeries->Index() : -1));
    FSelecting = false;
}

bool TpgnChartEditorForm::SetCurSeries(TpgnSeriesItem* Item)
{
    // A pending panel is stored before switching; if it cannot be stored, FCurSeries and the panel
    // stay as they are.
    if (FModified && !UpdateSeriesData())
        return false;
    FCurSeries = Item;
    TCustomChart* chart = FChart->Chart();
    const int index = Item ? Item->Index() : -1;
    rtl::Persistent* inspected = chart;
    // An item with no chart series at its index falls back to showing the chart.
    if (index >= 0 && index < chart->SeriesCount())
        inspected = chart->Series(index);
    // Example: with 3 series and index 2, Up is enabled and Down is not, since 3 < 3 is false;
    // with no item, both are disabled.
    UPB->setEnabled(Item && index > 0);
    DownB->setEnabled(Item && index + 1 < chart->SeriesCount());
    FInspector->Inspect({inspected});
    SourcePanel->setVisible(Item != nullptr);
    HintL->setVisible(Item == nullptr);
    DeleteB->setVisible(Item != nullptr);
    UPB->setVisible(Item != nullptr);
    DownB->setVisible(Item != nullptr);
    ShowSeriesData();
    return true;
}

void TpgnChartEditorForm::ShowSeriesData()
{
    if (!FCurSeries)
        return;
    // While FUpdating is set, the signals fired by filling the controls reach SetModified and are
    // ignored, so showing a series never marks it modified.
    FUpdating = true;
    TpgnSeriesItem& item = *FCurSeries;
    switch (item.DataType()) {
    case dtDBData:
        DBSourceRB->setChecked(true);
        break;
    case dtBandData:
        BandSourceRB->setChecked(true);
        break;
    case dtFixedData:
        FixedDataRB->setChecked(true);
        break;
    }
    for (int k = 0; k < 6; ++k) {
        QComboBox* combo = ValuesCB[k];
        const QString& source = item.Source(k + 1);
        // An empty list, or a source that is not one of its entries, selects nothing and puts the
        // source in as edit text.
        const int found = combo->count() > 0 ? combo->findText(source, Qt::MatchExactly) : -1;
        combo->setCurrentIndex(found);
        // A source that is no entry of the list stays as typed, so storing the panel keeps it.
        if (found < 0)
            combo->setEditText(source);
    }

    rtl::StringList names;
    const int index = item.Index();
    if (index < FChart->SeriesCount())
        pgnSetCommaText(pgnFindSeriesHelper(FChart->Chart()->Series(index))->GetParamNames(), names);
    // Example: 2 names show rows 0 and 1 and hide rows 2 to 5, so h = 171 - 4 * 25 = 71, and
    // OptionsGB moves to 104 + 71 + 8 = 183.
    int h = FValuesGBHeight;
    for (int k = 1; k < 6; ++k) {
        const bool shown = names.Count() > k;
        ValuesL[k]->setVisible(shown);
        ValuesCB[k]->setVisible(shown);
        ValuesExprB[k]->setVisible(shown);
        if (!shown)
            h -= kValueRowHeight + 4;
    }
    ValuesGB->resize(ValuesGB->width(), h);
    OptionsGB->move(OptionsGB->x(), ValuesGB->y() + h + 8);
    for (int k = 0; k < 6 && k < names.Count(); ++k)
        ValuesL[k]->setText(names.Strings(k));

    {
        const QSignalBlocker block(DatasetsCB);
        // The data set is found by its report alias, which is the text FormShow listed; without a
        // report, nothing is selected.
        DatasetsCB->setCurrentIndex(item.DataSet() && FReport ? DatasetsCB->findText(FReport->GetAlias(item.DataSet()))
                                                              : -1);
    }
    // The handler is called directly because the blocker kept it from running, and it fills the
    // value lists with that data set's fields.
    if (item.DataSet())
        DatasetsCBClick();
    {
        const QSignalBlocker block(DatabandsCB);
        DatabandsCB->setCurrentIndex(item.DataBand() ? DatabandsCB->findText(item.DataBand()->Name()) : -1);
    }
    // The band is handled after the data set, so when both are set, the band's data set supplies
    // the value lists.
    if (item.DataBand())
        DatabandsCBClick();

    TopNE->setText(QString::number(item.TopN()));
    TopNCaptionE->setText(item.TopNCaption());
    // These setters also fire signals, and FUpdating keeps them from marking the panel modified.
    SortCB->setCurrentIndex(item.SortOrder());
    XTypeCB->setCurrentIndex(item.XType());
    FUpdating = false;
}

bool TpgnChartEditorForm::UpdateSeriesData()
{
    if (!FCurSeries)
        return true;
    int topN = 0;
    try {
        // Top N is parsed before anything is written, so a failure shows the message and leaves
        // the item untouched.
        topN = rtl::StrToInt(TopNE->text());
    } catch (const rtl::Exception& e) {
        pgnErrorMsg(e.message());
        return false;
    }
    TpgnSeriesItem& item = *FCurSeries;
    // If no radio is checked, the item keeps its data type.
    if (DBSourceRB->isChecked())
        item.SetDataType(dtDBData);
    else if (BandSourceRB->isChecked())
        item.SetDataType(dtBandData);
    else if (FixedDataRB->isChecked())
        item.SetDataType(dtFixedData);
    TpgnDataBand* band = nullptr;
    // Band and data set are looked up in the report by the names selected; no selection or no
    // report clears the link.
    if (DatabandsCB->currentIndex() >= 0 && FReport)
        band = dynamic_cast<TpgnDataBand*>(FReport->FindObject(DatabandsCB->currentText()));
    item.SetDataBand(band);
    TpgnDataSet* dataSet = nullptr;
    if (DatasetsCB->currentIndex() >= 0 && FReport)
        dataSet = FReport->GetDataset(DatasetsCB->currentText());
    item.SetDataSet(dataSet);
    for (int k = 0; k < 6; ++k)
        item.SetSource(k + 1, ValuesCB[k]->currentText());
    // An unselected sort or X type, index -1, is stored as value 0.
    item.SetSortOrder(static_cast<TpgnSeriesSortOrder>(std::max(0, SortCB->currentIndex())));
    item.SetTopN(topN);
    item.SetTopNCaption(TopNCaptionE->text());
    item.SetXType(static_cast<TpgnSeriesXType>(std::max(0, XTypeCB->currentIndex())));
    SetModified(false);
    return true;
}

void TpgnChartEditorForm::FillDropDownLists(TpgnDataSet* DataSet)
{
    QStringList entries;
    if (DataSet) {
        rtl::StringList fields;
        DataSet->GetFieldList(fields);
        const QString alias = FReport ? FReport->GetAlias(DataSet) : DataSet->Name();
        for (int i = 0; i < fields.Count(); ++i)
            entries << alias + QLatin1Char('.') + QLatin1Char('"') + fields.Strings(i) + QLatin1Char('"');
    }
    for (QComboBox* combo : ValuesCB) {
        // The typed value outlives its list: the list only offers choices.
        const QSignalBlocker block(combo);
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(entries);
        const int found = combo->findText(text, Qt::MatchExactly);
        combo->setCurrentIndex(found);
        if (found < 0)
            combo->setEditText(text);
    }
}

void TpgnChartEditorForm::DatasetsCBClick()
{
    if (DatasetsCB->currentIndex() >= 0)
        FillDropDownLists(FReport ? FReport->GetDataset(DatasetsCB->currentText()) : nullptr);
    DoClick();
}

void TpgnChartEditorForm::DatabandsCBClick()
{
    if (DatabandsCB->currentIndex() >= 0) {
        auto* band =
            FReport ? dynamic_cast<TpgnDataBand*>(FReport->FindObject(DatabandsCB->currentText())) : nullptr;
        FillDropDownLists(band ? band->DataSet() : nullptr);
    }
    DoClick();
}

void TpgnChartEditorForm::DBSourceRBClick()
{
    {
        const QSignalBlocker blockSets(DatasetsCB);
        const QSignalBlocker blockBands(DatabandsCB);
        // Changing the kind of source drops both the data set and the band, and the lists are
        // emptied to match.
        DatasetsCB->setCurrentIndex(-1);
        DatabandsCB->setCurrentIndex(-1);
    }
    FillDropDownLists(nullptr);
    DoClick();
}

void TpgnChartEditorForm::DoClick()
{
    SetModified(true);
}

void TpgnChartEditorForm::SetModified(bool Value)
{
    // During ShowSeriesData, control signals must not mark or unmark the panel.
    if (!FUpdating)
        FModified = Value;
}

void TpgnChartEditorForm::AddBClick()
{
    TpgnChartGalleryForm gallery(this);
    pgnPlaceDialog(gallery);
    if (platform::showModal(gallery) != mrOk)
        return;
    // Closing the gallery without a choice, or with a kind that has no series class, adds nothing.
    const rtl::ClassInfo* kind = gallery.GetGallery() ? gallery.GetGallery()->GetSeriesClass() : nullptr;
    if (!kind)
        return;
    TCustomChart* chart = FChart->Chart();
    TChartSeries* series = nullptr;
    try {
        series = CreateNewSeries(nullptr, chart, kind);
    } catch (const rtl::Exception& e) {
        pgnErrorMsg(e.message());
        return;
    }
    // A series item is added for the new series, keeping SeriesData parallel to the chart's
    // series.
    FChart->SeriesData()->Add();
    const bool pie = dynamic_cast<TPieSeries*>(series) != nullptr;
    // A pie gets a non-orthogonal 3D view with axes and walls hidden; any other kind gets them all
    // shown.
    chart->View3DOptions()->SetOrthogonal(!pie);
    chart->SetAxisVisible(!pie);
    chart->SetView3DWalls(!pie);
    const int index = chart->SeriesIndex(series);
    ChartTree->AddItem(RootItem(), SeriesText(index));
    // Selecting the new series first stores the panel of the series that was current.
    SelectSeries(index);
}

void TpgnChartEditorForm::DeleteBClick()
{
    if (!FCurSeries)
        return;
    const int index = FCurSeries->Index();
    // What the panel holds belongs to the series going away.
    FModified = false;
    // The inspector is moved to the chart before the series is deleted, so it does not keep
    // showing a deleted object.
    FInspector->Inspect({FChart->Chart()});
    TCustomChart* chart = FChart->Chart();
    if (index < chart->SeriesCount())
        delete chart->Series(index);
    FCurSeries = nullptr;
    // The item at the same index is removed, keeping SeriesData parallel to the chart's series.
    FChart->SeriesData()->Delete(index);
    // Deleting the selected tree item changes the selection, and the guard ignores that change.
    FSelecting = true;
    delete SeriesTreeItem(index);
    FSelecting = false;
    ChartTree->setFocus();
    SelectSeries(-1);
}

void TpgnChartEditorForm::UPBClick()
{
    MoveSeries(-1);
}

void TpgnChartEditorForm::DownBClick()
{
    MoveSeries(1);
}

void TpgnChartEditorForm::MoveSeries(int Delta)
{
    if (!FCurSeries)
        return;
    const int index = FCurSeries->Index();
    const int other = index + Delta;
    TCustomChart* chart = FChart->Chart();
    // The move is refused at either end and when the series and item counts would not both allow
    // it.
    if (other < 0 || other >= chart->SeriesCount() || other >= FChart->SeriesData()->Count())
        return;
    // The panel is stored into its item before the exchange, so its values move with their series.
    if (FModified && !UpdateSeriesData())
        return;
    // Example: index 1 with Delta -1 swaps positions 0 and 1 in both lists, relabels both tree
    // rows, and selects row 0, where the moved series now is.
    chart->ExchangeSeries(index, other);
    FChart->SeriesData()->Exchange(index, other);
    SeriesTreeItem(index)->setText(0, SeriesText(index));
    SeriesTreeItem(other)->setText(0, SeriesText(other));
    SelectSeries(other);
}

void TpgnChartEditorForm::EditValueExpression(int K)
{
    const auto& slot = pgnDialogTable().TpgnExprEditorForm;
    QString expr = ValuesCB[K]->currentText();
    // With no expression editor registered, or when it is cancelled, the row is left alone; an
    // accepted expression replaces the text, and editTextChanged marks the panel modified.
    if (slot && slot(this, expr))
        ValuesCB[K]->setEditText(expr);
}

void TpgnChartEditorForm::ApplyInspector()
{
    // The grid's current row is set again to itself; ShowModal does this on OK before storing the
    // panel.
    if (FInspector->ItemIndex() >= 0)
        FInspector->SetItemIndex(FInspector->ItemIndex());
}

void TpgnChartEditorForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Only now has the grid its width: the names take half of it.
    FInspector->SetSplitterPos(InspSite->width() / 2);
}

void TpgnChartEditorForm::keyPressEvent(QKeyEvent* Event)
{
    if (!pgnDialogHelpKey(*this, *Event))
        QDialog::keyPressEvent(Event);
}

void TpgnChartEditorForm::reject()
{
    // Escape and the title-bar close give mrCancel, so ShowModal treats them like Cancel.
    done(mrCancel);
}
