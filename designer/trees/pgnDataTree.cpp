/*
 * Shows the report's data sets and their fields, its variables plus fixed system variables, and
 * the script's functions and classes as four trees, one per tab. The constructor builds the
 * widgets, and UpdateSize places them on each resize of the main panel. UpdateItems refills the
 * data and variable trees; the function and class trees are filled from ShowTab out of an XML
 * description generated from the script. The selected leaf becomes the text of a drag through
 * GetFieldName. Which data-set nodes were collapsed is kept in a process-wide string, which an
 * instance owned by a designer writes when destroyed and the first fill reads.
 */
#include "designer/trees/pgnDataTree.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/trees/pgnDragData.h"
#include "designer/window/pgnDesgnImages.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "platform/Canvas.h"
#include "rtl/StringList.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_itools.h"
#include "script/kt_xml.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Smallest heights of the title bar, tab bar, options panel and function help; larger fonts may
// enlarge the first three.
constexpr int TitleHeight = 18;
constexpr int TabHeight = 21;
constexpr int CBPanelHeight = 53;
constexpr int HintHeight = 96;

// Pictures of the tool-button strip.
constexpr int ImgFolder = 66;
constexpr int ImgData = 72;
constexpr int ImgField = 54;
constexpr int ImgVariable = 224;
constexpr int ImgFunction = 52;
constexpr int ImgClass = 78;

// The XML item a function or class node stands for.
constexpr int XMLItemRole = Qt::UserRole + 1;

// Listed under the system folder of the variables tree whether or not a report is set.
const char* const SystemVariables[] = {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#",
                                       "CopyName#"};

QString res(const char* Key)
{
    return pgnResources().Get(QString::fromLatin1(Key));
}

// Null for a null node and for a node that has no item stored under the role.
TktXMLItem* xmlItemOf(const QTreeWidgetItem* Node)
{
    return Node ? static_cast<TktXMLItem*>(Node->data(0, XMLItemRole).value<void*>()) : nullptr;
}

