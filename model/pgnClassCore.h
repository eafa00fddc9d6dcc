#pragma once

// The component tree of a report: TpgnComponent (owner and parent links, children, bounds, font
// inheritance, names, loading and saving of a subtree) and TpgnReportComponent (the printing
// contract). The report classes derive from these.

#include "model/pgnFMX.h"
#include "rtl/Link.h"
#include "rtl/Reflection.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QIODevice;
class QObject;
class TCanvas;
class TpgnDataSet;
class TpgnDataSetRef;
class TpgnXMLItem;
class TpgnXMLSerializer;

enum TpgnRestriction
{
    rfDontModify,
    rfDontSize,
    rfDontMove,
    rfDontDelete,
    rfDontEdit
};
using TpgnRestrictions = rtl::EnumSet<TpgnRestriction>;
const rtl::EnumInfo& TpgnRestrictionInfo();

enum TpgnComponentStyleItem
{
    csContainer,
    csPreviewVisible,
    csDefaultDiff
};
using TpgnComponentStyle = rtl::EnumSet<TpgnComponentStyleItem>;

struct TpgnRectF
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// A name used by another object of the same report.
class EDuplicateName : public rtl::Exception
{
public:
    explicit EDuplicateName(const QString& message)
        : rtl::Exception(message, QStringLiteral("EDuplicateName"))
    {}
};

// What the serializer and the property differences need of a text object (TpgnCustomMemoView
// implements it): its text, and whether it computes its own width.
class IpgnTextObject
{
public:
    virtual ~IpgnTextObject() = default;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& Value) = 0;
    // Set: the width comes from the text when the object is drawn, so it is never a difference.
    virtual bool AutoWidth() const { return false; }
};

// How a view is placed inside its container by AlignChildren.
enum TpgnAlign
{
    baNone,
    baLeft,
    baRight,
    baCenter,
    baWidth,
    baBottom,
    baClient
};
const rtl::EnumInfo& TpgnAlignInfo();

// What AlignChildren needs of a view (TpgnView implements it): its alignment. Children without it
// keep their place.
class IpgnAlignedView
{
public:
    virtual ~IpgnAlignedView() = default;
    virtual TpgnAlign Align() const = 0;
};

// Whether a class descends from the class named Name, kept per class: asked for every object
// where pages are rebuilt and drawn, and a class's ancestors never change. One per name and
// thread (thread_local at the place that asks).
class TpgnInheritsAnswers
{
public:
    explicit TpgnInheritsAnswers(QString Name) : FName(std::move(Name)) {}
    bool Of(const rtl::ClassInfo& Cls);
    bool Of(const rtl::Persistent* Obj) { return Obj && Of(Obj->classInfo()); }

private:
    QString FName;
    std::unordered_map<const rtl::ClassInfo*, bool> FAnswers;
};

// Base of every object of a report. The platform owner (rtl::Component) is the report, unless a
// host hands the object to another component; the parent is the object in whose Objects list this
// one sits. A parent frees its children (Clear, destructor) and an owner whatever it still owns
// when it is destroyed: whichever of the two goes first frees the object, and only it.
//
// Declared for descendants (published by none here; subclasses publish what they store):
// Left, Top, Width, Height, Description, ParentFont, Restrictions, Visible, Font (stored only
// while ParentFont is false), GroupIndex.
class TpgnComponent : public rtl::Component
{
    RTL_DECLARE_CLASS(TpgnComponent)
public:
    // With a TpgnComponent as AOwner, the platform owner becomes AOwner's report (none when it has
    // none) and the object becomes AOwner's last child; otherwise AOwner is the platform owner and
    // there is no parent.
    explicit TpgnComponent(rtl::Component* AOwner);
    // Frees the children (inherited ones too) from a list, never by recursion, so a tree of any
    // depth can be freed.
    ~TpgnComponent() override;

