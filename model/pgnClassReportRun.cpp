// Building, showing, printing and designing a report.

#include "model/pgnClass.h"

#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterStatements.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

QString messageOf(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const rtl::Exception*>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

// The report saved before a build, loaded back after it.
class TSnapshot
{
public:
    TSnapshot(TpgnReport& Report, bool InFile) : FReport(Report)
    {
        if (InFile) {
            FFileName = pgnCreateTempFile(Report.EngineOptions()->TempDir());
            auto file = std::make_unique<QFile>(FFileName);
            if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
                rtl::raiseFileError("create", FFileName, file->errorString());
            FStream = std::move(file);
        } else {
            auto buffer = std::make_unique<QBuffer>();
            buffer->open(QIODevice::ReadWrite);
            FStream = std::move(buffer);
        }
        Report.SaveToStream(*FStream, true, false);
    }
    ~TSnapshot()
    {
        FStream.reset();
        if (!FFileName.isEmpty())
            QFile::remove(FFileName);
    }
    TSnapshot(const TSnapshot&) = delete;
    TSnapshot& operator=(const TSnapshot&) = delete;

    void Restore()
    {
        FStream->seek(0);
        FReport.LoadFromStream(*FStream);
    }

private:
    TpgnReport& FReport;
    QString FFileName;
    std::unique_ptr<QIODevice> FStream;
};

// The data sets in the report's tree, and those the report or one of its objects owns, are the host's
// objects (their classes and host events are no part of a template), so the snapshot neither writes
// nor makes them again: they stay the same objects through a build. While the snapshot is written
// they only leave the tree, which is what the writer walks: leaving the report as owner tells every
// object of the report that the data set goes, and bands and views would then build without it.
// While the snapshot is loaded back they also leave the report, or the object, that owns them, so
// that the loading frees none of them (freeing a page frees what it owns); a host's owner keeps
// them. Meanwhile the report's own stay its own for every thread's searches: the loaded objects find
// them by name before any other data set of that name, and no other report takes them.
class THostDataSets
{
public:
    explicit THostDataSets(TpgnReport& Report) : FReport(Report)
    {
        std::vector<TpgnDataSet*> found;
        auto keep = [&found](rtl::Component* C) {
            if (auto* ds = dynamic_cast<TpgnDataSet*>(C); ds && std::find(found.begin(), found.end(), ds) == found.end())
                found.push_back(ds);
        };
        const std::vector<TpgnComponent*> all = Report.AllObjects();
        for (TpgnComponent* c : all)
            keep(c);
        // A data set handed to the report or to one of its objects (InsertComponent) may stand
        // outside the tree.
        for (int i = 0; i < Report.ComponentCount(); ++i)
            keep(Report.Components(i));
        for (TpgnComponent* c : all)
            for (int i = 0; i < c->ComponentCount(); ++i)
                keep(c->Components(i));
        for (TpgnDataSet* ds : found)
            FKept.emplace_back(ds, ds->Parent() != nullptr);
    }

    // Out of the tree while the snapshot is written.
    void Detach()
    {
        for (TKept& k : FKept)
            k.Leave(FReport, false);
    }
    // Back in their places.
    void Attach() { ReturnToParents(false); }

    // Out of the tree and of their owners in the report while the snapshot is loaded; the report
    // forgets the items that named them, so those are kept.
    void DetachForReload()
    {
        FItems = items(*FReport.DataSets());
        FEnabledItems = items(*FReport.EnabledDataSets());
        for (TKept& k : FKept)
            k.Leave(FReport, true);
    }
    // Back with their owners and under the loaded object of their parent's name (else the report),
    // and the items with them.
    void AttachAfterReload()
    {
        for (TKept& k : FKept)
            if (TpgnDataSet* ds = k.DataSet.DataSet(); ds && k.Owned) // else freed by the build, in this thread
                loaded(k.OwnerName, ds)->InsertComponent(ds);
        ReturnToParents(true);
        restore(*FReport.DataSets(), FItems);
        restore(*FReport.EnabledDataSets(), FEnabledItems);
    }

private:
    // Each under its parent (Reloaded: the loaded object of its parent's name) at the place it left.
    // The last to leave goes back first, so each place is counted among the siblings it left: in
    // the order they left, two of one parent changed places at every build, and so did what the
    // saved template holds first.
    void ReturnToParents(bool Reloaded)
    {
        for (auto k = FKept.rbegin(); k != FKept.rend(); ++k)
            if (TpgnDataSet* ds = k->DataSet.DataSet(); ds && k->Parent) {
                if (Reloaded)
                    k->Parent = loaded(k->ParentName, ds);
                ds->SetParent(k->Parent);
                k->Parent->SetChildIndex(ds, k->Index);
            }
    }

    // One data set and where it was; a build may have moved it, so each leaving notes it anew.
    struct TKept
    {
        TKept(TpgnDataSet* D, bool Tree) : InTree(Tree) { DataSet.SetDataSet(D); }

        TpgnDataSetRef DataSet;
        bool InTree;                     // when the build began
        TpgnComponent* Parent = nullptr; // nullptr: outside the tree
        int Index = 0;       // among the parent's objects
        QString ParentName;  // empty for the report
        bool Owned = false;  // by the report or one of its objects, else the host's
        QString OwnerName;   // empty for the report

        void Leave(TpgnReport& Report, bool Owners)
        {
            TpgnDataSet* ds = DataSet.DataSet();
            if (!ds)
                return;
            Parent = ds->Parent();
            if (!Parent && InTree) // taken out by the build's script
                Parent = &Report;
            if (Parent) {
                const std::vector<TpgnComponent*>& siblings = Parent->Objects();
                Index = static_cast<int>(std::find(siblings.begin(), siblings.end(), ds) - siblings.begin());
                ParentName = Parent == &Report ? QString() : Parent->Name();
                ds->SetParent(nullptr);
            }
            rtl::Component* owner = ds->Owner();
            auto* ownerObject = dynamic_cast<TpgnComponent*>(owner);
            Owned = owner == &Report || (ownerObject && ownerObject->Report() == &Report);
            OwnerName = owner == &Report || !ownerObject ? QString() : ownerObject->Name();
            if (!Owners || !Owned)
                return;
            // In one step for the searches of other threads, which never see it nobody's.
            TpgnDataSetRegistryLock lock;
            owner->RemoveComponent(ds);
            pgnSetDataSetReport(ds, &Report);
        }
    };

    // The loaded object of that name (not the data set itself), else the report.
    TpgnComponent* loaded(const QString& Name, const TpgnDataSet* DataSet)
    {
        TpgnComponent* found = Name.isEmpty() ? nullptr : FReport.FindObject(Name);
        return found && found != DataSet ? found : &FReport;
    }

    // The items as they were, apart from their list.
    using TItems = std::vector<std::unique_ptr<TpgnDataSetItem>>;

    static TItems items(TpgnReportDataSets& List)
    {
        TItems result;
        for (int i = 0; i < List.Count(); ++i) {
            result.push_back(std::make_unique<TpgnDataSetItem>());
            result.back()->Assign(List.Items(i));
        }
        return result;
    }
    // As they were: an item whose data set went during the build keeps its name. The kept items are
    // copied, never read through their data sets, and no name is looked up.
    static void restore(TpgnReportDataSets& List, const TItems& Items)
    {
        List.Clear();
        for (const std::unique_ptr<TpgnDataSetItem>& kept : Items)
            List.Add(nullptr)->Assign(kept.get());
    }

    TpgnReport& FReport;
    std::vector<TKept> FKept;
    TItems FItems;
    TItems FEnabledItems;
};

// What every named reference was bound to as the build began, and what every link to a component
// outside the report read then. The reload after the build gives each of them that back: a data-set
// reference its data set, or nil with its name when that data set went during the build, since the
// loading's own look-ups by name must not bind it behind the host's back to another data set of the
// name; a link its component, or nil when that went during the build, since the snapshot names only
// what is in the report (a link inside it is found again by the loading, by name). The loaded
// holder of such a link is found by its place (TPlace), named or not.
class TBuildBindings
{
public:
    explicit TBuildBindings(TpgnReport& Report) : FReport(Report)
    {
        Report.ForEachDataSetRef([this](TpgnDataSetRef& Ref, TpgnComponent*, bool) {
            if (!Ref.Name().isEmpty() && !find(Ref.Name()))
                FBound.push_back(Ref);
        });
        std::vector<TpgnComponent*> objects{&Report};
        const std::vector<TpgnComponent*>& all = Report.AllObjects();
        objects.insert(objects.end(), all.begin(), all.end());
        for (TpgnComponent* object : objects) {
            const std::vector<rtl::Persistent*> holders = holdersOf(*object);
            std::optional<TPlace> place; // found once the object holds a link outside
            for (size_t i = 0; i < holders.size(); ++i)
                for (const rtl::PropInfo* prop : linkProperties(holders[i]->classInfo())) {
                    auto* target = dynamic_cast<rtl::Component*>(prop->GetObj(*holders[i]));
                    auto* inTree = dynamic_cast<TpgnComponent*>(target);
                    if (!target || (inTree && (inTree == &Report || inTree->Report() == &Report)))
                        continue;
                    if (!place)
                        place = placeOf(*object);
                    if (place->Found)
                        FLinks.push_back({*place, i, prop, rtl::Link<rtl::Component>(target)});
                }
        }
    }

    void Restore()
    {
        FReport.ForEachDataSetRef([this](TpgnDataSetRef& Ref, TpgnComponent*, bool) {
            if (const TpgnDataSetRef* bound = Ref.Name().isEmpty() ? nullptr : find(Ref.Name()))
                Ref.BindTo(bound->DataSet());
        });
        for (const TLink& link : FLinks) {
            TpgnComponent* object = located(link.Object);
            if (!object)
                continue;
            const std::vector<rtl::Persistent*> holders = holdersOf(*object);
            if (link.Holder < holders.size() && linkProperties(holders[link.Holder]->classInfo()).contains(link.Prop))
                link.Prop->SetObj(*holders[link.Holder], link.Target.Get());
        }
    }

private:
    // Where an object of the report stands, so that the loaded one in its place is found again:
    // the nearest object of the parent chain (itself included) that has a name (empty for the
    // report), then the place among the children at each step down from there. A host's object
    // made without a name has no other mark, and the snapshot keeps the order of every object's
    // children. Places skip the dialog components (the data sets among them, which the snapshot
    // leaves out) and data pages: the reload's data page, made first among the pages where there
    // was none, takes every dialog component in.
    struct TPlace
    {
        bool Found = false; // an object in a data page or a dialog component has no place
        QString Anchor;
        std::vector<int> Steps;
        const rtl::ClassInfo* Class = nullptr;
    };

    // A link to a component outside the report: the object's place, the holder among its own
    // (holdersOf) and the property.
    struct TLink
    {
        TPlace Object;
        size_t Holder;
        const rtl::PropInfo* Prop;
        rtl::Link<rtl::Component> Target;
    };

    static bool placeless(const TpgnComponent* C)
    {
        return dynamic_cast<const TpgnDialogComponent*>(C) || dynamic_cast<const TpgnDataPage*>(C);
    }

    TPlace placeOf(TpgnComponent& Object) const
    {
        TPlace place;
        place.Class = &Object.classInfo();
        TpgnComponent* c = &Object;
        for (; c != &FReport && c->Name().isEmpty(); c = c->Parent()) {
            TpgnComponent* parent = c->Parent();
            if (!parent || placeless(c))
                return place;
            int index = 0;
            for (TpgnComponent* sibling : parent->Objects()) {
                if (sibling == c)
                    break;
                if (!placeless(sibling))
                    ++index;
            }
            place.Steps.insert(place.Steps.begin(), index);
        }
        place.Found = true;
        place.Anchor = c == &FReport ? QString() : c->Name();
        return place;
    }

    // The object at Place in the loaded report, if one of its class stands there.
    TpgnComponent* located(const TPlace& Place) const
    {
        TpgnComponent* c = Place.Anchor.isEmpty() ? &FReport : FReport.FindObject(Place.Anchor);
        for (const int step : Place.Steps) {
            if (!c)
                return nullptr;
            TpgnComponent* at = nullptr;
            int index = 0;
            for (TpgnComponent* child : c->Objects())
                if (!placeless(child) && index++ == step) {
                    at = child;
                    break;
                }
            c = at;
        }
        return c && &c->classInfo() == Place.Class ? c : nullptr;
    }

    const TpgnDataSetRef* find(const QString& Name) const
    {
        for (const TpgnDataSetRef& bound : FBound)
            if (bound.Name().compare(Name, Qt::CaseInsensitive) == 0)
                return &bound;
        return nullptr;
    }

    // The object itself, then what it keeps that links (GetLinkHolders).
    static std::vector<rtl::Persistent*> holdersOf(TpgnComponent& Object)
    {
        std::vector<rtl::Persistent*> holders{&Object};
        Object.GetLinkHolders(holders);
        return holders;
    }

    // The published component properties of a class, apart from data sets, whose references keep a
    // name and are given back by it.
    const QList<const rtl::PropInfo*>& linkProperties(const rtl::ClassInfo& Class)
    {
        auto it = FLinkProperties.find(&Class);
        if (it == FLinkProperties.end()) {
            QList<const rtl::PropInfo*> props;
            for (const rtl::PropInfo* p : Class.Properties())
                if (p->Kind == rtl::PropKind::Component && p->SetObj && p->Class &&
                    !p->Class->InheritsFrom(TpgnDataSet::staticClassInfo()))
                    props << p;
            it = FLinkProperties.insert(&Class, props);
        }
        return it.value();
    }

    TpgnReport& FReport;
    std::vector<TpgnDataSetRef> FBound;
    std::vector<TLink> FLinks;
    QHash<const rtl::ClassInfo*, QList<const rtl::PropInfo*>> FLinkProperties;
};

} // namespace

