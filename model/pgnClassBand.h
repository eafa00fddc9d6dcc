#pragma once

// Bands: the strips of a report page that the engine prints (titles, headers and footers, data
// rows, groups, columns, child bands, overlays), one class per kind, and the subreport view that
// prints a second report page inside a band.

#include "model/pgnClassCore.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassView.h"
#include "rtl/Link.h"
#include "rtl/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class TpgnBand;
class TpgnChild;
class TpgnSubreport;

// Bands the engine links to while it builds (a page's or a band's sub-bands, a group's headers):
// each reads nullptr once its band is freed.
using TpgnBandLinks = std::vector<rtl::Link<TpgnBand>>;

// One character cell of a dot-matrix page in report pixels: bands placed on such a page snap to it.
inline constexpr double pg1CharX = 9.6;
inline constexpr double pg1CharY = 17;

// What a subreport needs of the report page it prints: the page's back link to it (an rtl::Link,
// so neither link outlives the other's end). The report page implements it.
class IpgnSubreportPage
{
public:
    virtual ~IpgnSubreportPage() = default;
    virtual TpgnSubreport* SubReport() const = 0;
    virtual void SetSubReport(TpgnSubreport* Value) = 0;
};

// The base of every band. A band's kind is its band number, the index of its class in the
// band-class table (TpgnReportTitle 0 ... TpgnOverlay 17).
//
// Published: Font, Height, Left, ParentFont, Restrictions, Top, Vertical, Visible, Width,
// OnAfterCalcHeight, OnAfterPrint, OnBeforePrint. Declared for the kinds to publish: AllowSplit,
// Child, KeepChild, OutlineText, PrintChildIfInvisible, StartNewPage, Stretched.
class TpgnBand : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TpgnBand)
public:
    explicit TpgnBand(rtl::Component* AOwner);
    ~TpgnBand() override;

    // On a dot-matrix page the position snaps to whole character columns and rows, and the height
    // to whole rows.
    void SetLeft(double Value) override;
    void SetTop(double Value) override;
    void SetHeight(double Value) override;
    // A band draws nothing itself; its views do.
    void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
    QString GetDescription() const override;
    // A removed child band leaves the band without a child.
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;

    // The index of the band's class in the band-class table; 0 for a class outside it.
    int BandNumber() const;
    // The class name without its first "Tpgn", then its first "Band" (TpgnDataBand4 gives Data4).
    QString BandName() const { return GetBandName(); }
    QString GetBandName() const;

    // nullptr once the child band is freed, whoever owned it.
    TpgnChild* Child() const { return FChild.Get(); }
    // Raises with the text of "clCirRefNotAllow" and keeps the old child when the chain starting
    // at Value leads back to this band.
    void SetChild(TpgnChild* Value);

    bool AllowSplit() const { return FAllowSplit; }
    void SetAllowSplit(bool Value) { FAllowSplit = Value; }
    bool KeepChild() const { return FKeepChild; }
    void SetKeepChild(bool Value) { FKeepChild = Value; }
    const QString& OnAfterCalcHeight() const { return FOnAfterCalcHeight; }
    void SetOnAfterCalcHeight(const QString& Value) { FOnAfterCalcHeight = Value; }
    const QString& OutlineText() const { return FOutlineText; }
    void SetOutlineText(const QString& Value) { FOutlineText = Value; }
    bool Overflow() const { return FOverflow; }
    void SetOverflow(bool Value) { FOverflow = Value; }
    bool StartNewPage() const { return FStartNewPage; }
    void SetStartNewPage(bool Value) { FStartNewPage = Value; }
    bool Stretched() const { return FStretched; }
    void SetStretched(bool Value) { FStretched = Value; }
    bool PrintChildIfInvisible() const { return FPrintChildIfInvisible; }
    void SetPrintChildIfInvisible(bool Value) { FPrintChildIfInvisible = Value; }
    bool Vertical() const { return FVertical; }
    void SetVertical(bool Value) { FVertical = Value; }

    // Kept by the engine while it prints, as links: a host's code or the report's script may free
    // any of these bands during a build, and each then reads nullptr.
    TpgnBandLinks& SubBands() { return FSubBands; }
    TpgnBand* Header() const { return FHeader.Get(); }
    void SetHeader(TpgnBand* Value) { FHeader.Set(Value); }
    TpgnBand* Footer() const { return FFooter.Get(); }
    void SetFooter(TpgnBand* Value) { FFooter.Set(Value); }
    TpgnBand* Group() const { return FGroup.Get(); }
    void SetGroup(TpgnBand* Value) { FGroup.Set(Value); }
    int LineN() const { return FLineN; }
    void SetLineN(int Value) { FLineN = Value; }
    int LineThrough() const { return FLineThrough; }
    void SetLineThrough(int Value) { FLineThrough = Value; }
    int OriginalObjectsCount() const { return FOriginalObjectsCount; }
    void SetOriginalObjectsCount(int Value) { FOriginalObjectsCount = Value; }
    bool HasVBands() const { return FHasVBands; }
    void SetHasVBands(bool Value) { FHasVBands = Value; }
    double StretchedHeight() const { return FStretchedHeight; }
    void SetStretchedHeight(double Value) { FStretchedHeight = Value; }
    // The objects the band's shift tree (ShiftChildren) was made from, as links: the tree keeps
    // plain pointers, and is made again once one of them is freed (by a host, or by the report's
    // script while the band is not printed).
    std::vector<rtl::Link<TpgnReportComponent>>& ShiftTreeObjects() { return FShiftTreeObjects; }

