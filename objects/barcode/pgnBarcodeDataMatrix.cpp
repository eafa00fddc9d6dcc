/*
 * Encodes text as an ECC200 Data Matrix symbol in a one-bit-per-module image. Generate replaces
 * the control markers and converts the text to bytes in FCodePage, keeping a leading FNC1 as its
 * own codeword. GetEncodation writes the data codewords in one encodation, or with Auto the
 * shortest of six. Generate then picks the size, pads, builds the placement map (Ecc200), adds
 * interleaved Reed-Solomon codewords and draws FImage. Every setter reruns Generate, so
 * FCodewords, FPlace and FImage follow FText and the settings. A failure leaves FErrorText set and
 * a blank symbol.
 */
#include "objects/barcode/pgnBarcodeDataMatrix.h"

#include "rtl/CodePage.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// rows, columns, region rows, region columns, data, data per block, error codewords per block
const TDatamatrixSize kSizes[31] = {
    {0, 0, 0, 0, 0, 0, 0},
    {10, 10, 10, 10, 3, 3, 5},         {12, 12, 12, 12, 5, 5, 7},          {8, 18, 8, 18, 5, 5, 7},
    {14, 14, 14, 14, 8, 8, 10},        {8, 32, 8, 16, 10, 10, 11},         {16, 16, 16, 16, 12, 12, 12},
    {12, 26, 12, 26, 16, 16, 14},      {18, 18, 18, 18, 18, 18, 14},       {20, 20, 20, 20, 22, 22, 18},
    {12, 36, 12, 18, 22, 22, 18},      {22, 22, 22, 22, 30, 30, 20},       {16, 36, 16, 18, 32, 32, 24},
    {24, 24, 24, 24, 36, 36, 24},      {26, 26, 26, 26, 44, 44, 28},       {16, 48, 16, 24, 49, 49, 28},
    {32, 32, 16, 16, 62, 62, 36},      {36, 36, 18, 18, 86, 86, 42},       {40, 40, 20, 20, 114, 114, 48},
    {44, 44, 22, 22, 144, 144, 56},    {48, 48, 24, 24, 174, 174, 68},     {52, 52, 26, 26, 204, 102, 42},
    {64, 64, 16, 16, 280, 140, 56},    {72, 72, 18, 18, 368, 92, 36},      {80, 80, 20, 20, 456, 114, 48},
    {88, 88, 22, 22, 576, 144, 56},    {96, 96, 24, 24, 696, 174, 68},     {104, 104, 26, 26, 816, 136, 56},
    {120, 120, 20, 20, 1050, 175, 68}, {132, 132, 22, 22, 1304, 163, 62}, {144, 144, 24, 24, 1558, 156, 62},
};

[[noreturn]] void raise(const QString& Message)
{
    throw rtl::Exception(Message);
}

// Codewords written into a buffer that refuses to go past its capacity.
struct Writer
{
    uint8_t* buffer;
    int capacity;
    int count = 0;

    // A full buffer writes nothing and returns false.
    bool put(int Value)
    {
        if (count >= capacity)
            return false;
        buffer[count++] = static_cast<uint8_t>(Value);
        return true;
    }
};

bool isDigitByte(uint8_t b)
{
    return b >= '0' && b <= '9';
}

// A byte in ASCII without digit pairs.
bool putAsciiByte(Writer& w, uint8_t b)
{
    if (b > 127)
        return w.put(235) && w.put(b - 127);
    return w.put(b + 1);
}

// Two digits take one codeword, 130 plus their value, so "42" gives 172. Any other byte takes b +
// 1, and bytes above 127 take two codewords, 235 and b - 127. For example, "12345" gives 142, 164,
// 54.
int AsciiEncodation(const uint8_t* Bytes, int Count, Writer& w)
{
    for (int i = 0; i < Count; ++i) {
        const uint8_t b = Bytes[i];
        if (i + 1 < Count && isDigitByte(b) && isDigitByte(Bytes[i + 1])) {
            if (!w.put(130 + (b - '0') * 10 + (Bytes[i + 1] - '0')))
                return -1;
            ++i;
        } else if (!putAsciiByte(w, b)) {
            return -1;
        }
    }
    return w.count;
}

