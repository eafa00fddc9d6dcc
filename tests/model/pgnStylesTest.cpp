/*
 * Tests the style sheet list: each style item's defaults and published properties,
 * case-insensitive unique names and generated names, lookup, copying of font and frame, XML saving
 * and loading through streams and files, and applying styles to text objects owned by a report.
 * The helpers build styles, save a list into an in-memory byte array and load bytes back, so file
 * tests can compare exact output. TStyledText plays the styled object: its SetStyle looks the name
 * up in the list given at construction, and Apply is expected either to call it again or to clear
 * the name. fillCorporate clears the list first, so it can refill a list that already holds
 * styles.
 */
#include "model/pgnClassStyle.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "rtl/Reflection.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::raised;

// A text object as styles see it: it takes colour and font of the style it names, and keeps what
// it has when the name is dropped.
class TStyledText : public TpgnComponent, public IpgnStyledObject
{
public:
    // FStyles is not owned, and SetStyle dereferences it, so the list must outlive the object.
    TStyledText(rtl::Component* AOwner, const TpgnStyles* Styles) : TpgnComponent(AOwner), FStyles(Styles) {}
    QString Style() const override { return FStyle; }
    // The name is stored even when no style matches; colour and font change only on a match, so a
    // missing name leaves the previous values in place.
    void SetStyle(const QString& Value) override
    {
        FStyle = Value;
        if (const TpgnStyleItem* s = FStyles->Find(Value)) {
            TextColor = s->Color();
            TextFont.Assign(s->Font());
        }
    }
    // Stays 0 until a found style sets it.
    TAlphaColor TextColor = 0;
    TpgnFont TextFont;

private:
    const TpgnStyles* FStyles;
    QString FStyle;
};

// Collects names in list order, so tests check order as well as content.
QStringList namesOf(const TpgnStyles& Styles)
{
    QStringList result;
    for (int i = 0; i < Styles.Count(); ++i)
        result << Styles.Items(i)->Name();
    return result;
}

// Color defaults to 0, the same as a new style's own default; SetName raises clDupName when
// another item in the list has the name in any case.
TpgnStyleItem* addStyle(TpgnStyles& Styles, const QString& Name, TAlphaColor Color = 0)
{
    TpgnStyleItem* s = Styles.Add();
    s->SetName(Name);
    s->SetColor(Color);
    return s;
}

// Returns exactly what SaveToStream wrote, for byte-for-byte comparison.
QByteArray saved(TpgnStyles& Styles)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Styles.SaveToStream(buffer);
    return buffer.data();
}

// setData comes before open, so reading starts at offset 0.
void load(TpgnStyles& Styles, const QByteArray& Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    Styles.LoadFromStream(buffer);
}

// The sheet Corporate: Title (red fill, bold 14-point font, frame on the left and top, width 2)
// and Body (defaults but a red top line).
void fillCorporate(TpgnStyles& Styles)
{
    // Clearing first makes the list and its name hold only this sheet, also when it was filled
    // before.
    Styles.Clear();
    Styles.SetName(QStringLiteral("Corporate"));
    TpgnStyleItem* title = addStyle(Styles, QStringLiteral("Title"), 0xFFFF0000u);
    title->Font()->SetSize(14);
    title->Font()->SetStyle(TFontStyles{fsBold});
    title->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftTop});
    title->Frame()->SetWidth(2);
    // Body keeps every default except its top line colour, so its saved item shows only that frame
    // attribute.
    addStyle(Styles, QStringLiteral("Body"))->Frame()->TopLine()->SetColor(0xFFFF0000u);
}

} // namespace

TEST(Styles, NewStyleHasTheDeclaredDefaults)
{
    TpgnStyles styles;
    TpgnStyleItem* s = styles.Add();
    EXPECT_EQ(s->Name(), "");
    EXPECT_EQ(s->Color(), 0u);
    EXPECT_EQ(s->Font()->Name(), "Arial");
    EXPECT_EQ(s->Font()->Size(), 10.0f);
    EXPECT_EQ(s->Font()->Color(), 0xFF000000u);
    EXPECT_TRUE(s->Frame()->Typ().IsEmpty());
    EXPECT_EQ(s->Frame()->Width(), 1.0);
    // Styles() points back to the list that created the item.
    EXPECT_EQ(s->Styles(), &styles);

    // Compared exactly and in order, so adding or reordering a published property fails here.
    QStringList published;
    for (const rtl::PropInfo* p : TpgnStyleItem::staticClassInfo().Properties())
        published << p->Name;
    EXPECT_EQ(published, (QStringList{"Name", "Color", "Font", "Frame"}));
}

