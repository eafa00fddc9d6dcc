/*
 * Binds the script's basic runtime classes to native objects and tracks which objects a script
 * owns: TObject, TPersistent, TCollection, TList, TStrings/TStringList, the streams, TComponent
 * and the geometry wrappers. ktAdoptObject puts a new object into the script's OwnedObjects, and
 * ktDisownObject takes it out again, searching up the parent chain. Free and TComponent.Create
 * both go through these two, so each object has a single party that frees it. A string list keeps
 * its own lines, points into another object's list guarded by that owner's handle, or edits a
 * host's lines through a TktStringsEdit copy that is written back when the edit ends. TFunctions
 * registers constants, enums and classes in its constructor, then dispatches calls and property
 * accesses by class-info pointer and upper-case member name.
 */
#include "script/kt_iclassesrtti.h"

#include "rtl/Exception.h"
#include "rtl/MemoryBudget.h"
#include "rtl/ObjectHandles.h"
#include "rtl/ReflectionCollection.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

using rtl::Variant;

// ---- Objects owned by a script ----

namespace {

// Owns one object handed to a script (TktScript::OwnedObjects).
// Frees it with the entry unless it is gone already or has found an owner meanwhile (a component
// inserted by the host), which then frees it.
class TktAdoptedObject : public TktOwnedObject
{
public:
    // The handle is taken here, while the pointer is still valid. The destructor and Take can then
    // ask ObjectHandles whether the object still exists, even after something else has deleted it
    // and FObject dangles.
    explicit TktAdoptedObject(std::unique_ptr<rtl::Persistent> Obj)
        : FObject(Obj.release()), FHandle(ktHandleOf(FObject))
    {}
    ~TktAdoptedObject() override
    {
        // FObject is null after Take. A handle that is no longer live means the object was
        // destroyed elsewhere, for example by an owner, and deleting it again would free it twice.
        if (!FObject || !rtl::ObjectHandles::isLive(FHandle))
            return;
        auto* component = dynamic_cast<rtl::Component*>(FObject);
        // A component that has gained an Owner is left for that owner to free. Plain persistents
        // and components without an owner are deleted here.
        if (!component || !component->Owner())
            delete FObject;
    }
    rtl::Persistent* Object() const override { return FObject; }
    // Gives up responsibility in every case: FObject is cleared, so the destructor does nothing
    // afterwards. The caller gets null instead of a dangling pointer when the object has already
    // died.
    std::unique_ptr<rtl::Persistent> Take() override
    {
        rtl::Persistent* obj = std::exchange(FObject, nullptr);
        return std::unique_ptr<rtl::Persistent>(rtl::ObjectHandles::isLive(FHandle) ? obj : nullptr);
    }

private:
    rtl::Persistent* FObject;
    TktInstance FHandle;
};

} // namespace

// The handle is read before ownership moves, so it is valid whichever branch runs. With no script,
// the object is released unowned and stays the caller's to free.
TktInstance ktAdoptObject(TktScript* Script, std::unique_ptr<rtl::Persistent> Obj)
{
    const TktInstance handle = ktHandleOf(Obj.get());
    if (!Script) {
        Obj.release(); // nobody to own it: the caller frees it or gives it an owner
        return handle;
    }
    Script->OwnedObjects().push_back(std::make_unique<TktAdoptedObject>(std::move(Obj)));
    return handle;
}

// Searches this script first, then each parent, and removes the first entry that holds Obj.
// Returns null for a null Obj or when no entry matches. It also returns null when the entry's
// object has died; that entry is still erased.
std::unique_ptr<rtl::Persistent> ktDisownObject(TktScript* Script, rtl::Persistent* Obj)
{
    for (TktScript* s = Script; s && Obj; s = s->Parent()) {
        auto& owned = s->OwnedObjects();
        // The latest first: a script mostly frees what it made last.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            if ((*it)->Object() == Obj) {
                std::unique_ptr<rtl::Persistent> result = (*it)->Take();
                // std::next(it).base() turns the reverse iterator into a forward iterator to the
                // same element, which erase needs.
                owned.erase(std::next(it).base());
                return result;
            }
        }
    }
    return nullptr;
}

// A null or empty Owner becomes handle 0, and an Owner that does not resolve to a component does
// nothing. In both cases the component keeps whatever owner entry it already had.
void ktGiveOwner(TktScript* Script, rtl::Component& Component, const Variant& Owner)
{
    if (auto* owner = rtl::ObjectHandles::objectAs<rtl::Component>(Owner.isNullOrEmpty() ? 0 : Owner.toInt())) {
        // The owner frees it from now on, not the script.
        ktDisownObject(Script, &Component).release();
        owner->InsertComponent(&Component);
    }
}

// One guard for the whole process, created on first use.
TktDestroyGuard& ktDestroyGuard()
{
    static TktDestroyGuard guard;
    return guard;
}

namespace {

// What TObject.Create makes: an object with nothing but its class name.
class TktPlainObject final : public rtl::Persistent
{
public:
    // Reports TObject's class info, so a plain object is seen as exactly a TObject.
    const rtl::ClassInfo& classInfo() const override { return ktObjectClassInfo(); }
};

} // namespace

// TObject is registered with no parent class info. Its factory ignores the component argument and
// makes a TktPlainObject.
const rtl::ClassInfo& ktObjectClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<rtl::Persistent>(QStringLiteral("TObject"), nullptr)
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktPlainObject; })
            .build();
    return info;
}

// ---- Lists ----

const rtl::ClassInfo& TktList::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktList>(QStringLiteral("TList"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktList; })
            .build();
    return info;
}

static QString listIndexError(int Index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(Index);
}

TktInstance TktList::At(int Index) const
{
    // Valid indexes are 0 to size−1. On three items, At(3) throws EListError "List index out of
    // bounds (3)". Callers also use At purely as a bounds check before they modify FItems.
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        throw rtl::EListError(listIndexError(Index));
    return FItems[static_cast<std::size_t>(Index)];
}