// A character's place in this list is its shift-2 value.
const char kShift2[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_"; // 27

// The C40 or Text values of one byte.
void c40Values(uint8_t b, bool Text, std::vector<int>& Values)
{
    if (b > 127) {
        Values.push_back(1);
        Values.push_back(30);
        b = static_cast<uint8_t>(b - 128);
    }
    const char* shift2 = std::char_traits<char>::find(kShift2, 27, static_cast<char>(b));
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    if (b == ' ') {
        Values.push_back(3);
    } else if (isDigitByte(b)) {
        Values.push_back(b - '0' + 4);
    } else if (upper && !Text) {
        Values.push_back(b - 'A' + 14);
    } else if (lower && Text) {
        Values.push_back(b - 'a' + 14);
    } else if (b < 32) {
        Values.push_back(0);
        Values.push_back(b);
    } else if (shift2) {
        Values.push_back(1);
        Values.push_back(static_cast<int>(shift2 - kShift2));
    } else {
        // Shift 3: the grave accent, the other case's letters, '{', '|', '}', '~' and DEL.
        Values.push_back(2);
        if (upper)
            Values.push_back(b - 'A' + 1);
        else if (lower)
            Values.push_back(b - 'a' + 1);
        else
            Values.push_back(b - 96);
    }
}

// Packs three values into two codewords, returning false if either does not fit. For example, C40
// "ABC" is 14, 15, 16, which gives 1600*14 + 40*15 + 16 + 1 = 23017, that is 89 and 233.
bool putTriple(Writer& w, int c1, int c2, int c3)
{
    const int v = 1600 * c1 + 40 * c2 + c3 + 1;
    return w.put(v / 256) && w.put(v % 256);
}

// Only the values up to the last byte that ends on a multiple of three go into triples. Example:
// C40 "ABCD" gives one triple for "ABC", then 'D' in ASCII, for a total of latch, 2, unlatch and
// 69, which is 5 codewords.
int C40OrTextEncodation(const uint8_t* Bytes, int Count, Writer& w, bool Text)
{
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(Count) * 2);
    int lastPosition = 0;
    std::size_t lastCount = 0;
    for (int i = 0; i < Count; ++i) {
        c40Values(Bytes[i], Text, values);
        if (values.size() % 3 == 0) {
            lastPosition = i + 1;
            lastCount = values.size();
        }
    }
    if (values.size() % 3 != 0)
        values.resize(lastCount);
    const int triples = static_cast<int>(values.size() / 3);
    // Without a triple a latch and unlatch would say nothing (and some readers take the unlatch
    // for data): all of it goes in ASCII.
    if (triples == 0)
        return AsciiEncodation(Bytes, Count, w);
    // Checks room for the latch, every triple and the unlatch up front, which is why the put
    // results below are not tested.
    if (2 * triples > w.capacity - w.count - 2)
        return -1;
    w.put(Text ? 239 : 230);
    for (int t = 0; t < triples; ++t)
        putTriple(w, values[3 * t], values[3 * t + 1], values[3 * t + 2]);
    w.put(254);
    // What is left goes in ASCII.
    return AsciiEncodation(Bytes + lastPosition, Count - lastPosition, w) < 0 ? -1 : w.count;
}

// The latch itself is not randomised. Position is the number of codewords before the buffer (the
// FNC1), so each codeword's place p counts from 1 in the whole symbol.
int B256Encodation(const uint8_t* Bytes, int Count, Writer& w, int Position)
{
    if (Count == 0)
        return 0;
    const int start = w.count;
    if (!w.put(231))
        return -1;
    // A length of 250 or more takes two codewords: 600 gives 251, 100.
    if (Count < 250) {
        if (!w.put(Count))
            return -1;
    } else if (!w.put(Count / 250 + 249) || !w.put(Count % 250)) {
        return -1;
    }
    for (int i = 0; i < Count; ++i)
        if (!w.put(Bytes[i]))
            return -1;
    // The 255-state randomising of every codeword after the latch, by its place in the symbol.
    for (int i = start + 1; i < w.count; ++i) {
        // Example with Position 0: the codeword at i = 1 has p = 2 and pseudo (298 % 255) + 1 =
        // 44.
        const int p = Position + i + 1;
        const int pseudo = ((149 * p) % 255) + 1;
        w.buffer[i] = static_cast<uint8_t>((w.buffer[i] + pseudo) % 256);
    }
    return w.count;
}

int x12Value(uint8_t b)
{
    if (b == '\r')
        return 0;
    if (b == '*')
        return 1;
    if (b == '>')
        return 2;
    if (b == ' ')
        return 3;
    if (isDigitByte(b))
        return b - '0' + 4;
    if (b >= 'A' && b <= 'Z')
        return b - 'A' + 14;
    return -1;
}

