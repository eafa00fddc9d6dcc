// A report printing a PDF417, a DataMatrix and a QR symbol per record, bound to 50-character
// fields of a user data set: building 10,000 records with the band engine, and one prepared page of
// 30 records rebuilt from its stored texts, alone and drawn onto an image at scale 1.

#include "bench/BenchMain.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 10000;

QString fieldText(int Record, int Field)
{
    static const QString pool = QStringLiteral("INVOICE 2024-0042 qty 17 x Widget, EUR 12.50; ref A7B9 / lot 88310 ");
    QString text;
    for (int i = 0; i < 50; ++i)
        text += pool[(i * 7 + Record * 13 + Field * 5) % pool.size()];
    return text;
}

// The template: an A4 page whose master-data band, 34 pixels high (30 records a page), holds the
// three symbols bound to the fields P, D and Q.
struct BarcodeReport
{
    std::vector<QStringList> Values;
    // The host's own data set, kept beside the report.
    std::unique_ptr<TpgnUserDataSet> DataSet = std::make_unique<TpgnUserDataSet>(nullptr);
    std::unique_ptr<TpgnReport> Report;

    BarcodeReport()
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
        for (int r = 0; r < kRecords; ++r)
            Values.push_back({fieldText(r, 0), fieldText(r, 1), fieldText(r, 2)});
        Report = testsupport::silentReport();
        TpgnReportPage* page = testsupport::addA4Page(Report.get());
        TpgnUserDataSet* ds = DataSet.get();
        const QStringList fields{QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("Q")};
        testsupport::answerFromTable(ds, QStringLiteral("Data"), fields, Values);
        Report->DataSets()->Add(ds);
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 0, 190 * pg01cm, 34);
        band->SetDataSet(ds);
        const TpgnBarcode2DType kinds[] = {bc_PDF417, bc_datamatrix, bc_QR};
        for (int i = 0; i < 3; ++i) {
            auto* v = new TpgnBarcode2DView(band);
            v->SetName(QStringLiteral("Symbol%1").arg(i + 1));
            v->SetBarType(kinds[i]);
            v->SetShowText(false);
            v->SetBounds(10 + 240 * i, 0, 30, 30);
            v->SetDataSet(ds);
            v->SetDataField(fields[i]);
        }
    }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    bool Build() { return Report->PrepareReport() && Report->Errors().Count() == 0; }
};

BarcodeReport& report()
{
    static BarcodeReport r;
    return r;
}

// Building all 10,000 records (goal: at most 2 s).
void BM_Build10000Records(benchmark::State& state)
{
    BarcodeReport& r = report();
    for (auto _ : state) {
        if (!r.Build())
            state.SkipWithError("the report was not built");
    }
    state.counters["pages"] = r.Pages()->Count();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Build10000Records)->Unit(benchmark::kMillisecond)->Iterations(3);

// One page of 30 records remade from its stored texts (goal: at most 15 ms).
void BM_RebuildPage(benchmark::State& state)
{
    BarcodeReport& r = report();
    if (r.Pages()->Count() == 0 && !r.Build())
        state.SkipWithError("the report was not built");
    TpgnPreviewPages* pages = r.Pages();
    for (auto _ : state) {
        pages->ClearPageCache();
        benchmark::DoNotOptimize(pages->GetPage(1));
    }
}
BENCHMARK(BM_RebuildPage)->Unit(benchmark::kMillisecond);

// The same page remade and drawn onto an image at scale 1 (goal: at most 50 ms).
void BM_RebuildAndDrawPage(benchmark::State& state)
{
    BarcodeReport& r = report();
    if (r.Pages()->Count() == 0 && !r.Build())
        state.SkipWithError("the report was not built");
    TpgnPreviewPages* pages = r.Pages();
    const QPoint size = pages->GetPageSize(1);
    QImage image(size.x(), size.y(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        pages->ClearPageCache();
        pages->ClearPageBitmapCache();
        image.fill(Qt::white);
        platform::PainterCanvas canvas(image);
        pages->DrawPage(1, canvas, 1, 1, 0, 0);
    }
}
BENCHMARK(BM_RebuildAndDrawPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runBenchmarks<QGuiApplication>(argc, argv);
}
