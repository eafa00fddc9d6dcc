#include "objects/barcode/pgnBarcod.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using testsupport::raised;

TpgnBarcode& setUp(TpgnBarcode& g, TpgnBarcodeType Typ, const QByteArray& Text, bool CheckSum = false)
{
    g.SetTyp(Typ);
    g.SetText(Text);
    g.SetCheckSum(CheckSum);
    return g;
}

std::vector<int> modules(TpgnBarcode& g)
{
    (void)g.MakeData();
    return {g.ModuleWidth(0), g.ModuleWidth(1), g.ModuleWidth(2), g.ModuleWidth(3)};
}

// The element widths of a Code 128 value string, as module characters.
QByteArray code128(std::initializer_list<const char*> Widths)
{
    QByteArray s;
    for (const char* w : Widths)
        s += w;
    return TpgnBarcode::Convert(s);
}

TEST(BarcodeGeneratorTest, Defaults)
{
    TpgnBarcode g(nullptr);
    EXPECT_EQ(g.Typ(), bcCodeEAN13);
    EXPECT_EQ(g.Modul(), 1);
    EXPECT_EQ(g.Ratio(), 2.0);
    EXPECT_EQ(g.CheckSumMethod(), csmModulo10);
    EXPECT_FALSE(g.CheckSum());
    EXPECT_EQ(g.FontColor(), 0xFF000000u);
    EXPECT_EQ(g.ColorBar(), 0xFF000000u);
    EXPECT_EQ(g.Color(), 0u);
    EXPECT_EQ(g.Font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(g.Font().pointSizeF(), 9.0);
    g.SetText("590123412345");
    EXPECT_EQ(modules(g), (std::vector<int>{1, 2, 3, 4}));
}

TEST(BarcodeGeneratorTest, PublishedPropertiesInOrder)
{
    QStringList names;
    for (const auto& p : TpgnBarcode::staticClassInfo().Properties())
        names << p->Name;
    EXPECT_EQ(names, QStringList({"Name", "Tag", "Text", "Modul", "Ratio", "Typ", "Checksum", "CheckSumMethod", "Angle",
                                  "Width", "Height", "Color", "ColorBar", "FontColor", "Font"}));
    TpgnBarcode g(nullptr);
    g.SetTyp(bcCode39);
    g.SetText("A");
    EXPECT_EQ(rtl::getFloatProp(g, QStringLiteral("Width")), g.GetWidth());
    rtl::setStrProp(g, QStringLiteral("Text"), QStringLiteral("\u00C4"));
    EXPECT_EQ(g.Text(), QByteArray("\xC4"));
}

TEST(BarcodeGeneratorTest, ModuleWidthsAndTheRatioClamp)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        int Modul;
        double Ratio;
        std::vector<int> Widths;
        double RatioAfter;
    };
    const Case cases[] = {
        {bcCode39, 1, 5, {1, 3, 4, 6}, 3},
        {bcCode39, 1, 1, {1, 2, 3, 4}, 2},
        {bcCode128B, 1, 5, {1, 5, 7, 10}, 5},
        {bcCode128B, 1, 2.5, {1, 2, 3, 4}, 2.5},   // ties to even
        {bcCode128B, 1, 3.5, {1, 4, 6, 8}, 3.5},   // ties to even
        {bcCode_2_5_matrix, 1, 2, {1, 2, 3, 4}, 2.25},
        {bcCode_2_5_matrix, 4, 2, {4, 9, 13, 18}, 2.25},
        {bcCodeEAN13, 3, 2.5, {3, 8, 12, 16}, 2.5},
        {bcCode128B, 1, 100, {1, 100, 150, 200}, 100}, // no 8-bit wrap
        {bcCodeMSI, 2, 0.25, {2, 0, 0, 0}, 0.25},
    };
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        setUp(g, c.Typ, "1234567");
        g.SetModul(c.Modul);
        g.SetRatio(c.Ratio);
        EXPECT_EQ(modules(g), c.Widths) << BarcodeTypeInfo[c.Typ].Name << " " << c.Ratio;
        EXPECT_EQ(g.Ratio(), c.RatioAfter);
    }
    // Widths beyond 32 bits are refused, never wrapped.
    TpgnBarcode big(nullptr);
    setUp(big, bcCode128B, "A");
    big.SetModul(2000000000);
    EXPECT_EQ(raised([&] { big.MakeData(); }), QStringLiteral("Exception: TpgnBarcode: internal Error"));
    big.SetModul(1);
    big.SetRatio(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(raised([&] { big.GetWidth(); }), QStringLiteral("Exception: TpgnBarcode: internal Error"));
}

