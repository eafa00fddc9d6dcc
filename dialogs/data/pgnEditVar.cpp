/*
 * Edits a report's variables in a modal dialog that works on a private copy of the list. The list
 * is flat, and category headings are entries whose names begin with a blank; FillVariables turns
 * it into a tree of root, categories and variables. The memo below shows the selected variable's
 * value, and VarTreeChange stores the memo into the variable being left when FExprMemoModified is
 * set. FUpdating and FSettingMemo keep rebuilds and programmatic text from counting as edits. OK
 * copies the list back to the report, and Cancel drops it.
 */
#include "dialogs/data/pgnEditVar.h"

#include "designer/controls/pgnHelperControls.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/data/pgnDataDialogImages.h"
#include "dialogs/data/pgnExprMemo.h"
#include "dialogs/pgnDialogUtils.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFileIO.h"
#include "model/pgnRes.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnVariables.h"
#include "model/pgnXML.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// This item data role holds each node's TNodeKind, which KindOf reads back.
constexpr int KindRole = Qt::UserRole + 2;
// These are indexes into the image strip for category and variable nodes, the same cells that the
// new-category and new-variable toolbar pictures are drawn over.
constexpr int ImgFolder = 66;
constexpr int ImgVariable = 80;
// This is the longest variable name kept when the list editor's lines are turned back into names.
constexpr int MaxNameLength = 255;

// Gives a category's stored name, which is its text behind one blank; for example, "Totals"
// becomes " Totals".
QString heading(const QString& Category)
{
    return QLatin1Char(' ') + Category;
}

QString res(const char* Key)
{
    return pgnResources().Get(QString::fromLatin1(Key));
}

// Clears To, then appends a copy of each of From's name/value pairs in order; it is used both to
// take the report's list and to give it back.
void copyVariables(const TpgnVariables& From, TpgnVariables& To)
{
    To.Clear();
    for (int i = 0; i < From.Count(); ++i) {
        TpgnVariable* v = To.Add();
        v->SetName(From.Items(i)->Name());
        v->SetValue(From.Items(i)->Value());
    }
}

// The file dialogs are the designer's, so tests answer them.
QString chooseOpenFile(QWidget* Owner, const QString& Filter)
{
    return pgnDesignerOpenDialog(Owner, QString(), Filter);
}

QString chooseSaveFile(QWidget* Owner, const QString& Filter)
{
    int index = 1;
    return pgnDesignerSaveDialog(Owner, QString(), Filter, QStringLiteral("qdc"), index);
}

// Reads a dictionary file into Into; raises for a file that cannot be read, is no XML or does not
// hold variables, leaving Into as it was.
void readDictionary(const QString& FileName, TpgnVariables& Into)
{
    // Loading into a local list first means that a throw from reading or parsing leaves Into
    // unchanged; only a complete load is copied over.
    TpgnVariables loaded;
    pgnReadFile(FileName, [&loaded](QIODevice& Stream) {
        TpgnXMLDocument doc;
        doc.LoadFromStream(Stream);
        // The root element's name is compared ignoring case, so a root named Variables passes too.
        if (doc.Root()->Name().compare(QLatin1String("variables"), Qt::CaseInsensitive) != 0)
            throw rtl::Exception(QStringLiteral("Invalid file format"));
        loaded.LoadFromXMLItem(doc.Root(), doc.OldVersion());
    });
    copyVariables(loaded, Into);
}

} // namespace

