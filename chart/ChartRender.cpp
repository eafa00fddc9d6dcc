// The layout and the drawing of a chart. Kept small: every kind flat or with an offset depth (the
// back plane is the front plane moved right and up), axes with automatic ticks, a legend.

#include "chart/Chart.h"

#include "rtl/DateTime.h"
#include "rtl/Format.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kMargin = 6;      // inside the bevels and frame, around everything
// Length of a tick mark in pixels. CalcLayout reserves it, plus a small gap, beside the left
// labels and above the bottom ones, so it has to agree with what Axes and CategoryLabels draw.
constexpr double kTickLength = 4;
constexpr double kMinTickGap = 40; // pixels between value ticks at least
// Font sizes in pixels. The layout measures text with the same fonts the painter later draws with,
// so changing one of these sizes moves both.
constexpr int kLabelPixels = 11;
constexpr int kTitlePixels = 14;

// A new font each call, at the label size in the default family; CalcLayout, Axes, CategoryLabels
// and Legend all measure or draw with it.
QFont labelFont()
{
    QFont f;
    f.setPixelSize(kLabelPixels);
    return f;
}

QFont titleFont()
{
    QFont f;
    f.setPixelSize(kTitlePixels);
    f.setBold(true);
    return f;
}

// TChartColor is read as a packed ARGB value, with its alpha kept.
QColor color(TChartColor c)
{
    return QColor::fromRgba(c);
}

// QColor::darker divides the brightness by Factor/100. This file uses 140 for bar sides, ribbons
// and pie layers, 112 for the side walls and 160 for pointer outlines.
QColor shade(TChartColor c, int factor)
{
    return color(c).darker(factor);
}

// 1, 2 or 5 times a power of ten, the smallest that cuts Range into at most MaxTicks steps.
double niceStep(double Range, double MaxTicks)
{
    // An empty, negative, NaN or infinite range gives step 1, so callers never divide by zero or
    // step forever.
    if (!(Range > 0) || !std::isfinite(Range))
        return 1;
    // Worked: a range of 34 over at most 5 ticks gives raw 6.8, magnitude 1 and a step of 10; a
    // range of 0.3 over 4 ticks gives raw 0.075, magnitude 0.01 and a step of 0.1. Fewer than one
    // tick counts as one.
    const double raw = Range / std::max(1.0, MaxTicks);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    const double step = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    return step * mag;
}

bool isBar(const TChartSeries& s)
{
    return s.Shape() == TChartSeries::ssBar || s.Shape() == TChartSeries::ssHorizBar;
}

// The series drawn by a layout: the active ones; a pie chart draws its first pie only, a chart of
// horizontal bars (its first active series is one) only those, any other chart no pies and no
// horizontal bars.
struct Drawn
{
    std::vector<const TChartSeries*> Series;
    bool Pie = false;
    bool Horizontal = false;
};

Drawn drawnSeries(const TCustomChart& Chart)
{
    Drawn d;
    // The first active series, in the chart's order, decides the mode for all the others.
    const TChartSeries* first = nullptr;
    for (int i = 0; i < Chart.SeriesCount(); ++i)
        if (Chart.Series(i)->Active()) {
            first = Chart.Series(i);
            break;
        }
    if (!first)
        return d;
    d.Pie = first->Shape() == TChartSeries::ssPie;
    d.Horizontal = first->Shape() == TChartSeries::ssHorizBar;
    // A pie chart draws exactly that one pie, however many other series are active.
    if (d.Pie) {
        d.Series.push_back(first);
        return d;
    }
    for (int i = 0; i < Chart.SeriesCount(); ++i) {
        const TChartSeries* s = Chart.Series(i);
        if (!s->Active() || s->Shape() == TChartSeries::ssPie)
            continue;
        // Keeps only the series whose horizontal-bar flag equals the first one's, so vertical and
        // horizontal bars never share one pair of axes.
        if ((s->Shape() == TChartSeries::ssHorizBar) == d.Horizontal)
            d.Series.push_back(s);
    }
    return d;
}

// One row of the legend, its text and swatch colour. CalcLayout builds the list to size the box
// and Legend builds it again to draw, so both see the same entries.
struct LegendEntry
{
    QString Text;
    TChartColor Color;
};

std::vector<LegendEntry> legendEntries(const TCustomChart& Chart, const Drawn& D)
{
    std::vector<LegendEntry> e;
    // A single drawn series that is a pie or colours each point lists its non-null points, with
    // their labels and colours. Otherwise each drawn series is one entry. With no drawn series
    // there are no entries, and so no legend.
    if (D.Series.size() == 1 && (D.Pie || D.Series[0]->ColorEachPoint())) {
        const TChartSeries& s = *D.Series[0];
        for (int i = 0; i < s.Count(); ++i)
            if (!s.Point(i).Null)
                e.push_back({s.Point(i).Label, Chart.PointColor(s, i)});
        return e;
    }
    for (const TChartSeries* s : D.Series)
        e.push_back({s->LegendTitle(), Chart.SeriesDrawColor(*s)});
    return e;
}

