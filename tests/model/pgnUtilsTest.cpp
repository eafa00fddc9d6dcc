/*
 * Tests the pgnUtils helpers: float parsing that accepts comma or point, float formatting, a
 * stream CRC-32 and hex conversion, page-range parsing, bracket scanning, splitting on a
 * separator, alignment mapping, rectangle overlap, temporary files, the settings file location,
 * and saving and restoring window positions in an ini file. Float tests run under both a point and
 * a comma decimal separator, pinned with rtl::ScopedFormatSettings, because results must not
 * depend on the system locale. convertErrorOf turns an EConvertError into its message or a marker
 * text. FormPositionTest gives each test its own temporary folder and config path.
 */
#include "model/pgnUtils.h"

#include "model/pgnClass.h"

#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/ShortestFloat.h"
#include "tests/support/FormatPins.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using testsupport::commaSettings;
using testsupport::pointSettings;

// Other exceptions pass through; "<no error>" lets a test compare even when nothing was raised.
QString convertErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const rtl::EConvertError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QStringList textLines(const rtl::StringList& list)
{
    return list.toQStringList();
}

// Q_OBJECT gives the class its own meta-object name, from which the ini section
// "Form.TestPositionForm" is built; this is why the file includes its generated .moc at the end.
class TestPositionForm : public QWidget
{
    Q_OBJECT
};

} // namespace

TEST(pgnUtils, StrToFloatTakesCommaOrPointUnderEitherSeparator)
{
    const struct
    {
        const char* text;
        double value;
    } good[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"1 000", 1000}, {" -0,25 ", -0.25}, {"3", 3}, {"1 2,5", 12.5},
    };
    // Either mark is read as the decimal point under either setting, and spaces anywhere are
    // dropped: "1 000" is 1000 and "1 2,5" is 12.5.
    for (bool comma : {false, true}) {
        rtl::ScopedFormatSettings pin(comma ? commaSettings() : pointSettings());
        for (const auto& c : good) {
            EXPECT_EQ(pgnStrToFloat(QString::fromUtf8(c.text)), c.value) << c.text << " comma=" << comma;
            EXPECT_TRUE(pgnIsValidFloat(QString::fromUtf8(c.text))) << c.text;
        }
        // "1,000.5" has two decimal marks once both count as one, and an empty text is no number.
        for (const char* bad : {"1,000.5", "abc", "", "1.2.3"})
            EXPECT_FALSE(pgnIsValidFloat(QString::fromUtf8(bad))) << bad;
    }
    {
        rtl::ScopedFormatSettings pin(pointSettings());
        // The message shows the text after spaces are dropped and the mark is replaced by the
        // active separator: "1,5 x" becomes "1.5x", and under comma settings "1,000.5" becomes
        // "1,000,5".
        EXPECT_EQ(convertErrorOf([] { pgnStrToFloat(QStringLiteral("1,5 x")); }),
                  QStringLiteral("'1.5x' is not a valid floating point value"));
    }
    rtl::ScopedFormatSettings pin(commaSettings());
    EXPECT_EQ(convertErrorOf([] { pgnStrToFloat(QStringLiteral("1,000.5")); }),
              QStringLiteral("'1,000,5' is not a valid floating point value"));
}

TEST(pgnUtils, StrToFloatReadsPlainAndOtherFormsToTheNearestDouble)
{
    // Plain forms (sign, digits, one point or comma) are read directly, the others the general
    // way: both must give the same nearest double under either separator.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0.1", 0.1},
        {"-1234,5678", -1234.5678},
        {"0.30000000000000004", 0.30000000000000004},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1234567890123456789012345678901234567890123", 1.2345678901234568e42}, // longer than the direct form
        {"1.", 1},
        {"-.5", -0.5},
        {"2e3", 2000},
        {"7 ", 7},
    };
    for (bool comma : {false, true}) {
        rtl::ScopedFormatSettings pin(comma ? commaSettings() : pointSettings());
        for (const auto& c : cases)
            EXPECT_EQ(pgnStrToFloat(QString::fromUtf8(c.text)), c.value) << c.text << " comma=" << comma;
        // Negative zero keeps its sign bit.
        EXPECT_TRUE(std::signbit(pgnStrToFloat(QStringLiteral("-0"))));
        for (const char* bad : {"-", "1-", "--1", "1,2,3", "1.5x"})
            EXPECT_FALSE(pgnIsValidFloat(QString::fromUtf8(bad))) << bad;
        // A misplaced sign raises rather than reading part of the text.
        EXPECT_NE(convertErrorOf([] { pgnStrToFloat(QStringLiteral("1-")); }), QStringLiteral("<no error>"));
    }
}