TpgnVarEditorForm::TpgnVarEditorForm(QWidget* AOwner, TpgnReport* AReport)
    : QDialog(AOwner), FReport(AReport), FVariables(std::make_unique<TpgnVariables>()),
      FDataTree(std::make_unique<TpgnDataTreeForm>(this))
{
    setObjectName(QStringLiteral("TpgnVarEditorForm"));
    setWindowTitle(pgnGet(2900));
    resize(532, 548);
    // The dialog edits a copy, and the report's own list is touched only in OkBClick; with no
    // report the list starts empty.
    if (FReport)
        copyVariables(*FReport->Variables(), *FVariables);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The pictures must be drawn before any button loads its bitmap by row and column.
    pgnDrawDataDialogImages();
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setFixedHeight(31);
    // The arguments are the name, the x position, the hint string number, and then the row and
    // column of the picture in the button strip.
    AddButton(toolBar, "NewCategoryB", 0, 2901, 20, 2);
    AddButton(toolBar, "NewVarB", 23, 2902, 6, 0);
    AddButton(toolBar, "EditB", 46, 2903, 11, 3);
    AddButton(toolBar, "DeleteB", 69, 2904, 5, 1);
    AddButton(toolBar, "EditListB", 92, 2905, 10, 5);
    AddButton(toolBar, "LoadB", 123, 2906, 0, 1);
    AddButton(toolBar, "SaveB", 146, 2907, 0, 2);
    AddButton(toolBar, "CancelB", 177, 2, 21, 2);
    AddButton(toolBar, "OkB", 200, 1, 21, 0);
    const std::pair<const char*, void (TpgnVarEditorForm::*)()> handlers[] = {
        {"NewCategoryB", &TpgnVarEditorForm::NewCategoryBClick}, {"NewVarB", &TpgnVarEditorForm::NewVarBClick},
        {"EditB", &TpgnVarEditorForm::EditBClick},               {"DeleteB", &TpgnVarEditorForm::DeleteBClick},
        {"EditListB", &TpgnVarEditorForm::EditListBClick},       {"LoadB", &TpgnVarEditorForm::LoadBClick},
        {"SaveB", &TpgnVarEditorForm::SaveBClick},               {"CancelB", &TpgnVarEditorForm::CancelBClick},
        {"OkB", &TpgnVarEditorForm::OkBClick}};
    // Each click runs its handler inside a try, so an exception from a command, such as an
    // unreadable file, shows as an error box. handler = handler copies the member pointer because
    // a structured binding cannot be captured directly before C++20.
    for (const auto& [name, handler] : handlers)
        connect(Button(QString::fromLatin1(name)), &QToolButton::clicked, this, [this, handler = handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                pgnShowError(e);
            }
        });
    layout->addWidget(toolBar);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("Splitter2"));
    body->setHandleWidth(3);
    body->setChildrenCollapsible(false);
    FVarTree = new TpgnTreeView(body);
    FVarTree->setObjectName(QStringLiteral("VarTree"));
    FVarTree->setMinimumWidth(20);
    auto* panel = new QWidget(body);
    panel->setObjectName(QStringLiteral("Panel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(FVarTree);
    body->addWidget(panel);
    body->setStretchFactor(0, 1);
    body->setSizes({129, 400});
    // Dragging the splitter changes the data tree's width without any dialog resize, so the tree
    // is told to update its size here as well.
    connect(body, &QSplitter::splitterMoved, this, [this] { FDataTree->UpdateSize(); });

    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("Splitter1"));
    vertical->setHandleWidth(3);
    vertical->setChildrenCollapsible(false);
    vertical->addWidget(body);
    auto* exprPanel = new QLabel(vertical);
    exprPanel->setObjectName(QStringLiteral("ExprPanel"));
    FExprMemo = new TpgnExprMemo(vertical, FDataTree.get());
    FExprMemo->setObjectName(QStringLiteral("ExprMemo"));
    FExprMemo->setMinimumHeight(20);
    auto* bottom = new QWidget(vertical);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    // The label and the memo are moved into one bottom widget, so the vertical splitter has two
    // panes: the body, and the label with the memo.
    exprPanel->setParent(bottom);
    exprPanel->setFixedHeight(17);
    FExprMemo->setParent(bottom);
    bottomLayout->addWidget(exprPanel);
    bottomLayout->addWidget(FExprMemo, 1);
    vertical->addWidget(bottom);
    vertical->setStretchFactor(0, 1);
    vertical->setSizes({420, 93});
    layout->addWidget(vertical, 1);

    // Only user typing marks the memo modified, because SetMemoText raises FSettingMemo around its
    // own setPlainText.
    connect(FExprMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSettingMemo)
            FExprMemoModified = true;
    });
    // The memo filter clears the modified flag on focus in, and the tree filter turns Enter, F2,
    // Insert and Delete into commands.
    FExprMemo->installEventFilter(this);

    FVarTree->SetEditable(true);
    FVarTree->installEventFilter(this);
    // When a rename is rejected, the error is shown and S is set back to the old text, so the node
    // keeps its name.
    FVarTree->OnEdited = [this](QObject*, TpgnTreeViewItem* Node, QString& S) {
        try {
            VarTreeEdited(Node, S);
        } catch (const std::exception& e) {
            S = FNodeOldText;
            pgnShowError(e);
        }
    };
    connect(FVarTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Current, QTreeWidgetItem* Previous) { VarTreeChange(Current, Previous); });

    FDataTree->SetReport(FReport);
    panelLayout->addWidget(FDataTree->MainDataPanel());
    FDataTree->OnDblClick = [this] { OnDataTreeDblClick(); };
    FDataTree->HintPanel()->setFixedHeight(64);
    FDataTree->UpdateItems();

    FillVariables();
    FVarTree->setFocus();
    FDataTree->SetLastPosition(QPoint(0, 0));
    // The tree gets a copy of the resource images owned by the form, and the node image indexes
    // point into it.
    FImages = std::make_unique<TBitmap>();
    FImages->Assign(pgnResources().GetImages());
    FVarTree->SetImages(FImages.get());
}

