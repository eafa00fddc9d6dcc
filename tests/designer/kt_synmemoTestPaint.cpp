/*
 * Checks how the syntax memo draws and how it answers mouse, wheel, drops, the context menu and
 * search. PaintFixture installs a fixed measurer of 8 by 14 and Paint() records each fill, line
 * and text call with its coordinates on a RecordingCanvas, so expected logs can be worked out by
 * hand: text begins at x 21 behind the gutter and column n starts 8·(n−1) pixels further right,
 * with 16 pixels per line. The last test checks real pixels of a grab of the same editor.
 */
#include "designer/editor/kt_synmemo.h"
#include "platform/ModalDialog.h"
#include "platform/TextMeasurer.h"

#include "tests/designer/kt_synmemoTestSupport.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace synmemotest;
using testsupport::RecordingCanvas;

namespace {

// A 300 x 200 editor with a parent, border 1, measured with fixed advances of 8 x 14.
struct PaintFixture
{
    // The same measurer goes to the canvas in paint(), so the editor and the recorded text use the
    // same advances.
    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer = std::make_shared<testsupport::FixedTextMeasurer>(8, 14);
    // Members are built in declaration order, so the measurer is in place before the constructor
    // creates the editor, and Host, deleting Memo as its child, is destroyed before it.
    platform::ScopedTextMeasurer Scoped{Measurer};
    QWidget Host;
    // Owned by Host through its Qt parent.
    TktSyntaxMemo* Memo;

    PaintFixture()
    {
        Host.resize(320, 220);
        Memo = new TktSyntaxMemo(&Host);
        Memo->resize(300, 200);
    }

    QStringList paint()
    {
        // The canvas has the editor's own 300 by 200 size.
        RecordingCanvas canvas(Measurer, 300, 200);
        Memo->Paint(canvas);
        return canvas.log();
    }

    // The window must be active for the editor to keep the focus; the caret is only shown with
    // focus.
    void focus()
    {
        Host.show();
        Host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Host, testsupport::kHangGuardMs));
        Memo->setFocus();
        ASSERT_TRUE(Memo->hasFocus());
    }
};

QStringList lines(int Count)
{
    QStringList list;
    for (int i = 1; i <= Count; ++i)
        list << QStringLiteral("line %1").arg(i);
    return list;
}

TEST(SynMemoPaint, CellWindowAndLayout)
{
    PaintFixture f;
    EXPECT_TRUE(f.Memo->ShowGutter());
    EXPECT_TRUE(f.Memo->ShowFooter());
    EXPECT_EQ(f.Memo->CharWidth(), 8);
    EXPECT_EQ(f.Memo->CharHeight(), 16);
    // 34 columns by 11 lines; without the footer the window gains a line, as
    // HiddenFooterDrawsNoCaretPosition checks.
    EXPECT_EQ(f.Memo->WindowSize(), QPoint(34, 11));
    EXPECT_TRUE(f.Memo->IsMonoType());

    f.Memo->SetLines({"begin", "x"});
    const QStringList log = f.paint();
    // Order: border, background, gutter, footer band, the gutter and footer rules, then each
    // line's text, "begin" in bold as a keyword, and last the footer's "line : column".
    const QStringList expected = {
        "fillrect 0,0 300,200 #FFC0C0C0",
        "fillrect 1,1 299,199 #FFFFFFFF",
        "fillrect 1,1 19,179 #FFF5F5F5",
        "fillrect 1,179 299,199 #FFF5F5F5",
        "line 19,2 19,179 w=1 #FFC0C0C0 solid",
        "line 19,179 298,179 w=1 #FFC0C0C0 solid",
        "text 21,1 62,10000 \"begin\" nowrap leading,leading Courier New 13 bold #FF000080",
        "text 21,17 30,10000 \"x\" nowrap leading,leading Courier New 13 #FF000000",
        "text 23,177 104,198 \"1 : 1    \" nowrap leading,center Tahoma 11 #FF000000",
    };
    EXPECT_EQ(log, expected);
}

