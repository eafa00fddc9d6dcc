/*
 * Tests the rtl reflection layer. Classes describe their properties through ClassBuilder into a
 * static ClassInfo, and the rtl free functions then read and write those properties by name on
 * live objects. RBase declares hidden properties that RFull and RLeaf each re-publish in their own
 * way. RFull adds properties of many kinds, plus hand-written defined properties in
 * DefineProperties. The tests check published and sorted order, case-blind lookup, kinds and
 * defaults, stored rules, events, the global class registry, component ownership and naming, and
 * the binary records written by RecordWriter and read by RecordReader.
 */
#include "rtl/Reflection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

enum TAlign
{
    alLeft,
    alRight,
    alCenter
};
enum TStyleElem
{
    seBold,
    seItalic,
    seUnderline
};
using TStyles = rtl::EnumSet<TStyleElem>;

// The enum description is built on the first call and shared afterwards. Names are listed in
// enumerator order, so the index text "1" used by setEnumProp means alRight.
const rtl::EnumInfo& alignInfo()
{
    static const rtl::EnumInfo info("TAlign", {"alLeft", "alRight", "alCenter"});
    return info;
}
// The element order fixes the set's bits: the mask 5 (bits 0 and 2) means seBold and seUnderline
// in the test below.
const rtl::EnumInfo& styleElemInfo()
{
    static const rtl::EnumInfo info("TStyleElem", {"seBold", "seItalic", "seUnderline"});
    return info;
}

// RSub is reached as RFull's sub-object and provides the Variant-kind property tested in
// VariantPropertiesAsValueAndText.
class RSub : public rtl::Persistent
{
    RTL_DECLARE_CLASS(RSub)
public:
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    rtl::Variant Value() const { return FValue; }
    void SetValue(const rtl::Variant& v) { FValue = v; }

private:
    int FSize = 10;
    rtl::Variant FValue;
};

// A base that declares most of its properties without publishing them.
class RBase : public rtl::Component
{
    // RBase's description marks Left, Top and Visible hidden, so only subclasses that publish them
    // expose them.
    RTL_DECLARE_CLASS(RBase)
public:
    explicit RBase(rtl::Component* owner) : rtl::Component(owner) {}
    double Left() const { return FLeft; }
    void SetLeft(double v) { FLeft = v; }
    double Top() const { return FTop; }
    void SetTop(double v) { FTop = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString& v) { FDescription = v; }

private:
    double FLeft = 0, FTop = 0;
    bool FVisible = true;
    QString FDescription;
};

// RFull re-publishes RBase's three hidden properties and binds its own getter and setter pairs in
// staticClassInfo.
class RFull : public RBase
{
    RTL_DECLARE_CLASS(RFull)
public:
    explicit RFull(rtl::Component* owner) : RBase(owner) {}
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    TStyles Styles() const { return FStyles; }
    void SetStyles(TStyles v) { FStyles = v; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t v) { FColor = v; }
    float Size() const { return FSize; }
    void SetSize(float v) { FSize = v; }
    QChar Letter() const { return FLetter; }
    void SetLetter(QChar v) { FLetter = v; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }
    RSub* Sub() const { return FSub.get(); }
    rtl::StringList* Lines() { return &FLines; }
    RBase* Link() const { return FLink; }
    void SetLink(RBase* v) { FLink = v; }
    const std::function<void(rtl::Persistent*)>& OnFirst() const { return FOnFirst; }
    void SetOnFirst(const std::function<void(rtl::Persistent*)>& v) { FOnFirst = v; }
    int Stamp() const { return FStamp; }
    void SetStamp(int v) { FStamp = v; }
    // The storedIf rule in staticClassInfo calls this, so Stamp is stored only above 100: the
    // default 0 is not stored and 101 is.
    bool StoreStamp() const { return FStamp > 100; }

