/*
 * Keeps a process-wide registry of data sets, indexed by case-folded user name, and resolves a
 * report's data-set names against it. It also implements the base data set's record cursor over a
 * counted range, references that follow a data set both by link and by name, user data sets fed by
 * host events, and database data sets with field aliases. A data set joins the registry in its
 * constructor and leaves it in its destructor. Every name change goes through StoreUserName under
 * the registry lock, so FItems and the name buckets stay in step. References share the data set's
 * name holder, so they can still report the name after the data set is freed.
 */
#include "model/pgnClass.h"

#include "model/pgnRes.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

// ---- the registry ----

namespace {

// The registry lives from its first use until pgnFreeDataSetRegistry (called at program end);
// the pointer and its guard are trivially destroyed, so data sets destroyed late in program end
// still find out safely that the registry is gone.
constinit std::mutex gRegistryHolderLock;
constinit TpgnGlobalDataSetList* gRegistry = nullptr;
// Makes sure std::atexit is registered only once, even if the registry is freed and later made
// again.
constinit bool gFreeAtExit = false;

// Reads the pointer without creating a registry; destructors use it so that a late data set does
// not bring a freed registry back.
TpgnGlobalDataSetList* existingRegistry()
{
    std::lock_guard guard(gRegistryHolderLock);
    return gRegistry;
}

} // namespace

// Creates the registry on first use. After pgnFreeDataSetRegistry, a later call makes a fresh one,
// but the exit hook is not registered a second time.
TpgnGlobalDataSetList& DataSetRegistry()
{
    std::lock_guard guard(gRegistryHolderLock);
    if (!gRegistry) {
        gRegistry = new TpgnGlobalDataSetList;
        if (!gFreeAtExit) {
            gFreeAtExit = true;
            std::atexit(pgnFreeDataSetRegistry);
        }
    }
    return *gRegistry;
}

void pgnFreeDataSetRegistry()
{
    TpgnGlobalDataSetList* registry = nullptr;
    {
        std::lock_guard guard(gRegistryHolderLock);
        // Detaches the pointer under the guard, so a second call or a late data set sees nullptr;
        // the list is deleted after the guard is released.
        registry = std::exchange(gRegistry, nullptr);
    }
    delete registry;
}

void TpgnGlobalDataSetList::Add(TpgnDataSet* DataSet)
{
    // Serials start at 1 and grow with each Add, so they record registration order; Index keeps
    // each name bucket sorted by them.
    DataSet->FSerial = ++FNextSerial;
    FItems.push_back(DataSet);
    Index(DataSet, DataSet->UserName());
}

void TpgnGlobalDataSetList::Remove(TpgnDataSet* DataSet)
{
    // A data set not found under its current name is left in FItems as well; Remove changes
    // nothing for it.
    if (Unindex(DataSet, DataSet->UserName()))
        std::erase(FItems, DataSet);
}

void TpgnGlobalDataSetList::Rename(TpgnDataSet* DataSet, const QString& OldName, const QString& NewName)
{
    // A change of case only keeps the bucket: "Orders" to "ORDERS" folds alike, so nothing moves.
    // A data set the list does not hold is never indexed.
    if (OldName.toCaseFolded() != NewName.toCaseFolded() && Unindex(DataSet, OldName))
        Index(DataSet, NewName);
}

// The pointer points into the map, so it is valid only until the next Index or Unindex; callers
// hold the registry lock while they use it.
const std::vector<TpgnDataSet*>* TpgnGlobalDataSetList::Named(const QString& Name) const
{
    const auto it = FByName.constFind(Name.toCaseFolded());
    return it == FByName.cend() ? nullptr : &it.value();
}

void TpgnGlobalDataSetList::Index(TpgnDataSet* DataSet, const QString& Name)
{
    std::vector<TpgnDataSet*>& named = FByName[Name.toCaseFolded()];
    // upper_bound by serial puts a renamed data set back at its age, not at the end. For example,
    // with serials 2 and 5 in the bucket, serial 3 goes between them.
    const auto at = std::upper_bound(named.begin(), named.end(), DataSet->FSerial,
                                     [](quint64 Serial, const TpgnDataSet* Other) { return Serial < Other->FSerial; });
    named.insert(at, DataSet);
}

bool TpgnGlobalDataSetList::Unindex(TpgnDataSet* DataSet, const QString& Name)
{
    const auto it = FByName.find(Name.toCaseFolded());
    if (it == FByName.end() || std::erase(it.value(), DataSet) == 0)
        return false; // a data set the list does not hold (one that outlived an earlier registry)
    // Empty buckets are dropped, so Named answers nullptr rather than an empty list, which
    // pgnFindDataSet treats as no match.
    if (it.value().empty())
        FByName.erase(it);
    return true;
}

