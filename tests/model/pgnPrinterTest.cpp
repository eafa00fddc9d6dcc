/*
 * Checks the printer model: the 66-row paper table and its lookups, the device-less virtual
 * printer, printer lists, the Qt printer writing PDF, and how a device's or queue's papers map to
 * table rows. Lists are built with pgnCreatePrinters from an enumeration or device list plus a
 * default name, and selecting an index initialises that printer. PDF tests create a printer, call
 * Init, then BeginDoc, BeginPage, EndPage and EndDoc in that order, and read the file back with
 * pdfinfo. SetPrintParams before BeginPage sets that page's paper, and ScopedPrinters swaps the
 * list behind pgnPrinters() for a scope.
 */
#include "model/pgnPrinter.h"

#include "model/pgnPrinterQt.h"
#include "platform/Canvas.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/QueuePapers.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

using modeltest::pdfPrinter;
using modeltest::TStandInPrinters;
using testsupport::raised;

namespace {

// ---------------------------------------------------------------------------------------------
// Paper table

TEST(PaperTableTest, HoldsTheSixtySixStandardSizes)
{
    // Number, name, width and height in tenths of a millimetre, in the order of the table.
    const std::vector<std::tuple<int, const char*, int, int>> expected = {
        {1, "Letter", 2159, 2794},         {2, "Letter Small", 2159, 2794},
        {3, "Tabloid", 2794, 4318},        {4, "Ledger", 4318, 2794},
        {5, "Legal", 2159, 3556},          {6, "Statement", 1397, 2159},
        {7, "Executive", 1842, 2667},      {8, "A3", 2970, 4200},
        {9, "A4", 2100, 2970},             {10, "A4 Small", 2100, 2970},
        {11, "A5", 1480, 2100},            {12, "B4 (JIS)", 2500, 3540},
        {13, "B5 (JIS)", 1820, 2570},      {14, "Folio", 2159, 3302},
        {15, "Quarto", 2150, 2750},        {16, "10x14", 2540, 3556},
        {17, "11x17", 2794, 4318},         {18, "Note", 2159, 2794},
        {19, "Envelope #9", 984, 2254},    {20, "Envelope #10", 1048, 2413},
        {21, "Envelope #11", 1143, 2635},  {22, "Envelope #12", 1207, 2794},
        {23, "Envelope #14", 1270, 2921},  {24, "C size sheet", 4318, 5588},
        {25, "D size sheet", 5588, 8636},  {26, "E size sheet", 8636, 11176},
        {27, "Envelope DL", 1100, 2200},   {28, "Envelope C5", 1620, 2290},
        {29, "Envelope C3", 3240, 4580},   {30, "Envelope C4", 2290, 3240},
        {31, "Envelope C6", 1140, 1620},   {32, "Envelope C65", 1140, 2290},
        {33, "Envelope B4", 2500, 3530},   {34, "Envelope B5", 1760, 2500},
        {35, "Envelope B6", 1760, 1250},   {36, "Envelope Italy", 1100, 2300},
        {37, "Envelope Monarch", 984, 1905}, {38, "6 3/4 Envelope", 920, 1651},
        {39, "US Std Fanfold", 3778, 2794}, {40, "German Std Fanfold", 2159, 3048},
        {41, "German Legal Fanfold", 2159, 3302}, {42, "B4 (ISO)", 2500, 3530},
        {43, "Japanese Postcard", 1000, 1480}, {44, "9x11", 2286, 2794},
        {45, "10x11", 2540, 2794},         {46, "15x11", 3810, 2794},
        {47, "Envelope Invite", 2200, 2200}, {50, "Letter Extra", 2355, 3048},
        {51, "Legal Extra", 2355, 3810},   {52, "Tabloid Extra", 2969, 4572},
        {53, "A4 Extra", 2354, 3223},      {54, "Letter Transverse", 2101, 2794},
        {55, "A4 Transverse", 2100, 2970}, {56, "Letter Extra Transverse", 2355, 3048},
        {57, "Super A", 2270, 3560},       {58, "Super B", 3050, 4870},
        {59, "Letter Plus", 2159, 3223},   {60, "A4 Plus", 2100, 3300},
        {61, "A5 Transverse", 1480, 2100}, {62, "B5 (JIS) Transverse", 1820, 2570},
        {63, "A3 Extra", 3220, 4450},      {64, "A5 Extra", 1740, 2350},
        {65, "B5 (ISO) Extra", 2010, 2760}, {66, "A2", 4200, 5940},
        {67, "A3 Transverse", 2970, 4200}, {68, "A3 Extra Transverse", 3220, 4450},
    };
    // Guards the count so that indexing expected below stays in range.
    ASSERT_EQ(expected.size(), 66u);

    int rows = 0;
    std::set<int> numbers;
    for (const TPaperInfo& p : PaperTable) {
        // Stops before reading past expected if the table had more rows than 66.
        ASSERT_LT(rows, 66);
        const auto& [typ, name, x, y] = expected[static_cast<std::size_t>(rows)];
        // Sizes are in tenths of a millimetre as stored, unturned: Ledger is wider than high, and
        // so is Envelope B6.
        EXPECT_EQ(std::make_tuple(p.Typ, p.X, p.Y), std::make_tuple(typ, x, y)) << "row " << rows;
        EXPECT_STREQ(p.Name, name) << "row " << rows;
        // pgnPaperName gives the same name as the table row for each number.
        EXPECT_EQ(pgnPaperName(p.Typ), QLatin1String(name));
        numbers.insert(p.Typ);
        ++rows;
    }
    EXPECT_EQ(rows, 66);
    // 66 distinct numbers across 66 rows means no number repeats. The table jumps from 47 to 50,
    // so 48 and 49 are absent, and 256, the custom size, is not a row either.
    EXPECT_EQ(numbers.size(), 66u);
    EXPECT_EQ(numbers.count(48) + numbers.count(49) + numbers.count(256), 0u);
    for (int absent : {0, 48, 49, 256})
        EXPECT_EQ(pgnPaperName(absent), QString()) << absent;
}

// Converts tenths to millimetres, so Letter's 2159 x 2794 becomes 215.9 x 279.4 and row 35 keeps
// its turned 176 x 125. An unknown number returns false and leaves both outputs as they were.
TEST(PaperTableTest, DimensionsInMillimetresOrFalseLeavingTheValues)
{
    struct Case
    {
        int Number;
        bool Found;
        double Width, Height;
    };
    const Case cases[] = {
        {9, true, 210, 297},  {1, true, 215.9, 279.4}, {26, true, 863.6, 1117.6}, {35, true, 176, 125},
        {68, true, 322, 445}, {48, false, -1, -2},     {49, false, -1, -2},       {256, false, -1, -2},
        {0, false, -1, -2},   {-9, false, -1, -2},     {69, false, -1, -2},
    };
    for (const Case& c : cases) {
        // Sentinels that show the outputs were not touched for unknown numbers.
        double w = -1, h = -2;
        EXPECT_EQ(pgnGetPaperDimensions(c.Number, w, h), c.Found) << c.Number;
        EXPECT_DOUBLE_EQ(w, c.Width) << c.Number;
        EXPECT_DOUBLE_EQ(h, c.Height) << c.Number;
    }
}

// ---------------------------------------------------------------------------------------------
// Virtual printer

TEST(VirtualPrinterTest, FreshPrinterKnowsTheDefaultBinAndTheCustomPaperOnly)
{
    // Before Init the printer holds one bin, "Default" with number 7, and one paper, "Custom" with
    // number 256. NumberOf reads the number stored with a list entry.
    TpgnVirtualPrinter p(QStringLiteral("Virtual"), QStringLiteral("port"));
    EXPECT_EQ(p.Name(), QStringLiteral("Virtual"));
    EXPECT_EQ(p.Port(), QStringLiteral("port"));
    EXPECT_FALSE(p.Initialized());
    ASSERT_EQ(p.Bins().Count(), 1);
    EXPECT_EQ(p.Bins().Strings(0), QStringLiteral("Default"));
    EXPECT_EQ(TpgnCustomPrinter::NumberOf(p.Bins(), 0), 7);
    ASSERT_EQ(p.Papers().Count(), 1);
    EXPECT_EQ(p.Papers().Strings(0), QStringLiteral("Custom"));
    EXPECT_EQ(TpgnCustomPrinter::NumberOf(p.Papers(), 0), 256);

    // The Index lookups map a number to its list position, and -1 when absent.
    EXPECT_EQ(p.BinIndex(7), 0);
    EXPECT_EQ(p.BinIndex(1), -1);
    EXPECT_EQ(p.PaperIndex(256), 0);
    EXPECT_EQ(p.PaperIndex(9), -1);
    // An unknown bin name gives the default bin's number 7. Paper names match without regard to
    // case, and an unknown paper name gives 256.
    EXPECT_EQ(p.BinNameToNumber(QStringLiteral("Default")), 7);
    EXPECT_EQ(p.BinNameToNumber(QStringLiteral("Tray 9")), 7);
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("Custom")), 256);
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("custom")), 256);
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("Letter / ANSI A")), 256);
}

