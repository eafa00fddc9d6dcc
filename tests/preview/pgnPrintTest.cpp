/*
 * Tests how preview pages go to printers. A fixture builds a report of N pages whose one memo
 * reads "P1" to "Pn", swaps the global printer list for recording or Qt PDF printers, and calls
 * Print. The recording printer logs document calls, the paper and copy count it is given, and
 * which page texts each sheet drew. PDF output is read back with the pdfinfo and pdftotext tools.
 * Modal dialogs and message boxes are answered through scoped hooks. The fixture's destructor puts
 * back the printer list its last Use call replaced.
 */
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesOutput.h"

#include "model/pgnClass.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/PdfContents.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/PrintDialogInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/QueuePapers.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

// A physical printer that records every call.
class TRecordingPrinter : public TpgnCustomPrinter
{
public:
    // Copies becomes the MakesCopies answer. The resolution is fixed at 96 by 96 so the recorder
    // does not depend on any real device.
    TRecordingPrinter(QStringList& Log, bool Copies) : TpgnCustomPrinter(QStringLiteral("Rec"), QString()), FLog(Log), FCopies(Copies)
    {
        FDPI = QPoint(96, 96);
    }
    void Init() override
    {
        // Reads the shared static Valid at Init time, so a test must clear it before the recorder
        // is created to get an invalid printer.
        FInitialized = Valid;
        // Starts out on paper 9 with zero width and height, portrait, before any print parameters
        // arrive.
        StorePaper(9, 0, 0, poPortrait);
    }
    void Abort() override { FLog << QStringLiteral("Abort"); }
    // Drawing between BeginDoc and EndDoc lands on the recording canvas, so EndPage can inspect
    // it.
    void BeginDoc() override { FLog << QStringLiteral("BeginDoc"); FCanvas = &FRec; }
    // Clearing here makes EndPage see only what was drawn on the current sheet.
    void BeginPage() override { FRec.clearLog(); }
    void EndDoc() override { FLog << QStringLiteral("EndDoc"); }
    void EndPage() override
    {
        // The pages' own texts tell which pages were drawn on this sheet.
        QStringList drawn;
        // Every canvas line holding a whole word P followed by digits adds those digits. A joined
        // sheet carrying copies of pages 1, 1, 1 and 2 logs "page 1 1 1 2".
        for (const QString& line : FRec.log()) {
            const auto m = QRegularExpression(QStringLiteral("\\bP(\\d+)\\b")).match(line);
            if (m.hasMatch())
                drawn << m.captured(1);
        }
        // When no page text is found, the raw canvas log is copied into FLog first so a failing
        // test shows what was drawn. The sheet then logs "page ?".
        if (drawn.isEmpty())
            FLog << FRec.log();
        FLog << QStringLiteral("page ") + (drawn.isEmpty() ? QStringLiteral("?") : drawn.join(u' '));
    }
    void SetViewParams(int APaperSize, double W, double H, TPrinterOrientation O) override { StorePaper(APaperSize, W, H, O); }
    // Only this call logs, as "params <paper> copies <n>". SetViewParams just stores the paper, so
    // the log counts how often the print side is set up.
    void SetPrintParams(int APaperSize, double W, double H, TPrinterOrientation O, int, int, int ACopies) override
    {
        StorePaper(APaperSize, W, H, O);
        FLog << QStringLiteral("params %1 copies %2").arg(APaperSize).arg(ACopies);
    }
    // With false, the print loop cannot leave copies to the device and must send each copy itself.
    bool MakesCopies() const override { return FCopies; }
    // Shared by every recorder; the invalid-printer test clears it and sets it back.
    static inline bool Valid = true;

private:
    // Refers to the fixture's Log, so the recorder must not be used once that fixture is gone.
    QStringList& FLog;
    bool FCopies;
    testsupport::RecordingCanvas FRec;
};

// Printer list whose FillPrinters adds exactly one recording printer, passing on the shared log
// and the copies flag.
class TRecordingPrinters : public TpgnCustomPrinters
{
public:
    TRecordingPrinters(QStringList& Log, bool Copies) : FLog(Log), FCopies(Copies) {}
    void FillPrinters() override { AddPrinter(std::make_unique<TRecordingPrinter>(FLog, FCopies)); }

private:
    QStringList& FLog;
    bool FCopies;
};

// An export filter that records the pages it starts.
class TPageFilter : public TpgnCustomExportFilter
{
public:
    TPageFilter() : TpgnCustomExportFilter(CreateNoRegister) {}
    // Start always succeeds and objects are ignored, so StartPage is the only trace in Log. An
    // empty log means no page began.
    bool Start() override { return true; }
    void ExportObject(TpgnComponent*) override {}
    void Finish() override {}
    void StartPage(TpgnReportPage*, int Index) override { Log << QStringLiteral("StartPage %1").arg(Index); }
    QStringList Log;
};

class TQtPdfPrinters : public TpgnCustomPrinters
{
public:
    // A single Qt-backed printer named PDF. Where it writes comes from the print options' output
    // file name, which the PDF tests set.
    void FillPrinters() override { AddPrinter(std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString())); }
};

// The Qt printer writing PDF, noting the copies its device is to make as each document begins.
class TCopyCountingPdfPrinter : public TpgnPrinter
{
public:
    explicit TCopyCountingPdfPrinter(QList<int>& Counts) : TpgnPrinter(QStringLiteral("PDF"), QString()), FCounts(Counts) {}
    // The copy count is read before the base BeginDoc runs, so it shows what the device was asked
    // to make for this document.
    void BeginDoc() override
    {
        FCounts << Printer().copyCount();
        TpgnPrinter::BeginDoc();
    }

private:
    QList<int>& FCounts;
};

