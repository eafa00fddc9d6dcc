#pragma once

// The linear barcode generator: turns a text into the bar pattern of one of 23 symbologies and
// draws it, with or without its human-readable text, into a rectangle of a canvas.
//
// An encoder produces a module string, one character per element, left to right: "0".."3" are
// spaces, "5".."8" full bars and "A".."D" half bars (2/5 of the height, at the bottom), of module
// width 0..3. The module widths are Modul, Round(Modul x Ratio), 1.5 and 2 times the latter.
// Encoding may rewrite Text (trimming, zero padding, written-back check digits) and clamps Ratio
// for the types with a fixed ratio range, so callers that care set Text before each use.
//
// The generator keeps its last encoding (TpgnBarcodeEncoding) and encodes again only when the text
// or a setting the encoders read differs from what it was made from: an object measures its
// symbol while the report is built and draws it later, and a list gives each record its text.

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "rtl/Reflection.h"

#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QRectF>

#include <array>
#include <cstdint>
#include <optional>

enum TpgnBarcodeType
{
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C
};
inline constexpr int kBarcodeTypeCount = 23;
const rtl::EnumInfo& TpgnBarcodeTypeInfo();

enum TpgnCheckSumMethod
{
    csmNone,
    csmModulo10
};
const rtl::EnumInfo& TpgnCheckSumMethodInfo();

enum TpgnBarLineType
{
    bltWhite,
    bltBlack,
    bltBlackHalf
};

// One encoding: what it was made from (the text and every setting the encoders read) and what it
// made. Plain data.
struct TpgnBarcodeEncoding
{
    QByteArray Text;
    TpgnBarcodeType Typ = bcCodeEAN13;
    bool CheckSum = false;
    TpgnCheckSumMethod CheckSumMethod = csmModulo10;
    int Modul = 1;
    double Ratio = 2.0;

    // The module string, its summed widths, and the text, ratio and module widths the encoding left.
    QByteArray Data;
    double Width = 0;
    QByteArray EncodedText;
    double EncodedRatio = 2.0;
    std::array<int, 4> Modules{};
};

// A symbology's name for the barcode editor, and whether its text must be digits only.
struct TpgnBarcodeTypeInfoRow
{
    const char* Name;
    bool Num;
};
extern const std::array<TpgnBarcodeTypeInfoRow, kBarcodeTypeCount> BarcodeTypeInfo;

