#pragma once

// Stand-ins for the band engine and the prepared-pages store, behind their contracts, for suites
// that need a report with an engine before the real ones exist: an engine whose counters and start
// date are set by the test and that records what aggregates it is asked for, and a store that
// answers page numbers from its fields and keeps a real outline of its own.

#include "model/pgnClassContracts.h"
#include "model/pgnClassReport.h"
#include "rtl/Variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace testsupport {

// Everything the engine was asked for by GetAggregateValue.
struct TAggregateCall
{
    QString Name;
    QString Expression;
    TpgnBand* Band;
    int Flags;
    bool operator==(const TAggregateCall&) const = default;
};

// Running, the counters, TotalPages and the start date and time are the base's fields, set by the
// test; GetAggregateValue records its arguments and answers AggregateResult; Run answers RunResult.
class TRecordingEngine : public TpgnCustomEngine
{
public:
    explicit TRecordingEngine(IpgnReport* AReport) : TpgnCustomEngine(AReport) {}
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TpgnBand* Band) override { (void)Band; }
    void ShowBand(const rtl::ClassInfo& BandClass) override { (void)BandClass; }
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    rtl::Variant GetAggregateValue(const QString& Name, const QString& Expression, TpgnBand* Band,
                                   int Flags) override
    {
        Aggregates.push_back({Name, Expression, Band, Flags});
        return AggregateResult;
    }
    bool Run() override { return RunResult; }

    std::vector<TAggregateCall> Aggregates;
    rtl::Variant AggregateResult = 0;
    bool RunResult = true;
};

// A flat outline: entries in the order added, each with the store's current page.
class TFlatOutline : public TpgnCustomOutline
{
public:
    struct Entry
    {
        QString Text;
        int Page;
        int Top;
    };
    explicit TFlatOutline(TpgnCustomPreviewPages* APreviewPages) : TpgnCustomOutline(APreviewPages) {}
    int GetCount() override { return static_cast<int>(Entries.size()); }
    void AddItem(const QString& Text, int Top) override
    {
        Entries.push_back({Text, FPreviewPages ? FPreviewPages->CurPage() : 0, Top});
    }
    void LevelDown(int) override {}
    void LevelRoot() override {}
    void LevelUp() override {}
    void GetItem(int Index, QString& Text, int& Page, int& Top) override
    {
        const Entry& e = Entries.at(static_cast<size_t>(Index));
        Text = e.Text;
        Page = e.Page;
        Top = e.Top;
    }
    void ShiftItems(TpgnXMLItem*, int) override {}
    TpgnXMLItem* GetCurPosition() override { return nullptr; }

    std::vector<Entry> Entries;
};

// Prepared pages with no pages: every query answers empty and every change is ignored.
class TEmptyPreviewPages : public TpgnCustomPreviewPages
{
public:
    explicit TEmptyPreviewPages(IpgnReport* AReport) : TpgnCustomPreviewPages(AReport) {}
    int GetCount() override { return 0; }
    TpgnReportPage* GetPage(int) override { return nullptr; }
    QPoint GetPageSize(int) override { return {}; }
    void Clear() override {}
    void Initialize() override {}
    void AddObject(TpgnComponent*) override {}
    void AddPage(TpgnReportPage*) override {}
    void AddSourcePage(TpgnReportPage*) override {}
    void AddToSourcePage(TpgnComponent*) override {}
    void BeginPass() override {}
    void ClearFirstPassPages() override {}
    void CutObjects(int) override {}
    void Finish() override {}
    void IncLogicalPageNumber() override {}
    void ResetLogicalPageNumber() override {}
    void PasteObjects(double, double) override {}
    void ShiftAnchors(int, int) override {}
    void AddPicture(TpgnPictureView*) override {}
    bool BandExists(TpgnBand*) override { return false; }
    int GetCurPosition() override { return 0; }
    int GetAnchorCurPosition() override { return 0; }
    double GetLastY(double) override { return 0; }
    int GetLogicalPageNo() override { return 0; }
    int GetLogicalTotalPages() override { return 0; }
    void AddEmptyPage(int) override {}
    void DeletePage(int) override {}
    void ModifyPage(int, TpgnReportPage*) override {}
    void DrawPage(int, TCanvas&, double, double, double, double) override {}
    bool ObjectOver(int, double, double, Qt::MouseButton, uint32_t, double, double, double, bool, int&,
                    bool) override
    {
        return false;
    }
    void AddFrom(IpgnReport*) override {}
    void LoadFromStream(QIODevice&, bool) override {}
    void SaveToStream(QIODevice&) override {}
    bool LoadFromFile(const QString&, bool) override { return false; }
    void SaveToFile(const QString&) override {}
    bool Print() override { return false; }
    bool Export(TpgnCustomExportFilter*) override { return false; }
};

// Prepared pages that hold no pages: the page numbers come from the fields below (the current page
// index is the base's CurPage), every change is ignored, and the outline is a TFlatOutline.
class TPagesStandIn : public TEmptyPreviewPages
{
public:
    explicit TPagesStandIn(IpgnReport* AReport) : TEmptyPreviewPages(AReport)
    {
        SetOutline(std::make_unique<TFlatOutline>(this));
    }
    TFlatOutline* FlatOutline() { return static_cast<TFlatOutline*>(Outline()); }

    int GetCount() override { return PageCount; }
    void IncLogicalPageNumber() override { ++LogicalPageNo; }
    void ResetLogicalPageNumber() override { LogicalPageNo = 1; }
    int GetLogicalPageNo() override { return LogicalPageNo; }
    int GetLogicalTotalPages() override { return LogicalTotalPages; }

    int PageCount = 0;
    int LogicalPageNo = 1;
    int LogicalTotalPages = 0;
};

// Reports made while it lives get a TRecordingEngine and a TPagesStandIn; the slots get their
// previous contents back afterwards.
class TScopedStandInSlots
{
public:
    TScopedStandInSlots() : FEngine(EngineClassRef()), FPages(PreviewPagesClassRef())
    {
        SetEngineClassRef([](TpgnReport* Report) { return std::make_unique<TRecordingEngine>(Report); });
        SetPreviewPagesClassRef([](TpgnReport* Report) { return std::make_unique<TPagesStandIn>(Report); });
    }
    ~TScopedStandInSlots()
    {
        SetEngineClassRef(FEngine);
        SetPreviewPagesClassRef(FPages);
    }
    TScopedStandInSlots(const TScopedStandInSlots&) = delete;
    TScopedStandInSlots& operator=(const TScopedStandInSlots&) = delete;

private:
    TpgnEngineClass FEngine;
    TpgnPreviewPagesClass FPages;
};

} // namespace testsupport