bool TpgnReport::PrepareReport(bool ClearLastReport)
{
    struct BuildingFlag
    {
        bool& Flag;
        bool Old;
        ~BuildingFlag() { Flag = Old; }
    } building{FBuilding, std::exchange(FBuilding, true)};
    if (ClearLastReport && FPreviewPages)
        FPreviewPages->Clear();
    FErrors.Clear();
    FTerminated = false;
    // A stop the last build gave its event procedures ends with it: the main block, which would
    // clear it when it runs, may be empty, and waits that ask the scripts above them would end at
    // once in this build.
    if (FScript) {
        FScript->SetTerminated(false);
        FScript->SetExitCalled(false);
    }
    bool result = false;

    // Names are bound here, where the host sees it, as a load of the template would bind them; the
    // reload after the build gives every reference back what it was bound to here.
    for (const QString& name : BindDataSetNames())
        FErrors.Add(rtl::Format(pgnResources().Get(QStringLiteral("clDSNotExist")), {rtl::Variant(name)}));
    // A data set the build's script or a host's event frees (or takes out of the list) while a
    // record of it is in hand: its fields read empty to the end of the build, not as unknown names.
    struct BuildNames
    {
        QStringList& Names;
        QStringList Old;
        ~BuildNames() { Names = std::move(Old); }
    } buildNames{FBuildDataSetNames, std::exchange(FBuildDataSetNames, {})};
    for (int i = 0; i < FDataSets->Count(); ++i)
        if (const TpgnDataSet* ds = FDataSets->Items(i)->DataSet())
            FBuildDataSetNames << ds->UserName();

    if (FErrors.Count() == 0) {
        const QString password = FReportOptions->Password();
        std::unique_ptr<TSnapshot> snapshot;
        int splicingLine = FPrintOptions->SplicingLine();
        THostDataSets hostDataSets(*this);
        std::optional<TBuildBindings> bindings; // only a build that reloads the report needs them
        try {
            if (FEngineOptions->DestroyForms()) {
                bindings.emplace(*this);
                FReportOptions->SetPassword(QString());
                hostDataSets.Detach();
                try {
                    snapshot = std::make_unique<TSnapshot>(*this, FEngineOptions->UseFileCache());
                } catch (...) {
                    hostDataSets.Attach();
                    throw;
                }
                hostDataSets.Attach();
            }
        } catch (const std::exception& e) {
            // Without its snapshot the build would change the report for good.
            FReportOptions->SetPassword(password);
            FErrors.Add(messageOf(e));
        }

        if (FErrors.Count() == 0) {
            if (FOnBeginDoc)
                FOnBeginDoc(this);
            try {
                if (PrepareScript()) {
                    if (FOnAfterScriptCompile)
                        FOnAfterScriptCompile(this);
                    if (Script()->Statement() && Script()->Statement()->Count() > 0)
                        Script()->Execute();
                    bool built = false;
                    if (!FTerminated) {
                        if (FEngine)
                            built = FEngine->Run();
                        else
                            FErrors.Add(QStringLiteral("The report has no band engine to build it"));
                    }
                    if (built) {
                        if (FOnEndDoc)
                            FOnEndDoc(this);
                        result = true;
                    } else if (FPreviewFormWindow) {
                        FPreviewFormWindow->close();
                    }
                }
            } catch (const std::exception& e) {
                FErrors.Add(messageOf(e));
            }
        }

        if (snapshot) {
            // Loading clears the error list: what the build gathered is put back afterwards.
            const rtl::StringList errors = FErrors;
            FReloading = true;
            hostDataSets.DetachForReload();
            try {
                snapshot->Restore();
            } catch (...) {
                hostDataSets.AttachAfterReload();
                FReloading = false;
                throw;
            }
            hostDataSets.AttachAfterReload();
            bindings->Restore();
            FReloading = false;
            FReportOptions->SetPassword(password);
            FPrintOptions->SetSplicingLine(splicingLine);
            snapshot.reset();
            FErrors.Assign(errors);
        }
    }

    if (FErrors.Count() > 0) {
        result = false;
        pgnCommonErrorHandler(this, pgnResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                                        FErrors.Text());
    }
    return result;
}

