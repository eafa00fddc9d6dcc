/*
 * Checks that, once the general resources and the dialog tables are loaded, the password form and
 * the inherit-error form show the expected English title, label, button and radio-button texts.
 */
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnInheritError.h"
#include "model/pgnPassw.h"
#include "model/pgnRes.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// With the designer's table the report-time forms speak its texts.
TEST(ReportFormsWithDesignerTable, PasswordAndInheritErrorTexts)
{
    // Both loaders run before either form is built; the expected strings are the same as designer
    // rows 5000–5001 and 6000–6003 and general rows 1 and 2.
    pgnResInitialize();
    pgnDialogsInitialize();

    TpgnPasswordForm password;
    EXPECT_EQ(password.windowTitle(), QStringLiteral("Password"));
    EXPECT_EQ(password.PasswordL->text(), QStringLiteral("Enter the password:"));
    EXPECT_EQ(password.OkB->text(), QStringLiteral("OK"));
    EXPECT_EQ(password.CancelB->text(), QStringLiteral("Cancel"));

    TpgnInheritErrorForm inherit;
    EXPECT_EQ(inherit.windowTitle(), QStringLiteral("Inherit error"));
    EXPECT_EQ(inherit.MessageL->text(),
              QStringLiteral("Base and inherited reports have duplicate objects. What should we do?"));
    EXPECT_EQ(inherit.DeleteRB->text(), QStringLiteral("Delete duplicates"));
    EXPECT_EQ(inherit.RenameRB->text(), QStringLiteral("Rename duplicates"));
}

} // namespace
