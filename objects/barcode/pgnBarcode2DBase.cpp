#include "objects/barcode/pgnBarcode2DBase.h"

#include "objects/barcode/pgnBarcodeText.h"
#include "platform/TextMeasurer.h"
#include "rtl/Rounding.h"

#include <QImage>
#include <QTransform>

#include <algorithm>

#include <cmath>
#include <limits>
#include <utility>

namespace {

double R(double Value)
{
    return rtl::roundHalfEven(Value);
}

// A rounded size in pixels as an int, held to int's range (a font size from a file may be anything).
int toPixels(double Value)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    const double rounded = R(Value);
    return std::isnan(rounded) ? 0 : static_cast<int>(std::clamp(rounded, low, high));
}

bool isRightAngle(int Rotation)
{
    return Rotation == 0 || Rotation == 90 || Rotation == 180 || Rotation == 270;
}

constexpr TAlphaColor kDark = 0xFF000000;
constexpr TAlphaColor kLight = 0xFFFFFFFF;

} // namespace

const rtl::ClassInfo& TpgnBarcode2DBase::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnBarcode2DBase>(QStringLiteral("TpgnBarcode2DBase"), &rtl::Component::staticClassInfo())
            .build();
    return info;
}

TpgnBarcode2DBase::TpgnBarcode2DBase() : rtl::Component(nullptr), FFont(std::make_unique<TpgnFont>())
{
    FFont->SetName(QStringLiteral("Arial"));
    FFont->SetSize(9);
}

TpgnBarcode2DBase::~TpgnBarcode2DBase() = default;

void TpgnBarcode2DBase::SetShowText(bool Value)
{
    FShowText = Value;
}

void TpgnBarcode2DBase::SetRotation(int Value)
{
    FRotation = Value;
}

void TpgnBarcode2DBase::SetText(const QString& Value)
{
    if (FText != Value)
        FText = Value;
}

void TpgnBarcode2DBase::SetZoom(double Value)
{
    FZoom = Value;
}

void TpgnBarcode2DBase::SetFontScaled(bool Value)
{
    FFontScaled = Value;
}

void TpgnBarcode2DBase::SetFont(const TpgnFont& Value)
{
    FFont->Assign(&Value);
}

void TpgnBarcode2DBase::SetColor(TAlphaColor Value)
{
    FColor = Value;
}

void TpgnBarcode2DBase::SetColorBar(TAlphaColor Value)
{
    FColorBar = Value;
}

void TpgnBarcode2DBase::SetErrorText(const QString& Value)
{
    FErrorText = Value;
}

void TpgnBarcode2DBase::SetPixelWidth(int Value)
{
    FPixelWidth = std::clamp(Value, 0, MaxPixelSize);
}

void TpgnBarcode2DBase::SetPixelHeight(int Value)
{
    FPixelHeight = std::clamp(Value, 0, MaxPixelSize);
}

void TpgnBarcode2DBase::SetQuiteZone(int Value)
{
    FQuiteZone = std::clamp(Value, 0, MaxQuiteZone);
}

double TpgnBarcode2DBase::SymbolWidth() const
{
    return static_cast<double>(FWidth) * FPixelWidth + 2.0 * FQuiteZone;
}

double TpgnBarcode2DBase::SymbolHeight() const
{
    return static_cast<double>(FHeight) * FPixelHeight + 2.0 * FQuiteZone;
}

int TpgnBarcode2DBase::GetWidth() const
{
    return toPixels(SymbolWidth());
}

int TpgnBarcode2DBase::GetHeight() const
{
    if (!FShowText)
        return toPixels(SymbolHeight());
    return toPixels(FooterRoom(*platform::defaultTextMeasurer()).height() + SymbolHeight());
}

int TpgnBarcode2DBase::GetFooterHeight() const
{
    return toPixels(FooterRoom(*platform::defaultTextMeasurer()).height());
}

QSizeF TpgnBarcode2DBase::GetZoomedSize() const
{
    const double width = FZoom * SymbolWidth();
    double height = FZoom * SymbolHeight();
    // In whole pixels within int, as GetFooterHeight gives it.
    if (FShowText)
        height += (FFontScaled ? FZoom : 1.0) * GetFooterHeight();
    return {width, height};
}

bool TpgnBarcode2DBase::FooterWider(double FooterWidth) const
{
    return (FFontScaled ? FZoom : 1.0) * FooterWidth > FZoom * SymbolWidth();
}

