// The system-text and aggregate dialog, driven through the dialog table and the modal hook.

#include "tests/dialogs/TextDialogsFixture.h"

#include "dialogs/text/pgnEditSysMemo.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnUnicodeUtils.h"
#include "preview/pgnCtrls.h"
#include "tests/support/Screenshots.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using texttest::clickBox;
using texttest::TextDialogsFixture;

namespace {

// Returns the entries in box order, so a test can check both the list and its order.
QStringList listTexts(const QComboBox* Box)
{
    QStringList Texts;
    for (int I = 0; I < Box->count(); ++I)
        Texts << Box->itemText(I);
    return Texts;
}

// Chooses an entry by its text as the user would: the box's change signal runs the handler.
void choose(QComboBox* Box, const char* Text)
{
    const int Index = Box->findText(QLatin1String(Text));
    // A fatal assertion inside a helper returns only from the helper. After a failure here, the
    // calling test goes on with the box unchanged.
    ASSERT_GE(Index, 0) << Text;
    Box->setCurrentIndex(Index);
}

TEST(SysMemoEditor, AnAggregateOfAnExpressionOverABandWithBothOptions)
{
    TextDialogsFixture F;
    TpgnWideStrings Lines;
    Lines.SetText(QStringLiteral("old text"));
    QString Sample;
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnSysMemoEditorForm&>(D);
        // The form is shown so that focus and key clicks reach the expression edit as they would
        // for a user.
        D.show();
        clickBox(Form.AggregateRB);
        choose(Form.FunctionCB, "AVG");
        choose(Form.DataBandCB, "MasterData1");
        Form.ExpressionE->setFocus();
        QTest::keyClicks(Form.ExpressionE, QStringLiteral("<Price> * 2"));
        clickBox(Form.CountInvisibleCB);
        clickBox(Form.RunningTotalCB);
        Sample = Form.SampleL->text();
        QTest::mouseClick(Form.OKB, Qt::LeftButton);
        return Form.result();
    });
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnSysMemoEditorForm"), &Lines));
    // With both options on, the call ends in 3. BuildsTheAggregateCall shows that running total
    // alone gives 2.
    EXPECT_EQ(Sample, QStringLiteral("AVG(<Price> * 2,MasterData1,3)"));
    // On OK the form brackets the aggregate, and the strings end in "\r\n" when read back.
    EXPECT_EQ(Lines.Text(), QStringLiteral("[AVG(<Price> * 2,MasterData1,3)]\r\n"));
}

struct AggregateCase
{
    const char* Function; // "" for none
    // Band, DataSet and Field also use "" to mean the box is left unchosen.
    const char* Band;
    const char* DataSet;
    const char* Field;
    bool CountInvisible;
    bool RunningTotal;
    // Expected is checked against both CreateAggregate and the sample label, so the label must
    // track the controls.
    const char* Expected;
};

TEST(SysMemoEditor, BuildsTheAggregateCall)
{
    TextDialogsFixture F;
    const AggregateCase Cases[] = {
        {"SUM", "MasterData1", "Orders", "Amount", false, false, "SUM(<Orders.\"Amount\">,MasterData1)"},
        {"SUM", "", "Orders", "Amount", true, false, "SUM(<Orders.\"Amount\">)"},
        {"MAX", "MasterData1", "Orders", "Price", false, true, "MAX(<Orders.\"Price\">,MasterData1,2)"},
        {"COUNT", "MasterData1", "", "", false, false, "COUNT(MasterData1)"},
        {"COUNT", "MasterData1", "", "", false, true, "COUNT(MasterData1,2)"},
        {"COUNT", "", "", "", false, true, "COUNT(,2)"},
        {"COUNT", "", "", "", true, true, "COUNT(,3)"},
        {"", "MasterData1", "Orders", "Amount", false, false, "(<Orders.\"Amount\">,MasterData1)"},
        {"MIN", "", "Orders", "", false, false, "MIN()"},
    };
    for (const AggregateCase& C : Cases) {
        SCOPED_TRACE(C.Expected);
        TpgnSysMemoEditorForm Form(&F.designer);
        Form.AggregateRB->setChecked(true);
        // An empty string skips the choice entirely, so the box keeps whatever the form set as its
        // default.
        if (*C.Function)
            choose(Form.FunctionCB, C.Function);
        if (*C.Band)
            choose(Form.DataBandCB, C.Band);
        if (*C.DataSet)
            choose(Form.DataSetCB, C.DataSet);
        if (*C.Field)
            choose(Form.DataFieldCB, C.Field);
        Form.CountInvisibleCB->setChecked(C.CountInvisible);
        Form.RunningTotalCB->setChecked(C.RunningTotal);
        EXPECT_EQ(Form.CreateAggregate(), QLatin1String(C.Expected));
        EXPECT_EQ(Form.SampleL->text(), QLatin1String(C.Expected));
    }
}

