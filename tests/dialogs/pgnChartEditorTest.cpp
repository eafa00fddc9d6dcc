/*
 * These tests drive the chart editor dialog through TDialogHooks, which calls the hook once for
 * each modal dialog opened during edit() and passes a call index that starts at 0. The first call
 * is the editor form, and later calls are usually the series gallery opened by Add, answered by
 * pick(). The fixture builds a report with a Customers data set (columns Name and Amount, no
 * rows), a master band on each of two pages, and a chart view on Page1's summary band, selected in
 * a designer double that lists only Page1's objects. After the dialog closes, each test checks the
 * live View, since the form works on its own copy (f.Chart()).
 */
#include "chart/ChartRegistry.h"
#include "designer/controls/pgnHelperControls.h"
#include "designer/inspector/pgnInsp.h"
#include "dialogs/objects/pgnChartEditor.h"
#include "dialogs/objects/pgnChartGallery.h"
#include "objects/chart/pgnChart.h"
#include "tests/dialogs/ObjectDialogsFixture.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using objdlgtest::TDialogHooks;

// The field expressions the editor lists for the Customers columns, in the column order given to
// answerFromTable: Name first, then Amount.
const QString kAmount = QStringLiteral("Customers.\"Amount\"");
const QString kName = QStringLiteral("Customers.\"Name\"");

// Fixture shared by all tests; every test starts from a fresh report built in SetUp.
class ChartEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objdlgtest::initialize();
        Report = testsupport::silentReport();
        Page1 = testsupport::addA4Page(Report.get());
        Customers = new TpgnUserDataSet(Report.get());
        // Two columns and an empty row list: the value combos only need the field names.
        testsupport::answerFromTable(Customers, QStringLiteral("Customers"),
                                     {QStringLiteral("Name"), QStringLiteral("Amount")}, {});
        Report->DataSets()->Add(Customers);
        Master = testsupport::addBand<TpgnMasterData>(Page1, QStringLiteral("MasterData1"), 20, 0);
        Master->SetDataSet(Customers);
        auto* summary = testsupport::addBand<TpgnReportSummary>(Page1, QStringLiteral("Summary1"), 300, 40);
        // The chart sits on Page1's summary band, so Page1 is the page being edited and
        // MasterData1 is the only data band offered.
        View = new TpgnChartView(summary);
        View->SetName(QStringLiteral("Chart1"));
        View->SetBounds(0, 0, 300, 200);
        // Page2 and its band exist only so a band outside the edited page can be bound to a
        // series.
        TpgnReportPage* page2 = testsupport::addA4Page(Report.get(), QStringLiteral("Page2"));
        OtherBand = testsupport::addBand<TpgnMasterData>(page2, QStringLiteral("MasterData2"), 20, 0);
        Designer = std::make_unique<objdlgtest::TDesignerDouble>(Report.get());
        // Only Page1's objects are given to the designer, so MasterData2 on Page2 never reaches
        // the band combo.
        Designer->Objects() = Page1->AllObjects();
        Designer->SelectedObjects() = {View};
    }

    // Casts the open dialog to the editor form; a failed cast records a test failure rather than
    // silently passing.
    static TpgnChartEditorForm& form(QDialog& Dialog)
    {
        auto* f = qobject_cast<TpgnChartEditorForm*>(&Dialog);
        EXPECT_NE(f, nullptr);
        return *f;
    }

    // The gallery's answer: Kind picked and OK; OK with nothing picked for "-"; Cancel for none.
    static TModalResult pick(QDialog& Dialog, const QString& Kind)
    {
        auto* gallery = qobject_cast<TpgnChartGalleryForm*>(&Dialog);
        EXPECT_NE(gallery, nullptr);
        if (!gallery || Kind.isEmpty())
            return mrCancel;
        // For "-" the gallery is closed with OK but SelectKind is never called, so no series class
        // is chosen.
        if (Kind != QLatin1String("-")) {
            EXPECT_TRUE(gallery->SelectKind(Kind));
        }
        return mrOk;
    }

    // Runs the editor modally on View with no context menu; the tests expect true after OK and
    // false after Cancel.
    bool edit()
    {
        TpgnChartEditor editor(View, Designer.get(), nullptr);
        return editor.Edit();
    }

    // One entry per series, read from the children of the single "Root" item; empty when there is
    // no root.
    static QStringList treeTexts(const TpgnChartEditorForm& F)
    {
        QStringList texts;
        QTreeWidgetItem* root = F.ChartTree->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }

    // All item texts of a combo, in order, for comparing whole lists.
    static QStringList items(const QComboBox* Combo)
    {
        QStringList texts;
        for (int i = 0; i < Combo->count(); ++i)
            texts << Combo->itemText(i);
        return texts;
    }

    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page1 = nullptr;
    TpgnUserDataSet* Customers = nullptr;
    TpgnMasterData* Master = nullptr;
    // Lives on Page2, outside the designer's object list.
    TpgnMasterData* OtherBand = nullptr;
    TpgnChartView* View = nullptr;
    std::unique_ptr<objdlgtest::TDesignerDouble> Designer;
};

