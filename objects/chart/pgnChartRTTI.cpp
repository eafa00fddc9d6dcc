/*
 * Binds the chart object to the script engine. The constructor declares the enums, the series item
 * and series data classes and the chart view with their members. Method calls and indexed reads go
 * to CallMethod, and property reads go to GetProp. Both dispatch on the class info and on the
 * upper-case member name. Register adds the module under kModuleName at the add-in rank, and
 * Unregister removes it by the same name.
 */
#include "objects/chart/pgnChartRTTI.h"

#include "objects/chart/pgnChart.h"
#include "script/kt_iinterpreter.h"

namespace pgnChartRTTI {

namespace {

// The script enum names more kinds than TpgnChartSeries holds; AddSeries raises for any value it
// does not handle.
const char* const kSeriesKinds =
    "csLine, csArea, csPoint, csBar, csHorizBar, csPie, csGantt, csFastLine, csArrow, csBubble, csChartShape, "
    "csHorizArea, csHorizLine, csPolar, csRadar, csPolarBar, csGauge, csSmith, csPyramid, csDonut, csBezier, "
    "csCandle, csVolume, csPointFigure, csHistogram, csHorizHistogram, csErrorBar, csError, csHighLow, csFunnel, "
    "csBox, csHorizBox, csSurface, csContour, csWaterFall, csColorGrid, csVector3D, csTower, csTriSurface, "
    "csPoint3D, csBubble3D, csMyPoint, csBarJoin, csBar3D";

// Casts the script instance's object to T; a missing object or one of another class raises
// "Invalid object", so the callers below can work with a reference.
template <class T> T& self(TktInstance Instance)
{
    T* obj = dynamic_cast<T*>(ktPersistentOf(Instance));
    if (!obj)
        throw rtl::Exception(QStringLiteral("Invalid object"));
    return *obj;
}

} // namespace

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    // Both handlers are fetched once and shared by every member added below.
    const auto call = CallMethodHandler();
    const auto get = GetPropHandler();
    AScript->AddEnum(QStringLiteral("TpgnSeriesDataType"), QStringLiteral("dtDBData, dtBandData, dtFixedData"));
    AScript->AddEnum(QStringLiteral("TpgnChartSeries"), QLatin1String(kSeriesKinds));
    AScript->AddClass(&TpgnSeriesItem::staticClassInfo(), QStringLiteral("TPersistent"));
    if (TktClassVariable* c = AScript->AddClass(&TpgnSeriesData::staticClassInfo(), QStringLiteral("TPersistent"))) {
        c->AddMethod(QStringLiteral("function Add: TpgnSeriesItem"), call);
        // As the default property, Items[i] can be written as data[i]; reads arrive in CallMethod
        // as "ITEMS.GET".
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TpgnSeriesItem"), call,
                              true);
    }
    if (TktClassVariable* c = AScript->AddClass(&TpgnChartView::staticClassInfo(), QStringLiteral("TpgnView"))) {
        c->AddProperty(QStringLiteral("Chart"), QStringLiteral("TChart"), get);
        // Reads of Series[i] arrive in CallMethod as "SERIES.GET", with the index as the first
        // parameter.
        c->AddIndexProperty(QStringLiteral("Series"), QStringLiteral("Integer"), QStringLiteral("TChartSeries"), call,
                            true);
        c->AddProperty(QStringLiteral("SeriesData"), QStringLiteral("TpgnSeriesData"), get);
        c->AddProperty(QStringLiteral("SeriesCount"), QStringLiteral("Integer"), get);
        c->AddMethod(QStringLiteral("procedure AddSeries(ASeries:TpgnChartSeries)"), call);
    }
}

rtl::Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                                    TktMethodHelper* Caller)
{
    // Class infos are compared by address, so only these exact classes are handled here.
    if (ClassType == &TpgnSeriesData::staticClassInfo()) {
        auto& data = self<TpgnSeriesData>(Instance);
        if (MethodName == QLatin1String("ADD"))
            return rtl::Variant(ktHandleOf(data.Add()));
        if (MethodName == QLatin1String("ITEMS.GET"))
            return rtl::Variant(ktHandleOf(data.GetSeries(Caller->GetVParam(0).toInt())));
    } else if (ClassType == &TpgnChartView::staticClassInfo()) {
        auto& view = self<TpgnChartView>(Instance);
        if (MethodName == QLatin1String("SERIES.GET"))
            return rtl::Variant(ktHandleOf(view.Chart()->Series(Caller->GetVParam(0).toInt())));
        if (MethodName == QLatin1String("ADDSERIES"))
            view.AddSeries(Caller->GetVParam(0).toInt() & 0xFF);
    }
    // Unknown names and procedure calls such as AddSeries return 0.
    return rtl::Variant(0);
}

rtl::Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    if (ClassType == &TpgnChartView::staticClassInfo()) {
        auto& view = self<TpgnChartView>(Instance);
        if (PropName == QLatin1String("CHART"))
            return rtl::Variant(ktHandleOf(view.Chart()));
        if (PropName == QLatin1String("SERIESCOUNT"))
            return rtl::Variant(view.SeriesCount());
        if (PropName == QLatin1String("SERIESDATA"))
            return rtl::Variant(ktHandleOf(view.SeriesData()));
    }
    // Unknown properties and classes read as 0.
    return rtl::Variant(0);
}

void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankAddIns);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace pgnChartRTTI