// "Copy(s: String; from, count: Integer): String" gives "Copy(,,)": the name with one empty slot
// per parameter; a declaration without parameters gives what stands before its colon.
QString functionCall(const QString& S)
{
    // One slot for the '(' and one more for each ',' or ';': the example gives 1 + 1 + 1 = 3
    // slots, written as two commas.
    int n = S.contains(QLatin1Char('(')) ? 1 : 0;
    n += static_cast<int>(S.count(QLatin1Char(',')) + S.count(QLatin1Char(';')));
    if (n == 0) {
        const int colon = S.indexOf(QLatin1Char(':'));
        // Text without '(', ',' or ';' and without a colon gives an empty string.
        return colon < 0 ? QString() : S.left(colon);
    }
    return S.left(S.indexOf(QLatin1Char('(')) + 1) + QString(n - 1, QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

// Comma-terminated names of the data-set nodes that were collapsed, kept for the life of the
// process.
QString& pgnDataTreeCollapsedNodes()
{
    static QString nodes;
    return nodes;
}

// The widget has no parent; the owner is kept apart and is read only to reach the designer.
TpgnDataTreeForm::TpgnDataTreeForm(QWidget* AOwner) : QWidget(nullptr), FOwner(AOwner), FXML(std::make_unique<TktXMLDocument>())
{
    setObjectName(QStringLiteral("DataTreeForm"));
    resize(254, 697);
    hide();

    pgnDrawDesignerButtonImages(); // the nodes' pictures, before the strip is copied
    FImages = std::make_unique<TBitmap>();
    // The trees share this copy of the strip, which is why the pictures must be drawn before it is
    // taken.
    FImages->Assign(pgnResources().GetImages());

    FMainDataPanel = new QWidget(this);
    FMainDataPanel->setObjectName(QStringLiteral("MainDataPanel"));
    FMainDataPanel->setProperty("PlacesItself", true); // UpdateSize places its parts
    // The filter calls UpdateSize on each resize of the main panel, since the panel does not lay
    // out its children.
    FMainDataPanel->installEventFilter(this);

    FTitleBar = new QWidget(FMainDataPanel);
    FTitleBar->setObjectName(QStringLiteral("Rectangle1"));
    FLabel1 = new QLabel(FTitleBar);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel1->move(2, 1);

    FTabs = new QTabBar(FMainDataPanel);
    FTabs->setObjectName(QStringLiteral("Tabs"));
    FTabs->setExpanding(false);
    FTabs->setDrawBase(true);

    FDataPn = new QWidget(FMainDataPanel);
    FVariablesPn = new QWidget(FMainDataPanel);
    FFunctionsPn = new QWidget(FMainDataPanel);
    FClassesPn = new QWidget(FMainDataPanel);
    const struct
    {
        QWidget* Panel;
        const char* Name;
    } panels[] = {{FDataPn, "DataPn"}, {FVariablesPn, "VariablesPn"}, {FFunctionsPn, "FunctionsPn"},
                  {FClassesPn, "ClassesPn"}};
    // Each panel gets a zero-margin vertical layout and stays hidden until ShowTab shows it.
    for (const auto& p : panels) {
        p.Panel->setObjectName(QString::fromLatin1(p.Name));
        auto* layout = new QVBoxLayout(p.Panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        p.Panel->hide();
    }

    // Data: the tree above the options panel; the no-data label lies over both.
    FDataTree = CreateTree(FDataPn);
    FDataPn->layout()->addWidget(FDataTree);
    FCBPanel = new QWidget(FDataPn);
    FCBPanel->setObjectName(QStringLiteral("CBPanel"));
    FInsFieldCB = new QCheckBox(FCBPanel);
    FInsFieldCB->setObjectName(QStringLiteral("InsFieldCB"));
    FInsFieldCB->setChecked(true);
    FInsCaptionCB = new QCheckBox(FCBPanel);
    FInsCaptionCB->setObjectName(QStringLiteral("InsCaptionCB"));
    FSortCB = new QCheckBox(FCBPanel);
    FSortCB->setObjectName(QStringLiteral("SortCB"));
    // Rows of 16 pixels, or of the boxes' own height at a larger font.
    const int row = std::max(17, FInsFieldCB->fontMetrics().height() + 1);
    int top = 4;
    for (QCheckBox* cb : {FInsFieldCB, FInsCaptionCB, FSortCB}) {
        cb->setGeometry(4, top, 200, row);
        // The boxes overlap by one pixel; with 17-pixel rows, top ends at 52, so the panel is 56
        // high rather than 53.
        top += row - 1;
    }
    FCBPanel->setFixedHeight(std::max(CBPanelHeight, top + 4));
    QObject::connect(FSortCB, &QCheckBox::clicked, this, [this] { SortCBClick(); });
    FDataPn->layout()->addWidget(FCBPanel);
    FCBPanel->hide();
    // Kept out of the layout, the label is placed by UpdateSize over the tree and options, and its
    // double click goes through eventFilter.
    FNoDataL = new QLabel(FDataPn);
    FNoDataL->setObjectName(QStringLiteral("NoDataL"));
    FNoDataL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FNoDataL->setWordWrap(true);
    FNoDataL->installEventFilter(this);
    FNoDataL->hide();

    FVariablesTree = CreateTree(FVariablesPn);
    FVariablesPn->layout()->addWidget(FVariablesTree);

    // Functions: the tree above the help, split.
    auto* splitter = new QSplitter(Qt::Vertical, FFunctionsPn);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    FFunctionsTree = CreateTree(splitter);
    FFunctionsTree->setMinimumHeight(20);
    QObject::connect(FFunctionsTree, &QTreeWidget::currentItemChanged, this, [this] { FunctionsTreeChange(); });
    FHintPanel = new QScrollArea(splitter);
    FHintPanel->setObjectName(QStringLiteral("HintPanel"));
    FHintPanel->setWidgetResizable(true);
    FHintPanel->setMinimumHeight(20);
    auto* hint = new QWidget;
    auto* hintLayout = new QVBoxLayout(hint);
    hintLayout->setContentsMargins(4, 2, 4, 2);
    FFunctionNameL = new QLabel(hint);
    FFunctionNameL->setObjectName(QStringLiteral("FunctionNameL"));
    FFunctionNameL->setWordWrap(true);
    QFont bold = FFunctionNameL->font();
    bold.setBold(true);
    FFunctionNameL->setFont(bold);
    FFunctionNameL->setMinimumHeight(42);
    FFunctionNameL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FFunctionDescL = new QLabel(hint);
    FFunctionDescL->setObjectName(QStringLiteral("FunctionDescL"));
    FFunctionDescL->setWordWrap(true);
    FFunctionDescL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintLayout->addWidget(FFunctionNameL);
    hintLayout->addWidget(FFunctionDescL, 1);
    FHintPanel->setWidget(hint);
    splitter->addWidget(FFunctionsTree);
    splitter->addWidget(FHintPanel);
    splitter->setStretchFactor(0, 1);
    // The help starts 96 pixels high, and the stretch factor gives any extra height to the tree.
    splitter->setSizes({600, HintHeight});
    FFunctionsPn->layout()->addWidget(splitter);

    FClassesTree = CreateTree(FClassesPn);
    FClassesPn->layout()->addWidget(FClassesTree);

    // Each tab's data holds its panel, which ShowTab uses to show only that one. The order fixes
    // the indexes 0 to 3 that ActiveTree and GetFieldName rely on.
    for (QWidget* panel : {FDataPn, FVariablesPn, FFunctionsPn, FClassesPn}) {
        const int tab = FTabs->addTab(QString());
        FTabs->setTabData(tab, QVariant::fromValue<void*>(panel));
    }
    FTabs->setTabText(0, pgnGet(2101));
    FTabs->setTabText(1, pgnGet(2102));
    FTabs->setTabText(2, pgnGet(2103));
    FTabs->setTabText(3, pgnGet(2106));
    FTabs->setCurrentIndex(0);
    FDataPn->show();
    // Connected after the first tab is made current, so the setup does not go through TabsChange.
    QObject::connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) { TabsChange(Index); });

    FLabel1->setText(pgnGet(2100));
    FLabel1->adjustSize();
    FInsFieldCB->setText(pgnGet(2104));
    FInsCaptionCB->setText(pgnGet(2105));
    FSortCB->setText(pgnGet(6004));

    FMainDataPanel->setGeometry(0, 0, 254, 697);
    UpdateSize();
}

TpgnDataTreeForm::~TpgnDataTreeForm()
{
    // Only an instance owned by a designer writes the collapsed names back to the shared store.
    if (dynamic_cast<TpgnCustomDesigner*>(FOwner.data()))
        pgnDataTreeCollapsedNodes() = CollapsedNodes();
    // FUpdating makes FunctionsTreeChange ignore the current-item changes sent while the trees are
    // torn down.
    FUpdating = true;
    if (FMainDataPanel) {
        // The filter is removed first, so eventFilter is not called for the panel while it is
        // being deleted.
        FMainDataPanel->removeEventFilter(this);
        delete FMainDataPanel.data();
    }
}

// Every tree shares the image strip, builds its drag data through DragData from whatever tab is
// current, and reports double clicks through DataTreeDblClick.
TpgnTreeView* TpgnDataTreeForm::CreateTree(QWidget* Panel)
{
    auto* tree = new TpgnTreeView(Panel);
    tree->SetManualDragAndDrop(true);
    tree->SetImages(FImages.get());
    tree->OnDragData = [this] { return DragData(); };
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { DataTreeDblClick(); });
    return tree;
}

