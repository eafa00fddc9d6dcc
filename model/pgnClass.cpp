#include "model/pgnClass.h"
#include "model/pgnViewText.h"

#include "model/pgnClassRTTI.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "model/pgnXML.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/Format.h"
#include "rtl/RememberedCast.h"
#include "rtl/Rounding.h"
#include "rtl/ShortestFloat.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_init.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

// ---- TpgnComponent ----

const rtl::EnumInfo& TpgnRestrictionInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnRestriction"),
                                    {QStringLiteral("rfDontModify"), QStringLiteral("rfDontSize"),
                                     QStringLiteral("rfDontMove"), QStringLiteral("rfDontDelete"),
                                     QStringLiteral("rfDontEdit")});
    return info;
}

const rtl::EnumInfo& TpgnAlignInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnAlign"),
                                    {QStringLiteral("baNone"), QStringLiteral("baLeft"),
                                     QStringLiteral("baRight"), QStringLiteral("baCenter"),
                                     QStringLiteral("baWidth"), QStringLiteral("baBottom"),
                                     QStringLiteral("baClient")});
    return info;
}

const rtl::ClassInfo& TpgnComponent::staticClassInfo()
{
    using C = TpgnComponent;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnComponent"), &rtl::Component::staticClassInfo())
            .float64(QStringLiteral("Left"), &C::Left, &C::SetLeft)
            .hidden()
            .float64(QStringLiteral("Top"), &C::Top, &C::SetTop)
            .hidden()
            .float64(QStringLiteral("Width"), &C::Width, &C::SetWidth)
            .hidden()
            .float64(QStringLiteral("Height"), &C::Height, &C::SetHeight)
            .hidden()
            .string(QStringLiteral("Description"), &C::Description, &C::SetDescription)
            .hidden()
            .boolean(QStringLiteral("ParentFont"), &C::ParentFont, &C::SetParentFont)
            .def(1)
            .hidden()
            .set(QStringLiteral("Restrictions"), &C::Restrictions, &C::SetRestrictions, TpgnRestrictionInfo(),
                 QStringLiteral("TpgnRestrictions"))
            .def(0)
            .hidden()
            .boolean(QStringLiteral("Visible"), &C::Visible, &C::SetVisible)
            .def(1)
            .hidden()
            .subObject(QStringLiteral("Font"), &C::Font, &C::SetFont, TpgnFont::staticClassInfo())
            .storedIf([](const C& c) { return !c.ParentFont(); })
            .hidden()
            .integer(QStringLiteral("GroupIndex"), &C::GroupIndex, &C::SetGroupIndex)
            .def(0)
            .hidden()
            .build();
    return info;
}

namespace {

// The stem of generated names: the class name without its first "Tpgn" and then its first "View".
QString baseNameOf(QString name)
{
    const qsizetype p = name.indexOf(QLatin1String("Tpgn"));
    if (p >= 0)
        name.remove(p, 4);
    const qsizetype v = name.indexOf(QLatin1String("View"));
    if (v >= 0)
        name.remove(v, 4);
    return name;
}

rtl::Component* platformOwnerFor(rtl::Component* AOwner)
{
    if (auto* c = rtl::rememberedCast<TpgnComponent>(AOwner))
        return c->Report();
    return AOwner;
}

// Set by DesignCreate for the object it is about to make; its TpgnComponent constructor takes it,
// so objects that constructor's subclasses create in turn are not made for the designer.
thread_local bool tNextIsDesigning = false;

// The freeing of a tree: the list of components still to free and the one being freed from it. A
// component freed from the list hands its children to the list instead of freeing them itself.
thread_local std::vector<TpgnComponent*>* tFreeList = nullptr;
thread_local TpgnComponent* tFreedFromList = nullptr;

// Moves whenever a subtree changes place: every remembered root, report and page is then stale.
std::atomic<quint64> gTreeStamp{1};

void treeMoved()
{
    gTreeStamp.fetch_add(1, std::memory_order_relaxed);
}

bool isReport(const TpgnComponent* C);

} // namespace

TpgnComponent::TpgnComponent(rtl::Component* AOwner)
    : rtl::Component(platformOwnerFor(AOwner))
{
    FIsDesigning = std::exchange(tNextIsDesigning, false);
    FComponentStyle = {csPreviewVisible};
    FFont.SetOnChange([this](rtl::Persistent* Sender) { FontChanged(Sender); });
    SetParentFont(true);
    if (auto* parent = rtl::rememberedCast<TpgnComponent>(AOwner))
        SetParent(parent);
}

QString TpgnComponent::BaseName() const
{
    return baseNameOf(ClassName());
}