QString valueText(double V, bool DateTime)
{
    if (DateTime) {
        // A value past the calendar's days on a date axis shows as its number: drawing never raises.
        try {
            return rtl::DateToStr(V);
        } catch (const rtl::EConvertError&) {
        }
    }
    // Also the text for a non-date axis, and for a date value that DateToStr rejected.
    return rtl::FloatToStr(V);
}

// The tick values from Min to Max by Step (at most a few hundred, whatever the input).
std::vector<double> ticks(double Min, double Max, double Step)
{
    std::vector<double> t;
    if (!(Step > 0) || !std::isfinite(Min) || !std::isfinite(Max))
        return t;
    // The 1e-9 slack keeps rounding from dropping a Min or Max that is a multiple of Step. Worked:
    // Min 0.1, Max 1 and Step 0.25 give first 1 and the ticks 0.25, 0.5, 0.75 and 1.
    const double first = std::ceil(Min / Step - 1e-9);
    for (int k = 0; k < 500; ++k) {
        const double v = (first + k) * Step;
        if (v > Max + Step * 1e-9)
            break;
        t.push_back(std::abs(v) < Step * 1e-9 ? 0 : v);
    }
    return t;
}

// Category labels: the points' labels of the first drawn series that has any.
const TChartSeries* labelSeries(const Drawn& D)
{
    for (const TChartSeries* s : D.Series)
        for (const TChartPoint& p : s->Points())
            if (!p.Label.isEmpty())
                return s;
    return nullptr;
}

// Y picks the Y lists, otherwise the X lists. One drawn series marked as dates makes the whole
// axis print dates.
bool anyDateTime(const Drawn& D, bool Y)
{
    for (const TChartSeries* s : D.Series)
        if ((Y ? s->YValues() : s->XValues())->DateTime())
            return true;
    return false;
}

} // namespace

// A linear map of the X range onto the plot's width. With XMin 0, XMax 10, Plot left 50 and width
// 200, X 2.5 lands at 100. Values outside the range map outside the plot.
double TChartLayout::XToPixel(double X) const
{
    return Plot.left() + (X - XMin) / (XMax - XMin) * Plot.width();
}

// The same map for Y, turned over: YMin lands on Plot.bottom() and YMax on the top, because pixel
// y grows downward.
double TChartLayout::YToPixel(double Y) const
{
    return Plot.bottom() - (Y - YMin) / (YMax - YMin) * Plot.height();
}

QPointF TChartLayout::ValueToPixel(double X, double Y) const
{
    return QPointF(XToPixel(X), YToPixel(Y));
}

namespace {

// The place K of Series among the N bar series drawn side by side; K is -1 when it is not drawn.
void barSlot(const TCustomChart& Chart, const TChartSeries& Series, int& K, int& N)
{
    // This rebuilds the drawn list on every call. Bars therefore takes the slot once and uses the
    // four-argument BarRect for each point.
    const Drawn d = drawnSeries(Chart);
    N = 0;
    K = -1;
    for (const TChartSeries* s : d.Series)
        if (isBar(*s)) {
            if (s == &Series)
                K = N;
            ++N;
        }
}

} // namespace

// For a single point, it first finds the series' slot among the chart's drawn bar series.
QRectF TChartLayout::BarRect(const TCustomChart& Chart, const TChartSeries& Series, int Index) const
{
    int k = -1;
    int nb = 0;
    barSlot(Chart, Series, k, nb);
    return BarRect(Series, Index, k, nb);
}

QRectF TChartLayout::BarRect(const TChartSeries& Series, int Index, int K, int N) const
{
    const TChartPoint& p = Series.Point(Index);
    // A null point, a series that is not a bar, or one that is not drawn gets the empty rectangle,
    // which Bars skips.
    if (p.Null || !isBar(Series) || K < 0 || N <= 0)
        return QRectF();
    const int k = K;
    const int nb = N;
    const auto& bar = static_cast<const TCustomBarSeries&>(Series);
    const bool horiz = Series.Shape() == TChartSeries::ssHorizBar;
    // The category runs along one pixel axis, the value along the other.
    const double unit = horiz ? Plot.height() / (YMax - YMin) : Plot.width() / (XMax - XMin);
    // Worked: a plot 400 wide over categories -0.5 to 9.5 gives 40 pixels a unit. At 70 percent
    // the group is 28 pixels, so with two bar series each bar is 14 wide, and the second one (K 1)
    // at X 3 spans from 140 to 154 past Plot.left().
    const double group = unit * bar.BarWidthPercent() / 100.0;
    const double width = group / nb;
    if (horiz) {
        const double top = YToPixel(p.X) - group / 2 + k * width;
        // Both value ends are clamped into the range. The bar stands on zero, or on the nearer
        // edge when a fixed axis leaves zero out, and never passes the plot's ends. std::clamp
        // needs the minimum no greater than the maximum.
        const double a = XToPixel(std::clamp(0.0, XMin, XMax));
        const double b = XToPixel(std::clamp(p.Y, XMin, XMax));
        return QRectF(QPointF(std::min(a, b), top), QPointF(std::max(a, b), top + width));
    }
    const double left = XToPixel(p.X) - group / 2 + k * width;
    const double a = YToPixel(std::clamp(0.0, YMin, YMax));
    const double b = YToPixel(std::clamp(p.Y, YMin, YMax));
    return QRectF(QPointF(left, std::min(a, b)), QPointF(left + width, std::max(a, b)));
}

