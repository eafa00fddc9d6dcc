/*
 * Builds a report's prepared pages from its templates. Run calls Initialize, which prepares each
 * page's band trees and checks data set conflicts, then opens the data sets and runs the dialog
 * pages. It registers each report page with the store and the aggregates, then builds the pages
 * once, or twice when DoublePass is on, and always ends through Finalize. Each build goes down a
 * chain of loops: RunReportPages loops over the report's records, DoPages over the visible pages,
 * RunPage over the page's records or its PageCount, and ShowPage builds one copy. FPage is the
 * shared current page: DoPages sets it, and Finalize clears it. The outline helpers keep
 * FOutlineBands in step with the store's outline levels.
 */
#include "engine/pgnEngine.h"

#include "engine/pgnHeaderList.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "rtl/DateTime.h"

#include <QElapsedTimer>

// Registered with TpgnCustomEngine as its parent; the function-local static builds the info once,
// on first use.
const rtl::ClassInfo& TpgnEngine::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnEngine>(QStringLiteral("TpgnEngine"), &TpgnCustomEngine::staticClassInfo()).build();
    return info;
}

TpgnEngine::TpgnEngine(TpgnReport* AReport)
    : TpgnCustomEngine(AReport),
      FReportRoot(AReport),
      FAggregates(std::make_unique<TpgnAggregateList>(AReport)),
      FHeaderList(std::make_unique<TpgnHeaderList>()),
      FVHeaderList(std::make_unique<TpgnHeaderList>())
{
}

TpgnEngine::~TpgnEngine()
{
    FHeaderList.reset();
    FVHeaderList.reset();
    FAggregates.reset();
}

namespace {

// The report pages of the report, in page order.
std::vector<TpgnReportPage*> reportPages(TpgnReport* Report)
{
    std::vector<TpgnReportPage*> pages;
    for (int i = 0; i < Report->PagesCount(); ++i)
        if (auto* page = dynamic_cast<TpgnReportPage*>(Report->Pages(i)))
            pages.push_back(page);
    return pages;
}

} // namespace

bool TpgnEngine::Terminated() const
{
    return FReportRoot->Terminated();
}

void TpgnEngine::ProcessIdle()
{
    // With thread-safe building on, no platform events are dispatched from here at all.
    if (FReportRoot->EngineOptions()->EnableThreadSafe())
        return;
    // Letting events run before every band tree costs more than the tree itself in long lists;
    // every 20 ms keeps the window responsive and Cancel prompt.
    if (FIdleClock.isValid() && FIdleClock.elapsed() < 20)
        return;
    // The clock restarts only when events are dispatched: with a dispatch at 0 ms, calls at 5 and
    // 15 ms return, and a call at 25 ms dispatches again.
    FIdleClock.start();
    FReportRoot->AppHandleMessage();
}

// ---- run and passes ----

