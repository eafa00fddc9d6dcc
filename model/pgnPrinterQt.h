#pragma once

// The printer and the printer list on Qt's print support: every printer of the machine (CUPS where
// present) is a TpgnPrinter over a QPrinter.

#include "model/pgnPrinter.h"

#include <QList>
#include <QPageSize>
#include <QPrinterInfo>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrintDevice;
class QPrinter;
namespace platform {
class PainterCanvas;
}

// A paper a device takes: Qt's page size for it (the standard paper Qt takes it for, with the
// device's key and name for it) and the size the device gives it, upright, in points; an empty
// Points means Qt's size is the device's. Qt gives a paper whose key it knows the standard's size,
// and a paper whose key it does not know the size of a standard paper within 3 points of it,
// whatever the device says: a print server's "RA4" of 609 x 864 comes as German Std Fanfold,
// 612 x 864. Default marks the paper the device takes when none is asked for.
struct TpgnDevicePaper
{
    QPageSize Size;
    QSizeF Points;
    bool Default = false;
};

// What the machine tells of one of its printers: the name the list shows, the port (the device's
// printerName()) and the papers the device takes.
struct TpgnPrinterDevice
{
    QString Name;
    QString Port;
    QList<TpgnDevicePaper> Papers;
};

// The papers of Qt's print device, in its order, each with the size the device's own description
// gives it (a print server's PPD, which Qt's device holds), Qt's size where there is none; the
// device's default paper (by its key) marked Default.
QList<TpgnDevicePaper> pgnDevicePapers(const QPrintDevice& Device);

// A printer of the machine. It owns one high-resolution QPrinter for the device whose
// printerName() is the port; a printer without a port writes PDF, to the QPrinter's output file.
//
// Sizes and margins come from the QPrinter's page layout, in millimetres. Canvas exists from
// BeginDoc to EndDoc; its origin is the corner of the printable area, which is where the print
// loop's margin offsets put the paper's corner.
//
// A call Qt refuses (starting the document, a new page) raises "Cannot print on printer "Name"".
class TpgnPrinter : public TpgnCustomPrinter
{
public:
    // APapers are the papers the device takes, which Init lists.
    TpgnPrinter(const QString& AName, const QString& APort, const QList<TpgnDevicePaper>& APapers = {});
    ~TpgnPrinter() override;

    // The name of a device as the list shows it: its description, or its printerName() when the
    // description is empty.
    static QString NameOf(const QPrinterInfo& Info);

    // The device, for the print dialog and for tests.
    QPrinter& Printer() const { return *FPrinter; }

    // Reads the defaults from the device: paper 256 with the size of the device's default paper
    // (the paper marked Default, which the device is given first, as SetPrintParams gives it) and
    // the device's orientation, bin 0, duplex 0; the current paper is the same. Papers gets, after
    // the custom size, each paper of the device in its order: a paper the table holds under the
    // table's name for it, each number once; any other under the device's name for it, as a custom
    // size (PaperSizeAt), each name once. A paper is the standard paper Qt takes it for when Qt
    // knows it by the device's own name for it (its key) and the device gives it the standard's
    // size within 3 points, either way up; it then has the standard's size, and the table holds it
    // when the row of that paper (Qt's Windows number) has that size within half a millimetre. A
    // paper that is no standard paper to Qt has the device's size, and the table holds it when a
    // row has that size (the first such row). Any other paper is the device's own, of the device's
    // size. Only the first call does anything.
    void Init() override;
    // Ends the document, as EndDoc does.
    void Abort() override;
    // Begins painting, which opens the first page. FileName, when set, is where the document goes;
    // Title names it.
    void BeginDoc() override;
    // A new page from the second page of the document on.
    void BeginPage() override;
    void EndDoc() override;
    void EndPage() override {}
    // Chooses the paper as the virtual printer does and leaves the device and the margins alone.
    void SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                       TPrinterOrientation AOrientation) override;
    // Gives the size and orientation to the device's page layout and reads back what the device
    // took. A size that is a paper of the device's own (listed with the device's size, no standard
    // paper), upright within half a millimetre, goes to Qt as that paper's exact size under the
    // device's name for it; any other as Qt takes it, a standard paper within 3 points as that
    // paper. Bin, duplex and copies are ignored.
    void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                        TPrinterOrientation AOrientation, int ABin, int ADuplex, int ACopies) override;
    // The print loop sends every copy itself, so the device is kept at one copy (ClearDialogChoices).
    bool MakesCopies() const override { return false; }
    // Returns false: the print loop shows no dialog of its own here.
    bool ShowPrintDialog() override;

    // Resolution, paper size as oriented and margins from the device.
    void UpdateDeviceCaps();
    // Takes off the device what a print dialog left there that the print loop does itself: the copy
    // count (back to one), the page range (back to all pages) and the print server's own page
    // selection.
    void ClearDialogChoices();

    const QString& Driver() const { return FDriver; }
    // Called when the printer's font changes; nothing calls it here.
    std::function<void()> OnChangedFont;
    // Whether the next page is the document's first.
    bool IsFirst() const { return FIsFirst; }

private:
    [[noreturn]] void RaiseCannotPrint() const;
    // Drops the canvas and ends the painter; false when Qt could not finish the document.
    bool EndPainting();

    QString FDriver;
    QList<TpgnDevicePaper> FDevicePapers;
    bool FIsFirst = false;
    // Whether FileName sent the device's output to a file.
    bool FOutputToFileName = false;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<platform::PainterCanvas> FPainterCanvas;
};

// The printers of the machine from Qt's print support, the default from its default printer.
class TpgnPrinters : public TpgnCustomPrinters
{
public:
    // The default printer's name (TpgnPrinter::NameOf); empty when there is none.
    QString GetDefaultPrinter() override;
    // One TpgnPrinter per device, in the order of Devices.
    void FillPrinters() override;

protected:
    // The platform's enumeration, in Qt's order: each device named as TpgnPrinter::NameOf names it,
    // its port its printerName(), with its papers (pgnDevicePapers). Lists in tests put their own
    // in place.
    virtual QList<TpgnPrinterDevice> Devices() const;
};