TpgnTreeViewItem* TpgnDataTreeForm::AddNode(TpgnTreeView* Tree, TpgnTreeViewItem* Parent, const QString& Text,
                                            int Image)
{
    TpgnTreeViewItem* node = Tree->AddItem(Parent, Text);
    node->SetCloseImageIndex(Image);
    node->SetOpenImageIndex(Image);
    return node;
}

// The event is always passed on to the base filter, so the panel and label still handle it.
bool TpgnDataTreeForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FMainDataPanel.data() && Event->type() == QEvent::Resize)
        UpdateSize();
    else if (Watched == FNoDataL && Event->type() == QEvent::MouseButtonDblClick)
        DataTreeDblClick();
    return QWidget::eventFilter(Watched, Event);
}

// ---- filling ----

void TpgnDataTreeForm::UpdateItems()
{
    FillDataTree();
    FillVariablesTree();
    FFirstTime = false;
}

// Only the root's direct children, the data-set nodes, are listed, each followed by a comma.
QString TpgnDataTreeForm::CollapsedNodes() const
{
    QString result;
    QTreeWidgetItem* root = FDataTree->topLevelItem(0);
    if (!root)
        return result;
    for (int i = 0; i < root->childCount(); ++i)
        if (!root->child(i)->isExpanded())
            result += root->child(i)->text(0) + QLatin1Char(',');
    return result;
}

