/*
 * Implements the chart report object. A view owns a library chart and a collection of series
 * items; each item keeps six source expressions and six ';'-joined value texts. During a run,
 * values come from a data set walked in GetData, from band notifications in OnNotify once
 * BeforeStartReport has listed the view with the engine, or are copied from the sources for fixed
 * data. Draw refills the chart's series when any item changed, sorting or folding to top N on the
 * way, and keeps the rendered picture until data or size change.
 */
#include "objects/chart/pgnChart.h"

#include "chart/ChartRegistry.h"
#include "chart/ChartStream.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "model/pgnXMLSerializer.h"
#include "objects/chart/pgnChartHelpers.h"
#include "objects/pgnErrorText.h"
#include "platform/BitmapCodec.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

const rtl::EnumInfo& TpgnSeriesDataTypeInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnSeriesDataType"),
                                    {QStringLiteral("dtDBData"), QStringLiteral("dtBandData"), QStringLiteral("dtFixedData")});
    return info;
}

const rtl::EnumInfo& TpgnSeriesSortOrderInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnSeriesSortOrder"),
                                    {QStringLiteral("soNone"), QStringLiteral("soAscending"), QStringLiteral("soDescending")});
    return info;
}

const rtl::EnumInfo& TpgnSeriesXTypeInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnSeriesXType"),
                                    {QStringLiteral("xtText"), QStringLiteral("xtNumber"), QStringLiteral("xtDate")});
    return info;
}

// ---- series data ----

const rtl::ClassInfo& TpgnSeriesItem::staticClassInfo()
{
    using C = TpgnSeriesItem;
    // Built in a lambda so that the column helper can add the indexed properties in loops.
    static const rtl::ClassInfo info = [] {
        rtl::ClassBuilder<C> b(QStringLiteral("TpgnSeriesItem"), &rtl::CollectionItem::staticClassInfo());
        b.enumeration(QStringLiteral("DataType"), &C::DataType, &C::SetDataType, TpgnSeriesDataTypeInfo())
            .component(QStringLiteral("DataBand"), &C::DataBand, &C::SetDataBand, TpgnDataBand::staticClassInfo())
            .component(QStringLiteral("DataSet"), &C::DataSet, &C::SetDataSet, TpgnDataSet::staticClassInfo())
            .string(QStringLiteral("DataSetName"), &C::DataSetName, &C::SetDataSetName)
            .enumeration(QStringLiteral("SortOrder"), &C::SortOrder, &C::SetSortOrder, TpgnSeriesSortOrderInfo())
            .integer(QStringLiteral("TopN"), &C::TopN, &C::SetTopN)
            .string(QStringLiteral("TopNCaption"), &C::TopNCaption, &C::SetTopNCaption)
            .enumeration(QStringLiteral("XType"), &C::XType, &C::SetXType, TpgnSeriesXTypeInfo());
        // K is captured by value, so each property reads and writes its own slot (1 to 6); Stored
        // false marks a property that is not written out.
        const auto column = [&b](const QString& Name, int K, bool Values, bool Stored) {
            if (Values)
                b.string(
                    Name, [K](const C& c) { return c.Values(K); },
                    [K](C& c, const QString& v) { c.SetValues(K, v); });
            else
                b.string(
                    Name, [K](const C& c) { return c.Source(K); },
                    [K](C& c, const QString& v) { c.SetSource(K, v); });
            if (!Stored)
                b.stored(false);
        };
        for (int k = 1; k <= 6; ++k)
            column(QStringLiteral("Source%1").arg(k), k, false, true);
        for (int k = 1; k <= 6; ++k)
            column(QStringLiteral("Values%1").arg(k), k, true, true);
        // Second names of the label and Y columns: the same text, written once.
        column(QStringLiteral("XSource"), 1, false, false);
        column(QStringLiteral("YSource"), 2, false, false);
        column(QStringLiteral("XValues"), 1, true, false);
        column(QStringLiteral("YValues"), 2, true, false);
        return b.build();
    }();
    return info;
}

void TpgnSeriesItem::SetDataBand(TpgnDataBand* Value)
{
    FDataBand.Set(Value);
}

