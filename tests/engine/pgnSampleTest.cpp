#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "rtl/FormatSettings.h"
#include "samples/pgnSampleTemplate.h"
#include "script/kt_init.h"
#include "tests/support/ComponentStreams.h"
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

// Every view's link on one page, in page order; views without a link are left out.
QStringList linksOn(TpgnPreviewPages& Pages, int Index)
{
    QStringList urls;
    for (TpgnComponent* obj : Pages.GetPage(Index)->AllObjects())
        if (auto* view = dynamic_cast<TpgnView*>(obj); view && !view->URL().isEmpty())
            urls << view->URL();
    return urls;
}

// The outline as "text:page:top", each entry followed by its children in parentheses.
QString outlineOf(TpgnPreviewPages& Pages)
{
    TpgnCustomOutline& outline = *Pages.Outline();
    outline.LevelRoot();
    QStringList seen;
    std::function<void()> walk = [&] {
        for (int i = 0; i < outline.GetCount(); ++i) {
            QString text;
            int page = -1;
            int top = -1;
            outline.GetItem(i, text, page, top);
            seen << QStringLiteral("%1:%2:%3").arg(text).arg(page).arg(top);
            outline.LevelDown(i);
            seen << QStringLiteral("(");
            walk();
            seen << QStringLiteral(")");
            outline.LevelUp();
        }
    };
    walk();
    outline.LevelRoot();
    return seen.join(QLatin1Char(' '));
}

// What the viewer and its tests rely on in the sample: three A4 pages with "Page N of 3" drawn in
// their footers, the shape and the picture on the first page, its links to a page, an anchor and a
// web address, the link back on the last page, the nested outline, and the anchor where the outline
// entry of its section points.
void expectSamplePages(Sample& S)
{
    TpgnPreviewPages& pages = *S.Pages();
    ASSERT_EQ(pages.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TpgnReportPage* page = pages.GetPage(i);
        ASSERT_NE(page, nullptr) << i;
        EXPECT_EQ(page->PaperSize(), 9) << i;
        EXPECT_EQ(page->PaperWidth(), 210) << i;
        EXPECT_EQ(page->PaperHeight(), 297) << i;
        const QString drawn = drawnPage(S, i);
        const QString footer = QStringLiteral("\"Page %1 of 3\"").arg(i + 1);
        EXPECT_TRUE(drawn.contains(footer)) << drawn.toStdString();
        EXPECT_FALSE(drawn.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive)) << i;
        if (i == 0) {
            EXPECT_TRUE(drawn.contains(QLatin1String("fillrect 450,10 571,61 #FF3366CC"))) << drawn.toStdString();
            EXPECT_TRUE(drawn.contains(QLatin1String("bitmap 16x12 0,0 16,12 -> 600,10 664,58"))) << drawn.toStdString();
        }
    }
    EXPECT_EQ(linksOn(pages, 0),
              QStringList({QStringLiteral("@2"), QStringLiteral("#details"), QStringLiteral("https://example.org")}));
    EXPECT_EQ(linksOn(pages, 1), QStringList());
    EXPECT_EQ(linksOn(pages, 2), QStringList({QStringLiteral("@1")}));

    // Chapters at the root, their sections below them; page indexes are 0-based.
    EXPECT_EQ(outlineOf(pages), QStringLiteral("Overview:0:80 ( Start here:0:220 ( ) ) "
                                               "Chapter 1:1:80 ( Section 1.1:1:220 ( ) Section 1.2:1:394 ( ) ) "
                                               "Chapter 2:2:80 ( Details:2:220 ( ) )"));
    // The anchor link's target, set once: the third page (1-based page number 3), where "Details"
    // begins.
    EXPECT_EQ(pages.GetAnchorCurPosition(), 0);
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("details")), 3);
    TpgnXMLItem* anchor = pages.FindAnchor(QStringLiteral("details"));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetProp(QStringLiteral("top")), QStringLiteral("220"));
}

} // namespace

TEST(SampleReport, CommittedFileHasThePagesTheViewerReliesOn)
{
    const QString file = sampleFile();
    ASSERT_FALSE(file.isEmpty()) << "samples/sample.qpg not found";
    Sample s;
    ASSERT_TRUE(s.Pages()->LoadFromFile(file, true));
    expectSamplePages(s);
}

