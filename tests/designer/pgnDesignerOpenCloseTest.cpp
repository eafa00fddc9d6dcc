// The designer window over reports that are odd or broken: a report built in code that holds its
// data set itself, files that do not read or are cut short, and the keys that may close it.

#include "tests/designer/DesignerWindowFixture.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassPage.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "platform/ModalDialog.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTest>

using testsupport::DesignerWindowFixture;

namespace {

class DesignerOpenClose : public DesignerWindowFixture
{
protected:
    ~DesignerOpenClose() override { pgnDesignerFileDialogs() = {}; }

    QStringList tabTexts() const
    {
        QStringList result;
        for (int i = 0; i < form->Tabs()->count(); ++i)
            result << form->Tabs()->tabText(i);
        return result;
    }

    QByteArray bytesOf(const QString& Path) const
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The window's save dialog is cancelled, each time adding "save" to saveAsked.
    void cancelSaveDialogs()
    {
        pgnDesignerFileDialogs().Save = [this](QWidget*, const QString&, const QString&, const QString&, int&) {
            saveAsked << QStringLiteral("save");
            return QString();
        };
    }

    // After an open that failed on File: an empty report that is no file's, File off the recent list.
    void expectAnEmptyReportOfNoFile(const QString& File) const
    {
        EXPECT_EQ(report.FileName(), QString());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Paginor - Untitled.qtm"));
        EXPECT_EQ(form->RecentFiles().IndexOf(File), -1);
        EXPECT_EQ(tabTexts(), QStringList({"Code", "Data", "Page1"}));
    }

    QStringList saveAsked;
};

} // namespace

TEST_F(DesignerOpenClose, AReportHoldingItsDataSetItselfOpensOnItsPages)
{
    // Built as hosts build reports in code: the data set's owner is the report, beside the pages.
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 20, 700, 40);
    auto* data = new TpgnDataPage(&report);
    data->SetName(QStringLiteral("Data"));
    auto* ds = new TpgnUserDataSet(&report);
    ds->SetName(QStringLiteral("CustomersDS"));
    ds->SetUserName(QStringLiteral("Customers"));
    report.DataSets()->Add(ds);

    TpgnDesignerForm& f = open();
    EXPECT_EQ(tabTexts(), QStringList({"Code", "Page1", "Data"}));
    EXPECT_EQ(f.Page(), page);
    EXPECT_EQ(f.Tabs()->currentIndex(), 1);
    EXPECT_EQ(report.Errors().Count(), 0);
    f.resize(988, 610);
    f.show();
    testsupport::saveGrab(f, "designer_report_holding_its_data_set.png");
    f.hide();

    // Tabs and pages stay in step: each tab shows its own page, the code tab none.
    f.TabChange(2);
    EXPECT_EQ(f.Page(), data);
    f.TabChange(0);
    EXPECT_EQ(f.Page(), nullptr);
    f.TabChange(1);
    EXPECT_EQ(f.Page(), page);
    EXPECT_EQ(f.Tabs()->currentIndex(), 1);

    // The data set stays the report's, and a new page gets the next tab.
    f.NewPageCmdExecute();
    EXPECT_EQ(tabTexts().size(), 4);
    EXPECT_EQ(f.Tabs()->currentIndex(), 3);
    EXPECT_EQ(ds->Owner(), &report);
    f.UndoCmdExecute();
    EXPECT_EQ(tabTexts(), QStringList({"Code", "Page1", "Data"}));
}

