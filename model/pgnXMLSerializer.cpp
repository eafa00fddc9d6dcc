#include "model/pgnXMLSerializer.h"

#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "rtl/CodePage.h"
#include "rtl/RememberedCast.h"
#include "rtl/ShortestFloat.h"

#include <QBuffer>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// Attribute names match whatever their case; one of another length is told apart at once, as
// nearly every attribute read is.
bool isAttribute(QStringView Name, QLatin1String Which)
{
    return Name.size() == Which.size() && Name.compare(Which, Qt::CaseInsensitive) == 0;
}

bool isReportObject(const rtl::Persistent* obj)
{
    thread_local TpgnInheritsAnswers answers(QStringLiteral("TpgnReport"));
    return answers.Of(obj);
}

// Whether an element can hold Report: one named after its class or another report class, or,
// for a report that inherits a template, "inherited".
bool isReportElement(const TpgnComponent* Report, const QString& Name)
{
    if (Name.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0 ||
        Name.compare(Report->ClassName(), Qt::CaseInsensitive) == 0)
        return true;
    const rtl::ClassInfo* cls = rtl::findClass(Name);
    return cls && cls->InheritsFrom(QStringLiteral("TpgnReport"));
}

// Marks an object (and its ancestor) as being written for the scope.
class WritingMark
{
public:
    WritingMark(rtl::Persistent* obj, rtl::Persistent* ancestor)
    {
        mark(rtl::rememberedCast<TpgnComponent>(obj), FObj, FObjWas);
        mark(rtl::rememberedCast<TpgnComponent>(ancestor), FAnc, FAncWas);
    }
    ~WritingMark()
    {
        if (FObj)
            FObj->SetIsWriting(FObjWas);
        if (FAnc)
            FAnc->SetIsWriting(FAncWas);
    }
    WritingMark(const WritingMark&) = delete;
    WritingMark& operator=(const WritingMark&) = delete;

private:
    static void mark(TpgnComponent* c, TpgnComponent*& slot, bool& was)
    {
        slot = c;
        if (c) {
            was = c->IsWriting();
            c->SetIsWriting(true);
        }
    }
    TpgnComponent* FObj = nullptr;
    TpgnComponent* FAnc = nullptr;
    bool FObjWas = false;
    bool FAncWas = false;
};