    // Each DefineProperty call gets a reader lambda, a writer lambda and a flag saying whether
    // there is anything to write. With FpLeft at 0 and FCaption empty, both flags are false and
    // WriteDefinedProperties produces nothing. The base call runs first so that inherited defined
    // properties are offered before these.
    void DefineProperties(rtl::Filer& filer) override
    {
        RBase::DefineProperties(filer);
        filer.DefineProperty(
            "pLeft", [this](rtl::RecordReader& r) { FpLeft = static_cast<int>(r.ReadInteger()); },
            [this](rtl::RecordWriter& w) { w.WriteInteger(FpLeft); }, FpLeft != 0);
        filer.DefineProperty(
            "Caption", [this](rtl::RecordReader& r) { FCaption = r.ReadString(); },
            [this](rtl::RecordWriter& w) { w.WriteString(FCaption); }, !FCaption.isEmpty());
    }
    // Public so that DefinedPropertiesRoundTrip can set and check them directly.
    int FpLeft = 0;
    QString FCaption;

private:
    TAlign FAlign = alLeft;
    TStyles FStyles;
    uint32_t FColor = 0xFF000000u;
    float FSize = 10;
    QChar FLetter = QLatin1Char('a');
    int64_t FBig = 0;
    // RFull creates and holds its RSub itself. The Sub property gets no setter, so it reports as
    // read-only and setObjectProp on it raises.
    std::unique_ptr<RSub> FSub = std::make_unique<RSub>();
    rtl::StringList FLines;
    // Link only points at another object. The tests show setObjectProp accepting an RBase here and
    // rejecting an RSub.
    RBase* FLink = nullptr;
    std::function<void(rtl::Persistent*)> FOnFirst;
    int FStamp = 0;
};

// A leaf that publishes only part of its base's declared properties, in its own order.
class RLeaf : public RBase
{
    RTL_DECLARE_CLASS(RLeaf)
public:
    explicit RLeaf(rtl::Component* owner) : RBase(owner) {}
};

} // namespace

// Each staticClassInfo builds its description once, on the first call, from the parent description
// and the listed properties.
const rtl::ClassInfo& RSub::staticClassInfo()
{
    static const rtl::ClassInfo info = rtl::ClassBuilder<RSub>("RSub", &rtl::Persistent::staticClassInfo())
                                           .integer("Size", &RSub::Size, &RSub::SetSize)
                                           .variant("Value", &RSub::Value, &RSub::SetValue)
                                           .build();
    return info;
}

// Description is the only property published here, which is why it follows Name and Tag in every
// subclass. The def(1) call sets Visible's default to true before it is hidden.
const rtl::ClassInfo& RBase::staticClassInfo()
{
    static const rtl::ClassInfo info = rtl::ClassBuilder<RBase>("RBase", &rtl::Component::staticClassInfo())
                                           .float64("Left", &RBase::Left, &RBase::SetLeft)
                                           .hidden()
                                           .float64("Top", &RBase::Top, &RBase::SetTop)
                                           .hidden()
                                           .boolean("Visible", &RBase::Visible, &RBase::SetVisible)
                                           .def(1)
                                           .hidden()
                                           .string("Description", &RBase::Description, &RBase::SetDescription)
                                           .build();
    return info;
}

// publish exposes the base's hidden properties in the order given. Each def, storedIf or similar
// call applies to the property just added. creatable lets Create build instances through the
// registry.
const rtl::ClassInfo& RFull::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<RFull>("RFull", &RBase::staticClassInfo())
            .publish("Left")
            .publish("Top")
            .publish("Visible")
            .enumeration("Align", &RFull::Align, &RFull::SetAlign, alignInfo())
            .def(alLeft)
            .set("Styles", &RFull::Styles, &RFull::SetStyles, styleElemInfo(), "TStyles")
            .def(0)
            .integer("Color", &RFull::Color, &RFull::SetColor, "TAlphaColor")
            .float32("Size", &RFull::Size, &RFull::SetSize)
            .character("Letter", &RFull::Letter, &RFull::SetLetter)
            .int64("Big", &RFull::Big, &RFull::SetBig)
            .subObject("Sub", &RFull::Sub, nullptr, RSub::staticClassInfo())
            .stringList("Lines", &RFull::Lines)
            .component("Link", &RFull::Link, &RFull::SetLink, RBase::staticClassInfo())
            .event("OnFirst", &RFull::OnFirst, &RFull::SetOnFirst, "TNotifyEvent")
            .integer("Stamp", &RFull::Stamp, &RFull::SetStamp)
            .storedIf([](const RFull& f) { return f.StoreStamp(); })
            .creatable()
            .build();
    return info;
}