void TpgnSeriesItem::SetDataSet(TpgnDataSet* Value)
{
    FDataSet.SetDataSet(Value);
}

QString TpgnSeriesItem::DataSetName() const
{
    return FDataSet.Name();
}

void TpgnSeriesItem::SetDataSetName(const QString& Value)
{
    FDataSet.SetName(Value, Report());
}

// Swaps every data field, including the changed flag, so two items trade contents while each keeps
// its place in the collection.
void TpgnSeriesItem::Exchange(TpgnSeriesItem& Other)
{
    std::swap(FDataType, Other.FDataType);
    std::swap(FDataBand, Other.FDataBand);
    std::swap(FDataSet, Other.FDataSet);
    std::swap(FSortOrder, Other.FSortOrder);
    std::swap(FTopN, Other.FTopN);
    std::swap(FTopNCaption, Other.FTopNCaption);
    std::swap(FXType, Other.FXType);
    std::swap(FSource, Other.FSource);
    std::swap(FValues, Other.FValues);
    std::swap(FIsDataChanged, Other.FIsDataChanged);
}

TpgnReport* TpgnSeriesItem::Report() const
{
    // Null when the item has no collection or its collection is not a TpgnSeriesData.
    const auto* data = dynamic_cast<const TpgnSeriesData*>(GetCollection());
    return data ? data->Report() : nullptr;
}

void TpgnSeriesItem::SetValues(int K, const QString& Value)
{
    // K counts from 1, so column 1 is FValues[0]; every write marks the item changed, which makes
    // the next Draw refill the chart.
    FValues[static_cast<size_t>(K - 1)] = Value;
    FIsDataChanged = true;
}

void TpgnSeriesItem::AppendValue(int K, const QString& Text)
{
    // Every value is preceded by ';', even the first or an empty one. Appending "a", then "", then
    // "b" to an empty text gives ";a;;b", which keeps each row's position. FillSeries drops the
    // one leading ';'.
    QString& v = FValues[static_cast<size_t>(K - 1)];
    v += QLatin1Char(';');
    v += Text;
    FIsDataChanged = true;
}

