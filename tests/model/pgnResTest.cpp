/*
 * Exercises the string and image resource store: XML string tables are parsed into a
 * case-insensitive key/text store, and lookups strip menu marks from the found text or from the
 * key itself. Loading a table also pushes matching texts into the script engine's messages, so the
 * engine follows the last table loaded. Most tests build their own TpgnResources, but some touch
 * the process-wide store and the engine's messages, which the fixture's TearDown puts back after
 * each test. The remaining tests cover the built-in button strip cut into 16×16 cells, help topics
 * for form classes, and the language files found in the current folder.
 */
#include "model/pgnRes.h"

#include "model/pgnXML.h"
#include "model/pgnrcClass.h"
#include "platform/MessageBox.h"
#include "script/kt_iconst.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

// Every well-formed table below starts with this prolog; the broken-table test shows that a table
// without it raises.
const QByteArray kProlog = R"(<?xml version="1.1" encoding="utf-8"?>)";

// Wraps rows in a root carrying CodePage 1252; passing another root name lets a test check that
// only a Resources root is read.
QByteArray table(const QByteArray& rows, const QByteArray& root = "Resources")
{
    return kProlog + "<" + root + " CodePage=\"1252\">" + rows + "</" + root + ">";
}

// The engine's messages are process-wide: every test that changes them puts the texts of the
// process-wide store back.
class ResourcesTest : public ::testing::Test
{
protected:
    // Messages are reset to the engine's own texts first, so keys the store lacks keep their
    // defaults; then the store's texts are pushed on top.
    void TearDown() override
    {
        ktResetMessages();
        pgnResources().UpdateFSResources();
    }
};

// Keys of the general table in table order.
QStringList generalKeys()
{
    // Ranges are inclusive. Counting the pieces gives 9+43+3+2+15+1+10+6+15+11 = 115 keys before
    // the long name list, 43 in that list, 17 engine keys and 3 more, which is 178.
    QStringList keys;
    auto range = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            keys << QString::number(i);
    };
    // Each adjacent literal in the long list ends with a space, so the split never joins two keys
    // or yields an empty one.
    auto names = [&](const char* list) { keys << QString::fromLatin1(list).split(u' '); };
    range(1, 9);
    range(100, 142);
    range(150, 152);
    names("zmPageWidth zmWholePage");
    range(200, 214);
    range(216, 216);
    names("ppAll ppOdd ppEven pgDefault pmDefault pmSplit pmJoin pmScale poDirect poReverse");
    range(300, 305);
    range(400, 414);
    range(500, 510);
    names("mbConfirm mbError mbInfo xrCantFindClass prVirtual prDefault prCustom enUnconnHeader "
          "enUnconnGroup enUnconnGFooter enBandPos dbNotConn dbFldNotFound clDSNotIncl clUnknownVar "
          "clScrError clDSNotExist clErrors clExprError clQPGfiles clSaving clCancel clClose clPrinting "
          "clLoading clPageOf clFirstPass clNoPrinters clDecompressError crFillMx crBuildMx "
          "prRunningFirst prRunning prPrinting prExporting uCm uInch uPix uChar dupDefault dupVert "
          "dupHorz dupSimpl");
    // The first 17 engine message keys sit in the table between dupSimpl and 600.
    keys << ktMessageKeys().mid(0, 17);
    names("600 601 clStrNotFound");
    return keys;
}

TEST_F(ResourcesTest, GeneralTableHoldsItsRowsInOrder)
{
    TpgnXMLDocument doc;
    QByteArray bytes = pgnrcClassTable();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The raw table is parsed through the XML document rather than the store, so row order and
    // element names can be checked directly.
    doc.LoadFromStream(buffer);
    ASSERT_EQ(doc.Root()->Name(), QStringLiteral("Resources"));
    EXPECT_EQ(doc.Root()->GetProp(QStringLiteral("CodePage")), QStringLiteral("1252"));
    QStringList keys;
    for (int i = 0; i < doc.Root()->Count(); ++i) {
        EXPECT_EQ(doc.Root()->Items(i)->Name(), QStringLiteral("StrRes"));
        keys << doc.Root()->Items(i)->GetProp(QStringLiteral("Name"));
    }
    const QStringList expected = generalKeys();
    // Guards the helper itself before comparing, so a wrong range shows up here rather than as a
    // long list diff.
    ASSERT_EQ(expected.size(), 178);
    EXPECT_EQ(keys, expected);

    TpgnResources store;
    store.AddXML(pgnrcClassTable());
    // 178 rows giving a count of 178 shows that no two keys collide, since adding a key again
    // replaces it.
    EXPECT_EQ(store.Count(), 178);
    EXPECT_EQ(store.CP(), 1252u);
}

