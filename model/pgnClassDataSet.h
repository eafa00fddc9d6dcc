#pragma once

// Data sets: the navigation and field-access contract that data bands and pages repeat over, the
// user data set fed by host events, the bases of data-access components, and the process-wide
// registry through which reports find data sets by their user name.

#include "model/pgnClassCore.h"
#include "model/pgnClassDialog.h"
#include "rtl/Link.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

enum TpgnRangeBegin
{
    rbFirst,
    rbCurrent
};
const rtl::EnumInfo& TpgnRangeBeginInfo();

enum TpgnRangeEnd
{
    reLast,
    reCurrent,
    reCount
};
const rtl::EnumInfo& TpgnRangeEndInfo();

enum TpgnFieldType
{
    fftNumeric,
    fftString,
    fftBoolean
};

using TpgnNotifyHostEvent = std::function<void(rtl::Persistent* Sender)>;
// May set Eof to report the end of the data.
using TpgnCheckEOFEvent = std::function<void(rtl::Persistent* Sender, bool& Eof)>;
using TpgnGetValueEvent = std::function<void(const QString& VarName, rtl::Variant& Value)>;
using TpgnNewGetValueEvent = std::function<void(rtl::Persistent* Sender, const QString& VarName, rtl::Variant& Value)>;

// The source of records of a data band or page. The base keeps the record number and a counted
// range itself and calls host events so that a host can move a cursor of its own. Every data set
// is in the registry from its construction to its destruction.
//
// A data set may be freed at any time by whoever owns it (a report, a host, nobody), in any thread:
// every reference the report classes keep (TpgnDataSetRef) then reads nil and keeps the name. One
// rule is the host's: while a report is being prepared, loaded or saved, a data set that report
// lists or binds is freed only in that report's own thread (its script, an event, the thread's
// code before or after), never in another thread meanwhile, because the build reads and drives it
// without a lock.
//
// Published: Enabled, RangeBegin, RangeEnd, RangeEndCount, UserName, OnCheckEOF, OnFirst, OnNext,
// OnPrior.
class TpgnDataSet : public TpgnDialogComponent
{
    RTL_DECLARE_CLASS(TpgnDataSet)
public:
    explicit TpgnDataSet(rtl::Component* AOwner);
    ~TpgnDataSet() override;

    // Field access; Index is a field name.
    virtual QString GetDisplayText(const QString& Index);
    virtual int GetDisplayWidth(const QString& Index);
    virtual TpgnFieldType GetFieldType(const QString& Index);
    virtual rtl::Variant GetValue(const QString& Index);
    // Raises with the text of "prInvProp" for an empty or blank name and keeps the old one; any
    // other name is stored as given.
    virtual void SetUserName(const QString& Value);
    virtual void Initialize() {}
    virtual void Finalize() {}
    virtual void Open();
    virtual void Close();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
    virtual int FieldsCount();
    virtual bool IsBlobField(const QString& FieldName);
    // RangeEndCount for the range from the first record to a count, otherwise 0.
    virtual int RecordCount();
    virtual void AssignBlobTo(const QString& FieldName, rtl::Persistent* Obj);
    virtual void GetFieldList(rtl::StringList& List);

    // GetFieldList holds FieldName (case ignored).
    bool HasField(const QString& FieldName);

    // A first component name becomes the user name too; later renames keep the user name.
    void SetName(const QString& AName) override;

