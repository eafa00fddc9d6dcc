/*
 * Keeps a tree of the report's components and the designer's selection in step. CollectNodes walks
 * the report depth-first into a flat list of TNode, each holding its parent's position.
 * UpdateItems compares that list with the nodes already shown (FNodes, FParents) and either
 * rebinds the existing nodes to the new objects or rebuilds the tree. UpdateSelection and
 * TreeChange pass the selection between the designer and the tree, and FUpdating mutes TreeChange
 * while the form moves the current node itself.
 */
#include "designer/trees/pgnReportTree.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/window/pgnDesgn.h"
#include "designer/window/pgnDesgnImages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace {

// Matches T and any class derived from it.
template <class T> bool is(const TpgnComponent* C)
{
    return dynamic_cast<const T*>(C) != nullptr;
}

} // namespace

// Since a match includes descendants, a class deriving from two listed kinds takes the picture of
// the one listed first.
int pgnReportTreeImageIndex(const TpgnComponent* Component)
{
    // The first matching kind wins, descendants included.
    const struct
    {
        bool (*Matches)(const TpgnComponent*);
        int Image;
    } kinds[] = {{is<TpgnReport>, 134},        {is<TpgnReportPage>, 135},   {is<TpgnDialogPage>, 136},
                 {is<TpgnDataPage>, 53},       {is<TpgnReportTitle>, 154},  {is<TpgnReportSummary>, 155},
                 {is<TpgnPageHeader>, 156},    {is<TpgnPageFooter>, 157},   {is<TpgnColumnHeader>, 158},
                 {is<TpgnColumnFooter>, 159},  {is<TpgnHeader>, 160},       {is<TpgnFooter>, 161},
                 {is<TpgnDataBand>, 162},      {is<TpgnGroupHeader>, 163},  {is<TpgnGroupFooter>, 164},
                 {is<TpgnChild>, 165},         {is<TpgnOverlay>, 166}};
    for (const auto& k : kinds)
        if (k.Matches(Component))
            return k.Image;
    // The registry fallback compares classes exactly, so a subclass of a registered class that no
    // kind matches gets -1.
    const rtl::ClassInfo* cls = &Component->classInfo();
    TpgnObjectCollection& objects = pgnObjects();
    for (int i = 0; i < objects.Count(); ++i)
        if (objects.Items(i).ClassRef == cls)
            return objects.Items(i).ButtonImageIndex;
    return -1;
}

TpgnReportTreeForm::TpgnReportTreeForm(QWidget* AParent, TpgnCustomDesigner* ADesigner)
    : QWidget(AParent), FDesigner(ADesigner), FReport(dynamic_cast<TpgnReport*>(ADesigner->Report()))
{
    setObjectName(QStringLiteral("ReportTree"));
    resize(179, 347);
    pgnDrawDesignerButtonImages(); // the nodes' pictures, before the strip is copied
    FImages = std::make_unique<TBitmap>();
    FImages->Assign(pgnResources().GetImages());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FLabel1 = new QLabel(pgnGet(2200), this);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel1->setFixedHeight(18);
    FLabel1->setContentsMargins(2, 1, 0, 0);
    layout->addWidget(FLabel1);
    FTree = new TpgnTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->SetImages(FImages.get());
    layout->addWidget(FTree, 1);
    // Every change of the current node, whether by the user or by code, reaches TreeChange, which
    // checks FUpdating.
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
}

TpgnReportTreeForm::~TpgnReportTreeForm()
{
    // Lets TreeChange ignore any current-item change raised while the tree's children are torn
    // down.
    FUpdating = true;
}

void TpgnReportTreeForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // The tree is refilled each time the form is shown.
    UpdateItems();
}

