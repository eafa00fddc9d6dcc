// Paper shows the texts of every report object that draws text where and as large as the preview
// does: text, tagged text, system text and page numbers, every linear barcode type (and turned,
// and zoomed), the three two-dimensional symbols (and turned), the messages the barcodes and the
// chart show instead of what they cannot draw, and dot-matrix text. One report per font size (8
// and 14 points, and the objects' own default) is built, drawn as the preview draws its pages at
// zoom 1 into a PDF of the screen's resolution and printed through the print path into a PDF at
// 1200 dots per inch; read back with pdftotext, every word the preview shows stands on paper on
// the same sheet, its box's sides within 10 % of the preview's and its corner within a point.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnViewText.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/chart/pgnChart.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_init.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/PdfWords.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::describeWord;
using testsupport::PdfWord;

// A linear barcode type with a text it encodes and the words it shows under its bars.
struct LinearSample
{
    TpgnBarcodeType Typ;
    QString Text;
    QStringList Words;
    int Rotation = 0;
    double Zoom = 1;
};

const LinearSample kLinearSamples[] = {
    {bcCode_2_5_interleaved, "123456", {"123456"}},
    {bcCode_2_5_industrial, "123456", {"123456"}},
    {bcCode_2_5_matrix, "123456", {"123456"}},
    {bcCode39, "12345678", {"12345678"}},
    {bcCode39Extended, "Ab12", {"Ab12"}},
    {bcCode128A, "AB12", {"AB12"}},
    {bcCode128B, "Ab12", {"Ab12"}},
    {bcCode128C, "123456", {"123456"}},
    {bcCode93, "AB12", {"AB12"}},
    {bcCode93Extended, "Ab12", {"Ab12"}},
    {bcCodeMSI, "123456", {"123456"}},
    {bcCodePostNet, "12345", {"12345"}},
    {bcCodeCodabar, "1234", {"1234"}},
    {bcCodeEAN8, "55123457", {"5512", "3457"}},
    {bcCodeEAN13, "5901234123457", {"5", "901234", "123457"}},
    {bcCodeUPC_A, "036000291452", {"0", "36000", "29145", "2"}},
    {bcCodeUPC_E0, "1234531", {"123453", "1"}},
    {bcCodeUPC_E1, "1234538", {"123453", "8"}},
    {bcCodeUPC_Supp2, "12", {"12"}},
    {bcCodeUPC_Supp5, "52495", {"52495"}},
    {bcCodeEAN128A, "ABC", {"ABC"}},
    {bcCodeEAN128B, "Ab&FNC1;12", {"Ab12"}},
    {bcCodeEAN128C, "1234", {"1234"}},
    {bcCode39, "TURN90", {"TURN90"}, 90},
    {bcCode39, "TURN180", {"TURN180"}, 180},
    {bcCode39, "TURN270", {"TURN270"}, 270},
    {bcCodeEAN13, "5901234123457", {"5", "901234", "123457"}, 90},
    {bcCodeEAN13, "5901234123457", {"5", "901234", "123457"}, 0, 2},
    {bcCodeUPC_A, "036000291452", {"0", "36000", "29145", "2"}, 270, 2},
};

struct MatrixSample
{
    TpgnBarcode2DType Typ;
    int Rotation;
};

const MatrixSample kMatrixSamples[] = {
    {bc_QR, 0}, {bc_PDF417, 0}, {bc_datamatrix, 0}, {bc_QR, 90}, {bc_PDF417, 180}, {bc_datamatrix, 270},
};

// One report of every object that draws text, in rows of bands on an A4 page with margins of
// 10 mm, and a text on a dot-matrix page after it; the text objects' and symbols' fonts at Size
// points, or their own defaults.
class TextObjectsReport
{
public:
    explicit TextObjectsReport(std::optional<float> Size) : FSize(Size)
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Page = testsupport::addA4Page(Report.get());
        FRows.emplace(Page, 16);

        auto* memo = Place<TpgnMemoView>(340, 40, {"Plain", "text", "object"});
        memo->SetText(QStringLiteral("Plain text object"));
        auto* tagged = Place<TpgnMemoView>(340, 40, {"Bold", "and", "italic", "tags"});
        tagged->SetAllowHTMLTags(true);
        tagged->SetText(QStringLiteral("<b>Bold</b> and <i>italic</i> tags"));
        auto* pageNumber = Place<TpgnSysMemoView>(340, 40, {"Page", "1"});
        pageNumber->SetText(QStringLiteral("Page [Page#]"));
        auto* system = Place<TpgnSysMemoView>(340, 40, {"System", "text"});
        system->SetText(QStringLiteral("System text"));
        for (TpgnView* text : std::initializer_list<TpgnView*>{memo, tagged, pageNumber, system})
            SetFontSize(*text);

