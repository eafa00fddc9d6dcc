// Every barcode keeps its ink inside the box its object takes: each of the 23 linear types and the
// three matrix symbols, with its text at 8 and 14 points, upright and turned each quarter, at Zoom
// 1 and 2. The report is built by the band engine and its pages are drawn as the preview draws
// them at zoom 0.5, 1, 1.5, 1.75 and 2, and printed through the print path into a PDF that poppler
// renders; the ink read back from each picture stays within one device pixel of each object's box.
// At 1.75 the pages drawn with every clip ignored are the same: no text is cut. Every symbol cut
// out of the preview at zoom 2 and of paper reads back with the decoders (the four linear types
// no decoder reads show their bars as the encoder made them), and a linear symbol's ink reaches
// both ends of its box: no side is left empty. Linear symbols in boxes 4 pixels across, lower
// than their text, keep their ink inside too, and so do linear symbols whose template boxes were
// shorter or longer than their bars: the boxes laid out are those the pages draw.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnViewText.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_init.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/DmtxRunner.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/InkImages.h"
#include "tests/support/PagePdfs.h"
#include "tests/support/UnclippedCanvas.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Which reader checks a symbol: a decoder, or the bars themselves where no decoder reads the type.
enum class Reader
{
    ZXing,
    Zbar,
    DataMatrix,
    Bars
};

struct Symbology
{
    bool Matrix;
    int Typ; // TpgnBarcodeType or TpgnBarcode2DType
    QString Text;
    QByteArray Read; // what the decoder reads (Reader::Bars: nothing)
    Reader By;
};

const Symbology kSymbologies[] = {
    {false, bcCode_2_5_interleaved, "123456", "123456", Reader::ZXing},
    {false, bcCode_2_5_industrial, "123456", "", Reader::Bars},
    {false, bcCode_2_5_matrix, "123456", "", Reader::Bars},
    {false, bcCode39, "12345678", "12345678", Reader::ZXing},
    {false, bcCode39Extended, "Ab12", "A+B12", Reader::ZXing},
    {false, bcCode128A, "AB12", "AB12", Reader::ZXing},
    {false, bcCode128B, "Ab12", "Ab12", Reader::ZXing},
    {false, bcCode128C, "123456", "123456", Reader::ZXing},
    {false, bcCode93, "AB12", "AB12", Reader::ZXing},
    {false, bcCode93Extended, "Ab12", "Ab12", Reader::ZXing},
    {false, bcCodeMSI, "123456", "", Reader::Bars},
    {false, bcCodePostNet, "12345", "", Reader::Bars},
    {false, bcCodeCodabar, "1234", "1234", Reader::ZXing},
    {false, bcCodeEAN8, "55123457", "55123457", Reader::ZXing},
    {false, bcCodeEAN13, "5901234123457", "5901234123457", Reader::ZXing},
    {false, bcCodeUPC_A, "036000291452", "036000291452", Reader::ZXing},
    {false, bcCodeUPC_E0, "1234531", "01234531", Reader::ZXing},
    {false, bcCodeUPC_E1, "1234538", "11234538", Reader::ZXing},
    {false, bcCodeUPC_Supp2, "12", "12", Reader::Zbar},
    {false, bcCodeUPC_Supp5, "52495", "52495", Reader::Zbar},
    {false, bcCodeEAN128A, "ABC", "ABC", Reader::ZXing},
    {false, bcCodeEAN128B, "Ab&FNC1;12", "Ab\x1d" "12", Reader::ZXing},
    {false, bcCodeEAN128C, "1234", "1234", Reader::ZXing},
    {true, bc_QR, "12345678", "12345678", Reader::ZXing},
    {true, bc_PDF417, "12345678", "12345678", Reader::ZXing},
    {true, bc_datamatrix, "12345678", "12345678", Reader::DataMatrix},
    // A footer far wider than its symbol.
    {true, bc_QR, "Footer wider than the symbol", "Footer wider than the symbol", Reader::ZXing},
};