// Gives angles in degrees for slice Index: Start is the share of all earlier slices and Span its
// own share of 360. Null, zero, negative and NaN values count as 0. Worked: values 1, 3, null and
// 4 total 8, so slice 1 starts at 45 and spans 135, and slice 2 spans 0. A zero total gives 0 for
// both, and an Index out of range throws from Point.
void TChartLayout::PieSlice(const TChartSeries& Series, int Index, double& Start, double& Span)
{
    double total = 0;
    double before = 0;
    for (int i = 0; i < Series.Count(); ++i) {
        const TChartPoint& p = Series.Point(i);
        const double v = p.Null || !(p.Y > 0) ? 0 : p.Y;
        if (i < Index)
            before += v;
        total += v;
    }
    const TChartPoint& p = Series.Point(Index);
    const double v = p.Null || !(p.Y > 0) ? 0 : p.Y;
    Start = total > 0 ? before / total * 360 : 0;
    Span = total > 0 ? v / total * 360 : 0;
}

// Carves the plot out of the image in this order: the inset, the title strip, the legend, then for
// axis charts the label margins and the depth. Each step shrinks r, so the order decides which
// part gets room first.
TChartLayout TCustomChart::CalcLayout(QSize Size) const
{
    TChartLayout L;
    QRectF r(0, 0, Size.width(), Size.height());
    // This has to match what Border draws: each bevel that is present takes BevelWidth, and a
    // visible frame takes its width.
    double inset = kMargin;
    if (FBevelOuter != bvNone)
        inset += FBevelWidth;
    if (FBevelInner != bvNone)
        inset += FBevelWidth;
    if (FFrame.Visible())
        inset += FFrame.Width();
    r.adjust(inset, inset, -inset, -inset);

    const QFontMetricsF fm(labelFont());
    if (FTitle.Visible() && !FTitle.Text().isEmpty()) {
        // The title strip is one line of the bold title font plus 4 pixels.
        const double th = QFontMetricsF(titleFont()).height() + 4;
        L.Title = QRectF(r.left(), r.top(), r.width(), th);
        r.setTop(r.top() + th);
    }

    const Drawn d = drawnSeries(*this);
    const std::vector<LegendEntry> entries = legendEntries(*this, d);
    if (FLegend.Visible() && !entries.empty()) {
        const double lineH = fm.height() + 2;
        double maxW = 0;
        double sumW = 0;
        for (const LegendEntry& e : entries) {
            // Each entry gets 18 pixels beyond its text for the 10-pixel swatch and its gaps, plus
            // 6 between entries in a row. Legend advances a row by the text width plus 24, the
            // same sum.
            const double w = fm.horizontalAdvance(e.Text) + 18;
            maxW = std::max(maxW, w);
            sumW += w + 6;
        }
        switch (FLegend.Alignment()) {
        case laLeft:
        case laRight: {
            // A column of entries: at most half the remaining width and at most its full height,
            // centred vertically. The plot then gives up the legend's width plus kMargin.
            const double lw = std::min(maxW + 8, r.width() / 2);
            const double lh = std::min(entries.size() * lineH + 8, r.height());
            const double left = FLegend.Alignment() == laRight ? r.right() - lw : r.left();
            L.Legend = QRectF(left, r.center().y() - lh / 2, lw, lh);
            if (FLegend.Alignment() == laRight)
                r.setRight(r.right() - lw - kMargin);
            else
                r.setLeft(r.left() + lw + kMargin);
            break;
        }
        case laTop:
        case laBottom: {
            // A single row: at most the full width, one line tall, centred horizontally.
            const double lw = std::min(sumW + 8, r.width());
            const double lh = lineH + 8;
            const double top = FLegend.Alignment() == laTop ? r.top() : r.bottom() - lh;
            L.Legend = QRectF(r.center().x() - lw / 2, top, lw, lh);
            if (FLegend.Alignment() == laTop)
                r.setTop(r.top() + lh + kMargin);
            else
                r.setBottom(r.bottom() - lh - kMargin);
            break;
        }
        }
    }

    const double side3D = std::max(0.0, std::min(r.width(), r.height()));
    // The depth exists only in 3D and is half the percentage of the shorter side: 300 by 400 at 15
    // percent gives floor(300 * 15 / 200) = 22.
    L.Depth = FView3D ? std::floor(side3D * FChart3DPercent / 200.0) : 0;

    if (d.Pie) {
        L.PieChart = true;
        // The largest square that fits above the depth, centred. The Depth pixels left below hold
        // the lower layers, which Pie draws shifted down. Pie charts stop here, with no axes and
        // no ranges.
        const double side = std::max(0.0, std::min(r.width(), r.height() - L.Depth));
        L.Plot = QRectF(r.center().x() - side / 2, r.top() + (r.height() - L.Depth - side) / 2, side, side);
        return L;
    }

    // Value and category ranges over the drawn points.
    double vMin = std::numeric_limits<double>::infinity();
    double vMax = -vMin;
    double cMin = vMin;
    double cMax = -vMin;
    bool zero = false;
    bool bars = false;
    for (const TChartSeries* s : d.Series) {
        // Bars and areas are drawn from zero, so their value range has to hold zero.
        if (isBar(*s) || s->Shape() == TChartSeries::ssArea)
            zero = true;
        bars = bars || isBar(*s);
        for (const TChartPoint& p : s->Points()) {
            if (p.Null)
                continue;
            vMin = std::min(vMin, p.Y);
            vMax = std::max(vMax, p.Y);
            cMin = std::min(cMin, p.X);
            cMax = std::max(cMax, p.X);
        }
    }
    // With no non-null point at all, both axes get unit ranges.
    if (!std::isfinite(vMin)) {
        vMin = 0;
        vMax = 1;
        cMin = 0;
        cMax = 1;
    }
    if (zero) {
        vMin = std::min(vMin, 0.0);
        vMax = std::max(vMax, 0.0);
    }
    // A flat or overflowing value range gets one unit of height, so values that are all 5 give a
    // range of 5 to 6.
    if (vMax - vMin <= 0 || !std::isfinite(vMax - vMin)) {
        vMax = vMin + 1;
    }
    // Bar charts pad the categories by half a unit on each side so the first and last groups fit.
    // Other charts pad only when every point has one X, which would give a zero-wide range.
    if (bars) {
        cMin -= 0.5;
        cMax += 0.5;
    } else if (cMax - cMin <= 0) {
        cMin -= 0.5;
        cMax += 0.5;
    }
    const TChartAxis& valueAxis = d.Horizontal ? FBottomAxis : FLeftAxis;
    const double valuePixels = d.Horizontal ? r.width() : r.height();
    // At most one value tick per kMinTickGap pixels along the value axis.
    double vStep = niceStep(vMax - vMin, valuePixels / kMinTickGap);
    // A fixed axis is used as given, with a step worked out again. Otherwise the range grows out
    // to whole steps: values 3 to 37 over 200 pixels give step 10 and a range of 0 to 40.
    if (!valueAxis.Automatic() && valueAxis.Maximum() > valueAxis.Minimum()) {
        vMin = valueAxis.Minimum();
        vMax = valueAxis.Maximum();
        vStep = niceStep(vMax - vMin, valuePixels / kMinTickGap);
    } else {
        vMin = std::floor(vMin / vStep) * vStep;
        vMax = std::ceil(vMax / vStep) * vStep;
    }
    // Category ticks need at least 60 pixels each, along the height for horizontal bars and along
    // the width otherwise.
    const double cStep = niceStep(cMax - cMin, (d.Horizontal ? r.height() : r.width()) / 60);

    L.HasAxes = FAxisVisible;
    if (L.HasAxes) {
        const bool vDates = anyDateTime(d, true);
        double widest = 0;
        // The widest left label is measured from the same texts Axes draws there: category labels
        // or category ticks for horizontal bars, value ticks otherwise.
        if (d.Horizontal) {
            // Categories on the left, values below.
            if (const TChartSeries* ls = labelSeries(d)) {
                for (const TChartPoint& p : ls->Points())
                    widest = std::max(widest, fm.horizontalAdvance(p.Label));
            } else {
                for (double t : ticks(cMin, cMax, cStep))
                    widest = std::max(widest, fm.horizontalAdvance(valueText(t, anyDateTime(d, false))));
            }
        } else {
            for (double t : ticks(vMin, vMax, vStep))
                widest = std::max(widest, fm.horizontalAdvance(valueText(t, vDates)));
        }
        const bool leftVisible = FLeftAxis.Visible();
        const bool bottomVisible = FBottomAxis.Visible();
        // The left margin is capped at a third of the width so long labels cannot take the plot.
        // The bottom margin is one text line plus the tick.
        if (leftVisible)
            r.setLeft(r.left() + std::min(widest + kTickLength + 4, r.width() / 3));
        if (bottomVisible)
            r.setBottom(r.bottom() - (fm.height() + kTickLength + 4));
        // Room for the last label's half beyond the right end.
        r.setRight(r.right() - fm.height() / 2);
    }
    // Even a tiny image keeps a plot of positive size.
    if (r.width() < 1)
        r.setWidth(1);
    if (r.height() < 1)
        r.setHeight(1);
    // The front plane sits Depth below the top and ends Depth short of the right. That leaves the
    // room where Back() draws the back plane.
    L.Plot = QRectF(r.left(), r.top() + L.Depth, std::max(1.0, r.width() - L.Depth),
                    std::max(1.0, r.height() - L.Depth));
    // The value axis runs along the width for horizontal bars, along the height otherwise.
    const double values[3] = {vMin, vMax, vStep};
    const double categories[3] = {cMin, cMax, cStep};
    const double* x = d.Horizontal ? values : categories;
    const double* y = d.Horizontal ? categories : values;
    L.XMin = x[0];
    L.XMax = x[1];
    L.XStep = x[2];
    L.YMin = y[0];
    L.YMax = y[1];
    L.YStep = y[2];
    return L;
}

