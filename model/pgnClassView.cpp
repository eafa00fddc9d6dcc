/*
 * Defines the base drawable object of a report and the value types it carries: frames with
 * per-side lines, highlights and formats. A frame keeps a frame-wide colour, style and width and
 * four side lines; the frame-wide setters push their value to every line, and a line stores a
 * value only where it differs from its frame. Drawing first calls BeginDraw, which caches the
 * device rectangle (scaled, offset and shrunk by any drop shadow); DrawBackground, DrawFrame and
 * TpgnShapeView::Draw all read that cache. During printing, BeforePrint saves TagStr and URL,
 * GetData expands the bracketed expressions in them through the report, and AfterPrint restores
 * them. Diff lists the attributes that differ from a template component.
 */
#include "model/pgnClassView.h"
#include "model/pgnViewText.h"

#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "model/pgnXML.h"
#include "rtl/ShortestFloat.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

using pgnview::appendAttribute;
using pgnview::deviceRound;
using pgnview::boolText;

QString colorText(TAlphaColor Color)
{
    return QString::number(static_cast<qint32>(Color));
}

} // namespace

// ---- enumerations ----

const rtl::EnumInfo& TpgnFrameTypeInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnFrameType"),
                                    {QStringLiteral("ftLeft"), QStringLiteral("ftRight"), QStringLiteral("ftTop"),
                                     QStringLiteral("ftBottom")});
    return info;
}

const rtl::EnumInfo& TpgnFrameStyleInfo()
{
    // Diff writes the frame style as its ordinal number, so the position of each name in this list
    // is what a stored number means.
    static const rtl::EnumInfo info(QStringLiteral("TpgnFrameStyle"),
                                    {QStringLiteral("fsSolid"), QStringLiteral("fsDash"), QStringLiteral("fsDot"),
                                     QStringLiteral("fsDashDot"), QStringLiteral("fsDashDotDot"),
                                     QStringLiteral("fsDouble"), QStringLiteral("fsAltDot"),
                                     QStringLiteral("fsSquare")});
    return info;
}

const rtl::EnumInfo& TpgnShiftModeInfo()
{
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnShiftMode"),
        {QStringLiteral("smDontShift"), QStringLiteral("smAlways"), QStringLiteral("smWhenOverlapped")});
    return info;
}

const rtl::EnumInfo& TpgnStretchModeInfo()
{
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnStretchMode"),
        {QStringLiteral("smDontStretch"), QStringLiteral("smActualHeight"), QStringLiteral("smMaxHeight")});
    return info;
}

const rtl::EnumInfo& TpgnShapeKindInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnShapeKind"),
                                    {QStringLiteral("skRectangle"), QStringLiteral("skRoundRectangle"),
                                     QStringLiteral("skEllipse"), QStringLiteral("skTriangle"),
                                     QStringLiteral("skDiamond"), QStringLiteral("skDiagonal1"),
                                     QStringLiteral("skDiagonal2")});
    return info;
}

const rtl::EnumInfo& TpgnFormatKindInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnFormatKind"),
                                    {QStringLiteral("fkText"), QStringLiteral("fkNumeric"),
                                     QStringLiteral("fkDateTime"), QStringLiteral("fkBoolean")});
    return info;
}

TStrokeDash pgnFrameStyleToDash(TpgnFrameStyle Style)
{
    // Maps a frame style to the canvas dash style, one case at a time.
    switch (Style) {
    case fsSolid: return sdSolid;
    case fsDash: return sdDash;
    case fsDot: return sdDot;
    case fsDashDot: return sdDashDot;
    case fsDashDotDot: return sdDashDotDot;
    case fsDouble: return sdSolid; // by ordinal it would be the custom dash
    case fsAltDot: return sdAltDot;
    case fsSquare: return sdSquare;
    }
    // Any value outside the enumeration falls back to a solid line.
    return sdSolid;
}

// ---- TpgnFrameLine ----

