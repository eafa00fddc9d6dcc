#pragma once

// The band engine: turns the bands of the report pages into prepared pages. It checks the
// template, runs the dialog pages, builds every report page once (or twice for page totals), walks
// each page's band tree record by record, and places the bands on pages and columns.

#include "engine/pgnAggregate.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "rtl/Link.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TpgnBand;
class TpgnComponent;
class TpgnDataBand;
class TpgnHeaderList;
class TpgnNullBand;
class TpgnPage;
class TpgnReport;
class TpgnReportComponent;
class TpgnReportPage;
class TpgnSubreport;
class TpgnXMLItem;

class TpgnEngine : public TpgnCustomEngine
{
    RTL_DECLARE_CLASS(TpgnEngine)
public:
    explicit TpgnEngine(TpgnReport* AReport);
    ~TpgnEngine() override;

    // ---- run and passes ----

    // Checks the report, runs the dialogs and builds all report pages (twice with DoublePass).
    // False when the checks fail or the dialogs are cancelled; nothing is built then.
    bool Run() override;
    // Starts the store and prepares the band trees of every report page; false when the report's
    // Errors are not empty afterwards.
    bool Initialize();
    // Ends the data sets and the store; Running is cleared even when that fails.
    void Finalize();
    rtl::Variant GetAggregateValue(const QString& Name, const QString& Expression, TpgnBand* Band,
                                   int Flags) override;
    // Ends any keep at once.
    void BreakAllKeep() override;

    TpgnReport* Report() const { return FReportRoot; }
    TpgnAggregateList* Aggregates() const { return FAggregates.get(); }
    TpgnReportPage* Page() const { return FPage; }
    // The band printed last; nullptr once freed.
    TpgnBand* CurBand() const { return FCurBand.Get(); }

    // ---- page preparation and band trees ----

    // Builds the band tree of one orientation of Page; arrangement problems go to Errors.
    void PreparePage(TpgnReportPage* Page, rtl::StringList& Errors, bool Vertical);
    // Which objects of Band move down when an object above them grows.
    void PrepareShiftTree(TpgnBand* Band);
    // Whether a page (its top-level data bands) or a band (its detail bands) has anything to show.
    bool CanShow(TpgnComponent* Obj, bool PrintIfDetailEmpty);
    // Walks the data bands under Obj (a report page or a data band) record by record.
    void ShowBandTree(TpgnComponent* Obj);
    // Outputs the objects placed directly on the current page.
    void ShowNullBand();

    // ---- page layout and band output ----

    double GetPageHeight() override;
    void EndPage() override;
    void NewColumn() override;
    void NewPage() override;
    void ShowBand(TpgnBand* Band) override;
    void ShowBand(const rtl::ClassInfo& BandClass) override;
    double HeaderHeight() override;
    double FooterHeight() override;
    double FreeSpace() override;

    void InitPage();
    void AddPage();
    void AddColumn();
    void EndColumn();
    // The first band of that class on the page being built.
    TpgnBand* FindBand(const rtl::ClassInfo& BandClass) const;
    void DoShow(TpgnBand* Band);
    void Stretch(TpgnBand* Band);
    void UnStretch(TpgnBand* Band);
    void CheckSuppress(TpgnBand* Band);
    void DrawSplit(TpgnBand* Band);
    void AddToHeaderList(TpgnBand* Band);
    void AddToVHeaderList(TpgnBand* Band);
    void RemoveFromHeaderList(const TpgnBand* Band);
    void RemoveFromVHeaderList(const TpgnBand* Band);
    TpgnHeaderList* HeaderList() const { return FHeaderList.get(); }

    // ---- end of page layout and band output ----

private:
    // Run and passes.
    bool RunDialogs();
    void RunReportPages();
    void DoPages();
    void RunPage(TpgnReportPage* Page);
    void ShowPage();
    // The final size of the copy just built of an endless page.
    void SetCopySize(double Width, double Height);
    void AddPageOutline();
    void AddBandOutline(TpgnBand* Band);
    // Closes the outline level Band opened, if any; only compares Band, which may have been freed.
    void OutlineUp(const TpgnBand* Band);
    void OutlineRoot();
    void NotifyObjects(TpgnBand* Band);
    // The report's terminated flag.
    bool Terminated() const;
    // Pending platform events may run (never while thread-safe building is on).
    void ProcessIdle();