private:
    // The band's parent is a dot-matrix page.
    bool OnDotMatrixPage() const;

    bool FAllowSplit = false;
    rtl::Link<TpgnChild> FChild;
    bool FKeepChild = false;
    QString FOnAfterCalcHeight;
    QString FOutlineText;
    bool FOverflow = false;
    bool FStartNewPage = false;
    bool FStretched = false;
    bool FPrintChildIfInvisible = false;
    bool FVertical = false;
    TpgnBandLinks FSubBands;
    rtl::Link<TpgnBand> FHeader;
    rtl::Link<TpgnBand> FFooter;
    rtl::Link<TpgnBand> FGroup;
    int FLineN = 0;
    int FLineThrough = 0;
    int FOriginalObjectsCount = -1;
    bool FHasVBands = false;
    double FStretchedHeight = 0;
    std::vector<rtl::Link<TpgnReportComponent>> FShiftTreeObjects;
};

// A band repeated for every record of its data set, or RowCount times through its own counting
// data set when it has none, in Columns columns across.
//
// Published, besides what every band publishes: AllowSplit, Child, Columns, ColumnWidth,
// ColumnGap, DataSet, DataSetName, FooterAfterEach, KeepChild, KeepFooter, KeepHeader,
// KeepTogether, OutlineText, PrintChildIfInvisible, PrintIfDetailEmpty, RowCount, StartNewPage,
// Stretched, OnMasterDetail.
class TpgnDataBand : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnDataBand)
public:
    explicit TpgnDataBand(rtl::Component* AOwner);
    ~TpgnDataBand() override;

    QString GetDescription() const override;
    void GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs) override { Refs.push_back(&FDataSet); }
    // A removed data set leaves the band without one (and without a child band that goes).
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;

    TpgnDataSet* DataSet() const { return FDataSet.DataSet(); }
    // Stores the data set and takes its user name (empty for nullptr).
    void SetDataSet(TpgnDataSet* Value);
    // The data set's user name, else the stored name.
    QString DataSetName() const;
    // Stores the name and takes what the component's data-set look-up finds for it.
    void SetDataSetName(const QString& Value);
    int RowCount() const { return FRowCount; }
    // Also the range of the band's own counting data set.
    void SetRowCount(int Value);
    TpgnUserDataSet* VirtualDataSet() const;

    int CurColumn() const { return FCurColumn; }
    // A column past Columns becomes 1; the band moves to the column's left edge.
    void SetCurColumn(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value) { FColumns = Value; }
    double ColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(double Value) { FColumnWidth = Value; }
    double ColumnGap() const { return FColumnGap; }
    void SetColumnGap(double Value) { FColumnGap = Value; }
    double MaxY() const { return FMaxY; }
    void SetMaxY(double Value) { FMaxY = Value; }

    bool FooterAfterEach() const { return FFooterAfterEach; }
    void SetFooterAfterEach(bool Value) { FFooterAfterEach = Value; }
    bool KeepFooter() const { return FKeepFooter; }
    void SetKeepFooter(bool Value) { FKeepFooter = Value; }
    bool KeepHeader() const { return FKeepHeader; }
    void SetKeepHeader(bool Value) { FKeepHeader = Value; }
    bool KeepTogether() const { return FKeepTogether; }
    void SetKeepTogether(bool Value) { FKeepTogether = Value; }
    bool PrintIfDetailEmpty() const { return FPrintIfDetailEmpty; }
    void SetPrintIfDetailEmpty(bool Value) { FPrintIfDetailEmpty = Value; }
    const QString& OnMasterDetail() const { return FOnMasterDetail; }
    void SetOnMasterDetail(const QString& Value) { FOnMasterDetail = Value; }

