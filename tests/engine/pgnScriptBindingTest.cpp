// A report's script reaching its own objects, the engine and the outline, in every syntax, and
// what a script may not do to a report while it is being built.

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassRTTI.h"
#include "model/pgnClassReport.h"
#include "model/pgnVariables.h"
#include "platform/TextMeasurer.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

struct SyntaxCase
{
    const char* Syntax;
    const char* Text;
};

const SyntaxCase kScripts[] = {
    {"PascalScript",
     "procedure MasterData1OnBeforePrint(Sender: TObject);\n"
     "begin\n"
     "  Memo2.Text := UpperCase(Report.GetDataset('DS').Value['Name']);\n"
     "  Report.Variables['Seen'] := Report.Variables['Seen'] + 1;\n"
     "end;\n"
     "procedure MasterData1OnAfterPrint(Sender: TObject);\n"
     "begin\n"
     "  if Report.GetDataset('DS').Value['Name'] = 'b' then\n"
     "  begin\n"
     "    Engine.ShowBand(Child1);\n"
     "    Outline.AddItem('B');\n"
     "  end;\n"
     "end;\n"
     "begin\n"
     "  Report.Variables['Seen'] := 0;\n"
     "end.\n"},
    {"C++Script",
     "void MasterData1OnBeforePrint(TObject Sender)\n"
     "{\n"
     "  Memo2.Text = UpperCase(Report.GetDataset(\"DS\").Value[\"Name\"]);\n"
     "  Report.Variables[\"Seen\"] = Report.Variables[\"Seen\"] + 1;\n"
     "}\n"
     "void MasterData1OnAfterPrint(TObject Sender)\n"
     "{\n"
     "  if (Report.GetDataset(\"DS\").Value[\"Name\"] == \"b\")\n"
     "  {\n"
     "    Engine.ShowBand(Child1);\n"
     "    Outline.AddItem(\"B\");\n"
     "  }\n"
     "}\n"
     "{\n"
     "  Report.Variables[\"Seen\"] = 0;\n"
     "}\n"},
    {"BasicScript",
     "Sub MasterData1OnBeforePrint(Sender)\n"
     "  Memo2.Text = UpperCase(Report.GetDataset(\"DS\").Value(\"Name\"))\n"
     "  Report.Variables[\"Seen\"] = Report.Variables[\"Seen\"] + 1\n"
     "End Sub\n"
     "Sub MasterData1OnAfterPrint(Sender)\n"
     "  If Report.GetDataset(\"DS\").Value(\"Name\") = \"b\" Then\n"
     "    Engine.ShowBand(Child1)\n"
     "    Outline.AddItem(\"B\")\n"
     "  End If\n"
     "End Sub\n"
     "Report.Variables[\"Seen\"] = 0\n"},
    {"JScript",
     "function MasterData1OnBeforePrint(Sender)\n"
     "{\n"
     "  Memo2.Text = UpperCase(Report.GetDataset(\"DS\").Value[\"Name\"]);\n"
     "  Report.Variables[\"Seen\"] = Report.Variables[\"Seen\"] + 1;\n"
     "}\n"
     "function MasterData1OnAfterPrint(Sender)\n"
     "{\n"
     "  if (Report.GetDataset(\"DS\").Value[\"Name\"] == \"b\")\n"
     "  {\n"
     "    Engine.ShowBand(Child1);\n"
     "    Outline.AddItem(\"B\");\n"
     "  }\n"
     "}\n"
     "Report.Variables[\"Seen\"] = 0;\n"},
};

