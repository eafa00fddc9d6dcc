// The data band and group dialogs: loading from the band, the handlers, OK and Cancel.

#include "dialogs/report/pgnEditDataBand.h"
#include "dialogs/report/pgnEditGroup.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnDsgnIntf.h"
#include "preview/pgnCtrls.h"
#include "tests/dialogs/ReportDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

using reportdialogs::ReportDialog;

// A report whose data sets are Orders (Id, Total) and Customers (Id, Name), with a master band
// and a group header on Page1.
class BandDialogs : public ReportDialog
{
protected:
    // Builds the data page before the report page, so the two data sets exist and are registered
    // in the report before any band dialog lists them. GroupHeader1 is created ahead of
    // MasterData1 on Page1.
    BandDialogs()
    {
        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        // Orders is added before Customers, yet the data band dialog lists Customers first, as the
        // first test expects.
        orders = dataSet(data, "Orders", {"Id", "Total"});
        customers = dataSet(data, "Customers", {"Id", "Name"});
        auto* page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        group = new TpgnGroupHeader(page);
        group->SetName(QStringLiteral("GroupHeader1"));
        band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
    }

    // Creates a user data set whose component name is Name plus "DS" and whose user name is Name;
    // for example, "Orders" gives OrdersDS, shown as "Orders". Fields are added in the order
    // given. The data set is also added to the report's DataSets(), which is where the dialogs
    // look for it.
    TpgnUserDataSet* dataSet(TpgnComponent* Owner, const char* Name, std::initializer_list<const char*> Fields)
    {
        auto* ds = new TpgnUserDataSet(Owner);
        ds->SetName(QLatin1String(Name) + QStringLiteral("DS"));
        ds->SetUserName(QLatin1String(Name));
        for (const char* f : Fields)
            ds->Fields().Add(QLatin1String(f));
        report.DataSets()->Add(ds);
        return ds;
    }

    // Collects the rows' texts in row order, so a whole list can be compared in one EXPECT_EQ.
    static QStringList items(const QListWidget* List)
    {
        QStringList result;
        for (int i = 0; i < List->count(); ++i)
            result << List->item(i)->text();
        return result;
    }
    static QStringList items(const QComboBox* Box)
    {
        QStringList result;
        for (int i = 0; i < Box->count(); ++i)
            result << Box->itemText(i);
        return result;
    }

    // Set by the constructor; each test reads them to check what a dialog wrote back.
    TpgnUserDataSet* orders = nullptr;
    TpgnUserDataSet* customers = nullptr;
    TpgnGroupHeader* group = nullptr;
    TpgnMasterData* band = nullptr;
};

// With no data set assigned, row 0 "[not assigned]" is chosen and the spin box shows the band's
// RowCount of 5.
TEST_F(BandDialogs, DataBandListsDataSetsAndApplies)
{
    open();
    band->SetRowCount(5);
    {
        TpgnDataBandEditorForm form(designer.get(), band);
        form.FormShow();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select DataSet"));
        EXPECT_EQ(items(form.DatasetsLB),
                  QStringList({QStringLiteral("[not assigned]"), QStringLiteral("Customers"), QStringLiteral("Orders")}));
        EXPECT_EQ(form.DatasetsLB->currentRow(), 0);
        EXPECT_EQ(form.RecordsS->value(), 5);
    }
    // The saved report is snapshotted here, so the Cancel run can be shown to leave every property
    // as it was.
    const QByteArray before = saved();
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnDataBandEditorForm&>(d);
        // The real mouse click on "Orders" (row 2) is what makes the handler reset the record
        // count to 0. setCurrentRow alone does not.
        form.DatasetsLB->setCurrentRow(2);
        QTest::mouseClick(form.DatasetsLB->viewport(), Qt::LeftButton, {},
                          form.DatasetsLB->visualItemRect(form.DatasetsLB->item(2)).center());
        EXPECT_EQ(form.RecordsS->value(), 0);
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnDataBandEditorForm"), band));
    EXPECT_EQ(saved(), before);

    // This time only setCurrentRow is used, with no click. The spin box keeps 5, so OK stores
    // Orders and leaves RowCount at 5.
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnDataBandEditorForm&>(d);
        form.DatasetsLB->setCurrentRow(2);
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnDataBandEditorForm"), band));
    EXPECT_EQ(band->DataSet(), orders);
    EXPECT_EQ(band->RowCount(), 5);

    // Reopened, the band's data set is chosen; "[not assigned]" with a typed count keeps the count.
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnDataBandEditorForm&>(d);
        EXPECT_EQ(form.DatasetsLB->currentItem()->text(), QStringLiteral("Orders"));
        // Going back to "[not assigned]" with 12 typed clears the data set and stores 12 as the
        // row count.
        form.DatasetsLB->setCurrentRow(0);
        form.RecordsS->setValue(12);
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnDataBandEditorForm"), band));
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(band->RowCount(), 12);
}

TEST_F(BandDialogs, DataBandDoubleClickClosesWithOk)
{
    open();
    TpgnDataBandEditorForm form(designer.get(), band);
    form.FormShow();
    // The signal is emitted directly on the unshown form; a double-click on any data set row (here
    // Customers) is enough to close with mrOk.
    emit form.DatasetsLB->itemDoubleClicked(form.DatasetsLB->item(1));
    EXPECT_EQ(form.result(), mrOk);
}

