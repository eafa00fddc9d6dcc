// The designer window's commands: menus, keys, clipboard, stacking, the page's context menu, find and
// replace, the report dialogs, preview from the designer, the script commands and drops on the code
// editor.

#include "designer/window/pgnDesgn.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/editor/kt_synmemo.h"
#include "designer/pgnDesignerInit.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/trees/pgnDragData.h"
#include "designer/window/pgnCodeUtils.h"
#include "dialogs/pgnDialogsInit.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnUtils.h"
#include "model/pgnVariables.h"
#include "objects/pgnObjectsInit.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreviewInit.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Separators are listed as "-" so the expected menu layouts can be written as plain lists.
QStringList captions(QMenu* Menu)
{
    QStringList result;
    for (QAction* a : Menu->actions())
        result << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return result;
}

// A window on a report page with a Customers band of five records and four texts.
class DesignerCommands : public testsupport::DesignerWindowTest
{
protected:
    // Settings go to an ini file in the test's directory, and the dialog table is saved so the
    // destructor can restore it. The page has one master data band over five customer records. Its
    // four memos sit at lefts 0, 150, 300 and 450 and are named Memo1 to Memo4 in that order.
    DesignerCommands() : DesignerWindowTest(true)
    {
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        saved = pgnDialogTable();

        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        page = testsupport::addA4Page(&report);
        customers.SetName(QStringLiteral("Customers"));
        testsupport::answerFromTable(&customers, QStringLiteral("Customers"), {"Name", "City"},
                                     {{"Ann", "Oslo"}, {"Bob", "Rome"}, {"Cid", "Graz"}, {"Dan", "Bern"}, {"Eve", "Riga"}});
        report.DataSets()->Add(&customers);
        band = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 20, 40);
        band->SetDataSet(&customers);
        name = text(QStringLiteral("Memo1"), QStringLiteral("[Customers.\"Name\"]"), 0);
        grand = text(QStringLiteral("Memo2"), QStringLiteral("Grand Total"), 150);
        plain = text(QStringLiteral("Memo3"), QStringLiteral("Name"), 300);
        sum = text(QStringLiteral("Memo4"), QStringLiteral("total: Total"), 450);
        report.Variables()->AddVariable(QStringLiteral("Cat"), QStringLiteral("Tax"), 7);
    }
    ~DesignerCommands() override
    {
        // The window is destroyed before the dialog table is restored, so it never runs against
        // the restored entries.
        form.reset();
        pgnDialogTable() = saved;
    }

    TpgnMemoView* text(const QString& Name, const QString& Text, double Left)
    {
        // Every text is 140 x 18 at the band's top.
        auto* memo = new TpgnMemoView(band);
        memo->SetName(Name);
        memo->SetBounds(Left, 0, 140, 18);
        memo->SetText(Text);
        return memo;
    }

    TpgnDesignerForm& open()
    {
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report);
        form->FormShow(form.get());
        form->SetPage(page);
        return *form;
    }

    // The find dialog answers with Text and Replacement; it records whether "from the beginning"
    // could be ticked.
    void answerSearch(const QString& Text, const QString& Replacement = QString(), bool Case = false)
    {
        // The values are captured by copy, so the answer outlives the caller's strings.
        // fromBeginningEnabled is overwritten on every call.
        pgnDialogTable().TpgnSearchDialog = [=, this](QWidget*, TpgnSearchOptions& O) {
            fromBeginningEnabled = O.FromBeginningEnabled;
            O.Text = Text;
            O.ReplaceText = Replacement;
            O.CaseSensitive = Case;
            return true;
        };
    }

    TktSyntaxMemo* memoEditor() const { return dynamic_cast<TktSyntaxMemo*>(form->CodeWindow()->Control()); }
    std::vector<TpgnComponent*> selected() const { return form->SelectedObjects(); }
    // One flag per object, in AllObjects order, so two calls on an unchanged report compare equal.
    std::vector<bool> designStates()
    {
        std::vector<bool> result;
        for (TpgnComponent* c : report.AllObjects())
            result.push_back(c->IsDesigning());
        return result;
    }
    static QString textOf(TpgnCustomMemoView* Memo) { return Memo->Text().trimmed(); }

    TpgnUserDataSet customers{nullptr};
    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    TpgnMasterData* band = nullptr;
    TpgnMemoView* name = nullptr;
    TpgnMemoView* grand = nullptr;
    TpgnMemoView* plain = nullptr;
    TpgnMemoView* sum = nullptr;
    std::unique_ptr<TpgnDesignerForm> form;
    // Starts true, so a false value can only come from the search dialog's options.
    bool fromBeginningEnabled = true;
    // The dialog table as it was before the test; the destructor puts it back.
    TpgnDialogTable saved;
};