TEST(SynMemoPaint, CaretStandsAfterTheMeasuredTextAndHidesWithoutFocus)
{
    PaintFixture f;
    f.Memo->SetLines({"begin x", "ab"});
    EXPECT_TRUE(f.Memo->CaretRect().isEmpty()) << "no focus, no caret";
    f.focus();
    // At column 1 the caret starts at x 22, is 2 wide and one 16-pixel line tall; column 4 adds
    // three cells, 24 pixels.
    EXPECT_EQ(f.Memo->CaretRect(), QRectF(22, 1, 2, 16));
    f.Memo->SetPos(4, 1);
    EXPECT_EQ(f.Memo->CaretRect(), QRectF(22 + 24, 1, 2, 16));
    f.Memo->SetPos(6, 2);
    EXPECT_EQ(f.Memo->CaretRect(), QRectF(22 + 40, 17, 2, 16)) << "beyond the end in whole cells";
    const QStringList log = f.paint();
    EXPECT_TRUE(log.contains("fillrect 62,17 64,33 #FF000000")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("text 23,177 104,198 \"2 : 6    \" nowrap leading,center Tahoma 11 #FF000000"));
}

TEST(SynMemoPaint, GutterMarksSelectionAndNonMonospaceRuns)
{
    PaintFixture f;
    f.Memo->SetLines({"begin end", "x", "y"});
    f.Memo->AddBookmark(0, 3);
    f.Memo->SetActiveLine(1);
    f.Memo->SetPos(1, 1);
    press(*f.Memo, {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier)});
    const QStringList log = f.paint();
    for (const char* line : {
             "fillrect 22,1 38,18 #FF0000FF",
             "text 21,1 38,10000 \"be\" nowrap leading,leading Courier New 13 bold #FFFFFFFF",
             "text 37,1 62,10000 \"gin\" nowrap leading,leading Courier New 13 bold #FF000080",
             "fillrect 4,2 14,13 #FF000000",
             "fillrect 3,3 13,14 #FF008000",
             "text 5,3 13,17 \"3\" nowrap leading,center Tahoma 7 bold #FFFFFFFF",
             "fillellipse 4,21 11,32 #FFFF0000",
         })
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.join('\n').toStdString();

    // Hidden gutter: no badge or dot, the text starts at the border.
    f.Memo->SetShowGutter(false);
    const QStringList bare = f.paint();
    EXPECT_TRUE(bare.filter("fillellipse").isEmpty());
    EXPECT_TRUE(bare.filter("#FF008000").isEmpty());
    // Without the gutter the text starts at x 1, inside the border.
    EXPECT_TRUE(bare.contains("text 1,1 18,10000 \"be\" nowrap leading,leading Courier New 13 bold #FFFFFFFF"));

    // Another family: every character centred in its own cell.
    TktFontSettings sans;
    sans.SetFont({"Liberation Sans", 13, {}});
    f.Memo->SetFontSettings(sans);
    EXPECT_FALSE(f.Memo->IsMonoType());
    const QStringList cells = f.paint();
    // "x" fills the first 8-pixel cell at 1..9, and the "e" of "begin" the second, 9..17.
    EXPECT_TRUE(cells.contains("text 1,17 9,33 \"x\" nowrap center,center Liberation Sans 13 #FF000000"))
        << cells.join('\n').toStdString();
    EXPECT_TRUE(cells.contains("text 9,1 17,17 \"e\" nowrap center,center Liberation Sans 13 bold #FFFFFFFF"));
}

