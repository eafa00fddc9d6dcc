// Writes the sample report's template and the sample prepared report: three pages with texts, a
// coloured shape, a picture, nested outline entries, a page link, an anchor link, a web link and a
// "Page N of M" footer.
//
//   make_sample [prepared report [template]]   (defaults: sample.qpg and sample.qtm in the current folder)

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassReport.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "samples/pgnSampleTemplate.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Just enough of an engine for a store that is fed by hand: the store asks it for the current Y
// (anchors and outline entries take it) and whether a build is running.
class TSampleEngine : public TpgnCustomEngine
{
public:
    explicit TSampleEngine(IpgnReport* AReport) : TpgnCustomEngine(AReport) {}
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TpgnBand*) override {}
    void ShowBand(const rtl::ClassInfo&) override {}
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    rtl::Variant GetAggregateValue(const QString&, const QString&, TpgnBand*, int) override { return 0; }
    bool Run() override { return true; }
};

TpgnMemoView* addMemo(TpgnBand* Band, const QString& Name, double Left, double Top, double Width,
                      const QString& Text, const QString& URL = QString())
{
    auto* memo = new TpgnMemoView(Band);
    memo->SetName(Name);
    memo->SetBounds(Left, Top, Width, 20);
    memo->SetText(Text);
    memo->SetURL(URL);
    return memo;
}

void makeSample(const QString& FileName)
{
    pgnEngineInitialize();
    TpgnReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report.PreviewPages());
    if (!pages)
        throw std::runtime_error("the report has no prepared-pages store");
    TSampleEngine engine(&report);
    engine.SetFinalPass(true);
    pages->SetEngine(&engine);

    // The template page: a header with the title, a shape and a picture; a data band for the
    // rows; a footer with the page number.
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* header = new TpgnPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, 718, 80);
    TpgnMemoView* title = addMemo(header, QStringLiteral("Title"), 0, 10, 400, QString());
    auto* shape = new TpgnShapeView(header);
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetBounds(450, 10, 120, 50);
    shape->SetColor(static_cast<TAlphaColor>(0xFF3366CC));
    auto* picture = new TpgnPictureView(header);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(600, 10, 64, 48);
    TBitmap bitmap(16, 12);
    bitmap.Clear(static_cast<TAlphaColor>(0xFFE0A020));
    picture->SetPicture(&bitmap);

    auto* data = new TpgnMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 100, 718, 24);
    TpgnMemoView* row = addMemo(data, QStringLiteral("Row"), 0, 2, 500, QString());

    auto* footer = new TpgnPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 1000, 718, 30);
    TpgnMemoView* pageNo = addMemo(footer, QStringLiteral("PageNo"), 0, 5, 300, QString());

    engine.SetRunning(true);
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    TpgnCustomOutline* outline = pages->Outline();
    const int pageCount = 3;
    for (int p = 0; p < pageCount; ++p) {
        pages->AddPage(page);
        title->SetText(QStringLiteral("Sample report, page %1").arg(p + 1));
        picture->SetPictureChanged(p == 0);
        pages->AddObject(header);
        double y = 100;
        auto addRow = [&](const QString& Text, const QString& URL) {
            row->SetText(Text);
            row->SetURL(URL);
            data->SetTop(y);
            pages->AddObject(data);
            y += 24;
        };
        engine.SetCurY(y);
        switch (p) {
        case 0:
            outline->AddItem(QStringLiteral("Overview"), static_cast<int>(y));
            outline->LevelRoot();
            addRow(QStringLiteral("This report was written through the prepared-pages store."), QString());
            addRow(QStringLiteral("Go to page 2"), QStringLiteral("@2"));
            addRow(QStringLiteral("Go to the details"), QStringLiteral("#details"));
            addRow(QStringLiteral("Visit https://example.org"), QStringLiteral("https://example.org"));
            break;
        case 1:
            outline->AddItem(QStringLiteral("Chapter 1"), static_cast<int>(y));
            outline->AddItem(QStringLiteral("Section 1.1"), static_cast<int>(y));
            outline->LevelRoot();
            for (int r = 1; r <= 10; ++r)
                addRow(QStringLiteral("Row %1").arg(r), QString());
            break;
        default:
            outline->AddItem(QStringLiteral("Chapter 2"), static_cast<int>(y));
            for (int r = 11; r <= 15; ++r)
                addRow(QStringLiteral("Row %1").arg(r), QString());
            engine.SetCurY(y);
            outline->AddItem(QStringLiteral("Details"), static_cast<int>(y));
            outline->LevelRoot();
            pages->AddAnchor(QStringLiteral("details"));
            addRow(QStringLiteral("Details"), QString());
            addRow(QStringLiteral("Back to page 1"), QStringLiteral("@1"));
            break;
        }
        // The total is known only when the report is complete: the macro is filled in as drawn.
        pageNo->SetText(QStringLiteral("Page %1 of [TotalPages#]").arg(p + 1));
        pages->AddObject(footer);
    }
    pages->Finish();
    engine.SetRunning(false);
    pages->SaveToFile(FileName);
    pages->SetEngine(nullptr);
}

// The template as the sample program ships it.
void writeTemplate(const QString& FileName)
{
    pgnEngineInitialize();
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    TpgnReport report(nullptr);
    pgnsample::buildSampleTemplate(report, items.get());
    report.SaveToFile(FileName);
}

} // namespace

int main(int argc, char** argv)
{
    // Bitmaps and fonts need a GUI application, never a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString fileName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sample.qpg");
    const QString templateName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("sample.qtm");
    // The files are shipped: they must not depend on the machine's locale.
    rtl::ScopedFormatSettings invariant(rtl::FormatSettings::invariant());
    try {
        writeTemplate(templateName);
        makeSample(fileName);
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "make_sample: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(fileName), qPrintable(templateName));
    return 0;
}
