/*
 * Serves scripts the graphics classes TFont, TBrush, TStrokeBrush, TPathData, TCanvas and TBitmap:
 * it declares their types, constants, enums and members to a script and answers their method calls
 * and property reads and writes. Fonts and brushes either keep values of their own or, when a
 * TktCanvas makes them, read and write that canvas's state, so a script's Canvas.Fill.Color
 * changes what is drawn next. A TktCanvas either owns its TCanvas (a paint event's painter canvas)
 * or borrows a bitmap's, and then keeps the bitmap's handle and checks it before each access.
 * TFunctions picks the class by comparing class-info addresses and the member by its name in
 * capitals, handing canvas and bitmap calls to canvasMethod and bitmapMethod. Register adds the
 * module and the hook that turns a paint event's painter into a script canvas; Unregister removes
 * both.
 */
#include "script/gui/kt_igraphicsrtti.h"

#include "platform/Colors.h"
#include "platform/TextMeasurer.h"
#include "rtl/Exception.h"
#include "rtl/MemoryBudget.h"
#include "rtl/ObjectHandles.h"
#include "script/gui/kt_ievents.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iinterpreter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSaveFile>
#include <QGlyphRun>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <limits>

using rtl::Variant;

// Each declaration becomes a set type when Set is true and a plain enumeration otherwise, with
// Names passed as the comma-separated list it is, as in the declarations TFunctions builds.
void ktAddEnums(TktScript* Script, std::span<const TktEnumDecl> Enums)
{
    for (const TktEnumDecl& e : Enums) {
        if (e.Set)
            Script->AddEnumSet(QString::fromLatin1(e.Type), QString::fromLatin1(e.Names));
        else
            Script->AddEnum(QString::fromLatin1(e.Type), QString::fromLatin1(e.Names));
    }
}

// Each pair becomes an Integer constant of the script, under its name as given.
void ktAddIntegerConsts(TktScript* Script, std::span<const std::pair<const char*, int>> Consts)
{
    for (const auto& [name, value] : Consts)
        Script->AddConst(QString::fromLatin1(name), QStringLiteral("Integer"), Variant(value));
}

// ---- TFont ----

const rtl::ClassInfo& TktFont::staticClassInfo()
{
    // Built once, on first call, so every caller gets the same ClassInfo object; TFunctions relies
    // on that address (kFont) to tell a font's calls from others.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktFont>(QStringLiteral("TFont"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("Family"), &TktFont::Family, &TktFont::SetFamily)
            .float64(QStringLiteral("Size"), &TktFont::Size, &TktFont::SetSize, QStringLiteral("Single"))
            .set(QStringLiteral("Style"), &TktFont::Style, &TktFont::SetStyle, TFontStyleInfo(),
                 QStringLiteral("TFontStyles"))
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktFont; })
            .build();
    return info;
}

// A font made over a canvas has no state of its own: it reads the canvas's current font, so
// changes made through the canvas show here as well; a loose font reads FOwn.
TCanvasFont TktFont::Get() const
{
    return FCanvas ? FCanvas->Canvas().Font() : FOwn;
}

// The counterpart of Get: a canvas-bound font writes the canvas's font, a loose one only FOwn.
void TktFont::Set(const TCanvasFont& Value)
{
    if (FCanvas)
        FCanvas->Canvas().SetFont(Value);
    else
        FOwn = Value;
}

// Read, change one field, write back, so a canvas-bound font changes only its family and keeps the
// canvas's size and style.
void TktFont::SetFamily(const QString& Value)
{
    TCanvasFont f = Get();
    f.Family = Value;
    Set(f);
}

// The test is written as !(Value > 0) so that NaN, which compares false with everything, is
// refused together with zero and negatives; e.g. 0, -3 or NaN raise EConvertError and leave the
// font as it was.
void TktFont::SetSize(double Value)
{
    // A size that is no positive number would reach Qt's font as nonsense.
    if (!(Value > 0) || !std::isfinite(Value))
        throw rtl::EConvertError(QStringLiteral("Invalid font size"));
    TCanvasFont f = Get();
    f.Size = Value;
    Set(f);
}

// Same read-change-write as SetFamily, replacing the whole style set at once.
void TktFont::SetStyle(TFontStyles Value)
{
    TCanvasFont f = Get();
    f.Style = Value;
    Set(f);
}

// Copies through Get and Set, so assigning into a canvas-bound font changes the canvas's font, and
// copying from one reads the canvas's current font; any other source goes to Persistent::Assign.
void TktFont::Assign(const rtl::Persistent* Source)
{
    if (auto* other = dynamic_cast<const TktFont*>(Source)) {
        Set(other->Get());
        return;
    }
    rtl::Persistent::Assign(Source);
}

// ---- TBrush, TStrokeBrush ----

const rtl::EnumInfo& TktBrushKindInfo()
{
    // The names are in the order of their values, and the same list is declared to scripts as
    // TBrushKind in the TFunctions constructor.
    static const rtl::EnumInfo info(QStringLiteral("TBrushKind"),
                                    {QStringLiteral("bkNone"), QStringLiteral("bkSolid"), QStringLiteral("bkGradient"),
                                     QStringLiteral("bkBitmap"), QStringLiteral("bkResource"),
                                     QStringLiteral("bkGrab")});
    return info;
}

const rtl::ClassInfo& TktBrush::staticClassInfo()
{
    // Kind is served as an enumeration over TktBrushKindInfo and Color as an integer typed
    // TAlphaColor for scripts.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktBrush>(QStringLiteral("TBrush"), &rtl::Persistent::staticClassInfo())
            .enumeration(QStringLiteral("Kind"), &TktBrush::Kind, &TktBrush::SetKind, TktBrushKindInfo())
            .integer(QStringLiteral("Color"), &TktBrush::Color, &TktBrush::SetColor, QStringLiteral("TAlphaColor"))
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktBrush; })
            .build();
    return info;
}

// Both the current values and the defaults start from the arguments; DefaultKind and DefaultColor
// later read the defaults.
TktBrush::TktBrush(TktBrushKind DefaultKind, TAlphaColor DefaultColor)
{
    Init(DefaultKind, DefaultColor);
}

// Also called by a script's TBrush.Create on an object the factory already made, which is why the
// constructor's work lives here rather than in the constructor alone.
void TktBrush::Init(TktBrushKind DefaultKind, TAlphaColor DefaultColor)
{
    FDefaultKind = FKind = DefaultKind;
    FDefaultColor = FColor = DefaultColor;
}

// A canvas's fill only knows whether it fills: every kind but bkNone reads back as kbkSolid, so a
// canvas brush set to kbkGradient answers kbkSolid.
TktBrushKind TktBrush::Kind() const
{
    if (!FCanvas)
        return FKind;
    return FCanvas->Canvas().Fill().Kind == bkNone ? kbkNone : kbkSolid;
}

