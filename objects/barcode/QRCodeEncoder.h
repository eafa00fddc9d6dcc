#pragma once

// QR Code (model 2, versions 1 to 40, levels L, M, Q and H): the bit stream, the error correction,
// the module matrix with its masks, and the facade the report symbols use. Nothing here draws and
// nothing raises: every failure ends in an empty matrix.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Published through the QR symbol; the ordinals are stored in report files.
enum TQRCodeEncoding : int {
    qrAuto,
    qrNumeric,
    qrAlphanumeric,
    qrISO88591,
    qrUTF8NoBOM,
    qrUTF8BOM,
    qrShift_JIS
};

enum TQRErrorLevels { ecL, ecM, ecQ, ecH };

// Indexed first by column, then by row; 1 (true) is a dark module.
using T2DBooleanArray = std::vector<std::vector<uint8_t>>;

namespace qrcode {

using TByteArray = std::vector<uint8_t>;

// A sequence of bits that only grows at its end; bit i lives in word i / 32 at bit i % 32.
class TBitArray {
public:
    TBitArray();
    explicit TBitArray(int Size);

    int GetSize() const { return Size; }
    int GetSizeInBytes() const { return (Size + 7) / 8; }
    bool Get(int I) const { return ((Bits[I >> 5] >> (I & 31)) & 1u) != 0; }
    void SetBit(int Index);
    void AppendBit(bool Bit);
    // The low NumBits bits of Value, most significant first (0 to 32 bits).
    void AppendBits(uint32_t Value, int NumBits);
    void AppendBitArray(const TBitArray& Other);
    // Byte k takes the eight bits from BitOffset + 8k, the first of them as its most significant bit.
    void ToBytes(int BitOffset, TByteArray& Target, int Offset, int NumBytes) const;
    // Word by word, and only when both arrays have the same number of words.
    void XorOperation(const TBitArray& Other);
    void EnsureCapacity(int Size);
    void Clear();

    std::vector<uint32_t> Bits;
    int Size = 0;

private:
    void AppendWord(uint32_t Word, int NumBits);
};

class TErrorCorrectionLevel {
public:
    TErrorCorrectionLevel() = default;
    TErrorCorrectionLevel(int Bits, int Ordinal) : FBits(Bits), FOrdinal(Ordinal) {}
    static TErrorCorrectionLevel FromLevel(TQRErrorLevels Level);

    // Copies the indicator only, which is all the format information needs.
    void Assign(const TErrorCorrectionLevel& Source) { FBits = Source.FBits; }

    int FBits = 0;     // the 2-bit indicator: L 1, M 0, Q 3, H 2
    int FOrdinal = 0;  // 0 to 3 for L, M, Q, H
};

struct TECB {
    int Count = 0;
    int DataCodewords = 0;
    int GetCount() const { return Count; }
    int GetDataCodewords() const { return DataCodewords; }
};

using TECBArray = std::vector<TECB>;

class TECBlocks {
public:
    TECBlocks() = default;
    TECBlocks(int ECCodewordsPerBlock, TECBArray Blocks)
        : ECCodewordsPerBlock(ECCodewordsPerBlock), ECBlocks(std::move(Blocks)) {}
    int GetECCodewordsPerBlock() const { return ECCodewordsPerBlock; }
    int GetNumBlocks() const;
    int GetTotalECCodewords() const { return ECCodewordsPerBlock * GetNumBlocks(); }
    const TECBArray& GetECBlocks() const { return ECBlocks; }

    int ECCodewordsPerBlock = 0;
    TECBArray ECBlocks;
};

// One of the 40 versions. The table is built once and shared; versions are never freed by callers.
class TVersion {
public:
    TVersion(int Number, std::vector<int> Centers, std::array<TECBlocks, 4> Blocks);

    // Nil outside 1 to 40.
    static const TVersion* GetVersionForNumber(int N);
    // The first version whose data capacity at the level holds NumInputBits; nil when none does.
    static const TVersion* ChooseVersion(int NumInputBits, const TErrorCorrectionLevel& Level);

