#pragma once

// The chart: its settings (colour, bevels, frame, title, legend, axes, walls, 3D view), its list of
// series, drawing into an image and the copy from another chart.

#include "chart/ChartSeries.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

enum TPanelBevel
{
    bvNone,
    bvLowered,
    bvRaised
};
const rtl::EnumInfo& TPanelBevelInfo();

enum TLegendAlignment
{
    laLeft,
    laRight,
    laTop,
    laBottom
};
const rtl::EnumInfo& TLegendAlignmentInfo();

// A line: Visible, Color, Width.
class TChartPen : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TChartPen)
public:
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    TChartColor Color() const { return FColor; }
    void SetColor(TChartColor Value) { FColor = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value);

private:
    bool FVisible = true;
    TChartColor FColor = 0xFF000000;
    int FWidth = 1;
};

// The text above the plot: Text (empty: no title), Visible, FontColor.
class TChartTitle : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TChartTitle)
public:
    const QString& Text() const { return FText; }
    void SetText(const QString& Value) { FText = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    TChartColor FontColor() const { return FFontColor; }
    void SetFontColor(TChartColor Value) { FFontColor = Value; }

private:
    QString FText;
    bool FVisible = true;
    TChartColor FFontColor = 0xFF000080;
};

// Visible, Alignment. Lists the series, or the points of a pie or of a series coloured by point.
class TChartLegend : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TChartLegend)
public:
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    TLegendAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TLegendAlignment Value) { FAlignment = Value; }

private:
    bool FVisible = true;
    TLegendAlignment FAlignment = laRight;
};

// Visible, Automatic (the range from the values), Minimum, Maximum, Grid.
class TChartAxis : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TChartAxis)
public:
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Automatic() const { return FAutomatic; }
    void SetAutomatic(bool Value) { FAutomatic = Value; }
    double Minimum() const { return FMinimum; }
    void SetMinimum(double Value) { FMinimum = Value; }
    double Maximum() const { return FMaximum; }
    void SetMaximum(double Value) { FMaximum = Value; }
    bool Grid() const { return FGrid; }
    void SetGrid(bool Value) { FGrid = Value; }

private:
    bool FVisible = true;
    bool FAutomatic = true;
    double FMinimum = 0;
    double FMaximum = 0;
    bool FGrid = true;
};

// Color of the back wall of a 3D chart.
class TChartWall : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TChartWall)
public:
    TChartColor Color() const { return FColor; }
    void SetColor(TChartColor Value) { FColor = Value; }

private:
    TChartColor FColor = 0xFFF0F0F0;
};

// Rotation and Elevation (degrees, kept for the editor and scripts; the drawing is an offset
// depth whatever their values), Orthogonal.
class TView3DOptions : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TView3DOptions)
public:
    int Rotation() const { return FRotation; }
    void SetRotation(int Value) { FRotation = Value; }
    int Elevation() const { return FElevation; }
    void SetElevation(int Value) { FElevation = Value; }
    bool Orthogonal() const { return FOrthogonal; }
    void SetOrthogonal(bool Value) { FOrthogonal = Value; }

private:
    int FRotation = 345;
    int FElevation = 345;
    bool FOrthogonal = true;
};

// Where a chart of a given size draws what; the one value-to-pixel mapping of the drawing.
struct TChartLayout
{
    QRectF Plot;          // the front plane of the plotting area (a pie's square)
    double Depth = 0;     // the 3D offset: back plane = Plot moved right and up by Depth
    bool PieChart = false;
    bool HasAxes = false;
    double XMin = 0, XMax = 1, YMin = 0, YMax = 1; // value ranges (X along Plot's width)
    double YStep = 1;     // tick distance of the value axis
    double XStep = 1;     // tick distance of the other axis (numbers and dates)
    QRectF Legend;        // empty without a legend
    QRectF Title;         // empty without a title

    // A pixel of the front plane: (X, Y) of a vertical series; a horizontal bar series has its
    // values along the width (ValueToPixel(y, x) with swapped ranges is not needed: see BarRect).
    QPointF ValueToPixel(double X, double Y) const;
    double XToPixel(double X) const;
    double YToPixel(double Y) const;
    // The front face of bar Index of Series (bars and horizontal bars), empty for a null point.
    QRectF BarRect(const TCustomChart& Chart, const TChartSeries& Series, int Index) const;
    // The same for the bar series drawn K-th of N side by side.
    QRectF BarRect(const TChartSeries& Series, int Index, int K, int N) const;
    // Start and span of slice Index of a pie, in degrees counter-clockwise from 3 o'clock.
    static void PieSlice(const TChartSeries& Series, int Index, double& Start, double& Span);
};