// A bar series from the gallery, bound to a data set column: OK gives exactly one series and its
// data item.
TEST_F(ChartEditor, BarSeriesFromTheGalleryBoundToADataSet)
{
    // Object count before editing, compared afterwards to show the dialog's copy does not stay in
    // the report.
    const int children = static_cast<int>(Report->Objects().size());
    // Call 0 is the editor form; call 1 is the gallery that opens when Add is clicked inside it.
    TDialogHooks hooks([&](QDialog& Dialog, int Call) {
        if (Call == 1)
            return pick(Dialog, QStringLiteral("Bar"));
        TpgnChartEditorForm& f = form(Dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Chart Editor"));
        EXPECT_EQ(f.ChartTree->topLevelItemCount(), 1);
        EXPECT_EQ(f.ChartTree->topLevelItem(0)->text(0), QStringLiteral("Root"));
        EXPECT_TRUE(treeTexts(f).isEmpty());
        // With no series selected the hint shows in place of the source panel, and Delete is
        // hidden.
        EXPECT_TRUE(f.HintL->isVisibleTo(&f));
        EXPECT_EQ(f.HintL->text(), QStringLiteral("Select the chart series or add a new one."));
        EXPECT_FALSE(f.SourcePanel->isVisibleTo(&f));
        EXPECT_FALSE(f.DeleteB->isVisibleTo(&f));
        EXPECT_EQ(items(f.DatasetsCB), QStringList{QStringLiteral("Customers")});
        // Only the data bands of the page being edited.
        EXPECT_EQ(items(f.DatabandsCB), QStringList{QStringLiteral("MasterData1")});
        EXPECT_EQ(items(f.SortCB), (QStringList{QStringLiteral("None"), QStringLiteral("Ascending"),
                                                QStringLiteral("Descending")}));
        EXPECT_EQ(items(f.XTypeCB),
                  (QStringList{QStringLiteral("Text"), QStringLiteral("Numeric"), QStringLiteral("Date")}));

        // The click opens the gallery (nested hook call 1), then adds "Bar" as Series1 and selects
        // it.
        QTest::mouseClick(f.AddB, Qt::LeftButton);
        EXPECT_EQ(treeTexts(f), QStringList{QStringLiteral("Bar - Series1")});
        EXPECT_NE(f.CurSeries(), nullptr);
        EXPECT_TRUE(f.SourcePanel->isVisibleTo(&f));
        EXPECT_FALSE(f.HintL->isVisibleTo(&f));
        QTest::mouseClick(f.DBSourceRB, Qt::LeftButton, {}, QPoint(5, 9));
        // Picking the data set fills the value combos with its fields, as the next check shows.
        f.DatasetsCB->setCurrentIndex(0);
        EXPECT_EQ(items(f.ValuesCB[0]), (QStringList{kName, kAmount}));
        // Row k of the panel maps to Source(k + 1): index 1 of ValuesCB[0] is kAmount, which ends
        // up in Source(1).
        f.ValuesCB[0]->setCurrentIndex(1);
        EXPECT_TRUE(f.Modified());
        return mrOk;
    });
    EXPECT_TRUE(edit());
    // One editor show plus one gallery; no message box was raised.
    EXPECT_EQ(hooks.Calls, 2);
    EXPECT_TRUE(hooks.Messages.isEmpty());
    ASSERT_EQ(View->SeriesCount(), 1);
    EXPECT_EQ(View->Chart()->Series(0)->ClassName(), QStringLiteral("TBarSeries"));
    ASSERT_EQ(View->SeriesData()->Count(), 1);
    TpgnSeriesItem* item = View->SeriesData()->GetSeries(0);
    EXPECT_EQ(item->DataType(), dtDBData);
    EXPECT_EQ(item->DataSet(), Customers);
    EXPECT_EQ(item->DataSetName(), QStringLiteral("Customers"));
    // A data set source leaves the band empty.
    EXPECT_EQ(item->DataBand(), nullptr);
    EXPECT_EQ(item->Source(1), kAmount);
    // Six value rows map to Source(1) through Source(6); only the first was set.
    for (int k = 2; k <= 6; ++k)
        EXPECT_EQ(item->Source(k), QString());
    EXPECT_EQ(item->TopN(), 0);
    EXPECT_EQ(item->SortOrder(), soNone);
    // The dialog's copy is gone with it, and the report finds the object by its name again.
    EXPECT_EQ(static_cast<int>(Report->Objects().size()), children);
    EXPECT_EQ(Report->FindObject(QStringLiteral("Chart1")), View);
}

// Cancel leaves the object exactly as it was, series added and deleted included.
TEST_F(ChartEditor, CancelChangesNothing)
{
    View->AddSeries(csLine);
    View->AddSeries(csPie);
    View->SeriesData()->GetSeries(0)->SetSource(1, QStringLiteral("a"));
    // The whole report saved as XML, compared byte for byte after Cancel.
    const QByteArray before = testsupport::savedXml(*Report);
    TDialogHooks hooks([&](QDialog& Dialog, int Call) {
        if (Call == 1)
            return pick(Dialog, QStringLiteral("Area"));
        TpgnChartEditorForm& f = form(Dialog);
        EXPECT_EQ(treeTexts(f), (QStringList{QStringLiteral("Line - Series1"), QStringLiteral("Pie - Series2")}));
        // Adds an Area series through the gallery (call 1), then edits, deletes and edits again
        // before cancelling.
        f.AddBClick();
        f.SelectSeries(0);
        f.ValuesCB[0]->setEditText(QStringLiteral("changed"));
        f.DeleteBClick();
        f.SelectSeries(0);
        f.TopNCaptionE->setText(QStringLiteral("other"));
        return mrCancel;
    });
    EXPECT_FALSE(edit());
    EXPECT_EQ(testsupport::savedXml(*Report), before);
}

// A TopN that is no integer stores nothing of the panel: the message shows, the tree stays on the
// series, and OK leaves the dialog open until it reads.
TEST_F(ChartEditor, TopNThatIsNoIntegerStoresNothingAndKeepsTheDialogOpen)
{
    View->AddSeries(csBar);
    View->AddSeries(csLine);
    TpgnSeriesItem* item = View->SeriesData()->GetSeries(0);
    // The exact message text, checked once for the series switch and again for OK.
    const QString message = QStringLiteral("'x' is not a valid integer value");
    TDialogHooks hooks([&](QDialog& Dialog, int Call) {
        TpgnChartEditorForm& f = form(Dialog);
        TpgnSeriesItem* copy = f.Chart()->SeriesData()->GetSeries(0);
        // First show: edit the panel of series 0 with an invalid TopN, then try to leave it for
        // series 1.
        if (Call == 0) {
            f.SelectSeries(0);
            f.TopNE->setText(QStringLiteral("x"));
            f.TopNCaptionE->setText(QStringLiteral("cap"));
            f.ValuesCB[0]->setEditText(QStringLiteral("A"));
            f.SortCB->setCurrentIndex(2);
            // Leaving the series stores the panel first; "x" fails, so the selection stays on
            // series 0 and nothing is written.
            f.SelectSeries(1);
            EXPECT_EQ(hooks.Messages, QStringList{message});
            EXPECT_EQ(f.CurSeries(), copy);
            EXPECT_EQ(f.ChartTree->currentItem(), f.ChartTree->topLevelItem(0)->child(0));
            EXPECT_EQ(copy->TopNCaption(), QString());
            EXPECT_EQ(copy->Source(1), QString());
            EXPECT_EQ(copy->SortOrder(), soNone);
            EXPECT_TRUE(f.Modified());
            // OK validates the panel again, shows the message a second time and keeps the dialog
            // open, so the hook runs again as call 1.
            return mrOk;
        }
        EXPECT_EQ(hooks.Messages, (QStringList{message, message}));
        EXPECT_EQ(f.CurSeries(), copy);
        EXPECT_EQ(f.TopNE->text(), QStringLiteral("x"));
        // With TopN valid, this OK stores every field still pending from the first show.
        f.TopNE->setText(QStringLiteral("3"));
        return mrOk;
    });
    EXPECT_TRUE(edit());
    EXPECT_EQ(hooks.Calls, 2);
    // The item is fetched again from the view rather than reusing the pointer taken before the
    // edit.
    item = View->SeriesData()->GetSeries(0);
    EXPECT_EQ(item->TopN(), 3);
    EXPECT_EQ(item->TopNCaption(), QStringLiteral("cap"));
    EXPECT_EQ(item->Source(1), QStringLiteral("A"));
    EXPECT_EQ(item->SortOrder(), soDescending);
}

// Up and Down exchange the series with its neighbour in the chart, the series data and the tree.
TEST_F(ChartEditor, UpAndDownMoveSeriesAndDataTogether)
{
    View->AddSeries(csLine);
    View->AddSeries(csPie);
    View->AddSeries(csBar);
    for (int i = 0; i < 3; ++i)
        View->SeriesData()->GetSeries(i)->SetSource(1, QStringLiteral("s%1").arg(i));
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnChartEditorForm& f = form(Dialog);
        // The last series can move up but not down.
        f.SelectSeries(2);
        EXPECT_TRUE(f.UPB->isEnabled());
        EXPECT_FALSE(f.DownB->isEnabled());
        // Typed but not yet stored; the move must store it, or the 7 would be lost or land on the
        // wrong series.
        f.TopNE->setText(QStringLiteral("7")); // pending: stored before the move
        // Bar (index 2) swaps with Pie (index 1); the tree selection and current series follow it
        // to index 1.
        QTest::mouseClick(f.UPB, Qt::LeftButton);
        EXPECT_EQ(treeTexts(f), (QStringList{QStringLiteral("Line - Series1"), QStringLiteral("Bar - Series3"),
                                             QStringLiteral("Pie - Series2")}));
        EXPECT_EQ(f.ChartTree->currentItem(), f.ChartTree->topLevelItem(0)->child(1));
        EXPECT_EQ(f.CurSeries()->Index(), 1);
        // The panel still shows the moved series' own source, s2.
        EXPECT_EQ(f.ValuesCB[0]->currentText(), QStringLiteral("s2"));
        // Bar now reaches index 0: Up disables, Down enables, and the inspector follows to
        // Series(0).
        QTest::mouseClick(f.UPB, Qt::LeftButton);
        EXPECT_FALSE(f.UPB->isEnabled());
        EXPECT_TRUE(f.DownB->isEnabled());
        EXPECT_EQ(f.Inspector()->SelectedObjects(),
                  std::vector<rtl::Persistent*>{f.Chart()->Chart()->Series(0)});
        // Order is now Bar, Line, Pie; Down on Line (index 1) gives Bar, Pie, Line, which is the
        // order checked below.
        f.SelectSeries(1);
        QTest::mouseClick(f.DownB, Qt::LeftButton);
        return mrOk;
    });
    EXPECT_TRUE(edit());
    QStringList order;
    for (int i = 0; i < View->SeriesCount(); ++i)
        order << View->Chart()->Series(i)->Name() + QLatin1Char('=') + View->SeriesData()->GetSeries(i)->Source(1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Series3=s2"), QStringLiteral("Series2=s1"),
                                  QStringLiteral("Series1=s0")}));
    // The TopN typed before the first move travels with Bar to index 0.
    EXPECT_EQ(View->SeriesData()->GetSeries(0)->TopN(), 7);
}

