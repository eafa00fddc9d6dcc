// The prepared-pages store: building, engine queries, editing, rebuilding and drawing pages.

#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesIntern.h"

#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "model/pgnXMLSerializer.h"
#include "platform/Canvas.h"
#include "rtl/Format.h"
#include "rtl/RememberedCast.h"
#include "rtl/Rounding.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Names of the prepared document's root elements: the page list, the anchors, the logical page
// numbers, the outline and the list that holds cut objects until they are pasted.
const QString kPreviewPages = QStringLiteral("previewpages");
const QString kAnchors = QStringLiteral("anchors");
const QString kLogicalPageNumbers = QStringLiteral("logicalpagenumbers");
const QString kOutline = QStringLiteral("outline");
const QString kCutted = QStringLiteral("cutted");

// Sizes beyond any paper (report pixels) are treated as damage, never converted to integers.
constexpr double kMaxPageExtent = 1e7;

// Always throws. Used where the answer depends on the running engine: an anchor's vertical
// position and the total page count.
[[noreturn]] void raiseNoEngine(const QString& What)
{
    throw rtl::Exception(QStringLiteral("The report has no band engine to answer %1").arg(What));
}

// A number in an attribute, either decimal separator; Default when missing or no number.
double floatProp(const TpgnXMLItem* Item, const QString& Name, double Default)
{
    // A comma is read as a decimal point, so "1,5" gives 1.5. Text that does not parse, or that
    // parses to infinity or NaN, gives Default.
    if (!Item->PropExists(Name))
        return Default;
    QString text = Item->GetProp(Name).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : Default;
}

// Any text that is not a whole integer, such as "2.5" or an empty value, gives Default.
int intPropOr(const TpgnXMLItem* Item, const QString& Name, int Default)
{
    bool ok = false;
    const int v = Item->GetProp(Name).trimmed().toInt(&ok);
    return ok ? v : Default;
}

// Only a PainterCanvas whose painter draws on a printer device counts. Every other canvas type is
// treated as a screen.
bool isPrinterCanvas(TCanvas& Canvas)
{
    auto* painterCanvas = dynamic_cast<platform::PainterCanvas*>(&Canvas);
    if (!painterCanvas)
        return false;
    const QPaintDevice* device = painterCanvas->Painter().device();
    return device && device->devType() == QInternal::Printer;
}

// A new object of Obj's class with Owner as owner (and parent); nullptr when the class cannot
// be made.
TpgnComponent* createLike(const TpgnComponent* Obj, rtl::Component* Owner)
{
    // The unique_ptr holds the new object until the cast succeeds. An object of a class that is
    // not a TpgnComponent is deleted rather than returned. On success, ownership passes to Owner,
    // or to the caller when Owner is null.
    std::unique_ptr<rtl::Persistent> made(Obj->classInfo().Create(Owner));
    auto* c = dynamic_cast<TpgnComponent*>(made.get());
    if (!c)
        return nullptr;
    made.release();
    return c;
}

// An rtl::Exception from SetName is swallowed, so a name clash never stops copying or rebuilding.
void setNameQuietly(TpgnComponent* Obj, const QString& Name)
{
    try {
        Obj->SetName(Name);
    } catch (const rtl::Exception&) {
        // A copy keeps its place without the name; names only serve look-ups.
    }
}

} // namespace

// ---- helpers shared with the file part ----

bool pgnIsFullFormPageName(const QString& Name)
{
    // Lengths first: a page reference ("page0") is asked about once per page and layout.
    const QLatin1String report("TpgnReportPage"), dmp("TpgnDMPPage");
    // "TpgnReportPage" has 14 characters and "TpgnDMPPage" has 11. A reference such as "page3"
    // fails both size tests without any string comparison. Both matches ignore case.
    return (Name.size() == report.size() && Name.compare(report, Qt::CaseInsensitive) == 0) ||
           (Name.size() == dmp.size() && Name.compare(dmp, Qt::CaseInsensitive) == 0);
}

// For the DMP name, the class must be registered and must inherit TpgnReportPage. Otherwise the
// result is nullptr, and BuildPage then gives up on that page.
const rtl::ClassInfo* pgnPreparedPageClass(const QString& Name)
{
    // Through the length test first: a page reference is asked about once per page on opening.
    if (!pgnIsFullFormPageName(Name))
        return nullptr;
    if (Name.compare(QLatin1String("TpgnReportPage"), Qt::CaseInsensitive) == 0)
        return &TpgnReportPage::staticClassInfo();
    const rtl::ClassInfo* cls = rtl::findClass(QStringLiteral("TpgnDMPPage"));
    return cls && cls->InheritsFrom(TpgnReportPage::staticClassInfo()) ? cls : nullptr;
}

// An unregistered name gives a null class, which counts as false.
bool pgnIsPageObjectClass(const rtl::ClassInfo* Cls)
{
    return Cls && (Cls->InheritsFrom(TpgnBand::staticClassInfo()) || Cls->InheritsFrom(TpgnView::staticClassInfo()));
}

// IsReference only says the name starts with "page". The index is -1 for a bare "page", for a
// non-digit anywhere after it, or for more than nine digits. Example: "Page12" gives IsReference
// true and 12; "pages" gives true and -1.
int pgnReferencePageIndex(const QString& Name, bool& IsReference)
{
    // "page" in any case (no other character folds to these letters), then up to nine digits.
    static constexpr char kLower[] = "page";
    IsReference = Name.size() >= 4;
    // The loop stops at the first character that does not match, because IsReference turns false.
    for (qsizetype i = 0; IsReference && i < 4; ++i)
        IsReference = (Name[i].unicode() | 0x20) == kLower[i] && Name[i].unicode() < 0x80;
    if (!IsReference)
        return -1;
    const qsizetype digits = Name.size() - 4;
    // Nine digits keep the value at most 999,999,999, below the int maximum of 2,147,483,647, so
    // the accumulation below cannot overflow.
    if (digits == 0 || digits > 9)
        return -1;
    int index = 0;
    for (qsizetype i = 4; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // Leading zeros are allowed: "page007" gives 7.
        index = index * 10 + (c - u'0');
    }
    return index;
}

// The page is created without an owner and belongs to the caller. An object of another class is
// deleted, and the result is nullptr.
std::unique_ptr<TpgnReportPage> pgnMakePage(const rtl::ClassInfo& Cls)
{
    std::unique_ptr<rtl::Persistent> made(Cls.Create(nullptr));
    auto* page = dynamic_cast<TpgnReportPage*>(made.get());
    if (!page)
        return nullptr;
    made.release();
    return std::unique_ptr<TpgnReportPage>(page);
}