TEST(Styles, NamesAreUniqueWithoutRegardToCase)
{
    TpgnStyles styles;
    addStyle(styles, QStringLiteral("Title"));
    TpgnStyleItem* body = addStyle(styles, QStringLiteral("Body"));

    // The resource lookup returns the key itself, which is why the raised messages read clDupName.
    EXPECT_EQ(pgnResources().Get(QStringLiteral("clDupName")), "clDupName");
    // raised yields the exception class and message as "Class: message", or an empty string when
    // nothing was raised.
    EXPECT_EQ(raised([&] { body->SetName(QStringLiteral("TITLE")); }), "Exception: clDupName");
    // A rejected rename leaves the old name.
    EXPECT_EQ(body->Name(), "Body");
    // An item fresh from Add already takes part in the check.
    EXPECT_EQ(raised([&] { styles.Add()->SetName(QStringLiteral("title")); }), "Exception: clDupName");

    // The clash check skips the item itself, so a case change of its own name is allowed.
    body->SetName(QStringLiteral("BODY")); // its own name again
    EXPECT_EQ(body->Name(), "BODY");

    // A style outside a list has no one to clash with.
    TpgnStyleItem loose;
    loose.SetName(QStringLiteral("Title"));
    EXPECT_EQ(loose.Name(), "Title");
}

TEST(Styles, CreateUniqueNameTakesTheSmallestFreeNumber)
{
    const struct
    {
        QStringList Others;
        QString Expected;
    } cases[] = {
        {{}, "Style1"},
        {{"Style1", "Style3"}, "Style2"},
        {{"STYLE1", "style2"}, "Style3"},
        {{"Style2", "Title"}, "Style1"},
    };
    // A fresh list per case; the new item's own empty name never counts. {"STYLE1","style2"} gives
    // Style3 because numbers are matched case-insensitively, and {"Style2","Title"} gives Style1
    // because the smallest free number wins, not Count plus one.
    for (const auto& c : cases) {
        TpgnStyles styles;
        for (const QString& name : c.Others)
            addStyle(styles, name);
        TpgnStyleItem* s = styles.Add();
        s->CreateUniqueName();
        EXPECT_EQ(s->Name(), c.Expected) << c.Others.join(',').toStdString();
    }
    // Without a list nothing is taken, so the first number is used.
    TpgnStyleItem loose;
    loose.CreateUniqueName();
    EXPECT_EQ(loose.Name(), "Style1");
}

TEST(Styles, FindAndGetListGoByName)
{
    TpgnStyles styles;
    TpgnStyleItem* title = addStyle(styles, QStringLiteral("Title"));
    addStyle(styles, QStringLiteral("Ärger"));
    // Lookup ignores case, also for non-ASCII letters such as Ä against ä.
    EXPECT_EQ(styles.Find(QStringLiteral("TITLE")), title);
    EXPECT_EQ(styles.Find(QStringLiteral("äRGER")), styles.Items(1));
    EXPECT_EQ(styles.Find(QStringLiteral("Body")), nullptr);

    rtl::StringList list;
    list.Add(QStringLiteral("old"));
    // GetList replaces the list's content ("old" is gone) with the names in list order.
    styles.GetList(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), "Title");
    EXPECT_EQ(list.Strings(1), "Ärger");
}

