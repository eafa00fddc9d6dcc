/*
 * Implements the designer's tree, list box and image list on top of Qt's item widgets. The tree
 * paints each item's picture, cut from one strip by GetBitmapRect, through its delegate. Renaming
 * lays a line edit over the selected item, and the event filter ends the edit from keys and focus
 * changes. selectionCommand catches a click or key on another item before the selection moves, so
 * BeforeChange can report the old item and accept the edit. Every list box row gets its check box
 * and button from ApplyStyle, and TpgnListBoxStrings range-checks indexes through raiseIndex.
 */
#include "designer/controls/pgnHelperControls.h"

#include "platform/Canvas.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <utility>

namespace {

// Shared by the image list and the string facade, so both report a bad index with the same
// exception carrying that index.
[[noreturn]] void raiseIndex(int Index)
{
    throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Draws a tree item's picture left of its text, and nothing where the item is being renamed.
class TreeItemDelegate : public QStyledItemDelegate
{
public:
    explicit TreeItemDelegate(TpgnTreeView& Tree) : QStyledItemDelegate(&Tree), FTree(Tree) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The cast relies on every item coming from AddItem.
        const auto* Item = static_cast<const TpgnTreeViewItem*>(FTree.itemFromIndex(Index));
        // The item being renamed is not painted at all, so only the edit box laid over it shows.
        if (Item && Item == FTree.EditedItem())
            return;
        QStyleOptionViewItem TextOption = Option;
        // The text is shifted right by IconWidth, leaving the left part of the cell for the
        // picture.
        TextOption.rect.setLeft(Option.rect.left() + FTree.IconWidth());
        QStyledItemDelegate::paint(Painter, TextOption, Index);
        if (!Item || Item->ImageIndex() == -1 || !FTree.PicBitmap())
            return;
        const QRect Source = FTree.GetBitmapRect(Item->ImageIndex());
        if (Source.isEmpty())
            return;
        // The picture is always drawn at 16x16 at the cell's top left, so strip cells of another
        // size are scaled to fit.
        Painter->drawImage(QRectF(Option.rect.left(), Option.rect.top(), 16, 16), FTree.PicBitmap()->Image(),
                           QRectF(Source));
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
        // The hint widens by the picture's room and is at least 16 high, so the picture is never
        // clipped.
        return QSize(Size.width() + FTree.IconWidth(), std::max(Size.height(), 16));
    }

private:
    TpgnTreeView& FTree;
};

void startItemDrag(QWidget& Source, QMimeData* Mime, const QPixmap& Image)
{
    // The drag is parented to the source and takes over Mime; exec blocks until the drop or
    // cancel.
    auto* Drag = new QDrag(&Source);
    Drag->setMimeData(Mime);
    Drag->setPixmap(Image);
    Drag->exec(Qt::CopyAction | Qt::MoveAction);
}

} // namespace

// ---- TpgnImageList ----

void TpgnImageList::AddMasked(TBitmap* Bmp, TAlphaColor)
{
    // The pointer is stored as given; the list never frees it.
    FImages.push_back(Bmp);
}

TBitmap* TpgnImageList::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        raiseIndex(Index);
    return FImages[static_cast<std::size_t>(Index)];
}

// ---- TpgnTreeView ----

TpgnTreeView::TpgnTreeView(QWidget* AOwner) : QTreeWidget(AOwner), FEditBox(new QLineEdit(viewport()))
{
    setHeaderHidden(true);
    // The delegate keeps a reference to the tree and is parented to it.
    setItemDelegate(new TreeItemDelegate(*this));
    FEditBox->hide();
    // The filter lets the tree see Enter, Esc and focus loss in the edit box.
    FEditBox->installEventFilter(this);
}

TpgnTreeView::~TpgnTreeView()
{
    // The filter is removed before the edit box is torn down with the viewport.
    FEditBox->removeEventFilter(this);
}

TpgnTreeViewItem* TpgnTreeView::AddItem(QTreeWidgetItem* Root, const QString& Text)
{
    auto* Item = new TpgnTreeViewItem;
    Item->setText(0, Text);
    if (Root)
        Root->addChild(Item);
    else
        addTopLevelItem(Item);
    return Item;
}

void TpgnTreeView::SetImages(TBitmap* Bmp)
{
    // Any strip the tree owned is freed; Bmp stays its caller's.
    FOwnedPic.reset();
    FPicBitmap = Bmp;
    FFreePicOnDelete = false;
    viewport()->update();
}

