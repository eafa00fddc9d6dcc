#pragma once

// The scripts' basic classes: objects, persistent objects, collections, lists, string lists,
// streams, components, and the wrappers through which rectangles, points, vectors and matrices
// travel as objects. Also what every binding shares for the objects scripts own: the wrappers a
// handler returns belong to the script that asked (Free, else the script's Clear or destruction,
// frees them).

#include "rtl/Reflection.h"
#include "script/kt_iinterpreterModules.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>
#include <memory>

class QIODevice;

// ---- Objects owned by a script ----

// Hands Obj to Script (its OwnedObjects) and returns its handle. Without a script the object is
// left to the caller.
TktInstance ktAdoptObject(TktScript* Script, std::unique_ptr<rtl::Persistent> Obj);
// Takes Obj out of the objects of Script or one of its parents without freeing it; nullptr when
// no script there owns it.
std::unique_ptr<rtl::Persistent> ktDisownObject(TktScript* Script, rtl::Persistent* Obj);
// TComponent.Create(AOwner) on a component the script made: an owner component (a handle in
// Owner; nil leaves it) takes it over from the script.
void ktGiveOwner(TktScript* Script, rtl::Component& Component, const rtl::Variant& Owner);

// Called before a script frees, clears or reloads an object (CallName: "Free", "Clear",
// "LoadFromStream"...): a host raises here to refuse (a report refuses while it is being built).
using TktDestroyGuard = std::function<void(rtl::Persistent* Obj, const QString& CallName)>;
TktDestroyGuard& ktDestroyGuard();
inline void ktCheckDestroy(rtl::Persistent* Obj, const QString& CallName)
{
    if (ktDestroyGuard())
        ktDestroyGuard()(Obj, CallName);
}

// The "TObject" record: the root every other script class names; TObject.Create makes a plain
// object of it.
const rtl::ClassInfo& ktObjectClassInfo();

// ---- Lists ----

// A list of object handles ("TList").
class TktList : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktList)
public:
    std::vector<TktInstance>& Items() { return FItems; }
    // Raises the list index error outside 0..Count-1.
    TktInstance At(int Index) const;

private:
    std::vector<TktInstance> FItems;
};

// Lines a host keeps in a form of its own (a list box's items): a TStrings view reads and changes
// them in place, so the host shows every change at once. The view checks indexes before calling.
class TktStringsHost
{
public:
    virtual ~TktStringsHost() = default;
    // False once the lines are gone (their control was freed).
    virtual bool Live() const = 0;
    virtual int Count() const = 0;
    virtual QString Strings(int Index) const = 0;
    virtual void SetStrings(int Index, const QString& S) = 0;
    // A line's object is a handle, as in every script string list.
    virtual void* Objects(int Index) const = 0;
    virtual void SetObjects(int Index, void* Object) = 0;
    virtual void Insert(int Index, const QString& S, void* Object) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Move(int CurIndex, int NewIndex) = 0;
    virtual void Clear() = 0;

    // All lines with their objects.
    rtl::StringList Lines() const;
    // Makes the lines those of Lines, changing only the ones that differ: a line left alone keeps
    // whatever else the host keeps with it (a selection, an icon).
    void SetLines(const rtl::StringList& Lines);
};

// A string list as scripts see it ("TStringList", reached also as "TStrings"). It holds its own
// lines, or stands for a list its owner keeps (a published list property), or for a host's lines:
// then writes reach the owner or the host, and once either is gone every use raises
// EInvalidHandle. Its lines are reached through TktStringsEdit.
class TktStringList : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktStringList)
public:
    TktStringList() = default;
    TktStringList(rtl::StringList* Foreign, TktInstance Owner) : FForeign(Foreign), FOwner(Owner) {}
    explicit TktStringList(std::unique_ptr<TktStringsHost> Host) : FHost(std::move(Host)) {}
    static const rtl::ClassInfo& stringsClassInfo();

    // The host whose lines this list stands for; nullptr for any other list.
    TktStringsHost* Host();
    void Assign(const rtl::Persistent* Source) override;

private:
    friend class TktStringsEdit;
    // The list of its own or its owner's; nullptr for a host's lines.
    rtl::StringList* List();

    rtl::StringList FOwn;
    rtl::StringList* FForeign = nullptr;
    TktInstance FOwner = 0;
    std::unique_ptr<TktStringsHost> FHost;
};

// One use of a script string list's lines: the list itself or, for a host's lines, a copy that
// goes back to the host when the use ends (only the lines that changed; nothing when the use ends
// by an exception). Keep it for the whole use: a reference taken from a temporary one outlives the
// write-back.
class TktStringsEdit
{
public:
    explicit TktStringsEdit(TktStringList& View);
    ~TktStringsEdit();
    TktStringsEdit(const TktStringsEdit&) = delete;
    TktStringsEdit& operator=(const TktStringsEdit&) = delete;

    rtl::StringList& operator*() const { return *FList; }
    rtl::StringList* operator->() const { return FList; }
    operator rtl::StringList&() const { return *FList; }

private:
    TktStringsHost* FHost;
    rtl::StringList FCopy;
    rtl::StringList* FList;
    int FExceptions;
};

