// Printing and exporting prepared pages.

#include "engine/pgnPreviewPagesOutput.h"

#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/PrintDialog.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

// Hands out a reference to one function-local pointer that starts as nullptr. Whatever is assigned
// through it holds for every later call. Print sends dot-matrix reports to Export only while it is
// set, and Export treats a filter equal to it as that path and fires the print events itself.
TpgnCustomExportFilter*& DotMatrixExportFilterRef()
{
    static TpgnCustomExportFilter* filter = nullptr;
    return filter;
}

namespace {

// Sheets one page is cut into at most when split: every piece is a sheet of paper and a whole
// drawing of the page, and a page from a file may claim to be any size.
constexpr int kMaxSplitPieces = 1000;
// Paper sides from a page are held to 0 .. a kilometre (in millimetres) before printing turns them
// into sheet counts and device units.
constexpr double kMaxPaperMillimetres = 1e6;

// NaN becomes 0 and anything else is pinned to 0 .. kMaxPaperMillimetres, so later sheet counts
// and lround never see a negative, infinite or huge side. For example, -5 gives 0 and 2e6 gives
// 1e6.
double paperSide(double Millimetres)
{
    return std::isnan(Millimetres) ? 0 : std::clamp(Millimetres, 0.0, kMaxPaperMillimetres);
}

// Count is how many lengths B it takes to cover A. A zero, negative, NaN or infinite ratio gives
// 1, and a ratio of kMaxSplitPieces or more gives that cap. Otherwise, when n whole lengths miss A
// by less than 11, the ratio is rounded; else one more is added. For example, A=425 and B=210 give
// n=2, miss 5, so 2. A=440 gives miss 20, so 3. A=5 gives n=0, miss 5, round 0, then max 1.
void splitAxis(double A, double B, int& Count)
{
    if (!(B > 0) || !(A > 0) || !std::isfinite(A / B)) {
        Count = 1;
        return;
    }
    if (A / B >= kMaxSplitPieces) {
        Count = kMaxSplitPieces;
        return;
    }
    const int n = static_cast<int>(std::trunc(A / B));
    Count = std::abs(n * B - A) < 11 ? static_cast<int>(std::lround(A / B)) : n + 1;
    Count = std::max(Count, 1);
}

} // namespace

// Tries the second rectangle both as given and turned a quarter (W1 against H2, H1 against W2).
// The turned layout is taken only when it needs strictly fewer pieces, so a tie keeps the plain
// one. For example, a 297×420 page on 210×297 sheets needs 2×2=4 plain but 1×2=2 turned, so the
// result is Rotated.
TpgnSplitResult SplitPage(double W1, double H1, double W2, double H2)
{
    TpgnSplitResult plain, turned;
    splitAxis(W1, W2, plain.Columns);
    splitAxis(H1, H2, plain.Rows);
    splitAxis(W1, H2, turned.Columns);
    splitAxis(H1, W2, turned.Rows);
    turned.Rotated = true;
    // Each count is at most kMaxSplitPieces, so the products are compared in 64 bits without
    // overflow.
    if (static_cast<qint64>(turned.Columns) * turned.Rows < static_cast<qint64>(plain.Columns) * plain.Rows)
        return turned;
    return plain;
}

namespace {

// The store's page (0-based) that entry N of a parsed page list names; -1 when the entry names no
// page of a report of PageCount pages.
int listedPage(const rtl::StringList& List, int N, int PageCount)
{
    // An entry index outside the list gives -1, the same as an entry that names no page.
    if (N < 0 || N >= List.Count())
        return -1;
    bool ok = false;
    // Entries are 1-based page numbers as text. With 4 pages, "3" gives 2, while "5", "0" or a
    // non-number give -1.
    const int page = List.Strings(N).toInt(&ok);
    return ok && page >= 1 && page <= PageCount ? page - 1 : -1;
}

// Whether the page list Numbers, parsed into List, names no page of a report of PageCount pages.
// The parser leaves out what lies outside the report, so a list of such pages comes out empty, which
// must not be taken for no list (every page).
bool namesNoPage(const QString& Numbers, const rtl::StringList& List, int PageCount)
{
    // An empty list, or one of spaces only, means every page and so names some page. For example,
    // "7-9" of 4 pages leaves List empty, no entry passes listedPage, and the result is true.
    if (QString(Numbers).remove(QLatin1Char(' ')).isEmpty())
        return false;
    for (int n = 0; n < List.Count(); ++n)
        if (listedPage(List, n, PageCount) >= 0)
            return false;
    return true;
}

// What a page list that names no page of a report of PageCount pages is answered with: the
// page-list hint (text 9), and how many pages there are to name.
QString pageListHint(int PageCount)
{
    // Chooses singular or plural wording by the count.
    const QString count = PageCount == 1 ? QStringLiteral("The report has 1 page.")
                                         : QStringLiteral("The report has %1 pages.").arg(PageCount);
    return pgnGet(9) + QLatin1Char('\n') + count;
}

// The name of the report's print job: the report's name, else the name of its template's file,
// else of the file its pages were read from (the viewer's report has no template); a file's name
// without its folder, which Qt's print-to-file would put after the folder it suggests.
QString jobName(TpgnReport& Report, const TpgnPreviewPages& Pages)
{
    // The report's own name wins even when a file name is set.
    const QString name = Report.ReportOptions()->Name();
    if (!name.isEmpty())
        return name;
    const QString file = !Report.FileName().isEmpty() ? Report.FileName() : Pages.FileName();
    // Keeps only the last path part; an empty file name gives an empty job name.
    return QFileInfo(file).fileName();
}

// What the print loop needs of a page; taken while the page is at hand so that no page is held
// across the points where events run.
struct PageInfo
{
    int PaperSize = 0;
    // Width and height are in millimetres, already passed through paperSide.
    double PaperWidth = 0;
    double PaperHeight = 0;
    TPrinterOrientation Orientation = poPortrait;
    int Bin = 0;
    int BinOtherPages = 0;
    int Duplex = 0;
};

// Everything a print run keeps between pages.
class PrintRun
{
public:
    // A non-zero Duplex, read from the options before any dialog, replaces each page's own duplex
    // setting for the whole run.
    PrintRun(TpgnPreviewPages& Pages, TpgnReport& Report, TpgnPrintOptions& Options, int Duplex)
        : FPages(Pages), FReport(Report), FOptions(Options), FDuplexOverride(Duplex)
    {
    }

