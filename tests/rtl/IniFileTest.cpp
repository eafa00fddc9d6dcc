/*
 * Tests rtl::IniFile against real files in a temporary directory. Each test writes raw bytes,
 * opens an IniFile on the path, reads and changes values through it, then compares the bytes the
 * file holds afterwards. The fixture's helpers share one fixed path, so a test can write the file
 * before constructing the IniFile and read it back after the object is destroyed or UpdateFile is
 * called. The cases cover case-blind lookup, file order, unescaped values, number parsing, floats
 * under a chosen decimal separator, comment preservation, and when changes are saved or raise.
 */
#include "rtl/IniFile.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using rtl::IniFile;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // Every test needs the temporary directory, so a failed creation stops the test before any
    // path is used.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // The name is fixed, so every helper and every IniFile in one test touch the same file.
    QString path() const { return FDir.filePath(QStringLiteral("settings.config")); }

    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        // ASSERT_TRUE in a void helper only returns from the helper, so a failed open ends
        // writeFile without stopping the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readFile() const
    {
        QFile file(path());
        // A missing file reads as the text <missing>, which lets tests tell a file never written
        // from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(IniFileTest, KeepsFileOrderAndLooksUpWithoutCase)
{
    // The input has CRLF line ends, spaces around '=' and a trailing space, while the saved output
    // below has bare LF and a trimmed key and value, so loading normalizes both.
    writeFile("[Zeta]\r\nb=2\r\na=1\r\n\r\n[Alpha]\r\nKey = some value \r\n");
    {
        IniFile ini(path());
        EXPECT_EQ(ini.ReadString(QStringLiteral("zeta"), QStringLiteral("A"), QStringLiteral("?")),
                  QStringLiteral("1"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("ALPHA"), QStringLiteral("key"), QString()),
                  QStringLiteral("some value"));
        EXPECT_TRUE(ini.SectionExists(QStringLiteral("alpha")));
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("Zeta"), QStringLiteral("B")));
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("Zeta"), QStringLiteral("c")));
        // Reading alone leaves the object unmodified.
        EXPECT_FALSE(ini.Modified());

        // Writing an existing key under another case replaces both its value and its spelling in
        // place: the saved file shows B=3 where b=2 was.
        ini.WriteString(QStringLiteral("ZETA"), QStringLiteral("B"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("Middle"), QStringLiteral("x"), QStringLiteral("y"));
        ini.WriteString(QStringLiteral("alpha"), QStringLiteral("New"), QString());

        // One list is reused, and each Read call replaces its contents, as the empty result for an
        // unknown section shows.
        rtl::StringList list;
        ini.ReadSections(list);
        EXPECT_EQ(list.toQStringList(), (QStringList{"Zeta", "Alpha", "Middle"}));
        ini.ReadSection(QStringLiteral("zeta"), list);
        EXPECT_EQ(list.toQStringList(), (QStringList{"B", "a"}));
        ini.ReadSectionValues(QStringLiteral("Alpha"), list);
        // ReadSectionValues yields name=value pairs, and an empty value still gives "New=".
        EXPECT_EQ(list.toQStringList(), (QStringList{"Key=some value", "New="}));
        ini.ReadSection(QStringLiteral("none"), list);
        EXPECT_EQ(list.Count(), 0);
    }
    // Freeing a changed ini file writes it back.
    EXPECT_EQ(readFile(),
              QByteArray("[Zeta]\nB=3\na=1\n\n[Alpha]\nKey=some value\nNew=\n\n[Middle]\nx=y\n\n"));
}

TEST_F(IniFileTest, NoEscapingValueIsTextAfterFirstEquals)
{
    // The value is everything after the first '='. Further '=' signs, semicolons, quotes and
    // backslashes are kept literally on read and on write.
    writeFile("[S]\nurl=a=b;c\"d\\e\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("url"), QString()),
              QStringLiteral("a=b;c\"d\\e"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("path"), QStringLiteral("C:\\x \"y\" #z"));
    ini.UpdateFile();
    // UpdateFile saves at once and clears Modified.
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(readFile(), QByteArray("[S]\nurl=a=b;c\"d\\e\npath=C:\\x \"y\" #z\n\n"));
}

TEST_F(IniFileTest, BooleansAndIntegers)
{
    IniFile ini(path());
    // Booleans are saved as 1 and 0, as the expected file shows.
    ini.WriteBool(QStringLiteral("B"), QStringLiteral("yes"), true);
    ini.WriteBool(QStringLiteral("B"), QStringLiteral("no"), false);
    ini.WriteInteger(QStringLiteral("B"), QStringLiteral("neg"), -42);
    const struct
    {
        const char* text;
        bool fromFalse; // ReadBool with default false
        bool fromTrue;  // ReadBool with default true
        int integer;    // ReadInteger with default 7
    } cases[] = {
        {"1", true, true, 1},     {"0", false, false, 0},
        {"2", true, true, 2},     {"-1", true, true, -1},
        {"$10", true, true, 16},  {"0x1F", true, true, 31},
        {"true", false, true, 7}, {"", false, true, 7},
        {"1.5", false, true, 7},  {"99999999999", false, true, 7},
    };
    // Any integer other than 0 reads as true. The prefixes $ and 0x read as hexadecimal, so $10 is
    // 16 and 0x1F is 31. Text that is no int, including "true", empty, "1.5" and 99999999999,
    // which exceeds int, gives the default in both readers.
    for (const auto& c : cases) {
        ini.WriteString(QStringLiteral("T"), QStringLiteral("v"), QString::fromUtf8(c.text));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("T"), QStringLiteral("v"), false), c.fromFalse) << c.text;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("T"), QStringLiteral("v"), true), c.fromTrue) << c.text;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("v"), 7), c.integer) << c.text;
    }
    EXPECT_EQ(ini.ReadBool(QStringLiteral("T"), QStringLiteral("missing"), true), true);
    // DeleteKey matches without case, and the emptied section T stays in the file as a bare
    // header.
    ini.DeleteKey(QStringLiteral("t"), QStringLiteral("V"));
    ini.UpdateFile();
    EXPECT_EQ(readFile(), QByteArray("[B]\nyes=1\nno=0\nneg=-42\n\n[T]\n\n"));
}

