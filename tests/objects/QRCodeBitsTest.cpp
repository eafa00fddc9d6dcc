// The QR bit array, version table, field arithmetic, Reed-Solomon codewords and the block stage.

#include "objects/barcode/QRCodeEncoder.h"

#include "tests/objects/QRCodeTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace qrcode;

namespace {

std::vector<int> bitsOf(const TBitArray& a)
{
    std::vector<int> bits;
    for (int i = 0; i < a.GetSize(); ++i)
        bits.push_back(a.Get(i) ? 1 : 0);
    return bits;
}


} // namespace

TEST(QRCodeBitArray, AppendsMostSignificantFirstAndPacksBytes)
{
    TBitArray a;
    // Five is binary 101, and AppendBits writes the low count bits most significant first, so
    // Get(0..2) read 1, 0, 1.
    a.AppendBits(5, 3);
    EXPECT_EQ(bitsOf(a), (std::vector<int>{1, 0, 1}));
    // A count of zero appends nothing, whatever the value, so the size stays at 3.
    a.AppendBits(0xFFFF, 0);
    EXPECT_EQ(a.GetSize(), 3);
    a.AppendBits(0x3F, 6);
    EXPECT_EQ(a.GetSize(), 9);
    // Nine bits need two bytes: GetSizeInBytes rounds up, (9 + 7) / 8 = 2.
    EXPECT_EQ(a.GetSizeInBytes(), 2);

    // Words grow past 32 bits; bit i lives in word i / 32, least significant first.
    TBitArray b;
    // Thirty-two ones fill word 0. The single true lands in bit 0 of word 1. 0x80000000 over 32
    // bits then writes its leading 1 into bit 1 of word 1 and 31 zeros after it, so word 1 reads
    // 0x3 and word 2 stays 0.
    b.AppendBits(0xFFFFFFFFu, 32);
    b.AppendBit(true);
    b.AppendBits(0x80000000u, 32);
    EXPECT_EQ(b.GetSize(), 65);
    // Guards the indexing of Bits[2] below; 65 bits need at least three words.
    ASSERT_GE(b.Bits.size(), 3u);
    EXPECT_EQ(b.Bits[0], 0xFFFFFFFFu);
    EXPECT_EQ(b.Bits[1], 0x3u);
    EXPECT_EQ(b.Bits[2], 0x0u);

    TBitArray c;
    // c holds 17 bits: 1010 0101 1100 0011 followed by a single 1.
    c.AppendBits(0xA5C3, 16);
    c.AppendBits(1, 1);
    TByteArray out(4, 0xEE);
    // Reads from bit offset 4 and writes 2 bytes into out at index 1. Bits 4 to 11 are 0101 1100 =
    // 0x5C. Bits 12 to 19 are 0011, the appended 1, and three bits past the size that read as 0,
    // giving 0x38. out[0] and out[3] keep 0xEE.
    c.ToBytes(4, out, 1, 2);
    EXPECT_EQ(out, (TByteArray{0xEE, 0x5C, 0x38, 0xEE}));

    TBitArray d;
    // Appending c onto an empty array gives the same bit sequence.
    d.AppendBitArray(c);
    EXPECT_EQ(bitsOf(d), bitsOf(c));

    // Clear drops the size to zero but keeps one storage word, as checked after it.
    c.Clear();
    EXPECT_EQ(c.GetSize(), 0);
    EXPECT_EQ(c.Bits.size(), 1u);
}

TEST(QRCodeBitArray, XorOnlyOnEqualWordCounts)
{
    TBitArray a;
    a.AppendBits(0b1100, 4);
    TBitArray b;
    b.AppendBits(0b1010, 4);
    // 1100 xor 1010 = 0110.
    a.XorOperation(b);
    EXPECT_EQ(bitsOf(a), (std::vector<int>{0, 1, 1, 0}));

    // longer holds 36 bits in two words while a has one word. The xor is skipped, and a keeps
    // 0110.
    TBitArray longer;
    longer.AppendBits(0, 32);
    longer.AppendBits(0xF, 4);
    a.XorOperation(longer);
    EXPECT_EQ(bitsOf(a), (std::vector<int>{0, 1, 1, 0}));
}