// Setting FUpdating and the disconnects keep currentItemChanged and textChanged, raised while
// child widgets are torn down, from reaching VarTreeChange or the memo flag on a form being
// destroyed.
TpgnVarEditorForm::~TpgnVarEditorForm()
{
    FUpdating = true;
    FVarTree->OnEdited = nullptr;
    disconnect(FVarTree, nullptr, this, nullptr);
    disconnect(FExprMemo, nullptr, this, nullptr);
}

// Places a 22-pixel button at X with string Hint as its tooltip, loads its picture from strip cell
// (Row, Column), and records it so that Button() can find it by object name.
TpgnToolButton* TpgnVarEditorForm::AddButton(QWidget* Bar, const char* Name, int X, int Hint, int Row, int Column)
{
    auto* b = new TpgnToolButton(Bar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setGeometry(X, 4, 22, 22);
    b->SetHint(pgnGet(Hint));
    b->setToolTip(b->Hint());
    b->LoadBitmap(Row, Column);
    FButtons.push_back(b);
    return b;
}

// This is a linear search over the buttons added so far; it returns nullptr when no name matches.
TpgnToolButton* TpgnVarEditorForm::Button(const QString& Name) const
{
    for (TpgnToolButton* b : FButtons)
        if (b->objectName() == Name)
            return b;
    return nullptr;
}

int TpgnVarEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    return platform::showModal(*this);
}

// ---- the tree ----

TpgnVarEditorForm::TNodeKind TpgnVarEditorForm::KindOf(const QTreeWidgetItem* Node)
{
    // A null node counts as root, so callers can pass currentItem() or parent() without a check.
    return Node ? static_cast<TNodeKind>(Node->data(0, KindRole).toInt()) : nkRoot;
}

TpgnTreeViewItem* TpgnVarEditorForm::Root() const
{
    // The root is the single top-level item that FillVariables adds first; it is null only before
    // the first fill.
    return static_cast<TpgnTreeViewItem*>(FVarTree->topLevelItem(0));
}

// A negative Index appends the node; otherwise the node is inserted at Index among Parent's
// children. Without a Parent the node becomes top level.
TpgnTreeViewItem* TpgnVarEditorForm::AddNode(TpgnTreeViewItem* Parent, const QString& Text, TNodeKind Kind, int Index)
{
    auto* node = new TpgnTreeViewItem;
    node->setText(0, Text);
    node->setData(0, KindRole, static_cast<int>(Kind));
    const int image = Kind == nkVariable ? ImgVariable : ImgFolder;
    node->SetCloseImageIndex(image);
    node->SetOpenImageIndex(image);
    if (!Parent)
        FVarTree->addTopLevelItem(node);
    else if (Index < 0)
        Parent->addChild(node);
    else
        Parent->insertChild(Index, node);
    return node;
}