// TStrings and TStringList both create a TktStringList. TStringList's class info takes TStrings as
// its parent, so the script-side hierarchy matches.
const rtl::ClassInfo& TktStringList::stringsClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktStringList>(QStringLiteral("TStrings"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktStringList; })
            .build();
    return info;
}

const rtl::ClassInfo& TktStringList::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktStringList>(QStringLiteral("TStringList"), &stringsClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktStringList; })
            .build();
    return info;
}

// A list is in one of three modes. With a host it returns null, and callers must go through Host
// or TktStringsEdit. Otherwise it returns the list's own FOwn, or the foreign list it views. A
// foreign list is only returned while its owner's handle FOwner is still live.
rtl::StringList* TktStringList::List()
{
    if (FHost)
        return nullptr;
    if (!FForeign)
        return &FOwn;
    if (!rtl::ObjectHandles::isLive(FOwner))
        throw rtl::EInvalidHandle(QStringLiteral("The owner of this list no longer exists"));
    return FForeign;
}

// Returns null when there is no host, and throws when the host exists but is no longer live.
TktStringsHost* TktStringList::Host()
{
    if (FHost && !FHost->Live())
        throw rtl::EInvalidHandle(QStringLiteral("The owner of this list no longer exists"));
    return FHost.get();
}

// Both sides are opened through TktStringsEdit, so host-backed lists work as source and target.
// The target's copy is written back when `to` ends. The source's unchanged copy is also written
// back, but SetLines finds every line equal and changes nothing. The const_cast is needed only
// because TktStringsEdit takes a non-const list.
void TktStringList::Assign(const rtl::Persistent* Source)
{
    if (auto* other = dynamic_cast<const TktStringList*>(Source)) {
        TktStringsEdit from(*const_cast<TktStringList*>(other));
        TktStringsEdit to(*this);
        to->Assign(*from);
        return;
    }
    rtl::Persistent::Assign(Source);
}

// A snapshot of every line's string and object, taken through the host's Count, Strings and
// Objects.
rtl::StringList TktStringsHost::Lines() const
{
    rtl::StringList lines;
    for (int i = 0; i < Count(); ++i)
        lines.AddObject(Strings(i), Objects(i));
    return lines;
}

// Example: the host holds A B C D E and Lines holds A B X E. Then first = 2, last = 1, mine = 2 (C
// D) and theirs = 1 (X). Index 2 is set from C to X, then one Delete(3) removes D, leaving A B X
// E.
void TktStringsHost::SetLines(const rtl::StringList& Lines)
{
    // Only the run between the equal first and the equal last lines changes: its common part in
    // place, the rest inserted or deleted at its end.
    const auto same = [this, &Lines](int Mine, int Theirs) {
        return Objects(Mine) == Lines.Objects(Theirs) && Strings(Mine) == Lines.Strings(Theirs);
    };
    const int count = Count(), wanted = Lines.Count();
    int first = 0;
    while (first < count && first < wanted && same(first, first))
        ++first;
    int last = 0; // equal lines at the end, after first
    // The bounds subtract first, so the equal tail never overlaps the equal head. For a host with
    // A A and Lines with A A A, first = 2 and last stays 0, so one line is inserted at 2.
    while (last < count - first && last < wanted - first && same(count - 1 - last, wanted - 1 - last))
        ++last;
    const int mine = count - first - last, theirs = wanted - first - last;
    // Lines in the common part are changed in place, and only the string or object that differs is
    // set.
    for (int i = first; i < first + std::min(mine, theirs); ++i) {
        if (Strings(i) != Lines.Strings(i))
            SetStrings(i, Lines.Strings(i));
        if (Objects(i) != Lines.Objects(i))
            SetObjects(i, Lines.Objects(i));
    }
    // Deletes at the same index each time, because every deletion shifts the later lines down.
    for (int i = theirs; i < mine; ++i)
        Delete(first + theirs);
    // Inserts in ascending order right after the common part, taking each new line from the same
    // index of Lines.
    for (int i = mine; i < theirs; ++i)
        Insert(first + i, Lines.Strings(first + i), Lines.Objects(first + i));
}

// FExceptions records how many exceptions were in flight at construction, so the destructor can
// tell whether a new one is unwinding. For a host, all edits go to FCopy rather than to the host
// itself.
TktStringsEdit::TktStringsEdit(TktStringList& View)
    : FHost(View.Host()), FList(View.List()), FExceptions(std::uncaught_exceptions())
{
    if (FHost) {
        FCopy = FHost->Lines();
        FList = &FCopy;
    }
}

TktStringsEdit::~TktStringsEdit()
{
    // The copy goes back only while the host lives and no exception was thrown since construction,
    // so a failing member leaves the host's lines untouched. Own and foreign lists are edited in
    // place, so they have no such rollback.
    if (FHost && FHost->Live() && std::uncaught_exceptions() == FExceptions)
        FHost->SetLines(FCopy);
}

TktStringsEdit ktStringListOf(const Variant& Value)
{
    // The handle in Value must resolve to a TktStringList; anything else throws EInvalidHandle.
    auto* list = rtl::ObjectHandles::objectAs<TktStringList>(Value.toInt());
    if (!list)
        throw rtl::EInvalidHandle(QStringLiteral("A string list is required"));
    return TktStringsEdit(*list);
}

// A null list gives handle 0. Otherwise the script adopts a view of List that checks Owner's
// handle on each access. Freeing the view deletes only the view, never List itself.
TktInstance ktStringListView(TktScript* Script, rtl::StringList* List, rtl::Persistent* Owner)
{
    if (!List)
        return 0;
    return ktAdoptObject(Script, std::make_unique<TktStringList>(List, ktHandleOf(Owner)));
}

// ---- Streams ----

const rtl::ClassInfo& TktStream::staticClassInfo()
{
    // Built without a factory, unlike TFileStream and TMemoryStream below.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktStream>(QStringLiteral("TStream"), &rtl::Persistent::staticClassInfo()).build();
    return info;
}

const rtl::ClassInfo& TktFileStream::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktFileStream>(QStringLiteral("TFileStream"), &TktStream::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktFileStream; })
            .build();
    return info;
}