// zbar reports the add-ons only when asked to.
const QStringList kAddOnReading{QStringLiteral("-Sean2.enable=1"), QStringLiteral("-Sean5.enable=1")};

// A linear object's side across its bars, report pixels: room for the half bars above the text.
constexpr double kAcross = 120;
// Report pixels between objects: more than any ink may leave a box, so each stray pixel is known
// by the box nearest to it.
constexpr double kGap = 24;

struct InkCase
{
    const Symbology* Symbol;
    int Rotation;
    float Points;
    double Zoom;
    bool FontScaled = true;
    // A linear object's side across its bars.
    double Across = kAcross;
    // A linear object's text in the template, where the symbol's text comes from an expression
    // while the report is built (empty: the object's own text is the symbol's).
    QString Template = {};
    // How much longer (shorter where negative) than its symbol a linear object's box along the
    // bars is in the template's file: one stored before the object took its symbol's length.
    double Stored = 0;

    std::string name() const
    {
        const QString kind = Symbol->Matrix ? TpgnBarcode2DTypeInfo().Name(Symbol->Typ)
                                            : QString::fromLatin1(BarcodeTypeInfo[Symbol->Typ].Name);
        return kind.toStdString() + " \"" + Symbol->Text.toStdString() + "\" turned " + std::to_string(Rotation) + ", " +
               std::to_string(static_cast<int>(Points)) + " pt, Zoom " + std::to_string(static_cast<int>(Zoom)) +
               (FontScaled ? "" : ", footer not zoomed") +
               (Across == kAcross ? "" : ", " + std::to_string(static_cast<int>(Across)) + " px across") +
               (Template.isEmpty() ? "" : ", template text \"" + Template.toStdString() + "\"") +
               (Stored == 0 ? ""
                            : ", stored " + std::to_string(static_cast<int>(std::abs(Stored))) +
                                  (Stored < 0 ? " px shorter" : " px longer"));
    }
};

std::vector<InkCase> inkCases()
{
    std::vector<InkCase> cases;
    for (const Symbology& s : kSymbologies)
        for (int rotation : {0, 90, 180, 270})
            for (float points : {8.0f, 14.0f})
                for (double zoom : {1.0, 2.0})
                    cases.push_back({&s, rotation, points, zoom});
    // A matrix footer that keeps its size while the symbol is zoomed.
    for (const Symbology& s : kSymbologies)
        if (s.Matrix)
            for (int rotation : {0, 90, 180, 270})
                cases.push_back({&s, rotation, 14, 2, false});
    return cases;
}

// Linear symbols in boxes 4 pixels across their bars, far lower than a line of their text: Code
// 39, and EAN-13 with its first digit beside the bars.
std::vector<InkCase> narrowCases()
{
    std::vector<InkCase> cases;
    for (const Symbology& s : kSymbologies)
        if (!s.Matrix && (s.Typ == bcCode39 || s.Typ == bcCodeEAN13))
            for (int rotation : {0, 90, 180, 270})
                cases.push_back({&s, rotation, 8, 1, true, 4});
    return cases;
}

// Linear symbols whose template boxes along the bars differ from their bars: stored 7 pixels
// shorter or 60 longer in the file (as a 160-pixel box held Code 128 B "INV2026-0123", 167
// long), and a Code 128 B symbol whose text comes from an expression, the template's own text 5
// characters long (90 pixels) or 15 (200); each turned each quarter.
std::vector<InkCase> storedCases()
{
    static const Symbology code128{false, bcCode128B, "INV2026-0123", "INV2026-0123", Reader::ZXing};
    static const Symbology ean13{false, bcCodeEAN13, "5901234123457", "5901234123457", Reader::ZXing};
    static const Symbology upcA{false, bcCodeUPC_A, "036000291452", "036000291452", Reader::ZXing};
    struct Stored
    {
        const Symbology* Symbol;
        double Zoom;
    };
    const Stored stored[] = {{&code128, 1}, {&code128, 2}, {&ean13, 1}, {&upcA, 2}};
    std::vector<InkCase> cases;
    for (int rotation : {0, 90, 180, 270}) {
        for (const Stored& s : stored)
            for (double slack : {-7.0, 60.0}) {
                InkCase c{s.Symbol, rotation, 8, s.Zoom};
                c.Stored = slack;
                cases.push_back(c);
            }
        for (const char* text : {"INV-7", "INV2026-0123-A7"}) {
            InkCase c{&code128, rotation, 8, rotation == 90 ? 2.0 : 1.0};
            c.Template = QLatin1String(text);
            cases.push_back(c);
        }
    }
    return cases;
}