// A linear search; the position is the registration order among the data sets still held.
int TpgnGlobalDataSetList::IndexOf(const TpgnDataSet* DataSet) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == DataSet)
            return static_cast<int>(i);
    return -1;
}

namespace {

const rtl::Component* reportOrNull(const rtl::Component* C)
{
    return C && C->InheritsFrom(QStringLiteral("TpgnReport")) ? C : nullptr;
}

// The first report among C's owners (its owner, that one's owner, ...); nullptr when none is one.
const rtl::Component* owningReport(const rtl::Component* C)
{
    for (const rtl::Component* owner = C->Owner(); owner; owner = owner->Owner())
        if (reportOrNull(owner))
            return owner;
    return nullptr;
}

} // namespace

// Resolution order: an empty name gives nullptr; no Report gives DataSet unchanged; no registered
// name also gives DataSet. Otherwise the first candidate bound to Report wins. Failing that, the
// first candidate that is not another report's wins (any candidate when Report is no report), and
// only then DataSet. Example: bucket [A ownerless, B of report R2, C of R] with Report R gives C;
// with report R3 it gives A; with only B and report R3 it gives DataSet.
TpgnDataSet* pgnFindDataSet(TpgnDataSet* DataSet, const QString& Name, TpgnComponent* Report)
{
    if (Name.isEmpty())
        return nullptr;
    if (!Report)
        return DataSet;
    const bool reportGiven = reportOrNull(Report) != nullptr;
    TpgnDataSetRegistryLock lock;
    const std::vector<TpgnDataSet*>* named = lock.List().Named(Name);
    if (!named)
        return DataSet;
    // The report's own data set first, wherever the registry has it: a host's or an ownerless one
    // of the same name registered earlier must not take its place.
    TpgnDataSet* other = nullptr;
    for (TpgnDataSet* candidate : *named) {
        if (candidate->FReport == Report)
            return candidate;
        if (!other && !(reportGiven && candidate->FReport))
            other = candidate;
    }
    return other ? other : DataSet;
}

// FReport is written under the lock because pgnFindDataSet reads it under the same lock from other
// threads.
void pgnSetDataSetReport(TpgnDataSet* DataSet, const rtl::Component* Report)
{
    TpgnDataSetRegistryLock lock;
    DataSet->FReport = Report;
}

// Lists only enabled data sets with a non-empty user name, in registration order, each with the
// data set as its object.
void pgnGetDataSetList(rtl::StringList& List)
{
    TpgnDataSetRegistryLock lock;
    TpgnGlobalDataSetList& list = lock.List();
    List.Clear();
    for (int i = 0; i < list.Count(); ++i) {
        TpgnDataSet* ds = list.Items(i);
        if (!ds->UserName().isEmpty() && ds->Enabled())
            List.AddObject(ds->UserName(), ds);
    }
}

// ---- TpgnDataSet ----

namespace {

// A host's event may free the data set it is called for (the report's own thread may free a data set
// at any time): it runs from a copy, which outlives the data set, and nothing of the data set is
// touched after it.
template <class Event, class... Args> void fire(const Event& Handler, Args&&... Arguments)
{
    // The handler is copied before the call, so it stays valid even if the data set it belongs to
    // is freed during the call.
    if (Handler) {
        const Event handler = Handler;
        handler(std::forward<Args>(Arguments)...);
    }
}

} // namespace

const rtl::EnumInfo& TpgnRangeBeginInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnRangeBegin"),
                                    {QStringLiteral("rbFirst"), QStringLiteral("rbCurrent")});
    return info;
}

const rtl::EnumInfo& TpgnRangeEndInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnRangeEnd"),
                                    {QStringLiteral("reLast"), QStringLiteral("reCurrent"), QStringLiteral("reCount")});
    return info;
}