TpgnComponent::~TpgnComponent()
{
    // Links to the object read nil before its tree goes.
    EndLife();
    // Owner and parent may be any two components (a host hands objects over with InsertComponent
    // and SetParent), and each frees the object: whichever goes first does, and the other must not
    // free it again. Freed by its owner while it waits in its parent's freeing, it leaves that list.
    if (FFreeList)
        (*FFreeList)[FFreeSlot] = nullptr;
    SetParent(nullptr);
    // And it leaves its owner before its children go, in case one of them owns it.
    if (rtl::Component* owner = Owner())
        owner->RemoveComponent(this);
    // Every child goes, inherited ones too: none may outlive its parent. The last child goes
    // first, each with its whole subtree, as a recursive freeing would do it; a child's own
    // destructor still sees its children.
    const bool fromList = this == tFreedFromList && tFreeList;
    std::vector<TpgnComponent*> ownList;
    std::vector<TpgnComponent*>& list = fromList ? *tFreeList : ownList;
    if (!FObjects.empty())
        treeMoved();
    for (TpgnComponent* c : FObjects) {
        c->FParent = nullptr;
        c->FFreeList = &list;
        c->FFreeSlot = list.size();
        list.push_back(c);
    }
    FObjects.clear();
    if (!fromList && !ownList.empty()) {
        std::vector<TpgnComponent*>* const savedList = std::exchange(tFreeList, &ownList);
        TpgnComponent* const savedFreed = tFreedFromList;
        while (!ownList.empty()) {
            TpgnComponent* c = ownList.back();
            ownList.pop_back();
            if (!c) // its owner freed it meanwhile
                continue;
            c->FFreeList = nullptr;
            tFreedFromList = c;
            delete c;
        }
        tFreeList = savedList;
        tFreedFromList = savedFreed;
    }
    FFont.SetOnChange(nullptr);
}

TpgnComponent* TpgnComponent::DesignCreate(const rtl::ClassInfo& Cls, rtl::Component* AOwner, int Flags)
{
    if (!Cls.InheritsFrom(TpgnComponent::staticClassInfo()) || !Cls.IsCreatable())
        throw rtl::EClassNotFound(QStringLiteral("Cannot create an instance of %1").arg(Cls.Name()));
    tNextIsDesigning = true;
    rtl::Persistent* made = nullptr;
    try {
        made = Cls.Create(AOwner);
    } catch (...) {
        tNextIsDesigning = false;
        throw;
    }
    tNextIsDesigning = false;
    auto* c = dynamic_cast<TpgnComponent*>(made);
    c->ApplyDesignFlags(Flags);
    return c;
}

const std::vector<TpgnComponent*>& TpgnComponent::AllObjects()
{
    FAllObjects.clear();
    BuildAllObjects(FAllObjects);
    return FAllObjects;
}

void TpgnComponent::BuildAllObjects(std::vector<TpgnComponent*>& List) const
{
    // Pre-order with an explicit stack: children are pushed last first.
    std::vector<const TpgnComponent*> stack{this};
    while (!stack.empty()) {
        const TpgnComponent* c = stack.back();
        stack.pop_back();
        if (c != this)
            List.push_back(const_cast<TpgnComponent*>(c));
        for (auto it = c->FObjects.rbegin(); it != c->FObjects.rend(); ++it)
            stack.push_back(*it);
    }
}

struct TpgnComponent::ObjectIndex
{
    QHash<QString, std::vector<TpgnComponent*>> Names;
    // Per case-folded stem, a number below which every stem + number names an object of the tree,
    // so FreeName counts on from there: naming N objects one after another is linear. Lowered
    // whenever a name of the stem leaves the tree, which may free a smaller number.
    QHash<QString, int> FreeFrom;

    // Key, a case-folded name, has left: a number it ends in may be free again, whichever of its
    // trailing digits the number begins at ("field12" is "field1" + 2 and "field" + 12).
    void Freed(const QString& Key)
    {
        for (qsizetype stem = Key.size() - 1; stem >= 0 && Key[stem] >= u'0' && Key[stem] <= u'9'; --stem) {
            bool ok = false;
            const int number = QStringView(Key).mid(stem).toInt(&ok);
            if (!ok)
                return; // beyond what FreeName counts to, as are longer ones
            const auto it = FreeFrom.find(Key.left(stem));
            if (it != FreeFrom.end() && it.value() > number)
                it.value() = number;
        }
    }
};

TpgnComponent* TpgnComponent::IndexingRoot()
{
    UpdateTreeCache();
    TpgnComponent* root = FParent ? FRootAbove : this;
    return root->FObjectIndex ? root : nullptr;
}

void TpgnComponent::IndexName(const QString& Name, TpgnComponent* C, bool Add)
{
    if (!FObjectIndex || Name.isEmpty())
        return;
    const QString key = Name.toCaseFolded();
    if (Add) {
        FObjectIndex->Names[key].push_back(C);
        return;
    }
    FObjectIndex->Freed(key);
    auto it = FObjectIndex->Names.find(key);
    if (it == FObjectIndex->Names.end())
        return;
    std::erase(it.value(), C);
    if (it.value().empty())
        FObjectIndex->Names.erase(it);
}

