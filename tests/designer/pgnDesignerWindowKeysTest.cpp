// The designer window as a keyboard and a screen meet it: the menus open with Alt and their
// marked letter, the key table acts from every control of the window, a script that never ends
// stops on Ctrl+F2, the code tab's position follows F3, the code tab gives the editor all the room
// its bar leaves, and a window freed while shown, its zoom box focused, runs nothing of itself on
// the way out.

#include "designer/window/pgnDesgn.h"

#include "designer/editor/kt_synmemo.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/trees/pgnReportTree.h"
#include "designer/controls/pgnHelperControls.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "preview/pgnToolButton.h"
#include "platform/ModalDialog.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/designer/EndlessLoop.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Gathers what a widget paints from now on.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget* Widget) { Widget->installEventFilter(this); }
    QRegion Region;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            Region += static_cast<QPaintEvent*>(Event)->region();
        return false;
    }
};

class DesignerWindowKeys : public testsupport::DesignerWindowFixture
{
protected:
    // A text object Memo1 on the page shown, the page shown anew.
    static TpgnMemoView* addMemo(TpgnDesignerForm& F)
    {
        auto* memo = new TpgnMemoView(F.Page());
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(10, 10, 100, 20);
        F.SetPage(F.Page());
        return memo;
    }

    // Gives Control the focus and answers the widget that took it, where Qt delivers the keys. A
    // preview shown in between took the activation.
    static QWidget* focus(QWidget* Control)
    {
        QApplication::setActiveWindow(Control->window());
        Control->setFocus();
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    // The window's controls a key may come from, by a name for the messages.
    std::vector<std::pair<const char*, QWidget*>> controls(TpgnDesignerForm& F)
    {
        QWidget* dataTree = nullptr;
        for (QWidget* t : std::initializer_list<QWidget*>{F.DataTree()->DataTree(), F.DataTree()->VariablesTree(),
                                                          F.DataTree()->FunctionsTree(), F.DataTree()->ClassesTree()})
            if (!dataTree && t->isVisible())
                dataTree = t;
        return {{"surface", F.Workspace()},
                {"report tree", F.ReportTree()->Tree()},
                {"data tree", dataTree},
                {"inspector", F.Inspector()},
                {"font-name box", F.findChild<QComboBox*>(QStringLiteral("FontNameCB"))},
                {"zoom box", F.findChild<QComboBox*>(QStringLiteral("ScaleCB"))}};
    }
};

} // namespace