const rtl::ClassInfo& TpgnDataSet::staticClassInfo()
{
    using C = TpgnDataSet;
    const QString notify = QStringLiteral("TNotifyEvent");
    // The hidden properties (OpenDataSource, CloseDataSource, OnOpen, OnClose) are published again
    // by TpgnCustomDBDataSet.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnDataSet"), &TpgnDialogComponent::staticClassInfo())
            .boolean(QStringLiteral("Enabled"), &C::Enabled, &C::SetEnabled)
            .def(1)
            .enumeration(QStringLiteral("RangeBegin"), &C::RangeBegin, &C::SetRangeBegin, TpgnRangeBeginInfo())
            .def(rbFirst)
            .enumeration(QStringLiteral("RangeEnd"), &C::RangeEnd, &C::SetRangeEnd, TpgnRangeEndInfo())
            .def(reLast)
            .integer(QStringLiteral("RangeEndCount"), &C::RangeEndCount, &C::SetRangeEndCount)
            .def(0)
            .string(QStringLiteral("UserName"), &C::UserName, &C::SetUserName)
            .event(QStringLiteral("OnCheckEOF"), &C::OnCheckEOF, &C::SetOnCheckEOF,
                   QStringLiteral("TpgnCheckEOFEvent"))
            .event(QStringLiteral("OnFirst"), &C::OnFirst, &C::SetOnFirst, notify)
            .event(QStringLiteral("OnNext"), &C::OnNext, &C::SetOnNext, notify)
            .event(QStringLiteral("OnPrior"), &C::OnPrior, &C::SetOnPrior, notify)
            .boolean(QStringLiteral("CloseDataSource"), &C::CloseDataSource, &C::SetCloseDataSource)
            .def(0)
            .hidden()
            .boolean(QStringLiteral("OpenDataSource"), &C::OpenDataSource, &C::SetOpenDataSource)
            .def(1)
            .hidden()
            .event(QStringLiteral("OnClose"), &C::OnClose, &C::SetOnClose, notify)
            .hidden()
            .event(QStringLiteral("OnOpen"), &C::OnOpen, &C::SetOnOpen, notify)
            .hidden()
            .build();
    return info;
}

TpgnDataSet::TpgnDataSet(rtl::Component* AOwner) : TpgnDialogComponent(AOwner)
{
    // The report is found before the lock is taken, so the owner chain is walked without holding
    // the registry.
    const rtl::Component* report = owningReport(this);
    TpgnDataSetRegistryLock lock;
    // The owner took the data set in before it was one: OwnersChanged tells it of later moves only.
    FReport = report;
    // The data set is registered under whatever UserName holds at this point, even an empty one.
    lock.List().Add(this);
}

void TpgnDataSet::OwnersChanged()
{
    const rtl::Component* report = owningReport(this);
    TpgnDataSetRegistryLock lock;
    // Only the report binding changes; the name index is untouched.
    FReport = report;
}

TpgnDataSet::~TpgnDataSet()
{
    EndLife();
    // A data set that outlives the registry (destroyed late in program end) has nothing to leave.
    if (TpgnGlobalDataSetList* registry = existingRegistry()) {
        // Locks through the pointer fetched without creating a registry.
        registry->Lock();
        registry->Remove(this);
        registry->Unlock();
    }
}

QString TpgnDataSet::GetDisplayText(const QString&)
{
    return QString();
}

int TpgnDataSet::GetDisplayWidth(const QString&)
{
    // The base width for any field.
    return 10;
}

TpgnFieldType TpgnDataSet::GetFieldType(const QString&)
{
    return fftNumeric;
}

rtl::Variant TpgnDataSet::GetValue(const QString&)
{
    return rtl::Variant::null();
}

void TpgnDataSet::SetUserName(const QString& Value)
{
    // A name made only of blanks is rejected with the "prInvProp" message; any other value is
    // stored untrimmed.
    if (Value.trimmed().isEmpty())
        throw rtl::Exception(pgnResources().Get(QStringLiteral("prInvProp")));
    StoreUserName(Value);
}

void TpgnDataSet::SetName(const QString& AName)
{
    TpgnDialogComponent::SetName(AName);
    // The user name follows the component name when it is empty or already equal to the new name;
    // an empty component name never replaces it.
    if (!AName.isEmpty() && (FUserName->isEmpty() || *FUserName == Name()))
        StoreUserName(Name());
}

void TpgnDataSet::StoreUserName(const QString& Value)
{
    // Other threads read the name while they search the registry, under its lock.
    TpgnDataSetRegistryLock lock;
    // The index is moved before the stored name changes, because Unindex looks the data set up
    // under OldName.
    lock.List().Rename(this, *FUserName, Value);
    *FUserName = Value;
}

void TpgnDataSet::Open()
{
    fire(FOnOpen, this);
}

void TpgnDataSet::Close()
{
    fire(FOnClose, this);
}

void TpgnDataSet::First()
{
    FRecNo = 0;
    FEof = false;
    fire(FOnFirst, this);
}

