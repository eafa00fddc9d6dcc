// The serializer: templates (component trees in the XML dialect) and component strings, with
// every property kind, non-published data in PropData records (numbers, texts, binary data, a
// collection, wide string lists) and references between components.
//
// Oracle: whatever was read writes a template that reads back without raising, and after one such
// round writing and reading give the same bytes again; component strings the same.

#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/Exception.h"
#include "rtl/Reflection.h"
#include "rtl/ReflectionCollection.h"

#include <QBuffer>
#include <QGuiApplication>

#include <optional>

namespace {

// The names AlignInfo gives are listed in the enumerators' order, alNone first; a value added here
// needs its name added there in the same place.
enum TFuzzAlign
{
    alNone,
    alLeft,
    alRight
};
// SideInfo names these four in the same order, so the two lists change together; TFuzzSides is a
// set of them, used by the view's Sides and the frame's Typ.
enum TFuzzSide
{
    sdLeft,
    sdTop,
    sdRight,
    sdBottom
};
using TFuzzSides = rtl::EnumSet<TFuzzSide>;

// A function-local static, built on the first call, so every class description that names this
// enumeration refers to one and the same object.
const rtl::EnumInfo& AlignInfo()
{
    static const rtl::EnumInfo info("TFuzzAlign", {"alNone", "alLeft", "alRight"});
    return info;
}
const rtl::EnumInfo& SideInfo()
{
    static const rtl::EnumInfo info("TFuzzSide", {"sdLeft", "sdTop", "sdRight", "sdBottom"});
    return info;
}

// The report root: the serializer knows a report by this class name.
class TFuzzReport : public TpgnComponent
{
    RTL_DECLARE_CLASS(TFuzzReport)
public:
    // Only the root of a tree: it is always constructed here and handed to the serializer, never
    // created from a name in the input.
    explicit TFuzzReport(rtl::Component* AOwner) : TpgnComponent(AOwner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }

private:
    // Published as "Title"; it has no default, so the builder gets no def for it.
    QString FTitle;
};

class TFuzzLine : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TFuzzLine)
public:
    double Width() const { return FWidth; }
    void SetWidth(double v) { FWidth = v; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t v) { FColor = v; }

private:
    // Width is described without a default, so the serializer is not told that this 1 can be left
    // out.
    double FWidth = 1;
    // As a signed 32-bit value, 0xFF000000 is 4278190080 - 4294967296 = -16777216, the def the
    // class description gives Color, so an untouched line colour is the default.
    uint32_t FColor = 0xFF000000u;
};

class TFuzzFrame : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TFuzzFrame)
public:
    TFuzzSides Typ() const { return FTyp; }
    void SetTyp(TFuzzSides v) { FTyp = v; }
    // There is no setter, because the description passes nullptr for it: the serializer can only
    // reach the object returned here.
    TFuzzLine* Line() const { return FLine.get(); }

private:
    TFuzzSides FTyp;
    // Created with the frame and owned by it for the frame's whole life, so Line() never returns
    // null.
    std::unique_ptr<TFuzzLine> FLine = std::make_unique<TFuzzLine>();
};

class TFuzzItem : public rtl::CollectionItem
{
    RTL_DECLARE_CLASS(TFuzzItem)
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    TpgnComponent* Link() const { return FLink; }
    void SetLink(TpgnComponent* v) { FLink = v; }

private:
    QString FCaption;
    // Not owned by the item; null until something sets it.
    TpgnComponent* FLink = nullptr;
};

