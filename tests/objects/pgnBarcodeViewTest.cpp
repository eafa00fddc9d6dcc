#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClass.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeRTTI.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/RecordingCanvas.h"

#include "tests/objects/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingCanvas;
using objectstest::TExpressionOwner;
using objectstest::lines;
using objectstest::savedXml;
using objectstest::loadXml;

class BarcodeViewTest : public ::testing::Test
{
protected:
    // The designer table holds the objects' descriptions.
    static void SetUpTestSuite()
    {
        pgnObjectsInitialize();
        pgnDialogsInitialize();
    }
};

TEST_F(BarcodeViewTest, DefaultsAndPublishedProperties)
{
    TpgnBarCodeView v(nullptr);
    EXPECT_EQ(v.BarType(), bcCode39);
    EXPECT_TRUE(v.ShowText());
    EXPECT_EQ(v.Zoom(), 1.0);
    EXPECT_EQ(v.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(v.WideBarRatio(), 2.0);
    EXPECT_FALSE(v.CalcCheckSum());
    EXPECT_EQ(v.HAlign(), haLeft);
    EXPECT_EQ(v.Rotation(), 0);
    EXPECT_EQ(v.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(v.Font()->Size(), 9.0f);
    EXPECT_EQ(v.GetDescription(), QStringLiteral("Barcode object"));

    QStringList own;
    bool after = false;
    for (const rtl::PropInfo* p : TpgnBarCodeView::staticClassInfo().Properties()) {
        after = after || p->Name == QLatin1String("BarType");
        if (after)
            own << p->Name;
    }
    EXPECT_EQ(own, QStringList({"BarType", "BrushStyle", "CalcCheckSum", "Color", "Cursor", "DataField", "DataSet",
                                "DataSetName", "Expression", "Frame", "HAlign", "Rotation", "ShowText", "TagStr", "Text",
                                "URL", "WideBarRatio", "Zoom", "Font"}));
    EXPECT_EQ(rtl::getEnumProp(v, QStringLiteral("BarType")), QStringLiteral("bcCode39"));
    rtl::setEnumProp(v, QStringLiteral("BarType"), QStringLiteral("bcCodeEAN128C"));
    EXPECT_EQ(v.BarType(), bcCodeEAN128C);
    EXPECT_EQ(rtl::getEnumProp(v, QStringLiteral("BrushStyle")), QStringLiteral("bkSolid"));
}

TEST_F(BarcodeViewTest, RotationSnapsToQuarterTurns)
{
    const std::pair<int, int> cases[] = {{0, 0},     {44, 0},    {45, 90},   {135, 90}, {136, 180}, {224, 180},
                                         {225, 270}, {315, 270}, {316, 0},   {-90, 0},  {-1, 0},    {720, 0}};
    TpgnBarCodeView v(nullptr);
    for (auto [in, out] : cases) {
        v.SetRotation(in);
        EXPECT_EQ(v.Rotation(), out) << in;
    }
    rtl::setOrdProp(v, QStringLiteral("Rotation"), 100);
    EXPECT_EQ(v.Rotation(), 90);
}

TEST_F(BarcodeViewTest, FontStaysAtNinePointsAtMost)
{
    TpgnBarCodeView v(nullptr);
    v.Font()->SetSize(12);
    EXPECT_EQ(v.Font()->Size(), 9.0f);
    v.Font()->SetSize(7);
    EXPECT_EQ(v.Font()->Size(), 7.0f);
    TpgnFont big;
    big.SetName(QStringLiteral("Courier New"));
    big.SetSize(30);
    v.Font()->Assign(&big);
    EXPECT_EQ(v.Font()->Size(), 9.0f);
    EXPECT_EQ(v.Font()->Name(), QStringLiteral("Courier New"));
}

TEST_F(BarcodeViewTest, DrawingSizesTheObjectToItsSymbol)
{
    TpgnBarCodeView v(nullptr);
    v.SetBounds(10, 20, 50, 60);
    v.SetBarType(bcCodeUPC_A);
    v.SetText(QStringLiteral("036000291452"));
    v.SetZoom(2);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    // 95 modules plus 8 and 9 pixels beside the bars, all twice.
    EXPECT_EQ(v.Width(), (95 + 8 + 9) * 2);
    EXPECT_EQ(v.Height(), 60);
    EXPECT_TRUE(v.ErrorText().isEmpty());
    // The bars start 8 x Zoom x ScaleX from the left edge, two pixels per module.
    const QStringList bars = lines(canvas, QStringLiteral("line"));
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_EQ(bars.first(), QStringLiteral("line 27,20 27,76 w=2 #FF000000 solid"));
    // Color 0: the generator paints on opaque white.
    EXPECT_EQ(v.BarCode().Color(), 0xFFFFFFFFu);
    EXPECT_TRUE(canvas.text().contains(QStringLiteral("#FFFFFFFF")));
    EXPECT_EQ(lines(canvas, QStringLiteral("fillrect ")).value(0).right(9), QStringLiteral("#FFFFFFFF"));

    // Turned a quarter, the object takes the symbol's length as its height.
    TpgnBarCodeView t(nullptr);
    t.SetBarType(bcCode39);
    t.SetText(QStringLiteral("A"));
    t.SetRotation(90);
    t.SetBounds(0, 0, 40, 10);
    RecordingCanvas turned;
    t.Draw(turned, 1, 1, 0, 0);
    EXPECT_EQ(t.Width(), 40);
    EXPECT_EQ(t.Height(), t.BarCode().GetWidth());
}

// The generator's width of Text (a type whose widths the tests do not count by hand).
double generatorWidth(TpgnBarcodeType Typ, const QByteArray& Text, bool CheckSum, double Ratio)
{
    TpgnBarcode bc(nullptr);
    bc.SetTyp(Typ);
    bc.SetText(Text);
    bc.SetCheckSum(CheckSum);
    bc.SetRatio(Ratio);
    return bc.GetWidth();
}

// The object's length along its symbol follows from its settings the moment one changes, and a
// length set from outside gives way to it; across the bars the box is the one set. Drawn, saved
// and read again, the object keeps its size, and the file written again is the same. Code 128 B
// takes 11 modules a character, start and check character included, and 13 for the stop.
TEST_F(BarcodeViewTest, EverySettingSizesTheObjectAtOnce)
{
    struct Step
    {
        const char* What;
        std::function<void(TpgnBarCodeView&)> Do;
        double Width, Height;
    };
    const double code39 = generatorWidth(bcCode39, "INV2026-0123", false, 2);
    const double checked = generatorWidth(bcCode39, "INV2026-0123", true, 2);
    const double ratio3 = generatorWidth(bcCode39, "INV2026-0123", true, 3);
    ASSERT_LT(code39, checked);
    ASSERT_LT(checked, ratio3);
    const Step steps[] = {
        {"the type", [](TpgnBarCodeView& v) { v.SetBarType(bcCode128B); }, 11 * 10 + 13, 0},
        {"a box set", [](TpgnBarCodeView& v) { v.SetBounds(10, 20, 160, 50); }, 11 * 10 + 13, 50},
        {"the text", [](TpgnBarCodeView& v) { v.SetText(QStringLiteral("INV2026-0123")); }, 167, 50},
        {"the zoom", [](TpgnBarCodeView& v) { v.SetZoom(2); }, 2 * 167, 50},
        {"a text refused keeps the size", [](TpgnBarCodeView& v) { v.SetBarType(bcCodeEAN13); }, 2 * 167, 50},
        {"a text taken again", [](TpgnBarCodeView& v) { v.SetText(QStringLiteral("5901234123457")); },
         2 * (95 + 8), 50},
        {"another type", [](TpgnBarCodeView& v) {
             v.SetBarType(bcCode39);
             v.SetText(QStringLiteral("INV2026-0123"));
         }, 2 * code39, 50},
        {"the check sum", [](TpgnBarCodeView& v) { v.SetCalcCheckSum(true); }, 2 * checked, 50},
        {"the wide bars", [](TpgnBarCodeView& v) { v.SetWideBarRatio(3); }, 2 * ratio3, 50},
        {"a width set", [](TpgnBarCodeView& v) { v.SetWidth(500); }, 2 * ratio3, 50},
        {"a height set", [](TpgnBarCodeView& v) { v.SetHeight(70); }, 2 * ratio3, 70},
        // Turned a quarter, the symbol runs along the height; the width stays as it was.
        {"turned", [](TpgnBarCodeView& v) { v.SetRotation(90); }, 2 * ratio3, 2 * ratio3},
        {"a width set turned", [](TpgnBarCodeView& v) { v.SetWidth(60); }, 60, 2 * ratio3},
        {"a height set turned", [](TpgnBarCodeView& v) { v.SetHeight(500); }, 60, 2 * ratio3},
        {"the zoom turned", [](TpgnBarCodeView& v) { v.SetZoom(1); }, 60, ratio3},
        {"turned back", [](TpgnBarCodeView& v) { v.SetRotation(180); }, ratio3, ratio3},
    };
    TpgnBarCodeView v(nullptr);
    v.SetName(QStringLiteral("BarCode1"));
    for (const Step& step : steps) {
        step.Do(v);
        EXPECT_EQ(v.Width(), step.Width) << step.What;
        if (step.Height > 0) {
            EXPECT_EQ(v.Height(), step.Height) << step.What;
            EXPECT_EQ(v.Left(), 10) << step.What;
            EXPECT_EQ(v.Top(), 20) << step.What;
        }
        EXPECT_EQ(v.ErrorText().isEmpty(), QLatin1String(step.What) != QLatin1String("a text refused keeps the size"))
            << step.What;
    }

    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(QSizeF(v.Width(), v.Height()), QSizeF(ratio3, ratio3)) << "drawn";
    const QByteArray xml = savedXml(v);
    TpgnBarCodeView w(nullptr);
    loadXml(w, xml);
    EXPECT_EQ(QRectF(w.Left(), w.Top(), w.Width(), w.Height()), QRectF(10, 20, ratio3, ratio3)) << "read";
    EXPECT_EQ(savedXml(w), xml);

    // A new object is as long as its symbol ("12345678" in Code 39) and reads back as written.
    TpgnBarCodeView fresh(nullptr);
    fresh.SetName(QStringLiteral("BarCode2"));
    EXPECT_EQ(fresh.Width(), generatorWidth(bcCode39, "12345678", false, 2));
    TpgnBarCodeView freshRead(nullptr);
    loadXml(freshRead, savedXml(fresh));
    EXPECT_EQ(savedXml(freshRead), savedXml(fresh));
}

// Read from a file that stored another length along the bars (one written before the object took
// its symbol's at once), the object takes its symbol's, and the edge HAlign names of the stored
// box stays; across the bars the box is the file's. Drawing moves nothing, and a file whose box
// held its bars reads and writes back as stored. Code 128 B "INV2026-0123" is 167 long, stored at
// left 100.
TEST_F(BarcodeViewTest, AStoredObjectTakesItsSymbolsLengthWhenRead)
{
    struct Case
    {
        int Rotation;
        TpgnHAlign Align;
        double Stored;
        double Left;
    };
    const Case cases[] = {
        {0, haLeft, 160, 100},    {0, haRight, 160, 93},    {0, haCenter, 160, 96.5}, {0, haBlock, 240, 100},
        {0, haRight, 240, 173},   {180, haCenter, 240, 136.5}, {90, haLeft, 160, 100}, {90, haRight, 240, 100},
        {270, haCenter, 160, 100}, {0, haRight, 167, 100},  {270, haRight, 167, 100},
    };
    for (const Case& c : cases) {
        const bool turned = c.Rotation == 90 || c.Rotation == 270;
        const QString along = turned ? QStringLiteral("Height") : QStringLiteral("Width");
        const std::string what = std::to_string(c.Rotation) + " degrees, HAlign " + std::to_string(c.Align) +
                                 ", stored " + std::to_string(static_cast<int>(c.Stored));
        TpgnBarCodeView v(nullptr);
        v.SetBarType(bcCode128B);
        v.SetText(QStringLiteral("INV2026-0123"));
        v.SetRotation(c.Rotation);
        v.SetBounds(100, 20, 60, 60);
        v.SetHAlign(c.Align);
        const QByteArray saved = savedXml(v);
        const QByteArray xml =
            objectstest::withAttribute(saved, QString(), along, QString::number(c.Stored));
        ASSERT_TRUE(xml.contains(QStringLiteral(" %1=\"%2\"").arg(along).arg(c.Stored).toUtf8())) << what;

        TpgnBarCodeView w(nullptr);
        loadXml(w, xml);
        const QRectF expected(c.Left, 20, turned ? 60 : 167, turned ? 167 : 60);
        EXPECT_EQ(QRectF(w.Left(), w.Top(), w.Width(), w.Height()), expected) << what;
        RecordingCanvas canvas;
        w.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(QRectF(w.Left(), w.Top(), w.Width(), w.Height()), expected) << what << ", drawn";
        if (c.Stored == 167) {
            EXPECT_EQ(savedXml(w), saved) << what;
        }
    }
}

// While the report is built, the record's text sizes the object before its band is laid out,
// keeping the edge HAlign names: a longer text (15 characters, 200 long) widens it, a shorter
// one (5, 90) narrows it, from the template's 167; turned, its height follows.
TEST_F(BarcodeViewTest, ItsDataSizesTheObject)
{
    TExpressionOwner owner;
    owner.Values.insert(QStringLiteral("[Long]"), rtl::Variant(QStringLiteral("INV2026-0123-A7")));
    owner.Values.insert(QStringLiteral("[Short]"), rtl::Variant(QStringLiteral("INV-7")));
    struct Case
    {
        int Rotation;
        TpgnHAlign Align;
        double LongLeft, ShortLeft;
    };
    const Case cases[] = {{0, haLeft, 100, 100},      {0, haRight, 67, 177},   {180, haCenter, 83.5, 138.5},
                          {90, haRight, 100, 100},     {270, haCenter, 100, 100}};
    for (const Case& c : cases) {
        const bool turned = c.Rotation == 90 || c.Rotation == 270;
        auto* v = new TpgnBarCodeView(&owner);
        v->SetBarType(bcCode128B);
        v->SetText(QStringLiteral("INV2026-0123"));
        v->SetRotation(c.Rotation);
        v->SetBounds(100, 0, 60, 60);
        v->SetHAlign(c.Align);
        const auto along = [&] { return turned ? v->Height() : v->Width(); };
        v->SetExpression(QStringLiteral("[Long]"));
        v->GetData();
        EXPECT_EQ(along(), 200) << c.Rotation << " " << c.Align;
        EXPECT_EQ(v->Left(), c.LongLeft) << c.Rotation << " " << c.Align;
        v->SetExpression(QStringLiteral("[Short]"));
        v->GetData();
        EXPECT_EQ(along(), 90) << c.Rotation << " " << c.Align;
        EXPECT_EQ(v->Left(), c.ShortLeft) << c.Rotation << " " << c.Align;
    }
}

// The object drawn into a white picture at ScaleX x ScaleY, a margin of 20 pixels around it, and
// turned back so that its bars run from left to right.
QImage drawnUpright(TpgnBarCodeView& View, double ScaleX, double ScaleY)
{
    RecordingCanvas measure;
    View.Draw(measure, ScaleX, ScaleY, 0, 0); // takes the symbol's size
    const int margin = 20;
    QImage image(static_cast<int>(std::ceil(View.Width() * ScaleX)) + 2 * margin,
                 static_cast<int>(std::ceil(View.Height() * ScaleY)) + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(image);
        View.Draw(canvas, ScaleX, ScaleY, margin, margin);
    }
    return image.transformed(QTransform().rotate(View.Rotation()));
}

// Whether each column of Image holds a pixel that Wanted takes.
template <class Test> std::vector<bool> columnsWith(const QImage& Image, Test Wanted)
{
    std::vector<bool> columns(static_cast<size_t>(Image.width()), false);
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0; y < Image.height() && !columns[static_cast<size_t>(x)]; ++y)
            columns[static_cast<size_t>(x)] = Wanted(Image.pixel(x, y));
    return columns;
}

// The digits of EAN and UPC symbols stand under the bars they belong to, or beside the bars where
// a digit is printed outside them, whatever the object's Zoom, the canvas's scales and the turn.
TEST_F(BarcodeViewTest, DigitsStandUnderTheirBars)
{
    struct Group
    {
        double From, To; // in modules from the symbol's first bar
    };
    struct Case
    {
        TpgnBarcodeType Typ;
        QString Text;
        double Zoom;
        double ScaleX, ScaleY;
        int Rotation;
        int Modules;
        std::vector<Group> Groups;
    };
    // The groups: a digit beside the bars (8 modules of room before them, 9 after them), the data
    // bars between the guards.
    const std::vector<Group> ean13 = {{-8, 0}, {3, 45}, {50, 92}};
    const std::vector<Group> upcA = {{-8, 0}, {10, 45}, {50, 85}, {95, 104}};
    const std::vector<Group> ean8 = {{3, 31}, {36, 64}};
    const std::vector<Group> upcE = {{3, 45}, {51, 60}};
    const Case cases[] = {
        {bcCodeEAN13, "5901234123457", 1, 1, 1, 0, 95, ean13},
        {bcCodeEAN13, "5901234123457", 2, 1, 1, 0, 95, ean13},
        {bcCodeEAN13, "5901234123457", 2, 1, 1, 90, 95, ean13},
        {bcCodeUPC_A, "036000291452", 2, 1, 1, 270, 95, upcA},
        {bcCodeEAN8, "55123457", 3, 1, 1, 180, 67, ean8},
        // A canvas that scales X and Y apart, upright and turned.
        {bcCodeEAN13, "5901234123457", 1, 2, 1, 0, 95, ean13},
        {bcCodeEAN13, "5901234123457", 1, 1, 2, 0, 95, ean13},
        {bcCodeUPC_E0, "1234531", 1.5, 2, 1, 0, 51, upcE},
        {bcCodeEAN13, "5901234123457", 1.5, 2, 1, 90, 95, ean13},
        {bcCodeUPC_A, "036000291452", 1, 1, 2, 270, 95, upcA},
    };
    const auto bar = [](QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; };
    const auto ink = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 160 && qBlue(p) < 160; };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.Typ) + " zoom " + std::to_string(c.Zoom) + " scales " +
                                 std::to_string(c.ScaleX) + " x " + std::to_string(c.ScaleY) + " turned " +
                                 std::to_string(c.Rotation);
        TpgnBarCodeView v(nullptr);
        v.SetBarType(c.Typ);
        v.SetText(c.Text);
        v.SetZoom(c.Zoom);
        v.SetRotation(c.Rotation);
        v.SetBounds(0, 0, 60, 60); // bars 60 long; the symbol sets the other side
        v.Font()->SetColor(0xFFFF0000); // red digits, black bars
        const QImage image = drawnUpright(v, c.ScaleX, c.ScaleY);
        const std::vector<bool> bars = columnsWith(image, bar);
        const auto barsFrom = std::find(bars.begin(), bars.end(), true) - bars.begin();
        const auto barsTo = bars.rend() - std::find(bars.rbegin(), bars.rend(), true);
        const double module = static_cast<double>(barsTo - barsFrom) / c.Modules;
        // Along the bars, the symbol takes its zoomed length at the canvas's scale that way.
        const double along = c.Rotation == 90 || c.Rotation == 270 ? c.ScaleY : c.ScaleX;
        EXPECT_NEAR(module, c.Zoom * along, 0.05) << what;

        // Every column of the digits' ink lies within a group, a module to spare on each side for
        // a wider font's digits; each group has ink, about its middle.
        const std::vector<bool> inked = columnsWith(image, ink);
        std::vector<Group> found(c.Groups.size(), Group{1e9, -1e9});
        bool stray = false;
        for (int x = 0; x < static_cast<int>(inked.size()) && !stray; ++x) {
            if (!inked[static_cast<size_t>(x)])
                continue;
            const double from = static_cast<double>(x - barsFrom) / module;
            const double to = static_cast<double>(x + 1 - barsFrom) / module;
            const auto group = std::find_if(c.Groups.begin(), c.Groups.end(), [&](const Group& g) {
                return from >= g.From - 1 && to <= g.To + 1;
            });
            if (group == c.Groups.end()) {
                ADD_FAILURE() << what << ": ink at modules " << from << " to " << to << " stands under no group";
                stray = true;
                continue;
            }
            Group& f = found[static_cast<size_t>(group - c.Groups.begin())];
            f.From = std::min(f.From, from);
            f.To = std::max(f.To, to);
        }
        for (size_t i = 0; i < found.size() && !stray; ++i) {
            const Group& e = c.Groups[i];
            if (found[i].From > found[i].To) {
                ADD_FAILURE() << what << ": no digits under group " << i;
                continue;
            }
            EXPECT_NEAR((found[i].From + found[i].To) / 2, (e.From + e.To) / 2, 2) << what << ", group " << i;
        }
    }
}