namespace {

// Counts of the entries still in a list, by original position: the rank of an entry among those
// left and the entry of a given rank, each in log time.
class RemainingIndex
{
public:
    // A Fenwick tree over positions 0..N-1, stored at indices 1..N, with each position counting 1
    // at first. It is built in linear time by adding every node to its parent; for N = 4 the tree
    // is 1, 2, 1, 4. FTop ends as the largest power of two not above N, or 1 when N < 2.
    explicit RemainingIndex(int N) : FTree(static_cast<size_t>(N) + 1, 0), FN(N)
    {
        for (int i = 1; i <= N; ++i) {
            FTree[static_cast<size_t>(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= N)
                FTree[static_cast<size_t>(parent)] += FTree[static_cast<size_t>(i)];
        }
        for (FTop = 1; FTop * 2 <= N;)
            FTop *= 2;
    }
    // Entries left before original position I.
    int Rank(int I) const
    {
        // Sums tree indices 1..I, which hold positions 0..I-1.
        int s = 0;
        for (int i = I; i > 0; i -= i & -i)
            s += FTree[static_cast<size_t>(i)];
        return s;
    }
    // The original position of the entry of rank K among those left.
    int At(int K) const
    {
        // Descends from FTop to the longest prefix whose count is at most K; that prefix's length
        // is the position sought. With position 0 removed from four, At(0) stops at prefix 1 and
        // returns 1.
        int pos = 0;
        for (int step = FTop; step > 0; step /= 2)
            if (pos + step <= FN && FTree[static_cast<size_t>(pos + step)] <= K) {
                pos += step;
                K -= FTree[static_cast<size_t>(pos)];
            }
        return pos;
    }
    void Remove(int I)
    {
        for (int i = I + 1; i <= FN; i += i & -i)
            FTree[static_cast<size_t>(i)] -= 1;
    }

private:
    std::vector<int> FTree;
    int FN;
    int FTop = 1;
};

void setAll(rtl::StringList& List, const QStringList& Lines)
{
    List.Clear();
    List.AddStrings(Lines);
}

} // namespace

// The order is that of a selection sort that, for each place i, takes the first entry from i on
// whose key d × y is smallest below the starting bound (the largest double) and moves it to i,
// shifting the entries between. Taken by a stable sort of the entries below the bound followed by
// the others in their order, which is what that loop leaves, in n log n instead of n².
void TpgnSeriesItem::Sort(std::array<rtl::StringList, 6>& Lists)
{
    const int n = Lists[0].Count();
    // Nothing moves unless the label and Y lists have the same nonzero length.
    if (Lists[1].Count() != n || n == 0)
        return;
    // Orders other than ascending sort descending by negating the key; Y texts that do not parse
    // count as 0. For Y = 3, x, 1, ascending keys are 3, 0, 1, giving order 1, 2, 0. Descending
    // keys are -3, 0, -1, giving order 0, 2, 1.
    const double d = FSortOrder == soAscending ? 1 : -1;
    std::vector<double> key(static_cast<size_t>(n));
    std::vector<int> below;
    std::vector<int> others;
    for (int j = 0; j < n; ++j) {
        const QString s = Lists[1].Strings(j);
        const double y = pgnIsValidFloat(s) ? pgnStrToFloat(s) : 0;
        key[static_cast<size_t>(j)] = d * y;
        // NaN and keys at or beyond the bound are never taken: they stay where they are.
        (key[static_cast<size_t>(j)] < DBL_MAX ? below : others).push_back(j);
    }
    // The stable sort keeps equal keys in their first order, as the selection's first-found rule
    // does.
    std::stable_sort(below.begin(), below.end(),
                     [&key](int a, int b) { return key[static_cast<size_t>(a)] < key[static_cast<size_t>(b)]; });
    std::vector<int> order = below;
    order.insert(order.end(), others.begin(), others.end());

    // Where each taken entry stood when it was moved (p), for the lists of another length.
    std::vector<int> from(static_cast<size_t>(n));
    {
        RemainingIndex left(n);
        for (int i = 0; i < n; ++i) {
            const int c = order[static_cast<size_t>(i)];
            // The first i places hold the entries already taken, and the rest keep their order, so
            // c stands i places plus the entries left before it. For order 1, 2, 0 this gives from
            // = 1, 2, 2.
            from[static_cast<size_t>(i)] = i + left.Rank(c);
            left.Remove(c);
        }
    }
    for (int k = 0; k < 6; ++k) {
        rtl::StringList& list = Lists[static_cast<size_t>(k)];
        const int m = list.Count();
        // Columns 3 to 6 may be empty and are then left so; the label and Y lists always have n
        // entries here.
        if (k >= 2 && m == 0)
            continue;
        QStringList out;
        out.reserve(m);
        // A list at least n long takes the order for its first n entries and keeps the rest after
        // them.
        if (m >= n) {
            for (int c : order)
                out << list.Strings(c);
            for (int j = n; j < m; ++j)
                out << list.Strings(j);
        } else {
            // A shorter list takes a move only when it has an entry at p; otherwise its entry at i
            // stays there.
            RemainingIndex left(m);
            for (int i = 0; i < m; ++i) {
                const int p = from[static_cast<size_t>(i)];
                // Take from = 1, 2, 2 and a two-entry list a, b. At i = 0, p = 1 lies inside the
                // list, so rank 1 (b) is taken. At i = 1, p = 2 does not, so the remaining a
                // stays, giving b, a.
                const int e = left.At(p < m ? p - i : 0);
                out << list.Strings(e);
                left.Remove(e);
            }
        }
        setAll(list, out);
    }
}

void TpgnSeriesItem::MakeTopN(std::array<rtl::StringList, 6>& Lists)
{
    const int n = Lists[0].Count();
    if (Lists[1].Count() != n)
        return;
    // Folding needs the largest values first, so the item's own sort order is set to descending,
    // and it stays so after this call.
    FSortOrder = soDescending;
    Sort(Lists);
    // keep is TopN - 1 rows, and the last row holds the sum of the others. TopN 3 with Y = 5, 4,
    // 3, 2 keeps 5 and 4 and adds a row of 5 under TopNCaption.
    const int keep = std::max(0, FTopN - 1);
    double sum = 0;
    for (int i = n - 1; i >= keep; --i) {
        const QString y = Lists[1].Strings(i);
        // A null is no value to add, not a fault.
        if (!CheckNulls(y))
            sum += pgnStrToFloat(y);
    }
    for (int k = 0; k < 6; ++k) {
        rtl::StringList& list = Lists[static_cast<size_t>(k)];
        // All six lists are cut to keep entries; only the label and Y lists get the folded row, so
        // columns 3 to 6 read as empty for it.
        while (list.Count() > keep)
            list.Delete(list.Count() - 1);
    }
    Lists[0].Add(FTopNCaption);
    Lists[1].Add(rtl::FloatToStr(sum));
}

void TpgnSeriesItem::FillSeries(TChartSeries* Series)
{
    std::array<rtl::StringList, 6> lists;
    // The series is cleared first, so an item with no Y values leaves it empty.
    Series->Clear();
    for (int k = 0; k < 6; ++k) {
        const QString& v = FValues[static_cast<size_t>(k)];
        // Drops the one ';' that AppendValue puts before the first value, then splits the text
        // into the list.
        pgnSetCommaText(v.startsWith(QLatin1Char(';')) ? v.mid(1) : v, lists[static_cast<size_t>(k)]);
    }
    const std::unique_ptr<TpgnSeriesHelper> helper = pgnFindSeriesHelper(Series);
    if (lists[1].Count() == 0)
        return;
    // Folding applies only when TopN is set and there are more Y values than TopN; otherwise a set
    // sort order sorts.
    if (FTopN > 0 && lists[1].Count() > FTopN)
        MakeTopN(lists);
    else if (FSortOrder != soNone)
        Sort(lists);
    // Rows follow the Y list; a shorter column gives an empty text for each row it lacks.
    const auto at = [&lists](int k, int i) {
        const rtl::StringList& l = lists[static_cast<size_t>(k)];
        return i < l.Count() ? l.Strings(i) : QString();
    };
    for (int i = 0; i < lists[1].Count(); ++i)
        helper->AddValues(Series, at(0, i), at(1, i), at(2, i), at(3, i), at(4, i), at(5, i), FXType);
}

const rtl::ClassInfo& TpgnSeriesData::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnSeriesData>(QStringLiteral("TpgnSeriesData"), &rtl::Collection::staticClassInfo()).build();
    return info;
}

