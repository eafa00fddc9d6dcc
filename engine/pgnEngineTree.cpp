// The band tree of a report page: built from the flat list of bands before a run, then walked
// record by record with groups, drill-down, band columns, keep-together blocks and subreports.

#include "engine/pgnEngine.h"

#include "engine/pgnHeaderList.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <map>

namespace {

// Band numbers of the band-class table used when the tree is built.
constexpr int bnHeader = 4;
constexpr int bnFooter = 5;
constexpr int bnMasterData = 6;
// bnMasterData through bnDataBand6 are six consecutive data levels; MakeTree puts a band numbered
// n+1 under the nearest band numbered n before it, so 6 is the top level and 11 the deepest.
constexpr int bnDataBand6 = 11;
constexpr int bnGroupHeader = 12;
constexpr int bnGroupFooter = 13;

bool isDataNumber(int Number)
{
    return Number >= bnMasterData && Number <= bnDataBand6;
}

// The sort key of a position: width 9, two decimals; compared as text, as the bands and objects
// of a template have always been ordered.
QString positionKey(double Value)
{
    // E.g. 12.5 gives "    12.50" and 3 gives "     3.00". The padding keeps text order the same
    // as numeric order for values from 0 up to 999999.99, the most that fits in nine characters.
    return QString::asprintf("%9.2f", Value);
}

QString res(const char* Key)
{
    return pgnResources().Get(QString::fromLatin1(Key));
}

} // namespace

// ---- page preparation ----

void TpgnEngine::PreparePage(TpgnReportPage* Page, rtl::StringList& Errors, bool Vertical)
{
    // Runs first, so every position read below is taken after alignment.
    Page->AlignChildren();
    TpgnBandLinks& topLevel = Vertical ? Page->VSubBands() : Page->SubBands();
    // Only this orientation's top-level list is rebuilt; the other orientation's list keeps what
    // an earlier call put there.
    topLevel.clear();

    std::vector<TpgnBand*> bands;
    for (TpgnComponent* c : Page->Objects())
        if (auto* band = dynamic_cast<TpgnBand*>(c))
            bands.push_back(band);

    for (TpgnBand* band : bands) {
        if (band->Vertical() != Vertical)
            continue;
        PrepareShiftTree(band);
        // Every link from a previous preparation is dropped so the connect passes start from
        // nothing; a band left unlinked ends up with no header, footer or group.
        band->SubBands().clear();
        band->SetHeader(nullptr);
        band->SetFooter(nullptr);
        band->SetGroup(nullptr);
        band->SetHasVBands(false);
        if (auto* dataBand = dynamic_cast<TpgnDataBand*>(band))
            if (!dataBand->DataSet() && dataBand->RowCount() > 0) {
                dataBand->SetDataSet(dataBand->VirtualDataSet());
                dataBand->VirtualDataSet()->Initialize();
            }
    }

    // Objects of a horizontal band that lie within a vertical band become the cells of that
    // vertical band.
    if (!Vertical) {
        std::vector<TpgnBand*> vBands;
        for (TpgnBand* band : bands)
            if (band->Vertical())
                vBands.push_back(band);
        if (!vBands.empty())
            for (TpgnBand* band : bands) {
                if (band->Vertical() || dynamic_cast<TpgnOverlay*>(band))
                    continue;
                // A copy, because SetParent below moves objects out of this band's list while the
                // loop runs.
                const std::vector<TpgnComponent*> objects = band->Objects();
                // An object belongs to a vertical band when its whole width lies inside it, with
                // 0.0001 of slack on each side. E.g. a vertical band at Left 50, Width 30 takes an
                // object at Left 55, Width 20 and rebases it to Left 5. The first matching
                // vertical band wins, and OriginalBand keeps the horizontal band so AddVBand can
                // match it against its master.
                for (TpgnComponent* obj : objects)
                    for (TpgnBand* vBand : vBands)
                        if (obj->Left() >= vBand->Left() - 0.0001 &&
                            obj->Left() + obj->Width() <= vBand->Left() + vBand->Width() + 0.0001) {
                            band->SetHasVBands(true);
                            obj->SetOriginalBand(band);
                            obj->SetParent(vBand);
                            obj->SetLeft(obj->Left() - vBand->Left());
                            break;
                        }
                // The band's shift tree must not hold the cells it gave away.
                if (band->HasVBands()) {
                    // Cleared first because PrepareShiftTree keeps an existing tree while none of
                    // its recorded objects has been freed, and the moved cells are still alive.
                    band->ShiftChildren().clear();
                    PrepareShiftTree(band);
                }
            }
    }

    // Bands ordered by position; of two at the same position the first in page order wins.
    std::map<QString, TpgnBand*> sorted;
    // emplace never replaces, which is how the first band at a position wins; the later one is
    // left out of plain altogether.
    for (TpgnBand* band : bands) {
        if (band->Vertical() != Vertical)
            continue;
        const int number = band->BandNumber();
        if (number < bnHeader || number > bnGroupFooter)
            continue;
        sorted.emplace(positionKey(Vertical ? band->Left() : band->Top()), band);
    }
    std::vector<TpgnBand*> plain;
    plain.reserve(sorted.size());
    for (const auto& [key, band] : sorted)
        plain.push_back(band);

    // The order matters: ConnectGroups removes every group band, so ConnectHeaders then finds each
    // header or footer right beside its data band. E.g. [Header, GroupHeader, Master, GroupFooter,
    // Footer] becomes [Header, Master, Footer], then [Master] with both attached, which MakeTree
    // puts at the page's top level.
    ConnectGroups(plain, Errors);
    ConnectHeaders(plain, Errors);
    MakeTree(Page, plain, 0, Vertical);

    // Whatever MakeTree left in the list has no place in the tree, such as a detail band with no
    // master band above it; each one is reported by name.
    for (TpgnBand* band : plain)
        if (band)
            Errors.Add(res("enBandPos") + QLatin1Char(' ') + band->Name());
}