    bool CloseDataSource() const { return FCloseDataSource; }
    void SetCloseDataSource(bool Value) { FCloseDataSource = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool OpenDataSource() const { return FOpenDataSource; }
    void SetOpenDataSource(bool Value) { FOpenDataSource = Value; }
    TpgnRangeBegin RangeBegin() const { return FRangeBegin; }
    void SetRangeBegin(TpgnRangeBegin Value) { FRangeBegin = Value; }
    TpgnRangeEnd RangeEnd() const { return FRangeEnd; }
    void SetRangeEnd(TpgnRangeEnd Value) { FRangeEnd = Value; }
    int RangeEndCount() const { return FRangeEndCount; }
    void SetRangeEndCount(int Value) { FRangeEndCount = Value; }
    // The report that last initialised the data set for a build; nullptr once that report is freed.
    TpgnComponent* ReportRef() const { return FReportRef.Get(); }
    void SetReportRef(TpgnComponent* Value) { FReportRef.Set(Value); }
    const QString& UserName() const { return *FUserName; }
    bool Initialized() const { return FInitialized; }
    void SetInitialized(bool Value) { FInitialized = Value; }
    int RecNo() const { return FRecNo; }

    const TpgnCheckEOFEvent& OnCheckEOF() const { return FOnCheckEOF; }
    void SetOnCheckEOF(const TpgnCheckEOFEvent& Value) { FOnCheckEOF = Value; }
    const TpgnNotifyHostEvent& OnFirst() const { return FOnFirst; }
    void SetOnFirst(const TpgnNotifyHostEvent& Value) { FOnFirst = Value; }
    const TpgnNotifyHostEvent& OnNext() const { return FOnNext; }
    void SetOnNext(const TpgnNotifyHostEvent& Value) { FOnNext = Value; }
    const TpgnNotifyHostEvent& OnPrior() const { return FOnPrior; }
    void SetOnPrior(const TpgnNotifyHostEvent& Value) { FOnPrior = Value; }
    const TpgnNotifyHostEvent& OnOpen() const { return FOnOpen; }
    void SetOnOpen(const TpgnNotifyHostEvent& Value) { FOnOpen = Value; }
    const TpgnNotifyHostEvent& OnClose() const { return FOnClose; }
    void SetOnClose(const TpgnNotifyHostEvent& Value) { FOnClose = Value; }

protected:
    void OwnersChanged() override;

private:
    bool FCloseDataSource = false;
    // Other threads read it while they list the registry (pgnGetDataSetList): a flag alone, so an
    // atomic where the user name needs the registry's lock.
    std::atomic<bool> FEnabled = true;
    bool FEof = false;
    bool FOpenDataSource = true;
    TpgnRangeBegin FRangeBegin = rbFirst;
    TpgnRangeEnd FRangeEnd = reLast;
    int FRangeEndCount = 0;
    rtl::Link<TpgnComponent> FReportRef;
    // References keep the cell, so a freed data set's holders still know the name it had last.
    // Written under the registry's lock, which other threads' searches hold while they read it.
    std::shared_ptr<QString> FUserName = std::make_shared<QString>();
    TpgnCheckEOFEvent FOnCheckEOF;
    TpgnNotifyHostEvent FOnFirst;
    TpgnNotifyHostEvent FOnNext;
    TpgnNotifyHostEvent FOnPrior;
    TpgnNotifyHostEvent FOnOpen;
    TpgnNotifyHostEvent FOnClose;
    bool FInitialized = false;
    int FRecNo = 0;

    // Written under the registry's lock (StoreUserName).
    void StoreUserName(const QString& Value);

    friend class TpgnDataSetRef;
    friend class TpgnGlobalDataSetList;
    friend TpgnDataSet* pgnFindDataSet(TpgnDataSet*, const QString&, TpgnComponent*);
    friend void pgnSetDataSetReport(TpgnDataSet*, const rtl::Component*);
    // The report whose own data set this is, for the searches of every report's thread: the first
    // report among its owners, kept as it or any owner between moves (OwnersChanged), and still
    // that report while a build reloads it with its data sets taken out (see pgnSetDataSetReport).
    // Read and written under the registry's lock only; the owners themselves are read only by the
    // thread that moves them.
    const rtl::Component* FReport = nullptr;
    // The order the registry took it in, which its index keeps (set by the registry, under its lock).
    quint64 FSerial = 0;
};

// A reference to a data set by object and by user name, as data bands, pages, views, the report and
// its lists keep one: a link (rtl::Link) and the name. It reads nil once the data set is freed,
// whoever owned it and in whichever thread, without touching it; the name stays.
class TpgnDataSetRef
{
public:
    // The data set; nullptr when none is set or the one set has been freed.
    TpgnDataSet* DataSet() const { return FLink.Get(); }
    // Stores the data set and takes its user name (empty for nullptr).
    void SetDataSet(TpgnDataSet* Value);
    // The data set's user name; the name it had last once it is freed; else the stored name.
    QString Name() const;
    // Stores the name and the data set Finder's look-up (TpgnComponent::FindDataSet) gives for it;
    // an empty name clears the data set, and without a finder the data set stays.
    void SetName(const QString& Value, TpgnComponent* Finder);
    // Binds the name as a load does (Finder's look-up, the data set set so far left out of it):
    // true when a data set has it, or when there is no name; else the reference reads nil and
    // keeps the name.
    bool Rebind(TpgnComponent* Finder);
    // The same with the registry's search on behalf of Report (pgnFindDataSet).
    bool RebindInRegistry(TpgnComponent* Report);
    // Binds Found, keeping the name when it is nullptr; true when Found is set.
    bool BindTo(TpgnDataSet* Found);
    // A data set was set and has been freed since.
    bool Freed() const { return FLink.Freed(); }
    // The data set set was AComponent, freed or not: compares addresses only, so a removal notice
    // sent while the data set is being destroyed still finds it.
    bool Refers(const rtl::Component* AComponent) const { return FLink.Refers(AComponent); }
    // A removal notice: drops the data set when it is AComponent, keeping the name.
    void Forget(const rtl::Component* AComponent);

private:
    void Link(TpgnDataSet* Value);