TEST(SynMemoPaint, FindMovesTheCaretDownOrReportsInTheFooter)
{
    PaintFixture f;
    f.Memo->SetLines({"begin x", "  begin", "Begin end", "XYZ"});
    EXPECT_TRUE(f.Memo->Find("BEGIN"));
    EXPECT_EQ(f.Memo->GetPos(), QPoint(3, 2));
    EXPECT_FALSE(f.Memo->HasSelection());
    EXPECT_TRUE(f.Memo->Find("begin"));
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 3));
    EXPECT_FALSE(f.Memo->Find("begin")) << "never wraps to the top";
    EXPECT_EQ(f.Memo->Message(), "Text \"BEGIN\" not found.");

    f.Memo->SetPos(1, 4);
    EXPECT_TRUE(f.Memo->Message().isEmpty()) << "the next caret move clears it";
    // With the caret on the last line no line below is left to search.
    EXPECT_FALSE(f.Memo->Find("XYZ")) << "the caret line itself is not searched";
    EXPECT_EQ(f.Memo->Message(), "Text \"XYZ\" not found.");
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 4));
    const QStringList log = f.paint();
    // With a message the footer band takes another fill and the Tahoma caret position is not
    // drawn.
    EXPECT_TRUE(log.contains("fillrect 1,179 299,199 #FF800000")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter("Tahoma 11").isEmpty()) << "the message replaces the caret position";
    // An edit clears the message as well.
    press(*f.Memo, {key(Qt::Key_Backspace)});
    EXPECT_TRUE(f.Memo->Message().isEmpty());
}

TEST(SynMemoPaint, SearchDialogAndRepeatWithF3)
{
    PaintFixture f;
    f.Memo->SetLines({"a", "end", "b", "END"});
    int shown = 0;
    {
        // The hook gets the modal dialog instead of showing it and its return value becomes the
        // result; the braces remove it before F3.
        platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
            ++shown;
            auto& search = static_cast<TktSynMemoSearch&>(Dialog);
            EXPECT_EQ(search.windowTitle(), "Search for text");
            EXPECT_EQ(search.size(), QSize(249, 129));
            EXPECT_EQ(search.Label1->text(), "Search :");
            EXPECT_EQ(search.Edit1->geometry().right(), 240);
            EXPECT_GE(search.Edit1->x(), 48);
            EXPECT_GT(search.Edit1->x(), search.Label1->geometry().right()) << "the label stays readable";
            EXPECT_EQ(search.Search->text(), "Search");
            EXPECT_EQ(search.Button1->text(), "Cancel");
            EXPECT_TRUE(search.Edit1->text().isEmpty());
            search.Edit1->setText("end");
            testsupport::saveGrab(Dialog, "synmemo_search.png");
            return mrOk;
        });
        press(*f.Memo, {key(Qt::Key_F, Qt::ControlModifier)});
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 2));
    press(*f.Memo, {key(Qt::Key_F3)});
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 4));

    // This hook cancels after typing "zzz", and stays in place to the end of the test.
    platform::ScopedModalDialogHook cancel([&](QDialog& Dialog) {
        static_cast<TktSynMemoSearch&>(Dialog).Edit1->setText("zzz");
        return mrCancel;
    });
    f.Memo->SetPos(1, 1);
    press(*f.Memo, {key(Qt::Key_F, Qt::ControlModifier)});
    EXPECT_EQ(f.Memo->LastSearch(), "zzz") << "remembered even when cancelled";
    EXPECT_TRUE(f.Memo->Message().isEmpty()) << "but not searched";
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 1));
}