    // Sends the listed pages, or every page, to the current printer in the mode the options give.
    // Sheet sizes are the chosen sheet's millimetres.
    void Run(const rtl::StringList& PageList, double SheetWidth, double SheetHeight, int SplicingLine);

private:
    // An empty page list stands for every page of the store, so the indexes then run 0 ..
    // FPageCount-1.
    int IndexCount() const { return FList->Count() > 0 ? FList->Count() : FPageCount; }
    // The store's page of an index into the page list; -1 when it gives no page.
    int PageOf(int N) const;
    // Fills Info from page Index; false when the store gives no page. CallEvent also fires
    // OnPrintPage with the store's current copy number.
    bool PageInfoOf(int Index, PageInfo& Info, bool CallEvent);
    // Progress with events; afterwards a cancel or a store cleared or reloaded meanwhile stops the run.
    void Progress(int Value);
    bool Stopped() const
    {
        // FGeneration and FPageCount are taken when Run begins. A change in either means the pages
        // the loop indexes are no longer the ones it started with.
        return FReport.Terminated() || FPages.Generation() != FGeneration || FPages.GetCount() != FPageCount;
    }
    // The options' sheet code when it is a known paper size, else pgnCustomPaper.
    int SheetCode() const;
    void TakeDuplex(int Duplex);
    bool PrintPages(int CopyNo);
    bool TakePage(int Index, int CopyNo, int& Copies, int& Repeat, PageInfo& Info);
    bool PrintOnePage(int Index, int CopyNo);
    bool PrintJoined(int CopyNo);
    bool PrintSplit(int Index, int CopyNo);
    // Records what was last sent to the printer, so the next page resends settings only on a
    // change.
    void Remember(const PageInfo& Info, int Bin, TPrinterOrientation Orientation);