// On a canvas every kind but kbkNone becomes a solid fill; a loose brush stores the kind as given.
void TktBrush::SetKind(TktBrushKind Value)
{
    if (FCanvas)
        FCanvas->Canvas().SetFillKind(Value == kbkNone ? bkNone : bkSolid);
    else
        FKind = Value;
}

TAlphaColor TktBrush::Color() const
{
    // A canvas-bound brush answers the color of the canvas's fill, a loose one its stored color.
    return FCanvas ? FCanvas->Canvas().Fill().Color : FColor;
}

// Changes only the color of the canvas's fill, keeping its kind, by copying the whole fill,
// changing it and setting it back.
void TktBrush::SetColor(TAlphaColor Value)
{
    if (!FCanvas) {
        FColor = Value;
        return;
    }
    TCanvasFill fill = FCanvas->Canvas().Fill();
    fill.Color = Value;
    FCanvas->Canvas().SetFill(fill);
}

// Goes through SetKind and SetColor, so assigning into a canvas brush reaches the canvas and any
// kind is reduced there to none or solid.
void TktBrush::Assign(const rtl::Persistent* Source)
{
    if (auto* other = dynamic_cast<const TktBrush*>(Source)) {
        SetKind(other->Kind());
        SetColor(other->Color());
        return;
    }
    rtl::Persistent::Assign(Source);
}

// Registered under TBrush, so Kind and Color come from the TBrush declaration; only Thickness is
// added here.
const rtl::ClassInfo& TktStrokeBrush::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktStrokeBrush>(QStringLiteral("TStrokeBrush"), &TktBrush::staticClassInfo())
            .float64(QStringLiteral("Thickness"), &TktStrokeBrush::Thickness, &TktStrokeBrush::SetThickness,
                     QStringLiteral("Single"))
            .build();
    return info;
}

// TktCanvas makes its stroke brush over itself; color and thickness go straight to the canvas's
// stroke, not to the fill TktBrush uses.
TAlphaColor TktStrokeBrush::Color() const
{
    return FCanvas->Canvas().Stroke().Color;
}

void TktStrokeBrush::SetColor(TAlphaColor Value)
{
    FCanvas->Canvas().SetStrokeColor(Value);
}

double TktStrokeBrush::Thickness() const
{
    return FCanvas->Canvas().Stroke().Thickness;
}

void TktStrokeBrush::SetThickness(double Value)
{
    FCanvas->Canvas().SetStrokeThickness(Value);
}

// ---- TCanvasSaveState, TPathData ----

const rtl::ClassInfo& TktCanvasSaveState::staticClassInfo()
{
    // No members: objects of this class come only from TCanvas.SaveState and are handed back to
    // RestoreState.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktCanvasSaveState>(QStringLiteral("TCanvasSaveState"), &rtl::Persistent::staticClassInfo())
            .build();
    return info;
}

const rtl::ClassInfo& TktPathData::staticClassInfo()
{
    // Data is a string property whose setter parses the text at once, so a bad string raises at
    // assignment.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktPathData>(QStringLiteral("TPathData"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("Data"), &TktPathData::Data, &TktPathData::SetData)
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktPathData; })
            .build();
    return info;
}

const rtl::ClassInfo& TktLineMetricInfo::staticClassInfo()
{
    // Count has no setter and is read-only for scripts; the object is filled by
    // TCanvas.MeasureLines.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktLineMetricInfo>(QStringLiteral("TLineMetricInfo"), &rtl::Persistent::staticClassInfo())
            .integer(QStringLiteral("Count"), &TktLineMetricInfo::Count, nullptr)
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktLineMetricInfo; })
            .build();
    return info;
}

namespace {

// Reads the path language of TktPathData.
class PathReader
{
public:
    // Holds a reference to Text, so a reader must not outlive its string; SetData builds and uses
    // it within one expression.
    explicit PathReader(const QString& Text) : FText(Text) {}

    // Commands are M, L, H, V, C, Q and Z, upper case absolute, lower case relative to the current
    // position; a letter may be followed by several argument groups, and each pass of the loop
    // reads one group for the current command. E.g. "M 10 20 30 40 z" moves to (10,20), draws a
    // line to (30,40) because M turns into L, then closes.
    QPainterPath Read()
    {
        QPainterPath path;
        QChar command;
        for (;;) {
            skipSeparators();
            // The text may end only between argument groups; a letter with no numbers after it
            // fails in number().
            if (FPos >= FText.size())
                break;
            const QChar c = FText[FPos];
            // Any other letter, in either case, raises at its position.
            if (c.isLetter()) {
                if (!QStringLiteral("MLHVCQZ").contains(c.toUpper()))
                    fail();
                command = c;
                ++FPos;
            } else if (command.isNull()) {
                fail();
            }
            const bool relative = command.isLower();
            // Relative offsets are taken from the position before this group: in "m 10 10 5 0" the
            // second pair, read as l, draws to (15,10).
            const QPointF origin = relative ? path.currentPosition() : QPointF();
            switch (command.toUpper().unicode()) {
            case u'M': {
                path.moveTo(origin + point());
                command = relative ? u'l' : u'L'; // further pairs are lines
                break;
            }
            case u'L': path.lineTo(origin + point()); break;
            // H and V keep the other coordinate of the current position; at (10,10), "h 5" draws
            // to (15,10) and "H 5" to (5,10).
            case u'H': path.lineTo(origin.x() + number(), path.currentPosition().y()); break;
            case u'V': path.lineTo(path.currentPosition().x(), origin.y() + number()); break;
            case u'C': {
                const QPointF c1 = origin + point(), c2 = origin + point(), end = origin + point();
                path.cubicTo(c1, c2, end);
                break;
            }
            case u'Q': {
                const QPointF c1 = origin + point(), end = origin + point();
                path.quadTo(c1, end);
                break;
            }
            // Only Z reaches here, since other letters were refused above; clearing the command
            // makes the next group need a new letter.
            default: // Z
                path.closeSubpath();
                command = QChar();
                break;
            }
        }
        return path;
    }

private:
    void skipSeparators()
    {
        while (FPos < FText.size() && (FText[FPos].isSpace() || FText[FPos] == u','))
            ++FPos;
    }
    double number()
    {
        skipSeparators();
        const qsizetype start = FPos;
        while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.' || FText[FPos] == u'-' ||
                                       FText[FPos] == u'+' || FText[FPos] == u'e' || FText[FPos] == u'E'))
            ++FPos;
        bool ok = false;
        const double v = FText.mid(start, FPos - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail();
        return v;
    }
    // x is read in its own statement first: with both number() calls as arguments of one
    // constructor their order would be unspecified in C++.
    QPointF point()
    {
        const double x = number();
        return QPointF(x, number());
    }
    // Reports the one-based position at which reading stopped, e.g. position 3 for a bad character
    // at index 2.
    [[noreturn]] void fail()
    {
        throw rtl::EConvertError(QStringLiteral("Invalid path data at position %1").arg(FPos + 1));
    }