const rtl::ClassInfo& TpgnFrameLine::staticClassInfo()
{
    using C = TpgnFrameLine;
    // Each line attribute is stored only when the line has no frame or differs from its frame's
    // value. Because the frame-wide setters push their values to all lines, reading the frame's
    // values and then only the differing sides rebuilds every line.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnFrameLine"), &rtl::Persistent::staticClassInfo())
            .integer(
                QStringLiteral("Color"), [](const C& l) { return static_cast<qint32>(l.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .storedIf([](const C& l) { return !l.Frame() || l.Color() != l.Frame()->Color(); })
            .enumeration(QStringLiteral("Style"), &C::Style, &C::SetStyle, TpgnFrameStyleInfo())
            .storedIf([](const C& l) { return !l.Frame() || l.Style() != l.Frame()->Style(); })
            .float64(QStringLiteral("Width"), &C::Width, &C::SetWidth)
            .storedIf([](const C& l) { return !l.Frame() || l.Width() != l.Frame()->Width(); })
            .build();
    return info;
}

// AFrame is the back pointer that the storedIf checks compare against; it may be null.
TpgnFrameLine::TpgnFrameLine(TpgnFrame* AFrame) : FFrame(AFrame) {}

void TpgnFrameLine::Assign(const rtl::Persistent* Source)
{
    // Only the values are copied; the back pointer stays, so a copied line still belongs to its
    // own frame.
    auto* source = dynamic_cast<const TpgnFrameLine*>(Source);
    if (!source) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FColor = source->FColor;
    FStyle = source->FStyle;
    FWidth = source->FWidth;
}

// ---- TpgnFrame ----

const rtl::ClassInfo& TpgnFrame::staticClassInfo()
{
    using C = TpgnFrame;
    // Both widths are doubles and use storedIf comparisons: Width is written unless it is 1, and
    // ShadowWidth unless it is 4.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnFrame"), &rtl::Persistent::staticClassInfo())
            .integer(
                QStringLiteral("Color"), [](const C& f) { return static_cast<qint32>(f.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(-16777216)
            .boolean(QStringLiteral("DropShadow"), &C::DropShadow, &C::SetDropShadow)
            .def(0)
            .integer(
                QStringLiteral("ShadowColor"), [](const C& f) { return static_cast<qint32>(f.ShadowColor()); },
                &C::SetShadowColor, QStringLiteral("TAlphaColor"))
            .def(-16777216)
            .float64(QStringLiteral("ShadowWidth"), &C::ShadowWidth, &C::SetShadowWidth)
            .storedIf([](const C& f) { return f.ShadowWidth() != 4; })
            .enumeration(QStringLiteral("Style"), &C::Style, &C::SetStyle, TpgnFrameStyleInfo())
            .def(fsSolid)
            .set(QStringLiteral("Typ"), &C::Typ, &C::SetTyp, TpgnFrameTypeInfo(), QStringLiteral("TpgnFrameTypes"))
            .def(0)
            .float64(QStringLiteral("Width"), &C::Width, &C::SetWidth)
            .storedIf([](const C& f) { return f.Width() != 1; })
            .subObject(QStringLiteral("LeftLine"), &C::LeftLine, &C::SetLeftLine, TpgnFrameLine::staticClassInfo())
            .subObject(QStringLiteral("TopLine"), &C::TopLine, &C::SetTopLine, TpgnFrameLine::staticClassInfo())
            .subObject(QStringLiteral("RightLine"), &C::RightLine, &C::SetRightLine,
                       TpgnFrameLine::staticClassInfo())
            .subObject(QStringLiteral("BottomLine"), &C::BottomLine, &C::SetBottomLine,
                       TpgnFrameLine::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TpgnFrame(); })
            .build();
    return info;
}

TpgnFrame::TpgnFrame() = default;

TpgnFrame::~TpgnFrame() = default;

void TpgnFrame::Assign(const rtl::Persistent* Source)
{
    auto* source = dynamic_cast<const TpgnFrame*>(Source);
    if (!source) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FColor = source->FColor;
    FDropShadow = source->FDropShadow;
    FShadowColor = source->FShadowColor;
    FShadowWidth = source->FShadowWidth;
    FStyle = source->FStyle;
    FTyp = source->FTyp;
    FWidth = source->FWidth;
    // The fields above are assigned directly rather than through the setters, which would
    // overwrite every line; the lines are then copied, so the source's per-side values survive.
    FLeftLine.Assign(&source->FLeftLine);
    FTopLine.Assign(&source->FTopLine);
    FRightLine.Assign(&source->FRightLine);
    FBottomLine.Assign(&source->FBottomLine);
    // The callback runs once, after every field is copied, so it sees the finished frame.
    if (FOnShadowChange)
        FOnShadowChange();
}

void TpgnFrame::SetDropShadow(bool Value)
{
    // The drop shadow changes the bounds that BoundsAt computes, so the callback, when one is set,
    // is notified.
    FDropShadow = Value;
    if (FOnShadowChange)
        FOnShadowChange();
}

void TpgnFrame::SetShadowWidth(double Value)
{
    FShadowWidth = Value;
    if (FOnShadowChange)
        FOnShadowChange();
}

void TpgnFrame::SetLeftLine(TpgnFrameLine* Value)
{
    FLeftLine.Assign(Value);
}

void TpgnFrame::SetTopLine(TpgnFrameLine* Value)
{
    FTopLine.Assign(Value);
}

void TpgnFrame::SetRightLine(TpgnFrameLine* Value)
{
    FRightLine.Assign(Value);
}

void TpgnFrame::SetBottomLine(TpgnFrameLine* Value)
{
    FBottomLine.Assign(Value);
}

void TpgnFrame::SetColor(TAlphaColor Value)
{
    // Setting the frame-wide colour overwrites all four side colours, so any per-side colour must
    // be set after this.
    FColor = Value;
    for (TpgnFrameLine* l : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine})
        l->SetColor(Value);
}

void TpgnFrame::SetStyle(TpgnFrameStyle Value)
{
    FStyle = Value;
    for (TpgnFrameLine* l : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine})
        l->SetStyle(Value);
}

void TpgnFrame::SetWidth(double Value)
{
    FWidth = Value;
    for (TpgnFrameLine* l : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine})
        l->SetWidth(Value);
}

// ---- TpgnView ----

const rtl::ClassInfo& TpgnView::staticClassInfo()
{
    using C = TpgnView;
    using R = TpgnReportComponent;
    // These strings are only used when the static info is built, which happens on the first call.
    const QString notify = QStringLiteral("TpgnNotifyEvent");
    const QString click = QStringLiteral("TpgnPreviewClickEvent");
    // Every view stores its place and how the designer, the engine and the preview treat it; what
    // a kind of view shows (colour, frame, data, links) its own class publishes.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnView"), &TpgnReportComponent::staticClassInfo())
            .publish(QStringLiteral("Left"))
            .publish(QStringLiteral("Top"))
            .publish(QStringLiteral("Width"))
            .publish(QStringLiteral("Height"))
            .enumeration(QStringLiteral("Align"), &C::Align, &C::SetAlign, TpgnAlignInfo())
            .def(baNone)
            .integer(
                QStringLiteral("Color"), [](const C& v) { return static_cast<qint32>(v.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(0)
            .hidden()
            .integer(QStringLiteral("Cursor"), &C::Cursor, &C::SetCursor, QStringLiteral("TCursor"))
            .def(0)
            .hidden()
            .string(QStringLiteral("DataField"), &C::DataField, &C::SetDataField)
            .hidden()
            .component(QStringLiteral("DataSet"), &C::DataSet, &C::SetDataSet, TpgnDataSet::staticClassInfo())
            .hidden()
            .string(QStringLiteral("DataSetName"), &C::DataSetName, &C::SetDataSetName)
            .hidden()
            .subObject(QStringLiteral("Frame"), &C::Frame, &C::SetFrame, TpgnFrame::staticClassInfo())
            .hidden()
            .string(QStringLiteral("Hint"), &C::Hint, &C::SetHint)
            .boolean(QStringLiteral("PlainText"), &C::PlainText, &C::SetPlainText)
            .def(0)
            .boolean(QStringLiteral("Printable"), &C::Printable, &C::SetPrintable)
            .def(1)
            .publish(QStringLiteral("Restrictions"))
            .enumeration(QStringLiteral("ShiftMode"), &C::ShiftMode, &C::SetShiftMode, TpgnShiftModeInfo())
            .def(smAlways)
            .boolean(QStringLiteral("ShowHint"), &C::ShowHint, &C::SetShowHint)
            .def(0)
            .string(QStringLiteral("TagStr"), &C::TagStr, &C::SetTagStr)
            .hidden()
            .string(QStringLiteral("URL"), &C::URL, &C::SetURL)
            .hidden()
            .publish(QStringLiteral("Visible"))
            .string(QStringLiteral("OnAfterData"), &R::OnAfterData, &R::SetOnAfterData, notify)
            .string(QStringLiteral("OnAfterPrint"), &R::OnAfterPrint, &R::SetOnAfterPrint, notify)
            .string(QStringLiteral("OnBeforePrint"), &R::OnBeforePrint, &R::SetOnBeforePrint, notify)
            .string(QStringLiteral("OnPreviewClick"), &R::OnPreviewClick, &R::SetOnPreviewClick, click)
            .string(QStringLiteral("OnPreviewDblClick"), &R::OnPreviewDblClick, &R::SetOnPreviewDblClick, click)
            .build();
    return info;
}

TpgnView::TpgnView(rtl::Component* AOwner) : TpgnReportComponent(AOwner)
{
    // Every view adds csDefaultDiff to the style it inherits; TpgnShapeView removes it again.
    TpgnComponentStyle style = pgComponentStyle();
    style.Include(csDefaultDiff);
    SetpgComponentStyle(style);
}

TpgnView::~TpgnView() = default;

void TpgnView::SetDataSet(TpgnDataSet* Value)
{
    FDataSet.SetDataSet(Value);
}

QString TpgnView::DataSetName() const
{
    return FDataSet.Name();
}

void TpgnView::SetDataSetName(const QString& Value)
{
    FDataSet.SetName(Value, this);
}

void TpgnView::SetFrame(TpgnFrame* Value)
{
    FFrame.Assign(Value);
}

bool TpgnView::IsDataField() const
{
    // True only when both a data set and a non-empty field name are present.
    return DataSet() && !FDataField.isEmpty();
}

void TpgnView::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    // The base handler runs first; only removals reach the data-set link.
    TpgnReportComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove)
        FDataSet.Forget(AComponent);
}

// ---- drawing ----

void TpgnView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    // BeginDraw must come first, because the background and the frame read the device coordinates
    // it caches.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawBackground();
    DrawFrame();
}

void TpgnView::BeginDraw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    FCanvas = &Canvas;
    FScaleX = ScaleX;
    FScaleY = ScaleY;
    FOffsetX = OffsetX;
    FOffsetY = OffsetY;
    FAbsLeft = AbsLeft();
    FAbsTop = AbsTop();
    // The cached X, Y, X1, Y1, DX and DY are whole device pixels that the drawing code and
    // subclasses read.
    const DeviceBounds bounds = BoundsAt(FAbsLeft, FAbsTop, ScaleX, ScaleY, OffsetX, OffsetY);
    FX = bounds.X;
    FY = bounds.Y;
    FX1 = bounds.X1;
    FY1 = bounds.Y1;
    FDX = FX1 - FX;
    FDY = FY1 - FY;
    // The frame width is scaled by ScaleX only. Example: width 1.5 at ScaleX 2 gives 3.
    FFrameWidth = ScaleX * FFrame.Width();
}

TpgnView::DeviceBounds TpgnView::BoundsAt(double Left, double Top, double ScaleX, double ScaleY, double OffsetX,
                                          double OffsetY) const
{
    // Example: Left 10, Width 50, ScaleX 2, OffsetX 5 gives X = 25 and X1 = 125; with a drop
    // shadow of width 4, X1 becomes 117.
    DeviceBounds b;
    b.X = deviceRound(Left * ScaleX + OffsetX);
    b.Y = deviceRound(Top * ScaleY + OffsetY);
    b.X1 = deviceRound((Left + Width()) * ScaleX + OffsetX);
    b.Y1 = deviceRound((Top + Height()) * ScaleY + OffsetY);
    // The shadow lies inside the object's bounds.
    if (FFrame.DropShadow()) {
        b.X1 -= deviceRound(ScaleX * FFrame.ShadowWidth());
        b.Y1 -= deviceRound(ScaleY * FFrame.ShadowWidth());
    }
    return b;
}

void TpgnView::DrawBackground()
{
    // A colour of 0 means no fill; without a canvas (Draw not yet called) nothing is drawn.
    if (!FCanvas || FColor == 0)
        return;
    FCanvas->SetFillColor(FColor);
    FCanvas->FillRect(QRectF(QPointF(FX, FY), QPointF(FX1, FY1)), 0, 0, 1);
}

namespace {

// One side of a frame from the device rectangle. Widths and offsets are whole device pixels; a
// line of odd thickness sits on half pixels so that it covers whole pixel rows.
void drawFrameSide(TCanvas& Canvas, TpgnFrameType Side, const TpgnFrameLine& Line, TpgnFrameTypes Typ, int X,
                   int Y, int X1, int Y1, double ScaleX, TAlphaColor ViewColor)
{
    const TpgnFrameStyle style = Line.Style();
    // Solid and double lines take their thickness from the line width; every dashed style is drawn
    // 1 pixel thick. Example: width 1.5 at ScaleX 2 gives t = 3.
    int t = 1;
    TStrokeDash dash = pgnFrameStyleToDash(style);
    if (style == fsSolid || style == fsDouble) {
        t = deviceRound(Line.Width() * ScaleX);
        dash = sdSolid;
    }
    Canvas.SetStrokeColor(Line.Color());
    Canvas.SetStrokeThickness(t);
    Canvas.SetStrokeDash(dash);
    // With t = 3, h = 1 and o = 0.5; with t = 2, h = 1 and o = 0.
    const int h = t / 2;
    const double o = t % 2 != 0 ? 0.5 : 0;

    const bool vertical = Side == ftLeft || Side == ftRight;
    QPointF p1;
    QPointF p2;
    bool joinedStart = false;
    bool joinedEnd = false;
    switch (Side) {
    case ftLeft:
    case ftRight: {
        const double x = (Side == ftLeft ? X : X1) + o;
        // Each side runs h pixels past both corners so neighbouring sides overlap. Example with t
        // = 3 and Y = 20: the left line runs from y = 19.5 to Y1 + 1.5.
        p1 = QPointF(x, Y + o - h);
        p2 = QPointF(x, Y1 + o + h);
        joinedStart = Typ.Contains(ftTop);
        joinedEnd = Typ.Contains(ftBottom);
        break;
    }
    case ftTop:
    case ftBottom: {
        const double y = (Side == ftTop ? Y : Y1) + o;
        p1 = QPointF(X + o - h, y);
        p2 = QPointF(X1 + o + h, y);
        joinedStart = Typ.Contains(ftLeft);
        joinedEnd = Typ.Contains(ftRight);
        break;
    }
    }

    if (style != fsDouble) {
        Canvas.DrawLine(p1, p2, 1);
        return;
    }

    // Two lines g apart on either side of the centre line. At a joined corner the outer line runs
    // on to meet the outer line of the other side and the inner one stops short.
    const int g = t;
    // A free end is pulled in by half the gap so it does not stick out past the side it does not
    // join.
    const int shortenStart = joinedStart ? 0 : g / 2;
    const int shortenEnd = joinedEnd ? 0 : g / 2;
    // For the left and top sides the outer line lies toward smaller coordinates, for right and
    // bottom toward larger ones.
    const int sign = Side == ftLeft || Side == ftTop ? -1 : 1;
    const int p = joinedStart ? sign * g : 0;
    const int q = joinedEnd ? sign * g : 0;
    auto centre = [&](const QPointF& A, const QPointF& B) {
        // The centre band, drawn in the view's colour, opens the gap between the two lines; a view
        // with no fill colour (0) leaves the gap undrawn.
        if (ViewColor == 0)
            return;
        Canvas.SetStrokeColor(ViewColor);
        Canvas.DrawLine(A, B, 1);
        // The line colour is restored so the second line is drawn in it.
        Canvas.SetStrokeColor(Line.Color());
    };
    if (vertical) {
        const double x = p1.x();
        const double y = p1.y() + shortenStart;
        const double y1 = p2.y() - shortenEnd;
        Canvas.DrawLine(QPointF(x - g, y + p), QPointF(x - g, y1 - q), 1);
        centre(QPointF(x, y), QPointF(x, y1));
        Canvas.DrawLine(QPointF(x + g, y - p), QPointF(x + g, y1 + q), 1);
    } else {
        const double y = p1.y();
        const double x = p1.x() + shortenStart;
        const double x1 = p2.x() - shortenEnd;
        Canvas.DrawLine(QPointF(x + p, y - g), QPointF(x1 - q, y - g), 1);
        centre(QPointF(x, y), QPointF(x1, y));
        Canvas.DrawLine(QPointF(x - p, y + g), QPointF(x1 + q, y + g), 1);
    }
}

} // namespace

void TpgnView::DrawFrame()
{
    if (!FCanvas)
        return;
    TCanvas& c = *FCanvas;
    const TpgnFrame& f = FFrame;
    // The shadow is always solid, whatever the frame style.
    c.SetStrokeDash(sdSolid);

    if (f.DropShadow()) {
        c.SetStrokeColor(f.ShadowColor());
        // The right shadow uses ScaleX and the bottom shadow ScaleY. Example: s = 4 centres the
        // right shadow at FX1 + 2, covering FX1 to FX1 + 4, from FY + 4 down to FY1; the bottom
        // shadow runs from FX + 4 to FX1 + 4.
        int s = deviceRound(f.ShadowWidth() * FScaleX);
        c.SetStrokeThickness(s);
        c.DrawLine(QPointF(FX1 + s / 2, FY + s), QPointF(FX1 + s / 2, FY1), 1);
        s = deviceRound(f.ShadowWidth() * FScaleY);
        c.SetStrokeThickness(s);
        c.DrawLine(QPointF(FX + s, FY1 + s / 2), QPointF(FX1 + s, FY1 + s / 2), 1);
    }

    const TpgnFrameTypes typ = f.Typ();
    // The shadow above is drawn even when no side is. Only the frame-wide colour and width are
    // checked here, not the per-side values.
    if (typ.IsEmpty() || f.Color() == 0 || f.Width() == 0)
        return;
    // Each side receives the whole side set so it can tell which corners join a neighbour.
    if (typ.Contains(ftLeft))
        drawFrameSide(c, ftLeft, *f.LeftLine(), typ, FX, FY, FX1, FY1, FScaleX, FColor);
    if (typ.Contains(ftRight))
        drawFrameSide(c, ftRight, *f.RightLine(), typ, FX, FY, FX1, FY1, FScaleX, FColor);
    if (typ.Contains(ftTop))
        drawFrameSide(c, ftTop, *f.TopLine(), typ, FX, FY, FX1, FY1, FScaleX, FColor);
    if (typ.Contains(ftBottom))
        drawFrameSide(c, ftBottom, *f.BottomLine(), typ, FX, FY, FX1, FY1, FScaleX, FColor);
}

// ---- printing ----

IpgnViewReport* TpgnView::ViewReport()
{
    // The report comes first, then the owner; the result is null when neither implements the
    // interface.
    if (auto* r = dynamic_cast<IpgnViewReport*>(Report()))
        return r;
    return dynamic_cast<IpgnViewReport*>(Owner());
}

void TpgnView::BeforePrint()
{
    TpgnReportComponent::BeforePrint();
    // The template texts are saved before GetData can rewrite them.
    FSavedTagStr = FTagStr;
    FSavedURL = FURL;
    if (IpgnViewReport* report = ViewReport())
        report->SetSelfValue(this);
}

QString TpgnView::ExpandVariables(const QString& S, IpgnViewReport& Report)
{
    QString s = S;
    int i = 0;
    for (;;) {
        // Moves i to the next '[' or stops at the last character.
        while (i < s.size() - 1 && s[i] != QLatin1Char('['))
            ++i;
        int j = 0;
        const QString expr = pgnGetBrackedVariableW(s, QStringLiteral("["), QStringLiteral("]"), i, j);
        // When the helper reports no bracketed expression (i equal to j), expansion ends.
        if (i == j)
            break;
        s.remove(i, j - i + 1);
        const QString value = rtl::varToStr(Report.Calc(expr));
        s.insert(i, value);
        // i moves past the inserted value, so text that came from a value is never expanded again.
        // Example: "a[x]b" with x giving "12" becomes "ab", then "a12b", with i = 3.
        i += static_cast<int>(value.size());
    }
    return s;
}

void TpgnView::GetData()
{
    TpgnReportComponent::GetData();
    IpgnViewReport* report = ViewReport();
    if (!report)
        return;
    // Only texts that contain '[' are passed through the expander.
    if (FTagStr.contains(QLatin1Char('[')))
        FTagStr = ExpandVariables(FTagStr, *report);
    if (FURL.contains(QLatin1Char('[')))
        FURL = ExpandVariables(FURL, *report);
}

void TpgnView::AfterPrint()
{
    TpgnReportComponent::AfterPrint();
    // Restoring the template texts lets the next print expand them again from the originals.
    FTagStr = FSavedTagStr;
    FURL = FSavedURL;
}

// ---- property differences ----

QString TpgnView::DiffFrame(const TpgnFrame* F, const TpgnFrame* T)
{
    QString s;
    // Either frame missing gives an empty string.
    if (!F || !T)
        return s;
    // These three flags are computed once because the side loop below also depends on them.
    const bool colorChanged = F->Color() != T->Color();
    const bool styleChanged = F->Style() != T->Style();
    // Widths are compared with FloatDiff; colours, style and side set are compared exactly.
    const bool widthChanged = FloatDiff(F->Width(), T->Width());
    if (colorChanged)
        appendAttribute(s, QLatin1StringView("Frame.Color"), colorText(F->Color()));
    if (F->DropShadow() != T->DropShadow())
        appendAttribute(s, QLatin1StringView("Frame.DropShadow"), boolText(F->DropShadow()));
    if (F->ShadowColor() != T->ShadowColor())
        appendAttribute(s, QLatin1StringView("Frame.ShadowColor"), colorText(F->ShadowColor()));
    if (FloatDiff(F->ShadowWidth(), T->ShadowWidth()))
        appendAttribute(s, QLatin1StringView("Frame.ShadowWidth"), rtl::shortestFloatText(F->ShadowWidth()));
    if (styleChanged)
        appendAttribute(s, QLatin1StringView("Frame.Style"), QString::number(static_cast<int>(F->Style())));
    // The side set is written as its bit mask number.
    if (F->Typ() != T->Typ())
        appendAttribute(s, QLatin1StringView("Frame.Typ"), QString::number(F->Typ().Mask()));
    if (widthChanged)
        appendAttribute(s, QLatin1StringView("Frame.Width"), rtl::shortestFloatText(F->Width()));

    // A side is written where it differs from what reading the frame-wide attributes above gives
    // it: the frame's value when that changed, else the template side's.
    struct Side
    {
        QLatin1StringView Color, Style, Width;
        const TpgnFrameLine* L;
        const TpgnFrameLine* TL;
    };
    const Side sides[] = {
        {QLatin1StringView("Frame.LeftLine.Color"), QLatin1StringView("Frame.LeftLine.Style"),
         QLatin1StringView("Frame.LeftLine.Width"), F->LeftLine(), T->LeftLine()},
        {QLatin1StringView("Frame.TopLine.Color"), QLatin1StringView("Frame.TopLine.Style"),
         QLatin1StringView("Frame.TopLine.Width"), F->TopLine(), T->TopLine()},
        {QLatin1StringView("Frame.RightLine.Color"), QLatin1StringView("Frame.RightLine.Style"),
         QLatin1StringView("Frame.RightLine.Width"), F->RightLine(), T->RightLine()},
        {QLatin1StringView("Frame.BottomLine.Color"), QLatin1StringView("Frame.BottomLine.Style"),
         QLatin1StringView("Frame.BottomLine.Width"), F->BottomLine(), T->BottomLine()},
    };
    // Sides are appended after the frame-wide attributes, so when reading, the frame's setters run
    // first and the side values then override them. Example: the frame colour changed and a side
    // has the new frame colour, so nothing is written for it; a side with any other colour is
    // written. When the width changed it is compared exactly, otherwise with FloatDiff.
    for (const Side& side : sides) {
        const TpgnFrameLine& l = *side.L;
        const TpgnFrameLine& tl = *side.TL;
        if (colorChanged ? l.Color() != F->Color() : l.Color() != tl.Color())
            appendAttribute(s, side.Color, colorText(l.Color()));
        if (styleChanged ? l.Style() != F->Style() : l.Style() != tl.Style())
            appendAttribute(s, side.Style, QString::number(static_cast<int>(l.Style())));
        if (widthChanged ? l.Width() != F->Width() : FloatDiff(l.Width(), tl.Width()))
            appendAttribute(s, side.Width, rtl::shortestFloatText(l.Width()));
    }
    return s;
}

QString TpgnView::Diff(TpgnComponent* AComponent)
{
    // The base differences come first; a template that is not a view yields only those.
    QString s = TpgnReportComponent::Diff(AComponent);
    const auto* t = dynamic_cast<const TpgnView*>(AComponent);
    if (!t)
        return s;
    if (FAlign != t->FAlign)
        appendAttribute(s, QLatin1StringView("Align"), QString::number(static_cast<int>(FAlign)));
    if (FColor != t->FColor)
        appendAttribute(s, QLatin1StringView("Color"), colorText(FColor));
    // The frame attributes are placed between Color and Cursor.
    s += DiffFrame(&FFrame, &t->FFrame);
    if (FCursor != t->FCursor)
        appendAttribute(s, QLatin1StringView("Cursor"), QString::number(FCursor));
    if (FPrintable != t->FPrintable)
        appendAttribute(s, QLatin1StringView("Printable"), boolText(FPrintable));
    // String values pass through pgnStrToXML; numbers and booleans are written as they are.
    if (FTagStr != t->FTagStr)
        appendAttribute(s, QLatin1StringView("TagStr"), pgnStrToXML(FTagStr));
    if (FURL != t->FURL)
        appendAttribute(s, QLatin1StringView("URL"), pgnStrToXML(FURL));
    if (FHint != t->FHint)
        appendAttribute(s, QLatin1StringView("Hint"), pgnStrToXML(FHint));
    return s;
}

// ---- TpgnStretcheable ----

const rtl::ClassInfo& TpgnStretcheable::staticClassInfo()
{
    using C = TpgnStretcheable;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnStretcheable"), &TpgnView::staticClassInfo())
            .enumeration(QStringLiteral("StretchMode"), &C::StretchMode, &C::SetStretchMode, TpgnStretchModeInfo())
            .def(smDontStretch)
            .build();
    return info;
}

// Adds only the StretchMode property, whose default is smDontStretch, to the view.
TpgnStretcheable::TpgnStretcheable(rtl::Component* AOwner) : TpgnView(AOwner) {}

// ---- TpgnShapeView ----

const rtl::ClassInfo& TpgnShapeView::staticClassInfo()
{
    using C = TpgnShapeView;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnShapeView"), &TpgnView::staticClassInfo())
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("Cursor"))
            .integer(QStringLiteral("Curve"), &C::Curve, &C::SetCurve)
            .def(0)
            .publish(QStringLiteral("Frame"))
            .enumeration(QStringLiteral("Shape"), &C::Shape, &C::SetShape, TpgnShapeKindInfo())
            .def(skRectangle)
            .publish(QStringLiteral("TagStr"))
            .publish(QStringLiteral("URL"))
            .creatable()
            .build();
    return info;
}