        for (const LinearSample& s : kLinearSamples) {
            const bool upright = s.Rotation == 90 || s.Rotation == 270;
            const double length = 200 * s.Zoom;
            auto* bc = Place<TpgnBarCodeView>(upright ? 60 : length, upright ? length : 60, s.Words);
            bc->SetBarType(s.Typ);
            bc->SetRotation(s.Rotation);
            bc->SetZoom(s.Zoom);
            bc->SetText(s.Text);
            SetFontSize(*bc);
        }
        for (const MatrixSample& s : kMatrixSamples) {
            auto* bc = Place<TpgnBarcode2DView>(200, 200, {"12345678"});
            bc->SetBarType(s.Typ);
            bc->SetRotation(s.Rotation);
            bc->SetText(QStringLiteral("12345678"));
            SetFontSize(*bc);
        }

        // What cannot be drawn shows a message in red in the object's box.
        auto* linearError = Place<TpgnBarCodeView>(200, 60, {"Barcode", "must", "be", "numeric"});
        linearError->SetBarType(bcCodeEAN13);
        linearError->SetText(QStringLiteral("12a"));
        auto* matrixError = Place<TpgnBarcode2DView>(200, 60, {"The", "text", "is", "too", "big."});
        matrixError->SetBarType(bc_datamatrix);
        static_cast<TDataMatrixUniqueProperties*>(matrixError->Prop())->SetSymbolSize(Size10x10);
        matrixError->SetText(QStringLiteral("A text far too long for ten by ten modules"));
        auto* chart =
            Place<TpgnChartView>(200, 60, {"'zz'", "is", "not", "a", "valid", "floating", "point", "value"});
        chart->AddSeries(csPie);
        TpgnSeriesItem* item = chart->SeriesData()->GetSeries(0);
        item->SetDataType(dtFixedData);
        item->SetSource(1, QStringLiteral(";a;b"));
        item->SetSource(2, QStringLiteral(";1;zz")); // a pie takes no text that is no number

        auto* dotPage = new TpgnDMPPage(Report.get());
        dotPage->SetName(QStringLiteral("Page2"));
        dotPage->SetDefaults();
        auto* dotBand = new TpgnMasterData(dotPage);
        dotBand->SetName(QStringLiteral("DotBand"));
        dotBand->SetBounds(0, 0, 600, 34);
        auto* dotText = new TpgnDMPMemoView(dotBand);
        dotText->SetName(QStringLiteral("DotText"));
        dotText->SetBounds(0, 0, 300, 17);
        dotText->SetText(QStringLiteral("Dot matrix text"));
        Bands[dotPage].push_back(dotBand);
        ExpectedWords.push_back({"Dot", "matrix", "text"});
    }

    bool Build()
    {
        Bands[Page] = FRows->Bands();
        return testsupport::buildShowing(*Report, Bands);
    }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
    std::map<TpgnPage*, std::vector<TpgnBand*>> Bands;
    // The words each object shows, object by object.
    std::vector<QStringList> ExpectedWords;

private:
    // A new object of Width x Height at the right of the last band's row, or in a new band below
    // it when the row is full; it shows Words.
    template <class T> T* Place(double Width, double Height, const QStringList& Words)
    {
        const testsupport::BandRows::Place place = FRows->Next(Width, Height);
        auto* object = new T(place.Band);
        object->SetName(QStringLiteral("Object%1").arg(ExpectedWords.size()));
        object->SetBounds(place.Left, place.Top, Width, Height);
        ExpectedWords.push_back(Words);
        return object;
    }

    void SetFontSize(TpgnView& View) const
    {
        if (!FSize)
            return;
        View.SetParentFont(false);
        View.Font()->SetSize(*FSize);
    }

    std::optional<float> FSize;
    std::optional<testsupport::BandRows> FRows;
};

