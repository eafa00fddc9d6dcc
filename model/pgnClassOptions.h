#pragma once

// The report's option records (engine, preview, printing, the report's own descriptive options
// with the template password) and its collections of data-set references.

#include "model/pgnClassCore.h"
#include "model/pgnClassDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/ReflectionCollection.h"
#include "rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class QThread;
class TBitmap;
class TpgnDataSet;
class TpgnEngineOptions;
class TpgnReport;

// How a report hands on the errors it gathered: a message box, nothing, or an exception.
enum TpgnSilentMode
{
    simMessageBoxes,
    simSilent,
    simReThrow
};
const rtl::EnumInfo& TpgnSilentModeInfo();

// The tool buttons of the preview window.
enum TpgnPreviewButton
{
    pbPrint,
    pbLoad,
    pbSave,
    pbExport,
    pbZoom,
    pbFullScreen,
    pbOutline,
    pbThumbnails,
    pbPageSetup,
    pbEdit,
    pbNavigator,
    pbClose
};
using TpgnPreviewButtons = rtl::EnumSet<TpgnPreviewButton>;
const rtl::EnumInfo& TpgnPreviewButtonInfo();

enum TpgnZoomMode
{
    zmDefault,
    zmWholePage,
    zmPageWidth,
    zmManyPages
};
const rtl::EnumInfo& TpgnZoomModeInfo();

// Big pages split over several sheets, small pages joined on one, or pages scaled to the sheet.
enum TpgnPrintMode
{
    pmDefault,
    pmSplit,
    pmJoin,
    pmScale
};
const rtl::EnumInfo& TpgnPrintModeInfo();

enum TpgnPrintPages
{
    ppAll,
    ppOdd,
    ppEven
};
const rtl::EnumInfo& TpgnPrintPagesInfo();

enum TpgnDuplexMode
{
    dmNone,
    dmVertical,
    dmHorizontal,
    dmSimplex
};
const rtl::EnumInfo& TpgnDuplexModeInfo();

// What the option records, the data-set collections and the abstract contracts ask of the report
// they belong to. The report root implements it; the report as a component of the tree is reached
// with pgnReportComponent.
class IpgnReport
{
public:
    virtual ~IpgnReport() = default;
    virtual TpgnEngineOptions* EngineOptions() const = 0;
    // The problems gathered while a template loads or a report is built: sorted, each text once.
    virtual rtl::StringList& Errors() = 0;
    virtual void SetTerminated(bool Value) = 0;
    virtual void SetModified(bool Value) = 0;
};

// The report as an object of the component tree; nullptr for nullptr.
TpgnComponent* pgnReportComponent(IpgnReport* Report);

// ---- option records ----
// Each record's Assign copies only from a record of its own class and ignores any other source.

