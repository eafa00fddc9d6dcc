/*
 * Implements the character-printer page, text, line and command objects, whose positions and sizes
 * are forced onto the cell grid by overriding the setters. The page owns a printer font style;
 * text and line views that follow their parent copy it in SetParentFont(true), and the page's
 * SetFontStyle re-runs that call on every follower. Screen fonts are rebuilt from the style by
 * resetScreenFont. Each view adds its own fields to Diff, and registration puts the page in the
 * class registry and the three views in the object registry under the DMP category.
 */
#include "objects/pgnDMPClass.h"

#include "model/pgnClass.h"
#include "model/pgnClassRTTI.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"

#include <QImage>

#include <cmath>

namespace {

// Half-even rounding to a multiple of Cell: with Cell 10, 25 gives 2.5, rounded to 2, so 20, while
// 35 gives 40.
double roundTo(double Value, double Cell)
{
    return rtl::roundHalfEven(Value / Cell) * Cell;
}

double truncTo(double Value, double Cell)
{
    // Truncates toward zero, so with Cell 10 both 19 and -19 lose their remainder: 10 and -10, not
    // -20.
    return std::trunc(Value / Cell) * Cell;
}

// Paper sizes in millimetres that hold whole cells.
double paperWidthRounded(double Mm)
{
    // The millimetres are scaled by pg01cm, rounded half-even to whole pg1CharX cells and scaled
    // back, so a stored width always holds a whole number of cells.
    return rtl::roundHalfEven(Mm * pg01cm / pg1CharX) * pg1CharX / pg01cm;
}
double paperHeightRounded(double Mm)
{
    return rtl::roundHalfEven(Mm * pg01cm / pg1CharY) * pg1CharY / pg01cm;
}

// The screen font of a character printer; the font's change notice is held back so that the
// assignments do not clear ParentFont.
void resetScreenFont(TpgnFont* Font, TpgnDMPFontStyles Style)
{
    // Only bold, italic and underline have a screen form; superscript, subscript, condensed, wide
    // and the pitch styles leave the font unchanged.
    const TpgnFont::TNotifyEvent saved = Font->OnChange();
    Font->SetOnChange(nullptr);
    Font->SetName(QStringLiteral("Courier New"));
    Font->SetSize(12);
    TFontStyles fs;
    if (Style.Contains(fsxBold))
        fs.Include(fsBold);
    if (Style.Contains(fsxItalic))
        fs.Include(fsItalic);
    if (Style.Contains(fsxUnderline))
        fs.Include(fsUnderline);
    Font->SetStyle(fs);
    Font->SetOnChange(saved);
}

TpgnDMPPage* dotMatrixPageOf(TpgnComponent* C)
{
    // Null when the object's page is not a character-printer page; callers then keep their own
    // style.
    return dynamic_cast<TpgnDMPPage*>(C->Page());
}

QString fontStyleDiff(TpgnDMPFontStyles Mine, TpgnDMPFontStyles Theirs)
{
    // Empty when both masks match; otherwise the attribute carries this object's mask in decimal,
    // e.g. bold and underline are bits 0 and 2, so FontStyle="5".
    if (Mine.Mask() == Theirs.Mask())
        return QString();
    return QStringLiteral(" FontStyle=\"%1\"").arg(Mine.Mask());
}

} // namespace

const rtl::EnumInfo& TpgnDMPFontStyleInfo()
{
    // The names are in the enumeration's order, so a name's index is the bit it sets in the stored
    // mask.
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnDMPFontStyle"),
        {QStringLiteral("fsxBold"), QStringLiteral("fsxItalic"), QStringLiteral("fsxUnderline"),
         QStringLiteral("fsxSuperScript"), QStringLiteral("fsxSubScript"), QStringLiteral("fsxCondensed"),
         QStringLiteral("fsxWide"), QStringLiteral("fsx12cpi"), QStringLiteral("fsx15cpi")});
    return info;
}

// ---- TpgnDMPPage ----

const rtl::ClassInfo& TpgnDMPPage::staticClassInfo()
{
    using C = TpgnDMPPage;
    // The page's FontStyle is always written, as its integer mask.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDMPPage"), &TpgnReportPage::staticClassInfo())
            .integer(QStringLiteral("FontStyle"), &C::FontStyleValue, &C::SetFontStyleValue,
                     QStringLiteral("TpgnDMPFontStyles"))
            .stored(true)
            .creatable()
            .build();
    return info;
}

