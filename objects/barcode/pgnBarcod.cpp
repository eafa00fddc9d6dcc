/*
 * Turns a text and a barcode type into a string of module characters and draws it as bars on a
 * canvas, with the text set under them. Each encoder writes one character per bar or space:
 * '0'-'3' a space, '5'-'8' a full bar and 'A'-'D' a half bar, and the digit picks one of the four
 * widths MakeModules derives from Modul and Ratio. Encode runs EncodeData once per set of inputs
 * and caches the data, its width and the text as the encoders rewrote it, and GetWidth and
 * DrawBarcode both read that cache. DrawBarcode fits that width into the caller's rectangle,
 * DoLines strokes the bars and OutText lays the digits out in boxes under them.
 */
#include "objects/barcode/pgnBarcod.h"
#include "objects/barcode/pgnBarcodeText.h"

#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// ---- tables of the published standards ----

// 2 of 5: five elements per digit, W wide, N narrow.
const char* const kTable25[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                  "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

// Code 39: character, nine elements (bar, space, ...) W wide / N narrow, check value.
struct Code39Row
{
    char Ch;
    const char* Pattern;
    // Value used in the modulo-43 check; '*' shares value 0 with '0', so a check sum of 0 finds
    // the '0' row, which comes first in the table.
    int Value;
};
// Row 39 is the '*' start and stop row, the one row39 falls back to.
const Code39Row kTable39[44] = {
    {'0', "NNNWWNWNN", 0},  {'1', "WNNWNNNNW", 1},  {'2', "NNWWNNNNW", 2},  {'3', "WNWWNNNNN", 3},
    {'4', "NNNWWNNNW", 4},  {'5', "WNNWWNNNN", 5},  {'6', "NNWWWNNNN", 6},  {'7', "NNNWNNWNW", 7},
    {'8', "WNNWNNWNN", 8},  {'9', "NNWWNNWNN", 9},  {'A', "WNNNNWNNW", 10}, {'B', "NNWNNWNNW", 11},
    {'C', "WNWNNWNNN", 12}, {'D', "NNNNWWNNW", 13}, {'E', "WNNNWWNNN", 14}, {'F', "NNWNWWNNN", 15},
    {'G', "NNNNNWWNW", 16}, {'H', "WNNNNWWNN", 17}, {'I', "NNWNNWWNN", 18}, {'J', "NNNNWWWNN", 19},
    {'K', "WNNNNNNWW", 20}, {'L', "NNWNNNNWW", 21}, {'M', "WNWNNNNWN", 22}, {'N', "NNNNWNNWW", 23},
    {'O', "WNNNWNNWN", 24}, {'P', "NNWNWNNWN", 25}, {'Q', "NNNNNNWWW", 26}, {'R', "WNNNNNWWN", 27},
    {'S', "NNWNNNWWN", 28}, {'T', "NNNNWNWWN", 29}, {'U', "WWNNNNNNW", 30}, {'V', "NWWNNNNNW", 31},
    {'W', "WWWNNNNNN", 32}, {'X', "NWNNWNNNW", 33}, {'Y', "WWNNWNNNN", 34}, {'Z', "NWWNWNNNN", 35},
    {'-', "NWNNNNWNW", 36}, {'.', "WWNNNNWNN", 37}, {' ', "NWWNNNWNN", 38}, {'*', "NWNNWNWNN", 0},
    {'$', "NWNWNWNNN", 39}, {'/', "NWNWNNNWN", 40}, {'+', "NWNNNWNWN", 41}, {'%', "NNNWNWNWN", 42},
};

// Code 93: the 47 values in order (the shifts ($), (%), (/), (+) written "[", "]", "{", "}"),
// each with six element widths.
const char kChars93[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
// Indexed by a character's position in kChars93, which is its Code 93 value; each string holds
// bar, space, bar, space, bar, space widths as digits 1 to 4.
const char* const kTable93[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};

// Code 128: element widths of values 0..105; the stop apart.
const char* const kTable128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
// Seven widths starting with a bar, so the stop both starts and ends on a bar.
const char kStop128[] = "2331112";
// Width digit 1..4 of element I as a module character (see Convert): bars at even elements.
constexpr char moduleOf(char Width, size_t I)
{
    // Width '1'..'4' becomes '5'..'8' at even positions and '0'..'3' at odd ones; width '2' at
    // position 0 gives '6', at position 1 it gives '1'.
    return static_cast<char>(Width + (I % 2 == 0 ? '5' - '1' : '0' - '1'));
}
// The values and the stop as module characters: each value starts with a bar, so the values'
// characters join as the joined widths convert.
const std::array<std::array<char, 6>, 106> kModules128 = [] {
    // Built once at start-up so Code_128 only copies six bytes per value.
    std::array<std::array<char, 6>, 106> modules{};
    for (size_t v = 0; v < modules.size(); ++v)
        for (size_t i = 0; i < 6; ++i)
            modules[v][i] = moduleOf(kTable128[v][i], i);
    return modules;
}();
const std::array<char, 7> kStopModules128 = [] {
    std::array<char, 7> modules{};
    for (size_t i = 0; i < modules.size(); ++i)
        modules[i] = moduleOf(kStop128[i], i);
    return modules;
}();
// The Code 128 value of FNC1, sent after the start in the EAN variants and wherever kFNC1Text
// appears in the text.
const int kFNC1 = 102;
// Marker written in Text to ask for FNC1; it is six characters long, which is why Code_128 steps
// six past it, and withoutFNC1 removes it before check digits and the caption.
const QByteArray kFNC1Text("&FNC1;");

// PostNet: five bars per digit, F full, H half.
const char* const kTablePostNet[10] = {"FFHHH", "HHHFF", "HHFHF", "HHFFH", "HFHHF",
                                       "HFHFH", "HFFHH", "FHHHF", "FHHFH", "FHFHH"};

// Codabar: the 20 characters, seven elements each (bar, space, ...).
const char kCharsCodabar[] = "0123456789-$:/.+ABCD";
// Indexed by position in kCharsCodabar; entries 16 and 17 are the A and B that Code_Codabar uses
// as start and stop.
const char* const kTableCodabar[20] = {
    "NNNNNWW", "NNNNWWN", "NNNWNNW", "WWNNNNN", "NNWNNWN", "WNNNNWN", "NWNNNNW", "NWNNWNN", "NWWNNNN", "WNNWNNN",
    "NNNWWNN", "NNWWNNN", "WNNNWNW", "WNWNNNW", "WNWNWNN", "NNWNWNW", "NNWWNWN", "NWNWNNW", "NNNWNWW", "NNNWWWN",
};

// EAN and UPC: module counts of number set A (L, odd parity): space, bar, space, bar.
const char* const kTableEANA[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
// EAN-13 parity of digits 2-7 by the first digit.
const char* const kParityEAN13[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
// UPC-E number system 0 parity by check digit.
const char* const kParityUPCE[10] = {"GGGLLL", "GGLGLL", "GGLLGL", "GGLLLG", "GLGGLL",
                                     "GLLGGL", "GLLLGG", "GLGLGL", "GLGLLG", "GLLGLG"};

// Builds a byte array from a brace list of characters, used to append pairs and groups of four in
// one step.
QByteArray chars(std::initializer_list<char> List)
{
    return QByteArray(List.begin(), static_cast<qsizetype>(List.size()));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// L: space, bar, space, bar of the digit's module counts.
QByteArray eanL(int d)
{
    // Space widths become '0'+w-1 and bar widths '5'+w-1, so a count of 1 to 4 picks
    // FModules[0..3]; digit 0 ("3211") gives "2605".
    const char* w = kTableEANA[d];
    return chars({char('0' + w[0] - '1'), char('5' + w[1] - '1'), char('0' + w[2] - '1'), char('5' + w[3] - '1')});
}

// R: the same counts as bar, space, bar, space.
QByteArray eanR(int d)
{
    const char* w = kTableEANA[d];
    // Digit 0 gives "7150": the bars and spaces of L swap places.
    return chars({char('5' + w[0] - '1'), char('0' + w[1] - '1'), char('5' + w[2] - '1'), char('0' + w[3] - '1')});
}

// G: R read backwards.
QByteArray eanG(int d)
{
    // Reversing keeps the bar-space alternation but starts the digit with a space again; digit 0
    // gives "0517".
    QByteArray r = eanR(d);
    std::reverse(r.begin(), r.end());
    return r;
}

// Trims blanks and control characters at both ends.
QByteArray trimmed(const QByteArray& S)
{
    // Every byte at or below the space code counts as blank; a text of only blanks gives an empty
    // array.
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && static_cast<unsigned char>(S[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ')
        --e;
    return S.mid(b, e - b);
}

// Whether S holds "&FNC1;" at I.
bool fnc1At(const QByteArray& S, qsizetype I)
{
    return S[I] == '&' && QByteArrayView(S).sliced(I).startsWith(kFNC1Text);
}

QByteArray withoutFNC1(QByteArray S)
{
    // Removes every occurrence of the marker, wherever it stands.
    return S.replace(kFNC1Text, QByteArray());
}

// The full-ASCII pairs of Code 39 (Shift = "$%/+") and Code 93 (Shift = "[]{}"). Characters above
// 127 are dropped.
QByteArray fullAscii(const QByteArray& Text, const char Dollar, const char Percent, const char Slash, const char Plus)
{
    // Reserved at twice the length, since every character becomes at most two.
    QByteArray r;
    r.reserve(Text.size() * 2);
    for (char ch : Text) {
        const int c = static_cast<unsigned char>(ch);
        // Each branch maps a range onto consecutive letters after a shift character; 'a' gives
        // Plus then 'A', and code 28 gives Percent then 'B'.
        if (c == 0)
            r += chars({Percent, 'U'});
        else if (c <= 26)
            r += chars({Dollar, char('A' + c - 1)});
        else if (c <= 31)
            r += chars({Percent, char('A' + c - 27)});
        else if (c == ' ' || isDigit(ch) || (c >= 'A' && c <= 'Z'))
            r += ch;
        else if (c >= '!' && c <= '/')
            r += chars({Slash, char('A' + c - '!')});
        else if (c == ':')
            r += chars({Slash, 'Z'});
        else if (c >= ';' && c <= '?')
            r += chars({Percent, char('F' + c - ';')});
        else if (c == '@')
            r += chars({Percent, 'V'});
        else if (c >= '[' && c <= '_')
            r += chars({Percent, char('K' + c - '[')});
        else if (c == '`')
            r += chars({Percent, 'W'});
        else if (c >= 'a' && c <= 'z')
            r += chars({Plus, char('A' + c - 'a')});
        else if (c >= '{' && c <= '~')
            r += chars({Percent, char('P' + c - '{')});
        else if (c == 127)
            r += chars({Percent, 'T'});
    }
    return r;
}

// The add-on check digit of Nr without its last character, appended in its place: weights 3 and
// 9 alternating from the rightmost digit (3), sum mod 10.
QByteArray getSupp(const QByteArray& Nr)
{
    // The last character of Nr is only a placeholder and is dropped; callers pass the digits with
    // '0' appended.
    const QByteArray digits = Nr.left(Nr.size() - 1);
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += rtl::StrToInt(QString(QLatin1Char(digits[i]))) * weight;
        weight = weight == 3 ? 9 : 3;
    }
    // "12345" plus its placeholder sums 5*3 + 4*9 + 3*3 + 2*9 + 1*3 = 81, giving "123451".
    return digits + char('0' + sum % 10);
}

// The UPC-A number of a UPC-E symbol: number system, six digits expanded by the last of them.
QByteArray upcEExpansion(char NumberSystem, const QByteArray& Six)
{
    // The sixth digit decides where zeros go: 0-2 keep it as the third digit and put four zeros
    // before the last three, 3 and 4 put five zeros after three or four digits, 5-9 put four zeros
    // before it; "123455" with system 0 gives "01234500005".
    const char d6 = Six[5];
    QByteArray r(1, NumberSystem);
    if (d6 <= '2')
        r += Six.left(2) + d6 + "0000" + Six.mid(2, 3);
    else if (d6 == '3')
        r += Six.left(3) + "00000" + Six.mid(3, 2);
    else if (d6 == '4')
        r += Six.left(4) + "00000" + Six.mid(4, 1);
    else
        r += Six.left(5) + "0000" + d6;
    return r;
}

} // namespace

const rtl::EnumInfo& TpgnBarcodeTypeInfo()
{
    // The static is built on the first call and shared after; the names follow the same order as
    // the rows of BarcodeTypeInfo.
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnBarcodeType"),
        {QStringLiteral("bcCode_2_5_interleaved"), QStringLiteral("bcCode_2_5_industrial"),
         QStringLiteral("bcCode_2_5_matrix"), QStringLiteral("bcCode39"), QStringLiteral("bcCode39Extended"),
         QStringLiteral("bcCode128A"), QStringLiteral("bcCode128B"), QStringLiteral("bcCode128C"),
         QStringLiteral("bcCode93"), QStringLiteral("bcCode93Extended"), QStringLiteral("bcCodeMSI"),
         QStringLiteral("bcCodePostNet"), QStringLiteral("bcCodeCodabar"), QStringLiteral("bcCodeEAN8"),
         QStringLiteral("bcCodeEAN13"), QStringLiteral("bcCodeUPC_A"), QStringLiteral("bcCodeUPC_E0"),
         QStringLiteral("bcCodeUPC_E1"), QStringLiteral("bcCodeUPC_Supp2"), QStringLiteral("bcCodeUPC_Supp5"),
         QStringLiteral("bcCodeEAN128A"), QStringLiteral("bcCodeEAN128B"), QStringLiteral("bcCodeEAN128C")});
    return info;
}

const rtl::EnumInfo& TpgnCheckSumMethodInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnCheckSumMethod"),
                                    {QStringLiteral("csmNone"), QStringLiteral("csmModulo10")});
    return info;
}

// One row per barcode type, indexed by the type's value in EncodeData; the second field marks the
// types whose text must be all digits, which EncodeData trims and checks before encoding. EAN128C
// counts as numeric, but its &FNC1; markers are removed before that check.
const std::array<TpgnBarcodeTypeInfoRow, kBarcodeTypeCount> BarcodeTypeInfo = {{
    {"2_5_interleaved", true},
    {"2_5_industrial", true},
    {"2_5_matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", false},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
}};

const rtl::ClassInfo& TpgnBarcode::staticClassInfo()
{
    using C = TpgnBarcode;
    const QString color = QStringLiteral("TAlphaColor");
    // Text passes between the stored bytes and a QString through the ansi helpers. Width has no
    // setter: its getter encodes through GetWidth, which is not const, hence the const_cast.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TpgnBarcode"), &rtl::Component::staticClassInfo())
            .string(
                QStringLiteral("Text"), [](const C& b) { return rtl::ansiToString(b.Text()); },
                [](C& b, const QString& v) { b.SetText(rtl::stringToAnsi(v)); })
            .integer(QStringLiteral("Modul"), &C::Modul, &C::SetModul)
            .float64(QStringLiteral("Ratio"), &C::Ratio, &C::SetRatio)
            .enumeration(QStringLiteral("Typ"), &C::Typ, &C::SetTyp, TpgnBarcodeTypeInfo())
            .def(bcCodeEAN13)
            .boolean(QStringLiteral("Checksum"), &C::CheckSum, &C::SetCheckSum)
            .def(0)
            .enumeration(QStringLiteral("CheckSumMethod"), &C::CheckSumMethod, &C::SetCheckSumMethod,
                         TpgnCheckSumMethodInfo())
            .def(csmModulo10)
            .float64(QStringLiteral("Angle"), &C::Angle, &C::SetAngle)
            .float32(
                QStringLiteral("Width"), [](const C& b) { return const_cast<C&>(b).GetWidth(); }, nullptr)
            .float32(QStringLiteral("Height"), &C::Height, &C::SetHeight)
            .integer(
                QStringLiteral("Color"), [](const C& b) { return static_cast<qint32>(b.Color()); }, &C::SetColor, color)
            .def(0)
            .integer(
                QStringLiteral("ColorBar"), [](const C& b) { return static_cast<qint32>(b.ColorBar()); },
                &C::SetColorBar, color)
            .integer(
                QStringLiteral("FontColor"), [](const C& b) { return static_cast<qint32>(b.FontColor()); },
                &C::SetFontColor, color)
            .def(-16777216)
            .unsupported(QStringLiteral("Font"), QStringLiteral("TFont"))
            .creatable()
            .build();
    return info;
}

TpgnBarcode::TpgnBarcode(rtl::Component* AOwner) : rtl::Component(AOwner), FFont(QStringLiteral("Arial"))
{
    // The caption's default size; OutText turns points into pixels at 96 per inch.
    FFont.setPointSizeF(9);
}

TpgnBarcode::~TpgnBarcode() = default;

void TpgnBarcode::Assign(const rtl::Persistent* Source)
{
    // Only another TpgnBarcode is copied; any other source leaves this object as it is. The font,
    // the font colour and the cached encoding are not copied here.
    const auto* s = dynamic_cast<const TpgnBarcode*>(Source);
    if (!s)
        return;
    FHeight = s->FHeight;
    FText = s->FText;
    FTop = s->FTop;
    FLeft = s->FLeft;
    FModul = s->FModul;
    FRatio = s->FRatio;
    FTyp = s->FTyp;
    FCheckSum = s->FCheckSum;
    FAngle = s->FAngle;
    FColor = s->FColor;
    FColorBar = s->FColorBar;
    FCheckSumMethod = s->FCheckSumMethod;
}

void TpgnBarcode::RaiseInternalError() const
{
    // Raised by MakeModules on an oversized width and by OneBarProps and WidthOf on a character
    // outside the module alphabet.
    throw rtl::Exception(QStringLiteral("%1: internal Error").arg(ClassName()));
}

// ---- module widths and the module alphabet ----

void TpgnBarcode::MakeModules()
{
    // low is the smallest wide-to-narrow ratio a type accepts; types left at 0 take Ratio as it
    // is.
    double low = 0;
    switch (FTyp) {
    case bcCode_2_5_interleaved:
    case bcCode_2_5_industrial:
    case bcCode39:
    case bcCode39Extended:
    case bcCodeCodabar:
    case bcCodeEAN8:
    case bcCodeEAN13:
    case bcCodeUPC_A:
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5:
        low = 2.0;
        break;
    case bcCode_2_5_matrix:
        low = 2.25;
        break;
    default:
        break;
    }
    // Clamping writes back to FRatio, so the property itself changes: Ratio 1.5 on Code 39 becomes
    // 2.0 and 3.5 becomes 3.0.
    if (low > 0) {
        if (FRatio < low)
            FRatio = low;
        else if (FRatio > 3.0)
            FRatio = 3.0;
    }
    // Whole widths kept at full range: a width that does not fit 32 bits is refused, never
    // wrapped into a negative or small one.
    const double wide = std::nearbyint(static_cast<double>(FModul) * FRatio);
    // Half of the int range leaves room for w1 * 2.
    constexpr double limit = std::numeric_limits<int32_t>::max() / 2;
    if (!std::isfinite(wide) || std::fabs(wide) > limit)
        RaiseInternalError();
    const int w1 = static_cast<int>(wide);
    // Widths by index: narrow, wide, one and a half wide rounded down, double wide. Modul 2 and
    // Ratio 2.5 give w1 5 and {2, 5, 7, 10}; at Ratio 2 they are 1, 2, 3 and 4 narrow modules, the
    // widths the table digits name.
    FModules = {FModul, w1, w1 * 3 / 2, w1 * 2};
}

// Width and LineType are only written for a valid Code; any other character throws before either
// changes.
void TpgnBarcode::OneBarProps(char Code, int& Width, TpgnBarLineType& LineType) const
{
    if (Code >= '0' && Code <= '3') {
        LineType = bltWhite;
        Width = FModules[static_cast<size_t>(Code - '0')];
    } else if (Code >= '5' && Code <= '8') {
        LineType = bltBlack;
        Width = FModules[static_cast<size_t>(Code - '5')];
    } else if (Code >= 'A' && Code <= 'D') {
        LineType = bltBlackHalf;
        Width = FModules[static_cast<size_t>(Code - 'A')];
    } else {
        RaiseInternalError();
    }
}

double TpgnBarcode::WidthOf(const QByteArray& Data) const
{
    // The characters' widths as OneBarProps reads them.
    static constexpr std::array<signed char, 256> kWidthIndex = [] {
        // Maps each module character to its FModules index and every other byte to -1; filled at
        // compile time.
        std::array<signed char, 256> index{};
        index.fill(-1);
        for (int k = 0; k < 4; ++k) {
            index['0' + k] = static_cast<signed char>(k);
            index['5' + k] = static_cast<signed char>(k);
            index['A' + k] = static_cast<signed char>(k);
        }
        return index;
    }();
    // Summed in 64 bits so a long symbol of wide modules can't overflow; the result is in the same
    // units as Modul.
    const std::array<int64_t, 4> widths{FModules[0], FModules[1], FModules[2], FModules[3]};
    int64_t w = 0;
    for (char c : Data) {
        const int k = kWidthIndex[static_cast<unsigned char>(c)];
        if (k < 0)
            RaiseInternalError();
        w += widths[static_cast<size_t>(k)];
    }
    return static_cast<double>(w);
}

// ---- check digits and helpers ----

QByteArray TpgnBarcode::DoCheckSumming(const QByteArray& Data) const
{
    // With csmNone the data comes back unchanged and no digit is added.
    return FCheckSumMethod == csmModulo10 ? CheckSumModulo10(Data) : Data;
}

// Weights 3 and 1 alternate from the rightmost character, and the check brings the weighted sum to
// a multiple of 10: "123" gives 3*3 + 2*1 + 1*3 = 14, check 6, result "1236".
QByteArray TpgnBarcode::CheckSumModulo10(const QByteArray& Data)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = Data.size() - 1; i >= 0; --i) {
        const char c = Data[i];
        const int d = isDigit(c) ? c - '0' : rtl::StrToInt(rtl::ansiToString(QByteArray(1, c)));
        sum = (sum + d * weight) % 10;
        weight = weight == 3 ? 1 : 3;
    }
    return Data + char('0' + (10 - sum % 10) % 10);
}

