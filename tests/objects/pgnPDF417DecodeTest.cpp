/*
 * Draws PDF417 symbols under many combinations of compaction mode, error correction level, shape,
 * code page, size, rotation and scale, and checks that ZXing reads each one back to the exact
 * expected bytes. Each test builds its symbols one at a time and adds every drawn image to a
 * DecoderHarness under a unique name. It keeps the bytes that name should decode to, then runs
 * ZXing once over all the images. expectRead then looks up each name in the results, so a symbol
 * that decodes wrongly, twice or not at all is reported by its name.
 */
#include "objects/barcode/pgnBarcodePDF417.h"

#include "rtl/CodePage.h"
#include "tests/support/DecoderHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sizes the image from the symbol's width and height, scaled, truncated toward zero and increased
// by 2 pixels. It draws the symbol at the top left of the area the harness hands over, with the
// same scale on both axes.
QImage drawnPdf417(TpgnBarcode2DBase& Symbol, double Scale = 1)
{
    // A quarter turn exchanges the symbol's width and height.
    const bool turned = Symbol.Rotation() == 90 || Symbol.Rotation() == 270;
    const int w = static_cast<int>((turned ? Symbol.GetHeight() : Symbol.GetWidth()) * Scale) + 2;
    const int h = static_cast<int>((turned ? Symbol.GetWidth() : Symbol.GetHeight()) * Scale) + 2;
    return testsupport::drawnImage(w, h, 40, [&](TCanvas& canvas, const QRect& area) {
        Symbol.Draw2DBarcode(canvas, Scale, Scale, area.left(), area.top());
    });
}

// Arguments for the ZXing run that limit it to the PDF417 format.
const QStringList kPdf417{QStringLiteral("-format"), QStringLiteral("PDF417")};

struct Expected
{
    QString name;
    QByteArray bytes;
};

void expectRead(const testsupport::DecoderResults& Results, const std::vector<Expected>& Cases)
{
    for (const Expected& c : Cases) {
        const auto found = Results.value(c.name);
        // Requires exactly one result per name. ASSERT returns from expectRead, so once one name
        // fails, the remaining cases go unchecked.
        ASSERT_EQ(found.size(), 1) << c.name.toStdString();
        // Compares hex strings so that a mismatch prints readable bytes, including the non-ASCII
        // ones.
        EXPECT_EQ(found.first().Bytes.toHex().toStdString(), c.bytes.toHex().toStdString()) << c.name.toStdString();
    }
}

} // namespace

// There are 4 modes, 4 levels, 4 shapes and 6 texts, and Numeric keeps only the one text that
// starts with 1. That makes 3 × 4 × 4 × 6 + 4 × 4 = 304 symbols, named p0 to p303.
TEST(PDF417DecodeTest, ModesLevelsShapesAndTextsReadBack)
{
    const QString texts[] = {
        QStringLiteral("Order 1234567890123456 shipped, ref 98765432109876."),
        QStringLiteral("Mixed: a-b/c+d%e*f=g^h;i<j>k@l[m\\n]o_p`q~r!s\"t|u(v)w?x{y}z' & #$"),
        QStringLiteral("Line one\r\nLine two\tTabbed\r\n"),
        QStringLiteral("Gr\u00f6\u00dfe \u00dcn\u00efc\u00f6d\u00e9 \u00a3\u00a5 caf\u00e9"),
        QStringLiteral("abc\u0001def ghi"),
        QStringLiteral("1234567890123456789012345678901234567890123456789"),
    };
    const PDF417CompactionMode modes[] = {AutoCompaction, TextComp, Binary, Numeric};
    const PDF417ErrorCorrection levels[] = {AutoCorr, Level0, Level5, Level8};
    // Zero columns and rows leave the aspect ratio to choose the shape. {5, 0} requests columns
    // alone, and {10, 20} and {2, 3} request both.
    const struct {
        int columns;
        int rows;
        double aspect;
    } shapes[] = {{0, 0, 0.5}, {5, 0, 2.0}, {10, 20, 0.5}, {2, 3, 0.5}};

    testsupport::DecoderHarness harness;
    std::vector<Expected> cases;
    int n = 0;
    for (PDF417CompactionMode mode : modes) {
        for (PDF417ErrorCorrection level : levels) {
            for (const auto& shape : shapes) {
                for (const QString& text : texts) {
                    // The symbol keeps its default code page 437, so the decoder must return the
                    // text's bytes in that page.
                    const QByteArray bytes = rtl::stringToCodePage(text, 437);
                    // Only the first character is checked; among these texts only the all-digit
                    // one starts with 1.
                    if (mode == Numeric && !text.startsWith(u'1'))
                        continue;
                    TpgnBarcodePDF417 p;
                    p.SetShowText(false);
                    p.SetPixelHeight(6);
                    p.SetCompactionMode(mode);
                    p.SetErrorCorrection(level);
                    p.SetColumns(shape.columns);
                    p.SetRows(shape.rows);
                    p.SetAspectRatio(shape.aspect);
                    p.SetText(text);
                    const QString name = QStringLiteral("p%1").arg(n++);
                    harness.add(name, drawnPdf417(p));
                    cases.push_back({name, bytes});
                }
            }
        }
    }
    // One ZXing run decodes all 304 images.
    expectRead(harness.runZXing(kPdf417), cases);
}

