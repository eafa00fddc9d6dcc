#pragma once

// The abstract classes through which the report reaches its engine, prepared pages, outline,
// preview, designer, export filters, wizards and the optional template compressor and crypter,
// and the process-wide slots that hold the classes to create.

#include "model/pgnClassCore.h"
#include "model/pgnClassOptions.h"
#include "platform/MessageBox.h"
#include "rtl/DateTime.h"
#include "rtl/Link.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QByteArray>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IpgnReport;
class QIODevice;
class TCanvas;
class TpgnBand;
class TpgnCustomExportFilter;
class TpgnCustomPreviewPages;
class TpgnDialogPage;
class TpgnPage;
class TpgnPictureView;
class TpgnReportPage;
class TpgnXMLItem;

// What a long operation of the report is doing while it reports progress.
enum TpgnProgressType
{
    ptRunning,
    ptExporting,
    ptPrinting
};

// Whether a new prepared page replaces the current one or is added.
enum TpgnAddPageAction
{
    apWriteOver,
    apAdd
};

// Called for a dialog page in place of showing it.
using TpgnRunDialogEvent = std::function<void(TpgnDialogPage* Page)>;

// ---- band engine ----

// Published: CurColumn, CurVColumn, CurX, CurY, DoublePass (read-only), FinalPass, PageHeight,
// PageWidth, StartDate, StartTime, TotalPages, SecondScriptCall.
class TpgnCustomEngine : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnCustomEngine)
public:
    explicit TpgnCustomEngine(IpgnReport* AReport);
    ~TpgnCustomEngine() override;

    virtual double GetPageHeight() { return FPageHeight; }
    virtual void EndPage() = 0;
    virtual void BreakAllKeep() {}
    virtual void NewColumn() = 0;
    virtual void NewPage() = 0;
    virtual void ShowBand(TpgnBand* Band) = 0;
    virtual void ShowBand(const rtl::ClassInfo& BandClass) = 0;
    virtual double HeaderHeight() = 0;
    virtual double FooterHeight() = 0;
    virtual double FreeSpace() = 0;
    virtual rtl::Variant GetAggregateValue(const QString& Name, const QString& Expression, TpgnBand* Band,
                                           int Flags) = 0;
    virtual bool Run() = 0;

    // ShowBand with the report's object of that name; nullptr when there is none or it is no band.
    void ShowBandByName(const QString& BandName);
    // The report's object of that name (FindObject); nullptr when none or without a report.
    TpgnComponent* FindReportObject(const QString& Name) const;
    // Sets the report's Terminated flag.
    void StopReport();
    // The report's EngineOptions.DoublePass (false without a report).
    bool DoublePass() const;

    IpgnReport* Report() const { return FReport; }
    int CurColumn() const { return FCurColumn; }
    void SetCurColumn(int Value) { FCurColumn = Value; }
    int CurVColumn() const { return FCurVColumn; }
    void SetCurVColumn(int Value) { FCurVColumn = Value; }
    int CurLine() const { return FCurLine; }
    void SetCurLine(int Value) { FCurLine = Value; }
    int CurLineThrough() const { return FCurLineThrough; }
    void SetCurLineThrough(int Value) { FCurLineThrough = Value; }
    double CurX() const { return FCurX; }
    void SetCurX(double Value) { FCurX = Value; }
    double CurY() const { return FCurY; }
    void SetCurY(double Value) { FCurY = Value; }
    bool FinalPass() const { return FFinalPass; }
    void SetFinalPass(bool Value) { FFinalPass = Value; }
    // The objects told (OnNotify) when a data band is shown; the engine does not own them, and
    // any may be freed during a build (a link then reads nullptr).
    std::vector<rtl::Link<TpgnComponent>>& NotifyList() { return FNotifyList; }
    // Whether freeing C (or clearing it, or loading it anew) would free what the build is in at
    // this moment: a page being built, a data band whose records are being walked, a band being
    // printed or one of its objects, those a band drawn in parts holds off it between two parts
    // included. C is one of them, holds one (as parent or owner), or lies in a band being
    // printed. Everything else the build reads through links, so the report's script is refused
    // only these frees, and a host is told not to make them.
    bool InUse(const rtl::Component* C) const;
    double PageHeight() { return GetPageHeight(); }
    void SetPageHeight(double Value) { FPageHeight = Value; }
    double PageWidth() const { return FPageWidth; }
    void SetPageWidth(double Value) { FPageWidth = Value; }
    TpgnCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
    void SetPreviewPages(TpgnCustomPreviewPages* Value) { FPreviewPages = Value; }
    bool Running() const { return FRunning; }
    void SetRunning(bool Value) { FRunning = Value; }
    rtl::TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(rtl::TDateTime Value) { FStartDate = Value; }
    rtl::TDateTime StartTime() const { return FStartTime; }
    void SetStartTime(rtl::TDateTime Value) { FStartTime = Value; }
    int TotalPages() const { return FTotalPages; }
    void SetTotalPages(int Value) { FTotalPages = Value; }
    bool SecondScriptCall() const { return FSecondScriptCall; }
    void SetSecondScriptCall(bool Value) { FSecondScriptCall = Value; }
    const TpgnRunDialogEvent& OnRunDialog() const { return FOnRunDialog; }
    void SetOnRunDialog(const TpgnRunDialogEvent& Value) { FOnRunDialog = Value; }