// Left-pads with zeros to N, so SetLen(5) of "12" gives "00012"; a longer text comes back whole,
// so callers cut or check the length themselves.
QByteArray TpgnBarcode::SetLen(int N) const
{
    if (FText.size() >= N)
        return FText;
    return QByteArray(N - FText.size(), '0') + FText;
}

// Treats index 0 as a bar, so the whole string must start with a bar for the alternation to hold
// across every join.
QByteArray TpgnBarcode::Convert(const QByteArray& S)
{
    QByteArray r(S.size(), Qt::Uninitialized);
    const char* in = S.constData();
    char* out = r.data();
    for (qsizetype i = 0; i < S.size(); ++i)
        out[i] = moduleOf(in[i], static_cast<size_t>(i));
    return r;
}

// Digit sum of N; zero and negative N give 0. Code_MSI calls it on doubled digits, where 2*7 = 14
// gives 5.
int TpgnBarcode::quersumme(int64_t N)
{
    int sum = 0;
    while (N > 0) {
        sum += static_cast<int>(N % 10);
        N /= 10;
    }
    return sum;
}

// ---- dispatch ----

bool TpgnBarcode::MadeFrom(const TpgnBarcodeEncoding& E) const
{
    // The cache key: the inputs as they stood before encoding, compared exactly, Ratio included.
    return E.Text == FText && E.Typ == FTyp && E.CheckSum == FCheckSum &&
           E.CheckSumMethod == FCheckSumMethod && E.Modul == FModul && E.Ratio == FRatio;
}

