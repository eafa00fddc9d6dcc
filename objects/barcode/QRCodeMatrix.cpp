// The module matrix of a QR symbol: function patterns, format and version information, data
// placement, masks and the penalty rules.

#include "objects/barcode/QRCodeEncoder.h"

#include <cstdlib>

namespace qrcode {

namespace {

// The 7×7 finder pattern, indexed [row][column]. EmbedPositionDetectionPattern copies it cell for
// cell at each of the three corners.
constexpr int positionDetectionPattern[7][7] = {
    {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 0, 1},
    {1, 0, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1},
};

// The 5×5 alignment pattern, indexed [row][column]. Its centre is the single dark cell at [2][2],
// so the pattern is placed starting two cells above and two to the left of each listed centre.
constexpr int positionAdjustmentPattern[5][5] = {
    {1, 1, 1, 1, 1}, {1, 0, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 0, 0, 0, 1}, {1, 1, 1, 1, 1},
};

// (column, row) of the 15 format-information cells beside the top-left finder pattern.
constexpr int typeInfoCoordinates[15][2] = {
    {8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
    {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8},
};

// Divisor for CalculateBCHCode. Its highest set bit is bit 12, so the remainder fits in the 12
// bits that MakeVersionInfoBits appends after the 6-bit version.
constexpr uint32_t versionInfoPoly = 0x1F25;
// Its highest set bit is bit 10, so the BCH remainder of the 5-bit format value has at most 10
// bits. Together they make the 15 format bits.
constexpr uint32_t typeInfoPoly = 0x537;
// XORed over all 15 format bits after the BCH code is appended.
constexpr uint32_t typeInfoMaskPattern = 0x5412;

} // namespace

// ---------------------------------------------------------------------------------------------
// TByteMatrix

TByteMatrix::TByteMatrix(int Width, int Height)
    : Bytes(static_cast<size_t>(Height), TByteArray(static_cast<size_t>(Width), 0)), FWidth(Width), FHeight(Height)
{
}

// BuildMatrix clears with 255 so that every cell starts as "not yet set".
void TByteMatrix::Clear(uint8_t Value)
{
    for (TByteArray& row : Bytes)
        std::fill(row.begin(), row.end(), Value);
}

// ---------------------------------------------------------------------------------------------
// TMaskUtil

bool TMaskUtil::GetDataMaskBit(int MaskPattern, int X, int Y)
{
    // For a valid mask, the result is true exactly where the formula gives 0. Example: mask 5 at X
    // 2, Y 3 gives 6 % 2 + 6 % 3 = 0, so that data bit is inverted.
    int intermediate = 0;
    switch (MaskPattern) {
    case 0: intermediate = (Y + X) % 2; break;
    case 1: intermediate = Y % 2; break;
    case 2: intermediate = X % 3; break;
    case 3: intermediate = (Y + X) % 3; break;
    case 4: intermediate = (Y / 2 + X / 3) % 2; break;
    case 5: intermediate = (Y * X) % 2 + (Y * X) % 3; break;
    case 6: intermediate = ((Y * X) % 2 + (Y * X) % 3) % 2; break;
    case 7: intermediate = ((Y * X) % 3 + (Y + X) % 2) % 2; break;
    // An unknown mask inverts nothing.
    default: return false;
    }
    return intermediate == 0;
}

namespace {

// Every mask repeats after 12 rows and 12 columns, so data placement looks its bits up.
struct MaskPeriod {
    // Indexed [mask][row % 12][column % 12].
    bool bits[8][12][12];
};

const MaskPeriod& maskPeriod()
{
    // A function-local static, so the table is filled once, on first use, and the compiler
    // guarantees that first use is thread-safe.
    static const MaskPeriod period = [] {
        MaskPeriod p{};
        for (int m = 0; m < 8; ++m)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    p.bits[m][y][x] = TMaskUtil::GetDataMaskBit(m, x, y);
        return p;
    }();
    return period;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMatrixUtil

void TMatrixUtil::ClearMatrix(TByteMatrix& Matrix)
{
    // Get reports 255 as -1, which IsEmpty recognises. Every embed step depends on that to find
    // free cells.
    Matrix.Clear(255);
}

// The order matters. Every function pattern and the format and version cells must be set before
// EmbedDataBits, which writes only to cells still at 255. The data then takes exactly the
// remaining cells.
void TMatrixUtil::BuildMatrix(const TBitArray& DataBits, const TErrorCorrectionLevel& Level, int Version,
                              int MaskPattern, TByteMatrix& Matrix)
{
    ClearMatrix(Matrix);
    EmbedBasicPatterns(Version, Matrix);
    EmbedTypeInfo(Level, MaskPattern, Matrix);
    MaybeEmbedVersionInfo(Version, Matrix);
    EmbedDataBits(DataBits, MaskPattern, Matrix);
}

void TMatrixUtil::EmbedBasicPatterns(int Version, TByteMatrix& Matrix)
{
    // The finders and separators go first. The dark dot and the alignment patterns test cells they
    // occupy, and the timing patterns fill only gaps, so they must come after the alignment
    // patterns.
    EmbedPositionDetectionPatternsAndSeparators(Matrix);
    EmbedDarkDotAtLeftBottomCorner(Matrix);
    MaybeEmbedPositionAdjustmentPatterns(Version, Matrix);
    EmbedTimingPatterns(Matrix);
}

void TMatrixUtil::EmbedTypeInfo(const TErrorCorrectionLevel& Level, int MaskPattern, TByteMatrix& Matrix)
{
    TBitArray typeInfoBits;
    // Errors only for a mask outside 0 to 7. In that case no format cells are written and they
    // remain 255 for the data.
    MakeTypeInfoBits(Level, MaskPattern, typeInfoBits);
    if (FMatrixUtilError)
        return;
    const int side = Matrix.GetWidth();
    for (int k = 0; k < typeInfoBits.GetSize(); ++k) {
        // Bits are placed from the least significant upward.
        const bool bit = typeInfoBits.Get(typeInfoBits.GetSize() - 1 - k);
        // Each bit goes in twice: once beside the top-left finder, and once split between the
        // top-right and bottom-left corners. Example for side 21: k 0 goes to (8,0) and (20,8); k
        // 8 goes to (7,8) and (8,14); k 14 goes to (0,8) and (8,20).
        Matrix.SetBoolean(typeInfoCoordinates[k][0], typeInfoCoordinates[k][1], bit);
        if (k < 8)
            Matrix.SetBoolean(side - 1 - k, 8, bit);
        else
            Matrix.SetBoolean(8, side - 7 + (k - 8), bit);
    }
}

void TMatrixUtil::MaybeEmbedVersionInfo(int Version, TByteMatrix& Matrix)
{
    if (Version < 7)
        return;
    TBitArray versionInfoBits;
    MakeVersionInfoBits(Version, versionInfoBits);
    if (FMatrixUtilError)
        return;
    const int side = Matrix.GetHeight();
    // Reads the 18 bits from the last appended one, the least significant, downwards. Each bit is
    // written at (i, side-11+j) in the bottom-left block and mirrored at (side-11+j, i) in the
    // top-right block.
    int bitIndex = 6 * 3 - 1;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            const bool bit = versionInfoBits.Get(bitIndex);
            --bitIndex;
            Matrix.SetBoolean(i, side - 11 + j, bit);
            Matrix.SetBoolean(side - 11 + j, i, bit);
        }
    }
}

void TMatrixUtil::EmbedDataBits(const TBitArray& DataBits, int MaskPattern, TByteMatrix& Matrix)
{
    const bool masked = MaskPattern >= 0 && MaskPattern < 8;
    const auto& period = maskPeriod().bits[masked ? MaskPattern : 0];
    const int numBits = DataBits.GetSize();
    int bitIndex = 0;
    int direction = -1;
    const int side = Matrix.GetWidth();
    const int height = Matrix.GetHeight();
    int x = side - 1;
    int y = height - 1;
    // Walks pairs of columns from the right edge leftwards, zigzagging up then down. Example for
    // side 21: columns 20 and 19 are read from row 20 up to row 0, then columns 18 and 17
    // downwards. Column 6 is skipped, so the last pair is 1 and 0. The loop ends when x reaches
    // -1.
    while (x > 0) {
        if (x == 6)
            x -= 1;  // the vertical timing pattern
        while (y >= 0 && y < height) {
            TByteArray& row = Matrix.Bytes[static_cast<size_t>(y)];
            for (int i = 0; i < 2; ++i) {
                const int xx = x - i;
                // Cells already set, such as function patterns and format or version bits, are
                // passed over without using a bit.
                if (row[static_cast<size_t>(xx)] != 255)
                    continue;
                // 0 once the bits are used up; without branches on the (random) data.
                const bool more = bitIndex < numBits;
                const unsigned bit = more ? static_cast<unsigned>(DataBits.Get(bitIndex)) : 0u;
                bitIndex += more ? 1 : 0;
                // The period table stands in for GetDataMaskBit. The result is the same because
                // every mask repeats every 12 rows and columns.
                const unsigned mask = masked ? static_cast<unsigned>(period[y % 12][xx % 12]) : 0u;
                row[static_cast<size_t>(xx)] = static_cast<uint8_t>(bit ^ mask);
            }
            y += direction;
        }
        direction = -direction;
        y += direction;
        x -= 2;
    }
    // Fewer bits than free cells only leaves 0 XOR mask in the rest. More bits than free cells
    // flags an error.
    if (bitIndex != numBits)
        FMatrixUtilError = true;
}

int TMatrixUtil::FindMSBSet(uint32_t Value)
{
    // The bit length of Value: 0 for 0, 3 for 5.
    int n = 0;
    while (Value != 0) {
        Value >>= 1;
        ++n;
    }
    return n;
}

int TMatrixUtil::CalculateBCHCode(uint32_t Value, uint32_t Poly)
{
    const int msbSetInPoly = FindMSBSet(Poly);
    // Shifts by the divisor's degree, then repeatedly XORs the divisor aligned under the highest
    // set bit. This is polynomial division over GF(2), and it stops once the remainder is shorter
    // than the divisor.
    Value <<= msbSetInPoly - 1;
    while (FindMSBSet(Value) >= msbSetInPoly)
        Value ^= Poly << (FindMSBSet(Value) - msbSetInPoly);
    return static_cast<int>(Value);
}

void TMatrixUtil::MakeTypeInfoBits(const TErrorCorrectionLevel& Level, int MaskPattern, TBitArray& Bits)
{
    if (MaskPattern < 0 || MaskPattern > 7) {
        FMatrixUtilError = true;
        return;
    }
    // 2-bit level indicator above the 3-bit mask. Example: M (0) with mask 5 gives 5.
    const uint32_t typeInfo = static_cast<uint32_t>((Level.FBits << 3) | MaskPattern);
    Bits.AppendBits(typeInfo, 5);
    Bits.AppendBits(static_cast<uint32_t>(CalculateBCHCode(typeInfo, typeInfoPoly)), 10);
    TBitArray maskBits;
    maskBits.AppendBits(typeInfoMaskPattern, 15);
    // Both arrays hold 15 bits, so they have the same number of words, which XorOperation
    // requires.
    Bits.XorOperation(maskBits);
    if (Bits.GetSize() != 15)
        FMatrixUtilError = true;
}

void TMatrixUtil::MakeVersionInfoBits(int Version, TBitArray& Bits)
{
    // 6 version bits followed by the 12-bit remainder. EmbedVersionInfo reads all 18 of them.
    Bits.AppendBits(static_cast<uint32_t>(Version), 6);
    Bits.AppendBits(static_cast<uint32_t>(CalculateBCHCode(static_cast<uint32_t>(Version), versionInfoPoly)), 12);
    if (Bits.GetSize() != 18)
        FMatrixUtilError = true;
}

void TMatrixUtil::EmbedTimingPatterns(TByteMatrix& Matrix)
{
    // Runs between the separators along row 6 and column 6. Even positions are dark (i 8 gives 1).
    // Cells already set, such as alignment patterns, are kept.
    for (int i = 8; i < Matrix.GetWidth() - 8; ++i) {
        const int bit = (i + 1) % 2;
        if (IsEmpty(Matrix.Get(i, 6)))
            Matrix.SetInteger(i, 6, bit);
        if (IsEmpty(Matrix.Get(6, i)))
            Matrix.SetInteger(6, i, bit);
    }
}

void TMatrixUtil::EmbedDarkDotAtLeftBottomCorner(TByteMatrix& Matrix)
{
    // A 0 here means the cell was already set light. The dot sits one row above the bottom-left
    // separator and below the format cells, so nothing else writes it.
    if (Matrix.Get(8, Matrix.GetHeight() - 8) == 0) {
        FMatrixUtilError = true;
        return;
    }
    Matrix.SetInteger(8, Matrix.GetHeight() - 8, 1);
}

void TMatrixUtil::EmbedHorizontalSeparationPattern(int XStart, int YStart, TByteMatrix& Matrix)
{
    for (int x = 0; x < 8; ++x) {
        // Every embed helper refuses an occupied cell, flags an error and returns with the pattern
        // half written. Nothing here resets FMatrixUtilError.
        if (!IsEmpty(Matrix.Get(XStart + x, YStart))) {
            FMatrixUtilError = true;
            return;
        }
        Matrix.SetInteger(XStart + x, YStart, 0);
    }
}

void TMatrixUtil::EmbedVerticalSeparationPattern(int XStart, int YStart, TByteMatrix& Matrix)
{
    for (int y = 0; y < 7; ++y) {
        if (!IsEmpty(Matrix.Get(XStart, YStart + y))) {
            FMatrixUtilError = true;
            return;
        }
        Matrix.SetInteger(XStart, YStart + y, 0);
    }
}

void TMatrixUtil::EmbedPositionAdjustmentPattern(int XStart, int YStart, TByteMatrix& Matrix)
{
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (!IsEmpty(Matrix.Get(XStart + x, YStart + y))) {
                FMatrixUtilError = true;
                return;
            }
            Matrix.SetInteger(XStart + x, YStart + y, positionAdjustmentPattern[y][x]);
        }
    }
}

