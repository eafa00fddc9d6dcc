/*
 * Checks DataMatrix symbols end to end: each symbol is drawn into an image, handed to the decoder
 * harness, and read back by dmtxread and ZXing. The bytes read must equal the text in the symbol's
 * code page, and dmtxread's codeword listing must equal the encoder's Codewords(). The helpers
 * build a text for each encodation that mixes in characters of the code page, then grow it to the
 * longest length the fixed symbol size accepts. Every image is queued under a name first, and each
 * decoder then runs once over the whole harness, so results are looked up by name.
 */
#include "objects/barcode/pgnBarcodeDataMatrix.h"

#include "rtl/CodePage.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/DmtxRunner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Renders the symbol at Scale on both axes at the drawing area's top-left corner.
QImage drawnDataMatrix(TpgnBarcode2DBase& Symbol, double Scale = 1)
{
    // Truncates the scaled width and adds two pixels, so a fractional scale still leaves room for
    // the last module.
    const int w = static_cast<int>(Symbol.GetWidth() * Scale) + 2;
    const int h = static_cast<int>(Symbol.GetHeight() * Scale) + 2;
    return testsupport::drawnImage(w, h, 40, [&](TCanvas& canvas, const QRect& area) {
        Symbol.Draw2DBarcode(canvas, Scale, Scale, area.left(), area.top());
    });
}

// dmtxread finds rectangles only when it allows some deviation from square corners.
const QStringList kDmtx{QStringLiteral("-q"), QStringLiteral("10")};

std::vector<int> codewordsOf(const TpgnBarcodeDataMatrix& dm)
{
    return std::vector<int>(dm.Codewords().begin(), dm.Codewords().end());
}

// A text for an encoding, with characters of the code page beyond ASCII.
QString pool(DatamatrixEncoding Encoding, int CodePage)
{
    // Code page 1251 gets Cyrillic letters and every other page gets Latin-1 letters, so each page
    // is tested with characters it can encode.
    const QString extra = CodePage == 1251 ? QStringLiteral("\u0416\u0438\u0437") : QStringLiteral("\u00e9\u00c4\u00bd");
    switch (Encoding) {
    // Each text keeps to its encodation's own character set and adds one code-page character and a
    // tail, so the encoder must leave the encodation and come back.
    case Ascii: return QStringLiteral("Ab12 ") + extra.left(1) + QStringLiteral("345x");
    case C40: return QStringLiteral("ABC 123 XYZ") + extra.left(1) + QStringLiteral("Q7DEFGH4567");
    case Txt: return QStringLiteral("abc 123 xyz") + extra.mid(1, 1) + QStringLiteral("q7defgh4567");
    case Base256: return extra + QStringLiteral("Bytes\u0001\u007f");
    case X12: return QStringLiteral("ABC*>\r 123DEF456a");
    case Edifact: return QStringLiteral("ABC:;<=>?@[\\]^ 123z");
    case Auto: break;
    }
    // Auto, and any value the switch does not name, gets a mix that favours different encodations
    // in different parts.
    return QStringLiteral("Mixed Text 123456 ") + extra + QStringLiteral("ABCDEFGH abc");
}

// The longest repetition of the pool that the size holds in the encoding.
QString fitting(TpgnBarcodeDataMatrix& dm, const QString& Pool)
{
    // Repeats Pool and cuts the result to exactly n characters.
    const auto text = [&](int n) {
        QString t;
        while (t.size() < n)
            t += Pool;
        return t.left(n);
    };
    // Encodes a text of length n on dm as a side effect; an empty ErrorText means it fit.
    const auto fits = [&](int n) {
        dm.SetText(text(n));
        return dm.ErrorText().isEmpty();
    };
    int lo = 1;
    int hi = 1;
    // Doubles hi until a length fails or hi reaches the cap. For example, if 100 fits and 128 does
    // not, hi stops at 128 and the search below runs between 1 and 128.
    while (fits(hi) && hi < 6000)
        hi *= 2;
    // Binary search that keeps lo at a length that fits and hi at one that does not, or at the
    // cap.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    // Steps down in case fits is not monotonic near the limit, or length 1 itself does not fit.
    while (lo > 1 && !fits(lo))
        --lo;
    // The last probe may have been a longer, failing length, so the chosen text is encoded again
    // to leave dm holding it.
    fits(lo);
    return text(lo);
}

} // namespace

