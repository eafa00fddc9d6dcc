#pragma once

// The printer abstraction the report library prints through: an abstract printer with its papers,
// bins, paper size, margins and resolution, the virtual printer used when the machine has none,
// the process-wide printer list, and the table of standard paper sizes. The Qt printer and its list
// are in model/pgnPrinterQt.h.
//
// Units: every paper size and margin a printer reports is in millimetres; the paper as oriented
// (a landscape A4 is 297 x 210), the margins as the widths of the unprintable strips.

#include "rtl/StringList.h"

#include <QByteArray>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TCanvas;

enum TPrinterOrientation
{
    poPortrait,
    poLandscape
};

// One row of the paper table: the paper number, its common name (what paper lists show, whatever
// a device calls the paper) and the width and height in tenths of a millimetre.
struct TPaperInfo
{
    int Typ;
    const char* Name;
    int X;
    int Y;
};

inline constexpr int PAPERCOUNT = 66;
// The standard paper sizes by their common numbers (9 is A4). 48 and 49 are not used; 256 is the
// number of a custom size and is not in the table.
extern const std::array<TPaperInfo, PAPERCOUNT> PaperTable;

// The number of a custom paper size.
inline constexpr int pgnCustomPaper = 256;
// The number of the printer's default (automatic) bin.
inline constexpr int pgnDefaultBin = 7;

// True with Width and Height in millimetres when the table holds PaperSize; false, leaving both
// alone, when it does not.
bool pgnGetPaperDimensions(int PaperSize, double& Width, double& Height);
// The table's name of PaperSize; empty when the table does not hold it.
QString pgnPaperName(int PaperSize);
// The number of the table's first paper of Width x Height millimetres, within half a millimetre
// each way and as oriented; -1 when the table has none.
int pgnPaperOfSize(double Width, double Height);

// A printer as the report library sees it. Documents are bracketed by BeginDoc and EndDoc, pages
// by BeginPage and EndPage; Canvas is what a page is drawn on in between.
class TpgnCustomPrinter
{
public:
    // Bins start with the default bin ("prDefault", 7), Papers with the custom size ("prCustom",
    // 256); both carry their numbers.
    TpgnCustomPrinter(const QString& AName, const QString& APort);
    virtual ~TpgnCustomPrinter();
    TpgnCustomPrinter(const TpgnCustomPrinter&) = delete;
    TpgnCustomPrinter& operator=(const TpgnCustomPrinter&) = delete;