    TpgnPreviewPages& FPages;
    TpgnReport& FReport;
    TpgnPrintOptions& FOptions;
    // Taken from the printer list in Run; every print step goes through it.
    TpgnCustomPrinter* FPrinter = nullptr;
    // Points at Run's argument, so it is valid only while Run executes.
    const rtl::StringList* FList = nullptr;
    int FPageCount = 0;
    quint64 FGeneration = 0;
    int FDuplexOverride = 0;
    // At least 1, even when the options ask for fewer.
    int FCopies = 1;
    double FSheetWidth = 0;
    double FSheetHeight = 0;
    double FSplicingLine = 0;
    // True between BeginDoc and EndDoc or Abort. Each abort clears it, so Run never ends a
    // document twice.
    bool FStarted = false;
    // In two-sided printing, true while an odd number of pages has gone out since the duplex mode
    // last changed. That means the last sheet has only its front printed.
    bool FParity = false;
    int FSheets = 0;
    // Settings of the last page sent.
    int FLastPaper = -1;
    long FLastWidth = -1;
    long FLastHeight = -1;
    int FLastBin = -1;
    int FLastOrientation = -1;
    int FLastDuplex = -1;
    // Duplex of the page being printed, chosen by TakeDuplex.
    int FDuplex = 0;
    // Copies carried over from one joined sheet to the next.
    int FJoinCounter = 1;
    // The store index last taken from the list in join mode.
    int FJoinIndex = -1;
    int FJoinPos = -1;
};

int PrintRun::PageOf(int N) const
{
    // With a list, entry N is read as a page number; without one, N is the store index itself.
    if (FList->Count() > 0)
        return listedPage(*FList, N, FPageCount);
    return N >= 0 && N < FPageCount ? N : -1;
}

bool PrintRun::PageInfoOf(int Index, PageInfo& Info, bool CallEvent)
{
    // The page is used only inside this call. OnPrintPage may run any code, so no pointer is kept
    // afterwards.
    TpgnReportPage* page = FPages.GetPage(Index);
    if (!page)
        return false;
    Info.PaperSize = page->PaperSize();
    Info.PaperWidth = paperSide(page->PaperWidth());
    Info.PaperHeight = paperSide(page->PaperHeight());
    Info.Orientation = page->Orientation();
    Info.Bin = page->Bin();
    Info.BinOtherPages = page->BinOtherPages();
    Info.Duplex = page->Duplex();
    // TakePage and PrintJoined set the copy number before this call, so the handler sees the copy
    // being printed.
    if (CallEvent && FReport.OnPrintPage())
        FReport.OnPrintPage()(page, FPages.CopyNo());
    return true;
}

void PrintRun::Progress(int Value)
{
    // processEvents lets a cancel button or other events run. This is why callers check Stopped
    // after each progress step.
    FReport.InternalOnProgress(ptPrinting, Value);
    QCoreApplication::processEvents();
}

// A sheet's size as oriented: landscape puts the longer side across.
void orient(double& W, double& H, TPrinterOrientation O)
{
    // Swaps when the wanted orientation disagrees with the sides' shape. For example, 210×297 in
    // landscape becomes 297×210, and 297×210 in portrait becomes 210×297.
    if ((O == poLandscape) != (W > H))
        std::swap(W, H);
}

int PrintRun::SheetCode() const
{
    double w = 0, h = 0;
    const int code = FOptions.PrintOnSheet();
    // pgnGetPaperDimensions only tests that the code is known here; w and h are discarded.
    return code != pgnCustomPaper && pgnGetPaperDimensions(code, w, h) ? code : pgnCustomPaper;
}

void PrintRun::TakeDuplex(int Duplex)
{
    // A change of duplex mode starts counting sides again from a front.
    if (Duplex != FLastDuplex)
        FParity = false;
    // Called once per page taken, not once per repeat or piece. Vertical or horizontal duplex
    // flips the side each time, while any other mode leaves FParity false after a change.
    if (Duplex == dmVertical || Duplex == dmHorizontal)
        FParity = !FParity;
    FDuplex = Duplex;
}

void PrintRun::Remember(const PageInfo& Info, int Bin, TPrinterOrientation Orientation)
{
    FLastPaper = Info.PaperSize;
    // Stored rounded, so PrintOnePage's comparison ignores fractions of a millimetre.
    FLastWidth = std::lround(Info.PaperWidth);
    FLastHeight = std::lround(Info.PaperHeight);
    FLastBin = Bin;
    FLastOrientation = Orientation;
    FLastDuplex = FDuplex;
}

void PrintRun::Run(const rtl::StringList& PageList, double SheetWidth, double SheetHeight, int SplicingLine)
{
    FList = &PageList;
    FPageCount = FPages.GetCount();
    FGeneration = FPages.Generation();
    FPrinter = pgnPrinters().GetCurrentPrinter();
    FSheetWidth = SheetWidth;
    FSheetHeight = SheetHeight;
    FSplicingLine = SplicingLine;
    // Clears a cancel left from an earlier run, or Stopped would end this one at once.
    FReport.SetTerminated(false);
    FReport.InternalOnProgressStart(ptPrinting);
    try {
        FPrinter->SetTitle(jobName(FReport, FPages));
        FCopies = std::max(FOptions.Copies(), 1);
        // Collated: every pass prints all pages once and carries its copy number. Uncollated: one
        // pass in which each page gets all its copies together.
        if (FOptions.Collate()) {
            for (int copy = 1; copy <= FCopies; ++copy) {
                if (!PrintPages(copy))
                    break;
                // With an odd page count in duplex, this keeps copy two from starting on the back
                // of copy one's last sheet.
                if (FParity && FStarted) {
                    // The blank back of the last sheet; the next copy starts on a front again.
                    FPrinter->BeginPage();
                    FPrinter->EndPage();
                    FParity = false;
                }
                // A copy that ended early has already aborted the document; this also stops on a
                // cancel that came during the blank back.
                if (Stopped())
                    break;
            }
        } else {
            PrintPages(0);
        }
        // A run that printed nothing, or that was aborted, has no open document to end.
        if (FStarted)
            FPrinter->EndDoc();
    } catch (...) {
        // A failure while aborting is swallowed, so the first exception is the one that reaches
        // the caller. Progress is closed before it is rethrown.
        if (FStarted) {
            try {
                FPrinter->Abort();
            } catch (...) {
            }
        }
        FReport.InternalOnProgressStop(ptPrinting);
        throw;
    }
    FReport.InternalOnProgressStop(ptPrinting);
}

bool PrintRun::PrintPages(int CopyNo)
{
    FSheets = 0;
    // Join mode walks the list by itself, because one sheet holds several pages.
    if (FOptions.PrintMode() == pmJoin)
        return PrintJoined(CopyNo);
    const int count = IndexCount();
    for (int k = 0; k < count; ++k) {
        // Reverse walks the list from its end. For example, with 5 entries, step 0 takes entry 4.
        const int n = FOptions.Reverse() ? count - 1 - k : k;
        const int index = PageOf(n);
        if (index < 0)
            continue;
        // The filter uses 1-based store numbers, not positions in the list: ppOdd skips pages 2, 4
        // and so on, and ppEven skips 1, 3 and so on.
        const int pageNo = index + 1;
        if ((FOptions.PrintPages() == ppOdd && pageNo % 2 == 0) ||
            (FOptions.PrintPages() == ppEven && pageNo % 2 == 1))
            continue;
        // Checked before each page. The document is aborted so that a partly printed job is not
        // finished as if it were complete.
        if (Stopped()) {
            if (FStarted)
                FPrinter->Abort();
            FStarted = false;
            return false;
        }
        // Any mode other than split, including pmDefault and pmScale, goes through PrintOnePage.
        const bool ok = FOptions.PrintMode() == pmSplit ? PrintSplit(index, CopyNo) : PrintOnePage(index, CopyNo);
        if (!ok)
            return false;
    }
    return true;
}

// Sets the copy number and how the copies of page Index go out: Copies to the device at once when it
// makes them, else Repeat sends one after another; takes the page's facts and duplex. False when the
// store gives no page.
bool PrintRun::TakePage(int Index, int CopyNo, int& Copies, int& Repeat, PageInfo& Info)
{
    // A collated pass prints one copy, numbered by the pass. Otherwise the page is numbered copy 1
    // and all FCopies go either to the device's copy count or to Repeat, never to both.
    if (CopyNo > 0) {
        FPages.SetCopyNo(CopyNo);
    } else {
        FPages.SetCopyNo(1);
        if (FPrinter->MakesCopies())
            Copies = FCopies;
        else
            Repeat = FCopies;
    }
    // Callers treat false as a page to skip, not as a failure of the run.
    if (!PageInfoOf(Index, Info, true))
        return false;
    TakeDuplex(FDuplexOverride != 0 ? FDuplexOverride : Info.Duplex);
    return true;
}

bool PrintRun::PrintOnePage(int Index, int CopyNo)
{
    int copies = 1;
    int repeat = 1;
    PageInfo info;
    if (!TakePage(Index, CopyNo, copies, repeat, info))
        return true;
    // Only the store's first page (index 0) takes Bin, even when the list starts elsewhere.
    const int bin = Index == 0 ? info.Bin : info.BinOtherPages;
    const bool scale = FOptions.PrintMode() == pmScale;
    for (int r = 0; r < repeat; ++r) {
        // Outside scale mode the sheet follows each page's own paper, and printer parameters are
        // sent again only when some setting differs from the last page.
        if (!scale) {
            if (!(FStarted && info.PaperSize == FLastPaper && std::lround(info.PaperWidth) == FLastWidth &&
                  std::lround(info.PaperHeight) == FLastHeight && bin == FLastBin &&
                  info.Orientation == FLastOrientation && FDuplex == FLastDuplex))
                FPrinter->SetPrintParams(info.PaperSize, info.PaperWidth, info.PaperHeight, info.Orientation, bin,
                                         FDuplex, copies);
        } else if (!(FStarted && bin == FLastBin && info.Orientation == FLastOrientation && FDuplex == FLastDuplex)) {
            // In scale mode the sheet stays the chosen one, so only bin, orientation and duplex
            // matter. The sizes are read back after sending, so later zooms use what the printer
            // took.
            double w = FSheetWidth, h = FSheetHeight;
            orient(w, h, info.Orientation);
            FPrinter->SetPrintParams(SheetCode(), w, h, info.Orientation, bin, FDuplex, copies);
            FSheetWidth = FPrinter->PaperWidth();
            FSheetHeight = FPrinter->PaperHeight();
        }
        // BeginDoc must come after the first SetPrintParams, so that the document opens with the
        // first page's paper.
        if (!FStarted)
            FPrinter->BeginDoc();
        FStarted = true;
        FPrinter->BeginPage();
        double zoomX = 1, zoomY = 1;
        // Stretches the page onto the sheet along each side. For example, a 420×297 page on a
        // 210×297 sheet gives zoomX 0.5 and zoomY 1, and the store's print scale becomes 0.5.
        if (scale && info.PaperWidth > 0 && info.PaperHeight > 0) {
            zoomX = FSheetWidth / info.PaperWidth;
            zoomY = FSheetHeight / info.PaperHeight;
            FPages.SetPrintScale(std::min(zoomX, zoomY));
        }
        // Page units are 96 per inch, so dpi/96 turns them into device units. Margins in
        // millimetres times dpi/25.4 move the origin to the paper's corner. At 600 dpi the factor
        // is 6.25, and a 5 mm margin shifts by about -118 units.
        const QPoint dpi = FPrinter->DPI();
        if (TCanvas* canvas = FPrinter->Canvas())
            FPages.DrawPage(Index, *canvas, dpi.x() / 96.0 * zoomX, dpi.y() / 96.0 * zoomY,
                            -FPrinter->LeftMargin() * dpi.x() / 25.4, -FPrinter->TopMargin() * dpi.y() / 25.4);
        // Recorded after drawing, so the next page compares with what this page actually sent.
        Remember(info, bin, info.Orientation);
        FPages.ReleasePrintedPages();
        // Progress is given as the 1-based store page number.
        Progress(Index + 1);
        FPrinter->EndPage();
        ++FSheets;
        // Only between repeats of the same page; PrintPages checks before each new page.
        if (r + 1 < repeat && Stopped()) {
            FPrinter->Abort();
            FStarted = false;
            return false;
        }
    }
    return true;
}

bool PrintRun::PrintJoined(int CopyNo)
{
    // An empty store prints nothing and starts no document.
    if (FPageCount == 0)
        return true;
    int firstPos = 0;
    int first = -1;
    // The first page that the list really names sets the grid cell size for every page on every
    // sheet.
    for (; firstPos < IndexCount() && first < 0; ++firstPos)
        first = PageOf(firstPos);
    PageInfo info;
    if (first < 0 || !PageInfoOf(first, info, false))
        return true;
    // The sheet is divided by the page here. For example, a 210×297 sheet with 148×210 pages gives
    // 2×2 plain but 1×2 turned. After the swap that is 2 columns and 1 row on a landscape sheet.
    TpgnSplitResult split = SplitPage(FSheetWidth, FSheetHeight, info.PaperWidth, info.PaperHeight);
    int columns = split.Columns, rows = split.Rows;
    if (split.Rotated)
        std::swap(columns, rows);
    const TPrinterOrientation orientation = split.Rotated ? poLandscape : poPortrait;
    // The sheet is set up once for the whole document, with a device copy count of 1, because
    // copies are placed in cells.
    if (!FStarted) {
        TakeDuplex(FDuplexOverride != 0 ? FDuplexOverride : info.Duplex);
        const int code = SheetCode();
        double w = FSheetWidth, h = FSheetHeight;
        orient(w, h, orientation);
        FPrinter->SetPrintParams(code, w, h, orientation, info.Bin, FDuplex, 1);
        FPrinter->BeginDoc();
        FStarted = true;
    }
    const QPoint dpi = FPrinter->DPI();
    // Cell sizes are the first page's paper in device units; every cell advances by these.
    const double cellWidth = dpi.x() / 25.4 * info.PaperWidth;
    const double cellHeight = dpi.y() / 25.4 * info.PaperHeight;
    // An uncollated pass puts each page in FCopies cells one after another; a collated pass places
    // each page once.
    const int perPage = CopyNo > 0 ? 1 : FCopies;
    // Position in the page list of the next page to take; a copy counter above 1 repeats FJoinIndex.
    int pos = 0;
    // A new uncollated pass starts with the first copy of its first page.
    if (CopyNo == 0 && FJoinPos < 0)
        FJoinCounter = 1;
    bool more = true;
    while (more) {
        // Rows start at minus the top margin, so the grid begins at the paper's corner.
        double y = -FPrinter->TopMargin() * dpi.y() / 25.4;
        FPrinter->BeginPage();
        int lastIndex = -1;
        for (int row = 0; row < rows && more; ++row) {
            double x = -FPrinter->LeftMargin() * dpi.x() / 25.4;
            for (int col = 0; col < columns; ++col) {
                int index = -1;
                // On a page's first copy, entries naming no page are skipped. When the list is
                // used up, the rest of the sheet stays blank.
                if (FJoinCounter == 1) {
                    while (pos < IndexCount() && (index = PageOf(pos)) < 0)
                        ++pos;
                    if (pos >= IndexCount()) {
                        more = false;
                        break;
                    }
                    ++pos;
                    FJoinIndex = index;
                } else {
                    index = FJoinIndex;
                }
                // The copy number is the collated pass number, or else the cell's place in the
                // page's run of copies. For example, with 3 copies one page's cells get 1, 2 and 3
                // before the next page.
                FPages.SetCopyNo(CopyNo > 0 ? CopyNo : FJoinCounter);
                // Wraps to 1 after the last copy, which makes the next cell take a new page.
                FJoinCounter = FJoinCounter >= perPage ? 1 : FJoinCounter + 1;
                PageInfo cell;
                // A page the store no longer gives leaves its cell empty but still takes its
                // place.
                if (PageInfoOf(index, cell, true)) {
                    if (TCanvas* canvas = FPrinter->Canvas())
                        FPages.DrawPage(index, *canvas, dpi.x() / 96.0, dpi.y() / 96.0, x, y);
                }
                FPages.ReleasePrintedPages();
                lastIndex = index;
                x += cellWidth;
            }
            y += cellHeight;
        }
        // Ends once the last page's last copy is placed. Otherwise another sheet would begin and,
        // finding nothing, come out blank. For example, 4 pages in 2 cells fill two sheets and
        // stop.
        if (FJoinCounter == 1 && pos >= IndexCount())
            more = false;
        FPrinter->EndPage();
        // Reports the last page drawn on this sheet.
        Progress(lastIndex + 1);
        if (Stopped()) {
            FPrinter->Abort();
            FStarted = false;
            return false;
        }
        ++FSheets;
        FPages.ReleasePrintedPages();
    }
    return true;
}

bool PrintRun::PrintSplit(int Index, int CopyNo)
{
    int copies = 1;
    int repeat = 1;
    PageInfo info;
    if (!TakePage(Index, CopyNo, copies, repeat, info))
        return true;
    // As in PrintOnePage, only the store's first page takes Bin.
    const int bin = Index == 0 ? info.Bin : info.BinOtherPages;
    // First counts pieces against the whole sheet. Only a side that needs more than one piece
    // loses the splicing line and both margins, and the reduced sheet decides the orientation.
    const TpgnSplitResult pieces = SplitPage(info.PaperWidth, info.PaperHeight, FSheetWidth, FSheetHeight);
    double w = FSheetWidth, h = FSheetHeight;
    if (pieces.Columns > 1)
        w -= FSplicingLine + FPrinter->LeftMargin() + FPrinter->RightMargin();
    if (pieces.Rows > 1)
        h -= FSplicingLine + FPrinter->TopMargin() + FPrinter->BottomMargin();
    const TpgnSplitResult chosen = SplitPage(info.PaperWidth, info.PaperHeight, w, h);
    const TPrinterOrientation orientation = chosen.Rotated ? poLandscape : poPortrait;
    for (int r = 0; r < repeat; ++r) {
        // Parameters are resent only on the first page or when the orientation changes from the
        // last one sent.
        if (!(FStarted && orientation == FLastOrientation)) {
            const int code = SheetCode();
            double sw = FSheetWidth, sh = FSheetHeight;
            orient(sw, sh, orientation);
            FPrinter->SetPrintParams(code, sw, sh, orientation, bin, FDuplex, copies);
        }
        if (!FStarted)
            FPrinter->BeginDoc();
        FStarted = true;
        // Each piece shows the printable area of a sheet; neighbours overlap by the splicing line.
        const QPoint dpi = FPrinter->DPI();
        // The printable area in millimetres, as the printer reports it after the parameters are
        // set.
        const double printW = FPrinter->PaperWidth() - FPrinter->LeftMargin() - FPrinter->RightMargin();
        const double printH = FPrinter->PaperHeight() - FPrinter->TopMargin() - FPrinter->BottomMargin();
        // Returns 1 when the page fits the printable side or that side is not positive. Otherwise
        // it is one piece plus enough steps for the rest. For example, page 420, printable 200 and
        // step 190 give ceil(220/190)=2, so 3 pieces at offsets 0, 190 and 380. The result never
        // exceeds kMaxSplitPieces.
        auto count = [](double Page, double Printable, double Step) {
            if (!(Printable > 0) || Page <= Printable + 1e-6)
                return 1;
            if (!(Step > 0))
                Step = Printable;
            const double more = std::ceil((Page - Printable) / Step - 1e-9);
            return more < kMaxSplitPieces ? 1 + static_cast<int>(more) : kMaxSplitPieces;
        };
        // Neighbouring pieces overlap by the splicing line. A line as wide as the printable area
        // or wider gives pieces that meet edge to edge.
        double stepW = printW - FSplicingLine, stepH = printH - FSplicingLine;
        if (!(stepW > 0))
            stepW = printW;
        if (!(stepH > 0))
            stepH = printH;
        // Beyond the limit the page's far parts are left out, the top-left corner printed.
        const int columns = count(info.PaperWidth, printW, stepW);
        // Rows are held to kMaxSplitPieces divided by columns, so the sheets of one page stay
        // within the cap. For example, 300 columns allow at most 3 rows.
        const int rows = std::min(count(info.PaperHeight, printH, stepH), std::max(kMaxSplitPieces / columns, 1));
        Remember(info, bin, orientation);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col) {
                // A page of many pieces can be cancelled between any two of them.
                if ((r > 0 || row > 0 || col > 0) && Stopped()) {
                    FPrinter->Abort();
                    FStarted = false;
                    return false;
                }
                FPrinter->BeginPage();
                if (TCanvas* canvas = FPrinter->Canvas())
                    FPages.DrawPage(Index, *canvas, dpi.x() / 96.0, dpi.y() / 96.0, -col * stepW * dpi.x() / 25.4,
                                    -row * stepH * dpi.y() / 25.4);
                FPrinter->EndPage();
                // Every piece reports the same page number.
                Progress(Index + 1);
            }
        ++FSheets;
        FPages.ReleasePrintedPages();
    }
    return true;
}

