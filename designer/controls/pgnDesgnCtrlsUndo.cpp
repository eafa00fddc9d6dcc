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

// One element of the clipboard text, checked: a report object's class, its wanted name, the
// attribute text without the name and the element it is nested in (-1 at the top).
struct ClipElement
{
    const rtl::ClassInfo* Class = nullptr;
    QString Name;
    QString Attributes;
    int Parent = -1;
};

[[noreturn]] void damaged()
{
    throw rtl::EReadError(QStringLiteral("Damaged clipboard text"));
}

bool isSpace(QChar Ch)
{
    return Ch == QLatin1Char(' ') || Ch == QLatin1Char('\t') || Ch == QLatin1Char('\r') || Ch == QLatin1Char('\n');
}

bool isPageClass(const rtl::ClassInfo& Class)
{
    return Class.InheritsFrom(TpgnReportPage::staticClassInfo());
}

// The text after the marker line: elements "<Class Attr="value" .../>" with nothing but line
// breaks and blanks between them. Elements hold others only where a subreport carries its page:
// "<TpgnSubreport ...>" holds one report page's element, which holds the page's objects, each
// object the elements of its children ("<Class ...>" ... "</Class>"). Anything else raises before
// any object is made.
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
    std::vector<bool> inPage;  // per element: it is a carried page or lies in one
    std::vector<int> open;     // the elements not closed yet, innermost last
    const qsizetype n = S.size();
    qsizetype i = 0;
    const auto className = [&] {
        const qsizetype start = i;
        while (i < n && nameChar(S[i], i == start, false))
            ++i;
        if (i == start)
            damaged();
        return S.mid(start, i - start);
    };
    for (;;) {
        while (i < n && isSpace(S[i]))
            ++i;
        if (i == n)
            break;
        if (S[i] != QLatin1Char('<'))
            damaged();
        ++i;
        if (i < n && S[i] == QLatin1Char('/')) {
            ++i;
            if (open.empty() || className() != result[static_cast<size_t>(open.back())].Class->Name() || i == n ||
                S[i] != QLatin1Char('>'))
                damaged();
            ++i;
            open.pop_back();
            continue;
        }
        ClipElement e;
        e.Class = &rtl::getClass(className());
        e.Parent = open.empty() ? -1 : open.back();
        bool closed = false;
        bool holds = false;
        while (i < n) {
            if (S[i] == QLatin1Char('>')) {
                ++i;
                holds = true;
                break;
            }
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
            if (i < n && (S[i] == QLatin1Char('/') || S[i] == QLatin1Char('>')))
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
        if (!closed && !holds)
            damaged();
        // A page only as the one a subreport carries; inside a page, report objects only.
        const ClipElement* parent = e.Parent < 0 ? nullptr : &result[static_cast<size_t>(e.Parent)];
        const bool carriedPage = parent && parent->Class->InheritsFrom(TpgnSubreport::staticClassInfo());
        const bool wanted = carriedPage ? isPageClass(*e.Class)
                                        : e.Class->InheritsFrom(TpgnReportComponent::staticClassInfo());
        if (!wanted || !e.Class->IsCreatable())
            throw rtl::EReadError(QStringLiteral("%1 cannot be pasted").arg(e.Class->Name()));
        if (carriedPage && e.Parent != static_cast<int>(result.size()) - 1)
            damaged(); // a subreport carries one page
        const bool inside = carriedPage || (parent && inPage[static_cast<size_t>(e.Parent)]);
        if (holds && !inside && !e.Class->InheritsFrom(TpgnSubreport::staticClassInfo()))
            damaged();
        if (holds)
            open.push_back(static_cast<int>(result.size()));
        inPage.push_back(inside);
        result.push_back(std::move(e));
    }
    if (!open.empty())
        damaged();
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

// A new page of the report's kind for a pasted subreport, named and set up as a new page is.
TpgnReportPage* newReportPage(TpgnComponent* Report)
{
    auto* report = dynamic_cast<TpgnReport*>(Report);
    TpgnReportPage* page = report && report->DotMatrixReport() ? new TpgnDMPPage(Report) : new TpgnReportPage(Report);
    page->CreateUniqueName();
    page->SetDefaults();
    return page;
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

// Writes the clipboard's elements. A subreport's element holds its page's, and the page's holds
// the page's objects, each in its parent's as a template nests them, with their own attributes:
// pasted, the subreport gets a page of its own with copies of what its page holds, also in
// another report. A page already being written (the page copied from, or one a subreport on it
// shows in turn) is not written again inside itself.
class ClipWriter
{
public:
    explicit ClipWriter(TpgnPage* From) : FPath{From} {}

    // C's element with Attributes; InPage: C lies on a carried page and brings its children.
    void Write(TpgnComponent* C, const QString& Attributes, bool InPage)
    {
        FText += QLatin1Char('<') + C->ClassName() + QStringLiteral(" Name=\"") + pgnStrToXML(C->Name()) +
                 QLatin1Char('"') + Attributes;
        std::vector<TpgnComponent*> inside;
        TpgnComponent* carried = nullptr;
        if (auto* sub = dynamic_cast<TpgnSubreport*>(C)) {
            auto* page = dynamic_cast<TpgnReportPage*>(sub->Page());
            if (page && std::find(FPath.begin(), FPath.end(), page) == FPath.end()) {
                carried = page;
                inside = {page};
            }
        } else if (InPage) {
            inside = C->Objects();
        }
        if (inside.empty()) {
            FText += QStringLiteral("/>");
            return;
        }
        FText += QLatin1Char('>');
        if (carried)
            FPath.push_back(carried);
        TpgnXMLSerializer serializer(nullptr);
        serializer.SetOwner(C->Report());
        for (TpgnComponent* c : inside)
            Write(c, serializer.ObjToXML(c), true);
        if (carried)
            FPath.pop_back();
        FText += QStringLiteral("</") + C->ClassName() + QLatin1Char('>');
    }

    const QString& Text() const { return FText; }

private:
    std::vector<TpgnComponent*> FPath;
    QString FText;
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
    ClipWriter writer(page);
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
        writer.Write(c, withPlacement(serializer.ObjToXML(c), serializer.ObjToXML(temp)), false);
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
    SetClipboard(Marker + QStringLiteral("\n\r") + writer.Text());
}

void TpgnClipboard::Paste(bool MakePages)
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
    std::vector<TpgnComponent*> placed(made.size());          // per element, its object once pasted
    std::vector<TpgnPage*> home(made.size());                 // and the page it is on (its own for a page)
    std::vector<TpgnComponent*> onPage;                       // the objects pasted onto the page shown
    std::vector<std::pair<TpgnSubreport*, TpgnReportPage*>> carried; // each subreport and the page it brought
    for (size_t i = 0; i < made.size(); ++i) {
        TpgnComponent* c = made[i].get();
        const int up = elements[i].Parent;
        if (!c || (up >= 0 && !placed[static_cast<size_t>(up)]))
            continue; // freed with the list, with what it holds
        auto* carriedPage = up >= 0 ? dynamic_cast<TpgnReportPage*>(c) : nullptr;
        TpgnPage* on = up < 0 ? page : home[static_cast<size_t>(up)];
        // A subreport is pasted with a page of its own, so only where a page may be made.
        if (!carriedPage && (isSecondUniqueBand(c, on) || !canInsert(c, on) ||
                             (!MakePages && dynamic_cast<TpgnSubreport*>(c))))
            continue;
        made[i].release();
        pasted.push_back(c);
        brought.push_back(elements[i].Name);
        pastedReferences.push_back(std::move(references[i]));
        TpgnComponent* parent = on;
        if (carriedPage) {
            parent = report;
            carried.emplace_back(static_cast<TpgnSubreport*>(placed[static_cast<size_t>(up)]), carriedPage);
        } else if (up >= 0) {
            parent = placed[static_cast<size_t>(up)];
        } else if (!dynamic_cast<TpgnBand*>(c)) {
            // The parent is the last band pasted before onto the page whose span holds the
            // object's top.
            for (auto it = onPage.rbegin(); it != onPage.rend(); ++it) {
                TpgnComponent* b = *it;
                if (dynamic_cast<TpgnBand*>(b) && b->Top() <= c->Top() && c->Top() < b->Top() + b->Height()) {
                    parent = b;
                    c->SetTop(c->Top() - b->Top());
                    break;
                }
            }
        }
        c->SetParent(parent);
        placed[i] = c;
        home[i] = carriedPage ? carriedPage : on;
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
        if (home[i] == page) {
            onPage.push_back(c);
            objects.push_back(c);
            if (c->Parent() == page)
                selected.push_back(c);
        }
    }
    // Every pasted subreport shows a page of its own: the one it brought, or a new one where the
    // text brought none; never the page its name in the text gives, which another one shows.
    for (TpgnComponent* c : pasted)
        if (auto* sub = dynamic_cast<TpgnSubreport*>(c);
            sub && std::none_of(carried.begin(), carried.end(), [&](const auto& C) { return C.first == sub; }))
            carried.emplace_back(sub, newReportPage(report));
    for (std::vector<TpgnFixupItem>& references : pastedReferences)
        std::erase_if(references, [](const TpgnFixupItem& F) {
            return dynamic_cast<TpgnSubreport*>(F.Obj) && F.PropInfo->Name == QLatin1String("Page");
        });
    resolveReferences(report, pasted, brought, pastedReferences);
    for (const auto& [sub, subPage] : carried)
        sub->SetPage(subPage);
    for (TpgnComponent* c : pasted)
        c->OnPaste();
    if (selected.empty())
        selected.push_back(page);
}