private:
    double FColumnGap = 0;
    double FColumnWidth = 0;
    int FColumns = 0;
    int FCurColumn = 0;
    TpgnDataSetRef FDataSet;
    bool FFooterAfterEach = false;
    bool FKeepFooter = false;
    bool FKeepHeader = false;
    bool FKeepTogether = false;
    bool FPrintIfDetailEmpty = false;
    int FRowCount = 0;
    QString FOnMasterDetail;
    mutable std::unique_ptr<TpgnUserDataSet> FVirtualDataSet; // made when first asked for
    double FMaxY = 0;
};

// ---- the band-class table, numbers 0 to 17 ----

class TpgnReportTitle : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnReportTitle)
public:
    explicit TpgnReportTitle(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

class TpgnReportSummary : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnReportSummary)
public:
    explicit TpgnReportSummary(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

class TpgnPageHeader : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnPageHeader)
public:
    explicit TpgnPageHeader(rtl::Component* AOwner) : TpgnBand(AOwner) {}
    bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
    void SetPrintOnFirstPage(bool Value) { FPrintOnFirstPage = Value; }

private:
    bool FPrintOnFirstPage = true;
};

class TpgnPageFooter : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnPageFooter)
public:
    explicit TpgnPageFooter(rtl::Component* AOwner) : TpgnBand(AOwner) {}
    bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
    void SetPrintOnFirstPage(bool Value) { FPrintOnFirstPage = Value; }
    bool PrintOnLastPage() const { return FPrintOnLastPage; }
    void SetPrintOnLastPage(bool Value) { FPrintOnLastPage = Value; }

private:
    bool FPrintOnFirstPage = true;
    bool FPrintOnLastPage = true;
};

class TpgnHeader : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnHeader)
public:
    explicit TpgnHeader(rtl::Component* AOwner) : TpgnBand(AOwner) {}
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool Value) { FReprintOnNewPage = Value; }

private:
    bool FReprintOnNewPage = false;
};

class TpgnFooter : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnFooter)
public:
    explicit TpgnFooter(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

class TpgnMasterData : public TpgnDataBand
{
    RTL_DECLARE_CLASS(TpgnMasterData)
public:
    explicit TpgnMasterData(rtl::Component* AOwner) : TpgnDataBand(AOwner) {}
};

class TpgnDetailData : public TpgnDataBand
{
    RTL_DECLARE_CLASS(TpgnDetailData)
public:
    explicit TpgnDetailData(rtl::Component* AOwner) : TpgnDataBand(AOwner) {}
};

class TpgnSubdetailData : public TpgnDataBand
{
    RTL_DECLARE_CLASS(TpgnSubdetailData)
public:
    explicit TpgnSubdetailData(rtl::Component* AOwner) : TpgnDataBand(AOwner) {}
};

class TpgnDataBand4 : public TpgnDataBand
{
    RTL_DECLARE_CLASS(TpgnDataBand4)
public:
    explicit TpgnDataBand4(rtl::Component* AOwner) : TpgnDataBand(AOwner) {}
};

class TpgnDataBand5 : public TpgnDataBand
{
    RTL_DECLARE_CLASS(TpgnDataBand5)
public:
    explicit TpgnDataBand5(rtl::Component* AOwner) : TpgnDataBand(AOwner) {}
};

class TpgnDataBand6 : public TpgnDataBand
{
    RTL_DECLARE_CLASS(TpgnDataBand6)
public:
    explicit TpgnDataBand6(rtl::Component* AOwner) : TpgnDataBand(AOwner) {}
};

// Printed when its Condition changes value; with DrillDown the group can be folded in the preview.
class TpgnGroupHeader : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnGroupHeader)
public:
    explicit TpgnGroupHeader(rtl::Component* AOwner) : TpgnBand(AOwner) {}

    // The generic differences, then, for a drill-down group, " DrillName=" with the name escaped.
    QString Diff(TpgnComponent* AComponent) override;

    const QString& Condition() const { return FCondition; }
    void SetCondition(const QString& Value) { FCondition = Value; }
    bool DrillDown() const { return FDrillDown; }
    void SetDrillDown(bool Value) { FDrillDown = Value; }
    const QString& DrillName() const { return FDrillName; }
    void SetDrillName(const QString& Value) { FDrillName = Value; }
    bool ExpandDrillDown() const { return FExpandDrillDown; }
    void SetExpandDrillDown(bool Value) { FExpandDrillDown = Value; }
    bool KeepTogether() const { return FKeepTogether; }
    void SetKeepTogether(bool Value) { FKeepTogether = Value; }
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool Value) { FReprintOnNewPage = Value; }
    bool ResetPageNumbers() const { return FResetPageNumbers; }
    void SetResetPageNumbers(bool Value) { FResetPageNumbers = Value; }
    bool ShowFooterIfDrillDown() const { return FShowFooterIfDrillDown; }
    void SetShowFooterIfDrillDown(bool Value) { FShowFooterIfDrillDown = Value; }
    bool ShowChildIfDrillDown() const { return FShowChildIfDrillDown; }
    void SetShowChildIfDrillDown(bool Value) { FShowChildIfDrillDown = Value; }
    // The value of Condition for the group being printed (kept by the engine).
    const rtl::Variant& LastValue() const { return FLastValue; }
    void SetLastValue(const rtl::Variant& Value) { FLastValue = Value; }