QString withoutFinalBreak(QString text, const QString& lineBreak)
{
    if (!lineBreak.isEmpty() && text.endsWith(lineBreak))
        text.chop(lineBreak.size());
    else if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString floatText(const rtl::PropInfo& p, double v)
{
    return p.Kind == rtl::PropKind::Float32 ? rtl::shortestFloatText(static_cast<float>(v))
                                            : rtl::shortestFloatText(v);
}

uint32_t crcOf(const QByteArray& data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return pgnStreamCRC32(buffer);
}

// The bytes as upper-case hexadecimal digits (pgnStreamToString's form), without copying them
// through a stream first: non-published data may be megabytes.
QString hexOf(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

QByteArray bytesOf(const QString& hex)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    pgnStringToStream(hex, buffer);
    buffer.close();
    return data;
}

int64_t parseInteger(const QString& text, bool wide)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int64_t v = wide ? t.toLongLong(&ok) : t.toInt(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// An old-form file's attribute text came in as 8-bit characters; these are UTF-8 bytes.
QString fromOldFormUtf8(const QString& text)
{
    return QString::fromUtf8(rtl::stringToAnsi(text));
}

} // namespace

TpgnXMLSerializer::TpgnXMLSerializer(QIODevice* Stream) : FStream(Stream)
{
    FErrors.SetSorted(true);
    FErrors.SetDuplicates(rtl::dupIgnore);
}

TpgnXMLSerializer::~TpgnXMLSerializer() = default;

// ---- writing ----

QString TpgnXMLSerializer::ObjToXML(rtl::Persistent* Obj, const QString& Add, rtl::Persistent* Ancestor)
{
    QString result;
    AppendObjXML(result, Obj, Add, Ancestor);
    return result;
}

namespace {

// One attribute, appended piece by piece: the pieces joined with + made a new text at each step,
// most of the time of writing a snapshot.
void appendPrefixedAttribute(QString& Out, const QString& Add, const QString& Name, QLatin1StringView Suffix,
                             const QString& Value)
{
    Out += QLatin1Char(' ');
    Out += Add;
    Out += Name;
    Out += Suffix;
    Out += QLatin1String("=\"");
    Out += Value;
    Out += QLatin1Char('"');
}

} // namespace

void TpgnXMLSerializer::AppendObjXML(QString& Out, rtl::Persistent* Obj, const QString& Add,
                                     rtl::Persistent* Ancestor)
{
    if (!Obj)
        return;
    if (!Ancestor && FOnGetAncestor) {
        // Every object of a report may come from an ancestor report: pages and the root too.
        if (auto* c = rtl::rememberedCast<TpgnComponent>(Obj))
            FOnGetAncestor(c->Name(), Ancestor);
    }
    WritingMark mark(Obj, Ancestor);

    for (const rtl::PropInfo* p : Obj->classInfo().Properties())
        if (p->IsStored(*Obj))
            AppendPropXML(Out, Obj, *p, Add, Ancestor);

    if (auto* text = rtl::rememberedCast<IpgnTextObject>(Obj)) {
        const QString value = withoutFinalBreak(text->GetText(), QString());
        auto* ancText = rtl::rememberedCast<IpgnTextObject>(Ancestor);
        if (!ancText || withoutFinalBreak(ancText->GetText(), QString()) != value)
            appendPrefixedAttribute(Out, Add, QStringLiteral("Text"), {}, pgnStrToXML(value));
    }

    const QByteArray data = rtl::WriteDefinedProperties(*Obj, FOwner, Ancestor);
    if (!data.isEmpty()) {
        bool same = false;
        if (Ancestor) {
            const QByteArray ancData = rtl::WriteDefinedProperties(*Ancestor, FOwner, nullptr);
            same = crcOf(ancData) == crcOf(data);
        }
        if (!same)
            appendPrefixedAttribute(Out, Add, QStringLiteral("PropData"), {}, hexOf(data));
    }
}

void TpgnXMLSerializer::AppendPropXML(QString& Out, rtl::Persistent* Obj, const rtl::PropInfo& p, const QString& Add,
                                      rtl::Persistent* Ancestor)
{
    using rtl::PropKind;
    // The same property of the ancestor, when it has one of the same kind.
    const rtl::PropInfo* ap = Ancestor ? Ancestor->classInfo().FindProperty(p.Name) : nullptr;
    if (ap && ap->Kind != p.Kind)
        ap = nullptr;
    const bool skip = !FSerializeDefaultValues;
    QString text;
    const QString& name = p.Name;

    switch (p.Kind) {
    case PropKind::Integer:
    case PropKind::Char:
    case PropKind::Set:
    case PropKind::Int64: {
        const int64_t v = p.GetOrd(*Obj);
        if (skip && (ap ? v == ap->GetOrd(*Ancestor) : p.Default && v == *p.Default))
            return;
        text = p.Kind == PropKind::Int64 ? QString::number(v) : QString::number(static_cast<int32_t>(v));
        break;
    }
    case PropKind::Enumeration: {
        const int64_t v = p.GetOrd(*Obj);
        if (skip && (ap ? v == ap->GetOrd(*Ancestor) : p.Default && v == *p.Default))
            return;
        text = p.Enum->Name(v);
        break;
    }
    case PropKind::Float32:
    case PropKind::Float64: {
        const double v = p.GetFloat(*Obj);
        if (skip && ap && std::fabs(v - ap->GetFloat(*Ancestor)) < 0.000001)
            return;
        text = floatText(p, v);
        break;
    }
    case PropKind::String: {
        const QString v = p.GetStr(*Obj);
        if (skip && ap && v == ap->GetStr(*Ancestor))
            return;
        text = pgnStrToXML(v);
        // A string its class stores by a rule of its own has a default other than the empty
        // text, which a missing attribute would bring back: written even when empty.
        if (text.isEmpty() && p.StoredFn) {
            appendPrefixedAttribute(Out, Add, name, {}, text);
            return;
        }
        break;
    }
    case PropKind::Variant: {
        const std::optional<QString> v = p.GetVariantText(*Obj);
        if (!v)
            return;
        if (skip && ap && ap->GetVariantText(*Ancestor) == v)
            return;
        text = pgnStrToXML(*v);
        break;
    }
    case PropKind::Component: {
        auto* ref = dynamic_cast<rtl::Component*>(p.GetObj(*Obj));
        auto* ancRef = ap ? dynamic_cast<rtl::Component*>(ap->GetObj(*Ancestor)) : nullptr;
        if (ap) {
            if (!ref && !ancRef)
                return;
            if (skip && ref && ancRef && ref->Name().compare(ancRef->Name(), Qt::CaseInsensitive) == 0)
                return;
            if (!ref) {
                text = QStringLiteral("nil");
                break;
            }
        }
        text = pgnGetFullName(FOwner, ref);
        break;
    }
    case PropKind::StringList: {
        rtl::StringList* list = p.GetList(*Obj);
        if (!list)
            return;
        const QString v = withoutFinalBreak(list->Text(), list->LineBreak());
        if (skip && ap) {
            rtl::StringList* ancList = ap->GetList(*Ancestor);
            if (ancList && withoutFinalBreak(ancList->Text(), ancList->LineBreak()) == v)
                return;
        }
        // Written even when empty.
        appendPrefixedAttribute(Out, Add, name, QLatin1StringView(".Text"), pgnStrToXML(v));
        return;
    }
    case PropKind::SubObject: {
        rtl::Persistent* sub = p.GetObj(*Obj);
        rtl::Persistent* ancSub = ap ? ap->GetObj(*Ancestor) : nullptr;
        if (sub)
            AppendObjXML(Out, sub, Add + name + QLatin1Char('.'), ancSub);
        return;
    }
    case PropKind::Object:
    case PropKind::WideStrings:
    case PropKind::Method:
    case PropKind::Unsupported: return;
    }
    if (!text.isEmpty())
        appendPrefixedAttribute(Out, Add, name, {}, text);
}

void TpgnXMLSerializer::WriteRootComponent(TpgnComponent* Root, bool SaveChildren, TpgnXMLItem* XMLItem,
                                           bool Streaming)
{
    if (!FOwner)
        FOwner = Root;
    std::unique_ptr<TpgnXMLDocument> doc;
    if (!XMLItem) {
        doc = std::make_unique<TpgnXMLDocument>();
        doc->SetAutoIndent(true);
        XMLItem = doc->Root();
    }
    WriteItem(Root, XMLItem, true, SaveChildren, Streaming);
    if (doc)
        doc->SaveToStream(*FStream);
}

void TpgnXMLSerializer::WriteItem(TpgnComponent* c, TpgnXMLItem* Item, bool IsRoot, bool SaveChildren,
                                  bool Streaming)
{
    // Without recursion, so that a tree of any depth is written; components are visited in the
    // same order as a recursive walk would (parent first, children in order).
    struct Pending
    {
        TpgnComponent* Component;
        TpgnXMLItem* Item;
        bool IsRoot;
    };
    std::vector<Pending> pending{{c, Item, IsRoot}};
    std::vector<Pending> children;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        TpgnComponent* comp = next.Component;
        next.Item->SetName(comp->IsAncestor() && !Streaming ? QStringLiteral("inherited") : comp->ClassName());
        QString text;
        if (!next.IsRoot) {
            text += QLatin1String("Name=\"");
            text += comp->Name();
            text += QLatin1Char('"');
        }
        AppendObjXML(text, comp, QString(), nullptr);
        if (next.IsRoot && text.startsWith(QLatin1Char(' ')))
            text.remove(0, 1); // the blank before the first attribute separates it from the name
        next.Item->SetText(text);
        if (!SaveChildren)
            continue;
        children.clear();
        for (TpgnComponent* child : comp->Objects())
            children.push_back({child, next.Item->Add(), false});
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

QString TpgnXMLSerializer::WriteComponentStr(TpgnComponent* c)
{
    return c->ClassName() + ObjToXML(c);
}

void TpgnXMLSerializer::WriteComponent(TpgnComponent* c)
{
    const QByteArray bytes = "<" + WriteComponentStr(c).toUtf8() + "/>";
    FStream->write(bytes);
}

// ---- reading ----

TpgnComponent* TpgnXMLSerializer::ObjectCasts::Component()
{
    if (!FComponentKnown) {
        FComponent = rtl::rememberedCast<TpgnComponent>(Obj);
        FComponentKnown = true;
    }
    return FComponent;
}

IpgnTextObject* TpgnXMLSerializer::ObjectCasts::Text()
{
    if (!FTextKnown) {
        FText = rtl::rememberedCast<IpgnTextObject>(Obj);
        FTextKnown = true;
    }
    return FText;
}

namespace {

// Where C first stands in s from From on, -1 if nowhere: a plain walk, since attribute texts are
// short and the library's search of a view is a general substring search.
qsizetype indexIn(QStringView s, char16_t C, qsizetype From = 0)
{
    for (qsizetype i = From; i < s.size(); ++i)
        if (s[i] == C)
            return i;
    return -1;
}

// Calls Apply(name, value) for each attribute of s in order, both views into s; false where the
// text stops being attributes before its end (the rest is left unread). Views, since a rebuilt page
// reads an attribute or two for each of its objects and copies were most of that reading.
template <class F>
bool forEachAttribute(QStringView s, F Apply)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
        if (i == n)
            break;
        const qsizetype eq = indexIn(s, u'=', i);
        if (eq < 0)
            return false;
        const QStringView name = s.mid(i, eq - i).trimmed();
        if (name.isEmpty())
            return false;
        const qsizetype q1 = indexIn(s, u'"', eq + 1);
        if (q1 < 0)
            return false;
        const qsizetype q2 = indexIn(s, u'"', q1 + 1);
        Apply(name, s.mid(q1 + 1, (q2 < 0 ? n : q2) - q1 - 1));
        if (q2 < 0)
            return false; // the value runs to the end: what follows would have been part of it
        i = q2 + 1;
    }
    return true;
}

// Whether a raw attribute value reads as the boolean False; the identifiers written are told at once.
bool readsFalse(QStringView RawValue)
{
    if (RawValue == QLatin1String("False"))
        return true;
    if (RawValue == QLatin1String("True"))
        return false;
    return rtl::EnumInfo::boolean().Parse(pgnXMLToStr(RawValue.toString())) == 0;
}

// Whether an attribute shows its component's font to be its own, written against the font's
// defaults: a font field, or ParentFont False. It sees every attribute of a new component: names
// are told by length and a letter first, and compared as written before their case is folded.
inline bool showsOwnFont(QStringView Name, QStringView RawValue)
{
    if (Name.size() == 10 && (Name == QLatin1String("ParentFont") || isAttribute(Name, QLatin1String("ParentFont"))))
        return readsFalse(RawValue);
    return Name.size() > 5 && Name[4] == u'.' && (Name[0] == u'F' || Name[0] == u'f') &&
           (Name.startsWith(QLatin1String("Font.")) || Name.startsWith(QLatin1String("Font."), Qt::CaseInsensitive));
}

// A component the reader makes takes its parent's font when it is made, but the font a file holds
// for it was its own (the writer stores a font only then) and was written against the font's
// defaults, which left the fields equal to them out. Before the first attribute that shows it, the
// font's fields go to what the writer compared with (the declared default, an empty text), so that
// the component reads back as it was written, whatever its parent's font.
void startFromWrittenDefaults(TpgnComponent& Component)
{
    if (!pgnStartFromWrittenDefaults(Component))
        return;
    // Its own even where the fields read change nothing.
    Component.SetParentFont(false);
}

} // namespace