TEST(VirtualPrinterTest, InitGivesSixHundredDpiEveryPaperAndAFourPortraitWithFiveMillimetreMargins)
{
    TpgnVirtualPrinter p(QStringLiteral("Virtual"), QString());
    p.Init();
    EXPECT_TRUE(p.Initialized());
    EXPECT_EQ(p.DPI(), QPoint(600, 600));
    EXPECT_EQ(p.DefPaper(), 9);
    EXPECT_EQ(p.DefOrientation(), poPortrait);
    EXPECT_EQ(p.DefPaperWidth(), 210);
    EXPECT_EQ(p.DefPaperHeight(), 297);
    EXPECT_EQ(p.Paper(), 9);
    EXPECT_EQ(p.Orientation(), poPortrait);
    EXPECT_EQ(p.PaperWidth(), 210);
    EXPECT_EQ(p.PaperHeight(), 297);
    EXPECT_EQ(std::make_tuple(p.LeftMargin(), p.TopMargin(), p.RightMargin(), p.BottomMargin()),
              std::make_tuple(5.0, 5.0, 5.0, 5.0));
    // The virtual printer has no bin or duplex setting, so both read -1.
    EXPECT_EQ(p.Bin(), -1);
    EXPECT_EQ(p.Duplex(), -1);

    // The custom size first, then the table in its order, with its names.
    ASSERT_EQ(p.Papers().Count(), 67);
    for (int i = 0; i < 66; ++i) {
        EXPECT_EQ(TpgnCustomPrinter::NumberOf(p.Papers(), i + 1),
                  PaperTable[static_cast<std::size_t>(i)].Typ);
        EXPECT_EQ(p.Papers().Strings(i + 1), QLatin1String(PaperTable[static_cast<std::size_t>(i)].Name));
    }
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("Letter")), 1);
    // Positions follow rows, not numbers. A4, number 9, is at 9. Letter Extra, number 50, is at
    // 48, because 48 and 49 are missing. Number 48 itself is not found.
    EXPECT_EQ(p.PaperIndex(9), 9);
    EXPECT_EQ(p.PaperIndex(50), 48);
    EXPECT_EQ(p.PaperIndex(48), -1);

    // Once only.
    p.Init();
    EXPECT_EQ(p.Papers().Count(), 67);
}

// A table paper takes its table size and ignores the given width and height. Landscape swaps them:
// A4 becomes 297 x 210, and Ledger's stored 431.8 x 279.4 becomes 279.4 x 431.8. Number 256 keeps
// the given size whichever way up. A number not in the table, such as 48 or 0, becomes 256 with
// the given size. The 5 mm margins never change.
TEST(VirtualPrinterTest, ViewParamsTakeTheTableSizeTurnedForLandscapeOrBecomeCustom)
{
    struct Case
    {
        int Paper;
        double Width, Height;
        TPrinterOrientation Orientation;
        int ExpectedPaper;
        double ExpectedWidth, ExpectedHeight;
    };
    const Case cases[] = {
        {9, 0, 0, poLandscape, 9, 297, 210},       {9, 0, 0, poPortrait, 9, 210, 297},
        {9, 100, 100, poPortrait, 9, 210, 297},    {4, 0, 0, poPortrait, 4, 431.8, 279.4},
        {4, 0, 0, poLandscape, 4, 279.4, 431.8},   {256, 100, 50, poPortrait, 256, 100, 50},
        {256, 100, 50, poLandscape, 256, 100, 50}, {48, 120, 80, poPortrait, 256, 120, 80},
        {0, 30, 40, poLandscape, 256, 30, 40},
    };
    for (const Case& c : cases) {
        TpgnVirtualPrinter p(QStringLiteral("Virtual"), QString());
        p.Init();
        p.SetViewParams(c.Paper, c.Width, c.Height, c.Orientation);
        EXPECT_EQ(p.Paper(), c.ExpectedPaper) << c.Paper;
        EXPECT_DOUBLE_EQ(p.PaperWidth(), c.ExpectedWidth) << c.Paper;
        EXPECT_DOUBLE_EQ(p.PaperHeight(), c.ExpectedHeight) << c.Paper;
        EXPECT_EQ(p.Orientation(), c.Orientation) << c.Paper;
        EXPECT_EQ(std::make_tuple(p.LeftMargin(), p.TopMargin(), p.RightMargin(), p.BottomMargin()),
                  std::make_tuple(5.0, 5.0, 5.0, 5.0));
    }
}

TEST(VirtualPrinterTest, PrintParamsAlsoTakeTheBinAndPrintingGoesNowhere)
{
    TpgnVirtualPrinter p(QStringLiteral("Virtual"), QString());
    p.Init();
    // A5 (148 x 210) in landscape reads as 210 x 148. Bin 3 is taken, while Duplex stays -1 as on
    // any virtual printer.
    p.SetPrintParams(11, 0, 0, poLandscape, 3, 2, 5);
    EXPECT_EQ(p.Paper(), 11);
    EXPECT_EQ(p.PaperWidth(), 210);
    EXPECT_EQ(p.PaperHeight(), 148);
    EXPECT_EQ(p.Bin(), 3);
    EXPECT_EQ(p.Duplex(), -1);

    // The document calls do nothing on this printer: it has no canvas and does not end up
    // printing.
    p.BeginDoc();
    p.BeginPage();
    EXPECT_EQ(p.Canvas(), nullptr);
    p.EndPage();
    p.Abort();
    p.EndDoc();
    p.BeginRAWDoc();
    p.WriteRAWDoc("raw");
    p.EndRAWDoc();
    p.PropertiesDlg();
    EXPECT_FALSE(p.Printing());
}

TEST(VirtualPrinterTest, HasNoPrintDialogOfItsOwn)
{
    TpgnVirtualPrinter p(QStringLiteral("Virtual"), QString());
    // The base dialog is not overridden, so the call raises EAbstractError.
    EXPECT_EQ(raised([&] { p.ShowPrintDialog(); }), QStringLiteral("EAbstractError: Abstract Error"));
}

// ---------------------------------------------------------------------------------------------
// Printer lists