    const QString& FText;
    qsizetype FPos = 0;
};

} // namespace

// Parsing comes first, so a bad string raises before anything changes and FPath and FData keep the
// old path.
void TktPathData::SetData(const QString& Value)
{
    FPath = PathReader(Value).Read();
    FData = Value;
}

// Copies the parsed path together with its text, without parsing again.
void TktPathData::Assign(const rtl::Persistent* Source)
{
    if (auto* other = dynamic_cast<const TktPathData*>(Source)) {
        FPath = other->FPath;
        FData = other->FData;
        return;
    }
    rtl::Persistent::Assign(Source);
}

// ---- TCanvas ----

const rtl::ClassInfo& TktCanvas::staticClassInfo()
{
    // No members are published through the builder; TFunctions declares all of TCanvas's methods
    // and properties.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktCanvas>(QStringLiteral("TCanvas"), &rtl::Persistent::staticClassInfo()).build();
    return info;
}

// Keeper is the handle of the object whose canvas this borrows (the bitmap, in GetProp), 0 for
// none; the fill, stroke and font wrappers are made over this object and live as long as it.
TktCanvas::TktCanvas(TCanvas& Canvas, TktInstance Keeper)
    : FCanvas(&Canvas), FKeeper(Keeper), FFill(std::make_unique<TktBrush>(this)),
      FStroke(std::make_unique<TktStrokeBrush>(this)), FFont(std::make_unique<TktFont>(this))
{}

// The owning form: delegates with only the canvas, then takes ownership so the TCanvas lives as
// long as this wrapper; Register uses it for a paint event's painter canvas.
TktCanvas::TktCanvas(std::unique_ptr<TCanvas> Canvas) : TktCanvas(*Canvas)
{
    FOwned = std::move(Canvas);
}

TktCanvas::~TktCanvas() = default;

// Every access to the TCanvas goes through here: a canvas borrowed from a bitmap whose script
// object is gone raises EInvalidHandle instead of being used; Keeper 0 skips the check.
TCanvas& TktCanvas::Canvas() const
{
    if (FKeeper != 0 && !rtl::ObjectHandles::isLive(FKeeper))
        throw rtl::EInvalidHandle(QStringLiteral("The canvas no longer exists"));
    return *FCanvas;
}

// ---- The module ----

