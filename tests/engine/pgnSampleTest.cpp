#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "rtl/FormatSettings.h"
#include "samples/pgnSampleTemplate.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/FormatPins.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <memory>

namespace {

// The sample is committed in samples/ of the source tree, which the build names.
QString sampleFile()
{
    const QString file = QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg");
    return QFileInfo::exists(file) ? file : QString();
}

struct Sample
{
    Sample()
    {
        pgnEngineInitialize();
        Report = std::make_unique<TpgnReport>(nullptr);
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
        Pages()->SetEngine(Engine.get());
    }
    ~Sample()
    {
        if (Pages())
            Pages()->SetEngine(nullptr);
    }
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
};

// What one page draws, object by object: drawn directly (as while an engine runs), not from the
// page cache's bitmap.
QString drawnPage(Sample& S, int Index)
{
    testsupport::RecordingCanvas canvas;
    S.Engine->SetRunning(true);
    S.Pages()->DrawPage(Index, canvas, 1, 1, 0, 0);
    S.Engine->SetRunning(false);
    return canvas.text();
}

} // namespace

TEST(SampleReport, LoadsWithItsPagesFooterOutlineAndAnchor)
{
    const QString file = sampleFile();
    ASSERT_FALSE(file.isEmpty()) << "samples/sample.qpg not found";
    Sample s;
    TpgnPreviewPages& pages = *s.Pages();
    ASSERT_TRUE(pages.LoadFromFile(file, true));
    ASSERT_EQ(pages.GetCount(), 3);

    for (int i = 0; i < 3; ++i) {
        const QString drawn = drawnPage(s, i);
        const QString footer = QStringLiteral("\"Page %1 of 3\"").arg(i + 1);
        EXPECT_TRUE(drawn.contains(footer)) << drawn.toStdString();
        EXPECT_FALSE(drawn.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive)) << i;
        if (i == 0) {
            EXPECT_TRUE(drawn.contains(QLatin1String("fillrect 450,10 571,61 #FF3366CC"))) << drawn.toStdString();
            EXPECT_TRUE(drawn.contains(QLatin1String("bitmap 16x12 0,0 16,12 -> 600,10 664,58"))) << drawn.toStdString();
        }
    }

    // The links of the first page: a page number, an anchor and a web address.
    QStringList urls;
    for (TpgnComponent* obj : pages.GetPage(0)->AllObjects())
        if (auto* view = dynamic_cast<TpgnView*>(obj); view && !view->URL().isEmpty())
            urls << view->URL();
    EXPECT_EQ(urls, QStringList({QStringLiteral("@2"), QStringLiteral("#details"), QStringLiteral("https://example.org")}));

    // Nested outline: root entries, their children and the pages they point at.
    TpgnCustomOutline& outline = *pages.Outline();
    outline.LevelRoot();
    QStringList seen;
    std::function<void()> walk = [&] {
        for (int i = 0; i < outline.GetCount(); ++i) {
            QString text;
            int page = -1;
            int top = -1;
            outline.GetItem(i, text, page, top);
            seen << QStringLiteral("%1:%2").arg(text).arg(page);
            outline.LevelDown(i);
            seen << QStringLiteral("(");
            walk();
            seen << QStringLiteral(")");
            outline.LevelUp();
        }
    };
    walk();
    EXPECT_EQ(seen.join(QLatin1Char(' ')),
              QStringLiteral("Overview:0 ( ) Chapter 1:1 ( Section 1.1:1 ( ) ) Chapter 2:2 ( Details:2 ( ) )"));

    // The anchor link's target: the third page (1-based page number 3).
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("details")), 3);
}

// ---- the sample's template ----

namespace {

QByteArray savedTemplate(TpgnReport& Report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Report.SaveToStream(buffer);
    return buffer.data();
}

template <class T> T* child(TpgnComponent* Root, const char* Name)
{
    return dynamic_cast<T*>(Root->FindObject(QString::fromLatin1(Name)));
}

} // namespace