// Rebuilds the whole tree from the flat list with FUpdating set, so clearing and refilling never
// reach VarTreeChange.
void TpgnVarEditorForm::FillVariables()
{
    FUpdating = true;
    FVarTree->setUpdatesEnabled(false);
    FVarTree->clear();
    TpgnTreeViewItem* root = AddNode(nullptr, QString(), nkRoot);
    // One pass over the list: a heading opens its category, the variables follow it.
    QList<QTreeWidgetItem*> children;
    TpgnTreeViewItem* category = nullptr;
    QList<QTreeWidgetItem*> members;
    // Members are collected and attached in one addChildren call when the next heading or the end
    // of the list closes the category.
    auto closeCategory = [&] {
        if (category)
            category->addChildren(members);
        members.clear();
    };
    for (int i = 0; i < FVariables->Count(); ++i) {
        const QString& name = FVariables->Items(i)->Name();
        auto* node = new TpgnTreeViewItem;
        // For example, the entries "A", " Totals", "Sum" give root → A and root → Totals → Sum:
        // variables before the first heading hang on the root.
        const bool isHeading = name.startsWith(QLatin1Char(' '));
        node->setText(0, isHeading ? name.mid(1) : name);
        node->setData(0, KindRole, static_cast<int>(isHeading ? nkCategory : nkVariable));
        const int image = isHeading ? ImgFolder : ImgVariable;
        node->SetCloseImageIndex(image);
        node->SetOpenImageIndex(image);
        if (isHeading) {
            closeCategory();
            category = node;
            children << node;
        } else if (category) {
            members << node;
        } else {
            children << node;
        }
    }
    closeCategory();
    root->addChildren(children);
    UpdateRootCaption();
    FVarTree->expandAll();
    FVarTree->setUpdatesEnabled(true);
    FUpdating = false;
}

// The caption is vaVar whenever any entry exists, headings included, and vaNoVar for an empty
// list.
void TpgnVarEditorForm::UpdateRootCaption()
{
    if (TpgnTreeViewItem* root = Root())
        root->setText(0, res(FVariables->Count() > 0 ? "vaVar" : "vaNoVar"));
}

void TpgnVarEditorForm::SetMemoText(const QString& Text)
{
    FSettingMemo = true;
    FExprMemo->setPlainText(Text);
    FSettingMemo = false;
}

// When the tree leaves a modified variable, the memo text is written back under that variable's
// name before the new node's value is shown. Categories and the root show an empty memo.
void TpgnVarEditorForm::VarTreeChange(QTreeWidgetItem* Current, QTreeWidgetItem* Previous)
{
    if (FUpdating)
        return;
    if (Previous && KindOf(Previous) == nkVariable && FExprMemoModified) {
        FVariables->SetVariable(Previous->text(0), FExprMemo->toPlainText());
        FExprMemoModified = false;
    }
    if (!Current)
        return;
    FNodeOldText = Current->text(0);
    const rtl::Variant value = KindOf(Current) == nkVariable ? FVariables->GetVariable(Current->text(0)) : rtl::Variant();
    SetMemoText(value.isNull() ? QString() : value.toString());
    // The flag is reset after loading so that the fresh text is not taken for an edit.
    FExprMemoModified = false;
}

// Moving to the root fires VarTreeChange, which stores any pending memo text in the variable being
// left; commands call this for that side effect.
void TpgnVarEditorForm::SelectRoot()
{
    if (TpgnTreeViewItem* root = Root())
        FVarTree->setCurrentItem(root);
}

// Appends 1, 2, … to Base until the name matches no entry, ignoring case; with "New Variable1"
// present, "New Variable" gives "New Variable2".
QString TpgnVarEditorForm::UniqueName(const QString& Base) const
{
    QSet<QString> names;
    for (int i = 0; i < FVariables->Count(); ++i)
        names.insert(FVariables->Items(i)->Name().toLower());
    for (int n = 1;; ++n) {
        const QString name = Base + QString::number(n);
        if (!names.contains(name.toLower()))
            return name;
    }
}

// ---- commands ----

void TpgnVarEditorForm::NewCategoryBClick()
{
    // The base with a leading blank yields a heading such as " New Category1"; the node shows it
    // without the blank, and the entry goes at the end of the list.
    const QString name = UniqueName(QStringLiteral(" New Category"));
    AddNode(Root(), name.mid(1), nkCategory);
    FVariables->Add()->SetName(name);
    UpdateRootCaption();
}

