/*
 * Exposes the chart layer to report scripts by declaring its enumerations and classes to the
 * script engine, with a few series members routed through this module. The constructor registers
 * types, enumerations and classes when the module is added. Script calls and property reads and
 * writes then reach CallMethod, GetProp and SetProp, which match the class and upper-case member
 * name and act on the chart object behind the script instance. Register installs the standard
 * series and adds the module at the chart rank. Classes without their own class info get a bare
 * one from nameOnly, cached for the rest of the run.
 */
#include "script/gui/kt_ichartrtti.h"

#include "chart/Chart.h"
#include "chart/ChartRegistry.h"
#include "script/kt_iinterpreter.h"

#include <map>

namespace kt_ichartrtti {

namespace {

// Script names of parts the chart layer keeps inside other classes (or not at all): declared so
// that scripts know the names, with no members.
const rtl::ClassInfo& nameOnly(const char* Name)
{
    // Keyed by script name, so each name builds its class info once and later calls return the
    // same object. References into a std::map stay valid as entries are added, so the pointers
    // handed to AddClass do not dangle.
    static std::map<QString, rtl::ClassInfo> infos;
    const QString name = QLatin1String(Name);
    auto it = infos.find(name);
    if (it == infos.end())
        it = infos.emplace(name, rtl::ClassBuilder<rtl::Persistent>(name, &rtl::Persistent::staticClassInfo()).build())
                 .first;
    return it->second;
}

// Each row is a script enumeration type and its comma-separated element names. The constructor
// passes both strings unchanged to AddEnum.
const char* const kEnums[][2] = {
    {"TLegendStyle", "lsAuto, lsSeries, lsValues, lsLastValues"},
    {"TLegendAlignment", "laLeft, laRight, laTop, laBottom"},
    {"TLegendTextStyle", "ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent,ltsRightPercent, ltsXValue"},
    {"TChartListOrder", "loNone, loAscending, loDescending"},
    {"TGradientDirection", "gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft"},
    {"TSeriesMarksStyle", "smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, "
                          "smsPercentTotal, smsLabelPercentTotal, smsXValue"},
    {"TAxisLabelStyle", "talAuto, talNone, talValue, talMark, talText"},
    {"THorizAxis", "aTopAxis, aBottomAxis"},
    {"TVertAxis", "aLeftAxis, aRightAxis"},
    {"TTeeBackImageMode", "pbmStretch, pbmTile, pbmCenter"},
    {"TPanningMode", "pmNone, pmHorizontal, pmVertical, pmBoth"},
    {"TSeriesPointerStyle", "psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, "
                            "psDiamond, psSmallDot"},
    {"TMultiArea", "maNone, maStacked, maStacked100"},
    {"TMultiBar", "mbNone, mbSide, mbStacked, mbStacked100"},
    {"TBarStyle", "bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient"},
    {"TPenEndStyle", "esRound, esSquare, esFlat"},
    {"TPenMode", "pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, "
                 "pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor"},
    {"TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame"},
};

// Resolves a script instance to its chart series. Throws "Invalid object" when the instance has no
// persistent object, or when that object is not a TChartSeries.
TChartSeries& series(TktInstance Instance)
{
    auto* s = dynamic_cast<TChartSeries*>(ktPersistentOf(Instance));
    if (!s)
        throw rtl::Exception(QStringLiteral("Invalid object"));
    return *s;
}

} // namespace

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    // One handler of each kind is fetched up front and shared by every method and property
    // declared below. All of them lead back to this module's CallMethod, GetProp and SetProp.
    const auto call = CallMethodHandler();
    const auto get = GetPropHandler();
    const auto set = SetPropHandler();
    // Chart values are declared as a float type, so scripts can treat them as numbers.
    AScript->AddType(QStringLiteral("TChartValue"), fvtFloat);
    for (const auto& e : kEnums)
        AScript->AddEnum(QLatin1String(e[0]), QLatin1String(e[1]));