TCanvasFont TpgnBarcode2DBase::FooterFont(double Pixels) const
{
    TCanvasFont font;
    font.Family = FFont->Name();
    font.Size = Pixels;
    font.Style = FFont->Style();
    return font;
}

QSizeF TpgnBarcode2DBase::FooterRoom(platform::TextMeasurer& Measurer) const
{
    const double pixels = static_cast<double>(FFont->Size()) * 96 / 72;
    // The font's line in whole pixels and 4 more: the room the footer's text is drawn in.
    const double height = R(pixels) + 4;
    if (!(pixels > 0 && std::isfinite(pixels)))
        return {0, height};
    const QSizeF text = pgnCentredTextRoom(Measurer, FooterFont(pixels), FText);
    // A pixel to spare at either side: the box's edges are rounded to device pixels.
    const double width = text.width() > 0 ? std::ceil(text.width()) + 2 : 0;
    return {std::isfinite(width) ? width : 0, std::max(height, std::ceil(text.height()))};
}

double TpgnBarcode2DBase::FittedFontPixels(platform::TextMeasurer& Measurer, double Pixels, double Length) const
{
    if (!(Pixels > 0 && std::isfinite(Pixels)))
        return Pixels;
    if (!(Length > 0))
        return 0;
    double width = pgnCentredTextRoom(Measurer, FooterFont(Pixels), FText).width();
    // A text's width follows its size: one step mostly fits it, a few more take off what
    // rounding leaves. A measurer whose widths do not follow the size stops the steps.
    for (int step = 0; step < 4 && width > Length; ++step) {
        Pixels *= Length / width;
        const double smaller = pgnCentredTextRoom(Measurer, FooterFont(Pixels), FText).width();
        if (!(smaller < width))
            break;
        width = smaller;
    }
    return Pixels;
}

void TpgnBarcode2DBase::Assign(const rtl::Persistent* Source)
{
    const auto* src = dynamic_cast<const TpgnBarcode2DBase*>(Source);
    if (!src) {
        rtl::Component::Assign(Source);
        return;
    }
    if (src == this)
        return;
    // Fields, not setters: an encoder keeps its image until its text or a setting is set again.
    FShowText = src->FShowText;
    FRotation = src->FRotation;
    FText = src->FText;
    FZoom = src->FZoom;
    FPixelWidth = src->FPixelWidth;
    FPixelHeight = src->FPixelHeight;
    FFontScaled = src->FFontScaled;
    FFont->Assign(src->FFont.get());
    FColor = src->FColor;
    FColorBar = src->FColorBar;
    FErrorText = src->FErrorText;
    FQuiteZone = src->FQuiteZone;
}

bool TpgnBarcode2DBase::IsDark(int R, int C) const
{
    if (R < 0 || C < 0 || C >= FWidth)
        return false;
    // An image shorter than Height rows (a symbol assigned from a taller one) reads light there.
    const std::size_t index = static_cast<std::size_t>(R) * static_cast<std::size_t>(BytesPerRow()) +
                              static_cast<std::size_t>(C / 8);
    return index < FImage.size() && (FImage[index] >> (7 - C % 8)) & 1;
}

void TpgnBarcode2DBase::DrawFooter(TCanvas& Canvas, const QRectF& Rect, const QRectF& Clip, double FontPixels) const
{
    FFont->AssignToCanvas(Canvas);
    // The footer follows the canvas's scale (and Zoom, with FontScaled) like the modules, on the
    // screen and on paper.
    if (FontPixels > 0 && std::isfinite(FontPixels))
        Canvas.SetFont(FooterFont(FontPixels));
    const TCanvasSaveState saved = Canvas.SaveState();
    // Whatever the box's rounding to device pixels leaves, the footer draws nothing outside it.
    Canvas.IntersectClipRect(Clip);
    QRectF rect = Rect;
    if (FRotation > 0) {
        // Turned about the rectangle's centre; the saved matrix's scaling is not applied.
        const QTransform old = Canvas.Matrix();
        // Only right angles reach here; their sine and cosine are exact.
        const double cs = FRotation == 180 ? -1 : 0;
        const double sn = FRotation == 90 ? -1 : FRotation == 270 ? 1 : 0;
        const QPointF centre = rect.center();
        Canvas.SetMatrix(QTransform(cs, sn, -sn, cs, centre.x() + old.dx(), centre.y() + old.dy()));
        if (FRotation == 90 || FRotation == 270)
            rect = QRectF(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width());
        else
            rect = QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    }
    Canvas.SetFillColor(FFontColor);
    Canvas.FillText(rect, FText, false, 1, TTextAlign::Center, TTextAlign::Leading);
    Canvas.RestoreState(saved);
}