    // A new object of class Cls for the designer: IsDesigning is set before its constructors run,
    // then ApplyDesignFlags hands it Flags (the flags of its registry entry). Raises
    // rtl::EClassNotFound for a class that cannot be created or is no TpgnComponent.
    static TpgnComponent* DesignCreate(const rtl::ClassInfo& Cls, rtl::Component* AOwner, int Flags);

    const std::vector<TpgnComponent*>& Objects() const { return FObjects; }
    // Every descendant, depth-first in pre-order, rebuilt on each call.
    const std::vector<TpgnComponent*>& AllObjects();
    TpgnComponent* Parent() const { return FParent; }
    // Moves the object to the end of AParent's children; in a report's tree, what under it another
    // report owned becomes this report's (TakeOwnersAlong).
    virtual void SetParent(TpgnComponent* AParent);
    // Moves a child to position Index among the children (the last place when Index is beyond it).
    void SetChildIndex(TpgnComponent* Child, int Index);
    // The first object up the parent chain (this one included) that is a TpgnReport / TpgnPage.
    TpgnComponent* Report();
    TpgnComponent* Page();

    double Left() const { return FLeft; }
    double Top() const { return FTop; }
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    virtual void SetLeft(double Value);
    virtual void SetTop(double Value);
    virtual void SetWidth(double Value);
    virtual void SetHeight(double Value);
    void SetBounds(double ALeft, double ATop, double AWidth, double AHeight);
    double AbsLeft() const;
    double AbsTop() const;

