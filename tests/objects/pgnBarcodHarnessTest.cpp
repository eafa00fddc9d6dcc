#include "tests/support/DecoderHarness.h"

#include <gtest/gtest.h>

namespace {

// Code 39 "*A*" written out by hand (narrow 2 px, wide 6 px), so the harness is checked against
// a symbol that owes nothing to the generator.
void drawHandMadeCode39(TCanvas& Canvas, const QRect& Area)
{
    // bar, space, bar, ... with 'n' narrow and 'w' wide; '|' is the narrow gap between characters.
    const QString elements = QStringLiteral("nwnnwnwnn|wnnnnwnnw|nwnnwnwnn");
    double x = Area.left();
    bool bar = true;
    Canvas.SetFillColor(0xFF000000);
    for (QChar c : elements) {
        const double w = c == u'w' ? 6 : 2;
        if (bar)
            Canvas.FillRect(QRectF(x, Area.top(), w, Area.height()), 0, 0);
        x += w;
        bar = !bar;
    }
}

TEST(DecoderHarnessTest, BothDecodersReadAHandDrawnSymbolAndReportAnEmptyImage)
{
    testsupport::DecoderHarness harness;
    harness.add(QStringLiteral("code39"), testsupport::drawnImage(120, 40, 30, drawHandMadeCode39));
    harness.add(QStringLiteral("blank"), testsupport::drawnImage(120, 40, 30, [](TCanvas&, const QRect&) {}));

    const testsupport::DecoderResults zxing = harness.runZXing();
    EXPECT_EQ(testsupport::decodedTexts(zxing, QStringLiteral("code39")), QStringList{QStringLiteral("A")});
    ASSERT_EQ(zxing.value(QStringLiteral("code39")).size(), 1);
    EXPECT_EQ(zxing.value(QStringLiteral("code39")).first().Format, QStringLiteral("Code39"));
    EXPECT_EQ(zxing.value(QStringLiteral("code39")).first().Bytes, QByteArray("A"));
    EXPECT_TRUE(zxing.contains(QStringLiteral("blank")));
    EXPECT_TRUE(zxing.value(QStringLiteral("blank")).isEmpty());

    const testsupport::DecoderResults zbar = harness.runZbar();
    EXPECT_EQ(testsupport::decodedTexts(zbar, QStringLiteral("code39")), QStringList{QStringLiteral("A")});
    ASSERT_EQ(zbar.value(QStringLiteral("code39")).size(), 1);
    EXPECT_EQ(zbar.value(QStringLiteral("code39")).first().Format, QStringLiteral("CODE-39"));
    EXPECT_TRUE(zbar.value(QStringLiteral("blank")).isEmpty());
}

TEST(DecoderHarnessTest, OneImageAloneIsNamedToo)
{
    testsupport::DecoderHarness harness;
    harness.add(QStringLiteral("only"), testsupport::drawnImage(120, 40, 30, drawHandMadeCode39));
    EXPECT_EQ(testsupport::decodedTexts(harness.runZXing(), QStringLiteral("only")), QStringList{QStringLiteral("A")});
}

TEST(DecoderHarnessTest, ZintDumpGivesModuleRows)
{
    // Industrial 2 of 5 "1": start wide, wide, narrow bars (wide = 3 modules), then the digit.
    const QStringList rows = testsupport::zintDump({QStringLiteral("-b"), QStringLiteral("7")}, "1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("1110111010"))) << rows.first().toStdString();
    // PostNet has a row of tall bars above the row of all bars.
    EXPECT_EQ(testsupport::zintDump({QStringLiteral("-b"), QStringLiteral("40")}, "1").size(), 2);
}

} // namespace
