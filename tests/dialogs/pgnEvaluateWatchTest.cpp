// The evaluate window and the watch window: the rendering of values, evaluation on Enter, watch entry,
// the watch list's lines, its check boxes and its refusal to close.

#include "dialogs/data/pgnEvaluateForm.h"
#include "dialogs/data/pgnWatchForm.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/Screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EvaluateWatch : public ::testing::Test
{
protected:
    EvaluateWatch()
    {
        ktInitialize();
        pgnResInitialize();
        pgnDialogsInitialize();
        // The expressions below use PascalScript syntax, such as div and single-quoted strings.
        script.SetSyntaxType(QStringLiteral("PascalScript"));
    }

    // Invariant format settings for the fixture's lifetime keep 1.5 rendered with a point whatever
    // the machine's locale.
    rtl::ScopedFormatSettings pin{rtl::FormatSettings::invariant()};
    TktScript script;
};

QStringList lines(QListWidget* List)
{
    QStringList result;
    for (int i = 0; i < List->count(); ++i)
        result << List->item(i)->text();
    return result;
}

QList<Qt::CheckState> checks(QListWidget* List)
{
    QList<Qt::CheckState> result;
    for (int i = 0; i < List->count(); ++i)
        result << List->item(i)->checkState();
    return result;
}

TEST_F(EvaluateWatch, ValuesAreRenderedByKind)
{
    // Integers show plainly, booleans as True or False, strings in single quotes and Null as Null.
    // An expression that raises shows the error's message in place of a value.
    const struct
    {
        const char* Expression;
        const char* Shown;
    } cases[] = {
        {"2 * 3", "6"},       {"1 = 1", "True"},           {"1 = 2", "False"},
        {"'a' + 'b'", "'ab'"}, {"Null", "Null"},           {"1.5", "1.5"},
        {"1 div 0", "Division by zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pgnEvaluateText(&script, QString::fromLatin1(c.Expression)), QString::fromLatin1(c.Shown))
            << c.Expression;
    // Without a script, the text comes back empty.
    EXPECT_EQ(pgnEvaluateText(nullptr, QStringLiteral("1")), QString());
}

TEST_F(EvaluateWatch, EnterEvaluatesAndKeepsTheExpressionSelected)
{
    TpgnEvaluateForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Evaluate"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Expression"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Result"));
    EXPECT_EQ(form.size(), QSize(281, 163));
    form.SetScript(&script);
    form.ExpressionE->setText(QStringLiteral("2 * 3"));
    form.FormShow();
    form.show();
    // Enter in the expression box evaluates into the result memo, then reselects the whole
    // expression.
    QTest::keyClick(form.ExpressionE, Qt::Key_Return);
    EXPECT_EQ(form.ResultM->toPlainText(), QStringLiteral("6"));
    EXPECT_EQ(form.ExpressionE->selectedText(), QStringLiteral("2 * 3"));
    EXPECT_TRUE(form.isVisible()) << "Enter evaluates, it does not close";

    form.ExpressionE->setText(QStringLiteral("1 div 0"));
    // Key_Enter, the keypad key, does the same as Return, and the raised division error shows as
    // text.
    QTest::keyClick(form.ExpressionE, Qt::Key_Enter);
    EXPECT_EQ(form.ResultM->toPlainText(), QStringLiteral("Division by zero"));
    testsupport::saveGrab(form, "evaluate.png");
    // Escape still closes the window.
    QTest::keyClick(form.ExpressionE, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(EvaluateWatch, WatchEntryCollectsTheExpressionWithoutEvaluating)
{
    QString seen;
    int shown = 0;
    // The hook checks the watch-entry layout: OK shown, result memo and its label hidden, height
    // 85.
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto* form = dynamic_cast<TpgnEvaluateForm*>(&d);
        if (!form)
            return mrCancel;
        ++shown;
        EXPECT_TRUE(form->IsWatch());
        EXPECT_FALSE(form->OkB->isHidden());
        EXPECT_TRUE(form->ResultM->isHidden());
        EXPECT_TRUE(form->Label2->isHidden());
        EXPECT_EQ(form->height(), 85);
        seen = form->ExpressionE->text();
        form->show();
        form->ExpressionE->setText(QStringLiteral("x + 1"));
        QTest::keyClick(form->ExpressionE, Qt::Key_Return);
        EXPECT_TRUE(form->ResultM->toPlainText().isEmpty()) << "Enter does not evaluate in watch entry";
        // Only an mrOk set by the key press is passed on, so a true from EditWatch proves that
        // Enter pressed OK.
        return d.result() == mrOk ? mrOk : mrCancel;
    });
    // EditWatch opens on the expression passed in and writes the new one back into it on OK.
    QString expr = QStringLiteral("x");
    EXPECT_TRUE(TpgnEvaluateForm::EditWatch(nullptr, expr));
    EXPECT_EQ(seen, QStringLiteral("x"));
    EXPECT_EQ(expr, QStringLiteral("x + 1")) << "Enter presses the default OK button";
    EXPECT_EQ(shown, 1);
}

TEST_F(EvaluateWatch, TheEvaluateSlotShowsTheWindowOnTheScriptWithTheExpression)
{
    QString result;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto* form = dynamic_cast<TpgnEvaluateForm*>(&d);
        EXPECT_TRUE(form);
        if (!form)
            return mrCancel;
        EXPECT_FALSE(form->IsWatch());
        // Evaluate is called directly. A result of 6 shows the slot gave the form both the script
        // and the expression.
        form->Evaluate();
        result = form->ResultM->toPlainText();
        return mrCancel;
    });
    ASSERT_TRUE(pgnDialogTable().TpgnEvaluateForm);
    pgnDialogTable().TpgnEvaluateForm(nullptr, &script, QStringLiteral("2 * 3"));
    EXPECT_EQ(result, QStringLiteral("6"));
}

