// Page layout and band output: page geometry and free space, starting and ending pages and page
// columns, the bands repeated on every new page or column, page and column breaks that move kept
// blocks whole, the preparation of a band (events, data, stretching and shifting), splitting a
// band across pages, and the bands printed at fixed places.
#include "engine/pgnEngine.h"

#include "engine/pgnHeaderList.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnUtils.h"
#include "rtl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

// Free space on a page of endless height: it never breaks.
constexpr double kEndlessFreeSpace = 1000000;

template <class T> bool isA(const TpgnComponent* C)
{
    return dynamic_cast<const T*>(C) != nullptr;
}

bool isMultiColumnDataBand(const TpgnBand* Band)
{
    const auto* data = dynamic_cast<const TpgnDataBand*>(Band);
    return data && data->Columns() > 1;
}

// A dot-matrix text object whose frame draws its bottom line: its content reaches one character
// row lower than its bounds.
bool isDotMatrixTextWithBottomLine(TpgnComponent* C)
{
    if (!C->InheritsFrom(QStringLiteral("TpgnDMPMemoView")))
        return false;
    auto* view = dynamic_cast<TpgnView*>(C);
    return view && view->Frame() && view->Frame()->Typ().Contains(ftBottom);
}

// The two overlap horizontally by more than 0.0001 on both sides.
bool overlapsHorizontally(const TpgnComponent* A, const TpgnComponent* B)
{
    return A->Left() + A->Width() - B->Left() > 0.0001 && B->Left() + B->Width() - A->Left() > 0.0001;
}

// Puts a band back as it was before its output, without running any event: the objects from
// PreparedFrom to PreparedTo (those whose BeforePrint ran) and, with BandPrepared, the band itself
// restore their bounds and data; objects added for the output (subreports printed on the band,
// vertical cells) are freed.
void restoreBand(TpgnBand* Band, size_t PreparedFrom, size_t PreparedTo, bool BandPrepared)
{
    const std::vector<TpgnComponent*> objects = Band->Objects();
    for (size_t i = PreparedFrom; i < std::min(PreparedTo, objects.size()); ++i)
        if (auto* rc = dynamic_cast<TpgnReportComponent*>(objects[i]))
            rc->AfterPrint();
    if (BandPrepared)
        Band->AfterPrint();
    const int own = Band->OriginalObjectsCount();
    if (own < 0)
        return;
    Band->SetOriginalObjectsCount(-1);
    const size_t keep = std::min(objects.size(), static_cast<size_t>(own));
    // A shift tree made while the added objects were there is made again for the next output:
    // its links to them read freed.
    for (size_t i = objects.size(); i > keep; --i)
        delete objects[i - 1];
}

} // namespace

// ---- geometry and space ----

bool TpgnEngine::Building() const
{
    return FPage && PreviewPages();
}

double TpgnEngine::GetPageHeight()
{
    if (FPage && FPage->EndlessHeight())
        return FooterHeight() + CurY();
    return FPageHeight;
}

TpgnBand* TpgnEngine::FindBand(const rtl::ClassInfo& BandClass) const
{
    return FPage ? FPage->FindBand(BandClass) : nullptr;
}

double TpgnEngine::HeaderHeight()
{
    double result = 0;
    for (const rtl::ClassInfo* cls : {&TpgnColumnHeader::staticClassInfo(), &TpgnPageHeader::staticClassInfo()})
        for (TpgnBand* band = FindBand(*cls); band; band = band->Child())
            result += band->Height();
    return result;
}

double TpgnEngine::FooterHeight()
{
    double result = 0;
    if (TpgnBand* band = FindBand(TpgnColumnFooter::staticClassInfo()))
        result += band->Height();
    if (TpgnBand* band = FindBand(TpgnPageFooter::staticClassInfo()))
        result += band->Height();
    return result;
}

double TpgnEngine::FreeSpace()
{
    if (FPage && FPage->EndlessHeight())
        return kEndlessFreeSpace;
    if (FPrevFooterHeight != 0)
        return GetPageHeight() - FPrevFooterHeight - CurY();
    return GetPageHeight() - FooterHeight() - CurY();
}

// ---- pages ----