protected:
    // What the build is in while it lasts (see InUse): the engine enters each page it builds,
    // each data band whose records it walks and each band it prints.
    class TInUseScope
    {
    public:
        // WithObjects: a band being printed, whose objects are in use with it.
        TInUseScope(TpgnCustomEngine& Engine, const TpgnComponent* Component, bool WithObjects)
            : FList(Engine.FInUse)
        {
            FList.push_back({Component, WithObjects});
        }
        ~TInUseScope() { FList.pop_back(); }
        TInUseScope(const TInUseScope&) = delete;
        TInUseScope& operator=(const TInUseScope&) = delete;

    private:
        std::vector<std::pair<const TpgnComponent*, bool>>& FList;
    };
    // Objects of a band being printed that the engine holds off the band for a while (a band
    // drawn in parts between two parts): still the band's for InUse. Read through links, since a
    // host's event may free one meanwhile.
    class TTakenOffScope
    {
    public:
        TTakenOffScope(TpgnCustomEngine& Engine, const std::vector<rtl::Link<TpgnComponent>>& Objects)
            : FList(Engine.FTakenOff)
        {
            FList.push_back(&Objects);
        }
        ~TTakenOffScope() { FList.pop_back(); }
        TTakenOffScope(const TTakenOffScope&) = delete;
        TTakenOffScope& operator=(const TTakenOffScope&) = delete;

    private:
        std::vector<const std::vector<rtl::Link<TpgnComponent>>*>& FList;
    };

    int FCurColumn = 0;
    int FCurVColumn = 0;
    int FCurLine = 0;
    int FCurLineThrough = 0;
    double FCurX = 0;
    double FCurY = 0;
    bool FFinalPass = false;
    std::vector<rtl::Link<TpgnComponent>> FNotifyList;
    // Entered by TInUseScope, innermost last.
    std::vector<std::pair<const TpgnComponent*, bool>> FInUse;
    // Entered by TTakenOffScope, innermost last.
    std::vector<const std::vector<rtl::Link<TpgnComponent>>*> FTakenOff;
    double FPageHeight = 0;
    double FPageWidth = 0;
    TpgnCustomPreviewPages* FPreviewPages = nullptr;
    IpgnReport* FReport;
    bool FRunning = false;
    rtl::TDateTime FStartDate = 0;
    rtl::TDateTime FStartTime = 0;
    int FTotalPages = 0;
    TpgnRunDialogEvent FOnRunDialog;
    bool FSecondScriptCall = false;
};

// ---- outline of prepared pages ----