// The room for the digits EAN-13 and UPC print beside their bars lies where the symbol starts (8
// pixels) and ends (9) as read, at every turn: turned 90 degrees a symbol reads from the bottom up,
// turned 180 from right to left. The object is as long as bars and room together.
TEST_F(BarcodeViewTest, RoomForSideDigitsLiesWhereTheSymbolStartsAndEnds)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        QString Text;
        int Modules;
        int Leading, Trailing; // report pixels at Zoom 1
    };
    const Case cases[] = {
        {bcCodeEAN13, "5901234123457", 95, 8, 0},
        {bcCodeUPC_A, "036000291452", 95, 8, 9},
        {bcCodeUPC_E0, "1234531", 51, 0, 9},
        {bcCodeUPC_E1, "1234538", 51, 0, 9},
        {bcCodeEAN8, "55123457", 67, 0, 0},
    };
    const auto bar = [](QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; };
    for (const Case& c : cases)
        for (const int rotation : {0, 90, 180, 270})
            for (const double zoom : {1.0, 2.0}) {
                const std::string what = std::string(BarcodeTypeInfo[c.Typ].Name) + " turned " +
                                         std::to_string(rotation) + " Zoom " + std::to_string(zoom);
                TpgnBarCodeView v(nullptr);
                v.SetBarType(c.Typ);
                v.SetText(c.Text);
                v.SetZoom(zoom);
                v.SetRotation(rotation);
                v.SetBounds(0, 0, 60, 60);
                v.Font()->SetColor(0xFFFF0000); // red digits, black bars
                const QImage image = drawnUpright(v, 1, 1);
                const double length = rotation == 90 || rotation == 270 ? v.Height() : v.Width();
                EXPECT_EQ(length, (c.Modules + c.Leading + c.Trailing) * zoom) << what;
                // 20 pixels of margin around the object in the picture.
                const std::vector<bool> bars = columnsWith(image, bar);
                const auto barsFrom = std::find(bars.begin(), bars.end(), true) - bars.begin();
                const auto barsTo = bars.rend() - std::find(bars.rbegin(), bars.rend(), true);
                EXPECT_EQ(barsFrom - 20, c.Leading * zoom) << what;
                EXPECT_EQ(barsTo - barsFrom, c.Modules * zoom) << what;
            }
}