// Builds a finished set of preview pages in its constructor. Each Use call swaps in a printer list
// and keeps the replaced one in Saved.
struct PrintFixture
{
    // Count pages all come from one source page. PaperSize applies unless Width is positive, in
    // which case Width and Height are set as well. Corner adds a second text near the page's far
    // corner.
    explicit PrintFixture(int Count, int PaperSize = 11, double Width = 0, double Height = 0, bool Corner = false,
                          TPrinterOrientation Orientation = poPortrait)
    {
        pgnEngineInitialize();
        Report = std::make_unique<TpgnReport>(nullptr);
        // Silent mode and no print dialog by default, so Print runs unattended unless a test turns
        // the dialog on.
        Report->EngineOptions()->SetNewSilentMode(simSilent);
        Report->PrintOptions()->SetShowDialog(false);
        Engine = std::make_unique<testsupport::TRecordingEngine>(Report.get());
        // Pages are added as the final pass, with the recording engine attached to the preview
        // pages.
        Engine->SetFinalPass(true);
        Pages()->SetEngine(Engine.get());
        auto* page = new TpgnReportPage(Report.get());
        page->SetName(QStringLiteral("Page1"));
        page->SetPaperSize(PaperSize);
        // A zero or negative width leaves the page on its paper size's own dimensions.
        if (Width > 0) {
            page->SetPaperWidth(Width);
            page->SetPaperHeight(Height);
        }
        page->SetOrientation(Orientation);
        page->SetLeftMargin(10);
        page->SetTopMargin(10);
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 0, 400, 40);
        auto* memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(20, 10, 200, 20);
        TpgnMasterData* cornerBand = nullptr;
        if (Corner) {
            // A text in the page's far corner.
            cornerBand = new TpgnMasterData(page);
            cornerBand->SetName(QStringLiteral("MasterData2"));
            // The band's top is the paper height less 20, converted with pg01cm, less 40 more. The
            // memo's left is worked out the same way from the width less 60, which puts END close
            // to the bottom right.
            cornerBand->SetBounds(0, (page->PaperHeight() - 20) * pg01cm - 40, 400, 30);
            auto* corner = new TpgnMemoView(cornerBand);
            corner->SetName(QStringLiteral("Memo2"));
            corner->SetBounds((page->PaperWidth() - 20) * pg01cm - 60, 0, 50, 20);
            corner->SetText(QStringLiteral("END"));
        }
        // The engine is marked running only while the pages are being filled, then cleared once
        // Finish has run.
        Engine->SetRunning(true);
        Pages()->Initialize();
        Pages()->AddSourcePage(page);
        Pages()->BeginPass();
        // The memo text is set before AddObject so each stored page keeps its own "Pp". The band
        // top moves 40 per page, so page 2's band stands at 80.
        for (int p = 1; p <= Count; ++p) {
            Pages()->AddPage(page);
            memo->SetText(QStringLiteral("P%1").arg(p));
            band->SetTop(40.0 * p);
            Pages()->AddObject(band);
            // When present, the corner band goes onto every page.
            if (cornerBand)
                Pages()->AddObject(cornerBand);
        }
        Pages()->Finish();
        Engine->SetRunning(false);
    }
    // Engine is destroyed before Report, because members are destroyed in reverse order. Detaching
    // it first keeps the pages from pointing at a freed engine.
    ~PrintFixture()
    {
        if (Pages())
            Pages()->SetEngine(nullptr);
        pgnReplacePrinters(std::move(Saved));
    }
    // By default the recorder claims its device makes copies, so uncollated copies may be left to
    // it.
    void UseRecorder(bool Copies = true) { Saved = pgnReplacePrinters(pgnCreatePrinters<TRecordingPrinters>(Log, Copies)); }
    void UsePdf() { Saved = pgnReplacePrinters(pgnCreatePrinters<TQtPdfPrinters>()); }
    // The PDF printer noting into Counts the copies its device makes per document.
    void UseCountingPdf(QList<int>& Counts)
    {
        Saved = pgnReplacePrinters(pgnCreatePrinters<modeltest::TStandInPrinters>(
            [&Counts](modeltest::TStandInPrinters& l) { l.Add(std::make_unique<TCopyCountingPdfPrinter>(Counts)); }));
    }
    // The PDF printer writing File, noting into Counts as above; the print dialog writes there too,
    // whatever printers the machine has.
    QPrinter& UsePdfFile(const QString& File, QList<int>& Counts)
    {
        UseCountingPdf(Counts);
        // The current printer must be a TpgnPrinter, because dynamic_cast on a reference throws
        // std::bad_cast otherwise. Setting the device's file and the options' file keeps both
        // routes writing to the same place.
        QPrinter& device = dynamic_cast<TpgnPrinter&>(*pgnPrinters().GetCurrentPrinter()).Printer();
        device.setOutputFileName(File);
        Report->PrintOptions()->SetPrnOutFileName(File);
        return device;
    }
    // A print server's queue of these papers as the current printer, writing PDF to File.
    void UseQueue(const QList<TpgnDevicePaper>& Papers, const QString& File)
    {
        // One device named Queue offering Papers, selected by that same name as the current
        // printer.
        Saved = pgnReplacePrinters(pgnCreatePrinters<modeltest::TStandInDevices>(
            QList<TpgnPrinterDevice>{{QStringLiteral("Queue"), QString(), Papers}}, QStringLiteral("Queue")));
        Report->PrintOptions()->SetPrnOutFileName(File);
    }
    // Yields null if the report's preview pages are of another type, which the destructor allows
    // for.
    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    // Keeps the log entries holding "page ", one for each sheet EndPage closed.
    QStringList PagesSent() const { return Log.filter(QStringLiteral("page ")); }

    QStringList Log;
    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<testsupport::TRecordingEngine> Engine;
    std::unique_ptr<TpgnCustomPrinters> Saved;
};

// Waits at most 30 seconds and returns only standard output. A program that cannot start yields an
// empty string.
QString run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page texts of a PDF in order.
QStringList pdfPageTexts(const QString& File, int Pages)
{
    QStringList texts;
    // pdftotext is asked for one page at a time (-f i -l i, to stdout). simplified() collapses
    // whitespace, so a sheet with two pages reads "P1 P2".
    for (int i = 1; i <= Pages; ++i)
        texts << run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                                                   QString::number(i), File, QStringLiteral("-")})
                     .simplified();
    return texts;
}

using testsupport::fillInPrintDialog;
using testsupport::PrintDialogInput;

} // namespace

// SplitPage gives how many columns and rows of the second size cover the first, and whether the
// pieces are turned.
TEST(PrintTest, SplitPageCountsPiecesAndTurnsOnlyWhenFewer)
{
    struct Case { double W1, H1, W2, H2; int C, R; bool Rot; };
    // The fields are sheet width and height, piece width and height, then the expected columns,
    // rows and turn. A zero piece size yields one undivided piece. Huge sizes stop at 1000 per
    // side.
    const Case cases[] = {
        {210, 297, 148, 210, 1, 2, true},   // A5 on A4: two, turned
        {210, 297, 105, 148, 2, 2, false},  // A6 on A4: four
        {420, 297, 210, 297, 2, 1, false},  // A3 landscape over A4
        {100, 100, 0, 0, 1, 1, false},      // no size: one piece, no division
        {1e300, 1e6, 210, 297, 1000, 1000, false}, // past the limit of pieces per side
    };
    for (const Case& c : cases) {
        const TpgnSplitResult r = SplitPage(c.W1, c.H1, c.W2, c.H2);
        // The sizes are streamed with each check so a failing case can be told apart.
        EXPECT_EQ(r.Columns, c.C) << c.W1 << " " << c.W2;
        EXPECT_EQ(r.Rows, c.R) << c.H1 << " " << c.H2;
        EXPECT_EQ(r.Rotated, c.Rot);
    }
}

