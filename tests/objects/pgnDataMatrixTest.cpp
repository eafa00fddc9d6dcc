#include "objects/barcode/pgnBarcodeDataMatrix.h"

#include "rtl/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> codewords(const TpgnBarcodeDataMatrix& dm)
{
    return std::vector<int>(dm.Codewords().begin(), dm.Codewords().end());
}

std::vector<int> matrixCodewords(const TpgnBarcodeDataMatrix& dm)
{
    const int n = datamatrixSize(dm.SizeIndex()).data;
    return std::vector<int>(dm.Codewords().begin(), dm.Codewords().begin() + n);
}

// The codewords before the first pad (129).
std::vector<int> encoded(const TpgnBarcodeDataMatrix& dm)
{
    std::vector<int> all = matrixCodewords(dm);
    const auto pad = std::find(all.begin(), all.end(), 129);
    return std::vector<int>(all.begin(), pad);
}

// The 255-state randomising undone, for Base 256 codewords at 1-based Position.
int unrandomised(int Codeword, int Position)
{
    const int v = Codeword - ((149 * Position) % 255 + 1);
    return v < 0 ? v + 256 : v;
}

} // namespace

TEST(DataMatrixTest, DigitsAtTenByTen)
{
    TpgnBarcodeDataMatrix dm;
    dm.SetSymbolSize(Size10x10);
    dm.SetText(QStringLiteral("123456"));
    EXPECT_EQ(dm.ErrorText(), QString());
    EXPECT_EQ(codewords(dm), (std::vector<int>{142, 164, 186, 114, 25, 5, 88, 102}));
    EXPECT_EQ(dm.Width(), 10);
    EXPECT_EQ(dm.Height(), 10);
    // Finder: solid left column and bottom row, alternating top row and right column.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(dm.IsDark(i, 0)) << i;
        EXPECT_TRUE(dm.IsDark(9, i)) << i;
        EXPECT_EQ(dm.IsDark(0, i), i % 2 == 0) << i;
        EXPECT_EQ(dm.IsDark(i, 9), i % 2 == 1) << i;
    }
}

