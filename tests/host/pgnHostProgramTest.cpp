// A print service written from docs/ARCHITECTURE.md's "A host program" alone: linked with exactly the
// libraries that page lists, in its order, on a plain link line (CMakeLists.txt here), it registers
// the class its template names, loads the template, gives the report a data set of its own and
// prepares it once per customer, finding its objects again by name after every prepare.

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "preview/pgnPreviewInit.h"
#include "rtl/Reflection.h"
#include "tests/support/EngineTemplates.h"

#include <QApplication>
#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The template a designer would have saved: a title, and a row per record of "Rows", which the
// report's data-set list names.
QByteArray customerTemplate()
{
    TpgnReport report(nullptr);
    TpgnUserDataSet rowsAtDesign(nullptr);
    rowsAtDesign.SetName(QStringLiteral("Rows"));
    report.DataSets()->Add(&rowsAtDesign);
    TpgnReportPage* page = testsupport::addA4Page(&report);
    auto* title = new TpgnReportTitle(page);
    title->SetName(QStringLiteral("ReportTitle1"));
    title->SetTop(0);
    title->SetHeight(20);
    auto* titleText = new TpgnMemoView(title);
    titleText->SetName(QStringLiteral("Title"));
    titleText->SetBounds(0, 0, 300, 18);
    auto* rows = new TpgnMasterData(page);
    rows->SetName(QStringLiteral("MasterData1"));
    rows->SetTop(40);
    rows->SetHeight(20);
    rows->SetDataSetName(QStringLiteral("Rows"));
    auto* row = new TpgnMemoView(rows);
    row->SetName(QStringLiteral("Row"));
    row->SetBounds(0, 0, 300, 18);
    row->SetText(QStringLiteral("[Rows.\"Item\"]"));
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    report.SaveToStream(file, true, false);
    return file.data();
}

// The report's own data set: Count records whose "Item" names the current customer and the row.
TpgnUserDataSet* ownRows(TpgnReport& Report, const QString& Customer, int Count)
{
    auto* rows = new TpgnUserDataSet(&Report);
    rows->SetName(QStringLiteral("Rows"));
    rtl::StringList fields;
    fields.Add(QStringLiteral("Item"));
    rows->SetFields(fields);
    rows->SetRangeEnd(reCount);
    rows->SetRangeEndCount(Count);
    rows->SetOnGetValue([rows, &Customer](const QString&, rtl::Variant& Value) {
        Value = QStringLiteral("%1 %2").arg(Customer).arg(rows->RecNo() + 1);
    });
    return rows;
}

TEST(HostProgram, PreparesForEachCustomerAndFindsItsObjectsByNameAfterEveryPrepare)
{
    pgnReportProgramInitialize();
    rtl::registerClass(TpgnUserDataSet::staticClassInfo());

    TpgnReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    QBuffer file;
    file.setData(customerTemplate());
    file.open(QIODevice::ReadOnly);
    report.LoadFromStream(file);
    ASSERT_EQ(report.Errors().Count(), 0) << report.Errors().Text().toStdString();
    QString customer;
    // Made after the load, which frees the data sets the report owns; every prepare binds the names
    // the template gives (its data-set list's among them) before it builds.
    TpgnUserDataSet* rows = ownRows(report, customer, 2);

    for (const QString& name : {QStringLiteral("Ada"), QStringLiteral("Bo"), QStringLiteral("Cy")}) {
        customer = name;
        // Every prepare loads the report back: its objects are found by name each time.
        auto* title = dynamic_cast<TpgnMemoView*>(report.FindObject(QStringLiteral("Title")));
        ASSERT_NE(title, nullptr);
        title->SetText(name);
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().Text().toStdString();
        EXPECT_EQ(testsupport::printedTexts(report), name + "," + name + " 1," + name + " 2");
        // The data set is the same object after the prepare.
        EXPECT_EQ(report.FindComponent(QStringLiteral("Rows")), rows);
    }

    // With DestroyForms off the objects stay the same through a prepare.
    report.EngineOptions()->SetDestroyForms(false);
    TpgnComponent* title = report.FindObject(QStringLiteral("Title"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.FindObject(QStringLiteral("Title")), title);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
