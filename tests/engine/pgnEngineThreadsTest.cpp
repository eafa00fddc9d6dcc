// Reports built and printed in threads of a host while the main thread builds, prints and draws the
// same report. Every thread loads one template (thread-safe reports load under the load lock),
// fills its own data set, builds pages of plain and tagged texts in the same two families, and
// draws them: the workers as printing draws, onto a PDF writer, since the print path takes the
// process's printer list, which belongs to the main thread; the main thread through the print path
// to a PDF printer, then its pages as the preview draws them, over and over until the workers are
// done. So the shared text measurer, the rich-text layout and the canvas run in three threads at
// once. Every thread must get the same pages: the same prepared report to the byte, the same
// words at the same places in the PDFs (read back with pdftotext), the same page images to the
// pixel.
//
// Data sets go in any thread: reports are freed with their data sets in one thread while others
// load templates and build reports that use data sets of their own and a host's data sets found by
// name; no thread may touch another's report. The ThreadSanitizer build runs these tests
// (tests/CMakeLists.txt).
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "rtl/Reflection.h"
#include "script/kt_init.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/PdfWords.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <exception>
#include <latch>
#include <semaphore>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kThreadRows = 40;
const QString kThreadSans = QStringLiteral("DejaVu Sans");
const QString kThreadSerif = QStringLiteral("DejaVu Serif");

// Record R of the data set: a name, an amount and a text long enough to wrap.
QStringList threadRecord(int R)
{
    const QString name = QStringLiteral("R%1").arg(R + 1, 3, 10, QLatin1Char('0'));
    const QString text = QStringLiteral("office AVATAR fluffy Tomorrow, the quick brown fox; Wolf & Tay. ")
                             .repeated(1 + R % 3)
                             .trimmed();
    return {name, QStringLiteral("%1,%2").arg(R * 37 % 1000).arg(R % 100, 2, 10, QLatin1Char('0')), text};
}

TpgnMemoView* threadMemo(TpgnComponent* Parent, const QString& Name, const QString& Text, double Left,
                         double Width, const QString& Family, float Size, bool Tags)
{
    auto* memo = new TpgnMemoView(Parent);
    memo->SetName(Name);
    memo->SetBounds(Left, 0, Width, 20);
    memo->SetText(Text);
    memo->SetAllowHTMLTags(Tags);
    memo->SetWordWrap(true);
    memo->SetStretchMode(smActualHeight);
    memo->SetParentFont(false);
    memo->Font()->SetName(Family);
    memo->Font()->SetSize(Size);
    return memo;
}

// The template every thread loads: a title of tagged text, a row per record with its wrapped text
// and a tagged amount, in two families, and the page number below.
QByteArray threadTemplate()
{
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    report->CheckDataPage();
    auto* rows = new TpgnUserDataSet(report->FindObject(QStringLiteral("Data")));
    rows->SetName(QStringLiteral("Rows"));
    report->DataSets()->Add(rows);
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* title = testsupport::addBand<TpgnReportTitle>(page, QStringLiteral("Title"), 30, 0);
    threadMemo(title, QStringLiteral("Heading"), QStringLiteral("<b>Orders</b> of <i>every</i> thread"), 0, 500,
               kThreadSerif, 16, true);
    auto* master = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Rows1"), 20, 60);
    master->SetDataSet(rows);
    master->SetStretched(true);
    master->SetAllowSplit(true);
    threadMemo(master, QStringLiteral("Text"), QStringLiteral("[Rows.\"Name\"] [Rows.\"Text\"]"), 0, 480, kThreadSans,
               10, false);
    threadMemo(master, QStringLiteral("Amount"), QStringLiteral("<b>[Rows.\"Amount\"]</b> <i>[Rows.\"Name\"]</i>"),
               500, 200, kThreadSerif, 9, true);
    auto* footer = testsupport::addBand<TpgnPageFooter>(page, QStringLiteral("Footer"), 24, 1000);
    threadMemo(footer, QStringLiteral("PageNo"), QStringLiteral("Page [Page#] of [TotalPages#]"), 0, 300, kThreadSans,
               9, false);
    return testsupport::savedXml(*report);
}

