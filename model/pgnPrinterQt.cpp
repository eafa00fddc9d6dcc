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

#include <cmath>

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

// Whether Qt knew a device's paper by the device's own name for it (its key, turned or not): for a
// key it does not know, Qt takes the standard paper of the same size, or of a size within about a
// millimetre, and gives that paper's size (a print server's "RA4" comes as German Std Fanfold).
bool namedByDevice(const QPageSize& Size)
{
    QString key = Size.key();
    if (key.endsWith(QLatin1String("Rotated")))
        key.chop(7);
    else if (key.endsWith(QLatin1String(".Transverse")))
        key.chop(11);
    return key == QPageSize::key(Size.id());
}

// The table's number of a device's paper; -1 when the table has no row for it. A paper Qt knows by
// the device's name is the row of the same standard paper (Qt's Windows number), when that row
// has its size within half a millimetre (Qt numbers a few papers by a row of another size); a
// paper that is no standard paper to Qt is the first row of its size.
int tablePaperOf(const QPageSize& Size)
{
    const QSizeF mm = Size.size(QPageSize::Millimeter);
    if (Size.id() == QPageSize::Custom)
        return pgnPaperOfSize(mm.width(), mm.height());
    if (!namedByDevice(Size))
        return -1;
    const int number = Size.windowsId();
    double width = 0, height = 0;
    if (number == pgnCustomPaper || !pgnGetPaperDimensions(number, width, height))
        return -1;
    return std::abs(width - mm.width()) < 0.5 && std::abs(height - mm.height()) < 0.5 ? number : -1;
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
    // Page dialogs list these. A paper of the table goes under the table's name, once: devices
    // name one paper differently (a print server may call Letter "US Letter"). Any other paper
    // goes under the device's name as a custom size of its own, never under the name of another
    // paper of about its size.
    for (const QPageSize& size : FPageSizes) {
        if (!size.isValid())
            continue;
        const int number = tablePaperOf(size);
        if (number > 0) {
            if (PaperIndex(number) < 0)
                AddPaper(pgnPaperName(number), number);
            continue;
        }
        const QString name = size.name().isEmpty() ? size.key() : size.name();
        const QSizeF mm = size.size(QPageSize::Millimeter);
        if (!name.isEmpty() && FPapers.IndexOf(name) < 0)
            AddCustomPaper(name, mm.width(), mm.height());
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
