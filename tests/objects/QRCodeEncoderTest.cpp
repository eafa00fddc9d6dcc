// The QR encoder: mode choice, filtering, the bit stream of every mode and of ECI segments, version
// choice, failures, and the facade.

#include "objects/barcode/QRCodeEncoder.h"

#include "tests/objects/QRCodeTestSupport.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace qrcode;

// Failures show texts readably.
namespace {


// The result of one full encode. ok stays false, and the other fields keep their defaults, when
// the encoder fails or produces no matrix.
struct Encoded {
    bool ok = false;
    int version = 0;
    TMode mode = qmTerminator;
    std::vector<uint8_t> data;  // the data codewords, read back out of the matrix
    std::string bits;           // the same as '0'/'1'
};

// Reads the data codewords back out of the finished matrix: unmasked and de-interleaved.
std::vector<uint8_t> dataCodewords(const TByteMatrix& m, int version, TQRErrorLevels l, int mask)
{
    const int side = m.GetWidth();
    TMatrixUtil util;
    // f maps the function patterns. After the patterns and the type and version information are
    // embedded, cells still holding -1 are the data modules.
    TByteMatrix f(side, side);
    util.ClearMatrix(f);
    util.EmbedBasicPatterns(version, f);
    util.EmbedTypeInfo(qrLevel(l), mask, f);
    util.MaybeEmbedVersionInfo(version, f);
    std::vector<uint8_t> bytes;
    int value = 0, count = 0;
    int direction = -1;
    // Walks column pairs from the right edge leftward, alternately upward and downward. Column 6,
    // the vertical timing line, is skipped by stepping to column 5.
    for (int x = side - 1, y = side - 1; x > 0; x -= 2) {
        if (x == 6)
            --x;
        // y runs until it leaves the matrix; the direction then flips and y steps back inside for
        // the next pair.
        for (; y >= 0 && y < side; y += direction)
            for (int i = 0; i < 2; ++i)
                if (f.Get(x - i, y) == -1) {
                    // A module's bit is its dark state xor the mask bit at that position, which
                    // undoes the mask.
                    value = (value << 1) | ((m.Get(x - i, y) == 1) != TMaskUtil::GetDataMaskBit(mask, x - i, y));
                    // Bits gather most significant first. Each eighth bit completes a codeword,
                    // and bits left over at the end never form a byte.
                    if (++count == 8) {
                        bytes.push_back(static_cast<uint8_t>(value));
                        value = count = 0;
                    }
                }
        direction = -direction;
        y += direction;
    }
    const TVersion* v = TVersion::GetVersionForNumber(version);
    const TECBlocks& blocks = v->GetECBlocksForLevel(qrLevel(l));
    // One vector per block, each sized to that block's data codewords.
    std::vector<std::vector<uint8_t>> perBlock;
    for (const TECB& g : blocks.GetECBlocks())
        for (int i = 0; i < g.GetCount(); ++i)
            perBlock.emplace_back(static_cast<size_t>(g.GetDataCodewords()));
    size_t k = 0;
    // De-interleaves: round i takes byte i from every block long enough to have it. The last block
    // is among the longest, so its size bounds the rounds. The EC codewords read after the data
    // are never used.
    for (size_t i = 0; i < perBlock.back().size(); ++i)
        for (auto& block : perBlock)
            if (i < block.size())
                block[i] = bytes[k++];
    // Concatenating the blocks in order rebuilds the data codeword stream before interleaving.
    std::vector<uint8_t> data;
    for (const auto& block : perBlock)
        data.insert(data.end(), block.begin(), block.end());
    return data;
}

// Sets the code page, then runs the whole encoder. bits spells the recovered data codewords most
// significant bit first.
Encoded encode(const QString& text, int encoding = qrAuto, TQRErrorLevels l = ecL, int codePage = 0)
{
    Encoded e;
    TEncoder encoder;
    encoder.SetCodepage(codePage);
    TQRCode code;
    encoder.Encode(text, encoding, qrLevel(l), code);
    if (encoder.FEncoderError || !code.FMatrix)
        return e;
    e.ok = true;
    e.version = code.FVersion;
    e.mode = code.FMode;
    e.data = dataCodewords(*code.FMatrix, code.FVersion, l, code.FMaskPattern);
    for (uint8_t b : e.data)
        for (int i = 7; i >= 0; --i)
            e.bits += (b >> i) & 1 ? '1' : '0';
    return e;
}

// Lets expectations be written in space-separated groups.
std::string encodedBits(std::string spaced)
{
    std::erase(spaced, ' ');
    return spaced;
}

// Spells each byte most significant bit first, as the encoder writes byte mode.
std::string byteBits(const QByteArray& bytes)
{
    std::string bits;
    for (char c : bytes)
        for (int i = 7; i >= 0; --i)
            bits += (static_cast<uint8_t>(c) >> i) & 1 ? '1' : '0';
    return bits;
}

} // namespace

