#pragma once

// The root of one report: it owns the pages (its children), the data-set collections, the report
// variables, the styles, the script with its text and syntax, the four option records, the error
// list, the engine, the prepared pages and a timer; it loads and saves templates with their
// report-level data, password, compressor and crypter hooks and parent template.

#include "model/pgnClassContracts.h"
#include "model/pgnClassCore.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassStyle.h"
#include "model/pgnClassView.h"
#include "model/pgnPreviewWindow.h"
#include "model/pgnProgressWindow.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;
class TktScript;
class TpgnPage;
class TpgnReport;
class TpgnReportPage;
class TpgnVariables;
class TpgnXMLSerializer;

namespace rtl {
class IniFile;
}

// How InheritFromTemplate treats objects of the report whose names the template uses too: ask,
// drop them, or give them new names.
enum TpgnInheriteMode
{
    imDefault,
    imDelete,
    imRename
};

// ---- host events of the report ----

using TpgnReportNotifyEvent = std::function<void(TpgnReport* Sender)>;
using TpgnBeforePrintEvent = std::function<void(TpgnReportComponent* Sender)>;
using TpgnManualBuildEvent = std::function<void(TpgnPage* Page)>;
using TpgnPrintPageEvent = std::function<void(TpgnReportPage* Page, int CopyNo)>;
// Button: the mouse button; Shift: the keyboard and mouse state bits. Modified: set when the
// handler changed the prepared page.
using TpgnPreviewClickObjectEvent =
    std::function<void(TpgnView* Sender, Qt::MouseButton Button, uint32_t Shift, bool& Modified)>;
using TpgnMouseOverObjectEvent = std::function<void(TpgnView* Sender)>;
using TpgnProgressEvent = std::function<void(TpgnReport* Sender, TpgnProgressType ProgressType, int Progress)>;
// Expected to load the template Path into Report.
using TpgnLoadTemplateEvent = std::function<void(TpgnReport* Report, const QString& Path)>;
// Answers a function added with AddFunction.
using TpgnUserFunctionEvent = std::function<rtl::Variant(const QString& MethodName, rtl::Variant& Params)>;

// Optional hooks around template loading, one object per process. Nothing in the library fills
// them; a host may. OnLoad may load the report itself and then answers true.
struct TpgnConverterEvents
{
    std::function<bool(TpgnReport* Report, QIODevice& Stream)> OnLoad;
    std::function<void(TpgnReport* Report)> OnAfterLoad;
    std::function<void(TpgnReport* Report, const QString& Name, rtl::Variant& Value)> OnGetValue;
    std::function<void(TpgnReport* Report)> OnPrepareScript;
    std::function<void(TpgnReport* Report, const QString& Name, rtl::Variant& Value)> OnGetScriptValue;
    QString Filter;
};
TpgnConverterEvents& pgnConverterEvents();

// ---- creation of the engine and the prepared pages ----
// The model does not know the band engine or the store: their libraries' start-ups put a creation
// function here. A report made while a slot is empty has no engine or no store.

using TpgnEngineClass = std::function<std::unique_ptr<TpgnCustomEngine>(TpgnReport* Report)>;
using TpgnPreviewPagesClass = std::function<std::unique_ptr<TpgnCustomPreviewPages>(TpgnReport* Report)>;
TpgnEngineClass EngineClassRef();
void SetEngineClassRef(TpgnEngineClass Value);
TpgnPreviewPagesClass PreviewPagesClassRef();
void SetPreviewPagesClassRef(TpgnPreviewPagesClass Value);

