// The designer window: opening, the Modified protocol with undo and redo, new report, saving,
// page commands, tabs, restrictions, the designer component, settings and texts.

#include "designer/window/pgnDesgn.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/editor/kt_synmemo.h"
#include "designer/inspector/pgnDesignerHooks.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/pgnDesignerInit.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/trees/pgnReportTree.h"
#include "dialogs/pgnDialogsInit.h"
#include "dialogs/report/pgnEditOptions.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPictureCache.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewInit.h"
#include "engine/pgnPreviewPages.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"
#include "rtl/IniFile.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFiles.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "samples/pgnSampleTemplate.h"
#include "script/kt_init.h"
#include "tests/model/PrinterStandIn.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Drives TpgnDesignerForm through its commands and checks the tabs, the undo buffer, the Modified
// flag, the settings kept in an ini file, the docked object inspector and the code tab. The
// fixture owns one report, whose ini file lies in the test's temporary folder, and one window that
// open() replaces. loadSample writes a small template to that folder and loads it through the
// window, so the undo buffer starts with one snapshot. Message boxes take their reply from the
// base class's answer and are recorded in asked. Dialogs are replaced through the global dialog
// table, the file dialog hooks and the save filter, which the tests restore or the destructor
// clears.
QStringList tabTexts(QTabBar* Tabs)
{
    QStringList result;
    for (int i = 0; i < Tabs->count(); ++i)
        result << Tabs->tabText(i);
    return result;
}

// Lists the names in the component's Objects() order; it is used to check the bands that a new
// report builds.
QStringList childNames(TpgnComponent* C)
{
    QStringList result;
    for (TpgnComponent* c : C->Objects())
        result << c->Name();
    return result;
}

class DesignerWindow : public testsupport::DesignerWindowTest
{
protected:
    // The settings file is set before any window opens, so every window in a test reads and writes
    // the same file inside the test's own folder.
    DesignerWindow() : DesignerWindowTest(false)
    {
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
    }
    ~DesignerWindow() override
    {
        // The window is destroyed first, then the file dialog functions and the save filter
        // installed by the file command test are reset, so that later tests get the defaults.
        form.reset();
        pgnDesignerFileDialogs() = {};
        pgnDesignerSaveFilter() = nullptr;
    }

    TpgnDesignerForm& open(bool Preview = false)
    {
        // make_unique builds the new window before the assignment frees the previous one. FormShow
        // runs the window's show handler without showing it; tests that need real widget events
        // also call show().
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report, Preview);
        form->FormShow(form.get());
        return *form;
    }

    // A template with a band, a text and a picture, saved and loaded through the window.
    void loadSample()
    {
        // The template is built in a separate report and saved, so the window's report gets it
        // only through LoadFile; a form must already exist.
        TpgnReport source(nullptr);
        auto* data = new TpgnDataPage(&source);
        data->SetName(QStringLiteral("Data"));
        auto* page = new TpgnReportPage(&source);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 100, 700, 100);
        auto* memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(40, 10, 100, 20);
        auto* picture = new TpgnPictureView(band);
        picture->SetName(QStringLiteral("Picture1"));
        picture->SetBounds(200, 10, 30, 30);
        QImage img(3, 2, QImage::Format_ARGB32);
        img.fill(qRgba(200, 10, 10, 255));
        // The picture's pixels let the undo tests check that an image survives the snapshot and
        // the reload.
        picture->Picture()->Assign(img);
        const QString path = dir.filePath(QStringLiteral("sample.qtm"));
        source.SaveToFile(path);
        form->LoadFile(path, false);
    }

    // Returns nullptr when no object has the name. Undo and redo reload the report, so the tests
    // look objects up again after them instead of keeping old pointers.
    TpgnComponent* find(const char* Name) { return report.FindObject(QString::fromLatin1(Name)); }

    // Declared before form, so the window is destroyed before the report even without the explicit
    // reset in the destructor.
    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> form;
};

} // namespace

TEST_F(DesignerWindow, AReportWithoutPagesOpensOnDataAndPage1WithOneSnapshot)
{
    TpgnDesignerForm& f = open();
    // A report without pages gets a data page and Page1; the code tab comes first, and Page1 is
    // selected at index 2.
    EXPECT_EQ(tabTexts(f.Tabs()), (QStringList{"Code", "Data", "Page1"}));
    EXPECT_EQ(f.Tabs()->currentIndex(), 2);
    ASSERT_TRUE(f.Page());
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page1"));
    // The single undo entry is the opened state; with nothing before it, Undo stays disabled and
    // the window is unmodified.
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 1);
    EXPECT_EQ(f.UndoBuffer()->RedoCount(), 0);
    EXPECT_FALSE(f.Button(QStringLiteral("UndoB"))->isEnabled());
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Paginor - Untitled.qtm"));
    EXPECT_EQ(f.Button(QStringLiteral("NewB"))->Hint(), QStringLiteral("New Report"));
    EXPECT_EQ(f.MenuItem(QStringLiteral("SaveAsMI"))->text(), QStringLiteral("Save As..."));
    EXPECT_EQ(f.ScaleCB()->itemText(6), QStringLiteral("Page width"));
    EXPECT_EQ(f.GetCode()->Text(), report.ScriptText()->Text());
}

