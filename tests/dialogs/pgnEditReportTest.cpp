// The report settings and report data sets dialogs: loading, applying, bad copies, the password,
// the template list and inheritance, the picture slot; check lists, single choice and kept size.

#include "dialogs/report/pgnEditReport.h"
#include "dialogs/report/pgnEditReportData.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnDsgnIntf.h"
#include "platform/Canvas.h"
#include "tests/dialogs/ReportDialogFixture.h"
#include "tests/support/HangGuard.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

using reportdialogs::ReportDialog;

// Covers the report settings dialog and, through ReportDataSets, the report data sets dialog, each
// opened by name on the report or built directly over it. The fixture report carries a password, a
// name and two copies so that loading can be checked. items() reads a list's row texts, and
// writeTemplate() saves a small report file with one page and a memo named BaseMemo to inherit
// from. Answer callbacks act as the user, shown counts showings, messages collects error texts,
// and saved() compares the serialized report before and after.
class ReportSettings : public ReportDialog
{
protected:
    ReportSettings()
    {
        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        auto* page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        report.ReportOptions()->SetPassword(QStringLiteral("secret"));
        report.ReportOptions()->SetName(QStringLiteral("Sales"));
        report.PrintOptions()->SetCopies(2);
    }

    // Returns the texts of every row in order, for comparing whole lists.
    static QStringList items(const QListWidget* List)
    {
        QStringList result;
        for (int i = 0; i < List->count(); ++i)
            result << List->item(i)->text();
        return result;
    }

    // A template in Folder named Name holding a page with one text object.
    static QString writeTemplate(const QString& Folder, const QString& Name)
    {
        // A separate report with no owner, written to disk and destroyed when the function
        // returns.
        TpgnReport base(nullptr);
        auto* page = new TpgnReportPage(&base);
        page->SetName(QStringLiteral("BasePage"));
        page->SetDefaults();
        auto* memo = new TpgnMemoView(page);
        memo->SetName(QStringLiteral("BaseMemo"));
        const QString file = QDir(Folder).filePath(Name);
        // Written as Folder/Name; the full path is returned for the tests to compare.
        base.SaveToFile(file);
        return file;
    }
};

TEST_F(ReportSettings, LoadsAndApplies)
{
    open();
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportEditorForm&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Report Settings"));
        // Default comes first, then the printers the test setup provides.
        EXPECT_EQ(items(form.PrintersLB),
                  QStringList({QStringLiteral("Default"), QStringLiteral("Office"), QStringLiteral("Cellar")}));
        EXPECT_EQ(form.PrintersLB->currentRow(), 0) << "the report's printer, Default";
        EXPECT_EQ(form.CopiesE->text(), QStringLiteral("2"));
        EXPECT_TRUE(form.CollateCB->isChecked());
        EXPECT_TRUE(form.PrintIfEmptyCB->isChecked());
        EXPECT_EQ(form.PasswordE->echoMode(), QLineEdit::Password);
        EXPECT_EQ(form.PasswordE->text(), QStringLiteral("secret"));
        EXPECT_EQ(form.NameE->text(), QStringLiteral("Sales"));
        EXPECT_EQ(form.InheritStateL->text(), QStringLiteral("This report is not inherited."));
        EXPECT_FALSE(form.DetachRB->isEnabled());
        EXPECT_TRUE(form.DontChangeRB->isChecked());

        // Row 2 picks Cellar. Since Default sits on row 0, its index among the printers must be 1.
        form.PrintersLB->setCurrentRow(2);
        form.CopiesE->setText(QStringLiteral("3"));
        form.CollateCB->setChecked(false);
        form.DoublePassCB->setChecked(true);
        form.PrintIfEmptyCB->setChecked(false);
        form.PasswordE->setText(QStringLiteral("other"));
        form.NameE->setText(QStringLiteral("Sales 2027"));
        form.AuthorE->setText(QStringLiteral("Accounts"));
        // Two lines typed into the description must come back as two list entries.
        form.DescriptionE->setPlainText(QStringLiteral("First line\nSecond line"));
        form.MajorE->setText(QStringLiteral("1"));
        form.MinorE->setText(QStringLiteral("2"));
        form.ReleaseE->setText(QStringLiteral("3"));
        form.BuildE->setText(QStringLiteral("44"));
        return mrOk;
    };
    ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    EXPECT_EQ(report.PrintOptions()->Printer(), QStringLiteral("Cellar"));
    EXPECT_EQ(pgnPrinters().PrinterIndex(), 1);
    EXPECT_EQ(report.PrintOptions()->Copies(), 3);
    EXPECT_FALSE(report.PrintOptions()->Collate());
    EXPECT_TRUE(report.EngineOptions()->DoublePass());
    EXPECT_FALSE(report.EngineOptions()->PrintIfEmpty());
    const TpgnReportOptions* o = report.ReportOptions();
    EXPECT_EQ(o->Password(), QStringLiteral("other"));
    EXPECT_EQ(o->Name(), QStringLiteral("Sales 2027"));
    EXPECT_EQ(o->Author(), QStringLiteral("Accounts"));
    EXPECT_EQ(o->Description().toQStringList(),
              QStringList({QStringLiteral("First line"), QStringLiteral("Second line")}));
    // The version parts are strings: 1, 2, 3 and 44 concatenate to 12344.
    EXPECT_EQ(o->VersionMajor() + o->VersionMinor() + o->VersionRelease() + o->VersionBuild(),
              QStringLiteral("12344"));
    // The inheritance choice was left alone, so no parent is set.
    EXPECT_TRUE(report.ParentReport().isEmpty());
}