TpgnDMPPage::TpgnDMPPage(rtl::Component* AOwner) : TpgnReportPage(AOwner)
{
    // A new page starts with an empty style, so its screen font is plain "Courier New" 12.
    ResetFontOptions();
}

void TpgnDMPPage::SetPaperWidth(double Value)
{
    TpgnReportPage::SetPaperWidth(paperWidthRounded(Value));
}

void TpgnDMPPage::SetPaperHeight(double Value)
{
    TpgnReportPage::SetPaperHeight(paperHeightRounded(Value));
}

void TpgnDMPPage::SetPaperSize(int Value)
{
    // A stored page writes its snapped dimensions before its paper number: reading the number
    // back must not replace them by the paper's own (A4 would grow from 82 to 83 cells).
    if (IsLoading() && Value < pgnCustomPaper && PaperSize() == pgnCustomPaper) {
        // This path runs only while loading, and only when a standard paper number arrives over a
        // custom size: the width and height just read are kept unchanged.
        SetSizeAndDimensions(Value, PaperWidth(), PaperHeight());
        return;
    }
    TpgnReportPage::SetPaperSize(Value);
    // Keeps the paper number: only the dimensions move to whole cells.
    SetSizeAndDimensions(PaperSize(), paperWidthRounded(PaperWidth()), paperHeightRounded(PaperHeight()));
}

void TpgnDMPPage::SetOrientation(TPrinterOrientation Value)
{
    // Cells are wider than they are high: a width of whole cells is no height of whole cells.
    TpgnReportPage::SetOrientation(Value);
    SetSizeAndDimensions(PaperSize(), paperWidthRounded(PaperWidth()), paperHeightRounded(PaperHeight()));
}

void TpgnDMPPage::SetDefaults()
{
    TpgnReportPage::SetDefaults();
    // Each margin is one cell, pg1CharX or pg1CharY divided by pg01cm to give millimetres.
    SetLeftMargin(pg1CharX / pg01cm);
    SetRightMargin(pg1CharX / pg01cm);
    SetTopMargin(pg1CharY / pg01cm);
    SetBottomMargin(pg1CharY / pg01cm);
    // Truncated so that the cells still fit on the paper.
    SetSizeAndDimensions(PaperSize(), truncTo(PaperWidth() * pg01cm, pg1CharX) / pg01cm,
                         truncTo(PaperHeight() * pg01cm, pg1CharY) / pg01cm);
}

void TpgnDMPPage::ResetFontOptions()
{
    resetScreenFont(Font(), FFontStyle);
}

void TpgnDMPPage::SetFontStyle(TpgnDMPFontStyles Value)
{
    FFontStyle = Value;
    ResetFontOptions();
    // Setting ParentFont to true again on each follower makes the character-printer views copy the
    // page's new style and rebuild their screen font; objects with a font of their own are left
    // alone.
    for (TpgnComponent* c : AllObjects())
        if (c->ParentFont())
            c->SetParentFont(true);
}

// ---- TpgnDMPMemoView ----

const rtl::ClassInfo& TpgnDMPMemoView::staticClassInfo()
{
    using C = TpgnDMPMemoView;
    // FontStyle is written only for a text that does not follow its parent, which takes the page's
    // style on reading; TruncOutboundText is always written.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDMPMemoView"), &TpgnCustomMemoView::staticClassInfo())
            .publish(QStringLiteral("AutoWidth"))
            .publish(QStringLiteral("AllowExpressions"))
            .publish(QStringLiteral("DataField"))
            .publish(QStringLiteral("DataSet"))
            .publish(QStringLiteral("DataSetName"))
            .publish(QStringLiteral("DisplayFormat"))
            .publish(QStringLiteral("ExpressionDelimiters"))
            .publish(QStringLiteral("FlowTo"))
            .integer(QStringLiteral("FontStyle"), &C::FontStyleValue, &C::SetFontStyleValue,
                     QStringLiteral("TpgnDMPFontStyles"))
            .storedIf([](const C& m) { return !m.ParentFont(); })
            .publish(QStringLiteral("Frame"))
            .publish(QStringLiteral("HAlign"))
            .publish(QStringLiteral("HideZeros"))
            .publish(QStringLiteral("Memo"))
            .publish(QStringLiteral("ParentFont"))
            .publish(QStringLiteral("RTLReading"))
            .publish(QStringLiteral("SuppressRepeated"))
            .publish(QStringLiteral("WordWrap"))
            .boolean(QStringLiteral("TruncOutboundText"), &C::TruncOutboundText, &C::SetTruncOutboundText)
            .stored(true)
            .publish(QStringLiteral("VAlign"))
            .creatable()
            .build();
    return info;
}

