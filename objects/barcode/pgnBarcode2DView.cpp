/*
 * Keeps the 2D barcode view's size tied to the symbol it owns and draws that symbol. FBarCode
 * holds the symbol, and FProp holds the property object, which points into that symbol; SetBarType
 * replaces both together. Each symbol setting, font change or shadow change runs SymbolChanged,
 * which refits the view unless it is loading. Loaded, GetData and Draw call FitToSymbol directly,
 * so Width and Height always follow the symbol's zoomed size, its rotation and the frame's shadow.
 */
#include "objects/barcode/pgnBarcode2DView.h"

#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "objects/pgnErrorText.h"
#include "rtl/Rounding.h"

#include <algorithm>
#include <exception>

namespace {

// Snaps an angle in degrees to the quarter turn the drawing uses. For example, 30 gives 0, 100
// gives 90, 200 gives 180 and 300 gives 270; negative angles and anything above 315, such as 350,
// give 0.
int snapRotation(int Value)
{
    if (Value >= 0 && Value <= 44)
        return 0;
    if (Value >= 45 && Value <= 135)
        return 90;
    if (Value >= 136 && Value <= 224)
        return 180;
    if (Value >= 225 && Value <= 315)
        return 270;
    return 0;
}

} // namespace

// The names are listed in TpgnBarcode2DType's order, so the name at index i reads back as value i.
// The third name is bcCodeQR, while the enumerator is bc_QR.
const rtl::EnumInfo& TpgnBarcode2DTypeInfo()
{
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnBarcodeType"),
        {QStringLiteral("bc_datamatrix"), QStringLiteral("bc_PDF417"), QStringLiteral("bcCodeQR")});
    return info;
}

const rtl::ClassInfo& TpgnBarcode2DView::staticClassInfo()
{
    using C = TpgnBarcode2DView;
    // Built once. The property order is the load order, so BarType is read before BarProperties
    // and Text, and those two land in the symbol of the loaded kind.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnBarcode2DView"), &TpgnView::staticClassInfo())
            .string(QStringLiteral("Expression"), &C::Expression, &C::SetExpression)
            .enumeration(QStringLiteral("BarType"), &C::BarType, &C::SetBarType, TpgnBarcode2DTypeInfo())
            .subObject(QStringLiteral("BarProperties"), &C::Prop, &C::SetProp, TUniqueProp::staticClassInfo())
            .enumeration(QStringLiteral("BrushStyle"), &C::BrushStyle, &C::SetBrushStyle, TpgnBrushKindInfo())
            .def(bkSolidBrush)
            .publish(QStringLiteral("Color"))
            .publish(QStringLiteral("Cursor"))
            .publish(QStringLiteral("DataField"))
            .publish(QStringLiteral("DataSet"))
            .publish(QStringLiteral("DataSetName"))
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
            .float64(QStringLiteral("Zoom"), &C::Zoom, &C::SetZoom)
            .publish(QStringLiteral("Font"))
            .boolean(QStringLiteral("FontScaled"), &C::FontScaled, &C::SetFontScaled)
            .def(1)
            .string(QStringLiteral("ErrorText"), &C::ErrorText, &C::SetErrorText)
            .integer(QStringLiteral("QuiteZone"), &C::QuiteZone, &C::SetQuiteZone)
            .def(3)
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& Tpgn2DBarCodeObject::staticClassInfo()
{
    static const rtl::ClassInfo info = rtl::ClassBuilder<Tpgn2DBarCodeObject>(QStringLiteral("Tpgn2DBarCodeObject"),
                                                                               &rtl::Component::staticClassInfo())
                                           .creatable()
                                           .build();
    return info;
}

// Starts as PDF417 to match FBarType's default. The size is set to 0 x 0 through the base setters,
// because the overrides would refit it. The property object wraps this same symbol.
TpgnBarcode2DView::TpgnBarcode2DView(rtl::Component* AOwner)
    : TpgnView(AOwner), FBarCode(std::make_unique<TpgnBarcodePDF417>())
{
    FBarCode->SetFont(*Font());
    TpgnView::SetWidth(0);
    TpgnView::SetHeight(0);
    AdoptProp(std::make_unique<TPDF417UniqueProperties>(static_cast<TpgnBarcodePDF417*>(FBarCode.get())));
    Frame()->SetOnShadowChange([this] { SymbolChanged(); });
}

TpgnBarcode2DView::~TpgnBarcode2DView()
{
    // The callback captures this, so it is cleared before the members go.
    Frame()->SetOnShadowChange(nullptr);
    // The property object points at the symbol: it goes first.
    FProp.reset();
    FBarCode.reset();
}

// Moving in the new object destroys the old one, and its callback with it. From now on, any change
// the new one reports refits the view.
void TpgnBarcode2DView::AdoptProp(std::unique_ptr<TUniqueProp> Value)
{
    FProp = std::move(Value);
    FProp->SetOnChange([this](rtl::Persistent*) { SymbolChanged(); });
}

QString TpgnBarcode2DView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("2D Barcode"));
}