void TpgnComponent::IndexSubtree(TpgnComponent* Root, bool Add)
{
    std::vector<TpgnComponent*> stack{this};
    while (!stack.empty()) {
        TpgnComponent* c = stack.back();
        stack.pop_back();
        if (c != Root)
            Root->IndexName(c->Name(), c, Add);
        stack.insert(stack.end(), c->FObjects.begin(), c->FObjects.end());
    }
}

void TpgnComponent::SetParent(TpgnComponent* AParent)
{
    if (AParent != FParent) {
        // Without a parent the object is its own root, whose index has nothing to drop.
        if (TpgnComponent* root = FParent ? IndexingRoot() : nullptr; root && root != this)
            IndexSubtree(root, false);
        if (FParent) {
            // From the end: children mostly go in the reverse order of their making.
            auto it = std::find(FParent->FObjects.rbegin(), FParent->FObjects.rend(), this);
            if (it != FParent->FObjects.rend())
                FParent->FObjects.erase(std::next(it).base());
        }
        if (AParent)
            AParent->FObjects.push_back(this);
        FParent = AParent;
        // Only this object's own memory of its tree is out of date, unless it carries children.
        FTreeStamp = 0;
        if (!FObjects.empty())
            treeMoved();
        if (AParent) {
            FObjectIndex.reset(); // no longer the root of its tree
            if (TpgnComponent* root = IndexingRoot())
                IndexSubtree(root, true);
            if (!FObjects.empty())
                TakeOwnersAlong();
        }
    }
    FParent = AParent;
    if (FParent)
        SetParentFont(FParentFont);
}

void TpgnComponent::TakeOwnersAlong()
{
    TpgnComponent* report = Report();
    if (!report)
        return;
    // Quietly: a removal notice would make the objects still owned by the report they left,
    // the moved ones among them, forget their links to each one that goes (a band its child, a
    // text the one it flows to).
    std::vector<TpgnComponent*> stack(FObjects.begin(), FObjects.end());
    while (!stack.empty()) {
        TpgnComponent* c = stack.back();
        stack.pop_back();
        auto* owner = rtl::rememberedCast<TpgnComponent>(c->Owner());
        if (owner && owner != report && isReport(owner))
            report->AdoptComponent(c);
        stack.insert(stack.end(), c->FObjects.begin(), c->FObjects.end());
    }
}

void TpgnComponent::SetChildIndex(TpgnComponent* Child, int Index)
{
    auto it = std::find(FObjects.begin(), FObjects.end(), Child);
    if (it == FObjects.end())
        return;
    FObjects.erase(it);
    const size_t at = Index < 0 ? 0 : std::min(static_cast<size_t>(Index), FObjects.size());
    FObjects.insert(FObjects.begin() + static_cast<std::ptrdiff_t>(at), Child);
}

bool TpgnInheritsAnswers::Of(const rtl::ClassInfo& Cls)
{
    const auto it = FAnswers.find(&Cls);
    if (it != FAnswers.end())
        return it->second;
    const bool result = Cls.InheritsFrom(FName);
    FAnswers.emplace(&Cls, result);
    return result;
}

namespace {

bool isReport(const TpgnComponent* C)
{
    thread_local TpgnInheritsAnswers answers(QStringLiteral("TpgnReport"));
    return answers.Of(C->classInfo());
}

bool isPage(const TpgnComponent* C)
{
    thread_local TpgnInheritsAnswers answers(QStringLiteral("TpgnPage"));
    return answers.Of(C->classInfo());
}

bool isDialogPage(const TpgnComponent* C)
{
    thread_local TpgnInheritsAnswers answers(QStringLiteral("TpgnDialogPage"));
    return answers.Of(C->classInfo());
}

} // namespace

void TpgnComponent::UpdateTreeCache()
{
    const quint64 stamp = gTreeStamp.load(std::memory_order_relaxed);
    if (FTreeStamp == stamp)
        return;
    // Up to the first object whose memory is still valid, then down again filling each in. The
    // path is nearly always the object alone (made or moved under a parent whose memory holds).
    QVarLengthArray<TpgnComponent*, 32> path;
    for (TpgnComponent* c = this; c && c->FTreeStamp != stamp; c = c->FParent)
        path.push_back(c);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        TpgnComponent* c = *it;
        TpgnComponent* p = c->FParent;
        c->FRootAbove = p ? (p->FParent ? p->FRootAbove : p) : nullptr;
        c->FReportAbove = p ? (isReport(p) ? p : p->FReportAbove) : nullptr;
        c->FPageAbove = p ? (isPage(p) ? p : p->FPageAbove) : nullptr;
        c->FTreeStamp = stamp;
    }
}

TpgnComponent* TpgnComponent::Report()
{
    if (isReport(this))
        return this;
    UpdateTreeCache();
    return FReportAbove;
}