// Published: Text, Modul, Ratio, Typ, Checksum, CheckSumMethod, Angle, Width (read-only: the
// symbol's width), Height, Color, ColorBar, FontColor, Font. Nothing of it is stored in reports.
class TpgnBarcode : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnBarcode)
public:
    explicit TpgnBarcode(rtl::Component* AOwner);
    ~TpgnBarcode() override;

    // From another generator: Height, Text, Top, Left, Modul, Ratio, Typ, CheckSum, Angle, Color,
    // ColorBar and CheckSumMethod (not the font or its colour). Any other source is ignored.
    void Assign(const rtl::Persistent* Source) override;

    // The symbol's width in pixels at zoom 1: the widths of the module string summed.
    float GetWidth();
    // The symbol of Text under the current settings, encoded unless the last encoding was made
    // from the same; leaves Text, Ratio and the module widths as encoding them does. Raises what
    // MakeData raises (a failed encoding is not kept).
    const TpgnBarcodeEncoding& Encode();
    // Draws the symbol so that its bars fill ARect exactly, turned by Angle about ARect's centre;
    // with ShowText the human-readable text in boxes over the lower end of the bars, each box under
    // the bars it belongs to. AZoom is the caller's scale from report pixels to the canvas's for
    // the text's size and its boxes' height, whatever the device. Nothing is drawn when a module
    // width is 0 or less.
    void DrawBarcode(TCanvas& Canvas, const QRect& ARect, bool ShowText, float AZoom);

    // The module string of Text (see the top of this header), as Encode gives it. Raises "Barcode
    // must be numeric", the encoders' messages, "%s: wrong BarcodeType" and "%s: internal Error".
    QByteArray MakeData() { return Encode().Data; }
    // The width and kind of one module character; raises "%s: internal Error" for any other.
    void OneBarProps(char Code, int& Width, TpgnBarLineType& LineType) const;
    // Module width 0..3 as computed by the last encoding.
    int ModuleWidth(int Index) const { return FModules.at(static_cast<size_t>(Index)); }

    // Data unchanged under csmNone, CheckSumModulo10(Data) under csmModulo10.
    QByteArray DoCheckSumming(const QByteArray& Data) const;
    // Data followed by its modulo 10 digit, weights 3, 1, 3, ... from the right. A character that
    // is no digit raises EConvertError.
    static QByteArray CheckSumModulo10(const QByteArray& Data);
    // Text padded with leading "0" to N characters; a longer text unchanged.
    QByteArray SetLen(int N) const;
    // Element widths "1".."4" into module characters: odd positions bars, even positions spaces.
    static QByteArray Convert(const QByteArray& S);
    // The sum of the decimal digits of N (0 for N <= 0).
    static int quersumme(int64_t N);

    const QByteArray& Text() const { return FText; }
    void SetText(const QByteArray& Value) { FText = Value; }
    int Modul() const { return FModul; }
    void SetModul(int Value) { FModul = Value; }
    double Ratio() const { return FRatio; }
    void SetRatio(double Value) { FRatio = Value; }
    TpgnBarcodeType Typ() const { return FTyp; }
    void SetTyp(TpgnBarcodeType Value) { FTyp = Value; }
    bool CheckSum() const { return FCheckSum; }
    void SetCheckSum(bool Value) { FCheckSum = Value; }
    TpgnCheckSumMethod CheckSumMethod() const { return FCheckSumMethod; }
    void SetCheckSumMethod(TpgnCheckSumMethod Value) { FCheckSumMethod = Value; }
    double Angle() const { return FAngle; }
    void SetAngle(double Value) { FAngle = Value; }
    float Height() const { return FHeight; }
    void SetHeight(float Value) { FHeight = Value; }
    float Left() const { return FLeft; }
    void SetLeft(float Value) { FLeft = Value; }
    float Top() const { return FTop; }
    void SetTop(float Value) { FTop = Value; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TAlphaColor ColorBar() const { return FColorBar; }
    void SetColorBar(TAlphaColor Value) { FColorBar = Value; }
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value) { FFontColor = Value; }
    const QFont& Font() const { return FFont; }
    QFont& Font() { return FFont; }
    void SetFont(const QFont& Value) { FFont = Value; }
    // The area the last drawing placed bars and text in (canvas coordinates before its matrix).
    const QRectF& DrawArea() const { return FDrawArea; }

private:
    // Encodes Text afresh: the module string.
    QByteArray EncodeData();
    // Whether E was made from the current text and settings.
    bool MadeFrom(const TpgnBarcodeEncoding& E) const;
    void MakeModules();
    // The summed widths of a module string.
    double WidthOf(const QByteArray& Data) const;
    void DoLines(const QByteArray& Data, TCanvas& Canvas, double Stretch);
    void OutText(TCanvas& Canvas, float AZoom, double Stretch, double SymbolWidth);
    void TextOutR(TCanvas& Canvas, const QRectF& Box, const QString& Text);
    [[noreturn]] void RaiseInternalError() const;

    // The encoders.
    QByteArray Code_2_5_interleaved();
    QByteArray Code_2_5_industrial();
    QByteArray Code_2_5_matrix();
    QByteArray Code_39();
    QByteArray Code_39Extended();
    QByteArray Code_128();
    QByteArray Code_93();
    QByteArray Code_93Extended();
    QByteArray Code_MSI();
    QByteArray Code_PostNet();
    QByteArray Code_Codabar();
    QByteArray Code_EAN8();
    QByteArray Code_EAN13();
    QByteArray Code_UPC_A();
    QByteArray Code_UPC_E0();
    QByteArray Code_UPC_E1();
    QByteArray Code_Supp2();
    QByteArray Code_Supp5();
    QByteArray Code_UPC_E(bool Inverted);
    // Check digits on: CheckSum set and a method chosen.
    bool CheckDigitsOn() const { return FCheckSum && FCheckSumMethod != csmNone; }

    double FAngle = 0;
    TAlphaColor FColor = 0;
    TAlphaColor FFontColor = 0xFF000000;
    TAlphaColor FColorBar = 0xFF000000;
    bool FCheckSum = false;
    TpgnCheckSumMethod FCheckSumMethod = csmModulo10;
    float FHeight = 0;
    float FLeft = 0;
    float FTop = 0;
    int FModul = 1;
    double FRatio = 2.0;
    QByteArray FText;
    TpgnBarcodeType FTyp = bcCodeEAN13;
    QFont FFont;
    QRectF FDrawArea;
    std::array<int, 4> FModules{1, 2, 3, 4};
    // The last encoding; none before the first and after a failed one.
    std::optional<TpgnBarcodeEncoding> FEncoding;
};
