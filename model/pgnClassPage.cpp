/*
 * Declares the class metadata of the three page kinds and carries out the behaviour of the report
 * page and the dialog page. On a report page, paper size and margins are held in millimetres, and
 * Width and Height follow from them through UpdateDimensions. Every setter for paper, size,
 * orientation or defaults ends by calling it, so the pixel size stays in step. The dialog page
 * owns a TpgnDialogForm window and a TDialogPageEvents filter on it. Its geometry setters push
 * values to the window and read the outer size back; Initialize, then ShowModal, binds the
 * window's events to report procedures. Its destructor holds LoadLock throughout.
 */
#include "model/pgnClassPage.h"

#include "model/pgnClassReport.h"

#include "model/pgnDialogForm.h"
#include "model/pgnPrinter.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "platform/WidgetGeometry.h"
#include "rtl/Format.h"
#include "rtl/ObjectHandles.h"
#include "rtl/RememberedCast.h"
#include "rtl/Rounding.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Type name given to the notify-event string properties of both the report page and the dialog
// page; built once, on first call.
const QString& pageNotifyEventType()
{
    static const QString type = QStringLiteral("TpgnNotifyEvent");
    return type;
}

} // namespace

const rtl::EnumInfo& TPrinterOrientationInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TPrinterOrientation"),
                                    {QStringLiteral("poPortrait"), QStringLiteral("poLandscape")});
    return info;
}

// Names in the same order as the members of TFormBorderStyle.
const rtl::EnumInfo& TFormBorderStyleInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TFormBorderStyle"),
                                    {QStringLiteral("None"), QStringLiteral("Single"), QStringLiteral("Sizeable"),
                                     QStringLiteral("ToolWindow"), QStringLiteral("SizeToolWin")});
    return info;
}

// Names in the same order as the members of TFormPosition.
const rtl::EnumInfo& TFormPositionInfo()
{
    static const rtl::EnumInfo info(
        QStringLiteral("TFormPosition"),
        {QStringLiteral("Designed"), QStringLiteral("Default"), QStringLiteral("DefaultPosOnly"),
         QStringLiteral("DefaultSizeOnly"), QStringLiteral("ScreenCenter"), QStringLiteral("DesktopCenter"),
         QStringLiteral("MainFormCenter"), QStringLiteral("OwnerFormCenter")});
    return info;
}

// Names in the same order as the members of TWindowState.
const rtl::EnumInfo& TWindowStateInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TWindowState"), {QStringLiteral("wsNormal"),
                                                                       QStringLiteral("wsMinimized"),
                                                                       QStringLiteral("wsMaximized")});
    return info;
}

// ---- TpgnPage ----

const rtl::ClassInfo& TpgnPage::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnPage>(QStringLiteral("TpgnPage"), &TpgnComponent::staticClassInfo())
            .publish(QStringLiteral("Font"))
            .publish(QStringLiteral("Visible"))
            .build();
    return info;
}

TpgnPage::TpgnPage(rtl::Component* AOwner) : TpgnComponent(AOwner) {}

TpgnPage::~TpgnPage() = default;

// ---- TpgnReportPage ----