TEST(PrintTest, SplitPiecesOfOnePageAreBoundedAndCanBeStopped)
{
    // A page a kilometre high, one a kilometre square, and sizes past any float-to-int conversion.
    for (const auto& [w, h] : {std::pair{210.0, 1e6}, std::pair{1e6, 1e6}, std::pair{1e300, 1e300}}) {
        PrintFixture f(1, 11, w, h);
        f.UseRecorder();
        f.Report->PrintOptions()->SetPrintMode(pmSplit);
        EXPECT_TRUE(f.Pages()->Print());
        const qsizetype pieces = f.PagesSent().size();
        // Between 990 and 1000 sheets: bounded, yet not cut short. EndDoc last shows the run ended
        // normally.
        EXPECT_LE(pieces, 1000) << w << " x " << h;
        EXPECT_GE(pieces, 990) << w << " x " << h;
        EXPECT_EQ(f.Log.last(), QStringLiteral("EndDoc"));
    }
    // Cancelled while the third piece goes out: no fourth.
    PrintFixture f(1, 11, 210, 1e6);
    f.UseRecorder();
    f.Report->PrintOptions()->SetPrintMode(pmSplit);
    int progress = 0;
    // Only ptPrinting progress is counted. At the third, Terminated is set, so the third sheet
    // finishes and no fourth begins.
    f.Report->SetOnProgress([&](TpgnReport* Sender, TpgnProgressType Type, int) {
        if (Type == ptPrinting && ++progress == 3)
            Sender->SetTerminated(true);
    });
    EXPECT_TRUE(f.Pages()->Print());
    EXPECT_EQ(f.PagesSent().size(), 3);
    // A terminated run ends with Abort, not EndDoc, yet Print still returns true.
    EXPECT_EQ(f.Log.last(), QStringLiteral("Abort"));
}

TEST(PrintTest, PageOrderCopiesAndRanges)
{
    // Columns: page count, copies, collate, page list, odd/even/all, reverse, whether the device
    // makes copies, expected sheets, and the expected copies passed to the printer.
    struct Case { int Count; int Copies; bool Collate; QString Numbers; TpgnPrintPages Which; bool Reverse; bool DeviceCopies;
                  QStringList Pages; QString Params; };
    // Collated copies are always sent by the loop (copies 1). Uncollated copies go to a device
    // that makes them (copies 3, each page once), otherwise the loop repeats each page. Copies 0
    // is treated as one, and "2-3" on two pages prints only page 2.
    const Case cases[] = {
        {5, 2, true, QStringLiteral("1,3-4"), ppAll, false, true,
         {"page 1", "page 3", "page 4", "page 1", "page 3", "page 4"}, QStringLiteral("copies 1")},
        {6, 1, true, QString(), ppEven, true, true, {"page 6", "page 4", "page 2"}, QStringLiteral("copies 1")},
        {5, 1, true, QString(), ppOdd, true, true, {"page 5", "page 3", "page 1"}, QStringLiteral("copies 1")},
        {2, 3, false, QString(), ppAll, false, true, {"page 1", "page 2"}, QStringLiteral("copies 3")},
        {2, 3, false, QString(), ppAll, false, false,
         {"page 1", "page 1", "page 1", "page 2", "page 2", "page 2"}, QStringLiteral("copies 1")},
        {2, 0, true, QStringLiteral("2-3"), ppAll, false, true, {"page 2"}, QStringLiteral("copies 1")},
    };
    for (const Case& c : cases) {
        PrintFixture f(c.Count);
        f.UseRecorder(c.DeviceCopies);
        TpgnPrintOptions* o = f.Report->PrintOptions();
        o->SetCopies(c.Copies);
        o->SetCollate(c.Collate);
        o->SetPageNumbers(c.Numbers);
        o->SetPrintPages(c.Which);
        o->SetReverse(c.Reverse);
        EXPECT_TRUE(f.Pages()->Print());
        EXPECT_EQ(f.PagesSent(), c.Pages) << f.Log.join(u'\n').toStdString();
        // Same paper on every page: the printer is set up once.
        EXPECT_EQ(f.Log.filter(QStringLiteral("params")), QStringList{QStringLiteral("params 11 ") + c.Params});
        EXPECT_EQ(f.Log.first(), QStringLiteral("params 11 ") + c.Params);
        EXPECT_EQ(f.Log.last(), QStringLiteral("EndDoc"));
        EXPECT_EQ(f.Log.count(QStringLiteral("BeginDoc")), 1);
        // The options come back as they were.
        EXPECT_EQ(o->Copies(), c.Copies);
        EXPECT_EQ(o->PageNumbers(), c.Numbers);
        // CopyNo is back to 0 once the run is over.
        EXPECT_EQ(f.Pages()->CopyNo(), 0);
    }
}

