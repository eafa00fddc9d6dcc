// A chart in a built report: its series gathered from band records and from a data set, cut to the
// top N, drawn from the prepared pages at two scales and again after the prepared report is saved
// and loaded.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "objects/chart/pgnChart.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <climits>
#include <memory>

namespace {

class ChartReport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
    }

    ChartReport() : Settings(testsupport::pointSettings())
    {
        Report = testsupport::silentReport();
        Page = testsupport::addA4Page(Report.get());
        DataSet = std::make_unique<TpgnUserDataSet>(nullptr);
        testsupport::answerFromTable(DataSet.get(), QStringLiteral("DS"), {QStringLiteral("Name"), QStringLiteral("Amount")},
                                     {{"a", "5"}, {"b", "1"}, {"c", "9"}, {"d", "7"}, {"e", "2"}, {"f", "4"}});
        Report->DataSets()->Add(DataSet.get());
        auto* band = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("MasterData1"), 20, 20);
        band->SetDataSet(DataSet.get());
        auto* summary = testsupport::addBand<TpgnReportSummary>(Page, QStringLiteral("Summary1"), 320, 60);
        auto* chart = new TpgnChartView(summary);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(20, 10, 400, 300);
        chart->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
        chart->AddSeries(csBar);
        chart->AddSeries(csLine);
        chart->Chart()->SetView3D(false);
        TpgnSeriesItem* bars = chart->SeriesData()->GetSeries(0);
        bars->SetDataType(dtBandData);
        bars->SetDataBand(band);
        bars->SetSource(1, QStringLiteral("DS.\"Name\""));
        bars->SetSource(2, QStringLiteral("DS.\"Amount\""));
        bars->SetTopN(4);
        bars->SetTopNCaption(QStringLiteral("Other"));
        TpgnSeriesItem* line = chart->SeriesData()->GetSeries(1);
        line->SetDataType(dtDBData);
        line->SetDataSet(DataSet.get());
        line->SetSource(1, QStringLiteral("DS.\"Name\""));
        line->SetSource(2, QStringLiteral("DS.\"Amount\""));
    }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    QImage PageImage(int Index, double Scale) { return testsupport::pageImage(Pages(), Index, Scale); }

    // The printed chart of the last page (valid while that page is the store's current one).
    TpgnChartView* PrintedChart()
    {
        TpgnReportPage* page = Pages()->GetPage(Pages()->Count() - 1);
        if (!page)
            return nullptr;
        for (TpgnComponent* c : page->AllObjects())
            if (auto* v = dynamic_cast<TpgnChartView*>(c))
                return v;
        return nullptr;
    }

    static QStringList Labels(const TChartSeries& S)
    {
        QStringList r;
        for (const TChartPoint& p : S.Points())
            r << QStringLiteral("%1=%2").arg(p.Label).arg(p.Y);
        return r;
    }

    // Scale 2 shows every pixel of scale 1 as a 2 x 2 block, inside the chart's frame: checked for
    // the whole chart, allowing the one-pixel shift that rounding the page's margins may give.
    static void ExpectDoubled(const QImage& One, const QImage& Two, const QRect& Inside)
    {
        int best = INT_MAX;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                int differ = 0;
                for (int y = Inside.top(); y <= Inside.bottom(); ++y)
                    for (int x = Inside.left(); x <= Inside.right(); ++x)
                        for (int d = 0; d < 4; ++d)
                            differ += Two.pixel(2 * x + ox + d % 2, 2 * y + oy + d / 2) != One.pixel(x, y);
                best = std::min(best, differ);
            }
        EXPECT_EQ(best, 0);
    }

    rtl::ScopedFormatSettings Settings;
    std::unique_ptr<TpgnUserDataSet> DataSet;
    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
};

TEST_F(ChartReport, GatheredDrawnAndKeptInTheFile)
{
    ASSERT_TRUE(Report->PrepareReport());
    EXPECT_EQ(Report->Errors().Text(), QString());
    ASSERT_GE(Pages()->Count(), 1);
    const int last = Pages()->Count() - 1;
    const QImage one = PageImage(last, 1);
    const QImage two = PageImage(last, 2);
    TpgnChartView* printed = PrintedChart();
    ASSERT_NE(printed, nullptr);
    ASSERT_EQ(printed->SeriesCount(), 2);
    const QStringList bars = {"c=9", "d=7", "a=5", "Other=7"};
    const QStringList line = {"a=5", "b=1", "c=9", "d=7", "e=2", "f=4"};
    EXPECT_EQ(Labels(*printed->Chart()->Series(0)), bars);
    EXPECT_EQ(Labels(*printed->Chart()->Series(1)), line);

    // Where the chart lies on the page at scale 1: the page's margins, the summary band, the view.
    const TpgnComponent* band = printed->Parent();
    const double left = Pages()->GetPage(last)->LeftMargin() * pg01cm + band->Left() + printed->Left();
    const double top = Pages()->GetPage(last)->TopMargin() * pg01cm + band->Top() + printed->Top();
    const QRect inside(static_cast<int>(left) + 3, static_cast<int>(top) + 3, 394, 294);
    ExpectDoubled(one, two, inside);
    // The bar of c is drawn in its colour where the chart's mapping puts it.
    const TChartLayout layout = printed->Chart()->CalcLayout(QSize(400, 300));
    const QPointF c = layout.BarRect(*printed->Chart(), *printed->Chart()->Series(0), 0).center();
    EXPECT_EQ(one.pixel(static_cast<int>(left + c.x()), static_cast<int>(top + c.y())) | 0xFF000000,
              printed->Chart()->PointColor(*printed->Chart()->Series(0), 0) | 0xFF000000);

    // Saved and loaded: the same bars, labels, values and pixels.
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        Pages()->SaveToStream(out);
    }
    Pages()->Clear();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    Pages()->LoadFromStream(in);
    ASSERT_EQ(Pages()->Count(), last + 1);
    const QImage reloaded = PageImage(last, 1);
    TpgnChartView* loaded = PrintedChart();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->SeriesCount(), 2);
    EXPECT_EQ(Labels(*loaded->Chart()->Series(0)), bars);
    EXPECT_EQ(Labels(*loaded->Chart()->Series(1)), line);
    EXPECT_EQ(reloaded.copy(inside), one.copy(inside));
}

} // namespace
