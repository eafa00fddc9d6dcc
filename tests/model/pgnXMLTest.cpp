#include "model/pgnXML.h"

#include "rtl/FormatSettings.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const QByteArray kProlog = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";

std::unique_ptr<TpgnXMLDocument> readXmlText(const QByteArray& data)
{
    auto doc = std::make_unique<TpgnXMLDocument>();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    doc->LoadFromStream(buffer);
    return doc;
}

std::unique_ptr<TpgnXMLDocument> loadPartially(const QByteArray& data)
{
    auto doc = std::make_unique<TpgnXMLDocument>();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    doc->LoadFromStream(std::move(buffer), true);
    return doc;
}

QByteArray save(TpgnXMLDocument& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

// "name[text](children...)" for comparing trees at a glance.
QString shape(const TpgnXMLItem* item)
{
    QString s = item->Name();
    if (!item->Text().isEmpty())
        s += u'[' + item->Text() + u']';
    if (item->Count() > 0) {
        s += u'(';
        for (int i = 0; i < item->Count(); ++i)
            s += (i ? QStringLiteral(",") : QString()) + shape(item->Items(i));
        s += u')';
    }
    return s;
}

// shape() with the swap state: "*" after a swappable item's name, "~" when it is swapped out.
QString swapShape(const TpgnXMLItem* item)
{
    QString s = item->Name();
    if (item->Unloadable())
        s += u'*';
    if (!item->Loaded())
        s += u'~';
    if (!item->Text().isEmpty())
        s += u'[' + item->Text() + u']';
    if (item->Count() > 0) {
        s += u'(';
        for (int i = 0; i < item->Count(); ++i)
            s += (i ? QStringLiteral(",") : QString()) + swapShape(item->Items(i));
        s += u')';
    }
    return s;
}

void expectInvalid(const QByteArray& data)
{
    try {
        readXmlText(data);
        ADD_FAILURE() << "accepted: " << data.left(200).toStdString();
    } catch (const TpgnInvalidXMLException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid file format"));
        EXPECT_EQ(e.className(), QStringLiteral("TpgnInvalidXMLException"));
    }
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeFile(const QString& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

// ---- escaping --------------------------------------------------------------------------------

TEST(XmlText, EscapingShortAndLongTextsAlike)
{
    const QString mix = QStringLiteral("a&b&quot;c\"d<e>f\ng\rh\u00e9");
    const QString escaped = QStringLiteral("a&#38;b&#34;c&#34;d&#60;e&#62;f&#10;g&#13;h\u00e9");
    // 31 and 32 characters: the two lengths the escaping treats differently.
    const QString shortText = mix + QString(31 - mix.size(), u'x');
    const QString longText = mix + QString(32 - mix.size(), u'x');
    ASSERT_EQ(shortText.size(), 31);
    EXPECT_EQ(pgnStrToXML(shortText), escaped + QString(31 - mix.size(), u'x'));
    EXPECT_EQ(pgnStrToXML(longText), escaped + QString(32 - mix.size(), u'x'));
    EXPECT_EQ(pgnStrToXML(QStringLiteral("&")), QStringLiteral("&#38;"));
    EXPECT_EQ(pgnStrToXML(QStringLiteral("&quot;")), QStringLiteral("&#34;"));
    EXPECT_EQ(pgnStrToXML(QStringLiteral("&quot")), QStringLiteral("&#38;quot"));
    EXPECT_EQ(pgnStrToXML(QStringLiteral("plain \u20ac'")), QStringLiteral("plain \u20ac'"));
    EXPECT_EQ(pgnStrToXML(QString()), QString());
}

TEST(XmlText, Unescaping)
{
    const struct
    {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"&lt;&amp;&gt;", u"<&>"},
        {u"&amp;amp;", u"&amp;"}, // a decoded ampersand is never decoded again
        {u"&amp;lt;", u"&lt;"},
        {u"&#38;lt;", u"&lt;"},
        {u"&quot;x&#34;", u"\"x\""},
        {u"&apos;", u"&apos;"},
        {u"&QUOT;", u"&QUOT;"},
        {u"&#65;&#x42;&#$43;&#0x44;", u"ABCD"},
        {u"&#10;&#13;", u"\n\r"},
        {u"a&", u"a&"},
        {u"&#1", u"&#1"},
        {u"&lt", u"&lt"},
        {u"&#;", u"&#;"},
        {u"&#128512;", u"\U0001F600"},   // above U+FFFF: a surrogate pair
        {u"&#x1F600;!", u"\U0001F600!"}, // and the walk goes on after both halves
        {u"&#1114112;", u"\uFFFD"},      // not a character at all
        {u"x&#65;y&#66", u"xAy&#66"},    // unclosed: the rest stays as it is
        {u"&#12 &lt", u"&#12 &lt"},
        {u"caf\u00e9 &amp; \u20ac", u"caf\u00e9 & \u20ac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pgnXMLToStr(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

TEST(XmlText, NumericReferencesThatDoNotConvertRaise)
{
    for (const char* bad : {"&#zz;", "&#12 3;", "&#99999999999;", "&#12 &amp;"}) {
        try {
            pgnXMLToStr(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EConvertError"));
        }
    }
    try {
        pgnXMLToStr(QStringLiteral("&#zz;"));
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'zz' is not a valid integer value"));
    }
}

TEST(XmlText, EscapingRoundTrips)
{
    const QString s = QStringLiteral("<a href=\"x&y\">\r\n\u00fc\U0001F600 &#38; &amp;</a>");
    EXPECT_EQ(pgnXMLToStr(pgnStrToXML(s)), s);
}

TEST(XmlText, LoneSurrogatesAreWrittenAsReferences)
{
    const QChar high(static_cast<char16_t>(0xD800));
    const QChar low(static_cast<char16_t>(0xDC01));
    // Pairs stay characters; a lone half of either kind becomes its code unit.
    EXPECT_EQ(pgnStrToXML(QString(high) + low), QString(high) + low);
    EXPECT_EQ(pgnStrToXML(QStringLiteral("a") + high + QStringLiteral("b")), QStringLiteral("a&#55296;b"));
    EXPECT_EQ(pgnStrToXML(QString(low) + high), QStringLiteral("&#56321;&#55296;"));
    for (const QString& s : {QString(high), QString(low), QString(low) + high + QStringLiteral("&\"x"),
                             QStringLiteral("x") + high + low + high}) {
        const QString escaped = pgnStrToXML(s);
        EXPECT_EQ(QString::fromUtf8(escaped.toUtf8()), escaped); // survives UTF-8
        EXPECT_EQ(pgnXMLToStr(escaped), s);
    }
}

TEST(XmlText, ValueToXml)
{
    using rtl::Variant;
    rtl::FormatSettings point = rtl::FormatSettings::invariant();
    point.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    point.DateSeparator = u'.';
    rtl::FormatSettings comma = point;
    comma.DecimalSeparator = u',';
    const struct
    {
        Variant value;
        const char* withPoint;
        const char* withComma;
    } cases[] = {
        {Variant(42), "42", "42"},
        {Variant(-7), "-7", "-7"},
        {Variant(1.5), "1.5", "1,5"},
        {Variant(-0.25), "-0.25", "-0,25"},
        {Variant(123.0), "123", "123"},
        {Variant(0.1), "0.1", "0,1"},
        {Variant(1e20), "100000000000000000000", "100000000000000000000"},
        {Variant(1.5e-7), "0.00000015", "0,00000015"},
        {Variant(rtl::Currency::fromScaled(123400)), "12.34", "12,34"},
        {Variant(rtl::Currency::fromScaled(-12345678901234567)), "-1234567890123.4567",
         "-1234567890123,4567"},
        {Variant::fromDate(45000.75), "15.03.2023", "15.03.2023"},
        {Variant(true), "1", "1"},
        {Variant(false), "0", "0"},
        {Variant(QStringLiteral("a\"b<c")), "a&#34;b&#60;c", "a&#34;b&#60;c"},
        {Variant::empty(), "", ""},
        {Variant::null(), "", ""},
        {Variant(qint64(1) << 40), "", ""},
    };
    for (const auto& c : cases) {
        {
            rtl::ScopedFormatSettings pin(point);
            EXPECT_EQ(pgnValueToXML(c.value), QString::fromLatin1(c.withPoint)) << c.withPoint;
        }
        {
            rtl::ScopedFormatSettings pin(comma);
            EXPECT_EQ(pgnValueToXML(c.value), QString::fromLatin1(c.withComma)) << c.withComma;
        }
    }
}

// ---- items -----------------------------------------------------------------------------------

TEST(XmlItem, PropEditingKeepsAttributePlaces)
{
    TpgnXMLItem item;
    item.SetProp(QStringLiteral("Left"), QStringLiteral("10"));
    EXPECT_EQ(item.Text(), QStringLiteral("Left=\"10\""));
    item.SetProp(QStringLiteral("Top"), QStringLiteral("5"));
    EXPECT_EQ(item.Text(), QStringLiteral("Left=\"10\" Top=\"5\""));
    item.SetProp(QStringLiteral("LEFT"), QStringLiteral("7"));
    EXPECT_EQ(item.Text(), QStringLiteral("LEFT=\"7\" Top=\"5\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("left")), QStringLiteral("7"));
    EXPECT_TRUE(item.PropExists(QStringLiteral("top")));
    EXPECT_FALSE(item.PropExists(QStringLiteral("Width")));
    EXPECT_EQ(item.GetProp(QStringLiteral("Width")), QString());
    item.DeleteProp(QStringLiteral("Left"));
    EXPECT_EQ(item.Text(), QStringLiteral("Top=\"5\""));
    item.DeleteProp(QStringLiteral("Width"));
    EXPECT_EQ(item.Text(), QStringLiteral("Top=\"5\""));
}

TEST(XmlItem, PropValuesAreEscapedAndNamesMatchWhole)
{
    TpgnXMLItem item;
    item.SetProp(QStringLiteral("A"), QStringLiteral("x\"y"));
    EXPECT_EQ(item.Text(), QStringLiteral("A=\"x&#34;y\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("A")), QStringLiteral("x\"y"));
    item.SetProp(QStringLiteral("B"), QStringLiteral("&quot;"));
    EXPECT_EQ(item.Text(), QStringLiteral("A=\"x&#34;y\" B=\"&#34;\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("B")), QStringLiteral("\""));

    item.SetText(QStringLiteral("XLeft=\"1\" Left=\"2\" C=\"&quot;\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("Left")), QStringLiteral("2"));
    EXPECT_EQ(item.GetProp(QStringLiteral("C")), QStringLiteral("\""));
    item.SetProp(QStringLiteral("Left"), QStringLiteral("3"));
    EXPECT_EQ(item.Text(), QStringLiteral("XLeft=\"1\" Left=\"3\" C=\"&quot;\""));

    item.SetText(QStringLiteral("A=\"1\" "));
    item.SetProp(QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(item.Text(), QStringLiteral("A=\"1\" B=\"2\""));
    item.SetText(QStringLiteral("\u00fc=\"1\""));
    EXPECT_EQ(item.GetProp(QStringLiteral("\u00dc")), QStringLiteral("1"));
}

TEST(XmlItem, TreeOperations)
{
    TpgnXMLItem root;
    TpgnXMLItem* a = root.Add(QStringLiteral("a"));
    TpgnXMLItem* b = root.Add(QStringLiteral("B"));
    TpgnXMLItem* c = root.Add();
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Find(QStringLiteral("b")), 1);
    EXPECT_EQ(root.Find(QStringLiteral("x")), -1);
    EXPECT_EQ(root.FindItem(QStringLiteral("A")), a);
    TpgnXMLItem* x = root.FindItem(QStringLiteral("x"));
    EXPECT_EQ(root.IndexOf(x), 3);
    EXPECT_EQ(x->Name(), QStringLiteral("x"));

    root.AddItem(a); // to its own parent: moves to the end
    EXPECT_EQ(root.IndexOf(a), 3);
    EXPECT_EQ(root.IndexOf(b), 0);

    b->AddItem(c); // from another parent
    EXPECT_EQ(root.IndexOf(c), -1);
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(c->Root(), &root);

    root.InsertItem(0, c);
    EXPECT_EQ(root.IndexOf(c), 0);
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(shape(&root), QStringLiteral("(,B,x,a)"));

    delete x; // takes itself out of its parent's list
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(root.IndexOf(a), 2);

    EXPECT_THROW(root.Items(3), rtl::EListError);
    EXPECT_THROW(root.Items(-1), rtl::EListError);

    a->Add(QStringLiteral("child"));
    a->SetUnloadable(true);
    a->Clear();
    EXPECT_EQ(a->Count(), 0);
    EXPECT_FALSE(a->Loaded());
    b->Clear();
    EXPECT_TRUE(b->Loaded());
}

TEST(XmlItem, DeepTreesAreFreedAndWrittenWithoutRecursion)
{
    TpgnXMLDocument doc;
    TpgnXMLItem* item = doc.Root();
    item->SetName(QStringLiteral("r"));
    for (int i = 0; i < 200000; ++i)
        item = item->Add(QStringLiteral("d"));
    const QByteArray out = save(doc);
    EXPECT_EQ(out.size(), kProlog.size() + 11 + 199999 * 7);
    doc.Clear();
    EXPECT_EQ(doc.Root()->Count(), 0);
}

// ---- writing ---------------------------------------------------------------------------------

namespace {

void buildSample(TpgnXMLDocument& doc)
{
    TpgnXMLItem* root = doc.Root();
    root->SetName(QStringLiteral("TpgnReport"));
    root->SetProp(QStringLiteral("Name"), QStringLiteral("R\u00e9"));
    TpgnXMLItem* page = root->Add(QStringLiteral("page"));
    page->SetText(QStringLiteral("a=\"1\""));
    page->Add(QStringLiteral("b"));
    TpgnXMLItem* swap = root->Add(QStringLiteral("p"));
    swap->SetUnloadable(true);
    swap->Add(QStringLiteral("c"))->SetProp(QStringLiteral("t"), QStringLiteral("x\ny"));
    root->Add(QStringLiteral("e"))->SetUnloadable(true);
}

} // namespace

TEST(XmlWrite, WithoutIndentIsOneLine)
{
    TpgnXMLDocument doc;
    buildSample(doc);
    EXPECT_EQ(save(doc), kProlog + "<TpgnReport Name=\"R\xc3\xa9\"><page a=\"1\"><b/></page>"
                                   "<p ld=\"0\"><c t=\"x&#10;y\"/></p><e ld=\"0\"></e></TpgnReport>");
}

TEST(XmlWrite, AutoIndentUsesCrLfAndTwoBlanksPerLevel)
{
    TpgnXMLDocument doc;
    buildSample(doc);
    doc.SetAutoIndent(true);
    EXPECT_EQ(save(doc), kProlog + "\r\n"
                                   "<TpgnReport Name=\"R\xc3\xa9\">\r\n"
                                   "  <page a=\"1\">\r\n"
                                   "    <b/>\r\n"
                                   "  </page>\r\n"
                                   "  <p ld=\"0\">\r\n"
                                   "    <c t=\"x&#10;y\"/>\r\n"
                                   "  </p>\r\n"
                                   "  <e ld=\"0\">\r\n"
                                   "  </e>\r\n"
                                   "</TpgnReport>\r\n");
}

TEST(XmlWrite, LoadedFilesSaveIntoFilesThatLoadTheSame)
{
    // What a file loads as is saved so that it loads as the same tree, fully and partially, and
    // saving that again gives the same bytes.
    const struct
    {
        const char* What;
        QByteArray File;
        QByteArray Full;    // saved after a full load, without the prologue
        QByteArray Partial; // saved after a partial load
    } cases[] = {
        {"a text ending in a slash and a blank", "<?xml version=\"1.0\"?><a><b x/  ><c/></b></a>",
         "<a><b x/  ><c/></b></a>", "<a><b x/  ><c/></b></a>"},
        {"a text ending in a slash before the mark", kProlog + "<a><b x/ ld=\"0\"><c/></b></a>",
         "<a><b x/ ld=\"0\"><c/></b></a>", "<a><b x/ ld=\"0\"><c/></b></a>"},
        {"two marks", kProlog + "<a><p ld=\"0\" ld=\"0\"><c/></p></a>", "<a><p ld=\"0\" ld=\"0\"><c/></p></a>",
         "<a><p ld=\"0\" ld=\"0\"><c/></p></a>"},
        {"two marks, no children", kProlog + "<a><p ld=\"0\" ld=\"0\"></p></a>", "<a><p ld=\"0\" ld=\"0\"></p></a>",
         "<a><p ld=\"0\" ld=\"0\"></p></a>"},
        {"a mark inside the text", kProlog + "<a><p  ld=\"0\" ld=\"0\"x><c/></p></a>",
         "<a><p  ld=\"0\" ld=\"0\"x><c/></p></a>", "<a><p  ld=\"0\" ld=\"0\"x><c/></p></a>"},
        {"a mark in capitals", kProlog + "<a><q n=\"1\" LD=\"0\"></q></a>", "<a><q n=\"1\" ld=\"0\"></q></a>",
         "<a><q n=\"1\" ld=\"0\"></q></a>"},
        {"marks in other writers' empty elements", kProlog + "<a><s ld=\"0\"/><t ld=\"0\"><c/></t></a>",
         "<a><s ld=\"0\"/><t ld=\"0\"><c/></t></a>", "<a><s ld=\"0\"/><t ld=\"0\"><c/></t></a>"},
        {"leading and trailing blanks", kProlog + "<a   x=\"1\"  ><b  y=\"2\"  /><c   /></a>",
         "<a   x=\"1\"  ><b  y=\"2\"  /><c   /></a>", "<a   x=\"1\"  ><b  y=\"2\"  /><c   /></a>"},
        {"names ending in a slash", kProlog + "<a><b// x=\"1\"/><c//></a>", "<a><b// x=\"1\"/><c//></a>",
         "<a><b// x=\"1\"/><c//></a>"},
        {"no root element", kProlog, "", ""},
        {"a closing tag where the root belongs", kProlog + "</x>", "</x>", "</x>"},
    };
    for (const auto& c : cases) {
        for (bool partial : {false, true}) {
            auto doc = partial ? loadPartially(c.File) : readXmlText(c.File);
            const QByteArray out = save(*doc);
            EXPECT_EQ(out, kProlog + (partial ? c.Partial : c.Full)) << c.What << " partial " << partial;
            auto back = partial ? loadPartially(out) : readXmlText(out);
            EXPECT_EQ(swapShape(back->Root()), swapShape(doc->Root())) << c.What << " partial " << partial;
            EXPECT_EQ(save(*back), out) << c.What << " partial " << partial;
        }
    }
}

TEST(XmlWrite, BuiltItemsSaveIntoFilesThatLoadTheSame)
{
    // Every attribute text, with and without children, swappable or not, reads back as it was.
    const QString texts[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("  a=\"1\""),
        QStringLiteral("a=\"1\"  "),
        QStringLiteral("x/"),
        QStringLiteral("x/ "),
        QStringLiteral("/"),
        QStringLiteral("ld=\"0\""),
        QStringLiteral("ld=\"0\" x"),
        QStringLiteral("ld=\"0\"/"),
        QStringLiteral(" ld=\"0\"x"),
        QStringLiteral("a LD=\"0\" b"),
        QStringLiteral("a ld=\"0\" ld=\"0\""),
    };
    for (const QString& text : texts) {
        for (bool children : {false, true}) {
            for (bool swappable : {false, true}) {
                std::string what = "[";
                what += text.toStdString() + "] children " + std::to_string(children) + " swappable " +
                        std::to_string(swappable);
                TpgnXMLDocument doc;
                doc.Root()->SetName(QStringLiteral("r"));
                TpgnXMLItem* item = doc.Root()->Add(QStringLiteral("i"));
                item->SetText(text);
                item->SetUnloadable(swappable);
                if (children)
                    item->Add(QStringLiteral("c"))->SetText(text);
                doc.Root()->Add(QStringLiteral("after"));
                const QByteArray out = save(doc);
                for (bool partial : {false, true}) {
                    auto back = partial ? loadPartially(out) : readXmlText(out);
                    ASSERT_EQ(back->Root()->Count(), 2) << what << " partial " << partial;
                    TpgnXMLItem* read = back->Root()->Items(0);
                    EXPECT_EQ(read->Name(), QStringLiteral("i")) << what;
                    EXPECT_EQ(read->Text(), text) << what << " partial " << partial;
                    // A marked item stays swappable, read whole or left in the stream.
                    if (swappable) {
                        EXPECT_TRUE(read->Unloadable()) << what << " partial " << partial;
                        EXPECT_EQ(read->Loaded(), !partial) << what;
                    }
                    back->LoadItem(read);
                    ASSERT_EQ(read->Count(), children ? 1 : 0) << what << " partial " << partial;
                    if (children) {
                        EXPECT_EQ(read->Items(0)->Text(), text) << what << " partial " << partial;
                    }
                    const QByteArray again = save(*back);
                    auto third = partial ? loadPartially(again) : readXmlText(again);
                    EXPECT_EQ(save(*third), again) << what << " partial " << partial;
                }
            }
        }
    }
}

TEST(XmlWrite, AnEmptyDocumentIsThePrologueAlone)
{
    TpgnXMLDocument doc;
    EXPECT_EQ(save(doc), kProlog);
    for (int round = 0; round < 3; ++round) {
        auto back = readXmlText(save(doc));
        EXPECT_EQ(back->Root()->Name(), QString());
        EXPECT_EQ(save(*back), kProlog);
    }
}

TEST(XmlWrite, NamesAreEightBit)
{
    TpgnXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("\u00e9\u20ac"));
    EXPECT_EQ(save(doc), kProlog + "<\xe9\x80/>");
    auto back = readXmlText(save(doc));
    EXPECT_EQ(back->Root()->Name(), QStringLiteral("\u00e9\u20ac"));
}

// ---- reading ---------------------------------------------------------------------------------

TEST(XmlRead, RoundTripKeepsTextRaw)
{
    TpgnXMLDocument doc;
    buildSample(doc);
    const QByteArray out = save(doc);
    auto back = readXmlText(out);
    // The mark is taken off on reading; a full load keeps the children in memory.
    EXPECT_EQ(shape(back->Root()),
              QStringLiteral("TpgnReport[Name=\"R\u00e9\"](page[a=\"1\"](b),p(c[t=\"x&#10;y\"]),e)"));
    EXPECT_EQ(back->Root()->Items(1)->Items(0)->GetProp(QStringLiteral("t")), QStringLiteral("x\ny"));
    EXPECT_FALSE(back->OldVersion());
}

TEST(XmlRead, CommentsAndStrayTextAreSkipped)
{
    const QByteArray plain = kProlog + "<a x=\"1\"><b/><c y=\"2\"></c></a>";
    const QByteArray noisy = "<!-- before --> junk\r\n" + kProlog +
                             "\r\n<!-- a > b <c> -- -->text<a x=\"1\">more<!----><b/>\n"
                             "<!--x---> still a comment --><c y=\"2\"></c></a><!-- end";
    EXPECT_EQ(shape(readXmlText(noisy)->Root()), shape(readXmlText(plain)->Root()));
    // Three dashes before '>' do not close a comment: the element inside stays in it.
    EXPECT_EQ(shape(readXmlText(kProlog + "<a><!-- x ---><b/> --><c/></a>")->Root()), QStringLiteral("a(c)"));
}

TEST(XmlRead, EmptyElementsAndEndTags)
{
    EXPECT_EQ(shape(readXmlText(kProlog + "<r><a/><b x=\"1\"/><c></c><d x=\"2\"></D></r>")->Root()),
              QStringLiteral("r(a,b[x=\"1\"],c,d[x=\"2\"])"));
    expectInvalid(kProlog + "<r><a></b></r>");
    expectInvalid(kProlog + "<r><a></a></x>");
}

TEST(XmlRead, MalformedFilesAreRejected)
{
    expectInvalid("");
    expectInvalid("<a/>");
    expectInvalid("<?xm version=\"1.0\"?><a/>");
    expectInvalid(kProlog + "<r><b x=\"1");         // cut off inside a tag
    expectInvalid(kProlog + "<r><b x=\"<\"/></r>"); // '<' inside a tag
    expectInvalid(kProlog.left(20));
}

TEST(XmlRead, FileCutOffBetweenElementsLoads)
{
    auto doc = readXmlText(kProlog + "<r><a><b x=\"1\"/><c>  ");
    EXPECT_EQ(shape(doc->Root()), QStringLiteral("r(a(b[x=\"1\"],c))"));
    EXPECT_FALSE(doc->Complete());
    auto comment = readXmlText(kProlog + "<r><a/><!-- open comment");
    EXPECT_EQ(shape(comment->Root()), QStringLiteral("r(a)"));
    EXPECT_FALSE(comment->Complete());
}

TEST(XmlRead, DocumentTellsWhetherItsRootClosed)
{
    // Whole files are complete; a file that ends inside an element, a swapped one included, is not,
    // nor one without a root element (cut right after its prologue).
    const struct
    {
        QByteArray File;
        bool Complete;
        bool HasRoot;
    } cases[] = {
        {kProlog + "<r><a/></r>", true, true},
        {kProlog + "<r/>", true, true},
        {kProlog + "<r><a/></r>  <!-- trailing -->", true, true},
        {kProlog + "<r><a/>", false, true},
        {kProlog + "<r><p ld=\"0\"><c/>", false, true},
        {kProlog + "<r><p ld=\"0\"><c/></p>", false, true},
        {kProlog, false, false},
        {kProlog + "\n", false, false},
        {kProlog + "<!-- a comment -->", false, false},
        {kProlog + "<!-- an open comment", false, false},
        {kProlog + "</r>", false, false},
    };
    for (const auto& c : cases) {
        for (bool partial : {false, true}) {
            auto doc = partial ? loadPartially(c.File) : readXmlText(c.File);
            EXPECT_EQ(doc->Complete(), c.Complete) << c.File.constData() << " partial " << partial;
            EXPECT_EQ(doc->HasRootElement(), c.HasRoot) << c.File.constData() << " partial " << partial;
            // A swap carries what was read, whether the document was whole included.
            TpgnXMLDocument other;
            other.Swap(*doc);
            EXPECT_EQ(other.Complete(), c.Complete) << c.File.constData() << " partial " << partial;
            EXPECT_EQ(other.HasRootElement(), c.HasRoot) << c.File.constData() << " partial " << partial;
            EXPECT_TRUE(doc->Complete());
            EXPECT_TRUE(doc->HasRootElement());
            other.Swap(*doc);
            doc->Clear();
            EXPECT_TRUE(doc->Complete());
            EXPECT_TRUE(doc->HasRootElement());
        }
    }
}

TEST(XmlRead, OldPrologueReadsEightBitText)
{
    auto old = readXmlText("<?xml version=\"1.0\"?><a t=\"\xe9\x80\"/>");
    EXPECT_TRUE(old->OldVersion());
    EXPECT_EQ(old->Root()->GetProp(QStringLiteral("t")), QStringLiteral("\u00e9\u20ac"));

    auto utf8 = readXmlText("<?xml version=\"1.0\" standalone=\"no\"?><a t=\"\xc3\xa9\xe2\x82\xac\"/>");
    EXPECT_FALSE(utf8->OldVersion());
    EXPECT_EQ(utf8->Root()->GetProp(QStringLiteral("t")), QStringLiteral("\u00e9\u20ac"));
}

TEST(XmlItem, AttributesOutsideAsciiMatchAsCharacters)
{
    // Names compare letter by letter ignoring case also beyond ASCII, and a word that is not ASCII
    // where an attribute could start does not hide the attributes after it.
    struct Case
    {
        const char* Text;
        const char* Name;
        const char* Value; // null: absent
    };
    const Case cases[] = {
        {"Gr\xc3\xb6\xc3\x9f" "e=\"3\" b=\"\xc3\xa4\"", "GR\xc3\x96\xc3\x9f" "E", "3"},
        {"Gr\xc3\xb6\xc3\x9f" "e=\"3\" b=\"\xc3\xa4\"", "B", "\xc3\xa4"},
        {"t=\"x \xc3\x9cnter\" u=\"1\"", "u", "1"},
        {"t=\"x \xc3\x9cnter\" u=\"1\"", "\xc3\xbcnter", nullptr},
        {"t=\"x \xc3\x9cnter=\"2\" u=\"1\"", "\xc3\xbcnter", "2"},
        {"\xc3\xa4=\"1\" a=\"2\"", "A", "2"},
        {"a=\"\xf0\x9f\x98\x80\"", "a", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        TpgnXMLItem item;
        item.SetText(QString::fromUtf8(c.Text));
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(item.PropExists(name), c.Value != nullptr) << c.Text << " / " << c.Name;
        EXPECT_EQ(item.GetProp(name), c.Value ? QString::fromUtf8(c.Value) : QString()) << c.Text << " / " << c.Name;
    }

    TpgnXMLItem item;
    item.SetText(QString::fromUtf8("t=\"\xc3\xa4 \xc3\xb6\" Gr\xc3\xb6\xc3\x9f" "e=\"3\" z=\"9\""));
    item.SetProp(QString::fromUtf8("GR\xc3\x96\xc3\x9f" "E"), QString::fromUtf8("\xc3\xbc<"));
    EXPECT_EQ(item.Text(), QString::fromUtf8("t=\"\xc3\xa4 \xc3\xb6\" GR\xc3\x96\xc3\x9f" "E=\"\xc3\xbc&#60;\" z=\"9\""));
    item.SetProp(QStringLiteral("z"), QStringLiteral("8"));
    item.DeleteProp(QStringLiteral("T"));
    EXPECT_EQ(item.Text(), QString::fromUtf8("GR\xc3\x96\xc3\x9f" "E=\"\xc3\xbc&#60;\" z=\"8\""));
    item.DeleteProp(QString::fromUtf8("gr\xc3\xb6\xc3\x9f" "e"));
    EXPECT_EQ(item.Text(), QStringLiteral("z=\"8\""));
}

TEST(XmlRead, AttributeTextsReadAsTheirUtf8)
{
    // Malformed bytes read as U+FFFD; everything else, a leading byte order mark too, is kept and
    // saved as it was read.
    const struct
    {
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {"a=\"M\xc3\xbcller\"", QStringLiteral("a=\"M\u00fcller\"")},
        {"a=\"\xf0\x9f\x98\x80 \xe2\x82\xac\"", QStringLiteral("a=\"\U0001F600 \u20ac\"")},
        {"a=\"\xff\" b=\"\xc3\"", QStringLiteral("a=\"\ufffd\" b=\"\ufffd\"")},
        {"a=\"\xed\xa0\x80\"", QStringLiteral("a=\"\ufffd\ufffd\ufffd\"")}, // an encoded surrogate
        {"a=\"\xc0\x80\"", QStringLiteral("a=\"\ufffd\ufffd\"")},             // an overlong form
        {"\xef\xbb\xbf" "a=\"1\"", QStringLiteral("\ufeffa=\"1\"")},
        {"\xef\xbb\xbf\xff", QStringLiteral("\ufeff\ufffd")},
    };
    for (const auto& c : cases) {
        for (const bool marked : {false, true}) {
            const QByteArray file = kProlog + "<r><i " + c.Bytes + (marked ? " ld=\"0\"></i>" : "/>") + "</r>";
            auto doc = readXmlText(file);
            ASSERT_EQ(doc->Root()->Count(), 1);
            EXPECT_EQ(doc->Root()->Items(0)->Text(), c.Text) << c.Bytes.toHex().toStdString();
            const QByteArray saved = save(*doc);
            EXPECT_TRUE(saved.contains("<i " + c.Text.toUtf8() + (marked ? " ld=\"0\">" : "/>")))
                << saved.toStdString();
            EXPECT_EQ(readXmlText(saved)->Root()->Items(0)->Text(), c.Text) << c.Bytes.toHex().toStdString();
            auto partial = loadPartially(file);
            EXPECT_EQ(partial->Root()->Items(0)->Text(), c.Text) << c.Bytes.toHex().toStdString();
            partial->LoadItem(partial->Root()->Items(0));
            EXPECT_EQ(partial->Root()->Items(0)->Text(), c.Text) << c.Bytes.toHex().toStdString();
        }
    }
}

// ---- items read into blocks ------------------------------------------------------------------

namespace {

// A file big enough that its items are read into blocks: pages of lines with attributes.
QByteArray bigFile(int Pages)
{
    QByteArray s = kProlog + "<pages>";
    for (int p = 0; p < Pages; ++p) {
        s += "<page n=\"" + QByteArray::number(p) + "\" ld=\"0\">";
        for (int i = 0; i < 100; ++i)
            s += "<m l=\"" + QByteArray::number(i) + "\" u=\"Line " + QByteArray::number(i) + " \xc3\xa4\"/>";
        s += "</page>";
    }
    return s + "</pages>";
}

// The swap index as a writer puts it after the root element.
QByteArray swapIndex(const std::vector<std::pair<qsizetype, qsizetype>>& Spans, qsizetype Self)
{
    QByteArray text = "<!--swapindex";
    qsizetype previousEnd = 0;
    for (const auto& [start, end] : Spans) {
        text += ' ' + QByteArray::number(start - previousEnd) + ',' + QByteArray::number(end - start);
        previousEnd = end;
    }
    return text + " @" + QByteArray::number(Self) + "-->";
}

} // namespace

TEST(XmlBlocks, ABlockGoesWithTheLastItemInIt)
{
    const size_t before = pgnXMLBlockMemory();
    auto doc = readXmlText(bigFile(200));
    EXPECT_GT(pgnXMLBlockMemory(), before);

    // An item of the last page moves to a tree of its own and is edited there; the document goes.
    TpgnXMLItem* page = doc->Root()->Items(199);
    TpgnXMLItem* moved = page->Items(50);
    TpgnXMLItem other;
    other.AddItem(moved);
    EXPECT_EQ(page->Count(), 99);
    EXPECT_EQ(page->Items(50)->GetProp(QStringLiteral("l")), QStringLiteral("51"));
    for (int i = 0; i < 3; ++i)
        moved->Add(QStringLiteral("c%1").arg(i));
    moved->InsertItem(0, page->Items(0));
    moved->SetProp(QStringLiteral("l"), QStringLiteral("x"));
    doc.reset();
    EXPECT_GT(pgnXMLBlockMemory(), before);
    EXPECT_EQ(shape(&other),
              QString::fromUtf8("(m[l=\"x\" u=\"Line 50 \xc3\xa4\"](m[l=\"0\" u=\"Line 0 \xc3\xa4\"],c0,c1,c2))"));
    other.Clear();
    EXPECT_EQ(pgnXMLBlockMemory(), before);
}

TEST(XmlBlocks, PagesLeftInTheStreamKeepTheirOffsetsInBlocksAndGiveThemBack)
{
    // Enough pages that the later ones, and their offsets, are made in blocks; past 16 MB a
    // partial load makes them in blocks from the first one, and reads a swap index there too,
    // which goes back whether it holds or not.
    enum Index { None, Sound, Wrong };
    const struct
    {
        int Pages;
        Index WithIndex;
    } cases[] = {{3000, None}, {6500, None}, {6500, Sound}, {6500, Wrong}};
    for (const auto& c : cases) {
        const int pages = c.Pages;
        const QByteArray data = bigFile(pages);
        QByteArray file = data;
        if (c.WithIndex != None) {
            std::vector<std::pair<qsizetype, qsizetype>> spans;
            for (qsizetype at = data.indexOf("<page "); at >= 0; at = data.indexOf("<page ", at + 1))
                spans.emplace_back(at, data.indexOf("</page>", at) + 7);
            file += swapIndex(spans, data.size() + (c.WithIndex == Wrong ? 1 : 0));
        }
        const size_t before = pgnXMLBlockMemory();
        auto doc = loadPartially(file);
        EXPECT_GT(pgnXMLBlockMemory(), before);
        ASSERT_EQ(doc->Root()->Count(), pages);
        qsizetype at = 0;
        for (int p = 0; p < pages; ++p) {
            at = data.indexOf("<page ", at + 1);
            ASSERT_FALSE(doc->Root()->Items(p)->Loaded()) << p;
            ASSERT_EQ(doc->Root()->Items(p)->Offset(), at) << p;
        }

        // The last page moves to a tree of its own and the document goes: the page keeps its
        // offset and data, and its block goes with it.
        TpgnXMLItem* last = doc->Root()->Items(pages - 1);
        TpgnXMLItem other;
        other.AddItem(last);
        last->SetData(&other);
        doc.reset();
        EXPECT_GT(pgnXMLBlockMemory(), before);
        EXPECT_EQ(last->Offset(), at);
        EXPECT_EQ(last->Data(), &other);
        other.Clear();
        EXPECT_EQ(pgnXMLBlockMemory(), before) << pages << ' ' << c.WithIndex;
    }
}

TEST(XmlBlocks, ItemsFromBlocksAndFromTheHeapBehaveAlike)
{
    // The same edits on a document read into blocks and on one built item by item.
    auto read = readXmlText(bigFile(40));
    TpgnXMLDocument built;
    built.Root()->SetName(QStringLiteral("pages"));
    for (int p = 0; p < 40; ++p) {
        TpgnXMLItem* page = built.Root()->Add(QStringLiteral("page"));
        page->SetText(QStringLiteral("n=\"%1\"").arg(p));
        page->SetUnloadable(true);
        for (int i = 0; i < 100; ++i)
            page->Add(QStringLiteral("m"))->SetText(QString::fromUtf8("l=\"%1\" u=\"Line %1 \xc3\xa4\"").arg(i));
    }
    ASSERT_EQ(shape(read->Root()), shape(built.Root()));
    ASSERT_EQ(save(*read), save(built));
    for (TpgnXMLDocument* doc : {read.get(), &built}) {
        TpgnXMLItem* root = doc->Root();
        delete root->Items(3)->Items(10);
        root->Items(4)->InsertItem(1, root->Items(5)->Items(99));
        root->Items(6)->Items(5)->AddItem(root->Items(6)->Items(7));
        root->Items(7)->Items(0)->SetProp(QStringLiteral("U"), QStringLiteral("\u00fc"));
        root->Items(7)->Items(1)->DeleteProp(QStringLiteral("l"));
        for (int i = 0; i < 20; ++i)
            root->Items(8)->Items(2)->Add(QStringLiteral("k"));
        delete root->Items(9);
        root->Items(11)->Items(0)->SetName(QStringLiteral("n"));
        root->Items(11)->Items(1)->SetName(root->Items(11)->Items(2)->Name() + u'2');
        root->Items(11)->Items(2)->SetName(QString());
        doc->UnloadItem(root->Items(10));
    }
    EXPECT_EQ(swapShape(read->Root()), swapShape(built.Root()));
    EXPECT_EQ(save(*read), save(built));
}

TEST(XmlRead, NestingLimit)
{
    auto nested = [](int depth) {
        QByteArray s = kProlog;
        for (int i = 0; i < depth; ++i)
            s += "<d>";
        for (int i = 0; i < depth; ++i)
            s += "</d>";
        return s;
    };
    auto doc = readXmlText(nested(TpgnXMLReader::MaxDepth));
    int depth = 1;
    for (const TpgnXMLItem* item = doc->Root(); item->Count() > 0; item = item->Items(0))
        ++depth;
    EXPECT_EQ(depth, TpgnXMLReader::MaxDepth);
    expectInvalid(nested(TpgnXMLReader::MaxDepth + 1));
    expectInvalid(nested(1000000));
    // An empty element one level too deep counts as well.
    QByteArray s = kProlog;
    for (int i = 0; i < TpgnXMLReader::MaxDepth; ++i)
        s += "<d>";
    expectInvalid(s + "<e/>");
}

TEST(XmlRead, TagsAndCommentsAcrossBufferBoundaries)
{
    // The reader takes the stream in blocks; every piece of syntax must survive being split.
    const qsizetype block = 64 * 1024;
    for (qsizetype shift = 0; shift < 12; ++shift) {
        QByteArray s = kProlog + "<r>";
        s += QByteArray(block - s.size() - 6 + shift, ' ');
        s += "<!-- <x/> --><a x=\"1\"/><b y=\"" + QByteArray(3000, 'v') + "\"></b></r>";
        EXPECT_EQ(shape(readXmlText(s)->Root()),
                  QStringLiteral("r(a[x=\"1\"],b[y=\"") + QString(3000, u'v') + QStringLiteral("\"])"))
            << shift;
    }
    QByteArray bad = kProlog + "<r>";
    bad += QByteArray(block - bad.size() - 2, ' ');
    expectInvalid(bad + "<a x=\"" + QByteArray(100000, 'v') + "<\"/></r>");
}

TEST(XmlRead, BigDocumentRoundTripsByteForByte)
{
    TpgnXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("pages"));
    for (int p = 0; p < 50; ++p) {
        TpgnXMLItem* page = doc.Root()->Add(QStringLiteral("page"));
        page->SetProp(QStringLiteral("n"), QString::number(p));
        for (int i = 0; i < 200; ++i) {
            TpgnXMLItem* m = page->Add(QStringLiteral("TpgnMemoView"));
            m->SetProp(QStringLiteral("l"), QString::number(i * 1.25));
            m->SetProp(QStringLiteral("Text"), QStringLiteral("Line <%1> & \"\u00fc\"\r\n").arg(i));
        }
    }
    for (bool indent : {false, true}) {
        doc.SetAutoIndent(indent);
        const QByteArray out = save(doc);
        auto back = readXmlText(out);
        back->SetAutoIndent(indent);
        EXPECT_EQ(save(*back), out);
    }
}

TEST(XmlRead, DamagedFilesLoadOrFailCleanly)
{
    // Every damaged copy either loads or raises the format error; nothing else may happen.
    const QByteArray good = kProlog + "<r a=\"1 &#60; 2\"><!-- c --><p ld=\"0\"><m t=\"&amp;&#x1F600;\"/></p>"
                                      "<q><m/></q></r>";
    const char pieces[] = "<>/!-\" &#;x ld=\"0\"";
    quint32 seed = 12345;
    auto random = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = good;
        for (int k = 0, edits = 1 + static_cast<int>(random(4)); k < edits; ++k) {
            const auto at = static_cast<qsizetype>(random(static_cast<quint32>(data.size())));
            switch (random(3)) {
            case 0: data[at] = pieces[random(sizeof pieces - 1)]; break;
            case 1: data.remove(at, 1 + static_cast<qsizetype>(random(8))); break;
            default: data.insert(at, pieces[random(sizeof pieces - 1)]);
            }
        }
        for (bool partial : {false, true}) {
            try {
                auto doc = partial ? loadPartially(data) : readXmlText(data);
                save(*doc);
            } catch (const TpgnInvalidXMLException&) {
            } catch (const rtl::EConvertError&) {
            }
        }
    }
}

TEST(XmlRead, DamagedFilesThatLoadSaveIntoFilesThatLoadTheSame)
{
    // Blanks, slashes and marks in every place: whatever loads saves into a file that loads as
    // the same tree, and saving that again gives the same bytes.
    const QByteArray good = kProlog + "<r a=\"1\"><p n=\"2\" ld=\"0\"><m t=\"x\"/><q><m/></q></p>"
                                      "<s ld=\"0\"></s><u v=\"3\"><w/></u></r>";
    const QByteArray pieces[] = {" ", "/", "//", " /", "/ ", "  ", "ld=\"0\"", " ld=\"0\"", " LD=\"0\"",
                                 "x", "<w>", "</w>", "<w/>", "\xe9", "-"};
    quint32 seed = 4711;
    auto random = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = good;
        for (int k = 0, edits = 1 + static_cast<int>(random(4)); k < edits; ++k) {
            const auto at = kProlog.size() + static_cast<qsizetype>(random(static_cast<quint32>(good.size() - kProlog.size())));
            const QByteArray& piece = pieces[random(std::size(pieces))];
            if (random(4) == 0)
                data.remove(std::min(at, data.size()), 1);
            else
                data.insert(std::min(at, data.size()), piece);
        }
        QString whole;
        for (bool partial : {false, true}) {
            std::unique_ptr<TpgnXMLDocument> doc;
            try {
                doc = partial ? loadPartially(data) : readXmlText(data);
            } catch (const TpgnInvalidXMLException&) {
                continue;
            }
            ++loaded;
            const QByteArray out = save(*doc);
            auto back = partial ? loadPartially(out) : readXmlText(out);
            ASSERT_EQ(swapShape(back->Root()), swapShape(doc->Root())) << data.toStdString();
            ASSERT_EQ(save(*back), out) << data.toStdString();
            // What a partial load saves loads whole as the file itself does.
            if (partial)
                ASSERT_EQ(shape(readXmlText(out)->Root()), whole) << data.toStdString();
            else
                whole = shape(doc->Root());
        }
    }
    EXPECT_GT(loaded, 1000);
}

TEST(XmlRead, ReaderLeavesStreamAfterLastByteConsumed)
{
    QBuffer buffer;
    buffer.setData(kProlog + "<a/>TRAILING");
    buffer.open(QIODevice::ReadOnly);
    TpgnXMLDocument doc;
    doc.LoadFromStream(buffer);
    EXPECT_EQ(buffer.pos(), kProlog.size() + 4);
}

// ---- partial loading and swapping --------------------------------------------------------------

TEST(XmlSwap, PartialLoadLeavesMarkedItemsInTheStream)
{
    // The mark stands last, or alone where an item has no other attributes; case does not matter.
    const QByteArray data = kProlog +
                            "<r><p n=\"1\" ld=\"0\"><c/><d><e/></d></p><q fold=\"0\" n=\"2\"><c/></q>"
                            "<t LD=\"0\"><c/></t><s ld=\"0\"/></r>";
    auto full = readXmlText(data);
    EXPECT_EQ(shape(full->Root()),
              QStringLiteral("r(p[n=\"1\"](c,d(e)),q[fold=\"0\" n=\"2\"](c),t(c),s[ld=\"0\"])"));
    // Read whole, marked items keep their children and stay swappable, so saving keeps the marks.
    EXPECT_TRUE(full->Root()->Items(0)->Unloadable());
    EXPECT_TRUE(full->Root()->Items(0)->Loaded());
    EXPECT_FALSE(full->Root()->Items(1)->Unloadable());
    EXPECT_TRUE(full->Root()->Items(2)->Unloadable());
    EXPECT_FALSE(full->Root()->Items(3)->Unloadable());

    auto doc = loadPartially(data);
    TpgnXMLItem* p = doc->Root()->Items(0);
    EXPECT_EQ(shape(doc->Root()), QStringLiteral("r(p[n=\"1\"],q[fold=\"0\" n=\"2\"](c),t,s[ld=\"0\"])"));
    EXPECT_TRUE(doc->Root()->Items(2)->Unloadable());
    EXPECT_FALSE(doc->Root()->Items(3)->Unloadable());
    EXPECT_TRUE(p->Unloadable());
    EXPECT_FALSE(p->Loaded());
    EXPECT_EQ(p->Offset(), kProlog.size() + 3);

    p->SetProp(QStringLiteral("n"), QStringLiteral("changed"));
    doc->LoadItem(p);
    EXPECT_TRUE(p->Loaded());
    EXPECT_EQ(shape(p), QStringLiteral("p[n=\"changed\"](c,d(e))"));
}

TEST(XmlSwap, SubtreesLeftInTheStreamAreCheckedAsStrictlyAsReadOnes)
{
    // A partial load checks the element it leaves in the stream in place: it must accept and
    // reject what a whole load does, and where a body lies across the reader's 64 KiB blocks too.
    const QByteArray bodies[] = {
        "<a x=\"1\"/><b><c/></b>",  "<a></b>",         "<A></a >",     "<a/ x><b/></b>",
        "<!-- <x> --><a/>",         "<!-- </p> -->",   "<a x=\"<\"/>", "<>",
        "< a></ a>",                "<\xe9></\xc9>",   "<\xe9></e>",   "<a x=\"1\" />",
        "<a x=\"1\" / ><b></b >",   "</p><q>",         "<a>",          "<a\t/>",
        "<ab></a>",                 "<a></ab>",        "<Ab></aB>",    "<ab></ac>",
    };
    const qsizetype block = 64 * 1024;
    for (const QByteArray& body : bodies) {
        for (qsizetype shift = 0; shift <= body.size() + 1; ++shift) {
            QByteArray data = kProlog + "<r><p ld=\"0\"><f t=\"";
            data += QByteArray(block - data.size() - 3 - shift, 'v') + "\"/>";
            data += body + "</p><q/></r>";
            bool wholeFails = false, partFails = false;
            std::unique_ptr<TpgnXMLDocument> whole, part;
            try {
                whole = readXmlText(data);
            } catch (const TpgnInvalidXMLException&) {
                wholeFails = true;
            }
            try {
                part = loadPartially(data);
            } catch (const TpgnInvalidXMLException&) {
                partFails = true;
            }
            ASSERT_EQ(partFails, wholeFails) << body.toStdString() << " shift " << shift;
            if (wholeFails)
                continue;
            EXPECT_EQ(part->Complete(), whole->Complete()) << body.toStdString() << " shift " << shift;
            part->LoadItem(part->Root()->Items(0));
            EXPECT_EQ(swapShape(part->Root()), swapShape(whole->Root())) << body.toStdString() << " shift " << shift;
        }
    }
}

TEST(XmlSwap, ItemsSwappedInAnOldFileReadBackAsEightBit)
{
    auto doc = loadPartially("<?xml version=\"1.0\"?><r><p ld=\"0\"><c t=\"\xe9\"/></p></r>");
    TpgnXMLItem* p = doc->Root()->Items(0);
    EXPECT_FALSE(p->Loaded());
    // Saved in the current form: the swapped item is fetched as 8-bit text and written as UTF-8.
    EXPECT_EQ(save(*doc), kProlog + "<r><p ld=\"0\"><c t=\"\xc3\xa9\"/></p></r>");
    doc->LoadItem(p);
    EXPECT_EQ(p->Items(0)->GetProp(QStringLiteral("t")), QStringLiteral("\u00e9"));
}

TEST(XmlSwap, UnloadLoadAndSaveWhileSwapped)
{
    TpgnXMLDocument doc;
    doc.Root()->SetName(QStringLiteral("pages"));
    std::vector<TpgnXMLItem*> pages;
    for (int p = 0; p < 3; ++p) {
        TpgnXMLItem* page = doc.Root()->Add(QStringLiteral("page"));
        page->SetProp(QStringLiteral("n"), QString::number(p));
        page->SetUnloadable(true);
        for (int i = 0; i <= p; ++i)
            page->Add(QStringLiteral("m"))
                ->SetProp(QStringLiteral("v"), QStringLiteral("%1.%2 \u00e9").arg(p).arg(i));
        pages.push_back(page);
    }
    const QByteArray before = save(doc);
    for (TpgnXMLItem* page : pages)
        doc.UnloadItem(page);
    const QString tempFile = doc.TempFile();
    EXPECT_TRUE(QFile::exists(tempFile));
    for (TpgnXMLItem* page : pages) {
        EXPECT_FALSE(page->Loaded());
        EXPECT_EQ(page->Count(), 0);
    }
    // Saving writes every swapped item whole and leaves it swapped.
    EXPECT_EQ(save(doc), before);
    for (TpgnXMLItem* page : pages)
        EXPECT_FALSE(page->Loaded());

    pages[1]->SetProp(QStringLiteral("n"), QStringLiteral("one"));
    for (int i : {2, 0, 1})
        doc.LoadItem(pages[static_cast<size_t>(i)]);
    EXPECT_EQ(shape(pages[0]), QStringLiteral("page[n=\"0\"](m[v=\"0.0 \u00e9\"])"));
    EXPECT_EQ(shape(pages[1]), QStringLiteral("page[n=\"one\"](m[v=\"1.0 \u00e9\"],m[v=\"1.1 \u00e9\"])"));
    EXPECT_EQ(shape(pages[2]),
              QStringLiteral("page[n=\"2\"](m[v=\"2.0 \u00e9\"],m[v=\"2.1 \u00e9\"],m[v=\"2.2 \u00e9\"])"));

    // Unloading again appends; the item keeps working.
    doc.UnloadItem(pages[1]);
    doc.LoadItem(pages[1]);
    EXPECT_EQ(pages[1]->Count(), 2);

    doc.Clear();
    EXPECT_FALSE(QFile::exists(tempFile));
    EXPECT_TRUE(doc.TempFile().isEmpty());
}

TEST(XmlSwap, UnloadAfterPartialLoadKeepsSourceItems)
{
    auto doc = loadPartially(kProlog + "<r><p ld=\"0\"><c/></p><q/></r>");
    TpgnXMLItem* q = doc->Root()->Items(1);
    q->SetUnloadable(true);
    q->Add(QStringLiteral("x"));
    doc->UnloadItem(q);
    TpgnXMLItem* p = doc->Root()->Items(0);
    EXPECT_TRUE(p->Loaded());
    EXPECT_EQ(shape(p), QStringLiteral("p(c)"));
    doc->LoadItem(q);
    EXPECT_EQ(shape(q), QStringLiteral("q(x)"));
}

// ---- the swap index ----------------------------------------------------------------------------

namespace {

// Where each "<p ld=\"0\">" element of Data begins and ends (the fixtures do not nest them).
std::vector<std::pair<qsizetype, qsizetype>> swappedSpans(const QByteArray& Data)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (qsizetype at = Data.indexOf("<p ld=\"0\">"); at >= 0; at = Data.indexOf("<p ld=\"0\">", at + 1))
        spans.emplace_back(at, Data.indexOf("</p>", at) + 4);
    return spans;
}


// Reads every element a partial load left in the stream.
void readAll(TpgnXMLDocument& Doc)
{
    std::vector<TpgnXMLItem*> pending{Doc.Root()};
    while (!pending.empty()) {
        TpgnXMLItem* item = pending.back();
        pending.pop_back();
        Doc.LoadItem(item);
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(item->Items(i));
    }
}

bool loadsPartially(const QByteArray& Data, std::unique_ptr<TpgnXMLDocument>& Doc)
{
    try {
        Doc = loadPartially(Data);
        return true;
    } catch (const TpgnInvalidXMLException&) {
        return false;
    }
}

} // namespace

TEST(XmlSwapIndex, SavedAfterTheRootListingTheOutermostSwappedElements)
{
    TpgnXMLDocument doc;
    doc.SetWriteSwapIndex(true);
    TpgnXMLItem* root = doc.Root();
    root->SetName(QStringLiteral("r"));
    TpgnXMLItem* first = root->Add(QStringLiteral("p"));
    first->SetUnloadable(true);
    first->Add(QStringLiteral("c"));
    root->Add(QStringLiteral("q"));
    TpgnXMLItem* second = root->Add(QStringLiteral("p"));
    second->SetUnloadable(true);
    second->Add(QStringLiteral("p"))->SetUnloadable(true); // inside a listed one: not listed
    const QByteArray expected =
        kProlog + "<r><p ld=\"0\"><c/></p><q/><p ld=\"0\"><p ld=\"0\"></p></p></r><!--swapindex 57,18 4,28 @111-->";
    EXPECT_EQ(save(doc), expected);

    // The whole reader ignores the comment; a partial load saves the same bytes again.
    EXPECT_EQ(swapShape(readXmlText(expected)->Root()), QStringLiteral("r(p*(c),q,p*(p*))"));
    auto partial = loadPartially(expected);
    partial->SetWriteSwapIndex(true);
    EXPECT_EQ(swapShape(partial->Root()), QStringLiteral("r(p*~,q,p*~)"));
    EXPECT_EQ(save(*partial), expected);

    // Without swapped elements, or without the setting, nothing is added.
    second->SetUnloadable(false);
    second->Items(0)->SetUnloadable(false);
    first->SetUnloadable(false);
    EXPECT_FALSE(save(doc).contains("<!--"));
    doc.SetWriteSwapIndex(false);
    first->SetUnloadable(true);
    EXPECT_FALSE(save(doc).contains("<!--"));
}

TEST(XmlSwapIndex, PartialLoadStepsOverListedElementsUnread)
{
    // The second element is broken inside: checked tag by tag the file is rejected, stepped over
    // by the index it opens, and the element raises only when it is read.
    const QByteArray xml = kProlog + "<r><p ld=\"0\"><c/></p><q/><p ld=\"0\"><d></p></r>";
    EXPECT_THROW(loadPartially(xml), TpgnInvalidXMLException);
    auto doc = loadPartially(xml + swapIndex(swappedSpans(xml), xml.size()));
    EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(p*~,q,p*~)"));
    doc->LoadItem(doc->Root()->Items(0));
    EXPECT_EQ(shape(doc->Root()->Items(0)), QStringLiteral("p(c)"));
    EXPECT_THROW(doc->LoadItem(doc->Root()->Items(2)), TpgnInvalidXMLException);
    EXPECT_FALSE(doc->Root()->Items(2)->Loaded());
}

TEST(XmlSwapIndex, ChildrenOfTheRootLeftUnreadAreListedAndSteppedOverToo)
{
    auto withNames = [](const QByteArray& data) {
        auto doc = std::make_unique<TpgnXMLDocument>();
        doc->SetLeftUnread({QStringLiteral("l")});
        doc->SetWriteSwapIndex(true);
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(data);
        buffer->open(QIODevice::ReadOnly);
        doc->LoadFromStream(std::move(buffer), true);
        return doc;
    };
    // Listed in the file's order; a marked element inside one is not listed on its own, and an
    // element of that name deeper down, or without an end tag, is not listed at all.
    const QByteArray body = kProlog + "<r><p ld=\"0\"><c/></p><l><e ld=\"0\"><f/></e></l><q><l><g/></l></q><l/></r>";
    const qsizetype list = body.indexOf("<l>");
    const QByteArray expected =
        body + swapIndex({{body.indexOf("<p"), list}, {list, body.indexOf("<q>")}}, body.size());
    auto doc = withNames(body);
    EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(p*~,l*~,q(l(g)),l)"));
    EXPECT_EQ(save(*doc), expected);

    // With the index, a left element broken inside opens the file and raises only when read;
    // a file of older writers, which lists only marked elements, still opens by checking it.
    const QByteArray broken = kProlog + "<r><p ld=\"0\"><c/></p><l><e><f></e></l></r>";
    EXPECT_THROW(withNames(broken), TpgnInvalidXMLException);
    const qsizetype at = broken.indexOf("<l>");
    auto opened = withNames(broken + swapIndex({{broken.indexOf("<p"), at}, {at, broken.indexOf("</r>")}}, broken.size()));
    EXPECT_EQ(swapShape(opened->Root()), QStringLiteral("r(p*~,l*~)"));
    EXPECT_THROW(opened->LoadItem(opened->Root()->Items(1)), TpgnInvalidXMLException);
    auto old = withNames(body + swapIndex(swappedSpans(body), body.size()));
    EXPECT_EQ(swapShape(old->Root()), QStringLiteral("r(p*~,l*~,q(l(g)),l)"));
    old->LoadItem(old->Root()->Items(1));
    EXPECT_EQ(shape(old->Root()->Items(1)), QStringLiteral("l(e(f))"));
}

TEST(XmlSwapIndex, ElementsLongerThanTheReadBufferAreSteppedOverByTheirNames)
{
    // Each element is broken inside and longer than the reader's buffer, so only the index opens
    // the file, and each end tag is looked for after the buffer was filled from elsewhere.
    QByteArray xml = kProlog + "<r>";
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (const char* name : {"page0", "sheet", "page0"}) {
        const qsizetype start = xml.size();
        xml += QByteArray("<") + name + " ld=\"0\"><c x=\"" + QByteArray(70000, name[1]) + "\"/><d></" + name + ">";
        spans.emplace_back(start, xml.size());
    }
    xml += "</r>";
    EXPECT_THROW(loadPartially(xml), TpgnInvalidXMLException);
    auto doc = loadPartially(xml + swapIndex(spans, xml.size()));
    EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(page0*~,sheet*~,page0*~)"));
}

namespace {

// A read-only stream over Data that counts the bytes it gives, random-access or sequential.
class CountingStream : public QIODevice
{
public:
    CountingStream(const QByteArray& Data, bool Sequential) : FData(Data), FSequential(Sequential)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return FSequential; }
    qint64 size() const override { return FSequential ? 0 : FData.size(); }
    qint64 bytesAvailable() const override { return FData.size() - (FSequential ? FAt : pos()); }
    qint64 BytesRead = 0;

protected:
    qint64 readData(char* Data, qint64 Size) override
    {
        const qint64 at = FSequential ? FAt : pos();
        const qint64 got = std::max<qint64>(0, std::min(Size, FData.size() - at));
        std::memcpy(Data, FData.constData() + at, static_cast<size_t>(got));
        FAt = at + got;
        BytesRead += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    bool FSequential;
    qint64 FAt = 0;
};

} // namespace

TEST(XmlSwapIndex, StepsOverLongElementsWithoutReadingThemAndReadsNothingTwice)
{
    // Elements of 1 to 4 bytes around one of 100 KB, then many long ones, then many short ones:
    // a partial load by the index reads a small part of the long ones and nothing twice, and gives
    // what a load without the index gives, for a file and for a sequential device alike.
    QByteArray xml = kProlog + "<r>";
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    auto element = [&](const QByteArray& name, qsizetype size, char fill) {
        const qsizetype start = xml.size();
        xml += "<" + name + " ld=\"0\"><c x=\"" + QByteArray(size, fill) + "\"/></" + name + ">";
        spans.emplace_back(start, xml.size());
    };
    for (int i = 0; i < 3; ++i)
        element("p", i + 1, 'a');
    element("page1", 100000, 'b');
    for (int i = 0; i < 30; ++i)
        element(i % 2 ? "page0" : "page1", 90000 + i, 'c' + static_cast<char>(i % 20));
    for (int i = 0; i < 300; ++i)
        element("p", 300 + i % 7, 'x');
    xml += "</r>";
    const QByteArray index = swapIndex(spans, xml.size());
    const QByteArray file = xml + index;

    auto load = [](const QByteArray& data, bool sequential, qint64* bytesRead) {
        auto doc = std::make_unique<TpgnXMLDocument>();
        auto stream = std::make_unique<CountingStream>(data, sequential);
        CountingStream* counted = stream.get();
        doc->LoadFromStream(std::move(stream), true);
        *bytesRead = counted->BytesRead;
        doc->SetWriteSwapIndex(true);
        return doc;
    };
    qint64 plainBytes = 0, indexedBytes = 0, sequentialBytes = 0;
    std::unique_ptr<TpgnXMLDocument> plain, indexed, sequential;
    ASSERT_NO_THROW(plain = load(xml, false, &plainBytes));
    ASSERT_NO_THROW(indexed = load(file, false, &indexedBytes));
    ASSERT_NO_THROW(sequential = load(file, true, &sequentialBytes));
    EXPECT_LE(plainBytes, xml.size() + 32); // the whole file and its last bytes, looked at for an index
    EXPECT_EQ(sequentialBytes, file.size());
    const qint64 longBytes = spans[33].second - spans[3].first;
    const qint64 shortBytes = file.size() - longBytes;
    EXPECT_LT(indexedBytes, shortBytes + longBytes / 10);
    EXPECT_GT(indexedBytes, shortBytes - index.size()); // the short ones are read through
    const QString expected = swapShape(plain->Root());
    EXPECT_TRUE(swapShape(indexed->Root()) == expected);
    EXPECT_TRUE(swapShape(sequential->Root()) == expected);
    // Saved, the same elements, now with the runs of equal tags before the index.
    const QByteArray saved = save(*indexed);
    EXPECT_TRUE(saved == save(*plain));
    EXPECT_TRUE(saved.startsWith(xml) && saved.sliced(xml.size()).startsWith("<!--swapruns 3 2 1 1 "));

    // An index whose end of a long element lies, and one past the file's end, open the file as
    // without the index.
    for (const qsizetype end : {spans[10].second - 1, spans[10].second + 7, file.size() + 100}) {
        auto wrong = spans;
        wrong[10].second = end;
        if (end > wrong[11].first)
            wrong.erase(wrong.begin() + 11, wrong.end());
        qint64 bytes = 0;
        std::unique_ptr<TpgnXMLDocument> doc;
        ASSERT_NO_THROW(doc = load(xml + swapIndex(wrong, xml.size()), false, &bytes)) << end;
        EXPECT_TRUE(swapShape(doc->Root()) == expected) << end;
    }

    for (int i : {0, 3, 4, 33, 34, 333}) {
        plain->LoadItem(plain->Root()->Items(i));
        indexed->LoadItem(indexed->Root()->Items(i));
        EXPECT_TRUE(shape(indexed->Root()->Items(i)) == shape(plain->Root()->Items(i))) << i;
    }
}

TEST(XmlSwapIndex, RepeatedStartTagsGiveWhatReadingThemGives)
{
    // Siblings whose start tags repeat byte for byte, mixed with ones that differ a little, that
    // are kept, that are no siblings, or whose listed end is wrong: the partial load by the index
    // gives the tree a load without it gives, and each element reads back as its own.
    const QByteArray bodies[] = {
        "<r><p ld=\"0\"><c/></p><p ld=\"0\"><d/></p><p ld=\"0\"><e/></p></r>",
        "<r><p a=\"1\" ld=\"0\"><c/></p><p a=\"1\" ld=\"0\"><d/></p><p a=\"2\" ld=\"0\"><e/></p>"
        "<p a=\"1\" ld=\"0\"><f/></p></r>",
        "<r><p ld=\"0\"><c/></p><P ld=\"0\"><d/></P><p ld=\"0\"><e/></p><p  ld=\"0\"><f/></p></r>",
        "<r><p ld=\"0\"><c/></p><p><d/></p><p ld=\"0\"><e/></p><p ld=\"0\"/><p ld=\"0\"><f/></p></r>",
        "<r><s><p ld=\"0\"><c/></p></s><t><p ld=\"0\"><d/></p><p ld=\"0\"><e/></p></t></r>",
        "<r><p ld=\"0\"><c/></p> <p ld=\"0\"><d/></p><!-- x --><p ld=\"0\"><e/></p></r>",
        "<r>\r\n  <p ld=\"0\"><c/></p>\r\n  <p ld=\"0\"><d/></p>xy<p ld=\"0\"><e/></p>\r\n</r>",
        "<r><p ld=\"0\"><c/></p><p ld=\"0\"><d></p><p ld=\"0\"><e/></p></r>",
    };
    auto offsets = [](const TpgnXMLItem* root) {
        std::vector<qint64> at;
        for (int i = 0; i < root->Count(); ++i)
            at.push_back(root->Items(i)->Offset());
        return at;
    };
    for (const QByteArray& body : bodies) {
        const QByteArray xml = kProlog + body;
        // Where each marked element with an end tag begins and ends (the fixtures do not nest them).
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        for (qsizetype at = xml.indexOf('<'); at >= 0; at = xml.indexOf('<', at + 1)) {
            const qsizetype close = xml.indexOf('>', at);
            const QByteArray tag = xml.mid(at + 1, close - at - 1);
            if (tag.contains("ld=\"0\"") && !tag.endsWith('/')) {
                const QByteArray name = tag.left(tag.indexOf(' '));
                spans.emplace_back(at, xml.indexOf("</" + name + ">", at) + name.size() + 3);
            }
        }
        ASSERT_GE(spans.size(), 3u) << body.constData();
        // Each index: the true one, one with an end of the second element one byte short, one
        // that leaves the first element out.
        std::vector<QByteArray> indexes{swapIndex(spans, xml.size())};
        auto shortEnd = spans;
        --shortEnd[1].second;
        indexes.push_back(swapIndex(shortEnd, xml.size()));
        indexes.push_back(swapIndex({spans.begin() + 1, spans.end()}, xml.size()));
        std::unique_ptr<TpgnXMLDocument> plain;
        const bool sound = loadsPartially(xml, plain);
        for (size_t k = 0; k < indexes.size(); ++k) {
            std::unique_ptr<TpgnXMLDocument> doc;
            const bool opened = loadsPartially(xml + indexes[k], doc);
            if (!sound) {
                // Broken inside the second element: only the index with its true end opens it.
                EXPECT_EQ(opened, k != 1) << body.constData() << k;
                continue;
            }
            ASSERT_TRUE(opened) << body.constData() << k;
            EXPECT_EQ(swapShape(doc->Root()), swapShape(plain->Root())) << body.constData() << k;
            EXPECT_EQ(offsets(doc->Root()), offsets(plain->Root())) << body.constData() << k;
            readAll(*doc);
            readAll(*plain);
            EXPECT_EQ(swapShape(doc->Root()), swapShape(plain->Root())) << body.constData() << k;
            plain = nullptr;
            ASSERT_TRUE(loadsPartially(xml, plain));
        }
    }
}

namespace {

// Where each element of Data whose start tag begins "<p " or "<s " begins and ends (not nested).
std::vector<std::pair<qsizetype, qsizetype>> spansOfPAndS(const QByteArray& Data)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (qsizetype at = 0; (at = Data.indexOf('<', at)) >= 0; ++at)
        if (Data.sliced(at).startsWith("<p ") || Data.sliced(at).startsWith("<s "))
            spans.emplace_back(at, Data.indexOf("</", at) + 4);
    return spans;
}

QByteArray swapRuns(const QByteArray& Lengths, qsizetype Self)
{
    return "<!--swapruns " + Lengths + " @" + QByteArray::number(Self) + "-->";
}

// Body, then the runs comment (when Lengths is not empty), then the index.
QByteArray withRuns(const QByteArray& Body, const QByteArray& Lengths)
{
    const QByteArray runs = Lengths.isEmpty() ? QByteArray() : swapRuns(Lengths, Body.size());
    return Body + runs + swapIndex(spansOfPAndS(Body), Body.size() + runs.size());
}

} // namespace

TEST(XmlSwapIndex, RunsOfSiblingsWithEqualStartTagsAreSavedAndMadeUnread)
{
    TpgnXMLDocument doc;
    doc.SetWriteSwapIndex(true);
    TpgnXMLItem* root = doc.Root();
    root->SetName(QStringLiteral("r"));
    auto addSwapped = [&](const char* child, const QString& text) {
        TpgnXMLItem* item = root->Add(QStringLiteral("p"));
        item->SetText(text);
        item->SetUnloadable(true);
        item->Add(QString::fromLatin1(child));
    };
    addSwapped("a", {});
    addSwapped("b", {});
    addSwapped("c", {});
    root->Add(QStringLiteral("q"));
    addSwapped("d", {});
    addSwapped("e", QStringLiteral("x=\"1\""));
    addSwapped("f", {});
    addSwapped("g", {});
    const QByteArray body = kProlog +
                            "<r><p ld=\"0\"><a/></p><p ld=\"0\"><b/></p><p ld=\"0\"><c/></p><q/><p ld=\"0\"><d/></p>"
                            "<p x=\"1\" ld=\"0\"><e/></p><p ld=\"0\"><f/></p><p ld=\"0\"><g/></p></r>";
    const QByteArray expected = withRuns(body, "3 1 1 2");
    EXPECT_EQ(save(doc), expected);
    EXPECT_TRUE(expected.contains(QByteArray("</r><!--swapruns 3 1 1 2 @") + QByteArray::number(body.size()) + "--><!--swapindex"));

    // Read whole, the comments are skipped; read partially, every element stays in the file and
    // each reads as written; saved again, the same bytes.
    const QString whole = QStringLiteral("r(p*(a),p*(b),p*(c),q,p*(d),p*[x=\"1\"](e),p*(f),p*(g))");
    EXPECT_EQ(swapShape(readXmlText(expected)->Root()), whole);
    auto partial = loadPartially(expected);
    EXPECT_EQ(swapShape(partial->Root()), QStringLiteral("r(p*~,p*~,p*~,q,p*~,p*~[x=\"1\"],p*~,p*~)"));
    partial->SetWriteSwapIndex(true);
    EXPECT_EQ(save(*partial), expected);
    for (int i = 0; i < partial->Root()->Count(); ++i)
        partial->LoadItem(partial->Root()->Items(i));
    EXPECT_EQ(swapShape(partial->Root()), whole);

    // Without swapped siblings that follow each other, no runs are written.
    TpgnXMLDocument single;
    single.SetWriteSwapIndex(true);
    single.Root()->SetName(QStringLiteral("r"));
    single.Root()->Add(QStringLiteral("p"))->SetUnloadable(true);
    single.Root()->Add(QStringLiteral("q"));
    single.Root()->Add(QStringLiteral("p"))->SetUnloadable(true);
    EXPECT_FALSE(save(single).contains("swapruns"));
}

TEST(XmlSwapIndex, ARunIsSteppedOverUnreadAndEachElementCheckedWhenRead)
{
    // The second element is broken inside: the file opens only through the index, with or
    // without the runs, and that element raises when it is read.
    const QByteArray body = kProlog + "<r><p ld=\"0\"><a/></p><p ld=\"0\"><bb></p><p ld=\"0\"><c/></p><q/></r>";
    EXPECT_THROW(loadPartially(body), TpgnInvalidXMLException);
    for (const QByteArray& lengths : {QByteArray("3"), QByteArray()}) {
        SCOPED_TRACE(lengths.toStdString());
        auto doc = loadPartially(withRuns(body, lengths));
        EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(p*~,p*~,p*~,q)"));
        EXPECT_THROW(doc->LoadItem(doc->Root()->Items(1)), TpgnInvalidXMLException);
        EXPECT_FALSE(doc->Root()->Items(1)->Loaded());
        doc->LoadItem(doc->Root()->Items(0));
        doc->LoadItem(doc->Root()->Items(2));
        EXPECT_EQ(swapShape(doc->Root()->Items(0)), QStringLiteral("p*(a)"));
        EXPECT_EQ(swapShape(doc->Root()->Items(2)), QStringLiteral("p*(c)"));
    }
}

TEST(XmlSwapIndex, RunsThatDoNotFitTheIndexOrTheFileAreNotTaken)
{
    // Each file reads partially as it reads whole: runs that do not add up to the index, that
    // do not parse, or whose last end tag is not the first element's name are ignored.
    const QByteArray body = kProlog + "<r><p ld=\"0\"><a/></p><p ld=\"0\"><b/></p><q/><s ld=\"0\"><c/></s></r>";
    const QString expected = QStringLiteral("r(p*~,p*~,q,s*~)");
    for (const QByteArray& lengths : {QByteArray("2 1"), QByteArray("3"), QByteArray("2 2"), QByteArray("2"),
                                      QByteArray("0 2 1"), QByteArray("2 x"), QByteArray("2  1")}) {
        SCOPED_TRACE(lengths.toStdString());
        auto doc = loadPartially(withRuns(body, lengths));
        EXPECT_EQ(swapShape(doc->Root()), expected);
        for (int i = 0; i < doc->Root()->Count(); ++i)
            doc->LoadItem(doc->Root()->Items(i));
        EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(p*(a),p*(b),q,s*(c))"));
    }
    // Runs that do not end where the index begins are not looked for.
    const QByteArray runs = swapRuns("2 1", body.size());
    const QByteArray apart = body + runs + "<!-- -->" + swapIndex(spansOfPAndS(body), body.size() + runs.size() + 8);
    EXPECT_EQ(swapShape(loadPartially(apart)->Root()), expected);
}

TEST(XmlSwap, SiblingsKeepTheirOwnTextsWithoutTheMark)
{
    // Texts with and without other attributes, repeated and alternating, read whole and partially.
    const QByteArray xml = kProlog +
                           "<r><p a=\"1\" ld=\"0\"></p><p ld=\"0\"></p><p ld=\"0\"></p><p a=\"2\" ld=\"0\"></p>"
                           "<p a=\"1\" ld=\"0\"></p><p a=\"1\" ld=\"0\"></p><q ld=\"0\"/></r>";
    const QString texts = QStringLiteral("p*[a=\"1\"],p*,p*,p*[a=\"2\"],p*[a=\"1\"],p*[a=\"1\"],q[ld=\"0\"]");
    EXPECT_EQ(swapShape(readXmlText(xml)->Root()), QStringLiteral("r(") + texts + u')');
    auto doc = loadPartially(xml);
    EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(") + QString(texts).replace(QStringLiteral("p*"), QStringLiteral("p*~")) + u')');
    EXPECT_EQ(save(*doc), xml);
}

TEST(XmlSwap, ChildrenOfTheRootNamedToBeLeftUnreadStayInTheStreamUnmarked)
{
    const QByteArray xml = kProlog + "<r><l a=\"1\"><e n=\"1\"/><e n=\"2\"/></l><p ld=\"0\"><c/></p><q><l><e/></l></q>"
                                     "<m><e/></m><l/><l ld=\"0\"><e/></l></r>";
    auto load = [&](const QByteArray& data) {
        auto doc = std::make_unique<TpgnXMLDocument>();
        doc->SetLeftUnread({QStringLiteral("l"), QStringLiteral("m")});
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(data);
        buffer->open(QIODevice::ReadOnly);
        doc->LoadFromStream(std::move(buffer), true);
        return doc;
    };
    // Only the root's own children with an end tag; one with the mark is a swapped one.
    auto doc = load(xml);
    EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(l*~[a=\"1\"],p*~,q(l(e)),m*~,l,l*~)"));
    EXPECT_EQ(save(*doc), xml);
    // Read, it is a plain item: it stays when cleared, and saves without a mark.
    TpgnXMLItem* list = doc->Root()->Items(0);
    doc->LoadItem(list);
    EXPECT_EQ(swapShape(list), QStringLiteral("l[a=\"1\"](e[n=\"1\"],e[n=\"2\"])"));
    list->Clear();
    EXPECT_EQ(swapShape(list), QStringLiteral("l[a=\"1\"]"));
    doc->LoadItem(list);
    EXPECT_EQ(swapShape(list), QStringLiteral("l[a=\"1\"]"));
    // Cleared unread, it is emptied, not read back.
    TpgnXMLItem* other = doc->Root()->Items(3);
    other->Clear();
    doc->LoadItem(other);
    EXPECT_EQ(swapShape(other), QStringLiteral("m"));
    EXPECT_EQ(save(*doc), kProlog + "<r><l a=\"1\"/><p ld=\"0\"><c/></p><q><l><e/></l></q><m/><l/><l ld=\"0\"><e/></l></r>");
    // Checked as strictly as read ones.
    EXPECT_THROW(load(kProlog + "<r><l><e></l></r>"), TpgnInvalidXMLException);
    // Swapping a page out to a file of its own reads them first.
    auto again = load(xml);
    again->LoadItem(again->Root()->Items(1));
    again->UnloadItem(again->Root()->Items(1));
    EXPECT_EQ(swapShape(again->Root()), QStringLiteral("r(l[a=\"1\"](e[n=\"1\"],e[n=\"2\"]),p*~,q(l(e)),m(e),l,l*(e))"));
    EXPECT_EQ(save(*again), xml);
}

TEST(XmlSwapIndex, WrongIndexesFallBackToCheckingEveryTag)
{
    // Each index is wrong in one way. With a sound file the partial load gives what it gives
    // without an index; with the second element broken inside it fails as without one, which
    // shows that nothing was stepped over on the index's word.
    using Spans = std::vector<std::pair<qsizetype, qsizetype>>;
    const struct
    {
        const char* What;
        std::function<QByteArray(Spans, qsizetype)> Index; // from the right spans and offset
    } cases[] = {
        {"a start one byte late", [](Spans s, qsizetype self) { ++s[1].first; return swapIndex(s, self); }},
        {"an end one byte short", [](Spans s, qsizetype self) { --s[1].second; return swapIndex(s, self); }},
        {"an end at the root's end tag",
         [](Spans s, qsizetype self) { s[1].second = self; return swapIndex(s, self); }},
        {"an end past the comment",
         [](Spans s, qsizetype self) { s[1].second = self + 40; return swapIndex(s, self); }},
        {"an end past the file",
         [](Spans s, qsizetype self) { s[1].second = self + 100000; return swapIndex(s, self); }},
        {"its own offset wrong", [](Spans s, qsizetype self) { return swapIndex(s, self + 1); }},
        {"its own offset past the file", [](Spans s, qsizetype self) { return swapIndex(s, self + 100000); }},
        {"cut off", [](Spans s, qsizetype self) { return swapIndex(s, self).chopped(4); }},
        {"a letter for a number",
         [](Spans s, qsizetype self) { return swapIndex(s, self).replace(",18", ",1x"); }},
        {"a number of twenty digits",
         [](Spans s, qsizetype self) { return swapIndex(s, self).replace(" 4,", " 99999999999999999999,"); }},
        {"a negative length", [](Spans s, qsizetype self) { return swapIndex(s, self).replace(",18", ",-18"); }},
        {"no entries", [](Spans, qsizetype self) { return swapIndex({}, self); }},
        {"another comment", [](Spans, qsizetype self) { return "<!-- @" + QByteArray::number(self) + "-->"; }},
        {"an end inside another parent",
         [](Spans s, qsizetype self) { s[1].second = s[2].second; s.pop_back(); return swapIndex(s, self); }},
    };
    for (const auto& c : cases) {
        for (const bool broken : {false, true}) {
            // The third element sits in another parent, so that an end taken from it unbalances the rest.
            const QByteArray xml = kProlog + "<r><p ld=\"0\"><c/></p><q/><p ld=\"0\">" +
                                   (broken ? "<d>" : "<d/>") + "</p><s><p ld=\"0\"><e/></p></s></r>";
            const QByteArray file = xml + c.Index(swappedSpans(xml), xml.size());
            std::unique_ptr<TpgnXMLDocument> doc, plain;
            ASSERT_EQ(loadsPartially(file, doc), !broken) << c.What;
            if (broken)
                continue;
            ASSERT_TRUE(loadsPartially(xml, plain));
            EXPECT_EQ(swapShape(doc->Root()), swapShape(plain->Root())) << c.What;
            for (int i : {0, 2})
                doc->LoadItem(doc->Root()->Items(i));
            doc->LoadItem(doc->Root()->Items(3)->Items(0));
            EXPECT_EQ(swapShape(doc->Root()), QStringLiteral("r(p*(c),q,p*(d),s(p*(e)))")) << c.What;
        }
    }
}

TEST(XmlSwapIndex, RandomIndexesNeverFailASoundFile)
{
    // Indexes with offsets anywhere in and past the file, most of them right about where the
    // comment is: the file always loads, and every swapped element it keeps reads back.
    const QByteArray xml = kProlog + "<r><p ld=\"0\"><c/></p><q/><p ld=\"0\"><d/></p><s><p ld=\"0\"><e/></p></s></r>";
    const auto spans = swappedSpans(xml);
    std::mt19937 random(28);
    auto upTo = [&](qsizetype n) { return static_cast<qsizetype>(random() % static_cast<unsigned>(n + 1)); };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::pair<qsizetype, qsizetype>> index;
        qsizetype at = 0;
        for (int k = upTo(4); k > 0; --k) {
            // Either a true span or a made-up one after the last.
            const auto& real = spans[static_cast<size_t>(upTo(2))];
            const qsizetype start = random() % 2 ? real.first : at + upTo(xml.size() - at);
            const qsizetype end = random() % 2 ? real.second : start + upTo(xml.size() - start);
            if (start < at || end <= start)
                continue;
            index.emplace_back(start, end);
            at = end;
        }
        const qsizetype self = random() % 4 ? xml.size() : upTo(xml.size() + 8);
        std::unique_ptr<TpgnXMLDocument> doc;
        ASSERT_TRUE(loadsPartially(xml + swapIndex(index, self), doc)) << round;
        std::vector<TpgnXMLItem*> pending{doc->Root()};
        while (!pending.empty()) {
            TpgnXMLItem* item = pending.back();
            pending.pop_back();
            doc->LoadItem(item);
            for (int i = 0; i < item->Count(); ++i)
                pending.push_back(item->Items(i));
        }
        EXPECT_EQ(doc->Root()->Name(), QStringLiteral("r")) << round;
    }
}

// ---- files -------------------------------------------------------------------------------------

TEST(XmlFile, SaveReplacesTheFileAndReloadsPartially)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.qpg"));
    writeFile(name, "OLD");

    TpgnXMLDocument doc;
    buildSample(doc);
    TpgnXMLItem* p = doc.Root()->Items(1);
    doc.UnloadItem(p);
    const QString tempFile = doc.TempFile();
    doc.SaveToFile(name);
    const QByteArray expected = kProlog + "<TpgnReport Name=\"R\xc3\xa9\"><page a=\"1\"><b/></page>"
                                          "<p ld=\"0\"><c t=\"x&#10;y\"/></p><e ld=\"0\"></e></TpgnReport>";
    EXPECT_EQ(readFile(name), expected);
    EXPECT_FALSE(QFile::exists(name + QStringLiteral(".tmp")));
    EXPECT_FALSE(QFile::exists(tempFile));

    // The document now swaps from the saved file.
    p = doc.Root()->Items(1);
    EXPECT_FALSE(p->Loaded());
    doc.LoadItem(p);
    EXPECT_EQ(shape(p), QStringLiteral("p(c[t=\"x&#10;y\"])"));

    // Saving over the file it swaps from.
    doc.Root()->SetProp(QStringLiteral("Name"), QStringLiteral("S"));
    doc.UnloadItem(doc.Root()->Items(1));
    doc.SaveToFile(name);
    auto again = std::make_unique<TpgnXMLDocument>();
    again->LoadFromFile(name);
    EXPECT_EQ(again->Root()->GetProp(QStringLiteral("Name")), QStringLiteral("S"));
    again->LoadItem(again->Root()->Items(1));
    EXPECT_EQ(shape(again->Root()->Items(1)), QStringLiteral("p(c[t=\"x&#10;y\"])"));
}

TEST(XmlFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.qpg"));
    const QString target = dir.filePath(QStringLiteral("target.qpg"));
    writeFile(source, kProlog + "<r><p ld=\"0\"><c/></p></r>");
    writeFile(target, "OLD");

    TpgnXMLDocument doc;
    doc.LoadFromFile(source);
    {
        // Spoil the swapped item in the source, so that writing it fails half-way.
        QFile spoil(source);
        ASSERT_TRUE(spoil.open(QIODevice::ReadWrite));
        spoil.seek(kProlog.size() + 3);
        spoil.write("<p <<");
    }
    EXPECT_THROW(doc.SaveToFile(target), TpgnInvalidXMLException);
    EXPECT_EQ(readFile(target), "OLD");
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
}

TEST(XmlFile, FailedRenameKeepsOldFileAndDocument)
{
    QTemporaryDir dir;
    // A directory cannot be replaced by a file: the rename fails after the new content is written.
    const QString target = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken/inside")));

    TpgnXMLDocument doc;
    buildSample(doc);
    doc.UnloadItem(doc.Root()->Items(1));
    EXPECT_THROW(doc.SaveToFile(target), rtl::EFileError);
    EXPECT_TRUE(QDir(target + QStringLiteral("/inside")).exists());
    // The swapped item is still there, now read from the written copy.
    TpgnXMLItem* p = doc.Root()->Items(1);
    doc.LoadItem(p);
    EXPECT_EQ(shape(p), QStringLiteral("p(c[t=\"x&#10;y\"])"));
}

TEST(XmlFile, MissingFileRaises)
{
    TpgnXMLDocument doc;
    EXPECT_THROW(doc.LoadFromFile(QStringLiteral("/nonexistent/dir/x.qpg")), rtl::EFileError);
}