const rtl::ClassInfo& TpgnReportPage::staticClassInfo()
{
    using C = TpgnReportPage;
    // Each .def(...) follows the property whose default it gives. Color is read through a lambda
    // that casts TAlphaColor to qint32, so it is stored as an integer carrying the type name
    // TAlphaColor.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnReportPage"), &TpgnPage::staticClassInfo())
            .enumeration(QStringLiteral("Orientation"), &C::Orientation, &C::SetOrientation,
                         TPrinterOrientationInfo())
            .def(poPortrait)
            .float64(QStringLiteral("PaperWidth"), &C::PaperWidth, &C::SetPaperWidth)
            .float64(QStringLiteral("PaperHeight"), &C::PaperHeight, &C::SetPaperHeight)
            .integer(QStringLiteral("PaperSize"), &C::PaperSize, &C::SetPaperSize)
            .float64(QStringLiteral("LeftMargin"), &C::LeftMargin, &C::SetLeftMargin)
            .float64(QStringLiteral("RightMargin"), &C::RightMargin, &C::SetRightMargin)
            .float64(QStringLiteral("TopMargin"), &C::TopMargin, &C::SetTopMargin)
            .float64(QStringLiteral("BottomMargin"), &C::BottomMargin, &C::SetBottomMargin)
            .boolean(QStringLiteral("MirrorMargins"), &C::MirrorMargins, &C::SetMirrorMargins)
            .def(0)
            .integer(QStringLiteral("Columns"), &C::Columns, &C::SetColumns)
            .def(0)
            .float64(QStringLiteral("ColumnWidth"), &C::ColumnWidth, &C::SetColumnWidth)
            .stringList(QStringLiteral("ColumnPositions"), [](C& c) -> rtl::StringList& { return c.ColumnPositions(); })
            .integer(QStringLiteral("Bin"), &C::Bin, &C::SetBin)
            .def(pgnDefaultBin)
            .integer(QStringLiteral("BinOtherPages"), &C::BinOtherPages, &C::SetBinOtherPages)
            .def(pgnDefaultBin)
            .subObject(QStringLiteral("BackPicture"), &C::BackPicture, &C::SetBackPicture, TBitmap::staticClassInfo())
            .boolean(QStringLiteral("BackPictureVisible"), &C::BackPictureVisible, &C::SetBackPictureVisible)
            .def(1)
            .boolean(QStringLiteral("BackPicturePrintable"), &C::BackPicturePrintable, &C::SetBackPicturePrintable)
            .def(1)
            .integer(QStringLiteral("PageCount"), &C::PageCount, &C::SetPageCount)
            .def(1)
            .integer(
                QStringLiteral("Color"), [](const C& c) { return static_cast<qint32>(c.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(0)
            .component(QStringLiteral("DataSet"), &C::DataSet, &C::SetDataSet, TpgnDataSet::staticClassInfo())
            .string(QStringLiteral("DataSetName"), &C::DataSetName, &C::SetDataSetName)
            .enumeration(QStringLiteral("Duplex"), &C::Duplex, &C::SetDuplex, TpgnDuplexModeInfo())
            .def(dmNone)
            .subObject(QStringLiteral("Frame"), &C::Frame, &C::SetFrame, TpgnFrame::staticClassInfo())
            .boolean(QStringLiteral("EndlessHeight"), &C::EndlessHeight, &C::SetEndlessHeight)
            .def(0)
            .boolean(QStringLiteral("EndlessWidth"), &C::EndlessWidth, &C::SetEndlessWidth)
            .def(0)
            .boolean(QStringLiteral("LargeDesignHeight"), &C::LargeDesignHeight, &C::SetLargeDesignHeight)
            .def(0)
            .string(QStringLiteral("OutlineText"), &C::OutlineText, &C::SetOutlineText)
            .boolean(QStringLiteral("PrintIfEmpty"), &C::PrintIfEmpty, &C::SetPrintIfEmpty)
            .def(1)
            .boolean(QStringLiteral("PrintOnPreviousPage"), &C::PrintOnPreviousPage, &C::SetPrintOnPreviousPage)
            .def(0)
            .boolean(QStringLiteral("ResetPageNumbers"), &C::ResetPageNumbers, &C::SetResetPageNumbers)
            .def(0)
            .boolean(QStringLiteral("TitleBeforeHeader"), &C::TitleBeforeHeader, &C::SetTitleBeforeHeader)
            .def(1)
            .stringList(QStringLiteral("HGuides"), [](C& c) -> rtl::StringList& { return c.HGuides(); })
            .stringList(QStringLiteral("VGuides"), [](C& c) -> rtl::StringList& { return c.VGuides(); })
            .string(QStringLiteral("OnAfterPrint"), &C::OnAfterPrint, &C::SetOnAfterPrint, pageNotifyEventType())
            .string(QStringLiteral("OnBeforePrint"), &C::OnBeforePrint, &C::SetOnBeforePrint, pageNotifyEventType())
            .string(QStringLiteral("OnManualBuild"), &C::OnManualBuild, &C::SetOnManualBuild, pageNotifyEventType())
            .creatable()
            .build();
    return info;
}

// The background view is built with no owner and lives only through FBackPicture, so the page
// alone frees it.
TpgnReportPage::TpgnReportPage(rtl::Component* AOwner)
    : TpgnPage(AOwner), FBackPicture(std::make_unique<TpgnPictureView>(nullptr))
{
    // Colour 0, and no kept aspect ratio: Draw sizes the view to the printable area, so the
    // picture stretches over it.
    FBackPicture->SetColor(0);
    FBackPicture->SetKeepAspectRatio(false);
    FPaperSize = 9;
    SetPaperSize(9);
}

TpgnReportPage::~TpgnReportPage() = default;

void TpgnReportPage::SetSubReport(TpgnSubreport* Value)
{
    FSubReport.Set(Value);
}

QString TpgnReportPage::BaseName() const
{
    return QStringLiteral("Page");
}

QString TpgnReportPage::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obRepPage"));
}

void TpgnReportPage::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnPage::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove)
        FDataSet.Forget(AComponent);
}

