// The chart report object without an engine: sorting and the top-N cut of the gathered columns,
// the value feeders, adding series, drawing (with its errors) and the template stream.
#include "chart/ChartRegistry.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnXMLSerializer.h"
#include "objects/chart/pgnChart.h"
#include "objects/chart/pgnChartHelpers.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "rtl/DateTime.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Copies a StringList into a QStringList so that EXPECT_EQ can compare and print it.
QStringList items(const rtl::StringList& L)
{
    QStringList r;
    for (int i = 0; i < L.Count(); ++i)
        r << L.Strings(i);
    return r;
}

// Fills the first Cols.size() of the six columns an item sorts and cuts. The rest stay empty, and
// Cols must hold at most six lists.
std::array<rtl::StringList, 6> columns(const std::vector<QStringList>& Cols)
{
    std::array<rtl::StringList, 6> lists;
    for (size_t k = 0; k < Cols.size(); ++k)
        lists[k].AddStrings(Cols[k]);
    return lists;
}

// The order as a selection sort writes it: for each place i, the first of the smallest keys from
// i on (starting from the largest double, p from i) moves to i; lists of other lengths move only
// where they have an entry at p.
void referenceSort(std::array<rtl::StringList, 6>& L, double D)
{
    const int n = L[0].Count();
    // Only a value column as long as the label column is sorted. Otherwise every column stays as
    // it was, which is the uneven case below.
    if (L[1].Count() != n)
        return;
    for (int i = 0; i < n; ++i) {
        // D is 1 for ascending and -1 for descending. D * best starts at DBL_MAX, so any finite
        // value wins, while +INF (ascending), -INF (descending) and NaN never do. The strict >
        // keeps the first of equal keys, so ties stay in their order.
        double best = D * DBL_MAX;
        int p = i;
        for (int j = i; j < n; ++j) {
            const QString s = L[1].Strings(j);
            // Text that is not a valid number sorts as 0.
            const double y = pgnIsValidFloat(s) ? pgnStrToFloat(s) : 0;
            if (D * best > D * y) {
                best = y;
                p = j;
            }
        }
        // Each column moves its entry at p to i only if it has an entry at p. Shorter columns keep
        // their tail as it is.
        for (auto& list : L)
            if (list.Count() > p)
                list.Move(p, i);
    }
}

class ChartObject : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pgnObjectsInitialize(); }
    // Pins the format settings to testsupport::pointSettings for the length of each test.
    rtl::ScopedFormatSettings Settings{testsupport::pointSettings()};
};

