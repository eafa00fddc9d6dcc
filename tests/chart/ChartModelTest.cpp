// The chart layer's model: points, the series list and its ownership, the registry of kinds and
// settings reached through the reflection layer.
#include "chart/Chart.h"
#include "chart/ChartRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Checks the chart model through its public calls: points added to a series, with non-finite
// values kept as null gaps, and their deletion bounds. It also covers how series join a chart, are
// named, leave it when deleted and survive it when another component owns them. It checks the
// registry's order of kinds and their lookup by class name, settings set by property name through
// the reflection layer, and the automatic point colours. The fixture registers the standard series
// kinds once, before any test of the suite, because CreateNewSeries and findClass rely on that
// registry.
class ChartModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { chartRegisterStandardSeries(); }
};

TEST_F(ChartModel, PointsAddDeleteAndNulls)
{
    TBarSeries s(nullptr);
    // Add, AddXY and AddNull each return the new point's index, here 0, 1 and 2 in order of calls.
    EXPECT_EQ(s.Add(10, QStringLiteral("a"), 0xFFFF0000), 0);
    EXPECT_EQ(s.AddXY(5, 20, QStringLiteral("b")), 1);
    EXPECT_EQ(s.AddNull(QStringLiteral("c")), 2);
    // Values that are no finite number are gaps, whichever coordinate they are in.
    s.Add(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("d"));
    s.AddXY(std::numeric_limits<double>::infinity(), 1, QStringLiteral("e"));
    ASSERT_EQ(s.Count(), 5);
    EXPECT_EQ(s.Point(0).X, 0);
    EXPECT_EQ(s.Point(0).Color, 0xFFFF0000u);
    EXPECT_EQ(s.Point(1).X, 5);
    // A point added without a colour keeps clChartAuto, which PointColor later resolves from the
    // palette.
    EXPECT_EQ(s.Point(1).Color, clChartAuto);
    EXPECT_FALSE(s.Point(1).Null);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(s.Point(i).Null) << i;
    EXPECT_EQ(s.Point(2).Label, QStringLiteral("c"));
    // The point added with an infinite X is null, yet its stored X is finite.
    EXPECT_TRUE(std::isfinite(s.Point(4).X));

    s.Delete(0);
    // Deleting shifts later points down, so the old point 1, "b", is now point 0.
    EXPECT_EQ(s.Point(0).Label, QStringLiteral("b"));
    // Four points remain, so 4 is one past the end and throws like -1.
    EXPECT_THROW(s.Delete(4), rtl::EListError);
    EXPECT_THROW(s.Delete(-1), rtl::EListError);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
}

TEST_F(ChartModel, FreeingASeriesTakesItOutOfItsChart)
{
    TChart chart(nullptr);
    // With no owner given, the chart owns each new series, named SeriesN in order of creation.
    TChartSeries* a = CreateNewSeries(nullptr, &chart, &TLineSeries::staticClassInfo());
    TChartSeries* b = CreateNewSeries(nullptr, &chart, &TBarSeries::staticClassInfo());
    TChartSeries* c = CreateNewSeries(nullptr, &chart, &TPieSeries::staticClassInfo());
    EXPECT_EQ(a->Name(), QStringLiteral("Series1"));
    EXPECT_EQ(c->Name(), QStringLiteral("Series3"));
    EXPECT_EQ(a->Owner(), &chart);
    ASSERT_EQ(chart.SeriesCount(), 3);
    // Deleting a series also takes it out of its chart's list, so c moves from index 2 to 1.
    delete b;
    ASSERT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.Series(1), c);
    // The lowest free number is taken again.
    EXPECT_EQ(CreateNewSeries(nullptr, &chart, &TAreaSeries::staticClassInfo())->Name(), QStringLiteral("Series2"));
    // The Area series was appended at index 2, so the list is a, c, Area; after the swap a is last
    // and 3 is out of range.
    chart.ExchangeSeries(0, 2);
    EXPECT_EQ(chart.Series(2), a);
    EXPECT_THROW(chart.Series(3), rtl::EListError);
    EXPECT_THROW(chart.Series(-1), rtl::EListError);
    EXPECT_THROW(chart.ExchangeSeries(0, 3), rtl::EListError);
    chart.FreeAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
}

