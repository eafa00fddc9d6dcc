// The QR encoder: mode choice, the bit stream, version choice, the block stage, mask choice, and
// the facade the report symbols use.

#include "objects/barcode/QRCodeEncoder.h"

#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace qrcode {

// ---------------------------------------------------------------------------------------------
// Modes

int GetModeBits(TMode Mode)
{
    static constexpr int bits[] = {0, 1, 2, 3, 4, 7, 8, 5, 9, 13};
    return bits[Mode];
}

int GetModeCharacterCountBits(TMode Mode, int VersionNumber)
{
    static constexpr int widths[][3] = {
        {0, 0, 0}, {10, 12, 14}, {9, 11, 13}, {0, 0, 0}, {8, 16, 16},
        {0, 0, 0}, {8, 10, 12},  {0, 0, 0},  {0, 0, 0}, {8, 10, 12},
    };
    // Versions 1 to 9 use column 0, 10 to 26 column 1, and 27 to 40 column 2; for example, version
    // 12 picks column 1.
    const int offset = VersionNumber <= 9 ? 0 : VersionNumber <= 26 ? 1 : 2;
    return widths[Mode][offset];
}

// ---------------------------------------------------------------------------------------------
// ECI numbers and code pages

namespace {

// Pairs an ECI designator with the code page that rtl::stringToCodePage converts to.
struct EciRow {
    int eci;
    int codePage;
};

// ECI 25 is UTF-16 big-endian, as the decoders read it.
constexpr EciRow eciTable[] = {
    {3, 28591},  {4, 28592},  {5, 28593},  {6, 28594},  {7, 28595},  {8, 28596},  {9, 28597},
    {10, 28598}, {11, 28599}, {12, 28600}, {13, 874},   {15, 28603}, {16, 28604}, {17, 28605},
    {18, 28606}, {20, 932},   {21, 1250},  {22, 1251},  {23, 1252},  {24, 1256},  {25, 1201},
    {26, 65001}, {27, 20127}, {28, 950},   {29, 936},   {30, 949},
};

} // namespace

int CodePageFromECI(int ECI)
{
    // This is a linear search over a short table; a designator that is absent from it, such as 14
    // or 19, falls through to 0.
    for (const EciRow& row : eciTable)
        if (row.eci == ECI)
            return row.codePage;
    return 0;
}

// This is the reverse of CodePageFromECI, with two additions: code page 1200 maps to 25, and any
// code page not in the table maps to ECI 3, including 0 when no code page is set.
int ECIFromCodePage(int CodePage)
{
    if (CodePage == 1200)
        return 25;  // little-endian text is written big-endian under the same ECI
    for (const EciRow& row : eciTable)
        if (row.codePage == CodePage)
            return row.eci;
    return 3;
}

