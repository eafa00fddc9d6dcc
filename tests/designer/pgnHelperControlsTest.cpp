/*
 * Tests the designer's helper controls by what they paint and how they answer input. Tool buttons,
 * separators and grips paint onto a recording canvas whose log of drawing calls is compared string
 * by string. The image list and the tree view are checked for the bitmaps they hold and the
 * pictures they cut from a PNG strip. The tree's inline editing is driven with keys and clicks
 * while its OnBeforeChange and OnEdited callbacks record each call. The list box is checked
 * through its strings interface and its per-item buttons, and widgets put on screen wait for
 * exposure within the hang-guard time.
 */
#include "designer/controls/pgnHelperControls.h"
#include "platform/Canvas.h"
#include "preview/pgnToolButton.h"

#include "tests/support/HangGuard.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using testsupport::raised;
using testsupport::RecordingCanvas;

namespace {

// Sends the enter event straight to the widget, so the hover state changes without a real pointer
// or a shown window.
void enter(QWidget& Widget)
{
    QEnterEvent Event(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(&Widget, &Event);
}

// The matching leave event, which clears the hover state set by enter.
void leave(QWidget& Widget)
{
    QEvent Event(QEvent::Leave);
    QCoreApplication::sendEvent(&Widget, &Event);
}

// Runs Paint on a fresh recording canvas and answers its log, one string per drawing call, so
// whole paint sequences compare with one equality.
QStringList paintedControl(const std::function<void(TCanvas&)>& Paint)
{
    RecordingCanvas Canvas;
    Paint(Canvas);
    return Canvas.log();
}

TEST(ToolControls, ButtonCentresItsPictureAndShadesWhileHoveredOrPressed)
{
    const QString Picture = "bitmap 16x16 0,0 16,16 -> 4,4 20,20 fast"; // (25 - 16) / 2 = 4.5 rounds to 4
    // Drawn after the picture when hovered or pressed: a faint fill, then a stronger one-pixel
    // outline. Both are inset half a pixel in the 25-pixel button so the line falls on pixel
    // centres.
    const QStringList Shade = {"fillrect 0.5,0.5 24.5,24.5 r=1,1 #FF000000 op=0.1",
                               "rect 0.5,0.5 24.5,24.5 r=1,1 w=1 #FF000000 solid op=0.3"};
    struct Case
    {
        bool Enabled, Over, Down;
        QStringList Log;
    };
    // A disabled button draws only its picture, at opacity 0.2. Hover alone and press alone each
    // add the same two shade calls, so the shade does not tell the two states apart.
    const Case Cases[] = {
        {true, false, false, {Picture}},
        {false, false, false, {Picture + " op=0.2"}},
        {true, true, false, QStringList{Picture} + Shade},
        {true, false, true, QStringList{Picture} + Shade},
    };
    for (const Case& C : Cases) {
        // A new button for every case keeps the hover state of one case from reaching the next.
        TpgnToolButton Button;
        Button.SetBitmap(QImage(16, 16, QImage::Format_ARGB32_Premultiplied));
        Button.SetEnabled(C.Enabled);
        if (C.Over)
            enter(Button);
        Button.setDown(C.Down);
        EXPECT_EQ(paintedControl([&](TCanvas& Canvas) { Button.Paint(Canvas); }), C.Log)
            << C.Enabled << C.Over << C.Down;
    }

    TpgnToolButton Button;
    enter(Button);
    EXPECT_TRUE(Button.MouseOver());
    // The leave undoes the enter above, so MouseOver follows the last event.
    leave(Button);
    EXPECT_FALSE(Button.MouseOver());
    EXPECT_TRUE(paintedControl([&](TCanvas& Canvas) { Button.Paint(Canvas); }).isEmpty()); // no picture, no shade

    // A real grab of a red picture checks the centring in pixels: at 25 x 25 the picture covers
    // 4..19, so (19,19) is red and (20,20) lies outside it.
    QImage Red(16, 16, QImage::Format_ARGB32_Premultiplied);
    Red.fill(0xFFFF0000);
    Button.SetBitmap(Red);
    Button.resize(25, 25);
    const QImage Image = Button.grab().toImage();
    testsupport::saveGrab(Button, "toolbutton.png");
    EXPECT_EQ(Image.pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Image.pixel(19, 19), 0xFFFF0000u);
    EXPECT_NE(Image.pixel(20, 20), 0xFFFF0000u);
}

TEST(ToolControls, SeparatorAndGripFollowTheirShape)
{
    TpgnToolSeparator Down;
    EXPECT_EQ(paintedControl([&](TCanvas& Canvas) { Down.Paint(Canvas); }),
              (QStringList{"line 0.5,0 0.5,16 w=1 #FF808080 solid", "line 1.5,0 1.5,16 w=1 #FFFFFFFF solid"}));
    TpgnToolSeparator Across;
    Across.setFixedSize(40, 4);
    EXPECT_EQ(paintedControl([&](TCanvas& Canvas) { Across.Paint(Canvas); }),
              (QStringList{"line 0,0.5 40,0.5 w=1 #FF808080 solid", "line 0,1.5 40,1.5 w=1 #FFFFFFFF solid"}));

    // The grip paints 2 x 2 dark squares every 4 pixels along its longer side: 16 pixels hold
    // squares at 0, 4, 8 and 12, across or down.
    TpgnToolGrip Grip;
    Grip.resize(16, 4);
    EXPECT_EQ(paintedControl([&](TCanvas& Canvas) { Grip.Paint(Canvas); }),
              (QStringList{"fillrect 0,0 2,2 #FF808080", "fillrect 4,0 6,2 #FF808080", "fillrect 8,0 10,2 #FF808080",
                           "fillrect 12,0 14,2 #FF808080"}));
    Grip.resize(4, 16);
    EXPECT_EQ(paintedControl([&](TCanvas& Canvas) { Grip.Paint(Canvas); }),
              (QStringList{"fillrect 0,0 2,2 #FF808080", "fillrect 0,4 2,6 #FF808080", "fillrect 0,8 2,10 #FF808080",
                           "fillrect 0,12 2,14 #FF808080"}));
}

TEST(ImageList, HoldsBitmapsWithoutOwningThem)
{
    // A and B are declared before List, so List is destroyed first; a list that freed its bitmaps
    // would free these stack objects.
    TBitmap A, B;
    TpgnImageList List;
    List.AddMasked(&A, 0xFFFF00FF);
    List.AddMasked(&B, 0);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Get(1), &B);
    // Out-of-range indexes on both sides raise EListError, with the index in the message.
    EXPECT_EQ(raised([&] { List.Get(2); }), "EListError: List index out of bounds (2)");
    EXPECT_EQ(raised([&] { List.Get(-1); }), "EListError: List index out of bounds (-1)");
    RecordingCanvas Canvas;
    // Drawing an empty bitmap records no canvas call.
    List.Draw(Canvas, 0, 0, 0);
    EXPECT_TRUE(Canvas.log().isEmpty());
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

// A strip of 4 x 2 pictures, 16 x 16 each, every picture one colour: picture i is (i * 30, 0, 200).
QByteArray stripPng(int Columns = 4, int Rows = 2)
{
    QImage Strip(Columns * 16, Rows * 16, QImage::Format_ARGB32_Premultiplied);
    for (int I = 0; I < Columns * Rows; ++I)
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                Strip.setPixel(I % Columns * 16 + X, I / Columns * 16 + Y, qRgb(I * 30, 0, 200));
    // The PNG is written into memory so the tree loads it through a stream, as it would from a
    // resource.
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Strip.save(&Buffer, "PNG");
    return Bytes;
}

void load(TpgnTreeView& Tree, const QByteArray& Png, int W = 16, int H = 16)
{
    // QBuffer needs a non-const byte array, hence the copy; W and H are the size the strip is cut
    // into.
    QByteArray Bytes = Png;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    Tree.LoadResouces(Buffer, W, H);
}

TEST(TreeView, PicturesComeFromTheStripByNumber)
{
    TpgnTreeView Tree;
    EXPECT_EQ(Tree.GetBitmapRect(0), QRect()); // no strip
    load(Tree, stripPng());
    struct Case
    {
        int Index, W, H;
        QRect Rect;
    };
    // With W x H pictures in the 64 x 32 strip, index i lies at column i % (64 / W) and row i /
    // (64 / W). Index 5 at 16 x 16 gives column 1, row 1, hence (16,16). Index 2 at 32 x 8 gives
    // two columns, so column 0, row 1, hence (0,8). A negative index, a zero or negative size, or
    // a width beyond 64 gives an empty rectangle.
    const Case Cases[] = {
        {5, 16, 16, QRect(16, 16, 16, 16)}, {0, 16, 16, QRect(0, 0, 16, 16)}, {3, 16, 16, QRect(48, 0, 16, 16)},
        {-1, 16, 16, QRect()},
        {1, 65, 16, QRect()}, // not one picture across
        {1, 0, 16, QRect()},  {1, 16, 0, QRect()}, {1, -16, 16, QRect()},
        {2, 32, 8, QRect(0, 8, 32, 8)},
    };
    // One encoded strip, loaded anew for each case, so every case cuts the same pixels with only
    // its own size.
    const QByteArray Png = stripPng();
    for (const Case& C : Cases) {
        load(Tree, Png, C.W, C.H);
        EXPECT_EQ(Tree.GetBitmapRect(C.Index), C.Rect) << C.Index << ' ' << C.W << 'x' << C.H;
    }
}

TEST(TreeView, KeepsAGivenStripAndFreesALoadedOne)
{
    auto Given = std::make_unique<TBitmap>(8, 8);
    Given->Clear(0xFF00FF00);
    {
        TpgnTreeView Tree;
        // A strip handed in from outside is not the tree's to free.
        Tree.SetImages(Given.get());
        EXPECT_FALSE(Tree.FreePicOnDelete());
        // Loading makes a strip of the tree's own and leaves the given one as it was.
        load(Tree, stripPng());
        EXPECT_TRUE(Tree.FreePicOnDelete());
        EXPECT_NE(Tree.PicBitmap(), Given.get());
        EXPECT_EQ(Given->Width(), 8);
        EXPECT_EQ(Given->Image().pixel(0, 0), 0xFF00FF00u);
        // Giving a strip again frees the loaded one.
        Tree.SetImages(Given.get());
        // The tree now points at the given strip again, which it again does not own.
        EXPECT_EQ(Tree.PicBitmap(), Given.get());
    }
    EXPECT_EQ(Given->Image().pixel(7, 7), 0xFF00FF00u); // still alive: the tree did not own it
}

TEST(TreeView, ItemsShowTheirClosedOrOpenPicture)
{
    TpgnTreeView Tree;
    Tree.resize(200, 120);
    load(Tree, stripPng());
    TpgnTreeViewItem* Folder = Tree.AddItem(nullptr, "Folder");
    Folder->SetCloseImageIndex(1);
    Folder->SetOpenImageIndex(6);
    TpgnTreeViewItem* Child = Tree.AddItem(Folder, "Child");
    Child->SetCloseImageIndex(3);
    TpgnTreeViewItem* Plain = Tree.AddItem(nullptr, "Plain");
    EXPECT_EQ(Folder->child(0), Child);
    EXPECT_EQ(Tree.topLevelItemCount(), 2);

    // Samples the grabbed viewport 8 pixels into the item's row, inside where its picture is
    // drawn, and answers that colour.
    const auto pictureAt = [&](QTreeWidgetItem* Item) {
        const QRect R = Tree.visualItemRect(Item);
        return QColor(Tree.viewport()->grab().toImage().pixel(R.left() + 8, R.top() + 8));
    };
    Tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree, testsupport::kHangGuardMs));
    // Closed picture 1 has red 1 * 30; after expanding, the open picture 6 shows red 180, and the
    // child's picture 3 shows red 90.
    EXPECT_EQ(pictureAt(Folder), QColor(30, 0, 200));
    // Expanding switches the item's ImageIndex from its closed index to its open one.
    Folder->setExpanded(true);
    EXPECT_EQ(Folder->ImageIndex(), 6);
    EXPECT_EQ(pictureAt(Folder), QColor(180, 0, 200));
    EXPECT_EQ(pictureAt(Child), QColor(90, 0, 200));
    // Every picture in the strip has blue 200, so any other blue means no strip picture was drawn.
    EXPECT_NE(pictureAt(Plain).blue(), 200); // -1: no picture
    testsupport::saveGrab(Tree, "treeview.png");
}

