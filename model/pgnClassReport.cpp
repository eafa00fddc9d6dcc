/*
 * Implements the report component: the class description scripts and the serializer use,
 * construction and teardown, clearing to defaults, loading and saving templates, progress,
 * reactions to removed components, parent templates and inheritance, and small accessors. Loading
 * runs through optional decompression, then decryption, then the converter hooks or the component
 * reader. It restores the host-side settings the template may not change and gathers errors in
 * FErrors, which only the outermost load reports. A parent template is read into the report itself
 * through a nested file load, and a copy is kept as the ancestor. FLoadDepth, the thread-local
 * stack of templates being loaded and FTearingDown carry state between these paths. The engine and
 * preview-page factories come from process-wide slots that a library's start-up fills before
 * reports are made.
 */
#include "model/pgnClass.h"

#include "model/pgnFileIO.h"
#include "model/pgnInheritError.h"
#include "model/pgnPrinter.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "model/pgnVariables.h"
#include "model/pgnXML.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/IniFile.h"
#include "script/kt_iinterpreter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <unordered_map>

// ---- process-wide slots ----

TpgnConverterEvents& pgnConverterEvents()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe; DoLoadFromStream reads its OnLoad and OnAfterLoad hooks.
    static TpgnConverterEvents events;
    return events;
}

namespace {

// Reports may be made in several threads while a library's start-up fills a slot.
std::mutex& slotLock()
{
    // Guards both factory slots below; the getters return a copy under the lock, so a caller runs
    // the factory without holding it.
    static std::mutex lock;
    return lock;
}

// Empty until a library hands in its engine factory; a report made while it is empty has no
// engine.
TpgnEngineClass& engineSlot()
{
    static TpgnEngineClass slot;
    return slot;
}

// Empty until a library hands in its preview-pages factory; a report made while it is empty has no
// preview pages and PictureStore() returns nil.
TpgnPreviewPagesClass& previewPagesSlot()
{
    static TpgnPreviewPagesClass slot;
    return slot;
}

// The report's prepared pages as the pictures' store.
class TReportPictureStore : public IpgnPictureStore
{
public:
    // Holds a plain pointer to the report that owns it through FPictureStore, so the store never
    // outlives the report.
    explicit TReportPictureStore(TpgnReport* AReport) : FReport(AReport) {}
    void AddPicture(TpgnPictureView* Picture) override
    {
        // A picture is passed on only while the report has preview pages; otherwise it is left
        // alone.
        if (TpgnCustomPreviewPages* pages = FReport->PreviewPages())
            pages->AddPicture(Picture);
    }

private:
    TpgnReport* FReport;
};

} // namespace

// Returns a copy, so a factory set later does not change a report that is already being built.
TpgnEngineClass EngineClassRef()
{
    std::lock_guard lock(slotLock());
    return engineSlot();
}

// Replaces the factory for reports made afterwards; reports already made keep their engine.
void SetEngineClassRef(TpgnEngineClass Value)
{
    std::lock_guard lock(slotLock());
    engineSlot() = std::move(Value);
}

TpgnPreviewPagesClass PreviewPagesClassRef()
{
    std::lock_guard lock(slotLock());
    return previewPagesSlot();
}

void SetPreviewPagesClassRef(TpgnPreviewPagesClass Value)
{
    std::lock_guard lock(slotLock());
    previewPagesSlot() = std::move(Value);
}

// ---- TpgnReport ----

const rtl::ClassInfo& TpgnReport::staticClassInfo()
{
    using C = TpgnReport;
    // The handler type shared by the three string-valued handler properties OnStartReport,
    // OnStopReport and OnReportPrint.
    const QString notify = QStringLiteral("TpgnNotifyEvent");
    // Built once, on the first call, and shared by every report; each def(1) follows one of the
    // three booleans the constructor sets true.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnReport"), &TpgnComponent::staticClassInfo())
            .string(QStringLiteral("Version"), &C::Version, &C::SetVersion)
            .string(QStringLiteral("ParentReport"), &C::ParentReport, &C::SetParentReport)
            .component(QStringLiteral("DataSet"), &C::DataSet, &C::SetDataSet, TpgnDataSet::staticClassInfo())
            .string(QStringLiteral("DataSetName"), &C::DataSetName, &C::SetDataSetName)
            .boolean(QStringLiteral("DotMatrixReport"), &C::DotMatrixReport, &C::SetDotMatrixReport)
            .subObject(QStringLiteral("EngineOptions"), &C::EngineOptions, &C::SetEngineOptions,
                       TpgnEngineOptions::staticClassInfo())
            .string(QStringLiteral("IniFile"), &C::IniFile, &C::SetIniFile)
            .boolean(QStringLiteral("OldStyleProgress"), &C::OldStyleProgress, &C::SetOldStyleProgress)
            .def(1)
            .subObject(QStringLiteral("PreviewOptions"), &C::PreviewOptions, &C::SetPreviewOptions,
                       TpgnPreviewOptions::staticClassInfo())
            .subObject(QStringLiteral("PrintOptions"), &C::PrintOptions, &C::SetPrintOptions,
                       TpgnPrintOptions::staticClassInfo())
            .subObject(QStringLiteral("ReportOptions"), &C::ReportOptions, &C::SetReportOptions,
                       TpgnReportOptions::staticClassInfo())
            .string(QStringLiteral("ScriptLanguage"), &C::ScriptLanguage, &C::SetScriptLanguage)
            .stringList(QStringLiteral("ScriptText"), &C::ScriptText)
            .boolean(QStringLiteral("ShowProgress"), &C::ShowProgress, &C::SetShowProgress)
            .def(1)
            .boolean(QStringLiteral("StoreInDFM"), &C::StoreInDFM, &C::SetStoreInDFM)
            .def(1)
            .string(QStringLiteral("OnRunDialogs"), &C::OnRunDialogs, &C::SetOnRunDialogs,
                    QStringLiteral("TpgnRunDialogsEvent"))
            .string(QStringLiteral("OnStartReport"), &C::OnStartReport, &C::SetOnStartReport, notify)
            .string(QStringLiteral("OnStopReport"), &C::OnStopReport, &C::SetOnStopReport, notify)
            .string(QStringLiteral("OnReportPrint"), &C::OnReportPrint, &C::SetOnReportPrint, notify)
            .event(QStringLiteral("OnGetValue"), &C::OnGetValue, &C::SetOnGetValue, QStringLiteral("TpgnGetValueEvent"))
            .event(QStringLiteral("OnNewGetValue"), &C::OnNewGetValue, &C::SetOnNewGetValue,
                   QStringLiteral("TpgnNewGetValueEvent"))
            .event(QStringLiteral("OnUserFunction"), &C::OnUserFunction, &C::SetOnUserFunction,
                   QStringLiteral("TpgnUserFunctionEvent"))
            .event(QStringLiteral("OnBeforePrint"), &C::OnBeforePrint, &C::SetOnBeforePrint,
                   QStringLiteral("TpgnBeforePrintEvent"))
            .event(QStringLiteral("OnAfterPrint"), &C::OnAfterPrint, &C::SetOnAfterPrint,
                   QStringLiteral("TpgnBeforePrintEvent"))
            .event(QStringLiteral("OnBeginDoc"), &C::OnBeginDoc, &C::SetOnBeginDoc, QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnEndDoc"), &C::OnEndDoc, &C::SetOnEndDoc, QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnManualBuild"), &C::OnManualBuild, &C::SetOnManualBuild,
                   QStringLiteral("TpgnManualBuildEvent"))
            .event(QStringLiteral("OnPrintReport"), &C::OnPrintReport, &C::SetOnPrintReport,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnAfterPrintReport"), &C::OnAfterPrintReport, &C::SetOnAfterPrintReport,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnPrintPage"), &C::OnPrintPage, &C::SetOnPrintPage,
                   QStringLiteral("TpgnPrintPageEvent"))
            .event(QStringLiteral("OnPreview"), &C::OnPreview, &C::SetOnPreview, QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnClosePreview"), &C::OnClosePreview, &C::SetOnClosePreview,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnClickObject"), &C::OnClickObject, &C::SetOnClickObject,
                   QStringLiteral("TpgnPreviewClickObjectEvent"))
            .event(QStringLiteral("OnDblClickObject"), &C::OnDblClickObject, &C::SetOnDblClickObject,
                   QStringLiteral("TpgnPreviewClickObjectEvent"))
            .event(QStringLiteral("OnMouseOverObject"), &C::OnMouseOverObject, &C::SetOnMouseOverObject,
                   QStringLiteral("TpgnMouseOverObjectEvent"))
            .event(QStringLiteral("OnProgressStart"), &C::OnProgressStart, &C::SetOnProgressStart,
                   QStringLiteral("TpgnProgressEvent"))
            .event(QStringLiteral("OnProgress"), &C::OnProgress, &C::SetOnProgress, QStringLiteral("TpgnProgressEvent"))
            .event(QStringLiteral("OnProgressStop"), &C::OnProgressStop, &C::SetOnProgressStop,
                   QStringLiteral("TpgnProgressEvent"))
            .event(QStringLiteral("OnLoadTemplate"), &C::OnLoadTemplate, &C::SetOnLoadTemplate,
                   QStringLiteral("TpgnLoadTemplateEvent"))
            .event(QStringLiteral("OnAfterScriptCompile"), &C::OnAfterScriptCompile, &C::SetOnAfterScriptCompile,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnBeforeConnect"), &C::OnBeforeConnect, &C::SetOnBeforeConnect,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnAfterDisconnect"), &C::OnAfterDisconnect, &C::SetOnAfterDisconnect,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnEditConnection"), &C::OnEditConnection, &C::SetOnEditConnection,
                   QStringLiteral("TNotifyEvent"))
            .event(QStringLiteral("OnSetConnection"), &C::OnSetConnection, &C::SetOnSetConnection,
                   QStringLiteral("TNotifyEvent"))
            .creatable()
            .build();
    // The same static object is returned on every call, so callers may keep a reference to it.
    return info;
}