    // Reads the device's defaults; only the first call does anything.
    virtual void Init() = 0;
    // Stops the document being printed.
    virtual void Abort() = 0;
    virtual void BeginDoc() = 0;
    virtual void BeginPage() = 0;
    virtual void EndDoc() = 0;
    virtual void EndPage() = 0;
    // Raw data passed to the device as it is, and the device's own properties dialog; a printer
    // that has neither ignores them.
    virtual void BeginRAWDoc() {}
    virtual void EndRAWDoc() {}
    virtual void WriteRAWDoc(const QByteArray& /*buf*/) {}
    virtual void PropertiesDlg() {}
    // Sets the current paper for laying pages out (page setup, the sheet of the join and scale
    // print modes) without printing.
    virtual void SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                               TPrinterOrientation AOrientation) = 0;
    // Sets the paper the next pages are printed on.
    virtual void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                TPrinterOrientation AOrientation, int ABin, int ADuplex, int ACopies) = 0;
    // Whether the device makes the copies asked for in SetPrintParams itself; when not, the print
    // loop sends each copy as a page of its own.
    virtual bool MakesCopies() const { return true; }
    // A printer without a print dialog of its own raises EAbstractError "Abstract Error".
    virtual bool ShowPrintDialog();

    // Position in Bins or Papers of the entry carrying the number; -1 when none.
    int BinIndex(int ABin) const;
    int PaperIndex(int APaper) const;
    // The number of the entry named exactly so; the first entry's number when none is.
    int BinNameToNumber(const QString& ABin) const;
    int PaperNameToNumber(const QString& APaper) const;
    // The number carried by the entry at Index of Bins or Papers.
    static int NumberOf(const rtl::StringList& List, int Index);
    // The size of the paper at Index of Papers in millimetres, upright (as the table gives it): the
    // table's for a paper of the table, the device's own for a custom paper the device names
    // (AddCustomPaper). False, leaving both alone, for the plain custom size and outside the list.
    bool PaperSizeAt(int Index, double& Width, double& Height) const;

    const QString& Name() const { return FName; }
    const QString& Port() const { return FPort; }
    const rtl::StringList& Bins() const { return FBins; }
    const rtl::StringList& Papers() const { return FPapers; }
    // -1: the printer's own choice.
    int Bin() const { return FBin; }
    int Duplex() const { return FDuplex; }
    // The surface pages are drawn on while a document is printed; nullptr when there is none.
    TCanvas* Canvas() const { return FCanvas; }
    TPrinterOrientation DefOrientation() const { return FDefOrientation; }
    int DefPaper() const { return FDefPaper; }
    double DefPaperWidth() const { return FDefPaperWidth; }
    double DefPaperHeight() const { return FDefPaperHeight; }
    int DefDuplex() const { return FDefDuplex; }
    int DefBin() const { return FDefBin; }
    // Horizontal and vertical dots per inch.
    QPoint DPI() const { return FDPI; }
    // Where the document goes instead of the device; empty for the device.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    quintptr Handle() const { return FHandle; }
    // The document's title.
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    bool Initialized() const { return FInitialized; }
    bool Printing() const { return FPrinting; }
    int Paper() const { return FPaper; }
    double PaperWidth() const { return FPaperWidth; }
    double PaperHeight() const { return FPaperHeight; }
    double LeftMargin() const { return FLeftMargin; }
    double TopMargin() const { return FTopMargin; }
    double RightMargin() const { return FRightMargin; }
    double BottomMargin() const { return FBottomMargin; }
    TPrinterOrientation Orientation() const { return FOrientation; }

protected:
    // The paper for a number: a number of the table (256 excepted) takes the table's size, turned
    // for landscape; any other number becomes 256 and keeps the given size. Margins are not
    // touched.
    void StorePaper(int APaperSize, double APaperWidth, double APaperHeight,
                    TPrinterOrientation AOrientation);
    // Appends a paper with its number to Papers.
    void AddPaper(const QString& AName, int ANumber);
    // Appends a paper the table has no row for: the custom size (256) under the device's name, with
    // the device's size, upright, in millimetres.
    void AddCustomPaper(const QString& AName, double AWidth, double AHeight);

    QString FName;
    QString FPort;
    rtl::StringList FBins;
    rtl::StringList FPapers;
    // The sizes of the custom papers a device names, by their position in FPapers.
    std::map<int, QSizeF> FCustomPaperSizes;
    int FBin = -1;
    int FDuplex = -1;
    TCanvas* FCanvas = nullptr;
    TPrinterOrientation FDefOrientation = poPortrait;
    int FDefPaper = 0;
    double FDefPaperWidth = 0;
    double FDefPaperHeight = 0;
    int FDefDuplex = 0;
    int FDefBin = 0;
    QPoint FDPI;
    QString FFileName;
    quintptr FHandle = 0;
    QString FTitle;
    bool FInitialized = false;
    bool FPrinting = false;
    int FPaper = 0;
    double FPaperWidth = 0;
    double FPaperHeight = 0;
    double FLeftMargin = 0;
    double FTopMargin = 0;
    double FRightMargin = 0;
    double FBottomMargin = 0;
    TPrinterOrientation FOrientation = poPortrait;
};

// The printer of a machine without printers: 600 dpi, every standard paper, A4 portrait with 5 mm
// margins after Init. Documents, pages and raw data go nowhere.
class TpgnVirtualPrinter : public TpgnCustomPrinter
{
public:
    using TpgnCustomPrinter::TpgnCustomPrinter;

