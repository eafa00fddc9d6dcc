// The object inspector on a page of 200 text objects: selecting all of them until the shared
// rows are painted, and typing a new Left with Enter (writing all 200, the modification
// notification and the rebuild the designer then asks for).

#include "designer/inspector/pgnInsp.h"
#include "designer/pgnDesignerInit.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Holds one report page whose single master band carries 200 memos, plus the inspector; selection
// keeps those memos in creation order for SetSelectedObjects.
struct Page
{
    Page()
    {
        page = new TpgnReportPage(&report);
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 0, 718, 600);
        for (int i = 0; i < 200; ++i) {
            auto* memo = new TpgnMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
            // Ten memos per row, 70 apart, in 20 rows 15 apart: memo 200 (i = 199) lands at (630,
            // 285), inside the band's 718 by 600.
            memo->SetBounds((i % 10) * 70, (i / 10) * 15, 66, 14);
            selection.push_back(memo);
        }
        insp.resize(300, 700);
    }

    // Paints the rows as the window system would.
    void paint()
    {
        QImage image(insp.PB->size(), QImage::Format_ARGB32_Premultiplied);
        insp.PB->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }

    // Members are built in declaration order, so report exists before the constructor body adds
    // the page, and insp is destroyed before report.
    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    std::vector<rtl::Persistent*> selection;
    TpgnObjectInspector insp{nullptr};
};

void BM_SelectAllTwoHundred(benchmark::State& state)
{
    Page p;
    for (auto _ : state) {
        p.insp.SetSelectedObjects(p.selection);
        p.paint();
    }
}
BENCHMARK(BM_SelectAllTwoHundred)->Unit(benchmark::kMillisecond);

void BM_TypeLeftAndEnter(benchmark::State& state)
{
    Page p;
    // Each Enter then calls UpdateProperties, so the rebuild is timed together with the write.
    p.insp.OnModify = [&p] { p.insp.UpdateProperties(); };
    p.insp.SetSelectedObjects(p.selection);
    int left = 0;
    for (auto _ : state) {
        // Finds the Left row by its editor's name and makes it current, so Edit1 edits Left.
        for (int i = 0; i < p.insp.RowCount(); ++i)
            if (p.insp.Row(i)->Editor->GetName() == QLatin1String("Left"))
                p.insp.SetItemIndex(i);
        // ++left % 5 gives 1, 2, 3, 4, 0, 1, and so on, so each iteration types a value different
        // from the last.
        p.insp.Edit1->setText(QString::number(++left % 5));
        // setText does not emit textEdited in Qt, so the signal is raised by hand.
        p.insp.Edit1->textEdited(p.insp.Edit1->text());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(p.insp.Edit1, &enter);
        p.paint();
    }
}
BENCHMARK(BM_TypeLeftAndEnter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pgnModelInitialize();
    pgnDialogsInitialize();
    pgnDesignerInitialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