// Two top-level items in an editable tree; OnBeforeChange logs old>new with "-" for none, plus
// whether editing was still on. SetUp selects First and then clears the log, so each test sees
// only its own moves.
class TreeEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tree.resize(200, 120);
        First = Tree.AddItem(nullptr, "First");
        Second = Tree.AddItem(nullptr, "Second");
        Tree.SetEditable(true);
        Tree.OnBeforeChange = [this](QObject* Sender, TpgnTreeViewItem* Old, TpgnTreeViewItem* New) {
            EXPECT_EQ(Sender, &Tree);
            Changes << QStringLiteral("%1>%2 editing=%3")
                           .arg(Old ? Old->text(0) : "-", New ? New->text(0) : "-")
                           .arg(Tree.IsEditing());
        };
        Tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree, testsupport::kHangGuardMs));
        Tree.SelectItem(First);
        Changes.clear();
    }

    // Selects everything first so the typed text replaces the old name instead of joining it.
    void type(const QString& Text)
    {
        Tree.EditBox()->selectAll();
        QTest::keyClicks(Tree.EditBox(), Text);
    }

    TpgnTreeView Tree;
    TpgnTreeViewItem* First = nullptr;
    TpgnTreeViewItem* Second = nullptr;
    QStringList Changes;
};

TEST_F(TreeEditing, EnterAcceptsThroughOnEditedAndEscCancels)
{
    QStringList Edited;
    // The item already carries the typed text when OnEdited runs, and whatever the handler leaves
    // in S becomes the final name: "Renamed" is stored as "RENAMED".
    Tree.OnEdited = [&](QObject*, TpgnTreeViewItem* Node, QString& S) {
        Edited << Node->text(0) + '|' + S;
        S = S.toUpper();
    };
    // Return on the tree starts editing, with the box laid exactly over the item's rectangle and
    // holding its text.
    QTest::keyClick(&Tree, Qt::Key_Return);
    ASSERT_TRUE(Tree.IsEditing());
    EXPECT_TRUE(Tree.EditBox()->isVisible());
    EXPECT_EQ(Tree.EditBox()->text(), "First");
    EXPECT_EQ(Tree.EditBox()->geometry(), Tree.visualItemRect(First));
    type("Renamed");
    QTest::keyClick(Tree.EditBox(), Qt::Key_Return);
    EXPECT_FALSE(Tree.IsEditing());
    EXPECT_FALSE(Tree.EditBox()->isVisible());
    EXPECT_EQ(Edited, QStringList{"Renamed|Renamed"});
    EXPECT_EQ(First->text(0), "RENAMED");

    // DoEdit starts editing too; Esc then keeps the name and never calls OnEdited.
    Tree.DoEdit();
    type("Other");
    QTest::keyClick(Tree.EditBox(), Qt::Key_Escape);
    EXPECT_FALSE(Tree.IsEditing());
    EXPECT_EQ(First->text(0), "RENAMED");
    EXPECT_EQ(Edited.size(), 1);
}

