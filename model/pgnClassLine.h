#pragma once

// Lines and pictures: the line object (straight, as one frame side, or diagonal, with arrow heads)
// and the picture object (a bitmap stretched, kept in proportion or at its own size, from the
// template, a file named by an expression or a blob field).

#include "model/pgnClassView.h"

#include "platform/Canvas.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TpgnPictureView;

// ---- lines ----

// A line inside its bounds. A straight line is drawn as one side of its frame: the top side when
// it is wider than high (its height becomes 0), else the left side (its width becomes 0). A
// diagonal runs from the top left to the bottom right corner, so negative sizes turn it.
// Arrow heads sit at the start (top left) and the end (bottom right).
//
// Declares for subclasses: ArrowEnd, ArrowLength (20), ArrowSolid, ArrowStart, ArrowWidth (5),
// Diagonal. A prepared line stores only the view's differences.
class TpgnCustomLineView : public TpgnStretcheable
{
    RTL_DECLARE_CLASS(TpgnCustomLineView)
public:
    explicit TpgnCustomLineView(rtl::Component* AOwner);

    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // An arrow head at (x2, y2) pointing away from (x1, y1), in device pixels: filled in the
    // frame's colour when ArrowSolid, else outlined with the stroke in use.
    void DrawArrow(double x1, double y1, double x2, double y2);
    // The diagonal from (X, Y) to (X1, Y1) in the frame's colour, width and style, and its arrow
    // heads; nothing for a frame colour or width of 0.
    void DrawDiagonalLine();

    bool Diagonal() const { return FDiagonal; }
    void SetDiagonal(bool Value) { FDiagonal = Value; }
    bool ArrowStart() const { return FArrowStart; }
    void SetArrowStart(bool Value) { FArrowStart = Value; }
    bool ArrowEnd() const { return FArrowEnd; }
    void SetArrowEnd(bool Value) { FArrowEnd = Value; }
    // Report pixels.
    int ArrowLength() const { return FArrowLength; }
    void SetArrowLength(int Value) { FArrowLength = Value; }
    int ArrowWidth() const { return FArrowWidth; }
    void SetArrowWidth(int Value) { FArrowWidth = Value; }
    bool ArrowSolid() const { return FArrowSolid; }
    void SetArrowSolid(bool Value) { FArrowSolid = Value; }

protected:
    // The designer's registry flags give the kind: 0 plain, 1 diagonal, 2 diagonal with an end
    // arrow, 3 with a start arrow, 4 with both.
    void ApplyDesignFlags(int Flags) override;

private:
    // The arrow heads of the line from (X, Y) to (X1, Y1).
    void DrawArrows();

    bool FDiagonal = false;
    bool FArrowStart = false;
    bool FArrowEnd = false;
    int FArrowLength = 20;
    int FArrowWidth = 5;
    bool FArrowSolid = false;
};

// The line of reports. Publishes, besides what every stretchable view publishes: ArrowEnd,
// ArrowLength, ArrowSolid, ArrowStart, ArrowWidth, Frame, Diagonal, TagStr.
class TpgnLineView : public TpgnCustomLineView
{
    RTL_DECLARE_CLASS(TpgnLineView)
public:
    explicit TpgnLineView(rtl::Component* AOwner);

    QString GetDescription() const override;
};

// ---- pictures ----

// Where prepared pictures go: the prepared-pages store keeps the picture's bitmap once in its
// picture cache and sets the picture's ImageIndex (0 for an empty bitmap).
class IpgnPictureStore
{
public:
    virtual ~IpgnPictureStore() = default;
    virtual void AddPicture(TpgnPictureView* Picture) = 0;
};

// What a picture needs of its report when its prepared copy is stored: the report's prepared
// pages, or nullptr while it has none. The report root implements it.
class IpgnPictureReport
{
public:
    virtual ~IpgnPictureReport() = default;
    virtual IpgnPictureStore* PictureStore() = 0;
};

// The bytes of a blob field, as a data set hands them to a picture (TpgnDataSet::AssignBlobTo).
class TpgnBlobStream : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnBlobStream)
public:
    TpgnBlobStream() = default;

    const QByteArray& Bytes() const { return FBytes; }
    void SetBytes(const QByteArray& Value) { FBytes = Value; }

