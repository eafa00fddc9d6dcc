/*
 * Implements the shared behaviour behind the report's abstract engine, outline, designer, export
 * filter, wizard, compressor and crypter classes, and builds their reflection records once on
 * first use. The engine decides whether freeing a component would break a build by walking the
 * owner and parent chains against two stacks that its scope guards push and pop. Export filters
 * register in pgnExportFilters for their whole lifetime unless made with CreateNoRegister.
 * Compressor and crypter constructors install their class in process-wide atomic slots. Their
 * working streams are either an in-memory buffer or a temporary file that is deleted when the
 * stream is freed.
 */
#include "model/pgnClass.h"
#include "model/pgnClassContracts.h"

#include "model/pgnClassBand.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnUtils.h"
#include "rtl/Exception.h"

#include <QBuffer>
#include <QFile>

#include <atomic>

// ---- band engine ----

const rtl::ClassInfo& TpgnCustomEngine::staticClassInfo()
{
    using T = TpgnCustomEngine;
    // The PageHeight getter goes through the virtual GetPageHeight, so reflection reads a subclass
    // override rather than FPageHeight. The const_cast is there because GetPageHeight is not
    // const. DoublePass has no setter, so it is published read-only.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnCustomEngine"), &rtl::Persistent::staticClassInfo())
            .integer(QStringLiteral("CurColumn"), &T::CurColumn, &T::SetCurColumn)
            .integer(QStringLiteral("CurVColumn"), &T::CurVColumn, &T::SetCurVColumn)
            .float64(QStringLiteral("CurX"), &T::CurX, &T::SetCurX)
            .float64(QStringLiteral("CurY"), &T::CurY, &T::SetCurY)
            .boolean(QStringLiteral("DoublePass"), &T::DoublePass, nullptr)
            .boolean(QStringLiteral("FinalPass"), &T::FinalPass, &T::SetFinalPass)
            .float64(QStringLiteral("PageHeight"), [](const T& e) { return const_cast<T&>(e).GetPageHeight(); },
                     &T::SetPageHeight)
            .float64(QStringLiteral("PageWidth"), &T::PageWidth, &T::SetPageWidth)
            .float64(QStringLiteral("StartDate"), &T::StartDate, &T::SetStartDate, QStringLiteral("TDateTime"))
            .float64(QStringLiteral("StartTime"), &T::StartTime, &T::SetStartTime, QStringLiteral("TDateTime"))
            .integer(QStringLiteral("TotalPages"), &T::TotalPages, &T::SetTotalPages)
            .boolean(QStringLiteral("SecondScriptCall"), &T::SecondScriptCall, &T::SetSecondScriptCall)
            .build();
    return info;
}

TpgnCustomEngine::TpgnCustomEngine(IpgnReport* AReport) : FReport(AReport) {}

TpgnCustomEngine::~TpgnCustomEngine() = default;

TpgnComponent* TpgnCustomEngine::FindReportObject(const QString& Name) const
{
    // Without a report component the lookup yields nullptr instead of searching.
    TpgnComponent* report = pgnReportComponent(FReport);
    return report ? report->FindObject(Name) : nullptr;
}

void TpgnCustomEngine::ShowBandByName(const QString& BandName)
{
    // The dynamic_cast turns a missing object or a non-band object into nullptr, and that nullptr
    // is what ShowBand receives.
    ShowBand(dynamic_cast<TpgnBand*>(FindReportObject(BandName)));
}

namespace {

// Target is From or lies above it, as a parent in the object tree or as an owner: freeing Target
// frees From.
bool freesWith(const rtl::Component* Target, const rtl::Component* From)
{
    // This is a depth-first walk over both the Owner and the Parent chain. For example, with
    // Target a page and From a memo whose parent is a band on that page, it pops the memo, pushes
    // the band, pops the band, pushes the page and then matches it. Where the two chains meet, a
    // component is pushed twice, which only repeats work.
    std::vector<const rtl::Component*> above{From};
    while (!above.empty()) {
        const rtl::Component* c = above.back();
        above.pop_back();
        if (c == Target)
            return true;
        if (c->Owner())
            above.push_back(c->Owner());
        if (const auto* t = dynamic_cast<const TpgnComponent*>(c); t && t->Parent())
            above.push_back(t->Parent());
    }
    return false;
}

} // namespace