// Ties each run of adjacent group headers to the first data band after it. The run's first header
// lists the whole run, itself included, in its SubBands, and the data band's Group points to that
// first header. E.g. [GH a, GH b, Header, Master] gives a.SubBands = [a, b] and Master.Group = a,
// with the Header skipped over.
void TpgnEngine::ConnectGroups(std::vector<TpgnBand*>& List, rtl::StringList& Errors)
{
    auto number = [](TpgnBand* b) { return b->BandNumber(); };

    size_t i = 0;
    while (i < List.size()) {
        if (number(List[i]) != bnGroupHeader) {
            ++i;
            continue;
        }
        TpgnBand* first = List[i];
        first->SubBands().clear();
        size_t j = i;
        while (j < List.size() && number(List[j]) == bnGroupHeader) {
            first->SubBands().emplace_back(List[j]);
            ++j;
        }
        while (j < List.size() && !isDataNumber(number(List[j])))
            ++j;
        // When no data band follows a run, its first header is reported and the scan stops; the
        // last pass then drops those headers without a second error.
        if (j >= List.size()) {
            Errors.Add(res("enUnconnGroup") + QLatin1Char(' ') + first->Name());
            break;
        }
        List[j]->SetGroup(first);
        i = j + 1;
    }

    // Each group footer closes the nearest group header before it.
    for (size_t k = 0; k < List.size();) {
        if (number(List[k]) != bnGroupFooter) {
            ++k;
            continue;
        }
        bool paired = false;
        // Scans back from the footer, so footers close headers innermost first: in [a, b, Master,
        // x, y], x pairs with b and y with a.
        for (size_t h = k; h-- > 0;)
            if (number(List[h]) == bnGroupHeader) {
                List[h]->SetFooter(List[k]);
                // The footer sits at the higher index, so it is erased first and h stays valid; k
                // then restarts at h, where the list has shifted down.
                List.erase(List.begin() + static_cast<std::ptrdiff_t>(k));
                List.erase(List.begin() + static_cast<std::ptrdiff_t>(h));
                k = h;
                paired = true;
                break;
            }
        if (!paired)
            ++k;
    }

    // Every group header leaves the list here, paired or not; a footer still present had no header
    // before it and is reported.
    for (size_t k = 0; k < List.size();) {
        const int n = number(List[k]);
        if (n == bnGroupHeader) {
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (n == bnGroupFooter) {
            Errors.Add(res("enUnconnGFooter") + QLatin1Char(' ') + List[k]->Name());
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
}

// A Header just before a data band and a Footer just after it become that band's header and
// footer. E.g. [Header, Master, Footer, Detail] leaves [Master, Detail], with Master holding both.
void TpgnEngine::ConnectHeaders(std::vector<TpgnBand*>& List, rtl::StringList& Errors)
{
    for (size_t i = 0; i < List.size(); ++i) {
        if (!isDataNumber(List[i]->BandNumber()))
            continue;
        TpgnBand* dataBand = List[i];
        // The footer at i+1 is taken first so that i still points at the data band; erasing the
        // header at i-1 shifts the band down, which --i follows.
        if (i + 1 < List.size() && List[i + 1]->BandNumber() == bnFooter) {
            dataBand->SetFooter(List[i + 1]);
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
        if (i > 0 && List[i - 1]->BandNumber() == bnHeader) {
            dataBand->SetHeader(List[i - 1]);
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(i - 1));
            --i;
        }
    }
    // Any header or footer not adjacent to a data band is reported and removed.
    for (size_t k = 0; k < List.size();) {
        const int n = List[k]->BandNumber();
        if (n == bnHeader || n == bnFooter) {
            Errors.Add(res("enUnconnHeader") + QLatin1Char(' ') + List[k]->Name());
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
}

// Under the page, each master band becomes a top-level entry. Under a band numbered n, each
// following band numbered n+1 becomes a child, until a band numbered n or less ends the run. E.g.
// [M, D1, D2, D1', M'] gives M the children D1 and D1', gives D1 the child D2, and puts M' at top
// level. Each band taken is erased from List, so whatever remains was not placed.
void TpgnEngine::MakeTree(TpgnComponent* Obj, std::vector<TpgnBand*>& List, size_t From, bool Vertical)
{
    if (auto* page = dynamic_cast<TpgnReportPage*>(Obj)) {
        TpgnBandLinks& topLevel = Vertical ? page->VSubBands() : page->SubBands();
        size_t i = From;
        while (i < List.size()) {
            if (List[i]->BandNumber() != bnMasterData) {
                ++i;
                continue;
            }
            TpgnBand* master = List[i];
            topLevel.emplace_back(master);
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(i));
            // The recursion starts at i, where the next band sits after the erase, so the master's
            // descendants are taken before the page loop looks further.
            MakeTree(master, List, i, Vertical);
        }
        return;
    }

    auto* band = static_cast<TpgnBand*>(Obj);
    const int bandNumber = band->BandNumber();
    size_t i = From;
    while (i < List.size()) {
        TpgnBand* b = List[i];
        const int n = b->BandNumber();
        if (n == bandNumber + 1) {
            band->SubBands().emplace_back(b);
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(i));
            if (n != bnDataBand6)
                MakeTree(b, List, i, Vertical);
        } else if (n > bandNumber) {
            // A band two or more levels deeper, with no band of the level between, is passed over;
            // it stays in List and PreparePage reports it.
            ++i;
        } else {
            // A band at this level or above belongs to an ancestor or starts a new master, so this
            // band's run of children ends here.
            break;
        }
    }
}

// For each object, ShiftChildren lists the objects below it that share some of its horizontal
// range with no third object between them in that range; the band's own ShiftChildren gets the
// objects with nothing above them. ShiftTreeObjects records which objects the tree was built from.
void TpgnEngine::PrepareShiftTree(TpgnBand* Band)
{
    std::vector<rtl::Link<TpgnReportComponent>>& made = Band->ShiftTreeObjects();
    // The tree is kept while it has links and none of the recorded objects has been freed; a band
    // without shift links is rebuilt on every call.
    if (!Band->ShiftChildren().empty() &&
        std::none_of(made.begin(), made.end(), [](const rtl::Link<TpgnReportComponent>& c) { return c.Freed(); }))
        return;

    struct Element
    {
        TpgnReportComponent* Obj; // nullptr: the guide strip above the band
        double Left, Top, Right, Bottom;
        QString Key;
    };
    std::vector<Element> objects;
    made.clear();
    for (TpgnComponent* c : Band->Objects())
        if (auto* rc = dynamic_cast<TpgnReportComponent*>(c)) {
            rc->ShiftChildren().clear();
            made.emplace_back(rc);
            objects.push_back({rc, rc->Left(), rc->Top(), rc->Left() + rc->Width(), rc->Top() + rc->Height(),
                               positionKey(rc->Top())});
        }
    // Sorting by Top (as text, see positionKey) puts any object lying between two others between
    // them in the list too, which the blocking test relies on; stable_sort keeps band order for
    // equal tops.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Element& a, const Element& b) { return a.Key < b.Key; });

    std::vector<Element> list;
    list.reserve(objects.size() + 1);
    // The strip is placed first, spans the band's full width and lies at Top -2 to -1, above any
    // object whose Top is -1 or more, so it collects the objects with nothing above them.
    list.push_back({nullptr, 0, -2, Band->Width(), -1, QString()});
    list.insert(list.end(), objects.begin(), objects.end());

    auto overlapsH = [](double l1, double r1, double l2, double r2) { return l1 < r2 && l2 < r1; };
    auto overlapsV = [](const Element& a, const Element& b) { return a.Top < b.Bottom && b.Top < a.Bottom; };

    std::vector<TpgnReportComponent*> stripChildren;
    for (size_t a = 0; a < list.size(); ++a) {
        const Element& A = list[a];
        std::vector<TpgnReportComponent*>& children = A.Obj ? A.Obj->ShiftChildren() : stripChildren;
        for (size_t b = a + 1; b < list.size(); ++b) {
            const Element& B = list[b];
            // B qualifies only if it starts lower than A and does not overlap it vertically, so
            // B.Top is at least A.Bottom; edges that touch count as no overlap because the tests
            // are strict.
            if (overlapsV(A, B) || B.Top <= A.Top)
                continue;
            if (!overlapsH(A.Left, A.Right, B.Left, B.Right))
                continue;
            const double commonLeft = std::max(A.Left, B.Left);
            const double commonRight = std::min(A.Right, B.Right);
            bool blocked = false;
            // An element C between A and B in the list blocks the link when it covers part of
            // their common horizontal range and overlaps neither of them vertically. E.g. A spans
            // 0..100 at Top 0..10, C spans 40..60 at 20..30, and B spans 50..80 at 50..60: the
            // common range 50..80 meets C, so B becomes C's child and not A's, while C is A's
            // child.
            for (size_t c = a + 1; c < b && !blocked; ++c) {
                const Element& C = list[c];
                blocked = overlapsH(C.Left, C.Right, commonLeft, commonRight) && !overlapsV(C, A) && !overlapsV(C, B);
            }
            if (!blocked)
                children.push_back(B.Obj);
        }
    }
    // The strip has no object to hold its list, so it was gathered locally and becomes the band's
    // own here.
    Band->ShiftChildren() = stripChildren;
}

// ---- what a page or band can show ----

bool TpgnEngine::CanShow(TpgnComponent* Obj, bool PrintIfDetailEmpty)
{
    // PrintIfDetailEmpty makes the object show whatever its children hold, and it also ends the
    // recursion.
    if (PrintIfDetailEmpty)
        return true;
    auto* page = dynamic_cast<TpgnReportPage*>(Obj);
    const TpgnBandLinks& children = page ? page->SubBands() : static_cast<TpgnBand*>(Obj)->SubBands();
    // The events below may free a band of the list: each is read through its link in its turn,
    // and a list whose bands all went is as an empty one.
    bool none = true;
    for (const rtl::Link<TpgnBand>& child : children) {
        TpgnBand* band = child.Get();
        if (!band)
            continue;
        // Any live child marks the list as non-empty, but a child without a data set can never
        // make Obj show.
        none = false;
        auto* dataBand = dynamic_cast<TpgnDataBand*>(band);
        if (!dataBand || !dataBand->DataSet())
            continue;
        const TInUseScope inUse(*this, dataBand, false);
        FReportRoot->DoNotifyEvent(dataBand, dataBand->OnMasterDetail());
        // The event, a host's navigation event and the details' own may free, unbind or rebind
        // the data set: it is read through the band each time.
        TBandRecords records(dataBand);
        records.First();
        while (records.HasRecord()) {
            // Each record is tested with the child's own flag, so a child that prints even when
            // empty makes Obj show at its first record.
            if (CanShow(dataBand, dataBand->PrintIfDetailEmpty()))
                return true;
            if (!records.Next())
                break;
        }
    }
    // With no live child, a band shows because it has nothing to wait for, but a page does not; a
    // band whose children exist and all fail does not show.
    return none && page == nullptr;
}

// ---- the tree walk ----

void TpgnEngine::ShowBandTree(TpgnComponent* Obj)
{
    // Runs at each level of the walk, so a termination request stops it before the next band list.
    ProcessIdle();
    if (Terminated())
        return;
    if (auto* page = dynamic_cast<TpgnReportPage*>(Obj))
        ShowBandList(page->SubBands());
    else
        ShowBandList(static_cast<TpgnBand*>(Obj)->SubBands());
}

// For each data band in the list, walks its records. It shows the header once before the first
// shown record, group headers and footers around group changes, the band and its detail tree for
// each record, and the footers after the last record. Keep-together blocks and band-column rows
// are opened and closed along the way.
void TpgnEngine::ShowBandList(const TpgnBandLinks& Bands)
{
    // The list may be a band's child list; copying keeps the walk safe should a script rebuild it.
    // An event of one band may free the next: each is read through its link in its turn.
    const TpgnBandLinks bands = Bands;
    for (const rtl::Link<TpgnBand>& child : bands) {
        auto* b = dynamic_cast<TpgnDataBand*>(child.Get());
        if (!b || !b->DataSet())
            continue;
        const TInUseScope inUse(*this, b, false);
        TpgnCustomPreviewPages* pages = PreviewPages();

        // Every event and script a record runs may free, unbind or rebind the band's data set
        // (the report's own thread may free a data set at any time), so past this point it is
        // only read through the band (TRecordLoop): records end where it goes, as at the end of
        // its data, and a data set bound in its place is started once and walked from there. The
        // band's header, footer and group headers may be freed the same way: they too are read
        // through the band, or through links, after every such call.
        TBandRecords records(b);
        // Puts FRowInHand back to the outer walk's value on every exit, exceptions included, so a
        // nested list never leaves it pointing at a finished walk.
        const struct RowInHandScope
        {
            TBandRecords*& Slot;
            TBandRecords* Outer;
            ~RowInHandScope() { Slot = Outer; }
        } rowInHand{FRowInHand, FRowInHand};
        records.First();
        // The counters restart on every walk of this band, that is, for each record of its master
        // when the band is a detail.
        b->SetLineN(1);
        b->SetLineThrough(1);
        b->SetCurColumn(1);
        ResetSuppressValues(b);

        bool firstShown = true;
        bool headerKept = false;
        int footerKeepPos = -1;
        int columnKeepPos = 0;
        double saveCurY = CurY();
        TGroupHeaders groups;
        // Each group entry keeps a link to its header for reading and the header's address for
        // comparing, which stays usable after the header is freed.
        if (TpgnBand* first = b->Group())
            for (const rtl::Link<TpgnBand>& header : first->SubBands())
                groups.push_back({header, header.Get()});
        const bool grouped = !groups.empty();

        while (records.HasRecord()) {
            FRowInHand = &records;
            if (CanShow(b, b->PrintIfDetailEmpty())) {
                if (firstShown) {
                    TpgnBand* header = b->Header();
                    // The header is kept with the first record only when KeepHeader is set and a
                    // header exists. FKeepHeader is set only off the first band, and a band after
                    // a printed title no longer counts as first.
                    headerKept = b->KeepHeader() && header;
                    if (headerKept) {
                        if (FTitlePrinted)
                            FIsFirstBand = false;
                        FKeepHeader = !FIsFirstBand;
                        StartKeep(b);
                    }
                    if (header) {
                        if (b->Vertical())
                            AddToVHeaderList(header);
                        else
                            AddToHeaderList(header);
                    }
                    ShowBand(header);
                    // With KeepTogether, the first record opens a block; without groups it ends
                    // after this record, with groups after the list's footers.
                    if (b->KeepTogether())
                        StartKeep(b);
                } else if (!grouped && b->KeepTogether()) {
                    // Without groups, each later record is a keep block of its own, closed after
                    // the record and its details.
                    StartKeep(b);
                }

                if (firstShown)
                    InitGroups(b, groups, 0, true);
                else
                    CheckGroups(b, groups, columnKeepPos, saveCurY);

                // Taken before each record, so after the loop it marks the start of the last
                // record, where the kept footer's block begins.
                if (b->KeepFooter())
                    footerKeepPos = pages->GetCurPosition();
                // Column 1 starts a row; its preview position and Y are the row's start for
                // CheckBandColumns.
                if (b->Columns() > 1 && b->CurColumn() == 1) {
                    columnKeepPos = pages->GetCurPosition();
                    saveCurY = CurY();
                }

                SetCurLine(b->LineN());
                SetCurLineThrough(b->LineThrough());
                ShowBand(b);
                FKeepHeader = false;
                NotifyObjects(b);
                // The header's keep ends after the first record, which binds the header to at
                // least that record.
                if (firstShown && headerKept)
                    EndKeep(b);

                // FHBandNamesTree holds the path of band names and line numbers down to this
                // record. CheckDrill builds drill names from it, so the entry is popped only after
                // the details.
                FHBandNamesTree.push_back({b->Name(), b->LineThrough()});
                b->SetLineN(b->LineN() + 1);
                b->SetLineThrough(b->LineThrough() + 1);
                CheckBandColumns(b, columnKeepPos, saveCurY);
                AddBandOutline(b);
                ShowBandTree(b);
                FHBandNamesTree.pop_back();
                OutlineUp(b);
                FIsFirstBand = false;
                if (b->FooterAfterEach())
                    ShowBand(b->Footer());
                firstShown = false;
            }
            if (!grouped && b->KeepTogether())
                EndKeep(b);
            if (!records.Next())
                break;
            // RowCount 0 means no limit. With RowCount 3 the walk stops after the third shown
            // record, when LineN has become 4.
            if ((b->RowCount() != 0 && b->RowCount() < b->LineN()) || Terminated())
                break;
        }
        // The footers print after the records: no record is in hand.
        FRowInHand = nullptr;

        // The last row may be short; setting the last column makes CheckBandColumns close it as a
        // full row.
        if (b->Columns() > 1) {
            b->SetCurColumn(b->Columns());
            CheckBandColumns(b, columnKeepPos, saveCurY);
        }
        if (!firstShown) {
            // Group footers come before the band's footer, innermost group first.
            ShowGroupFooters(groups, 0, b);
            if (FKeeping)
                RemoveHeader(b, b->Header());
            if (!b->FooterAfterEach()) {
                // The kept footer's block starts at the last record's position, so the footer is
                // kept with that record. FKeepFooter is true only when StartKeep actually opened a
                // block.
                if (b->KeepFooter()) {
                    StartKeep(b, footerKeepPos);
                    FKeepFooter = FKeeping;
                    ShowBand(b->Footer());
                    EndKeep(b);
                    FKeepFooter = false;
                } else {
                    ShowBand(b->Footer());
                }
            }
            RemoveHeader(b, b->Header());
            // With groups and KeepTogether, the block opened at the first record closes here,
            // after all the footers.
            if (grouped && b->KeepTogether())
                EndKeep(b);
        }
        if (!Terminated())
            FIsFirstBand = false;
    }
}

void TpgnEngine::RemoveHeader(TpgnBand* DataBand, const TpgnBand* Band)
{
    if (DataBand->Vertical())
        RemoveFromVHeaderList(Band);
    else
        RemoveFromHeaderList(Band);
}

// Clears the last value of every memo on the band, so each memo's comparison with its previous
// value starts over.
void TpgnEngine::ResetSuppressValues(TpgnBand* Band)
{
    for (TpgnComponent* c : Band->Objects())
        if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(c))
            memo->SetLastValue(rtl::Variant());
}

// ---- groups ----

void TpgnEngine::InitGroups(TpgnDataBand* Master, const TGroupHeaders& Groups, int Index, bool ResetLineN)
{
    const int count = static_cast<int>(Groups.size());
    if (count == 0)
        return;
    const auto header = [&Groups](int i) {
        return static_cast<TpgnGroupHeader*>(Groups[static_cast<size_t>(i)].Band.Get());
    };
    for (int i = Index; i < count; ++i) {
        TpgnBand* h = header(i);
        if (!h)
            continue;
        if (ResetLineN) {
            h->SetLineN(1);
            h->SetLineThrough(1);
            ResetSuppressValues(h);
        } else {
            h->SetLineN(h->LineN() + 1);
            if (TpgnBand* next = i + 1 < count ? header(i + 1) : nullptr)
                next->SetLineN(0);
            h->SetLineThrough(h->LineThrough() + 1);
        }
    }
    CheckDrill(Master, Groups);
    // Each condition and each header's output runs events that may free a header.
    for (int i = Index; i < count; ++i) {
        TpgnGroupHeader* h = header(i);
        if (!h)
            continue;
        SetCurLine(h->LineN());
        SetCurLineThrough(h->LineThrough());
        FReportRoot->SetCurObject(h->Name());
        NoticeRebind();
        const rtl::Variant value = FReportRoot->Calc(h->Condition());
        if (!(h = header(i)))
            continue;
        h->SetLastValue(value);
        // A header with KeepTogether opens a block it owns; ShowGroupFooters ends that block
        // through the header's address.
        if (h->KeepTogether())
            StartKeep(h);
        ShowBand(h);
        if (!(h = header(i)))
            continue;
        AddBandOutline(h);
        if (Master->Vertical())
            AddToVHeaderList(h);
        else
            AddToHeaderList(h);
    }
}

// Finds the outermost group whose condition value differs from its LastValue, then closes and
// reopens that group and every group inside it; outer groups keep running. Only the first change
// matters, since the inner groups are reopened along with it.
void TpgnEngine::CheckGroups(TpgnDataBand* Master, const TGroupHeaders& Groups, int ColumnKeepPos,
                             double SaveCurY)
{
    if (Groups.empty())
        return;
    CheckDrill(Master, Groups);
    for (size_t i = 0; i < Groups.size(); ++i) {
        auto* h = static_cast<TpgnGroupHeader*>(Groups[i].Band.Get());
        if (!h)
            continue;
        FReportRoot->SetCurObject(h->Name());
        NoticeRebind();
        const rtl::Variant value = FReportRoot->Calc(h->Condition());
        h = static_cast<TpgnGroupHeader*>(Groups[i].Band.Get());
        if (!h || !rtl::varNotEquals(value, h->LastValue()))
            continue;

        if (Master->Columns() > 1) {
            Master->SetCurColumn(Master->Columns());
            CheckBandColumns(Master, ColumnKeepPos, SaveCurY);
        }
        // The footers belong to the group just ended: they see its last record. The group's
        // condition and the footers run scripts, which may free or unbind the data set.
        rtl::Link<TpgnDataSet> steppedBack;
        // If Prior throws, the footers run on the current record and no Next follows; Next runs
        // only if the same data set is still bound afterwards.
        if (TpgnDataSet* ds = Master->DataSet()) {
            try {
                ds->Prior();
                steppedBack.Set(ds);
            } catch (const std::exception&) {
            }
        }
        ShowGroupFooters(Groups, static_cast<int>(i), Master);
        if (TpgnDataSet* ds = steppedBack.Get(); ds && ds == Master->DataSet())
            ds->Next();
        InitGroups(Master, Groups, static_cast<int>(i), false);
        // The master's line number restarts at 1 in each new group, while LineThrough goes on
        // counting.
        Master->SetLineN(1);
        ResetSuppressValues(Master);
        break;
    }
}

// Closes groups from the innermost down to Index. For each one it shows the header's footer, then
// closes its outline level, its header-list entry and its keep block.
void TpgnEngine::ShowGroupFooters(const TGroupHeaders& Groups, int Index, TpgnDataBand* Master)
{
    for (int i = static_cast<int>(Groups.size()) - 1; i >= Index; --i) {
        const TGroupHeader& group = Groups[static_cast<size_t>(i)];
        if (auto* h = static_cast<TpgnGroupHeader*>(group.Band.Get()); h && h->Footer()) {
            TpgnBand* footer = h->Footer();
            auto* groupFooter = dynamic_cast<TpgnGroupFooter*>(footer);
            // LineN rises after each shown record and goes back to 1 on a group change, so LineN 2
            // means the group had a single record; in that case the footer is not shown and its
            // aggregates are reset.
            if (groupFooter && groupFooter->HideIfSingleDataRecord() && Master->LineN() <= 2)
                FAggregates->Reset(footer);
            else
                ShowBand(footer);
        }
        // A header freed before or by its footer still closes what it opened: these only compare.
        OutlineUp(group.Address);
        RemoveHeader(Master, group.Address);
        EndKeep(group.Address);
    }
}

// Sets drill-down visibility for the current record. For each drill-down header it builds a name,
// looks it up in the report's DrillState, and uses the result to show or hide the inner headers
// and their footers, the master band, the header's child and its footer.
void TpgnEngine::CheckDrill(TpgnDataBand* Master, const TGroupHeaders& Groups)
{
    if (Groups.empty())
        return;
    const auto header = [&Groups](size_t i) { return static_cast<TpgnGroupHeader*>(Groups[i].Band.Get()); };
    const TpgnGroupHeader* first = header(0);
    for (size_t i = 0; i < Groups.size(); ++i) {
        TpgnGroupHeader* h = header(i);
        if (!h || !h->DrillDown())
            continue;
        QString name;
        // E.g. with FHBandNamesTree holding ("Master1", 3) and a header Group1 at LineThrough 2,
        // the name is "Master1.3.Group1.2".
        for (const auto& [bandName, number] : FHBandNamesTree)
            name += bandName + QLatin1Char('.') + QString::number(number) + QLatin1Char('.');
        name += h->Name() + QLatin1Char('.') + QString::number(h->LineThrough());
        h->SetDrillName(name);

        bool expanded = FReportRoot->DrillState().IndexOf(name) != -1;
        // ExpandDrillDown inverts what being listed means, so the listed names become the
        // collapsed ones.
        if (h->ExpandDrillDown())
            expanded = !expanded;
        // The first header's ShowChildIfDrillDown leaves every drill header's child at its current
        // visibility.
        if (h->Child() && !(first && first->ShowChildIfDrillDown()))
            h->Child()->SetVisible(expanded);
        for (size_t j = i + 1; j < Groups.size(); ++j) {
            TpgnGroupHeader* inner = header(j);
            if (!inner)
                continue;
            inner->SetVisible(expanded);
            if (inner->Footer())
                inner->Footer()->SetVisible(expanded);
        }
        Master->SetVisible(expanded);
        if (h->Footer() && !h->ShowFooterIfDrillDown())
            h->Footer()->SetVisible(expanded);
        // A collapsed group hides everything inside it, so the inner headers' own drill settings
        // are not applied.
        if (!expanded)
            break;
    }
}

// ---- band columns ----

void TpgnEngine::CheckBandColumns(TpgnDataBand* Band, int ColumnKeepPos, double SaveCurY)
{
    if (Band->Columns() <= 1)
        return;
    Band->SetMaxY(std::max(Band->MaxY(), CurY()));
    if (Band->CurColumn() >= Band->Columns()) {
        // A row that reaches the usable bottom (page height less footer height, within 0.0001) on
        // a page of fixed height goes to a new column; outside a keep block, Y then advances by
        // the row's height.
        if (GetPageHeight() - FooterHeight() - Band->MaxY() < 0.0001 && !FPage->EndlessHeight()) {
            if (FKeeping) {
                NewColumn();
            } else {
                // The whole row moves: it is cut and pasted below the headers of the new column.
                TpgnCustomPreviewPages* pages = PreviewPages();
                pages->CutObjects(ColumnKeepPos);
                NewColumn();
                pages->PasteObjects(CurX(), CurY());
                SetCurY(CurY() + Band->MaxY() - SaveCurY);
            }
        } else {
            SetCurY(Band->MaxY());
        }
    } else {
        SetCurY(SaveCurY);
    }
    // A hidden band does not advance the column.
    if (Band->Visible())
        Band->SetCurColumn(Band->CurColumn() + 1);
}

// ---- keep together ----

void TpgnEngine::StartKeep(TpgnBand* Band, int Position)
{
    if (FKeeping || FIsFirstBand)
        return;
    TpgnCustomPreviewPages* pages = PreviewPages();
    FKeepCurY = CurY();
    FKeepBand = Band;
    FKeepPosition = Position < 0 ? pages->GetCurPosition() : Position;
    FKeepOutline = pages->Outline()->GetCurPosition();
    FKeepAnchor = pages->GetAnchorCurPosition();
    FAggregates->StartKeep();
    FKeeping = true;
}

void TpgnEngine::EndKeep(const TpgnBand* Band)
{
    // Only the band that opened the block can close it; calls for any other band are ignored.
    if (!FKeeping || Band != FKeepBand)
        return;
    FKeeping = false;
    FAggregates->EndKeep();
    FKeepHeader = false;
}

// Closes any open block, whatever its owner; the aggregates are told only when a block was open.
void TpgnEngine::BreakAllKeep()
{
    if (FKeeping)
        FAggregates->EndKeep();
    FKeeping = false;
}

// ---- subreports ----

void TpgnEngine::ShowNullBand()
{
    std::vector<TpgnComponent*> objects;
    for (TpgnComponent* c : FPage->Objects())
        if (!dynamic_cast<TpgnBand*>(c))
            objects.push_back(c);
    if (objects.empty())
        return;

    // The objects visit a band of their own for the output and go back to their places after.
    std::vector<int> indexes;
    for (TpgnComponent* c : objects) {
        const auto& list = FPage->Objects();
        indexes.push_back(static_cast<int>(std::find(list.begin(), list.end(), c) - list.begin()));
    }
    // The band has no owner; the unique_ptr frees it on return, after the objects have gone back
    // to the page.
    auto band = std::make_unique<TpgnNullBand>(nullptr);
    band->SetWidth(PageWidth());
    band->SetHeight(GetPageHeight());
    for (TpgnComponent* c : objects)
        c->SetParent(band.get());
    const double saveY = CurY();
    SetCurY(0);
    try {
        band->AlignChildren();
        ShowBand(band.get());
    } catch (...) {
        SetCurY(saveY);
        for (size_t i = 0; i < objects.size(); ++i) {
            objects[i]->SetParent(FPage);
            FPage->SetChildIndex(objects[i], indexes[i]);
        }
        throw;
    }
    SetCurY(saveY);
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i]->SetParent(FPage);
        FPage->SetChildIndex(objects[i], indexes[i]);
    }
}

