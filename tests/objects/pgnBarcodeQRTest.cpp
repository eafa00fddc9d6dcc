// The QR symbol: its bit image, settings and published properties, and symbols drawn and read back
// by independent decoders.

#include "objects/barcode/pgnBarcodeQR.h"

#include "tests/support/DecoderHarness.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace qrcode;

// Failures show texts readably.
namespace {

// Reads the row through IsDark for each column up to Width(), so any quiet zone is part of the
// string and the finder patterns sit at the offsets the tests expect.
std::string rowText(const TpgnBarcodeQR& qr, int r)
{
    std::string s;
    for (int c = 0; c < qr.Width(); ++c)
        s += qr.IsDark(r, c) ? '1' : '0';
    return s;
}

// The symbol drawn at scale 1 on a white image with a margin of ten modules.
QImage drawn(TpgnBarcodeQR& qr)
{
    // The square side is the larger of the drawn width and height, so the whole drawing fits
    // whether it is rotated or has a footer. The margin scales with PixelSize so a decoder always
    // sees at least ten light modules around the symbol.
    const int side = std::max(qr.GetWidth(), qr.GetHeight());
    return testsupport::drawnImage(side, side, 10 * qr.PixelSize(), [&](TCanvas& canvas, const QRect& area) {
        qr.Draw2DBarcode(canvas, 1, 1, area.x(), area.y());
    });
}

// Pixels are counted as dark below half intensity, so gray edge pixels from smoothing count only
// when they are mostly dark.
int darkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

// Version 1 is 21 modules square. Each row's 21 bits round up to 3 bytes, so the image holds 21 ×
// 3 = 63 bytes. At the default pixel size of 4 that is 84 pixels.
TEST(pgnBarcodeQR, NewSymbolIsTheDigitsAtVersionOne)
{
    TpgnBarcodeQR qr;
    EXPECT_EQ(qr.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(qr.Width(), 21);
    EXPECT_EQ(qr.Height(), 21);
    EXPECT_EQ(qr.BytesPerRow(), 3);
    EXPECT_EQ(qr.Image().size(), 63u);
    EXPECT_EQ(qr.PixelWidth(), 4);
    EXPECT_EQ(qr.PixelHeight(), 4);
    EXPECT_EQ(qr.PixelSize(), 4);
    EXPECT_EQ(qr.QuietZone(), 0);
    EXPECT_EQ(qr.Encoding(), qrAuto);
    EXPECT_EQ(qr.ErrorLevels(), ecL);
    EXPECT_EQ(qr.Codepage(), 0);
    // 84 pixels and the base's quiet zone of 3 on each side.
    EXPECT_EQ(qr.GetWidth(), 90);

    // Finder patterns at the top left, top right and bottom left, copied without transposition.
    EXPECT_EQ(rowText(qr, 0).substr(0, 8), "11111110");
    // Columns 13 to 20 are the light separator followed by the seven modules of the top-right
    // finder.
    EXPECT_EQ(rowText(qr, 0).substr(13), "01111111");
    EXPECT_EQ(rowText(qr, 2).substr(0, 8), "10111010");
    EXPECT_EQ(rowText(qr, 20).substr(0, 8), "11111110");
    // Row 13 is the separator above the bottom-left finder. That finder starts at row 21 − 7 = 14.
    // The dark module sits at row 4 × version + 9 = 13, column 8.
    EXPECT_EQ(rowText(qr, 13).substr(0, 8), "00000000");
    EXPECT_EQ(rowText(qr, 14).substr(0, 8), "11111110");
    EXPECT_TRUE(qr.IsDark(13, 8));  // the dark module
    // The first byte of the image is the top-left corner's row, most significant bit first.
    EXPECT_EQ(qr.Image()[0], 0xFE);
    // Every module of the symbol must match the encoder's own matrix, with no transposition or
    // offset.
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            EXPECT_EQ(qr.IsDark(r, c), qr.QRCodeEncoder().GetIsBlack(r, c)) << r << "," << c;
}

// A quiet zone of 4 adds four light modules on each side: 21 + 2 × 4 = 29.
TEST(pgnBarcodeQR, QuietZonePixelSizeAndCodePage)
{
    TpgnBarcodeQR qr;
    const std::vector<uint8_t> plain = qr.Image();

    qr.SetQuietZone(4);
    ASSERT_EQ(qr.Width(), 29);
    ASSERT_EQ(qr.Height(), 29);
    for (int r = 0; r < 29; ++r)
        for (int c = 0; c < 29; ++c) {
            // Modules in the border must be light. Inside, the module at (r, c) is compared with
            // the encoder's module at the same indices.
            const bool border = r < 4 || c < 4 || r >= 25 || c >= 25;
            if (border) {
                EXPECT_FALSE(qr.IsDark(r, c)) << r << "," << c;
            } else {
                EXPECT_EQ(qr.IsDark(r, c), qr.QRCodeEncoder().GetIsBlack(r, c));
            }
        }
    // (4, 4) is the top-left corner of the finder, moved in by the zone.
    EXPECT_TRUE(qr.IsDark(4, 4));
    // An out-of-range zone of 101 leaves the previous zone of 4 in place, so the width stays 29.
    qr.SetQuietZone(101);
    EXPECT_EQ(qr.Width(), 29);
    qr.SetQuietZone(0);
    // Removing the zone must give back the unbordered image byte for byte.
    EXPECT_EQ(qr.Image(), plain);

    // Pixel size changes the drawing, not the image.
    qr.SetPixelSize(1);
    EXPECT_EQ(qr.PixelWidth(), 1);
    EXPECT_EQ(qr.PixelHeight(), 1);
    EXPECT_EQ(qr.Image(), plain);
    qr.SetShowText(false); // the footer's text is wider than 21 pixels
    // At pixel size 1 the 21 modules take 21 pixels, plus the base's quiet zone of 3 pixels on
    // each side.
    EXPECT_EQ(qr.GetWidth(), 21 + 6);
    qr.SetShowText(true);

    // The code page rebuilds the image at once, as the symbol the text and it give: the same as
    // setting the text again gives.
    qr.SetCodepage(1251);
    EXPECT_EQ(qr.Codepage(), 1251);
    // Setting the code page must change the image, and reapplying the same text must give the same
    // image again.
    const std::vector<uint8_t> eci = qr.Image();
    EXPECT_NE(eci, plain);
    qr.SetText(qr.Text());
    EXPECT_EQ(qr.Image(), eci);
    // Clearing the code page restores the plain image.
    qr.SetCodepage(0);
    EXPECT_EQ(qr.Image(), plain);

    // Forcing alphanumeric mode gives a different image from the automatic choice, and returning
    // to automatic restores it.
    qr.SetEncoding(qrAlphanumeric);
    EXPECT_NE(qr.Image(), plain);
    qr.SetEncoding(qrAuto);
    EXPECT_EQ(qr.Image(), plain);
    // Eight digits still fit version 1 at the highest level, so only the modules change, not the
    // size.
    qr.SetErrorLevels(ecH);
    EXPECT_NE(qr.Image(), plain);
    EXPECT_EQ(qr.Width(), 21);
}

TEST(pgnBarcodeQR, EmptyTextAndTooMuchData)
{
    // Empty text still gives a full version 1 symbol of 63 bytes rather than an empty image.
    TpgnBarcodeQR qr;
    qr.SetText(QString());
    EXPECT_EQ(qr.Width(), 21);
    EXPECT_EQ(qr.Image().size(), 63u);

    qr.SetErrorLevels(ecH);
    // 8000 digits exceed the largest symbol at level H. The result is a zero-sized empty image
    // with no error text set.
    qr.SetText(QString(8000, u'5'));
    EXPECT_EQ(qr.Width(), 0);
    EXPECT_EQ(qr.Height(), 0);
    EXPECT_TRUE(qr.Image().empty());
    EXPECT_TRUE(qr.ErrorText().isEmpty());
    // The footer is turned off so that only the symbol itself could produce dark pixels.
    qr.SetShowText(false);
    EXPECT_EQ(darkPixels(drawn(qr)), 0);

    // With a quiet zone the empty symbol is the border alone, all light.
    qr.SetQuietZone(3);
    // An empty symbol with a zone of 3 measures 0 + 2 × 3 = 6 modules.
    EXPECT_EQ(qr.Width(), 6);
    EXPECT_EQ(qr.Height(), 6);
    EXPECT_EQ(darkPixels(drawn(qr)), 0);
}

// Assign carries over text, encoding, quiet zone, error level and pixel size, while the target's
// code page keeps its default of 0.
TEST(pgnBarcodeQR, AssignCopiesTheSettingsButNotTheCodePage)
{
    TpgnBarcodeQR source;
    source.SetEncoding(qrISO88591);
    source.SetQuietZone(2);
    source.SetErrorLevels(ecQ);
    source.SetCodepage(1251);
    source.SetPixelSize(6);
    source.SetText(QStringLiteral("abc"));

    TpgnBarcodeQR target;
    target.Assign(&source);
    EXPECT_EQ(target.Text(), QStringLiteral("abc"));
    EXPECT_EQ(target.Encoding(), qrISO88591);
    EXPECT_EQ(target.QuietZone(), 2);
    EXPECT_EQ(target.ErrorLevels(), ecQ);
    EXPECT_EQ(target.Codepage(), 0);
    EXPECT_EQ(target.PixelSize(), 6);
    // The text reaches the image at the next SetText.
    target.SetText(target.Text());
    EXPECT_EQ(target.Image(), source.Image());
}

TEST(pgnBarcodeQR, PublishedProperties)
{
    // The class info must link to the 2D barcode base, so the base's properties are inherited.
    const rtl::ClassInfo& info = TpgnBarcodeQR::staticClassInfo();
    EXPECT_TRUE(info.InheritsFrom(TpgnBarcode2DBase::staticClassInfo()));
    struct Row {
        const char* name;
        const char* type;
        int64_t def;
    };
    // Each published property is checked by name for its type name and its default value, in the
    // order the table lists them.
    for (const Row& r : {Row{"Encoding", "TQRCodeEncoding", qrAuto}, Row{"QuietZone", "Integer", 0},
                         Row{"ErrorLevels", "TQRErrorLevels", ecL}, Row{"PixelSize", "Integer", 4},
                         Row{"Codepage", "Integer", 0}}) {
        const rtl::PropInfo* p = info.FindProperty(QString::fromLatin1(r.name));
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(p->TypeName, QString::fromLatin1(r.type)) << r.name;
        EXPECT_EQ(p->Default, std::optional<int64_t>(r.def)) << r.name;
    }
    // The encoding enumeration has seven names, with qrShift_JIS last at index 6. ecH is the
    // fourth error level.
    EXPECT_EQ(TQRCodeEncodingInfo().Count(), 7);
    EXPECT_EQ(TQRCodeEncodingInfo().Name(6), QStringLiteral("qrShift_JIS"));
    EXPECT_EQ(TQRErrorLevelsInfo().Name(3), QStringLiteral("ecH"));

    TpgnBarcodeQR qr;
    const rtl::PropInfo* levels = info.FindProperty(QStringLiteral("ErrorLevels"));
    // Setting a property by ordinal through its PropInfo reaches the same setter as a direct call.
    // Reading it back by ordinal returns the same value.
    levels->SetOrd(qr, ecM);
    EXPECT_EQ(qr.ErrorLevels(), ecM);
    EXPECT_EQ(levels->GetOrd(qr), ecM);
    info.FindProperty(QStringLiteral("Encoding"))->SetOrd(qr, qrUTF8BOM);
    EXPECT_EQ(qr.Encoding(), qrUTF8BOM);
    // PixelSize set by ordinal sets both pixel dimensions.
    info.FindProperty(QStringLiteral("PixelSize"))->SetOrd(qr, 2);
    EXPECT_EQ(qr.PixelHeight(), 2);
}

// -------------------------------------------------------------------------------------------------
// Decoder round trips

namespace {

// Each kind selects an alphabet, a bit-cost formula and the bytes a decoder should report. Eci
// adds a UTF-8 marker to the text.
enum class Kind { Numeric, Alphanumeric, Latin1, Utf8, Utf8Bom, Kanji, Eci };

// All of these characters must convert to code page 932, or the Kanji case fails at conversion.
const QString kanjiSet = QStringLiteral("\u6F22\u5B57\u65E5\u672C\u8A9E\u6771\u4EAC\u5927\u5B66\u70B9\u8317");

// Holds the generated text, the expected decoded bytes, and the encoding the symbol must be given
// to produce them.
struct Sized {
    QString text;        // what the symbol is given
    QByteArray bytes;    // what a decoder reports as the data bytes
    TQRCodeEncoding encoding = qrAuto;
};

// The bits a text of the kind takes at the version.
int streamBits(Kind kind, const QString& body, int version)
{
    // Character-count field widths depend on the mode and on the version band.
    auto cc = [&](TMode m) { return GetModeCharacterCountBits(m, version); };
    const int n = static_cast<int>(body.size());
    switch (kind) {
    // Each cost is the 4-bit mode indicator, the count field and the data bits. In numeric mode,
    // groups of three digits take 10 bits, and a remainder of one or two digits takes 4 or 7 bits.
    // For example, 8 digits at version 1 take 4 + 10 + 20 + 7 = 41 bits.
    case Kind::Numeric: return 4 + cc(qmNumeric) + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case Kind::Alphanumeric: return 4 + cc(qmAlphanumeric) + 11 * (n / 2) + 6 * (n % 2);
    case Kind::Latin1: return 4 + cc(qmByte) + 8 * n;
    case Kind::Utf8: return 4 + cc(qmByte) + 8 * static_cast<int>(body.toUtf8().size());
    case Kind::Utf8Bom: return 4 + cc(qmByte) + 8 * (3 + static_cast<int>(body.toUtf8().size()));
    case Kind::Kanji: return 4 + cc(qmKanji) + 13 * n;
    // The 16 bits are the ECI mode indicator, an 8-bit designator and the byte mode indicator. The
    // byte count field is 8 bits below version 10 and 16 bits from version 10 on.
    case Kind::Eci: return 16 + (version >= 10 ? 16 : 8) + 8 * static_cast<int>(body.toUtf8().size());
    }
    return 0;
}

// The longest text of the kind that fits the version at the level.
Sized textFor(Kind kind, int version, TQRErrorLevels level, unsigned seed)
{
    const TVersion* v = TVersion::GetVersionForNumber(version);
    // Capacity is the data codewords (total minus error-correction codewords) times 8. Version 1
    // at level L gives (26 − 7) × 8 = 152 bits.
    const int capacity =
        8 * (v->GetTotalCodewords() -
             v->GetECBlocksForLevel(TErrorCorrectionLevel::FromLevel(level)).GetTotalECCodewords());
    // A fixed seed makes each case's text the same on every run.
    std::mt19937 rng(seed);
    auto next = [&]() -> QChar {
        const unsigned r = rng();
        switch (kind) {
        case Kind::Numeric: return QChar(u'0' + r % 10);
        case Kind::Alphanumeric: return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:")[r % 45];
        case Kind::Latin1: return QStringLiteral("abc xyz\u00E9\u00E8\u00FC\u00DF\u00C4\u00F1\u00A7")[r % 14];
        case Kind::Utf8:
        case Kind::Utf8Bom:
        case Kind::Eci: return QStringLiteral("ab \u00E9\u20AC\u0416\u03A9z")[r % 8];
        case Kind::Kanji: return kanjiSet[r % kanjiSet.size()];
        }
        return QChar(u'0');
    };
    QString body;
    // Characters are added until the first one that would overflow the capacity. For numeric text
    // at version 1, level L, 41 digits cost 151 bits and a 42nd would cost 154, so the text stops
    // at 41 digits.
    for (;;) {
        const QChar c = next();
        if (streamBits(kind, body + c, version) > capacity)
            break;
        body += c;
    }
    Sized s;
    switch (kind) {
    case Kind::Numeric:
    case Kind::Alphanumeric: s.text = body; s.bytes = body.toLatin1(); break;
    case Kind::Latin1: s.text = body; s.bytes = body.toLatin1(); s.encoding = qrISO88591; break;
    case Kind::Utf8: s.text = body; s.bytes = body.toUtf8(); s.encoding = qrUTF8NoBOM; break;
    // The decoder reports the byte order mark as data bytes, so the expected bytes start with it.
    case Kind::Utf8Bom: s.text = body; s.bytes = "\xEF\xBB\xBF" + body.toUtf8(); s.encoding = qrUTF8BOM; break;
    case Kind::Kanji: {
        s.text = body;
        QByteArray sjis;
        EXPECT_TRUE(ConvertToCodePage(body, 932, sjis));
        s.bytes = sjis;
        s.encoding = qrShift_JIS;
        break;
    }
    // The marker selects UTF-8 and is not itself data, so the expected bytes are only the body in
    // UTF-8.
    case Kind::Eci: s.text = QStringLiteral("&ECI26;") + body; s.bytes = body.toUtf8(); break;
    }
    return s;
}

} // namespace

// The loops build 7 kinds × 4 levels × 6 versions = 168 symbols. All are drawn into one harness so
// that each decoder runs only once.
TEST(pgnBarcodeQRDecode, RoundTripOverModesLevelsAndVersions)
{
    struct Case {
        QString name;
        Sized sized;
        bool zbar;
    };
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Numeric, "num"}, {Kind::Alphanumeric, "alnum"}, {Kind::Latin1, "latin1"}, {Kind::Utf8, "utf8"},
        {Kind::Utf8Bom, "utf8bom"}, {Kind::Kanji, "kanji"}, {Kind::Eci, "eci"}};
    testsupport::DecoderHarness harness;
    std::vector<Case> cases;
    for (auto [kind, kindName] : kinds) {
        for (int l = 0; l < 4; ++l) {
            for (int version : {1, 2, 7, 10, 27, 40}) {
                const TQRErrorLevels level = static_cast<TQRErrorLevels>(l);
                Case c;
                c.name = QStringLiteral("%1-%2-%3").arg(QLatin1String(kindName)).arg(l).arg(version);
                c.sized = textFor(kind, version, level, static_cast<unsigned>(version * 7 + l));
                // The second decoder's text is compared only for the single-byte numeric and
                // alphanumeric kinds.
                c.zbar = kind == Kind::Numeric || kind == Kind::Alphanumeric;
                TpgnBarcodeQR qr;
                qr.SetShowText(false);
                // Versions 27 and up get pixel size 4, the others 3.
                qr.SetPixelSize(version >= 27 ? 4 : 3);
                qr.SetEncoding(c.sized.encoding);
                qr.SetErrorLevels(level);
                qr.SetText(c.sized.text);
                // Because each text fills its version exactly, the width proves the encoder chose
                // that version and no larger one.
                ASSERT_EQ(qr.Width(), 17 + 4 * version) << c.name.toStdString();
                harness.add(c.name, drawn(qr));
                cases.push_back(c);
            }
        }
    }
    const testsupport::DecoderResults zxing = harness.runZXing();
    const testsupport::DecoderResults zbar = harness.runZbar();
    for (const Case& c : cases) {
        const QList<testsupport::DecodedSymbol> found = zxing.value(c.name);
        // ZXing must find exactly one symbol in each image, and its raw data bytes must equal the
        // expected bytes.
        EXPECT_EQ(found.size(), 1) << c.name.toStdString();
        if (found.size() == 1) {
            EXPECT_EQ(found[0].Bytes, c.sized.bytes) << c.name.toStdString();
        }
        if (c.zbar) {
            EXPECT_EQ(testsupport::decodedTexts(zbar, c.name), QStringList{c.sized.text}) << c.name.toStdString();
        }
    }
}

