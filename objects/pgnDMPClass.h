#pragma once

// Pages and objects for character printers: everything lives on a grid of character cells
// (pg1CharX × pg1CharY report pixels) and carries printer font attributes instead of fonts.

#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "rtl/Reflection.h"

#include <QString>

enum TpgnDMPFontStyle
{
    fsxBold,
    fsxItalic,
    fsxUnderline,
    fsxSuperScript,
    fsxSubScript,
    fsxCondensed,
    fsxWide,
    fsx12cpi,
    fsx15cpi
};

// Stored as its integer: bit k for the k-th style.
using TpgnDMPFontStyles = rtl::EnumSet<TpgnDMPFontStyle>;

const rtl::EnumInfo& TpgnDMPFontStyleInfo();

// A report page whose paper and margins are whole character cells.
class TpgnDMPPage : public TpgnReportPage
{
    RTL_DECLARE_CLASS(TpgnDMPPage)
public:
    explicit TpgnDMPPage(rtl::Component* AOwner);

    void SetPaperHeight(double Value) override;
    void SetPaperWidth(double Value) override;
    void SetPaperSize(int Value) override;
    // The turned sheet is snapped to whole cells at once, as its next reading would snap it.
    void SetOrientation(TPrinterOrientation Value) override;
    void SetDefaults() override;
    // The screen font: "Courier New" 12 with the bold, italic and underline of FontStyle.
    void ResetFontOptions();

    TpgnDMPFontStyles FontStyle() const { return FFontStyle; }
    // Also hands the new style to every object on the page that follows it.
    void SetFontStyle(TpgnDMPFontStyles Value);
    int FontStyleValue() const { return static_cast<int>(FFontStyle.Mask()); }
    void SetFontStyleValue(int Value) { SetFontStyle(TpgnDMPFontStyles::FromMask(static_cast<uint32_t>(Value) & 0xFFFF)); }

private:
    TpgnDMPFontStyles FFontStyle;
};

class TpgnDMPMemoView : public TpgnCustomMemoView
{
    RTL_DECLARE_CLASS(TpgnDMPMemoView)
public:
    explicit TpgnDMPMemoView(rtl::Component* AOwner);

    void SetLeft(double Value) override;
    void SetTop(double Value) override;
    void SetWidth(double Value) override;
    void SetHeight(double Value) override;
    void SetParentFont(bool Value) override;
    QString GetDescription() const override;
    QString Diff(TpgnComponent* AComponent) override;
    void DrawFrame() override;
    double CalcHeight() override;
    void Loaded() override;
    double CalcWidth() override;

    void ResetFontOptions();
    // Sets the bounds as given, without snapping.
    void SetBoundsDirect(double ALeft, double ATop, double AWidth, double AHeight);
    // The text cut to the object's rows and columns, each line ended by CR LF.
    QString GetoutBoundText();

    TpgnDMPFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TpgnDMPFontStyles Value);
    int FontStyleValue() const { return static_cast<int>(FFontStyle.Mask()); }
    void SetFontStyleValue(int Value) { SetFontStyle(TpgnDMPFontStyles::FromMask(static_cast<uint32_t>(Value) & 0xFFFF)); }
    bool TruncOutboundText() const { return FTruncOutboundText; }
    void SetTruncOutboundText(bool Value) { FTruncOutboundText = Value; }

private:
    TpgnDMPFontStyles FFontStyle;
    bool FTruncOutboundText = false;
};

// A line through the middle of the character cells.
class TpgnDMPLineView : public TpgnCustomLineView
{
    RTL_DECLARE_CLASS(TpgnDMPLineView)
public:
    explicit TpgnDMPLineView(rtl::Component* AOwner);

    void SetLeft(double Value) override;
    void SetTop(double Value) override;
    void SetWidth(double Value) override;
    void SetParentFont(bool Value) override;
    QString GetDescription() const override;
    QString Diff(TpgnComponent* AComponent) override;
    void Loaded() override;

    TpgnDMPFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TpgnDMPFontStyles Value);
    int FontStyleValue() const { return static_cast<int>(FFontStyle.Mask()); }
    void SetFontStyleValue(int Value) { SetFontStyle(TpgnDMPFontStyles::FromMask(static_cast<uint32_t>(Value) & 0xFFFF)); }

private:
    TpgnDMPFontStyles FFontStyle;
};

// Raw characters sent to the printer.
class TpgnDMPCommand : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnDMPCommand)
public:
    explicit TpgnDMPCommand(rtl::Component* AOwner);

    void SetLeft(double Value) override;
    void SetTop(double Value) override;
    QString GetDescription() const override;
    QString Diff(TpgnComponent* AComponent) override;

    // "#27#64" as decimal codes, otherwise pairs of hex digits ("1B40"); a lone last digit is
    // ignored. Throws rtl::EConvertError for a code that is not a number.
    QString ToChr() const;

    const QString& Command() const { return FCommand; }
    void SetCommand(const QString& Value) { FCommand = Value; }

private:
    QString FCommand;
};

void pgnDMPRegister();
void pgnDMPUnregister();
