/*
 * Describes the published properties of the series classes to the rtl class system, each with its
 * getter, setter, default and base class, and keeps the points of a series. Points are appended by
 * Add, AddXY and AddNull, removed by Delete and read by Point; Delete and Point both throw
 * EListError outside 0 to Count()-1. A series also ties itself to a parent chart: SetParentChart
 * moves it between charts, and the destructor takes it out of its chart.
 */
#include "chart/ChartSeries.h"

#include "chart/Chart.h"

#include <algorithm>
#include <cmath>

const rtl::ClassInfo& TChartValueList::staticClassInfo()
{
    using C = TChartValueList;
    // Built once, on the first call, as a function-local static.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartValueList"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("DateTime"), &C::DateTime, &C::SetDateTime)
            .def(0)
            .build();
    return info;
}

const rtl::ClassInfo& TChartSeries::staticClassInfo()
{
    using C = TChartSeries;
    // SeriesColor is exposed as a 32-bit integer of type TAlphaColor, with clChartAuto as its
    // default. The two value lists are sub-objects described by TChartValueList.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartSeries"), &rtl::Component::staticClassInfo())
            .boolean(QStringLiteral("Active"), &C::Active, &C::SetActive)
            .def(1)
            .boolean(QStringLiteral("ColorEachPoint"), &C::ColorEachPoint, &C::SetColorEachPoint)
            .def(0)
            .integer(
                QStringLiteral("SeriesColor"), [](const C& s) { return static_cast<qint32>(s.SeriesColor()); },
                &C::SetSeriesColor, QStringLiteral("TAlphaColor"))
            .def(static_cast<qint32>(clChartAuto))
            .subObject(QStringLiteral("XValues"), &C::XValues, &C::SetXValues, TChartValueList::staticClassInfo())
            .subObject(QStringLiteral("YValues"), &C::YValues, &C::SetYValues, TChartValueList::staticClassInfo())
            .build();
    return info;
}

TChartSeries::TChartSeries(rtl::Component* AOwner) : rtl::Component(AOwner) {}

TChartSeries::~TChartSeries()
{
    // Leaving the chart here keeps the chart from holding a pointer to a destroyed series.
    if (FParentChart)
        FParentChart->RemoveSeries(this);
}

int TChartSeries::Add(double AValue, const QString& ALabel, TChartColor AColor)
{
    // The X is the point's index at that moment, so the third point added gets X 2.
    return AddXY(Count(), AValue, ALabel, AColor);
}

int TChartSeries::AddXY(double AX, double AY, const QString& ALabel, TChartColor AColor)
{
    TChartPoint p;
    p.X = AX;
    p.Y = AY;
    p.Label = ALabel;
    p.Color = AColor;
    // A value that is no finite number cannot be placed: it is a gap.
    p.Null = !std::isfinite(AX) || !std::isfinite(AY);
    if (p.Null) {
        // A gap keeps a finite X, or else takes its index as X, with Y set to 0, so it still has a
        // place among the categories.
        p.X = std::isfinite(AX) ? AX : Count();
        p.Y = 0;
    }
    FPoints.push_back(std::move(p));
    return Count() - 1;
}

int TChartSeries::AddNull(const QString& ALabel)
{
    TChartPoint p;
    // A gap placed at its index, like Add.
    p.X = Count();
    p.Label = ALabel;
    p.Null = true;
    FPoints.push_back(std::move(p));
    return Count() - 1;
}

void TChartSeries::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // Later points move down one index, but their stored X values stay as they were.
    FPoints.erase(FPoints.begin() + Index);
}

const TChartPoint& TChartSeries::Point(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FPoints[static_cast<size_t>(Index)];
}

void TChartSeries::SetParentChart(TCustomChart* Value)
{
    // Setting the current chart again does nothing. Otherwise the series leaves its old chart
    // before joining the new one, and null only leaves.
    if (Value == FParentChart)
        return;
    if (FParentChart)
        FParentChart->RemoveSeries(this);
    if (Value)
        Value->AddSeries(this);
}

const rtl::ClassInfo& TCustomSeries::staticClassInfo()
{
    using C = TCustomSeries;
    // LineWidth defaults to 2; Lines draws at least one pixel whatever it holds.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TCustomSeries"), &TChartSeries::staticClassInfo())
            .integer(QStringLiteral("LineWidth"), &C::LineWidth, &C::SetLineWidth)
            .def(2)
            .boolean(QStringLiteral("PointerVisible"), &C::PointerVisible, &C::SetPointerVisible)
            .build();
    return info;
}

// Gives each concrete series class its class info, with Base's info as parent, marked creatable
// and adding no properties.
#define CHART_SERIES_CLASS(Class, Base)                                                                      \
    const rtl::ClassInfo& Class::staticClassInfo()                                                           \
    {                                                                                                        \
        static const rtl::ClassInfo info =                                                                   \
            rtl::ClassBuilder<Class>(QStringLiteral(#Class), &Base::staticClassInfo()).creatable().build();  \
        return info;                                                                                         \
    }

CHART_SERIES_CLASS(TLineSeries, TCustomSeries)
CHART_SERIES_CLASS(TPointSeries, TCustomSeries)
CHART_SERIES_CLASS(TAreaSeries, TCustomSeries)
CHART_SERIES_CLASS(TBarSeries, TCustomBarSeries)
CHART_SERIES_CLASS(THorizBarSeries, TCustomBarSeries)
CHART_SERIES_CLASS(TPieSeries, TCircledSeries)
CHART_SERIES_CLASS(TFastLineSeries, TChartSeries)

const rtl::ClassInfo& TCustomBarSeries::staticClassInfo()
{
    using C = TCustomBarSeries;
    // Bar series add a Title and BarWidthPercent, which defaults to 70.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TCustomBarSeries"), &TChartSeries::staticClassInfo())
            .string(QStringLiteral("Title"), &C::Title, &C::SetTitle)
            .integer(QStringLiteral("BarWidthPercent"), &C::BarWidthPercent, &C::SetBarWidthPercent)
            .def(70)
            .build();
    return info;
}

void TCustomBarSeries::SetBarWidthPercent(int Value)
{
    // Keeps the width between 1 and 100 percent of a category, so 150 becomes 100 and 0 becomes 1.
    // BarRect reads it as that share of a category unit.
    FBarWidthPercent = std::clamp(Value, 1, 100);
}

const rtl::ClassInfo& TCircledSeries::staticClassInfo()
{
    // Adds no properties of its own over TChartSeries.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCircledSeries>(QStringLiteral("TCircledSeries"), &TChartSeries::staticClassInfo())
            .build();
    return info;
}