// ---- construction ----

TpgnPreviewPages::TpgnPreviewPages(TpgnReport* AReport) : TpgnCustomPreviewPages(AReport), FReportRoot(AReport)
{
    // The outline keeps its entries in the same XML document as the pages.
    SetOutline(std::make_unique<TpgnOutline>(this, FXMLDoc));
    // Clear sets the same root name again after emptying the document.
    FXMLDoc.Root()->SetName(QStringLiteral("preparedreport"));
    // Saved files list where their swapped pages lie, so that opening one reads none of them.
    FXMLDoc.SetWriteSwapIndex(true);
    // An entry per page each, and the first page shown needs neither.
    FXMLDoc.SetLeftUnread({kLogicalPageNumbers, kOutline});
    // -1 means no current page, so the first AddPage moves to index 0.
    FCurPage = -1;
}

TpgnPreviewPages::~TpgnPreviewPages()
{
    // Cached pages and bitmaps are dropped before the source page copies and their stored texts.
    ClearCaches();
    ClearSourcePages();
}

// ---- small helpers ----

TpgnXMLItem* TpgnPreviewPages::PagesItem()
{
    // The page list is looked up on every call. The result is also kept in FPagesItem, which Clear
    // resets to null.
    FPagesItem = FXMLDoc.Root()->FindItem(kPreviewPages);
    return FPagesItem;
}

TpgnXMLItem* TpgnPreviewPages::RootList(const QString& Name)
{
    // The list is loaded before it is returned, because the constructor marks the outline and
    // logical page number lists to be left unread when a file is opened.
    TpgnXMLItem* item = FXMLDoc.Root()->FindItem(Name);
    FXMLDoc.LoadItem(item);
    return item;
}

TpgnXMLItem* TpgnPreviewPages::PageItem(int Index)
{
    TpgnXMLItem* pages = PagesItem();
    // Any index out of range, including FCurPage's -1, gives nullptr.
    return Index >= 0 && Index < pages->Count() ? pages->Items(Index) : nullptr;
}

bool TpgnPreviewPages::EngineRunning() const
{
    return FEngine && FEngine->Running();
}

bool TpgnPreviewPages::FinalPass() const
{
    // Without an engine the pages are as final as they get.
    return !FEngine || FEngine->FinalPass();
}

bool TpgnPreviewPages::DoublePass() const
{
    return FReportRoot && FReportRoot->EngineOptions()->DoublePass();
}

bool TpgnPreviewPages::UseFileCache() const
{
    return FReportRoot && FReportRoot->EngineOptions()->UseFileCache();
}

int TpgnPreviewPages::PagesInCache() const
{
    // Without a report, 50 pages (and 50 bitmaps) are cached.
    return FReportRoot ? FReportRoot->PreviewOptions()->PagesInCache() : 50;
}

int TpgnPreviewPages::SourceIndexOf(const TpgnComponent* Page) const
{
    // Linear search. AddSourcePage points each copy's OriginalComponent at its template page.
    // After Finish unlinks them, every page gives -1.
    for (size_t i = 0; i < FSourcePages.size(); ++i)
        if (FSourcePages[i]->OriginalComponent() == Page)
            return static_cast<int>(i);
    return -1;
}

TpgnReportPage* TpgnPreviewPages::SourcePages(int Index) const
{
    return Index >= 0 && Index < SourcePageCount() ? FSourcePages[static_cast<size_t>(Index)].get() : nullptr;
}

QString TpgnPreviewPages::SourceText(const TpgnComponent* Copy) const
{
    // An object that has no registered copy gives an empty text.
    const auto it = FSourceTexts.find(Copy);
    return it == FSourceTexts.end() ? QString() : it->second;
}

TpgnComponent* TpgnPreviewPages::GetObject(const QString& AliasName)
{
    return FDictionary.GetObject(AliasName);
}

// ---- clearing ----

void TpgnPreviewPages::ClearPageCache()
{
    // Drops the built pages without swapping their XML out, unlike ReleasePrintedPages.
    FPageCache.clear();
    FHitPage.reset();
    FHitIndex = -1;
}

void TpgnPreviewPages::ReleasePrintedPages()
{
    // Each cached page is evicted with FromSource set, so its XML is cleared when the document can
    // read it back from its source file.
    for (CacheEntry<TpgnReportPage>& entry : FPageCache)
        EvictPage(entry, true);
    ClearPageCache();
}

void TpgnPreviewPages::ClearPageBitmapCache()
{
    FPageBitmapCache.clear();
}

void TpgnPreviewPages::ClearCaches()
{
    ClearPageCache();
    ClearPageBitmapCache();
    // Stored build errors are dropped as well, so a page that failed is built again and reports
    // afresh.
    FPageErrors.clear();
}

QString TpgnPreviewPages::PageError(int Index)
{
    // Empty when the page built, or was never built, since the errors were last cleared.
    const auto found = FPageErrors.find(Index);
    return found == FPageErrors.end() ? QString() : found->second;
}

void TpgnPreviewPages::ClearSourcePages()
{
    FSourceTexts.clear();
    FSourcePages.clear();
}

void TpgnPreviewPages::Clear()
{
    // The generation counter is raised before anything is emptied.
    ++FGeneration; // loading clears first
    ClearCaches();
    ClearSourcePages();
    FXMLDoc.Clear();
    // The root's name is restored after the document is emptied, matching the constructor.
    FXMLDoc.Root()->SetName(QStringLiteral("preparedreport"));
    FXMLDoc.Root()->SetText(QString());
    Outline()->SetCurItem(nullptr);
    FPagesItem = nullptr;
    FDictionary.Clear();
    FPictureCache.Clear();
    FCurPage = -1;
    FXMLSize = 0;
    FLastY = 0;
    FFirstPageIndex = -1;
    FFirstObjectIndex = 0;
    FFirstOutlineIndex = 0;
    FLogicalPageN = 0;
    FFileName.clear();
}

void TpgnPreviewPages::Initialize()
{
    // Without a report there are no options to read and no progress to report.
    if (!FReportRoot)
        return;
    FPictureCache.SetUseFileCache(FReportRoot->PreviewOptions()->PictureCacheInFile());
    FPictureCache.SetTempDir(FReportRoot->EngineOptions()->TempDir());
    FReportRoot->InternalOnProgressStart(ptRunning);
}

void TpgnPreviewPages::Finish()
{
    FLastY = 0;
    ClearCaches();
    // Source copies lose their link to the templates. After this, SourceIndexOf finds no page and
    // AddPage names new pages "page-1".
    for (auto& page : FSourcePages)
        page->SetOriginalComponent(nullptr);
    if (FReportRoot)
        FReportRoot->InternalOnProgressStop(ptRunning);
}

