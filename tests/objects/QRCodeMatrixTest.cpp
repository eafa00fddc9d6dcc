// The QR matrix: function patterns, format and version information, data placement, masks and
// penalties; and whole symbols compared module by module with zint's.

#include "objects/barcode/QRCodeEncoder.h"

#include "tests/support/DecoderHarness.h"

#include "tests/objects/QRCodeTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace qrcode;

namespace {


// Reads the bits most significant first into an integer, meaningful for up to 32 bits.
uint32_t valueOf(const TBitArray& a)
{
    uint32_t v = 0;
    for (int i = 0; i < a.GetSize(); ++i)
        v = (v << 1) | (a.Get(i) ? 1u : 0u);
    return v;
}

TByteMatrix matrixOf(const std::vector<const char*>& rows)
{
    // Width comes from the first row's length, height from the number of rows. '1' is dark and any
    // other character light. Every row is assumed to be as long as the first.
    TByteMatrix m(static_cast<int>(std::strlen(rows[0])), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; rows[y][x] != 0; ++x)
            m.SetInteger(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '1' ? 1 : 0);
    return m;
}

// The stream an encoding lays into its matrix, rebuilt from the encoder's public steps.
struct Stream {
    // finalBits holds the interleaved data and EC codewords that BuildMatrix lays out. chosenMask
    // and matrix come from the whole encoder.
    TBitArray finalBits;
    int version = 0;
    int chosenMask = -1;
    std::unique_ptr<TByteMatrix> matrix;
};

// Runs the whole encoder first to learn its version and mask, then repeats its public steps to
// recover the stream it placed.
Stream encodeStream(const QString& text, TQRErrorLevels l)
{
    Stream s;
    const TErrorCorrectionLevel lv = qrLevel(l);
    TQRCode code;
    TEncoder whole;
    whole.Encode(text, qrAuto, lv, code);
    EXPECT_FALSE(whole.FEncoderError);
    if (whole.FEncoderError)
        return s;
    s.version = code.FVersion;
    s.chosenMask = code.FMaskPattern;
    s.matrix = std::move(code.FMatrix);

    TEncoder e;
    int encoding = qrAuto;
    // Applies the same choice and filtering as Encode, so the data bits match the full run.
    const TMode mode = e.ChooseMode(text, encoding);
    const QString filtered = e.FilterContent(text, mode, encoding);
    TBitArray data, combined;
    e.AppendBytes(filtered, mode, data, encoding);
    e.AppendModeInfo(mode, combined);
    // Byte mode counts encoded bytes, so multi-byte UTF-8 counts each byte. The other modes count
    // characters.
    e.AppendLengthInfo(mode == qmByte ? data.GetSizeInBytes() : static_cast<int>(filtered.size()), s.version, mode,
                       combined);
    combined.AppendBitArray(data);
    const TVersion* v = TVersion::GetVersionForNumber(s.version);
    const TECBlocks& blocks = v->GetECBlocksForLevel(lv);
    const int numDataBytes = v->GetTotalCodewords() - blocks.GetTotalECCodewords();
    e.TerminateBits(numDataBytes, combined);
    // Uses the version the whole encoder chose, so the stream fits the same matrix size.
    s.finalBits = e.InterleaveWithECBytes(combined, v->GetTotalCodewords(), numDataBytes, blocks.GetNumBlocks());
    EXPECT_FALSE(e.FEncoderError);
    return s;
}

// zint's rows for the text at a forced version, level and mask: '1' dark, '0' light.
std::string zintRows(const QString& text, int version, TQRErrorLevels l, int mask, int side)
{
    // The level passes as its ordinal plus one, and the version and mask are forced. The dumped
    // rows are parsed below.
    const QByteArray out = testsupport::runTool(
        QStringLiteral("zint"), {QStringLiteral("-b"), QStringLiteral("58"), QStringLiteral("--vers=%1").arg(version),
                                 QStringLiteral("--secure=%1").arg(static_cast<int>(l) + 1),
                                 QStringLiteral("--mask=%1").arg(mask), QStringLiteral("--dump"), QStringLiteral("-d"), text});
    std::string rows;
    for (const QByteArray& line : out.split('\n')) {
        QString bits;
        // Groups of hexadecimal digits, four modules a digit, the last group possibly one digit.
        for (char c : line.trimmed()) {
            bool ok = false;
            // Any character that is not a hexadecimal digit, such as a space, is skipped.
            const int v = QByteArray(1, c).toInt(&ok, 16);
            if (!ok)
                continue;
            // Each digit gives four modules, most significant first.
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? u'1' : u'0';
        }
        if (!bits.isEmpty())
            rows += bits.left(side).toStdString() + '\n';
    }
    return rows;
}

// Renders a matrix in the same text form as zintRows, with only the value 1 as '1'.
std::string rowsOf(const TByteMatrix& m)
{
    std::string rows;
    for (int y = 0; y < m.GetHeight(); ++y) {
        for (int x = 0; x < m.GetWidth(); ++x)
            rows += m.Get(x, y) == 1 ? '1' : '0';
        rows += '\n';
    }
    return rows;
}

// The longest text of one kind that still fits the version at the level.
QString textFilling(char kind, int version, TQRErrorLevels l, unsigned seed)
{
    const TVersion* v = TVersion::GetVersionForNumber(version);
    // The capacity counts only data codewords, the total less all EC codewords at the level.
    const int capacityBits = 8 * (v->GetTotalCodewords() - v->GetECBlocksForLevel(qrLevel(l)).GetTotalECCodewords());
    const TMode mode = kind == 'd' ? qmNumeric : kind == 'A' ? qmAlphanumeric : qmByte;
    const int cc = GetModeCharacterCountBits(mode, version);
    auto bitsFor = [&](int n) {
        switch (kind) {
        // Numeric: a 4-bit mode, the count, 10 bits per three digits, plus 4 or 7 bits for one or
        // two leftover digits. At 1-L (152 bits, 10-bit count), 41 digits take 151 bits and 42
        // take 154, so 41 is chosen.
        case 'd': return 4 + cc + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
        case 'A': return 4 + cc + 11 * (n / 2) + 6 * (n % 2);
        default: return 4 + cc + 8 * n;
        }
    };
    // n starts at 1 and grows while one more character still fits, so at least one character is
    // always returned.
    int n = 1;
    while (bitsFor(n + 1) <= capacityBits)
        ++n;
    std::mt19937 rng(seed);
    QString text;
    for (int i = 0; i < n; ++i) {
        const unsigned r = rng();
        // Only capital letters keep the Alphanumeric mode, and lower case forces Byte mode. The
        // fixed seed makes the text repeatable.
        text += kind == 'd' ? QChar(u'0' + r % 10) : kind == 'A' ? QChar(u'A' + r % 26) : QChar(u'a' + r % 26);
    }
    return text;
}

} // namespace