TEST(DataMatrixTest, DefaultTextTakesTwelveByTwelve)
{
    TpgnBarcodeDataMatrix dm;
    EXPECT_EQ(dm.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(encoded(dm), (std::vector<int>{142, 164, 186, 208}));
    EXPECT_EQ(dm.SizeIndex(), 2);
    EXPECT_EQ(dm.Width(), 12);
    EXPECT_EQ(dm.PixelWidth(), 3);
    EXPECT_EQ(dm.PixelHeight(), 3);
    EXPECT_EQ(dm.CodePage(), 1251);
    // The first pad is 129, later ones follow the 253-state rule: position 5 gives 129 + 234 - 254.
    EXPECT_EQ(matrixCodewords(dm), (std::vector<int>{142, 164, 186, 208, 129}));
}

TEST(DataMatrixTest, PaddingFollowsTheRule)
{
    TpgnBarcodeDataMatrix dm;
    dm.SetText(QStringLiteral("A"));
    dm.SetSymbolSize(Size14x14);
    // "A" is 66, then pads at positions 2..8.
    std::vector<int> expected{66, 129};
    for (int p = 3; p <= 8; ++p) {
        int pad = 129 + (149 * p) % 253 + 1;
        expected.push_back(pad > 254 ? pad - 254 : pad);
    }
    EXPECT_EQ(matrixCodewords(dm), expected);
}

TEST(DataMatrixTest, Encodations)
{
    const struct {
        DatamatrixEncoding encoding;
        QByteArray text;
        std::vector<int> codewords;
    } cases[] = {
        {Ascii, "a1", {98, 50}},
        {Ascii, "12a", {142, 98}},
        {Ascii, QByteArray("\xe9", 1), {235, 233 - 127}},
        // C40: "ABC" = 14 15 16 -> 1600*14 + 40*15 + 16 + 1 = 23017 = 89, 233; then unlatch.
        {C40, "ABC", {230, 89, 233, 254}},
        // A value count not divisible by 3 leaves the tail for ASCII.
        {C40, "ABCD", {230, 89, 233, 254, 69}},
        {Txt, "abc", {239, 89, 233, 254}},
        // X12 keeps runs of 6 or more.
        {X12, "ABCDEF", {238, 89, 233, 109, 36, 254}},
        {X12, "AB", {66, 67}},
        // EDIFACT: "ABC" then unlatch 31 as the fourth value: one full group of three codewords.
        {Edifact, "ABC", {240, 4, 32, 223}},
        // "A" and the unlatch as the second value would take the last two codewords of 10 x 10,
        // where readers expect ASCII: "A" goes there in ASCII.
        {Edifact, "A", {240, 66}},
        // With room after it: two codewords of the group.
        {Edifact, "A\x01", {240, 5, 240, 2}},
    };
    for (const auto& c : cases) {
        TpgnBarcodeDataMatrix dm;
        dm.SetEncoding(c.encoding);
        dm.SetCodePage(1252);
        dm.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(dm.ErrorText(), QString()) << c.text.toStdString();
        EXPECT_EQ(encoded(dm), c.codewords) << c.encoding << " " << c.text.toStdString();
    }
}

TEST(DataMatrixTest, EndsEveryReaderAgreesOn)
{
    // C40 without a whole triple writes nothing but ASCII (no empty latch and unlatch).
    TpgnBarcodeDataMatrix dm;
    dm.SetEncoding(C40);
    dm.SetText(QStringLiteral("A"));
    EXPECT_EQ(encoded(dm), (std::vector<int>{66}));
    // An EDIFACT group closing in the last two data codewords goes in ASCII, unlatch dropped,
    // since readers switch to ASCII there.
    const struct {
        DatamatrixSymbolSize size;
        QString text;
        std::vector<int> data;
    } cases[] = {
        {Size10x10, QStringLiteral("A"), {240, 66, 129}},
        // Only the unlatch is left, in the last codeword: dropped.
        {Size12x12, QStringLiteral("ABC:"), {240, 4, 32, 250, 129}},
        // With room after it the group closes with the unlatch as usual.
        {Size14x14, QStringLiteral("ABC:"), {240, 4, 32, 250, 124}},
    };
    for (const auto& c : cases) {
        TpgnBarcodeDataMatrix e;
        e.SetEncoding(Edifact);
        e.SetSymbolSize(c.size);
        e.SetText(c.text);
        EXPECT_EQ(e.ErrorText(), QString());
        std::vector<int> data = matrixCodewords(e);
        data.resize(c.data.size());
        EXPECT_EQ(data, c.data) << c.text.toStdString();
    }
}

TEST(DataMatrixTest, Base256LengthAndRandomising)
{
    TpgnBarcodeDataMatrix dm;
    dm.SetEncoding(Base256);
    dm.SetText(QString(300, u'x'));
    EXPECT_EQ(dm.ErrorText(), QString());
    const std::vector<int> data = matrixCodewords(dm);
    ASSERT_GE(data.size(), 303u);
    EXPECT_EQ(data[0], 231);
    EXPECT_EQ(unrandomised(data[1], 2), 250);
    EXPECT_EQ(unrandomised(data[2], 3), 50);
    for (int i = 3; i < 303; ++i)
        EXPECT_EQ(unrandomised(data[static_cast<std::size_t>(i)], i + 1), 'x') << i;
}

TEST(DataMatrixTest, AutoChoosesTheShortest)
{
    const struct {
        QString text;
        int first;
    } cases[] = {
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJ"), 230},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcdefghij"), 239},
        {QStringLiteral("1234567890"), 142},
    };
    for (const auto& c : cases) {
        TpgnBarcodeDataMatrix dm;
        dm.SetText(c.text);
        ASSERT_FALSE(dm.Codewords().empty());
        EXPECT_EQ(dm.Codewords()[0], c.first) << c.text.toStdString();
    }
}