TEST(PrintTest, JoinedPagesCarryCopiesOverSheets)
{
    // Custom 105 by 148 pages joined onto sheet 9; the comment's four to a sheet is borne out by
    // the first sheet holding four cells.
    PrintFixture f(3, pgnCustomPaper, 105, 148); // A6 pages: four to an A4 sheet
    f.UseRecorder();
    TpgnPrintOptions* o = f.Report->PrintOptions();
    o->SetPrintMode(pmJoin);
    o->SetPrintOnSheet(9);
    o->SetCopies(3);
    o->SetCollate(false);
    std::vector<int> copyNos;
    QStringList printed;
    // OnPrintPage fires once for each copy of each page. Uncollated, the copy numbers run 1, 2, 3
    // for every page.
    f.Report->SetOnPrintPage([&](TpgnReportPage*, int CopyNo) { copyNos.push_back(CopyNo); });
    EXPECT_TRUE(f.Pages()->Print());
    EXPECT_EQ(copyNos, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    // Uncollated copies fill the cells in order: three of page 1 and the first of page 2, then 2 2
    // 3 3, then the last 3.
    EXPECT_EQ(f.PagesSent(), (QStringList{"page 1 1 1 2", "page 2 2 3 3", "page 3"})) << f.Log.join(u'\n').toStdString();
    EXPECT_EQ(f.Log.count(QStringLiteral("BeginDoc")), 1);
    EXPECT_EQ(f.Log.last(), QStringLiteral("EndDoc"));

    // Collated: each cell takes the next page, each copy its own sheets, one document.
    PrintFixture g(3, pgnCustomPaper, 105, 148);
    g.UseRecorder();
    g.Report->PrintOptions()->SetPrintMode(pmJoin);
    g.Report->PrintOptions()->SetPrintOnSheet(9);
    g.Report->PrintOptions()->SetCopies(2);
    EXPECT_TRUE(g.Pages()->Print());
    // Collated, each copy starts its own sheet instead of filling the fourth cell, yet both copies
    // share one document.
    EXPECT_EQ(g.PagesSent(), (QStringList{"page 1 2 3", "page 1 2 3"}));
    EXPECT_EQ(g.Log.count(QStringLiteral("BeginDoc")), 1);
    EXPECT_EQ(g.Log.count(QStringLiteral("EndDoc")), 1);
}

TEST(PrintTest, FailuresAreReported)
{
    {
        PrintFixture f(2);
        f.UseRecorder();
        // "1,x" cannot be read. Print throws, but OnAfterPrintReport still runs, nothing is sent,
        // and the list stays as it was.
        f.Report->PrintOptions()->SetPageNumbers(QStringLiteral("1,x"));
        bool after = false;
        f.Report->SetOnAfterPrintReport([&](rtl::Persistent*) { after = true; });
        EXPECT_ANY_THROW(f.Pages()->Print());
        EXPECT_TRUE(after);
        EXPECT_TRUE(f.PagesSent().isEmpty());
        EXPECT_EQ(f.Report->PrintOptions()->PageNumbers(), QStringLiteral("1,x"));
    }
    {
        // A cancelled dialog prints nothing and keeps the options.
        PrintFixture f(2);
        f.UseRecorder();
        f.Report->PrintOptions()->SetShowDialog(true);
        // Every modal dialog is answered with Cancel. The recorder's log stays empty, so not even
        // print parameters are sent.
        platform::ScopedModalDialogHook hook([](QDialog&) { return mrCancel; });
        EXPECT_FALSE(f.Pages()->Print());
        EXPECT_TRUE(f.Log.isEmpty());
        EXPECT_TRUE(f.Report->PrintOptions()->ShowDialog());
    }
    {
        // Cancel during printing aborts at the next page.
        PrintFixture f(4);
        f.UseRecorder();
        int seen = 0;
        // Terminated is set while the second page is being sent. That sheet still goes out and the
        // run aborts before the third.
        f.Report->SetOnPrintPage([&](TpgnReportPage*, int) {
            if (++seen == 2)
                f.Report->SetTerminated(true);
        });
        EXPECT_TRUE(f.Pages()->Print());
        EXPECT_EQ(f.PagesSent().size(), 2);
        EXPECT_TRUE(f.Log.contains(QStringLiteral("Abort")));
    }
}

TEST(PrintTest, QtPrinterWritesPdf)
{
    QTemporaryDir dir;
    // Columns: page count, copies, collate, mode, paper, expected sheet count (0 for a split),
    // sheet size in points, and the texts of each sheet.
    struct Case { int Count; int Copies; bool Collate; TpgnPrintMode Mode; int Paper; int Sheets; QString Size; QStringList Texts; };
    const Case cases[] = {
        {3, 1, true, pmDefault, 11, 3, QStringLiteral("419.5 x 595.3"), {"P1", "P2", "P3"}},
        {2, 3, false, pmDefault, 11, 6, QStringLiteral("419.5 x 595.3"), {"P1", "P1", "P1", "P2", "P2", "P2"}},
        {5, 1, true, pmJoin, 11, 3, QStringLiteral("841.8 x 595.3"), {"P1 P2", "P3 P4", "P5"}},
        {2, 1, true, pmScale, 11, 2, QStringLiteral("595.3 x 841.8"), {"P1", "P2"}},
        {1, 1, true, pmSplit, 8, 0, QStringLiteral("841.8 x 595.3"), {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The corner text is added only for the split case, so the pieces can be shown to cover
        // the page's far end.
        PrintFixture f(c.Count, c.Paper, 0, 0, c.Mode == pmSplit);
        f.UsePdf();
        const QString file = dir.filePath(QStringLiteral("out%1.pdf").arg(++n));
        TpgnPrintOptions* o = f.Report->PrintOptions();
        o->SetPrnOutFileName(file);
        o->SetCopies(c.Copies);
        o->SetCollate(c.Collate);
        o->SetPrintMode(c.Mode);
        o->SetPrintOnSheet(9);
        EXPECT_TRUE(f.Pages()->Print());
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        // pdfinfo reports "Pages: n" for the whole file.
        const int sheets = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        if (c.Sheets == 0) {
            // A split page: more than one sheet, together showing the whole page.
            EXPECT_GE(sheets, 2);
            const QString all = pdfPageTexts(file, sheets).join(u' ');
            EXPECT_TRUE(all.contains(QStringLiteral("P1")) && all.contains(QStringLiteral("END"))) << all.toStdString();
        } else {
            EXPECT_EQ(sheets, c.Sheets) << info.toStdString();
        }
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        const QStringList want = c.Size.split(QStringLiteral(" x "));
        // Sizes are compared within 0.6 points, enough for pdfinfo's rounding to one decimal.
        EXPECT_NEAR(size.captured(1).toDouble(), want[0].toDouble(), 0.6) << info.toStdString();
        EXPECT_NEAR(size.captured(2).toDouble(), want[1].toDouble(), 0.6) << info.toStdString();
        if (!c.Texts.isEmpty()) {
            EXPECT_EQ(pdfPageTexts(file, c.Sheets), c.Texts);
        }
    }
}

// A report page on a queue's own paper prints on that paper's size, either way up: the queue's RA4
// is 609 x 864 points, not German Std Fanfold's 612 x 864 that Qt takes it for.
TEST(PrintTest, APageOnAQueuesOwnPaperPrintsOnThePapersSize)
{
    QTemporaryDir dir;
    // The queue paper's points converted to millimetres: 609 by 864 points is about 214.8 by 304.8
    // mm.
    const double width = 609 * 25.4 / 72, height = 864 * 25.4 / 72;
    const struct
    {
        TPrinterOrientation Orientation;
        const char* Size;
    } cases[] = {{poPortrait, "609 x 864 pts"}, {poLandscape, "864 x 609 pts"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        PrintFixture f(2, pgnCustomPaper, width, height, false, c.Orientation);
        const QString file = dir.filePath(QStringLiteral("ra4.pdf"));
        f.UseQueue(testsupport::cupsPdfQueuePapers(), file);
        EXPECT_TRUE(f.Pages()->Print());
        const QString info =
            testsupport::pdfinfo({QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), file});
        // pdfinfo prints one "Page    n size" line for each page when given -f and -l. Both pages
        // must match, turned for landscape.
        for (const char* page : {"Page    1 size", "Page    2 size"})
            EXPECT_EQ(testsupport::pdfInfoValue(info, QLatin1String(page)), QString::fromLatin1(c.Size)) << info.toStdString();
        EXPECT_EQ(pdfPageTexts(file, 2), (QStringList{"P1", "P2"}));
    }
}

TEST(PrintTest, PdfTextsStandWhereThePagePutsThem)
{
    QTemporaryDir dir;
    PrintFixture f(2);
    f.UsePdf();
    const QString file = dir.filePath(QStringLiteral("pos.pdf"));
    f.Report->PrintOptions()->SetPrnOutFileName(file);
    EXPECT_TRUE(f.Pages()->Print());
    // The -bbox form puts each word in an element with its box in points, which the expression
    // below reads.
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Page 2's memo at band top 80 + 10 px, left 20 px (+ the page's 10 mm margin).
    const auto m = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>P2<")).match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
    // With the margin at 10 mm (about 28.35 pt), x expects 28.35 + 22 × 0.75 ≈ 44.85 pt. y expects
    // 28.35 + 90 × 0.75 ≈ 95.85 pt. The tolerance is 1 mm plus 3 pt.
    const double pxToPt = 72.0 / 96.0, mmToPt = 72 / 25.4;
    EXPECT_NEAR(m.captured(1).toDouble(), 10 * mmToPt + 20 * pxToPt + 2 * pxToPt, 1 * mmToPt + 3);
    EXPECT_NEAR(m.captured(2).toDouble(), 10 * mmToPt + 90 * pxToPt, 1 * mmToPt + 3);
}

TEST(PrintTest, PdfClipsOnlyTextsThatOverflowTheirBox)
{
    // Texts that fit their box (word wrap on or off) go to the PDF as text without a clip path;
    // a text wider than its box is clipped. Every text stays text, where the page puts it.
    pgnEngineInitialize();
    // Built by hand rather than with PrintFixture, because this page needs three memos with their
    // own widths and wrap settings.
    TpgnReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.PrintOptions()->SetShowDialog(false);
    testsupport::TRecordingEngine engine(&report);
    engine.SetFinalPass(true);
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report.PreviewPages());
    pages->SetEngine(&engine);
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetLeftMargin(10);
    page->SetTopMargin(10);
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 600, 100);
    struct Cell { const char* Name; const char* Text; double Left, Top, Width; bool Wrap; };
    // The first two texts fit a 200 px box. "Overflowing words" in a 40 px box is the only one
    // that cannot fit.
    const Cell cells[] = {
        {"Wrapped", "Fits in its box", 20, 10, 200, true},
        {"Unwrapped", "Also fits in its box", 20, 40, 200, false},
        {"Overflow", "Overflowing words", 300, 10, 40, false},
    };
    for (const Cell& c : cells) {
        auto* memo = new TpgnMemoView(band);
        memo->SetName(QLatin1String(c.Name));
        memo->SetBounds(c.Left, c.Top, c.Width, 20);
        memo->SetWordWrap(c.Wrap);
        memo->SetText(QLatin1String(c.Text));
    }
    engine.SetRunning(true);
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    pages->AddPage(page);
    pages->AddObject(band);
    pages->Finish();
    engine.SetRunning(false);

    // The swap is undone by hand here, since no fixture destructor does it.
    auto saved = pgnReplacePrinters(pgnCreatePrinters<TQtPdfPrinters>());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clip.pdf"));
    report.PrintOptions()->SetPrnOutFileName(file);
    EXPECT_TRUE(pages->Print());
    // The engine on the stack is destroyed before the report, so it is detached first.
    pages->SetEngine(nullptr);
    pgnReplacePrinters(std::move(saved));

    const QByteArray contents = testsupport::pdfContents(file);
    // Tj and TJ are the PDF text-showing operators. Without them the texts were drawn as something
    // other than text.
    ASSERT_TRUE(contents.contains("Tj") || contents.contains("TJ")) << "no text in the page description";
    // Qt ends a clip path with "W n" (or "W* n"): one clip, the overflowing text's.
    const qsizetype clips = contents.count("W n") + contents.count("W* n");
    EXPECT_EQ(clips, 1) << contents.left(4000).toStdString();

    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const double pxToPt = 72.0 / 96.0, mmToPt = 72 / 25.4;
    for (const Cell& c : cells) {
        // Only the first word of each text is sought, since pdftotext reports words one by one.
        const QString word = QString::fromLatin1(c.Text).section(u' ', 0, 0);
        const auto m = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>") + word + u'<')
                           .match(bbox);
        ASSERT_TRUE(m.hasMatch()) << word.toStdString() << bbox.toStdString();
        // The box's left plus the gap of 2 px; the line's top a little below the box's top.
        EXPECT_NEAR(m.captured(1).toDouble(), 10 * mmToPt + (c.Left + 2) * pxToPt, 1) << c.Name;
        EXPECT_NEAR(m.captured(2).toDouble(), 10 * mmToPt + (c.Top + 2) * pxToPt, 2.5) << c.Name;
    }
}