// Left is skipped, and def(0) sets a default for this class's Visible alone. RFull still reports 1
// for its own Visible.
const rtl::ClassInfo& RLeaf::staticClassInfo()
{
    static const rtl::ClassInfo info = rtl::ClassBuilder<RLeaf>("RLeaf", &RBase::staticClassInfo())
                                           .publish("Top")
                                           .publish("Visible")
                                           .def(0)
                                           .creatable()
                                           .build();
    return info;
}

namespace {

QStringList names(const std::vector<const rtl::PropInfo*>& props)
{
    QStringList result;
    for (const rtl::PropInfo* p : props)
        result << p->Name;
    return result;
}

TEST(Reflection, PublishedOrderBaseFirstAndLeafSubset)
{
    // The expected order is the Component properties, then RBase's published Description, then the
    // class's own publishes and declarations in builder order.
    EXPECT_EQ(names(RFull::staticClassInfo().Properties()),
              QStringList({"Name", "Tag", "Description", "Left", "Top", "Visible", "Align", "Styles", "Color",
                           "Size", "Letter", "Big", "Sub", "Lines", "Link", "OnFirst", "Stamp"}));
    EXPECT_EQ(names(RLeaf::staticClassInfo().Properties()),
              QStringList({"Name", "Tag", "Description", "Top", "Visible"}));
    // Left stays hidden in RLeaf even though RBase declares it. Lookup accepts any case but only
    // the whole name, never a prefix.
    EXPECT_EQ(RLeaf::staticClassInfo().FindProperty("left"), nullptr);
    EXPECT_EQ(RLeaf::staticClassInfo().FindProperty("vISIBLE"), RLeaf::staticClassInfo().FindProperty("Visible"));
    EXPECT_EQ(RLeaf::staticClassInfo().FindProperty("Visibl"), nullptr);
    // The leaf's re-published Visible has its own default; the base's is unchanged.
    EXPECT_EQ(*RLeaf::staticClassInfo().FindProperty("Visible")->Default, 0);
    EXPECT_EQ(*RFull::staticClassInfo().FindProperty("Visible")->Default, 1);
}

// Names are told apart without regard to case: ASCII letters only fold among themselves, and a
// name with other letters folds as Qt folds them.
TEST(Reflection, FindPropertyFoldsCaseOnlyOfLetters)
{
    // A parentless builder that reuses RSub's accessors only to have three names to look up.
    const rtl::ClassInfo info = rtl::ClassBuilder<RSub>(QStringLiteral("RNames"), nullptr)
                                    .integer(QStringLiteral("Top_Edge"), &RSub::Size, &RSub::SetSize)
                                    .integer(QString::fromUtf8("Größe"), &RSub::Size, &RSub::SetSize)
                                    .integer(QStringLiteral("Break"), &RSub::Size, &RSub::SetSize)
                                    .build();
    // found is the name the lookup should return. Both sides fall back to "(none)", so a miss and
    // an unexpected hit both show in the failure message.
    struct Row
    {
        QString asked;
        const char* found; // nullptr: none
    } rows[] = {
        {QStringLiteral("Top_Edge"), "Top_Edge"},
        {QStringLiteral("tOP_eDGE"), "Top_Edge"},
        {QStringLiteral("Top\x7F" "Edge"), nullptr}, // '_' and DEL differ only in the bit that folds letters
        {QStringLiteral("Top@Edge"), nullptr},
        {QString::fromUtf8("GRÖSSE"), nullptr},       // folding keeps the length
        {QString::fromUtf8("gröSSE"), nullptr},
        {QString::fromUtf8("GRÖßE"), "Größe"},
        {QString::fromUtf8("größe"), "Größe"},
        {QString::fromUtf8("Brea\u212A"), "Break"},  // the Kelvin sign folds to k
        {QStringLiteral("Brea"), nullptr},
        {QStringLiteral("Breaks"), nullptr},
    };
    for (const Row& r : rows) {
        const rtl::PropInfo* p = info.FindProperty(r.asked);
        EXPECT_EQ(p ? p->Name : QStringLiteral("(none)"), r.found ? QString::fromUtf8(r.found) : QStringLiteral("(none)"))
            << r.asked.toStdString();
    }
}

TEST(Reflection, SortedOrderIgnoresCase)
{
    // Sorting ignores case and mixes inherited and own properties alike.
    EXPECT_EQ(names(RLeaf::staticClassInfo().SortedProperties()),
              QStringList({"Description", "Name", "Tag", "Top", "Visible"}));
    const auto sorted = names(RFull::staticClassInfo().SortedProperties());
    EXPECT_EQ(sorted.first(), "Align");
    EXPECT_EQ(sorted.last(), "Visible");
}

TEST(Reflection, KindsTypeNamesAndDefaults)
{
    const rtl::ClassInfo& c = RFull::staticClassInfo();
    // Visible, a bool, reports the Enumeration kind with type name Boolean. Color keeps the type
    // name passed as the builder's last argument.
    struct Row
    {
        const char* name;
        rtl::PropKind kind;
        const char* type;
    } rows[] = {
        {"Name", rtl::PropKind::String, "TComponentName"}, {"Tag", rtl::PropKind::Integer, "Integer"},
        {"Left", rtl::PropKind::Float64, "Double"},        {"Visible", rtl::PropKind::Enumeration, "Boolean"},
        {"Align", rtl::PropKind::Enumeration, "TAlign"},   {"Styles", rtl::PropKind::Set, "TStyles"},
        {"Color", rtl::PropKind::Integer, "TAlphaColor"},  {"Size", rtl::PropKind::Float32, "Single"},
        {"Letter", rtl::PropKind::Char, "Char"},           {"Big", rtl::PropKind::Int64, "Int64"},
        {"Sub", rtl::PropKind::SubObject, "RSub"},         {"Lines", rtl::PropKind::StringList, "TStrings"},
        {"Link", rtl::PropKind::Component, "RBase"},       {"OnFirst", rtl::PropKind::Method, "TNotifyEvent"},
    };
    for (const Row& r : rows) {
        const rtl::PropInfo* p = c.FindProperty(r.name);
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(p->Kind, r.kind) << r.name;
        EXPECT_EQ(p->TypeName, r.type) << r.name;
    }
    EXPECT_FALSE(c.FindProperty("Tag")->IsReadOnly());
    EXPECT_TRUE(c.FindProperty("Sub")->IsReadOnly());
    EXPECT_EQ(*c.FindProperty("Tag")->Default, 0);
    // Color was given no def, so it has no default at all, unlike Tag's default of 0.
    EXPECT_FALSE(c.FindProperty("Color")->Default.has_value());
    EXPECT_TRUE(c.FindProperty("Visible")->Enum->IsBoolean());
}

TEST(Reflection, ReadWriteByNameAndStoredRules)
{
    RFull f(nullptr);
    // The property name matches in any case. Color is unsigned, so 0xFFFFFFFF comes back from
    // getOrdProp as -1.
    rtl::setOrdProp(f, "color", 0xFFFFFFFFu);
    EXPECT_EQ(f.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(rtl::getOrdProp(f, "Color"), -1);
    // setEnumProp accepts a name in any case or an index as text. An index out of range, an
    // unknown name or a negative ordinal raises EPropertyError and leaves Align as it was.
    rtl::setEnumProp(f, "Align", "ALCENTER");
    EXPECT_EQ(f.Align(), alCenter);
    rtl::setEnumProp(f, "Align", "1");
    EXPECT_EQ(f.Align(), alRight);
    EXPECT_EQ(rtl::getEnumProp(f, "Align"), "alRight");
    EXPECT_THROW(rtl::setEnumProp(f, "Align", "3"), rtl::EPropertyError);
    EXPECT_THROW(rtl::setEnumProp(f, "Align", "alNowhere"), rtl::EPropertyError);
    EXPECT_THROW(rtl::setOrdProp(f, "Align", -1), rtl::EPropertyError);
    EXPECT_EQ(f.Align(), alRight);
    rtl::setEnumProp(f, "Styles", "5");
    EXPECT_EQ(f.Styles(), TStyles({seBold, seUnderline}));
    rtl::setFloatProp(f, "Size", 10.5);
    EXPECT_EQ(f.Size(), 10.5f);
    rtl::setOrdProp(f, "Letter", 'Z');
    EXPECT_EQ(f.Letter(), QLatin1Char('Z'));
    rtl::setOrdProp(f, "Big", int64_t(1) << 40);
    EXPECT_EQ(f.Big(), int64_t(1) << 40);
    // Text assigned to a string list is split at line ends, here into two lines.
    rtl::setStrProp(f, "Lines", "a\r\nb");
    EXPECT_EQ(f.Lines()->Count(), 2);
    EXPECT_EQ(rtl::getObjectProp(f, "Sub"), f.Sub());
    // Sub is read-only, so setting it raises even with nullptr. An unknown property name raises as
    // well.
    EXPECT_THROW(rtl::setObjectProp(f, "Sub", nullptr), rtl::EPropertyError);
    EXPECT_THROW(rtl::getOrdProp(f, "Nothing"), rtl::EPropertyError);

    RBase other(nullptr);
    rtl::setObjectProp(f, "Link", &other);
    EXPECT_EQ(f.Link(), &other);
    RSub wrong;
    EXPECT_THROW(rtl::setObjectProp(f, "Link", &wrong), rtl::EPropertyError);

    const rtl::PropInfo* stamp = f.classInfo().FindProperty("Stamp");
    EXPECT_FALSE(stamp->IsStored(f));
    f.SetStamp(101);
    EXPECT_TRUE(stamp->IsStored(f));
    // This component was never named, and the test expects its Name not to be stored.
    EXPECT_FALSE(f.classInfo().FindProperty("Name")->IsStored(f));
}

TEST(Reflection, VariantPropertiesAsValueAndText)
{
    RSub sub;
    const rtl::PropInfo* p = sub.classInfo().FindProperty("Value");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, rtl::PropKind::Variant);
    // A null variant has no text, so the result is nullopt rather than an empty string.
    EXPECT_EQ(p->GetVariantText(sub), std::nullopt); // null
    p->SetVariant(sub, rtl::Variant(42));
    EXPECT_EQ(p->GetVariantText(sub), std::optional<QString>("42"));
    p->SetVariantText(sub, "abc");
    EXPECT_EQ(sub.Value().toString(), "abc");
    EXPECT_EQ(p->GetVariant(sub).toString(), "abc");
}

TEST(Reflection, EventsSetAndClearedByName)
{
    RFull f(nullptr);
    int calls = 0;
    std::function<void(rtl::Persistent*)> handler = [&](rtl::Persistent*) { ++calls; };
    // setEvent matches the name in any case and returns false when no Method property has that
    // name, as with OnLast and Tag. A handler of another signature raises EConvertError instead.
    EXPECT_TRUE(rtl::setEvent(f, "onfirst", handler));
    ASSERT_TRUE(f.OnFirst());
    f.OnFirst()(&f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.classInfo().FindProperty("OnFirst")->HasEvent(f));
    EXPECT_THROW(rtl::setEvent(f, "OnFirst", std::function<void()>([] {})), rtl::EConvertError);
    EXPECT_TRUE(rtl::clearEvent(f, "OnFirst"));
    EXPECT_FALSE(f.OnFirst());
    EXPECT_FALSE(rtl::setEvent(f, "OnLast", handler));
    EXPECT_FALSE(rtl::setEvent(f, "Tag", handler));
}

// Counts how often lateInfo's description is built, so the test can show registering builds
// nothing and lookups build it once.
std::atomic<int> lateBuilds{0};

const rtl::ClassInfo& lateInfo()
{
    // The comma expression bumps the counter inside the static's initializer. C++ runs that
    // initializer once, even when the first calls race.
    static const rtl::ClassInfo info = (++lateBuilds, rtl::ClassBuilder<RLeaf>(QStringLiteral("RLate"), &RBase::staticClassInfo())
                                                          .creatable()
                                                          .build());
    return info;
}

TEST(Reflection, AClassRegisteredByNameIsDescribedOnFirstLookUpOnce)
{
    // Registering a function defers building the description until the first findClass needs it.
    rtl::registerClass(QStringLiteral("RLate"), &lateInfo);
    EXPECT_EQ(lateBuilds, 0) << "registering builds nothing";
    // Two threads asking first get the one description, built once.
    const rtl::ClassInfo* found[2] = {};
    // Both threads look the class up at about the same time, one in another case, to check that
    // they get the same single description.
    std::thread other([&] { found[1] = rtl::findClass(QStringLiteral("rlate")); });
    found[0] = rtl::findClass(QStringLiteral("RLate"));
    other.join();
    EXPECT_EQ(found[0], &lateInfo());
    EXPECT_EQ(found[1], &lateInfo());
    EXPECT_EQ(lateBuilds, 1);
    rtl::Component owner(nullptr);
    // Create yields an RLeaf because the builder's template type is RLeaf, whatever name the class
    // was given.
    EXPECT_NE(dynamic_cast<RLeaf*>(rtl::getClass(QStringLiteral("RLATE")).Create(&owner)), nullptr);
    // Unregistering by the description removes it as it removes a class registered by it.
    rtl::unregisterClass(lateInfo());
    EXPECT_EQ(rtl::findClass(QStringLiteral("RLate")), nullptr);
    EXPECT_EQ(rtl::findClass(QStringLiteral("rlate")), nullptr);
}

TEST(Reflection, ClassRegistryAndInheritance)
{
    rtl::registerClass(RFull::staticClassInfo());
    rtl::registerClass(RLeaf::staticClassInfo());
    EXPECT_EQ(rtl::findClass("rfull"), &RFull::staticClassInfo());
    EXPECT_EQ(rtl::findClass("RFull"), &RFull::staticClassInfo());
    {
        // A class registered under the same name in another case takes that name in every case.
        const rtl::ClassInfo shouting(QStringLiteral("RFULL"), &RBase::staticClassInfo());
        // The upper-case description replaces RFull under every case of the name. Unregistering it
        // leaves no entry for the name at all, so RFull must be registered again.
        rtl::registerClass(shouting);
        EXPECT_EQ(rtl::findClass("RFull"), &shouting);
        EXPECT_EQ(rtl::findClass("rfull"), &shouting);
        rtl::unregisterClass(shouting);
        EXPECT_EQ(rtl::findClass("RFull"), nullptr);
        EXPECT_EQ(rtl::findClass("RFULL"), nullptr);
        rtl::registerClass(RFull::staticClassInfo());
    }
    // RBase was never registered, so findClass returns nullptr and getClass raises EClassNotFound.
    EXPECT_EQ(rtl::findClass("RBase"), nullptr);
    EXPECT_THROW(rtl::getClass("RBase"), rtl::EClassNotFound);

    rtl::Component owner(nullptr);
    // Create passes the owner, which then holds the new object as its only component.
    rtl::Persistent* made = rtl::getClass("RLeaf").Create(&owner);
    ASSERT_NE(dynamic_cast<RLeaf*>(made), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), made);
    EXPECT_TRUE(made->InheritsFrom("RBase"));
    // Names match whatever their case, and only whole.
    EXPECT_TRUE(made->InheritsFrom("rbASE"));
    EXPECT_FALSE(made->InheritsFrom("RBas"));
    EXPECT_FALSE(made->InheritsFrom("RBaseX"));
    EXPECT_TRUE(made->InheritsFrom(rtl::Component::staticClassInfo()));
    EXPECT_FALSE(made->InheritsFrom(RFull::staticClassInfo()));
    // RBase was never marked creatable, so its Create raises EClassNotFound even though the
    // description is at hand.
    EXPECT_FALSE(RBase::staticClassInfo().IsCreatable());
    EXPECT_THROW(RBase::staticClassInfo().Create(&owner), rtl::EClassNotFound);
    // Registrations are global, so the test removes its own before it ends.
    rtl::unregisterClass(RFull::staticClassInfo());
    rtl::unregisterClass(RLeaf::staticClassInfo());
    EXPECT_EQ(rtl::findClass("RFull"), nullptr);
}