// One object per case, in rows of bands on A4 pages, each object sized as its drawing sizes it.
class InkReport
{
public:
    explicit InkReport(std::vector<InkCase> AllCases)
    {
        ktInitialize();
        pgnObjectsInitialize();
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Page = testsupport::addA4Page(Report.get());
        Cases = std::move(AllCases);
        testsupport::BandRows rows(Page, kGap);
        for (std::size_t i = 0; i < Cases.size(); ++i) {
            // The drawing sizes an object to its symbol: a first one, of no report, tells the size
            // the pages show.
            InkCase shown = Cases[i];
            shown.Template.clear();
            std::unique_ptr<TpgnView> probe(Make(shown, nullptr));
            const testsupport::BandRows::Place place = rows.Next(probe->Width(), probe->Height());
            TpgnView* view = Make(Cases[i], place.Band);
            view->SetName(QStringLiteral("Ink%1").arg(i));
            view->SetLeft(place.Left);
            view->SetTop(place.Top);
        }
        Rows = rows.Bands();
        if (std::any_of(Cases.begin(), Cases.end(), [](const InkCase& C) { return C.Stored != 0; }))
            ReadAsStored();
    }

    bool Build() { return testsupport::buildShowing(*Report, {{Page, Rows}}); }

    TpgnPreviewPages& Pages() const { return *dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    // The case an object of a prepared page shows, by its name; null for any other object.
    const InkCase* CaseOf(const TpgnComponent& Object) const
    {
        const QString name = Object.Name();
        if (!name.startsWith(QLatin1String("Ink")))
            return nullptr;
        bool ok = false;
        const int index = name.mid(3).toInt(&ok);
        return ok && index >= 0 && index < static_cast<int>(Cases.size()) ? &Cases[static_cast<std::size_t>(index)]
                                                                           : nullptr;
    }

    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
    std::vector<InkCase> Cases;
    std::vector<TpgnBand*> Rows;

private:
    // An object of Owner showing case C, sized by its drawing.
    static TpgnView* Make(const InkCase& C, TpgnBand* Owner)
    {
        TpgnView* view = nullptr;
        if (C.Symbol->Matrix) {
            auto* bc = new TpgnBarcode2DView(Owner);
            bc->SetBarType(static_cast<TpgnBarcode2DType>(C.Symbol->Typ));
            bc->SetRotation(C.Rotation);
            bc->SetZoom(C.Zoom);
            bc->SetFontScaled(C.FontScaled);
            bc->SetText(C.Symbol->Text);
            view = bc;
        } else {
            auto* bc = new TpgnBarCodeView(Owner);
            bc->SetBarType(static_cast<TpgnBarcodeType>(C.Symbol->Typ));
            bc->SetRotation(C.Rotation);
            bc->SetZoom(C.Zoom);
            if (C.Template.isEmpty()) {
                bc->SetText(C.Symbol->Text);
            } else {
                bc->SetText(C.Template);
                bc->SetExpression(QLatin1Char('\'') + C.Symbol->Text + QLatin1Char('\''));
            }
            view = bc;
        }
        view->SetBounds(0, 0, C.Across, C.Across);
        view->SetParentFont(false);
        view->Font()->SetSize(C.Points);
        TBitmap bitmap(1, 1);
        view->Draw(bitmap.Canvas(), 1, 1, 0, 0);
        return view;
    }

    // The report written, each case's box along the bars lengthened by its Stored as a file
    // stored it, and read back into a new report.
    void ReadAsStored()
    {
        QByteArray xml = testsupport::savedXml(*Report);
        for (std::size_t i = 0; i < Cases.size(); ++i) {
            const InkCase& c = Cases[i];
            if (c.Stored == 0)
                continue;
            const QString name = QStringLiteral("Ink%1").arg(i);
            const auto* view = dynamic_cast<const TpgnView*>(Report->FindObject(name));
            const bool turned = c.Rotation == 90 || c.Rotation == 270;
            const QString along = turned ? QStringLiteral("Height") : QStringLiteral("Width");
            const QString value = QString::number((turned ? view->Height() : view->Width()) + c.Stored);
            const QByteArray patched = objectstest::withAttribute(xml, name, along, value);
            EXPECT_NE(patched, xml) << c.name() << ": no " << along.toStdString() << " in the file";
            xml = patched;
        }
        QStringList rows;
        for (TpgnBand* band : Rows)
            rows << band->Name();
        const QString page = Page->Name();
        Report = testsupport::silentReport();
        testsupport::loadXml(*Report, xml);
        Page = dynamic_cast<TpgnReportPage*>(Report->FindObject(page));
        Rows.clear();
        for (const QString& row : rows)
            Rows.push_back(dynamic_cast<TpgnBand*>(Report->FindObject(row)));
    }
};

// An object of a prepared page as laid out: its place on the page (report pixels from the
// paper's corner) and its size.
struct LaidOutObject
{
    const InkCase* Case;
    QRectF Box;
};

std::vector<LaidOutObject> laidOutObjects(InkReport& R, int Index)
{
    std::vector<LaidOutObject> laid;
    TpgnReportPage* page = R.Pages().GetPage(Index);
    if (!page)
        return laid;
    const double left = page->LeftMargin() * pg01cm;
    const double top = page->TopMargin() * pg01cm;
    for (TpgnComponent* c : page->AllObjects()) {
        auto* view = dynamic_cast<TpgnView*>(c);
        if (const InkCase* inkCase = view ? R.CaseOf(*view) : nullptr)
            laid.push_back({inkCase, QRectF(left + view->AbsLeft(), top + view->AbsTop(), view->Width(), view->Height())});
    }
    return laid;
}

// An object of a prepared page and the device pixels its box covers at a scale: X..X1 - 1 and
// Y..Y1 - 1, as the object's own drawing rounds them.
struct PlacedObject
{
    const InkCase* Case;
    QRect Box;
};

std::vector<PlacedObject> placedAt(const std::vector<LaidOutObject>& Laid, double Scale)
{
    std::vector<PlacedObject> placed;
    for (const LaidOutObject& l : Laid) {
        const QPoint from(pgnview::deviceRound(l.Box.left() * Scale), pgnview::deviceRound(l.Box.top() * Scale));
        const QPoint to(pgnview::deviceRound((l.Box.left() + l.Box.width()) * Scale),
                        pgnview::deviceRound((l.Box.top() + l.Box.height()) * Scale));
        placed.push_back({l.Case, QRect(from, to - QPoint(1, 1))});
    }
    return placed;
}

std::vector<PlacedObject> placedObjects(InkReport& R, int Index, double Scale)
{
    return placedAt(laidOutObjects(R, Index), Scale);
}

// How far ink leaves a box on each side, in device pixels (0: not at all).
struct Overflow
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    bool any() const { return Left > 0 || Top > 0 || Right > 0 || Bottom > 0; }
};

