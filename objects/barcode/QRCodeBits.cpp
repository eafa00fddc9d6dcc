// The bit array, the version table and the Reed-Solomon error correction of the QR encoder.

#include "objects/barcode/QRCodeEncoder.h"

#include <algorithm>

namespace qrcode {

// ---------------------------------------------------------------------------------------------
// TBitArray

TBitArray::TBitArray() : Bits(1, 0u) {}

// The word count is the bit count rounded up to whole 32-bit words, with at least one word so that
// Bits is never empty: 33 bits give (33 + 31) / 32 = 2 words, and 0 bits still give 1.
TBitArray::TBitArray(int Size) : Bits(static_cast<size_t>(std::max(1, (Size + 31) / 32)), 0u) {}

void TBitArray::SetBit(int Index)
{
    // Bit Index lives in word Index / 32 at position Index mod 32, with the first bit lowest:
    // index 37 is bit 5 of word 1. There is no bounds check, so the caller must have made room, as
    // AppendBit does through EnsureCapacity.
    Bits[static_cast<size_t>(Index >> 5)] |= 1u << (Index & 31);
}

void TBitArray::EnsureCapacity(int NewSize)
{
    const size_t words = static_cast<size_t>((NewSize + 31) / 32);
    // Growth at least doubles the word count, so a run of single appends resizes only now and
    // then. The new words are zeroed, and the appends rely on that because they only OR bits in.
    if (words > Bits.size())
        Bits.resize(std::max(words, Bits.size() * 2), 0u);
}

void TBitArray::AppendBit(bool Bit)
{
    // Room comes first, then the bit is set at the old Size, and only then does Size advance.
    EnsureCapacity(Size + 1);
    if (Bit)
        SetBit(Size);
    ++Size;
}

namespace {

// The steps swap neighbouring bits, then pairs, nibbles, bytes and halves, so bit i of the result
// is bit 31 − i of v: 1 becomes 0x80000000.
uint32_t reverse32(uint32_t v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

} // namespace

// Places up to 32 bits, already in storage order (first bit lowest), at the end.
void TBitArray::AppendWord(uint32_t Word, int NumBits)
{
    // The low 32 − offset bits of Word go into the current word and the rest spill into the next
    // one. With Size 30 and NumBits 5, bits 0–1 land in word 0 and Word >> 2 puts bits 2–4 into
    // word 1. Word must have no bits set at NumBits or above, since they would be ORed into later
    // positions.
    EnsureCapacity(Size + NumBits);
    const int offset = Size & 31;
    const size_t index = static_cast<size_t>(Size >> 5);
    Bits[index] |= Word << offset;
    // At offset 0 nothing can spill, because NumBits is at most 32. EnsureCapacity has already
    // made the next word exist whenever a spill happens.
    if (offset != 0 && offset + NumBits > 32)
        Bits[index + 1] |= Word >> (32 - offset);
    Size += NumBits;
}

void TBitArray::AppendBits(uint32_t Value, int NumBits)
{
    if (NumBits <= 0)
        return;
    // More than 32 bits cannot come from one uint32_t, so NumBits is capped at 32.
    NumBits = std::min(NumBits, 32);
    // Most significant first: the reversed value puts the first bit lowest.
    AppendWord(reverse32(Value) >> (32 - NumBits), NumBits);
}

void TBitArray::AppendBitArray(const TBitArray& Other)
{
    // Other's whole words are copied 32 bits at a time. The last partial word is masked to its
    // rest bits, so bits stored past Other.Size are not carried over.
    EnsureCapacity(Size + Other.Size);
    const int fullWords = Other.Size / 32;
    for (int i = 0; i < fullWords; ++i)
        AppendWord(Other.Bits[static_cast<size_t>(i)], 32);
    const int rest = Other.Size & 31;
    if (rest != 0)
        AppendWord(Other.Bits[static_cast<size_t>(fullWords)] & ((1u << rest) - 1), rest);
}

void TBitArray::ToBytes(int BitOffset, TByteArray& Target, int Offset, int NumBytes) const
{
    // Bits are packed most significant first, so bit BitOffset + 8k becomes the top bit of byte k.
    // Positions at or past Size read as 0 and pad the last byte: bits 1, 0, 1 and then the end
    // give 0b10100000 = 160. Target needs Offset + NumBytes entries.
    for (int k = 0; k < NumBytes; ++k) {
        int value = 0;
        for (int j = 0; j < 8; ++j) {
            value <<= 1;
            const int bit = BitOffset + 8 * k + j;
            if (bit < Size && Get(bit))
                value |= 1;
        }
        Target[static_cast<size_t>(Offset + k)] = static_cast<uint8_t>(value);
    }
}

void TBitArray::XorOperation(const TBitArray& Other)
{
    // Arrays whose word vectors differ in length are left unchanged without any signal. The length
    // depends on how the array grew, not only on Size.
    if (Bits.size() != Other.Bits.size())
        return;
    for (size_t i = 0; i < Bits.size(); ++i)
        Bits[i] ^= Other.Bits[i];
}

void TBitArray::Clear()
{
    // One zeroed word is kept, so Bits stays non-empty and later OR-based appends start from clear
    // bits.
    Size = 0;
    Bits.assign(1, 0u);
}

// ---------------------------------------------------------------------------------------------
// Levels and versions

TErrorCorrectionLevel TErrorCorrectionLevel::FromLevel(TQRErrorLevels Level)
{
    // The level's ordinal is clamped to 0..3, so an out-of-range level takes the nearest end. The
    // indicator differs from the ordinal and is looked up in this table by ordinal.
    static constexpr int indicators[4] = {1, 0, 3, 2};
    const int ordinal = std::clamp(static_cast<int>(Level), 0, 3);
    return TErrorCorrectionLevel(indicators[ordinal], ordinal);
}

int TECBlocks::GetNumBlocks() const
{
    // This adds the block counts of every group. Version 5 at Q has groups of 2 and 2 blocks, so
    // the result is 4.
    int total = 0;
    for (const TECB& b : ECBlocks)
        total += b.Count;
    return total;
}

TVersion::TVersion(int Number, std::vector<int> Centers, std::array<TECBlocks, 4> Blocks)
    : VersionNumber(Number), AlignmentPatternCenters(std::move(Centers)), ECBlocks(std::move(Blocks))
{
    // The total is counted from level L's blocks. For version 5 that is 1 × (108 + 26) = 134, the
    // same as M's 2 × (43 + 24).
    const TECBlocks& l = ECBlocks[0];
    for (const TECB& b : l.ECBlocks)
        TotalCodewords += b.Count * (b.DataCodewords + l.ECCodewordsPerBlock);
}

namespace {

struct VersionRow {
    // Versions with fewer than seven centres leave the remaining slots zero, and buildVersions
    // drops those slots.
    int centers[7];
    // Per level L, M, Q, H: EC codewords per block, then (count, data codewords) of up to two groups.
    int levels[4][5];
};

// Error-correction characteristics and alignment pattern centres of the 40 versions.
constexpr VersionRow versionRows[40] = {
    {{0}, {{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}}},
    {{6, 18}, {{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}}},
    {{6, 22}, {{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}}},
    {{6, 26}, {{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}}},
    {{6, 30}, {{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}}},
    {{6, 34}, {{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}}},
    {{6, 22, 38}, {{20, 2, 78, 0, 0}, {18, 4, 31, 0, 0}, {18, 2, 14, 4, 15}, {26, 4, 13, 1, 14}}},
    {{6, 24, 42}, {{24, 2, 97, 0, 0}, {22, 2, 38, 2, 39}, {22, 4, 18, 2, 19}, {26, 4, 14, 2, 15}}},
    {{6, 26, 46}, {{30, 2, 116, 0, 0}, {22, 3, 36, 2, 37}, {20, 4, 16, 4, 17}, {24, 4, 12, 4, 13}}},
    {{6, 28, 50}, {{18, 2, 68, 2, 69}, {26, 4, 43, 1, 44}, {24, 6, 19, 2, 20}, {28, 6, 15, 2, 16}}},
    {{6, 30, 54}, {{20, 4, 81, 0, 0}, {30, 1, 50, 4, 51}, {28, 4, 22, 4, 23}, {24, 3, 12, 8, 13}}},
    {{6, 32, 58}, {{24, 2, 92, 2, 93}, {22, 6, 36, 2, 37}, {26, 4, 20, 6, 21}, {28, 7, 14, 4, 15}}},
    {{6, 34, 62}, {{26, 4, 107, 0, 0}, {22, 8, 37, 1, 38}, {24, 8, 20, 4, 21}, {22, 12, 11, 4, 12}}},
    {{6, 26, 46, 66}, {{30, 3, 115, 1, 116}, {24, 4, 40, 5, 41}, {20, 11, 16, 5, 17}, {24, 11, 12, 5, 13}}},
    {{6, 26, 48, 70}, {{22, 5, 87, 1, 88}, {24, 5, 41, 5, 42}, {30, 5, 24, 7, 25}, {24, 11, 12, 7, 13}}},
    {{6, 26, 50, 74}, {{24, 5, 98, 1, 99}, {28, 7, 45, 3, 46}, {24, 15, 19, 2, 20}, {30, 3, 15, 13, 16}}},
    {{6, 30, 54, 78}, {{28, 1, 107, 5, 108}, {28, 10, 46, 1, 47}, {28, 1, 22, 15, 23}, {28, 2, 14, 17, 15}}},
    {{6, 30, 56, 82}, {{30, 5, 120, 1, 121}, {26, 9, 43, 4, 44}, {28, 17, 22, 1, 23}, {28, 2, 14, 19, 15}}},
    {{6, 30, 58, 86}, {{28, 3, 113, 4, 114}, {26, 3, 44, 11, 45}, {26, 17, 21, 4, 22}, {26, 9, 13, 16, 14}}},
    {{6, 34, 62, 90}, {{28, 3, 107, 5, 108}, {26, 3, 41, 13, 42}, {30, 15, 24, 5, 25}, {28, 15, 15, 10, 16}}},
    {{6, 28, 50, 72, 94}, {{28, 4, 116, 4, 117}, {26, 17, 42, 0, 0}, {28, 17, 22, 6, 23}, {30, 19, 16, 6, 17}}},
    {{6, 26, 50, 74, 98}, {{28, 2, 111, 7, 112}, {28, 17, 46, 0, 0}, {30, 7, 24, 16, 25}, {24, 34, 13, 0, 0}}},
    {{6, 30, 54, 78, 102}, {{30, 4, 121, 5, 122}, {28, 4, 47, 14, 48}, {30, 11, 24, 14, 25}, {30, 16, 15, 14, 16}}},
    {{6, 28, 54, 80, 106}, {{30, 6, 117, 4, 118}, {28, 6, 45, 14, 46}, {30, 11, 24, 16, 25}, {30, 30, 16, 2, 17}}},
    {{6, 32, 58, 84, 110}, {{26, 8, 106, 4, 107}, {28, 8, 47, 13, 48}, {30, 7, 24, 22, 25}, {30, 22, 15, 13, 16}}},
    {{6, 30, 58, 86, 114}, {{28, 10, 114, 2, 115}, {28, 19, 46, 4, 47}, {28, 28, 22, 6, 23}, {30, 33, 16, 4, 17}}},
    {{6, 34, 62, 90, 118}, {{30, 8, 122, 4, 123}, {28, 22, 45, 3, 46}, {30, 8, 23, 26, 24}, {30, 12, 15, 28, 16}}},
    {{6, 26, 50, 74, 98, 122},
     {{30, 3, 117, 10, 118}, {28, 3, 45, 23, 46}, {30, 4, 24, 31, 25}, {30, 11, 15, 31, 16}}},
    {{6, 30, 54, 78, 102, 126},
     {{30, 7, 116, 7, 117}, {28, 21, 45, 7, 46}, {30, 1, 23, 37, 24}, {30, 19, 15, 26, 16}}},
    {{6, 26, 52, 78, 104, 130},
     {{30, 5, 115, 10, 116}, {28, 19, 47, 10, 48}, {30, 15, 24, 25, 25}, {30, 23, 15, 25, 16}}},
    {{6, 30, 56, 82, 108, 134},
     {{30, 13, 115, 3, 116}, {28, 2, 46, 29, 47}, {30, 42, 24, 1, 25}, {30, 23, 15, 28, 16}}},
    {{6, 34, 60, 86, 112, 138},
     {{30, 17, 115, 0, 0}, {28, 10, 46, 23, 47}, {30, 10, 24, 35, 25}, {30, 19, 15, 35, 16}}},
    {{6, 30, 58, 86, 114, 142},
     {{30, 17, 115, 1, 116}, {28, 14, 46, 21, 47}, {30, 29, 24, 19, 25}, {30, 11, 15, 46, 16}}},
    {{6, 34, 62, 90, 118, 146},
     {{30, 13, 115, 6, 116}, {28, 14, 46, 23, 47}, {30, 44, 24, 7, 25}, {30, 59, 16, 1, 17}}},
    {{6, 30, 54, 78, 102, 126, 150},
     {{30, 12, 121, 7, 122}, {28, 12, 47, 26, 48}, {30, 39, 24, 14, 25}, {30, 22, 15, 41, 16}}},
    {{6, 24, 50, 76, 102, 128, 154},
     {{30, 6, 121, 14, 122}, {28, 6, 47, 34, 48}, {30, 46, 24, 10, 25}, {30, 2, 15, 64, 16}}},
    {{6, 28, 54, 80, 106, 132, 158},
     {{30, 17, 122, 4, 123}, {28, 29, 46, 14, 47}, {30, 49, 24, 10, 25}, {30, 24, 15, 46, 16}}},
    {{6, 32, 58, 84, 110, 136, 162},
     {{30, 4, 122, 18, 123}, {28, 13, 46, 32, 47}, {30, 48, 24, 14, 25}, {30, 42, 15, 32, 16}}},
    {{6, 26, 54, 82, 110, 138, 166},
     {{30, 20, 117, 4, 118}, {28, 40, 47, 7, 48}, {30, 43, 24, 22, 25}, {30, 10, 15, 67, 16}}},
    {{6, 30, 58, 86, 114, 142, 170},
     {{30, 19, 118, 6, 119}, {28, 18, 47, 31, 48}, {30, 34, 24, 34, 25}, {30, 20, 15, 61, 16}}},
};

std::vector<TVersion> buildVersions()
{
    std::vector<TVersion> versions;
    versions.reserve(40);
    // Row v becomes version v + 1, so versionRows[0] is version 1 and has no alignment centres.
    for (int v = 0; v < 40; ++v) {
        const VersionRow& row = versionRows[v];
        std::vector<int> centers;
        // Zero entries only fill out the fixed-size row and are not centres.
        for (int c : row.centers)
            if (c != 0)
                centers.push_back(c);
        std::array<TECBlocks, 4> blocks;
        for (size_t l = 0; l < 4; ++l) {
            const int* e = row.levels[l];
            // The first group always exists. The second is added only when its block count e[3] is
            // non-zero: version 5 at L gets one group, and at Q it gets two.
            TECBArray groups{{e[1], e[2]}};
            if (e[3] != 0)
                groups.push_back({e[3], e[4]});
            blocks[l] = TECBlocks(e[0], std::move(groups));
        }
        versions.emplace_back(v + 1, std::move(centers), std::move(blocks));
    }
    return versions;
}

// Built once, thread-safe, never changed: every encoding reads the same table.
const std::vector<TVersion>& allVersions()
{
    static const std::vector<TVersion> versions = buildVersions();
    return versions;
}

} // namespace

const TVersion* TVersion::GetVersionForNumber(int N)
{
    if (N < 1 || N > 40)
        return nullptr;
    // Numbers outside 1..40 give nullptr. Otherwise version N sits at index N − 1.
    return &allVersions()[static_cast<size_t>(N - 1)];
}

const TVersion* TVersion::ChooseVersion(int NumInputBits, const TErrorCorrectionLevel& Level)
{
    // Input bits are rounded up to whole bytes, so 100 bits need 13 codewords.
    const int numBytes = (NumInputBits + 7) / 8;
    // Versions are tried in ascending order, so the smallest one whose data capacity at Level
    // holds the input wins. nullptr means even version 40 is too small.
    for (const TVersion& v : allVersions()) {
        const int capacity = v.GetTotalCodewords() - v.GetECBlocksForLevel(Level).GetTotalECCodewords();
        if (capacity >= numBytes)
            return &v;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// GF(256)

TGenericGF::TGenericGF()
{
    int x = 1;
    for (size_t i = 0; i < 256; ++i) {
        // Entry i is the generator raised to i: x doubles each step, and once it reaches 256 it is
        // reduced by XOR with FPrimitive and masked back to 8 bits.
        FExpTable[i] = x;
        x *= 2;
        if (x >= 256)
            x = (x ^ FPrimitive) & 0xFF;
    }
    // Only the first 255 powers are logged, so every non-zero element gets a logarithm in 0..254.
    // Entry 0 is left as it is, because zero has no logarithm.
    for (int i = 0; i < 255; ++i)
        FLogTable[static_cast<size_t>(FExpTable[static_cast<size_t>(i)])] = i;
}

const TGenericGF& TGenericGF::CreateQRCodeField256()
{
    static const TGenericGF field;
    return field;
}

int TGenericGF::Inverse(int A) const
{
    // Zero has no inverse and maps to 0. For any other A the inverse is the power FSize − 1 − log
    // A, with exponents counted modulo FSize − 1 as in Multiply.
    if (A == 0)
        return 0;
    return FExpTable[static_cast<size_t>(FSize - FLogTable[static_cast<size_t>(A)] - 1)];
}

int TGenericGF::Multiply(int A, int B) const
{
    // A zero factor gives 0 without a table lookup, since its logarithm does not exist. Otherwise
    // the logarithms are added and reduced modulo FSize − 1.
    if (A == 0 || B == 0)
        return 0;
    return FExpTable[static_cast<size_t>((FLogTable[static_cast<size_t>(A)] + FLogTable[static_cast<size_t>(B)]) %
                                         (FSize - 1))];
}

// ---------------------------------------------------------------------------------------------
// Polynomials

TGenericGFPoly::TGenericGFPoly(const TGenericGF& Field, std::vector<int> Coefficients) : FField(&Field)
{
    // Coefficients are stored from the highest degree down. Leading zeros are stripped but one
    // entry is always kept: {0, 0, 3, 1} becomes {3, 1}, while an empty or all-zero input becomes
    // {0}, the zero polynomial.
    if (Coefficients.empty())
        Coefficients.push_back(0);
    size_t first = 0;
    while (first + 1 < Coefficients.size() && Coefficients[first] == 0)
        ++first;
    if (Coefficients[first] == 0)
        FCoefficients = {0};
    else
        FCoefficients.assign(Coefficients.begin() + static_cast<std::ptrdiff_t>(first), Coefficients.end());
}

TGenericGFPoly TGenericGFPoly::BuildMonomial(const TGenericGF& Field, int Degree, int Coefficient)
{
    if (Coefficient == 0 || Degree < 0)
        return Zero(Field);
    // The coefficient goes first and is followed by Degree zeros: degree 2 with coefficient 5
    // gives {5, 0, 0}.
    std::vector<int> c(static_cast<size_t>(Degree) + 1, 0);
    c[0] = Coefficient;
    return TGenericGFPoly(Field, std::move(c));
}

int TGenericGFPoly::GetCoefficient(int Degree) const
{
    // The degree is turned into an index counted from the front. Degrees outside 0..GetDegree()
    // read as 0, so callers may ask for any degree.
    const int index = GetDegree() - Degree;
    if (index < 0 || index > GetDegree())
        return 0;
    return FCoefficients[static_cast<size_t>(index)];
}

TGenericGFPoly TGenericGFPoly::AddOrSubtract(const TGenericGFPoly& Other) const
{
    if (IsZero())
        return Other;
    if (Other.IsZero())
        return *this;
    const std::vector<int>& longer = FCoefficients.size() >= Other.FCoefficients.size() ? FCoefficients
                                                                                          : Other.FCoefficients;
    const std::vector<int>& shorter = FCoefficients.size() >= Other.FCoefficients.size() ? Other.FCoefficients
                                                                                           : FCoefficients;
    std::vector<int> sum(longer);
    // The shorter vector is aligned to the low-degree end by the length difference. Top terms that
    // cancel are stripped again by the constructor.
    const size_t diff = longer.size() - shorter.size();
    for (size_t i = 0; i < shorter.size(); ++i)
        sum[diff + i] = TGenericGF::AddOrSubtract(shorter[i], longer[diff + i]);
    return TGenericGFPoly(*FField, std::move(sum));
}

TGenericGFPoly TGenericGFPoly::Multiply(const TGenericGFPoly& Other) const
{
    if (IsZero() || Other.IsZero())
        return Zero(*FField);
    // Both vectors are indexed from their top term, so the product of entries i and j belongs at i
    // + j. The m + n − 1 slots hold every such sum, and the terms are added by XOR.
    std::vector<int> product(FCoefficients.size() + Other.FCoefficients.size() - 1, 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i)
        for (size_t j = 0; j < Other.FCoefficients.size(); ++j)
            product[i + j] ^= FField->Multiply(FCoefficients[i], Other.FCoefficients[j]);
    return TGenericGFPoly(*FField, std::move(product));
}

TGenericGFPoly TGenericGFPoly::MultiplyByMonomial(int Degree, int Coefficient) const
{
    if (Coefficient == 0 || Degree < 0)
        return Zero(*FField);
    // Multiplying by x^Degree appends Degree zero coefficients at the low end while each existing
    // coefficient is scaled.
    std::vector<int> product(FCoefficients.size() + static_cast<size_t>(Degree), 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i)
        product[i] = FField->Multiply(FCoefficients[i], Coefficient);
    return TGenericGFPoly(*FField, std::move(product));
}

std::array<TGenericGFPoly, 2> TGenericGFPoly::Divide(const TGenericGFPoly& Other) const
{
    // A zero divisor returns quotient 0 and remainder *this instead of failing.
    if (Other.IsZero())
        return {Zero(*FField), *this};
    TGenericGFPoly quotient = Zero(*FField);
    TGenericGFPoly remainder = *this;
    const int inverseLead = FField->Inverse(Other.GetCoefficient(Other.GetDegree()));
    // Each step cancels the remainder's leading term with the divisor, scaled by that term over
    // the divisor's lead and shifted by the degree difference. The loop stops once the remainder
    // is zero or of lower degree than Other.
    while (remainder.GetDegree() >= Other.GetDegree() && !remainder.IsZero()) {
        const int degreeDifference = remainder.GetDegree() - Other.GetDegree();
        const int scale = FField->Multiply(remainder.GetCoefficient(remainder.GetDegree()), inverseLead);
        quotient = quotient.AddOrSubtract(BuildMonomial(*FField, degreeDifference, scale));
        remainder = remainder.AddOrSubtract(Other.MultiplyByMonomial(degreeDifference, scale));
    }
    return {quotient, remainder};
}

// ---------------------------------------------------------------------------------------------
// Reed-Solomon

TReedSolomonEncoder::TReedSolomonEncoder(const TGenericGF& Field) : FField(&Field)
{
    // The degree-0 generator 1 is cached first, so BuildGenerator can always extend from back().
    FCachedGenerators.push_back(TGenericGFPoly::One(Field));
}

const TGenericGFPoly& TReedSolomonEncoder::BuildGenerator(int Degree)
{
    while (static_cast<int>(FCachedGenerators.size()) <= Degree) {
        const int d = static_cast<int>(FCachedGenerators.size());
        // Degree d multiplies the previous generator by x plus the power d − 1 +
        // GetGeneratorBase(), with coefficients {1, power}.
        const TGenericGFPoly factor(*FField, {1, FField->Exp(d - 1 + FField->GetGeneratorBase())});
        FCachedGenerators.push_back(FCachedGenerators.back().Multiply(factor));
    }
    // The reference points into the cache vector, so a later call for a higher degree may
    // reallocate it and leave an earlier reference dangling.
    return FCachedGenerators[static_cast<size_t>(Degree)];
}

void TReedSolomonEncoder::Encode(std::vector<int>& ToEncode, int ECBytes)
{
    // ToEncode holds the data followed by ECBytes slots, which are overwritten with the check
    // codewords. Nothing happens when there are no check bytes or no data.
    const int dataBytes = static_cast<int>(ToEncode.size()) - ECBytes;
    if (ECBytes <= 0 || dataBytes <= 0)
        return;
    const std::vector<int>& generator = BuildGenerator(ECBytes).GetCoefficients();
    // The remainder of data × x^ECBytes divided by the monic generator, by long division in place:
    // the same coefficients the polynomial division gives, without a polynomial per step. Logarithms
    // of the generator and a doubled exponent table spare the modulo in the inner loop.
    std::array<int, 512> exp2;
    // Index i holds the power i mod 255. Two logarithms of at most 254 each sum to at most 508, so
    // that sum indexes this table directly.
    for (size_t i = 0; i < exp2.size(); ++i)
        exp2[i] = FField->Exp(static_cast<int>(i % 255));
    // −1 marks a zero coefficient of the generator. Index 0 is skipped because the leading
    // coefficient of a monic generator is 1, and that term is eliminated implicitly.
    std::vector<int> logGenerator(static_cast<size_t>(ECBytes) + 1, -1);
    for (int j = 1; j <= ECBytes; ++j)
        if (generator[static_cast<size_t>(j)] != 0)
            logGenerator[static_cast<size_t>(j)] = FField->Log(generator[static_cast<size_t>(j)]);
    std::vector<int> rem(ToEncode.begin(), ToEncode.begin() + dataBytes);
    rem.resize(static_cast<size_t>(dataBytes + ECBytes), 0);
    // rem[i] is not cleared after its lead is used, since only the last ECBytes entries are read.
    // With 19 data bytes and 7 check bytes, rem has 26 entries and the last 7 are copied out.
    for (int i = 0; i < dataBytes; ++i) {
        const int lead = rem[static_cast<size_t>(i)];
        if (lead == 0)
            continue;
        const int logLead = FField->Log(lead);
        for (int j = 1; j <= ECBytes; ++j) {
            const int lg = logGenerator[static_cast<size_t>(j)];
            if (lg >= 0)
                rem[static_cast<size_t>(i + j)] ^= exp2[static_cast<size_t>(logLead + lg)];
        }
    }
    // The remainder's tail becomes the check codewords that follow the unchanged data.
    for (int j = 0; j < ECBytes; ++j)
        ToEncode[static_cast<size_t>(dataBytes + j)] = rem[static_cast<size_t>(dataBytes + j)];
}

} // namespace qrcode
