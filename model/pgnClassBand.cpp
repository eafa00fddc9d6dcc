/*
 * Defines the report's band components and the subreport component. Each class record is built
 * once, on first request, into a function-local static from its base class's record: `publish`
 * entries re-expose inherited properties, and typed entries bind a getter and setter, qualified by
 * the `def` and `hidden` calls that follow them. Band geometry setters snap to a character grid
 * when the band's parent answers as a dot-matrix page. Data bands use a data-set holder and fall
 * back to a virtual data set sized by RowCount. `pgnBandClass` and `BandNumber` share one ordered
 * table of band classes, so a band's number is its position in that table. The subreport keeps a
 * two-way link with its page component through `IpgnSubreportPage`.
 */
#include "model/pgnClassBand.h"

#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "rtl/Rounding.h"

#include <algorithm>

namespace {

// Type name given to every event property below; the static is built once and handed out by
// reference.
const QString& notifyEventType()
{
    static const QString type = QStringLiteral("TpgnNotifyEvent");
    return type;
}

// Snaps a value to whole cells of Step.
double snapped(double Value, double Step)
{
    // Divides into cells, rounds half to even, and scales back. With a step of 5: 13 gives 2.6, so
    // 3 cells and 15; 12.5 gives exactly 2.5, which rounds to 2, so 10.
    return rtl::roundHalfEven(Value / Step) * Step;
}

} // namespace

// ---- TpgnBand ----

const rtl::ClassInfo& TpgnBand::staticClassInfo()
{
    using C = TpgnBand;
    using R = TpgnReportComponent;
    // The band's own record: typed entries add Vertical, the three event names and the hidden
    // layout flags, which subclasses make visible again by publishing them by name.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnBand"), &TpgnReportComponent::staticClassInfo())
            .publish(QStringLiteral("Font"))
            .publish(QStringLiteral("Height"))
            .publish(QStringLiteral("Left"))
            .publish(QStringLiteral("ParentFont"))
            .publish(QStringLiteral("Restrictions"))
            .publish(QStringLiteral("Top"))
            .boolean(QStringLiteral("Vertical"), &C::Vertical, &C::SetVertical)
            .def(0)
            .publish(QStringLiteral("Visible"))
            .publish(QStringLiteral("Width"))
            .string(QStringLiteral("OnAfterCalcHeight"), &C::OnAfterCalcHeight, &C::SetOnAfterCalcHeight,
                    notifyEventType())
            .string(QStringLiteral("OnAfterPrint"), &R::OnAfterPrint, &R::SetOnAfterPrint, notifyEventType())
            .string(QStringLiteral("OnBeforePrint"), &R::OnBeforePrint, &R::SetOnBeforePrint,
                    notifyEventType())
            .boolean(QStringLiteral("AllowSplit"), &C::AllowSplit, &C::SetAllowSplit)
            .def(0)
            .hidden()
            // The child's own class record is built from this one, so the reference is typed by
            // the setter, which takes only a TpgnChild.
            .component(QStringLiteral("Child"), &C::Child, &C::SetChild,
                       TpgnReportComponent::staticClassInfo())
            .hidden()
            .boolean(QStringLiteral("KeepChild"), &C::KeepChild, &C::SetKeepChild)
            .def(0)
            .hidden()
            .string(QStringLiteral("OutlineText"), &C::OutlineText, &C::SetOutlineText)
            .hidden()
            .boolean(QStringLiteral("PrintChildIfInvisible"), &C::PrintChildIfInvisible,
                     &C::SetPrintChildIfInvisible)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("StartNewPage"), &C::StartNewPage, &C::SetStartNewPage)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("Stretched"), &C::Stretched, &C::SetStretched)
            .def(0)
            .hidden()
            .build();
    return info;
}

TpgnBand::TpgnBand(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}

TpgnBand::~TpgnBand() = default;

// The TpgnInheritsAnswers object is built per thread for the class name TpgnDMPPage, so threads
// never share it; the answer is taken for the current parent, so moving the band changes the
// result.
bool TpgnBand::OnDotMatrixPage() const
{
    thread_local TpgnInheritsAnswers answers(QStringLiteral("TpgnDMPPage"));
    return answers.Of(Parent());
}

