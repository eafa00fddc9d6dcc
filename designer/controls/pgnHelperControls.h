#pragma once

// Controls of the designer's trees and lists: a tree whose item pictures are cut from one image
// strip, with in-place renaming and manual dragging; a list box whose items carry a check box and
// a button, with a string-list facade over its items; and an image list that only holds pictures.

#include "platform/Colors.h"

#include <QListWidget>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QIODevice;
class QLineEdit;
class QMimeData;
class QPushButton;
class TBitmap;
class TCanvas;
class TpgnListBox;
class TpgnTreeView;

namespace rtl {
class Persistent;
}

// Bitmaps kept by reference (not owned) with the size they are meant to be shown at.
class TpgnImageList
{
public:
    void Clear() { FImages.clear(); }
    // Appends Bmp; the transparent colour is not used.
    void AddMasked(TBitmap* Bmp, TAlphaColor Color);
    // Raises EListError for an index outside the list.
    TBitmap* Get(int Index) const;
    int Count() const { return static_cast<int>(FImages.size()); }
    // The list is never drawn from: pictures reach the screen through the trees' strips.
    void Draw(TCanvas&, double, double, int) const {}

    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }

private:
    std::vector<TBitmap*> FImages;
    int FWidth = 16;
    int FHeight = 16;
};

// An item of TpgnTreeView: a closed and an open picture number in the tree's strip (-1: none)
// and an object it stands for (not owned).
class TpgnTreeViewItem : public QTreeWidgetItem
{
public:
    TpgnTreeViewItem() = default;

    int CloseImageIndex() const { return FCloseImageIndex; }
    void SetCloseImageIndex(int Value) { FCloseImageIndex = Value; }
    int OpenImageIndex() const { return FOpenImageIndex; }
    void SetOpenImageIndex(int Value) { FOpenImageIndex = Value; }
    // The picture shown now: the open one while expanded.
    int ImageIndex() const { return isExpanded() ? FOpenImageIndex : FCloseImageIndex; }

    rtl::Persistent* Data() const { return FData; }
    void SetData(rtl::Persistent* Value) { FData = Value; }

private:
    int FCloseImageIndex = -1;
    int FOpenImageIndex = -1;
    rtl::Persistent* FData = nullptr;
};

using TpgnOnEditedEvent = std::function<void(QObject* Sender, TpgnTreeViewItem* Node, QString& S)>;
using TpgnOnBeforeChangeEvent =
    std::function<void(QObject* Sender, TpgnTreeViewItem* OldNode, TpgnTreeViewItem* NewNode)>;

// A tree whose items show a picture from one image strip left of their text. Editable trees
// rename the selected item in place (double click, Enter, or DoEdit): Enter accepts, Esc cancels,
// losing focus cancels, choosing another item or pressing the mouse accepts; an empty text is
// never accepted and keeps the edit box open.
class TpgnTreeView : public QTreeWidget
{
public:
    explicit TpgnTreeView(QWidget* AOwner = nullptr);
    ~TpgnTreeView() override;

    // A new item with Text under Root (the top level when Root is nullptr).
    TpgnTreeViewItem* AddItem(QTreeWidgetItem* Root, const QString& Text);

    // The strip to take pictures from, used without owning it (a strip the tree owned is freed).
    void SetImages(TBitmap* Bmp);
    // Reads an owned strip of IconWidth x IconHeight pictures from Stream. A strip the tree did not
    // own is left to its owner and a new one is made.
    void LoadResouces(QIODevice& Stream, int IconWidth, int IconHeight);
    TBitmap* PicBitmap() const { return FPicBitmap; }
    bool FreePicOnDelete() const { return FFreePicOnDelete; }
    int IconWidth() const { return FIconWidth; }
    int IconHeight() const { return FIconHeight; }
    // Where picture Index lies in the strip (rows of pictures side by side); empty when there is
    // no strip, the index is below 0, or not one picture fits across the strip.
    QRect GetBitmapRect(int Index) const;

    bool Editable() const { return FEditable; }
    void SetEditable(bool Value) { FEditable = Value; }
    bool IsEditing() const { return FIsEditing; }
    QLineEdit* EditBox() const { return FEditBox; }
    void DoEdit();
    void EndEdit(bool Accept);

    // Makes Item the selected one the way a click does: OnBeforeChange, then editing ends with
    // acceptance, then the selection moves.
    void SelectItem(TpgnTreeViewItem* Item);
    TpgnTreeViewItem* Selected() const;

