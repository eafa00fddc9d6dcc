#pragma once
// The report tree: the whole component tree of the report being designed (report, pages, bands,
// objects), its selection kept in step with the designer's. Choosing a node makes its object the
// designer's only selected one; the designer's first selected object selects its node.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QLabel;
namespace rtl {
class ClassInfo;
}
class TBitmap;
class TpgnComponent;
class TpgnCustomDesigner;
class TpgnReport;
class TpgnTreeView;
class TpgnTreeViewItem;

// The picture (in the tool-button strip) of a component's node: its kind's for the report, pages
// and bands, else the button image of the object registry's entry for exactly its class; -1 for
// none.
int pgnReportTreeImageIndex(const TpgnComponent* Component);

class TpgnReportTreeForm : public QWidget
{
public:
    // ADesigner: the designer whose report and selection the tree shows.
    TpgnReportTreeForm(QWidget* AParent, TpgnCustomDesigner* ADesigner);
    ~TpgnReportTreeForm() override;

    void UpdateItems();
    void UpdateSelection();
    // The tree's change handler: the chosen node's object becomes the designer's selection.
    void TreeChange();

    // Raised (sender: this form) after the user chose a node.
    std::function<void(QObject* Sender)> OnSelectionChanged;

    TpgnTreeView* Tree() const { return FTree; }
    QLabel* TitleL() const { return FLabel1; }
    const std::vector<TpgnComponent*>& Components() const { return FComponents; }
    const std::vector<TpgnTreeViewItem*>& Nodes() const { return FNodes; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // One node to show, in tree order: its parent's position (-1 for the root), text and picture.
    struct TNode
    {
        TpgnComponent* Component;
        int Parent;
        QString Text;
        int Image;
    };
    void CollectNodes(TpgnComponent* Component, int Parent, std::vector<TNode>& Nodes,
                      std::unordered_map<const rtl::ClassInfo*, int>& Images) const;

    TpgnCustomDesigner* FDesigner;
    TpgnReport* FReport;
    std::unique_ptr<TBitmap> FImages;
    std::vector<TpgnComponent*> FComponents;
    std::vector<TpgnTreeViewItem*> FNodes;
    std::vector<int> FParents; // each node's parent position
    bool FUpdating = false;
    QLabel* FLabel1 = nullptr;
    TpgnTreeView* FTree = nullptr;
};