TEST_F(DesignerOpenClose, AReportHoldingOnlyItsDataSetOpensOnANewPage)
{
    auto* ds = new TpgnUserDataSet(&report);
    ds->SetName(QStringLiteral("CustomersDS"));
    report.DataSets()->Add(ds);
    TpgnDesignerForm& f = open();
    EXPECT_EQ(tabTexts(), QStringList({"Code", "Data", "Page1"}));
    ASSERT_TRUE(f.Page());
    EXPECT_EQ(f.Page()->Name(), QStringLiteral("Page1"));
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(DesignerOpenClose, ATemplateWithOnlyItsDataPageOpensOnIt)
{
    TpgnReport source(nullptr);
    auto* data = new TpgnDataPage(&source);
    data->SetName(QStringLiteral("Data"));
    const QString path = dir.filePath(QStringLiteral("data.qtm"));
    source.SaveToFile(path);

    TpgnDesignerForm& f = open();
    f.LoadFile(path, false);
    EXPECT_EQ(tabTexts(), QStringList({"Code", "Data"}));
    ASSERT_TRUE(f.Page());
    EXPECT_EQ(f.Page(), report.FindObject(QStringLiteral("Data")));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DesignerOpenClose, AFileThatFailsToOpenIsNeverOverwritten)
{
    const QString png = dir.filePath(QStringLiteral("png.qtm"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png, "PNG"));
    const QByteArray pngBytes = bytesOf(png);
    pgnDesignerFileDialogs().Open = [&](QWidget*, const QString&, const QString&) { return png; };
    cancelSaveDialogs();

    TpgnDesignerForm& f = open();
    for (bool recent : {false, true}) {
        asked.clear();
        saveAsked.clear();
        if (recent)
            f.OpenRecentFile(png);
        else
            f.OpenCmdExecute(&f);
        // One box tells why; the window holds an empty report that is no file's.
        SCOPED_TRACE(recent ? "recent" : "open");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The following error(s) have occured:")));
        expectAnEmptyReportOfNoFile(png);

        // A change, then Yes to saving: Save asks where, and the PNG stays as it was.
        f.NewPageCmdExecute();
        answers = {mrYes};
        f.show();
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(asked.last().endsWith(QStringLiteral(" Untitled.qtm?"))) << asked.last().toStdString();
        EXPECT_EQ(saveAsked, QStringList({"save"}));
        EXPECT_EQ(bytesOf(png), pngBytes);
        f.SaveCmdExecute(&f);
        EXPECT_EQ(saveAsked.size(), 2);
        EXPECT_EQ(bytesOf(png), pngBytes);
        f.SetModified(false);
    }

    // A file that is not there says so once.
    asked.clear();
    f.OpenRecentFile(dir.filePath(QStringLiteral("gone.qtm")));
    EXPECT_EQ(asked, QStringList({"Couldn't load file"}));
}

// A template saved before a matrix symbol's box held its footer opens with the symbol at its own
// size (a QR symbol of 90 pixels and the 14-point footer's 23), not the stored 99, and the report
// unmodified: shown and painted, the window closes without asking to save.
TEST_F(DesignerOpenClose, AStoredMatrixSymbolTakesItsSizeWithoutMarkingTheReportModified)
{
    const QString path = dir.filePath(QStringLiteral("stored.qtm"));
    {
        TpgnReport source(nullptr);
        auto* page = new TpgnReportPage(&source);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 20, 700, 160);
        auto* symbol = new TpgnBarcode2DView(band);
        symbol->SetName(QStringLiteral("Barcode2D1"));
        symbol->SetBarType(bc_QR);
        symbol->SetParentFont(false);
        symbol->Font()->SetSize(14);
        symbol->SetLeft(10);
        symbol->SetTop(10);
        source.SaveToFile(path);
    }
    // The room the footer had then: half the font's pixel size.
    QByteArray bytes = bytesOf(path);
    ASSERT_EQ(bytes.count(" Height=\"113\""), 1);
    bytes.replace(" Height=\"113\"", " Height=\"99\"");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    pgnDesignerFileDialogs().Open = [&](QWidget*, const QString&, const QString&) { return path; };

    TpgnDesignerForm& f = shown();
    f.OpenCmdExecute(&f);
    auto* symbol = dynamic_cast<TpgnBarcode2DView*>(find("Barcode2D1"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->Height(), 90 + 23) << "as read";
    QCoreApplication::processEvents();
    EXPECT_EQ(symbol->Height(), 90 + 23) << "as painted";
    EXPECT_FALSE(f.Modified());
    asked.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(asked, QStringList());
}

// A prepared report is no template: it fails to open with one error, leaves an empty report that
// is no file's and stays off the recent list; a change saved on the next open asks where, and the
// prepared report keeps its bytes.
TEST_F(DesignerOpenClose, APreparedReportFailsToOpenAndIsNeverOverwritten)
{
    const QString qpg = dir.filePath(QStringLiteral("copy.qpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg"), qpg));
    const QByteArray qpgBytes = bytesOf(qpg);
    TpgnReport good(nullptr);
    (new TpgnReportPage(&good))->SetName(QStringLiteral("GoodPage"));
    const QString qtm = dir.filePath(QStringLiteral("good.qtm"));
    good.SaveToFile(qtm);
    cancelSaveDialogs();

    TpgnDesignerForm& f = open();
    f.LoadFile(qpg, false);
    EXPECT_EQ(asked, QStringList({"The following error(s) have occured:\r\n"
                                  "Not a report template: its root element is preparedreport\n"}));
    expectAnEmptyReportOfNoFile(qpg);
    EXPECT_EQ(undoCount(), 1);

    f.NewPageCmdExecute();
    asked.clear();
    answers = {mrYes};
    f.LoadFile(qtm, false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral(" Untitled.qtm?"))) << asked[0].toStdString();
    EXPECT_EQ(saveAsked, QStringList({"save"}));
    EXPECT_EQ(bytesOf(qpg), qpgBytes);
    EXPECT_EQ(report.FileName(), qtm);
    EXPECT_EQ(tabTexts(), QStringList({"Code", "Data", "GoodPage"}));
}