const TpgnBarcodeEncoding& TpgnBarcode::Encode()
{
    // On a hit the state encoding leaves behind is put back: the text as trimming, padding or
    // check digits rewrote it, the clamped Ratio and the module widths that DoLines and OutText
    // read.
    if (FEncoding && MadeFrom(*FEncoding)) {
        FText = FEncoding->EncodedText;
        FRatio = FEncoding->EncodedRatio;
        FModules = FEncoding->Modules;
        return *FEncoding;
    }
    // Cleared first so a throw in EncodeData leaves no stale encoding behind.
    FEncoding.reset();
    TpgnBarcodeEncoding e;
    // The key fields record the inputs before EncodeData rewrites FText and FRatio; the Encoded
    // fields below record them after.
    e.Text = FText;
    e.Typ = FTyp;
    e.CheckSum = FCheckSum;
    e.CheckSumMethod = FCheckSumMethod;
    e.Modul = FModul;
    e.Ratio = FRatio;
    e.Data = EncodeData();
    e.Width = WidthOf(e.Data);
    e.EncodedText = FText;
    e.EncodedRatio = FRatio;
    e.Modules = FModules;
    FEncoding = std::move(e);
    return *FEncoding;
}

QByteArray TpgnBarcode::EncodeData()
{
    // Run first so FModules and the clamped FRatio are ready for the encoder and for WidthOf.
    MakeModules();
    if (FTyp < 0 || FTyp >= kBarcodeTypeCount)
        throw rtl::Exception(QStringLiteral("%1: wrong BarcodeType").arg(ClassName()));
    if (BarcodeTypeInfo[static_cast<size_t>(FTyp)].Num) {
        // Trimming is written back to Text, so leading and trailing blanks vanish from the
        // property.
        FText = trimmed(FText);
        // For EAN128C, &FNC1; markers may stand among the digits and are left out of the digit
        // test.
        const QByteArray digits = FTyp == bcCodeEAN128C ? withoutFNC1(FText) : FText;
        for (char c : digits)
            if (!isDigit(c))
                throw rtl::Exception(QStringLiteral("Barcode must be numeric"));
    }
    switch (FTyp) {
    case bcCode_2_5_interleaved: return Code_2_5_interleaved();
    case bcCode_2_5_industrial: return Code_2_5_industrial();
    case bcCode_2_5_matrix: return Code_2_5_matrix();
    case bcCode39: return Code_39();
    case bcCode39Extended: return Code_39Extended();
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C: return Code_128();
    case bcCode93: return Code_93();
    case bcCode93Extended: return Code_93Extended();
    case bcCodeMSI: return Code_MSI();
    case bcCodePostNet: return Code_PostNet();
    case bcCodeCodabar: return Code_Codabar();
    case bcCodeEAN8: return Code_EAN8();
    case bcCodeEAN13: return Code_EAN13();
    case bcCodeUPC_A: return Code_UPC_A();
    case bcCodeUPC_E0: return Code_UPC_E0();
    case bcCodeUPC_E1: return Code_UPC_E1();
    case bcCodeUPC_Supp2: return Code_Supp2();
    case bcCodeUPC_Supp5: return Code_Supp5();
    }
    throw rtl::Exception(QStringLiteral("%1: wrong BarcodeType").arg(ClassName()));
}