TEST_F(ChartObject, SortKeepsTheSelectionOrder)
{
    struct Case
    {
        const char* Name;
        TpgnSeriesSortOrder Order;
        QStringList Y;
        int ShortLength; // of columns 3 and 4 (column 4 one shorter still)
    };
    const Case cases[] = {
        {"ties keep their order", soAscending, {"2", "1", "2", "1", "0"}, 5},
        {"non-numbers count as 0", soAscending, {"5", "x", "-1", "", "0"}, 5},
        {"descending", soDescending, {"5", "x", "9", "9", "-3", "7"}, 6},
        // No entry beats the starting bound: the first entry, already in place, stays there.
        {"all infinite ascending", soAscending, {"INF", "NAN", "INF"}, 3},
        {"infinities and NaN among numbers", soAscending, {"INF", "3", "NAN", "-INF", "1"}, 5},
        {"short columns", soDescending, {"1", "4", "2", "8", "5", "7"}, 3},
        {"long columns", soAscending, {"3", "1", "2"}, 5},
    };
    for (const Case& c : cases) {
        QStringList labels;
        QStringList col3;
        QStringList col4;
        for (int i = 0; i < c.Y.size(); ++i)
            labels << QStringLiteral("L%1").arg(i);
        // Column 3 gets ShortLength entries and column 4 gets one fewer, so both can be shorter or
        // longer than the labels.
        for (int i = 0; i < c.ShortLength; ++i) {
            col3 << QStringLiteral("a%1").arg(i);
            if (i + 1 < c.ShortLength)
                col4 << QStringLiteral("b%1").arg(i);
        }
        // Two identical sets of columns: one is sorted by TpgnSeriesItem::Sort, the other by
        // referenceSort, and all four columns must match.
        auto mine = columns({labels, c.Y, col3, col4});
        auto expected = columns({labels, c.Y, col3, col4});
        TpgnSeriesItem item;
        item.SetSortOrder(c.Order);
        item.Sort(mine);
        referenceSort(expected, c.Order == soAscending ? 1 : -1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(items(mine[k]), items(expected[k])) << c.Name << ", column " << k + 1;
    }
    // The fault the loop had with p starting at 0: the first entry would have moved.
    auto inf = columns({{"a", "b", "c"}, {"INF", "NAN", "INF"}});
    TpgnSeriesItem item;
    item.SetSortOrder(soAscending);
    // Trace: ascending, no value in INF, NAN, INF beats the DBL_MAX bound, so p stays at i for
    // each place and the labels stay a, b, c.
    item.Sort(inf);
    EXPECT_EQ(items(inf[0]), QStringList({"a", "b", "c"}));
    // Labels and values of different counts are left alone.
    auto uneven = columns({{"a", "b"}, {"2", "1", "0"}});
    item.Sort(uneven);
    EXPECT_EQ(items(uneven[1]), QStringList({"2", "1", "0"}));
}

TEST_F(ChartObject, TopNKeepsTheLargestAndSumsTheRest)
{
    TpgnSeriesItem item;
    item.SetTopN(3);
    item.SetTopNCaption(QStringLiteral("Other"));
    auto lists = columns({{"a", "b", "c", "d"}, {"5", "1", "9", "7"}, {"xa", "xb", "xc", "xd"}});
    // Trace: sorted descending gives c 9, d 7, a 5, b 1. TopN 3 keeps TopN - 1 = 2 entries (c, d)
    // and appends Other with the rest's sum 5 + 1 = 6. Column 3 is cut to the kept entries with no
    // entry for Other, and the sort order is left at soDescending.
    item.MakeTopN(lists);
    EXPECT_EQ(items(lists[0]), QStringList({"c", "d", "Other"}));
    EXPECT_EQ(items(lists[1]), QStringList({"9", "7", "6"}));
    EXPECT_EQ(items(lists[2]), QStringList({"xc", "xd"}));
    EXPECT_EQ(item.SortOrder(), soDescending);

    // A null in the cut tail adds nothing; other text that is not a number still raises.
    item.SetTopN(2);
    auto nulls = columns({{"a", "b", "c", "d"}, {"5", "", "null", "2"}});
    // Trace: sorted descending gives 5, 2, then the empty text and null. TopN 2 keeps 5, and the
    // tail sums to 2 because the empty text and null add nothing.
    item.MakeTopN(nulls);
    EXPECT_EQ(items(nulls[1]), QStringList({"5", "2"}));
    auto text = columns({{"a", "b", "c"}, {"5", "abc", "2"}});
    // Sorted 5, 2, abc (abc sorts as 0). The tail adds 2 and then fails to convert abc.
    EXPECT_THROW(item.MakeTopN(text), rtl::EConvertError);
}

TEST_F(ChartObject, FillSeriesCutsOnlyBeyondTopN)
{
    struct Case
    {
        int TopN;
        TpgnSeriesSortOrder Order;
        QString Labels;
        QString Y;
        QStringList ExpectedLabels;
    };
    const Case cases[] = {
        {3, soNone, ";a;b;c;d", ";5;1;9;7", {"c", "d", "Other"}},
        {4, soAscending, ";a;b;c;d", ";5;1;9;7", {"b", "a", "d", "c"}}, // TopN = count: no cut
        {0, soNone, ";a;b;c;d", ";5;1;9;7", {"a", "b", "c", "d"}},
        {2, soAscending, ";a;b;c", ";5;1;9;7", {"a", "b", "c", ""}}, // uneven: neither cut nor sort
        {0, soNone, ";a;b", "", {}},
    };
    // The leading separator in the Labels and Y texts is part of the stored value strings. Trace:
    // TopN 3 cuts to c, d, Other even with soNone, because the cut sorts descending. TopN 4 equals
    // the count, so only the ascending sort acts (b 1, a 5, d 7, c 9). TopN 0 keeps the given
    // order. Three labels with four values are neither cut nor sorted, and the fourth point gets
    // an empty label. With no Y values there are no points.
    for (const Case& c : cases) {
        TpgnSeriesItem item;
        item.SetTopN(c.TopN);
        item.SetSortOrder(c.Order);
        item.SetTopNCaption(QStringLiteral("Other"));
        item.SetValues(1, c.Labels);
        item.SetValues(2, c.Y);
        TBarSeries series(nullptr);
        series.Add(1); // cleared first
        item.FillSeries(&series);
        QStringList labels;
        for (const TChartPoint& p : series.Points())
            labels << p.Label;
        EXPECT_EQ(labels, c.ExpectedLabels) << c.TopN;
    }
}

// Registers its own class info, with TBarSeries as its ancestor, so the series reports a class
// other than TBarSeries.
class DerivedBar : public TBarSeries
{
public:
    DerivedBar() : TBarSeries(nullptr) {}
    const rtl::ClassInfo& classInfo() const override
    {
        static const rtl::ClassInfo info =
            rtl::ClassBuilder<DerivedBar>(QStringLiteral("DerivedBar"), &TBarSeries::staticClassInfo()).build();
        return info;
    }
};

// Same as DerivedBar, with TPieSeries as the ancestor.
class DerivedPie : public TPieSeries
{
public:
    DerivedPie() : TPieSeries(nullptr) {}
    const rtl::ClassInfo& classInfo() const override
    {
        static const rtl::ClassInfo info =
            rtl::ClassBuilder<DerivedPie>(QStringLiteral("DerivedPie"), &TPieSeries::staticClassInfo()).build();
        return info;
    }
};

TEST_F(ChartObject, FeedersByExactClass)
{
    TLineSeries line(nullptr);
    TPieSeries pie(nullptr);
    DerivedBar bar;
    DerivedPie derivedPie;
    EXPECT_EQ(pgnFindSeriesHelper(&line)->GetParamNames(), QStringLiteral("Label;Y;X (optional);Color (optional)"));
    EXPECT_EQ(pgnFindSeriesHelper(&pie)->GetParamNames(), QStringLiteral("Label;Pie;Color (optional)"));
    // Derived classes match no row: the standard feeder, which takes "abc" as 0 where a pie raises.
    EXPECT_EQ(pgnFindSeriesHelper(&derivedPie)->GetParamNames(), pgnFindSeriesHelper(&bar)->GetParamNames());
    // The standard feeder stores the text abc as Y 0 in the derived pie, while the feeder found
    // for a real TPieSeries throws EConvertError on it.
    pgnFindSeriesHelper(&derivedPie)->AddValues(&derivedPie, "a", "abc", "", "", "", "", xtText);
    EXPECT_EQ(derivedPie.Point(0).Y, 0);
    EXPECT_THROW(pgnFindSeriesHelper(&pie)->AddValues(&pie, "a", "abc", "", "", "", "", xtText), rtl::EConvertError);
}

TEST_F(ChartObject, StandardFeederValues)
{
    struct Case
    {
        QString Label, Y, X, Color;
        TpgnSeriesXType XType;
        bool Null;
        double ExpectX, ExpectY;
        TChartColor ExpectColor;
    };
    // A Y of null, NULL or the empty text gives a null point, and its other fields are not
    // checked. Colour traces: the name Red gives 0xFFFF0000, #80112233 keeps its alpha, and the
    // decimal -16776961 wraps as 32 bits to 0xFF0000FF. Text that is not a colour gives
    // clChartAuto. A Y of x is taken as 0. With xtNumber and no X text, the label 7 becomes X. The
    // date in X is read under the pinned format settings, month first as the expected EncodeDate
    // shows.
    const Case cases[] = {
        {"a", "null", "", "", xtText, true, 0, 0, clChartAuto},
        {"a", "NULL", "", "", xtText, true, 0, 0, clChartAuto},
        {"a", "", "", "red", xtText, true, 0, 0, clChartAuto},
        {"a", "2.5", "", "Red", xtText, false, 0, 2.5, 0xFFFF0000},
        {"a", "x", "", "#80112233", xtText, false, 0, 0, 0x80112233},
        {"a", "1.5", "", "-16776961", xtText, false, 0, 1.5, 0xFF0000FF},
        {"a", "3", "", "not a colour", xtText, false, 0, 3, clChartAuto},
        {"7", "3", "", "", xtNumber, false, 7, 3, clChartAuto}, // no X column: the label
        {"a", "3", "12.5", "", xtNumber, false, 12.5, 3, clChartAuto},
        {"a", "3", "02/01/2026", "", xtDate, false, rtl::EncodeDate(2026, 2, 1), 3, clChartAuto},
    };
    for (const Case& c : cases) {
        TLineSeries s(nullptr);
        TpgnStdSeriesHelper().AddValues(&s, c.Label, c.Y, c.X, c.Color, QString(), QString(), c.XType);
        ASSERT_EQ(s.Count(), 1);
        const TChartPoint& p = s.Point(0);
        EXPECT_EQ(p.Null, c.Null) << c.Y.toStdString();
        EXPECT_EQ(p.Label, c.Label);
        if (c.Null)
            continue;
        EXPECT_DOUBLE_EQ(p.X, c.ExpectX) << c.X.toStdString();
        EXPECT_DOUBLE_EQ(p.Y, c.ExpectY) << c.Y.toStdString();
        EXPECT_EQ(p.Color, c.ExpectColor) << c.Color.toStdString();
    }
    TLineSeries s(nullptr);
    // With xtNumber and no X text the label must be a number, so abc raises EConvertError.
    EXPECT_THROW(TpgnStdSeriesHelper().AddValues(&s, "abc", "1", "", "", "", "", xtNumber), rtl::EConvertError);
    // Once the Y values are marked as date-time, a date text in Y is read as a date and not as a
    // number.
    s.YValues()->SetDateTime(true);
    TpgnStdSeriesHelper().AddValues(&s, "a", "03/01/2026", "", "", "", "", xtText);
    EXPECT_DOUBLE_EQ(s.Point(0).Y, rtl::EncodeDate(2026, 3, 1));

    TPieSeries pie(nullptr);
    // The unreadable third value leaves the pie point's colour at clChartAuto, and a null Y gives
    // a null point, as with the standard feeder.
    TpgnPieSeriesHelper().AddValues(&pie, "a", "4", "nonsense", "", "", "", xtNumber);
    TpgnPieSeriesHelper().AddValues(&pie, "b", "null", "", "", "", "", xtNumber);
    EXPECT_EQ(pie.Point(0).Color, clChartAuto);
    EXPECT_EQ(pie.Point(0).Y, 4);
    EXPECT_TRUE(pie.Point(1).Null);
}

TEST_F(ChartObject, AddSeriesByKind)
{
    struct Case
    {
        int Kind;
        const char* Class;
        bool Axes;
    };
    // csGantt gives a TFastLineSeries, like csFastLine. Axis visibility, 3D walls and the
    // orthogonal view follow the series added last: off after each pie, on again after any other
    // kind.
    const Case cases[] = {{csLine, "TLineSeries", true},       {csArea, "TAreaSeries", true},
                          {csPoint, "TPointSeries", true},     {csPie, "TPieSeries", false},
                          {csBar, "TBarSeries", true},         {csHorizBar, "THorizBarSeries", true},
                          {csGantt, "TFastLineSeries", true},  {csPie, "TPieSeries", false},
                          {csFastLine, "TFastLineSeries", true}};
    TpgnChartView view(nullptr);
    int n = 0;
    for (const Case& c : cases) {
        view.AddSeries(c.Kind);
        ++n;
        ASSERT_EQ(view.SeriesCount(), n);
        EXPECT_EQ(view.SeriesData()->Count(), n);
        EXPECT_EQ(view.Chart()->Series(n - 1)->ClassName(), QLatin1String(c.Class));
        EXPECT_EQ(view.Chart()->AxisVisible(), c.Axes) << c.Class;
        EXPECT_EQ(view.Chart()->View3DWalls(), c.Axes);
        EXPECT_EQ(view.Chart()->View3DOptions()->Orthogonal(), c.Axes);
    }
    // Each kind outside the accepted ones must throw an rtl::Exception whose message contains the
    // rejected number. Reaching the next line means nothing was thrown.
    for (int bad : {8, 43, 255, -1}) {
        try {
            view.AddSeries(bad);
            ADD_FAILURE() << bad;
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.message().contains(QString::number(bad))) << e.message().toStdString();
        }
    }
    // Failed adds leave the chart's series and the series data items unchanged, and ClearSeries
    // empties both, so the two counts stay equal.
    EXPECT_EQ(view.SeriesCount(), n);
    EXPECT_EQ(view.SeriesData()->Count(), n);
    view.ClearSeries();
    EXPECT_EQ(view.SeriesCount(), 0);
    EXPECT_EQ(view.SeriesData()->Count(), 0);
}

