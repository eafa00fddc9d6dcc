/*
 * Keeps a report's named styles and reads and writes them as XML. Each style item owns its font
 * and frame and copies into them when they are set. Names are unique within a list, ignoring case:
 * SetName enforces this and CreateUniqueName produces such names. The list reaches its report
 * through a link, and Apply sets each styled object's style name again so the object takes the
 * style's present values. Loading runs file, then stream, then XML document, then LoadFromXMLItem,
 * which parses each child's text into a new item and ends with Apply; saving takes the reverse
 * path.
 */
#include "model/pgnClassStyle.h"

#include "model/pgnFileIO.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/ObjectHandles.h"

#include <vector>

namespace {

// Every name match in this file goes through here, so "Style1" and "style1" count as the same
// name.
bool sameName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- TpgnStyleItem ----

const rtl::ClassInfo& TpgnStyleItem::staticClassInfo()
{
    // Colours cross as signed 32-bit values, as files hold them.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnStyleItem>(QStringLiteral("TpgnStyleItem"),
                                         &rtl::CollectionItem::staticClassInfo())
            .string(QStringLiteral("Name"), &TpgnStyleItem::Name, &TpgnStyleItem::SetName)
            .integer(
                QStringLiteral("Color"),
                [](const TpgnStyleItem& s) { return static_cast<qint32>(s.Color()); },
                &TpgnStyleItem::SetColor, QStringLiteral("TAlphaColor"))
            .def(0)
            .subObject(QStringLiteral("Font"), &TpgnStyleItem::Font, &TpgnStyleItem::SetFont,
                       TpgnFont::staticClassInfo())
            .subObject(QStringLiteral("Frame"), &TpgnStyleItem::Frame, &TpgnStyleItem::SetFrame,
                       TpgnFrame::staticClassInfo())
            .build();
    return info;
}

// The font and frame are made once and live as long as the item; the setters copy into them, so
// pointers returned by Font() and Frame() stay valid.
TpgnStyleItem::TpgnStyleItem() : FFont(std::make_unique<TpgnFont>()), FFrame(std::make_unique<TpgnFrame>()) {}

TpgnStyleItem::~TpgnStyleItem() = default;

void TpgnStyleItem::Assign(const rtl::Persistent* Source)
{
    const auto* other = dynamic_cast<const TpgnStyleItem*>(Source);
    if (!other) {
        rtl::CollectionItem::Assign(Source);
        return;
    }
    // The name goes first and through SetName, so a duplicate in this item's list raises before
    // colour, font or frame change.
    SetName(other->FName);
    FColor = other->FColor;
    FFont->Assign(other->FFont.get());
    FFrame->Assign(other->FFrame.get());
}

TpgnStyles* TpgnStyleItem::Styles() const
{
    return dynamic_cast<TpgnStyles*>(GetCollection());
}

void TpgnStyleItem::SetName(const QString& Value)
{
    // An item that is in no list skips the check; the loop skips the item itself, so renaming it
    // only by case passes.
    if (const rtl::Collection* list = GetCollection())
        for (int i = 0; i < list->Count(); ++i) {
            const auto* other = static_cast<const TpgnStyleItem*>(list->Items(i));
            if (other != this && sameName(other->FName, Value))
                throw rtl::Exception(pgnResources().Get(QStringLiteral("clDupName")));
        }
    FName = Value;
}

void TpgnStyleItem::SetFont(TpgnFont* Value)
{
    // A null value leaves the current font as it is.
    if (Value)
        FFont->Assign(Value);
}

void TpgnStyleItem::SetFrame(TpgnFrame* Value)
{
    if (Value)
        FFrame->Assign(Value);
}

void TpgnStyleItem::CreateUniqueName()
{
    const rtl::Collection* list = GetCollection();
    auto used = [list](const QString& Name) {
        if (list)
            for (int i = 0; i < list->Count(); ++i)
                if (sameName(static_cast<const TpgnStyleItem*>(list->Items(i))->FName, Name))
                    return true;
        return false;
    };
    // Finds the first free number by counting up, with the item's own name counted as used.
    // Example: the list holds "Style1" and "Style3", so n=1 is taken and n=2 gives "Style2".
    int n = 1;
    while (used(QStringLiteral("Style%1").arg(n)))
        ++n;
    FName = QStringLiteral("Style%1").arg(n);
}

