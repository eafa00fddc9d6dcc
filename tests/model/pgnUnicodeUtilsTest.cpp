/*
 * Tests TpgnWideStrings: splitting and joining text, index checks for insert, put and delete,
 * copying to and from other string lists, saving as UTF-16 little-endian and loading with encoding
 * detection, the binary records written for a published property, and the XML serializer's
 * PropData attribute. The helpers read lines out, write a QStringList in, build UTF-16 bytes in
 * either byte order and catch an rtl::Exception's message. TWideStringsHolder publishes one
 * wide-string property so the reflection calls can be tested. Loading tests start from a list
 * holding "old", so each expectation also shows that the old content is replaced.
 */
#include "model/pgnUnicodeUtils.h"

#include "model/pgnXMLSerializer.h"

#include "rtl/BinaryRecords.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Reads through Strings in index order.
QStringList lines(const TpgnWideStrings& w)
{
    QStringList result;
    for (int i = 0; i < w.Count(); ++i)
        result << w.Strings(i);
    return result;
}

// Clears first, so the list holds exactly the given lines.
void setLines(TpgnWideStrings& w, const QStringList& l)
{
    w.Clear();
    for (const QString& s : l)
        w.Add(s);
}

// Splits each UTF-16 code unit into high and low byte in the chosen order; for example € (U+20AC)
// gives AC 20 little-endian and 20 AC big-endian. Characters beyond U+FFFF come out as their two
// surrogate units.
QByteArray utf16(const QString& s, bool bigEndian)
{
    QByteArray bytes;
    for (QChar c : s) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

// The message of the rtl::Exception that f raises; empty when it raises none.
template <typename F> QString messageOf(F f)
{
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.message();
    }
    return QString();
}

// An object publishing a wide string list, as the text object publishes its Memo.
class TWideStringsHolder : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TWideStringsHolder)
public:
    // Returns the member itself, which the holder owns.
    TpgnWideStrings* Memo() { return &FMemo; }

private:
    TpgnWideStrings FMemo;
};

// Built once as a function-local static: Memo is registered as a wide-strings property on top of
// Persistent's class info.
const rtl::ClassInfo& TWideStringsHolder::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TWideStringsHolder>(QStringLiteral("TWideStringsHolder"),
                                              &rtl::Persistent::staticClassInfo())
            .wideStrings(QStringLiteral("Memo"), &TWideStringsHolder::Memo,
                         TpgnWideStrings::staticClassInfo())
            .build();
    return info;
}

} // namespace

TEST(WideStringsTest, PublishedAsAWideStringListProperty)
{
    TWideStringsHolder h;
    // The property is found although the name is given in lowercase.
    const rtl::PropInfo* memo = rtl::findProperty(h, QStringLiteral("memo"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Kind, rtl::PropKind::WideStrings);
    EXPECT_EQ(memo->TypeName, QStringLiteral("TpgnWideStrings"));
    // Setting the string property goes through the text splitting, and reading it gives Text, with
    // CRLF after every line including the last.
    rtl::setStrProp(h, QStringLiteral("Memo"), QStringLiteral("a\nb"));
    EXPECT_EQ(lines(*h.Memo()), QStringList({"a", "b"}));
    EXPECT_EQ(rtl::getStrProp(h, QStringLiteral("Memo")), QStringLiteral("a\r\nb\r\n"));
    // The object property is the member itself, not a copy.
    EXPECT_EQ(rtl::getObjectProp(h, QStringLiteral("Memo")), h.Memo());
}

TEST(WideStringsTest, TextSplitsAtLineBreaks)
{
    struct Case
    {
        QString Text;
        QStringList Lines;
    };
    // U+2028 counts as a line break besides CR and LF.
    const QChar ls(0x2028);
    const Case cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        {QStringLiteral("a\rb\nc") + ls + "d", {"a", "b", "c", "d"}},
        {QStringLiteral("abc"), {"abc"}},
        {QString(), {}},
        {QStringLiteral("\r\n"), {""}},
        {QStringLiteral("a\n\n"), {"a", ""}},
        // After a line: one CR, then one LF, then one U+2028 are skipped, in that order.
        {QStringLiteral("a\r\n") + ls + "b", {"a", "b"}},
        {QStringLiteral("a\r") + ls + "b", {"a", "b"}},
        {QStringLiteral("a\n\rb"), {"a", "", "b"}},
        {QStringLiteral("a") + ls + "\nb", {"a", "", "b"}},
        {QStringLiteral("a\r\r\nb"), {"a", "", "b"}},
        // A NUL ends the text.
        {QStringLiteral("a\nb") + QChar(0) + "c\nd", {"a", "b"}},
        {QString(QChar(0)) + "a", {}},
    };
    // Empty text gives no lines, a trailing break adds no empty line, and "\r\n" alone is one
    // empty line.
    for (const Case& k : cases) {
        TpgnWideStrings w;
        w.Add(QStringLiteral("old"));
        w.SetText(k.Text);
        EXPECT_EQ(lines(w), k.Lines) << k.Text.toStdString();
    }
}