// The print dialog on the current printer's device; false when cancelled. The pages, copies and
// collation chosen go to Options, never stay on the device: the print loop sends every page and copy
// itself. The device's document is named JobName already, for what the dialog suggests.
bool RunPrintDialog(TpgnPrintOptions& Options, int PageCount, const QString& JobName)
{
    // Without a Qt-backed printer, the dialog runs on a scratch QPrinter that is dropped
    // afterwards. Only the options and the chosen printer's name are taken from it.
    TpgnCustomPrinter* current = pgnPrinters().GetCurrentPrinter();
    auto* qtPrinter = dynamic_cast<TpgnPrinter*>(current);
    QPrinter scratch(QPrinter::HighResolution);
    QPrinter& device = qtPrinter ? qtPrinter->Printer() : scratch;
    device.setDocName(JobName);
    // At least 1, so the dialog gets a valid range even for an empty store.
    const int last = std::max(PageCount, 1);
    // The device starts from the options, so the dialog shows the last copies and collation.
    device.setCopyCount(std::max(Options.Copies(), 1));
    device.setCollateCopies(Options.Collate());
    device.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&device);
    dialog.setMinMax(1, last);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Accepting the dialog gives the device what was chosen.
    bool setUp = false;
    // accepted is emitted only when the dialog is confirmed, so setUp tells an accepted dialog
    // apart from one that was cancelled.
    QObject::connect(&dialog, &QDialog::accepted, [&setUp] { setUp = true; });
    bool accepted = false;
    // Repeats until the dialog is cancelled, or gives a list that can be read and names at least
    // one page.
    for (;;) {
        // A list the dialog cannot read leaves every page in place with all pages chosen, and is
        // asked for again.
        const QPageRanges everyPage = platform::offerPageList(device, 1, last);
        setUp = false;
        accepted = platform::showModal(dialog) == mrOk;
        const bool unread =
            setUp && device.printRange() != QPrinter::PageRange && device.pageRanges() == everyPage;
        // So is a list of pages the report lacks ("7-9" of 4 pages), which would print nothing.
        bool noPage = false;
        if (setUp && device.printRange() == QPrinter::PageRange) {
            // The chosen ranges are turned back into text and judged by the same parser that
            // printing uses.
            const QString typed = device.pageRanges().toString();
            rtl::StringList pages;
            pgnParsePageNumbers(typed, pages, PageCount);
            noPage = namesNoPage(typed, pages, PageCount);
        }
        if (!accepted || !(unread || noPage))
            break;
        // The hint is shown before the dialog opens again.
        pgnErrorMsg(pageListHint(PageCount));
        // Shown again, the dialog holds the list as typed, chosen, so that Print as it stands
        // never prints every page.
        platform::keepPageListChosen(dialog);
    }
    if (accepted) {
        // Page numbers change only for a page range; otherwise the options keep their list.
        // SavedOptions in Print puts all of these back after the run.
        if (device.printRange() == QPrinter::PageRange)
            Options.SetPageNumbers(device.pageRanges().toString());
        Options.SetCopies(device.copyCount());
        Options.SetCollate(device.collateCopies());
    }
    // Read before ClearDialogChoices, which would otherwise lose the name.
    const QString chosenName = device.printerName();
    if (qtPrinter)
        qtPrinter->ClearDialogChoices();
    if (!accepted)
        return false;
    // The chosen printer is matched by Port. When no printer in the list matches, the current one
    // stays.
    if (!chosenName.isEmpty() && !(qtPrinter && qtPrinter->Port() == chosenName)) {
        TpgnCustomPrinters& list = pgnPrinters();
        for (int i = 0; i < list.Printers().Count(); ++i)
            if (list.GetItem(i)->Port() == chosenName) {
                list.SetPrinterIndex(i);
                break;
            }
    }
    return true;
}

