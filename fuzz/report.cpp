// Templates read through the report: real report classes (pages, bands, views, add-in objects),
// data-set, variable and style lists, parent templates and the template password; then the report
// is built under a watchdog and its first pages drawn.
//
// Oracle: a template that reads without errors reads back without errors once saved, and saves the
// same bytes again.

#include "engine/pgnPreviewPages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReportWatchdog.h"
#include "fuzz/TemplateLoading.h"
#include "model/pgnClass.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"
#include "samples/pgnSampleTemplate.h"
#include "script/kt_iinterpreter.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using fuzztemplates::load;

QByteArray save(TpgnReport& Report)
{
    return testsupport::savedXml(Report);
}

void drawSome(TpgnReport& Report)
{
    auto* pages = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
    if (!pages)
        return;
    // A small zoom keeps page bitmaps small whatever paper a template names.
    TBitmap target(64, 64);
    const int count = std::min(pages->GetCount(), 2);
    for (int i = 0; i < count; ++i)
        pages->DrawPage(i, target.Canvas(), 0.05, 0.05, 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QApplication>();
    fuzztemplates::initialize();
    // The host's data set of the sample report: templates naming "Items" find it in the registry.
    static const std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));

    std::unique_ptr<TpgnReport> report = load(input);
    const bool verbose = std::getenv("PGN_FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "load: %s\n", qPrintable(report->Errors().Text()));
    if (report->Errors().Count() == 0) {
        const QByteArray saved = save(*report);
        std::unique_ptr<TpgnReport> reloaded = load(saved);
        fuzzsupport::check(reloaded->Errors().Count() == 0, "a saved template reads back with errors",
                           reloaded->Errors().Text());
        const QByteArray savedAgain = save(*reloaded);
        std::unique_ptr<TpgnReport> third = load(savedAgain);
        fuzzsupport::check(save(*third) == savedAgain, "saving a reloaded template gives other bytes",
                           fuzzsupport::firstDifference(savedAgain, save(*third)));
    }

    {
        fuzzreport::Watchdog watchdog(*report);
        try {
            report->PrepareReport();
        } catch (const rtl::Exception&) {
        }
    }
    if (verbose)
        std::fprintf(stderr, "build: %d pages, %s\n", report->PreviewPages() ? report->PreviewPages()->GetCount() : 0,
                     qPrintable(report->Errors().Text()));
    drawSome(*report);
    return 0;
}