void TpgnReport::ShowReport(bool ClearLastReport)
{
    if (ClearLastReport && FPreviewPages)
        FPreviewPages->Clear();
    if (FOldStyleProgress) {
        if (PrepareReport(false))
            ShowPreparedReport();
    } else {
        FTimer->start();
        ShowPreparedReport();
    }
}

void TpgnReport::OnTimer()
{
    FTimer->stop();
    // Nobody is there to catch what the build raises (an error handler that re-raises): it must not
    // cross Qt's event dispatch, so it is shown as an error.
    try {
        PrepareReport(false);
    } catch (const std::exception& e) {
        pgnErrorMsg(messageOf(e));
    }
}

void TpgnReport::ShowPreparedReport()
{
    FPreviewForm = nullptr;
    FPreviewFormWindow = nullptr;
    if (FPreview) {
        FPreview->SetReport(this);
        FPreview->SetPreviewPages(FPreviewPages.get());
        FPreview->Init();
        return;
    }
    const TpgnPreviewWindowClass& windowClass = PreviewWindowClassRef();
    if (!windowClass.Create)
        return;
    IpgnPreviewWindow* form = windowClass.Create();
    if (!form)
        return;
    FPreviewForm = form;
    FPreviewFormWindow = form->Window();
    QPointer<QWidget> window = FPreviewFormWindow;
    TpgnCustomPreview* preview = form->Preview();
    if (preview) {
        preview->SetReport(this);
        preview->SetPreviewPages(FPreviewPages.get());
    }
    FPreview = preview;
    form->Init();
    if (FOnPreview)
        FOnPreview(this);
    if (!window)
        return;
    if (FPreviewOptions->Modal()) {
        form->ShowModal();
        delete window.data();
        FPreviewForm = nullptr;
        FPreviewFormWindow = nullptr;
    } else {
        std::erase_if(FShownPreviews, [](const TShownPreview& s) { return !s.Window; });
        FShownPreviews.push_back({window, preview});
        form->ShowAndFreeOnClose();
    }
}

