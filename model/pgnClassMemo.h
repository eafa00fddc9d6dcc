#pragma once

// Text objects: a rectangle of text whose bracketed expressions are evaluated while a report is
// built, formatted by a display format, highlighted by a condition, aligned, rotated, drawn with
// the platform's text drawing or the rich-text layout, measured so that bands can grow, and split
// across pages.

#include "model/pgnClassStyle.h"
#include "model/pgnClassView.h"
#include "model/pgnGraphicUtils.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnUtils.h"
#include "rtl/Link.h"
#include "rtl/Variant.h"

#include <QRectF>
#include <QString>

#include <memory>

class TBitmap;

const rtl::EnumInfo& TpgnHAlignInfo();
const rtl::EnumInfo& TpgnVAlignInfo();

// Everything of a text object; TpgnMemoView and TpgnSysMemoView only publish different parts of
// it. Publishes, besides what every stretchable view publishes: Cursor, FirstParaBreak,
// LastParaBreak, TagStr, URL. Declares the rest for its subclasses.
//
// One output runs BeforePrint, GetData, then CalcHeight or InitPart/DrawPart, Diff and
// AfterPrint, which puts the template's text back.
class TpgnCustomMemoView : public TpgnStretcheable, public IpgnTextObject, public IpgnStyledObject
{
    RTL_DECLARE_CLASS(TpgnCustomMemoView)
public:
    explicit TpgnCustomMemoView(rtl::Component* AOwner);
    ~TpgnCustomMemoView() override;

    QString GetDescription() const override;
    // A FlowTo object that is removed is no longer flowed to.
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;

    // ---- drawing ----

    // The view's device rectangle, then TextRect: the rectangle inside the drawn frame sides less
    // the gaps, one device pixel wider and higher.
    void BeginDraw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // Background and frame, then the text: with the rich-text layout when IsAdvancedRendererNeeded,
    // else the platform's text drawing, clipped to TextRect and rotated about its centre. The font
    // is drawn through a copy scaled by ScaleY, so the object's own font never changes. With
    // AutoWidth the width is first set to CalcWidth.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    // The height (report pixels) the whole text needs at the object's width; 0 for no text.
    double CalcHeight() override;
    // The width the text needs; 0 for no text.
    virtual double CalcWidth();
    // The text with CR LF where the layout breaks a paragraph into lines, at scale 1 in TextRect.
    // The argument has no effect.
    QString WrapText(bool WrapWords);
    // The justified alignment, tags or a line spacing other than 2 need the rich-text layout.
    bool IsAdvancedRendererNeeded() const;
    // What measuring adds for gaps, the frame sides drawn and the drop shadow.
    double AdjustCalcHeight() const;
    double AdjustCalcWidth() const;
    // Replaces the first "[TOTALPAGES#]" by TotalPages and the first "[COPYNAME#]" by the shared
    // variable "CopyName" + CopyNo (nothing when there is none); only with AllowExpressions.
    void ExtractMacros();

    // ---- data ----

    // Keeps the text (unless bound to a data field) for AfterPrint.
    void BeforePrint() override;
    // The view's data; then the text from the data field, or with every bracketed expression
    // replaced by its formatted value; the report's Value; the highlight's condition; repeated
    // values suppressed; the rest that does not fit handed to FlowTo. Evaluation errors propagate.
    void GetData() override;
    void AfterPrint() override;
    // One bracketed expression: its value (an optional " #" format suffix applied), stored in
    // Value. Errors of the evaluation propagate. "TotalPages#" and "CopyName#" stay as macros for
    // drawing (ExtractMacros).
    QString CalcAndFormat(const QString& Expr);
    // The text of a value under a display format (nullptr: DisplayFormat). Null gives an empty
    // text; a value the format cannot take gives its plain text.
    QString FormatData(const rtl::Variant& Value, const TpgnFormat* AFormat = nullptr) const;
    // Forgets the last value shown, so SuppressRepeated shows the next one.
    void ResetSuppress() { FLastValue = rtl::Variant(QString()); }
    // The text, with its first "[TOTALPAGES]" replaced by TotalPages when AllowExpressions.
    QString GetComponentText() override;

    // Splitting: InitPart takes the whole text as the rest to split; DrawPart makes the lines of
    // the rest that fit the object's height its text and returns the height all lines of the rest
    // take, gaps added (Height when not even one fits).
    void InitPart() override;
    double DrawPart() override;
    // Whether the last DrawPart left lines for another part. The engine's saved height alone
    // may tell that the rest fits where its lines do not.
    bool HasNextDataPart() override { return !FPart.Rest().isEmpty(); }

    // Property differences against the template; then FirstParaBreak takes LastParaBreak and
    // LastParaBreak is cleared.
    QString Diff(TpgnComponent* AComponent) override;

    // A found style sets Color, Font and Frame; nullptr changes nothing.
    void ApplyStyle(const TpgnStyleItem* Style);

    // ---- text ----