TEST(QRCodeEncoderModes, AutomaticChoice)
{
    // mode and encoding are what ChooseMode is expected to return and to write back into its
    // encoding argument.
    struct Case {
        QString text;
        int codePage;
        TMode mode;
        int encoding;
    };
    // Digits pick Numeric. Upper case, digits, space and $%*+-./: pick Alphanumeric. Lower case or
    // Latin-1 pick Byte as ISO-8859-1, and the euro or empty text pick Byte as UTF-8. A code page
    // forces ECI even for digits, as does a complete marker inside the text. "&ECI26" without ';'
    // is plain text.
    const Case cases[] = {
        {QStringLiteral("12345"), 0, qmNumeric, qrAuto},
        {QStringLiteral("HELLO WORLD"), 0, qmAlphanumeric, qrAuto},
        {QStringLiteral("$%*+-./: 09AZ"), 0, qmAlphanumeric, qrAuto},
        {QStringLiteral("hello"), 0, qmByte, qrISO88591},
        {QStringLiteral("caf\u00E9"), 0, qmByte, qrISO88591},
        {QStringLiteral("5 \u20AC"), 0, qmByte, qrUTF8NoBOM},
        {QString(), 0, qmByte, qrUTF8NoBOM},
        {QStringLiteral("123"), 1251, qmECI, qrAuto},
        {QStringLiteral("x&ECI26;y"), 0, qmECI, qrAuto},
        {QStringLiteral("&ECI26"), 0, qmByte, qrISO88591},
    };
    for (const Case& c : cases) {
        TEncoder e;
        e.SetCodepage(c.codePage);
        int encoding = qrAuto;
        // encoding goes in as qrAuto and is rewritten by ChooseMode.
        EXPECT_EQ(e.ChooseMode(c.text, encoding), c.mode) << c.text.toStdString();
        EXPECT_EQ(encoding, c.encoding) << c.text.toStdString();
    }

    // An explicit encoding looks at neither the text nor the code page.
    const std::pair<int, TMode> explicitModes[] = {{qrNumeric, qmNumeric}, {qrAlphanumeric, qmAlphanumeric},
                                                   {qrISO88591, qmByte},   {qrUTF8NoBOM, qmByte},
                                                   {qrUTF8BOM, qmByte},    {qrShift_JIS, qmKanji}};
    // With an explicit encoding, even code page 1251 and a marker leave the mode fixed and the
    // encoding unchanged.
    for (auto [encoding, mode] : explicitModes) {
        TEncoder e;
        e.SetCodepage(1251);
        int enc = encoding;
        EXPECT_EQ(e.ChooseMode(QStringLiteral("&ECI26;abc"), enc), mode);
        EXPECT_EQ(enc, encoding);
    }
}

