/*
 * Holds a fixed table of the seven series kinds, each a class info with gallery name and tab.
 * Registration walks this table, gallery names come from comparing exact classes against it, and
 * CreateNewSeries checks a class, creates, names and attaches a series.
 */
#include "chart/ChartRegistry.h"

#include <mutex>

const std::vector<TChartSeriesKind>& chartSeriesKinds()
{
    static const std::vector<TChartSeriesKind> kinds = {
        {&TLineSeries::staticClassInfo(), QStringLiteral("Line"), QStringLiteral("Standard")},
        {&TAreaSeries::staticClassInfo(), QStringLiteral("Area"), QStringLiteral("Standard")},
        {&TPointSeries::staticClassInfo(), QStringLiteral("Point"), QStringLiteral("Standard")},
        {&TBarSeries::staticClassInfo(), QStringLiteral("Bar"), QStringLiteral("Standard")},
        {&THorizBarSeries::staticClassInfo(), QStringLiteral("Horiz. Bar"), QStringLiteral("Standard")},
        {&TPieSeries::staticClassInfo(), QStringLiteral("Pie"), QStringLiteral("Standard")},
        {&TFastLineSeries::staticClassInfo(), QStringLiteral("Fast Line"), QStringLiteral("Standard")},
    };
    return kinds;
}

void chartRegisterStandardSeries()
{
    // The static mutex serialises registration calls made from several threads at once.
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    rtl::registerClass(TChart::staticClassInfo());
    for (const TChartSeriesKind& k : chartSeriesKinds())
        rtl::registerClass(*k.Class);
}

void chartUnregisterStandardSeries()
{
    for (const TChartSeriesKind& k : chartSeriesKinds())
        rtl::unregisterClass(*k.Class);
    rtl::unregisterClass(TChart::staticClassInfo());
}

QString GetGallerySeriesName(const TChartSeries* Series)
{
    if (!Series)
        return QString();
    for (const TChartSeriesKind& k : chartSeriesKinds())
        if (&Series->classInfo() == k.Class)
            return k.GalleryName;
    return Series->ClassName();
}

TChartSeries* CreateNewSeries(rtl::Component* AOwner, TCustomChart* AChart, const rtl::ClassInfo* SeriesClass)
{
    if (!SeriesClass || !SeriesClass->InheritsFrom(TChartSeries::staticClassInfo()) || !SeriesClass->IsCreatable())
        throw rtl::Exception(QStringLiteral("%1 is no series class").arg(SeriesClass ? SeriesClass->Name() : QString()));
    // With neither owner nor chart the series has no owner and stays unnamed.
    rtl::Component* owner = AOwner ? AOwner : AChart;
    auto* series = static_cast<TChartSeries*>(SeriesClass->Create(owner));
    if (owner) {
        // Takes the lowest free number: with Series1 and Series3 present, the new series is
        // Series2.
        int n = 1;
        while (owner->FindComponent(QStringLiteral("Series%1").arg(n)))
            ++n;
        series->SetName(QStringLiteral("Series%1").arg(n));
    }
    if (AChart)
        AChart->AddSeries(series);
    return series;
}