// The lines a script value stands for (a TStringList or TStrings handle); raises for anything else.
TktStringsEdit ktStringListOf(const rtl::Variant& Value);
// A script-owned view of a list its owner keeps.
TktInstance ktStringListView(TktScript* Script, rtl::StringList* List, rtl::Persistent* Owner);

// ---- Streams ----

// "TStream" over a Qt device. The script's texts carry one byte per character (Latin-1).
class TktStream : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktStream)
public:
    // The device; raises when the stream is not open.
    virtual QIODevice& Device() = 0;
};

// "TFileStream": a file opened by Create(FileName, Mode).
class TktFileStream : public TktStream
{
    RTL_DECLARE_CLASS(TktFileStream)
public:
    TktFileStream();
    ~TktFileStream() override;
    // Mode: fmCreate (65280) creates or truncates; else its low bits: 0 read, 1 write, 2 both.
    void Open(const QString& FileName, int Mode);
    QIODevice& Device() override;

private:
    std::unique_ptr<class QFile> FFile;
};

// "TMemoryStream": bytes in memory. Its position may pass the end; seeking there allocates
// nothing, reading there reads nothing, and only a write fills the gap (with zero bytes, within the
// memory budget: rtl::checkAllocation raises EOutOfMemory before anything is allocated).
class TktMemoryStream : public TktStream
{
    RTL_DECLARE_CLASS(TktMemoryStream)
public:
    TktMemoryStream();
    ~TktMemoryStream() override;
    QIODevice& Device() override;
    // The bytes; whoever replaces them seeks the device afterwards.
    QByteArray& Bytes();

private:
    std::unique_ptr<class TktMemoryDevice> FDevice;
};

// The device of a stream handle; raises for anything else.
QIODevice& ktStreamOf(const rtl::Variant& Value);

// ---- Geometry wrappers ----
// Made by the bindings for record values, or by a script (Create: all zero) to pass to them.

struct TktVectorRec
{
    float X = 0, Y = 0, W = 0;
};
using TktMatrixRec = std::array<std::array<float, 3>, 3>;

class TktRectF : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktRectF)
public:
    explicit TktRectF(const QRectF& R = QRectF()) : FRectF(R) {}
    QRectF GetRect() const { return FRectF; }
    QRectF* GetRectP() { return &FRectF; }
    float Left() const { return float(FRectF.left()); }
    void SetLeft(float v) { FRectF.setLeft(v); }
    float Top() const { return float(FRectF.top()); }
    void SetTop(float v) { FRectF.setTop(v); }
    float Right() const { return float(FRectF.right()); }
    void SetRight(float v) { FRectF.setRight(v); }
    float Bottom() const { return float(FRectF.bottom()); }
    void SetBottom(float v) { FRectF.setBottom(v); }

private:
    QRectF FRectF;
};

class TktPointF : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktPointF)
public:
    explicit TktPointF(const QPointF& P = QPointF()) : FPointF(P) {}
    QPointF GetRect() const { return FPointF; }
    QPointF* GetRectP() { return &FPointF; }
    float pX() const { return float(FPointF.x()); }
    void SetpX(float v) { FPointF.setX(v); }
    float pY() const { return float(FPointF.y()); }
    void SetpY(float v) { FPointF.setY(v); }

private:
    QPointF FPointF;
};

class TktVector : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktVector)
public:
    explicit TktVector(const TktVectorRec& V = {}) : FVector(V) {}
    TktVectorRec GetRect() const { return FVector; }
    TktVectorRec* GetRectP() { return &FVector; }
    float pX() const { return FVector.X; }
    void SetpX(float v) { FVector.X = v; }
    float pY() const { return FVector.Y; }
    void SetpY(float v) { FVector.Y = v; }
    float pW() const { return FVector.W; }
    void SetpW(float v) { FVector.W = v; }

private:
    TktVectorRec FVector;
};

class TktMatrix : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TktMatrix)
public:
    explicit TktMatrix(const TktMatrixRec& M = {}) : FMatrix(M) {}
    TktMatrixRec GetRect() const { return FMatrix; }
    TktMatrixRec* GetRectP() { return &FMatrix; }
    template <int R, int C> float M() const { return FMatrix[R][C]; }
    template <int R, int C> void SetM(float v) { FMatrix[R][C] = v; }

private:
    TktMatrixRec FMatrix;
};

// A wrapper's record from a script value; raises when the value is not such a wrapper.
QRectF ktRectOf(const rtl::Variant& Value);
QPointF ktPointOf(const rtl::Variant& Value);

namespace kt_iclassesrtti {

// Registers the constants, enumerations and classes above, with TComponent and TCollection.
class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
    void SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                 const rtl::Variant& Value) override;
};

// Registers "TktXMLItem" and "TktXMLDocument": handles on the engine's own XML tree
// (script/kt_xml.h) that raise once their item is gone. TFunctions calls it.
void RegisterXMLClasses(TktScript* AScript);

inline constexpr const char* kModuleName = "kt_iclassesrtti";

// Adds the module at its rank / takes it out again.
void Register();
void Unregister();

} // namespace kt_iclassesrtti