// Only runs of six or more X12 characters are latched, and only whole multiples of three. Example:
// "ABCDEFGH;" gives the latch, four codewords for "ABCDEF", the unlatch, then G, H and ';' in
// ASCII, 9 codewords in all. Shorter runs stay entirely in ASCII.
int X12Encodation(const uint8_t* Bytes, int Count, Writer& w)
{
    bool inX12 = false;
    int i = 0;
    while (i < Count) {
        int j = i;
        while (j < Count && x12Value(Bytes[j]) >= 0)
            ++j;
        const int run = j - i;
        const int x12 = run >= 6 ? run / 3 * 3 : 0;
        if (x12 > 0) {
            if (!inX12 && !w.put(238))
                return -1;
            inX12 = true;
            for (int k = i; k < i + x12; k += 3)
                if (!putTriple(w, x12Value(Bytes[k]), x12Value(Bytes[k + 1]), x12Value(Bytes[k + 2])))
                    return -1;
        }
        // The rest of the run, and the byte that ended it, in ASCII.
        const int asciiEnd = j < Count ? j + 1 : j;
        for (int k = i + x12; k < asciiEnd; ++k) {
            if (inX12) {
                if (!w.put(254))
                    return -1;
                inX12 = false;
            }
            if (!putAsciiByte(w, Bytes[k]))
                return -1;
        }
        i = asciiEnd;
    }
    // A run that ends the text on a whole triple leaves X12 open, so the unlatch is written here.
    if (inX12 && !w.put(254))
        return -1;
    return w.count;
}

// Where the last unlatch started its closing codewords, and the characters of its group.
struct EdifactTail
{
    int start = -1;
    int length = 0;
    int pending = 0;
    uint8_t chars[3] = {};
};

// Bytes 32 to 94 are packed four to three codewords, 6 bits each, first value in the high bits.
// Example: "ABCD" gives 1, 2, 3, 4, which is group 0x420C4, so the codewords 0x04, 0x20, 0xC4.
// Every other byte unlatches and goes in ASCII.
int EdifactEncodation(const uint8_t* Bytes, int Count, Writer& w, EdifactTail& Tail)
{
    bool inEdifact = false;
    uint32_t group = 0;
    int values = 0;
    uint8_t chars[4] = {};
    Tail = EdifactTail();
    const auto add = [&](int Value) {
        chars[values] = static_cast<uint8_t>(Value);
        group |= static_cast<uint32_t>(Value & 0x3F) << (18 - 6 * values);
        if (++values < 4)
            return true;
        const bool ok = w.put(static_cast<int>(group >> 16)) && w.put(static_cast<int>((group >> 8) & 0xFF)) &&
                        w.put(static_cast<int>(group & 0xFF));
        group = 0;
        values = 0;
        return ok;
    };
    // The unlatch, then the codewords the group has started.
    const auto leave = [&]() {
        const int position = values;
        inEdifact = false;
        // Three pending characters plus the unlatch make a whole group, so no tail is recorded.
        if (position == 3) {
            Tail = EdifactTail();
            return add(31);
        }
        Tail.start = w.count;
        Tail.pending = position;
        std::copy(chars, chars + position, Tail.chars);
        group |= 31u << (18 - 6 * values);
        // With 0, 1 or 2 pending characters, the partial group with the unlatch needs 1, 2 or 3
        // codewords.
        const int started = position == 0 ? 1 : position == 1 ? 2 : 3;
        Tail.length = started;
        bool ok = true;
        for (int k = 0; k < started && ok; ++k)
            ok = w.put(static_cast<int>((group >> (16 - 8 * k)) & 0xFF));
        group = 0;
        values = 0;
        return ok;
    };
    for (int i = 0; i < Count; ++i) {
        const uint8_t b = Bytes[i];
        if (b >= 32 && b <= 94) {
            if (!inEdifact) {
                if (!w.put(240))
                    return -1;
                inEdifact = true;
            }
            if (!add(b))
                return -1;
        } else {
            if (inEdifact && !leave())
                return -1;
            if (!putAsciiByte(w, b))
                return -1;
        }
    }
    if (inEdifact && !leave())
        return -1;
    return w.count;
}

// GF(256) with the field polynomial 301.
struct Galois
{
    std::array<int, 256> log{};
    std::array<int, 255> exp{};
    Galois()
    {
        int v = 1;
        for (int i = 0; i < 255; ++i) {
            exp[static_cast<std::size_t>(i)] = v;
            log[static_cast<std::size_t>(v)] = i;
            v <<= 1;
            if (v & 0x100)
                v ^= 301;
        }
    }
    int mul(int a, int b) const
    {
        if (a == 0 || b == 0)
            return 0;
        // Example: mul(2, 2) = exp[1 + 1] = 4.
        return exp[static_cast<std::size_t>((log[static_cast<std::size_t>(a)] + log[static_cast<std::size_t>(b)]) % 255)];
    }
};

const Galois& gf()
{
    static const Galois g;
    return g;
}