// The page keeps no picture, colour or frame of its own. These accessors forward to FBackPicture,
// so the page's Color and Frame are the background view's.
TBitmap* TpgnReportPage::BackPicture() const
{
    return FBackPicture->Picture();
}

void TpgnReportPage::SetBackPicture(TBitmap* Value)
{
    FBackPicture->SetPicture(Value);
}

TAlphaColor TpgnReportPage::Color() const
{
    return FBackPicture->Color();
}

void TpgnReportPage::SetColor(TAlphaColor Value)
{
    FBackPicture->SetColor(Value);
}

TpgnFrame* TpgnReportPage::Frame() const
{
    return FBackPicture->Frame();
}

void TpgnReportPage::SetFrame(TpgnFrame* Value)
{
    FBackPicture->SetFrame(Value);
}

// Millimetres times pg01cm, rounded half to even. A4: 210 × 3.77953 = 793.70, giving 794; 297 ×
// 3.77953 = 1122.52, giving 1123.
void TpgnReportPage::UpdateDimensions()
{
    SetWidth(rtl::roundHalfEven(FPaperWidth * pg01cm));
    SetHeight(rtl::roundHalfEven(FPaperHeight * pg01cm));
}

void TpgnReportPage::SetPaperWidth(double Value)
{
    // Marking the paper custom means a later SetPaperSize with a table number replaces this width
    // with the table's, while a number of 256 or more leaves it alone.
    FPaperWidth = Round8(Value);
    FPaperSize = pgnCustomPaper;
    UpdateDimensions();
}

void TpgnReportPage::SetPaperHeight(double Value)
{
    FPaperHeight = Round8(Value);
    FPaperSize = pgnCustomPaper;
    UpdateDimensions();
}

// The number is stored before the check, so a custom number returns without touching width, height
// or pixel size. An unknown table number keeps the old width and height but still refreshes the
// pixels.
void TpgnReportPage::SetPaperSize(int Value)
{
    FPaperSize = Value;
    if (Value >= pgnCustomPaper)
        return;
    double w = 0;
    double h = 0;
    if (pgnGetPaperDimensions(Value, w, h)) {
        // The stored width and height are those of the sheet as turned, so landscape takes the
        // table's pair swapped.
        if (FOrientation == poLandscape)
            std::swap(w, h);
        FPaperWidth = w;
        FPaperHeight = h;
    }
    UpdateDimensions();
}

// No table look-up and no swap: the given numbers stand as they are. SetDefaults relies on this to
// take the printer's values unchanged.
void TpgnReportPage::SetSizeAndDimensions(int ASize, double AWidth, double AHeight)
{
    FPaperSize = ASize;
    FPaperWidth = Round8(AWidth);
    FPaperHeight = Round8(AHeight);
    UpdateDimensions();
}

void TpgnReportPage::SetOrientation(TPrinterOrientation Value)
{
    // Returning on an equal value keeps a repeated call from swapping width and height twice.
    if (Value == FOrientation)
        return;
    std::swap(FPaperWidth, FPaperHeight);
    const double left = FLeftMargin;
    const double top = FTopMargin;
    const double right = FRightMargin;
    const double bottom = FBottomMargin;
    // The margins turn a quarter each way, and the two branches undo each other. Portrait L10 T20
    // R30 B40 becomes landscape L20 T30 R40 B10, and turning back gives L10 T20 R30 B40 again.
    if (Value == poLandscape) {
        FLeftMargin = top;
        FTopMargin = right;
        FRightMargin = bottom;
        FBottomMargin = left;
    } else {
        FLeftMargin = bottom;
        FBottomMargin = right;
        FRightMargin = top;
        FTopMargin = left;
    }
    UpdateDimensions();
    FOrientation = Value;
}

