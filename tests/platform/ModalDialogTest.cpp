#include "platform/ModalDialog.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(ModalDialog, HookFillsInAndAnswersTheDialog)
{
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    int calls = 0;
    {
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            ++calls;
            EXPECT_EQ(&d, &dialog);
            d.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("typed"));
            return mrOk;
        });
        EXPECT_EQ(platform::showModal(dialog), mrOk);
        // A hook that replaces itself while it runs does not pull the ground from under itself.
        platform::ScopedModalDialogHook inner([&](QDialog&) {
            platform::setModalDialogHook([](QDialog&) { return mrRetry; });
            return mrNo;
        });
        EXPECT_EQ(platform::showModal(dialog), mrNo);
        EXPECT_EQ(platform::showModal(dialog), mrRetry);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrRetry);
}

TEST(ModalDialog, HeadlessWithoutHookAnswersCancelAtOnce)
{
    QDialog dialog;
    // The suites run on the offscreen platform: nothing may wait for a person.
    EXPECT_EQ(platform::showModal(dialog), mrCancel);
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());
}