// The printer list highlights the report's printer, "Default" included, found as the printer list
// finds a name; a printer the list lacks highlights nothing.
TEST_F(ReportSettings, ThePrinterListHighlightsTheReportsPrinter)
{
    open();
    // The stored printer name, and the list entry expected to be highlighted for it.
    const struct
    {
        const char* Printer;
        const char* Highlighted; // nullptr: none
    } cases[] = {
        {"Default", "Default"}, {"Cellar", "Cellar"}, {"office", "Office"}, {"Attic", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Printer);
        report.PrintOptions()->SetPrinter(QString::fromLatin1(c.Printer));
        QString highlighted = QStringLiteral("(none)");
        answer = [&](QDialog& d) {
            const QListWidgetItem* item = dynamic_cast<TpgnReportEditorForm&>(d).PrintersLB->currentItem();
            // Read inside the callback, while the dialog is still open.
            highlighted = item ? item->text() : QStringLiteral("(none)");
            return mrCancel;
        };
        EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
        EXPECT_EQ(highlighted, c.Highlighted ? QString::fromLatin1(c.Highlighted) : QStringLiteral("(none)"));
    }
}

TEST_F(ReportSettings, OkWithoutEditsAndCancelChangeNothing)
{
    open();
    // A description line, so that the unedited OK is also checked against a non-empty description.
    report.ReportOptions()->Description().Add(QStringLiteral("Kept"));
    const QByteArray before = saved();
    answer = [](QDialog&) { return mrOk; };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    EXPECT_EQ(saved(), before);
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportEditorForm&>(d);
        form.CopiesE->setText(QStringLiteral("9"));
        form.NameE->setText(QStringLiteral("Changed"));
        form.PrintersLB->setCurrentRow(1);
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    EXPECT_EQ(saved(), before);
}

