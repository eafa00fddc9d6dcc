// Barcode objects in built reports: templates over user data sets, built by the band engine, drawn
// from the prepared pages (also after saving and loading them, and printed to PDF), each record's
// symbol cut out of the page and read back by the independent decoders.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/barcode/pgnBarcodeText.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"
#include "rtl/CodePage.h"
#include "rtl/Rounding.h"
#include "script/kt_init.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/DmtxRunner.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FormatPins.h"
#include "tests/support/InkImages.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/PdfWords.h"
#include "tests/support/RecordingCanvas.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using objectstest::countDark;
using objectstest::countRed;
using testsupport::PdfWord;

// The part Rect (report pixels on the page, at Scale) of a page image, on white with the
// harness's margin around it.
QImage cutOut(const QImage& Page, const QRectF& Rect, double Scale)
{
    return objectstest::cutOut(Page, QRect(static_cast<int>(Rect.left() * Scale), static_cast<int>(Rect.top() * Scale),
                                           static_cast<int>(Rect.width() * Scale), static_cast<int>(Rect.height() * Scale)));
}

// One symbol placed on a prepared page: the record it belongs to and the part of the page
// reserved for it (report pixels from the paper's corner).
struct Placed
{
    int Record;
    QString Name;
    QRectF Area;
    TpgnComponent* Object; // valid while its page is the store's current rebuilt page
};

// A4 report with margins of 10 mm over a user data set held in memory, prepared by the band engine.
class EndToEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
    }

    EndToEndTest() : Settings(testsupport::pointSettings())
    {
        Report = testsupport::silentReport();
        Page = testsupport::addA4Page(Report.get());
    }

    // A data set whose field F of record r is Values[r][Fields.indexOf(F)].
    TpgnUserDataSet* AddDataSet(const QStringList& Fields, const std::vector<QStringList>& Values)
    {
        // The host's own data set, as an application keeps it beside the report.
        DataSet = std::make_unique<TpgnUserDataSet>(nullptr);
        TpgnUserDataSet* ds = DataSet.get();
        testsupport::answerFromTable(ds, QStringLiteral("Data"), Fields, Values);
        Report->DataSets()->Add(ds);
        return ds;
    }

    TpgnMasterData* AddMasterData(TpgnDataSet* DataSet, double Height)
    {
        auto* band = new TpgnMasterData(Page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 20, 190 * pg01cm, Height);
        band->SetDataSet(DataSet);
        return band;
    }

    bool Prepare()
    {
        const bool built = Report->PrepareReport();
        EXPECT_EQ(Report->Errors().Text().toStdString(), std::string());
        return built;
    }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    void SaveAndLoad()
    {
        QByteArray bytes;
        {
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            Pages()->SaveToStream(out);
        }
        Pages()->Clear();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        Pages()->LoadFromStream(in);
    }

    // Page Index drawn from the store at Scale, paper corner at (0, 0).
    QImage PageImage(int Index, double Scale) { return testsupport::pageImage(Pages(), Index, Scale); }

    // The objects of the master-data bands of page Index, record by record from First; Areas
    // gives each object's reserved part of its band (left and width; the band's full height).
    std::vector<Placed> Symbols(int Index, int& Record, const QMap<QString, std::pair<double, double>>& Areas)
    {
        std::vector<Placed> placed;
        TpgnReportPage* page = Pages()->GetPage(Index);
        if (!page)
            return placed;
        const double left = page->LeftMargin() * pg01cm;
        const double top = page->TopMargin() * pg01cm;
        for (TpgnComponent* c : page->Objects()) {
            auto* band = dynamic_cast<TpgnMasterData*>(c);
            if (!band)
                continue;
            for (TpgnComponent* o : band->Objects()) {
                if (!Areas.contains(o->Name()))
                    continue;
                const auto [x, w] = Areas.value(o->Name());
                placed.push_back(
                    {Record, o->Name(), QRectF(left + band->Left() + x, top + band->Top(), w, band->Height()), o});
            }
            ++Record;
        }
        return placed;
    }

    rtl::ScopedFormatSettings Settings;
    std::unique_ptr<TpgnUserDataSet> DataSet;
    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
};

// A linear barcode bound to a field: each record's symbol reads back as that record's text.
TEST_F(EndToEndTest, LinearBarcodePerRecord)
{
    const QStringList codes = {"ABC-123", "Record 2", "x/y z", "0012345", "Last one!", "Seven", "8 eight 8"};
    std::vector<QStringList> rows;
    for (const QString& c : codes)
        rows.push_back({c});
    TpgnUserDataSet* data = AddDataSet({QStringLiteral("Code")}, rows);
    TpgnMasterData* band = AddMasterData(data, 90);
    auto* bc = new TpgnBarCodeView(band);
    bc->SetName(QStringLiteral("BarCode1"));
    bc->SetBarType(bcCode128B);
    bc->SetLeft(20);
    bc->SetTop(10);
    bc->SetHeight(50);
    bc->SetZoom(2); // modules of two pixels
    bc->SetDataSet(data);
    bc->SetDataField(QStringLiteral("Code"));
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Prepare()) << "second";
    ASSERT_GE(Pages()->Count(), 1);

    const QMap<QString, std::pair<double, double>> areas{{QStringLiteral("BarCode1"), {0, 500}}};
    for (const char* when : {"built", "loaded"}) {
        if (QLatin1String(when) == QLatin1String("loaded"))
            SaveAndLoad();
        testsupport::DecoderHarness harness;
        std::vector<Placed> all;
        int record = 0;
        for (int i = 0; i < Pages()->Count(); ++i) {
            const QImage image = PageImage(i, 1);
            for (const Placed& p : Symbols(i, record, areas)) {
                harness.add(QStringLiteral("r%1").arg(p.Record), cutOut(image, p.Area, 1));
                all.push_back(p);
            }
        }
        ASSERT_EQ(all.size(), codes.size()) << when;
        const testsupport::DecoderResults zxing = harness.runZXing();
        const testsupport::DecoderResults zbar = harness.runZbar();
        for (const Placed& p : all) {
            const QString name = QStringLiteral("r%1").arg(p.Record);
            EXPECT_EQ(testsupport::decodedTexts(zxing, name), QStringList{codes[p.Record]}) << when << p.Record;
            EXPECT_EQ(testsupport::decodedTexts(zbar, name), QStringList{codes[p.Record]}) << when << p.Record;
        }
    }
}