// What one thread made of the template.
struct ThreadResult
{
    std::string Error; // empty when it built and drew its pages
    QByteArray Prepared;
    std::vector<QImage> Images;
};

// The template loaded into a report of a host's thread (thread-safe, silent), its data set
// answered by the host, built; the prepared report kept as its file's bytes.
std::unique_ptr<TpgnReport> builtReport(const QByteArray& Template, ThreadResult& Result)
{
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    testsupport::loadXml(*report, Template);
    auto* rows = dynamic_cast<TpgnUserDataSet*>(report->FindObject(QStringLiteral("Rows")));
    if (!rows) {
        Result.Error = "the loaded template has no data set Rows: " + report->Errors().Text().toStdString();
        return nullptr;
    }
    std::vector<QStringList> records;
    for (int r = 0; r < kThreadRows; ++r)
        records.push_back(threadRecord(r));
    testsupport::answerFromTable(rows, QStringLiteral("Rows"),
                                 {QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Text")},
                                 std::move(records));
    if (!report->PrepareReport()) {
        Result.Error = "the build failed: " + report->Errors().Text().toStdString();
        return nullptr;
    }
    QBuffer prepared;
    prepared.open(QIODevice::WriteOnly);
    report->PreviewPages()->SaveToStream(prepared);
    Result.Prepared = prepared.data();
    return report;
}

TpgnPreviewPages& pagesOf(TpgnReport& Report)
{
    return *dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
}

// Every page drawn as the preview draws it at zoom 1.
std::vector<QImage> pageImages(TpgnPreviewPages& Pages)
{
    std::vector<QImage> images;
    for (int i = 0; i < Pages.GetCount(); ++i)
        images.push_back(testsupport::pageImage(&Pages, i, 1));
    return images;
}

// Threads of a host that each run Work(w) for their number w, all starting together with the caller
// (Go); Running while any is not done. Destroying them waits for them.
class TWorkers
{
public:
    template <class Work> TWorkers(int Count, Work W) : FCount(Count), FStart(Count + 1)
    {
        for (int w = 0; w < Count; ++w)
            FThreads.emplace_back([this, W, w] {
                FStart.arrive_and_wait();
                W(w);
                FDone.fetch_add(1);
            });
    }
    void Go() { FStart.arrive_and_wait(); }
    bool Running() const { return FDone.load() < FCount; }
    void Join() { FThreads.clear(); }

private:
    const int FCount;
    std::latch FStart;
    std::atomic<int> FDone{0};
    std::vector<std::jthread> FThreads; // last, so the threads are joined first
};

// A worker of the host: builds the report, draws it into Pdf as printing does, and its page images.
void buildAndPrintInThread(const QByteArray& Template, const QString& Pdf, ThreadResult& Result)
{
    try {
        std::unique_ptr<TpgnReport> report = builtReport(Template, Result);
        if (!report)
            return;
        testsupport::drawAsPrinted(pagesOf(*report), Pdf);
        Result.Images = pageImages(pagesOf(*report));
    } catch (const std::exception& e) {
        Result.Error = std::string("raised: ") + e.what();
    }
}

} // namespace