TEST(BarcodeGeneratorTest, HelpersAndCheckDigits)
{
    EXPECT_EQ(TpgnBarcode::CheckSumModulo10("123"), QByteArray("1236"));
    EXPECT_EQ(TpgnBarcode::CheckSumModulo10("0"), QByteArray("00"));
    EXPECT_EQ(TpgnBarcode::CheckSumModulo10(""), QByteArray("0"));
    EXPECT_EQ(TpgnBarcode::CheckSumModulo10("590123412345"), QByteArray("5901234123457"));
    EXPECT_EQ(raised([] { TpgnBarcode::CheckSumModulo10("12a"); }),
              QStringLiteral("EConvertError: 'a' is not a valid integer value"));
    EXPECT_EQ(TpgnBarcode::Convert("2114"), QByteArray("6053"));
    EXPECT_EQ(TpgnBarcode::quersumme(48), 12);
    EXPECT_EQ(TpgnBarcode::quersumme(0), 0);
    EXPECT_EQ(TpgnBarcode::quersumme(-5), 0);
    EXPECT_EQ(TpgnBarcode::quersumme(9223372036854775807LL), 88);

    TpgnBarcode g(nullptr);
    g.SetText("12");
    EXPECT_EQ(g.SetLen(5), QByteArray("00012"));
    EXPECT_EQ(g.SetLen(1), QByteArray("12"));
    g.SetCheckSumMethod(csmNone);
    EXPECT_EQ(g.DoCheckSumming("12"), QByteArray("12"));
    g.SetCheckSumMethod(csmModulo10);
    EXPECT_EQ(g.DoCheckSumming("12"), QByteArray("123"));

    int width = 0;
    TpgnBarLineType kind = bltWhite;
    g.OneBarProps('7', width, kind);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(kind, bltBlack);
    g.OneBarProps('B', width, kind);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(kind, bltBlackHalf);
    g.OneBarProps('3', width, kind);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(kind, bltWhite);
    for (char c : {'4', '9', 'E', 'x', '\0'})
        EXPECT_EQ(raised([&] { g.OneBarProps(c, width, kind); }),
                  QStringLiteral("Exception: TpgnBarcode: internal Error"));
}

TEST(BarcodeGeneratorTest, NumericTypesAreTrimmedAndChecked)
{
    TpgnBarcode g(nullptr);
    setUp(g, bcCode_2_5_interleaved, " \t123\r\n ");
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("123"));
    setUp(g, bcCodeEAN128C, "&FNC1;0123&FNC1;45");
    EXPECT_EQ(raised([&] { g.MakeData(); }), QString());
    const QString numeric = QStringLiteral("Exception: Barcode must be numeric");
    setUp(g, bcCodeEAN128C, "&FNC1;01a3");
    EXPECT_EQ(raised([&] { g.MakeData(); }), numeric);
    setUp(g, bcCodeEAN13, "12a");
    EXPECT_EQ(raised([&] { g.MakeData(); }), numeric);
    // Code 128 C is not a numeric type: unknown pairs become "00".
    setUp(g, bcCode128C, "1a");
    EXPECT_EQ(g.MakeData(), code128({"211232", "212222", "222221", "2331112"}));
    setUp(g, bcCode39, " A ");
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray(" A "));
}

TEST(BarcodeGeneratorTest, EncoderFailures)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        QByteArray Text;
        bool CheckSum;
        TpgnCheckSumMethod Method;
        QString Raised;
    };
    const Case cases[] = {
        {bcCode93, "AB~", false, csmModulo10, "Exception: TpgnBarcode:Code93 bad Data <AB~>"},
        {bcCode93, "ab", false, csmModulo10, "Exception: TpgnBarcode:Code93 bad Data <ab>"},
        {bcCodeCodabar, "12x", false, csmModulo10, "Exception: TpgnBarcode:Codabar bad Data <12x>"},
        {bcCodeCodabar, "*", false, csmModulo10, "Exception: TpgnBarcode:Codabar bad Data <*>"},
        {bcCodeEAN13, "12345678901234", false, csmModulo10, "Exception: Invalid Text len (EAN13)"},
        {bcCodeEAN13, "123", true, csmNone, "Exception: Invalid Text len (EAN13)"},
        {bcCodeEAN8, "123456789", false, csmModulo10, "Exception: Invalid Text len (EAN8)"},
        {bcCodeEAN8, "1234567", true, csmNone, "Exception: Invalid Text len (EAN8)"},
        {bcCodeEAN128B, "12a", true, csmModulo10, "EConvertError: 'a' is not a valid integer value"},
        {static_cast<TpgnBarcodeType>(23), "1", false, csmModulo10, "Exception: TpgnBarcode: wrong BarcodeType"},
        {static_cast<TpgnBarcodeType>(31), "1", false, csmModulo10, "Exception: TpgnBarcode: wrong BarcodeType"},
    };
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        setUp(g, c.Typ, c.Text, c.CheckSum);
        g.SetCheckSumMethod(c.Method);
        EXPECT_EQ(raised([&] { g.MakeData(); }), c.Raised) << c.Text.constData();
        EXPECT_EQ(raised([&] { g.GetWidth(); }), c.Raised);
    }
    // Full-ASCII Code 93 knows every code 0..127.
    TpgnBarcode g(nullptr);
    QByteArray all;
    for (int i = 0; i < 128; ++i)
        all += static_cast<char>(i);
    setUp(g, bcCode93Extended, all);
    EXPECT_EQ(raised([&] { g.MakeData(); }), QString());
    EXPECT_EQ(g.Text(), all);
}