    // Band trees.
    void ConnectGroups(std::vector<TpgnBand*>& List, rtl::StringList& Errors);
    void ConnectHeaders(std::vector<TpgnBand*>& List, rtl::StringList& Errors);
    void MakeTree(TpgnComponent* Obj, std::vector<TpgnBand*>& List, size_t From, bool Vertical);
    // The record loop over each data band of Bands.
    void ShowBandList(const TpgnBandLinks& Bands);
    // One loop over the records of Holder's data set (a data band's, a page's, the report's). Every
    // event and script a record runs may free, unbind or rebind the data set, so the loop reads it
    // through Holder each time, and its records end where it goes. A data set bound to Holder in
    // place of the one walked is started (First) once, when the loop notices it, and counts as
    // started from then on: the loop notices at each of its own steps (after First, Next and Eof,
    // whose host events may bind one) and, through the engine, while the record in hand has not
    // been taken by the band (NoticeRebind). So the record in hand reads the new data set's first
    // record when the band has not taken its data yet, and otherwise the next record does.
    template <class Holder> class TRecordLoop
    {
    public:
        explicit TRecordLoop(const Holder* H) : FHolder(H) {}
        const Holder* Walking() const { return FHolder; }
        // Starts at the first record; false when Holder has no data set.
        bool First()
        {
            TpgnDataSet* ds = FHolder->DataSet();
            FWalked.Set(ds);
            if (!ds)
                return false;
            ds->First();
            Notice();
            return FHolder->DataSet() != nullptr;
        }
        // Holder has a data set that is not at its end.
        bool HasRecord()
        {
            Notice();
            TpgnDataSet* ds = FHolder->DataSet();
            if (!ds)
                return false;
            const bool end = ds->Eof();
            if (!Notice())
                return !end && FHolder->DataSet() != nullptr;
            ds = FHolder->DataSet();
            return ds && !ds->Eof();
        }
        // Moves on: to the next record, or to the first of a data set bound since the record in
        // hand was taken; false when Holder has no data set any more.
        bool Next()
        {
            if (!Notice()) {
                TpgnDataSet* ds = FHolder->DataSet();
                if (!ds)
                    return false;
                ds->Next();
                Notice();
            }
            return FHolder->DataSet() != nullptr;
        }
        // Starts a data set bound to Holder in place of the one walked; true when Holder's data
        // set changed (a new one started, or none any more).
        bool Notice()
        {
            TpgnDataSet* ds = FHolder->DataSet();
            if (ds == FWalked.Get())
                return false;
            FWalked.Set(ds);
            if (ds)
                ds->First();
            return true;
        }

    private:
        const Holder* FHolder;
        rtl::Link<TpgnDataSet> FWalked;
    };
    using TBandRecords = TRecordLoop<TpgnDataBand>;
    // The record in hand of the innermost data band's loop, until the band has taken its data,
    // notices a data set bound to the band since: called before each group condition and each
    // object's data (the band's own, and those of the bands printed for the record before it:
    // group footers and headers, the band's header, a page begun for it).
    void NoticeRebind()
    {
        if (FRowInHand)
            FRowInHand->Notice();
    }
    // Band's objects have taken their data: when Band's loop has the record in hand, a rebind from
    // now on is for the next record, and its loop's next step notices it.
    void RowTaken(const TpgnBand* Band)
    {
        if (FRowInHand && FRowInHand->Walking() == Band)
            FRowInHand = nullptr;
    }
    // A group header of the data band whose records run, as the band had them when they began:
    // read through the link, and known by its address once freed, only to close what it opened
    // (its outline level, its keep).
    struct TGroupHeader
    {
        rtl::Link<TpgnBand> Band;
        const TpgnBand* Address = nullptr;
    };
    using TGroupHeaders = std::vector<TGroupHeader>;
    // Band leaves the header list of DataBand's orientation.
    void RemoveHeader(TpgnBand* DataBand, const TpgnBand* Band);
    // A subreport's page is entered; raises when it is already being built (a cycle).
    void EnterSubreportPage(TpgnSubreport* Subreport, TpgnReportPage* Page);
    void LeaveSubreportPage(TpgnReportPage* Page);
    void InitGroups(TpgnDataBand* Master, const TGroupHeaders& Groups, int Index, bool ResetLineN);
    void CheckGroups(TpgnDataBand* Master, const TGroupHeaders& Groups, int ColumnKeepPos, double SaveCurY);
    void ShowGroupFooters(const TGroupHeaders& Groups, int Index, TpgnDataBand* Master);
    void CheckDrill(TpgnDataBand* Master, const TGroupHeaders& Groups);
    void CheckBandColumns(TpgnDataBand* Band, int ColumnKeepPos, double SaveCurY);
    void ResetSuppressValues(TpgnBand* Band);
    // Position: the store position the kept block starts at; -1 for the current one.
    void StartKeep(TpgnBand* Band, int Position = -1);
    // Only compares Band, which may have been freed since the keep began.
    void EndKeep(const TpgnBand* Band);
    void DoSubReports(TpgnBand* Band);
    void CheckSubReports(TpgnBand* Band);
    void ShowVBands(TpgnBand* HBand);
    void AddVBand(TpgnBand* Band);
    void RenderVBand(TpgnBand* Band);

