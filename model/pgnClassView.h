#pragma once

// Visible report objects: TpgnView (device rectangle of one drawing pass, background, frame, data
// binding, expansion of "[expression]" parts in TagStr and URL, property differences), the frame of
// four lines with its drop shadow, TpgnStretcheable (objects that grow with their content and split
// across pages), the shape object, and the highlight and display-format records of text objects.

#include "model/pgnClassCore.h"
#include "model/pgnClassDataSet.h"
#include "platform/Canvas.h"
#include "rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>

class TpgnDataSet;
class TpgnFrame;
class TpgnStyles;

// ---- frames ----

enum TpgnFrameType
{
    ftLeft,
    ftRight,
    ftTop,
    ftBottom
};
// Written as the sum of 1 (left), 2 (right), 4 (top) and 8 (bottom).
using TpgnFrameTypes = rtl::EnumSet<TpgnFrameType>;
const rtl::EnumInfo& TpgnFrameTypeInfo();

enum TpgnFrameStyle
{
    fsSolid,
    fsDash,
    fsDot,
    fsDashDot,
    fsDashDotDot,
    fsDouble,
    fsAltDot,
    fsSquare
};
const rtl::EnumInfo& TpgnFrameStyleInfo();

// The canvas dash a frame style draws with. A double line is two solid lines, so fsDouble is
// solid; fsAltDot and fsSquare have dash kinds of their own.
TStrokeDash pgnFrameStyleToDash(TpgnFrameStyle Style);

// One side of a frame. Each property is written only when it differs from the same property of
// the owning frame (width compared exactly), so a frame-wide change reaches every side that
// follows it.
//
// Published: Color, Style, Width.
class TpgnFrameLine : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnFrameLine)
public:
    explicit TpgnFrameLine(TpgnFrame* AFrame);

    // Copies colour, style and width from another frame line; anything else raises.
    void Assign(const rtl::Persistent* Source) override;

    TpgnFrame* Frame() const { return FFrame; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TpgnFrameStyle Style() const { return FStyle; }
    void SetStyle(TpgnFrameStyle Value) { FStyle = Value; }
    double Width() const { return FWidth; }
    void SetWidth(double Value) { FWidth = Value; }

private:
    TpgnFrame* FFrame;
    TAlphaColor FColor = 0xFF000000;
    TpgnFrameStyle FStyle = fsSolid;
    double FWidth = 1;
};

// The frame of a view: the sides drawn (Typ), their lines, and a drop shadow. Setting Color,
// Style or Width sets that property of all four lines too.
//
// Published, in this order: Color, DropShadow, ShadowColor, ShadowWidth (written when not 4),
// Style, Typ (written when not empty), Width (written when not 1), LeftLine, TopLine, RightLine,
// BottomLine. The frame-wide values come first so that a file read in order sets them before the
// sides that differ from them.
class TpgnFrame : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnFrame)
public:
    TpgnFrame();
    ~TpgnFrame() override;

    // Copies colour, drop shadow, shadow colour and width, style, sides and width, then each of
    // the four lines; anything else raises.
    void Assign(const rtl::Persistent* Source) override;

    // Setting a line assigns the given line's values to the owned one.
    TpgnFrameLine* LeftLine() const { return &FLeftLine; }
    void SetLeftLine(TpgnFrameLine* Value);
    TpgnFrameLine* TopLine() const { return &FTopLine; }
    void SetTopLine(TpgnFrameLine* Value);
    TpgnFrameLine* RightLine() const { return &FRightLine; }
    void SetRightLine(TpgnFrameLine* Value);
    TpgnFrameLine* BottomLine() const { return &FBottomLine; }
    void SetBottomLine(TpgnFrameLine* Value);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);
    bool DropShadow() const { return FDropShadow; }
    void SetDropShadow(bool Value);
    double ShadowWidth() const { return FShadowWidth; }
    void SetShadowWidth(double Value);
    // Called after the drop shadow or its width is set, by itself or by Assign: a view whose size
    // holds its shadow sizes itself again. Not copied by Assign.
    void SetOnShadowChange(std::function<void()> Value) { FOnShadowChange = std::move(Value); }
    TAlphaColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TAlphaColor Value) { FShadowColor = Value; }
    TpgnFrameStyle Style() const { return FStyle; }
    void SetStyle(TpgnFrameStyle Value);
    TpgnFrameTypes Typ() const { return FTyp; }
    void SetTyp(TpgnFrameTypes Value) { FTyp = Value; }
    double Width() const { return FWidth; }
    void SetWidth(double Value);