// The generator polynomial (x - 2)(x - 2^2)...(x - 2^n), coefficient of x^k at k; n is at most 68.
const std::vector<int>& generator(int n)
{
    // Every degree from 1 to 68 is built on the first call; index 0 stays empty. Multiplying by (x
    // - root) shifts each coefficient up a power and adds its product with root, since subtraction
    // is addition in this field.
    static std::array<std::vector<int>, 69> cache = [] {
        std::array<std::vector<int>, 69> all;
        for (int count = 1; count <= 68; ++count) {
            std::vector<int> g{1};
            for (int i = 1; i <= count; ++i) {
                const int root = gf().exp[static_cast<std::size_t>(i)];
                std::vector<int> next(g.size() + 1, 0);
                for (std::size_t k = 0; k < g.size(); ++k) {
                    next[k + 1] ^= g[k];
                    next[k] ^= gf().mul(g[k], root);
                }
                g = std::move(next);
            }
            all[static_cast<std::size_t>(count)] = std::move(g);
        }
        return all;
    }();
    return cache[static_cast<std::size_t>(n)];
}

} // namespace

const TDatamatrixSize& datamatrixSize(int Index)
{
    // Out-of-range indexes are clamped: -1 gives the placeholder and 99 gives 144x144.
    return kSizes[std::clamp(Index, 0, 30)];
}

// Name order matches kSizes' indexes, so the property's value selects the table row.
const rtl::EnumInfo& DatamatrixSymbolSizeInfo()
{
    static const rtl::EnumInfo info(
        QStringLiteral("DatamatrixSymbolSize"),
        {QStringLiteral("AutoSize"),   QStringLiteral("Size10x10"),   QStringLiteral("Size12x12"),
         QStringLiteral("Size8x18"),   QStringLiteral("Size14x14"),   QStringLiteral("Size8x32"),
         QStringLiteral("Size16x16"),  QStringLiteral("Size12x26"),   QStringLiteral("Size18x18"),
         QStringLiteral("Size20x20"),  QStringLiteral("Size12x36"),   QStringLiteral("Size22x22"),
         QStringLiteral("Size16x36"),  QStringLiteral("Size24x24"),   QStringLiteral("Size26x26"),
         QStringLiteral("Size16x48"),  QStringLiteral("Size32x32"),   QStringLiteral("Size36x36"),
         QStringLiteral("Size40x40"),  QStringLiteral("Size44x44"),   QStringLiteral("Size48x48"),
         QStringLiteral("Size52x52"),  QStringLiteral("Size64x64"),   QStringLiteral("Size72x72"),
         QStringLiteral("Size80x80"),  QStringLiteral("Size88x88"),   QStringLiteral("Size96x96"),
         QStringLiteral("Size104x104"), QStringLiteral("Size120x120"), QStringLiteral("Size132x132"),
         QStringLiteral("Size144x144")});
    return info;
}

const rtl::EnumInfo& DatamatrixEncodingInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("DatamatrixEncoding"),
                                    {QStringLiteral("Auto"), QStringLiteral("Ascii"), QStringLiteral("C40"),
                                     QStringLiteral("Txt"), QStringLiteral("Base256"), QStringLiteral("X12"),
                                     QStringLiteral("Edifact")});
    return info;
}

const rtl::ClassInfo& TpgnBarcodeDataMatrix::staticClassInfo()
{
    using C = TpgnBarcodeDataMatrix;
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnBarcodeDataMatrix"), &TpgnBarcode2DBase::staticClassInfo())
            .enumeration(QStringLiteral("SymbolSize"), &C::SymbolSize, &C::SetSymbolSize, DatamatrixSymbolSizeInfo())
            .def(AutoSize)
            .enumeration(QStringLiteral("Encoding"), &C::Encoding, &C::SetEncoding, DatamatrixEncodingInfo())
            .def(Auto)
            .integer(QStringLiteral("CodePage"), &C::CodePage, &C::SetCodePage)
            .def(1251)
            .integer(QStringLiteral("PixelSize"), &C::PixelSize, &C::SetPixelSize)
            .def(3)
            .build();
    return info;
}

TpgnBarcodeDataMatrix::TpgnBarcodeDataMatrix()
{
    // Encodes the empty text at once, so a new symbol already has a size and an image.
    FPixelWidth = 3;
    FPixelHeight = 3;
    Generate(FText);
}

TpgnBarcodeDataMatrix::~TpgnBarcodeDataMatrix() = default;

void TpgnBarcodeDataMatrix::SetText(const QString& Value)
{
    // An unchanged text is not re-encoded.
    if (FText == Value)
        return;
    FText = Value;
    Generate(FText);
}

void TpgnBarcodeDataMatrix::SetSymbolSize(DatamatrixSymbolSize Value)
{
    FSymbolSize = Value;
    Generate(FText);
}