std::string describe(const Overflow& O)
{
    std::string s;
    const auto side = [&](int Pixels, const char* Where) {
        if (Pixels > 0)
            s += (s.empty() ? "" : ", ") + std::to_string(Pixels) + " px " + Where;
    };
    side(O.Left, "left of");
    side(O.Top, "above");
    side(O.Right, "right of");
    side(O.Bottom, "below");
    return s + " its box";
}

// Every inked pixel of Image lies in the box of an object of Placed, give or take one device
// pixel; a pixel that does not counts against the box nearest to it.
void expectInkInBoxes(const QImage& Image, const std::vector<PlacedObject>& Placed, const std::string& Where)
{
    std::vector<bool> allowed(static_cast<std::size_t>(Image.width()) * static_cast<std::size_t>(Image.height()));
    for (const PlacedObject& p : Placed) {
        const QRect r = p.Box.adjusted(-1, -1, 1, 1) & Image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                allowed[static_cast<std::size_t>(y) * static_cast<std::size_t>(Image.width()) +
                        static_cast<std::size_t>(x)] = true;
    }
    std::map<std::size_t, Overflow> overflows;
    int stray = 0;
    // Whole lines at a time: pages at zoom 2 have millions of pixels.
    const QImage page = Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] == testsupport::kInkWhite ||
                allowed[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width()) +
                        static_cast<std::size_t>(x)])
                continue;
            std::size_t nearest = Placed.size();
            int best = 0;
            for (std::size_t i = 0; i < Placed.size(); ++i) {
                const QRect& b = Placed[i].Box;
                const int dx = std::max({b.left() - x, 0, x - b.right()});
                const int dy = std::max({b.top() - y, 0, y - b.bottom()});
                if (nearest == Placed.size() || std::max(dx, dy) < best) {
                    nearest = i;
                    best = std::max(dx, dy);
                }
            }
            if (nearest == Placed.size()) {
                ++stray;
                continue;
            }
            const QRect& b = Placed[nearest].Box;
            Overflow& o = overflows[nearest];
            o.Left = std::max(o.Left, b.left() - x);
            o.Top = std::max(o.Top, b.top() - y);
            o.Right = std::max(o.Right, x - b.right());
            o.Bottom = std::max(o.Bottom, y - b.bottom());
        }
    }
    EXPECT_EQ(stray, 0) << Where << ": ink on a page without barcodes";
    for (const auto& [index, overflow] : overflows)
        ADD_FAILURE() << Where << ": " << Placed[index].Case->name() << ": ink " << describe(overflow);
}