// ---- encoders ----

QByteArray TpgnBarcode::Code_2_5_interleaved()
{
    // Starts with narrow bar, space, bar, space.
    QByteArray r("5050");
    // A check digit is added only to an odd-length text, which makes it even; the rewritten Text
    // keeps the digit.
    if (FCheckSum && FText.size() % 2 == 1)
        FText = DoCheckSumming(FText);
    // Digits go in pairs: the first one's five elements are bars and the second one's are the
    // spaces between them. A last digit with no partner is not encoded.
    for (qsizetype i = 0; i + 1 < FText.size(); i += 2) {
        const char* bars = kTable25[FText[i] - '0'];
        const char* spaces = kTable25[FText[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            r += bars[k] == 'W' ? '6' : '5';
            r += spaces[k] == 'W' ? '1' : '0';
        }
    }
    // Stop: wide bar, narrow space, narrow bar.
    r += "605";
    return r;
}

QByteArray TpgnBarcode::Code_2_5_industrial()
{
    // Each element of a digit becomes a bar followed by a narrow space, so only the bar widths
    // carry the digits.
    QByteArray r("55055050");
    for (char c : FText)
        for (int k = 0; k < 5; ++k)
            r += kTable25[c - '0'][k] == 'W' ? "60" : "50";
    r += "55050550";
    return r;
}

QByteArray TpgnBarcode::Code_2_5_matrix()
{
    // Start and stop begin with a bar of width index 2, one and a half wide; each digit is three
    // bars and two spaces followed by a narrow gap.
    QByteArray r("705050");
    for (char c : FText) {
        const char* p = kTable25[c - '0'];
        for (int k = 0; k < 5; ++k) {
            const bool wide = p[k] == 'W';
            r += k % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
        }
        r += '0';
    }
    r += "70505";
    return r;
}

namespace {

// Nine elements alternate bar and space from a bar; Gap adds the narrow space between characters.
void add39(QByteArray& r, const Code39Row& Row, bool Gap)
{
    for (int k = 0; k < 9; ++k) {
        const bool wide = Row.Pattern[k] == 'W';
        r += k % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
    }
    if (Gap)
        r += '0';
}

const Code39Row& row39(char c)
{
    for (const Code39Row& row : kTable39)
        if (row.Ch == c)
            return row;
    // A character missing from the table gives the '*' row.
    return kTable39[39];
}

} // namespace

QByteArray TpgnBarcode::Code_39()
{
    QByteArray r;
    const Code39Row& star = row39('*');
    add39(r, star, true);
    int sum = 0;
    for (char c : FText) {
        const Code39Row* found = nullptr;
        for (const Code39Row& row : kTable39)
            if (row.Ch == c) {
                found = &row;
                break;
            }
        // Characters not in the table, such as lowercase letters, are skipped and add nothing to
        // the check.
        if (!found)
            continue;
        add39(r, *found, true);
        sum += found->Value;
    }
    // The check character is the row whose Value is the sum mod 43: "AB" sums 10 + 11 = 21 and
    // adds 'L'.
    if (FCheckSum)
        for (const Code39Row& row : kTable39)
            if (row.Value == sum % 43) {
                add39(r, row, true);
                break;
            }
    // The stop has no trailing gap.
    add39(r, star, false);
    return r;
}

QByteArray TpgnBarcode::Code_39Extended()
{
    // Text holds the full-ASCII form only while Code_39 runs and gets the original back after, so
    // the caption shows what was typed.
    const QByteArray saved = FText;
    FText = fullAscii(saved, '$', '%', '/', '+');
    const QByteArray r = Code_39();
    FText = saved;
    return r;
}

QByteArray TpgnBarcode::Code_128()
{
    // start is 103, 104 or 105 for sets A, B and C; it begins the symbol and opens the check sum
    // with weight 1.
    int start = 0;
    bool setA = false;
    bool setC = false;
    bool ean = false;
    switch (FTyp) {
    case bcCodeEAN128A: ean = true; [[fallthrough]];
    case bcCode128A:
        start = 103;
        setA = true;
        break;
    case bcCodeEAN128B: ean = true; [[fallthrough]];
    case bcCode128B: start = 104; break;
    case bcCodeEAN128C: ean = true; [[fallthrough]];
    case bcCode128C:
        start = 105;
        setC = true;
        break;
    default: throw rtl::Exception(QStringLiteral("%1: wrong BarcodeType in Code_128").arg(ClassName()));
    }
    // The values first, then their module characters in one string of the length they take: a
    // list encodes a symbol per record.
    QVarLengthArray<int, 64> values{start};
    // Each later value is weighted by its position p, taken mod 103 so the product stays small;
    // the sum is kept mod 103 as it grows.
    int64_t sum = start;
    int64_t p = 1;
    auto add = [&](int Value) {
        values.push_back(Value);
        sum = (sum + Value * (p % 103)) % 103;
        ++p;
    };
    // EAN variants send FNC1 right after the start; with CheckSum the modulo-10 digit of the text
    // without markers is appended to Text itself.
    if (ean) {
        add(kFNC1);
        if (FCheckSum) {
            const QByteArray checked = DoCheckSumming(withoutFNC1(FText));
            if (!checked.isEmpty())
                FText += checked.back();
        }
    }
    // Set C packs two digits per value, so an odd text gets a leading zero, written back to Text.
    if (setC && FText.size() % 2 == 1)
        FText.prepend('0');
    const QByteArray& text = FText; // read only: no detaching on each character
    qsizetype i = 0;
    if (setC) {
        while (i < text.size()) {
            // A marker becomes FNC1 and its six characters are skipped.
            if (fnc1At(text, i)) {
                add(kFNC1);
                i += 6;
                continue;
            }
            // "42" gives value 42; a pair that isn't two digits, or a lone last character, is sent
            // as value 0.
            const bool found = i + 1 < text.size() && isDigit(text[i]) && isDigit(text[i + 1]);
            add(found ? (text[i] - '0') * 10 + (text[i + 1] - '0') : 0);
            i += 2;
        }
    } else {
        while (i < text.size()) {
            if (fnc1At(text, i)) {
                add(kFNC1);
                i += 6;
                continue;
            }
            const int c = static_cast<unsigned char>(text[i]);
            // Set A covers codes 32 to 95 and set B 32 to 126, sent as c - 32, so 'A' (65) gives
            // 33; anything else is sent as value 0.
            const int last = setA ? 95 : 126;
            add(c >= 32 && c <= last ? c - 32 : 0);
            ++i;
        }
    }
    // For set B and "A": 104 + 33*1 = 137, check 34, values 104, 33, 34 and 3*6 + 7 = 25 module
    // characters.
    values.push_back(static_cast<int>(sum % 103));
    // Sized exactly: six modules per value plus the seven of the stop.
    QByteArray r(values.size() * 6 + qsizetype(kStopModules128.size()), Qt::Uninitialized);
    char* out = r.data();
    for (int v : values) {
        std::memcpy(out, kModules128[static_cast<size_t>(v)].data(), 6);
        out += 6;
    }
    std::memcpy(out, kStopModules128.data(), kStopModules128.size());
    return r;
}

QByteArray TpgnBarcode::Code_93()
{
    // Start widths, bar first; every value's six widths also start with a bar, so Convert
    // alternates correctly across the joins.
    QByteArray widths("111141");
    std::vector<int> values;
    values.reserve(static_cast<size_t>(FText.size()) + 2);
    for (char c : FText) {
        // The NUL test is needed because strchr would match the terminator for 0; unknown
        // characters throw, quoting the whole text.
        const char* hit = c ? std::strchr(kChars93, c) : nullptr;
        if (!hit)
            throw rtl::Exception(
                QStringLiteral("%1:Code93 bad Data <%2>").arg(ClassName(), rtl::ansiToString(FText)));
        values.push_back(static_cast<int>(hit - kChars93));
    }
    // C: weights 1..20 from the right, again from 1 after 20; K: weights 1..15 over the data and C,
    // C weighing 1.
    int c = 0;
    for (size_t j = 0; j < values.size(); ++j)
        c = (c + values[values.size() - 1 - j] * static_cast<int>(j % 20 + 1)) % 47;
    // K starts from C weighted 1, then the data weights run 2..15 and wrap to 1. For "A" (value
    // 10): C = 10, K = 10 + 10*2 = 30.
    int k = c;
    for (size_t j = 0; j < values.size(); ++j)
        k = (k + values[values.size() - 1 - j] * static_cast<int>((j + 1) % 15 + 1)) % 47;
    values.push_back(c);
    values.push_back(k);
    for (int v : values)
        widths += kTable93[v];
    // Stop widths followed by the final bar.
    widths += "1111411";
    return Convert(widths);
}

QByteArray TpgnBarcode::Code_93Extended()
{
    const QByteArray saved = FText;
    // The four Code 93 shifts are written as '[', ']', '{', '}', the same characters kChars93
    // lists for them.
    FText = fullAscii(saved, '[', ']', '{', '}');
    QByteArray r;
    try {
        r = Code_93();
    } catch (...) {
        // Text is put back whether Code_93 returns or throws.
        FText = saved;
        throw;
    }
    FText = saved;
    return r;
}

QByteArray TpgnBarcode::Code_MSI()
{
    // Starts with a wide bar and a narrow space.
    QByteArray r("60");
    // The digits at odd positions counted from the right form a number that is doubled; its digit
    // sum equals the sum of the digit sums of the doubled digits, so no length overflows.
    int sum = 0;
    const qsizetype n = FText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int d = FText[i] - '0';
        // Each digit as four bits, most significant first: a 1 is a wide bar then a narrow space,
        // a 0 a narrow bar then a wide space.
        for (int bit = 3; bit >= 0; --bit)
            r += (d >> bit) & 1 ? "60" : "51";
        // The rightmost digit and every second one to its left are doubled. For "1234": 8 + 3 + 4
        // + 1 = 16, check 4.
        const bool doubled = (n - 1 - i) % 2 == 0;
        sum = (sum + (doubled ? quersumme(2 * d) : d)) % 10;
    }
    // The check digit is encoded whatever CheckSum says, and it is never added to Text.
    const int check = (10 - sum) % 10;
    for (int bit = 3; bit >= 0; --bit)
        r += (check >> bit) & 1 ? "60" : "51";
    r += "515";
    return r;
}