TEST_F(DesignerWindow, NewReportAnsweredNoBuildsThePagesBandsAndFooterText)
{
    TpgnDesignerForm& f = open();
    f.SetUnits(duCM);
    f.SetModified(true);
    const int undo = f.UndoBuffer()->UndoCount();

    // Cancel at the save question leaves the report, the undo count and the Modified flag as they
    // were.
    answer = mrCancel;
    f.NewReportCmdExecute(nullptr);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo) << "Cancel changes nothing";
    EXPECT_TRUE(f.Modified());

    // No discards the changes and builds a new report, while the previous state stays one undo
    // step away.
    answer = mrNo;
    f.NewReportCmdExecute(nullptr);
    EXPECT_EQ(asked.last(), QStringLiteral("Save changes to Untitled.qtm?"));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1) << "undo can return to the previous report";
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(tabTexts(f.Tabs()), (QStringList{"Code", "Data", "Page1"}));
    TpgnComponent* page = find("Page1");
    ASSERT_TRUE(page);
    // The new page holds a title, a master data band and a page footer, all of one height, and the
    // footer carries a right-aligned [Page#] text.
    EXPECT_EQ(childNames(page), (QStringList{"ReportTitle1", "MasterData1", "PageFooter1"}));
    for (const char* name : {"ReportTitle1", "MasterData1", "PageFooter1"})
        EXPECT_NEAR(find(name)->Height(), 22.67718, 1e-9) << name;
    auto* memo = dynamic_cast<TpgnMemoView*>(find("Memo1"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("PageFooter1"));
    EXPECT_NEAR(memo->Left(), 642.5201, 1e-9);
    EXPECT_EQ(memo->Top(), 0);
    EXPECT_NEAR(memo->Width(), 75.5906, 1e-9);
    EXPECT_NEAR(memo->Height(), 18.89765, 1e-9);
    EXPECT_EQ(memo->HAlign(), haRight);
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("[Page#]"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Paginor - Untitled.qtm"));
    EXPECT_EQ(f.GetCode()->Text(), QStringLiteral("begin\n\nend.\n"));
    EXPECT_EQ(report.ScriptLanguage(), QStringLiteral("PascalScript"));
}

// The file's name follows one blank, whether the string table's text ends with its own blank (as
// the designer's table does) or, in a host's table, not.
TEST_F(DesignerWindow, AskingToSaveNamesTheFileAfterOneBlank)
{
    TpgnDesignerForm& f = open();
    // The string is saved first and put back at the end, because pgnResources is shared by all
    // tests.
    const QString kept = pgnResources().Get(QStringLiteral("dsSaveChangesTo"));
    ASSERT_EQ(kept, QStringLiteral("Save changes to "));
    for (const char* text : {"Save changes to ", "Save changes to"}) {
        pgnResources().Add(QStringLiteral("dsSaveChangesTo"), QString::fromLatin1(text));
        asked.clear();
        answer = mrCancel;
        // AskSave returns the reply given to the question; the question text is recorded in asked.
        EXPECT_EQ(f.AskSave(), mrCancel);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes to Untitled.qtm?")}) << text;
    }
    pgnResources().Add(QStringLiteral("dsSaveChangesTo"), kept);
}

TEST_F(DesignerWindow, UndoRestoresTheLoadedStateAndRedoTheMovedOne)
{
    TpgnDesignerForm& f = open();
    loadSample();
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 1) << "loading leaves one entry";
    ASSERT_TRUE(find("Memo1"));
    find("Memo1")->SetLeft(300);
    // Changing a property alone records nothing; OnModify from the workspace takes the snapshot
    // and marks the window modified.
    f.OnModify(f.Workspace());
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(f.Button(QStringLiteral("UndoB"))->isEnabled());

    // Undo reloads the earlier snapshot: Memo1 is a new object with Left 40, the picture keeps its
    // pixels, and the selection falls back to the page.
    f.UndoCmdExecute();
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 1);
    EXPECT_EQ(f.UndoBuffer()->RedoCount(), 1);
    ASSERT_TRUE(find("Memo1"));
    EXPECT_EQ(find("Memo1")->Left(), 40);
    auto* picture = dynamic_cast<TpgnPictureView*>(find("Picture1"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Picture()->Image().pixel(1, 1), qRgba(200, 10, 10, 255));
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page1"));
    EXPECT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{f.Page()}) << "no view keeps a freed object";
    EXPECT_TRUE(f.Button(QStringLiteral("RedoB"))->isEnabled());

    f.RedoCmdExecute();
    EXPECT_EQ(find("Memo1")->Left(), 300);
    // Redo moves the entry back, leaving two undo entries and none to redo.
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 2);
    EXPECT_EQ(f.UndoBuffer()->RedoCount(), 0);

    // A new change empties the redo list again.
    f.UndoCmdExecute();
    // The change made after Undo clears the single redo entry.
    find("Memo1")->SetTop(5);
    f.OnModify(f.Workspace());
    EXPECT_EQ(f.UndoBuffer()->RedoCount(), 0);
}

TEST_F(DesignerWindow, ASaveThatFailsKeepsTheWindowModifiedAndRefusesClosing)
{
    TpgnDesignerForm& f = open();
    // The folder does not exist, so writing fails; the failure is shown as a message and the
    // window stays modified.
    report.SetFileName(dir.filePath(QStringLiteral("missing/folder/report.qtm")));
    f.SetModified(true);
    EXPECT_FALSE(f.SaveFile(false, false));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(f.Button(QStringLiteral("SaveB"))->isEnabled());

    f.show();
    // With mrYes, closing tries to save first; the failed save makes close() return false, and the
    // window stays visible.
    answer = mrYes;
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());

    // Saved where it can be: the window closes and the report learns it changed.
    report.SetFileName(dir.filePath(QStringLiteral("report.qtm")));
    // The same Yes now saves to the writable path, so close() succeeds.
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("report.qtm"))));
    EXPECT_TRUE(report.Modified());
}

TEST_F(DesignerWindow, ClosingAskedNoLeavesTheReportUnmodified)
{
    TpgnDesignerForm& f = open();
    f.show();
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(asked.isEmpty()) << "an unmodified report asks nothing";

    // A second window replaces the first. Cancel at the question keeps it open; No closes it
    // without saving and leaves the report's own Modified flag unset.
    TpgnDesignerForm& g = open();
    g.show();
    g.SetModified(true);
    answer = mrCancel;
    EXPECT_FALSE(g.close());
    answer = mrNo;
    EXPECT_TRUE(g.close());
    EXPECT_FALSE(report.Modified());
}

TEST_F(DesignerWindow, DeletePageNeverTakesTheDataPageOrTheLastReportPage)
{
    TpgnDesignerForm& f = open();
    // From the menu as well as the button: the data page and the only report page stay.
    for (int tab : {1, 2}) {
        f.Tabs()->setCurrentIndex(tab);
        f.MenuItem(QStringLiteral("DeletePageMI"))->trigger();
        EXPECT_EQ(report.PagesCount(), 2) << "tab " << tab;
    }
    EXPECT_FALSE(f.Button(QStringLiteral("DeletePageB"))->isEnabled());

    // A second report page enables deletion; the dialog page added next is named DialogPage1 and
    // is 300 wide.
    f.NewPageCmdExecute();
    EXPECT_EQ(tabTexts(f.Tabs()), (QStringList{"Code", "Data", "Page1", "Page2"}));
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page2"));
    EXPECT_TRUE(f.Button(QStringLiteral("DeletePageB"))->isEnabled());
    f.NewDialogCmdExecute();
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("DialogPage1"));
    EXPECT_EQ(f.Page()->Width(), 300);
    // The first delete removes the current dialog page, and the second removes Page2 at tab 3,
    // leaving Page1 shown and the window modified.
    f.DeletePageCmdExecute();
    f.Tabs()->setCurrentIndex(3);
    f.DeletePageCmdExecute();
    EXPECT_EQ(tabTexts(f.Tabs()), (QStringList{"Code", "Data", "Page1"}));
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page1"));
    EXPECT_TRUE(f.Modified());
}

TEST_F(DesignerWindow, RestrictionsSteerTheTabsAndTheComponentSlotForgetsFreedComponents)
{
    auto first = std::make_unique<TpgnDesigner>(nullptr);
    auto second = std::make_unique<TpgnDesigner>(nullptr);
    second->Restrictions = {drDontEditReportScript, drDontEditInternalDatasets};
    // The component in force is the one made last; the first stays alive but is not used.
    EXPECT_EQ(pgnDesignerComponent(), second.get());
    TpgnDesignerForm& f = open();
    // Without the script and the internal datasets, the code and data tabs are skipped: asking for
    // index 0 or 1 lands on 2.
    f.Tabs()->setCurrentIndex(0);
    EXPECT_EQ(f.Tabs()->currentIndex(), 2) << "no code tab, and no data page either";
    f.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(f.Tabs()->currentIndex(), 2);
    // Freeing the component in force empties the slot, and the code tab can then be chosen, where
    // Page() is nullptr.
    second.reset();
    EXPECT_EQ(pgnDesignerComponent(), nullptr) << "even though the first still exists";
    f.Tabs()->setCurrentIndex(0);
    EXPECT_EQ(f.Page(), nullptr);
    form.reset();

    // A preview designer puts its own component in force and the old one back, unless it went.
    auto kept = std::make_unique<TpgnDesigner>(nullptr);
    kept->Restrictions = {drDontSaveReport};
    TpgnDesignerForm& p = open(true);
    ASSERT_NE(pgnDesignerComponent(), kept.get());
    // kept forbids saving, yet the preview designer's own component allows saving and page
    // deletion and forbids inserting objects.
    EXPECT_FALSE(p.CheckOp(drDontSaveReport));
    EXPECT_FALSE(p.CheckOp(drDontDeletePage));
    EXPECT_TRUE(p.CheckOp(drDontInsertObject));
    // Done puts kept back in force. In the second round kept is freed while the preview designer
    // is open, so Done leaves no component.
    p.Done();
    EXPECT_EQ(pgnDesignerComponent(), kept.get());
    form.reset();
    open(true);
    kept.reset();
    form->Done();
    EXPECT_EQ(pgnDesignerComponent(), nullptr);
    first.reset();
}