TEST(Reflection, OwnedComponentsNamesAndNotification)
{
    struct Watcher : rtl::Component
    {
        using rtl::Component::Component;
        // Records every component reported as removed, then passes the notice on to the base.
        void Notification(rtl::Component* c, rtl::TOperation op) override
        {
            if (op == rtl::opRemove)
                removed.push_back(c);
            rtl::Component::Notification(c, op);
        }
        std::vector<rtl::Component*> removed;
    };
    rtl::Component owner(nullptr);
    // Watcher shares the owner with the components below, and the test expects it to get opRemove
    // when a sibling is deleted.
    auto* watcher = new Watcher(&owner);
    auto* a = new rtl::Component(&owner);
    a->SetName("Memo1");
    EXPECT_EQ(owner.FindComponent("MEMO1"), a);
    auto* b = new rtl::Component(&owner);
    // A name must be unique among siblings regardless of case, and it must not start with a digit.
    EXPECT_THROW(b->SetName("memo1"), rtl::EComponentError);
    EXPECT_THROW(b->SetName("1abc"), rtl::EComponentError);
    // Renaming a component to its own name in another case does not clash with itself.
    a->SetName("MEMO1"); // same name in another case: allowed
    EXPECT_EQ(a->Name(), "MEMO1");
    // Deleting a takes it out of the owner and sends Watcher one opRemove for it, leaving two
    // components.
    delete a;
    ASSERT_EQ(watcher->removed.size(), 1u);
    EXPECT_EQ(watcher->removed[0], a);
    EXPECT_EQ(owner.ComponentCount(), 2);
}

