#pragma once

// Writes objects as XML attribute text and component trees as XML items, by their published
// properties, and reads them back; component references are resolved after the whole tree is
// read. Also the collection values of non-published data (pgnWriteCollection, pgnReadCollection).
//
// Values in files: ordinals, colours and sets as signed 32-bit decimals (64-bit properties as
// 64-bit decimals), enumerations and booleans by identifier, floating values (date-times too, as
// the day count since 1899-12-30) by rtl::shortestFloatText, texts escaped with pgnStrToXML.

#include "model/pgnClass.h"
#include "model/pgnXML.h"
#include "rtl/Reflection.h"
#include "rtl/ReflectionCollection.h"
#include "rtl/StringList.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QIODevice;

// Asked for an ancestor object when a report component is written without one.
using TpgnGetAncestorEvent = std::function<void(const QString& ComponentName, rtl::Persistent*& Ancestor)>;

// A pending component reference: Obj's property PropInfo names the component Value.
struct TpgnFixupItem
{
    rtl::Persistent* Obj = nullptr;
    const rtl::PropInfo* PropInfo = nullptr;
    QString Value;

    // Sets the property to Target; the setter's refusal (rtl::Exception) is added to Errors.
    void Set(rtl::Component* Target, rtl::StringList& Errors) const;
};

class TpgnXMLSerializer
{
public:
    // Components nested deeper than this below the root are not read: each such element is
    // skipped with its subtree and reported once in Errors.
    static constexpr int MaxDepth = 1000;

    // Stream may be nullptr when only texts and given items are used.
    explicit TpgnXMLSerializer(QIODevice* Stream);
    ~TpgnXMLSerializer();
    TpgnXMLSerializer(const TpgnXMLSerializer&) = delete;
    TpgnXMLSerializer& operator=(const TpgnXMLSerializer&) = delete;

    // Attribute text of Obj, each attribute preceded by one blank, names prefixed with Add;
    // Ancestor may be nullptr. Empty for nullptr.
    QString ObjToXML(rtl::Persistent* Obj, const QString& Add = QString(),
                     rtl::Persistent* Ancestor = nullptr);
    // Applies an attribute text to Obj; failures of single attributes go to Errors.
    void XMLToObj(const QString& s, rtl::Persistent* Obj);

    // Reads a tree into Root from XMLItem, or from Stream when XMLItem is nullptr.
    void ReadRootComponent(TpgnComponent* Root, TpgnXMLItem* XMLItem = nullptr);
    // Writes Root (with SaveChildren its subtree) into XMLItem, or indented into Stream.
    void WriteRootComponent(TpgnComponent* Root, bool SaveChildren = true, TpgnXMLItem* XMLItem = nullptr,
                            bool Streaming = false);
    // "ClassName attributes": a new component owned by Root; nullptr for an all-blank text.
    // Raises rtl::EClassNotFound for a class that is not registered.
    TpgnComponent* ReadComponentStr(TpgnComponent* Root, const QString& s, bool DontFixup = false);
    // As ReadComponentStr, but the references read (with those of lists read from non-published
    // data through this serializer) are moved to Pending instead of being resolved: the caller
    // resolves them once every object they may name has its place and name.
    TpgnComponent* ReadComponentStr(TpgnComponent* Root, const QString& s,
                                    std::vector<TpgnFixupItem>& Pending);

    // The class name and attributes of a "ClassName attributes" text, read once for texts that
    // serve many components. Whole is false where the attributes stop before the text's end (a
    // broken attribute); such a text is only read in one piece with what follows it.
    struct ComponentText
    {
        QString ClassName;
        std::vector<std::pair<QString, QString>> Attributes;
        bool Whole = true;
        // The first attribute that shows the component's font to be its own (-1: none).
        int OwnFontFrom = -1;

        // Each attribute made ready on the first reading for a class: its property and its value
        // converted as the setter takes it, so that the texts are not read again for every
        // component. Kept here, not shared: a text is read by one thread at a time.
        enum class Ready
        {
            Text,   // read from the text each time (nested, single-letter, special or failing)
            None,   // no writable property of that name: nothing to apply
            Ord,    // SetOrd(Ord)
            Float,  // SetFloat(Float)
            Str,    // SetStr(Str)
            String, // the text object's SetText(Str)
        };
        struct Prepared
        {
            Ready How = Ready::Text;
            const rtl::PropInfo* Prop = nullptr;
            int64_t Ord = 0;
            double Float = 0;
            QString Str;
        };
        mutable std::vector<Prepared> PreparedAttributes;
        mutable const rtl::ClassInfo* PreparedFor = nullptr;
        mutable bool PreparedOldFormat = false;
    };
    static ComponentText ParseComponentStr(const QString& s);
    // ReadComponentStr of Source's text, a blank and More, for a Source that is Whole and names a
    // class.
    TpgnComponent* ReadComponentStr(TpgnComponent* Root, const ComponentText& Source, const QString& More);
    // Class name and ObjToXML(c) (no Name attribute).
    QString WriteComponentStr(TpgnComponent* c);
    // Applies an attribute text to any object and resolves its references at once.
    void ReadPersistentStr(TpgnComponent* Root, rtl::Persistent* Obj, const QString& s);
    // The next element of Stream as a new component owned by Root (nullptr at the end).
    TpgnComponent* ReadComponent(TpgnComponent* Root);
    // "<" + WriteComponentStr(c) in UTF-8 + "/>" to Stream.
    void WriteComponent(TpgnComponent* c);
    // Appends copies of the pending fix-ups.
    void CopyFixupList(std::vector<TpgnFixupItem>& FixList) const;
    // Forgets the pending fix-ups of Collection's items, which are about to be freed.
    void DropFixupsOf(const rtl::Collection& Collection);