TEST_F(DesignerWindow, TabsAfterThe254thKeepNoScrollPosition)
{
    for (int i = 0; i < 258; ++i)
        new TpgnReportPage(&report);
    TpgnDesignerForm& f = open();
    f.resize(400, 300);
    // Tab 257 lies beyond the limit: saving and restoring there leaves every stored position
    // empty, while tab 3 stores 0:0 for an unscrolled page.
    f.Tabs()->setCurrentIndex(257);
    EXPECT_EQ(f.Tabs()->currentIndex(), 257);
    f.SaveScrollPosition();
    f.RestoreScrollPosition();
    for (const QString& line : f.PagePositions())
        EXPECT_TRUE(line.isEmpty());
    f.Tabs()->setCurrentIndex(3);
    f.SaveScrollPosition();
    EXPECT_EQ(f.PagePositions()[3], QStringLiteral("0:0"));
}

TEST_F(DesignerWindow, SettingsRoundTripAndOutsideValuesCountAsMissing)
{
    {
        // The first window stores the scale, grid, units and two recent files through SaveState.
        TpgnDesignerForm& f = open();
        f.SetScale(1.5);
        f.SetGridSize1(0.25);
        f.SetUnits(duInches);
        f.UpdateRecentFiles(QStringLiteral("/tmp/a b.qtm"));
        f.UpdateRecentFiles(QStringLiteral("/tmp/c.qtm"));
        f.SaveState();
    }
    {
        rtl::IniFile ini(report.IniFile());
        // The stored value is the list's comma text wrapped in one more pair of quotes, with the
        // inner quotes left as they are.
        EXPECT_EQ(ini.ReadString(QStringLiteral("TpgnDesignerForm"), QStringLiteral("RecentFiles"), QString()),
                  QStringLiteral("\"\"/tmp/a b.qtm\",/tmp/c.qtm\""));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("TpgnDesignerForm"), QStringLiteral("Units"), -1), 0)
            << "the units of report pages are stored";
    }
    {
        TpgnDesignerForm& f = open();
        // A second window reads the values back, and the rulers item comes up checked.
        EXPECT_EQ(f.Scale(), 1.5);
        EXPECT_EQ(f.GridSize1(), 0.25);
        EXPECT_EQ(f.RecentFiles().CommaText(), QStringLiteral("\"/tmp/a b.qtm\",/tmp/c.qtm"));
        EXPECT_EQ(f.MenuItem(QStringLiteral("ShowRulersMI"))->isChecked(), true);
    }
    // A scale of -2 or nan makes the whole state count as missing, so even the stored grid of 0.5
    // reads 0.1. With scale 2, a grid of -1 or inf reads 0.1. Only Units 2 gives pixels, as the
    // expectation below shows.
    const struct
    {
        const char* scale;
        const char* grid;
        const char* units;
        double wantScale;
        double wantGrid;
    } cases[] = {
        {"-2", "0.5", "1", 1, 0.1},   // no saved state at all: defaults
        {"nan", "0.5", "1", 1, 0.1},  // the same
        {"2", "-1", "9", 2, 0.1},     // a bad grid reads as missing, units outside read as cm
        {"2", "inf", "-1", 2, 0.1},
        {"3", "0.5", "2", 3, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        {
            rtl::IniFile ini(report.IniFile());
            ini.WriteString(QStringLiteral("TpgnDesignerForm"), QStringLiteral("Scale"), QString::fromLatin1(c.scale));
            ini.WriteString(QStringLiteral("TpgnDesignerForm"), QStringLiteral("Grid1"), QString::fromLatin1(c.grid));
            ini.WriteString(QStringLiteral("TpgnDesignerForm"), QStringLiteral("Units"), QString::fromLatin1(c.units));
            ini.UpdateFile();
        }
        TpgnDesignerForm& f = open();
        EXPECT_EQ(f.Scale(), c.wantScale);
        EXPECT_EQ(f.GridSize1(), c.wantGrid);
        EXPECT_EQ(f.OldUnits(), QString::fromLatin1(c.units) == QStringLiteral("2") ? duPixels : duCM);
    }
    TpgnDesignerForm& f = open();
    // Zero, negative, NaN and infinite grid sizes all fall back to 0.1.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        f.SetGridSize2(bad);
        EXPECT_EQ(f.GridSize2(), 0.1);
    }
}

TEST_F(DesignerWindow, TheMemoFontFallsBackToArial10WhenTheSettingsLackIt)
{
    const QString section = QStringLiteral("TpgnDesignerForm");
    // No settings file at all: the options dialog shows the default font, and exit writes it.
    ASSERT_FALSE(QFile::exists(report.IniFile()));
    {
        TpgnDesignerForm& f = open();
        {
            // The options dialog, built on the window, shows the current memo font; its grab is
            // saved as a screenshot.
            TpgnOptionsEditor options(&f, &f);
            EXPECT_EQ(options.MemoEditorFontCB->currentText(), QStringLiteral("Arial"));
            EXPECT_EQ(options.MemoEditorSizeCB->currentText(), QStringLiteral("10"));
            testsupport::saveGrab(options, "designer_options_default_font.png");
        }
        // Closing the unmodified window writes the default font into the new settings file.
        EXPECT_TRUE(f.close());
    }
    {
        rtl::IniFile ini(report.IniFile());
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("MemoFontName"), QString()), QStringLiteral("Arial"));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("MemoFontSize"), QString()), QStringLiteral("10"));
    }
    // Saved state whose font values are empty, blank or no size.
    const struct
    {
        const char* Name;
        const char* Size;
        const char* WantName;
        int WantSize;
    } cases[] = {{"", "0", "Arial", 10},
                 {"  ", "-3", "Arial", 10},
                 {"", "abc", "Arial", 10},
                 {"No Such Font Family", "13", "No Such Font Family", 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            rtl::IniFile ini(report.IniFile());
            ini.WriteString(section, QStringLiteral("MemoFontName"), QString::fromLatin1(c.Name));
            ini.WriteString(section, QStringLiteral("MemoFontSize"), QString::fromLatin1(c.Size));
            ini.UpdateFile();
        }
        TpgnDesignerForm& f = open();
        EXPECT_EQ(f.MemoFontName(), QString::fromLatin1(c.WantName));
        EXPECT_EQ(f.MemoFontSize(), c.WantSize);
    }
    // A font the machine lacks shows by its name.
    TpgnOptionsEditor options(form.get(), form.get());
    EXPECT_EQ(options.MemoEditorFontCB->currentText(), QStringLiteral("No Such Font Family"));
}

