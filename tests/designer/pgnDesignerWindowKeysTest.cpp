// The designer window as a keyboard and a screen meet it: the menus open with Alt and their
// marked letter, the code tab gives the editor all the room its bar leaves, and a window freed
// while shown, its zoom box focused, runs nothing of itself on the way out.

#include "designer/window/pgnDesgn.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class DesignerWindowKeys : public testsupport::DesignerWindowFixture
{
protected:
    TpgnDesignerForm& shown()
    {
        TpgnDesignerForm& f = open();
        f.resize(1000, 700);
        f.show();
        QApplication::setActiveWindow(&f);
        QCoreApplication::processEvents();
        return f;
    }
};

} // namespace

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