bool TpgnCustomEngine::InUse(const rtl::Component* C) const
{
    if (!C)
        return false;
    // Each entry is in use when C is the entry or lies above it. For a printed band (withObjects),
    // C is also in use when it lies inside the band, such as a memo on it.
    for (const auto& [component, withObjects] : FInUse)
        if (freesWith(C, component) || (withObjects && freesWith(component, C)))
            return true;
    // Taken-off objects are checked in both directions whatever the scope flag is. A link that
    // reads nullptr has already been freed and is skipped.
    for (const std::vector<rtl::Link<TpgnComponent>>* objects : FTakenOff)
        for (const rtl::Link<TpgnComponent>& link : *objects)
            if (const TpgnComponent* o = link.Get(); o && (freesWith(C, o) || freesWith(o, C)))
                return true;
    return false;
}

void TpgnCustomEngine::StopReport()
{
    if (FReport)
        FReport->SetTerminated(true);
}

bool TpgnCustomEngine::DoublePass() const
{
    // A missing report or missing engine options gives false.
    const TpgnEngineOptions* options = FReport ? FReport->EngineOptions() : nullptr;
    return options && options->DoublePass();
}

// ---- outline ----

const rtl::ClassInfo& TpgnCustomOutline::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnCustomOutline>(QStringLiteral("TpgnCustomOutline"), &rtl::Persistent::staticClassInfo())
            .build();
    return info;
}

TpgnCustomEngine* TpgnCustomOutline::Engine() const
{
    return FPreviewPages ? FPreviewPages->Engine() : nullptr;
}

// ---- prepared pages ----

TpgnCustomPreviewPages::~TpgnCustomPreviewPages() = default;

// ---- designer ----

TpgnCustomDesigner::TpgnCustomDesigner(QWidget* AOwner, IpgnReport* AReport, bool APreviewDesigner)
    : QWidget(AOwner, Qt::Window), FReport(AReport), FIsPreviewDesigner(APreviewDesigner)
{}

TpgnCustomDesigner::~TpgnCustomDesigner() = default;

void TpgnCustomDesigner::SetModified(bool Value)
{
    FModified = Value;
    // Only setting the flag reaches the report; clearing it leaves the report's Modified flag as
    // it was.
    if (Value && FReport)
        FReport->SetModified(true);
}

// ---- export filters ----

const rtl::ClassInfo& TpgnCustomExportFilter::staticClassInfo()
{
    using T = TpgnCustomExportFilter;
    // Each def gives the default of the property just before it. These match the field
    // initialisers: ShowDialog, UseFileCache and ShowProgress default to 1, and
    // ExportNotPrintable, OverwritePrompt and DataOnly default to 0.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnCustomExportFilter"), &rtl::Component::staticClassInfo())
            .boolean(QStringLiteral("ExportNotPrintable"), &T::ExportNotPrintable, &T::SetExportNotPrintable)
            .def(0)
            .boolean(QStringLiteral("ShowDialog"), &T::ShowDialog, &T::SetShowDialog)
            .def(1)
            .boolean(QStringLiteral("UseFileCache"), &T::UseFileCache, &T::SetUseFileCache)
            .def(1)
            .string(QStringLiteral("DefaultPath"), &T::DefaultPath, &T::SetDefaultPath)
            .boolean(QStringLiteral("ShowProgress"), &T::ShowProgress, &T::SetShowProgress)
            .def(1)
            .boolean(QStringLiteral("OverwritePrompt"), &T::OverwritePrompt, &T::SetOverwritePrompt)
            .def(0)
            .event(QStringLiteral("OnBeginExport"), &T::OnBeginExport, &T::SetOnBeginExport,
                   QStringLiteral("TNotifyEvent"))
            .float64(QStringLiteral("CreationTime"), &T::CreationTime, &T::SetCreationTime,
                     QStringLiteral("TDateTime"))
            .boolean(QStringLiteral("DataOnly"), &T::DataOnly, &T::SetDataOnly)
            .def(0)
            .string(QStringLiteral("FileName"), &T::FileName, &T::SetFileName)
            .build();
    return info;
}

TpgnCustomExportFilter::TpgnCustomExportFilter(rtl::Component* AOwner) : rtl::Component(AOwner)
{
    // This pairs with the Unregister in the destructor.
    pgnExportFilters().Register(this);
}

TpgnCustomExportFilter::TpgnCustomExportFilter(TpgnCreateNoRegister) : rtl::Component(nullptr), FNoRegister(true) {}

TpgnCustomExportFilter::~TpgnCustomExportFilter()
{
    // A filter made with CreateNoRegister was never registered, so it is not unregistered.
    if (!FNoRegister)
        pgnExportFilters().Unregister(this);
}