    // Problems gathered while reading: sorted, each line once.
    rtl::StringList& Errors() { return FErrors; }
    TpgnComponent* Owner() const { return FOwner; }
    void SetOwner(TpgnComponent* Value) { FOwner = Value; }
    QIODevice* Stream() const { return FStream; }
    bool SerializeDefaultValues() const { return FSerializeDefaultValues; }
    void SetSerializeDefaultValues(bool Value) { FSerializeDefaultValues = Value; }
    bool OldFormat() const { return FOldFormat; }
    void SetOldFormat(bool Value) { FOldFormat = Value; }
    const TpgnGetAncestorEvent& OnGetAncestor() const { return FOnGetAncestor; }
    void SetOnGetAncestor(TpgnGetAncestorEvent Value) { FOnGetAncestor = std::move(Value); }

private:
    // ObjToXML and one property's attribute, appended to Out.
    void AppendObjXML(QString& Out, rtl::Persistent* Obj, const QString& Add, rtl::Persistent* Ancestor);
    void AppendPropXML(QString& Out, rtl::Persistent* Obj, const rtl::PropInfo& Prop, const QString& Add,
                       rtl::Persistent* Ancestor);
    // The object being read as a component and as a text object, each cast made on first need
    // and kept for its other attributes (an object has several, and each cast walks its classes).
    struct ObjectCasts
    {
        explicit ObjectCasts(rtl::Persistent* AObj) : Obj(AObj) {}
        TpgnComponent* Component();
        IpgnTextObject* Text();

    private:
        rtl::Persistent* Obj;
        bool FComponentKnown = false, FTextKnown = false;
        TpgnComponent* FComponent = nullptr;
        IpgnTextObject* FText = nullptr;
    };
    void ApplyAttribute(ObjectCasts& Obj, rtl::Persistent* Target, QStringView Name, QStringView RawValue);
    // Fills Source's prepared attributes for the class of Obj.
    void PrepareAttributes(const ComponentText& Source, ObjectCasts& Casts, rtl::Persistent* Obj);
    // Both ReadComponentStr: the text split into its class name and attributes.
    TpgnComponent* ReadComponentText(TpgnComponent* Root, const QString& s, bool DontFixup,
                                     std::vector<TpgnFixupItem>* Pending);
    // Creates a component of the class named ClassName owned by Root, lets Read apply its
    // attributes, then resolves references (unless DontFixup, or moves them to Pending when
    // given) and tells it it was loaded.
    TpgnComponent* ReadComponentOf(TpgnComponent* Root, const QString& ClassName,
                                   const std::function<void(TpgnComponent*)>& Read, bool DontFixup,
                                   std::vector<TpgnFixupItem>* Pending = nullptr);
    // Applies an attribute text to a component the reader has just made: its font starts from the
    // defaults where the text shows it to be its own.
    void ReadNewComponent(QStringView Attributes, TpgnComponent* Component);
    void ApplyProperty(rtl::Persistent* Target, const rtl::PropInfo& Prop, const QString& Value);
    void ApplyPropData(rtl::Persistent* Target, rtl::Persistent* Obj, const QString& Hex);
    void ReadItem(TpgnXMLItem* Item, TpgnComponent* Root, std::vector<TpgnComponent*>& Loaded);
    void WriteItem(TpgnComponent* c, TpgnXMLItem* Item, bool IsRoot, bool SaveChildren, bool Streaming);
    void FixupReferences();

    rtl::StringList FErrors;
    TpgnComponent* FOwner = nullptr;
    QIODevice* FStream = nullptr;
    bool FSerializeDefaultValues = false;
    bool FOldFormat = false;
    TpgnGetAncestorEvent FOnGetAncestor;
    std::vector<TpgnFixupItem> FFixups;
};

// Before an object made to be read (a new component, a collection item) takes its attributes: the
// fields of its published font, when it has one, go to what the writer compared them with (their
// declared defaults, the empty text), since fields equal to those were left out. False when the
// object publishes no font.
bool pgnStartFromWrittenDefaults(rtl::Persistent& Obj);

// The collection value of non-published data: a list holding, per item, a list with the item's
// attribute text (written by a serializer whose Owner is Owner).
void pgnWriteCollection(const rtl::Collection& Collection, rtl::RecordWriter& Writer, TpgnComponent* Owner);
// Replaces the collection's items by those of the next value. With Serializer (the one the report
// is loading with), references are resolved with the rest of the tree; otherwise at once.
// Raises rtl::EReadError for any other value (the foreign collection format, tag 14, included).
void pgnReadCollection(rtl::Collection& Collection, rtl::RecordReader& Reader, TpgnComponent* Owner,
                       TpgnXMLSerializer* Serializer = nullptr);
