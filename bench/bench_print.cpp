// Printing 1,000 prepared pages (a header, 40 rows of three memos, a footer) to a PDF file through
// the Qt printer; and, as whole processes, printing the report's qpg file (1,000 and 10,000 pages)
// against a bare QPdfWriter program drawing the same texts at the same positions, and alone, for
// its time and peak memory (optionally alternating with another build's bench_print).

#include "bench/BenchPreparedPages.h"
#include "bench/BenchRatio.h"
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 1000;
constexpr int kRows = 40;

class TPdfPrinters : public TpgnCustomPrinters
{
public:
    void FillPrinters() override { AddPrinter(std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString())); }
};

// The report printed: the benchmarks' prepared pages, without picture and outline.
benchsupport::BuiltPages makeBuilt(int Pages = kPages)
{
    benchsupport::BuiltPages r = benchsupport::makeBuiltPages(Pages, kRows, false);
    r.Report->EngineOptions()->SetNewSilentMode(simSilent);
    return r;
}

QString fileName()
{
    return QDir::temp().filePath(QStringLiteral("bench_print.pdf"));
}

void BM_PrintToPdf(benchmark::State& state)
{
    benchsupport::BuiltPages b = makeBuilt();
    TpgnPrintOptions* options = b.Report->PrintOptions();
    options->SetShowDialog(false);
    options->SetPrnOutFileName(fileName());
    for (auto _ : state) {
        if (!b.Pages->Print())
            state.SkipWithError("printing failed");
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["fileMB"] = static_cast<double>(QFile(fileName()).size()) / 1e6;
    b.Pages->SetEngine(nullptr);
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The printer's resolution: Qt's high-resolution PDF printer.
constexpr int kDpi = 1200;

// Takes down every text a page draws: where its box starts, in device pixels, its font and words.
class TextCollector : public TCanvas
{
public:
    explicit TextCollector(QTextStream& Out) : TCanvas(platform::defaultTextMeasurer()), FOut(Out) {}
    int Page = 0;
    void DrawLine(const QPointF&, const QPointF&, double) override {}
    void FillRect(const QRectF&, double, double, double) override {}
    void DrawRect(const QRectF&, double, double, double) override {}
    void FillEllipse(const QRectF&, double) override {}
    void DrawEllipse(const QRectF&, double) override {}
    void FillPolygon(const QPolygonF&, double) override {}
    void DrawPolygon(const QPolygonF&, double) override {}
    using TCanvas::DrawBitmap;
    void DrawBitmap(const QImage&, const QRectF&, const QRectF&, double, bool) override {}
    // Where the drawing lands on the device: a text laid out at the report's own resolution comes
    // with a matrix that scales it.
    void FillText(const QRectF& ARect, const QString& AText, bool, double, TTextAlign, TTextAlign,
                  TFillTextFlags) override
    {
        const QPointF at = Matrix().map(ARect.topLeft());
        FOut << Page << '\t' << at.x() << '\t' << at.y() << '\t' << Font().Family << '\t'
             << Font().Size * Matrix().m22() * 72.0 / kDpi << '\t' << AText << '\n';
    }
    void DrawWidget(QWidget&, const QRectF&, double) override {}
    int Width() const override { return 10000; }
    int Height() const override { return 14000; }

private:
    QTextStream& FOut;
};

QString qpgName()
{
    return QDir::temp().filePath(QStringLiteral("bench_print.qpg"));
}

QString textsName()
{
    return QDir::temp().filePath(QStringLiteral("bench_print.texts"));
}

// The report of Pages pages as a qpg file, and the texts its pages draw, for the two processes
// compared.
int makeFiles(int Pages)
{
    benchsupport::BuiltPages b = makeBuilt(Pages);
    b.Pages->SaveToFile(qpgName());
    QFile file(textsName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&file);
    out.setRealNumberPrecision(10);
    TextCollector collector(out);
    for (int i = 0; i < b.Pages->Count(); ++i) {
        collector.Page = i;
        b.Pages->DrawPage(i, collector, kDpi / 96.0, kDpi / 96.0, 0, 0);
    }
    b.Pages->SetEngine(nullptr);
    return 0;
}

// Ours: the qpg file opened and printed to PDF, as a user does.
int printQpg(const QString& Pdf)
{
    auto saved = pgnReplacePrinters(pgnCreatePrinters<TPdfPrinters>());
    int result = 0;
    {
        TpgnReport report(nullptr);
        report.EngineOptions()->SetNewSilentMode(simSilent);
        TpgnPrintOptions* options = report.PrintOptions();
        options->SetShowDialog(false);
        options->SetPrnOutFileName(Pdf);
        if (!report.PreviewPages()->LoadFromFile(qpgName()) || !report.PreviewPages()->Print())
            result = 1;
    }
    pgnReplacePrinters(std::move(saved));
    return result;
}

// The anchor: the same texts at the same positions through QPdfWriter, one drawText(QPointF) each.
int printBare(const QString& Pdf)
{
    QFile file(textsName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QPdfWriter writer(Pdf);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QTextStream in(&file);
    int page = 0;
    QString family;
    double points = 0;
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 6)
            return 1;
        if (f[0].toInt() != page) {
            writer.newPage();
            page = f[0].toInt();
        }
        if (f[3] != family || f[4].toDouble() != points) {
            family = f[3];
            points = f[4].toDouble();
            QFont font(family);
            font.setPointSizeF(points);
            painter.setFont(font);
        }
        painter.drawText(QPointF(f[1].toDouble(), f[2].toDouble() + painter.fontMetrics().ascent()), f[5]);
    }
    return 0;
}

// Whole processes, alternately: the goal is a ratio of at most 1.2.
void BM_PrintQpgAgainstBareWriter(benchmark::State& state)
{
    const QString self = QCoreApplication::applicationFilePath();
    QProcess::execute(self, {QStringLiteral("--make-files"), QString::number(state.range(0))});
    const QString ours = QDir::temp().filePath(QStringLiteral("bench_print_ours.pdf"));
    const QString bare = QDir::temp().filePath(QStringLiteral("bench_print_bare.pdf"));
    benchsupport::compareWithAnchor(state,
                                    state.range(0) == kPages ? "PDF output against a bare QPdfWriter, 1,000 pages"
                                                             : "PDF output against a bare QPdfWriter, 10,000 pages",
                                    {self, {QStringLiteral("--print-qpg"), ours}},
                                    {self, {QStringLiteral("--bare"), bare}}, 5);
    state.counters["ours_MB"] = static_cast<double>(QFile(ours).size()) / 1e6;
    state.counters["anchor_MB"] = static_cast<double>(QFile(bare).size()) / 1e6;
    for (const QString& name : {ours, bare, qpgName(), textsName()})
        QFile::remove(name);
}
BENCHMARK(BM_PrintQpgAgainstBareWriter)->Arg(kPages)->Arg(10 * kPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// The report of many distinct texts (each row's invoice number and amount are its own) printed by
// whole processes, ten times: the median time and peak memory. Where PGN_BENCH_PRINT_PAIR names
// another build's bench_print, that one prints the same file alternately, and the ratio of the
// processor times is given (pin both to one core: taskset -c 7).
void BM_PrintQpgTimeAndPeakMemory(benchmark::State& state)
{
    const QString self = QCoreApplication::applicationFilePath();
    QProcess::execute(self, {QStringLiteral("--make-files"), QString::number(kPages)});
    const QString pdf = QDir::temp().filePath(QStringLiteral("bench_print_alone.pdf"));
    if (!benchsupport::compareWithBuild(state, "1,000 pages printed by a process", self,
                                        qEnvironmentVariable("PGN_BENCH_PRINT_PAIR"),
                                        {QStringLiteral("--print-qpg"), pdf}, 10))
        state.SkipWithError("printing failed");
    for (const QString& name : {pdf, qpgName(), textsName()})
        QFile::remove(name);
}
BENCHMARK(BM_PrintQpgTimeAndPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnEngineInitialize();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--make-files") && argc > 2)
        return makeFiles(QByteArray(argv[2]).toInt());
    if (mode == QLatin1String("--print-qpg") && argc > 2)
        return printQpg(QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("--bare") && argc > 2)
        return printBare(QString::fromLocal8Bit(argv[2]));
    auto saved = pgnReplacePrinters(pgnCreatePrinters<TPdfPrinters>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pgnReplacePrinters(std::move(saved));
    QFile::remove(fileName());
    return 0;
}
