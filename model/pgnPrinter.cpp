#include "model/pgnPrinter.h"

#include "model/pgnRes.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QMutex>

#include <cmath>
#include <cstdint>

// clang-format off
const std::array<TPaperInfo, PAPERCOUNT> PaperTable = {{
    {1, "", 2159, 2794},  {2, "", 2159, 2794},  {3, "", 2794, 4318},  {4, "", 4318, 2794},
    {5, "", 2159, 3556},  {6, "", 1397, 2159},  {7, "", 1842, 2667},  {8, "", 2970, 4200},
    {9, "", 2100, 2970},  {10, "", 2100, 2970}, {11, "", 1480, 2100}, {12, "", 2500, 3540},
    {13, "", 1820, 2570}, {14, "", 2159, 3302}, {15, "", 2150, 2750}, {16, "", 2540, 3556},
    {17, "", 2794, 4318}, {18, "", 2159, 2794}, {19, "", 984, 2254},  {20, "", 1048, 2413},
    {21, "", 1143, 2635}, {22, "", 1207, 2794}, {23, "", 1270, 2921}, {24, "", 4318, 5588},
    {25, "", 5588, 8636}, {26, "", 8636, 11176}, {27, "", 1100, 2200}, {28, "", 1620, 2290},
    {29, "", 3240, 4580}, {30, "", 2290, 3240}, {31, "", 1140, 1620}, {32, "", 1140, 2290},
    {33, "", 2500, 3530}, {34, "", 1760, 2500}, {35, "", 1760, 1250}, {36, "", 1100, 2300},
    {37, "", 984, 1905},  {38, "", 920, 1651},  {39, "", 3778, 2794}, {40, "", 2159, 3048},
    {41, "", 2159, 3302}, {42, "", 2500, 3530}, {43, "", 1000, 1480}, {44, "", 2286, 2794},
    {45, "", 2540, 2794}, {46, "", 3810, 2794}, {47, "", 2200, 2200}, {50, "", 2355, 3048},
    {51, "", 2355, 3810}, {52, "", 2969, 4572}, {53, "", 2354, 3223}, {54, "", 2101, 2794},
    {55, "", 2100, 2970}, {56, "", 2355, 3048}, {57, "", 2270, 3560}, {58, "", 3050, 4870},
    {59, "", 2159, 3223}, {60, "", 2100, 3300}, {61, "", 1480, 2100}, {62, "", 1820, 2570},
    {63, "", 3220, 4450}, {64, "", 1740, 2350}, {65, "", 2010, 2760}, {66, "", 4200, 5940},
    {67, "", 2970, 4200}, {68, "", 3220, 4450},
}};
// clang-format on

namespace {

// Bins and Papers carry their numbers in the list's object slot.
void* numberAsObject(int Number)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(Number));
}

int indexOfNumber(const rtl::StringList& List, int Number)
{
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
    return List.Count() > 0 ? TpgnCustomPrinter::NumberOf(List, 0) : -1;
}

} // namespace

bool pgnGetPaperDimensions(int PaperSize, double& Width, double& Height)
{
    for (const TPaperInfo& p : PaperTable)
        if (p.Typ == PaperSize) {
            Width = p.X / 10.0;
            Height = p.Y / 10.0;
            return true;
        }
    return false;
}

int pgnPaperOfSize(double Width, double Height)
{
    for (const TPaperInfo& p : PaperTable)
        if (std::abs(p.X / 10.0 - Width) < 0.5 && std::abs(p.Y / 10.0 - Height) < 0.5)
            return p.Typ;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TpgnCustomPrinter

TpgnCustomPrinter::TpgnCustomPrinter(const QString& AName, const QString& APort) : FName(AName), FPort(APort)
{
    pgnResInitialize();
    FBins.AddObject(pgnResources().Get(QStringLiteral("prDefault")), numberAsObject(pgnDefaultBin));
    FPapers.AddObject(pgnResources().Get(QStringLiteral("prCustom")), numberAsObject(pgnCustomPaper));
}

TpgnCustomPrinter::~TpgnCustomPrinter() = default;

bool TpgnCustomPrinter::ShowPrintDialog()
{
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

void TpgnCustomPrinter::StorePaper(int APaperSize, double APaperWidth, double APaperHeight,
                                   TPrinterOrientation AOrientation)
{
    double w = APaperWidth;
    double h = APaperHeight;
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
    if (FInitialized)
        return;
    FDPI = QPoint(600, 600);
    FDefPaper = 9;
    FDefOrientation = poPortrait;
    FDefPaperWidth = 210;
    FDefPaperHeight = 297;
    for (const TPaperInfo& p : PaperTable)
        AddPaper(QString::fromLatin1(p.Name), p.Typ);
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
    FLeftMargin = 5;
    FTopMargin = 5;
    FRightMargin = 5;
    FBottomMargin = 5;
}

void TpgnVirtualPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                        TPrinterOrientation AOrientation, int ABin, int, int)
{
    SetViewParams(APaperSize, APaperWidth, APaperHeight, AOrientation);
    FBin = ABin;
}

// ---------------------------------------------------------------------------------------------
// TpgnCustomPrinters

TpgnCustomPrinters::TpgnCustomPrinters()
{
    pgnResInitialize();
}

TpgnCustomPrinters::~TpgnCustomPrinters()
{
    Clear();
}

void TpgnCustomPrinters::Fill()
{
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
        SetPrinterIndex(0);
    } else {
        FHasPhysicalPrinters = true;
        SetPrinterIndex(-1);
    }
}

QString TpgnCustomPrinters::GetDefaultPrinter()
{
    return QString();
}

void TpgnCustomPrinters::FillPrinters() {}

void TpgnCustomPrinters::AddPrinter(std::unique_ptr<TpgnCustomPrinter> APrinter)
{
    if (!APrinter)
        return;
    FPrinters.Add(APrinter->Name());
    FPrinterList.push_back(std::move(APrinter));
}

int TpgnCustomPrinters::IndexOf(const QString& AName) const
{
    for (std::size_t i = 0; i < FPrinterList.size(); ++i)
        if (FPrinterList[i]->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TpgnCustomPrinter* TpgnCustomPrinters::GetItem(int Index) const
{
    if (Index < 0)
        return nullptr;
    if (Index >= static_cast<int>(FPrinterList.size()))
        throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FPrinterList[static_cast<std::size_t>(Index)].get();
}

TpgnCustomPrinter* TpgnCustomPrinters::GetCurrentPrinter() const
{
    return FPrinterIndex >= 0 && FPrinterIndex < static_cast<int>(FPrinterList.size())
               ? FPrinterList[static_cast<std::size_t>(FPrinterIndex)].get()
               : nullptr;
}

void TpgnCustomPrinters::SetPrinterIndex(int Value)
{
    const int count = static_cast<int>(FPrinterList.size());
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
    freedWithApplication() = false;
    printersSlot().reset();
}

void watchApplication()
{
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
        slot = ActualpgnPrinterClass()();
    }
    return *slot;
}

std::unique_ptr<TpgnCustomPrinters> pgnReplacePrinters(std::unique_ptr<TpgnCustomPrinters> Value)
{
    const QMutexLocker locker(&printersLock());
    if (Value)
        watchApplication();
    std::unique_ptr<TpgnCustomPrinters> old = std::move(printersSlot());
    printersSlot() = std::move(Value);
    return old;
}
