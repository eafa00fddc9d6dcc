/*
 * Tests two engine pieces. The first is an outline of prepared pages: it is kept as an "outline"
 * element inside an XML document, and a level cursor is used to add entries, read them back, shift
 * them and copy them between outlines. The second is a dictionary that maps aliases to source
 * names and objects and makes unique aliases from a base. TOutlinePages gives each outline test
 * its own document and a current page, which entries take as they are added. xmlOf serialises a
 * subtree so that whole trees can be compared as text. entryAt reads one entry over sentinel
 * values, so fields that the outline does not set stay visible.
 */
#include "engine/pgnPreviewPages.h"

#include "model/pgnXML.h"
#include "tests/model/ContractStandIns.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

namespace {

// Only the current page of the store matters to the outline.
class TOutlinePages : public modeltest::TEmptyPreviewPages
{
public:
    // The document root is named before the outline is attached. The outline element itself is
    // only created under that root on the first add, as the second test checks.
    TOutlinePages() : modeltest::TEmptyPreviewPages(nullptr)
    {
        FDoc.Root()->SetName(QStringLiteral("preparedreport"));
        SetOutline(std::make_unique<TpgnOutline>(this, FDoc));
    }
    // The static cast holds because the constructor always installs a TpgnOutline.
    TpgnOutline& Out() { return static_cast<TpgnOutline&>(*Outline()); }
    TpgnXMLDocument& Doc() { return FDoc; }


private:
    TpgnXMLDocument FDoc;
};

// The writer and buffer live in an inner scope so both are finished before the bytes are decoded
// as UTF-8.
QString xmlOf(TpgnXMLItem* Item)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TpgnXMLWriter writer(buffer);
        writer.WriteRootItem(Item);
    }
    return QString::fromUtf8(bytes);
}

struct Entry
{
    QString text;
    int page;
    int top;
};

Entry entryAt(TpgnCustomOutline& o, int i)
{
    // GetItem leaves fields it cannot read untouched. The -7 values therefore mark a missing or
    // unparsable page or top rather than a real value.
    Entry e{QString(), -7, -7};
    o.GetItem(i, e.text, e.page, e.top);
    return e;
}

TEST(Outline, EntriesNestUnderTheEntryAddedLastUntilLevelUp)
{
    // AddItem puts the entry under the current item and makes it current. LevelUp moves to the
    // parent. So Section 1.1 and Section 1.2 both land under Chapter 1, and the three LevelUps
    // climb from Section 1.2 to Chapter 1, then to the root, then stay at the root.
    TOutlinePages pages;
    TpgnOutline& o = pages.Out();
    pages.Doc().Root()->Add(QStringLiteral("previewpages"));
    o.LevelRoot();
    EXPECT_EQ(o.GetCount(), 0);
    EXPECT_EQ(o.GetCurPosition(), nullptr);

    pages.SetCurPage(0);
    o.AddItem(QStringLiteral("Chapter 1"), 10);
    pages.SetCurPage(1);
    o.AddItem(QStringLiteral("Section 1.1"), 20);
    o.LevelUp();
    o.AddItem(QStringLiteral("Section 1.2"), 30);
    o.LevelUp();
    o.LevelUp();
    o.LevelUp(); // the root stays the root
    pages.SetCurPage(4);
    // Quotes, angle brackets, the ampersand and the newline are written as numeric character
    // references, yet they read back unchanged at the check below.
    o.AddItem(QStringLiteral("A \"quoted\" <b> & more\nline"), 200);
    o.LevelUp();

    // The "outline" element comes after what the store used first.
    TpgnXMLItem* root = pages.Doc().Root();
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Items(1), o.Root());
    EXPECT_EQ(xmlOf(o.Root()),
              QStringLiteral("<outline><item text=\"Chapter 1\" page=\"0\" top=\"10\">"
                             "<item text=\"Section 1.1\" page=\"1\" top=\"20\"/>"
                             "<item text=\"Section 1.2\" page=\"1\" top=\"30\"/></item>"
                             "<item text=\"A &#34;quoted&#34; &#60;b&#62; &#38; more&#10;line\" page=\"4\" top=\"200\"/>"
                             "</outline>"));

    // Reading walks the same tree.
    o.LevelRoot();
    // After LevelRoot, GetCount counts the root's children and GetCurPosition is the last of them.
    ASSERT_EQ(o.GetCount(), 2);
    EXPECT_EQ(o.GetCurPosition(), o.Root()->Items(1));
    Entry e = entryAt(o, 1);
    EXPECT_EQ(e.text, QStringLiteral("A \"quoted\" <b> & more\nline"));
    EXPECT_EQ(e.page, 4);
    EXPECT_EQ(e.top, 200);
    // LevelDown(i) enters child i, here Chapter 1, whose children are the two sections.
    o.LevelDown(0);
    ASSERT_EQ(o.GetCount(), 2);
    e = entryAt(o, 1);
    EXPECT_EQ(e.text, QStringLiteral("Section 1.2"));
    EXPECT_EQ(e.page, 1);
    EXPECT_EQ(e.top, 30);
    // Section 1.2 has no children, so this level is empty and has no current position.
    o.LevelDown(1);
    EXPECT_EQ(o.GetCount(), 0);
    EXPECT_EQ(o.GetCurPosition(), nullptr);
    o.LevelUp();
    o.LevelUp();
    EXPECT_EQ(o.CurItem(), o.Root());

    // Indexes outside the level raise and change nothing.
    for (int i : {-1, 2}) {
        // Each failure reports the offending index, and the cursor stays at the root, as the check
        // after the loop shows.
        EXPECT_EQ(testsupport::raised([&] { o.LevelDown(i); }),
                  QStringLiteral("EListError: List index out of bounds (%1)").arg(i));
        EXPECT_EQ(testsupport::raised([&] { entryAt(o, i); }),
                  QStringLiteral("EListError: List index out of bounds (%1)").arg(i));
    }
    EXPECT_EQ(o.CurItem(), o.Root());
}