// Published: ConvertNulls, DoublePass, MaxMemSize, PrintIfEmpty, SilentMode, NewSilentMode,
// TempDir, UseFileCache, IgnoreDevByZero.
class TpgnEngineOptions : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnEngineOptions)
public:
    TpgnEngineOptions() = default;

    // ConvertNulls on, DoublePass and IgnoreDevByZero off; nothing else.
    void Clear();
    // Copies everything but DestroyForms, ReportThread, EnableThreadSafe and UseGlobalDataSetList.
    void Assign(const rtl::Persistent* Source) override;

    bool ConvertNulls() const { return FConvertNulls; }
    void SetConvertNulls(bool Value) { FConvertNulls = Value; }
    bool DestroyForms() const { return FDestroyForms; }
    void SetDestroyForms(bool Value) { FDestroyForms = Value; }
    bool DoublePass() const { return FDoublePass; }
    void SetDoublePass(bool Value) { FDoublePass = Value; }
    int MaxMemSize() const { return FMaxMemSize; }
    void SetMaxMemSize(int Value) { FMaxMemSize = Value; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool Value) { FPrintIfEmpty = Value; }
    QThread* ReportThread() const { return FReportThread; }
    void SetReportThread(QThread* Value) { FReportThread = Value; }
    bool EnableThreadSafe() const { return FEnableThreadSafe; }
    void SetEnableThreadSafe(bool Value) { FEnableThreadSafe = Value; }
    TpgnSilentMode NewSilentMode() const { return FNewSilentMode; }
    void SetNewSilentMode(TpgnSilentMode Value) { FNewSilentMode = Value; }
    // A Boolean view of NewSilentMode: true exactly for simSilent; writing false gives
    // simMessageBoxes.
    bool SilentMode() const { return FNewSilentMode == simSilent; }
    void SetSilentMode(bool Value) { FNewSilentMode = Value ? simSilent : simMessageBoxes; }
    const QString& TempDir() const { return FTempDir; }
    void SetTempDir(const QString& Value) { FTempDir = Value; }
    bool UseFileCache() const { return FUseFileCache; }
    void SetUseFileCache(bool Value) { FUseFileCache = Value; }
    bool UseGlobalDataSetList() const { return FUseGlobalDataSetList; }
    void SetUseGlobalDataSetList(bool Value) { FUseGlobalDataSetList = Value; }
    bool IgnoreDevByZero() const { return FIgnoreDevByZero; }
    void SetIgnoreDevByZero(bool Value) { FIgnoreDevByZero = Value; }

private:
    bool FConvertNulls = true;
    bool FDestroyForms = true;
    bool FDoublePass = false;
    int FMaxMemSize = 10;
    bool FPrintIfEmpty = true;
    QThread* FReportThread = nullptr;
    bool FEnableThreadSafe = false;
    TpgnSilentMode FNewSilentMode = simMessageBoxes;
    QString FTempDir;
    bool FUseFileCache = false;
    bool FUseGlobalDataSetList = true;
    bool FIgnoreDevByZero = false;
};

// Published: every option but RTLPreview.
class TpgnPreviewOptions : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnPreviewOptions)
public:
    TpgnPreviewOptions() = default;

    // The outline (expanded, hidden, 120 wide), the thumbnails (hidden) and 50 pages in cache.
    void Clear();
    // Copies every option.
    void Assign(const rtl::Persistent* Source) override;

    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool Value) { FAllowEdit = Value; }
    TpgnPreviewButtons Buttons() const { return FButtons; }
    void SetButtons(TpgnPreviewButtons Value) { FButtons = Value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    bool Maximized() const { return FMaximized; }
    void SetMaximized(bool Value) { FMaximized = Value; }
    bool MDIChild() const { return FMDIChild; }
    void SetMDIChild(bool Value) { FMDIChild = Value; }
    bool Modal() const { return FModal; }
    void SetModal(bool Value) { FModal = Value; }
    bool OutlineExpand() const { return FOutlineExpand; }
    void SetOutlineExpand(bool Value) { FOutlineExpand = Value; }
    bool OutlineVisible() const { return FOutlineVisible; }
    void SetOutlineVisible(bool Value) { FOutlineVisible = Value; }
    int OutlineWidth() const { return FOutlineWidth; }
    void SetOutlineWidth(int Value) { FOutlineWidth = Value; }
    int PagesInCache() const { return FPagesInCache; }
    void SetPagesInCache(int Value) { FPagesInCache = Value; }
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value) { FShowCaptions = Value; }
    bool ThumbnailVisible() const { return FThumbnailVisible; }
    void SetThumbnailVisible(bool Value) { FThumbnailVisible = Value; }
    double Zoom() const { return FZoom; }
    void SetZoom(double Value) { FZoom = Value; }
    TpgnZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoomMode(TpgnZoomMode Value) { FZoomMode = Value; }
    bool PictureCacheInFile() const { return FPictureCacheInFile; }
    void SetPictureCacheInFile(bool Value) { FPictureCacheInFile = Value; }
    bool RTLPreview() const { return FRTLPreview; }
    void SetRTLPreview(bool Value) { FRTLPreview = Value; }

    // All twelve buttons.
    static TpgnPreviewButtons AllButtons();

