/*
 * Tests the XML serializer of report components by writing objects to attribute text or XML and
 * reading them back. The small classes below declare reflection class info that covers every
 * property kind. The fixture registers the creatable test classes and pins invariant format
 * settings. Helpers write or read a whole tree through a QBuffer, turn one object into attribute
 * text, and pull out the PropData hex. The tests cover defaults and ancestors, round trips, bad
 * values, dotted sub-object names, binary PropData records, trees with fix-ups before Loaded,
 * inherited elements, component texts, fonts, collections, old-form files and depth limits.
 */
#include "model/pgnXMLSerializer.h"
#include "model/pgnClass.h"
#include "model/pgnRes.h"
#include "rtl/FormatSettings.h"
#include "rtl/Reflection.h"
#include "rtl/ReflectionCollection.h"
#include "tests/model/ReportStandIn.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <optional>

// Small component classes that cover every property kind.
namespace {

using modeltest::TTestReport;

// The order of the values matches the names in AlignInfo, so an ordinal maps to a name. The
// serializer writes the name (Align="alRight"). Reading accepts a name in any case, or an in-range
// ordinal.
enum TAlign
{
    alNone,
    alLeft,
    alRight
};
// Each value is a bit position in TSides, and a set is written as its mask: {sdLeft, sdBottom} is
// 1 + 8 = 9, and {sdTop} is 2.
enum TSide
{
    sdLeft,
    sdTop,
    sdRight,
    sdBottom
};
using TSides = rtl::EnumSet<TSide>;
// The function-local static is built on the first call, so every class info that names the enum
// gets the same object.
const rtl::EnumInfo& AlignInfo()
{
    static const rtl::EnumInfo info("TAlign", {"alNone", "alLeft", "alRight"});
    return info;
}
// Shared by TFrame's Typ and TView's Sides, so both are written as masks over the same four names.
const rtl::EnumInfo& SideInfo()
{
    static const rtl::EnumInfo info("TSide", {"sdLeft", "sdTop", "sdRight", "sdBottom"});
    return info;
}

// A plain persistent object with no owner, reached only as the Line sub-object of a TFrame.
class TLine : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TLine)
public:
    double Width() const { return FWidth; }
    void SetWidth(double v) { FWidth = v; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t v) { FColor = v; }

private:
    // Width has no declared default in the class info, so even the value 1 is written, as
    // Frame.Line.Width="1" in the first test shows.
    double FWidth = 1;
    // This equals the declared default -16777216 (0xFF000000 read as a signed 32-bit value), so
    // Color is left out unless default values are serialized.
    uint32_t FColor = 0xFF000000u;
};

class TFrame : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TFrame)
public:
    TSides Typ() const { return FTyp; }
    void SetTyp(TSides v) { FTyp = v; }
    // The getter has no matching setter: the class info registers it with a null setter, and
    // reading steps into the existing object instead of replacing it.
    TLine* Line() const { return FLine.get(); }

private:
    TSides FTyp;
    // Created together with the frame, so Line() is never null when the serializer follows
    // Frame.Line.
    std::unique_ptr<TLine> FLine = std::make_unique<TLine>();
};

// A view with one property of every kind.
class TView : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TView)
public:
    // A null owner makes a stand-alone view for the single-object tests; tree tests pass the
    // report or a band, which then own the view.
    explicit TView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    // An empty override, needed only to make the class concrete.
    void Draw(TCanvas&, double, double, double, double) override {}

    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t v) { FColor = v; }
    QChar Letter() const { return FLetter; }
    void SetLetter(QChar v) { FLetter = v; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }
    TSides Sides() const { return FSides; }
    void SetSides(TSides v) { FSides = v; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool v) { FFlag = v; }
    float Ratio() const { return FRatio; }
    void SetRatio(float v) { FRatio = v; }
    double Stamp() const { return FStamp; }
    void SetStamp(double v) { FStamp = v; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    // An empty optional means no value, and then no Value attribute is written; SetValue always
    // fills it.
    std::optional<QString> Value() const { return FValue; }
    void SetValue(const QString& v) { FValue = v; }
    void ClearValue() { FValue.reset(); }
    // A component reference, written as the target's Name and resolved on reading through the
    // serializer's fix-up list.
    TpgnComponent* Link() const { return FLink; }
    void SetLink(TpgnComponent* v) { FLink = v; }
    // Returns the member itself: the property has only a getter, and reading fills the list
    // through Lines.Text.
    rtl::StringList* Lines() { return &FLines; }
    TFrame* Frame() const { return FFrame.get(); }
    // An object reference to any persistent object; the round-trip test expects it never to appear
    // in the text and to stay null after reading.
    rtl::Persistent* Data() const { return FData; }
    void SetData(rtl::Persistent* v) { FData = v; }
    const std::function<void(rtl::Persistent*)>& OnFirst() const { return FOnFirst; }
    void SetOnFirst(const std::function<void(rtl::Persistent*)>& v) { FOnFirst = v; }

    // Records how many times Loaded ran and the Link at that moment, so tests can show that
    // fix-ups are resolved before Loaded.
    void Loaded() override
    {
        TpgnReportComponent::Loaded();
        ++LoadedCalls;
        LinkAtLoaded = FLink;
    }
    // Adds the Number, Words and Blob records, which are written together in one PropData
    // attribute.
    void DefineProperties(rtl::Filer& Filer) override;

    // Non-published data, written when set.
    std::optional<int64_t> Number;
    std::optional<QString> Words;
    // Written as a binary record only when non-empty, and replaced whole on reading.
    QByteArray Blob;
    // Tests expect exactly one call for each component a reader creates.
    int LoadedCalls = 0;
    // Null until Loaded runs; a non-null value proves the reference was fixed up before that
    // point.
    TpgnComponent* LinkAtLoaded = nullptr;

private:
    int FCount = 0;
    uint32_t FColor = 0xFF000000u;
    QChar FLetter = QLatin1Char('a');
    int64_t FBig = 0;
    TSides FSides;
    TAlign FAlign = alNone;
    bool FFlag = false;
    float FRatio = 1;
    double FStamp = 0;
    QString FCaption;
    std::optional<QString> FValue;
    TpgnComponent* FLink = nullptr;
    rtl::StringList FLines;
    // Created with the view, so the dotted names Frame.Typ and Frame.Line.* always have an object
    // to step into.
    std::unique_ptr<TFrame> FFrame = std::make_unique<TFrame>();
    rtl::Persistent* FData = nullptr;
    std::function<void(rtl::Persistent*)> FOnFirst;
};

// A text object.
class TMemo : public TView, public IpgnTextObject
{
    RTL_DECLARE_CLASS(TMemo)
public:
    explicit TMemo(rtl::Component* AOwner) : TView(AOwner) {}
    // Through IpgnTextObject the serializer writes a Text attribute last and reads Text, x and u
    // into this.
    QString GetText() const override { return FText; }
    void SetText(const QString& v) override { FText = v; }

private:
    QString FText;
};

// A container: publishes only Left and Height of what its base declares.
class TBox : public TpgnReportComponent
{
    // Only Name, Left and Height appear in the tree tests' elements: Top and Width are not
    // published, and the font stays out while it follows the parent.
    RTL_DECLARE_CLASS(TBox)
public:
    explicit TBox(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}
    // Counts calls, so the depth test can check that the deepest box read is still told once.
    void Loaded() override
    {
        TpgnReportComponent::Loaded();
        ++LoadedCalls;
    }
    int LoadedCalls = 0;
};

// An item of a collection.
class TItem : public rtl::CollectionItem
{
    // An item made by a collection's factory, not by class name, so the fixture never registers
    // it. Its Link resolves against the owner passed to pgnReadCollection.
    RTL_DECLARE_CLASS(TItem)
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    TpgnComponent* Link() const { return FLink; }
    void SetLink(TpgnComponent* v) { FLink = v; }

private:
    QString FCaption;
    TpgnComponent* FLink = nullptr;
};

// The class is published as TTestLine on top of Persistent; Color declares TAlphaColor with the
// default -16777216, which matches the field's initial value.
const rtl::ClassInfo& TLine::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TLine>("TTestLine", &rtl::Persistent::staticClassInfo())
            .float64("Width", &TLine::Width, &TLine::SetWidth)
            .integer("Color", &TLine::Color, &TLine::SetColor, "TAlphaColor")
            .def(-16777216)
            .build();
    return info;
}