QByteArray TpgnBarcode::Code_PostNet()
{
    // A full frame bar at each end, every bar followed by a narrow space; each digit is five bars,
    // F full ('5') and H half ('A'), which DoLines draws up from the bottom.
    QByteArray r("51");
    for (char c : FText)
        for (int k = 0; k < 5; ++k)
            r += kTablePostNet[c - '0'][k] == 'F' ? "51" : "A1";
    r += '5';
    return r;
}

QByteArray TpgnBarcode::Code_Codabar()
{
    // Seven elements per character from a bar, with a narrow gap after each character but not
    // after the stop.
    auto add = [](QByteArray& r, int Index, bool Gap) {
        for (int k = 0; k < 7; ++k) {
            const bool wide = kTableCodabar[Index][k] == 'W';
            r += k % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
        }
        if (Gap)
            r += '0';
    };
    QByteArray r;
    add(r, 16, true); // A
    for (char c : FText) {
        // As in Code_93, NUL is kept from matching strchr's terminator.
        const char* hit = c ? std::strchr(kCharsCodabar, c) : nullptr;
        if (!hit)
            throw rtl::Exception(
                QStringLiteral("%1:Codabar bad Data <%2>").arg(ClassName(), rtl::ansiToString(FText)));
        add(r, static_cast<int>(hit - kCharsCodabar), true);
    }
    add(r, 17, false); // B
    return r;
}