TEST_F(IniFileTest, FloatsFollowTheDecimalSeparator)
{
    // Starting from invariant settings changes only the decimal separator, so the two passes
    // differ in nothing else.
    rtl::FormatSettings comma = rtl::FormatSettings::invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    const struct
    {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {1.5, "1.5", "1,5"},
        {-0.25, "-0.25", "-0,25"},
        {3, "3", "3"},
        {1e20, "1E20", "1E20"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {0.0001, "0.0001", "0,0001"},
        {123456789012345, "123456789012345", "123456789012345"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
    };
    // An IniFile on an empty path, used here only in memory.
    IniFile ini{QString()};
    for (const auto& c : cases) {
        for (bool useComma : {false, true}) {
            rtl::ScopedFormatSettings pin(useComma ? comma : rtl::FormatSettings::invariant());
            ini.WriteFloat(QStringLiteral("F"), QStringLiteral("v"), c.value);
            EXPECT_EQ(ini.ReadString(QStringLiteral("F"), QStringLiteral("v"), QString()),
                      QString::fromUtf8(useComma ? c.comma : c.point));
            // The 1e-14 relative tolerance covers text limited to 15 significant digits, as in 1/3
            // written with fifteen threes.
            EXPECT_NEAR(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("v"), -1), c.value,
                        std::abs(c.value) * 1e-14);
        }
    }
    rtl::ScopedFormatSettings pin(comma);
    ini.WriteString(QStringLiteral("F"), QStringLiteral("v"), QStringLiteral("1.5"));
    // Under a comma separator, text using a point is not a number, so ReadFloat returns its
    // default of -1.
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("v"), -1), -1);
}

TEST_F(IniFileTest, MissingFileIsEmptyAndCommentsSurvive)
{
    {
        // A missing file opens as empty, without raising.
        IniFile ini(path());
        EXPECT_FALSE(ini.SectionExists(QStringLiteral("any")));
        EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("def")),
                  QStringLiteral("def"));
    }
    EXPECT_EQ(readFile(), QByteArray("<missing>")); // nothing changed, nothing written

    // The input starts with a UTF-8 byte order mark, holds a comment and a loose line, and names
    // section A twice, as [A] and [a].
    writeFile("\xEF\xBB\xBF; head\n[A]\n; note\nloose line\nk=v\n[a]\nk=second\nm=n\n");
    {
        IniFile ini(path());
        // With duplicate keys the first k wins, and m, under the second header, is still found
        // under A.
        EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("m"), QString()), QStringLiteral("n"));
        rtl::StringList keys;
        ini.ReadSection(QStringLiteral("A"), keys);
        EXPECT_EQ(keys.toQStringList(), (QStringList{"k", "k", "m"}));
        ini.WriteString(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("1"));
    }
    // On save the byte order mark is dropped, the comments and loose line keep their places, the
    // [a] header disappears with its keys joined to A, and a blank line ends each section.
    EXPECT_EQ(readFile(), QByteArray("; head\n[A]\n; note\nloose line\nk=v\nk=second\nm=n\n\n[B]\nx=1\n\n"));
}

TEST_F(IniFileTest, EraseSectionAndStringsRoundTrip)
{
    IniFile ini(path());
    ini.SetAutoSave(false);
    ini.WriteString(QStringLiteral("One"), QStringLiteral("a"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Two"), QStringLiteral("b"), QStringLiteral("2"));
    ini.EraseSection(QStringLiteral("ONE"));
    rtl::StringList lines;
    ini.GetStrings(lines);
    // GetStrings returns the file text as lines, with an empty line closing each section.
    EXPECT_EQ(lines.toQStringList(), (QStringList{"[Two]", "b=2", ""}));

    lines.SetText(QStringLiteral("[X]\ny=z\n"));
    // SetStrings replaces all content, drops section Two and counts as a change.
    ini.SetStrings(lines);
    EXPECT_EQ(ini.ReadString(QStringLiteral("x"), QStringLiteral("Y"), QString()), QStringLiteral("z"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Two")));
    EXPECT_TRUE(ini.Modified());
}

TEST_F(IniFileTest, AutoSaveOffWritesNothing)
{
    {
        IniFile ini(path());
        // With autosave off, a modified IniFile is destroyed without saving.
        ini.SetAutoSave(false);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
    }
    EXPECT_EQ(readFile(), QByteArray("<missing>"));
}

TEST_F(IniFileTest, UnwritableFileRaises)
{
    // The parent directory does not exist, so saving cannot create the file.
    IniFile ini(FDir.filePath(QStringLiteral("no/such/dir/x.ini")));
    ini.SetAutoSave(false);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_THROW(ini.UpdateFile(), rtl::EFileError);
    // A failed save raises EFileError and leaves Modified set, so the change is still pending.
    EXPECT_TRUE(ini.Modified());
}