TpgnShapeView::TpgnShapeView(rtl::Component* AOwner) : TpgnView(AOwner)
{
    TpgnComponentStyle style = pgComponentStyle();
    // Shape views drop csDefaultDiff, which every view adds in its own constructor.
    style.Exclude(csDefaultDiff);
    SetpgComponentStyle(style);
}

void TpgnShapeView::ApplyDesignFlags(int Flags)
{
    // Flags outside the range of shape kinds leave the shape unchanged.
    if (Flags >= skRectangle && Flags <= skDiagonal2)
        FShape = static_cast<TpgnShapeKind>(Flags);
}

QString TpgnShapeView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obShape"));
}

QString TpgnShapeView::Diff(TpgnComponent* AComponent)
{
    QString s = TpgnView::Diff(AComponent);
    const auto* t = dynamic_cast<const TpgnShapeView*>(AComponent);
    // Shape is compared only when the template is also a shape view.
    if (t && FShape != t->FShape)
        appendAttribute(s, QLatin1StringView("Shape"), QString::number(static_cast<int>(FShape)));
    return s;
}

void TpgnShapeView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    // A shape paints its own fill and outline instead of calling DrawBackground and DrawFrame, so
    // only the frame-wide colour, width and style are used; the side set and the per-side lines
    // are not.
    const TpgnFrame& f = *Frame();
    Canvas.SetStrokeDash(sdSolid);
    Canvas.SetStrokeColor(f.Color());
    Canvas.SetStrokeThickness(FrameWidth());
    Canvas.SetStrokeDash(pgnFrameStyleToDash(f.Style()));
    Canvas.SetFillColor(Color());

    const int x = X();
    const int y = Y();
    const int x1 = X1();
    const int y1 = Y1();
    // The rectangle reaches one pixel past X1 and Y1 so those edge pixels are included.
    const QRectF r(QPointF(x, y), QPointF(x1 + 1, y1 + 1));
    switch (FShape) {
    case skRectangle:
        Canvas.FillRect(r, 0, 0, 1);
        Canvas.DrawRect(r, 0, 0, 1);
        break;
    case skRoundRectangle: {
        // With Curve 0 the radius is a quarter of the shorter side: DX 80 and DY 40 give 10.
        // Otherwise Curve 2 at ScaleX 1.5 gives 30.
        const int radius = FCurve == 0 ? std::min(DX(), DY()) / 4 : deviceRound(FCurve * ScaleX * 10);
        Canvas.FillRect(r, radius, radius, 1);
        Canvas.DrawRect(r, radius, radius, 1);
        break;
    }
    case skEllipse:
        Canvas.FillEllipse(r, 1);
        Canvas.DrawEllipse(r, 1);
        break;
    case skTriangle: {
        // The apex sits at the top centre; the first point is repeated to close the outline.
        const QPolygonF points{QPointF(x1, y1), QPointF(x, y1), QPointF(x + DX() / 2, y), QPointF(x1, y1)};
        Canvas.FillPolygon(points, 1);
        Canvas.DrawPolygon(points, 1);
        break;
    }
    case skDiamond: {
        const QPolygonF points{QPointF(x + DX() / 2, y), QPointF(x1, y + DY() / 2), QPointF(x + DX() / 2, y1),
                               QPointF(x, y + DY() / 2)};
        Canvas.FillPolygon(points, 1);
        Canvas.DrawPolygon(points, 1);
        break;
    }
    // skDiagonal1 runs from bottom left to top right, and skDiagonal2 from top left to bottom
    // right; neither is filled.
    case skDiagonal1: Canvas.DrawLine(QPointF(x, y1), QPointF(x1, y), 1); break;
    case skDiagonal2: Canvas.DrawLine(QPointF(x, y), QPointF(x1, y1), 1); break;
    }
}