// One published property of every kind, and non-published data of every record form.
class TFuzzView : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TFuzzView)
public:
    explicit TFuzzView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}

    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t v) { FColor = v; }
    QChar Letter() const { return FLetter; }
    void SetLetter(QChar v) { FLetter = v; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }
    TFuzzSides Sides() const { return FSides; }
    void SetSides(TFuzzSides v) { FSides = v; }
    TFuzzAlign Align() const { return FAlign; }
    void SetAlign(TFuzzAlign v) { FAlign = v; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool v) { FFlag = v; }
    float Ratio() const { return FRatio; }
    void SetRatio(float v) { FRatio = v; }
    double Stamp() const { return FStamp; }
    void SetStamp(double v) { FStamp = v; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    // The optional tells a value that was never set from an empty text; SetValue always fills it,
    // so nothing here clears it again.
    std::optional<QString> Value() const { return FValue; }
    void SetValue(const QString& v) { FValue = v; }
    TpgnComponent* Link() const { return FLink; }
    void SetLink(TpgnComponent* v) { FLink = v; }
    // Lines and Memo hand out pointers to members and have no setters, so their contents are
    // changed in place.
    rtl::StringList* Lines() { return &FLines; }
    TpgnWideStrings* Memo() { return &FMemo; }
    TFuzzFrame* Frame() const { return FFrame.get(); }
    // Not owned by the view; it only points at an object kept elsewhere.
    rtl::Persistent* Data() const { return FData; }
    void SetData(rtl::Persistent* v) { FData = v; }
    const std::function<void(rtl::Persistent*)>& OnFirst() const { return FOnFirst; }
    void SetOnFirst(const std::function<void(rtl::Persistent*)>& v) { FOnFirst = v; }

    // The base class defines its records first. The last argument of each definition decides
    // whether that record is written: Number and Words only when they hold a value, Blob only when
    // it is not empty, and Items only when the collection has at least one item. A zero-length
    // blob is therefore never written.
    void DefineProperties(rtl::Filer& Filer) override
    {
        TpgnReportComponent::DefineProperties(Filer);
        // The writer dereferences Number without checking, so it depends on being called only when
        // the has_value flag passed here is true; Words works the same way.
        Filer.DefineProperty(
            "Number", [this](rtl::RecordReader& r) { Number = r.ReadInteger(); },
            [this](rtl::RecordWriter& w) { w.WriteInteger(*Number); }, Number.has_value());
        Filer.DefineProperty(
            "Words", [this](rtl::RecordReader& r) { Words = r.ReadString(); },
            [this](rtl::RecordWriter& w) { w.WriteString(*Words); }, Words.has_value());
        Filer.DefineBinaryProperty(
            "Blob", [this](const QByteArray& b) { Blob = b; }, [this] { return Blob; }, !Blob.isEmpty());
        // The reader gets the owning report and that report's loading serializer, or nullptr for
        // both when the view has no report; the writer gets the same report.
        Filer.DefineProperty(
            "Items",
            [this](rtl::RecordReader& r) {
                TpgnComponent* report = Report();
                pgnReadCollection(FItems, r, report, report ? report->LoadingSerializer() : nullptr);
            },
            [this](rtl::RecordWriter& w) { pgnWriteCollection(FItems, w, Report()); }, FItems.Count() > 0);
    }

    // These records are public and not published properties, so they travel only through
    // DefineProperties.
    std::optional<int64_t> Number;
    std::optional<QString> Words;
    QByteArray Blob;

private:
    int FCount = 0;
    uint32_t FColor = 0xFF000000u;
    QChar FLetter = QLatin1Char('a');
    int64_t FBig = 0;
    TFuzzSides FSides;
    TFuzzAlign FAlign = alNone;
    bool FFlag = false;
    float FRatio = 1;
    double FStamp = 0;
    QString FCaption;
    std::optional<QString> FValue;
    TpgnComponent* FLink = nullptr;
    rtl::StringList FLines;
    TpgnWideStrings FMemo;
    std::unique_ptr<TFuzzFrame> FFrame = std::make_unique<TFuzzFrame>();
    rtl::Persistent* FData = nullptr;
    std::function<void(rtl::Persistent*)> FOnFirst;
    // The factory makes a new TFuzzItem for each item the reader creates.
    rtl::Collection FItems{[] { return std::make_unique<TFuzzItem>(); }};
};

// A text object (the one-letter keys x and u apply to it).
class TFuzzMemo : public TFuzzView, public IpgnTextObject
{
    RTL_DECLARE_CLASS(TFuzzMemo)
public:
    explicit TFuzzMemo(rtl::Component* AOwner) : TFuzzView(AOwner) {}
    QString GetText() const override { return FText; }
    // GetText and SetText implement IpgnTextObject, which gives TFuzzMemo a text that TFuzzView
    // lacks.
    void SetText(const QString& v) override { FText = v; }

private:
    QString FText;
};