namespace kt_igraphicsrtti {

namespace {

// Class references are the addresses of these static ClassInfo objects, so CallMethod, GetProp and
// SetProp choose a class by comparing pointers.
const rtl::ClassInfo* kFont = &TktFont::staticClassInfo();
const rtl::ClassInfo* kBrush = &TktBrush::staticClassInfo();
const rtl::ClassInfo* kCanvas = &TktCanvas::staticClassInfo();
const rtl::ClassInfo* kBitmap = &TBitmap::staticClassInfo();

using rtl::methodSelf;

// Looks the script value up as an object handle, Null or Empty counting as handle 0; when no T is
// found it raises EInvalidHandle naming What.
template <class T> T& argument(const Variant& Value, const char* What)
{
    T* obj = rtl::ObjectHandles::objectAs<T>(Value.isNullOrEmpty() ? 0 : Value.toInt());
    if (!obj)
        throw rtl::EInvalidHandle(QStringLiteral("A %1 is required").arg(QLatin1String(What)));
    return *obj;
}

// The record's rows go in order into QTransform's m11..m33, so the third row's first two entries
// are the translation, as QTransform keeps it.
QTransform transformOf(const Variant& Value)
{
    const TktMatrixRec m = argument<TktMatrix>(Value, "TktMatrix").GetRect();
    return QTransform(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

// The inverse of transformOf, narrowed to float for the script's record.
TktMatrixRec recordOf(const QTransform& T)
{
    return {{{float(T.m11()), float(T.m12()), float(T.m13())},
             {float(T.m21()), float(T.m22()), float(T.m23())},
             {float(T.m31()), float(T.m32()), float(T.m33())}}};
}

// The elements of a script array, from its low to its high bound; nothing for another value.
std::vector<Variant> elementsOf(const Variant& Value)
{
    // Reads only the first dimension, bounds inclusive: an array indexed 2..4 gives three
    // elements.
    std::vector<Variant> result;
    if (!Value.isArray())
        return result;
    for (int i = Value.arrayLowBound(1); i <= Value.arrayHighBound(1); ++i)
        result.push_back(Value.arrayGet(i));
    return result;
}

// Each element must be a point as ktPointOf reads it; a value that is no array gives an empty
// polygon.
QPolygonF polygonOf(const Variant& Value)
{
    QPolygonF polygon;
    for (const Variant& v : elementsOf(Value))
        polygon << ktPointOf(v);
    return polygon;
}

// 1 gives leading, 2 trailing, anything else, 0 included, center.
TTextAlign textAlignOf(const Variant& Value)
{
    switch (Value.toInt()) {
    case 1: return TTextAlign::Leading;
    case 2: return TTextAlign::Trailing;
    default: return TTextAlign::Center;
    }
}

// Bits above the fourth are dropped, so a mask of 31 becomes 15.
platform::TCorners cornersOf(const Variant& Value)
{
    return platform::TCorners::FromMask(ktSetMaskOf(Value, true) & 15u);
}

// Numbers outside ctRound..ctInnerLine fall back to ctRound rather than becoming an undeclared
// TCornerType.
platform::TCornerType cornerTypeOf(const Variant& Value)
{
    const int v = Value.toInt();
    return v >= platform::ctRound && v <= platform::ctInnerLine ? static_cast<platform::TCornerType>(v)
                                                                : platform::ctRound;
}

// Hands the new object to ktAdoptObject with the caller's program, or with a null program when
// there is no caller.
TktInstance adoptGraphic(TktMethodHelper* Caller, std::unique_ptr<rtl::Persistent> Obj)
{
    return ktAdoptObject(Caller ? Caller->Program() : nullptr, std::move(Obj));
}

// The outlines of Text laid out in ARect as FillText lays it out and draws it: the canvas
// measurer's lines, each aligned across by ATextAlign, the block of lines down by AVTextAlign, every
// glyph where the measurer places it.
QPainterPath textPath(TCanvas& C, const QRectF& ARect, const QString& Text, bool WordWrap, TTextAlign ATextAlign,
                      TTextAlign AVTextAlign)
{
    // A rectangle with a NaN or infinite coordinate gives an empty path, so TextToPath then
    // answers False.
    QPainterPath path;
    if (!std::isfinite(ARect.left()) || !std::isfinite(ARect.top()) || !std::isfinite(ARect.width()) ||
        !std::isfinite(ARect.height()))
        return path;
    const QString drawn = platform::drawnText(Text);
    std::vector<platform::PlacedLine> lines;
    platform::placeLines(C.Measurer(), C.Font(), ARect, drawn, WordWrap, ATextAlign, AVTextAlign, {}, lines);
    std::vector<QGlyphRun> runs;
    for (const platform::PlacedLine& line : lines) {
        // runs is reused for each line and filled by lineGlyphs when the measurer can give glyphs.
        if (!C.Measurer().lineGlyphs(C.Font(), line.Text, line.RightToLeft, runs)) {
            // A measurer without glyphs: the text as Qt lays it out from the line's origin.
            path.addText(line.Origin, platform::qtFont(C.Font(), 96), line.Text);
            continue;
        }
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            // Glyph positions are relative to the line, so each outline moves by the line's origin
            // plus its own position; the shorter of the two lists bounds the loop.
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                path.addPath(run.rawFont().pathForGlyph(glyphs[i]).translated(line.Origin + positions[i]));
        }
    }
    return path;
}

// Only bit 0 of the set counts, the single flag TFillTextFlags has.
TFillTextFlags fillTextFlagsOf(const Variant& Value)
{
    return TFillTextFlags::FromMask(ktSetMaskOf(Value, true) & 1u);
}

// Without word wrap the width is infinite, so lines are never broken; TextHeight passes width 0
// that way.
QSizeF measured(const TCanvas& C, const QString& Text, double Width, bool WordWrap)
{
    return C.TextSize(Text, WordWrap ? Width : std::numeric_limits<double>::infinity(), WordWrap);
}

// The pixels of a bitmap a script sizes stay within the memory budget: EOutOfMemory is raised
// before they are asked for (four bytes each), as for a script's strings and arrays.
void checkBitmapSize(qint64 Width, qint64 Height)
{
    // Zero or negative sides skip the check; the product is taken in 64 bits, so 100000 by 100000
    // (ten billion pixels, forty billion bytes) is measured exactly before the budget judges it.
    if (Width > 0 && Height > 0)
        rtl::checkAllocation(rtl::allocationBytes(uint64_t(Width) * uint64_t(Height), 4));
}

// The budget is checked before TBitmap resizes, so a refused size leaves the bitmap as it was.
void resizeBitmap(TBitmap& B, int Width, int Height)
{
    checkBitmapSize(Width, Height);
    B.SetSize(Width, Height);
}

// A copy of the picture turned by Angle degrees clockwise, grown to hold it.
void rotate(TBitmap& B, double Angle)
{
    // Nothing to turn in an empty bitmap, and a NaN or infinite angle leaves the picture as it is.
    if (B.IsEmpty() || !std::isfinite(Angle))
        return;
    const QTransform turn = QTransform().rotate(Angle);
    const QRect turned = turn.mapRect(B.Image().rect()); // a bitmap turned aslant grows
    // The grown size is checked before transforming: a 100 by 100 picture turned 45 degrees needs
    // roughly 141 pixels each way.
    checkBitmapSize(turned.width(), turned.height());
    B.Assign(B.Image().transformed(turn, Qt::SmoothTransformation));
}

// Converts to non-premultiplied ARGB32 so the channels can be read plainly; each alpha a becomes
// 255 - a, e.g. 255 becomes 0 and 64 becomes 191, colors unchanged.
void invertAlpha(TBitmap& B)
{
    if (B.IsEmpty())
        return;
    QImage image = B.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - qAlpha(line[x]));
    }
    B.Assign(image);
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves an existing file as it was.
void saveBitmap(const TBitmap& B, const QString& FileName)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        rtl::raiseFileError("create", FileName, file.errorString());
    B.SaveToStream(file);
    if (!file.commit())
        rtl::raiseFileError("write", FileName, file.errorString());
}

// Picks the method by its name in capitals and reads parameters by position with GetVParam; the
// canvas is reached first, so a canvas of a freed bitmap raises before any branch. BeginScene
// answers True and EndScene does nothing; no branch checks for them.
Variant canvasMethod(TktCanvas& Obj, const QString& n, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    TCanvas& c = Obj.Canvas();
    if (n == QLatin1String("BEGINSCENE"))
        return Variant(true);
    if (n == QLatin1String("ENDSCENE"))
        return Variant(0);
    // Each branch converts its parameters (rectangles, points, opacities as doubles, sets cut to
    // their bits) and calls the matching TCanvas operation; MultiplyMatrix composes the given
    // matrix before the current one, SaveState answers a new TCanvasSaveState adopted for the
    // caller, and unknown names fall through to 0.
    if (n == QLatin1String("CLEAR"))
        c.Clear(static_cast<TAlphaColor>(p(0).toInt()));
    else if (n == QLatin1String("CLEARRECT"))
        c.ClearRect(ktRectOf(p(0)), static_cast<TAlphaColor>(p(1).toInt()));
    else if (n == QLatin1String("SETMATRIX"))
        c.SetMatrix(transformOf(p(0)));
    else if (n == QLatin1String("MULTIPLYMATRIX"))
        c.SetMatrix(transformOf(p(0)) * c.Matrix());
    else if (n == QLatin1String("SAVESTATE"))
        return Variant(adoptGraphic(Caller, std::make_unique<TktCanvasSaveState>(c.SaveState())));
    else if (n == QLatin1String("RESTORESTATE"))
        c.RestoreState(argument<TktCanvasSaveState>(p(0), "TCanvasSaveState").State());
    else if (n == QLatin1String("SETCLIPRECTS")) {
        // A parameter that is no array gives an empty list of rectangles.
        QList<QRectF> rects;
        for (const Variant& v : elementsOf(p(0)))
            rects << ktRectOf(v);
        c.SetClipRects(rects);
    } else if (n == QLatin1String("INTERSECTCLIPRECT"))
        c.IntersectClipRect(ktRectOf(p(0)));
    else if (n == QLatin1String("EXCLUDECLIPRECT"))
        c.ExcludeClipRect(ktRectOf(p(0)));
    else if (n == QLatin1String("RESETCLIPRECT"))
        c.ResetClipRect();
    else if (n == QLatin1String("DRAWLINE"))
        c.DrawLine(ktPointOf(p(0)), ktPointOf(p(1)), p(2).toDouble());
    else if (n == QLatin1String("FILLRECT"))
        c.FillRect(ktRectOf(p(0)), p(1).toDouble(), p(2).toDouble(), cornersOf(p(3)), p(4).toDouble(),
                   cornerTypeOf(p(5)));
    else if (n == QLatin1String("DRAWRECT"))
        c.DrawRect(ktRectOf(p(0)), p(1).toDouble(), p(2).toDouble(), cornersOf(p(3)), p(4).toDouble(),
                   cornerTypeOf(p(5)));
    else if (n == QLatin1String("DRAWRECTSIDES"))
        c.DrawRectSides(ktRectOf(p(0)), p(1).toDouble(), p(2).toDouble(), cornersOf(p(3)), p(4).toDouble(),
                        platform::TSides::FromMask(ktSetMaskOf(p(5), true) & 15u), cornerTypeOf(p(6)));
    else if (n == QLatin1String("FILLELLIPSE"))
        c.FillEllipse(ktRectOf(p(0)), p(1).toDouble());
    else if (n == QLatin1String("DRAWELLIPSE"))
        c.DrawEllipse(ktRectOf(p(0)), p(1).toDouble());
    else if (n == QLatin1String("FILLARC"))
        c.FillArc(ktPointOf(p(0)), ktPointOf(p(1)), p(2).toDouble(), p(3).toDouble(), p(4).toDouble());
    else if (n == QLatin1String("DRAWARC"))
        c.DrawArc(ktPointOf(p(0)), ktPointOf(p(1)), p(2).toDouble(), p(3).toDouble(), p(4).toDouble());
    else if (n == QLatin1String("PTINPATH"))
        return Variant(TCanvas::PtInPath(ktPointOf(p(0)), argument<TktPathData>(p(1), "TPathData").Path()));
    else if (n == QLatin1String("FILLPATH"))
        c.FillPath(argument<TktPathData>(p(0), "TPathData").Path(), p(1).toDouble());
    else if (n == QLatin1String("DRAWPATH"))
        c.DrawPath(argument<TktPathData>(p(0), "TPathData").Path(), p(1).toDouble());
    else if (n == QLatin1String("DRAWBITMAP"))
        c.DrawBitmap(argument<TBitmap>(p(0), "TBitmap"), ktRectOf(p(1)), ktRectOf(p(2)), p(3).toDouble(),
                     p(4).toBool());
    else if (n == QLatin1String("FILLPOLYGON"))
        c.FillPolygon(polygonOf(p(0)), p(1).toDouble());
    else if (n == QLatin1String("DRAWPOLYGON"))
        c.DrawPolygon(polygonOf(p(0)), p(1).toDouble());
    else if (n == QLatin1String("LOADFONTFROMSTREAM")) {
        // The font becomes one of the application's; the canvas uses it through Font.Family.
        const QByteArray bytes = ktStreamOf(p(0)).readAll();
        // Answers whether Qt took the font data: a negative id means it did not.
        return Variant(QFontDatabase::addApplicationFontFromData(bytes) >= 0);
    } else if (n == QLatin1String("FILLTEXT"))
        c.FillText(ktRectOf(p(0)), p(1).toString(), p(2).toBool(), p(3).toDouble(), textAlignOf(p(5)),
                   textAlignOf(p(6)), fillTextFlagsOf(p(4)));
    else if (n == QLatin1String("MEASURETEXT")) {
        // The measured extent lands in the script's own rectangle object.
        QRectF* r = argument<TktRectF>(p(0), "TktRectF").GetRectP();
        // Without word wrap the rectangle's width does not limit the measurement; only the size
        // changes, so a rectangle at (10,10) measured at 80 by 16 keeps its top-left and becomes
        // 80 by 16.
        const QSizeF size = measured(c, p(1).toString(), r->width(), p(2).toBool());
        r->setSize(size);
    } else if (n == QLatin1String("MEASURELINES")) {
        auto& info = argument<TktLineMetricInfo>(p(0), "TLineMetricInfo");
        // Line starts refer to the text as drawnText gives it, which is the text the lines are
        // measured on.
        const QString text = platform::drawnText(p(2).toString());
        std::vector<platform::TextLine> lines;
        c.Measurer().textLines(c.Font(), text, ktRectOf(p(1)).width(), p(3).toBool(), lines);
        std::vector<TktLineMetricInfo::Line> result;
        // Each without the blanks it ends with.
        for (const platform::TextLine& line : lines)
            result.push_back({static_cast<int>(line.Start), static_cast<int>(platform::lineText(text, line).size())});
        // Replaces the object's lines with these.
        info.SetLines(std::move(result));
    } else if (n == QLatin1String("TEXTTOPATH")) {
        // TextToPath adds the outlines to what the path already holds rather than replacing it,
        // and answers whether any outline was made; empty text or a non-finite rectangle answers
        // False and leaves the path's shape as it was.
        TktPathData& path = argument<TktPathData>(p(0), "TPathData");
        const QPainterPath text =
            textPath(c, ktRectOf(p(1)), p(2).toString(), p(3).toBool(), textAlignOf(p(4)), textAlignOf(p(5)));
        QPainterPath joined = path.Path();
        joined.addPath(text);
        path.SetPath(joined);
        return Variant(!text.isEmpty());
    } else if (n == QLatin1String("TEXTWIDTH"))
        return Variant(c.TextWidth(p(0).toString()));
    else if (n == QLatin1String("TEXTHEIGHT"))
        return Variant(measured(c, p(0).toString(), 0, false).height());
    else if (n == QLatin1String("SETCUSTOMDASH")) {
        // Each element is read as a double; a value that is no array gives an empty dash list.
        QList<double> dash;
        for (const Variant& v : elementsOf(p(0)))
            dash << v.toDouble();
        c.SetCustomDash(dash, p(1).toDouble());
    }
    // Procedures, and names no branch knows, answer 0.
    return Variant(0);
}

// Create, CreateFromStream and CreateFromFile work on an instance the factory already made and
// answer it; LoadFromFile shares the branch of CreateFromFile.
Variant bitmapMethod(TktInstance Instance, const QString& n, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    TBitmap& b = methodSelf<TBitmap>(Instance);
    if (n == QLatin1String("CREATE"))
        resizeBitmap(b, p(0).toInt(), p(1).toInt());
    else if (n == QLatin1String("CREATEFROMSTREAM"))
        b.LoadFromStream(ktStreamOf(p(0)));
    else if (n == QLatin1String("CREATEFROMFILE") || n == QLatin1String("LOADFROMFILE"))
        b.LoadFromFile(p(0).toString());
    else if (n == QLatin1String("SETSIZE"))
        resizeBitmap(b, p(0).toInt(), p(1).toInt());
    else if (n == QLatin1String("CLEAR"))
        b.Clear(static_cast<TAlphaColor>(p(0).toInt()));
    else if (n == QLatin1String("CLEARRECT")) {
        // ClearRect goes through the bitmap's canvas, and Changed then tells the bitmap its pixels
        // changed; the other branches go through TBitmap's own methods.
        b.Canvas().ClearRect(ktRectOf(p(0)), static_cast<TAlphaColor>(p(1).toInt()));
        b.Changed();
    } else if (n == QLatin1String("ISEMPTY"))
        return Variant(b.IsEmpty());
    else if (n == QLatin1String("ROTATE"))
        rotate(b, p(0).toDouble());
    else if (n == QLatin1String("FLIPHORIZONTAL"))
        b.Assign(b.Image().mirrored(true, false));
    else if (n == QLatin1String("FLIPVERTICAL"))
        b.Assign(b.Image().mirrored(false, true));
    else if (n == QLatin1String("INVERTALPHA"))
        invertAlpha(b);
    else if (n == QLatin1String("SAVETOFILE"))
        saveBitmap(b, p(0).toString());
    else if (n == QLatin1String("LOADFROMSTREAM"))
        b.LoadFromStream(ktStreamOf(p(0)));
    else if (n == QLatin1String("SAVETOSTREAM"))
        b.SaveToStream(ktStreamOf(p(0)));
    // Every name beginning with CREATE is a constructor here and must answer the instance itself.
    if (n.startsWith(QLatin1String("CREATE")))
        return Variant(Instance);
    return Variant(0);
}

} // namespace