QByteArray TpgnBarcode::Code_EAN8()
{
    // With CheckSum the text is padded, only its last seven digits are kept and a check digit is
    // appended; without it the text must be eight digits after padding. The result stays local, so
    // Text is not rewritten.
    const QByteArray data = FCheckSum ? DoCheckSumming(SetLen(7).right(7)) : SetLen(8);
    if (data.size() != 8)
        throw rtl::Exception(QStringLiteral("Invalid Text len (EAN8)"));
    // Left guard, four L digits, centre guard, four R digits, right guard.
    QByteArray r("505");
    for (int i = 0; i < 4; ++i)
        r += eanL(data[i] - '0');
    r += "05050";
    for (int i = 4; i < 8; ++i)
        r += eanR(data[i] - '0');
    r += "505";
    return r;
}

QByteArray TpgnBarcode::Code_EAN13()
{
    // A text of exactly 13 characters is drawn as given, its last digit unchecked. Otherwise it is
    // padded, and with CheckSum the characters at 1 to 12 get a new check digit: "123456789012"
    // pads to "0123456789012" and becomes "1234567890128".
    if (FText.size() != 13) {
        FText = SetLen(13);
        if (FCheckSum)
            FText = DoCheckSumming(FText.mid(1, 12));
    }
    if (FText.size() != 13)
        throw rtl::Exception(QStringLiteral("Invalid Text len (EAN13)"));
    // The first digit is not drawn as bars; it picks L or G for each of the next six.
    const char* parity = kParityEAN13[FText[0] - '0'];
    QByteArray r("505");
    for (int i = 1; i <= 6; ++i)
        r += parity[i - 1] == 'L' ? eanL(FText[i] - '0') : eanG(FText[i] - '0');
    r += "05050";
    for (int i = 7; i <= 12; ++i)
        r += eanR(FText[i] - '0');
    r += "505";
    return r;
}