// Typ's default 0 is the empty set, so an empty frame writes no Typ; Line is a sub-object without
// a setter.
const rtl::ClassInfo& TFrame::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TFrame>("TTestFrame", &rtl::Persistent::staticClassInfo())
            .set("Typ", &TFrame::Typ, &TFrame::SetTyp, SideInfo(), "TSides")
            .def(0)
            .subObject("Line", &TFrame::Line, nullptr, TLine::staticClassInfo())
            .build();
    return info;
}

// The publish calls re-expose base properties, and attributes are written in the order they are
// declared, as the expected strings show. Properties with a def are skipped when they equal it.
// Floats without one (Left..Height, Ratio, Stamp) and Color are written even at their initial
// values. Empty strings and values are written only when not empty. creatable() lets a reader
// build the class from its name.
const rtl::ClassInfo& TView::staticClassInfo()
{
    using V = TView;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<V>("TTestView", &TpgnReportComponent::staticClassInfo())
            .publish("Left")
            .publish("Top")
            .publish("Width")
            .publish("Height")
            .publish("ParentFont")
            .publish("Font")
            .publish("Visible")
            .integer("Count", &V::Count, &V::SetCount)
            .def(0)
            .integer("Color", &V::Color, &V::SetColor, "TAlphaColor")
            .character("Letter", &V::Letter, &V::SetLetter)
            .def('a')
            .int64("Big", &V::Big, &V::SetBig)
            .def(0)
            .set("Sides", &V::Sides, &V::SetSides, SideInfo(), "TSides")
            .def(0)
            .enumeration("Align", &V::Align, &V::SetAlign, AlignInfo())
            .def(alNone)
            .boolean("Flag", &V::Flag, &V::SetFlag)
            .def(0)
            .float32("Ratio", &V::Ratio, &V::SetRatio)
            .float64("Stamp", &V::Stamp, &V::SetStamp, "TDateTime")
            .string("Caption", &V::Caption, &V::SetCaption)
            .variantText("Value", &V::Value, &V::SetValue)
            .component("Link", &V::Link, &V::SetLink, TpgnComponent::staticClassInfo())
            .stringList("Lines", &V::Lines)
            .subObject("Frame", &V::Frame, nullptr, TFrame::staticClassInfo())
            .objectRef("Data", &V::Data, &V::SetData, rtl::Persistent::staticClassInfo())
            .event("OnFirst", &V::OnFirst, &V::SetOnFirst, "TNotifyEvent")
            .creatable()
            .build();
    return info;
}

// Calls the base first, so its records come first in PropData. Each record has a reader, a writer
// and a flag that is true only when there is data to write. Records follow in this order: Number,
// then Words, then Blob.
void TView::DefineProperties(rtl::Filer& Filer)
{
    TpgnReportComponent::DefineProperties(Filer);
    Filer.DefineProperty(
        "Number", [this](rtl::RecordReader& r) { Number = r.ReadInteger(); },
        [this](rtl::RecordWriter& w) { w.WriteInteger(*Number); }, Number.has_value());
    Filer.DefineProperty(
        "Words", [this](rtl::RecordReader& r) { Words = r.ReadString(); },
        [this](rtl::RecordWriter& w) { w.WriteString(*Words); }, Words.has_value());
    Filer.DefineBinaryProperty(
        "Blob", [this](const QByteArray& b) { Blob = b; }, [this] { return Blob; }, !Blob.isEmpty());
}

// Inherits every TView property and adds only the text, which goes through the IpgnTextObject
// interface rather than a published property.
const rtl::ClassInfo& TMemo::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TMemo>("TTestMemo", &TView::staticClassInfo()).creatable().build();
    return info;
}

// Font is published without ParentFont; the font test still expects a box read with font
// attributes to own its font.
const rtl::ClassInfo& TBox::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBox>("TTestBox", &TpgnReportComponent::staticClassInfo())
            .publish("Left")
            .publish("Height")
            .publish("Font") // without ParentFont
            .creatable()
            .build();
    return info;
}

// Not registered, because collections create items through their factory.
const rtl::ClassInfo& TItem::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TItem>("TTestItem", &rtl::CollectionItem::staticClassInfo())
            .string("Caption", &TItem::Caption, &TItem::SetCaption)
            .component("Link", &TItem::Link, &TItem::SetLink, TpgnComponent::staticClassInfo())
            .build();
    return info;
}

// Each test starts with the test classes registered and the invariant number format in force.
class Serializer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Initializes the model before the test classes are registered.
        pgnModelInitialize();
        // Reading an element or component text finds its class by name, so only registered,
        // creatable classes can be built.
        rtl::registerClass(TView::staticClassInfo());
        rtl::registerClass(TMemo::staticClassInfo());
        rtl::registerClass(TBox::staticClassInfo());
    }
    // Unregisters what SetUp added, so no test depends on registrations left by another.
    void TearDown() override
    {
        rtl::unregisterClass(TView::staticClassInfo());
        rtl::unregisterClass(TMemo::staticClassInfo());
        rtl::unregisterClass(TBox::staticClassInfo());
    }
    // Turns the serializer's error list into lines; each failed attribute or missing class adds
    // one.
    static QStringList errors(TpgnXMLSerializer& s) { return s.Errors().toQStringList(); }
    // Keeps the decimal point for the whole test; FloatsUnderACommaReadBackUnderAPoint pins a
    // comma only inside its own block.
    rtl::ScopedFormatSettings FPin{rtl::FormatSettings::invariant()};
};

// Writes the whole tree as an XML document into a byte array through a write-only QBuffer.
QByteArray writeTree(TpgnComponent* root)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TpgnXMLSerializer s(&buffer);
    s.WriteRootComponent(root);
    buffer.close();
    return data;
}

// Copies the bytes because QBuffer needs a non-const array. It returns the errors collected while
// reading, in the order they happened.
QStringList readTree(TpgnComponent* root, const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TpgnXMLSerializer s(&buffer);
    s.ReadRootComponent(root);
    return s.Errors().toQStringList();
}

// A serializer without a stream only turns one object into attribute text, each attribute led by a
// space. An ancestor makes it leave out equal values, and defaults=true writes values equal to the
// declared defaults too.
QString objText(rtl::Persistent* obj, rtl::Persistent* ancestor = nullptr, bool defaults = false)
{
    TpgnXMLSerializer s(nullptr);
    s.SetSerializeDefaultValues(defaults);
    return s.ObjToXML(obj, QString(), ancestor);
}

// The offset 10 is the length of PropData=" . For ' PropData="0A"', p is 1 and start is 11, so mid
// returns "0A". Without the attribute the result is empty.
QString propData(const QString& text)
{
    const qsizetype p = text.indexOf(QLatin1String("PropData=\""));
    if (p < 0)
        return QString();
    const qsizetype start = p + 10;
    return text.mid(start, text.indexOf(QLatin1Char('"'), start) - start);
}

// Count, Letter, Big, Sides, Align and Flag are skipped because they equal their defs, and Tag
// because it equals its default. Empty Caption and Value are skipped too. Lines.Text is written
// even when empty.
TEST_F(Serializer, DefaultViewGivesFloatsAlwaysAndSkipsDefaults)
{
    TView v(nullptr);
    EXPECT_EQ(objText(&v),
              QStringLiteral(" Left=\"0\" Top=\"0\" Width=\"0\" Height=\"0\" Color=\"-16777216\" "
                             "Ratio=\"1\" Stamp=\"0\" Lines.Text=\"\" Frame.Line.Width=\"1\""));
    EXPECT_EQ(objText(nullptr), QString());
}

// Now Tag, ParentFont, Visible and every property with a def appear, Letter as the character code
// 97. Description, Caption, Value and the font stay out, because they are empty or follow the
// parent.
TEST_F(Serializer, SerializeDefaultValuesWritesEveryNonEmptyValue)
{
    TView v(nullptr);
    EXPECT_EQ(
        objText(&v, nullptr, true),
        QStringLiteral(" Tag=\"0\" Left=\"0\" Top=\"0\" Width=\"0\" Height=\"0\" ParentFont=\"True\" "
                       "Visible=\"True\" Count=\"0\" Color=\"-16777216\" Letter=\"97\" Big=\"0\" Sides=\"0\" "
                       "Align=\"alNone\" Flag=\"False\" Ratio=\"1\" Stamp=\"0\" Lines.Text=\"\" "
                       "Frame.Typ=\"0\" Frame.Line.Width=\"1\" Frame.Line.Color=\"-16777216\""));
}

