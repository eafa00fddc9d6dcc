#pragma once

// Chart series: a list of points (X, Y, label, colour, null) and the settings of one series kind.
// The kinds differ only in how the chart draws them (chart/ChartRender.cpp).

#include "rtl/Reflection.h"

#include <QString>

#include <cstdint>
#include <vector>

class TCustomChart;

using TChartColor = quint32;
// The automatic colour: the chart takes one from its palette.
inline constexpr TChartColor clChartAuto = 0x00FFFFFF;

// One point. A null point has no mark, leaves a gap in a line and takes no part in the ranges.
struct TChartPoint
{
    double X = 0;
    double Y = 0;
    QString Label;
    TChartColor Color = clChartAuto;
    bool Null = false;
};

// The settings of a value list (the series' X or Y values).
class TChartValueList : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TChartValueList)
public:
    // Values are date-times: the axis labels them in the short date format.
    bool DateTime() const { return FDateTime; }
    void SetDateTime(bool Value) { FDateTime = Value; }

private:
    bool FDateTime = false;
};

// Publishes Active, ColorEachPoint, SeriesColor, XValues, YValues.
class TChartSeries : public rtl::Component
{
    RTL_DECLARE_CLASS(TChartSeries)
public:
    explicit TChartSeries(rtl::Component* AOwner);
    // Leaves its chart.
    ~TChartSeries() override;

    void Clear() { FPoints.clear(); }
    // A point at X = Count. A Y that is not finite makes a null point. Returns its index.
    int Add(double AValue, const QString& ALabel = QString(), TChartColor AColor = clChartAuto);
    int AddXY(double AX, double AY, const QString& ALabel = QString(), TChartColor AColor = clChartAuto);
    int AddNull(const QString& ALabel = QString());
    int Count() const { return static_cast<int>(FPoints.size()); }
    // Raises rtl::EListError "List index out of bounds (%d)" outside 0..Count-1.
    void Delete(int Index);
    const TChartPoint& Point(int Index) const;
    const std::vector<TChartPoint>& Points() const { return FPoints; }
    // Replaces every point (the stream and the copy use it).
    void SetPoints(std::vector<TChartPoint> Points) { FPoints = std::move(Points); }

    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    bool ColorEachPoint() const { return FColorEachPoint; }
    void SetColorEachPoint(bool Value) { FColorEachPoint = Value; }
    TChartColor SeriesColor() const { return FSeriesColor; }
    void SetSeriesColor(TChartColor Value) { FSeriesColor = Value; }
    TChartValueList* XValues() const { return const_cast<TChartValueList*>(&FXValues); }
    void SetXValues(TChartValueList* Value) { FXValues.SetDateTime(Value->DateTime()); }
    TChartValueList* YValues() const { return const_cast<TChartValueList*>(&FYValues); }
    void SetYValues(TChartValueList* Value) { FYValues.SetDateTime(Value->DateTime()); }

    // The chart that draws the series, or none.
    TCustomChart* ParentChart() const { return FParentChart; }
    // Moves the series into Value's list (out of its previous chart's); none takes it out.
    void SetParentChart(TCustomChart* Value);
    // The text of the legend: the bar title where there is one, else the name.
    virtual QString LegendTitle() const { return Name(); }

    // What a kind draws; decided by class, so that a derived class draws as its base.
    enum TSeriesShape
    {
        ssLine,
        ssArea,
        ssPoint,
        ssBar,
        ssHorizBar,
        ssPie,
        ssFastLine
    };
    virtual TSeriesShape Shape() const { return ssLine; }

private:
    friend class TCustomChart;
    std::vector<TChartPoint> FPoints;
    bool FActive = true;
    bool FColorEachPoint = false;
    TChartColor FSeriesColor = clChartAuto;
    TChartValueList FXValues;
    TChartValueList FYValues;
    TCustomChart* FParentChart = nullptr;
};

// Line, point and area series. Publishes LineWidth and PointerVisible besides the series'.
class TCustomSeries : public TChartSeries
{
    RTL_DECLARE_CLASS(TCustomSeries)
public:
    explicit TCustomSeries(rtl::Component* AOwner) : TChartSeries(AOwner) {}
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int Value) { FLineWidth = Value; }
    // A mark at each point.
    bool PointerVisible() const { return FPointerVisible; }
    void SetPointerVisible(bool Value) { FPointerVisible = Value; }

protected:
    bool FPointerVisible = false;

private:
    int FLineWidth = 2;
};

class TLineSeries : public TCustomSeries
{
    RTL_DECLARE_CLASS(TLineSeries)
public:
    explicit TLineSeries(rtl::Component* AOwner) : TCustomSeries(AOwner) {}
};

class TPointSeries : public TCustomSeries
{
    RTL_DECLARE_CLASS(TPointSeries)
public:
    explicit TPointSeries(rtl::Component* AOwner) : TCustomSeries(AOwner) { FPointerVisible = true; }
    TSeriesShape Shape() const override { return ssPoint; }
};

class TAreaSeries : public TCustomSeries
{
    RTL_DECLARE_CLASS(TAreaSeries)
public:
    explicit TAreaSeries(rtl::Component* AOwner) : TCustomSeries(AOwner) {}
    TSeriesShape Shape() const override { return ssArea; }
};

// Bars. Publishes Title (the legend's text when set) and BarWidthPercent.
class TCustomBarSeries : public TChartSeries
{
    RTL_DECLARE_CLASS(TCustomBarSeries)
public:
    explicit TCustomBarSeries(rtl::Component* AOwner) : TChartSeries(AOwner) {}
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    // The share of a slot that the bars of one X take, 1..100.
    int BarWidthPercent() const { return FBarWidthPercent; }
    void SetBarWidthPercent(int Value);
    QString LegendTitle() const override { return FTitle.isEmpty() ? Name() : FTitle; }
    TSeriesShape Shape() const override { return ssBar; }

private:
    QString FTitle;
    int FBarWidthPercent = 70;
};

class TBarSeries : public TCustomBarSeries
{
    RTL_DECLARE_CLASS(TBarSeries)
public:
    explicit TBarSeries(rtl::Component* AOwner) : TCustomBarSeries(AOwner) {}
};

class THorizBarSeries : public TCustomBarSeries
{
    RTL_DECLARE_CLASS(THorizBarSeries)
public:
    explicit THorizBarSeries(rtl::Component* AOwner) : TCustomBarSeries(AOwner) {}
    TSeriesShape Shape() const override { return ssHorizBar; }
};

class TCircledSeries : public TChartSeries
{
    RTL_DECLARE_CLASS(TCircledSeries)
public:
    explicit TCircledSeries(rtl::Component* AOwner) : TChartSeries(AOwner) {}
    TSeriesShape Shape() const override { return ssPie; }
};

// Every point is a slice in its own colour.
class TPieSeries : public TCircledSeries
{
    RTL_DECLARE_CLASS(TPieSeries)
public:
    explicit TPieSeries(rtl::Component* AOwner) : TCircledSeries(AOwner) {}
};

// A thin line without marks or 3D ribbon: the kind for many points.
class TFastLineSeries : public TChartSeries
{
    RTL_DECLARE_CLASS(TFastLineSeries)
public:
    explicit TFastLineSeries(rtl::Component* AOwner) : TChartSeries(AOwner) {}
    TSeriesShape Shape() const override { return ssFastLine; }
};