// A linear barcode whose text and settings a host changes record by record (before each record's
// data, as a script would), turned a quarter in a band that stretches to it: each record's band is
// laid out as long as that record's symbol, and each object of the prepared pages draws what a new
// object given the record's text and settings draws in its box. Records 2, 4 and 6 change one
// setting only; record 7's text is refused and keeps the size; record 9 is record 1 again.
TEST_F(EndToEndTest, LinearBarcodeSettingsPerRecord)
{
    struct Row
    {
        TpgnBarcodeType Type;
        const char* Code;
        bool Check;
        double Ratio, Zoom;
        double Length; // along the bars, as laid out
    };
    // Code 128: 11 modules a character, start and check character included, and 13 for the stop;
    // Code 39 "*AB*": 6 narrow and 3 wide elements a character, a narrow gap between characters;
    // EAN-13: 95 modules and 8 pixels of room before them.
    const Row table[] = {
        {bcCode128B, "INV-1", false, 2, 1, 90},  {bcCode128B, "INV-1", false, 2, 2, 180},
        {bcCodeEAN128C, "1234", true, 2, 1, 79}, {bcCodeEAN128C, "1234", false, 2, 1, 68},
        {bcCode39, "AB", false, 2, 1, 51},       {bcCode39, "AB", false, 3, 1, 63},
        {bcCodeEAN13, "12a", false, 2, 1, 63},   {bcCodeEAN13, "590123412345", true, 2, 1, 103},
        {bcCode128B, "INV-1", false, 2, 1, 90},
    };
    std::vector<QStringList> rows;
    for (const Row& r : table)
        rows.push_back({QString::fromLatin1(r.Code)});
    TpgnUserDataSet* data = AddDataSet({QStringLiteral("Code")}, rows);
    TpgnMasterData* band = AddMasterData(data, 20);
    band->SetStretched(true);
    auto* bc = new TpgnBarCodeView(band);
    bc->SetName(QStringLiteral("BarCode1"));
    bc->SetRotation(90);
    bc->SetBounds(20, 0, 60, 60);
    bc->SetDataSet(data);
    bc->SetDataField(QStringLiteral("Code"));
    const auto apply = [](TpgnBarCodeView& V, const Row& R) {
        V.SetBarType(R.Type);
        V.SetCalcCheckSum(R.Check);
        V.SetWideBarRatio(R.Ratio);
        V.SetZoom(R.Zoom);
    };
    Report->SetOnBeforePrint([&](TpgnReportComponent* Sender) {
        if (Sender == bc)
            apply(*bc, table[data->RecNo()]);
    });
    ASSERT_TRUE(Prepare());

    std::size_t record = 0;
    for (int i = 0; i < Pages()->Count(); ++i)
        for (TpgnBand* stored : testsupport::storedBands(Pages(), i)) {
            ASSERT_EQ(stored->Objects().size(), 1u);
            auto* copy = dynamic_cast<TpgnBarCodeView*>(stored->Objects().front());
            ASSERT_NE(copy, nullptr);
            ASSERT_LT(record, std::size(table));
            const Row& row = table[record];
            const std::string what = "record " + std::to_string(record + 1);
            EXPECT_EQ(copy->Height(), row.Length) << what;
            EXPECT_EQ(stored->Height(), copy->Top() + copy->Height())
                << what << ": laid out with another length";
            EXPECT_EQ(copy->ErrorText().isEmpty(), record != 6) << what;

            TpgnBarCodeView fresh(nullptr);
            fresh.SetRotation(90);
            apply(fresh, row);
            fresh.SetText(QString::fromLatin1(row.Code));
            fresh.SetBounds(copy->Left(), copy->Top(), copy->Width(), copy->Height());
            EXPECT_EQ(QRectF(fresh.Left(), fresh.Top(), fresh.Width(), fresh.Height()),
                      QRectF(copy->Left(), copy->Top(), copy->Width(), copy->Height()))
                << what;
            testsupport::RecordingCanvas drawnCopy;
            copy->Draw(drawnCopy, 1, 1, 0, 0);
            testsupport::RecordingCanvas drawnFresh;
            fresh.Draw(drawnFresh, 1, 1, copy->AbsLeft() - copy->Left(), copy->AbsTop() - copy->Top());
            EXPECT_EQ(drawnCopy.log(), drawnFresh.log()) << what;
            ++record;
        }
    EXPECT_EQ(record, std::size(table));
}

// The texts of the two-dimensional records: per record the PDF417 (code page 437), DataMatrix
// (code page 1251) and QR (UTF-8) texts, each what its code page carries; record 4's PDF417 is
// empty.
std::vector<QStringList> twoDimensionalRecords()
{
    QString long200;
    for (int i = 0; long200.size() < 200; ++i)
        long200 += QStringLiteral("Item %1: widget-%2; ").arg(i).arg(i * 37 % 1000);
    long200.truncate(200);
    const QString umlauts = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln: \u00c4\u00d6\u00dc \u00e4\u00f6\u00fc \u00df");
    const QString cyrillic = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u0421\u0447\u0451\u0442 \u2116 5");
    return {
        {QStringLiteral("Invoice 2024-0001 / PDF"), QStringLiteral("Invoice 2024-0001 / DM"),
         QStringLiteral("Invoice 2024-0001 / QR")},
        {umlauts, QStringLiteral("Delivery 17"), umlauts},
        {QStringLiteral("Moscow 3"), cyrillic, cyrillic},
        {long200, long200, long200},
        {QString(), QStringLiteral("Record 5 DM"), QStringLiteral("Record 5 QR")},
    };
}

class TwoDimensionalEndToEnd : public EndToEndTest
{
protected:
    void SetUp() override
    {
        Records = twoDimensionalRecords();
        TpgnUserDataSet* data = AddDataSet({QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("Q")}, Records);
        TpgnMasterData* band = AddMasterData(data, 220);
        const auto add = [&](const QString& Name, TpgnBarcode2DType Kind, const QString& Field, double Left) {
            auto* v = new TpgnBarcode2DView(band);
            v->SetName(Name);
            v->SetBarType(Kind);
            v->SetShowText(false);
            v->SetLeft(Left);
            v->SetTop(10);
            v->SetDataSet(data);
            v->SetDataField(Field);
            return v;
        };
        add(QStringLiteral("Pdf"), bc_PDF417, QStringLiteral("P"), 10);
        auto* dm = add(QStringLiteral("Dm"), bc_datamatrix, QStringLiteral("D"), 420);
        auto* dmProps = static_cast<TDataMatrixUniqueProperties*>(dm->Prop());
        dmProps->SetCodePage(1251);
        dmProps->SetPixelSize(2);
        auto* qr = add(QStringLiteral("Qr"), bc_QR, QStringLiteral("Q"), 560);
        auto* qrProps = static_cast<TpgnQRProperties*>(qr->Prop());
        qrProps->SetCodePage(65001);
        qrProps->SetPixelSize(2);
    }

    // Each object's part of its band: the left edge and width, apart from its neighbours'.
    const QMap<QString, std::pair<double, double>> Areas{
        {QStringLiteral("Pdf"), {0, 405}}, {QStringLiteral("Dm"), {410, 140}}, {QStringLiteral("Qr"), {550, 165}}};

