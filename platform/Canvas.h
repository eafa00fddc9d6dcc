#pragma once

// The canvas every report object draws on, a canvas on a QPainter, and bitmaps with their canvas.

#include "platform/CanvasTypes.h"
#include "platform/TextMeasurer.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QPaintDevice;
class QPainter;
class QWidget;
class TBitmap;

// What SaveState returns and RestoreState takes back.
class TCanvasSaveState
{
public:
    bool Assigned() const { return FDepth >= 0; }

private:
    friend class TCanvas;
    int FDepth = -1;
};

// A surface to draw on. The canvas keeps the fill (areas and text), the stroke (lines and
// outlines), the font and the matrix; every drawing call takes an opacity from 0 to 1.
// Coordinates are device pixels, transformed by the matrix. Text is drawn in the fill colour and
// never with the stroke. Text is measured by the canvas's measurer (see platform::TextMeasurer).
class TCanvas
{
public:
    explicit TCanvas(std::shared_ptr<platform::TextMeasurer> Measurer);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    const TCanvasFill& Fill() const { return FState.Fill; }
    void SetFill(const TCanvasFill& Value) { FState.Fill = Value; }
    // A solid fill in Value.
    void SetFillColor(TAlphaColor Value) { FState.Fill = TCanvasFill{bkSolid, Value}; }
    void SetFillKind(TBrushKind Value) { FState.Fill.Kind = Value; }

    const TCanvasStroke& Stroke() const { return FState.Stroke; }
    void SetStroke(const TCanvasStroke& Value) { FState.Stroke = Value; }
    void SetStrokeColor(TAlphaColor Value) { FState.Stroke.Color = Value; }
    void SetStrokeThickness(double Value) { FState.Stroke.Thickness = Value; }
    void SetStrokeDash(TStrokeDash Value) { FState.Stroke.Dash = Value; }
    void SetStrokeCap(TStrokeCap Value) { FState.Stroke.Cap = Value; }
    void SetStrokeJoin(TStrokeJoin Value) { FState.Stroke.Join = Value; }
    // The pattern of sdCustom (dash and gap lengths in units of the thickness), and sdCustom.
    void SetCustomDash(const QList<double>& Dash, double Offset);

    const TCanvasFont& Font() const { return FState.Font; }
    void SetFont(const TCanvasFont& Value) { FState.Font = Value; }

    // The transformation from canvas coordinates to the device: row vectors, the translation in
    // the third row (QTransform's own convention).
    const QTransform& Matrix() const { return FState.Matrix; }
    void SetMatrix(const QTransform& Value);

    // Saves fill, stroke, font, matrix and clip. RestoreState brings back the state saved by that
    // call, dropping every state saved after it; a state already restored changes nothing.
    TCanvasSaveState SaveState();
    void RestoreState(const TCanvasSaveState& State);
    // Limits drawing to the part of the current clip inside Rect (canvas coordinates).
    void IntersectClipRect(const QRectF& Rect);
    // Limits drawing to the part of the current clip outside Rect.
    void ExcludeClipRect(const QRectF& Rect);
    // Replaces the clip by the union of Rects; an empty list lets nothing be drawn.
    void SetClipRects(const QList<QRectF>& Rects);
    // Drops the clips set through the canvas; a clip the device had before the canvas stays.
    void ResetClipRect();