// The edge HAlign names stays where it was whenever the object takes its symbol's width: when a
// width set from outside gives way (200 set, the EAN-8 symbol 67), and when another type widens
// it (Code 128 B of the same eight characters, 123); drawing moves nothing more.
TEST_F(BarcodeViewTest, HAlignKeepsItsEdge)
{
    struct Case
    {
        TpgnHAlign Align;
        double Left, Widened;
    };
    const Case cases[] = {{haLeft, 100, 100}, {haBlock, 100, 100}, {haRight, 233, 177}, {haCenter, 166.5, 138.5}};
    for (const Case& c : cases) {
        TpgnBarCodeView v(nullptr);
        v.SetHAlign(c.Align);
        v.SetBarType(bcCodeEAN8);
        v.SetText(QStringLiteral("55123457"));
        v.SetBounds(100, 0, 200, 50);
        EXPECT_EQ(v.Width(), 67) << c.Align;
        EXPECT_EQ(v.Left(), c.Left) << c.Align;
        v.SetBarType(bcCode128B);
        EXPECT_EQ(v.Width(), 123) << c.Align;
        EXPECT_EQ(v.Left(), c.Widened) << c.Align;
        RecordingCanvas canvas;
        v.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(v.Width(), 123) << c.Align << " drawn";
        EXPECT_EQ(v.Left(), c.Widened) << c.Align << " drawn";
    }
}