// A container that publishes only part of what its base declares.
class TFuzzBox : public TpgnReportComponent
{
    // Only Left and Height of the base's properties are published, so a template that sets any
    // other base property on a box has to deal with a name the class does not publish.
    RTL_DECLARE_CLASS(TFuzzBox)
public:
    explicit TFuzzBox(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}
};

// The class is described under the name "TpgnReport" rather than its own, so the root is written
// and read as a report.
const rtl::ClassInfo& TFuzzReport::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TFuzzReport>("TpgnReport", &TpgnComponent::staticClassInfo())
            .string("Title", &TFuzzReport::Title, &TFuzzReport::SetTitle)
            .build();
    return info;
}

const rtl::ClassInfo& TFuzzLine::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TFuzzLine>("TFuzzLine", &rtl::Persistent::staticClassInfo())
            .float64("Width", &TFuzzLine::Width, &TFuzzLine::SetWidth)
            .integer("Color", &TFuzzLine::Color, &TFuzzLine::SetColor, "TAlphaColor")
            .def(-16777216)
            .build();
    return info;
}

const rtl::ClassInfo& TFuzzFrame::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TFuzzFrame>("TFuzzFrame", &rtl::Persistent::staticClassInfo())
            .set("Typ", &TFuzzFrame::Typ, &TFuzzFrame::SetTyp, SideInfo(), "TFuzzSides")
            .def(0)
            .subObject("Line", &TFuzzFrame::Line, nullptr, TFuzzLine::staticClassInfo())
            .build();
    return info;
}

const rtl::ClassInfo& TFuzzItem::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TFuzzItem>("TFuzzItem", &rtl::CollectionItem::staticClassInfo())
            .string("Caption", &TFuzzItem::Caption, &TFuzzItem::SetCaption)
            .component("Link", &TFuzzItem::Link, &TFuzzItem::SetLink, TpgnComponent::staticClassInfo())
            .build();
    return info;
}

const rtl::ClassInfo& TFuzzView::staticClassInfo()
{
    using V = TFuzzView;
    // The publish calls expose inherited properties of the base. Each def qualifies the property
    // just before it; Color, Ratio, Stamp and the later properties get no default. Color carries
    // the type name "TAlphaColor" and Stamp carries "TDateTime".
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<V>("TFuzzView", &TpgnReportComponent::staticClassInfo())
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
            .set("Sides", &V::Sides, &V::SetSides, SideInfo(), "TFuzzSides")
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
            .wideStrings("Memo", &V::Memo, TpgnWideStrings::staticClassInfo())
            .subObject("Frame", &V::Frame, nullptr, TFuzzFrame::staticClassInfo())
            .objectRef("Data", &V::Data, &V::SetData, rtl::Persistent::staticClassInfo())
            .event("OnFirst", &V::OnFirst, &V::SetOnFirst, "TNotifyEvent")
            .creatable()
            .build();
    return info;
}

const rtl::ClassInfo& TFuzzMemo::staticClassInfo()
{
    // Declares nothing of its own beyond being creatable, so it carries every TFuzzView property.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TFuzzMemo>("TFuzzMemo", &TFuzzView::staticClassInfo()).creatable().build();
    return info;
}

const rtl::ClassInfo& TFuzzBox::staticClassInfo()
{
    // Publishes only two of the base's properties; compare the seven that TFuzzView publishes.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TFuzzBox>("TFuzzBox", &TpgnReportComponent::staticClassInfo())
                                           .publish("Left")
                                           .publish("Height")
                                           .creatable()
                                           .build();
    return info;
}

// Writes the whole tree under Root into a fresh byte array.
QByteArray writeTree(TpgnComponent* Root)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TpgnXMLSerializer s(&buffer);
    s.WriteRootComponent(Root);
    return data;
}

// The input is copied because QBuffer needs a modifiable array; any exception from reading reaches
// the caller.
void readTree(TpgnComponent* Root, const QByteArray& Bytes)
{
    QByteArray data = Bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TpgnXMLSerializer s(&buffer);
    s.ReadRootComponent(Root);
}

