// Every symbol the generator draws is read back by independent decoders: the drawn bars must
// carry exactly the characters the encoders meant.

#include "objects/barcode/pgnBarcod.h"
#include "tests/support/DecoderHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoundTrip
{
    TpgnBarcodeType Typ;
    QByteArray Text;
    bool CheckSum;
    QByteArray After; // Text after encoding
    QByteArray ZXing; // what ZXingReader reads ("" = nothing)
    QByteArray Zbar;  // what zbarimg reads ("" = nothing)
    double Ratio = 2;
    double Angle = 0;
    int Modul = 3;
    double Stretch = 1; // the drawing rectangle's length over the symbol's width
    bool ShowText = false;
};

// zbar reports add-ons and the 12-digit UPC-A only when asked to.
const QStringList kZbarSettings{QStringLiteral("-Supca.enable=1"), QStringLiteral("-Supce.enable=1"),
                                QStringLiteral("-Sean2.enable=1"), QStringLiteral("-Sean5.enable=1")};

const RoundTrip kRoundTrips[] = {
    // Interleaved 2 of 5: an odd length without check digit loses its last digit.
    {bcCode_2_5_interleaved, "123456", false, "123456", "123456", "123456"},
    {bcCode_2_5_interleaved, "12345", true, "123457", "123457", "123457"},
    {bcCode_2_5_interleaved, "1234567", false, "1234567", "123456", "123456"},
    {bcCode_2_5_interleaved, " 0012345678 ", false, "0012345678", "0012345678", "0012345678", 3, 0, 2},
    {bcCode_2_5_interleaved, "987654", false, "987654", "987654", "987654", 2.5, 0, 2},
    // Code 39: the check character is data to a reader; full ASCII is read as its pairs.
    {bcCode39, "ABC-12", false, "ABC-12", "ABC-12", "ABC-12"},
    {bcCode39, "ABC-12", true, "ABC-12", "ABC-12T", "ABC-12T"},
    {bcCode39, "CODE 39 $/+%.", false, "CODE 39 $/+%.", "CODE 39 $/+%.", "CODE 39 $/+%.", 3},
    {bcCode39, "abcXYZ", false, "abcXYZ", "XYZ", "XYZ", 2.5},
    {bcCode39Extended, "abc!", false, "abc!", "+A+B+C/A", "+A+B+C/A"},
    {bcCode39Extended, "Hi, you", true, "Hi, you", "H+I/L +Y+O+U%", "H+I/L +Y+O+U%"},
    // Code 128 and EAN-128: the check value is always there and never read as data.
    {bcCode128A, "HELLO 128", false, "HELLO 128", "HELLO 128", "HELLO 128"},
    {bcCode128B, "Hello, World!", false, "Hello, World!", "Hello, World!", "Hello, World!"},
    {bcCode128B, "a", true, "a", "a", "a"},
    {bcCode128B, "&FNC1;A", false, "&FNC1;A", "A", "A"},
    {bcCode128C, "123", false, "0123", "0123", "0123"},
    {bcCode128C, "12345678", false, "12345678", "12345678", "12345678"},
    {bcCodeEAN128A, "ABC", false, "ABC", "ABC", "ABC"},
    {bcCodeEAN128B, "ab&FNC1;cd", false, "ab&FNC1;cd", "ab\x1d" "cd", "ab\x1d" "cd"},
    {bcCodeEAN128C, "0112345678901231", false, "0112345678901231", "0112345678901231", "0112345678901231"},
    {bcCodeEAN128C, "1234", true, "012348", "012348", "012348"},
    // Code 93: C and K are always there.
    {bcCode93, "ABC-12", false, "ABC-12", "ABC-12", "ABC-12"},
    {bcCode93, "TEST 93 $/+%.", true, "TEST 93 $/+%.", "TEST 93 $/+%.", "TEST 93 $/+%."},
    {bcCode93Extended, "abc!", false, "abc!", "abc!", "abc!"},
    {bcCode93Extended, "Mixed case 93, ok?", false, "Mixed case 93, ok?", "Mixed case 93, ok?", "Mixed case 93, ok?"},
    // Codabar: start A and stop B, which one reader reports.
    {bcCodeCodabar, "1234", false, "1234", "1234", "A1234B"},
    {bcCodeCodabar, "40-$:/.+156", false, "40-$:/.+156", "40-$:/.+156", "A40-$:/.+156B", 3},
    // EAN-8 keeps its text; a wrong check position is not read.
    {bcCodeEAN8, "1234567", true, "1234567", "12345670", "12345670"},
    {bcCodeEAN8, "55123457", false, "55123457", "55123457", "55123457"},
    {bcCodeEAN8, "55123458", false, "55123458", "", ""},
    {bcCodeEAN8, "96385074", false, "96385074", "96385074", "96385074", 2, 0, 3, 1, true},
    // EAN-13: 12 digits with CheckSum get their digit; without it a leading 0.
    {bcCodeEAN13, "590123412345", true, "5901234123457", "5901234123457", "5901234123457"},
    {bcCodeEAN13, "590123412345", false, "0590123412345", "", ""},
    {bcCodeEAN13, "400638133393", true, "4006381333931", "4006381333931", "4006381333931", 2, 0, 3, 1, true},
    {bcCodeEAN13, "4006381333931", true, "4006381333931", "4006381333931", "4006381333931"},
    // UPC-A is padded to 12 digits before its check digit is computed over the first 11.
    {bcCodeUPC_A, "03600029145", true, "003600029143", "003600029143", "003600029143"},
    {bcCodeUPC_A, "036000291452", false, "036000291452", "036000291452", "036000291452", 2, 0, 3, 1, true},
    {bcCodeUPC_A, "036000291452", true, "036000291452", "036000291452", "036000291452"},
    // UPC-E reads as number system, six digits and the digit that chose the parities.
    {bcCodeUPC_E0, "1234530", true, "1234531", "01234531", "01234531"},
    {bcCodeUPC_E0, "1234530", false, "1234530", "01234531", "01234531"},
    {bcCodeUPC_E0, "654321", true, "0654322", "00654322", "00654322"},
    {bcCodeUPC_E0, "425261", true, "0425261", "00425261", "00425261", 2, 0, 3, 1, true},
    {bcCodeUPC_E1, "1234530", true, "1234538", "11234538", ""},
    {bcCodeUPC_E1, "0123450", true, "0123454", "10123454", ""},
    // Add-ons: one reader reads them alone; the shown check digit is not encoded.
    {bcCodeUPC_Supp2, "12", false, "12", "", "12"},
    {bcCodeUPC_Supp2, "7", true, "071", "", "07"},
    {bcCodeUPC_Supp2, "34", false, "34", "", "34"},
    {bcCodeUPC_Supp2, "99", false, "99", "", "99"},
    {bcCodeUPC_Supp5, "52495", false, "52495", "", "52495"},
    {bcCodeUPC_Supp5, "86104", true, "861043", "", "86104"},
    {bcCodeUPC_Supp5, "123", false, "00123", "", "00123"},
    // Angles and a stretch that is not whole.
    {bcCodeEAN13, "590123412345", true, "5901234123457", "5901234123457", "5901234123457", 2, 90},
    {bcCode128B, "Angle 180", false, "Angle 180", "Angle 180", "Angle 180", 2, 180},
    {bcCode39, "TURN 270", true, "TURN 270", "TURN 270R", "TURN 270R", 2, 270},
    {bcCode93, "SIDEWAYS", false, "SIDEWAYS", "SIDEWAYS", "SIDEWAYS", 2, 90, 2},
    {bcCode128B, "Stretched 2.5", false, "Stretched 2.5", "Stretched 2.5", "Stretched 2.5", 2, 0, 1, 2.5},
    {bcCodeEAN13, "5901234123457", false, "5901234123457", "5901234123457", "5901234123457", 2, 0, 2, 1.3},
};