TEST(QRCodeEncoderModes, FilteringDropsUnfitCharacters)
{
    struct Case {
        TMode mode;
        int encoding;
        QString text;
        QString filtered;
    };
    // Numeric keeps only digits, and Alphanumeric drops lower case and '!'. ISO-8859-1 drops the
    // euro but keeps U+00FF. UTF-8, Shift JIS and ECI keep every character.
    const Case cases[] = {
        {qmNumeric, qrNumeric, QStringLiteral("A1B2"), QStringLiteral("12")},
        {qmAlphanumeric, qrAlphanumeric, QStringLiteral("hello WORLD 1!"), QStringLiteral(" WORLD 1")},
        {qmByte, qrISO88591, QStringLiteral("a\u20ACb\u00FF"), QStringLiteral("ab\u00FF")},
        {qmByte, qrUTF8NoBOM, QStringLiteral("a\u20ACb"), QStringLiteral("a\u20ACb")},
        {qmByte, qrUTF8BOM, QStringLiteral("a\u20ACb"), QStringLiteral("a\u20ACb")},
        {qmKanji, qrShift_JIS, QStringLiteral("A\u70B9"), QStringLiteral("A\u70B9")},
        {qmECI, qrAuto, QStringLiteral("&ECI26;\u20AC"), QStringLiteral("&ECI26;\u20AC")},
    };
    for (const Case& c : cases) {
        TEncoder e;
        EXPECT_EQ(e.FilterContent(c.text, c.mode, c.encoding), c.filtered) << c.text.toStdString();
    }
    // A1B2 as explicit Numeric is the digits 12.
    const Encoded e = encode(QStringLiteral("A1B2"), qrNumeric);
    ASSERT_TRUE(e.ok);
    // Mode 0001, count 2 in 10 bits, "12" as a final pair in 7 bits (0001100), then the 4-bit
    // terminator.
    EXPECT_EQ(e.bits.substr(0, 25), encodedBits("0001 0000000010 0001100 0000"));
}

TEST(QRCodeEncoderStream, CodewordsOfEachMode)
{
    // "01234567" at 1-M: the example codewords of the standard.
    const Encoded digits = encode(QStringLiteral("01234567"), qrAuto, ecM);
    ASSERT_TRUE(digits.ok);
    EXPECT_EQ(digits.version, 1);
    EXPECT_EQ(digits.mode, qmNumeric);
    EXPECT_EQ(digits.data, (std::vector<uint8_t>{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                                  0x11, 0xEC, 0x11, 0xEC, 0x11}));

    struct Case {
        QString text;
        int encoding;
        std::string prefix;
    };
    // AC-42 in Alphanumeric: count 5 in 9 bits, A and C as 10 * 45 + 12 = 462, "-4" as 41 * 45 + 4
    // = 1849, then the lone 2 in 6 bits. The BOM case counts 4 bytes, three for the mark and one
    // for A. The empty text gives a count of 0, the terminator, and pads alternating 0xEC and
    // 0x11.
    const Case cases[] = {
        // Alphanumeric pairs in 11 bits, a last single character in 6.
        {QStringLiteral("AC-42"), qrAuto, "0010 000000101 00111001110 11100111001 000010 0000"},
        // ISO-8859-1: the low byte of each character.
        {QStringLiteral("h\u00E9"), qrAuto, "0100 00000010 01101000 11101001 0000"},
        // UTF-8 without and with the mark, which counts as bytes.
        {QStringLiteral("\u00E9"), qrUTF8NoBOM, "0100 00000010 11000011 10101001 0000"},
        {QStringLiteral("A"), qrUTF8BOM, "0100 00000100 11101111 10111011 10111111 01000001 0000"},
        // Kanji: 13 bits a character after the Shift JIS pair is reduced.
        {QStringLiteral("\u70B9\u8317"), qrShift_JIS, "1000 00000010 0110110011111 1101010101010 0000"},
        // Numeric groups: 3 digits in 10 bits, a last pair in 7, a last digit in 4.
        {QStringLiteral("1234"), qrAuto, "0001 0000000100 0001111011 0100 0000"},
        // Nothing to write: the terminator and the pad codewords.
        {QString(), qrAuto, "0100 00000000 0000 11101100 00010001 11101100"},
    };
    for (const Case& c : cases) {
        const Encoded e = encode(c.text, c.encoding);
        ASSERT_TRUE(e.ok) << c.text.toStdString();
        const std::string expected = encodedBits(c.prefix);
        EXPECT_EQ(e.bits.substr(0, expected.size()), expected) << c.text.toStdString();
        // Every case is short enough for version 1 at level L.
        EXPECT_EQ(e.version, 1);
    }
}

