#pragma once
// The variables editor: categories, variables and each variable's expression, edited on a working
// copy of the report's variables that goes back to the report only on OK. Variables outside any
// category stand directly under the root, before the categories; every node knows whether it is a
// category or a variable, and the tree and the working list change together. The whole list can
// be edited as text, and loaded from and saved to dictionary files (qdc).

#include <QDialog>

#include <memory>
#include <vector>

class QKeyEvent;
class QTreeWidgetItem;
class TBitmap;
class TpgnDataTreeForm;
class TpgnExprMemo;
class TpgnReport;
class TpgnToolButton;
class TpgnTreeView;
class TpgnTreeViewItem;
class TpgnVariables;

class TpgnVarEditorForm : public QDialog
{
public:
    enum TNodeKind
    {
        nkRoot,
        nkCategory,
        nkVariable
    };

    TpgnVarEditorForm(QWidget* AOwner, TpgnReport* AReport);
    ~TpgnVarEditorForm() override;

    // Shown through the platform's modal hook: 1 for OK, 2 for Cancel.
    int ShowModal();

    // ---- commands (the tool buttons' handlers) ----
    void NewCategoryBClick();
    void NewVarBClick();
    void EditBClick();
    void DeleteBClick();
    void EditListBClick();
    void LoadBClick();
    void SaveBClick();
    void OkBClick();
    void CancelBClick();
    void OnDataTreeDblClick();

    // ---- parts (tests) ----
    TpgnVariables& Variables() const { return *FVariables; }
    TpgnTreeView* VarTree() const { return FVarTree; }
    TpgnExprMemo* ExprMemo() const { return FExprMemo; }
    TpgnDataTreeForm* DataTree() const { return FDataTree.get(); }
    TpgnToolButton* Button(const QString& Name) const;
    TpgnTreeViewItem* Root() const;
    static TNodeKind KindOf(const QTreeWidgetItem* Node);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FillVariables();
    void UpdateRootCaption();
    // The selection moved from Previous to Current: the memo's text goes into the variable left,
    // the variable entered shows its value.
    void VarTreeChange(QTreeWidgetItem* Current, QTreeWidgetItem* Previous);
    void VarTreeEdited(TpgnTreeViewItem* Node, QString& S);
    void SetMemoText(const QString& Text);
    void SelectRoot();
    TpgnTreeViewItem* AddNode(TpgnTreeViewItem* Parent, const QString& Text, TNodeKind Kind, int Index = -1);
    // The smallest "<Base>1", "<Base>2", ... not yet in the working list.
    QString UniqueName(const QString& Base) const;
    TpgnToolButton* AddButton(QWidget* Bar, const char* Name, int X, int Hint, int Row, int Column);

    TpgnReport* FReport;
    std::unique_ptr<TpgnVariables> FVariables;
    std::unique_ptr<TpgnDataTreeForm> FDataTree;
    std::unique_ptr<TBitmap> FImages;
    bool FUpdating = false;
    bool FSettingMemo = false;
    bool FExprMemoModified = false;
    QString FNodeOldText;
    TpgnTreeView* FVarTree = nullptr;
    TpgnExprMemo* FExprMemo = nullptr;
    std::vector<TpgnToolButton*> FButtons;
};

// Runs the editor on Report's variables, owned by Owner; true after OK (the report's variables
// then hold the edited list).
bool pgnEditVariables(QWidget* Owner, TpgnReport* Report);