void TpgnBarcode2DBase::Draw2DBarcode(TCanvas& Canvas, double ScaleX, double ScaleY, int X, int Y)
{
    // The box of the symbol's own zoomed size, each side along the axis it lies on; the parts
    // rounded as they are drawn, the footer's room up to the next pixel.
    const bool turned = FRotation == 90 || FRotation == 270;
    const double alongScale = (turned ? ScaleY : ScaleX) * FZoom;
    const double acrossScale = (turned ? ScaleX : ScaleY) * FZoom;
    const double along = R(FWidth * FPixelWidth * alongScale) + 2 * R(FQuiteZone * alongScale);
    double across = R(FHeight * FPixelHeight * acrossScale) + 2 * R(FQuiteZone * acrossScale);
    if (FShowText && isRightAngle(FRotation)) {
        const double footerZoom = FFontScaled ? FZoom : 1.0;
        across += std::ceil(FooterRoom(Canvas.Measurer()).height() * footerZoom * (turned ? ScaleX : ScaleY));
    }
    const int width = toPixels(turned ? across : along);
    const int height = toPixels(turned ? along : across);
    Draw2DBarcode(Canvas, ScaleX, ScaleY, X, Y, X + width, Y + height);
}

void TpgnBarcode2DBase::Draw2DBarcode(TCanvas& Canvas, double ScaleX, double ScaleY, int X, int Y, int X1, int Y1)
{
    double zx = ScaleX * FZoom;
    double zy = ScaleY * FZoom;
    const double PW = FPixelWidth;
    const double PH = FPixelHeight;
    // Any other angle draws the modules as at 0, without a footer.
    const bool rightAngle = isRightAngle(FRotation);
    const int rotation = rightAngle ? FRotation : 0;
    const bool turned = rotation == 90 || rotation == 270;
    // The symbol's rows and columns, each at the canvas's scale in the direction it is drawn in: a
    // canvas may scale X and Y apart, and turned a quarter the rows lie along X.
    double hPix = R(FHeight * PH * (turned ? zx : zy));
    double wPix = R(FWidth * PW * (turned ? zy : zx));
    const double qx = R(FQuiteZone * zx);
    const double qy = R(FQuiteZone * zy);
    double t = 0;
    const QRectF box(QPointF(X, Y), QPointF(X1, Y1));

    if (FShowText && rightAngle) {
        // The footer's height, and its text's, lie across the side of the symbol it stands by.
        // Without FontScaled the footer keeps its size when Zoom grows the symbol, as the room
        // the object keeps for it does.
        const double footerScale = (FFontScaled ? FZoom : 1.0) * (turned ? ScaleX : ScaleY);
        const QSizeF room = FooterRoom(Canvas.Measurer());
        t = room.height() * footerScale;
        double fontPixels = static_cast<double>(FFont->Size()) * 96 / 72 * footerScale;
        // A footer wider than the symbol takes the box's whole length along the symbol's foot, its
        // text made as small as it must be to stand whole inside it with a report pixel to spare
        // at either side; a narrower one stands under the symbol's modules at the font's size.
        // The box, and so the symbol, never grows for a footer: a record's text must not move
        // the symbol or reach over what stands beside it.
        const bool wider = FooterWider(room.width());
        const double length = turned ? box.height() : box.width();
        if (wider)
            fontPixels = FittedFontPixels(Canvas.Measurer(), fontPixels, length - 2 * (turned ? ScaleY : ScaleX));
        const double alongFrom = wider ? (turned ? box.top() : box.left()) : (turned ? Y + qy : X + qx);
        const double alongLength = wider ? length : wPix;
        // The footer lies beyond the quiet zone on its side of the symbol: a decoder finds the
        // symbol's edge by the light around it, and how near a font's glyphs come to the top of
        // their line differs from font to font.
        QRectF rect;
        switch (rotation) {
        case 90: rect = QRectF(X + hPix + 2 * qx, alongFrom, t, alongLength); break;
        case 180: rect = QRectF(alongFrom, Y, alongLength, t); break;
        case 270: rect = QRectF(X, alongFrom, t, alongLength); break;
        default: rect = QRectF(alongFrom, Y + hPix + 2 * qy, alongLength, t); break;
        }
        // Along the symbol the footer may take the box's length, across it its own room, and
        // nothing outside the box.
        const QRectF clip =
            (turned ? QRectF(rect.left(), box.top(), rect.width(), box.height())
                    : QRectF(box.left(), rect.top(), box.width(), rect.height())) &
            box;
        // A box with no room along it for any text shows none.
        if (!wider || fontPixels > 0)
            DrawFooter(Canvas, rect, clip, fontPixels);
    }

    // Below scale 1 the modules are painted into a picture, which is then drawn scaled and smoothed,
    // so modules smaller than a pixel still give a readable picture. The picture is at full size,
    // whole pixels per module, unless that passes MaxOffscreenPixels: then it is painted smaller.
    const bool offscreen = zx < 1 || zy < 1;
    const double realZx = zx;
    const double realZy = zy;
    const double t0 = t;
    QImage pixels;
    double shiftX = qx;
    double shiftY = qy;
    if (offscreen) {
        const double fullW = static_cast<double>(FWidth) * FPixelWidth;
        const double fullH = static_cast<double>(FHeight) * FPixelHeight;
        if (!(fullW >= 1 && fullH >= 1))
            return; // nothing but the footer to draw
        const double scale = std::min(1.0, std::sqrt(MaxOffscreenPixels / (fullW * fullH)));
        zx = scale;
        zy = scale;
        t = 0;
        const int bw = std::max(1, static_cast<int>(R(fullW * scale)));
        const int bh = std::max(1, static_cast<int>(R(fullH * scale)));
        pixels = QImage(turned ? bh : bw, turned ? bw : bh, QImage::Format_ARGB32_Premultiplied);
        if (pixels.isNull())
            return;
        pixels.fill(Qt::transparent);
        hPix = bh;
        wPix = bw;
        // The picture holds the modules only; the quiet zone is left around it when it is drawn.
        shiftX = -X;
        shiftY = -Y;
    }

    TAlphaColor current = 0;
    bool haveColor = false;
    for (int r = 0; r < FHeight; ++r) {
        for (int c = 0; c < FWidth; ++c) {
            const TAlphaColor color = IsDark(r, c) ? kDark : kLight;
            if (!offscreen && (!haveColor || color != current)) {
                Canvas.SetFillColor(color);
                current = color;
                haveColor = true;
            }
            double left, top, right, bottom;
            switch (rotation) {
            case 90:
                left = R(X + PH * r * zx);
                right = R(X + PH * r * zx + PH * zx);
                top = R(Y + wPix - PW * c * zy);
                bottom = R(Y + wPix - PW * c * zy - PW * zy);
                break;
            case 180:
                left = R(X + wPix - PW * c * zx);
                right = R(X + wPix - PW * c * zx - PW * zx);
                top = R(Y + t + hPix - PH * r * zy);
                bottom = R(Y + t + hPix - PH * r * zy - PH * zy);
                break;
            case 270:
                left = R(X + t + hPix - PH * r * zx);
                right = R(X + t + hPix - PH * r * zx - PH * zx);
                top = R(Y + PW * c * zy);
                bottom = R(Y + PW * c * zy + PW * zy);
                break;
            default:
                left = R(X + PW * c * zx);
                top = R(Y + PH * r * zy);
                right = R(X + PW * c * zx + PW * zx);
                bottom = R(Y + PH * r * zy + PH * zy);
                break;
            }
            if (left > right)
                std::swap(left, right);
            if (top > bottom)
                std::swap(top, bottom);
            if (offscreen) {
                const int x0 = std::max(0, static_cast<int>(left + shiftX));
                const int x1 = std::min(pixels.width(), static_cast<int>(right + shiftX));
                const int y0 = std::max(0, static_cast<int>(top + shiftY));
                const int y1 = std::min(pixels.height(), static_cast<int>(bottom + shiftY));
                for (int y = y0; y < y1; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
                    std::fill(line + x0, line + std::max(x0, x1), static_cast<QRgb>(color));
                }
                continue;
            }
            Canvas.FillRect(QRectF(QPointF(left + shiftX, top + shiftY), QPointF(right + shiftX, bottom + shiftY)), 0,
                             0, 1);
        }
    }

    if (!offscreen)
        return;
    const double dw = turned ? R(FHeight * PH * realZx) : R(FWidth * PW * realZx);
    const double dh = turned ? R(FWidth * PW * realZy) : R(FHeight * PH * realZy);
    const double across = rotation == 270 ? t0 : 0;
    const double down = rotation == 180 ? t0 : 0;
    const double left = R(X + across) + qx;
    const double top = R(Y + down) + qy;
    Canvas.DrawBitmap(pixels, QRectF(0, 0, pixels.width(), pixels.height()), QRectF(left, top, dw, dh), 1, false);
}
