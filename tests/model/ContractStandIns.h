#pragma once

// Stand-ins for the engine-facing contracts: a report that carries engine options and an error list,
// and a store of prepared pages that holds nothing. Suites derive from them where they need more.

#include "model/pgnClassContracts.h"
#include "model/pgnClassOptions.h"
#include "rtl/StringList.h"
#include "tests/model/ReportStandIn.h"

#include <memory>

namespace modeltest {

// A report as the option records see it: engine options, an error list, the two flags.
class TEngineReport : public TTestReport
{
public:
    explicit TEngineReport(bool SortedErrors = false) : TTestReport(nullptr) { FErrors.SetSorted(SortedErrors); }
    TpgnEngineOptions* EngineOptions() const override { return FEngineOptions.get(); }
    rtl::StringList& Errors() override { return FErrors; }
    void SetTerminated(bool Value) override { Terminated = Value; }
    void SetModified(bool Value) override { Modified = Value; }

    bool Terminated = false;
    bool Modified = false;

private:
    std::unique_ptr<TpgnEngineOptions> FEngineOptions = std::make_unique<TpgnEngineOptions>();
    rtl::StringList FErrors;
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

} // namespace modeltest