// ---- wizards ----

const rtl::ClassInfo& TpgnCustomWizard::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnCustomWizard>(QStringLiteral("TpgnCustomWizard"), &rtl::Component::staticClassInfo())
            .build();
    return info;
}

// A null designer leaves Report null. The wizard itself never has an owner component.
TpgnCustomWizard::TpgnCustomWizard(TpgnCustomDesigner* AOwner)
    : rtl::Component(nullptr), FDesigner(AOwner), FReport(AOwner ? AOwner->Report() : nullptr)
{}

// ---- class slots ----

namespace {

std::atomic<const TpgnCompressorClass*>& compressorSlot()
{
    // These are function-local statics, initialised on first call. Loads and stores on them are
    // atomic.
    static std::atomic<const TpgnCompressorClass*> slot{nullptr};
    return slot;
}

std::atomic<const TpgnCrypterClass*>& crypterSlot()
{
    static std::atomic<const TpgnCrypterClass*> slot{nullptr};
    return slot;
}

std::unique_ptr<QIODevice> newMemoryStream()
{
    auto buffer = std::make_unique<QBuffer>();
    // The buffer is opened for reading and writing so that a subclass can fill it and then read it
    // back.
    buffer->open(QIODevice::ReadWrite);
    return buffer;
}

} // namespace

TpgnDesignerClass& DesignerClassRef()
{
    static TpgnDesignerClass slot;
    return slot;
}

const TpgnCompressorClass* CompressorClassRef()
{
    return compressorSlot().load();
}

void SetCompressorClassRef(const TpgnCompressorClass* Value)
{
    compressorSlot().store(Value);
}

const TpgnCrypterClass* CrypterClassRef()
{
    return crypterSlot().load();
}

void SetCrypterClassRef(const TpgnCrypterClass* Value)
{
    crypterSlot().store(Value);
}

// ---- compressor ----

const rtl::ClassInfo& TpgnCustomCompressor::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnCustomCompressor>(QStringLiteral("TpgnCustomCompressor"),
                                                &rtl::Component::staticClassInfo())
            .build();
    return info;
}

// exchange installs Concrete and returns the previous class in one atomic step. When compressors
// are destroyed in reverse order of construction, each one restores the class that was installed
// before it.
TpgnCustomCompressor::TpgnCustomCompressor(rtl::Component* AOwner, const TpgnCompressorClass& Concrete)
    : rtl::Component(AOwner), FOldCompressor(compressorSlot().exchange(&Concrete))
{}

TpgnCustomCompressor::~TpgnCustomCompressor()
{
    // The stream and its temporary file are freed before the earlier class is put back.
    FreeStream();
    SetCompressorClassRef(FOldCompressor);
}

void TpgnCustomCompressor::FreeStream()
{
    // The device is released before its file is deleted.
    FStream.reset();
    if (!FTempFile.isEmpty()) {
        QFile::remove(FTempFile);
        FTempFile.clear();
    }
}

void TpgnCustomCompressor::CreateStream()
{
    FreeStream();
    const TpgnEngineOptions* options = FReport ? FReport->EngineOptions() : nullptr;
    // A memory stream is used for a template (FIsQTMFile), when there is no report or engine
    // options, or when the file cache is off.
    if (FIsQTMFile || !options || !options->UseFileCache()) {
        FStream = newMemoryStream();
        return;
    }
    FTempFile = pgnCreateTempFile(options->TempDir());
    auto file = std::make_unique<QFile>(FTempFile);
    // On failure FTempFile stays set, so a later FreeStream or the destructor still deletes the
    // file.
    if (!file->open(QIODevice::ReadWrite))
        rtl::raiseFileError("open", FTempFile, file->errorString());
    FStream = std::move(file);
}

// ---- crypter ----

const rtl::ClassInfo& TpgnCustomCrypter::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnCustomCrypter>(QStringLiteral("TpgnCustomCrypter"), &rtl::Component::staticClassInfo())
            .build();
    return info;
}

TpgnCustomCrypter::TpgnCustomCrypter(rtl::Component* AOwner, const TpgnCrypterClass& Concrete)
    : rtl::Component(AOwner)
{
    // The slot is overwritten and the earlier class is not kept.
    SetCrypterClassRef(&Concrete);
}

TpgnCustomCrypter::~TpgnCustomCrypter() = default;

void TpgnCustomCrypter::CreateStream()
{
    // Assigning a new stream frees any previous one.
    FStream = newMemoryStream();
}
