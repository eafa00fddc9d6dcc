#include "model/pgnClassMemo.h"
#include "model/pgnViewText.h"

#include "model/pgnGraphicUtils.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "model/pgnXML.h"
#include "platform/TextMeasurer.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ShortestFloat.h"

#include <QPointF>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using pgnview::appendAttribute;
using pgnview::deviceRound;
using pgnview::boolText;

const QString& defaultDelimiters()
{
    static const QString d = QStringLiteral("[,]");
    return d;
}

// Degrees in 0..359, whatever the sign.
int normalizedAngle(int Angle)
{
    const int a = Angle % 360;
    return a < 0 ? a + 360 : a;
}

// A quarter turn (90..179, 270..359) lays the text out with width and height swapped.
bool swapsSides(int Angle)
{
    const int a = normalizedAngle(Angle);
    return (a >= 90 && a <= 179) || (a >= 270 && a <= 359);
}

// A value that is not a text and equals 0 (HideZeros).
bool isHiddenZero(const rtl::Variant& Value)
{
    if (Value.isString() || Value.isNull() || Value.isArray())
        return false;
    try {
        return rtl::varEquals(Value, rtl::Variant(0));
    } catch (const rtl::Exception&) {
        return false;
    }
}

// The value as plain text; a value without one (an array) gives none.
QString plainText(const rtl::Variant& Value)
{
    try {
        return rtl::varToStr(Value);
    } catch (const rtl::Exception&) {
        return QString();
    }
}

// Text with the locale's separators exchanged for a format's, in one pass so that neither
// replacement sees the other's result: the last decimal separator becomes Dec, every thousand
// separator Thousand (a null QChar leaves that kind alone).
QString swapSeparators(const QString& Text, QChar LocaleDec, QChar Dec, QChar LocaleThousand, QChar Thousand)
{
    const qsizetype lastDec = Dec.isNull() ? -1 : Text.lastIndexOf(LocaleDec);
    if (lastDec < 0 && (Thousand.isNull() || !Text.contains(LocaleThousand)))
        return Text;
    QString result = Text;
    for (qsizetype k = 0; k < result.size(); ++k) {
        if (k == lastDec)
            result[k] = Dec;
        else if (!Thousand.isNull() && Text[k] == LocaleThousand)
            result[k] = Thousand;
    }
    return result;
}

// Makes the new font Into a copy of Font whose height is scaled by Scale; the copy raises no change
// event. Into is the caller's, on the stack: every drawn text takes one.
} // namespace

// ---- enumerations ----

const rtl::EnumInfo& TpgnHAlignInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnHAlign"),
                                    {QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"),
                                     QStringLiteral("haBlock")});
    return info;
}

const rtl::EnumInfo& TpgnVAlignInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnVAlign"),
                                    {QStringLiteral("vaTop"), QStringLiteral("vaBottom"), QStringLiteral("vaCenter")});
    return info;
}

// ---- TpgnCustomMemoView ----