bool pgnStartFromWrittenDefaults(rtl::Persistent& Obj)
{
    // Found once per class: every object of a template and of a rebuilt page may come here.
    struct FontFields
    {
        const rtl::PropInfo* Font = nullptr; // the published font, a sub-object
        bool Known = false;
        std::vector<const rtl::PropInfo*> Fields; // stored, writable, with a default or a text
    };
    thread_local std::unordered_map<const rtl::ClassInfo*, FontFields> known;
    const rtl::ClassInfo& cls = Obj.classInfo();
    auto it = known.find(&cls);
    if (it == known.end()) {
        const rtl::PropInfo* font = cls.FindProperty(QStringLiteral("Font"));
        it = known.emplace(&cls, FontFields{font && font->Kind == rtl::PropKind::SubObject ? font : nullptr, false, {}})
                 .first;
    }
    FontFields& fields = it->second;
    auto* font = fields.Font ? rtl::rememberedCast<TpgnFont>(fields.Font->GetObj(Obj)) : nullptr;
    if (!font)
        return false;
    if (!fields.Known) {
        for (const rtl::PropInfo* p : font->classInfo().Properties())
            if (!p->IsReadOnly() && p->IsStored(*font) &&
                ((rtl::isOrdinalKind(p->Kind) && p->Default) || p->Kind == rtl::PropKind::String))
                fields.Fields.push_back(p);
        fields.Known = true;
    }
    for (const rtl::PropInfo* p : fields.Fields) {
        if (p->Kind == rtl::PropKind::String)
            p->SetStr(*font, QString());
        else
            p->SetOrd(*font, *p->Default);
    }
    return true;
}