TEST(Outline, WithoutALevelCountIsZeroAndAddingStartsAtTheRoot)
{
    // No LevelRoot call is made here, so there is no current level: Count is zero, LevelUp keeps
    // CurItem null, and LevelDown raises.
    TOutlinePages pages;
    TpgnOutline& o = pages.Out();
    EXPECT_EQ(o.Count(), 0);
    EXPECT_EQ(o.GetCurPosition(), nullptr);
    o.LevelUp();
    EXPECT_EQ(o.CurItem(), nullptr);
    EXPECT_EQ(pages.Doc().Root()->Count(), 0); // nothing made yet
    EXPECT_NE(testsupport::raised([&] { o.LevelDown(0); }), QString());

    // The first AddItem creates the outline element and adds the entry at the root.
    o.AddItem(QStringLiteral("First"), 5);
    o.LevelRoot();
    EXPECT_EQ(o.Count(), 1);
    EXPECT_EQ(entryAt(o, 0).text, QStringLiteral("First"));
}

TEST(Outline, MissingOrBadPageAndTopAreLeftAsTheyWere)
{
    TOutlinePages pages;
    TpgnOutline& o = pages.Out();
    const QString texts[] = {
        QStringLiteral("text=\"a\""),
        QStringLiteral("text=\"b\" page=\"x\" top=\"\""),
        QStringLiteral("page=\"3\""),
        QStringLiteral("top=\"-12\" page=\"2\" text=\"d\""),
    };
    // Each item carries a raw attribute string as its text, so GetItem must parse text, page and
    // top from it in any order.
    for (const QString& t : texts)
        o.Root()->Add(QStringLiteral("item"))->SetText(t);
    o.LevelRoot();
    struct Want
    {
        const char* text;
        int page, top;
    };
    // The "x" and the empty value leave page and top at -7. A missing text gives an empty string.
    // A negative top such as -12 is read as is.
    const Want want[] = {{"a", -7, -7}, {"b", -7, -7}, {"", 3, -7}, {"d", 2, -12}};
    for (int i = 0; i < 4; ++i) {
        const Entry e = entryAt(o, i);
        EXPECT_EQ(e.text, QString::fromLatin1(want[i].text)) << i;
        EXPECT_EQ(e.page, want[i].page) << i;
        EXPECT_EQ(e.top, want[i].top) << i;
    }
}

TEST(Outline, ShiftItemsMovesTheNextEntryAndItsDescendantsOnly)
{
    TOutlinePages pages;
    TpgnOutline& o = pages.Out();
    o.LevelRoot();
    o.AddItem(QStringLiteral("from"), 100);
    o.LevelUp();
    // from is the first root entry. "next" becomes its sibling, and child and grandchild nest
    // under "next".
    TpgnXMLItem* from = o.GetCurPosition();
    o.AddItem(QStringLiteral("next"), 200);
    pages.SetCurPage(1);
    o.AddItem(QStringLiteral("child"), 230);
    o.AddItem(QStringLiteral("grandchild"), 260);
    o.LevelRoot();
    pages.SetCurPage(0);
    o.AddItem(QStringLiteral("later"), 300);

    const QString before = xmlOf(o.Root());
    // These three calls have no following sibling to move (null, the last entry of the root level,
    // the root itself), so the XML must not change.
    o.ShiftItems(nullptr, 50);
    o.ShiftItems(o.GetCurPosition(), 50); // the last of its level
    o.ShiftItems(o.Root(), 50);           // no siblings at all
    EXPECT_EQ(xmlOf(o.Root()), before);

    // Only the entry after from, together with its descendants, moves. next goes from page 0 top
    // 200 to page 1 top 50. child goes from page 1 top 230 to page 2 top 80. grandchild goes from
    // 1/260 to 2/110. from and later stay as they were.
    o.ShiftItems(from, 50);
    EXPECT_EQ(xmlOf(o.Root()),
              QStringLiteral("<outline><item text=\"from\" page=\"0\" top=\"100\"/>"
                             "<item text=\"next\" page=\"1\" top=\"50\">"
                             "<item text=\"child\" page=\"2\" top=\"80\">"
                             "<item text=\"grandchild\" page=\"2\" top=\"110\"/></item></item>"
                             "<item text=\"later\" page=\"0\" top=\"300\"/></outline>"));
}

