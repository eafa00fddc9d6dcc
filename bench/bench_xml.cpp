// Loading a prepared-report-like XML file: the path every file the system opens goes through.

#include "model/pgnXML.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// About 50 MB shaped like a saved prepared report: pages holding bands holding views, each with
// several attributes, some texts with escaped characters and non-ASCII letters.
QByteArray makePreparedReport()
{
    QByteArray s;
    // Reserving a little over the 50 MB target lets the appends below run without repeated
    // reallocation.
    s.reserve(52 * 1024 * 1024);
    s += R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";
    s += R"(<preparedreport><report><TpgnReport Name="Report" Version="1.0" DotMatrixReport="False">)";
    s += R"(<TpgnReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9"/></TpgnReport>)";
    s += R"(</report><previewpages>)";
    int page = 0;
    // Each pass appends a whole page of 10 bands with 20 views each, so the file ends slightly
    // above 50 MB, with its last page closed.
    while (s.size() < 50 * 1024 * 1024) {
        // The page tag carries its number ("page0", "page1", ...), and the closing tag below
        // repeats it.
        s += "<page" + QByteArray::number(page) +
             R"( Name="Page1" Width="793.7" Height="1122.5" LeftMargin="10" TopMargin="10" ld="0">)";
        for (int band = 0; band < 10; ++band) {
            // The band's top grows by 100.25 per band: band 3 gives "300.75".
            const QByteArray top = QByteArray::number(band * 100.25);
            s += R"(<b0 Name="MasterData1" l="37.8" t=")" + top + R"(" w="718.11" h="18.9">)";
            for (int v = 0; v < 20; ++v) {
                s += R"(<TpgnMemoView Name="Memo)" + QByteArray::number(v) + R"(" l=")" +
                     QByteArray::number(v * 35.5) +
                     R"(" t="0" w="34.25" h="18.9" Font.Name="Arial")"
                     R"( Font.Size="10" Frame.Typ="15" HAlign="haRight" u=")";
                // Views 0, 4, 8, 12 and 16 of each band get a text with numeric character
                // references; the others get raw UTF-8 bytes and a number, e.g. v = 2 gives
                // 2469134.
                if (v % 4 == 0)
                    s += R"(Total &#60;)" + QByteArray::number(page) +
                         R"(&#62; &#38; M&#252;ller &#34;AG&#34;&#13;&#10;line 2)";
                else
                    s += "Stra\xc3\x9f"
                         "e " +
                         QByteArray::number(v * 1234567);
                s += R"("/>)";
            }
            s += "</b0>";
        }
        s += "</page" + QByteArray::number(page) + ">";
        ++page;
    }
    s += "</previewpages></preparedreport>";
    return s;
}

const QString& fileName()
{
    // The lambda runs once, on the first call, so the 50 MB are built and written only once for
    // all benchmarks.
    static const QString name = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/pgn_bench_xml.qpg");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(makePreparedReport());
        return path;
    }();
    return name;
}

// Counts the item and all its descendants recursively; a leaf counts as 1.
qint64 countItems(const TpgnXMLItem* item)
{
    qint64 n = 1;
    for (int i = 0; i < item->Count(); ++i)
        n += countItems(item->Items(i));
    return n;
}

// Everything read into items, as the template and string-table loaders do; freeing the items is
// measured apart.
void BM_LoadFull(benchmark::State& state)
{
    const QString& name = fileName();
    // Read once, outside the loop, to report throughput in bytes per second.
    const qint64 size = QFileInfo(name).size();
    for (auto _ : state) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        auto doc = std::make_unique<TpgnXMLDocument>();
        doc->LoadFromStream(file);
        benchmark::DoNotOptimize(doc->Root()->Count());
        // Counting the items and freeing the document are kept out of the measured time.
        state.PauseTiming();
        state.counters["items"] = static_cast<double>(countItems(doc->Root()));
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LoadFull)->Unit(benchmark::kMillisecond);

// Loading and freeing again.
void BM_LoadFullAndFree(benchmark::State& state)
{
    const QString& name = fileName();
    const qint64 size = QFileInfo(name).size();
    for (auto _ : state) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        // The document lives inside the loop, so its destruction at the end of each iteration is
        // timed; the difference from BM_LoadFull is the cost of freeing.
        TpgnXMLDocument doc;
        doc.LoadFromStream(file);
        benchmark::DoNotOptimize(doc.Root()->Count());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LoadFullAndFree)->Unit(benchmark::kMillisecond);

// The prepared-pages store's way: pages marked ld="0" stay in the file.
void BM_LoadPartial(benchmark::State& state)
{
    const QString& name = fileName();
    const qint64 size = QFileInfo(name).size();
    for (auto _ : state) {
        TpgnXMLDocument doc;
        // The document opens the file itself here, so opening is timed too.
        doc.LoadFromFile(name);
        benchmark::DoNotOptimize(doc.Root()->Count());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LoadPartial)->Unit(benchmark::kMillisecond);

// One item with 200,000 children, as a prepared report holds its pages: reading should grow
// linearly with the number of children.
void BM_LoadManyChildren(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The input is built once, before the loop, so only parsing is measured.
    QByteArray s = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?><list>)";
    for (int i = 0; i < count; ++i)
        s += R"(<page Name="P)" + QByteArray::number(i) + R"("/>)";
    s += "</list>";
    for (auto _ : state) {
        // A new buffer each iteration starts reading at position 0 again.
        QBuffer buffer(&s);
        buffer.open(QIODevice::ReadOnly);
        TpgnXMLDocument doc;
        doc.LoadFromStream(buffer);
        benchmark::DoNotOptimize(doc.Root()->Count());
    }
    // Items per second count the children; with linear growth the 200,000 run takes about four
    // times as long as the 50,000 run.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadManyChildren)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Creates the test file before any benchmark runs, so writing it is never timed; it is removed
    // after all have run.
    fileName();
    benchmark::RunSpecifiedBenchmarks();
    QFile::remove(fileName());
    benchmark::Shutdown();
    return 0;
}