void TpgnReportPage::SetDefaults()
{
    // Margins are reset even when no printer is found; in that case paper size and orientation
    // keep their current values.
    FLeftMargin = 10;
    FTopMargin = 10;
    FRightMargin = 10;
    FBottomMargin = 10;
    // The printer's defaults as they stand: no custom number, no turned size or margins.
    if (TpgnCustomPrinter* printer = pgnPrinters().GetCurrentPrinter()) {
        SetSizeAndDimensions(printer->DefPaper(), printer->DefPaperWidth(), printer->DefPaperHeight());
        FOrientation = printer->DefOrientation();
    }
    // Runs with or without a printer, so the pixel size always matches the paper fields on return.
    UpdateDimensions();
}

void TpgnReportPage::SetColumns(int Value)
{
    // One position text per column: a damaged file's count in the millions would exhaust memory.
    if (Value > pgnMaxPageColumns)
        throw rtl::Exception(pgnResources().Get(QStringLiteral("prInvProp")));
    // The check above throws before anything is stored. A zero or negative count stores the count
    // and clears the positions but keeps the old ColumnWidth.
    FColumns = Value;
    FColumnPositions.Clear();
    if (Value <= 0)
        return;
    // Uses the margins as they stand now; a later margin change does not redo the columns. A4 with
    // 10 mm margins and 3 columns gives 190 / 3 = 63.33 mm, with positions at 0, 63.33 and 126.67.
    FColumnWidth = (FPaperWidth - FLeftMargin - FRightMargin) / Value;
    for (int i = 0; i < Value; ++i)
        FColumnPositions.Add(rtl::FloatToStr(i * FColumnWidth));
}

void TpgnReportPage::SetPageCount(int Value)
{
    // Zero or a negative count leaves the previous PageCount in place.
    if (Value > 0)
        FPageCount = Value;
}

void TpgnReportPage::SetDataSet(TpgnDataSet* Value)
{
    FDataSet.SetDataSet(Value);
}

QString TpgnReportPage::DataSetName() const
{
    return FDataSet.Name();
}

void TpgnReportPage::SetDataSetName(const QString& Value)
{
    // The page itself is passed so the look-up for the name can be made from it.
    FDataSet.SetName(Value, this);
}

void TpgnReportPage::ClearGuides()
{
    FHGuides.Clear();
    FVGuides.Clear();
}

TpgnBand* TpgnReportPage::FindBand(const rtl::ClassInfo& BandClass) const
{
    // Walks the children in Objects() order and returns the first match. The dynamic_cast also
    // skips any component whose class info inherits BandClass but which is not a TpgnBand object.
    for (TpgnComponent* c : Objects())
        if (c->classInfo().InheritsFrom(BandClass))
            if (auto* band = dynamic_cast<TpgnBand*>(c))
                return band;
    return nullptr;
}

void TpgnReportPage::Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    // The view is resized to the printable area on every call, even when it is not drawn, so
    // changes to paper or margins take effect at once.
    FBackPicture->SetWidth((FPaperWidth - FLeftMargin - FRightMargin) * pg01cm);
    FBackPicture->SetHeight((FPaperHeight - FTopMargin - FBottomMargin) * pg01cm);
    // On screen the picture shows whenever it is visible; while printing it also needs
    // BackPicturePrintable.
    if (FBackPictureVisible && (!IsPrinting() || FBackPicturePrintable))
        FBackPicture->Draw(Canvas, ScaleX, ScaleY, OffsetX + FLeftMargin * pg01cm * ScaleX,
                           OffsetY + FTopMargin * pg01cm * ScaleY);
}

void TpgnReportPage::AlignChildren()
{
    // Unrounded printable area, for example 190 mm × 3.77953 = 718.11 wide on A4 with 10 mm
    // margins. UpdateDimensions at the end puts back the rounded sheet size of 794.
    SetWidth((FPaperWidth - FLeftMargin - FRightMargin) * pg01cm);
    SetHeight((FPaperHeight - FTopMargin - FBottomMargin) * pg01cm);
    TpgnPage::AlignChildren();
    // Bands that run the page's full width stay whole even in a page of several columns.
    static const rtl::ClassInfo* const fullWidth[] = {
        &TpgnNullBand::staticClassInfo(),  &TpgnReportSummary::staticClassInfo(),
        &TpgnPageHeader::staticClassInfo(), &TpgnPageFooter::staticClassInfo(),
        &TpgnReportTitle::staticClassInfo(), &TpgnOverlay::staticClassInfo(),
    };
    const std::vector<TpgnComponent*> children = Objects();
    for (TpgnComponent* c : children) {
        auto* band = rtl::rememberedCast<TpgnBand>(c); // every rebuilt page aligns its bands
        if (!band)
            continue;
        // A vertical band runs from its own top to the bottom of the printable area.
        if (band->Vertical())
            band->SetHeight(Height() - band->Top());
        else if (FColumns > 1 && std::none_of(std::begin(fullWidth), std::end(fullWidth), [band](const auto* cls) {
                     return band->classInfo().InheritsFrom(*cls);
                 }))
            band->SetWidth(FColumnWidth * pg01cm);
        else
            band->SetWidth(Width() - band->Left());
        // Each band aligns its own children only after its size is final.
        band->AlignChildren();
    }
    UpdateDimensions();
}