// Drawn without clips, each object leaves ink as far as it does with them: nothing was cut off.
// (Pixels may differ: Qt's raster engine draws a glyph that a clip touches otherwise.)
void expectNothingCut(const QImage& Image, const QImage& Unclipped, const std::vector<PlacedObject>& Placed,
                      double Scale, const std::string& Where)
{
    // Half the gap between objects around each box: whatever each draws, and nothing of another.
    const int margin = static_cast<int>(kGap * Scale / 2) - 1;
    for (const PlacedObject& p : Placed) {
        const QRect region = p.Box.adjusted(-margin, -margin, margin, margin);
        const QRect shown = testsupport::inkBox(Image, region);
        const QRect drawn = testsupport::inkBox(Unclipped, region);
        EXPECT_EQ(shown, drawn) << Where << ": " << p.Case->name() << ": a clip cut off ink, which reaches "
                                << drawn.left() << "," << drawn.top() << " .. " << drawn.right() << ","
                                << drawn.bottom() << " unclipped, " << shown.left() << "," << shown.top() << " .. "
                                << shown.right() << "," << shown.bottom() << " shown";
    }
}

// A linear symbol's ink reaches both ends of its box along the bars, within three modules: the
// room beside the bars holds the digits printed there, and no side is left empty.
void expectLinearInkReachesItsEnds(const QImage& Image, const PlacedObject& P, double Scale, const std::string& Where)
{
    if (P.Case->Symbol->Matrix)
        return;
    const QRect ink = testsupport::inkBox(Image, P.Box.adjusted(-1, -1, 1, 1));
    const bool turned = P.Case->Rotation == 90 || P.Case->Rotation == 270;
    const double slack = 3 * P.Case->Zoom * Scale + 1;
    const int before = turned ? ink.top() - P.Box.top() : ink.left() - P.Box.left();
    const int after = turned ? P.Box.bottom() - ink.bottom() : P.Box.right() - ink.right();
    EXPECT_LE(before, slack) << Where << ": " << P.Case->name() << ": " << before << " px without ink at the "
                             << (turned ? "top" : "left");
    EXPECT_LE(after, slack) << Where << ": " << P.Case->name() << ": " << after << " px without ink at the "
                            << (turned ? "bottom" : "right");
}