void TpgnDataTreeForm::FillDataTree()
{
    rtl::StringList dataSets;
    rtl::StringList fields;
    dataSets.SetSorted(FSortCB->isChecked());
    fields.SetSorted(FSortCB->isChecked());
    if (FReport)
        FReport->GetDataSetList(dataSets);
    // Read before the tree is cleared, since afterwards the old nodes are gone.
    const QString collapsed = FFirstTime ? pgnDataTreeCollapsedNodes() : CollapsedNodes();

    FDataTree->setUpdatesEnabled(false);
    FDataTree->clear();
    // dataSets is filled only when FReport is set, so FReport is non-null in the other branch.
    if (dataSets.Count() == 0) {
        FNoDataL->setText(res("dtNoData") + QStringLiteral("\r\n\r\n") + res("dtNoData1"));
        FNoDataL->raise();
        FNoDataL->show();
    } else {
        FNoDataL->hide();
        TpgnTreeViewItem* root = AddNode(FDataTree, nullptr, res("dtData"), ImgData);
        for (int i = 0; i < dataSets.Count(); ++i) {
            auto* ds = static_cast<TpgnDataSet*>(dataSets.Objects(i));
            if (!ds)
                continue;
            fields.Clear();
            // A data set whose field list fails keeps the fields it gave before failing.
            try {
                ds->GetFieldList(fields);
            } catch (...) {
                // A data set that cannot list its fields shows those it gave.
            }
            TpgnTreeViewItem* dsNode = AddNode(FDataTree, root, FReport->GetAlias(ds), ImgData);
            // The data-set node and each of its field nodes carry the data set, which GetFieldName
            // requires before giving a field reference.
            dsNode->SetData(ds);
            for (int j = 0; j < fields.Count(); ++j)
                AddNode(FDataTree, dsNode, fields.Strings(j), ImgField)->SetData(ds);
        }
        root->setExpanded(true);
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* dsNode = root->child(i);
            // Every data-set node is expanded unless its name, followed by a comma, is in the
            // collapsed list.
            dsNode->setExpanded(!collapsed.contains(dsNode->text(0) + QLatin1Char(',')));
        }
    }
    FDataTree->setUpdatesEnabled(true);
}

void TpgnDataTreeForm::FillVariablesTree()
{
    rtl::StringList categories;
    rtl::StringList variables;
    if (FReport)
        FReport->Variables()->GetCategoriesList(categories);
    FVariablesTree->setUpdatesEnabled(false);
    FVariablesTree->clear();
    TpgnTreeViewItem* root = AddNode(FVariablesTree, nullptr, res("dtVar"), ImgFolder);
    auto addVariables = [&](TpgnTreeViewItem* Parent) {
        for (int j = 0; j < variables.Count(); ++j)
            AddNode(FVariablesTree, Parent, variables.Strings(j), ImgVariable);
    };
    // Each category becomes a folder holding its variables; categories can be listed only when
    // FReport is set.
    for (int i = 0; i < categories.Count(); ++i) {
        FReport->Variables()->GetVariablesList(categories.Strings(i), variables);
        addVariables(AddNode(FVariablesTree, root, categories.Strings(i), ImgFolder));
    }
    // Without categories, the report's variables listed for an empty category go directly under
    // the root.
    if (categories.Count() == 0 && FReport) {
        FReport->Variables()->GetVariablesList(QString(), variables);
        addVariables(root);
    }
    TpgnTreeViewItem* system = AddNode(FVariablesTree, root, res("dtSysVar"), ImgFolder);
    for (const char* name : SystemVariables)
        AddNode(FVariablesTree, system, QString::fromLatin1(name), ImgVariable);
    FVariablesTree->expandAll();
    FVariablesTree->setUpdatesEnabled(true);
}