TEST(Reflection, DefinedPropertiesRoundTrip)
{
    RFull f(nullptr);
    EXPECT_TRUE(rtl::WriteDefinedProperties(f, nullptr, nullptr).isEmpty());
    f.FpLeft = 300;
    f.FCaption = "Hi";
    const QByteArray data = rtl::WriteDefinedProperties(f, nullptr, nullptr);
    // The bytes are compared as upper-case hex, so any change in the record layout shows up here.
    EXPECT_EQ(data.toHex().toUpper(), QByteArray("05704C656674032C010743617074696F6E06024869"));

    RFull g(nullptr);
    rtl::RecordReader reader(data);
    // ReadDefinedProperty consumes one name and its value per call, so it is called until the
    // reader reaches the end.
    while (!reader.AtEnd())
        rtl::ReadDefinedProperty(g, reader, nullptr);
    EXPECT_EQ(g.FpLeft, 300);
    EXPECT_EQ(g.FCaption, "Hi");

    // A published property can be read from a record too; unknown names raise.
    QByteArray more;
    rtl::RecordWriter w(more);
    w.WritePropName("Tag");
    w.WriteInteger(7);
    w.WritePropName("Unknown");
    w.WriteInteger(1);
    rtl::RecordReader r2(more);
    // The first call sets Tag to 7 through the published property. The second meets Unknown and
    // raises EReadError.
    rtl::ReadDefinedProperty(g, r2, nullptr);
    EXPECT_EQ(g.Tag(), 7);
    EXPECT_THROW(rtl::ReadDefinedProperty(g, r2, nullptr), rtl::EReadError);
}

