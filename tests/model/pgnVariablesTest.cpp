/*
 * Exercises TpgnVariables, a list of named values in which an entry whose name starts with a blank
 * is a category heading, and the entries after it form that category's run. A run ends at the next
 * heading or at an entry with an empty name. Helpers fill a list from pairs, read names or string
 * lists back as QStringList, and save to or load from an in-memory buffer, so whole lists and
 * stored XML compare in one expectation. The fixture builds one list holding a free variable, two
 * categories, an empty-named entry and a stray variable. Later tests cover the XML file format,
 * TpgnArray keyed by value text and the shared global list.
 */
#include "model/pgnVariables.h"
#include "model/pgnXML.h"
#include "rtl/FormatSettings.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using testsupport::raised;

// A list from (name, value) pairs; a value that is Null stays Null.
void fill(TpgnVariables& List, const std::vector<std::pair<QString, rtl::Variant>>& Entries)
{
    // Clearing first makes the list hold exactly the given entries in order; tests that seed a
    // list with old rely on that to see whether a load discards it.
    List.Clear();
    for (const auto& [name, value] : Entries) {
        // Add appends an entry and returns it; name and value are set afterwards, so an
        // rtl::Variant() value stays Null rather than becoming text.
        TpgnVariable* v = List.Add();
        v->SetName(name);
        v->SetValue(value);
    }
}

// Collects the names in index order, with headings keeping their leading blank, so a whole list
// compares in one EXPECT_EQ.
QStringList variableNames(const TpgnVariables& List)
{
    QStringList result;
    for (int i = 0; i < List.Count(); ++i)
        result << List.Items(i)->Name();
    return result;
}

// Copies an rtl::StringList into a QStringList, because the category and variable queries fill
// rtl::StringList objects.
QStringList linesOf(const rtl::StringList& List)
{
    QStringList result;
    for (int i = 0; i < List.Count(); ++i)
        result << List.Strings(i);
    return result;
}

// Saves into a write-only QBuffer and returns its bytes, so tests see the exact stored text, line
// ends included, without touching disk.
QByteArray savedVariables(TpgnVariables& List)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    List.SaveToStream(buffer);
    return buffer.data();
}

// Loads from a read-only QBuffer over the bytes; a const char* converts to QByteArray, so literal
// XML texts can be passed directly.
void loadVariables(TpgnVariables& List, const QByteArray& Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    List.LoadFromStream(buffer);
}

// Free, then the categories Dates and Totals, an entry without a name and a stray variable.
class VariablesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Indices: 0 Free, 1 the Dates heading, 2 Start, 3 End, 4 the Totals heading, 5 Amount, 6
        // Tax, 7 the empty name, 8 Stray, for a count of 9. Headings and the empty-named entry
        // hold Null values.
        fill(List, {{"Free", 1},
                    {" Dates", rtl::Variant()},
                    {"Start", 2},
                    {"End", 3},
                    {" Totals", rtl::Variant()},
                    {"Amount", 4},
                    {"Tax", 5},
                    {"", rtl::Variant()},
                    {"Stray", 6}});
    }
    TpgnVariables List;
};

} // namespace

TEST_F(VariablesFixture, CategoriesAreTheHeadingsWithoutTheirBlank)
{
    rtl::StringList categories;
    categories.Add(QStringLiteral("kept"));
    // With false the line kept stays and the headings are appended after it; with true the list is
    // cleared first. Each heading comes back without its leading blank.
    List.GetCategoriesList(categories, false);
    EXPECT_EQ(linesOf(categories), (QStringList{"kept", "Dates", "Totals"}));
    List.GetCategoriesList(categories, true);
    EXPECT_EQ(linesOf(categories), (QStringList{"Dates", "Totals"}));
}

TEST_F(VariablesFixture, VariablesOfACategoryRunToTheNextHeadingOrAnEmptyName)
{
    const struct
    {
        QString Category;
        QStringList Names;
    } cases[] = {
        {"Dates", {"Start", "End"}},
        {"TOTALS", {"Amount", "Tax"}}, // the empty-named entry ends the run before Stray
        {"", {"Free"}},
        {"Missing", {}},
    };
    // Each query starts from a list holding old, which must be gone afterwards, so
    // GetVariablesList replaces the contents. The category matches without case (TOTALS). The
    // empty category gives the variables before the first heading, and an unknown category gives
    // an empty list.
    for (const auto& c : cases) {
        rtl::StringList names;
        names.Add(QStringLiteral("old"));
        List.GetVariablesList(c.Category, names);
        EXPECT_EQ(linesOf(names), c.Names) << c.Category.toStdString();
    }
}