void TpgnXMLSerializer::ReadNewComponent(QStringView Attributes, TpgnComponent* Component)
{
    ObjectCasts casts(Component);
    bool ownFont = false;
    forEachAttribute(Attributes, [&](QStringView Name, QStringView Value) {
        if (!ownFont && showsOwnFont(Name, Value)) {
            ownFont = true;
            startFromWrittenDefaults(*Component);
        }
        ApplyAttribute(casts, Component, Name, Value);
    });
}

void TpgnXMLSerializer::XMLToObj(const QString& s, rtl::Persistent* Obj)
{
    if (!Obj)
        return;
    ObjectCasts casts(Obj);
    forEachAttribute(s, [&](QStringView Name, QStringView Value) { ApplyAttribute(casts, Obj, Name, Value); });
}

namespace {

// An attribute's text with its references resolved.
QString attributeText(QStringView RawValue)
{
    return indexIn(RawValue, u'&') >= 0 ? pgnXMLToStr(RawValue.toString()) : RawValue.toString();
}

} // namespace

void TpgnXMLSerializer::ApplyAttribute(ObjectCasts& Casts, rtl::Persistent* Obj, QStringView Name,
                                       QStringView RawValue)
{
    using rtl::PropKind;
    rtl::Persistent* target = Obj;
    QStringView name = Name;
    // Dotted names step into published object properties.
    for (qsizetype dot = indexIn(name, u'.'); dot >= 0; dot = indexIn(name, u'.')) {
        const rtl::PropInfo* p = target->classInfo().FindProperty(name.left(dot).toString());
        if (!p)
            break;
        const QStringView rest = name.mid(dot + 1);
        if (p->Kind == PropKind::StringList || p->Kind == PropKind::WideStrings) {
            if (!isAttribute(rest, QLatin1String("Text")))
                return;
            try {
                const QString value = attributeText(RawValue);
                if (p->Kind == PropKind::StringList) {
                    if (rtl::StringList* list = p->GetList(*target))
                        list->SetText(value);
                } else if (p->SetStr) {
                    p->SetStr(*target, value);
                }
            } catch (const rtl::Exception& e) {
                FErrors.Add(e.message());
            }
            return;
        }
        if (p->Kind != PropKind::SubObject && p->Kind != PropKind::Object && p->Kind != PropKind::Component)
            break;
        rtl::Persistent* next = p->GetObj(*target);
        if (!next)
            return; // nothing to step into: the attribute has no target
        target = next;
        name = rest;
    }

    try {
        if (name.size() == 1) {
            const QChar c = name[0];
            if (c == QLatin1Char('x') || c == QLatin1Char('u')) {
                if (auto* text = target == Obj ? Casts.Text() : dynamic_cast<IpgnTextObject*>(target)) {
                    QString value = attributeText(RawValue);
                    if (c == QLatin1Char('u') && FOldFormat)
                        value = fromOldFormUtf8(value);
                    text->SetText(value);
                }
            } else if (auto* comp = target == Obj ? Casts.Component() : dynamic_cast<TpgnComponent*>(target)) {
                if (c == QLatin1Char('l'))
                    comp->SetLeft(pgnStrToFloat(RawValue.toString()));
                else if (c == QLatin1Char('t'))
                    comp->SetTop(pgnStrToFloat(RawValue.toString()));
                else if (c == QLatin1Char('w'))
                    comp->SetWidth(pgnStrToFloat(RawValue.toString()));
                else if (c == QLatin1Char('h'))
                    comp->SetHeight(pgnStrToFloat(RawValue.toString()));
            }
            return;
        }
        if (isAttribute(name, QLatin1String("Text"))) {
            if (auto* text = target == Obj ? Casts.Text() : dynamic_cast<IpgnTextObject*>(target)) {
                QString value = attributeText(RawValue);
                if (FOldFormat)
                    value = fromOldFormUtf8(value);
                text->SetText(value);
                return;
            }
        }
    } catch (const rtl::Exception& e) {
        FErrors.Add(e.message());
        return;
    }
    if (isAttribute(name, QLatin1String("PropData"))) {
        ApplyPropData(target, Obj, RawValue.toString());
        return;
    }
    if (isAttribute(name, QLatin1String("Name")) && target == Obj && isReportObject(Obj))
        return;

    const rtl::PropInfo* p = target->classInfo().FindProperty(name.toString());
    if (!p || p->IsReadOnly())
        return;
    try {
        ApplyProperty(target, *p, RawValue.toString());
    } catch (const rtl::Exception& e) {
        FErrors.Add(e.message());
    }
}

