// Every tool button that has a menu item doing the same is one command with it: the two are
// enabled alike in every state, and a click on the button does what the item does.

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "platform/ModalDialog.h"
#include "tests/designer/ToolBarsFixture.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QToolBar>

#include <functional>
#include <map>

namespace {

using toolbarstest::ToolBarsWindow;

// A tool button and its menu item, both named by object name.
struct CommandPair
{
    const char* Button;
    const char* Item;
};

// Each pair's button must also be a key of the setups map in EachButtonDoesWhatItsMenuItemDoes,
// because a missing key makes before.at throw.
const CommandPair kPairs[] = {
    {"NewB", "NewReportMI"},
    {"OpenB", "OpenMI"},
    {"SaveB", "SaveMI"},
    {"PreviewB", "PreviewMI"},
    {"NewPageB", "NewPageMI"},
    {"NewDialogB", "NewDialogMI"},
    {"DeletePageB", "DeletePageMI"},
    {"PageSettingsB", "PageSettingsMI"},
    {"CutB", "CutMI"},
    {"CopyB", "CopyMI"},
    {"PasteB", "PasteMI"},
    {"UndoB", "UndoMI"},
    {"RedoB", "RedoMI"},
    {"GroupB", "GroupMI"},
    {"UngroupB", "UngroupMI"},
};

TpgnDesignerRestrictions everyRestriction()
{
    TpgnDesignerRestrictions all;
    // This includes every value from drDontInsertObject to drDontEditInternalDatasets. It holds
    // every restriction only while those two remain the ends of one unbroken range of values.
    for (int r = drDontInsertObject; r <= drDontEditInternalDatasets; ++r)
        all.Include(static_cast<TpgnDesignerRestriction>(r));
    return all;
}

class CommandPairs : public ToolBarsWindow
{
protected:
    CommandPairs()
    {
        // The clipboard is emptied first so Paste starts disabled in every test.
        SetClipboard(QString());
        memo("Memo1", 40, 10, 200, 30);
        memo("Memo2", 300, 10, 200, 30);
    }

    void grabStandardBar(const char* Name)
    {
        // The window is shown and pending events are handled so the bar is painted before it is
        // grabbed. It is then hidden again.
        form->show();
        QCoreApplication::processEvents();
        form->findChild<QWidget*>(QStringLiteral("StandardTB"))
            ->grab()
            .save(testsupport::screenshotPath(QString::fromLatin1(Name)));
        form->hide();
    }