void TpgnTreeView::LoadResouces(QIODevice& Stream, int IconWidth, int IconHeight)
{
    FIconWidth = IconWidth;
    FIconHeight = IconHeight;
    // Loading into a strip the tree does not own would change (and later free) its owner's bitmap.
    if (!FOwnedPic) {
        FOwnedPic = std::make_unique<TBitmap>();
        FPicBitmap = FOwnedPic.get();
    }
    FFreePicOnDelete = true;
    // Width and height are set first, so GetBitmapRect can cut the new strip right away.
    FPicBitmap->LoadFromStream(Stream);
    viewport()->update();
}

QRect TpgnTreeView::GetBitmapRect(int Index) const
{
    if (!FPicBitmap || Index < 0 || FIconWidth <= 0 || FIconHeight <= 0)
        return QRect();
    const int PerRow = FPicBitmap->Width() / FIconWidth;
    if (PerRow <= 0)
        return QRect();
    // Pictures run left to right, then wrap. For example, a 64-wide strip of 16x16 pictures holds
    // 4 per row, so index 5 is QRect(16, 16, 16, 16).
    return QRect(Index % PerRow * FIconWidth, Index / PerRow * FIconHeight, FIconWidth, FIconHeight);
}

TpgnTreeViewItem* TpgnTreeView::Selected() const
{
    QTreeWidgetItem* Item = currentItem();
    // A current item that is not selected counts as no selection.
    return Item && Item->isSelected() ? static_cast<TpgnTreeViewItem*>(Item) : nullptr;
}

void TpgnTreeView::DoEdit()
{
    TpgnTreeViewItem* Item = Selected();
    if (!Item || !FEditable)
        return;
    FEditBox->setText(Item->text(0));
    // The edit box is a child of the viewport, so the item's visual rect is already in its
    // coordinates.
    FEditBox->setGeometry(visualItemRect(Item));
    FIsEditing = true; // hides the item
    viewport()->update();
    FEditBox->show();
    FEditBox->setFocus();
}

void TpgnTreeView::EndEdit(bool Accept)
{
    TpgnTreeViewItem* Item = Selected();
    // With empty text it returns before hiding anything, so the box stays open and the item stays
    // hidden.
    if (!Item || !FIsEditing || FEditBox->text().isEmpty())
        return;
    if (Accept) {
        QString Text = FEditBox->text();
        Item->setText(0, Text);
        if (OnEdited) {
            // The handler gets Text by reference and may change it; the item then takes the
            // handler's text.
            OnEdited(this, Item, Text);
            Item->setText(0, Text);
        }
    }
    FIsEditing = false;
    FEditBox->hide();
    viewport()->update();
    // Focus goes back to the tree, so Enter can start another edit.
    setFocus();
}

void TpgnTreeView::BeforeChange(TpgnTreeViewItem* NewNode)
{
    if (OnBeforeChange)
        OnBeforeChange(this, Selected(), NewNode);
    EndEdit(true);
}

void TpgnTreeView::SelectItem(TpgnTreeViewItem* Item)
{
    // Choosing the current item again fires nothing.
    if (Item == Selected())
        return;
    BeforeChange(Item);
    setCurrentItem(Item);
}

QItemSelectionModel::SelectionFlags TpgnTreeView::selectionCommand(const QModelIndex& Index,
                                                                   const QEvent* Event) const
{
    // Clicks and keys reach a new item only through here, before the selection moves.
    QTreeWidgetItem* Item = itemFromIndex(Index);
    // Only presses and key presses that move to a different item notify; the const_cast is needed
    // because the override is const.
    if (Event && Item && Item != currentItem() &&
        (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::KeyPress))
        const_cast<TpgnTreeView*>(this)->BeforeChange(static_cast<TpgnTreeViewItem*>(Item));
    return QTreeWidget::selectionCommand(Index, Event);
}

void TpgnTreeView::mousePressEvent(QMouseEvent* Event)
{
    // A pending rename is accepted before the base class handles the press; EndEdit does nothing
    // when no edit is open.
    EndEdit(true);
    QTreeWidget::mousePressEvent(Event);
    // This runs after the base press, so the selection is the clicked item; release hands the mime
    // data to the drag.
    if (FManualDragAndDrop && Selected() && Event->button() == Qt::LeftButton)
        startItemDrag(*this, DragData().release(), DragImage());
}

std::unique_ptr<QMimeData> TpgnTreeView::DragData() const
{
    // An assigned OnDragData replaces the default text payload entirely.
    if (OnDragData)
        return OnDragData();
    auto Mime = std::make_unique<QMimeData>();
    if (Selected())
        Mime->setText(Selected()->text(0));
    return Mime;
}

void TpgnTreeView::mouseDoubleClickEvent(QMouseEvent* Event)
{
    QTreeWidget::mouseDoubleClickEvent(Event);
    // The base handler runs first, so the edit opens on the double-clicked item.
    DoEdit();
}

