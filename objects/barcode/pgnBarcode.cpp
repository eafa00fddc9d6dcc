#include "objects/barcode/pgnBarcode.h"

#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "objects/pgnErrorText.h"
#include "rtl/CodePage.h"
#include "rtl/Rounding.h"

#include <exception>

namespace {

bool turned(int Rotation)
{
    return Rotation != 0 && Rotation != 180;
}

// Room beside the bars for the digits EAN-13 and UPC print outside them.
int leadingMargin(TpgnBarcodeType Typ)
{
    return Typ == bcCodeEAN13 || Typ == bcCodeUPC_A ? 8 : 0;
}

int trailingMargin(TpgnBarcodeType Typ)
{
    return Typ == bcCodeUPC_A || Typ == bcCodeUPC_E0 || Typ == bcCodeUPC_E1 ? 9 : 0;
}

// Whether a turned symbol starts at the box's far end: turned 90 degrees it reads from the bottom
// up, turned 180 from the right to the left.
bool startsAtFarEnd(int Rotation)
{
    return Rotation == 90 || Rotation == 180;
}

int roundToInt(double Value)
{
    return static_cast<int>(rtl::roundHalfEven(Value));
}

} // namespace

const rtl::EnumInfo& TpgnBrushKindInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TBrushKind"),
                                    {QStringLiteral("bkNone"), QStringLiteral("bkSolid"), QStringLiteral("bkGradient"),
                                     QStringLiteral("bkBitmap"), QStringLiteral("bkResource")});
    return info;
}

const rtl::ClassInfo& TpgnBarCodeView::staticClassInfo()
{
    using C = TpgnBarCodeView;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnBarCodeView"), &TpgnView::staticClassInfo())
            .enumeration(QStringLiteral("BarType"), &C::BarType, &C::SetBarType, TpgnBarcodeTypeInfo())
            .def(bcCode39)
            .enumeration(QStringLiteral("BrushStyle"), &C::BrushStyle, &C::SetBrushStyle, TpgnBrushKindInfo())
            .def(bkSolidBrush)
            .boolean(QStringLiteral("CalcCheckSum"), &C::CalcCheckSum, &C::SetCalcCheckSum)
            .def(0)
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("Cursor"))
            .publish(QStringLiteral("DataField"))
            .publish(QStringLiteral("DataSet"))
            .publish(QStringLiteral("DataSetName"))
            .string(QStringLiteral("Expression"), &C::Expression, &C::SetExpression)
            .publish(QStringLiteral("Frame"))
            .enumeration(QStringLiteral("HAlign"), &C::HAlign, &C::SetHAlign, TpgnHAlignInfo())
            .def(haLeft)
            .integer(QStringLiteral("Rotation"), &C::Rotation, &C::SetRotation)
            .def(0)
            .boolean(QStringLiteral("ShowText"), &C::ShowText, &C::SetShowText)
            .def(1)
            .publish(QStringLiteral("TagStr"))
            .string(QStringLiteral("Text"), &C::Text, &C::SetText)
            .storedIf([](const C&) { return true; }) // also when empty: a new object has a text
            .publish(QStringLiteral("URL"))
            .float64(QStringLiteral("WideBarRatio"), &C::WideBarRatio, &C::SetWideBarRatio)
            .float64(QStringLiteral("Zoom"), &C::Zoom, &C::SetZoom)
            .publish(QStringLiteral("Font"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnBarCodeObject::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnBarCodeObject>(QStringLiteral("TpgnBarCodeObject"), &rtl::Component::staticClassInfo())
            .creatable()
            .build();
    return info;
}

TpgnBarCodeView::TpgnBarCodeView(rtl::Component* AOwner)
    : TpgnView(AOwner), FBarCode(std::make_unique<TpgnBarcode>(nullptr)), FText(QStringLiteral("12345678"))
{
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(9);
    // A new object is as long as its symbol, so it reads back as it was written.
    FitToSymbol();
}

TpgnBarCodeView::~TpgnBarCodeView() = default;

QString TpgnBarCodeView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obBarC"));
}

void TpgnBarCodeView::FontChanged(rtl::Persistent* Sender)
{
    TpgnView::FontChanged(Sender);
    BcFontChanged(Sender);
}

void TpgnBarCodeView::BcFontChanged(rtl::Persistent*)
{
    if (Font()->Size() > 9)
        Font()->SetSize(9);
}

void TpgnBarCodeView::SetRotation(int Value)
{
    if (Value >= 0 && Value <= 44)
        FRotation = 0;
    else if (Value >= 45 && Value <= 135)
        FRotation = 90;
    else if (Value >= 136 && Value <= 224)
        FRotation = 180;
    else if (Value >= 225 && Value <= 315)
        FRotation = 270;
    else
        FRotation = 0;
    SymbolChanged();
}

void TpgnBarCodeView::GetData()
{
    TpgnView::GetData();
    if (IsDataField()) {
        FText = rtl::varToStr(DataSet()->GetValue(DataField()));
    } else if (!FExpression.isEmpty()) {
        if (IpgnViewReport* report = ViewReport())
            FText = rtl::varToStr(report->Calc(FExpression));
    }
    // Whatever changed before the band is laid out (the record's text, a script's settings), the
    // band takes the size the page will show.
    FitToSymbol();
}

void TpgnBarCodeView::Loaded()
{
    TpgnView::Loaded();
    FitToSymbol();
}

void TpgnBarCodeView::SymbolChanged()
{
    if (!IsLoading())
        FitToSymbol();
}

// The length along the bars is always the symbol's (or, after a refused text, the one kept), so
// a length set to the one the object has fits nothing: the engine puts each band's objects back
// after every record, and most lists' symbols are as long as the last record's.
void TpgnBarCodeView::SetWidth(double Value)
{
    const bool unchanged = Value == Width();
    TpgnView::SetWidth(Value);
    if (!turned(FRotation) && !unchanged)
        SymbolChanged();
}