    int GetVersionNumber() const { return VersionNumber; }
    int GetTotalCodewords() const { return TotalCodewords; }
    const TECBlocks& GetECBlocksForLevel(const TErrorCorrectionLevel& Level) const
    {
        return ECBlocks[static_cast<size_t>(Level.FOrdinal)];
    }
    int GetDimensionForVersion() const { return 17 + 4 * VersionNumber; }
    const std::vector<int>& GetAlignmentPatternCenters() const { return AlignmentPatternCenters; }

    int VersionNumber = 0;
    std::vector<int> AlignmentPatternCenters;
    std::array<TECBlocks, 4> ECBlocks;
    int TotalCodewords = 0;
};

// GF(256) with the primitive polynomial 0x11D and generator base 0. Its tables are built once.
class TGenericGF {
public:
    static const TGenericGF& CreateQRCodeField256();

    static int AddOrSubtract(int A, int B) { return A ^ B; }
    int Exp(int A) const { return FExpTable[static_cast<size_t>(A)]; }
    int Log(int A) const { return FLogTable[static_cast<size_t>(A)]; }
    int Inverse(int A) const;
    int Multiply(int A, int B) const;
    int GetSize() const { return FSize; }
    int GetGeneratorBase() const { return FGeneratorBase; }

    const int FSize = 256;
    const int FPrimitive = 0x11D;
    const int FGeneratorBase = 0;

private:
    TGenericGF();
    std::array<int, 256> FExpTable{};
    std::array<int, 256> FLogTable{};
};

// A polynomial over the field, highest degree first, without leading zeros (zero is the single 0).
class TGenericGFPoly {
public:
    TGenericGFPoly(const TGenericGF& Field, std::vector<int> Coefficients);
    static TGenericGFPoly BuildMonomial(const TGenericGF& Field, int Degree, int Coefficient);
    static TGenericGFPoly Zero(const TGenericGF& Field) { return TGenericGFPoly(Field, {0}); }
    static TGenericGFPoly One(const TGenericGF& Field) { return TGenericGFPoly(Field, {1}); }

    const std::vector<int>& GetCoefficients() const { return FCoefficients; }
    int GetDegree() const { return static_cast<int>(FCoefficients.size()) - 1; }
    bool IsZero() const { return FCoefficients[0] == 0; }
    int GetCoefficient(int Degree) const;
    TGenericGFPoly AddOrSubtract(const TGenericGFPoly& Other) const;
    TGenericGFPoly Multiply(const TGenericGFPoly& Other) const;
    TGenericGFPoly MultiplyByMonomial(int Degree, int Coefficient) const;
    // Quotient and remainder; a zero divisor gives zero and the dividend.
    std::array<TGenericGFPoly, 2> Divide(const TGenericGFPoly& Other) const;

private:
    const TGenericGF* FField;
    std::vector<int> FCoefficients;
};

class TReedSolomonEncoder {
public:
    explicit TReedSolomonEncoder(const TGenericGF& Field);
    // ToEncode holds the data followed by ECBytes free places, which receive the remainder.
    void Encode(std::vector<int>& ToEncode, int ECBytes);
    const TGenericGFPoly& BuildGenerator(int Degree);

private:
    const TGenericGF* FField;
    std::vector<TGenericGFPoly> FCachedGenerators;
};

struct TBlockPair {
    TByteArray FDataBytes;
    TByteArray FErrorCorrectionBytes;
};

enum TMode {
    qmTerminator,
    qmNumeric,
    qmAlphanumeric,
    qmStructuredAppend,
    qmByte,
    qmECI,
    qmKanji,
    qmFNC1FirstPosition,
    qmFNC1SecondPosition,
    qmHanzi
};

int GetModeBits(TMode Mode);
// Width of the character count for the version (1 to 9, 10 to 26, 27 to 40).
int GetModeCharacterCountBits(TMode Mode, int VersionNumber);

// Cells: 0 light, 1 dark, 255 not yet set; the cell at column X, row Y is Bytes[Y][X].
class TByteMatrix {
public:
    TByteMatrix(int Width, int Height);
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    // 255 comes back as -1.
    int Get(int X, int Y) const
    {
        const uint8_t v = Bytes[static_cast<size_t>(Y)][static_cast<size_t>(X)];
        return v == 255 ? -1 : v;
    }
    void SetBoolean(int X, int Y, bool Value) { Bytes[static_cast<size_t>(Y)][static_cast<size_t>(X)] = Value ? 1 : 0; }
    void SetInteger(int X, int Y, int Value)
    {
        Bytes[static_cast<size_t>(Y)][static_cast<size_t>(X)] = static_cast<uint8_t>(Value & 0xFF);
    }
    void Clear(uint8_t Value);
    const std::vector<TByteArray>& GetArray() const { return Bytes; }