TEST_F(VariablesFixture, NamesCompareWithoutCaseAndHeadingsOnlyWithTheirBlank)
{
    // Amount sits at index 5. The heading Totals is found only when its leading blank is given, so
    // a plain name never matches a heading.
    EXPECT_EQ(List.IndexOf(QStringLiteral("AMOUNT")), 5);
    EXPECT_EQ(List.IndexOf(QStringLiteral("Totals")), -1);
    EXPECT_EQ(List.IndexOf(QStringLiteral(" totals")), 4);
    EXPECT_EQ(List.IndexOf(QStringLiteral("nothing")), -1);

    // Case folding covers non-ASCII letters too: Ä matches ä, and É matches é.
    TpgnVariables umlauts;
    fill(umlauts, {{QStringLiteral("Ärger"), 1}, {QStringLiteral("éTÉ"), 2}});
    EXPECT_EQ(umlauts.IndexOf(QStringLiteral("äRGER")), 0);
    EXPECT_EQ(umlauts.IndexOf(QStringLiteral("ÉtÉ")), 1);
}

TEST_F(VariablesFixture, VariablesByNameReadNullWhenMissingAndAppendWhenWritten)
{
    // GetVariable matches without case and returns a Null variant for an unknown name instead of
    // raising.
    EXPECT_EQ(List.GetVariable(QStringLiteral("tax")).toInt(), 5);
    EXPECT_TRUE(List.GetVariable(QStringLiteral("Missing")).isNull());

    // Setting an existing name changes only the value; the stored name keeps its own case, Tax, at
    // index 6.
    List.SetVariable(QStringLiteral("TAX"), QStringLiteral("five"));
    EXPECT_EQ(List.Items(6)->Value().toString(), "five");
    EXPECT_EQ(List.Items(6)->Name(), "Tax");

    // An unknown name is appended at the very end, after Stray and outside any category, so the
    // count goes from 9 to 10.
    List.SetVariable(QStringLiteral("New"), 7);
    ASSERT_EQ(List.Count(), 10);
    EXPECT_EQ(List.Items(9)->Name(), "New");
    EXPECT_EQ(List.Items(9)->Value().toInt(), 7);
}

TEST_F(VariablesFixture, AddVariablePutsANewVariableAtTheEndOfItsCategory)
{
    // AddVariable finds the heading without case and inserts at the end of its run. Mid goes after
    // End at index 4, and Totals and everything after it shift by one.
    List.AddVariable(QStringLiteral("dates"), QStringLiteral("Mid"), 9);
    EXPECT_EQ(variableNames(List), (QStringList{"Free", " Dates", "Start", "End", "Mid", " Totals", "Amount", "Tax",
                                          "", "Stray"}));
    EXPECT_EQ(List.GetVariable(QStringLiteral("Mid")).toInt(), 9);

    // Before the entry without a name that ends the run.
    List.AddVariable(QStringLiteral("Totals"), QStringLiteral("Net"), 10);
    // With Mid added the list has 10 entries. From index 6 it reads Amount, Tax, then Net, which
    // is placed before the empty-named entry that ends the Totals run.
    EXPECT_EQ(variableNames(List).mid(6), (QStringList{"Amount", "Tax", "Net", "", "Stray"}));
}

TEST(Variables, AddVariableAppendsWhenTheCategoryRunsToTheEnd)
{
    TpgnVariables list;
    fill(list, {{" Only", rtl::Variant()}});
    // With no later heading or empty name, the run reaches the end of the list, so each add
    // appends and keeps insertion order.
    list.AddVariable(QStringLiteral("Only"), QStringLiteral("A"), 1);
    list.AddVariable(QStringLiteral("Only"), QStringLiteral("B"), 2);
    EXPECT_EQ(variableNames(list), (QStringList{" Only", "A", "B"}));
}