TktFileStream::TktFileStream() = default;
TktFileStream::~TktFileStream() = default;

// Mode mapping: fmCreate (65280, 0xFF00) opens read-write and truncates. Otherwise the low two
// bits decide: 1 gives write-only, 2 gives read-write, and 0 or 3 gives read-only. For example,
// fmOpenWrite or fmShareDenyNone is 49; 49 & 3 = 1, so the file opens for writing.
void TktFileStream::Open(const QString& FileName, int Mode)
{
    // Share flags (16, 32, 48) have no meaning here and are ignored.
    QIODevice::OpenMode mode;
    if ((Mode & 0xFF00) == 0xFF00)
        mode = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((Mode & 3) == 1)
        mode = QIODevice::WriteOnly | QIODevice::Append;
    else if ((Mode & 3) == 2)
        mode = QIODevice::ReadWrite;
    else
        mode = QIODevice::ReadOnly;
    auto file = std::make_unique<QFile>(FileName);
    // On failure, EFileError carries Qt's error string, and any file opened earlier stays in
    // FFile.
    if (!file->open(mode))
        throw rtl::EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file->errorString()));
    // Append opens a write-only file without truncating it. The seek puts the position back at the
    // start, over the existing bytes.
    if (mode & QIODevice::Append)
        file->seek(0); // write mode starts at the beginning, like the read modes
    // Replaces any earlier file; destroying the old QFile closes it.
    FFile = std::move(file);
}

QIODevice& TktFileStream::Device()
{
    // A file stream that never ran Open, for example one created only through its factory, has no
    // file, so every stream member on it throws.
    if (!FFile)
        throw rtl::EFileError(QStringLiteral("The file stream is not open"));
    return *FFile;
}

const rtl::ClassInfo& TktMemoryStream::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktMemoryStream>(QStringLiteral("TMemoryStream"), &TktStream::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktMemoryStream; })
            .build();
    return info;
}

// The device of a memory stream. Unlike QBuffer, which fills the gap as soon as the position passes
// the end, seeking only moves the position (QIODevice keeps it); the gap is filled by the write that
// needs it, once the budget allows the new size. Unbuffered: the stream replaces its bytes directly.
class TktMemoryDevice : public QIODevice
{
public:
    // Opened at construction, so reads and writes work at once. Unbuffered, so QIODevice caches
    // nothing that Bytes() could replace underneath it.
    TktMemoryDevice() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    QByteArray& Bytes() { return FBytes; }
    // The size is the array's length, so seeking past the end leaves the size unchanged until a
    // write.
    qint64 size() const override { return FBytes.size(); }

protected:
    // Reading at or past the end returns 0. With 10 bytes and the position at 8, a read of 5
    // copies 2.
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        const qint64 at = pos();
        if (MaxSize <= 0 || at >= FBytes.size())
            return 0;
        const qint64 n = std::min(MaxSize, FBytes.size() - at);
        std::memcpy(Data, FBytes.constData() + at, static_cast<std::size_t>(n));
        return n;
    }

    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (Size <= 0)
            return 0;
        const qint64 at = pos();
        // The end is computed in unsigned 64 bits. At position 100 on 10 bytes, writing 4 gives
        // end 104, bytes 10 to 99 become zero, and the data lands at 100.
        const uint64_t end = static_cast<uint64_t>(at) + static_cast<uint64_t>(Size);
        if (end > static_cast<uint64_t>(FBytes.size())) {
            // The budget check runs before the resize. If it throws, the bytes stay exactly as
            // they were.
            rtl::checkAllocation(end);
            FBytes.resize(static_cast<qsizetype>(end), '\0');
        }
        std::memcpy(FBytes.data() + at, Data, static_cast<std::size_t>(Size));
        return Size;
    }

private:
    QByteArray FBytes;
};

// Each memory stream owns exactly one device for its whole life.
TktMemoryStream::TktMemoryStream() : FDevice(std::make_unique<TktMemoryDevice>()) {}

TktMemoryStream::~TktMemoryStream() = default;

QIODevice& TktMemoryStream::Device()
{
    return *FDevice;
}

// Gives direct access to the array. Whoever replaces it resets the position, as the members in
// CallMethod do.
QByteArray& TktMemoryStream::Bytes()
{
    return FDevice->Bytes();
}

// Accepts any TktStream descendant and returns its device. A handle that is not a stream throws
// EInvalidHandle, and an unopened file stream throws from Device.
QIODevice& ktStreamOf(const Variant& Value)
{
    auto* stream = rtl::ObjectHandles::objectAs<TktStream>(Value.toInt());
    if (!stream)
        throw rtl::EInvalidHandle(QStringLiteral("A stream is required"));
    return stream->Device();
}

// ---- Geometry wrappers ----

namespace {

template <class T> T* wrapperOf(const Variant& Value, const char* What)
{
    // The What text only names the expected type in the error message.
    T* w = rtl::ObjectHandles::objectAs<T>(Value.toInt());
    if (!w)
        throw rtl::EInvalidHandle(QStringLiteral("A %1 is required").arg(QLatin1String(What)));
    return w;
}

} // namespace

QRectF ktRectOf(const Variant& Value)
{
    return wrapperOf<TktRectF>(Value, "TktRectF")->GetRect();
}

QPointF ktPointOf(const Variant& Value)
{
    return wrapperOf<TktPointF>(Value, "TktPointF")->GetRect();
}

// Each geometry wrapper registers a factory and float32 properties that map a script name to a
// getter and setter pair. The matrix and vector classes below follow the same pattern.
const rtl::ClassInfo& TktRectF::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktRectF>(QStringLiteral("TktRectF"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktRectF; })
            .float32(QStringLiteral("Left"), &TktRectF::Left, &TktRectF::SetLeft)
            .float32(QStringLiteral("Top"), &TktRectF::Top, &TktRectF::SetTop)
            .float32(QStringLiteral("Right"), &TktRectF::Right, &TktRectF::SetRight)
            .float32(QStringLiteral("Bottom"), &TktRectF::Bottom, &TktRectF::SetBottom)
            .build();
    return info;
}