TpgnDMPMemoView::TpgnDMPMemoView(rtl::Component* AOwner) : TpgnCustomMemoView(AOwner)
{
    // The base constructor put the object on its parent before this class existed: a follower
    // takes its page's style now, as a text read from a file stores none of its own.
    if (ParentFont() && Parent())
        SetParentFont(true);
    // Runs whether or not the style came from the page, so spacing and the screen font are set in
    // either case.
    ResetFontOptions();
}

void TpgnDMPMemoView::Loaded()
{
    TpgnCustomMemoView::Loaded();
    // Read from a file, a follower has no style of its own: it takes its page's.
    if (ParentFont())
        SetParentFont(true);
}

void TpgnDMPMemoView::SetLeft(double Value)
{
    // Right-aligned texts truncate and all others round: with a 10-pixel cell, 26 becomes 20 when
    // right-aligned and 30 otherwise.
    TpgnCustomMemoView::SetLeft(Align() == baRight ? truncTo(Value, pg1CharX) : roundTo(Value, pg1CharX));
}

void TpgnDMPMemoView::SetTop(double Value)
{
    TpgnCustomMemoView::SetTop(roundTo(Value, pg1CharY));
}

void TpgnDMPMemoView::SetWidth(double Value)
{
    TpgnCustomMemoView::SetWidth(roundTo(Value, pg1CharX));
}

void TpgnDMPMemoView::SetHeight(double Value)
{
    TpgnCustomMemoView::SetHeight(roundTo(Value, pg1CharY));
}

void TpgnDMPMemoView::SetBoundsDirect(double ALeft, double ATop, double AWidth, double AHeight)
{
    // The qualified base calls skip this class's overrides, so no value is snapped to the grid.
    TpgnCustomMemoView::SetLeft(ALeft);
    TpgnCustomMemoView::SetTop(ATop);
    TpgnCustomMemoView::SetWidth(AWidth);
    TpgnCustomMemoView::SetHeight(AHeight);
}

void TpgnDMPMemoView::SetParentFont(bool Value)
{
    // The base call comes first; the page's style and the screen font then replace what it copied.
    // On a page of another kind the object keeps its current style.
    TpgnCustomMemoView::SetParentFont(Value);
    if (Value) {
        if (TpgnDMPPage* page = dotMatrixPageOf(this))
            FFontStyle = page->FontStyle();
        // The parent's font copied above is not the screen font of a character printer.
        ResetFontOptions();
    }
}

void TpgnDMPMemoView::SetFontStyle(TpgnDMPFontStyles Value)
{
    FFontStyle = Value;
    // Takes the object off its parent's style; as SetParentFont(false) resets nothing, the new
    // style is applied by the next call.
    SetParentFont(false);
    ResetFontOptions();
}

void TpgnDMPMemoView::ResetFontOptions()
{
    resetScreenFont(Font(), FFontStyle);
    // No extra spacing or gaps, so each character and line takes exactly one cell.
    SetCharSpacing(0);
    SetLineSpacing(1);
    SetGapX(0);
    SetGapY(0);
}

QString TpgnDMPMemoView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obDMPText"));
}

QString TpgnDMPMemoView::Diff(TpgnComponent* AComponent)
{
    QString s = TpgnCustomMemoView::Diff(AComponent);
    // Against an object of another class only the base differences are written.
    if (auto* m = dynamic_cast<TpgnDMPMemoView*>(AComponent))
        s += fontStyleDiff(FFontStyle, m->FFontStyle);
    return s;
}

void TpgnDMPMemoView::DrawFrame()
{
    if (!Canvas())
        return;
    // Frame lines fall between cells: the frame box is half a cell larger on every side. The
    // drawing rectangle is set up for it, then put back for the rest of the drawing.
    const double l = Left(), t = Top(), w = Width(), h = Height();
    TCanvas& c = *Canvas();
    // Scales and offsets are read before the bounds change, because both BeginDraw calls need the
    // values of the current pass.
    const double sx = ScaleX(), sy = ScaleY(), ox = OffsetX(), oy = OffsetY();
    // The TpgnComponent setters bypass this class's snapping, which would otherwise pull the
    // half-cell offsets back onto the grid.
    TpgnComponent::SetLeft(l - pg1CharX / 2);
    TpgnComponent::SetTop(t - pg1CharY / 2.0);
    TpgnComponent::SetWidth(w + pg1CharX);
    TpgnComponent::SetHeight(h + pg1CharY);
    BeginDraw(c, sx, sy, ox, oy);
    TpgnCustomMemoView::DrawFrame();
    TpgnComponent::SetLeft(l);
    TpgnComponent::SetTop(t);
    TpgnComponent::SetWidth(w);
    TpgnComponent::SetHeight(h);
    // The second BeginDraw rebuilds the drawing rectangle from the restored bounds.
    BeginDraw(c, sx, sy, ox, oy);
}

