/*
 * A check box report object. Enum infos and class info publish its styles, colour, state and data
 * binding. The view draws background, mark and frame in that order, and the mark is chosen from
 * Checked together with the check or uncheck style. GetData takes Checked from the bound data
 * field or else from an expression. Registration puts the component class into the class registry
 * and the view into the object registry, and only the view is taken out again.
 */
#include "objects/pgnChBox.h"

#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"

#include <algorithm>

const rtl::EnumInfo& TpgnCheckStyleInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnCheckStyle"),
                                    {QStringLiteral("csCross"), QStringLiteral("csCheck"),
                                     QStringLiteral("csLineCross"), QStringLiteral("csPlus")});
    return info;
}

const rtl::EnumInfo& TpgnUncheckStyleInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnUncheckStyle"),
                                    {QStringLiteral("usEmpty"), QStringLiteral("usCross"),
                                     QStringLiteral("usLineCross"), QStringLiteral("usMinus")});
    return info;
}

const rtl::ClassInfo& TpgnCheckBoxView::staticClassInfo()
{
    using C = TpgnCheckBoxView;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnCheckBoxView"), &TpgnView::staticClassInfo())
            .enumeration(QStringLiteral("BrushStyle"), &C::BrushStyle, &C::SetBrushStyle, TpgnBrushKindInfo())
            .integer(
                QStringLiteral("CheckColor"), [](const C& v) { return static_cast<qint32>(v.CheckColor()); },
                &C::SetCheckColor, QStringLiteral("TAlphaColor"))
            .def(static_cast<qint32>(0xFF000000))
            .boolean(QStringLiteral("Checked"), &C::Checked, &C::SetChecked)
            .def(1)
            .enumeration(QStringLiteral("CheckStyle"), &C::CheckStyle, &C::SetCheckStyle, TpgnCheckStyleInfo())
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("Cursor"))
            .publish(QStringLiteral("DataField"))
            .publish(QStringLiteral("DataSet"))
            .publish(QStringLiteral("DataSetName"))
            .string(QStringLiteral("Expression"), &C::Expression, &C::SetExpression)
            .publish(QStringLiteral("Frame"))
            .publish(QStringLiteral("TagStr"))
            .enumeration(QStringLiteral("UncheckStyle"), &C::UncheckStyle, &C::SetUncheckStyle, TpgnUncheckStyleInfo())
            .def(usEmpty)
            .publish(QStringLiteral("URL"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnCheckBoxObject::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnCheckBoxObject>(QStringLiteral("TpgnCheckBoxObject"), &rtl::Component::staticClassInfo())
            .creatable()
            .build();
    return info;
}

TpgnCheckBoxView::TpgnCheckBoxView(rtl::Component* AOwner) : TpgnView(AOwner)
{
    FChecked = true;
    // Square by default, with equal width and height.
    SetHeight(5 * pg01cm);
    SetWidth(5 * pg01cm);
    // Matches the published CheckColor default.
    FCheckColor = 0xFF000000;
}

QString TpgnCheckBoxView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obChBox"));
}

void TpgnCheckBoxView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawBackground();
    // The mark spans the object's rectangle from corner (X, Y) to corner (X1, Y1).
    DrawCheck(QRectF(QPointF(X(), Y()), QPointF(X1(), Y1())));
    DrawFrame();
}