// Deleting a series drops what its panel held, also what could not be stored.
TEST_F(ChartEditor, DeletingDropsThePendingPanel)
{
    View->AddSeries(csBar);
    View->AddSeries(csBar);
    View->SeriesData()->GetSeries(1)->SetSource(1, QStringLiteral("keep"));
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnChartEditorForm& f = form(Dialog);
        f.SelectSeries(0);
        f.ValuesCB[0]->setEditText(QStringLiteral("pending"));
        // "zz" would fail as a TopN, yet deleting raises no message because the panel is dropped,
        // not stored.
        f.TopNE->setText(QStringLiteral("zz"));
        QTest::mouseClick(f.DeleteB, Qt::LeftButton);
        EXPECT_EQ(treeTexts(f), QStringList{QStringLiteral("Bar - Series2")});
        // After a delete, nothing is current and the root item is selected.
        EXPECT_EQ(f.CurSeries(), nullptr);
        EXPECT_EQ(f.ChartTree->currentItem(), f.ChartTree->topLevelItem(0));
        // Modified tracks unstored panel edits; the delete cleared them.
        EXPECT_FALSE(f.Modified());
        return mrOk;
    });
    EXPECT_TRUE(edit());
    EXPECT_TRUE(hooks.Messages.isEmpty());
    ASSERT_EQ(View->SeriesCount(), 1);
    ASSERT_EQ(View->SeriesData()->Count(), 1);
    EXPECT_EQ(View->Chart()->Series(0)->Name(), QStringLiteral("Series2"));
    EXPECT_EQ(View->SeriesData()->GetSeries(0)->Source(1), QStringLiteral("keep"));
}

