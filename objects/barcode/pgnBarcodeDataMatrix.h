#pragma once

// The DataMatrix (ECC 200) symbol: text to bytes in a code page with a leading FNC1, the shortest
// of six encodations, the smallest size that holds the result, padding, Reed-Solomon codewords over
// GF(256), the module placement and the finder patterns in the bit image. Failures do not escape:
// their message becomes ErrorText, and the image a blank symbol of the size the settings give one
// of no data.

#include "objects/barcode/pgnBarcode2DBase.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

enum DatamatrixSymbolSize
{
    AutoSize,
    Size10x10,
    Size12x12,
    Size8x18,
    Size14x14,
    Size8x32,
    Size16x16,
    Size12x26,
    Size18x18,
    Size20x20,
    Size12x36,
    Size22x22,
    Size16x36,
    Size24x24,
    Size26x26,
    Size16x48,
    Size32x32,
    Size36x36,
    Size40x40,
    Size44x44,
    Size48x48,
    Size52x52,
    Size64x64,
    Size72x72,
    Size80x80,
    Size88x88,
    Size96x96,
    Size104x104,
    Size120x120,
    Size132x132,
    Size144x144
};

enum DatamatrixEncoding
{
    Auto,
    Ascii,
    C40,
    Txt,
    Base256,
    X12,
    Edifact
};

const rtl::EnumInfo& DatamatrixSymbolSizeInfo();
const rtl::EnumInfo& DatamatrixEncodingInfo();

// One row of the size table: the symbol, one data region with its finder border, the data
// codewords, the data codewords of one interleaved block and its error codewords.
struct TDatamatrixSize
{
    int rows;
    int columns;
    int regionRows;
    int regionColumns;
    int data;
    int block;
    int ecc;
};

// Rows 1..30 of the table, in the order of DatamatrixSymbolSize (index 0 is unused).
const TDatamatrixSize& datamatrixSize(int Index);

class TpgnBarcodeDataMatrix : public TpgnBarcode2DBase
{
    RTL_DECLARE_CLASS(TpgnBarcodeDataMatrix)
public:
    // The data codewords of the largest size.
    static constexpr int kMaxData = 1558;
    static constexpr int kFnc1 = 232;

    TpgnBarcodeDataMatrix();
    ~TpgnBarcodeDataMatrix() override;

    void SetText(const QString& Value) override;
    // Copies Height, SymbolSize, Encoding and CodePage from another DataMatrix symbol, without
    // encoding: the image stays until the text or a setting is set again.
    void Assign(const rtl::Persistent* Source) override;

    DatamatrixSymbolSize SymbolSize() const { return FSymbolSize; }
    void SetSymbolSize(DatamatrixSymbolSize Value);
    DatamatrixEncoding Encoding() const { return FEncoding; }
    void SetEncoding(DatamatrixEncoding Value);
    int CodePage() const { return FCodePage; }
    void SetCodePage(int Value);
    int PixelSize() const { return FPixelWidth; }
    void SetPixelSize(int Value);

    // Encodes a text: "&1;" at the start becomes FNC1 (the character U+0438, kept in Text), any
    // later one GS; failures become ErrorText and a blank symbol of SymbolSize (AutoSize: the
    // smallest).
    void Generate(const QString& AText);
    // Encodes bytes, FNC1 first when Fnc1 is set; raises on failure.
    void Generate(bool Fnc1, const QByteArray& Bytes);

    // The data, pad and error codewords of the last encoding, and the size chosen (1..30).
    const std::vector<uint8_t>& Codewords() const { return FCodewords; }
    int SizeIndex() const { return FSizeIndex; }
    const std::vector<int>& Place() const { return FPlace; }

    // The leading "&1;" to U+0438, every other "&1;" to GS.
    static QString ReplaceControlCodes(const QString& AText);
    // Reed-Solomon codewords of Data over GF(256) (field polynomial 301), Ecc of them.
    static void ReedSolomonBlock(const uint8_t* Data, int Count, uint8_t* Ecc, int EccCount);

private:
    int GetEncodation(const uint8_t* Bytes, int Count, int Capacity);
    void MakePadding(int From, int To);
    void Ecc200(int NRow, int NCol);
    void Module(int Row, int Col, int Chr, int Bit);
    void Utah(int Row, int Col, int Chr);
    void Corner1(int Chr);
    void Corner2(int Chr);
    void Corner3(int Chr);
    void Corner4(int Chr);
    void GenerateECC();
    void Draw();
    void SetBit(int X, int Y);

    // Where the last EDIFACT unlatch started its closing codewords, and the characters of that
    // unfinished group.
    struct TEdifactTail
    {
        int start = -1;
        int length = 0;
        int pending = 0;
        uint8_t chars[3] = {};
    };
    void FinishEdifact(int& Count, int DataCapacity);

    std::vector<int> FPlace;
    DatamatrixSymbolSize FSymbolSize = AutoSize;
    DatamatrixEncoding FEncoding = Auto;
    int FCodePage = 1251;

    // The codeword stream (data, padding, error codewords) of the encoding in progress.
    std::vector<uint8_t> FCodewords;
    int FSizeIndex = 0;
    int FExtension = 0;
    int FPlaceRows = 0;
    int FPlaceColumns = 0;
    TEdifactTail FEdifactTail;
};