    TpgnReport* FReportRoot;
    std::unique_ptr<TpgnAggregateList> FAggregates;
    bool FCallFromAddPage = false;
    bool FCallFromEndPage = false;
    bool FCallFromPHeader = false;
    // What the build reads after events that may free it is linked; bands held only to be
    // compared with (FLastBandOnPage, FStartNewPageBand, FKeepBand, FOutlineBands) are not.
    rtl::Link<TpgnBand> FCurBand;
    TpgnBand* FLastBandOnPage = nullptr;
    bool FDontShowHeaders = false;
    std::unique_ptr<TpgnHeaderList> FHeaderList;
    bool FFirstReportPage = false;
    double FFirstColumnY = 0;
    bool FIsFirstBand = false;
    bool FIsFirstPage = false;
    bool FIsLastPage = false;
    bool FTitlePrinted = false;
    // Name and record number of each data band being shown, outermost first.
    std::vector<std::pair<QString, int>> FHBandNamesTree;
    TpgnBand* FKeepBand = nullptr;
    bool FKeepFooter = false;
    bool FKeeping = false;
    bool FKeepHeader = false;
    double FKeepCurY = 0;
    TpgnXMLItem* FKeepOutline = nullptr;
    int FKeepPosition = 0;
    int FKeepAnchor = 0;
    double FPrevFooterHeight = 0;
    TpgnNullBand* FOutputTo = nullptr;
    TpgnReportPage* FPage = nullptr;
    double FPageCurX = 0;
    TpgnBand* FStartNewPageBand = nullptr;
    std::unique_ptr<TpgnHeaderList> FVHeaderList;
    rtl::Link<TpgnBand> FVMasterBand;
    // Segment boundaries of the vertical master band's objects, one per page it spans.
    std::vector<int> FVPageList;
    // Report pages whose page is being built by a subreport (guards against cycles).
    std::vector<TpgnReportPage*> FPagesInBuild;
    // The page being built makes more than one copy (a page data set or PageCount above 1).
    bool FSeveralCopies = false;
    // Bands whose outline item is the current level or one of its parents, innermost last.
    std::vector<TpgnBand*> FOutlineBands;
    QElapsedTimer FIdleClock;
    // The data band's loop whose record in hand the band has not taken yet (NoticeRebind): set
    // by the loop at each record, cleared by RowTaken, and given back to the enclosing loop's
    // value when the loop ends.
    TBandRecords* FRowInHand = nullptr;

    // ---- page layout and band output: private helpers ----

    // Moves the shift children of Obj down after Obj grew (Amount: the growth passed on).
    void ShiftObjects(TpgnReportComponent* Obj, double Amount);
    // The output of bands printed at fixed places (page and column footers, overlays, headers
    // repeated in a column): prepare, place at CurX/CurY, store (with OnlyWhenMissing only when
    // the page does not hold it yet), advance CurY, restore; then reset its aggregates when asked.
    void ShowFixedBand(TpgnBand* Band, bool OnlyWhenMissing, bool ResetAggregates);
    // The last prepared copy of an endless page takes the size of its content so far.
    void UpdateEndlessSize();
    // Pastes the kept block cut before a break at Left and CurY, with its outline and anchors.
    void PasteKeptBlock(double Left);
    // The left edge of page column Column (1-based) in report pixels; 0 when it has no position.
    double ColumnLeft(int Column) const;
    // A copy of Band and its objects goes into the band that output is redirected to.
    void CopyToOutput(TpgnBand* Band);
    // The work of Stretch from the band's own preparation on; tells how far it came (the band
    // prepared, the objects before index Prepared prepared), so that a failure can be undone.
    void StretchObjects(TpgnBand* Band, const std::vector<TpgnComponent*>& Objects, size_t First,
                        bool& BandPrepared, size_t& Prepared);
    // The work of DoShow up to and including UnStretch; Prepared tells whether the band is
    // prepared and not yet restored.
    void DoShowPrepared(TpgnBand* Band, bool& Prepared);
    // A report page is being built into a store: the page operations have something to act on.
    bool Building() const;

    // ---- end of page layout and band output: private helpers ----
};