const rtl::ClassInfo& TpgnCustomMemoView::staticClassInfo()
{
    using C = TpgnCustomMemoView;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnCustomMemoView"), &TpgnStretcheable::staticClassInfo())
            .boolean(QStringLiteral("AllowExpressions"), &C::AllowExpressions, &C::SetAllowExpressions)
            .def(1)
            .hidden()
            .boolean(QStringLiteral("AllowHTMLTags"), &C::AllowHTMLTags, &C::SetAllowHTMLTags)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("AutoWidth"), &C::AutoWidth, &C::SetAutoWidth)
            .def(0)
            .hidden()
            .float64(QStringLiteral("CharSpacing"), &C::CharSpacing, &C::SetCharSpacing)
            .storedIf([](const C& m) { return m.CharSpacing() != 0; })
            .hidden()
            .boolean(QStringLiteral("Clipped"), &C::Clipped, &C::SetClipped)
            .def(1)
            .hidden()
            .publish(QStringLiteral("Cursor"))
            .subObject(QStringLiteral("DisplayFormat"), &C::DisplayFormat, &C::SetDisplayFormat,
                       TpgnFormat::staticClassInfo())
            .hidden()
            .string(QStringLiteral("ExpressionDelimiters"), &C::ExpressionDelimiters, &C::SetExpressionDelimiters)
            .storedIf([](const C& m) { return m.ExpressionDelimiters() != defaultDelimiters(); })
            .hidden()
            .boolean(QStringLiteral("FirstParaBreak"), &C::FirstParaBreak, &C::SetFirstParaBreak)
            .def(0)
            .boolean(QStringLiteral("FirstParaRTL"), &C::FirstParaRTL, &C::SetFirstParaRTL)
            .def(0)
            // This class's record is built from here, so the reference is typed by the setter,
            // which takes only a text object.
            .component(QStringLiteral("FlowTo"), &C::FlowTo, &C::SetFlowTo, TpgnStretcheable::staticClassInfo())
            .hidden()
            .float64(QStringLiteral("GapX"), &C::GapX, &C::SetGapX)
            .storedIf([](const C& m) { return m.GapX() != 2; })
            .hidden()
            .float64(QStringLiteral("GapY"), &C::GapY, &C::SetGapY)
            .storedIf([](const C& m) { return m.GapY() != 1; })
            .hidden()
            .enumeration(QStringLiteral("HAlign"), &C::HAlign, &C::SetHAlign, TpgnHAlignInfo())
            .def(haLeft)
            .hidden()
            .boolean(QStringLiteral("HideZeros"), &C::HideZeros, &C::SetHideZeros)
            .def(0)
            .hidden()
            .subObject(QStringLiteral("Highlight"), &C::Highlight, &C::SetHighlight, TpgnHighlight::staticClassInfo())
            .storedIf([](const C& m) { return !m.Highlight()->Condition().trimmed().isEmpty(); })
            .hidden()
            .boolean(QStringLiteral("LastParaBreak"), &C::LastParaBreak, &C::SetLastParaBreak)
            .def(0)
            .float64(QStringLiteral("LineSpacing"), &C::LineSpacing, &C::SetLineSpacing)
            .storedIf([](const C& m) { return m.LineSpacing() != 2; })
            .hidden()
            .wideStrings(QStringLiteral("Memo"), &C::Memo, TpgnWideStrings::wideStringsClassInfo())
            .hidden()
            .float64(QStringLiteral("ParagraphGap"), &C::ParagraphGap, &C::SetParagraphGap)
            .storedIf([](const C& m) { return m.ParagraphGap() != 0; })
            .hidden()
            .integer(QStringLiteral("Rotation"), &C::Rotation, &C::SetRotation)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("RTLReading"), &C::RTLReading, &C::SetRTLReading)
            .def(0)
            .hidden()
            .string(QStringLiteral("Style"), &C::Style, &C::SetStyle)
            .hidden()
            .boolean(QStringLiteral("SuppressRepeated"), &C::SuppressRepeated, &C::SetSuppressRepeated)
            .def(0)
            .hidden()
            .publish(QStringLiteral("TagStr"))
            .boolean(QStringLiteral("Underlines"), &C::Underlines, &C::SetUnderlines)
            .def(0)
            .hidden()
            .publish(QStringLiteral("URL"))
            .enumeration(QStringLiteral("VAlign"), &C::VAlign, &C::SetVAlign, TpgnVAlignInfo())
            .def(vaTop)
            .hidden()
            .boolean(QStringLiteral("WordBreak"), &C::WordBreak, &C::SetWordBreak)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("WordWrap"), &C::WordWrap, &C::SetWordWrap)
            .def(1)
            .hidden()
            .boolean(QStringLiteral("Wysiwyg"), &C::Wysiwyg, &C::SetWysiwyg)
            .def(1)
            .hidden()
            .creatable()
            .build();
    return info;
}

TpgnCustomMemoView::TpgnCustomMemoView(rtl::Component* AOwner)
    : TpgnStretcheable(AOwner), FExpressionDelimiters(defaultDelimiters())
{
    TpgnComponentStyle style = pgComponentStyle();
    style.Exclude(csDefaultDiff);
    SetpgComponentStyle(style);
}

TpgnCustomMemoView::~TpgnCustomMemoView() = default;

QString TpgnCustomMemoView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obText"));
}

void TpgnCustomMemoView::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnStretcheable::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove)
        FFlowTo.Forget(AComponent);
}

QString TpgnCustomMemoView::GetText() const
{
    return FMemo.Text();
}

void TpgnCustomMemoView::SetText(const QString& Value)
{
    FMemo.SetText(Value);
}

void TpgnCustomMemoView::SetMemo(TpgnWideStrings* Value)
{
    if (Value)
        FMemo.Assign(Value);
    else
        FMemo.Clear();
}

void TpgnCustomMemoView::SetDisplayFormat(TpgnFormat* Value)
{
    if (Value)
        FDisplayFormat.Assign(Value);
}

void TpgnCustomMemoView::SetHighlight(TpgnHighlight* Value)
{
    if (Value)
        FHighlight.Assign(Value);
}

void TpgnCustomMemoView::SetStyle(const QString& Value)
{
    FStyle = Value;
    IpgnViewReport* report = ViewReport();
    TpgnStyles* styles = report ? report->ReportStyles() : nullptr;
    if (styles)
        ApplyStyle(styles->Find(Value));
}

void TpgnCustomMemoView::ApplyStyle(const TpgnStyleItem* Style)
{
    if (!Style)
        return;
    SetColor(Style->Color());
    SetFont(Style->Font());
    Frame()->Assign(Style->Frame());
}

QRectF TpgnCustomMemoView::TextRect() const
{
    return QRectF(QPointF(FTextLeft, FTextTop), QPointF(FTextRight, FTextBottom));
}

QRectF TpgnCustomMemoView::OwnTextRect() const
{
    // The sides and gaps of an empty box at scale 1 give the insets.
    const QRectF insets = TextRectIn(DeviceBounds{}, 1, 1);
    double w = Width();
    double h = Height();
    if (Frame()->DropShadow()) {
        w -= Frame()->ShadowWidth();
        h -= Frame()->ShadowWidth();
    }
    return QRectF(insets.left(), insets.top(), w + insets.width(), h + insets.height());
}

const TpgnFont& TpgnCustomMemoView::UsedFont() const
{
    return FHighlight.Active() ? *FHighlight.Font() : *Font();
}

