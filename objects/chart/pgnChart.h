#pragma once

// The chart report object: a view that embeds one chart of the chart layer and, per chart series,
// one series data item saying where the series' values come from (a data set walked when the
// object prints, the records of a data band as they print, or fixed text), how they are sorted
// and cut to the top N, and how X values are typed. The chart is rendered at the object's size in
// report pixels and that picture is stretched, without smoothing, into the drawing rectangle.

#include "chart/Chart.h"
#include "model/pgnClass.h"
#include "rtl/Link.h"
#include "rtl/ReflectionCollection.h"
#include "rtl/StringList.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>

class TpgnDataBand;
class TpgnReport;

enum TpgnSeriesDataType
{
    dtDBData,
    dtBandData,
    dtFixedData
};
const rtl::EnumInfo& TpgnSeriesDataTypeInfo();

enum TpgnSeriesSortOrder
{
    soNone,
    soAscending,
    soDescending
};
const rtl::EnumInfo& TpgnSeriesSortOrderInfo();

enum TpgnSeriesXType
{
    xtText,
    xtNumber,
    xtDate
};
const rtl::EnumInfo& TpgnSeriesXTypeInfo();

// The script's series kinds; the first seven are the chart's kinds (see AddSeries).
enum TpgnChartSeries
{
    csLine,
    csArea,
    csPoint,
    csBar,
    csHorizBar,
    csPie,
    csGantt,
    csFastLine
};

// Where one chart series' values come from. Publishes DataType, DataBand, DataSet, DataSetName,
// SortOrder, TopN, TopNCaption, XType, Source1..Source6, Values1..Values6; XSource, YSource,
// XValues and YValues are second names of columns 1 and 2, published but not written again.
class TpgnSeriesItem : public rtl::CollectionItem
{
    RTL_DECLARE_CLASS(TpgnSeriesItem)
public:
    TpgnSeriesItem() = default;

    TpgnSeriesDataType DataType() const { return FDataType; }
    void SetDataType(TpgnSeriesDataType Value) { FDataType = Value; }
    // nullptr once the band is freed, whoever owned it.
    TpgnDataBand* DataBand() const { return FDataBand.Get(); }
    void SetDataBand(TpgnDataBand* Value);
    // A removal notice: drops the band when it is AComponent.
    void ForgetDataBand(const rtl::Component* AComponent) { FDataBand.Forget(AComponent); }
    TpgnDataSetRef& DataSetRef() { return FDataSet; }
    TpgnDataSet* DataSet() const { return FDataSet.DataSet(); }
    // Stores the reference and takes the data set's user name (empty for none).
    void SetDataSet(TpgnDataSet* Value);
    // The bound data set's user name, else the stored name.
    QString DataSetName() const;
    // Stores the name; empty unbinds, any other is looked up in the collection's report.
    void SetDataSetName(const QString& Value);
    // A removal notice: drops the data set when it is AComponent, keeping the name.
    void ForgetDataSet(const rtl::Component* AComponent) { FDataSet.Forget(AComponent); }
    TpgnSeriesSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TpgnSeriesSortOrder Value) { FSortOrder = Value; }
    int TopN() const { return FTopN; }
    void SetTopN(int Value) { FTopN = Value; }
    const QString& TopNCaption() const { return FTopNCaption; }
    void SetTopNCaption(const QString& Value) { FTopNCaption = Value; }
    TpgnSeriesXType XType() const { return FXType; }
    void SetXType(TpgnSeriesXType Value) { FXType = Value; }

    // Column K, 1..6.
    const QString& Source(int K) const { return FSource[static_cast<size_t>(K - 1)]; }
    void SetSource(int K, const QString& Value) { FSource[static_cast<size_t>(K - 1)] = Value; }
    const QString& Values(int K) const { return FValues[static_cast<size_t>(K - 1)]; }
    // Stores the text and marks the item changed.
    void SetValues(int K, const QString& Value);
    // Appends ";" and Text to column K in place (no copy of what was gathered) and marks it changed.
    void AppendValue(int K, const QString& Text);

    // Read and cleared by the view's drawing.
    bool IsDataChanged() const { return FIsDataChanged; }
    void SetIsDataChanged(bool Value) { FIsDataChanged = Value; }

    // Turns the gathered columns into points of Series (see the view's FillSeries).
    void FillSeries(TChartSeries* Series);
    // Selection sort by Y on the column lists, as the order of the view's Sort.
    void Sort(std::array<rtl::StringList, 6>& Lists);
    void MakeTopN(std::array<rtl::StringList, 6>& Lists);
    // Swaps everything the two items hold (both of one collection).
    void Exchange(TpgnSeriesItem& Other);