private:
    // Members (see TpgnComponent::FFont); mutable, since the accessors hand them out from const
    // frames.
    mutable TpgnFrameLine FLeftLine{this};
    mutable TpgnFrameLine FTopLine{this};
    mutable TpgnFrameLine FRightLine{this};
    mutable TpgnFrameLine FBottomLine{this};
    TAlphaColor FColor = 0xFF000000;
    bool FDropShadow = false;
    double FShadowWidth = 4;
    TAlphaColor FShadowColor = 0xFF000000;
    TpgnFrameStyle FStyle = fsSolid;
    TpgnFrameTypes FTyp;
    double FWidth = 1;
    std::function<void()> FOnShadowChange;
};

// ---- the report a view is printed in ----

// What a view needs of its report while it is printed: evaluating an expression (errors raise as
// the report raises them) and making the view the report's current object. Text objects also set
// the report's Value variable to the value they last showed, and take named styles from the
// report's style list (nullptr while it has none). The report root implements it.
class IpgnViewReport
{
public:
    virtual ~IpgnViewReport() = default;
    virtual rtl::Variant Calc(const QString& Expr) = 0;
    virtual void SetSelfValue(TpgnReportComponent* Value) = 0;
    virtual void SetLocalValue(const rtl::Variant& Value) { (void)Value; }
    virtual TpgnStyles* ReportStyles() { return nullptr; }
};

// ---- views ----

enum TpgnShiftMode
{
    smDontShift,
    smAlways,
    smWhenOverlapped
};
const rtl::EnumInfo& TpgnShiftModeInfo();

// Every visible report object. Bounds are report pixels (96 per inch); one drawing pass turns
// them into a whole-pixel device rectangle (BeginDraw), then fills the background and draws the
// frame.
//
// Published by every view: Left, Top, Width, Height, Align, Printable, ShiftMode, Restrictions,
// Visible, Hint, ShowHint, PlainText and the script events OnAfterData, OnAfterPrint,
// OnBeforePrint, OnPreviewClick, OnPreviewDblClick. Declared for subclasses to publish: Color,
// Cursor, DataField, DataSet, DataSetName, Frame, TagStr, URL.
class TpgnView : public TpgnReportComponent, public IpgnAlignedView
{
    RTL_DECLARE_CLASS(TpgnView)
public:
    explicit TpgnView(rtl::Component* AOwner);
    ~TpgnView() override;

    // BeginDraw, DrawBackground and DrawFrame. Scales are device pixels per report pixel,
    // offsets device pixels.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // The drawing state of this pass: the device rectangle X, Y, X1, Y1 (rounded half to even,
    // less the drop shadow), DX, DY and FrameWidth.
    virtual void BeginDraw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
    // A device rectangle X, Y, X1, Y1 as BeginDraw takes it.
    struct DeviceBounds
    {
        int X = 0, Y = 0, X1 = 0, Y1 = 0;
    };
    // The background in Color (nothing for 0).
    virtual void DrawBackground();
    // The drop shadow, then the sides in Typ (none for a frame colour or width of 0).
    virtual void DrawFrame();

    // Saves TagStr and URL (AfterPrint restores them) and makes the view its report's current
    // object.
    void BeforePrint() override;
    // Replaces every "[expression]" of TagStr and URL by its value, evaluated by the report.
    // Evaluation errors propagate. Without a report the texts stay as they are.
    void GetData() override;
    void AfterPrint() override;

    // The generic differences, then Align, Color, the frame, Cursor, Printable, TagStr, URL and
    // Hint where they differ from the template AComponent.
    QString Diff(TpgnComponent* AComponent) override;
    // The frame attributes of F against the template frame T (" Frame.Color=..." and the lines).
    static QString DiffFrame(const TpgnFrame* F, const TpgnFrame* T);