TEST(EngineThreads, HostThreadsBuildAndPrintTheSamePagesWhileTheMainThreadDraws)
{
    if (!QFontDatabase::hasFamily(kThreadSans) || !QFontDatabase::hasFamily(kThreadSerif))
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    ktInitialize();
    pgnEngineInitialize();
    // As a host's start-up registers the classes its templates hold.
    rtl::registerClass(TpgnUserDataSet::staticClassInfo());
    const QByteArray tmpl = threadTemplate();
    QTemporaryDir dir;
    constexpr int workers = 2;
    ThreadResult results[workers];
    TWorkers threads(workers, [&](int w) {
        buildAndPrintInThread(tmpl, dir.filePath(QStringLiteral("worker%1.pdf").arg(w)), results[w]);
    });

    threads.Go();
    ThreadResult ours;
    std::unique_ptr<TpgnReport> report = builtReport(tmpl, ours);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    bool printedOk = false;
    if (report) {
        printedOk = testsupport::printToPdf(*report, printed);
        do
            ours.Images = pageImages(pagesOf(*report));
        while (threads.Running());
    }
    threads.Join();
    ASSERT_EQ(ours.Error, "");
    ASSERT_TRUE(printedOk);
    ASSERT_GT(pagesOf(*report).GetCount(), 1);

    // The printed words show every record in order, its name twice (plain and tagged).
    const std::vector<testsupport::PdfWord> expected = testsupport::pdfWords(printed);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.front().Text, QStringLiteral("Orders"));
    int next = 0;
    for (const testsupport::PdfWord& w : expected)
        if (next < 2 * kThreadRows && w.Text == threadRecord(next / 2)[0])
            ++next;
    EXPECT_EQ(next, 2 * kThreadRows) << "the printed pages lack a record's name after record " << next / 2;

    for (int w = 0; w < workers; ++w) {
        SCOPED_TRACE(testing::Message() << "worker " << w);
        const ThreadResult& r = results[w];
        ASSERT_EQ(r.Error, "");
        EXPECT_EQ(r.Prepared, ours.Prepared);
        const std::vector<testsupport::PdfWord> words =
            testsupport::pdfWords(dir.filePath(QStringLiteral("worker%1.pdf").arg(w)));
        ASSERT_EQ(words.size(), expected.size());
        int wrong = 0;
        for (std::size_t i = 0; i < words.size() && wrong < 10; ++i) {
            const testsupport::PdfWord& g = words[i];
            const testsupport::PdfWord& e = expected[i];
            if (g.Text != e.Text || g.Page != e.Page || g.XMin != e.XMin || g.YMin != e.YMin || g.XMax != e.XMax ||
                g.YMax != e.YMax) {
                ++wrong;
                ADD_FAILURE() << "word " << i << ' ' << testsupport::describeWord(g) << ", printed "
                              << testsupport::describeWord(e);
            }
        }
        ASSERT_EQ(r.Images.size(), ours.Images.size());
        for (std::size_t p = 0; p < r.Images.size(); ++p)
            EXPECT_TRUE(r.Images[p] == ours.Images[p]) << "page " << p + 1 << " draws otherwise";
    }
}

namespace {

constexpr int kDataSetWorkers = 3;
constexpr int kDataSetRounds = 12;

// The template of worker W: a band over its own data set Rows and one over the host's data set
// Codes<W>, which the template knows by name only; both in the report's list.
QByteArray dataSetTemplate(int W)
{
    const QString codes = QStringLiteral("Codes%1").arg(W);
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    report->CheckDataPage();
    auto* rows = new TpgnUserDataSet(report->FindObject(QStringLiteral("Data")));
    rows->SetName(QStringLiteral("Rows"));
    report->DataSets()->Add(rows);
    report->DataSets()->Add(nullptr)->SetDataSetName(codes);
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* rowsBand = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("RowsBand"), 20, 0);
    rowsBand->SetDataSet(rows);
    auto* rowText = new TpgnMemoView(rowsBand);
    rowText->SetName(QStringLiteral("RowText"));
    rowText->SetBounds(0, 0, 300, 20);
    rowText->SetText(QStringLiteral("[Rows.\"Name\"]"));
    auto* codesBand = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("CodesBand"), 20, 40);
    codesBand->SetDataSetName(codes);
    auto* codeText = new TpgnMemoView(codesBand);
    codeText->SetName(QStringLiteral("CodeText"));
    codeText->SetBounds(0, 0, 300, 20);
    codeText->SetText(QStringLiteral("[%1.\"Code\"]").arg(codes));
    return testsupport::savedXml(*report);
}

