// Text objects: properties and their stored rules, bracketed expressions with format suffixes,
// display formats under a point and a comma separator, data fields, highlight, suppressed
// repeats, flowing into another object, macros, styles and property differences.

#include "model/pgnClassMemo.h"
#include "model/pgnVariables.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/DateTime.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QStringList>

namespace {

using testsupport::raised;

// A report that answers expressions from a table and raises for anything else, and records what
// text objects hand it.
class TMemoReport : public rtl::Component, public IpgnViewReport
{
public:
    // No owner: each test keeps the report on its stack, and the memos it creates name it as their
    // owner.
    TMemoReport() : rtl::Component(nullptr) {}
    // Every expression is recorded before the lookup, so a test can count how often a text asked
    // for a name even when the lookup throws. A name missing from Values raises with the message
    // that ValuesAndErrorsOfOneOutput expects word for word.
    rtl::Variant Calc(const QString& Expr) override
    {
        Asked << Expr;
        if (!Values.contains(Expr))
            throw rtl::Exception(QStringLiteral("Undeclared identifier: '%1'").arg(Expr));
        return Values.value(Expr);
    }
    // Keeps only the latest component handed over; ValuesAndErrorsOfOneOutput checks that it is
    // the memo after one output.
    void SetSelfValue(TpgnReportComponent* Value) override { Self = Value; }
    // Every value is appended, so the last element is the one from the latest output.
    void SetLocalValue(const rtl::Variant& Value) override { LocalValues << Value; }
    // The styles that StylesOfTheReportSetColourFontAndFrame adds and the memo looks up by name.
    TpgnStyles* ReportStyles() override { return &Styles; }