TEST(WideStringsTest, TextJoinsEveryLineWithCrLf)
{
    TpgnWideStrings w;
    // An empty list gives an empty string, not a lone line break.
    EXPECT_EQ(w.Text(), QString());
    w.SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(w.Text(), QStringLiteral("a\r\nb\r\n"));
    setLines(w, {"x", "", "y"});
    // Every line is followed by CRLF, so an empty middle line shows as two CRLFs in a row.
    EXPECT_EQ(w.Text(), QStringLiteral("x\r\n\r\ny\r\n"));
}

TEST(WideStringsTest, PositionsAndBoundsErrors)
{
    TpgnWideStrings w;
    int objA = 0, objX = 0;
    setLines(w, {"a", "b"});
    w.SetObjects(0, &objA);

    // Insert moves the object together with its string: objA is now at index 1.
    w.Insert(0, QStringLiteral("x"));
    EXPECT_EQ(lines(w), QStringList({"x", "a", "b"}));
    EXPECT_EQ(w.Objects(1), &objA);

    setLines(w, {"a", "b"});
    w.SetObjects(0, &objA);
    w.Put(0, QStringLiteral("x"));
    EXPECT_EQ(lines(w), QStringList({"x", "b"}));
    EXPECT_EQ(w.Objects(0), &objA) << "Put keeps the object";
    // With Put and Insert, an index equal to Count appends instead of raising.
    w.Put(2, QStringLiteral("y"));
    EXPECT_EQ(lines(w), QStringList({"x", "b", "y"}));
    w.Insert(3, QStringLiteral("z"));
    EXPECT_EQ(lines(w), QStringList({"x", "b", "y", "z"}));

    setLines(w, {"a", "b"});
    const QString bounds = QStringLiteral("Wide String Out of Bounds");
    // Count is 2 here, so 3 and 5 are beyond the end; negative indices are rejected too.
    EXPECT_EQ(messageOf([&] { w.Insert(5, QStringLiteral("x")); }), bounds);
    EXPECT_EQ(messageOf([&] { w.Insert(3, QStringLiteral("x")); }), bounds);
    EXPECT_EQ(messageOf([&] { w.Insert(-1, QStringLiteral("x")); }), bounds);
    EXPECT_EQ(messageOf([&] { w.Put(3, QStringLiteral("x")); }), bounds);
    EXPECT_EQ(messageOf([&] { w.Put(-1, QStringLiteral("x")); }), bounds);
    // Out-of-range Put raises a plain Exception, unlike Delete, which raises EListError.
    try {
        w.Put(7, QString());
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.className(), QStringLiteral("Exception"));
    }
    // The rejected calls left the list unchanged.
    EXPECT_EQ(lines(w), QStringList({"a", "b"}));

    // Reading outside the list is no error.
    EXPECT_EQ(w.Strings(10), QString());
    EXPECT_EQ(w.Strings(-1), QString());
    EXPECT_EQ(w.Objects(10), nullptr);
    // Writing an object outside the list is silently ignored.
    w.SetObjects(10, &objX);
    EXPECT_EQ(w.Objects(10), nullptr);

    // With Count 2, index 2 is already out of range; the message names the index.
    EXPECT_THROW(w.Delete(2), rtl::EListError);
    EXPECT_EQ(messageOf([&] { w.Delete(-1); }), QStringLiteral("List index out of bounds (-1)"));
    w.Delete(0);
    EXPECT_EQ(lines(w), QStringList({"b"}));
}