bool TpgnReport::Print()
{
    return FPreviewPages ? FPreviewPages->Print() : false;
}

bool TpgnReport::Export(TpgnCustomExportFilter* Filter)
{
    return FPreviewPages ? FPreviewPages->Export(Filter) : false;
}

void TpgnReport::SetPreview(TpgnCustomPreview* Value)
{
    if (FPreview && !Value) {
        FPreview->SetReport(nullptr);
        FPreview->SetPreviewPages(nullptr);
        FPreviewForm = nullptr;
        FPreviewFormWindow = nullptr;
    }
    FPreview = Value;
    if (Value) {
        Value->SetReport(this);
        Value->SetPreviewPages(FPreviewPages.get());
        Value->Init();
    }
}

IpgnPreviewWindow* TpgnReport::PreviewForm() const
{
    if (FPreviewFormWindow)
        return FPreviewForm;
    const TpgnPreviewWindowClass& windowClass = PreviewWindowClassRef();
    if (FPreview && windowClass.WindowOf)
        return windowClass.WindowOf(FPreview.data());
    return nullptr;
}

void TpgnReport::SetProgressMessage(const QString& Value, bool IsHint)
{
    if (FEngineOptions->EnableThreadSafe())
        return;
    if (FOldStyleProgress && FEngine && FEngine->Running() && FShowProgress && FProgress)
        FProgress->SetMessage(Value);
    if (IpgnPreviewWindow* form = PreviewForm())
        form->SetMessageText(Value, IsHint);
    AppHandleMessage();
}