class ScriptBinding : public ::testing::Test
{
public:
    ScriptBinding()
        : Settings(testsupport::pointSettings()),
          Measurer(std::make_shared<testsupport::FixedTextMeasurer>(10, 20)),
          Scoped(Measurer)
    {
        pgnEngineInitialize();
        Report = testsupport::silentReport();
        Report->EngineOptions()->SetDestroyForms(false);
        Page = testsupport::addA4Page(Report.get());
        auto* ds = new TpgnUserDataSet(Report.get());
        testsupport::answerFromTable(ds, QStringLiteral("DS"), {QStringLiteral("Name")},
                                     {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
        Report->DataSets()->Add(ds);
        Master = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("MasterData1"), 20, 0);
        Master->SetDataSet(ds);
        auto* memo = new TpgnMemoView(Master);
        memo->SetName(QStringLiteral("Memo2"));
        memo->SetBounds(0, 0, 200, 20);
        Child = testsupport::addBand<TpgnChild>(Page, QStringLiteral("Child1"), 20, 200);
    }

    TpgnPreviewPages* Pages() const { return dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }

    rtl::ScopedFormatSettings Settings;
    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer;
    platform::ScopedTextMeasurer Scoped;
    std::unique_ptr<TpgnReport> Report;
    TpgnReportPage* Page = nullptr;
    TpgnMasterData* Master = nullptr;
    TpgnChild* Child = nullptr;
};

TEST_F(ScriptBinding, EverySyntaxReachesObjectsEngineOutlineAndVariables)
{
    for (const SyntaxCase& c : kScripts) {
        SCOPED_TRACE(c.Syntax);
        Report->SetScriptLanguage(QLatin1String(c.Syntax));
        Report->ScriptText()->SetText(QString::fromUtf8(c.Text));
        Master->SetOnBeforePrint(QStringLiteral("MasterData1OnBeforePrint"));
        Master->SetOnAfterPrint(QStringLiteral("MasterData1OnAfterPrint"));
        ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();

        QStringList shown;
        for (TpgnBand* band : testsupport::storedBands(Pages(), 0)) {
            QString text = band->Name() + u'@' + QString::number(band->Top());
            for (TpgnComponent* o : band->Objects())
                if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o))
                    text += u':' + memo->GetText().trimmed();
            shown << text;
        }
        EXPECT_EQ(shown.join(u'|'), QStringLiteral("MasterData1@0:A|MasterData1@20:B|Child1@40|MasterData1@60:C"));

        TpgnCustomOutline* outline = Pages()->Outline();
        outline->LevelRoot();
        ASSERT_EQ(outline->Count(), 1);
        QString text;
        int page = -1, top = -1;
        outline->GetItem(0, text, page, top);
        EXPECT_EQ(text, QStringLiteral("B"));
        EXPECT_EQ(page, 0);
        EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("Seen")).toInt(), 3);
    }
}

// During a build the script may not free, clear or reload the report, nor what the build is in at
// that moment (the page it builds, the band it prints and that band's objects): the build ends with
// an error naming the call, and nothing is freed. Anything else it may free, as a host may.
// A build stopped from an event procedure leaves no stop behind for the next build, whose main block
// is empty and so never clears it itself.
TEST_F(ScriptBinding, AStopEndsWithTheBuildItStopped)
{
    Report->ScriptText()->SetText(QStringLiteral(
        "procedure Stop(Sender: TObject); begin Report.Terminated := True; end;\n"
        "begin end."));
    Master->SetOnBeforePrint(QStringLiteral("Stop"));
    Report->PrepareReport();
    EXPECT_TRUE(Report->Terminated());
    Master->SetOnBeforePrint(QString());
    std::vector<bool> stopped;
    Report->SetOnBeforePrint([&](TpgnReportComponent*) { stopped.push_back(Report->Script()->Terminated()); });
    ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
    EXPECT_FALSE(stopped.empty());
    EXPECT_EQ(std::count(stopped.begin(), stopped.end(), true), 0);
}