TEST(QRCodeEncoderStream, EciSegments)
{
    const QString umlauts = QStringLiteral("\u00E4\u00F6\u00FC\u00C4\u00DF");
    struct Case {
        const char* name;
        QString text;
        int codePage;
        std::string prefix;
    };
    // The prefixes start with the ECI mode 0111 and an 8-bit designator, then a byte-mode segment
    // with its count. A marker with nothing after it writes no segment at all. Letters or a
    // negative number fall back to designator 3. Each marker starts a new header, so the text
    // switches between ECI 3 and 26. Unknown code pages also use 3.
    const Case cases[] = {
        {"marker for UTF-8", QStringLiteral("&ECI26;") + umlauts, 0,
         "0111 00011010 0100 00001010" + byteBits(umlauts.toUtf8()) + "0000"},
        {"code page 1251", QStringLiteral("ABC"), 1251, "0111 00010110 0100 00000011 01000001 01000010 01000011 0000"},
        {"Cyrillic under 1251", QStringLiteral("\u0416"), 1251, "0111 00010110 0100 00000001 11000110 0000"},
        {"marker alone", QStringLiteral("&ECI26;"), 0, "0000 0000 11101100 00010001"},
        {"letters as number", QStringLiteral("&ECIxy;AB"), 0, "0111 00000011 0100 00000010 01000001 01000010 0000"},
        // Out of range is no number: the default ECI, never the designator 255.
        {"negative number", QStringLiteral("&ECI-1;AB"), 0, "0111 00000011 0100 00000010 01000001 01000010 0000"},
        {"two switches", QStringLiteral("\u00E9&ECI26;\u00E9&ECI03;\u00E9"), 0,
         "0111 00000011 0100 00000001 11101001 0111 00011010 0100 00000010 11000011 10101001 "
         "0111 00000011 0100 00000001 11101001 0000"},
        // UTF-16 big-endian under ECI 25, also when code page 1200 selects it.
        {"ECI 25", QStringLiteral("&ECI25;A"), 0, "0111 00011001 0100 00000010 00000000 01000001 0000"},
        {"code page 1200", QStringLiteral("A"), 1200, "0111 00011001 0100 00000010 00000000 01000001 0000"},
        // An ECI without a code page keeps its number and converts with the 8-bit code page.
        {"ECI 14", QStringLiteral("&ECI14;\u20AC"), 0, "0111 00001110 0100 00000001 10000000 0000"},
        {"unknown code page", QStringLiteral("A"), 4711, "0111 00000011 0100 00000001 01000001 0000"},
    };
    for (const Case& c : cases) {
        const Encoded e = encode(c.text, qrAuto, ecL, c.codePage);
        ASSERT_TRUE(e.ok) << c.name;
        // Every case, including a marker alone, reports the ECI mode.
        EXPECT_EQ(e.mode, qmECI) << c.name;
        const std::string expected = encodedBits(c.prefix);
        EXPECT_EQ(e.bits.substr(0, expected.size()), expected) << c.name;
    }

    // PosECI gives the index where the marker starts. A single character between "&ECI" and ';' is
    // not found, while every accepted marker in these cases has two.
    EXPECT_EQ(TEncoder::PosECI(QStringLiteral("ab&ECI26;")), 2);
    EXPECT_EQ(TEncoder::PosECI(QStringLiteral("&ECI2;x")), -1);
    EXPECT_TRUE(TEncoder::IsStartWithECI(QStringLiteral("&ECI03;a")));
    EXPECT_FALSE(TEncoder::IsStartWithECI(QStringLiteral("a&ECI03;")));
    EXPECT_TRUE(TEncoder::IsContainECI(QStringLiteral("a&ECI03;")));
    // "&ECI" without the ";" is not a marker: the text is encoded literally.
    const Encoded literal = encode(QStringLiteral("&ECI"));
    ASSERT_TRUE(literal.ok);
    EXPECT_EQ(literal.mode, qmByte);
    // Four characters in byte mode: count 4 in 8 bits at version 1.
    EXPECT_EQ(literal.bits.substr(0, 12), encodedBits("0100 00000100"));

    // ECI 25 maps to 1201, while both 1200 and 1201 map back to 25. ECIs 14 and 31 have no code
    // page. Code page 0 means the default ECI 3.
    EXPECT_EQ(CodePageFromECI(25), 1201);
    EXPECT_EQ(CodePageFromECI(14), 0);
    EXPECT_EQ(CodePageFromECI(31), 0);
    EXPECT_EQ(ECIFromCodePage(1200), 25);
    EXPECT_EQ(ECIFromCodePage(1201), 25);
    EXPECT_EQ(ECIFromCodePage(0), 3);
    // Every ECI below 40 that has a code page survives the round trip.
    for (int eci = 0; eci < 40; ++eci) {
        if (CodePageFromECI(eci) != 0) {
            EXPECT_EQ(ECIFromCodePage(CodePageFromECI(eci)), eci);
        }
    }
}