// The factory makes each new item, and FView leads the items to their report.
TpgnSeriesData::TpgnSeriesData(TpgnComponent* View)
    : rtl::Collection([] { return std::make_unique<TpgnSeriesItem>(); }), FView(View)
{}

TpgnReport* TpgnSeriesData::Report() const
{
    return FView ? dynamic_cast<TpgnReport*>(FView->Report()) : nullptr;
}

void TpgnSeriesData::Exchange(int Index1, int Index2)
{
    GetSeries(Index1)->Exchange(*GetSeries(Index2));
}

// ---- the view ----

const rtl::ClassInfo& TpgnChartView::staticClassInfo()
{
    using C = TpgnChartView;
    // IgnoreNulls defaults to 0 (false); the published names are taken over from TpgnView.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnChartView"), &TpgnView::staticClassInfo())
            .boolean(QStringLiteral("IgnoreNulls"), &C::IgnoreNulls, &C::SetIgnoreNulls)
            .def(0)
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("Cursor"))
            .publish(QStringLiteral("Frame"))
            .publish(QStringLiteral("TagStr"))
            .publish(QStringLiteral("URL"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnChartObject::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnChartObject>(QStringLiteral("TpgnChartObject"), &rtl::Component::staticClassInfo())
            .creatable()
            .build();
    return info;
}

TpgnChartView::TpgnChartView(rtl::Component* AOwner) : TpgnView(AOwner)
{
    CreateChart();
    FSeriesData = std::make_unique<TpgnSeriesData>(this);
}

TpgnChartView::~TpgnChartView() = default;

void TpgnChartView::CreateChart()
{
    // Replaces any chart with a new one of the chart class: white, flat, without frame, rotation
    // or title. The cached picture is emptied, so its size no longer matches and Draw renders
    // again.
    FChart.reset(static_cast<TCustomChart*>(GetChartClass().Create(nullptr)));
    FChart->SetColor(0xFFFFFFFF);
    FChart->SetBevelInner(bvNone);
    FChart->SetBevelOuter(bvNone);
    FChart->SetName(QStringLiteral("Chart"));
    FChart->Frame()->SetVisible(false);
    FChart->View3DOptions()->SetRotation(0);
    FChart->Title()->SetText(QString());
    FNormalSize = QImage();
}

void TpgnChartView::ClearSeries()
{
    // The new chart has no series, and the cleared collection drops the items that were paired
    // with them.
    CreateChart();
    FSeriesData->Clear();
}

void TpgnChartView::AddLoadError(const QString& Message)
{
    // The line reads "Name: Message". With no report it goes nowhere; a report that is still
    // loading collects it in its serializer's errors, and otherwise the report takes it at once.
    const QString line = QStringLiteral("%1: %2").arg(Name(), Message);
    TpgnComponent* report = Report();
    if (!report)
        return;
    if (TpgnXMLSerializer* s = report->LoadingSerializer()) {
        s->Errors().Add(line);
        return;
    }
    rtl::StringList lines;
    lines.Add(line);
    report->AddLoadErrors(lines);
}

void TpgnChartView::DefineProperties(rtl::Filer& Filer)
{
    TpgnView::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
        QStringLiteral("Chart"),
        [this](const QByteArray& Bytes) {
            // A fresh chart before reading keeps the old chart's series from mixing with those
            // read.
            CreateChart();
            try {
                chartLoadFromBytes(*FChart, Bytes);
            } catch (const rtl::Exception& e) {
                // What was read before the fault is dropped: an empty chart, and one line saying why.
                CreateChart();
                AddLoadError(e.message());
            }
        },
        [this] { return chartSaveToBytes(*FChart); }, true);
    Filer.DefineProperty(
        QStringLiteral("ChartElevation"),
        [this](rtl::RecordReader& r) {
            // The stored integer is clamped into int range, so 5000000000 reads as 2147483647.
            FChart->View3DOptions()->SetElevation(static_cast<int>(std::clamp<int64_t>(r.ReadInteger(), INT_MIN, INT_MAX)));
        },
        [this](rtl::RecordWriter& w) { w.WriteInteger(FChart->View3DOptions()->Elevation()); }, true);
    Filer.DefineProperty(
        QStringLiteral("SeriesData"),
        [this](rtl::RecordReader& r) {
            TpgnComponent* report = Report();
            // Items are read with the report as root, or the view when there is no report, and
            // with the report's loading serializer when there is one.
            pgnReadCollection(*FSeriesData, r, report ? report : this, report ? report->LoadingSerializer() : nullptr);
        },
        [this](rtl::RecordWriter& w) {
            TpgnComponent* report = Report();
            pgnWriteCollection(*FSeriesData, w, report ? report : this);
        },
        true);
}