// ---- the designer ----

void TpgnReport::DesignReport(bool Modal, bool MDIChild)
{
    (void)MDIChild;
    const TpgnDesignerClass makeDesigner = DesignerClassRef();
    if (FDesigner || !makeDesigner)
        return;
    ClearScriptItems();
    for (TpgnComponent* c : std::vector<TpgnComponent*>(AllObjects()))
        if (auto* db = dynamic_cast<TpgnCustomDBDataSet*>(c))
            db->BeforeStartReport();
    FModified = false;
    std::unique_ptr<TpgnCustomDesigner> designer = makeDesigner(nullptr, this, false);
    if (!designer)
        return;
    FDesigner = designer.get();
    FOwnsDesigner = !Modal;
    designer->FormShow(designer.get());
    if (Modal) {
        pgnShowWindowModal(*designer);
        designer.reset();
        AppHandleMessage();
        FDesigner = nullptr;
    } else {
        designer->setAttribute(Qt::WA_DeleteOnClose);
        designer.release()->show();
    }
}

bool TpgnReport::DesignPreviewPage()
{
    if (FDesigner) {
        FDesigner->activateWindow();
        return false;
    }
    const TpgnDesignerClass makeDesigner = DesignerClassRef();
    if (!makeDesigner)
        return false;
    std::unique_ptr<TpgnCustomDesigner> designer = makeDesigner(nullptr, this, true);
    if (!designer)
        return false;
    FDesigner = designer.get();
    FOwnsDesigner = false;
    designer->FormShow(designer.get());
    pgnShowWindowModal(*designer);
    designer.reset();
    FDesigner = nullptr;
    return FModified;
}
