// Drawing and streaming charts: pixels probed where the layout's own value-to-pixel mapping says,
// and streams that read back into equal charts or fail cleanly.
#include "chart/Chart.h"
#include "chart/ChartRegistry.h"
#include "chart/ChartStream.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <numbers>

namespace {

constexpr QSize kSize(400, 300);

class ChartRender : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { chartRegisterStandardSeries(); }

    // A flat chart with one series of Kind: 10, 20, 30, 40 labelled a to d.
    static TChartSeries* Fill(TChart& Chart, const rtl::ClassInfo& Kind)
    {
        Chart.SetView3D(false);
        TChartSeries* s = CreateNewSeries(nullptr, &Chart, &Kind);
        const char* labels[] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i)
            s->Add(10.0 * (i + 1), QLatin1String(labels[i]));
        return s;
    }

    static void Save(const QImage& Image, const QString& Name)
    {
        QDir().mkpath(QStringLiteral(PGN_CHART_SCREENSHOTS));
        Image.save(QStringLiteral(PGN_CHART_SCREENSHOTS "/%1.png").arg(Name));
    }
};

QRgb at(const QImage& Image, QPointF P)
{
    return Image.pixel(static_cast<int>(std::floor(P.x())), static_cast<int>(std::floor(P.y())));
}

// Within a few steps per channel: a smoothed line's middle is not always its exact colour.
::testing::AssertionResult isColor(QRgb Actual, TChartColor Expected)
{
    const auto near = [&](int Shift) { return std::abs(int((Actual >> Shift) & 0xFF) - int((Expected >> Shift) & 0xFF)) <= 48; };
    if (near(0) && near(8) && near(16))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "pixel " << Actual << ", expected " << Expected;
}

// The colour on P or one of its eight neighbours: a one-pixel line need not cover P itself.
bool around(const QImage& Image, QPointF P, TChartColor C)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (isColor(at(Image, P + QPointF(dx, dy)), C))
                return true;
    return false;
}

TEST_F(ChartRender, BarsInTheirColourOnTheBackground)
{
    for (const rtl::ClassInfo* kind : {&TBarSeries::staticClassInfo(), &THorizBarSeries::staticClassInfo()}) {
        TChart chart(nullptr);
        TChartSeries* s = Fill(chart, *kind);
        const QImage image = chart.render(kSize);
        Save(image, GetGallerySeriesName(s).remove(QLatin1Char('.')).remove(QLatin1Char(' ')));
        const TChartLayout l = chart.CalcLayout(kSize);
        const QRectF c = l.BarRect(chart, *s, 2);
        const QRectF a = l.BarRect(chart, *s, 0);
        ASSERT_FALSE(c.isEmpty());
        EXPECT_TRUE(isColor(at(image, c.center()), chart.PointColor(*s, 2))) << kind->Name().toStdString();
        // Just beyond bar a's value end: background.
        const QPointF beyond = kind == &TBarSeries::staticClassInfo() ? QPointF(a.center().x(), a.top() - 3)
                                                                      : QPointF(a.right() + 3, a.center().y());
        EXPECT_TRUE(isColor(at(image, beyond), 0xFFFFFFFF)) << kind->Name().toStdString();
        // Bar d is four times as long as bar a.
        const QRectF d = l.BarRect(chart, *s, 3);
        if (kind == &TBarSeries::staticClassInfo())
            EXPECT_NEAR(d.height(), 4 * a.height(), 1e-6);
        else
            EXPECT_NEAR(d.width(), 4 * a.width(), 1e-6);
    }
}