void TpgnBarcodeDataMatrix::SetEncoding(DatamatrixEncoding Value)
{
    FEncoding = Value;
    Generate(FText);
}

void TpgnBarcodeDataMatrix::SetCodePage(int Value)
{
    FCodePage = Value;
    Generate(FText);
}

void TpgnBarcodeDataMatrix::SetPixelSize(int Value)
{
    SetPixelWidth(Value);
    SetPixelHeight(Value);
}

// Only a DataMatrix source gives its kind settings; any other leaves them as they were. Nothing is
// re-encoded here, which is why SetBarType calls Generate after Assign.
void TpgnBarcodeDataMatrix::Assign(const rtl::Persistent* Source)
{
    TpgnBarcode2DBase::Assign(Source);
    const auto* src = dynamic_cast<const TpgnBarcodeDataMatrix*>(Source);
    if (!src || src == this)
        return;
    FHeight = src->FHeight;
    FSymbolSize = src->FSymbolSize;
    FEncoding = src->FEncoding;
    FCodePage = src->FCodePage;
}

// Example: "&1;01&1;21" becomes 0x0438, "01", 0x1D, "21". Only a leading marker turns into 0x0438,
// which Generate reads as FNC1; every other marker becomes 0x1D.
QString TpgnBarcodeDataMatrix::ReplaceControlCodes(const QString& AText)
{
    static const QString marker = QStringLiteral("&1;");
    QString text = AText;
    if (text.startsWith(marker))
        text.replace(0, marker.size(), QChar(0x0438));
    text.replace(marker, QString(QChar(0x1D)));
    return text;
}

void TpgnBarcodeDataMatrix::Generate(const QString& AText)
{
    // FText keeps the replaced text, so Text() afterwards shows the marker characters, not "&1;".
    FText = ReplaceControlCodes(AText);
    FErrorText.clear();
    try {
        // FNC1 is a character, whatever byte the code page would give it.
        const bool fnc1 = FText.startsWith(QChar(0x0438));
        const QByteArray bytes = rtl::stringToCodePage(fnc1 ? QStringView(FText).mid(1) : QStringView(FText), FCodePage);
        Generate(fnc1, bytes);
    } catch (const rtl::Exception& e) {
        FErrorText = e.message();
        // No image of an earlier text: a blank symbol of the size the settings give one that
        // holds no data (its SymbolSize, or the smallest), whatever was refused and in whatever
        // order the text and the settings came.
        const int index = FSymbolSize == AutoSize ? 1 : std::clamp(static_cast<int>(FSymbolSize), 1, 30);
        FSizeIndex = index;
        FHeight = kSizes[index].rows;
        FWidth = kSizes[index].columns;
        FImage.assign(static_cast<std::size_t>(BytesPerRow()) * static_cast<std::size_t>(FHeight), 0);
        FCodewords.clear();
        FPlace.clear();
    }
}

// Writes after the FNC1 codeword when there is one; the returned count excludes it. Auto runs all
// six encodations at full Capacity. On a tie the earlier one wins, because the comparison is
// strict, so ASCII beats the rest and Txt beats C40.
int TpgnBarcodeDataMatrix::GetEncodation(const uint8_t* Bytes, int Count, int Capacity)
{
    if (Capacity < 0)
        return -1;
    uint8_t* out = FCodewords.data() + FExtension;
    const auto run = [&](DatamatrixEncoding Which) {
        Writer w{out, Capacity};
        // Each run resets the tail, so only an EDIFACT result leaves one for FinishEdifact.
        FEdifactTail = TEdifactTail();
        switch (Which) {
        case Ascii: return AsciiEncodation(Bytes, Count, w);
        case C40: return C40OrTextEncodation(Bytes, Count, w, false);
        case Txt: return C40OrTextEncodation(Bytes, Count, w, true);
        case Base256: return B256Encodation(Bytes, Count, w, FExtension);
        case X12: return X12Encodation(Bytes, Count, w);
        case Edifact: {
            EdifactTail tail;
            const int n = EdifactEncodation(Bytes, Count, w, tail);
            FEdifactTail.start = tail.start;
            FEdifactTail.length = tail.length;
            FEdifactTail.pending = tail.pending;
            std::copy(tail.chars, tail.chars + 3, FEdifactTail.chars);
            return n;
        }
        case Auto: break;
        }
        return -1;
    };
    if (FEncoding != Auto)
        return run(FEncoding);
    int best = -1;
    DatamatrixEncoding winner = Auto;
    for (DatamatrixEncoding e : {Ascii, Txt, C40, Base256, X12, Edifact}) {
        const int n = run(e);
        if (n >= 0 && (best < 0 || n < best)) {
            best = n;
            winner = e;
        }
    }
    // The buffer holds the last one run.
    if (best >= 0 && winner != Edifact)
        run(winner);
    return best;
}