TEST_F(VariablesFixture, AddVariableToAMissingCategoryOrWithAKnownNameAddsNothing)
{
    // An unknown category adds nothing and raises nothing; the count stays 9.
    List.AddVariable(QStringLiteral("Missing"), QStringLiteral("New"), 1);
    EXPECT_EQ(List.Count(), 9);
    EXPECT_EQ(List.IndexOf(QStringLiteral("New")), -1);

    // Amount lives in Totals: it takes the value and stays where it is.
    List.AddVariable(QStringLiteral("Dates"), QStringLiteral("amount"), QStringLiteral("changed"));
    EXPECT_EQ(List.Count(), 9);
    EXPECT_EQ(List.IndexOf(QStringLiteral("Amount")), 5);
    EXPECT_EQ(List.Items(5)->Value().toString(), "changed");
}

TEST_F(VariablesFixture, DeletingACategoryTakesItsHeadingAndItsRunOnly)
{
    // Deleting Dates, matched without case, removes the heading together with Start and End; Free
    // before it is untouched.
    List.DeleteCategory(QStringLiteral("DATES"));
    EXPECT_EQ(variableNames(List), (QStringList{"Free", " Totals", "Amount", "Tax", "", "Stray"}));
    // The Totals run ends at the empty-named entry, so that entry and Stray survive.
    List.DeleteCategory(QStringLiteral("Totals"));
    EXPECT_EQ(variableNames(List), (QStringList{"Free", "", "Stray"}));
    List.DeleteCategory(QStringLiteral("Missing"));
    List.DeleteCategory(QString()); // no heading is a lone blank
    // Neither the unknown category nor the empty one changes anything, and 3 entries remain.
    EXPECT_EQ(List.Count(), 3);

    // DeleteVariable also matches without case, and an unknown name is ignored.
    List.DeleteVariable(QStringLiteral("STRAY"));
    List.DeleteVariable(QStringLiteral("Missing"));
    EXPECT_EQ(variableNames(List), (QStringList{"Free", ""}));
}

TEST(Variables, InsertPlacesANewEntryAtItsPosition)
{
    TpgnVariables list;
    fill(list, {{"B", 2}});
    // Insert(0) prepends and Insert(Count) appends. Each returns the new entry, which holds a Null
    // value and an Index equal to its position.
    list.Insert(0)->SetName(QStringLiteral("A"));
    list.Insert(2)->SetName(QStringLiteral("C"));
    EXPECT_EQ(variableNames(list), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(list.Items(2)->Value().isNull());
    EXPECT_EQ(list.Items(2)->Index(), 2);
    // A position outside 0 to Count raises EListError with that index in the message and leaves
    // the list at 3 entries.
    EXPECT_EQ(raised([&] { list.Insert(4); }), "EListError: List index out of bounds (4)");
    EXPECT_EQ(raised([&] { list.Insert(-1); }), "EListError: List index out of bounds (-1)");
    EXPECT_EQ(list.Count(), 3);
}

TEST(Variables, AssignCopiesOnlyFromAnotherVariable)
{
    TpgnVariable source;
    source.SetName(QStringLiteral("A"));
    source.SetValue(3);
    TpgnVariable target;
    EXPECT_TRUE(target.Value().isNull());
    // Assign copies both name and value from another TpgnVariable.
    target.Assign(&source);
    EXPECT_EQ(target.Name(), "A");
    EXPECT_EQ(target.Value().toInt(), 3);

    TpgnVariables notAVariable;
    // Assigning from a TpgnVariables raises nothing and leaves the name A unchanged.
    EXPECT_EQ(raised([&] { target.Assign(&notAVariable); }), "");
    EXPECT_EQ(target.Name(), "A");
}

TEST(VariablesFile, HeadingAndValueSaveAsTheDictionaryFormat)
{
    TpgnVariables list;
    fill(list, {{" Totals", rtl::Variant()}, {"Amount", QStringLiteral("42")}});
    // The stored text is UTF-8 XML with CRLF line ends, a variables root and one item per entry. A
    // Null value writes no Value attribute, so the heading carries only its Name.
    EXPECT_EQ(savedVariables(list), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                      "<variables>\r\n"
                                      "  <item Name=\" Totals\"/>\r\n"
                                      "  <item Name=\"Amount\" Value=\"42\"/>\r\n"
                                      "</variables>\r\n"));

    TpgnVariables loaded;
    // Loading replaces the old entry. The Null heading value comes back Null, and 42 comes back as
    // a string because values are stored as text.
    fill(loaded, {{"old", 1}});
    loadVariables(loaded, savedVariables(list));
    ASSERT_EQ(variableNames(loaded), (QStringList{" Totals", "Amount"}));
    EXPECT_TRUE(loaded.Items(0)->Value().isNull());
    EXPECT_TRUE(loaded.Items(1)->Value().isString());
    EXPECT_EQ(loaded.Items(1)->Value().toString(), "42");
}