void TpgnBarcode2DView::SetProp(TUniqueProp* Value)
{
    // Each setting it writes sizes the object.
    FProp->Assign(Value);
}

void TpgnBarcode2DView::SetText(const QString& Value)
{
    // The symbol a refused text left is sized as well.
    pgnAfterSetting([&] { FBarCode->SetText(Value); }, [this] { SymbolChanged(); });
}

void TpgnBarcode2DView::SymbolChanged()
{
    if (!IsLoading())
        FitToSymbol();
}

// Height and width go through the base setters, because the overrides would call back into this
// method. Example: a 100 x 40 symbol turned 90 degrees, with a drop shadow of width 2.5, gives a
// shadow of roundHalfEven(2.5) = 2, so height 102 and width 42.
void TpgnBarcode2DView::FitToSymbol()
{
    if (!FBarCode)
        return;
    TpgnBarcode2DBase& bc = *FBarCode;
    bc.SetFont(*Font());
    QSizeF size = bc.GetZoomedSize();
    // Turned as the drawing turns it.
    const int rotation = snapRotation(bc.Rotation());
    if (rotation == 90 || rotation == 270)
        size.transpose();
    const double shadow = Frame()->DropShadow() ? rtl::roundHalfEven(Frame()->ShadowWidth()) : 0;
    TpgnView::SetHeight(size.height() + shadow);
    TpgnView::SetWidth(size.width() + shadow);
}

// The requested width is dropped; the view refits to the symbol instead.
void TpgnBarcode2DView::SetWidth(double)
{
    SymbolChanged();
}

void TpgnBarcode2DView::SetHeight(double)
{
    SymbolChanged();
}

void TpgnBarcode2DView::Loaded()
{
    TpgnView::Loaded();
    // SymbolChanged skipped fitting while properties were read, so the fit happens here once,
    // after all of them.
    FitToSymbol();
}

void TpgnBarcode2DView::FontChanged(rtl::Persistent* Sender)
{
    TpgnView::FontChanged(Sender);
    SymbolChanged();
}

void TpgnBarcode2DView::EncodeQuietly(const QString& Value)
{
    try {
        SetText(Value);
    } catch (const std::exception&) {
        // The message is the symbol's error text now; the build goes on with the next record.
    }
}