void TpgnBand::SetLeft(double Value)
{
    // On a dot-matrix page Left snaps to pg1CharX cells, and Top and Height snap to pg1CharY
    // cells. With a cell of 10, 24 becomes 20, 25 also becomes 20 (2.5 rounds to 2), and 35
    // becomes 40. On any other parent the value passes through unchanged.
    TpgnReportComponent::SetLeft(OnDotMatrixPage() ? snapped(Value, pg1CharX) : Value);
}

void TpgnBand::SetTop(double Value)
{
    TpgnReportComponent::SetTop(OnDotMatrixPage() ? snapped(Value, pg1CharY) : Value);
}

void TpgnBand::SetHeight(double Value)
{
    TpgnReportComponent::SetHeight(OnDotMatrixPage() ? snapped(Value, pg1CharY) : Value);
}

// A band paints nothing itself; the casts only keep the unused parameters from raising warnings.
void TpgnBand::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    (void)Canvas, (void)ScaleX, (void)ScaleY, (void)OffsetX, (void)OffsetY;
}

QString TpgnBand::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obBand"));
}

// The base class runs first. On removal the child reference is told to forget the component, so
// the band does not keep pointing at a child that is going away.
void TpgnBand::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnReportComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove)
        FChild.Forget(AComponent);
}

// Every table entry is tested, not just until the first match, so a class deriving from two
// entries gets the higher index. A class matching no entry, such as TpgnNullBand, gets 0, the same
// number as TpgnReportTitle.
int TpgnBand::BandNumber() const
{
    // The last entry the class is or derives from wins.
    int result = 0;
    for (int i = 0; i < pgnBandClassCount; ++i)
        if (classInfo().InheritsFrom(*pgnBandClass(i)))
            result = i;
    return result;
}

// Removes only the first "Tpgn" and then the first "Band". TpgnDataBand4 becomes DataBand4 and
// then Data4, TpgnNullBand becomes Null, and TpgnPageHeader becomes PageHeader.
QString TpgnBand::GetBandName() const
{
    QString name = ClassName();
    const qsizetype p = name.indexOf(QLatin1String("Tpgn"));
    if (p >= 0)
        name.remove(p, 4);
    const qsizetype b = name.indexOf(QLatin1String("Band"));
    if (b >= 0)
        name.remove(b, 4);
    return name;
}

// Walks the chain that starts at the new child, and throws if this band appears in it. Example:
// with A→B→C, calling C.SetChild(A) visits A, B and then C and throws, and so does setting a band
// as its own child. A null Value skips the loop and clears the child. Because every link is
// checked this way, chains stay acyclic and the walk always ends.
void TpgnBand::SetChild(TpgnChild* Value)
{
    for (const TpgnBand* b = Value; b; b = b->Child())
        if (b == this)
            throw rtl::Exception(pgnResources().Get(QStringLiteral("clCirRefNotAllow")));
    FChild.Set(Value);
}

// ---- TpgnDataBand ----

const rtl::ClassInfo& TpgnDataBand::staticClassInfo()
{
    using C = TpgnDataBand;
    // Adds the column layout, data source and keep/print rules, and publishes the hidden TpgnBand
    // flags that a data band uses.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDataBand"), &TpgnBand::staticClassInfo())
            .publish(QStringLiteral("AllowSplit"))
            .publish(QStringLiteral("Child"))
            .integer(QStringLiteral("Columns"), &C::Columns, &C::SetColumns)
            .def(0)
            .float64(QStringLiteral("ColumnWidth"), &C::ColumnWidth, &C::SetColumnWidth)
            .float64(QStringLiteral("ColumnGap"), &C::ColumnGap, &C::SetColumnGap)
            .component(QStringLiteral("DataSet"), &C::DataSet, &C::SetDataSet, TpgnDataSet::staticClassInfo())
            .string(QStringLiteral("DataSetName"), &C::DataSetName, &C::SetDataSetName)
            .boolean(QStringLiteral("FooterAfterEach"), &C::FooterAfterEach, &C::SetFooterAfterEach)
            .def(0)
            .publish(QStringLiteral("KeepChild"))
            .boolean(QStringLiteral("KeepFooter"), &C::KeepFooter, &C::SetKeepFooter)
            .def(0)
            .boolean(QStringLiteral("KeepHeader"), &C::KeepHeader, &C::SetKeepHeader)
            .def(0)
            .boolean(QStringLiteral("KeepTogether"), &C::KeepTogether, &C::SetKeepTogether)
            .def(0)
            .publish(QStringLiteral("OutlineText"))
            .publish(QStringLiteral("PrintChildIfInvisible"))
            .boolean(QStringLiteral("PrintIfDetailEmpty"), &C::PrintIfDetailEmpty, &C::SetPrintIfDetailEmpty)
            .def(0)
            .integer(QStringLiteral("RowCount"), &C::RowCount, &C::SetRowCount)
            .def(0)
            .publish(QStringLiteral("StartNewPage"))
            .publish(QStringLiteral("Stretched"))
            .string(QStringLiteral("OnMasterDetail"), &C::OnMasterDetail, &C::SetOnMasterDetail,
                    notifyEventType())
            .build();
    return info;
}