// Publishes Color, BevelInner, BevelOuter, BevelWidth, Frame, Title, Legend, LeftAxis, BottomAxis,
// BackWall, View3D, View3DOptions, View3DWalls, AxisVisible, BufferedDisplay, Chart3DPercent.
// Series are kept in order; a series freed anywhere leaves the list.
class TCustomChart : public rtl::Component
{
    RTL_DECLARE_CLASS(TCustomChart)
public:
    explicit TCustomChart(rtl::Component* AOwner);
    ~TCustomChart() override;

    TChartColor Color() const { return FColor; }
    void SetColor(TChartColor Value) { FColor = Value; }
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value) { FBevelInner = Value; }
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value) { FBevelOuter = Value; }
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    TChartPen* Frame() const { return const_cast<TChartPen*>(&FFrame); }
    void SetFrame(TChartPen* Value);
    TChartTitle* Title() const { return const_cast<TChartTitle*>(&FTitle); }
    void SetTitle(TChartTitle* Value);
    TChartLegend* Legend() const { return const_cast<TChartLegend*>(&FLegend); }
    void SetLegend(TChartLegend* Value);
    TChartAxis* LeftAxis() const { return const_cast<TChartAxis*>(&FLeftAxis); }
    void SetLeftAxis(TChartAxis* Value);
    TChartAxis* BottomAxis() const { return const_cast<TChartAxis*>(&FBottomAxis); }
    void SetBottomAxis(TChartAxis* Value);
    TChartWall* BackWall() const { return const_cast<TChartWall*>(&FBackWall); }
    void SetBackWall(TChartWall* Value);
    bool View3D() const { return FView3D; }
    void SetView3D(bool Value) { FView3D = Value; }
    TView3DOptions* View3DOptions() const { return const_cast<TView3DOptions*>(&FView3DOptions); }
    void SetView3DOptions(TView3DOptions* Value);
    bool View3DWalls() const { return FView3DWalls; }
    void SetView3DWalls(bool Value) { FView3DWalls = Value; }
    bool AxisVisible() const { return FAxisVisible; }
    void SetAxisVisible(bool Value) { FAxisVisible = Value; }
    // Kept for the editor and scripts: render always draws into its own image.
    bool BufferedDisplay() const { return FBufferedDisplay; }
    void SetBufferedDisplay(bool Value) { FBufferedDisplay = Value; }
    // The depth of the 3D look in percent of the plot's smaller side (0..100).
    int Chart3DPercent() const { return FChart3DPercent; }
    void SetChart3DPercent(int Value);

    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    // Raises rtl::EListError "List index out of bounds (%d)" outside 0..SeriesCount-1.
    TChartSeries* Series(int Index) const;
    int SeriesIndex(const TChartSeries* Value) const;
    // Appends the series (taking it out of any other chart); a series already here stays.
    void AddSeries(TChartSeries* Value);
    // Takes the series out of the list without freeing it.
    void RemoveSeries(TChartSeries* Value);
    // Swaps two series in the list (the editor's up and down).
    void ExchangeSeries(int Index1, int Index2);
    // Frees every series in the list.
    void FreeAllSeries();

    // The colour a point is drawn in: its own, else the series' (or, with ColorEachPoint and in a
    // pie, the point's) from the palette.
    TChartColor PointColor(const TChartSeries& Series, int Index) const;
    TChartColor SeriesDrawColor(const TChartSeries& Series) const;
    static TChartColor PaletteColor(int Index);

    // The layout of a rendering at Size.
    TChartLayout CalcLayout(QSize Size) const;
    // The chart drawn into a premultiplied ARGB image of Size; a null image for an empty size.
    QImage render(QSize Size) const;

    // Copies settings and series (with their points) of another chart, through the stream.
    void Assign(const rtl::Persistent* Source) override;

private:
    TChartColor FColor = 0xFFFFFFFF;
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    TChartPen FFrame;
    TChartTitle FTitle;
    TChartLegend FLegend;
    TChartAxis FLeftAxis;
    TChartAxis FBottomAxis;
    TChartWall FBackWall;
    bool FView3D = true;
    TView3DOptions FView3DOptions;
    bool FView3DWalls = true;
    bool FAxisVisible = true;
    bool FBufferedDisplay = true;
    int FChart3DPercent = 15;
    std::vector<TChartSeries*> FSeries;
};

// The chart class a report object embeds.
class TChart : public TCustomChart
{
    RTL_DECLARE_CLASS(TChart)
public:
    explicit TChart(rtl::Component* AOwner) : TCustomChart(AOwner) {}
};