// Does nothing on an empty tree; Insert in the tree then creates a category instead, through the
// key filter.
void TpgnVarEditorForm::NewVarBClick()
{
    TpgnTreeViewItem* root = Root();
    if (!root || root->childCount() == 0)
        return;
    // The selected category, the selected variable's, else the last one, else none.
    QTreeWidgetItem* target = FVarTree->currentItem();
    if (KindOf(target) == nkVariable)
        target = target->parent();
    if (KindOf(target) != nkCategory) {
        target = nullptr;
        for (int i = root->childCount() - 1; i >= 0 && !target; --i)
            if (KindOf(root->child(i)) == nkCategory)
                target = root->child(i);
    }
    const QString name = UniqueName(QStringLiteral("New Variable"));
    if (target) {
        // AddVariable is given the category's displayed name, without the blank.
        FVariables->AddVariable(target->text(0), name, QString());
        AddNode(static_cast<TpgnTreeViewItem*>(target), name, nkVariable);
        target->setExpanded(true);
        return;
    }
    // No category at all: the variable joins those before the first heading.
    int at = 0;
    while (at < FVariables->Count() && !FVariables->Items(at)->Name().startsWith(QLatin1Char(' ')))
        ++at;
    TpgnVariable* v = FVariables->Insert(at);
    v->SetName(name);
    v->SetValue(QString());
    AddNode(root, name, nkVariable, at);
    UpdateRootCaption();
}

// Starts in-place renaming of the selected category or variable; the root caption cannot be
// renamed this way.
void TpgnVarEditorForm::EditBClick()
{
    TpgnTreeViewItem* node = FVarTree->Selected();
    if (node && KindOf(node) != nkRoot)
        FVarTree->DoEdit();
}

// FNodeOldText, set when the node became current, holds the text from before editing; every
// rejection puts it back into S, and throws where the name is invalid.
void TpgnVarEditorForm::VarTreeEdited(TpgnTreeViewItem* Node, QString& S)
{
    if (S == FNodeOldText || !Root())
        return;
    const TNodeKind kind = KindOf(Node);
    if (kind == nkRoot) {
        S = FNodeOldText;
        return;
    }
    // A variable's name never begins with a blank: it would become a category heading.
    if (kind == nkVariable && (S.isEmpty() || S.startsWith(QLatin1Char(' ')))) {
        S = FNodeOldText;
        throw rtl::Exception(res("prInvProp"));
    }
    // Categories are looked up in their stored form, so renaming "Totals" to "Sums" searches for "
    // Totals" and " Sums".
    const QString oldName = kind == nkCategory ? heading(FNodeOldText) : FNodeOldText;
    const QString newName = kind == nkCategory ? heading(S) : S;
    const int index = FVariables->IndexOf(oldName);
    const int existing = FVariables->IndexOf(newName);
    // Only the case of the name may change on the entry itself.
    if (existing >= 0 && existing != index) {
        S = FNodeOldText;
        throw rtl::Exception(res("vaDupName"));
    }
    // If the old name is not found, the list stays as it is while the node keeps its new text.
    if (index >= 0)
        FVariables->Items(index)->SetName(newName);
    FNodeOldText = S;
}

// FUpdating stops the selection change caused by deleting the node from storing the memo into the
// entry being removed. The pending edit is dropped, and VarTreeChange is then called by hand with
// no previous node to load the new current item.
void TpgnVarEditorForm::DeleteBClick()
{
    TpgnTreeViewItem* node = FVarTree->Selected();
    if (!node || KindOf(node) == nkRoot)
        return;
    FUpdating = true;
    if (KindOf(node) == nkCategory)
        FVariables->DeleteCategory(node->text(0));
    else
        FVariables->DeleteVariable(node->text(0));
    delete node;
    FExprMemoModified = false;
    FUpdating = false;
    UpdateRootCaption();
    VarTreeChange(FVarTree->currentItem(), nullptr);
}