TEST_F(BarcodeViewTest, BadTextIsShownInRedAndKeepsTheSize)
{
    // A text the generator refuses keeps the size set.
    TpgnBarCodeView v(nullptr);
    v.SetBarType(bcCodeEAN13);
    v.SetText(QStringLiteral("12a"));
    v.SetBounds(0, 0, 120, 50);
    EXPECT_EQ(v.Width(), 120);
    v.SetColor(0xFF00FF00);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 5, 6);
    EXPECT_EQ(v.Width(), 120);
    EXPECT_EQ(v.ErrorText(), QStringLiteral("Barcode must be numeric"));
    EXPECT_EQ(v.BarCode().Text(), QByteArray("12345678"));
    EXPECT_TRUE(lines(canvas, QStringLiteral("line")).isEmpty());
    EXPECT_EQ(canvas.log(), QStringList({"fillrect 5,6 125,56 #FF00FF00",
                                         "text 7,8 125,56 \"Barcode must be numeric\" wrap leading,leading Arial "
                                         "10.666666666666666 #FFFF0000"}));

    // The generator's other messages, at a larger scale, which the inset follows as the size does.
    TpgnBarCodeView w(nullptr);
    w.SetBarType(bcCode93);
    w.SetText(QStringLiteral("a~"));
    w.SetBounds(0, 0, 100, 40);
    RecordingCanvas big;
    w.Draw(big, 2, 2, 0, 0);
    EXPECT_EQ(big.log().value(0),
              QStringLiteral("text 4,4 200,80 \"TpgnBarcode:Code93 bad Data <a~>\" wrap leading,leading Arial "
                             "21.333333333333332 #FFFF0000"));
}