TEST(Outline, AddFromCopiesAnotherOutlineWithItsPagesMoved)
{
    TOutlinePages source, target;
    TpgnOutline& s = source.Out();
    s.LevelRoot();
    s.AddItem(QStringLiteral("A"), 10);
    source.SetCurPage(1);
    s.AddItem(QStringLiteral("A.1"), 20);
    s.AddItem(QStringLiteral("A.1.x"), 25);
    s.LevelRoot();
    source.SetCurPage(2);
    s.AddItem(QStringLiteral("B & \"C\""), 30);
    s.LevelRoot();
    s.LevelDown(0); // anywhere: copying starts at the root
    const QString sourceXml = xmlOf(s.Root());

    TpgnOutline& t = target.Out();
    target.SetCurPage(0);
    t.AddItem(QStringLiteral("own"), 5);
    // Copying starts at the source root whatever the source cursor is, and adds 3 to every page:
    // 0→3, 1→4, 2→5. Afterwards both cursors are left at their roots, and the target's current
    // page becomes 5.
    t.AddFrom(s, 3);

    EXPECT_EQ(xmlOf(s.Root()), sourceXml);
    EXPECT_EQ(s.CurItem(), s.Root());
    EXPECT_EQ(t.CurItem(), t.Root());
    EXPECT_EQ(xmlOf(t.Root()),
              QStringLiteral("<outline><item text=\"own\" page=\"0\" top=\"5\"/>"
                             "<item text=\"A\" page=\"3\" top=\"10\">"
                             "<item text=\"A.1\" page=\"4\" top=\"20\">"
                             "<item text=\"A.1.x\" page=\"4\" top=\"25\"/></item></item>"
                             "<item text=\"B &#38; &#34;C&#34;\" page=\"5\" top=\"30\"/></outline>"));
    EXPECT_EQ(target.CurPage(), 5);

    // An empty outline adds nothing.
    TOutlinePages empty;
    // Copying from an empty source adds nothing, so the root keeps own, A and B.
    t.AddFrom(empty.Out(), 1);
    t.LevelRoot();
    EXPECT_EQ(t.Count(), 3);
}

// ---- dictionary ----

TEST(Dictionary, UniqueNamesFollowTheHalvingProbes)
{
    struct Case
    {
        QStringList taken;
        const char* expected;
    };
    // Taken aliases are compared with case ignored. The expected names show which gaps are filled:
    // the gap below m3 is filled with m1, and the one between m1 and m3 with m2. The gap below m39
    // is not filled, because the next name follows m39 as m40.
    const Case cases[] = {
        {{}, "m1"},
        {{"m1"}, "m2"},
        {{"m1", "m2", "m4"}, "m5"},
        {{"m3"}, "m1"},                // below every probe that is taken
        {{"m1", "m3"}, "m2"},          // 2 is probed, free
        {{"m1", "m2", "m3"}, "m4"},    // 2 taken, counted up to 4
        {{"M1", "M2"}, "m3"},          // case is ignored
        {{"m10000"}, "m10001"},
        {{"m5000", "m5001"}, "m5002"},
        {{"m39", "m1"}, "m40"},        // the gap below 39 is not filled
        {{"n1", "m10"}, "m1"},         // 10 is no probe; other bases do not count
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.taken.join(QLatin1Char(',')).toStdString());
        // Each case gets a fresh dictionary. Taken aliases are entered with Add and no object,
        // since only their names matter to CreateUniqueName.
        TpgnDictionary d;
        for (const QString& n : tc.taken)
            d.Add(n, QStringLiteral("Page0.") + n, nullptr);
        EXPECT_EQ(d.CreateUniqueName(QStringLiteral("m")), QString::fromLatin1(tc.expected));
    }

    // Added one after another the aliases are dense.
    TpgnDictionary d;
    // AddUnique both makes the alias and records it, so consecutive calls give m1 to m25 without
    // gaps.
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(d.AddUnique(QStringLiteral("m"), QStringLiteral("Page0.Memo%1").arg(i), nullptr),
                  QStringLiteral("m%1").arg(i));
    // A different base counts on its own, so b starts at b1 even though m1 to m25 are taken.
    EXPECT_EQ(d.AddUnique(QStringLiteral("b"), QStringLiteral("Page0.Band1"), nullptr), QStringLiteral("b1"));
}