// A view on a white canvas, drawn at Scale.
QImage drawnChart(TpgnChartView& View, double Scale = 1)
{
    // Sized to cover the view's right and bottom edges at Scale, plus a 10-pixel margin, and
    // filled white so that pixels the view leaves untouched compare as white.
    QImage image(static_cast<int>((View.Left() + View.Width()) * Scale) + 10,
                 static_cast<int>((View.Top() + View.Height()) * Scale) + 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(image);
    View.Draw(canvas, Scale, Scale, 0, 0);
    return image;
}

TEST_F(ChartObject, DrawRefillsAndShowsItsErrors)
{
    TpgnChartView view(nullptr);
    view.SetBounds(10, 10, 200, 150);
    view.AddSeries(csPie);
    TpgnSeriesItem* item = view.SeriesData()->GetSeries(0);
    item->SetValues(1, QStringLiteral(";a;b"));
    item->SetValues(2, QStringLiteral(";1;zz")); // a pie takes no text that is no number
    QImage image = drawnChart(view);
    // The pie cannot take zz, so the draw shows its error in red and keeps no rendered image.
    EXPECT_GT(objectstest::countRed(image), 20);
    EXPECT_TRUE(view.NormalSize().isNull());
    // The next draw tries again.
    item->SetValues(2, QStringLiteral(";1;3"));
    // The data-changed flag is cleared, yet the draw still refills the series from the values. A
    // failed draw is therefore retried even without that flag.
    item->SetIsDataChanged(false);
    image = drawnChart(view);
    EXPECT_EQ(view.Chart()->Series(0)->Count(), 2);
    EXPECT_EQ(view.NormalSize().size(), QSize(200, 150));
    // Colour 0 renders on white.
    EXPECT_EQ(view.NormalSize().pixel(2, 2), 0xFFFFFFFFu);

    // More items than series (a chart that did not read): the items without a series are skipped.
    view.SeriesData()->Add()->SetValues(2, QStringLiteral(";5"));
    // A third item with no series behind it is skipped, and the chart still renders at the view's
    // 200 x 150.
    drawnChart(view);
    EXPECT_EQ(view.NormalSize().size(), QSize(200, 150));

    // Resizing renders at the new size; a size of 0 leaves background and frame only.
    view.SetWidth(120);
    drawnChart(view);
    EXPECT_EQ(view.NormalSize().size(), QSize(120, 150));
    view.SetColor(0xFF00FF00);
    // A width of 0 leaves no rendered image. The green Color set just before stays as the
    // background.
    view.SetWidth(0);
    image = drawnChart(view);
    EXPECT_TRUE(view.NormalSize().isNull());
}

TEST_F(ChartObject, StretchedWithoutSmoothing)
{
    TpgnChartView view(nullptr);
    view.SetBounds(0, 0, 160, 120);
    view.AddSeries(csBar);
    view.Chart()->Series(0)->Add(3, QStringLiteral("x"), 0xFF0000FF);
    view.Chart()->SetView3D(false);
    const QImage one = drawnChart(view, 1);
    const QImage two = drawnChart(view, 2);
    // Each pixel at scale 1 must equal the whole 2 x 2 block at scale 2. The picture drawn at the
    // view's 160 x 120 is stretched without smoothing, so no block blends colours.
    int differ = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    differ += two.pixel(2 * x + dx, 2 * y + dy) != one.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(ChartObject, TemplateReadsBackTheSameChart)
{
    auto report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* band = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary"), 300, 0);
    auto* view = new TpgnChartView(band);
    view->SetName(QStringLiteral("Chart1"));
    view->SetBounds(0, 0, 300, 200);
    view->AddSeries(csBar);
    view->AddSeries(csLine);
    // The title, elevation, fixed data with a top-N cut and an X type on the second series give
    // the saved XML non-default values to carry.
    view->Chart()->Title()->SetText(QStringLiteral("Sales"));
    view->Chart()->View3DOptions()->SetElevation(300);
    TpgnSeriesItem* item = view->SeriesData()->GetSeries(0);
    item->SetDataType(dtFixedData);
    item->SetSource(1, QStringLiteral("a;b;c"));
    item->SetValues(1, QStringLiteral("a;b;c"));
    item->SetValues(2, QStringLiteral("1;2;3"));
    item->SetTopN(2);
    item->SetTopNCaption(QStringLiteral("Rest"));
    view->SeriesData()->GetSeries(1)->SetXType(xtNumber);
    const QImage before = drawnChart(*view);
    report->CheckDataPage(); // as loading makes it
    const QByteArray xml = testsupport::savedXml(*report);

    auto again = testsupport::silentReport();
    testsupport::loadXml(*again, xml);
    EXPECT_EQ(again->Errors().Text(), QString());
    auto* copy = dynamic_cast<TpgnChartView*>(again->FindObject(QStringLiteral("Chart1")));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->SeriesCount(), 2);
    EXPECT_EQ(copy->Chart()->Title()->Text(), QStringLiteral("Sales"));
    EXPECT_EQ(copy->Chart()->View3DOptions()->Elevation(), 300);
    EXPECT_EQ(copy->SeriesData()->GetSeries(0)->TopNCaption(), QStringLiteral("Rest"));
    EXPECT_EQ(copy->SeriesData()->GetSeries(1)->XType(), xtNumber);
    // The reloaded chart draws the same pixels, and saving it again yields identical XML, so
    // reading adds and loses nothing.
    EXPECT_EQ(drawnChart(*copy), before);
    EXPECT_EQ(testsupport::savedXml(*again), xml);
    // The second names are the same columns, not written again.
    EXPECT_EQ(rtl::getStrProp(*copy->SeriesData()->GetSeries(0), QStringLiteral("YValues")), QStringLiteral("1;2;3"));
    EXPECT_FALSE(xml.contains("YValues="));

    // A copy through Assign carries chart, elevation and series data.
    TpgnChartView assigned(nullptr);
    assigned.Assign(copy);
    EXPECT_EQ(assigned.SeriesCount(), 2);
    EXPECT_EQ(assigned.SeriesData()->Count(), 2);
    EXPECT_EQ(assigned.Chart()->View3DOptions()->Elevation(), 300);
}

TEST_F(ChartObject, UnreadableChartStreamGivesOneErrorAndAnEmptyChart)
{
    auto report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* band = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary"), 300, 0);
    auto* view = new TpgnChartView(band);
    view->SetName(QStringLiteral("Chart1"));
    view->SetBounds(0, 0, 300, 200);
    view->AddSeries(csBar);
    view->SeriesData()->GetSeries(0)->SetValues(2, QStringLiteral(";1;2"));
    QByteArray xml = testsupport::savedXml(*report);
    // The signature "PgnChart" in the hexadecimal PropData.
    const QByteArray signature = QByteArray("PgnChart").toHex().toUpper();
    ASSERT_TRUE(xml.contains(signature)) << xml.toStdString();
    // The replacement has the same length, so the PropData keeps its size and only the signature
    // no longer matches.
    xml.replace(signature, QByteArray("XgnChart").toHex().toUpper());

    auto again = testsupport::silentReport();
    testsupport::loadXml(*again, xml);
    // One error names Chart1. The load goes on, and the chart comes back with no series.
    EXPECT_EQ(again->Errors().Count(), 1) << again->Errors().Text().toStdString();
    EXPECT_TRUE(again->Errors().Text().contains(QStringLiteral("Chart1"))) << again->Errors().Text().toStdString();
    auto* copy = dynamic_cast<TpgnChartView*>(again->FindObject(QStringLiteral("Chart1")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SeriesCount(), 0);
    // The series data still read; drawing skips the items without series.
    EXPECT_EQ(copy->SeriesData()->Count(), 1);
    EXPECT_FALSE(drawnChart(*copy).isNull());
    // Drawing skips the item that has no series and shows no red error.
    EXPECT_EQ(objectstest::countRed(drawnChart(*copy)), 0);
}

} // namespace

namespace {

TEST_F(ChartObject, GatheringWithoutADataSetAndUnbinding)
{
    auto report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* band = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("MasterData1"), 20, 0);
    auto* ds = new TpgnUserDataSet(report.get());
    testsupport::answerFromTable(ds, QStringLiteral("DS"), {QStringLiteral("A")}, {{QStringLiteral("1")}});
    report->DataSets()->Add(ds);
    auto* summary = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary1"), 300, 40);
    auto* view = new TpgnChartView(summary);
    view->SetName(QStringLiteral("Chart1"));
    view->AddSeries(csBar);
    view->AddSeries(csBar);
    view->AddSeries(csPie);
    TpgnSeriesItem* noData = view->SeriesData()->GetSeries(0);
    // This item keeps the default data type and has no data set.
    noData->SetValues(2, QStringLiteral(";1;2"));
    TpgnSeriesItem* fixed = view->SeriesData()->GetSeries(1);
    fixed->SetDataType(dtFixedData);
    fixed->SetSource(1, QStringLiteral("a;b"));
    fixed->SetSource(2, QStringLiteral("3;4"));
    TpgnSeriesItem* bound = view->SeriesData()->GetSeries(2);
    bound->SetDataType(dtBandData);
    bound->SetDataBand(band);
    bound->SetDataSet(ds);
    // Binding the data set also sets the item's DataSetName to the data set's name, DS.
    EXPECT_EQ(bound->DataSetName(), QStringLiteral("DS"));

    view->GetData();
    // A DB-data item without a data set keeps what it had; fixed data takes its sources.
    EXPECT_EQ(noData->Values(2), QStringLiteral(";1;2"));
    EXPECT_EQ(fixed->Values(1), QStringLiteral("a;b"));
    EXPECT_EQ(rtl::getStrProp(*fixed, QStringLiteral("YValues")), QStringLiteral("3;4"));
    view->AfterPrint();
    // AfterPrint clears the values of the item that had no data set.
    EXPECT_EQ(noData->Values(2), QString());

    // Removing the band and the data set leaves the item unbound; the data set's name stays.
    delete band;
    // Deleting the band clears the item's band pointer, and deleting the data set clears its data
    // set pointer, while DataSetName keeps DS.
    EXPECT_EQ(bound->DataBand(), nullptr);
    delete ds;
    EXPECT_EQ(bound->DataSet(), nullptr);
    EXPECT_EQ(bound->DataSetName(), QStringLiteral("DS"));
}

// A data set that goes leaves a series bound to it without one, whoever owned it (no removal notice
// reaches the chart from a host's or another report's data set): the item keeps the name, the chart
// gathers nothing from it, and the template stores the name alone, as for a data set that does not
// exist.
TEST_F(ChartObject, AFreedDataSetLeavesItsSeriesWithItsNameWhoeverOwnedIt)
{
    // Owner 0 is the report, 1 the host component, 2 nobody and 3 a second report. In every case
    // the data set is deleted explicitly and must leave the same unbound item.
    for (const int owner : {0, 1, 2, 3}) { // the report, a host, nobody, another report
        SCOPED_TRACE(owner);
        auto report = testsupport::silentReport();
        auto other = testsupport::silentReport();
        rtl::Component host(nullptr);
        TpgnReportPage* page = testsupport::addA4Page(report.get());
        auto* summary = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary1"), 300, 40);
        auto* view = new TpgnChartView(summary);
        view->SetName(QStringLiteral("Chart1"));
        view->AddSeries(csBar);
        TpgnSeriesItem* item = view->SeriesData()->GetSeries(0);
        rtl::Component* owners[] = {report.get(), &host, nullptr, other.get()};
        auto* ds = new TpgnUserDataSet(owners[owner]);
        testsupport::answerFromTable(ds, QStringLiteral("Host1"), {QStringLiteral("A")}, {{QStringLiteral("7")}});
        item->SetDataSet(ds);
        item->SetSource(2, QStringLiteral("Host1.\"A\""));
        delete ds;
        EXPECT_EQ(item->DataSet(), nullptr);
        EXPECT_EQ(item->DataSetName(), QStringLiteral("Host1"));
        // With no data set left, gathering puts nothing into column 2.
        view->GetData();
        EXPECT_EQ(item->Values(2), QString());
        // What the chart stores of the item (inside its own data) and what it reads back.
        TpgnXMLSerializer serializer(nullptr);
        // The serializer writes the item the way the chart writes it inside its own data, with the
        // report as the owner.
        serializer.SetOwner(report.get());
        const QString stored = serializer.ObjToXML(item);
        EXPECT_TRUE(stored.contains(QStringLiteral(" DataSetName=\"Host1\""))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral(" DataSet="))) << stored.toStdString();
        std::unique_ptr<TpgnReport> loaded = testsupport::silentReport();
        // Saving and loading the whole report keeps the name Host1 on the item and finds no data
        // set for it.
        testsupport::loadXml(*loaded, testsupport::savedXml(*report));
        auto* chart = dynamic_cast<TpgnChartView*>(loaded->FindObject(QStringLiteral("Chart1")));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->SeriesData()->GetSeries(0)->DataSetName(), QStringLiteral("Host1"));
        EXPECT_EQ(chart->SeriesData()->GetSeries(0)->DataSet(), nullptr);
    }
}

} // namespace