TEST_F(DesignerCommands, MenusHoldTheCommandsInOrderWithoutShortcuts)
{
    TpgnDesignerForm& f = open();
    EXPECT_EQ(captions(f.EditMenu()),
              (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "Delete Page", "Select All", "-",
                           "Group", "Ungroup", "Edit...", "-", "Find...", "Replace...", "Find Next", "-",
                           "Bring to Front", "Send to Back"}));
    EXPECT_EQ(captions(f.ReportMenu()), (QStringList{"Data...", "Variables...", "Styles...", "Options..."}));
    EXPECT_EQ(captions(f.HelpMenu()), QStringList{"About Paginor..."});
    EXPECT_EQ(f.EditMenu()->title(), QStringLiteral("&Edit")) << "with its access key";
    const QStringList file = captions(f.FileMenu());
    EXPECT_TRUE(file.contains(QStringLiteral("Page Settings...")) && file.contains(QStringLiteral("Preview")));
    EXPECT_LT(file.indexOf(QStringLiteral("Preview")), file.indexOf(QStringLiteral("Exit")));
    EXPECT_FALSE(file.contains(QStringLiteral("Delete Page"))) << "it stands in the Edit menu";
    // No item of any of the four menus carries a keyboard shortcut.
    for (QMenu* m : {f.FileMenu(), f.EditMenu(), f.ReportMenu(), f.HelpMenu()})
        for (QAction* a : m->actions())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    // Find Next stays disabled until a first search has run.
    EXPECT_FALSE(f.MenuItem(QStringLiteral("FindNextMI"))->isEnabled()) << "until a first search";
}

TEST_F(DesignerCommands, TheTabMenuAndTheEditMenuRunThePageCommandsAClickChooses)
{
    TpgnDesignerForm& f = open();
    f.show();
    rtl::Persistent* handed = nullptr;
    pgnDialogTable().Editors[QStringLiteral("TpgnPageEditorForm")] = [&](rtl::Persistent* Value) {
        handed = Value;
        // Answering false is a Cancel, so only the handed page is checked and nothing is changed.
        return false;
    };
    // Counts only report pages, so dialog and data pages do not affect the count.
    const auto reportPages = [this] {
        int n = 0;
        for (int i = 0; i < report.PagesCount(); ++i)
            n += dynamic_cast<TpgnReportPage*>(report.Pages(i)) != nullptr;
        return n;
    };
    // A right click on the tab bar opens the tab menu; a click on an item chooses it.
    const auto choose = [&](QMenu* Menu, const QString& Text) {
        QAction* item = nullptr;
        for (QAction* a : Menu->actions())
            if (a->text() == Text)
                item = a;
        EXPECT_TRUE(item) << Text.toStdString();
        if (!item)
            return false;
        EXPECT_TRUE(testsupport::runEventsUntil([&] { return Menu->isVisible(); })) << "the menu shows";
        const bool enabled = item->isEnabled();
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(item).center());
        Menu->hide();
        return enabled;
    };
    const auto fromTabs = [&](const char* Text) {
        // A right click on the last tab opens the tab menu.
        QTest::mouseClick(f.Tabs(), Qt::RightButton, {}, f.Tabs()->tabRect(f.Tabs()->count() - 1).center());
        return choose(f.TabPopup(), QString::fromLatin1(Text));
    };

    // Delete Page is disabled while there is one report page, so the click leaves the count at 1.
    EXPECT_FALSE(fromTabs("Delete Page")) << "the only report page stays";
    EXPECT_EQ(reportPages(), 1);
    EXPECT_TRUE(fromTabs("New Page"));
    EXPECT_EQ(reportPages(), 2);
    auto* added = dynamic_cast<TpgnReportPage*>(f.Page());
    ASSERT_TRUE(added && added != page);
    // The page editor is handed the added page, which is the one shown.
    EXPECT_TRUE(fromTabs("Page Settings..."));
    EXPECT_EQ(handed, added) << "the page shown";
    EXPECT_TRUE(fromTabs("Delete Page"));
    EXPECT_EQ(reportPages(), 1);
    const int pages = report.PagesCount();
    // A dialog page is not a report page, so the total page count is compared instead.
    EXPECT_TRUE(fromTabs("New Dialog"));
    EXPECT_EQ(report.PagesCount(), pages + 1);
    EXPECT_TRUE(dynamic_cast<TpgnDialogPage*>(f.Page()));

    // The Edit menu's Delete Page deletes the page shown as well.
    f.EditMenu()->popup(f.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(choose(f.EditMenu(), QStringLiteral("Delete Page")));
    EXPECT_EQ(report.PagesCount(), pages);
    pgnDialogTable().Editors.erase(QStringLiteral("TpgnPageEditorForm"));
    f.close();
}