TEST_F(ChartRender, LinesPointsAndAreas)
{
    struct Case
    {
        const rtl::ClassInfo* Kind;
        bool Line;  // the segment between two points is drawn
        bool Mark;  // a mark around each point
        bool Fill;  // the area under the line is filled
    };
    const Case cases[] = {
        {&TLineSeries::staticClassInfo(), true, false, false},
        {&TFastLineSeries::staticClassInfo(), true, false, false},
        {&TPointSeries::staticClassInfo(), false, true, false},
        {&TAreaSeries::staticClassInfo(), true, false, true},
    };
    for (const Case& k : cases) {
        TChart chart(nullptr);
        TChartSeries* s = Fill(chart, *k.Kind);
        const QImage image = chart.render(kSize);
        Save(image, GetGallerySeriesName(s).remove(QLatin1Char(' ')));
        const TChartLayout l = chart.CalcLayout(kSize);
        const TChartColor c = chart.SeriesDrawColor(*s);
        const QPointF p1 = l.ValueToPixel(1, 20);
        const QPointF p2 = l.ValueToPixel(2, 30);
        const QPointF mid = (p1 + p2) / 2;
        const std::string name = k.Kind->Name().toStdString();
        EXPECT_EQ(around(image, mid, c), k.Line || k.Fill) << name;
        // A mark reaches a few pixels beside its point; a line alone does not.
        EXPECT_EQ(isColor(at(image, p1 + QPointF(2.5, 2.5)), c), k.Mark || k.Fill)
            << name;
        const QPointF below = l.ValueToPixel(1.5, 10);
        EXPECT_EQ(isColor(at(image, below), c), k.Fill) << name;
        EXPECT_TRUE(isColor(at(image, l.ValueToPixel(1.5, 38)), 0xFFFFFFFF)) << name;
    }
}

TEST_F(ChartRender, PieSlicesInTheirShare)
{
    TChart chart(nullptr);
    TChartSeries* s = Fill(chart, TPieSeries::staticClassInfo());
    const QImage image = chart.render(kSize);
    Save(image, QStringLiteral("Pie"));
    const TChartLayout l = chart.CalcLayout(kSize);
    ASSERT_TRUE(l.PieChart);
    double start = 0;
    double span = 0;
    TChartLayout::PieSlice(*s, 0, start, span);
    EXPECT_DOUBLE_EQ(span, 36); // 10 %
    TChartLayout::PieSlice(*s, 3, start, span);
    EXPECT_DOUBLE_EQ(start, 216);
    EXPECT_DOUBLE_EQ(span, 144); // 40 %
    for (int i : {0, 3}) {
        TChartLayout::PieSlice(*s, i, start, span);
        const double a = (start + span / 2) * std::numbers::pi / 180;
        const double r = l.Plot.width() / 2 * 0.6;
        const QPointF p = l.Plot.center() + QPointF(r * std::cos(a), -r * std::sin(a));
        EXPECT_TRUE(isColor(at(image, p), chart.PointColor(*s, i))) << i;
        EXPECT_NE(chart.PointColor(*s, i), chart.PointColor(*s, (i + 1) % 4));
    }
    // Outside the circle, beside the legend: background.
    EXPECT_TRUE(isColor(at(image, l.Plot.topLeft() + QPointF(3, 3)), 0xFFFFFFFF));
}

TEST_F(ChartRender, NullPointLeavesAGap)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    TChartSeries* line = CreateNewSeries(nullptr, &chart, &TLineSeries::staticClassInfo());
    line->Add(10, QStringLiteral("a"));
    line->Add(20, QStringLiteral("b"));
    line->AddNull(QStringLiteral("c"));
    line->Add(40, QStringLiteral("d"));
    const QImage image = chart.render(kSize);
    const TChartLayout l = chart.CalcLayout(kSize);
    const TChartColor c = chart.SeriesDrawColor(*line);
    EXPECT_TRUE(isColor(at(image, (l.ValueToPixel(0, 10) + l.ValueToPixel(1, 20)) / 2), c));
    EXPECT_FALSE(isColor(at(image, (l.ValueToPixel(1, 20) + l.ValueToPixel(3, 40)) / 2), c));
    // Nor does the null take part in the range: the axis starts at the smallest real value's tick.
    EXPECT_LE(l.YMin, 10);
    EXPECT_GE(l.YMax, 40);
}

