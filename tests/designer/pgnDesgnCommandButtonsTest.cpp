// The standard bar's command buttons run their menu items' commands, the code tab shows the
// caret's position, the report dialogs refill the boxes they change, and the menu items carry
// their images.

#include "designer/editor/kt_synmemo.h"
#include "designer/window/pgnDesgn.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassStyle.h"
#include "model/pgnFMX.h"
#include "platform/ModalDialog.h"
#include "tests/designer/ToolBarsFixture.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

using toolbarstest::ToolBarsWindow;

// Counts the memo views among Parent's objects, so a paste shows up as one more and a cut as one
// fewer.
int textObjects(TpgnComponent* Parent)
{
    int n = 0;
    for (TpgnComponent* c : Parent->AllObjects())
        n += dynamic_cast<TpgnMemoView*>(c) != nullptr;
    return n;
}

// The painted pixels of an icon at 16 x 16.
int paintedPixels(const QIcon& Icon)
{
    // The icon is rendered at 16 x 16 and a pixel counts when its alpha is not zero. An empty or
    // fully transparent icon gives 0.
    const QImage image = Icon.pixmap(16, 16).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

TEST_F(ToolBarsWindow, TheClipboardAndGroupButtonsRunTheirMenuItems)
{
    memo("Memo1", 40, 10, 200, 30);
    memo("Memo2", 300, 10, 200, 30);
    TpgnDesignerForm& f = open();
    f.SetPage(page);

    // Only the page selected: the buttons and their items are off together.
    f.SelectedObjects() = {page};
    f.OnSelectionChanged(nullptr);
    for (const char* name : {"CutB", "CopyB", "GroupB", "UngroupB"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    for (const char* name : {"CutMI", "CopyMI", "GroupMI", "UngroupMI"})
        EXPECT_FALSE(f.MenuItem(QString::fromLatin1(name))->isEnabled()) << name;

    select({"Memo1"});
    EXPECT_TRUE(button("CopyB")->isEnabled());
    EXPECT_TRUE(f.MenuItem(QStringLiteral("CopyMI"))->isEnabled());
    // Copy makes Paste available. The paste adds a third memo and leaves the new copy as the only
    // selection.
    button("CopyB")->click();
    EXPECT_TRUE(button("PasteB")->isEnabled());
    button("PasteB")->click();
    // Memo1, Memo2 and the pasted copy.
    EXPECT_EQ(textObjects(page), 3);
    ASSERT_EQ(f.SelectedObjects().size(), 1u);
    TpgnComponent* pasted = f.SelectedObjects().front();
    EXPECT_NE(pasted, find("Memo1"));
    EXPECT_TRUE(dynamic_cast<TpgnMemoView*>(pasted));

    // Cut takes the pasted object away and records the change.
    const int undo = undoCount();
    // Cut removes the current selection, which is the pasted copy.
    button("CutB")->click();
    EXPECT_EQ(textObjects(page), 2);
    EXPECT_EQ(undoCount(), undo + 1);

    select({"Memo1", "Memo2"});
    // Grouping gives both memos the same non-zero GroupIndex; ungrouping sets both back to 0.
    button("GroupB")->click();
    EXPECT_NE(find("Memo1")->GroupIndex(), 0);
    EXPECT_EQ(find("Memo1")->GroupIndex(), find("Memo2")->GroupIndex());
    // The cut and the group each added one entry.
    EXPECT_EQ(undoCount(), undo + 2);
    button("UngroupB")->click();
    EXPECT_EQ(find("Memo1")->GroupIndex(), 0);
    EXPECT_EQ(find("Memo2")->GroupIndex(), 0);
}

TEST_F(ToolBarsWindow, PageSettingsAndPreviewButtonsRunTheirCommands)
{
    memo("Memo1", 40, 10, 200, 30)->SetText(QStringLiteral("Hello"));
    TpgnDesignerForm& f = open();
    f.SetPage(page);
    rtl::Persistent* handed = nullptr;
    // Stands in for the page settings dialog: it keeps the object it was handed and answers OK. It
    // is erased right after the click so later code sees the normal table.
    pgnDialogTable().Editors[QStringLiteral("TpgnPageEditorForm")] = [&](rtl::Persistent* Value) {
        handed = Value;
        return true;
    };
    const int undo = undoCount();
    ASSERT_TRUE(button("PageSettingsB")->isEnabled());
    button("PageSettingsB")->click();
    pgnDialogTable().Editors.erase(QStringLiteral("TpgnPageEditorForm"));
    EXPECT_EQ(handed, page);
    // Confirming the page settings records one undo entry.
    EXPECT_EQ(undoCount(), undo + 1);

    // The preview builds the report and shows it; the designer's report is as before.
    int shown = 0;
    int pages = 0;
    {
        // Stands in for the modal preview window. It waits until the report's build timer stops,
        // reads how many pages were built, and closes with Cancel.
        platform::ScopedModalDialogHook hook([&](QDialog&) {
            ++shown;
            EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report.Timer()->isActive(); }))
                << "the build ended";
            if (auto* store = dynamic_cast<TpgnPreviewPages*>(report.PreviewPages()))
                pages = store->GetCount();
            return mrCancel;
        });
        button("PreviewB")->click();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pages, 1);
    // Previewing records no undo entry, and the designer still shows Page1 with Memo1 in place.
    EXPECT_EQ(undoCount(), undo + 1);
    ASSERT_TRUE(find("Memo1"));
    ASSERT_TRUE(f.Page());
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page1"));
}

