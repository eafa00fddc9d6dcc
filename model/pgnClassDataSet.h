#pragma once

// Data sets: the navigation and field-access contract that data bands and pages repeat over, the
// user data set fed by host events, the bases of data-access components, and the process-wide
// registry through which reports find data sets by their user name.

#include "model/pgnClassCore.h"
#include "model/pgnClassDialog.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QString>

#include <atomic>
#include <functional>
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
    TpgnComponent* ReportRef() const { return FReportRef; }
    void SetReportRef(TpgnComponent* Value) { FReportRef = Value; }
    const QString& UserName() const { return FUserName; }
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
    TpgnComponent* FReportRef = nullptr;
    QString FUserName;
    TpgnCheckEOFEvent FOnCheckEOF;
    TpgnNotifyHostEvent FOnFirst;
    TpgnNotifyHostEvent FOnNext;
    TpgnNotifyHostEvent FOnPrior;
    TpgnNotifyHostEvent FOnOpen;
    TpgnNotifyHostEvent FOnClose;
    bool FInitialized = false;
    int FRecNo = 0;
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

// The list of every data set of the process, with a re-entrant lock. It refers to the data sets and
// does not own them. Reach it only between Lock and Unlock (or with TpgnDataSetRegistryLock).
class TpgnGlobalDataSetList
{
public:
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    TpgnDataSet* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TpgnDataSet* DataSet) { FItems.push_back(DataSet); }
    void Remove(TpgnDataSet* DataSet);
    int IndexOf(const TpgnDataSet* DataSet) const;

private:
    std::recursive_mutex FLock;
    std::vector<TpgnDataSet*> FItems;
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

// The registered data set whose user name is Name (case ignored), skipping data sets of other
// reports when Report is a report; DataSet when none matches or without a report; nullptr for an
// empty Name.
TpgnDataSet* pgnFindDataSet(TpgnDataSet* DataSet, const QString& Name, TpgnComponent* Report);
// Clears List and adds a line per enabled data set with a user name: the user name, with the data
// set as its object, in registry order.
void pgnGetDataSetList(rtl::StringList& List);