QString TpgnCustomMemoView::NormalizedText() const
{
    // One line without a CR is its own answer: nothing to join, replace or chop. Drawing asks this
    // of every printed text object.
    if (FMemo.Count() == 1) {
        QString line = FMemo.Strings(0);
        if (!line.isEmpty() && !line.contains(u'\r'))
            return line;
    }
    QString s = FMemo.Text();
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

TCanvas& TpgnCustomMemoView::MeasuringCanvas()
{
    if (!FMeasureBitmap)
        FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
    TCanvas& c = FMeasureBitmap->Canvas();
    // Whatever measurer new canvases take now, so a measurer installed after the object was
    // made is the one it measures with.
    c.SetMeasurer(platform::defaultTextMeasurer());
    return c;
}

bool TpgnCustomMemoView::IsAdvancedRendererNeeded() const
{
    return FHAlign == haBlock || FAllowHTMLTags || FLineSpacing != 2;
}

double TpgnCustomMemoView::AdjustCalcHeight() const
{
    const TpgnFrame& f = *Frame();
    const double w = f.Width();
    double result = 2 * FGapY;
    if (f.Typ().Contains(ftTop))
        result += (w - 1) / 2;
    if (f.Typ().Contains(ftBottom))
        result += w / 2;
    if (f.DropShadow())
        result += f.ShadowWidth();
    return result;
}

double TpgnCustomMemoView::AdjustCalcWidth() const
{
    const TpgnFrame& f = *Frame();
    const double w = f.Width();
    double result = 2 * FGapX;
    if (f.Typ().Contains(ftLeft))
        result += w / 2;
    if (f.Typ().Contains(ftRight))
        result += w / 2;
    if (f.DropShadow())
        result += f.ShadowWidth();
    return result;
}

// ---- drawing ----

void TpgnCustomMemoView::BeginDraw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    TpgnStretcheable::BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    const QRectF r = TextRectIn(DeviceBounds{X(), Y(), X1(), Y1()}, ScaleX, ScaleY);
    FTextLeft = static_cast<float>(r.left());
    FTextTop = static_cast<float>(r.top());
    FTextRight = static_cast<float>(r.right());
    FTextBottom = static_cast<float>(r.bottom());
}

QRectF TpgnCustomMemoView::TextRectIn(const DeviceBounds& Bounds, double ScaleX, double ScaleY) const
{
    const TpgnFrame& f = *Frame();
    const TpgnFrameTypes typ = f.Typ();
    const double w = f.Width();
    double left = Bounds.X;
    double top = Bounds.Y;
    double right = Bounds.X1;
    double bottom = Bounds.Y1;
    // The text starts inside the sides drawn: left and top move in, right and bottom out.
    if (typ.Contains(ftLeft))
        left += (ScaleX * w - 1) / 2;
    if (typ.Contains(ftRight))
        right += ScaleX * w / 2;
    if (typ.Contains(ftTop))
        top += (ScaleY * w - 1) / 2;
    if (typ.Contains(ftBottom))
        bottom += ScaleY * w / 2;
    return QRectF(QPointF(left + ScaleX * FGapX, top + ScaleY * FGapY),
                  QPointF(right - ScaleX * FGapX + 1, bottom - ScaleY * FGapY + 1));
}

void TpgnCustomMemoView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    if (FAutoWidth)
        SetWidth(CalcWidth());
    const bool highlighted = FHighlight.Active();
    const TAlphaColor savedColor = Color();
    if (highlighted)
        SetColor(FHighlight.Color());
    TpgnStretcheable::Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    SetColor(savedColor);

    QString text;
    if (IsDesigning() && IsDataField()) {
        text = QLatin1Char('[') + DataSet()->UserName() + QLatin1String(".\"") + DataField() +
               QLatin1String("\"]");
    } else {
        if (!IsDesigning())
            ExtractMacros();
        text = NormalizedText();
    }

    // Every device draws the lines laid out at the report's own resolution, in the text rectangle of
    // scale 1 (the one CalcHeight and splitting measure) with the unscaled font, from the object's
    // exact place (not the whole device pixels its frame is drawn at), and the drawing is scaled
    // from there: the screen at every zoom and the printer at its resolution break and place every
    // line where the layout did.
    const TpgnFont& font = UsedFont();
    const double pitch = FLineSpacing - font.Height();
    QRectF box = OwnTextRect();
    const QPointF origin(AbsLeft() * ScaleX + OffsetX + box.left() * ScaleX,
                         AbsTop() * ScaleY + OffsetY + box.top() * ScaleY);
    // Where the text is clipped, it is clipped to the object's own box, the very device pixels
    // its background fills (X, Y to X1, Y1): glyphs may reach anywhere in it, and no ink shows
    // beside the background. (Clipped to the box's exact edges, Qt took the pixel row an edge
    // cuts in the middle, which the background's rounding, half to even, leaves out; clipped to
    // the text rectangle, ink inside the box was cut.)
    QRectF ownBox(QPointF(X(), Y()), QPointF(X1(), Y1()));
    std::optional<QTransform> zoom;
    if (ScaleX != 1 || ScaleY != 1) {
        zoom = QTransform(ScaleX, 0, 0, ScaleY, origin.x(), origin.y()) * Canvas.Matrix();
        box.moveTopLeft(QPointF(0, 0));
        ownBox = QRectF(QPointF((X() - origin.x()) / ScaleX, (Y() - origin.y()) / ScaleY),
                        QPointF((X1() - origin.x()) / ScaleX, (Y1() - origin.y()) / ScaleY));
    } else {
        box.moveTopLeft(origin);
    }

    if (IsAdvancedRendererNeeded()) {
        TAdvancedTextRenderer renderer(Canvas, text, font, box, FHAlign, FVAlign, static_cast<float>(pitch),
                                       FRotation, FWordWrap, false, FAllowHTMLTags, false);
        if (FUnderlines && FRotation == 0)
            DrawUnderlines(pitch * ScaleY);
        if (!zoom) {
            renderer.Draw(ownBox);
            return;
        }
        const TCanvasSaveState state = Canvas.SaveState();
        Canvas.SetMatrix(*zoom);
        renderer.Draw(ownBox);
        Canvas.RestoreState(state);
        return;
    }

    const TCanvasSaveState state = Canvas.SaveState();
    if (FUnderlines && FRotation == 0)
        DrawUnderlines(pitch * ScaleY);
    if (zoom)
        Canvas.SetMatrix(*zoom);
    DrawSimpleText(text, font, box, ownBox);
    Canvas.RestoreState(state);
}