void TpgnChartView::GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs)
{
    TpgnView::GetDataSetRefs(Refs);
    if (FSeriesData)
        for (int i = 0; i < FSeriesData->Count(); ++i)
            Refs.push_back(&FSeriesData->GetSeries(i)->DataSetRef());
}

void TpgnChartView::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnView::Notification(AComponent, Operation);
    // Only removals matter; every item is handed the removed component through ForgetDataSet and
    // ForgetDataBand.
    if (Operation != rtl::opRemove || !FSeriesData)
        return;
    for (int i = 0; i < FSeriesData->Count(); ++i) {
        TpgnSeriesItem* item = FSeriesData->GetSeries(i);
        item->ForgetDataSet(AComponent);
        item->ForgetDataBand(AComponent);
    }
}

void TpgnChartView::SetWidth(double Value)
{
    TpgnView::SetWidth(Value);
    // Marking one item is enough, since Draw refills when any item is marked.
    if (FSeriesData && FSeriesData->Count() > 0)
        FSeriesData->GetSeries(0)->SetIsDataChanged(true);
}

void TpgnChartView::SetHeight(double Value)
{
    TpgnView::SetHeight(Value);
    if (FSeriesData && FSeriesData->Count() > 0)
        FSeriesData->GetSeries(0)->SetIsDataChanged(true);
}

