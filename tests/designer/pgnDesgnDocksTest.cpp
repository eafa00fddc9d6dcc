// The designer window's docks: the user sizes both, the left one splits between the report tree
// and the inspector, and the sizes live in the settings.

#include "tests/designer/DesignerWindowFixture.h"

#include "designer/inspector/pgnInsp.h"
#include "designer/trees/pgnReportTree.h"
#include "rtl/IniFile.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QSplitter>
#include <QTest>

using testsupport::DesignerWindowFixture;

namespace {

// Fixture for the dock tests; the helpers find the form's splitters and dock widgets by object
// name, and findChild returns null when no child has that name.
class Docks : public DesignerWindowFixture
{
protected:
    QSplitter* splitter(const char* Name) { return form->findChild<QSplitter*>(QString::fromLatin1(Name)); }
    QWidget* dock(const char* Name) { return form->findChild<QWidget*>(QString::fromLatin1(Name)); }

    // Drags handle Index of Splitter by Dx, Dy as a mouse would.
    static void drag(QSplitter* Splitter, int Index, int Dx, int Dy)
    {
        // Press, move and release all use coordinates local to the handle, starting from its
        // centre, so one drag moves the handle by exactly Dx, Dy.
        QSplitterHandle* handle = Splitter->handle(Index);
        const QPoint from(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(handle, from + QPoint(Dx, Dy));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(Dx, Dy));
    }

    // Reads Key from the TpgnDesignerForm section of the report's settings file; -1 comes back
    // when the key is absent, which no stored size equals.
    int stored(const char* Key)
    {
        rtl::IniFile ini(report.IniFile());
        return ini.ReadInteger(QStringLiteral("TpgnDesignerForm"), QString::fromLatin1(Key), -1);
    }
};

} // namespace

TEST_F(Docks, TheUserSizesTheDocksAndTheSettingsKeepThem)
{
    TpgnDesignerForm& f = open();
    f.show();
    ASSERT_TRUE(splitter("DockSplitter"));
    QWidget* left = dock("LeftDockTB");
    QWidget* right = dock("RightDockTB");
    EXPECT_EQ(left->width(), 200);
    EXPECT_EQ(right->width(), 150);
    // The left dock's vertical splitter starts evenly divided: its height minus one handle,
    // halved, is the report tree's share.
    const int half = (splitter("LeftDockTB")->height() - splitter("LeftDockTB")->handleWidth()) / 2;
    EXPECT_EQ(f.ReportTree()->height(), half);
    EXPECT_EQ(f.Inspector()->parentWidget(), left);

    // QSplitter never shows handle 0, so handle 1 lies right of the left dock and handle 2 left of
    // the right dock: +40 widens the left dock from 200 to 240, and -30 widens the right dock from
    // 150 to 180.
    drag(splitter("DockSplitter"), 1, 40, 0);
    drag(splitter("DockSplitter"), 2, -30, 0);
    // Moving the left dock's handle 25 px up takes those pixels from the report tree, which sits
    // above the inspector.
    drag(splitter("LeftDockTB"), 1, 0, -25);
    EXPECT_EQ(left->width(), 240);
    EXPECT_EQ(right->width(), 180);
    EXPECT_EQ(f.ReportTree()->height(), half - 25);
    // Closing writes the three sizes; the reads below see the stored values, not the widgets.
    f.close();
    EXPECT_EQ(stored("LeftDockSize"), 240);
    EXPECT_EQ(stored("RightDockSize"), 180);
    EXPECT_EQ(stored("LeftDockSplit"), half - 25);

    {
        // The block ends the IniFile's lifetime before the form is opened again, and UpdateFile
        // writes the changes out.
        rtl::IniFile ini(report.IniFile());
        ini.WriteInteger(QStringLiteral("TpgnDesignerForm"), QStringLiteral("LeftDockSplit"), 180);
        ini.WriteInteger(QStringLiteral("TpgnDesignerForm"), QStringLiteral("LeftDockSize"), 260);
        ini.UpdateFile();
    }
    TpgnDesignerForm& again = open();
    again.SaveState();
    // SaveState before the first show must not replace the split read from the file with a
    // layout-derived value.
    EXPECT_EQ(stored("LeftDockSplit"), 180) << "a window never shown keeps what it read";
    again.show();
    EXPECT_EQ(again.ReportTree()->height(), 180);
    EXPECT_EQ(dock("LeftDockTB")->width(), 260);
    // The right dock keeps the 180 stored by the previous close.
    EXPECT_EQ(dock("RightDockTB")->width(), 180);
    // A larger window gives the page area the room.
    again.resize(again.width() + 100, again.height());
    // activate applies the new window width at once, so the widths below reflect the resize.
    again.layout()->activate();
    EXPECT_EQ(dock("LeftDockTB")->width(), 260);
    EXPECT_EQ(dock("RightDockTB")->width(), 180);
    // Neither side of the split goes below 100 px, however far the user drags.
    drag(splitter("LeftDockTB"), 1, 0, -1000);
    EXPECT_EQ(again.ReportTree()->height(), 100);
    drag(splitter("LeftDockTB"), 1, 0, 2000);
    EXPECT_EQ(again.Inspector()->height(), 100);
    testsupport::saveGrab(again, "designer_docks.png");
    again.close();
}