double TpgnDMPMemoView::CalcHeight()
{
    // The base height is rounded to whole rows, so a text that grows or shrinks still ends on the
    // grid.
    return roundTo(TpgnCustomMemoView::CalcHeight(), pg1CharY);
}

double TpgnDMPMemoView::CalcWidth()
{
    return roundTo(TpgnCustomMemoView::CalcWidth(), pg1CharX);
}

QString TpgnDMPMemoView::GetoutBoundText()
{
    // Rows and columns are rounded half-even: a height of 3.4 cells gives 3 rows, so a five-line
    // memo is cut to its first three lines.
    const int rows = static_cast<int>(rtl::roundHalfEven(Height() / pg1CharY));
    const int cols = static_cast<int>(rtl::roundHalfEven(Width() / pg1CharX));
    QString s;
    const int n = std::min(rows, Memo()->Count());
    for (int i = 0; i < n; ++i)
        s += Memo()->Strings(i).left(std::max(cols, 0)) + QStringLiteral("\r\n");
    return s;
}

// ---- TpgnDMPLineView ----

const rtl::ClassInfo& TpgnDMPLineView::staticClassInfo()
{
    using C = TpgnDMPLineView;
    // As for the text, FontStyle is written only when the line does not follow its parent.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDMPLineView"), &TpgnCustomLineView::staticClassInfo())
            .integer(QStringLiteral("FontStyle"), &C::FontStyleValue, &C::SetFontStyleValue,
                     QStringLiteral("TpgnDMPFontStyles"))
            .storedIf([](const C& m) { return !m.ParentFont(); })
            .publish(QStringLiteral("ParentFont"))
            .creatable()
            .build();
    return info;
}

TpgnDMPLineView::TpgnDMPLineView(rtl::Component* AOwner) : TpgnCustomLineView(AOwner)
{
    // Same as for the text view: a follower created on a parent takes its page's style now.
    if (ParentFont() && Parent())
        SetParentFont(true);
}

void TpgnDMPLineView::Loaded()
{
    TpgnCustomLineView::Loaded();
    if (ParentFont())
        SetParentFont(true);
}

// A line sits in the middle of a cell: with a 10-pixel cell, 37 becomes 30 + 5 = 35, a
// right-aligned 37 becomes 40 - 5 = 35, and -17 becomes -10 - 5 = -15.
void TpgnDMPLineView::SetLeft(double Value)
{
    double v;
    if (Value < 0)
        v = truncTo(Value, pg1CharX) - pg1CharX / 2;
    else if (Align() == baRight)
        v = roundTo(Value, pg1CharX) - pg1CharX / 2;
    else
        v = truncTo(Value, pg1CharX) + pg1CharX / 2;
    TpgnCustomLineView::SetLeft(v);
}

void TpgnDMPLineView::SetTop(double Value)
{
    // Truncated to the row and moved half a row down: with a 10-pixel cell, 23 becomes 25.
    TpgnCustomLineView::SetTop(truncTo(Value, pg1CharY) + pg1CharY / 2.0);
}

void TpgnDMPLineView::SetWidth(double Value)
{
    // A line with baWidth alignment truncates, so it never reaches past its space; other lines
    // round.
    TpgnCustomLineView::SetWidth(Align() == baWidth ? truncTo(Value, pg1CharX) : roundTo(Value, pg1CharX));
}

void TpgnDMPLineView::SetParentFont(bool Value)
{
    // Unlike the text view, a line only takes the style: no screen font is rebuilt.
    TpgnCustomLineView::SetParentFont(Value);
    if (Value)
        if (TpgnDMPPage* page = dotMatrixPageOf(this))
            FFontStyle = page->FontStyle();
}