    QString GetText() const override;
    void SetText(const QString& Value) override;
    QString Text() const { return GetText(); }
    TpgnWideStrings* Memo() const { return &FMemo; }
    // Assigns the given lines.
    void SetMemo(TpgnWideStrings* Value);

    // ---- properties ----

    bool AllowExpressions() const { return FAllowExpressions; }
    void SetAllowExpressions(bool Value) { FAllowExpressions = Value; }
    bool AllowHTMLTags() const { return FAllowHTMLTags; }
    void SetAllowHTMLTags(bool Value) { FAllowHTMLTags = Value; }
    bool AutoWidth() const override { return FAutoWidth; }
    void SetAutoWidth(bool Value) { FAutoWidth = Value; }
    double CharSpacing() const { return FCharSpacing; }
    void SetCharSpacing(double Value) { FCharSpacing = Value; }
    bool Clipped() const { return FClipped; }
    void SetClipped(bool Value) { FClipped = Value; }
    TpgnFormat* DisplayFormat() const { return &FDisplayFormat; }
    // Assigns the given format.
    void SetDisplayFormat(TpgnFormat* Value);
    // The opening delimiter, a comma, the closing delimiter.
    const QString& ExpressionDelimiters() const { return FExpressionDelimiters; }
    void SetExpressionDelimiters(const QString& Value) { FExpressionDelimiters = Value; }
    // The text the rest flows to; nullptr once that text is freed, whoever owned it.
    TpgnCustomMemoView* FlowTo() const { return FFlowTo.Get(); }
    void SetFlowTo(TpgnCustomMemoView* Value) { FFlowTo.Set(Value); }
    bool FirstParaBreak() const { return FFirstParaBreak; }
    void SetFirstParaBreak(bool Value) { FFirstParaBreak = Value; }
    bool LastParaBreak() const { return FLastParaBreak; }
    void SetLastParaBreak(bool Value) { FLastParaBreak = Value; }
    // Whether the first paragraph of the text is the rest of one that runs right to left (a part
    // of a split text that begins inside such a paragraph, or the text a FlowTo object receives):
    // it is drawn right to left whatever its own first letter. Stored in prepared pages.
    bool FirstParaRTL() const { return FFirstParaRTL; }
    void SetFirstParaRTL(bool Value) { FFirstParaRTL = Value; }
    // Report pixels between the frame and the text.
    double GapX() const { return FGapX; }
    void SetGapX(double Value) { FGapX = Value; }
    double GapY() const { return FGapY; }
    void SetGapY(double Value) { FGapY = Value; }
    TpgnHAlign HAlign() const { return FHAlign; }
    void SetHAlign(TpgnHAlign Value) { FHAlign = Value; }
    TpgnVAlign VAlign() const { return FVAlign; }
    void SetVAlign(TpgnVAlign Value) { FVAlign = Value; }
    bool HideZeros() const { return FHideZeros; }
    void SetHideZeros(bool Value) { FHideZeros = Value; }
    TpgnHighlight* Highlight() const { return &FHighlight; }
    // Assigns the given highlight.
    void SetHighlight(TpgnHighlight* Value);
    // Extra report pixels between lines.
    double LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(double Value) { FLineSpacing = Value; }
    double ParagraphGap() const { return FParagraphGap; }
    void SetParagraphGap(double Value) { FParagraphGap = Value; }
    // Degrees, counter-clockwise; stored modulo 360 with the sign of the value (450 is 90,
    // -450 is -90).
    int Rotation() const { return FRotation; }
    void SetRotation(int Value) { FRotation = Value % 360; }
    bool RTLReading() const { return FRTLReading; }
    void SetRTLReading(bool Value) { FRTLReading = Value; }
    QString Style() const override { return FStyle; }
    // Stores the name and applies the report's style of that name, if there is one.
    void SetStyle(const QString& Value) override;
    bool SuppressRepeated() const { return FSuppressRepeated; }
    void SetSuppressRepeated(bool Value) { FSuppressRepeated = Value; }
    bool Underlines() const { return FUnderlines; }
    void SetUnderlines(bool Value) { FUnderlines = Value; }
    bool WordBreak() const { return FWordBreak; }
    void SetWordBreak(bool Value) { FWordBreak = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    bool Wysiwyg() const { return FWysiwyg; }
    void SetWysiwyg(bool Value) { FWysiwyg = Value; }

    // ---- state of a report run ----

    // The value of the last expression or data field.
    const rtl::Variant& Value() const { return FValue; }
    void SetValue(const rtl::Variant& Value) { FValue = Value; }
    // The last text shown, for SuppressRepeated; Null at first.
    const rtl::Variant& LastValue() const { return FLastValue; }
    void SetLastValue(const rtl::Variant& Value) { FLastValue = Value; }
    // What is left of the text being split (PartRest without a copy).
    QString PartMemo() const { return FPart.Rest().toString(); }
    QStringView PartRest() const { return FPart.Rest(); }
    // Set by the prepared pages before they draw a page.
    int TotalPages() const { return FTotalPages; }
    void SetTotalPages(int Value) { FTotalPages = Value; }
    int CopyNo() const { return FCopyNo; }
    void SetCopyNo(int Value) { FCopyNo = Value; }
    double PrintScale() const { return FPrintScale; }
    void SetPrintScale(double Value) { FPrintScale = Value; }
    // The text rectangle of the last BeginDraw, device pixels (32-bit floats).
    QRectF TextRect() const;
    // The text rectangle at scale 1 from the object's own bounds, unrounded: where every device's
    // layout of the text is made, and what measuring and splitting fit the text to.
    QRectF OwnTextRect() const;

private:
    // The highlight's font while it is active, else the object's.
    const TpgnFont& UsedFont() const;
    // The text with CR LF as LF and without a final line break.
    QString NormalizedText() const;
    // The canvas of the private 1 x 1 bitmap, with the measurer new canvases take.
    TCanvas& MeasuringCanvas();
    QString ExpandExpressions(const QString& Text, IpgnViewReport& Report);
    // Without a report nothing is evaluated: the value is Null.
    QString CalcAndFormat(const QString& Expr, IpgnViewReport* Report);
    // The text rectangle inside Bounds at these scales: the sides drawn and the gaps taken off.
    QRectF TextRectIn(const DeviceBounds& Bounds, double ScaleX, double ScaleY) const;
    void DrawUnderlines(double LinePitch);
    // The platform's text drawing of Text in Box, Bounds the object's own box (canvas coordinates).
    void DrawSimpleText(const QString& Text, const TpgnFont& Font, const QRectF& Box, const QRectF& Bounds);
    // Whether what is left of the text being split begins inside a paragraph that runs right to
    // left (as the canvas takes a paragraph's direction).
    bool RestInsideRightToLeft() const;

    bool FAllowExpressions = true;
    bool FAllowHTMLTags = false;
    bool FAutoWidth = false;
    double FCharSpacing = 0;
    bool FClipped = true;
    // Sub-objects are members (see TpgnComponent::FFont).
    mutable TpgnFormat FDisplayFormat;
    QString FExpressionDelimiters;
    rtl::Link<TpgnCustomMemoView> FFlowTo;
    bool FFirstParaBreak = false;
    bool FLastParaBreak = false;
    bool FFirstParaRTL = false;
    double FGapX = 2;
    double FGapY = 1;
    TpgnHAlign FHAlign = haLeft;
    TpgnVAlign FVAlign = vaTop;
    bool FHideZeros = false;
    mutable TpgnHighlight FHighlight;
    double FLineSpacing = 2;
    mutable TpgnWideStrings FMemo;
    double FParagraphGap = 0;
    int FRotation = 0;
    bool FRTLReading = false;
    QString FStyle;
    bool FSuppressRepeated = false;
    bool FUnderlines = false;
    bool FWordBreak = false;
    bool FWordWrap = true;
    bool FWysiwyg = true;

    rtl::Variant FValue;
    rtl::Variant FLastValue;
    // The text being split and its lines.
    TSplitLayout FPart;
    QString FSavedText;
    bool FSavedFirstParaRTL = false;
    int FTotalPages = 0;
    int FCopyNo = 0;
    double FPrintScale = 1;
    float FTextLeft = 0;
    float FTextTop = 0;
    float FTextRight = 0;
    float FTextBottom = 0;
    std::unique_ptr<TBitmap> FMeasureBitmap;
};

// The text object of reports. Publishes, besides what TpgnCustomMemoView publishes: AutoWidth,
// AllowExpressions, AllowHTMLTags, CharSpacing, Clipped, Color, DataField, DataSet, DataSetName,
// DisplayFormat, ExpressionDelimiters, FlowTo, Font, Frame, GapX, GapY, HAlign, HideZeros,
// Highlight, LineSpacing, Memo, ParagraphGap, ParentFont, Rotation, RTLReading, Style,
// SuppressRepeated, Underlines, WordBreak, WordWrap, Wysiwyg, VAlign.
class TpgnMemoView : public TpgnCustomMemoView
{
    RTL_DECLARE_CLASS(TpgnMemoView)
public:
    explicit TpgnMemoView(rtl::Component* AOwner);
};

// A system text (page numbers, dates, totals). Publishes, besides what TpgnCustomMemoView
// publishes: AutoWidth, CharSpacing, Color, DisplayFormat, Font, Frame, GapX, GapY, HAlign,
// HideZeros, Highlight, Memo, ParentFont, Rotation, RTLReading, Style, SuppressRepeated, VAlign,
// WordWrap.
class TpgnSysMemoView : public TpgnCustomMemoView
{
    RTL_DECLARE_CLASS(TpgnSysMemoView)
public:
    explicit TpgnSysMemoView(rtl::Component* AOwner);

    QString GetDescription() const override;
};
