#include "model/pgnClass.h"

#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "model/pgnVariables.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/IniFile.h"
#include "script/kt_iinterpreter.h"

#include <QDir>
#include <QTimer>
#include <QWidget>

#include <mutex>

// ---- process-wide slots ----

TpgnConverterEvents& pgnConverterEvents()
{
    static TpgnConverterEvents events;
    return events;
}

namespace {

// Reports may be made in several threads while a library's start-up fills a slot.
std::mutex& slotLock()
{
    static std::mutex lock;
    return lock;
}

TpgnEngineClass& engineSlot()
{
    static TpgnEngineClass slot;
    return slot;
}

TpgnPreviewPagesClass& previewPagesSlot()
{
    static TpgnPreviewPagesClass slot;
    return slot;
}

// The report's prepared pages as the pictures' store.
class TReportPictureStore : public IpgnPictureStore
{
public:
    explicit TReportPictureStore(TpgnReport* AReport) : FReport(AReport) {}
    void AddPicture(TpgnPictureView* Picture) override
    {
        if (TpgnCustomPreviewPages* pages = FReport->PreviewPages())
            pages->AddPicture(Picture);
    }

private:
    TpgnReport* FReport;
};

} // namespace

TpgnEngineClass EngineClassRef()
{
    std::lock_guard lock(slotLock());
    return engineSlot();
}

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
    const QString notify = QStringLiteral("TNotifyEvent");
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
            .string(QStringLiteral("OnRunDialogs"), &C::OnRunDialogs, &C::SetOnRunDialogs, QStringLiteral("TpgnRunDialogsEvent"))
            .string(QStringLiteral("OnStartReport"), &C::OnStartReport, &C::SetOnStartReport, notify)
            .string(QStringLiteral("OnStopReport"), &C::OnStopReport, &C::SetOnStopReport, notify)
            .string(QStringLiteral("OnReportPrint"), &C::OnReportPrint, &C::SetOnReportPrint, notify)
            .creatable()
            .build();
    return info;
}

TpgnReport::TpgnReport(rtl::Component* AOwner)
    : TpgnComponent(AOwner), FVersion(QStringLiteral("2.0"))
{
    FDataSets = std::make_unique<TpgnReportDataSets>(this);
    FVariables = std::make_unique<TpgnVariables>();
    FScript = std::make_unique<TktScript>();
    FScript->SetExtendedCharset(true);
    FScript->AddRTTI();
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(50);
    FTimer->stop();
    FEngineOptions = std::make_unique<TpgnEngineOptions>();
    FPreviewOptions = std::make_unique<TpgnPreviewOptions>();
    FPrintOptions = std::make_unique<TpgnPrintOptions>();
    FReportOptions = std::make_unique<TpgnReportOptions>(this);
    FScriptText = std::make_unique<rtl::StringList>();
    FFakeScriptText = std::make_unique<rtl::StringList>();
    FErrors.SetSorted(true);
    FErrors.SetDuplicates(rtl::dupIgnore);
    FStyles = std::make_unique<TpgnStyles>(this);
    FEnabledDataSets = std::make_unique<TpgnReportDataSets>(this);
    FShowProgress = true;
    FStoreInDFM = true;
    FOldStyleProgress = true;
    if (TpgnEngineClass makeEngine = EngineClassRef())
        FEngine = makeEngine(this);
    if (TpgnPreviewPagesClass makePages = PreviewPagesClassRef())
        FPreviewPages = makePages(this);
    if (FEngine)
        FEngine->SetPreviewPages(FPreviewPages.get());
    if (FPreviewPages)
        FPreviewPages->SetEngine(FEngine.get());
    FPictureStore = std::make_unique<TReportPictureStore>(this);
    DoClear();
}