void TpgnEngine::InitPage()
{
    TpgnBand* title = FindBand(TpgnReportTitle::staticClassInfo());
    TpgnBand* header = FindBand(TpgnPageHeader::staticClassInfo());
    FHeaderList->Clear();
    if (FPage->TitleBeforeHeader()) {
        FHeaderList->AddItem(title, 0, false);
        FHeaderList->AddItem(header, 0, false);
    } else {
        FHeaderList->AddItem(header, 0, false);
        FHeaderList->AddItem(title, 0, false);
    }

    SetPageHeight((FPage->PaperHeight() - FPage->TopMargin() - FPage->BottomMargin()) * pg01cm);
    SetPageWidth((FPage->PaperWidth() - FPage->LeftMargin() - FPage->RightMargin()) * pg01cm);
    SetCurX(0);
    SetCurY(0);
    SetCurColumn(1);
    FPageCurX = 0;
    FVMasterBand.Set(nullptr);
    FIsFirstPage = true;
    FIsLastPage = false;
    OutlineRoot();

    TpgnCustomPreviewPages* pages = PreviewPages();
    if (FPage->ResetPageNumbers())
        pages->ResetLogicalPageNumber();

    if (pages->Count() == 0 || !FPage->PrintOnPreviousPage()) {
        AddPage();
    } else {
        pages->SetCurPage(pages->Count() - 1);
        SetCurY(pages->GetLastY(CurX()));
        if (title)
            FHeaderList->RemoveItem(title);
        ShowBand(TpgnReportTitle::staticClassInfo());
    }

    if (FFirstReportPage)
        pages->SetFirstPage(pages->CurPage());

    FFirstColumnY = CurY();
    TpgnBand* columnHeader = FindBand(TpgnColumnHeader::staticClassInfo());
    ShowBand(columnHeader);
    FHeaderList->AddItem(columnHeader, 0, false);
    if (title)
        FHeaderList->RemoveItem(title);
    AddPageOutline();
}

void TpgnEngine::AddPage()
{
    FPrevFooterHeight = 0;
    PreviewPages()->AddPage(FPage);
    SetCurY(0);

    // An overlay below everything lies under what is printed later.
    auto* overlay = dynamic_cast<TpgnOverlay*>(FindBand(TpgnOverlay::staticClassInfo()));
    if (overlay && !overlay->PrintOnTop())
        ShowBand(overlay);
    SetCurY(0);
    FFirstColumnY = 0;

    const double saveCurX = CurX();
    // Each band repeated runs events that may free the next: each is read through its link.
    for (int i = 0; i < FHeaderList->Count(); ++i) {
        TpgnHeaderListItem* item = FHeaderList->Items(i);
        TpgnBand* band = item->Band.Get();
        if (!band)
            continue;
        SetCurX(item->Left);
        if (band == FStartNewPageBand)
            continue;
        if (auto* pageHeader = dynamic_cast<TpgnPageHeader*>(band);
            pageHeader && FIsFirstPage && !pageHeader->PrintOnFirstPage()) {
            if (!pageHeader->PrintChildIfInvisible() || !pageHeader->Child())
                continue;
            band = pageHeader->Child();
        }
        if (((isA<TpgnHeader>(band) && FKeepHeader) || item->IsInKeepList) && !FKeepFooter)
            continue;
        if ((isA<TpgnHeader>(band) || isA<TpgnGroupHeader>(band)) && FDontShowHeaders)
            continue;
        if (isA<TpgnHeader>(band) && band == FLastBandOnPage)
            continue;

        const bool isPageHeader = isA<TpgnPageHeader>(band);
        FCallFromAddPage = true;
        FCallFromPHeader = isPageHeader;
        band->SetOverflow(true);
        const int saveLine = CurLine();
        const int saveLineThrough = CurLineThrough();
        SetCurLine(band->LineN());
        SetCurLineThrough(band->LineThrough());
        try {
            ShowBand(band);
        } catch (...) {
            band->SetOverflow(false);
            FCallFromAddPage = false;
            FCallFromPHeader = false;
            throw;
        }
        SetCurLine(saveLine);
        SetCurLineThrough(saveLineThrough);
        band->SetOverflow(false);
        FCallFromAddPage = false;
        FCallFromPHeader = false;

        if (isA<TpgnReportTitle>(band)) {
            // The title prints once.
            item->Band.Set(nullptr);
            if (FIsFirstBand)
                FTitlePrinted = true;
        }
        if (isPageHeader)
            FFirstColumnY = band->StretchedHeight();
    }
    SetCurX(saveCurX);
}

void TpgnEngine::ShowFixedBand(TpgnBand* Band, bool OnlyWhenMissing, bool ResetAggregates)
{
    const TInUseScope inUse(*this, Band, true);
    Stretch(Band);
    Band->SetLeft(CurX());
    Band->SetTop(CurY());
    if (!OnlyWhenMissing || !PreviewPages()->BandExists(Band))
        PreviewPages()->AddObject(Band);
    SetCurY(CurY() + Band->Height());
    UnStretch(Band);
    if (ResetAggregates)
        FAggregates->Reset(Band);
}

void TpgnEngine::UpdateEndlessSize()
{
    const double width = FPage->EndlessWidth()
                             ? FPage->LeftMargin() * pg01cm + PageWidth() + FPage->RightMargin() * pg01cm
                             : FPage->PaperWidth() * pg01cm;
    SetPageHeight(FooterHeight() + CurY());
    SetCopySize(width, GetPageHeight() + (FPage->TopMargin() + FPage->BottomMargin()) * pg01cm);
}