void TpgnCustomMemoView::DrawSimpleText(const QString& Text, const TpgnFont& Font, const QRectF& Box,
                                        const QRectF& Bounds)
{
    TCanvas& c = *Canvas();
    const QTransform saved = c.Matrix();
    QRectF r = Box;
    Font.AssignToCanvas(c);
    const TTextAlign horizontal = pgnHAlignToTextAlign(FHAlign);
    const TTextAlign vertical = pgnVAlignToTextAlign(FVAlign);
    // Every line is clipped to the object's own box alone, whether it fits the text rectangle or
    // not, so no glyph's ink inside the box is cut (an italic's reach, a descender, a line that
    // misses the rectangle by a pixel). A text that stays inside needs no clip (each clip is a
    // path of its own in a PDF).
    TFillTextFlags flags;
    if (FFirstParaRTL)
        flags = flags | TFillTextFlags{ftFirstParagraphRightToLeft};
    if (FRotation != 0 || !c.TextStaysInside(r, Text, FWordWrap, horizontal, vertical, Bounds, flags))
        c.IntersectClipRect(Bounds);
    if (FRotation != 0) {
        const int angle = normalizedAngle(FRotation);
        const QPointF centre = r.center();
        c.SetMatrix(CreateRotationAbout(static_cast<float>(-angle * std::numbers::pi / 180), centre, saved));
        double w = r.width();
        double h = r.height();
        if (swapsSides(angle))
            std::swap(w, h);
        r = QRectF(-w / 2, -h / 2, w, h);
    }
    c.FillText(r, Text, FWordWrap, 1, horizontal, vertical, flags);
}

void TpgnCustomMemoView::DrawUnderlines(double LinePitch)
{
    TCanvas* c = Canvas();
    // A pitch that is not above 0 would never pass the bottom.
    if (!c || !(LinePitch > 0) || !std::isfinite(LinePitch))
        return;
    c->SetStrokeColor(Frame()->Color());
    c->SetStrokeDash(sdSolid);
    c->SetStrokeThickness(deviceRound(Frame()->Width() * ScaleX()));
    const double first = Y() + LinePitch + (FGapY - FLineSpacing + 1) * ScaleY();
    const int bottom = Y1();
    long long k = 0;
    for (double y = first; y < bottom;) {
        const int row = deviceRound(y);
        c->DrawLine(QPointF(X(), row), QPointF(X1(), row), 1);
        // Rules closer than a pixel share rows: go on at the first one below this row.
        const long long next = static_cast<long long>(std::ceil((row + 0.5 - first) / LinePitch));
        k = std::max(k + 1, next);
        y = first + static_cast<double>(k) * LinePitch;
    }
}

void TpgnCustomMemoView::ExtractMacros()
{
    if (!FAllowExpressions)
        return;
    // Both macros hold a '#', which no other character folds to: most texts end the search here,
    // line by line, before the lines are joined into one text.
    bool hash = false;
    for (int i = 0; i < FMemo.Count() && !hash; ++i)
        hash = FMemo.Strings(i).contains(u'#');
    if (!hash)
        return;
    QString s = FMemo.Text();
    bool changed = false;
    qsizetype p = s.indexOf(QLatin1String("[TOTALPAGES#]"), 0, Qt::CaseInsensitive);
    if (p >= 0) {
        s.replace(p, 13, QString::number(FTotalPages));
        changed = true;
    }
    p = s.indexOf(QLatin1String("[COPYNAME#]"), 0, Qt::CaseInsensitive);
    if (p >= 0) {
        const TpgnVariables& vars = pgnGlobalVariables();
        const int i = vars.IndexOf(QStringLiteral("CopyName") + QString::number(FCopyNo));
        s.replace(p, 11, i >= 0 ? plainText(vars.Items(i)->Value()) : QString());
        changed = true;
    }
    if (changed)
        FMemo.SetText(s);
}