TEST(pgnBarcodeQRDecode, EciAndKanjiReadBackAsTheSameText)
{
    struct Case {
        const char* name;
        QString text;
        int codePage;
        TQRCodeEncoding encoding;
        QString expected;
    };
    const QString umlauts = QStringLiteral("\u00E4\u00F6\u00FC\u00C4\u00DF");
    const QString cyrillic = QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440");
    // Sixty-eight segments alternate between two ECI markers. The expected text is the same
    // characters without the markers.
    QString many;
    for (int i = 0; i < 68; ++i)
        many += i % 2 == 0 ? QStringLiteral("&ECI03;\u00E9") : QStringLiteral("&ECI22;\u0416");
    QString manyText;
    for (int i = 0; i < 68; ++i)
        manyText += i % 2 == 0 ? QStringLiteral("\u00E9") : QStringLiteral("\u0416");
    const Case cases[] = {
        {"utf8-marker", QStringLiteral("&ECI26;") + umlauts, 0, qrAuto, umlauts},
        {"cp1251", cyrillic, 1251, qrAuto, cyrillic},
        {"switch-twice", QStringLiteral("caf\u00E9 &ECI26;\u20AC\u00DF &ECI22;\u0416\u0443\u043A"), 0, qrAuto,
         QStringLiteral("caf\u00E9 \u20AC\u00DF \u0416\u0443\u043A")},
        {"eci25", QStringLiteral("&ECI25;Gr\u00FC\u00DFe \u20AC A"), 0, qrAuto, QStringLiteral("Gr\u00FC\u00DFe \u20AC A")},
        {"cp1200", QStringLiteral("A\u20AC"), 1200, qrAuto, QStringLiteral("A\u20AC")},
        {"kanji", QStringLiteral("\u6F22\u5B57\u65E5\u672C\u8A9E\u6771\u4EAC\u70B9\u8317"), 0, qrShift_JIS,
         QStringLiteral("\u6F22\u5B57\u65E5\u672C\u8A9E\u6771\u4EAC\u70B9\u8317")},
        {"kanji-eci20", QStringLiteral("&ECI20;\u65E5\u672C"), 0, qrAuto, QStringLiteral("\u65E5\u672C")},
        {"moved-version", many, 0, qrAuto, manyText},
    };
    testsupport::DecoderHarness harness;
    for (const Case& c : cases) {
        TpgnBarcodeQR qr;
        qr.SetShowText(false);
        qr.SetPixelSize(3);
        qr.SetCodepage(c.codePage);
        qr.SetEncoding(c.encoding);
        qr.SetText(c.text);
        // A nonzero width shows the text was encoded rather than rejected as too long.
        ASSERT_GT(qr.Width(), 0) << c.name;
        harness.add(QString::fromLatin1(c.name), drawn(qr));
    }
    const testsupport::DecoderResults zxing = harness.runZXing();
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::decodedTexts(zxing, QString::fromLatin1(c.name)), QStringList{c.expected}) << c.name;
}

// The loops cover 4 rotations × 3 pixel sizes × footer on and off, 24 drawings in all. Each must
// decode to exactly the original text, so neither rotation nor the footer text may disturb
// reading.
TEST(pgnBarcodeQRDecode, RotationsPixelSizesAndFooter)
{
    testsupport::DecoderHarness harness;
    const QString text = QStringLiteral("Rotated QR 0123456789 \u00E9");
    QStringList names;
    for (int rotation : {0, 90, 180, 270}) {
        for (int pixels : {1, 2, 5}) {
            for (bool footer : {false, true}) {
                TpgnBarcodeQR qr;
                qr.SetShowText(footer);
                qr.SetRotation(rotation);
                qr.SetPixelSize(pixels);
                qr.SetErrorLevels(ecM);
                qr.SetText(text);
                const QString name = QStringLiteral("r%1-p%2-%3").arg(rotation).arg(pixels).arg(footer ? "t" : "n");
                harness.add(name, drawn(qr));
                names << name;
            }
        }
    }
    const testsupport::DecoderResults zxing = harness.runZXing();
    for (const QString& name : names)
        EXPECT_EQ(testsupport::decodedTexts(zxing, name), QStringList{text}) << name.toStdString();
}