// A zoom of (nearly) nothing becomes 1 before the object is sized by it: when set, and when read
// from a file that holds it.
TEST_F(BarcodeViewTest, ZoomBelowTheLimitBecomesOne)
{
    TpgnBarCodeView v(nullptr);
    v.SetText(QStringLiteral("A"));
    const double width = v.Width();
    v.SetZoom(0);
    EXPECT_EQ(v.Zoom(), 1.0);
    EXPECT_EQ(v.Width(), width);
    v.SetZoom(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v.Zoom(), 1.0);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(v.Zoom(), 1.0);
    EXPECT_EQ(v.Width(), width);

    const QByteArray xml =
        objectstest::withAttribute(savedXml(v), QString(), QStringLiteral("Zoom"), QStringLiteral("0"));
    ASSERT_TRUE(xml.contains(" Zoom=\"0\"")) << xml.constData();
    TpgnBarCodeView w(nullptr);
    loadXml(w, xml);
    EXPECT_EQ(w.Zoom(), 1.0);
    EXPECT_EQ(w.Width(), width);
}

TEST_F(BarcodeViewTest, TextFromFieldOrExpression)
{
    TExpressionOwner owner;
    owner.Values.insert(QStringLiteral("[Code]"), rtl::Variant(QStringLiteral("X-42")));
    owner.Values.insert(QStringLiteral("Null"), rtl::Variant());
    auto* v = new TpgnBarCodeView(&owner);
    v->SetExpression(QStringLiteral("[Code]"));
    v->GetData();
    EXPECT_EQ(v->Text(), QStringLiteral("X-42"));
    v->SetExpression(QStringLiteral("Null"));
    v->GetData();
    EXPECT_EQ(v->Text(), QString());
    v->SetExpression(QString());
    v->SetText(QStringLiteral("kept"));
    v->GetData();
    EXPECT_EQ(v->Text(), QStringLiteral("kept"));
    EXPECT_EQ(owner.Asked, QStringList({"[Code]", "Null"}));

    // A bound field wins over the expression.
    TpgnUserDataSet data(nullptr);
    data.SetOnGetValue([](const QString& Name, rtl::Variant& Value) {
        if (Name == QLatin1String("Id"))
            Value = rtl::Variant(4711);
    });
    v->SetDataSet(&data);
    v->SetDataField(QStringLiteral("Id"));
    v->SetExpression(QStringLiteral("[Code]"));
    v->GetData();
    EXPECT_EQ(v->Text(), QStringLiteral("4711"));
    v->SetDataSet(nullptr);
}