class TpgnCustomOutline : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnCustomOutline)
public:
    explicit TpgnCustomOutline(TpgnCustomPreviewPages* APreviewPages) : FPreviewPages(APreviewPages) {}

    virtual int GetCount() = 0;
    // Appends an entry to the current level and makes it current.
    virtual void AddItem(const QString& Text, int Top) = 0;
    virtual void LevelDown(int Index) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    // Page and Top stay as they are when the entry lacks them.
    virtual void GetItem(int Index, QString& Text, int& Page, int& Top) = 0;
    virtual void ShiftItems(TpgnXMLItem* From, int NewTop) = 0;
    virtual TpgnXMLItem* GetCurPosition() = 0;

    int Count() { return GetCount(); }
    // The store's engine.
    TpgnCustomEngine* Engine() const;
    TpgnXMLItem* CurItem() const { return FCurItem; }
    void SetCurItem(TpgnXMLItem* Value) { FCurItem = Value; }
    TpgnCustomPreviewPages* PreviewPages() const { return FPreviewPages; }

protected:
    TpgnXMLItem* FCurItem = nullptr;
    TpgnCustomPreviewPages* FPreviewPages;
};

// ---- prepared pages ----

// The prepared pages of a report. It owns its outline: the concrete store makes one and hands it
// over with SetOutline in its constructor.
class TpgnCustomPreviewPages
{
public:
    explicit TpgnCustomPreviewPages(IpgnReport* AReport) : FReport(AReport) {}
    virtual ~TpgnCustomPreviewPages();
    TpgnCustomPreviewPages(const TpgnCustomPreviewPages&) = delete;
    TpgnCustomPreviewPages& operator=(const TpgnCustomPreviewPages&) = delete;

    virtual int GetCount() = 0;
    virtual TpgnReportPage* GetPage(int Index) = 0;
    // Why page Index could not be read from its file when it was last asked for; empty otherwise.
    virtual QString PageError(int Index) { (void)Index; return {}; }
    // Width and height in report pixels.
    virtual QPoint GetPageSize(int Index) = 0;
    // Gives Visit the size of every page in order, as GetPageSize gives each.
    virtual void VisitPageSizes(const std::function<void(QPoint)>& Visit)
    {
        const int count = GetCount();
        for (int i = 0; i < count; ++i)
            Visit(GetPageSize(i));
    }
    virtual void Clear() = 0;
    virtual void Initialize() = 0;
    virtual void AddObject(TpgnComponent* Obj) = 0;
    virtual void AddPage(TpgnReportPage* Page) = 0;
    virtual void AddSourcePage(TpgnReportPage* Page) = 0;
    virtual void AddToSourcePage(TpgnComponent* Obj) = 0;
    virtual void BeginPass() = 0;
    virtual void ClearFirstPassPages() = 0;
    virtual void CutObjects(int APosition) = 0;
    virtual void Finish() = 0;
    virtual void IncLogicalPageNumber() = 0;
    virtual void ResetLogicalPageNumber() = 0;
    virtual void PasteObjects(double X, double Y) = 0;
    virtual void ShiftAnchors(int From, int NewTop) = 0;
    virtual void AddPicture(TpgnPictureView* Picture) = 0;
    virtual bool BandExists(TpgnBand* Band) = 0;
    virtual int GetCurPosition() = 0;
    virtual int GetAnchorCurPosition() = 0;
    // A named place on the current page, and the page number of such a place (0 when none); a store
    // without anchors ignores them.
    virtual void AddAnchor(const QString& Text) { (void)Text; }
    virtual int GetAnchorPage(const QString& Text) { (void)Text; return 0; }
    virtual double GetLastY(double ColumnPosition) = 0;
    virtual int GetLogicalPageNo() = 0;
    virtual int GetLogicalTotalPages() = 0;
    virtual void AddEmptyPage(int Index) = 0;
    virtual void DeletePage(int Index) = 0;
    virtual void ModifyPage(int Index, TpgnReportPage* Page) = 0;
    virtual void DrawPage(int Index, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
                          double OffsetY) = 0;
    // Shift: the keyboard and mouse state bits (ssShift 1, ssAlt 2, ssCtrl 4, ...); Cursor: the
    // cursor to show, in and out.
    virtual bool ObjectOver(int Index, double X, double Y, Qt::MouseButton Button, uint32_t Shift, double Scale,
                            double OffsetX, double OffsetY, bool Click, int& Cursor, bool DBClick) = 0;
    virtual void AddFrom(IpgnReport* Report) = 0;
    virtual void LoadFromStream(QIODevice& Stream, bool AllowPartialLoading = false) = 0;
    virtual void SaveToStream(QIODevice& Stream) = 0;
    virtual bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = false) = 0;
    virtual void SaveToFile(const QString& FileName) = 0;
    virtual bool Print() = 0;
    virtual bool Export(TpgnCustomExportFilter* Filter) = 0;

    int Count() { return GetCount(); }
    TpgnAddPageAction AddPageAction() const { return FAddPageAction; }
    void SetAddPageAction(TpgnAddPageAction Value) { FAddPageAction = Value; }
    int CurPage() const { return FCurPage; }
    void SetCurPage(int Value) { FCurPage = Value; }
    int CurPreviewPage() const { return FCurPreviewPage; }
    void SetCurPreviewPage(int Value) { FCurPreviewPage = Value; }
    TpgnCustomEngine* Engine() const { return FEngine; }
    // The report links its store to its engine.
    void SetEngine(TpgnCustomEngine* Value) { FEngine = Value; }
    int FirstPage() const { return FFirstPage; }
    void SetFirstPage(int Value) { FFirstPage = Value; }
    TpgnCustomOutline* Outline() const { return FOutline.get(); }
    IpgnReport* Report() const { return FReport; }

