#pragma once

// The common base of the matrix symbols: a packed black-and-white bit image with its module size,
// quiet zone, text footer and colours, measured and drawn onto a canvas.

#include "model/pgnFMX.h"
#include "platform/Canvas.h"
#include "rtl/Reflection.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The bit image has Height rows of (Width + 7) div 8 bytes, top row first; module column c of a row
// is bit 7 - (c mod 8) of byte c div 8 (most significant bit first), and a set bit is dark.
// Encoders derive from this class and fill the image from Text in their SetText.
class TpgnBarcode2DBase : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnBarcode2DBase)
public:
    TpgnBarcode2DBase();
    ~TpgnBarcode2DBase() override;

    virtual void SetShowText(bool Value);
    virtual void SetRotation(int Value);
    virtual void SetText(const QString& Value);
    virtual void SetZoom(double Value);
    virtual void SetFontScaled(bool Value);
    // Copies Value into Font.
    virtual void SetFont(const TpgnFont& Value);
    virtual void SetColor(TAlphaColor Value);
    virtual void SetColorBar(TAlphaColor Value);
    virtual void SetErrorText(const QString& Value);
    // The symbol's size in pixels at scale 1, quiet zones included; with ShowText the height holds
    // the footer's room below the symbol too. A footer never widens it: one wider than the symbol
    // is drawn smaller.
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // From another two-dimensional symbol: ShowText, Rotation, Text, Zoom, PixelWidth, PixelHeight,
    // FontScaled, Font, Color, ColorBar, ErrorText and QuiteZone; not FontColor and not the image.
    void Assign(const rtl::Persistent* Source) override;
    // The footer's room across the symbol's foot at scale 1: the font's line in whole pixels and
    // 4 more, as it is drawn, or down to where the text's ink ends where that is lower.
    virtual int GetFooterHeight() const;
    // The size the symbol takes at scale 1 with its Zoom, not turned: the symbol and its quiet
    // zones times Zoom, and with ShowText the footer's room below it (GetFooterHeight), times Zoom
    // too with FontScaled. The object that shows the symbol has this size, whatever its text.
    QSizeF GetZoomedSize() const;
    // Draws the symbol with its top-left corner (quiet zone included) at the pixel (X, Y) in a box
    // of its own zoomed size; the quiet zone itself is not painted. ScaleX and ScaleY are the
    // canvas's scales (device pixels per report pixel), which size the footer's text too,
    // whatever the device.
    virtual void Draw2DBarcode(TCanvas& Canvas, double ScaleX, double ScaleY, int X, int Y);
    // The same in the box of device pixels X..X1, Y..Y1 of the object that shows it, which has
    // GetZoomedSize at these scales: a footer wider than the symbol stands in the middle of the
    // box along the symbol's foot, at the largest size up to its font's at which it fits whole
    // with a report pixel to spare at either side. The footer draws nothing outside the box.
    void Draw2DBarcode(TCanvas& Canvas, double ScaleX, double ScaleY, int X, int Y, int X1, int Y1);

    const std::vector<uint8_t>& Image() const { return FImage; }
    // Module rows and columns.
    int Height() const { return FHeight; }
    int Width() const { return FWidth; }
    // Bytes of one image row.
    int BytesPerRow() const { return (FWidth + 7) / 8; }
    // Whether the module at row R, column C is dark; false outside the image.
    bool IsDark(int R, int C) const;

    // Module sides and the quiet zone come from files: they are held to 0 .. MaxPixelSize and
    // 0 .. MaxQuiteZone, which keeps a symbol's size far inside int and its pictures in memory.
    static constexpr int MaxPixelSize = 1000;
    static constexpr int MaxQuiteZone = 10000;
    // The module side of the off-screen picture drawn below scale 1 is made smaller than
    // PixelWidth x PixelHeight when the picture would exceed this many pixels (16 MB).
    static constexpr double MaxOffscreenPixels = 4194304;

    int PixelWidth() const { return FPixelWidth; }
    virtual void SetPixelWidth(int Value);
    int PixelHeight() const { return FPixelHeight; }
    virtual void SetPixelHeight(int Value);
    bool ShowText() const { return FShowText; }
    int Rotation() const { return FRotation; }
    const QString& Text() const { return FText; }
    double Zoom() const { return FZoom; }
    bool FontScaled() const { return FFontScaled; }
    TpgnFont& Font() const { return *FFont; }
    TAlphaColor Color() const { return FColor; }
    TAlphaColor ColorBar() const { return FColorBar; }
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value) { FFontColor = Value; }
    const QString& ErrorText() const { return FErrorText; }
    int QuiteZone() const { return FQuiteZone; }
    void SetQuiteZone(int Value);

protected:
    // For encoders: the image, its rows and columns.
    std::vector<uint8_t> FImage;
    int FHeight = 0;
    int FWidth = 0;
    int FPixelWidth = 2;
    int FPixelHeight = 2;
    bool FShowText = true;
    int FRotation = 0;
    QString FText = QStringLiteral("12345678");
    double FZoom = 1.0;
    bool FFontScaled = true;
    std::unique_ptr<TpgnFont> FFont;
    TAlphaColor FColor = 0xFFFFFFFF;
    TAlphaColor FColorBar = 0xFF000000;
    TAlphaColor FFontColor = 0xFF000000;
    QString FErrorText;
    int FQuiteZone = 3;

private:
    // The symbol's sides at scale 1 without the footer: modules and quiet zones.
    double SymbolWidth() const;
    double SymbolHeight() const;
    // The footer's room at scale 1 as Measurer measures its text at the font's size: along the
    // symbol's foot (its text's advance and ink, centred, and a pixel to spare at either side; 0
    // for a text that draws nothing) and across it (GetFooterHeight), unrounded for fonts beyond
    // int.
    QSizeF FooterRoom(platform::TextMeasurer& Measurer) const;
    // Whether the footer's room along the foot, zoomed as it is drawn, passes the zoomed symbol.
    bool FooterWider(double FooterWidth) const;
    // The largest size up to Pixels (device pixels) at which the footer's text, centred, takes no
    // more than Length along the foot; 0 where Length leaves no room.
    double FittedFontPixels(platform::TextMeasurer& Measurer, double Pixels, double Length) const;
    // The footer's font at Pixels pixels.
    TCanvasFont FooterFont(double Pixels) const;
    // The text in Rect, turned with the symbol, drawn no further than Clip.
    void DrawFooter(TCanvas& Canvas, const QRectF& Rect, const QRectF& Clip, double FontPixels) const;
};
