// Editing a prepared page in the designer from the preview. The objects of a prepared page share
// the names of the template objects they were printed from; every one of them must reach the
// designer and come back.

#include "designer/controls/pgnHelperControls.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/trees/pgnReportTree.h"
#include "designer/window/pgnDesgn.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreview.h"
#include "tests/designer/DesignerWindowFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int PrintedRows = 20;
const char* const PrintedNames[] = {"Memo1", "ItemsItem", "ItemsAmount"};

// A page as the engine prints one data band twenty times: twenty bands named MasterData1, each
// with three texts named as in the template, every text telling its row.
std::unique_ptr<TpgnReportPage> printedPage()
{
    auto page = std::make_unique<TpgnReportPage>(nullptr);
    page->SetName(QStringLiteral("Page1"));
    for (int r = 0; r < PrintedRows; ++r) {
        auto* band = new TpgnMasterData(page.get());
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 40 + 20 * r, 700, 20);
        for (int k = 0; k < 3; ++k) {
            auto* text = new TpgnMemoView(band);
            text->SetName(QString::fromLatin1(PrintedNames[k]));
            text->SetBounds(10 + 200 * k, 2, 150, 16);
            text->Memo()->SetText(QStringLiteral("%1 of row %2").arg(QLatin1String(PrintedNames[k])).arg(r + 1));
        }
    }
    return page;
}

struct PlacedText
{
    QString Name;
    double Left;
    double Top;
};

// Every text of the page by its text: its name and absolute place.
std::map<QString, PlacedText> placedTexts(TpgnComponent* Page)
{
    std::map<QString, PlacedText> texts;
    for (TpgnComponent* c : Page->AllObjects())
        if (auto* m = dynamic_cast<TpgnCustomMemoView*>(c))
            texts[m->Memo()->Text().trimmed()] = {m->Name(), m->AbsLeft(), m->AbsTop()};
    return texts;
}

int textCount(TpgnComponent* Page)
{
    int count = 0;
    for (TpgnComponent* c : Page->AllObjects())
        count += dynamic_cast<TpgnCustomMemoView*>(c) != nullptr;
    return count;
}

// What the designer opened by the preview's Edit shows of the page.
struct EditedPageSeen
{
    QString Page;      // the page's name
    QString TreeNode;  // the report tree's node of the page
    QString Inspector; // the inspector's entry of the selection, the page
    int SharedNames = 0; // names that more than one object of the designer's report carries
};

// Runs the preview's Edit on page PageNo and notes what the designer shows; closed unchanged.
EditedPageSeen editAndLook(TpgnPreview& Preview, int PageNo)
{
    Preview.SetPageNo(PageNo);
    EditedPageSeen seen;
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        auto* f = Dialog.findChild<TpgnDesignerForm*>();
        if (!f || !f->Page())
            return mrCancel;
        seen.Page = f->Page()->Name();
        const std::vector<TpgnComponent*>& shown = f->ReportTree()->Components();
        const auto at = std::find(shown.begin(), shown.end(), f->Page());
        if (at != shown.end())
            seen.TreeNode = f->ReportTree()->Nodes()[static_cast<size_t>(at - shown.begin())]->text(0);
        seen.Inspector = f->Inspector()->ObjectsCB->currentText();
        QHash<QString, int> names;
        for (TpgnComponent* c : f->Page()->Report()->AllObjects())
            if (++names[c->Name().toCaseFolded()] == 2)
                ++seen.SharedNames;
        f->close();
        return mrOk;
    });
    Preview.Edit();
    return seen;
}