    void GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs) override { Refs.push_back(&FDataSet); }
    // A bound data set that is removed leaves the view unbound.
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;

    // A data set is bound and DataField is not empty.
    bool IsDataField() const;

    TpgnAlign Align() const override { return FAlign; }
    void SetAlign(TpgnAlign Value) { FAlign = Value; }
    // 0 (no background) or an ARGB colour.
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    int Cursor() const { return FCursor; }
    void SetCursor(int Value) { FCursor = Value; }
    TpgnDataSet* DataSet() const { return FDataSet.DataSet(); }
    // Binds the data set and takes its user name (empty for nullptr).
    void SetDataSet(TpgnDataSet* Value);
    // The bound data set's user name, else the stored name.
    QString DataSetName() const;
    // Stores the name and binds what the component's data-set look-up finds for it.
    void SetDataSetName(const QString& Value);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& Value) { FDataField = Value; }
    TpgnFrame* Frame() const { return &FFrame; }
    // Assigns the given frame's values to the owned frame.
    void SetFrame(TpgnFrame* Value);
    bool Printable() const { return FPrintable; }
    void SetPrintable(bool Value) { FPrintable = Value; }
    TpgnShiftMode ShiftMode() const { return FShiftMode; }
    void SetShiftMode(TpgnShiftMode Value) { FShiftMode = Value; }
    const QString& TagStr() const { return FTagStr; }
    void SetTagStr(const QString& Value) { FTagStr = Value; }
    const QString& URL() const { return FURL; }
    void SetURL(const QString& Value) { FURL = Value; }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }

    // The drawing state of the last BeginDraw; the canvas only while that pass draws.
    TCanvas* Canvas() const { return FCanvas; }
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    double OffsetX() const { return FOffsetX; }
    double OffsetY() const { return FOffsetY; }
    int X() const { return FX; }
    int Y() const { return FY; }
    int X1() const { return FX1; }
    int Y1() const { return FY1; }
    int DX() const { return FDX; }
    int DY() const { return FDY; }
    double FrameWidth() const { return FFrameWidth; }
    // The device rectangle of the last BeginDraw's object at scale 1 and no offset: where it lies
    // at the report's own resolution.
    DeviceBounds OwnBounds() const { return BoundsAt(FAbsLeft, FAbsTop, 1, 1, 0, 0); }

protected:
    // The report the view is printed in, when it has one that can evaluate.
    IpgnViewReport* ViewReport();
    // S with every bracketed expression replaced by its value's text.
    QString ExpandVariables(const QString& S, IpgnViewReport& Report);

private:
    TpgnAlign FAlign = baNone;
    TAlphaColor FColor = 0;
    int FCursor = 0;
    TpgnDataSetRef FDataSet;
    QString FDataField;
    mutable TpgnFrame FFrame; // a member (see TpgnComponent::FFont)
    bool FPrintable = true;
    TpgnShiftMode FShiftMode = smAlways;
    QString FTagStr;
    QString FURL;
    QString FHint;
    bool FShowHint = false;
    bool FPlainText = false;
    QString FSavedTagStr;
    QString FSavedURL;

    TCanvas* FCanvas = nullptr;
    double FScaleX = 1;
    double FScaleY = 1;
    double FOffsetX = 0;
    double FOffsetY = 0;
    int FX = 0;
    int FY = 0;
    int FX1 = 0;
    int FY1 = 0;
    int FDX = 0;
    int FDY = 0;
    double FFrameWidth = 0;
    // Where the object lay on its page at the last BeginDraw, report pixels.
    double FAbsLeft = 0;
    double FAbsTop = 0;

    // The device rectangle of an object at Left and Top (report pixels) at these scales and
    // offsets, less the drop shadow.
    DeviceBounds BoundsAt(double Left, double Top, double ScaleX, double ScaleY, double OffsetX,
                          double OffsetY) const;
};

enum TpgnStretchMode
{
    smDontStretch,
    smActualHeight,
    smMaxHeight
};
const rtl::EnumInfo& TpgnStretchModeInfo();

// A view that can grow with its content and be split across pages. Publishes StretchMode besides
// what every view publishes.
class TpgnStretcheable : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnStretcheable)
public:
    explicit TpgnStretcheable(rtl::Component* AOwner);

    // The height the content needs; the base keeps its height.
    virtual double CalcHeight() { return Height(); }
    // Draws the next part that fits and returns what is left of the height; the base has nothing
    // left.
    virtual double DrawPart() { return 0; }
    virtual void InitPart() {}
    virtual bool HasNextDataPart() { return false; }

    TpgnStretchMode StretchMode() const { return FStretchMode; }
    void SetStretchMode(TpgnStretchMode Value) { FStretchMode = Value; }
    // Kept by the engine between the parts of a split object.
    double SaveHeight() const { return FSaveHeight; }
    void SetSaveHeight(double Value) { FSaveHeight = Value; }
    double SaveTop() const { return FSaveTop; }
    void SetSaveTop(double Value) { FSaveTop = Value; }