TEST_F(BarcodeViewTest, RealBoundsMakeRoomForTextAndSideDigits)
{
    platform::ScopedTextMeasurer fixed(std::make_shared<testsupport::FixedTextMeasurer>(6, 12));
    struct Case
    {
        TpgnBarcodeType Typ;
        QString Text;
        int Rotation;
        TpgnRectF Expected; // relative to the bounds after drawing
    };
    // Code 39 "AB": text 12 wide, both sides Round(11 / 2) + 2 = 8.
    const Case cases[] = {
        {bcCode39, "AB", 0, {-8, 0, 8, 0}},
        {bcCode39, "AB", 90, {0, 0, 0, 0}},
        {bcCodeEAN13, "590123412345", 0, {-8, 0, 40, 0}},
        {bcCodeUPC_A, "03600029145", 180, {-8, 0, 8, 0}},
        {bcCodeUPC_A, "03600029145", 90, {0, -8, 0, 8}},
        {bcCodeUPC_E0, "123456", 270, {0, -0, 0, 8}},
        {bcCodeEAN13, "590123412345", 270, {0, -8, 0, 0}},
    };
    for (const Case& c : cases) {
        TpgnBarCodeView v(nullptr);
        v.SetBounds(100, 50, 10, 10);
        v.SetBarType(c.Typ);
        v.SetText(c.Text);
        v.SetRotation(c.Rotation);
        const TpgnRectF r = v.GetRealBounds();
        EXPECT_EQ(r.Left - v.Left(), c.Expected.Left) << c.Typ << " " << c.Rotation;
        EXPECT_EQ(r.Top - v.Top(), c.Expected.Top) << c.Typ << " " << c.Rotation;
        EXPECT_EQ(r.Right - (v.Left() + v.Width()), c.Expected.Right) << c.Typ << " " << c.Rotation;
        EXPECT_EQ(r.Bottom - (v.Top() + v.Height()), c.Expected.Bottom) << c.Typ << " " << c.Rotation;
    }
}