TEST_F(DesignerWindow, PageSizesFromTemplatesReachTheSurfaceClamped)
{
    // The paper sizes are out of range: a huge width, a negative height and a NaN margin.
    auto* page = new TpgnReportPage(&report);
    page->SetPaperWidth(1e12);
    page->SetPaperHeight(-5);
    page->SetLeftMargin(std::nan(""));
    TpgnDesignerForm& f = open();
    f.Tabs()->setCurrentIndex(2);
    ASSERT_EQ(f.Page(), page);
    // The width is capped at QWIDGETSIZE_MAX / 20, so even at scale 20, the highest the zoom box
    // allows, the margins panel stays within Qt's widget size limit; the negative height and the
    // NaN margin become 0.
    EXPECT_EQ(f.Workspace()->PageWidth(), QWIDGETSIZE_MAX / 20);
    EXPECT_EQ(f.Workspace()->PageHeight(), 0);
    EXPECT_EQ(f.Workspace()->Margins().left(), 0);
    f.SetScale(20);
    EXPECT_LE(f.Workspace()->MarginsPanel()->width(), QWIDGETSIZE_MAX);
}

TEST_F(DesignerWindow, TheWindowAsItLooks)
{
    TpgnDesignerForm& f = open();
    loadSample();
    // The window is grabbed at a fixed size and saved as a screenshot; only the size of the image
    // is checked.
    f.resize(988, 610);
    f.show();
    const QImage shot = f.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(988, 610));
    shot.save(testsupport::screenshotPath(QStringLiteral("designer_window.png")));
    f.close();
}

TEST_F(DesignerWindow, TheCodeTabIsTheCodeEditorInTheReportsLanguageAndTypingMarksTheReportModified)
{
    // C++Script makes the code editor use C++ syntax, while its lines still come from the report's
    // script text.
    report.SetScriptLanguage(QStringLiteral("C++Script"));
    TpgnDesignerForm& f = open();
    auto* memo = dynamic_cast<TktSyntaxMemo*>(f.CodeWindow()->Control());
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->SyntaxType(), stCpp);
    EXPECT_EQ(memo->Lines(), (QStringList{"begin", "", "end."}));
    EXPECT_FALSE(f.Modified());

    f.Tabs()->setCurrentIndex(0);
    memo->setFocus();
    // A key typed into the editor on the code tab marks the window modified and reaches the code
    // text.
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(f.GetCode()->Text().startsWith(QLatin1Char('x')));
}

namespace {

// The first text of a page, by its absolute place.
TpgnCustomMemoView* firstText(TpgnReportPage* Page)
{
    // Walks AllObjects in its order and skips unnamed texts; returns nullptr when the page has no
    // named text.
    for (TpgnComponent* c : Page->AllObjects())
        if (auto* m = dynamic_cast<TpgnCustomMemoView*>(c); m && !m->Name().isEmpty())
            return m;
    return nullptr;
}

} // namespace

TEST_F(DesignerWindow, EditPageInThePreviewWritesTheMovedTextBack)
{
    // Number formats stay pinned to the point settings until the test ends.
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    // Made after the start-ups, so that it has its band engine.
    TpgnReport sample(nullptr);
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    ASSERT_TRUE(sample.LoadFromFile(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm"), true));
    pgnsample::installSampleAnchor(sample, items.get());
    sample.EngineOptions()->SetNewSilentMode(simSilent);
    TpgnPreview preview;
    preview.SetReport(&sample);
    preview.SetPreviewPages(sample.PreviewPages());
    sample.SetPreview(&preview);
    preview.resize(800, 600);
    ASSERT_TRUE(sample.PrepareReport(true)) << sample.Errors().Text().toStdString();
    preview.Init();
    // The text's name, its absolute left and the page's object count are taken before editing so
    // they can be compared afterwards.
    TpgnCustomMemoView* text = firstText(sample.PreviewPages()->GetPage(0));
    ASSERT_TRUE(text);
    const QString name = text->Name();
    const double left = text->AbsLeft();
    const int objects = static_cast<int>(sample.PreviewPages()->GetPage(0)->AllObjects().size());

    int shown = 0;
    // mrYes answers the save question asked when the preview designer closes, so the change is
    // written back.
    answer = mrYes;
    // The hook runs in place of showing the modal dialog. It finds the designer, checks that it
    // edits a separate report with one page, moves the text 10 to the right and closes; without a
    // designer it returns mrCancel.
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        ++shown;
        auto* f = Dialog.findChild<TpgnDesignerForm*>();
        EXPECT_TRUE(f);
        if (!f)
            return mrCancel;
        EXPECT_TRUE(f->IsPreviewDesigner());
        EXPECT_EQ(f->Rep()->PagesCount(), 1);
        EXPECT_NE(f->Rep(), &sample);
        TpgnComponent* moved = f->Rep()->FindObject(name);
        EXPECT_TRUE(moved);
        if (moved) {
            EXPECT_EQ(moved->Parent(), f->Page()) << "views sit on the page, out of their bands";
            moved->SetLeft(moved->Left() + 10);
            f->OnModify(f->Workspace());
            // Undo and redo replace the page object; the one held at the end is written back.
            f->UndoCmdExecute();
            f->RedoCmdExecute();
        }
        f->close();
        return mrOk;
    });
    // Edit opens the designer on the current preview page; the hook must run exactly once.
    preview.Edit();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes to preview page?")});
    TpgnReportPage* page = sample.PreviewPages()->GetPage(0);
    TpgnComponent* after = page ? page->FindObject(name) : nullptr;
    ASSERT_TRUE(after);
    // On the written-back page the text sits 10 further right, and the page has no more objects
    // than before.
    EXPECT_EQ(after->AbsLeft(), left + 10);
    EXPECT_LE(static_cast<int>(page->AllObjects().size()), objects);
}

TEST_F(DesignerWindow, EditingPastingAndExpressionsGoThroughTheirRegistries)
{
    TpgnDesignerForm& f = open();
    loadSample();
    TpgnComponent* memo = find("Memo1");
    ASSERT_TRUE(memo);

    // Component editor: the text's own editor runs its dialog's slot, and an OK records a snapshot;
    // an object that may not be edited is left. The dialog's own slot goes back afterwards, for the
    // tests that open it.
    TpgnDialogSlot& memoSlot = pgnDialogTable().Editors[QStringLiteral("TpgnMemoEditorForm")];
    // The registered slot is copied so that it can be put back at the end.
    const TpgnDialogSlot registered = memoSlot;
    // The slot sets the text edited on any custom memo and reports OK; any other object makes it
    // return false.
    memoSlot = [](rtl::Persistent* Value) {
        auto* edited = dynamic_cast<TpgnCustomMemoView*>(Value);
        if (!edited)
            return false;
        edited->Memo()->SetText(QStringLiteral("edited"));
        return true;
    };
    auto* text = dynamic_cast<TpgnCustomMemoView*>(memo);
    ASSERT_TRUE(text);
    f.SelectedObjects() = {memo};
    f.OnEditObject();
    // The memo keeps the text with a CRLF line end, and the OK adds one snapshot to the one from
    // loading.
    EXPECT_EQ(text->Memo()->Text(), QStringLiteral("edited\r\n"));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 2);
    // With rfDontEdit set, the editor is not run and the text stays.
    memo->SetRestrictions({rfDontEdit});
    f.OnEditObject();
    EXPECT_EQ(text->Memo()->Text(), QStringLiteral("edited\r\n"));
    memoSlot = registered;

    // Paste is offered while the clipboard holds objects, and on the code tab.
    SetClipboard(QStringLiteral("plain text"));
    f.ClipboardTimer();
    EXPECT_FALSE(f.Button(QStringLiteral("PasteB"))->isEnabled());
    f.SelectedObjects() = {memo};
    f.Clipboard()->Copy();
    f.ClipboardTimer();
    EXPECT_TRUE(f.Button(QStringLiteral("PasteB"))->isEnabled());
    // Paste makes Memo2; the click that places it records the third undo entry.
    f.PasteCmdExecute();
    EXPECT_TRUE(find("Memo2"));
    f.Workspace()->MouseMove(Qt::NoModifier, 40, 40); // the pasted text follows the mouse
    f.Workspace()->MouseUp(Qt::LeftButton, Qt::NoModifier, 40, 40); // until a click places it
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 3);
    // On the code tab, plain text is enough to enable Paste.
    SetClipboard(QStringLiteral("plain text"));
    f.Tabs()->setCurrentIndex(0);
    f.ClipboardTimer();
    EXPECT_TRUE(f.Button(QStringLiteral("PasteB"))->isEnabled());

    // The expression editor's slot: empty answers "", OK answers the edited text.
    EXPECT_EQ(f.InsertExpression(QStringLiteral("1 + 2")), QString());
    pgnDialogTable().TpgnExprEditorForm = [](QWidget*, QString& Expr) {
        Expr += QStringLiteral(" + 3");
        return true;
    };
    EXPECT_EQ(f.InsertExpression(QStringLiteral("1 + 2")), QStringLiteral("1 + 2 + 3"));
    pgnDialogTable().TpgnExprEditorForm = [](QWidget*, QString&) { return false; };
    EXPECT_EQ(f.InsertExpression(QStringLiteral("1")), QString());
    // The slot is reset so other tests find none.
    pgnDialogTable().TpgnExprEditorForm = nullptr;
}