TEST(QRCodeMatrix, ByteMatrixCells)
{
    TByteMatrix m(3, 2);
    EXPECT_EQ(m.GetWidth(), 3);
    EXPECT_EQ(m.GetHeight(), 2);
    // New cells read 0.
    EXPECT_EQ(m.Get(2, 1), 0);
    m.Clear(255);
    // Clear(255) reads back as -1, the value the matrix code uses for cells not yet set.
    EXPECT_EQ(m.Get(2, 1), -1);
    m.SetBoolean(2, 1, true);
    m.SetInteger(0, 1, 0x102);
    EXPECT_EQ(m.Get(2, 1), 1);
    // SetInteger keeps only the low byte: 0x102 reads back as 2.
    EXPECT_EQ(m.Get(0, 1), 2);
    // GetArray is indexed [row][column], the reverse of GenerateQRCode's result.
    EXPECT_EQ(m.GetArray()[1][2], 1);
}

TEST(QRCodeMatrix, BCHCodesOfFormatAndVersionInformation)
{
    // FindMSBSet gives the number of significant bits: 0 for 0, 11 for 0x537 whose top bit is bit
    // 10.
    EXPECT_EQ(TMatrixUtil::FindMSBSet(0), 0);
    EXPECT_EQ(TMatrixUtil::FindMSBSet(0x537), 11);
    EXPECT_EQ(TMatrixUtil::CalculateBCHCode(0, 0x537), 0);
    struct Case {
        TQRErrorLevels level;
        int mask;
        uint32_t bits;
    };
    // The format words of the standard's table.
    for (const Case& c : {Case{ecM, 0, 0x5412}, Case{ecL, 0, 0x77C4}, Case{ecL, 7, 0x6976}, Case{ecQ, 3, 0x3A06},
                          Case{ecH, 7, 0x083B}}) {
        TMatrixUtil util;
        TBitArray bits;
        // Format information is 15 bits: the level's 2 indicator bits, the 3 mask bits and 10 BCH
        // bits, masked.
        util.MakeTypeInfoBits(qrLevel(c.level), c.mask, bits);
        EXPECT_EQ(bits.GetSize(), 15);
        EXPECT_EQ(valueOf(bits), c.bits) << c.level << "/" << c.mask;
        EXPECT_FALSE(util.FMatrixUtilError);
    }
    // Version information is 18 bits: the version in the top 6 bits, then 12 BCH bits. 0x07C94 >>
    // 12 is 7.
    for (auto [version, bitsExpected] : {std::pair{7, 0x07C94u}, std::pair{8, 0x085BCu}, std::pair{40, 0x28C69u}}) {
        TMatrixUtil util;
        TBitArray bits;
        util.MakeVersionInfoBits(version, bits);
        EXPECT_EQ(bits.GetSize(), 18);
        EXPECT_EQ(valueOf(bits), bitsExpected) << version;
    }
}