    TpgnFont* Font() const { return &FFont; }
    virtual void SetFont(TpgnFont* Value);
    bool ParentFont() const { return FParentFont; }
    virtual void SetParentFont(bool Value);
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& Value) { FDescription = Value; }
    TpgnRestrictions Restrictions() const { return FRestrictions; }
    void SetRestrictions(TpgnRestrictions Value) { FRestrictions = Value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    TpgnComponentStyle pgComponentStyle() const { return FComponentStyle; }
    void SetpgComponentStyle(TpgnComponentStyle Value) { FComponentStyle = Value; }
    // The stem of generated names: the class name without its first "Tpgn", then its first "View".
    virtual QString BaseName() const;
    const QString& AliasName() const { return FAliasName; }
    void SetAliasName(const QString& Value) { FAliasName = Value; }

    // Inherited from a parent template.
    bool IsAncestor() const { return HasState(rtl::csAncestor) || FAncestor; }
    void SetIsAncestor(bool Value) { FAncestor = Value; }
    bool IsDesigning() const { return FIsDesigning; }
    void SetIsDesigning(bool Value) { FIsDesigning = Value; }
    bool IsLoading() const { return FIsLoading || HasState(rtl::csLoading); }
    void SetIsLoading(bool Value) { FIsLoading = Value; }
    bool IsPrinting() const { return FIsPrinting; }
    void SetIsPrinting(bool Value) { FIsPrinting = Value; }
    bool IsWriting() const { return FIsWriting; }
    void SetIsWriting(bool Value) { FIsWriting = Value; }

    // A printed copy's template object and a template's copy in the store's source pages: each
    // goes while the other may stay (the store clears its pages, a build reloads its report), so
    // they are links.
    TpgnComponent* OriginalComponent() const { return FOriginalComponent.Get(); }
    void SetOriginalComponent(TpgnComponent* Value) { FOriginalComponent.Set(Value); }
    TpgnComponent* OriginalBand() const { return FOriginalBand.Get(); }
    void SetOriginalBand(TpgnComponent* Value) { FOriginalBand.Set(Value); }

    // The report's object search: the first of AllObjects named AName, ignoring case.
    TpgnComponent* FindObject(const QString& AName);
    // Names the object BaseName + the first unused number within the report (or the parent).
    void CreateUniqueName();
    // Base followed by the first number from 1 that names none of this object's descendants
    // (ignoring case, as FindObject).
    QString FreeName(const QString& Base);
    // Frees the children, except those inherited from a parent template, which are cleared.
    virtual void Clear();
    // Rejects a name used by another object of the report ("Duplicate name") and renaming an
    // inherited object (key "clCantRen").
    void SetName(const QString& AName) override;
    virtual QString GetDescription() const { return ClassName(); }

    // The data set a report knows under the user name DSName: from the report's own enabled list
    // unless the report uses the global list; otherwise from the global registry, where DataSet
    // itself is the answer when nothing matches.
    TpgnDataSet* FindDataSet(TpgnDataSet* DataSet, const QString& DSName);
    // Appends the references to data sets the object keeps (a data band's, a page's, a view's, a
    // chart's series'), which every build binds by name first (TpgnReport::BindDataSetNames).
    virtual void GetDataSetRefs(std::vector<TpgnDataSetRef*>& Refs) { (void)Refs; }
    // Appends what the object keeps besides itself whose published component properties link to
    // other components (a chart's series), which a build gives back after it reloads the report.
    virtual void GetLinkHolders(std::vector<rtl::Persistent*>& Holders) { (void)Holders; }

    // Property differences of a printed copy against its template AComponent, as attribute text
    // (each attribute preceded by a blank). Diff is what subclasses extend; InternalDiff holds the
    // bounds ("l", "t", "w", "h"), Visible, the font, ParentFont and Tag. A band always writes "t".
    virtual QString Diff(TpgnComponent* AComponent) { return InternalDiff(AComponent); }
    QString InternalDiff(const TpgnComponent* AComponent) const;
    // Every stored property of the object alone (no element name), then, with AComponent, its
    // InternalDiff; a TpgnNullBand adds "l" and "t".
    QString AllDiff(TpgnComponent* AComponent);
    // The font properties that differ, each as Add + attribute: Font.Name, Font.Size, Font.Color
    // (signed 32-bit), Font.Style (bold 1, italic 2, underline 4, strike-out 8).
    static QString DiffFont(const TpgnFont* F1, const TpgnFont* F2, const QString& Add);

    // Places the children that are views by their alignment: baLeft and baWidth against the
    // nearest view on their left in the same row, baRight and baWidth against the one on their
    // right, baCenter, baBottom and baClient against this container.
    virtual void AlignChildren();

    // Hooks of container objects for the designer and the engine; the base has no container.
    const std::vector<TpgnComponent*>& ContainerObjects() { return GetContainerObjects(); }
    virtual const std::vector<TpgnComponent*>& GetContainerObjects() { return FObjects; }
    virtual bool ContainerAdd(TpgnComponent* Obj)
    {
        (void)Obj;
        return false;
    }
    // X and Y are whole pixels of the design surface Sender.
    virtual bool ContainerMouseDown(QObject* Sender, int X, int Y)
    {
        (void)Sender, (void)X, (void)Y;
        return false;
    }
    virtual void ContainerMouseMove(QObject* Sender, int X, int Y) { (void)Sender, (void)X, (void)Y; }
    virtual void ContainerMouseUp(QObject* Sender, int X, int Y) { (void)Sender, (void)X, (void)Y; }
    // The engine shows a data band (Sender) while this object is on its notify list.
    virtual void OnNotify(TpgnComponent* Sender) { (void)Sender; }
    // The designer has pasted the object.
    virtual void OnPaste() {}
    // Called by the prepared pages for a template object without a printed copy.
    virtual void AddSourceObjects() {}
    // Called once for every object of the report before a build.
    virtual void BeforeStartReport() {}

    // Copies Source's published properties and non-published data (without children).
    void Assign(const rtl::Persistent* Source) override;
    void AssignAll(TpgnComponent* Source, bool Streaming = false);
    // Assign through an element in memory instead of a stream: the same attribute text is read,
    // without writing and parsing the file form. Only for classes that stream as this class does
    // (the report does not).
    void AssignByElement(const TpgnComponent& Source);
    // Reading errors do not raise: they go to the report's AddLoadErrors.
    virtual void LoadFromStream(QIODevice& Stream);
    virtual void SaveToStream(QIODevice& Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                              bool Streaming = false);

    // Called by the font when it changes: the object no longer follows its parent's font, and
    // children that do take the new font.
    virtual void FontChanged(rtl::Persistent* Sender);

    // Hooks of the report root: the serializer a load runs with (nullptr afterwards), so that
    // collections read from non-published data resolve references with the rest of the tree;
    // and the error lines of a finished load.
    virtual void SetLoadingSerializer(TpgnXMLSerializer* Serializer) { (void)Serializer; }
    virtual TpgnXMLSerializer* LoadingSerializer() const { return nullptr; }
    virtual void AddLoadErrors(const rtl::StringList& Lines) { (void)Lines; }
    // Hooks of the report root: reading a template under LoadLock (the thread-safe engine option);
    // and the data sets of the report itself, used instead of the global registry unless
    // UseGlobalDataSetList.
    virtual bool ThreadSafeLoading() const { return false; }
    virtual bool UseGlobalDataSetList() const { return true; }
    virtual TpgnDataSet* FindEnabledDataSet(const QString& DSName)
    {
        (void)DSName;
        return nullptr;
    }

protected:
    // The flags of DesignCreate; lines and shapes take their kind from them.
    virtual void ApplyDesignFlags(int Flags) { (void)Flags; }

private:
    // Reads this object from Item, or from the serializer's stream when Item is null; errors go
    // to the report.
    void ReadRoot(TpgnXMLSerializer& Serializer, TpgnXMLItem* Item);
    void BuildAllObjects(std::vector<TpgnComponent*>& List) const;
    // The root of this object's tree when that root keeps a name index.
    TpgnComponent* IndexingRoot();
    // Brings the remembered root, report and page above this object up to date (see FTreeStamp).
    void UpdateTreeCache();
    // After a move into a report's tree: what under this object another report owned (the one it
    // came from) is this report's now, so it prints there and goes with it.
    void TakeOwnersAlong();
    // Adds or removes the names of this object and its descendants in Root's index.
    void IndexSubtree(TpgnComponent* Root, bool Add);
    void IndexName(const QString& Name, TpgnComponent* C, bool Add);

    // The descendants of a tree's root by case-folded name, made by the root's first FindObject or
    // FreeName, so that naming objects and finding them by name stay constant-time in large reports.
    struct ObjectIndex;
    std::unique_ptr<ObjectIndex> FObjectIndex;
    // This root's index, made on first use.
    ObjectIndex& RootIndex();

    // A member, not an allocation (as are the sub-objects of views and text objects): every
    // object of a page is made anew each time a prepared report rebuilds the page. Mutable, since
    // the accessor hands it out from const objects.
    mutable TpgnFont FFont;
    std::vector<TpgnComponent*> FObjects;
    std::vector<TpgnComponent*> FAllObjects;
    TpgnComponent* FParent = nullptr;
    // What Report(), Page() and IndexingRoot() find above this object, remembered so that a new
    // object in a deep tree does not walk its whole parent chain. Valid while FTreeStamp equals
    // a process-wide stamp, which moves whenever an object with children changes its parent.
    TpgnComponent* FRootAbove = nullptr;
    TpgnComponent* FReportAbove = nullptr;
    TpgnComponent* FPageAbove = nullptr;
    quint64 FTreeStamp = 0;
    double FLeft = 0;
    double FTop = 0;
    double FWidth = 0;
    double FHeight = 0;
    bool FParentFont = true;
    int FGroupIndex = 0;
    bool FIsDesigning = false;
    bool FIsLoading = false;
    bool FIsPrinting = false;
    bool FIsWriting = false;
    TpgnRestrictions FRestrictions;
    bool FVisible = true;
    QString FDescription;
    bool FAncestor = false;
    TpgnComponentStyle FComponentStyle;
    QString FAliasName;
    rtl::Link<TpgnComponent> FOriginalComponent;
    TpgnRectF FOriginalRect;
    rtl::Link<TpgnComponent> FOriginalBand;
    // Where the object waits in its parent's freeing (see the destructor) until its turn.
    std::vector<TpgnComponent*>* FFreeList = nullptr;
    size_t FFreeSlot = 0;

    friend class TpgnReportComponent;
};