    // Keyed by the exact expression text, such as "Fn(x #1)" or "Amount > 1000", so a key must
    // match what the memo passes, spaces included.
    QMap<QString, rtl::Variant> Values;
    QStringList Asked;
    TpgnReportComponent* Self = nullptr;
    QList<rtl::Variant> LocalValues;
    TpgnStyles Styles;
};

// One output of the object as the engine runs it; returns the text shown.
QString output(TpgnCustomMemoView& Memo)
{
    // The text is read between GetData and AfterPrint because AfterPrint puts the template's text
    // back, as ValuesAndErrorsOfOneOutput checks.
    Memo.BeforePrint();
    Memo.GetData();
    const QString shown = Memo.Text();
    Memo.AfterPrint();
    return shown;
}

// Names only, in a set, so the tests check membership whatever order the class lists its
// properties in.
QSet<QString> publishedNames(const rtl::ClassInfo& Cls)
{
    QSet<QString> names;
    for (const rtl::PropInfo* p : Cls.Properties())
        names.insert(p->Name);
    return names;
}

// Wraps an encoded date in a Variant so that Values and case tables can hold dates, e.g. day(2026,
// 12, 12).
rtl::Variant day(int Year, int Month, int Day)
{
    return rtl::Variant::fromDate(rtl::EncodeDate(Year, Month, Day));
}

// ---- properties ----

TEST(MemoProperties, DefaultsRotationAndPublishedLists)
{
    // An object with no owner, so every value checked below is the class's own default.
    TpgnMemoView m(nullptr);
    EXPECT_TRUE(m.AllowExpressions());
    EXPECT_FALSE(m.AllowHTMLTags());
    EXPECT_TRUE(m.Clipped());
    EXPECT_EQ(m.ExpressionDelimiters(), "[,]");
    EXPECT_EQ(m.GapX(), 2);
    EXPECT_EQ(m.GapY(), 1);
    EXPECT_EQ(m.LineSpacing(), 2);
    EXPECT_TRUE(m.ParentFont());
    EXPECT_TRUE(m.WordWrap());
    EXPECT_TRUE(m.Wysiwyg());
    EXPECT_TRUE(m.LastValue().isNull());
    EXPECT_FALSE(m.pgComponentStyle().Contains(csDefaultDiff));
    EXPECT_EQ(m.GetDescription(), "obText");
    EXPECT_EQ(TpgnSysMemoView(nullptr).GetDescription(), "obSysText");

    // Modulo 360 with the sign of the value.
    for (auto [in, out] : {std::pair{450, 90}, {-450, -90}, {359, 359}, {360, 0}, {-90, -90}}) {
        // The sign is kept: -450 gives -90, not 270, and 360 gives 0.
        m.SetRotation(in);
        EXPECT_EQ(m.Rotation(), out) << in;
    }

    const QSet<QString> memo = publishedNames(TpgnMemoView::staticClassInfo());
    const QSet<QString> sys = publishedNames(TpgnSysMemoView::staticClassInfo());
    for (const char* name :
         {"AutoWidth", "AllowExpressions", "AllowHTMLTags", "CharSpacing", "Clipped", "Color", "DataField", "DataSet",
          "DataSetName", "DisplayFormat", "ExpressionDelimiters", "FlowTo", "Font", "Frame", "GapX", "GapY", "HAlign",
          "HideZeros", "Highlight", "LineSpacing", "Memo", "ParagraphGap", "ParentFont", "Rotation", "RTLReading",
          "Style", "SuppressRepeated", "Underlines", "WordBreak", "WordWrap", "Wysiwyg", "VAlign", "FirstParaBreak",
          "FirstParaRTL", "LastParaBreak", "Cursor", "TagStr", "URL", "StretchMode", "Left"})
        EXPECT_TRUE(memo.contains(name)) << name;
    // Properties the system-text class must publish as well.
    for (const char* name : {"AutoWidth", "CharSpacing", "Color", "DisplayFormat", "Font", "Frame", "GapX", "GapY",
                             "HAlign", "HideZeros", "Highlight", "Memo", "ParentFont", "Rotation", "RTLReading",
                             "Style", "SuppressRepeated", "VAlign", "WordWrap", "FirstParaBreak", "FirstParaRTL",
                             "TagStr"})
        EXPECT_TRUE(sys.contains(name)) << name;
    // Properties the system-text class must not publish: expressions, HTML tags, clipping, data
    // fields and flowing are left to the plain memo.
    for (const char* name : {"AllowExpressions", "AllowHTMLTags", "Clipped", "DataField", "ExpressionDelimiters",
                             "FlowTo", "LineSpacing", "Underlines", "WordBreak", "Wysiwyg"})
        EXPECT_FALSE(sys.contains(name)) << name;
}

TEST(MemoProperties, StoredOnlyWhereTheyDifferAndReadBack)
{
    // The point separator is pinned so that GapY 0.5 is written as "0.5".
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TpgnXMLSerializer serializer(nullptr);
    TpgnMemoView m(nullptr);
    // A default object writes none of the names checked below, yet it always writes Text, even
    // when empty.
    const QString plain = serializer.ObjToXML(&m);
    for (const char* name : {"GapX", "GapY", "LineSpacing", "CharSpacing", "ParagraphGap", "ExpressionDelimiters",
                             "Highlight", "WordWrap", "Rotation"})
        EXPECT_FALSE(plain.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(plain.contains(R"( Text="")")) << plain.toStdString();

    m.SetGapX(3);
    m.SetGapY(0.5);
    m.SetLineSpacing(4);
    m.SetCharSpacing(1);
    m.SetParagraphGap(2);
    m.SetExpressionDelimiters(QStringLiteral("<%,%>"));
    m.SetRotation(90);
    m.SetWordWrap(false);
    m.SetHAlign(haBlock);
    // A condition of spaces only; the check below shows it writes no Highlight attribute at all.
    m.Highlight()->SetCondition(QStringLiteral("   "));
    m.SetText(QStringLiteral("a\r\nb"));
    QString text = serializer.ObjToXML(&m);
    // A blank condition is no highlight.
    EXPECT_FALSE(text.contains(QLatin1String("Highlight"))) << text.toStdString();
    // Special characters are written as entities: "<%,%>" becomes &#60;%,%&#62; and the text's CR
    // LF becomes &#13;&#10;.
    for (const char* attr : {R"( GapX="3")", R"( GapY="0.5")", R"( LineSpacing="4")", R"( CharSpacing="1")",
                             R"( ParagraphGap="2")", R"( ExpressionDelimiters="&#60;%,%&#62;")", R"( Rotation="90")",
                             R"( WordWrap="False")", R"( HAlign="haBlock")", R"( Text="a&#13;&#10;b")"})
        EXPECT_TRUE(text.contains(QLatin1String(attr))) << attr << " in " << text.toStdString();

    m.Highlight()->SetCondition(QStringLiteral("x > 1"));
    text = serializer.ObjToXML(&m);
    EXPECT_TRUE(text.contains(R"( Highlight.Condition="x &#62; 1")")) << text.toStdString();

    // Reading back must give no errors and the same XML again, and the text splits into its two
    // lines "a" and "b".
    TpgnMemoView back(nullptr);
    serializer.XMLToObj(text, &back);
    EXPECT_EQ(serializer.Errors().Count(), 0);
    EXPECT_EQ(serializer.ObjToXML(&back), text);
    EXPECT_EQ(back.Memo()->Count(), 2);
}

TEST(MemoProperties, TheHighlightFontWritesItsColourAgainstItsOwnRed)
{
    // A highlight's font starts red: black must be written to read back black.
    pgnModelInitialize();
    TpgnXMLSerializer serializer(nullptr);
    // Colours are written as signed 32-bit numbers: 0xFF000000 as -16777216 and 0xFF0000FF as
    // -16776961. Red, the highlight font's starting colour, is written as nothing.
    const struct
    {
        TAlphaColor Color;
        const char* Written;
    } cases[] = {
        {0xFFFF0000, ""},
        {0xFF000000, R"( Highlight.Font.Color="-16777216")"},
        {0xFF0000FF, R"( Highlight.Font.Color="-16776961")"},
    };
    for (const auto& c : cases) {
        TpgnMemoView m(nullptr);
        m.Highlight()->SetCondition(QStringLiteral("x > 1"));
        m.Highlight()->Font()->SetColor(c.Color);
        const QString text = serializer.ObjToXML(&m);
        // The font's attributes appear in this order, with the colour, when written, between
        // PixelsPerInch and Height.
        const QString font = QStringLiteral(R"( Highlight.Font.Name="Arial" Highlight.Font.PixelsPerInch="96")") +
                             QString::fromUtf8(c.Written) + QStringLiteral(R"( Highlight.Font.Height="-13.333333")");
        EXPECT_TRUE(text.contains(font)) << text.toStdString();
        TpgnMemoView back(nullptr);
        serializer.XMLToObj(text, &back);
        EXPECT_EQ(back.Highlight()->Font()->Color(), c.Color) << text.toStdString();
        EXPECT_EQ(serializer.ObjToXML(&back), text);
    }
    // Files that hold the red read it as before.
    TpgnMemoView old(nullptr);
    // -65536 is 0xFFFF0000 read as signed, so a file that writes the red explicitly still reads
    // red, with no errors.
    serializer.XMLToObj(QStringLiteral(R"( Highlight.Condition="x" Highlight.Font.Color="-65536")"), &old);
    EXPECT_EQ(old.Highlight()->Font()->Color(), 0xFFFF0000u);
    EXPECT_EQ(serializer.Errors().Count(), 0);
}

TEST(MemoProperties, TemplatesCreateTextObjectsByName)
{
    // Called before the class lookups below.
    pgnModelInitialize();
    for (const char* name : {"TpgnCustomMemoView", "TpgnMemoView", "TpgnSysMemoView"}) {
        const rtl::ClassInfo* cls = rtl::findClass(QString::fromUtf8(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_TRUE(cls->InheritsFrom(TpgnCustomMemoView::staticClassInfo())) << name;
    }
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TpgnComponent root(nullptr);
    TpgnXMLSerializer serializer(nullptr);
    // The first word names the class to build. When read, Text gains a trailing CR LF; when
    // written back, Left, Top, Width and Height come first and GapX precedes HAlign whatever the
    // input order.
    TpgnComponent* c = serializer.ReadComponentStr(
        &root, QStringLiteral(R"(TpgnSysMemoView Name="Page1" HAlign="haRight" GapX="4" Text="[Page#] of [TotalPages#]")"));
    auto* m = dynamic_cast<TpgnSysMemoView*>(c);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->HAlign(), haRight);
    EXPECT_EQ(m->GapX(), 4);
    EXPECT_EQ(m->Text(), "[Page#] of [TotalPages#]\r\n");
    EXPECT_EQ(serializer.WriteComponentStr(m), R"(TpgnSysMemoView Left="0" Top="0" Width="0" Height="0" GapX="4" HAlign="haRight" Text="[Page#] of [TotalPages#]")");
}

TEST(MemoProperties, FlowToIsClearedWhenItsObjectGoes)
{
    TMemoReport report;
    // Both memos name the report as owner; deleting b must clear a's FlowTo, or a would keep a
    // pointer to freed memory.
    auto* a = new TpgnMemoView(&report);
    auto* b = new TpgnMemoView(&report);
    a->SetFlowTo(b);
    delete b;
    EXPECT_EQ(a->FlowTo(), nullptr);
}

TEST(MemoProperties, StylesOfTheReportSetColourFontAndFrame)
{
    TMemoReport report;
    TpgnStyleItem* red = report.Styles.Add();
    red->SetName(QStringLiteral("Red"));
    red->SetColor(0xFFFF0000);
    red->Font()->SetSize(14);
    red->Frame()->SetTyp(TpgnFrameTypes{ftTop});
    auto* m = new TpgnMemoView(&report);

    // A style that is not found keeps its name but changes nothing: the colour stays 0 and
    // ParentFont stays true.
    m->SetStyle(QStringLiteral("Missing"));
    EXPECT_EQ(m->Style(), "Missing");
    EXPECT_EQ(m->Color(), 0u);
    EXPECT_TRUE(m->ParentFont());

    // The style was added as "Red": the lookup ignores case. Applying it sets the colour, font and
    // frame, and turns ParentFont off.
    m->SetStyle(QStringLiteral("red"));
    EXPECT_EQ(m->Color(), 0xFFFF0000);
    EXPECT_EQ(m->Font()->Size(), 14.0f);
    EXPECT_TRUE(m->Frame()->Typ().Contains(ftTop));
    EXPECT_FALSE(m->ParentFont());
}

// ---- expressions ----

class MemoData : public ::testing::Test
{
protected:
    // Each value tests one rule: Zero against ZeroText for HideZeros, Secret, whose value looks
    // like a bracket, to show that inserted text is not scanned again, and Null for an empty
    // value.
    MemoData() : FMemo(new TpgnMemoView(&FReport))
    {
        FReport.Values.insert(QStringLiteral("Amount"), 1234.5);
        FReport.Values.insert(QStringLiteral("Zero"), 0);
        FReport.Values.insert(QStringLiteral("ZeroText"), QStringLiteral("0"));
        FReport.Values.insert(QStringLiteral("Day"), day(2026, 12, 12));
        FReport.Values.insert(QStringLiteral("Yes"), true);
        FReport.Values.insert(QStringLiteral("No"), false);
        FReport.Values.insert(QStringLiteral("Secret"), QStringLiteral("[Secret]"));
        FReport.Values.insert(QStringLiteral("Fn(x #1)"), QStringLiteral("called"));
        FReport.Values.insert(QStringLiteral("Null"), rtl::Variant());
    }

    // Sets the template and runs one full output with it.
    QString shown(const QString& Text)
    {
        FMemo->SetText(Text);
        return output(*FMemo);
    }

    TMemoReport FReport;
    TpgnMemoView* FMemo;
};

TEST_F(MemoData, BracketsAreReplacedByFormattedValuesUnderBothSeparators)
{
    struct Case
    {
        const char* Text;
        const char* Point;
        const char* Comma;
    };
    // The expected texts end in CR LF, the memo's line end. The separator written in the picture
    // decides: "%2,2f" shows 1234,50 under both settings. An unknown suffix ("#x") shows the value
    // as "[Amount]" does, and "[Amount" without its closing bracket stays as written.
    const Case cases[] = {
        {"[Amount #n%2,2f]", "1234,50\r\n", "1234,50\r\n"},
        {"[Amount #n%2.2f]", "1234.50\r\n", "1234.50\r\n"},
        // A point written in the picture makes the point the decimal separator.
        {"[Amount #n%2.2n]", "1,234.50\r\n", "1.234.50\r\n"},
        {"[Amount #n%d]", "1234\r\n", "1234\r\n"},
        {"[Amount]", "1234.5\r\n", "1234,5\r\n"},
        {"Total [Amount #n%2.2f] on [Day #ddd.mm.yyyy]", "Total 1234.50 on 12.12.2026\r\n",
         "Total 1234.50 on 12.12.2026\r\n"},
        {"[Yes #bNo,Yes] [No #bNo,Yes]", "Yes No\r\n", "Yes No\r\n"},
        {"[Fn(x #1)]", "called\r\n", "called\r\n"},
        {"[Null #n%2.2f]", "\r\n", "\r\n"},
        {"[Amount #x]", "1234.5\r\n", "1234,5\r\n"},
        {"[TotalPages#] of [copyname#]", "[TotalPages#] of [CopyName#]\r\n", "[TotalPages#] of [CopyName#]\r\n"},
        {"[Secret] [Secret]", "[Secret] [Secret]\r\n", "[Secret] [Secret]\r\n"},
        {"no brackets", "no brackets\r\n", "no brackets\r\n"},
        {"[Amount", "[Amount\r\n", "[Amount\r\n"},
    };
    for (const auto& [name, settings] :
         {std::pair{"point", testsupport::pointSettings()}, {"comma", testsupport::commaSettings()}}) {
        rtl::ScopedFormatSettings pin(settings);
        for (const Case& c : cases) {
            const char* expected = QLatin1String(name) == QLatin1String("point") ? c.Point : c.Comma;
            EXPECT_EQ(shown(QString::fromUtf8(c.Text)), QString::fromUtf8(expected)) << name << ": " << c.Text;
        }
    }
    // Inserted text is never scanned again: "[Secret]" was asked for twice, its value never.
    EXPECT_EQ(FReport.Asked.count(QStringLiteral("Secret")), 4);
    EXPECT_FALSE(FReport.Asked.contains(QStringLiteral("[Secret]")));
}

TEST_F(MemoData, DelimitersAreTheTextsAroundTheFirstComma)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    struct Case
    {
        const char* Delimiters;
        const char* Text;
        const char* Expected;
    };
    // The delimiters split at the first comma: "<%,%>" opens with "<%" and closes with "%>".
    // Without a comma ("[]"), with an empty side (",]", "[,") or when empty, the text is shown as
    // written.
    const Case cases[] = {
        {"<%,%>", "a <%Amount%> [Amount]", "a 1234.5 [Amount]\r\n"},
        {"{{,}}", "{{Amount #n%2.2f}}{{Yes #bno,yes}}", "1234.50yes\r\n"},
        {"[]", "[Amount]", "[Amount]\r\n"},
        {",]", "[Amount]", "[Amount]\r\n"},
        {"[,", "[Amount]", "[Amount]\r\n"},
        {"", "[Amount]", "[Amount]\r\n"},
    };
    for (const Case& c : cases) {
        FMemo->SetExpressionDelimiters(QString::fromUtf8(c.Delimiters));
        EXPECT_EQ(shown(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected)) << c.Delimiters;
    }
    // The delimiters are restored first, so the last check shows that turning AllowExpressions off
    // alone keeps the brackets.
    FMemo->SetExpressionDelimiters(QStringLiteral("[,]"));
    FMemo->SetAllowExpressions(false);
    EXPECT_EQ(shown(QStringLiteral("[Amount]")), "[Amount]\r\n");
}

TEST_F(MemoData, ValuesAndErrorsOfOneOutput)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    // The template's text is back after each output, and the report learns the last value.
    FMemo->SetText(QStringLiteral("[Amount] [Day]"));
    // Under the pinned point settings a date with no suffix shows as 12/12/2026; the last local
    // value handed over is the date, the last bracket's value.
    EXPECT_EQ(output(*FMemo), "1234.5 12/12/2026\r\n");
    EXPECT_EQ(FMemo->Text(), "[Amount] [Day]\r\n");
    ASSERT_FALSE(FReport.LocalValues.isEmpty());
    EXPECT_TRUE(FReport.LocalValues.last().isDate());
    EXPECT_EQ(FReport.Self, FMemo);

    // HideZeros empties a number 0, never the text "0".
    FMemo->SetHideZeros(true);
    // A zero is hidden with or without a format suffix; the string "0" is still shown.
    EXPECT_EQ(shown(QStringLiteral("<[Zero]> <[Zero #n%2.2f]> <[ZeroText]>")), "<> <> <0>\r\n");

    // Expression errors leave GetData as the evaluation raised them.
    FMemo->SetText(QStringLiteral("[Missing]"));
    // The steps run one by one so that AfterPrint still runs after GetData raises, which puts the
    // template back.
    FMemo->BeforePrint();
    EXPECT_EQ(raised([&] { FMemo->GetData(); }), "Exception: Undeclared identifier: 'Missing'");
    FMemo->AfterPrint();
    EXPECT_EQ(FMemo->Text(), "[Missing]\r\n");
}

TEST_F(MemoData, DisplayFormatsSwapBothSeparatorsInOnePass)
{
    struct Case
    {
        TpgnFormatKind Kind;
        const char* Format;
        const char* Decimal;
        const char* Thousand;
        rtl::Variant Value;
        const char* Point;
        const char* Comma;
    };
    // Empty separator fields fall back to the settings: "%2.2n" gives 1,234.50 under point and
    // 1.234,50 under comma. A value that is not of the kind shows as its text, a boolean format
    // shows "off" for anything but true, fkText uses the settings' separator (2.5 becomes 2,5),
    // and a null shows nothing.
    const Case cases[] = {
        {fkNumeric, "%2.2n", ",", ".", 1234.5, "1.234,50", "1.234,50"},
        {fkNumeric, "%2.2n", ".", ",", 1234.5, "1,234.50", "1,234.50"},
        {fkNumeric, "%2.2n", "", "", 1234.5, "1,234.50", "1.234,50"},
        {fkNumeric, "%2.2n", "", " ", 1234567.5, "1 234 567.50", "1 234 567,50"},
        {fkNumeric, "#,##0.00", ",", ".", 1234567.5, "1.234.567,50", "1.234.567,50"},
        {fkNumeric, "%2.2f", ",", "", 1234.5, "1234,50", "1234,50"},
        {fkNumeric, "%d", "", "", 7, "7", "7"},
        {fkNumeric, "%2.2f", "", "", QStringLiteral("abc"), "abc", "abc"},
        {fkDateTime, "dd.mm.yyyy", "", "", day(2026, 1, 2), "02.01.2026", "02.01.2026"},
        {fkDateTime, "dd.mm.yyyy", "", "", QStringLiteral("abc"), "abc", "abc"},
        {fkBoolean, "off,on", "", "", true, "on", "on"},
        {fkBoolean, "off,on", "", "", false, "off", "off"},
        {fkBoolean, "off,on", "", "", QStringLiteral("maybe"), "off", "off"},
        {fkText, "", "", "", 2.5, "2.5", "2,5"},
        {fkNumeric, "%2.2f", "", "", rtl::Variant(), "", ""},
    };
    // One format is reused; every field is set for each case, so nothing carries over from the
    // case before.
    TpgnFormat format;
    for (const auto& [name, settings] :
         {std::pair{"point", testsupport::pointSettings()}, {"comma", testsupport::commaSettings()}}) {
        rtl::ScopedFormatSettings pin(settings);
        for (const Case& c : cases) {
            format.SetKind(c.Kind);
            format.SetFormatStr(QString::fromUtf8(c.Format));
            format.SetDecimalSeparator(QString::fromUtf8(c.Decimal));
            format.SetThousandSeparator(QString::fromUtf8(c.Thousand));
            const char* expected = QLatin1String(name) == QLatin1String("point") ? c.Point : c.Comma;
            EXPECT_EQ(FMemo->FormatData(c.Value, &format), QString::fromUtf8(expected))
                << name << ": " << c.Format << " " << c.Decimal << c.Thousand;
        }
    }
    // Without a format of its own the object's display format applies.
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    FMemo->DisplayFormat()->SetKind(fkNumeric);
    FMemo->DisplayFormat()->SetFormatStr(QStringLiteral("%2.1f"));
    // FormatData without a format uses the object's own display format, here "%2.1f"; yet a
    // bracket without a suffix does not use it, so [Amount] still shows 1234.5.
    EXPECT_EQ(FMemo->FormatData(2.25), "2.3");
    EXPECT_EQ(shown(QStringLiteral("[Amount]")), "1234.5\r\n");
}

TEST_F(MemoData, DataFieldsFillTheTextAsItStands)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    // OnGetValue hands back whatever value holds, so a test changes the field just by assigning
    // value.
    TpgnUserDataSet data(nullptr);
    data.SetUserName(QStringLiteral("Orders"));
    rtl::Variant value = QStringLiteral("[Secret]");
    data.SetOnGetValue([&](const QString&, rtl::Variant& v) { v = value; });
    FMemo->SetDataSet(&data);
    FMemo->SetDataField(QStringLiteral("Amount"));

    FMemo->SetText(QStringLiteral("template"));
    // The field's value replaces the whole template. Its text "[Secret]" is shown as it is and
    // never asked of the report.
    EXPECT_EQ(output(*FMemo), "[Secret]\r\n");
    EXPECT_FALSE(FReport.Asked.contains(QStringLiteral("Secret")));

    value = 1234.5;
    FMemo->DisplayFormat()->SetKind(fkNumeric);
    FMemo->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2n"));
    EXPECT_EQ(output(*FMemo), "1,234.50\r\n");
    // The field's value keeps its double type after formatting.
    EXPECT_TRUE(FMemo->Value().isDouble());

    value = 0;
    FMemo->SetHideZeros(true);
    // With HideZeros a zero field leaves the text empty, without even a CR LF.
    EXPECT_EQ(output(*FMemo), "");
    // The memo belongs to FReport, which outlives data, so it must drop its pointer to data before
    // data is destroyed.
    FMemo->SetDataSet(nullptr);
}

TEST_F(MemoData, HighlightAndSuppressedRepeats)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    // Keys for the conditions exactly as the highlight passes them to Calc.
    FReport.Values.insert(QStringLiteral("Amount > 1000"), true);
    FReport.Values.insert(QStringLiteral("Amount > 2000"), false);
    FMemo->Highlight()->SetCondition(QStringLiteral("Amount > 1000"));
    FMemo->SetText(QStringLiteral("x"));
    output(*FMemo);
    EXPECT_TRUE(FMemo->Highlight()->Active());
    FMemo->Highlight()->SetCondition(QStringLiteral("Amount > 2000"));
    output(*FMemo);
    EXPECT_FALSE(FMemo->Highlight()->Active());

    FMemo->Highlight()->SetCondition(QString());
    FMemo->SetSuppressRepeated(true);
    QStringList texts;
    for (int k = 0; k < 3; ++k)
        texts << shown(QStringLiteral("[Amount]"));
    FMemo->ResetSuppress();
    texts << shown(QStringLiteral("[Amount]"));
    FMemo->SetLastValue(rtl::Variant());
    texts << shown(QStringLiteral("[Amount]"));
    // The same value three times shows once and then empty twice. ResetSuppress and a cleared
    // LastValue each let it show again.
    EXPECT_EQ(texts, QStringList({"1234.5\r\n", "", "", "1234.5\r\n", "1234.5\r\n"}));
}

TEST_F(MemoData, TheRestFlowsIntoAnotherObjectWithoutExpressions)
{
    platform::ScopedTextMeasurer measurer(std::make_shared<testsupport::FixedTextMeasurer>());
    auto* next = new TpgnMemoView(&FReport);
    FMemo->SetFlowTo(next);
    // Four lines, which the platform draws 20 pixels apart; the 42 pixels inside the box hold two.
    FMemo->SetBounds(0, 0, 200, 44);
    FMemo->SetText(QStringLiteral("one [Amount]\r\ntwo\r\n[Secret]\r\nfour"));
    FMemo->BeforePrint();
    FMemo->GetData();
    // The rest is handed on raw: "[Secret]" is not evaluated, next has AllowExpressions turned
    // off, and after its own output next still shows the brackets.
    EXPECT_EQ(FMemo->Text(), "one 1234.5\r\ntwo\r\n");
    EXPECT_EQ(next->Text(), "[Secret]\r\nfour\r\n");
    EXPECT_FALSE(next->AllowExpressions());
    FMemo->AfterPrint();

    next->BeforePrint();
    next->GetData();
    EXPECT_EQ(next->Text(), "[Secret]\r\nfour\r\n");
    next->AfterPrint();
}

TEST_F(MemoData, TheRestOfARightToLeftParagraphFlowsOnRightToLeft)
{
    // The object that receives the rest of a text drawn two lines high (19 characters a line)
    // draws the rest's first paragraph right to left where the rest begins inside a paragraph
    // that runs right to left, though the rest itself begins with a Latin word; its stored
    // difference says so. The flag goes back after the output, as the text does.
    platform::ScopedTextMeasurer measurer(std::make_shared<testsupport::FixedTextMeasurer>());
    // A four-letter Hebrew word and a trailing space; each case puts it where the rest would begin
    // inside or outside a right-to-left paragraph.
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd ");
    const QString words = QStringLiteral("alpha beta gamma delta ");
    struct Case
    {
        const char* Name;
        QString Text;
        bool RestRightToLeft;
    };
    const Case cases[] = {
        {"inside a right-to-left paragraph", hebrew + words.repeated(3), true},
        {"inside a left-to-right paragraph", words + hebrew + words.repeated(2), false},
        {"at a paragraph's start", hebrew + QStringLiteral("\r\nalpha\r\n") + words, false},
        {"inside a later right-to-left paragraph", QStringLiteral("alpha\r\n") + hebrew + words.repeated(3),
         true},
    };
    auto* next = new TpgnMemoView(&FReport);
    FMemo->SetFlowTo(next);
    FMemo->SetBounds(0, 0, 200, 44);
    FMemo->SetAllowExpressions(false);
    TpgnMemoView blank(nullptr);
    for (const Case& c : cases) {
        FMemo->SetText(c.Text);
        // next's BeforePrint runs before FMemo's GetData hands it the rest; the checks read next
        // between that hand-over and the two AfterPrint calls.
        next->BeforePrint();
        FMemo->BeforePrint();
        FMemo->GetData();
        EXPECT_FALSE(FMemo->FirstParaRTL()) << c.Name;
        // The Hebrew word always lies within the first two lines, so the rest never begins with
        // it.
        EXPECT_FALSE(next->Text().startsWith(hebrew)) << c.Name;
        EXPECT_EQ(next->FirstParaRTL(), c.RestRightToLeft) << c.Name;
        EXPECT_EQ(next->Diff(&blank).endsWith(QStringLiteral(" FirstParaRTL=\"1\"")), c.RestRightToLeft)
            << c.Name;
        FMemo->AfterPrint();
        next->AfterPrint();
        EXPECT_FALSE(next->FirstParaRTL()) << c.Name;
    }
}

TEST(MemoMacros, PageCountAndCopyNameAreLeftForDrawing)
{
    // With no owner the macros are filled in from the values set here and from the shared global
    // variables.
    TpgnMemoView m(nullptr);
    m.SetTotalPages(12);
    m.SetCopyNo(2);
    TpgnVariables& shared = pgnGlobalVariables();
    shared.SetVariable(QStringLiteral("CopyName2"), QStringLiteral("Second copy"));

    m.SetText(QStringLiteral("[totalpages#] / [TotalPages#] [CopyName#] [TOTALPAGES]"));
    // GetComponentText replaces only [TOTALPAGES], with 12, and leaves the macros that end in # as
    // written.
    EXPECT_EQ(m.GetComponentText(), "[totalpages#] / [TotalPages#] [CopyName#] 12\r\n");
    m.ExtractMacros();
    // For copy 2 [CopyName#] takes the global CopyName2; [TOTALPAGES] is left for drawing, and of
    // the two TotalPages# macros only the first is replaced.
    EXPECT_EQ(m.Text(), "12 / [TotalPages#] Second copy [TOTALPAGES]\r\n");

    m.SetCopyNo(3);
    m.SetText(QStringLiteral("<[CopyName#]>"));
    m.ExtractMacros();
    // Copy 3 has no CopyName3 variable, so the macro shows as empty.
    EXPECT_EQ(m.Text(), "<>\r\n");

    m.SetAllowExpressions(false);
    m.SetText(QStringLiteral("[TotalPages#] [TOTALPAGES]"));
    // With expressions off, neither ExtractMacros nor GetComponentText replaces anything.
    m.ExtractMacros();
    EXPECT_EQ(m.Text(), "[TotalPages#] [TOTALPAGES]\r\n");
    EXPECT_EQ(m.GetComponentText(), "[TotalPages#] [TOTALPAGES]\r\n");
    // The variables are global, so the one set here is removed so that later tests do not see it.
    shared.DeleteVariable(QStringLiteral("CopyName2"));
}

// ---- property differences ----

TEST(MemoDiff, ChangedPropertiesInTheirOrderThenTheParagraphFlags)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    TpgnMemoView t(nullptr);
    TpgnMemoView m(nullptr);
    // Against an equal template only the text is written, and it is written even when empty.
    EXPECT_EQ(m.Diff(&t), R"( u="")");
    m.SetText(QStringLiteral("one"));
    EXPECT_EQ(m.Diff(&t), R"( u="one")");
    m.SetText(QStringLiteral("a<b\r\n\"c\"\r\n"));
    // The trailing CR LF is dropped and the text's special characters are written as entities.
    EXPECT_EQ(m.Diff(&t), R"( u="a&#60;b&#13;&#10;&#34;c&#34;")");

    m.SetText(QStringLiteral("x"));
    m.SetAutoWidth(true);
    m.SetCharSpacing(0.5);
    m.SetGapX(2.00005); // not more than 0.0001 apart
    m.SetGapY(3);
    m.SetHAlign(haRight);
    m.Highlight()->SetActive(true);
    m.SetLineSpacing(4);
    m.SetParagraphGap(1.25);
    m.SetRotation(-90);
    m.SetRTLReading(true);
    m.SetUnderlines(true);
    m.SetVAlign(vaCenter);
    m.SetWordWrap(false);
    m.DisplayFormat()->SetKind(fkNumeric);
    m.DisplayFormat()->SetDecimalSeparator(QStringLiteral(","));
    m.DisplayFormat()->SetThousandSeparator(QStringLiteral("\""));
    m.DisplayFormat()->SetFormatStr(QStringLiteral("%2.2n"));
    m.SetWidth(77); // with AutoWidth the width is no difference
    m.SetWordBreak(true);
    m.SetHideZeros(true);
    m.SetLastParaBreak(true);
    // GapX is left out because it is within 0.0001 of the template, and Width because of
    // AutoWidth. WordBreak and HideZeros, set above, write nothing here. The text sits between
    // LineSpacing and ParagraphGap, and LastParaBreak comes last.
    EXPECT_EQ(m.Diff(&t), " AutoWidth=\"1\" CharSpacing=\"0.5\" GapY=\"3\" HAlign=\"1\" Highlight.Active=\"1\""
                          " LineSpacing=\"4\" u=\"x\" ParagraphGap=\"1.25\" Rotation=\"-90\" RTLReading=\"1\""
                          " Underlines=\"1\" VAlign=\"2\" WordWrap=\"0\" DisplayFormat.Kind=\"1\""
                          " DisplayFormat.DecimalSeparator=\",\" DisplayFormat.ThousandSeparator=\"&#34;\""
                          " DisplayFormat.FormatStr=\"%2.2n\" LastParaBreak=\"1\"");
    // The next part of the split paragraph begins inside it.
    EXPECT_TRUE(m.FirstParaBreak());
    EXPECT_FALSE(m.LastParaBreak());
    EXPECT_TRUE(m.Diff(&t).endsWith(R"(DisplayFormat.FormatStr="%2.2n" FirstParaBreak="1")"));
    EXPECT_FALSE(m.FirstParaBreak());

    m.SetAutoWidth(false);
    t.SetAutoWidth(false);
    // With AutoWidth off on both objects the width differs and is written first, as w.
    EXPECT_TRUE(m.Diff(&t).startsWith(R"( w="77")"));
}

} // namespace