// Report > Options opened from the designer's menu on a report whose printer is spelled otherwise
// than the list spells it, and OK pressed as a user does, with Enter or a click (also after a click
// on the entry already highlighted): the template stays as it was, the printer's name with it.
// Another entry chosen is stored as the list spells it.
TEST_F(ReportSettings, OkWithoutAChangeKeepsThePrinterAsTheReportSpellsIt)
{
    TpgnDesignerForm& designer = open();
    // Makes the dialog the active window and presses OK for real, with Return on the focused
    // widget or a click on the OK button. Both the default-button path and the click path
    // therefore run, and the wait is bounded by the hang guard.
    const auto press = [](QDialog& D, bool ByKey) {
        auto& form = dynamic_cast<TpgnReportEditorForm&>(D);
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kHangGuardMs));
        if (ByKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(form.OkB, Qt::LeftButton);
        // Either way of pressing must close the dialog as accepted.
        EXPECT_EQ(form.result(), mrOk);
        return static_cast<TModalResult>(form.result());
    };
    const struct
    {
        const char* Stored;
        bool ByKey;
        bool ClickHighlighted;
    } cases[] = {
        {"office", true, false}, {"CELLAR", false, false}, {"default", true, false}, {"office", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Stored) + (c.ByKey ? " Enter" : " click") + (c.ClickHighlighted ? " again" : ""));
        report.PrintOptions()->SetPrinter(QString::fromLatin1(c.Stored));
        const QByteArray before = saved();
        // Reset for each case, so each menu trigger must show the dialog exactly once.
        shown = 0;
        answer = [&](QDialog& d) {
            auto& form = dynamic_cast<TpgnReportEditorForm&>(d);
            if (c.ClickHighlighted) {
                form.show();
                QListWidget& list = *form.PrintersLB;
                // A click on the centre of the current row, which selects the highlighted entry
                // again without changing the choice.
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.currentItem()).center());
            }
            return press(d, c.ByKey);
        };
        // Opened through the designer's menu action, the way a user reaches it.
        designer.MenuItem(QStringLiteral("ReportSettingsMI"))->trigger();
        EXPECT_EQ(shown, 1);
        // The report keeps its own spelling, and the saved report below must match byte for byte.
        EXPECT_EQ(report.PrintOptions()->Printer(), QString::fromLatin1(c.Stored));
        EXPECT_EQ(saved(), before);
    }

    answer = [&](QDialog& d) {
        QListWidget& list = *dynamic_cast<TpgnReportEditorForm&>(d).PrintersLB;
        d.show();
        // A click on row 2 chooses a different printer, so OK must store the list's spelling,
        // Cellar.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
        return press(d, true);
    };
    designer.MenuItem(QStringLiteral("ReportSettingsMI"))->trigger();
    EXPECT_EQ(report.PrintOptions()->Printer(), QStringLiteral("Cellar"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ReportSettings, BadCopiesShowTheMessageAndTheDialogAgain)
{
    open();
    const QByteArray before = saved();
    // The first OK with a non-numeric copy count is refused, and the rename made with it must not
    // be applied.
    answer = [this](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportEditorForm&>(d);
        if (shown == 1) {
            form.NameE->setText(QStringLiteral("Changed"));
            form.CopiesE->setText(QStringLiteral("two"));
            return mrOk;
        }
        EXPECT_EQ(form.CopiesE->text(), QStringLiteral("two"));
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    EXPECT_EQ(shown, 2);
    // Only one message, since the second showing was cancelled.
    EXPECT_EQ(messages, QStringList{QStringLiteral("'two' is not a valid integer value")});
    EXPECT_EQ(saved(), before);
}

TEST_F(ReportSettings, HiddenPasswordIsNeitherShownNorChanged)
{
    open();
    // With a hidden password set, the ordinary password must be neither shown nor overwritten by
    // the empty edit on OK.
    report.ReportOptions()->SetHiddenPassword(QStringLiteral("host"));
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportEditorForm&>(d);
        EXPECT_FALSE(form.PasswordE->isEnabled());
        EXPECT_TRUE(form.PasswordE->text().isEmpty());
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    // OK with the empty, disabled edit leaves the fixture's password as it was.
    EXPECT_EQ(report.ReportOptions()->Password(), QStringLiteral("secret"));
}

TEST_F(ReportSettings, InheritsFromTheChosenTemplate)
{
    QTemporaryDir templates;
    // Two templates, and the list must put base.qtm on row 1, after another.qtm.
    const QString file = writeTemplate(templates.path(), QStringLiteral("base.qtm"));
    writeTemplate(templates.path(), QStringLiteral("another.qtm"));
    // The dialog lists the designer's template path and shows it in PathE.
    open().SetTemplatePath(templates.path());
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TpgnReportEditorForm*>(&d);
        // The callback also receives any other dialog shown meanwhile; those are cancelled.
        if (!form)
            return mrCancel;
        EXPECT_EQ(form->PathE->text(), templates.path());
        EXPECT_EQ(form->InheritLV->count(), 2);
        EXPECT_EQ(form->Templates().Strings(1), QDir(templates.path()).filePath(QStringLiteral("base.qtm")));
        form->InheritRB->setChecked(true);
        form->InheritLV->setCurrentRow(1);
        return mrOk;
    };
    ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    EXPECT_FALSE(report.ParentReport().isEmpty());
    // Inheriting brought the template's memo into the report.
    EXPECT_NE(report.FindObject(QStringLiteral("BaseMemo")), nullptr);
    EXPECT_TRUE(messages.isEmpty());

    // Inherited, the state names the base and the base can be detached.
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportEditorForm&>(d);
        // The state label names the parent as the report stores it.
        EXPECT_EQ(form.InheritStateL->text(),
                  QStringLiteral("This report is inherited from base report: ") + report.ParentReport());
        EXPECT_TRUE(form.DetachRB->isEnabled());
        form.DetachRB->setChecked(true);
        return mrOk;
    };
    ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    // Detaching drops the link to the parent.
    EXPECT_TRUE(report.ParentReport().isEmpty());
}