void TpgnCheckBoxView::DrawCheck(const QRectF& ARect)
{
    // Without a canvas no mark is drawn.
    if (!Canvas())
        return;
    TCanvas& canvas = *Canvas();
    const double L = ARect.left();
    const double T = ARect.top();
    const double R = ARect.right();
    const double B = ARect.bottom();
    const double W = R - L;
    const double H = B - T;
    // The smaller side sets the size of the drawn marks, keeping them square about the centre; a
    // 40 by 20 box gives m = 20 and a stroke of about 3.3.
    const double m = std::min(W, H);
    const double cx = L + W / 2;
    const double cy = T + H / 2;

    enum { None, Check, Cross, LineCross, Plus, Minus } mark = None;
    // The checked and unchecked styles map onto one shared set of marks; for example, csCross and
    // usCross both draw Cross.
    if (FChecked) {
        switch (FCheckStyle) {
        case csCross: mark = Cross; break;
        case csCheck: mark = Check; break;
        case csLineCross: mark = LineCross; break;
        case csPlus: mark = Plus; break;
        }
    } else {
        switch (FUncheckStyle) {
        case usEmpty: mark = None; break;
        case usCross: mark = Cross; break;
        case usLineCross: mark = LineCross; break;
        case usMinus: mark = Minus; break;
        }
    }
    if (mark == None)
        return;

    canvas.SetStrokeColor(FCheckColor);
    canvas.SetStrokeDash(sdSolid);
    // The drawn marks scale with the box and get round ends; the ruled ones keep the frame's
    // width and whatever cap the canvas has.
    if (mark == Check || mark == Cross) {
        canvas.SetStrokeCap(scRound);
        canvas.SetStrokeThickness(m / 6);
    } else {
        canvas.SetStrokeThickness(FrameWidth());
    }
    switch (mark) {
    case Check:
        // For a box from 0 to 60, m = 60 and cx = cy = 30. The strokes run from (18, 40) to (30,
        // 50) and on to (50, 18).
        canvas.DrawLine(QPointF(cx - m / 5, cy + m / 6), QPointF(cx, B - m / 6), 1);
        canvas.DrawLine(QPointF(cx, B - m / 6), QPointF(cx + m / 3, cy - m / 5), 1);
        break;
    case Cross:
        // Two diagonals within a quarter of m of the centre; their left ends are pulled inward by
        // m/20 and m/16.
        canvas.DrawLine(QPointF(cx - m / 4 + m / 20, cy - m / 4), QPointF(cx + m / 4, cy + m / 4), 1);
        canvas.DrawLine(QPointF(cx - m / 4 + m / 16, cy + m / 4), QPointF(cx + m / 4, cy - m / 4), 1);
        break;
    case LineCross:
        // Corner-to-corner lines over the whole rectangle.
        canvas.DrawLine(QPointF(L, T), QPointF(R, B), 1);
        canvas.DrawLine(QPointF(L, B), QPointF(R, T), 1);
        break;
    case Plus:
        // The insets of 3 on the left and top and 2 on the right and bottom are in canvas units
        // and do not scale with the box.
        canvas.DrawLine(QPointF(L + 3, cy), QPointF(R - 2, cy), 1);
        canvas.DrawLine(QPointF(cx, T + 3), QPointF(cx, B - 2), 1);
        break;
    case Minus:
        // The same horizontal line as Plus, without the vertical one.
        canvas.DrawLine(QPointF(L + 3, cy), QPointF(R - 2, cy), 1);
        break;
    case None:
        break;
    }
}

void TpgnCheckBoxView::GetData()
{
    // The base data step runs before Checked is read.
    TpgnView::GetData();
    if (IsDataField()) {
        const rtl::Variant value = DataSet()->GetValue(DataField());
        // A null or empty field value leaves the box unchecked; any other value goes through
        // toBool.
        FChecked = value.isNullOrEmpty() ? false : value.toBool();
    } else if (!FExpression.isEmpty()) {
        // The expression is used only when there is no data field. Without a report, Checked keeps
        // its previous value.
        if (IpgnViewReport* report = ViewReport())
            FChecked = report->Calc(FExpression).toBool();
    }
}

void pgnChBoxRegister()
{
    rtl::registerClass(TpgnCheckBoxObject::staticClassInfo());
    pgnObjects().RegisterObject1(&TpgnCheckBoxView::staticClassInfo(), QImage(), QString(), QString(), 0, 116, {});
}

void pgnChBoxUnregister()
{
    // Only the view leaves the object registry; TpgnCheckBoxObject stays in the class registry.
    pgnObjects().Unregister(&TpgnCheckBoxView::staticClassInfo());
}