    // Every symbol of the store cut out of page images that Image draws, read back by the decoders
    // and compared with its record's texts.
    void ExpectRecordsRead(const std::function<QImage(int)>& Image, double Scale, const std::string& When)
    {
        // One folder per kind, so that each decoder reads only the symbols it is asked about.
        QMap<QString, std::shared_ptr<testsupport::DecoderHarness>> harness;
        for (const QString& kind : Areas.keys())
            harness.insert(kind, std::make_shared<testsupport::DecoderHarness>());
        std::vector<Placed> all;
        int record = 0;
        for (int i = 0; i < Pages()->Count(); ++i) {
            const QImage image = Image(i);
            for (const Placed& p : Symbols(i, record, Areas)) {
                const QImage part = cutOut(image, p.Area, Scale);
                if (p.Name == QLatin1String("Pdf") && Records[p.Record][0].isEmpty()) {
                    // The encoder's message in red, no symbol.
                    auto* view = dynamic_cast<TpgnBarcode2DView*>(p.Object);
                    ASSERT_NE(view, nullptr) << When;
                    EXPECT_EQ(view->ErrorText(), QStringLiteral("Text cannot be null.")) << When;
                    EXPECT_GT(countRed(part), 20) << When;
                    EXPECT_EQ(countDark(part), 0) << When;
                    continue;
                }
                harness[p.Name]->add(QStringLiteral("r%1").arg(p.Record), part);
                all.push_back(p);
            }
        }
        ASSERT_EQ(all.size(), 3 * Records.size() - 1) << When;
        const testsupport::DecoderResults pdf = harness[QStringLiteral("Pdf")]->runZXing(
            {QStringLiteral("-format"), QStringLiteral("PDF417")});
        // Each cut-out holds one symbol on white: ZXing's detector of DataMatrix misses some
        // symbols unless told so.
        const testsupport::DecoderResults dm = harness[QStringLiteral("Dm")]->runZXing(
            {QStringLiteral("-format"), QStringLiteral("DataMatrix"), QStringLiteral("-ispure")});
        const QMap<QString, QByteArray> dmtx = testsupport::dmtxReadAll(*harness[QStringLiteral("Dm")]);
        const testsupport::DecoderResults qr = harness[QStringLiteral("Qr")]->runZXing(
            {QStringLiteral("-format"), QStringLiteral("QRCode")});
        const testsupport::DecoderResults zbar = harness[QStringLiteral("Qr")]->runZbar();
        for (const Placed& p : all) {
            const QString name = QStringLiteral("r%1").arg(p.Record);
            const std::string what = When + ' ' + p.Name.toStdString() + ' ' + name.toStdString();
            const QStringList& texts = Records[p.Record];
            const QList<testsupport::DecodedSymbol> found =
                (p.Name == QLatin1String("Pdf") ? pdf : p.Name == QLatin1String("Dm") ? dm : qr).value(name);
            ASSERT_EQ(found.size(), 1) << what;
            if (p.Name == QLatin1String("Pdf")) {
                EXPECT_EQ(found[0].Bytes, rtl::stringToCodePage(texts[0], 437)) << what;
            } else if (p.Name == QLatin1String("Dm")) {
                const QByteArray bytes = rtl::stringToCodePage(texts[1], 1251);
                EXPECT_EQ(found[0].Bytes, bytes) << what;
                EXPECT_EQ(dmtx.value(name), bytes) << what;
            } else {
                EXPECT_EQ(found[0].Text, texts[2]) << what;
                // zbar guesses the character set of bytes beyond ASCII: only plain texts are asked.
                bool plain = true;
                for (QChar c : texts[2])
                    plain = plain && c.unicode() < 128;
                if (plain) {
                    EXPECT_EQ(testsupport::decodedTexts(zbar, name), QStringList{texts[2]}) << what;
                }
            }
        }
    }

    std::vector<QStringList> Records;
};

TEST_F(TwoDimensionalEndToEnd, EachRecordReadsBackAtScalesOneAndTwoAndAfterLoading)
{
    ASSERT_TRUE(Prepare());
    for (const char* when : {"built", "loaded"}) {
        if (QLatin1String(when) == QLatin1String("loaded"))
            SaveAndLoad();
        for (double scale : {1.0, 2.0})
            ExpectRecordsRead([&](int Index) { return PageImage(Index, scale); }, scale,
                              std::string(when) + " scale " + std::to_string(static_cast<int>(scale)));
    }
}

// Printed to PDF through the platform's printer and rasterised at 192 dpi (scale 2).
TEST_F(TwoDimensionalEndToEnd, EachRecordReadsBackFromPdf)
{
    ASSERT_TRUE(Prepare());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    class PdfPrinters : public TpgnCustomPrinters
    {
    public:
        void FillPrinters() override { AddPrinter(std::make_unique<TpgnPrinter>(QStringLiteral("PDF"), QString())); }
    };
    std::unique_ptr<TpgnCustomPrinters> saved = pgnReplacePrinters(pgnCreatePrinters<PdfPrinters>());
    const QString file = dir.filePath(QStringLiteral("records.pdf"));
    Report->PrintOptions()->SetShowDialog(false);
    Report->PrintOptions()->SetPrnOutFileName(file);
    const bool printed = Pages()->Print();
    pgnReplacePrinters(std::move(saved));
    ASSERT_TRUE(printed);
    const std::vector<QImage> rasters = testsupport::pdfPageImages(file, 192);
    ASSERT_EQ(static_cast<int>(rasters.size()), Pages()->Count());
    ExpectRecordsRead([&](int Index) { return rasters[static_cast<std::size_t>(Index)]; }, 2, "printed");
}


// A template kept as a file's bytes, read by a host over the test's data set, its objects drawn as
// a designer draws them, its prepared pages listed object by object.
class StoredTemplateTest : public EndToEndTest
{
protected:
    // A report read from the template, over the same data set.
    std::unique_ptr<TpgnReport> Read()
    {
        std::unique_ptr<TpgnReport> report = testsupport::silentReport();
        report->DataSets()->Add(DataSet.get());
        QBuffer in(&Template);
        in.open(QIODevice::ReadOnly);
        report->LoadFromStream(in);
        return report;
    }

    // Every view of the report's pages drawn once, as the designer's surface draws them.
    static void DrawAll(TpgnReport& Report)
    {
        TBitmap bitmap(1, 1);
        for (TpgnComponent* c : Report.AllObjects())
            if (auto* view = dynamic_cast<TpgnView*>(c))
                view->Draw(bitmap.Canvas(), 1, 1, 0, 0);
    }

    // The prepared pages, object by object: class, name, place and size on the page.
    static std::vector<QStringList> Elements(TpgnReport& Report)
    {
        std::vector<QStringList> pages;
        auto* store = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
        for (int i = 0; store && i < store->Count(); ++i) {
            QStringList elements;
            if (TpgnReportPage* page = store->GetPage(i))
                for (TpgnComponent* c : page->AllObjects())
                    elements << QStringLiteral("%1 %2 at %3,%4 size %5 x %6")
                                    .arg(c->ClassName(), c->Name())
                                    .arg(c->AbsLeft(), 0, 'g', 10)
                                    .arg(c->AbsTop(), 0, 'g', 10)
                                    .arg(c->Width(), 0, 'g', 10)
                                    .arg(c->Height(), 0, 'g', 10);
            pages.push_back(elements);
        }
        return pages;
    }

    // Host, read from the template, prepared, its objects drawn as a designer draws them, and
    // prepared again; a second copy read, drawn first and prepared: the same pages, of more than
    // one page, and Host unmodified.
    void ExpectTheSamePagesWhetherDrawnFirstOrNot(TpgnReport& Host)
    {
        ASSERT_TRUE(Host.PrepareReport());
        const std::vector<QStringList> prepared = Elements(Host);
        ASSERT_GE(prepared.size(), 2u) << "records across pages";
        DrawAll(Host);
        EXPECT_FALSE(Host.Modified());
        ASSERT_TRUE(Host.PrepareReport());
        EXPECT_EQ(Elements(Host), prepared) << "prepared again after a draw";

        std::unique_ptr<TpgnReport> designer = Read();
        DrawAll(*designer);
        ASSERT_TRUE(designer->PrepareReport());
        EXPECT_EQ(Elements(*designer), prepared) << "drawn before it was first prepared";
    }

