#include "objects/barcode/pgnBarcodePDF417.h"

#include "rtl/CodePage.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString segmentTypes(const TpgnBarcodePDF417& p)
{
    QString types;
    auto& list = const_cast<TSegmentList&>(p.Segments());
    for (int i = 0; i < list.Size(); ++i)
        types += QLatin1Char(list.Get(i)->type);
    return types;
}

// The data codewords after the length descriptor, without padding and error correction.
std::vector<int> data(const TpgnBarcodePDF417& p)
{
    const std::vector<int> all = p.Codewords();
    const int length = all.at(0);
    std::vector<int> out(all.begin() + 1, all.begin() + length);
    while (!out.empty() && out.back() == 900)
        out.pop_back();
    return out;
}

uint32_t rowBits(const TpgnBarcodePDF417& p, int Row, int From, int Count)
{
    uint32_t v = 0;
    for (int c = From; c < From + Count; ++c)
        v = (v << 1) | (p.IsDark(Row, c) ? 1u : 0u);
    return v;
}

} // namespace

TEST(PDF417Test, DefaultsAndTheDefaultText)
{
    TpgnBarcodePDF417 p;
    EXPECT_EQ(p.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(p.PixelWidth(), 2);
    EXPECT_EQ(p.PixelHeight(), 8);
    EXPECT_EQ(p.AspectRatio(), 0.5);
    EXPECT_EQ(p.CodePage(), 437);
    EXPECT_EQ(p.CompactionMode(), AutoCompaction);
    EXPECT_EQ(p.ErrorCorrection(), AutoCorr);
    // One text segment of 8 digits turned numeric: 902 and "112345678" in base 900.
    EXPECT_EQ(segmentTypes(p), QStringLiteral("N"));
    const std::vector<int> cw = p.Codewords();
    ASSERT_EQ(cw.size(), 13u);
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 5), (std::vector<int>{5, 902, 138, 628, 478}));
    EXPECT_EQ(p.ErrorLevel(), 2);
    EXPECT_EQ(p.CodeColumns(), 1);
    EXPECT_EQ(p.Height(), 13);
    EXPECT_EQ(p.Width(), 17 * 4 + 18);
    EXPECT_EQ(p.BytesPerRow(), 11);
    // Every row: start pattern, then the stop pattern at the end.
    for (int r = 0; r < p.Height(); ++r) {
        EXPECT_EQ(rowBits(p, r, 0, 17), 130728u) << r;
        EXPECT_EQ(rowBits(p, r, p.Width() - 18, 18), 260649u) << r;
    }
    // Row 0: the left indicator (13 - 1) div 3 = 4, then the length descriptor 5.
    EXPECT_EQ(rowBits(p, 0, 17, 17), 125560u); // cluster 0, codeword 4
    EXPECT_EQ(rowBits(p, 0, 34, 17), 128318u); // cluster 0, codeword 5 (the length descriptor)
}

TEST(PDF417Test, Segmentation)
{
    const struct {
        QByteArray bytes;
        QString types;
    } cases[] = {
        {"abc1234567890123def", QStringLiteral("TNT")},
        {"abc123456789012def", QStringLiteral("T")},        // 12 digits stay text
        {"ab\x01" "cd", QStringLiteral("T")},                // a lone byte inside text
        {"a\x01" "b", QStringLiteral("B")},                  // text too short around it
        {"Hello\x80\x81", QStringLiteral("TB")},
        {"Hi\x80\x81", QStringLiteral("B")},
        {"12345678", QStringLiteral("N")},
        {"1234567", QStringLiteral("T")},
        {"1234567890123", QStringLiteral("N")},
        {"\x80\x81\x82" "1234567890123", QStringLiteral("BN")},
    };
    for (const auto& c : cases) {
        TpgnBarcodePDF417 p;
        p.SetCodePage(1252);
        p.SetText(rtl::ansiToString(c.bytes));
        EXPECT_EQ(segmentTypes(p), c.types) << c.bytes.toStdString();
    }
    TpgnBarcodePDF417 p;
    p.SetText(QStringLiteral("abc1234567890123def"));
    for (auto [mode, type] : {std::pair{TextComp, "T"}, {Binary, "B"}}) {
        p.SetCompactionMode(mode);
        EXPECT_EQ(segmentTypes(p), QLatin1String(type));
    }
}