protected:
    // Takes the outline over (the previous one is freed).
    void SetOutline(std::unique_ptr<TpgnCustomOutline> Value) { FOutline = std::move(Value); }

    TpgnAddPageAction FAddPageAction = apWriteOver;
    int FCurPage = 0;
    int FCurPreviewPage = 0;
    TpgnCustomEngine* FEngine = nullptr;
    int FFirstPage = 0;
    IpgnReport* FReport;

private:
    std::unique_ptr<TpgnCustomOutline> FOutline;
};

// ---- preview control ----

class TpgnCustomPreview : public QWidget
{
public:
    explicit TpgnCustomPreview(QWidget* AOwner = nullptr) : QWidget(AOwner) {}

    virtual void Init() = 0;
    virtual void ShowHint(const QRectF& aRect, const QString& Text) = 0;
    virtual void HideHint() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void RefreshReport() = 0;
    virtual void InternalOnProgressStart(rtl::Persistent* Sender, TpgnProgressType ProgressType, int Progress) = 0;
    virtual void InternalOnProgress(rtl::Persistent* Sender, TpgnProgressType ProgressType, int Progress) = 0;
    virtual void InternalOnProgressStop(rtl::Persistent* Sender, TpgnProgressType ProgressType, int Progress) = 0;
    // What the store's hit-testing needs to follow links and show a changed page: the current
    // page (1-based), a page and a top position (report pixels), and repainting the pages.
    virtual int PageNo() const { return 0; }
    virtual void SetPageNo(int /*Value*/) {}
    virtual void SetPosition(int /*PageN*/, int /*Top*/) {}
    virtual void UpdatePages() {}

    TpgnCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
    void SetPreviewPages(TpgnCustomPreviewPages* Value) { FPreviewPages = Value; }
    IpgnReport* Report() const { return FReport; }
    void SetReport(IpgnReport* Value) { FReport = Value; }
    bool UseReportHints() const { return FUseReportHints; }
    void SetUseReportHints(bool Value) { FUseReportHints = Value; }

protected:
    TpgnCustomPreviewPages* FPreviewPages = nullptr;
    IpgnReport* FReport = nullptr;
    bool FUseReportHints = false;
};

// ---- designer ----

