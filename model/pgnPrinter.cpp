/*
 * Holds a table of numbered paper formats with sizes stored at ten times their millimetre values,
 * and the lookups that turn a number or a size into a table row. TpgnCustomPrinter keeps lists of
 * bins and papers, each carrying its number in the list's object slot, plus sizes for custom
 * papers keyed by list index and the current paper settings. TpgnVirtualPrinter fills itself once
 * from the table at 600 dpi. TpgnCustomPrinters fills its printer list once, falls back to the
 * virtual printer when no printer is found, and selects a printer. pgnPrinters makes the
 * process-wide list lazily under a mutex and frees it when the application object goes.
 */
#include "model/pgnPrinter.h"

#include "model/pgnRes.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QMutex>

#include <cmath>
#include <cstdint>

// clang-format off
const std::array<TPaperInfo, PAPERCOUNT> PaperTable = {{
    {1, "Letter", 2159, 2794}, {2, "Letter Small", 2159, 2794},
    {3, "Tabloid", 2794, 4318}, {4, "Ledger", 4318, 2794},
    {5, "Legal", 2159, 3556}, {6, "Statement", 1397, 2159},
    {7, "Executive", 1842, 2667}, {8, "A3", 2970, 4200},
    {9, "A4", 2100, 2970}, {10, "A4 Small", 2100, 2970},
    {11, "A5", 1480, 2100}, {12, "B4 (JIS)", 2500, 3540},
    {13, "B5 (JIS)", 1820, 2570}, {14, "Folio", 2159, 3302},
    {15, "Quarto", 2150, 2750}, {16, "10x14", 2540, 3556},
    {17, "11x17", 2794, 4318}, {18, "Note", 2159, 2794},
    {19, "Envelope #9", 984, 2254}, {20, "Envelope #10", 1048, 2413},
    {21, "Envelope #11", 1143, 2635}, {22, "Envelope #12", 1207, 2794},
    {23, "Envelope #14", 1270, 2921}, {24, "C size sheet", 4318, 5588},
    {25, "D size sheet", 5588, 8636}, {26, "E size sheet", 8636, 11176},
    {27, "Envelope DL", 1100, 2200}, {28, "Envelope C5", 1620, 2290},
    {29, "Envelope C3", 3240, 4580}, {30, "Envelope C4", 2290, 3240},
    {31, "Envelope C6", 1140, 1620}, {32, "Envelope C65", 1140, 2290},
    {33, "Envelope B4", 2500, 3530}, {34, "Envelope B5", 1760, 2500},
    {35, "Envelope B6", 1760, 1250}, {36, "Envelope Italy", 1100, 2300},
    {37, "Envelope Monarch", 984, 1905}, {38, "6 3/4 Envelope", 920, 1651},
    {39, "US Std Fanfold", 3778, 2794}, {40, "German Std Fanfold", 2159, 3048},
    {41, "German Legal Fanfold", 2159, 3302}, {42, "B4 (ISO)", 2500, 3530},
    {43, "Japanese Postcard", 1000, 1480}, {44, "9x11", 2286, 2794},
    {45, "10x11", 2540, 2794}, {46, "15x11", 3810, 2794},
    {47, "Envelope Invite", 2200, 2200}, {50, "Letter Extra", 2355, 3048},
    {51, "Legal Extra", 2355, 3810}, {52, "Tabloid Extra", 2969, 4572},
    {53, "A4 Extra", 2354, 3223}, {54, "Letter Transverse", 2101, 2794},
    {55, "A4 Transverse", 2100, 2970}, {56, "Letter Extra Transverse", 2355, 3048},
    {57, "Super A", 2270, 3560}, {58, "Super B", 3050, 4870},
    {59, "Letter Plus", 2159, 3223}, {60, "A4 Plus", 2100, 3300},
    {61, "A5 Transverse", 1480, 2100}, {62, "B5 (JIS) Transverse", 1820, 2570},
    {63, "A3 Extra", 3220, 4450}, {64, "A5 Extra", 1740, 2350},
    {65, "B5 (ISO) Extra", 2010, 2760}, {66, "A2", 4200, 5940},
    {67, "A3 Transverse", 2970, 4200}, {68, "A3 Extra Transverse", 3220, 4450},
}};
// clang-format on