// ---- TpgnDialogPage ----

namespace pgnPageDetail {

// Runs after TpgnPage's destructor, because this base comes first in the list. It unlocks only
// what LockForDestruction locked, so an object that never called it leaves LoadLock alone.
TLoadLockOnDestroy::~TLoadLockOnDestroy()
{
    if (FLocked)
        LoadLock().unlock();
}

void TLoadLockOnDestroy::LockForDestruction()
{
    LoadLock().lock();
    FLocked = true;
}

// Watches the dialog page's window and hands its activation, deactivation, moves and resizes to the
// page once Initialize has bound them.
class TDialogPageEvents : public QObject
{
public:
    explicit TDialogPageEvents(TpgnDialogPage& Page) : FPage(Page) {}
    // False until Initialize sets it; before that, every event on the window passes through with
    // no page call.
    bool Bound = false;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Only events of the page's own window are handled.
        if (Bound && Watched == FPage.DialogForm()) {
            switch (Event->type()) {
            case QEvent::WindowActivate: FPage.DoActivate(); break;
            case QEvent::WindowDeactivate: FPage.DoDeactivate(); break;
            case QEvent::Move:
                // OnModify is set only in ShowModal, so moves and resizes before the first
                // ShowModal do not copy the window's bounds into the page.
                if (const auto& modify = FPage.DialogForm()->OnModify())
                    modify(&FPage);
                break;
            case QEvent::Resize:
                if (const auto& modify = FPage.DialogForm()->OnModify())
                    modify(&FPage);
                FPage.DoResize();
                break;
            default: break;
            }
        }
        // Never consumes an event: the window still gets every event the page has handled.
        return QObject::eventFilter(Watched, Event);
    }

private:
    TpgnDialogPage& FPage;
};

} // namespace pgnPageDetail

const rtl::ClassInfo& TpgnDialogPage::staticClassInfo()
{
    using C = TpgnDialogPage;
    const QString notify = pageNotifyEventType();
    // The Color default matches the value the constructor sets. Height and Width are published
    // alongside ClientWidth and ClientHeight; during loading, SetWidth and SetHeight yield to a
    // nonzero client size already read.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDialogPage"), &TpgnPage::staticClassInfo())
            .enumeration(QStringLiteral("BorderStyle"), &C::BorderStyle, &C::SetBorderStyle, TFormBorderStyleInfo())
            .def(static_cast<int>(TFormBorderStyle::Sizeable))
            .string(QStringLiteral("Caption"), &C::Caption, &C::SetCaption, QStringLiteral("TCaption"))
            .integer(
                QStringLiteral("Color"), [](const C& c) { return static_cast<qint32>(c.Color()); }, &C::SetColor,
                QStringLiteral("TAlphaColor"))
            .def(static_cast<qint32>(0xFFF5F5F5))
            .publish(QStringLiteral("Height"))
            .float64(QStringLiteral("ClientHeight"), &C::ClientHeight, &C::SetClientHeight)
            .publish(QStringLiteral("Left"))
            .enumeration(QStringLiteral("Position"), &C::Position, &C::SetPosition, TFormPositionInfo())
            .def(static_cast<int>(TFormPosition::ScreenCenter))
            .publish(QStringLiteral("Top"))
            .publish(QStringLiteral("Width"))
            .float64(QStringLiteral("ClientWidth"), &C::ClientWidth, &C::SetClientWidth)
            .enumeration(QStringLiteral("WindowState"), &C::WindowState, &C::SetWindowState, TWindowStateInfo())
            .def(wsNormal)
            .string(QStringLiteral("OnActivate"), &C::OnActivate, &C::SetOnActivate, notify)
            .string(QStringLiteral("OnClick"), &C::OnClick, &C::SetOnClick, notify)
            .string(QStringLiteral("OnDeactivate"), &C::OnDeactivate, &C::SetOnDeactivate, notify)
            .string(QStringLiteral("OnHide"), &C::OnHide, &C::SetOnHide, notify)
            .string(QStringLiteral("OnKeyDown"), &C::OnKeyDown, &C::SetOnKeyDown, QStringLiteral("TpgnKeyEvent"))
            .string(QStringLiteral("OnKeyPress"), &C::OnKeyPress, &C::SetOnKeyPress,
                    QStringLiteral("TpgnKeyPressEvent"))
            .string(QStringLiteral("OnKeyUp"), &C::OnKeyUp, &C::SetOnKeyUp, QStringLiteral("TpgnKeyEvent"))
            .string(QStringLiteral("OnResize"), &C::OnResize, &C::SetOnResize, notify)
            .string(QStringLiteral("OnShow"), &C::OnShow, &C::SetOnShow, notify)
            .string(QStringLiteral("OnCloseQuery"), &C::OnCloseQuery, &C::SetOnCloseQuery,
                    QStringLiteral("TpgnCloseQueryEvent"))
            .creatable()
            .build();
    return info;
}