TEST(VariablesFile, EveryValueComesBackAsItsText)
{
    const struct
    {
        rtl::FormatSettings Settings;
        rtl::Variant Value;
        QString Text;
    } cases[] = {
        {testsupport::pointSettings(), 1.5, "1.5"},
        {testsupport::commaSettings(), 1.5, "1,5"},
        {testsupport::pointSettings(), 42, "42"},
        {testsupport::pointSettings(), true, "True"},
        {testsupport::pointSettings(), QStringLiteral("a \"b\" <c> & d\r\ne"), "a \"b\" <c> & d\r\ne"},
        {testsupport::pointSettings(), QStringLiteral("Größe €"), "Größe €"},
    };
    // ScopedFormatSettings fixes the decimal separator while saving, so 1.5 is written with a
    // point or a comma. True is written as True. Strings round-trip with quotes, angle brackets,
    // ampersands, CRLF and non-ASCII characters intact. Every value reloads as a string.
    for (const auto& c : cases) {
        rtl::ScopedFormatSettings pin(c.Settings);
        TpgnVariables list;
        fill(list, {{"V", c.Value}});
        TpgnVariables loaded;
        loadVariables(loaded, savedVariables(list));
        ASSERT_EQ(loaded.Count(), 1) << c.Text.toStdString();
        EXPECT_TRUE(loaded.Items(0)->Value().isString()) << c.Text.toStdString();
        EXPECT_EQ(loaded.Items(0)->Value().toString(), c.Text);
    }
}

TEST(VariablesFile, EmptyNamesAndEmptyTextsAreLeftOut)
{
    TpgnVariables list;
    // An empty name writes a bare item. Both an empty QString and a Null value write no Value
    // attribute.
    fill(list, {{"", rtl::Variant()}, {"Blank", QString()}, {"Null", rtl::Variant()}});
    EXPECT_EQ(savedVariables(list), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                      "<variables>\r\n"
                                      "  <item/>\r\n"
                                      "  <item Name=\"Blank\"/>\r\n"
                                      "  <item Name=\"Null\"/>\r\n"
                                      "</variables>\r\n"));
    TpgnVariables loaded;
    // Reloading keeps all three entries, the nameless one included, and the blank text comes back
    // Null rather than as an empty string.
    loadVariables(loaded, savedVariables(list));
    EXPECT_EQ(variableNames(loaded), (QStringList{"", "Blank", "Null"}));
    EXPECT_TRUE(loaded.Items(1)->Value().isNull());
}

TEST(VariablesFile, ReadingTakesItemsOfAVariablesRootOnly)
{
    const struct
    {
        const char* Text;
        QStringList Names;
    } cases[] = {
        {"<?xml version=\"1.0\"?><VARIABLES><ITEM Name=\"A\"/><other Name=\"B\"/><item Name=\"C\" "
         "Unknown=\"1\"/></VARIABLES>",
         {"A", "C"}},
        {"<?xml version=\"1.0\"?><style Name=\"x\"><item Name=\"A\"/></style>", {}},
        {"<?xml version=\"1.0\"?><variables/>", {}},
        // An attribute that does not apply is dropped; the entry keeps the rest.
        {"<?xml version=\"1.0\"?><variables><item Name=\"A\" Value=\"&#xZZ;\"/></variables>", {"A"}},
    };
    // Root and item element names match without case. Other elements and unknown attributes are
    // skipped, and a root other than variables yields no entries. A bad character reference drops
    // only that attribute. None of these cases raise, and the old entry is cleared in each.
    for (const auto& c : cases) {
        TpgnVariables list;
        fill(list, {{"old", 1}});
        EXPECT_EQ(raised([&] { loadVariables(list, c.Text); }), "") << c.Text;
        EXPECT_EQ(variableNames(list), c.Names) << c.Text;
    }
}