// Moves every property away from its initial value and fills Number and Words, so PropData holds
// two records.
void fillView(TView& v)
{
    v.SetTag(5);
    v.SetDescription("Desc");
    v.SetBounds(1.5, -2, 100.25, 0.1);
    v.Font()->SetName("Courier New"); // the font now is the object's own
    v.SetVisible(false);
    v.SetCount(-7);
    v.SetColor(0xFFFFFFFFu);
    v.SetLetter(QLatin1Char('Z'));
    // 2^40 = 1099511627776, past the 32-bit range, checks that int64 properties keep all their
    // bits.
    v.SetBig(int64_t(1) << 40);
    // Bits 0 and 3, written as Sides="9".
    v.SetSides({sdLeft, sdBottom});
    v.SetAlign(alRight);
    v.SetFlag(true);
    v.SetRatio(0.1f);
    v.SetStamp(45000.75); // 2023-03-15 18:00
    // The quote, ampersand, angle brackets, CR and LF must all come back as numeric character
    // references.
    v.SetCaption("He said \"hi\" & <b>\r\nnext");
    v.SetValue("12.5");
    // The trailing line break is not kept: the text is written as one&#10;two and reads back as
    // two lines.
    v.Lines()->SetText("one\ntwo\n");
    v.Frame()->SetTyp({sdTop});
    v.Frame()->Line()->SetWidth(2.5);
    v.Frame()->Line()->SetColor(0xFF00FF00u);
    v.Number = 300;
    v.Words = "x";
}

TEST_F(Serializer, EveryKindIsWrittenAndReadBack)
{
    TView v(nullptr);
    fillView(v);
    // Data points at a real object, yet the text must not contain it.
    rtl::Component dummy(nullptr);
    v.SetData(&dummy);
    // An assigned event, which the text must not contain either.
    v.SetOnFirst([](rtl::Persistent*) {});
    const QString text = objText(&v);
    for (const char* attr : {" Tag=\"5\"",
                             " Description=\"Desc\"",
                             " Left=\"1.5\"",
                             " Top=\"-2\"",
                             " Width=\"100.25\"",
                             " Height=\"0.1\"",
                             " ParentFont=\"False\"",
                             " Font.Name=\"Courier New\"",
                             " Font.PixelsPerInch=\"96\"",
                             " Font.Height=\"-13.333333\"",
                             " Visible=\"False\"",
                             " Count=\"-7\"",
                             " Color=\"-1\"",
                             " Letter=\"90\"",
                             " Big=\"1099511627776\"",
                             " Sides=\"9\"",
                             " Align=\"alRight\"",
                             " Flag=\"True\"",
                             " Ratio=\"0.1\"",
                             " Stamp=\"45000.75\"",
                             " Caption=\"He said &#34;hi&#34; &#38; &#60;b&#62;&#13;&#10;next\"",
                             " Value=\"12.5\"",
                             " Lines.Text=\"one&#10;two\"",
                             " Frame.Typ=\"2\"",
                             " Frame.Line.Width=\"2.5\"",
                             " Frame.Line.Color=\"-16711936\""})
        EXPECT_TRUE(text.contains(QLatin1String(attr))) << attr << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(" Data=")) << text.toStdString();
    EXPECT_FALSE(text.contains("OnFirst")) << text.toStdString();
    EXPECT_FALSE(text.contains(" Name=")) << text.toStdString();
    // The exact bytes of the two records; PropDataBytesAreExact checks the same encoding record by
    // record.
    EXPECT_EQ(propData(text), "064E756D626572032C0105576F726473060178");

    // A fresh view, so every value checked below must come from the text.
    TView w(nullptr);
    TpgnXMLSerializer s(nullptr);
    s.XMLToObj(text, &w);
    EXPECT_TRUE(errors(s).isEmpty()) << errors(s).join('\n').toStdString();
    EXPECT_EQ(w.Tag(), 5);
    EXPECT_EQ(w.Description(), "Desc");
    EXPECT_EQ(w.Left(), 1.5);
    EXPECT_EQ(w.Top(), -2);
    EXPECT_EQ(w.Width(), 100.25);
    EXPECT_EQ(w.Height(), 0.1);
    EXPECT_FALSE(w.ParentFont());
    EXPECT_EQ(w.Font()->Name(), "Courier New");
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Count(), -7);
    EXPECT_EQ(w.Color(), 0xFFFFFFFFu); // opaque white
    EXPECT_EQ(w.Letter(), QLatin1Char('Z'));
    EXPECT_EQ(w.Big(), int64_t(1) << 40);
    EXPECT_EQ(w.Sides(), TSides({sdLeft, sdBottom}));
    EXPECT_EQ(w.Align(), alRight);
    EXPECT_TRUE(w.Flag());
    EXPECT_EQ(w.Ratio(), 0.1f);
    EXPECT_EQ(w.Stamp(), 45000.75);
    EXPECT_EQ(w.Caption(), "He said \"hi\" & <b>\r\nnext");
    EXPECT_EQ(w.Value(), std::optional<QString>("12.5"));
    EXPECT_EQ(w.Lines()->toQStringList(), QStringList({"one", "two"}));
    EXPECT_EQ(w.Frame()->Typ(), TSides({sdTop}));
    EXPECT_EQ(w.Frame()->Line()->Width(), 2.5);
    EXPECT_EQ(w.Frame()->Line()->Color(), 0xFF00FF00u);
    EXPECT_EQ(w.Number, 300);
    EXPECT_EQ(w.Words, std::optional<QString>("x"));
    // The Data reference is never restored from text.
    EXPECT_EQ(w.Data(), nullptr);
    // Writing the read copy gives identical text, so reading and writing are inverse for every
    // kind covered here.
    EXPECT_EQ(objText(&w), text);
}

// With an ancestor, only values that differ from it are written; with identical fills nothing is
// written, not even PropData.
TEST_F(Serializer, AncestorValuesAreSkipped)
{
    TView anc(nullptr);
    TView v(nullptr);
    fillView(anc);
    fillView(v);
    EXPECT_EQ(objText(&v, &anc), QString());

    v.SetLeft(1.5 + 0.0000005); // closer than 0.000001: the same
    EXPECT_EQ(objText(&v, &anc), QString());
    // A difference of 0.00001 is above the 0.000001 tolerance, so Left is written.
    v.SetLeft(1.50001);
    // An empty list differs from the ancestor's two lines, so Lines.Text="" is written.
    v.Lines()->Clear();
    // Only Number changes, yet the expected PropData holds the Words record too: the records of
    // one object are compared and written as a whole.
    v.Number = 301;
    v.Frame()->Line()->SetWidth(3);
    const QString text = objText(&v, &anc);
    EXPECT_EQ(text, QStringLiteral(" Left=\"1.50001\" Lines.Text=\"\" Frame.Line.Width=\"3\" "
                                   "PropData=\"064E756D626572032D0105576F726473060178\""));

    // SerializeDefaultValues writes what equals the ancestor too.
    EXPECT_TRUE(objText(&v, &anc, true).contains(" Count=\"-7\""));
}

// The target is owned by the report, so the serializer can find it by name through its owner.
TEST_F(Serializer, ClearedInheritedReferenceIsWrittenAsNilAndKeepsTheAncestorsOnReading)
{
    TTestReport root(nullptr);
    auto* target = new TBox(&root);
    target->SetName("Band1");
    auto* anc = new TView(&root);
    auto* v = new TView(&root);
    anc->SetLink(target);
    TpgnXMLSerializer s(nullptr);
    // With the owner set, the Link attribute is written as the target's name, Band1.
    s.SetOwner(&root);
    EXPECT_TRUE(s.ObjToXML(anc).contains(" Link=\"Band1\""));
    // Without an ancestor a null reference is a default and is not written.
    EXPECT_FALSE(s.ObjToXML(v).contains(" Link="));
    const QString text = s.ObjToXML(v, QString(), anc);
    // Against an ancestor that has a link, a null link must be written as nil so that it differs.
    EXPECT_EQ(text, " Link=\"nil\"");
    v->SetLink(target);
    EXPECT_EQ(s.ObjToXML(v, QString(), anc), QString()); // same name
    // Reading nil leaves the link that is already set, so v keeps target, and reading it adds no
    // error.
    s.ReadPersistentStr(&root, v, text);
    EXPECT_EQ(v->Link(), target);
    EXPECT_TRUE(errors(s).isEmpty());
}

