/*
 * Implements the runtime's reflection and component model. A ClassInfo merges its own published
 * properties over its parent's list and answers case-insensitive name lookups. Component keeps an
 * ownership tree: each insertion or removal updates an optional name index, tells descendants that
 * their owners changed and notifies the other owned components. Each component also hands out a
 * weak life token, which its destructor ends first. Filer subclasses route DefineProperties calls
 * either to a record writer or to the reader of one named property. Two hash tables register
 * classes by lower-case and by exact name, and the by-name get and set functions check a
 * property's kind and writability before calling its accessors.
 */
#include "rtl/Reflection.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace rtl {

// ---- EnumInfo ----

QString EnumInfo::Name(int64_t ordinal) const
{
    // An ordinal out of range, negative ones included, gives an empty string instead of an error.
    if (ordinal < 0 || ordinal >= FNames.size())
        return QString();
    return FNames[static_cast<qsizetype>(ordinal)];
}

std::optional<int> EnumInfo::Ordinal(const QString& name) const
{
    // Case-insensitive linear scan in which the first matching name wins; no match gives nullopt.
    for (int i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

std::optional<int> EnumInfo::Parse(const QString& text) const
{
    // Trimmed decimal text is taken as an ordinal only when it is in range, and then never falls
    // back to names. With two names, " 1 " gives 1 and "5" gives nullopt. Any other text is
    // matched as a name.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        return n >= 0 && n < Count() ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
    return Ordinal(text);
}

bool EnumInfo::IsBoolean() const
{
    // Recognised by type name alone, either spelling in any case.
    return FTypeName.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0 ||
           FTypeName.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0;
}

const EnumInfo& EnumInfo::boolean()
{
    static const EnumInfo info(QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")});
    return info;
}

// ---- PropInfo ----

bool PropInfo::IsReadOnly() const
{
    // A property is read-only when the setter of its kind's family is missing. A string list
    // counts as writable when it has a getter, because its content is changed through the list
    // that getter returns.
    switch (Kind) {
    case PropKind::Integer:
    case PropKind::Int64:
    case PropKind::Char:
    case PropKind::Set:
    case PropKind::Enumeration: return !SetOrd;
    case PropKind::Float32:
    case PropKind::Float64: return !SetFloat;
    case PropKind::String:
    case PropKind::WideStrings: return !SetStr;
    case PropKind::Variant: return !SetVariantText;
    case PropKind::Component:
    case PropKind::Object:
    case PropKind::SubObject: return !SetObj;
    case PropKind::StringList: return !GetList;
    case PropKind::Method: return !SetEvent;
    case PropKind::Unsupported: return true;
    }
    // Reached only for a Kind value outside the cases named above.
    return true;
}

// ---- ClassInfo ----

ClassInfo::ClassInfo(const QString& name, const ClassInfo* parent) : FName(name), FParent(parent) {}

namespace {

// Case folding maps each UTF-16 unit to one, so names of other lengths never match: the length
// check spares the folding compare for nearly every name (rebuilding a page asks millions). ASCII
// letters are folded here; names with other units that differ go to Qt's folding compare.
bool sameFolded(const QString& a, const QString& b)
{
    // b must be at least as long as a; sameName makes sure of this by checking equal lengths
    // first.
    const qsizetype n = a.size();
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t cx = x[i].unicode();
        const char16_t cy = y[i].unicode();
        if (cx == cy)
            continue;
        // Any difference involving a non-ASCII unit hands the whole pair to Qt's folding compare.
        if (cx >= 0x80 || cy >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 lowers an ASCII capital: 'N' (0x4E) becomes 0x6E, the same as 'n'. '@'
        // (0x40) and '`' (0x60) also both become 0x60, but they fail the a..z test and so stay
        // different.
        if ((cx | 0x20) != (cy | 0x20) || (cx | 0x20) < u'a' || (cx | 0x20) > u'z')
            return false;
    }
    return true;
}

// The length test stays in the callers' loops; the compare is called for equal lengths only.
inline bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && sameFolded(a, b);
}

} // namespace

// Starts from the parent's finished list, so a parent must be finished before its children. Each
// own published property replaces the inherited one of the same name in its inherited place, or
// else is appended. Example: parent [Name, Tag] and own published Tag and Color give [Name, Tag
// (own), Color], and FSorted becomes [Color, Name, Tag]. Unpublished own properties appear in
// neither list.
void ClassInfo::Finish()
{
    FPublished = FParent ? FParent->FPublished : std::vector<const PropInfo*>();
    for (const auto& own : FOwn) {
        if (!own->Published)
            continue;
        auto same = std::find_if(FPublished.begin(), FPublished.end(),
                                 [&](const PropInfo* p) { return sameName(p->Name, own->Name); });
        if (same != FPublished.end())
            *same = own.get();
        else
            FPublished.push_back(own.get());
    }
    FSorted = FPublished;
    // A stable sort keeps the published order among names that compare equal apart from case.
    std::stable_sort(FSorted.begin(), FSorted.end(), [](const PropInfo* a, const PropInfo* b) {
        return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
    });
}

const PropInfo* ClassInfo::FindProperty(const QString& name) const
{
    // Sees published properties only, in the declaration order that Finish left.
    for (const PropInfo* p : FPublished)
        if (sameName(p->Name, name))
            return p;
    return nullptr;
}

const PropInfo* ClassInfo::FindDeclared(const QString& name) const
{
    // Searches own declarations from the last one, so a later declaration of a name wins,
    // published or not, and only then the parent chain.
    for (auto it = FOwn.rbegin(); it != FOwn.rend(); ++it)
        if (sameName((*it)->Name, name))
            return it->get();
    return FParent ? FParent->FindDeclared(name) : nullptr;
}

bool ClassInfo::InheritsFrom(const ClassInfo& other) const
{
    // Walks the parent chain by identity, so a class inherits from itself.
    for (const ClassInfo* c = this; c; c = c->FParent)
        if (c == &other)
            return true;
    return false;
}

bool ClassInfo::InheritsFrom(const QString& className) const
{
    // The same walk, but matching class names case-insensitively.
    for (const ClassInfo* c = this; c; c = c->FParent)
        if (sameName(c->FName, className))
            return true;
    return false;
}

Persistent* ClassInfo::Create(Component* owner) const
{
    // A class without a factory raises EClassNotFound instead of returning nullptr.
    if (!FFactory)
        throw EClassNotFound(QStringLiteral("Cannot create an instance of %1").arg(FName));
    return FFactory(owner);
}

// ---- Persistent ----

const ClassInfo& Persistent::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<Persistent>(QStringLiteral("TPersistent"), nullptr).build();
    return info;
}

void Persistent::Assign(const Persistent* Source)
{
    // The base refuses every source, nil included, naming both classes, e.g. "Cannot assign a nil
    // to a TComponent".
    const QString from = Source ? Source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, ClassName()));
}