    const QString persistent = QStringLiteral("TPersistent");
    // Each class is added after any class it names as parent: TCustomChartLegend before
    // TChartLegend, TChartSeries before the line, point and area series, TCustomBarSeries before
    // the bar series. TPersistent, TBrush, TComponent and TWinControl are parents that this module
    // does not add.
    AScript->AddClass(&TChartValueList::staticClassInfo(), persistent);
    AScript->AddClass(&nameOnly("TChartAxisTitle"), persistent);
    AScript->AddClass(&TChartAxis::staticClassInfo(), persistent);
    AScript->AddClass(&nameOnly("TCustomChartLegend"), persistent);
    AScript->AddClass(&TChartLegend::staticClassInfo(), QStringLiteral("TCustomChartLegend"));
    AScript->AddClass(&nameOnly("TSeriesMarks"), persistent);
    AScript->AddClass(&nameOnly("TTeeGradient"), persistent);
    AScript->AddClass(&TChartWall::staticClassInfo(), persistent);
    AScript->AddClass(&nameOnly("TTeeBrush"), QStringLiteral("TBrush"));
    AScript->AddClass(&TChartTitle::staticClassInfo(), persistent);
    AScript->AddClass(&TView3DOptions::staticClassInfo(), persistent);
    AScript->AddClass(&nameOnly("TTeePen"), QStringLiteral("TComponent"));
    // Members are attached only when AddClass returns a class variable. If it returns null, the
    // class is still listed but has no Clear, Delete, Count, Add, Active or ColorEachPoint.
    if (TktClassVariable* c = AScript->AddClass(&TChartSeries::staticClassInfo(), QStringLiteral("TComponent"))) {
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), call);
        c->AddMethod(QStringLiteral("function Count: Integer"), call);
        c->AddMethod(QStringLiteral("procedure Add(const AValue: Double; const ALabel: String; AColor: TColor)"), call);
        c->AddProperty(QStringLiteral("Active"), QStringLiteral("Boolean"), get, set);
        c->AddProperty(QStringLiteral("ColorEachPoint"), QStringLiteral("Boolean"), get, set);
    }
    AScript->AddClass(&nameOnly("TSeriesPointer"), persistent);
    AScript->AddClass(&TCustomSeries::staticClassInfo(), QStringLiteral("TChartSeries"));
    AScript->AddClass(&TLineSeries::staticClassInfo(), QStringLiteral("TCustomSeries"));
    AScript->AddClass(&TPointSeries::staticClassInfo(), QStringLiteral("TCustomSeries"));
    AScript->AddClass(&TAreaSeries::staticClassInfo(), QStringLiteral("TCustomSeries"));
    if (TktClassVariable* c = AScript->AddClass(&TCustomBarSeries::staticClassInfo(), QStringLiteral("TChartSeries")))
        c->AddProperty(QStringLiteral("Title"), QStringLiteral("String"), get, set);
    AScript->AddClass(&TBarSeries::staticClassInfo(), QStringLiteral("TCustomBarSeries"));
    AScript->AddClass(&THorizBarSeries::staticClassInfo(), QStringLiteral("TCustomBarSeries"));
    AScript->AddClass(&TCircledSeries::staticClassInfo(), QStringLiteral("TChartSeries"));
    AScript->AddClass(&TPieSeries::staticClassInfo(), QStringLiteral("TCircledSeries"));
    AScript->AddClass(&TFastLineSeries::staticClassInfo(), QStringLiteral("TChartSeries"));
    AScript->AddClass(&TCustomChart::staticClassInfo(), QStringLiteral("TWinControl"));
    AScript->AddClass(&TChart::staticClassInfo(), QStringLiteral("TCustomChart"));
}

rtl::Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                                    TktMethodHelper* Caller)
{
    // Only members declared on TChartSeries are served here. Any other class type gets 0 without
    // touching the instance.
    if (ClassType != &TChartSeries::staticClassInfo())
        return rtl::Variant(0);
    TChartSeries& s = series(Instance);
    // Names are matched in upper case. Add reads parameter 0 as the value, 1 as the label and 2 as
    // a 64-bit integer cast to the colour. Any name not listed falls through to the 0 that
    // procedures return.
    if (MethodName == QLatin1String("CLEAR"))
        s.Clear();
    else if (MethodName == QLatin1String("DELETE"))
        s.Delete(Caller->GetVParam(0).toInt());
    else if (MethodName == QLatin1String("COUNT"))
        return rtl::Variant(s.Count());
    else if (MethodName == QLatin1String("ADD"))
        s.Add(Caller->GetVParam(0).toDouble(), Caller->GetVParam(1).toString(),
              static_cast<TChartColor>(Caller->GetVParam(2).toInt64()));
    // Clear, Delete and Add are procedures, so their result is this 0.
    return rtl::Variant(0);
}

rtl::Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    // Active and ColorEachPoint go through series(), which throws on an instance that is not a
    // series. Any other name under TChartSeries falls through to 0.
    if (ClassType == &TChartSeries::staticClassInfo()) {
        if (PropName == QLatin1String("ACTIVE"))
            return rtl::Variant(series(Instance).Active());
        if (PropName == QLatin1String("COLOREACHPOINT"))
            return rtl::Variant(series(Instance).ColorEachPoint());
    } else if (ClassType == &TCustomBarSeries::staticClassInfo() && PropName == QLatin1String("TITLE")) {
        // An instance that is not a TCustomBarSeries reads as 0 rather than throwing.
        if (auto* bar = dynamic_cast<TCustomBarSeries*>(ktPersistentOf(Instance)))
            return rtl::Variant(bar->Title());
    }
    return rtl::Variant(0);
}

void TFunctions::SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                         const rtl::Variant& Value)
{
    // Writes to names this module does not know are ignored, and so is a Title write on an
    // instance that is not a bar series.
    if (ClassType == &TChartSeries::staticClassInfo()) {
        if (PropName == QLatin1String("ACTIVE"))
            series(Instance).SetActive(Value.toBool());
        else if (PropName == QLatin1String("COLOREACHPOINT"))
            series(Instance).SetColorEachPoint(Value.toBool());
    } else if (ClassType == &TCustomBarSeries::staticClassInfo() && PropName == QLatin1String("TITLE")) {
        if (auto* bar = dynamic_cast<TCustomBarSeries*>(ktPersistentOf(Instance)))
            bar->SetTitle(Value.toString());
    }
}

void Register()
{
    // The standard series are registered before the module is added, so that the series classes
    // declared above are known to the chart registry.
    chartRegisterStandardSeries();
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankChart);
}

} // namespace kt_ichartrtti