void TpgnDMPLineView::SetFontStyle(TpgnDMPFontStyles Value)
{
    FFontStyle = Value;
    // Setting a style always ends following the parent.
    SetParentFont(false);
}

QString TpgnDMPLineView::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obDMPLine"));
}

QString TpgnDMPLineView::Diff(TpgnComponent* AComponent)
{
    QString s = TpgnCustomLineView::Diff(AComponent);
    if (auto* l = dynamic_cast<TpgnDMPLineView*>(AComponent))
        s += fontStyleDiff(FFontStyle, l->FFontStyle);
    return s;
}

// ---- TpgnDMPCommand ----

const rtl::ClassInfo& TpgnDMPCommand::staticClassInfo()
{
    using C = TpgnDMPCommand;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDMPCommand"), &TpgnView::staticClassInfo())
            .string(QStringLiteral("Command"), &C::Command, &C::SetCommand)
            .creatable()
            .build();
    return info;
}

TpgnDMPCommand::TpgnDMPCommand(rtl::Component* AOwner) : TpgnView(AOwner) {}

void TpgnDMPCommand::SetLeft(double Value)
{
    // Only the position is snapped to cells; the size is left as the base sets it.
    TpgnView::SetLeft(roundTo(Value, pg1CharX));
}

void TpgnDMPCommand::SetTop(double Value)
{
    TpgnView::SetTop(roundTo(Value, pg1CharY));
}

QString TpgnDMPCommand::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obDMPCmd"));
}

QString TpgnDMPCommand::Diff(TpgnComponent* AComponent)
{
    QString s = TpgnView::Diff(AComponent);
    auto* c = dynamic_cast<TpgnDMPCommand*>(AComponent);
    // The command is written only when it differs from the other object's, escaped by pgnStrToXML
    // for the XML attribute.
    if (c && c->FCommand != FCommand)
        s += QStringLiteral(" Command=\"") + pgnStrToXML(FCommand) + QLatin1Char('"');
    return s;
}

QString TpgnDMPCommand::ToChr() const
{
    QString s;
    if (FCommand.startsWith(QLatin1Char('#'))) {
        // After the leading '#' is dropped, "#27#64" splits into "27" and "64", giving characters
        // 27 and 64.
        const QStringList codes = FCommand.mid(1).split(QLatin1Char('#'));
        for (const QString& code : codes)
            s += QChar(static_cast<char16_t>(rtl::StrToInt(code)));
        return s;
    }
    // Each pair is read as hex through a "$" prefix: "1B40" gives "$1B" and "$40", so 27 and 64;
    // in "1B4" the lone "4" fails the i + 1 test and is dropped.
    for (qsizetype i = 0; i + 1 < FCommand.size(); i += 2)
        s += QChar(static_cast<char16_t>(rtl::StrToInt(QLatin1Char('$') + FCommand.mid(i, 2))));
    return s;
}

// ---- start-up ----

void pgnDMPRegister()
{
    // The page goes into the class registry, all four classes go to the script RTTI, and the three
    // views go into the object registry under the DMP category with button images 2, 5 and 21.
    rtl::registerClass(TpgnDMPPage::staticClassInfo());
    for (const rtl::ClassInfo* c : {&TpgnDMPMemoView::staticClassInfo(), &TpgnDMPLineView::staticClassInfo(),
                                    &TpgnDMPCommand::staticClassInfo(), &TpgnDMPPage::staticClassInfo()})
        pgnClassRTTI::SupplyClass(*c);
    pgnObjects().RegisterObject1(&TpgnDMPMemoView::staticClassInfo(), QImage(), QString(), QString(), 0, 2,
                                 TpgnObjectCategories{ctDMP});
    pgnObjects().RegisterObject1(&TpgnDMPLineView::staticClassInfo(), QImage(), QString(), QString(), 0, 5,
                                 TpgnObjectCategories{ctDMP});
    pgnObjects().RegisterObject1(&TpgnDMPCommand::staticClassInfo(), QImage(), QString(), QString(), 0, 21,
                                 TpgnObjectCategories{ctDMP});
}

void pgnDMPUnregister()
{
    // Removal runs in reverse order; the page only leaves the class registry.
    pgnObjects().Unregister(&TpgnDMPCommand::staticClassInfo());
    pgnObjects().Unregister(&TpgnDMPLineView::staticClassInfo());
    pgnObjects().Unregister(&TpgnDMPMemoView::staticClassInfo());
    rtl::unregisterClass(TpgnDMPPage::staticClassInfo());
}