const rtl::ClassInfo& TktPointF::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktPointF>(QStringLiteral("TktPointF"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktPointF; })
            .float32(QStringLiteral("pX"), &TktPointF::pX, &TktPointF::SetpX)
            .float32(QStringLiteral("pY"), &TktPointF::pY, &TktPointF::SetpY)
            .build();
    return info;
}

const rtl::ClassInfo& TktVector::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktVector>(QStringLiteral("TktVector"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktVector; })
            .float32(QStringLiteral("pX"), &TktVector::pX, &TktVector::SetpX)
            .float32(QStringLiteral("pY"), &TktVector::pY, &TktVector::SetpY)
            .float32(QStringLiteral("pW"), &TktVector::pW, &TktVector::SetpW)
            .build();
    return info;
}

// Names are one-based and indexes zero-based. KT_M(2, 3) registers "m23" on M<1, 2> and SetM<1,
// 2>.
#define KT_M(R, C) .float32(QStringLiteral("m" #R #C), &TktMatrix::M<R - 1, C - 1>, &TktMatrix::SetM<R - 1, C - 1>)

const rtl::ClassInfo& TktMatrix::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktMatrix>(QStringLiteral("TktMatrix"), &rtl::Persistent::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktMatrix; })
            KT_M(1, 1) KT_M(1, 2) KT_M(1, 3) KT_M(2, 1) KT_M(2, 2) KT_M(2, 3) KT_M(3, 1) KT_M(3, 2) KT_M(3, 3)
            .build();
    return info;
}
#undef KT_M

// ---- The module ----

namespace kt_iclassesrtti {

namespace {

// The dispatchers compare ClassType with these pointers by identity. Each must therefore be the
// same object that was registered with AddClass in the constructor.
const rtl::ClassInfo* kObject = &ktObjectClassInfo();
const rtl::ClassInfo* kPersistent = &rtl::Persistent::staticClassInfo();
const rtl::ClassInfo* kCollection = &rtl::Collection::staticClassInfo();
const rtl::ClassInfo* kList = &TktList::staticClassInfo();
const rtl::ClassInfo* kStrings = &TktStringList::stringsClassInfo();
const rtl::ClassInfo* kStringList = &TktStringList::staticClassInfo();
const rtl::ClassInfo* kStream = &TktStream::staticClassInfo();
const rtl::ClassInfo* kFileStream = &TktFileStream::staticClassInfo();
const rtl::ClassInfo* kMemoryStream = &TktMemoryStream::staticClassInfo();
const rtl::ClassInfo* kComponent = &rtl::Component::staticClassInfo();

using rtl::methodSelf;

// A Latin-1 text of the bytes (one character per byte) and back.
QString bytesToText(const QByteArray& Bytes)
{
    // Latin-1 maps each byte, 0 to 255, to exactly one character, so Read's bytes come back
    // through Write unchanged.
    return QString::fromLatin1(Bytes);
}

// For the text "abc", a count of 10 gives 3 bytes and a count of −1 gives none.
QByteArray textToBytes(const QString& Text, qint64 Count)
{
    // Never past the text, never a negative count.
    const qint64 n = std::clamp<qint64>(Count, 0, Text.size());
    return Text.left(n).toLatin1();
}

// Copies up to Count bytes (all remaining when Count <= 0) from Source into Dest.
qint64 copyBytes(QIODevice& Dest, QIODevice& Source, qint64 Count)
{
    // A count of zero or less rewinds the source and copies all of it. A positive count copies
    // from the source's current position.
    if (Count <= 0) {
        Source.seek(0);
        Count = Source.size();
    }
    qint64 total = 0;
    // A 64 KiB chunk on the stack bounds each read, whatever the total count.
    char buffer[65536];
    while (total < Count) {
        // A short source ends the loop early, so the returned total can be below Count.
        const qint64 got = Source.read(buffer, std::min<qint64>(sizeof buffer, Count - total));
        if (got <= 0)
            break;
        // A partial write into Dest throws instead of returning a short count.
        if (Dest.write(buffer, got) != got)
            throw rtl::EFileError(QStringLiteral("Stream write error"));
        total += got;
    }
    return total;
}

// Frees a form or control the script made (an entry of its owned objects up the parent chain).
// One the script did not make belongs to its host, which raises.
void freeQtObject(QObject* Obj, TktScript* Script)
{
    // The first script up the chain whose entries hold Obj is the one that frees it. Parents are
    // searched only when the nearer scripts do not hold it.
    for (TktScript* s = Script; s; s = s->Parent()) {
        auto& owned = s->OwnedObjects();
        const auto holds = [Obj](const std::unique_ptr<TktOwnedObject>& e) { return e->QtObject() == Obj; };
        const auto it = std::find_if(owned.begin(), owned.end(), holds);
        if (it == owned.end())
            continue;
        TktOwnedObject* entry = it->get();
        // The object's OnDestroy runs first, and may change the list: the entry is found again.
        if (!entry->FreeQtObject())
            throw rtl::Exception(QStringLiteral("Cannot free %1: it is being freed").arg(ktQtClassName(Obj)));
        // The search is by entry pointer, not by the old iterator, because OnDestroy may have
        // changed the list. If the entry has already been removed, nothing is erased.
        const auto again = std::find_if(owned.begin(), owned.end(),
                                        [entry](const std::unique_ptr<TktOwnedObject>& e) { return e.get() == entry; });
        if (again != owned.end())
            owned.erase(again);
        return;
    }
    // No script in the chain made this object, so its host keeps it.
    throw rtl::Exception(QStringLiteral("Cannot free %1: it belongs to its owner").arg(ktQtClassName(Obj)));
}

// The order matters. Qt objects go first through freeQtObject. A null or unresolved persistent is
// a no-op. ktCheckDestroy runs before any deletion. Then comes a script-owned object, then an
// unowned or externally owned component, and any other object throws.
Variant freeObject(TktInstance Instance, TktMethodHelper* Caller)
{
    if (Instance != 0 && rtl::ObjectHandles::isQObject(Instance)) {
        freeQtObject(rtl::ObjectHandles::qobject(Instance), Caller->Program());
        return Variant(0);
    }
    rtl::Persistent* obj = ktPersistentOf(Instance);
    if (!obj)
        return Variant(0);
    ktCheckDestroy(obj, QStringLiteral("Free"));
    // `owned` is destroyed at the end of this statement, which deletes the object.
    if (std::unique_ptr<rtl::Persistent> owned = ktDisownObject(Caller->Program(), obj))
        return Variant(0); // freed here
    if (dynamic_cast<rtl::Component*>(obj)) {
        delete obj; // its owner lets go of it
        return Variant(0);
    }
    // An object another one keeps (a font of a view, a report's variables): freeing it here would
    // leave its keeper with a dangling pointer.
    throw rtl::Exception(QStringLiteral("Cannot free %1: it belongs to its owner").arg(obj->ClassName()));
}

// Maps the upper-case member names onto rtl::StringList calls, with parameter indexes that follow
// the registered signatures. Object arguments are integers stored as pointer values:
// AddObject('x', 42) stores 42, and OBJECTS.GET returns it, truncated to 32 bits. Names that match
// nothing return 0.
Variant stringsMethod(rtl::StringList& L, const QString& Name, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    if (Name == QLatin1String("ADD"))
        return Variant(L.Add(p(0).toString()));
    if (Name == QLatin1String("ADDOBJECT"))
        return Variant(L.AddObject(p(0).toString(), reinterpret_cast<void*>(static_cast<intptr_t>(p(1).toInt()))));
    if (Name == QLatin1String("CLEAR"))
        L.Clear();
    else if (Name == QLatin1String("DELETE"))
        L.Delete(p(0).toInt());
    else if (Name == QLatin1String("INDEXOF"))
        return Variant(L.IndexOf(p(0).toString()));
    else if (Name == QLatin1String("INDEXOFNAME"))
        return Variant(L.IndexOfName(p(0).toString()));
    else if (Name == QLatin1String("INDEXOFOBJECT"))
        return Variant(L.IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(p(0).toInt()))));
    else if (Name == QLatin1String("INSERT"))
        L.Insert(p(0).toInt(), p(1).toString());
    else if (Name == QLatin1String("INSERTOBJECT"))
        L.InsertObject(p(0).toInt(), p(1).toString(), reinterpret_cast<void*>(static_cast<intptr_t>(p(2).toInt())));
    else if (Name == QLatin1String("LOADFROMFILE"))
        L.LoadFromFile(p(0).toString());
    else if (Name == QLatin1String("SAVETOFILE"))
        L.SaveToFile(p(0).toString());
    else if (Name == QLatin1String("LOADFROMSTREAM")) {
        // Reads from the stream's current position to its end and decodes it as UTF-8.
        // SAVETOSTREAM writes UTF-8 at the current position.
        QIODevice& d = ktStreamOf(p(0));
        L.SetText(QString::fromUtf8(d.readAll()));
    } else if (Name == QLatin1String("SAVETOSTREAM"))
        ktStreamOf(p(0)).write(L.Text().toUtf8());
    else if (Name == QLatin1String("MOVE"))
        L.Move(p(0).toInt(), p(1).toInt());
    else if (Name == QLatin1String("NAMES.GET"))
        return Variant(L.Names(p(0).toInt()));
    else if (Name == QLatin1String("OBJECTS.GET"))
        return Variant(static_cast<int32_t>(reinterpret_cast<intptr_t>(L.Objects(p(0).toInt()))));
    else if (Name == QLatin1String("OBJECTS.SET"))
        L.SetObjects(p(0).toInt(), reinterpret_cast<void*>(static_cast<intptr_t>(p(1).toInt())));
    else if (Name == QLatin1String("VALUES.GET"))
        return Variant(L.Values(p(0).toString()));
    else if (Name == QLatin1String("VALUES.SET"))
        L.SetValues(p(0).toString(), p(1).toString());
    else if (Name == QLatin1String("STRINGS.GET"))
        return Variant(L.Strings(p(0).toInt()));
    else if (Name == QLatin1String("STRINGS.SET"))
        L.SetStrings(p(0).toInt(), p(1).toString());
    return Variant(0);
}