TEST(WideStringsTest, AddObjectIndexOfAndAddStrings)
{
    TpgnWideStrings w;
    int obj = 0;
    EXPECT_EQ(w.Add(QStringLiteral("Ab")), 0);
    EXPECT_EQ(w.AddObject(QStringLiteral("ab"), &obj), 1);
    EXPECT_EQ(w.Objects(0), nullptr);
    EXPECT_EQ(w.Objects(1), &obj);
    // IndexOf compares case-sensitively: "AB" matches neither "Ab" nor "ab".
    EXPECT_EQ(w.IndexOf(QStringLiteral("ab")), 1);
    EXPECT_EQ(w.IndexOf(QStringLiteral("AB")), -1);

    // Appending the list to itself doubles it just once and copies the objects along.
    w.AddStrings(w);
    EXPECT_EQ(lines(w), QStringList({"Ab", "ab", "Ab", "ab"}));
    EXPECT_EQ(w.Objects(3), &obj);
}

TEST(WideStringsTest, AssignBothWays)
{
    int o1 = 0, o2 = 0;
    TpgnWideStrings source;
    source.AddObject(QStringLiteral("eins"), &o1);
    source.AddObject(QStringLiteral("zwei ä"), &o2);

    TpgnWideStrings wide;
    wide.Add(QStringLiteral("old"));
    // Assign replaces "old" and copies the object pointers.
    wide.Assign(&source);
    EXPECT_EQ(lines(wide), QStringList({"eins", "zwei ä"}));
    EXPECT_EQ(wide.Objects(1), &o2);
    wide.Assign(&wide);
    EXPECT_EQ(lines(wide), QStringList({"eins", "zwei ä"})) << "assigning a list to itself keeps it";

    TpgnWideStrings other;
    // AssignTo fills another wide list with the same lines.
    source.AssignTo(other);
    EXPECT_EQ(lines(other), lines(source));

    rtl::StringList list;
    list.Add(QStringLiteral("old"));
    // AssignTo also fills a plain rtl::StringList, replacing its content and copying objects.
    source.AssignTo(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(1), QStringLiteral("zwei ä"));
    EXPECT_EQ(list.Objects(0), &o1);

    rtl::StringList plain;
    plain.AddObject(QStringLiteral("x"), &o2);
    plain.Add(QStringLiteral("y"));
    // The plain list is taken by reference here, and its objects come along.
    wide.Assign(plain);
    EXPECT_EQ(lines(wide), QStringList({"x", "y"}));
    EXPECT_EQ(wide.Objects(0), &o2);

    rtl::Persistent stranger;
    // An unrelated Persistent raises EConvertError, and a null source raises with a message naming
    // the class.
    EXPECT_THROW(wide.Assign(&stranger), rtl::EConvertError);
    EXPECT_EQ(messageOf([&] { wide.Assign(nullptr); }),
              QStringLiteral("Cannot assign a nil to a TpgnWideStrings"));
    // Neither failed Assign changed the list.
    EXPECT_EQ(lines(wide), QStringList({"x", "y"}));
}