QString TpgnChartView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obChart"));
}

void TpgnChartView::BeforeStartReport()
{
    TpgnView::BeforeStartReport();
    // Each run starts with empty values in every item.
    for (int i = 0; i < FSeriesData->Count(); ++i)
        for (int k = 1; k <= 6; ++k)
            FSeriesData->GetSeries(i)->SetValues(k, QString());
    if (auto* report = dynamic_cast<TpgnReport*>(Report()))
        if (TpgnCustomEngine* engine = report->Engine()) {
            auto& list = engine->NotifyList();
            // The view joins the engine's notify list only when it is not already in it, so
            // repeated runs add no second entry.
            if (std::none_of(list.begin(), list.end(),
                             [this](const auto& Link) { return Link.Get() == this; }))
                list.emplace_back(this);
        }
}

void TpgnChartView::AppendRecord(TpgnSeriesItem& Item, TpgnReport& Report)
{
    for (int k = 1; k <= 6; ++k) {
        const QString& source = Item.Source(k);
        // Columns without a source expression get nothing appended, so their lists may be shorter
        // than the Y list.
        if (source.isEmpty())
            continue;
        const rtl::Variant v = Report.Calc(source);
        QString text;
        // A null label is always empty text. A null in columns 2 to 6 becomes "0", or empty text
        // when IgnoreNulls is set.
        if (v.isNull())
            text = k > 1 && !FIgnoreNulls ? QStringLiteral("0") : QString();
        else
            text = v.toString();
        Item.AppendValue(k, text);
    }
}

void TpgnChartView::OnNotify(TpgnComponent* Sender)
{
    TpgnView::OnNotify(Sender);
    auto* report = dynamic_cast<TpgnReport*>(Report());
    if (!report)
        return;
    for (int i = 0; i < FSeriesData->Count(); ++i) {
        TpgnSeriesItem* item = FSeriesData->GetSeries(i);
        // Each notification from an item's own band appends one row, evaluated with this view's
        // name set as the report's current object.
        if (item->DataType() == dtBandData && item->DataBand() && item->DataBand() == Sender) {
            report->SetCurObject(Name());
            AppendRecord(*item, *report);
        }
    }
}

void TpgnChartView::GetData()
{
    TpgnView::GetData();
    auto* report = dynamic_cast<TpgnReport*>(Report());
    for (int i = 0; i < FSeriesData->Count(); ++i) {
        TpgnSeriesItem* item = FSeriesData->GetSeries(i);
        // A data set item is refilled from its first record to its last, one row each, only when
        // there is a report to evaluate with; band items are left to OnNotify.
        if (item->DataType() == dtDBData && item->DataSet() && report) {
            for (int k = 1; k <= 6; ++k)
                item->SetValues(k, QString());
            TpgnDataSet* ds = item->DataSet();
            ds->First();
            while (!ds->Eof()) {
                AppendRecord(*item, *report);
                ds->Next();
            }
        } else if (item->DataType() == dtFixedData) {
            // Fixed data takes its source texts unchanged as its value lists.
            for (int k = 1; k <= 6; ++k)
                item->SetValues(k, item->Source(k));
        }
    }
}

void TpgnChartView::AfterPrint()
{
    // Values are emptied after printing, which also marks every item changed.
    for (int i = 0; i < FSeriesData->Count(); ++i)
        for (int k = 1; k <= 6; ++k)
            FSeriesData->GetSeries(i)->SetValues(k, QString());
    TpgnView::AfterPrint();
}

void TpgnChartView::FillChart()
{
    // Items beyond the chart's series (a chart stream that did not read) have nothing to fill.
    const int n = std::min(FSeriesData->Count(), FChart->SeriesCount());
    for (int i = 0; i < n; ++i)
        FSeriesData->GetSeries(i)->FillSeries(FChart->Series(i));
}