TpgnDataBand::TpgnDataBand(rtl::Component* AOwner) : TpgnBand(AOwner) {}

// The band owns the set through the unique_ptr and gives it no component owner. The method is
// const but fills the member on first call. The record count is taken from FRowCount when the set
// is made; later changes reach it through SetRowCount.
TpgnUserDataSet* TpgnDataBand::VirtualDataSet() const
{
    // Made when first asked for: the bands rebuilt for every printed page never ask, and each
    // data set registers itself under a lock.
    if (!FVirtualDataSet) {
        FVirtualDataSet = std::make_unique<TpgnUserDataSet>(nullptr);
        // Without a data source the band prints RowCount records.
        FVirtualDataSet->SetRangeEnd(reCount);
        FVirtualDataSet->SetRangeEndCount(FRowCount);
    }
    return FVirtualDataSet.get();
}

TpgnDataBand::~TpgnDataBand() = default;

QString TpgnDataBand::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obDataBand"));
}

void TpgnDataBand::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnBand::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove)
        FDataSet.Forget(AComponent);
}

// Both the data-set reference and its name live in the FDataSet holder; the name setter also
// passes this band along with the name.
void TpgnDataBand::SetDataSet(TpgnDataSet* Value)
{
    FDataSet.SetDataSet(Value);
}

QString TpgnDataBand::DataSetName() const
{
    return FDataSet.Name();
}

void TpgnDataBand::SetDataSetName(const QString& Value)
{
    FDataSet.SetName(Value, this);
}

// If the virtual set does not exist yet, only the field changes, and VirtualDataSet reads it when
// it builds the set.
void TpgnDataBand::SetRowCount(int Value)
{
    FRowCount = Value;
    if (FVirtualDataSet)
        FVirtualDataSet->SetRangeEndCount(Value);
}

// A column past FColumns wraps back to 1, and starting column 1 clears FMaxY for the new row of
// columns.
void TpgnDataBand::SetCurColumn(int Value)
{
    if (Value > FColumns)
        Value = 1;
    FCurColumn = Value;
    if (FCurColumn == 1)
        FMaxY = 0;
    // The engine places the column itself: neither the designer's restrictions nor the
    // dot-matrix grid apply.
    const bool designing = IsDesigning();
    SetIsDesigning(false);
    // Calls the base setter directly, skipping the snapping in TpgnBand::SetLeft. With ColumnWidth
    // 60 and ColumnGap 5, column 3 lands at 65 × 2 = 130. With 2 columns, a request for column 3
    // wraps to 1 and lands at 0.
    TpgnReportComponent::SetLeft((FColumnWidth + FColumnGap) * (FCurColumn - 1));
    // Restores the designing flag it found, so the temporary switch is not seen after the call.
    SetIsDesigning(designing);
}

// ---- the band-class table ----