    // A line with the stroke, ending exactly at both points.
    virtual void DrawLine(const QPointF& P1, const QPointF& P2, double AOpacity = 1) = 0;
    // A rectangle with the fill or the stroke; radii above 0 round every corner.
    virtual void FillRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity = 1) = 0;
    virtual void DrawRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity = 1) = 0;
    // The ellipse inside a rectangle.
    virtual void FillEllipse(const QRectF& ARect, double AOpacity = 1) = 0;
    virtual void DrawEllipse(const QRectF& ARect, double AOpacity = 1) = 0;
    // A polygon, closed from its last point back to its first.
    virtual void FillPolygon(const QPolygonF& Points, double AOpacity = 1) = 0;
    virtual void DrawPolygon(const QPolygonF& Points, double AOpacity = 1) = 0;
    // The part SrcRect of a bitmap scaled into DstRect: HighSpeed without smoothing.
    virtual void DrawBitmap(const QImage& Bitmap, const QRectF& SrcRect, const QRectF& DstRect, double AOpacity,
                            bool HighSpeed) = 0;
    void DrawBitmap(const TBitmap& Bitmap, const QRectF& SrcRect, const QRectF& DstRect, double AOpacity,
                    bool HighSpeed);
    // Text in the fill colour and the font, aligned in ARect; line feeds break lines and WordWrap
    // breaks between words to fit the width. Text may run outside ARect (lines that do not fit,
    // and the ink glyphs reach past their advance: an italic's overhang, a descender): clip to
    // keep it inside.
    virtual void FillText(const QRectF& ARect, const QString& AText, bool WordWrap, double AOpacity,
                          TTextAlign ATextAlign, TTextAlign AVTextAlign = TTextAlign::Center,
                          TFillTextFlags Flags = {}) = 0;
    // Whether FillText with these arguments leaves every pixel outside Bounds untouched, so that a
    // clip to Bounds would change nothing; false where the canvas cannot tell.
    virtual bool TextStaysInside(const QRectF& ARect, const QString& AText, bool WordWrap, TTextAlign ATextAlign,
                                 TTextAlign AVTextAlign, const QRectF& Bounds, TFillTextFlags Flags = {});
    // The same for Bounds ARect, without flags.
    bool TextStaysInside(const QRectF& ARect, const QString& AText, bool WordWrap, TTextAlign ATextAlign,
                         TTextAlign AVTextAlign)
    {
        return TextStaysInside(ARect, AText, WordWrap, ATextAlign, AVTextAlign, ARect);
    }
    // A widget painted into ARect, scaled from its own size.
    virtual void DrawWidget(QWidget& Widget, const QRectF& ARect, double AOpacity = 1) = 0;

    // Every pixel of ARect inside the clip becomes Color, replacing what was there (0 makes them
    // transparent). The default does nothing: a device that cannot replace pixels keeps them.
    virtual void ClearRect(const QRectF& ARect, TAlphaColor Color = 0);
    // ClearRect over the whole device.
    void Clear(TAlphaColor Color);
    // A path filled with the fill (winding rule) or outlined with the stroke. The defaults hand
    // the path's polygons to FillPolygon and DrawPolygon.
    virtual void FillPath(const QPainterPath& Path, double AOpacity = 1);
    virtual void DrawPath(const QPainterPath& Path, double AOpacity = 1);
    // Whether P lies inside Path (winding rule).
    static bool PtInPath(const QPointF& P, const QPainterPath& Path);
    // Part of the ellipse around Center with the radii Radius.x and Radius.y, from StartAngle
    // through SweepAngle degrees, both clockwise on the screen from the positive x axis: FillArc
    // fills the sector, DrawArc strokes the arc.
    void FillArc(const QPointF& Center, const QPointF& Radius, double StartAngle, double SweepAngle,
                 double AOpacity = 1);
    void DrawArc(const QPointF& Center, const QPointF& Radius, double StartAngle, double SweepAngle,
                 double AOpacity = 1);
    // A rectangle whose corners in Corners are cut as CornerType says, with the radii (at most
    // half the side); the other corners are square. Every corner round is the plain FillRect and
    // DrawRect with radii.
    void FillRect(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners, double AOpacity,
                  platform::TCornerType CornerType);
    void DrawRect(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners, double AOpacity,
                  platform::TCornerType CornerType);
    // Only the sides in Sides of such a rectangle; a corner is drawn where both its sides are.
    void DrawRectSides(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners, double AOpacity,
                       platform::TSides Sides, platform::TCornerType CornerType);
    // The outline FillRect and DrawRect above draw, clockwise from the top left corner.
    static QPainterPath RectPath(const QRectF& ARect, double XRadius, double YRadius, platform::TCorners Corners,
                                 platform::TCornerType CornerType);

    // The device's size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    platform::TextMeasurer& Measurer() const { return *FMeasurer; }
    void SetMeasurer(std::shared_ptr<platform::TextMeasurer> Value);
    // Text measured in the canvas's font (see platform::TextMeasurer).
    double TextWidth(const QString& Text) const;
    QSizeF TextSize(const QString& Text, double MaxWidth, bool WordWrap) const;

protected:
    // What a device does when the state changes; the canvas has already recorded the change.
    virtual void DoSetMatrix(const QTransform&) {}
    virtual void DoSaveState() {}
    virtual void DoRestoreState() {}
    virtual void DoIntersectClipRect(const QRectF&) {}
    virtual void DoExcludeClipRect(const QRectF&) {}
    virtual void DoSetClipRects(const QList<QRectF>&) {}
    virtual void DoResetClipRect() {}
    // For canvases that start from a device's own transformation.
    void InitMatrix(const QTransform& Value) { FState.Matrix = Value; }
    // Forgets every saved state (the device behind the canvas started again).
    void DropSavedStates() { FSaved.clear(); }
    std::size_t SavedStateCount() const { return FSaved.size(); }

