// A report's script in a program with the designer: its start-up registers what the viewer's does,
// so a script the viewer runs also runs in the designer's preview.

#include "dialogs/pgnDialogsInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassRTTI.h"
#include "platform/MessageBox.h"
#include "script/kt_iinterpreter.h"
#include "tests/support/EngineTemplates.h"

#include <gtest/gtest.h>

namespace {

// The report's text object "Amount" in the first band of the first prepared page.
TpgnCustomMemoView* preparedAmount(TpgnReport& Report)
{
    auto* pages = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
    if (!pages)
        return nullptr;
    for (TpgnBand* band : testsupport::storedBands(pages, 0))
        for (TpgnComponent* o : band->Objects())
            if (o->Name() == QLatin1String("Amount"))
                return dynamic_cast<TpgnCustomMemoView*>(o);
    return nullptr;
}

} // namespace

TEST(DesignProgramScripts, AReportPreparedAfterTheDesignersStartUpKnowsTheGuiBindings)
{
    pgnDesignProgramInitialize();
    QStringList shown;
    platform::ScopedMessageBoxHook answer([&](const platform::MessageBoxRequest& Request) {
        shown << Request.Text;
        return mrOk;
    });
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    report->EngineOptions()->SetDestroyForms(false); // the template lives in code
    TpgnReportPage* page = testsupport::addA4Page(report.get());
    auto* band = testsupport::addBand<TpgnReportTitle>(page, QStringLiteral("ReportTitle1"), 20, 0);
    auto* amount = new TpgnMemoView(band);
    amount->SetName(QStringLiteral("Amount"));
    amount->SetBounds(0, 0, 200, 20);
    amount->SetText(QStringLiteral("12"));
    amount->SetOnBeforePrint(QStringLiteral("AmountOnBeforePrint"));
    // Named colours (graphics), a message box (dialogs), a chart series class (chart binding).
    report->ScriptText()->SetText(QStringLiteral("procedure AmountOnBeforePrint(Sender: TObject);\n"
                                                 "var Series: TBarSeries;\n"
                                                 "begin\n"
                                                 "  Series := nil;\n"
                                                 "  Amount.Font.Color := claRed;\n"
                                                 "  ShowMessage('Amount ' + IntToStr(Amount.Font.Color));\n"
                                                 "end;\n"
                                                 "begin\n"
                                                 "end."));
    ASSERT_TRUE(report->PrepareReport()) << report->Errors().Text().toStdString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Amount %1").arg(static_cast<int32_t>(0xFFFF0000u))}));
    TpgnCustomMemoView* printed = preparedAmount(*report);
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->Font()->Color(), 0xFFFF0000u);

    // "clRed" is no name of any binding, in the viewer either: the script says so.
    report->ScriptText()->SetText(QStringLiteral("begin\n  Amount.Font.Color := clRed;\nend."));
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_TRUE(report->Errors().Text().contains(QStringLiteral("Undeclared identifier: 'clRed'")))
        << report->Errors().Text().toStdString();
}

// With every library started, a report's script knows every report class: none is missing, none
// left out for want of its ancestor.
TEST(DesignProgramScripts, EveryReportClassIsKnownAfterTheDesignersStartUp)
{
    pgnDesignProgramInitialize();
    EXPECT_EQ(pgnClassRTTI::MissingClasses(), QStringList());
    TktScript script;
    script.AddRTTI();
    for (const char* name : {"TWideStrings", "TpgnDataSet", "TpgnUserDataSet", "TpgnCustomMemoView", "TpgnDMPMemoView",
                             "TpgnDMPLineView", "TpgnDMPCommand", "TpgnDMPPage", "TpgnVariables", "TpgnStyles",
                             "TpgnReport", "TpgnEngine", "TpgnOutline"})
        EXPECT_NE(script.FindClass(QString::fromLatin1(name)), nullptr) << name;
}