private:
    TpgnReport* Report() const;

    TpgnSeriesDataType FDataType = dtDBData;
    rtl::Link<TpgnDataBand> FDataBand;
    TpgnDataSetRef FDataSet;
    TpgnSeriesSortOrder FSortOrder = soNone;
    int FTopN = 0;
    QString FTopNCaption;
    TpgnSeriesXType FXType = xtText;
    std::array<QString, 6> FSource;
    std::array<QString, 6> FValues;
    bool FIsDataChanged = false;
};

// The series data items of one view; item i belongs to chart series i.
class TpgnSeriesData : public rtl::Collection
{
    RTL_DECLARE_CLASS(TpgnSeriesData)
public:
    // View: the chart view that owns the collection, whose report the items look data sets up in.
    explicit TpgnSeriesData(TpgnComponent* View);
    TpgnSeriesItem* Add() { return static_cast<TpgnSeriesItem*>(rtl::Collection::Add()); }
    TpgnSeriesItem* GetSeries(int Index) const { return static_cast<TpgnSeriesItem*>(Items(Index)); }
    // The view's report as it is now; nullptr outside a report.
    TpgnReport* Report() const;
    // Swaps what the items at two places hold, as the chart's ExchangeSeries swaps their series;
    // raises EListError as Items does.
    void Exchange(int Index1, int Index2);

private:
    TpgnComponent* FView;
};

// Publishes, besides what every view publishes: IgnoreNulls, Color, Cursor, Frame, TagStr, URL.
// Non-published data: "Chart" (the chart stream), "ChartElevation", "SeriesData".
class TpgnChartView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnChartView)
public:
    explicit TpgnChartView(rtl::Component* AOwner);
    ~TpgnChartView() override;

    void DefineProperties(rtl::Filer& Filer) override;
    // The view's own and each series item's.
    void GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs) override;
    // The series, which link to their data bands.
    void GetLinkHolders(std::vector<rtl::Persistent*>& Holders) override;
    // A data set or data band that is removed leaves every item bound to it.
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;
    // The inherited setter; then the first item is marked changed, so the next draw renders anew.
    void SetWidth(double Value) override;
    void SetHeight(double Value) override;
    // "Chart object" from the text store.
    QString GetDescription() const override;

    // Clears the gathered values and joins the engine's notify list.
    void BeforeStartReport() override;
    // Appends one record to every band-data item of that band.
    void OnNotify(TpgnComponent* Sender) override;
    // Walks the data set of every DB-data item; fixed data takes its sources.
    void GetData() override;
    void AfterPrint() override;
    // Background, the chart's picture (refilled when an item changed) and the frame. A refill that
    // raises draws its message in red instead, and the next draw tries again.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

    // A fresh chart in place of the current one: white, no bevels, no frame, no rotation, no title.
    virtual void CreateChart();
    virtual const rtl::ClassInfo& GetChartClass() const { return TChart::staticClassInfo(); }
    // A fresh chart and no series data.
    void ClearSeries();
    // A new series of the kind (0..5 as csLine..csPie; csGantt and csFastLine the fast line) and
    // its series data item; a pie turns 3D orthogonal view, axes and walls off, any other kind on.
    // Raises rtl::Exception naming any other value, adding nothing.
    void AddSeries(int Series);
    // Each item into its chart series (by index); items without a series are skipped.
    void FillChart();

    TCustomChart* Chart() const { return FChart.get(); }
    TpgnSeriesData* SeriesData() const { return FSeriesData.get(); }
    int SeriesCount() const { return FChart->SeriesCount(); }
    bool IgnoreNulls() const { return FIgnoreNulls; }
    void SetIgnoreNulls(bool Value) { FIgnoreNulls = Value; }
    // The last rendering (empty before the first draw).
    const QImage& NormalSize() const { return FNormalSize; }

private:
    void AppendRecord(TpgnSeriesItem& Item, TpgnReport& Report);
    void AddLoadError(const QString& Message);

    std::unique_ptr<TCustomChart> FChart;
    std::unique_ptr<TpgnSeriesData> FSeriesData;
    bool FIgnoreNulls = false;
    QImage FNormalSize;
    QString FDrawError;
};

// Registered with the class registry beside the view (a component class without members).
class TpgnChartObject : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnChartObject)
public:
    explicit TpgnChartObject(rtl::Component* AOwner) : rtl::Component(AOwner) {}
};

// The chart layer's series classes, the unit's classes and TpgnChartView in the object registry
// (button image 125, no category); pgnChartUnregister takes the view out again.
void pgnChartRegister();
void pgnChartUnregister();