// Declares, in order, the named colors, the integer types, the alignment, corner and side
// constants, the enums and then the classes, each class under the name of its parent; TBrush is
// added before TStrokeBrush names it.
TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    TktScript* s = AScript;
    // The module's three handlers, passed with every member declared below.
    const auto call = CallMethodHandler();
    const auto get = GetPropHandler();
    const auto set = SetPropHandler();

    // Each named color becomes a constant whose name is prefixed with cla, through GetColorProc.
    for (const platform::NamedColor& c : platform::namedColors())
        GetColorProc(QString::fromLatin1(c.Name), c.Color);

    // These set and alignment types travel as integers.
    for (const char* t : {"TAlignment", "TLeftRight", "TVerticalAlignment", "TCorners", "TSides", "TFillTextFlags"})
        s->AddType(QString::fromLatin1(t), fvtInt);
    // Types the declarations below name: text alignment (center, leading, trailing) and point
    // arrays.
    s->AddType(QStringLiteral("TTextAlign"), fvtInt);
    s->AddType(QStringLiteral("TPolygon"), fvtVariant);

    // The values repeat between groups (taLeftJustify, taAlignTop, crTopLeft, sdTop and
    // ftRightToLeft are all 0); they are plain Integer constants, so nothing ties a value to its
    // type.
    const std::pair<const char*, int> constants[] = {
        {"taLeftJustify", 0}, {"taRightJustify", 1},   {"taCenter", 2},     {"taAlignTop", 0},
        {"taAlignBottom", 1}, {"taVerticalCenter", 2}, {"crTopLeft", 0},    {"crTopRight", 1},
        {"crBottomLeft", 2},  {"crBottomRight", 3},    {"sdTop", 0},        {"sdLeft", 1},
        {"sdBottom", 2},      {"sdRight", 3},          {"ftRightToLeft", 0}};
    ktAddIntegerConsts(s, constants);
    // Each enum's values follow the order of its names; TFontStyles is the only set.
    const TktEnumDecl enums[] = {
        {true, "TFontStyles", "fsBold, fsItalic, fsUnderline, fsStrikeout"},
        {false, "TFontPitch", "fpDefault, fpVariable, fpFixed"},
        {false, "TFontQuality",
         "fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural"},
        {false, "TGradientStyle", "gsLinear, gsRadial"},
        {false, "TWrapMode", "wmTile, wmTileOriginal, wmTileStretch"},
        {false, "TCornerType", "ctRound, ctBevel, ctInnerRound, ctInnerLine"},
        {false, "TAlignLayout",
         "alNone, alTop, alLeft, alRight, alBottom, alMostTop, alMostBottom, alMostLeft, alMostRight, alClient, "
         "alContents, alCenter, alVertCenter, alHorzCenter, alHorizontal, alVertical, alScale, alFit, alFitLeft, "
         "alFitRight"},
        {false, "TPathPointKind", "ppMoveTo, ppLineTo, ppCurveTo, ppClose"},
        {false, "TStrokeCap", "scFlat, scRound"},
        {false, "TStrokeJoin", "sjMiter, sjRound, sjBevel"},
        {false, "TStrokeDash", "sdSolid, sdDash, sdDot, sdDashDot, sdDashDotDot, sdCustom"},
        {false, "TBrushKind", "bkNone, bkSolid, bkGradient, bkBitmap, bkResource, bkGrab"},
    };
    ktAddEnums(s, enums);

    // Already registered with the core classes: adds nothing.
    s->AddClass(&TktMatrix::staticClassInfo(), QStringLiteral("TPersistent"));
    // Members are added only when AddClass answers a class variable.
    if (TktClassVariable* c = s->AddClass(kFont, QStringLiteral("TPersistent")))
        c->AddConstructor(QStringLiteral("constructor Create"), call);
    // Names scripts may meet as property types; nothing of them is served.
    static const rtl::ClassInfo gradientPoint(QStringLiteral("TGradientPoint"), nullptr);
    static const rtl::ClassInfo gradientPoints(QStringLiteral("TGradientPoints"), nullptr);
    static const rtl::ClassInfo gradient(QStringLiteral("TGradient"), nullptr);
    static const rtl::ClassInfo brushBitmap(QStringLiteral("TBrushBitmap"), nullptr);
    static const rtl::ClassInfo brushResource(QStringLiteral("TBrushResource"), nullptr);
    static const rtl::ClassInfo spline(QStringLiteral("TSpline"), nullptr);
    static const rtl::ClassInfo bounds(QStringLiteral("TBounds"), nullptr);
    static const rtl::ClassInfo transform(QStringLiteral("TTransform"), nullptr);
    // The placeholder classes take their parents from the names given here.
    s->AddClass(&gradientPoint, QStringLiteral("TCollectionItem"));
    s->AddClass(&gradientPoints, QStringLiteral("TCollection"));
    s->AddClass(&gradient, QStringLiteral("TPersistent"));
    s->AddClass(&brushBitmap, QStringLiteral("TPersistent"));
    s->AddClass(&brushResource, QStringLiteral("TPersistent"));
    // Registered under TObject, not TPersistent.
    s->AddClass(&TktLineMetricInfo::staticClassInfo(), QStringLiteral("TObject"));
    if (TktClassVariable* c = s->AddClass(kBrush, QStringLiteral("TPersistent"))) {
        // CallMethod turns a kind out of range into kbkSolid.
        c->AddConstructor(QStringLiteral("constructor Create(ADefaultKind: TBrushKind; ADefaultColor: TAlphaColor)"),
                          call);
        c->AddProperty(QStringLiteral("DefaultColor"), QStringLiteral("TAlphaColor"), get);
        c->AddProperty(QStringLiteral("DefaultKind"), QStringLiteral("TBrushKind"), get);
    }
    s->AddClass(&TktStrokeBrush::staticClassInfo(), QStringLiteral("TBrush"));
    s->AddClass(&TktCanvasSaveState::staticClassInfo(), QStringLiteral("TPersistent"));
    s->AddClass(&spline, QStringLiteral("TObject"));
    s->AddClass(&bounds, QStringLiteral("TPersistent"));
    s->AddClass(&transform, QStringLiteral("TPersistent"));
    s->AddClass(&TktPathData::staticClassInfo(), QStringLiteral("TPersistent"));
    // Each signature is parsed by the script; canvasMethod matches the method by its name in
    // capitals.
    if (TktClassVariable* c = s->AddClass(kCanvas, QStringLiteral("TPersistent"))) {
        for (const char* m : {
                 "function BeginScene: Boolean",
                 "procedure EndScene",
                 "procedure Clear(Color: TAlphaColor)",
                 "procedure ClearRect(ARect: TktRectF; AColor: TAlphaColor = 0)",
                 "procedure SetMatrix(const M: TktMatrix)",
                 "procedure MultiplyMatrix(const M: TktMatrix)",
                 "function SaveState: TCanvasSaveState",
                 "procedure RestoreState(State: TCanvasSaveState)",
                 "procedure SetClipRects(ARects: array of TktRectF)",
                 "procedure IntersectClipRect(ARect: TktRectF)",
                 "procedure ExcludeClipRect(ARect: TktRectF)",
                 "procedure ResetClipRect",
                 "procedure DrawLine(APt1: TktPointF; APt2: TktPointF; AOpacity: Single)",
                 "procedure FillRect(ARect: TktRectF; XRadius: Single; YRadius: Single; ACorners: "
                 "TCorners; "
                 "AOpacity: Single; ACornerType: TCornerType)",
                 "procedure DrawRect(ARect: TktRectF; XRadius: Single; YRadius: Single; ACorners: "
                 "TCorners; "
                 "AOpacity: Single; ACornerType: TCornerType)",
                 "procedure FillEllipse(ARect: TktRectF; AOpacity: Single)",
                 "procedure DrawEllipse(ARect: TktRectF; AOpacity: Single)",
                 "procedure FillArc(Center: TktPointF; Radius: TktPointF; StartAngle: Single; SweepAngle: "
                 "Single; "
                 "AOpacity: Single)",
                 "procedure DrawArc(Center: TktPointF; Radius: TktPointF; StartAngle: Single; SweepAngle: "
                 "Single; "
                 "AOpacity: Single)",
                 "function PtInPath(APoint: TktPointF; APath: TPathData): Boolean",
                 "procedure FillPath(APath: TPathData; AOpacity: Single)",
                 "procedure DrawPath(APath: TPathData; AOpacity: Single)",
                 "procedure DrawBitmap(ABitmap: TBitmap; SrcRect: TktRectF; DstRect: TktRectF; AOpacity: "
                 "Single; "
                 "HighSpeed: Boolean)",
                 "procedure DrawRectSides(ARect: TktRectF; XRadius: Single; YRadius: Single; ACorners: "
                 "TCorners; "
                 "AOpacity: Single; ASides: TSides; ACornerType: TCornerType)",
                 "procedure FillPolygon(Points: TPolygon; AOpacity: Single)",
                 "procedure DrawPolygon(Points: TPolygon; AOpacity: Single)",
                 "function LoadFontFromStream(AStream: TStream): Boolean",
                 "procedure FillText(ARect: TktRectF; AText: string; WordWrap: Boolean; AOpacity: Single; "
                 "Flags: "
                 "TFillTextFlags; ATextAlign: TTextAlign; AVTextAlign: TTextAlign)",
                 "procedure MeasureText(var ARect: TktRectF; AText: string; WordWrap: Boolean; Flags: "
                 "TFillTextFlags; ATextAlign: TTextAlign; AVTextAlign: TTextAlign)",
                 "procedure MeasureLines(ALines: TLineMetricInfo; ARect: TktRectF; AText: string; WordWrap: "
                 "Boolean; Flags: TFillTextFlags; ATextAlign: TTextAlign; AVTextAlign: TTextAlign)",
                 "function TextToPath(Path: TPathData; ARect: TktRectF; AText: string; WordWrap: Boolean; "
                 "ATextAlign: TTextAlign; AVTextAlign: TTextAlign): Boolean",
                 "function TextWidth(AText: string): Single",
                 "function TextHeight(AText: string): Single",
                 "procedure SetCustomDash(Dash: array; Offset: Single)",
             })
            c->AddMethod(QString::fromLatin1(m), call);
        // Read-only: each read answers the handle of the stroke brush the TktCanvas owns, the same
        // object every time.
        c->AddProperty(QStringLiteral("Stroke"), QStringLiteral("TStrokeBrush"), get);
        // Written only: a read has no handler and gives Null.
        c->AddProperty(QStringLiteral("StrokeCap"), QStringLiteral("TStrokeCap"), nullptr, set);
        c->AddProperty(QStringLiteral("StrokeDash"), QStringLiteral("TStrokeDash"), nullptr, set);
        c->AddProperty(QStringLiteral("StrokeJoin"), QStringLiteral("TStrokeJoin"), nullptr, set);
        // Read and written straight on the canvas's stroke.
        c->AddProperty(QStringLiteral("StrokeThickness"), QStringLiteral("Single"), get, set);
        // Writing copies the given brush's kind and color into the canvas's fill through
        // TktBrush::Assign; reading answers the canvas's own fill brush.
        c->AddProperty(QStringLiteral("Fill"), QStringLiteral("TBrush"), get, set);
        // Read-only, but the object answered is the canvas-bound font, so setting its Family, Size
        // or Style changes the canvas's font.
        c->AddProperty(QStringLiteral("Font"), QStringLiteral("TFont"), get);
        // Each read answers a new TktMatrix adopted by the script; changing it does not change the
        // canvas, which takes SetMatrix.
        c->AddProperty(QStringLiteral("Matrix"), QStringLiteral("TktMatrix"), get);
        c->AddProperty(QStringLiteral("Width"), QStringLiteral("Integer"), get);
        c->AddProperty(QStringLiteral("Height"), QStringLiteral("Integer"), get);
    }
    // Members are added only when AddClass answers a class variable, as for the other classes.
    if (TktClassVariable* c = s->AddClass(kBitmap, QStringLiteral("TPersistent"))) {
        c->AddConstructor(QStringLiteral("constructor Create(AWidth, AHeight: Integer)"), call);
        c->AddConstructor(QStringLiteral("constructor CreateFromStream(AStream: TStream)"), call);
        c->AddConstructor(QStringLiteral("constructor CreateFromFile(AFileName: string)"), call);
        for (const char* m : {"procedure SetSize(AWidth, AHeight: Integer)", "procedure Clear(AColor: TAlphaColor)",
                              "procedure ClearRect(ARect: TktRectF; AColor: TAlphaColor = 0)",
                              "function IsEmpty: Boolean", "procedure Rotate(Angle: Single)",
                              "procedure FlipHorizontal", "procedure FlipVertical", "procedure InvertAlpha",
                              "procedure LoadFromFile(AFileName: string)", "procedure SaveToFile(AFileName: string)",
                              "procedure LoadFromStream(Stream: TStream)", "procedure SaveToStream(Stream: TStream)"})
            c->AddMethod(QString::fromLatin1(m), call);
        // Each read makes a new TCanvas wrapper over the bitmap's canvas, keyed to the bitmap's
        // handle.
        c->AddProperty(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), get);
        // Writing either side resizes through the memory budget and keeps the other side.
        c->AddProperty(QStringLiteral("Width"), QStringLiteral("Integer"), get, set);
        c->AddProperty(QStringLiteral("Height"), QStringLiteral("Integer"), get, set);
    }
    // A second registration finds the class and adds nothing.
    s->AddClass(&TktCanvasSaveState::staticClassInfo(), QStringLiteral("TPersistent"));
}