TEST_F(ChartModel, SeriesOwnedElsewhereOutliveTheChartAndMoveBetweenCharts)
{
    rtl::Component owner(nullptr);
    TChartSeries* s = nullptr;
    {
        TChart first(nullptr);
        TChart second(nullptr);
        // The owner given here owns the series; the chart is only its parent, so moving or
        // destroying charts does not free it.
        s = CreateNewSeries(&owner, &first, &TLineSeries::staticClassInfo());
        EXPECT_EQ(s->Owner(), &owner);
        s->SetParentChart(&second);
        EXPECT_EQ(first.SeriesCount(), 0);
        EXPECT_EQ(second.SeriesCount(), 1);
        EXPECT_EQ(s->ParentChart(), &second);
    }
    // Both charts are destroyed at the end of the scope; the series outlives them with no parent
    // chart and stays the owner's only component.
    EXPECT_EQ(s->ParentChart(), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST_F(ChartModel, KindsByExactClassAndByBase)
{
    struct Case
    {
        const rtl::ClassInfo* Class;
        const char* Gallery;
        bool Pie;
        bool Bar;
    };
    const Case cases[] = {
        {&TLineSeries::staticClassInfo(), "Line", false, false},
        {&TAreaSeries::staticClassInfo(), "Area", false, false},
        {&TPointSeries::staticClassInfo(), "Point", false, false},
        {&TBarSeries::staticClassInfo(), "Bar", false, true},
        {&THorizBarSeries::staticClassInfo(), "Horiz. Bar", false, true},
        {&TPieSeries::staticClassInfo(), "Pie", true, false},
        {&TFastLineSeries::staticClassInfo(), "Fast Line", false, false},
    };
    // The registry holds exactly these seven kinds in the order of cases.
    ASSERT_EQ(chartSeriesKinds().size(), std::size(cases));
    TChart chart(nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(chartSeriesKinds()[i].Class, c.Class);
        // Found by name, as streams and scripts find them.
        EXPECT_EQ(rtl::findClass(c.Class->Name()), c.Class);
        TChartSeries* s = CreateNewSeries(nullptr, &chart, c.Class);
        EXPECT_EQ(GetGallerySeriesName(s), QLatin1String(c.Gallery));
        EXPECT_EQ(s->InheritsFrom(TPieSeries::staticClassInfo()), c.Pie) << c.Gallery;
        // Bar is checked by the base class's name, so Bar and Horiz. Bar count and the others do
        // not.
        EXPECT_EQ(s->InheritsFrom(QStringLiteral("TCustomBarSeries")), c.Bar) << c.Gallery;
        EXPECT_TRUE(s->InheritsFrom(TChartSeries::staticClassInfo()));
    }
    EXPECT_TRUE(TLineSeries::staticClassInfo().InheritsFrom(QStringLiteral("TCustomSeries")));
    // Only registered kinds can be created: TChart is no series, and TCustomBarSeries, a base of
    // two kinds, is not among the seven.
    EXPECT_THROW(CreateNewSeries(nullptr, &chart, &TChart::staticClassInfo()), rtl::Exception);
    EXPECT_THROW(CreateNewSeries(nullptr, &chart, &TCustomBarSeries::staticClassInfo()), rtl::Exception);
}

TEST_F(ChartModel, SettingsThroughReflection)
{
    TChart chart(nullptr);
    // An ordinal 0 sets a boolean property false.
    rtl::setOrdProp(chart, QStringLiteral("View3D"), 0);
    EXPECT_FALSE(chart.View3D());
    rtl::Persistent* opts = rtl::getObjectProp(chart, QStringLiteral("View3DOptions"));
    // The reflected object property is the chart's own options object, so setting its properties
    // changes the chart.
    ASSERT_EQ(opts, chart.View3DOptions());
    rtl::setOrdProp(*opts, QStringLiteral("Elevation"), 315);
    rtl::setOrdProp(*opts, QStringLiteral("Orthogonal"), 0);
    EXPECT_EQ(chart.View3DOptions()->Elevation(), 315);
    EXPECT_FALSE(chart.View3DOptions()->Orthogonal());
    // Enumerated properties are set by their identifier's name.
    rtl::setEnumProp(*chart.Legend(), QStringLiteral("Alignment"), QStringLiteral("laBottom"));
    EXPECT_EQ(chart.Legend()->Alignment(), laBottom);
    rtl::setStrProp(*chart.Title(), QStringLiteral("Text"), QStringLiteral("Sales"));
    EXPECT_EQ(chart.Title()->Text(), QStringLiteral("Sales"));
    EXPECT_EQ(rtl::getOrdProp(chart, QStringLiteral("Color")), -1); // opaque white crosses as signed

    TBarSeries bar(nullptr);
    rtl::setStrProp(bar, QStringLiteral("Title"), QStringLiteral("Amounts"));
    EXPECT_EQ(bar.LegendTitle(), QStringLiteral("Amounts"));
    rtl::setOrdProp(*bar.YValues(), QStringLiteral("DateTime"), 1);
    EXPECT_TRUE(bar.YValues()->DateTime());
    // TBarSeries has a Title property, while TLineSeries has none, so findProperty returns null.
    EXPECT_EQ(rtl::findProperty(TLineSeries(nullptr), QStringLiteral("Title")), nullptr);
}

TEST_F(ChartModel, AutomaticColours)
{
    TChart chart(nullptr);
    TChartSeries* a = CreateNewSeries(nullptr, &chart, &TBarSeries::staticClassInfo());
    TChartSeries* b = CreateNewSeries(nullptr, &chart, &TBarSeries::staticClassInfo());
    a->Add(1);
    a->Add(2, QString(), 0xFF00FF00);
    b->Add(1);
    // Automatic points take the palette colour of their series' index, a 0 and b 1, while a
    // point's own colour wins.
    EXPECT_EQ(chart.PointColor(*a, 0), TCustomChart::PaletteColor(0));
    EXPECT_EQ(chart.PointColor(*a, 1), 0xFF00FF00u);
    EXPECT_EQ(chart.PointColor(*b, 0), TCustomChart::PaletteColor(1));
    // With ColorEachPoint, the palette is taken by point index instead, so point 2 gets colour 2.
    a->SetColorEachPoint(true);
    a->Add(3);
    EXPECT_EQ(chart.PointColor(*a, 2), TCustomChart::PaletteColor(2));
    // A series colour replaces the palette colour for its automatic points.
    b->SetSeriesColor(0xFF123456);
    EXPECT_EQ(chart.PointColor(*b, 0), 0xFF123456u);
}

} // namespace