// A stand-in device that counts its initialisations.
class CountingPrinter : public TpgnVirtualPrinter
{
public:
    using TpgnVirtualPrinter::TpgnVirtualPrinter;
    // Counts before calling the base, so every call is seen, even one the base ignores because it
    // already ran.
    void Init() override
    {
        ++InitCalls;
        TpgnVirtualPrinter::Init();
    }
    int InitCalls = 0;
};

// Adds Alpha, Beta and Gamma in that order, with ports port-Alpha and so on.
TStandInPrinters::Enumeration threeDevices()
{
    return [](TStandInPrinters& l) {
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            l.Add(
                std::make_unique<CountingPrinter>(QString::fromLatin1(name), QStringLiteral("port-") + name));
    };
}

// The cast holds only for lists whose items are CountingPrinter, as threeDevices makes them.
int initCalls(const TpgnCustomPrinters& l, int Index)
{
    return static_cast<CountingPrinter*>(l.GetItem(Index))->InitCalls;
}

// The Qt list over an enumeration of the test's choice.
class QtListOverEnumeration : public TpgnPrinters
{
public:
    explicit QtListOverEnumeration(bool Throws) : FThrows(Throws) {}

    QString GetDefaultPrinter() override { return QString(); }

protected:
    // Gives no devices, or throws std::runtime_error when asked to, so the Qt list's fallback can
    // be checked both ways.
    QList<TpgnPrinterDevice> Devices() const override
    {
        if (FThrows)
            throw std::runtime_error("no print service");
        return {};
    }

private:
    bool FThrows;
};

TEST(PrinterListTest, WithoutPrintersTheListHoldsTheVirtualPrinterOnly)
{
    // Five ways to end with no device: no enumeration, an empty one, one that raises
    // rtl::Exception, and the Qt list with none or with std::runtime_error. Each leaves a single
    // initialised virtual printer, with no port and A4 as its default, selected at 0.
    const std::pair<const char*, std::function<std::unique_ptr<TpgnCustomPrinters>()>> lists[] = {
        {"base list", [] { return pgnCreatePrinters<TpgnCustomPrinters>(); }},
        {"enumeration adds nothing", [] { return pgnCreatePrinters<TStandInPrinters>(); }},
        {"enumeration raises",
         [] {
             return pgnCreatePrinters<TStandInPrinters>(
                 [](TStandInPrinters&) { throw rtl::Exception(QStringLiteral("no print service")); },
                 QStringLiteral("Alpha"));
         }},
        {"Qt list, nothing available", [] { return pgnCreatePrinters<QtListOverEnumeration>(false); }},
        {"Qt list, enumeration raises", [] { return pgnCreatePrinters<QtListOverEnumeration>(true); }},
    };
    for (const auto& [what, make] : lists) {
        const std::unique_ptr<TpgnCustomPrinters> l = make();
        ASSERT_EQ(l->PrinterList().size(), 1u) << what;
        EXPECT_EQ(l->Printers().toQStringList(), QStringList{QStringLiteral("Virtual")}) << what;
        EXPECT_EQ(l->PrinterIndex(), 0) << what;
        EXPECT_FALSE(l->HasPhysicalPrinters()) << what;
        TpgnCustomPrinter* current = l->GetCurrentPrinter();
        ASSERT_NE(current, nullptr) << what;
        EXPECT_NE(dynamic_cast<TpgnVirtualPrinter*>(current), nullptr) << what;
        EXPECT_EQ(current->Name(), QStringLiteral("Virtual")) << what;
        EXPECT_EQ(current->Port(), QString()) << what;
        EXPECT_TRUE(current->Initialized()) << what;
        EXPECT_EQ(current->DefPaper(), 9) << what;
    }
}