TEST(PDF417Test, Compaction)
{
    const struct {
        PDF417CompactionMode mode;
        QByteArray bytes;
        std::vector<int> codewords;
    } cases[] = {
        {TextComp, "AB", {1}},
        // Lower latch 27, then the odd value padded with 29.
        {TextComp, "Ab", {27, 59}},
        // Mixed latch 28 for a digit, alpha latch 28 back.
        {TextComp, "A1B", {28, 1 * 30 + 28, 1 * 30 + 29}},
        // A punctuation shift for one mark, a latch (28 25) for three.
        {TextComp, "A!", {29, 10 * 30 + 29}},
        {TextComp, "A!!!", {28, 25 * 30 + 10, 10 * 30 + 10}},
        // A byte outside text: 913 and the byte, after padding an odd count.
        {TextComp, "A\x80", {29, 913, 128}},
        {Binary, "ABCDEF", {924, 109, 326, 368, 127, 330}},
        {Binary, "AB", {901, 65, 66}},
        {Numeric, "12345678", {902, 138, 628, 478}},
    };
    for (const auto& c : cases) {
        TpgnBarcodePDF417 p;
        p.SetCompactionMode(c.mode);
        p.SetCodePage(1252);
        p.SetText(rtl::ansiToString(c.bytes));
        EXPECT_EQ(data(p), c.codewords) << c.bytes.toStdString();
    }
    // 44 digits in one group: "1" and the digits give 15 codewords.
    TpgnBarcodePDF417 p;
    p.SetText(QString(45, u'9'));
    const std::vector<int> d = data(p);
    ASSERT_EQ(d.size(), 1u + 15 + 1);
    EXPECT_EQ(d[0], 902);
}

TEST(PDF417Test, Failures)
{
    using testsupport::raised;
    TpgnBarcodePDF417 p;
    EXPECT_EQ(p.ErrorText(), QString());
    // A refused text leaves no image of the text before it: a blank symbol of the size the
    // settings give one of no data (the length descriptor and 8 error codewords, one column
    // for the aspect ratio, 9 rows), and the message as the error text.
    const auto expectBlank = [&](const char* Message) {
        EXPECT_EQ(p.ErrorText(), QLatin1String(Message));
        EXPECT_EQ(p.Width(), 17 * 4 + 18);
        EXPECT_EQ(p.Height(), 9);
        EXPECT_EQ(p.Image(), std::vector<uint8_t>(11 * 9, 0));
        EXPECT_EQ(p.LenCodewords(), 0);
    };
    EXPECT_EQ(raised([&] { p.SetText(QString()); }), QStringLiteral("Exception: Text cannot be null."));
    expectBlank("Text cannot be null.");
    p.SetText(QStringLiteral("Valid"));
    EXPECT_EQ(p.ErrorText(), QString());
    EXPECT_EQ(raised([&] { p.SetText(QString(5421, u'A')); }), QStringLiteral("Exception: The text is too big."));
    expectBlank("The text is too big.");
    // 1850 capitals are 925 codewords after the length descriptor: the fullest symbol, 928 in all.
    EXPECT_EQ(raised([&] { p.SetText(QString(1850, u'A')); }), QString());
    EXPECT_EQ(p.LenCodewords(), 928);
    EXPECT_EQ(p.ErrorLevel(), 0);
    EXPECT_EQ(raised([&] { p.SetText(QString(1851, u'A')); }), QStringLiteral("Exception: The text is too big."));
    EXPECT_EQ(raised([&] { p.SetText(QString(2800, u'7')); }), QStringLiteral("Exception: The text is too big."));
    EXPECT_EQ(raised([&] { p.SetText(QString(1200, u'\u00e9')); }), QStringLiteral("Exception: The text is too big."));
    // A forced numeric compaction of something else.
    p.SetText(QStringLiteral("12"));
    EXPECT_EQ(raised([&] { p.SetText(QStringLiteral("12a")); p.SetCompactionMode(Numeric); }),
              QStringLiteral("Exception: Barcode must be numeric"));
    EXPECT_EQ(raised([&] { p.SetCodePage(850); }), QStringLiteral("EEncodingError: Invalid code page"));
    EXPECT_EQ(p.ErrorText(), QStringLiteral("Invalid code page"));
    EXPECT_EQ(p.Image(), std::vector<uint8_t>(static_cast<std::size_t>(p.BytesPerRow() * p.Height()), 0));
}