TEST(SysMemoEditor, ABandSelectsItsDataSetAndListsItsFields)
{
    TextDialogsFixture F;
    TpgnSysMemoEditorForm Form(&F.designer);
    EXPECT_EQ(listTexts(Form.DataBandCB), (QStringList{"MasterData1", "UserBand"}));
    EXPECT_EQ(listTexts(Form.DataSetCB), (QStringList{"Orders", "Users"}));
    // No data set is chosen until a band picks one.
    EXPECT_EQ(Form.DataSetCB->currentIndex(), -1);

    Form.ExpressionE->setText(QStringLiteral("1"));
    choose(Form.DataBandCB, "MasterData1");
    // Choosing a band over a data set selects that data set and fills the field list. The
    // expression is emptied because a field will replace it.
    EXPECT_EQ(Form.DataSetCB->currentText(), QStringLiteral("Orders"));
    EXPECT_EQ(listTexts(Form.DataFieldCB), (QStringList{"Amount", "Price"}));
    EXPECT_EQ(Form.DataFieldCB->currentIndex(), -1);
    EXPECT_EQ(Form.ExpressionE->text(), QString());

    // A band over a user data set leaves the data-set box as it is.
    choose(Form.DataBandCB, "UserBand");
    EXPECT_EQ(Form.DataSetCB->currentText(), QStringLiteral("Orders"));

    // Choosing a field empties the expression.
    Form.ExpressionE->setText(QStringLiteral("2"));
    choose(Form.DataFieldCB, "Price");
    EXPECT_EQ(Form.ExpressionE->text(), QString());
}

TEST(SysMemoEditor, OpensOnTheObjectsTextAndAnswersItsChoice)
{
    TextDialogsFixture F;
    struct Case
    {
        const char* In;
        bool SysVariable;
        int Selected;
        const char* TextE;
        const char* Out;
    };
    const Case Cases[] = {
        {"[PAGE#]\r\n", true, 2, "", "[PAGE#]\r\n"},
        {"Total: [SUM(<x>)]\r\n", false, -1, "Total: [SUM(<x>)]", "Total: [SUM(<x>)]\r\n"},
        // Empty: "System variable" with nothing selected; OK gives the (empty) text box.
        {"", true, -1, "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.In);
        TpgnWideStrings Lines;
        Lines.SetText(QLatin1String(C.In));
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnSysMemoEditorForm&>(D);
            EXPECT_EQ(Form.SysVariableRB->isChecked(), C.SysVariable);
            EXPECT_EQ(Form.TextRB->isChecked(), !C.SysVariable);
            EXPECT_EQ(Form.SysVariableCB->currentIndex(), C.Selected);
            EXPECT_EQ(Form.TextE->text(), QLatin1String(C.TextE));
            EXPECT_EQ(Form.SampleL->text(), QString());
            return mrOk;
        });
        // The form is closed with mrOk and no edits, so Out is the text the form gives back
        // unchanged.
        EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnSysMemoEditorForm"), &Lines));
        EXPECT_EQ(Lines.Text(), QLatin1String(C.Out));
    }

    // Cancel gives nothing back.
    TpgnWideStrings Lines;
    Lines.SetText(QStringLiteral("[DATE]"));
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnSysMemoEditorForm&>(D);
        // A selection change followed by Cancel must leave the strings as they were.
        Form.SysVariableCB->setCurrentIndex(1);
        return mrCancel;
    });
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnSysMemoEditorForm"), &Lines));
    // SetText without a line break still reads back with "\r\n" added.
    EXPECT_EQ(Lines.Text(), QStringLiteral("[DATE]\r\n"));
}