namespace {

// Bins and Papers carry their numbers in the list's object slot.
void* numberAsObject(int Number)
{
    // Widens through intptr_t so the int fits a pointer; NumberOf narrows it back, so negative
    // numbers such as -1 survive the round trip.
    return reinterpret_cast<void*>(static_cast<intptr_t>(Number));
}

int indexOfNumber(const rtl::StringList& List, int Number)
{
    // Linear search; with duplicate numbers the first entry wins.
    for (int i = 0; i < List.Count(); ++i)
        if (TpgnCustomPrinter::NumberOf(List, i) == Number)
            return i;
    return -1;
}

int numberOfName(const rtl::StringList& List, const QString& Name)
{
    for (int i = 0; i < List.Count(); ++i)
        if (List.Strings(i) == Name)
            return TpgnCustomPrinter::NumberOf(List, i);
    // An unknown name falls back to the first entry's number, which is the default bin or the
    // custom paper the constructor adds first; -1 only for an empty list.
    return List.Count() > 0 ? TpgnCustomPrinter::NumberOf(List, 0) : -1;
}

} // namespace

bool pgnGetPaperDimensions(int PaperSize, double& Width, double& Height)
{
    for (const TPaperInfo& p : PaperTable)
        if (p.Typ == PaperSize) {
            // Table values are ten times the result, so A4's 2100 x 2970 give 210 x 297, the same
            // defaults Init uses.
            Width = p.X / 10.0;
            Height = p.Y / 10.0;
            return true;
        }
    return false;
}

QString pgnPaperName(int PaperSize)
{
    for (const TPaperInfo& p : PaperTable)
        if (p.Typ == PaperSize)
            return QString::fromLatin1(p.Name);
    // An unknown number gives an empty name.
    return QString();
}

int pgnPaperOfSize(double Width, double Height)
{
    // Allows half a unit in each direction without swapping sides, and table order decides ties:
    // 215.9 x 279.4 gives 1 (Letter) before 2 and 18. A landscape 297 x 210 matches no row and
    // gives -1.
    for (const TPaperInfo& p : PaperTable)
        if (std::abs(p.X / 10.0 - Width) < 0.5 && std::abs(p.Y / 10.0 - Height) < 0.5)
            return p.Typ;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TpgnCustomPrinter

TpgnCustomPrinter::TpgnCustomPrinter(const QString& AName, const QString& APort) : FName(AName), FPort(APort)
{
    // Resources must be ready before the two strings below are read.
    pgnResInitialize();
    // These entries sit at index 0 and are the fallback numberOfName returns for unknown names.
    FBins.AddObject(pgnResources().Get(QStringLiteral("prDefault")), numberAsObject(pgnDefaultBin));
    FPapers.AddObject(pgnResources().Get(QStringLiteral("prCustom")), numberAsObject(pgnCustomPaper));
}

TpgnCustomPrinter::~TpgnCustomPrinter() = default;

bool TpgnCustomPrinter::ShowPrintDialog()
{
    // The base class cannot show a dialog; each concrete printer must override this.
    throw rtl::Exception(QStringLiteral("Abstract Error"), QStringLiteral("EAbstractError"));
}

int TpgnCustomPrinter::NumberOf(const rtl::StringList& List, int Index)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(List.Objects(Index)));
}

int TpgnCustomPrinter::BinIndex(int ABin) const
{
    return indexOfNumber(FBins, ABin);
}

int TpgnCustomPrinter::PaperIndex(int APaper) const
{
    return indexOfNumber(FPapers, APaper);
}

int TpgnCustomPrinter::BinNameToNumber(const QString& ABin) const
{
    return numberOfName(FBins, ABin);
}

int TpgnCustomPrinter::PaperNameToNumber(const QString& APaper) const
{
    return numberOfName(FPapers, APaper);
}

void TpgnCustomPrinter::AddPaper(const QString& AName, int ANumber)
{
    FPapers.AddObject(AName, numberAsObject(ANumber));
}

void TpgnCustomPrinter::AddCustomPaper(const QString& AName, double AWidth, double AHeight)
{
    // The key is the list index the next line's AddPaper gives this paper, so it is taken before
    // adding. PaperSizeAt later finds the size by that index.
    FCustomPaperSizes[FPapers.Count()] = QSizeF(AWidth, AHeight);
    AddPaper(AName, pgnCustomPaper);
}