private:
    QByteArray FBytes;
};

// A bitmap drawn stretched into the bounds (in proportion with KeepAspectRatio), or at its own
// size, optionally centred. The bitmap comes from the template, from the file FileLink names
// (with "[expression]" parts), or from a blob field. Prepared pages keep each changed bitmap once
// in their picture cache and refer to it by ImageIndex.
//
// Publishes, besides what every view publishes: Cursor, AutoSize, Center, DataField, DataSet,
// DataSetName, Frame, FileLink, ImageIndex (stored while IsImageIndexStored), KeepAspectRatio,
// Picture (stored while IsPictureStored, as the bitmap's record "Bitmap"), Stretched, TagStr, URL,
// HightQuality, Transparent, TransparentColor. Reads the old record "Data" (never writes it).
class TpgnPictureView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnPictureView)
public:
    // The bitmap is empty, the background opaque white.
    explicit TpgnPictureView(rtl::Component* AOwner);
    ~TpgnPictureView() override;

    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // After the view's data: the file FileLink names (expanded), else a blob field. A file that is
    // missing or no regular file empties the bitmap; one that does not decode raises
    // "Cannot read file "<name>". <reason>". A blob may begin with an 8-byte header (01 00 00 01
    // and the length of the rest), which is skipped; an empty blob empties the bitmap.
    void GetData() override;
    // A changed bitmap is first handed to the report's picture store (without a store it stays
    // marked as changed); then a blank, the view's differences, " ImageIndex=" always, and
    // " Transparent=" and " TransparentColor=" where they are not False and opaque white.
    QString Diff(TpgnComponent* AComponent) override;
    QString GetDescription() const override;
    void DefineProperties(rtl::Filer& Filer) override;

    // Loads the file into the bitmap (see TBitmap::LoadFromFile).
    void LoadFromFile(const QString& FileName);

    TBitmap* Picture() const { return FPicture.get(); }
    // Assigns the given bitmap (nullptr empties it).
    void SetPicture(TBitmap* Value);
    // Set: Width and Height follow the bitmap's pixel size, now and whenever it changes.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { FCenter = Value; }
    bool KeepAspectRatio() const { return FKeepAspectRatio; }
    void SetKeepAspectRatio(bool Value) { FKeepAspectRatio = Value; }
    bool Stretched() const { return FStretched; }
    void SetStretched(bool Value) { FStretched = Value; }
    // Smooth scaling; otherwise the fast one.
    bool HightQuality() const { return FHightQuality; }
    void SetHightQuality(bool Value) { FHightQuality = Value; }
    // True clears the background (Color 0); False makes it opaque white.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TAlphaColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TAlphaColor Value) { FTransparentColor = Value; }
    const QString& FileLink() const { return FFileLink; }
    void SetFileLink(const QString& Value) { FFileLink = Value; }
    // 1-based index in the picture cache of prepared pages; 0 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    // Whether templates store the bitmap (at first) and ImageIndex (not at first).
    bool IsPictureStored() const { return FIsPictureStored; }
    void SetIsPictureStored(bool Value) { FIsPictureStored = Value; }
    bool IsImageIndexStored() const { return FIsImageIndexStored; }
    void SetIsImageIndexStored(bool Value) { FIsImageIndexStored = Value; }
    // The bitmap changed since the last Diff that stored it.
    bool PictureChanged() const { return FPictureChanged; }
    // Set before a build, so that the first prepared page showing the view stores its bitmap.
    void SetPictureChanged(bool Value) { FPictureChanged = Value; }

private:
    void BitmapChanged();
    IpgnPictureStore* PictureStore();
    // The bitmap from a blob's bytes, less the optional header.
    void LoadBlob(const QByteArray& Bytes);

    std::unique_ptr<TBitmap> FPicture;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FKeepAspectRatio = true;
    bool FStretched = true;
    bool FHightQuality = false;
    bool FTransparent = false;
    TAlphaColor FTransparentColor = 0xFFFFFFFF;
    QString FFileLink;
    int FImageIndex = 0;
    bool FIsPictureStored = true;
    bool FIsImageIndexStored = false;
    bool FPictureChanged = false;
};