// The root object of a report.
//
// Published: Version, ParentReport, DataSet, DataSetName, DotMatrixReport, EngineOptions, IniFile,
// OldStyleProgress, PreviewOptions, PrintOptions, ReportOptions, ScriptLanguage, ScriptText,
// ShowProgress, StoreInDFM, the host events and the script events OnRunDialogs, OnStartReport,
// OnStopReport, OnReportPrint. Non-published data: "Datasets", "Variables", "Style".
class TpgnReport : public TpgnComponent,
                   public IpgnReport,
                   public IpgnViewReport,
                   public IpgnPictureReport
{
    RTL_DECLARE_CLASS(TpgnReport)
public:
    explicit TpgnReport(rtl::Component* AOwner);
    ~TpgnReport() override;

    QString GetDescription() const override;
    void Clear() override;
    // Reads a template. Problems never raise: they are gathered in Errors and handed on through
    // pgnCommonErrorHandler.
    void LoadFromStream(QIODevice& Stream) override;
    // UseGetAncestor has no effect.
    void SaveToStream(QIODevice& Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                      bool UseGetAncestor = false) override;
    // True when a template was read; false for a missing file (the report stays cleared; with
    // ExceptionIfNotFound the file error is raised), a file that is no template or could not be
    // read, or a password check that failed.
    bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = false);
    void SaveToFile(const QString& FileName);

    // ---- building, showing, printing and designing (pgnClassReportRun.cpp) ----
    // Builds the prepared pages (appending to those there unless ClearLastReport). With
    // EngineOptions.DestroyForms the report is saved before and loaded back after, so that nothing
    // the script or dialogs changed stays. Missing data sets, compile errors and exceptions are
    // gathered in Errors and handed on once through pgnCommonErrorHandler; the result is then false.
    bool PrepareReport(bool ClearLastReport = true);
    // Builds and shows: in the old style the pages are built first and shown on success; else the
    // preview shows at once and the build starts at the timer's first tick (50 ms), so the pages
    // appear as they are built.
    void ShowReport(bool ClearLastReport = true);
    // Shows the prepared pages in the attached preview control, else in a new preview window (modal
    // with PreviewOptions.Modal, otherwise freed when closed). Without a preview control and
    // without a window class nothing is shown.
    void ShowPreparedReport();
    // The timer's handler: stops the timer and builds. What the build raises is shown as an error.
    void OnTimer();
    // Prints or exports the prepared pages; false without a store.
    bool Print();
    bool Export(TpgnCustomExportFilter* Filter);
    // Opens the designer (modal or not); nothing while one is open or no designer class is set.
    // MDIChild has no effect.
    void DesignReport(bool Modal = false, bool MDIChild = false);
    // Opens the designer modally on a prepared page; false when one is open already or no designer
    // class is set, else whether the report was modified.
    bool DesignPreviewPage();
    // Shows a message during a long operation: in the progress window (old style, while building)
    // and in the status bar of the preview window (the hint field when IsHint).
    void SetProgressMessage(const QString& Value, bool IsHint = false);
    // The preview window the report opened and that is still open, else the window holding the
    // attached preview control; nullptr when neither.
    IpgnPreviewWindow* PreviewForm() const;
    // ---- end of building, showing, printing and designing ----

    // Progress of a long operation (building, exporting, printing).
    virtual void InternalOnProgressStart(TpgnProgressType ProgressType);
    virtual void InternalOnProgress(TpgnProgressType ProgressType, int Progress);
    virtual void InternalOnProgressStop(TpgnProgressType ProgressType);
    // The window a progress window of this report belongs to, the one whose command started the
    // operation: the report's designer when its window is the active modal one or, without one,
    // the active one (its Preview builds), else the active modal window, else the active window,
    // else the report's shown preview window or designer; nullptr when there is none. Inside the active modal window's hierarchy whenever
    // one runs, so the progress window takes the clicks and keys Qt withholds from the others.
    QWidget* ProgressOwner() const;
    // Lets pending window events run (a click on Cancel among them) without waiting for any.
    // Does nothing with EngineOptions.EnableThreadSafe.
    void AppHandleMessage();

    void Notification(rtl::Component* AComponent, rtl::TOperation Operation) override;
    void DefineProperties(rtl::Filer& Filer) override;
    void GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs) override { Refs.push_back(&FDataSet); }

    // Makes the report inherit the template: false when it is the report's own file or the user
    // cancelled the conflict question (the report is then as before).
    bool InheritFromTemplate(const QString& TemplateName, TpgnInheriteMode InheriteMode = imDefault);
    // Whether Name is the report's file: both compared as canonical paths, so a relative name, a
    // path through "..", or a link to the file all count.
    bool IsOwnFile(const QString& Name) const;
    // The ancestor the serializer compares an object with: the parent copy for the report's own
    // name, its descendant of that name for any other; nullptr without a parent copy.
    void DoGetAncestor(const QString& Name, rtl::Persistent*& Ancestor);
    // The settings file; the caller frees it, which writes it back.
    std::unique_ptr<rtl::IniFile> GetIniFile();
    QString GetApplicationFolder();
    // Makes PrintOptions.Printer the current printer when the printer list knows it.
    void SelectPrinter();
    // Makes sure the report has a data page holding its dialog components.
    void CheckDataPage();

    // Password scrambling of templates (obfuscation only).
    static QString EncodePwd(const QString& S);
    static QString DecodePwd(const QString& S);

    // ---- IpgnReport ----
    TpgnEngineOptions* EngineOptions() const override { return FEngineOptions.get(); }
    rtl::StringList& Errors() override { return FErrors; }
    void SetTerminated(bool Value) override;
    void SetModified(bool Value) override { FModified = Value; }

    // ---- IpgnPictureReport ----
    IpgnPictureStore* PictureStore() override;
    // ---- IpgnViewReport: the styles text objects take by name ----
    TpgnStyles* ReportStyles() override { return FStyles.get(); }

    // ---- component-tree hooks ----
    void SetLoadingSerializer(TpgnXMLSerializer* Serializer) override { FXMLSerializer = Serializer; }
    TpgnXMLSerializer* LoadingSerializer() const override { return FXMLSerializer; }
    void AddLoadErrors(const rtl::StringList& Lines) override;
    bool ThreadSafeLoading() const override;
    bool UseGlobalDataSetList() const override;
    TpgnDataSet* FindEnabledDataSet(const QString& DSName) override;

    // ---- properties ----
    void SetEngineOptions(TpgnEngineOptions* Value);
    TpgnPreviewOptions* PreviewOptions() const { return FPreviewOptions.get(); }
    void SetPreviewOptions(TpgnPreviewOptions* Value);
    TpgnPrintOptions* PrintOptions() const { return FPrintOptions.get(); }
    void SetPrintOptions(TpgnPrintOptions* Value);
    TpgnReportOptions* ReportOptions() const { return FReportOptions.get(); }
    void SetReportOptions(TpgnReportOptions* Value);

    TpgnReportDataSets* DataSets() const { return FDataSets.get(); }
    TpgnReportDataSets* EnabledDataSets() const { return FEnabledDataSets.get(); }
    // Visits every data-set reference of the report that a name binds: its lists' items (InList),
    // its own DataSet and its objects' (GetDataSetRefs); Finder is what looks the name up for it.
    void ForEachDataSetRef(const std::function<void(TpgnDataSetRef& Ref, TpgnComponent* Finder, bool InList)>& Visit);
    // Binds every one of them that has a name as loading the template would: the lists' items by
    // the registry's search on behalf of the report (its own data set of the name first, then one
    // that is no report's), the others by their FindDataSet. Every build begins with it, so the
    // report builds as its saved template would beside the same data sets. Every reference no data
    // set's name binds reads nil and keeps the name; gives those of the lists' items, each once
    // (what fails the build, as it fails a load).
    QStringList BindDataSetNames();
    TpgnVariables* Variables() const { return FVariables.get(); }
    void SetVariables(TpgnVariables* Value);
    TpgnStyles* Styles() const { return FStyles.get(); }
    // Copies the styles and applies them; nullptr empties them.
    void SetStyles(TpgnStyles* Value);
    // The report's script. Its modules are registered on first use, before anything else reaches
    // the script, so names resolve as if they were registered at once; a report only shown or
    // loaded never pays for them.
    TktScript* Script() const;
    rtl::StringList* ScriptText() const { return FScriptText.get(); }
    void SetScriptText(const rtl::StringList& Value);
    const QString& ScriptLanguage() const { return FScriptLanguage; }
    void SetScriptLanguage(const QString& Value) { FScriptLanguage = Value; }
    rtl::StringList& SysVariables() { return FSysVariables; }
    rtl::StringList& DrillState() { return FDrillState; }

    // nullptr when the report was made while the engine's or the store's slot was empty.
    TpgnCustomEngine* Engine() const { return FEngine.get(); }
    TpgnCustomPreviewPages* PreviewPages() const { return FPreviewPages.get(); }

    int PagesCount() const { return static_cast<int>(Objects().size()); }
    TpgnPage* Pages(int Index) const;

    const QString& Version() const { return FVersion; }
    // Any text stores "2.0".
    void SetVersion(const QString& Value);
    const QString& ParentReport() const { return FParentReport; }
    // Stores the path and loads the parent template into the report; empty ends inheriting.
    void SetParentReport(const QString& Value);
    TpgnReport* ParentReportObject() const { return FParentReportObject.get(); }
    TpgnDataSet* DataSet() const { return FDataSet.DataSet(); }
    void SetDataSet(TpgnDataSet* Value);
    QString DataSetName() const;
    void SetDataSetName(const QString& Value);
    bool DotMatrixReport() const { return FDotMatrixReport; }
    void SetDotMatrixReport(bool Value) { FDotMatrixReport = Value; }
    const QString& IniFile() const { return FIniFile; }
    void SetIniFile(const QString& Value) { FIniFile = Value; }
    bool OldStyleProgress() const { return FOldStyleProgress; }
    void SetOldStyleProgress(bool Value) { FOldStyleProgress = Value; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    bool StoreInDFM() const { return FStoreInDFM; }
    void SetStoreInDFM(bool Value) { FStoreInDFM = Value; }
    TpgnCustomPreview* Preview() const { return FPreview.data(); }
    void SetPreview(TpgnCustomPreview* Value);
    TpgnCustomDesigner* Designer() const { return FDesigner.data(); }
    void SetDesigner(TpgnCustomDesigner* Value) { FDesigner = Value; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    bool Terminated() const { return FTerminated; }
    // While PrepareReport runs: its script may not free, clear or reload the report or its objects.
    bool Building() const { return FBuilding; }
    bool Modified() const { return FModified; }
    bool Reloading() const { return FReloading; }
    void SetReloading(bool Value) { FReloading = Value; }
    bool StreamLoaded() const { return FStreamLoaded; }
    const QString& CurObject() const { return FCurObject; }
    void SetCurObject(const QString& Value) { FCurObject = Value; }
    QTimer* Timer() const { return FTimer.get(); }
    QWidget* ParentForm() const { return FParentForm.get(); }
    void SetParentForm(std::unique_ptr<QWidget> Value);

    // Script events: names of script procedures.
    const QString& OnRunDialogs() const { return FOnRunDialogs; }
    void SetOnRunDialogs(const QString& Value) { FOnRunDialogs = Value; }
    const QString& OnStartReport() const { return FOnStartReport; }
    void SetOnStartReport(const QString& Value) { FOnStartReport = Value; }
    const QString& OnStopReport() const { return FOnStopReport; }
    void SetOnStopReport(const QString& Value) { FOnStopReport = Value; }
    const QString& OnReportPrint() const { return FOnReportPrint; }
    void SetOnReportPrint(const QString& Value) { FOnReportPrint = Value; }

    // Host events.
    const TpgnGetValueEvent& OnGetValue() const { return FOnGetValue; }
    void SetOnGetValue(const TpgnGetValueEvent& Value) { FOnGetValue = Value; }
    const TpgnNewGetValueEvent& OnNewGetValue() const { return FOnNewGetValue; }
    void SetOnNewGetValue(const TpgnNewGetValueEvent& Value) { FOnNewGetValue = Value; }
    const TpgnUserFunctionEvent& OnUserFunction() const { return FOnUserFunction; }
    void SetOnUserFunction(const TpgnUserFunctionEvent& Value) { FOnUserFunction = Value; }
    const TpgnBeforePrintEvent& OnBeforePrint() const { return FOnBeforePrint; }
    void SetOnBeforePrint(const TpgnBeforePrintEvent& Value) { FOnBeforePrint = Value; }
    const TpgnBeforePrintEvent& OnAfterPrint() const { return FOnAfterPrint; }
    void SetOnAfterPrint(const TpgnBeforePrintEvent& Value) { FOnAfterPrint = Value; }
    const TpgnNotifyHostEvent& OnBeginDoc() const { return FOnBeginDoc; }
    void SetOnBeginDoc(const TpgnNotifyHostEvent& Value) { FOnBeginDoc = Value; }
    const TpgnNotifyHostEvent& OnEndDoc() const { return FOnEndDoc; }
    void SetOnEndDoc(const TpgnNotifyHostEvent& Value) { FOnEndDoc = Value; }
    const TpgnManualBuildEvent& OnManualBuild() const { return FOnManualBuild; }
    void SetOnManualBuild(const TpgnManualBuildEvent& Value) { FOnManualBuild = Value; }
    const TpgnNotifyHostEvent& OnPrintReport() const { return FOnPrintReport; }
    void SetOnPrintReport(const TpgnNotifyHostEvent& Value) { FOnPrintReport = Value; }
    const TpgnNotifyHostEvent& OnAfterPrintReport() const { return FOnAfterPrintReport; }
    void SetOnAfterPrintReport(const TpgnNotifyHostEvent& Value) { FOnAfterPrintReport = Value; }
    const TpgnPrintPageEvent& OnPrintPage() const { return FOnPrintPage; }
    void SetOnPrintPage(const TpgnPrintPageEvent& Value) { FOnPrintPage = Value; }
    const TpgnNotifyHostEvent& OnPreview() const { return FOnPreview; }
    void SetOnPreview(const TpgnNotifyHostEvent& Value) { FOnPreview = Value; }
    const TpgnNotifyHostEvent& OnClosePreview() const { return FOnClosePreview; }
    void SetOnClosePreview(const TpgnNotifyHostEvent& Value) { FOnClosePreview = Value; }
    const TpgnPreviewClickObjectEvent& OnClickObject() const { return FOnClickObject; }
    void SetOnClickObject(const TpgnPreviewClickObjectEvent& Value) { FOnClickObject = Value; }
    const TpgnPreviewClickObjectEvent& OnDblClickObject() const { return FOnDblClickObject; }
    void SetOnDblClickObject(const TpgnPreviewClickObjectEvent& Value) { FOnDblClickObject = Value; }
    const TpgnMouseOverObjectEvent& OnMouseOverObject() const { return FOnMouseOverObject; }
    void SetOnMouseOverObject(const TpgnMouseOverObjectEvent& Value) { FOnMouseOverObject = Value; }
    const TpgnProgressEvent& OnProgressStart() const { return FOnProgressStart; }
    void SetOnProgressStart(const TpgnProgressEvent& Value) { FOnProgressStart = Value; }
    const TpgnProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(const TpgnProgressEvent& Value) { FOnProgress = Value; }
    const TpgnProgressEvent& OnProgressStop() const { return FOnProgressStop; }
    void SetOnProgressStop(const TpgnProgressEvent& Value) { FOnProgressStop = Value; }
    const TpgnLoadTemplateEvent& OnLoadTemplate() const { return FOnLoadTemplate; }
    void SetOnLoadTemplate(const TpgnLoadTemplateEvent& Value) { FOnLoadTemplate = Value; }
    const TpgnNotifyHostEvent& OnAfterScriptCompile() const { return FOnAfterScriptCompile; }
    void SetOnAfterScriptCompile(const TpgnNotifyHostEvent& Value) { FOnAfterScriptCompile = Value; }
    const TpgnNotifyHostEvent& OnBeforeConnect() const { return FOnBeforeConnect; }
    void SetOnBeforeConnect(const TpgnNotifyHostEvent& Value) { FOnBeforeConnect = Value; }
    const TpgnNotifyHostEvent& OnAfterDisconnect() const { return FOnAfterDisconnect; }
    void SetOnAfterDisconnect(const TpgnNotifyHostEvent& Value) { FOnAfterDisconnect = Value; }
    const TpgnNotifyHostEvent& OnEditConnection() const { return FOnEditConnection; }
    void SetOnEditConnection(const TpgnNotifyHostEvent& Value) { FOnEditConnection = Value; }
    const TpgnNotifyHostEvent& OnSetConnection() const { return FOnSetConnection; }
    void SetOnSetConnection(const TpgnNotifyHostEvent& Value) { FOnSetConnection = Value; }

    // ---- value look-up, expressions and script (pgnClassReportScript.cpp) ----
    // Who evaluates: the designer's expression evaluation raises its own text and records nothing.
    enum TpgnCalcCaller
    {
        ccScript,
        ccDesigner
    };
    // Calc(Expr, nullptr).
    rtl::Variant Calc(const QString& Expr) override;
    // A plain name (DoGetValue) answers at once; any other text is compiled once by the expression
    // cache and run against AScript (nullptr, and always for the designer: the report script). A
    // failure goes to Errors, behind the current object's name and ": " when one is set, and is
    // raised; for the designer the text of "clErrorInExp" and the message are raised and Errors
    // stays as it is. A division by zero gives Null when EngineOptions.IgnoreDevByZero is on.
    rtl::Variant Calc(const QString& Expr, TktScript* AScript, TpgnCalcCaller Caller = ccScript);
    // The plain-name look-up, trying in turn a data field (DataSet."Field"), a system variable, the
    // host events, a report variable, a shared variable and a variable of the report script. False
    // when none knows the name. A report variable whose text leads back to itself raises. A field
    // of a data set the report's list had when the build began, and no longer has (freed or taken
    // out by the build's own script or a host's event), reads Null until the build ends.
    bool DoGetValue(const QString& Expr, rtl::Variant& Value);
    // Splits at the first point followed by a double quote: the report's data set of that user name
    // (case ignored) and the rest without its last character. nullptr and an empty field otherwise.
    void GetDatasetAndField(const QString& ComplexName, TpgnDataSet*& DataSet, QString& Field);
    // The user name of the data set Expr reads a field of (DataSet."Field") when the report's
    // search finds one of that name (its own first, else one of no report) that DataSets does not
    // hold; empty otherwise. What a field of a data set made again, or of a new one under a renamed
    // one's name, fails with until the host lists it.
    QString UnlistedDataSet(const QString& Expr);
    // The data set of DataSets with that user name (case ignored), else nullptr.
    TpgnDataSet* GetDataset(const QString& Alias) const;
    // Empty for nullptr; the user name when DataSets holds it; else the text of "clDSNotIncl".
    QString GetAlias(const TpgnDataSet* DataSet) const;
    // The user names and data sets of DataSets; OnlyDB leaves out user data sets.
    void GetDataSetList(rtl::StringList& List, bool OnlyDB = false) const;
    // The registry's enabled data sets (UseGlobalDataSetList), else those of EnabledDataSets.
    void GetActiveDataSetList(rtl::StringList& List) const;
    // Whether expressions differing only in the letter case outside quotes are compiled apart.
    bool CaseSensitive() const;
    void SetCaseSensitive(bool Value);
    // Made on first use.
    class TpgnExpressionCache* ExpressionCache();

    // Registers every named object, Report, Engine, Outline, the variables Value and Self, Get, Set
    // and the macro functions in the script, then compiles ScriptText. A compile error adds one
    // line ("Script error at %s: %s") to Errors and gives false.
    bool PrepareScript();
    // Removes from the script exactly what PrepareScript registered.
    void ClearScriptItems();
    // Get: DoGetValue, else an aggregate text through Calc, else a "clUnknownVar" line in Errors
    // and Empty.
    rtl::Variant GetScriptValue(const QString& Name);
    // Set: the report variable Name.
    void SetScriptValue(const QString& Name, const rtl::Variant& Value);
    // IIF, SUM, AVG, MIN, MAX and COUNT: their arguments arrive as source texts and are evaluated
    // against the script of the caller. Errors inside IIF leave it Empty; the aggregates raise.
    rtl::Variant CallMethod(const QString& MethodName, class TktMethodHelper* Caller);
    // Registers a host function for good (preparations keep it); calls go to DoUserFunction.
    void AddFunction(const QString& FuncName, const QString& Category = QString(),
                     const QString& Description = QString());
    rtl::Variant DoUserFunction(const QString& MethodName, rtl::Variant& Params);
    // The script variables Value and Self (nothing before PrepareScript). Self holds the object's
    // handle.
    void SetLocalValue(const rtl::Variant& Value) override;
    rtl::Variant GetLocalValue() const;
    void SetSelfValue(TpgnReportComponent* Value) override;
    rtl::Persistent* GetSelfValue() const;
    // Calls the script procedure EventName with Obj's handle, only while the engine runs unless
    // RunAlways; nothing for an empty name, nor once the build running was cancelled.
    virtual void DoNotifyEvent(rtl::Persistent* Obj, const QString& EventName, bool RunAlways = false);
    // Calls the script procedure EventName with the elements of Params and writes back what it
    // assigned to its parameters; same conditions.
    virtual void DoParamEvent(const QString& EventName, rtl::Variant& Params, bool RunAlways = false);
    // The host event, then the object's script event.
    void DoBeforePrint(TpgnReportComponent* c);
    void DoAfterPrint(TpgnReportComponent* c);
    // The view's click (or double-click) procedure with its handle, the button's ordinal (left 0,
    // right 1, middle 2), the shift byte and Modified, even while the engine does not run; then the
    // host's OnClickObject or OnDblClickObject.
    void DoPreviewClick(TpgnView* v, Qt::MouseButton Button, uint32_t Shift, bool& Modified, bool DblClick = false);

private:
    // Whether DoNotifyEvent and DoParamEvent call EventName now.
    bool RunsEventProcedure(const QString& EventName, bool RunAlways) const;
    // ComplexName is DataSet."Field" for a data set named in FBuildDataSetNames (one the list no
    // longer has, when GetDatasetAndField found none of the name).
    bool WentDuringBuild(const QString& ComplexName) const;
    // Frees through a function of its own, so that users of this header need not know the cache.
    static void FreeExpressionCache(class TpgnExpressionCache* Cache);
    std::unique_ptr<class TpgnExpressionCache, void (*)(class TpgnExpressionCache*)> FExpressionCache{
        nullptr, &FreeExpressionCache};
    class TktVariable* FLocalValue = nullptr;
    class TktVariable* FSelfValue = nullptr;
    // The report variables whose texts are being evaluated, innermost last.
    std::vector<const class TpgnVariable*> FEvaluatingVariables;

public:
    // ---- end of value look-up, expressions and script ----

private:
    void DoClear();
    // Loading steps that raise; LoadFromStream catches and records.
    void DoLoadFromStream(QIODevice& Stream);
    void LoadParentTemplate(const QString& Path);
    void ReportErrors();
    void SetAncestorMarks(bool Value);

    QString FCurObject;
    TpgnDataSetRef FDataSet;
    std::unique_ptr<TpgnReportDataSets> FDataSets;
    std::unique_ptr<TpgnReportDataSets> FEnabledDataSets;
    // Cleared when the designer window goes, whoever frees it.
    QPointer<TpgnCustomDesigner> FDesigner;
    // Whether FDesigner is a modeless designer this report opened (and frees when it goes).
    bool FOwnsDesigner = false;
    bool FDotMatrixReport = false;
    rtl::StringList FDrillState;
    std::unique_ptr<TpgnCustomEngine> FEngine;
    std::unique_ptr<TpgnEngineOptions> FEngineOptions;
    std::unique_ptr<TpgnPreviewOptions> FPreviewOptions;
    std::unique_ptr<TpgnPrintOptions> FPrintOptions;
    std::unique_ptr<TpgnReportOptions> FReportOptions;
    rtl::StringList FErrors;
    QString FFileName;
    QString FIniFile;
    QIODevice* FLoadStream = nullptr;
    bool FModified = false;
    bool FOldStyleProgress = true;
    std::unique_ptr<QWidget> FParentForm;
    QString FParentReport;
    std::unique_ptr<TpgnReport> FParentReportObject;
    std::unique_ptr<TpgnCustomPreviewPages> FPreviewPages;
    // Cleared when the control goes, whoever frees it.
    QPointer<TpgnCustomPreview> FPreview;
    // The preview window ShowPreparedReport opened: FPreviewForm is valid while FPreviewFormWindow
    // lives.
    IpgnPreviewWindow* FPreviewForm = nullptr;
    QPointer<QWidget> FPreviewFormWindow;
    // Every modeless preview window the report opened, with its control: when the report goes
    // first, each control forgets it and each window goes too.
    struct TShownPreview
    {
        QPointer<QWidget> Window;
        QPointer<TpgnCustomPreview> Preview;
    };
    std::vector<TShownPreview> FShownPreviews;
    // The open progress window, if any.
    std::unique_ptr<IpgnProgressWindow> FProgress;
    bool FReloading = false;
    std::unique_ptr<TktScript> FScript;
    QString FScriptLanguage;
    std::unique_ptr<rtl::StringList> FScriptText;
    std::unique_ptr<rtl::StringList> FFakeScriptText;
    bool FShowProgress = true;
    bool FStoreInDFM = true;
    std::unique_ptr<TpgnStyles> FStyles;
    rtl::StringList FSysVariables;
    bool FTerminated = false;
    bool FBuilding = false;
    // While PrepareReport runs: the user names of the data sets its list held when it began.
    QStringList FBuildDataSetNames;
    std::unique_ptr<QTimer> FTimer;
    std::unique_ptr<TpgnVariables> FVariables;
    QString FVersion;
    TpgnXMLSerializer* FXMLSerializer = nullptr;
    bool FStreamLoaded = false;
    std::unique_ptr<IpgnPictureStore> FPictureStore;
    // Loads running into this report: a parent template is loaded inside the load of its child,
    // which alone clears and hands on the errors.
    int FLoadDepth = 0;
    // A private copy of a parent template: it holds the whole tree and loads no parent of its own.
    bool FIsParentCopy = false;
    // Set while every object of the report is being freed: nobody is left to tell of a removal.
    bool FTearingDown = false;

    QString FOnRunDialogs;
    QString FOnStartReport;
    QString FOnStopReport;
    QString FOnReportPrint;

    TpgnGetValueEvent FOnGetValue;
    TpgnNewGetValueEvent FOnNewGetValue;
    TpgnUserFunctionEvent FOnUserFunction;
    TpgnBeforePrintEvent FOnBeforePrint;
    TpgnBeforePrintEvent FOnAfterPrint;
    TpgnNotifyHostEvent FOnBeginDoc;
    TpgnNotifyHostEvent FOnEndDoc;
    TpgnManualBuildEvent FOnManualBuild;
    TpgnNotifyHostEvent FOnPrintReport;
    TpgnNotifyHostEvent FOnAfterPrintReport;
    TpgnPrintPageEvent FOnPrintPage;
    TpgnNotifyHostEvent FOnPreview;
    TpgnNotifyHostEvent FOnClosePreview;
    TpgnPreviewClickObjectEvent FOnClickObject;
    TpgnPreviewClickObjectEvent FOnDblClickObject;
    TpgnMouseOverObjectEvent FOnMouseOverObject;
    TpgnProgressEvent FOnProgressStart;
    TpgnProgressEvent FOnProgress;
    TpgnProgressEvent FOnProgressStop;
    TpgnLoadTemplateEvent FOnLoadTemplate;
    TpgnNotifyHostEvent FOnAfterScriptCompile;
    TpgnNotifyHostEvent FOnBeforeConnect;
    TpgnNotifyHostEvent FOnAfterDisconnect;
    TpgnNotifyHostEvent FOnEditConnection;
    TpgnNotifyHostEvent FOnSetConnection;
};