void TpgnBarcodeDataMatrix::Generate(bool Fnc1, const QByteArray& Bytes)
{
    // Room for the largest symbol: data and error codewords.
    FCodewords.assign(static_cast<std::size_t>(kMaxData + 10 * 62), 0);
    FExtension = Fnc1 ? 1 : 0;
    if (Fnc1)
        FCodewords[0] = kFnc1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(Bytes.constData());
    const int n = static_cast<int>(Bytes.size());
    // First pass against the largest capacity, only to learn the needed count.
    int count = GetEncodation(bytes, n, kMaxData - FExtension);
    if (count < 0)
        raise(QStringLiteral("The text is too big."));
    count += FExtension;

    int index = 0;
    // The first size whose data capacity holds count. Example: 6 codewords skip 10x10 (3), 12x12
    // (5) and 8x18 (5), and take 14x14 (8).
    if (FSymbolSize == AutoSize) {
        for (int k = 1; k <= 30 && index == 0; ++k)
            if (kSizes[k].data >= count)
                index = k;
    } else {
        index = std::clamp(static_cast<int>(FSymbolSize), 1, 30);
        // A fixed size is re-encoded against its own capacity, so Auto may choose another
        // encodation there.
        count = GetEncodation(bytes, n, kSizes[index].data - FExtension);
        if (count < 0)
            raise(QStringLiteral(" The text is too big."));
        count += FExtension;
    }
    const TDatamatrixSize& size = kSizes[index];
    FinishEdifact(count, size.data);
    FSizeIndex = index;
    FHeight = size.rows;
    FWidth = size.columns;
    FImage.assign(static_cast<std::size_t>(BytesPerRow()) * static_cast<std::size_t>(FHeight), 0);

    MakePadding(count, size.data);
    // Rows and columns without the two border lines of each region. Example: 32x32 with 16-row
    // regions gives 32 - 2*2 = 28.
    FPlaceRows = size.rows - 2 * (size.rows / size.regionRows);
    FPlaceColumns = size.columns - 2 * (size.columns / size.regionColumns);
    Ecc200(FPlaceRows, FPlaceColumns);
    GenerateECC();
    Draw();
}

// start counts the FNC1. after is the number of ASCII codewords that followed the unlatch.
// Example: an 8-codeword symbol with a tail at 6, one pending 'A', length 2 and nothing after:
// codewords 6 and 7 become the single 66, and Count becomes 7.
void TpgnBarcodeDataMatrix::FinishEdifact(int& Count, int DataCapacity)
{
    // Readers take the symbol's last two data codewords as ASCII whenever an EDIFACT group would
    // start there, so a closing group in that place becomes its characters in ASCII, unlatch
    // dropped.
    const TEdifactTail& tail = FEdifactTail;
    if (tail.start < 0)
        return;
    const int start = FExtension + tail.start;
    if (DataCapacity - start > 2)
        return;
    uint8_t* at = FCodewords.data() + start;
    const int after = Count - start - tail.length;
    std::memmove(at + tail.pending, at + tail.length, static_cast<std::size_t>(after));
    for (int k = 0; k < tail.pending; ++k)
        at[k] = static_cast<uint8_t>(tail.chars[k] + 1);
    Count = start + tail.pending + after;
    FEdifactTail = TEdifactTail();
}

// The first pad is 129; each later one is randomised by its 1-based place p. Example: i = 5 gives
// p = 6, 129 + (894 % 253) + 1 = 265, and 265 - 254 = 11.
void TpgnBarcodeDataMatrix::MakePadding(int From, int To)
{
    for (int i = From; i < To; ++i) {
        if (i == From) {
            FCodewords[static_cast<std::size_t>(i)] = 129;
            continue;
        }
        const int p = i + 1;
        int pad = 129 + ((149 * p) % 253) + 1;
        if (pad > 254)
            pad -= 254;
        FCodewords[static_cast<std::size_t>(i)] = static_cast<uint8_t>(pad);
    }
}

// A negative row or column wraps to the other side with the shift placement needs. The stored
// value 8*Chr + Bit - 1 is at least 8, so it never collides with 0 (empty) or 1 (fixed dark).
void TpgnBarcodeDataMatrix::Module(int Row, int Col, int Chr, int Bit)
{
    if (Row < 0) {
        Row += FPlaceRows;
        Col += 4 - ((FPlaceRows + 4) % 8);
    }
    if (Col < 0) {
        Col += FPlaceColumns;
        Row += 4 - ((FPlaceColumns + 4) % 8);
    }
    // Codeword Chr (from 1), bit Bit (1 the most significant).
    FPlace[static_cast<std::size_t>(Row * FPlaceColumns + Col)] = 8 * Chr + Bit - 1;
}

