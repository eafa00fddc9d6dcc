#include "model/pgnClass.h"

#include "model/pgnXMLSerializer.h"
#include "rtl/Rounding.h"

#include <QBuffer>

#include <cmath>

// ---- texts ----

namespace {

TpgnTextLookup& textLookup()
{
    static TpgnTextLookup lookup;
    return lookup;
}

} // namespace

void pgnSetTextLookup(TpgnTextLookup Lookup)
{
    textLookup() = std::move(Lookup);
}

QString pgnLookupText(const QString& Key)
{
    if (textLookup())
        return textLookup()(Key);
    if (Key == QLatin1String("xrCantFindClass"))
        return QStringLiteral("Cannot find class");
    if (Key == QLatin1String("prDupl"))
        return QStringLiteral("Duplicate name");
    return Key;
}

// ---- TpgnComponent ----

const rtl::EnumInfo& TpgnRestrictionInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnRestriction"),
                                    {QStringLiteral("rfDontModify"), QStringLiteral("rfDontSize"),
                                     QStringLiteral("rfDontMove"), QStringLiteral("rfDontDelete"),
                                     QStringLiteral("rfDontEdit")});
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
    if (auto* c = dynamic_cast<TpgnComponent*>(AOwner))
        return c->Report();
    return AOwner;
}

} // namespace

TpgnComponent::TpgnComponent(rtl::Component* AOwner)
    : rtl::Component(platformOwnerFor(AOwner)), FFont(std::make_unique<TpgnFont>())
{
    FComponentStyle = {csPreviewVisible};
    FFont->SetOnChange([this](rtl::Persistent* Sender) { FontChanged(Sender); });
    SetParentFont(true);
    if (auto* parent = dynamic_cast<TpgnComponent*>(AOwner))
        SetParent(parent);
}

QString TpgnComponent::BaseName() const
{
    return baseNameOf(ClassName());
}

TpgnComponent::~TpgnComponent()
{
    SetParent(nullptr);
    // Every child goes, inherited ones too: none may outlive its parent.
    while (!FObjects.empty())
        delete FObjects.back();
    FFont->SetOnChange(nullptr);
}

const std::vector<TpgnComponent*>& TpgnComponent::AllObjects()
{
    FAllObjects.clear();
    BuildAllObjects(FAllObjects);
    return FAllObjects;
}

void TpgnComponent::BuildAllObjects(std::vector<TpgnComponent*>& List) const
{
    for (TpgnComponent* c : FObjects) {
        List.push_back(c);
        c->BuildAllObjects(List);
    }
}

void TpgnComponent::SetParent(TpgnComponent* AParent)
{
    if (AParent != FParent) {
        if (FParent)
            std::erase(FParent->FObjects, this);
        if (AParent)
            AParent->FObjects.push_back(this);
    }
    FParent = AParent;
    if (FParent)
        SetParentFont(FParentFont);
}

TpgnComponent* TpgnComponent::Report()
{
    for (TpgnComponent* c = this; c; c = c->FParent)
        if (c->InheritsFrom(QStringLiteral("TpgnReport")))
            return c;
    return nullptr;
}

TpgnComponent* TpgnComponent::Page()
{
    for (TpgnComponent* c = this; c; c = c->FParent)
        if (c->InheritsFrom(QStringLiteral("TpgnPage")))
            return c;
    return nullptr;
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

double TpgnComponent::AbsLeft() const
{
    if (FParent && !FParent->InheritsFrom(QStringLiteral("TpgnDialogPage")))
        return FLeft + FParent->AbsLeft();
    return FLeft;
}

double TpgnComponent::AbsTop() const
{
    if (FParent && !FParent->InheritsFrom(QStringLiteral("TpgnDialogPage")))
        return FTop + FParent->AbsTop();
    return FTop;
}

void TpgnComponent::SetFont(TpgnFont* Value)
{
    if (Value)
        FFont->Assign(Value);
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

TpgnComponent* TpgnComponent::FindObject(const QString& AName)
{
    for (TpgnComponent* c : AllObjects())
        if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TpgnComponent::CreateUniqueName()
{
    TpgnComponent* scope = Report() ? Report() : FParent;
    if (!scope)
        return;
    rtl::StringList names;
    names.SetSorted(true);
    for (TpgnComponent* c : scope->AllObjects())
        names.Add(c->Name());
    int index = 0;
    for (int n = 1;; ++n) {
        const QString candidate = BaseName() + QString::number(n);
        if (!names.Find(candidate, index)) {
            SetName(candidate);
            return;
        }
    }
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
                throw EDuplicateName(pgnLookupText(QStringLiteral("prDupl")));
            if (IsAncestor())
                throw rtl::Exception(pgnLookupText(QStringLiteral("clCantRen")).arg(Name()));
        }
    }
    rtl::Component::SetName(AName);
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

void TpgnComponent::LoadFromStream(QIODevice& Stream)
{
    Clear();
    TpgnXMLSerializer serializer(&Stream);
    TpgnComponent* report = Report();
    serializer.SetOwner(report);
    if (report)
        report->SetLoadingSerializer(&serializer);
    try {
        serializer.ReadRootComponent(this, nullptr);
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