TEST_F(DesignerWindowKeys, TheKeyTableActsFromEveryControlOfTheWindow)
{
    TpgnDesignerForm& f = shown();
    int previews = 0;
    platform::ScopedModalDialogHook hook([&](QDialog&) {
        ++previews;
        return mrCancel;
    });
    // A preview loads the report back from a snapshot: the page is found anew each time.
    const auto page = [this] { return dynamic_cast<TpgnPage*>(find("Page1")); };
    for (const auto& [name, control] : controls(f)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(control);
        f.SetPage(page());
        QWidget* target = focus(control);
        ASSERT_TRUE(target && (target == control || control->isAncestorOf(target)));
        // Ctrl+E shows the code tab, whatever control has the focus.
        QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(f.Page(), nullptr);
        // Ctrl+F2 stops the script, F9 runs it (a preview, put back when it closes).
        f.SetPage(page());
        target = focus(control);
        report.SetTerminated(false);
        QTest::keyClick(target, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_TRUE(report.Terminated());
        const int before = previews;
        QTest::keyClick(target, Qt::Key_F9);
        EXPECT_EQ(previews, before + 1);
        EXPECT_EQ(f.Page(), page());
    }
}

TEST_F(DesignerWindowKeys, ClipboardKeysStayTheSurfacesSoABoxCopiesItsOwnText)
{
    TpgnDesignerForm& f = shown();
    TpgnMemoView* memo = addMemo(f);
    auto* fontName = f.findChild<QComboBox*>(QStringLiteral("FontNameCB"));
    ASSERT_TRUE(fontName && fontName->lineEdit());
    QWidget* target = focus(fontName);
    fontName->lineEdit()->setText(QStringLiteral("Typed Font"));
    fontName->lineEdit()->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Typed Font")) << "the box's own copy";

    // On the surface Ctrl+C copies the selected object.
    f.SelectedObjects() = {memo};
    QTest::keyClick(focus(f.Workspace()), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Memo1")));
}

TEST_F(DesignerWindowKeys, EnterInTheFontSizeAndZoomBoxesAppliesThemOnce)
{
    TpgnDesignerForm& f = shown();
    TpgnMemoView* memo = addMemo(f);
    f.SelectedObjects() = {memo};
    f.OnSelectionChanged(nullptr);
    const int undo = undoCount();
    auto* size = f.findChild<QComboBox*>(QStringLiteral("FontSizeCB"));
    ASSERT_TRUE(size);
    QWidget* target = focus(size);
    size->lineEdit()->setText(QStringLiteral("14"));
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(memo->Font()->Size(), 14);
    EXPECT_EQ(undoCount(), undo + 1) << "one change, one snapshot";

    auto* zoom = f.findChild<QComboBox*>(QStringLiteral("ScaleCB"));
    ASSERT_TRUE(zoom);
    target = focus(zoom);
    zoom->lineEdit()->setText(QStringLiteral("150%"));
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f.Scale(), 1.5);
}

TEST_F(DesignerWindowKeys, CtrlF2StopsAScriptThatNeverEndsAndASecondF9StartsNoRun)
{
    report.SetScriptLanguage(QStringLiteral("C++Script"));
    report.ScriptText()->SetText(QStringLiteral("{ while (true) Tick(); }"));
    testsupport::LoopPasses loop(report);
    TpgnDesignerForm& f = shown();
    f.SwitchToCodeWindow();
    int builds = 0;
    report.SetOnBeginDoc([&](rtl::Persistent*) { ++builds; });
    int previews = 0;
    platform::ScopedModalDialogHook hook([&](QDialog&) {
        ++previews;
        return mrCancel;
    });
    // What stops the run 200 ms in: the key as a person presses it, delivered to the focused
    // control, or the terminate button.
    const std::pair<const char*, std::function<void()>> stoppers[] = {
        {"Ctrl+F2", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, Qt::ControlModifier); }},
        {"StopScriptB", [&f] { f.Button(QStringLiteral("StopScriptB"))->click(); }}};
    for (const auto& [name, stop] : stoppers) {
        SCOPED_TRACE(name);
        builds = 0;
        loop.Passes = 0;
        loop.PassesAfterStop = 0;
        QWidget* editor = focus(f.CodeWindow()->Control());
        ASSERT_EQ(editor, f.CodeWindow()->Control());
        bool runningAtSecondF9 = false;
        bool closedWhileRunning = true;
        bool hung = false;
        // The timers go with this pass, should the run end before they fire.
        QObject pass;
        QTimer::singleShot(100, &pass, [&] {
            runningAtSecondF9 = f.ScriptRunning();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            closedWhileRunning = f.close();
        });
        QTimer::singleShot(200, &pass, stop);
        // Should the stop not end the script, the test ends it rather than hang.
        QTimer::singleShot(testsupport::kHangGuardMs, &pass, [&] {
            hung = true;
            report.SetTerminated(true);
        });
        QTest::keyClick(editor, Qt::Key_F9);
        EXPECT_FALSE(hung) << "the stop ended the script";
        EXPECT_GT(loop.Passes, 0) << "the script ran until it was stopped";
        EXPECT_EQ(loop.PassesAfterStop, 0) << "and stopped before its next statement";
        EXPECT_TRUE(runningAtSecondF9);
        EXPECT_FALSE(closedWhileRunning) << "the window stays while the script runs";
        EXPECT_EQ(builds, 1) << "no second run inside the first";
        EXPECT_EQ(previews, 0) << "a stopped build shows nothing";
        EXPECT_FALSE(f.ScriptRunning());
        EXPECT_FALSE(f.PreviewRunning());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Page(), nullptr) << "the code tab as before";
    }
}