TEST(PrinterListTest, SelectsTheDefaultPrinterByNameWithoutRegardToCase)
{
    // The default name matches without regard to case, so "bETA" selects index 1. Only the
    // selected printer is initialised, giving counts 0, 1, 0.
    auto l = pgnCreatePrinters<TStandInPrinters>(threeDevices(), QStringLiteral("bETA"));
    EXPECT_TRUE(l->HasPhysicalPrinters());
    EXPECT_EQ(l->Printers().toQStringList(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_EQ(l->PrinterIndex(), 1);
    EXPECT_EQ(l->GetCurrentPrinter()->Name(), QStringLiteral("Beta"));
    EXPECT_EQ(std::make_tuple(initCalls(*l, 0), initCalls(*l, 1), initCalls(*l, 2)),
              std::make_tuple(0, 1, 0));

    // IndexOf also ignores case, and an empty name gives -1. GetItem(-1) returns nullptr, but
    // GetItem(3) past the end raises EListError with the index.
    EXPECT_EQ(l->IndexOf(QStringLiteral("GAMMA")), 2);
    EXPECT_EQ(l->IndexOf(QStringLiteral("alpha")), 0);
    EXPECT_EQ(l->IndexOf(QStringLiteral("Delta")), -1);
    EXPECT_EQ(l->IndexOf(QString()), -1);
    EXPECT_EQ(l->GetItem(-1), nullptr);
    EXPECT_EQ(l->Items(2)->Name(), QStringLiteral("Gamma"));
    EXPECT_EQ(raised([&] { l->GetItem(3); }), QStringLiteral("EListError: List index out of bounds (3)"));

    // Every selection initialises the printer; an initialised printer does nothing again.
    l->SetPrinterIndex(2);
    l->SetPrinterIndex(2);
    EXPECT_EQ(l->GetCurrentPrinter()->Name(), QStringLiteral("Gamma"));
    EXPECT_TRUE(l->GetCurrentPrinter()->Initialized());
    EXPECT_EQ(initCalls(*l, 2), 2);
    EXPECT_EQ(l->GetCurrentPrinter()->Papers().Count(), 67);
    // -1 goes back to the default choice, Beta at 1.
    l->SetPrinterIndex(-1);
    EXPECT_EQ(l->PrinterIndex(), 1);

    // Filling happens once.
    l->Fill();
    EXPECT_EQ(l->PrinterList().size(), 3u);
}

TEST(PrinterListTest, AnUnlistedDefaultSelectsTheFirstPrinterAndBadIndexesKeepTheSelection)
{
    // A default name not in the list selects and initialises the first printer.
    auto l = pgnCreatePrinters<TStandInPrinters>(threeDevices(), QStringLiteral("Delta"));
    EXPECT_EQ(l->PrinterIndex(), 0);
    EXPECT_EQ(initCalls(*l, 0), 1);

    l->SetPrinterIndex(2);
    // -1 returns to the default choice. Here that is 0, because Delta is not listed, not 2.
    l->SetPrinterIndex(-1);
    EXPECT_EQ(l->PrinterIndex(), 0);
    EXPECT_EQ(l->GetCurrentPrinter()->Name(), QStringLiteral("Alpha"));

    l->SetPrinterIndex(1);
    // Out-of-range indexes raise EListError with the index and leave Beta selected.
    for (int bad : {3, 4, -2, 1000}) {
        EXPECT_EQ(raised([&] { l->SetPrinterIndex(bad); }),
                  QStringLiteral("EListError: List index out of bounds (%1)").arg(bad));
        EXPECT_EQ(l->PrinterIndex(), 1);
        EXPECT_EQ(l->GetCurrentPrinter()->Name(), QStringLiteral("Beta"));
    }
}

TEST(PrinterListTest, AFailingEnumerationKeepsThePrintersItAdded)
{
    // The enumeration throws after adding Alpha. Alpha is kept, no Virtual printer is added, and
    // Alpha is selected.
    auto l = pgnCreatePrinters<TStandInPrinters>([](TStandInPrinters& list) {
        list.Add(std::make_unique<CountingPrinter>(QStringLiteral("Alpha"), QString()));
        throw std::runtime_error("lost the print service");
    });
    EXPECT_TRUE(l->HasPhysicalPrinters());
    EXPECT_EQ(l->Printers().toQStringList(), QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(l->PrinterIndex(), 0);
}

TEST(PrinterListTest, ClearFreesEveryPrinter)
{
    auto l = pgnCreatePrinters<TStandInPrinters>(threeDevices(), QStringLiteral("Beta"));
    // Clear empties the list and leaves no current printer. -1 then keeps it empty, while 0
    // raises, since no item exists.
    l->Clear();
    EXPECT_TRUE(l->PrinterList().empty());
    EXPECT_EQ(l->Printers().Count(), 0);
    EXPECT_EQ(l->PrinterIndex(), -1);
    EXPECT_EQ(l->GetCurrentPrinter(), nullptr);
    l->SetPrinterIndex(-1);
    EXPECT_EQ(l->GetCurrentPrinter(), nullptr);
    EXPECT_EQ(raised([&] { l->SetPrinterIndex(0); }),
              QStringLiteral("EListError: List index out of bounds (0)"));
}

TEST(PrinterListTest, TheProcessWideListCanBeReplaced)
{
    // Each ScopedPrinters takes over a list and makes it the one pgnPrinters() returns. The raw
    // pointers are kept before the moves for comparison. Leaving the inner scope brings back the
    // outer list.
    auto outer = pgnCreatePrinters<TStandInPrinters>(threeDevices(), QStringLiteral("Gamma"));
    auto inner = pgnCreatePrinters<TStandInPrinters>();
    TpgnCustomPrinters* outerList = outer.get();
    TpgnCustomPrinters* innerList = inner.get();
    modeltest::ScopedPrinters outerScope(std::move(outer));
    EXPECT_EQ(&pgnPrinters(), outerList);
    EXPECT_EQ(pgnPrinters().GetCurrentPrinter()->Name(), QStringLiteral("Gamma"));
    {
        modeltest::ScopedPrinters innerScope(std::move(inner));
        EXPECT_EQ(&pgnPrinters(), innerList);
        EXPECT_EQ(pgnPrinters().GetCurrentPrinter()->Name(), QStringLiteral("Virtual"));
    }
    EXPECT_EQ(&pgnPrinters(), outerList);
}

// ---------------------------------------------------------------------------------------------
// Qt printer writing PDF in place of a device

using testsupport::pdfinfo;

class QtPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString& Name) const { return FDir.filePath(Name); }

    QTemporaryDir FDir;
};

TEST_F(QtPrinterTest, InitReadsTheDeviceInMillimetres)
{
    // pdfPrinter builds a Qt printer writing to the path. Init reads the device: custom paper 256
    // at about 210 x 297 mm, the device's 10, 12, 14 and 16 mm margins, and the QPrinter
    // resolution on both axes. Bin and Duplex read -1 after Init, although the defaults are 0, and
    // only the custom paper is listed.
    auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("out.pdf")));
    EXPECT_FALSE(p->Initialized());
    p->Init();
    EXPECT_TRUE(p->Initialized());
    EXPECT_EQ(p->DefPaper(), 256);
    EXPECT_NEAR(p->DefPaperWidth(), 210, 0.1);
    EXPECT_NEAR(p->DefPaperHeight(), 297, 0.1);
    EXPECT_EQ(p->DefOrientation(), poPortrait);
    EXPECT_EQ(p->DefBin(), 0);
    EXPECT_EQ(p->DefDuplex(), 0);
    EXPECT_EQ(p->Paper(), 256);
    EXPECT_NEAR(p->PaperWidth(), 210, 0.1);
    EXPECT_NEAR(p->PaperHeight(), 297, 0.1);
    EXPECT_EQ(p->Orientation(), poPortrait);
    EXPECT_NEAR(p->LeftMargin(), 10, 0.01);
    EXPECT_NEAR(p->TopMargin(), 12, 0.01);
    EXPECT_NEAR(p->RightMargin(), 14, 0.01);
    EXPECT_NEAR(p->BottomMargin(), 16, 0.01);
    EXPECT_EQ(p->DPI(), QPoint(p->Printer().resolution(), p->Printer().resolution()));
    EXPECT_GE(p->DPI().x(), 300);
    EXPECT_EQ(p->Bin(), -1);
    EXPECT_EQ(p->Duplex(), -1);
    // ShowPrintDialog returns false here, with no dialog shown.
    EXPECT_FALSE(p->ShowPrintDialog());
    EXPECT_EQ(p->Papers().Count(), 1);
}

TEST_F(QtPrinterTest, APrinterWithoutAPortWritesPdf)
{
    // Without a port the QPrinter is set to write PDF.
    TpgnPrinter p(QStringLiteral("File"), QString());
    EXPECT_EQ(p.Printer().outputFormat(), QPrinter::PdfFormat);
}

TEST_F(QtPrinterTest, ThreePagesMakeAThreePagePdfDrawnOnTheCanvasOfThePrintableArea)
{
    const QString file = Path(QStringLiteral("three.pdf"));
    auto p = pdfPrinter(QStringLiteral("PDF"), file);
    p->Init();
    // The canvas exists only between BeginDoc and EndDoc.
    EXPECT_EQ(p->Canvas(), nullptr);
    p->BeginDoc();
    EXPECT_TRUE(p->Printing());
    ASSERT_NE(p->Canvas(), nullptr);
    // The canvas covers the paper less the margins: its origin is the printable area's corner. Qt
    // keeps PDF pages in whole points, hence the quarter millimetre.
    const double dotsPerMm = p->DPI().x() / 25.4;
    EXPECT_NEAR(p->Canvas()->Width(), (210 - 10 - 14) * dotsPerMm, 0.25 * dotsPerMm);
    EXPECT_NEAR(p->Canvas()->Height(), (297 - 12 - 16) * dotsPerMm, 0.25 * dotsPerMm);
    // Each page fills a black rectangle of a different width; only the page count is checked.
    for (int page = 0; page < 3; ++page) {
        p->BeginPage();
        p->Canvas()->SetFillColor(0xFF000000);
        p->Canvas()->FillRect(QRectF(0, 0, 100 * (page + 1), 100), 0, 0);
        p->EndPage();
    }
    p->EndDoc();
    EXPECT_FALSE(p->Printing());
    EXPECT_EQ(p->Canvas(), nullptr);
    EXPECT_EQ(p->Bin(), -1);
    EXPECT_EQ(testsupport::pdfInfoValue(pdfinfo({file}), QStringLiteral("Pages")), QStringLiteral("3"));

    // The printer prints the next document as well.
    p->BeginDoc();
    p->BeginPage();
    p->EndPage();
    p->EndDoc();
    EXPECT_EQ(testsupport::pdfInfoValue(pdfinfo({file}), QStringLiteral("Pages")), QStringLiteral("1"));
}