TEST(Styles, AssignAndSettersCopyFontAndFrame)
{
    TpgnStyles styles;
    fillCorporate(styles);
    TpgnStyleItem* title = styles.Items(0);

    TpgnStyles other;
    TpgnStyleItem* copy = other.Add();
    // Into another list the name causes no clash.
    copy->Assign(title);
    EXPECT_EQ(copy->Name(), "Title");
    EXPECT_EQ(copy->Color(), 0xFFFF0000u);
    EXPECT_EQ(copy->Font()->Size(), 14.0f);
    EXPECT_EQ(copy->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(copy->Frame()->Typ(), (TpgnFrameTypes{ftLeft, ftTop}));
    // The frame width set on Title reaches its top line.
    EXPECT_EQ(copy->Frame()->TopLine()->Width(), 2.0);
    // Font and Frame stay separate objects; Assign copies their values.
    EXPECT_NE(copy->Font(), title->Font());
    EXPECT_NE(copy->Frame(), title->Frame());

    // Into the same list the name clashes; the style stays as it was.
    EXPECT_EQ(raised([&] { styles.Items(1)->Assign(title); }), "Exception: clDupName");
    EXPECT_EQ(styles.Items(1)->Name(), "Body");

    TpgnFont font;
    font.SetName(QStringLiteral("Courier"));
    // SetFont copies the values but keeps the item's own font object.
    copy->SetFont(&font);
    EXPECT_EQ(copy->Font()->Name(), "Courier");
    EXPECT_NE(copy->Font(), &font);
    // Body's frame has no frame types, so copying it empties Typ.
    copy->SetFrame(styles.Items(1)->Frame());
    EXPECT_TRUE(copy->Frame()->Typ().IsEmpty());

    // Assigning from an object that is not a style raises EConvertError.
    EXPECT_TRUE(raised([&] { copy->Assign(&font); }).startsWith("EConvertError: Cannot assign"));
}

TEST(StylesFile, ASheetSavesItsStylesInOrderAndLoadsThemBack)
{
    // The point separator is pinned so float attributes such as Font.Height are written the same
    // everywhere.
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TpgnStyles styles;
    fillCorporate(styles);
    const QByteArray bytes = saved(styles);
    // CRLF line ends, two-space indent, and attributes only where values differ from the defaults:
    // Body has no Color, Font.Style, Frame.Typ or Frame.Width. Color is the 32-bit value read as
    // signed, so 0xFFFF0000 appears as -65536.
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                                "<style Name=\"Corporate\">\r\n"
                                "  <item Name=\"Title\" Color=\"-65536\" Font.Name=\"Arial\" "
                                "Font.PixelsPerInch=\"96\" Font.Style=\"1\" Font.Height=\"-18.666666\" "
                                "Frame.Typ=\"5\" Frame.Width=\"2\"/>\r\n"
                                "  <item Name=\"Body\" Font.Name=\"Arial\" Font.PixelsPerInch=\"96\" "
                                "Font.Height=\"-13.333333\" Frame.TopLine.Color=\"-65536\"/>\r\n"
                                "</style>\r\n"));

    // The target already holds Corporate under changed names, to show that loading replaces the
    // list and its name rather than merging.
    TpgnStyles loaded;
    fillCorporate(loaded);
    loaded.Items(0)->SetName(QStringLiteral("Other"));
    loaded.SetName(QStringLiteral("Old"));
    load(loaded, bytes);
    EXPECT_EQ(loaded.Name(), "Corporate");
    ASSERT_EQ(namesOf(loaded), (QStringList{"Title", "Body"}));
    const TpgnStyleItem* title = loaded.Items(0);
    EXPECT_EQ(title->Color(), 0xFFFF0000u);
    EXPECT_EQ(title->Font()->Style(), TFontStyles{fsBold});
    // FLOAT_EQ because the size is rebuilt from the written height text, which has six decimals.
    EXPECT_FLOAT_EQ(title->Font()->Size(), 14.0f);
    EXPECT_EQ(title->Frame()->Typ(), (TpgnFrameTypes{ftLeft, ftTop}));
    // Frame.Width reaches every line, the left one included.
    EXPECT_EQ(title->Frame()->LeftLine()->Width(), 2.0);
    EXPECT_EQ(loaded.Items(1)->Frame()->TopLine()->Color(), 0xFFFF0000u);
    // Body's other lines keep the default black.
    EXPECT_EQ(loaded.Items(1)->Frame()->LeftLine()->Color(), 0xFF000000u);
    // Saving the loaded list gives the same bytes again.
    EXPECT_EQ(saved(loaded), bytes);
}

TEST(StylesFile, ReadingTakesItemsOfAStyleRootOnly)
{
    const struct
    {
        const char* Text;
        QStringList Names;
        QString SheetName;
    } cases[] = {
        {"<?xml version=\"1.0\"?><STYLE Name=\"S\"><ITEM Name=\"A\" Unknown=\"1\" Color=\"x\"/><other "
         "Name=\"B\"/><item Name=\"C\"/></STYLE>",
         {"A", "C"},
         "S"},
        // The second Title cannot take its name; the first keeps it.
        {"<?xml version=\"1.0\"?><style><item Name=\"Title\"/><item Name=\"title\" Color=\"1\"/></style>",
         {"Title", ""},
         ""},
        {"<?xml version=\"1.0\"?><variables><item Name=\"A\"/></variables>", {}, "keep"},
    };
    // Each run starts from the name "keep" and an item "old". Element names match in any case,
    // unknown attributes and an unreadable Color are skipped without error, and children other
    // than item are ignored. A root other than style empties the list but keeps the sheet name,
    // while a style root without Name clears it.
    for (const auto& c : cases) {
        TpgnStyles styles;
        styles.SetName(QStringLiteral("keep"));
        addStyle(styles, QStringLiteral("old"));
        EXPECT_EQ(raised([&] { load(styles, c.Text); }), "") << c.Text;
        EXPECT_EQ(namesOf(styles), c.Names) << c.Text;
        EXPECT_EQ(styles.Name(), c.SheetName) << c.Text;
    }
}