namespace {

// One chart drawn by one painter.
class ChartPainter
{
public:
    // Holds references to the chart, painter and layout, which must outlive it; render builds and
    // runs it in one statement. D is rebuilt from the chart and matches the layout's choice as
    // long as the chart is unchanged.
    ChartPainter(const TCustomChart& Chart, QPainter& P, const TChartLayout& L, QSize Size)
        : C(Chart), P(P), L(L), Size(Size), D(drawnSeries(Chart))
    {}

    void Run()
    {
        Border();
        Title();
        if (L.PieChart) {
            if (!D.Series.empty())
                Pie(*D.Series.front());
        } else {
            if (C.View3D() && C.View3DWalls() && L.Depth > 0 && L.HasAxes)
                Walls();
            if (L.HasAxes)
                Axes();
            for (const TChartSeries* s : D.Series)
                Series(*s);
        }
        Legend();
    }

private:
    // Moves a front-plane point onto the back plane, Depth right and Depth up. With no depth it
    // returns the point itself.
    QPointF Back(QPointF p) const { return p + QPointF(L.Depth, -L.Depth); }

    void Border()
    {
        double inset = 0;
        // Each bevel draws BevelWidth one-pixel rings inward from the current inset. A raised
        // bevel is light at the top and left, any other kind dark there. The 0.5 puts each line on
        // pixel centres.
        const auto bevel = [&](TPanelBevel b) {
            if (b == bvNone || C.BevelWidth() <= 0)
                return;
            const QColor light(255, 255, 255);
            const QColor dark(128, 128, 128);
            const QColor tl = b == bvRaised ? light : dark;
            const QColor br = b == bvRaised ? dark : light;
            for (int i = 0; i < C.BevelWidth(); ++i) {
                const double o = inset + i + 0.5;
                const double w = Size.width() - 2 * o;
                const double h = Size.height() - 2 * o;
                P.setPen(QPen(tl, 1));
                P.drawLine(QPointF(o, o), QPointF(o + w, o));
                P.drawLine(QPointF(o, o), QPointF(o, o + h));
                P.setPen(QPen(br, 1));
                P.drawLine(QPointF(o, o + h), QPointF(o + w, o + h));
                P.drawLine(QPointF(o + w, o), QPointF(o + w, o + h));
            }
            inset += C.BevelWidth();
        };
        // The outer bevel comes first, then the inner one, then the frame inside both: the same
        // order CalcLayout counts them in.
        bevel(C.BevelOuter());
        bevel(C.BevelInner());
        const TChartPen& f = *C.Frame();
        if (f.Visible() && f.Width() > 0) {
            // The pen straddles its path, so the rectangle moves in by half the width to keep the
            // whole stroke inside the bevels.
            const double half = f.Width() / 2.0;
            P.setPen(QPen(color(f.Color()), f.Width()));
            P.setBrush(Qt::NoBrush);
            P.drawRect(QRectF(inset + half, inset + half, Size.width() - 2 * inset - f.Width(),
                              Size.height() - 2 * inset - f.Width()));
        }
    }