// Worker W's rounds: each loads the template into a new report, answers its Rows, builds it with the
// host's Codes<W> and frees it (Rows with it). Empty when every round built both data sets' records.
std::string loadAndBuildRounds(int W, const QByteArray& Template)
{
    const QString codesName = QStringLiteral("Codes%1").arg(W);
    auto codes = std::make_unique<TpgnUserDataSet>(nullptr);
    testsupport::answerFromTable(codes.get(), codesName, {QStringLiteral("Code")},
                                 {{QStringLiteral("C%1-a").arg(W)}, {QStringLiteral("C%1-b").arg(W)}});
    for (int round = 0; round < kDataSetRounds; ++round) {
        const std::string at = " (worker " + std::to_string(W) + ", round " + std::to_string(round) + ")";
        std::unique_ptr<TpgnReport> report = testsupport::silentReport();
        testsupport::loadXml(*report, Template);
        auto* rows = dynamic_cast<TpgnUserDataSet*>(report->FindObject(QStringLiteral("Rows")));
        if (!rows)
            return "the loaded template has no data set Rows" + at;
        testsupport::answerFromTable(rows, QStringLiteral("Rows"), {QStringLiteral("Name")},
                                     {{QStringLiteral("R%1-x").arg(W)}, {QStringLiteral("R%1-y").arg(W)}});
        if (!report->PrepareReport())
            return "the build failed: " + report->Errors().Text().toStdString() + at;
        TpgnReportDataSets& list = *report->DataSets();
        if (list.Count() != 2 || list.Items(0)->DataSet() != rows || list.Items(1)->DataSet() != codes.get())
            return "the report's data sets changed" + at;
        QBuffer prepared;
        prepared.open(QIODevice::WriteOnly);
        report->PreviewPages()->SaveToStream(prepared);
        for (const QString& value : {QStringLiteral("R%1-x"), QStringLiteral("R%1-y"),
                                     QStringLiteral("C%1-a"), QStringLiteral("C%1-b")})
            if (!prepared.data().contains(value.arg(W).toUtf8()))
                return "the prepared pages lack " + value.arg(W).toStdString() + at;
    }
    return std::string();
}

} // namespace

TEST(EngineThreads, ReportsFreedWithTheirDataSetsWhileOtherThreadsLoadAndBuildReportsWithDataSets)
{
    ktInitialize();
    pgnEngineInitialize();
    rtl::registerClass(TpgnUserDataSet::staticClassInfo());
    std::vector<QByteArray> templates;
    for (int w = 0; w < kDataSetWorkers; ++w)
        templates.push_back(dataSetTemplate(w));
    std::string errors[kDataSetWorkers];
    TWorkers threads(kDataSetWorkers, [&](int w) {
        try {
            errors[w] = loadAndBuildRounds(w, templates[static_cast<size_t>(w)]);
        } catch (const std::exception& e) {
            errors[w] = std::string("raised: ") + e.what();
        }
    });

    // Meanwhile the main thread fills reports' lists with data sets of the report and of the host's,
    // and frees them: the host's first, then each report with its own.
    threads.Go();
    int freed = 0;
    while (threads.Running()) {
        auto report = std::make_unique<TpgnReport>(nullptr);
        std::vector<std::unique_ptr<TpgnUserDataSet>> hosts;
        for (int i = 0; i < 3; ++i) {
            auto* own = new TpgnUserDataSet(report.get());
            own->SetName(QStringLiteral("Own%1").arg(i));
            hosts.push_back(std::make_unique<TpgnUserDataSet>(nullptr));
            hosts.back()->SetName(QStringLiteral("Host%1").arg(i));
            for (TpgnReportDataSets* list : {report->DataSets(), report->EnabledDataSets()}) {
                list->Add(own);
                list->Add(hosts.back().get());
            }
        }
        hosts.clear();
        report.reset();
        ++freed;
    }
    threads.Join();
    EXPECT_GT(freed, 0);
    for (int w = 0; w < kDataSetWorkers; ++w)
        EXPECT_EQ(errors[w], "") << "worker " << w;
}

namespace {

constexpr int kOwnRowsWorkers = 4;
constexpr int kOwnRowsRounds = 12;
constexpr int kOwnRowsRecords = 20;

// Worker W's rounds: a report made from one template (in code, or loaded from Template in every
// other round) owns a data set Rows of records naming the worker and is built twice. Empty when
// every build printed exactly the worker's own records.
std::string buildOwnRowsRounds(int W, const QByteArray& Template)
{
    const QString prefix = QStringLiteral("w%1").arg(W);
    const std::string own = testsupport::TOwnRowsReport::records(prefix, kOwnRowsRecords);
    for (int round = 0; round < kOwnRowsRounds; ++round) {
        const std::string at = " (worker " + std::to_string(W) + ", round " + std::to_string(round) + ")";
        testsupport::TOwnRowsReport report(prefix, kOwnRowsRecords, round % 2 ? Template : QByteArray());
        if (!report.Rows)
            return "the loaded template has no data set Rows" + at;
        for (int build = 1; build <= 2; ++build) {
            if (!report.Report->PrepareReport())
                return "the build failed: " + report.Report->Errors().Text().toStdString() + at;
            const std::string printed = testsupport::printedTexts(*report.Report).toStdString();
            if (printed != own)
                return "build " + std::to_string(build) + " printed " + printed + at;
        }
    }
    return std::string();
}

} // namespace

