#pragma once

// The template of 10,000 objects the report and designer benchmarks share: one page "Page1" of 500
// data bands holding 20 text objects each, every text with its own font, a frame and a display format.
// The engine's benchmarks take the same page with other numbers of texts.

#include "model/pgnClass.h"

// A page "Page1" of Texts / 20 data bands ("MasterData1", ...) of 20 texts each ("Memo1", ...).
inline TpgnReportPage* addPageOfTexts(TpgnReport& Report, int Texts)
{
    auto* page = new TpgnReportPage(&Report);
    page->SetName(QStringLiteral("Page1"));
    TpgnFormat format;
    format.SetKind(fkNumeric);
    format.SetFormatStr(QStringLiteral("%2.2f"));
    for (int b = 0; b < Texts / 20; ++b) {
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

inline TpgnReportPage* addPageOf10000Objects(TpgnReport& Report)
{
    return addPageOfTexts(Report, 10000);
}
