#pragma once

// The scripts' drawing vocabulary: every named colour as a "cla" constant, the alignment, corner,
// side and text constants, and the classes TFont, TBrush, TStrokeBrush, TCanvas and TBitmap.
//
// A script's TCanvas is a reflected object over a platform TCanvas; its Font, Fill and Stroke are
// objects bound to that canvas, so changing them changes what it draws next. A canvas object ends
// with what keeps the platform canvas (a paint event, a bitmap): afterwards every use raises
// EInvalidHandle. TBitmap is the platform's own class.

#include "platform/Canvas.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreterModules.h"
#include "script/kt_itools.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

class TktCanvas;


// What the GUI binding modules register in bulk: enumerations (values 0, 1, 2...) or sets (bit
// values 1, 2, 4...) with their comma-separated names, and Integer constants.
struct TktEnumDecl
{
    bool Set;
    const char* Type;
    const char* Names;
};
void ktAddEnums(TktScript* Script, std::span<const TktEnumDecl> Enums);
void ktAddIntegerConsts(TktScript* Script, std::span<const std::pair<const char*, int>> Consts);

// "TFont": a font of its own, or the font of a canvas.
class TktFont : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktFont)
public:
    TktFont() = default;
    explicit TktFont(TktCanvas* Canvas) : FCanvas(Canvas) {}

    TCanvasFont Get() const;
    void Set(const TCanvasFont& Value);

    QString Family() const { return Get().Family; }
    void SetFamily(const QString& Value);
    double Size() const { return Get().Size; }
    void SetSize(double Value);
    TFontStyles Style() const { return Get().Style; }
    void SetStyle(TFontStyles Value);

    void Assign(const rtl::Persistent* Source) override;

private:
    TCanvasFont FOwn;
    TktCanvas* FCanvas = nullptr;
};

// The kinds of a script brush; the canvas paints bkNone as nothing and every other kind solid.
enum TktBrushKind
{
    kbkNone,
    kbkSolid,
    kbkGradient,
    kbkBitmap,
    kbkResource,
    kbkGrab
};
const rtl::EnumInfo& TktBrushKindInfo();

// "TBrush": a brush of its own (kind and colour), or the fill of a canvas.
class TktBrush : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktBrush)
public:
    TktBrush() = default;
    TktBrush(TktBrushKind DefaultKind, TAlphaColor DefaultColor);
    explicit TktBrush(TktCanvas* Canvas) : FCanvas(Canvas) {}

    // (Re)starts an own brush with its defaults (the constructor's arguments).
    void Init(TktBrushKind DefaultKind, TAlphaColor DefaultColor);
    TktBrushKind DefaultKind() const { return FDefaultKind; }
    TAlphaColor DefaultColor() const { return FDefaultColor; }

    virtual TktBrushKind Kind() const;
    virtual void SetKind(TktBrushKind Value);
    virtual TAlphaColor Color() const;
    virtual void SetColor(TAlphaColor Value);

    void Assign(const rtl::Persistent* Source) override;

protected:
    TktCanvas* FCanvas = nullptr;

private:
    TktBrushKind FKind = kbkSolid;
    TAlphaColor FColor = 0xFF000000;
    TktBrushKind FDefaultKind = kbkSolid;
    TAlphaColor FDefaultColor = 0xFF000000;
};

// "TStrokeBrush": the stroke of a canvas (colour and thickness). A stroke has no kind on this
// platform: Kind reads bkSolid and writing it changes nothing.
class TktStrokeBrush : public TktBrush
{
    RTL_DECLARE_CLASS(TktStrokeBrush)
public:
    explicit TktStrokeBrush(TktCanvas* Canvas) : TktBrush(Canvas) {}
    TktBrushKind Kind() const override { return kbkSolid; }
    void SetKind(TktBrushKind) override {}
    TAlphaColor Color() const override;
    void SetColor(TAlphaColor Value) override;
    double Thickness() const;
    void SetThickness(double Value);
};

// "TCanvasSaveState": what SaveState returned, for RestoreState.
class TktCanvasSaveState : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktCanvasSaveState)
public:
    TktCanvasSaveState() = default;
    explicit TktCanvasSaveState(const TCanvasSaveState& State) : FState(State) {}
    const TCanvasSaveState& State() const { return FState; }

private:
    TCanvasSaveState FState;
};

// "TPathData": a path as a QPainterPath. Scripts write it as the text Data in the path language
// of SVG: M, L, H, V, C, Q and Z, upper case absolute and lower case relative, numbers separated
// by blanks or commas ("M 0,0 L 10,0 L 10,10 Z"). A text that does not read raises EConvertError
// and leaves the path as it was.
class TktPathData : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktPathData)
public:
    const QPainterPath& Path() const { return FPath; }
    QString Data() const { return FData; }
    void SetData(const QString& Value);
    // A path made in code; it has no path text.
    void SetPath(const QPainterPath& Value)
    {
        FPath = Value;
        FData.clear();
    }
    void Assign(const rtl::Persistent* Source) override;

private:
    QPainterPath FPath;
    QString FData;
};

// "TLineMetricInfo": the lines MeasureLines found, each as the position of its first character
// (from 0) and its length. Scripts read Count.
class TktLineMetricInfo : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktLineMetricInfo)
public:
    struct Line
    {
        int Index;
        int Length;
    };
    int Count() const { return static_cast<int>(FLines.size()); }
    const std::vector<Line>& Lines() const { return FLines; }
    void SetLines(std::vector<Line> Value) { FLines = std::move(Value); }

private:
    std::vector<Line> FLines;
};

// "TCanvas": a reflected object over a platform canvas.
class TktCanvas : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktCanvas)
public:
    // Over Canvas, kept by the caller; when Keeper (a handle) is not 0, the canvas lives as long
    // as that object.
    explicit TktCanvas(TCanvas& Canvas, TktInstance Keeper = 0);
    // Over a canvas of its own (a canvas on a painter for one paint event).
    explicit TktCanvas(std::unique_ptr<TCanvas> Canvas);
    ~TktCanvas() override;

    // The platform canvas; raises EInvalidHandle once its keeper is gone.
    TCanvas& Canvas() const;
    TktBrush& Fill() { return *FFill; }
    TktStrokeBrush& Stroke() { return *FStroke; }
    TktFont& Font() { return *FFont; }

private:
    TCanvas* FCanvas;
    TktInstance FKeeper = 0;
    std::unique_ptr<TCanvas> FOwned;
    std::unique_ptr<TktBrush> FFill;
    std::unique_ptr<TktStrokeBrush> FStroke;
    std::unique_ptr<TktFont> FFont;
};

namespace kt_igraphicsrtti {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
    void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                 const rtl::Variant& Value) override;
    // Registers one named colour as a constant "cla" + Name.
    void GetColorProc(const QString& Name, TAlphaColor Color);
};

inline constexpr const char* kModuleName = "kt_igraphicsrtti";

// Adds the module at its rank and installs the canvas maker of the event bridges.
void Register();
void Unregister();

} // namespace kt_igraphicsrtti