TEST(PrintTest, DialogChoosesRangeAndCopiesForThisRunOnly)
{
    PrintFixture f(5);
    f.UseRecorder();
    TpgnPrintOptions* o = f.Report->PrintOptions();
    o->SetShowDialog(true);
    int minPage = 0, maxPage = 0;
    bool pageRange = false;
    // The hook reads what the dialog was given, then picks pages 2 to 3 with two collated copies
    // on the dialog's printer and accepts.
    platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
        auto& dialog = dynamic_cast<QPrintDialog&>(Dialog);
        minPage = dialog.minPage();
        maxPage = dialog.maxPage();
        pageRange = dialog.testOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(2, 3);
        dialog.printer()->setCopyCount(2);
        dialog.printer()->setCollateCopies(true);
        return mrOk;
    });
    EXPECT_TRUE(f.Pages()->Print());
    // The dialog is offered pages 1 to the report's page count, with page ranges allowed.
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 5);
    EXPECT_TRUE(pageRange);
    // The dialog's choice prints 2 3 twice, yet the report's options keep one copy and no page
    // list.
    EXPECT_EQ(f.PagesSent(), (QStringList{"page 2", "page 3", "page 2", "page 3"}));
    EXPECT_EQ(o->Copies(), 1);
    EXPECT_TRUE(o->PageNumbers().isEmpty());
}