TEST_F(DesignerWindowKeys, F3OnTheCodeTabMovesThePositionShown)
{
    report.ScriptText()->SetText(QStringLiteral("begin\n  x := 1;\n  y := x;\nend."));
    TpgnDesignerForm& f = shown();
    f.SwitchToCodeWindow();
    QWidget* editor = focus(f.CodeWindow()->Control());
    {
        platform::ScopedModalDialogHook hook([](QDialog& D) {
            D.findChild<QLineEdit*>()->setText(QStringLiteral("x"));
            return mrOk;
        });
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    }
    EXPECT_EQ(f.Coord1(), QStringLiteral("2; 3"));
    QCoreApplication::processEvents();
    PaintedRegion painted(editor);
    QTest::keyClick(editor, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.CodeWindow()->CaretPos(), QPoint(8, 3));
    EXPECT_EQ(f.Coord1(), QStringLiteral("3; 8"));
    EXPECT_EQ(f.findChild<QStatusBar*>()->currentMessage(), QStringLiteral("3; 8"));
    // The editor's footer shows the caret's place too: it is painted again.
    const QRect footer(0, editor->height() - 20, editor->width(), 20);
    EXPECT_TRUE(painted.Region.intersects(footer)) << "painted: " << painted.Region.boundingRect().y() << ".."
                                                   << painted.Region.boundingRect().bottom();
}

TEST_F(DesignerWindowKeys, AltAndTheMarkedLetterOpenEachMenu)
{
    struct MenuCase
    {
        const char* Menu;
        Qt::Key Key;
        const char* Title; // as shown, with its mark
    };
    const MenuCase menus[] = {
        {"FileMenu", Qt::Key_F, "&File"},     {"EditMenu", Qt::Key_E, "&Edit"}, {"ReportMenu", Qt::Key_R, "&Report"},
        {"ViewMenu", Qt::Key_V, "&View"},     {"HelpMenu", Qt::Key_H, "&Help"},
    };
    TpgnDesignerForm& f = shown();
    for (const MenuCase& m : menus) {
        auto* menu = f.findChild<QMenu*>(QString::fromLatin1(m.Menu));
        ASSERT_TRUE(menu) << m.Menu;
        EXPECT_EQ(menu->title(), QString::fromLatin1(m.Title));
        // From the page surface, which takes the keys of its own commands first.
        f.Workspace()->setFocus();
        QTest::keyClick(f.Workspace(), m.Key, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu->isVisible()) << m.Menu;
        if (menu->isVisible())
            testsupport::saveGrab(*menu, "designer_menu_by_alt.png");
        menu->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(DesignerWindowKeys, TheCodeTabsBarKeepsItsHeightAndTheEditorFillsTheRest)
{
    TpgnDesignerForm& f = shown();
    f.SwitchToCodeWindow();
    QCoreApplication::processEvents();
    QWidget* panel = f.findChild<QWidget*>(QStringLiteral("CodePanel"));
    QWidget* bar = f.findChild<QWidget*>(QStringLiteral("CodeTB"));
    QWidget* editor = f.CodeWindow()->Control();
    ASSERT_TRUE(panel && bar && editor);
    ASSERT_TRUE(panel->isVisible());
    for (const QSize size : {QSize(1000, 700), QSize(900, 1000)}) {
        f.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->height(), bar->sizeHint().height()) << "the bar as high as its language box needs";
        EXPECT_EQ(bar->geometry().top(), 0);
        EXPECT_EQ(editor->geometry().top(), bar->geometry().bottom() + 1);
        EXPECT_EQ(editor->geometry().bottom(), panel->height() - 1) << "the editor reaches the tab's foot";
        EXPECT_GT(editor->height(), 3 * bar->height());
    }
    testsupport::saveGrab(f, "designer_code_tab.png");
}

TEST_F(DesignerWindowKeys, AWindowFreedWhileShownWithItsZoomBoxFocusedRunsNothingOfItself)
{
    TpgnDesignerForm& f = shown();
    auto* zoom = f.findChild<QComboBox*>(QStringLiteral("ScaleCB"));
    ASSERT_TRUE(zoom);
    zoom->setFocus();
    zoom->lineEdit()->setText(QStringLiteral("150%"));
    QCoreApplication::processEvents();
    // Freeing closes the window first: the box, losing the focus, chooses its text, which must
    // not reach the half-freed window.
    form.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}