double TpgnCustomMemoView::CalcHeight()
{
    const QString text = NormalizedText();
    if (text.isEmpty())
        return 0;
    const TpgnFont& font = UsedFont();
    TCanvas& c = MeasuringCanvas();
    BeginDraw(c, 1, 1, 0, 0);
    const QRectF r = OwnTextRect();
    const QRectF box(r.left(), r.top(), r.width(), 10000);
    if (IsAdvancedRendererNeeded()) {
        // Only the lines count: they are broken as for splitting, without what drawing needs.
        TSplitLayout lines;
        lines.Start(text);
        int charsFit = 0;
        return lines.Measure(c, font, box, static_cast<float>(FLineSpacing - font.Height()), FRotation, FWordWrap,
                             FAllowHTMLTags, charsFit) +
               4 + AdjustCalcHeight();
    }
    font.AssignToCanvas(c);
    return c.TextSize(text, box.width(), FWordWrap).height() + 4 + AdjustCalcHeight();
}

double TpgnCustomMemoView::CalcWidth()
{
    const QString text = NormalizedText();
    if (text.isEmpty())
        return 0;
    const TpgnFont& font = UsedFont();
    TCanvas& c = MeasuringCanvas();
    BeginDraw(c, 1, 1, 0, 0);
    const QRectF r = OwnTextRect();
    const QRectF box(r.left(), r.top(), 10000, 10000);
    if (IsAdvancedRendererNeeded()) {
        TAdvancedTextRenderer renderer(c, text, font, box, FHAlign, FVAlign, 0, FRotation, FWordWrap, false,
                                       FAllowHTMLTags, false);
        return renderer.CalcWidth() + 4 + AdjustCalcWidth();
    }
    font.AssignToCanvas(c);
    return c.TextSize(text, box.width(), FWordWrap).width() + 12 + AdjustCalcWidth();
}

QString TpgnCustomMemoView::WrapText(bool WrapWords)
{
    (void)WrapWords;
    const QString text = NormalizedText();
    if (text.isEmpty())
        return QString();
    const TpgnFont& font = *Font();
    TCanvas& c = MeasuringCanvas();
    BeginDraw(c, 1, 1, 0, 0);
    const TAdvancedTextRenderer renderer(c, text, font, OwnTextRect(), FHAlign, FVAlign,
                                         static_cast<float>(FLineSpacing - font.Height()), FRotation, FWordWrap,
                                         false, FAllowHTMLTags, false);
    // A paragraph's lines after its first begin at their 1-based index: a break goes before each.
    std::vector<qsizetype> breaks;
    for (const auto& paragraph : renderer.Paragraphs()) {
        const auto& lines = paragraph->Lines();
        for (std::size_t k = 1; k < lines.size(); ++k)
            breaks.push_back(lines[k]->OriginalCharIndex() - 1);
    }
    QString result;
    result.reserve(text.size() + 2 * static_cast<qsizetype>(breaks.size()) + 16);
    std::size_t next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        while (next < breaks.size() && breaks[next] <= i) {
            if (breaks[next] == i)
                result += QLatin1String("\r\n");
            ++next;
        }
        if (text[i] == QLatin1Char('\n'))
            result += QLatin1String("\r\n");
        else
            result += text[i];
    }
    return result;
}

// ---- data ----

void TpgnCustomMemoView::BeforePrint()
{
    TpgnStretcheable::BeforePrint();
    if (!IsDataField())
        FSavedText = FMemo.Text();
    // The direction goes with the text a split or a FlowTo object gives, whatever fills it.
    FSavedFirstParaRTL = FFirstParaRTL;
}

QString TpgnCustomMemoView::ExpandExpressions(const QString& Text, IpgnViewReport& Report)
{
    const qsizetype comma = FExpressionDelimiters.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return Text;
    const QString open = FExpressionDelimiters.left(comma);
    const QString close = FExpressionDelimiters.mid(comma + 1);
    if (!Text.contains(open))
        return Text;
    QString s = Text;
    int i = 0;
    for (;;) {
        const QStringView view(s);
        while (i < s.size() - 1 && !view.mid(i).startsWith(open))
            ++i;
        int j = 0;
        const QString expr = pgnGetBrackedVariableW(s, open, close, i, j);
        if (i == j)
            break;
        s.remove(i, j - i + 1);
        const QString value = CalcAndFormat(expr, &Report);
        s.insert(i, value);
        i += static_cast<int>(value.size());
    }
    return s;
}

QString TpgnCustomMemoView::CalcAndFormat(const QString& Expr)
{
    return CalcAndFormat(Expr, ViewReport());
}