void TpgnEngine::EndPage()
{
    // Scripts and hosts may call the public operations when no page is being built.
    if (!Building())
        return;
    if (!FCallFromEndPage)
        EndColumn();
    if (!FIsLastPage) {
        SetCurX(FPageCurX);
        SetCurColumn(1);
    }

    const bool summaryStep = FCallFromEndPage;
    if (FIsLastPage && !FCallFromEndPage) {
        if (TpgnBand* summary = FindBand(TpgnReportSummary::staticClassInfo())) {
            FCallFromEndPage = true;
            try {
                ShowBand(summary);
            } catch (...) {
                FCallFromEndPage = false;
                throw;
            }
            FCallFromEndPage = false;
            if (FPage->EndlessHeight())
                UpdateEndlessSize();
        }
    }

    if (auto* footer = dynamic_cast<TpgnPageFooter*>(FindBand(TpgnPageFooter::staticClassInfo()))) {
        SetCurY(GetPageHeight() - footer->Height());
        FPrevFooterHeight = FIsLastPage && footer->PrintOnLastPage() && !summaryStep ? footer->Height() : 0;
        const bool skip = (FIsFirstPage && !footer->PrintOnFirstPage()) ||
                          (FIsLastPage && !footer->PrintOnLastPage() && !summaryStep);
        if (!skip)
            ShowFixedBand(footer, true, true);
    }

    auto* overlay = dynamic_cast<TpgnOverlay*>(FindBand(TpgnOverlay::staticClassInfo()));
    if (overlay && overlay->PrintOnTop()) {
        SetCurY(0);
        ShowFixedBand(overlay, true, true);
    }
    FIsFirstPage = false;
}

// ---- page columns ----

double TpgnEngine::ColumnLeft(int Column) const
{
    const rtl::StringList& positions = FPage->ColumnPositions();
    if (Column < 1 || Column > positions.Count())
        return 0;
    return pgnStrToFloat(positions.Strings(Column - 1)) * pg01cm;
}

void TpgnEngine::AddColumn()
{
    SetCurColumn(CurColumn() + 1);
    const double columnLeft = ColumnLeft(CurColumn());
    SetCurY(FFirstColumnY);
    for (int i = 0; i < FHeaderList->Count(); ++i) {
        TpgnHeaderListItem* item = FHeaderList->Items(i);
        TpgnBand* band = item->Band.Get();
        if (!band || isA<TpgnPageHeader>(band) || band == FLastBandOnPage || item->IsInKeepList || FKeepHeader)
            continue;
        SetCurX(item->Left + columnLeft);
        // The band, then its child chain (a child only below a visible band or one that prints
        // its child when invisible).
        for (TpgnBand* b = band; b;) {
            b->SetOverflow(true);
            try {
                ShowFixedBand(b, false, false);
            } catch (...) {
                b->SetOverflow(false);
                throw;
            }
            b->SetOverflow(false);
            if (!b->Visible() && !b->PrintChildIfInvisible())
                break;
            b = b->Child();
        }
    }
    SetCurX(FPageCurX + columnLeft);
}

void TpgnEngine::EndColumn()
{
    TpgnBand* footer = FindBand(TpgnColumnFooter::staticClassInfo());
    if (!footer)
        return;
    const double saveCurX = CurX();
    SetCurX(CurX() - FPageCurX);
    ShowFixedBand(footer, false, true);
    SetCurX(saveCurX);
}

void TpgnEngine::NewColumn()
{
    if (!Building())
        return;
    if (CurColumn() >= std::max(FPage->Columns(), 1)) {
        NewPage();
        return;
    }

    TpgnCustomPreviewPages* pages = PreviewPages();
    const bool keeping = FKeeping;
    if (keeping) {
        if (FKeepFooter)
            FAggregates->DeleteValue(FKeepBand);
        pages->CutObjects(FKeepPosition);
        SetCurY(pages->GetLastY(CurX()));
    }

    FLastBandOnPage = CurBand();
    EndColumn();
    AddColumn();
    FLastBandOnPage = nullptr;

    if (keeping)
        PasteKeptBlock(CurX());
    FKeeping = false;
}

// The kept block cut before a break goes onto the new page or column at Left and the current Y,
// with its outline entries and anchors, and its footer counts again.
void TpgnEngine::PasteKeptBlock(double Left)
{
    TpgnCustomPreviewPages* pages = PreviewPages();
    pages->PasteObjects(Left, CurY());
    const int top = static_cast<int>(rtl::roundHalfEven(CurY()));
    pages->Outline()->ShiftItems(FKeepOutline, top);
    pages->ShiftAnchors(FKeepAnchor, top);
    SetCurY(pages->GetLastY(CurX()));
    if (FKeepFooter)
        FAggregates->AddValue(FKeepBand);
}

