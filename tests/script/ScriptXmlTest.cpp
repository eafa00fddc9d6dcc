#include "rtl/Exception.h"
#include "script/kt_xml.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TktXMLDocument> load(const QByteArray& bytes)
{
    auto doc = std::make_unique<TktXMLDocument>();
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    doc->LoadFromStream(buffer);
    return doc;
}

void loadInto(TktXMLDocument& doc, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

QByteArray save(const TktXMLDocument& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return bytes;
}

} // namespace

TEST(ScriptXmlEscaping, StrToXMLReplacesLineEndsQuotesAndAngles)
{
    EXPECT_EQ(StrToXML(QStringLiteral("a<b & \"c\">\r\n")),
              QStringLiteral("a&#60;b & &#34;c&#34;&#62;&#13;&#10;"));
    EXPECT_EQ(StrToXML(QStringLiteral("&quot;x&amp;")), QStringLiteral("&#34;x&amp;"));
}

TEST(ScriptXmlEscaping, XMLToStrDecodesNumericReferencesAndQuotOnly)
{
    EXPECT_EQ(XMLToStr(QStringLiteral("&#62;&amp;&lt;&quot;a&quot;")), QStringLiteral(">&amp;&lt;\"a\""));
    EXPECT_EQ(XMLToStr(QStringLiteral("x&#65;&#66;y")), QStringLiteral("xABy"));
    // Above U+FFFF: a surrogate pair.
    EXPECT_EQ(XMLToStr(QStringLiteral("&#128512;")), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(XMLToStr(QStringLiteral("&#128512;")).size(), 2);
}

TEST(ScriptXmlEscaping, XMLToStrRobustness)
{
    // An unclosed reference stops at the end of the text and stays as written.
    EXPECT_EQ(XMLToStr(QStringLiteral("ab&#6512")), QStringLiteral("ab&#6512"));
    EXPECT_EQ(XMLToStr(QStringLiteral("&#6")), QStringLiteral("&#6"));
    EXPECT_EQ(XMLToStr(QStringLiteral("&")), QStringLiteral("&"));
    // Digits that are no decimal number, and codes no character has, raise the conversion error.
    EXPECT_THROW(XMLToStr(QStringLiteral("&#x41;")), rtl::EConvertError);
    EXPECT_THROW(XMLToStr(QStringLiteral("&#;;;")), rtl::EConvertError);
    EXPECT_THROW(XMLToStr(QStringLiteral("&#99999999999;")), rtl::EConvertError);
    EXPECT_THROW(XMLToStr(QStringLiteral("&#1114112;")), rtl::EConvertError);
}

TEST(ScriptXmlItem, SetPropAndGetProp)
{
    TktXMLItem item;
    item.SetProp(QStringLiteral("text"), QStringLiteral("a\"b"));
    EXPECT_EQ(item.Text(), QStringLiteral("text=\"a&#34;b\""));
    item.SetProp(QStringLiteral("pos"), QStringLiteral("1:2"));
    item.SetProp(QStringLiteral("Text"), QStringLiteral("c"));
    // The existing attribute keeps its place; only its value changes.
    EXPECT_EQ(item.Text(), QStringLiteral("Text=\"c\" pos=\"1:2\""));
    EXPECT_EQ(item.Prop(QStringLiteral("TEXT")), QStringLiteral("c"));
    EXPECT_TRUE(item.PropExists(QStringLiteral("pos")));

    TktXMLItem other;
    other.SetText(QStringLiteral("mytext=\"1\" x=\"&#62;\""));
    EXPECT_FALSE(other.PropExists(QStringLiteral("text")));
    EXPECT_EQ(other.Prop(QStringLiteral("text")), QString());
    EXPECT_EQ(other.Prop(QStringLiteral("x")), QStringLiteral(">"));

    // Characters whose upper case is longer do not shift the attributes after them.
    TktXMLItem german;
    german.SetText(QString::fromUtf8("a=\"stra\xC3\x9F\xC3\x9F\xC3\x9F\" b=\"2\""));
    EXPECT_EQ(german.GetProp(QStringLiteral("B")), QStringLiteral("2"));
    german.SetProp(QStringLiteral("b"), QStringLiteral("3"));
    EXPECT_EQ(german.Text(), QString::fromUtf8("a=\"stra\xC3\x9F\xC3\x9F\xC3\x9F\" b=\"3\""));
}

TEST(ScriptXmlItem, TreeOperations)
{
    TktXMLItem root;
    TktXMLItem* a = root.Add();
    a->SetName(QStringLiteral("a"));
    TktXMLItem* b = root.FindItem(QStringLiteral("B"));
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(root.FindItem(QStringLiteral("b")), b);
    EXPECT_EQ(root.Find(QStringLiteral("A")), 0);
    EXPECT_EQ(root.Find(QStringLiteral("c")), -1);
    TktXMLItem* c = b->Add();
    EXPECT_EQ(c->Root(), &root);

    // Moving an item takes it out of its old parent.
    a->AddItem(c);
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(c->Parent(), a);
    root.InsertItem(0, c);
    EXPECT_EQ(root.IndexOf(c), 0);
    EXPECT_EQ(a->Count(), 0);

    // Destroying an item removes it from its parent's list.
    delete c;
    EXPECT_EQ(root.Count(), 2);

    TktXMLItem copy;
    a->SetText(QStringLiteral("k=\"v\""));
    a->Add()->SetName(QStringLiteral("deep"));
    copy.Assign(root);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->Text(), QStringLiteral("k=\"v\""));
    EXPECT_EQ(copy.Items(0)->Items(0)->Name(), QStringLiteral("deep"));
    EXPECT_EQ(copy.Items(0)->Items(0)->Parent(), copy.Items(0));
}