// FPagesInBuild holds the pages currently being built; entering a page already in it throws,
// naming the subreport.
void TpgnEngine::EnterSubreportPage(TpgnSubreport* Subreport, TpgnReportPage* Page)
{
    if (std::find(FPagesInBuild.begin(), FPagesInBuild.end(), Page) != FPagesInBuild.end())
        throw rtl::Exception(res("clCirRefNotAllow") + QLatin1Char(' ') + Subreport->Name());
    FPagesInBuild.push_back(Page);
}

void TpgnEngine::LeaveSubreportPage(TpgnReportPage* Page)
{
    auto it = std::find(FPagesInBuild.begin(), FPagesInBuild.end(), Page);
    if (it != FPagesInBuild.end())
        FPagesInBuild.erase(it);
}

// Runs the subreports that print on their parent, each at its own position, and moves what they
// printed into Band. Nested calls share the outermost call's invisible output band through
// FOutputTo, and only the outermost call moves the views.
void TpgnEngine::DoSubReports(TpgnBand* Band)
{
    std::vector<TpgnSubreport*> subreports;
    for (TpgnComponent* c : Band->Objects())
        if (auto* s = dynamic_cast<TpgnSubreport*>(c))
            if (s->PrintOnParent() && s->Visible() && dynamic_cast<TpgnReportPage*>(s->Page()))
                subreports.push_back(s);
    if (subreports.empty())
        return;

    const bool outermost = FOutputTo == nullptr;
    std::unique_ptr<TpgnNullBand> output;
    if (outermost) {
        // What the subreports add to the band is freed once the band is output.
        if (Band->OriginalObjectsCount() < 0)
            Band->SetOriginalObjectsCount(static_cast<int>(Band->Objects().size()));
        output = std::make_unique<TpgnNullBand>(nullptr);
        output->SetVisible(false);
        FOutputTo = output.get();
    }
    const double saveX = CurX();
    const double saveY = CurY();
    const double savePageCurX = FPageCurX;
    // The cursor and FPageCurX are restored on success and on exception; the outermost call also
    // clears FOutputTo.
    auto restore = [&] {
        SetCurX(saveX);
        SetCurY(saveY);
        FPageCurX = savePageCurX;
        if (outermost)
            FOutputTo = nullptr;
    };
    try {
        for (TpgnSubreport* s : subreports) {
            // The page an earlier subreport's events freed is not built.
            auto* page = dynamic_cast<TpgnReportPage*>(s->Page());
            if (!page)
                continue;
            EnterSubreportPage(s, page);
            SetCurX(s->Left());
            SetCurY(s->Top());
            FPageCurX = s->Left();
            RunPage(page);
            LeaveSubreportPage(page);
        }
    } catch (...) {
        restore();
        // LeaveSubreportPage was skipped for the failed page, so the whole list is cleared.
        FPagesInBuild.clear();
        throw;
    }
    restore();
    if (!outermost)
        return;

    // Every view printed by the subreports joins the band at its place, as it was drawn.
    std::vector<TpgnComponent*> bands = output->Objects();
    for (TpgnComponent* printed : bands) {
        // A copy, because SetParent moves each view out of its printed band during the loop.
        const std::vector<TpgnComponent*> views = printed->Objects();
        for (TpgnComponent* c : views) {
            auto* view = dynamic_cast<TpgnView*>(c);
            if (!view || dynamic_cast<TpgnSubreport*>(c))
                continue;
            // Positions become relative to Band: a view at Left 5 in a printed band at Left 40
            // goes to Left 45. Nested subreports are skipped, and stretching is turned off so each
            // view keeps the size it was drawn at.
            const double left = printed->Left() + view->Left();
            const double top = printed->Top() + view->Top();
            view->SetParentFont(false);
            view->SetParent(Band);
            view->SetLeft(left);
            view->SetTop(top);
            if (auto* stretcheable = dynamic_cast<TpgnStretcheable*>(view))
                stretcheable->SetStretchMode(smDontStretch);
        }
    }
}