namespace {

// The kinds that publish what a report title publishes.
template <class C> rtl::ClassBuilder<C>& publishTitleSet(rtl::ClassBuilder<C>& b)
{
    // The six inherited flags a report title exposes; the summary, child and header records use
    // the same set.
    return b.publish(QStringLiteral("AllowSplit"))
        .publish(QStringLiteral("Child"))
        .publish(QStringLiteral("KeepChild"))
        .publish(QStringLiteral("PrintChildIfInvisible"))
        .publish(QStringLiteral("StartNewPage"))
        .publish(QStringLiteral("Stretched"));
}

// A creatable band kind whose only additions to TpgnBand are the title set.
template <class C> rtl::ClassInfo titleLike(const QString& Name)
{
    rtl::ClassBuilder<C> b(Name, &TpgnBand::staticClassInfo());
    return publishTitleSet(b).creatable().build();
}

// These kinds add nothing to TpgnDataBand, so the six data bands share every property and differ
// only in class and name.
template <class C> rtl::ClassInfo dataBandKind(const QString& Name)
{
    return rtl::ClassBuilder<C>(Name, &TpgnDataBand::staticClassInfo()).creatable().build();
}

} // namespace

const rtl::ClassInfo& TpgnReportTitle::staticClassInfo()
{
    static const rtl::ClassInfo info = titleLike<TpgnReportTitle>(QStringLiteral("TpgnReportTitle"));
    return info;
}

const rtl::ClassInfo& TpgnReportSummary::staticClassInfo()
{
    static const rtl::ClassInfo info = titleLike<TpgnReportSummary>(QStringLiteral("TpgnReportSummary"));
    return info;
}