void TpgnXMLSerializer::ApplyProperty(rtl::Persistent* Target, const rtl::PropInfo& p,
                                      const QString& RawValue)
{
    using rtl::PropKind;
    switch (p.Kind) {
    case PropKind::Integer:
    case PropKind::Char:
    case PropKind::Set: p.SetOrd(*Target, parseInteger(RawValue, false)); return;
    case PropKind::Int64: p.SetOrd(*Target, parseInteger(RawValue, true)); return;
    case PropKind::Enumeration: {
        const QString value = pgnXMLToStr(RawValue);
        const std::optional<int> ord = p.Enum->Parse(value);
        if (!ord)
            throw rtl::EConvertError(QStringLiteral("Invalid value '%1' of property %2 (%3)")
                                         .arg(value, p.Name, p.Enum->TypeName()));
        p.SetOrd(*Target, *ord);
        return;
    }
    case PropKind::Float32:
    case PropKind::Float64: p.SetFloat(*Target, pgnStrToFloat(RawValue)); return;
    case PropKind::String: p.SetStr(*Target, pgnXMLToStr(RawValue)); return;
    case PropKind::Variant: p.SetVariantText(*Target, pgnXMLToStr(RawValue)); return;
    case PropKind::Component: FFixups.push_back({Target, &p, pgnXMLToStr(RawValue)}); return;
    default: return;
    }
}

void TpgnXMLSerializer::ApplyPropData(rtl::Persistent* Target, rtl::Persistent* Obj, const QString& Hex)
{
    const QByteArray data = bytesOf(Hex);
    auto applyAll = [&](rtl::Persistent* to) {
        rtl::RecordReader reader(data);
        while (!reader.AtEnd())
            rtl::ReadDefinedProperty(*to, reader, FOwner);
    };
    try {
        applyAll(Target);
    } catch (const rtl::Exception&) {
        if (Target == Obj)
            return;
        try {
            applyAll(Obj);
        } catch (const rtl::Exception&) {
            // Problems in non-published data are ignored.
        }
    }
}