TEST_F(ResourcesTest, GeneralTableTexts)
{
    TpgnResources store;
    store.AddXML(pgnrcClassTable());
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1", "OK"},
        {"2", "Cancel"},
        {"9", "Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12"},
        {"100", "Preview"},
        {"102", "Print"},
        {"115", "100%"},
        {"119", "Zoom"},
        {"128", "Outline"},
        {"129", "Report outline"},
        {"142", "Page Number"},
        {"152", "Send by E-mail"},
        {"zmPageWidth", "Page width"},
        {"207", "Other"},
        {"211", "Order"},
        {"216", "Duplex"},
        {"poDirect", "Direct (1-9)"},
        {"poReverse", "Reverse (9-1)"},
        {"305", "Case sensitive"},
        {"414", "Apply to all pages"},
        {"510", "Printer file (*.prn)|*.prn"},
        {"mbConfirm", "Confirm"},
        {"mbError", "Error"},
        {"mbInfo", "Information"},
        {"xrCantFindClass", "Cannot find class"},
        {"clDSNotExist", "Dataset \"%s\" does not exist"},
        {"clErrors", "The following error(s) have occured:"},
        {"clFirstPass", "First pass: page "},
        {"clPageOf", "Page %d of %d"},
        {"uChar", "chr"},
        {"dupSimpl", "Simplex"},
        {"SIdRedeclared", "Identifier redeclared: "},
        {"SUnknownType", "Unknown type: "},
        {"SIdUndeclared", "Undeclared identifier: "},
        {"SStringError", "Strings do not have properties or methods"},
        {"SEventError", "Event handler must be a procedure"},
        {"600", "Expand all"},
        {"601", "Collapse all"},
        {"clStrNotFound", "Text not found"},
    };
    // Streaming the key makes a failing case name the row it came from.
    for (const auto& [key, text] : cases)
        EXPECT_EQ(store.Get(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;
}

TEST_F(ResourcesTest, StartUpFillsTheStoreTheEngineAndTheCaptions)
{
    pgnResInitialize();
    // A second start-up must leave the same texts in place.
    pgnResInitialize();
    EXPECT_EQ(pgnGet(5), QStringLiteral("Pages:"));
    EXPECT_EQ(pgnGet(1), QStringLiteral("OK"));
    EXPECT_EQ(pgnResources().Get(QStringLiteral("poDirect")), QStringLiteral("Direct (1-9)"));
    EXPECT_EQ(pgnResources().Get(QStringLiteral("clDSNotExist")), QStringLiteral("Dataset \"%s\" does not exist"));
    // Lookup ignores case: the lower-case key finds clErrors.
    EXPECT_EQ(pgnResources().Get(QStringLiteral("clerrors")), QStringLiteral("The following error(s) have occured:"));
    EXPECT_EQ(ktMessage(SStringError), QStringLiteral("Strings do not have properties or methods"));
    // Keys of the designer's table are not there without the dialogs library.
    EXPECT_EQ(pgnResources().Get(QStringLiteral("prDupl")), QStringLiteral("prDupl"));
    // A numeric key that no table holds comes back as its own number.
    EXPECT_EQ(pgnGet(5000), QStringLiteral("5000"));
    EXPECT_EQ(pgnResources().Get(QStringLiteral("clCantRen")), QStringLiteral("clCantRen"));

    // Captions of message boxes come from the store.
    EXPECT_EQ(platform::caption(QStringLiteral("mbError")), QStringLiteral("Error"));
    pgnResources().Add(QStringLiteral("mbConfirm"), QStringLiteral("Bitte bestätigen"));
    EXPECT_EQ(platform::caption(QStringLiteral("mbConfirm")), QStringLiteral("Bitte bestätigen"));
    // The English caption is put back because TearDown refreshes only the engine's messages, not
    // the store's own texts.
    pgnResources().Add(QStringLiteral("mbConfirm"), QStringLiteral("Confirm"));
    EXPECT_EQ(platform::caption(QStringLiteral("mbConfirm")), QStringLiteral("Confirm"));
}

TEST_F(ResourcesTest, LookUpDropsTheMarksOfFoundTextsAndOfKeys)
{
    TpgnResources store;
    store.Add(QStringLiteral("file"), QStringLiteral("&File"));
    store.Add(QStringLiteral("hidden"), QStringLiteral("!Hidden"));
    store.Add(QStringLiteral("both"), QStringLiteral("!&Save && close"));
    store.Add(QStringLiteral("inner"), QStringLiteral("Tom & Jerry & Co"));
    store.Add(QStringLiteral("bang"), QStringLiteral("Go!"));
    // A leading '!' and then the first '&' are dropped once each, so "!&Save && close" keeps its
    // "&&", "Tom & Jerry & Co" loses only its first '&', and a trailing '!' stays.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("FILE"), QStringLiteral("File")},
        {QStringLiteral("hidden"), QStringLiteral("Hidden")},
        {QStringLiteral("both"), QStringLiteral("Save && close")},
        {QStringLiteral("inner"), QStringLiteral("Tom  Jerry & Co")},
        {QStringLiteral("bang"), QStringLiteral("Go!")},
        // Keys no table defines come back themselves, with the same marks removed.
        {QStringLiteral("!&Missing&Key"), QStringLiteral("Missing&Key")},
        {QStringLiteral("!!x"), QStringLiteral("!x")},
        {QStringLiteral("!"), QString()},
        {QString(), QString()},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(store.Get(key), text) << key.toStdString();
}

TEST_F(ResourcesTest, AddingAKeyAgainReplacesItsText)
{
    TpgnResources store;
    store.Add(QStringLiteral("Greeting"), QStringLiteral("Hello"));
    store.Add(QStringLiteral("Other"), QStringLiteral("x"));
    // AddW matches keys without regard to case as well, so GREETING replaces Greeting and the
    // count stays 2.
    store.AddW(QStringLiteral("GREETING"), QStringLiteral("Grüß dich"));
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Get(QStringLiteral("greeting")), QStringLiteral("Grüß dich"));
    EXPECT_EQ(store.Get(QStringLiteral("other")), QStringLiteral("x"));

    // Lines may end in \r\n, \n or \r, and each line is split at its first '='. The count goes
    // from 2 to 4: only a and d are added, while "b=" (empty text), "noequals" and "=c" (empty
    // key) add nothing.
    store.AddStrings(QStringLiteral("a=first\r\nb=\nnoequals\r=c\nd=x=y\n"));
    EXPECT_EQ(store.Count(), 4);
    EXPECT_EQ(store.Get(QStringLiteral("a")), QStringLiteral("first"));
    EXPECT_EQ(store.Get(QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(store.Get(QStringLiteral("noequals")), QStringLiteral("noequals"));
    EXPECT_EQ(store.Get(QStringLiteral("d")), QStringLiteral("x=y"));

    // After Clear, lookups fall back to the key, and the store accepts new keys again.
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Get(QStringLiteral("a")), QStringLiteral("a"));
    store.Add(QStringLiteral("a"), QStringLiteral("again"));
    EXPECT_EQ(store.Get(QStringLiteral("a")), QStringLiteral("again"));
}

TEST_F(ResourcesTest, TableTextsAreDecodedTwice)
{
    TpgnResources store;
    // The XML parser turns &#38; into '&', and a second pass decodes the result, numeric or named.
    // For example, "&#38;amp;&#38;amp;Both" becomes "&amp;&amp;Both", then "&&Both", and lookup
    // drops the first '&', giving "&Both". "once" needs only the first pass and is left alone by
    // the second.
    store.AddXML(table(R"(<StrRes Name="q" Text="say &#38;#34;hi&#38;#34;"/>)"
                       R"(<StrRes Name="lt" Text="a &#38;#60; b &#38;gt; c"/>)"
                       R"(<StrRes Name="once" Text="x &#60;y&#62;"/>)"
                       R"(<StrRes Name="deg" Text="0°"/>)"
                       R"(<StrRes Name="amp" Text="&#38;amp;&#38;amp;Both"/>)"));
    EXPECT_EQ(store.Get(QStringLiteral("q")), QStringLiteral("say \"hi\""));
    EXPECT_EQ(store.Get(QStringLiteral("lt")), QStringLiteral("a < b > c"));
    EXPECT_EQ(store.Get(QStringLiteral("once")), QStringLiteral("x <y>"));
    EXPECT_EQ(store.Get(QStringLiteral("deg")), QStringLiteral("0°"));
    EXPECT_EQ(store.Get(QStringLiteral("amp")), QStringLiteral("&Both"));

    // An 8-bit table: the twice-decoded text is finally read as UTF-8 bytes.
    store.AddXML(QByteArray(R"(<?xml version="1.0"?><Resources CodePage="1251">)"
                            R"(<StrRes Name="old" Text="0)") +
                 QByteArray("\xC2\xB0 &#38;#34;") + QByteArray(R"("/></Resources>)"));
    EXPECT_EQ(store.Get(QStringLiteral("old")), QStringLiteral("0° \""));
    EXPECT_EQ(store.CP(), 1251u);
}

TEST_F(ResourcesTest, OnlyResourcesAndStrResCount)
{
    TpgnResources store;
    // Only direct children of the root spelled exactly StrRes are read: the lower-case row, the
    // Other row and the row nested inside c are all skipped, which leaves a count of 1.
    store.AddXML(table(R"(<strres Name="a" Text="lower"/><Other Name="b" Text="x"/>)"
                       R"(<StrRes Name="c" Text="kept"><StrRes Name="d" Text="nested"/></StrRes>)"));
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Get(QStringLiteral("c")), QStringLiteral("kept"));
    EXPECT_EQ(store.CP(), 1252u);

    // Another root adds nothing and keeps the code page, but still refreshes the engine.
    store.Add(QStringLiteral("SIdUndeclared"), QStringLiteral("Unbekannter Bezeichner: "));
    ktResetMessages();
    // The lower-case root adds nothing, so the count of 2 is c plus SIdUndeclared. The engine is
    // still refreshed: the reset German text reappears from the store.
    store.AddXML(kProlog + R"(<resources CodePage="1251"><StrRes Name="x" Text="y"/></resources>)");
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.CP(), 1252u);
    EXPECT_EQ(ktMessage(SIdUndeclared), QStringLiteral("Unbekannter Bezeichner: "));
}

TEST_F(ResourcesTest, EngineMessagesFollowTheLastTable)
{
    TpgnResources store;
    // SForError goes through both decoding passes and then loses its '!' and '&' marks, so the
    // engine receives For "loop".
    store.AddXML(table(R"(<StrRes Name="SIdUndeclared" Text="Nicht deklariert: "/>)"
                       R"(<StrRes Name="SForError" Text="!&amp;For &#38;#34;loop&#38;#34;"/>)"));
    EXPECT_EQ(ktMessage(SIdUndeclared), QStringLiteral("Nicht deklariert: "));
    EXPECT_EQ(ktMessage(SForError), QStringLiteral("For \"loop\""));
    // The engine must be initialized before a script can compile; the undeclared x makes
    // compilation fail with the table's text followed by the quoted name.
    ktInitialize();
    TktScript script;
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.Lines().SetText(QStringLiteral("begin\n  x := 1;\nend."));
    EXPECT_FALSE(script.Compile());
    EXPECT_EQ(script.ErrorMsg(), QStringLiteral("Nicht deklariert: 'x'"));
    // Keys the tables lack leave the engine's own texts.
    ktResetMessages();
    const QString defaultStringError = ktMessage(SStringError);
    const QString defaultSyntax = ktMessage(SSyntaxError);
    // UpdateFSResources overwrites only the messages whose keys the store holds, so SStringError
    // and SSyntaxError keep the defaults captured just before.
    store.UpdateFSResources();
    EXPECT_EQ(ktMessage(SIdUndeclared), QStringLiteral("Nicht deklariert: "));
    EXPECT_EQ(ktMessage(SStringError), defaultStringError);
    EXPECT_EQ(ktMessage(SSyntaxError), defaultSyntax);

    // A later table replaces the engine's text right away, without a separate refresh.
    store.AddXML(table(R"(<StrRes Name="SIdUndeclared" Text="Undeclared: "/>)"));
    EXPECT_EQ(ktMessage(SIdUndeclared), QStringLiteral("Undeclared: "));
}

TEST_F(ResourcesTest, BrokenTablesRaiseAndAddNothing)
{
    TpgnResources store;
    store.Add(QStringLiteral("a"), QStringLiteral("old"));
    const QByteArray rows = R"(<StrRes Name="a" Text="new"/><StrRes Name="b" Text="added"/>)";
    // Cutting 40 bytes past the prolog ends inside the first row's tag; chopped(3) removes the end
    // of the closing root tag.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"no prologue", "<Resources CodePage=\"1252\">" + rows + "</Resources>"},
        {"cut inside a tag", table(rows).left(kProlog.size() + 40)},
        {"cut inside the last tag", table(rows).chopped(3)},
        {"closing tag does not match", kProlog + "<Resources CodePage=\"1252\">" + rows + "</Resourcen>"},
        {"closing tag of a row", kProlog + "<Resources><StrRes Name=\"a\" Text=\"new\"></Str></Resources>"},
        {"empty", QByteArray()},
    };
    for (const auto& [what, data] : cases) {
        // Structured bindings cannot be captured by a lambda before C++20, so data is rebound
        // through an init-capture.
        EXPECT_EQ(testsupport::raised([&, &data = data] { store.AddXML(data); }),
                  QStringLiteral("TpgnInvalidXMLException: Invalid file format"))
            << what;
        // Each failure leaves the store exactly as before, including the old text of a, which the
        // broken table would have replaced.
        EXPECT_EQ(store.Count(), 1) << what;
        EXPECT_EQ(store.Get(QStringLiteral("a")), QStringLiteral("old")) << what;
    }
    // A reference that does not decode in the second pass: nothing of the table is added either.
    EXPECT_FALSE(testsupport::raised([&] {
                     // The first pass yields "&#9x;", which the second pass cannot decode. The
                     // call raises, and the earlier row a is not applied either, so a table is
                     // added all or nothing.
                     store.AddXML(table(R"(<StrRes Name="a" Text="new"/><StrRes Name="c" Text="&#38;#9x;"/>)"));
                 }).isEmpty());
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Get(QStringLiteral("a")), QStringLiteral("old"));
}

TEST_F(ResourcesTest, LoadFromFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TpgnResources store;
    // A missing file leaves the store empty and raises nothing, since no raised() wrapper is used
    // here.
    store.LoadFromFile(dir.filePath(QStringLiteral("missing.xml")));
    EXPECT_EQ(store.Count(), 0);
    QFile file(dir.filePath(QStringLiteral("german.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(table(R"(<StrRes Name="1" Text="OK"/><StrRes Name="2" Text="Abbrechen"/>)"));
    file.close();
    store.LoadFromFile(file.fileName());
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Get(QStringLiteral("2")), QStringLiteral("Abbrechen"));
}

TEST_F(ResourcesTest, ButtonStripIsTheBuiltInResource)
{
    TpgnResources store;
    const QImage strip = store.GetImages();
    ASSERT_FALSE(strip.isNull());
    // 160×418 holds 10 columns and 26 rows of 16×16 cells, with 2 pixel rows to spare.
    EXPECT_EQ(strip.size(), QSize(160, 418));
    EXPECT_EQ(store.ImgWidth(), 16);
    EXPECT_EQ(store.ImgHeight(), 16);
    QImage cell;
    // Row 25, column 9 is the last cell of the strip.
    store.LoadImageFromResouce(cell, 25, 9);
    EXPECT_EQ(cell.size(), QSize(16, 16));
    EXPECT_TRUE(cell.hasAlphaChannel());
}

// A strip whose every cell is filled with a colour naming its row and column; one pixel of each
// cell is half transparent.
QImage numberedStrip()
{
    // Red is row*8 (at most 200) and green is col*20 (at most 180), so every cell has its own
    // colour within 0..255. The non-premultiplied format keeps the half-transparent pixel's value
    // exact.
    QImage strip(160, 418, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    for (int row = 0; row < 26; ++row)
        for (int col = 0; col < 10; ++col)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    strip.setPixel(col * 16 + x, row * 16 + y, qRgba(row * 8, col * 20, 100, x == 3 && y == 4 ? 128 : 255));
    return strip;
}

TEST_F(ResourcesTest, CellsAreCopiedByRowAndColumnOrIndex)
{
    TpgnResources store;
    store.SetImages(numberedStrip());
    const struct
    {
        int Row, Col, Index;
    } cases[] = {{0, 0, 0}, {19, 5, 195}, {0, 9, 9}, {1, 0, 10}, {25, 9, 259}};
    for (const auto& c : cases) {
        // The target starts as a 3×3 red image to show that the cell replaces its size and
        // content.
        QImage byPosition(3, 3, QImage::Format_RGB32);
        byPosition.fill(Qt::red);
        store.LoadImageFromResouce(byPosition, c.Row, c.Col);
        QImage byIndex;
        store.LoadImageFromResouce(byIndex, c.Index);
        for (const QImage* image : {&byPosition, &byIndex}) {
            ASSERT_EQ(image->size(), QSize(16, 16));
            EXPECT_EQ(image->pixelColor(0, 0), QColor(c.Row * 8, c.Col * 20, 100, 255)) << c.Row << "," << c.Col;
            EXPECT_EQ(image->pixelColor(15, 15), QColor(c.Row * 8, c.Col * 20, 100, 255));
            EXPECT_EQ(image->pixelColor(3, 4).alpha(), 128);
        }
    }
    // Beyond the strip: an empty cell.
    for (const auto& [row, col] : std::vector<std::pair<int, int>>{{26, 0}, {0, 10}, {-1, 0}}) {
        QImage image;
        store.LoadImageFromResouce(image, row, col);
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
    }
    QImage image;
    store.LoadImageFromResouce(image, -1);
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
    // Index 260 is 26*10, one past the last cell.
    store.LoadImageFromResouce(image, 260);
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
}

TEST_F(ResourcesTest, HelpFormsTheTopicAddress)
{
    TpgnResources store;
    EXPECT_EQ(store.HelpFile(), QStringLiteral("PGUser.chm"));
    // Class names are matched without regard to case, and each known name maps to a "::/page.htm"
    // topic inside HelpFile.
    EXPECT_EQ(store.Help(QStringLiteral("TpgnDesignerForm")), QStringLiteral("::/Designer.htm"));
    EXPECT_EQ(store.Help(QStringLiteral("tpgnsqleditorform")), QStringLiteral("::/TpgnADOQuery.htm"));
    EXPECT_EQ(store.Help(QStringLiteral("TpgnDialogComponent")), QStringLiteral("::/Data_access_components.htm"));
    EXPECT_EQ(store.Help(QStringLiteral("TpgnSysMemoEditorForm")), QStringLiteral("::/Inserting_aggregate_function.htm"));
    // A name without a topic gives an empty string.
    EXPECT_EQ(store.Help(QStringLiteral("TpgnDesigner")), QString());
    QObject plain;
    // An object whose class has no topic, and a null object, also give an empty string.
    EXPECT_EQ(store.Help(&plain), QString());
    EXPECT_EQ(store.Help(static_cast<const QObject*>(nullptr)), QString());
}

TEST_F(ResourcesTest, LanguagesAreTheQlcFilesOfTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file named "qlc" has no suffix, and notes.txt has the wrong one, so neither is listed.
    for (const char* name : {"GERMAN.QLC", "english.qlc", "french.QLC.qlc", "notes.txt", "qlc"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder named like a language file is not listed either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.qlc")));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The list is gathered when the store is built, so the working folder is restored before
    // Languages() is read. Restoring it at once also keeps a failed assertion from leaving the
    // process in the temporary folder.
    TpgnResources store;
    QDir::setCurrent(saved);
    // Only the last ".qlc" is cut, without regard to case. The rest is lower-cased with a capital
    // first letter, so "french.QLC.qlc" becomes "French.qlc", and names come back in sorted order.
    EXPECT_EQ(store.Languages().toQStringList(),
              (QStringList{QStringLiteral("English"), QStringLiteral("French.qlc"), QStringLiteral("German")}));
}

} // namespace