void TpgnEngine::NewPage()
{
    if (!Building())
        return;
    TpgnCustomPreviewPages* pages = PreviewPages();

    // A block that would not fit on an empty page together with the band that does not fit now is
    // not kept: the break falls inside it.
    TpgnBand* curBand = CurBand();
    if (FKeeping && CurY() - FKeepCurY + (curBand ? curBand->Height() : 0) > GetPageHeight() - FooterHeight())
        FKeeping = false;

    // The header that the kept block already holds, taken out of the list for this break.
    TpgnBand* removedHeader = nullptr;
    double removedLeft = 0;
    bool removedInKeep = false;
    if (FKeeping) {
        if (FKeepFooter)
            FAggregates->DeleteValue(FKeepBand);
        pages->CutObjects(FKeepPosition);
        if (std::fabs(pages->GetLastY(CurX()) - CurY()) >= 0.0001 && isA<TpgnDataBand>(curBand)) {
            if (TpgnBand* header = curBand->Header()) {
                for (int i = 0; i < FHeaderList->Count(); ++i) {
                    TpgnHeaderListItem* item = FHeaderList->Items(i);
                    if (item->Band.Get() == header) {
                        removedHeader = header;
                        removedLeft = item->Left;
                        removedInKeep = item->IsInKeepList;
                        FHeaderList->RemoveItem(header);
                        break;
                    }
                }
            }
        }
    }

    FLastBandOnPage = curBand;
    // An endless page is as high as its content and footers: measured before the footers are
    // printed, since printing them moves CurY below them.
    const double endlessHeight = FooterHeight() + CurY();
    EndPage();
    if (FPage->EndlessHeight()) {
        const int index = pages->CurPage();
        if (TpgnReportPage* prepared = pages->GetPage(index)) {
            prepared->SetSizeAndDimensions(256,
                                           PageWidth() / pg01cm + FPage->LeftMargin() + FPage->RightMargin(),
                                           endlessHeight / pg01cm + FPage->TopMargin() + FPage->BottomMargin());
            pages->ModifyPage(index, prepared);
        }
    }
    AddPage();
    FLastBandOnPage = nullptr;

    if (FKeeping) {
        FAggregates->EndKeep();
        PasteKeptBlock(0);
        if (removedHeader)
            FHeaderList->AddItem(removedHeader, removedLeft, removedInKeep);
    }
    FKeeping = false;
    AddPageOutline();
}

// ---- header repetition ----

void TpgnEngine::AddToHeaderList(TpgnBand* Band)
{
    const auto* header = dynamic_cast<const TpgnHeader*>(Band);
    const auto* group = dynamic_cast<const TpgnGroupHeader*>(Band);
    if ((header && header->ReprintOnNewPage()) || (group && group->ReprintOnNewPage()))
        FHeaderList->AddItem(Band, FPageCurX, FKeeping && !header);
}

void TpgnEngine::AddToVHeaderList(TpgnBand* Band)
{
    const auto* header = dynamic_cast<const TpgnHeader*>(Band);
    const auto* group = dynamic_cast<const TpgnGroupHeader*>(Band);
    if ((header && header->ReprintOnNewPage()) || (group && group->ReprintOnNewPage()))
        FVHeaderList->AddItem(Band, FPageCurX, FKeeping && !header);
}

void TpgnEngine::RemoveFromHeaderList(const TpgnBand* Band)
{
    if (Band)
        FHeaderList->RemoveItem(Band);
}

void TpgnEngine::RemoveFromVHeaderList(const TpgnBand* Band)
{
    if (Band)
        FVHeaderList->RemoveItem(Band);
}

// ---- band output ----

void TpgnEngine::ShowBand(const rtl::ClassInfo& BandClass)
{
    ShowBand(FindBand(BandClass));
}

void TpgnEngine::ShowBand(TpgnBand* Band)
{
    if (!Band || !Building())
        return;
    // The band, with its objects, is what the build is in until its child is shown too.
    const TInUseScope inUse(*this, Band, true);
    if (Band->KeepChild())
        StartKeep(Band);
    DoShow(Band);

    if (TpgnBand* child = Band->Child(); child && (Band->Visible() || Band->PrintChildIfInvisible())) {
        const auto* data = dynamic_cast<const TpgnDataBand*>(Band);
        if (!(data && data->Columns() > 1 && data->CurColumn() > 1))
            ShowBand(child);
    }

    if (Band->KeepChild())
        EndKeep(Band);
    if (isA<TpgnDataBand>(Band))
        FAggregates->AddValue(Band, 0);
}

void TpgnEngine::CopyToOutput(TpgnBand* Band)
{
    auto* copy = static_cast<TpgnBand*>(Band->classInfo().Create(FOutputTo));
    copy->Assign(Band);
    copy->SetAliasName(Band->AliasName());
    copy->SetOriginalComponent(Band->OriginalComponent());
    const std::vector<TpgnComponent*> objects = Band->Objects();
    for (TpgnComponent* c : objects) {
        auto* cc = static_cast<TpgnComponent*>(c->classInfo().Create(copy));
        cc->Assign(c);
        cc->SetAliasName(c->AliasName());
        cc->SetOriginalComponent(c->OriginalComponent());
    }
}