TEST(BarcodeGeneratorTest, ModuleStrings)
{
    TpgnBarcode g(nullptr);
    // Interleaved 2 of 5 "123": only "12" without a check digit; "1236" with one.
    setUp(g, bcCode_2_5_interleaved, "123");
    EXPECT_EQ(g.MakeData(), QByteArray("5050") + "6051505061" + "605");
    EXPECT_EQ(g.Text(), QByteArray("123"));
    setUp(g, bcCode_2_5_interleaved, "123", true);
    EXPECT_EQ(g.MakeData(), QByteArray("5050") + "6051505061" + "6061515050" + "605");
    EXPECT_EQ(g.Text(), QByteArray("1236"));
    g.SetCheckSumMethod(csmNone);
    setUp(g, bcCode_2_5_interleaved, "123", true);
    EXPECT_EQ(g.MakeData(), QByteArray("5050") + "6051505061" + "605");
    g.SetCheckSumMethod(csmModulo10);

    // Code 128 B "&FNC1;A": start 104, FNC1 102, "A" 33, check (104 + 102 + 2 x 33) mod 103 = 66.
    setUp(g, bcCode128B, "&FNC1;A");
    EXPECT_EQ(g.MakeData(), code128({"211214", "411131", "111323", "121421", "2331112"}));
    // Code 128 C "123" becomes "0123": values 1 and 23; check (105 + 1 + 46) mod 103 = 49.
    setUp(g, bcCode128C, "123");
    EXPECT_EQ(g.MakeData(), code128({"211232", "222122", "312131", "211331", "2331112"}));
    EXPECT_EQ(g.Text(), QByteArray("0123"));
    // Code 128 B "a" is value 65, check (104 + 65) mod 103 = 66.
    setUp(g, bcCode128B, "a");
    EXPECT_EQ(g.MakeData(), code128({"211214", "121124", "121421", "2331112"}));
    // Set A has no lower case: "a" counts as space (0), check 103 mod 103 = 0.
    setUp(g, bcCode128A, "a");
    EXPECT_EQ(g.MakeData(), code128({"211412", "212222", "212222", "2331112"}));
    // EAN-128 C with CheckSum: FNC1 after the start, the modulo 10 digit of the text without its
    // markers appended ("12" gives "123"), then "0" in front for the odd length.
    setUp(g, bcCodeEAN128C, "&FNC1;12", true);
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("0&FNC1;123"));
    setUp(g, bcCodeEAN128C, "1234", true);
    // start 105, FNC1 102 x 1, 01 x 2, 23 x 3, 48 x 4: (105 + 102 + 2 + 69 + 192) mod 103 = 58.
    EXPECT_EQ(g.MakeData(), code128({"211232", "411131", "222122", "312131", "313121", "312311", "2331112"}));
    EXPECT_EQ(g.Text(), QByteArray("012348"));

    // Code 39: characters outside the table are skipped; full ASCII writes them as pairs.
    setUp(g, bcCode39, "abc");
    const QByteArray startStop = g.MakeData();
    EXPECT_EQ(startStop, QByteArray("515060605") + "0" + "515060605");
    setUp(g, bcCode39, "+A+B+C");
    const QByteArray pairs = g.MakeData();
    setUp(g, bcCode39Extended, "abc");
    EXPECT_EQ(g.MakeData(), pairs);
    EXPECT_EQ(g.Text(), QByteArray("abc"));
    // Code 39 check character: "A" (10) + "1" (1) = 11 is "B".
    setUp(g, bcCode39, "A1", true);
    QByteArray withCheck = g.MakeData();
    setUp(g, bcCode39, "A1B");
    EXPECT_EQ(withCheck, g.MakeData());

    // Code 93 "A": C = 10, K = 2 x 10 + 10 = 30 ("U").
    setUp(g, bcCode93, "A");
    EXPECT_EQ(g.MakeData(), TpgnBarcode::Convert(QByteArray("111141") + "211113" + "211113" + "221121" + "1111411"));

    // EAN-13: 12 digits with CheckSum get their check digit, without it a leading "0"; 13 digits
    // are taken as they are.
    setUp(g, bcCodeEAN13, "590123412345", true);
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("5901234123457"));
    setUp(g, bcCodeEAN13, "590123412345");
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("0590123412345"));
    setUp(g, bcCodeEAN13, "5901234123450", true);
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("5901234123450"));
    // EAN-8 1234567 with CheckSum encodes 1234567 and the check digit 0; Text stays.
    setUp(g, bcCodeEAN8, "1234567", true);
    const QByteArray ean8 = g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("1234567"));
    setUp(g, bcCodeEAN8, "12345670");
    EXPECT_EQ(g.MakeData(), ean8);
    EXPECT_EQ(ean8, QByteArray("505") + "1615" + "1516" + "0805" + "0526" + "05050" + "5170" + "5053" + "5251" + "7150" +
                        "505");
    // UPC-A: a five-digit text gets seven leading zeros.
    setUp(g, bcCodeUPC_A, "12345");
    g.MakeData();
    EXPECT_EQ(g.Text(), QByteArray("000000012345"));
    // UPC Supp2 "12": 12 mod 4 = 0 gives LL.
    setUp(g, bcCodeUPC_Supp2, "12");
    EXPECT_EQ(g.MakeData(), QByteArray("506") + "1615" + "05" + "1516");
    // MSI "1234": check digit 4.
    setUp(g, bcCodeMSI, "1234");
    EXPECT_EQ(g.MakeData(), QByteArray("60") + "51515160" + "51516051" + "51516060" + "51605151" + "51605151" + "515");
    // PostNet "1": 00011 as half, half, half, full, full bars.
    setUp(g, bcCodePostNet, "1");
    EXPECT_EQ(g.MakeData(), QByteArray("51") + "A1A1A15151" + "5");
    // Codabar "1": start A, "1", stop B.
    setUp(g, bcCodeCodabar, "1");
    EXPECT_EQ(g.MakeData(), QByteArray("5061515") + "0" + "5050615" + "0" + "5151506");
}