TpgnComponent* TpgnComponent::Page()
{
    if (isPage(this))
        return this;
    UpdateTreeCache();
    return FPageAbove;
}

void TpgnComponent::SetLeft(double Value)
{
    if (!(FIsDesigning && FRestrictions.Contains(rfDontMove)))
        FLeft = Value;
}

void TpgnComponent::SetTop(double Value)
{
    if (!(FIsDesigning && FRestrictions.Contains(rfDontMove)))
        FTop = Value;
}

void TpgnComponent::SetWidth(double Value)
{
    if (!(FIsDesigning && FRestrictions.Contains(rfDontSize)))
        FWidth = Value;
}

void TpgnComponent::SetHeight(double Value)
{
    if (!(FIsDesigning && FRestrictions.Contains(rfDontSize)))
        FHeight = Value;
}

void TpgnComponent::SetBounds(double ALeft, double ATop, double AWidth, double AHeight)
{
    SetLeft(ALeft);
    SetTop(ATop);
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// The sum stops at a dialog page, whose position is a window's.
double TpgnComponent::AbsLeft() const
{
    double result = FLeft;
    for (const TpgnComponent* p = FParent; p && !isDialogPage(p); p = p->FParent)
        result += p->FLeft;
    return result;
}

double TpgnComponent::AbsTop() const
{
    double result = FTop;
    for (const TpgnComponent* p = FParent; p && !isDialogPage(p); p = p->FParent)
        result += p->FTop;
    return result;
}

void TpgnComponent::SetFont(TpgnFont* Value)
{
    if (Value)
        FFont.Assign(Value);
    FParentFont = false;
}

void TpgnComponent::SetParentFont(bool Value)
{
    if (Value && FParent)
        SetFont(FParent->Font());
    FParentFont = Value;
}

void TpgnComponent::SetVisible(bool Value)
{
    FVisible = Value;
}

void TpgnComponent::FontChanged(rtl::Persistent*)
{
    FParentFont = false;
    for (TpgnComponent* c : FObjects)
        if (c->ParentFont())
            c->SetParentFont(true);
}

TpgnComponent::ObjectIndex& TpgnComponent::RootIndex()
{
    if (!FObjectIndex) {
        FObjectIndex = std::make_unique<ObjectIndex>();
        for (TpgnComponent* c : FObjects)
            c->IndexSubtree(this, true);
    }
    return *FObjectIndex;
}

TpgnComponent* TpgnComponent::FindObject(const QString& AName)
{
    if (!FParent && !AName.isEmpty()) {
        RootIndex();
        const auto it = FObjectIndex->Names.constFind(AName.toCaseFolded());
        if (it == FObjectIndex->Names.cend())
            return nullptr;
        if (it.value().size() == 1)
            return it.value().front();
        // Several of one name: the first in tree order, as the search below gives it.
    }
    for (TpgnComponent* c : AllObjects())
        if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QString TpgnComponent::FreeName(const QString& Base)
{
    if (FParent) {
        // No index below a tree's root: the names are gathered once.
        QSet<QString> taken;
        for (TpgnComponent* c : AllObjects())
            taken.insert(c->Name().toCaseFolded());
        for (int n = 1;; ++n) {
            const QString candidate = Base + QString::number(n);
            if (!taken.contains(candidate.toCaseFolded()))
                return candidate;
        }
    }
    const QString stem = Base.toCaseFolded();
    int n = std::max(RootIndex().FreeFrom.value(stem, 1), 1);
    while (FindObject(Base + QString::number(n)))
        ++n;
    FObjectIndex->FreeFrom.insert(stem, n);
    return Base + QString::number(n);
}

void TpgnComponent::CreateUniqueName()
{
    TpgnComponent* scope = Report() ? Report() : FParent;
    if (scope)
        SetName(scope->FreeName(BaseName()));
}

void TpgnComponent::Clear()
{
    size_t i = 0;
    while (i < FObjects.size()) {
        TpgnComponent* c = FObjects[i];
        if (c->HasState(rtl::csAncestor)) {
            c->Clear();
            ++i;
        } else {
            delete c; // leaves FObjects through SetParent(nullptr)
        }
    }
}

void TpgnComponent::SetName(const QString& AName)
{
    if (AName.compare(Name(), Qt::CaseInsensitive) != 0 && !AName.isEmpty()) {
        if (TpgnComponent* report = Report()) {
            TpgnComponent* other = report->FindObject(AName);
            if (other && other != this)
                throw EDuplicateName(pgnResources().Get(QStringLiteral("prDupl")));
            if (IsAncestor())
                throw rtl::Exception(
                    rtl::Format(pgnResources().Get(QStringLiteral("clCantRen")), {rtl::Variant(Name())}));
        }
    }
    const QString oldName = Name();
    rtl::Component::SetName(AName);
    if (TpgnComponent* root = IndexingRoot(); root && root != this && oldName != Name()) {
        root->IndexName(oldName, this, false);
        root->IndexName(Name(), this, true);
    }
}

void TpgnComponent::Assign(const rtl::Persistent* Source)
{
    auto* source = dynamic_cast<const TpgnComponent*>(Source);
    if (!source)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const_cast<TpgnComponent*>(source)->SaveToStream(buffer, false, true);
    buffer.seek(0);
    LoadFromStream(buffer);
}

void TpgnComponent::AssignAll(TpgnComponent* Source, bool Streaming)
{
    if (!Source)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    Source->SaveToStream(buffer, true, true, Streaming);
    buffer.seek(0);
    LoadFromStream(buffer);
}

void TpgnComponent::AssignByElement(const TpgnComponent& Source)
{
    TpgnXMLDocument document;
    {
        TpgnXMLSerializer writer(nullptr);
        writer.SetOwner(const_cast<TpgnComponent&>(Source).Report());
        writer.SetSerializeDefaultValues(true);
        writer.WriteRootComponent(const_cast<TpgnComponent*>(&Source), false, document.Root());
    }
    Clear();
    TpgnXMLSerializer serializer(nullptr);
    ReadRoot(serializer, document.Root());
}

void TpgnComponent::LoadFromStream(QIODevice& Stream)
{
    Clear();
    TpgnXMLSerializer serializer(&Stream);
    ReadRoot(serializer, nullptr);
}

void TpgnComponent::ReadRoot(TpgnXMLSerializer& Serializer, TpgnXMLItem* Item)
{
    TpgnXMLSerializer& serializer = Serializer;
    TpgnComponent* report = Report();
    serializer.SetOwner(report);
    if (report)
        report->SetLoadingSerializer(&serializer);
    try {
        if (report && report->ThreadSafeLoading()) {
            const std::lock_guard lock(LoadLock());
            serializer.ReadRootComponent(this, Item);
        } else {
            serializer.ReadRootComponent(this, Item);
        }
    } catch (...) {
        if (report)
            report->SetLoadingSerializer(nullptr);
        throw;
    }
    if (report) {
        report->AddLoadErrors(serializer.Errors());
        report->SetLoadingSerializer(nullptr);
    }
}

void TpgnComponent::SaveToStream(QIODevice& Stream, bool SaveChildren, bool SaveDefaultValues, bool Streaming)
{
    TpgnXMLSerializer serializer(&Stream);
    serializer.SetOwner(Report());
    serializer.SetSerializeDefaultValues(SaveDefaultValues);
    serializer.WriteRootComponent(this, SaveChildren, nullptr, Streaming);
}

// ---- data sets ----

TpgnDataSet* TpgnComponent::FindDataSet(TpgnDataSet* DataSet, const QString& DSName)
{
    TpgnComponent* report = Report();
    if (report && !report->UseGlobalDataSetList())
        return report->FindEnabledDataSet(DSName);
    return pgnFindDataSet(DataSet, DSName, report);
}

// ---- property differences ----

namespace {

using pgnview::appendAttribute;
using pgnview::boolText;

// Whether a class is a band, remembered for the class seen last: a prepared page writes the
// differences of many objects of few classes.
bool isBand(const rtl::ClassInfo& Cls)
{
    thread_local const rtl::ClassInfo* lastClass = nullptr;
    thread_local bool lastIsBand = false;
    if (&Cls != lastClass) {
        lastIsBand = Cls.InheritsFrom(QStringLiteral("TpgnBand"));
        lastClass = &Cls;
    }
    return lastIsBand;
}

} // namespace

QString TpgnComponent::DiffFont(const TpgnFont* F1, const TpgnFont* F2, const QString& Add)
{
    QString result;
    if (!F1 || !F2)
        return result;
    auto add = [&](QLatin1StringView Name, const QString& Value) {
        result += Add;
        result += Name;
        result += QLatin1String("=\"");
        result += Value;
        result += QLatin1Char('"');
    };
    if (F1->Name() != F2->Name())
        add(QLatin1StringView("Font.Name"), pgnStrToXML(F1->Name()));
    if (F1->Size() != F2->Size())
        add(QLatin1StringView("Font.Size"), rtl::shortestFloatText(F1->Size()));
    if (F1->Color() != F2->Color())
        add(QLatin1StringView("Font.Color"), QString::number(static_cast<int32_t>(F1->Color())));
    if (F1->Style() != F2->Style())
        add(QLatin1StringView("Font.Style"), QString::number(F1->Style().Mask()));
    return result;
}

QString TpgnComponent::InternalDiff(const TpgnComponent* AComponent) const
{
    QString s;
    if (!AComponent)
        return s;
    if (FloatDiff(FLeft, AComponent->FLeft))
        appendAttribute(s, QLatin1StringView("l"), rtl::shortestFloatText(FLeft));
    if (FloatDiff(FTop, AComponent->FTop) || isBand(classInfo()))
        appendAttribute(s, QLatin1StringView("t"), rtl::shortestFloatText(FTop));
    if (FloatDiff(FWidth, AComponent->FWidth)) {
        // Remembered per class: a list's objects each ask it once per record.
        const auto* text = rtl::rememberedCast<const IpgnTextObject>(this);
        if (!text || !text->AutoWidth())
            appendAttribute(s, QLatin1StringView("w"), rtl::shortestFloatText(FWidth));
    }
    if (FloatDiff(FHeight, AComponent->FHeight))
        appendAttribute(s, QLatin1StringView("h"), rtl::shortestFloatText(FHeight));
    if (FVisible != AComponent->FVisible)
        appendAttribute(s, QLatin1StringView("Visible"), boolText(FVisible));
    if (!FParentFont)
        s += DiffFont(&FFont, &AComponent->FFont, QStringLiteral(" "));
    if (FParentFont != AComponent->FParentFont)
        appendAttribute(s, QLatin1StringView("ParentFont"), boolText(FParentFont));
    if (Tag() != AComponent->Tag())
        appendAttribute(s, QLatin1StringView("Tag"), QString::number(Tag()));
    return s;
}

QString TpgnComponent::AllDiff(TpgnComponent* AComponent)
{
    // The object's element text without its name: the same text the serializer writes for it,
    // taken without the round trip through UTF-8, so no character is lost.
    TpgnXMLSerializer serializer(nullptr);
    serializer.SetOwner(Report());
    QString result = serializer.WriteComponentStr(this);
    const qsizetype blank = result.indexOf(QLatin1Char(' '));
    // Cut in place: the text may be megabytes.
    result.remove(0, blank >= 0 ? blank + 1 : result.size());
    if (AComponent) {
        result += QLatin1Char(' ');
        result += InternalDiff(AComponent);
    }
    if (InheritsFrom(QStringLiteral("TpgnNullBand"))) {
        appendAttribute(result, QLatin1StringView("l"), rtl::shortestFloatText(FLeft));
        appendAttribute(result, QLatin1StringView("t"), rtl::shortestFloatText(FTop));
    }
    return result;
}

// ---- aligning children ----

namespace {

struct AlignedView
{
    TpgnComponent* Obj;
    TpgnAlign Align;
    double Key; // the left edge to two decimals
};

// On the stack for the few views of a band: a rebuilt page aligns every band of it.
using AlignedList = QVarLengthArray<AlignedView, 16>;

bool overlapsVertically(const TpgnComponent* V, const TpgnComponent* S)
{
    const double vTop = V->AbsTop();
    const double sTop = S->AbsTop();
    return vTop + V->Height() - 0.0001 > sTop && sTop + S->Height() - 0.0001 > vTop;
}

// The nearest view in the same row from position N of the sorted list: towards smaller keys for
// Direction 1, larger ones for -1. A baWidth view looks only at views on its side.
const AlignedView* neighbour(const AlignedList& List, size_t N, int Direction)
{
    const AlignedView& v = List[N];
    const double vRight = v.Obj->Left() + v.Obj->Width();
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(N); i >= 0 && i < std::ssize(List); i -= Direction) {
        const AlignedView& s = List[static_cast<size_t>(i)];
        if (s.Obj == v.Obj || !overlapsVertically(v.Obj, s.Obj))
            continue;
        if (v.Align == baWidth) {
            if (Direction == 1 && s.Obj->Left() > v.Obj->Left())
                continue;
            if (Direction == -1 && s.Obj->Left() + s.Obj->Width() < vRight)
                continue;
        }
        return &s;
    }
    return nullptr;
}

} // namespace

void TpgnComponent::AlignChildren()
{
    // The views in child order, each cast once (a page is rebuilt for every print).
    QVarLengthArray<std::pair<TpgnComponent*, const IpgnAlignedView*>, 16> views;
    bool sideways = false; // a view placed against its neighbours in its row
    for (TpgnComponent* c : FObjects) {
        const auto* view = rtl::rememberedCast<const IpgnAlignedView>(c);
        if (!view)
            continue;
        views.emplace_back(c, view);
        const TpgnAlign align = view->Align();
        sideways = sideways || align == baLeft || align == baRight || align == baWidth;
    }
    // The views sorted by their left edge to two decimals, made only when one is placed
    // sideways: inserting kept thousands of views on one page sorting at every paint. A view
    // inserted later goes before views of an equal key.
    AlignedList list;
    if (sideways)
        for (const auto& [c, view] : views) {
            const AlignedView entry{c, view->Align(), rtl::roundHalfEven(c->Left() * 100.0) / 100.0};
            auto at = std::lower_bound(list.begin(), list.end(), entry.Key,
                                       [](const AlignedView& a, double key) { return a.Key < key; });
            list.insert(at, entry);
        }

    auto place = [&](size_t N, int Direction) {
        const AlignedView& v = list[N];
        const AlignedView* s = neighbour(list, N, Direction);
        if (Direction == 1 && (v.Align == baLeft || v.Align == baWidth))
            v.Obj->SetLeft(s ? s->Obj->Left() + s->Obj->Width() : 0);
        if (v.Align == baRight)
            v.Obj->SetLeft(s ? s->Obj->Left() - v.Obj->Width() : Width() - v.Obj->Width());
        if (Direction == -1 && v.Align == baWidth)
            v.Obj->SetWidth(s ? s->Obj->Left() - v.Obj->Left() : Width() - v.Obj->Left());
    };
    for (size_t i = 0; i < static_cast<size_t>(list.size()); ++i)
        if (list[i].Align == baLeft || list[i].Align == baWidth)
            place(i, 1);
    for (size_t i = static_cast<size_t>(list.size()); i-- > 0;)
        if (list[i].Align == baRight || list[i].Align == baWidth)
            place(i, -1);

    for (const auto& [c, view] : views) {
        switch (view->Align()) {
        case baCenter: c->SetLeft((Width() - c->Width()) / 2); break;
        case baBottom: c->SetTop(Height() - c->Height()); break;
        case baClient:
            c->SetLeft(0);
            c->SetTop(0);
            c->SetWidth(Width());
            c->SetHeight(Height());
            break;
        default: break;
        }
    }
}

// ---- TpgnReportComponent ----

const rtl::ClassInfo& TpgnReportComponent::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnReportComponent>(QStringLiteral("TpgnReportComponent"),
                                               &TpgnComponent::staticClassInfo())
            .publish(QStringLiteral("Description"))
            .build();
    return info;
}

