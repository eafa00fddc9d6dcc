#include "model/pgnPrinterQt.h"

#include "platform/Canvas.h"
#include "rtl/Exception.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPageRanges>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>

// ---------------------------------------------------------------------------------------------
// TpgnPrinter

TpgnPrinter::TpgnPrinter(const QString& AName, const QString& APort, const QList<QPageSize>& APageSizes)
    : TpgnCustomPrinter(AName, APort), FPageSizes(APageSizes)
{
    if (APort.isEmpty()) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    } else
        FPrinter = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(APort), QPrinter::HighResolution);
}

TpgnPrinter::~TpgnPrinter()
{
    // The canvas borrows the painter, which paints on the printer.
    FCanvas = nullptr;
    FPainterCanvas.reset();
    FPainter.reset();
}

QString TpgnPrinter::NameOf(const QPrinterInfo& Info)
{
    const QString description = Info.description();
    return description.isEmpty() ? Info.printerName() : description;
}

void TpgnPrinter::RaiseCannotPrint() const
{
    throw rtl::Exception(QStringLiteral("Cannot print on printer \"%1\"").arg(FName),
                         QStringLiteral("EPrinter"));
}

void TpgnPrinter::UpdateDeviceCaps()
{
    const int resolution = FPrinter->resolution();
    FDPI = resolution > 0 ? QPoint(resolution, resolution) : QPoint(72, 72);
    const QPageLayout layout = FPrinter->pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    FPaperWidth = paper.width();
    FPaperHeight = paper.height();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    FLeftMargin = margins.left();
    FTopMargin = margins.top();
    FRightMargin = margins.right();
    FBottomMargin = margins.bottom();
}

namespace {

TPrinterOrientation orientationOf(const QPrinter& Printer)
{
    return Printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

} // namespace

void TpgnPrinter::Init()
{
    if (FInitialized)
        return;
    UpdateDeviceCaps();
    FOrientation = orientationOf(*FPrinter);
    FDefOrientation = FOrientation;
    FDefPaperWidth = FPaperWidth;
    FDefPaperHeight = FPaperHeight;
    FDefPaper = pgnCustomPaper;
    FPaper = pgnCustomPaper;
    FDefBin = 0;
    FDefDuplex = 0;
    FBin = -1;
    FDuplex = -1;
    // Page dialogs list these, under the table's names: devices name one paper differently (a
    // print server may call Letter "ANSI A"). A paper the table does not know is still reached
    // as a custom size.
    for (const QPageSize& size : FPageSizes) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        const int number = pgnPaperOfSize(mm.width(), mm.height());
        if (number > 0 && PaperIndex(number) < 0)
            AddPaper(pgnPaperName(number), number);
    }
    FInitialized = true;
}

void TpgnPrinter::BeginDoc()
{
    if (FPainter && FPainter->isActive())
        RaiseCannotPrint();
    if (!FFileName.isEmpty()) {
        FPrinter->setOutputFileName(FFileName);
        FOutputToFileName = true;
    } else if (FOutputToFileName) {
        // The file of an earlier document; this one goes to the device again.
        FPrinter->setOutputFileName(QString());
        FOutputToFileName = false;
    }
    FPrinter->setDocName(FTitle);
    FPrinting = true;
    FIsFirst = true;
    UpdateDeviceCaps();
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(FPrinter.get())) {
        FPrinting = false;
        RaiseCannotPrint();
    }
    FPainter = std::move(painter);
    FPainterCanvas = std::make_unique<platform::PainterCanvas>(*FPainter);
    FCanvas = FPainterCanvas.get();
}

void TpgnPrinter::BeginPage()
{
    // Beginning the document opened the first page.
    if (!FIsFirst && !FPrinter->newPage())
        RaiseCannotPrint();
    FIsFirst = false;
}

bool TpgnPrinter::EndPainting()
{
    FCanvas = nullptr;
    FPainterCanvas.reset();
    bool ended = true;
    if (FPainter && FPainter->isActive())
        ended = FPainter->end();
    FPainter.reset();
    FPrinting = false;
    FIsFirst = false;
    return ended;
}

void TpgnPrinter::EndDoc()
{
    UpdateDeviceCaps();
    const bool ended = EndPainting();
    FBin = -1;
    FDuplex = -1;
    if (!ended)
        RaiseCannotPrint();
}

void TpgnPrinter::Abort()
{
    EndPainting();
}

void TpgnPrinter::SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                                TPrinterOrientation AOrientation)
{
    StorePaper(APaperSize, APaperWidth, APaperHeight, AOrientation);
}

void TpgnPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                 TPrinterOrientation AOrientation, int, int, int)
{
    FPaper = APaperSize;
    // The page size is the sheet upright; the orientation turns it.
    const QSizeF upright =
        AOrientation == poLandscape ? QSizeF(APaperHeight, APaperWidth) : QSizeF(APaperWidth, APaperHeight);
    const QPageSize size(upright, QPageSize::Millimeter);
    if (size.isValid())
        FPrinter->setPageSize(size);
    FPrinter->setPageOrientation(AOrientation == poLandscape ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
    FOrientation = orientationOf(*FPrinter);
    UpdateDeviceCaps();
}

bool TpgnPrinter::ShowPrintDialog()
{
    return false;
}

namespace {

// The print server's options of a device, as name and value in turn. Qt's print dialog puts its
// "Pages" list there as well as in the printer's page ranges; the key is Qt's own, its value fixed
// since Qt 5.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

void TpgnPrinter::ClearDialogChoices()
{
    FPrinter->setCopyCount(1);
    FPrinter->setPrintRange(QPrinter::AllPages);
    FPrinter->setPageRanges(QPageRanges());
    // The server would pick its pages again out of the pages sent.
    if (QPrintEngine* engine = FPrinter->printEngine()) {
        QStringList options = engine->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < options.size(); i += 2)
            if (options[i] == QLatin1String("page-ranges")) {
                options.remove(i, 2);
                engine->setProperty(kCupsOptions, options);
                break;
            }
    }
}

// ---------------------------------------------------------------------------------------------
// TpgnPrinters

QList<TpgnPrinterDevice> TpgnPrinters::Devices() const
{
    QList<TpgnPrinterDevice> devices;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        devices.append({TpgnPrinter::NameOf(info), info.printerName(), info.supportedPageSizes()});
    return devices;
}

QString TpgnPrinters::GetDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : TpgnPrinter::NameOf(info);
}

void TpgnPrinters::FillPrinters()
{
    Clear();
    for (const TpgnPrinterDevice& device : Devices())
        AddPrinter(std::make_unique<TpgnPrinter>(device.Name, device.Port, device.PageSizes));
}

TpgnPrintersClass ActualpgnPrinterClass()
{
    return [] { return std::unique_ptr<TpgnCustomPrinters>(pgnCreatePrinters<TpgnPrinters>()); };
}