void TMatrixUtil::EmbedPositionDetectionPattern(int XStart, int YStart, TByteMatrix& Matrix)
{
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (!IsEmpty(Matrix.Get(XStart + x, YStart + y))) {
                FMatrixUtilError = true;
                return;
            }
            Matrix.SetInteger(XStart + x, YStart + y, positionDetectionPattern[y][x]);
        }
    }
}

void TMatrixUtil::EmbedPositionDetectionPatternsAndSeparators(TByteMatrix& Matrix)
{
    const int pdpWidth = 7;
    // The third finder's row uses the width, so the placement relies on a square matrix.
    // Separators are 8 cells along rows 7 and side-8, and 7 cells down columns 7 and side-8, so no
    // two of them share a cell.
    EmbedPositionDetectionPattern(0, 0, Matrix);
    EmbedPositionDetectionPattern(Matrix.GetWidth() - pdpWidth, 0, Matrix);
    EmbedPositionDetectionPattern(0, Matrix.GetWidth() - pdpWidth, Matrix);

    const int hspWidth = 8;
    EmbedHorizontalSeparationPattern(0, hspWidth - 1, Matrix);
    EmbedHorizontalSeparationPattern(Matrix.GetWidth() - hspWidth, hspWidth - 1, Matrix);
    EmbedHorizontalSeparationPattern(0, Matrix.GetWidth() - hspWidth, Matrix);

    const int vspSize = 7;
    EmbedVerticalSeparationPattern(vspSize, 0, Matrix);
    EmbedVerticalSeparationPattern(Matrix.GetHeight() - vspSize - 1, 0, Matrix);
    EmbedVerticalSeparationPattern(vspSize, Matrix.GetHeight() - vspSize, Matrix);
}