bool TpgnCustomPrinter::PaperSizeAt(int Index, double& Width, double& Height) const
{
    // Out-of-range indexes return false and leave Width and Height untouched.
    if (Index < 0 || Index >= FPapers.Count())
        return false;
    const int number = NumberOf(FPapers, Index);
    // Numbered papers take their size from the table. Custom entries need a stored size, so the
    // constructor's own custom entry returns false.
    if (number != pgnCustomPaper)
        return pgnGetPaperDimensions(number, Width, Height);
    const auto own = FCustomPaperSizes.find(Index);
    if (own == FCustomPaperSizes.end())
        return false;
    Width = own->second.width();
    Height = own->second.height();
    return true;
}

void TpgnCustomPrinter::StorePaper(int APaperSize, double APaperWidth, double APaperHeight,
                                   TPrinterOrientation AOrientation)
{
    double w = APaperWidth;
    double h = APaperHeight;
    // A known paper number ignores the given sizes and takes the table's, swapped for landscape:
    // paper 9 in landscape stores 297 x 210. An unknown number is stored as custom with the given
    // sizes and no swap, because a failed lookup leaves w and h as passed.
    if (APaperSize != pgnCustomPaper && pgnGetPaperDimensions(APaperSize, w, h)) {
        if (AOrientation == poLandscape)
            std::swap(w, h);
    } else
        APaperSize = pgnCustomPaper;
    FPaper = APaperSize;
    FPaperWidth = w;
    FPaperHeight = h;
    FOrientation = AOrientation;
}

// ---------------------------------------------------------------------------------------------
// TpgnVirtualPrinter

void TpgnVirtualPrinter::Init()
{
    // SetPrinterIndex calls Init on every selection; this guard makes later calls do nothing.
    if (FInitialized)
        return;
    // Paper 9 is the A4 row, whose table size matches the 210 x 297 defaults below.
    FDPI = QPoint(600, 600);
    FDefPaper = 9;
    FDefOrientation = poPortrait;
    FDefPaperWidth = 210;
    FDefPaperHeight = 297;
    // Table rows come after the constructor's custom entry, so list index i holds table row i - 1.
    for (const TPaperInfo& p : PaperTable)
        AddPaper(QString::fromLatin1(p.Name), p.Typ);
    // -1 leaves bin and duplex unset.
    FBin = -1;
    FDuplex = -1;
    // Pages made before anything is printed are laid out on the default paper.
    SetViewParams(FDefPaper, FDefPaperWidth, FDefPaperHeight, FDefOrientation);
    FInitialized = true;
}

void TpgnVirtualPrinter::SetViewParams(int APaperSize, double APaperWidth, double APaperHeight,
                                       TPrinterOrientation AOrientation)
{
    StorePaper(APaperSize, APaperWidth, APaperHeight, AOrientation);
    // Every call resets all four margins to 5, whatever the paper.
    FLeftMargin = 5;
    FTopMargin = 5;
    FRightMargin = 5;
    FBottomMargin = 5;
}

void TpgnVirtualPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                        TPrinterOrientation AOrientation, int ABin, int, int)
{
    // The two trailing ints are ignored; only the paper settings and the bin are kept.
    SetViewParams(APaperSize, APaperWidth, APaperHeight, AOrientation);
    FBin = ABin;
}

// ---------------------------------------------------------------------------------------------
// TpgnCustomPrinters

TpgnCustomPrinters::TpgnCustomPrinters()
{
    // Fill reads a resource string for the virtual printer's name.
    pgnResInitialize();
}

TpgnCustomPrinters::~TpgnCustomPrinters()
{
    Clear();
}

void TpgnCustomPrinters::Fill()
{
    // The flag is set before enumerating, so a failed or empty fill is never retried.
    if (FFilled)
        return;
    FFilled = true;
    try {
        FillPrinters();
    } catch (...) {
        // A failing enumeration leaves whatever it added; without any printer the virtual one
        // follows, so that pages can still be laid out.
    }
    if (FPrinterList.empty()) {
        AddPrinter(
            std::make_unique<TpgnVirtualPrinter>(pgnResources().Get(QStringLiteral("prVirtual")), QString()));
        FHasPhysicalPrinters = false;
        // The fallback printer is selected directly. With real printers, -1 asks SetPrinterIndex
        // for the default printer.
        SetPrinterIndex(0);
    } else {
        FHasPhysicalPrinters = true;
        SetPrinterIndex(-1);
    }
}

QString TpgnCustomPrinters::GetDefaultPrinter()
{
    // Unless a printer has an empty name, this finds nothing and SetPrinterIndex picks the first
    // printer.
    return QString();
}