// The print options as they were, put back when the run ends.
struct SavedOptions
{
    // Copies the options by Assign and then sets four more settings one by one. The destructor
    // writes all of them back, so dialog choices last for one Print call only.
    explicit SavedOptions(TpgnPrintOptions& Options) : FOptions(Options)
    {
        FCopy.Assign(&Options);
        FCopy.SetPagesOnSheet(Options.PagesOnSheet());
        FCopy.SetSwapPageSize(Options.SwapPageSize());
        FCopy.SetPrnOutFileName(Options.PrnOutFileName());
        FCopy.SetDuplex(Options.Duplex());
    }
    ~SavedOptions()
    {
        FOptions.Assign(&FCopy);
        FOptions.SetPagesOnSheet(FCopy.PagesOnSheet());
        FOptions.SetSwapPageSize(FCopy.SwapPageSize());
        FOptions.SetPrnOutFileName(FCopy.PrnOutFileName());
        FOptions.SetDuplex(FCopy.Duplex());
    }
    TpgnPrintOptions& FOptions;
    TpgnPrintOptions FCopy;
};

} // namespace

bool TpgnPreviewPages::Print()
{
    // Without a report there is nothing to print from, and no dialog or event runs.
    if (!FReportRoot)
        return false;
    TpgnReport& report = *FReportRoot;
    TpgnCustomPrinters& printers = pgnPrinters();
    if (!printers.HasPhysicalPrinters()) {
        pgnErrorMsg(pgnResources().Get(QStringLiteral("clNoPrinters")));
        return false;
    }
    // Scale mode sets this through SetPrintScale; other modes print at 1.
    FPrintScale = 1;
    TpgnPrintOptions& options = *report.PrintOptions();
    // A dot-matrix report is handed to the export filter with the options' dialog flag and page
    // numbers. SavedOptions and the normal print events are left to Export.
    if (report.DotMatrixReport() && DotMatrixExportFilterRef()) {
        report.SelectPrinter();
        DotMatrixExportFilterRef()->SetShowDialog(options.ShowDialog());
        DotMatrixExportFilterRef()->SetPageNumbers(options.PageNumbers());
        return Export(DotMatrixExportFilterRef());
    }

    bool result = true;
    {
        // Restores the options on every exit from this block, including the early returns.
        SavedOptions saved(options);
        // Read before the printer is selected or the dialog runs, so the dialog's choices do not
        // change the duplex.
        const int duplexOverride = options.Duplex();
        report.SelectPrinter();
        // Declared after saved, so it is destroyed first. OnAfterPrintReport therefore still sees
        // the options as chosen, and the copy number goes back to 0 on every exit.
        struct Final
        {
            TpgnPreviewPages& Pages;
            TpgnReport& Report;
            ~Final()
            {
                if (Report.OnAfterPrintReport())
                    Report.OnAfterPrintReport()(&Report);
                Pages.SetCopyNo(0);
            }
        } final{*this, report};

        // A cancelled dialog ends printing. Final still fires the after-print event.
        if (options.ShowDialog() && !RunPrintDialog(options, GetCount(), jobName(report, *this))) {
            FCopyNo = 0;
            return false;
        }
        TpgnCustomPrinter* printer = printers.GetCurrentPrinter();
        if (!printer) {
            pgnErrorMsg(pgnResources().Get(QStringLiteral("clNoPrinters")));
            return false;
        }
        // Whatever file name the options hold goes to the printer.
        printer->SetFileName(options.PrnOutFileName());
        double sheetWidth = printer->PaperWidth();
        double sheetHeight = printer->PaperHeight();
        // Any mode but pmDefault prints on the options' sheet, set in portrait. A code that is not
        // known keeps the printer's current size as custom paper.
        if (options.PrintMode() != pmDefault) {
            double w = 0, h = 0;
            const int code = options.PrintOnSheet();
            if (code != pgnCustomPaper && pgnGetPaperDimensions(code, w, h))
                printer->SetViewParams(code, 0, 0, poPortrait);
            else
                printer->SetViewParams(pgnCustomPaper, printer->PaperWidth(), printer->PaperHeight(), poPortrait);
            // Read back after SetViewParams, so the run uses the size the printer took.
            sheetWidth = printer->PaperWidth();
            sheetHeight = printer->PaperHeight();
        }
        if (report.OnPrintReport())
            report.OnPrintReport()(&report);
        report.DoNotifyEvent(&report, report.OnReportPrint(), !report.EngineOptions()->DestroyForms());

        if (printer->Initialized()) {
            rtl::StringList pageList;
            // Parsed against the store's page count, which drops numbers outside the report.
            pgnParsePageNumbers(options.PageNumbers(), pageList, GetCount());
            if (namesNoPage(options.PageNumbers(), pageList, GetCount())) {
                // Said before the printer begins a document, which would come out empty.
                pgnErrorMsg(pageListHint(GetCount()));
                result = false;
            } else {
                // Cleared right before the run, which then fetches pages afresh.
                ClearPageCache();
                PrintRun run(*this, report, options, duplexOverride);
                run.Run(pageList, sheetWidth, sheetHeight, options.SplicingLine());
            }
        } else {
            pgnErrorMsg(QStringLiteral("Printer selected is not valid"));
            result = false;
        }
    }
    return result;
}