TEST(DataMatrixDecodeTest, EveryEncodingAtEverySizeReadsBack)
{
    struct Case
    {
        QString name;
        QByteArray bytes;
        std::vector<int> codewords;
        bool zxing;
    };
    std::vector<Case> cases;
    testsupport::DecoderHarness harness;
    // The code page only changes which bytes the text becomes, never the layout of a size, so the
    // two pages take turns over the sizes: every encoding meets every size and both pages.
    for (DatamatrixEncoding encoding : {Auto, Ascii, C40, Txt, Base256, X12, Edifact}) {
        for (int size = 1; size <= 30; ++size) {
            // Odd sizes use page 1251 and even sizes use page 437, so every encoding meets both
            // pages.
            const int page = size % 2 ? 1251 : 437;
            TpgnBarcodeDataMatrix dm;
            dm.SetShowText(false);
            dm.SetCodePage(page);
            dm.SetEncoding(encoding);
            dm.SetSymbolSize(static_cast<DatamatrixSymbolSize>(size));
            const QString text = fitting(dm, pool(encoding, page));
            ASSERT_EQ(dm.ErrorText(), QString()) << encoding << " " << size;
            // The fitted text must still select exactly the requested size.
            ASSERT_EQ(dm.SizeIndex(), size);
            const QString name = QStringLiteral("cp%1_e%2_s%3").arg(page).arg(encoding).arg(size);
            harness.add(name, drawnDataMatrix(dm));
            // At 144 x 144 the blocks differ in length, and the two readers expect the error
            // codewords in different orders; ours is the one dmtxread reads.
            cases.push_back({name, rtl::stringToCodePage(text, page), codewordsOf(dm), size != 30});
        }
    }
    const auto data = testsupport::dmtxReadAll(harness, kDmtx);
    // The "-c" option makes dmtxread list codewords instead of data; dmtxCodewords parses that
    // listing.
    const auto listings = testsupport::dmtxReadAll(harness, QStringList(kDmtx) << QStringLiteral("-c"));
    const auto zxing = harness.runZXing({QStringLiteral("-format"), QStringLiteral("DataMatrix")});
    for (const Case& c : cases) {
        EXPECT_EQ(data.value(c.name).toHex().toStdString(), c.bytes.toHex().toStdString()) << c.name.toStdString();
        EXPECT_EQ(testsupport::dmtxCodewords(listings.value(c.name)), c.codewords) << c.name.toStdString();
        // Cases at size 30 skip the ZXing checks; dmtxread is still checked for them.
        if (!c.zxing)
            continue;
        const auto found = zxing.value(c.name);
        // Exactly one symbol must be found in each image.
        ASSERT_EQ(found.size(), 1) << c.name.toStdString();
        EXPECT_EQ(found.first().Bytes.toHex().toStdString(), c.bytes.toHex().toStdString()) << c.name.toStdString();
    }
}

TEST(DataMatrixDecodeTest, RotationsAndSmallScalesReadBack)
{
    testsupport::DecoderHarness harness;
    TpgnBarcodeDataMatrix dm;
    dm.SetText(QStringLiteral("Turned symbol 0123456789"));
    const QByteArray bytes("Turned symbol 0123456789");
    for (int rotation : {0, 90, 180, 270}) {
        dm.SetRotation(rotation);
        // At scale 1 with 4-pixel modules, every module is exactly 4 pixels.
        dm.SetPixelSize(4);
        harness.add(QStringLiteral("r%1").arg(rotation), drawnDataMatrix(dm));
        // 8-pixel modules at half scale: 4 whole pixels each, through the bitmap.
        dm.SetPixelSize(8);
        harness.add(QStringLiteral("h%1").arg(rotation), drawnDataMatrix(dm, 0.5));
    }
    const auto data = testsupport::dmtxReadAll(harness, kDmtx);
    const auto zxing = harness.runZXing({QStringLiteral("-format"), QStringLiteral("DataMatrix")});
    // Goes through both the "r" and "h" images of each rotation.
    for (const QString& name : harness.names()) {
        EXPECT_EQ(data.value(name), bytes) << name.toStdString();
        ASSERT_EQ(zxing.value(name).size(), 1) << name.toStdString();
        EXPECT_EQ(zxing.value(name).first().Bytes, bytes) << name.toStdString();
    }
}

TEST(DataMatrixDecodeTest, LeadingFnc1MakesAGs1Symbol)
{
    testsupport::DecoderHarness harness;
    for (int page : {1251, 1252, 437}) {
        TpgnBarcodeDataMatrix dm;
        dm.SetShowText(false);
        dm.SetCodePage(page);
        dm.SetText(QStringLiteral("&1;0112345678901231&1;10ABC"));
        // Codeword 232 in the first position is FNC1, which marks the symbol as GS1.
        ASSERT_EQ(dm.Codewords().at(0), 232);
        harness.add(QStringLiteral("cp%1").arg(page), drawnDataMatrix(dm));
    }
    const auto data = testsupport::dmtxReadAll(harness, kDmtx);
    // Runs ZXingReader on the three files directly, so its printed output can be searched for the
    // symbology identifier.
    const QByteArray out = testsupport::runTool(QStringLiteral("ZXingReader"),
                                                {QStringLiteral("cp1251.png"), QStringLiteral("cp1252.png"),
                                                 QStringLiteral("cp437.png")},
                                                harness.path());
    // "]d2" is the identifier of GS1 DataMatrix, and each of the three symbols must report it.
    EXPECT_EQ(out.count("Identifier: ]d2"), 3) << out.toStdString();
    const auto zxing = harness.runZXing();
    for (const QString& name : harness.names()) {
        // dmtxread drops the FNC1; a later "&1;" is GS.
        EXPECT_EQ(data.value(name), QByteArray("0112345678901231\x1d" "10ABC")) << name.toStdString();
        ASSERT_EQ(zxing.value(name).size(), 1);
        EXPECT_EQ(zxing.value(name).first().Bytes, QByteArray("0112345678901231\x1d" "10ABC"));
    }
}