// Only the first read may fail quietly. Once the input has been accepted, every later read that
// fails is reported as a finding.
void fuzzTemplate(const QByteArray& Input)
{
    TFuzzReport root(nullptr);
    try {
        readTree(&root, Input);
    } catch (const rtl::Exception&) {
        return;
    }
    // The first writing may still drop what equals nothing (an emptied text whose default is not
    // empty reads back as the default); from then on writing and reading must be stable.
    const QByteArray first = writeTree(&root);
    // Each round reads into a new root, so nothing left over from an earlier read can hide a
    // difference.
    TFuzzReport copy(nullptr);
    try {
        readTree(&copy, first);
    } catch (const rtl::Exception& e) {
        fuzzsupport::fail("a written template does not read back",
                          e.message() + QLatin1Char('\n') + QString::fromUtf8(first.left(2000)));
    }
    const QByteArray written = writeTree(&copy);
    TFuzzReport again(nullptr);
    try {
        readTree(&again, written);
    } catch (const rtl::Exception& e) {
        fuzzsupport::fail("a written template does not read back",
                          e.message() + QLatin1Char('\n') + QString::fromUtf8(written.left(2000)));
    }
    const QByteArray rewritten = writeTree(&again);
    // The second and third writings are compared, not the first with the second, for the reason
    // given above.
    fuzzsupport::check(rewritten == written, "a template read back writes other bytes",
                       fuzzsupport::firstDifference(written, rewritten));
}

// Reads a component string into a new component of Root, nullptr when there is none; a written
// text that does not read back is a finding.
TpgnComponent* readBack(TFuzzReport& Root, const QString& Written)
{
    // This serializer has no device, because component strings pass as QString.
    TpgnXMLSerializer s(nullptr);
    s.SetOwner(&Root);
    TpgnComponent* c = nullptr;
    try {
        c = s.ReadComponentStr(&Root, Written);
    } catch (const rtl::Exception& e) {
        fuzzsupport::fail("a written component string does not read back", e.message() + QLatin1Char('\n') + Written);
    }
    fuzzsupport::check(c != nullptr, "a written component string reads as nothing", Written);
    return c;
}

void fuzzComponentString(const QString& Text)
{
    TFuzzReport root(nullptr);
    TpgnXMLSerializer s(nullptr);
    s.SetOwner(&root);
    // Stays null if ReadComponentStr returns no component.
    TpgnComponent* c = nullptr;
    try {
        c = s.ReadComponentStr(&root, Text);
    } catch (const rtl::Exception&) {
        return;
    }
    // Here a string that reads as nothing just ends the run, whereas readBack treats that as a
    // finding.
    if (c == nullptr)
        return;
    // As with templates: one round to settle, then stable.
    const QString first = s.WriteComponentStr(c);
    const QString written = s.WriteComponentStr(readBack(root, first));
    const QString again = s.WriteComponentStr(readBack(root, written));
    fuzzsupport::check(again == written, "a component string read back writes another text",
                       written + QStringLiteral("\nthen\n") + again);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    // Registering makes these three classes known by their names; TFuzzReport is not registered
    // because the root is always constructed here.
    rtl::registerClass(TFuzzView::staticClassInfo());
    rtl::registerClass(TFuzzMemo::staticClassInfo());
    rtl::registerClass(TFuzzBox::staticClassInfo());
    return 0;
}

// Inputs over 128 * 1024 = 131072 bytes are skipped, a limit of this target's own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Loading many components is quadratic for now; larger inputs only slow the search down.
    if (Size > 128 * 1024)
        return 0;
    // The dispatch on the next lines trims first, so whitespace before the '<' still makes the
    // input a template; anything else is decoded as UTF-8 and read as a component string.
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    // A template starts with its prologue; anything else is read as a component string.
    if (input.trimmed().startsWith('<'))
        fuzzTemplate(input);
    else
        fuzzComponentString(QString::fromUtf8(input));
    // Findings are reported through fuzzsupport, not through the return value.
    return 0;
}