// The eight bits of codeword Chr in an L shape whose last bit sits at (Row, Col); cells outside
// the area wrap through Module.
void TpgnBarcodeDataMatrix::Utah(int Row, int Col, int Chr)
{
    Module(Row - 2, Col - 2, Chr, 1);
    Module(Row - 2, Col - 1, Chr, 2);
    Module(Row - 1, Col - 2, Chr, 3);
    Module(Row - 1, Col - 1, Chr, 4);
    Module(Row - 1, Col, Chr, 5);
    Module(Row, Col - 2, Chr, 6);
    Module(Row, Col - 1, Chr, 7);
    Module(Row, Col, Chr, 8);
}

// Corner1 to Corner4 place a whole codeword at the area's corners; Ecc200 calls each one only for
// its own row, column and width condition.
void TpgnBarcodeDataMatrix::Corner1(int Chr)
{
    const int r = FPlaceRows;
    const int c = FPlaceColumns;
    Module(r - 1, 0, Chr, 1);
    Module(r - 1, 1, Chr, 2);
    Module(r - 1, 2, Chr, 3);
    Module(0, c - 2, Chr, 4);
    Module(0, c - 1, Chr, 5);
    Module(1, c - 1, Chr, 6);
    Module(2, c - 1, Chr, 7);
    Module(3, c - 1, Chr, 8);
}

void TpgnBarcodeDataMatrix::Corner2(int Chr)
{
    const int r = FPlaceRows;
    const int c = FPlaceColumns;
    Module(r - 3, 0, Chr, 1);
    Module(r - 2, 0, Chr, 2);
    Module(r - 1, 0, Chr, 3);
    Module(0, c - 4, Chr, 4);
    Module(0, c - 3, Chr, 5);
    Module(0, c - 2, Chr, 6);
    Module(0, c - 1, Chr, 7);
    Module(1, c - 1, Chr, 8);
}

void TpgnBarcodeDataMatrix::Corner3(int Chr)
{
    const int r = FPlaceRows;
    const int c = FPlaceColumns;
    Module(r - 3, 0, Chr, 1);
    Module(r - 2, 0, Chr, 2);
    Module(r - 1, 0, Chr, 3);
    Module(0, c - 2, Chr, 4);
    Module(0, c - 1, Chr, 5);
    Module(1, c - 1, Chr, 6);
    Module(2, c - 1, Chr, 7);
    Module(3, c - 1, Chr, 8);
}

void TpgnBarcodeDataMatrix::Corner4(int Chr)
{
    const int r = FPlaceRows;
    const int c = FPlaceColumns;
    Module(r - 1, 0, Chr, 1);
    Module(r - 1, c - 1, Chr, 2);
    Module(0, c - 3, Chr, 3);
    Module(0, c - 2, Chr, 4);
    Module(0, c - 1, Chr, 5);
    Module(1, c - 3, Chr, 6);
    Module(1, c - 2, Chr, 7);
    Module(1, c - 1, Chr, 8);
}

// Walks the area diagonally, up-right and then down-left, from row 4 column 0. Each cell still
// empty and inside the area starts the next codeword; chr counts codewords from 1.
void TpgnBarcodeDataMatrix::Ecc200(int NRow, int NCol)
{
    FPlace.assign(static_cast<std::size_t>(NRow) * static_cast<std::size_t>(NCol), 0);
    const auto at = [&](int Row, int Col) { return FPlace[static_cast<std::size_t>(Row * NCol + Col)]; };
    int chr = 1;
    int row = 4;
    int col = 0;
    do {
        if (row == NRow && col == 0)
            Corner1(chr++);
        if (row == NRow - 2 && col == 0 && NCol % 4 != 0)
            Corner2(chr++);
        if (row == NRow - 2 && col == 0 && NCol % 8 == 4)
            Corner3(chr++);
        if (row == NRow + 4 && col == 2 && NCol % 8 == 0)
            Corner4(chr++);
        // Up and to the right.
        do {
            if (row < NRow && col >= 0 && at(row, col) == 0)
                Utah(row, col, chr++);
            row -= 2;
            col += 2;
        } while (row >= 0 && col < NCol);
        row += 1;
        col += 3;
        // Down and to the left.
        do {
            if (row >= 0 && col < NCol && at(row, col) == 0)
                Utah(row, col, chr++);
            row += 2;
            col -= 2;
        } while (row < NRow && col >= 0);
        row += 3;
        col += 1;
    } while (row < NRow || col < NCol);
    // A bottom-right corner left unfilled gets the fixed pattern.
    if (at(NRow - 1, NCol - 1) == 0) {
        // The other cell is row NRow - 2, column NCol - 2.
        FPlace[static_cast<std::size_t>(NRow * NCol - 1)] = 1;
        FPlace[static_cast<std::size_t>(NRow * NCol - NCol - 2)] = 1;
    }
}