// The MSI check digit doubles the digits at odd positions counted from the right, exactly for
// any length.
TEST(BarcodeGeneratorTest, MsiCheckDigit)
{
    struct Case
    {
        QByteArray Text;
        int Check;
    };
    const Case cases[] = {
        {"1234", 4}, {"12345", 5}, {"1", 8}, {"0", 0}, {"80523", 4}, {"99999999999999999999999999999999", 2},
    };
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        setUp(g, bcCodeMSI, c.Text);
        const QByteArray data = g.MakeData();
        const QByteArray checkPattern = data.mid(data.size() - 3 - 8, 8);
        QByteArray expected;
        for (int bit = 3; bit >= 0; --bit)
            expected += (c.Check >> bit) & 1 ? "60" : "51";
        EXPECT_EQ(checkPattern, expected) << c.Text.constData();
    }
}

// UPC-E chooses its parities by the check digit of the UPC-A number it stands for, in number
// system 0 (E0) or 1 (E1).
TEST(BarcodeGeneratorTest, UpcECheckDigit)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        QByteArray Text;
        QByteArray After;
    };
    const Case cases[] = {
        {bcCodeUPC_E0, "1234530", "1234531"}, {bcCodeUPC_E0, "123456", "0123457"},
        {bcCodeUPC_E0, "6543210", "6543217"}, {bcCodeUPC_E1, "1234530", "1234538"},
        {bcCodeUPC_E1, "6543210", "6543214"},
    };
    for (const Case& c : cases) {
        TpgnBarcode g(nullptr);
        setUp(g, c.Typ, c.Text, true);
        g.MakeData();
        EXPECT_EQ(g.Text(), c.After) << c.Text.constData();
        // Under csmNone the text keeps its digit, and the symbol is the same.
        TpgnBarcode n(nullptr);
        setUp(n, c.Typ, c.Text, true);
        n.SetCheckSumMethod(csmNone);
        TpgnBarcode m(nullptr);
        setUp(m, c.Typ, c.Text, true);
        EXPECT_EQ(n.MakeData(), m.MakeData());
        EXPECT_EQ(n.Text(), c.Text.rightJustified(7, '0'));
    }
}

// ---- module patterns against zint's ----