    rtl::Link<TpgnDataSet> FLink;
    std::shared_ptr<const QString> FUserName; // the linked data set's name cell
    QString FName; // the name given, for a reference without a data set
};

// A data set whose fields are a list of names and whose values come from host events. Publishes
// Fields, OnGetValue, OnNewGetValue besides what TpgnDataSet publishes.
class TpgnUserDataSet : public TpgnDataSet
{
    RTL_DECLARE_CLASS(TpgnUserDataSet)
public:
    explicit TpgnUserDataSet(rtl::Component* AOwner);

    rtl::StringList& Fields() { return FFields; }
    void SetFields(const rtl::StringList& Value) { FFields.Assign(Value); }
    const TpgnGetValueEvent& OnGetValue() const { return FOnGetValue; }
    void SetOnGetValue(const TpgnGetValueEvent& Value) { FOnGetValue = Value; }
    const TpgnNewGetValueEvent& OnNewGetValue() const { return FOnNewGetValue; }
    void SetOnNewGetValue(const TpgnNewGetValueEvent& Value) { FOnNewGetValue = Value; }

    // Null, then OnGetValue, then OnNewGetValue (the later one wins).
    rtl::Variant GetValue(const QString& Index) override;
    // Each event with a fresh Null; the last value set as text (Null gives the empty text).
    QString GetDisplayText(const QString& Index) override;
    int FieldsCount() override { return FFields.Count(); }
    void GetFieldList(rtl::StringList& List) override { List.Assign(FFields); }

private:
    rtl::StringList FFields;
    TpgnGetValueEvent FOnGetValue;
    TpgnNewGetValueEvent FOnNewGetValue;
};

// The base of data-access data sets: field aliases ("Field=Alias" lines). Publishes FieldAliases,
// CloseDataSource, OpenDataSource, OnClose and OnOpen besides what TpgnDataSet publishes.
class TpgnCustomDBDataSet : public TpgnDataSet
{
    RTL_DECLARE_CLASS(TpgnCustomDBDataSet)
public:
    explicit TpgnCustomDBDataSet(rtl::Component* AOwner);

    rtl::StringList& FieldAliases() { return FAliases; }
    void SetFieldAliases(const rtl::StringList& Value) { FAliases.Assign(Value); }
    // The field name whose alias is Name (case ignored), else Name.
    QString ConvertAlias(const QString& Name) const;
    // The alias of the field Name (case ignored), else Name.
    QString GetAlias(const QString& Name) const;
    // The number of names GetFieldList yields.
    int FieldsCount() override;

protected:
    // Sorted, duplicates ignored: for subclasses.
    rtl::StringList FFields;

private:
    rtl::StringList FAliases;
};

// The marker base of a package of data-access components.
class TpgnDBComponents : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnDBComponents)
public:
    explicit TpgnDBComponents(rtl::Component* AOwner) : rtl::Component(AOwner) {}
    virtual QString GetDescription() { return QString(); }
};