TpgnReportComponent::TpgnReportComponent(rtl::Component* AOwner) : TpgnComponent(AOwner) {}

TpgnReportComponent::~TpgnReportComponent() = default;

// FOriginalRect keeps left, top, width and height.
void TpgnReportComponent::BeforePrint()
{
    FOriginalRect = {Left(), Top(), Width(), Height()};
}

void TpgnReportComponent::AfterPrint()
{
    SetBounds(FOriginalRect.Left, FOriginalRect.Top, FOriginalRect.Right, FOriginalRect.Bottom);
}

TpgnRectF TpgnReportComponent::GetRealBounds()
{
    return {AbsLeft(), AbsTop(), AbsLeft() + Width(), AbsTop() + Height()};
}

// ---- shared routines ----

bool FloatDiff(double A, double B)
{
    return std::fabs(A - B) > 0.0001;
}

double Round8(double X)
{
    return rtl::roundHalfEven(X * 100000000.0) / 100000000.0;
}

uint8_t ShiftToByte(uint32_t Shift)
{
    return static_cast<uint8_t>(Shift & 0xFFu);
}

std::recursive_mutex& LoadLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// ---- start-up ----

namespace {

// The report classes a template may name, registered in this order by name; a description is
// built when a template or a script first names its class. The abstract bases TpgnBand and
// TpgnDataBand are never registered, so no template can create them.
struct ReportClass
{
    const char* Name;
    rtl::ClassInfoFn Info;
};
const ReportClass kReportClasses[] = {
    {"TpgnChild", &TpgnChild::staticClassInfo},
    {"TpgnColumnFooter", &TpgnColumnFooter::staticClassInfo},
    {"TpgnColumnHeader", &TpgnColumnHeader::staticClassInfo},
    {"TpgnCustomMemoView", &TpgnCustomMemoView::staticClassInfo},
    {"TpgnMasterData", &TpgnMasterData::staticClassInfo},
    {"TpgnDetailData", &TpgnDetailData::staticClassInfo},
    {"TpgnSubdetailData", &TpgnSubdetailData::staticClassInfo},
    {"TpgnDataBand4", &TpgnDataBand4::staticClassInfo},
    {"TpgnDataBand5", &TpgnDataBand5::staticClassInfo},
    {"TpgnDataBand6", &TpgnDataBand6::staticClassInfo},
    {"TpgnDialogPage", &TpgnDialogPage::staticClassInfo},
    {"TpgnFooter", &TpgnFooter::staticClassInfo},
    {"TpgnFrame", &TpgnFrame::staticClassInfo},
    {"TpgnGroupFooter", &TpgnGroupFooter::staticClassInfo},
    {"TpgnGroupHeader", &TpgnGroupHeader::staticClassInfo},
    {"TpgnHeader", &TpgnHeader::staticClassInfo},
    {"TpgnHighlight", &TpgnHighlight::staticClassInfo},
    {"TpgnLineView", &TpgnLineView::staticClassInfo},
    {"TpgnMemoView", &TpgnMemoView::staticClassInfo},
    {"TpgnOverlay", &TpgnOverlay::staticClassInfo},
    {"TpgnPageFooter", &TpgnPageFooter::staticClassInfo},
    {"TpgnPageHeader", &TpgnPageHeader::staticClassInfo},
    {"TpgnPictureView", &TpgnPictureView::staticClassInfo},
    {"TpgnReport", &TpgnReport::staticClassInfo},
    {"TpgnReportPage", &TpgnReportPage::staticClassInfo},
    {"TpgnReportSummary", &TpgnReportSummary::staticClassInfo},
    {"TpgnReportTitle", &TpgnReportTitle::staticClassInfo},
    {"TpgnShapeView", &TpgnShapeView::staticClassInfo},
    {"TpgnSubreport", &TpgnSubreport::staticClassInfo},
    {"TpgnSysMemoView", &TpgnSysMemoView::staticClassInfo},
    {"TpgnStyleItem", &TpgnStyleItem::staticClassInfo},
    {"TpgnNullBand", &TpgnNullBand::staticClassInfo},
    {"TpgnCustomLineView", &TpgnCustomLineView::staticClassInfo},
    {"TpgnDataPage", &TpgnDataPage::staticClassInfo},
};

} // namespace

void pgnModelInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The report classes derive from the core script classes: those come first.
        ktInitialize();
        pgnResInitialize();
        (void)LoadLock();
        (void)DataSetRegistry();
        (void)pgnGlobalVariables();
        for (const ReportClass& cls : kReportClasses)
            rtl::registerClass(QLatin1String(cls.Name), cls.Info);
        pgnDsgnIntfInitialize();
        pgnClassRTTI::Register();
        // A report's script must not destroy the report, nor what its build is in at that moment
        // (the page, the data bands whose records run, the band being printed and its objects):
        // the build reads everything else through links and goes on without it.
        ktDestroyGuard() = [](rtl::Persistent* Obj, const QString& CallName) {
            auto* c = dynamic_cast<TpgnComponent*>(Obj);
            auto* report = dynamic_cast<TpgnReport*>(c);
            if (!report && c)
                report = dynamic_cast<TpgnReport*>(c->Report());
            // An object the engine holds off its band for a while has no parent: its report is
            // found through its owners.
            for (rtl::Component* o = c && !report ? c->Owner() : nullptr; o && !report; o = o->Owner())
                report = dynamic_cast<TpgnReport*>(o);
            if (!report || !report->Building())
                return;
            const TpgnCustomEngine* engine = report->Engine();
            if (c == report || !engine || engine->InUse(c))
                throw rtl::Exception(
                    QStringLiteral("%1 cannot be called on %2 while the report is being built").arg(CallName, c->Name()));
        };
    });
}

