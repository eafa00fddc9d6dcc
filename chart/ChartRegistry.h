#pragma once

// The series kinds a chart knows: their classes by name, their gallery names and tabs, and making
// a series of a kind into a chart.

#include "chart/Chart.h"

#include <QString>

#include <vector>

struct TChartSeriesKind
{
    const rtl::ClassInfo* Class;
    QString GalleryName; // what the gallery and the editor's series tree show
    QString Tab;         // the gallery tab that offers the kind
};

// The seven kinds in gallery order: line, area, point, bar, horizontal bar, pie, fast line.
const std::vector<TChartSeriesKind>& chartSeriesKinds();

// Registers the chart and series classes with the class registry (safe to call again), so that
// streams and scripts find them by name; chartUnregisterStandardSeries takes them out.
void chartRegisterStandardSeries();
void chartUnregisterStandardSeries();

// The gallery name of the series' exact class; the class name for a class of no kind.
QString GetGallerySeriesName(const TChartSeries* Series);

// A new series of SeriesClass owned by AOwner (the chart when none), named "Series<n>" with the
// lowest n free among the owner's components, added to AChart. Raises rtl::EClassNotFound-like
// rtl::Exception for a class that is no creatable series class.
TChartSeries* CreateNewSeries(rtl::Component* AOwner, TCustomChart* AChart, const rtl::ClassInfo* SeriesClass);