TEST_F(DesignerCommands, ClipboardKeysWorkOnTheSurfaceOnlyAndScriptKeysEverywhere)
{
    TpgnDesignerForm& f = open();
    f.show();
    f.SelectedObjects() = {plain};
    const int undo = f.UndoBuffer()->UndoCount();
    // Ctrl+C on the surface copies the selected Memo3. Ctrl+X then removes it and records one
    // entry.
    QTest::keyClick(f.Workspace(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(f.Clipboard()->PasteAvailable());
    QTest::keyClick(f.Workspace(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo3")), nullptr);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1);
    // Shift+Insert pastes. The pasted text takes the freed name Memo3 but adds no entry until it
    // is placed.
    QTest::keyClick(f.Workspace(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_NE(report.FindObject(QStringLiteral("Memo3")), nullptr) << "the pasted text takes the free name";
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1) << "the pasted text follows the mouse until a click";
    // The move and the left-button release place the paste, and that records the second entry.
    f.Workspace()->MouseMove(Qt::NoModifier, 40, 40);
    f.Workspace()->MouseUp(Qt::LeftButton, Qt::NoModifier, 40, 40);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 2);

    // Ctrl+E shows the code tab while the surface has the focus; there Ctrl+X is the editor's.
    QTest::keyClick(f.Workspace(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(f.Page(), nullptr);
    EXPECT_EQ(f.Tabs()->currentIndex(), 0);

    // F5 (breakpoint) does nothing; F9 runs the script from any tab: a preview that leaves all as it was.
    int previews = 0;
    // Counts each preview window and closes it with Cancel.
    platform::ScopedModalDialogHook hook([&](QDialog&) {
        ++previews;
        return mrCancel;
    });
    // F5 in the editor opens no preview.
    QTest::keyClick(memoEditor(), Qt::Key_F5);
    EXPECT_EQ(previews, 0);
    f.SetPage(page);
    const int tab = f.Tabs()->currentIndex();
    // F9 runs the script as a preview even from a page tab. Afterwards the script is not running,
    // the page tab is back, and the build timer is stopped.
    QTest::keyClick(f.Workspace(), Qt::Key_F9);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(f.ScriptRunning());
    EXPECT_EQ(f.Tabs()->currentIndex(), tab) << "the page tab shown before";
    EXPECT_FALSE(report.Timer()->isActive()) << "nothing is built once the preview is closed";
    // F7 on the surface opens no preview.
    QTest::keyClick(f.Workspace(), Qt::Key_F7);
    EXPECT_EQ(previews, 1) << "step only on the code tab";
    f.close();
}

TEST_F(DesignerCommands, CutOnTheCodeTabCutsTextAndLeavesTheUndoList)
{
    report.ScriptText()->SetText(QStringLiteral("begin\nend."));
    TpgnDesignerForm& f = open();
    f.SwitchToCodeWindow();
    const int undo = f.UndoBuffer()->UndoCount();
    memoEditor()->SetPos(1, 1);
    memoEditor()->SelectFromCaret(5);
    f.CutCmdExecute();
    EXPECT_EQ(f.CodeWindow()->Lines(), (QStringList{"", "end."}));
    // A cut in the script goes to the clipboard but adds no entry to the designer's undo list.
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo);
    EXPECT_EQ(GetClipboard(), QStringLiteral("begin"));
}

TEST_F(DesignerCommands, StackingMovesObjectsButNeverAPageOrAFixedObject)
{
    TpgnDesignerForm& f = open();
    // The band's object order is read as the stacking order, first at the back.
    const auto order = [this] {
        QStringList names;
        for (TpgnComponent* c : band->Objects())
            names << c->Name();
        return names;
    };
    f.SelectedObjects() = {name};
    // Memo1 moves to the end, and afterwards the page is the selection.
    f.BringToFrontCmdExecute();
    EXPECT_EQ(order(), (QStringList{"Memo2", "Memo3", "Memo4", "Memo1"}));
    EXPECT_EQ(selected(), std::vector<TpgnComponent*>{page}) << "the page is selected after";
    f.SelectedObjects() = {report.FindObject(QStringLiteral("Memo4"))};
    f.SendToBackCmdExecute();
    EXPECT_EQ(order(), (QStringList{"Memo4", "Memo2", "Memo3", "Memo1"}));
    // Memo3 may not move, so Send to Back leaves the order unchanged.
    report.FindObject(QStringLiteral("Memo3"))->SetRestrictions({rfDontMove});
    f.SelectedObjects() = {report.FindObject(QStringLiteral("Memo3"))};
    f.SendToBackCmdExecute();
    EXPECT_EQ(order(), (QStringList{"Memo4", "Memo2", "Memo3", "Memo1"}));

    // With only the page selected (the page menu offers both) the pages keep their order.
    const TpgnComponent* first = report.Pages(0);
    f.SelectedObjects() = {f.Page()};
    f.SendToBackCmdExecute();
    f.BringToFrontCmdExecute();
    EXPECT_EQ(report.Pages(0), first);
    EXPECT_EQ(report.Pages(1), f.Page());
}

TEST_F(DesignerCommands, SelectAllTakesTheChildrenOfTheBandOrThePage)
{
    TpgnDesignerForm& f = open();
    f.SelectedObjects() = {grand};
    // From a text inside the band, Select All takes all four of the band's texts in order.
    f.SelectAllCmdExecute();
    EXPECT_EQ(selected(), (std::vector<TpgnComponent*>{name, grand, plain, sum}));
    f.SelectedObjects() = {page};
    // From the page, it takes the page's children, which here is the band.
    f.SelectAllCmdExecute();
    EXPECT_EQ(selected(), std::vector<TpgnComponent*>{band});
}

TEST_F(DesignerCommands, ThePageMenuOffersChildBandsAndTheStandardItems)
{
    TpgnDesignerForm& f = open();
    f.show();
    f.SelectedObjects() = {band};
    // With a band selected, the menu starts with its editor items. It ends with a separator and
    // the seven standard items.
    f.PagePopupPopup(5, 5);
    const QStringList items = captions(f.PagePopup());
    ASSERT_TRUE(items.size() > 9);
    EXPECT_EQ(items.mid(0, 2), (QStringList{"Edit...", "Add child band"}));
    EXPECT_EQ(items.mid(items.size() - 8),
              (QStringList{"-", "Cut", "Copy", "Paste", "Delete", "Select All", "Bring to Front", "Send to Back"}));
    f.PagePopup()->hide();

    // The new child goes between the band and the child it had.
    auto* old = new TpgnChild(page);
    old->SetName(QStringLiteral("Child1"));
    band->SetChild(old);
    f.AddChildMIClick();
    ASSERT_EQ(selected().size(), 1u);
    auto* added = dynamic_cast<TpgnChild*>(selected().front());
    ASSERT_TRUE(added);
    EXPECT_EQ(band->Child(), added);
    EXPECT_EQ(added->Child(), old);
    EXPECT_EQ(added->Name(), QStringLiteral("Child2"));
    EXPECT_TRUE(f.Modified());

    // A column footer does not get Add child band.
    auto* footer = new TpgnColumnFooter(page);
    f.SelectedObjects() = {footer};
    f.PagePopupPopup(5, 5);
    EXPECT_FALSE(captions(f.PagePopup()).contains(QStringLiteral("Add child band")));
    f.PagePopup()->hide();
    f.close();
}

TEST_F(DesignerCommands, ThePageMenusSeparatorsCarryNoText)
{
    TpgnDesignerForm& f = open();
    f.show();
    // A text object's editor adds items in groups, each group after a separator.
    f.SelectedObjects() = {plain};
    f.PagePopupPopup(5, 5);
    int separators = 0;
    for (QAction* a : f.PagePopup()->actions()) {
        // Every separator is a separator action, never an item captioned "-".
        EXPECT_NE(a->text(), QStringLiteral("-")) << "a separator, never an item of that text";
        if (a->isSeparator()) {
            ++separators;
            EXPECT_TRUE(a->text().isEmpty()) << "a style would draw a separator's text";
        }
    }
    // A text object's menu has at least three separators.
    EXPECT_GE(separators, 3);
    testsupport::saveGrab(*f.PagePopup(), "designer_object_menu.png");
    f.PagePopup()->hide();
    f.close();
}

TEST_F(DesignerCommands, FindSelectsEachTextInTurnAndReportsMisses)
{
    TpgnDesignerForm& f = open();
    // Without case sensitivity, "total" matches Memo2's "Grand Total" first and then Memo4's
    // "total: Total".
    answerSearch(QStringLiteral("total"));
    f.FindCmdExecute();
    EXPECT_FALSE(fromBeginningEnabled) << "no 'from the beginning' on a page";
    EXPECT_EQ(selected(), std::vector<TpgnComponent*>{grand});
    EXPECT_TRUE(f.MenuItem(QStringLiteral("FindNextMI"))->isEnabled());
    f.FindNextCmdExecute();
    EXPECT_EQ(selected(), std::vector<TpgnComponent*>{sum});
    EXPECT_TRUE(asked.isEmpty());
    // After the last match, Find Next reports the miss in a message.
    f.FindNextCmdExecute();
    EXPECT_EQ(asked, QStringList{"Text 'total' not found"});

    // Case-sensitive: only the exact letters; missing and empty texts are found nowhere.
    const struct
    {
        const char* Text;
        bool Case;
        TpgnComponent* Found;
    } cases[] = {{"Total", true, grand}, {"total", true, sum}, {"zzz", false, nullptr}, {"", false, nullptr}};
    for (const auto& c : cases) {
        asked.clear();
        // The page is selected before each search so it starts from the beginning.
        f.SelectedObjects() = {page};
        answerSearch(QString::fromLatin1(c.Text), QString(), c.Case);
        f.FindCmdExecute();
        if (c.Found)
            EXPECT_EQ(selected(), std::vector<TpgnComponent*>{c.Found}) << c.Text;
        else
            EXPECT_EQ(asked, QStringList{QStringLiteral("Text '%1' not found").arg(QLatin1String(c.Text))});
    }

    // A cancelled dialog searches nothing.
    asked.clear();
    // With no search dialog set, the search is treated as cancelled: no message and no selection
    // change.
    pgnDialogTable().TpgnSearchDialog = nullptr;
    f.FindCmdExecute();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DesignerCommands, ReplaceAsksForEachTextAndAllStopsAsking)
{
    TpgnDesignerForm& f = open();
    const int undo = f.UndoBuffer()->UndoCount();
    answerSearch(QStringLiteral("total"), QStringLiteral("Sum"));
    // Each reply is taken in turn for each question asked. No leaves Memo2's text and records
    // nothing.
    answers = {mrNo};
    f.ReplaceCmdExecute();
    EXPECT_EQ(asked, QStringList{"Replace this occurence of 'total'?"});
    EXPECT_EQ(textOf(grand), QStringLiteral("Grand Total")) << "No leaves the text";
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo);

    answers = {mrYes};
    // Find Next goes on to Memo4 and, on Yes, replaces both occurrences there regardless of case.
    // That records one entry.
    f.FindNextCmdExecute();
    EXPECT_EQ(textOf(sum), QStringLiteral("Sum: Sum")) << "every occurrence, ignoring case";
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1);

    // All: from the search's start, every text without another question, one snapshot each.
    answerSearch(QStringLiteral("Name"), QStringLiteral("Who"));
    asked.clear();
    // All answers the first question. Every later match is replaced without asking, and the two
    // texts add one entry each, for undo + 3 in total.
    answers = {mrAll};
    f.ReplaceCmdExecute();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(textOf(name), QStringLiteral("[Customers.\"Who\"]"));
    EXPECT_EQ(textOf(plain), QStringLiteral("Who"));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 3);

    answerSearch(QStringLiteral("Who"), QStringLiteral("X"));
    // Cancel stops the replace before any text changes.
    answers = {mrCancel};
    f.ReplaceCmdExecute();
    EXPECT_EQ(textOf(name), QStringLiteral("[Customers.\"Who\"]")) << "Cancel replaces nothing";
}

TEST_F(DesignerCommands, ReplaceOnTheCodeTabReplacesTheFoundWord)
{
    report.ScriptText()->SetText(QStringLiteral("procedure P;\nbegin\nend;\n\nbegin\n  P;\nend."));
    TpgnDesignerForm& f = open();
    f.SwitchToCodeWindow();
    answerSearch(QStringLiteral("begin"), QStringLiteral("start"));
    answers = {mrYes};
    f.ReplaceCmdExecute();
    EXPECT_TRUE(fromBeginningEnabled);
    EXPECT_EQ(f.CodeWindow()->Lines(),
              (QStringList{"procedure P;", "start", "end;", "", "begin", "  P;", "end."}));
    EXPECT_TRUE(f.Modified());
    answers = {mrNo};
    f.FindNextCmdExecute();
    EXPECT_EQ(memoEditor()->GetPos(), QPoint(1, 5)) << "Find Next goes on below";
    EXPECT_EQ(f.CodeWindow()->Lines()[4], QStringLiteral("begin"));

    // An empty search text on the code tab reports a miss.
    answerSearch(QString());
    asked.clear();
    f.FindCmdExecute();
    EXPECT_EQ(asked, QStringList{"Text '' not found"});
}

TEST_F(DesignerCommands, ReportDialogsGetTheirObjectAndRecordOnlyOnOk)
{
    TpgnDesignerForm& f = open();
    const struct
    {
        // Each case gives the dialog slot, the command that opens it, the restriction that blocks
        // it, and whether the page or the report is handed.
        const char* Slot;
        void (TpgnDesignerForm::*Command)();
        TpgnDesignerRestriction Op;
        bool Page;
    } cases[] = {
        {"TpgnPageEditorForm", &TpgnDesignerForm::PageSettingsCmdExecute, drDontChangePageOptions, true},
        {"TpgnReportDataForm", &TpgnDesignerForm::ReportDataCmdExecute, drDontEditReportData, false},
        {"TpgnVarEditorForm", &TpgnDesignerForm::VariablesCmdExecute, drDontEditVariables, false},
        {"TpgnStyleEditorForm", &TpgnDesignerForm::ReportStylesCmdExecute, drDontChangeReportOptions, false},
        {"TpgnReportEditorForm", &TpgnDesignerForm::ReportOptionsCmdExecute, drDontChangeReportOptions, false},
    };
    for (const auto& c : cases) {
        const QString slot = QString::fromLatin1(c.Slot);
        rtl::Persistent* handed = nullptr;
        bool ok = false;
        pgnDialogTable().Editors[slot] = [&](rtl::Persistent* Value) {
            handed = Value;
            return ok;
        };
        const int undo = f.UndoBuffer()->UndoCount();
        (f.*c.Command)();
        EXPECT_EQ(handed, c.Page ? static_cast<rtl::Persistent*>(page) : &report) << c.Slot;
        // Cancel adds no undo entry; OK adds exactly one.
        EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo) << c.Slot << ": Cancel records nothing";
        ok = true;
        (f.*c.Command)();
        EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1) << c.Slot;
        {
            // While this designer component has the case's restriction, the command must not open
            // the dialog at all.
            TpgnDesigner restricting(nullptr);
            restricting.Restrictions = {c.Op};
            handed = nullptr;
            (f.*c.Command)();
            EXPECT_EQ(handed, nullptr) << c.Slot << " under its restriction";
        }
        // An erased slot opens nothing and counts as Cancel, so the undo count stays at undo + 1.
        pgnDialogTable().Editors.erase(slot);
        (f.*c.Command)();
        EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1) << c.Slot << ": an empty slot answers Cancel";
    }
    bool about = false;
    // The about window is opened with no object.
    pgnDialogTable().Editors[QStringLiteral("TpgnAboutForm")] = [&](rtl::Persistent* Value) {
        about = Value == nullptr;
        return true;
    };
    f.AboutCmdExecute();
    EXPECT_TRUE(about);
}

