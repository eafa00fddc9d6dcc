// The preview control on a prepared report of 10,000 pages: opening the file until its first page
// is painted, and scrolling onto pages not drawn yet (rebuild, draw, paint). As whole processes,
// opening the file and painting page 1 or page 5,000 is compared, alternately, with pdftoppm
// rendering that page at 96 dots per inch from the same report printed to PDF.

#include "bench/BenchPreparedPages.h"
#include "bench/BenchRatio.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassReport.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewInit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int kPages = 10000;
constexpr int kRows = 40;

QString fileName()
{
    return QDir::temp().filePath(QStringLiteral("bench_viewer.qpg"));
}

// Written by a process of its own, so that the viewer starts from the heap a new process has.
void ensureFile()
{
    static bool done = false;
    if (done)
        return;
    QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-qpg")});
    done = true;
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Viewer
{
    Viewer()
    {
        Report = std::make_unique<TpgnReport>(nullptr);
        Preview = std::make_unique<TpgnPreview>();
        Preview->SetReport(Report.get());
        Preview->SetPreviewPages(Report->PreviewPages());
        Preview->resize(1000, 800);
        Preview->show();
        QCoreApplication::processEvents();
    }
    ~Viewer()
    {
        Preview.reset();
        Report.reset();
    }
    void Paint() { Preview->Workspace()->viewport()->repaint(); }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<TpgnPreview> Preview;
};

// From an empty preview to the first page painted.
void BM_OpenUntilFirstPagePainted(benchmark::State& state)
{
    ensureFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = std::make_unique<Viewer>();
        state.ResumeTiming();
        viewer->Preview->LoadFromFile(fileName());
        viewer->Paint();
        state.PauseTiming();
        if (viewer->Preview->PageCount() != kPages)
            state.SkipWithError("the file did not load");
        viewer.reset();
        state.ResumeTiming();
    }
    state.counters["peakRSS_MB"] = peakRssMB();
}
BENCHMARK(BM_OpenUntilFirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Each step shows a page never drawn before at zoom 1: the page is rebuilt, drawn into its page
// bitmap and painted, with the pages around it that come into view.
void BM_ScrollOntoNewPage(benchmark::State& state)
{
    ensureFile();
    Viewer viewer;
    viewer.Preview->LoadFromFile(fileName());
    viewer.Preview->SetZoom(1);
    viewer.Paint();
    int page = 1;
    for (auto _ : state) {
        page = page + 7 > kPages ? 1 : page + 7;
        viewer.Preview->SetPageNo(page);
        viewer.Paint();
    }
    state.counters["peakRSS_MB"] = peakRssMB();
}
BENCHMARK(BM_ScrollOntoNewPage)->Unit(benchmark::kMillisecond)->Iterations(200);

// Scrolling by 100 pixels at a time through pages not drawn yet, as the wheel or the bar does.
void BM_ScrollByWheelSteps(benchmark::State& state)
{
    ensureFile();
    Viewer viewer;
    viewer.Preview->LoadFromFile(fileName());
    viewer.Preview->SetZoom(1);
    viewer.Preview->SetPageNo(2000);
    viewer.Paint();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i)
            viewer.Preview->MouseWheelScroll(-1);
        viewer.Paint();
    }
    state.counters["pagesPassed"] = viewer.Preview->PageNo() - 2000;
}
BENCHMARK(BM_ScrollByWheelSteps)->Unit(benchmark::kMillisecond)->Iterations(500);

class TPdfPrinters : public TpgnCustomPrinters
{
public:
    void FillPrinters() override { AddPrinter(std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString())); }
};

QString pdfName()
{
    return QDir::temp().filePath(QStringLiteral("bench_viewer.pdf"));
}

// The qpg file printed to PDF through the project, for pdftoppm.
int makePdf()
{
    auto saved = pgnReplacePrinters(pgnCreatePrinters<TPdfPrinters>());
    int result = 0;
    {
        TpgnReport report(nullptr);
        report.EngineOptions()->SetNewSilentMode(simSilent);
        report.PrintOptions()->SetShowDialog(false);
        report.PrintOptions()->SetPrnOutFileName(pdfName());
        if (!report.PreviewPages()->LoadFromFile(fileName()) || !report.PreviewPages()->Print())
            result = 1;
    }
    pgnReplacePrinters(std::move(saved));
    return result;
}

// A viewer in a fresh process: the file opened on page Page (1-based) and painted.
int showPage(int Page)
{
    Viewer viewer;
    viewer.Preview->LoadFromFile(fileName());
    if (Page > 1)
        viewer.Preview->SetPageNo(Page);
    viewer.Paint();
    return viewer.Preview->PageCount() == kPages ? 0 : 1;
}

// Goal: at most pdftoppm's time for the same page.
void BM_PageAgainstPdftoppm(benchmark::State& state)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) {
        state.SkipWithError("pdftoppm is not installed (tools/setup.sh installs it)");
        return;
    }
    ensureFile();
    static bool printed = false;
    if (!printed) {
        QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-pdf")});
        printed = true;
    }
    const QString page = QString::number(state.range(0));
    const QString out = QDir::temp().filePath(QStringLiteral("bench_viewer_page"));
    benchsupport::compareWithAnchor(
        state, state.range(0) == 1 ? "page 1 against pdftoppm" : "page 5000 against pdftoppm",
        {QCoreApplication::applicationFilePath(), {QStringLiteral("--show-page"), page}},
        {pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), page, QStringLiteral("-l"), page,
                    pdfName(), out}},
        5);
    state.counters["qpg_MB"] = static_cast<double>(QFile(fileName()).size()) / 1e6;
    state.counters["pdf_MB"] = static_cast<double>(QFile(pdfName()).size()) / 1e6;
    const QDir temp = QDir::temp();
    for (const QString& name : temp.entryList({QStringLiteral("bench_viewer_page*")}))
        QFile::remove(temp.filePath(name));
}
BENCHMARK(BM_PageAgainstPdftoppm)->Arg(1)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnPreviewInitialize();
    if (argc > 1 && QByteArray(argv[1]) == "--make-qpg") {
        benchsupport::BuiltPages built = benchsupport::makeBuiltPages(kPages, kRows);
        built.Pages->SaveToFile(fileName());
        built.Pages->SetEngine(nullptr);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--make-pdf")
        return makePdf();
    if (argc > 2 && QByteArray(argv[1]) == "--show-page")
        return showPage(QByteArray(argv[2]).toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(fileName());
    QFile::remove(pdfName());
    return 0;
}