// Adds the printing contract and the script event names. Publishes Description.
class TpgnReportComponent : public TpgnComponent
{
    RTL_DECLARE_CLASS(TpgnReportComponent)
public:
    explicit TpgnReportComponent(rtl::Component* AOwner);
    ~TpgnReportComponent() override;

    // Saves the bounds (restored by AfterPrint).
    virtual void BeforePrint();
    virtual void GetData() {}
    virtual void AfterPrint();
    virtual QString GetComponentText() { return QString(); }
    virtual TpgnRectF GetRealBounds();
    // Paints the object. Scales are device pixels per report pixel, offsets device pixels.
    virtual void Draw(TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) = 0;

    const QString& OnAfterData() const { return FOnAfterData; }
    void SetOnAfterData(const QString& Value) { FOnAfterData = Value; }
    const QString& OnAfterPrint() const { return FOnAfterPrint; }
    void SetOnAfterPrint(const QString& Value) { FOnAfterPrint = Value; }
    const QString& OnBeforePrint() const { return FOnBeforePrint; }
    void SetOnBeforePrint(const QString& Value) { FOnBeforePrint = Value; }
    const QString& OnPreviewClick() const { return FOnPreviewClick; }
    void SetOnPreviewClick(const QString& Value) { FOnPreviewClick = Value; }
    const QString& OnPreviewDblClick() const { return FOnPreviewDblClick; }
    void SetOnPreviewDblClick(const QString& Value) { FOnPreviewDblClick = Value; }
    double ShiftAmount() const { return FShiftAmount; }
    void SetShiftAmount(double Value) { FShiftAmount = Value; }
    std::vector<TpgnReportComponent*>& ShiftChildren() { return FShiftChildren; }

private:
    QString FOnAfterData;
    QString FOnAfterPrint;
    QString FOnBeforePrint;
    QString FOnPreviewClick;
    QString FOnPreviewDblClick;
    double FShiftAmount = 0;
    std::vector<TpgnReportComponent*> FShiftChildren;
};

