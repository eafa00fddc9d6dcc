#pragma once

// The designer's page gets a report title whose text runs Memo1OnBeforePrint while the report is
// built: the designer tests' way to make a build run a script of theirs.

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"

namespace testsupport {

inline void addTitleWithEvent(TpgnDesignerForm& F)
{
    auto* band = new TpgnReportTitle(F.Page());
    band->SetName(QStringLiteral("ReportTitle1"));
    band->SetBounds(0, 20, 700, 40);
    auto* memo = new TpgnMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(10, 10, 200, 20);
    memo->SetText(QStringLiteral("Title"));
    memo->SetOnBeforePrint(QStringLiteral("Memo1OnBeforePrint"));
    F.SetPage(F.Page());
}

} // namespace testsupport