TEST_F(TreeEditing, AnEmptyNameKeepsTheEditBoxOpen)
{
    Tree.DoEdit();
    Tree.EditBox()->clear();
    // An empty name is refused on Return, and Esc does not close the box either, so only a
    // non-empty name ends this edit.
    QTest::keyClick(Tree.EditBox(), Qt::Key_Return);
    EXPECT_TRUE(Tree.IsEditing());
    QTest::keyClick(Tree.EditBox(), Qt::Key_Escape);
    EXPECT_TRUE(Tree.IsEditing());
    EXPECT_TRUE(Tree.EditBox()->isVisible());
    EXPECT_EQ(First->text(0), "First");
    type("Back");
    // The keypad Enter accepts like Return.
    QTest::keyClick(Tree.EditBox(), Qt::Key_Enter);
    EXPECT_EQ(First->text(0), "Back");
}

TEST_F(TreeEditing, ChoosingAnotherItemAcceptsAfterOnBeforeChange)
{
    Tree.DoEdit();
    type("Kept");
    // A click on the other item: the press accepts first, then the selection moves.
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(Second).center());
    EXPECT_EQ(First->text(0), "Kept");
    EXPECT_EQ(Tree.Selected(), Second);
    // After a click, OnBeforeChange sees the old item already renamed and editing over.
    EXPECT_EQ(Changes, QStringList{"Kept>Second editing=0"});

    Tree.DoEdit();
    type("Also");
    Tree.SelectItem(First);
    // SelectItem instead reports while editing is still on and before the rename lands, so the old
    // name Second is logged.
    EXPECT_EQ(Changes.last(), "Second>Kept editing=1"); // told before editing ends
    EXPECT_EQ(Second->text(0), "Also");
    EXPECT_EQ(Tree.Selected(), First);

    // The keyboard moves the selection the same way.
    QTest::keyClick(&Tree, Qt::Key_Down);
    EXPECT_EQ(Changes.last(), "Kept>Also editing=0");
    EXPECT_EQ(Tree.Selected(), Second);
}

