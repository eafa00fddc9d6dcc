#pragma once

// Stand-ins for the engine-facing contracts: a report that carries engine options and an error list,
// and a store of prepared pages that holds nothing. Suites derive from them where they need more.

#include "model/pgnClassContracts.h"
#include "model/pgnClassOptions.h"
#include "rtl/StringList.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/EngineStandIns.h"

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

using testsupport::TEmptyPreviewPages;

} // namespace modeltest