TEST(SampleTemplate, SavesLoadsAndResolvesItsDataSet)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    pgnEngineInitialize();
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    TpgnReport made(nullptr);
    made.EngineOptions()->SetNewSilentMode(simSilent);
    pgnsample::buildSampleTemplate(made, items.get());
    const QByteArray bytes = savedTemplate(made);

    TpgnReport loaded(nullptr);
    loaded.EngineOptions()->SetNewSilentMode(simSilent);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    loaded.LoadFromStream(in);
    ASSERT_TRUE(loaded.Errors().Text().isEmpty()) << loaded.Errors().Text().toStdString();

    // One report page, beside the data page.
    TpgnReportPage* page = nullptr;
    int reportPages = 0;
    for (int i = 0; i < loaded.PagesCount(); ++i)
        if (auto* p = dynamic_cast<TpgnReportPage*>(loaded.Pages(i))) {
            page = p;
            ++reportPages;
        }
    ASSERT_EQ(reportPages, 1);
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->PaperHeight(), 297);
    EXPECT_EQ(page->Orientation(), poPortrait);
    EXPECT_EQ(page->LeftMargin(), 0);
    EXPECT_EQ(page->TopMargin(), 0);

    // Every band of its kind, in the order the engine arranges them by their tops.
    struct BandCase
    {
        const char* Name;
        const rtl::ClassInfo& Class;
        double Top;
        double Height;
    };
    const BandCase bands[] = {
        {"PageHeader1", TpgnPageHeader::staticClassInfo(), 0, 80},
        {"GroupHeader1", TpgnGroupHeader::staticClassInfo(), 100, 30},
        {"MasterData1", TpgnMasterData::staticClassInfo(), 150, 24},
        {"GroupFooter1", TpgnGroupFooter::staticClassInfo(), 190, 30},
        {"PageFooter1", TpgnPageFooter::staticClassInfo(), 1000, 30},
    };
    for (const BandCase& c : bands) {
        auto* band = child<TpgnBand>(page, c.Name);
        ASSERT_NE(band, nullptr) << c.Name;
        EXPECT_EQ(&band->classInfo(), &c.Class) << c.Name;
        EXPECT_EQ(band->Top(), c.Top) << c.Name;
        EXPECT_EQ(band->Height(), c.Height) << c.Name;
    }
    auto* group = child<TpgnGroupHeader>(page, "GroupHeader1");
    EXPECT_EQ(group->Condition(), QStringLiteral("Items.\"Chapter\""));
    EXPECT_EQ(group->OutlineText(), QStringLiteral("Items.\"Chapter\""));
    EXPECT_TRUE(group->StartNewPage());
    auto* data = child<TpgnMasterData>(page, "MasterData1");
    EXPECT_EQ(data->DataSet(), items.get());
    EXPECT_EQ(data->OutlineText(), QStringLiteral("Items.\"Item\""));

    struct MemoCase
    {
        const char* Name;
        const char* Text;
    };
    const MemoCase memos[] = {
        {"Title", "Sample report, page [Page#]"},
        {"Chapter", "[Items.\"Chapter\"]"},
        {"Item", "[Items.\"Item\"]"},
        {"Amount", "[Items.\"Amount\"]"},
        {"Count", "[COUNT(MasterData1)] rows, total [SUM(Items.\"Amount\")]"},
        {"PageNo", "Page [Page#] of [TotalPages#]"},
    };
    for (const MemoCase& c : memos) {
        auto* memo = child<TpgnMemoView>(page, c.Name);
        ASSERT_NE(memo, nullptr) << c.Name;
        // A text object's text is a list of lines, each ending in CR LF.
        EXPECT_EQ(memo->Text().toStdString(), std::string(c.Text) + "\r\n") << c.Name;
    }
    EXPECT_EQ(child<TpgnMemoView>(page, "Item")->URL(), QStringLiteral("[Items.\"Link\"]"));
    EXPECT_EQ(child<TpgnMemoView>(page, "Chapter")->Font()->Style(), TFontStyles({fsBold}));
    EXPECT_EQ(child<TpgnMemoView>(page, "Amount")->HAlign(), haRight);
    EXPECT_EQ(child<TpgnShapeView>(page, "Shape1")->Color(), pgnsample::kShapeColor);
    TBitmap* picture = child<TpgnPictureView>(page, "Picture1")->Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 16);
    EXPECT_EQ(picture->Height(), 12);
    EXPECT_EQ(picture->Image().pixel(8, 6), 0xFFE0A020u);

    // The loaded report reaches the generator's data set by its user name.
    EXPECT_FALSE(loaded.EngineOptions()->ConvertNulls());
    ASSERT_EQ(loaded.GetDataset(QStringLiteral("items")), items.get());
    items->First();
    items->Next();
    EXPECT_EQ(loaded.Calc(QStringLiteral("Items.\"Link\"")).toString(), QStringLiteral("@2"));
    EXPECT_TRUE(loaded.Calc(QStringLiteral("Items.\"Amount\"")).isNull());

    // What was read is written again byte for byte.
    EXPECT_EQ(savedTemplate(loaded), bytes);
}

TEST(SampleTemplate, CommittedFileIsWhatTheProgramWrites)
{
    const QString file = QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm");
    QFile committed(file);
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << "samples/sample.qtm not found";
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    pgnEngineInitialize();
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    TpgnReport made(nullptr);
    pgnsample::buildSampleTemplate(made, items.get());
    EXPECT_EQ(savedTemplate(made), committed.readAll()) << "run make_sample to write samples/sample.qtm again";
}

TEST(SampleTemplate, DataSetWalksEveryRecordOnce)
{
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    QStringList chapters;
    int records = 0;
    for (items->First(); !items->Eof(); items->Next()) {
        ++records;
        const QString chapter = items->GetValue(QStringLiteral("chapter")).toString();
        if (chapters.isEmpty() || chapters.last() != chapter)
            chapters << chapter;
    }
    EXPECT_EQ(records, static_cast<int>(pgnsample::sampleRecords().size()));
    // Each chapter's records follow each other, so the group breaks once per chapter.
    EXPECT_EQ(chapters, QStringList({QStringLiteral("Overview"), QStringLiteral("Chapter 1"), QStringLiteral("Chapter 2")}));
    EXPECT_TRUE(items->GetValue(QStringLiteral("Unknown")).isNull());
}