private:
    TpgnStretchMode FStretchMode = smDontStretch;
    double FSaveHeight = 0;
    double FSaveTop = 0;
};

// ---- shapes ----

enum TpgnShapeKind
{
    skRectangle,
    skRoundRectangle,
    skEllipse,
    skTriangle,
    skDiamond,
    skDiagonal1,
    skDiagonal2
};
const rtl::EnumInfo& TpgnShapeKindInfo();

// A rectangle, rounded rectangle, ellipse, triangle, diamond or diagonal, filled in Color and
// outlined in the frame's colour, width and style. No drop shadow, no frame sides.
//
// Publishes, besides what every view publishes: Color, Cursor, Curve, Frame, Shape, TagStr, URL.
class TpgnShapeView : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnShapeView)
public:
    explicit TpgnShapeView(rtl::Component* AOwner);

    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // The view's differences and " Shape=" (Curve is not a difference).
    QString Diff(TpgnComponent* AComponent) override;
    QString GetDescription() const override;

    TpgnShapeKind Shape() const { return FShape; }
    void SetShape(TpgnShapeKind Value) { FShape = Value; }
    // The corner radius of a rounded rectangle in tenths of report pixels; 0 gives a quarter of
    // the shorter side.
    int Curve() const { return FCurve; }
    void SetCurve(int Value) { FCurve = Value; }

protected:
    // The designer's registry flags are the shape kind; a number outside the kinds keeps
    // skRectangle.
    void ApplyDesignFlags(int Flags) override;

private:
    TpgnShapeKind FShape = skRectangle;
    int FCurve = 0;
};

// ---- records of text objects ----

// The font of a highlight: opaque red from the start, and red is its default in files, so that
// a highlight whose font was made black writes its colour and reads back black.
class TpgnHighlightFont : public TpgnFont
{
    RTL_DECLARE_CLASS(TpgnHighlightFont)
public:
    TpgnHighlightFont();
};

// A condition under which a text object is drawn in another font and colour.
//
// Published: Active, Color, Condition, Font.
class TpgnHighlight : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnHighlight)
public:
    // The font is Arial, 10 points, opaque red.
    TpgnHighlight();
    ~TpgnHighlight() override;

    // Copies font, colour and condition (not Active) from another highlight; anything else raises.
    void Assign(const rtl::Persistent* Source) override;

    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    const QString& Condition() const { return FCondition; }
    void SetCondition(const QString& Value) { FCondition = Value; }
    TpgnFont* Font() const { return &FFont; }
    // Assigns the given font.
    void SetFont(TpgnFont* Value);

private:
    bool FActive = false;
    TAlphaColor FColor = 0;
    QString FCondition;
    mutable TpgnHighlightFont FFont; // a member (see TpgnComponent::FFont)
};

enum TpgnFormatKind
{
    fkText,
    fkNumeric,
    fkDateTime,
    fkBoolean
};
const rtl::EnumInfo& TpgnFormatKindInfo();

// How a text object formats its value.
//
// Published: DecimalSeparator, ThousandSeparator, FormatStr, Kind.
class TpgnFormat : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnFormat)
public:
    TpgnFormat() = default;

    // Copies all four properties from another format; anything else raises.
    void Assign(const rtl::Persistent* Source) override;

    const QString& DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(const QString& Value) { FDecimalSeparator = Value; }
    const QString& ThousandSeparator() const { return FThousandSeparator; }
    void SetThousandSeparator(const QString& Value) { FThousandSeparator = Value; }
    const QString& FormatStr() const { return FFormatStr; }
    void SetFormatStr(const QString& Value) { FFormatStr = Value; }
    TpgnFormatKind Kind() const { return FKind; }
    void SetKind(TpgnFormatKind Value) { FKind = Value; }

private:
    QString FDecimalSeparator;
    QString FThousandSeparator;
    QString FFormatStr;
    TpgnFormatKind FKind = fkText;
};