// A pie switches orthogonal 3D, axes and walls off for the chart, any other kind on again; the
// values group shows one row per column the kind's feeder names.
TEST_F(ChartEditor, KindDecidesChartSwitchesAndValueRows)
{
    // One gallery pick: the expected chart switches, the number of visible value rows and their
    // labels.
    struct Case
    {
        QString Kind;
        bool Switches;
        int Rows;
        QStringList Labels;
    };
    // Pie appears twice so the switches are checked going off, on again after Bar, then off again.
    const Case cases[] = {
        {QStringLiteral("Pie"), false, 3, {QStringLiteral("Label"), QStringLiteral("Pie"), QStringLiteral("Color (optional)")}},
        {QStringLiteral("Bar"), true, 4,
         {QStringLiteral("Label"), QStringLiteral("Y"), QStringLiteral("X (optional)"), QStringLiteral("Color (optional)")}},
        {QStringLiteral("Pie"), false, 3, {QStringLiteral("Label"), QStringLiteral("Pie"), QStringLiteral("Color (optional)")}},
        {QStringLiteral("Fast Line"), true, 4,
         {QStringLiteral("Label"), QStringLiteral("Y"), QStringLiteral("X (optional)"), QStringLiteral("Color (optional)")}},
    };
    QString kind;
    TDialogHooks hooks([&](QDialog& Dialog, int Call) {
        // Every later call is a gallery, answered with the kind the loop sets before AddBClick.
        if (Call > 0)
            return pick(Dialog, kind);
        TpgnChartEditorForm& f = form(Dialog);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Kind.toStdString());
            kind = c.Kind;
            f.AddBClick();
            TCustomChart* chart = f.Chart()->Chart();
            EXPECT_EQ(chart->View3DOptions()->Orthogonal(), c.Switches);
            EXPECT_EQ(chart->AxisVisible(), c.Switches);
            EXPECT_EQ(chart->View3DWalls(), c.Switches);
            // Each hidden row takes 25 pixels from 171: a pie shows 3 rows, so 171 - 3 * 25 = 96;
            // a bar shows 4, giving 121.
            EXPECT_EQ(f.ValuesGB->height(), 171 - (6 - c.Rows) * 25);
            // The options group follows the values group with an 8 pixel gap: for a pie, 104 + 96
            // + 8 = 208.
            EXPECT_EQ(f.OptionsGB->y(), 104 + f.ValuesGB->height() + 8);
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(f.ValuesCB[k]->isVisibleTo(&f), k < c.Rows) << k;
                if (k < c.Rows) {
                    EXPECT_EQ(f.ValuesL[k]->text(), c.Labels[k]);
                }
            }
        }
        // A gallery cancelled, or closed with OK but no kind picked, adds nothing.
        const int count = f.Chart()->SeriesCount();
        // An empty kind cancels the gallery; "-" closes it with OK but no class; neither may add a
        // series or a data item.
        for (const QString& none : {QString(), QStringLiteral("-")}) {
            kind = none;
            f.AddBClick();
            EXPECT_EQ(f.Chart()->SeriesCount(), count);
            EXPECT_EQ(f.Chart()->SeriesData()->Count(), count);
        }
        // Cancel discards the four series added above, so the view stays empty.
        return mrCancel;
    });
    EXPECT_FALSE(edit());
    EXPECT_EQ(View->SeriesCount(), 0);
}