TEST(QRCodeMatrix, FunctionPatternsByVersion)
{
    // Version 1: no alignment pattern, no version information; the dark module at (8, 13).
    TMatrixUtil util;
    TByteMatrix m1(21, 21);
    util.ClearMatrix(m1);
    util.EmbedBasicPatterns(1, m1);
    util.MaybeEmbedVersionInfo(1, m1);
    ASSERT_FALSE(util.FMatrixUtilError);
    EXPECT_EQ(m1.Get(8, 13), 1);
    EXPECT_EQ(m1.Get(0, 0), 1);
    EXPECT_EQ(m1.Get(7, 7), 0);
    EXPECT_EQ(m1.Get(3, 3), 1);
    // Cells no pattern touches keep -1, the unset value from ClearMatrix.
    EXPECT_EQ(m1.Get(10, 10), -1);
    EXPECT_EQ(m1.Get(0, 11), -1);  // no version block
    // Timing: dark at even positions from 8 to side - 9.
    for (int i = 8; i <= 12; ++i) {
        // The timing lines run along row 6 and column 6. In version 1 they cover positions 8 to
        // 12, dark where even.
        EXPECT_EQ(m1.Get(i, 6), i % 2 == 0 ? 1 : 0);
        EXPECT_EQ(m1.Get(6, i), i % 2 == 0 ? 1 : 0);
    }

    // Version 2: one alignment pattern centred at (18, 18).
    TByteMatrix m2(25, 25);
    util.ClearMatrix(m2);
    util.EmbedBasicPatterns(2, m2);
    ASSERT_FALSE(util.FMatrixUtilError);
    // The alignment pattern's centre is dark, the ring at distance 1 light and the ring at
    // distance 2 dark. (15, 15) lies outside and stays unset.
    EXPECT_EQ(m2.Get(18, 18), 1);
    EXPECT_EQ(m2.Get(17, 18), 0);
    EXPECT_EQ(m2.Get(16, 16), 1);
    EXPECT_EQ(m2.Get(15, 15), -1);
    // The dark module sits at (8, side - 8), which is 17 for a 25-module side.
    EXPECT_EQ(m2.Get(8, 17), 1);

    // Version 7: six alignment patterns and both version blocks.
    TByteMatrix m7(45, 45);
    util.ClearMatrix(m7);
    util.EmbedBasicPatterns(7, m7);
    util.MaybeEmbedVersionInfo(7, m7);
    ASSERT_FALSE(util.FMatrixUtilError);
    // The alignment pattern around each of the six centres that miss the finder patterns.
    for (auto [cx, cy] : {std::pair{22, 6}, std::pair{6, 22}, std::pair{22, 22}, std::pair{38, 22},
                          std::pair{22, 38}, std::pair{38, 38}})
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                // Light only on the ring one module from the centre, by the larger of the two
                // offsets.
                const bool dark = std::max(std::abs(dx), std::abs(dy)) != 1;
                EXPECT_EQ(m7.Get(cx + dx, cy + dy), dark ? 1 : 0) << cx << "," << cy;
            }
    // 0x07C94 from the least significant bit: (0, 34) holds bit 0 = 0, (0, 35) bit 1 = 0, (0, 36) bit 2 = 1.
    EXPECT_EQ(m7.Get(0, 34), 0);
    EXPECT_EQ(m7.Get(0, 35), 0);
    EXPECT_EQ(m7.Get(0, 36), 1);
    // The other version block is the mirror image.
    EXPECT_EQ(m7.Get(36, 0), 1);
    // The two 6 x 3 version blocks are transposes of each other.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m7.Get(i, 34 + j), m7.Get(34 + j, i));
}