    void Title()
    {
        // An empty title rectangle means CalcLayout gave the title no room.
        if (L.Title.isEmpty())
            return;
        P.setFont(titleFont());
        P.setPen(color(C.Title()->FontColor()));
        P.drawText(L.Title, Qt::AlignCenter, C.Title()->Text());
    }

    void Walls()
    {
        const QRectF f = L.Plot;
        P.setPen(QPen(QColor(160, 160, 160), 1));
        const TChartColor wall = C.BackWall()->Color();
        P.setBrush(shade(wall, 112));
        // The left wall and the floor join the plot's front edges to the same edges on the back
        // plane, slightly darker. The back wall is the plot moved onto the back plane.
        P.drawPolygon(QPolygonF({f.bottomLeft(), f.topLeft(), Back(f.topLeft()), Back(f.bottomLeft())}));
        P.drawPolygon(QPolygonF({f.bottomLeft(), f.bottomRight(), Back(f.bottomRight()), Back(f.bottomLeft())}));
        P.setBrush(color(wall));
        P.drawRect(f.translated(L.Depth, -L.Depth));
    }

    void Axes()
    {
        P.setFont(labelFont());
        const QFontMetricsF fm(labelFont());
        const QRectF f = L.Plot;
        const bool vDates = anyDateTime(D, true);
        const bool cDates = anyDateTime(D, false);
        const TChartSeries* labels = labelSeries(D);
        const QColor gridColor(210, 210, 210);
        const QColor axisColor(0, 0, 0);

        // Vertical pixel axis (left): values, or categories of horizontal bars.
        if (C.LeftAxis()->Visible()) {
            for (double t : ticks(L.YMin, L.YMax, L.YStep)) {
                // Horizontal bars with point labels show those labels in place of ticks, so the
                // tick loop stops at once.
                if (D.Horizontal && labels)
                    break;
                const double y = L.YToPixel(t);
                // Grid lines lie on the back plane, behind the series.
                if (C.LeftAxis()->Grid()) {
                    P.setPen(QPen(gridColor, 1));
                    P.drawLine(Back(QPointF(f.left(), y)), Back(QPointF(f.right(), y)));
                }
                P.setPen(QPen(axisColor, 1));
                P.drawLine(QPointF(f.left() - kTickLength, y), QPointF(f.left(), y));
                const QString text = valueText(t, D.Horizontal ? cDates : vDates);
                // The label fills the space left of the tick and is right-aligned against it.
                P.drawText(QRectF(0, y - fm.height() / 2, f.left() - kTickLength - 2, fm.height()),
                           Qt::AlignRight | Qt::AlignVCenter, text);
            }
            if (D.Horizontal && labels)
                CategoryLabels(*labels, true);
            P.setPen(QPen(axisColor, 1));
            P.drawLine(f.topLeft(), f.bottomLeft());
        }
        // Horizontal pixel axis (bottom).
        if (C.BottomAxis()->Visible()) {
            // A vertical chart with point labels writes those labels under their categories, in
            // place of ticks.
            if (!D.Horizontal && labels) {
                CategoryLabels(*labels, false);
            } else {
                for (double t : ticks(L.XMin, L.XMax, L.XStep)) {
                    const double x = L.XToPixel(t);
                    // The bottom axis gets grid lines only when it carries values, that is for
                    // horizontal bars.
                    if (D.Horizontal && C.BottomAxis()->Grid()) {
                        P.setPen(QPen(gridColor, 1));
                        P.drawLine(Back(QPointF(x, f.top())), Back(QPointF(x, f.bottom())));
                    }
                    P.setPen(QPen(axisColor, 1));
                    P.drawLine(QPointF(x, f.bottom()), QPointF(x, f.bottom() + kTickLength));
                    const QString text = valueText(t, D.Horizontal ? vDates : cDates);
                    const double w = fm.horizontalAdvance(text);
                    // Centred under its tick, in a box two pixels wider than the text.
                    P.drawText(QRectF(x - w / 2 - 1, f.bottom() + kTickLength + 1, w + 2, fm.height()),
                               Qt::AlignCenter, text);
                }
            }
            P.setPen(QPen(axisColor, 1));
            P.drawLine(f.bottomLeft(), f.bottomRight());
        }
    }