void TFunctions::GetColorProc(const QString& Name, TAlphaColor Color)
{
    // The color is stored as a signed 32-bit Integer, so values with the top bit set are negative:
    // 0xFF000000 becomes -16777216.
    FScript->AddConst(QStringLiteral("cla") + Name, QStringLiteral("Integer"), Variant(static_cast<int32_t>(Color)));
}

// Chooses by class address, then by method name in capitals; classes with no calls here answer 0.
Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                               TktMethodHelper* Caller)
{
    const QString& n = MethodName;
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    if (ClassType == kFont) {
        // The factory has already built the font, so Create only answers the instance.
        if (n == QLatin1String("CREATE"))
            return Variant(Instance);
    } else if (ClassType == kBrush) {
        if (n == QLatin1String("CREATE")) {
            // A kind outside kbkNone..kbkGrab becomes kbkSolid: 9 gives a solid brush; the color
            // is taken as the integer given.
            const int kind = p(0).toInt();
            methodSelf<TktBrush>(Instance).Init(kind >= kbkNone && kind <= kbkGrab ? static_cast<TktBrushKind>(kind)
                                                                             : kbkSolid,
                                          static_cast<TAlphaColor>(p(1).toInt()));
            return Variant(Instance);
        }
    } else if (ClassType == kCanvas) {
        return canvasMethod(methodSelf<TktCanvas>(Instance), n, Caller);
    } else if (ClassType == kBitmap) {
        return bitmapMethod(Instance, n, Caller);
    }
    return Variant(0);
}