// The three source buttons clear both combos and the value lists, also when already checked;
// the typed values stay.
TEST_F(ChartEditor, SourceButtonsClearTheChoices)
{
    View->AddSeries(csBar);
    TpgnSeriesItem* item = View->SeriesData()->GetSeries(0);
    // A band source with both a band and a data set set, and sources in rows 1 and 2.
    item->SetDataType(dtBandData);
    item->SetDataBand(Master);
    item->SetDataSet(Customers);
    item->SetSource(2, kAmount);
    // An expression that is not one of the listed fields.
    item->SetSource(1, QStringLiteral("Customers.\"Name\" + 'x'"));
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnChartEditorForm& f = form(Dialog);
        f.SelectSeries(0);
        EXPECT_TRUE(f.BandSourceRB->isChecked());
        EXPECT_EQ(f.DatasetsCB->currentText(), QStringLiteral("Customers"));
        EXPECT_EQ(f.DatabandsCB->currentText(), QStringLiteral("MasterData1"));
        EXPECT_EQ(items(f.ValuesCB[1]), (QStringList{kName, kAmount}));
        EXPECT_EQ(f.ValuesCB[1]->currentIndex(), 1);
        // A source that is no entry of the list is shown as it is.
        EXPECT_EQ(f.ValuesCB[0]->currentText(), QStringLiteral("Customers.\"Name\" + 'x'"));
        EXPECT_FALSE(f.Modified());
        // The band button is already checked; clicking it still clears the choices.
        QTest::mouseClick(f.BandSourceRB, Qt::LeftButton, {}, QPoint(5, 9));
        EXPECT_EQ(f.DatasetsCB->currentIndex(), -1);
        EXPECT_EQ(f.DatabandsCB->currentIndex(), -1);
        for (QComboBox* combo : f.ValuesCB)
            EXPECT_EQ(combo->count(), 0);
        // The typed text of row 2 remains although its list is now empty.
        EXPECT_EQ(f.ValuesCB[1]->currentText(), kAmount);
        EXPECT_TRUE(f.Modified());
        return mrOk;
    });
    EXPECT_TRUE(edit());
    item = View->SeriesData()->GetSeries(0);
    // Storing the cleared panel keeps the band source type but binds neither band nor data set,
    // and keeps both typed sources.
    EXPECT_EQ(item->DataType(), dtBandData);
    EXPECT_EQ(item->DataBand(), nullptr);
    EXPECT_EQ(item->DataSet(), nullptr);
    EXPECT_EQ(item->Source(1), QStringLiteral("Customers.\"Name\" + 'x'"));
    EXPECT_EQ(item->Source(2), kAmount);
}