    // The points' labels at their categories, skipping those that would overlap the previous one.
    void CategoryLabels(const TChartSeries& S, bool Vertical)
    {
        const QFontMetricsF fm(labelFont());
        const QRectF f = L.Plot;
        // The right end of the last label drawn along the bottom. Starting at minus infinity lets
        // the first label through.
        double last = -std::numeric_limits<double>::infinity();
        P.setPen(QPen(Qt::black, 1));
        for (const TChartPoint& p : S.Points()) {
            if (p.Label.isEmpty())
                continue;
            if (Vertical) {
                const double y = L.YToPixel(p.X);
                // Labels on the left are skipped only when they fall outside the plot, with a
                // pixel of slack; they are not checked for overlap.
                if (y < f.top() - 1 || y > f.bottom() + 1)
                    continue;
                P.drawText(QRectF(0, y - fm.height() / 2, f.left() - kTickLength - 2, fm.height()),
                           Qt::AlignRight | Qt::AlignVCenter, p.Label);
                continue;
            }
            const double x = L.XToPixel(p.X);
            // A label is skipped when its centre or its left end comes within 4 pixels of the
            // previous label's right end, or when its category lies outside the plot. Worked: a
            // 30-pixel label at 100 ends at 115, so the next 30-pixel label at 130 starts at 115,
            // below 119, and is dropped.
            if (x < last + 4 || x < f.left() - 1 || x > f.right() + 1)
                continue;
            const double w = fm.horizontalAdvance(p.Label);
            if (x - w / 2 < last + 4)
                continue;
            P.drawLine(QPointF(x, f.bottom()), QPointF(x, f.bottom() + kTickLength));
            P.drawText(QRectF(x - w / 2 - 1, f.bottom() + kTickLength + 1, w + 2, fm.height()), Qt::AlignCenter,
                       p.Label);
            last = x + w / 2;
        }
    }

    void Series(const TChartSeries& S)
    {
        // An axis chart never holds pies, because drawnSeries leaves them out. Every other shape
        // (lines, fast lines, points and areas) goes to Lines.
        switch (S.Shape()) {
        case TChartSeries::ssBar:
        case TChartSeries::ssHorizBar:
            Bars(S);
            break;
        case TChartSeries::ssPie:
            break;
        default:
            Lines(S);
            break;
        }
    }

    // Bars thinner than a pixel that fall into one pixel column in one colour are drawn once, as
    // the rectangle they cover together.
    void Bars(const TChartSeries& S)
    {
        int k = -1;
        int nb = 0;
        barSlot(C, S, k, nb);
        const bool horiz = S.Shape() == TChartSeries::ssHorizBar;
        // With antialiasing off, bar edges fall on whole pixels.
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setPen(Qt::NoPen);
        QRectF pending;
        TChartColor pendingColor = 0;
        double pendingColumn = 0;
        bool has = false;
        const auto flush = [&] {
            if (has)
                Bar(pending, pendingColor);
            has = false;
        };
        for (int i = 0; i < S.Count(); ++i) {
            const QRectF r = L.BarRect(S, i, k, nb);
            // Only the empty rectangle of a skipped point is left out. A zero value still has
            // width, and is drawn flat.
            if (r.width() <= 0 && r.height() <= 0)
                continue;
            const TChartColor c = C.PointColor(S, i);
            // A bar is thin when it is under a pixel across the category. Its column is the pixel
            // column, or row, of its centre.
            const bool thin = (horiz ? r.height() : r.width()) < 1;
            const double column = std::floor(horiz ? r.center().y() : r.center().x());
            // A thin bar that matches the pending one in colour and column widens it instead of
            // being drawn on its own.
            if (has && thin && c == pendingColor && column == pendingColumn) {
                pending = pending.united(r);
                continue;
            }
            // Anything else ends the pending group first, so bars are still drawn in series order.
            flush();
            if (!thin) {
                Bar(r, c);
                continue;
            }
            pending = r;
            pendingColor = c;
            pendingColumn = column;
            has = true;
        }
        flush();
    }