const rtl::ClassInfo& TpgnPageHeader::staticClassInfo()
{
    using C = TpgnPageHeader;
    // PrintOnFirstPage defaults to 1 here and on the page footer, unlike the band flags above,
    // which default to 0.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnPageHeader"), &TpgnBand::staticClassInfo())
            .publish(QStringLiteral("Child"))
            .publish(QStringLiteral("PrintChildIfInvisible"))
            .boolean(QStringLiteral("PrintOnFirstPage"), &C::PrintOnFirstPage, &C::SetPrintOnFirstPage)
            .def(1)
            .publish(QStringLiteral("Stretched"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnPageFooter::staticClassInfo()
{
    using C = TpgnPageFooter;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnPageFooter"), &TpgnBand::staticClassInfo())
            .boolean(QStringLiteral("PrintOnFirstPage"), &C::PrintOnFirstPage, &C::SetPrintOnFirstPage)
            .def(1)
            .boolean(QStringLiteral("PrintOnLastPage"), &C::PrintOnLastPage, &C::SetPrintOnLastPage)
            .def(1)
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnHeader::staticClassInfo()
{
    using C = TpgnHeader;
    // The lambda gives publishTitleSet a named builder, since that function takes a non-const
    // reference and cannot bind a temporary.
    static const rtl::ClassInfo info = [] {
        rtl::ClassBuilder<C> b(QStringLiteral("TpgnHeader"), &TpgnBand::staticClassInfo());
        return publishTitleSet(b)
            .boolean(QStringLiteral("ReprintOnNewPage"), &C::ReprintOnNewPage, &C::SetReprintOnNewPage)
            .def(0)
            .creatable()
            .build();
    }();
    return info;
}

const rtl::ClassInfo& TpgnFooter::staticClassInfo()
{
    // The title set without StartNewPage, written out in full.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnFooter>(QStringLiteral("TpgnFooter"), &TpgnBand::staticClassInfo())
            .publish(QStringLiteral("AllowSplit"))
            .publish(QStringLiteral("Child"))
            .publish(QStringLiteral("KeepChild"))
            .publish(QStringLiteral("PrintChildIfInvisible"))
            .publish(QStringLiteral("Stretched"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnMasterData::staticClassInfo()
{
    static const rtl::ClassInfo info = dataBandKind<TpgnMasterData>(QStringLiteral("TpgnMasterData"));
    return info;
}

const rtl::ClassInfo& TpgnDetailData::staticClassInfo()
{
    static const rtl::ClassInfo info = dataBandKind<TpgnDetailData>(QStringLiteral("TpgnDetailData"));
    return info;
}

const rtl::ClassInfo& TpgnSubdetailData::staticClassInfo()
{
    static const rtl::ClassInfo info = dataBandKind<TpgnSubdetailData>(QStringLiteral("TpgnSubdetailData"));
    return info;
}

const rtl::ClassInfo& TpgnDataBand4::staticClassInfo()
{
    static const rtl::ClassInfo info = dataBandKind<TpgnDataBand4>(QStringLiteral("TpgnDataBand4"));
    return info;
}

const rtl::ClassInfo& TpgnDataBand5::staticClassInfo()
{
    static const rtl::ClassInfo info = dataBandKind<TpgnDataBand5>(QStringLiteral("TpgnDataBand5"));
    return info;
}

const rtl::ClassInfo& TpgnDataBand6::staticClassInfo()
{
    static const rtl::ClassInfo info = dataBandKind<TpgnDataBand6>(QStringLiteral("TpgnDataBand6"));
    return info;
}

const rtl::ClassInfo& TpgnGroupHeader::staticClassInfo()
{
    using C = TpgnGroupHeader;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnGroupHeader"), &TpgnBand::staticClassInfo())
            .publish(QStringLiteral("AllowSplit"))
            .publish(QStringLiteral("Child"))
            .string(QStringLiteral("Condition"), &C::Condition, &C::SetCondition)
            .boolean(QStringLiteral("DrillDown"), &C::DrillDown, &C::SetDrillDown)
            .def(0)
            .boolean(QStringLiteral("ExpandDrillDown"), &C::ExpandDrillDown, &C::SetExpandDrillDown)
            .def(0)
            .publish(QStringLiteral("KeepChild"))
            .boolean(QStringLiteral("KeepTogether"), &C::KeepTogether, &C::SetKeepTogether)
            .def(0)
            .boolean(QStringLiteral("ReprintOnNewPage"), &C::ReprintOnNewPage, &C::SetReprintOnNewPage)
            .def(0)
            .publish(QStringLiteral("OutlineText"))
            .publish(QStringLiteral("PrintChildIfInvisible"))
            .boolean(QStringLiteral("ResetPageNumbers"), &C::ResetPageNumbers, &C::SetResetPageNumbers)
            .def(0)
            .boolean(QStringLiteral("ShowFooterIfDrillDown"), &C::ShowFooterIfDrillDown,
                     &C::SetShowFooterIfDrillDown)
            .def(0)
            .boolean(QStringLiteral("ShowChildIfDrillDown"), &C::ShowChildIfDrillDown,
                     &C::SetShowChildIfDrillDown)
            .def(0)
            .publish(QStringLiteral("StartNewPage"))
            .publish(QStringLiteral("Stretched"))
            .string(QStringLiteral("DrillName"), &C::DrillName, &C::SetDrillName)
            .creatable()
            .build();
    return info;
}

QString TpgnGroupHeader::Diff(TpgnComponent* AComponent)
{
    QString s = TpgnBand::Diff(AComponent);
    // The base diff comes first; DrillName is added only while drill-down is on, whatever the name
    // holds otherwise.
    if (FDrillDown) {
        // Escaped: a quote in the name would end the attribute early.
        s += QLatin1String(" DrillName=\"");
        s += pgnStrToXML(FDrillName);
        s += QLatin1Char('"');
    }
    return s;
}

const rtl::ClassInfo& TpgnGroupFooter::staticClassInfo()
{
    using C = TpgnGroupFooter;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnGroupFooter"), &TpgnBand::staticClassInfo())
            .publish(QStringLiteral("AllowSplit"))
            .publish(QStringLiteral("Child"))
            .boolean(QStringLiteral("HideIfSingleDataRecord"), &C::HideIfSingleDataRecord,
                     &C::SetHideIfSingleDataRecord)
            .def(0)
            .publish(QStringLiteral("KeepChild"))
            .publish(QStringLiteral("PrintChildIfInvisible"))
            .publish(QStringLiteral("Stretched"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnChild::staticClassInfo()
{
    static const rtl::ClassInfo info = titleLike<TpgnChild>(QStringLiteral("TpgnChild"));
    return info;
}

const rtl::ClassInfo& TpgnColumnHeader::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnColumnHeader>(QStringLiteral("TpgnColumnHeader"), &TpgnBand::staticClassInfo())
            .publish(QStringLiteral("Child"))
            .publish(QStringLiteral("Stretched"))
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnColumnFooter::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnColumnFooter>(QStringLiteral("TpgnColumnFooter"), &TpgnBand::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnOverlay::staticClassInfo()
{
    using C = TpgnOverlay;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnOverlay"), &TpgnBand::staticClassInfo())
            .boolean(QStringLiteral("PrintOnTop"), &C::PrintOnTop, &C::SetPrintOnTop)
            .def(0)
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TpgnNullBand::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnNullBand>(QStringLiteral("TpgnNullBand"), &TpgnBand::staticClassInfo())
            .creatable()
            .build();
    return info;
}

// Stores functions rather than records, so each class record is built only when its number is
// first asked for. Index order is the band number that BandNumber returns. The initializer lists
// 18 kinds and leaves out TpgnNullBand. A number outside 0 to pgnBandClassCount − 1 returns
// nullptr.
const rtl::ClassInfo* pgnBandClass(int Number)
{
    using ClassInfoFn = const rtl::ClassInfo& (*)();
    static const ClassInfoFn table[pgnBandClassCount] = {
        &TpgnReportTitle::staticClassInfo,   &TpgnReportSummary::staticClassInfo,
        &TpgnPageHeader::staticClassInfo,    &TpgnPageFooter::staticClassInfo,
        &TpgnHeader::staticClassInfo,        &TpgnFooter::staticClassInfo,
        &TpgnMasterData::staticClassInfo,    &TpgnDetailData::staticClassInfo,
        &TpgnSubdetailData::staticClassInfo, &TpgnDataBand4::staticClassInfo,
        &TpgnDataBand5::staticClassInfo,     &TpgnDataBand6::staticClassInfo,
        &TpgnGroupHeader::staticClassInfo,   &TpgnGroupFooter::staticClassInfo,
        &TpgnChild::staticClassInfo,         &TpgnColumnHeader::staticClassInfo,
        &TpgnColumnFooter::staticClassInfo,  &TpgnOverlay::staticClassInfo,
    };
    if (Number < 0 || Number >= pgnBandClassCount)
        return nullptr;
    return &table[Number]();
}

// ---- TpgnSubreport ----

const rtl::ClassInfo& TpgnSubreport::staticClassInfo()
{
    using C = TpgnSubreport;
    // Derives from the view record, not from TpgnBand; Page is typed only as a TpgnComponent, so
    // any component can be stored there.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnSubreport"), &TpgnView::staticClassInfo())
            .component(QStringLiteral("Page"), &C::Page, &C::SetPage, TpgnComponent::staticClassInfo())
            .boolean(QStringLiteral("PrintOnParent"), &C::PrintOnParent, &C::SetPrintOnParent)
            .def(0)
            .creatable()
            .build();
    return info;
}

TpgnSubreport::TpgnSubreport(rtl::Component* AOwner) : TpgnView(AOwner)
{
    // Style is read, changed and written back as a whole, leaving the other style flags as they
    // were.
    TpgnComponentStyle style = pgComponentStyle();
    style.Exclude(csPreviewVisible);
    SetpgComponentStyle(style);
    Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetColor(0xFFC0C0C0);
}

TpgnSubreport::~TpgnSubreport() = default;

QString TpgnSubreport::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obSubRep"));
}

void TpgnSubreport::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnView::Notification(AComponent, Operation);
    // After the view's own handling, the page reference is dropped if that page is being removed.
    if (Operation == rtl::opRemove)
        FPage.Forget(AComponent);
}

void TpgnSubreport::SetPage(TpgnComponent* Value)
{
    // Unlinks the old page only if it still points back to this subreport, then stores the new
    // page and links it. Example: if S2.SetPage(P) runs while S1 also holds P, P now names S2. A
    // later S1.SetPage(Q) sees that P names S2 and leaves P's link alone. Setting the same page
    // again skips the unlink and only re-links. A null Value unlinks the old page and stores
    // nothing.
    TpgnComponent* old = Page();
    if (old && old != Value)
        if (auto* page = dynamic_cast<IpgnSubreportPage*>(old); page && page->SubReport() == this)
            page->SetSubReport(nullptr);
    FPage.Set(Value);
    if (auto* page = dynamic_cast<IpgnSubreportPage*>(Value))
        page->SetSubReport(this);
}