TEST_F(ReportSettings, TheReportsOwnFileIsRefusedHoweverTheListNamesIt)
{
    // The report is sub/self.qtm, inheriting sub/base.qtm; the list names the folder as the
    // designer's relative template path gives it, and sub/alias.qtm is a link to the report.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("sub")));
    const QString sub = QDir(root.path()).filePath(QStringLiteral("sub"));
    const QString self = QDir(sub).filePath(QStringLiteral("self.qtm"));
    // The report needs a file name of its own so that the dialog can recognise that file in the
    // template list.
    report.SetFileName(self);
    report.SaveToFile(self);
    ASSERT_TRUE(report.InheritFromTemplate(writeTemplate(sub, QStringLiteral("base.qtm"))));
    report.SaveToFile(self);
    // A symbolic link under another name that points at the report's own file.
    ASSERT_TRUE(QFile::link(self, QDir(sub).filePath(QStringLiteral("alias.qtm"))));
    const QString parent = report.ParentReport();
    ASSERT_EQ(parent, QStringLiteral("base.qtm"));

    const QString cwd = QDir::currentPath();
    // The relative template path sub resolves against the working directory, so the test moves
    // into the temporary root.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    struct Back
    {
        QString Folder;
        // Restores the working directory when the test ends, even after a failed ASSERT returns
        // early.
        ~Back() { QDir::setCurrent(Folder); }
    } back{cwd};
    TpgnDesignerForm& designer = open();
    designer.SetTemplatePath(QStringLiteral("sub"));
    // The undo count and the modified flags are captured to prove that the refused choice leaves
    // no trace.
    const int undo = designer.UndoBuffer()->UndoCount();
    const bool reportModified = report.Modified();
    for (const char* own : {"sub/self.qtm", "sub/alias.qtm"}) {
        SCOPED_TRACE(own);
        const QByteArray before = saved();
        messages.clear();
        shown = 0;
        // OK with the report's own file tells why and shows the dialog again, with the choice
        // kept; Cancel then leaves everything as it was.
        int row = -1;
        answer = [&](QDialog& d) {
            auto* form = dynamic_cast<TpgnReportEditorForm*>(&d);
            if (!form)
                return mrCancel;
            if (shown == 2) {
                EXPECT_TRUE(form->InheritRB->isChecked());
                EXPECT_EQ(form->InheritLV->currentRow(), row);
                return mrCancel;
            }
            // The row of the report's own file as the list spells it, under the relative folder
            // sub.
            row = static_cast<int>(items(form->InheritLV).indexOf(QLatin1String(own)));
            EXPECT_GE(row, 0) << items(form->InheritLV).join(u',').toStdString();
            form->InheritRB->setChecked(true);
            form->InheritLV->setCurrentRow(row);
            // A rename as well, so the refusal must prove it drops this change too.
            form->NameE->setText(QStringLiteral("Renamed"));
            return mrOk;
        };
        designer.MenuItem(QStringLiteral("ReportSettingsMI"))->trigger();
        EXPECT_EQ(shown, 2);
        // Both names of the report's file, direct and through the link, are refused with the same
        // message.
        EXPECT_EQ(messages, QStringList{QStringLiteral("A report cannot inherit from its own file")});
        EXPECT_EQ(report.ParentReport(), parent) << "the link to the base stays";
        EXPECT_EQ(saved(), before) << "no parent script block, no silent mode, no other value";
        EXPECT_FALSE(designer.Modified());
        EXPECT_EQ(report.Modified(), reportModified);
        EXPECT_EQ(designer.UndoBuffer()->UndoCount(), undo);
        EXPECT_EQ(designer.UndoBuffer()->RedoCount(), 0);
    }
    EXPECT_FALSE(report.InheritFromTemplate(QStringLiteral("sub/self.qtm"))) << "the report itself refuses it too";
}

TEST_F(ReportSettings, FailedInheritanceIsToldAfterTheOtherValues)
{
    QTemporaryDir templates;
    // A file with the template extension whose content is no report.
    QFile broken(QDir(templates.path()).filePath(QStringLiteral("broken.qtm")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no template");
    broken.close();
    open().SetTemplatePath(templates.path());
    answer = [](QDialog& d) {
        auto* form = dynamic_cast<TpgnReportEditorForm*>(&d);
        if (!form)
            return mrCancel;
        form->InheritRB->setChecked(true);
        form->InheritLV->setCurrentRow(0);
        form->NameE->setText(QStringLiteral("Renamed"));
        return mrOk;
    };
    // OK still succeeds: the other values are applied, and the failed inheritance is reported by
    // one message.
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].isEmpty());
    EXPECT_EQ(report.ReportOptions()->Name(), QStringLiteral("Renamed"));
    // The report's own page remains, so the failed load did not replace the report.
    EXPECT_NE(report.FindObject(QStringLiteral("Page1")), nullptr);
}