    void Bar(const QRectF& R, TChartColor Fill)
    {
        // In 3D the right side face is darker and the top face lighter, both reaching to the back
        // plane. The front face is drawn last, over their seams.
        if (L.Depth > 0) {
            P.setBrush(shade(Fill, 140));
            P.drawConvexPolygon(QPolygonF({R.topRight(), R.bottomRight(), Back(R.bottomRight()), Back(R.topRight())}));
            P.setBrush(color(Fill).lighter(135));
            P.drawConvexPolygon(QPolygonF({R.topLeft(), R.topRight(), Back(R.topRight()), Back(R.topLeft())}));
        }
        P.setBrush(color(Fill));
        P.drawRect(R);
    }

    // Where several points fall into one pixel column, only the first, the lowest, the highest and
    // the last of them are kept: the same line, drawn from a few points per column.
    std::vector<QPolygonF> Runs(const TChartSeries& S) const
    {
        // Starts with one empty run. A null point closes the current run and opens a new one, so a
        // gap breaks the line.
        std::vector<QPolygonF> runs(1);
        struct Column
        {
            double X = 0;
            QPointF First, Low, High, Last;
            int Count = 0;
        } col;
        // Flushes the column into the current run: one point as itself, two as first and last,
        // more as first, the two extremes and last. Worked: six points at pixel y 10, 50, 20, 5,
        // 40 and 30 keep 10, 50, 5 and 30.
        const auto flush = [&] {
            if (col.Count == 0)
                return;
            QPolygonF& run = runs.back();
            run << col.First;
            if (col.Count > 2) {
                const bool lowFirst = col.Low.x() <= col.High.x();
                run << (lowFirst ? col.Low : col.High) << (lowFirst ? col.High : col.Low);
            }
            if (col.Count > 1)
                run << col.Last;
            col.Count = 0;
        };
        for (const TChartPoint& p : S.Points()) {
            if (p.Null) {
                flush();
                // Only a non-empty run opens a new one, so leading or repeated nulls add no empty
                // runs.
                if (!runs.back().isEmpty())
                    runs.emplace_back();
                continue;
            }
            const QPointF at = L.ValueToPixel(p.X, p.Y);
            const double column = std::floor(at.x());
            // Only consecutive points in one pixel column merge; a point in another column ends
            // the current one.
            if (col.Count > 0 && column != col.X)
                flush();
            if (col.Count == 0) {
                col.X = column;
                col.First = col.Low = col.High = at;
            } else {
                // Low keeps the largest pixel y, the lowest on screen, and High the smallest.
                if (at.y() > col.Low.y())
                    col.Low = at;
                if (at.y() < col.High.y())
                    col.High = at;
            }
            col.Last = at;
            ++col.Count;
        }
        flush();
        // A series that ends in a null, or has no non-null point, leaves an empty last run, which
        // is dropped here. The result can be empty.
        if (runs.back().isEmpty())
            runs.pop_back();
        return runs;
    }

    // The band between a run and its copy on the back plane, one simple shape per segment: a dense
    // line made one shape would cross itself thousands of times, which fills slowly.
    void Ribbon(const QPolygonF& Run, TChartColor Fill)
    {
        // Antialiasing is off while the quads are filled, then on again for the line that Lines
        // draws next.
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setPen(Qt::NoPen);
        P.setBrush(shade(Fill, 140));
        for (int i = 0; i + 1 < Run.size(); ++i)
            P.drawConvexPolygon(QPolygonF({Run[i], Run[i + 1], Back(Run[i + 1]), Back(Run[i])}));
        P.setRenderHint(QPainter::Antialiasing, true);
    }

    // A run as separate segments with round ends, for the same reason.
    void Polyline(const QPolygonF& Run, const QPen& Pen)
    {
        P.setPen(Pen);
        P.setBrush(Qt::NoBrush);
        // A run of one point, for example between two nulls, shows as a dot in the pen's width.
        if (Run.size() == 1) {
            P.drawPoint(Run.front());
            return;
        }
        for (int i = 0; i + 1 < Run.size(); ++i)
            P.drawLine(QLineF(Run[i], Run[i + 1]));
    }