TEST(SampleReport, EngineBuildsThePagesFromTheCommittedTemplate)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    pgnEngineInitialize();
    ktInitialize();
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    TpgnReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    ASSERT_TRUE(report.LoadFromFile(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm"), true));
    pgnsample::installSampleAnchor(report, items.get());
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().Text().toStdString();

    // Written and read back as the shipped file is.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.PreviewPages()->SaveToStream(buffer);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    Sample s;
    s.Pages()->LoadFromStream(buffer);
    expectSamplePages(s);

    // The section footers count their records and add up the amounts that are there.
    QStringList totals;
    for (int i = 0; i < s.Pages()->GetCount(); ++i)
        for (TpgnComponent* obj : s.Pages()->GetPage(i)->AllObjects())
            if (auto* memo = dynamic_cast<TpgnMemoView*>(obj); memo && memo->Name() == QLatin1String("Count"))
                totals << memo->Text().trimmed();
    EXPECT_EQ(totals, QStringList({QStringLiteral("4 rows, total 0"), QStringLiteral("5 rows, total 150"),
                                   QStringLiteral("5 rows, total 400"), QStringLiteral("6 rows, total 650")}));
}

// ---- the sample's template ----

namespace {

using testsupport::savedXml;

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
    const QByteArray bytes = savedXml(made);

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
        {"GroupHeader1", TpgnGroupHeader::staticClassInfo(), 100, 140},
        {"GroupHeader2", TpgnGroupHeader::staticClassInfo(), 260, 24},
        {"MasterData1", TpgnMasterData::staticClassInfo(), 300, 24},
        {"GroupFooter1", TpgnGroupFooter::staticClassInfo(), 340, 30},
        {"PageFooter1", TpgnPageFooter::staticClassInfo(), 1000, 30},
    };
    for (const BandCase& c : bands) {
        auto* band = child<TpgnBand>(page, c.Name);
        ASSERT_NE(band, nullptr) << c.Name;
        EXPECT_EQ(&band->classInfo(), &c.Class) << c.Name;
        EXPECT_EQ(band->Top(), c.Top) << c.Name;
        EXPECT_EQ(band->Height(), c.Height) << c.Name;
    }
    // Chapters start new pages; chapters and sections are outline entries.
    struct GroupCase
    {
        const char* Name;
        const char* Condition;
        bool StartNewPage;
    };
    const GroupCase groups[] = {
        {"GroupHeader1", "Items.\"Chapter\"", true},
        {"GroupHeader2", "Items.\"Section\"", false},
    };
    for (const GroupCase& c : groups) {
        auto* group = child<TpgnGroupHeader>(page, c.Name);
        EXPECT_EQ(group->Condition().toStdString(), c.Condition) << c.Name;
        EXPECT_EQ(group->OutlineText().toStdString(), c.Condition) << c.Name;
        EXPECT_EQ(group->StartNewPage(), c.StartNewPage) << c.Name;
    }
    auto* data = child<TpgnMasterData>(page, "MasterData1");
    EXPECT_EQ(data->DataSet(), items.get());

    struct MemoCase
    {
        const char* Name;
        const char* Text;
    };
    const MemoCase memos[] = {
        {"Title", "Sample report, page [Page#]"},
        {"Chapter", "[Items.\"Chapter\"]"},
        {"About", "[Items.\"About\"]"},
        {"Section", "[Items.\"Section\"]"},
        {"Item", "[Items.\"Item\"]"},
        {"Amount", "[Items.\"Amount\"]"},
        {"Count", "[COUNT(MasterData1)] rows, total [SUM(<Items.\"Amount\">)]"},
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
    EXPECT_EQ(child<TpgnMemoView>(page, "Section")->Font()->Style(), TFontStyles({fsItalic}));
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
    EXPECT_EQ(savedXml(loaded), bytes);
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
    EXPECT_EQ(savedXml(made), committed.readAll()) << "run make_sample to write samples/sample.qtm again";
}

TEST(SampleTemplate, DataSetWalksEveryRecordOnceInGroupOrder)
{
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    QStringList groups;
    int records = 0;
    for (items->First(); !items->Eof(); items->Next()) {
        ++records;
        const QString group = items->GetValue(QStringLiteral("chapter")).toString() + QLatin1Char('/') +
                              items->GetValue(QStringLiteral("SECTION")).toString();
        if (groups.isEmpty() || groups.last() != group)
            groups << group;
    }
    EXPECT_EQ(records, static_cast<int>(pgnsample::sampleRecords().size()));
    // Each group's records follow each other, so every group breaks exactly once.
    EXPECT_EQ(groups, QStringList({QStringLiteral("Overview/Start here"), QStringLiteral("Chapter 1/Section 1.1"),
                                   QStringLiteral("Chapter 1/Section 1.2"), QStringLiteral("Chapter 2/Details")}));
    EXPECT_TRUE(items->GetValue(QStringLiteral("Unknown")).isNull());
}