TEST_F(DesignerWindow, FileCommandsRecentListTemplatesAndSaveFilter)
{
    TpgnDesigner comp(nullptr);
    comp.TemplateDir = QStringLiteral(".");
    TpgnDesignerForm& f = open();
    // A recent file that no longer exists: the error, and still a usable report.
    f.OpenRecentFile(dir.filePath(QStringLiteral("gone.qtm")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Couldn't load file")});
    EXPECT_EQ(tabTexts(f.Tabs()), (QStringList{"Code", "Data", "Page1"}));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 1);

    // At most 8, never twice, the last used last; the menu shows them newest first at its end.
    for (int i = 0; i < 10; ++i)
        f.UpdateRecentFiles(QStringLiteral("/r/%1.qtm").arg(i));
    f.UpdateRecentFiles(QStringLiteral("/r/5.qtm"));
    EXPECT_EQ(f.RecentFiles().CommaText(), QStringLiteral("/r/2.qtm,/r/3.qtm,/r/4.qtm,/r/6.qtm,/r/7.qtm,/r/8.qtm,/r/9.qtm,/r/5.qtm"));
    // The recent items are the last eight actions of the file menu, newest first: 5 sits eight
    // from the end, and the oldest, 2, comes last.
    const QList<QAction*> items = f.FileMenu()->actions();
    ASSERT_GE(items.size(), 8);
    EXPECT_EQ(items.at(items.size() - 8)->text(), QStringLiteral("/r/5.qtm"));
    EXPECT_EQ(items.back()->text(), QStringLiteral("/r/2.qtm"));
    EXPECT_EQ(items.back()->data().toInt(), 100);

    // Saving without a file name always asks; with a save filter and no compressor the dialog
    // offers two entries, and the second hands the report over without renaming it.
    QString filterSeen;
    int saved = 0;
    // The save filter's pattern is added after the report's own, and its callback receives the
    // report when the filter is chosen.
    TpgnDesignerSaveFilter filter{QStringLiteral("Other (*.oth)|*.oth"),
                                  [&](TpgnReport*, const QString&) { ++saved; }};
    pgnDesignerSaveFilter() = &filter;
    // The dialog starts at index 1, the report format, and chooses entry 2. The filter's callback
    // runs in place of writing, so the report keeps no file name, and the window becomes
    // unmodified.
    pgnDesignerFileDialogs().Save = [&](QWidget*, const QString&, const QString& Filter, const QString& Ext,
                                        int& Index) {
        filterSeen = Filter;
        EXPECT_EQ(Ext, QStringLiteral("qtm"));
        EXPECT_EQ(Index, 1);
        Index = 2;
        return QStringLiteral("/x/out.oth");
    };
    f.SetModified(true);
    EXPECT_TRUE(f.SaveFile(false, false));
    EXPECT_EQ(filterSeen, QStringLiteral("Report (*.qtm)|*.qtm|Other (*.oth)|*.oth"));
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(report.FileName().isEmpty());
    EXPECT_FALSE(f.Modified());
    // An empty name from the dialog counts as cancel.
    pgnDesignerFileDialogs().Save = [](QWidget*, const QString&, const QString&, const QString&, int&) {
        return QString();
    };
    f.SetModified(true);
    EXPECT_FALSE(f.SaveFile(false, false)) << "a cancelled dialog writes nothing";
    EXPECT_TRUE(f.Modified());

    // Templates beside the program when the folder is "."; NormalDir's cases.
    testsupport::writeFile(dir, QStringLiteral("a.qtm"), "<?xml version=\"1.0\"?>");
    testsupport::writeFile(dir, QStringLiteral("b.txt"), "x");
    const QString saved_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    report.SetIsDesigning(true);
    rtl::StringList list;
    f.GetTemplateList(list);
    EXPECT_EQ(list.CommaText(), QDir::currentPath() + QStringLiteral("/a.qtm"));
    QDir::setCurrent(saved_dir);
    // NormalDir adds a slash to a folder name without one and turns a single letter into a drive
    // root; empty names and names ending in a colon or slash stay as they are.
    const struct
    {
        const char* in;
        const char* out;
    } dirs[] = {{"", ""}, {"/tmp/", "/tmp/"}, {"c:", "c:"}, {"d", "d:/"}, {"/tmp", "/tmp/"}, {"ab", "ab/"}};
    for (const auto& d : dirs)
        EXPECT_EQ(TpgnDesignerForm::NormalDir(QString::fromLatin1(d.in)), QString::fromLatin1(d.out)) << d.in;
}

TEST_F(DesignerWindow, ZoomBoxWheelAndPositionTexts)
{
    TpgnDesignerForm& f = open();
    const struct
    {
        double set;
        double want;
        const char* text;
    } scales[] = {{0, 1, "100%"}, {25, 20, "2000%"}, {0.333, 0.333, "33%"}, {-1, 1, "100%"}};
    for (const auto& c : scales) {
        f.SetScale(c.set);
        EXPECT_EQ(f.Scale(), c.want) << c.set;
        EXPECT_EQ(f.ScaleCB()->currentText(), QString::fromLatin1(c.text)) << c.set;
    }
    // The edited text "1 50 %" is read as 150 percent, so the scale becomes 1.5.
    f.ScaleCB()->setEditText(QStringLiteral("1 50 %"));
    f.ScaleCBClick();
    EXPECT_EQ(f.Scale(), 1.5);
    EXPECT_EQ(f.ScaleCB()->currentText(), QStringLiteral("150%"));
    f.resize(988, 610);
    // Entry 6 is Page width: the scale is the scroll box width less 40, divided by 210*96/25.4
    // (about 793.7), rounded to two decimals. A width of 834 would give 1.00.
    f.ScaleCB()->setCurrentIndex(6);
    f.ScaleCBClick();
    EXPECT_EQ(f.Scale(), std::lround((f.ScrollBox()->width() - 40) / (210 * 96 / 25.4) * 100) / 100.0);

    f.SetScale(1);
    // The wheel zooms only with Ctrl held: a step of 2 gives 1.1, and a large step down stops at
    // 0.3.
    f.FormMouseWheel(Qt::NoModifier, 2);
    EXPECT_EQ(f.Scale(), 1);
    f.FormMouseWheel(Qt::ControlModifier, 2);
    EXPECT_NEAR(f.Scale(), 1.1, 1e-12);
    f.FormMouseWheel(Qt::ControlModifier, -40);
    EXPECT_EQ(f.Scale(), 0.3);

    f.SetUnits(duCM);
    f.SelectedObjects() = {find("Page1")};
    // With only the page selected, a position of one and two pg1cm reads 1.00; 2.00, with no size
    // text, and the top ruler moves to the left edge converted by 2.54/96.
    f.OnNotifyPosition(TpgnRect{pg1cm, 2 * pg1cm, 0, 0});
    EXPECT_EQ(f.Coord1(), QStringLiteral("1.00; 2.00"));
    EXPECT_EQ(f.Coord2(), QString()) << "only the page selected";
    EXPECT_EQ(f.TopRuler()->RulePosition(), 2.54 / 96 * pg1cm);
    f.SetUnits(duChars);
    // In character units, 20 across and 40 down both read 2.00, so the two axes use different
    // steps.
    f.OnNotifyPosition(TpgnRect{20, 40, 30, 35});
    EXPECT_EQ(f.Coord1(), QStringLiteral("2.00; 2.00"));
}

TEST_F(DesignerWindow, APageRenamedInTheInspectorGetsItsNewTabText)
{
    TpgnDesignerForm& f = open();
    // A rename reported by the workspace leaves the tab text, while the same report from the
    // inspector renames the tab; each OnModify records a snapshot, giving three entries with the
    // opening one.
    f.Page()->SetName(QStringLiteral("Invoice"));
    f.OnModify(f.Workspace());
    EXPECT_EQ(tabTexts(f.Tabs()).last(), QStringLiteral("Page1")) << "the surface does not rename tabs";
    f.OnModify(f.Inspector());
    EXPECT_EQ(tabTexts(f.Tabs()), (QStringList{"Code", "Data", "Invoice"}));
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Invoice"));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), 3);
}

TEST_F(DesignerWindow, ARightButtonReleaseOnTheTabsOpensTheTabMenu)
{
    TpgnDesignerForm& f = open();
    f.show();
    // A left click leaves the tab menu hidden; a right click shows it with the page commands.
    QTest::mouseClick(f.Tabs(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(f.TabPopup()->isVisible());
    QTest::mouseClick(f.Tabs(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(f.TabPopup()->isVisible());
    QStringList texts;
    for (QAction* a : f.TabPopup()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"New Page", "New Dialog", "Delete Page", "Page Settings..."}));
    f.TabPopup()->hide();
}

// ---- the docked object inspector ----

namespace {

int inspectorRow(TpgnObjectInspector& Insp, const QString& Name)
{
    // Returns -1 when no row has the name.
    for (int i = 0; i < Insp.RowCount(); ++i)
        if (Insp.Row(i)->Editor->GetName() == Name)
            return i;
    return -1;
}

// A left click on the surface in the middle of Obj.
void clickOnSurface(TpgnDesignerForm& F, TpgnComponent* Obj, Qt::MouseButton Button = Qt::LeftButton)
{
    TpgnDesignerWorkspace* ws = F.Workspace();
    // The centre of Obj in page units times the workspace scale gives the surface point; a press
    // and release there select the object, and with the right button they also open the page menu.
    const double x = (Obj->AbsLeft() + Obj->Width() / 2) * ws->Scale();
    const double y = (Obj->AbsTop() + Obj->Height() / 2) * ws->Scale();
    ws->MouseDown(Button, {}, x, y);
    ws->MouseUp(Button, {}, x, y);
}

void typeValue(TpgnObjectInspector& Insp, const QString& Row, const QString& Text)
{
    // Selecting a row puts its value in Edit1; the typed text replaces all of it, and Return
    // applies it.
    Insp.SetItemIndex(inspectorRow(Insp, Row));
    Insp.Edit1->selectAll();
    QTest::keyClicks(Insp.Edit1, Text);
    QTest::keyClick(Insp.Edit1, Qt::Key_Return);
}

} // namespace

TEST_F(DesignerWindow, TheInspectorEditsTheSurfacesSelectionAndUndoNeverTouchesTheFreedText)
{
    TpgnDesignerForm& f = open();
    loadSample();
    f.show();
    TpgnObjectInspector& insp = *f.Inspector();
    // The inspector is docked in LeftDockTB, and with nothing selected it inspects the page.
    EXPECT_EQ(insp.parentWidget()->objectName(), QStringLiteral("LeftDockTB"));
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{f.Page()}) << "the page stands for no selection";

    TpgnComponent* memo = find("Memo1");
    ASSERT_TRUE(memo);
    clickOnSurface(f, memo);
    ASSERT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{memo});
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{memo});
    EXPECT_EQ(insp.ObjectsCB->currentText(), QStringLiteral("Memo1: TpgnMemoView"));
    EXPECT_GE(insp.ObjectsCB->findText(QStringLiteral("Picture1: TpgnPictureView")), 0) << "the page's objects";

    // Lengths are shown in the window's units.
    insp.SetItemIndex(inspectorRow(insp, QStringLiteral("Left")));
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("1.06")) << "40 pixels in centimetres";
    f.SetUnits(duPixels);
    insp.SetItemIndex(inspectorRow(insp, QStringLiteral("Left")));
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("40"));

    const int undo = f.UndoBuffer()->UndoCount();
    // Typing 120 and Return writes the value, marks the window modified and records one snapshot.
    typeValue(insp, QStringLiteral("Left"), QStringLiteral("120"));
    EXPECT_EQ(memo->Left(), 120);
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(f.Button(QStringLiteral("SaveB"))->isEnabled());
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1) << "one snapshot per applied value";
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("120"));

    // Undo reloads the report: the text the inspector showed is freed, the page is shown instead.
    f.UndoCmdExecute();
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{f.Page()});
    EXPECT_EQ(insp.ObjectsCB->currentText(), QStringLiteral("Page1: TpgnReportPage"));
    insp.repaint();
    TpgnComponent* restored = find("Memo1");
    ASSERT_TRUE(restored);
    clickOnSurface(f, restored);
    insp.SetItemIndex(inspectorRow(insp, QStringLiteral("Left")));
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("1.06")) << "the old value, in the report pages' centimetres";

    // A value the property cannot hold writes nothing and records nothing.
    const int before = f.UndoBuffer()->UndoCount();
    // abc is refused with one message; Left, the undo count and the edit text keep their values.
    typeValue(insp, QStringLiteral("Left"), QStringLiteral("abc"));
    EXPECT_EQ(restored->Left(), 40);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), before);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("1.06"));
    f.close();
}