TEST_F(DesignerCommands, AScriptThatDoesNotCompileStopsThePreviewAtTheError)
{
    report.ScriptText()->SetText(QStringLiteral("begin\n  x := ;\nend."));
    TpgnDesignerForm& f = open();
    const std::string before = testsupport::savedXml(report).toStdString();
    const std::vector<bool> designing = designStates();
    const int undo = f.UndoBuffer()->UndoCount();
    int previews = 0;
    platform::ScopedModalDialogHook hook([&](QDialog&) {
        ++previews;
        return mrCancel;
    });
    f.PreviewCmdExecute();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(f.Page(), nullptr) << "the code tab is shown";
    const QString pos = report.Script()->ErrorPos();
    ASSERT_TRUE(pos.startsWith(QStringLiteral("2:"))) << pos.toStdString();
    EXPECT_EQ(memoEditor()->GetPos(), QPoint(pos.mid(2).toInt(), 2));
    EXPECT_FALSE(report.Script()->ErrorMsg().isEmpty());
    EXPECT_EQ(memoEditor()->Message(), report.Script()->ErrorMsg());
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo);
    // The failed run leaves the report's XML, its undo list and every object's design state
    // unchanged.
    EXPECT_EQ(testsupport::savedXml(report).toStdString(), before);
    EXPECT_EQ(designStates(), designing) << "the objects stay in design state";
}

