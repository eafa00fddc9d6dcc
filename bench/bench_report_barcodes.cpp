// A report printing a PDF417, a DataMatrix and a QR symbol per record, bound to 50-character
// fields of a user data set: building 10,000 records with the band engine, and one prepared page of
// 30 records rebuilt from its stored texts, alone and drawn onto an image at scale 1. And a list of
// 20,000 records, each a Code 128 bound to a field of its own text: built in this process, and
// built by whole processes (optionally alternating with another build's bench_report_barcodes).

#include "bench/BenchRatio.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

constexpr int kListRecords = 20000;

// The list: an A4 page whose master-data band, 40 pixels high, holds a Code 128 B bound to the
// field Code, whose text each record has its own of ("INV2020-00000" on).
struct BarcodeListReport
{
    std::unique_ptr<TpgnUserDataSet> DataSet = std::make_unique<TpgnUserDataSet>(nullptr);
    std::unique_ptr<TpgnReport> Report;

    BarcodeListReport()
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
        std::vector<QStringList> values;
        for (int r = 0; r < kListRecords; ++r)
            values.push_back({QStringLiteral("INV%1-%2").arg(2020 + r % 7).arg(r, 5, 10, QLatin1Char('0'))});
        Report = testsupport::silentReport();
        TpgnReportPage* page = testsupport::addA4Page(Report.get());
        TpgnUserDataSet* ds = DataSet.get();
        testsupport::answerFromTable(ds, QStringLiteral("Data"), {QStringLiteral("Code")}, std::move(values));
        Report->DataSets()->Add(ds);
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 0, 190 * pg01cm, 40);
        band->SetDataSet(ds);
        auto* v = new TpgnBarCodeView(band);
        v->SetName(QStringLiteral("Code1"));
        v->SetBarType(bcCode128B);
        v->SetBounds(10, 2, 160, 36);
        v->SetDataSet(ds);
        v->SetDataField(QStringLiteral("Code"));
    }

    bool Build() { return Report->PrepareReport() && Report->Errors().Count() == 0; }
};

// Building the 20,000 records in this process.
void BM_BuildBarcodeList(benchmark::State& state)
{
    BarcodeListReport r;
    for (auto _ : state) {
        if (!r.Build())
            state.SkipWithError("the report was not built");
    }
    state.counters["pages"] = r.Report->PreviewPages()->Count();
    state.SetItemsProcessed(state.iterations() * kListRecords);
}
BENCHMARK(BM_BuildBarcodeList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same build by whole processes, ten times: the median time and processor time. Where
// PGN_BENCH_BARCODE_PAIR names another build's bench_report_barcodes, that one builds the list
// alternately, and the ratio of the processor times is given (pin both to one core: taskset -c 7).
void BM_BuildBarcodeListProcesses(benchmark::State& state)
{
    if (!benchsupport::compareWithBuild(
            state, "20,000 Code 128 records built by a process", QCoreApplication::applicationFilePath(),
            qEnvironmentVariable("PGN_BENCH_BARCODE_PAIR"), {QStringLiteral("--build-list")}, 10))
        state.SkipWithError("a build failed");
}
BENCHMARK(BM_BuildBarcodeListProcesses)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--build-list")
        return BarcodeListReport().Build() ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