TpgnDialogPage::TpgnDialogPage(rtl::Component* AOwner) : TpgnPage(AOwner)
{
    // The form learns from the page's Tag whether its report runs in threads.
    const int savedTag = Tag();
    bool threadSafe = false;
    if (auto* report = dynamic_cast<IpgnReport*>(Report()))
        if (const TpgnEngineOptions* options = report->EngineOptions())
            threadSafe = options->EnableThreadSafe();
    // The flag sits in Tag only while the form is constructed; the page's own Tag comes back on
    // the line after.
    SetTag(threadSafe ? 318 : 0);
    FForm = std::make_unique<TpgnDialogForm>(this);
    SetTag(savedTag);
    FEvents = std::make_unique<pgnPageDetail::TDialogPageEvents>(*this);
    // Installed now, but it acts only once Initialize sets Bound.
    FForm->installEventFilter(FEvents.get());

    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    // Stores the style only; ShowModal turns it into window flags.
    SetBorderStyle(TFormBorderStyle::Sizeable);
    FPosition = TFormPosition::ScreenCenter;
    FWindowState = wsNormal;
    // FForm exists by now, so SetColor also paints the window's background.
    SetColor(0xFFF5F5F5);
    // Zero client size means no client size has been read, so SetWidth and SetHeight while loading
    // resize the window from the outer size.
    FClientWidth = 0;
    FClientHeight = 0;
}

TpgnDialogPage::~TpgnDialogPage()
{
    // Taken first, so LoadLock is held until the TLoadLockOnDestroy base is destroyed, after the
    // children are freed.
    LockForDestruction();
    // The window goes before the children: nothing it does while it goes reaches the page.
    FForm->removeEventFilter(FEvents.get());
    // Both handlers capture this; clearing them first means nothing the window raises while being
    // torn down can call into the page being destroyed.
    FForm->SetOnModify({});
    FForm->SetOnCloseQuery({});
    FForm.reset();
    // Freed after the window, whose event filter list referred to it until the removal above.
    FEvents.reset();
}

QString TpgnDialogPage::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obDlgPage"));
}

QWidget* TpgnDialogPage::DialogPageForm()
{
    return FForm.get();
}

void TpgnDialogPage::SetLeft(double Value)
{
    TpgnPage::SetLeft(Value);
    // Without a window only the page's value changes. With one, the window moves to the
    // whole-pixel value and keeps its y.
    if (FForm)
        FForm->move(platform::widgetPixels(Left()), FForm->y());
}

void TpgnDialogPage::SetTop(double Value)
{
    TpgnPage::SetTop(Value);
    if (FForm)
        FForm->move(FForm->x(), platform::widgetPixels(Top()));
}

void TpgnDialogPage::SetWidth(double Value)
{
    TpgnPage::SetWidth(Value);
    if (!FForm || (IsLoading() && FClientWidth != 0))
        return;
    // The page's width is the window's outer width, in the whole pixels the window takes: the
    // client width written beside it gives that width back on reading.
    const int frame = FForm->frameGeometry().width() - FForm->width();
    FForm->resize(std::max(0, platform::widgetPixels(Width()) - frame), FForm->height());
    // Goes to the base setter directly, so this override is not entered again.
    TpgnPage::SetWidth(FForm->frameGeometry().width());
}