// The designer window. Objects and SelectedObjects list the objects of the page being designed;
// the designer does not own them.
class TpgnCustomDesigner : public QWidget
{
public:
    // AOwner: the Qt parent (nullptr: a window the caller owns). APreviewDesigner: edit one
    // prepared page instead of the report.
    TpgnCustomDesigner(QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner = false);
    ~TpgnCustomDesigner() override;

    // Stores the flag; true also sets the report's Modified flag (false leaves it).
    virtual void SetModified(bool Value);
    virtual void SetPage(TpgnPage* Value) { FPage = Value; }
    // The report script's lines.
    virtual rtl::StringList* GetCode() = 0;
    virtual void FormShow(QObject* Sender) = 0;
    virtual QString InsertExpression(const QString& Expr) = 0;
    virtual void Lock() = 0;
    virtual void ReloadPages(int Index) = 0;
    virtual void ReloadReport() = 0;
    virtual void UpdateDataTree() = 0;
    virtual void UpdatePage() = 0;
    virtual void UpdateInspector() = 0;
    virtual void Done() = 0;
    virtual void Init() = 0;

    IpgnReport* Report() const { return FReport; }
    bool IsPreviewDesigner() const { return FIsPreviewDesigner; }
    const QString& MemoFontName() const { return FMemoFontName; }
    void SetMemoFontName(const QString& Value) { FMemoFontName = Value; }
    int MemoFontSize() const { return FMemoFontSize; }
    void SetMemoFontSize(int Value) { FMemoFontSize = Value; }
    bool UseObjectFont() const { return FUseObjectFont; }
    void SetUseObjectFont(bool Value) { FUseObjectFont = Value; }
    QWidget* ParentForm() const { return FParentForm; }
    void SetParentForm(QWidget* Value) { FParentForm = Value; }
    bool Modified() const { return FModified; }
    std::vector<TpgnComponent*>& Objects() { return FObjects; }
    std::vector<TpgnComponent*>& SelectedObjects() { return FSelectedObjects; }
    TpgnPage* Page() const { return FPage; }
    rtl::StringList* Code() { return GetCode(); }

protected:
    IpgnReport* FReport;
    bool FIsPreviewDesigner;
    QString FMemoFontName;
    int FMemoFontSize = 0;
    bool FUseObjectFont = false;
    QWidget* FParentForm = nullptr;
    bool FModified = false;
    std::vector<TpgnComponent*> FObjects;
    std::vector<TpgnComponent*> FSelectedObjects;
    TpgnPage* FPage = nullptr;
};

// ---- export filters ----

// Tag of the constructor that makes a filter without registering it (and without an owner).
struct TpgnCreateNoRegister
{
};
inline constexpr TpgnCreateNoRegister CreateNoRegister{};

