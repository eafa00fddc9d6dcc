#pragma once

// Pages of a report: the common base TpgnPage; the report page, a sheet of paper with margins,
// columns, a background picture and guides whose children are bands; the dialog page, a window
// shown before the report is built whose children are dialog controls; and the data page, a
// surface for non-visual data components.

#include "model/pgnClassBand.h"
#include "model/pgnClassCore.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassView.h"
#include "model/pgnPrinter.h"
#include "platform/MessageBox.h"
#include "rtl/Link.h"
#include "rtl/StringList.h"

#include <QString>

#include <memory>
#include <vector>

class QObject;
class TBitmap;
class TCanvas;
class TpgnDialogForm;

// Report pixels per millimetre (a report pixel is 1/96 inch).
inline constexpr double pg01cm = 3.77953;
// The most page columns a report page takes.
inline constexpr int pgnMaxPageColumns = 1000;

const rtl::EnumInfo& TPrinterOrientationInfo();

// The frame of a dialog page's window.
enum class TFormBorderStyle
{
    None,
    Single,
    Sizeable,
    ToolWindow,
    SizeToolWin
};
const rtl::EnumInfo& TFormBorderStyleInfo();

// Where a dialog page's window appears when it is shown.
enum class TFormPosition
{
    Designed,
    Default,
    DefaultPosOnly,
    DefaultSizeOnly,
    ScreenCenter,
    DesktopCenter,
    MainFormCenter,
    OwnerFormCenter
};
const rtl::EnumInfo& TFormPositionInfo();

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};
const rtl::EnumInfo& TWindowStateInfo();

// The base of the three kinds of page. Publishes Font and Visible.
class TpgnPage : public TpgnComponent
{
    RTL_DECLARE_CLASS(TpgnPage)
public:
    explicit TpgnPage(rtl::Component* AOwner);
    ~TpgnPage() override;
};

// A printable sheet: paper size and margins in millimetres, Width and Height the sheet in report
// pixels (rounded). Its children are bands. The background picture object (fill colour, frame and
// picture published as Color, Frame and BackPicture) belongs to the page and has no owner.
//
// Published: Orientation, PaperWidth, PaperHeight, PaperSize, LeftMargin, RightMargin, TopMargin,
// BottomMargin, MirrorMargins, Columns, ColumnWidth, ColumnPositions, Bin, BinOtherPages,
// BackPicture, BackPictureVisible, BackPicturePrintable, PageCount, Color, DataSet, DataSetName,
// Duplex, Frame, EndlessHeight, EndlessWidth, LargeDesignHeight, OutlineText, PrintIfEmpty,
// PrintOnPreviousPage, ResetPageNumbers, TitleBeforeHeader, HGuides, VGuides, OnAfterPrint,
// OnBeforePrint, OnManualBuild, and the base's Font and Visible.
class TpgnReportPage : public TpgnPage, public IpgnSubreportPage
{
    RTL_DECLARE_CLASS(TpgnReportPage)
public:
    // A4 portrait (paper 9, 210 x 297 mm), margins 0 until SetDefaults.
    explicit TpgnReportPage(rtl::Component* AOwner);
    // Frees the background picture and clears the back link of its subreport.
    ~TpgnReportPage() override;