TEST_F(QtPrinterTest, PrintParamsSetTheDeviceAndReadItBack)
{
    struct Case
    {
        int Paper;
        double Width, Height;
        TPrinterOrientation Orientation;
    };
    // A table paper given its table size, in either orientation. The custom 150 x 100 stays 150 x
    // 100 even in portrait, so orientation does not turn a custom size.
    const Case cases[] = {
        {9, 297, 210, poLandscape},   {9, 210, 297, poPortrait},   {256, 100, 150, poPortrait},
        {256, 150, 100, poLandscape}, {256, 150, 100, poPortrait}, {11, 148, 210, poPortrait},
    };
    for (const Case& c : cases) {
        auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("params.pdf")));
        p->Init();
        p->SetPrintParams(c.Paper, c.Width, c.Height, c.Orientation, 3, 2, 4);
        EXPECT_EQ(p->Paper(), c.Paper) << c.Paper << " " << c.Width;
        EXPECT_NEAR(p->PaperWidth(), c.Width, 0.1) << c.Paper << " " << c.Width;
        EXPECT_NEAR(p->PaperHeight(), c.Height, 0.1) << c.Paper << " " << c.Width;
        EXPECT_EQ(p->Orientation(), c.Orientation) << c.Paper << " " << c.Width;
        // The QPrinter's own layout takes the same orientation.
        EXPECT_EQ(p->Printer().pageLayout().orientation(),
                  c.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(p->Bin(), -1);
        EXPECT_EQ(p->Duplex(), -1);
    }

    // A size the device cannot take leaves its paper as it was.
    auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("params.pdf")));
    p->Init();
    // A zero width and negative height are refused, and the paper stays 210 x 297.
    p->SetPrintParams(256, 0, -5, poPortrait, 3, 2, 4);
    EXPECT_NEAR(p->PaperWidth(), 210, 0.1);
    EXPECT_NEAR(p->PaperHeight(), 297, 0.1);
}

TEST_F(QtPrinterTest, PagesOfOneDocumentTakeTheirOwnPaper)
{
    const QString file = Path(QStringLiteral("mixed.pdf"));
    auto p = pdfPrinter(QStringLiteral("PDF"), file);
    p->Init();
    // The second SetPrintParams comes between pages, so page 2 is landscape. A4 is 595 x 842
    // points, since 210 / 25.4 * 72 is about 595.3.
    p->SetPrintParams(9, 210, 297, poPortrait, -1, -1, 1);
    p->BeginDoc();
    p->BeginPage();
    p->EndPage();
    p->SetPrintParams(9, 297, 210, poLandscape, -1, -1, 1);
    p->BeginPage();
    p->EndPage();
    p->EndDoc();
    // -f and -l ask pdfinfo for each page's size. Its key pads the page number to four characters.
    const QString info =
        pdfinfo({QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), file});
    EXPECT_TRUE(testsupport::pdfInfoValue(info, QStringLiteral("Page    1 size")).startsWith(QStringLiteral("595 x 842 pts")))
        << info.toStdString();
    EXPECT_TRUE(testsupport::pdfInfoValue(info, QStringLiteral("Page    2 size")).startsWith(QStringLiteral("842 x 595 pts")))
        << info.toStdString();
}

// A page of a queue's own paper goes to Qt as that paper's exact size under the queue's name for
// it, either way up, and the PDF page has that size: Qt takes a size within 3 points of a standard
// paper for that paper, and printed the queue's RA4 (609 x 864 points) 612 points wide, as German
// Std Fanfold. A standard paper, and a size no paper of the queue has, go as Qt takes them.
TEST_F(QtPrinterTest, APageOfAQueuesOwnPaperGoesToQtWithTheQueuesSize)
{
    const QString file = Path(QStringLiteral("queue.pdf"));
    // The queue's papers are given to the printer, and the output file is set on the QPrinter
    // before Init.
    TpgnPrinter p(QStringLiteral("PDF"), QString(), testsupport::cupsPdfQueuePapers());
    p.Printer().setOutputFileName(file);
    p.Init();
    // Points to millimetres: 609 points is about 214.84 mm, and 864 points is exactly 304.8 mm.
    const auto mm = [](double Points) { return Points * 25.4 / 72; };
    const struct
    {
        int Paper;
        double Width, Height;
        TPrinterOrientation Orientation;
        QPageSize::PageSizeId Id;
        // The queue's name; nullptr (portrait cases only): the name Qt gives the size.
        const char* Name;
        QSize Points;
        const char* Pdf;
    } cases[] = {
        {256, mm(609), mm(864), poPortrait, QPageSize::Custom, "RA4", QSize(609, 864), "609 x 864 pts"},
        {256, mm(864), mm(609), poLandscape, QPageSize::Custom, "RA4", QSize(609, 864), "864 x 609 pts"},
        // As a page dialog shows it, in hundredths of a millimetre.
        {256, 214.84, 304.8, poPortrait, QPageSize::Custom, "RA4", QSize(609, 864), "609 x 864 pts"},
        {40, 215.9, 304.8, poPortrait, QPageSize::FanFoldGerman, nullptr, QSize(612, 864), "612 x 864 pts"},
        {9, 210, 297, poPortrait, QPageSize::A4, nullptr, QSize(595, 842), "595 x 842 pts"},
        {256, 176, 250, poPortrait, QPageSize::B5, nullptr, QSize(499, 709), "499 x 709 pts"},
        {256, 100, 150, poPortrait, QPageSize::Custom, nullptr, QSize(283, 425), "283 x 425 pts"},
    };
    // Each page's paper is set before the page begins, as the print loop does.
    int page = 0;
    // Every page's paper is set before BeginPage; on page 1 it is set even before BeginDoc.
    for (const auto& c : cases) {
        SCOPED_TRACE(++page);
        p.SetPrintParams(c.Paper, c.Width, c.Height, c.Orientation, -1, -1, 1);
        if (page == 1)
            p.BeginDoc();
        p.BeginPage();
        const QPageSize size = p.Printer().pageLayout().pageSize();
        EXPECT_EQ(size.id(), c.Id);
        // Where no queue name is given, the expected name is whatever Qt calls that millimetre
        // size.
        EXPECT_EQ(size.name(), c.Name ? QString::fromLatin1(c.Name)
                                      : QPageSize(QSizeF(c.Width, c.Height), QPageSize::Millimeter).name());
        EXPECT_EQ(size.sizePoints(), c.Points);
        p.EndPage();
    }
    p.EndDoc();
    // The page number in the key is padded to four places, and the text after " (" is cut off
    // before comparing.
    const QString info = pdfinfo({QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                  QString::number(std::size(cases)), file});
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(testsupport::pdfInfoValue(info, QStringLiteral("Page %1 size").arg(i + 1, 4)).section(QStringLiteral(" ("), 0, 0),
                  QString::fromLatin1(cases[i].Pdf))
            << info.toStdString();
}

TEST_F(QtPrinterTest, ViewParamsChooseThePaperAndLeaveTheDeviceAndItsMarginsAlone)
{
    auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("view.pdf")));
    p->Init();
    // Keeps the device layout to show afterwards that view params leave it alone.
    const QPageLayout before = p->Printer().pageLayout();

    p->SetViewParams(9, 0, 0, poLandscape);
    EXPECT_EQ(p->Paper(), 9);
    EXPECT_DOUBLE_EQ(p->PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(p->PaperHeight(), 210);
    EXPECT_EQ(p->Orientation(), poLandscape);
    EXPECT_NEAR(p->LeftMargin(), 10, 0.01);
    EXPECT_NEAR(p->TopMargin(), 12, 0.01);
    EXPECT_NEAR(p->RightMargin(), 14, 0.01);
    EXPECT_NEAR(p->BottomMargin(), 16, 0.01);

    // 77 is not in the table, so the view takes custom paper 256 with the given 100 x 50.
    p->SetViewParams(77, 100, 50, poPortrait);
    EXPECT_EQ(p->Paper(), 256);
    EXPECT_DOUBLE_EQ(p->PaperWidth(), 100);
    EXPECT_DOUBLE_EQ(p->PaperHeight(), 50);

    EXPECT_TRUE(p->Printer().pageLayout().isEquivalentTo(before));
    EXPECT_EQ(p->Printer().pageLayout().orientation(), before.orientation());
}

