#pragma once

// The PDF417 symbol: text to bytes in a code page, bytes to text, numeric and byte segments, the
// segments to codewords, the symbol's size and error-correction level, Reed-Solomon codewords over
// GF(929), and the rows of 17-module codewords in the bit image.

#include "objects/barcode/pgnBarcode2DBase.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <vector>

enum PDF417ErrorCorrection
{
    AutoCorr,
    Level0,
    Level1,
    Level2,
    Level3,
    Level4,
    Level5,
    Level6,
    Level7,
    Level8
};

enum PDF417CompactionMode
{
    AutoCompaction,
    TextComp,
    Numeric,
    Binary
};

const rtl::EnumInfo& PDF417ErrorCorrectionInfo();
const rtl::EnumInfo& PDF417CompactionModeInfo();

// A stretch of the bytes compacted one way: 'T' text, 'N' numeric, 'B' byte; End is exclusive.
struct Segment
{
    char type;
    int start;
    int end;
};

// The segments of one encoding, in order. Get returns nullptr outside 0..Size-1, which the merge
// passes use for the neighbours of the first and the last segment.
class TSegmentList
{
public:
    void Add(char type, int start, int end) { FList.push_back(Segment{type, start, end}); }
    Segment* Get(int idx)
    {
        return idx >= 0 && idx < Size() ? &FList[static_cast<std::size_t>(idx)] : nullptr;
    }
    void Remove(int idx) { FList.erase(FList.begin() + idx); }
    int Size() const { return static_cast<int>(FList.size()); }
    void Clear() { FList.clear(); }

private:
    std::vector<Segment> FList;
};

// Every setter that changes a value encodes again at once and raises what the encoding raises
// ("Text cannot be null.", "The text is too big.", "Barcode must be numeric", an unknown code
// page). Each encoding sets ErrorText: the message of a failure, else empty; a failed one leaves
// a blank symbol of the size the settings give a symbol of no data, never the image of an earlier
// text.
class TpgnBarcodePDF417 : public TpgnBarcode2DBase
{
    RTL_DECLARE_CLASS(TpgnBarcodePDF417)
public:
    // The largest symbol: 928 codewords, the length descriptor included.
    static constexpr int kMaxCodewords = 928;

    TpgnBarcodePDF417();
    ~TpgnBarcodePDF417() override;

    void SetText(const QString& Value) override;
    void Assign(const rtl::Persistent* Source) override;
    // The modules' sides shape the symbol (their ratio picks the columns when Columns or Rows is
    // 0): a new value encodes again.
    void SetPixelWidth(int Value) override;
    void SetPixelHeight(int Value) override;

    // Held to 0.001 .. 1000 when set.
    double AspectRatio() const { return FAspectRatio; }
    void SetAspectRatio(double Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    int Rows() const { return FRows; }
    void SetRows(int Value);
    PDF417ErrorCorrection ErrorCorrection() const { return FErrorCorrection; }
    void SetErrorCorrection(PDF417ErrorCorrection Value);
    int CodePage() const { return FCodePage; }
    void SetCodePage(int Value);
    PDF417CompactionMode CompactionMode() const { return FCompactionMode; }
    void SetCompactionMode(PDF417CompactionMode Value);

    // The result of the last encoding: data columns used, error-correction level, and the
    // codewords (the length descriptor first, then data, padding and error correction).
    int CodeColumns() const { return FCodeColumns; }
    int ErrorLevel() const { return FErrorLevel; }
    int LenCodewords() const { return FLenCodewords; }
    std::vector<int> Codewords() const
    {
        return std::vector<int>(FCodewords.begin(), FCodewords.begin() + FLenCodewords);
    }
    const QByteArray& Bytes() const { return FBytes; }
    // The segments the last encoding cut the bytes into.
    const TSegmentList& Segments() const { return FSegmentList; }

    // Encodes Text with the current settings; a failure is raised and kept as ErrorText.
    void Initialize();

    // The largest level L (8 down to 1) with 2^(L+1) <= N, else 0.
    static int MaxPossibleErrorLevel(int N);

private:
    // Every setting a symbol depends on: a new value encodes the text again.
    template <typename T>
    void ChangeSetting(T& Field, const T& Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Initialize();
    }
    void PaintCode();
    // Columns, rows and error-correction level of a symbol of FLenCodewords codewords (the length
    // descriptor included) under the settings; returns its codewords in all.
    int LayOut();
    // After a failed encoding: Message as ErrorText and a blank symbol of no data.
    void Refused(const QString& Message);
    // Width and Height of the columns and rows laid out, and an image of light modules.
    void ClearImage();
    int GetMaxSquare();
    void BreakString();
    void Assemble();
    void TextCompaction(int Start, int Length);
    void NumberCompaction(int Start, int Length);
    void BasicNumberCompaction(int Start, int Length);
    void ByteCompaction(int Start, int Length);
    void ByteCompaction6(int Start);
    void CalculateErrorCorrection(int Dest);
    void OutPaintCode();
    void OutCodeword(int Codeword);
    void OutCodeword17(int Codeword);
    void OutCodeword18(int Codeword);
    void OutStartPattern();
    void OutStopPattern();

    int FCodeColumns = 0;
    int FRows = 0;
    int FColumns = 0;
    std::array<int, kMaxCodewords> FCodewords{};
    int FLenCodewords = 0;
    int FErrorLevel = 0;
    PDF417ErrorCorrection FErrorCorrection = AutoCorr;
    PDF417CompactionMode FCompactionMode = AutoCompaction;
    QByteArray FBytes;
    double FAspectRatio = 0.5;
    int FCodePage = 437;
    int FBitPtr = 0;
    int FCwPtr = 0;
    // Rows of the symbol being encoded (the base's Height once drawn).
    int FCodeRows = 0;
    TSegmentList FSegmentList;
};