// The elements of a module string as one character per module ('1' dark, '0' light), with
// the generator's module widths.
QString moduleBits(TpgnBarcode& g, const QByteArray& Data)
{
    QString bits;
    for (char c : Data) {
        int width = 0;
        TpgnBarLineType kind = bltWhite;
        g.OneBarProps(c, width, kind);
        bits += QString(width, kind == bltWhite ? u'0' : u'1');
    }
    // zint's rows end with the last bar.
    while (bits.endsWith(u'0'))
        bits.chop(1);
    return bits;
}

// The run lengths of a bit string as 'N' (one module) and 'W' (more).
QString runs(const QString& Bits)
{
    QString r;
    for (qsizetype i = 0; i < Bits.size();) {
        qsizetype j = i;
        while (j < Bits.size() && Bits[j] == Bits[i])
            ++j;
        r += j - i == 1 ? u'N' : u'W';
        i = j;
    }
    return r;
}

// Industrial 2/5, Matrix 2/5 and MSI: the narrow/wide sequence of the data characters equals
// zint's; start and stop are the fixed patterns.
TEST(BarcodeZintTest, NarrowWideSequencesOfTheDataCharacters)
{
    struct Case
    {
        TpgnBarcodeType Typ;
        QStringList ZintOptions;
        QByteArray Start;
        QByteArray Stop;
        QByteArray Text;
    };
    const QStringList industrial{QStringLiteral("-b"), QStringLiteral("7")};
    const QStringList matrix{QStringLiteral("-b"), QStringLiteral("2")};
    const QStringList msi{QStringLiteral("-b"), QStringLiteral("47"), QStringLiteral("--vers=1")};
    const Case cases[] = {
        {bcCode_2_5_industrial, industrial, "55055050", "55050550", "0123456789"},
        {bcCode_2_5_industrial, industrial, "55055050", "55050550", "7"},
        {bcCode_2_5_matrix, matrix, "705050", "70505", "0123456789"},
        {bcCode_2_5_matrix, matrix, "705050", "70505", "42"},
        // MSI with its check digit (zint's modulo 10 agrees).
        {bcCodeMSI, msi, "60", "515", "0123456789"},
        {bcCodeMSI, msi, "60", "515", "1234"},
        {bcCodeMSI, msi, "60", "515", "12345"},
        {bcCodeMSI, msi, "60", "515", "80523"},
        {bcCodeMSI, msi, "60", "515", "99999999999999999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString() + " " + BarcodeTypeInfo[c.Typ].Name);
        TpgnBarcode g(nullptr);
        setUp(g, c.Typ, c.Text);
        const QByteArray data = g.MakeData();
        ASSERT_TRUE(data.startsWith(c.Start));
        ASSERT_TRUE(data.endsWith(c.Stop));
        const QStringList rows = testsupport::zintDump(c.ZintOptions, c.Text);
        ASSERT_EQ(rows.size(), 1);
        const QString ours = runs(moduleBits(g, data));
        const QString theirs = runs(rows.first());
        const qsizetype start = runs(moduleBits(g, c.Start)).size();
        const qsizetype stop = runs(moduleBits(g, c.Stop)).size();
        ASSERT_EQ(ours.size(), theirs.size()) << ours.toStdString() << "\n" << theirs.toStdString();
        EXPECT_EQ(ours.mid(start, ours.size() - start - stop), theirs.mid(start, theirs.size() - start - stop));
    }
}

// PostNet: the full/half sequence of the data digits equals zint's (whose check digit is left
// out); the frame bars are full.
TEST(BarcodeZintTest, PostNetBars)
{
    for (const QByteArray& text : {QByteArray("0123456789"), QByteArray("55555"), QByteArray("1")}) {
        TpgnBarcode g(nullptr);
        setUp(g, bcCodePostNet, text);
        const QByteArray data = g.MakeData();
        QString ours;
        for (char c : data)
            if (c == '5' || c == 'A')
                ours += c == '5' ? u'F' : u'H';
        const QStringList rows = testsupport::zintDump({QStringLiteral("-b"), QStringLiteral("40")}, text);
        ASSERT_EQ(rows.size(), 2);
        const QString& tall = rows[0];
        const QString& all = rows[1];
        QString theirs;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i] == u'1')
                theirs += i < tall.size() && tall[i] == u'1' ? u'F' : u'H';
        EXPECT_EQ(ours.front(), u'F');
        EXPECT_EQ(ours.back(), u'F');
        EXPECT_EQ(ours.size(), text.size() * 5 + 2);
        EXPECT_EQ(ours.mid(1, text.size() * 5), theirs.mid(1, text.size() * 5)) << text.constData();
    }
}

} // namespace