// A shift-register division: r[0] is the highest remainder coefficient. g's leading coefficient
// g[EccCount] is 1 and is never read. Ecc receives the remainder highest power first.
void TpgnBarcodeDataMatrix::ReedSolomonBlock(const uint8_t* Data, int Count, uint8_t* Ecc, int EccCount)
{
    const std::vector<int>& g = generator(EccCount);
    // The remainder of Data(x) * x^n divided by g(x), highest power first.
    std::vector<int> r(static_cast<std::size_t>(EccCount), 0);
    for (int i = 0; i < Count; ++i) {
        const int k = Data[i] ^ r[0];
        for (int j = 0; j < EccCount - 1; ++j)
            r[static_cast<std::size_t>(j)] =
                r[static_cast<std::size_t>(j + 1)] ^ gf().mul(k, g[static_cast<std::size_t>(EccCount - 1 - j)]);
        r[static_cast<std::size_t>(EccCount - 1)] = gf().mul(k, g[0]);
    }
    for (int j = 0; j < EccCount; ++j)
        Ecc[j] = static_cast<uint8_t>(r[static_cast<std::size_t>(j)]);
}

// Block b takes data codewords b, b + blocks and so on, and its k-th error codeword goes to data +
// k*blocks + b. Example: 144x144 has 1560 / 156 = 10 blocks, with eight of 156 data codewords and
// two of 155. At the end the buffer is cut to data plus all error codewords.
void TpgnBarcodeDataMatrix::GenerateECC()
{
    const TDatamatrixSize& size = kSizes[FSizeIndex];
    const int blocks = (size.data + 2) / size.block;
    uint8_t data[256];
    uint8_t ecc[68];
    for (int b = 0; b < blocks; ++b) {
        int n = 0;
        for (int i = b; i < size.data; i += blocks)
            data[n++] = FCodewords[static_cast<std::size_t>(i)];
        ReedSolomonBlock(data, n, ecc, size.ecc);
        for (int k = 0; k < size.ecc; ++k)
            FCodewords[static_cast<std::size_t>(size.data + k * blocks + b)] = ecc[k];
    }
    FCodewords.resize(static_cast<std::size_t>(size.data + blocks * size.ecc));
}

// Row-major, one bit per module, most significant bit first: X = 10 sets mask 0x20 in byte 1 of
// row Y.
void TpgnBarcodeDataMatrix::SetBit(int X, int Y)
{
    FImage[static_cast<std::size_t>(Y * BytesPerRow() + X / 8)] |= static_cast<uint8_t>(0x80 >> (X % 8));
}

void TpgnBarcodeDataMatrix::Draw()
{
    const TDatamatrixSize& size = kSizes[FSizeIndex];
    std::fill(FImage.begin(), FImage.end(), 0);
    // Each region gets a solid left column and bottom row, with alternating top row (even columns)
    // and right column (odd rows).
    for (int top = 0; top < size.rows; top += size.regionRows) {
        for (int left = 0; left < size.columns; left += size.regionColumns) {
            for (int c = 0; c < size.regionColumns; ++c) {
                if (c % 2 == 0)
                    SetBit(left + c, top);
                SetBit(left + c, top + size.regionRows - 1);
            }
            for (int r = 0; r < size.regionRows; ++r) {
                SetBit(left, top + r);
                if (r % 2 == 1)
                    SetBit(left + size.regionColumns - 1, top + r);
            }
        }
    }
    const int stream = static_cast<int>(FCodewords.size());
    for (int r = 0; r < FPlaceRows; ++r) {
        for (int c = 0; c < FPlaceColumns; ++c) {
            const int z = FPlace[static_cast<std::size_t>(r * FPlaceColumns + c)];
            bool dark = z == 1;
            if (z > 1) {
                // Codeword z/8 - 1, bit mask 128 >> (z % 8): Bit 1 gives z % 8 = 0, which is the
                // most significant bit.
                const int cw = z / 8 - 1;
                dark = cw >= 0 && cw < stream && (FCodewords[static_cast<std::size_t>(cw)] & (128 >> (z % 8)));
            }
            if (dark)
                SetBit(c + 2 * (c / (size.regionColumns - 2)) + 1, r + 2 * (r / (size.regionRows - 2)) + 1);
        }
    }
}