TEST(pgnUtils, StrToFloatReadsTheTextsFilesHoldForNanAndInfinities)
{
    // Files write these (shortest float text); they must read back like every other value.
    rtl::ScopedFormatSettings pin(commaSettings());
    // The names are matched in any case and may carry a sign and surrounding spaces, but longer
    // words and trailing characters are rejected.
    EXPECT_TRUE(std::isnan(pgnStrToFloat(QStringLiteral("NAN"))));
    EXPECT_EQ(pgnStrToFloat(QStringLiteral("INF")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(pgnStrToFloat(QStringLiteral(" -INF")), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(pgnStrToFloat(rtl::shortestFloatText(-std::numeric_limits<double>::infinity())),
              -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(pgnIsValidFloat(QStringLiteral("inf")));
    EXPECT_FALSE(pgnIsValidFloat(QStringLiteral("INFINITY")));
    EXPECT_FALSE(pgnIsValidFloat(QStringLiteral("NAN1")));
}

// Whole values print without decimals; other values are rounded to two decimals with the active
// separator. 296.999 gives "297.00" rather than "297" because the value itself is not whole, and
// -1.006 gives -1.01. Large whole values print every digit without an exponent, 123456789012345678
// as its nearest double, ...680.
TEST(pgnUtils, FloatToStrWholeShortestOtherwiseTwoDecimals)
{
    const struct
    {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {210, "210", "210"},
        {296.999, "297.00", "297,00"},
        {2.5, "2.50", "2,50"},
        {-3, "-3", "-3"},
        {0.1, "0.10", "0,10"},
        {-1.006, "-1.01", "-1,01"},
        {1e20, "100000000000000000000", "100000000000000000000"},
        {123456789012345678.0, "123456789012345680", "123456789012345680"},
        {0, "0", "0"},
        {123456.789, "123456.79", "123456,79"},
    };
    // The inner block restores the settings before the comma pin starts.
    for (const auto& c : cases) {
        {
            rtl::ScopedFormatSettings pin(pointSettings());
            EXPECT_EQ(pgnFloatToStr(c.value), QString::fromUtf8(c.point)) << c.value;
        }
        rtl::ScopedFormatSettings pin(commaSettings());
        EXPECT_EQ(pgnFloatToStr(c.value), QString::fromUtf8(c.comma)) << c.value;
    }
}

TEST(pgnUtils, StreamCRC32IsTheIeeeOneAndKeepsThePosition)
{
    const struct
    {
        QByteArray data;
        uint32_t crc;
    } cases[] = {
        {QByteArray(), 0u},
        {QByteArray("abc"), 0x352441C2u},
        {QByteArray("123456789"), 0xCBF43926u},
        {QByteArray("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {QByteArray(200000, '\xA5'), 0u}, // computed below from a bytewise reference
    };
    for (const auto& c : cases) {
        QByteArray data = c.data;
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // The stream is placed mid-way, but the expected values are CRCs of the whole data, so the
        // function reads from the start and then restores the position.
        buffer.seek(data.size() / 2);
        uint32_t expected = c.crc;
        if (data.size() == 200000) {
            // Bytewise reference: start with all bits set, apply the reflected polynomial
            // 0xEDB88320 once per bit, and invert at the end.
            uint32_t crc = 0xFFFFFFFFu;
            for (char ch : data) {
                crc ^= static_cast<uint8_t>(ch);
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
            }
            expected = ~crc;
        }
        EXPECT_EQ(pgnStreamCRC32(buffer), expected) << data.left(20).constData();
        EXPECT_EQ(buffer.pos(), data.size() / 2);
    }
}

TEST(pgnUtils, StreamAsHexTextAndBack)
{
    QByteArray data("\x00\xAB", 2);
    QBuffer in(&data);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Although positioned at 1, both bytes are written, in uppercase hex.
    in.seek(1);
    QString text;
    pgnStreamToString(in, text);
    EXPECT_EQ(text, QStringLiteral("00AB"));

    const struct
    {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"00ab", QByteArray("\x00\xAB", 2)},
        {"00AB", QByteArray("\x00\xAB", 2)},
        {"00AB1", QByteArray("\x00\xAB", 2)}, // a last odd character is ignored
        {"01zz02", QByteArray("\x01", 1)},    // only the bytes decoded before the bad pair
        {"0g", QByteArray()},
        {"", QByteArray()},
        {"7F80FFfe", QByteArray("\x7F\x80\xFF\xFE", 4)},
    };
    for (const auto& c : cases) {
        // The target starts longer than any result, to show that writing truncates the stream and
        // leaves its position at 0.
        QByteArray target("previous longer content");
        QBuffer out(&target);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        pgnStringToStream(QString::fromUtf8(c.text), out);
        // Decoding stops at the first pair that is not hex, keeping the bytes before it, and lower
        // and upper case are both read.
        EXPECT_EQ(target, c.bytes) << c.text;
        EXPECT_EQ(out.pos(), 0);
        EXPECT_EQ(out.readAll(), c.bytes) << c.text;
    }
}

TEST(pgnUtils, PageNumberRanges)
{
    const struct
    {
        const char* text;
        int total;
        QStringList pages;
    } cases[] = {
        {"1,3-5", 10, {"1", "3", "4", "5"}},
        {"8-", 10, {"8", "9", "10"}},
        {"5-3", 10, {}},
        {"5-3,7", 10, {"7"}},
        {"", 10, {}},
        {"   ", 10, {}},
        {" 2 - 3 , 2 ", 10, {"2", "3", "2"}},
        {"12", 10, {"12"}},
        {"3-3", 10, {"3"}},
        // A range ends at the last page; a single number past it stays (it prints nothing).
        {"9-999999999", 10, {"9", "10"}},
        {"11-12,12", 10, {"12"}},
        {"1-2", 0, {}},
        // Nothing below page 1: a range starts there at the earliest (a start of -2^31 must not
        // add 2^31 numbers), and a single number below 1 is left out.
        {"$80000000-1", 5, {"1"}},
        {"$FFFFFFFF-2", 5, {"1", "2"}},
        {"$80000000-$7FFFFFFF", 3, {"1", "2", "3"}},
        {"0-2,0,$FFFFFFFF,4", 10, {"1", "2", "4"}},
        {"$80000000-", 2, {"1", "2"}},
    };
    // The stale entry shows that the list is replaced. "8-" runs to the last page, a reversed
    // range gives nothing, spaces are ignored and repeated pages are kept; with 0 pages a range
    // yields nothing.
    for (const auto& c : cases) {
        rtl::StringList list;
        list.Add(QStringLiteral("stale"));
        pgnParsePageNumbers(QString::fromUtf8(c.text), list, c.total);
        EXPECT_EQ(textLines(list), c.pages) << c.text;
    }
    const struct
    {
        const char* text;
        const char* message;
    } bad[] = {
        {"1,,2", "'' is not a valid integer value"}, {"a", "'a' is not a valid integer value"},
        {"-", "'' is not a valid integer value"},    {"1-x", "'x' is not a valid integer value"},
        {",", "'' is not a valid integer value"},
    };
    // An empty item, a lone dash or a non-number raises EConvertError naming the text that failed.
    for (const auto& c : bad) {
        rtl::StringList list;
        EXPECT_EQ(convertErrorOf([&] { pgnParsePageNumbers(QString::fromUtf8(c.text), list, 10); }),
                  QString::fromUtf8(c.message))
            << c.text;
    }
}

TEST(pgnUtils, BracketScan)
{
    const struct
    {
        const char* text;
        const char* open;
        const char* close;
        int start;
        const char* result;
        int i;
        int j;
    } cases[] = {
        {"[a[b]c]", "[", "]", 0, "a[b]c", 0, 6},
        {"x [a] y", "[", "]", 2, "a", 2, 4},
        {"['a]'b]", "[", "]", 0, "'a]'b", 0, 6},
        {"[\"]\"]", "[", "]", 0, "\"]\"", 0, 4},
        {"[\"it's\"]x", "[", "]", 0, "\"it's\"", 0, 7},
        {"[]", "[", "]", 0, "", 0, 1},
        {"<%a<%b%>%>!", "<%", "%>", 0, "a<%b%>", 0, 9},
        {"abc", "[", "]", 0, "", 0, 0},      // no opening bracket at i
        {"[abc", "[", "]", 0, "", 0, 0},     // never closes: nothing found
        {"<%abc%", "<%", "%>", 0, "", 0, 0}, // never closes, long closing bracket
        {"[a['b]", "[", "]", 0, "", 0, 0},   // the inner bracket is quoted away
        {"[a]", "[", "]", 3, "", 3, 3},      // start beyond the end
        {"", "[", "]", 0, "", 0, 0},
        // Started on anything but an opening bracket: nothing, even when a closing bracket comes
        // first and a pair follows.
        {"]x[y]", "[", "]", 0, "", 0, 0},
        {"a]x[y]", "[", "]", 0, "", 0, 0},
        {"%>x<%y%>", "<%", "%>", 0, "", 0, 0},
        {"<%y%>", "<%", "%>", 1, "", 1, 1}, // inside a two-character opening bracket
    };
    // The result is the text between the opening bracket at i and its matching close, counting
    // nested pairs; text in single or double quotes hides brackets, and an apostrophe inside
    // double quotes starts no quote. j becomes the index of the last character of the closing
    // bracket (9 for "<%a<%b%>%>!"); when nothing is found the result is empty and j equals i.
    for (const auto& c : cases) {
        int i = c.start;
        // Preset to a value no case expects, to show j is always written.
        int j = -7;
        const QString result = pgnGetBrackedVariableW(QString::fromUtf8(c.text), QString::fromUtf8(c.open),
                                                      QString::fromUtf8(c.close), i, j);
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(i, c.i) << c.text;
        EXPECT_EQ(j, c.j) << c.text;
    }
}

TEST(pgnUtils, SetCommaText)
{
    const struct
    {
        const char* text;
        QStringList items;
    } cases[] = {
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a"}},
        {"a;;", {"a", ""}},
        {";", {""}},
        {"", {}},
        {"a b;\"c;d\"", {"a b", "\"c", "d\""}},
        {"x", {"x"}},
    };
    // The default separator is ';'. A trailing separator adds no empty item but two in a row do;
    // quotes have no meaning and spaces are kept.
    for (const auto& c : cases) {
        rtl::StringList list;
        list.Add(QStringLiteral("stale"));
        pgnSetCommaText(QString::fromUtf8(c.text), list);
        EXPECT_EQ(textLines(list), c.items) << c.text;
    }
    rtl::StringList list;
    // With an explicit separator, ';' is no longer special.
    pgnSetCommaText(QStringLiteral("1,2"), list, QLatin1Char(','));
    EXPECT_EQ(textLines(list), (QStringList{"1", "2"}));
}

TEST(pgnUtils, AlignmentMapping)
{
    EXPECT_EQ(pgnHAlignToTextAlign(haLeft), TTextAlign::Leading);
    EXPECT_EQ(pgnHAlignToTextAlign(haRight), TTextAlign::Trailing);
    EXPECT_EQ(pgnHAlignToTextAlign(haCenter), TTextAlign::Center);
    // Block alignment maps to Center, the same as haCenter.
    EXPECT_EQ(pgnHAlignToTextAlign(haBlock), TTextAlign::Center);
    EXPECT_EQ(pgnVAlignToTextAlign(vaTop), TTextAlign::Leading);
    EXPECT_EQ(pgnVAlignToTextAlign(vaBottom), TTextAlign::Trailing);
    EXPECT_EQ(pgnVAlignToTextAlign(vaCenter), TTextAlign::Center);
}

TEST(pgnUtils, RectAreasOverlapOnlyBeyondTheTolerance)
{
    const TpgnRectArea a(0, 0, 100, 50);
    const TpgnRectArea touching(100, 50, 200, 80);
    // Edges that only touch do not overlap.
    EXPECT_FALSE(a.InterceptsX(touching));
    EXPECT_FALSE(a.InterceptsY(touching));
    EXPECT_EQ(a.InterceptX(touching), nullptr);
    EXPECT_EQ(a.InterceptY(touching), nullptr);
    // An overlap of 0.00005 is within the tolerance, while 0.0002 is beyond it.
    EXPECT_FALSE(a.InterceptsX(TpgnRectArea(99.99995, 0, 120, 10)));
    EXPECT_TRUE(a.InterceptsX(TpgnRectArea(99.9998, 0, 120, 10)));

    const TpgnRectArea b(60, 40, 150, 90);
    // The X overlap of 0..100 and 60..150 is 60..100, and the Y fields of the result are left at
    // 0; InterceptY mirrors this for Y.
    auto x = a.InterceptX(b);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->X, 60);
    EXPECT_EQ(x->X1, 100);
    EXPECT_EQ(x->Y, 0);
    EXPECT_EQ(x->Y1, 0);
    auto y = b.InterceptY(a);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->Y, 40);
    EXPECT_EQ(y->Y1, 50);
    EXPECT_EQ(y->X, 0);
    EXPECT_EQ(y->X1, 0);
    // A component's area is its absolute rectangle: its parent's offset added.
    TpgnComponent parent(nullptr);
    parent.SetLeft(10);
    parent.SetTop(20);
    auto* child = new TpgnComponent(&parent); // owned by parent
    child->SetLeft(5);
    child->SetTop(7);
    child->SetWidth(30);
    child->SetHeight(40);
    // 10 + 5 = 15 and 20 + 7 = 27, and the far edges add width and height: 15 + 30 = 45, 27 + 40 =
    // 67.
    const TpgnRectArea area(*child);
    EXPECT_EQ(area.X, 15);
    EXPECT_EQ(area.Y, 27);
    EXPECT_EQ(area.X1, 45);
    EXPECT_EQ(area.Y1, 67);

    EXPECT_EQ(TpgnRectArea::Max(1, 2), 2);
    EXPECT_EQ(TpgnRectArea::Min(1, 2), 1);

    const TpgnRect r = pgnRect(1, 2, 3, 4);
    EXPECT_EQ(r.Bottom, 4);
    EXPECT_EQ(pgnPoint(5, 6).Y, 6);
}

TEST(pgnUtils, TempFilesAndAppPath)
{
    const QString a = GetTempFile();
    // The folder argument is ignored: both files are created empty in the system temporary folder,
    // under different names, and are removed afterwards.
    const QString b = pgnCreateTempFile(QStringLiteral("/ignored/folder"));
    EXPECT_NE(a, b);
    for (const QString& name : {a, b}) {
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists()) << name.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QFile::remove(name);
    }
    // Empty in this test setup.
    EXPECT_EQ(GetAppPath(), QString());
}

TEST(pgnUtils, SettingsFileLocation)
{
    // An empty name gives the default file in the home folder; any other name is returned
    // unchanged.
    EXPECT_EQ(pgnSettingsFileName(QString()), QDir::homePath() + QStringLiteral("/PaginorFMX.config"));
    EXPECT_EQ(pgnSettingsFileName(QStringLiteral("/tmp/own.ini")), QStringLiteral("/tmp/own.ini"));
}

class FormPositionTest : public ::testing::Test
{
protected:
    // Every test needs its own folder, so a failure to create it stops the test.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString path() const { return FDir.filePath(QStringLiteral("PaginorFMX.config")); }
    // "<missing>" stands for a file that was never written, so it cannot equal any expected
    // content.
    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir FDir;
};

TEST_F(FormPositionTest, SavesTheSixKeysInOrderAndRestoresBounds)
{
    {
        // The ini is saved when it goes out of scope at the end of the block, so the file is
        // complete before readFile.
        rtl::IniFile ini(path());
        TestPositionForm form;
        form.setGeometry(10, 20, 300, 200);
        pgnSaveFormPosition(ini, form);
    }
    // The section is named after the widget class. Six keys in fixed order, booleans as 0 or 1,
    // and a blank line ends the section.
    EXPECT_EQ(readFile(), QByteArray("[Form.TestPositionForm]\nLeft=10\nTop=20\nWidth=300\nHeight=200\n"
                                     "Maximized=0\nVisible=0\n\n"));

    // Another window of the same class shares the section.
    rtl::IniFile ini(path());
    TestPositionForm other;
    other.setGeometry(1, 2, 30, 40);
    // The section is found by class name, so the other widget takes the saved bounds.
    pgnRestoreFormPosition(ini, other);
    EXPECT_EQ(other.geometry(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(other.isMaximized());
}

TEST_F(FormPositionTest, NeverSavedWindowKeepsItsBoundsAndMissingKeysDefault)
{
    rtl::IniFile ini(path());
    TestPositionForm form;
    form.setGeometry(5, 6, 70, 80);
    // With no section the geometry stays as it was.
    pgnRestoreFormPosition(ini, form);
    EXPECT_EQ(form.geometry(), QRect(5, 6, 70, 80));

    // Section and key names match in any case; only Width is present, so the other bounds keep
    // their current values.
    ini.WriteInteger(QStringLiteral("form.testpositionform"), QStringLiteral("WIDTH"), 500);
    pgnRestoreFormPosition(ini, form);
    EXPECT_EQ(form.geometry(), QRect(5, 6, 500, 80));
    // Turned off so nothing is written when the ini is destroyed.
    ini.SetAutoSave(false);
}

TEST_F(FormPositionTest, MaximizedIsRestoredWithoutBoundsAndVisibleIsNeverApplied)
{
    {
        rtl::IniFile ini(path());
        TestPositionForm form;
        form.setGeometry(10, 20, 300, 200);
        form.setWindowState(Qt::WindowMaximized);
        // Shown, so Visible is saved as 1.
        form.show();
        pgnSaveFormPosition(ini, form);
        rtl::StringList values;
        ini.ReadSectionValues(QStringLiteral("Form.TestPositionForm"), values);
        EXPECT_EQ(values.Values(QStringLiteral("Maximized")), QStringLiteral("1"));
        EXPECT_EQ(values.Values(QStringLiteral("Visible")), QStringLiteral("1"));
        // Maximized and Visible are the fifth and sixth keys, after the four bounds.
        EXPECT_EQ(values.Names(4), QStringLiteral("Maximized"));
        EXPECT_EQ(values.Names(5), QStringLiteral("Visible"));
        // Saved bounds that must not be applied on restore.
        ini.WriteInteger(QStringLiteral("Form.TestPositionForm"), QStringLiteral("Left"), 999);
    }
    rtl::IniFile ini(path());
    // Turned off so that the re-read file is not written back.
    ini.SetAutoSave(false);
    TestPositionForm form;
    form.setGeometry(1, 2, 30, 40);
    // A saved maximized state is restored, but the bounds are not applied then and the saved
    // visibility never is, so the widget stays hidden at its own geometry.
    pgnRestoreFormPosition(ini, form);
    EXPECT_TRUE(form.isMaximized());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.geometry(), QRect(1, 2, 30, 40));
}

#include "pgnUtilsTest.moc"