// Runs the subreports that do not print on their parent as ordinary page flow, each starting from
// the same page and column, and leaves the cursor where the furthest one ended.
void TpgnEngine::CheckSubReports(TpgnBand* Band)
{
    std::vector<TpgnSubreport*> subreports;
    for (TpgnComponent* c : Band->Objects())
        if (auto* s = dynamic_cast<TpgnSubreport*>(c))
            if (!s->PrintOnParent() && s->Visible() && dynamic_cast<TpgnReportPage*>(s->Page()))
                subreports.push_back(s);
    if (subreports.empty())
        return;

    TpgnCustomPreviewPages* pages = PreviewPages();
    const double saveX = CurX();
    const double saveY = CurY();
    const double savePageCurX = FPageCurX;
    const int savePage = pages->CurPage();
    const int saveColumn = CurColumn();
    int maxPage = savePage;
    int maxColumn = saveColumn;
    double maxY = saveY;

    for (TpgnSubreport* s : subreports) {
        // The page an earlier subreport's events freed is not built.
        auto* page = dynamic_cast<TpgnReportPage*>(s->Page());
        if (!page)
            continue;
        pages->SetCurPage(savePage);
        SetCurColumn(saveColumn);
        SetCurX(saveX + s->Left());
        // Subtracting the band's stretched height from the saved Y goes back to the band's top: a
        // saved Y of 300 with stretched height 40 puts a subreport with Top 10 at 270.
        SetCurY(saveY - Band->StretchedHeight() + s->Top());
        FPageCurX = savePageCurX + s->Left();
        EnterSubreportPage(s, page);
        try {
            RunPage(page);
        } catch (...) {
            FPagesInBuild.clear();
            throw;
        }
        LeaveSubreportPage(page);
        const int curPage = pages->CurPage();
        // The furthest end wins, compared by page first, then column, then Y.
        if (curPage > maxPage || (curPage == maxPage && CurColumn() > maxColumn) ||
            (curPage == maxPage && CurColumn() == maxColumn && CurY() > maxY)) {
            maxPage = curPage;
            maxColumn = CurColumn();
            maxY = CurY();
        }
    }

    pages->SetCurPage(maxPage);
    SetCurColumn(maxColumn);
    SetCurY(maxY);
    FPageCurX = savePageCurX;
    // Where a subreport moved on to another page or column, the output continues in its column.
    double x = saveX;
    if (maxPage != savePage || maxColumn != saveColumn) {
        x = savePageCurX;
        // Column 1 starts at savePageCurX; a later column adds its offset from the page's
        // ColumnPositions, scaled by pg01cm.
        if (maxColumn > 1 && maxColumn <= FPage->ColumnPositions().Count())
            x += pgnStrToFloat(FPage->ColumnPositions().Strings(maxColumn - 1)) * pg01cm;
    }
    SetCurX(x);
}