TEST_F(QtPrinterTest, FileNameAndTitleNameTheDocument)
{
    const QString file = Path(QStringLiteral("named.pdf"));
    // SetFileName replaces the path the printer was made with, so unused.pdf is never written.
    // SetTitle becomes the PDF's Title.
    auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("unused.pdf")));
    p->Init();
    p->SetFileName(file);
    p->SetTitle(QStringLiteral("Quarterly report"));
    p->BeginDoc();
    p->BeginPage();
    p->EndPage();
    p->EndDoc();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("unused.pdf"))));
    EXPECT_EQ(testsupport::pdfInfoValue(pdfinfo({file}), QStringLiteral("Title")), QStringLiteral("Quarterly report"));
}

TEST_F(QtPrinterTest, WhatQtRefusesRaisesInsteadOfPassingAsPrinted)
{
    // The same message covers every refusal, naming the printer.
    const QString cannot = QStringLiteral("EPrinter: Cannot print on printer \"PDF\"");
    {
        // The document cannot be begun.
        auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("missing-folder/out.pdf")));
        // BeginDoc fails because the folder does not exist. It raises, leaves no printing state or
        // canvas, and writes no file.
        p->Init();
        EXPECT_EQ(raised([&] { p->BeginDoc(); }), cannot);
        EXPECT_FALSE(p->Printing());
        EXPECT_EQ(p->Canvas(), nullptr);
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing-folder/out.pdf"))));
    }
    {
        // A page without a document.
        auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("nodoc.pdf")));
        p->Init();
        // BeginPage without BeginDoc raises.
        EXPECT_EQ(raised([&] { p->BeginPage(); }), cannot);
    }
    {
        // A second document while the first is printed leaves the first alone.
        const QString file = Path(QStringLiteral("twice.pdf"));
        auto p = pdfPrinter(QStringLiteral("PDF"), file);
        p->Init();
        p->BeginDoc();
        p->BeginPage();
        // A second BeginDoc while printing raises but keeps the first document going, which ends
        // with two pages.
        EXPECT_EQ(raised([&] { p->BeginDoc(); }), cannot);
        EXPECT_TRUE(p->Printing());
        EXPECT_NE(p->Canvas(), nullptr);
        p->EndPage();
        p->BeginPage();
        p->EndPage();
        p->EndDoc();
        EXPECT_EQ(testsupport::pdfInfoValue(pdfinfo({file}), QStringLiteral("Pages")), QStringLiteral("2"));
    }
}

TEST_F(QtPrinterTest, AbortEndsTheDocument)
{
    auto p = pdfPrinter(QStringLiteral("PDF"), Path(QStringLiteral("aborted.pdf")));
    p->Init();
    p->BeginDoc();
    p->BeginPage();
    p->EndPage();
    // Abort ends printing and drops the canvas. A BeginPage afterwards raises, while EndDoc raises
    // nothing, so the print loop may still call it. The printer can then print a new document to
    // another file.
    p->Abort();
    EXPECT_FALSE(p->Printing());
    EXPECT_EQ(p->Canvas(), nullptr);
    // The print loop still ends the document after aborting; no page follows an abort.
    EXPECT_EQ(raised([&] { p->BeginPage(); }), QStringLiteral("EPrinter: Cannot print on printer \"PDF\""));
    EXPECT_EQ(raised([&] { p->EndDoc(); }), QString());

    const QString file = Path(QStringLiteral("after.pdf"));
    p->Printer().setOutputFileName(file);
    p->BeginDoc();
    p->BeginPage();
    p->EndPage();
    p->EndDoc();
    EXPECT_EQ(testsupport::pdfInfoValue(pdfinfo({file}), QStringLiteral("Pages")), QStringLiteral("1"));
}

namespace {

// A printer's papers as its list shows them: each name with its table number.
std::vector<std::pair<QString, int>> listedPapers(const TpgnCustomPrinter& P)
{
    // Pairs each list name with its number, in list order, for comparing whole lists.
    std::vector<std::pair<QString, int>> papers;
    for (int i = 0; i < P.Papers().Count(); ++i)
        papers.emplace_back(P.Papers().Strings(i), TpgnCustomPrinter::NumberOf(P.Papers(), i));
    return papers;
}

} // namespace

// A device's papers that the paper table knows are listed under the table's names; any other under
// the device's name as a custom size of its own.
TEST(PrinterListTest, QtPrintersListTheDevicesPapersThatTheTableKnows)
{
    // A4, Letter, a 100 x 100 "Square", a second A4-sized paper named "A4 plain", and A5. The
    // expected list has no "A4 plain": a paper whose size is already listed is left out.
    const QList<QPageSize> office{QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter),
                                  // Not in the table: a custom size of its own.
                                  QPageSize(QSizeF(100, 100), QPageSize::Millimeter, QStringLiteral("Square")),
                                  // A second name for a size already listed.
                                  QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QStringLiteral("A4 plain")),
                                  QPageSize(QPageSize::A5)};
    auto l = pgnCreatePrinters<modeltest::TStandInDevices>(
        QList<TpgnPrinterDevice>{{QStringLiteral("Office"), QString(), modeltest::qtPapers(office)},
                                 {QStringLiteral("Cellar"), QString(), {}}},
        QStringLiteral("cellar"));
    EXPECT_TRUE(l->HasPhysicalPrinters());
    EXPECT_EQ(l->Printers().toQStringList(), (QStringList{QStringLiteral("Office"), QStringLiteral("Cellar")}));
    // "cellar" matches Cellar without regard to case. A device with no papers gets only the custom
    // entry.
    EXPECT_EQ(l->PrinterIndex(), 1);
    // The device without papers of its own has the custom size only.
    EXPECT_EQ(l->GetCurrentPrinter()->Papers().toQStringList(), QStringList{QStringLiteral("Custom")});

    l->SetPrinterIndex(0);
    const TpgnCustomPrinter& p = *l->GetCurrentPrinter();
    EXPECT_EQ(listedPapers(p), (std::vector<std::pair<QString, int>>{{QStringLiteral("Custom"), 256},
                                                            {QStringLiteral("A4"), 9},
                                                            {QStringLiteral("Letter"), 1},
                                                            {QStringLiteral("Square"), 256},
                                                            {QStringLiteral("A5"), 11}}));
    EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("Letter")), 1);
    // Each paper's size, upright; the plain custom size has none.
    double w = 0, h = 0;
    // Position 0, the plain custom entry, has no size. Letter at 2 has the table's exact size.
    // Square at 3 is 100 x 100. Position 5 is past the last of five entries and returns false.
    EXPECT_FALSE(p.PaperSizeAt(0, w, h));
    EXPECT_TRUE(p.PaperSizeAt(2, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(215.9, 279.4));
    EXPECT_TRUE(p.PaperSizeAt(3, w, h));
    EXPECT_NEAR(w, 100, 0.01);
    EXPECT_NEAR(h, 100, 0.01);
    EXPECT_FALSE(p.PaperSizeAt(5, w, h));

    // Pages are laid out on them as on the virtual printer's.
    TpgnCustomPrinter& current = *l->GetCurrentPrinter();
    // A4 in landscape swaps to 297 x 210, as on the virtual printer.
    current.SetViewParams(p.PaperNameToNumber(QStringLiteral("A4")), 0, 0, poLandscape);
    EXPECT_EQ(std::make_tuple(current.Paper(), current.PaperWidth(), current.PaperHeight()),
              std::make_tuple(9, 297.0, 210.0));
}