TEST(SysMemoEditor, TheSystemVariablesAndTheCaptions)
{
    TextDialogsFixture F;
    TpgnSysMemoEditorForm Form(&F.designer);
    EXPECT_EQ(listTexts(Form.SysVariableCB), (QStringList{"[DATE]", "[TIME]", "[PAGE#]", "[TOTALPAGES#]",
                                                          "[PAGE#] of [TOTALPAGES#]", "[LINE#]"}));
    EXPECT_EQ(listTexts(Form.FunctionCB), (QStringList{"SUM", "MIN", "MAX", "AVG", "COUNT"}));
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("System Memo"));
    EXPECT_EQ(Form.AggregateRB->text(), QStringLiteral("Aggregate value"));
    EXPECT_EQ(Form.SysVariableRB->text(), QStringLiteral("System variable"));
    EXPECT_EQ(Form.CountInvisibleCB->text(), QStringLiteral("Count invisible bands"));
    EXPECT_EQ(Form.RunningTotalCB->text(), QStringLiteral("Running total"));
    EXPECT_EQ(Form.DataFieldL->text(), QStringLiteral("DataField"));
    EXPECT_STREQ(Form.metaObject()->className(), "TpgnSysMemoEditorForm");
}

TEST(SysMemoEditor, TheExpressionButtonAsksTheDesigner)
{
    TextDialogsFixture F;
    // The designer answers each request in turn. The empty second answer leaves the expression as
    // it was.
    F.designer.Answers = {QStringLiteral("<Orders.\"Amount\"> * 2"), QString()};
    TpgnSysMemoEditorForm Form(&F.designer);
    Form.AggregateRB->setChecked(true);
    choose(Form.FunctionCB, "SUM");
    Form.ExpressionE->setText(QStringLiteral("1"));
    Form.ExpressionE->Button()->click();
    EXPECT_EQ(Form.SampleL->text(), QStringLiteral("SUM(<Orders.\"Amount\"> * 2)"));
    Form.ExpressionE->Button()->click();
    EXPECT_EQ(Form.ExpressionE->text(), QStringLiteral("<Orders.\"Amount\"> * 2"));
    // Asked records the expression the form passed to each request: first the typed "1", then the
    // first answer.
    EXPECT_EQ(F.designer.Asked, (QStringList{"1", "<Orders.\"Amount\"> * 2"}));
}

TEST(SysMemoEditor, AggregateOnlyShowsThePanelAndTheButtons)
{
    TextDialogsFixture F;
    TpgnSysMemoEditorForm Form(&F.designer);
    // FAggregateOnly is set before FormShow, which uses it to build the insert-aggregate layout.
    Form.FAggregateOnly = true;
    Form.FormShow();
    // The form is shown so that isVisible below reflects what FormShow hid.
    Form.show();
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Insert Aggregate"));
    // The smaller height moves the panel to the top and the buttons up under it.
    EXPECT_EQ(Form.height(), 268);
    EXPECT_EQ(Form.AggregatePanel->y(), 4);
    EXPECT_EQ(Form.OKB->y(), 235);
    EXPECT_EQ(Form.CancelB->y(), 235);
    EXPECT_TRUE(Form.AggregateRB->isChecked());
    for (QWidget* W : std::initializer_list<QWidget*>{Form.SysVariableRB, Form.AggregateRB, Form.TextRB,
                                                      Form.GroupBox1, Form.GroupBox2})
        EXPECT_FALSE(W->isVisible()) << W->objectName().toStdString();
    EXPECT_TRUE(Form.AggregatePanel->isVisible());
    choose(Form.FunctionCB, "SUM");
    choose(Form.DataBandCB, "MasterData1");
    // The field's data set is the one the band selected, so the sample shows Orders.
    choose(Form.DataFieldCB, "Amount");
    EXPECT_EQ(Form.SampleL->text(), QStringLiteral("SUM(<Orders.\"Amount\">,MasterData1)"));
    testsupport::saveGrab(Form, "sysmemo_aggregate_only.png");
    Form.hide();
}

} // namespace
