/*
 * Tests the message box helpers. While a scoped hook is installed, it receives each request (kind,
 * caption, text and buttons), and its return value becomes the helper's result. Captions come from
 * a lookup that setCaptionLookup swaps out, returning the previous one. With no hook on the
 * offscreen platform, the helpers return the escape answer at once. Each button maps to a fixed
 * modal result number.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

using platform::MessageBoxRequest;

TEST(MessageBox, HookSeesKindCaptionTextAndButtons)
{
    std::vector<MessageBoxRequest> seen;
    // For the hook's scope it stands in for the dialog, so the mrNo it returns is what the confirm
    // call at 171 gives back.
    platform::ScopedMessageBoxHook hook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return mrNo;
    });
    pgnErrorMsg(QStringLiteral("Bad file"));
    pgnInfoMsg(QStringLiteral("Done"));
    EXPECT_EQ(pgnConfirmMsg(QStringLiteral("Save?"), {mbYes, mbNo, mbCancel}), mrNo);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Type, mtError);
    EXPECT_EQ(seen[0].Caption, QStringLiteral("Error"));
    EXPECT_EQ(seen[0].Text, QStringLiteral("Bad file"));
    EXPECT_EQ(seen[0].Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(seen[1].Type, mtInformation);
    EXPECT_EQ(seen[1].Caption, QStringLiteral("Information"));
    EXPECT_EQ(seen[2].Type, mtConfirmation);
    EXPECT_EQ(seen[2].Caption, QStringLiteral("Confirm"));
    // Yes, No and Cancel set bits 0, 1 and 3, which pins the set's bit layout.
    EXPECT_EQ(seen[2].Buttons.bits(), 0b1011u);
}

TEST(MessageBox, CaptionsComeFromTheReplaceableLookup)
{
    // The previous lookup is kept so that 197 can restore it, leaving later tests with the default
    // captions.
    auto previous =
        platform::setCaptionLookup([](const QString& key) { return QStringLiteral("<%1>").arg(key); });
    QString caption;
    {
        // The hook's block closes before the lookup is restored, so only the replaced lookup is
        // seen here.
        platform::ScopedMessageBoxHook hook([&](const MessageBoxRequest& r) {
            caption = r.Caption;
            return mrOk;
        });
        pgnErrorMsg(QStringLiteral("x"));
    }
    platform::setCaptionLookup(previous);
    EXPECT_EQ(caption, QStringLiteral("<mbError>"));
    EXPECT_EQ(platform::caption(QStringLiteral("mbInfo")), QStringLiteral("Information"));
}

TEST(MessageBox, HeadlessDefaultNeverBlocksAndAnswersLikeEscape)
{
    // Tests run on the offscreen platform with no hook installed here: the default must return.
    EXPECT_EQ(pgnConfirmMsg(QStringLiteral("Save?"), {mbYes, mbNo, mbCancel}), mrCancel);
    // Without Cancel, No is the escape answer; with no buttons at all, it is mrOk.
    EXPECT_EQ(pgnConfirmMsg(QStringLiteral("Replace?"), {mbYes, mbNo}), mrNo);
    EXPECT_EQ(pgnConfirmMsg(QStringLiteral("Go?"), {}), mrOk);
    pgnErrorMsg(QStringLiteral("shown in the log only"));

    const struct
    {
        TMsgDlgButtons buttons;
        TModalResult result;
    } cases[] = {
        {{mbOK, mbCancel}, mrCancel},    {{mbAbort, mbRetry, mbIgnore}, mrAbort},
        {{mbRetry, mbIgnore}, mrIgnore}, {{mbYesToAll, mbAll}, mrAll},
        {{mbHelp, mbClose}, mrClose},    {{}, mrOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::escapeResult(c.buttons), c.result) << c.buttons.bits();
}

TEST(MessageBox, ButtonsGiveThePlatformModalResults)
{
    const struct
    {
        TMsgDlgBtn button;
        TModalResult result;
    } cases[] = {
        {mbYes, 6},    {mbNo, 7},   {mbOK, 1},       {mbCancel, 2},    {mbAbort, 3}, {mbRetry, 4},
        {mbIgnore, 5}, {mbAll, 12}, {mbNoToAll, 13}, {mbYesToAll, 14}, {mbHelp, 9},  {mbClose, 8},
    };
    // These are the platform's numeric modal results, so every button's value is pinned.
    for (const auto& c : cases)
        EXPECT_EQ(modalResultOf(c.button), c.result) << c.button;
}