TpgnReport::~TpgnReport()
{
    // The pages and their objects go first, while everything they may reach is still there.
    std::vector<TpgnComponent*> pages(Objects().begin(), Objects().end());
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        delete *it;
    FPreview = nullptr;
    FParentReportObject.reset();
    FDataSets.reset();
    FEngineOptions.reset();
    FPreviewOptions.reset();
    FPrintOptions.reset();
    FReportOptions.reset();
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
    TpgnComponent::Clear();
    FDataSets->Clear();
    FVariables->Clear();
    FStyles->Clear();
    FEngineOptions->Clear();
    FPreviewOptions->Clear();
    FPrintOptions->Clear();
    FReportOptions->Clear();
    FDataSet = nullptr;
    FDataSetName.clear();
    FDotMatrixReport = false;
    SetParentReport(QString());
    FScriptLanguage = QStringLiteral("PascalScript");
    FScriptText->Clear();
    FScriptText->Add(QStringLiteral("begin"));
    FScriptText->Add(QString());
    FScriptText->Add(QStringLiteral("end."));
    FSysVariables.Clear();
    for (const char* name : {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#",
                             "CopyName#"})
        FSysVariables.Add(QString::fromLatin1(name));
    FOnRunDialogs.clear();
    FOnStartReport.clear();
    FOnStopReport.clear();
}

void TpgnReport::LoadFromStream(QIODevice& Stream)
{
    FErrors.Clear();
    FStreamLoaded = true;
    try {
        DoLoadFromStream(Stream);
    } catch (const std::exception& e) {
        FStreamLoaded = false;
        const auto* ex = dynamic_cast<const rtl::Exception*>(&e);
        FErrors.Add(ex ? ex->message() : QString::fromUtf8(e.what()));
    }
    ReportErrors();
}

void TpgnReport::DoLoadFromStream(QIODevice& Stream)
{
    TpgnComponent::LoadFromStream(Stream);
}

void TpgnReport::ReportErrors()
{
    if (FErrors.Count() > 0)
        pgnCommonErrorHandler(this, pgnResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                                        FErrors.Text());
}

void TpgnReport::SaveToStream(QIODevice& Stream, bool SaveChildren, bool SaveDefaultValues, bool UseGetAncestor)
{
    (void)UseGetAncestor;
    TpgnComponent::SaveToStream(Stream, SaveChildren, SaveDefaultValues, false);
}

bool TpgnReport::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound)
{
    (void)FileName;
    (void)ExceptionIfNotFound;
    Clear();
    FFileName.clear();
    return false;
}

void TpgnReport::SaveToFile(const QString& FileName)
{
    (void)FileName;
}

void TpgnReport::InternalOnProgressStart(TpgnProgressType ProgressType)
{
    if (FOnProgressStart)
        FOnProgressStart(this, ProgressType, 0);
}

void TpgnReport::InternalOnProgress(TpgnProgressType ProgressType, int Progress)
{
    if (FOnProgress)
        FOnProgress(this, ProgressType, Progress);
}

void TpgnReport::InternalOnProgressStop(TpgnProgressType ProgressType)
{
    if (FOnProgressStop)
        FOnProgressStop(this, ProgressType, 0);
}

void TpgnReport::Notification(rtl::Component* AComponent, rtl::TOperation Operation)
{
    TpgnComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove)
        return;
    if (auto* ds = dynamic_cast<TpgnDataSet*>(AComponent)) {
        if (FDataSets)
            while (TpgnDataSetItem* item = FDataSets->Find(ds))
                delete item;
        if (FDataSet == ds)
            FDataSet = nullptr;
        if (FDesigner)
            FDesigner->UpdateDataTree();
    }
}

void TpgnReport::DefineProperties(rtl::Filer& Filer)
{
    TpgnComponent::DefineProperties(Filer);
    Filer.DefineProperty(
        QStringLiteral("Datasets"),
        [this](rtl::RecordReader& r) { pgnReadCollection(*FDataSets, r, this, FXMLSerializer); },
        [this](rtl::RecordWriter& w) { pgnWriteCollection(*FDataSets, w, this); }, true);
    Filer.DefineProperty(
        QStringLiteral("Variables"),
        [this](rtl::RecordReader& r) { pgnReadCollection(*FVariables, r, this, FXMLSerializer); },
        [this](rtl::RecordWriter& w) { pgnWriteCollection(*FVariables, w, this); }, true);
    Filer.DefineProperty(
        QStringLiteral("Style"),
        [this](rtl::RecordReader& r) { pgnReadCollection(*FStyles, r, this, FXMLSerializer); },
        [this](rtl::RecordWriter& w) { pgnWriteCollection(*FStyles, w, this); }, true);
}