// The runs of bars along the row a fraction Down of the way across the bars of an upright
// symbol's picture.
int barRuns(const QImage& Upright, double Down)
{
    const int y = static_cast<int>(Upright.height() * Down);
    int runs = 0;
    bool inBar = false;
    for (int x = 0; x < Upright.width(); ++x) {
        const QRgb p = Upright.pixel(x, y);
        const bool dark = qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
        runs += dark && !inBar ? 1 : 0;
        inBar = dark;
    }
    return runs;
}

// The bars (full or half) of the module string the generator makes for a case.
int modulesBarRuns(const InkCase& C)
{
    TpgnBarcode bc(nullptr);
    bc.SetTyp(static_cast<TpgnBarcodeType>(C.Symbol->Typ));
    bc.SetText(C.Symbol->Text.toLatin1());
    bc.SetRatio(2);
    const QByteArray modules = bc.MakeData();
    int runs = 0;
    bool inBar = false;
    for (char m : modules) {
        const bool bar = (m >= '5' && m <= '8') || (m >= 'A' && m <= 'D');
        runs += bar && !inBar ? 1 : 0;
        inBar = bar;
    }
    return runs;
}

// Every symbol of the pages that Image draws, cut out and read back.
class SymbolReadings
{
public:
    void Add(const QImage& Page, const PlacedObject& P, const std::string& Where)
    {
        const QString name = QStringLiteral("s%1").arg(FNames.size());
        const QImage part = objectstest::cutOut(Page, P.Box.adjusted(-1, -1, 1, 1), 60);
        FNames.push_back({name, P.Case, Where});
        switch (P.Case->Symbol->By) {
        case Reader::ZXing: FZXing.add(name, part); break;
        case Reader::Zbar: FZbar.add(name, part); break;
        case Reader::DataMatrix: FDataMatrix.add(name, part); break;
        case Reader::Bars: {
            // Turned back upright; the row crosses the full and the half bars above the text.
            const QImage upright = part.copy(60, 60, part.width() - 120, part.height() - 120)
                                       .transformed(QTransform().rotate(P.Case->Rotation));
            EXPECT_EQ(barRuns(upright, 0.68), modulesBarRuns(*P.Case)) << Where << ": " << P.Case->name();
            break;
        }
        }
    }

    void ExpectRead()
    {
        const testsupport::DecoderResults zxing = FZXing.runZXing();
        const testsupport::DecoderResults zbar = FZbar.runZbar(kAddOnReading);
        const QMap<QString, QByteArray> dmtx = testsupport::dmtxReadAll(FDataMatrix);
        const testsupport::DecoderResults zxingDm =
            FDataMatrix.runZXing({QStringLiteral("-format"), QStringLiteral("DataMatrix")});
        for (const Named& n : FNames) {
            const std::string what = n.Where + ": " + n.Case->name();
            const auto bytes = [&](const testsupport::DecoderResults& Results) {
                QList<QByteArray> read;
                for (const testsupport::DecodedSymbol& s : Results.value(n.Name))
                    read << s.Bytes;
                return read;
            };
            const QList<QByteArray> expected{n.Case->Symbol->Read};
            switch (n.Case->Symbol->By) {
            case Reader::ZXing: EXPECT_EQ(bytes(zxing), expected) << what << " (ZXingReader)"; break;
            case Reader::Zbar: EXPECT_EQ(bytes(zbar), expected) << what << " (zbarimg)"; break;
            case Reader::DataMatrix:
                EXPECT_EQ(dmtx.value(n.Name), n.Case->Symbol->Read) << what << " (dmtxread)";
                EXPECT_EQ(bytes(zxingDm), expected) << what << " (ZXingReader)";
                break;
            case Reader::Bars: break;
            }
        }
    }

private:
    struct Named
    {
        QString Name;
        const InkCase* Case;
        std::string Where;
    };
    std::vector<Named> FNames;
    testsupport::DecoderHarness FZXing;
    testsupport::DecoderHarness FZbar;
    testsupport::DecoderHarness FDataMatrix;
};