private:
    struct State
    {
        TCanvasFill Fill;
        TCanvasStroke Stroke;
        TCanvasFont Font;
        QTransform Matrix;
    };
    State FState;
    std::vector<State> FSaved;
    std::shared_ptr<platform::TextMeasurer> FMeasurer;
};

namespace platform {

// The device pixels a text's ink touches, from where its glyphs lie on the device: a pixel to spare
// up and down, where a screen takes the baseline to a whole pixel, and a quarter at the sides,
// where it takes a glyph's place to a fraction of one.
QRectF inkPixels(const QRectF& DeviceInk);
// Whether every pixel Pixels touches lies wholly inside DeviceBox; an edge of DeviceBox within a
// millionth of a pixel of a whole one is taken as on it.
bool pixelsInside(const QRectF& Pixels, const QRectF& DeviceBox);

// A canvas on a QPainter: on a QImage, in a paint event, on a printer. It draws antialiased, with
// the stroke's caps and joins; a stroke of thickness 0 or less draws nothing, as does a fill of
// kind bkNone. Text takes Qt's pen from the fill colour, so the stroke never colours text.
class PainterCanvas : public TCanvas
{
public:
    // Draws with a painter that stays the caller's; its state is put back when the canvas goes.
    explicit PainterCanvas(QPainter& Painter);
    // Paints on Device with a painter of its own, ended with the canvas.
    explicit PainterCanvas(QPaintDevice& Device);
    ~PainterCanvas() override;

    QPainter& Painter() const { return *FPainter; }

    void DrawLine(const QPointF& P1, const QPointF& P2, double AOpacity = 1) override;
    void FillRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity = 1) override;
    void DrawRect(const QRectF& ARect, double XRadius, double YRadius, double AOpacity = 1) override;
    void FillEllipse(const QRectF& ARect, double AOpacity = 1) override;
    void DrawEllipse(const QRectF& ARect, double AOpacity = 1) override;
    void FillPolygon(const QPolygonF& Points, double AOpacity = 1) override;
    void DrawPolygon(const QPolygonF& Points, double AOpacity = 1) override;
    using TCanvas::DrawBitmap;
    void DrawBitmap(const QImage& Bitmap, const QRectF& SrcRect, const QRectF& DstRect, double AOpacity,
                    bool HighSpeed) override;
    void FillText(const QRectF& ARect, const QString& AText, bool WordWrap, double AOpacity, TTextAlign ATextAlign,
                  TTextAlign AVTextAlign = TTextAlign::Center, TFillTextFlags Flags = {}) override;
    using TCanvas::TextStaysInside;
    bool TextStaysInside(const QRectF& ARect, const QString& AText, bool WordWrap, TTextAlign ATextAlign,
                         TTextAlign AVTextAlign, const QRectF& Bounds, TFillTextFlags Flags = {}) override;
    void DrawWidget(QWidget& Widget, const QRectF& ARect, double AOpacity = 1) override;
    using TCanvas::DrawRect;
    using TCanvas::FillRect;
    void ClearRect(const QRectF& ARect, TAlphaColor Color = 0) override;
    void FillPath(const QPainterPath& Path, double AOpacity = 1) override;
    void DrawPath(const QPainterPath& Path, double AOpacity = 1) override;
    int Width() const override;
    int Height() const override;

protected:
    void DoSetMatrix(const QTransform& Value) override;
    void DoSaveState() override;
    void DoRestoreState() override;
    void DoIntersectClipRect(const QRectF& Rect) override;
    void DoExcludeClipRect(const QRectF& Rect) override;
    void DoSetClipRects(const QList<QRectF>& Rects) override;
    void DoResetClipRect() override;

private:
    friend class ::TBitmap;
    // A canvas whose device comes later (a bitmap without pixels draws nothing).
    PainterCanvas();
    // Ends painting on the present device and begins on Device (none when nullptr).
    void Restart(QPaintDevice* Device);
    void Prepare();
    bool Active() const;
    // Sets up the painter for the stroke, the fill or text; false when nothing would be drawn.
    bool ApplyStroke(double AOpacity);
    // Whether the device transformation is at most a translation.
    bool Axial() const;
    bool ApplyFill(double AOpacity);
    // Saves the painter for the innermost saved state before its matrix or clip changes.
    void SavePainterOnce();
    // Hands Qt's form of the canvas's font to the painter, for texts drawn by Qt's own layout (made
    // again only when the font changed, handed over only when the painter holds another).
    void UseQtFont();
    // A text laid out in a box by the measurer.
    struct Placement
    {
        bool Valid = false;
        TextMeasurer* Measurer = nullptr;
        TCanvasFont Font;
        QRectF Rect;
        QString Given;
        bool WordWrap = false;
        TTextAlign HAlign = TTextAlign::Leading;
        TTextAlign VAlign = TTextAlign::Leading;
        TFillTextFlags Flags;
        std::vector<PlacedLine> Lines;
    };
    // The lines of AText aligned in ARect. The last placement is kept, since a memo asks whether its
    // text stays inside and then draws it.
    const Placement& Place(const QRectF& ARect, const QString& AText, bool WordWrap, TTextAlign ATextAlign,
                           TTextAlign AVTextAlign, TFillTextFlags Flags);
    // One placed line: its glyphs at its origin, and its rules.
    void DrawTextLine(const PlacedLine& Line);