// Qt's print dialog filled in as a person does: exactly the pages the "Pages" list or the range
// names go out, each copy sent once by the print loop while the device makes one.
TEST(PrintTest, PrintDialogPagesAndCopiesGoOutOnce)
{
    struct Case
    {
        QList<PrintDialogInput> Shown;
        QStringList Texts;
        QStringList Messages;
    };
    const QString hint = QStringLiteral("Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12\n"
                                        "The report has 5 pages.");
    // Each input, by the results it gives, reads as page list, from, to, copies and collate. With
    // collate off, the from/to case prints P2 P2 P3 P3.
    const Case cases[] = {
        {{{QStringLiteral("3")}}, {"P3"}, {}},
        {{{QStringLiteral("1,3")}}, {"P1", "P3"}, {}},
        {{{QStringLiteral("2-3"), 0, 0, 2, true}}, {"P2", "P3", "P2", "P3"}, {}},
        {{{QString(), 2, 3, 2, true}}, {"P2", "P3", "P2", "P3"}, {}},
        {{{QString(), 2, 3, 2, false}}, {"P2", "P2", "P3", "P3"}, {}},
        // A list that names no page is asked for again.
        {{{QStringLiteral("x")}, {QStringLiteral("4")}}, {"P4"}, {hint}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Texts.join(u' ').toStdString());
        PrintFixture f(5);
        QList<int> copyCounts;
        const QString file = dir.filePath(QStringLiteral("dialog%1.pdf").arg(++n));
        QPrinter& device = f.UsePdfFile(file, copyCounts);
        TpgnPrintOptions* o = f.Report->PrintOptions();
        o->SetShowDialog(true);
        QStringList refused, messages;
        qsizetype shown = 0;
        platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
            // Answers each showing with the next input and cancels once they run out. refused must
            // stay empty, as checked below.
            return shown < c.Shown.size() ? fillInPrintDialog(Dialog, c.Shown[shown++], refused) : mrCancel;
        });
        // Every message box is recorded and answered OK, so the hint text can be compared.
        platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& R) {
            messages << R.Text;
            return mrOk;
        });
        EXPECT_TRUE(f.Pages()->Print());
        EXPECT_EQ(refused, QStringList());
        EXPECT_EQ(messages, c.Messages);
        EXPECT_EQ(shown, c.Shown.size());
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt(), c.Texts.size());
        EXPECT_EQ(pdfPageTexts(file, static_cast<int>(c.Texts.size())), c.Texts);
        // One document was begun with the device asked for a single copy, so the loop itself sent
        // every copy.
        EXPECT_EQ(copyCounts, QList<int>{1});
        // Nothing the dialog chose stays on the device or in the options.
        EXPECT_EQ(device.copyCount(), 1);
        EXPECT_TRUE(device.pageRanges().isEmpty());
        EXPECT_EQ(device.printRange(), QPrinter::AllPages);
        EXPECT_EQ(o->Copies(), 1);
        EXPECT_TRUE(o->PageNumbers().isEmpty());
    }
}

// A page list that names no page of the report prints nothing and says so, whether the report's
// options hold it or it is typed into Qt's print dialog (which then asks again; the test cancels the
// second showing). A list naming some pages prints those, and no list prints every page. What came
// out is read back from the PDF.
TEST(PrintTest, PageListNamingNoPageOfTheReportPrintsNothing)
{
    // The hint names the report's page count, here 4 pages.
    const QString hint = QStringLiteral("Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12\n"
                                        "The report has 4 pages.");
    struct Case
    {
        QString Numbers;
        int Copies;
        // Texts empty means Print returns false and no file is written.
        QStringList Texts; // empty: no document at all
        bool Typed;        // also typed into the dialog's Pages box
    };
    // "7-9", "0", "9" and "5-" name no page of four. A list naming some pages prints only those,
    // and "9,3" with two copies prints P3 twice.
    const Case cases[] = {
        {QStringLiteral("7-9"), 2, {}, true},
        {QStringLiteral("0"), 2, {}, true},
        {QStringLiteral("9"), 1, {}, true},
        {QStringLiteral("5-"), 1, {}, true},
        {QStringLiteral("2,7-9"), 1, {"P2"}, true},
        {QStringLiteral("9,3"), 2, {"P3", "P3"}, true},
        // Qt's dialog reads no list holding a 0, so it asks again as for "0".
        {QStringLiteral("0,4"), 2, {"P4", "P4"}, false},
        {QString(), 1, {"P1", "P2", "P3", "P4"}, false},
    };
    QTemporaryDir dir;
    int n = 0;
    // Every case is run from the options first. Those marked Typed are run again through the
    // dialog, with the options left at one copy and no list.
    for (const bool typed : {false, true}) {
        for (const Case& c : cases) {
            if (typed && !c.Typed)
                continue;
            SCOPED_TRACE((typed ? "typed " : "options ") + c.Numbers.toStdString());
            PrintFixture f(4);
            QList<int> begun;
            const QString file = dir.filePath(QStringLiteral("list%1.pdf").arg(++n));
            f.UsePdfFile(file, begun);
            TpgnPrintOptions* o = f.Report->PrintOptions();
            o->SetCopies(typed ? 1 : c.Copies);
            if (!typed)
                o->SetPageNumbers(c.Numbers);
            o->SetShowDialog(typed);
            QStringList refused, messages;
            int shown = 0;
            QString shownAgain;
            platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
                // The first showing types the case's list and copies. A second showing can only
                // follow the hint: the hook records its Pages box and cancels.
                if (shown++ == 0)
                    return fillInPrintDialog(Dialog, {c.Numbers, 0, 0, c.Copies, true}, refused);
                shownAgain = testsupport::printDialogPages(Dialog);
                return mrCancel;
            });
            platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& R) {
                messages << R.Text;
                return mrOk;
            });
            int pagesAsked = 0;
            f.Report->SetOnPrintPage([&](TpgnReportPage*, int) { ++pagesAsked; });
            const bool printed = f.Pages()->Print();
            EXPECT_EQ(refused.join(u'|').toStdString(), "");
            // A list naming no page: the hint comes once, no OnPrintPage, no document begun, no
            // file. When typed, the dialog was shown a second time holding the list as typed.
            if (c.Texts.isEmpty()) {
                EXPECT_FALSE(printed);
                EXPECT_EQ(messages.join(u'|').toStdString(), hint.toStdString());
                EXPECT_EQ(shown, typed ? 2 : 0);
                // Asked again with the list as typed.
                EXPECT_EQ(shownAgain, typed ? QStringLiteral("Pages ") + c.Numbers : QString());
                EXPECT_EQ(pagesAsked, 0);
                EXPECT_TRUE(begun.isEmpty());
                EXPECT_FALSE(QFile::exists(file));
            } else {
                EXPECT_TRUE(printed);
                EXPECT_EQ(messages.join(u'|').toStdString(), "");
                // A list naming some pages: one showing when typed, one OnPrintPage for each
                // printed sheet, one document, one copy on the device.
                EXPECT_EQ(shown, typed ? 1 : 0);
                EXPECT_EQ(pagesAsked, c.Texts.size());
                EXPECT_EQ(begun, QList<int>{1});
                const QString info = run(QStringLiteral("pdfinfo"), {file});
                EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt(),
                          c.Texts.size());
                EXPECT_EQ(pdfPageTexts(file, static_cast<int>(c.Texts.size())), c.Texts);
            }
            // The run's choices leave the options as they were.
            EXPECT_EQ(o->PageNumbers(), typed ? QString() : c.Numbers);
            EXPECT_EQ(o->Copies(), typed ? 1 : c.Copies);
            EXPECT_EQ(f.Pages()->CopyNo(), 0);
        }
    }
}