TEST_F(DesignerWindow, ClosingAppliesAValueTypedIntoTheInspectorFirst)
{
    TpgnDesignerForm& f = open();
    loadSample();
    f.show();
    TpgnObjectInspector& insp = *f.Inspector();
    TpgnComponent* memo = find("Memo1");
    clickOnSurface(f, memo);
    // The new name is typed without Return; closing applies it first and then asks to save, and
    // Cancel keeps the window open with the name applied.
    insp.SetItemIndex(inspectorRow(insp, QStringLiteral("Name")));
    insp.Edit1->selectAll();
    QTest::keyClicks(insp.Edit1, QStringLiteral("Total"));
    answer = mrCancel;
    EXPECT_FALSE(f.close());
    EXPECT_EQ(memo->Name(), QStringLiteral("Total"));
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(asked.last(), QStringLiteral("Save changes to sample.qtm?"));
    EXPECT_EQ(insp.ObjectsCB->currentText(), QStringLiteral("Total: TpgnMemoView"));
}

TEST_F(DesignerWindow, TheInspectorsObjectChoiceBecomesTheWholeSelection)
{
    TpgnDesignerForm& f = open();
    loadSample();
    TpgnObjectInspector& insp = *f.Inspector();
    clickOnSurface(f, find("Memo1"));
    TpgnComponent* picture = find("Picture1");
    // Choosing Picture1 in the object box replaces the whole selection, on the surface too,
    // without modifying the report.
    insp.ObjectsCB->setCurrentIndex(insp.ObjectsCB->findText(QStringLiteral("Picture1: TpgnPictureView")));
    EXPECT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{picture});
    EXPECT_EQ(f.Workspace()->SelectedCount(), 1);
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{picture});
    EXPECT_FALSE(f.Modified()) << "choosing is no change";
}