// ---- building ----

int TpgnPreviewPages::GetCount()
{
    return PagesItem()->Count();
}

TpgnXMLItem* TpgnPreviewPages::CurXMLPage()
{
    return PageItem(FCurPage);
}

int TpgnPreviewPages::GetCurPosition()
{
    // Counts the top-level objects of the current page, or 0 when there is none.
    TpgnXMLItem* page = CurXMLPage();
    return page ? page->Count() : 0;
}

void TpgnPreviewPages::RegisterCopy(TpgnComponent* Template, TpgnComponent* Copy, int SourceIndex)
{
    // Template and copy point at each other, so a printed object can find its copy and a copy its
    // template.
    Copy->SetOriginalComponent(Template);
    Template->SetOriginalComponent(Copy);
    // The alias prefix is "b" for any band, otherwise the lowercased first letter of the class
    // base name, and "o" when that is empty.
    QString base;
    if (dynamic_cast<TpgnBand*>(Copy))
        base = QStringLiteral("b");
    else
        base = Copy->BaseName().left(1).toLower();
    if (base.isEmpty())
        base = QStringLiteral("o");
    // The dictionary key is "Page<source index>.<copy name>", for example "Page0.Memo1". AddUnique
    // returns the alias to write into pages.
    const QString alias =
        FDictionary.AddUnique(base, QStringLiteral("Page") + QString::number(SourceIndex) + u'.' + Copy->Name(), Copy);
    // Copies of text views lose their dataset and field, so the stored source text carries no data
    // binding.
    if (dynamic_cast<IpgnTextObject*>(Copy)) {
        if (auto* view = dynamic_cast<TpgnView*>(Copy)) {
            view->SetDataSet(nullptr);
            view->SetDataField(QString());
        }
    }
    // For csDefaultDiff objects only the class name is stored, because AddObject then writes their
    // full difference. Other objects store their whole serialized form as the base for later
    // diffs.
    if (Copy->pgComponentStyle().Contains(csDefaultDiff)) {
        FSourceTexts[Copy] = Copy->ClassName();
    } else {
        TpgnXMLSerializer serializer(nullptr);
        FSourceTexts[Copy] = serializer.WriteComponentStr(Copy);
    }
    // Both objects get the alias, so AddObject can write it for the printed object.
    Template->SetAliasName(alias);
    Copy->SetAliasName(alias);
}

void TpgnPreviewPages::AddSourcePage(TpgnReportPage* Page)
{
    if (!Page)
        return;
    // The page is copied without an owner and belongs to FSourcePages once stored.
    std::unique_ptr<TpgnReportPage> pageCopy(dynamic_cast<TpgnReportPage*>(createLike(Page, nullptr)));
    if (!pageCopy)
        return;
    pageCopy->Assign(Page);
    setNameQuietly(pageCopy.get(), Page->Name());

    // Depth first, the page's objects in order; each is copied under the copy of its parent.
    struct Record
    {
        TpgnComponent* Template;
        TpgnComponent* Copy;
    };
    std::vector<Record> records;
    struct Pending
    {
        TpgnComponent* Template;
        TpgnComponent* ParentCopy;
    };
    std::vector<Pending> pending;
    // Children are pushed in reverse, so popping from the back visits them in their original
    // order, depth first.
    const auto pushChildren = [&](TpgnComponent* Template, TpgnComponent* Copy) {
        const auto& children = Template->Objects();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, Copy});
    };
    pushChildren(Page, pageCopy.get());
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        TpgnComponent* copy = nullptr;
        // Only objects with csPreviewVisible are copied, and only when their parent was copied. A
        // skipped object leaves its whole subtree uncopied, because its children get a null
        // ParentCopy.
        if (p.ParentCopy && p.Template->pgComponentStyle().Contains(csPreviewVisible)) {
            copy = createLike(p.Template, p.ParentCopy);
            if (copy) {
                copy->Assign(p.Template);
                // Picture copies hold no image. BuildObjects fills pictures from FPictureCache
                // instead.
                if (auto* picture = dynamic_cast<TpgnPictureView*>(copy))
                    picture->SetPicture(nullptr);
                setNameQuietly(copy, p.Template->Name());
            }
        }
        // Skipped templates are recorded too, with a null copy, so that they are handled in the
        // loop below.
        records.push_back({p.Template, copy});
        pushChildren(p.Template, copy);
    }

    pageCopy->SetOriginalComponent(Page);
    // The page is stored before registering, so index is the position of this new source page.
    FSourcePages.push_back(std::move(pageCopy));
    const int index = SourcePageCount() - 1;
    for (const Record& r : records) {
        if (!r.Copy)
            r.Template->AddSourceObjects();
        else
            RegisterCopy(r.Template, r.Copy, index);
    }
}

void TpgnPreviewPages::AddToSourcePage(TpgnComponent* Obj)
{
    if (!Obj || FSourcePages.empty())
        return;
    // Objects are always added to the most recently added source page.
    TpgnReportPage* page = FSourcePages.back().get();
    TpgnComponent* copy = createLike(Obj, page);
    if (!copy)
        return;
    copy->Assign(Obj);
    // A unique name keeps the dictionary key apart from other copies on that page.
    copy->CreateUniqueName();
    RegisterCopy(Obj, copy, SourcePageCount() - 1);
}

void TpgnPreviewPages::SwapPages()
{
    // Pages are only swapped to a file with the file cache on, and only once the estimated size
    // passes MaxMemSize megabytes.
    if (!UseFileCache() || !FReportRoot)
        return;
    // The product is taken in 64 bits: for example, 4096 × 1048576 would overflow an int.
    if (FXMLSize <= static_cast<qint64>(FReportRoot->EngineOptions()->MaxMemSize()) * 1048576)
        return;
    TpgnXMLItem* pages = PagesItem();
    // Starts at the second-to-last page, so the current page stays loaded. It stops at the first
    // page already unloaded, since those before it went out on an earlier swap.
    for (int i = pages->Count() - 2; i >= 0; --i) {
        TpgnXMLItem* item = pages->Items(i);
        if (item->Unloadable() && !item->Loaded())
            break;
        FXMLDoc.UnloadItem(item);
    }
    // The size estimate starts again from zero after each swap.
    FXMLSize = 0;
}