// The members a host's lines serve one line at a time, so that filling a list box line by line
// stays linear; nullopt for the others, which go through a copy of all lines (TktStringsEdit).
std::optional<Variant> hostStringsMethod(TktStringsHost& H, const QString& Name, TktMethodHelper* Caller)
{
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    auto object = [](const Variant& V) { return reinterpret_cast<void*>(static_cast<intptr_t>(V.toInt())); };
    // Index checked as the string list checks it (AtEnd: the place after the last line too).
    auto line = [&H](const Variant& V, bool AtEnd = false) {
        const int index = V.toInt();
        // With three lines, ordinary indexes 0 to 2 pass, and with AtEnd 0 to 3 pass.
        if (index < 0 || index > H.Count() - (AtEnd ? 0 : 1))
            throw rtl::EListError(listIndexError(index));
        return index;
    };
    if (Name == QLatin1String("ADD") || Name == QLatin1String("ADDOBJECT")) {
        // Add and AddObject append at the old count, which is also the returned index.
        const int index = H.Count();
        H.Insert(index, p(0).toString(), Name == QLatin1String("ADDOBJECT") ? object(p(1)) : nullptr);
        return Variant(index);
    }
    if (Name == QLatin1String("INSERT"))
        H.Insert(line(p(0), true), p(1).toString(), nullptr);
    else if (Name == QLatin1String("INSERTOBJECT"))
        H.Insert(line(p(0), true), p(1).toString(), object(p(2)));
    else if (Name == QLatin1String("DELETE"))
        H.Delete(line(p(0)));
    else if (Name == QLatin1String("CLEAR"))
        H.Clear();
    else if (Name == QLatin1String("MOVE")) {
        // Equal indexes skip the move and its bounds checks, so Move(5, 5) on three lines does
        // nothing.
        if (p(0).toInt() != p(1).toInt())
            H.Move(line(p(0)), line(p(1)));
    } else if (Name == QLatin1String("STRINGS.GET"))
        return Variant(H.Strings(line(p(0))));
    else if (Name == QLatin1String("STRINGS.SET"))
        H.SetStrings(line(p(0)), p(1).toString());
    else if (Name == QLatin1String("OBJECTS.GET"))
        return Variant(static_cast<int32_t>(reinterpret_cast<intptr_t>(H.Objects(line(p(0))))));
    else if (Name == QLatin1String("OBJECTS.SET"))
        H.SetObjects(line(p(0)), object(p(1)));
    else
        return std::nullopt;
    return Variant(0);
}

} // namespace

