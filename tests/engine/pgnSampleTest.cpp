#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"

#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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
