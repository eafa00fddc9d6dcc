// The undo history and the object clipboard of the designer window.

#include "designer/controls/pgnDesgnCtrls.h"

#include "engine/pgnPictureCache.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnFMX.h"
#include "model/pgnXML.h"
#include "model/pgnXMLSerializer.h"
#include "objects/pgnDMPClass.h"
#include "rtl/BinaryRecords.h"
#include "rtl/Exception.h"
#include "rtl/Reflection.h"
#include "rtl/RememberedCast.h"

#include <QBuffer>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Picture objects of Root save their cache index (Flag false) or their bitmap (Flag true).
void setPictureFlag(TpgnComponent* Root, bool Flag)
{
    for (TpgnComponent* c : std::vector<TpgnComponent*>(Root->AllObjects()))
        if (auto* p = rtl::rememberedCast<TpgnPictureView>(c)) {
            p->SetIsPictureStored(Flag);
            p->SetIsImageIndexStored(!Flag);
        }
}

} // namespace

// ---- TpgnUndoBuffer ----

void TpgnUndoBuffer::Add(std::vector<QByteArray>& List, TpgnComponent* ReportComponent)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    setPictureFlag(ReportComponent, false);
    try {
        ReportComponent->SaveToStream(stream, true, false, false);
    } catch (...) {
        setPictureFlag(ReportComponent, true);
        throw;
    }
    setPictureFlag(ReportComponent, true);
    List.push_back(stream.data());
}

void TpgnUndoBuffer::AddUndo(TpgnComponent* ReportComponent)
{
    Add(FUndo, ReportComponent);
}

void TpgnUndoBuffer::AddRedo(TpgnComponent* ReportComponent)
{
    Add(FRedo, ReportComponent);
}

void TpgnUndoBuffer::AddRedoFromLast()
{
    if (FUndo.empty())
        throw rtl::EListError(QStringLiteral("List index out of bounds (-1)"));
    FRedo.push_back(FUndo.back());
}

void TpgnUndoBuffer::ReplaceLast(TpgnComponent* ReportComponent)
{
    if (FUndo.empty())
        throw rtl::EListError(QStringLiteral("List index out of bounds (-1)"));
    Add(FUndo, ReportComponent);
    FUndo.erase(FUndo.end() - 2);
}

void TpgnUndoBuffer::Load(const QByteArray& Snapshot, TpgnComponent* ReportComponent)
{
    QByteArray bytes = Snapshot;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    auto* report = dynamic_cast<TpgnReport*>(ReportComponent);
    if (report)
        report->SetReloading(true);
    try {
        ReportComponent->LoadFromStream(stream);
    } catch (...) {
        if (report)
            report->SetReloading(false);
        throw;
    }
    if (report)
        report->SetReloading(false);
    if (FPictureCache)
        for (TpgnComponent* c : std::vector<TpgnComponent*>(ReportComponent->AllObjects()))
            if (auto* p = rtl::rememberedCast<TpgnPictureView>(c))
                FPictureCache->GetPicture(p);
}

void TpgnUndoBuffer::GetUndo(TpgnComponent* ReportComponent)
{
    if (FUndo.size() < 2)
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(UndoCount() - 2));
    Load(FUndo[FUndo.size() - 2], ReportComponent);
    FUndo.pop_back();
}

void TpgnUndoBuffer::GetLast(TpgnComponent* ReportComponent)
{
    if (FUndo.empty())
        throw rtl::EListError(QStringLiteral("List index out of bounds (-1)"));
    Load(FUndo.back(), ReportComponent);
    FUndo.pop_back();
}

void TpgnUndoBuffer::GetRedo(TpgnComponent* ReportComponent)
{
    if (FRedo.empty())
        throw rtl::EListError(QStringLiteral("List index out of bounds (-1)"));
    Load(FRedo.back(), ReportComponent);
    FRedo.pop_back();
}

// ---- TpgnClipboard ----