// The same as a user does it: File > Open through the menu, the prepared report chosen in the open
// dialog; a new page, then File > New Report and Yes to saving: the save dialog asks where.
TEST_F(DesignerOpenClose, APreparedReportChosenInFileOpenIsNeverOverwrittenByNewReport)
{
    const QString qpg = dir.filePath(QStringLiteral("copy.qpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg"), qpg));
    const QByteArray qpgBytes = bytesOf(qpg);
    QStringList dialogs;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        if (!files) {
            dialogs << QStringLiteral("another window");
            return mrCancel;
        }
        if (files->acceptMode() == QFileDialog::AcceptSave) {
            dialogs << QStringLiteral("save");
            return mrCancel;
        }
        dialogs << QStringLiteral("open");
        files->selectFile(qpg);
        return mrOk;
    });
    TpgnDesignerForm& f = open();
    f.resize(1000, 700);
    f.show();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    auto* fileMenu = f.findChild<QMenu*>(QStringLiteral("FileMenu"));
    ASSERT_TRUE(fileMenu);
    // Alt+F, then a click on the item, as a person chooses it.
    const auto choose = [&](const char* Item) {
        f.Workspace()->setFocus();
        QTest::keyClick(f.Workspace(), Qt::Key_F, Qt::AltModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(fileMenu->isVisible()) << Item;
        QAction* action = f.MenuItem(QString::fromLatin1(Item));
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << Item;
        QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(action).center());
        QCoreApplication::processEvents();
    };

    choose("OpenMI");
    EXPECT_EQ(dialogs, QStringList({"open"}));
    EXPECT_EQ(asked, QStringList({"The following error(s) have occured:\r\n"
                                  "Not a report template: its root element is preparedreport\n"}));
    expectAnEmptyReportOfNoFile(qpg);

    choose("NewPageMI");
    EXPECT_EQ(tabTexts(), QStringList({"Code", "Data", "Page1", "Page2"}));
    asked.clear();
    answers = {mrYes};
    choose("NewReportMI");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral(" Untitled.qtm?"))) << asked[0].toStdString();
    EXPECT_EQ(dialogs, QStringList({"open", "save"}));
    EXPECT_EQ(bytesOf(qpg), qpgBytes);
    EXPECT_EQ(report.FileName(), QString());
}

TEST_F(DesignerOpenClose, ATemplateCutShortOpensWhatItHoldsAndSaysItIsCut)
{
    QFile sample(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray whole = sample.readAll();
    // Cut between two tags, inside the first page.
    const QByteArray cut = whole.left(whole.lastIndexOf('>', 1500) + 1);
    ASSERT_TRUE(cut.contains("TpgnReportPage"));
    const QString path = dir.filePath(QStringLiteral("cut.qtm"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }

    TpgnDesignerForm& f = open();
    f.LoadFile(path, false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("The following error(s) have occured:\r\n"
                                       "The file ends inside an element: it is cut short\n"));
    // What was read is shown, under the file's name.
    EXPECT_EQ(report.FileName(), path);
    ASSERT_TRUE(f.Page());
    EXPECT_FALSE(f.Page()->Objects().empty());
}

// Cut right after its prologue, a template holds nothing: the designer says it is cut, as for any
// cut, and keeps no file name, so Save asks where and the file stays as it was.
TEST_F(DesignerOpenClose, ATemplateCutBeforeItsRootOpensNothingAndIsNeverOverwritten)
{
    const QByteArray cut = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    const QString path = dir.filePath(QStringLiteral("cut.qtm"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }
    cancelSaveDialogs();

    TpgnDesignerForm& f = open();
    f.LoadFile(path, false);
    EXPECT_EQ(asked, QStringList({"The following error(s) have occured:\r\n"
                                  "The file ends inside an element: it is cut short\n"}));
    EXPECT_EQ(report.FileName(), QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Paginor - Untitled.qtm"));
    f.SaveCmdExecute(&f);
    EXPECT_EQ(saveAsked, QStringList({"save"}));
    EXPECT_EQ(bytesOf(path), cut);
}

TEST_F(DesignerOpenClose, EscapeNeverClosesTheDesignerShownModally)
{
    QStringList seen;
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        auto* designer = Dialog.findChild<TpgnDesignerForm*>();
        if (!designer)
            return mrCancel;
        Dialog.show();
        // The grey area beside the page takes the focus and ignores Escape.
        QWidget* grey = designer->ScrollBox();
        grey->setFocus();
        QTest::keyClick(grey, Qt::Key_Escape);
        seen << QString::number(Dialog.isVisible()) << QString::number(designer->isVisible());
        testsupport::saveGrab(Dialog, "designer_after_escape.png");
        Dialog.close(); // the title bar's button still closes it
        seen << QString::number(Dialog.isVisible());
        return mrCancel;
    });
    report.DesignReport(true);
    EXPECT_EQ(seen, QStringList({"1", "1", "0"}));
}