// Page2 of Report, 52 mm high inside its margins, holds a band drawn in parts: "Tall", two rows,
// each starting a page, with the text "Big" (grown to ten lines, b1 to b10), "Small" beside it
// and "Last" below it, between a page header "PH", a column header "CH", a column footer "CF" and
// a page footer "PF". Each row takes two pages: Big's first five lines and Small on the first,
// the rest of Big and Last on the second.
TpgnReportPage* addSplitPage(TpgnReport* Report)
{
    TpgnReportPage* page = testsupport::addA4Page(Report, QStringLiteral("Page2"));
    page->SetSizeAndDimensions(256, 210, 72);
    const auto text = [](TpgnBand* Band, const char* Name, double Left, double Top, const QString& Text) {
        auto* memo = new TpgnMemoView(Band);
        memo->SetName(QString::fromLatin1(Name));
        memo->SetBounds(Left, Top, 100, 20);
        memo->SetText(Text);
        return memo;
    };
    text(testsupport::addBand<TpgnPageHeader>(page, QStringLiteral("PageHeader1"), 20, 0), "PH",
         0, 0, QStringLiteral("ph[Page#]"));
    text(testsupport::addBand<TpgnColumnHeader>(page, QStringLiteral("ColumnHeader1"), 20, 30), "CH", 0, 0,
         QStringLiteral("ch"));
    auto* tall = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Tall"), 40, 60);
    tall->SetRowCount(2);
    tall->SetAllowSplit(true);
    tall->SetStretched(true);
    tall->SetStartNewPage(true);
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("b%1").arg(i);
    text(tall, "Big", 0, 0, lines.join(QLatin1Char('\n')))->SetStretchMode(smActualHeight);
    text(tall, "Small", 200, 0, QStringLiteral("small"));
    text(tall, "Last", 0, 20, QStringLiteral("last"));
    text(testsupport::addBand<TpgnColumnFooter>(page, QStringLiteral("ColumnFooter1"), 20, 110), "CF", 0, 0,
         QStringLiteral("cf"));
    text(testsupport::addBand<TpgnPageFooter>(page, QStringLiteral("PageFooter1"), 20, 140), "PF", 0, 0,
         QStringLiteral("pf[Page#]"));
    return page;
}

// Page2 of Report: a page header "PH", a page footer "PF" and two rows of "Rows" whose cells,
// three columns 300 wide, take two pages beside the text "RowName".
TpgnReportPage* addCrossTabPage(TpgnReport* Report)
{
    TpgnReportPage* page = testsupport::addA4Page(Report, QStringLiteral("Page2"));
    const auto text = [](TpgnBand* Band, const char* Name, double Left, const QString& Text) {
        auto* memo = new TpgnMemoView(Band);
        memo->SetName(QString::fromLatin1(Name));
        memo->SetBounds(Left, 0, 50, 20);
        memo->SetText(Text);
    };
    text(testsupport::addBand<TpgnPageHeader>(page, QStringLiteral("PageHeader1"), 20, 0), "PH", 0,
         QStringLiteral("ph[Page#]"));
    text(testsupport::addBand<TpgnPageFooter>(page, QStringLiteral("PageFooter1"), 20, 200), "PF", 0,
         QStringLiteral("pf[Page#]"));
    auto* rows = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Rows"), 20, 100);
    rows->SetRowCount(2);
    text(rows, "RowName", 0, QStringLiteral("row [Line]"));
    text(rows, "Cell", 60, QStringLiteral("c[Line]"));
    auto* columns = testsupport::addBand<TpgnMasterData>(page, QStringLiteral("Columns"), 0, 0);
    columns->SetVertical(true);
    columns->SetBounds(50, 0, 300, 100);
    columns->SetRowCount(3);
    return page;
}