TEST(VariablesFile, AFileThatIsNotXMLRaisesAfterEmptyingTheList)
{
    // Plain text, an empty buffer and a document without the XML declaration each raise
    // TpgnInvalidXMLException. The list is emptied before raising, so the old entry does not
    // survive a failed load.
    for (const char* text : {"not xml at all", "", "<variables><item Name=\"A\"/></variables>"}) {
        TpgnVariables list;
        fill(list, {{"old", 1}});
        EXPECT_EQ(raised([&] { loadVariables(list, text); }), "TpgnInvalidXMLException: Invalid file format") << text;
        EXPECT_EQ(list.Count(), 0) << text;
    }
}

TEST(VariablesFile, FilesRoundTripAndMissingFilesRaise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("dict.qdc"));
    TpgnVariables list;
    fill(list, {{" Totals", rtl::Variant()}, {"Amount", 42}});
    // Saving twice under the same name overwrites it; the directory listing below shows that
    // single file and nothing else.
    list.SaveToFile(name);
    list.SetVariable(QStringLiteral("Amount"), 43);
    list.SaveToFile(name); // overwrites
    TpgnVariables loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(variableNames(loaded), (QStringList{" Totals", "Amount"}));
    // The integer 43 reads back as the text 43.
    EXPECT_EQ(loaded.GetVariable(QStringLiteral("Amount")).toString(), "43");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"dict.qdc"});

    const QString missing = dir.filePath(QStringLiteral("missing.qdc"));
    // A missing file raises EFOpenError before anything is read, so the two loaded entries remain.
    EXPECT_TRUE(raised([&] { loaded.LoadFromFile(missing); }).startsWith("EFOpenError: Cannot open file"));
    EXPECT_EQ(loaded.Count(), 2);
    // A path inside a nonexistent directory raises EFOpenError when the file is created.
    EXPECT_TRUE(raised([&] {
                    list.SaveToFile(dir.filePath(QStringLiteral("no/such/dir.qdc")));
                }).startsWith("EFOpenError: Cannot create file"));
}

TEST(VariablesArray, EntriesAreAddressedByTheTextOfAValue)
{
    // TpgnArray names each entry by the text of its key. The key 5 becomes the name 5, and a Null
    // key becomes the empty name. Lookups by name match without case.
    TpgnArray array;
    EXPECT_TRUE(array.GetVariable(5).isNull());
    array.SetVariable(5, QStringLiteral("five"));
    array.SetVariable(QStringLiteral("Key"), 1);
    array.SetVariable(rtl::Variant(), 2);
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Items(0)->Name(), "5");
    EXPECT_EQ(array.IndexOf(QStringLiteral("5")), 0);
    EXPECT_EQ(array.GetVariable(QStringLiteral("5")).toString(), "five");
    EXPECT_EQ(array.IndexOf(QStringLiteral("KEY")), 1);
    EXPECT_EQ(array.IndexOf(QString()), 2); // Null is named by the empty text
    EXPECT_EQ(array.IndexOf(6), -1);

    // Setting key updates the entry stored as Key, so the count stays at 3.
    array.SetVariable(QStringLiteral("key"), 3);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.GetVariable(QStringLiteral("Key")).toInt(), 3);
}

TEST(VariablesShared, TheSharedListLivesUntilFreedAndComesBackEmpty)
{
    // Each call returns the same list. After pgnFreeGlobalVariables, the next call gives an empty
    // list, and freeing a second time raises nothing.
    TpgnVariables& shared = pgnGlobalVariables();
    EXPECT_EQ(&shared, &pgnGlobalVariables());
    shared.SetVariable(QStringLiteral("Copy"), 1);
    pgnFreeGlobalVariables();
    pgnFreeGlobalVariables(); // freeing twice is harmless
    EXPECT_EQ(pgnGlobalVariables().Count(), 0);
}