class PreviewPageEdit : public testsupport::DesignerWindowTest
{
protected:
    PreviewPageEdit() : DesignerWindowTest(true)
    {
        report.EngineOptions()->SetNewSilentMode(simSilent);
        EXPECT_TRUE(report.PreviewPages()->LoadFromFile(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg"), true));
        std::unique_ptr<TpgnReportPage> printed = printedPage();
        report.PreviewPages()->ModifyPage(0, printed.get());
        preview.SetReport(&report);
        preview.SetPreviewPages(report.PreviewPages());
        report.SetPreview(&preview);
        preview.resize(800, 600);
        preview.Init();
    }
    ~PreviewPageEdit() override { report.SetPreview(nullptr); }

    TpgnReportPage* shown() { return report.PreviewPages()->GetPage(0); }

    TpgnReport report{nullptr};
    TpgnPreview preview;
};

} // namespace

TEST_F(PreviewPageEdit, EveryRepeatedObjectReachesTheDesignerAndComesBackUnderItsName)
{
    const std::map<QString, PlacedText> before = placedTexts(shown());
    ASSERT_EQ(before.size(), 60u);
    const QString moved = QStringLiteral("ItemsItem of row 7");
    ASSERT_TRUE(before.count(moved));

    int designed = 0;
    int inDesigner = 0;
    answer = mrYes;
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        ++designed;
        auto* f = Dialog.findChild<TpgnDesignerForm*>();
        if (!f || !f->Page())
            return mrCancel;
        inDesigner = textCount(f->Page());
        for (TpgnComponent* c : f->Page()->AllObjects())
            if (auto* m = dynamic_cast<TpgnCustomMemoView*>(c); m && m->Memo()->Text().trimmed() == moved) {
                m->SetLeft(m->Left() + 1);
                f->OnModify(f->Workspace());
            }
        f->close();
        return mrOk;
    });
    preview.Edit();
    EXPECT_EQ(designed, 1);
    EXPECT_EQ(inDesigner, 60);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes to preview page?")});

    // Written back: sixty texts, fifty-nine where they were, the moved one a pixel to the right,
    // each under the name it had.
    const auto check = [&](TpgnReportPage* Page, const char* Where) {
        ASSERT_TRUE(Page) << Where;
        const std::map<QString, PlacedText> after = placedTexts(Page);
        ASSERT_EQ(after.size(), 60u) << Where;
        int unmoved = 0;
        for (const auto& [text, was] : before) {
            const auto it = after.find(text);
            ASSERT_NE(it, after.end()) << Where << ": " << text.toStdString();
            const PlacedText& now = it->second;
            EXPECT_EQ(now.Name, was.Name) << Where << ": " << text.toStdString();
            EXPECT_EQ(now.Top, was.Top) << Where << ": " << text.toStdString();
            EXPECT_EQ(now.Left, text == moved ? was.Left + 1 : was.Left) << Where << ": " << text.toStdString();
            unmoved += now.Left == was.Left;
        }
        EXPECT_EQ(unmoved, 59) << Where;
    };
    check(shown(), "in the store");

    // Saved and opened again, the page keeps them.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("edited.qpg"));
    report.PreviewPages()->SaveToFile(file);
    TpgnReport reopened(nullptr);
    ASSERT_TRUE(reopened.PreviewPages()->LoadFromFile(file, true));
    check(reopened.PreviewPages()->GetPage(0), "in the saved file");

    // Closed without a change, the page stays as it is.
    asked.clear();
    platform::ScopedModalDialogHook untouched([&](QDialog& Dialog) {
        if (auto* f = Dialog.findChild<TpgnDesignerForm*>())
            f->close();
        return mrOk;
    });
    preview.Edit();
    EXPECT_TRUE(asked.isEmpty());
    check(shown(), "after closing unchanged");
}

// The designer shows the page it edits under a name: the name of the template page it was printed
// from, or, where the store holds no such name (a page read from a file or written in whole), the
// name a new page of its class gets. No object of the page shares the page's name meanwhile.
TEST_F(PreviewPageEdit, TheEditedPageShowsUnderItsNameInTheReportTreeAndTheInspector)
{
    QFile sampleFile(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg"));
    ASSERT_TRUE(sampleFile.open(QIODevice::ReadOnly));
    const QByteArray sample = sampleFile.readAll();
    // A file whose template page is named like the text at its head.
    const QByteArray pageTag("<sourcepages><TpgnReportPage ");
    ASSERT_TRUE(sample.contains(pageTag));
    QTemporaryDir dir;
    const QString crafted = dir.filePath(QStringLiteral("crafted.qpg"));
    {
        QFile out(crafted);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(sample).replace(pageTag, pageTag + "Name=\"Title\" "));
    }

    const struct
    {
        const char* What;
        QString Load; // empty: the page the fixture wrote in whole
        int PageNo;
        const char* Name;
    } cases[] = {
        {"a page written in whole", QString(), 1, "Page1"},
        {"a page of a file that keeps no template page name", QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg"), 2,
         "Page1"},
        {"a page of a file whose template page is named like a text", crafted, 2, "Title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.Load.isEmpty())
            preview.LoadFromFile(c.Load);
        ASSERT_GE(preview.PageCount(), c.PageNo);
        const EditedPageSeen seen = editAndLook(preview, c.PageNo);
        EXPECT_EQ(seen.Page, QString::fromLatin1(c.Name));
        EXPECT_EQ(seen.TreeNode, QString::fromLatin1(c.Name));
        EXPECT_EQ(seen.Inspector, QString::fromLatin1(c.Name) + QStringLiteral(": TpgnReportPage"));
        EXPECT_EQ(seen.SharedNames, 0);
    }

    // Built here, from the template page "Sheet": the prepared page carries that name.
    TpgnReport built(nullptr);
    auto* page = new TpgnReportPage(&built);
    page->SetName(QStringLiteral("Sheet"));
    auto* title = new TpgnReportTitle(page);
    title->SetName(QStringLiteral("ReportTitle1"));
    title->SetBounds(0, 0, 700, 40);
    auto* text = new TpgnMemoView(title);
    text->SetName(QStringLiteral("Memo1"));
    text->SetBounds(10, 10, 200, 20);
    text->Memo()->SetText(QStringLiteral("Built"));
    ASSERT_TRUE(built.PrepareReport(true)) << built.Errors().Text().toStdString();
    TpgnPreview builtPreview;
    builtPreview.SetReport(&built);
    builtPreview.SetPreviewPages(built.PreviewPages());
    built.SetPreview(&builtPreview);
    builtPreview.resize(800, 600);
    builtPreview.Init();
    ASSERT_EQ(builtPreview.PageCount(), 1);
    const EditedPageSeen seen = editAndLook(builtPreview, 1);
    built.SetPreview(nullptr);
    EXPECT_EQ(seen.Page, QStringLiteral("Sheet"));
    EXPECT_EQ(seen.TreeNode, QStringLiteral("Sheet"));
    EXPECT_EQ(seen.Inspector, QStringLiteral("Sheet: TpgnReportPage"));
    EXPECT_EQ(seen.SharedNames, 0);
}