void TpgnBarCodeView::SetHeight(double Value)
{
    const bool unchanged = Value == Height();
    TpgnView::SetHeight(Value);
    if (turned(FRotation) && !unchanged)
        SymbolChanged();
}

void TpgnBarCodeView::FitToSymbol()
{
    // A zoom of (nearly) nothing is taken back to 1 before anything is sized by it.
    if (!(FZoom >= 0.0001))
        FZoom = 1.0;
    // The settings the symbol's encoding reads: the generator encodes again only when one differs
    // from its last encoding's, so a length set from outside is put back without encoding.
    TpgnBarcode& bc = *FBarCode;
    bc.SetAngle(FRotation);
    bc.SetCheckSum(FCalcCheckSum);
    bc.SetTyp(FBarType);
    bc.SetRatio(FWideBarRatio);
    bc.SetText(rtl::stringToAnsi(FText));

    const double oldWidth = Width();
    FErrorText.clear();
    try {
        const double size =
            (static_cast<double>(bc.GetWidth()) + leadingMargin(FBarType) + trailingMargin(FBarType)) * FZoom;
        if (turned(FRotation))
            TpgnView::SetHeight(size);
        else
            TpgnView::SetWidth(size);
    } catch (const rtl::Exception& e) {
        bc.SetText("12345678");
        FErrorText = e.message();
    } catch (const std::exception& e) {
        bc.SetText("12345678");
        FErrorText = QString::fromLocal8Bit(e.what());
    }
    if (FHAlign == haRight)
        SetLeft(Left() + oldWidth - Width());
    else if (FHAlign == haCenter)
        SetLeft(Left() + (oldWidth - Width()) / 2);
}

void TpgnBarCodeView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    FitToSymbol();
    // What only drawing reads: the text's font and the colours.
    TpgnBarcode& bc = *FBarCode;
    QFont font = bc.Font();
    Font()->AssignToFont(font);
    if (font.pointSizeF() * FZoom > 0)
        font.setPointSizeF(font.pointSizeF() * FZoom);
    bc.SetFont(font);
    bc.SetFontColor(Font()->Color());
    bc.SetColor(Color() == 0 ? TAlphaColor(0xFFFFFFFF) : Color());
    const int leading = leadingMargin(FBarType);
    const int trailing = trailingMargin(FBarType);

    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (FBrushStyle != bkNoneBrush)
        DrawBackground();
    // The side margins grow with Zoom as the object does, so the bars get exactly the symbol's
    // zoomed width and whole modules stay whole. Margins, bars and the digits under them lie along
    // the bars, and take the canvas's scale in that direction: a canvas may scale X and Y apart.
    // Each margin lies at the end where the symbol starts or ends as turned, so the digits printed
    // beside the bars stay in the box.
    const double along = turned(FRotation) ? ScaleY : ScaleX;
    const int lead = roundToInt(leading * FZoom * along);
    const int trail = roundToInt(trailing * FZoom * along);
    const int before = startsAtFarEnd(FRotation) ? trail : lead;
    const int after = startsAtFarEnd(FRotation) ? lead : trail;
    QRect area = turned(FRotation) ? QRect(QPoint(X(), Y() + before), QPoint(X1(), Y1() - after))
                                   : QRect(QPoint(X() + before, Y()), QPoint(X1() - after, Y1()));
    // QRect's right and bottom are inclusive: the rectangle spans exactly X..X1 and Y..Y1.
    area.setRight(area.right() - 1);
    area.setBottom(area.bottom() - 1);
    if (FErrorText.isEmpty()) {
        // Each encoding starts from the object's own text (an encoding may extend it).
        bc.SetText(rtl::stringToAnsi(FText));
        bc.DrawBarcode(Canvas, area, FShowText, static_cast<float>(along));
    } else {
        pgnDrawErrorText(Canvas, *this, FErrorText);
    }
    DrawFrame();
}

TpgnRectF TpgnBarCodeView::GetRealBounds()
{
    // Sized as drawn; the generator's text is then the encoded one, check digits and all.
    FitToSymbol();
    TBitmap bitmap(1, 1);
    TpgnRectF r = TpgnView::GetRealBounds();
    double first = 0;
    double second = 0;
    if (!turned(FRotation)) {
        TCanvas& canvas = bitmap.Canvas();
        Font()->AssignToCanvas(canvas);
        const double width = canvas.TextWidth(rtl::ansiToString(FBarCode->Text()));
        if (width > 1)
            first = second = rtl::roundHalfEven((width - 1) / 2) + 2;
    }
    if (FBarType == bcCodeEAN13 || FBarType == bcCodeUPC_A)
        first = 8;
    if (FBarType == bcCodeUPC_A || FBarType == bcCodeUPC_E0 || FBarType == bcCodeUPC_E1)
        second = 8;
    switch (FRotation) {
    case 90:
        r.Bottom += first;
        r.Top -= second;
        break;
    case 180:
        r.Left -= second;
        r.Right += first;
        break;
    case 270:
        r.Bottom += second;
        r.Top -= first;
        break;
    default:
        r.Left -= first;
        r.Right += second;
        break;
    }
    return r;
}

void pgnBarcodeRegister()
{
    rtl::registerClass(TpgnBarCodeObject::staticClassInfo());
    pgnObjects().RegisterObject1(&TpgnBarCodeView::staticClassInfo(), QImage(), QString(), QString(), 0, 123, {});
}

void pgnBarcodeUnregister()
{
    pgnObjects().Unregister(&TpgnBarCodeView::staticClassInfo());
}