    void Init() override;
    void Abort() override {}
    void BeginDoc() override {}
    void BeginPage() override {}
    void EndDoc() override {}
    void EndPage() override {}
    // The paper as StorePaper chooses it, with all four margins 5 mm.
    void SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                       TPrinterOrientation AOrientation) override;
    // SetViewParams, then ABin becomes the bin; duplex and copies are ignored.
    void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                        TPrinterOrientation AOrientation, int ABin, int ADuplex, int ACopies) override;
};

// The list of printers with the current one. A list is filled once, by Fill, right after it is
// constructed (pgnCreatePrinters does both): the platform's printers, or the virtual printer when
// there is none. Lists are used on the main thread.
class TpgnCustomPrinters
{
public:
    TpgnCustomPrinters();
    virtual ~TpgnCustomPrinters();
    TpgnCustomPrinters(const TpgnCustomPrinters&) = delete;
    TpgnCustomPrinters& operator=(const TpgnCustomPrinters&) = delete;

    // Asks FillPrinters for the printers (what it raises is dropped). Without a printer the list
    // gets the virtual printer "prVirtual" and selects it; otherwise it selects the default
    // printer, or the first when the default is not listed. Only the first call does anything.
    void Fill();

    // The name of the system's default printer; empty here.
    virtual QString GetDefaultPrinter();
    // Adds the platform's printers with AddPrinter; adds nothing here.
    virtual void FillPrinters();

    // Position of the first printer whose name equals AName without regard to case; -1 when none.
    int IndexOf(const QString& AName) const;
    // The printer at Index; nullptr for a negative index. An index past the end raises
    // EListError "List index out of bounds (Index)".
    TpgnCustomPrinter* GetItem(int Index) const;
    TpgnCustomPrinter* Items(int Index) const { return GetItem(Index); }
    // The selected printer; nullptr when the list is empty.
    TpgnCustomPrinter* GetCurrentPrinter() const;
    // Frees every printer and empties both lists.
    void Clear();

    bool HasPhysicalPrinters() const { return FHasPhysicalPrinters; }
    // The printers' names, in list order.
    const rtl::StringList& Printers() const { return FPrinters; }
    const std::vector<std::unique_ptr<TpgnCustomPrinter>>& PrinterList() const { return FPrinterList; }
    int PrinterIndex() const { return FPrinterIndex; }
    // Selects a printer and initialises it. -1 selects the default printer, or the first one when
    // the default is not listed; an index outside the list raises EListError "List index out of
    // bounds (Value)" and keeps the selection.
    void SetPrinterIndex(int Value);

protected:
    // Appends a printer and its name.
    void AddPrinter(std::unique_ptr<TpgnCustomPrinter> APrinter);

private:
    bool FFilled = false;
    bool FHasPhysicalPrinters = false;
    rtl::StringList FPrinters;
    std::vector<std::unique_ptr<TpgnCustomPrinter>> FPrinterList;
    int FPrinterIndex = -1;
};

// A printer list of class T, filled.
template <class T, class... Args> std::unique_ptr<T> pgnCreatePrinters(Args&&... args)
{
    auto list = std::make_unique<T>(std::forward<Args>(args)...);
    list->Fill();
    return list;
}

// Makes the printer list of this platform, filled.
using TpgnPrintersClass = std::function<std::unique_ptr<TpgnCustomPrinters>()>;
TpgnPrintersClass ActualpgnPrinterClass();

// The process-wide printer list, made by ActualpgnPrinterClass on first use (main thread, with the
// application object in place) and freed when the application object goes.
TpgnCustomPrinters& pgnPrinters();
// Puts Value in place of the process-wide list and hands back the list it replaces (nullptr when
// none was made yet). For hosts and tests that bring printers of their own.
std::unique_ptr<TpgnCustomPrinters> pgnReplacePrinters(std::unique_ptr<TpgnCustomPrinters> Value);
