/*
 * Turns each drawing call on a TCanvas into one line of text appended to a list. The free
 * functions format the parts of a line: numbers, points, rectangles, colours, dash styles,
 * alignments and fonts. RecordingCanvas overrides the drawing calls and the state hooks of
 * TCanvas, and builds each line from the call's arguments and the canvas's current stroke, fill or
 * font at the time of the call. Drawing calls go through add, which appends a non-default opacity.
 * Clearing, matrix, save, restore and clip lines are appended directly and never carry one. Tests
 * read log() or text(), and clearLog() empties the list between steps.
 */
#pragma once

// A canvas that draws nothing and logs every call as one line of text with the state it uses, so
// drawing tests compare tables of exact coordinates:
//   line 10.5,20.5 10.5,70.5 w=1 #FF000000 solid          (" round" added for round caps,
//                                                         " roundjoin"/" beveljoin" for joins)
//   fillrect 10,20 110,70 #FFFFFFFF                 (rectangles as left,top right,bottom)
//   rect 10,20 111,71 r=10,10 w=1 #FF000000 dash
//   fillellipse / ellipse, fillpolygon / polygon x,y x,y ...
//   bitmap 200x100 0,0 200,100 -> 10,20 110,70 fast
//   text 10,20 110,70 "Total" wrap leading,center Arial 13.333333333333334 bold #FF000000 (" rtl")
//   widget QPushButton 10,20 85,45
//   save 0 / restore 0 (depth), matrix 1,0,0,1,10,20 (m11,m12,m21,m22,dx,dy), clip 10,20 110,70
//   exclude 10,20 110,70, cliprects 0,0 10,10; 20,20 30,30, resetclip, clearrect 10,20 110,70 #00000000
//   fillpath / path M 0,0 L 10,0 C 15,0 20,5 20,10  (move, line, cubic: its two controls and end)
// A fill of kind bkNone shows as "none"; an opacity other than 1 is added as " op=0.5". Numbers
// are the shortest text that reads back to the same double, with a point.

#include "platform/Canvas.h"

#include <QStringList>
#include <QWidget>

#include <charconv>
#include <memory>