TEST(SynMemoPaint, ScrollingFollowsTheCaretBarAndWheel)
{
    PaintFixture f;
    f.Memo->SetLines(lines(100));
    QScrollBar* bar = f.Memo->VScroll();
    EXPECT_FALSE(bar->isHidden());
    // The bar sits inside the 1-pixel border at the right edge, 16 wide, and stops above the
    // footer strip.
    EXPECT_EQ(bar->geometry(), QRect(300 - 16 - 1, 1, 16, 200 - 20 - 1));
    f.Memo->SetPos(1, 30);
    EXPECT_EQ(f.Memo->Offset(), QPoint(0, 19));
    EXPECT_EQ(bar->value(), 19);
    f.Memo->SetPos(50, 3);
    EXPECT_EQ(f.Memo->Offset(), QPoint(16, 2)) << "both directions follow the caret";

    bar->setValue(40);
    EXPECT_EQ(f.Memo->Offset().y(), 40);
    // The two +60 add up to one notch up, 40 to 39; the three −120 scroll three lines down, to 42.
    for (int delta : {60, 60, -120, -120, -120}) {
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.Memo, &wheel);
    }
    EXPECT_EQ(f.Memo->Offset().y(), 42) << "half notches add up; each notch is one line";

    f.Memo->SetPos(1, 1);
    // PageDown moves caret and offset down 10 lines, PageUp back.
    press(*f.Memo, {key(Qt::Key_PageDown)});
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 11));
    EXPECT_EQ(f.Memo->Offset().y(), 10);
    press(*f.Memo, {key(Qt::Key_PageUp)});
    EXPECT_EQ(f.Memo->GetPos(), QPoint(1, 1));
    EXPECT_EQ(f.Memo->Offset().y(), 0);

    TktSyntaxMemo lone;
    EXPECT_TRUE(lone.VScroll()->isHidden()) << "one line fits";

    // Too small for a single line: paging keeps the offset inside the text.
    f.Memo->resize(30, 25);
    f.Memo->SetPos(1, 50);
    // At 30 by 25 no full line fits; each step is painted too, and the offset must stay within the
    // 100 lines.
    for (int key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown}) {
        press(*f.Memo, {synmemotest::key(key)});
        EXPECT_GE(f.Memo->Offset().y(), 0);
        EXPECT_LT(f.Memo->Offset().y(), 100);
        f.paint();
    }
}

TEST(SynMemoPaint, MouseSetsTheCaretSelectsAndDoubleClickTakesAWord)
{
    PaintFixture f;
    f.Memo->SetLines({"begin end;", "  value := 12;"});
    f.focus();
    QTest::mouseClick(f.Memo, Qt::LeftButton, {}, QPoint(20 + 8 * 3 + 2, 16 + 15));
    EXPECT_EQ(f.Memo->GetPos(), QPoint(4, 2)) << "column rounded, line truncated";
    // The drag runs from column 3 to column 7 of "begin end;", selecting columns 3 to 6.
    QTest::mousePress(f.Memo, Qt::LeftButton, {}, QPoint(20 + 8 * 2, 15));
    QTest::mouseMove(f.Memo, QPoint(20 + 8 * 6, 12));
    QTest::mouseRelease(f.Memo, Qt::LeftButton, {}, QPoint(20 + 8 * 6, 12));
    EXPECT_EQ(f.Memo->SelText(), "gin ");
    // x 60 is column 6 of "  value := 12;", inside "value" at columns 3 to 7; the double click
    // selects the word and leaves the caret after it at 8.
    QTest::mouseDClick(f.Memo, Qt::LeftButton, {}, QPoint(20 + 8 * 5, 20));
    EXPECT_EQ(f.Memo->SelText(), "value");
    EXPECT_EQ(f.Memo->GetPos(), QPoint(8, 2));
}