    void Lines(const TChartSeries& S)
    {
        P.setRenderHint(QPainter::Antialiasing, true);
        // Clips to the plot grown by 4 pixels, and further up and right by the depth for the back
        // plane, so pointers and line ends may pass the edge only a little. Clipping is turned off
        // at the end.
        P.setClipRect(L.Plot.adjusted(-4, -4 - L.Depth, 4 + L.Depth, 4));
        const TChartColor c = C.SeriesDrawColor(S);
        const auto* custom = dynamic_cast<const TCustomSeries*>(&S);
        const bool fast = S.Shape() == TChartSeries::ssFastLine;
        P.setRenderHint(QPainter::Antialiasing, !fast);
        // Fast lines are always one pixel wide, without antialiasing and without a ribbon. Other
        // custom series use LineWidth, at least 1.
        const int width = fast ? 1 : custom ? std::max(1, custom->LineWidth()) : 1;
        const std::vector<QPolygonF> runs = Runs(S);
        // The baseline for areas is zero, or the nearer edge of the value range when zero lies
        // outside it.
        const double base = L.YToPixel(std::clamp(0.0, L.YMin, L.YMax));
        if (S.Shape() == TChartSeries::ssArea) {
            for (const QPolygonF& run : runs) {
                QPolygonF area = run;
                // Each run becomes a closed shape down to the baseline at its first and last x.
                // The ribbon goes first so the front face covers it.
                area << QPointF(run.back().x(), base) << QPointF(run.front().x(), base);
                if (L.Depth > 0)
                    Ribbon(run, c);
                P.setPen(Qt::NoPen);
                P.setBrush(color(c));
                P.drawPolygon(area);
                Polyline(run, QPen(color(c), 1));
            }
        } else if (S.Shape() != TChartSeries::ssPoint) {
            for (const QPolygonF& run : runs) {
                if (L.Depth > 0 && !fast)
                    Ribbon(run, c);
                Polyline(run, QPen(color(c), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            }
        }
        // Each pointer is a 7-pixel square centred on a non-null point, in the point's colour with
        // a darker outline.
        if (custom && custom->PointerVisible()) {
            P.setRenderHint(QPainter::Antialiasing, false);
            for (int i = 0; i < S.Count(); ++i) {
                const TChartPoint& p = S.Point(i);
                if (p.Null)
                    continue;
                const QPointF at = L.ValueToPixel(p.X, p.Y);
                P.setPen(QPen(shade(C.PointColor(S, i), 160), 1));
                P.setBrush(color(C.PointColor(S, i)));
                P.drawRect(QRectF(at.x() - 3.5, at.y() - 3.5, 7, 7));
            }
        }
        P.setClipping(false);
    }

    void Pie(const TChartSeries& S)
    {
        P.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r = L.Plot;
        // The depth: the slices again below, darker, from the bottom up.
        for (int layer = static_cast<int>(L.Depth); layer >= 0; --layer) {
            for (int i = 0; i < S.Count(); ++i) {
                double start = 0;
                double span = 0;
                TChartLayout::PieSlice(S, i, start, span);
                if (span <= 0)
                    continue;
                const TChartColor c = C.PointColor(S, i);
                P.setPen(Qt::NoPen);
                P.setBrush(layer == 0 ? color(c) : shade(c, 140));
                // QPainter takes angles in sixteenths of a degree, counted counter-clockwise from
                // three o'clock, so a start of 45 degrees is 720.
                P.drawPie(r.translated(0, layer), qRound(start * 16), qRound(span * 16));
            }
        }
    }

    void Legend()
    {
        if (L.Legend.isEmpty())
            return;
        // These are the same entries CalcLayout sized the box for.
        const std::vector<LegendEntry> entries = legendEntries(C, D);
        const QFontMetricsF fm(labelFont());
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setPen(QPen(Qt::black, 1));
        P.setBrush(Qt::white);
        P.drawRect(L.Legend);
        P.setFont(labelFont());
        // Entries that do not fit the capped box are cut at its edge.
        P.setClipRect(L.Legend);
        const double lineH = fm.height() + 2;
        const bool row = C.Legend()->Alignment() == laTop || C.Legend()->Alignment() == laBottom;
        QPointF at = L.Legend.topLeft() + QPointF(4, 4);
        for (const LegendEntry& e : entries) {
            P.setPen(Qt::NoPen);
            P.setBrush(color(e.Color));
            P.drawRect(QRectF(at.x(), at.y() + (lineH - 10) / 2, 10, 10));
            P.setPen(Qt::black);
            const double w = fm.horizontalAdvance(e.Text);
            P.drawText(QRectF(at.x() + 14, at.y(), w + 2, lineH), Qt::AlignLeft | Qt::AlignVCenter, e.Text);
            // A row advances by the text width plus 24, the 18 and the 6 that CalcLayout allowed
            // per entry.
            if (row)
                at.rx() += w + 24;
            else
                at.ry() += lineH;
        }
        P.setClipping(false);
    }

    const TCustomChart& C;
    QPainter& P;
    const TChartLayout& L;
    QSize Size;
    Drawn D;
};

} // namespace

QImage TCustomChart::render(QSize Size) const
{
    // A zero or negative size gives a null image, and so does a failed allocation, which is
    // returned as it is.
    if (Size.width() <= 0 || Size.height() <= 0)
        return QImage();
    QImage image(Size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // The background goes down first. The layout and the painting both use the same Size.
    image.fill(color(FColor));
    QPainter p(&image);
    const TChartLayout layout = CalcLayout(Size);
    ChartPainter(*this, p, layout, Size).Run();
    return image;
}