void TpgnXMLSerializer::ReadRootComponent(TpgnComponent* Root, TpgnXMLItem* XMLItem)
{
    std::unique_ptr<TpgnXMLDocument> doc;
    if (!XMLItem) {
        doc = std::make_unique<TpgnXMLDocument>();
        doc->LoadFromStream(*FStream);
        FOldFormat = doc->OldVersion();
        XMLItem = doc->Root();
        // The reader closes what is still open at the end of the data; the tree read so far is
        // kept, but the file is cut short and saving it would lose the rest. Cut before its root
        // element, it holds nothing to keep: the load fails.
        if (!doc->Complete()) {
            const QString cut = QStringLiteral("The file ends inside an element: it is cut short");
            if (!doc->HasRootElement())
                throw rtl::Exception(cut);
            FErrors.Add(cut);
        }
    }
    // A report is read only from a report's element: any other file (a prepared report, a style
    // sheet) would leave a report that is no file's content, named after that file, and saving it
    // would write a template over the file.
    if (isReportObject(Root) && !isReportElement(Root, XMLItem->Name()))
        throw rtl::Exception(QStringLiteral("Not a report template: its root element is %1").arg(XMLItem->Name()));
    if (!FOwner)
        FOwner = Root;

    std::vector<TpgnComponent*> loaded;
    try {
        Root->SetIsLoading(true);
        XMLToObj(XMLItem->Text(), Root);
        loaded.push_back(Root);
        ReadItem(XMLItem, Root, loaded);
        FixupReferences();
    } catch (...) {
        for (TpgnComponent* c : loaded)
            c->SetIsLoading(false);
        throw;
    }
    for (TpgnComponent* c : loaded) {
        c->SetIsLoading(false);
        if (!(c == Root && isReportObject(c)))
            c->Loaded();
    }
}

void TpgnXMLSerializer::ReadItem(TpgnXMLItem* Item, TpgnComponent* Root, std::vector<TpgnComponent*>& Loaded)
{
    // Without recursion; an element is read below the component of the level above it.
    struct Level
    {
        TpgnXMLItem* Item;
        TpgnComponent* Component;
        int Next;
    };
    std::vector<Level> stack{{Item, Root, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.Next >= top.Item->Count()) {
            stack.pop_back();
            continue;
        }
        TpgnXMLItem* child = top.Item->Items(top.Next++);
        TpgnComponent* const parent = top.Component;
        // Elements this deep are skipped with their subtrees: no report nests so deep, and a
        // deeper tree would be too deep for the recursive walks over components.
        if (stack.size() > static_cast<size_t>(MaxDepth)) {
            FErrors.Add(QStringLiteral("Components nested deeper than %1 levels are skipped").arg(MaxDepth));
            continue;
        }
        const bool inherited = child->Name().compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0;
        const rtl::ClassInfo* cls = nullptr;
        if (!inherited) {
            cls = rtl::findClass(child->Name());
            if (!cls || !cls->IsCreatable() || !cls->InheritsFrom(TpgnComponent::staticClassInfo())) {
                FErrors.Add(pgnResources().Get(QStringLiteral("xrCantFindClass")) + QLatin1Char(' ') +
                            child->Name());
                continue;
            }
        }
        TpgnComponent* c = nullptr;
        if (FOwner)
            c = dynamic_cast<TpgnComponent*>(FOwner->FindComponent(child->GetProp(QStringLiteral("Name"))));
        // An object read over one that exists (an inherited one) was written against it.
        const bool made = !c;
        if (made) {
            if (inherited)
                continue;
            c = dynamic_cast<TpgnComponent*>(cls->Create(parent));
            if (!c)
                continue;
        }
        c->SetIsLoading(true);
        if (made)
            ReadNewComponent(child->Text(), c);
        else
            XMLToObj(child->Text(), c);
        Loaded.push_back(c);
        stack.push_back({child, c, 0});
    }
}

void TpgnFixupItem::Set(rtl::Component* Target, rtl::StringList& Errors) const
{
    try {
        PropInfo->SetObj(*Obj, Target);
    } catch (const rtl::Exception& e) {
        Errors.Add(e.message());
    }
}

void TpgnXMLSerializer::FixupReferences()
{
    std::vector<TpgnFixupItem> fixups;
    fixups.swap(FFixups);
    for (const TpgnFixupItem& f : fixups)
        if (rtl::Component* c = pgnFindReference(FOwner, f.Value, f.PropInfo->Class))
            f.Set(c, FErrors);
}

TpgnComponent* TpgnXMLSerializer::ReadComponentStr(TpgnComponent* Root, const QString& s, bool DontFixup)
{
    return ReadComponentText(Root, s, DontFixup, nullptr);
}

