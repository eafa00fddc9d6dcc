#pragma once

#include "rtl/Exception.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace rtl {

class ClassInfo;

// A host object that is not a QObject but may still be handed to scripts. Its destructor kills
// its handle, so a script that keeps the integer afterwards gets an error instead of a dangling
// pointer.
class HandleTarget
{
public:
    HandleTarget() = default;
    HandleTarget(const HandleTarget&) {} // a copy is another object: no handle yet
    HandleTarget& operator=(const HandleTarget&) { return *this; }
    virtual ~HandleTarget();

private:
    friend class ObjectHandles;
    int32_t FHandle = 0;
};

// A handle that names no live object: never issued, or its object has been freed.
class EInvalidHandle : public Exception
{
public:
    explicit EInvalidHandle(const QString& message) : Exception(message, QStringLiteral("EInvalidHandle")) {}
};

// Objects and classes cross between host and scripts as integers. Those integers are handles into
// this table, never addresses: 0 is nil, one object always gets the same handle, handles are never
// reused, and a handle whose object is gone raises EInvalidHandle instead of touching memory.
//
// QObjects are watched through QPointer (their death is noticed on the next look-up); other objects
// derive from HandleTarget, whose destructor removes the entry. Classes are identified by their
// reflection record (ClassInfo) or, for Qt classes, their QMetaObject; both live as long as the
// program. One table serves every thread (reports build in threads of a host, each with its own
// script), so every call takes its lock; an object's handle is used in the thread that uses it.
class ObjectHandles
{
public:
    static int32_t handleOf(QObject* object);                  // 0 for nullptr
    static int32_t handleOf(HandleTarget* object);             // 0 for nullptr
    static int32_t handleOfClass(const ClassInfo* classRef);   // 0 for nullptr
    static int32_t handleOfClass(const QMetaObject* classRef); // 0 for nullptr

    // The object a handle names: nullptr for 0; raises EInvalidHandle for a handle that names no live
    // object or an object of the other family.
    static QObject* qobject(int32_t handle);
    static HandleTarget* target(int32_t handle);
    static const ClassInfo* classInfoOf(int32_t handle);
    static const QMetaObject* classOf(int32_t handle);

    // The object as a T (QObject or HandleTarget descendant); raises when it is something else.
    template <class T> static T* objectAs(int32_t handle);

    static bool isLive(int32_t handle);
    static bool isClass(int32_t handle);
    static bool isQObject(int32_t handle);

    // Number of entries (dead ones not yet swept included): for tests.
    static std::size_t size();

private:
    friend class HandleTarget;
    struct Entry
    {
        enum Kind
        {
            kQObject,
            kTarget,
            kClass,
            kClassInfo
        } FKind;
        const void* FAddress;       // the key of the reverse map
        QPointer<QObject> FQObject; // kQObject
        HandleTarget* FTarget;      // kTarget
    };
    // Held by every public call; the functions below assume it is.
    static std::mutex& lock();
    static std::unordered_map<int32_t, Entry>& byHandle();
    static std::unordered_map<const void*, int32_t>& byAddress(int kind);
    static void release(HandleTarget* object);
    static const Entry& entryOf(int32_t handle);
    // The entry of a live object or class; nullptr for any other handle.
    static const Entry* liveEntry(int32_t handle);
    // entryOf for a handle that must name the wanted kind; nullptr for 0.
    static const Entry* entryOfKind(int32_t handle, Entry::Kind kind, const char* wanted);
    // The handle of a class address (nullptr: 0), issued on first use.
    static int32_t handleOfAddress(Entry::Kind kind, const void* address);
    static void dropDead(int32_t handle);
    // Removes the address of a going entry from its reverse map, unless the key names a newer handle.
    static void forgetAddress(const Entry& entry, int32_t handle);
    static int32_t issue(Entry entry);
    static void sweep();
    [[noreturn]] static void raiseKind(int32_t handle, const char* wanted);
};

template <class T> T* ObjectHandles::objectAs(int32_t handle)
{
    if (handle == 0)
        return nullptr;
    T* result = nullptr;
    if constexpr (std::is_base_of_v<QObject, T>)
        result = dynamic_cast<T*>(qobject(handle));
    else
        result = dynamic_cast<T*>(target(handle));
    if (!result)
        raiseKind(handle, typeid(T).name());
    return result;
}

// The object a script method is called on, as a T: raises EInvalidHandle for nil, as for a handle
// that names nothing.
template <class T> T& methodSelf(int32_t handle)
{
    T* obj = ObjectHandles::objectAs<T>(handle);
    if (!obj)
        throw EInvalidHandle(QStringLiteral("Method called on nil"));
    return *obj;
}

} // namespace rtl