TEST_F(DesignerCommands, PreviewBuildsFromASnapshotAndPutsEverythingBack)
{
    TpgnDesignerForm& f = open();
    // The preview options are set to non-default values, so the test can see that they are forced
    // during the preview and restored afterwards.
    report.PreviewOptions()->SetModal(false);
    report.PreviewOptions()->SetMDIChild(true);
    report.EngineOptions()->SetDestroyForms(true);
    const int tab = f.Tabs()->currentIndex();
    const int variables = report.Variables()->Count();
    const std::string before = testsupport::savedXml(report).toStdString();
    const int undo = f.UndoBuffer()->UndoCount();
    int pages = -1;
    int rows = -1;
    bool wasModal = false;
    {
        // During the preview, Modal is forced on. The hook waits for the build, reads the stored
        // pages and bands, shows and grabs the window, and closes it with OK.
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            wasModal = report.PreviewOptions()->Modal();
            EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report.Timer()->isActive(); })) << "the build ended";
            auto* store = dynamic_cast<TpgnPreviewPages*>(report.PreviewPages());
            EXPECT_TRUE(store);
            if (!store)
                return mrCancel;
            pages = store->GetCount();
            rows = static_cast<int>(testsupport::storedBands(store, 0).size());
            d.show();
            testsupport::saveGrab(d, "designer_preview.png");
            return mrOk;
        });
        f.PreviewCmdExecute();
    }
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(pages, 1);
    // One stored band per customer record: five.
    EXPECT_EQ(rows, 5);
    // After the preview the report's XML, undo list, current tab, options, variable count and
    // preview are as before, and Page1 is shown again.
    EXPECT_EQ(testsupport::savedXml(report).toStdString(), before);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo);
    EXPECT_EQ(f.Tabs()->currentIndex(), tab);
    EXPECT_FALSE(report.PreviewOptions()->Modal());
    EXPECT_TRUE(report.PreviewOptions()->MDIChild());
    EXPECT_TRUE(report.EngineOptions()->DestroyForms());
    EXPECT_EQ(report.Variables()->Count(), variables);
    EXPECT_EQ(report.Preview(), nullptr);
    ASSERT_NE(f.Page(), nullptr);
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page1"));

    // From the code tab the code tab comes back.
    f.SwitchToCodeWindow();
    // Started from the code tab, the preview returns to the code tab.
    platform::ScopedModalDialogHook hook([](QDialog&) { return mrCancel; });
    f.PreviewCmdExecute();
    EXPECT_EQ(f.Page(), nullptr);
    EXPECT_EQ(f.Tabs()->currentIndex(), 0);
}