    // "Page", so that new pages are named Page1, Page2, ...
    QString BaseName() const override;
    QString GetDescription() const override;
    void GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs) override { Refs.push_back(&FDataSet); }
    // A removed data set leaves the page without one.
    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;
    // Draws the background picture over the printable area; nothing else of the page.
    virtual void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
    // Sizes the page to its printable area while views and bands are aligned, then restores the
    // sheet's pixel size.
    void AlignChildren() override;

    // Store Round8(Value) and make the paper custom (256), then update the pixel size.
    virtual void SetPaperHeight(double Value);
    virtual void SetPaperWidth(double Value);
    // Below 256 the table size is taken (turned for landscape); an unknown number keeps the old
    // size. 256 and above only store the number.
    virtual void SetPaperSize(int Value);
    // Margins of 10 mm; paper and orientation from the current printer's defaults.
    virtual void SetDefaults();
    // Stores paper number and size together (sizes rounded to 8 decimals), then the pixel size.
    void SetSizeAndDimensions(int ASize, double AWidth, double AHeight);
    // Turns the sheet: width and height swap and the margins turn with it.
    virtual void SetOrientation(TPrinterOrientation Value);
    // Width and Height from the paper size (pixels, rounded half to even).
    void UpdateDimensions();

    // The first child band of class BandClass or a class derived from it; nullptr when none.
    TpgnBand* FindBand(const rtl::ClassInfo& BandClass) const;
    // A subreport prints this page.
    bool IsSubReport() const { return SubReport() != nullptr; }
    void ClearGuides();

    // IpgnSubreportPage
    // nullptr once the subreport is freed, whoever owned it.
    TpgnSubreport* SubReport() const override { return FSubReport.Get(); }
    void SetSubReport(TpgnSubreport* Value) override;

    TpgnPictureView* BackPictureView() const { return FBackPicture.get(); }
    TBitmap* BackPicture() const;
    void SetBackPicture(TBitmap* Value);
    TAlphaColor Color() const;
    void SetColor(TAlphaColor Value);
    TpgnFrame* Frame() const;
    void SetFrame(TpgnFrame* Value);

    TPrinterOrientation Orientation() const { return FOrientation; }
    double PaperWidth() const { return FPaperWidth; }
    double PaperHeight() const { return FPaperHeight; }
    int PaperSize() const { return FPaperSize; }
    double LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(double Value) { FLeftMargin = Value; }
    double RightMargin() const { return FRightMargin; }
    void SetRightMargin(double Value) { FRightMargin = Value; }
    double TopMargin() const { return FTopMargin; }
    void SetTopMargin(double Value) { FTopMargin = Value; }
    double BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(double Value) { FBottomMargin = Value; }
    bool MirrorMargins() const { return FMirrorMargins; }
    void SetMirrorMargins(bool Value) { FMirrorMargins = Value; }
    int Columns() const { return FColumns; }
    // Clears the positions; a positive count divides the printable width into equal columns. A
    // count above pgnMaxPageColumns raises "Invalid property value" (key "prInvProp") and changes
    // nothing.
    void SetColumns(int Value);
    double ColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(double Value) { FColumnWidth = Value; }
    // Left edge of each column in mm, as float texts.
    rtl::StringList& ColumnPositions() { return FColumnPositions; }
    const rtl::StringList& ColumnPositions() const { return FColumnPositions; }
    // Copies the lines.
    void SetColumnPositions(const rtl::StringList& Value) { FColumnPositions.Assign(Value); }
    int Bin() const { return FBin; }
    void SetBin(int Value) { FBin = Value; }
    int BinOtherPages() const { return FBinOtherPages; }
    void SetBinOtherPages(int Value) { FBinOtherPages = Value; }
    bool BackPictureVisible() const { return FBackPictureVisible; }
    void SetBackPictureVisible(bool Value) { FBackPictureVisible = Value; }
    bool BackPicturePrintable() const { return FBackPicturePrintable; }
    void SetBackPicturePrintable(bool Value) { FBackPicturePrintable = Value; }
    int PageCount() const { return FPageCount; }
    // Ignored unless positive.
    void SetPageCount(int Value);
    TpgnDataSet* DataSet() const { return FDataSet.DataSet(); }
    // Stores the data set and takes its user name (empty for nullptr).
    void SetDataSet(TpgnDataSet* Value);
    // The data set's user name, else the stored name.
    QString DataSetName() const;
    // Stores the name and takes what the component's data-set look-up finds for it.
    void SetDataSetName(const QString& Value);
    TpgnDuplexMode Duplex() const { return FDuplex; }
    void SetDuplex(TpgnDuplexMode Value) { FDuplex = Value; }
    bool EndlessHeight() const { return FEndlessHeight; }
    void SetEndlessHeight(bool Value) { FEndlessHeight = Value; }
    bool EndlessWidth() const { return FEndlessWidth; }
    void SetEndlessWidth(bool Value) { FEndlessWidth = Value; }
    bool LargeDesignHeight() const { return FLargeDesignHeight; }
    void SetLargeDesignHeight(bool Value) { FLargeDesignHeight = Value; }
    const QString& OutlineText() const { return FOutlineText; }
    void SetOutlineText(const QString& Value) { FOutlineText = Value; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool Value) { FPrintIfEmpty = Value; }
    bool PrintOnPreviousPage() const { return FPrintOnPreviousPage; }
    void SetPrintOnPreviousPage(bool Value) { FPrintOnPreviousPage = Value; }
    bool ResetPageNumbers() const { return FResetPageNumbers; }
    void SetResetPageNumbers(bool Value) { FResetPageNumbers = Value; }
    bool TitleBeforeHeader() const { return FTitleBeforeHeader; }
    void SetTitleBeforeHeader(bool Value) { FTitleBeforeHeader = Value; }
    rtl::StringList& HGuides() { return FHGuides; }
    const rtl::StringList& HGuides() const { return FHGuides; }
    void SetHGuides(const rtl::StringList& Value) { FHGuides.Assign(Value); }
    rtl::StringList& VGuides() { return FVGuides; }
    const rtl::StringList& VGuides() const { return FVGuides; }
    void SetVGuides(const rtl::StringList& Value) { FVGuides.Assign(Value); }
    const QString& OnManualBuild() const { return FOnManualBuild; }
    void SetOnManualBuild(const QString& Value) { FOnManualBuild = Value; }
    const QString& OnAfterPrint() const { return FOnAfterPrint; }
    void SetOnAfterPrint(const QString& Value) { FOnAfterPrint = Value; }
    const QString& OnBeforePrint() const { return FOnBeforePrint; }
    void SetOnBeforePrint(const QString& Value) { FOnBeforePrint = Value; }

    // Kept by the engine while it builds, as links (a band may be freed during a build).
    TpgnBandLinks& SubBands() { return FSubBands; }
    TpgnBandLinks& VSubBands() { return FVSubBands; }

