/*
 * Checks rtl::StringList, a list of strings each paired with an optional object pointer, through
 * its text forms (line text, comma text and delimited text), its name=value lookups, sorted lookup
 * under the duplicate rules, index errors and UTF-8 files. lines converts a list to a QStringList
 * so that gtest can compare and print it. listErrorOf runs an action and returns the message of
 * the rtl::EListError it throws. Any other exception leaves listErrorOf uncaught and fails the
 * test.
 */
#include "rtl/StringList.h"
#include "rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using rtl::StringList;

namespace {

QStringList lines(const StringList& list)
{
    return list.toQStringList();
}

// Returning "<no error>" when nothing is thrown makes a comparison with the expected message fail
// and show that text.
QString listErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const rtl::EListError& e) {
        // Every list error must come from the EListError class itself, not only carry the right
        // message.
        EXPECT_EQ(e.className(), QStringLiteral("EListError"));
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// SetText splits at CR LF, at a lone LF and at a lone CR. A trailing break adds no empty item, but
// two breaks in a row do. Text() ends every line, including the last, with the line break.
TEST(StringList, TextJoinsWithLineFeedAndSplitsEveryLineBreak)
{
    StringList list;
    list.SetText(QStringLiteral("a\r\nb\nc\rd\r\n\r\ne\r\n"));
    EXPECT_EQ(lines(list), (QStringList{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(list.Text(), QStringLiteral("a\nb\nc\nd\n\ne\n"));

    // Empty text gives no items, while "\n" alone gives one empty item.
    list.SetText(QString());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), QString());

    list.SetText(QStringLiteral("\n"));
    EXPECT_EQ(lines(list), QStringList{""});

    // SetLineBreak changes only what Text() joins with. SetText still splits the "\n" in "x\ny".
    list.SetLineBreak(QStringLiteral("\r\n"));
    list.SetText(QStringLiteral("x\ny"));
    EXPECT_EQ(list.Text(), QStringLiteral("x\r\ny\r\n"));
}

// Items are quoted only when they contain a blank, a tab, a comma or a quote, or when they are
// empty, and an inner quote is doubled. A lone empty item gives "\"\"", so it reads back as one
// item and not as an empty list.
TEST(StringList, CommaTextQuotesOnlyWhatNeedsIt)
{
    const struct
    {
        QStringList items;
        const char* text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c,d", "e\"f", ""}, "\"a b\",\"c,d\",\"e\"\"f\","},
        {{""}, "\"\""},
        {{}, ""},
        {{"tab\there", "x=y"}, "\"tab\there\",x=y"},
    };
    for (const auto& c : cases) {
        StringList list(c.items);
        EXPECT_EQ(list.CommaText(), QString::fromUtf8(c.text)) << c.text;
        StringList back;
        back.SetCommaText(list.CommaText());
        if (c.items == QStringList{""})
            EXPECT_EQ(lines(back), QStringList{""});
        else
            EXPECT_EQ(lines(back), c.items) << c.text;
    }
}

// Outside quotes, blanks separate items just as commas do. A run of blanks counts once, and blanks
// beside a comma vanish. A comma at either end adds an empty item. An unclosed quote runs to the
// end of the text, and text right after a closing quote starts a new item.
TEST(StringList, SetCommaTextSplitsAtBlanksOutsideQuotes)
{
    const struct
    {
        const char* text;
        QStringList items;
    } cases[] = {
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {"\"x, \"\"y\"\"\",z", {"x, \"y\"", "z"}},
        {"\"open ended", {"open ended"}},
        {"\"a\"b", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        StringList list;
        list.SetCommaText(QString::fromUtf8(c.text));
        EXPECT_EQ(lines(list), c.items) << c.text;
    }
}

// A custom delimiter and quote character round-trip through DelimitedText, with the custom quote
// doubled inside quotes ("it''s").
TEST(StringList, DelimitedTextWithOwnDelimiterAndQuote)
{
    StringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetQuoteChar(QLatin1Char('\''));
    list.SetDelimitedText(QStringLiteral("a;'b;c';'it''s'"));
    EXPECT_EQ(lines(list), (QStringList{"a", "b;c", "it's"}));
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a;'b;c';'it''s'"));

    // With StrictDelimiter only the delimiter splits, blanks stay in the items, and DelimitedText
    // writes them back unquoted.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(QStringLiteral(" a b ;c"));
    EXPECT_EQ(lines(list), (QStringList{" a b ", "c"}));
    EXPECT_EQ(list.DelimitedText(), QStringLiteral(" a b ;c"));
}

// The name is the text before the first '=', and the value is everything after it, so "Url=a=b"
// has the value "a=b". Items without '=' have an empty name, and names are matched without regard
// to case.
TEST(StringList, NamesAndValues)
{
    StringList list(QStringList{"Left=10", "Top=", "plain", "Url=a=b"});
    EXPECT_EQ(list.Names(0), QStringLiteral("Left"));
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.Values(QStringLiteral("left")), QStringLiteral("10"));
    EXPECT_EQ(list.Values(QStringLiteral("Url")), QStringLiteral("a=b"));
    EXPECT_EQ(list.Values(QStringLiteral("plain")), QString());
    EXPECT_EQ(list.ValueFromIndex(3), QStringLiteral("a=b"));
    EXPECT_EQ(list.ValueFromIndex(2), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("TOP")), 1);

    // SetValues replaces the whole item, name case included ("LEFT=20"), and appends unknown names
    // at the end. An empty value deletes the item, which removes "Top".
    list.SetValues(QStringLiteral("LEFT"), QStringLiteral("20"));
    list.SetValues(QStringLiteral("Width"), QStringLiteral("5"));
    list.SetValues(QStringLiteral("Top"), QString());
    EXPECT_EQ(lines(list), (QStringList{"LEFT=20", "plain", "Url=a=b", "Width=5"}));
}