void TpgnTreeView::keyPressEvent(QKeyEvent* Event)
{
    QTreeWidget::keyPressEvent(Event);
    // Enter in the tree starts an edit; Enter inside the edit box is caught by the filter instead.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        DoEdit();
}

void TpgnTreeView::focusOutEvent(QFocusEvent* Event)
{
    QTreeWidget::focusOutEvent(Event);
    // DoEdit moves focus into the edit box, which must not cancel the edit it just opened.
    if (!FEditBox->hasFocus())
        EndEdit(false);
}

// Items are moved by the designer's own handlers, never by the tree.
void TpgnTreeView::dragMoveEvent(QDragMoveEvent*) {}

void TpgnTreeView::dropEvent(QDropEvent*) {}

bool TpgnTreeView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEditBox) {
        if (Event->type() == QEvent::KeyPress) {
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                EndEdit(true);
                // Returning true keeps the key from reaching the line edit.
                return true;
            }
            if (Key == Qt::Key_Escape) {
                EndEdit(false);
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            // A press in the tree takes the focus before the tree sees the press: it accepts.
            const bool PressInTree = static_cast<QFocusEvent*>(Event)->reason() == Qt::MouseFocusReason &&
                                     QApplication::focusWidget() == this;
            // Any other loss of focus, such as to another widget or window, cancels the rename.
            EndEdit(PressInTree);
        }
    }
    return QTreeWidget::eventFilter(Watched, Event);
}

QPixmap TpgnTreeView::DragImage() const
{
    QTreeWidgetItem* Item = Selected();
    // Gives a null pixmap when nothing is selected.
    return Item ? viewport()->grab(visualItemRect(Item)) : QPixmap();
}

// ---- TpgnListBoxItem ----

void TpgnListBoxItem::ApplyStyle(TpgnListBox& ListBox)
{
    auto* Row = new QWidget;
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 2, 0);
    Layout->setSpacing(2);
    // The stretch pushes the check box and button to the row's right edge.
    Layout->addStretch(1);
    FCheck = new QCheckBox(Row);
    FCheck->setFixedWidth(90);
    Layout->addWidget(FCheck);
    FButton = new QPushButton(Row);
    FButton->setFixedWidth(40);
    FButton->setVisible(false);
    Layout->addWidget(FButton);
    if (ListBox.ShowButtons()) {
        FButton->setFixedHeight(FCheck->sizeHint().height());
        FButton->setText(ListBox.ButtonText());
        FButton->setVisible(true);
        QPushButton* Button = FButton;
        // The lambda captures this item; with ListBox as context, the connection ends when the
        // list box goes away.
        QObject::connect(FButton, &QPushButton::clicked, &ListBox,
                         [&ListBox, Button, this] { ListBox.DoButtonClick(Button, this); });
        FCheck->setText(ListBox.CheckBoxText());
    }
    // FCheckVisible carries visibility over from before the widgets were made again.
    FCheck->setVisible(FCheckVisible);
    // Rows are as high as their check box, so it and the button are never cut.
    setSizeHint(QSize(Row->sizeHint().width(), Layout->sizeHint().height()));
    // The item must already be in ListBox; Insert and Exchange add it before calling here.
    ListBox.setItemWidget(this, Row);
}

void TpgnListBoxItem::FreeStyle()
{
    // The list box owns and frees the widgets; only the pointers are dropped, so CheckVisible
    // falls back to FCheckVisible.
    FCheck = nullptr;
    FButton = nullptr;
}

bool TpgnListBoxItem::CheckVisible() const
{
    // isHidden reflects the box's own flag, so this stays right while the list is not on screen.
    return FCheck ? !FCheck->isHidden() : FCheckVisible;
}

void TpgnListBoxItem::SetCheckVisible(bool Value)
{
    FCheckVisible = Value;
    if (FCheck)
        FCheck->setVisible(Value);
}

// ---- TpgnListBoxStrings ----

TpgnListBoxItem& TpgnListBoxStrings::ItemAt(int Index) const
{
    // Item gives nullptr outside 0..count-1, which is turned into the exception.
    TpgnListBoxItem* Item = FListBox.Item(Index);
    if (!Item)
        raiseIndex(Index);
    return *Item;
}

int TpgnListBoxStrings::Add(const QString& S)
{
    Insert(GetCount(), S);
    return GetCount() - 1;
}

void TpgnListBoxStrings::Insert(int Index, const QString& S)
{
    // Index may equal the count, which appends.
    if (Index < 0 || Index > GetCount())
        raiseIndex(Index);
    auto* Item = new TpgnListBoxItem;
    Item->setText(S);
    FListBox.insertItem(Index, Item);
    Item->ApplyStyle(FListBox);
    // For example, adding to 2 items gives index 2 of 3, so its check box is hidden; inserting at
    // 0 shows it. The former last item keeps its state.
    Item->SetCheckVisible(Index != GetCount() - 1);
}