TEST(QRCodeMatrix, FailuresAreMarked)
{
    TMatrixUtil twice;
    TByteMatrix m(21, 21);
    twice.ClearMatrix(m);
    twice.EmbedBasicPatterns(1, m);
    EXPECT_FALSE(twice.FMatrixUtilError);
    // Embedding the patterns again on a matrix that already holds them sets the error flag.
    twice.EmbedBasicPatterns(1, m);
    EXPECT_TRUE(twice.FMatrixUtilError);

    TMatrixUtil overflow;
    TBitArray tooMany;
    // 27 bytes are 216 bits, more than the 26 codewords a version 1 symbol can hold.
    for (int i = 0; i < 27; ++i)
        tooMany.AppendBits(0xAA, 8);
    overflow.BuildMatrix(tooMany, qrLevel(ecM), 1, 0, m);
    EXPECT_TRUE(overflow.FMatrixUtilError);

    TMatrixUtil badMask;
    TBitArray bits;
    // Masks run from 0 to 7, so 8 sets the error flag.
    badMask.MakeTypeInfoBits(qrLevel(ecM), 8, bits);
    EXPECT_TRUE(badMask.FMatrixUtilError);
}

TEST(QRCodeMatrix, MaskPatterns)
{
    // Row 0 of each mask over columns 0 to 5, and (x, y) = (3, 2).
    const char* row0[8] = {"101010", "111111", "100100", "100100", "111000", "111111", "111111", "101010"};
    // x is the column and y the row. For example, mask 4 at (3, 2) takes 2 / 2 + 3 / 3 = 2, which
    // is even, so its bit is set.
    const bool at32[8] = {false, true, true, false, true, true, true, false};
    for (int mask = 0; mask < 8; ++mask) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(TMaskUtil::GetDataMaskBit(mask, x, 0), row0[mask][x] == '1') << mask << " x " << x;
        EXPECT_EQ(TMaskUtil::GetDataMaskBit(mask, 3, 2), at32[mask]) << mask;
    }
}

TEST(QRCodePenalty, RulesOnSmallMatrices)
{
    // An all-light 21 x 21 matrix.
    TByteMatrix light(21, 21);
    // Each of the 21 rows and 21 columns is one run of 21. A run scores 3 for its first 5 modules
    // and 1 for each further one: 3 + 16 = 19.
    EXPECT_EQ(ApplyMaskPenaltyRule1(light), 42 * (3 + 16));
    // Every 2 x 2 block is one colour. There are 20 x 20 of them, each scoring 3.
    EXPECT_EQ(ApplyMaskPenaltyRule2(light), 3 * 20 * 20);
    EXPECT_EQ(ApplyMaskPenaltyRule3(light), 0);
    // No dark modules is far from half, scoring 1.
    EXPECT_EQ(ApplyMaskPenaltyRule4(light), 1);
    // The total is the sum of the four rules: 798 + 1200 + 0 + 1 = 1999.
    EXPECT_EQ(TEncoder::CalculateMaskPenalty(light), 42 * 19 + 1200 + 1);

    struct Case {
        const char* row;
        int rule1;
        int rule3;
    };
    // Rule 1: a run of 5 scores 3, and each extra module adds 1, so 7 scores 5. Two runs of 5
    // score 6. Rule 3: 1011101 with four light modules on either side scores 40 once, even with
    // light on both sides. Three light modules are not enough, and two separate patterns score 80.
    const Case rows[] = {
        {"1111", 0, 0},
        {"11111", 3, 0},
        {"1111111", 5, 0},
        {"0000011111", 6, 0},
        {"10111010000", 0, 40},        // light after
        {"00001011101", 0, 40},        // light before
        {"000010111010000", 0, 40},    // both sides: still once
        {"1011101000", 0, 0},          // three light after, none before
        {"0001011101", 0, 0},          // three light before
        {"1011101000010111010000", 0, 80},
        {"00000101110100000", 6, 40},
    };
    for (const Case& c : rows) {
        const TByteMatrix m = matrixOf({c.row});
        EXPECT_EQ(ApplyMaskPenaltyRule1(m), c.rule1) << c.row;
        EXPECT_EQ(ApplyMaskPenaltyRule3(m), c.rule3) << c.row;
    }
    // The same patterns read down a column.
    const TByteMatrix column = matrixOf({"0", "0", "0", "0", "1", "0", "1", "1", "1", "0", "1"});
    EXPECT_EQ(ApplyMaskPenaltyRule3(column), 40);

    // Dark share: a deviation of 25 points scores 0, more scores 1.
    for (auto [dark, score] : {std::pair{25, 0}, std::pair{24, 1}, std::pair{75, 0}, std::pair{76, 1},
                               std::pair{50, 0}, std::pair{100, 1}}) {
        TByteMatrix m(10, 10);
        // Dark cells fill row by row in reading order.
        for (int i = 0; i < dark; ++i)
            m.SetInteger(i % 10, i / 10, 1);
        EXPECT_EQ(ApplyMaskPenaltyRule4(m), score) << dark;
    }

    const TByteMatrix blocks = matrixOf({"1100", "1100", "1111"});
    // Three same-coloured 2 x 2 blocks, the dark top-left, the light top-right and the dark block
    // over rows 1 and 2 at the left, each score 3.
    EXPECT_EQ(ApplyMaskPenaltyRule2(blocks), 3 * 3);
}