    std::vector<TByteArray> Bytes;
    int FWidth = 0;
    int FHeight = 0;
};

class TMaskUtil {
public:
    // Whether the data module at column X, row Y is inverted under the mask.
    static bool GetDataMaskBit(int MaskPattern, int X, int Y);
};

class TMatrixUtil {
public:
    void BuildMatrix(const TBitArray& DataBits, const TErrorCorrectionLevel& Level, int Version, int MaskPattern,
                     TByteMatrix& Matrix);

    void ClearMatrix(TByteMatrix& Matrix);
    void EmbedBasicPatterns(int Version, TByteMatrix& Matrix);
    void EmbedTypeInfo(const TErrorCorrectionLevel& Level, int MaskPattern, TByteMatrix& Matrix);
    void MaybeEmbedVersionInfo(int Version, TByteMatrix& Matrix);
    // Mask -1 places the bits unmasked.
    void EmbedDataBits(const TBitArray& DataBits, int MaskPattern, TByteMatrix& Matrix);
    void MakeTypeInfoBits(const TErrorCorrectionLevel& Level, int MaskPattern, TBitArray& Bits);
    void MakeVersionInfoBits(int Version, TBitArray& Bits);

    static int FindMSBSet(uint32_t Value);
    static int CalculateBCHCode(uint32_t Value, uint32_t Poly);
    static bool IsEmpty(int Value) { return Value == -1; }

    bool FMatrixUtilError = false;

private:
    void EmbedTimingPatterns(TByteMatrix& Matrix);
    void EmbedDarkDotAtLeftBottomCorner(TByteMatrix& Matrix);
    void EmbedHorizontalSeparationPattern(int XStart, int YStart, TByteMatrix& Matrix);
    void EmbedVerticalSeparationPattern(int XStart, int YStart, TByteMatrix& Matrix);
    void EmbedPositionAdjustmentPattern(int XStart, int YStart, TByteMatrix& Matrix);
    void EmbedPositionDetectionPattern(int XStart, int YStart, TByteMatrix& Matrix);
    void EmbedPositionDetectionPatternsAndSeparators(TByteMatrix& Matrix);
    void MaybeEmbedPositionAdjustmentPatterns(int Version, TByteMatrix& Matrix);
};

// The result of one encoding.
class TQRCode {
public:
    void SetMatrix(std::unique_ptr<TByteMatrix> Matrix) { FMatrix = std::move(Matrix); }

    TMode FMode = qmTerminator;
    std::optional<TErrorCorrectionLevel> FECLevel;
    int FVersion = -1;
    int FMaskPattern = -1;
    std::unique_ptr<TByteMatrix> FMatrix;
};

// The penalty rules, each over the whole matrix.
int ApplyMaskPenaltyRule1(const TByteMatrix& Matrix);
int ApplyMaskPenaltyRule2(const TByteMatrix& Matrix);
int ApplyMaskPenaltyRule3(const TByteMatrix& Matrix);
int ApplyMaskPenaltyRule4(const TByteMatrix& Matrix);

// ECI numbers and code pages; an ECI without a code page gives 0, a code page without an ECI gives 3.
int CodePageFromECI(int ECI);
int ECIFromCodePage(int CodePage);

class TEncoder {
public:
    void SetCodepage(int CodePage) { FCodepage = CodePage; }

    // Encoding holds a TQRCodeEncoding; mode choice may settle qrAuto on a byte encoding.
    void Encode(const QString& Content, int Encoding, const TErrorCorrectionLevel& Level, TQRCode& QRCode);