TEST_F(ReportSettings, EnterInThePathRefillsTheListAndKeepsTheDialogOpen)
{
    QTemporaryDir first;
    QTemporaryDir second;
    writeTemplate(second.path(), QStringLiteral("one.qtm"));
    open().SetTemplatePath(first.path());
    TpgnReportEditorForm form(designer.get(), &report);
    form.show();
    // On the first tab OK is the default button, so Return would accept the dialog.
    EXPECT_TRUE(form.OkB->isDefault());
    form.Tabs->setCurrentIndex(2);
    // On the inheritance tab OK stops being the default, so Return in PathE cannot close the
    // dialog.
    EXPECT_FALSE(form.OkB->isDefault());
    EXPECT_EQ(form.InheritLV->count(), 0);

    form.PathE->setText(first.path() + QStringLiteral("/missing"));
    // A folder that does not exist is not taken as the template path.
    QTest::keyClick(form.PathE, Qt::Key_Return);
    EXPECT_EQ(designer->TemplatePath(), first.path());
    form.PathE->setText(second.path());
    QTest::keyClick(form.PathE, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(designer->TemplatePath(), second.path());
    // The list was refilled from the new folder, which holds one template.
    EXPECT_EQ(items(form.InheritLV), QStringList{QDir(second.path()).filePath(QStringLiteral("one.qtm"))});
}

TEST_F(ReportSettings, PictureThroughThePictureSlot)
{
    open();
    // Replaces the picture editor registered in the dialog table with a lambda. The lambda fills
    // the bitmap with a 4 x 3 red image and returns accept, and the old entry is kept so it can be
    // put back.
    auto& slot = pgnDialogTable().Editors[QStringLiteral("TpgnPictureEditorForm")];
    const TpgnDialogSlot old = slot;
    bool accept = false;
    slot = [&](rtl::Persistent* Value) {
        QImage red(4, 3, QImage::Format_ARGB32);
        red.fill(Qt::red);
        dynamic_cast<TBitmap*>(Value)->Assign(red);
        return accept;
    };
    TpgnReportEditorForm form(designer.get(), &report);
    form.PictureBClick(); // cancelled: nothing taken
    // A refused editor leaves the preview empty even though the lambda painted the bitmap.
    EXPECT_EQ(form.PictureImg->pixmap().isNull(), true);
    accept = true;
    answer = [](QDialog& d) {
        dynamic_cast<TpgnReportEditorForm&>(d).PictureBClick();
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportEditorForm"), &report));
    // Put back before any ASSERT can stop the test, so later tests get the registered editor.
    slot = old;
    ASSERT_NE(report.ReportOptions()->Picture(), nullptr);
    EXPECT_EQ(report.ReportOptions()->Picture()->Width(), 4);
    // The stored picture is the 4-pixel-wide red image produced by the editor lambda.
    EXPECT_EQ(report.ReportOptions()->Picture()->Image().pixel(0, 0), QColor(Qt::red).rgba());
}

TEST_F(ReportSettings, Screenshot)
{
    open();
    TpgnReportEditorForm form(designer.get(), &report);
    // One grab per tab: general, description and inheritance.
    testsupport::saveGrab(form, "report_settings_general.png");
    form.Tabs->setCurrentIndex(1);
    testsupport::saveGrab(form, "report_settings_description.png");
    form.Tabs->setCurrentIndex(2);
    testsupport::saveGrab(form, "report_settings_inheritance.png");
}

// ---- report data sets ----

class ReportDataSets : public ReportSettings
{
protected:
    // Three user data sets on the Data page, all enabled for the report; only Orders is in use.
    ReportDataSets()
    {
        TpgnComponent* data = report.FindObject(QStringLiteral("Data"));
        for (const char* name : {"Orders", "Customers", "Items"}) {
            auto* ds = new TpgnUserDataSet(data);
            ds->SetName(QLatin1String(name) + QStringLiteral("DS"));
            ds->SetUserName(QLatin1String(name));
            report.EnabledDataSets()->Add(ds);
        }
        report.DataSets()->Add(dataSet("Orders"));
    }
    // Looks up the object named after the user name plus DS, as the constructor named them; it is
    // null if that object is absent or not a data set.
    TpgnDataSet* dataSet(const char* Name)
    {
        return dynamic_cast<TpgnDataSet*>(report.FindObject(QLatin1String(Name) + QStringLiteral("DS")));
    }
    // Returns the texts of the checked rows only.
    static QStringList checked(const QListWidget* List)
    {
        QStringList result;
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i)->checkState() == Qt::Checked)
                result << List->item(i)->text();
        return result;
    }
    // Returns the user names of the report's used data sets, in the report's order.
    QStringList used() const
    {
        QStringList result;
        for (int i = 0; i < report.DataSets()->Count(); ++i)
            result << report.DataSets()->Items(i)->DataSet()->UserName();
        return result;
    }
};