TEST(QRCodeMatrix, MaskChoiceIsTheLowestPenaltyWithTiesToTheLowerMask)
{
    const char kinds[] = {'d', 'A', 'a'};
    int checked = 0;
    for (int version : {1, 2, 5, 7, 10, 15, 27, 40}) {
        for (int l = 0; l < 4; ++l) {
            for (char kind : kinds) {
                const TQRErrorLevels lv = static_cast<TQRErrorLevels>(l);
                // The filling text forces the chosen version to equal the one asked for, as the
                // assertion checks.
                const Stream s = encodeStream(textFilling(kind, version, lv, static_cast<unsigned>(version * 10 + l)), lv);
                ASSERT_EQ(s.version, version);
                const int side = 17 + 4 * version;
                int best = -1;
                int bestPenalty = 0;
                for (int mask = 0; mask < 8; ++mask) {
                    TMatrixUtil util;
                    TByteMatrix m(side, side);
                    util.BuildMatrix(s.finalBits, qrLevel(lv), version, mask, m);
                    ASSERT_FALSE(util.FMatrixUtilError);
                    const int penalty = TEncoder::CalculateMaskPenalty(m);
                    // The strict comparison keeps the lower mask when penalties tie.
                    if (best == -1 || penalty < bestPenalty) {
                        best = mask;
                        bestPenalty = penalty;
                    }
                }
                TEncoder e;
                TByteMatrix scratch(side, side);
                // ChooseMaskPattern, given a scratch matrix, must pick the same mask as this brute
                // force. So must the whole encoder.
                EXPECT_EQ(e.ChooseMaskPattern(s.finalBits, qrLevel(lv), version, scratch), best)
                    << kind << " version " << version << " level " << l;
                EXPECT_EQ(s.chosenMask, best);
                ++checked;
            }
        }
    }
    // 8 versions times 4 levels times 3 kinds of text.
    EXPECT_EQ(checked, 96);
}

TEST(QRCodeMatrix, EqualsZintModuleByModuleForEveryMask)
{
    // Without zint installed, the check ends here without failing.
    if (!testsupport::requireTool(QStringLiteral("zint"), QStringLiteral("zint")))
        return;
    const char kinds[] = {'d', 'A', 'a'};
    for (int version : {1, 2, 7, 10, 27, 40}) {
        for (int l = 0; l < 4; ++l) {
            for (char kind : kinds) {
                const TQRErrorLevels lv = static_cast<TQRErrorLevels>(l);
                // The seed mixes version, level and kind, so each combination gets its own text.
                const QString text = textFilling(kind, version, lv, static_cast<unsigned>(version + 100 * l + kind));
                const Stream s = encodeStream(text, lv);
                ASSERT_EQ(s.version, version) << kind;
                const int side = 17 + 4 * version;
                for (int mask = 0; mask < 8; ++mask) {
                    TMatrixUtil util;
                    TByteMatrix m(side, side);
                    util.BuildMatrix(s.finalBits, qrLevel(lv), version, mask, m);
                    ASSERT_FALSE(util.FMatrixUtilError);
                    // Each mask's matrix, built from the same final stream, must match zint's at
                    // the forced version, level and mask.
                    EXPECT_EQ(rowsOf(m), zintRows(text, version, lv, mask, side))
                        << kind << " version " << version << " level " << l << " mask " << mask;
                    if (mask == s.chosenMask) {
                        // The whole encoder's matrix must equal the one built with its chosen
                        // mask.
                        EXPECT_EQ(rowsOf(*s.matrix), rowsOf(m));
                    }
                }
            }
        }
    }
}