// The file-mode constants match the tests in TktFileStream::Open, the Seek origins match SEEK, and
// TDuplicates' three values match the clamp in SetProp. Each class is registered after the class
// named as its parent.
TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    const QString integer = QStringLiteral("Integer");
    const std::pair<const char*, int> constants[] = {
        {"fmCreate", 65280},      {"fmOpenRead", 0},         {"fmOpenWrite", 1},     {"fmOpenReadWrite", 2},
        {"fmShareExclusive", 16}, {"fmShareDenyWrite", 32},  {"fmShareDenyNone", 48}, {"soFromBeginning", 0},
        {"soFromCurrent", 1},     {"soFromEnd", 2},
    };
    for (const auto& [name, value] : constants)
        AScript->AddConst(QLatin1String(name), integer, Variant(value));
    AScript->AddEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    AScript->AddEnum(QStringLiteral("TPrinterOrientation"), QStringLiteral("poPortrait, poLandscape"));

    // The three handlers are taken once and shared by every member registered below.
    const auto call = CallMethodHandler();
    const auto get = GetPropHandler();
    const auto set = SetPropHandler();

    if (TktClassVariable* c = AScript->AddClass(kObject, QString())) {
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("procedure Free"), call);
        c->AddMethod(QStringLiteral("function ClassName: String"), call);
    }
    if (TktClassVariable* c = AScript->AddClass(kPersistent, QStringLiteral("TObject")))
        c->AddMethod(QStringLiteral("procedure Assign(Source: TPersistent)"), call);
    // TCollectionItem is registered with no members of its own.
    AScript->AddClass(&rtl::CollectionItem::staticClassInfo(), QStringLiteral("TPersistent"));
    if (TktClassVariable* c = AScript->AddClass(kCollection, QStringLiteral("TPersistent"))) {
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        c->AddDefaultProperty(QStringLiteral("Items"), integer, QStringLiteral("TCollectionItem"), call, true);
    }
    if (TktClassVariable* c = AScript->AddClass(kList, QStringLiteral("TObject"))) {
        c->AddMethod(QStringLiteral("function Add(Item: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), call);
        c->AddMethod(QStringLiteral("function IndexOf(Item: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Insert(Index: Integer; Item: TObject)"), call);
        c->AddMethod(QStringLiteral("function Remove(Item: TObject): Integer"), call);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        c->AddDefaultProperty(QStringLiteral("Items"), integer, QStringLiteral("TObject"), call);
    }
    if (TktClassVariable* c = AScript->AddClass(kStrings, QStringLiteral("TPersistent"))) {
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        c->AddMethod(QStringLiteral("function Add(const S: string): Integer"), call);
        c->AddMethod(QStringLiteral("function AddObject(const S: string; AObject: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), call);
        c->AddMethod(QStringLiteral("function IndexOf(const S: string): Integer"), call);
        c->AddMethod(QStringLiteral("function IndexOfName(const Name: string): Integer"), call);
        c->AddMethod(QStringLiteral("function IndexOfObject(AObject: TObject): Integer"), call);
        c->AddMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"), call);
        c->AddMethod(QStringLiteral("procedure InsertObject(Index: Integer; const S: string; AObject: TObject)"),
                     call);
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"), call);
        c->AddMethod(QStringLiteral("procedure Move(CurIndex, NewIndex: Integer)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), call);
        c->AddProperty(QStringLiteral("CommaText"), QStringLiteral("string"), get, set);
        c->AddProperty(QStringLiteral("Count"), integer, get);
        c->AddIndexProperty(QStringLiteral("Names"), integer, QStringLiteral("string"), call, true);
        c->AddIndexProperty(QStringLiteral("Objects"), integer, QStringLiteral("TObject"), call);
        c->AddIndexProperty(QStringLiteral("Values"), QStringLiteral("String"), QStringLiteral("string"), call);
        c->AddDefaultProperty(QStringLiteral("Strings"), integer, QStringLiteral("string"), call);
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("string"), get, set);
    }
    if (TktClassVariable* c = AScript->AddClass(kStringList, QStringLiteral("TStrings"))) {
        c->AddMethod(QStringLiteral("function Find(s: String; var Index: Integer): Boolean"), call);
        c->AddMethod(QStringLiteral("procedure Sort"), call);
        c->AddProperty(QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"), get, set);
        c->AddProperty(QStringLiteral("Sorted"), QStringLiteral("Boolean"), get, set);
    }
    if (TktClassVariable* c = AScript->AddClass(kStream, QStringLiteral("TObject"))) {
        c->AddMethod(QStringLiteral("function Read(var Buffer: string; Count: Longint): Longint"), call);
        c->AddMethod(QStringLiteral("function Write(Buffer: string; Count: Longint): Longint"), call);
        c->AddMethod(QStringLiteral("function Seek(Offset: Longint; Origin: Word): Longint"), call);
        c->AddMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Longint): Longint"), call);
        c->AddProperty(QStringLiteral("Position"), QStringLiteral("Longint"), get, set);
        c->AddProperty(QStringLiteral("Size"), QStringLiteral("Longint"), get);
    }
    if (TktClassVariable* c = AScript->AddClass(kFileStream, QStringLiteral("TStream")))
        c->AddConstructor(QStringLiteral("constructor Create(Filename: String; Mode: Word)"), call);
    if (TktClassVariable* c = AScript->AddClass(kMemoryStream, QStringLiteral("TStream"))) {
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromFile(Filename: String)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), call);
        c->AddMethod(QStringLiteral("procedure SaveToFile(Filename: String)"), call);
    }
    if (TktClassVariable* c = AScript->AddClass(kComponent, QStringLiteral("TPersistent"))) {
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), call);
        c->AddProperty(QStringLiteral("Owner"), QStringLiteral("TComponent"), get);
    }
    AScript->AddClass(&TktRectF::staticClassInfo(), QStringLiteral("TPersistent"));
    AScript->AddClass(&TktMatrix::staticClassInfo(), QStringLiteral("TPersistent"));
    AScript->AddClass(&TktPointF::staticClassInfo(), QStringLiteral("TPersistent"));
    AScript->AddClass(&TktVector::staticClassInfo(), QStringLiteral("TPersistent"));
    RegisterXMLClasses(AScript);
}