    // The start tag of the template's element of the object named Name (empty where there is none).
    QByteArray ElementOf(const QString& Name) const
    {
        const qsizetype at = Template.indexOf(QStringLiteral(" Name=\"%1\"").arg(Name).toUtf8());
        if (at < 0)
            return QByteArray();
        const qsizetype from = Template.lastIndexOf('<', at);
        return Template.mid(from, Template.indexOf('>', at) - from + 1);
    }

    QByteArray Template;
};

// A template saved before the symbols' boxes held their footers: QR, PDF417 and DataMatrix
// symbols with footers of 6 to 24 points (those of 24 points wider than their symbols, two
// turned) bound to a field in a stretched band over records, each with a text object right
// under it, stored with the height (the width where turned) that held half the font's pixel size
// and the symbol's own width. Read by a host, it is prepared, its objects drawn as a designer
// draws them, and prepared again; a second copy is drawn first and then prepared. The pages are
// the same object by object, and drawing the symbols of the pages changes no size; read, each
// object keeps the stored width along its symbol's foot. Before, the first preparation laid the
// bands out with the stored heights and the drawn objects were 8 to 20 pixels taller.
class StoredTwoDimensionalTemplate : public StoredTemplateTest
{
protected:
    struct Symbol
    {
        const char* Name;
        TpgnBarcode2DType Kind;
        float Points;
        int Rotation;
    };
    static constexpr Symbol kSymbols[] = {{"Qr6", bc_QR, 6, 0},
                                          {"Pdf9", bc_PDF417, 9, 0},
                                          {"Dm14", bc_datamatrix, 14, 90},
                                          {"Qr24", bc_QR, 24, 0},
                                          {"Dm24", bc_datamatrix, 24, 270}};

    void SetUp() override
    {
        std::vector<QStringList> records;
        for (int r = 1; r <= 14; ++r)
            records.push_back({QStringLiteral("Record %1 ").arg(r) + QString(r * r, QLatin1Char('x'))});
        AddDataSet({QStringLiteral("T")}, records);
        TpgnMasterData* band = AddMasterData(DataSet.get(), 40);
        band->SetStretched(true);
        double left = 0;
        // The sides as the file stores them: the footer's room was half the font's size in pixels,
        // and the box the symbol's width.
        std::vector<std::pair<double, double>> stored;
        for (const Symbol& s : kSymbols) {
            auto* v = new TpgnBarcode2DView(band);
            v->SetName(QLatin1String(s.Name));
            v->SetBarType(s.Kind);
            v->SetRotation(s.Rotation);
            v->SetParentFont(false);
            v->Font()->SetSize(s.Points);
            v->SetDataSet(DataSet.get());
            v->SetDataField(QStringLiteral("T"));
            v->SetLeft(left);
            v->SetTop(4);
            const TpgnBarcode2DBase& bc = v->BarCode();
            const double along = static_cast<double>(bc.Width()) * bc.PixelWidth() + 2.0 * bc.QuiteZone();
            const double across = static_cast<double>(bc.Height()) * bc.PixelHeight() + 2.0 * bc.QuiteZone() +
                                  rtl::roundHalfEven(rtl::roundHalfEven(s.Points * 96.0 / 72 * 2) / 4);
            const bool turned = s.Rotation == 90 || s.Rotation == 270;
            stored.emplace_back(turned ? across : along, turned ? along : across);
            Stored.push_back(across);
            StoredAlong.push_back(along);
            auto* under = new TpgnMemoView(band);
            under->SetName(QStringLiteral("Under") + QLatin1String(s.Name));
            under->SetBounds(left, 4 + stored.back().second, 80, 18);
            under->SetText(QStringLiteral("Under ") + QLatin1String(s.Name));
            left += std::max(stored.back().first, 80.0) + 120;
        }
        {
            QBuffer out(&Template);
            out.open(QIODevice::WriteOnly);
            Report->SaveToStream(out);
        }
        for (std::size_t i = 0; i < std::size(kSymbols); ++i) {
            const QString name = QLatin1String(kSymbols[i].Name);
            Template = objectstest::withAttribute(Template, name, QStringLiteral("Width"),
                                                  QString::number(stored[i].first));
            Template = objectstest::withAttribute(Template, name, QStringLiteral("Height"),
                                                  QString::number(stored[i].second));
        }
    }

    // Each symbol's side across its foot in the file, and along it.
    std::vector<double> Stored;
    std::vector<double> StoredAlong;
};

TEST_F(StoredTwoDimensionalTemplate, GivesTheSamePagesWhetherDrawnFirstOrNot)
{
    // The file holds the old sizes.
    for (std::size_t i = 0; i < std::size(kSymbols); ++i) {
        const bool turned = kSymbols[i].Rotation == 90 || kSymbols[i].Rotation == 270;
        const qsizetype at = Template.indexOf(QStringLiteral("Name=\"%1\"").arg(QLatin1String(kSymbols[i].Name)).toLatin1());
        ASSERT_GE(at, 0) << kSymbols[i].Name;
        const qsizetype from = Template.lastIndexOf('<', at);
        const QByteArray element = Template.mid(from, Template.indexOf('>', at) - from);
        EXPECT_TRUE(element.contains(QStringLiteral(" %1=\"%2\"")
                                         .arg(turned ? QLatin1String("Width") : QLatin1String("Height"))
                                         .arg(Stored[i])
                                         .toLatin1()))
            << element.constData();
    }

    std::unique_ptr<TpgnReport> host = Read();
    EXPECT_FALSE(host->Modified()) << "sized when read, the report is as the file says";
    for (std::size_t i = 0; i < std::size(kSymbols); ++i) {
        auto* v = dynamic_cast<TpgnBarcode2DView*>(host->FindObject(QLatin1String(kSymbols[i].Name)));
        ASSERT_NE(v, nullptr) << kSymbols[i].Name;
        const bool turned = kSymbols[i].Rotation == 90 || kSymbols[i].Rotation == 270;
        EXPECT_GT(turned ? v->Width() : v->Height(), Stored[i]) << kSymbols[i].Name << " keeps the stored size";
        // Along its foot the object keeps the symbol's width, though its footer is wider.
        EXPECT_EQ(turned ? v->Height() : v->Width(), StoredAlong[i]) << kSymbols[i].Name;
        const double width = v->Width();
        const double height = v->Height();
        TBitmap bitmap(1, 1);
        TpgnBarcode2DView copy(nullptr);
        copy.Assign(v);
        copy.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        EXPECT_EQ(copy.Width(), width) << kSymbols[i].Name;
        EXPECT_EQ(copy.Height(), height) << kSymbols[i].Name;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTheSamePagesWhetherDrawnFirstOrNot(*host));

    // The pages show what was laid out: drawing a symbol of them sizes it as it stands.
    auto* store = dynamic_cast<TpgnPreviewPages*>(host->PreviewPages());
    for (int i = 0; i < store->Count(); ++i) {
        TpgnReportPage* page = store->GetPage(i);
        ASSERT_NE(page, nullptr);
        for (TpgnComponent* c : page->AllObjects())
            if (auto* v = dynamic_cast<TpgnBarcode2DView*>(c)) {
                const QSizeF laid(v->Width(), v->Height());
                TBitmap bitmap(1, 1);
                v->Draw(bitmap.Canvas(), 1, 1, 0, 0);
                EXPECT_EQ(QSizeF(v->Width(), v->Height()), laid) << "page " << i + 1 << ' ' << v->Name().toStdString();
            }
    }
}