void TpgnChartView::AddSeries(int Series)
{
    // Fast line asks for class 6. An unknown kind raises before anything is added to the chart or
    // the collection.
    const rtl::ClassInfo* cls = Series == csFastLine ? pgnChartSeriesClass(6) : pgnChartSeriesClass(Series);
    if (!cls)
        throw rtl::Exception(QStringLiteral("Unknown chart series kind %1").arg(Series));
    TChartSeries* s = CreateNewSeries(FChart.get(), FChart.get(), cls);
    FSeriesData->Add();
    // A pie series turns off the orthogonal view, the axes and the walls; any other kind turns
    // them back on.
    const bool pie = s->InheritsFrom(TPieSeries::staticClassInfo());
    FChart->View3DOptions()->SetOrthogonal(!pie);
    FChart->SetAxisVisible(!pie);
    FChart->SetView3DWalls(!pie);
}

namespace {

// The size in pixels a chart of W x H report pixels is rendered at: whole pixels, and no more than
// a picture may take in memory (then the largest size of the same shape within it).
QSize renderSize(double W, double H)
{
    // Non-finite sizes, or sides under one pixel, give an empty size.
    if (!std::isfinite(W) || !std::isfinite(H) || W < 1 || H < 1)
        return QSize();
    // Ties round to even: 100.5 becomes 100, and 101.5 becomes 102.
    double w = rtl::roundHalfEven(W);
    double h = rtl::roundHalfEven(H);
    const double bytes = w * h * 4;
    if (bytes > double(platform::kImageFileLimitBytes)) {
        // Both sides shrink by the square root of the overshoot. At four times the limit, f = 0.5,
        // so 2000 x 1000 becomes 1000 x 500.
        const double f = std::sqrt(double(platform::kImageFileLimitBytes) / bytes);
        w = std::max(1.0, std::floor(w * f));
        h = std::max(1.0, std::floor(h * f));
    }
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

} // namespace

void TpgnChartView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawBackground();
    bool changed = !FDrawError.isEmpty(); // a failed refill is tried again
    // Every item's flag is cleared, even after an earlier item has set changed.
    for (int i = 0; i < FSeriesData->Count(); ++i) {
        TpgnSeriesItem* item = FSeriesData->GetSeries(i);
        changed = changed || item->IsDataChanged();
        item->SetIsDataChanged(false);
    }
    if (changed) {
        // A fault while filling keeps its message for drawing and is not raised to the caller.
        try {
            FillChart();
            FDrawError.clear();
        } catch (const rtl::Exception& e) {
            FDrawError = e.message();
        }
    }
    // While an error is stored, the view shows its text and frame instead of the chart.
    if (!FDrawError.isEmpty()) {
        pgnDrawErrorText(Canvas, *this, FDrawError);
        DrawFrame();
        return;
    }
    const QSize size = renderSize(Width(), Height());
    // Renders only when data changed or the wanted size differs from the cached picture; a Color
    // of 0 renders on white.
    if (changed || FNormalSize.size() != size) {
        FChart->SetColor(Color() == 0 ? 0xFFFFFFFF : Color());
        FChart->SetBufferedDisplay(true);
        FNormalSize = FChart->render(size);
    }
    // The picture, which may be smaller than the view, is stretched to the view's rectangle.
    if (!FNormalSize.isNull())
        Canvas.DrawBitmap(FNormalSize, QRectF(0, 0, FNormalSize.width(), FNormalSize.height()),
                          QRectF(QPointF(X(), Y()), QPointF(X1(), Y1())), 1, true);
    DrawFrame();
}

void pgnChartRegister()
{
    chartRegisterStandardSeries();
    rtl::registerClass(TpgnChartObject::staticClassInfo());
    rtl::registerClass(TpgnSeriesItem::staticClassInfo());
    pgnObjects().RegisterObject1(&TpgnChartView::staticClassInfo(), QImage(), QString(), QString(), 0, 125, {});
}

void pgnChartUnregister()
{
    // Only the view is taken out again.
    pgnObjects().Unregister(&TpgnChartView::staticClassInfo());
}