// A band of another page is not offered: it shows no selection, and once the panel is stored the
// series is bound to no band.
TEST_F(ChartEditor, BandOfAnotherPageIsDroppedOnceThePanelIsStored)
{
    View->AddSeries(csBar);
    View->SeriesData()->GetSeries(0)->SetDataType(dtBandData);
    View->SeriesData()->GetSeries(0)->SetDataBand(OtherBand);
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnChartEditorForm& f = form(Dialog);
        f.SelectSeries(0);
        // MasterData2 is not in the combo, so nothing is selected.
        EXPECT_EQ(f.DatabandsCB->currentIndex(), -1);
        // Any edit makes the panel stored on OK; storing reads the band from the empty combo,
        // giving no band.
        f.TopNCaptionE->setText(QStringLiteral("rest"));
        return mrOk;
    });
    EXPECT_TRUE(edit());
    EXPECT_EQ(View->SeriesData()->GetSeries(0)->DataBand(), nullptr);
    EXPECT_EQ(View->SeriesData()->GetSeries(0)->TopNCaption(), QStringLiteral("rest"));
}

// The embedded inspector edits the chart at the root and the series below it, without the
// properties the chart editor hides.
TEST_F(ChartEditor, InspectorShowsChartAndSeriesWithoutHiddenRows)
{
    View->AddSeries(csBar);
    // Names of the top-level rows only, so nested sub-properties do not count.
    const auto rowNames = [](const TpgnObjectInspector* Inspector) {
        QStringList names;
        for (int i = 0; i < Inspector->RowCount(); ++i)
            if (Inspector->RowLevel(i) == 0)
                names << Inspector->Row(i)->Editor->GetName();
        return names;
    };
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnChartEditorForm& f = form(Dialog);
        // With the root selected, the inspector edits the chart itself.
        EXPECT_EQ(f.Inspector()->SelectedObjects(), std::vector<rtl::Persistent*>{f.Chart()->Chart()});
        const QStringList chartRows = rowNames(f.Inspector());
        EXPECT_TRUE(chartRows.contains(QStringLiteral("View3D")));
        EXPECT_TRUE(chartRows.contains(QStringLiteral("Title")));
        // Chart properties the editor keeps out of its inspector.
        for (const char* hidden : {"Color", "Frame", "BevelOuter", "BevelInner", "BevelWidth"})
            EXPECT_FALSE(chartRows.contains(QLatin1String(hidden))) << hidden;
        f.SelectSeries(0);
        EXPECT_EQ(f.Inspector()->SelectedObjects(),
                  std::vector<rtl::Persistent*>{f.Chart()->Chart()->Series(0)});
        const QStringList seriesRows = rowNames(f.Inspector());
        EXPECT_TRUE(seriesRows.contains(QStringLiteral("SeriesColor")));
        // Series rows are shown, but the series name is not editable here.
        EXPECT_FALSE(seriesRows.contains(QStringLiteral("Name")));
        return mrCancel;
    });
    EXPECT_FALSE(edit());
}