TEST(PDF417DecodeTest, CodePagesFullSymbolsRotationsAndSmallScales)
{
    testsupport::DecoderHarness harness;
    std::vector<Expected> cases;
    const struct {
        int page;
        QString text;
    } pages[] = {
        {1251, QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! 2024")},
        {1252, QStringLiteral("\u20ac 12,50 \u2013 na\u00efve")},
        {65001, QStringLiteral("\u65e5\u672c\u8a9e \u00e9 \u20ac")},
        {932, QStringLiteral("\u3042\u3044\u3046 ABC")},
        {1200, QStringLiteral("UTF-16 \u0416")},
    };
    // Each symbol uses its own code page, and the expected result is the text encoded by
    // stringToCodePage in that same page.
    for (const auto& c : pages) {
        TpgnBarcodePDF417 p;
        p.SetShowText(false);
        p.SetCodePage(c.page);
        p.SetText(c.text);
        const QString name = QStringLiteral("cp%1").arg(c.page);
        harness.add(name, drawnPdf417(p));
        cases.push_back({name, rtl::stringToCodePage(c.text, c.page)});
    }
    // Texts that fill (nearly) all 928 codewords: capitals in text compaction, digits.
    const QString full[] = {QString(1850, u'A'), QString(2640, u'7')};
    for (int i = 0; i < 2; ++i) {
        TpgnBarcodePDF417 p;
        p.SetShowText(false);
        // A smaller pixel height keeps these many-row symbols short.
        p.SetPixelHeight(4);
        p.SetText(full[i]);
        // 2640 digits are 60 groups of 44, at 15 codewords per group, so they alone give 900. That
        // is why the bound for digits is 900.
        EXPECT_GE(p.LenCodewords(), i == 0 ? 928 : 900) << i;
        const QString name = QStringLiteral("full%1").arg(i);
        harness.add(name, drawnPdf417(p));
        // Both texts are plain ASCII, so Latin-1 gives their exact bytes.
        cases.push_back({name, full[i].toLatin1()});
    }
    const QString turned = QStringLiteral("Turned PDF417 symbol 0123456789");
    // drawnPdf417 swaps the image's sides for 90 and 270.
    for (int rotation : {0, 90, 180, 270}) {
        TpgnBarcodePDF417 p;
        p.SetText(turned);
        p.SetRotation(rotation);
        harness.add(QStringLiteral("r%1").arg(rotation), drawnPdf417(p));
        cases.push_back({QStringLiteral("r%1").arg(rotation), turned.toLatin1()});
        // Modules twice as large at half scale: the same whole pixels, through the bitmap.
        p.SetPixelWidth(4);
        p.SetPixelHeight(16);
        harness.add(QStringLiteral("h%1").arg(rotation), drawnPdf417(p, 0.5));
        cases.push_back({QStringLiteral("h%1").arg(rotation), turned.toLatin1()});
    }
    expectRead(harness.runZXing(kPdf417), cases);
}
