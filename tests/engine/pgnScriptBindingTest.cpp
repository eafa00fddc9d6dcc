// A report's script reaching its own objects, the engine and the outline, in every syntax, and
// what a script may not do to a report while it is being built.

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassReport.h"
#include "model/pgnVariables.h"
#include "platform/TextMeasurer.h"
#include "rtl/FormatSettings.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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

// During a build the script may not free, clear or reload the report or its objects: the build
// ends with an error naming the call, and nothing is freed.
TEST_F(ScriptBinding, AScriptCannotDestroyWhatRunsIt)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("r.qtm"));
    Report->SaveToFile(existing);
    struct Case
    {
        const char* Statement;
        const char* Call;
    } cases[] = {
        {"Memo2.Free", "Free"},
        {"Report.Free", "Free"},
        {"MasterData1.Clear", "Clear"},
        {"Report.Clear", "Clear"},
        {"Report.ShowReport", "ShowReport"},
        {"Report.LoadFromFile('%1')", "LoadFromFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statement);
        Report->SetScriptLanguage(QStringLiteral("PascalScript"));
        const QString statement = QString::fromLatin1(c.Statement).replace(QLatin1String("%1"), existing);
        Report->ScriptText()->SetText(QStringLiteral("begin %1; end.").arg(statement));
        EXPECT_FALSE(Report->PrepareReport());
        EXPECT_TRUE(Report->Errors().Text().contains(QLatin1String(c.Call))) << Report->Errors().Text().toStdString();
        EXPECT_NE(Report->FindObject(QStringLiteral("Memo2")), nullptr);
        EXPECT_EQ(Master->Objects().size(), 1u);
    }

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

} // namespace