TEST_F(DesignerWindow, ADoubleClickOnAnEventRowWritesTheHandlerIntoTheCodeTab)
{
    TpgnDesignerForm& f = open();
    loadSample();
    f.show();
    TpgnObjectInspector& insp = *f.Inspector();
    auto* memo = dynamic_cast<TpgnMemoView*>(find("Memo1"));
    ASSERT_TRUE(memo);
    clickOnSurface(f, memo);
    // Tab 1 of the inspector lists events. A double click on OnBeforePrint names the handler after
    // the object and the event, puts an empty procedure before the main block, switches to the
    // code tab and records one snapshot.
    insp.Tabs->setCurrentIndex(1);
    insp.SetItemIndex(inspectorRow(insp, QStringLiteral("OnBeforePrint")));
    ASSERT_GE(insp.ItemIndex(), 0);
    const int undo = f.UndoBuffer()->UndoCount();
    QTest::mouseDClick(insp.Edit1, Qt::LeftButton);

    EXPECT_EQ(memo->OnBeforePrint(), QStringLiteral("Memo1OnBeforePrint"));
    EXPECT_EQ(f.Page(), nullptr) << "the code tab is shown";
    EXPECT_EQ(f.Tabs()->currentIndex(), 0);
    EXPECT_EQ(f.GetCode()->Text(), QStringLiteral("procedure Memo1OnBeforePrint(Sender: TpgnComponent);\n"
                                                  "begin\n\nend;\n\nbegin\n\nend.\n"));
    EXPECT_EQ(report.ScriptText()->Text(), f.GetCode()->Text()) << "the snapshot holds the new script";
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1);
    auto* code = dynamic_cast<TktSyntaxMemo*>(f.CodeWindow()->Control());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->GetPos(), QPoint(3, 3)) << "column 3 of the empty body line";

    // The handler is offered for other events of its type; a second double click only moves the caret.
    auto list = pgnCreatePropertyList({memo}, &f);
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetPropertyItem(i)->Editor->GetName() == QStringLiteral("OnAfterPrint")) {
            TpgnPropertyEditor& editor = *list->GetPropertyItem(i)->Editor;
            editor.GetValues();
            EXPECT_TRUE(editor.Values().contains(QStringLiteral("Memo1OnBeforePrint")));
        }
    code->SetPos(1, 1);
    QTest::mouseDClick(insp.Edit1, Qt::LeftButton);
    EXPECT_EQ(code->GetPos(), QPoint(1, 3));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1);
    f.close();
}

TEST_F(DesignerWindow, KeysTheInspectorLeavesGoToTheWindow)
{
    TpgnDesignerForm& f = open();
    ASSERT_TRUE(f.Page());
    QTest::keyClick(f.Inspector(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(f.Page(), nullptr) << "Ctrl+E shows the code tab";
}

TEST_F(DesignerWindow, TheSurfacesContextMenuComesFromTheComponentEditor)
{
    TpgnDesignerForm& f = open();
    loadSample();
    f.show();
    auto* memo = dynamic_cast<TpgnMemoView*>(find("Memo1"));
    ASSERT_TRUE(memo);
    // A right click selects the memo and opens the page menu, whose first entries come from the
    // memo's component editor.
    clickOnSurface(f, memo, Qt::RightButton);
    ASSERT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{memo});
    QMenu* menu = f.PagePopup();
    EXPECT_TRUE(menu->isVisible());
    QStringList captions;
    QAction* wordWrap = nullptr;
    for (QAction* a : menu->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == QStringLiteral("Word Wrap"))
            wordWrap = a;
    }
    EXPECT_EQ(captions.mid(0, 4), (QStringList{"Edit...", "-", "Shift", "Shift When Overlapped"}));
    EXPECT_TRUE(menu->actions().front()->isEnabled()) << "a text has an editor";
    ASSERT_TRUE(wordWrap);
    const bool wrap = memo->WordWrap();
    const int undo = f.UndoBuffer()->UndoCount();
    // Triggering Word Wrap flips the memo's setting and records one snapshot.
    wordWrap->trigger();
    EXPECT_EQ(memo->WordWrap(), !wrap);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1);
    EXPECT_TRUE(f.Modified());
    menu->hide();

    // A line has no dialog: "Edit..." is offered disabled.
    auto* line = new TpgnLineView(find("MasterData1"));
    f.SelectedObjects() = {line};
    f.PagePopupPopup(5, 5);
    EXPECT_FALSE(f.PagePopup()->actions().front()->isEnabled());
    QStringList items;
    for (QAction* a : f.PagePopup()->actions())
        items << a->text();
    const qsizetype stretch = items.indexOf(QStringLiteral("Stretch"));
    ASSERT_GE(stretch, 0);
    EXPECT_EQ(items.at(stretch + 2), QStringLiteral("Cut")) << "the editor's items come before the standard ones";
    f.PagePopup()->hide();
    f.close();
}

TEST_F(DesignerWindow, AComponentEditorThatRaisesShowsItsMessageAndChangesNothing)
{
    TpgnDesignerForm& f = open();
    loadSample();
    TpgnComponent* memo = find("Memo1");
    clickOnSurface(f, memo);
    // Both editor slots throw; the window shows each exception's message and records no snapshot.
    auto raise = [](rtl::Persistent*) -> bool { throw rtl::Exception(QStringLiteral("no dialog here")); };
    // The dialogs' own slots go back afterwards, for the tests that open them.
    TpgnDialogSlot& memoSlot = pgnDialogTable().Editors[QStringLiteral("TpgnMemoEditorForm")];
    TpgnDialogSlot& formatSlot = pgnDialogTable().Editors[QStringLiteral("TpgnFormatEditorForm")];
    const TpgnDialogSlot registered[] = {memoSlot, formatSlot};
    memoSlot = raise;
    formatSlot = raise;
    const int undo = f.UndoBuffer()->UndoCount();

    // A double click on the surface runs the selected memo's editor, and the menu's Display Format
    // item runs the format editor.
    f.Workspace()->DblClick();
    f.PagePopupPopup(5, 5);
    for (QAction* a : f.PagePopup()->actions())
        if (a->text() == QStringLiteral("Display Format..."))
            a->trigger();
    f.PagePopup()->hide();
    EXPECT_EQ(asked, (QStringList{"no dialog here", "no dialog here"}));
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo);
    EXPECT_FALSE(f.Modified());
    // The registered slots are put back.
    memoSlot = registered[0];
    formatSlot = registered[1];
}