// When no ancestor is passed, the serializer asks the callback, giving the component's name, and
// compares against whatever the callback stores.
TEST_F(Serializer, AncestorFromOnGetAncestor)
{
    TView anc(nullptr);
    TView v(nullptr);
    v.SetName("View1");
    fillView(anc);
    fillView(v);
    QString asked;
    TpgnXMLSerializer s(nullptr);
    s.SetOnGetAncestor([&](const QString& name, rtl::Persistent*& ancestor) {
        asked = name;
        ancestor = &anc;
    });
    // Equal fills, so the callback's ancestor leaves nothing to write.
    EXPECT_EQ(s.ObjToXML(&v), QString());
    EXPECT_EQ(asked, "View1");

    // Components that are not printable objects (pages, the root) are asked about too.
    TTestReport ancRoot(nullptr);
    TTestReport root(nullptr);
    ancRoot.SetTitle("Same");
    root.SetTitle("Same");
    root.SetName("Root1");
    s.SetOnGetAncestor([&](const QString& name, rtl::Persistent*& ancestor) {
        asked = name;
        ancestor = &ancRoot;
    });
    // The report root has the same Title as the ancestor from the callback, so nothing is written,
    // and the callback was asked with the root's name.
    EXPECT_EQ(s.ObjToXML(&root), QString());
    EXPECT_EQ(asked, "Root1");
    // A plain persistent object is never asked about.
    asked.clear();
    // A TLine has no name and is not a component, and the callback stays unasked.
    TLine line;
    s.ObjToXML(&line);
    EXPECT_EQ(asked, QString());
}

// Text written under a decimal comma must still read back under the invariant point.
TEST_F(Serializer, FloatsUnderACommaReadBackUnderAPoint)
{
    TView v(nullptr);
    v.SetBounds(1.5, 0, 0.25, 1e-5);
    v.SetRatio(7.5f);
    QString text;
    {
        // A copy of the invariant settings with only the separator changed; the pin ends with the
        // block, and the fixture's point settings return.
        rtl::FormatSettings comma = rtl::FormatSettings::invariant();
        comma.DecimalSeparator = QLatin1Char(',');
        rtl::ScopedFormatSettings pin(comma);
        text = objText(&v);
    }
    // 1e-5 is written as 0,00001, not in exponent form.
    EXPECT_TRUE(text.startsWith(" Left=\"1,5\" Top=\"0\" Width=\"0,25\" Height=\"0,00001\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" Ratio=\"7,5\" Stamp=\"0\"")) << text.toStdString();
    TView w(nullptr);
    TpgnXMLSerializer s(nullptr);
    // This reader runs under the point settings and still accepts the commas.
    s.XMLToObj(text, &w);
    EXPECT_TRUE(errors(s).isEmpty());
    EXPECT_EQ(w.Left(), 1.5);
    EXPECT_EQ(w.Width(), 0.25);
    EXPECT_EQ(w.Height(), 1e-5);
    EXPECT_EQ(w.Ratio(), 7.5f);
}

// Each bad attribute adds one error line in the order met, and the attributes after it are still
// applied.
TEST_F(Serializer, FailingAttributesGiveOneErrorLineEachAndReadingGoesOn)
{
    TView v(nullptr);
    v.SetAlign(alLeft);
    TpgnXMLSerializer s(nullptr);
    // Letter is written as a character code, so x fails as an integer; alMiddle is no name of
    // TAlign and leaves alLeft in place.
    s.XMLToObj(" Left=\"abc\" Top=\"5\" Align=\"alMiddle\" Count=\"3\" Letter=\"x\" Caption=\"ok\"", &v);
    EXPECT_EQ(errors(s),
              QStringList({"'abc' is not a valid floating point value", "'x' is not a valid integer value",
                           "Invalid value 'alMiddle' of property Align (TAlign)"}));
    EXPECT_EQ(v.Left(), 0);
    EXPECT_EQ(v.Top(), 5);
    EXPECT_EQ(v.Align(), alLeft);
    EXPECT_EQ(v.Count(), 3);
    EXPECT_EQ(v.Caption(), "ok");

    // Ordinals outside the type never reach the property; identifiers ignore case.
    TpgnXMLSerializer s2(nullptr);
    // TAlign has three values, 0 to 2, so ordinal 3 gives one error and the value stays.
    s2.XMLToObj(" Align=\"3\"", &v);
    EXPECT_EQ(v.Align(), alLeft);
    EXPECT_EQ(s2.Errors().Count(), 1);
    s2.XMLToObj(" Align=\"ALRIGHT\" Flag=\"true\"", &v);
    EXPECT_EQ(v.Align(), alRight);
    EXPECT_TRUE(v.Flag());
    // An in-range ordinal is taken as the value of that position: 1 is alLeft.
    s2.XMLToObj(" Align=\"1\"", &v);
    EXPECT_EQ(v.Align(), alLeft);

    // One-letter keys fail the same way; unknown and read-only names are ignored silently.
    TpgnXMLSerializer s3(nullptr);
    // l and t are the one-letter keys for Left and Top; l with x fails like a float and t sets Top
    // to 7.
    s3.XMLToObj(" l=\"x\" t=\"7\" q=\"1\" Nothing=\"1\" Frame=\"2\" Data=\"3\"", &v);
    EXPECT_EQ(errors(s3), QStringList({"'x' is not a valid floating point value"}));
    EXPECT_EQ(v.Top(), 7);
}