// ---- TpgnHighlight ----

const rtl::ClassInfo& TpgnHighlight::staticClassInfo()
{
    using C = TpgnHighlight;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnHighlight"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("Active"), &C::Active, &C::SetActive)
            .def(0)
            .integer(
                QStringLiteral("Color"), [](const C& h) { return static_cast<qint32>(h.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(0)
            .string(QStringLiteral("Condition"), &C::Condition, &C::SetCondition)
            .subObject(QStringLiteral("Font"), &C::Font, &C::SetFont, TpgnFont::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TpgnHighlight(); })
            .build();
    return info;
}

const rtl::ClassInfo& TpgnHighlightFont::staticClassInfo()
{
    // The default -65536 is the constructor's colour 0xFFFF0000 read as a signed 32-bit value, so
    // an unchanged highlight font colour is not written.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnHighlightFont>(QStringLiteral("TpgnHighlightFont"), &TpgnFont::staticClassInfo())
            .publish(QStringLiteral("Color"))
            .def(-65536)
            .build();
    return info;
}

TpgnHighlightFont::TpgnHighlightFont()
{
    SetColor(0xFFFF0000);
}

TpgnHighlight::TpgnHighlight() = default;

TpgnHighlight::~TpgnHighlight() = default;

void TpgnHighlight::Assign(const rtl::Persistent* Source)
{
    // Copies the font, colour and condition.
    auto* source = dynamic_cast<const TpgnHighlight*>(Source);
    if (!source) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FFont.Assign(&source->FFont);
    FColor = source->FColor;
    FCondition = source->FCondition;
}

void TpgnHighlight::SetFont(TpgnFont* Value)
{
    // A null value leaves the current font as it is.
    if (Value)
        FFont.Assign(Value);
}

// ---- TpgnFormat ----

const rtl::ClassInfo& TpgnFormat::staticClassInfo()
{
    using C = TpgnFormat;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnFormat"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("DecimalSeparator"), &C::DecimalSeparator, &C::SetDecimalSeparator)
            .string(QStringLiteral("ThousandSeparator"), &C::ThousandSeparator, &C::SetThousandSeparator)
            .string(QStringLiteral("FormatStr"), &C::FormatStr, &C::SetFormatStr)
            .enumeration(QStringLiteral("Kind"), &C::Kind, &C::SetKind, TpgnFormatKindInfo())
            .def(fkText)
            .build();
    return info;
}

void TpgnFormat::Assign(const rtl::Persistent* Source)
{
    // Copies both separators, the format string and the kind; any other source goes to the base
    // Assign.
    auto* source = dynamic_cast<const TpgnFormat*>(Source);
    if (!source) {
        rtl::Persistent::Assign(Source);
        return;
    }
    FDecimalSeparator = source->FDecimalSeparator;
    FThousandSeparator = source->FThousandSeparator;
    FFormatStr = source->FFormatStr;
    FKind = source->FKind;
}