TEST_F(TreeEditing, OnlyEditableTreesWithASelectionEdit)
{
    // A tree that is not editable ignores both DoEdit and a double click; an editable tree with no
    // selection ignores DoEdit, but a double click selects the item and edits it.
    Tree.SetEditable(false);
    Tree.DoEdit();
    QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(First).center());
    EXPECT_FALSE(Tree.IsEditing());
    Tree.SetEditable(true);
    Tree.clearSelection();
    Tree.DoEdit();
    EXPECT_FALSE(Tree.IsEditing());
    QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(Second).center());
    EXPECT_TRUE(Tree.IsEditing());
    EXPECT_EQ(Tree.EditBox()->text(), "Second");
    testsupport::saveGrab(Tree, "treeview-editing.png");
    EXPECT_FALSE(Tree.DragImage().isNull());
}

TEST(ListBox, StringsWorkOnTheItems)
{
    TpgnListBox Box;
    TpgnListBoxStrings& S = Box.Items();
    // Add answers the new item's index, and an empty string counts as an item.
    EXPECT_EQ(S.Add("abc"), 0);
    EXPECT_EQ(S.Add("Def"), 1);
    EXPECT_EQ(S.Add(""), 2);
    EXPECT_EQ(S.GetCount(), 3);
    struct Case
    {
        const char* Text;
        int Index;
    };
    // IndexOf matches whole strings without regard to case: "ABC" finds "abc", while "ab" and
    // "abcd" find nothing.
    for (const Case& C : {Case{"ABC", 0}, Case{"def", 1}, Case{"", 2}, Case{"ab", -1}, Case{"abcd", -1}})
        EXPECT_EQ(S.IndexOf(C.Text), C.Index) << C.Text;

    // The item added last shows no check box; the ones before it were shown when added later.
    EXPECT_FALSE(Box.Item(2)->CheckVisible());
    S.Insert(1, "inserted");
    EXPECT_TRUE(Box.Item(1)->CheckVisible());
    S.Insert(4, "last");
    EXPECT_FALSE(Box.Item(4)->CheckVisible());
    ASSERT_NE(Box.Item(1)->Check(), nullptr);
    EXPECT_EQ(Box.Item(1)->Check()->width(), 90);

    TBitmap Attached;
    S.PutObject(1, &Attached);
    // Before the swap the order is abc, inserted, Def, "", last; swapping 1 and 3 moves "inserted"
    // to 3 together with its attached bitmap and its shown check box.
    S.Exchange(1, 3);
    QStringList Texts;
    for (int I = 0; I < S.GetCount(); ++I)
        Texts << S.Get(I);
    EXPECT_EQ(Texts, (QStringList{"abc", "", "Def", "inserted", "last"}));
    EXPECT_EQ(S.GetObject(3), &Attached);
    EXPECT_TRUE(Box.Item(3)->CheckVisible()); // travels with its item
    EXPECT_FALSE(Box.Item(1)->CheckVisible());
    ASSERT_NE(Box.Item(3)->Check(), nullptr);

    S.Put(0, "zero");
    // Delete(1) removes the empty string, leaving zero, Def, inserted, last.
    S.Delete(1);
    EXPECT_EQ(S.Get(0), "zero");
    EXPECT_EQ(S.Get(1), "Def");
    EXPECT_EQ(S.GetCount(), 4);
    // Each index is out of range by the shown count: Get(4) is one past the end of four items.
    for (const auto& Call : std::initializer_list<std::function<void()>>{
             [&] { S.Get(4); }, [&] { S.Delete(-1); }, [&] { S.Exchange(0, 9); }, [&] { S.Insert(9, "x"); }})
        EXPECT_TRUE(raised(Call).startsWith("EListError: List index out of bounds")) << raised(Call).toStdString();

    // BeginUpdate nests: updates stay off until every BeginUpdate has had its EndUpdate.
    S.BeginUpdate();
    S.BeginUpdate();
    EXPECT_FALSE(Box.updatesEnabled());
    S.EndUpdate();
    EXPECT_FALSE(Box.updatesEnabled());
    S.EndUpdate();
    EXPECT_TRUE(Box.updatesEnabled());
    S.Clear();
    EXPECT_EQ(Box.count(), 0);
}