TEST(WideStringsTest, SaveToFileWritesUtf16LittleEndianWithoutMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("memo.txt"));

    TpgnWideStrings w;
    setLines(w, {"a", QStringLiteral("€ü")});
    w.SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // No byte order mark; each line is its code units little-endian followed by CR LF as 16-bit
    // units: 2 bytes for a, 4 for the break, 4 for € and ü, 4 for the last break, 14 in all.
    EXPECT_EQ(bytes, QByteArray("a\0\r\0\n\0\xAC\x20\xFC\0\r\0\n\0", 14));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TpgnWideStrings back;
    back.LoadFromWStream(buffer);
    EXPECT_EQ(lines(back), lines(w));

    TpgnWideStrings fromFile;
    fromFile.LoadFromFile(name);
    EXPECT_EQ(lines(fromFile), lines(w));
}

TEST(WideStringsTest, EverySavedTextReadsBackUnchanged)
{
    // Texts whose UTF-16 little-endian bytes hold more NULs at even offsets (read as big-endian by
    // counting), or whose first bytes look like a byte-order mark.
    const struct
    {
        const char* What;
        QString Text;
        // Only the start is checked, because the rest is the text itself.
        QByteArray Head; // the first bytes written
    } cases[] = {
        {"Hangul", QStringLiteral("대가글\r\n"), QByteArray("\x00\xB3", 2)},
        {"CJK", QStringLiteral("一一一\r\n二\r\n"), QByteArray("\x00\x4E", 2)},
        {"leading U+FEFF", QStringLiteral("\uFEFFa\r\n"), QByteArray("\xFF\xFE\xFF\xFE")},
        {"U+FEFF alone", QStringLiteral("\uFEFF\r\n"), QByteArray("\xFF\xFE\xFF\xFE")},
        {"two U+FEFF", QStringLiteral("\uFEFF\uFEFF\r\n"), QByteArray("\xFF\xFE\xFF\xFE\xFF\xFE")},
        {"leading U+FFFE", QStringLiteral("\uFFFEx\r\n"), QByteArray("\xFF\xFE\xFE\xFF")},
        {"UTF-8 mark bytes", QStringLiteral("\uBBEF\u00BF\r\n"), QByteArray("\xFF\xFE\xEF\xBB\xBF\x00", 6)},
        {"mixed", QStringLiteral("a\r\n\r\n€ü\uFEFF\r\n"), QByteArray("a\0", 2)},
        {"empty", QString(), QByteArray()},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("memo.txt"));
    // Each case overwrites the same file.
    for (const auto& c : cases) {
        TpgnWideStrings w;
        w.SetText(c.Text);
        ASSERT_EQ(w.Text(), c.Text) << c.What;
        w.SaveToFile(name);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Ordinary text, even text that begins with zero bytes, is written without a mark. A text
        // that begins with U+FEFF, U+FFFE or bytes that look like a UTF-8 mark gets FF FE first,
        // so detection takes that mark and the character itself survives.
        EXPECT_TRUE(bytes.startsWith(c.Head)) << c.What;

        TpgnWideStrings fromFile, fromStream, fromWStream;
        // Prefilled to show that loading from a file replaces the lines.
        fromFile.Add(QStringLiteral("old"));
        fromFile.LoadFromFile(name);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        fromStream.LoadFromStream(buffer);
        // The first load moved the position, so the buffer is rewound for the second reader.
        buffer.seek(0);
        fromWStream.LoadFromWStream(buffer);
        EXPECT_EQ(fromFile.Text(), c.Text) << c.What;
        EXPECT_EQ(fromStream.Text(), c.Text) << c.What;
        EXPECT_EQ(fromWStream.Text(), c.Text) << c.What;
    }
}

TEST(WideStringsTest, EmptyStreamsGiveEmptyLists)
{
    // Both loaders turn an empty stream into an empty list and drop the old line.
    for (bool wide : {false, true}) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly);
        TpgnWideStrings w;
        w.Add(QStringLiteral("old"));
        if (wide)
            w.LoadFromWStream(buffer);
        else
            w.LoadFromStream(buffer);
        EXPECT_EQ(w.Count(), 0) << wide;
    }
}

