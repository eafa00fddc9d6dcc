// Report scripts reaching a chart object: its series kinds, adding series, points and series data.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnVariables.h"
#include "objects/chart/pgnChart.h"
#include "objects/pgnObjectsInit.h"
#include "script/gui/kt_ievents.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own silent report with an A4 page and a summary band holding a 400 x 300
// chart named Chart1 with no series, so every series comes from the script under test. Building,
// printing and script events need the GUI script layer, the objects and the engine, which the
// suite sets up once.
class ChartScript : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ktInitializeGui();
        pgnObjectsInitialize();
        pgnEngineInitialize();
    }

    ChartScript()
    {
        Report = testsupport::silentReport();
        // Keeps the template as the script left it, with the variables it set.
        Report->EngineOptions()->SetDestroyForms(false);
        TpgnReportPage* page = testsupport::addA4Page(Report.get());
        auto* summary = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary1"), 320, 0);
        auto* chart = new TpgnChartView(summary);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(0, 0, 400, 300);
    }

    // Builds the report with Body as the script's main block and returns the chart as printed (the
    // template itself is restored after the build).
    TpgnChartView* Run(const QString& Body)
    {
        Report->SetScriptLanguage(QStringLiteral("PascalScript"));
        Report->ScriptText()->SetText(QStringLiteral("begin\n%1\nend.").arg(Body));
        // The failure message carries the report's error text. A page is only looked up after a
        // successful build, so a failed build ends in ADD_FAILURE and a null result, which the
        // tests stop on with ASSERT_NE.
        const bool built = Report->PrepareReport();
        EXPECT_TRUE(built) << Report->Errors().Text().toStdString();
        auto* pages = dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages());
        TpgnReportPage* page = built && pages ? pages->GetPage(0) : nullptr;
        if (page)
            for (TpgnComponent* c : page->AllObjects())
                if (auto* v = dynamic_cast<TpgnChartView*>(c))
                    return v;
        ADD_FAILURE() << "no printed chart";
        return nullptr;
    }

    // Reads what the script stored through Report.Variables.
    rtl::Variant Variable(const char* Name) { return Report->Variables()->GetVariable(QLatin1String(Name)); }

    rtl::ScopedFormatSettings Settings{testsupport::pointSettings()};
    std::unique_ptr<TpgnReport> Report;
};

TEST_F(ChartScript, AddsSeriesPointsAndSeriesData)
{
    // The script's $FFFF0000 reaches the point as the colour 0xFFFF0000. Setting TopN through
    // SeriesData.Items[0] shows that AddSeries also created the matching series data item.
    TpgnChartView* printed = Run(QStringLiteral("Chart1.AddSeries(csBar);\n"
                                                "Chart1.Series[0].Add(5, 'x', $FFFF0000);\n"
                                                "Report.Variables['n'] := Chart1.SeriesCount;\n"
                                                "Report.Variables['points'] := Chart1.Series[0].Count;\n"
                                                "Chart1.SeriesData.Items[0].TopN := 3;\n"
                                                "Chart1.Series[0].ColorEachPoint := True;\n"
                                                "Report.Variables['each'] := Chart1.Series[0].ColorEachPoint;"));
    EXPECT_EQ(Variable("n").toInt(), 1);
    EXPECT_EQ(Variable("points").toInt(), 1);
    EXPECT_TRUE(Variable("each").toBool());
    ASSERT_NE(printed, nullptr);
    TpgnChartView* Chart = printed;
    ASSERT_EQ(Chart->SeriesCount(), 1);
    const TChartSeries& s = *Chart->Chart()->Series(0);
    EXPECT_EQ(s.ClassName(), QStringLiteral("TBarSeries"));
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Point(0).Y, 5);
    EXPECT_EQ(s.Point(0).Label, QStringLiteral("x"));
    EXPECT_EQ(s.Point(0).Color, 0xFFFF0000u);
    ASSERT_EQ(Chart->SeriesData()->Count(), 1);
    EXPECT_EQ(Chart->SeriesData()->GetSeries(0)->TopN(), 3);
}

TEST_F(ChartScript, PieTurnsAxesOffAndBarsOn)
{
    // pieAxes is read right after the pie is added and is False. The printed chart, after the bar
    // was added last, has axes, 3D walls and an orthogonal view again. So the series added last
    // decides these settings.
    TpgnChartView* Chart = Run(QStringLiteral("Chart1.AddSeries(csPie);\n"
                                              "Report.Variables['pieAxes'] := Chart1.Chart.AxisVisible;\n"
                                              "Chart1.AddSeries(csBar);\n"
                                              "TBarSeries(Chart1.Series[1]).Title := 'Amounts';\n"
                                              "Report.Variables['title'] := TBarSeries(Chart1.Series[1]).Title;"));
    ASSERT_NE(Chart, nullptr);
    EXPECT_FALSE(Variable("pieAxes").toBool());
    EXPECT_TRUE(Chart->Chart()->AxisVisible());
    EXPECT_TRUE(Chart->Chart()->View3DWalls());
    EXPECT_TRUE(Chart->Chart()->View3DOptions()->Orthogonal());
    EXPECT_EQ(Variable("title").toString(), QStringLiteral("Amounts"));
}

TEST_F(ChartScript, ErrorsReachTheScript)
{
    Report->SetScriptLanguage(QStringLiteral("PascalScript"));
    // csBubble is not a kind AddSeries accepts, and Series[0] does not exist on a chart with no
    // series. Both bodies must leave error text and a template chart that still has no series.
    for (const char* body : {"Chart1.AddSeries(csBubble);", "Chart1.Series[0].Clear;"}) {
        Report->ScriptText()->SetText(QStringLiteral("begin\n%1\nend.").arg(QLatin1String(body)));
        // The result is not checked because a failed build is the expected outcome here.
        Report->PrepareReport();
        EXPECT_FALSE(Report->Errors().Text().isEmpty()) << body;
        auto* chart = dynamic_cast<TpgnChartView*>(Report->FindObject(QStringLiteral("Chart1")));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->SeriesCount(), 0) << body;
    }
}

} // namespace