TEST_F(DesignerCommands, TheLanguageQuestionKeepsOrClearsTheCode)
{
    report.ScriptText()->SetText(QStringLiteral("begin\n  x := 1;\nend."));
    TpgnDesignerForm& f = open();
    f.SwitchToCodeWindow();
    // Answering No to the question keeps PascalScript, the box's text and the existing code.
    answers = {mrNo};
    f.LangCB()->setCurrentIndex(f.LangCB()->findText(QStringLiteral("C++Script")));
    EXPECT_EQ(asked, QStringList{"This will clear all code. Do you want to continue?"});
    EXPECT_EQ(report.ScriptLanguage(), QStringLiteral("PascalScript"));
    EXPECT_EQ(f.LangCB()->currentText(), QStringLiteral("PascalScript"));
    EXPECT_EQ(f.CodeWindow()->Lines()[1], QStringLiteral("  x := 1;"));

    answers = {mrYes};
    f.LangCB()->setCurrentIndex(f.LangCB()->findText(QStringLiteral("BasicScript")));
    // A second change of the box asks again, so the box still responds after a refused change.
    EXPECT_EQ(asked.size(), 2) << "the box still reacts after No";
    EXPECT_EQ(report.ScriptLanguage(), QStringLiteral("BasicScript"));
    // The expected code is pgnEmptyCode's text for BasicScript. The editor switches to the stVB
    // syntax and the report is marked modified.
    rtl::StringList empty;
    pgnEmptyCode(empty, QStringLiteral("BasicScript"));
    QStringList expected;
    for (int i = 0; i < empty.Count(); ++i)
        expected << empty.Strings(i);
    if (expected.isEmpty())
        expected << QString(); // the editor always holds a line
    EXPECT_EQ(f.CodeWindow()->Lines(), expected);
    EXPECT_EQ(memoEditor()->SyntaxType(), stVB);
    EXPECT_TRUE(f.Modified());
}

