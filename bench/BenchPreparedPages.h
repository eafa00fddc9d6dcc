#pragma once

// The prepared report the store, viewer and printing benchmarks open: pages with a header (a text
// and a picture shared by all pages), rows of three texts, a footer "Page n of [TotalPages#]" and
// one outline entry each, built through the store's API with the tests' stand-in engine.

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "tests/support/EngineStandIns.h"

#include <memory>

namespace benchsupport {

struct BuiltPages
{
    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
    TpgnPreviewPages* Pages = nullptr;
};

inline TpgnMemoView* benchMemo(TpgnComponent* Parent, const QString& Name, double Left, double Width)
{
    auto* m = new TpgnMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(Left, 0, Width, 18);
    return m;
}

// PageCount pages of Rows data rows each; without Decoration the header has no picture and the
// pages no outline entries.
inline BuiltPages makeBuiltPages(int PageCount, int Rows, bool Decoration = true)
{
    pgnEngineInitialize();
    BuiltPages r;
    r.Report = std::make_unique<TpgnReport>(nullptr);
    r.Engine = std::make_unique<testsupport::TRecordingEngine>(r.Report.get());
    r.Pages = dynamic_cast<TpgnPreviewPages*>(r.Report->PreviewPages());
    r.Pages->SetEngine(r.Engine.get());
    r.Engine->SetFinalPass(true);

    auto* page = new TpgnReportPage(r.Report.get());
    page->SetName(QStringLiteral("Page1"));
    auto* header = new TpgnPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, 700, 60);
    benchMemo(header, QStringLiteral("Title"), 0, 400)->SetText(QStringLiteral("Monthly sales by customer"));
    TpgnPictureView* picture = nullptr;
    if (Decoration) {
        picture = new TpgnPictureView(header);
        picture->SetName(QStringLiteral("Logo"));
        picture->SetBounds(600, 0, 60, 60);
        TBitmap logo(60, 60);
        logo.Clear(static_cast<TAlphaColor>(0xFF2050A0));
        picture->SetPicture(&logo);
    }
    auto* data = new TpgnMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 80, 700, 20);
    TpgnMemoView* cells[3] = {benchMemo(data, QStringLiteral("Customer"), 0, 300),
                              benchMemo(data, QStringLiteral("Invoice"), 300, 150),
                              benchMemo(data, QStringLiteral("Amount"), 450, 150)};
    auto* footer = new TpgnPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 1000, 700, 20);
    TpgnMemoView* pageNo = benchMemo(footer, QStringLiteral("PageNo"), 0, 300);

    TpgnPreviewPages& pages = *r.Pages;
    r.Engine->SetRunning(true);
    pages.Initialize();
    pages.AddSourcePage(page);
    pages.BeginPass();
    for (int p = 0; p < PageCount; ++p) {
        pages.AddPage(page);
        if (picture)
            picture->SetPictureChanged(p == 0);
        pages.AddObject(header);
        if (Decoration) {
            pages.Outline()->AddItem(QStringLiteral("Page %1").arg(p + 1), 0);
            pages.Outline()->LevelRoot();
        }
        for (int row = 0; row < Rows; ++row) {
            const int n = p * Rows + row;
            data->SetTop(80 + 22 * row);
            cells[0]->SetText(QStringLiteral("Customer %1 & Sons").arg(n % 997));
            cells[1]->SetText(QStringLiteral("INV-%1").arg(n));
            cells[2]->SetText(QString::number(n * 1.25, 'f', 2));
            pages.AddObject(data);
        }
        pageNo->SetText(QStringLiteral("Page %1 of [TotalPages#]").arg(p + 1));
        pages.AddObject(footer);
    }
    pages.Finish();
    r.Engine->SetRunning(false);
    return r;
}

} // namespace benchsupport