// The new symbol and its property object are built first. AdoptProp then destroys the old property
// object before FBarCode's assignment frees the old symbol it points at.
void TpgnBarcode2DView::SetBarType(TpgnBarcode2DType Value)
{
    if (Value == FBarType)
        return;
    // Holds a copy of the old symbol's common settings, whatever its kind, for the new symbol to
    // take over.
    TpgnBarcode2DBase temp;
    temp.Assign(FBarCode.get());
    std::unique_ptr<TpgnBarcode2DBase> bar;
    std::unique_ptr<TUniqueProp> prop;
    switch (Value) {
    case bc_PDF417: {
        auto pdf = std::make_unique<TpgnBarcodePDF417>();
        pdf->Assign(&temp);
        // The base's setter: the text taken over is encoded once, below, where a refusal is kept.
        pdf->TpgnBarcode2DBase::SetPixelWidth(std::max(1, pdf->PixelHeight() / 4));
        prop = std::make_unique<TPDF417UniqueProperties>(pdf.get());
        bar = std::move(pdf);
        break;
    }
    case bc_datamatrix: {
        auto dm = std::make_unique<TpgnBarcodeDataMatrix>();
        dm->Assign(&temp);
        // Square modules, for example 3 x 3.
        dm->SetPixelWidth(dm->PixelHeight());
        prop = std::make_unique<TDataMatrixUniqueProperties>(dm.get());
        bar = std::move(dm);
        break;
    }
    // Reached for bc_QR and any other value. QR takes nothing over from the old symbol, not even
    // its text.
    default: {
        auto qr = std::make_unique<TpgnBarcodeQR>();
        prop = std::make_unique<TpgnQRProperties>(qr.get());
        bar = std::move(qr);
        break;
    }
    }
    AdoptProp(std::move(prop));
    FBarCode = std::move(bar);
    FBarType = Value;
    // The symbol took the text over without encoding it: its image must show that text.
    if (auto* pdf = dynamic_cast<TpgnBarcodePDF417*>(FBarCode.get())) {
        try {
            pdf->Initialize();
        } catch (const std::exception&) {
            // Kept as the error text.
        }
    } else if (auto* dm = dynamic_cast<TpgnBarcodeDataMatrix*>(FBarCode.get())) {
        dm->Generate(dm->Text());
    }
    SymbolChanged();
    // The designer's inspector is refreshed, because BarProperties is now an object of another
    // class.
    if (auto* report = dynamic_cast<TpgnReport*>(Report()))
        if (TpgnCustomDesigner* designer = report->Designer())
            designer->UpdateInspector();
}

void TpgnBarcode2DView::GetData()
{
    TpgnView::GetData();
    // A bound field takes precedence over Expression. With neither of them, the symbol keeps its
    // current text.
    if (IsDataField()) {
        EncodeQuietly(rtl::varToStr(DataSet()->GetValue(DataField())));
    } else if (!FExpression.isEmpty()) {
        if (IpgnViewReport* report = ViewReport())
            EncodeQuietly(rtl::varToStr(report->Calc(FExpression)));
    }
    // Whatever changed before the band is laid out (a script's settings, the frame), the band
    // takes the size the page will show.
    FitToSymbol();
}

void TpgnBarcode2DView::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    TpgnBarcode2DBase& bc = *FBarCode;
    // Writes the snapped angle back to the symbol, so a Rotation of 100 reads 90 after drawing.
    bc.SetRotation(snapRotation(bc.Rotation()));
    bc.SetFontColor(Font()->Color());
    // A Color of 0 is replaced by opaque white.
    bc.SetColor(Color() == 0 ? TAlphaColor(0xFFFFFFFF) : Color());
    FitToSymbol();

    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    // With an error text, only that text is drawn: no background, no symbol and no frame.
    if (!bc.ErrorText().isEmpty()) {
        pgnDrawErrorText(Canvas, *this, bc.ErrorText());
        return;
    }
    if (FBrushStyle != bkNoneBrush)
        DrawBackground();
    bc.Draw2DBarcode(Canvas, this->ScaleX(), this->ScaleY(), X(), Y(), X1(), Y1());
    DrawFrame();
}

void pgnBarcode2DRegister()
{
    rtl::registerClass(Tpgn2DBarCodeObject::staticClassInfo());
    pgnObjects().RegisterObject1(&TpgnBarcode2DView::staticClassInfo(), QImage(), QString(), QString(), 0, 123, {});
}

void pgnBarcode2DUnregister()
{
    pgnObjects().Unregister(&TpgnBarcode2DView::staticClassInfo());
}