TEST(BarcodeRoundTripTest, EveryReaderReadsWhatTheModulesEncode)
{
    testsupport::DecoderHarness harness;
    std::vector<QByteArray> after;
    int index = 0;
    for (const RoundTrip& c : kRoundTrips) {
        TpgnBarcode g(nullptr);
        g.SetTyp(c.Typ);
        g.SetText(c.Text);
        g.SetCheckSum(c.CheckSum);
        g.SetModul(c.Modul);
        g.SetRatio(c.Ratio);
        g.SetAngle(c.Angle);
        const float w = g.GetWidth();
        g.SetText(c.Text);
        const int length = static_cast<int>(std::lround(w * c.Stretch));
        const int across = 30 * c.Modul;
        const bool upright = c.Angle == 90 || c.Angle == 270;
        const QImage image = testsupport::drawnImage(
            upright ? across : length, upright ? length : across, 20 * c.Modul + 20,
            [&](TCanvas& canvas, const QRect& area) { g.DrawBarcode(canvas, area, c.ShowText, 1); });
        harness.add(QStringLiteral("case%1").arg(index++), image);
        after.push_back(g.Text());
    }
    const testsupport::DecoderResults zxing = harness.runZXing();
    const testsupport::DecoderResults zbar = harness.runZbar(kZbarSettings);
    index = 0;
    for (const RoundTrip& c : kRoundTrips) {
        const QString name = QStringLiteral("case%1").arg(index);
        SCOPED_TRACE(QStringLiteral("%1: %2 \"%3\" CheckSum %4 angle %5")
                         .arg(name, QLatin1String(BarcodeTypeInfo[c.Typ].Name), QString::fromLatin1(c.Text))
                         .arg(c.CheckSum)
                         .arg(c.Angle)
                         .toStdString());
        EXPECT_EQ(after[static_cast<size_t>(index)], c.After);
        auto read = [&](const testsupport::DecoderResults& r) {
            QList<QByteArray> bytes;
            for (const testsupport::DecodedSymbol& s : r.value(name))
                bytes << s.Bytes;
            return bytes;
        };
        EXPECT_EQ(read(zxing), c.ZXing.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.ZXing}) << "ZXingReader";
        EXPECT_EQ(read(zbar), c.Zbar.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.Zbar}) << "zbarimg";
        ++index;
    }
}

} // namespace