TEST_F(ScriptBinding, AScriptCannotDestroyWhatRunsIt)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("r.qtm"));
    Report->SaveToFile(existing);
    // What a host's event that frees an object of Tall during the first row's split leaves
    // printed: Small, printed by then, is missing from the second row; Last from both.
    const char* const smallGone = ",,|ph2,ch,b1 b2 b3 b4 b5,small,cf,pf2|ph3,ch,b6 b7 b8 b9 b10,last,cf,pf3|"
                                  "ph4,ch,b1 b2 b3 b4 b5,cf,pf4|ph5,ch,b6 b7 b8 b9 b10,last,cf,pf5";
    const char* const lastGone = ",,|ph2,ch,b1 b2 b3 b4 b5,small,cf,pf2|ph3,ch,b6 b7 b8 b9 b10,cf,pf3|"
                                 "ph4,ch,b1 b2 b3 b4 b5,small,cf,pf4|ph5,ch,b6 b7 b8 b9 b10,cf,pf5";
    struct Case
    {
        const char* Statement;
        const char* Call;
        // The object whose OnBeforePrint runs the statement, at its print of that number.
        const char* From = "MasterData1";
        int At = 1;
        // What a host's event that frees the same object then leaves printed; none when the
        // host is told not to free it (what the build is in and not drawn in parts).
        const char* ByHost = nullptr;
        // The report's second page, and a band of the report with the objects it holds after
        // the build: nothing is freed.
        TpgnReportPage* (*Page)(TpgnReport*) = addSplitPage;
        const char* Holds = "Tall:Big,Small,Last";
    } cases[] = {
        // While MasterData1 prints its first row: the build is in its page, in the band and in
        // the band's text.
        {"Memo2.Free", "Free"},
        {"MasterData1.Free", "Free"},
        {"Page1.Free", "Free"},
        {"Report.Free", "Free"},
        {"MasterData1.Clear", "Clear"},
        {"Report.Clear", "Clear"},
        {"Report.ShowReport", "ShowReport"},
        {"Report.LoadFromFile('%1')", "LoadFromFile"},
        // While Tall is drawn in parts, from the bands that close its first page and open the
        // next: its objects are off the band then, printed already (Small) or still to print
        // (Last). A host's event frees them, and the split goes on without them.
        {"Small.Free", "Free", "PF", 1, smallGone},
        {"Small.Free", "Free", "CF", 1, smallGone},
        {"Small.Free", "Free", "PH", 2, smallGone},
        {"Small.Free", "Free", "CH", 2, smallGone},
        {"Last.Free", "Free", "PF", 1, lastGone},
        {"Last.Free", "Free", "PH", 2, lastGone},
        {"Big.Free", "Free", "PF", 1,
         ",,|ph2,ch,b1 b2 b3 b4 b5,small,cf,pf2|ph3,ch,last,cf,pf3|ph4,ch,small,last,cf,pf4"},
        // While a row of Rows goes on a second page for its third column, from the page's
        // footer and the next page's header: the row's own text is off the band then.
        {"RowName.Free", "Free", "PF", 1, nullptr, addCrossTabPage, "Rows:RowName"},
        {"RowName.Free", "Free", "PH", 2, nullptr, addCrossTabPage, "Rows:RowName"},
    };
    Report->SetScriptLanguage(QStringLiteral("PascalScript"));
    const auto objectNames = [](TpgnComponent* Parent) {
        QStringList names;
        for (TpgnComponent* c : Parent->Objects())
            names << c->Name();
        return names.join(QLatin1Char(',')).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statement + std::string(" from ") + c.From);
        TpgnReportPage* page = c.Page(Report.get());
        auto* from = dynamic_cast<TpgnReportComponent*>(Report->FindObject(QLatin1String(c.From)));
        ASSERT_NE(from, nullptr);
        const QString statement = QString::fromLatin1(c.Statement).replace(QLatin1String("%1"), existing);
        Report->ScriptText()->SetText(QStringLiteral("var n: Integer;\n"
                                                     "procedure Run(Sender: TObject);\n"
                                                     "begin n := n + 1; if n = %2 then %1; end;\n"
                                                     "begin end.")
                                          .arg(statement)
                                          .arg(c.At));
        from->SetOnBeforePrint(QStringLiteral("Run"));
        EXPECT_FALSE(Report->PrepareReport());
        EXPECT_TRUE(Report->Errors().Text().contains(QLatin1String(c.Call))) << Report->Errors().Text().toStdString();
        EXPECT_NE(Report->FindObject(QStringLiteral("Memo2")), nullptr);
        EXPECT_EQ(objectNames(Master), "Memo2");
        const QString holds = QString::fromLatin1(c.Holds);
        TpgnComponent* band = Report->FindObject(holds.section(QLatin1Char(':'), 0, 0));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(objectNames(band), holds.section(QLatin1Char(':'), 1).toStdString());
        from->SetOnBeforePrint(QString());

        if (c.ByHost) {
            TpgnComponent* freed = Report->FindObject(QString::fromLatin1(c.Statement).section(QLatin1Char('.'), 0, 0));
            Report->ScriptText()->SetText(QStringLiteral("begin end."));
            int n = 0;
            Report->SetOnBeforePrint([&](TpgnReportComponent* Sender) {
                if (Sender->Name() == QLatin1String(c.From) && ++n == c.At)
                    delete freed;
            });
            ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
            Report->SetOnBeforePrint(nullptr);
            EXPECT_EQ(testsupport::printedTexts(*Report).replace(QLatin1String("\r\n"), QLatin1String(" ")).toStdString(),
                      c.ByHost);
        }
        delete page;
    }
    // What the build is not in at that moment the script may free, as a host may: the build goes
    // on without it. So may the main block, before any page is built. A text freed on a band
    // printed later, below a text that grows there, is not moved with the rest.
    Master->SetOnBeforePrint(QStringLiteral("Run"));
    Master->SetChild(Child);
    auto* grows = new TpgnMemoView(Child);
    grows->SetName(QStringLiteral("Grows"));
    grows->SetBounds(0, 0, 200, 20);
    grows->SetText(QStringLiteral("g1\ng2"));
    grows->SetStretchMode(smActualHeight);
    for (const char* name : {"Below", "Under"}) {
        auto* below = new TpgnMemoView(Child);
        below->SetName(QString::fromLatin1(name));
        below->SetBounds(0, 20, 200, 20);
        below->SetText(QString::fromLatin1(name).toLower());
    }
    Report->ScriptText()->SetText(
        QStringLiteral("var n: Integer;\n"
                       "procedure Run(Sender: TObject); begin n := n + 1; if n = 2 then Below.Free; end;\n"
                       "begin end."));
    ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
    QStringList children;
    for (TpgnBand* band : testsupport::storedBands(Pages(), 0))
        for (TpgnComponent* o : band->Objects())
            if (band->Name() == QLatin1String("Child1"))
                children << o->Name() + QLatin1Char('@') + QString::number(o->Top());
    EXPECT_EQ(children.join(QLatin1Char(' ')).toStdString(),
              "Grows@0 Below@46 Under@46 Grows@0 Under@46 Grows@0 Under@46");
    delete grows;
    delete Report->FindObject(QStringLiteral("Under"));
    Master->SetChild(nullptr);
    Report->ScriptText()->SetText(
        QStringLiteral("var n: Integer;\n"
                       "procedure Run(Sender: TObject); begin n := n + 1; if n = 1 then Child1.Free; end;\n"
                       "begin end."));
    ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(Report->FindObject(QStringLiteral("Child1")), nullptr);
    EXPECT_EQ(testsupport::printedTexts(*Report).toStdString(), ",,");
    Master->SetOnBeforePrint(QString());
    Report->ScriptText()->SetText(QStringLiteral("begin Memo2.Free; end."));
    ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
    EXPECT_EQ(Report->FindObject(QStringLiteral("Memo2")), nullptr);
    EXPECT_EQ(testsupport::printedTexts(*Report).toStdString(), "");
    auto* memo = new TpgnMemoView(Master);
    memo->SetName(QStringLiteral("Memo2"));
    memo->SetBounds(0, 0, 200, 20);

    // A missing file returns False and changes nothing; a parent inside the object itself raises.
    Report->ScriptText()->SetText(QStringLiteral(
        "var ok: Boolean; msg: String;\n"
        "begin\n"
        "  ok := Report.LoadFromFile('/nonexistent/x.qtm');\n"
        "  try MasterData1.Parent := Memo2; except msg := ExceptionMessage; end;\n"
        "  Report.Variables['Loaded'] := ok;\n"
        "  Report.Variables['Msg'] := msg;\n"
        "  Report.Variables['Count'] := MasterData1.Objects.Count;\n"
        "end."));
    ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
    EXPECT_FALSE(Report->Variables()->GetVariable(QStringLiteral("Loaded")).toBool());
    EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("Msg")).toString(),
              QStringLiteral("MasterData1 cannot be put inside itself"));
    EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("Count")).toInt(), 1);
    EXPECT_EQ(Master->Parent(), Page);
}