void TpgnDataSet::Next()
{
    FEof = false;
    ++FRecNo;
    // With reCount the cursor stops at the last counted record. For RangeEndCount 3, RecNo runs 0,
    // 1, 2; a Next from 2 reaches 3, steps back to 2, sets Eof and does not fire OnNext. With a
    // count of 0 the first Next leaves RecNo at -1.
    if (FRangeEnd == reCount && FRecNo >= FRangeEndCount) {
        FRecNo = FRangeEndCount - 1;
        FEof = true;
        return;
    }
    fire(FOnNext, this);
}

void TpgnDataSet::Prior()
{
    // There is no lower bound: repeated Prior calls go below 0.
    --FRecNo;
    fire(FOnPrior, this);
}

bool TpgnDataSet::Eof()
{
    bool result = false;
    if (FRangeEnd == reCount)
        result = FRecNo >= FRangeEndCount || FEof;
    // result is passed as an lvalue, so a handler that takes it by reference can change the
    // answer. For range ends other than reCount the answer is false unless the handler sets it.
    fire(FOnCheckEOF, this, result);
    return result;
}

int TpgnDataSet::FieldsCount()
{
    return 0;
}

bool TpgnDataSet::IsBlobField(const QString&)
{
    return false;
}

int TpgnDataSet::RecordCount()
{
    // The count is known only for a range from the first record to a fixed count; in every other
    // case it is 0.
    if (FRangeBegin == rbFirst && FRangeEnd == reCount)
        return FRangeEndCount;
    return 0;
}

void TpgnDataSet::AssignBlobTo(const QString&, rtl::Persistent*) {}

void TpgnDataSet::GetFieldList(rtl::StringList& List)
{
    List.Clear();
}

bool TpgnDataSet::HasField(const QString& FieldName)
{
    // Builds the whole field list on each call.
    rtl::StringList list;
    GetFieldList(list);
    return list.IndexOf(FieldName) >= 0;
}

// ---- TpgnDataSetRef ----

void TpgnDataSetRef::Link(TpgnDataSet* Value)
{
    FLink.Set(Value);
    // Shares the data set's name holder, so Name can still read the name once the data set is
    // gone.
    FUserName = Value ? Value->FUserName : nullptr;
}

void TpgnDataSetRef::SetDataSet(TpgnDataSet* Value)
{
    Link(Value);
    // FName snapshots the name as a fallback for when both the link and the holder are empty.
    FName = Value ? Value->UserName() : QString();
}

QString TpgnDataSetRef::Name() const
{
    // Order of answers: the linked data set, then the shared holder (read under the lock), then
    // FName.
    if (const TpgnDataSet* ds = DataSet())
        return ds->UserName();
    if (FUserName) {
        // A rename may still be under way in the thread that freed the data set.
        TpgnDataSetRegistryLock lock;
        return *FUserName;
    }
    return FName;
}

void TpgnDataSetRef::SetName(const QString& Value, TpgnComponent* Finder)
{
    TpgnDataSet* found = nullptr;
    // Without a Finder the current data set stays linked whatever the new name is; an empty name
    // unlinks it.
    if (!Value.isEmpty())
        found = Finder ? Finder->FindDataSet(DataSet(), Value) : DataSet();
    FName = Value;
    Link(found);
}

bool TpgnDataSetRef::BindTo(TpgnDataSet* Found)
{
    // The name is taken before relinking, so a failed lookup still keeps the old name and returns
    // false.
    FName = Name();
    Link(Found);
    return Found != nullptr;
}

bool TpgnDataSetRef::Rebind(TpgnComponent* Finder)
{
    const QString name = Name();
    // Nothing to bind, or no report to search, counts as success and leaves the reference as it
    // is.
    if (name.isEmpty() || !Finder)
        return true;
    // Passes nullptr so that a miss unlinks the reference instead of keeping the old data set.
    return BindTo(Finder->FindDataSet(nullptr, name));
}

bool TpgnDataSetRef::RebindInRegistry(TpgnComponent* Report)
{
    const QString name = Name();
    if (name.isEmpty() || !Report)
        return true;
    // Searches the registry directly, with this report's own data sets first.
    return BindTo(pgnFindDataSet(nullptr, name, Report));
}

void TpgnDataSetRef::Forget(const rtl::Component* AComponent)
{
    if (Refers(AComponent)) {
        // Keeps the name the data set had, as a freed one does.
        FName = Name();
        Link(nullptr);
    }
}

// ---- TpgnUserDataSet ----