void TpgnPreviewPages::AddPage(TpgnReportPage* Page)
{
    TpgnXMLItem* pages = PagesItem();
    SwapPages();
    ++FCurPage;
    // A new page is appended when the pass has run past the existing pages or the next page is set
    // to be added. Otherwise the current index just moves onto a page that is already there.
    if (pages->Count() <= FCurPage || FAddPageAction == apAdd) {
        // The page is named after its source page, for example "page0". Its objects are stored as
        // differences against that page's copies.
        TpgnXMLItem* item = pages->Add(QStringLiteral("page") + QString::number(SourceIndexOf(Page)));
        // The first two pages are never marked unloadable. Only the third page and later ones can
        // be swapped out.
        if (pages->Count() > 2)
            item->SetUnloadable(true);
        if (FReportRoot)
            FReportRoot->InternalOnProgress(ptRunning, FCurPage + 1);
        FAddPageAction = apWriteOver;
        // After appending, the current page is always the last one.
        FCurPage = pages->Count() - 1;
        IncLogicalPageNumber();
    }
}

void TpgnPreviewPages::AddObject(TpgnComponent* Obj)
{
    // Does nothing without an object or a current page. The page is loaded first, because it may
    // have been swapped out.
    TpgnXMLItem* page = CurXMLPage();
    if (!Obj || !page)
        return;
    FXMLDoc.LoadItem(page);
    const bool fullForm = pgnIsFullFormPageName(page->Name());
    const bool finalPass = FinalPass();
    struct Pending
    {
        TpgnComponent* Obj;
        TpgnXMLItem* Parent;
    };
    std::vector<Pending> pending{{Obj, page}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        TpgnComponent* obj = p.Obj;
        // A hidden object, or one without csPreviewVisible, is skipped together with all its
        // children.
        if (!obj->Visible() || !obj->pgComponentStyle().Contains(csPreviewVisible))
            continue;
        TpgnXMLItem* item = p.Parent->Add();
        TpgnComponent* original = obj->OriginalComponent();
        QString name;
        QString text;
        // Objects without a copy, and all objects on a full-form page, are written under their
        // class name with their full difference from defaults.
        if (!original || fullForm) {
            name = obj->ClassName();
            text = obj->AllDiff(nullptr);
        } else {
            name = obj->AliasName();
            // Otherwise the alias is written with a difference against the copy: an internal
            // difference before the final pass, the full difference for csDefaultDiff objects, and
            // a plain difference otherwise.
            if (!finalPass)
                text = obj->InternalDiff(original);
            else if (obj->pgComponentStyle().Contains(csDefaultDiff))
                text = obj->AllDiff(original);
            else
                text = obj->Diff(original);
        }
        // A rough memory estimate used by SwapPages. It adds the characters of name and text to
        // the item size plus 16. For example, 3 + 40 characters add 59 plus sizeof(TpgnXMLItem).
        FXMLSize += name.size() + text.size() + static_cast<qint64>(sizeof(TpgnXMLItem)) + 16;
        item->SetName(name);
        item->SetText(text);
        const auto& children = obj->Objects();
        // Children go on the stack in reverse, so each one is written under its parent's new item
        // in its original order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, item});
    }
}

void TpgnPreviewPages::AddPicture(TpgnPictureView* Picture)
{
    FPictureCache.AddPicture(Picture);
}

// ---- passes ----

void TpgnPreviewPages::BeginPass()
{
    // Remembers where this pass starts: the last existing page, how many objects it holds and how
    // long the outline is. ClearFirstPassPages cuts back to exactly this point.
    FFirstPageIndex = GetCount() - 1;
    if (FFirstPageIndex >= 0) {
        TpgnXMLItem* last = PageItem(FFirstPageIndex);
        FXMLDoc.LoadItem(last);
        FFirstObjectIndex = last->Count();
        FFirstOutlineIndex = RootList(kOutline)->Count();
    }
    ResetLogicalPageNumber();
}

void TpgnPreviewPages::ClearFirstPassPages()
{
    TpgnXMLItem* root = FXMLDoc.Root();
    // With no page before the pass, every root list except the anchors and the logical page
    // numbers is emptied. Those two survive for the next pass to read.
    if (FFirstPageIndex == -1) {
        for (int i = 0; i < root->Count(); ++i) {
            TpgnXMLItem* child = root->Items(i);
            if (child->Name().compare(kAnchors, Qt::CaseInsensitive) != 0 &&
                child->Name().compare(kLogicalPageNumbers, Qt::CaseInsensitive) != 0)
                child->Clear();
        }
    } else {
        TpgnXMLItem* pages = PagesItem();
        if (TpgnXMLItem* page = PageItem(FFirstPageIndex)) {
            FXMLDoc.LoadItem(page);
            // Only objects added to the starting page after BeginPass are removed. A negative
            // start counts as zero.
            while (page->Count() > std::max(FFirstObjectIndex, 0))
                delete page->Items(page->Count() - 1);
        }
        while (pages->Count() > FFirstPageIndex + 1)
            delete pages->Items(pages->Count() - 1);
        TpgnXMLItem* outline = RootList(kOutline);
        while (outline->Count() > std::max(FFirstOutlineIndex, 0))
            delete outline->Items(outline->Count() - 1);
    }
    Outline()->SetCurItem(nullptr);
    ClearCaches();
    ResetLogicalPageNumber();
    // The next AddPage moves one past this index. That index lies beyond the trimmed list, so a
    // fresh page is appended.
    FCurPage = FFirstPageIndex;
    FXMLSize = 0;
}

// ---- anchors ----

void TpgnPreviewPages::AddAnchor(const QString& Text)
{
    if (!FEngine)
        raiseNoEngine(QStringLiteral("an anchor's position"));
    // The page is stored 0-based. The top is the engine's current Y, rounded half to even, so 12.5
    // gives 12 and 13.5 gives 14.
    TpgnXMLItem* item = FXMLDoc.Root()->FindItem(kAnchors)->Add(QStringLiteral("item"));
    item->SetText(QLatin1String("text=\"") + pgnStrToXML(Text) + QLatin1String("\" page=\"") +
                  QString::number(FCurPage) + QLatin1String("\" top=\"") +
                  QString::number(static_cast<qint64>(rtl::roundHalfEven(FEngine->CurY()))) + QLatin1Char('"'));
}