// The report's classes under their own names, run as a report's main block in two syntaxes; what
// a line raises becomes "class: message".
TEST_F(ScriptBinding, ReportClassesInTwoSyntaxes)
{
    auto* memo = dynamic_cast<TpgnCustomMemoView*>(Report->FindObject(QStringLiteral("Memo2")));
    ASSERT_NE(memo, nullptr);
    const char* pascal = "var s: String; W: TWideStrings; V: TpgnVariables; A: TpgnArray; St: TpgnStyles;\n"
                         "  U: TpgnUserDataSet; L: TStringList;\n"
                         "begin\n"
                         "  try\n"
                         "    %1\n"
                         "  except s := ExceptionClassName + ': ' + ExceptionMessage; end;\n"
                         "  Report.Variables['s'] := s;\n"
                         "end.";
    const char* cpp = "string s; TWideStrings W; TpgnVariables V; TpgnArray A; TpgnStyles St;\n"
                      "TpgnUserDataSet U; TStringList L;\n"
                      "{\n"
                      "  try {\n"
                      "    %1\n"
                      "  } except { s = ExceptionClassName + \": \" + ExceptionMessage; }\n"
                      "  Report.Variables[\"s\"] = s;\n"
                      "}";
    struct Case
    {
        const char* Pascal;
        const char* Cpp;
        const char* Expected;
    } cases[] = {
        // A user data set is a data set.
        {"U := DS; U.First; U.Next; s := U.DisplayText['Name'] + IntToStr(U.RecordCount) + IntToStr(U.FieldsCount);",
         "U = DS; U.First; U.Next; s = U.DisplayText[\"Name\"] + IntToStr(U.RecordCount) + IntToStr(U.FieldsCount);",
         "b31"},
        {"L := TStringList.Create; DS.GetFieldList(L); s := L.Text; L.Free; DS.GetFieldList(nil);",
         "L = TStringList.Create; DS.GetFieldList(L); s = L.Text; L.Free; DS.GetFieldList(nil);",
         "EInvalidHandle: A string list is required"},
        // The wide string list: made by the script, and a text object's own lines.
        {"W := TWideStrings.Create; W.Add('x'); W.Insert(0, 'y'); W.AddObject('z', Report);"
         " s := IntToStr(W.Count) + W[0] + W.Strings[1] + IntToStr(W.IndexOf('x')) + W.ClassName"
         "; if W.Objects[2] = Report then s := s + '!'; W.Free;",
         "W = TWideStrings.Create; W.Add(\"x\"); W.Insert(0, \"y\"); W.AddObject(\"z\", Report);"
         " s = IntToStr(W.Count) + W[0] + W.Strings[1] + IntToStr(W.IndexOf(\"x\")) + W.ClassName"
         "; if (W.Objects[2] == Report) s = s + \"!\"; W.Free;",
         "3yx1TpgnWideStrings!"},
        {"s := IntToStr(Memo2.Lines.Count) + Memo2.Lines[1]; Memo2.Lines.Add('z'); W := Memo2.Lines;"
         " s := s + IntToStr(W.Count) + IntToStr(Memo2.Memo.Count);",
         "s = IntToStr(Memo2.Lines.Count) + Memo2.Lines[1]; Memo2.Lines.Add(\"z\"); W = Memo2.Lines;"
         " s = s + IntToStr(W.Count) + IntToStr(Memo2.Memo.Count);",
         "2l233"},
        {"W := TWideStrings.Create; W.Text := 'q'; Memo2.Lines := W; W.Free; s := Memo2.Text;",
         "W = TWideStrings.Create; W.Text = \"q\"; Memo2.Lines = W; W.Free; s = Memo2.Text;", "q\r\n"},
        {"W := TWideStrings.Create; W.Add('a'); s := W[5] + '|'; W.Delete(4);",
         "W = TWideStrings.Create; W.Add(\"a\"); s = W[5] + \"|\"; W.Delete(4);",
         "EListError: List index out of bounds (4)"},
        {"W := TWideStrings.Create; W.Insert(5, 'x');", "W = TWideStrings.Create; W.Insert(5, \"x\");",
         "Exception: Wide String Out of Bounds"},
        {"Memo2.Lines.Free;", "Memo2.Lines.Free;", "Exception: Cannot free TpgnWideStrings: it belongs to its owner"},
        // Variables and arrays the script makes and frees.
        {"V := TpgnVariables.Create; V['a'] := 1; V['b'] := 'x'; s := IntToStr(V['a']) + V['b'] + IntToStr(V.Count);"
         " V.Free;",
         "V = TpgnVariables.Create; V[\"a\"] = 1; V[\"b\"] = \"x\"; s = IntToStr(V[\"a\"]) + V[\"b\"] +"
         " IntToStr(V.Count); V.Free;",
         "1x2"},
        {"A := TpgnArray.Create; A[1] := 'one'; A['k'] := 2; s := A[1] + IntToStr(A['K']) + IntToStr(A.Count); A.Free;",
         "A = TpgnArray.Create; A[1] = \"one\"; A[\"k\"] = 2; s = A[1] + IntToStr(A[\"K\"]) + IntToStr(A.Count);"
         " A.Free;",
         "one22"},
        // Styles keep their report: Apply drops the style names the list does not have.
        {"St := TpgnStyles.Create(Report); St.Add.Name := 'A'; St.Add.Name := 'B'; L := TStringList.Create;"
         " St.GetList(L); s := L.CommaText + St[1].Name + St.Find('a').Name + IntToStr(St.Count) + Memo2.Style;"
         " St.Apply; s := s + '|' + Memo2.Style; L.Free; St.Free;",
         "St = TpgnStyles.Create(Report); St.Add.Name = \"A\"; St.Add.Name = \"B\"; L = TStringList.Create;"
         " St.GetList(L); s = L.CommaText + St[1].Name + St.Find(\"a\").Name + IntToStr(St.Count) + Memo2.Style;"
         " St.Apply; s = s + \"|\" + Memo2.Style; L.Free; St.Free;",
         "A,BBA2Gone|"},
        {"St := TpgnStyles.Create(nil); St.Apply; s := Memo2.Style;",
         "St = TpgnStyles.Create(nil); St.Apply; s = Memo2.Style;", "Gone"},
        {"Report.Styles.Free;", "Report.Styles.Free;", "Exception: Cannot free TpgnStyles: it belongs to its owner"},
        {"Engine.ShowBand(nil);", "Engine.ShowBand(nil);", "EInvalidHandle: ShowBand needs a band"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pascal);
        for (const auto& [syntax, text, line] : {std::tuple{"PascalScript", pascal, c.Pascal},
                                                  std::tuple{"C++Script", cpp, c.Cpp}}) {
            SCOPED_TRACE(syntax);
            memo->SetText(QStringLiteral("l1\nl2"));
            memo->SetStyle(QStringLiteral("Gone"));
            Report->SetScriptLanguage(QLatin1String(syntax));
            Report->ScriptText()->SetText(QString::fromLatin1(text).arg(QLatin1String(line)));
            ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
            EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("s")).toString().toStdString(), c.Expected);
        }
    }
}