TEST(SynMemoPaint, TreeDropsInsertTheItemTextAndHostHooksReplaceThem)
{
    PaintFixture f;
    f.Memo->SetLines({"begin", "end"});
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree, QStringList{"Report.Variables"});
    tree.setCurrentItem(item);
    QLineEdit other;
    EXPECT_TRUE(TktSyntaxMemo::TreeDragOver(&tree));
    EXPECT_FALSE(TktSyntaxMemo::TreeDragOver(&other));
    EXPECT_FALSE(TktSyntaxMemo::TreeDragOver(nullptr));

    f.Memo->TreeDragDrop(&tree, QPointF(20 + 8 * 2, 16 + 3));
    EXPECT_EQ(f.Memo->Lines(), (QStringList{"begin", "enReport.Variablesd"}));
    // Read-only, a tree drop inserts nothing; the drop from a line edit after it is sent with
    // nothing checked.
    f.Memo->SetReadOnly(true);
    f.Memo->TreeDragDrop(&tree, QPointF(20, 3));
    EXPECT_EQ(f.Memo->Lines()[0], "begin");
    f.Memo->TreeDragDrop(&other, QPointF(20, 3));

    int drops = 0;
    f.Memo->SetOnDragDrop([&](TktSyntaxMemo*, QDropEvent*) { ++drops; });
    // With OnDragOver answering true the enter event is accepted, and OnDragDrop takes the drop,
    // called once.
    f.Memo->SetOnDragOver([&](TktSyntaxMemo*, QDragMoveEvent*) { return true; });
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(QPoint(30, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Memo, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the host's hook decides";
    QDropEvent drop(QPointF(30, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Memo, &drop);
    EXPECT_EQ(drops, 1);
}

TEST(SynMemoPaint, RightClickShowsTheBuiltInMenuOnlyInsideAForm)
{
    PaintFixture f;
    f.Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Host, testsupport::kHangGuardMs));
    QStringList texts;
    for (QAction* a : f.Memo->BuiltInMenu()->actions())
        texts << a->text();
    // The built-in menu holds Cut, Copy and Paste, in that order.
    EXPECT_EQ(texts, (QStringList{"Cut", "Copy", "Paste"}));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), f.Memo->mapToGlobal(QPoint(50, 50)));
    QCoreApplication::sendEvent(f.Memo, &event);
    EXPECT_TRUE(f.Memo->BuiltInMenu()->isVisible());
    f.Memo->BuiltInMenu()->hide();

    TktSyntaxMemo lone;
    QContextMenuEvent loneEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // An editor without a parent form leaves the menu hidden on right-click.
    QCoreApplication::sendEvent(&lone, &loneEvent);
    EXPECT_FALSE(lone.BuiltInMenu()->isVisible()) << "no owning form, no menu";
}

TEST(SynMemoPaint, HiddenFooterDrawsNoCaretPosition)
{
    PaintFixture f;
    f.Memo->SetShowFooter(false);
    // The footer row is given to text: 12 lines instead of 11.
    EXPECT_EQ(f.Memo->WindowSize(), QPoint(34, 12));
    const QStringList log = f.paint();
    EXPECT_TRUE(log.filter("Tahoma").isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter("#FF800000").isEmpty());
}

TEST(SynMemoPaint, GrabShowsBorderGutterBadgeDotSelectionAndFooter)
{
    PaintFixture f;
    f.Memo->SetLines({"begin end", "x := 'text'; // note", "{ comment }"});
    f.Memo->AddBookmark(0, 3);
    f.Memo->SetActiveLine(1);
    f.Memo->SetPos(1, 1);
    press(*f.Memo, {key(Qt::Key_End, Qt::ShiftModifier)});
    EXPECT_FALSE(f.Memo->Find("XYZ"));
    const QImage image = f.Memo->grab().toImage();
    testsupport::saveGrab(*f.Memo, "synmemo_editor.png");
    // The mask drops alpha so pixels compare with the log's colours without their FF prefix.
    auto at = [&](int X, int Y) { return image.pixel(X, Y) & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), 0xC0C0C0u) << "border";
    EXPECT_EQ(at(10, 100), 0xF5F5F5u) << "gutter";
    EXPECT_EQ(at(13, 2), 0x000000u) << "badge shadow";
    EXPECT_EQ(at(4, 12), 0x008000u) << "badge";
    EXPECT_EQ(at(7, 26), 0xFF0000u) << "active-line dot";
    // x 65 lies inside the selected "begin end"; x 120 is past its end, on plain background.
    EXPECT_EQ(at(65, 10), 0x0000FFu) << "selection behind characters";
    EXPECT_EQ(at(120, 8), 0xFFFFFFu) << "no selection after the line end";
    EXPECT_EQ(at(280, 195), 0x800000u) << "footer band of the message";
}

} // namespace