TpgnXMLItem* TpgnPreviewPages::FindAnchor(const QString& Text)
{
    TpgnXMLItem* anchors = FXMLDoc.Root()->FindItem(kAnchors);
    // The search runs from the newest anchor, so the last anchor added with a text wins. Texts are
    // compared ignoring case.
    for (int i = anchors->Count() - 1; i >= 0; --i) {
        TpgnXMLItem* item = anchors->Items(i);
        if (item->GetProp(QStringLiteral("text")).compare(Text, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

int TpgnPreviewPages::GetAnchorPage(const QString& Text)
{
    TpgnXMLItem* item = FindAnchor(Text);
    // The result is 1-based: a stored page 4 gives 5. An unknown anchor gives page 1.
    return item ? intPropOr(item, QStringLiteral("page"), 0) + 1 : 1;
}

int TpgnPreviewPages::GetAnchorCurPosition()
{
    // Gives -1 when there are no anchors.
    return FXMLDoc.Root()->FindItem(kAnchors)->Count() - 1;
}

void TpgnPreviewPages::ShiftAnchors(int From, int NewTop)
{
    TpgnXMLItem* anchors = FXMLDoc.Root()->FindItem(kAnchors);
    // Only anchors after From are moved. A From whose next index lies outside the list does
    // nothing.
    if (From + 1 < 0 || From + 1 >= anchors->Count())
        return;
    // The delta puts the first moved anchor at NewTop and keeps the rest at the same distance.
    // Example: first top 700, NewTop 50, delta -650; a later top of 760 becomes 110, and each
    // moves one page on.
    const int delta = NewTop - intPropOr(anchors->Items(From + 1), QStringLiteral("top"), 0);
    for (int i = From + 1; i < anchors->Count(); ++i) {
        TpgnXMLItem* item = anchors->Items(i);
        item->SetProp(QStringLiteral("page"), QString::number(intPropOr(item, QStringLiteral("page"), 0) + 1));
        item->SetProp(QStringLiteral("top"), QString::number(intPropOr(item, QStringLiteral("top"), 0) + delta));
    }
}

// ---- logical page numbers ----

void TpgnPreviewPages::IncLogicalPageNumber()
{
    // On the final pass of a double pass, the numbers written by the first pass are kept
    // unchanged.
    if (DoublePass() && FinalPass())
        return;
    ++FLogicalPageN;
    // Each appended page gets one entry holding its number within the current group.
    RootList(kLogicalPageNumbers)
        ->Add(QStringLiteral("page"))
        ->SetText(QLatin1String("n=\"") + QString::number(FLogicalPageN) + QLatin1Char('"'));
}

void TpgnPreviewPages::ResetLogicalPageNumber()
{
    if (DoublePass() && FinalPass())
        return;
    TpgnXMLItem* numbers = RootList(kLogicalPageNumbers);
    // Walks back from the current page, writing the group's total into "t", until it reaches the
    // entry numbered 1 that opened the group. Pages numbered 1, 2, 3 each get t=3.
    for (int i = FCurPage; i > FFirstPageIndex; --i) {
        if (i < 0 || i >= numbers->Count())
            continue;
        TpgnXMLItem* item = numbers->Items(i);
        item->SetProp(QStringLiteral("t"), QString::number(FLogicalPageN));
        if (item->GetProp(QStringLiteral("n")) == QLatin1String("1"))
            break;
    }
    // The counter starts again for the next group.
    FLogicalPageN = 0;
}

int TpgnPreviewPages::GetLogicalPageNo()
{
    TpgnXMLItem* numbers = RootList(kLogicalPageNumbers);
    if (FCurPage < 0 || FCurPage >= numbers->Count())
        return FCurPage - FFirstPage + 1;
    return intPropOr(numbers->Items(FCurPage), QStringLiteral("n"), 0);
}

int TpgnPreviewPages::GetLogicalTotalPages()
{
    TpgnXMLItem* numbers = RootList(kLogicalPageNumbers);
    if (FCurPage >= 0 && FCurPage < numbers->Count())
        return intPropOr(numbers->Items(FCurPage), QStringLiteral("t"), 0);
    if (!FEngine)
        raiseNoEngine(QStringLiteral("TotalPages"));
    // Without an entry, the engine's total, counted from FFirstPage, is used instead.
    return FEngine->TotalPages() - FFirstPage;
}

// ---- cut and paste ----

void TpgnPreviewPages::CutObjects(int APosition)
{
    TpgnXMLItem* page = CurXMLPage();
    if (!page)
        return;
    FXMLDoc.LoadItem(page);
    TpgnXMLItem* cutted = FXMLDoc.Root()->FindItem(kCutted);
    // A negative position cuts every object on the page.
    const int from = std::max(APosition, 0);
    // Items are always taken at index from, so each next object moves into that place until the
    // page holds only the first from objects.
    while (page->Count() > from)
        cutted->AddItem(page->Items(from));
}

void TpgnPreviewPages::PasteObjects(double X, double Y)
{
    TpgnXMLItem* root = FXMLDoc.Root();
    const int at = root->Find(kCutted);
    if (at < 0)
        return;
    TpgnXMLItem* cutted = root->Items(at);
    TpgnXMLItem* page = CurXMLPage();
    // The offset places the first cut item's left and top at X, Y, and every other item keeps its
    // distance from it. Example: first at l=10, t=20, pasted at 30, 100 gives dx=20 and dy=80, so
    // l=15 becomes 35.
    if (cutted->Count() > 0 && page) {
        FXMLDoc.LoadItem(page);
        const TpgnXMLItem* first = cutted->Items(0);
        const double dx = X - floatProp(first, QStringLiteral("l"), 0);
        const double dy = Y - floatProp(first, QStringLiteral("t"), 0);
        while (cutted->Count() > 0) {
            TpgnXMLItem* item = cutted->Items(0);
            item->SetProp(QStringLiteral("l"), rtl::FloatToStr(floatProp(item, QStringLiteral("l"), 0) + dx));
            item->SetProp(QStringLiteral("t"), rtl::FloatToStr(floatProp(item, QStringLiteral("t"), 0) + dy));
            page->AddItem(item);
        }
    }
    // The cut list is deleted even when nothing could be pasted, so its objects are dropped.
    delete cutted;
}

// ---- engine queries ----

bool TpgnPreviewPages::BandExists(TpgnBand* Band)
{
    TpgnXMLItem* page = CurXMLPage();
    if (!page || !Band)
        return false;
    FXMLDoc.LoadItem(page);
    // Any page footer already on the page answers for a page footer band, and likewise for column
    // footers. Only top-level objects are examined.
    const bool pageFooter = dynamic_cast<TpgnPageFooter*>(Band) != nullptr;
    const bool columnFooter = dynamic_cast<TpgnColumnFooter*>(Band) != nullptr;
    for (int i = 0; i < page->Count(); ++i) {
        TpgnComponent* copy = FDictionary.GetObject(page->Items(i)->Name());
        if (!copy)
            continue;
        if (copy->OriginalComponent() == Band)
            return true;
        if (pageFooter && dynamic_cast<TpgnPageFooter*>(copy))
            return true;
        if (columnFooter && dynamic_cast<TpgnColumnFooter*>(copy))
            return true;
    }
    return false;
}

double TpgnPreviewPages::GetLastY(double ColumnPosition)
{
    double result = 0;
    if (TpgnXMLItem* page = CurXMLPage()) {
        FXMLDoc.LoadItem(page);
        for (int i = 0; i < page->Count(); ++i) {
            const TpgnXMLItem* item = page->Items(i);
            auto* band = dynamic_cast<TpgnBand*>(FDictionary.GetObject(item->Name()));
            // Page footers and overlays never count toward the filled height, and neither do
            // objects that are not bands.
            if (!band || dynamic_cast<TpgnPageFooter*>(band) || dynamic_cast<TpgnOverlay*>(band))
                continue;
            // A missing attribute falls back to the copy's value, because diffs omit unchanged
            // properties.
            const double x = floatProp(item, QStringLiteral("l"), band->Left());
            // A band counts when no column is asked for, when it starts within 0.001 of the
            // column's left, or when it is a page header or report title, whatever its column.
            if (ColumnPosition == 0 || std::fabs(ColumnPosition - x) <= 0.001 || dynamic_cast<TpgnPageHeader*>(band) ||
                dynamic_cast<TpgnReportTitle*>(band)) {
                const double bottom =
                    floatProp(item, QStringLiteral("t"), band->Top()) + floatProp(item, QStringLiteral("h"), band->Height());
                result = std::max(result, bottom);
            }
        }
    }
    // An empty page falls back to FLastY, which AddFrom sets from the appended report's last page.
    if (result == 0 && FLastY != 0)
        result = FLastY;
    return result;
}

void TpgnPreviewPages::UpdatePageDimensions(TpgnReportPage* Page, double Width, double Height)
{
    const int i = SourceIndexOf(Page);
    if (i < 0)
        return;
    TpgnReportPage* source = FSourcePages[static_cast<size_t>(i)].get();
    source->SetPaperSize(256);
    // Width and height are given in report units and stored divided by pg01cm.
    source->SetPaperWidth(Width / pg01cm);
    source->SetPaperHeight(Height / pg01cm);
}

// ---- editing ----

void TpgnPreviewPages::WritePageFull(TpgnXMLItem* Item, TpgnReportPage* Page)
{
    // The item is written in full and can no longer be swapped out. Its previous contents are
    // cleared first.
    Item->SetUnloadable(false);
    Item->Clear();
    TpgnXMLSerializer serializer(nullptr);
    serializer.WriteRootComponent(Page, true, Item);
}

void TpgnPreviewPages::AddEmptyPage(int Index)
{
    TpgnXMLItem* pages = PagesItem();
    // An index equal to the count appends. An empty page list gets nothing.
    if (pages->Count() == 0 || Index < 0 || Index > pages->Count())
        return;
    // The new page borrows a neighbour's name. Appending to three pages takes the name of page
    // index 2.
    const QString name = pages->Items(std::min(Index, pages->Count() - 1))->Name();
    auto* item = new TpgnXMLItem; // owned by the page list from the next line on
    pages->InsertItem(Index, item);
    item->SetName(name);
    ClearCaches();
}

void TpgnPreviewPages::DeletePage(int Index)
{
    TpgnXMLItem* pages = PagesItem();
    // The last remaining page is never deleted.
    if (pages->Count() < 2 || Index < 0 || Index >= pages->Count())
        return;
    delete pages->Items(Index);
    ClearCaches();
}

void TpgnPreviewPages::ModifyPage(int Index, TpgnReportPage* Page)
{
    TpgnXMLItem* item = PageItem(Index);
    if (!item || !Page)
        return;
    WritePageFull(item, Page);
    ClearCaches();
}

void TpgnPreviewPages::AddFrom(IpgnReport* Report)
{
    // Only another TpgnPreviewPages can be added, and never this object itself.
    auto* report = dynamic_cast<TpgnReport*>(Report);
    auto* other = report ? dynamic_cast<TpgnPreviewPages*>(report->PreviewPages()) : nullptr;
    if (!other || other == this)
        return;
    TpgnXMLItem* pages = PagesItem();
    const int first = pages->Count();
    const int count = other->GetCount();
    for (int i = 0; i < count; ++i) {
        // Each page is written in full, so it does not depend on the other report's source pages.
        TpgnXMLItem* item = pages->Add(QStringLiteral("TpgnReportPage"));
        if (TpgnReportPage* page = other->GetPage(i))
            WritePageFull(item, page);
    }
    TpgnXMLItem* anchors = FXMLDoc.Root()->FindItem(kAnchors);
    TpgnXMLItem* otherAnchors = other->FXMLDoc.Root()->FindItem(kAnchors);
    for (int i = 0; i < otherAnchors->Count(); ++i) {
        const TpgnXMLItem* source = otherAnchors->Items(i);
        TpgnXMLItem* item = anchors->Add(QStringLiteral("item"));
        item->SetText(source->Text());
        // Anchor pages are shifted by the pages already here. With 5 pages, an anchor on page 2
        // lands on page 7.
        item->SetProp(QStringLiteral("page"), QString::number(intPropOr(source, QStringLiteral("page"), 0) + first));
    }
    // The current page is saved around the outline merge and restored after it.
    const int curPage = FCurPage;
    static_cast<TpgnOutline*>(Outline())->AddFrom(*other->Outline(), first);
    FCurPage = curPage;
    if (count > 0) {
        // The other report's last page is made current just long enough to read its filled height.
        other->SetCurPage(count - 1);
        FLastY = other->GetLastY(0);
        other->SetCurPage(-1);
    }
    ClearCaches();
}

// ---- rebuilding ----

void TpgnPreviewPages::BuildObjects(TpgnXMLItem* PageItem, TpgnReportPage* Page)
{
    TpgnXMLSerializer serializer(nullptr);
    serializer.SetOldFormat(FXMLDoc.OldVersion());
    struct Pending
    {
        TpgnXMLItem* Item;
        TpgnComponent* Parent;
        int Depth; // of the object to make; the page's children are at 1
    };
    std::vector<Pending> pending;
    // Each template's text read once for all the objects of the page printed from it.
    std::unordered_map<const TpgnComponent*, TpgnXMLSerializer::ComponentText> sources;
    // Each alias looked up in the dictionary once: a page repeats a few aliases many times.
    QHash<QString, TpgnComponent*> copies;
    // Children are pushed in reverse, so they are built in their original order under their
    // parent.
    const auto pushChildren = [&](TpgnXMLItem* Item, TpgnComponent* Parent, int Depth) {
        // Objects deeper than a template may nest are left out with their subtrees.
        if (Depth > TpgnXMLSerializer::MaxDepth)
            return;
        for (int i = Item->Count() - 1; i >= 0; --i)
            pending.push_back({Item->Items(i), Parent, Depth});
    };
    pushChildren(PageItem, Page, 1);
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        const QString alias = p.Item->Name();
        auto knownCopy = copies.constFind(alias);
        // Null results are cached too, so an alias missing from the dictionary is looked up once.
        if (knownCopy == copies.cend())
            knownCopy = copies.insert(alias, FDictionary.GetObject(alias));
        TpgnComponent* copy = knownCopy.value();
        const TpgnXMLSerializer::ComponentText* source = nullptr;
        QString text;
        if (copy) {
            auto known = sources.find(copy);
            if (known == sources.end())
                known = sources.emplace(copy, TpgnXMLSerializer::ParseComponentStr(SourceText(copy))).first;
            // A template parsed whole with a class name is read together with the page's own diff.
            // Otherwise its text is joined with the diff and the two are read as one string.
            if (known->second.Whole && !known->second.ClassName.isEmpty())
                source = &known->second;
            else
                text = SourceText(copy) + u' ' + p.Item->Text();
        } else {
            // Only what a page holds is made from a file; anything else is left out with its objects.
            if (!pgnIsPageObjectClass(rtl::findClass(alias)))
                continue;
            text = alias + u' ' + p.Item->Text();
        }
        TpgnComponent* made = nullptr;
        try {
            made = source ? serializer.ReadComponentStr(p.Parent, *source, p.Item->Text())
                          : serializer.ReadComponentStr(p.Parent, text);
        } catch (const std::exception&) {
            made = nullptr;
        }
        if (!made)
            continue;
        if (copy)
            setNameQuietly(made, copy->Name());
        if (auto* picture = rtl::rememberedCast<TpgnPictureView>(made)) {
            // Pictures without image data take theirs from the picture cache.
            if (!picture->Picture() || picture->Picture()->IsEmpty()) {
                try {
                    FPictureCache.GetPicture(picture);
                } catch (const std::exception&) {
                    // Bad picture data gives an empty picture.
                }
            }
        }
        // Children of a skipped object are never reached, because only made objects push their
        // children.
        pushChildren(p.Item, made, p.Depth + 1);
    }
}

std::unique_ptr<TpgnReportPage> TpgnPreviewPages::BuildPage(int Index)
{
    try {
        TpgnXMLItem* item = PageItem(Index);
        if (!item)
            return nullptr;
        FXMLDoc.LoadItem(item);
        std::unique_ptr<TpgnReportPage> page;
        // A full-form page is made from its class name and read from its text. A reference page
        // starts as a copy of its source page.
        if (pgnIsFullFormPageName(item->Name())) {
            const rtl::ClassInfo* cls = pgnPreparedPageClass(item->Name());
            if (!cls)
                return nullptr;
            page = pgnMakePage(*cls);
            if (!page)
                return nullptr;
            TpgnXMLSerializer serializer(nullptr);
            serializer.SetOldFormat(FXMLDoc.OldVersion());
            serializer.ReadPersistentStr(page.get(), page.get(), item->Text());
        } else {
            bool reference = false;
            const int source = pgnReferencePageIndex(item->Name(), reference);
            // An invalid index gives no source page, so the page cannot be built.
            TpgnReportPage* sourcePage = SourcePages(source);
            if (!sourcePage)
                return nullptr;
            page = pgnMakePage(sourcePage->classInfo());
            if (!page)
                return nullptr;
            page->AssignByElement(*sourcePage);
            setNameQuietly(page.get(), sourcePage->Name());
        }
        BuildObjects(item, page.get());
        // Children are aligned only after every object has been built.
        page->AlignChildren();
        return page;
    } catch (const std::exception& E) {
        const auto* re = dynamic_cast<const rtl::Exception*>(&E);
        // The error is kept under the page's index. An rtl::Exception gives its own message; any
        // other exception gives what().
        FPageErrors[Index] = re ? re->message() : QString::fromUtf8(E.what());
        return nullptr;
    }
}

void TpgnPreviewPages::EvictPage(CacheEntry<TpgnReportPage>& Entry, bool FromSource)
{
    // The built page is always dropped. The XML is swapped out only with the file cache for
    // ordinary evictions, or for source evictions when the document swaps from its source file.
    Entry.Object.reset();
    // Only the file cache writes pages out; dropping one the source file holds costs nothing.
    const bool fromSource = FXMLDoc.SwapsFromSource();
    if (!(UseFileCache() && !FromSource) && !(FromSource && fromSource))
        return;
    TpgnXMLItem* item = PageItem(Entry.Index);
    // Only pages that are unloadable and currently loaded are swapped out.
    if (!item || !item->Unloadable() || !item->Loaded())
        return;
    try {
        if (fromSource)
            item->Clear(); // unchanged since it was read: it is read back from the source again
        else
            FXMLDoc.UnloadItem(item);
    } catch (const std::exception&) {
        // A page that cannot be swapped out stays in memory.
    }
}

TpgnReportPage* TpgnPreviewPages::GetPage(int Index)
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    // While the engine runs, pages keep changing, so every call builds the page again instead of
    // using the cache.
    if (!EngineRunning()) {
        for (size_t i = 0; i < FPageCache.size(); ++i) {
            if (FPageCache[i].Index == Index) {
                // A hit is swapped to the front. The entry that was at the front takes the hit's
                // old place.
                std::swap(FPageCache[i], FPageCache[0]);
                return FPageCache[0].Object.get();
            }
        }
    }
    std::unique_ptr<TpgnReportPage> page = BuildPage(Index);
    if (!page)
        return nullptr;
    FPageCache.insert(FPageCache.begin(), CacheEntry<TpgnReportPage>{Index, std::move(page)});
    // The entry just made is first; evicting never drops it.
    TpgnReportPage* result = FPageCache.front().Object.get();
    // At least one page is always kept. When the cache goes past PagesInCache, the last entry is
    // evicted, for example the 51st entry with the default of 50.
    const auto limit = static_cast<size_t>(std::max(PagesInCache(), 1));
    if (FPageCache.size() > 1 && FPageCache.size() > limit) {
        EvictPage(FPageCache.back());
        FPageCache.pop_back();
    }
    return result;
}

QPoint TpgnPreviewPages::GetPageSize(int Index)
{
    // The pages element looked up once: the layout asks this of every page on opening.
    TpgnXMLItem* pages = PagesItem();
    if (Index < 0 || Index >= pages->Count())
        return {};
    TpgnReportPage* page = nullptr;
    TpgnXMLItem* item = pages->Items(Index);
    // A full-form page must be built to know its size. A reference page takes the size of its
    // source page without being built.
    if (pgnIsFullFormPageName(item->Name())) {
        page = GetPage(Index);
    } else {
        bool reference = false;
        page = SourcePages(pgnReferencePageIndex(item->Name(), reference));
    }
    if (!page)
        return {};
    const double w = page->Width();
    const double h = page->Height();
    // A non-finite or out-of-range size gives an empty QPoint rather than an integer overflow.
    if (!std::isfinite(w) || !std::isfinite(h) || std::fabs(w) > kMaxPageExtent || std::fabs(h) > kMaxPageExtent)
        return {};
    return QPoint(static_cast<int>(rtl::roundHalfEven(w)), static_cast<int>(rtl::roundHalfEven(h)));
}

void TpgnPreviewPages::VisitPageSizes(const std::function<void(QPoint)>& Visit)
{
    // Pages share their name objects; a reference page's size follows from its name alone.
    const QString* sized = nullptr;
    QPoint size;
    TpgnXMLItem* pages = PagesItem();
    for (int i = 0; i < pages->Count(); ++i) {
        const QString& name = pages->Items(i)->Name();
        // A size is reused only for consecutive reference pages whose names are the same string
        // object. Full-form pages are always sized anew.
        if (&name != sized) {
            size = GetPageSize(i);
            sized = pgnIsFullFormPageName(name) ? nullptr : &name;
        }
        Visit(size);
    }
}

// ---- drawing ----

void TpgnPreviewPages::DrawPageDirect(int Index, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
                                      double OffsetY)
{
    TpgnReportPage* page = GetPage(Index);
    if (!page)
        return;
    // Printing both skips non-printable views and marks each drawn component as printing.
    const bool printing = isPrinterCanvas(Canvas);
    // Odd pages of a page with mirrored margins are drawn with left and right exchanged.
    struct MarginSwap
    {
        TpgnReportPage* Page;
        bool Active;
        void swap()
        {
            if (!Active)
                return;
            const double left = Page->LeftMargin();
            Page->SetLeftMargin(Page->RightMargin());
            Page->SetRightMargin(left);
        }
        ~MarginSwap() { swap(); }
    } margins{page, page->MirrorMargins() && Index % 2 == 1};
    margins.swap();

    page->SetIsPrinting(printing);
    page->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    // Objects are placed inside the page's left and top margins, which are converted with pg01cm
    // and the scale.
    OffsetX += page->LeftMargin() * pg01cm * ScaleX;
    OffsetY += page->TopMargin() * pg01cm * ScaleY;
    const int total = GetCount();
    const std::vector<TpgnComponent*> objects = page->AllObjects();
    for (TpgnComponent* obj : objects) {
        auto* component = rtl::rememberedCast<TpgnReportComponent>(obj);
        if (!component)
            continue;
        if (printing) {
            if (auto* view = rtl::rememberedCast<TpgnView>(obj); view && !view->Printable())
                continue;
        }
        if (auto* memo = rtl::rememberedCast<TpgnCustomMemoView>(obj)) {
            // Memos get the page count, the copy number and the print scale before they draw.
            memo->SetTotalPages(total);
            memo->SetCopyNo(FCopyNo);
            memo->SetPrintScale(FPrintScale);
        }
        component->SetIsPrinting(printing);
        try {
            component->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
        } catch (const std::exception&) {
            // One object that cannot draw leaves the others drawn.
        }
        // The printing flag is cleared after each object, so later screen drawing is unaffected.
        component->SetIsPrinting(false);
    }
    page->SetIsPrinting(false);
}

void TpgnPreviewPages::DrawPage(int Index, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
                                double OffsetY)
{
    try {
        // A print run (copy number set) draws on the printer's canvas whatever that canvas is.
        if (isPrinterCanvas(Canvas) || EngineRunning() || FCopyNo > 0) {
            DrawPageDirect(Index, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
            return;
        }
        // Bitmaps are built for one scale. A change in ScaleX drops all of them.
        if (ScaleX != FLastScale) {
            ClearPageBitmapCache();
            FLastScale = ScaleX;
        }
        TBitmap* bitmap = nullptr;
        for (size_t i = 0; i < FPageBitmapCache.size(); ++i) {
            if (FPageBitmapCache[i].Index == Index) {
                // A hit is swapped to the front, as in GetPage.
                std::swap(FPageBitmapCache[i], FPageBitmapCache[0]);
                bitmap = FPageBitmapCache[0].Object.get();
                break;
            }
        }
        if (!bitmap) {
            TpgnReportPage* page = GetPage(Index);
            if (!page)
                return;
            const double w = ScaleX * page->Width();
            const double h = ScaleY * page->Height();
            // An empty page, or one larger than MaxBitmapPixels, is drawn straight onto the canvas
            // instead.
            if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 ||
                w * h > static_cast<double>(MaxBitmapPixels)) {
                // Too big (or no size) for a page bitmap: drawn straight onto the canvas.
                DrawPageDirect(Index, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
                return;
            }
            auto made = std::make_unique<TBitmap>();
            made->SetSize(static_cast<int>(rtl::roundHalfEven(w)), static_cast<int>(rtl::roundHalfEven(h)));
            if (made->IsEmpty()) {
                // The bitmap could not be allocated.
                DrawPageDirect(Index, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
                return;
            }
            // The bitmap is filled white before the page is drawn onto it at zero offset.
            made->Clear(static_cast<TAlphaColor>(0xFFFFFFFF));
            DrawPageDirect(Index, made->Canvas(), ScaleX, ScaleY, 0, 0);
            made->Changed();
            FPageBitmapCache.insert(FPageBitmapCache.begin(), CacheEntry<TBitmap>{Index, std::move(made)});
            bitmap = FPageBitmapCache.front().Object.get();
            // At least one bitmap is kept. The last one is dropped once the cache passes
            // PagesInCache.
            const auto limit = static_cast<size_t>(std::max(PagesInCache(), 1));
            if (FPageBitmapCache.size() > 1 && FPageBitmapCache.size() > limit)
                FPageBitmapCache.pop_back();
        }
        const QRectF source(0, 0, bitmap->Width(), bitmap->Height());
        // The whole bitmap is copied at the given offsets, at its own size.
        Canvas.DrawBitmap(*bitmap, source, source.translated(OffsetX, OffsetY), 1, true);
    } catch (const std::exception&) {
        // Drawing never raises: what could not be drawn stays blank.
    }
}