void Persistent::DefineProperties(Filer&) {}

// ---- Component ----

const ClassInfo& Component::staticClassInfo()
{
    // Name is marked not stored, Tag has default 0, and the class is marked creatable.
    static const ClassInfo info =
        ClassBuilder<Component>(QStringLiteral("TComponent"), &Persistent::staticClassInfo())
            .string(QStringLiteral("Name"), &Component::Name, &Component::SetName,
                    QStringLiteral("TComponentName"))
            .stored(false)
            .integer(QStringLiteral("Tag"), &Component::Tag, &Component::SetTag)
            .def(0)
            .creatable()
            .build();
    return info;
}

// Maps a case-folded name to its components in insertion order. Insert does not check names, so
// several components can share a key.
struct Component::NameIndex
{
    QHash<QString, std::vector<Component*>> Names;
};

namespace {

// Owners with fewer components are searched by scanning.
constexpr size_t NameIndexThreshold = 32;

} // namespace

void Component::IndexName(const QString& Name, Component* C, bool Add)
{
    // Does nothing until FindComponent has built the index, and nothing for unnamed components; a
    // removal drops the key once its last component is gone.
    if (!FNameIndex || Name.isEmpty())
        return;
    const QString key = Name.toCaseFolded();
    if (Add) {
        FNameIndex->Names[key].push_back(C);
        return;
    }
    auto it = FNameIndex->Names.find(key);
    if (it == FNameIndex->Names.end())
        return;
    std::erase(it.value(), C);
    if (it.value().empty())
        FNameIndex->Names.erase(it);
}

Component::Component(Component* AOwner)
{
    // Joining the owner goes through InsertComponent, so the owner's other components receive
    // opInsert.
    if (AOwner)
        AOwner->InsertComponent(this);
}