// Every word of Preview stands in Paper on the same sheet: the nearest of its text there, the
// sides of its box within 10 % of the preview's and its top left corner within Place points. Paper
// holds no other word.
void expectPaperShowsThePreview(const std::vector<PdfWord>& Paper, const std::vector<PdfWord>& Preview,
                                const std::string& What, double Place = 1)
{
    EXPECT_EQ(Paper.size(), Preview.size()) << What;
    std::vector<bool> taken(Paper.size(), false);
    int wrong = 0;
    for (const PdfWord& e : Preview) {
        if (wrong >= 10)
            break;
        std::size_t best = Paper.size();
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < Paper.size(); ++i) {
            const PdfWord& p = Paper[i];
            if (taken[i] || p.Page != e.Page || p.Text != e.Text)
                continue;
            const double distance = std::hypot(p.XMin - e.XMin, p.YMin - e.YMin);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best == Paper.size()) {
            ++wrong;
            ADD_FAILURE() << What << ": " << describeWord(e) << " of the preview is not on paper";
            continue;
        }
        taken[best] = true;
        const PdfWord& p = Paper[best];
        const auto near = [](double Got, double Expected) {
            return std::abs(Got - Expected) <= 0.1 * Expected;
        };
        const double width = e.XMax - e.XMin;
        const double height = e.YMax - e.YMin;
        if (std::abs(p.XMin - e.XMin) > Place || std::abs(p.YMin - e.YMin) > Place || !near(p.XMax - p.XMin, width) ||
            !near(p.YMax - p.YMin, height)) {
            ++wrong;
            ADD_FAILURE() << What << ": " << describeWord(p) << " is " << p.XMax - p.XMin << " x "
                          << p.YMax - p.YMin << " on paper; the preview has " << describeWord(e) << ", "
                          << width << " x " << height;
        }
    }
}

class ObjectTextsOnPaper : public testing::TestWithParam<std::optional<float>>
{
};

} // namespace

TEST_P(ObjectTextsOnPaper, PaperShowsEveryWordWhereThePreviewDoes)
{
    const std::string what =
        GetParam() ? std::to_string(static_cast<int>(*GetParam())) + " pt" : "default font";
    TextObjectsReport report(GetParam());
    ASSERT_TRUE(report.Build()) << what;
    ASSERT_GE(report.Pages()->GetCount(), 2) << what;

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*report.Report, printed)) << what;
    const std::vector<PdfWord> paper = testsupport::pdfWords(printed);
    // The preview at zoom 1, and at the zooms its pages are drawn at besides: a glyph run or a rule
    // can be right on paper and wrong at another zoom.
    for (const double zoom : {1.0, 0.5, 1.5, 4.0}) {
        const std::string at = what + " at zoom " + std::to_string(zoom);
        const QString shown = dir.filePath(QStringLiteral("preview.pdf"));
        testsupport::drawAsPreview(*report.Pages(), zoom, shown);
        const std::vector<PdfWord> preview = testsupport::pdfWords(shown);

        // The preview shows every object's words, so a text drawn nowhere cannot pass.
        QStringList shownTexts;
        for (const PdfWord& w : preview)
            shownTexts << w.Text;
        for (const QStringList& words : report.ExpectedWords)
            for (const QString& word : words) {
                EXPECT_TRUE(shownTexts.removeOne(word))
                    << at << ": \"" << word.toStdString() << "\" is not in the preview";
            }
        // A symbol stands on whole device pixels, its modules whole, and its text with it: below
        // zoom 1 a pixel is more than a point, and the symbol's place may round by one and a half.
        const double pixelPoints = 72.0 / 96 / zoom;
        expectPaperShowsThePreview(paper, preview, at, zoom < 1 ? 1.5 * pixelPoints : 1.0);
    }
}

namespace {

// A matrix symbol whose footer is wider than the symbol: "12345678" at 24 points under QR symbols
// of 90 pixels (turned, zoomed by 1.5 and the footer not), under a DataMatrix of 86 (turned a
// quarter) and at 16 points beside a QR symbol turned three quarters.
struct WideFooter
{
    TpgnBarcode2DType Typ;
    int Rotation;
    float Points;
    double Zoom;
    bool FontScaled;
};

const WideFooter kWideFooters[] = {
    {bc_QR, 0, 24, 2, true},
    {bc_datamatrix, 90, 24, 1, true},
    {bc_QR, 180, 24, 1.5, false},
    {bc_QR, 270, 16, 1, true},
};

// The box, in points on its sheet, of each object of the prepared pages whose name starts with
// "Wide", by its number, as Scale's device pixels round it.
std::map<int, std::pair<int, QRectF>> wideFooterBoxes(TpgnPreviewPages& Pages, double Scale)
{
    std::map<int, std::pair<int, QRectF>> boxes;
    for (int i = 0; i < Pages.GetCount(); ++i) {
        TpgnReportPage* page = Pages.GetPage(i);
        if (!page)
            continue;
        const double left = page->LeftMargin() * pg01cm;
        const double top = page->TopMargin() * pg01cm;
        for (TpgnComponent* c : page->AllObjects()) {
            auto* view = dynamic_cast<TpgnView*>(c);
            if (!view || !view->Name().startsWith(QLatin1String("Wide")))
                continue;
            const auto point = [&](double Pixels) { return pgnview::deviceRound(Pixels * Scale) / Scale * 72 / 96; };
            const double x = left + view->AbsLeft();
            const double y = top + view->AbsTop();
            boxes[view->Name().mid(4).toInt()] = {
                i, QRectF(QPointF(point(x), point(y)), QPointF(point(x + view->Width()), point(y + view->Height())))};
        }
    }
    return boxes;
}

} // namespace