bool ConvertToCodePage(const QString& Text, int CodePage, QByteArray& Bytes)
{
    // A failed conversion is reported as false with empty Bytes, so callers only need to test the
    // result; other exception types are not caught here.
    try {
        Bytes = rtl::stringToCodePage(Text, CodePage);
        return true;
    } catch (const rtl::Exception&) {
        Bytes.clear();
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Mode choice and filtering

int TEncoder::GetAlphanumericCode(int Code)
{
    // The table is indexed by character code below 96 and gives the value in the 45-character
    // alphanumeric set, or -1. For example, '0' (48) gives 0, 'A' (65) gives 10 and space (32)
    // gives 36, while lowercase letters fall outside the range and give -1.
    static constexpr int table[96] = {
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        36, -1, -1, -1, 37, 38, -1, -1, -1, -1, 39, 40, -1, 41, 42, 43,
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  44, -1, -1, -1, -1, -1,
        -1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, -1, -1, -1, -1, -1,
    };
    if (Code < 0 || Code >= 96)
        return -1;
    return table[Code];
}

// Returns the start index of the first complete seven-character marker, or -1. In "ab&ECI26;x" the
// ';' at index 8 closes "&ECI" starting at index 2, so the result is 2. The scan starts at index 6
// so that a marker at position 0 is still found, and any text shorter than seven characters
// returns -1.
int TEncoder::PosECI(const QString& Content)
{
    // A marker is "&ECI", two characters and ";": find the first ";" that closes one.
    for (qsizetype i = 6; i < Content.size(); ++i) {
        if (Content[i] == u';' && QStringView(Content).sliced(i - 6, 4) == u"&ECI")
            return static_cast<int>(i - 6);
    }
    return -1;
}

// Encoding is both input and output. An explicit encoding fixes the mode directly, and in
// automatic mode the chosen byte encoding is written back so that FilterContent and
// Append8BitBytes see the same value.
TMode TEncoder::ChooseMode(const QString& Content, int& Encoding)
{
    switch (Encoding) {
    case qrAuto: break;
    case qrNumeric: return qmNumeric;
    case qrAlphanumeric: return qmAlphanumeric;
    case qrISO88591:
    case qrUTF8NoBOM:
    case qrUTF8BOM: return qmByte;
    case qrShift_JIS: return qmKanji;
    default: return qmTerminator;  // not an encoding: AppendBytes refuses it
    }

    // A marker in the text or a preset code page forces ECI segments, even when the text would fit
    // a denser mode.
    if (IsContainECI(Content) || FCodepage != 0)
        return qmECI;
    if (!Content.isEmpty()) {
        // Digits are tested before the alphanumeric set because they are a subset of it and the
        // numeric mode packs them more densely. For example, "123" is numeric, "HELLO 12" is
        // alphanumeric, and "hello" falls to byte mode.
        const bool digits = std::all_of(Content.begin(), Content.end(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits)
            return qmNumeric;
        const bool alphanumeric = std::all_of(Content.begin(), Content.end(),
                                              [](QChar c) { return GetAlphanumericCode(c.unicode()) >= 0; });
        if (alphanumeric)
            return qmAlphanumeric;
        const bool latin1 = std::all_of(Content.begin(), Content.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (latin1) {
            Encoding = qrISO88591;
            return qmByte;
        }
    }
    // Empty content, and content with any character above 0xFF, is written as UTF-8 without a BOM.
    Encoding = qrUTF8NoBOM;
    return qmByte;
}

// Characters that the chosen mode cannot carry are dropped rather than reported. For example, a
// forced numeric mode turns "12a3" into "123". ECI and Kanji text passes through unchanged because
// their writers flag unconvertible input themselves.
QString TEncoder::FilterContent(const QString& Content, TMode Mode, int Encoding)
{
    if (Mode == qmECI || Mode == qmKanji)
        return Content;
    QString filtered;
    filtered.reserve(Content.size());
    for (QChar c : Content) {
        bool keep = false;
        switch (Mode) {
        case qmNumeric: keep = c >= u'0' && c <= u'9'; break;
        case qmAlphanumeric: keep = GetAlphanumericCode(c.unicode()) >= 0; break;
        // In UTF-8 byte mode every character can be carried, so nothing is dropped.
        case qmByte: keep = Encoding == qrISO88591 ? c.unicode() <= 0xFF : true; break;
        default: keep = true; break;
        }
        if (keep)
            filtered.append(c);
    }
    return filtered;
}

// ---------------------------------------------------------------------------------------------
// Writing the data

void TEncoder::AppendBytes(const QString& Content, TMode Mode, TBitArray& Bits, int Encoding)
{
    // Each writer appends only the data bits; the mode header and character count are added later
    // by Encode, so that the count width can follow the chosen version.
    switch (Mode) {
    case qmNumeric: AppendNumericBytes(Content, Bits); break;
    case qmAlphanumeric: AppendAlphanumericBytes(Content, Bits); break;
    case qmByte: Append8BitBytes(Content, Bits, Encoding); break;
    case qmECI: AppendECIBytes(Content, Bits); break;
    case qmKanji: AppendKanjiBytes(Content, Bits); break;
    default: FEncoderError = true; break;
    }
}

// The content must be digits only, as FilterContent ensures in Encode. Digits are taken three at a
// time into 10 bits, and a final pair goes into 7 bits and a final single digit into 4. For
// example, "12345" becomes 123 in 10 bits and 45 in 7 bits, 17 bits in all.
void TEncoder::AppendNumericBytes(const QString& Content, TBitArray& Bits)
{
    const qsizetype length = Content.size();
    qsizetype i = 0;
    while (i < length) {
        const int num1 = Content[i].unicode() - '0';
        if (i + 2 < length) {
            const int num2 = Content[i + 1].unicode() - '0';
            const int num3 = Content[i + 2].unicode() - '0';
            Bits.AppendBits(static_cast<uint32_t>(num1 * 100 + num2 * 10 + num3), 10);
            i += 3;
        } else if (i + 1 < length) {
            const int num2 = Content[i + 1].unicode() - '0';
            Bits.AppendBits(static_cast<uint32_t>(num1 * 10 + num2), 7);
            i += 2;
        } else {
            Bits.AppendBits(static_cast<uint32_t>(num1), 4);
            ++i;
        }
    }
}

// Characters are taken in pairs as code1 * 45 + code2 in 11 bits, so "AB" gives 10 * 45 + 11 =
// 461, and a trailing odd character takes 6 bits. On an invalid character the flag is set and the
// bits already appended stay in place.
void TEncoder::AppendAlphanumericBytes(const QString& Content, TBitArray& Bits)
{
    const qsizetype length = Content.size();
    qsizetype i = 0;
    while (i < length) {
        const int code1 = GetAlphanumericCode(Content[i].unicode());
        if (code1 == -1) {
            FEncoderError = true;
            return;
        }
        if (i + 1 < length) {
            const int code2 = GetAlphanumericCode(Content[i + 1].unicode());
            if (code2 == -1) {
                FEncoderError = true;
                return;
            }
            Bits.AppendBits(static_cast<uint32_t>(code1 * 45 + code2), 11);
            i += 2;
        } else {
            Bits.AppendBits(static_cast<uint32_t>(code1), 6);
            ++i;
        }
    }
}

// Latin-1 keeps the low byte of each character; the UTF-8 encodings convert the whole text, and
// qrUTF8BOM puts the three BOM bytes first. Encode later counts these bytes, BOM included, as the
// character count.
void TEncoder::Append8BitBytes(const QString& Content, TBitArray& Bits, int Encoding)
{
    QByteArray bytes;
    if (Encoding == qrISO88591) {
        bytes.reserve(Content.size());
        for (QChar c : Content)
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
    } else {
        if (Encoding == qrUTF8BOM)
            bytes.append("\xEF\xBB\xBF", 3);
        bytes.append(Content.toUtf8());
    }
    // Reserving the whole byte run up front avoids repeated growth while the bytes are appended
    // one at a time.
    Bits.EnsureCapacity(Bits.GetSize() + 8 * static_cast<int>(bytes.size()));
    for (char b : bytes)
        Bits.AppendBits(static_cast<uint8_t>(b), 8);
}

// Each two-byte code page 932 character becomes one 13-bit value. For example, 0x935F minus 0x8140
// gives 0x121F, and 0x12 * 0xC0 + 0x1F = 3487. The top of the second range, 0xEBBF, gives 0x2A7F
// and then 42 * 192 + 127 = 8191, which is the largest value 13 bits hold.
void TEncoder::AppendKanjiBytes(const QString& Content, TBitArray& Bits)
{
    QByteArray bytes;
    if (!ConvertToCodePage(Content, 932, bytes) || bytes.size() % 2 != 0) {
        // A single-byte character leaves a byte without a partner: no Kanji pair can carry it.
        FEncoderError = true;
        return;
    }
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const int code = (static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]);
        // An even byte count can still hold two single-byte characters; their combined pair then
        // lies outside both ranges and is caught here.
        int subtracted = -1;
        if (code >= 0x8140 && code <= 0x9FFC)
            subtracted = code - 0x8140;
        else if (code >= 0xE040 && code <= 0xEBBF)
            subtracted = code - 0xC140;
        if (subtracted == -1) {
            FEncoderError = true;
            return;
        }
        const int encoded = (subtracted >> 8) * 0xC0 + (subtracted & 0xFF);
        Bits.AppendBits(static_cast<uint32_t>(encoded), 13);
    }
}

// A failed conversion sets the flag before anything is written, so no half-written header remains.
void TEncoder::AppendEciFragment(const QString& Fragment, int ECI, TBitArray& Bits)
{
    QByteArray bytes;
    if (!ConvertToCodePage(Fragment, CodePageFromECI(ECI), bytes)) {
        FEncoderError = true;
        return;
    }
    // Each fragment becomes an ECI header (mode bits, then the designator in 8 bits), followed by
    // its own byte-mode header and byte count. This is why Encode writes no mode header for ECI
    // content.
    Bits.AppendBits(static_cast<uint32_t>(GetModeBits(qmECI)), 4);
    Bits.AppendBits(static_cast<uint32_t>(ECI & 0xFF), 8);
    Bits.AppendBits(static_cast<uint32_t>(GetModeBits(qmByte)), 4);
    // The count width follows FCodeVersion: 16 bits from version 10 on and 8 bits below it. Encode
    // therefore rewrites the segments once a version of 10 or more has been chosen.
    Bits.AppendBits(static_cast<uint32_t>(bytes.size()), FCodeVersion >= 10 ? 16 : 8);
    Bits.EnsureCapacity(Bits.GetSize() + 8 * static_cast<int>(bytes.size()));
    for (char b : bytes)
        Bits.AppendBits(static_cast<uint8_t>(b), 8);
}

// The text is split at markers into fragments, each written under the designator that is current
// at that point. For example, "ab&ECI26;cd" writes "ab" under the code page's ECI (3 when none is
// set), then "cd" under 26. A marker at the very end changes the designator but writes nothing,
// and the loop stops at the first error.
void TEncoder::AppendECIBytes(const QString& Content, TBitArray& Bits)
{
    int eci = ECIFromCodePage(FCodepage);
    QString rest = Content;
    while (!rest.isEmpty() && !FEncoderError) {
        const int pos = PosECI(rest);
        if (pos < 0) {
            AppendEciFragment(rest, eci, Bits);
            rest.clear();
        } else if (pos == 0) {
            // Two characters that are no number from 0 to 99 select the default ECI 3, never
            // an out-of-range designator.
            const std::optional<int32_t> number = rtl::TryStrToInt(rest.mid(4, 2));
            eci = number && *number >= 0 && *number <= 99 ? *number : 3;
            // The seven marker characters are removed, so the next pass starts on the text that
            // the new designator covers.
            rest.remove(0, 7);
        } else {
            AppendEciFragment(rest.left(pos), eci, Bits);
            rest.remove(0, pos);
        }
    }
}

void TEncoder::AppendModeInfo(TMode Mode, TBitArray& Bits)
{
    Bits.AppendBits(static_cast<uint32_t>(GetModeBits(Mode)), 4);
}

// The count must fit the width for this version and mode. For example, alphanumeric text in
// version 1 has 9 bits, so the most it can count is 511. The numBits < 31 test keeps the shift
// within an int.
void TEncoder::AppendLengthInfo(int NumLetters, int Version, TMode Mode, TBitArray& Bits)
{
    const int numBits = GetModeCharacterCountBits(Mode, Version);
    if (NumLetters < 0 || (numBits < 31 && NumLetters > (1 << numBits) - 1)) {
        FEncoderError = true;
        return;
    }
    Bits.AppendBits(static_cast<uint32_t>(NumLetters), numBits);
}

// The stream is filled to exactly NumDataBytes: up to four zero terminator bits, zeros up to a
// byte boundary, then pad bytes alternating 0xEC and 0x11. For example, with a capacity of 19
// bytes (152 bits), 100 bits become 104 after the terminator, which is already aligned, and six
// pad bytes bring the total to 152.
void TEncoder::TerminateBits(int NumDataBytes, TBitArray& Bits)
{
    const int capacity = NumDataBytes * 8;
    if (Bits.GetSize() > capacity) {
        FEncoderError = true;
        return;
    }
    // The terminator is cut short when the capacity is reached first. Because the capacity is a
    // multiple of 8, the alignment step can never pass it.
    for (int i = 0; i < 4 && Bits.GetSize() < capacity; ++i)
        Bits.AppendBit(false);
    const int numBitsInLastByte = Bits.GetSize() & 7;
    if (numBitsInLastByte > 0)
        for (int i = numBitsInLastByte; i < 8; ++i)
            Bits.AppendBit(false);
    const int numPaddingBytes = NumDataBytes - Bits.GetSizeInBytes();
    for (int i = 0; i < numPaddingBytes; ++i)
        Bits.AppendBits((i & 1) == 0 ? 0xEC : 0x11, 8);
    if (Bits.GetSize() != capacity)
        FEncoderError = true;
}

// ---------------------------------------------------------------------------------------------
// Blocks and interleaving

void TEncoder::GetNumDataBytesAndNumECBytesForBlockID(int NumTotalBytes, int NumDataBytes, int NumRSBlocks,
                                                      int BlockID, int& NumDataBytesInBlock,
                                                      int& NumECBytesInBlock)
{
    // The total bytes are split into a first group of blocks and a second group whose blocks each
    // carry one more data byte, with every block holding the same number of EC bytes.
    if (NumRSBlocks <= 0 || BlockID < 0 || BlockID >= NumRSBlocks) {
        FEncoderError = true;
        return;
    }
    // Worked example: 134 total bytes, 66 data bytes and 4 blocks give 2 blocks of 16 data plus 17
    // EC bytes and 2 blocks of 17 data plus 17 EC bytes, since 2 * 33 + 2 * 34 = 134.
    const int numRsBlocksInGroup2 = NumTotalBytes % NumRSBlocks;
    const int numRsBlocksInGroup1 = NumRSBlocks - numRsBlocksInGroup2;
    const int numTotalBytesInGroup1 = NumTotalBytes / NumRSBlocks;
    const int numTotalBytesInGroup2 = numTotalBytesInGroup1 + 1;
    const int numDataBytesInGroup1 = NumDataBytes / NumRSBlocks;
    const int numDataBytesInGroup2 = numDataBytesInGroup1 + 1;
    const int numEcBytesInGroup1 = numTotalBytesInGroup1 - numDataBytesInGroup1;
    const int numEcBytesInGroup2 = numTotalBytesInGroup2 - numDataBytesInGroup2;
    // Figures that cannot be split this way set the flag and leave the output values untouched.
    if (numEcBytesInGroup1 != numEcBytesInGroup2 || numRsBlocksInGroup1 + numRsBlocksInGroup2 != NumRSBlocks ||
        (numDataBytesInGroup1 + numEcBytesInGroup1) * numRsBlocksInGroup1 +
                (numDataBytesInGroup2 + numEcBytesInGroup2) * numRsBlocksInGroup2 !=
            NumTotalBytes) {
        FEncoderError = true;
        return;
    }
    if (BlockID < numRsBlocksInGroup1) {
        NumDataBytesInBlock = numDataBytesInGroup1;
        NumECBytesInBlock = numEcBytesInGroup1;
    } else {
        NumDataBytesInBlock = numDataBytesInGroup2;
        NumECBytesInBlock = numEcBytesInGroup2;
    }
}

namespace {

// Generators up to the largest degree a QR block uses, built once and shared.
constexpr int cachedGeneratorDegrees = 68;

// The static local is initialised once, thread-safely, with generators up to the cached degree
// already built, so every later caller only reads it.
TReedSolomonEncoder& sharedEncoder()
{
    static TReedSolomonEncoder encoder = [] {
        TReedSolomonEncoder e(TGenericGF::CreateQRCodeField256());
        e.BuildGenerator(cachedGeneratorDegrees);
        return e;
    }();
    return encoder;
}

} // namespace

// The data is followed by NumECBytes zero slots; Encode fills those slots with the remainder, and
// they are copied out as the EC bytes. A non-positive count gives an empty array.
TByteArray TEncoder::GenerateECBytes(const TByteArray& DataBytes, int NumECBytes)
{
    if (NumECBytes <= 0)
        return {};
    std::vector<int> toEncode(DataBytes.size() + static_cast<size_t>(NumECBytes), 0);
    std::copy(DataBytes.begin(), DataBytes.end(), toEncode.begin());
    if (NumECBytes <= cachedGeneratorDegrees) {
        // The shared encoder only reads its generators once they are built.
        sharedEncoder().Encode(toEncode, NumECBytes);
    } else {
        // A larger degree uses a fresh encoder for this call alone, so the shared encoder is never
        // extended.
        TReedSolomonEncoder encoder(TGenericGF::CreateQRCodeField256());
        encoder.Encode(toEncode, NumECBytes);
    }
    TByteArray ecBytes(static_cast<size_t>(NumECBytes));
    for (size_t i = 0; i < ecBytes.size(); ++i)
        ecBytes[i] = static_cast<uint8_t>(toEncode[DataBytes.size() + i]);
    return ecBytes;
}

// The data stream is cut into blocks in order, EC bytes are computed for each block, and the
// output takes byte i of every block in turn, first for the data bytes and then for the EC bytes.
// On any error the result is empty.
TBitArray TEncoder::InterleaveWithECBytes(const TBitArray& Bits, int NumTotalBytes, int NumDataBytes,
                                          int NumRSBlocks)
{
    if (Bits.GetSizeInBytes() != NumDataBytes || NumRSBlocks <= 0) {
        FEncoderError = true;
        return TBitArray();
    }
    int dataBytesOffset = 0;
    size_t maxNumDataBytes = 0;
    size_t maxNumEcBytes = 0;
    std::vector<TBlockPair> blocks;
    blocks.reserve(static_cast<size_t>(NumRSBlocks));
    for (int i = 0; i < NumRSBlocks; ++i) {
        int numDataBytesInBlock = 0;
        int numEcBytesInBlock = 0;
        GetNumDataBytesAndNumECBytesForBlockID(NumTotalBytes, NumDataBytes, NumRSBlocks, i, numDataBytesInBlock,
                                               numEcBytesInBlock);
        if (FEncoderError)
            return TBitArray();
        TBlockPair pair;
        pair.FDataBytes.resize(static_cast<size_t>(numDataBytesInBlock));
        Bits.ToBytes(8 * dataBytesOffset, pair.FDataBytes, 0, numDataBytesInBlock);
        pair.FErrorCorrectionBytes = GenerateECBytes(pair.FDataBytes, numEcBytesInBlock);
        maxNumDataBytes = std::max(maxNumDataBytes, pair.FDataBytes.size());
        maxNumEcBytes = std::max(maxNumEcBytes, pair.FErrorCorrectionBytes.size());
        blocks.push_back(std::move(pair));
        dataBytesOffset += numDataBytesInBlock;
    }
    if (dataBytesOffset != NumDataBytes) {
        FEncoderError = true;
        return TBitArray();
    }
    TBitArray result(NumTotalBytes * 8);
    // With blocks of 16, 16, 17 and 17 data bytes, rounds 0 to 15 take one byte from each block,
    // and round 16 takes bytes only from the last two blocks.
    for (size_t i = 0; i < maxNumDataBytes; ++i)
        for (const TBlockPair& block : blocks)
            if (i < block.FDataBytes.size())
                result.AppendBits(block.FDataBytes[i], 8);
    for (size_t i = 0; i < maxNumEcBytes; ++i)
        for (const TBlockPair& block : blocks)
            if (i < block.FErrorCorrectionBytes.size())
                result.AppendBits(block.FErrorCorrectionBytes[i], 8);
    if (result.GetSizeInBytes() != NumTotalBytes)
        FEncoderError = true;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Mask choice
//
// The eight trial symbols differ only in their masked data cells and their format information, so
// the symbol is laid out once unmasked and every trial is scored on rows and columns held as bit
// sets, 64 modules a word. The scores equal those of the rules over a built matrix.

namespace {

// A version 40 symbol is 17 + 4 * 40 = 177 modules wide, and three 64-bit words hold 192 bits.
constexpr int lineWords = 3;  // 177 modules, the largest side, fit in three words

// One row or column of modules: bit i sits in word i / 64 at position i % 64, and a set bit is
// dark.
struct Line {
    std::array<uint64_t, lineWords> w{};

    bool get(int i) const { return ((w[static_cast<size_t>(i >> 6)] >> (i & 63)) & 1u) != 0; }
    void set(int i, bool v)
    {
        const uint64_t bit = uint64_t{1} << (i & 63);
        if (v)
            w[static_cast<size_t>(i >> 6)] |= bit;
        else
            w[static_cast<size_t>(i >> 6)] &= ~bit;
    }
};

inline Line operator&(const Line& a, const Line& b)
{
    Line r;
    for (size_t i = 0; i < lineWords; ++i)
        r.w[i] = a.w[i] & b.w[i];
    return r;
}
inline Line operator|(const Line& a, const Line& b)
{
    Line r;
    for (size_t i = 0; i < lineWords; ++i)
        r.w[i] = a.w[i] | b.w[i];
    return r;
}
inline Line operator^(const Line& a, const Line& b)
{
    Line r;
    for (size_t i = 0; i < lineWords; ++i)
        r.w[i] = a.w[i] ^ b.w[i];
    return r;
}
// Bits beyond the symbol's side come out set; the callers clear them with the LineMasks lines.
inline Line operator~(const Line& a)
{
    Line r;
    for (size_t i = 0; i < lineWords; ++i)
        r.w[i] = ~a.w[i];
    return r;
}
// Bit x of the result is bit x + k of a (0 beyond the end); 0 < k < 64.
inline Line shr(const Line& a, int k)
{
    Line r;
    for (size_t i = 0; i < lineWords; ++i)
        r.w[i] = (a.w[i] >> k) | (i + 1 < lineWords ? a.w[i + 1] << (64 - k) : 0);
    return r;
}
// Bit x of the result is bit x - k of a (0 below the start); 0 < k < 64.
inline Line shl(const Line& a, int k)
{
    Line r;
    for (size_t i = 0; i < lineWords; ++i)
        r.w[i] = (a.w[i] << k) | (i > 0 ? a.w[i - 1] >> (64 - k) : 0);
    return r;
}
// This is the usual parallel bit count: it sums bit pairs, then nibbles, then bytes, and gathers
// the byte sums in the top byte through the multiply.
inline int popcount64(uint64_t v)
{
    // Without a guaranteed popcount instruction the library call costs more than this.
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

inline int popcount(const Line& a)
{
    // Zero words are skipped; a short side often leaves the upper words empty.
    int n = 0;
    for (uint64_t v : a.w)
        if (v != 0)
            n += popcount64(v);
    return n;
}
// Bits 0 to n - 1 set.
inline Line firstBits(int n)
{
    // For example, n = 70 fills word 0 and sets the low 6 bits of word 1, and n of 0 or less sets
    // nothing.
    Line r;
    for (size_t i = 0; i < lineWords; ++i) {
        const int lo = static_cast<int>(i) * 64;
        if (n >= lo + 64)
            r.w[i] = ~uint64_t{0};
        else if (n > lo)
            r.w[i] = (uint64_t{1} << (n - lo)) - 1;
    }
    return r;
}

// These are start-position masks for side n: valid covers every module, validRun and validBlock
// cover starts with a module to the right, validWindow covers starts of a five-module window, and
// validFinder covers starts of a seven-module pattern.
struct LineMasks {
    Line valid, validRun, validWindow, validBlock, validFinder;
};

LineMasks lineMasks(int n)
{
    return {firstBits(n), firstBits(n - 1), firstBits(n - 4), firstBits(n - 1), firstBits(n - 6)};
}

// Runs of five or more equal modules: 3 for five and 1 for each further one.
inline int runScore(const Line& b, const LineMasks& m)
{
    // A run of length L has L - 4 window starts and one run start, so it scores (L - 4) + 2. Five
    // modules give 3, and six give 4.
    const Line e = ~(b ^ shr(b, 1)) & m.validRun;  // module x equals module x + 1
    const Line windows = e & shr(e, 1) & shr(e, 2) & shr(e, 3) & m.validWindow;
    // A window starts a run when module x - 1 differs from module x or lies before the line; shl
    // supplies that neighbour, with 0 at x = 0.
    const Line starts = windows & ~shl(e, 1);
    return popcount(windows) + 2 * popcount(starts);
}

// Dark, light, dark, dark, dark, light, dark with four light modules inside the line after or before.
inline int finderScore(const Line& b, const LineMasks& m)
{
    // Bit x is set where modules x to x + 6 read dark, light, dark, dark, dark, light, dark.
    const Line pattern = b & ~shr(b, 1) & shr(b, 2) & shr(b, 3) & shr(b, 4) & ~shr(b, 5) & shr(b, 6) & m.validFinder;
    if (popcount(pattern) == 0)
        return 0;
    // Masking with valid makes modules beyond either end count as not light, so the four light
    // modules must lie within the line.
    const Line light = ~b & m.valid;
    const Line after = shr(light, 7) & shr(light, 8) & shr(light, 9) & shr(light, 10);
    const Line before = shl(light, 1) & shl(light, 2) & shl(light, 3) & shl(light, 4);
    // A pattern with light modules on both sides still scores 40 only once.
    return 40 * popcount(pattern & (after | before));
}

// For every version, built once: the cells each mask inverts, by row and by column; the function
// patterns with the format cells light; the data cells in placement order; the format cells.
struct VersionLayout {
    // For each mask: the cells the mask inverts, indexed by row and by column.
    std::array<std::vector<Line>, 8> maskRows;
    std::array<std::vector<Line>, 8> maskColumns;
    // The function patterns and version information, with every format cell light.
    std::vector<Line> baseRows;
    std::vector<Line> baseColumns;
    // Cells that carry data or remainder bits, which are the only cells a mask touches.
    std::vector<Line> dataRows;
    std::vector<Line> dataColumns;
    std::vector<std::pair<uint8_t, uint8_t>> order;  // (column, row) of each data bit
    // Fifteen format bits, each with two cells: entry 2k is the copy beside the top-left finder
    // and entry 2k + 1 is the copy along the opposite edges, given as (x, y).
    int formatCells[30][2] = {};
    // Set when a matrix utility call reported an error while the layout was built;
    // ChooseMaskPattern refuses the version.
    bool failed = false;
};

VersionLayout buildLayout(int Version)
{
    VersionLayout layout;
    const int side = 17 + 4 * Version;
    const size_t n = static_cast<size_t>(side);
    for (size_t mask = 0; mask < 8; ++mask) {
        layout.maskRows[mask].resize(n);
        layout.maskColumns[mask].resize(n);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (TMaskUtil::GetDataMaskBit(static_cast<int>(mask), x, y)) {
                    layout.maskRows[mask][static_cast<size_t>(y)].set(x, true);
                    layout.maskColumns[mask][static_cast<size_t>(x)].set(y, true);
                }
    }

    TMatrixUtil util;
    TByteMatrix m(side, side);
    util.ClearMatrix(m);
    util.EmbedBasicPatterns(Version, m);
    // Mask 0 at level M writes the format cells as the XOR pattern; they are cleared below.
    util.EmbedTypeInfo(TErrorCorrectionLevel(0, 1), 0, m);
    util.MaybeEmbedVersionInfo(Version, m);
    layout.failed = util.FMatrixUtilError;
    static constexpr int coordinates[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
                                               {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
    for (int k = 0; k < 15; ++k) {
        layout.formatCells[2 * k][0] = coordinates[k][0];
        layout.formatCells[2 * k][1] = coordinates[k][1];
        // The second copy runs along row 8 from the right edge for bits 0 to 7, then down column 8
        // near the bottom. For side 21, bit 0 is at (20, 8), bit 8 at (8, 14) and bit 14 at (8,
        // 20).
        layout.formatCells[2 * k + 1][0] = k < 8 ? side - 1 - k : 8;
        layout.formatCells[2 * k + 1][1] = k < 8 ? 8 : side - 7 + (k - 8);
    }
    // Clearing these cells keeps the base lines light there, so each trial only has to set the
    // dark bits of its own format information.
    for (const auto& cell : layout.formatCells)
        m.SetInteger(cell[0], cell[1], 0);

    layout.baseRows.resize(n);
    layout.baseColumns.resize(n);
    layout.dataRows.resize(n);
    layout.dataColumns.resize(n);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // A cell that is still -1 after all the patterns are embedded is a data cell.
            const int v = m.Get(x, y);
            if (v == 1) {
                layout.baseRows[static_cast<size_t>(y)].set(x, true);
                layout.baseColumns[static_cast<size_t>(x)].set(y, true);
            } else if (v == -1) {
                layout.dataRows[static_cast<size_t>(y)].set(x, true);
                layout.dataColumns[static_cast<size_t>(x)].set(y, true);
            }
        }

    // The placement walk of the data bits, recorded once.
    int direction = -1;
    // Column pairs are walked from right to left, skipping column 6. Each pair goes up or down in
    // turn, and the right column is read before the left in each row.
    for (int x = side - 1, y = side - 1; x > 0; x -= 2) {
        if (x == 6)
            --x;
        for (; y >= 0 && y < side; y += direction)
            for (int i = 0; i < 2; ++i)
                if (m.Get(x - i, y) == -1)
                    layout.order.emplace_back(static_cast<uint8_t>(x - i), static_cast<uint8_t>(y));
        // The inner loop leaves y one step outside the symbol; flipping the direction and stepping
        // once brings it back to the edge row for the next pair.
        direction = -direction;
        y += direction;
    }
    return layout;
}

// Each version is built at most once, on first use, with its own once_flag, so concurrent callers
// wait rather than build twice. Version must lie in 1 to 40, which ChooseMaskPattern checks first.
const VersionLayout& versionLayout(int Version)
{
    static std::array<std::once_flag, 40> once;
    static std::array<std::unique_ptr<VersionLayout>, 40> layouts;
    const size_t index = static_cast<size_t>(Version - 1);
    std::call_once(once[index], [&] { layouts[index] = std::make_unique<VersionLayout>(buildLayout(Version)); });
    return *layouts[index];
}

} // namespace

// Matrix is read only for its size. The trial symbols are scored from the bit-set lines, and the
// lowest penalty wins; a tie keeps the lower mask number because the comparison is strict.
int TEncoder::ChooseMaskPattern(const TBitArray& Bits, const TErrorCorrectionLevel& Level, int Version,
                                TByteMatrix& Matrix)
{
    const int side = Matrix.GetWidth();
    if (Version < 1 || Version > 40 || side != 17 + 4 * Version || Matrix.GetHeight() != side) {
        FEncoderError = true;
        return -1;
    }
    const VersionLayout& layout = versionLayout(Version);
    // Bits beyond the data stream's length stay light in every trial.
    if (layout.failed || Bits.GetSize() > static_cast<int>(layout.order.size())) {
        FEncoderError = true;
        return -1;
    }

    // The symbol with its data unmasked, as bit rows and bit columns.
    const size_t n = static_cast<size_t>(side);
    std::vector<Line> baseRows = layout.baseRows;
    std::vector<Line> baseColumns = layout.baseColumns;
    // The unmasked data bits are ORed into copies of the base lines, so the cached layout is never
    // changed.
    for (int i = 0; i < Bits.GetSize(); ++i) {
        const uint64_t bit = Bits.Get(i) ? 1u : 0u;
        const auto [x, y] = layout.order[static_cast<size_t>(i)];
        baseRows[y].w[x >> 6] |= bit << (x & 63);
        baseColumns[x].w[y >> 6] |= bit << (y & 63);
    }

    TMatrixUtil util;
    const LineMasks lm = lineMasks(side);
    std::vector<Line> rows(n);
    std::vector<Line> columns(n);
    int minPenalty = 0;
    int bestMaskPattern = -1;
    for (int maskPattern = 0; maskPattern < 8; ++maskPattern) {
        const auto& maskRows = layout.maskRows[static_cast<size_t>(maskPattern)];
        const auto& maskColumns = layout.maskColumns[static_cast<size_t>(maskPattern)];
        for (size_t i = 0; i < n; ++i) {
            // The mask is applied only where it overlaps data cells, which leaves the function
            // patterns fixed.
            rows[i] = baseRows[i] ^ (maskRows[i] & layout.dataRows[i]);
            columns[i] = baseColumns[i] ^ (maskColumns[i] & layout.dataColumns[i]);
        }
        TBitArray typeInfo;
        util.MakeTypeInfoBits(Level, maskPattern, typeInfo);
        for (int k = 0; k < 15; ++k) {
            // Bit 14 - k of the format information goes to cell pair k; only dark bits need
            // setting, since the cells start light.
            if (!typeInfo.Get(14 - k))
                continue;
            for (int copy = 0; copy < 2; ++copy) {
                const int x = layout.formatCells[2 * k + copy][0];
                const int y = layout.formatCells[2 * k + copy][1];
                rows[static_cast<size_t>(y)].set(x, true);
                columns[static_cast<size_t>(x)].set(y, true);
            }
        }

        int penalty = 0;
        int dark = 0;
        for (size_t i = 0; i < n; ++i) {
            const Line& row = rows[i];
            dark += popcount(row);
            penalty += runScore(row, lm) + runScore(columns[i], lm);
            penalty += finderScore(row, lm) + finderScore(columns[i], lm);
            if (i + 1 < n) {
                // A bit of vertical is set where row i and row i + 1 agree at that column; ANDing
                // with its shifted copy and with the in-row equality finds 2x2 blocks of one
                // colour, each scoring 3.
                const Line vertical = ~(row ^ rows[i + 1]);
                const Line horizontal = ~(row ^ shr(row, 1));
                penalty += 3 * popcount(vertical & shr(vertical, 1) & horizontal & lm.validBlock);
            }
        }
        // |dark share - 50 %| / 50 %, rounded half to even: 1 only beyond a deviation of 25 points.
        const int total = side * side;
        // For side 21 (441 modules), 331 dark modules give 2 * |662 - 441| = 442 > 441 and score
        // 1, while 330 give 438 and score 0.
        penalty += 2 * std::abs(2 * dark - total) > total ? 1 : 0;

        if (bestMaskPattern == -1 || penalty < minPenalty) {
            minPenalty = penalty;
            bestMaskPattern = maskPattern;
        }
    }
    // The flag can only come from the MakeTypeInfoBits calls in the loop, so it is checked once
    // after all eight trials.
    if (util.FMatrixUtilError) {
        FEncoderError = true;
        return -1;
    }
    return bestMaskPattern;
}

// ---------------------------------------------------------------------------------------------
// Encoding

void TEncoder::WriteECISegments(const QString& Content, TBitArray& Bits)
{
    AppendECIBytes(Content, Bits);
}

// The data bits are written before the version is known; the mode header, the count sized for the
// chosen version, termination, the block stage and mask choice then follow in that order. Each
// step returns at once if the shared error flag is set.
void TEncoder::Encode(const QString& Content, int Encoding, const TErrorCorrectionLevel& Level, TQRCode& QRCode)
{
    TBitArray headerBits;
    TBitArray dataBits;

    const TMode mode = ChooseMode(Content, Encoding);
    const QString filtered = FilterContent(Content, mode, Encoding);
    AppendBytes(filtered, mode, dataBits, Encoding);
    if (FEncoderError)
        return;
    // ECI segments already carry their own mode and count headers.
    if (mode != qmECI)
        AppendModeInfo(mode, headerBits);

    // The first pass assumes the count width of version 1. Because the width can grow with the
    // version, the second pass repeats the choice with the width of the provisional version.
    const int provisionalBits =
        GetModeCharacterCountBits(mode, 1) + headerBits.GetSize() + dataBits.GetSize();
    const TVersion* provisional = TVersion::ChooseVersion(provisionalBits, Level);
    if (provisional == nullptr) {
        FEncoderError = true;
        return;
    }
    const int bitsNeeded = GetModeCharacterCountBits(mode, provisional->GetVersionNumber()) +
                           headerBits.GetSize() + dataBits.GetSize();
    const TVersion* version = TVersion::ChooseVersion(bitsNeeded, Level);
    if (version == nullptr) {
        FEncoderError = true;
        return;
    }

    if (mode == qmECI && version->GetVersionNumber() >= 10) {
        // From version 10 on the segment counts take 16 bits; a stream that outgrows its version
        // moves to the smallest one that holds it.
        dataBits.Clear();
        FCodeVersion = version->GetVersionNumber();
        WriteECISegments(filtered, dataBits);
        if (FEncoderError)
            return;
        version = TVersion::ChooseVersion(headerBits.GetSize() + dataBits.GetSize(), Level);
        if (version == nullptr) {
            FEncoderError = true;
            return;
        }
        FCodeVersion = version->GetVersionNumber();
    }

    TBitArray headerAndDataBits;
    headerAndDataBits.AppendBitArray(headerBits);
    if (mode != qmECI) {
        // Byte mode counts the bytes actually written, so UTF-8 characters and a BOM count as more
        // than one; other modes count the filtered characters.
        const int numLetters = mode == qmByte ? dataBits.GetSizeInBytes() : static_cast<int>(filtered.size());
        AppendLengthInfo(numLetters, version->GetVersionNumber(), mode, headerAndDataBits);
        if (FEncoderError)
            return;
    }
    headerAndDataBits.AppendBitArray(dataBits);

    const TECBlocks& ecBlocks = version->GetECBlocksForLevel(Level);
    // The data capacity is the total codewords minus the EC codewords for this level.
    const int numDataBytes = version->GetTotalCodewords() - ecBlocks.GetTotalECCodewords();
    TerminateBits(numDataBytes, headerAndDataBits);
    if (FEncoderError)
        return;

    const TBitArray finalBits = InterleaveWithECBytes(headerAndDataBits, version->GetTotalCodewords(), numDataBytes,
                                                      ecBlocks.GetNumBlocks());
    if (FEncoderError)
        return;

    TErrorCorrectionLevel levelCopy;
    levelCopy.Assign(Level);
    QRCode.FECLevel = levelCopy;
    QRCode.FMode = mode;
    QRCode.FVersion = version->GetVersionNumber();

    const int dimension = version->GetDimensionForVersion();
    // This matrix only supplies the dimensions for the mask choice; the final symbol is built
    // afterwards with the chosen mask.
    TByteMatrix scratch(dimension, dimension);
    const int maskPattern = ChooseMaskPattern(finalBits, Level, version->GetVersionNumber(), scratch);
    if (FEncoderError)
        return;
    QRCode.FMaskPattern = maskPattern;

    auto matrix = std::make_unique<TByteMatrix>(dimension, dimension);
    TMatrixUtil util;
    util.BuildMatrix(finalBits, Level, version->GetVersionNumber(), maskPattern, *matrix);
    if (util.FMatrixUtilError) {
        FEncoderError = true;
        return;
    }
    // The QR code takes ownership of the built matrix.
    QRCode.SetMatrix(std::move(matrix));
}

} // namespace qrcode

// ---------------------------------------------------------------------------------------------
// GenerateQRCode and the facade

T2DBooleanArray GenerateQRCode(const QString& Data, TQRCodeEncoding Encoding,
                               const qrcode::TErrorCorrectionLevel& Level, int CodePage)
{
    // A new encoder is used for each call, so error flags and the code page never carry over
    // between symbols.
    qrcode::TEncoder encoder;
    encoder.SetCodepage(CodePage);
    qrcode::TQRCode code;
    encoder.Encode(Data, Encoding, Level, code);
    T2DBooleanArray result;
    // On any error the result is empty, and callers see a symbol of size zero.
    if (encoder.FEncoderError || !code.FMatrix)
        return result;
    const qrcode::TByteMatrix& matrix = *code.FMatrix;
    // The outer index is x (the column) and the inner index is y; the matrix is square, so the
    // sizes line up. Matrix cells equal to 1 become 1 and every other value becomes 0.
    result.assign(static_cast<size_t>(matrix.GetHeight()), std::vector<uint8_t>(static_cast<size_t>(matrix.GetWidth())));
    for (int y = 0; y < matrix.GetHeight(); ++y)
        for (int x = 0; x < matrix.GetWidth(); ++x)
            result[static_cast<size_t>(x)][static_cast<size_t>(y)] =
                matrix.Bytes[static_cast<size_t>(y)][static_cast<size_t>(x)] == 1 ? 1 : 0;
    return result;
}

// The error level starts at ecL until SetErrorLevels replaces it.
TQRCodeEncoder::TQRCodeEncoder() : FLevel(qrcode::TErrorCorrectionLevel::FromLevel(ecL)) {}

void TQRCodeEncoder::SetData(const QString& Value)
{
    // An unchanged value skips the regeneration that every effective change triggers through
    // Update.
    if (Value == FData)
        return;
    FData = Value;
    Update();
}

void TQRCodeEncoder::SetEncoding(TQRCodeEncoding Value)
{
    if (Value == FEncoding)
        return;
    FEncoding = Value;
    Update();
}

void TQRCodeEncoder::SetErrorLevels(TQRErrorLevels Value)
{
    // The level is stored and the symbol rebuilt even when the value is unchanged.
    FErrorLevels = Value;
    Update();
}

void TQRCodeEncoder::SetCodePage(int Value)
{
    if (Value == FCodePage)
        return;
    FCodePage = Value;
    Update();
}

void TQRCodeEncoder::SetQuietZone(int Value)
{
    // Values outside 0 to 100 are ignored silently, and the previous quiet zone stays.
    if (Value == FQuietZone || Value < 0 || Value > 100)
        return;
    FQuietZone = Value;
    Update();
}

void TQRCodeEncoder::Update()
{
    // The level is rebuilt from FErrorLevels and the whole symbol is regenerated on every call,
    // with no caching between calls.
    FLevel = qrcode::TErrorCorrectionLevel::FromLevel(FErrorLevels);
    FElements = GenerateQRCode(FData, FEncoding, FLevel, FCodePage);
    // Each side gains a quiet zone on both edges: a 21-module symbol with a quiet zone of 4 gives
    // 29. An empty result from a failed encode leaves just twice the quiet zone.
    FRows = static_cast<int>(FElements.size()) + 2 * FQuietZone;
    FColumns = FRows;
}