// A filter is in pgnExportFilters from its construction to its destruction, unless it was made
// with CreateNoRegister.
//
// Published: ExportNotPrintable, ShowDialog, UseFileCache, DefaultPath, ShowProgress,
// OverwritePrompt, OnBeginExport, CreationTime, DataOnly, FileName.
class TpgnCustomExportFilter : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnCustomExportFilter)
public:
    explicit TpgnCustomExportFilter(rtl::Component* AOwner);
    explicit TpgnCustomExportFilter(TpgnCreateNoRegister);
    ~TpgnCustomExportFilter() override;

    virtual QString GetDescription() { return QString(); }
    virtual TModalResult ShowModal() { return mrOk; }
    virtual bool Start() { return true; }
    virtual void ExportObject(TpgnComponent* Obj) = 0;
    virtual void Finish() {}
    virtual void FinishPage(TpgnReportPage* Page, int Index)
    {
        (void)Page;
        (void)Index;
    }
    virtual void StartPage(TpgnReportPage* Page, int Index)
    {
        (void)Page;
        (void)Index;
    }

    bool CurPage() const { return FCurPage; }
    void SetCurPage(bool Value) { FCurPage = Value; }
    bool ExportNotPrintable() const { return FExportNotPrintable; }
    void SetExportNotPrintable(bool Value) { FExportNotPrintable = Value; }
    const QString& FileName() const { return FName; }
    void SetFileName(const QString& Value) { FName = Value; }
    bool NoRegister() const { return FNoRegister; }
    const QString& PageNumbers() const { return FPageNumbers; }
    void SetPageNumbers(const QString& Value) { FPageNumbers = Value; }
    IpgnReport* Report() const { return FReport; }
    void SetReport(IpgnReport* Value) { FReport = Value; }
    bool ShowDialog() const { return FShowDialog; }
    void SetShowDialog(bool Value) { FShowDialog = Value; }
    // The stream exported into, when the host gives one; not owned.
    QIODevice* Stream() const { return FStream; }
    void SetStream(QIODevice* Value) { FStream = Value; }
    bool UseFileCache() const { return FUseFileCache; }
    void SetUseFileCache(bool Value) { FUseFileCache = Value; }
    const QString& DefaultPath() const { return FDefaultPath; }
    void SetDefaultPath(const QString& Value) { FDefaultPath = Value; }
    bool SlaveExport() const { return FSlaveExport; }
    void SetSlaveExport(bool Value) { FSlaveExport = Value; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }
    const QString& FilterDesc() const { return FFilterDesc; }
    void SetFilterDesc(const QString& Value) { FFilterDesc = Value; }
    bool SuppressPageHeadersFooters() const { return FSuppressPageHeadersFooters; }
    void SetSuppressPageHeadersFooters(bool Value) { FSuppressPageHeadersFooters = Value; }
    const QString& ExportTitle() const { return FTitle; }
    void SetExportTitle(const QString& Value) { FTitle = Value; }
    bool OverwritePrompt() const { return FOverwritePrompt; }
    void SetOverwritePrompt(bool Value) { FOverwritePrompt = Value; }
    // The files written; nullptr until a filter makes the list.
    rtl::StringList* Files() const { return FFiles.get(); }
    void SetFiles(std::unique_ptr<rtl::StringList> Value) { FFiles = std::move(Value); }
    const TpgnNotifyHostEvent& OnBeginExport() const { return FOnBeginExport; }
    void SetOnBeginExport(const TpgnNotifyHostEvent& Value) { FOnBeginExport = Value; }
    rtl::TDateTime CreationTime() const { return FCreationTime; }
    void SetCreationTime(rtl::TDateTime Value) { FCreationTime = Value; }
    bool DataOnly() const { return FDataOnly; }
    void SetDataOnly(bool Value) { FDataOnly = Value; }

protected:
    bool FCurPage = false;
    bool FExportNotPrintable = false;
    QString FName;
    bool FNoRegister = false;
    QString FPageNumbers;
    IpgnReport* FReport = nullptr;
    bool FShowDialog = true;
    QIODevice* FStream = nullptr;
    bool FUseFileCache = true;
    QString FDefaultPath;
    bool FSlaveExport = false;
    bool FShowProgress = true;
    QString FDefaultExt;
    QString FFilterDesc;
    bool FSuppressPageHeadersFooters = false;
    QString FTitle;
    bool FOverwritePrompt = false;
    std::unique_ptr<rtl::StringList> FFiles;
    TpgnNotifyHostEvent FOnBeginExport;
    rtl::TDateTime FCreationTime = 0;
    bool FDataOnly = false;
};

// ---- report wizards ----

// Made for a designer, whose report it works on. The designer is a window, so it does not own the
// wizard: whoever makes it frees it.
class TpgnCustomWizard : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnCustomWizard)
public:
    explicit TpgnCustomWizard(TpgnCustomDesigner* AOwner);

    virtual QString GetDescription() { return QString(); }
    virtual bool Execute() = 0;

    TpgnCustomDesigner* Designer() const { return FDesigner; }
    IpgnReport* Report() const { return FReport; }

protected:
    TpgnCustomDesigner* FDesigner;
    IpgnReport* FReport;
};

// ---- template compressor and crypter ----

class TpgnCustomCompressor;
class TpgnCustomCrypter;