TEST_F(EvaluateWatch, WatchLinesShowValuesOnlyWhileAScriptRuns)
{
    ASSERT_TRUE(pgnDialogTable().TpgnWatchForm);
    QWidget owner;
    // The slot builds the window as a child of the owner passed in and returns it through its
    // IpgnWatchWindow interface.
    IpgnWatchWindow* window = pgnDialogTable().TpgnWatchForm(&owner);
    auto* form = dynamic_cast<TpgnWatchForm*>(window);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->parentWidget(), &owner);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Watches"));
    EXPECT_EQ(form->AddB->Hint(), QStringLiteral("Add Watch"));
    EXPECT_EQ(form->DeleteB->Hint(), QStringLiteral("Delete Watch"));
    EXPECT_EQ(form->EditB->Hint(), QStringLiteral("Edit Watch"));

    // Restored watches come back disabled.
    window->SetWatchList({QStringLiteral("1 div 0"), QStringLiteral("2 * 3"), QStringLiteral("'a'")});
    EXPECT_EQ(lines(form->WatchLB), (QStringList{"1 div 0: disabled", "2 * 3: disabled", "'a': disabled"}));
    EXPECT_EQ(checks(form->WatchLB), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));

    // Ticking a line's box enables that watch.
    for (int i = 0; i < 3; ++i)
        form->WatchLB->item(i)->setCheckState(Qt::Checked);
    // An enabled watch with no running script says not accessible instead of a value.
    EXPECT_EQ(lines(form->WatchLB),
              (QStringList{"1 div 0: not accessible", "2 * 3: not accessible", "'a': not accessible"}));

    window->SetScript(&script);
    window->SetScriptRunning(true);
    // Values appear only once all three are in place: a script, the running flag and an
    // UpdateWatches call.
    window->UpdateWatches();
    EXPECT_EQ(lines(form->WatchLB), (QStringList{"1 div 0: Division by zero", "2 * 3: 6", "'a': 'a'"}))
        << "a watch that raises shows its message; the next ones their values";
    EXPECT_EQ(checks(form->WatchLB), (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Checked}));

    // WatchLBClickCheck acts on the current row and turns its checked watch off. DeleteBClick then
    // removes that same row, and WatchList gives back the bare expressions without their suffixes.
    form->WatchLB->setCurrentRow(1);
    form->WatchLBClickCheck();
    EXPECT_EQ(lines(form->WatchLB)[1], QStringLiteral("2 * 3: disabled"));
    EXPECT_EQ(form->WatchLB->item(1)->checkState(), Qt::Unchecked);
    form->DeleteBClick();
    EXPECT_EQ(window->WatchList(), (QStringList{"1 div 0", "'a'"}));

    form->show();
    testsupport::saveGrab(*form, "watches.png");
    form->close();
    EXPECT_TRUE(form->isVisible()) << "the watch window refuses to close";
}

TEST_F(EvaluateWatch, AddAndEditGoThroughWatchEntry)
{
    QWidget owner;
    TpgnWatchForm form(&owner);
    QString answer = QStringLiteral("2 * 3");
    QWidget* parentSeen = nullptr;
    // The hook answers the entry window with answer, or cancels once answer is empty.
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        auto* entry = dynamic_cast<TpgnEvaluateForm*>(&d);
        if (!entry || answer.isEmpty())
            return mrCancel;
        parentSeen = entry->parentWidget();
        entry->ExpressionE->setText(answer);
        return mrOk;
    });
    form.SetScript(&script);
    form.SetScriptRunning(true);
    // A watch added while the script runs is enabled at once and shows its value.
    form.AddBClick();
    EXPECT_EQ(parentSeen, &owner) << "the entry window belongs to the watch window's owner";
    EXPECT_EQ(lines(form.WatchLB), QStringList{"2 * 3: 6"});
    form.WatchLB->setCurrentRow(0);
    answer = QStringLiteral("3 * 3");
    // Edit replaces the current row's expression and evaluates it again, so 3 * 3 shows 9.
    form.EditBClick();
    EXPECT_EQ(lines(form.WatchLB), QStringList{"3 * 3: 9"});
    answer.clear();
    // With answer empty, both Edit and Add are cancelled.
    form.EditBClick();
    form.AddBClick();
    EXPECT_EQ(lines(form.WatchLB), QStringList{"3 * 3: 9"}) << "Cancel changes nothing";
    // Row -1 means no line is current.
    form.WatchLB->setCurrentRow(-1);
    form.DeleteBClick();
    EXPECT_EQ(form.Watches().size(), 1u) << "without a selected line nothing is deleted";
}

} // namespace