TEST(ScriptXmlDocument, ReadsElementsCommentsAndEmptyElements)
{
    auto doc = load("<?xml version=\"1.0\"?>\r\n<root a=\"1\">text<!-- c --->still comment-->"
                    "<e1/><e2 x=\"&#60;\"/><e3 /><E4 y=\"2\"></e4>trailing</ROOT>");
    TktXMLItem* root = doc->Root();
    EXPECT_EQ(root->Name(), QStringLiteral("root"));
    EXPECT_EQ(root->Text(), QStringLiteral("a=\"1\""));
    ASSERT_EQ(root->Count(), 4);
    EXPECT_EQ(root->Items(0)->Name(), QStringLiteral("e1"));
    EXPECT_EQ(root->Items(1)->Prop(QStringLiteral("x")), QStringLiteral("<"));
    EXPECT_EQ(root->Items(2)->Name(), QStringLiteral("e3"));
    EXPECT_EQ(root->Items(2)->Text(), QString());
    EXPECT_EQ(root->Items(3)->Count(), 0);
}

TEST(ScriptXmlDocument, StructuralErrorsRaiseInvalidFileFormat)
{
    const char* bad[] = {
        "<?xml?><a></b>",      // end tag of another name
        "<?xml?><a x=\"<\"/>", // '<' inside a tag
        "<?xml?><a",           // tag not closed
        "<a></a>",             // no prologue
        "",                    // nothing at all
    };
    for (const char* text : bad) {
        TktXMLDocument doc;
        try {
            loadInto(doc, text);
            ADD_FAILURE() << text;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format")) << text;
        }
    }
    // The tree read so far stays.
    TktXMLDocument doc;
    EXPECT_THROW(loadInto(doc, "<?xml?><a><b/><c></d></a>"), rtl::Exception);
    EXPECT_EQ(doc.Root()->Count(), 2);
}

TEST(ScriptXmlDocument, DeepNestingIsRejectedNotOverflowed)
{
    QByteArray deep = "<?xml?>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    TktXMLDocument doc;
    EXPECT_THROW(loadInto(doc, deep), rtl::Exception);

    // Up to the limit it reads, writes and frees without recursion trouble.
    QByteArray ok = "<?xml?>";
    for (int i = 0; i < TktXMLReader::MaxDepth - 1; ++i)
        ok += "<a>";
    TktXMLDocument doc2;
    loadInto(doc2, ok);
    // The innermost element has no children and is written as "<a/>".
    EXPECT_EQ(save(doc2).count("</a>"), TktXMLReader::MaxDepth - 2);
}

TEST(ScriptXmlDocument, WritesWithAndWithoutIndent)
{
    TktXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("program"));
    TktXMLItem* v = doc.Root()->Add();
    v->SetName(QStringLiteral("var"));
    v->SetProp(QStringLiteral("pos"), QStringLiteral("1:1"));
    v->Add()->SetName(QStringLiteral("ident"));
    doc.Root()->Add()->SetName(QString::fromUtf8("\xC3\xA9t"));
    v->Items(0)->SetText(QString::fromUtf8("text=\"\xC3\xA9\""));
    EXPECT_EQ(save(doc),
              QByteArray("<?xml version=\"1.0\"?><program><var pos=\"1:1\"><ident text=\"\xC3\xA9\"/>"
                         "</var><\xE9t/></program>"));
    doc.SetAutoIndent(true);
    EXPECT_EQ(save(doc),
              QByteArray("<?xml version=\"1.0\"?>\r\n<program>\r\n  <var pos=\"1:1\">\r\n"
                         "    <ident text=\"\xC3\xA9\"/>\r\n  </var>\r\n  <\xE9t/>\r\n</program>\r\n"));
    // And it reads back the same.
    auto back = load(save(doc));
    EXPECT_EQ(back->Root()->Items(0)->Items(0)->Prop(QStringLiteral("text")), QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(back->Root()->Items(1)->Name(), QString::fromUtf8("\xC3\xA9t"));
}