// The base of a database connection component; a data-access package fills in the operations.
class TpgnCustomDatabase : public TpgnDialogComponent
{
    RTL_DECLARE_CLASS(TpgnCustomDatabase)
public:
    explicit TpgnCustomDatabase(rtl::Component* AOwner) : TpgnDialogComponent(AOwner) {}

    virtual void SetConnected(bool Value) { (void)Value; }
    virtual void SetDatabaseName(const QString& Value) { (void)Value; }
    virtual void SetLoginPrompt(bool Value) { (void)Value; }
    virtual void SetParams(rtl::StringList* Value) { (void)Value; }
    virtual bool GetConnected() { return false; }
    virtual QString GetDatabaseName() { return QString(); }
    virtual bool GetLoginPrompt() { return false; }
    virtual rtl::StringList* GetParams() { return nullptr; }
    virtual QString ToString() { return QString(); }
    virtual void FromString(const QString& Connection) { (void)Connection; }
    virtual void SetLogin(const QString& Login, const QString& Password)
    {
        (void)Login;
        (void)Password;
    }

    bool Connected() { return GetConnected(); }
    QString DatabaseName() { return GetDatabaseName(); }
    bool LoginPrompt() { return GetLoginPrompt(); }
    rtl::StringList* Params() { return GetParams(); }
};

// The list of every data set of the process, in the order they were made, with a re-entrant lock,
// and an index of them by user name (case ignored), which the data sets keep as they are renamed.
// It refers to the data sets and does not own them. Reach it only between Lock and Unlock (or with
// TpgnDataSetRegistryLock).
class TpgnGlobalDataSetList
{
public:
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    TpgnDataSet* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // At the end, indexed by its user name.
    void Add(TpgnDataSet* DataSet);
    void Remove(TpgnDataSet* DataSet);
    int IndexOf(const TpgnDataSet* DataSet) const;
    // A data set's user name is about to change from OldName to NewName: it moves in the index
    // (nothing when the list does not hold it).
    void Rename(TpgnDataSet* DataSet, const QString& OldName, const QString& NewName);
    // The data sets whose user name is Name (case ignored), in the list's order; nullptr for none.
    const std::vector<TpgnDataSet*>* Named(const QString& Name) const;

private:
    void Index(TpgnDataSet* DataSet, const QString& Name);
    bool Unindex(TpgnDataSet* DataSet, const QString& Name);

    std::recursive_mutex FLock;
    std::vector<TpgnDataSet*> FItems;
    // Each data set under its case-folded user name (unnamed ones too), in the list's order: a
    // search is a look-up, not a walk over every data set of the process for every name a build
    // binds, under the lock all threads share.
    QHash<QString, std::vector<TpgnDataSet*>> FByName;
    quint64 FNextSerial = 0;
};

// The registry, created on first use (again after pgnFreeDataSetRegistry).
TpgnGlobalDataSetList& DataSetRegistry();
// Program end: frees the registry. Data sets destroyed afterwards leave it alone.
void pgnFreeDataSetRegistry();

// Holds the registry's lock for one scope.
class TpgnDataSetRegistryLock
{
public:
    TpgnDataSetRegistryLock() : FList(DataSetRegistry()) { FList.Lock(); }
    ~TpgnDataSetRegistryLock() { FList.Unlock(); }
    TpgnDataSetRegistryLock(const TpgnDataSetRegistryLock&) = delete;
    TpgnDataSetRegistryLock& operator=(const TpgnDataSetRegistryLock&) = delete;
    TpgnGlobalDataSetList& List() { return FList; }

private:
    TpgnGlobalDataSetList& FList;
};

// The registered data set whose user name is Name (case ignored): Report's own first; else the
// first that is no other report's when Report is a report, any when it is not; DataSet when none
// matches or without a report; nullptr for an empty Name.
TpgnDataSet* pgnFindDataSet(TpgnDataSet* DataSet, const QString& Name, TpgnComponent* Report);
// Makes DataSet Report's own for the searches (nullptr: nobody's) until its owners change next: a
// build keeps its data sets its own while it reloads the report without them.
void pgnSetDataSetReport(TpgnDataSet* DataSet, const rtl::Component* Report);
// Clears List and adds a line per enabled data set with a user name: the user name, with the data
// set as its object, in registry order.
void pgnGetDataSetList(rtl::StringList& List);