// Hands the list to the strings editor with the marks swapped: headings lose their blank and
// variables gain one, so category lines start at the margin and variable lines are indented.
void TpgnVarEditorForm::EditListBClick()
{
    SelectRoot(); // keeps a pending expression
    TpgnWideStrings lines;
    for (int i = 0; i < FVariables->Count(); ++i) {
        const QString& name = FVariables->Items(i)->Name();
        lines.Add(name.startsWith(QLatin1Char(' ')) ? name.mid(1) : QLatin1Char(' ') + name);
    }
    if (pgnRunDesignerDialog(QStringLiteral("TpgnStringsEditorForm"), &lines)) {
        // Values are kept by name (case ignored); one hash instead of a scan per line.
        QHash<QString, rtl::Variant> values;
        // Walking backwards lets the first of any same-named entries win, since each insert
        // overwrites the one before.
        for (int i = FVariables->Count() - 1; i >= 0; --i)
            values.insert(FVariables->Items(i)->Name().toLower(), FVariables->Items(i)->Value());
        TpgnVariables rebuilt;
        QSet<QString> seen;
        for (int i = 0; i < lines.Count(); ++i) {
            const QString line = lines.Strings(i);
            if (line.trimmed().isEmpty())
                continue;
            // An unindented line is a category; an indented line is a variable named from its
            // first non-blank character onward, cut to 255 characters, so "   Sum" gives "Sum".
            QString name = heading(line);
            if (line.startsWith(QLatin1Char(' '))) {
                // Further leading blanks would make the variable a heading.
                qsizetype first = 1;
                // The trimmed-empty check above guarantees that the line has a non-blank
                // character, so this scan stays inside it.
                while (line[first] == QLatin1Char(' '))
                    ++first;
                name = line.mid(first, MaxNameLength);
            }
            const QString key = name.toLower();
            // A later line that repeats a name, case ignored, is dropped.
            if (seen.contains(key))
                continue;
            seen.insert(key);
            TpgnVariable* v = rebuilt.Add();
            v->SetName(name);
            const auto it = values.constFind(key);
            // A new name gets an empty string, and a known name keeps its old value even if it
            // moved to another category.
            v->SetValue(it != values.constEnd() ? *it : rtl::Variant(QString()));
        }
        copyVariables(rebuilt, *FVariables);
        FillVariables();
    }
    SelectRoot();
}

// A failed read throws before FVariables changes, and the click wrapper reports the error.
void TpgnVarEditorForm::LoadBClick()
{
    const QString name = chooseOpenFile(this, pgnGet(2909));
    if (name.isEmpty())
        return;
    readDictionary(name, *FVariables);
    FillVariables();
    SelectRoot();
}

void TpgnVarEditorForm::SaveBClick()
{
    SelectRoot(); // stores a pending expression
    QString name = chooseSaveFile(this, pgnGet(2910));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".qdc");
    FVariables->SaveToFile(name);
}

void TpgnVarEditorForm::OkBClick()
{
    // Finishing an open rename first lets VarTreeEdited check it, so the memo is stored under the
    // name the node finally has.
    if (FVarTree->IsEditing())
        FVarTree->EndEdit(true);
    // The memo's text goes into the variable being left.
    FExprMemoModified = true;
    SelectRoot();
    FExprMemoModified = false;
    if (FReport)
        copyVariables(*FVariables, *FReport->Variables());
    done(mrOk);
}

void TpgnVarEditorForm::CancelBClick()
{
    done(mrCancel);
}

void TpgnVarEditorForm::OnDataTreeDblClick()
{
    FExprMemo->InsertName(FDataTree->GetFieldName());
}

// ---- keys and layout ----

void TpgnVarEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // Ctrl+Enter confirms and Escape cancels from anywhere in the dialog; errors from either are
    // shown rather than passed on.
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    try {
        if (enter && (Event->modifiers() & Qt::ControlModifier))
            OkBClick();
        else if (Event->key() == Qt::Key_Escape)
            CancelBClick();
        else if (Event->key() == Qt::Key_F1)
            pgnResources().Help(objectName());
        else
            QDialog::keyPressEvent(Event);
    } catch (const std::exception& e) {
        pgnShowError(e);
    }
}

bool TpgnVarEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FExprMemo && Event->type() == QEvent::FocusIn)
        FExprMemoModified = false;
    // Keys are taken only while no rename is open, so Enter and Delete reach the in-place editor;
    // Ctrl combinations pass on untouched.
    if (Watched == FVarTree && Event->type() == QEvent::KeyPress && !FVarTree->IsEditing()) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->modifiers() & Qt::ControlModifier)
            return QDialog::eventFilter(Watched, Event);
        TpgnTreeViewItem* root = Root();
        try {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F2:
                EditBClick();
                return true;
            case Qt::Key_Insert:
                // Insert on an empty root makes a category, because NewVarBClick does nothing in
                // that case.
                if (root && root->childCount() == 0)
                    NewCategoryBClick();
                else
                    NewVarBClick();
                return true;
            case Qt::Key_Delete:
                DeleteBClick();
                return true;
            default:
                break;
            }
        } catch (const std::exception& e) {
            pgnShowError(e);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TpgnVarEditorForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    FDataTree->UpdateSize();
}

// Report may be null; the dialog then edits an empty list, and OK writes nothing back.
bool pgnEditVariables(QWidget* Owner, TpgnReport* Report)
{
    TpgnVarEditorForm form(Owner, Report);
    return form.ShowModal() == mrOk;
}