// An item without a name is written as "< k=...>"; it reads back as such an item, while an empty
// tag without attributes still ends the element.
TEST(ScriptXmlDocument, ItemsWithoutANameReadBack)
{
    TktXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("r"));
    TktXMLItem* child = doc.Root()->Add();
    child->SetProp(QStringLiteral("k"), QStringLiteral("v"));
    child->Add()->SetProp(QStringLiteral("j"), QStringLiteral("1"));
    const QByteArray bytes = save(doc);
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\"?><r>< k=\"v\">< j=\"1\"/></></r>"));
    auto back = load(bytes);
    ASSERT_EQ(back->Root()->Count(), 1);
    EXPECT_EQ(back->Root()->Items(0)->Prop(QStringLiteral("k")), QStringLiteral("v"));
    ASSERT_EQ(back->Root()->Items(0)->Count(), 1);
    EXPECT_EQ(back->Root()->Items(0)->Items(0)->Prop(QStringLiteral("j")), QStringLiteral("1"));
    EXPECT_EQ(save(*back), bytes);

    TktXMLDocument bad;
    EXPECT_THROW(loadInto(bad, "<?xml?><r><></r>"), rtl::Exception);
}

TEST(ScriptXmlDocument, FilesRoundTripAndMissingFilesRaise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("doc.xml"));
    TktXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("language"));
    doc.Root()->SetProp(QStringLiteral("text"), QStringLiteral("a<b"));
    doc.Root()->Add()->SetName(QStringLiteral("parser"));
    doc.SaveToFile(name);

    TktXMLDocument back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.Root()->Name(), QStringLiteral("language"));
    EXPECT_EQ(back.Root()->GetProp(QStringLiteral("text")), QStringLiteral("a<b"));
    EXPECT_EQ(back.Root()->Count(), 1);

    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), rtl::EFileError);
}

// Items made in blocks move between trees and outlive their factory and their first tree like any
// other item; under the address sanitizer a misplaced free or a use after free shows here.
TEST(ScriptXmlItem, BlockMadeItemsMoveAndOutliveTheirFactory)
{
    auto root = std::make_unique<TktXMLItem>();
    TktXMLItem other;
    {
        TktXMLItemFactory factory;
        TktXMLItem* parent = factory.Add(root.get(), 300);
        for (int i = 0; i < 300; ++i) // more than one block
            factory.Add(parent)->SetName(QString::number(i));
        ASSERT_EQ(parent->Count(), 300);
        other.AddItem(parent->Items(5));       // moved to a plain tree
        other.AddItem(parent->Items(250));     // from another block
        parent->InsertItem(0, new TktXMLItem); // a plain item among block items
        delete parent->Items(10);              // freed on its own, leaving its parent's list
        EXPECT_EQ(parent->Count(), 300 - 2 + 1 - 1);
    }
    root.reset(); // the blocks still hold the two moved items
    ASSERT_EQ(other.Count(), 2);
    EXPECT_EQ(other.Items(0)->Name(), "5");
    EXPECT_EQ(other.Items(1)->Name(), "251");
    other.Items(1)->SetText(QStringLiteral("a=\"1\""));
    EXPECT_EQ(other.Items(1)->GetProp("a"), "1");
    delete other.Items(0);
    EXPECT_EQ(other.Count(), 1);
}

TEST(ScriptXmlDocument, StreamEndingOutsideATagClosesTheOpenElements)
{
    // Only an end tag of another name is an error; a stream that simply ends leaves what was read.
    TktXMLDocument doc;
    loadInto(doc, "<?xml version=\"1.0\"?><a k=\"1\"><b/><c>text");
    TktXMLItem* root = doc.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("a"));
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Items(1)->Name(), QStringLiteral("c"));
    EXPECT_EQ(root->Items(1)->Count(), 0);
    // Two dashes inside a comment do not end it, and an empty comment ends at its first "-->".
    loadInto(doc, "<?xml?><!-- a -- b --><r><!----><x/></r>");
    EXPECT_EQ(doc.Root()->Name(), QStringLiteral("r"));
    ASSERT_EQ(doc.Root()->Count(), 1);
    EXPECT_EQ(doc.Root()->Items(0)->Name(), QStringLiteral("x"));
}