QString TpgnCustomMemoView::CalcAndFormat(const QString& Expr, IpgnViewReport* Report)
{
    QString expr = Expr;
    std::unique_ptr<TpgnFormat> format;
    const qsizetype p = Expr.indexOf(QLatin1String(" #"));
    if (p >= 0) {
        QString f = Expr.mid(p + 2);
        if (!f.contains(QLatin1Char(')'))) {
            expr = Expr.left(p);
            format = std::make_unique<TpgnFormat>();
            const QChar first = f.isEmpty() ? QChar() : f[0];
            if (first == QLatin1Char('N') || first == QLatin1Char('n')) {
                format->SetKind(fkNumeric);
                // The last separator written is the decimal one; the picture takes a point.
                for (qsizetype k = 0; k < f.size(); ++k)
                    if (f[k] == QLatin1Char(',') || f[k] == QLatin1Char('-') || f[k] == QLatin1Char('.')) {
                        format->SetDecimalSeparator(QString(f[k]));
                        f[k] = QLatin1Char('.');
                    }
            } else if (first == QLatin1Char('D') || first == QLatin1Char('T') || first == QLatin1Char('d') ||
                       first == QLatin1Char('t')) {
                format->SetKind(fkDateTime);
            } else if (first == QLatin1Char('B') || first == QLatin1Char('b')) {
                format->SetKind(fkBoolean);
            }
            format->SetFormatStr(f.mid(1, 255));
        }
    }
    if (expr.compare(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive) == 0)
        FValue = QStringLiteral("[TotalPages#]");
    else if (expr.compare(QLatin1String("COPYNAME#"), Qt::CaseInsensitive) == 0)
        FValue = QStringLiteral("[CopyName#]");
    else
        FValue = Report ? Report->Calc(expr) : rtl::Variant();
    if (FHideZeros && isHiddenZero(FValue))
        return QString();
    return FormatData(FValue, format.get());
}

QString TpgnCustomMemoView::FormatData(const rtl::Variant& Value, const TpgnFormat* AFormat) const
{
    const TpgnFormat& f = AFormat ? *AFormat : FDisplayFormat;
    if (Value.isNull())
        return QString();
    try {
        const QString& pattern = f.FormatStr();
        switch (f.Kind()) {
        case fkText: return rtl::varToStr(Value);
        case fkNumeric: {
            QString s;
            if (pattern.contains(QLatin1Char('#')) || pattern.startsWith(QLatin1Char('0')))
                s = rtl::FormatFloat(pattern, Value.toDouble());
            else if (pattern.contains(QLatin1Char('d')) || pattern.contains(QLatin1Char('u')))
                s = rtl::Format(pattern, {rtl::Variant(Value.toInt64())});
            else
                s = rtl::Format(pattern, {rtl::Variant(Value.toDouble())});
            const rtl::FormatSettings& fs = rtl::formatSettings();
            const QString& dec = f.DecimalSeparator();
            const QString& thousand = f.ThousandSeparator();
            const QChar newDec = dec.size() == 1 && dec[0] != fs.DecimalSeparator ? dec[0] : QChar();
            const QChar newThousand =
                thousand.size() == 1 && thousand[0] != fs.ThousandSeparator ? thousand[0] : QChar();
            return swapSeparators(s, fs.DecimalSeparator, newDec, fs.ThousandSeparator, newThousand);
        }
        case fkDateTime: return rtl::FormatDateTime(pattern, Value.toDateTime());
        case fkBoolean: {
            const qsizetype comma = pattern.indexOf(QLatin1Char(','));
            const QString falseText = comma < 0 ? pattern : pattern.left(comma);
            const QString trueText = comma < 0 ? QString() : pattern.mid(comma + 1);
            bool isTrue = false;
            try {
                isTrue = Value.toBool();
            } catch (const rtl::Exception&) {
                isTrue = false;
            }
            return isTrue ? trueText : falseText;
        }
        }
    } catch (const rtl::Exception&) {
    } catch (const std::exception&) {
    }
    return plainText(Value);
}

void TpgnCustomMemoView::GetData()
{
    TpgnStretcheable::GetData();
    IpgnViewReport* report = ViewReport();
    if (IsDataField()) {
        TpgnDataSet* ds = DataSet();
        if (ds->IsBlobField(DataField())) {
            ds->AssignBlobTo(DataField(), &FMemo);
        } else {
            FValue = ds->GetValue(DataField());
            QString text = FDisplayFormat.Kind() == fkText ? ds->GetDisplayText(DataField()) : FormatData(FValue);
            if (FHideZeros && isHiddenZero(FValue))
                text.clear();
            FMemo.SetText(text);
        }
    } else if (FAllowExpressions && report) {
        const QString s = FMemo.Text();
        const QString expanded = ExpandExpressions(s, *report);
        if (expanded != s)
            FMemo.SetText(expanded);
    }

    if (report)
        report->SetLocalValue(FValue);

    FHighlight.SetActive(false);
    if (report && !FHighlight.Condition().trimmed().isEmpty())
        FHighlight.SetActive(report->Calc(FHighlight.Condition()).toBool());

    if (FSuppressRepeated) {
        const QString text = FMemo.Text();
        if (FLastValue.isString() && FLastValue.toString() == text)
            FMemo.Clear();
        else
            FLastValue = text;
    }

    if (TpgnCustomMemoView* flowTo = FlowTo(); flowTo && flowTo != this) {
        InitPart();
        DrawPart();
        flowTo->SetText(PartMemo());
        flowTo->SetFirstParaRTL(RestInsideRightToLeft());
        flowTo->SetAllowExpressions(false);
    }
}

void TpgnCustomMemoView::AfterPrint()
{
    if (!IsDataField())
        FMemo.SetText(FSavedText);
    FFirstParaRTL = FSavedFirstParaRTL;
    TpgnStretcheable::AfterPrint();
}

QString TpgnCustomMemoView::GetComponentText()
{
    QString s = FMemo.Text();
    if (FAllowExpressions) {
        const qsizetype p = s.indexOf(QLatin1String("[TOTALPAGES]"), 0, Qt::CaseInsensitive);
        if (p >= 0)
            s.replace(p, 12, QString::number(FTotalPages));
    }
    return s;
}

