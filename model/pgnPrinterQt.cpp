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

// Qt's print device, which holds what a print server says of a queue; Qt's public classes give a
// paper only as the standard paper Qt takes it for.
#include <QtPrintSupport/private/qprintdevice_p.h>
#include <qpa/qplatformprintersupport.h>
#include <qpa/qplatformprintplugin.h>
#if QT_CONFIG(cups)
#include <QtPrintSupport/private/qcups_p.h>
#endif

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// TpgnPrinter

TpgnPrinter::TpgnPrinter(const QString& AName, const QString& APort, const QList<TpgnDevicePaper>& APapers)
    : TpgnCustomPrinter(AName, APort), FDevicePapers(APapers)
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

namespace {

// The name a list shows for a device: its description, else its id (printerName()).
QString deviceName(const QString& Description, const QString& Id)
{
    return Description.isEmpty() ? Id : Description;
}

} // namespace

QString TpgnPrinter::NameOf(const QPrinterInfo& Info)
{
    return deviceName(Info.description(), Info.printerName());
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
// key it does not know, Qt takes the standard paper of the same size, or of a size within 3 points,
// and gives that paper's size (a print server's "RA4" comes as German Std Fanfold).
bool namedByDevice(const QPageSize& Size)
{
    QString key = Size.key();
    if (key.endsWith(QLatin1String("Rotated")))
        key.chop(7);
    else if (key.endsWith(QLatin1String(".Transverse")))
        key.chop(11);
    return key == QPageSize::key(Size.id());
}

// The device's size of a paper, upright, in millimetres: its own, else Qt's.
QSizeF deviceMillimetres(const TpgnDevicePaper& Paper)
{
    return Paper.Points.isEmpty() ? Paper.Size.size(QPageSize::Millimeter) : Paper.Points * (25.4 / 72);
}

// Whether two sizes are one sheet, either way up, within Tolerance.
bool sameSheet(QSizeF A, QSizeF B, double Tolerance)
{
    const auto near = [Tolerance](double X, double Y) { return std::abs(X - Y) <= Tolerance; };
    return (near(A.width(), B.width()) && near(A.height(), B.height())) ||
           (near(A.width(), B.height()) && near(A.height(), B.width()));
}

// Whether a device's paper is the standard paper Qt takes it for: Qt knows it by the device's key,
// and the device's size misses the standard's by no more than Qt lets a size from a print server
// miss a standard paper's (3 points), which whole points and a server's rounding do.
bool isStandardPaper(const TpgnDevicePaper& Paper)
{
    // A hair over, so that 3 points exactly count after the conversion to millimetres.
    const double threePoints = 3 * 25.4 / 72 + 1e-9;
    return Paper.Size.id() != QPageSize::Custom && namedByDevice(Paper.Size) &&
           sameSheet(deviceMillimetres(Paper), Paper.Size.size(QPageSize::Millimeter), threePoints);
}

// The size a device's paper is listed with, upright, in millimetres: a standard paper's own size,
// else the device's.
QSizeF paperMillimetres(const TpgnDevicePaper& Paper)
{
    return isStandardPaper(Paper) ? Paper.Size.size(QPageSize::Millimeter) : deviceMillimetres(Paper);
}

// The name a device's paper is listed under when the table has no row for it: the device's.
QString deviceNameOf(const TpgnDevicePaper& Paper)
{
    return Paper.Size.name().isEmpty() ? Paper.Size.key() : Paper.Size.name();
}

// Qt's page size that prints on a device's paper. A paper of the device's own goes as its exact
// size under the device's name: Qt takes a size near a standard paper for that paper, and made a
// page of the queue's RA4 612 points wide, German Std Fanfold's width. A print server matches the
// exact size to its own paper again (a CUPS queue takes "Custom.609x864" as its RA4). A standard
// paper goes as Qt's, under the device's key for it.
QPageSize printedPageSize(const TpgnDevicePaper& Paper)
{
    if (isStandardPaper(Paper) || Paper.Points.isEmpty())
        return Paper.Size;
    return QPageSize(Paper.Points, QPageSize::Point, deviceNameOf(Paper), QPageSize::ExactMatch);
}

// The first of Papers that is the device's own paper (no standard paper) of Upright's size, within
// half a millimetre as given, as page dialogs find a page's paper; nullptr when none is.
const TpgnDevicePaper* ownPaperOfSize(const QList<TpgnDevicePaper>& Papers, QSizeF Upright)
{
    for (const TpgnDevicePaper& paper : Papers) {
        const QSizeF mm = deviceMillimetres(paper);
        if (paper.Size.isValid() && !isStandardPaper(paper) && std::abs(mm.width() - Upright.width()) < 0.5 &&
            std::abs(mm.height() - Upright.height()) < 0.5)
            return &paper;
    }
    return nullptr;
}

// The table's number of a device's paper; -1 when the table has no row for it. A standard paper
// is the row of the same paper (Qt's Windows number), when that row has its size within half a
// millimetre (Qt numbers a few papers by a row of another size); a paper that is no standard paper
// to Qt is the first row of its size; any other paper is the device's own.
int tablePaperOf(const TpgnDevicePaper& Paper)
{
    const QSizeF mm = paperMillimetres(Paper);
    if (Paper.Size.id() == QPageSize::Custom)
        return pgnPaperOfSize(mm.width(), mm.height());
    if (!isStandardPaper(Paper))
        return -1;
    const int number = Paper.Size.windowsId();
    double width = 0, height = 0;
    if (number == pgnCustomPaper || !pgnGetPaperDimensions(number, width, height))
        return -1;
    return std::abs(width - mm.width()) < 0.5 && std::abs(height - mm.height()) < 0.5 ? number : -1;
}

} // namespace