class BarcodeInkInBox : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(R.Build()); }

    InkReport R{inkCases()};
};

// Page Index of R drawn as the preview draws it at Zoom, on a canvas of class CanvasClass.
template <class CanvasClass = platform::PainterCanvas> QImage previewImage(InkReport& R, int Index, double Zoom)
{
    QImage image = testsupport::blankPageImage(&R.Pages(), Index, Zoom);
    CanvasClass canvas(image);
    R.Pages().DrawPageDirect(Index, canvas, Zoom, Zoom, 0, 0);
    return image;
}

} // namespace

TEST_F(BarcodeInkInBox, PreviewAtEveryZoom)
{
    SymbolReadings readings;
    for (const double zoom : {0.5, 1.0, 1.5, 1.75, 2.0}) {
        for (int i = 0; i < R.Pages().GetCount(); ++i) {
            const std::string where = "preview at zoom " + std::to_string(zoom) + ", page " + std::to_string(i + 1);
            const QImage image = previewImage(R, i, zoom);
            const std::vector<PlacedObject> placed = placedObjects(R, i, zoom);
            expectInkInBoxes(image, placed, where);
            // Every text shown whole: no clip cut anything off.
            if (zoom == 1.75)
                expectNothingCut(image, previewImage<testsupport::UnclippedCanvas>(R, i, zoom), placed, zoom, where);
            for (const PlacedObject& p : placed) {
                expectLinearInkReachesItsEnds(image, p, zoom, where);
                if (zoom == 2.0)
                    readings.Add(image, p, where);
            }
        }
    }
    readings.ExpectRead();
}

TEST_F(BarcodeInkInBox, Paper)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*R.Report, file));
    // Two device pixels per report pixel, as the preview at zoom 2.
    constexpr double scale = 2;
    const std::vector<QImage> sheets = testsupport::pdfPageImages(file, 96 * scale);
    ASSERT_EQ(static_cast<int>(sheets.size()), R.Pages().GetCount());
    SymbolReadings readings;
    for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
        const std::string where = "paper, sheet " + std::to_string(i + 1);
        const std::vector<PlacedObject> placed = placedObjects(R, i, scale);
        expectInkInBoxes(sheets[static_cast<std::size_t>(i)], placed, where);
        for (const PlacedObject& p : placed) {
            expectLinearInkReachesItsEnds(sheets[static_cast<std::size_t>(i)], p, scale, where);
            readings.Add(sheets[static_cast<std::size_t>(i)], p, where);
        }
    }
    readings.ExpectRead();
}

// A linear symbol in a box lower than a line of its text: the bars shrink to nothing rather than
// run out of the box, and the text is cut at the box's edges, on the screen and on paper.
TEST(NarrowBarcodeInkInBox, PreviewAndPaper)
{
    InkReport r(narrowCases());
    ASSERT_TRUE(r.Build());
    for (const double zoom : {0.5, 1.0, 1.75, 2.0})
        for (int i = 0; i < r.Pages().GetCount(); ++i)
            expectInkInBoxes(previewImage(r, i, zoom), placedObjects(r, i, zoom),
                             "preview at zoom " + std::to_string(zoom) + ", page " + std::to_string(i + 1));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*r.Report, file));
    const std::vector<QImage> sheets = testsupport::pdfPageImages(file, 96 * 2);
    ASSERT_EQ(static_cast<int>(sheets.size()), r.Pages().GetCount());
    for (int i = 0; i < static_cast<int>(sheets.size()); ++i)
        expectInkInBoxes(sheets[static_cast<std::size_t>(i)], placedObjects(r, i, 2),
                         "paper, sheet " + std::to_string(i + 1));
}

