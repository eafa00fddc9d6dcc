// The sample designer host: its set-up opens the committed template over the sample's data set,
// the data tree lists the fields, a field dropped on a band becomes a text in it, Preview builds
// the pages of the committed prepared report, and nothing is logged on the way, closing included.

#include "designer/controls/pgnHelperControls.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/trees/pgnDataTree.h"
#include "designer/window/pgnDesgn.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassReport.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreviewForm.h"
#include "samples/pgnDesignSample.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidgetItem>

#include <memory>

namespace {

// Every message logged through Qt while it lives (the project's own warnings go there too), but
// the offscreen platform's notes on what it cannot do, which say nothing about the program.
class LoggedMessages
{
public:
    LoggedMessages()
    {
        FSeen = &Texts;
        FOld = qInstallMessageHandler(&LoggedMessages::Handle);
    }
    ~LoggedMessages()
    {
        qInstallMessageHandler(FOld);
        FSeen = nullptr;
    }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    QStringList Texts;

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& Text)
    {
        if (FSeen && !Text.startsWith(QLatin1String("This plugin does not support")) &&
            !Text.startsWith(QLatin1String("QStandardPaths:")))
            FSeen->append(Text);
    }
    static inline QStringList* FSeen = nullptr;
    static inline QtMessageHandler FOld = nullptr;
};

// The texts of every text object on each page of Pages, in page order.
QList<QStringList> pageTexts(TpgnCustomPreviewPages& Pages)
{
    QList<QStringList> result;
    for (int i = 0; i < Pages.GetCount(); ++i) {
        QStringList texts;
        for (TpgnComponent* c : Pages.GetPage(i)->AllObjects())
            if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(c))
                texts << memo->Text().trimmed();
        result << texts;
    }
    return result;
}

QStringList itemTexts(const QTreeWidgetItem* Node)
{
    QStringList result;
    for (int i = 0; Node && i < Node->childCount(); ++i)
        result << Node->child(i)->text(0);
    return result;
}

class DesignSample : public testsupport::DesignerWindowTest
{
protected:
    DesignSample() : DesignerWindowTest(true) {}
};

} // namespace

TEST_F(DesignSample, TheHostsReportListsItsDataDropsFieldsAndPreviewsTheCommittedPages)
{
    LoggedMessages logged;
    QString errors;
    std::unique_ptr<pgnsample::TDesignSample> sample =
        pgnsample::openDesignSample(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm"), &errors);
    ASSERT_TRUE(sample) << errors.toStdString();
    TpgnReport& report = *sample->Report;
    report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));

    // What the viewer shows of the committed prepared report.
    TpgnReport committed(nullptr);
    ASSERT_TRUE(committed.PreviewPages()->LoadFromFile(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg"), true));
    const QList<QStringList> expected = pageTexts(*committed.PreviewPages());
    ASSERT_EQ(expected.size(), 3);
    ASSERT_TRUE(expected[0].contains(QStringLiteral("Sample report, page 1")));

    QStringList fields;
    bool noDataShown = true;
    QList<QStringList> previewed;
    int anchorPage = 0;
    // The text the drop made, bound to the field: its data set (the objects are remade by every
    // undo, so nothing of them is kept).
    bool dropped = false;
    TpgnDataSet* droppedDataSet = nullptr;
    int designers = 0;
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        if (auto* preview = Dialog.findChild<TpgnPreviewForm*>()) {
            EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report.Timer()->isActive(); })) << "the build ended";
            previewed = pageTexts(*report.PreviewPages());
            if (auto* pages = dynamic_cast<TpgnPreviewPages*>(report.PreviewPages()))
                anchorPage = pages->GetAnchorPage(pgnsample::kAnchor);
            Dialog.resize(800, 600);
            Dialog.show();
            QCoreApplication::processEvents();
            testsupport::saveGrab(Dialog, "design_sample_preview.png");
            preview->close();
            return mrOk;
        }
        auto* form = Dialog.findChild<TpgnDesignerForm*>();
        if (!form)
            return mrCancel;
        ++designers;
        Dialog.resize(1100, 760);
        Dialog.show();
        QCoreApplication::processEvents();

        // The data tree: the data set "Items" with its six fields.
        TpgnDataTreeForm* tree = form->DataTree();
        noDataShown = tree->NoDataL()->isVisible();
        const auto itemsNode = [tree]() -> QTreeWidgetItem* {
            QTreeWidgetItem* root = tree->DataTree()->topLevelItem(0);
            return root ? root->child(0) : nullptr;
        };
        fields = itemTexts(itemsNode());

        form->PreviewCmdExecute();

        // A field dragged from the tree onto the data band becomes a text bound to it there.
        auto* band = dynamic_cast<TpgnMasterData*>(report.FindObject(QStringLiteral("MasterData1")));
        auto* surface = dynamic_cast<TDesignerWorkspace*>(form->Workspace());
        // The tree was filled again when the preview gave the report back.
        QTreeWidgetItem* items = itemsNode();
        if (items && items->childCount() == 6 && band && surface) {
            tree->DataTree()->setCurrentItem(items->child(5));
            std::unique_ptr<QMimeData> mime = tree->DataTree()->DragData();
            const double s = surface->Scale();
            const QPointF at((band->Left() + 560) * s + pgnSurfaceInset, (band->Top() + 4) * s + pgnSurfaceInset);
            surface->DragOver(mime.get(), at);
            surface->DragDrop(mime.get(), at);
            for (TpgnComponent* c : band->Objects())
                if (auto* memo = dynamic_cast<TpgnMemoView*>(c); memo && memo->Name() != QLatin1String("Amount") &&
                                                                  memo->DataField() == QLatin1String("Amount")) {
                    dropped = true;
                    droppedDataSet = memo->DataSet();
                }
        }
        QCoreApplication::processEvents();
        testsupport::saveGrab(Dialog, "design_sample.png");
        form->close();
        return mrOk;
    });
    report.DesignReport(true);

    EXPECT_EQ(designers, 1);
    EXPECT_FALSE(noDataShown);
    EXPECT_EQ(fields, (QStringList{"Chapter", "About", "Section", "Item", "Link", "Amount"}));
    EXPECT_EQ(previewed, expected);
    EXPECT_EQ(anchorPage, 3) << "the host's anchor is set while the designer's preview builds";
    EXPECT_TRUE(dropped) << "no text bound to Items.Amount was dropped into MasterData1";
    EXPECT_EQ(droppedDataSet, sample->Items.get());
    // Closing asked about the dropped text (the text store's phrase ends in a blank); nothing else
    // was said or logged.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes to sample.qtm?")});
    EXPECT_EQ(logged.Texts, QStringList());
}