void TpgnReportTreeForm::CollectNodes(TpgnComponent* Component, int Parent, std::vector<TNode>& Nodes,
                                      std::unordered_map<const rtl::ClassInfo*, int>& Images) const
{
    // When the designer restricts editing internal data sets, a data page is skipped together with
    // its whole subtree; otherwise only its dialog-component children are listed.
    const bool dataPage = is<TpgnDataPage>(Component);
    TpgnDesigner* designer = pgnDesignerComponent();
    if (dataPage && designer && designer->Restrictions.Contains(drDontEditInternalDatasets))
        return;
    // One picture per class: finding it casts through every kind.
    const auto image = Images.try_emplace(&Component->classInfo(), 0);
    // The entry is new only for the first component of its class, so the table lookup runs once
    // per class.
    if (image.second)
        image.first->second = pgnReportTreeImageIndex(Component);
    // Children get this position as their Parent, so a parent always comes before its children:
    // the report is 0, its first page is 1 with Parent 0.
    const int index = static_cast<int>(Nodes.size());
    Nodes.push_back({Component, Parent, is<TpgnReport>(Component) ? QStringLiteral("Report") : Component->Name(),
                     image.first->second});
    for (TpgnComponent* child : Component->Objects())
        if (!dataPage || is<TpgnDialogComponent>(child))
            CollectNodes(child, index, Nodes, Images);
}

void TpgnReportTreeForm::UpdateItems()
{
    // No node stays marked as lying under the pointer.
    QMouseEvent away(QEvent::MouseMove, QPointF(-1, -1), QPointF(-1, -1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FTree->viewport(), &away);
    std::vector<TNode> nodes;
    std::unordered_map<const rtl::ClassInfo*, int> images;
    if (FReport)
        CollectNodes(FReport, -1, nodes, images);
    // The same shape, texts and pictures keep their nodes (and what the user collapsed): only the
    // objects they stand for are taken anew, since an undo replaces every object.
    bool same = nodes.size() == FNodes.size();
    for (size_t i = 0; same && i < nodes.size(); ++i)
        same = nodes[i].Parent == FParents[i] && nodes[i].Image == FNodes[i]->CloseImageIndex() &&
               nodes[i].Text == FNodes[i]->text(0);
    // Keeps clear and setCurrentItem from handing nodes back to the designer as a user choice.
    FUpdating = true;
    if (same) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            FComponents[i] = nodes[i].Component;
            FNodes[i]->SetData(nodes[i].Component);
        }
    } else {
        FTree->setUpdatesEnabled(false);
        FTree->clear();
        FComponents.clear();
        FNodes.clear();
        FParents.clear();
        // Children join their parent before it joins the tree, so the view hears of them once.
        for (const TNode& n : nodes) {
            auto* node = new TpgnTreeViewItem;
            node->setText(0, n.Text);
            node->SetData(n.Component);
            node->SetCloseImageIndex(n.Image);
            node->SetOpenImageIndex(n.Image);
            // Parent is always below the current index, so the parent node already exists in
            // FNodes.
            if (n.Parent >= 0)
                FNodes[static_cast<size_t>(n.Parent)]->addChild(node);
            FComponents.push_back(n.Component);
            FNodes.push_back(node);
            FParents.push_back(n.Parent);
        }
        // Only the report's node is top level; with no report the list is empty and the tree stays
        // empty.
        if (!FNodes.empty())
            FTree->addTopLevelItem(FNodes.front());
        FTree->setUpdatesEnabled(true);
        // Expands only after a rebuild, so an update with the same shape keeps what the user
        // collapsed.
        FTree->expandAll();
    }
    FUpdating = false;
    UpdateSelection();
}

void TpgnReportTreeForm::UpdateSelection()
{
    const std::vector<TpgnComponent*>& selected = FDesigner->SelectedObjects();
    // With nothing selected, the current node stays as it is.
    if (selected.empty())
        return;
    FUpdating = true;
    // Only the designer's first selected object is searched for; if its node is absent (for
    // example under a skipped data page), the current node does not change.
    const auto it = std::find(FComponents.begin(), FComponents.end(), selected.front());
    if (it != FComponents.end())
        FTree->setCurrentItem(FNodes[static_cast<size_t>(it - FComponents.begin())]);
    FUpdating = false;
}

void TpgnReportTreeForm::TreeChange()
{
    if (FUpdating)
        return;
    // The current node, not the selected one: a click makes the node current before Qt marks it
    // selected, and the tree reports the change only at the first.
    auto* node = dynamic_cast<TpgnTreeViewItem*>(FTree->currentItem());
    if (!node)
        return;
    auto* component = dynamic_cast<TpgnComponent*>(node->Data());
    if (!component)
        return;
    // The chosen object replaces the whole selection, leaving it as the only selected object.
    FDesigner->SelectedObjects().clear();
    FDesigner->SelectedObjects().push_back(component);
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}