void TMatrixUtil::MaybeEmbedPositionAdjustmentPatterns(int Version, TByteMatrix& Matrix)
{
    if (Version < 2)
        return;
    const TVersion* version = TVersion::GetVersionForNumber(Version);
    if (version == nullptr) {
        FMatrixUtilError = true;
        return;
    }
    const std::vector<int>& centers = version->GetAlignmentPatternCenters();
    // Takes every pairing of the listed centres. Pairings whose centre cell is already set, which
    // are those overlapping a finder or its separator, are skipped.
    for (int y : centers) {
        for (int x : centers) {
            if (IsEmpty(Matrix.Get(x, y)))
                EmbedPositionAdjustmentPattern(x - 2, y - 2, Matrix);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Penalty rules over a byte matrix (function patterns included)

namespace {

int runPenalty(const TByteMatrix& Matrix, bool Horizontal)
{
    int penalty = 0;
    const int height = Matrix.GetHeight();
    const int width = Matrix.GetWidth();
    const int outer = Horizontal ? height : width;
    const int inner = Horizontal ? width : height;
    const auto& a = Matrix.GetArray();
    for (int i = 0; i < outer; ++i) {
        int run = 0;
        // -1 matches no cell value, so the first cell of each line starts a new run.
        int previous = -1;
        for (int j = 0; j < inner; ++j) {
            const int bit = Horizontal ? a[static_cast<size_t>(i)][static_cast<size_t>(j)]
                                       : a[static_cast<size_t>(j)][static_cast<size_t>(i)];
            if (bit == previous) {
                ++run;
            } else {
                if (run >= 5)
                    penalty += 3 + (run - 5);
                run = 1;
                previous = bit;
            }
        }
        if (run >= 5)
            penalty += 3 + (run - 5);
    }
    return penalty;
}

// Any range running past either end of the line counts as not light. Only value 1 is taken as
// dark.
bool isLight(const TByteMatrix& Matrix, bool Horizontal, int Line, int From, int To)
{
    const int length = Horizontal ? Matrix.GetWidth() : Matrix.GetHeight();
    if (From < 0 || To > length)
        return false;
    const auto& a = Matrix.GetArray();
    for (int k = From; k < To; ++k) {
        const int v = Horizontal ? a[static_cast<size_t>(Line)][static_cast<size_t>(k)]
                                 : a[static_cast<size_t>(k)][static_cast<size_t>(Line)];
        if (v == 1)
            return false;
    }
    return true;
}

} // namespace

int ApplyMaskPenaltyRule1(const TByteMatrix& Matrix)
{
    return runPenalty(Matrix, true) + runPenalty(Matrix, false);
}

int ApplyMaskPenaltyRule2(const TByteMatrix& Matrix)
{
    int penalty = 0;
    const auto& a = Matrix.GetArray();
    // Each 2×2 block of one colour adds 3. Overlapping blocks count separately, so a 3×2 block
    // scores 6.
    for (int y = 0; y + 1 < Matrix.GetHeight(); ++y) {
        const TByteArray& r0 = a[static_cast<size_t>(y)];
        const TByteArray& r1 = a[static_cast<size_t>(y) + 1];
        for (size_t x = 0; x + 1 < r0.size(); ++x) {
            const uint8_t v = r0[x];
            if (v == r0[x + 1] && v == r1[x] && v == r1[x + 1])
                penalty += 3;
        }
    }
    return penalty;
}

int ApplyMaskPenaltyRule3(const TByteMatrix& Matrix)
{
    static constexpr uint8_t pattern[7] = {1, 0, 1, 1, 1, 0, 1};
    int penalty = 0;
    const auto& a = Matrix.GetArray();
    for (int dir = 0; dir < 2; ++dir) {
        const bool horizontal = dir == 0;
        const int lines = horizontal ? Matrix.GetHeight() : Matrix.GetWidth();
        const int length = horizontal ? Matrix.GetWidth() : Matrix.GetHeight();
        for (int line = 0; line < lines; ++line) {
            // Searches both directions for dark-light-dark-dark-dark-light-dark. A match scores 40
            // once, when four light cells follow it or precede it. Near an edge only the side that
            // fits inside the line can qualify.
            for (int pos = 0; pos + 7 <= length; ++pos) {
                bool match = true;
                for (int k = 0; k < 7 && match; ++k) {
                    const int v = horizontal ? a[static_cast<size_t>(line)][static_cast<size_t>(pos + k)]
                                             : a[static_cast<size_t>(pos + k)][static_cast<size_t>(line)];
                    match = v == pattern[k];
                }
                if (match && (isLight(Matrix, horizontal, line, pos + 7, pos + 11) ||
                              isLight(Matrix, horizontal, line, pos - 4, pos)))
                    penalty += 40;
            }
        }
    }
    return penalty;
}

int ApplyMaskPenaltyRule4(const TByteMatrix& Matrix)
{
    int numDarkCells = 0;
    for (const TByteArray& row : Matrix.GetArray())
        for (uint8_t v : row)
            if (v == 1)
                ++numDarkCells;
    // Counts cells equal to 1, function patterns included. An empty matrix scores 0.
    const int numTotalCells = Matrix.GetWidth() * Matrix.GetHeight();
    if (numTotalCells == 0)
        return 0;
    // |dark share × 100 - 50| / 50 = |2 × dark - total| / total, rounded half to even, in integers so
    // that a deviation of exactly 25 points scores 0.
    return 2 * std::abs(2 * numDarkCells - numTotalCells) > numTotalCells ? 1 : 0;
}

int TEncoder::CalculateMaskPenalty(const TByteMatrix& Matrix)
{
    // The sum of the four rules for one candidate matrix.
    return ApplyMaskPenaltyRule1(Matrix) + ApplyMaskPenaltyRule2(Matrix) + ApplyMaskPenaltyRule3(Matrix) +
           ApplyMaskPenaltyRule4(Matrix);
}

} // namespace qrcode