// A print server names its papers as the queue's description has it: US Letter comes as "ANSI A",
// "US Letter" or "Letter", in points. Each is the table's Letter, listed once under that name.
TEST(PrinterListTest, APrintServersNamesForAPaperGiveWayToTheTablesName)
{
    // In the first queue, ANSI A at 612 x 792 points comes first and is listed as Letter, so the
    // later "Letter" is not listed again. "US Letter" and "US Legal" become Letter 1 and Legal 5.
    // Qt's own Letter and Ledger ids become rows 1 and 4.
    const struct
    {
        const char* Queue;
        QList<QPageSize> Sizes;
        std::vector<std::pair<QString, int>> Papers;
    } queues[] = {
        {"ANSI A first",
         {QPageSize(QSize(612, 792), QStringLiteral("ANSI A")), QPageSize(QSize(595, 842), QStringLiteral("A4")),
          QPageSize(QSize(612, 792), QStringLiteral("Letter"))},
         {{QStringLiteral("Custom"), 256}, {QStringLiteral("Letter"), 1}, {QStringLiteral("A4"), 9}}},
        {"US Letter",
         {QPageSize(QSize(595, 842), QStringLiteral("A4")), QPageSize(QSize(612, 792), QStringLiteral("US Letter")),
          QPageSize(QSize(612, 1008), QStringLiteral("US Legal"))},
         {{QStringLiteral("Custom"), 256},
          {QStringLiteral("A4"), 9},
          {QStringLiteral("Letter"), 1},
          {QStringLiteral("Legal"), 5}}},
        {"Qt's own name",
         {QPageSize(QPageSize::Letter), QPageSize(QPageSize::Ledger)},
         {{QStringLiteral("Custom"), 256}, {QStringLiteral("Letter"), 1}, {QStringLiteral("Ledger"), 4}}},
    };
    for (const auto& q : queues) {
        SCOPED_TRACE(q.Queue);
        auto l = pgnCreatePrinters<modeltest::TStandInDevices>(
            QList<TpgnPrinterDevice>{{QStringLiteral("Queue"), QString(), modeltest::qtPapers(q.Sizes)}}, QStringLiteral("Queue"));
        const TpgnCustomPrinter& p = *l->GetCurrentPrinter();
        std::vector<std::pair<QString, int>> papers;
        for (int i = 0; i < p.Papers().Count(); ++i)
            papers.emplace_back(p.Papers().Strings(i), TpgnCustomPrinter::NumberOf(p.Papers(), i));
        EXPECT_EQ(papers, q.Papers);
        // Whatever name the queue used, "Letter" is found as 1.
        EXPECT_EQ(p.PaperNameToNumber(QStringLiteral("Letter")), 1);
    }
}

// A queue's papers as Qt reports them: each is the table's row of the same standard paper, under
// the table's name, or the queue's own paper under its own name, as a custom size of its size. Never
// the row of another paper of the same size: "B4 (ISO)" is not "Envelope B4", nor is "RA4" the
// fanfold Qt takes it for by its size.
TEST(PrinterListTest, AQueuesPapersAreTheTablesSamePapersOrTheirOwn)
{
    auto l = pgnCreatePrinters<modeltest::TStandInDevices>(
        QList<TpgnPrinterDevice>{{QStringLiteral("PDF"), QString(), testsupport::cupsPdfQueuePapers()}},
        QStringLiteral("PDF"));
    const TpgnCustomPrinter& p = *l->GetCurrentPrinter();
    EXPECT_EQ(listedPapers(p), (std::vector<std::pair<QString, int>>{{QStringLiteral("Custom"), 256},
                                                            {QStringLiteral("A4"), 9},
                                                            {QStringLiteral("B4 (ISO)"), 42},
                                                            // The table has no ISO B5.
                                                            {QStringLiteral("B5 (ISO)"), 256},
                                                            {QStringLiteral("RA4"), 256},
                                                            {QStringLiteral("Letter"), 1},
                                                            // A name Qt does not know for Letter.
                                                            {QStringLiteral("ANSI A"), 256},
                                                            {QStringLiteral("Envelope B4"), 33},
                                                            {QStringLiteral("Envelope B5"), 34},
                                                            {QStringLiteral("German Std Fanfold"), 40}}));
    // A standard paper the table lacks has the standard's size; the queue's own paper has the size
    // the queue gives it, 609 x 864 points, not the fanfold's Qt reports.
    double w = 0, h = 0;
    // Position 3, ISO B5, has the standard's 176 x 250. Position 4, RA4, has the queue's points
    // converted: about 214.84 x 304.8. Position 2, B4 (ISO), has the table's 2500 x 3530 tenths,
    // which is 250 x 353.
    ASSERT_TRUE(p.PaperSizeAt(3, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(176.0, 250.0));
    ASSERT_TRUE(p.PaperSizeAt(4, w, h));
    EXPECT_DOUBLE_EQ(w, 609 * 25.4 / 72);
    EXPECT_DOUBLE_EQ(h, 864 * 25.4 / 72);
    ASSERT_TRUE(p.PaperSizeAt(2, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(250.0, 353.0));
}

// A queue's papers through Qt's print device, sized as the queue's PPD sizes them where Qt gives
// them another size: a paper Qt does not know by its key (RA4, taken for the fanfold 3 points
// wider) and one Qt knows by a key whose standard is another sheet (the PPD's Super B is 13 x 19
// inches, Qt's 305 x 487 mm). A paper within 3 points of its standard is that standard paper,
// either way up, with the standard's size: the table's row, else a custom size.
TEST(PrinterListTest, AQueuesPaperHasTheQueuesSizeUnlessItIsAStandardPaper)
{
    // Each entry is a key, width and height in points, and a display name. Fractional points, as
    // Label has, are kept.
    const QList<TpgnDevicePaper> queue = testsupport::queuePapers({
        {"A5", 421, 595, "A5"},
        {"A4", 595, 842, "A4"},
        {"A4Rotated", 842, 595, "A4 Rotated"},
        {"RA4", 609, 864, "RA4"},
        {"SuperB", 936, 1368, "Super B"},
        {"B4", 727, 1029, "B4 (JIS)"},
        {"Label", 144.5, 72.25, "Label"},
    });
    // What the device holds for each, in points.
    std::vector<std::pair<QString, QSizeF>> points;
    for (const TpgnDevicePaper& paper : queue)
        points.emplace_back(paper.Size.key(), paper.Points);
    EXPECT_EQ(points, (std::vector<std::pair<QString, QSizeF>>{{"A5", {421, 595}},
                                                               {"A4", {595, 842}},
                                                               {"A4Rotated", {842, 595}},
                                                               {"RA4", {609, 864}},
                                                               {"SuperB", {936, 1368}},
                                                               {"B4", {727, 1029}},
                                                               {"Label", {144.5, 72.25}}}));

    auto l = pgnCreatePrinters<modeltest::TStandInDevices>(
        QList<TpgnPrinterDevice>{{QStringLiteral("PDF"), QString(), queue}}, QStringLiteral("PDF"));
    const TpgnCustomPrinter& p = *l->GetCurrentPrinter();
    // A4Rotated is A4 turned, so it is not listed again. B4 at 727 x 1029 points is about 256.5 x
    // 363 mm. That is within 3 points of the 257 x 364 standard (728.5 x 1031.8 points), so it
    // takes the standard's size. The table's B4 (JIS) is 250 x 354, so the paper is listed as
    // custom 256.
    EXPECT_EQ(listedPapers(p), (std::vector<std::pair<QString, int>>{{QStringLiteral("Custom"), 256},
                                                            {QStringLiteral("A5"), 11},
                                                            {QStringLiteral("A4"), 9},
                                                            {QStringLiteral("RA4"), 256},
                                                            {QStringLiteral("Super B"), 256},
                                                            {QStringLiteral("B4 (JIS)"), 256},
                                                            {QStringLiteral("Label"), 256}}));
    // Super B's 936 x 1368 points are 330.2 x 482.6 mm, that is 13 x 19 inches, and the queue's
    // size is kept.
    const auto mm = [](double Points) { return Points * 25.4 / 72; };
    const struct
    {
        int Index;
        double Width, Height;
    } sizes[] = {
        {1, 148, 210},
        {3, mm(609), mm(864)},
        {4, mm(936), mm(1368)},
        // The standard's; the table's B4 (JIS) is 250 x 354.
        {5, 257, 364},
        {6, mm(144.5), mm(72.25)},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.Index);
        double w = 0, h = 0;
        ASSERT_TRUE(p.PaperSizeAt(s.Index, w, h));
        EXPECT_DOUBLE_EQ(w, s.Width);
        EXPECT_DOUBLE_EQ(h, s.Height);
    }
}

// A queue's default paper is the printer's default and current paper, sized as it prints: its own
// paper with the queue's size (RA4, not the fanfold Qt takes it for), a standard paper with the
// standard's (the queue's ISO B5 is 498 x 708 points). Qt starts every printer on A4 whatever the
// queue's default; the device starts on the default here.
TEST(PrinterListTest, AQueuesDefaultPaperIsThePrintersDefaultAsItPrints)
{
    const struct
    {
        const char* Key;
        double Width, Height;
        QSize Points;
    } defaults[] = {
        {"RA4", 214.84, 304.8, QSize(609, 864)},
        {"ISOB5", 176, 250, QSize(499, 709)},
        {"Letter", 215.9, 279.4, QSize(612, 792)},
        {"A4", 210, 297, QSize(595, 842)},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.Key);
        auto l = pgnCreatePrinters<modeltest::TStandInDevices>(
            QList<TpgnPrinterDevice>{{QStringLiteral("PDF"), QString(), testsupport::cupsPdfQueuePapers(d.Key)}},
            QStringLiteral("PDF"));
        // The cast needs a TpgnPrinter to reach Printer(); any other type throws std::bad_cast.
        const auto& p = dynamic_cast<const TpgnPrinter&>(*l->GetCurrentPrinter());
        // The default number is 256 in every case, even for Letter and A4, which have table rows;
        // only the size tells them apart. The current paper starts equal to the default.
        EXPECT_EQ(std::make_tuple(p.DefPaper(), p.DefPaperWidth(), p.DefPaperHeight(), p.DefOrientation()),
                  std::make_tuple(256, d.Width, d.Height, poPortrait));
        EXPECT_EQ(std::make_tuple(p.Paper(), p.PaperWidth(), p.PaperHeight(), p.Orientation()),
                  std::make_tuple(256, d.Width, d.Height, poPortrait));
        // The QPrinter's page size already has the default's points, such as 609 x 864 for RA4.
        EXPECT_EQ(p.Printer().pageLayout().pageSize().sizePoints(), d.Points);
    }
}