// Text without an XML declaration, even a well-formed style element, is rejected, and the list has
// already been emptied.
TEST(StylesFile, AFileThatIsNotXMLRaisesAfterEmptyingTheList)
{
    for (const char* text : {"no xml", "", "<style Name=\"S\"/>"}) {
        TpgnStyles styles;
        addStyle(styles, QStringLiteral("old"));
        EXPECT_EQ(raised([&] { load(styles, text); }), "TpgnInvalidXMLException: Invalid file format")
            << text;
        EXPECT_EQ(styles.Count(), 0) << text;
    }
}

TEST(StylesFile, FilesRoundTripAndMissingFilesRaise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("sheet.qst"));
    TpgnStyles styles;
    fillCorporate(styles);
    styles.SaveToFile(name);
    // Saving over an existing file must leave just that one file in the folder.
    styles.SaveToFile(name);
    TpgnStyles loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(namesOf(loaded), (QStringList{"Title", "Body"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sheet.qst"});

    // A missing file raises EFOpenError and the loaded list keeps its two styles.
    EXPECT_TRUE(raised([&] {
                    loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.qst")));
                }).startsWith("EFOpenError: Cannot open file"));
    EXPECT_EQ(loaded.Count(), 2);
    // A folder that does not exist raises when the file is created.
    EXPECT_TRUE(raised([&] {
                    styles.SaveToFile(dir.filePath(QStringLiteral("no/such.qst")));
                }).startsWith("EFOpenError: Cannot create file"));
}

TEST(StylesApply, TextObjectsTakeTheirStyleAgainOrDropAMissingOne)
{
    // The report owns the style list and the text objects created with new, so none are deleted
    // here.
    modeltest::TTestReport report(nullptr);
    TpgnStyles styles(&report);
    fillCorporate(styles);
    auto* title = new TStyledText(&report, &styles);
    auto* body = new TStyledText(&report, &styles);
    auto* loose = new TStyledText(&report, &styles);
    // Lowercase "title" finds Title; Style() keeps the spelling as given.
    title->SetStyle(QStringLiteral("title"));
    body->SetStyle(QStringLiteral("Body"));
    loose->SetStyle(QStringLiteral("Missing"));
    loose->TextColor = 0xFF00FF00u;

    styles.Items(0)->SetColor(0xFF0000FFu);
    styles.Items(0)->Font()->SetName(QStringLiteral("Courier"));
    // Deleting Body and applying clears body's name but not its font; loose loses its missing name
    // and keeps its own green colour.
    styles.Delete(1);
    styles.Apply();

    EXPECT_EQ(title->Style(), "title");
    EXPECT_EQ(title->TextColor, 0xFF0000FFu);
    EXPECT_EQ(title->TextFont.Name(), "Courier");
    EXPECT_EQ(body->Style(), "");
    EXPECT_EQ(body->TextFont.Name(), "Arial");
    EXPECT_EQ(loose->Style(), "");
    EXPECT_EQ(loose->TextColor, 0xFF00FF00u);

    // Loading a sheet applies it.
    TpgnStyles sheet;
    fillCorporate(sheet);
    // Body is gone at this point, so only the name is stored; after loading, Body exists again and
    // the name stays.
    body->SetStyle(QStringLiteral("Body"));
    // Loading applies the new sheet at once: title takes red and Arial back.
    load(styles, saved(sheet));
    EXPECT_EQ(title->TextColor, 0xFFFF0000u);
    EXPECT_EQ(title->TextFont.Name(), "Arial");
    EXPECT_EQ(body->Style(), "Body");
}

// The list has no owner here, so Apply never reaches the text object, even though the report owns
// it.
TEST(StylesApply, AListWithoutAReportTouchesNothing)
{
    modeltest::TTestReport report(nullptr);
    TpgnStyles styles;
    auto* text = new TStyledText(&report, &styles);
    text->SetStyle(QStringLiteral("Missing"));
    styles.Apply();
    EXPECT_EQ(text->Style(), "Missing");
}