    // With manual dragging a mouse press starts a drag showing DragImage(), a grab of the
    // selected item.
    bool ManualDragAndDrop() const { return FManualDragAndDrop; }
    void SetManualDragAndDrop(bool Value) { FManualDragAndDrop = Value; }
    QPixmap DragImage() const;
    // What a manual drag carries: OnDragData's payload when assigned, else the selected item's text.
    std::unique_ptr<QMimeData> DragData() const;
    std::function<std::unique_ptr<QMimeData>()> OnDragData;

    TpgnOnEditedEvent OnEdited;
    TpgnOnBeforeChangeEvent OnBeforeChange;

    // The item being renamed (drawn hidden), else nullptr.
    const QTreeWidgetItem* EditedItem() const { return FIsEditing ? currentItem() : nullptr; }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& Index,
                                                         const QEvent* Event = nullptr) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BeforeChange(TpgnTreeViewItem* NewNode);

    TBitmap* FPicBitmap = nullptr;
    std::unique_ptr<TBitmap> FOwnedPic;
    int FIconWidth = 16;
    int FIconHeight = 16;
    QLineEdit* FEditBox;
    bool FIsEditing = false;
    bool FEditable = false;
    bool FFreePicOnDelete = false;
    bool FManualDragAndDrop = false;
};

// An item of TpgnListBox: a check box (hidden until CheckVisible is set) and, when the list box
// shows buttons, a button at the right edge.
class TpgnListBoxItem : public QListWidgetItem
{
public:
    TpgnListBoxItem() = default;

    // Puts the check box and button of the item into ListBox (the item must be in it).
    void ApplyStyle(TpgnListBox& ListBox);
    // Forgets the check box and button (the list box dropped the item's widgets).
    void FreeStyle();

    bool CheckVisible() const;
    void SetCheckVisible(bool Value);
    QCheckBox* Check() const { return FCheck; }
    QPushButton* Button() const { return FButton; }

    rtl::Persistent* Data() const { return FData; }
    void SetData(rtl::Persistent* Value) { FData = Value; }

private:
    QCheckBox* FCheck = nullptr;
    QPushButton* FButton = nullptr;
    bool FCheckVisible = false;
    rtl::Persistent* FData = nullptr;
};

class TpgnListBox;

// The list box's items as a string list: every operation works on the items.
class TpgnListBoxStrings
{
public:
    explicit TpgnListBoxStrings(TpgnListBox& ListBox) : FListBox(ListBox) {}

    // A new item with text S at the end; returns its index.
    int Add(const QString& S);
    // A new item with text S at Index; its check box shows unless it is the last item.
    void Insert(int Index, const QString& S);
    void Delete(int Index);
    void Clear();
    void Exchange(int Index1, int Index2);
    QString Get(int Index) const;
    void Put(int Index, const QString& S);
    rtl::Persistent* GetObject(int Index) const;
    void PutObject(int Index, rtl::Persistent* AObject);
    int GetCount() const;
    // The first item whose text equals S regardless of case; -1 when none.
    int IndexOf(const QString& S) const;
    void BeginUpdate();
    void EndUpdate();

private:
    TpgnListBoxItem& ItemAt(int Index) const;

    TpgnListBox& FListBox;
};

using TpgnOnButtonClick = std::function<void(QObject* Sender, QPushButton* aButton, TpgnListBoxItem* aItem)>;

class TpgnListBox : public QListWidget
{
public:
    explicit TpgnListBox(QWidget* AOwner = nullptr);
    ~TpgnListBox() override;

    TpgnListBoxStrings& Items() { return *FItems; }
    TpgnListBoxItem* Item(int Index) const;

    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value) { FShowButtons = Value; }
    const QString& CheckBoxText() const { return FCheckBoxText; }
    void SetCheckBoxText(const QString& Value) { FCheckBoxText = Value; }
    const QString& ButtonText() const { return FButtonText; }
    void SetButtonText(const QString& Value) { FButtonText = Value; }
    bool ManualDragAndDrop() const { return FManualDragAndDrop; }
    void SetManualDragAndDrop(bool Value) { FManualDragAndDrop = Value; }
    bool Destroying() const { return FDestroying; }

    // Calls OnButtonClick(list box, aButton, aItem) when assigned; an item's button leads here.
    void DoButtonClick(QPushButton* aButton, TpgnListBoxItem* aItem);
    TpgnOnButtonClick OnButtonClick;
    std::function<void(QObject* Sender, QDragMoveEvent* Event)> OnDragOver;

    // Updates nest; painting resumes when the last one ends.
    void BeginUpdate();
    void EndUpdate();

    // A grab of the selected item, the picture a manual drag shows.
    QPixmap DragImage() const;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;

private:
    std::unique_ptr<TpgnListBoxStrings> FItems;
    QString FCheckBoxText;
    QString FButtonText;
    bool FShowButtons = false;
    bool FManualDragAndDrop = false;
    bool FDestroying = false;
    int FUpdating = 0;
};