// Matrix symbols whose footers come from records, each beside a text placed 8 pixels from the
// box the designer shows (at its right, or under it where the symbol is turned), one at the
// right edge of its band: QR, DataMatrix and PDF417 with footers of 9 to 24 points, turned each
// quarter, zoomed with and without their footers. Each symbol's settings give every record's
// text a symbol of one size; the records' footers run from narrower than the symbol to far wider.
class FootersFromRecords : public EndToEndTest
{
protected:
    struct Symbol
    {
        const char* Name;
        TpgnBarcode2DType Kind;
        int Rotation;
        float Points;
        double Zoom;
        bool FontScaled;
        int Row; // 0 or 1; -1 at the right edge of the second row
    };
    static constexpr Symbol kSymbols[] = {
        {"Qr10", bc_QR, 0, 10, 1, true, 0},       {"Qr24z2", bc_QR, 0, 24, 2, true, 0},
        {"Dm24t90", bc_datamatrix, 90, 24, 1, true, 0}, {"Qr24r180", bc_QR, 180, 24, 1.5, false, 1},
        {"Qr16t270", bc_QR, 270, 16, 1, true, 0},  {"Pdf14", bc_PDF417, 0, 14, 1, true, 1},
        {"Qr9edge", bc_QR, 0, 9, 1, true, -1},
    };
    static constexpr double kGap = 8;

    static bool Turned(const Symbol& S) { return S.Rotation == 90 || S.Rotation == 270; }

    void SetUp() override
    {
        Records = {QStringLiteral("42"), QStringLiteral("INV 2026 0123"), QStringLiteral("RF18 5390 0754 7034 12345")};
        std::vector<QStringList> rows;
        for (const QString& r : Records)
            rows.push_back({r});
        TpgnUserDataSet* data = AddDataSet({QStringLiteral("Ref")}, rows);
        TpgnMasterData* band = AddMasterData(data, 40);
        double x[2] = {kGap, kGap};
        double rowHeight[2] = {0, 0};
        std::vector<TpgnBarcode2DView*> views;
        for (const Symbol& s : kSymbols) {
            auto* v = new TpgnBarcode2DView(band);
            v->SetName(QLatin1String(s.Name));
            v->SetBarType(s.Kind);
            v->SetRotation(s.Rotation);
            v->SetZoom(s.Zoom);
            v->SetFontScaled(s.FontScaled);
            v->SetParentFont(false);
            v->Font()->SetSize(s.Points);
            if (s.Kind == bc_datamatrix) {
                auto* props = static_cast<TDataMatrixUniqueProperties*>(v->Prop());
                props->SetSymbolSize(Size20x20);
                props->SetPixelSize(4);
            } else if (s.Kind == bc_PDF417) {
                auto* props = static_cast<TPDF417UniqueProperties*>(v->Prop());
                props->SetColumns(1);
                props->SetRows(30);
            }
            v->SetDataSet(data);
            v->SetDataField(QStringLiteral("Ref"));
            // The designer draws the object as its settings and its own text give it.
            TBitmap bitmap(1, 1);
            v->Draw(bitmap.Canvas(), 1, 1, 0, 0);
            const int row = s.Row < 0 ? 1 : s.Row;
            const double left = s.Row < 0 ? testsupport::kA4PrintableWidth - v->Width() : x[row];
            v->SetLeft(left);
            v->SetTop(row == 0 ? kGap : -1); // the second row's top once the first is known
            auto* beside = new TpgnMemoView(band);
            beside->SetName(QStringLiteral("Beside") + QLatin1String(s.Name));
            beside->SetText(QStringLiteral("Beside"));
            // At the band's edge the neighbour stands at the symbol's left.
            const double besideWidth = Turned(s) ? std::max(v->Width(), 60.0) : 60;
            const double besideLeft = Turned(s) ? left : s.Row < 0 ? left - kGap - besideWidth : left + v->Width() + kGap;
            beside->SetBounds(besideLeft, 0, besideWidth, 18);
            Neighbours.push_back(beside);
            views.push_back(v);
            if (s.Row >= 0)
                x[row] += (Turned(s) ? besideWidth : v->Width() + kGap + besideWidth) + 2 * kGap;
            else
                EXPECT_LE(x[row], besideLeft) << "the second row reaches the symbol at its edge";
            rowHeight[row] = std::max(rowHeight[row], v->Height() + (Turned(s) ? kGap + 18 : 0));
        }
        for (std::size_t i = 0; i < views.size(); ++i) {
            TpgnBarcode2DView* v = views[i];
            if (v->Top() < 0)
                v->SetTop(2 * kGap + rowHeight[0] + kGap);
            Neighbours[i]->SetTop(Turned(kSymbols[i]) ? v->Top() + v->Height() + kGap : v->Top());
            Designed.push_back(QRectF(v->Left(), v->Top(), v->Width(), v->Height()));
        }
        band->SetHeight(3 * kGap + rowHeight[0] + rowHeight[1] + kGap);
    }

    // The symbols of the prepared pages, record by record: page, record, which symbol, what its
    // object held (a page's objects go when another page is fetched), its box in its band and on
    // the sheet in report pixels, and its neighbour's on the sheet.
    struct PlacedSymbol
    {
        int Page;
        int Record;
        std::size_t Symbol;
        QString Text, ErrorText, FontName;
        QRectF InBand;
        QRectF Box;
        QRectF NeighbourBox;
    };
    std::vector<PlacedSymbol> PlacedSymbols()
    {
        std::vector<PlacedSymbol> placed;
        int record = 0;
        for (int i = 0; i < Pages()->Count(); ++i) {
            TpgnReportPage* page = Pages()->GetPage(i);
            if (!page)
                continue;
            const QPointF corner(page->LeftMargin() * pg01cm, page->TopMargin() * pg01cm);
            for (TpgnComponent* c : page->Objects()) {
                auto* band = dynamic_cast<TpgnMasterData*>(c);
                if (!band)
                    continue;
                const QPointF origin = corner + QPointF(band->Left(), band->Top());
                for (std::size_t k = 0; k < std::size(kSymbols); ++k) {
                    const QString name = QLatin1String(kSymbols[k].Name);
                    TpgnComponent* o = nullptr;
                    TpgnComponent* n = nullptr;
                    for (TpgnComponent* child : band->Objects()) {
                        if (child->Name() == name)
                            o = child;
                        else if (child->Name() == QStringLiteral("Beside") + name)
                            n = child;
                    }
                    auto* v = dynamic_cast<TpgnBarcode2DView*>(o);
                    auto* beside = dynamic_cast<TpgnView*>(n);
                    if (!v || !beside) {
                        ADD_FAILURE() << "page " << i + 1 << " record " << record << ": " << kSymbols[k].Name;
                        continue;
                    }
                    placed.push_back({i, record, k, v->Text(), v->ErrorText(), v->Font()->Name(),
                                      QRectF(v->Left(), v->Top(), v->Width(), v->Height()),
                                      QRectF(origin + QPointF(v->Left(), v->Top()), QSizeF(v->Width(), v->Height())),
                                      QRectF(origin + QPointF(beside->Left(), beside->Top()),
                                             QSizeF(beside->Width(), beside->Height()))});
                }
                ++record;
            }
        }
        return placed;
    }