void TpgnEngine::DoShow(TpgnBand* Band)
{
    if (!Band)
        return;
    // Until UnStretch has run, a failure puts the band back as it was before it is raised.
    bool prepared = false;
    try {
        DoShowPrepared(Band, prepared);
    } catch (...) {
        if (prepared) {
            const int own = Band->OriginalObjectsCount();
            const size_t count = Band == FVMasterBand.Get() && own >= 0 ? static_cast<size_t>(own) : Band->Objects().size();
            restoreBand(Band, 0, count, true);
        }
        throw;
    }
    // A vertical band's output is all done by the cross-tab walk.
    if (Band->Vertical())
        return;
    FAggregates->Reset(Band);
    if (Band->Visible())
        CheckSubReports(Band);
}

void TpgnEngine::DoShowPrepared(TpgnBand* Band, bool& Prepared)
{
    // A vertical band is output by the cross-tab walk alone.
    if (Band->Vertical()) {
        AddVBand(Band);
        return;
    }

    // A band that starts a new page belongs to it from its first event on, a band with vertical
    // bands as any other: it reads the new page's number, after the page's header.
    if (!FCallFromAddPage && Band->Visible() && Band->StartNewPage() && !FOutputTo &&
        !((isA<TpgnDataBand>(Band) || isA<TpgnGroupHeader>(Band)) && Band->LineN() == 1)) {
        FStartNewPageBand = Band;
        if (auto* group = dynamic_cast<TpgnGroupHeader*>(Band); group && group->ResetPageNumbers())
            PreviewPages()->ResetLogicalPageNumber();
        NewPage();
        FStartNewPageBand = nullptr;
    }

    const bool hasVBands = Band->HasVBands() && !isA<TpgnPageHeader>(Band);
    if (hasVBands) {
        // The band and its own objects are prepared here, once; preparing the band later only
        // takes the cells the vertical bands add. All of them save their state first, so a
        // failure can restore every one.
        const std::vector<TpgnComponent*> objects = Band->Objects();
        Band->BeforePrint();
        for (TpgnComponent* o : objects)
            if (auto* c = dynamic_cast<TpgnReportComponent*>(o))
                c->BeforePrint();
        Prepared = true;
        FReportRoot->SetCurObject(Band->Name());
        FReportRoot->DoBeforePrint(Band);
        for (TpgnComponent* o : objects) {
            auto* c = dynamic_cast<TpgnReportComponent*>(o);
            if (!c)
                continue;
            FReportRoot->SetCurObject(c->Name());
            if (Band->Visible())
                FReportRoot->DoBeforePrint(c);
            NoticeRebind();
            if (c->Visible()) {
                c->GetData();
                FReportRoot->DoNotifyEvent(c, c->OnAfterData());
            }
        }
        RowTaken(Band);
        ShowVBands(Band);
        SetCurX(0);
        SetCurLine(Band->LineN());
        SetCurLineThrough(Band->LineThrough());
        PreviewPages()->SetAddPageAction(apAdd);
    }

    Stretch(Band);
    Prepared = true;
    Band->SetStretchedHeight(Band->Height());

    bool split = false;
    if (Band->Visible() && !isMultiColumnDataBand(Band) && !isA<TpgnOverlay>(Band) && !isA<TpgnNullBand>(Band) &&
        !FOutputTo && FreeSpace() < Band->Height()) {
        if ((Band->AllowSplit() && !FKeeping) ||
            (Band->Height() > GetPageHeight() - FooterHeight() && !Band->HasVBands())) {
            split = true;
        } else {
            if (!FKeeping)
                CheckSuppress(Band);
            if (!(FCallFromPHeader && isA<TpgnChild>(Band)))
                NewColumn();
        }
    }

    if (split) {
        // A band too tall for any page starts in a fresh column unless it is the first row.
        if (!Band->AllowSplit() && Band->LineThrough() > 1 && !Band->StartNewPage())
            NewColumn();
        if (FKeeping)
            EndKeep(Band);
        DrawSplit(Band);
    } else if (Band->Visible() || isA<TpgnNullBand>(Band)) {
        if (isMultiColumnDataBand(Band))
            Band->SetLeft(Band->Left() + CurX());
        else
            Band->SetLeft(CurX());
        Band->SetTop(CurY());
        if (FOutputTo)
            CopyToOutput(Band);
        else if (Band->HasVBands())
            RenderVBand(Band);
        else if (!FCallFromAddPage || !PreviewPages()->BandExists(Band))
            PreviewPages()->AddObject(Band);
        SetCurY(CurY() + Band->Height());
    }

    Prepared = false;
    UnStretch(Band);
}