TEST(QRCodeLevels, IndicatorsAndOrdinals)
{
    // Format indicator bits by ordinal L, M, Q, H: L is 01, M is 00, Q is 11 and H is 10, which is
    // why the ordinals and bit values differ.
    const int expectedBits[4] = {1, 0, 3, 2};
    for (int l = 0; l < 4; ++l) {
        const TErrorCorrectionLevel e = qrLevel(static_cast<TQRErrorLevels>(l));
        EXPECT_EQ(e.FBits, expectedBits[l]);
        EXPECT_EQ(e.FOrdinal, l);
    }
    // Assign takes FBits from Q (3) but leaves FOrdinal at 9, as the two checks show.
    TErrorCorrectionLevel copy(9, 9);
    copy.Assign(qrLevel(ecQ));
    EXPECT_EQ(copy.FBits, 3);
    EXPECT_EQ(copy.FOrdinal, 9);
}

TEST(QRCodeVersions, TableAgreesWithTheSymbolGeometry)
{
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE(v);
        const TVersion* version = TVersion::GetVersionForNumber(v);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->GetVersionNumber(), v);
        // The side grows by 4 modules a version: 21 for version 1, 177 for version 40.
        EXPECT_EQ(version->GetDimensionForVersion(), 17 + 4 * v);

        // Modules left for codewords once the function patterns are placed.
        int raw = (16 * v + 128) * v + 64;
        // Alignment centres per axis: v / 7 + 2 from version 2 on. Version 2 has 2 and version 7
        // has 3.
        const int numAlign = v >= 2 ? v / 7 + 2 : 0;
        // Removes the modules taken by alignment patterns, allowing for their overlap with the
        // timing lines. Version 2: (25 * 2 - 10) * 2 - 55 = 25, one 5 x 5 pattern. That gives 384
        // - 25 = 359 modules and 44 codewords.
        if (v >= 2)
            raw -= (25 * numAlign - 10) * numAlign - 55;
        // From version 7 on, the two 6 x 3 version information blocks take 36 more modules.
        if (v >= 7)
            raw -= 36;
        // Remainder modules are dropped by the integer division. Version 1: (16 + 128) + 64 = 208,
        // and 208 / 8 = 26 codewords.
        EXPECT_EQ(version->GetTotalCodewords(), raw / 8);

        for (int l = 0; l < 4; ++l) {
            const TECBlocks& blocks = version->GetECBlocksForLevel(qrLevel(static_cast<TQRErrorLevels>(l)));
            int total = 0;
            for (const TECB& g : blocks.GetECBlocks())
                total += g.GetCount() * (g.GetDataCodewords() + blocks.GetECCodewordsPerBlock());
            EXPECT_EQ(total, version->GetTotalCodewords()) << "level " << l;
            // Groups differ by one data codeword, the longer blocks last.
            if (blocks.GetECBlocks().size() == 2) {
                EXPECT_EQ(blocks.GetECBlocks()[1].GetDataCodewords(), blocks.GetECBlocks()[0].GetDataCodewords() + 1);
            }
        }

        // Alignment centres: 6, then evenly spaced (even steps) up to side - 7.
        std::vector<int> centers;
        if (v >= 2) {
            // Version 32 is the one exception with step 26. Version 7: (28 + 6 + 1) / 4 * 2 = 16,
            // so the centres are 38, 22 and the fixed 6. Version 40: 175 / 12 * 2 = 28, stepping
            // from 170 down to 30.
            const int step = v == 32 ? 26 : (v * 4 + numAlign * 2 + 1) / (numAlign * 2 - 2) * 2;
            // Index 0 keeps 6. The loop fills the remaining centres from the last one, side - 7,
            // downward. Version 1 leaves the list empty.
            centers.assign(static_cast<size_t>(numAlign), 6);
            for (int i = numAlign - 1, pos = v * 4 + 10; i >= 1; --i, pos -= step)
                centers[static_cast<size_t>(i)] = pos;
        }
        EXPECT_EQ(version->GetAlignmentPatternCenters(), centers);
    }
}