TEST(QRCodeEncoderStream, EciCountsWidenFromVersionTen)
{
    // 300 bytes need version 11-L: the count takes 16 bits.
    const Encoded wide = encode(QStringLiteral("&ECI26;") + QString(300, u'a'));
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.version, 11);
    // The 300 bytes need the 16-bit count from version 10 on: 300 is 0000000100101100.
    EXPECT_EQ(wide.bits.substr(0, 32), encodedBits("0111 00011010 0100 0000000100101100"));

    // 68 one-byte segments fit version 10-L with 8-bit counts (2176 of 2192 bits); with 16-bit
    // counts they take 2720 bits and move to version 12.
    QString many;
    // Every marker opens its own ECI and byte-mode header, so the count width is paid 68 times.
    for (int i = 0; i < 68; ++i)
        many += QStringLiteral("&ECI03;a");
    const Encoded moved = encode(many);
    ASSERT_TRUE(moved.ok);
    EXPECT_EQ(moved.version, 12);
    // The first segment is a count of 1 in 16 bits, followed by 'a' as 01100001.
    EXPECT_EQ(moved.bits.substr(0, 40), encodedBits("0111 00000011 0100 0000000000000001 01100001"));
}

TEST(QRCodeEncoderStream, VersionChoiceAndLimits)
{
    // At level L, 41 digits take 151 bits of version 1's 152; 42 take 154 and move to version 2.
    EXPECT_EQ(encode(QString(41, u'7')).version, 1);
    EXPECT_EQ(encode(QString(42, u'7')).version, 2);
    // Version 40-L holds 7089 digits; one more is too many.
    EXPECT_EQ(encode(QString(7089, u'1')).version, 40);
    // One digit past the version 40-L capacity fails, and so does the result flag.
    EXPECT_FALSE(encode(QString(7090, u'1')).ok);
    // 8000 digits exceed version 40 at level H.
    EXPECT_FALSE(encode(QString(8000, u'1'), qrAuto, ecH).ok);
    // 2953 bytes at 40-L; the count is 16 bits from version 10 on.
    EXPECT_EQ(encode(QString(2953, u'a')).version, 40);
    EXPECT_FALSE(encode(QString(2954, u'a')).ok);
}

