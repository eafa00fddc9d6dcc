#pragma once

// Value feeders: one gathered point (six column texts) into a call on a chart series, chosen by
// the series' exact class from the table of the seven kinds.

#include "chart/ChartSeries.h"
#include "objects/chart/pgnChart.h"

#include <QString>

#include <memory>

class TpgnSeriesHelper
{
public:
    virtual ~TpgnSeriesHelper() = default;
    // The captions of the value columns, separated by ";".
    virtual QString GetParamNames() const = 0;
    virtual void AddValues(TChartSeries* Series, const QString& s1, const QString& s2, const QString& s3,
                           const QString& s4, const QString& s5, const QString& s6, TpgnSeriesXType XType) = 0;
};

// Label, Y, X (optional), colour (optional).
class TpgnStdSeriesHelper : public TpgnSeriesHelper
{
public:
    QString GetParamNames() const override;
    void AddValues(TChartSeries* Series, const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                   const QString& s5, const QString& s6, TpgnSeriesXType XType) override;
};

// Label, slice value, colour (optional).
class TpgnPieSeriesHelper : public TpgnSeriesHelper
{
public:
    QString GetParamNames() const override;
    void AddValues(TChartSeries* Series, const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                   const QString& s5, const QString& s6, TpgnSeriesXType XType) override;
};

// The series class of row Index of the table (0..6), nullptr outside it.
const rtl::ClassInfo* pgnChartSeriesClass(int Index);
// The feeder of the first row whose class is exactly the series' class; the standard feeder for
// any other class.
std::unique_ptr<TpgnSeriesHelper> pgnFindSeriesHelper(const TChartSeries* Series);
// S is empty or "NULL" in any case.
bool CheckNulls(const QString& S);
// A colour text: a colour name or "#..." as the platform reads it, or an integer taken as ARGB;
// clChartAuto for anything else.
TChartColor pgnChartColor(const QString& S);