void TpgnListBoxStrings::Delete(int Index)
{
    // ItemAt is called only for its range check.
    ItemAt(Index);
    delete FListBox.takeItem(Index);
}

void TpgnListBoxStrings::Clear()
{
    // While the list box is being destroyed, its items are left to QListWidget.
    if (!FListBox.Destroying())
        FListBox.clear();
}

void TpgnListBoxStrings::Exchange(int Index1, int Index2)
{
    // Both indexes are checked before anything moves.
    ItemAt(Index1);
    ItemAt(Index2);
    if (Index1 == Index2)
        return;
    const int Low = std::min(Index1, Index2);
    const int High = std::max(Index1, Index2);
    // Taking an item out drops its widgets: both get theirs again where they land.
    const bool LaterVisible = ItemAt(High).CheckVisible();
    const bool EarlierVisible = ItemAt(Low).CheckVisible();
    // The higher index is taken first, so Low still points at the same item. Exchanging 1 and 3 in
    // A B C D E gives A D C B E.
    auto* Later = static_cast<TpgnListBoxItem*>(FListBox.takeItem(High));
    auto* Earlier = static_cast<TpgnListBoxItem*>(FListBox.takeItem(Low));
    Later->FreeStyle();
    Later->SetCheckVisible(LaterVisible);
    Earlier->FreeStyle();
    Earlier->SetCheckVisible(EarlierVisible);
    FListBox.insertItem(Low, Later);
    FListBox.insertItem(High, Earlier);
    // Styles are applied only after both items are back in the list.
    Later->ApplyStyle(FListBox);
    Earlier->ApplyStyle(FListBox);
}

QString TpgnListBoxStrings::Get(int Index) const
{
    return ItemAt(Index).text();
}

void TpgnListBoxStrings::Put(int Index, const QString& S)
{
    ItemAt(Index).setText(S);
}

rtl::Persistent* TpgnListBoxStrings::GetObject(int Index) const
{
    return ItemAt(Index).Data();
}

void TpgnListBoxStrings::PutObject(int Index, rtl::Persistent* AObject)
{
    ItemAt(Index).SetData(AObject);
}

int TpgnListBoxStrings::GetCount() const
{
    return FListBox.count();
}

int TpgnListBoxStrings::IndexOf(const QString& S) const
{
    for (int I = 0; I < GetCount(); ++I)
        if (QString::compare(Get(I), S, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

void TpgnListBoxStrings::BeginUpdate()
{
    FListBox.BeginUpdate();
}

void TpgnListBoxStrings::EndUpdate()
{
    FListBox.EndUpdate();
}

// ---- TpgnListBox ----

TpgnListBox::TpgnListBox(QWidget* AOwner)
    : QListWidget(AOwner), FItems(std::make_unique<TpgnListBoxStrings>(*this))
{}

TpgnListBox::~TpgnListBox()
{
    // Clear reads this flag to skip clearing once teardown has begun.
    FDestroying = true;
}

TpgnListBoxItem* TpgnListBox::Item(int Index) const
{
    // The cast relies on items being added through Items().
    return static_cast<TpgnListBoxItem*>(item(Index));
}

void TpgnListBox::DoButtonClick(QPushButton* aButton, TpgnListBoxItem* aItem)
{
    if (OnButtonClick)
        OnButtonClick(this, aButton, aItem);
}

void TpgnListBox::BeginUpdate()
{
    // Calls nest. For example, Begin, Begin, End leaves painting off, and the second End turns it
    // back on. An extra End is ignored.
    if (FUpdating++ == 0)
        setUpdatesEnabled(false);
}

void TpgnListBox::EndUpdate()
{
    if (FUpdating > 0 && --FUpdating == 0)
        setUpdatesEnabled(true);
}

QPixmap TpgnListBox::DragImage() const
{
    QListWidgetItem* Selected = currentItem();
    return Selected && Selected->isSelected() ? viewport()->grab(visualItemRect(Selected)) : QPixmap();
}

void TpgnListBox::mousePressEvent(QMouseEvent* Event)
{
    // The base handler runs first, so the current item is the clicked one.
    QListWidget::mousePressEvent(Event);
    QListWidgetItem* Selected = currentItem();
    if (FManualDragAndDrop && Selected && Selected->isSelected() && Event->button() == Qt::LeftButton) {
        auto* Mime = new QMimeData;
        Mime->setText(Selected->text());
        startItemDrag(*this, Mime, DragImage());
    }
}

void TpgnListBox::dragMoveEvent(QDragMoveEvent* Event)
{
    // The base drag-move handling is never called; without OnDragOver the event is left untouched.
    if (OnDragOver)
        OnDragOver(this, Event);
}