TEST_F(DesignerWindow, TheInspectorsSplittersRoundTripThroughTheSettings)
{
    const QString section = QStringLiteral("TpgnObjectInspector");
    {
        TpgnDesignerForm& f = open();
        // Tall enough that the inspector, below the report tree and the tool bars, holds 90.
        f.resize(988, 760);
        f.show();
        // SaveState writes both splitter positions under the TpgnObjectInspector section.
        f.Inspector()->SetSplitterPos(77);
        f.Inspector()->SetSplitter1Pos(90);
        f.SaveState();
    }
    {
        rtl::IniFile ini(report.IniFile());
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("SplitPos"), -1), 77);
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Split1Pos"), -1), 90);
    }
    {
        TpgnDesignerForm& f = open();
        // A window that was never shown saves the stored positions unchanged, and showing it
        // applies them.
        f.SaveState();
        rtl::IniFile ini(report.IniFile());
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("SplitPos"), -1), 77) << "a window never shown keeps them";
        f.resize(988, 760);
        f.show();
        EXPECT_EQ(f.Inspector()->SplitterPos(), 77);
        EXPECT_EQ(f.Inspector()->Splitter1Pos(), 90);
    }
    // Out of the inspector's size: half its width, and 65 for the hint panel.
    const struct
    {
        int split;
        int split1;
    } cases[] = {{5000, 5}, {-3, 5000}};
    for (const auto& c : cases) {
        {
            rtl::IniFile ini(report.IniFile());
            // Each case writes one position that is too large and one that is out of range the
            // other way.
            ini.WriteInteger(section, QStringLiteral("SplitPos"), c.split);
            ini.WriteInteger(section, QStringLiteral("Split1Pos"), c.split1);
            ini.UpdateFile();
        }
        TpgnDesignerForm& f = open();
        f.show();
        EXPECT_EQ(f.Inspector()->SplitterPos(), f.Inspector()->width() / 2) << c.split;
        EXPECT_EQ(f.Inspector()->Splitter1Pos(), 65) << c.split1;
    }
}

TEST_F(DesignerWindow, OnlyALivingWindowAnswersTheDesignerHooks)
{
    TpgnDesignerForm& first = open();
    first.SetUnits(duInches);
    {
        TpgnReport other(nullptr);
        other.SetIniFile(dir.filePath(QStringLiteral("other.ini")));
        TpgnDesignerForm second(nullptr, &other);
        second.FormShow(&second);
        // The newest window takes the designer hooks, answering with its own units and its
        // report's styles.
        second.SetUnits(duPixels);
        EXPECT_EQ(pgnDesignerHooks().CurrentUnits(), duPixels) << "the newest window answers";
        EXPECT_EQ(pgnDesignerHooks().Styles(), other.Styles());
    }
    // Once the second window is gone, the hooks point at the first again, and freeing the last
    // window clears them.
    ASSERT_TRUE(pgnDesignerHooks().Units);
    EXPECT_EQ(pgnDesignerHooks().CurrentUnits(), duInches) << "the first window takes the hooks back";
    EXPECT_EQ(pgnDesignerHooks().Styles(), report.Styles());
    form.reset();
    EXPECT_FALSE(pgnDesignerHooks().Units);
    EXPECT_FALSE(pgnDesignerHooks().ShowCode);
}

TEST_F(DesignerWindow, TheWindowWithItsInspectorAsItLooks)
{
    TpgnDesignerForm& f = open();
    loadSample();
    f.resize(988, 700);
    f.show();
    clickOnSurface(f, find("Memo1"));
    testsupport::saveGrab(f, "designer_window_inspector.png");
    EXPECT_GT(f.Inspector()->RowCount(), 20);
    // The report tree takes the upper half of the left dock, the inspector the rest.
    const int dock = f.Inspector()->parentWidget()->height();
    EXPECT_GT(dock, 500);
    EXPECT_NEAR(f.ReportTree()->height(), dock / 2, 4);
    EXPECT_GE(f.Inspector()->height() + f.ReportTree()->height(), dock - 8);
    f.close();
}

TEST_F(DesignerWindow, ANudgeOfSeveralObjectsShowsTheirNewPlaceWithoutBuildingTheInspectorsRowsAgain)
{
    TpgnDesignerForm& f = open();
    loadSample();
    f.show();
    f.SetUnits(duPixels);
    TpgnObjectInspector& insp = *f.Inspector();
    clickOnSurface(f, find("Memo1"));
    // Select all takes the band's objects, Memo1 and Picture1.
    f.SelectAllCmdExecute(); // the band's objects
    ASSERT_EQ(f.SelectedObjects(), (std::vector<TpgnComponent*>{find("Memo1"), find("Picture1")}));
    insp.SetItemIndex(inspectorRow(insp, QStringLiteral("Left")));
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("40"));
    // Rebuilds counts how often the inspector has built its rows.
    const int rebuilds = insp.Rebuilds();
    const int undo = f.UndoBuffer()->UndoCount();

    // Ctrl+Right moves both objects by one pixel; the move is recorded once, the rows stay, and
    // the Left row shows 41.
    QTest::keyClick(f.Workspace(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(find("Memo1")->Left(), 41);
    EXPECT_EQ(find("Picture1")->Left(), 201);
    EXPECT_EQ(f.UndoBuffer()->UndoCount(), undo + 1) << "the release records the move";
    EXPECT_EQ(insp.Rebuilds(), rebuilds) << "the same objects: their rows stay";
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("41")) << "the value shown is the new one";

    // Undo replaces every object: the page is inspected, its rows built anew.
    f.UndoCmdExecute();
    EXPECT_GT(insp.Rebuilds(), rebuilds);
    EXPECT_EQ(find("Memo1")->Left(), 40);
    f.RedoCmdExecute();
    EXPECT_EQ(find("Memo1")->Left(), 41);
    f.close();
}

TEST_F(DesignerWindow, CodeWrittenSinceTheLastChangeComesBackWithRedo)
{
    TpgnDesignerForm& f = open();
    loadSample();
    find("Memo1")->SetLeft(300);
    f.OnModify(f.Workspace());
    // The code lines are taken after the move's snapshot, and the inserted line is written without
    // any OnModify.
    const QStringList loaded = f.CodeWindow()->Lines();
    // Code written after the move records no snapshot of its own.
    QStringList written = loaded;
    written.insert(1, QStringLiteral("  ShowMessage('x');"));
    f.CodeWindow()->SetLines(written);

    // Undo and then Redo return the move together with the line written after it.
    f.UndoCmdExecute();
    EXPECT_EQ(find("Memo1")->Left(), 40);
    f.RedoCmdExecute();
    EXPECT_EQ(find("Memo1")->Left(), 300);
    EXPECT_EQ(f.CodeWindow()->Lines(), written) << "the state undone included the code";

    // Without code written since, Undo and Redo bring back the recorded states alone.
    f.UndoCmdExecute();
    f.RedoCmdExecute();
    EXPECT_EQ(find("Memo1")->Left(), 300);
    EXPECT_EQ(f.CodeWindow()->Lines(), written);
}