void TpgnEngine::ShiftObjects(TpgnReportComponent* Obj, double Amount)
{
    // Depth first, a parent moved before its shift children are looked at; without recursion, so
    // a band of any number of stacked objects is handled.
    struct Step
    {
        TpgnReportComponent* Parent;
        TpgnReportComponent* Child;
        double Amount;
    };
    std::vector<Step> stack;
    const auto pushChildren = [&stack](TpgnReportComponent* Parent, double A) {
        const std::vector<TpgnReportComponent*>& children = Parent->ShiftChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({Parent, *it, A});
    };
    pushChildren(Obj, Amount);
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        TpgnReportComponent* c = step.Child;
        const auto* view = dynamic_cast<const TpgnView*>(c);
        const TpgnShiftMode mode = view ? view->ShiftMode() : smAlways;
        const double own = c->ShiftAmount();
        double passOn = own;
        if (mode == smAlways) {
            c->SetTop(c->Top() + step.Amount);
            passOn = step.Amount + own;
        } else if (mode == smWhenOverlapped) {
            const double parentBottom = step.Parent->Top() + step.Parent->Height();
            if (!isA<TpgnBand>(step.Parent) && parentBottom > c->Top()) {
                const double overlap = parentBottom - c->Top();
                c->SetTop(parentBottom);
                passOn = overlap + own;
            }
        } else {
            passOn = step.Amount + own;
        }
        c->SetShiftAmount(0);
        pushChildren(c, passOn);
    }
}

void TpgnEngine::Stretch(TpgnBand* Band)
{
    FCurBand.Set(Band);
    PrepareShiftTree(Band);

    const bool isVMaster = Band == FVMasterBand.Get();
    const std::vector<TpgnComponent*> objects = Band->Objects();
    const size_t first = isVMaster ? static_cast<size_t>(std::max(Band->OriginalObjectsCount(), 0)) : 0;
    bool bandPrepared = false;
    size_t prepared = first;
    try {
        StretchObjects(Band, objects, first, bandPrepared, prepared);
    } catch (...) {
        // A failing expression or event leaves the template as it was.
        restoreBand(Band, first, prepared, bandPrepared);
        throw;
    }
}

void TpgnEngine::StretchObjects(TpgnBand* Band, const std::vector<TpgnComponent*>& objects, size_t first,
                                bool& bandPrepared, size_t& prepared)
{
    if (Band != FVMasterBand.Get()) {
        FReportRoot->SetCurObject(Band->Name());
        Band->BeforePrint();
        bandPrepared = true;
        FReportRoot->DoBeforePrint(Band);
    }

    bool hasSubReportsOnParent = false;
    bool anyGrew = false;
    for (size_t i = first; i < objects.size(); ++i) {
        auto* c = dynamic_cast<TpgnReportComponent*>(objects[i]);
        if (!c)
            continue;
        FReportRoot->SetCurObject(c->Name());
        c->BeforePrint();
        prepared = i + 1;
        if (Band->Visible())
            FReportRoot->DoBeforePrint(c);
        NoticeRebind();
        if (c->Visible()) {
            c->GetData();
            FReportRoot->DoNotifyEvent(c, c->OnAfterData());
        }
        if (auto* sub = dynamic_cast<TpgnSubreport*>(c); sub && sub->PrintOnParent())
            hasSubReportsOnParent = true;
        auto* s = dynamic_cast<TpgnStretcheable*>(c);
        c->SetShiftAmount(0);
        if (s && Band->Visible() && c->Visible() && s->StretchMode() != smDontStretch) {
            const double h = s->CalcHeight();
            if (h > s->Height()) {
                s->SetShiftAmount(h - s->Height());
                s->SetHeight(h);
                anyGrew = true;
            }
        }
    }

    RowTaken(Band);

    if (Band->Visible() && anyGrew)
        ShiftObjects(Band, 0);

    if (hasSubReportsOnParent)
        DoSubReports(Band);

    // The content's bottom: the first object reaching the lowest bottom decides.
    const std::vector<TpgnComponent*>& all = Band->Objects();
    double bottom = 0;
    TpgnComponent* lowest = nullptr;
    for (TpgnComponent* c : all)
        if (!lowest || c->Top() + c->Height() > bottom) {
            bottom = c->Top() + c->Height();
            lowest = c;
        }
    if (lowest && isDotMatrixTextWithBottomLine(lowest))
        bottom += pg1CharY;
    if (Band->Stretched())
        Band->SetHeight(bottom);
    FReportRoot->DoNotifyEvent(Band, Band->OnAfterCalcHeight());

    for (TpgnComponent* c : all)
        if (auto* s = dynamic_cast<TpgnStretcheable*>(c); s && s->StretchMode() == smMaxHeight)
            s->SetHeight(bottom - s->Top() - (isDotMatrixTextWithBottomLine(s) ? pg1CharY : 0));
}