TEST(QRCodeEncoderStream, FailuresGiveNoMatrix)
{
    struct Case {
        const char* name;
        QString text;
        int encoding;
    };
    // Under Shift JIS, Latin letters before Kanji, an odd byte count and half-width katakana all
    // fail, as does the unknown encoding 42. Each failure sets FEncoderError, leaves FMatrix null
    // and makes GenerateQRCode return an empty array.
    const Case cases[] = {
        {"Latin letter before Kanji", QStringLiteral("AB\u70B9"), qrShift_JIS},
        {"odd Shift JIS length", QStringLiteral("A\u70B9"), qrShift_JIS},
        {"half-width katakana", QStringLiteral("\uFF71\uFF72"), qrShift_JIS},
        {"not an encoding", QStringLiteral("123"), 42},
    };
    for (const Case& c : cases) {
        TEncoder e;
        TQRCode code;
        e.Encode(c.text, c.encoding, qrLevel(ecL), code);
        EXPECT_TRUE(e.FEncoderError) << c.name;
        EXPECT_EQ(code.FMatrix, nullptr) << c.name;
        EXPECT_TRUE(GenerateQRCode(c.text, static_cast<TQRCodeEncoding>(c.encoding), qrLevel(ecL), 0).empty()) << c.name;
    }

    TEncoder counts;
    TBitArray bits;
    // At version 9, byte mode has an 8-bit count, so 255 fits. 256 sets the error and appends
    // nothing.
    counts.AppendLengthInfo(255, 9, qmByte, bits);
    EXPECT_FALSE(counts.FEncoderError);
    EXPECT_EQ(bits.GetSize(), 8);
    counts.AppendLengthInfo(256, 9, qmByte, bits);
    EXPECT_TRUE(counts.FEncoderError);
    EXPECT_EQ(bits.GetSize(), 8);

    TEncoder alphanumeric;
    TBitArray a;
    // A direct call does not filter, and lower case 'b' has no alphanumeric value, so the error is
    // set.
    alphanumeric.AppendAlphanumericBytes(QStringLiteral("Ab"), a);
    EXPECT_TRUE(alphanumeric.FEncoderError);

    TEncoder terminate;
    TBitArray t;
    t.AppendBits(0, 17);
    // 17 bits exceed the 16 bits of two data codewords.
    terminate.TerminateBits(2, t);
    EXPECT_TRUE(terminate.FEncoderError);
    struct Fill {
        int bits;
        int numDataBytes;
        TByteArray bytes;
    };
    // Four terminator bits (fewer at the capacity), zeros to the byte boundary, then the pads.
    for (const Fill& f : {Fill{13, 4, {0x00, 0x08, 0x00, 0xEC}}, Fill{22, 3, {0x00, 0x00, 0x04}},
                          Fill{8, 4, {0x01, 0x00, 0xEC, 0x11}}}) {
        TEncoder exact;
        TBitArray x;
        // AppendBits(1, n) writes n - 1 zeros and then a 1. For 13 bits and 4 bytes: 13 bits plus
        // the 4-bit terminator make 17, zeros pad to 24 (bytes 00 08 00), and one pad 0xEC fills
        // the last byte. At 22 bits of 24, only 2 terminator bits fit.
        x.AppendBits(1, f.bits);
        exact.TerminateBits(f.numDataBytes, x);
        EXPECT_FALSE(exact.FEncoderError);
        TByteArray bytes(static_cast<size_t>(f.numDataBytes));
        x.ToBytes(0, bytes, 0, f.numDataBytes);
        EXPECT_EQ(bytes, f.bytes) << f.bits;
    }
}

TEST(QRCodeGenerate, MatrixIsIndexedByColumnThenRow)
{
    // GenerateQRCode returns the symbol without a quiet zone, indexed [column][row].
    const T2DBooleanArray m = GenerateQRCode(QStringLiteral("12345678"), qrAuto, qrLevel(ecL), 0);
    ASSERT_EQ(m.size(), 21u);
    ASSERT_EQ(m[0].size(), 21u);
    EXPECT_TRUE(m[8][13]);  // the dark module: column 8, row side - 8
    // The top-left finder corner is dark. (7, 7) is on its light separator.
    EXPECT_TRUE(m[0][0]);
    EXPECT_FALSE(m[7][7]);
}