// Find returns true with the index of the match, or false with the index where the string would be
// inserted, so "grape" gives 2, between "fig" and "pear".
TEST(StringList, SortedListFindsAndAppliesDuplicates)
{
    StringList list;
    list.SetSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        list.Add(QString::fromUtf8(s));
    // Case-insensitive by default: "apple" is a duplicate of "Apple" and is ignored.
    EXPECT_EQ(lines(list), (QStringList{"Apple", "fig", "pear"}));

    int index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("FIG"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(QStringLiteral("grape"), index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("PEAR")), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("kiwi")), -1);

    // With dupError, adding a duplicate raises and leaves the count at 3.
    list.SetDuplicates(rtl::dupError);
    EXPECT_EQ(listErrorOf([&] { list.Add(QStringLiteral("PEAR")); }),
              QStringLiteral("String list does not allow duplicates"));
    EXPECT_EQ(list.Count(), 3);

    // With dupAccept, the new "fig" sits beside the old one, and Find reports the first of the
    // equal items.
    list.SetDuplicates(rtl::dupAccept);
    list.Add(QStringLiteral("fig"));
    EXPECT_EQ(lines(list), (QStringList{"Apple", "fig", "fig", "pear"}));
    EXPECT_TRUE(list.Find(QStringLiteral("fig"), index));
    EXPECT_EQ(index, 1);

    // Insert and Move take positions, which a sorted list cannot honour, so both raise and the
    // list keeps its four items.
    EXPECT_EQ(listErrorOf([&] { list.Insert(0, QStringLiteral("z")); }),
              QStringLiteral("Operation not allowed on sorted list"));
    EXPECT_EQ(listErrorOf([&] { list.Move(0, 1); }), QStringLiteral("Operation not allowed on sorted list"));
    EXPECT_EQ(list.Count(), 4);
}

// Turning Sorted on sorts the items already present, and here "b" stays ahead of the equal "B".
// Switching to case-sensitive re-sorts them by code point, which puts the upper-case letters
// first. After that, IndexOf("c") no longer finds "C".
TEST(StringList, SortingAnExistingListAndCaseSensitivity)
{
    StringList list(QStringList{"b", "B", "a", "C"});
    list.SetSorted(true);
    EXPECT_EQ(lines(list), (QStringList{"a", "b", "B", "C"}));
    list.SetCaseSensitive(true);
    EXPECT_EQ(lines(list), (QStringList{"B", "C", "a", "b"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("c")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("C")), 1);
}

// The message carries the offending index, for Move the one out of range. Insert accepts index
// Count (2 appends) and rejects Count + 1. A failed call leaves the list unchanged.
TEST(StringList, IndexErrorsUseTheLibraryText)
{
    StringList list(QStringList{"a", "b"});
    EXPECT_EQ(listErrorOf([&] { list.Strings(2); }), QStringLiteral("List index out of bounds (2)"));
    EXPECT_EQ(listErrorOf([&] { list.Strings(-1); }), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(listErrorOf([&] { list.Objects(5); }), QStringLiteral("List index out of bounds (5)"));
    EXPECT_EQ(listErrorOf([&] { list.Delete(2); }), QStringLiteral("List index out of bounds (2)"));
    EXPECT_EQ(listErrorOf([&] { list.Insert(3, QString()); }),
              QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(listErrorOf([&] { list.Move(0, 7); }), QStringLiteral("List index out of bounds (7)"));
    EXPECT_EQ(lines(list), (QStringList{"a", "b"}));
    list.Insert(2, QStringLiteral("c"));
    EXPECT_EQ(lines(list), (QStringList{"a", "b", "c"}));
}

// Objects move with their strings through Insert and Move. Assign into a sorted list re-sorts the
// strings and keeps each object paired. Delete drops the object with its string.
TEST(StringList, ObjectsTravelWithTheirStrings)
{
    int one = 1, two = 2;
    StringList list;
    list.AddObject(QStringLiteral("one"), &one);
    list.Add(QStringLiteral("none"));
    list.InsertObject(0, QStringLiteral("two"), &two);
    list.Move(0, 2);
    EXPECT_EQ(lines(list), (QStringList{"one", "none", "two"}));
    EXPECT_EQ(list.Objects(2), &two);
    EXPECT_EQ(list.Objects(1), nullptr);
    EXPECT_EQ(list.IndexOfObject(&one), 0);

    StringList copy;
    copy.SetSorted(true);
    copy.Assign(list);
    EXPECT_EQ(lines(copy), (QStringList{"none", "one", "two"}));
    EXPECT_EQ(copy.Objects(2), &two);

    list.Delete(0);
    EXPECT_EQ(list.IndexOfObject(&one), -1);
}

// SaveToFile writes UTF-8 with no byte-order mark and a "\n" after every line, the last one
// included.
TEST(StringList, FilesAreUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("list.txt"));
    StringList list(QStringList{"Grüße", "€"});
    list.SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                         "e\n\xE2\x82\xAC\n"));
    file.close();

    // LoadFromFile replaces the contents, so "old" is gone.
    StringList back;
    back.Add(QStringLiteral("old"));
    back.LoadFromFile(name);
    EXPECT_EQ(lines(back), (QStringList{"Grüße", "€"}));

    // A missing file raises rtl::EFileError and leaves the loaded items as they were.
    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))), rtl::EFileError);
    EXPECT_EQ(lines(back), (QStringList{"Grüße", "€"}));
}