    // The footer's words of P in Words (points on the sheet; those whose middle lies in the box) in
    // the order they read along the symbol's foot, and how far they reach along it.
    static QString FooterText(const std::vector<PdfWord>& Words, const PlacedSymbol& P, const QRectF& Box,
                              std::pair<double, double>& Reach)
    {
        const int rotation = kSymbols[P.Symbol].Rotation;
        const bool turned = rotation == 90 || rotation == 270;
        std::vector<const PdfWord*> inside;
        for (const PdfWord& w : Words)
            if (w.Page == P.Page && Box.contains(QPointF((w.XMin + w.XMax) / 2, (w.YMin + w.YMax) / 2)))
                inside.push_back(&w);
        // Turned a quarter left the text reads up, a quarter right down, upside down to the left.
        const auto along = [&](const PdfWord* W) {
            switch (rotation) {
            case 90: return -W->YMax;
            case 180: return -W->XMax;
            case 270: return W->YMin;
            default: return W->XMin;
            }
        };
        std::sort(inside.begin(), inside.end(), [&](const PdfWord* A, const PdfWord* B) { return along(A) < along(B); });
        QStringList texts;
        Reach = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (const PdfWord* w : inside) {
            texts << w->Text;
            Reach.first = std::min(Reach.first, turned ? w->YMin : w->XMin);
            Reach.second = std::max(Reach.second, turned ? w->YMax : w->XMax);
        }
        return texts.join(u' ');
    }

    QStringList Records;
    std::vector<TpgnMemoView*> Neighbours;
    // Each symbol's box in its band as the designer shows it.
    std::vector<QRectF> Designed;
};

// Whatever text a record brings, each symbol's box on the pages is the box the designer shows, so
// nothing reaches over its neighbour or past the paper's edge; a footer wider than the symbol is
// shown whole inside the box, as large as fits (reaching across most of it), on paper and in the
// preview at 1.75; the neighbours read back; every symbol reads back from paper as its record's
// text, and its ink stays inside its box. Before, a footer wider than its symbol widened the box
// to the right (turned: down) and moved the symbol to its middle: over the neighbour, whose text
// and the symbol no longer read back, and past the paper at the band's right edge.
TEST_F(FootersFromRecords, KeepTheDesignersBoxAndReadBackFromPaper)
{
    ASSERT_TRUE(Prepare());
    std::vector<PlacedSymbol> placed = PlacedSymbols();
    ASSERT_EQ(placed.size(), Records.size() * std::size(kSymbols));
    std::map<std::size_t, bool> wideSeen;
    for (const PlacedSymbol& p : placed) {
        const std::string what = std::string(kSymbols[p.Symbol].Name) + " record " + std::to_string(p.Record);
        EXPECT_EQ(p.Text, Records[p.Record]) << what;
        EXPECT_EQ(p.ErrorText, QString()) << what;
        EXPECT_EQ(p.InBand, Designed[p.Symbol]) << what;
        EXPECT_LE(p.Box.right(), 10 * pg01cm + testsupport::kA4PrintableWidth + 1e-9) << what << ": past the printable area";
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*Report, printed));
    const QString shown = dir.filePath(QStringLiteral("preview.pdf"));
    testsupport::drawAsPreview(*Pages(), 1.75, shown);
    for (const auto& [file, where] : {std::pair{printed, "paper"}, std::pair{shown, "preview at 1.75"}}) {
        const std::vector<PdfWord> words = testsupport::pdfWords(file);
        for (const PlacedSymbol& p : placed) {
            const Symbol& s = kSymbols[p.Symbol];
            const std::string what = std::string(where) + ": " + s.Name + " record " + std::to_string(p.Record);
            const auto points = [](const QRectF& R) { return QRectF(R.topLeft() * 0.75, R.size() * 0.75); };
            const QRectF box = points(p.Box);
            std::pair<double, double> reach;
            EXPECT_EQ(FooterText(words, p, box, reach), Records[p.Record]) << what;
            const bool turned = Turned(s);
            const double from = turned ? box.top() : box.left();
            const double to = turned ? box.bottom() : box.right();
            EXPECT_GE(reach.first, from) << what;
            EXPECT_LE(reach.second, to) << what;
            // A footer made smaller to fit still takes most of the box's length.
            TCanvasFont font;
            font.Family = p.FontName;
            font.Size = s.Points * 96.0 / 72 * (s.FontScaled ? s.Zoom : 1);
            const double full =
                0.75 * pgnCentredTextRoom(*platform::defaultTextMeasurer(), font, Records[p.Record]).width();
            if (full > to - from - 1.5) {
                wideSeen[p.Symbol] = true;
                EXPECT_GE(reach.second - reach.first, 0.9 * (to - from)) << what;
            }
            std::pair<double, double> besideReach;
            EXPECT_EQ(FooterText(words, p, points(p.NeighbourBox), besideReach), QStringLiteral("Beside")) << what;
        }
    }
    for (std::size_t k = 0; k < std::size(kSymbols); ++k)
        EXPECT_TRUE(wideSeen[k]) << kSymbols[k].Name << ": no record's footer is wider than the symbol";

    // The symbols cut out of paper read back; their ink stays within a device pixel of their box.
    constexpr double scale = 2;
    const std::vector<QImage> sheets = testsupport::pdfPageImages(printed, static_cast<int>(96 * scale));
    ASSERT_EQ(static_cast<int>(sheets.size()), Pages()->Count());
    QMap<int, std::shared_ptr<testsupport::DecoderHarness>> harness;
    for (TpgnBarcode2DType kind : {bc_QR, bc_PDF417, bc_datamatrix})
        harness.insert(kind, std::make_shared<testsupport::DecoderHarness>());
    for (const PlacedSymbol& p : placed) {
        const QImage& sheet = sheets[static_cast<std::size_t>(p.Page)];
        const QRect device(static_cast<int>(std::lround(p.Box.left() * scale)),
                           static_cast<int>(std::lround(p.Box.top() * scale)),
                           static_cast<int>(std::lround(p.Box.width() * scale)),
                           static_cast<int>(std::lround(p.Box.height() * scale)));
        const std::string what = std::string(kSymbols[p.Symbol].Name) + " record " + std::to_string(p.Record);
        const int reachOut = static_cast<int>(kGap * scale) - 2;
        const QRect ink = testsupport::inkBox(sheet, device.adjusted(-reachOut, -reachOut, reachOut, reachOut));
        EXPECT_TRUE(device.adjusted(-1, -1, 1, 1).contains(ink))
            << what << ": ink " << ink.left() << "," << ink.top() << " .. " << ink.right() << "," << ink.bottom()
            << " past the box " << device.left() << "," << device.top() << " .. " << device.right() << ","
            << device.bottom();
        harness[kSymbols[p.Symbol].Kind]->add(QStringLiteral("s%1r%2").arg(p.Symbol).arg(p.Record),
                                             objectstest::cutOut(sheet, device));
    }
    const testsupport::DecoderResults qr =
        harness[bc_QR]->runZXing({QStringLiteral("-format"), QStringLiteral("QRCode")});
    const testsupport::DecoderResults zbar = harness[bc_QR]->runZbar();
    const testsupport::DecoderResults pdf =
        harness[bc_PDF417]->runZXing({QStringLiteral("-format"), QStringLiteral("PDF417")});
    const testsupport::DecoderResults dm =
        harness[bc_datamatrix]->runZXing({QStringLiteral("-format"), QStringLiteral("DataMatrix")});
    const QMap<QString, QByteArray> dmtx = testsupport::dmtxReadAll(*harness[bc_datamatrix]);
    for (const PlacedSymbol& p : placed) {
        const Symbol& s = kSymbols[p.Symbol];
        const QString name = QStringLiteral("s%1r%2").arg(p.Symbol).arg(p.Record);
        const std::string what = std::string(s.Name) + " record " + std::to_string(p.Record);
        const QStringList expected{Records[p.Record]};
        if (s.Kind == bc_QR) {
            EXPECT_EQ(testsupport::decodedTexts(qr, name), expected) << what;
            EXPECT_EQ(testsupport::decodedTexts(zbar, name), expected) << what;
        } else if (s.Kind == bc_PDF417) {
            EXPECT_EQ(testsupport::decodedTexts(pdf, name), expected) << what;
        } else {
            EXPECT_EQ(testsupport::decodedTexts(dm, name), expected) << what;
            EXPECT_EQ(dmtx.value(name), Records[p.Record].toLatin1()) << what;
        }
    }
}