// A dotted name follows the sub-objects segment by segment; an unknown first or last segment is
// skipped without an error.
TEST_F(Serializer, DottedNamesStepIntoSubObjects)
{
    TView v(nullptr);
    TpgnXMLSerializer s(nullptr);
    // Font.Name gives the view its own font, which clears ParentFont, and CR LF in Lines.Text
    // splits the list into two lines.
    s.XMLToObj(" Frame.Line.Width=\"3\" Nope.Width=\"4\" Frame.Nope=\"1\" Font.Name=\"Times\" "
               "Lines.Text=\"a&#13;&#10;b\" "
               "Frame.Line.Color=\"-1\"",
               &v);
    EXPECT_TRUE(errors(s).isEmpty());
    EXPECT_EQ(v.Frame()->Line()->Width(), 3);
    EXPECT_EQ(v.Frame()->Line()->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(v.Font()->Name(), "Times");
    EXPECT_FALSE(v.ParentFont());
    EXPECT_EQ(v.Lines()->toQStringList(), QStringList({"a", "b"}));
    // Nope.Width must not reach the view's own Width.
    EXPECT_EQ(v.Width(), 0);
}

// The Text attribute comes last in the memo's text, and a trailing CR LF is dropped on writing.
TEST_F(Serializer, TextObjectTextAndOneLetterKeys)
{
    TMemo m(nullptr);
    m.SetText("line \"1\"\r\n");
    QString text = objText(&m);
    EXPECT_TRUE(text.endsWith(" Text=\"line &#34;1&#34;\"")) << text.toStdString();
    TMemo r(nullptr);
    TpgnXMLSerializer s(nullptr);
    s.XMLToObj(text, &r);
    EXPECT_EQ(r.GetText(), "line \"1\"");

    m.SetText(QString());
    // With no ancestor an empty text is still written as Text="".
    EXPECT_TRUE(objText(&m).endsWith(" Text=\"\""));
    TMemo anc(nullptr);
    // Equal to the empty text of the ancestor memo, so it is left out.
    EXPECT_FALSE(objText(&m, &anc).contains("Text="));

    // x sets the text, and l, t, w, h set Left, Top, Width and Height; l accepts a decimal comma
    // even under the point settings.
    s.XMLToObj(" x=\"a&#13;&#10;b\" l=\"1,5\" t=\"2\" w=\"3.25\" h=\"4\"", &r);
    EXPECT_EQ(r.GetText(), "a\r\nb");
    EXPECT_EQ(r.Left(), 1.5);
    EXPECT_EQ(r.Top(), 2);
    EXPECT_EQ(r.Width(), 3.25);
    EXPECT_EQ(r.Height(), 4);
    // u: UTF-8 text in an old-form file, whose attributes were read as 8-bit characters.
    s.SetOldFormat(true);
    s.XMLToObj(QString::fromUtf8(" u=\"\xC3\x83\xC2\xA4\""), &r);
    EXPECT_EQ(r.GetText(), QString::fromUtf8("\xC3\xA4"));
    s.SetOldFormat(false);
    // Outside the old format, u takes the text exactly as given.
    s.XMLToObj(QString::fromUtf8(" u=\"\xC3\xA4\""), &r);
    EXPECT_EQ(r.GetText(), QString::fromUtf8("\xC3\xA4"));
    // x on an object that is no text object changes nothing.
    TView v(nullptr);
    // x on a view changes nothing and adds no error.
    s.XMLToObj(" x=\"a\"", &v);
    EXPECT_TRUE(errors(s).isEmpty());
}

// Each row writes a view holding one record, checks the exact hex, then reads that hex into a
// fresh view and expects the same optional values back. The numbers need ever wider encodings, and
// the strings are ASCII, non-ASCII and empty.
TEST_F(Serializer, PropDataBytesAreExact)
{
    struct Row
    {
        std::optional<int64_t> number;
        std::optional<QString> words;
        const char* hex;
    } rows[] = {
        {5, {}, "064E756D6265720205"},
        {-200, {}, "064E756D6265720338FF"},
        {70000, {}, "064E756D6265720470110100"},
        {int64_t(1) << 40, {}, "064E756D626572130000000000010000"},
        {{}, QString("abc"), "05576F7264730603616263"},
        {{}, QString::fromUtf8("\xC3\xA9"), "05576F7264731201000000E900"},
        {{}, QString::fromUtf8("a\xC3\xA9"), "05576F726473140300000061C3A9"},
        {{}, QString(), "05576F7264731200000000"},
    };
    for (const Row& r : rows) {
        TView v(nullptr);
        v.Number = r.number;
        v.Words = r.words;
        // Removing spaces lets a row's hex be written in groups.
        const QString hex = QString::fromLatin1(r.hex).remove(QLatin1Char(' '));
        EXPECT_EQ(propData(objText(&v)), hex);
        TView w(nullptr);
        TpgnXMLSerializer s(nullptr);
        s.XMLToObj(" PropData=\"" + hex + "\"", &w);
        EXPECT_EQ(w.Number, r.number);
        EXPECT_EQ(w.Words, r.words);
    }
    TView v(nullptr);
    // A 300-character string checks the form used for long strings; the expected hex ends with one
    // two-digit group per character.
    v.Words = QString(300, QLatin1Char('q'));
    EXPECT_EQ(propData(objText(&v)), "05576F726473" + QString("0C2C010000") + QString("71").repeated(300));
    TView b(nullptr);
    // Two bytes, one of them zero, so the binary record must not stop at a zero byte.
    b.Blob = QByteArray("\x00\xFF", 2);
    EXPECT_EQ(propData(objText(&b)), "04426C6F620A0200000000FF");
    TView rb(nullptr);
    TpgnXMLSerializer s(nullptr);
    s.XMLToObj(" PropData=\"04426C6F620A0200000000FF\"", &rb);
    EXPECT_EQ(rb.Blob, QByteArray("\x00\xFF", 2));
}

// PropData that equals the ancestor's is left out; otherwise it is written, here holding only the
// Number record.
TEST_F(Serializer, PropDataEqualToTheAncestorsIsLeftOutAndProblemsAreIgnored)
{
    TView anc(nullptr);
    TView v(nullptr);
    anc.Number = 7;
    v.Number = 7;
    EXPECT_FALSE(objText(&v, &anc).contains("PropData"));
    v.Number = 8;
    EXPECT_EQ(objText(&v, &anc), " PropData=\"064E756D6265720208\"");

    TView w(nullptr);
    w.Number = 1;
    TpgnXMLSerializer s(nullptr);
    // Foreign collection format, an unknown record, truncated data, no hexadecimal text.
    for (const char* bad : {"05576F7264730E0000", "03466F6F0201064E756D6265720209", "064E756D62657203", "ZZ"})
        s.XMLToObj(QStringLiteral(" PropData=\"%1\"").arg(bad), &w);
    EXPECT_TRUE(errors(s).isEmpty());
    EXPECT_EQ(w.Number, std::optional<int64_t>(1));
    // A dotted PropData that does not apply to the sub-object is applied to the object itself.
    s.XMLToObj(" Frame.PropData=\"064E756D6265720209\"", &w);
    EXPECT_EQ(w.Number, std::optional<int64_t>(9));
}

// The expected bytes fix the layout: a UTF-8 prologue, CR LF line ends, two spaces of indent per
// level, and self-closing elements for childless components. Left is written at 0 because floats
// are always written, and the root element carries only Title.
TEST_F(Serializer, IndentedTemplateBytes)
{
    TTestReport root(nullptr);
    root.SetTitle("T");
    auto* band = new TBox(&root);
    band->SetName("Band1");
    band->SetHeight(20);
    auto* box = new TBox(band);
    box->SetName("Box2");
    box->SetLeft(1.5);
    EXPECT_EQ(writeTree(&root), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                           "<TpgnReport Title=\"T\">\r\n"
                                           "  <TTestBox Name=\"Band1\" Left=\"0\" Height=\"20\">\r\n"
                                           "    <TTestBox Name=\"Box2\" Left=\"1.5\" Height=\"0\"/>\r\n"
                                           "  </TTestBox>\r\n"
                                           "</TpgnReport>\r\n"));
}

// ViewA links to MemoB, which is read after it, so the reference can only be set once the tree is
// complete.
TEST_F(Serializer, TreeRoundTripWithForwardReferencesFixedUpBeforeLoaded)
{
    TTestReport root(nullptr);
    root.SetTitle("Report");
    auto* band = new TBox(&root);
    band->SetName("Band1");
    auto* a = new TView(band);
    a->SetName("ViewA");
    auto* b = new TMemo(band);
    b->SetName("MemoB");
    b->SetText("hello");
    a->SetLink(b); // refers forward
    b->SetLink(band);
    const QByteArray file = writeTree(&root);

    TTestReport copy(nullptr);
    // The file's report element has no Name, and the copy keeps its own name through the reading.
    copy.SetName("Keep");
    EXPECT_TRUE(readTree(&copy, file).isEmpty());
    EXPECT_EQ(copy.Title(), "Report");
    EXPECT_EQ(copy.Name(), "Keep");
    EXPECT_EQ(copy.LoadedCalls, 0); // a report root is not told
    // The band and its two children.
    ASSERT_EQ(copy.AllObjects().size(), 3u);
    auto* band2 = dynamic_cast<TBox*>(copy.Objects().at(0));
    ASSERT_NE(band2, nullptr);
    EXPECT_EQ(band2->Name(), "Band1");
    EXPECT_EQ(band2->Owner(), &copy);
    auto* a2 = dynamic_cast<TView*>(band2->Objects().at(0));
    auto* b2 = dynamic_cast<TMemo*>(band2->Objects().at(1));
    ASSERT_TRUE(a2 && b2);
    EXPECT_EQ(a2->Name(), "ViewA");
    EXPECT_EQ(a2->Link(), b2);
    // The link was already fixed up when ViewA's Loaded ran.
    EXPECT_EQ(a2->LinkAtLoaded, b2);
    EXPECT_EQ(a2->LoadedCalls, 1);
    EXPECT_EQ(band2->LoadedCalls, 1);
    EXPECT_EQ(b2->Link(), band2);
    EXPECT_EQ(b2->GetText(), "hello");
    // Reading has finished, so the components are out of their loading state.
    EXPECT_FALSE(a2->IsLoading());
    // Writing the copy reproduces the file byte for byte.
    EXPECT_EQ(writeTree(&copy), file);
}