void TpgnDialogPage::SetHeight(double Value)
{
    TpgnPage::SetHeight(Value);
    if (!FForm || (IsLoading() && FClientHeight != 0))
        return;
    // Same as SetWidth, vertically: the client gets the outer height minus the frame's share, and
    // the page takes back the window's outer height.
    const int frame = FForm->frameGeometry().height() - FForm->height();
    FForm->resize(FForm->width(), std::max(0, platform::widgetPixels(Height()) - frame));
    TpgnPage::SetHeight(FForm->frameGeometry().height());
}

double TpgnDialogPage::ClientWidth() const
{
    // Reads the live window when there is one; FClientWidth is returned only when there is no
    // window.
    return FForm ? FForm->width() : FClientWidth;
}

double TpgnDialogPage::ClientHeight() const
{
    return FForm ? FForm->height() : FClientHeight;
}

void TpgnDialogPage::SetClientWidth(double Value)
{
    // Stored even with a window, so a later SetWidth while loading sees a nonzero client width and
    // leaves the window as sized here.
    FClientWidth = Value;
    if (!FForm)
        return;
    FForm->resize(std::max(0, platform::widgetPixels(Value)), FForm->height());
    // The base setter is used so the page's Width becomes the outer width without this class's
    // SetWidth resizing the client again.
    TpgnPage::SetWidth(FForm->frameGeometry().width());
}

void TpgnDialogPage::SetClientHeight(double Value)
{
    FClientHeight = Value;
    if (!FForm)
        return;
    FForm->resize(FForm->width(), std::max(0, platform::widgetPixels(Value)));
    // As in SetClientWidth: the page's Height becomes the window's outer height, through the base
    // setter.
    TpgnPage::SetHeight(FForm->frameGeometry().height());
}

void TpgnDialogPage::SetBorderStyle(TFormBorderStyle Value)
{
    FBorderStyle = Value;
}

void TpgnDialogPage::SetCaption(const QString& Value)
{
    FCaption = Value;
    if (FForm)
        FForm->setWindowTitle(Value);
}

void TpgnDialogPage::SetColor(TAlphaColor Value)
{
    FColor = Value;
    if (!FForm)
        return;
    QPalette palette = FForm->palette();
    // The Window role is the form's background, and autoFillBackground makes the widget paint it.
    palette.setColor(QPalette::Window, QColor::fromRgba(Value));
    FForm->setPalette(palette);
    FForm->setAutoFillBackground(true);
}

TModalResult TpgnDialogPage::ModalResult() const
{
    // Without a window the answer is mrNone.
    return FForm ? FForm->result() : mrNone;
}

void TpgnDialogPage::SetModalResult(TModalResult Value)
{
    if (FForm)
        FForm->setResult(Value);
}

void TpgnDialogPage::Initialize()
{
    if (!FForm)
        return;
    // Hidden first, so the position and window state below are set while the window is not
    // showing.
    if (FForm->isVisible())
        FForm->hide();
    switch (FPosition) {
    case TFormPosition::ScreenCenter:
    case TFormPosition::DesktopCenter:
    case TFormPosition::MainFormCenter:
    case TFormPosition::OwnerFormCenter:
        // All four centring positions centre on the primary screen. DesktopCenter uses the virtual
        // desktop of all screens, the others the screen's available area. Without a primary screen
        // the window stays where it is.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = FPosition == TFormPosition::DesktopCenter ? screen->virtualGeometry()
                                                                          : screen->availableGeometry();
            const QRect frame = FForm->frameGeometry();
            // QRect::center of 0..1919 × 0..1039 is (959, 519), and the +1 moves it to the true
            // middle. A 400 × 300 frame then lands at (760, 370).
            FForm->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) + QPoint(1, 1));
        }
        break;
    case TFormPosition::Designed:
    case TFormPosition::Default:
    case TFormPosition::DefaultPosOnly:
    case TFormPosition::DefaultSizeOnly: break;
    }
    switch (FWindowState) {
    case wsNormal: FForm->setWindowState(Qt::WindowNoState); break;
    case wsMinimized: FForm->setWindowState(Qt::WindowMinimized); break;
    case wsMaximized: FForm->setWindowState(Qt::WindowMaximized); break;
    }
    // The close query is bound here, and Bound below turns on the activate, deactivate, move and
    // resize handling in the filter.
    FForm->SetOnCloseQuery([this](QObject*, bool& CanClose) { DoCloseQuery(CanClose); });
    FEvents->Bound = true;
}