private:
    std::unique_ptr<TpgnPictureView> FBackPicture;
    int FBin = pgnDefaultBin;
    int FBinOtherPages = pgnDefaultBin;
    double FBottomMargin = 0;
    double FLeftMargin = 0;
    double FRightMargin = 0;
    double FTopMargin = 0;
    int FColumns = 0;
    double FColumnWidth = 0;
    rtl::StringList FColumnPositions;
    TpgnDataSetRef FDataSet;
    TpgnDuplexMode FDuplex = dmNone;
    bool FEndlessHeight = false;
    bool FEndlessWidth = false;
    rtl::StringList FHGuides;
    rtl::StringList FVGuides;
    bool FLargeDesignHeight = false;
    bool FMirrorMargins = false;
    TPrinterOrientation FOrientation = poPortrait;
    QString FOutlineText;
    bool FPrintIfEmpty = true;
    bool FPrintOnPreviousPage = false;
    bool FResetPageNumbers = false;
    rtl::Link<TpgnSubreport> FSubReport;
    bool FTitleBeforeHeader = true;
    QString FOnAfterPrint;
    QString FOnBeforePrint;
    QString FOnManualBuild;
    bool FBackPictureVisible = true;
    bool FBackPicturePrintable = true;
    int FPageCount = 1;
    double FPaperHeight = 0;
    double FPaperWidth = 0;
    int FPaperSize = 0;
    TpgnBandLinks FSubBands;
    TpgnBandLinks FVSubBands;
};

namespace pgnPageDetail {
// Holds LoadLock from the start of a dialog page's destructor until its last base is gone: a base
// listed first is destroyed last.
class TLoadLockOnDestroy
{
protected:
    TLoadLockOnDestroy() = default;
    ~TLoadLockOnDestroy();
    void LockForDestruction();

private:
    bool FLocked = false;
};
class TDialogPageEvents;
} // namespace pgnPageDetail

