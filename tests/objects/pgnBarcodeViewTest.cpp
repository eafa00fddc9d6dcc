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
    t.SetBounds(0, 0, 40, 10);
    t.SetBarType(bcCode39);
    t.SetText(QStringLiteral("A"));
    t.SetRotation(90);
    RecordingCanvas turned;
    t.Draw(turned, 1, 1, 0, 0);
    EXPECT_EQ(t.Width(), 40);
    EXPECT_EQ(t.Height(), t.BarCode().GetWidth());
}

TEST_F(BarcodeViewTest, HAlignKeepsItsEdge)
{
    struct Case
    {
        TpgnHAlign Align;
        double Left;
    };
    // 200 wide before, 67 (the EAN-8 symbol) after.
    const Case cases[] = {{haLeft, 100}, {haBlock, 100}, {haRight, 233}, {haCenter, 166.5}};
    for (const Case& c : cases) {
        TpgnBarCodeView v(nullptr);
        v.SetBounds(100, 0, 200, 50);
        v.SetBarType(bcCodeEAN8);
        v.SetText(QStringLiteral("55123457"));
        v.SetHAlign(c.Align);
        RecordingCanvas canvas;
        v.Draw(canvas, 1, 1, 0, 0);
        EXPECT_EQ(v.Width(), 67);
        EXPECT_EQ(v.Left(), c.Left) << c.Align;
    }
}

TEST_F(BarcodeViewTest, BadTextIsShownInRedAndKeepsTheSize)
{
    TpgnBarCodeView v(nullptr);
    v.SetBounds(0, 0, 120, 50);
    v.SetBarType(bcCodeEAN13);
    v.SetText(QStringLiteral("12a"));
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
    w.SetBounds(0, 0, 100, 40);
    w.SetBarType(bcCode93);
    w.SetText(QStringLiteral("a~"));
    RecordingCanvas big;
    w.Draw(big, 2, 2, 0, 0);
    EXPECT_EQ(big.log().value(0),
              QStringLiteral("text 4,4 200,80 \"TpgnBarcode:Code93 bad Data <a~>\" wrap leading,leading Arial "
                             "21.333333333333332 #FFFF0000"));
}

TEST_F(BarcodeViewTest, ZoomBelowTheLimitIsResetAtTheNextDrawing)
{
    TpgnBarCodeView v(nullptr);
    v.SetText(QStringLiteral("A"));
    v.SetZoom(0);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(v.Zoom(), 1.0);
    v.SetZoom(std::numeric_limits<double>::quiet_NaN());
    v.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(v.Zoom(), 1.0);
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
    v.SetBounds(10, 20, 30, 40);
    v.SetBarType(bcCodeEAN13);
    v.SetText(QStringLiteral("590123412345"));
    v.SetCalcCheckSum(true);
    v.SetRotation(180);
    v.SetZoom(1.5);
    v.SetWideBarRatio(2.5);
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
    EXPECT_EQ(w.Width(), 30);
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
        v.SetBounds(0, 0, 60, 60);
        v.SetBarType(c.Typ);
        v.SetText(c.Text);
        v.SetCalcCheckSum(c.CheckSum);
        v.SetRotation(c.Rotation);
        v.SetZoom(c.Zoom);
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