private:
    QString FCondition;
    bool FDrillDown = false;
    QString FDrillName;
    bool FExpandDrillDown = false;
    bool FKeepTogether = false;
    bool FReprintOnNewPage = false;
    bool FResetPageNumbers = false;
    bool FShowFooterIfDrillDown = false;
    bool FShowChildIfDrillDown = false;
    rtl::Variant FLastValue;
};

class TpgnGroupFooter : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnGroupFooter)
public:
    explicit TpgnGroupFooter(rtl::Component* AOwner) : TpgnBand(AOwner) {}
    bool HideIfSingleDataRecord() const { return FHideIfSingleDataRecord; }
    void SetHideIfSingleDataRecord(bool Value) { FHideIfSingleDataRecord = Value; }

private:
    bool FHideIfSingleDataRecord = false;
};

class TpgnChild : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnChild)
public:
    explicit TpgnChild(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

class TpgnColumnHeader : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnColumnHeader)
public:
    explicit TpgnColumnHeader(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

class TpgnColumnFooter : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnColumnFooter)
public:
    explicit TpgnColumnFooter(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

class TpgnOverlay : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnOverlay)
public:
    explicit TpgnOverlay(rtl::Component* AOwner) : TpgnBand(AOwner) {}
    bool PrintOnTop() const { return FPrintOnTop; }
    void SetPrintOnTop(bool Value) { FPrintOnTop = Value; }

private:
    bool FPrintOnTop = false;
};

// Carries objects the engine prints without a band of their own; outside the band-class table.
class TpgnNullBand : public TpgnBand
{
    RTL_DECLARE_CLASS(TpgnNullBand)
public:
    explicit TpgnNullBand(rtl::Component* AOwner) : TpgnBand(AOwner) {}
};

// The number of band classes in the band-class table.
inline constexpr int pgnBandClassCount = 18;
// The class of band number Number (0 to 17); nullptr outside the table.
const rtl::ClassInfo* pgnBandClass(int Number);

// ---- subreports ----

// A view that prints a second report page (Page) inside its band, or on the parent page with
// PrintOnParent. Not shown in the preview; framed, silver, Tahoma 8 when made.
//
// Publishes, besides what every view publishes: Page, PrintOnParent.
class TpgnSubreport : public TpgnView
{
    RTL_DECLARE_CLASS(TpgnSubreport)
public:
    explicit TpgnSubreport(rtl::Component* AOwner);
    ~TpgnSubreport() override;

    QString GetDescription() const override;
    // A removed page leaves the subreport without one.
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;

    // nullptr once the page is freed, whoever owned it.
    TpgnComponent* Page() const { return FPage.Get(); }
    // Links the page back to this subreport; a page it leaves loses that link.
    void SetPage(TpgnComponent* Value);
    bool PrintOnParent() const { return FPrintOnParent; }
    void SetPrintOnParent(bool Value) { FPrintOnParent = Value; }

private:
    rtl::Link<TpgnComponent> FPage;
    bool FPrintOnParent = false;
};