    // Checks that each pair's button and item are both enabled exactly when the button is named
    // in Enabled.
    void expectEnabled(const char* State, const QStringList& Enabled)
    {
        for (const CommandPair& p : kPairs) {
            // A pair passes only when the button and its item match each other and also match the
            // expected list.
            const bool expected = Enabled.contains(QString::fromLatin1(p.Button));
            EXPECT_EQ(button(p.Button)->isEnabled(), expected) << State << ": " << p.Button;
            EXPECT_EQ(form->MenuItem(QString::fromLatin1(p.Item))->isEnabled(), expected)
                << State << ": " << p.Item;
        }
    }
};

TEST_F(CommandPairs, EachButtonIsEnabledLikeItsMenuItem)
{
    // These commands do not depend on the selection or on unsaved changes.
    const QStringList always = {"NewB", "OpenB", "PreviewB", "NewPageB", "NewDialogB", "PageSettingsB"};
    TpgnDesignerForm& f = open();
    expectEnabled("page selected", always);

    f.SelectedObjects().clear();
    f.OnSelectionChanged(nullptr);
    expectEnabled("empty selection", always);

    select({"Memo1"});
    expectEnabled("one object", always + QStringList{"CutB", "CopyB", "GroupB", "UngroupB"});

    // The clipboard poll enables Paste with its item.
    f.CopyCmdExecute();
    f.ClipboardTimer();
    expectEnabled("copied", always + QStringList{"CutB", "CopyB", "PasteB", "GroupB", "UngroupB"});
    grabStandardBar("designer_standard_bar_copied.png");
    // The clipboard is emptied and polled again so Paste is off for the states that follow.
    SetClipboard(QString());
    f.ClipboardTimer();

    // A change: Save and Undo; after Undo, Redo.
    select({"Memo1", "Memo2"});
    f.GroupCmdExecute();
    expectEnabled("changed", always + QStringList{"SaveB", "CutB", "CopyB", "UndoB", "GroupB", "UngroupB"});
    // After Undo, Save stays on because the report was changed, Redo comes on, and the selection
    // commands are off again.
    f.UndoCmdExecute();
    expectEnabled("undone", always + QStringList{"SaveB", "RedoB"});

    // A second report page may be deleted, the data page never.
    f.NewPageCmdExecute();
    EXPECT_TRUE(button("DeletePageB")->isEnabled());
    EXPECT_TRUE(f.MenuItem(QStringLiteral("DeletePageMI"))->isEnabled());
    // Tab 1 must show the data page, which can never be deleted.
    f.TabChange(1);
    ASSERT_TRUE(dynamic_cast<TpgnDataPage*>(f.Page()));
    EXPECT_FALSE(button("DeletePageB")->isEnabled());
    EXPECT_FALSE(f.MenuItem(QStringLiteral("DeletePageMI"))->isEnabled());
    // The window is destroyed before another is opened on the same report.
    form.reset();

    // The code tab: its clipboard is the editor's; an edit there enables Save and Undo.
    TpgnDesignerForm& g = open();
    g.SwitchToCodeWindow();
    const QStringList onCode = {"NewB",       "OpenB", "PreviewB", "NewPageB",
                                "NewDialogB", "CutB",  "CopyB",    "PasteB"};
    expectEnabled("code tab", onCode);
    // Stands for an edit in the script.
    g.OnCodeChanged();
    expectEnabled("code edited", onCode + QStringList{"SaveB", "UndoB"});
    form.reset();

    // The preview designer edits one page: no new, opened, previewed or added pages.
    form = std::make_unique<TpgnDesignerForm>(nullptr, &report, true);
    form->FormShow(form.get());
    expectEnabled("preview designer", {"PageSettingsB"});
    select({"Memo1"});
    expectEnabled("preview designer, one object", {"PageSettingsB", "CutB", "CopyB", "GroupB", "UngroupB"});
    form.reset();

    // Every restriction: only what the selection steers stays.
    auto comp = std::make_unique<TpgnDesigner>(nullptr);
    comp->Restrictions = everyRestriction();
    open();
    expectEnabled("restricted", {});
    select({"Memo1"});
    expectEnabled("restricted, one object", {"CutB", "CopyB", "GroupB", "UngroupB"});
    grabStandardBar("designer_standard_bar_restricted.png");
    form.reset();
}

TEST_F(CommandPairs, DeletePageCountsTheReportsPagesOnly)
{
    // A report built in code holds its data set beside its one report page.
    auto* ds = new TpgnUserDataSet(&report);
    ds->SetName(QStringLiteral("CustomersDS"));
    report.DataSets()->Add(ds);
    TpgnDesignerForm& f = open();
    ASSERT_EQ(f.Page(), page);
    EXPECT_FALSE(button("DeletePageB")->isEnabled());
    EXPECT_FALSE(f.MenuItem(QStringLiteral("DeletePageMI"))->isEnabled());

    // Beside a dialog page the only report page stays, and the dialog page may go.
    f.NewDialogCmdExecute();
    EXPECT_TRUE(button("DeletePageB")->isEnabled());
    // With Page1 shown again, Delete Page is off because Page1 is the only report page.
    f.SetPage(page);
    EXPECT_FALSE(button("DeletePageB")->isEnabled());
    EXPECT_FALSE(f.MenuItem(QStringLiteral("DeletePageMI"))->isEnabled());
    // Running the command directly while it is disabled still leaves Page1 in the report.
    f.DeletePageCmdExecute();
    EXPECT_EQ(report.FindObject(QStringLiteral("Page1")), page);
}

// What a command left behind, to compare a click on the button with a trigger of the item.
struct Outcome
{
    // The report saved to XML.
    QByteArray Xml;
    int Undo = 0;
    int Redo = 0;
    int Tab = 0;
    bool Modified = false;
    QString Clipboard;
    // The recorded dialog calls and preview runs, followed by the messages asked.
    QStringList Events;
};

class CommandPairRuns : public testsupport::DesignerWindowTest
{
protected:
    // The template is saved with Memo1 renamed Opened, so opening it changes the report's XML.
    CommandPairRuns() : DesignerWindowTest(true)
    {
        // A template to open.
        TpgnReport source(nullptr);
        build(source);
        source.FindObject(QStringLiteral("Memo1"))->SetName(QStringLiteral("Opened"));
        opened = dir.filePath(QStringLiteral("opened.qtm"));
        source.SaveToFile(opened);
        // The open dialog is replaced to log "open" and return the template. The save dialog is
        // replaced to log "save" and return saved.qtm in the temporary directory.
        pgnDesignerFileDialogs().Open = [this](QWidget*, const QString&, const QString&) {
            events << QStringLiteral("open");
            return opened;
        };
        pgnDesignerFileDialogs().Save = [this](QWidget*, const QString&, const QString&, const QString&,
                                               int&) {
            events << QStringLiteral("save");
            return dir.filePath(QStringLiteral("saved.qtm"));
        };
        pgnDialogTable().Editors[QStringLiteral("TpgnPageEditorForm")] = [this](rtl::Persistent*) {
            events << QStringLiteral("page settings");
            return true;
        };
    }
    // The file dialogs and the page editor are restored so other tests get the normal behaviour.
    ~CommandPairRuns() override
    {
        pgnDesignerFileDialogs() = {};
        pgnDialogTable().Editors.erase(QStringLiteral("TpgnPageEditorForm"));
    }

