/*
 * Declares the published properties of the chart and its sub-objects and keeps the chart's list of
 * series and its colour rules. Each staticClassInfo builds its rtl::ClassInfo once, in a
 * function-local static, naming every property with getter, setter and, where given, default, so
 * streams and the editor reach them by name. Sub-objects are registered with their own class info
 * and nest under the chart. The series list holds raw pointers while each series keeps a back
 * pointer, FParentChart; AddSeries, RemoveSeries and the destructor keep the two sides matching.
 * Assign copies a whole chart by saving it to bytes and loading them back.
 */
#include "chart/Chart.h"

#include "chart/ChartStream.h"

#include <algorithm>

const rtl::EnumInfo& TPanelBevelInfo()
{
    // The order of the names gives the ordinals and must match the order of TPanelBevel.
    static const rtl::EnumInfo info(QStringLiteral("TPanelBevel"),
                                    {QStringLiteral("bvNone"), QStringLiteral("bvLowered"), QStringLiteral("bvRaised")});
    return info;
}

const rtl::EnumInfo& TLegendAlignmentInfo()
{
    // Same order as TLegendAlignment: laLeft is 0, laBottom is 3.
    static const rtl::EnumInfo info(QStringLiteral("TLegendAlignment"),
                                    {QStringLiteral("laLeft"), QStringLiteral("laRight"), QStringLiteral("laTop"),
                                     QStringLiteral("laBottom")});
    return info;
}

namespace {

// Colours are published as integer properties, so getters and defaults both go through this cast
// to qint32, and a stored value compares with its default as the same number.
qint32 colorOrd(TChartColor c)
{
    return static_cast<qint32>(c);
}

} // namespace