void TpgnEngine::UnStretch(TpgnBand* Band)
{
    // A failing event still leaves the band restored; the first failure is raised afterwards.
    std::exception_ptr failure;
    const auto event = [&](TpgnReportComponent* c) {
        try {
            FReportRoot->DoAfterPrint(c);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    const std::vector<TpgnComponent*> objects = Band->Objects();
    if (Band->Visible())
        for (TpgnComponent* c : objects)
            if (auto* rc = dynamic_cast<TpgnReportComponent*>(c))
                event(rc);
    event(Band);

    // The vertical master band restores only its own objects; the cells added to it go below.
    const int own = Band->OriginalObjectsCount();
    const size_t restoreCount =
        Band == FVMasterBand.Get() && own >= 0 ? std::min(objects.size(), static_cast<size_t>(own)) : objects.size();
    restoreBand(Band, 0, restoreCount, true);
    if (failure)
        std::rethrow_exception(failure);
}

void TpgnEngine::CheckSuppress(TpgnBand* Band)
{
    bool found = false;
    for (TpgnComponent* c : Band->Objects())
        if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(c); memo && memo->SuppressRepeated()) {
            memo->ResetSuppress();
            found = true;
        }
    if (!found || Band->HasVBands())
        return;
    // Prepared again so the values show at the top of the new column or page; scripts can tell
    // the repeated preparation by SecondScriptCall.
    UnStretch(Band);
    SetCurLine(Band->LineN());
    SetCurLineThrough(Band->LineThrough());
    SetSecondScriptCall(true);
    try {
        Stretch(Band);
    } catch (...) {
        SetSecondScriptCall(false);
        throw;
    }
    SetSecondScriptCall(false);
}

// ---- splitting ----

void TpgnEngine::DrawSplit(TpgnBand* Band)
{
    // The band's objects leave it; each part puts back only what it prints. Between two parts the
    // page's and column's bands print and their events run: the objects held off the band stay
    // the band's for InUse (the script may not free them), and are read through links, since a
    // host's event may free one there and the split goes on without it.
    std::vector<rtl::Link<TpgnComponent>> allObjects;
    std::vector<rtl::Link<TpgnReportComponent>> remaining;
    for (TpgnComponent* c : Band->Objects()) {
        allObjects.emplace_back(c);
        if (isA<TpgnSubreport>(c))
            continue;
        if (auto* rc = dynamic_cast<TpgnReportComponent*>(c)) {
            if (auto* s = dynamic_cast<TpgnStretcheable*>(rc)) {
                s->InitPart();
                s->SetSaveHeight(s->Height());
            }
            remaining.emplace_back(rc);
        }
    }
    for (auto c = allObjects.rbegin(); c != allObjects.rend(); ++c)
        c->Get()->SetParent(nullptr);
    const TTakenOffScope takenOff(*this, allObjects);
    const auto dropFreed = [&remaining] {
        std::erase_if(remaining, [](const rtl::Link<TpgnReportComponent>& c) { return !c.Get(); });
    };
    bool anyPartTaken = false;

    // Puts the band back together whatever happens.
    struct Restore
    {
        TpgnBand* Band;
        const std::vector<rtl::Link<TpgnComponent>>& Objects;
        ~Restore()
        {
            for (const rtl::Link<TpgnComponent>& c : Objects)
                if (TpgnComponent* o = c.Get())
                    o->SetParent(nullptr);
            for (const rtl::Link<TpgnComponent>& c : Objects)
                if (TpgnComponent* o = c.Get())
                    o->SetParent(Band);
        }
    } restore{Band, allObjects};

    struct Saved
    {
        double Top, Height, SaveHeight, SaveTop;
    };

    double F = FreeSpace();
    bool afterBreak = false;
    while (!remaining.empty() && !Terminated()) {
        ProcessIdle();
        dropFreed();
        if (remaining.empty())
            break;
        // No event runs while a part is built: its objects are read directly.
        std::vector<TpgnReportComponent*> rest;
        rest.reserve(remaining.size());
        for (const rtl::Link<TpgnReportComponent>& c : remaining)
            rest.push_back(c.Get());

        // The state of the remaining objects as the part begins, for building it again.
        std::vector<Saved> saved;
        saved.reserve(rest.size());
        for (TpgnReportComponent* c : rest) {
            auto* s = dynamic_cast<TpgnStretcheable*>(c);
            saved.push_back({c->Top(), c->Height(), s ? s->SaveHeight() : 0, s ? s->SaveTop() : 0});
        }

        std::vector<TpgnReportComponent*> part;
        TpgnReportComponent* forced = nullptr;
        for (int attempt = 0; attempt < 2; ++attempt) {
            part.clear();
            std::vector<TpgnReportComponent*> moved;
            const auto shiftBelow = [&](TpgnReportComponent* c, double Amount) {
                for (TpgnReportComponent* o : rest) {
                    if (o == c || std::find(moved.begin(), moved.end(), o) != moved.end())
                        continue;
                    if (o->Top() >= c->Top() + c->Height() && overlapsHorizontally(o, c)) {
                        o->SetTop(o->Top() + Amount);
                        moved.push_back(o);
                    }
                }
            };

            for (size_t i = 0; i < rest.size();) {
                TpgnReportComponent* c = rest[i];
                const double T = c->Top();
                if (c == forced) {
                    // Joins whole at its top, as an object taller than the page does.
                    if (auto* s = dynamic_cast<TpgnStretcheable*>(c)) {
                        s->SetHeight(s->SaveHeight());
                        s->DrawPart();
                        s->SetHeight(s->SaveHeight());
                    }
                    part.push_back(c);
                    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                auto* s = dynamic_cast<TpgnStretcheable*>(c);
                double U = 0;
                // Whether this part took the last of what the object had to print.
                bool tookLast = false;
                if (s) {
                    s->SetSaveTop(T);
                    s->SetHeight(F - T);
                    if (F > T) {
                        const bool hadMore = s->HasNextDataPart();
                        U = s->DrawPart();
                        tookLast = hadMore && !s->HasNextDataPart();
                        const double S = s->SaveHeight();
                        if (U > std::fabs(U - S))
                            U = S;
                        if (std::fabs(U - s->Height()) > 0.0001)
                            U = U - S;
                    }
                }
                const double H = s ? s->SaveHeight() : c->Height();
                // An object whose last lines this part took ends here, although the height saved
                // for it reaches further: the rest of its box would print nothing on a page of
                // its own.
                if ((F >= T + H || tookLast) && !(s && s->HasNextDataPart())) {
                    c->SetHeight(H);
                    // Its last part: the saved height is what its earlier boxes left of the whole
                    // height, short by every blank strip below their last lines, so the box
                    // takes what the part itself needs, as far as the room reaches.
                    if (s && F > T)
                        c->SetHeight(std::min(std::max(H, s->CalcHeight()), F - T));
                    part.push_back(c);
                    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                if (s && F > T) {
                    shiftBelow(c, U);
                    if (std::fabs(U - s->Height()) <= 0.0001) {
                        // Nothing of it fitted: the whole object goes to the next part.
                        s->SetTop(F);
                        s->SetHeight(s->SaveHeight());
                    } else {
                        part.push_back(c);
                        s->SetSaveHeight(s->SaveHeight() - s->Height() + U);
                    }
                } else if (!s && c->Height() > GetPageHeight() - FooterHeight()) {
                    part.push_back(c);
                    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                } else if (!s && F > T) {
                    shiftBelow(c, F - T);
                    c->SetTop(F);
                }
                ++i;
            }

            // A part that follows a break made by this split must take something, or splitting
            // would add pages without end: it is built again with the topmost remaining object
            // joining it whole.
            if (!part.empty() || !afterBreak || attempt > 0)
                break;
            for (size_t k = 0; k < rest.size(); ++k) {
                TpgnReportComponent* c = rest[k];
                c->SetTop(saved[k].Top);
                c->SetHeight(saved[k].Height);
                if (auto* s = dynamic_cast<TpgnStretcheable*>(c)) {
                    s->SetSaveHeight(saved[k].SaveHeight);
                    s->SetSaveTop(saved[k].SaveTop);
                }
            }
            forced = rest.front();
            for (TpgnReportComponent* c : rest)
                if (c->Top() < forced->Top())
                    forced = c;
        }
        if (!part.empty())
            anyPartTaken = true;

        // The part's height; the last part puts bottom-aligned objects at its bottom and
        // stretches the objects that take the full height.
        double partHeight = 0;
        for (TpgnReportComponent* c : part)
            partHeight = std::max(partHeight, c->Top() + c->Height());
        if (rest.empty()) {
            for (TpgnReportComponent* c : part) {
                if (auto* v = dynamic_cast<TpgnView*>(c); v && v->Align() == baBottom)
                    v->SetTop(partHeight - v->Height());
                if (auto* s = dynamic_cast<TpgnStretcheable*>(c); s && s->StretchMode() == smMaxHeight)
                    s->SetHeight(partHeight - s->Top());
            }
        }

        for (TpgnReportComponent* c : part)
            c->SetParent(Band);
        Band->SetLeft(CurX());
        Band->SetTop(CurY());
        Band->SetHeight(partHeight);
        PreviewPages()->AddObject(Band);
        SetCurY(CurY() + partHeight);
        FCurBand.Set(Band);
        for (TpgnReportComponent* c : part)
            c->SetParent(nullptr);

        remaining.clear();
        for (TpgnReportComponent* c : rest)
            remaining.emplace_back(c);
        if (!remaining.empty()) {
            NewColumn();
            afterBreak = true;
            dropFreed();
        }
        // Until an object is completed or split, each keeps the height it had.
        const bool untouched = !anyPartTaken;
        for (const rtl::Link<TpgnReportComponent>& link : remaining) {
            TpgnReportComponent* c = link.Get();
            if (auto* s = dynamic_cast<TpgnStretcheable*>(c)) {
                s->SetTop(std::max(s->SaveTop() - F, 0.0));
                if (untouched)
                    s->SetHeight(s->SaveHeight());
            } else {
                c->SetTop(c->Top() - F);
            }
        }
        F = FreeSpace();
    }
}