private:
    bool FAllowEdit = true;
    TpgnPreviewButtons FButtons = AllButtons();
    bool FDoubleBuffered = true;
    bool FMaximized = true;
    bool FMDIChild = false;
    bool FModal = true;
    bool FOutlineExpand = true;
    bool FOutlineVisible = false;
    int FOutlineWidth = 120;
    int FPagesInCache = 50;
    bool FShowCaptions = false;
    bool FThumbnailVisible = false;
    double FZoom = 1;
    TpgnZoomMode FZoomMode = zmDefault;
    bool FPictureCacheInFile = false;
    bool FRTLPreview = false;
};

// Published: Copies, Collate, PageNumbers, PagesOnSheet, Printer, PrintMode, PrintOnSheet,
// PrintPages, Reverse, ShowDialog, SwapPageSize (never stored), Duplex, SplicingLine.
class TpgnPrintOptions : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnPrintOptions)
public:
    TpgnPrintOptions() { Clear(); }

    // Every option back to its default, the printer to the text of "prDefault" in the current
    // string tables; SwapPageSize and PrnOutFileName are kept.
    void Clear();
    // Copies everything but PagesOnSheet, SwapPageSize, PrnOutFileName and Duplex.
    void Assign(const rtl::Persistent* Source) override;

    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value; }
    bool Collate() const { return FCollate; }
    void SetCollate(bool Value) { FCollate = Value; }
    const QString& PageNumbers() const { return FPageNumbers; }
    void SetPageNumbers(const QString& Value) { FPageNumbers = Value; }
    int PagesOnSheet() const { return FPagesOnSheet; }
    void SetPagesOnSheet(int Value) { FPagesOnSheet = Value; }
    // The printer's name; the text of "prDefault" means the current printer.
    const QString& Printer() const { return FPrinter; }
    void SetPrinter(const QString& Value);
    TpgnPrintMode PrintMode() const { return FPrintMode; }
    void SetPrintMode(TpgnPrintMode Value) { FPrintMode = Value; }
    // The paper number of the sheet of the join and scale modes.
    int PrintOnSheet() const { return FPrintOnSheet; }
    void SetPrintOnSheet(int Value) { FPrintOnSheet = Value; }
    TpgnPrintPages PrintPages() const { return FPrintPages; }
    void SetPrintPages(TpgnPrintPages Value) { FPrintPages = Value; }
    bool Reverse() const { return FReverse; }
    void SetReverse(bool Value) { FReverse = Value; }
    bool ShowDialog() const { return FShowDialog; }
    void SetShowDialog(bool Value) { FShowDialog = Value; }
    bool SwapPageSize() const { return FSwapPageSize; }
    void SetSwapPageSize(bool Value) { FSwapPageSize = Value; }
    const QString& PrnOutFileName() const { return FPrnOutFileName; }
    void SetPrnOutFileName(const QString& Value) { FPrnOutFileName = Value; }
    TpgnDuplexMode Duplex() const { return FDuplex; }
    void SetDuplex(TpgnDuplexMode Value) { FDuplex = Value; }
    // The overlap line of split pages, in millimetres.
    int SplicingLine() const { return FSplicingLine; }
    void SetSplicingLine(int Value) { FSplicingLine = Value; }

private:
    int FCopies = 1;
    bool FCollate = true;
    QString FPageNumbers;
    int FPagesOnSheet = 0;
    QString FPrinter;
    TpgnPrintMode FPrintMode = pmDefault;
    int FPrintOnSheet = 0;
    TpgnPrintPages FPrintPages = ppAll;
    bool FReverse = false;
    bool FShowDialog = true;
    bool FSwapPageSize = false;
    QString FPrnOutFileName;
    TpgnDuplexMode FDuplex = dmNone;
    int FSplicingLine = 3;
};