    TMode ChooseMode(const QString& Content, int& Encoding);
    QString FilterContent(const QString& Content, TMode Mode, int Encoding);
    void AppendBytes(const QString& Content, TMode Mode, TBitArray& Bits, int Encoding);
    void AppendNumericBytes(const QString& Content, TBitArray& Bits);
    void AppendAlphanumericBytes(const QString& Content, TBitArray& Bits);
    void Append8BitBytes(const QString& Content, TBitArray& Bits, int Encoding);
    void AppendECIBytes(const QString& Content, TBitArray& Bits);
    void AppendKanjiBytes(const QString& Content, TBitArray& Bits);
    void AppendModeInfo(TMode Mode, TBitArray& Bits);
    void AppendLengthInfo(int NumLetters, int Version, TMode Mode, TBitArray& Bits);
    void TerminateBits(int NumDataBytes, TBitArray& Bits);

    void GetNumDataBytesAndNumECBytesForBlockID(int NumTotalBytes, int NumDataBytes, int NumRSBlocks, int BlockID,
                                                int& NumDataBytesInBlock, int& NumECBytesInBlock);
    static TByteArray GenerateECBytes(const TByteArray& DataBytes, int NumECBytes);
    TBitArray InterleaveWithECBytes(const TBitArray& Bits, int NumTotalBytes, int NumDataBytes, int NumRSBlocks);

    int ChooseMaskPattern(const TBitArray& Bits, const TErrorCorrectionLevel& Level, int Version,
                          TByteMatrix& Matrix);
    static int CalculateMaskPenalty(const TByteMatrix& Matrix);

    static int GetAlphanumericCode(int Code);
    // Position of the first "&ECI" marker ("&ECI", two characters, ";"), -1 when there is none.
    static int PosECI(const QString& Content);
    static bool IsContainECI(const QString& Content) { return PosECI(Content) >= 0; }
    static bool IsStartWithECI(const QString& Content) { return PosECI(Content) == 0; }

    bool FEncoderError = false;
    int FCodepage = 0;
    int FCodeVersion = 0;

private:
    void AppendEciFragment(const QString& Fragment, int ECI, TBitArray& Bits);
    void WriteECISegments(const QString& Content, TBitArray& Bits);
};

// The byte stream of an ECI fragment or a Kanji text in a numbered code page; false when the
// text cannot be converted.
bool ConvertToCodePage(const QString& Text, int CodePage, QByteArray& Bytes);

} // namespace qrcode

// Runs one encoding; the result is empty when the data cannot be encoded.
T2DBooleanArray GenerateQRCode(const QString& Data, TQRCodeEncoding Encoding,
                               const qrcode::TErrorCorrectionLevel& Level, int CodePage);

// Keeps the data and the settings and regenerates the symbol whenever one of them changes.
class TQRCodeEncoder {
public:
    TQRCodeEncoder();

    void SetData(const QString& Value);
    void SetEncoding(TQRCodeEncoding Value);
    void SetErrorLevels(TQRErrorLevels Value);
    void SetCodePage(int Value);
    // Values outside 0 to 100 are ignored.
    void SetQuietZone(int Value);
    void Update();

    // Row and column count from the top left corner of the quiet zone.
    bool GetIsBlack(int Row, int Column) const
    {
        const int row = Row - FQuietZone;
        const int column = Column - FQuietZone;
        if (row < 0 || column < 0 || row >= FRows - 2 * FQuietZone || column >= FColumns - 2 * FQuietZone)
            return false;
        return FElements[static_cast<size_t>(column)][static_cast<size_t>(row)] != 0;
    }

    const QString& Data() const { return FData; }

    QString FData;
    TQRCodeEncoding FEncoding = qrAuto;
    TQRErrorLevels FErrorLevels = ecL;
    int FCodePage = 0;
    int FQuietZone = 4;
    qrcode::TErrorCorrectionLevel FLevel;
    T2DBooleanArray FElements;
    int FRows = 0;
    int FColumns = 0;
};