QList<TpgnDevicePaper> pgnDevicePapers(const QPrintDevice& Device)
{
    QList<TpgnDevicePaper> papers;
#if QT_CONFIG(cups)
    const ppd_file_t* ppd = Device.property(PDPK_PpdFile).value<ppd_file_t*>();
#endif
    const QString defaultKey = Device.defaultPageSize().key();
    bool defaultFound = false;
    for (const QPageSize& size : Device.supportedPageSizes()) {
        TpgnDevicePaper paper{size, QSizeF(), false};
        if (!defaultFound && !defaultKey.isEmpty() && size.key() == defaultKey)
            paper.Default = defaultFound = true;
#if QT_CONFIG(cups)
        // The queue's description names each size by the key Qt keeps.
        for (int i = 0; ppd && ppd->sizes && i < ppd->num_sizes; ++i) {
            const ppd_size_t& own = ppd->sizes[i];
            const QSizeF points(own.width, own.length);
            if (QString::fromUtf8(own.name, qstrnlen(own.name, sizeof own.name)) == size.key() &&
                std::isfinite(points.width()) && std::isfinite(points.height()) && !points.isEmpty()) {
                paper.Points = points;
                break;
            }
        }
#endif
        papers.append(paper);
    }
    return papers;
}

void TpgnPrinter::Init()
{
    if (FInitialized)
        return;
    // Qt starts every printer on the page size of its own choosing (A4), whatever paper the
    // device takes when none is asked for.
    for (const TpgnDevicePaper& paper : FDevicePapers)
        if (paper.Default && paper.Size.isValid()) {
            FPrinter->setPageSize(printedPageSize(paper));
            break;
        }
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
    for (const TpgnDevicePaper& paper : FDevicePapers) {
        const QPageSize& size = paper.Size;
        if (!size.isValid())
            continue;
        const int number = tablePaperOf(paper);
        if (number > 0) {
            if (PaperIndex(number) < 0)
                AddPaper(pgnPaperName(number), number);
            continue;
        }
        const QString name = deviceNameOf(paper);
        const QSizeF mm = paperMillimetres(paper);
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
    const TpgnDevicePaper* own = ownPaperOfSize(FDevicePapers, upright);
    const QPageSize size = own ? printedPageSize(*own) : QPageSize(upright, QPageSize::Millimeter);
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
    // The devices QPrinterInfo lists, in its order, asked for once each.
    QList<TpgnPrinterDevice> devices;
    QPlatformPrinterSupport* support = QPlatformPrinterSupportPlugin::get();
    if (!support)
        return devices;
    for (const QString& id : support->availablePrintDeviceIds()) {
        const QPrintDevice device = support->createPrintDevice(id);
        devices.append({deviceName(device.name(), id), id, pgnDevicePapers(device)});
    }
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
        AddPrinter(std::make_unique<TpgnPrinter>(device.Name, device.Port, device.Papers));
}

TpgnPrintersClass ActualpgnPrinterClass()
{
    return [] { return std::unique_ptr<TpgnCustomPrinters>(pgnCreatePrinters<TpgnPrinters>()); };
}