    // Builds a data page and Page1 with one master data band at top 100, 718 wide and 100 high.
    // The band holds Memo1 at left 40 and Memo2 at 40 + 260 = 300, each 200 x 30.
    static void build(TpgnReport& Report)
    {
        auto* data = new TpgnDataPage(&Report);
        data->SetName(QStringLiteral("Data"));
        auto* page = new TpgnReportPage(&Report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 100, 718, 100);
        int left = 40;
        for (const char* name : {"Memo1", "Memo2"}) {
            auto* m = new TpgnMemoView(band);
            m->SetName(QString::fromLatin1(name));
            m->SetBounds(left, 10, 200, 30);
            left += 260;
        }
    }

    static void select(TpgnDesignerForm& F, TpgnReport& Report, std::initializer_list<const char*> Names)
    {
        // The selection is replaced with the named objects, then OnSelectionChanged refreshes the
        // commands.
        F.SelectedObjects().clear();
        for (const char* n : Names)
            F.SelectedObjects().push_back(Report.FindObject(QString::fromLatin1(n)));
        F.OnSelectionChanged(nullptr);
    }

    Outcome outcome(TpgnDesignerForm& F, TpgnReport& Report)
    {
        Outcome o;
        // Creating and saving stamp the time; the stamps are no part of what the command did.
        Report.ReportOptions()->SetLastChange(0);
        Report.ReportOptions()->SetCreateDate(0);
        QBuffer buffer(&o.Xml);
        buffer.open(QIODevice::WriteOnly);
        Report.SaveToStream(buffer);
        o.Undo = F.UndoBuffer()->UndoCount();
        o.Redo = F.UndoBuffer()->RedoCount();
        o.Tab = F.Tabs()->currentIndex();
        o.Modified = F.Modified();
        o.Clipboard = GetClipboard();
        // Dialog calls come first and messages asked come after, so the order is part of the
        // comparison.
        o.Events = events + asked;
        return o;
    }