// A leaf of the XML is a function whose shown text is what follows the first blank, at most 255
// characters; without a blank the whole text stays. A group's text is a resource key that is
// looked up. Any item whose text is "hidden", in any case, is left out together with its subtree.
void TpgnDataTreeForm::AddFunctionItem(TpgnTreeViewItem* Parent, TktXMLItem* Item)
{
    QString text = Item->Prop(QStringLiteral("text"));
    if (Item->Count() == 0) {
        const int blank = text.indexOf(QLatin1Char(' '));
        text = text.mid(blank + 1, 255);
    } else {
        text = pgnResources().Get(text);
    }
    if (text.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
        return;
    TpgnTreeViewItem* node = AddNode(FFunctionsTree, Parent, text, Item->Count() == 0 ? ImgFunction : ImgFolder);
    if (Item->Count() == 0)
        node->setData(0, XMLItemRole, QVariant::fromValue<void*>(Item));
    // The top node always shows the functions caption in place of its own text.
    if (!Parent)
        node->setText(0, res("dtFunc"));
    for (int i = 0; i < Item->Count(); ++i)
        AddFunctionItem(node, Item->Items(i));
}

void TpgnDataTreeForm::FillFunctionsTree()
{
    // Keeps the help panel from following the current-item changes caused by clearing and
    // refilling.
    FUpdating = true;
    FFunctionsTree->setUpdatesEnabled(false);
    FFunctionsTree->clear();
    AddFunctionItem(nullptr, FXML->Root()->FindItem(QStringLiteral("Functions")));
    FFunctionsTree->expandAll();
    FFunctionsTree->setUpdatesEnabled(true);
    FUpdating = false;
}

void TpgnDataTreeForm::FillClassesTree()
{
    FUpdating = true;
    FClassesTree->setUpdatesEnabled(false);
    FClassesTree->clear();
    TktXMLItem* classes = FXML->Root()->FindItem(QStringLiteral("Classes"));
    TpgnTreeViewItem* root = AddNode(FClassesTree, nullptr, pgnGet(2106), ImgFolder);
    root->setData(0, XMLItemRole, QVariant::fromValue<void*>(classes));
    for (int i = 0; i < classes->Count(); ++i) {
        TktXMLItem* item = classes->Items(i);
        TpgnTreeViewItem* node = AddNode(FClassesTree, root, item->Prop(QStringLiteral("text")), ImgClass);
        node->setData(0, XMLItemRole, QVariant::fromValue<void*>(item));
        // Each class node gets a child with the fixed text "more...", so it shows as expandable.
        FClassesTree->AddItem(node, QStringLiteral("more..."));
    }
    FClassesTree->setUpdatesEnabled(true);
    FUpdating = false;
}

// ---- tabs ----

int TpgnDataTreeForm::GetActivePage() const
{
    return FTabs->currentIndex();
}

// The tab order set in the constructor maps indexes 0 to 3 to the data, variables, functions and
// classes trees; no current tab gives null.
TpgnTreeView* TpgnDataTreeForm::ActiveTree() const
{
    switch (GetActivePage()) {
    case 0:
        return FDataTree;
    case 1:
        return FVariablesTree;
    case 2:
        return FFunctionsTree;
    case 3:
        return FClassesTree;
    default:
        return nullptr;
    }
}

void TpgnDataTreeForm::ShowTab(int Index)
{
    if (Index < 0 || Index >= FTabs->count())
        return;
    {
        // Signals are blocked so setting the index does not come back through TabsChange.
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(Index);
    }
    for (int i = 0; i < FTabs->count(); ++i)
        static_cast<QWidget*>(FTabs->tabData(i).value<void*>())->setVisible(i == Index);
    // The XML is generated from the report's script only while it is still empty and a report is
    // set.
    if (FXML->Root()->Count() == 0 && FReport) {
        FReport->Script()->AddRTTI();
        GenerateXMLContents(FReport->Script(), FXML->Root());
    }
    // The functions tree is filled while it has fewer than two top-level nodes, and the classes
    // tree likewise, each only when its tab is being shown.
    if (Index == 2 && FFunctionsTree->topLevelItemCount() < 2)
        FillFunctionsTree();
    else if (Index == 3 && FClassesTree->topLevelItemCount() < 2)
        FillClassesTree();
}

void TpgnDataTreeForm::TabsChange(int Index)
{
    ShowTab(Index);
}

QPoint TpgnDataTreeForm::GetLastPosition() const
{
    TpgnTreeView* tree = ActiveTree();
    // The tab index and either 0 or, for an empty or missing tree, -1.
    return QPoint(GetActivePage(), tree && tree->topLevelItemCount() > 0 ? 0 : -1);
}

void TpgnDataTreeForm::SetLastPosition(const QPoint& P)
{
    ShowTab(P.x());
    TpgnTreeView* tree = ActiveTree();
    // Selects only a top-level node that exists, so a stored -1 changes no selection.
    if (tree && P.y() >= 0 && P.y() < tree->topLevelItemCount())
        tree->setCurrentItem(tree->topLevelItem(P.y()));
}

// ---- texts ----

QString TpgnDataTreeForm::GetFieldName() const
{
    TpgnTreeView* tree = ActiveTree();
    const TpgnTreeViewItem* node = tree ? tree->Selected() : nullptr;
    // Only a leaf gives text; a folder, data set with fields, or group gives an empty string.
    if (!node || node->childCount() > 0)
        return QString();
    switch (GetActivePage()) {
    case 0: {
        // The data set's node shows its alias as the fill found it; the data set itself, a host's
        // perhaps, may have gone since, so only the nodes' texts are read.
        if (!node->Data() || !FReport)
            return QString();
        // A field's parent is its data-set node; a data-set node without fields, whose parent is
        // the root, stands for itself. The field Name under the alias Customers gives
        // <Customers."Name">.
        const QTreeWidgetItem* dsNode = node->parent() && node->parent()->parent() ? node->parent() : node;
        return QString(QLatin1Char('<') + dsNode->text(0) + QStringLiteral(".\"") + node->text(0) +
                       QStringLiteral("\">"));
    }
    case 1:
        // A node without data gives its name in angle brackets, as <Page#>.
        return node->Data() ? node->text(0) : QString(QLatin1Char('<') + node->text(0) + QLatin1Char('>'));
    case 2:
        return functionCall(node->text(0));
    default:
        return QString();
    }
}

std::unique_ptr<QMimeData> TpgnDataTreeForm::DragData() const
{
    // The MIME data is built even when the field name is empty.
    return pgnMakeDataTreeMime(GetFieldName());
}

// ---- handlers ----

void TpgnDataTreeForm::DataTreeDblClick()
{
    if (OnDblClick)
        OnDblClick();
}

void TpgnDataTreeForm::FunctionsTreeChange()
{
    if (FUpdating)
        return;
    // A group node has no XML item, so choosing one clears both help labels.
    TktXMLItem* item = xmlItemOf(FFunctionsTree->currentItem());
    if (!item) {
        FFunctionNameL->clear();
        FFunctionDescL->clear();
        return;
    }
    FFunctionNameL->setText(item->Prop(QStringLiteral("text")));
    // The description is a resource key, looked up before it is shown.
    FFunctionDescL->setText(pgnResources().Get(item->Prop(QStringLiteral("description"))));
}

void TpgnDataTreeForm::SortCBClick()
{
    // Rebuilds with the new sort order, keeping the collapsed state read by FillDataTree.
    FillDataTree();
}

void TpgnDataTreeForm::UpdateSelection()
{
    if (GetActivePage() != 0)
        return;
    // The selection is cleared first, so unless exactly one data set is selected in the designer,
    // nothing is left selected.
    FDataTree->clearSelection();
    auto* designer = dynamic_cast<TpgnCustomDesigner*>(FOwner.data());
    if (!designer || designer->SelectedObjects().size() != 1)
        return;
    auto* ds = dynamic_cast<TpgnDataSet*>(designer->SelectedObjects().front());
    QTreeWidgetItem* root = FDataTree->topLevelItem(0);
    if (!ds || !root)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        auto* node = static_cast<TpgnTreeViewItem*>(root->child(i));
        // Data-set nodes are matched by pointer, not by alias.
        if (node->Data() == ds) {
            FDataTree->setCurrentItem(node);
            return;
        }
    }
}

void TpgnDataTreeForm::UpdateSize()
{
    if (!FMainDataPanel)
        return;
    const int w = FMainDataPanel->width();
    const int h = FMainDataPanel->height();
    // The given heights, or what the title and the tabs need at a larger font.
    const int title = std::max(TitleHeight, FLabel1->sizeHint().height() + 2);
    FTitleBar->setGeometry(0, 0, w, title);
    FTabs->setGeometry(0, title, w, std::max(TabHeight, FTabs->sizeHint().height()));
    const int t = static_cast<int>(std::lround(FTabs->y() + FTabs->height()));
    FDataPn->setGeometry(0, t, w, h - t);
    for (QWidget* panel : {FVariablesPn, FFunctionsPn, FClassesPn})
        panel->setGeometry(0, t, w, h - t + 1);
    // The no-data label sits 10 pixels in from each side and 20 below the top of the data panel.
    FNoDataL->setGeometry(10, 20, w - 20, h - t - 20);
    FCBPanel->setFixedWidth(w);
    for (QCheckBox* cb : {FInsFieldCB, FInsCaptionCB, FSortCB})
        cb->resize(w - 8, cb->height());
}