TEST_F(DesignerCommands, EvaluateAndDropsOnTheCodeEditor)
{
    report.ScriptText()->SetText(QStringLiteral("begin\nend."));
    TpgnDesignerForm& f = open();
    f.SwitchToCodeWindow();
    memoEditor()->SetPos(1, 1);
    memoEditor()->SelectFromCaret(5);
    QString handed;
    TktScript* script = nullptr;
    // Stands in for the evaluate window: it checks the owner and keeps the script and expression
    // handed to it.
    pgnDialogTable().TpgnEvaluateForm = [&](QWidget* Owner, TktScript* S, const QString& Expr) {
        EXPECT_EQ(Owner, &f);
        script = S;
        handed = Expr;
    };
    // Ctrl+F7 passes the selected text "begin" and the report's script.
    QTest::keyClick(memoEditor(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(handed, QStringLiteral("begin"));
    EXPECT_EQ(script, report.Script());

    // A data-tree drag carries its text; other drags are refused.
    QMimeData tree;
    // Only data carrying the data-tree MIME type is accepted. Plain text is refused on drag enter.
    tree.setData(QString::fromLatin1(pgnDataTreeMimeType), QStringLiteral("<Customers.\"Name\">").toUtf8());
    QMimeData other;
    other.setText(QStringLiteral("x"));
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memoEditor(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &tree, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memoEditor(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &tree, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memoEditor(), &drop);
    EXPECT_EQ(f.CodeWindow()->Lines()[0], QStringLiteral("<Customers.\"Name\">")) << "the selection is replaced";
}

TEST_F(DesignerCommands, TheWatchListLivesInTheSettingsAndRefreshesAfterAPreview)
{
    TpgnDesignerForm& f = open();
    IpgnWatchWindow* watches = f.WatchWindow();
    ASSERT_TRUE(watches);
    // The watch list is closed and destroyed with the first window. A second window on the same
    // report reads the same two watches back, including the one with a comma in it.
    watches->SetWatchList({QStringLiteral("1 + 1"), QStringLiteral("'a, b'")});
    f.close();
    form.reset();

    TpgnDesignerForm& again = open();
    ASSERT_TRUE(again.WatchWindow());
    EXPECT_EQ(again.WatchWindow()->WatchList(), (QStringList{"1 + 1", "'a, b'"}));
    again.show();
    again.resize(900, 600);
    testsupport::saveGrab(again, "designer_commands.png");
    // Each menu is popped up and grabbed for a screenshot, then hidden before the window closes.
    for (QMenu* menu : {again.EditMenu(), again.ReportMenu(), again.FileMenu()}) {
        menu->popup(again.mapToGlobal(QPoint(0, 0)));
        testsupport::saveGrab(*menu, ("designer_menu_" + menu->objectName().toStdString() + ".png").c_str());
        menu->hide();
    }
    again.close();
}

} // namespace