QByteArray TpgnBarcode::Code_UPC_A()
{
    // Padded to 12; a longer text keeps its length and only its first 12 characters are drawn.
    FText = SetLen(12);
    // When CheckDigitsOn() is true, the check digit is recomputed from the first 11 digits.
    if (CheckDigitsOn())
        FText = DoCheckSumming(FText.left(11));
    QByteArray r("505");
    for (int i = 0; i < 6; ++i)
        r += eanL(FText[i] - '0');
    r += "05050";
    for (int i = 6; i < 12; ++i)
        r += eanR(FText[i] - '0');
    r += "505";
    return r;
}

QByteArray TpgnBarcode::Code_UPC_E(bool Inverted)
{
    // Only the first six digits are encoded; a seventh is replaced by the computed check when
    // CheckDigitsOn() is true.
    FText = SetLen(7);
    const QByteArray six = FText.left(6);
    // The digit that chooses the parities is the check digit of the UPC-A number the six digits
    // stand for, in number system 0 or 1, whatever the check-sum method: readers check it so.
    const char check = CheckSumModulo10(upcEExpansion(Inverted ? '1' : '0', six)).back();
    if (CheckDigitsOn())
        FText = six + check;
    // "123455" expands to "01234500005", whose check is 8, so E0 uses parities GLGLLG and E1 their
    // inverse.
    const char* parity = kParityUPCE[check - '0'];
    QByteArray r("505");
    for (int i = 0; i < 6; ++i) {
        const bool g = (parity[i] == 'G') != Inverted;
        r += g ? eanG(six[i] - '0') : eanL(six[i] - '0');
    }
    // End guard of six elements; UPC-E has no centre guard.
    r += "050505";
    return r;
}

QByteArray TpgnBarcode::Code_UPC_E0()
{
    return Code_UPC_E(false);
}

QByteArray TpgnBarcode::Code_UPC_E1()
{
    return Code_UPC_E(true);
}

QByteArray TpgnBarcode::Code_Supp2()
{
    // Padded to 2; only the first two digits are encoded.
    FText = SetLen(2);
    // The parities follow the two digits the symbol holds, never a longer text's value.
    const QByteArray two = FText.left(2);
    const int value = (two[0] - '0') * 10 + (two[1] - '0');
    static const char* const kParity2[4] = {"LL", "LG", "GL", "GG"};
    // "12" is 12 mod 4 = 0, both digits L; "15" is 3, both G.
    const char* parity = kParity2[value % 4];
    // The check from getSupp only goes into Text; the two-digit add-on carries no check in its
    // bars.
    if (CheckDigitsOn())
        FText = getSupp(two + '0');
    // Start: narrow bar, narrow space, a bar of width index 1; digits are separated by a narrow
    // space and a narrow bar.
    QByteArray r("506");
    for (int i = 0; i < 2; ++i) {
        if (i > 0)
            r += "05";
        r += parity[i] == 'G' ? eanG(two[i] - '0') : eanL(two[i] - '0');
    }
    return r;
}

QByteArray TpgnBarcode::Code_Supp5()
{
    FText = SetLen(5);
    const QByteArray five = FText.left(5);
    // The check is computed whether or not it is stored, because it picks the parities.
    const QByteArray checked = getSupp(five + '0');
    if (CheckDigitsOn())
        FText = checked;
    // Skipping the first of six UPC-E parities leaves five: "12345" has check 1 and parities
    // GLGLL.
    const char* parity = kParityUPCE[checked[5] - '0'] + 1;
    QByteArray r("506");
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            r += "05";
        r += parity[i] == 'G' ? eanG(five[i] - '0') : eanL(five[i] - '0');
    }
    return r;
}

// ---- measuring and drawing ----

float TpgnBarcode::GetWidth()
{
    // Encodes, or reuses the cached encoding; the width is in the units of Modul.
    return static_cast<float>(Encode().Width);
}

void TpgnBarcode::DrawBarcode(TCanvas& Canvas, const QRect& ARect, bool ShowText, float AZoom)
{
    // The bars drawn are the bars measured, even where encoding rewrites Text.
    const TpgnBarcodeEncoding& encoding = Encode();
    const QByteArray data = encoding.Data;
    const double w = encoding.Width;
    FLeft = 0;
    FTop = 0;
    // The guard restores this state on every exit, the early return and exceptions included;
    // OutText's clip relies on it.
    const TCanvasSaveState state = Canvas.SaveState();
    struct Restore
    {
        TCanvas& Canvas;
        const TCanvasSaveState& State;
        ~Restore() { Canvas.RestoreState(State); }
    } restore{Canvas, state};
    const QTransform saved = Canvas.Matrix();
    const double W = ARect.width();
    const double H = ARect.height();
    FDrawArea = QRectF(ARect);
    // Module widths of 0 or less draw nothing; they would give no or a negative stretch.
    bool drawable = w > 0;
    for (int m : FModules)
        drawable = drawable && m > 0;
    if (!drawable)
        return;
    // stretch turns module units into canvas units, and FHeight is the box height in module units:
    // a 200 by 50 rectangle around a 100-wide symbol gives stretch 2 and FHeight 25.
    double stretch = 0;
    if (FAngle == 0) {
        stretch = W / w;
        FHeight = static_cast<float>(H / stretch);
    } else {
        // A turn by -Angle about the rectangle's centre; quarter turns are exact.
        double turn = std::fmod(-FAngle, 360.0);
        if (turn < 0)
            turn += 360;
        double cosA = 0;
        double sinA = 0;
        if (turn == 0)
            cosA = 1;
        else if (turn == 90)
            sinA = 1;
        else if (turn == 180)
            cosA = -1;
        else if (turn == 270)
            sinA = -1;
        else {
            cosA = std::cos(turn * 0.017453292519943295);
            sinA = std::sin(turn * 0.017453292519943295);
        }
        // The new matrix turns about the rectangle's centre and keeps only the translation of the
        // previous matrix.
        Canvas.SetMatrix(QTransform(cosA, sinA, -sinA, cosA, ARect.left() + W / 2 + saved.dx(),
                                    ARect.top() + H / 2 + saved.dy()));
        // In the turned frame the area is centred on the origin; for angles from 90 up to 180 and
        // from 270 up to 360 its sides are swapped.
        FDrawArea = QRectF(QPointF(-W / 2, -H / 2), QPointF(W / 2, H / 2));
        if ((FAngle >= 90 && FAngle < 180) || (FAngle >= 270 && FAngle < 360))
            FDrawArea = QRectF(QPointF(-H / 2, -W / 2), QPointF(H / 2, W / 2));
        // At 180 degrees the symbol is fitted to the rectangle's width; at other angles to its
        // height.
        if (FAngle == 180) {
            stretch = W / w;
            FHeight = static_cast<float>(H / stretch);
        } else {
            stretch = H / w;
            FHeight = static_cast<float>(W / stretch);
        }
    }
    // Bars first, then the text boxes, which fill their background over the lower ends of the
    // bars.
    DoLines(data, Canvas, stretch);
    if (ShowText)
        OutText(Canvas, AZoom, stretch, w);
}