namespace {

void ExportObject(TpgnCustomExportFilter& Filter, TpgnReport* Report, TpgnComponent* Obj, int TotalPages,
                  TBitmap& Scratch)
{
    // In data-only mode, anything whose parent is not a data band is skipped; this includes bands,
    // whose parent is not a band.
    if (Filter.DataOnly() && !dynamic_cast<TpgnDataBand*>(Obj->Parent()))
        return;
    // Memos get the page total, copy 1 and their macros filled in before export.
    if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(Obj)) {
        memo->SetTotalPages(TotalPages);
        memo->SetCopyNo(1);
        memo->ExtractMacros();
        if (memo->AutoWidth()) {
            // Drawing computes the width.
            memo->Draw(Scratch.Canvas(), 1, 1, 0, 0);
        }
    }
    Filter.ExportObject(Obj);
    // EExportTerminated is caught by Export without an error message, so a cancel ends quietly.
    if (Report && Report->Terminated())
        throw EExportTerminated();
}

} // namespace

bool TpgnPreviewPages::Export(TpgnCustomExportFilter* Filter)
{
    // Export numbers every object copy 1 and leaves the store's copy number at 0.
    FCopyNo = 0;
    if (!Filter)
        return false;
    TpgnReport* report = FReportRoot;
    // Creation time and report are set before the dialog, so the dialog can show them.
    Filter->SetCreationTime(rtl::Now());
    Filter->SetReport(report);
    if (Filter->ShowDialog() && Filter->ShowModal() != mrOk)
        return false;
    // Current-page export names the preview's current page, or page 1 when no preview is shown.
    if (Filter->CurPage()) {
        if (report && report->Preview())
            Filter->SetPageNumbers(QString::number(CurPreviewPage()));
        else
            Filter->SetPageNumbers(QStringLiteral("1"));
    }
    if (report)
        report->SetTerminated(false);
    bool result = true;
    // Only the dot-matrix filter fires the print events here, because Print skipped them for it.
    const bool dotMatrix = Filter == DotMatrixExportFilterRef();
    try {
        rtl::StringList pageList;
        pgnParsePageNumbers(Filter->PageNumbers(), pageList, GetCount());
        if (namesNoPage(Filter->PageNumbers(), pageList, GetCount())) {
            // Its empty list would mean every page: the filter gets none and is not started.
            pgnErrorMsg(pageListHint(GetCount()));
            // Returns before Start, so no output file or document is begun.
            return false;
        }
        TBitmap scratch(1, 1);
        if (dotMatrix && report && report->OnPrintReport())
            report->OnPrintReport()(report);
        try {
            if (Filter->OnBeginExport())
                Filter->OnBeginExport()(Filter);
            // A filter that does not start exports nothing, yet the result stays true.
            if (Filter->Start()) {
                const bool progress = Filter->ShowProgress() && report;
                if (progress)
                    report->InternalOnProgressStart(ptExporting);
                try {
                    const int count = GetCount();
                    // Taken before the loop, to see whether progress events clear or reload the
                    // store.
                    const quint64 generation = Generation();
                    for (int i = 0; i < count; ++i) {
                        // Membership is tested by the 1-based number as text. For example, the
                        // third page is kept only when the list holds "3".
                        if (pageList.Count() > 0 && pageList.IndexOf(QString::number(i + 1)) < 0)
                            continue;
                        TpgnReportPage* page = GetPage(i);
                        if (!page)
                            continue;
                        if (progress) {
                            report->InternalOnProgress(ptExporting, i + 1);
                            QCoreApplication::processEvents();
                            // Events may have cleared or reloaded the store.
                            if (Generation() != generation || GetCount() != count)
                                throw EExportTerminated();
                            // Fetched again because events may have let go of the page that was
                            // fetched before them.
                            page = GetPage(i);
                            if (!page)
                                continue;
                        }
                        Filter->StartPage(page, i);
                        // Moves the page origin to its margins. With mirrored margins, odd indexes
                        // (pages 2, 4 and so on) start at the right margin.
                        page->SetLeft((page->MirrorMargins() && i % 2 == 1 ? page->RightMargin() : page->LeftMargin()) *
                                      pg01cm);
                        page->SetTop(page->TopMargin() * pg01cm);
                        {
                            // A temporary view for the page's colour, frame and back picture,
                            // sized to the area inside the margins. It is exported before the
                            // bands, so it lies beneath them.
                            TpgnPictureView background(nullptr);
                            background.SetName(QStringLiteral("_pagebackground"));
                            background.SetColor(page->Color());
                            if (page->Frame() && background.Frame())
                                background.Frame()->Assign(page->Frame());
                            background.SetPicture(page->BackPicture());
                            background.SetStretched(true);
                            background.SetKeepAspectRatio(false);
                            background.SetBounds(0, 0,
                                                 (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * pg01cm,
                                                 (page->PaperHeight() - page->TopMargin() - page->BottomMargin()) * pg01cm);
                            Filter->ExportObject(&background);
                        }
                        // The list is copied, so objects exported during the loop are read from a
                        // fixed list.
                        const std::vector<TpgnComponent*> bands = page->Objects();
                        for (TpgnComponent* obj : bands) {
                            auto* band = dynamic_cast<TpgnBand*>(obj);
                            // Page headers are kept only on the store's first page and footers
                            // only on its last. The last page is count-1 of the store, whatever
                            // the list names.
                            if (band && Filter->SuppressPageHeadersFooters() &&
                                ((dynamic_cast<TpgnPageHeader*>(band) && i != 0) ||
                                 (dynamic_cast<TpgnPageFooter*>(band) && i != count - 1)))
                                continue;
                            ExportObject(*Filter, report, obj, count, scratch);
                            if (band) {
                                const std::vector<TpgnComponent*> children = band->Objects();
                                for (TpgnComponent* child : children)
                                    ExportObject(*Filter, report, child, count, scratch);
                            }
                        }
                        Filter->FinishPage(page, i);
                        // With a preview the page's shift is undone, so the preview draws it as
                        // before; without one, the printed pages are released instead.
                        if (report && report->Preview()) {
                            page->SetLeft(0);
                            page->SetTop(0);
                        } else {
                            ReleasePrintedPages();
                        }
                    }
                } catch (...) {
                    // Progress is closed and the filter finished on any exception before it is
                    // passed on, so the output is ended even on a cancel.
                    if (progress)
                        report->InternalOnProgressStop(ptExporting);
                    Filter->Finish();
                    throw;
                }
                if (progress)
                    report->InternalOnProgressStop(ptExporting);
                Filter->Finish();
            }
        } catch (...) {
            // The after-print event fires whether export ends normally or by an exception.
            if (dotMatrix && report && report->OnAfterPrintReport())
                report->OnAfterPrintReport()(report);
            throw;
        }
        if (dotMatrix && report && report->OnAfterPrintReport())
            report->OnAfterPrintReport()(report);
    } catch (const EExportTerminated&) {
    } catch (const std::exception& e) {
        // Other standard exceptions add their message to the report's errors. The error handler
        // then gets the whole error list, and exceptions that are not std::exception are not
        // caught here.
        result = false;
        if (report) {
            const auto* ex = dynamic_cast<const rtl::Exception*>(&e);
            report->Errors().Add(ex ? ex->message() : QString::fromUtf8(e.what()));
            pgnCommonErrorHandler(report, pgnResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                                              report->Errors().Text());
        }
    }
    return result;
}
