#include "model/pgnPrinterQt.h"

#include "platform/Canvas.h"
#include "rtl/Exception.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

// ---------------------------------------------------------------------------------------------
// TpgnPrinter

TpgnPrinter::TpgnPrinter(const QString& AName, const QString& APort) : TpgnCustomPrinter(AName, APort)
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

// ---------------------------------------------------------------------------------------------
// TpgnPrinters

QList<QPrinterInfo> TpgnPrinters::AvailablePrinters() const
{
    return QPrinterInfo::availablePrinters();
}

QPrinterInfo TpgnPrinters::DefaultPrinterInfo() const
{
    return QPrinterInfo::defaultPrinter();
}

QString TpgnPrinters::GetDefaultPrinter()
{
    const QPrinterInfo info = DefaultPrinterInfo();
    return info.isNull() ? QString() : TpgnPrinter::NameOf(info);
}

void TpgnPrinters::FillPrinters()
{
    Clear();
    for (const QPrinterInfo& info : AvailablePrinters())
        AddPrinter(std::make_unique<TpgnPrinter>(TpgnPrinter::NameOf(info), info.printerName()));
}

TpgnPrintersClass ActualpgnPrinterClass()
{
    return [] { return std::unique_ptr<TpgnCustomPrinters>(pgnCreatePrinters<TpgnPrinters>()); };
}
