// Reports built and printed in threads of a host while the main thread builds, prints and draws the
// same report. Every thread loads one template (thread-safe reports load under the load lock),
// fills its own data set, builds pages of plain and tagged texts in the same two families, and
// draws them: the workers as printing draws, onto a PDF writer, since the print path takes the
// process's printer list, which belongs to the main thread; the main thread through the print path
// to a PDF printer, then its pages as the preview draws them, over and over until the workers are
// done. So the shared text measurer, the rich-text layout and the canvas run in three threads at
// once. Every thread must get the same pages: the same prepared report to the byte, the same
// words at the same places in the PDFs (read back with pdftotext), the same page images to the
// pixel. The ThreadSanitizer build runs this test (tests/CMakeLists.txt).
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
    std::latch start(workers + 1);
    std::atomic<int> done{0};
    std::vector<std::jthread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            buildAndPrintInThread(tmpl, dir.filePath(QStringLiteral("worker%1.pdf").arg(w)), results[w]);
            done.fetch_add(1);
        });

    start.arrive_and_wait();
    ThreadResult ours;
    std::unique_ptr<TpgnReport> report = builtReport(tmpl, ours);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    bool printedOk = false;
    if (report) {
        printedOk = testsupport::printToPdf(*report, printed);
        do
            ours.Images = pageImages(pagesOf(*report));
        while (done.load() < workers);
    }
    threads.clear(); // joined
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