TEST_F(BarcodeViewTest, StoredAndReadBack)
{
    TpgnBarCodeView v(nullptr);
    v.SetName(QStringLiteral("BarCode1"));
    v.SetBarType(bcCodeEAN13);
    v.SetText(QStringLiteral("590123412345"));
    v.SetCalcCheckSum(true);
    v.SetRotation(180);
    v.SetZoom(1.5);
    v.SetWideBarRatio(2.5);
    v.SetBounds(10, 20, 30, 40);
    // 95 modules and the 8 pixels before them for the first digit, at Zoom 1.5: the width set
    // gives way to the symbol's.
    EXPECT_EQ(v.Width(), (95 + 8) * 1.5);
    v.SetHAlign(haCenter);
    v.SetExpression(QStringLiteral("[Data.\"Code\"]"));
    v.SetShowText(false);
    const QByteArray xml = savedXml(v);
    EXPECT_TRUE(xml.contains("BarType=\"bcCodeEAN13\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("CalcCheckSum=\"True\"")) << xml.constData();

    TpgnBarCodeView w(nullptr);
    loadXml(w, xml);
    EXPECT_EQ(w.BarType(), bcCodeEAN13);
    EXPECT_EQ(w.Text(), QStringLiteral("590123412345"));
    EXPECT_TRUE(w.CalcCheckSum());
    EXPECT_EQ(w.Rotation(), 180);
    EXPECT_EQ(w.Zoom(), 1.5);
    EXPECT_EQ(w.WideBarRatio(), 2.5);
    EXPECT_EQ(w.HAlign(), haCenter);
    EXPECT_EQ(w.Expression(), QStringLiteral("[Data.\"Code\"]"));
    EXPECT_FALSE(w.ShowText());
    EXPECT_EQ(w.Left(), 10);
    EXPECT_EQ(w.Top(), 20);
    EXPECT_EQ(w.Width(), (95 + 8) * 1.5);
    EXPECT_EQ(w.Height(), 40);
    EXPECT_EQ(savedXml(w), xml);
}