TEST(ListBox, ItemButtonsCallOnButtonClick)
{
    TpgnListBox Box;
    Box.resize(260, 120);
    Box.SetShowButtons(true);
    Box.SetButtonText("...");
    Box.SetCheckBoxText("Use");
    Box.Items().Add("Alpha");
    Box.Items().Add("Beta");
    Box.Item(0)->SetCheckVisible(true);
    QStringList Clicks;
    // The handler gets the box, the clicked item's own button and the item, so it can tell which
    // row was pressed.
    Box.OnButtonClick = [&](QObject* Sender, QPushButton* Button, TpgnListBoxItem* Item) {
        EXPECT_EQ(Sender, &Box);
        EXPECT_EQ(Button, Item->Button());
        Clicks << Item->text();
    };
    Box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box, testsupport::kHangGuardMs));
    TpgnListBoxItem* Beta = Box.Item(1);
    ASSERT_NE(Beta->Button(), nullptr);
    EXPECT_TRUE(Beta->Button()->isVisible());
    EXPECT_EQ(Beta->Button()->text(), "...");
    // The button is 40 pixels wide at the row's right, with the check box, titled by
    // SetCheckBoxText, to its left.
    EXPECT_EQ(Beta->Button()->width(), 40);
    EXPECT_EQ(Beta->Check()->text(), "Use");
    // The button stands at the right edge, the check box left of it.
    EXPECT_GT(Beta->Button()->x(), Beta->Check()->x());
    QTest::mouseClick(Beta->Button(), Qt::LeftButton);
    QTest::mouseClick(Box.Item(0)->Button(), Qt::LeftButton);
    EXPECT_EQ(Clicks, (QStringList{"Beta", "Alpha"}));
    testsupport::saveGrab(Box, "listbox.png");

    TpgnListBox Plain; // without ShowButtons the items have no button to show
    Plain.Items().Add("x");
    // Without ShowButtons each item still has a button, kept hidden, and its check box has no
    // text.
    EXPECT_TRUE(Plain.Item(0)->Button()->isHidden());
    EXPECT_TRUE(Plain.Item(0)->Check()->text().isEmpty());
}

} // namespace
