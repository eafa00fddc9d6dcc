// The variables editor on 5,000 variables in 50 categories: opening it (working copy, tree and
// data tree), and a round trip of the list as text (lines out, the same lines back, the list and
// the tree rebuilt).

#include "dialogs/data/pgnEditVar.h"
#include "dialogs/pgnDialogsInit.h"
#include "designer/pgnDesignerInit.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnVariables.h"
#include "script/kt_init.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

struct Report
{
    Report()
    {
        TpgnVariables& v = *report.Variables();
        // Fifty category entries, each followed by its hundred variables: 50 + 50 × 100 = 5,050
        // entries, the count the round trip checks for.
        for (int c = 0; c < 50; ++c) {
            // Category names are given with a leading space, unlike the variables.
            v.Add()->SetName(QStringLiteral(" Category%1").arg(c + 1));
            for (int i = 0; i < 100; ++i) {
                TpgnVariable* item = v.Add();
                item->SetName(QStringLiteral("Var%1_%2").arg(c + 1).arg(i + 1));
                item->SetValue(QStringLiteral("<Customers.\"Amount\"> * %1").arg(i));
            }
        }
        // The Customers dataset with an Amount field matches the dataset and field that every
        // variable's value refers to.
        auto* customers = new TpgnUserDataSet(&report);
        customers->SetUserName(QStringLiteral("Customers"));
        customers->Fields().SetText(QStringLiteral("Name\nCity\nAmount\n"));
        report.DataSets()->Add(customers);
    }
    TpgnReport report{nullptr};
};

void BM_OpenEditor(benchmark::State& state)
{
    Report r;
    for (auto _ : state) {
        // The form is built and destroyed inside the loop, so both are in the measured time.
        TpgnVarEditorForm form(nullptr, &r.report);
        benchmark::DoNotOptimize(form.Variables().Count());
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

void BM_ListTextRoundTrip(benchmark::State& state)
{
    Report r;
    TpgnVarEditorForm form(nullptr, &r.report);
    // The strings editor is replaced with a function that returns true without showing anything,
    // so EditListBClick runs its round trip with no dialog waiting for input.
    pgnDialogTable().Editors[QStringLiteral("TpgnStringsEditorForm")] = [](rtl::Persistent*) { return true; };
    for (auto _ : state)
        form.EditListBClick();
    if (form.Variables().Count() != 5050)
        state.SkipWithError("the round trip lost entries");
}
BENCHMARK(BM_ListTextRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is created, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnModelInitialize();
    ktInitialize();
    pgnDialogsInitialize();
    pgnDesignerInitialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