TEST(QRCodeFacade, RegeneratesOnChangesOnly)
{
    // A fresh encoder holds no symbol, a quiet zone of 4, automatic encoding and level L.
    TQRCodeEncoder q;
    EXPECT_EQ(q.FRows, 0);
    EXPECT_EQ(q.FColumns, 0);
    EXPECT_EQ(q.FQuietZone, 4);
    EXPECT_EQ(q.FEncoding, qrAuto);
    EXPECT_EQ(q.FErrorLevels, ecL);

    // A version 1 symbol plus 4 quiet modules on each side: 21 + 8 = 29.
    q.SetData(QStringLiteral("12345678"));
    EXPECT_EQ(q.FRows, 29);
    EXPECT_EQ(q.FColumns, 29);
    // (3, 4) lies in the quiet zone, and (4, 4) is the symbol's top-left finder module.
    EXPECT_FALSE(q.GetIsBlack(3, 4));
    EXPECT_TRUE(q.GetIsBlack(4, 4));
    // Expected to be the dark module, at row 13 and column 8 of the symbol, shifted by the quiet
    // zone of 4.
    EXPECT_TRUE(q.GetIsBlack(4 + 13, 4 + 8));
    EXPECT_FALSE(q.GetIsBlack(25, 25 + 8));
    // Coordinates outside the array read as light rather than failing.
    EXPECT_FALSE(q.GetIsBlack(-1, 5));
    EXPECT_FALSE(q.GetIsBlack(28, 28));

    // 101 and -1 are both refused: the zone stays 4 and the size stays 29.
    q.SetQuietZone(101);
    q.SetQuietZone(-1);
    EXPECT_EQ(q.FQuietZone, 4);
    EXPECT_EQ(q.FRows, 29);
    q.SetQuietZone(0);
    // A zero quiet zone is allowed and leaves the bare 21 x 21 symbol.
    EXPECT_EQ(q.FRows, 21);
    EXPECT_TRUE(q.GetIsBlack(0, 0));

    // The same data does not regenerate; the same level does.
    q.FElements.clear();
    q.SetData(QStringLiteral("12345678"));
    EXPECT_TRUE(q.FElements.empty());
    // Setting the level rebuilds even when the level is unchanged, giving 21 columns with the zero
    // quiet zone.
    q.SetErrorLevels(ecL);
    EXPECT_EQ(q.FElements.size(), 21u);
    EXPECT_EQ(q.FLevel.FBits, 1);
    q.SetErrorLevels(ecH);
    // H has indicator bits 10 and ordinal 3.
    EXPECT_EQ(q.FLevel.FBits, 2);
    EXPECT_EQ(q.FLevel.FOrdinal, 3);

    // Mode choice does not write the settled encoding back.
    q.SetData(QStringLiteral("hello"));
    EXPECT_EQ(q.FEncoding, qrAuto);

    // A code page forces ECI mode under automatic choice.
    q.SetData(QStringLiteral("1"));
    const T2DBooleanArray numeric = q.FElements;
    // With code page 1251, "1" moves from Numeric to ECI mode, so the modules change.
    q.SetCodePage(1251);
    EXPECT_EQ(q.FCodePage, 1251);
    EXPECT_NE(q.FElements, numeric);
}

TEST(QRCodeFacade, TooMuchDataGivesTheEmptySymbol)
{
    TQRCodeEncoder q;
    q.SetErrorLevels(ecH);
    q.SetData(QString(8000, u'9'));
    // Too much data leaves no modules. Rows and columns then count only the two quiet zones, 2 * 4
    // = 8, and every position reads light, including those outside.
    EXPECT_TRUE(q.FElements.empty());
    EXPECT_EQ(q.FRows, 8);
    EXPECT_EQ(q.FColumns, 8);
    for (int r = -1; r <= 8; ++r)
        for (int c = -1; c <= 8; ++c)
            EXPECT_FALSE(q.GetIsBlack(r, c));

    q.SetData(QString());
    // Empty text encodes again to a version 1 symbol, 21 modules plus the quiet zones.
    EXPECT_EQ(q.FRows, 21 + 8);
}