// An unknown class is skipped together with its children, so Inner1 is never created. Both TFoo
// elements give one error line, and the non-creatable TpgnComponent gives another.
TEST_F(Serializer, UnregisteredClassIsReportedOnceAndItsSubtreeSkipped)
{
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"
                            "<TpgnReport Name=\"Other\" Title=\"x\">"
                            "<TFoo Name=\"F1\"><TTestBox Name=\"Inner1\"/></TFoo>"
                            "<TTestBox Name=\"Band1\"><TFoo Name=\"F2\"/></TTestBox>"
                            "<TpgnComponent Name=\"Abstract\"/>"
                            "</TpgnReport>";
    TTestReport root(nullptr);
    root.SetName("Root");
    EXPECT_EQ(readTree(&root, file),
              QStringList({"Cannot find class TFoo", "Cannot find class TpgnComponent"}));
    ASSERT_EQ(root.AllObjects().size(), 1u);
    EXPECT_EQ(root.AllObjects()[0]->Name(), "Band1");
    EXPECT_EQ(root.Name(), "Root"); // Name on a report root is ignored
    EXPECT_EQ(root.Title(), "x");
}

TEST_F(Serializer, CannotFindClassTextIsLookedUp)
{
    // The message is built from this resource text, a space and the class name.
    pgnResources().Add("xrCantFindClass", "Klasse fehlt");
    TTestReport root(nullptr);
    const QStringList lines = readTree(
        &root,
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TpgnReport><TFoo/></TpgnReport>");
    // The text is set back before the check, so later tests see the usual message even if the
    // check fails.
    pgnResources().Add("xrCantFindClass", "Cannot find class");
    EXPECT_EQ(lines, QStringList({"Klasse fehlt TFoo"}));
}

// A component marked as an ancestor is written as an inherited element with its name, while the
// children it owns keep their class names.
TEST_F(Serializer, InheritedElementsReuseComponentsOfTheOwner)
{
    TTestReport root(nullptr);
    auto* band = new TBox(&root);
    band->SetName("Band1");
    band->SetIsAncestor(true);
    auto* own = new TBox(band);
    own->SetName("Own");
    const QByteArray file = writeTree(&root);
    EXPECT_TRUE(file.contains("<inherited Name=\"Band1\"")) << file.toStdString();
    EXPECT_TRUE(file.contains("<TTestBox Name=\"Own\"")) << file.toStdString();

    // Streaming writes class names.
    QByteArray streamed;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::WriteOnly);
    TpgnXMLSerializer s(&buffer);
    // The fourth argument selects streaming, which writes class names instead of inherited
    // elements.
    s.WriteRootComponent(&root, true, nullptr, true);
    EXPECT_FALSE(streamed.contains("inherited"));

    // Reading: the inherited element finds Band1 and sets its attributes; an inherited element
    // without a component is skipped with its children.
    TTestReport target(nullptr);
    // An inherited element is matched by name against the report's existing components.
    auto* existing = new TBox(&target);
    existing->SetName("Band1");
    const QByteArray input = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TpgnReport>"
                             "<inherited Name=\"Band1\" Height=\"33\"><TTestBox Name=\"Own\"/></inherited>"
                             "<inherited Name=\"Gone\"><TTestBox Name=\"Lost\"/></inherited></TpgnReport>";
    EXPECT_TRUE(readTree(&target, input).isEmpty());
    // Band1 takes the inherited element's attributes, and Own is created under it; Gone has no
    // match, so it and Lost are skipped without an error.
    EXPECT_EQ(existing->Height(), 33);
    ASSERT_EQ(target.AllObjects().size(), 2u);
    EXPECT_EQ(target.AllObjects()[1]->Name(), "Own");
    EXPECT_EQ(target.AllObjects()[1]->Parent(), existing);
}

TEST_F(Serializer, ComponentStrings)
{
    TTestReport root(nullptr);
    auto* v = new TView(&root);
    v->SetName("View1");
    v->SetCount(4);
    TpgnXMLSerializer s(nullptr);
    // A component text is the class name followed by the attributes, without Name.
    const QString text = s.WriteComponentStr(v);
    EXPECT_TRUE(text.startsWith("TTestView Left=\"0\"")) << text.toStdString();
    EXPECT_FALSE(text.contains(" Name=")) << text.toStdString();

    // The appended Link is resolved at once, and Loaded runs once after it, as LinkAtLoaded shows.
    TpgnComponent* made = s.ReadComponentStr(&root, text + " Link=\"View1\"");
    auto* v2 = dynamic_cast<TView*>(made);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->Parent(), &root);
    EXPECT_EQ(v2->Owner(), &root);
    EXPECT_EQ(v2->Count(), 4);
    EXPECT_EQ(v2->Link(), v);
    EXPECT_EQ(v2->LoadedCalls, 1);
    EXPECT_EQ(v2->LinkAtLoaded, v);
    // A blank text yields no component.
    EXPECT_EQ(s.ReadComponentStr(&root, "   "), nullptr);
    EXPECT_THROW(s.ReadComponentStr(&root, "TNope Count=\"1\""), rtl::EClassNotFound);
    const size_t before = root.AllObjects().size();
    // With true the component is still created in the report, but its pending link is not
    // resolved.
    TpgnComponent* pending = s.ReadComponentStr(&root, "TTestView Link=\"View1\"", true);
    EXPECT_EQ(dynamic_cast<TView*>(pending)->Link(), nullptr); // fix-ups discarded
    EXPECT_EQ(root.AllObjects().size(), before + 1);

    // Elements written to and read from a stream one after the other.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    // One serializer both writes the elements and reads them back from the same buffer.
    TpgnXMLSerializer io(&buffer);
    io.SetOwner(&root);
    io.WriteComponent(v);
    io.WriteComponent(v2);
    EXPECT_TRUE(data.startsWith("<TTestView Left=\"0\""));
    EXPECT_TRUE(data.endsWith("/>"));
    // The buffer's position is at the end after writing, so it is set back before reading.
    buffer.seek(0);
    auto* r1 = dynamic_cast<TView*>(io.ReadComponent(&root));
    auto* r2 = dynamic_cast<TView*>(io.ReadComponent(&root));
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->Count(), 4);
    EXPECT_EQ(r2->Link(), v);
    // Past the last element, ReadComponent returns null.
    EXPECT_EQ(io.ReadComponent(&root), nullptr);
}

TEST_F(Serializer, AComponentTextReadOnceServesLikeTheWholeText)
{
    // A template's text read once, then another object's own attributes: the same component as
    // reading the two texts joined by a blank. A text whose attributes break off is not whole:
    // joined, what follows would be read as part of it.
    TTestReport root(nullptr);
    auto* v = new TView(&root);
    v->SetName("View1");
    const QString more = QStringLiteral(" Count=\"7\" Link=\"View1\"");
    const struct
    {
        const char* Source;
        bool Whole;
    } cases[] = {
        {"TTestView Count=\"4\" Left=\"3\"", true},
        {"TTestView", true},
        {"TTestView Left=\"3\"   ", true},
        {"TTestView Left=\"3\" junk", false},
        {"TTestView Left=\"3", false},
        {"TTestView =\"3\"", false},
    };
    TpgnXMLSerializer s(nullptr);
    for (const auto& c : cases) {
        // ParseComponentStr takes the class name even from broken texts. Whole is false for stray
        // words, an unclosed quote or an attribute without a name, while trailing blanks are
        // allowed.
        const TpgnXMLSerializer::ComponentText source = TpgnXMLSerializer::ParseComponentStr(QString::fromUtf8(c.Source));
        EXPECT_EQ(source.ClassName, "TTestView") << c.Source;
        EXPECT_EQ(source.Whole, c.Whole) << c.Source;
        if (!c.Whole)
            continue;
        // The joined reading is the reference that the reading of the parsed text plus more must
        // match.
        auto* joined = dynamic_cast<TView*>(s.ReadComponentStr(&root, QString::fromUtf8(c.Source) + u' ' + more));
        auto* apart = dynamic_cast<TView*>(s.ReadComponentStr(&root, source, more));
        ASSERT_TRUE(joined && apart) << c.Source;
        // Both components must write the same text, and each must take Count and Link from more
        // and be loaded once.
        EXPECT_EQ(s.WriteComponentStr(apart), s.WriteComponentStr(joined)) << c.Source;
        EXPECT_EQ(apart->Count(), 7);
        EXPECT_EQ(apart->Link(), v);
        EXPECT_EQ(apart->LoadedCalls, 1);
    }
    // An unknown class throws when the parsed text is read, as it does for plain text.
    EXPECT_THROW(s.ReadComponentStr(&root, TpgnXMLSerializer::ParseComponentStr("TNope Count=\"1\""), more),
                 rtl::EClassNotFound);
}