    QPainter* FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnPainter;
    int FDeviceDpi = 96;
    // The font last made for Qt's layout, and Qt's form of it.
    TCanvasFont FQtFontOf;
    std::unique_ptr<QFont> FQtFont;
    // The painter's font as UseQtFont last set it; none once FQtFont changes.
    std::optional<QFont> FPainterFont;
    // The painter's pen as FillText last set it, of the fill colour then.
    std::optional<QPen> FTextPen;
    Placement FPlacement;
    // Kept between texts.
    std::vector<QGlyphRun> FRuns;
    // One flag per saved state: whether the painter was saved for it. Every drawing call sets the
    // pen, brush, font and opacity it uses, so only matrix and clip need the painter's own save;
    // a state saved without either changing writes no save and restore pair to the device.
    std::vector<bool> FPainterSaved;
    // The clip the painter had when the canvas was made (ResetClipRect goes back to it).
    bool FInitialClipping = false;
    QPainterPath FInitialClip;
};

} // namespace platform

// A picture in memory (32-bit premultiplied ARGB, 96 dots per inch) with a canvas to draw on it.
// A bitmap read from bytes keeps them and writes them back unchanged, so a photograph is never
// encoded again; one made or changed in memory writes PNG (codecs in platform/BitmapCodec.cpp).
// Stored in templates as one binary record "Bitmap"; an empty bitmap writes none.
class TBitmap : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TBitmap)
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    bool IsEmpty() const { return FImage.isNull(); }
    // A new size, all pixels transparent; the canvas keeps fill, stroke and font, and starts again
    // from the identity matrix without clip.
    void SetSize(int AWidth, int AHeight);
    // Every pixel in Color, whatever the canvas's matrix and clip.
    void Clear(TAlphaColor Color);
    // The pixels as drawn so far. A copy taken while the canvas is in use shares the pixels
    // drawn afterwards; take Image().copy() for a snapshot.
    const QImage& Image() const { return FImage; }
    // Takes the picture (converted to this bitmap's format), as SetSize does for the canvas.
    void Assign(const QImage& Image);
    // Copies another bitmap (pixels and the bytes it was read from); nullptr empties this one.
    void Assign(const rtl::Persistent* Source) override;

    // The canvas on the bitmap, made on first use and kept with it. Whoever draws on it calls
    // Changed afterwards; the bytes the bitmap was read from are dropped here, since the pixels
    // may no longer match them.
    TCanvas& Canvas();

    // Reads a picture from the stream's position to its end, the format taken from the content
    // (PNG, BMP, JPEG, GIF). No bytes give an empty bitmap. Data that does not decode raises
    // EInvalidGraphic and leaves the bitmap as it was.
    void LoadFromStream(QIODevice& Stream);
    void LoadFromBytes(const QByteArray& Bytes);
    // Only a regular file is read (a folder, FIFO or device raises without blocking); a file
    // that cannot be opened raises "Cannot open file", one that does not decode
    // "Cannot read file "<name>". <reason>".
    void LoadFromFile(const QString& FileName);
    // The bytes the bitmap was read from, else PNG; nothing for an empty bitmap.
    void SaveToStream(QIODevice& Stream) const;
    QByteArray SaveToBytes() const;
    // The bytes the bitmap was read from; empty once it was changed in memory.
    const QByteArray& SourceBytes() const { return FSourceBytes; }

    // Called after every change of size or pixels (SetSize, Clear, Assign, loading, Changed).
    void SetOnChange(std::function<void()> Value) { FOnChange = std::move(Value); }
    // The pixels were changed from outside (drawing on the canvas): drops the bytes the bitmap
    // was read from and tells OnChange.
    void Changed();

    void DefineProperties(rtl::Filer& Filer) override;

private:
    void Rebind();
    // Takes a decoded picture and the bytes it came from, then tells OnChange.
    void TakeDecoded(const QImage& Image, const QByteArray& Bytes);

    QImage FImage;
    std::unique_ptr<platform::PainterCanvas> FCanvas;
    QByteArray FSourceBytes;
    std::function<void()> FOnChange;
};