// ---- splitting ----

void TpgnCustomMemoView::InitPart()
{
    FPart.Start(FMemo.Text());
    FFirstParaBreak = false;
    FLastParaBreak = false;
}

double TpgnCustomMemoView::DrawPart()
{
    // Measured as drawn: in the font Draw takes.
    const TpgnFont& font = UsedFont();
    TCanvas& c = MeasuringCanvas();
    BeginDraw(c, 1, 1, 0, 0);
    // Lines are fitted to the inside of the box: the text rectangle reaches a pixel past it, which
    // drawing clips to, and a line in that pixel would lose its bottom. (A text turned a quarter is
    // broken to that height, which must stay as drawing takes it.)
    QRectF room = OwnTextRect();
    if (!swapsSides(FRotation))
        room.setBottom(room.bottom() - 1);
    const QStringView rest = FPart.Rest();
    int n = 0;
    double h = 0;
    if (IsAdvancedRendererNeeded()) {
        const float lineHeight = static_cast<float>(FLineSpacing - font.Height());
        h = FPart.Measure(c, font, room, lineHeight, FRotation, FWordWrap, FAllowHTMLTags, n);
        // n is the 1-based index of the first line that does not fit: a paragraph's first line
        // counts from the line feed before it, which stays with this part; any other line from its
        // own first character, which goes to the rest.
        n = std::clamp(n, 0, static_cast<int>(rest.size()));
        if (n > 0 && rest[n - 1] != QLatin1Char('\n'))
            --n;
    } else {
        // The canvas draws the lines its measurer lays out, at the font's line spacing: the part
        // takes the lines whose bottoms lie in the box.
        h = FPart.MeasurePlain(c, font, room.width(), room.height(), FWordWrap, n);
    }
    // The part begins where the rest does, and keeps the direction of the paragraph it begins in.
    FFirstParaRTL = RestInsideRightToLeft();
    FMemo.SetText(rest.left(n).toString());
    FPart.Take(n);
    return h == 0 ? Height() : h + 2 * FGapY;
}

bool TpgnCustomMemoView::RestInsideRightToLeft() const
{
    const QStringView taken = FPart.Taken();
    const QStringView rest = FPart.Rest();
    if (rest.isEmpty() || taken.endsWith(QLatin1Char('\n')))
        return false;
    // All of the text: its first paragraph begins in it, unless the flag says otherwise.
    if (taken.isEmpty())
        return FFirstParaRTL;
    const qsizetype start = taken.lastIndexOf(QLatin1Char('\n')) + 1;
    // Inside the text's first paragraph, which the flag may say runs right to left.
    if (start == 0 && FFirstParaRTL)
        return true;
    const qsizetype end = rest.indexOf(QLatin1Char('\n'));
    const QString paragraph = taken.mid(start).toString() + rest.left(end < 0 ? rest.size() : end).toString();
    return platform::paragraphRightToLeft(platform::drawnText(paragraph));
}

// ---- property differences ----

QString TpgnCustomMemoView::Diff(TpgnComponent* AComponent)
{
    QString s = TpgnStretcheable::Diff(AComponent);
    const auto* t = dynamic_cast<const TpgnCustomMemoView*>(AComponent);
    auto floatAttr = [&](QLatin1StringView Name, double Value, double Template) {
        if (t && FloatDiff(Value, Template))
            appendAttribute(s, Name, rtl::shortestFloatText(Value));
    };
    if (t && FAutoWidth != t->FAutoWidth)
        appendAttribute(s, QLatin1StringView("AutoWidth"), boolText(FAutoWidth));
    floatAttr(QLatin1StringView("CharSpacing"), FCharSpacing, t ? t->FCharSpacing : 0);
    floatAttr(QLatin1StringView("GapX"), FGapX, t ? t->FGapX : 0);
    floatAttr(QLatin1StringView("GapY"), FGapY, t ? t->FGapY : 0);
    if (t && FHAlign != t->FHAlign)
        appendAttribute(s, QLatin1StringView("HAlign"), QString::number(static_cast<int>(FHAlign)));
    if (t && FHighlight.Active() != t->FHighlight.Active())
        appendAttribute(s, QLatin1StringView("Highlight.Active"), boolText(FHighlight.Active()));
    floatAttr(QLatin1StringView("LineSpacing"), FLineSpacing, t ? t->FLineSpacing : 0);

    QString text;
    if (FMemo.Count() == 1) {
        text = FMemo.Strings(0);
    } else if (FMemo.Count() > 1) {
        text = FMemo.Text();
        text.chop(2);
    }
    appendAttribute(s, QLatin1StringView("u"), pgnStrToXML(text));

    floatAttr(QLatin1StringView("ParagraphGap"), FParagraphGap, t ? t->FParagraphGap : 0);
    if (t && FRotation != t->FRotation)
        appendAttribute(s, QLatin1StringView("Rotation"), QString::number(FRotation));
    if (t && FRTLReading != t->FRTLReading)
        appendAttribute(s, QLatin1StringView("RTLReading"), boolText(FRTLReading));
    if (t && FUnderlines != t->FUnderlines)
        appendAttribute(s, QLatin1StringView("Underlines"), boolText(FUnderlines));
    if (t && FVAlign != t->FVAlign)
        appendAttribute(s, QLatin1StringView("VAlign"), QString::number(static_cast<int>(FVAlign)));
    if (t && FWordWrap != t->FWordWrap)
        appendAttribute(s, QLatin1StringView("WordWrap"), boolText(FWordWrap));
    if (t) {
        const TpgnFormat& f = FDisplayFormat;
        const TpgnFormat& tf = t->FDisplayFormat;
        if (f.Kind() != tf.Kind())
            appendAttribute(s, QLatin1StringView("DisplayFormat.Kind"), QString::number(static_cast<int>(f.Kind())));
        if (f.DecimalSeparator() != tf.DecimalSeparator())
            appendAttribute(s, QLatin1StringView("DisplayFormat.DecimalSeparator"),
                            pgnStrToXML(f.DecimalSeparator()));
        if (f.ThousandSeparator() != tf.ThousandSeparator())
            appendAttribute(s, QLatin1StringView("DisplayFormat.ThousandSeparator"),
                            pgnStrToXML(f.ThousandSeparator()));
        if (f.FormatStr() != tf.FormatStr())
            appendAttribute(s, QLatin1StringView("DisplayFormat.FormatStr"), pgnStrToXML(f.FormatStr()));
    }
    if (FFirstParaBreak)
        appendAttribute(s, QLatin1StringView("FirstParaBreak"), QStringLiteral("1"));
    if (FLastParaBreak)
        appendAttribute(s, QLatin1StringView("LastParaBreak"), QStringLiteral("1"));
    if (t ? FFirstParaRTL != t->FFirstParaRTL : FFirstParaRTL)
        appendAttribute(s, QLatin1StringView("FirstParaRTL"), boolText(FFirstParaRTL));
    // The next part of a split paragraph begins inside it.
    FFirstParaBreak = FLastParaBreak;
    FLastParaBreak = false;
    return s;
}

