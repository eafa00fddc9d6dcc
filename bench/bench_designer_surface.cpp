// The design surface on an A4 page of 500 framed texts in 10 bands with a centimetre grid:
// painting into an image at zoom 1 and 2, one drag step of 100 selected texts (painting
// excluded: the surface is not shown), and the release that rounds, re-stacks and re-parents.

#include "designer/surface/pgnDesgnWorkspace.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <memory>

namespace {

// Ten bands of 50 texts give the 500 texts; the objects list also holds the bands themselves.
constexpr int kBands = 10;
constexpr int kTextsPerBand = 50;

struct Surface
{
    Surface()
    {
        page = new TpgnReportPage(&report);
        // The workspace gets the addresses of objects and selection, not copies, so later edits to
        // those members, as in SelectHundred, reach it without another call.
        ws = new TpgnDesignerWorkspace(&host);
        ws->SetPage(page);
        ws->SetObjects(&objects);
        ws->SetSelectedObjects(&selection);
        ws->SetGridType(gt1cm);
        ws->SetShowBandCaptions(true);
        ws->SetGapBetweenBands(4);
        for (int b = 0; b < kBands; ++b) {
            auto* band = new TpgnMasterData(page);
            band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
            // Bands are 80 high with a top every 100 units, leaving a 20-unit gap: band 9 starts
            // at 900 and ends at 980.
            band->SetBounds(0, b * 100, 718, 80);
            for (int i = 0; i < kTextsPerBand; ++i) {
                auto* memo = new TpgnMemoView(band);
                memo->SetName(QStringLiteral("Memo%1_%2").arg(b).arg(i));
                // Ten columns 70 apart and five rows 15 apart: text 23 sits at (210, 30), and its
                // 66 x 14 box leaves 4 units between columns and 1 between rows.
                memo->SetBounds((i % 10) * 70, (i / 10) * 15, 66, 14);
                memo->SetText(QStringLiteral("Text %1").arg(i));
                memo->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftTop, ftRight, ftBottom});
            }
        }
        // Taken once, after every band and text exists; objects made later would not be in the
        // list.
        objects = page->AllObjects();
        // The page is 794 wide with 38 on each side, which leaves 718, the width given to every
        // band.
        ws->SetPageDimensions(794, 1123, QMargins(38, 38, 38, 38));
    }

    TpgnReport report{nullptr};
    TpgnReportPage* page;
    TpgnObjectList objects;
    TpgnObjectList selection;
    QWidget host;
    TpgnDesignerWorkspace* ws;
};

void BM_PaintPage(benchmark::State& state)
{
    Surface s;
    s.ws->SetScale(state.range(0));
    // One selected object, so the selection's marks are painted along with the page.
    s.selection.assign(1, s.objects.back());
    // The image takes the workspace's size, so the painting covers the whole surface; it is not
    // cleared between rounds.
    QImage image(s.ws->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        platform::PainterCanvas canvas(image);
        s.ws->DoPaint(canvas);
    }
}
BENCHMARK(BM_PaintPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Selects the 100 texts of the first two bands.
void SelectHundred(Surface& S)
{
    // Bands fail the cast and are skipped, and the cap stops the selection at 100 however many
    // texts follow.
    S.selection.clear();
    for (TpgnComponent* c : S.objects)
        if (dynamic_cast<TpgnMemoView*>(c) && S.selection.size() < 100)
            S.selection.push_back(c);
}

// A surface point inside the first selected text, with snapping off so every step applies.
QPointF PrepareDrag(Surface& S)
{
    SelectHundred(S);
    S.ws->SetGridAlign(false);
    TpgnComponent* first = S.selection.front();
    // 7 units right and down from the first text's corner, well inside its 66 x 14 box, so the
    // press lands on a selected text.
    return QPointF(first->AbsLeft() + 5 + 2, first->AbsTop() + 5 + 2);
}

void BM_DragStepOfHundredTexts(benchmark::State& state)
{
    Surface s;
    const QPointF p = PrepareDrag(s);
    const double x = p.x();
    const double y = p.y();
    // Pressed once before the loop, so every timed move is a step of the same drag.
    s.ws->MouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
    double dx = 1;
    for (auto _ : state) {
        s.ws->MouseMove(Qt::NoModifier, x + dx, y);
        // Alternating between offsets 1 and 0.5 makes every move differ from the previous one by
        // 0.5, so no step is a no-op.
        dx = dx == 1 ? 0.5 : 1;
    }
    // The release comes after the loop and is not timed.
    s.ws->MouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
}
BENCHMARK(BM_DragStepOfHundredTexts)->Unit(benchmark::kMicrosecond);

void BM_ReleaseAfterDrag(benchmark::State& state)
{
    Surface s;
    const QPointF p = PrepareDrag(s);
    const double x = p.x();
    const double y = p.y();
    bool there = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Drags alternate between x to x+3 and back, so the texts shift 3 units and return instead
        // of drifting across the page; only the release is timed.
        const double from = there ? x + 3 : x;
        const double to = there ? x : x + 3;
        s.ws->MouseDown(Qt::LeftButton, Qt::NoModifier, from, y);
        s.ws->MouseMove(Qt::NoModifier, to, y);
        state.ResumeTiming();
        s.ws->MouseUp(Qt::LeftButton, Qt::NoModifier, to, y);
        there = !there;
    }
}
BENCHMARK(BM_ReleaseAfterDrag)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is made, so the application runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnModelInitialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