TEST(DataMatrixTest, Fnc1IsDecidedOnTheCharacter)
{
    for (int page : {1251, 1252, 437, 65001}) {
        TpgnBarcodeDataMatrix dm;
        dm.SetCodePage(page);
        dm.SetText(QStringLiteral("&1;01&1;2"));
        EXPECT_EQ(dm.Text(), QStringLiteral("\u043801\u001d2")) << page;
        EXPECT_EQ(encoded(dm), (std::vector<int>{232, 131, 30, 51})) << page;
    }
    // A first character that merely encodes as byte 232 stays data.
    TpgnBarcodeDataMatrix dm;
    dm.SetCodePage(1252);
    dm.SetText(QStringLiteral("\u00e8"));
    EXPECT_EQ(encoded(dm), (std::vector<int>{235, 105}));
}

// A refused text leaves no image of the text before it: a blank symbol of the size the settings
// give one of no data, its SymbolSize, or the smallest (10 x 10) where that is automatic.
TEST(DataMatrixTest, FailuresBecomeErrorText)
{
    TpgnBarcodeDataMatrix dm;
    const auto expectBlank = [&](const char* Message, int Rows, int Columns) {
        EXPECT_EQ(dm.ErrorText(), QLatin1String(Message));
        EXPECT_EQ(dm.Height(), Rows);
        EXPECT_EQ(dm.Width(), Columns);
        EXPECT_EQ(dm.Image(), std::vector<uint8_t>(static_cast<std::size_t>(dm.BytesPerRow() * Rows), 0));
    };
    dm.SetSymbolSize(Size8x32);
    dm.SetText(QStringLiteral("a text far too long for eight by thirty-two"));
    expectBlank(" The text is too big.", 8, 32);
    dm.SetText(QStringLiteral("1"));
    EXPECT_EQ(dm.ErrorText(), QString());
    EXPECT_EQ(dm.Height(), 8);
    EXPECT_NE(dm.Image(), std::vector<uint8_t>(static_cast<std::size_t>(dm.BytesPerRow() * 8), 0));
    dm.SetCodePage(850);
    expectBlank("Invalid code page", 8, 32);
    dm.SetSymbolSize(AutoSize);
    expectBlank("Invalid code page", 10, 10);
    dm.SetCodePage(1252);
    EXPECT_EQ(dm.ErrorText(), QString());
}

TEST(DataMatrixTest, HugeTextsStopAtTheCapacity)
{
    const QByteArray digits(5000, '7');
    QByteArray mixed;
    for (int i = 0; i < 5000; ++i)
        mixed += static_cast<char>(i % 256);
    for (DatamatrixEncoding e : {Auto, Ascii, C40, Txt, Base256, X12, Edifact}) {
        for (const QByteArray& bytes : {digits, mixed}) {
            TpgnBarcodeDataMatrix dm;
            dm.SetEncoding(e);
            dm.SetCodePage(1252);
            dm.SetText(rtl::ansiToString(bytes));
            EXPECT_EQ(dm.ErrorText(), QStringLiteral("The text is too big.")) << e;
            for (DatamatrixSymbolSize size : {Size10x10, Size144x144}) {
                dm.SetSymbolSize(size);
                EXPECT_EQ(dm.ErrorText(), QStringLiteral("The text is too big.")) << e;
            }
        }
    }
    // Exactly the largest capacity fits; one more byte does not.
    TpgnBarcodeDataMatrix dm;
    dm.SetEncoding(Ascii);
    dm.SetText(QString(1558, u'a'));
    EXPECT_EQ(dm.ErrorText(), QString());
    EXPECT_EQ(dm.SizeIndex(), 30);
    dm.SetText(QString(1559, u'a'));
    EXPECT_EQ(dm.ErrorText(), QStringLiteral("The text is too big."));
    // With FNC1 in front one byte less fits.
    dm.SetText(QStringLiteral("&1;") + QString(1557, u'a'));
    EXPECT_EQ(dm.ErrorText(), QString());
    dm.SetText(QStringLiteral("&1;") + QString(1558, u'a'));
    EXPECT_EQ(dm.ErrorText(), QStringLiteral("The text is too big."));
}