// The report's own data set walked from the main block, a list the script makes and a text
// object's lines, in every syntax.
TEST_F(ScriptBinding, AUserDataSetAndListsInEverySyntax)
{
    const SyntaxCase scripts[] = {
        {"PascalScript",
         "var n: Integer; W: TWideStrings;\n"
         "begin\n"
         "  DS.First;\n"
         "  while not DS.Eof do begin n := n + 1; DS.Next; end;\n"
         "  W := TWideStrings.Create; W.Add('x');\n"
         "  Report.Variables['n'] := n;\n"
         "  Report.Variables['w'] := W.Count;\n"
         "  W.Free;\n"
         "  Report.Variables['lines'] := Memo2.Lines.Count;\n"
         "end.\n"},
        {"C++Script",
         "int n; TWideStrings W;\n"
         "{\n"
         "  DS.First;\n"
         "  while (!DS.Eof) { n = n + 1; DS.Next; }\n"
         "  W = TWideStrings.Create; W.Add(\"x\");\n"
         "  Report.Variables[\"n\"] = n;\n"
         "  Report.Variables[\"w\"] = W.Count;\n"
         "  W.Free;\n"
         "  Report.Variables[\"lines\"] = Memo2.Lines.Count;\n"
         "}\n"},
        {"BasicScript",
         "Dim n\n"
         "Dim W As TWideStrings\n"
         "n = 0\n"
         "DS.First\n"
         "While Not DS.Eof\n"
         "  n = n + 1\n"
         "  DS.Next\n"
         "Wend\n"
         "W = TWideStrings.Create\n"
         "W.Add(\"x\")\n"
         "Report.Variables[\"n\"] = n\n"
         "Report.Variables[\"w\"] = W.Count\n"
         "W.Free\n"
         "Report.Variables[\"lines\"] = Memo2.Lines.Count\n"},
        {"JScript",
         "var n = 0;\n"
         "DS.First();\n"
         "while (!DS.Eof) { n = n + 1; DS.Next(); }\n"
         // An untyped variable reaches the members through a cast.
         "var W = TWideStrings.Create; TWideStrings(W).Add(\"x\");\n"
         "Report.Variables[\"n\"] = n;\n"
         "Report.Variables[\"w\"] = TWideStrings(W).Count;\n"
         "TWideStrings(W).Free();\n"
         "Report.Variables[\"lines\"] = Memo2.Lines.Count;\n"},
    };
    auto* memo = dynamic_cast<TpgnCustomMemoView*>(Report->FindObject(QStringLiteral("Memo2")));
    ASSERT_NE(memo, nullptr);
    memo->SetText(QStringLiteral("one\ntwo"));
    for (const SyntaxCase& c : scripts) {
        SCOPED_TRACE(c.Syntax);
        Report->Variables()->Clear();
        Report->SetScriptLanguage(QLatin1String(c.Syntax));
        Report->ScriptText()->SetText(QString::fromUtf8(c.Text));
        ASSERT_TRUE(Report->PrepareReport()) << Report->Errors().Text().toStdString();
        EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("n")).toInt(), 3);
        EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("w")).toInt(), 1);
        EXPECT_EQ(Report->Variables()->GetVariable(QStringLiteral("lines")).toInt(), 2);
    }
}

// Every class the report's scripts know is named explicitly: the engine hands in its own, and a
// class that is none of those the libraries hand in is refused at once.
TEST_F(ScriptBinding, EngineClassesAreHandedInAndNothingElseIs)
{
    TktScript script;
    script.AddRTTI();
    for (const auto& [name, ancestor] : {std::pair{"TpgnEngine", "TpgnCustomEngine"},
                                         std::pair{"TpgnOutline", "TpgnCustomOutline"},
                                         std::pair{"TpgnUserDataSet", "TpgnDataSet"},
                                         std::pair{"TpgnCustomDBDataSet", "TpgnDataSet"},
                                         std::pair{"TWideStrings", "TPersistent"}}) {
        TktClassVariable* cls = script.FindClass(QLatin1String(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Ancestor(), QLatin1String(ancestor)) << name;
    }
    EXPECT_THROW(pgnClassRTTI::SupplyClass(TpgnMemoView::staticClassInfo()), rtl::Exception);
    // Only the add-in objects' classes are left, for a program without them.
    EXPECT_EQ(pgnClassRTTI::MissingClasses().join(u','),
              QStringLiteral("TpgnDMPMemoView,TpgnDMPLineView,TpgnDMPCommand,TpgnDMPPage"));
}

} // namespace

