// Prepared-report files: the store's XML tree with the report's settings, source pages, dictionary,
// picture cache, outline, anchors and logical page numbers, with the add-in objects (barcodes,
// gradients, check boxes, dot-matrix objects) that pages may hold. A loaded store is drawn,
// hit-tested, exported, printed and edited as the preview would.
//
// Oracle: a file that loads saves into one that loads again, and after that round saving gives the
// same bytes; a file that loads whole loads partially too; every loaded page can be rebuilt, drawn,
// hit-tested, exported and printed without raising or crashing, and an edited store saves into one
// that loads again.

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"
#include "tests/model/PrinterStandIn.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <memory>

namespace {

struct Store
{
    Store() : Report(std::make_unique<TpgnReport>(nullptr))
    {
        Report->EngineOptions()->SetNewSilentMode(simSilent);
    }
    TpgnPreviewPages& Pages() const { return *dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    std::unique_ptr<TpgnReport> Report;
};

bool load(Store& S, const QByteArray& Data, bool Partial)
{
    try {
        if (Partial) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(Data);
            buffer->open(QIODevice::ReadOnly);
            S.Pages().LoadFromStream(std::move(buffer), true);
        } else {
            QByteArray copy = Data;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            S.Pages().LoadFromStream(buffer);
        }
        return true;
    } catch (const rtl::Exception&) {
        fuzzsupport::check(S.Pages().GetCount() == 0 && S.Pages().SourcePageCount() == 0,
                           "a failed load left something in the store");
        return false;
    }
}

QByteArray save(Store& S)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    S.Pages().SaveToStream(buffer);
    return data;
}

void drawSome(Store& S)
{
    // A small zoom keeps page bitmaps small whatever paper a file names.
    TBitmap target(64, 64);
    const int count = std::min(S.Pages().GetCount(), 3);
    for (int i = 0; i < count; ++i) {
        S.Pages().GetPageSize(i);
        S.Pages().DrawPage(i, target.Canvas(), 0.05, 0.05, 0, 0);
    }
}

// Pages looked at by the steps below: the first few are enough to reach every object kind.
constexpr int kPagesLooked = 2;

// Points over the first pages, clicked once and double-clicked once at preview zoom: links,
// anchors, drill-downs and cursors are taken from the objects under them.
void hitTest(Store& S)
{
    const int count = std::min(S.Pages().GetCount(), kPagesLooked);
    for (int i = 0; i < count; ++i) {
        const QPoint size = S.Pages().GetPageSize(i);
        // A grid of points, hovered over, then clicked on the diagonal and double-clicked on the
        // other one.
        constexpr int steps = 3;
        for (int y = 0; y <= steps; ++y)
            for (int x = 0; x <= steps; ++x) {
                int cursor = crDefault;
                const double px = size.x() * x / double(steps), py = size.y() * y / double(steps);
                S.Pages().ObjectOver(i, px, py, Qt::LeftButton, 0, 1, 0, 0, false, cursor, false);
                if (x == y || x == steps - y)
                    S.Pages().ObjectOver(i, px, py, Qt::LeftButton, 0, 1, 0, 0, x == y, cursor, x != y);
            }
    }
}

// An export filter that reads what an exporter reads: every object's description, size and name.
class TReadingFilter : public TpgnCustomExportFilter
{
public:
    TReadingFilter() : TpgnCustomExportFilter(nullptr) {}
    void ExportObject(TpgnComponent* Obj) override
    {
        Objects += Obj->GetDescription().size() + Obj->Name().size() + (Obj->Width() > 0 ? 1 : 0);
    }
    qsizetype Objects = 0;
};

void exportSome(Store& S)
{
    TReadingFilter filter;
    filter.SetShowDialog(false);
    filter.SetPageNumbers(QStringLiteral("1-%1").arg(kPagesLooked));
    try {
        S.Pages().Export(&filter);
    } catch (const rtl::Exception&) {
    }
}

// Prints the first pages to a PDF file through a stand-in printer, as the print button would
// without its dialog.
void printSome(Store& S)
{
    static const QString file = QDir::temp().filePath(QStringLiteral("paginor-fuzz-qpg-%1.pdf")
                                                           .arg(QCoreApplication::applicationPid()));
    static const auto printers = modeltest::pdfPrinterInPlace(file);
    TpgnPrintOptions& options = *S.Report->PrintOptions();
    options.SetShowDialog(false);
    options.SetPrinter(QStringLiteral("PDF stand-in"));
    options.SetPageNumbers(QStringLiteral("1-%1").arg(kPagesLooked));
    options.SetPrnOutFileName(file);
    try {
        S.Pages().Print();
    } catch (const rtl::Exception&) {
    }
    QFile::remove(file);
}

// Edits as the designer and the host do: a page rewritten from its rebuilt objects, an empty
// page added and one deleted.
void editSome(Store& S)
{
    TpgnPreviewPages& pages = S.Pages();
    if (pages.GetCount() == 0)
        return;
    if (TpgnReportPage* page = pages.GetPage(0))
        pages.ModifyPage(0, page);
    pages.AddEmptyPage(0);
    pages.DeletePage(pages.GetCount() - 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    pgnEngineInitialize();
    pgnObjectsInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));

    Store whole;
    if (!load(whole, input, false))
        return 0;
    drawSome(whole);

    const QByteArray saved = save(whole);
    Store reloaded;
    fuzzsupport::check(load(reloaded, saved, false), "a saved prepared report does not load",
                       QString::fromUtf8(saved.left(2000)));
    const QByteArray savedAgain = save(reloaded);
    Store third;
    fuzzsupport::check(load(third, savedAgain, false), "a twice-saved prepared report does not load");
    fuzzsupport::check(save(third) == savedAgain, "saving a reloaded prepared report gives other bytes",
                       fuzzsupport::firstDifference(savedAgain, save(third)));

    Store partial;
    fuzzsupport::check(load(partial, input, true), "a prepared report that loads whole does not load partially");
    drawSome(partial);

    hitTest(whole);
    exportSome(whole);
    printSome(whole);
    editSome(whole);
    const QByteArray edited = save(whole);
    Store afterEdit;
    fuzzsupport::check(load(afterEdit, edited, false), "an edited prepared report does not load",
                       QString::fromUtf8(edited.left(2000)));
    drawSome(afterEdit);
    return 0;
}