TpgnComponent* TpgnXMLSerializer::ReadComponentStr(TpgnComponent* Root, const QString& s,
                                                   std::vector<TpgnFixupItem>& Pending)
{
    return ReadComponentText(Root, s, false, &Pending);
}

TpgnComponent* TpgnXMLSerializer::ReadComponentText(TpgnComponent* Root, const QString& s, bool DontFixup,
                                                    std::vector<TpgnFixupItem>* Pending)
{
    if (s.trimmed().isEmpty())
        return nullptr;
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    return ReadComponentOf(
        Root, blank < 0 ? s : s.left(blank),
        [&](TpgnComponent* c) {
            ReadNewComponent(blank < 0 ? QStringView() : QStringView(s).mid(blank + 1), c);
        },
        DontFixup, Pending);
}

TpgnXMLSerializer::ComponentText TpgnXMLSerializer::ParseComponentStr(const QString& s)
{
    ComponentText result;
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    result.ClassName = blank < 0 ? s : s.left(blank);
    if (blank >= 0)
        result.Whole = forEachAttribute(QStringView(s).mid(blank + 1), [&](QStringView Name, QStringView Value) {
            if (result.OwnFontFrom < 0 && showsOwnFont(Name, Value))
                result.OwnFontFrom = static_cast<int>(result.Attributes.size());
            result.Attributes.emplace_back(Name.toString(), Value.toString());
        });
    return result;
}

void TpgnXMLSerializer::PrepareAttributes(const ComponentText& Source, ObjectCasts& Casts, rtl::Persistent* Obj)
{
    using rtl::PropKind;
    using Ready = ComponentText::Ready;
    std::vector<ComponentText::Prepared> prepared(Source.Attributes.size());
    for (size_t i = 0; i < Source.Attributes.size(); ++i) {
        const auto& [name, value] = Source.Attributes[i];
        ComponentText::Prepared& a = prepared[i];
        // What ApplyAttribute does otherwise than set one property of the object itself is left
        // to it, as is any value that does not convert (so that its error is told each time).
        if (name.size() < 2 || name.contains(QLatin1Char('.')) || isAttribute(name, QLatin1String("PropData")) ||
            isAttribute(name, QLatin1String("Name")))
            continue;
        try {
            if (isAttribute(name, QLatin1String("Text"))) {
                if (Casts.Text()) {
                    a.Str = pgnXMLToStr(value);
                    if (FOldFormat)
                        a.Str = fromOldFormUtf8(a.Str);
                    a.How = Ready::String;
                }
                continue; // without a text object it may still be a property: read each time
            }
            const rtl::PropInfo* p = Obj->classInfo().FindProperty(name);
            if (!p || p->IsReadOnly()) {
                a.How = Ready::None;
                continue;
            }
            a.Prop = p;
            switch (p->Kind) {
            case PropKind::Integer:
            case PropKind::Char:
            case PropKind::Set:
            case PropKind::Int64:
                a.Ord = parseInteger(value, p->Kind == PropKind::Int64);
                a.How = Ready::Ord;
                break;
            case PropKind::Enumeration:
                if (const std::optional<int> ord = p->Enum->Parse(pgnXMLToStr(value))) {
                    a.Ord = *ord;
                    a.How = Ready::Ord;
                }
                break;
            case PropKind::Float32:
            case PropKind::Float64:
                a.Float = pgnStrToFloat(value);
                a.How = Ready::Float;
                break;
            case PropKind::String:
                a.Str = pgnXMLToStr(value);
                a.How = Ready::Str;
                break;
            default: break;
            }
        } catch (const rtl::Exception&) {
            a = ComponentText::Prepared();
        }
    }
    Source.PreparedAttributes = std::move(prepared);
    Source.PreparedFor = &Obj->classInfo();
    Source.PreparedOldFormat = FOldFormat;
}

TpgnComponent* TpgnXMLSerializer::ReadComponentStr(TpgnComponent* Root, const ComponentText& Source,
                                                   const QString& More)
{
    using Ready = ComponentText::Ready;
    // The reader captures two pointers, which the function object holds without an allocation
    // (one for every object of a rebuilt page otherwise).
    const std::pair<const ComponentText&, const QString&> input{Source, More};
    return ReadComponentOf(
        Root, Source.ClassName,
        [this, in = &input](TpgnComponent* c) {
            const ComponentText& source = in->first;
            ObjectCasts casts(c);
            const auto apply = [&](QStringView Name, QStringView Value) { ApplyAttribute(casts, c, Name, Value); };
            if (source.PreparedFor != &c->classInfo() || source.PreparedOldFormat != FOldFormat)
                PrepareAttributes(source, casts, c);
            for (size_t i = 0; i < source.Attributes.size(); ++i) {
                if (static_cast<int>(i) == source.OwnFontFrom)
                    startFromWrittenDefaults(*c);
                const ComponentText::Prepared& a = source.PreparedAttributes[i];
                try {
                    switch (a.How) {
                    case Ready::Text: apply(source.Attributes[i].first, source.Attributes[i].second); break;
                    case Ready::None: break;
                    case Ready::Ord: a.Prop->SetOrd(*c, a.Ord); break;
                    case Ready::Float: a.Prop->SetFloat(*c, a.Float); break;
                    case Ready::Str: a.Prop->SetStr(*c, a.Str); break;
                    case Ready::String: casts.Text()->SetText(a.Str); break;
                    }
                } catch (const rtl::Exception& e) {
                    FErrors.Add(e.message());
                }
            }
            // The printed object's differences are written against its template's font, as read.
            forEachAttribute(in->second, apply);
        },
        false);
}