TEST_F(ReportDataSets, ChecksTheUsedOnesAndApplies)
{
    open();
    TpgnReport other(nullptr);
    // A data set owned by another report and enabled here, which the list must not offer.
    auto* foreign = new TpgnUserDataSet(&other);
    foreign->SetUserName(QStringLiteral("Foreign"));
    report.EnabledDataSets()->Add(foreign);
    const QByteArray before = saved();
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportDataForm&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Report Datasets"));
        // Listed alphabetically, although they were created as Orders, Customers, Items, and
        // without Foreign.
        EXPECT_EQ(items(form.DatasetsLB),
                  QStringList({QStringLiteral("Customers"), QStringLiteral("Items"), QStringLiteral("Orders")}));
        EXPECT_EQ(checked(form.DatasetsLB), QStringList{QStringLiteral("Orders")});
        // Items and Customers are checked and then cancelled, so the report must stay as saved.
        form.DatasetsLB->item(1)->setCheckState(Qt::Checked);
        form.DatasetsLB->item(0)->setCheckState(Qt::Checked);
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnReportDataForm"), &report));
    EXPECT_EQ(saved(), before);

    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportDataForm&>(d);
        form.DatasetsLB->item(1)->setCheckState(Qt::Checked);
        form.DatasetsLB->item(0)->setCheckState(Qt::Checked);
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportDataForm"), &report));
    // OK adds the two newly checked sets to Orders, and used() returns them in this order.
    EXPECT_EQ(used(), QStringList({QStringLiteral("Customers"), QStringLiteral("Items"), QStringLiteral("Orders")}));

    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportDataForm&>(d);
        for (int i = 0; i < form.DatasetsLB->count(); ++i)
            form.DatasetsLB->item(i)->setCheckState(Qt::Unchecked);
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportDataForm"), &report));
    // Unchecking every row leaves the report with no used data set.
    EXPECT_TRUE(used().isEmpty());
}

TEST_F(ReportDataSets, StandaloneAllowsOneAndSizeIsKept)
{
    open();
    // A designer component flagged Standalone, alive for the whole test. With it, the dialog below
    // is titled Connections and allows one checked set.
    TpgnDesigner component(nullptr);
    component.Standalone = true;
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnReportDataForm&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Connections"));
        form.DatasetsLB->item(0)->setCheckState(Qt::Checked);
        // Checking Customers must uncheck Orders, which was in use before.
        EXPECT_EQ(checked(form.DatasetsLB), QStringList{QStringLiteral("Customers")});
        // The size at OK is remembered for the next showing.
        form.resize(300, 280);
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnReportDataForm"), &report));
    EXPECT_EQ(used(), QStringList{QStringLiteral("Customers")});
    // KeptSize is read from the form class itself, so it outlives the closed dialog.
    EXPECT_EQ(TpgnReportDataForm::KeptSize(), QSize(300, 280));

    TpgnReportDataForm form(designer.get(), &report);
    // FormShow applies the kept size and places the controls from it.
    form.FormShow();
    EXPECT_EQ(form.size(), QSize(300, 280));
    // Cancel's right edge sits 4 pixels inside the 300-pixel form: 300 - 4 - 1 = 295, since
    // right() is x + width - 1.
    EXPECT_EQ(form.CancelB->geometry().right(), 300 - 4 - 1);
    // The list ends 12 pixels plus the OK button's height above the bottom edge, again less one
    // because bottom() is y + height - 1.
    EXPECT_EQ(form.DatasetsLB->geometry().bottom(), 280 - 12 - form.OKB->height() - 1);
}

} // namespace