namespace {

TpgnComponent* asComponent(IpgnReport* Report)
{
    return dynamic_cast<TpgnComponent*>(Report);
}

bool isIdentifier(const QString& S)
{
    if (S.isEmpty())
        return false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar ch = S[i];
        const bool letter = (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
                            (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch == QLatin1Char('_');
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// One element of the clipboard text, checked: a report object's class, its wanted name and the
// attribute text without the name.
struct ClipElement
{
    const rtl::ClassInfo* Class = nullptr;
    QString Name;
    QString Attributes;
};

[[noreturn]] void damaged()
{
    throw rtl::EReadError(QStringLiteral("Damaged clipboard text"));
}

bool isSpace(QChar Ch)
{
    return Ch == QLatin1Char(' ') || Ch == QLatin1Char('\t') || Ch == QLatin1Char('\r') || Ch == QLatin1Char('\n');
}

// The text after the marker line: elements "<Class Attr="value" .../>" with nothing but line
// breaks and blanks between them. Anything else raises before any object is made.
std::vector<ClipElement> readElements(const QString& S)
{
    auto nameChar = [](QChar Ch, bool First, bool Dotted) {
        const bool letter = (Ch >= QLatin1Char('a') && Ch <= QLatin1Char('z')) ||
                            (Ch >= QLatin1Char('A') && Ch <= QLatin1Char('Z')) || Ch == QLatin1Char('_');
        if (First)
            return letter;
        return letter || (Ch >= QLatin1Char('0') && Ch <= QLatin1Char('9')) || (Dotted && Ch == QLatin1Char('.'));
    };
    std::vector<ClipElement> result;
    const qsizetype n = S.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isSpace(S[i]))
            ++i;
        if (i == n)
            break;
        if (S[i] != QLatin1Char('<'))
            damaged();
        ++i;
        const qsizetype classStart = i;
        while (i < n && nameChar(S[i], i == classStart, false))
            ++i;
        if (i == classStart)
            damaged();
        ClipElement e;
        e.Class = &rtl::getClass(S.mid(classStart, i - classStart));
        bool closed = false;
        while (i < n) {
            if (S[i] == QLatin1Char('/')) {
                if (i + 1 < n && S[i + 1] == QLatin1Char('>')) {
                    i += 2;
                    closed = true;
                }
                break;
            }
            if (!isSpace(S[i]))
                damaged();
            while (i < n && isSpace(S[i]))
                ++i;
            if (i < n && S[i] == QLatin1Char('/'))
                continue;
            const qsizetype nameStart = i;
            while (i < n && nameChar(S[i], i == nameStart, true))
                ++i;
            if (i == nameStart || i + 1 >= n || S[i] != QLatin1Char('=') || S[i + 1] != QLatin1Char('"'))
                damaged();
            const QString attr = S.mid(nameStart, i - nameStart);
            const qsizetype valueStart = i + 2;
            const qsizetype valueEnd = S.indexOf(QLatin1Char('"'), valueStart);
            if (valueEnd < 0)
                damaged();
            if (attr.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                e.Name = pgnXMLToStr(S.mid(valueStart, valueEnd - valueStart));
            else
                e.Attributes += QLatin1Char(' ') + S.mid(nameStart, valueEnd + 1 - nameStart);
            i = valueEnd + 1;
        }
        if (!closed)
            damaged();
        if (!e.Class->InheritsFrom(TpgnReportComponent::staticClassInfo()) || !e.Class->IsCreatable())
            throw rtl::EReadError(QStringLiteral("%1 cannot be pasted").arg(e.Class->Name()));
        result.push_back(std::move(e));
    }
    return result;
}

// A second report title, summary, page header or footer, or column header or footer.
bool isSecondUniqueBand(TpgnComponent* C, TpgnPage* Page)
{
    static const rtl::ClassInfo* const unique[] = {
        &TpgnReportTitle::staticClassInfo(), &TpgnReportSummary::staticClassInfo(),
        &TpgnPageHeader::staticClassInfo(),  &TpgnPageFooter::staticClassInfo(),
        &TpgnColumnHeader::staticClassInfo(), &TpgnColumnFooter::staticClassInfo()};
    for (const rtl::ClassInfo* cls : unique) {
        if (!C->classInfo().InheritsFrom(*cls))
            continue;
        for (TpgnComponent* other : Page->Objects())
            if (other != C && other->classInfo().InheritsFrom(*cls))
                return true;
    }
    return false;
}

bool isDMPObject(TpgnComponent* C)
{
    return dynamic_cast<TpgnDMPMemoView*>(C) || dynamic_cast<TpgnDMPLineView*>(C) || dynamic_cast<TpgnDMPCommand*>(C);
}

bool canInsert(TpgnComponent* C, TpgnPage* Page)
{
    const bool control = dynamic_cast<TpgnDialogControl*>(C);
    const bool dialogComponent = dynamic_cast<TpgnDialogComponent*>(C);
    if (control && dynamic_cast<TpgnReportPage*>(Page))
        return false;
    if (!dialogComponent && !control && dynamic_cast<TpgnDialogPage*>(Page))
        return false;
    if (isDMPObject(C) && !dynamic_cast<TpgnDMPPage*>(Page))
        return false;
    if (!dynamic_cast<TpgnBand*>(C) && !isDMPObject(C) && dynamic_cast<TpgnDMPPage*>(Page))
        return false;
    if (!dynamic_cast<TpgnCustomLineView*>(C) && !dynamic_cast<TpgnCustomMemoView*>(C) &&
        !dynamic_cast<TpgnShapeView*>(C) && !dialogComponent && dynamic_cast<TpgnDataPage*>(Page))
        return false;
    return true;
}

// Own's attributes with Left and Top as Placed writes them (dropped where Placed has none).
QString withPlacement(const QString& Own, const QString& Placed)
{
    // Parsed as the attributes of a component text, behind a class name that is never read.
    const auto attributes = [](const QString& Text) {
        return TpgnXMLSerializer::ParseComponentStr(QStringLiteral("_") + Text).Attributes;
    };
    const auto isPlacement = [](const QString& Name) {
        return Name == QLatin1String("Left") || Name == QLatin1String("Top");
    };
    std::vector<std::pair<QString, QString>> placement;
    for (auto& attribute : attributes(Placed))
        if (isPlacement(attribute.first))
            placement.push_back(std::move(attribute));
    QString result;
    const auto append = [&](const std::pair<QString, QString>& A) {
        result += QLatin1Char(' ') + A.first + QStringLiteral("=\"") + A.second + QLatin1Char('"');
    };
    for (const auto& attribute : attributes(Own)) {
        if (!isPlacement(attribute.first)) {
            append(attribute);
            continue;
        }
        const auto at = std::find_if(placement.begin(), placement.end(),
                                     [&](const auto& P) { return P.first == attribute.first; });
        if (at != placement.end()) {
            append(*at);
            placement.erase(at);
        }
    }
    for (const auto& attribute : placement)
        append(attribute);
    return result;
}

// Sets each pasted object's references (References[i] of Pasted[i], which brought the name
// Brought[i]) once all have their names. A name that a pasted object brought denotes that object,
// so objects pasted together keep their links among them whatever names they got; any other name
// denotes the report's object as a load finds it, and nothing when that is one of the pasted
// objects under a name it did not bring, or when no object of the name and class is there.
void resolveReferences(TpgnComponent* Report, const std::vector<TpgnComponent*>& Pasted,
                       const std::vector<QString>& Brought,
                       const std::vector<std::vector<TpgnFixupItem>>& References)
{
    const auto target = [&](const TpgnFixupItem& F) -> rtl::Component* {
        const rtl::ClassInfo* cls = F.PropInfo->Class;
        for (size_t i = 0; i < Pasted.size(); ++i)
            if (Brought[i].compare(F.Value, Qt::CaseInsensitive) == 0 &&
                (!cls || Pasted[i]->InheritsFrom(*cls)))
                return Pasted[i];
        rtl::Component* found = pgnFindReference(Report, F.Value, cls);
        return std::find(Pasted.begin(), Pasted.end(), found) == Pasted.end() ? found : nullptr;
    };
    rtl::StringList errors;
    for (const std::vector<TpgnFixupItem>& references : References)
        for (const TpgnFixupItem& f : references)
            if (rtl::Component* c = target(f))
                f.Set(c, errors);
    Report->AddLoadErrors(errors);
}

// Sets the report's loading serializer for a scope, so that lists read from non-published data
// (a chart's series) leave their references with the serializer's own.
class LoadingThrough
{
public:
    LoadingThrough(TpgnComponent* Report, TpgnXMLSerializer* Serializer)
        : FReport(Report), FBefore(Report->LoadingSerializer())
    {
        FReport->SetLoadingSerializer(Serializer);
    }
    ~LoadingThrough() { FReport->SetLoadingSerializer(FBefore); }
    LoadingThrough(const LoadingThrough&) = delete;
    LoadingThrough& operator=(const LoadingThrough&) = delete;

private:
    TpgnComponent* FReport;
    TpgnXMLSerializer* FBefore;
};

} // namespace

bool TpgnClipboard::PasteAvailable() const
{
    try {
        return GetClipboard().startsWith(Marker);
    } catch (...) {
        return false;
    }
}

void TpgnClipboard::Copy()
{
    TpgnPage* page = FDesigner->Page();
    if (!page)
        return;
    const std::vector<TpgnComponent*>& selected = FDesigner->SelectedObjects();
    auto isSelected = [&](TpgnComponent* c) { return std::find(selected.begin(), selected.end(), c) != selected.end(); };
    double minLeft = 100000;
    double minTop = 100000;
    for (TpgnComponent* c : selected) {
        minLeft = std::min(minLeft, c->AbsLeft());
        minTop = std::min(minTop, c->AbsTop());
    }
    QString text = Marker + QStringLiteral("\n\r");
    // Each object's own attributes, as its saved template holds them (a picture with its bitmap,
    // references by name in its report), with the position of a detached copy moved against the
    // selection, which the class's setters place. Kept out of the report, the copy reads every
    // reference nil and sets none: set there, a subreport's page would give its back-link to it.
    auto write = [&](TpgnComponent* c) {
        std::unique_ptr<rtl::Persistent> made(c->classInfo().Create(nullptr));
        auto* temp = dynamic_cast<TpgnComponent*>(made.get());
        if (!temp)
            return;
        temp->Assign(c);
        temp->SetLeft(temp->Left() - minLeft);
        temp->SetTop(c->AbsTop() - minTop);
        TpgnXMLSerializer serializer(nullptr);
        serializer.SetOwner(c->Report());
        text += QLatin1Char('<') + c->ClassName() + QStringLiteral(" Name=\"") + pgnStrToXML(c->Name()) +
                QLatin1Char('"') + withPlacement(serializer.ObjToXML(c), serializer.ObjToXML(temp)) +
                QStringLiteral("/>");
    };
    for (TpgnComponent* c : std::vector<TpgnComponent*>(page->AllObjects())) {
        if (!isSelected(c))
            continue;
        write(c);
        if (dynamic_cast<TpgnBand*>(c) &&
            std::none_of(c->Objects().begin(), c->Objects().end(), isSelected))
            for (TpgnComponent* child : std::vector<TpgnComponent*>(c->Objects()))
                write(child);
    }
    SetClipboard(text);
}

void TpgnClipboard::Paste()
{
    const QString text = GetClipboard();
    if (!text.startsWith(Marker))
        return;
    TpgnPage* page = FDesigner->Page();
    TpgnComponent* report = asComponent(FDesigner->Report());
    if (!page || !report)
        return;
    qsizetype firstBreak = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const std::vector<ClipElement> elements =
        readElements(firstBreak < 0 ? QString() : text.mid(firstBreak));

    // Every element becomes an object before the page changes, so a failure leaves it as it was.
    // Its references wait until every pasted object has its name.
    std::vector<std::unique_ptr<TpgnComponent>> made;
    std::vector<std::vector<TpgnFixupItem>> references;
    {
        TpgnXMLSerializer serializer(nullptr);
        serializer.SetOwner(report);
        const LoadingThrough loading(report, &serializer);
        for (const ClipElement& e : elements) {
            references.emplace_back();
            TpgnComponent* c =
                serializer.ReadComponentStr(report, e.Class->Name() + e.Attributes, references.back());
            made.emplace_back(c);
            if (c)
                c->SetParent(nullptr);
            // The bitmap came with the text; the cache gives it this window's index (0 for none),
            // whatever index the text named.
            if (auto* picture = dynamic_cast<TpgnPictureView*>(c); picture && FPictureCache)
                FPictureCache->AddPicture(picture);
        }
        report->AddLoadErrors(serializer.Errors());
    }

    std::vector<TpgnComponent*>& selected = FDesigner->SelectedObjects();
    std::vector<TpgnComponent*>& objects = FDesigner->Objects();
    selected.clear();
    std::vector<TpgnComponent*> pasted;
    std::vector<QString> brought;                             // the name each pasted object brought
    std::vector<std::vector<TpgnFixupItem>> pastedReferences; // and its references
    for (size_t i = 0; i < made.size(); ++i) {
        TpgnComponent* c = made[i].get();
        if (!c || isSecondUniqueBand(c, page) || !canInsert(c, page))
            continue; // freed with the list
        made[i].release();
        pasted.push_back(c);
        brought.push_back(elements[i].Name);
        pastedReferences.push_back(std::move(references[i]));
        // The parent is the last band pasted before whose span holds the object's top.
        TpgnComponent* parent = page;
        if (!dynamic_cast<TpgnBand*>(c))
            for (auto it = pasted.rbegin(); it != pasted.rend(); ++it) {
                TpgnComponent* b = *it;
                if (dynamic_cast<TpgnBand*>(b) && b->Top() <= c->Top() && c->Top() < b->Top() + b->Height()) {
                    parent = b;
                    c->SetTop(c->Top() - b->Top());
                    break;
                }
            }
        c->SetParent(parent);
        const QString& wanted = elements[i].Name;
        rtl::Component* holder = FDesigner->IsPreviewDesigner() ? report->FindObject(wanted)
                                                                : report->FindComponent(wanted);
        bool named = false;
        if (isIdentifier(wanted) && (!holder || holder == c)) {
            try {
                c->SetName(wanted);
                named = true;
            } catch (const rtl::Exception&) {
            }
        }
        if (!named)
            c->CreateUniqueName();
        c->SetGroupIndex(0);
        objects.push_back(c);
        if (c->Parent() == page)
            selected.push_back(c);
    }
    resolveReferences(report, pasted, brought, pastedReferences);
    for (TpgnComponent* c : pasted)
        c->OnPaste();
    if (selected.empty())
        selected.push_back(page);
}