// Linear symbols whose template boxes along the bars were shorter or longer than their bars (a
// box stored so in the file, a text that comes from an expression while the report is built):
// the band engine lays each out as long as its symbol, drawing a page moves no box, and on the
// screen at every zoom and on paper the ink stays inside the boxes laid out and reaches both
// their ends, and every symbol decodes.
TEST(StoredLinearBarcodeInkInBox, PreviewAndPaper)
{
    InkReport r(storedCases());
    ASSERT_TRUE(r.Build());
    // The boxes as laid out, before any page is drawn.
    std::vector<std::vector<LaidOutObject>> laid;
    for (int i = 0; i < r.Pages().GetCount(); ++i)
        laid.push_back(laidOutObjects(r, i));
    // Each as long as its symbol: Code 128 B "INV2026-0123" 167 modules, EAN-13 95 and the 8
    // pixels before them, UPC-A 95, 8 before and 9 after them, times Zoom.
    const std::map<int, double> lengths{{bcCode128B, 167}, {bcCodeEAN13, 103}, {bcCodeUPC_A, 112}};
    std::size_t objects = 0;
    for (const std::vector<LaidOutObject>& page : laid)
        for (const LaidOutObject& l : page) {
            ++objects;
            const bool turned = l.Case->Rotation == 90 || l.Case->Rotation == 270;
            EXPECT_EQ(turned ? l.Box.height() : l.Box.width(), lengths.at(l.Case->Symbol->Typ) * l.Case->Zoom)
                << l.Case->name();
        }
    ASSERT_EQ(objects, r.Cases.size());

    SymbolReadings readings;
    for (const double zoom : {0.5, 1.0, 1.75, 2.0})
        for (int i = 0; i < r.Pages().GetCount(); ++i) {
            const std::string where = "preview at zoom " + std::to_string(zoom) + ", page " + std::to_string(i + 1);
            const QImage image = previewImage(r, i, zoom);
            const std::vector<PlacedObject> placed = placedAt(laid[static_cast<std::size_t>(i)], zoom);
            expectInkInBoxes(image, placed, where);
            for (const PlacedObject& p : placed) {
                expectLinearInkReachesItsEnds(image, p, zoom, where);
                if (zoom == 2.0)
                    readings.Add(image, p, where);
            }
            const std::vector<LaidOutObject> drawn = laidOutObjects(r, i);
            ASSERT_EQ(drawn.size(), laid[static_cast<std::size_t>(i)].size()) << where;
            for (std::size_t k = 0; k < drawn.size(); ++k)
                EXPECT_EQ(drawn[k].Box, laid[static_cast<std::size_t>(i)][k].Box)
                    << where << ": " << drawn[k].Case->name() << " was drawn in another box than laid out";
        }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(testsupport::printToPdf(*r.Report, file));
    const std::vector<QImage> sheets = testsupport::pdfPageImages(file, 96 * 2);
    ASSERT_EQ(static_cast<int>(sheets.size()), r.Pages().GetCount());
    for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
        const std::string where = "paper, sheet " + std::to_string(i + 1);
        const QImage& sheet = sheets[static_cast<std::size_t>(i)];
        const std::vector<PlacedObject> placed = placedAt(laid[static_cast<std::size_t>(i)], 2);
        expectInkInBoxes(sheet, placed, where);
        for (const PlacedObject& p : placed) {
            expectLinearInkReachesItsEnds(sheet, p, 2, where);
            readings.Add(sheet, p, where);
        }
    }
    readings.ExpectRead();
}