TEST(WideStringsTest, LoadFromStreamRecognisesEncodings)
{
    // The text has characters outside ASCII, including the euro sign, so each encoding gives
    // different bytes.
    const QString text = QStringLiteral("Zeile 1\r\nZweite äö €\r\n");
    const QStringList expected = {QStringLiteral("Zeile 1"), QStringLiteral("Zweite äö €")};
    struct Case
    {
        const char* What;
        QByteArray Bytes;
        QStringList Lines;
    };
    // Bytes that are neither UTF-16 nor valid UTF-8 are read as 8-bit text, giving "café €" here,
    // and a byte order mark with nothing after it gives no lines.
    const Case cases[] = {
        {"UTF-16 LE with mark", QByteArray("\xFF\xFE") + utf16(text, false), expected},
        {"UTF-16 BE with mark", QByteArray("\xFE\xFF") + utf16(text, true), expected},
        {"UTF-16 LE without mark", utf16(text, false), expected},
        {"UTF-16 BE without mark", utf16(text, true), expected},
        {"UTF-16 LE without mark, more NULs at even offsets", utf16(QStringLiteral("대가글\r\n"), false),
         {QStringLiteral("대가글")}},
        {"UTF-16 BE without mark, more NULs at even offsets", utf16(QStringLiteral("a\u0100b\r\n"), true),
         {QStringLiteral("a\u0100b")}},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), expected},
        {"UTF-8 without mark", text.toUtf8(), expected},
        {"8-bit", QByteArray("caf\xE9 \x80\r\nx"), {QStringLiteral("café €"), "x"}},
        {"a mark alone", QByteArray("\xFF\xFE"), {}},
        {"empty", QByteArray(), {}},
    };
    for (const Case& k : cases) {
        QBuffer buffer;
        buffer.setData(k.Bytes);
        buffer.open(QIODevice::ReadOnly);
        TpgnWideStrings w;
        w.Add(QStringLiteral("old"));
        w.LoadFromStream(buffer);
        EXPECT_EQ(lines(w), k.Lines) << k.What;
    }
}

TEST(WideStringsTest, LoadingReadsFromTheCurrentPosition)
{
    QBuffer buffer;
    buffer.setData(QByteArray("HEAD") + utf16(QStringLiteral("x\ny"), false));
    buffer.open(QIODevice::ReadOnly);
    // Position 4 skips "HEAD": both loaders start where the stream stands instead of rewinding.
    buffer.seek(4);
    TpgnWideStrings w;
    w.LoadFromWStream(buffer);
    EXPECT_EQ(lines(w), QStringList({"x", "y"}));

    // The first load consumed the stream, so it is moved back before the second.
    buffer.seek(4);
    w.Clear();
    w.LoadFromStream(buffer);
    EXPECT_EQ(lines(w), QStringList({"x", "y"}));
}

TEST(WideStringsTest, FileErrorsKeepTheLines)
{
    QTemporaryDir dir;
    TpgnWideStrings w;
    setLines(w, {"keep"});
    // A missing file raises EFileError and the lines stay as they were.
    EXPECT_THROW(w.LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))), rtl::EFileError);
    EXPECT_EQ(lines(w), QStringList({"keep"}));
    // Saving into a folder that does not exist raises as well.
    EXPECT_THROW(w.SaveToFile(dir.filePath(QStringLiteral("no/such/folder.txt"))), rtl::EFileError);

    QBuffer closed;
    // Reading from a buffer that was never opened raises, again without touching the lines.
    EXPECT_THROW(w.LoadFromStream(closed), rtl::Exception);
    EXPECT_EQ(lines(w), QStringList({"keep"}));
}