namespace testsupport {

inline QString canvasNumber(double Value)
{
    if (Value == 0)
        return QStringLiteral("0"); // -0 too
    char buffer[64];
    // to_chars with no format or precision writes the shortest text that reads back to the same
    // double, so 0.5 gives "0.5" and 10 gives "10"; 64 characters hold any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

inline QString canvasPoint(const QPointF& P)
{
    return canvasNumber(P.x()) + u',' + canvasNumber(P.y());
}

inline QString canvasRect(const QRectF& R)
{
    // QRectF's right() and bottom() are x plus width and y plus height, so a rectangle at 10,20 of
    // 100 by 50 prints as "10,20 110,70".
    return canvasPoint(R.topLeft()) + u' ' + canvasPoint(QPointF(R.right(), R.bottom()));
}

inline QString canvasColor(TAlphaColor Color)
{
    // The colour is padded to eight hexadecimal digits and upper-cased, so 0xFF000000 prints
    // "#FF000000" and 0 prints "#00000000".
    return QStringLiteral("#%1").arg(Color, 8, 16, QLatin1Char('0')).toUpper();
}

inline QString canvasDash(const TCanvasStroke& Stroke)
{
    switch (Stroke.Dash) {
    case sdSolid: return QStringLiteral("solid");
    case sdDash: return QStringLiteral("dash");
    case sdDot: return QStringLiteral("dot");
    case sdDashDot: return QStringLiteral("dashdot");
    case sdDashDotDot: return QStringLiteral("dashdotdot");
    case sdAltDot: return QStringLiteral("altdot");
    case sdSquare: return QStringLiteral("square");
    case sdCustom: break;
    }
    // A Dash value outside the named cases prints as "dash" and its number; sdCustom prints its
    // lengths and then DashOffset after "@", so lengths 3 and 1 at offset 0 give "custom(3,1@0)".
    if (Stroke.Dash != sdCustom)
        return QStringLiteral("dash%1").arg(static_cast<int>(Stroke.Dash));
    QStringList parts;
    for (double d : Stroke.CustomDash)
        parts << canvasNumber(d);
    return QStringLiteral("custom(%1@%2)").arg(parts.join(u','), canvasNumber(Stroke.DashOffset));
}

inline QString canvasAlign(TTextAlign Align)
{
    switch (Align) {
    case TTextAlign::Leading: return QStringLiteral("leading");
    case TTextAlign::Trailing: return QStringLiteral("trailing");
    case TTextAlign::Center: break;
    }
    // Center, and any value outside the listed ones, prints as "center".
    return QStringLiteral("center");
}

inline QString canvasFont(const TCanvasFont& Font)
{
    QString text = Font.Family + u' ' + canvasNumber(Font.Size);
    static const char* const names[] = {"bold", "italic", "underline", "strikeout"};
    // Style value i prints names[i], so value 0 prints "bold"; only the first four style values
    // are ever written.
    for (int i = 0; i < 4; ++i)
        if (Font.Style.Contains(static_cast<TFontStyle>(i)))
            text += u' ' + QLatin1String(names[i]);
    return text;
}

// A TCanvas that measures text with Measurer, or with the default measurer when none is given, and
// reports AWidth by AHeight as its device's size.
class RecordingCanvas : public TCanvas
{
public:
    // Width and Height are what the canvas reports as its device's size.
    explicit RecordingCanvas(std::shared_ptr<platform::TextMeasurer> Measurer = nullptr, int AWidth = 1000,
                             int AHeight = 1000)
        : TCanvas(Measurer ? std::move(Measurer) : platform::defaultTextMeasurer()), FWidth(AWidth), FHeight(AHeight)
    {}

    // The calls so far, one line each.
    const QStringList& log() const { return FLog; }
    // The calls so far, each line ended by a line feed.
    QString text() const
    {
        // Every line ends with a line feed, the last included; an empty log gives an empty text.
        QString t;
        for (const QString& line : FLog)
            t += line + u'\n';
        return t;
    }
    void clearLog() { FLog.clear(); }

    void DrawLine(const QPointF& P1, const QPointF& P2, double AOpacity = 1) override
    {
        // The stroke is read when the call is made, so a stroke changed between two calls shows
        // only in the later line.
        add(QStringLiteral("line ") + canvasPoint(P1) + u' ' + canvasPoint(P2) + u' ' + stroke(), AOpacity);
    }
    void FillRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity = 1) override
    {
        add(QStringLiteral("fillrect ") + canvasRect(ARect) + radii(XRadius, YRadius) + u' ' + fill(), AOpacity);
    }
    void DrawRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity = 1) override
    {
        add(QStringLiteral("rect ") + canvasRect(ARect) + radii(XRadius, YRadius) + u' ' + stroke(), AOpacity);
    }
    void FillEllipse(const QRectF& ARect, double AOpacity = 1) override
    {
        add(QStringLiteral("fillellipse ") + canvasRect(ARect) + u' ' + fill(), AOpacity);
    }
    void DrawEllipse(const QRectF& ARect, double AOpacity = 1) override
    {
        add(QStringLiteral("ellipse ") + canvasRect(ARect) + u' ' + stroke(), AOpacity);
    }
    void FillPolygon(const QPolygonF& Points, double AOpacity = 1) override
    {
        add(QStringLiteral("fillpolygon ") + points(Points) + u' ' + fill(), AOpacity);
    }
    void DrawPolygon(const QPolygonF& Points, double AOpacity = 1) override
    {
        add(QStringLiteral("polygon ") + points(Points) + u' ' + stroke(), AOpacity);
    }
    using TCanvas::DrawBitmap;
    void DrawBitmap(const QImage& Bitmap, const QRectF& SrcRect, const QRectF& DstRect, double AOpacity,
                    bool HighSpeed) override
    {
        // A 200 by 100 bitmap drawn with HighSpeed gives "bitmap 200x100 ... fast", and without it
        // "smooth".
        add(QStringLiteral("bitmap %1x%2 ").arg(Bitmap.width()).arg(Bitmap.height()) + canvasRect(SrcRect) +
                QStringLiteral(" -> ") + canvasRect(DstRect) +
                (HighSpeed ? QStringLiteral(" fast") : QStringLiteral(" smooth")),
            AOpacity);
    }
    void FillText(const QRectF& ARect, const QString& AText, bool WordWrap, double AOpacity, TTextAlign ATextAlign,
                  TTextAlign AVTextAlign = TTextAlign::Center, TFillTextFlags Flags = {}) override
    {
        // The font and fill come from the canvas's current state, not from the call; the flags add
        // " rtl" and then " rtl-first", in that order.
        add(QStringLiteral("text ") + canvasRect(ARect) + QStringLiteral(" \"") + AText + QStringLiteral("\" ") +
                (WordWrap ? QStringLiteral("wrap ") : QStringLiteral("nowrap ")) + canvasAlign(ATextAlign) + u',' +
                canvasAlign(AVTextAlign) + u' ' + canvasFont(Font()) + u' ' + fill() +
                (Flags.Contains(ftRightToLeft) ? QStringLiteral(" rtl") : QString()) +
                (Flags.Contains(ftFirstParagraphRightToLeft) ? QStringLiteral(" rtl-first") : QString()),
            AOpacity);
    }
    void DrawWidget(QWidget& Widget, const QRectF& ARect, double AOpacity = 1) override
    {
        add(QStringLiteral("widget ") + QLatin1String(Widget.metaObject()->className()) + u' ' + canvasRect(ARect),
            AOpacity);
    }
    using TCanvas::DrawRect;
    using TCanvas::FillRect;
    void ClearRect(const QRectF& ARect, TAlphaColor Color = 0) override
    {
        // Written directly, without add, so a clearing line never carries an opacity; the default
        // colour 0 prints "#00000000".
        FLog << QStringLiteral("clearrect ") + canvasRect(ARect) + u' ' + canvasColor(Color);
    }
    void FillPath(const QPainterPath& Path, double AOpacity = 1) override
    {
        add(QStringLiteral("fillpath ") + pathText(Path) + u' ' + fill(), AOpacity);
    }
    void DrawPath(const QPainterPath& Path, double AOpacity = 1) override
    {
        add(QStringLiteral("path ") + pathText(Path) + u' ' + stroke(), AOpacity);
    }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

protected:
    void DoSetMatrix(const QTransform& M) override
    {
        // The whole matrix is written, so a translation by 10,20 gives "matrix 1,0,0,1,10,20".
        FLog << QStringLiteral("matrix ") + canvasNumber(M.m11()) + u',' + canvasNumber(M.m12()) + u',' +
                    canvasNumber(M.m21()) + u',' + canvasNumber(M.m22()) + u',' + canvasNumber(M.dx()) + u',' +
                    canvasNumber(M.dy());
    }
    // The save line writes SavedStateCount() less one, and the restore line writes
    // SavedStateCount() unchanged.
    void DoSaveState() override { FLog << QStringLiteral("save %1").arg(SavedStateCount() - 1); }
    void DoRestoreState() override { FLog << QStringLiteral("restore %1").arg(SavedStateCount()); }
    void DoIntersectClipRect(const QRectF& Rect) override { FLog << QStringLiteral("clip ") + canvasRect(Rect); }
    void DoExcludeClipRect(const QRectF& Rect) override { FLog << QStringLiteral("exclude ") + canvasRect(Rect); }
    void DoSetClipRects(const QList<QRectF>& Rects) override
    {
        QStringList parts;
        for (const QRectF& r : Rects)
            parts << canvasRect(r);
        // An empty list still writes "cliprects " with its trailing space.
        FLog << QStringLiteral("cliprects ") + parts.join(QStringLiteral("; "));
    }
    void DoResetClipRect() override { FLog << QStringLiteral("resetclip"); }

private:
    QString stroke() const
    {
        // A cap other than scRound and a join other than sjRound or sjBevel add nothing, so a
        // plain solid stroke of width 1 ends at "solid".
        return QStringLiteral("w=") + canvasNumber(Stroke().Thickness) + u' ' + canvasColor(Stroke().Color) + u' ' +
               canvasDash(Stroke()) + (Stroke().Cap == scRound ? QStringLiteral(" round") : QString()) +
               (Stroke().Join == sjRound   ? QStringLiteral(" roundjoin")
                : Stroke().Join == sjBevel ? QStringLiteral(" beveljoin")
                                           : QString());
    }
    // Any fill kind other than bkNone shows only its colour.
    QString fill() const { return Fill().Kind == bkNone ? QStringLiteral("none") : canvasColor(Fill().Color); }
    static QString radii(double X, double Y)
    {
        // The radii are left out only when both are zero; radii 10 and 0 give " r=10,0".
        return X == 0 && Y == 0 ? QString() : QStringLiteral(" r=") + canvasNumber(X) + u',' + canvasNumber(Y);
    }
    static QString points(const QPolygonF& Points)
    {
        QStringList parts;
        for (const QPointF& p : Points)
            parts << canvasPoint(p);
        return parts.join(u' ');
    }
    static QString pathText(const QPainterPath& Path)
    {
        QStringList parts;
        for (int i = 0; i < Path.elementCount(); ++i) {
            const QPainterPath::Element e = Path.elementAt(i);
            // Qt stores a cubic as a CurveToElement holding the first control point, followed by
            // two CurveToDataElements for the second control point and the end; data elements add
            // their point without a letter, so one cubic reads "C 15,0 20,5 20,10".
            switch (e.type) {
            case QPainterPath::MoveToElement: parts << QStringLiteral("M"); break;
            case QPainterPath::LineToElement: parts << QStringLiteral("L"); break;
            case QPainterPath::CurveToElement: parts << QStringLiteral("C"); break;
            case QPainterPath::CurveToDataElement: break;
            }
            parts << canvasPoint(QPointF(e.x, e.y));
        }
        return parts.join(u' ');
    }
    void add(const QString& Line, double AOpacity)
    {
        // The opacity is compared exactly with 1; any other value, such as 0.5, is appended as "
        // op=0.5".
        FLog << (AOpacity == 1 ? Line : Line + QStringLiteral(" op=") + canvasNumber(AOpacity));
    }

    int FWidth;
    int FHeight;
    QStringList FLog;
};

} // namespace testsupport