bool TpgnReport::InheritFromTemplate(const QString& TemplateName, TpgnInheriteMode InheriteMode)
{
    (void)TemplateName;
    (void)InheriteMode;
    return false;
}

void TpgnReport::DoGetAncestor(const QString& Name, rtl::Persistent*& Ancestor)
{
    Ancestor = nullptr;
    if (!FParentReportObject)
        return;
    if (Name.compare(this->Name(), Qt::CaseInsensitive) == 0)
        Ancestor = FParentReportObject.get();
    else
        Ancestor = FParentReportObject->FindObject(Name);
}

std::unique_ptr<rtl::IniFile> TpgnReport::GetIniFile()
{
    const QString path =
        FIniFile.isEmpty() ? QDir::homePath() + QStringLiteral("/PaginorFMX.config") : FIniFile;
    return std::make_unique<rtl::IniFile>(path);
}

QString TpgnReport::GetApplicationFolder()
{
    if (IsDesigning())
        return QDir::currentPath() + QLatin1Char('/');
    return GetAppPath();
}

void TpgnReport::SelectPrinter() {}

void TpgnReport::CheckDataPage() {}

QString TpgnReport::EncodePwd(const QString& S)
{
    QString result = S;
    for (QChar& c : result)
        c = QChar(static_cast<char16_t>(c.unicode() - 10));
    return result;
}

QString TpgnReport::DecodePwd(const QString& S)
{
    QString result = S;
    for (QChar& c : result)
        c = QChar(static_cast<char16_t>(c.unicode() + 10));
    return result;
}

void TpgnReport::SetTerminated(bool Value)
{
    FTerminated = Value;
    if (Value && FScript)
        FScript->Terminate();
}

IpgnPictureStore* TpgnReport::PictureStore()
{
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
    if (Value)
        FVariables->Assign(Value);
    else
        FVariables->Clear();
}

void TpgnReport::SetStyles(TpgnStyles* Value)
{
    if (Value) {
        FStyles->Assign(Value);
        FStyles->Apply();
    } else {
        FStyles->Clear();
    }
}

void TpgnReport::SetScriptText(const rtl::StringList& Value)
{
    FScriptText->Assign(Value);
}

TpgnPage* TpgnReport::Pages(int Index) const
{
    return reinterpret_cast<TpgnPage*>(Objects().at(static_cast<size_t>(Index)));
}

void TpgnReport::SetVersion(const QString&)
{
    FVersion = QStringLiteral("2.0");
}

void TpgnReport::SetParentReport(const QString& Value)
{
    FParentReport = Value;
    FParentReportObject.reset();
    if (Value.isEmpty())
        SetAncestorMarks(false);
}

void TpgnReport::SetAncestorMarks(bool Value)
{
    SetIsAncestor(Value);
    for (TpgnComponent* c : AllObjects())
        c->SetIsAncestor(Value);
}

void TpgnReport::LoadParentTemplate(const QString& Path)
{
    (void)Path;
}

void TpgnReport::SetDataSet(TpgnDataSet* Value)
{
    FDataSet = Value;
    FDataSetName = Value ? Value->UserName() : QString();
}

QString TpgnReport::DataSetName() const
{
    return FDataSet ? FDataSet->UserName() : FDataSetName;
}

void TpgnReport::SetDataSetName(const QString& Value)
{
    FDataSetName = Value;
    FDataSet = FindDataSet(FDataSet, Value);
}

void TpgnReport::SetPreview(TpgnCustomPreview* Value)
{
    FPreview = Value;
}

void TpgnReport::SetParentForm(std::unique_ptr<QWidget> Value)
{
    FParentForm = std::move(Value);
}