TEST(WideStringsTest, Utf8WRecordBytes)
{
    TpgnWideStrings w;
    // An empty list writes no record at all, not an empty one.
    EXPECT_TRUE(rtl::WriteDefinedProperties(w, nullptr, nullptr).isEmpty())
        << "an empty list writes no record";

    // Lines with ASCII, non-ASCII and an empty last line, so the record holds both short and wide
    // values.
    setLines(w, {"ab", QStringLiteral("äö"), QStringLiteral("aé"), ""});
    const QByteArray expected = QByteArray("\x05UTF8W", 6) + QByteArray("\x01", 1) +
                                QByteArray("\x06\x02"
                                           "ab",
                                           4) +
                                QByteArray("\x12\x02\0\0\0\xE4\0\xF6\0", 9) +
                                QByteArray("\x14\x03\0\0\0a\xC3\xA9", 8) + QByteArray("\x12\0\0\0\0", 5) +
                                QByteArray("\0", 1);
    const QByteArray data = rtl::WriteDefinedProperties(w, nullptr, nullptr);
    // Compared as spaced hex, so a failure shows the differing bytes.
    EXPECT_EQ(data.toHex(' '), expected.toHex(' '));

    TpgnWideStrings back;
    back.Add(QStringLiteral("old"));
    rtl::RecordReader reader(data);
    // Reading must consume the whole record and replace "old".
    rtl::ReadDefinedProperty(back, reader, nullptr);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(lines(back), lines(w));
}

TEST(WideStringsTest, ReadsTheOlderStringsAndUtf8Records)
{
    struct Case
    {
        const char* What;
        QByteArray Record;
        QStringList Lines;
    };
    const Case cases[] = {
        // 8-bit values are text in the system code page (0x80 is the euro sign).
        {"Strings",
         QByteArray("\x07Strings\x01\x06\x03"
                    "a\x80\xE9"
                    "\x12\x01\0\0\0\x2C\x01\0",
                    22),
         {QStringLiteral("a€é"), QStringLiteral("\u012C")}},
        // UTF-8 bytes in 8-bit values, short and long; a wide value is made 8-bit first.
        {"UTF8",
         QByteArray("\x04UTF8\x01\x06\x03\xE2\x82\xAC"
                    "\x0C\x02\0\0\0\xC3\xA4"
                    "\x12\x03\0\0\0\xE2\0\x1A\x20\xAC\0\0",
                    30),
         {QStringLiteral("€"), QStringLiteral("ä"), QStringLiteral("€")}},
    };
    // Each record must be read to its end, and its lines replace "old".
    for (const Case& k : cases) {
        TpgnWideStrings w;
        w.Add(QStringLiteral("old"));
        rtl::RecordReader reader(k.Record);
        rtl::ReadDefinedProperty(w, reader, nullptr);
        EXPECT_TRUE(reader.AtEnd()) << k.What;
        EXPECT_EQ(lines(w), k.Lines) << k.What;
    }
}

TEST(WideStringsTest, BrokenRecordLeavesTheLines)
{
    TpgnWideStrings w;
    w.Add(QStringLiteral("old"));
    const QByteArray truncated("\x05UTF8W\x01\x06\x02"
                               "ab\x06\x05"
                               "ab",
                               15);
    rtl::RecordReader reader(truncated);
    // A record that ends early raises, and the list keeps "old" rather than a partial result.
    EXPECT_THROW(rtl::ReadDefinedProperty(w, reader, nullptr), rtl::Exception);
    EXPECT_EQ(lines(w), QStringList({"old"}));
}

TEST(WideStringsTest, TravelsAsPropDataThroughTheSerializer)
{
    TpgnXMLSerializer serializer(nullptr);
    TpgnWideStrings w;
    // An empty list writes no record, so no attribute is written either.
    EXPECT_EQ(serializer.ObjToXML(&w), QString());

    setLines(w, {"ab", ""});
    const QString text = serializer.ObjToXML(&w);
    // The attribute holds the record bytes as hex text, with a leading space to separate it from
    // other attributes.
    EXPECT_EQ(text, QStringLiteral(" PropData=\"0555544638570106026162120000000000\""));

    TpgnWideStrings back;
    back.Add(QStringLiteral("old"));
    // Reading the attribute back replaces "old" with the saved lines, the empty one included.
    serializer.XMLToObj(text, &back);
    EXPECT_EQ(lines(back), QStringList({"ab", ""}));
}