// Aliases added ("+m39"), made from a base ("m") or both cleared ("clear"), in turn: each alias made
// follows the probes over everything added before it.
TEST(Dictionary, UniqueNamesFollowTheProbesAsAliasesComeAndGo)
{
    struct Case
    {
        const char* steps;
        const char* made;
    };
    const Case cases[] = {
        {"m m m m m m", "m1 m2 m3 m4 m5 m6"},
        {"+m1 +m2 +m3 m m +m39 m m", "m4 m5 m40 m41"},
        {"m m m m m +m6 m +M8 m", "m1 m2 m3 m4 m5 m7 m9"},
        {"+m39 +m50 m m m m m m m m m m m", "m40 m41 m42 m43 m44 m45 m46 m47 m48 m49 m51"},
        {"+m77 m m m", "m1 m2 m3"}, // 77 is no probe
        {"+m78 m m +m40 m", "m79 m80 m81"},
        {"m M m b m", "m1 M2 m3 b1 m4"}, // one base in either case
        {"m m m m m m m m m clear +m4 m m", "m1 m2 m3 m4 m5 m6 m7 m8 m9 m5 m6"},
        {"+m10000 m m +m10003 m", "m10001 m10002 m10004"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.steps);
        TpgnDictionary d;
        QStringList made;
        for (const QString& step : QString::fromLatin1(tc.steps).split(u' ')) {
            if (step == u"clear")
                d.Clear();
            else if (step.startsWith(u'+'))
                d.Add(step.mid(1), QStringLiteral("Page0.Added"), nullptr);
            else
                made << d.AddUnique(step, QStringLiteral("Page0.Made"), nullptr);
        }
        // In the clear case only +m4 is known after Clear, so the next two aliases made are m5 and
        // m6.
        EXPECT_EQ(made.join(u' '), QString::fromLatin1(tc.made));
    }
}

TEST(Dictionary, AliasesNameSourceAndTemplateCopy)
{
    TpgnComponent* const memo = reinterpret_cast<TpgnComponent*>(0x1000); // only compared
    TpgnComponent* const band = reinterpret_cast<TpgnComponent*>(0x2000);
    TpgnDictionary d;
    d.Add(QStringLiteral("m2"), QStringLiteral("Page0.Memo1"), memo);
    d.Add(QStringLiteral("B1"), QStringLiteral("Page1.MasterData1"), band);
    d.Add(QStringLiteral("x1"), QStringLiteral("Page3.Gone"), nullptr);
    d.Add(QStringLiteral("M2"), QStringLiteral("Page0.Other"), band); // an alias taken keeps its first entry

    // Lookup ignores case, so M2 finds the memo stored under m2 rather than the band of the
    // rejected second M2.
    EXPECT_EQ(d.GetObject(QStringLiteral("M2")), memo);
    EXPECT_EQ(d.GetSourceName(QStringLiteral("m2")), QStringLiteral("Page0.Memo1"));
    EXPECT_EQ(d.GetObject(QStringLiteral("b1")), band);
    EXPECT_EQ(d.GetSourceName(QStringLiteral("b1")), QStringLiteral("Page1.MasterData1"));
    EXPECT_EQ(d.GetObject(QStringLiteral("x1")), nullptr);
    EXPECT_EQ(d.GetSourceName(QStringLiteral("x1")), QStringLiteral("Page3.Gone"));
    EXPECT_EQ(d.GetObject(QStringLiteral("m3")), nullptr);
    EXPECT_EQ(d.GetSourceName(QStringLiteral("m3")), QString());

    // Names lists each alias once, ordered with case ignored. SourceNames keeps every Add in call
    // order, including Page0.Other from the rejected duplicate.
    EXPECT_EQ(d.Names().toQStringList(), QStringList({"B1", "m2", "x1"}));
    EXPECT_EQ(d.SourceNames().toQStringList(),
              QStringList({"Page0.Memo1", "Page1.MasterData1", "Page3.Gone", "Page0.Other"}));

    // Clear drops aliases, sources and objects, so making a name starts again at m1.
    d.Clear();
    EXPECT_EQ(d.Names().Count(), 0);
    EXPECT_EQ(d.SourceNames().Count(), 0);
    EXPECT_EQ(d.GetObject(QStringLiteral("m2")), nullptr);
    EXPECT_EQ(d.CreateUniqueName(QStringLiteral("m")), QStringLiteral("m1"));
}

} // namespace