TModalResult TpgnDialogPage::ShowModal()
{
    if (!FForm)
        return mrNone;
    Initialize();
    // Starts from a plain dialog; the two tool styles replace Dialog with Tool instead of adding
    // to it.
    Qt::WindowFlags flags = Qt::Dialog;
    switch (FBorderStyle) {
    case TFormBorderStyle::None: flags |= Qt::FramelessWindowHint; break;
    case TFormBorderStyle::Single: flags |= Qt::MSWindowsFixedSizeDialogHint; break;
    case TFormBorderStyle::Sizeable: break;
    case TFormBorderStyle::ToolWindow: flags = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint; break;
    case TFormBorderStyle::SizeToolWin: flags = Qt::Tool; break;
    }
    FForm->setWindowFlags(flags);
    // Binding this after Initialize means only a shown window copies its moves and resizes back
    // into the page.
    FForm->SetOnModify([this](rtl::Persistent*) { DoModify(); });
    platform::showModal(*FForm);
    // Read after the modal show returns, so it is the result the window was closed with.
    return ModalResult();
}

void TpgnDialogPage::DoModify()
{
    if (!FForm)
        return;
    // Copies the window's outer bounds through the base setters. This class's overrides would move
    // or resize the window back to the same values.
    const QRect frame = FForm->frameGeometry();
    TpgnPage::SetLeft(frame.x());
    TpgnPage::SetTop(frame.y());
    TpgnPage::SetWidth(frame.width());
    TpgnPage::SetHeight(frame.height());
}

void TpgnDialogPage::DoActivate()
{
    // Bounds are synced before any procedure runs, so handlers see the window's current position
    // and size.
    DoModify();
    // The window is shown before the engine runs, so its procedures always run.
    if (auto* report = dynamic_cast<TpgnReport*>(Report()))
        report->DoNotifyEvent(this, FOnActivate, true);
    // The loop runs over a copy taken before any handler is called. Each dialog control among all
    // the page's objects that has an OnActivate handler gets the page as sender.
    for (TpgnComponent* c : std::vector<TpgnComponent*>(AllObjects()))
        if (auto* control = dynamic_cast<TpgnDialogControl*>(c))
            if (const auto& handler = control->OnActivate())
                handler(this);
}

void TpgnDialogPage::DoDeactivate()
{
    if (auto* report = dynamic_cast<TpgnReport*>(Report()))
        report->DoNotifyEvent(this, FOnDeactivate, true);
}

void TpgnDialogPage::DoResize()
{
    if (auto* report = dynamic_cast<TpgnReport*>(Report()))
        report->DoNotifyEvent(this, FOnResize, true);
}

void TpgnDialogPage::DoCloseQuery(bool& CanClose)
{
    auto* report = dynamic_cast<TpgnReport*>(Report());
    // Without a report or a procedure name, CanClose is left as the caller gave it.
    if (!report || FOnCloseQuery.isEmpty())
        return;
    // The sender as an integer and the close flag, which the procedure may set to False.
    const int32_t sender = FForm ? rtl::ObjectHandles::handleOf(static_cast<QObject*>(FForm.get())) : 0;
    // Element 0 is the window's handle, or 0 without a window; element 1 is CanClose as given.
    rtl::Variant params = rtl::Variant::arrayOf({rtl::Variant(sender), rtl::Variant(CanClose)});
    report->DoParamEvent(FOnCloseQuery, params, true);
    // Read back from element 1: if CanClose came in true and the procedure set it to False, the
    // caller receives false.
    CanClose = params.arrayGet(1).toBool();
}

// ---- TpgnDataPage ----

const rtl::ClassInfo& TpgnDataPage::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnDataPage>(QStringLiteral("TpgnDataPage"), &TpgnPage::staticClassInfo())
            .publish(QStringLiteral("Height"))
            .publish(QStringLiteral("Left"))
            .publish(QStringLiteral("Top"))
            .publish(QStringLiteral("Width"))
            .creatable()
            .build();
    return info;
}

TpgnDataPage::TpgnDataPage(rtl::Component* AOwner) : TpgnPage(AOwner)
{
    // Set through the setters, so the data page starts at 1000 × 1000 pixels.
    SetWidth(1000);
    SetHeight(1000);
}

QString TpgnDataPage::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obDataPage"));
}