// A template saved before a linear barcode took its symbol's length at once: Code 128 B symbols
// bound to a field in a stretched band over records whose texts are shorter and longer than the
// template's "INV2026-0123" (167 long), upright and turned, keeping their left, right or middle
// edge, stored with a box along their bars narrower (160) or wider (240) than their bars, a text
// object right under each. Read by a host, it is prepared, its objects drawn as a designer draws
// them, and prepared again; a second copy is drawn first and then prepared. The pages are the
// same object by object; each symbol on them is as long as its record's text makes it (11 modules
// a character, start and check character included, and 13 for the stop), with the edge HAlign
// names where the stored box had it, and drawing it changes neither. Before, the bands were laid
// out with the stored boxes and each symbol sized itself only when drawn, its bars past its box.
class StoredLinearTemplate : public StoredTemplateTest
{
protected:
    struct Symbol
    {
        const char* Name;
        int Rotation;
        TpgnHAlign Align;
        double Left, Stored, Zoom;
    };
    static constexpr Symbol kSymbols[] = {{"Left0", 0, haLeft, 0, 160, 1},
                                          {"Right0", 0, haRight, 180, 240, 1},
                                          {"Centre180", 180, haCenter, 450, 160, 1},
                                          {"Left90", 90, haLeft, 640, 240, 1},
                                          {"Right270", 270, haRight, 680, 160, 2}};
    // Across the bars.
    static constexpr double kAcross = 30;

    static bool Turned(const Symbol& S) { return S.Rotation == 90 || S.Rotation == 270; }
    static double Length(const QString& Text, double Zoom) { return (11.0 * (Text.size() + 2) + 13) * Zoom; }

    void SetUp() override
    {
        const QStringList texts = {"X", "INV-7", "INV2026", "INV2026-0123", "INV2026-0123-A7"};
        std::vector<QStringList> records;
        for (int r = 0; r < 10; ++r)
            records.push_back({texts[r % texts.size()]});
        AddDataSet({QStringLiteral("T")}, records);
        TpgnMasterData* band = AddMasterData(DataSet.get(), 40);
        band->SetStretched(true);
        for (const Symbol& s : kSymbols) {
            auto* v = new TpgnBarCodeView(band);
            v->SetName(QLatin1String(s.Name));
            v->SetBarType(bcCode128B);
            v->SetText(QStringLiteral("INV2026-0123"));
            v->SetRotation(s.Rotation);
            v->SetZoom(s.Zoom);
            v->SetBounds(s.Left, 4, kAcross, kAcross);
            v->SetHAlign(s.Align);
            v->SetDataSet(DataSet.get());
            v->SetDataField(QStringLiteral("T"));
            auto* under = new TpgnMemoView(band);
            under->SetName(QStringLiteral("Under") + QLatin1String(s.Name));
            under->SetBounds(s.Left, 4 + (Turned(s) ? s.Stored : kAcross), 80, 18);
            under->SetText(QStringLiteral("Under ") + QLatin1String(s.Name));
        }
        {
            QBuffer out(&Template);
            out.open(QIODevice::WriteOnly);
            Report->SaveToStream(out);
        }
        for (const Symbol& s : kSymbols)
            Template = objectstest::withAttribute(Template, QLatin1String(s.Name),
                                                  Turned(s) ? QStringLiteral("Height") : QStringLiteral("Width"),
                                                  QString::number(s.Stored));
    }

    // Where the edge HAlign names stands along X: as the stored box had it.
    static double Edge(const Symbol& S, double Left, double Width)
    {
        if (Turned(S))
            return Left;
        switch (S.Align) {
        case haRight: return Left + Width;
        case haCenter: return Left + Width / 2;
        default: return Left;
        }
    }
    static double StoredEdge(const Symbol& S) { return Edge(S, S.Left, S.Stored); }
};

TEST_F(StoredLinearTemplate, GivesTheSamePagesWhetherDrawnFirstOrNot)
{
    // The file holds the stored boxes.
    for (const Symbol& s : kSymbols) {
        const QByteArray element = ElementOf(QLatin1String(s.Name));
        EXPECT_TRUE(element.contains(
            QStringLiteral(" %1=\"%2\"").arg(Turned(s) ? QLatin1String("Height") : QLatin1String("Width")).arg(s.Stored).toUtf8()))
            << s.Name << ": " << element.constData();
    }

    std::unique_ptr<TpgnReport> host = Read();
    EXPECT_FALSE(host->Modified()) << "sized when read, the report is as the file says";
    for (const Symbol& s : kSymbols) {
        auto* v = dynamic_cast<TpgnBarCodeView*>(host->FindObject(QLatin1String(s.Name)));
        ASSERT_NE(v, nullptr) << s.Name;
        EXPECT_EQ(Turned(s) ? v->Height() : v->Width(), Length(QStringLiteral("INV2026-0123"), s.Zoom)) << s.Name;
        EXPECT_EQ(Turned(s) ? v->Width() : v->Height(), kAcross) << s.Name;
        EXPECT_EQ(Edge(s, v->Left(), v->Width()), StoredEdge(s)) << s.Name;
    }
    // Written again, read and written once more: the same bytes.
    const QByteArray written = testsupport::savedXml(*host);
    {
        std::unique_ptr<TpgnReport> again = testsupport::silentReport();
        testsupport::loadXml(*again, written);
        EXPECT_EQ(testsupport::savedXml(*again), written);
    }

    ASSERT_NO_FATAL_FAILURE(ExpectTheSamePagesWhetherDrawnFirstOrNot(*host));

    // Each symbol of the pages as long as its text, its edge where the template had it; drawn,
    // it stays in the box laid out.
    auto* store = dynamic_cast<TpgnPreviewPages*>(host->PreviewPages());
    QStringList shown;
    for (int i = 0; i < store->Count(); ++i) {
        TpgnReportPage* page = store->GetPage(i);
        ASSERT_NE(page, nullptr);
        for (TpgnComponent* c : page->AllObjects()) {
            auto* v = dynamic_cast<TpgnBarCodeView*>(c);
            if (!v)
                continue;
            const auto symbol = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                             [&](const Symbol& s) { return v->Name() == QLatin1String(s.Name); });
            ASSERT_NE(symbol, std::end(kSymbols)) << v->Name().toStdString();
            const std::string what = "page " + std::to_string(i + 1) + ' ' + symbol->Name + " \"" +
                                     v->Text().toStdString() + '"';
            shown << v->Text();
            EXPECT_EQ(Turned(*symbol) ? v->Height() : v->Width(), Length(v->Text(), symbol->Zoom)) << what;
            EXPECT_EQ(Turned(*symbol) ? v->Width() : v->Height(), kAcross) << what;
            EXPECT_EQ(Edge(*symbol, v->Left(), v->Width()), StoredEdge(*symbol)) << what;
            const QRectF laid(v->Left(), v->Top(), v->Width(), v->Height());
            TBitmap bitmap(1, 1);
            v->Draw(bitmap.Canvas(), 1, 1, 0, 0);
            EXPECT_EQ(QRectF(v->Left(), v->Top(), v->Width(), v->Height()), laid) << what;
        }
    }
    EXPECT_EQ(shown.size(), 10 * static_cast<qsizetype>(std::size(kSymbols)));
}