TEST(QRCodeVersions, ExamplesAndChoice)
{
    // ordinal selects the level L, M, Q or H. groups holds pairs of block count and data codewords
    // per block, in table order.
    struct Row {
        int version;
        int ordinal;
        int ecPerBlock;
        std::vector<std::pair<int, int>> groups;
    };
    // For example, 5-Q has 2 blocks of 15 and 2 of 16 data codewords with 18 EC codewords each: 2
    // * 33 + 2 * 34 = 134, the version 5 total.
    const Row rows[] = {
        {1, 0, 7, {{1, 19}}},          {1, 1, 10, {{1, 16}}},         {1, 2, 13, {{1, 13}}},
        {1, 3, 17, {{1, 9}}},          {5, 0, 26, {{1, 108}}},        {5, 1, 24, {{2, 43}}},
        {5, 2, 18, {{2, 15}, {2, 16}}}, {5, 3, 22, {{2, 11}, {2, 12}}}, {40, 0, 30, {{19, 118}, {6, 119}}},
        {40, 1, 28, {{18, 47}, {31, 48}}}, {40, 2, 30, {{34, 24}, {34, 25}}}, {40, 3, 30, {{20, 15}, {61, 16}}},
    };
    for (const Row& r : rows) {
        const TECBlocks& b =
            TVersion::GetVersionForNumber(r.version)->GetECBlocksForLevel(qrLevel(static_cast<TQRErrorLevels>(r.ordinal)));
        EXPECT_EQ(b.GetECCodewordsPerBlock(), r.ecPerBlock);
        ASSERT_EQ(b.GetECBlocks().size(), r.groups.size());
        for (size_t i = 0; i < r.groups.size(); ++i) {
            EXPECT_EQ(b.GetECBlocks()[i].GetCount(), r.groups[i].first);
            EXPECT_EQ(b.GetECBlocks()[i].GetDataCodewords(), r.groups[i].second);
        }
    }
    EXPECT_EQ(TVersion::GetVersionForNumber(1)->GetTotalCodewords(), 26);
    EXPECT_EQ(TVersion::GetVersionForNumber(40)->GetTotalCodewords(), 3706);
    EXPECT_EQ(TVersion::GetVersionForNumber(2)->GetAlignmentPatternCenters(), (std::vector<int>{6, 18}));
    EXPECT_EQ(TVersion::GetVersionForNumber(7)->GetAlignmentPatternCenters(), (std::vector<int>{6, 22, 38}));
    EXPECT_EQ(TVersion::GetVersionForNumber(40)->GetAlignmentPatternCenters(),
              (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
    // Numbers outside 1 to 40 give nullptr rather than a table entry.
    EXPECT_EQ(TVersion::GetVersionForNumber(0), nullptr);
    EXPECT_EQ(TVersion::GetVersionForNumber(41), nullptr);

    // ChooseVersion takes a bit count. Zero bits still gives version 1, even at the strongest
    // level.
    EXPECT_EQ(TVersion::ChooseVersion(0, qrLevel(ecH))->GetVersionNumber(), 1);
    // Version 1-L has 19 data codewords, 152 bits. One bit more moves to version 2.
    EXPECT_EQ(TVersion::ChooseVersion(152, qrLevel(ecL))->GetVersionNumber(), 1);
    EXPECT_EQ(TVersion::ChooseVersion(153, qrLevel(ecL))->GetVersionNumber(), 2);
    // Version 40-H holds 1276 data codewords.
    EXPECT_EQ(TVersion::ChooseVersion(1276 * 8, qrLevel(ecH))->GetVersionNumber(), 40);
    // Past the capacity of version 40 at the level, no version is returned.
    EXPECT_EQ(TVersion::ChooseVersion(1276 * 8 + 1, qrLevel(ecH)), nullptr);
}

TEST(QRCodeField, TablesAndArithmetic)
{
    const TGenericGF& f = TGenericGF::CreateQRCodeField256();
    // Every call returns the same field object, which is why the addresses compare equal.
    EXPECT_EQ(&f, &TGenericGF::CreateQRCodeField256());
    EXPECT_EQ(f.Exp(0), 1);
    // The eighth power of the generator no longer fits a byte and is reduced, leaving 0x1D.
    EXPECT_EQ(f.Exp(8), 0x1D);
    // Powers wrap after 255, the number of non-zero field elements.
    EXPECT_EQ(f.Exp(255), 1);
    // Zero has no inverse; the result 0 is what the code returns for it.
    EXPECT_EQ(f.Inverse(0), 0);
    EXPECT_EQ(f.Multiply(0, 7), 0);
    // For every non-zero element, Log and Exp undo each other and a times Inverse(a) is 1.
    for (int a = 1; a < 256; ++a) {
        EXPECT_EQ(f.Exp(f.Log(a)), a);
        EXPECT_EQ(f.Multiply(a, f.Inverse(a)), 1) << a;
    }
    // Addition and subtraction are both xor: 0x53 ^ 0xCA = 0x99.
    EXPECT_EQ(TGenericGF::AddOrSubtract(0x53, 0xCA), 0x99);
}

TEST(QRCodePolynomials, ArithmeticAndDivision)
{
    const TGenericGF& f = TGenericGF::CreateQRCodeField256();
    // Coefficients run from the highest degree down, and leading zeros are stripped: {3, 0, 5} is
    // 3x^2 + 5.
    const TGenericGFPoly p(f, {0, 0, 3, 0, 5});
    EXPECT_EQ(p.GetCoefficients(), (std::vector<int>{3, 0, 5}));
    EXPECT_EQ(p.GetDegree(), 2);
    EXPECT_EQ(p.GetCoefficient(2), 3);
    EXPECT_EQ(p.GetCoefficient(0), 5);
    // A degree above the polynomial's own degree reads as 0.
    EXPECT_EQ(p.GetCoefficient(7), 0);
    EXPECT_TRUE(TGenericGFPoly(f, {0, 0}).IsZero());
    // An all-zero list collapses to the single coefficient 0.
    EXPECT_EQ(TGenericGFPoly(f, {0, 0}).GetCoefficients(), (std::vector<int>{0}));
    // A zero coefficient makes the zero polynomial, whatever the degree.
    EXPECT_TRUE(TGenericGFPoly::BuildMonomial(f, 3, 0).IsZero());
    EXPECT_EQ(TGenericGFPoly::BuildMonomial(f, 2, 9).GetCoefficients(), (std::vector<int>{9, 0, 0}));
    // Adding a polynomial to itself cancels every coefficient, since addition is xor.
    EXPECT_TRUE(p.AddOrSubtract(p).IsZero());

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 50; ++round) {
        // Dividends of 5 to 24 coefficients and divisors of 1 to 7 coefficients, varying with the
        // round.
        std::vector<int> a(static_cast<size_t>(5 + round % 20)), b(static_cast<size_t>(1 + round % 7));
        for (int& x : a)
            x = byte(rng);
        for (int& x : b)
            x = byte(rng);
        // A non-zero leading coefficient keeps the divisor's degree at its length minus one.
        b[0] = 1 + byte(rng) % 255;
        const TGenericGFPoly dividend(f, a), divisor(f, b);
        const auto qr = dividend.Divide(divisor);
        // The remainder's degree must be below the divisor's. The max with 1 covers a constant
        // divisor, whose remainder is the zero polynomial of degree 0.
        EXPECT_LT(qr[1].GetDegree(), std::max(divisor.GetDegree(), 1));
        // Checks that dividend = quotient * divisor + remainder, coefficient by coefficient.
        EXPECT_EQ(qr[0].Multiply(divisor).AddOrSubtract(qr[1]).GetCoefficients(), dividend.GetCoefficients());
    }
}

TEST(QRCodeReedSolomon, GeneratorsAndCodewords)
{
    const TGenericGF& f = TGenericGF::CreateQRCodeField256();
    TReedSolomonEncoder rs(f);
    // (x - 1)(x - 2) = x^2 + 3x + 2
    EXPECT_EQ(rs.BuildGenerator(2).GetCoefficients(), (std::vector<int>{1, 3, 2}));
    // The degree-7 generator of the standard: exponents 0, 87, 229, 146, 149, 238, 102, 21.
    std::vector<int> g7;
    // Turns the listed exponents into field elements, highest-degree coefficient first, matching
    // the order of GetCoefficients.
    for (int e : {0, 87, 229, 146, 149, 238, 102, 21})
        g7.push_back(f.Exp(e));
    EXPECT_EQ(rs.BuildGenerator(7).GetCoefficients(), g7);

    // The remainder equals that of the polynomial division by the generator.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    // EC block lengths taken from the version table.
    for (int ec : {7, 10, 17, 26, 30}) {
        std::vector<int> data(40);
        for (int& x : data)
            x = byte(rng);
        // Encode works in place. It gets the data followed by ec zero slots and overwrites those
        // slots with the remainder.
        std::vector<int> toEncode = data;
        toEncode.resize(data.size() + static_cast<size_t>(ec), 0);
        rs.Encode(toEncode, ec);
        // Shifting the data by x^ec and dividing by the generator gives the reference remainder.
        const TGenericGFPoly info = TGenericGFPoly(f, data).MultiplyByMonomial(ec, 1);
        const std::vector<int> rem = info.Divide(rs.BuildGenerator(ec))[1].GetCoefficients();
        std::vector<int> expected(static_cast<size_t>(ec), 0);
        // The remainder loses its leading zero coefficients, so it is right-aligned into ec slots
        // to compare with Encode's fixed-width output.
        std::copy(rem.begin(), rem.end(), expected.end() - static_cast<std::ptrdiff_t>(rem.size()));
        EXPECT_EQ(std::vector<int>(toEncode.end() - ec, toEncode.end()), expected) << ec;
        // GenerateECBytes on bytes must give the same EC codewords as the int-vector path.
        EXPECT_EQ(TEncoder::GenerateECBytes(TByteArray(data.begin(), data.end()), ec),
                  TByteArray(expected.begin(), expected.end()));
    }

    // Nothing is written without EC bytes or without data.
    std::vector<int> onlyEc(5, 9);
    rs.Encode(onlyEc, 5);
    EXPECT_EQ(onlyEc, std::vector<int>(5, 9));
    std::vector<int> noEc{1, 2, 3};
    rs.Encode(noEc, 0);
    EXPECT_EQ(noEc, (std::vector<int>{1, 2, 3}));

    // "01234567" at 1-M.
    const TByteArray data{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                          0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    // The 16 data codewords of 1-M with 10 EC codewords. These same bytes follow the data in the
    // single-block interleaving check.
    EXPECT_EQ(TEncoder::GenerateECBytes(data, 10),
              (TByteArray{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
}

TEST(QRCodeBlocks, SizesFollowTheVersionTable)
{
    for (int v = 1; v <= 40; ++v) {
        const TVersion* version = TVersion::GetVersionForNumber(v);
        for (int l = 0; l < 4; ++l) {
            const TECBlocks& blocks = version->GetECBlocksForLevel(qrLevel(static_cast<TQRErrorLevels>(l)));
            // The data codewords are the total less the EC codewords of every block.
            const int numDataBytes = version->GetTotalCodewords() - blocks.GetTotalECCodewords();
            // Block ids count across the groups in table order, so the shorter first group takes
            // the lowest ids.
            int id = 0;
            TEncoder encoder;
            for (const TECB& g : blocks.GetECBlocks()) {
                for (int i = 0; i < g.GetCount(); ++i, ++id) {
                    int data = -1, ec = -1;
                    // The encoder derives a block's data and EC counts only from the totals, the
                    // block count and the id. Each result must match the table group that holds
                    // the id.
                    encoder.GetNumDataBytesAndNumECBytesForBlockID(version->GetTotalCodewords(), numDataBytes,
                                                                   blocks.GetNumBlocks(), id, data, ec);
                    ASSERT_FALSE(encoder.FEncoderError) << v << "/" << l;
                    EXPECT_EQ(data, g.GetDataCodewords()) << v << "/" << l << " block " << id;
                    EXPECT_EQ(ec, blocks.GetECCodewordsPerBlock()) << v << "/" << l << " block " << id;
                }
            }
        }
    }
    TEncoder encoder;
    int data = -1, ec = -1;
    // With one block, id 1 is out of range. The error flag is set and both outputs keep their
    // initial -1.
    encoder.GetNumDataBytesAndNumECBytesForBlockID(26, 16, 1, 1, data, ec);
    EXPECT_TRUE(encoder.FEncoderError);
    EXPECT_EQ(data, -1);
}

TEST(QRCodeBlocks, Interleaving)
{
    // 1-M: one block, the data bytes and then their EC bytes.
    TBitArray bits;
    const TByteArray data{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                          0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    // Each byte goes in as 8 bits, most significant first.
    for (uint8_t b : data)
        bits.AppendBits(b, 8);
    TEncoder encoder;
    // A single block comes out as its data codewords followed by its EC codewords, in order.
    const TBitArray out = encoder.InterleaveWithECBytes(bits, 26, 16, 1);
    ASSERT_FALSE(encoder.FEncoderError);
    TByteArray bytes(26);
    out.ToBytes(0, bytes, 0, 26);
    TByteArray expected = data;
    for (uint8_t b : {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55})
        expected.push_back(b);
    EXPECT_EQ(bytes, expected);

    // 5-Q: blocks of 15, 15, 16, 16 data bytes; data byte k of block b is 16 * b + k.
    TBitArray q;
    const int sizes[4] = {15, 15, 16, 16};
    // Each data byte is 16 * b + k, so its value tells which block and position it came from.
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < sizes[b]; ++k)
            q.AppendBits(static_cast<uint32_t>(16 * b + k), 8);
    TEncoder e5;
    // 134 codewords in all, 62 of them data (15 + 15 + 16 + 16), in 4 blocks.
    const TBitArray out5 = e5.InterleaveWithECBytes(q, 134, 62, 4);
    ASSERT_FALSE(e5.FEncoderError);
    TByteArray b5(134);
    out5.ToBytes(0, b5, 0, 134);
    // Interleaving takes byte 0 of every block, then byte 1 of block 0, and so on: 0, 16, 32, 48,
    // 1.
    EXPECT_EQ((TByteArray{b5[0], b5[1], b5[2], b5[3], b5[4]}), (TByteArray{0, 16, 32, 48, 1}));
    // The data part ends with byte 14 of every block and then byte 15 of the last two.
    EXPECT_EQ((TByteArray(b5.begin() + 56, b5.begin() + 62)), (TByteArray{14, 30, 46, 62, 47, 63}));
    // Then the first EC byte of every block.
    for (int b = 0; b < 4; ++b) {
        TByteArray block;
        for (int k = 0; k < sizes[b]; ++k)
            block.push_back(static_cast<uint8_t>(16 * b + k));
        // EC codewords interleave the same way, 18 per block, starting right after the 62 data
        // codewords.
        EXPECT_EQ(b5[static_cast<size_t>(62 + b)], TEncoder::GenerateECBytes(block, 18)[0]);
    }

    // A stream of the wrong length is refused.
    TEncoder bad;
    // The extra byte makes 17 data bytes where 16 are declared. The result is an empty array and
    // the error flag is set.
    bits.AppendBits(0, 8);
    EXPECT_EQ(bad.InterleaveWithECBytes(bits, 26, 16, 1).GetSize(), 0);
    EXPECT_TRUE(bad.FEncoderError);
}
