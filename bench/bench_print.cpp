// Printing 1,000 prepared pages (a header, 40 rows of three memos, a footer) to a PDF file through
// the Qt printer.

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"
#include "tests/support/EngineStandIns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

constexpr int kPages = 1000;
constexpr int kRows = 40;

class TPdfPrinters : public TpgnCustomPrinters
{
public:
    void FillPrinters() override { AddPrinter(std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString())); }
};

TpgnMemoView* memo(TpgnComponent* Parent, const QString& Name, double Left, double Width)
{
    auto* m = new TpgnMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(Left, 0, Width, 18);
    return m;
}

struct Built
{
    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
    TpgnPreviewPages* Pages = nullptr;
};

std::unique_ptr<Built> makeBuilt()
{
    auto r = std::make_unique<Built>();
    r->Report = std::make_unique<TpgnReport>(nullptr);
    r->Report->EngineOptions()->SetNewSilentMode(simSilent);
    r->Engine = std::make_unique<testsupport::TRecordingEngine>(r->Report.get());
    r->Pages = dynamic_cast<TpgnPreviewPages*>(r->Report->PreviewPages());
    r->Pages->SetEngine(r->Engine.get());
    r->Engine->SetFinalPass(true);

    auto* page = new TpgnReportPage(r->Report.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperSize(9);
    auto* header = new TpgnPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, 700, 60);
    memo(header, QStringLiteral("Title"), 0, 400)->SetText(QStringLiteral("Monthly sales by customer"));
    auto* data = new TpgnMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 80, 700, 20);
    TpgnMemoView* cells[3] = {memo(data, QStringLiteral("Customer"), 0, 300), memo(data, QStringLiteral("Invoice"), 300, 150),
                              memo(data, QStringLiteral("Amount"), 450, 150)};
    auto* footer = new TpgnPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 1000, 700, 20);
    TpgnMemoView* pageNo = memo(footer, QStringLiteral("PageNo"), 0, 300);

    TpgnPreviewPages& pages = *r->Pages;
    r->Engine->SetRunning(true);
    pages.Initialize();
    pages.AddSourcePage(page);
    pages.BeginPass();
    for (int p = 0; p < kPages; ++p) {
        pages.AddPage(page);
        pages.AddObject(header);
        for (int row = 0; row < kRows; ++row) {
            const int n = p * kRows + row;
            data->SetTop(80 + 22 * row);
            cells[0]->SetText(QStringLiteral("Customer %1 & Sons").arg(n % 997));
            cells[1]->SetText(QStringLiteral("INV-%1").arg(n));
            cells[2]->SetText(QString::number(n * 1.25, 'f', 2));
            pages.AddObject(data);
        }
        pageNo->SetText(QStringLiteral("Page %1 of [TotalPages#]").arg(p + 1));
        pages.AddObject(footer);
    }
    pages.Finish();
    r->Engine->SetRunning(false);
    return r;
}

QString fileName()
{
    return QDir::temp().filePath(QStringLiteral("bench_print.pdf"));
}

void BM_PrintToPdf(benchmark::State& state)
{
    std::unique_ptr<Built> b = makeBuilt();
    TpgnPrintOptions* options = b->Report->PrintOptions();
    options->SetShowDialog(false);
    options->SetPrnOutFileName(fileName());
    for (auto _ : state) {
        if (!b->Pages->Print())
            state.SkipWithError("printing failed");
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["fileMB"] = static_cast<double>(QFile(fileName()).size()) / 1e6;
    b->Pages->SetEngine(nullptr);
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnEngineInitialize();
    auto saved = pgnReplacePrinters(pgnCreatePrinters<TPdfPrinters>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pgnReplacePrinters(std::move(saved));
    QFile::remove(fileName());
    return 0;
}