TEST_F(BandDialogs, GroupDataFieldWithOutline)
{
    open();
    // A non-empty outline text that differs from the condition still checks OutlineCB when the
    // dialog opens.
    group->SetOutlineText(QStringLiteral("something else"));
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnGroupEditorForm&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Group"));
        EXPECT_TRUE(form.DataFieldRB->isChecked());
        EXPECT_EQ(form.DataSetCB->currentText(), QStringLiteral("Orders"));
        EXPECT_EQ(items(form.DataFieldCB), QStringList({QStringLiteral("Id"), QStringLiteral("Total")}));
        EXPECT_FALSE(form.ExpressionE->isEnabled());
        EXPECT_TRUE(form.OutlineCB->isChecked());
        // Choosing Customers refills the field box with that data set's own fields, Id and Name.
        form.DataSetCB->setCurrentIndex(form.DataSetCB->findText(QStringLiteral("Customers")));
        EXPECT_EQ(items(form.DataFieldCB), QStringList({QStringLiteral("Id"), QStringLiteral("Name")}));
        form.DataFieldCB->setCurrentIndex(1);
        form.StartNewPageCB->setChecked(true);
        form.DrillCB->setChecked(true);
        return mrOk;
    };
    ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnGroupEditorForm"), group));
    // The condition is built from the data set's user name and the quoted field name. Because the
    // outline box is checked, the same text goes into OutlineText.
    EXPECT_EQ(group->Condition(), QStringLiteral("Customers.\"Name\""));
    EXPECT_EQ(group->OutlineText(), QStringLiteral("Customers.\"Name\""));
    EXPECT_TRUE(group->StartNewPage());
    EXPECT_TRUE(group->DrillDown());
    EXPECT_FALSE(group->KeepTogether());
    EXPECT_FALSE(group->ResetPageNumbers());

    // Reopened on its field; unchecking the outline clears it.
    answer = [](QDialog& d) {
        // On reopening, the data set and field are read back out of the condition
        // Customers."Name".
        auto& form = dynamic_cast<TpgnGroupEditorForm&>(d);
        EXPECT_EQ(form.DataSetCB->currentText(), QStringLiteral("Customers"));
        EXPECT_EQ(form.DataFieldCB->currentText(), QStringLiteral("Name"));
        form.OutlineCB->setChecked(false);
        form.KeepGroupTogetherCB->setChecked(true);
        form.ResetCB->setChecked(true);
        return mrOk;
    };
    ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnGroupEditorForm"), group));
    EXPECT_EQ(group->Condition(), QStringLiteral("Customers.\"Name\""));
    // Unchecking the outline box stores an empty outline text, not the old one.
    EXPECT_EQ(group->OutlineText(), QString());
    EXPECT_TRUE(group->KeepTogether());
    EXPECT_TRUE(group->ResetPageNumbers());
}

TEST_F(BandDialogs, GroupExpressionChoices)
{
    open();
    QString asked;
    // The dialog table's expression editor slot is swapped for a stub that records the text it was
    // given and answers "<Page#> div 2". The original slot is put back at the end.
    const auto oldSlot = pgnDialogTable().TpgnExprEditorForm;
    pgnDialogTable().TpgnExprEditorForm = [&](QWidget*, QString& Expr) {
        asked = Expr;
        Expr = QStringLiteral("<Page#> div 2");
        return true;
    };
    // A condition that does not have the DataSet."Field" form opens the dialog on the expression
    // radio button.
    group->SetCondition(QStringLiteral("<Line#> mod 10"));
    const QByteArray before = saved();
    answer = [](QDialog& d) {
        auto& form = dynamic_cast<TpgnGroupEditorForm&>(d);
        EXPECT_TRUE(form.ExpressionRB->isChecked());
        EXPECT_EQ(form.ExpressionE->text(), QStringLiteral("<Line#> mod 10"));
        EXPECT_FALSE(form.DataSetCB->isEnabled());
        EXPECT_FALSE(form.OutlineCB->isChecked());
        // The editor button hands the stub the current text. Cancel then discards both the new
        // expression and the outline check.
        form.ExpressionE->Button()->click();
        form.OutlineCB->setChecked(true);
        return mrCancel;
    };
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnGroupEditorForm"), group));
    EXPECT_EQ(asked, QStringLiteral("<Line#> mod 10"));
    EXPECT_EQ(saved(), before);

    // "Data field" chosen without a field applies the expression text.
    answer = [](QDialog& d) {
        // With the data field radio chosen but no field picked (index -1), OK falls back to the
        // expression text. The checked outline copies that text too.
        auto& form = dynamic_cast<TpgnGroupEditorForm&>(d);
        form.ExpressionE->Button()->click();
        form.DataFieldRB->setChecked(true);
        EXPECT_TRUE(form.DataSetCB->isEnabled());
        EXPECT_FALSE(form.ExpressionE->isEnabled());
        EXPECT_EQ(form.DataFieldCB->currentIndex(), -1);
        form.OutlineCB->setChecked(true);
        return mrOk;
    };
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnGroupEditorForm"), group));
    EXPECT_EQ(group->Condition(), QStringLiteral("<Page#> div 2"));
    EXPECT_EQ(group->OutlineText(), QStringLiteral("<Page#> div 2"));
    pgnDialogTable().TpgnExprEditorForm = oldSlot;
}

TEST_F(BandDialogs, GroupWithoutDataSets)
{
    // The data sets are cleared before open(), so the dialog is built with nothing to list. It
    // still defaults to the data field radio button.
    report.DataSets()->Clear();
    open();
    TpgnGroupEditorForm form(designer.get(), group);
    form.FormShow();
    EXPECT_EQ(form.DataSetCB->count(), 0);
    EXPECT_EQ(form.DataFieldCB->count(), 0);
    EXPECT_TRUE(form.DataFieldRB->isChecked());
}

} // namespace