// ---- TpgnStyles ----

const rtl::ClassInfo& TpgnStyles::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnStyles>(QStringLiteral("TpgnStyles"), &rtl::Collection::staticClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TpgnStyles; })
            .build();
    return info;
}

// The collection builds every new entry with this factory, so the casts in Add and Items always
// see a TpgnStyleItem.
TpgnStyles::TpgnStyles(TpgnComponent* AReport)
    : rtl::Collection([] { return std::make_unique<TpgnStyleItem>(); }), FReport(AReport)
{}

TpgnComponent* TpgnStyles::Report() const
{
    return FReport.Get();
}

TpgnStyleItem* TpgnStyles::Find(const QString& Name) const
{
    // A linear scan that returns the first match, ignoring case.
    for (int i = 0; i < Count(); ++i)
        if (sameName(Items(i)->Name(), Name))
            return Items(i);
    return nullptr;
}

void TpgnStyles::GetList(rtl::StringList& List) const
{
    List.Clear();
    for (int i = 0; i < Count(); ++i)
        List.Add(Items(i)->Name());
}

void TpgnStyles::Apply()
{
    TpgnComponent* report = Report();
    if (!report)
        return;
    // A copy: setting a style may change the report's object list.
    const std::vector<TpgnComponent*> objects = report->AllObjects();
    for (TpgnComponent* c : objects)
        if (auto* text = dynamic_cast<IpgnStyledObject*>(c)) {
            const QString style = text->Style();
            // A name that matches no style of the list is cleared; a matching name is set again so
            // the object picks up the style's values.
            text->SetStyle(Find(style) ? style : QString());
        }
}

void TpgnStyles::LoadFromXMLItem(TpgnXMLItem* Item, bool OldXMLFormat)
{
    // The list is emptied first, so a load replaces the styles rather than merging with them.
    Clear();
    TpgnXMLSerializer serializer(nullptr);
    serializer.SetOldFormat(OldXMLFormat);
    FName = Item->GetProp(QStringLiteral("Name"));
    for (int i = 0; i < Item->Count(); ++i) {
        TpgnXMLItem* child = Item->Items(i);
        // Children with any other name are skipped; the match ignores case.
        if (sameName(child->Name(), QStringLiteral("item"))) {
            TpgnStyleItem* style = Add();
            pgnStartFromWrittenDefaults(*style);
            serializer.XMLToObj(child->Text(), style);
        }
    }
    // Apply runs only after every item is read, so each object's style name is checked against the
    // complete new list.
    Apply();
}

void TpgnStyles::SaveToXMLItem(TpgnXMLItem* Item)
{
    Item->SetName(QStringLiteral("style"));
    Item->SetProp(QStringLiteral("Name"), FName);
    TpgnXMLSerializer serializer(nullptr);
    for (int i = 0; i < Count(); ++i) {
        // The writer puts the blank between the element name and its text itself.
        QString text = serializer.ObjToXML(Items(i));
        if (text.startsWith(QLatin1Char(' ')))
            text.remove(0, 1);
        Item->Add(QStringLiteral("item"))->SetText(text);
    }
}

void TpgnStyles::LoadFromStream(QIODevice& Stream)
{
    Clear();
    TpgnXMLDocument doc;
    doc.LoadFromStream(Stream);
    // If the root is not "style", the list stays empty after the Clear above.
    if (sameName(doc.Root()->Name(), QStringLiteral("style")))
        LoadFromXMLItem(doc.Root(), doc.OldVersion());
}

void TpgnStyles::SaveToStream(QIODevice& Stream)
{
    TpgnXMLDocument doc;
    doc.SetAutoIndent(true);
    SaveToXMLItem(doc.Root());
    doc.SaveToStream(Stream);
}

void TpgnStyles::LoadFromFile(const QString& FileName)
{
    // pgnReadFile opens the file and hands its stream to the stream loader.
    pgnReadFile(FileName, [this](QIODevice& Stream) { LoadFromStream(Stream); });
}

void TpgnStyles::SaveToFile(const QString& FileName)
{
    pgnWriteFile(FileName, [this](QIODevice& Stream) { SaveToStream(Stream); });
}