TpgnComponent* TpgnXMLSerializer::ReadComponentOf(TpgnComponent* Root, const QString& ClassName,
                                                  const std::function<void(TpgnComponent*)>& Read,
                                                  bool DontFixup, std::vector<TpgnFixupItem>* Pending)
{
    FOwner = Root;
    const rtl::ClassInfo& cls = rtl::getClass(ClassName);
    if (!cls.InheritsFrom(TpgnComponent::staticClassInfo()))
        throw rtl::EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
    std::unique_ptr<rtl::Persistent> made(cls.Create(Root));
    auto* c = rtl::rememberedCast<TpgnComponent>(made.get());
    if (!c)
        throw rtl::EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
    c->SetIsLoading(true);
    try {
        Read(c);
        if (Pending) {
            Pending->insert(Pending->end(), FFixups.begin(), FFixups.end());
            FFixups.clear();
        } else if (DontFixup) {
            FFixups.clear();
        } else {
            FixupReferences();
        }
    } catch (...) {
        FFixups.clear();
        throw; // the unique_ptr frees the half-read component
    }
    made.release();
    c->SetIsLoading(false);
    if (!isReportObject(c))
        c->Loaded();
    return c;
}

void TpgnXMLSerializer::ReadPersistentStr(TpgnComponent* Root, rtl::Persistent* Obj, const QString& s)
{
    if (Root)
        FOwner = Root;
    XMLToObj(s, Obj);
    FixupReferences();
}

TpgnComponent* TpgnXMLSerializer::ReadComponent(TpgnComponent* Root)
{
    QString name;
    QString text;
    {
        TpgnXMLReader reader(*FStream);
        reader.SetOldFormat(FOldFormat);
        reader.ReadItem(name, text);
    } // the reader puts the stream after the tag it read
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (name.isEmpty())
        return nullptr;
    return ReadComponentStr(Root, name + QLatin1Char(' ') + text);
}

void TpgnXMLSerializer::CopyFixupList(std::vector<TpgnFixupItem>& FixList) const
{
    FixList.insert(FixList.end(), FFixups.begin(), FFixups.end());
}

void TpgnXMLSerializer::DropFixupsOf(const rtl::Collection& Collection)
{
    if (Collection.Count() == 0 || FFixups.empty())
        return;
    std::unordered_set<const rtl::Persistent*> items;
    for (int i = 0; i < Collection.Count(); ++i)
        items.insert(Collection.Items(i));
    std::erase_if(FFixups, [&items](const TpgnFixupItem& f) { return items.contains(f.Obj); });
}

// ---- collections ----

void pgnWriteCollection(const rtl::Collection& Collection, rtl::RecordWriter& Writer, TpgnComponent* Owner)
{
    // Only the list form exists here; the foreign format is never written.
    TpgnXMLSerializer serializer(nullptr);
    serializer.SetOwner(Owner);
    Writer.WriteListBegin();
    for (int i = 0; i < Collection.Count(); ++i) {
        Writer.WriteListBegin();
        Writer.WriteString(serializer.ObjToXML(Collection.Items(i), QString(), nullptr));
        Writer.WriteListEnd();
    }
    Writer.WriteListEnd();
}

void pgnReadCollection(rtl::Collection& Collection, rtl::RecordReader& Reader, TpgnComponent* Owner,
                       TpgnXMLSerializer* Serializer)
{
    if (Reader.NextValue() == rtl::vaCollection)
        throw rtl::EReadError(QStringLiteral("Unsupported collection format"));
    Reader.ReadListBegin();
    // A template may hold the same list twice: the items read first go, with what they named.
    if (Serializer)
        Serializer->DropFixupsOf(Collection);
    Collection.Clear();
    while (!Reader.EndOfList()) {
        Reader.ReadListBegin();
        rtl::CollectionItem* item = Collection.Add();
        pgnStartFromWrittenDefaults(*item);
        const QString text = Reader.ReadString();
        if (Serializer) {
            Serializer->XMLToObj(text, item);
        } else {
            TpgnXMLSerializer own(nullptr);
            own.ReadPersistentStr(Owner, item, text);
        }
        Reader.ReadListEnd();
    }
    Reader.ReadListEnd();
}