// The version starts as "2.0", and SetVersion keeps it there whatever is assigned.
TpgnReport::TpgnReport(rtl::Component* AOwner)
    : TpgnComponent(AOwner), FVersion(QStringLiteral("2.0"))
{
    FDataSets = std::make_unique<TpgnReportDataSets>(this);
    FVariables = std::make_unique<TpgnVariables>();
    FScript = std::make_unique<TktScript>();
    FScript->SetExtendedCharset(true);
    // Building later starts through the timer; until then it stays stopped.
    FTimer = std::make_unique<QTimer>();
    // Once started elsewhere, the timer fires every 50 ms. The lambda captures this, which is why
    // the destructor stops the timer before anything the handler may reach goes away.
    FTimer->setInterval(50);
    FTimer->stop();
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { OnTimer(); });
    FEngineOptions = std::make_unique<TpgnEngineOptions>();
    FPreviewOptions = std::make_unique<TpgnPreviewOptions>();
    FPrintOptions = std::make_unique<TpgnPrintOptions>();
    FReportOptions = std::make_unique<TpgnReportOptions>(this);
    FScriptText = std::make_unique<rtl::StringList>();
    FFakeScriptText = std::make_unique<rtl::StringList>();
    // Sorted, with duplicates ignored: the same message raised by a child load and by its parent
    // appears once, and the list reads in sorted order.
    FErrors.SetSorted(true);
    FErrors.SetDuplicates(rtl::dupIgnore);
    FStyles = std::make_unique<TpgnStyles>(this);
    FEnabledDataSets = std::make_unique<TpgnReportDataSets>(this);
    FShowProgress = true;
    FStoreInDFM = true;
    FOldStyleProgress = true;
    // Each factory may be empty, so the engine and the preview pages are optional, and every later
    // use checks them for nil.
    if (TpgnEngineClass makeEngine = EngineClassRef())
        FEngine = makeEngine(this);
    if (TpgnPreviewPagesClass makePages = PreviewPagesClassRef())
        FPreviewPages = makePages(this);
    // Engine and pages are linked both ways only when both exist; otherwise the one that exists
    // gets nil.
    if (FEngine)
        FEngine->SetPreviewPages(FPreviewPages.get());
    if (FPreviewPages)
        FPreviewPages->SetEngine(FEngine.get());
    FPictureStore = std::make_unique<TReportPictureStore>(this);
    // Gives the new report the same defaults as Clear: empty lists, PascalScript with a begin/end
    // body, and the system variable names.
    DoClear();
}

TpgnReport::~TpgnReport()
{
    // Links to the report (a data set's ReportRef, a style list's) read nil before its objects go.
    EndLife();
    // No tick may reach OnTimer while the report is partly destroyed.
    FTimer->stop();
    // Windows and controls showing this report's pages forget it, since the pages go with it; a
    // window the report opened goes too (later, as it may be what is calling now).
    if (FPreview) {
        // The attached preview keeps no pointer to the report or to its pages, which are freed
        // below.
        FPreview->SetReport(nullptr);
        FPreview->SetPreviewPages(nullptr);
    }
    for (const TShownPreview& shown : FShownPreviews) {
        if (shown.Preview) {
            shown.Preview->SetReport(nullptr);
            shown.Preview->SetPreviewPages(nullptr);
        }
        if (shown.Window) {
            // deleteLater rather than delete: the window may be on the call stack that is freeing
            // the report.
            shown.Window->hide();
            shown.Window->deleteLater();
        }
    }
    // Only a designer the report owns is closed; a designer it merely points at is left to its
    // owner.
    if (FDesigner && FOwnsDesigner) {
        FDesigner->hide();
        FDesigner->deleteLater();
    }
    // The pages and their objects go first (what the component base does first), while everything
    // they may still reach is there; the last page goes first.
    FTearingDown = true;
    // Each delete has to take the child out of Objects(), since that is what ends the loop; taking
    // the last one means no later children shift.
    while (!Objects().empty())
        delete Objects().back();
    FTearingDown = false;
    FPreview = nullptr;
    // The members go in a fixed order: the parent copy and the data set lists go before the
    // script, the engine before the preview pages it points at, and the timer near the end.
    FParentReportObject.reset();
    FDataSets.reset();
    FEngineOptions.reset();
    FPreviewOptions.reset();
    FPrintOptions.reset();
    FReportOptions.reset();
    FExpressionCache.reset();
    FScript.reset();
    FScriptText.reset();
    FFakeScriptText.reset();
    FVariables.reset();
    FEngine.reset();
    FPreviewPages.reset();
    FStyles.reset();
    FEnabledDataSets.reset();
    FTimer.reset();
    FParentForm.reset();
}

QString TpgnReport::GetDescription() const
{
    return pgnResources().Get(QStringLiteral("obReport"));
}

void TpgnReport::Clear()
{
    DoClear();
}