// Names arrive in capitals; anything not handled answers 0.
Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    const QString& n = PropName;
    if (ClassType == kBrush) {
        auto& b = methodSelf<TktBrush>(Instance);
        if (n == QLatin1String("DEFAULTCOLOR"))
            return Variant(static_cast<int32_t>(b.DefaultColor()));
        if (n == QLatin1String("DEFAULTKIND"))
            return Variant(static_cast<int32_t>(b.DefaultKind()));
    } else if (ClassType == kCanvas) {
        auto& obj = methodSelf<TktCanvas>(Instance);
        // Reached before any branch, so a canvas of a freed bitmap raises even for Stroke, Fill or
        // Font.
        const TCanvas& c = obj.Canvas();
        // These three answer handles of objects the TktCanvas owns, so every read gives the same
        // object, living as long as the canvas wrapper.
        if (n == QLatin1String("STROKE"))
            return Variant(ktHandleOf(&obj.Stroke()));
        if (n == QLatin1String("FILL"))
            return Variant(ktHandleOf(&obj.Fill()));
        if (n == QLatin1String("FONT"))
            return Variant(ktHandleOf(&obj.Font()));
        if (n == QLatin1String("STROKETHICKNESS"))
            return Variant(c.Stroke().Thickness);
        // A new matrix object each read, adopted by this script.
        if (n == QLatin1String("MATRIX"))
            return Variant(ktAdoptObject(FScript, std::make_unique<TktMatrix>(recordOf(c.Matrix()))));
        if (n == QLatin1String("WIDTH"))
            return Variant(c.Width());
        if (n == QLatin1String("HEIGHT"))
            return Variant(c.Height());
    } else if (ClassType == kBitmap) {
        auto& b = methodSelf<TBitmap>(Instance);
        if (n == QLatin1String("CANVAS"))
            return Variant(ktAdoptObject(FScript, std::make_unique<TktCanvas>(b.Canvas(), Instance)));
        if (n == QLatin1String("WIDTH"))
            return Variant(b.Width());
        if (n == QLatin1String("HEIGHT"))
            return Variant(b.Height());
    }
    return Variant(0);
}