// Two positions or sizes differ when they are more than 0.0001 apart.
bool FloatDiff(double A, double B);
// X rounded to 8 decimals (halves to even).
double Round8(double X);

// The low byte of a keyboard shift state (ssShift 1, ssAlt 2, ssCtrl 4, ...), as scripts get it.
uint8_t ShiftToByte(uint32_t Shift);

// Taken around reading a template when the report asks for thread-safe loading, and while a dialog
// page is destroyed. A standard mutex, as every lock of the library: ThreadSanitizer sees those,
// while Qt's recursive mutex locks inside Qt, which is not built for it.
std::recursive_mutex& LoadLock();

// The model library's one start-up: the text store first, then LoadLock, the report classes a
// template may name (the abstract band bases never), and the script engine's messages from the
// store. Call it before loading a template; further calls do nothing.
void pgnModelInitialize();

// The name under which a reference to c is written relative to Root: c's name when c has no
// owner, is owned by Root, or (Root being a report) by the report's owner; "Container.c" when c's
// owner is a global container (form, data module); otherwise empty. Empty for nullptr.
QString pgnGetFullName(rtl::Component* Root, rtl::Component* c);
// The component a reference name denotes: a plain name among Owner's components (then, for a
// report, its owner's); "A.B" or "A.B.C" through the global containers. nullptr when not found;
// a dotted look-up that fails raises EClassNotFound "Missing " + Name.
rtl::Component* pgnFindComponent(rtl::Component* Owner, const QString& Name);
// The object a reference property of class Class (any class for nullptr) names, read with Owner
// as the reading's owner: among Owner's objects, then as pgnFindComponent finds it, then among a
// report's owner's components; the first that is of Class. Names are not unique across these
// (a template's data page is called "Data" like many a host's data set). nullptr when none fits.
rtl::Component* pgnFindReference(TpgnComponent* Owner, const QString& Name, const rtl::ClassInfo* Class);