TEST_F(BarcodeViewTest, ItsOwnFontReadsBackAsWrittenUnderAColouredBand)
{
    // The linear symbol's font is its own from the start, and its class publishes no ParentFont:
    // read under a band of another font, the fields left out as defaults must not come from the
    // band. The two-dimensional one follows the band.
    TpgnReport report(nullptr);
    report.CheckDataPage(); // as loading makes it
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    auto* linear = new TpgnBarCodeView(band);
    linear->SetName(QStringLiteral("BarCode1"));
    auto* twoD = new TpgnBarcode2DView(band);
    twoD->SetName(QStringLiteral("Barcode2D1"));
    band->Font()->SetColor(0xFFFF0000);
    band->Font()->SetStyle({fsItalic});
    const QByteArray first = savedXml(report);

    TpgnReport loaded(nullptr);
    loadXml(loaded, first);
    const struct
    {
        const char* Name;
        uint32_t Color;
        TFontStyles Style;
        float Size;
    } expected[] = {{"BarCode1", 0xFF000000u, {}, 9}, {"Barcode2D1", 0xFFFF0000u, {fsItalic}, 10}};
    for (const auto& e : expected) {
        TpgnComponent* c = loaded.FindObject(QString::fromLatin1(e.Name));
        ASSERT_NE(c, nullptr) << e.Name;
        EXPECT_EQ(c->Font()->Color(), e.Color) << e.Name;
        EXPECT_EQ(c->Font()->Style(), e.Style) << e.Name;
        EXPECT_EQ(c->Font()->Size(), e.Size) << e.Name;
        EXPECT_EQ(c->Font()->Name(), QStringLiteral("Arial")) << e.Name;
    }
    EXPECT_EQ(savedXml(loaded), first);
}

TEST_F(BarcodeViewTest, RegisteredAtStartUp)
{
    const TpgnObjectItem* item = nullptr;
    for (int i = 0; i < pgnObjects().Count(); ++i)
        if (pgnObjects().Items(i).ClassRef == &TpgnBarCodeView::staticClassInfo())
            item = &pgnObjects().Items(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ButtonImageIndex, 123);
    EXPECT_TRUE(item->ButtonBmp.isNull());
    EXPECT_TRUE(item->ButtonHint.isEmpty());
    EXPECT_TRUE(item->CategoryName.isEmpty());
    EXPECT_EQ(item->Flags, 0);
    EXPECT_EQ(item->Category, TpgnObjectCategories({ctReport}));
    EXPECT_EQ(rtl::findClass(QStringLiteral("TpgnBarCodeView")), &TpgnBarCodeView::staticClassInfo());
    EXPECT_EQ(rtl::findClass(QStringLiteral("TpgnBarCodeObject")), &TpgnBarCodeObject::staticClassInfo());
    pgnObjectsInitialize(); // again: nothing twice
    int count = 0;
    for (int i = 0; i < pgnObjects().Count(); ++i)
        count += pgnObjects().Items(i).ClassRef == &TpgnBarCodeView::staticClassInfo();
    EXPECT_EQ(count, 1);

    const int module = ktRTTIModules().IndexOf(QLatin1String(pgnBarcodeRTTI::kModuleName));
    ASSERT_GE(module, 0);
    EXPECT_EQ(ktRTTIModules().Items(module).Rank, ktRankAddIns);
}

TEST_F(BarcodeViewTest, ScriptsKnowTheTypeAndTheClass)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCode_2_5_interleaved")).toInt(), 0);
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodeUPC_A")).toInt(), 15);
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodeEAN128C")).toInt(), 22);
    TktClassVariable* cls = script.FindClass(QStringLiteral("TpgnBarCodeView"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), QStringLiteral("TpgnView"));
}

// The object's own drawing, zoomed and with its text, reads back.
TEST_F(BarcodeViewTest, DrawnObjectsDecode)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        QString Text;
        bool CheckSum;
        int Rotation;
        double Zoom;
        QByteArray Read;
    };
    const Case cases[] = {
        {bcCodeUPC_A, "03600029145", true, 0, 2, "003600029143"},
        {bcCodeEAN13, "590123412345", true, 90, 2, "5901234123457"},
        {bcCode128B, "Text 128", false, 270, 3, "Text 128"},
        {bcCode39, "VIEW", true, 180, 2, "VIEW9"},
        // The check digit is appended at each encoding: sizing and drawing each start from Text.
        {bcCodeEAN128C, "1234", true, 0, 2, "012348"},
    };
    testsupport::DecoderHarness harness;
    int index = 0;
    for (const Case& c : cases) {
        TpgnBarCodeView v(nullptr);
        v.SetBarType(c.Typ);
        v.SetText(c.Text);
        v.SetCalcCheckSum(c.CheckSum);
        v.SetRotation(c.Rotation);
        v.SetZoom(c.Zoom);
        v.SetBounds(0, 0, 60, 60);
        RecordingCanvas measure;
        v.Draw(measure, 1, 1, 0, 0); // takes the symbol's size
        const int margin = 30;
        harness.add(QStringLiteral("view%1").arg(index++),
                    testsupport::drawnImage(static_cast<int>(v.Width()), static_cast<int>(v.Height()), margin,
                                            [&](TCanvas& canvas, const QRect& area) {
                                                v.Draw(canvas, 1, 1, area.left(), area.top());
                                            }));
    }
    const testsupport::DecoderResults zxing = harness.runZXing();
    index = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("view%1").arg(index++);
        ASSERT_EQ(zxing.value(name).size(), 1) << name.toStdString();
        EXPECT_EQ(zxing.value(name).first().Bytes, c.Read) << name.toStdString();
    }
}

} // namespace