// The value buttons open the expression editor's slot on the value and take its answer.
TEST_F(ChartEditor, ValueButtonsUseTheExpressionEditor)
{
    View->AddSeries(csBar);
    // The dialog table's expression editor slot is replaced with a stub that wraps the text in
    // angle brackets, then restored after the edit.
    auto& slot = pgnDialogTable().TpgnExprEditorForm;
    const auto saved = slot;
    QWidget* owner = nullptr;
    slot = [&owner](QWidget* Owner, QString& Expr) {
        owner = Owner;
        Expr = QLatin1Char('<') + Expr + QLatin1Char('>');
        return true;
    };
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnChartEditorForm& f = form(Dialog);
        f.SelectSeries(0);
        f.ValuesCB[1]->setEditText(QStringLiteral("Y"));
        // The button beside row 2 passes that row's text to the slot and writes back its answer.
        QTest::mouseClick(f.ValuesExprB[1], Qt::LeftButton);
        // The form itself is given to the expression editor as its owner.
        EXPECT_EQ(owner, &f);
        EXPECT_EQ(f.ValuesCB[1]->currentText(), QStringLiteral("<Y>"));
        return mrOk;
    });
    EXPECT_TRUE(edit());
    slot = saved;
    // Row 2 maps to Source(2).
    EXPECT_EQ(View->SeriesData()->GetSeries(0)->Source(2), QStringLiteral("<Y>"));
}