// A footer wider than its symbol is shown whole: drawn smaller, it fits the symbol's box, and its
// words read back from paper and from the preview at 1.75 as the text encoded, each inside its
// object's box along the symbol's foot. Once, the footer was cut at the symbol's sides ("234567"
// shown for "12345678"), though its words still read back whole from the file.
TEST(WideFooterOnPaper, IsShownWholeInsideItsBox)
{
    ktInitialize();
    pgnObjectsInitialize();
    pgnEngineInitialize();
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    testsupport::BandRows rows(page, 16);
    for (std::size_t i = 0; i < std::size(kWideFooters); ++i) {
        const WideFooter& w = kWideFooters[i];
        const auto make = [&](TpgnBand* Band) {
            auto* bc = new TpgnBarcode2DView(Band);
            bc->SetBarType(w.Typ);
            bc->SetRotation(w.Rotation);
            bc->SetZoom(w.Zoom);
            bc->SetFontScaled(w.FontScaled);
            bc->SetText(QStringLiteral("12345678"));
            bc->SetParentFont(false);
            bc->Font()->SetSize(w.Points);
            return bc;
        };
        std::unique_ptr<TpgnBarcode2DView> probe(make(nullptr));
        const testsupport::BandRows::Place place = rows.Next(probe->Width(), probe->Height());
        TpgnBarcode2DView* bc = make(place.Band);
        bc->SetName(QStringLiteral("Wide%1").arg(i));
        bc->SetLeft(place.Left);
        bc->SetTop(place.Top);
    }
    ASSERT_TRUE(testsupport::buildShowing(*report, {{page, rows.Bands()}}));
    auto* pages = dynamic_cast<TpgnPreviewPages*>(report->PreviewPages());

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*report, printed));
    const QString shown = dir.filePath(QStringLiteral("preview.pdf"));
    testsupport::drawAsPreview(*pages, 1.75, shown);
    for (const auto& [file, scale] : {std::pair{printed, 1200.0 / 96}, std::pair{shown, 1.75}}) {
        const std::string where = file == printed ? "paper" : "preview at 1.75";
        const std::vector<PdfWord> words = testsupport::pdfWords(file);
        const std::map<int, std::pair<int, QRectF>> boxes = wideFooterBoxes(*pages, scale);
        ASSERT_EQ(boxes.size(), std::size(kWideFooters)) << where;
        ASSERT_EQ(words.size(), std::size(kWideFooters)) << where;
        for (const auto& [index, placed] : boxes) {
            const WideFooter& w = kWideFooters[index];
            const std::string what = where + ": footer turned " + std::to_string(w.Rotation);
            const auto& [sheet, box] = placed;
            const auto word = std::find_if(words.begin(), words.end(), [&, sheet = sheet, box = box](const PdfWord& p) {
                return p.Page == sheet && box.contains(QPointF((p.XMin + p.XMax) / 2, (p.YMin + p.YMax) / 2));
            });
            ASSERT_NE(word, words.end()) << what;
            EXPECT_EQ(word->Text, QStringLiteral("12345678")) << what;
            const bool turned = w.Rotation == 90 || w.Rotation == 270;
            const double from = turned ? word->YMin : word->XMin;
            const double to = turned ? word->YMax : word->XMax;
            EXPECT_GE(from, turned ? box.top() : box.left()) << what << ": " << describeWord(*word);
            EXPECT_LE(to, turned ? box.bottom() : box.right()) << what << ": " << describeWord(*word);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Objects, ObjectTextsOnPaper,
                         testing::Values(std::optional<float>(8), std::optional<float>(14), std::nullopt),
                         [](const testing::TestParamInfo<std::optional<float>>& Info) {
                             return Info.param ? std::to_string(static_cast<int>(*Info.param)) + "pt"
                                               : std::string("DefaultFont");
                         });
