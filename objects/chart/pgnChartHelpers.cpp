/*
 * Turns one gathered point's column texts into a call on a chart series, through a feeder chosen
 * for the series. A seven-row table pairs each known series class with a pie flag.
 * pgnChartSeriesClass indexes the table, and pgnFindSeriesHelper matches a series' exact class
 * against it, giving the pie feeder for the pie row and the standard feeder otherwise. Both
 * feeders turn an empty or "NULL" value text into a null point. They read the value as a date when
 * the series' Y values are dates, and read colour texts through pgnChartColor.
 */
#include "objects/chart/pgnChartHelpers.h"

#include "chart/Chart.h"
#include "model/pgnUtils.h"
#include "platform/Colors.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace {

struct Row
{
    const rtl::ClassInfo* Class;
    // True only for the row whose series takes the pie feeder.
    bool Pie;
};

// Built once on first use; its length must stay equal to kRows.
const Row* rows()
{
    static const Row table[] = {
        {&TLineSeries::staticClassInfo(), false},     {&TAreaSeries::staticClassInfo(), false},
        {&TPointSeries::staticClassInfo(), false},    {&TBarSeries::staticClassInfo(), false},
        {&THorizBarSeries::staticClassInfo(), false}, {&TPieSeries::staticClassInfo(), true},
        {&TFastLineSeries::staticClassInfo(), false},
    };
    return table;
}
// Row count of the table in rows(); the bounds check in pgnChartSeriesClass and the loop in
// pgnFindSeriesHelper both rely on it.
constexpr int kRows = 7;

// Date-valued series parse the text as a date whatever Guarded says; with Guarded, text that
// pgnIsValidFloat rejects gives 0 rather than being parsed.
double yValue(const TChartSeries* Series, const QString& Text, bool Guarded)
{
    if (Series->YValues()->DateTime())
        return rtl::StrToDateTime(Text);
    if (Guarded && !pgnIsValidFloat(Text))
        return 0;
    return pgnStrToFloat(Text);
}

} // namespace

const rtl::ClassInfo* pgnChartSeriesClass(int Index)
{
    return Index >= 0 && Index < kRows ? rows()[Index].Class : nullptr;
}

std::unique_ptr<TpgnSeriesHelper> pgnFindSeriesHelper(const TChartSeries* Series)
{
    // Classes are compared by the address of their class info, so a subclass of a table class gets
    // the standard feeder; a null series also gets it.
    for (int i = 0; Series && i < kRows; ++i)
        if (&Series->classInfo() == rows()[i].Class) {
            if (rows()[i].Pie)
                return std::make_unique<TpgnPieSeriesHelper>();
            // The first matching row that is not the pie row ends the search.
            break;
        }
    return std::make_unique<TpgnStdSeriesHelper>();
}

bool CheckNulls(const QString& S)
{
    return S.isEmpty() || S.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

TChartColor pgnChartColor(const QString& S)
{
    if (S.isEmpty())
        return clChartAuto;
    // The platform's colour reading is tried before the integer reading, so any text it accepts
    // never reaches the integer case.
    if (const std::optional<TAlphaColor> c = platform::tryStringToAlphaColor(S))
        return *c;
    if (const std::optional<int64_t> n = rtl::TryStrToInt64(S))
        return static_cast<TChartColor>(*n);
    return clChartAuto;
}

QString TpgnStdSeriesHelper::GetParamNames() const
{
    return QStringLiteral("Label;Y;X (optional);Color (optional)");
}

void TpgnStdSeriesHelper::AddValues(TChartSeries* Series, const QString& s1, const QString& s2, const QString& s3,
                                    const QString& s4, const QString&, const QString&, TpgnSeriesXType XType)
{
    const TChartColor color = pgnChartColor(s4);
    // A null point keeps only its label; the X and colour columns are dropped.
    if (CheckNulls(s2)) {
        Series->AddNull(s1);
        return;
    }
    const double y = yValue(Series, s2, true);
    // With no X text the label serves as X for numeric and date X types; xtText ignores X and adds
    // points in order.
    const QString x = s3.isEmpty() ? s1 : s3;
    switch (XType) {
    case xtText: Series->Add(y, s1, color); break;
    case xtNumber: Series->AddXY(pgnStrToFloat(x), y, s1, color); break;
    case xtDate: Series->AddXY(rtl::StrToDateTime(x), y, s1, color); break;
    }
}

QString TpgnPieSeriesHelper::GetParamNames() const
{
    return QStringLiteral("Label;Pie;Color (optional)");
}

void TpgnPieSeriesHelper::AddValues(TChartSeries* Series, const QString& s1, const QString& s2, const QString& s3,
                                    const QString&, const QString&, const QString&, TpgnSeriesXType)
{
    if (CheckNulls(s2)) {
        Series->AddNull(s1);
        return;
    }
    // Unguarded: the pie value text is parsed without the pgnIsValidFloat check.
    const double value = yValue(Series, s2, false);
    // The pie has no X column, so its colour comes from column 3.
    Series->Add(value, s1, pgnChartColor(s3));
}