void TpgnReport::DoClear()
{
    // Inherited children are only cleared and stay: they must hear of what goes.
    FTearingDown = std::none_of(Objects().begin(), Objects().end(),
                                [](const TpgnComponent* c) { return c->HasState(rtl::csAncestor); });
    // The base clear comes first, so the data set lists below drop links to objects that are
    // already gone through Notification.
    TpgnComponent::Clear();
    FTearingDown = false;
    FDataSets->Clear();
    FVariables->Clear();
    FStyles->Clear();
    FEngineOptions->Clear();
    FPreviewOptions->Clear();
    FPrintOptions->Clear();
    FReportOptions->Clear();
    // Resets the main data set link to an empty reference by name.
    FDataSet = TpgnDataSetRef();
    FDotMatrixReport = false;
    // Going through the setter also drops the parent copy and clears the inherited marks on the
    // report and on every object.
    SetParentReport(QString());
    FScriptLanguage = QStringLiteral("PascalScript");
    FScriptText->Clear();
    // The default script is a minimal PascalScript body: "begin", an empty line, "end.".
    FScriptText->Add(QStringLiteral("begin"));
    FScriptText->Add(QString());
    FScriptText->Add(QStringLiteral("end."));
    FSysVariables.Clear();
    // Nine built-in variable names, filled in again on every clear.
    for (const char* name :
         {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#", "CopyName#"})
        FSysVariables.Add(QString::fromLatin1(name));
    // Only the three handlers stored as strings are cleared here; the callback events stay as they
    // were.
    FOnRunDialogs.clear();
    FOnStartReport.clear();
    FOnStopReport.clear();
}

// ---- loading and saving ----

namespace {

// The templates being loaded in this thread, outermost first (absolute paths), so that a chain of
// parents that comes back to one of them, or never ends, is cut.
thread_local std::vector<QString> tTemplatesLoading;
// Once 16 templates are on the stack, a further parent is refused as if it were circular.
constexpr size_t MaxTemplateNesting = 16;

// Only a path that starts with '/' counts as absolute; anything else is looked up beside the child
// or in the application folder.
bool isAbsolutePath(const QString& Path)
{
    return Path.startsWith(QLatin1Char('/'));
}

// "/r/a.fr3" gives "/r/". An empty name gives "", so a relative parent path is then resolved
// against the current folder.
QString folderOf(const QString& FileName)
{
    if (FileName.isEmpty())
        return QString();
    return QFileInfo(FileName).path() + QLatin1Char('/');
}

// canonicalFilePath resolves links but is empty for a file that does not exist; the absolute path
// then stands in, so the key is never empty for a non-empty path.
QString templateKey(const QString& Path)
{
    const QFileInfo info(Path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

namespace {

// A library exception's own message is used in preference to what(), which is only the fallback.
QString exceptionText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const rtl::Exception*>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

// Reads the stream from its start.
void rewind(QIODevice* Stream)
{
    // A sequential device cannot seek, so it is read from where it already is.
    if (Stream && !Stream->isSequential())
        Stream->seek(0);
}

} // namespace

void TpgnReport::LoadFromStream(QIODevice& Stream)
{
    // A parent template is loaded while its child loads: the child's load gathers and hands on
    // every error once.
    const bool outermost = FLoadDepth == 0;
    // The guard lowers the depth on every exit, including an early return and an exception.
    struct DepthGuard
    {
        int& Depth;
        explicit DepthGuard(int& d) : Depth(d) { ++Depth; }
        ~DepthGuard() { --Depth; }
    } depth(FLoadDepth);

    if (outermost)
        FErrors.Clear();
    QIODevice* source = &Stream;

    std::unique_ptr<TpgnCustomCompressor> compressor;
    // With no compressor class, the stream is read as it stands.
    if (const TpgnCompressorClass* cls = CompressorClassRef()) {
        try {
            compressor = cls->Create();
            compressor->SetReport(this);
            compressor->SetIsQTMFile(true);
            compressor->CreateStream();
            // The position is remembered so that a stream which is not compressed can be read
            // again from the same place.
            const qint64 start = source->pos();
            if (compressor->Decompress(*source)) {
                source = compressor->Stream();
                rewind(source);
            } else if (!source->isSequential()) {
                source->seek(start); // not compressed: read as it is
            }
        } catch (const std::exception&) {
            compressor.reset();
            FStreamLoaded = false;
            FErrors.Add(pgnResources().Get(QStringLiteral("clDecompressError")));
            if (outermost)
                ReportErrors();
            return;
        }
    }

    // The host-supplied hidden password becomes the password used to decrypt.
    FReportOptions->SetPassword(FReportOptions->HiddenPassword());

    bool decrypted = false;
    std::unique_ptr<TpgnCustomCrypter> crypter;
    if (const TpgnCrypterClass* cls = CrypterClassRef()) {
        try {
            crypter = cls->Create();
            crypter->CreateStream();
            // The password's UTF-8 bytes, as encrypting uses them: any other form would lock a
            // non-ASCII password out.
            const qint64 start = source->pos();
            if (crypter->Decrypt(*source, FReportOptions->Password().toUtf8())) {
                source = crypter->Stream();
                rewind(source);
                decrypted = true;
            } else if (!source->isSequential()) {
                source->seek(start); // not encrypted: read as it is
            }
        } catch (const std::exception&) {
            crypter.reset();
            FStreamLoaded = false;
            FErrors.Add(pgnResources().Get(QStringLiteral("clDecryptError")));
            if (outermost)
                ReportErrors();
            return;
        }
    }

    // Snapshot of the host-side settings, so the template cannot change them. The four options set
    // after Assign are copied explicitly so the snapshot has them whatever Assign covers.
    TpgnEngineOptions engineOptions;
    engineOptions.Assign(FEngineOptions.get());
    engineOptions.SetUseGlobalDataSetList(FEngineOptions->UseGlobalDataSetList());
    engineOptions.SetEnableThreadSafe(FEngineOptions->EnableThreadSafe());
    engineOptions.SetDestroyForms(FEngineOptions->DestroyForms());
    engineOptions.SetReportThread(FEngineOptions->ReportThread());
    TpgnPreviewOptions previewOptions;
    previewOptions.Assign(FPreviewOptions.get());
    const QString iniFile = FIniFile;
    TpgnCustomPreview* const preview = FPreview;
    const bool oldStyleProgress = FOldStyleProgress;
    const bool showProgress = FShowProgress;
    const bool storeInDFM = FStoreInDFM;

    // Set before reading, so a nested parent load and the hooks see a load in progress; a failure
    // below sets it back to false.
    FStreamLoaded = true;
    FLoadStream = source;
    try {
        DoLoadFromStream(*source);
    } catch (const std::exception& e) {
        FStreamLoaded = false;
        // A wrong password decrypts to bytes that are not XML, so that case is reported as a
        // password error rather than as the parser's message.
        if (decrypted && dynamic_cast<const TpgnInvalidXMLException*>(&e))
            FErrors.Add(QStringLiteral("Invalid password"));
        else
            FErrors.Add(exceptionText(e));
    }
    FLoadStream = nullptr;

    crypter.reset();
    compressor.reset();
    // Runs even when the read failed, so the report always ends up with a data page.
    CheckDataPage();

    // Of the engine options, only these three come from the template; everything else goes back to
    // the snapshot.
    const bool convertNulls = FEngineOptions->ConvertNulls();
    const bool ignoreDevByZero = FEngineOptions->IgnoreDevByZero();
    const bool doublePass = FEngineOptions->DoublePass();
    FEngineOptions->Assign(&engineOptions);
    FEngineOptions->SetConvertNulls(convertNulls);
    FEngineOptions->SetIgnoreDevByZero(ignoreDevByZero);
    FEngineOptions->SetDoublePass(doublePass);
    FEngineOptions->SetUseGlobalDataSetList(engineOptions.UseGlobalDataSetList());
    FEngineOptions->SetEnableThreadSafe(engineOptions.EnableThreadSafe());
    FEngineOptions->SetDestroyForms(engineOptions.DestroyForms());
    FEngineOptions->SetReportThread(engineOptions.ReportThread());

    // Likewise, of the preview options only the outline, cache and thumbnail settings come from
    // the template.
    const bool outlineVisible = FPreviewOptions->OutlineVisible();
    const int outlineWidth = FPreviewOptions->OutlineWidth();
    const bool outlineExpand = FPreviewOptions->OutlineExpand();
    const int pagesInCache = FPreviewOptions->PagesInCache();
    const bool thumbnailVisible = FPreviewOptions->ThumbnailVisible();
    FPreviewOptions->Assign(&previewOptions);
    FPreviewOptions->SetOutlineVisible(outlineVisible);
    FPreviewOptions->SetOutlineWidth(outlineWidth);
    FPreviewOptions->SetOutlineExpand(outlineExpand);
    FPreviewOptions->SetPagesInCache(pagesInCache);
    FPreviewOptions->SetThumbnailVisible(thumbnailVisible);

    // These report fields are host settings: whatever the template held is overwritten with the
    // values from before the load.
    FIniFile = iniFile;
    FPreview = preview;
    FOldStyleProgress = oldStyleProgress;
    FShowProgress = showProgress;
    FStoreInDFM = storeInDFM;

    // Without a crypter the file holds the password shifted by EncodePwd, so it is shifted back
    // here. A decrypted file already proved the password.
    if (!decrypted)
        FReportOptions->SetPassword(DecodePwd(FReportOptions->Password()));

    // When Info() is set after the load, the report is cleared and no errors are reported, even by
    // the outermost load.
    if (FReportOptions->Info()) {
        Clear();
        return;
    }
    // The password check is skipped while reloading, in thread-safe mode and after decryption. A
    // refusal clears the report and marks the load as failed.
    if (!FReloading && !FEngineOptions->EnableThreadSafe() && !decrypted && !FReportOptions->CheckPassword()) {
        // The check has told why; the report shows nothing of the template.
        Clear();
        FStreamLoaded = false;
        return;
    }
    if (outermost)
        ReportErrors();
}

// A converter hook may take over the load by returning true. Otherwise the component reader reads
// the stream, and the after-load hook runs in both cases.
void TpgnReport::DoLoadFromStream(QIODevice& Stream)
{
    TpgnConverterEvents& hooks = pgnConverterEvents();
    bool loaded = false;
    if (hooks.OnLoad)
        loaded = hooks.OnLoad(this, Stream);
    if (!loaded)
        TpgnComponent::LoadFromStream(Stream);
    if (hooks.OnAfterLoad)
        hooks.OnAfterLoad(this);
}

void TpgnReport::ReportErrors()
{
    // With no errors nothing is shown; otherwise a header line and every gathered error go to the
    // common handler in one message.
    if (FErrors.Count() > 0)
        pgnCommonErrorHandler(this, pgnResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                                        FErrors.Text());
}

void TpgnReport::SaveToStream(QIODevice& Stream, bool SaveChildren, bool SaveDefaultValues, bool UseGetAncestor)
{
    (void)UseGetAncestor;
    QIODevice* target = &Stream;
    std::unique_ptr<TpgnCustomCompressor> compressor;
    // Compression applies only when a compressor class exists and the report options ask for it.
    if (const TpgnCompressorClass* cls = CompressorClassRef(); cls && FReportOptions->Compressed()) {
        compressor = cls->Create();
        compressor->SetReport(this);
        compressor->SetIsQTMFile(true);
        compressor->CreateStream();
        target = compressor->Stream();
    }
    const QString password = FReportOptions->Password();
    std::unique_ptr<TpgnCustomCrypter> crypter;
    // Encryption needs a crypter class and a non-empty password. The XML then goes to the
    // crypter's buffer, which sits in front of the compressor's buffer if there is one.
    if (const TpgnCrypterClass* cls = CrypterClassRef(); cls && !password.isEmpty()) {
        crypter = cls->Create();
        crypter->CreateStream();
        target = crypter->Stream();
    }

    FReportOptions->SetPrevPassword(password);
    // Without encryption the password is written shifted by EncodePwd, which the load undoes with
    // DecodePwd.
    if (!crypter)
        FReportOptions->SetPassword(EncodePwd(password));
    TpgnCustomPreview* const preview = FPreview;
    // The preview pointer and the plain password are taken away only for the write; restore puts
    // both back on success and before rethrowing a failure.
    FPreview = nullptr;
    auto restore = [&] {
        FPreview = preview;
        FReportOptions->SetPassword(password);
    };
    try {
        TpgnXMLSerializer serializer(target);
        serializer.SetOwner(this);
        serializer.SetSerializeDefaultValues(SaveDefaultValues);
        // With a parent copy, the serializer can ask DoGetAncestor for the inherited counterpart
        // of each object by name.
        if (FParentReportObject)
            serializer.SetOnGetAncestor(
                [this](const QString& Name, rtl::Persistent*& Ancestor) { DoGetAncestor(Name, Ancestor); });
        serializer.WriteRootComponent(this, SaveChildren, nullptr, false);
    } catch (...) {
        restore();
        throw;
    }
    restore();

    // Each stage is rewound and passed on. With both stages, the XML is encrypted into the
    // compressor's buffer, and that buffer is then compressed into Stream.
    if (crypter) {
        rewind(crypter->Stream());
        crypter->Crypt(compressor ? *compressor->Stream() : Stream, password.toUtf8());
        crypter.reset();
    }
    if (compressor) {
        rewind(compressor->Stream());
        compressor->Compress(Stream);
    }
}

bool TpgnReport::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound)
{
    // Cleared first, so a failed load leaves an empty report with no file name.
    Clear();
    FFileName.clear();
    if (!ExceptionIfNotFound && !QFileInfo(FileName).isFile())
        return false;
    bool read = false;
    // While it loads, a parent chain that comes back to this file is cut.
    tTemplatesLoading.push_back(templateKey(FileName));
    struct Pop
    {
        ~Pop() { tTemplatesLoading.pop_back(); }
    } pop;
    try {
        pgnReadFile(FileName, [&](QFile& File) {
            // Set before reading, because a relative parent path is looked up beside this file.
            FFileName = FileName;
            LoadFromStream(File);
            read = FStreamLoaded;
        });
    } catch (const rtl::EFileError& e) {
        // With ExceptionIfNotFound the caller gets the file error; otherwise it is reported
        // through ReportErrors and the result is false.
        if (ExceptionIfNotFound)
            throw;
        // There but not readable (no permission): said like any other load problem.
        FErrors.Clear();
        FErrors.Add(e.message());
        ReportErrors();
        return false;
    }
    // A report that failed to read is not that file's: saving it must not overwrite the file.
    if (!read)
        FFileName.clear();
    return read;
}

void TpgnReport::SaveToFile(const QString& FileName)
{
    // An absolute parent path is stored relative to the file being saved: saving "/r/sub/a.fr3"
    // with parent "/r/base.fr3" stores "../base.fr3".
    if (FParentReport.startsWith(QLatin1Char('/')))
        FParentReport = QFileInfo(FileName).absoluteDir().relativeFilePath(FParentReport);
    pgnWriteFile(FileName, [&](QIODevice& File) { SaveToStream(File, true, false); });
}

// ---- progress ----

namespace {

// Whether a progress window goes with an operation: building shows one only in the old style,
// where the preview opens after the pages are built; printing and export always may.
bool wantsWindow(bool OldStyle, bool Show, TpgnProgressType ProgressType)
{
    // Old style false and building: false, so no window. Exporting with Show true: true. Show
    // false: false whatever the rest.
    return (OldStyle || ProgressType != ptRunning) && Show;
}

} // namespace

QWidget* TpgnReport::ProgressOwner() const
{
    // A window that is shown and is no passing one (a menu, a tool tip).
    const auto usable = [](QWidget* W) {
        return W && W->isVisible() && W->windowType() != Qt::Popup && W->windowType() != Qt::ToolTip;
    };
    // Only a visible window that is neither a popup nor a tool tip can own the progress window.
    QWidget* modal = QApplication::activeModalWidget();
    if (!usable(modal))
        modal = nullptr;
    QWidget* active = QApplication::activeWindow();
    if (!usable(active))
        active = nullptr;
    // The designer builds from its own window, which may sit in the dialog that shows it modally.
    if (usable(FDesigner) && FDesigner->window() == (modal ? modal : active))
        return FDesigner;
    // While a modal window runs only it takes input: the command came from it, and the progress
    // window must be inside it to take input itself.
    if (modal)
        return modal;
    if (active)
        return active;
    // With no active window, the owner is the attached preview's window, then the preview form,
    // then the designer, and nil if none of them is usable.
    if (FPreview && usable(FPreview->window()))
        return FPreview->window();
    if (usable(FPreviewFormWindow))
        return FPreviewFormWindow;
    if (usable(FDesigner))
        return FDesigner;
    return nullptr;
}

void TpgnReport::InternalOnProgressStart(TpgnProgressType ProgressType)
{
    // Thread-safe mode shows no progress and runs no events: neither the host handlers nor any
    // windows are touched.
    if (FEngineOptions->EnableThreadSafe())
        return;
    if (FOnProgressStart)
        FOnProgressStart(this, ProgressType, 0);
    if (wantsWindow(FOldStyleProgress, FShowProgress, ProgressType)) {
        // Any window left over from an earlier run is dropped before a new one is made.
        FProgress.reset();
        // With no progress window class nothing is shown, but the host handler and the preview
        // still hear of the progress.
        if (const TpgnProgressWindowClass& make = ProgressWindowClassRef()) {
            FProgress = make(ProgressOwner());
            if (FProgress) {
                // Cancel stops the work at once, also a script that never comes back to a step.
                FProgress->SetOnCancel([this] { SetTerminated(true); });
                FProgress->Execute(0, QString(), true, false);
            }
        }
    }
    // Only building progress reaches the attached preview; exporting and printing progress does
    // not.
    if (FPreview && ProgressType == ptRunning)
        FPreview->InternalOnProgressStart(this, ProgressType, 0);
    AppHandleMessage();
}

void TpgnReport::InternalOnProgress(TpgnProgressType ProgressType, int Progress)
{
    if (FEngineOptions->EnableThreadSafe())
        return;
    if (FOnProgress)
        FOnProgress(this, ProgressType, Progress);
    if (FProgress && wantsWindow(FOldStyleProgress, FShowProgress, ProgressType)) {
        QString key;
        switch (ProgressType) {
        case ptRunning:
            // In double-pass mode the first pass has its own message, so the user can tell it from
            // the final pass.
            key = FEngine && FEngine->DoublePass() && !FEngine->FinalPass() ? QStringLiteral("prRunningFirst")
                                                                            : QStringLiteral("prRunning");
            break;
        case ptExporting:
            key = QStringLiteral("prExporting");
            break;
        case ptPrinting:
            key = QStringLiteral("prPrinting");
            break;
        }
        // Each "%d" in the resource text becomes the number: Progress 3 fills in "3".
        FProgress->SetMessage(pgnResources().Get(key).replace(QStringLiteral("%d"), QString::number(Progress)));
        // Cancel in the window is polled here as well, so the report stops even if the cancel
        // callback was missed.
        if (FProgress->Terminated())
            SetTerminated(true);
    }
    // The preview takes the position one lower than the host events.
    if (FPreview && ProgressType == ptRunning)
        FPreview->InternalOnProgress(this, ProgressType, Progress - 1);
    AppHandleMessage();
}

void TpgnReport::InternalOnProgressStop(TpgnProgressType ProgressType)
{
    if (FEngineOptions->EnableThreadSafe())
        return;
    if (FOnProgressStop)
        FOnProgressStop(this, ProgressType, 0);
    if (wantsWindow(FOldStyleProgress, FShowProgress, ProgressType))
        FProgress.reset();
    if (FPreview && ProgressType == ptRunning)
        FPreview->InternalOnProgressStop(this, ProgressType, 0);
    AppHandleMessage();
}

void TpgnReport::AppHandleMessage()
{
    // Without an application object, for example in a plain library use, there is no event queue
    // to run.
    if (FEngineOptions->EnableThreadSafe() || !QCoreApplication::instance())
        return;
    // Only what is already queued runs; nothing here waits for the next event.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---- the tree ----

void TpgnReport::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    // No report object takes note of another's arrival, and telling all of them of each new one
    // would make loading a large template quadratic: only removals are passed on.
    if (Operation != rtl::opRemove)
        return;
    // While the whole tree goes, its objects need not hear of each other one by one (which would
    // make freeing a large report quadratic); what links them is undone by their destructors. Nor
    // need they hear of any object being freed: every link to it reads nil once its life has ended,
    // and telling all of them of each one made deleting objects one by one quadratic. So only a
    // live object leaving the report (given to another owner) is passed on.
    if (!FTearingDown && !AComponent->LifeEnded())
        TpgnComponent::Notification(AComponent, Operation);
    // The component is being destroyed: it can only be compared by address.
    bool usedDataSet = false;
    // Walks backwards so that Delete does not shift items not yet visited. Any match marks that a
    // data set link was lost.
    auto dropFrom = [&](TpgnReportDataSets* List) {
        if (!List)
            return;
        for (int i = List->Count() - 1; i >= 0; --i)
            if (List->Items(i)->Refers(AComponent)) {
                List->Delete(i);
                usedDataSet = true;
            }
    };
    dropFrom(FDataSets.get());
    dropFrom(FEnabledDataSets.get());
    // The main data set link forgets the component as well, and then counts as a lost link.
    if (FDataSet.Refers(AComponent)) {
        FDataSet.Forget(AComponent);
        usedDataSet = true;
    }
    // The designer's data tree is refreshed only when a data set link actually changed.
    if (usedDataSet && FDesigner)
        FDesigner->UpdateDataTree();
}

void TpgnReport::ForEachDataSetRef(
    const std::function<void(TpgnDataSetRef& Ref, TpgnComponent* Finder, bool InList)>& Visit)
{
    // The report's two data set lists come first; their items are the only ones visited with
    // InList true.
    for (TpgnReportDataSets* list : {FDataSets.get(), FEnabledDataSets.get()})
        for (int i = 0; i < list->Count(); ++i)
            Visit(list->Items(i)->Ref(), this, true);
    std::vector<TpgnDataSetRef*> refs;
    GetDataSetRefs(refs);
    for (TpgnDataSetRef* ref : refs)
        Visit(*ref, this, false);
    // Walks a copy of AllObjects, so a visitor that changes the tree does not invalidate the loop.
    for (TpgnComponent* obj : std::vector<TpgnComponent*>(AllObjects())) {
        refs.clear();
        obj->GetDataSetRefs(refs);
        for (TpgnDataSetRef* ref : refs)
            Visit(*ref, obj, false);
    }
}

QStringList TpgnReport::BindDataSetNames()
{
    QStringList missing;
    ForEachDataSetRef([&](TpgnDataSetRef& Ref, TpgnComponent* Finder, bool InList) {
        // The lists are what a report without the global list looks names up in, so they are
        // bound in the registry whatever the option says. Only they fail a build, as they fail a
        // load: a band, page or view naming a missing data set reads nil and prints nothing, so a
        // hidden page or a band for data not supplied today costs no report.
        const bool bound = InList ? Ref.RebindInRegistry(this) : Ref.Rebind(Finder);
        // Names are compared case-insensitively, so each missing data set is listed once whatever
        // its spelling.
        if (InList && !bound && !missing.contains(Ref.Name(), Qt::CaseInsensitive))
            missing << Ref.Name();
    });
    return missing;
}

void TpgnReport::DefineProperties(rtl::Filer& Filer)
{
    // Adds the three collections to the stream under the names Datasets, Variables and Style;
    // reading them passes the current XML serializer along.
    TpgnComponent::DefineProperties(Filer);
    Filer.DefineProperty(
        QStringLiteral("Datasets"),
        [this](rtl::RecordReader& r) { pgnReadCollection(*FDataSets, r, this, FXMLSerializer); },
        [this](rtl::RecordWriter& w) { pgnWriteCollection(*FDataSets, w, this); },
        true);
    Filer.DefineProperty(
        QStringLiteral("Variables"),
        [this](rtl::RecordReader& r) { pgnReadCollection(*FVariables, r, this, FXMLSerializer); },
        [this](rtl::RecordWriter& w) { pgnWriteCollection(*FVariables, w, this); }, true);
    Filer.DefineProperty(
        QStringLiteral("Style"), [this](rtl::RecordReader& r) { pgnReadCollection(*FStyles, r, this, FXMLSerializer); },
        [this](rtl::RecordWriter& w) { pgnWriteCollection(*FStyles, w, this); }, true);
}

// ---- parent templates ----


void TpgnReport::SetParentReport(const QString& Value)
{
    FParentReport = Value;
    // Any earlier parent copy is dropped, even when the same name is set again.
    FParentReportObject.reset();
    if (Value.isEmpty()) {
        SetAncestorMarks(false);
        return;
    }
    // A parent copy does not load a parent of its own, so making one from this report cannot start
    // another template load.
    if (!FIsParentCopy)
        LoadParentTemplate(Value);
}

void TpgnReport::SetAncestorMarks(bool Value)
{
    SetIsAncestor(Value);
    for (TpgnComponent* c : AllObjects())
        c->SetIsAncestor(Value);
}

void TpgnReport::LoadParentTemplate(const QString& Value)
{
    // Loading the parent into this report changes the file name and the serializer, so both are
    // saved here and put back on every path that continues.
    const QString fileName = FFileName;
    TpgnXMLSerializer* const serializer = FXMLSerializer;
    QString path = Value;
    // A host handler takes the whole lookup over: the path stays as given, and the copy is then
    // made of whatever the report holds afterwards.
    if (FOnLoadTemplate) {
        FOnLoadTemplate(this, Value);
    } else {
        // A child "/r/a.fr3" naming "base.fr3" uses "/r/base.fr3" if it exists, the application
        // folder's file if only that exists, and otherwise "/r/base.fr3", so the error names it.
        if (path.size() > 1 && !isAbsolutePath(path)) {
            const QString besideChild = folderOf(fileName) + path;
            const QString inAppFolder = GetApplicationFolder() + path;
            // When neither exists, the error names the place beside the child.
            path = QFileInfo::exists(besideChild) || !QFileInfo::exists(inAppFolder) ? besideChild : inAppFolder;
        }
        const QString key = templateKey(path);
        const bool cycle = std::find(tTemplatesLoading.begin(), tTemplatesLoading.end(), key) !=
                           tTemplatesLoading.end();
        const bool inLoad = FLoadDepth > 0;
        // A key already on the stack, or a stack of 16 entries, is refused with the
        // circular-reference message, and the report keeps no parent copy.
        if (cycle || tTemplatesLoading.size() >= MaxTemplateNesting) {
            if (!inLoad)
                FErrors.Clear();
            FErrors.Add(pgnResources().Get(QStringLiteral("clCirRefNotAllow")) + QLatin1Char(' ') + path);
            FParentReport = Value;
            if (!inLoad)
                ReportErrors();
            return;
        }
        // Inside a load, the errors so far stay and the parent's are added; the load in progress
        // keeps its own result.
        const QStringList earlier = inLoad ? FErrors.toQStringList() : QStringList();
        const bool streamLoaded = FStreamLoaded;
        bool read = false;
        QString failure;
        try {
            // A missing file raises here, so it is reported like any other failure, with the
            // file's path in the message.
            if (!QFileInfo(path).isFile())
                rtl::raiseFileError("open", path, QStringLiteral("No such file or directory"));
            // The parent is read into this report itself; its Clear empties FParentReport, which
            // every path below sets back to Value.
            read = LoadFromFile(path, true);
        } catch (const std::exception& e) {
            failure = exceptionText(e);
        }
        if (inLoad) {
            // The outer load keeps its own success flag, whatever the nested read set.
            FStreamLoaded = streamLoaded;
            for (const QString& line : earlier)
                FErrors.Add(line);
        }
        if (!failure.isEmpty()) {
            if (!inLoad)
                FErrors.Clear();
            FErrors.Add(failure);
            if (!inLoad)
                ReportErrors();
        }
        // When the read failed, the report keeps no parent copy and no inherited marks.
        if (!read) {
            FFileName = fileName;
            FXMLSerializer = serializer;
            FParentReport = Value;
            return;
        }
    }

    // The copy is marked as a parent copy before AssignAll, so no parent load runs inside it.
    auto copy = std::make_unique<TpgnReport>(nullptr);
    copy->FIsParentCopy = true;
    copy->SetFileName(path);
    copy->SetReloading(true);
    copy->EngineOptions()->SetNewSilentMode(simSilent);
    copy->AssignAll(this);
    // On the copy, every report page with a settable PaperSize gets the value 256.
    for (TpgnComponent* page : copy->Objects())
        if (const rtl::PropInfo* p = rtl::findProperty(*page, QStringLiteral("PaperSize")))
            if (p->SetOrd && page->InheritsFrom(QStringLiteral("TpgnReportPage")))
                p->SetOrd(*page, 256);
    FFileName = fileName;
    // Marks the report and all its objects as inherited, now that they hold the parent's content.
    SetAncestorMarks(true);
    FParentReport = Value;
    FXMLSerializer = serializer;
    FParentReportObject = std::move(copy);
}

void TpgnReport::DoGetAncestor(const QString& Name, rtl::Persistent*& Ancestor)
{
    Ancestor = nullptr;
    if (!FParentReportObject)
        return;
    // The report's own name, compared case-insensitively, maps to the whole parent copy; any other
    // name maps to the copy's object of that name, or to nil.
    if (Name.compare(this->Name(), Qt::CaseInsensitive) == 0)
        Ancestor = FParentReportObject.get();
    else
        Ancestor = FParentReportObject->FindObject(Name);
}

// ---- inheriting a template ----

namespace {

// Copies the objects of Copy, which holds the report's former content, onto Report, which now
// holds the template. Property references that cannot be set yet are collected in Fixups and
// resolved by the caller.
struct TMerge
{
    TpgnReport* Report;
    TpgnReport* Copy;
    bool DeleteMode;
    std::vector<TpgnFixupItem> Fixups;
    std::vector<TpgnComponent*> MergedPages;
    // Objects of the copy renamed away from a conflict, with the names they had.
    std::unordered_map<TpgnComponent*, QString> OldNames;

    // An object with no component owner counts as its own owner, so the serializer always has one.
    static TpgnComponent* ownerOf(TpgnComponent* c)
    {
        auto* owner = dynamic_cast<TpgnComponent*>(c->Owner());
        return owner ? owner : c;
    }

    // X's values onto Y, then X's children onto theirs.
    void Merge(TpgnComponent* X, TpgnComponent* Y)
    {
        {
            TpgnXMLSerializer serializer(nullptr);
            // Default values are written for every object except the root copy, so the template's
            // report-level settings are overwritten only where the copy differs from the defaults.
            serializer.SetSerializeDefaultValues(X != Copy);
            serializer.SetOwner(ownerOf(X));
            const QString text = serializer.ObjToXML(X);
            serializer.SetOwner(ownerOf(Y));
            serializer.XMLToObj(text, Y);
            // Reference properties in the XML become fixups by name; they are resolved only after
            // every object exists.
            serializer.CopyFixupList(Fixups);
        }
        const std::vector<TpgnComponent*> children = X->Objects();
        for (TpgnComponent* C : children) {
            // A subreport's page that has already been merged through its subreport is not merged
            // a second time as a child.
            if (std::find(MergedPages.begin(), MergedPages.end(), C) != MergedPages.end())
                continue;
            TpgnComponent* counterpart = nullptr;
            if (!C->Name().isEmpty())
                if (TpgnComponent* found = Report->FindObject(C->Name())) {
                    // A clashing page merges into the template's page of that name; any other
                    // clashing object is either dropped (delete mode) or kept unnamed, with its
                    // old name remembered.
                    if (found->InheritsFrom(QStringLiteral("TpgnPage"))) {
                        counterpart = found;
                    } else if (DeleteMode) {
                        continue; // dropped with everything in it
                    } else {
                        const QString oldName = C->Name();
                        C->SetName(QString());
                        OldNames[C] = oldName;
                    }
                }
            if (!counterpart) {
                // The counterpart is a new object of the same class under Y; a class that does not
                // make a TpgnComponent is skipped.
                auto* made = dynamic_cast<TpgnComponent*>(C->classInfo().Create(Y));
                if (!made)
                    continue;
                if (C->Name().isEmpty()) {
                    const QString oldName = OldNames[C];
                    made->CreateUniqueName();
                    const QString newName = made->Name();
                    // If the fresh name is already used in the copy, that holder takes another
                    // name, so later lookups by name in the copy find C.
                    if (TpgnComponent* holder = Copy->FindObject(newName)) {
                        holder->SetName(QString());
                        holder->CreateUniqueName();
                    }
                    C->SetName(newName);
                    // Fixups that named the old name now name the new one, so references to the
                    // renamed object survive the merge.
                    for (TpgnFixupItem& f : Fixups)
                        if (f.Value.compare(oldName, Qt::CaseInsensitive) == 0)
                            f.Value = newName;
                    // A renamed data set also gets the new user name and is added to the report's
                    // data set list.
                    if (auto* ds = dynamic_cast<TpgnDataSet*>(made)) {
                        ds->SetUserName(newName);
                        Report->DataSets()->Add(ds);
                    }
                } else {
                    made->SetName(C->Name());
                }
                if (auto* sub = dynamic_cast<TpgnSubreport*>(C))
                    if (auto* subPage = dynamic_cast<TpgnReportPage*>(sub->Page())) {
                        // A subreport gets a new page in the report, which is merged from its old
                        // page; the old page is then recorded so it is not merged again.
                        auto* page = new TpgnReportPage(Report);
                        page->Assign(subPage);
                        page->CreateUniqueName();
                        static_cast<TpgnSubreport*>(made)->SetPage(page);
                        Merge(subPage, page);
                        MergedPages.push_back(subPage);
                    }
                counterpart = made;
            }
            Merge(C, counterpart);
        }
    }
};

// The file's path with links resolved; a file that does not exist yet by its absolute path.
QString canonicalPath(const QString& Path)
{
    const QFileInfo info(Path);
    const QString canonical = info.canonicalFilePath();
    // Resolves links. A file that does not exist yet gets its cleaned absolute path, so
    // "/r/x/../a" and "/r/a" compare equal.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool TpgnReport::IsOwnFile(const QString& Name) const
{
    // Either name empty gives false, so an unsaved report never counts as owning a file.
    return !FFileName.isEmpty() && !Name.isEmpty() && canonicalPath(FFileName) == canonicalPath(Name);
}

bool TpgnReport::InheritFromTemplate(const QString& TemplateName, TpgnInheriteMode InheriteMode)
{
    // Inheriting from the report's own file does nothing and returns false.
    if (IsOwnFile(TemplateName))
        return false;

    // The current content is copied before SetParentReport loads the template over it; the copy is
    // the source of the merge and the way back if the user cancels.
    auto copy = std::make_unique<TpgnReport>(nullptr);
    copy->SetReloading(true);
    copy->EngineOptions()->SetNewSilentMode(simSilent);
    copy->SetFileName(FFileName);
    copy->AssignAll(this);

    const QString folder = FFileName.isEmpty() ? QDir::currentPath() : QFileInfo(FFileName).absolutePath();
    // Stored relative to the report's folder, or to the current folder when the report is unsaved:
    // "/r/sub/a.fr3" with template "/r/base.fr3" gives "../base.fr3".
    SetParentReport(QDir(folder).relativeFilePath(QFileInfo(TemplateName).absoluteFilePath()));

    bool conflict = false;
    // A conflict is a named object other than a page whose name the template also uses; pages with
    // the same name always merge.
    for (TpgnComponent* c : copy->AllObjects())
        if (!c->InheritsFrom(QStringLiteral("TpgnPage")) && !c->Name().isEmpty() && FindObject(c->Name())) {
            conflict = true;
            break;
        }

    bool accepted = true;
    bool deleteMode = InheriteMode == imDelete;
    // The dialog is shown only in default mode when a conflict exists; its delete button decides
    // the mode, and Cancel restores the former content.
    if (conflict && InheriteMode == imDefault) {
        TpgnInheritErrorForm form;
        accepted = form.ShowModal() == mrOk;
        deleteMode = form.DeleteRB->isChecked();
    }

    if (accepted) {
        rtl::StringList parentScript;
        // After SetParentReport the script text is the template's, so this list holds the parent's
        // script.
        parentScript.Assign(*FScriptText);
        TMerge merge{this, copy.get(), deleteMode, {}, {}, {}};
        merge.Merge(copy.get(), this);

        QString opener;
        QString closer;
        // The parent's script follows the report's own inside the language's comment markers; for
        // an unknown language it is appended without markers.
        if (FScriptLanguage.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0) {
            opener = QStringLiteral("{");
            closer = QStringLiteral("}");
        } else if (FScriptLanguage.compare(QLatin1String("C++Script"), Qt::CaseInsensitive) == 0 ||
                   FScriptLanguage.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0) {
            opener = QStringLiteral("/*");
            closer = QStringLiteral("*/");
        } else if (FScriptLanguage.compare(QLatin1String("BasicScript"), Qt::CaseInsensitive) == 0) {
            opener = QStringLiteral("/\\");
            closer = QStringLiteral("/\\");
        }
        FScriptText->Assign(*copy->ScriptText());
        if (!opener.isEmpty())
            FScriptText->Add(opener);
        FScriptText->Add(QStringLiteral("**********Script from parent report**********"));
        FScriptText->AddStrings(parentScript);
        if (!closer.isEmpty())
            FScriptText->Add(closer);

        for (int i = 0; i < FDataSets->Count(); ++i) {
            TpgnDataSetItem* item = FDataSets->Items(i);
            // Each data set item is given its own name again once every merged object exists.
            item->SetDataSetName(item->DataSetName());
        }
        for (const TpgnFixupItem& f : merge.Fixups) {
            // A fixup is resolved by name and class within this report; one with no match, or with
            // no object setter, is left unset.
            rtl::Component* c = f.PropInfo ? pgnFindReference(this, f.Value, f.PropInfo->Class) : nullptr;
            if (c && f.PropInfo->SetObj)
                f.PropInfo->SetObj(*f.Obj, c);
        }
    } else {
        // On cancel the report gets its pre-template content back, but the ParentReport set above
        // stays.
        AssignAll(copy.get());
    }
    return accepted;
}

// ---- settings, printer, data page ----

std::unique_ptr<rtl::IniFile> TpgnReport::GetIniFile()
{
    // With no IniFile set, the settings file lives in the user's home folder.
    const QString path = FIniFile.isEmpty() ? QDir::homePath() + QStringLiteral("/PaginorFMX.config") : FIniFile;
    return std::make_unique<rtl::IniFile>(path);
}

QString TpgnReport::GetApplicationFolder()
{
    // While designing, the current folder stands in for the application folder.
    if (IsDesigning())
        return QDir::currentPath() + QLatin1Char('/');
    return GetAppPath();
}

void TpgnReport::SelectPrinter()
{
    TpgnCustomPrinters& printers = pgnPrinters();
    // A printer name not in the list gives -1, and the current printer is left as it is; so does a
    // printer that is already current.
    const int index = printers.IndexOf(FPrintOptions->Printer());
    if (index >= 0 && index != printers.PrinterIndex())
        printers.SetPrinterIndex(index);
}

void TpgnReport::CheckDataPage()
{
    // Does nothing when a data page exists anywhere in the tree.
    for (TpgnComponent* c : AllObjects())
        if (c->InheritsFrom(QStringLiteral("TpgnDataPage")))
            return;
    auto* page = new TpgnDataPage(this);
    // The page is named "Data" unless that name is taken, and it becomes the first child.
    if (FindObject(QStringLiteral("Data")))
        page->CreateUniqueName();
    else
        page->SetName(QStringLiteral("Data"));
    SetChildIndex(page, 0);
    double left = 60;
    const std::vector<TpgnComponent*> all = AllObjects();
    // Dialog components move onto the new page in a row at top 20, left 60, 124, 188 and so on, 64
    // apart.
    for (TpgnComponent* c : all) {
        if (!c->InheritsFrom(QStringLiteral("TpgnDialogComponent")))
            continue;
        c->SetParent(page);
        c->SetTop(20);
        c->SetLeft(left);
        left += 64;
    }
}

// ---- password ----

QString TpgnReport::EncodePwd(const QString& S)
{
    QString result = S;
    // Each UTF-16 unit is lowered by 10 with wraparound: "k" becomes "a", and unit 5 becomes
    // 65531.
    for (QChar& c : result)
        c = QChar(static_cast<char16_t>(c.unicode() - 10));
    return result;
}

QString TpgnReport::DecodePwd(const QString& S)
{
    QString result = S;
    // Each unit is raised by 10 with wraparound, which undoes EncodePwd: "a" becomes "k", and
    // 65531 becomes 5.
    for (QChar& c : result)
        c = QChar(static_cast<char16_t>(c.unicode() + 10));
    return result;
}

// ---- small services ----

TktScript* TpgnReport::Script() const
{
    if (FScript)
        FScript->AddRTTI(); // at once after the first time
    return FScript.get();
}

void TpgnReport::SetTerminated(bool Value)
{
    // Setting it also stops a running script, so a script that never reaches the next step still
    // ends.
    FTerminated = Value;
    if (Value && FScript)
        FScript->Terminate();
}

IpgnPictureStore* TpgnReport::PictureStore()
{
    // Without preview pages there is no store, so callers must handle nil.
    return FPreviewPages ? FPictureStore.get() : nullptr;
}

void TpgnReport::AddLoadErrors(const rtl::StringList& Lines)
{
    FErrors.AddStrings(Lines);
}

bool TpgnReport::ThreadSafeLoading() const
{
    return FEngineOptions->EnableThreadSafe();
}

bool TpgnReport::UseGlobalDataSetList() const
{
    return FEngineOptions->UseGlobalDataSetList();
}

TpgnDataSet* TpgnReport::FindEnabledDataSet(const QString& DSName)
{
    // Looks only in the enabled list; a name not in it gives nil.
    TpgnDataSetItem* item = FEnabledDataSets->Find(DSName);
    return item ? item->DataSet() : nullptr;
}

void TpgnReport::SetEngineOptions(TpgnEngineOptions* Value)
{
    FEngineOptions->Assign(Value);
}

void TpgnReport::SetPreviewOptions(TpgnPreviewOptions* Value)
{
    FPreviewOptions->Assign(Value);
}

void TpgnReport::SetPrintOptions(TpgnPrintOptions* Value)
{
    FPrintOptions->Assign(Value);
}

void TpgnReport::SetReportOptions(TpgnReportOptions* Value)
{
    FReportOptions->Assign(Value);
}

void TpgnReport::SetVariables(TpgnVariables* Value)
{
    // Nil empties the variables instead of copying.
    if (Value)
        FVariables->Assign(Value);
    else
        FVariables->Clear();
}

void TpgnReport::SetStyles(TpgnStyles* Value)
{
    // Assigning the report's own styles is a no-op; otherwise the list is cleared, and nil leaves
    // it empty.
    if (Value == FStyles.get())
        return;
    FStyles->Clear();
    if (!Value)
        return;
    // Takes the name and a copy of each style; Apply runs only when there is a source.
    FStyles->SetName(Value->Name());
    for (int i = 0; i < Value->Count(); ++i)
        FStyles->Add()->Assign(Value->Items(i));
    FStyles->Apply();
}

void TpgnReport::SetScriptText(const rtl::StringList& Value)
{
    FScriptText->Assign(Value);
}

TpgnPage* TpgnReport::Pages(int Index) const
{
    // at() throws std::out_of_range for a bad index, and a child that is not a page gives nil.
    return dynamic_cast<TpgnPage*>(Objects().at(static_cast<size_t>(Index)));
}

void TpgnReport::SetVersion(const QString&)
{
    // Any value is ignored; the version always reads "2.0".
    FVersion = QStringLiteral("2.0");
}

void TpgnReport::SetDataSet(TpgnDataSet* Value)
{
    FDataSet.SetDataSet(Value);
}

QString TpgnReport::DataSetName() const
{
    return FDataSet.Name();
}

void TpgnReport::SetDataSetName(const QString& Value)
{
    // The name is looked up with the report as the finder.
    FDataSet.SetName(Value, this);
}

void TpgnReport::SetParentForm(std::unique_ptr<QWidget> Value)
{
    // The report takes ownership of the form, and the previous form is destroyed.
    FParentForm = std::move(Value);
}