// Dispatch is by exact ClassType, so a member is handled only under the class that registered it.
// Indexed properties arrive as NAME.GET or NAME.SET. Any unmatched member returns 0.
Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                               TktMethodHelper* Caller)
{
    const QString& n = MethodName;
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    if (ClassType == kObject) {
        // Create returns the instance it was given unchanged.
        if (n == QLatin1String("CREATE"))
            return Variant(Instance);
        if (n == QLatin1String("FREE"))
            return freeObject(Instance, Caller);
        if (n == QLatin1String("CLASSNAME")) {
            // Qt objects are named through ktQtClassName. A null or unresolved handle is named
            // "TObject".
            if (Instance != 0 && rtl::ObjectHandles::isQObject(Instance))
                return Variant(ktQtClassName(rtl::ObjectHandles::qobject(Instance)));
            rtl::Persistent* obj = ktPersistentOf(Instance);
            return Variant(obj ? obj->ClassName() : QStringLiteral("TObject"));
        }
    } else if (ClassType == kPersistent) {
        if (n == QLatin1String("ASSIGN"))
            methodSelf<rtl::Persistent>(Instance).Assign(ktPersistentOf(p(0).toInt()));
    } else if (ClassType == kCollection) {
        auto& c = methodSelf<rtl::Collection>(Instance);
        if (n == QLatin1String("CLEAR"))
            c.Clear();
        else if (n == QLatin1String("ITEMS.GET"))
            return Variant(ktHandleOf(c.Items(p(0).toInt())));
    } else if (ClassType == kList) {
        // Both refer to the same list: items for changes, and list for At's bounds check.
        auto& items = methodSelf<TktList>(Instance).Items();
        auto& list = methodSelf<TktList>(Instance);
        if (n == QLatin1String("ADD")) {
            // Stores the handle number only. The list owns nothing and returns the new last index.
            items.push_back(p(0).toInt());
            return Variant(static_cast<int32_t>(items.size() - 1));
        }
        if (n == QLatin1String("CLEAR"))
            items.clear();
        else if (n == QLatin1String("DELETE")) {
            // At throws on a bad index before erase could run.
            list.At(p(0).toInt());
            items.erase(items.begin() + p(0).toInt());
        } else if (n == QLatin1String("INDEXOF") || n == QLatin1String("REMOVE")) {
            // Finds the first equal handle only. Remove returns the index it removed, or −1 when
            // the item is absent.
            const auto it = std::find(items.begin(), items.end(), p(0).toInt());
            const int index = it == items.end() ? -1 : static_cast<int>(it - items.begin());
            if (n == QLatin1String("REMOVE") && index >= 0)
                items.erase(it);
            return Variant(index);
        } else if (n == QLatin1String("INSERT")) {
            const int index = p(0).toInt();
            // Unlike At, Insert accepts an index equal to the size, which appends.
            if (index < 0 || index > static_cast<int>(items.size()))
                throw rtl::EListError(listIndexError(index));
            items.insert(items.begin() + index, p(1).toInt());
        } else if (n == QLatin1String("ITEMS.GET"))
            return Variant(list.At(p(0).toInt()));
        else if (n == QLatin1String("ITEMS.SET")) {
            // Bounds check first, then the write in place.
            list.At(p(0).toInt());
            items[static_cast<std::size_t>(p(0).toInt())] = p(1).toInt();
        }
    } else if (ClassType == kStrings) {
        if (n == QLatin1String("CREATE"))
            return Variant(Instance);
        auto& self = methodSelf<TktStringList>(Instance);
        // A host first tries the one-line path. Otherwise L copies a host's lines, stringsMethod
        // builds its result, and L's destructor then writes the copy back.
        if (TktStringsHost* host = self.Host())
            if (std::optional<Variant> done = hostStringsMethod(*host, n, Caller))
                return *done;
        TktStringsEdit L(self);
        return stringsMethod(*L, n, Caller);
    } else if (ClassType == kStringList) {
        // A host's lines sort once: they are no sorted list (Sorted reads False afterwards).
        TktStringsEdit L(methodSelf<TktStringList>(Instance));
        // The found or insertion index goes back through the var parameter, Index.
        if (n == QLatin1String("FIND")) {
            int index = 0;
            const bool found = L->Find(p(0).toString(), index);
            Caller->SetVParam(1, Variant(index));
            return Variant(found);
        }
        if (n == QLatin1String("SORT"))
            L->Sort();
    } else if (ClassType == kStream) {
        QIODevice& d = methodSelf<TktStream>(Instance).Device();
        if (n == QLatin1String("READ")) {
            // Never more than the stream holds from here, never a negative count.
            const qint64 count = std::clamp<qint64>(p(1).toInt(), 0, std::max<qint64>(d.size() - d.pos(), 0));
            const QByteArray bytes = d.read(count);
            Caller->SetVParam(0, Variant(bytesToText(bytes)));
            return Variant(static_cast<int32_t>(bytes.size()));
        }
        if (n == QLatin1String("WRITE")) {
            const QByteArray bytes = textToBytes(p(0).toString(), p(1).toInt());
            // A failed write, which returns −1, is reported as 0 bytes.
            return Variant(static_cast<int32_t>(std::max<qint64>(d.write(bytes), 0)));
        }
        if (n == QLatin1String("SEEK")) {
            const qint64 offset = p(0).toInt64();
            const int origin = p(1).toInt();
            // Origin 1 counts from the position and 2 from the size; any other value counts from
            // the start.
            const qint64 base = origin == 1 ? d.pos() : origin == 2 ? d.size() : 0;
            qint64 target = 0;
            // Overflow saturates upwards. A negative target is then clamped to 0, so Seek(−5,
            // soFromBeginning) lands at 0. The returned position is truncated to 32 bits.
            if (__builtin_add_overflow(base, offset, &target))
                target = std::numeric_limits<qint64>::max(); // base is never negative: only upwards
            d.seek(std::max<qint64>(target, 0));
            return Variant(static_cast<int32_t>(d.pos()));
        }
        if (n == QLatin1String("COPYFROM"))
            return Variant(static_cast<int32_t>(copyBytes(d, ktStreamOf(p(0)), p(1).toInt())));
    } else if (ClassType == kFileStream) {
        if (n == QLatin1String("CREATE")) {
            // If Open throws, the instance keeps no file, and later stream members throw.
            methodSelf<TktFileStream>(Instance).Open(p(0).toString(), p(1).toInt());
            return Variant(Instance);
        }
    } else if (ClassType == kMemoryStream) {
        auto& m = methodSelf<TktMemoryStream>(Instance);
        if (n == QLatin1String("CLEAR")) {
            // Empties the bytes and resets the position to the start.
            m.Bytes().clear();
            m.Device().seek(0);
        } else if (n == QLatin1String("LOADFROMSTREAM")) {
            QIODevice& source = ktStreamOf(p(0));
            // Rewinds the source, replaces every byte with the source's content, and resets this
            // stream's position.
            source.seek(0);
            m.Bytes() = source.readAll();
            m.Device().seek(0);
        } else if (n == QLatin1String("LOADFROMFILE")) {
            // The whole file replaces the bytes, and the position then goes back to 0.
            QFile f(p(0).toString());
            if (!f.open(QIODevice::ReadOnly))
                throw rtl::EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(f.fileName(), f.errorString()));
            m.Bytes() = f.readAll();
            m.Device().seek(0);
        } else if (n == QLatin1String("SAVETOSTREAM")) {
            // A copy (shared, not copied): saved into itself, the stream's bytes may move while written.
            const QByteArray bytes = m.Bytes();
            ktStreamOf(p(0)).write(bytes);
        } else if (n == QLatin1String("SAVETOFILE")) {
            QFile f(p(0).toString());
            // A short write counts as a failure, just as a failed open does.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(m.Bytes()) != m.Bytes().size())
                throw rtl::EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(f.fileName(), f.errorString()));
        }
    } else if (ClassType == kComponent) {
        if (n == QLatin1String("CREATE")) {
            // An owner argument that resolves to a component takes over freeing from the script.
            ktGiveOwner(Caller->Program(), methodSelf<rtl::Component>(Instance), p(0));
            return Variant(Instance);
        }
    }
    return Variant(0);
}

Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    const QString& n = PropName;
    if (ClassType == kCollection) {
        if (n == QLatin1String("COUNT"))
            return Variant(methodSelf<rtl::Collection>(Instance).Count());
    } else if (ClassType == kList) {
        if (n == QLatin1String("COUNT"))
            return Variant(static_cast<int32_t>(methodSelf<TktList>(Instance).Items().size()));
    } else if (ClassType == kStrings) {
        auto& self = methodSelf<TktStringList>(Instance);
        if (n == QLatin1String("COUNT"))
            return Variant(self.Host() ? self.Host()->Count() : TktStringsEdit(self)->Count());
        if (n == QLatin1String("TEXT"))
            return Variant(TktStringsEdit(self)->Text());
        if (n == QLatin1String("COMMATEXT"))
            return Variant(TktStringsEdit(self)->CommaText());
    } else if (ClassType == kStringList) {
        TktStringsEdit L(methodSelf<TktStringList>(Instance));
        if (n == QLatin1String("SORTED"))
            return Variant(L->Sorted());
        if (n == QLatin1String("DUPLICATES"))
            return Variant(static_cast<int32_t>(L->Duplicates()));
    } else if (ClassType == kStream) {
        QIODevice& d = methodSelf<TktStream>(Instance).Device();
        if (n == QLatin1String("POSITION"))
            return Variant(static_cast<int32_t>(d.pos()));
        if (n == QLatin1String("SIZE"))
            return Variant(static_cast<int32_t>(d.size()));
    } else if (ClassType == kComponent) {
        if (n == QLatin1String("OWNER"))
            return Variant(ktHandleOf(methodSelf<rtl::Component>(Instance).Owner()));
    }
    return Variant(0);
}

void TFunctions::SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName, const Variant& Value)
{
    const QString& n = PropName;
    if (ClassType == kStrings) {
        // Changes made through L reach a host when L leaves scope, and only if nothing threw.
        TktStringsEdit L(methodSelf<TktStringList>(Instance));
        if (n == QLatin1String("TEXT"))
            L->SetText(Value.toString());
        else if (n == QLatin1String("COMMATEXT"))
            L->SetCommaText(Value.toString());
    } else if (ClassType == kStringList) {
        TktStringsEdit L(methodSelf<TktStringList>(Instance));
        if (n == QLatin1String("SORTED"))
            L->SetSorted(Value.toBool());
        else if (n == QLatin1String("DUPLICATES"))
            L->SetDuplicates(static_cast<rtl::TDuplicates>(std::clamp(Value.toInt(), 0, 2)));
    } else if (ClassType == kStream) {
        if (n == QLatin1String("POSITION"))
            methodSelf<TktStream>(Instance).Device().seek(std::max<qint64>(Value.toInt64(), 0));
    }
}

void Register()
{
    // Unregister removes the module by the same kModuleName.
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankClasses);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace kt_iclassesrtti