void TpgnBarcode::DoLines(const QByteArray& Data, TCanvas& Canvas, double Stretch)
{
    // x advances in canvas units over spaces and bars alike.
    double x = 0;
    int width = 0;
    TpgnBarLineType kind = bltWhite;
    const double top = FDrawArea.top();
    const double bottom = FDrawArea.bottom();
    // In a box too low for them, bars shrink to nothing (and are not drawn: a line of no length
    // still leaves a dot) rather than run out of the box the other way.
    const double full = std::max(0.0, (static_cast<double>(FHeight) - 2) * Stretch);
    const double half = std::max(0.0, (static_cast<double>(FHeight) * 2 / 5 - 2) * Stretch);
    Canvas.SetFillColor(FColor);
    for (char c : Data) {
        OneBarProps(c, width, kind);
        const double sw = width * Stretch;
        if (kind != bltWhite && (kind == bltBlack ? full : half) > 0) {
            Canvas.SetStrokeColor(FColorBar);
            Canvas.SetStrokeThickness(sw);
            // Each line is stroked as thick as its element and centred on it, so it covers x to x
            // + sw.
            const double px = FDrawArea.left() + x + sw / 2;
            if (kind == bltBlack)
                Canvas.DrawLine(QPointF(px, top), QPointF(px, top + full), 1);
            else
                Canvas.DrawLine(QPointF(px, bottom), QPointF(px, bottom - half), 1);
        }
        x += sw;
    }
}

void TpgnBarcode::OutText(TCanvas& Canvas, float AZoom, double Stretch, double SymbolWidth)
{
    // A font set in pixels is turned into points at 96 pixels per inch.
    const double points = FFont.pointSizeF() > 0 ? FFont.pointSizeF() : FFont.pixelSize() * 72.0 / 96;
    // Sized in report pixels and scaled by AZoom, on the screen and on a printer alike.
    TCanvasFont font;
    font.Family = FFont.family();
    // 9 points at zoom 1 gives 12 pixels.
    font.Size = points * 96 / 72 * AZoom;
    if (FFont.bold())
        font.Style.Include(fsBold);
    if (FFont.italic())
        font.Style.Include(fsItalic);
    if (FFont.underline())
        font.Style.Include(fsUnderline);
    if (FFont.strikeOut())
        font.Style.Include(fsStrikeOut);
    Canvas.SetFont(font);

    // The boxes' height follows the text; their places along the bars follow the bars, so each
    // group of digits stands under its bars however far the caller's zoom stretched them.
    const double th = std::nearbyint(points * 96 / 72) + 4;
    const double zoom = AZoom;
    const double top = FDrawArea.bottom() - th * zoom;
    struct Box
    {
        QRectF Rect;
        QString Text;
        bool Whole; // the whole text across the bars, not a group of digits in a box of its own
    };
    std::vector<Box> boxes;
    // From is 1-based and Count -1 takes the rest; X and W are in module units, turned into canvas
    // units by Stretch. W 0 runs the box to the area's right edge and marks it Whole.
    auto box = [&](int From, int Count, double X, double W) {
        const double left = FDrawArea.left() + X * Stretch;
        const double right = W == 0 ? FDrawArea.right() : left + W * Stretch;
        const QByteArray part = Count < 0 ? FText.mid(From - 1) : FText.mid(From - 1, Count);
        boxes.push_back(
            {QRectF(QPointF(left, top), QPointF(right, FDrawArea.bottom())), rtl::ansiToString(part), W == 0});
    };
    switch (FTyp) {
    case bcCodeEAN8:
        box(1, 4, 3, 30);
        box(5, 4, 37, 27);
        break;
    case bcCodeEAN13:
        // The first digit stands 6 units left of the bars, outside the symbol.
        box(1, 1, -6, 4);
        box(2, 6, 3, 44);
        box(8, 6, 51, 41);
        break;
    case bcCodeUPC_A:
        box(1, 1, -6, 4);
        box(2, 5, 11, 34);
        box(7, 5, 50, 34);
        // The last digit stands 2 units right of the symbol's end.
        box(12, 1, SymbolWidth + 2, 4);
        break;
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
        box(1, 6, 3, 44);
        box(7, 1, SymbolWidth + 2, 4);
        break;
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
        // Code 128 shows the whole text across the bars, without &FNC1; markers.
        boxes.push_back({QRectF(QPointF(FDrawArea.left(), top), FDrawArea.bottomRight()),
                         rtl::ansiToString(withoutFNC1(FText)), true});
        break;
    // All other types show the whole text across the full width.
    default: box(1, -1, 0, 0); break;
    }

    // Where the text does not fit the area of the bars (a box lower than a line of it, a text
    // wider than the bars), it is cut there rather than drawn over what lies beside the object.
    // Digits in boxes of their own stand beside the bars where the object leaves room for them.
    bool tall = top < FDrawArea.top();
    bool wide = false;
    for (const Box& b : boxes) {
        const QSizeF room = pgnCentredTextRoom(Canvas.Measurer(), Canvas.Font(), b.Text);
        tall = tall || room.height() > b.Rect.height();
        wide = wide || (b.Whole && room.width() > b.Rect.width());
    }
    // DrawBarcode restores the canvas's clip afterwards.
    if (tall || wide) {
        // A wide text is clipped to the bars alone; otherwise the clip leaves one area width on
        // each side, so digits set beside the bars still show.
        const double reach = wide ? 0 : FDrawArea.width();
        Canvas.IntersectClipRect(FDrawArea.adjusted(-reach, 0, reach, 0));
    }
    for (const Box& b : boxes)
        TextOutR(Canvas, b.Rect, b.Text);
}

void TpgnBarcode::TextOutR(TCanvas& Canvas, const QRectF& Box, const QString& Text)
{
    // The box is filled with the background colour first, covering the bar ends under it, then the
    // text is centred across it and set at its top.
    Canvas.SetFillColor(FColor);
    Canvas.FillRect(Box, 0, 0, 1);
    Canvas.SetFillColor(FFontColor);
    Canvas.SetStrokeColor(FFontColor);
    Canvas.FillText(Box, Text, false, 1, TTextAlign::Center, TTextAlign::Leading);
}