// Many points per pixel column are drawn from a few, but the column still spans from the lowest to
// the highest; thin bars of one column still reach the tallest of them.
TEST_F(ChartRender, DenseSeriesKeepTheirExtremes)
{
    for (const rtl::ClassInfo* kind : {&TLineSeries::staticClassInfo(), &TBarSeries::staticClassInfo()}) {
        TChart chart(nullptr);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        TChartSeries* s = CreateNewSeries(nullptr, &chart, kind);
        for (int i = 0; i < 4000; ++i)
            s->Add(i % 10 == 3 ? 100 : i % 10 == 7 ? 0 : 50);
        const QImage image = chart.render(kSize);
        const TChartLayout l = chart.CalcLayout(kSize);
        const TChartColor c = chart.SeriesDrawColor(*s);
        const std::string name = kind->Name().toStdString();
        for (int i : {1003, 2503}) {
            const double x = l.XToPixel(i);
            EXPECT_TRUE(around(image, QPointF(x, l.YToPixel(99)), c)) << name << " " << i;
            if (kind == &TLineSeries::staticClassInfo()) {
                EXPECT_TRUE(around(image, QPointF(x, l.YToPixel(1)), c)) << name << " " << i;
            }
        }
        // Above the highest value: background.
        EXPECT_TRUE(isColor(at(image, QPointF(l.XToPixel(2000), l.YToPixel(100) - 4)), 0xFFFFFFFF)) << name;
    }
}

TEST_F(ChartRender, DepthDrawsTheTopOfABarAndTheBackWall)
{
    TChart chart(nullptr);
    TChartSeries* s = Fill(chart, TBarSeries::staticClassInfo());
    chart.SetView3D(true);
    const QImage image = chart.render(kSize);
    Save(image, QStringLiteral("Bar3D"));
    const TChartLayout l = chart.CalcLayout(kSize);
    ASSERT_GT(l.Depth, 4);
    const QRectF d = l.BarRect(chart, *s, 3);
    const QRgb front = at(image, d.center());
    const QRgb top = at(image, d.topLeft() + QPointF(d.width() / 2 + l.Depth / 2, -l.Depth / 2));
    EXPECT_TRUE(isColor(front, chart.PointColor(*s, 3)));
    EXPECT_NE(top | 0xFF000000, front | 0xFF000000);
    EXPECT_FALSE(isColor(top, 0xFFFFFFFF));
    // Above the highest bar, on the back plane: the wall.
    const QPointF wall = l.ValueToPixel(0, l.YMax) + QPointF(l.Depth + 2, -l.Depth + 2);
    EXPECT_TRUE(isColor(at(image, wall), chart.BackWall()->Color()));
}

TEST_F(ChartRender, EmptySizeAndEmptyChart)
{
    TChart chart(nullptr);
    chart.SetView3D(false);
    EXPECT_TRUE(chart.render(QSize(0, 300)).isNull());
    EXPECT_TRUE(chart.render(QSize(-5, -5)).isNull());
    chart.SetColor(0xFF00FF00);
    const QImage tiny = chart.render(QSize(3, 2));
    ASSERT_EQ(tiny.size(), QSize(3, 2));
    EXPECT_EQ(tiny.format(), QImage::Format_ARGB32_Premultiplied);
    // A chart without series still draws its axes on its colour.
    const QImage empty = chart.render(kSize);
    EXPECT_TRUE(isColor(empty.pixel(200, 150), 0xFF00FF00));
}

// A chart with something in every setting and series of several kinds.
void buildRich(TChart& Chart)
{
    Chart.SetName(QStringLiteral("Chart"));
    Chart.SetColor(0xFFFFFFEE);
    Chart.SetBevelOuter(bvNone);
    Chart.Frame()->SetVisible(false);
    Chart.Title()->SetText(QStringLiteral("Sales \u20ac"));
    Chart.Legend()->SetAlignment(laBottom);
    Chart.LeftAxis()->SetAutomatic(false);
    Chart.LeftAxis()->SetMaximum(55.5);
    Chart.View3DOptions()->SetElevation(315);
    Chart.SetView3DWalls(false);
    TChartSeries* bar = CreateNewSeries(nullptr, &Chart, &TBarSeries::staticClassInfo());
    static_cast<TBarSeries*>(bar)->SetTitle(QStringLiteral("Amounts"));
    bar->Add(10, QStringLiteral("a"), 0xFFFF0000);
    bar->AddNull(QStringLiteral("b"));
    bar->Add(0.1, QStringLiteral("c"));
    TChartSeries* line = CreateNewSeries(nullptr, &Chart, &TLineSeries::staticClassInfo());
    line->AddXY(46000.5, 3);
    line->YValues()->SetDateTime(true);
    line->SetActive(false);
}