QString pgnGetFullName(rtl::Component* Root, rtl::Component* c)
{
    if (!c)
        return QString();
    rtl::Component* owner = c->Owner();
    if (!owner || owner == Root)
        return c->Name();
    if (Root && Root->InheritsFrom(QStringLiteral("TpgnReport")) && owner == Root->Owner())
        return c->Name();
    if (owner->IsGlobalContainer())
        return owner->Name() + QLatin1Char('.') + c->Name();
    return QString();
}

rtl::Component* pgnFindReference(TpgnComponent* Owner, const QString& Name, const rtl::ClassInfo* Class)
{
    const auto fits = [Class](rtl::Component* c) { return c && (!Class || c->InheritsFrom(*Class)); };
    rtl::Component* c = Owner ? Owner->FindObject(Name) : nullptr;
    if (fits(c))
        return c;
    c = pgnFindComponent(Owner, Name);
    if (fits(c))
        return c;
    if (Owner && Owner->Owner() && Owner->InheritsFrom(QStringLiteral("TpgnReport")) &&
        !Name.contains(QLatin1Char('.'))) {
        c = Owner->Owner()->FindComponent(Name);
        if (fits(c))
            return c;
    }
    return nullptr;
}

rtl::Component* pgnFindComponent(rtl::Component* Owner, const QString& Name)
{
    const qsizetype dot = Name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        if (!Owner)
            return nullptr;
        rtl::Component* c = Owner->FindComponent(Name);
        if (!c && Owner->InheritsFrom(QStringLiteral("TpgnReport")) && Owner->Owner())
            c = Owner->Owner()->FindComponent(Name);
        return c;
    }
    try {
        rtl::Component* global = rtl::findGlobalComponent(Name.left(dot));
        if (!global)
            return nullptr;
        const QStringList rest = Name.mid(dot + 1).split(QLatin1Char('.'));
        if (rest.size() > 2)
            return nullptr;
        rtl::Component* c = global->FindComponent(rest[0]);
        if (c && rest.size() == 2)
            c = c->FindComponent(rest[1]);
        return c;
    } catch (const rtl::Exception&) {
        throw rtl::EClassNotFound(QStringLiteral("Missing ") + Name);
    }
}