// ---- TpgnMemoView ----

const rtl::ClassInfo& TpgnMemoView::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnMemoView>(QStringLiteral("TpgnMemoView"), &TpgnCustomMemoView::staticClassInfo())
            .publish(QStringLiteral("AutoWidth"))
            .publish(QStringLiteral("AllowExpressions"))
            .publish(QStringLiteral("AllowHTMLTags"))
            .publish(QStringLiteral("CharSpacing"))
            .publish(QStringLiteral("Clipped"))
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("DataField"))
            .publish(QStringLiteral("DataSet"))
            .publish(QStringLiteral("DataSetName"))
            .publish(QStringLiteral("DisplayFormat"))
            .publish(QStringLiteral("ExpressionDelimiters"))
            .publish(QStringLiteral("FlowTo"))
            .publish(QStringLiteral("Font"))
            .publish(QStringLiteral("Frame"))
            .publish(QStringLiteral("GapX"))
            .publish(QStringLiteral("GapY"))
            .publish(QStringLiteral("HAlign"))
            .publish(QStringLiteral("HideZeros"))
            .publish(QStringLiteral("Highlight"))
            .publish(QStringLiteral("LineSpacing"))
            .publish(QStringLiteral("Memo"))
            .publish(QStringLiteral("ParagraphGap"))
            .publish(QStringLiteral("ParentFont"))
            .publish(QStringLiteral("Rotation"))
            .publish(QStringLiteral("RTLReading"))
            .publish(QStringLiteral("Style"))
            .publish(QStringLiteral("SuppressRepeated"))
            .publish(QStringLiteral("Underlines"))
            .publish(QStringLiteral("WordBreak"))
            .publish(QStringLiteral("WordWrap"))
            .publish(QStringLiteral("Wysiwyg"))
            .publish(QStringLiteral("VAlign"))
            .creatable()
            .build();
    return info;
}

TpgnMemoView::TpgnMemoView(rtl::Component* AOwner) : TpgnCustomMemoView(AOwner) {}

// ---- TpgnSysMemoView ----

const rtl::ClassInfo& TpgnSysMemoView::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnSysMemoView>(QStringLiteral("TpgnSysMemoView"),
                                           &TpgnCustomMemoView::staticClassInfo())
            .publish(QStringLiteral("AutoWidth"))
            .publish(QStringLiteral("CharSpacing"))
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("DisplayFormat"))
            .publish(QStringLiteral("Font"))
            .publish(QStringLiteral("Frame"))
            .publish(QStringLiteral("GapX"))
            .publish(QStringLiteral("GapY"))
            .publish(QStringLiteral("HAlign"))
            .publish(QStringLiteral("HideZeros"))
            .publish(QStringLiteral("Highlight"))
            .publish(QStringLiteral("Memo"))
            .publish(QStringLiteral("ParentFont"))
            .publish(QStringLiteral("Rotation"))
            .publish(QStringLiteral("RTLReading"))
            .publish(QStringLiteral("Style"))
            .publish(QStringLiteral("SuppressRepeated"))
            .publish(QStringLiteral("VAlign"))
            .publish(QStringLiteral("WordWrap"))
            .creatable()
            .build();
    return info;
}

TpgnSysMemoView::TpgnSysMemoView(rtl::Component* AOwner) : TpgnCustomMemoView(AOwner) {}

QString TpgnSysMemoView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obSysText"));
}