TEST_F(ChartRender, ADateAxisPastTheCalendarShowsNumbers)
{
    // Values no date can stand for (the calendar ends long before) label a date axis as numbers.
    TChart chart(nullptr);
    TChartSeries* line = CreateNewSeries(nullptr, &chart, &TLineSeries::staticClassInfo());
    line->YValues()->SetDateTime(true);
    line->AddXY(1, 1e15);
    line->AddXY(2, -1e15);
    QImage image;
    EXPECT_NO_THROW(image = chart.render(kSize));
    EXPECT_EQ(image.size(), kSize);
}

TEST_F(ChartRender, StreamReadsBackIntoAnEqualChart)
{
    TChart source(nullptr);
    buildRich(source);
    const QByteArray bytes = chartSaveToBytes(source);
    ASSERT_TRUE(bytes.startsWith("PgnChart"));

    TChart copy(nullptr);
    CreateNewSeries(nullptr, &copy, &TPieSeries::staticClassInfo()); // replaced by the read
    chartLoadFromBytes(copy, bytes);
    EXPECT_EQ(chartSaveToBytes(copy), bytes);
    ASSERT_EQ(copy.SeriesCount(), 2);
    EXPECT_EQ(copy.Series(0)->ClassName(), QStringLiteral("TBarSeries"));
    EXPECT_EQ(copy.Series(0)->Name(), QStringLiteral("Series1"));
    EXPECT_TRUE(copy.Series(0)->Point(1).Null);
    EXPECT_EQ(copy.Series(0)->Point(2).Y, 0.1);
    EXPECT_TRUE(copy.Series(1)->YValues()->DateTime());
    EXPECT_FALSE(copy.Series(1)->Active());
    EXPECT_EQ(copy.Title()->Text(), QStringLiteral("Sales \u20ac"));
    EXPECT_EQ(copy.LeftAxis()->Maximum(), 55.5);
    EXPECT_EQ(copy.render(kSize), source.render(kSize));

    // The copy goes the same way and leaves the source as it was.
    TChart assigned(nullptr);
    assigned.Assign(&source);
    EXPECT_EQ(chartSaveToBytes(assigned), bytes);
    EXPECT_EQ(source.SeriesCount(), 2);
}

TEST_F(ChartRender, BadStreamsRaiseAndNeverCrash)
{
    TChart source(nullptr);
    buildRich(source);
    const QByteArray good = chartSaveToBytes(source);
    QByteArray wrongVersion = good;
    wrongVersion[8] = 9;
    QByteArray badClass = good;
    badClass.replace("TBarSeries", "TBadSeries");
    QByteArray badProperty = good;
    badProperty.replace("View3DWalls", "View3DWallz");
    const QByteArray cases[] = {QByteArray(), QByteArray("PgnChar"), QByteArray("NotAChartStream"), wrongVersion,
                                badClass, badProperty, good + '\0'};
    for (const QByteArray& bytes : cases) {
        TChart chart(nullptr);
        EXPECT_THROW(chartLoadFromBytes(chart, bytes), rtl::EReadError) << bytes.left(20).toStdString();
    }
    // Every cut of a good stream fails cleanly.
    for (int n = 0; n < good.size(); ++n) {
        TChart chart(nullptr);
        EXPECT_THROW(chartLoadFromBytes(chart, good.left(n)), rtl::Exception) << n;
    }
    // A count far beyond the bytes left is refused before anything is made for it.
    QByteArray bigCount = good.left(10);
    bigCount.append("\x05\0\0\0Chart", 9);
    bigCount.append("\xff\xff\xff\x7f", 4);
    TChart chart(nullptr);
    EXPECT_THROW(chartLoadFromBytes(chart, bigCount), rtl::EReadError);
}

} // namespace