// Only canvas and bitmap properties can be written; other writes are ignored.
void TFunctions::SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName, const Variant& Value)
{
    const QString& n = PropName;
    if (ClassType == kCanvas) {
        auto& obj = methodSelf<TktCanvas>(Instance);
        TCanvas& c = obj.Canvas();
        // Taken once, for the three enumerated properties below.
        const int v = Value.toInt();
        // Values out of range are reduced: StrokeCap is flat unless scRound, StrokeDash outside
        // sdSolid..sdCustom becomes sdSolid, StrokeJoin is miter unless round or bevel.
        if (n == QLatin1String("STROKETHICKNESS"))
            c.SetStrokeThickness(Value.toDouble());
        else if (n == QLatin1String("STROKECAP"))
            c.SetStrokeCap(v == scRound ? scRound : scFlat);
        else if (n == QLatin1String("STROKEDASH"))
            c.SetStrokeDash(v >= sdSolid && v <= sdCustom ? static_cast<TStrokeDash>(v) : sdSolid);
        else if (n == QLatin1String("STROKEJOIN"))
            c.SetStrokeJoin(v == sjRound ? sjRound : v == sjBevel ? sjBevel : sjMiter);
        else if (n == QLatin1String("FILL"))
            obj.Fill().Assign(&argument<TktBrush>(Value, "TBrush"));
    } else if (ClassType == kBitmap) {
        auto& b = methodSelf<TBitmap>(Instance);
        // Resizing goes through the budget check and keeps the other side: setting Width to 50 on
        // a 100 by 80 bitmap gives 50 by 80.
        if (n == QLatin1String("WIDTH"))
            resizeBitmap(b, Value.toInt(), b.Height());
        else if (n == QLatin1String("HEIGHT"))
            resizeBitmap(b, b.Width(), Value.toInt());
    }
}

void Register()
{
    // Adds the module at rank ktRankGraphics, under kModuleName.
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankGraphics);
    // A paint event's canvas reaches its handler as a script canvas over the painter.
    ktEventWrappers().Canvas = [](QPainter& Painter) -> std::unique_ptr<rtl::HandleTarget> {
        // Each paint event gets a new script canvas that owns a PainterCanvas drawing through that
        // event's painter.
        return std::make_unique<TktCanvas>(std::make_unique<platform::PainterCanvas>(Painter));
    };
}

// Removes the module and clears the hook, so paint events no longer make script canvases.
void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
    ktEventWrappers().Canvas = nullptr;
}

} // namespace kt_igraphicsrtti