// After the page-list hint, Qt's print dialog comes back with the list as typed, chosen: Print as it
// stands gives the hint again and prints nothing, never every page; a list put right prints its
// pages. The message says how many pages the report has.
TEST(PrintTest, ThePrintDialogComesBackWithTheTypedList)
{
    const QString hint = QStringLiteral("Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12\n"
                                        "The report has 4 pages.");
    struct Case
    {
        // Cases: a name for the trace, the list typed at the first showing, and the list typed at
        // the third showing (empty means cancel there).
        const char* Name;
        QString Typed;
        QString Retyped; // typed at the third showing; empty: cancelled there
        QStringList Texts;
    };
    const Case cases[] = {
        {"cancelled", QStringLiteral("7-9"), QString(), {}},
        {"put right", QStringLiteral("7-9"), QStringLiteral("2-3"), {"P2", "P3"}},
        {"not read", QStringLiteral("x"), QStringLiteral("4"), {"P4"}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PrintFixture f(4);
        QList<int> begun;
        const QString file = dir.filePath(QStringLiteral("again%1.pdf").arg(++n));
        f.UsePdfFile(file, begun);
        f.Report->PrintOptions()->SetShowDialog(true);
        QStringList refused, messages, pagesShown;
        int shown = 0;
        platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
            // The Pages box is recorded at every showing: "All" at first, then the list as typed.
            pagesShown << testsupport::printDialogPages(Dialog);
            switch (shown++) {
            case 0:
                // The first showing types the case's list.
                return fillInPrintDialog(Dialog, {c.Typed}, refused);
            case 1:
                // The second showing presses Print as it stands. The list is still the bad one, so
                // the hint comes a second time.
                return testsupport::pressPrint(Dialog, refused);
            default:
                // The third showing either cancels or types a list that names real pages.
                return c.Retyped.isEmpty() ? mrCancel : fillInPrintDialog(Dialog, {c.Retyped}, refused);
            }
        });
        platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& R) {
            messages << R.Text;
            return mrOk;
        });
        const bool printed = f.Pages()->Print();
        EXPECT_EQ(refused.join(u'|').toStdString(), "");
        EXPECT_EQ(pagesShown, (QStringList{QStringLiteral("All"), QStringLiteral("Pages ") + c.Typed,
                                           QStringLiteral("Pages ") + c.Typed}));
        // Two hints in every case, since both the first and second showings carried the bad list.
        EXPECT_EQ(messages, (QStringList{hint, hint}));
        EXPECT_EQ(printed, !c.Texts.isEmpty());
        if (c.Texts.isEmpty()) {
            EXPECT_TRUE(begun.isEmpty());
            EXPECT_FALSE(QFile::exists(file));
        } else {
            EXPECT_EQ(pdfPageTexts(file, static_cast<int>(c.Texts.size())), c.Texts);
            const QString info = run(QStringLiteral("pdfinfo"), {file});
            EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt(),
                      c.Texts.size());
        }
    }
}