// A window shown to the user before the report is built; its children are dialog controls, whose
// widgets sit in the page's window. The page's bounds are the window's bounds in screen pixels.
//
// Published: BorderStyle, Caption, Color, Height, ClientHeight, Left, Position, Top, Width,
// ClientWidth, WindowState, OnActivate, OnClick, OnDeactivate, OnHide, OnKeyDown, OnKeyPress,
// OnKeyUp, OnResize, OnShow, OnCloseQuery, and the base's Font and Visible.
class TpgnDialogPage : private pgnPageDetail::TLoadLockOnDestroy, public TpgnPage, public IpgnDialogPageForm
{
    RTL_DECLARE_CLASS(TpgnDialogPage)
public:
    explicit TpgnDialogPage(rtl::Component* AOwner);
    // The whole destruction (children and window) runs under LoadLock.
    ~TpgnDialogPage() override;

    QString GetDescription() const override;

    void SetLeft(double Value) override;
    void SetTop(double Value) override;
    // While loading, a client size read before wins over the outer size.
    void SetWidth(double Value) override;
    void SetHeight(double Value) override;

    // Hides the window, sets its position and window state and binds its activate, close-query,
    // deactivate and resize events to the page.
    void Initialize();
    // Initialize, the border style, the modify event; then the window is shown modally through the
    // platform's modal hook. The answer is the window's modal result.
    TModalResult ShowModal();
    TModalResult ModalResult() const;
    void SetModalResult(TModalResult Value);

    // IpgnDialogPageForm
    QWidget* DialogPageForm() override;
    TpgnDialogForm* DialogForm() const { return FForm.get(); }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);
    TFormPosition Position() const { return FPosition; }
    void SetPosition(TFormPosition Value) { FPosition = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }
    // Read from the window.
    double ClientWidth() const;
    double ClientHeight() const;
    // Sizes the window's client area; the page's Width (Height) becomes the window's outer size.
    void SetClientWidth(double Value);
    void SetClientHeight(double Value);

    const QString& OnActivate() const { return FOnActivate; }
    void SetOnActivate(const QString& Value) { FOnActivate = Value; }
    const QString& OnClick() const { return FOnClick; }
    void SetOnClick(const QString& Value) { FOnClick = Value; }
    const QString& OnDeactivate() const { return FOnDeactivate; }
    void SetOnDeactivate(const QString& Value) { FOnDeactivate = Value; }
    const QString& OnHide() const { return FOnHide; }
    void SetOnHide(const QString& Value) { FOnHide = Value; }
    const QString& OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(const QString& Value) { FOnKeyDown = Value; }
    const QString& OnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(const QString& Value) { FOnKeyPress = Value; }
    const QString& OnKeyUp() const { return FOnKeyUp; }
    void SetOnKeyUp(const QString& Value) { FOnKeyUp = Value; }
    const QString& OnResize() const { return FOnResize; }
    void SetOnResize(const QString& Value) { FOnResize = Value; }
    const QString& OnShow() const { return FOnShow; }
    void SetOnShow(const QString& Value) { FOnShow = Value; }
    const QString& OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(const QString& Value) { FOnCloseQuery = Value; }

    // The window's handlers, public for the event filter and for tests that drive the window.
    void DoModify();
    void DoActivate();
    void DoDeactivate();
    void DoResize();
    void DoCloseQuery(bool& CanClose);

private:
    std::unique_ptr<TpgnDialogForm> FForm;
    std::unique_ptr<pgnPageDetail::TDialogPageEvents> FEvents;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::Sizeable;
    QString FCaption;
    TAlphaColor FColor = 0xFFF5F5F5;
    TFormPosition FPosition = TFormPosition::ScreenCenter;
    TWindowState FWindowState = wsNormal;
    double FClientWidth = 0;
    double FClientHeight = 0;
    QString FOnActivate;
    QString FOnClick;
    QString FOnDeactivate;
    QString FOnHide;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnResize;
    QString FOnShow;
    QString FOnCloseQuery;
};

// A surface for non-visual data components, 1000 x 1000 pixels. Publishes Height, Left, Top,
// Width, and the base's Font and Visible.
class TpgnDataPage : public TpgnPage
{
    RTL_DECLARE_CLASS(TpgnDataPage)
public:
    explicit TpgnDataPage(rtl::Component* AOwner);
    QString GetDescription() const override;
};