    // Runs the pair's command once on a fresh report and window, after Before, through the
    // button or the item; answers what it changed.
    Outcome run(const CommandPair& Pair, const std::function<void(TpgnDesignerForm&, TpgnReport&)>& Before,
                bool ByButton)
    {
        // Emptying the clipboard and removing saved.qtm keeps runs independent. The "written"
        // event then reflects only this run's save.
        SetClipboard(QString());
        QFile::remove(dir.filePath(QStringLiteral("saved.qtm")));
        events.clear();
        asked.clear();
        TpgnReport report(nullptr);
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        build(report);
        auto form = std::make_unique<TpgnDesignerForm>(nullptr, &report);
        form->FormShow(form.get());
        Before(*form, report);
        // The clipboard is polled after the setup, so a copy made in Before enables Paste.
        form->ClipboardTimer();
        // Events recorded during the setup are dropped, so only the command's own appear.
        events.clear();
        asked.clear();
        TpgnToolButton* button = form->Button(QString::fromLatin1(Pair.Button));
        QAction* item = form->MenuItem(QString::fromLatin1(Pair.Item));
        // The setup must have enabled both the button and the item. Otherwise the click would
        // compare two runs that did nothing.
        EXPECT_TRUE(button->isEnabled()) << Pair.Button;
        EXPECT_TRUE(item->isEnabled()) << Pair.Item;
        const Outcome before = outcome(*form, report);
        {
            // A preview's modal window logs "preview", waits for the build timer to stop, and
            // closes with Cancel.
            platform::ScopedModalDialogHook hook([&](QDialog&) {
                events << QStringLiteral("preview");
                EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report.Timer()->isActive(); }))
                    << "the build ended";
                return mrCancel;
            });
            if (ByButton)
                button->click();
            else
                item->trigger();
        }
        Outcome after = outcome(*form, report);
        // A save is recognised by the file it wrote, since the save dialog alone only logs "save".
        if (QFile::exists(dir.filePath(QStringLiteral("saved.qtm"))))
            after.Events << QStringLiteral("written");
        // Fails when every part of the outcome matches the snapshot taken before the command.
        EXPECT_FALSE(after.Xml == before.Xml && after.Undo == before.Undo && after.Redo == before.Redo &&
                     after.Tab == before.Tab && after.Modified == before.Modified &&
                     after.Clipboard == before.Clipboard && after.Events == before.Events)
            << Pair.Button << " did nothing";
        // The window is destroyed while the local report still exists.
        form.reset();
        return after;
    }

    QString opened;
    QStringList events;
};

TEST_F(CommandPairRuns, EachButtonDoesWhatItsMenuItemDoes)
{
    using Setup = std::function<void(TpgnDesignerForm&, TpgnReport&)>;
    const Setup none = [](TpgnDesignerForm&, TpgnReport&) {};
    const Setup one = [](TpgnDesignerForm& F, TpgnReport& R) { select(F, R, {"Memo1"}); };
    const Setup two = [](TpgnDesignerForm& F, TpgnReport& R) { select(F, R, {"Memo1", "Memo2"}); };
    // Groups both memos, then selects them again, so Save, Undo and Ungroup see a change and the
    // grouped pair selected.
    const Setup grouped = [two](TpgnDesignerForm& F, TpgnReport& R) {
        two(F, R);
        F.GroupCmdExecute();
        two(F, R);
    };
    const std::map<std::string, Setup> before = {
        {"NewB", none},
        {"OpenB", none},
        {"SaveB", grouped},
        {"PreviewB", none},
        {"NewPageB", none},
        {"NewDialogB", none},
        {"DeletePageB", [](TpgnDesignerForm& F, TpgnReport&) { F.NewPageCmdExecute(); }},
        {"PageSettingsB", none},
        {"CutB", one},
        {"CopyB", one},
        {"PasteB",
         [one](TpgnDesignerForm& F, TpgnReport& R) {
             one(F, R);
             F.CopyCmdExecute();
         }},
        {"UndoB", grouped},
        {"RedoB",
         [grouped](TpgnDesignerForm& F, TpgnReport& R) {
             grouped(F, R);
             F.UndoCmdExecute();
         }},
        {"GroupB", two},
        {"UngroupB", grouped},
    };
    // Each pair runs twice, on a fresh report and window each time: once by clicking the button
    // and once by triggering the item. The two outcomes must match field by field.
    for (const CommandPair& p : kPairs) {
        SCOPED_TRACE(p.Button);
        const Setup& setup = before.at(p.Button);
        const Outcome byButton = run(p, setup, true);
        const Outcome byItem = run(p, setup, false);
        EXPECT_EQ(byButton.Xml, byItem.Xml);
        EXPECT_EQ(byButton.Undo, byItem.Undo);
        EXPECT_EQ(byButton.Redo, byItem.Redo);
        EXPECT_EQ(byButton.Tab, byItem.Tab);
        EXPECT_EQ(byButton.Modified, byItem.Modified);
        EXPECT_EQ(byButton.Clipboard, byItem.Clipboard);
        EXPECT_EQ(byButton.Events, byItem.Events);
    }
}

} // namespace