// Reports made from one template, each owning a data set of the same name, build side by side in a
// host's threads while the host keeps an ownerless data set of that name and the main thread makes
// and frees reports with theirs: every build prints its own records.
TEST(EngineThreads, ReportsOwningDataSetsOfOneNameEachPrintTheirOwnInHostThreads)
{
    ktInitialize();
    pgnEngineInitialize();
    rtl::registerClass(TpgnUserDataSet::staticClassInfo());
    TpgnUserDataSet host(nullptr);
    testsupport::answerFromTable(&host, QStringLiteral("Rows"), {QStringLiteral("Name")}, {{QStringLiteral("host")}});
    const QByteArray rowsTemplate = testsupport::savedXml(*testsupport::TOwnRowsReport(QStringLiteral("t"), 1).Report);
    std::string errors[kOwnRowsWorkers];
    TWorkers threads(kOwnRowsWorkers, [&](int w) {
        try {
            errors[w] = buildOwnRowsRounds(w, rowsTemplate);
        } catch (const std::exception& e) {
            errors[w] = std::string("raised: ") + e.what();
        }
    });
    threads.Go();
    int made = 0;
    while (threads.Running()) {
        testsupport::TOwnRowsReport passing(QStringLiteral("main"), 1);
        TpgnUserDataSet loose(nullptr);
        loose.SetName(QStringLiteral("Rows"));
        ++made;
    }
    threads.Join();
    EXPECT_GT(made, 0);
    for (int w = 0; w < kOwnRowsWorkers; ++w)
        EXPECT_EQ(errors[w], "") << "worker " << w;
}

// The host's rule allows freeing a data set in another thread while the reports that use it wait: a
// report built in a host's thread, its band and lists bound to the host's data set, is built again
// after the main thread freed that data set, and fails as a template loaded without it does, the
// name kept by the band and the list.
TEST(EngineThreads, AHostsDataSetFreedInTheMainThreadWhileItsReportWaitsLeavesItNil)
{
    ktInitialize();
    pgnEngineInitialize();
    auto host = std::make_unique<TpgnUserDataSet>(nullptr);
    testsupport::answerFromTable(host.get(), QStringLiteral("Shared"), {QStringLiteral("Name")},
                                 {{QStringLiteral("s1")}, {QStringLiteral("s2")}});
    std::binary_semaphore built(0);
    std::binary_semaphore freed(0);
    std::string first;
    std::string second;
    std::thread worker([&] {
        std::unique_ptr<TpgnReport> report = testsupport::silentReport();
        report->DataSets()->Add(host.get());
        TpgnReportPage* page = testsupport::addA4Page(report.get());
        auto* band = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Band"), 20, 0);
        band->SetDataSet(host.get());
        auto* text = new TpgnMemoView(band);
        text->SetName(QStringLiteral("Text"));
        text->SetBounds(0, 0, 300, 20);
        text->SetText(QStringLiteral("row"));
        first = report->PrepareReport() ? testsupport::printedTexts(*report).toStdString() : "failed";
        built.release();
        freed.acquire();
        second = report->PrepareReport() ? testsupport::printedTexts(*report).toStdString()
                                         : report->Errors().Text().trimmed().toStdString();
        // The build loads the report back afterwards: its band is a new object.
        auto* rebuilt = dynamic_cast<TpgnDataBand*>(report->FindObject(QStringLiteral("Band")));
        second += " " + (rebuilt ? rebuilt->DataSetName().toStdString() : "-") + " " +
                  std::to_string(report->DataSets()->Count());
    });
    built.acquire();
    host.reset();
    freed.release();
    worker.join();
    EXPECT_EQ(first, "row,row");
    EXPECT_EQ(second, "Dataset \"Shared\" does not exist Shared 1");
}