// The base enumerates nothing, so Fill ends with only the virtual printer.
void TpgnCustomPrinters::FillPrinters() {}

void TpgnCustomPrinters::AddPrinter(std::unique_ptr<TpgnCustomPrinter> APrinter)
{
    // Null is ignored. Names in FPrinters stay in the same order as FPrinterList.
    if (!APrinter)
        return;
    FPrinters.Add(APrinter->Name());
    FPrinterList.push_back(std::move(APrinter));
}

int TpgnCustomPrinters::IndexOf(const QString& AName) const
{
    // Names compare without case; the first match wins.
    for (std::size_t i = 0; i < FPrinterList.size(); ++i)
        if (FPrinterList[i]->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TpgnCustomPrinter* TpgnCustomPrinters::GetItem(int Index) const
{
    // Negative indexes give nullptr, but indexes past the end throw.
    if (Index < 0)
        return nullptr;
    if (Index >= static_cast<int>(FPrinterList.size()))
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FPrinterList[static_cast<std::size_t>(Index)].get();
}

TpgnCustomPrinter* TpgnCustomPrinters::GetCurrentPrinter() const
{
    // Gives nullptr when nothing is selected.
    return FPrinterIndex >= 0 && FPrinterIndex < static_cast<int>(FPrinterList.size())
               ? FPrinterList[static_cast<std::size_t>(FPrinterIndex)].get()
               : nullptr;
}

void TpgnCustomPrinters::SetPrinterIndex(int Value)
{
    const int count = static_cast<int>(FPrinterList.size());
    // -1 means the default printer. On an empty list it stays -1 and no printer is initialised;
    // other out-of-range values throw.
    if (Value == -1) {
        Value = IndexOf(GetDefaultPrinter());
        // A default printer that is not listed leaves the first one selected, as filling does.
        if (Value == -1 && count > 0)
            Value = 0;
    } else if (Value < 0 || Value >= count)
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Value));
    FPrinterIndex = Value;
    if (FPrinterIndex != -1)
        FPrinterList[static_cast<std::size_t>(FPrinterIndex)]->Init();
}

void TpgnCustomPrinters::Clear()
{
    // Destroys every printer, so pointers from GetItem or GetCurrentPrinter no longer point at
    // live printers.
    FPrinterList.clear();
    FPrinters.Clear();
    FPrinterIndex = -1;
}

// ---------------------------------------------------------------------------------------------
// The process-wide list

namespace {

// Guards making and replacing the list; using it stays the main thread's business.
QMutex& printersLock()
{
    static QMutex lock;
    return lock;
}

std::unique_ptr<TpgnCustomPrinters>& printersSlot()
{
    static std::unique_ptr<TpgnCustomPrinters> slot;
    return slot;
}

bool& freedWithApplication()
{
    static bool registered = false;
    return registered;
}

// Printers hold platform objects that must go before the application object does. Qt forgets a
// post routine once it has run, so a later application object gets it again.
void freePrinters()
{
    const QMutexLocker locker(&printersLock());
    // Cleared so that a later application object registers the routine again.
    freedWithApplication() = false;
    printersSlot().reset();
}

void watchApplication()
{
    // Without an application object nothing is registered. Registration is tried only when the
    // list is made or replaced, so a list made earlier is not picked up by a later application.
    if (QCoreApplication::instance() && !freedWithApplication()) {
        freedWithApplication() = true;
        qAddPostRoutine(freePrinters);
    }
}

} // namespace

TpgnCustomPrinters& pgnPrinters()
{
    const QMutexLocker locker(&printersLock());
    std::unique_ptr<TpgnCustomPrinters>& slot = printersSlot();
    if (!slot) {
        watchApplication();
        // Made on first use, under the lock, by the installed printer class's factory.
        slot = ActualpgnPrinterClass()();
    }
    // The reference stays valid until pgnReplacePrinters or the post routine removes this list.
    return *slot;
}

std::unique_ptr<TpgnCustomPrinters> pgnReplacePrinters(std::unique_ptr<TpgnCustomPrinters> Value)
{
    const QMutexLocker locker(&printersLock());
    // A null Value empties the slot, so the next pgnPrinters call makes a fresh list.
    if (Value)
        watchApplication();
    // The old list goes to the caller rather than being destroyed, so the caller decides when it
    // is freed.
    std::unique_ptr<TpgnCustomPrinters> old = std::move(printersSlot());
    printersSlot() = std::move(Value);
    return old;
}
