#pragma once

// The template of 10,000 objects the report and designer benchmarks share: one page "Page1" of 500
// data bands holding 20 text objects each, every text with its own font, a frame and a display format.

#include "model/pgnClass.h"

inline TpgnReportPage* addPageOf10000Objects(TpgnReport& Report)
{
    auto* page = new TpgnReportPage(&Report);
    page->SetName(QStringLiteral("Page1"));
    TpgnFormat format;
    format.SetKind(fkNumeric);
    format.SetFormatStr(QStringLiteral("%2.2f"));
    for (int b = 0; b < 500; ++b) {
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
        band->SetBounds(0, b * 20.0, 718, 20);
        for (int m = 0; m < 20; ++m) {
            auto* memo = new TpgnMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(b * 20 + m + 1));
            memo->SetBounds(m * 35.5, 0, 35.5, 18.9);
            memo->SetText(QStringLiteral("[Amount%1]").arg(m));
            memo->Font()->SetName(QStringLiteral("Arial"));
            memo->Font()->SetSize(9);
            memo->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
            memo->SetDisplayFormat(&format);
        }
    }
    return page;
}