// The report's descriptive options and its template password.
//
// Published: Author, Compressed, CreateDate, Description, InitString, Name, LastChange, Password,
// Picture, VersionBuild, VersionMajor, VersionMinor, VersionRelease, IsFMXReport. The picture is
// kept as PNG bytes in the record's non-published data ("Picture").
//
// The password only hides a template from casual opening: it is no protection. It and every text
// typed at the prompt stay out of messages, exceptions, error lists and debug output.
class TpgnReportOptions : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnReportOptions)
public:
    // AReport may be nullptr (a record that reports no errors).
    explicit TpgnReportOptions(IpgnReport* AReport = nullptr);
    ~TpgnReportOptions() override;

    // Unless Info is set: author, compression, dates (now), description, picture and version texts
    // are reset. Always: ConnectionName, InitString, Name, Password and PrevPassword are emptied.
    void Clear();
    // Copies Author, Compressed, CreateDate, Description, InitString, LastChange, Name, Password,
    // Picture and the version texts.
    void Assign(const rtl::Persistent* Source) override;
    void DefineProperties(rtl::Filer& Filer) override;

    // Whether the template may be opened. True at once when there is no password or it is the one
    // accepted last or the one the host supplied; otherwise the password form asks for it. A wrong
    // text or Cancel gives false, adds "Invalid password" to the report's errors and hands them to
    // pgnCommonErrorHandler. Where no form can be shown (no application, or a thread other than
    // the application's), the answer is that of Cancel.
    bool CheckPassword();

    IpgnReport* Report() const { return FReport; }

    const QString& Author() const { return FAuthor; }
    void SetAuthor(const QString& Value) { FAuthor = Value; }
    bool Compressed() const { return FCompressed; }
    void SetCompressed(bool Value) { FCompressed = Value; }
    const QString& ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& Value) { FConnectionName = Value; }
    rtl::TDateTime CreateDate() const { return FCreateDate; }
    void SetCreateDate(rtl::TDateTime Value) { FCreateDate = Value; }
    rtl::StringList& Description() { return FDescription; }
    const rtl::StringList& Description() const { return FDescription; }
    // Copies the lines.
    void SetDescription(const rtl::StringList& Value) { FDescription.Assign(Value); }
    const QString& InitString() const { return FInitString; }
    void SetInitString(const QString& Value) { FInitString = Value; }
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    rtl::TDateTime LastChange() const { return FLastChange; }
    void SetLastChange(rtl::TDateTime Value) { FLastChange = Value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& Value) { FPassword = Value; }
    TBitmap* Picture() const { return FPicture.get(); }
    // Copies the picture; nullptr empties it.
    void SetPicture(const TBitmap* Value);
    const QString& VersionBuild() const { return FVersionBuild; }
    void SetVersionBuild(const QString& Value) { FVersionBuild = Value; }
    const QString& VersionMajor() const { return FVersionMajor; }
    void SetVersionMajor(const QString& Value) { FVersionMajor = Value; }
    const QString& VersionMinor() const { return FVersionMinor; }
    void SetVersionMinor(const QString& Value) { FVersionMinor = Value; }
    const QString& VersionRelease() const { return FVersionRelease; }
    void SetVersionRelease(const QString& Value) { FVersionRelease = Value; }
    // The password accepted last, so that reloading does not ask again.
    const QString& PrevPassword() const { return FPrevPassword; }
    void SetPrevPassword(const QString& Value) { FPrevPassword = Value; }
    // A password the host supplies in advance.
    const QString& HiddenPassword() const { return FHiddenPassword; }
    void SetHiddenPassword(const QString& Value) { FHiddenPassword = Value; }
    // Set: Clear keeps the descriptive options.
    bool Info() const { return FInfo; }
    void SetInfo(bool Value) { FInfo = Value; }
    bool IsFMXReport() const { return FIsFMXReport; }
    void SetIsFMXReport(bool Value) { FIsFMXReport = Value; }