TEST_F(Serializer, AComponentTextReadManyTimesSetsWhatItsTextDoes)
{
    // A template text serves every component printed from it: its attributes are made ready on
    // the first reading. Each reading must still set what the text says, in its order, and tell
    // each error each time.
    TTestReport root(nullptr);
    auto* v = new TView(&root);
    v->SetName("View1");
    // The sources mix every kind, one-letter keys, unknown names, bad values, a repeated Count,
    // and Text on a view and on a memo.
    const char* sources[] = {
        "TTestView Tag=\"3\" Left=\"1.5\" Top=\"-2\" Width=\"1e3\" Height=\"0,25\" ParentFont=\"False\" "
        "Visible=\"False\" Count=\"4\" Color=\"-16776961\" Letter=\"122\" Big=\"-9000000000\" Sides=\"9\" "
        "Align=\"alRight\" Flag=\"True\" Ratio=\"0.1\" Stamp=\"45000.25\" Caption=\"a &#38; &#34;b&#34;\" "
        "Value=\"v\" Link=\"View1\"",
        ("TTestView Lines.Text=\"a&#13;&#10;b\" Frame.Typ=\"2\" Frame.Line.Width=\"3\" Font.Name=\"Serif\" "
         "Nope=\"1\" l=\"7\" t=\"8\" w=\"9\" h=\"10\""),
        "TTestView Align=\"alNowhere\" Count=\"x\" Ratio=\"y\" Text=\"t\" Count=\"5\"",
        "TTestMemo Text=\"x &#38; y\" Left=\"2\" Count=\"6\"",
        "TTestMemo x=\"z\" Text=\"w\"",
    };
    const QString more = QStringLiteral(" Top=\"11\"");
    for (const char* text : sources) {
        const QString source = QString::fromUtf8(text);
        // Two readers kept over three rounds, so both the prepared text and the error lists build
        // up through repeated reading.
        TpgnXMLSerializer joinedReader(nullptr), apartReader(nullptr);
        const TpgnXMLSerializer::ComponentText parsed = TpgnXMLSerializer::ParseComponentStr(source);
        ASSERT_TRUE(parsed.Whole) << text;
        for (int round = 0; round < 3; ++round) {
            TpgnComponent* joined = joinedReader.ReadComponentStr(&root, source + u' ' + more);
            TpgnComponent* apart = apartReader.ReadComponentStr(&root, parsed, more);
            ASSERT_TRUE(joined && apart) << text;
            // Both are written by the same serializer, so the compared texts differ only if the
            // components do.
            EXPECT_EQ(joinedReader.WriteComponentStr(apart), joinedReader.WriteComponentStr(joined)) << text;
            EXPECT_EQ(apart->Name(), joined->Name()) << text;
            if (auto* memo = dynamic_cast<TMemo*>(apart)) {
                EXPECT_EQ(memo->GetText(), dynamic_cast<TMemo*>(joined)->GetText()) << text;
            }
            EXPECT_EQ(dynamic_cast<TView*>(apart)->Link(), dynamic_cast<TView*>(joined)->Link()) << text;
            // The readers' full error texts must match after every round, so each reading reports
            // its errors again.
            EXPECT_EQ(apartReader.Errors().Text(), joinedReader.Errors().Text()) << text;
        }
    }
}

TEST_F(Serializer, AComponentReadWithItsOwnFontStartsFromTheFontsDefaultsNotItsParents)
{
    // The writer compared an own font with the font's defaults; a new component takes its
    // parent's font on creation. Read in a tree, as a text, or as a prepared template text and
    // the object's differences, it must come back as it was written.
    TTestReport root(nullptr);
    // The report's font differs from the font defaults, so a component that takes the parent's
    // font can be told apart from one that starts from the defaults.
    root.Font()->SetColor(0xFFFF0000);
    root.Font()->SetStyle({fsBold});
    const struct
    {
        const char* Text;
        bool ParentFont;
        uint32_t Color;
        TFontStyles Style;
        const char* Name;
    } cases[] = {
        {"TTestView ParentFont=\"False\" Font.Name=\"Serif\" Font.Height=\"-16\"", false, 0xFF000000u, {}, "Serif"},
        {"TTestView Font.Name=\"Serif\" Font.Height=\"-16\" ParentFont=\"false\"", false, 0xFF000000u, {}, "Serif"},
        {"TTestView ParentFont=\"0\" Font.Style=\"2\"", false, 0xFF000000u, {fsItalic}, ""},
        // A font is written only when it is the object's own, whatever says so.
        {"TTestView Font.Name=\"Serif\"", false, 0xFF000000u, {}, "Serif"},
        {"TTestBox Font.PixelsPerInch=\"96\" Font.Height=\"-13.333333\"", false, 0xFF000000u, {}, ""},
        // Following the parent: the parent's.
        {"TTestView ParentFont=\"True\"", true, 0xFFFF0000u, {fsBold}, "Arial"},
        {"TTestView ParentFont=\"False\" ParentFont=\"True\"", true, 0xFFFF0000u, {fsBold}, "Arial"},
        {"TTestBox Left=\"1\"", true, 0xFFFF0000u, {fsBold}, "Arial"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        TpgnXMLSerializer s(nullptr);
        const TpgnXMLSerializer::ComponentText parsed = TpgnXMLSerializer::ParseComponentStr(text);
        // The text and the parsed text are read by the same serializer, and a tree is read below
        // with the same element.
        TpgnComponent* fromText = s.ReadComponentStr(&root, text);
        TpgnComponent* fromParsed = s.ReadComponentStr(&root, parsed, QString());
        TTestReport treeRoot(nullptr);
        // The tree's report gets the same font, so all three readings share one parent font.
        treeRoot.Font()->Assign(root.Font());
        // Name is added so that the element forms a named component in the tree.
        readTree(&treeRoot, "<?xml version=\"1.0\"?><TpgnReport><" + text.toUtf8() + " Name=\"V\"/></TpgnReport>");
        ASSERT_EQ(treeRoot.Objects().size(), 1u) << c.Text;
        // All three components must match the case's expected font and ParentFont.
        for (TpgnComponent* v : {fromText, fromParsed, treeRoot.Objects()[0]}) {
            ASSERT_NE(v, nullptr) << c.Text;
            EXPECT_EQ(v->ParentFont(), c.ParentFont) << c.Text;
            EXPECT_EQ(v->Font()->Color(), c.Color) << c.Text;
            EXPECT_EQ(v->Font()->Style(), c.Style) << c.Text;
            EXPECT_EQ(v->Font()->Name(), c.Name) << c.Text;
        }
    }

    // A printed object's differences are written against its template's font, not the defaults.
    TpgnXMLSerializer s(nullptr);
    // The parsed TTestView alone follows the report's font; the differences then turn ParentFont
    // off and keep the color and name the template had.
    TpgnComponent* printed = s.ReadComponentStr(&root, TpgnXMLSerializer::ParseComponentStr("TTestView"),
                                                QStringLiteral(" ParentFont=\"0\" Font.Style=\"2\""));
    ASSERT_NE(printed, nullptr);
    EXPECT_FALSE(printed->ParentFont());
    EXPECT_EQ(printed->Font()->Color(), 0xFFFF0000u);
    EXPECT_EQ(printed->Font()->Name(), "Arial");
}

TEST_F(Serializer, FixupsWaitAndCanBeCopied)
{
    TTestReport root(nullptr);
    auto* v = new TView(&root);
    v->SetName("View1");
    TpgnXMLSerializer s(nullptr);
    s.SetOwner(&root);
    // With an owner set, the link is put on the fix-up list instead of being set at once.
    s.XMLToObj(" Link=\"View1\"", v);
    EXPECT_EQ(v->Link(), nullptr);
    std::vector<TpgnFixupItem> copies;
    // Copies the pending items, each holding the object, the property info and the name to look
    // up.
    s.CopyFixupList(copies);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Obj, v);
    EXPECT_EQ(copies[0].PropInfo->Name, "Link");
    EXPECT_EQ(copies[0].Value, "View1");
    // Reading an empty text still runs the fix-up step; View1 is v itself, so v now links to
    // itself.
    s.ReadPersistentStr(&root, v, QString()); // resolves what is pending
    EXPECT_EQ(v->Link(), v);
}