const rtl::ClassInfo& TpgnUserDataSet::staticClassInfo()
{
    using C = TpgnUserDataSet;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnUserDataSet"), &TpgnDataSet::staticClassInfo())
            .stringList(QStringLiteral("Fields"), &C::Fields)
            .event(QStringLiteral("OnGetValue"), &C::OnGetValue, &C::SetOnGetValue,
                   QStringLiteral("TpgnGetValueEvent"))
            .event(QStringLiteral("OnNewGetValue"), &C::OnNewGetValue, &C::SetOnNewGetValue,
                   QStringLiteral("TpgnNewGetValueEvent"))
            .creatable()
            .build();
    return info;
}

TpgnUserDataSet::TpgnUserDataSet(rtl::Component* AOwner) : TpgnDataSet(AOwner) {}

rtl::Variant TpgnUserDataSet::GetValue(const QString& Index)
{
    // Both events may fire; OnNewGetValue sees the value set by OnGetValue and can overwrite it.
    rtl::Variant value = rtl::Variant::null();
    if (FOnGetValue)
        FOnGetValue(Index, value);
    if (FOnNewGetValue)
        FOnNewGetValue(this, Index, value);
    return value;
}

QString TpgnUserDataSet::GetDisplayText(const QString& Index)
{
    rtl::Variant value = rtl::Variant::null();
    if (FOnGetValue)
        FOnGetValue(Index, value);
    if (FOnNewGetValue) {
        // Unlike GetValue, the newer event starts from null here and does not see the older
        // event's value.
        value = rtl::Variant::null();
        FOnNewGetValue(this, Index, value);
    }
    return rtl::varToStr(value);
}

// ---- TpgnCustomDBDataSet ----

const rtl::ClassInfo& TpgnCustomDBDataSet::staticClassInfo()
{
    using C = TpgnCustomDBDataSet;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnCustomDBDataSet"), &TpgnDataSet::staticClassInfo())
            .publish(QStringLiteral("CloseDataSource"))
            .stringList(QStringLiteral("FieldAliases"), &C::FieldAliases)
            .publish(QStringLiteral("OpenDataSource"))
            .publish(QStringLiteral("OnClose"))
            .publish(QStringLiteral("OnOpen"))
            .build();
    return info;
}

TpgnCustomDBDataSet::TpgnCustomDBDataSet(rtl::Component* AOwner) : TpgnDataSet(AOwner)
{
    // The field list is sorted, and repeated field names are silently dropped.
    FFields.SetSorted(true);
    FFields.SetDuplicates(rtl::dupIgnore);
}

namespace {

// Field and alias of a "Field=Alias" line; false for a line without "=".
bool splitAlias(const QString& Line, QString& Field, QString& Alias)
{
    // Splits at the first "=": "A=B=C" gives field "A" and alias "B=C".
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    Field = Line.left(eq);
    Alias = Line.mid(eq + 1);
    return true;
}

} // namespace

// Uses the first matching line, ignoring case. With the line "CUST_NO=Customer",
// GetAlias("cust_no") gives "Customer" and ConvertAlias("customer") gives "CUST_NO"; a name that
// matches no line comes back unchanged.
QString TpgnCustomDBDataSet::GetAlias(const QString& Name) const
{
    QString field, alias;
    for (int i = 0; i < FAliases.Count(); ++i)
        if (splitAlias(FAliases.Strings(i), field, alias) && field.compare(Name, Qt::CaseInsensitive) == 0)
            return alias;
    return Name;
}

QString TpgnCustomDBDataSet::ConvertAlias(const QString& Name) const
{
    QString field, alias;
    for (int i = 0; i < FAliases.Count(); ++i)
        if (splitAlias(FAliases.Strings(i), field, alias) && alias.compare(Name, Qt::CaseInsensitive) == 0)
            return field;
    return Name;
}

// Counts by building the full field list on each call.
int TpgnCustomDBDataSet::FieldsCount()
{
    rtl::StringList list;
    GetFieldList(list);
    return list.Count();
}

// ---- TpgnDBComponents, TpgnCustomDatabase ----

const rtl::ClassInfo& TpgnDBComponents::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnDBComponents>(QStringLiteral("TpgnDBComponents"), &rtl::Component::staticClassInfo())
            .build();
    return info;
}

const rtl::ClassInfo& TpgnCustomDatabase::staticClassInfo()
{
    static const rtl::ClassInfo info = rtl::ClassBuilder<TpgnCustomDatabase>(
                                           QStringLiteral("TpgnCustomDatabase"), &TpgnDialogComponent::staticClassInfo())
                                           .build();
    return info;
}