// ---- vertical bands ----

void TpgnEngine::ShowVBands(TpgnBand* HBand)
{
    TpgnCustomPreviewPages* pages = PreviewPages();
    FVMasterBand.Set(HBand);
    HBand->SetOriginalObjectsCount(static_cast<int>(HBand->Objects().size()));
    HBand->SetAllowSplit(false);
    FVHeaderList->Clear();
    FVPageList.clear();
    FVPageList.push_back(0);
    SetCurVColumn(0);
    SetCurX(0);
    const int savePage = pages->CurPage();
    ShowBandList(FPage->VSubBands());
    FVPageList.push_back(static_cast<int>(HBand->Objects().size()));
    // AddVBand may add pages, so the current page goes back to where the walk began.
    pages->SetCurPage(savePage);
}

// Prints one vertical band next to the previous one and advances X by its width. It does nothing
// outside ShowVBands, which sets the master.
void TpgnEngine::AddVBand(TpgnBand* Band)
{
    TpgnBand* master = FVMasterBand.Get();
    if (!master)
        return;
    const TInUseScope inUse(*this, Band, true);
    const bool isData = dynamic_cast<TpgnDataBand*>(Band) != nullptr;
    if (isData)
        SetCurVColumn(CurVColumn() + 1);
    FCurBand.Set(dynamic_cast<TpgnFooter*>(Band) || dynamic_cast<TpgnGroupFooter*>(Band) ? Band : master);
    FReportRoot->SetCurObject(Band->Name());
    Band->BeforePrint();
    FReportRoot->DoBeforePrint(Band);

    if (Band->Visible()) {
        // E.g. PageWidth 200, CurX 180 and a band of width 30 overflow: an endless page widens to
        // 230, otherwise a new segment starts at X 0 on an added page.
        if (CurX() + Band->Width() > PageWidth()) {
            if (FPage->EndlessWidth()) {
                SetPageWidth(PageWidth() + Band->Width());
            } else {
                // The columns go on on the next prepared page, behind the vertical headers.
                TpgnCustomPreviewPages* pages = PreviewPages();
                pages->SetAddPageAction(apWriteOver);
                pages->AddPage(FPage);
                SetCurX(0);
                // The master's object count at this point is the first index of the new segment
                // for RenderVBand.
                FVPageList.push_back(static_cast<int>(master->Objects().size()));
                // The vertical headers are repeated at the left of the new page; the band itself
                // is skipped, so a header that overflowed does not add itself twice.
                for (int i = 0; i < FVHeaderList->Count(); ++i)
                    if (TpgnBand* header = FVHeaderList->Items(i)->Band.Get(); header && header != Band)
                        AddVBand(header);
            }
        }

        const std::vector<TpgnComponent*> cells = Band->Objects();
        for (TpgnComponent* c : cells) {
            // Only cells that PreparePage moved in from the master are copied; the vertical band's
            // other objects are not.
            auto* cell = dynamic_cast<TpgnReportComponent*>(c);
            if (!cell || cell->OriginalBand() != master)
                continue;
            FReportRoot->SetCurObject(cell->Name());
            cell->BeforePrint();
            FReportRoot->DoBeforePrint(cell);
            NoticeRebind();
            cell->GetData();
            FReportRoot->DoNotifyEvent(cell, cell->OnAfterData());
            // The copy is a new object of the cell's class created with the master, placed at CurX
            // plus the cell's offset inside the band.
            auto* copy = dynamic_cast<TpgnReportComponent*>(cell->classInfo().Create(master));
            if (copy) {
                copy->Assign(cell);
                copy->SetAliasName(cell->AliasName());
                copy->SetOriginalComponent(cell->OriginalComponent());
                copy->SetLeft(CurX() + cell->Left());
            }
            cell->AfterPrint();
        }
        SetCurX(CurX() + Band->Width());
    }
    RowTaken(Band);

    FReportRoot->DoAfterPrint(Band);
    Band->AfterPrint();
    // A data band adds the master's values for this vertical column; a footer resets its
    // aggregates after printing.
    if (isData)
        FAggregates->AddValue(master, CurVColumn());
    else if (dynamic_cast<TpgnFooter*>(Band) || dynamic_cast<TpgnGroupFooter*>(Band))
        FAggregates->Reset(Band);
}