TEST_F(Serializer, CollectionsInNonPublishedData)
{
    TTestReport root(nullptr);
    auto* band = new TBox(&root);
    band->SetName("Band1");
    // The factory decides the item class; the collection never looks up a class by name.
    rtl::Collection items([] { return std::make_unique<TItem>(); });
    auto* first = static_cast<TItem*>(items.Add());
    first->SetCaption("a \"b\"");
    first->SetLink(band);
    items.Add();

    QByteArray data;
    rtl::RecordWriter writer(data);
    root.SetIsWriting(true);
    // Each item becomes a list holding one string of its attributes, all inside an outer list, as
    // the expected bytes built below show.
    pgnWriteCollection(items, writer, &root);
    root.SetIsWriting(false);
    QByteArray want;
    rtl::RecordWriter w(want);
    w.WriteListBegin();
    w.WriteListBegin();
    w.WriteString(" Caption=\"a &#34;b&#34;\" Link=\"Band1\"");
    w.WriteListEnd();
    w.WriteListBegin();
    // The second item has only default values, so its string is empty.
    w.WriteString(QString());
    w.WriteListEnd();
    w.WriteListEnd();
    EXPECT_EQ(data.toHex(), want.toHex());

    // Without a loading serializer references are resolved at once.
    rtl::Collection read([] { return std::make_unique<TItem>(); });
    // Three existing items, yet reading leaves two: the collection takes the items of the data,
    // not its own.
    read.Add();
    read.Add();
    read.Add();
    rtl::RecordReader reader(data);
    pgnReadCollection(read, reader, &root);
    // The reader has used up every byte of the data.
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(static_cast<TItem*>(read.Items(0))->Caption(), "a \"b\"");
    EXPECT_EQ(static_cast<TItem*>(read.Items(0))->Link(), band);

    // With the loading serializer they wait for its fix-up step.
    TpgnXMLSerializer loading(nullptr);
    loading.SetOwner(&root);
    rtl::RecordReader reader2(data);
    // With a loading serializer the link waits on its fix-up list instead of being resolved.
    pgnReadCollection(read, reader2, &root, &loading);
    EXPECT_EQ(static_cast<TItem*>(read.Items(0))->Link(), nullptr);
    std::vector<TpgnFixupItem> pending;
    loading.CopyFixupList(pending);
    EXPECT_EQ(pending.size(), 1u);

    QByteArray foreign = QByteArray::fromHex("0E0000");
    rtl::RecordReader reader3(foreign);
    // Data that does not start with a list throws a read error.
    EXPECT_THROW(pgnReadCollection(read, reader3, &root), rtl::EReadError);
}

} // namespace

namespace {

// A prologue without an encoding puts the reader in the old format, where attribute bytes are read
// as 8-bit characters. A single byte in Title and Caption must come back as the same character
// that a text object's UTF-8 bytes in Text decode to.
TEST_F(Serializer, OldFormFilesAndInvalidFiles)
{
    // The old prologue: attribute texts are 8-bit; a text object's Text holds UTF-8 bytes.
    const QByteArray file = "<?xml version=\"1.0\"?><TpgnReport Title=\"\xE4\">"
                            "<TTestMemo Name=\"Memo1\" Caption=\"\xE4\" Text=\"\xC3\xA4\"/></TpgnReport>";
    TTestReport root(nullptr);
    QByteArray data = file;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TpgnXMLSerializer s(&buffer);
    s.ReadRootComponent(&root);
    EXPECT_TRUE(s.OldFormat());
    EXPECT_EQ(root.Title(), QString::fromUtf8("\xC3\xA4"));
    auto* memo = dynamic_cast<TMemo*>(root.FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Caption(), QString::fromUtf8("\xC3\xA4"));
    EXPECT_EQ(memo->GetText(), QString::fromUtf8("\xC3\xA4"));

    TTestReport other(nullptr);
    // An unclosed tag makes the file unreadable.
    QByteArray broken = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TpgnReport <";
    QBuffer brokenBuffer(&broken);
    brokenBuffer.open(QIODevice::ReadOnly);
    TpgnXMLSerializer s2(&brokenBuffer);
    try {
        s2.ReadRootComponent(&other);
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), "Invalid file format");
    }
    // The read fails before any component is created.
    EXPECT_TRUE(other.Objects().empty());
}

// The depth of the first-child chain below c.
int chainDepth(TpgnComponent* c)
{
    int depth = 0;
    for (; !c->Objects().empty(); c = c->Objects().front())
        ++depth;
    return depth;
}

TEST_F(Serializer, ComponentsNestedTooDeeplyAreSkippedWithOneLoadError)
{
    // MaxDepth levels are read in full and without an error. Deeper ones are cut to the first
    // 1000, with one error line for the whole read.
    const QString tooDeep = QStringLiteral("Components nested deeper than 1000 levels are skipped");
    const struct
    {
        int Levels;
        bool FromFile; // else from an item tree, which has no depth limit of its own
        int Read;
        QStringList Errors;
    } cases[] = {
        {TpgnXMLSerializer::MaxDepth, true, 1000, {}},
        {TpgnXMLSerializer::MaxDepth + 1, true, 1000, {tooDeep}},
        {9999, true, 1000, {tooDeep}},
        {50000, false, 1000, {tooDeep}},
    };
    for (const auto& c : cases) {
        // An in-memory document: a report item with a Title, then a chain of boxes named B1, B2
        // and so on, one below the other.
        TpgnXMLDocument doc;
        TpgnXMLItem* item = doc.Root();
        item->SetName("TpgnReport");
        item->SetText("Title=\"deep\"");
        for (int i = 1; i <= c.Levels; ++i) {
            item = item->Add("TTestBox");
            item->SetText(QStringLiteral("Name=\"B%1\"").arg(i));
        }
        TTestReport root(nullptr);
        TpgnXMLSerializer s(nullptr);
        if (c.FromFile) {
            QByteArray data;
            QBuffer out(&data);
            out.open(QIODevice::WriteOnly);
            // Saved to bytes and read as a file, which goes through the XML parser.
            doc.SaveToStream(out);
            EXPECT_EQ(readTree(&root, data), c.Errors) << c.Levels;
        } else {
            // Reads the item tree directly, with no file; the limit must still hold.
            s.ReadRootComponent(&root, doc.Root());
            EXPECT_EQ(errors(s), c.Errors) << c.Levels;
        }
        EXPECT_EQ(root.Title(), "deep");
        EXPECT_EQ(chainDepth(&root), c.Read) << c.Levels;
        EXPECT_EQ(root.AllObjects().size(), static_cast<size_t>(c.Read)) << c.Levels;
        // The last kept box is B1000, so the outermost levels are read and the deeper ones
        // dropped.
        EXPECT_EQ(root.AllObjects().back()->Name(), QStringLiteral("B%1").arg(c.Read));
        // The deepest box read is still told Loaded once.
        EXPECT_EQ(dynamic_cast<TBox*>(root.AllObjects().back())->LoadedCalls, 1);
    }
}

TEST_F(Serializer, DeepTreesAreWrittenWithoutRecursion)
{
    // Far deeper than the read limit, to show that writing has no such limit.
    constexpr int levels = 12000;
    TTestReport root(nullptr);
    root.SetTitle("T");
    std::vector<TBox*> chain;
    TpgnComponent* parent = &root;
    for (int i = 1; i <= levels; ++i) {
        auto* box = new TBox(&root); // owned by the report, as every report component is
        // Every box is owned by the report, but each one's parent is the box above it, so the tree
        // is 12000 levels deep.
        box->SetParent(parent);
        chain.push_back(box);
        parent = box;
    }
    chain.back()->SetName("Deepest"); // names are checked against all others: only one here
    TpgnXMLDocument doc;
    TpgnXMLSerializer s(nullptr);
    // Writes into the document's items instead of a stream, so the depth can be walked below.
    s.WriteRootComponent(&root, true, doc.Root());
    // The root's text starts with its first attribute.
    EXPECT_EQ(doc.Root()->Text(), "Title=\"T\"");
    const TpgnXMLItem* item = doc.Root();
    int depth = 0;
    // Follows the first child down and counts one step per level.
    for (; item->Count() > 0; item = item->Items(0))
        ++depth;
    EXPECT_EQ(depth, levels);
    // The deepest element holds only its Name and the always-written floats Left and Height.
    EXPECT_EQ(item->Text(), "Name=\"Deepest\" Left=\"0\" Height=\"0\"");
    // Taken apart from below, so that freeing does not depend on the depth.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->SetParent(nullptr);
}

} // namespace
