/*
 * Maps script-visible integers to host objects and classes through one process-wide table guarded
 * by a single mutex. issue hands out increasing handles and stores an Entry per handle; for every
 * kind but HandleTarget, a reverse map per kind turns an address back into its handle, so one live
 * object keeps one handle. Dead QObjects are found through QPointer, on lookup or by a periodic
 * sweep, while a HandleTarget removes its own entry from its destructor. The lookups check both
 * that an object is alive and that it is of the kind asked for, and raise EInvalidHandle
 * otherwise. The maps sit in function statics wrapped so their destruction at exit sets
 * tablesGone.
 */
#include "rtl/ObjectHandles.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>

namespace rtl {

namespace {

// Set when the maps below are destroyed at program exit. An object with static storage that was
// made before the first handle was issued is destroyed after the maps; its handle dies with them.
bool tablesGone = false;

// LastHandle only grows, so a handle is never handed out twice; SweepAt is the entry count at
// which the next issue sweeps first.
struct Table
{
    int32_t LastHandle = 0;
    std::size_t SweepAt = 1024;
};

Table& table()
{
    static Table t;
    return t;
}

// Wraps a map so that destroying it at exit sets tablesGone, which later HandleTarget destructors
// read before touching the lock or the maps.
template <class Map> struct ExitFlagged
{
    Map Value;
    ~ExitFlagged() { tablesGone = true; }
};

} // namespace

// The lock and the maps live in functions so the table works during static initialisation.
std::mutex& ObjectHandles::lock()
{
    static std::mutex m;
    return m;
}

std::unordered_map<int32_t, ObjectHandles::Entry>& ObjectHandles::byHandle()
{
    static ExitFlagged<std::unordered_map<int32_t, ObjectHandles::Entry>> map;
    return map.Value;
}

std::unordered_map<const void*, int32_t>& ObjectHandles::byAddress(int kind)
{
    // One reverse map per Entry::Kind, indexed by the kind's value; the kTarget slot stays empty.
    static ExitFlagged<std::unordered_map<const void*, int32_t>[4]> maps;
    return maps.Value[kind];
}

HandleTarget::~HandleTarget()
{
    // Only a target that was ever given a handle has an entry to remove, and after exit teardown
    // there is no map left to remove it from.
    if (FHandle != 0 && !tablesGone) {
        const std::lock_guard guard(ObjectHandles::lock());
        ObjectHandles::release(this);
    }
}

// The caller holds the lock. At the int32 maximum issuing stops with an exception instead of
// wrapping, so handles never go negative or come back.
int32_t ObjectHandles::issue(Entry entry)
{
    Table& t = table();
    if (t.LastHandle == std::numeric_limits<int32_t>::max())
        throw Exception(QStringLiteral("Too many object references"));
    if (byHandle().size() >= t.SweepAt)
        sweep();
    const int32_t handle = ++t.LastHandle;
    // A HandleTarget keeps its handle itself: only the other kinds are found by address.
    if (entry.FKind != Entry::kTarget)
        byAddress(entry.FKind)[entry.FAddress] = handle;
    byHandle().emplace(handle, std::move(entry));
    return handle;
}

// Drops the entries of QObjects that died since they were handed out, so the table stays the size
// of the live population.
void ObjectHandles::sweep()
{
    auto& handles = byHandle();
    for (auto it = handles.begin(); it != handles.end();) {
        if (it->second.FKind == Entry::kQObject && it->second.FQObject.isNull()) {
            forgetAddress(it->second, it->first);
            it = handles.erase(it);
        } else {
            ++it;
        }
    }
    // The next sweep waits until the table has doubled, with 1024 as the floor: if 3000 entries
    // live after a sweep, the next one runs at 6000.
    table().SweepAt = std::max<std::size_t>(1024, handles.size() * 2);
}

// A hit in the reverse map is trusted only if the entry's QPointer still points at this very
// object, because a freed object's address can be reused by a new one. Otherwise the stale entry
// goes and a fresh handle is issued.
int32_t ObjectHandles::handleOf(QObject* object)
{
    const std::lock_guard guard(lock());
    if (!object)
        return 0;
    auto& addresses = byAddress(Entry::kQObject);
    auto it = addresses.find(object);
    if (it != addresses.end()) {
        auto e = byHandle().find(it->second);
        // data() is null once the old object died, so the comparison also fails for a dead entry.
        if (e != byHandle().end() && e->second.FQObject.data() == object)
            return it->second;
        // The object that had this address died; a new one lives there now.
        dropDead(it->second);
    }
    return issue(Entry{Entry::kQObject, object, QPointer<QObject>(object), nullptr});
}

int32_t ObjectHandles::handleOf(HandleTarget* object)
{
    const std::lock_guard guard(lock());
    if (!object)
        return 0;
    // The handle lives in the object itself and is issued only on the first request.
    if (object->FHandle == 0)
        object->FHandle = issue(Entry{Entry::kTarget, object, {}, object});
    return object->FHandle;
}

int32_t ObjectHandles::handleOfClass(const QMetaObject* classRef)
{
    const std::lock_guard guard(lock());
    return handleOfAddress(Entry::kClass, classRef);
}

int32_t ObjectHandles::handleOfClass(const ClassInfo* classRef)
{
    const std::lock_guard guard(lock());
    return handleOfAddress(Entry::kClassInfo, classRef);
}

// Classes live as long as the program, so a reverse-map hit needs no liveness check.
int32_t ObjectHandles::handleOfAddress(Entry::Kind kind, const void* address)
{
    if (!address)
        return 0;
    auto& addresses = byAddress(kind);
    auto it = addresses.find(address);
    if (it != addresses.end())
        return it->second;
    return issue(Entry{kind, address, {}, nullptr});
}

void ObjectHandles::release(HandleTarget* object)
{
    byHandle().erase(object->FHandle);
    object->FHandle = 0;
}

// Removes a dead entry together with its reverse-map key.
void ObjectHandles::dropDead(int32_t handle)
{
    auto e = byHandle().find(handle);
    if (e == byHandle().end())
        return;
    forgetAddress(e->second, handle);
    byHandle().erase(e);
}

void ObjectHandles::forgetAddress(const Entry& entry, int32_t handle)
{
    auto& addresses = byAddress(entry.FKind);
    auto a = addresses.find(entry.FAddress);
    // The key may already name a newer handle issued for a new object at the same address; that
    // mapping is kept.
    if (a != addresses.end() && a->second == handle)
        addresses.erase(a);
}

// For a live entry it returns the entry; a dead QObject entry is dropped and reported as freed. A
// handle not in the table is reported as freed when it lies between 0 and LastHandle, and as
// invalid beyond that. With LastHandle 10, a released 7 gives the freed message and 42 gives the
// invalid one. Callers deal with 0 before calling this.
const ObjectHandles::Entry& ObjectHandles::entryOf(int32_t handle)
{
    auto e = byHandle().find(handle);
    if (e != byHandle().end()) {
        if (e->second.FKind != Entry::kQObject || !e->second.FQObject.isNull())
            return e->second;
        dropDead(handle);
    } else if (handle < 0 || handle > table().LastHandle) {
        throw EInvalidHandle(QStringLiteral("Invalid object reference: %1").arg(handle));
    }
    throw EInvalidHandle(QStringLiteral("Object reference %1 refers to a freed object").arg(handle));
}

[[noreturn]] void ObjectHandles::raiseKind(int32_t handle, const char* wanted)
{
    // A class asked for through typeid comes mangled ("9TktPointF"); the message names it as
    // scripts know it.
    int status = 0;
    char* demangled = abi::__cxa_demangle(wanted, nullptr, nullptr, &status);
    // When demangling fails the raw string is used, as it is for the plain names such as "QObject"
    // that the lookups below pass.
    QString name = QLatin1String(status == 0 && demangled ? demangled : wanted);
    // __cxa_demangle returns a malloc'd buffer or nullptr, and both can be passed to free.
    std::free(demangled);
    if (name.startsWith(QLatin1String("rtl::")))
        name.remove(0, 5);
    throw EInvalidHandle(QStringLiteral("Object reference %1 is not of the expected class %2").arg(handle).arg(name));
}

// Handle 0 is nil and gives nullptr; any other handle must be live and of the kind asked for, or
// EInvalidHandle is raised.
const ObjectHandles::Entry* ObjectHandles::entryOfKind(int32_t handle, Entry::Kind kind, const char* wanted)
{
    if (handle == 0)
        return nullptr;
    const Entry& e = entryOf(handle);
    if (e.FKind != kind)
        raiseKind(handle, wanted);
    return &e;
}

QObject* ObjectHandles::qobject(int32_t handle)
{
    const std::lock_guard guard(lock());
    const Entry* e = entryOfKind(handle, Entry::kQObject, "QObject");
    return e ? e->FQObject.data() : nullptr;
}

HandleTarget* ObjectHandles::target(int32_t handle)
{
    const std::lock_guard guard(lock());
    const Entry* e = entryOfKind(handle, Entry::kTarget, "object");
    return e ? e->FTarget : nullptr;
}

const QMetaObject* ObjectHandles::classOf(int32_t handle)
{
    const std::lock_guard guard(lock());
    const Entry* e = entryOfKind(handle, Entry::kClass, "class");
    return e ? static_cast<const QMetaObject*>(e->FAddress) : nullptr;
}

// Unlike entryOf, it neither throws nor drops anything: a dead QObject entry stays until a sweep
// or a lookup removes it.
const ObjectHandles::Entry* ObjectHandles::liveEntry(int32_t handle)
{
    auto e = byHandle().find(handle);
    if (e == byHandle().end() || (e->second.FKind == Entry::kQObject && e->second.FQObject.isNull()))
        return nullptr;
    return &e->second;
}

bool ObjectHandles::isLive(int32_t handle)
{
    const std::lock_guard guard(lock());
    return liveEntry(handle) != nullptr;
}

const ClassInfo* ObjectHandles::classInfoOf(int32_t handle)
{
    const std::lock_guard guard(lock());
    const Entry* e = entryOfKind(handle, Entry::kClassInfo, "class");
    return e ? static_cast<const ClassInfo*>(e->FAddress) : nullptr;
}

bool ObjectHandles::isClass(int32_t handle)
{
    const std::lock_guard guard(lock());
    const Entry* e = liveEntry(handle);
    // Both kinds of class record count as classes.
    return e && (e->FKind == Entry::kClass || e->FKind == Entry::kClassInfo);
}

bool ObjectHandles::isQObject(int32_t handle)
{
    const std::lock_guard guard(lock());
    const Entry* e = liveEntry(handle);
    return e && e->FKind == Entry::kQObject;
}

std::size_t ObjectHandles::size()
{
    const std::lock_guard guard(lock());
    return byHandle().size();
}

} // namespace rtl