// A compressor or crypter class: its record and a function that makes one (without owner).
struct TpgnCompressorClass
{
    const rtl::ClassInfo* ClassRef = nullptr;
    std::function<std::unique_ptr<TpgnCustomCompressor>()> Create;
};
struct TpgnCrypterClass
{
    const rtl::ClassInfo* ClassRef = nullptr;
    std::function<std::unique_ptr<TpgnCustomCrypter>()> Create;
};

// The class of T, one object per T, for the slots below.
template <class T> const TpgnCompressorClass& pgnCompressorClass()
{
    static const TpgnCompressorClass cls{&T::staticClassInfo(), []() -> std::unique_ptr<TpgnCustomCompressor> {
                                             return std::make_unique<T>(nullptr);
                                         }};
    return cls;
}
template <class T> const TpgnCrypterClass& pgnCrypterClass()
{
    static const TpgnCrypterClass cls{&T::staticClassInfo(),
                                      []() -> std::unique_ptr<TpgnCustomCrypter> { return std::make_unique<T>(nullptr); }};
    return cls;
}

// Reads and writes a template or prepared pages through a compression of the host's. A
// constructor cannot see which subclass it builds, so each subclass hands its class to the base
// constructor, which installs it in CompressorClassRef; the destructor puts the previous class back.
class TpgnCustomCompressor : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnCustomCompressor)
public:
    TpgnCustomCompressor(rtl::Component* AOwner, const TpgnCompressorClass& Concrete);
    // Frees the working stream and deletes its temporary file.
    ~TpgnCustomCompressor() override;

    // Source's data, decompressed, into Stream.
    virtual bool Decompress(QIODevice& Source) = 0;
    // Stream's data, compressed, into Dest.
    virtual void Compress(QIODevice& Dest) = 0;

    // A new working stream (open for reading and writing): in memory for a template, or when the
    // report does not use the file cache; otherwise a new temporary file.
    void CreateStream();

    bool IsQTMFile() const { return FIsQTMFile; }
    void SetIsQTMFile(bool Value) { FIsQTMFile = Value; }
    const TpgnCompressorClass* OldCompressor() const { return FOldCompressor; }
    IpgnReport* Report() const { return FReport; }
    void SetReport(IpgnReport* Value) { FReport = Value; }
    QIODevice* Stream() const { return FStream.get(); }
    const QString& TempFile() const { return FTempFile; }

protected:
    bool FIsQTMFile = false;
    const TpgnCompressorClass* FOldCompressor;
    IpgnReport* FReport = nullptr;
    std::unique_ptr<QIODevice> FStream;
    QString FTempFile;

private:
    void FreeStream();
};

// Decrypts and encrypts a template with its password. Each subclass hands its class to the base
// constructor, which installs it in CrypterClassRef; nothing resets the slot.
class TpgnCustomCrypter : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnCustomCrypter)
public:
    TpgnCustomCrypter(rtl::Component* AOwner, const TpgnCrypterClass& Concrete);
    ~TpgnCustomCrypter() override;

    // Key: the password as 8-bit text.
    virtual bool Decrypt(QIODevice& Source, const QByteArray& Key) = 0;
    virtual void Crypt(QIODevice& Dest, const QByteArray& Key) = 0;

    // A new working stream in memory, open for reading and writing.
    void CreateStream();
    QIODevice* Stream() const { return FStream.get(); }

protected:
    std::unique_ptr<QIODevice> FStream;
};

// ---- class slots ----

// Makes the designer window: AOwner its Qt parent (nullptr: the caller owns it).
using TpgnDesignerClass =
    std::function<std::unique_ptr<TpgnCustomDesigner>(QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner)>;
// The designer class, set by the designer at program start; empty until then.
TpgnDesignerClass& DesignerClassRef();

// The installed compressor and crypter classes; nullptr when none. Safe to read and set from any
// thread.
const TpgnCompressorClass* CompressorClassRef();
void SetCompressorClassRef(const TpgnCompressorClass* Value);
const TpgnCrypterClass* CrypterClassRef();
void SetCrypterClassRef(const TpgnCrypterClass* Value);