// A job is named after the report, else the file of its template without the folder; so is the print
// dialog's printer, whose name Qt's print-to-file puts after the folder it suggests.
TEST(PrintTest, TheJobIsNamedAfterTheReportElseTheFileWithoutItsFolder)
{
    QTemporaryDir dir;
    const struct
    {
        QString Name;
        QString File;
        QString Title;
    } cases[] = {
        {QStringLiteral("Quarterly"), dir.filePath(QStringLiteral("reports/four.qtm")), QStringLiteral("Quarterly")},
        {QString(), dir.filePath(QStringLiteral("reports/four.qtm")), QStringLiteral("four.qtm")},
        {QString(), QStringLiteral("four.qtm"), QStringLiteral("four.qtm")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        PrintFixture f(2);
        QList<int> begun;
        const QString file = dir.filePath(QStringLiteral("job%1.pdf").arg(++n));
        f.UsePdfFile(file, begun);
        f.Report->ReportOptions()->SetName(c.Name);
        f.Report->SetFileName(c.File);
        f.Report->PrintOptions()->SetShowDialog(true);
        QStringList refused, docNames;
        platform::ScopedModalDialogHook hook([&](QDialog& Dialog) {
            // The dialog's printer must already carry the job name when it is shown.
            docNames << dynamic_cast<QPrintDialog&>(Dialog).printer()->docName();
            // No list, from 1 to 2, so both pages print.
            return fillInPrintDialog(Dialog, {QString(), 1, 2}, refused);
        });
        EXPECT_TRUE(f.Pages()->Print());
        EXPECT_EQ(refused, QStringList());
        EXPECT_EQ(docNames, QStringList{c.Title});
        // The same name reaches the current printer's Title and the PDF's Title field.
        EXPECT_EQ(pgnPrinters().GetCurrentPrinter()->Title(), c.Title);
        const auto title = QRegularExpression(QStringLiteral("Title:\\s+(.*)")).match(run(QStringLiteral("pdfinfo"), {file}));
        EXPECT_EQ(title.captured(1).trimmed(), c.Title);
    }
}

TEST(PrintTest, InvalidPrinterAndStoreClearedWhilePrinting)
{
    {
        // Cleared before the fixture and recorder exist, since Init reads it. It is set back right
        // after Print so later recorders are valid.
        TRecordingPrinter::Valid = false;
        PrintFixture f(2);
        f.UseRecorder();
        QStringList shown;
        // setMessageBoxHook returns the hook it replaced, which is put back once Print has
        // returned.
        auto saved = platform::setMessageBoxHook([&](const platform::MessageBoxRequest& R) {
            shown << R.Text;
            return mrOk;
        });
        EXPECT_FALSE(f.Pages()->Print());
        platform::setMessageBoxHook(saved);
        TRecordingPrinter::Valid = true;
        // An invalid printer shows this one message, Print returns false, and no sheet is sent.
        EXPECT_EQ(shown, QStringList{"Printer selected is not valid"});
        EXPECT_TRUE(f.PagesSent().isEmpty());
    }
    {
        // Events that run while printing clear the store: the run stops at the next page.
        PrintFixture f(4);
        f.UseRecorder();
        // The store is cleared while the first page is sent. That sheet goes out, then the run
        // aborts.
        f.Report->SetOnPrintPage([&](TpgnReportPage*, int) { f.Pages()->Clear(); });
        EXPECT_TRUE(f.Pages()->Print());
        EXPECT_EQ(f.PagesSent().size(), 1);
        EXPECT_TRUE(f.Log.contains(QStringLiteral("Abort")));
    }
}

// The same number of pages read back meanwhile are other pages: printing and exporting stop too.
TEST(PrintTest, StoreReloadedWhilePrintingOrExporting)
{
    PrintFixture f(4);
    QByteArray saved;
    {
        QBuffer out(&saved);
        out.open(QIODevice::WriteOnly);
        // The four pages are saved, so reload can read the same content back into the store.
        f.Pages()->SaveToStream(out);
    }
    const auto reload = [&] {
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        f.Pages()->LoadFromStream(in);
    };
    // Reloading identical content still changes Generation; that change is how a run notices it
    // holds other pages.
    const quint64 before = f.Pages()->Generation();
    reload();
    EXPECT_NE(f.Pages()->Generation(), before);
    ASSERT_EQ(f.Pages()->GetCount(), 4);

    f.UseRecorder();
    bool once = true;
    // std::exchange returns the old flag and sets it false, so only the first OnPrintPage reloads.
    f.Report->SetOnPrintPage([&](TpgnReportPage*, int) {
        if (std::exchange(once, false))
            reload();
    });
    EXPECT_TRUE(f.Pages()->Print());
    // Only the sheet already under way is sent; the run aborts though the count is still 4.
    EXPECT_EQ(f.PagesSent().size(), 1);
    EXPECT_TRUE(f.Log.contains(QStringLiteral("Abort")));
    EXPECT_EQ(f.Pages()->GetCount(), 4);

    // Without a reload every page goes out.
    f.Log.clear();
    // With the handler removed and nothing reloaded, all four pages go out.
    f.Report->SetOnPrintPage(nullptr);
    EXPECT_TRUE(f.Pages()->Print());
    EXPECT_EQ(f.PagesSent().size(), 4);

    TPageFilter filter;
    // Progress is on for the filter, and the reload is tied to the first ptExporting progress
    // event.
    filter.SetShowProgress(true);
    once = true;
    f.Report->SetOnProgress([&](TpgnReport*, TpgnProgressType Type, int) {
        if (Type == ptExporting && std::exchange(once, false))
            reload();
    });
    EXPECT_TRUE(f.Pages()->Export(&filter));
    // The export began before any page, so StartPage never ran, yet Export returns true.
    EXPECT_TRUE(filter.Log.filter(QStringLiteral("StartPage")).isEmpty()) << filter.Log.join(u'\n').toStdString();
    f.Report->SetOnProgress(nullptr);
}

TEST(PrintTest, PagesOfAPartlyLoadedFileGoBackToItOncePrinted)
{
    // Printing reads each page left in the file as it comes and lets it go once sent, so a long
    // report is never held whole; a page asked for again (copies side by side) is read again.
    PrintFixture f(6);
    QByteArray saved;
    {
        QBuffer out(&saved);
        out.open(QIODevice::WriteOnly);
        f.Pages()->SaveToStream(out);
    }
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(saved);
    buffer->open(QIODevice::ReadOnly);
    // The buffer is handed over to the pages, and the second argument gives a partly loaded store:
    // the checks below find pages left in the file and none held in memory.
    f.Pages()->LoadFromStream(std::move(buffer), true);
    ASSERT_EQ(f.Pages()->GetCount(), 6);
    TpgnXMLItem* list = f.Pages()->XMLDoc().Root()->FindItem(QStringLiteral("previewpages"));
    // Counts the XML items that can be let go and how many of those are held in memory.
    const auto loadedOfFile = [&] {
        int swapped = 0, loaded = 0;
        for (int i = 0; i < list->Count(); ++i) {
            swapped += list->Items(i)->Unloadable();
            loaded += list->Items(i)->Unloadable() && list->Items(i)->Loaded();
        }
        return std::pair{swapped, loaded};
    };
    ASSERT_GT(loadedOfFile().first, 0);
    ASSERT_EQ(loadedOfFile().second, 0);

    f.UseRecorder();
    EXPECT_TRUE(f.Pages()->Print());
    // Every page went out in order and none of the file's pages is held afterwards.
    EXPECT_EQ(f.PagesSent(), (QStringList{"page 1", "page 2", "page 3", "page 4", "page 5", "page 6"}));
    EXPECT_EQ(loadedOfFile().second, 0);

    f.Log.clear();
    // Joined onto sheet 9 with two uncollated copies, each sheet holds both copies of one page. A
    // page is read once for each cell it fills.
    f.Report->PrintOptions()->SetPrintMode(pmJoin);
    f.Report->PrintOptions()->SetPrintOnSheet(9);
    f.Report->PrintOptions()->SetCopies(2);
    f.Report->PrintOptions()->SetCollate(false);
    EXPECT_TRUE(f.Pages()->Print());
    EXPECT_EQ(f.PagesSent(), (QStringList{"page 1 1", "page 2 2", "page 3 3", "page 4 4", "page 5 5", "page 6 6"}))
        << f.Log.join(u'\n').toStdString();
    EXPECT_EQ(loadedOfFile().second, 0);
    // What the file holds is unchanged: it saves as it was read.
    QByteArray again;
    {
        QBuffer out(&again);
        out.open(QIODevice::WriteOnly);
        f.Pages()->SaveToStream(out);
    }
    // Saving after both runs gives exactly the bytes that were loaded.
    EXPECT_EQ(again, saved);
}