TEST_F(ToolBarsWindow, TheCodeTabShowsTheCaretsLineAndColumn)
{
    report.ScriptText()->SetText(QStringLiteral("begin\n  ShowMessage('x');\nend."));
    TpgnDesignerForm& f = open();
    f.SwitchToCodeWindow();
    auto* editor = dynamic_cast<TktSyntaxMemo*>(f.CodeWindow()->Control());
    ASSERT_TRUE(editor);
    // Coord1 reads "line; column". SetPos takes column then line, so SetPos(5, 2) shows "2; 5".
    EXPECT_EQ(f.Coord1(), QStringLiteral("1; 1"));
    editor->SetPos(5, 2);
    EXPECT_EQ(f.Coord1(), QStringLiteral("2; 5"));
    EXPECT_EQ(f.StatusBar()->currentMessage(), QStringLiteral("2; 5"));
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(f.Coord1(), QStringLiteral("3; 6"));
    EXPECT_TRUE(f.Coord2().isEmpty());
    // Once the window is shown and pending events are handled, the status bar still carries the
    // caret's position.
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.StatusBar()->currentMessage(), QStringLiteral("3; 6"));
    testsupport::saveGrab(f, "designer_code_position.png");

    // Back on the page the caret no longer speaks for the position.
    f.SetPage(page);
    const QString onPage = f.Coord1();
    editor->SetPos(1, 1);
    EXPECT_EQ(f.Coord1(), onPage);
    EXPECT_NE(onPage, QStringLiteral("1; 1"));
    f.close();
}

TEST_F(ToolBarsWindow, TheStyleAndFontBoxesAreRefilledAfterTheirDialogs)
{
    TpgnDesignerForm& f = open();
    f.SetPage(page);
    QComboBox* styles = f.Box(QStringLiteral("StyleCB"));
    // Stands in for the style editor: it adds a style named Heading and answers OK, so the style
    // box must be refilled to list it.
    pgnDialogTable().Editors[QStringLiteral("TpgnStyleEditorForm")] = [&](rtl::Persistent*) {
        report.Styles()->Add()->SetName(QStringLiteral("Heading"));
        return true;
    };
    f.ReportStylesCmdExecute();
    pgnDialogTable().Editors.erase(QStringLiteral("TpgnStyleEditorForm"));
    // Heading must be found at index 1 or later in the style box.
    EXPECT_GE(styles->findText(QStringLiteral("Heading")), 1);

    QComboBox* fonts = f.Box(QStringLiteral("FontNameCB"));
    // An entry that no installed font has. It lets the test see whether the box was refilled or
    // left alone.
    fonts->addItem(QStringLiteral("No Such Family"));
    pgnDialogTable().Editors[QStringLiteral("TpgnReportEditorForm")] = [](rtl::Persistent*) { return false; };
    f.ReportOptionsCmdExecute();
    EXPECT_GE(fonts->findText(QStringLiteral("No Such Family")), 0) << "Cancel leaves the box";
    // After OK the box is refilled from the installed fonts. The extra entry is gone, and the box
    // holds exactly as many entries as FillFontsList returns.
    pgnDialogTable().Editors[QStringLiteral("TpgnReportEditorForm")] = [](rtl::Persistent*) { return true; };
    f.ReportOptionsCmdExecute();
    pgnDialogTable().Editors.erase(QStringLiteral("TpgnReportEditorForm"));
    rtl::StringList installed;
    FillFontsList(installed);
    EXPECT_EQ(fonts->findText(QStringLiteral("No Such Family")), -1);
    EXPECT_EQ(fonts->count(), installed.Count());
}

TEST_F(ToolBarsWindow, EveryMenuItemWithAnImageShowsIt)
{
    TpgnDesignerForm& f = open();
    for (const char* name : {"PreviewMI", "PageSettingsMI", "PageSettingsMI1", "GroupMI", "UngroupMI", "FindMI",
                             "ReportDataMI", "VariablesMI", "ReportStylesMI", "ReportSettingsMI", "DeleteMI"}) {
        QAction* item = f.MenuItem(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        // More than 10 painted pixels means the item's icon is more than an empty or near-empty
        // image.
        EXPECT_GT(paintedPixels(item->icon()), 10) << name;
    }
    // Items that share a button's cell show the button's image.
    EXPECT_EQ(f.MenuItem(QStringLiteral("PreviewMI"))->icon().pixmap(16, 16).toImage(),
              QIcon(QPixmap::fromImage(button("PreviewB")->Bitmap())).pixmap(16, 16).toImage());
    f.resize(988, 610);
    f.show();
    // Each menu is popped up and grabbed so its images appear in a screenshot. It is hidden again
    // before the window closes.
    for (QMenu* menu : {f.FileMenu(), f.EditMenu(), f.ReportMenu()}) {
        menu->popup(f.mapToGlobal(QPoint(10, 10)));
        menu->grab().save(testsupport::screenshotPath(menu->objectName() + QStringLiteral("_images.png")));
        menu->hide();
    }
    f.close();
}

} // namespace