const rtl::ClassInfo& TChartPen::staticClassInfo()
{
    using C = TChartPen;
    // Each def gives the default of the property declared just before it; booleans take 1 for
    // true.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartPen"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("Visible"), &C::Visible, &C::SetVisible)
            .def(1)
            .integer(
                QStringLiteral("Color"), [](const C& p) { return colorOrd(p.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(colorOrd(0xFF000000))
            .integer(QStringLiteral("Width"), &C::Width, &C::SetWidth)
            .def(1)
            .build();
    return info;
}

void TChartPen::SetWidth(int Value)
{
    // Out-of-range widths are clamped, not rejected: -5 becomes 0, 250 becomes 100.
    FWidth = std::clamp(Value, 0, 100);
}

const rtl::ClassInfo& TChartTitle::staticClassInfo()
{
    using C = TChartTitle;
    // Text has no default declared, unlike the other two properties.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartTitle"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("Text"), &C::Text, &C::SetText)
            .boolean(QStringLiteral("Visible"), &C::Visible, &C::SetVisible)
            .def(1)
            .integer(
                QStringLiteral("FontColor"), [](const C& t) { return colorOrd(t.FontColor()); }, &C::SetFontColor,
                QStringLiteral("TAlphaColor"))
            .def(colorOrd(0xFF000080))
            .build();
    return info;
}

const rtl::ClassInfo& TChartLegend::staticClassInfo()
{
    using C = TChartLegend;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartLegend"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("Visible"), &C::Visible, &C::SetVisible)
            .def(1)
            .enumeration(QStringLiteral("Alignment"), &C::Alignment, &C::SetAlignment, TLegendAlignmentInfo())
            .def(laRight)
            .build();
    return info;
}

const rtl::ClassInfo& TChartAxis::staticClassInfo()
{
    using C = TChartAxis;
    // Minimum and Maximum have no default, unlike the three booleans.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartAxis"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("Visible"), &C::Visible, &C::SetVisible)
            .def(1)
            .boolean(QStringLiteral("Automatic"), &C::Automatic, &C::SetAutomatic)
            .def(1)
            .float64(QStringLiteral("Minimum"), &C::Minimum, &C::SetMinimum)
            .float64(QStringLiteral("Maximum"), &C::Maximum, &C::SetMaximum)
            .boolean(QStringLiteral("Grid"), &C::Grid, &C::SetGrid)
            .def(1)
            .build();
    return info;
}

const rtl::ClassInfo& TChartWall::staticClassInfo()
{
    using C = TChartWall;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TChartWall"), &rtl::Persistent::staticClassInfo())
            .integer(
                QStringLiteral("Color"), [](const C& w) { return colorOrd(w.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(colorOrd(0xFFF0F0F0))
            .build();
    return info;
}

const rtl::ClassInfo& TView3DOptions::staticClassInfo()
{
    using C = TView3DOptions;
    // The defaults of 345 match the field initialisers in TView3DOptions.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TView3DOptions"), &rtl::Persistent::staticClassInfo())
            .integer(QStringLiteral("Rotation"), &C::Rotation, &C::SetRotation)
            .def(345)
            .integer(QStringLiteral("Elevation"), &C::Elevation, &C::SetElevation)
            .def(345)
            .boolean(QStringLiteral("Orthogonal"), &C::Orthogonal, &C::SetOrthogonal)
            .def(1)
            .build();
    return info;
}

const rtl::ClassInfo& TCustomChart::staticClassInfo()
{
    using C = TCustomChart;
    // Based on Component rather than Persistent; creatable() lets the registry make a chart by
    // class name.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TCustomChart"), &rtl::Component::staticClassInfo())
            .integer(
                QStringLiteral("Color"), [](const C& c) { return colorOrd(c.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(colorOrd(0xFFFFFFFF))
            .enumeration(QStringLiteral("BevelInner"), &C::BevelInner, &C::SetBevelInner, TPanelBevelInfo())
            .def(bvNone)
            .enumeration(QStringLiteral("BevelOuter"), &C::BevelOuter, &C::SetBevelOuter, TPanelBevelInfo())
            .def(bvRaised)
            .integer(QStringLiteral("BevelWidth"), &C::BevelWidth, &C::SetBevelWidth)
            .def(1)
            .subObject(QStringLiteral("Frame"), &C::Frame, &C::SetFrame, TChartPen::staticClassInfo())
            .subObject(QStringLiteral("Title"), &C::Title, &C::SetTitle, TChartTitle::staticClassInfo())
            .subObject(QStringLiteral("Legend"), &C::Legend, &C::SetLegend, TChartLegend::staticClassInfo())
            .subObject(QStringLiteral("LeftAxis"), &C::LeftAxis, &C::SetLeftAxis, TChartAxis::staticClassInfo())
            .subObject(QStringLiteral("BottomAxis"), &C::BottomAxis, &C::SetBottomAxis, TChartAxis::staticClassInfo())
            .subObject(QStringLiteral("BackWall"), &C::BackWall, &C::SetBackWall, TChartWall::staticClassInfo())
            .boolean(QStringLiteral("View3D"), &C::View3D, &C::SetView3D)
            .def(1)
            .subObject(QStringLiteral("View3DOptions"), &C::View3DOptions, &C::SetView3DOptions,
                       TView3DOptions::staticClassInfo())
            .boolean(QStringLiteral("View3DWalls"), &C::View3DWalls, &C::SetView3DWalls)
            .def(1)
            .boolean(QStringLiteral("AxisVisible"), &C::AxisVisible, &C::SetAxisVisible)
            .def(1)
            .boolean(QStringLiteral("BufferedDisplay"), &C::BufferedDisplay, &C::SetBufferedDisplay)
            .def(1)
            .integer(QStringLiteral("Chart3DPercent"), &C::Chart3DPercent, &C::SetChart3DPercent)
            .def(15)
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TChart::staticClassInfo()
{
    // TChart adds no properties: it takes them all from TCustomChart and is only made creatable
    // under its own name.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TChart>(QStringLiteral("TChart"), &TCustomChart::staticClassInfo()).creatable().build();
    return info;
}

TCustomChart::TCustomChart(rtl::Component* AOwner) : rtl::Component(AOwner) {}

TCustomChart::~TCustomChart()
{
    // Series owned elsewhere outlive the chart: they only forget it. Those the chart owns are
    // freed by the component base after this, when the list is gone.
    for (TChartSeries* s : FSeries)
        s->FParentChart = nullptr;
    // Emptied here so that the owned series, freed later by the base, find no list left to leave.
    FSeries.clear();
}

void TCustomChart::SetBevelWidth(int Value)
{
    // Same clamping as the pen width: 0..100.
    FBevelWidth = std::clamp(Value, 0, 100);
}

// Sub-objects are values of the chart: setting one copies what it holds.
void TCustomChart::SetFrame(TChartPen* Value)
{
    // Value is dereferenced and must not be null; only its fields are copied, the pointer is not
    // kept.
    FFrame.SetVisible(Value->Visible());
    FFrame.SetColor(Value->Color());
    FFrame.SetWidth(Value->Width());
}

void TCustomChart::SetTitle(TChartTitle* Value)
{
    FTitle.SetText(Value->Text());
    FTitle.SetVisible(Value->Visible());
    FTitle.SetFontColor(Value->FontColor());
}

void TCustomChart::SetLegend(TChartLegend* Value)
{
    FLegend.SetVisible(Value->Visible());
    FLegend.SetAlignment(Value->Alignment());
}

namespace {

// Copies all five settings field by field, so the target keeps its own identity as a sub-object of
// its chart.
void copyAxis(TChartAxis& To, const TChartAxis& From)
{
    To.SetVisible(From.Visible());
    To.SetAutomatic(From.Automatic());
    To.SetMinimum(From.Minimum());
    To.SetMaximum(From.Maximum());
    To.SetGrid(From.Grid());
}

} // namespace

void TCustomChart::SetLeftAxis(TChartAxis* Value)
{
    copyAxis(FLeftAxis, *Value);
}

void TCustomChart::SetBottomAxis(TChartAxis* Value)
{
    copyAxis(FBottomAxis, *Value);
}

void TCustomChart::SetBackWall(TChartWall* Value)
{
    FBackWall.SetColor(Value->Color());
}

void TCustomChart::SetView3DOptions(TView3DOptions* Value)
{
    FView3DOptions.SetRotation(Value->Rotation());
    FView3DOptions.SetElevation(Value->Elevation());
    FView3DOptions.SetOrthogonal(Value->Orthogonal());
}

void TCustomChart::SetChart3DPercent(int Value)
{
    // Clamped to 0..100, the range the header gives for the depth percent.
    FChart3DPercent = std::clamp(Value, 0, 100);
}

TChartSeries* TCustomChart::Series(int Index) const
{
    // Both bounds are checked: with 3 series, Index 3 throws "List index out of bounds (3)".
    if (Index < 0 || Index >= SeriesCount())
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FSeries[static_cast<size_t>(Index)];
}

int TCustomChart::SeriesIndex(const TChartSeries* Value) const
{
    // Linear search by pointer; a series not in the list, or null, gives -1.
    const auto it = std::find(FSeries.begin(), FSeries.end(), Value);
    return it == FSeries.end() ? -1 : static_cast<int>(it - FSeries.begin());
}

void TCustomChart::AddSeries(TChartSeries* Value)
{
    // A null series is ignored, and a series already here keeps its place instead of being added
    // twice.
    if (!Value || Value->FParentChart == this)
        return;
    // Taking the series out of its old chart first keeps each series in at most one chart's list.
    if (Value->FParentChart)
        Value->FParentChart->RemoveSeries(Value);
    FSeries.push_back(Value);
    Value->FParentChart = this;
}

void TCustomChart::RemoveSeries(TChartSeries* Value)
{
    // A series not in this list is left alone, its FParentChart included.
    const int i = SeriesIndex(Value);
    if (i < 0)
        return;
    FSeries.erase(FSeries.begin() + i);
    Value->FParentChart = nullptr;
}

void TCustomChart::ExchangeSeries(int Index1, int Index2)
{
    // Both calls only check bounds; an index out of range throws before anything is swapped.
    Series(Index1);
    Series(Index2);
    std::swap(FSeries[static_cast<size_t>(Index1)], FSeries[static_cast<size_t>(Index2)]);
}

void TCustomChart::FreeAllSeries()
{
    // Each delete takes the series out of FSeries, which is what ends the loop.
    while (!FSeries.empty())
        delete FSeries.back(); // leaves the list in its destructor
}

TChartColor TCustomChart::PaletteColor(int Index)
{
    // Twelve colours far enough apart to tell series and slices apart, on white and in grey print.
    static const TChartColor palette[] = {0xFFE04040, 0xFF3A6FD8, 0xFF3BA84A, 0xFFF2B632, 0xFF8E4BC2, 0xFF2AB3B3,
                                          0xFFE07A2E, 0xFF7A7A7A, 0xFFD94E9A, 0xFF1F3F7A, 0xFF9ACD32, 0xFF8B4513};
    // Twelve entries, so n is 12.
    const int n = static_cast<int>(std::size(palette));
    // The double modulo maps any index into 0..11: 13 gives 1, and -1 gives ((-1 % 12) + 12) % 12
    // = 11.
    return palette[((Index % n) + n) % n];
}

TChartColor TCustomChart::SeriesDrawColor(const TChartSeries& Series) const
{
    // clChartAuto means the series has no colour of its own.
    if (Series.SeriesColor() != clChartAuto)
        return Series.SeriesColor();
    // A series not in this chart takes palette entry 0.
    const int i = SeriesIndex(&Series);
    return PaletteColor(i < 0 ? 0 : i);
}

TChartColor TCustomChart::PointColor(const TChartSeries& Series, int Index) const
{
    const TChartColor own = Series.Point(Index).Color;
    if (own != clChartAuto)
        return own;
    // In a pie, or with ColorEachPoint, colours follow the point index: point 2 takes palette
    // colour 2 whatever the series' position.
    if (Series.ColorEachPoint() || Series.Shape() == TChartSeries::ssPie)
        return PaletteColor(Index);
    return SeriesDrawColor(Series);
}

void TCustomChart::Assign(const rtl::Persistent* Source)
{
    // A source that is no chart goes to the component base.
    const auto* other = dynamic_cast<const TCustomChart*>(Source);
    if (!other) {
        rtl::Component::Assign(Source);
        return;
    }
    // Assigning a chart to itself would save and reload its own state, so it returns early.
    if (other == this)
        return;
    // A full round trip through the byte stream copies everything the stream writes, series and
    // points included.
    chartLoadFromBytes(*this, chartSaveToBytes(*other));
}