private:
    IpgnReport* FReport;
    QString FAuthor;
    bool FCompressed = false;
    QString FConnectionName;
    rtl::TDateTime FCreateDate;
    rtl::StringList FDescription;
    QString FInitString;
    QString FName;
    rtl::TDateTime FLastChange;
    QString FPassword;
    std::unique_ptr<TBitmap> FPicture;
    QString FVersionBuild;
    QString FVersionMajor;
    QString FVersionMinor;
    QString FVersionRelease;
    QString FPrevPassword;
    QString FHiddenPassword;
    bool FInfo = false;
    bool FIsFMXReport = true;
};

// ---- data-set collections ----

class TpgnReportDataSets;

// A reference to a data set by object and by user name (TpgnDataSetRef): a freed data set leaves
// the item empty, the stored name stays. Publishes DataSet and DataSetName.
class TpgnDataSetItem : public rtl::CollectionItem
{
    RTL_DECLARE_CLASS(TpgnDataSetItem)
public:
    TpgnDataSetItem() = default;

    // The data set; nullptr when none is set or the one set has been freed.
    TpgnDataSet* DataSet() const { return FDataSet.DataSet(); }
    // Stores the data set and takes its user name (empty for nullptr).
    void SetDataSet(TpgnDataSet* Value) { FDataSet.SetDataSet(Value); }
    // The data set's user name when it lives, else the stored name.
    QString DataSetName() const { return FDataSet.Name(); }
    // Stores the name; an empty name clears the data set, any other is looked up with the
    // report's FindDataSet when the collection has a report.
    void SetDataSetName(const QString& Value);
    // A data set was set and has been freed since.
    bool DataSetFreed() const { return FDataSet.Freed(); }
    // The data set set was AComponent, freed or not (TpgnDataSetRef::Refers).
    bool Refers(const rtl::Component* AComponent) const { return FDataSet.Refers(AComponent); }
    // Copies the reference as it is (data set, liveness and stored name), with no look-up.
    void Assign(const rtl::Persistent* Source) override;

    TpgnReportDataSets* DataSets() const;
    TpgnDataSetRef& Ref() { return FDataSet; }

private:
    TpgnDataSetRef FDataSet;
};

// The data sets a report knows (all of them, or those enabled for expressions). The items refer
// to the data sets and do not own them.
//
// Only the thread that uses the report reads or changes its collections. A data set freed in any
// thread leaves its items empty with their names (see TpgnDataSetItem), which the next build binds
// again or reports; the report deletes its own data sets' items as they go (Notification).
class TpgnReportDataSets : public rtl::Collection
{
    RTL_DECLARE_CLASS(TpgnReportDataSets)
public:
    explicit TpgnReportDataSets(TpgnComponent* AReport);
    TpgnReportDataSets(const TpgnReportDataSets&) = delete;
    TpgnReportDataSets& operator=(const TpgnReportDataSets&) = delete;

    TpgnComponent* Report() const { return FReport; }

    // A new item referring to DataSet.
    TpgnDataSetItem* Add(TpgnDataSet* DataSet);
    TpgnDataSetItem* Items(int Index) const;
    // The first item referring to DataSet; nullptr when none.
    TpgnDataSetItem* Find(const TpgnDataSet* DataSet) const;
    // The first item whose data set is set and has the user name Name (case ignored); nullptr when
    // none. Items without a data set never match, whatever name they store.
    TpgnDataSetItem* Find(const QString& Name) const;
    using rtl::Collection::Delete;
    // Frees the item Find(Name) gives, else the first item without a data set that keeps the name
    // (case ignored): a host mends a report whose data set went by the name it had. Nothing when
    // there is neither.
    void Delete(const QString& Name);
    // Each data set learns the report (ReportRef), then is initialised.
    void Initialize();
    void Finalize();

private:
    TpgnComponent* FReport;
};