bool TpgnEngine::Initialize()
{
    FPrevFooterHeight = 0;
    TpgnCustomPreviewPages* pages = PreviewPages();
    // The store starts empty, and pages are appended to it from here on.
    pages->Initialize();
    pages->SetAddPageAction(apAdd);

    SetStartDate(rtl::Date());
    SetStartTime(rtl::Time());
    SetRunning(true);
    FKeeping = false;
    SetCurVColumn(0);
    FOutputTo = nullptr;
    FAggregates->Clear();

    rtl::StringList& errors = FReportRoot->Errors();
    const std::vector<TpgnReportPage*> pagesList = reportPages(FReportRoot);
    // Each page gets two band trees, horizontal then vertical; problems from both go into the same
    // Errors list.
    for (TpgnReportPage* page : pagesList) {
        PreparePage(page, errors, false);
        PreparePage(page, errors, true);
    }

    TpgnDataSet* reportDataSet = FReportRoot->DataSet();
    // A Report/Page data set clash ends the whole check, so the later pages are not checked. A
    // band clash ends only that page's band loop.
    for (TpgnReportPage* page : pagesList) {
        if (reportDataSet && reportDataSet == page->DataSet()) {
            errors.Add(QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet"));
            break;
        }
        for (const rtl::Link<TpgnBand>& band : page->SubBands()) {
            auto* dataBand = dynamic_cast<TpgnDataBand*>(band.Get());
            TpgnDataSet* ds = dataBand ? dataBand->DataSet() : nullptr;
            if (!ds)
                continue;
            if (ds == reportDataSet) {
                errors.Add(QStringLiteral("Cannot use the same dataset for Report.DataSet and Band.DataSet"));
                break;
            }
            if (ds == page->DataSet()) {
                errors.Add(QStringLiteral("Cannot use the same dataset for Page.DataSet and Band.DataSet"));
                break;
            }
        }
    }
    // Errors is not cleared here, so entries already in it also make this false.
    return errors.Count() == 0;
}

void TpgnEngine::Finalize()
{
    // The store finishes and Running is cleared whatever fails on the way.
    struct ClearRunning
    {
        TpgnEngine* Engine;
        ~ClearRunning()
        {
            Engine->SetRunning(false);
            // No page is being built: the page operations do nothing until the next build.
            Engine->FPage = nullptr;
        }
    } clearRunning{this};
    // The store is finished on both paths, and the data set failure is rethrown after that.
    try {
        FReportRoot->DataSets()->Finalize();
    } catch (...) {
        PreviewPages()->Finish();
        throw;
    }
    PreviewPages()->Finish();
}

bool TpgnEngine::Run()
{
    // A failed check still needs Finalize, to finish the store and clear Running.
    if (!Initialize()) {
        Finalize();
        return false;
    }

    bool result = false;
    // The inner handler makes OnStopReport fire even when the build throws. The outer handler
    // makes Finalize run before the exception leaves.
    try {
        FReportRoot->DataSets()->Initialize();
        FReportRoot->DoNotifyEvent(FReportRoot, FReportRoot->OnStartReport());
        try {
            // Cancelled dialogs leave the result false and build nothing, but OnStopReport and
            // Finalize still run.
            if (RunDialogs()) {
                result = true;
                TpgnCustomPreviewPages* pages = PreviewPages();
                const std::vector<TpgnReportPage*> pagesList = reportPages(FReportRoot);
                for (TpgnReportPage* page : pagesList) {
                    pages->AddSourcePage(page);
                    FAggregates->AddItems(page);
                }

                // With DoublePass, the first pass is not final and runs with TotalPages 0.
                SetFinalPass(!FReportRoot->EngineOptions()->DoublePass());
                SetTotalPages(0);
                pages->BeginPass();
                RunReportPages();

                if (FReportRoot->EngineOptions()->DoublePass()) {
                    // The first pass's page count becomes TotalPages: if it made 12 pages, the
                    // final pass sees 12. Its pages and aggregate values are cleared before the
                    // pass is rebuilt.
                    SetTotalPages(pages->Count());
                    pages->SetCurPage(pages->Count() - 1);
                    pages->ClearFirstPassPages();
                    FAggregates->ClearValues();
                    SetFinalPass(true);
                    RunReportPages();
                }
            }
        } catch (...) {
            FReportRoot->DoNotifyEvent(FReportRoot, FReportRoot->OnStopReport());
            throw;
        }
        FReportRoot->DoNotifyEvent(FReportRoot, FReportRoot->OnStopReport());
    } catch (...) {
        Finalize();
        throw;
    }
    Finalize();
    return result;
}

bool TpgnEngine::RunDialogs()
{
    const QString onRunDialogs = FReportRoot->OnRunDialogs();
    // When the script event is set, it replaces every dialog page. Its single parameter starts as
    // true, and the script may set it to false to cancel the run.
    if (!onRunDialogs.trimmed().isEmpty()) {
        rtl::Variant params = rtl::Variant::arrayOf({rtl::Variant(true)});
        FReportRoot->DoParamEvent(onRunDialogs, params);
        return params.arrayGet(0).toBool();
    }

    for (int i = 0; i < FReportRoot->PagesCount(); ++i) {
        auto* page = dynamic_cast<TpgnDialogPage*>(FReportRoot->Pages(i));
        if (!page || !page->Visible())
            continue;
        page->SetBorderStyle(page->BorderStyle());
        // A dialog page with no objects is never shown.
        if (page->Objects().empty())
            continue;
        TModalResult modalResult = mrNone;
        // The callback replaces ShowModal, and the page's ModalResult is read after it returns.
        if (OnRunDialog()) {
            OnRunDialog()(page);
            modalResult = page->ModalResult();
        } else {
            modalResult = page->ShowModal();
        }
        // Only Cancel stops the run; any other result goes on to the next dialog page.
        if (modalResult == mrCancel)
            return false;
    }
    return true;
}

void TpgnEngine::RunReportPages()
{
    // Each pass starts with the first report page flagged as first again.
    FFirstReportPage = true;
    // Without a report data set, the pages are built once; otherwise they are built once per
    // record.
    if (!FReportRoot->DataSet()) {
        DoPages();
        return;
    }
    TRecordLoop<TpgnReport> records(FReportRoot);
    records.First();
    while (records.HasRecord() && !Terminated()) {
        DoPages();
        // Next is false when the report no longer has a data set, and that ends the loop.
        if (!records.Next())
            break;
    }
}

void TpgnEngine::DoPages()
{
    // An event of one page may free another: each is read through a link when its turn comes.
    std::vector<rtl::Link<TpgnReportPage>> pages;
    for (TpgnReportPage* page : reportPages(FReportRoot))
        pages.emplace_back(page);
    for (const rtl::Link<TpgnReportPage>& link : pages) {
        TpgnReportPage* page = link.Get();
        // Subreport pages and hidden pages are skipped in this loop, as are pages already freed.
        if (!page || page->IsSubReport() || !page->Visible())
            continue;
        FPage = page;
        RunPage(page);
        if (Terminated())
            break;
        // The flag is cleared only after a page has finished without termination.
        FFirstReportPage = false;
    }
}

void TpgnEngine::RunPage(TpgnReportPage* Page)
{
    const TInUseScope inUse(*this, Page, false);
    if (Page->IsSubReport()) {
        ShowBandTree(Page);
        return;
    }

    FIsFirstBand = true;
    FReportRoot->DoNotifyEvent(Page, Page->OnBeforePrint());
    // Every copy of an endless page keeps its own size once a page makes more than one copy.
    FSeveralCopies = Page->DataSet() != nullptr || Page->PageCount() > 1;
    if (Page->DataSet()) {
        TRecordLoop<TpgnReportPage> records(Page);
        records.First();
        while (records.HasRecord() && !Terminated()) {
            ShowPage();
            if (!records.Next())
                break;
        }
    } else {
        // Without a page data set, PageCount copies are built; a count of 0 or less builds none.
        for (int i = 0; i < Page->PageCount(); ++i) {
            if (Terminated())
                break;
            ShowPage();
        }
    }
    FReportRoot->DoNotifyEvent(Page, Page->OnAfterPrint());
}

void TpgnEngine::ShowPage()
{
    // A page with nothing to show makes no copy at all: no InitPage, no EndPage.
    if (!CanShow(FPage, FReportRoot->EngineOptions()->PrintIfEmpty()))
        return;

    InitPage();
    ShowNullBand();

    // The report's callback comes first, then the page's script event. The band tree is walked
    // only when neither is set.
    if (FReportRoot->OnManualBuild())
        FReportRoot->OnManualBuild()(FPage);
    else if (!FPage->OnManualBuild().isEmpty())
        FReportRoot->DoNotifyEvent(FPage, FPage->OnManualBuild());
    else
        ShowBandTree(FPage);

    // FIsLastPage is true only while EndPage closes a finished copy.
    FIsLastPage = true;
    if (FPage->EndlessHeight() || FPage->EndlessWidth()) {
        double width = 0;
        // An endless width is the left margin, the content width and the right margin, all in
        // report pixels. A fixed width is the paper width.
        if (FPage->EndlessWidth())
            width = FPage->LeftMargin() * pg01cm + PageWidth() + FPage->RightMargin() * pg01cm;
        else
            width = FPage->PaperWidth() * pg01cm;
        double height = 0;
        if (FPage->EndlessHeight()) {
            // The content height becomes the footer plus the space used: with footer 40 and CurY
            // 500, the page height is 540, and the copy's height adds the top and bottom margins
            // to that.
            SetPageHeight(FooterHeight() + CurY());
            height = GetPageHeight() + (FPage->TopMargin() + FPage->BottomMargin()) * pg01cm;
        } else {
            height = FPage->PaperHeight() * pg01cm;
        }
        SetCopySize(width, height);
    }
    EndPage();
    FIsLastPage = false;
}

void TpgnEngine::SetCopySize(double Width, double Height)
{
    TpgnCustomPreviewPages* pages = PreviewPages();
    // With one copy, only a TpgnPreviewPages store updates FPage's dimensions in place; other
    // stores are left as they are.
    if (!FSeveralCopies) {
        if (auto* store = dynamic_cast<TpgnPreviewPages*>(pages))
            store->UpdatePageDimensions(FPage, Width, Height);
        return;
    }
    // The source page is shared by every copy: this copy is written back whole with its own size.
    const int index = pages->Count() - 1;
    if (index < 0)
        return;
    TpgnReportPage* prepared = pages->GetPage(index);
    if (!prepared)
        return;
    // Dividing by pg01cm turns the pixel sizes back into the page's own units.
    prepared->SetSizeAndDimensions(256, Width / pg01cm, Height / pg01cm);
    pages->ModifyPage(index, prepared);
}

// ---- outline and notification ----

void TpgnEngine::AddPageOutline()
{
    if (FPage->OutlineText().isEmpty())
        return;
    TpgnCustomOutline* outline = PreviewPages()->Outline();
    // Page items go at the root level, at position 0.
    outline->LevelRoot();
    // The current object is set before Calc so that the expression is evaluated for this page.
    FReportRoot->SetCurObject(FPage->Name());
    outline->AddItem(rtl::varToStr(FReportRoot->Calc(FPage->OutlineText())), 0);
}

void TpgnEngine::AddBandOutline(TpgnBand* Band)
{
    if (Band->OutlineText().isEmpty())
        return;
    FReportRoot->SetCurObject(Band->Name());
    const double height = Band->Stretched() ? Band->StretchedHeight() : Band->Height();
    // The band's top is CurY after the band less its height: with CurY 300 and a stretched height
    // of 45.4, it is 254.6, which rounds to 255.
    const int top = static_cast<int>(std::nearbyint(CurY() - height));
    // An invisible band adds no item and is not recorded, so OutlineUp will not leave a level for
    // it.
    if (Band->Visible()) {
        PreviewPages()->Outline()->AddItem(rtl::varToStr(FReportRoot->Calc(Band->OutlineText())), top);
        FOutlineBands.push_back(Band);
    }
}

void TpgnEngine::OutlineUp(const TpgnBand* Band)
{
    // Only a level that this band opened is left: a band without an outline text, or invisible,
    // adds no item.
    for (auto it = FOutlineBands.rbegin(); it != FOutlineBands.rend(); ++it)
        if (*it == Band) {
            // std::next(it).base() turns the reverse iterator into the forward position of the
            // matched entry. Only the innermost entry for that band is removed.
            FOutlineBands.erase(std::next(it).base());
            PreviewPages()->Outline()->LevelUp();
            return;
        }
}

void TpgnEngine::OutlineRoot()
{
    // The list is cleared together with LevelRoot, so its entries always match the open levels.
    FOutlineBands.clear();
    PreviewPages()->Outline()->LevelRoot();
}

void TpgnEngine::NotifyObjects(TpgnBand* Band)
{
    // A notified object may register or leave, and what it runs may free another: take the list
    // as it is now and read each through its link when its turn comes.
    const std::vector<rtl::Link<TpgnComponent>> list = NotifyList();
    for (const rtl::Link<TpgnComponent>& link : list)
        if (TpgnComponent* obj = link.Get())
            obj->OnNotify(Band);
}

rtl::Variant TpgnEngine::GetAggregateValue(const QString& Name, const QString& Expression, TpgnBand* Band,
                                           int Flags)
{
    // The lookup is keyed by the band printed last and the current vertical column as well as by
    // the name.
    return FAggregates->GetValue(CurBand(), CurVColumn(), Name, Expression, Band, Flags);
}