TEST(BinaryRecords, IntegerAndStringForms)
{
    struct Row
    {
        int64_t value;
        const char* hex;
    } ints[] = {
        {0, "0200"},
        {-128, "0280"},
        {127, "027F"},
        {128, "038000"},
        {-32768, "030080"},
        {32768, "0400800000"},
        {-2147483648LL, "0400000080"},
        {2147483648LL, "130000008000000000"},
    };
    // The rows sit on each side of the signed 8-, 16- and 32-bit limits, where the expected
    // encoding changes. Each value must read back the same and use up the whole buffer.
    for (const Row& r : ints) {
        QByteArray data;
        rtl::RecordWriter(data).WriteInteger(r.value);
        EXPECT_EQ(data.toHex().toUpper(), QByteArray(r.hex)) << r.value;
        rtl::RecordReader reader(data);
        EXPECT_EQ(reader.ReadInteger(), r.value);
        EXPECT_TRUE(reader.AtEnd());
    }
    struct SRow
    {
        QString value;
        QByteArray hex;
    } strings[] = {
        {"ab", "06026162"},
        {QString(255, QLatin1Char('x')),
         "06FF" + QByteArray(255, 'x').toHex().toUpper()}, // longest short form
        {QString(256, QLatin1Char('x')), "0C00010000" + QByteArray(256, 'x').toHex().toUpper()},
        {QString::fromUtf8("aä"), "140300000061C3A4"}, // UTF-8 (3 bytes) shorter than 2 * 2 units
        {QString::fromUtf8("ä"), "1201000000E400"},    // UTF-8 (2 bytes) not shorter than 2 * 1
        {QString(), "1200000000"},                     // empty: 0 is not shorter than 0
    };
    for (const SRow& r : strings) {
        QByteArray data;
        rtl::RecordWriter(data).WriteString(r.value);
        EXPECT_EQ(data.toHex().toUpper(), r.hex) << r.value.toStdString();
        rtl::RecordReader reader(data);
        // Each string must read back unchanged, whichever form the writer chose.
        EXPECT_EQ(reader.ReadString(), r.value);
    }
    QByteArray bin;
    rtl::RecordWriter(bin).WriteBinary(QByteArray("\x01\x02", 2));
    EXPECT_EQ(bin.toHex().toUpper(), QByteArray("0A020000000102"));
    rtl::RecordReader rb(bin);
    // Binary data must read back unchanged.
    EXPECT_EQ(rb.ReadBinary(), QByteArray("\x01\x02", 2));
}

TEST(BinaryRecords, TruncatedAndWrongTagsRaise)
{
    // The record is cut short, so ReadString raises rather than returning part of it.
    QByteArray data = QByteArray::fromHex("0C05000000616263");
    rtl::RecordReader r(data);
    EXPECT_THROW(r.ReadString(), rtl::EReadError);
    QByteArray coll = QByteArray::fromHex("0E");
    rtl::RecordReader rc(coll);
    // A single tag with nothing after it cannot be skipped.
    EXPECT_THROW(rc.SkipValue(), rtl::EReadError);
    QByteArray list = QByteArray::fromHex("010106000000");
    rtl::RecordReader rl(list);
    // SkipValue passes over one whole value, which here leaves the reader at its end.
    rl.SkipValue();
    EXPECT_TRUE(rl.AtEnd());
}

} // namespace