// The dot-matrix example: a page with its defaults, a page header and a master-data band of three
// rows, each row a text "[Line]" and a line, built by the band engine and drawn from the store.
class DotMatrixEndToEnd : public EndToEndTest
{
protected:
    void SetUp() override
    {
        delete Page; // the dot-matrix page takes its place
        Page = nullptr;
        DotPage = new TpgnDMPPage(Report.get());
        DotPage->SetName(QStringLiteral("Page1"));
        DotPage->SetDefaults();
        Header = new TpgnPageHeader(DotPage);
        Header->SetName(QStringLiteral("PageHeader1"));
        Header->SetHeight(20);
        Rows = new TpgnMasterData(DotPage);
        Rows->SetName(QStringLiteral("MasterData1"));
        Rows->SetTop(40);
        Rows->SetHeight(20);
        Rows->SetRowCount(3);
        Text = new TpgnDMPMemoView(Rows);
        Text->SetName(QStringLiteral("Memo1"));
        Text->SetLeft(30);
        Text->SetTop(3);
        Text->SetWidth(100);
        Text->SetHeight(17);
        Text->Memo()->SetText(QStringLiteral("[Line]"));
        Line = new TpgnDMPLineView(Rows);
        Line->SetName(QStringLiteral("Line1"));
        Line->SetLeft(20);
        Line->SetTop(5);
        Line->SetWidth(50);
    }

    // Band class, top and height of each band on prepared page 0.
    QStringList Bands()
    {
        QStringList result;
        TpgnReportPage* page = Pages()->GetPage(0);
        if (!page)
            return result;
        for (TpgnComponent* c : page->Objects())
            if (auto* band = dynamic_cast<TpgnBand*>(c))
                result << QStringLiteral("%1 %2 %3").arg(band->ClassName()).arg(band->Top()).arg(band->Height());
        return result;
    }

    // The canvas calls of drawing prepared page 0 at scale 1 that start with Prefix.
    QStringList Drawn(const QString& Prefix)
    {
        // Drawn straight, as a print run draws, so that the canvas sees every call.
        testsupport::RecordingCanvas canvas;
        Pages()->SetCopyNo(1);
        Pages()->DrawPage(0, canvas, 1, 1, 0, 0);
        Pages()->SetCopyNo(0);
        QStringList result;
        for (const QString& l : canvas.log())
            if (l.startsWith(Prefix))
                result << l;
        return result;
    }

    TpgnDMPPage* DotPage = nullptr;
    TpgnPageHeader* Header = nullptr;
    TpgnMasterData* Rows = nullptr;
    TpgnDMPMemoView* Text = nullptr;
    TpgnDMPLineView* Line = nullptr;
};

TEST_F(DotMatrixEndToEnd, RowsOneCellApartInCourier)
{
    DotPage->SetFontStyle({fsxBold});
    ASSERT_TRUE(Prepare());
    for (const char* when : {"built", "loaded"}) {
        if (QLatin1String(when) == QLatin1String("loaded"))
            SaveAndLoad();
        ASSERT_EQ(Pages()->Count(), 1) << when;
        auto* page = dynamic_cast<TpgnDMPPage*>(Pages()->GetPage(0));
        ASSERT_NE(page, nullptr) << when;
        EXPECT_NEAR(page->PaperWidth(), 208.28, 1e-2) << when;
        EXPECT_NEAR(page->PaperHeight(), 296.86, 1e-2) << when;
        EXPECT_NEAR(page->PaperWidth() * pg01cm / pg1CharX, 82, 1e-6) << when;
        EXPECT_NEAR(page->PaperHeight() * pg01cm / pg1CharY, 66, 1e-6) << when;
        EXPECT_NEAR(page->LeftMargin() * pg01cm, 9.6, 1e-9) << when;
        EXPECT_NEAR(page->TopMargin() * pg01cm, 17, 1e-9) << when;
        EXPECT_EQ(Bands(), QStringList({"TpgnPageHeader 0 17", "TpgnMasterData 17 17", "TpgnMasterData 34 17",
                                        "TpgnMasterData 51 17"}))
            << when;
        int row = 0;
        for (TpgnComponent* c : page->Objects()) {
            auto* band = dynamic_cast<TpgnMasterData*>(c);
            if (!band)
                continue;
            ++row;
            for (TpgnComponent* o : band->Objects()) {
                if (auto* memo = dynamic_cast<TpgnDMPMemoView*>(o)) {
                    EXPECT_DOUBLE_EQ(memo->Left(), 28.8) << when;
                    EXPECT_DOUBLE_EQ(memo->Width(), 96) << when;
                    EXPECT_EQ(memo->Memo()->Text().trimmed(), QString::number(row)) << when;
                    EXPECT_EQ(memo->FontStyleValue(), 1) << when;
                } else if (auto* line = dynamic_cast<TpgnDMPLineView*>(o)) {
                    EXPECT_DOUBLE_EQ(line->Left(), 24) << when;
                    EXPECT_DOUBLE_EQ(line->Top(), 8.5) << when;
                }
            }
        }
        EXPECT_EQ(row, 3) << when;
        EXPECT_EQ(Drawn(QStringLiteral("text ")),
                  QStringList({"text 38.400001525878906,34 10038.400001525879,10034 \"1\" nowrap leading,leading Courier New 16 bold #FF000000",
                               "text 38.400001525878906,51 10038.400001525879,10051 \"2\" nowrap leading,leading Courier New 16 bold #FF000000",
                               "text 38.400001525878906,68 10038.400001525879,10068 \"3\" nowrap leading,leading Courier New 16 bold #FF000000"}))
            << when;
    }
}

// A stretched band whose text has a bottom frame line grows by one character row.
TEST_F(DotMatrixEndToEnd, StretchedRowsMakeRoomForTheFrameLine)
{
    Rows->SetStretched(true);
    Text->Frame()->SetTyp({ftBottom});
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(Bands(), QStringList({"TpgnPageHeader 0 17", "TpgnMasterData 17 34", "TpgnMasterData 51 34",
                                    "TpgnMasterData 85 34"}));
    EXPECT_EQ(Drawn(QStringLiteral("text ")),
              QStringList({"text 38.400001525878906,34 10038.400001525879,10034 \"1\" nowrap leading,leading Courier New 16 #FF000000",
                           "text 38.400001525878906,68 10038.400001525879,10068 \"2\" nowrap leading,leading Courier New 16 #FF000000",
                           "text 38.400001525878906,102 10038.400001525879,10102 \"3\" nowrap leading,leading Courier New 16 #FF000000"}));
}

} // namespace