TEST(PDF417Test, Sizing)
{
    const QString longText = QString(400, u'x');
    TpgnBarcodePDF417 p;
    p.SetText(longText);
    const int columns = p.CodeColumns();
    const int rows = p.Height();
    // A requested Columns alone has no effect.
    p.SetColumns(5);
    EXPECT_EQ(p.CodeColumns(), columns);
    EXPECT_EQ(p.Height(), rows);
    // Both given but too small: the total grows and the columns follow from the 3 rows, at most 30.
    p.SetColumns(2);
    p.SetRows(3);
    EXPECT_EQ(p.CodeColumns(), 30);
    EXPECT_EQ(p.Height(), (p.LenCodewords() - 1) / 30 + 1);
    // Both given and large enough: kept, and the error correction grows to fill the symbol.
    p.SetText(QStringLiteral("A"));
    p.SetColumns(10);
    p.SetRows(20);
    EXPECT_EQ(p.CodeColumns(), 10);
    EXPECT_EQ(p.Height(), 20);
    EXPECT_EQ(p.ErrorLevel(), TpgnBarcodePDF417::MaxPossibleErrorLevel(200 - 2));
    EXPECT_EQ(p.ErrorLevel(), 6);
    // More than 928: the largest square.
    p.SetColumns(30);
    p.SetRows(90);
    EXPECT_EQ(p.CodeColumns(), 29);
    EXPECT_EQ(p.Height(), 32);
    p.SetColumns(20);
    EXPECT_EQ(p.CodeColumns(), 16);
    EXPECT_EQ(p.Height(), 58);
    // Level 8 with little room drops to what fits.
    TpgnBarcodePDF417 q;
    q.SetText(QString(1700, u'A'));
    q.SetErrorCorrection(Level8);
    EXPECT_EQ(q.ErrorLevel(), TpgnBarcodePDF417::MaxPossibleErrorLevel(928 - 851));
    // The aspect ratio is clamped and stored.
    p.SetColumns(0);
    p.SetAspectRatio(0);
    EXPECT_EQ(p.AspectRatio(), 0.001);
    p.SetAspectRatio(5000);
    EXPECT_EQ(p.AspectRatio(), 1000);
}

TEST(PDF417Test, MaxPossibleErrorLevel)
{
    const int cases[][2] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {511, 7}, {512, 8}, {928, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(TpgnBarcodePDF417::MaxPossibleErrorLevel(c[0]), c[1]) << c[0];
}

TEST(PDF417Test, AssignAndReflection)
{
    TpgnBarcodePDF417 a;
    a.SetText(QStringLiteral("Assigned"));
    a.SetAspectRatio(2);
    a.SetColumns(4);
    a.SetRows(10);
    a.SetCodePage(1251);
    a.SetCompactionMode(Binary);
    a.SetErrorCorrection(Level3);
    a.SetPixelHeight(6);
    TpgnBarcodePDF417 b;
    b.Assign(&a);
    EXPECT_EQ(b.Text(), QStringLiteral("Assigned"));
    EXPECT_EQ(b.AspectRatio(), 2);
    EXPECT_EQ(b.Columns(), 4);
    EXPECT_EQ(b.Rows(), 10);
    EXPECT_EQ(b.CodePage(), 1251);
    EXPECT_EQ(b.CompactionMode(), Binary);
    EXPECT_EQ(b.ErrorCorrection(), Level3);
    EXPECT_EQ(b.PixelHeight(), 6);
    EXPECT_EQ(b.Codewords(), a.Codewords());

    QStringList names;
    for (const rtl::PropInfo* prop : TpgnBarcodePDF417::staticClassInfo().Properties())
        names << prop->Name;
    EXPECT_TRUE(names.join(u',').endsWith(
        QStringLiteral("AspectRatio,Columns,Rows,ErrorCorrection,CodePage,CompactionMode")))
        << names.join(u',').toStdString();
    EXPECT_EQ(PDF417ErrorCorrectionInfo().Name(Level8), QStringLiteral("Level8"));
    EXPECT_EQ(PDF417CompactionModeInfo().Name(Binary), QStringLiteral("Binary"));
}