// Papers as Qt names them by their ids: the row of the same standard paper when it has the paper's
// size; a paper Qt knows no standard for, the first row of its size; else the paper's own name.
TEST(PrinterListTest, QtsPaperIdsChooseTheRowOfTheSamePaper)
{
    // Expected mapping: EnvelopeB4 to 33, B4 to 42, JisB5 to 13. B5 has no ISO row and is listed
    // as custom. Qt's Tabloid Extra is 304.8 x 457.2 against the table's 296.9 x 457.2, so it is
    // also custom. The exact 215 x 275 matches Quarto's 2150 x 2750 tenths by size and takes the
    // table's name. The second RA4 is dropped.
    const QList<QPageSize> sizes{
        QPageSize(QPageSize::EnvelopeB4), QPageSize(QPageSize::B4), QPageSize(QPageSize::B5),
        QPageSize(QPageSize::JisB5),
        // Qt numbers it as the table's Tabloid Extra, which is 8 mm narrower.
        QPageSize(QPageSize::TabloidExtra),
        // No standard paper to Qt: by size.
        QPageSize(QSizeF(215, 275), QPageSize::Millimeter, QStringLiteral("Quarto of the queue"), QPageSize::ExactMatch),
        QPageSize(QSize(609, 864), QStringLiteral("RA4"), QPageSize::ExactMatch),
        // A name given twice.
        QPageSize(QSize(609, 864), QStringLiteral("RA4"), QPageSize::ExactMatch)};
    auto l = pgnCreatePrinters<modeltest::TStandInDevices>(
        QList<TpgnPrinterDevice>{{QStringLiteral("Office"), QString(), modeltest::qtPapers(sizes)}}, QStringLiteral("Office"));
    const TpgnCustomPrinter& p = *l->GetCurrentPrinter();
    EXPECT_EQ(listedPapers(p), (std::vector<std::pair<QString, int>>{{QStringLiteral("Custom"), 256},
                                                            {QStringLiteral("Envelope B4"), 33},
                                                            {QStringLiteral("B4 (ISO)"), 42},
                                                            {QStringLiteral("B5"), 256},
                                                            {QStringLiteral("B5 (JIS)"), 13},
                                                            {QStringLiteral("Tabloid Extra"), 256},
                                                            {QStringLiteral("Quarto"), 15},
                                                            {QStringLiteral("RA4"), 256}}));
    double w = 0, h = 0;
    // Tabloid Extra has Qt's size, not the table's 296.9 x 457.2.
    ASSERT_TRUE(p.PaperSizeAt(5, w, h));
    EXPECT_NEAR(w, 304.8, 0.01);
    EXPECT_NEAR(h, 457.2, 0.01);
}

TEST(PaperTableTest, PaperOfSizeFindsTheFirstRowWithinHalfAMillimetre)
{
    // Letter's size also fits rows 2 and 18, but the first row wins. 210.4 x 296.6 is 0.4 off A4
    // on each side and still matches. 210.5 is exactly 0.5 off and does not. Rows are not turned,
    // so 297 x 210 finds nothing, while Ledger, stored wide, matches 431.8 x 279.4.
    EXPECT_EQ(pgnPaperOfSize(210, 297), 9);
    EXPECT_EQ(pgnPaperOfSize(215.9, 279.4), 1);
    EXPECT_EQ(pgnPaperOfSize(210.4, 296.6), 9);
    EXPECT_EQ(pgnPaperOfSize(297, 210), -1);
    EXPECT_EQ(pgnPaperOfSize(431.8, 279.4), 4);
    EXPECT_EQ(pgnPaperOfSize(210.5, 297), -1);
}

TEST(PrinterListTest, TheVirtualStandInListStandsForAMachineWithoutPrinters)
{
    // The scope puts a list with no devices in place, so the current printer is the virtual one
    // with A4 as its default.
    const auto scope = modeltest::virtualPrinterInPlace();
    EXPECT_FALSE(pgnPrinters().HasPhysicalPrinters());
    TpgnCustomPrinter* current = pgnPrinters().GetCurrentPrinter();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::make_tuple(current->DefPaper(), current->DefPaperWidth(), current->DefPaperHeight()),
              std::make_tuple(9, 210.0, 297.0));
}

TEST_F(QtPrinterTest, AStandInListMakesThePdfPrinterTheCurrentOne)
{
    // The scope puts a list holding the PDF printer in place and makes it current. It is already
    // initialised, with custom 256 at about 210 x 297 portrait.
    const auto scope = modeltest::pdfPrinterInPlace(Path(QStringLiteral("list.pdf")));
    EXPECT_TRUE(pgnPrinters().HasPhysicalPrinters());
    TpgnCustomPrinter* current = pgnPrinters().GetCurrentPrinter();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Name(), QStringLiteral("PDF stand-in"));
    EXPECT_TRUE(current->Initialized());
    EXPECT_EQ(current->DefPaper(), 256);
    EXPECT_NEAR(current->DefPaperWidth(), 210, 0.1);
    EXPECT_NEAR(current->DefPaperHeight(), 297, 0.1);
    EXPECT_EQ(current->DefOrientation(), poPortrait);
}

} // namespace