// 3D View and Show Axis act on every selected chart that may be changed.
TEST_F(ChartEditor, MenuSwitchesActOnTheModifiableSelection)
{
    // Two more charts on the same summary band, the third locked against modification.
    auto* band = static_cast<TpgnBand*>(View->Parent());
    auto* second = new TpgnChartView(band);
    second->SetName(QStringLiteral("Chart2"));
    auto* locked = new TpgnChartView(band);
    locked->SetName(QStringLiteral("Chart3"));
    locked->SetRestrictions({rfDontModify});
    Designer->SelectedObjects() = {View, second, locked};
    QMenu menu;
    // Created with a menu, so GetMenuItems adds its actions there rather than opening a dialog.
    TpgnChartEditor editor(View, Designer.get(), &menu);
    EXPECT_TRUE(editor.HasEditor());
    // The callback ignores each action; only the menu's contents are checked.
    editor.GetMenuItems([](QAction*) {});
    ASSERT_GE(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("3D View"));
    // Checked because View's chart starts in 3D.
    EXPECT_TRUE(menu.actions().at(1)->isChecked());
    EXPECT_EQ(menu.actions().at(2)->text(), QStringLiteral("Show Axis"));
    EXPECT_TRUE(menu.actions().at(3)->isSeparator());

    // Execute(1) turns 3D off on View and second; the locked chart keeps it.
    EXPECT_TRUE(editor.Execute(1, false));
    EXPECT_FALSE(View->Chart()->View3D());
    EXPECT_FALSE(second->Chart()->View3D());
    EXPECT_TRUE(locked->Chart()->View3D());
    // Execute(2) works the same way for axis visibility.
    EXPECT_TRUE(editor.Execute(2, false));
    EXPECT_FALSE(second->Chart()->AxisVisible());
    EXPECT_TRUE(locked->Chart()->AxisVisible());

    // The registry hands out a chart editor for a chart view.
    std::unique_ptr<TpgnComponentEditor> registered = pgnComponentEditors().GetComponentEditor(View, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<TpgnChartEditor*>(registered.get()), nullptr);
}

TEST_F(ChartEditor, Screenshots)
{
    View->AddSeries(csBar);
    TpgnSeriesItem* item = View->SeriesData()->GetSeries(0);
    item->SetDataSet(Customers);
    item->SetSource(1, kName);
    item->SetSource(2, kAmount);
    // Built directly, without hooks or the modal run, to grab images of the form.
    TpgnChartEditorForm f(nullptr, Report.get(), Page1->AllObjects());
    f.LoadChart(View);
    f.FormShow();
    f.SelectSeries(0);
    f.show();
    testsupport::saveGrab(f, "chart_editor.png");
    // -1 selects the root, showing the chart's page instead of a series.
    f.SelectSeries(-1);
    testsupport::saveGrab(f, "chart_editor_root.png");

    TpgnChartGalleryForm gallery(nullptr);
    // The gallery's window title is the form's name as it stands.
    EXPECT_EQ(gallery.windowTitle(), QStringLiteral("pgnChartGalleryForm"));
    QStringList tabs;
    for (int i = 0; i < gallery.FTabs->count(); ++i)
        tabs << gallery.FTabs->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Standard"), QStringLiteral("Extended"), QStringLiteral("3D"),
                                 QStringLiteral("Stats"), QStringLiteral("Financical"), QStringLiteral("Gauges"),
                                 QStringLiteral("Other")}));
    // One page per tab listed above.
    EXPECT_EQ(gallery.GetGallery()->count(), 7);
    // No kind is chosen until SelectKind succeeds.
    EXPECT_EQ(gallery.GetGallery()->GetSeriesClass(), nullptr);
    EXPECT_TRUE(gallery.SelectKind(QStringLiteral("Horiz. Bar")));
    // The label "Horiz. Bar" selects the THorizBarSeries class.
    EXPECT_EQ(gallery.GetGallery()->GetSeriesClass(), &THorizBarSeries::staticClassInfo());
    gallery.show();
    testsupport::saveGrab(gallery, "chart_gallery.png");
}

} // namespace