// Outputs the master band once per segment of FVPageList, each on its own page at the same Left
// and Y, with only that segment's objects attached. E.g. FVPageList [0, 5, 9] puts objects 0 to 4
// on the current page and 5 to 8 on the next.
void TpgnEngine::RenderVBand(TpgnBand* Band)
{
    TpgnCustomPreviewPages* pages = PreviewPages();
    pages->SetAddPageAction(apWriteOver);
    const int savePage = pages->CurPage();
    const double saveY = CurY();
    const double left = Band->Left();
    // Between two segments the page breaks and its events run while the band holds one segment:
    // the objects held off it stay the band's for InUse, and are read through links, since a
    // host's event may free one there.
    std::vector<rtl::Link<TpgnComponent>> all;
    for (TpgnComponent* c : Band->Objects())
        all.emplace_back(c);
    const TTakenOffScope takenOff(*this, all);

    // Each segment of copies goes onto its own page, at the same place as the first.
    const size_t segments = FVPageList.size() > 1 ? FVPageList.size() - 1 : 1;
    // The band gets all its objects back in their order, whatever happens.
    struct Restore
    {
        TpgnBand* Band;
        const std::vector<rtl::Link<TpgnComponent>>& All;
        ~Restore()
        {
            int index = 0;
            for (const rtl::Link<TpgnComponent>& c : All)
                if (TpgnComponent* o = c.Get()) {
                    if (o->Parent() != Band)
                        o->SetParent(Band);
                    Band->SetChildIndex(o, index++);
                }
        }
    } restore{Band, all};
    for (size_t k = 0; k < segments; ++k) {
        const size_t from = k < FVPageList.size() ? static_cast<size_t>(FVPageList[k]) : 0;
        const size_t to = k + 1 < FVPageList.size() ? static_cast<size_t>(FVPageList[k + 1]) : all.size();
        for (size_t i = 0; i < all.size(); ++i) {
            TpgnComponent* o = all[i].Get();
            if (!o)
                continue;
            const bool inSegment = i >= from && i < to;
            // Objects outside the segment are detached for this pass; the Restore guard reattaches
            // them in order.
            if (!inSegment && o->Parent() == Band)
                o->SetParent(nullptr);
            else if (inSegment && o->Parent() != Band)
                o->SetParent(Band);
        }
        // Pages after the first are opened with header output turned off.
        if (k > 0) {
            FDontShowHeaders = true;
            NewPage();
            FDontShowHeaders = false;
        }
        Band->SetLeft(left);
        Band->SetTop(saveY);
        pages->AddObject(Band);
    }
    if (segments > 1)
        EndPage();
    // The cursor returns to the starting page and Y, and page adding goes back to apAdd.
    pages->SetCurPage(savePage);
    SetCurY(saveY);
    pages->SetAddPageAction(apAdd);
}