Component::~Component()
{
    // Ending the life token first makes links to this component read nullptr while its children
    // are destroyed and while its owner sends opRemove.
    EndLife();
    FComponentState |= csDestroying;
    DestroyComponents();
    // A child deleted by its owner's DestroyComponents already has FOwner cleared, so it skips
    // this step.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

namespace {

std::mutex& lifeTokenLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

std::weak_ptr<const bool> Component::LifeToken() const
{
    // Double-checked: the acquire load skips the mutex once a token was made or ended, and the
    // second load under the lock keeps two threads from both making one. After the end, the empty
    // FLife is returned, which yields an already expired weak pointer.
    if (FLifeState.load(std::memory_order_acquire) == kLifeNone) {
        std::lock_guard guard(lifeTokenLock());
        if (FLifeState.load(std::memory_order_relaxed) == kLifeNone) {
            FLife = std::make_shared<const bool>(true);
            FLifeState.store(kLifeMade, std::memory_order_release);
        }
    }
    return FLife;
}

// The exchange ends the life exactly once. Only a token that was made is reset, and dropping its
// sole shared owner expires every weak copy.
void Component::EndLife()
{
    // A token is never made once ended, so links made during the destruction read nullptr too.
    if (FLifeState.exchange(kLifeEnded, std::memory_order_acq_rel) == kLifeMade)
        FLife.reset();
}

namespace {

bool isValidIdent(const QString& s)
{
    // "_x2" and "Band1" pass, while "1Band" and "a-b" fail; letters are tested by Unicode
    // category, not as ASCII only.
    if (s.isEmpty())
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool ok = c == QLatin1Char('_') || c.isLetter() || (i > 0 && c.isDigit());
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void Component::SetName(const QString& NewName)
{
    // An empty name is always accepted.
    if (FName == NewName)
        return;
    if (!NewName.isEmpty() && !isValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    // The duplicate check is skipped when the new name differs from the current one only in case:
    // renaming "Band1" to "BAND1" would otherwise find the component itself.
    if (FOwner && !NewName.isEmpty() && FName.compare(NewName, Qt::CaseInsensitive) != 0 &&
        FOwner->FindComponent(NewName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
    // The index entry for the old name is removed before the rename and the new name is added
    // after it, keeping the index keyed by the current name.
    if (FOwner)
        FOwner->IndexName(FName, this, false);
    FName = NewName;
    if (FOwner)
        FOwner->IndexName(FName, this, true);
}

int Component::ComponentIndex() const
{
    // -1 for a component without an owner.
    if (!FOwner)
        return -1;
    auto it = std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this);
    return it == FOwner->FComponents.end() ? -1 : static_cast<int>(it - FOwner->FComponents.begin());
}

Component* Component::FindComponent(const QString& AName) const
{
    if (AName.isEmpty())
        return nullptr;
    // The index is built on the first lookup in an owner with at least 32 components. From then on
    // Insert, Remove, SetName and DestroyComponents keep it current, even if the count falls below
    // the threshold again.
    if (FComponents.size() >= NameIndexThreshold) {
        // A const lookup fills this cache, hence the cast.
        auto* self = const_cast<Component*>(this);
        if (!FNameIndex) {
            self->FNameIndex = std::make_unique<NameIndex>();
            for (Component* c : FComponents)
                self->IndexName(c->FName, c, true);
        }
        const auto it = FNameIndex->Names.constFind(AName.toCaseFolded());
        if (it == FNameIndex->Names.cend())
            return nullptr;
        // Only a key held by a single component is answered from the hash; a shared key falls
        // through to the ordered scan.
        if (it.value().size() == 1)
            return it.value().front();
        // Several of one name: the first in the list, as the scan below gives it.
    }
    for (Component* c : FComponents)
        if (c->FName.compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void Component::InsertComponent(Component* AComponent)
{
    Insert(AComponent, true);
}

void Component::RemoveComponent(Component* AComponent)
{
    Remove(AComponent, true);
}

// Adoption moves the component silently: neither the old owner nor the new one sends a
// notification.
void Component::AdoptComponent(Component* AComponent)
{
    Insert(AComponent, false);
}

void Component::Insert(Component* AComponent, bool Tell)
{
    // Re-inserting into the same owner does nothing, so a component never appears twice in one
    // list.
    if (!AComponent || AComponent->FOwner == this)
        return;
    // A component moving from another owner is first detached there, with the same choice of
    // notifying.
    if (AComponent->FOwner)
        AComponent->FOwner->Remove(AComponent, Tell);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    IndexName(AComponent->FName, AComponent, true);
    // Descendants learn about their new owner before the other components receive opInsert.
    AComponent->TellOwnersChanged();
    if (Tell)
        Notification(AComponent, opInsert);
}

void Component::Remove(Component* AComponent, bool Tell)
{
    // From the end: components mostly go in the reverse order of their making.
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
    if (it == FComponents.rend())
        return;
    // std::next(it).base() is the forward iterator of the element that the reverse iterator points
    // at.
    FComponents.erase(std::next(it).base());
    IndexName(AComponent->FName, AComponent, false);
    AComponent->FOwner = nullptr;
    AComponent->TellOwnersChanged();
    if (Tell)
        Notification(AComponent, opRemove);
}

void Component::TellOwnersChanged()
{
    OwnersChanged();
    if (FComponents.empty()) // most components own nothing
        return;
    // Without recursion: a host may chain owners to any depth.
    std::vector<Component*> pending = FComponents;
    while (!pending.empty()) {
        Component* c = pending.back();
        pending.pop_back();
        c->OwnersChanged();
        pending.insert(pending.end(), c->FComponents.begin(), c->FComponents.end());
    }
}

void Component::DestroyComponents()
{
    // Children are deleted from the last to the first. Each is popped and has its owner cleared
    // before delete, so its destructor does not call RemoveComponent and no opRemove notices go
    // out.
    while (!FComponents.empty()) {
        Component* c = FComponents.back();
        FComponents.pop_back();
        IndexName(c->FName, c, false);
        c->FOwner = nullptr;
        delete c;
    }
}

void Component::SetState(TComponentStateFlag flag, bool on)
{
    // Only the given flag changes; the other state bits are left as they are.
    if (on)
        FComponentState |= flag;
    else
        FComponentState &= ~static_cast<uint32_t>(flag);
}

void Component::Loaded()
{
    SetState(csLoading, false);
}

void Component::Notification(Component* AComponent, TOperation Operation)
{
    // Copy: a component may leave the list while it is told.
    const std::vector<Component*> components = FComponents;
    for (Component* c : components)
        if (c != AComponent)
            c->Notification(AComponent, Operation);
}

// ---- Filer and the records of DefineProperties ----

void Filer::DefineBinaryProperty(const QString& Name, const std::function<void(const QByteArray&)>& Read,
                                 const std::function<QByteArray()>& Write, bool HasData)
{
    // Wraps the byte-block callbacks into record reads and writes of binary data.
    DefineProperty(
        Name, [Read](RecordReader& r) { Read(r.ReadBinary()); },
        [Write](RecordWriter& w) { w.WriteBinary(Write()); }, HasData);
}

namespace {

class WriterFiler : public Filer
{
public:
    WriterFiler(RecordWriter& writer, Component* root, Persistent* ancestor)
        : Filer(root, ancestor), FWriter(writer)
    {}
    void DefineProperty(const QString& Name, const ReadProc&, const WriteProc& Write, bool HasData) override
    {
        // Properties without data or without a writer are skipped. The name goes before the value
        // so that ReadDefinedProperty can route it when reading.
        if (!HasData || !Write)
            return;
        FWriter.WritePropName(Name);
        Write(FWriter);
    }
    bool IsWriting() const override { return true; }

private:
    RecordWriter& FWriter;
};

class ReaderFiler : public Filer
{
public:
    ReaderFiler(RecordReader& reader, Component* root, const QString& name)
        : Filer(root, nullptr), FReader(reader), FName(name)
    {}
    void DefineProperty(const QString& Name, const ReadProc& Read, const WriteProc&, bool) override
    {
        // Only the property name just read is handled, case-insensitively and only once; later
        // definitions of the same name are ignored.
        if (FHandled || !Read || Name.compare(FName, Qt::CaseInsensitive) != 0)
            return;
        Read(FReader);
        FHandled = true;
    }
    bool IsWriting() const override { return false; }
    bool Handled() const { return FHandled; }

private:
    RecordReader& FReader;
    QString FName;
    bool FHandled = false;
};

} // namespace

// Gathers every defined property that has data into one byte array, which stays empty when none
// has any.
QByteArray WriteDefinedProperties(Persistent& Obj, Component* Root, Persistent* Ancestor)
{
    QByteArray data;
    RecordWriter writer(data);
    WriterFiler filer(writer, Root, Ancestor);
    Obj.DefineProperties(filer);
    return data;
}

void ReadDefinedProperty(Persistent& Obj, RecordReader& Reader, Component* Root)
{
    // The reader must be positioned at a property name. Custom definitions come first, then a
    // published ordinal or string property with a setter; anything else raises EReadError naming
    // the class and the property.
    const QString name = Reader.ReadPropName();
    ReaderFiler filer(Reader, Root, name);
    Obj.DefineProperties(filer);
    if (filer.Handled())
        return;
    const PropInfo* p = Obj.classInfo().FindProperty(name);
    if (p && isOrdinalKind(p->Kind) && p->SetOrd) {
        p->SetOrd(Obj, Reader.ReadInteger());
        return;
    }
    if (p && p->Kind == PropKind::String && p->SetStr) {
        p->SetStr(Obj, Reader.ReadString());
        return;
    }
    throw EReadError(
        QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(Obj.ClassName(), name));
}

// ---- registries ----

namespace {

// A registered class: its description, or the accessor that builds it on first use. Looking a
// class up never changes the entry, so lookups from several threads stay reads.
struct ClassEntry
{
    QString Name;
    const ClassInfo* Info = nullptr;
    ClassInfoFn Build = nullptr;

    // A lazily registered entry calls Build on every lookup; the entry itself is never updated.
    const ClassInfo* Get() const { return Info ? Info : &Build(); }
};

QHash<QString, ClassEntry>& classRegistry()
{
    static QHash<QString, ClassEntry> registry;
    return registry;
}

// The registered classes by their own names as well, so that the usual lookup, by the name as
// written, needs no lower-case copy (rebuilding pages looks up a class per printed object).
QHash<QString, ClassEntry>& classesByOwnName()
{
    static QHash<QString, ClassEntry> registry;
    return registry;
}

// Registering "TBand" and then "TBAND" shares the lower-case key "tband": the second entry
// replaces the first, and "TBand" is removed from the exact-name table.
void addClass(const ClassEntry& entry)
{
    // A class of the same name in another case is replaced in both tables.
    const QString key = entry.Name.toLower();
    if (auto replaced = classRegistry().constFind(key); replaced != classRegistry().constEnd())
        classesByOwnName().remove(replaced->Name);
    classRegistry().insert(key, entry);
    classesByOwnName().insert(entry.Name, entry);
}

std::vector<Component*>& globalComponents()
{
    static std::vector<Component*> list;
    return list;
}

} // namespace

void registerClass(const ClassInfo& cls)
{
    addClass(ClassEntry{cls.Name(), &cls, nullptr});
}

void registerClass(const QString& Name, ClassInfoFn Info)
{
    addClass(ClassEntry{Name, nullptr, Info});
}

void unregisterClass(const ClassInfo& cls)
{
    auto it = classRegistry().find(cls.Name().toLower());
    // Only removes the entry if it resolves to this very ClassInfo; for a lazily registered entry
    // this means calling its Build.
    if (it != classRegistry().end() && it->Get() == &cls) {
        classesByOwnName().remove(it->Name);
        classRegistry().erase(it);
    }
}

const ClassInfo* findClass(const QString& name)
{
    // The exact name is tried first; then the lower-cased key, so "tband" still finds a class
    // registered as "TBand".
    if (auto it = classesByOwnName().constFind(name); it != classesByOwnName().constEnd())
        return it->Get();
    if (auto it = classRegistry().constFind(name.toLower()); it != classRegistry().constEnd())
        return it->Get();
    return nullptr;
}

const ClassInfo& getClass(const QString& name)
{
    const ClassInfo* cls = findClass(name);
    if (!cls)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
    return *cls;
}

void registerGlobalComponent(Component* c)
{
    // A component is listed at most once.
    if (std::find(globalComponents().begin(), globalComponents().end(), c) == globalComponents().end())
        globalComponents().push_back(c);
}

void unregisterGlobalComponent(Component* c)
{
    auto& list = globalComponents();
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

Component* findGlobalComponent(const QString& name)
{
    // The first registered match wins, compared case-insensitively.
    for (Component* c : globalComponents())
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// ---- access by name ----

const PropInfo* findProperty(const Persistent& obj, const QString& name)
{
    return obj.classInfo().FindProperty(name);
}

namespace {

const PropInfo& requireProp(const Persistent& obj, const QString& name)
{
    const PropInfo* p = findProperty(obj, name);
    if (!p)
        throw EPropertyError(QStringLiteral("Unknown property: %1").arg(name));
    return *p;
}

[[noreturn]] void invalidValue()
{
    throw EPropertyError(QStringLiteral("Invalid property value"));
}

// requireProp for a property whose kind passes Fits; any other kind is an invalid value.
const PropInfo& requirePropOfKind(const Persistent& obj, const QString& name, bool (*Fits)(PropKind))
{
    const PropInfo& p = requireProp(obj, name);
    if (!Fits(p.Kind))
        invalidValue();
    return p;
}

void requireWritable(const PropInfo& p)
{
    if (p.IsReadOnly())
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(p.Name));
}

} // namespace

bool setEvent(Persistent& obj, const QString& name, const std::any& handler)
{
    const PropInfo* p = findProperty(obj, name);
    // A missing property, a non-method property or one without a setter gives false instead of an
    // error.
    if (!p || p->Kind != PropKind::Method || !p->SetEvent)
        return false;
    p->SetEvent(obj, handler);
    return true;
}

bool clearEvent(Persistent& obj, const QString& name)
{
    // An empty std::any is what clears the handler.
    return setEvent(obj, name, std::any());
}

int64_t getOrdProp(const Persistent& obj, const QString& name)
{
    const PropInfo& p = requirePropOfKind(obj, name, isOrdinalKind);
    return p.GetOrd(obj);
}

void setOrdProp(Persistent& obj, const QString& name, int64_t value)
{
    const PropInfo& p = requirePropOfKind(obj, name, isOrdinalKind);
    requireWritable(p);
    p.SetOrd(obj, value);
}

double getFloatProp(const Persistent& obj, const QString& name)
{
    const PropInfo& p = requirePropOfKind(obj, name, isFloatKind);
    return p.GetFloat(obj);
}

void setFloatProp(Persistent& obj, const QString& name, double value)
{
    const PropInfo& p = requirePropOfKind(obj, name, isFloatKind);
    requireWritable(p);
    p.SetFloat(obj, value);
}

QString getStrProp(const Persistent& obj, const QString& name)
{
    const PropInfo& p = requireProp(obj, name);
    // A string list yields its whole text; every other kind needs a string getter.
    if (p.Kind == PropKind::StringList)
        return p.GetList(obj)->Text();
    if (!p.GetStr)
        invalidValue();
    return p.GetStr(obj);
}

void setStrProp(Persistent& obj, const QString& name, const QString& value)
{
    const PropInfo& p = requireProp(obj, name);
    // A string list's text is replaced through the list that its getter returns.
    if (p.Kind == PropKind::StringList) {
        p.GetList(obj)->SetText(value);
        return;
    }
    if (p.Kind != PropKind::String && p.Kind != PropKind::WideStrings)
        invalidValue();
    requireWritable(p);
    p.SetStr(obj, value);
}

Persistent* getObjectProp(const Persistent& obj, const QString& name)
{
    const PropInfo& p = requireProp(obj, name);
    if (!p.GetObj)
        invalidValue();
    return p.GetObj(obj);
}

void setObjectProp(Persistent& obj, const QString& name, Persistent* value)
{
    const PropInfo& p = requireProp(obj, name);
    if (!p.GetObj)
        invalidValue();
    requireWritable(p);
    // Nil is always accepted; a non-nil value must inherit from the property's class when one is
    // given.
    if (value && p.Class && !value->InheritsFrom(*p.Class))
        invalidValue();
    p.SetObj(obj, value);
}

QString getEnumProp(const Persistent& obj, const QString& name)
{
    const PropInfo& p = requireProp(obj, name);
    if (p.Kind == PropKind::Enumeration)
        return p.Enum->Name(p.GetOrd(obj));
    // A set comes back as its mask in decimal: bits 0 and 2 give "5".
    if (p.Kind == PropKind::Set)
        return QString::number(static_cast<int32_t>(p.GetOrd(obj)));
    invalidValue();
}

void setEnumProp(Persistent& obj, const QString& name, const QString& value)
{
    const PropInfo& p = requireProp(obj, name);
    // Writability is checked before kind, so a read-only property of any kind reports that it is
    // read-only.
    requireWritable(p);
    if (p.Kind == PropKind::Enumeration) {
        const std::optional<int> ord = p.Enum->Parse(value);
        if (!ord)
            invalidValue();
        p.SetOrd(obj, *ord);
        return;
    }
    if (p.Kind == PropKind::Set) {
        bool ok = false;
        // A set takes decimal text as its mask: "5" sets bits 0 and 2.
        const int32_t mask = value.trimmed().toInt(&ok);
        if (!ok)
            invalidValue();
        p.SetOrd(obj, mask);
        return;
    }
    invalidValue();
}

} // namespace rtl
