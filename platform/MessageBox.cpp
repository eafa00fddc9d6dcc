/*
 * Every message box is routed through one replaceable hook, kept in a function-local static. An
 * empty hook falls back to a QMessageBox when windows can be shown; otherwise the text is logged
 * and the Escape answer from escapeResult is returned. kButtons ties each button to its modal
 * result and its Qt standard button, and its row order is the order buttons are added. Caption
 * texts come through a second replaceable look-up with English fallbacks, and the pgn helpers
 * combine a caption key with messageDlg.
 */
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtDebug>

#include <utility>
#include <vector>

namespace {

// One row of kButtons; a row whose Standard is NoButton is added as a text button with AcceptRole.
struct ButtonInfo
{
    TMsgDlgBtn Button;
    TModalResult Result;
    QMessageBox::StandardButton Standard; // NoButton: a button of our own
    const char* Text;                     // for buttons Qt has no standard for
};

// In the order the buttons are shown.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes, QMessageBox::Yes, nullptr},
    {mbNo, mrNo, QMessageBox::No, nullptr},
    {mbOK, mrOk, QMessageBox::Ok, nullptr},
    {mbCancel, mrCancel, QMessageBox::Cancel, nullptr},
    {mbAbort, mrAbort, QMessageBox::Abort, nullptr},
    {mbRetry, mrRetry, QMessageBox::Retry, nullptr},
    {mbIgnore, mrIgnore, QMessageBox::Ignore, nullptr},
    {mbAll, mrAll, QMessageBox::NoButton, "All"},
    {mbNoToAll, mrNoToAll, QMessageBox::NoToAll, nullptr},
    {mbYesToAll, mrYesToAll, QMessageBox::YesToAll, nullptr},
    {mbHelp, mrHelp, QMessageBox::Help, nullptr},
    {mbClose, mrClose, QMessageBox::Close, nullptr},
};

// Made on first call, so setMessageBoxHook and messageDlg always reach the same constructed
// object.
platform::MessageBoxHook& messageBoxHook()
{
    static platform::MessageBoxHook h;
    return h;
}

platform::CaptionLookup& captionLookup()
{
    static platform::CaptionLookup l;
    return l;
}

TModalResult showQMessageBox(const platform::MessageBoxRequest& request)
{
    QMessageBox box;
    switch (request.Type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setWindowTitle(request.Caption);
    box.setText(request.Text);
    // Plain text, so the message is never read as rich text markup.
    box.setTextFormat(Qt::PlainText);
    // Pairs each added button with its result, so the button clickedButton reports after exec can
    // be mapped back.
    std::vector<std::pair<QAbstractButton*, TModalResult>> shown;
    for (const ButtonInfo& info : kButtons) {
        if (!request.Buttons.contains(info.Button))
            continue;
        QAbstractButton* button =
            info.Standard != QMessageBox::NoButton
                ? box.addButton(info.Standard)
                : box.addButton(QString::fromLatin1(info.Text), QMessageBox::AcceptRole);
        shown.emplace_back(button, info.Result);
    }
    box.exec();
    for (const auto& [button, result] : shown)
        if (box.clickedButton() == button)
            return result;
    // Reached when clickedButton matches none of the added buttons, as when the window is closed
    // another way.
    return platform::escapeResult(request.Buttons);
}

TModalResult defaultHandler(const platform::MessageBoxRequest& request)
{
    if (platform::canShowWindows())
        return showQMessageBox(request);
    qWarning("%s: %s", qPrintable(request.Caption), qPrintable(request.Text));
    return platform::escapeResult(request.Buttons);
}

} // namespace

// A linear scan of kButtons; a value with no row gives mrNone.
TModalResult modalResultOf(TMsgDlgBtn button)
{
    for (const ButtonInfo& info : kButtons)
        if (info.Button == button)
            return info.Result;
    return mrNone;
}

namespace platform {

MessageBoxHook setMessageBoxHook(MessageBoxHook h)
{
    return std::exchange(messageBoxHook(), std::move(h));
}

// The previous hook is saved here and put back by the destructor, so nested scopes restore in
// reverse order.
ScopedMessageBoxHook::ScopedMessageBoxHook(MessageBoxHook h) : FSaved(setMessageBoxHook(std::move(h))) {}

ScopedMessageBoxHook::~ScopedMessageBoxHook()
{
    setMessageBoxHook(std::move(FSaved));
}

// For {mbYes, mbNo} the first loop finds mbNo and gives mrNo; for {mbYes, mbRetry} it finds
// nothing, and the second loop gives mrYes, the first in kButtons order.
TModalResult escapeResult(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbClose, mbAbort, mbIgnore, mbOK})
        if (buttons.contains(b))
            return modalResultOf(b);
    for (const ButtonInfo& info : kButtons)
        if (buttons.contains(info.Button))
            return info.Result;
    return mrOk;
}

TModalResult messageDlg(TMsgDlgType type, const QString& caption, const QString& text, TMsgDlgButtons buttons)
{
    MessageBoxRequest request;
    request.Type = type;
    request.Caption = caption;
    request.Text = text;
    // An empty set becomes {mbOK}, so both hooks and the default always see at least one button.
    request.Buttons = buttons.empty() ? TMsgDlgButtons{mbOK} : buttons;
    // A copy, so a hook may replace itself while it runs.
    const MessageBoxHook h = messageBoxHook();
    return h ? h(request) : defaultHandler(request);
}

CaptionLookup setCaptionLookup(CaptionLookup lookup)
{
    return std::exchange(captionLookup(), std::move(lookup));
}

QString caption(const QString& key)
{
    // Once a look-up is installed it answers every key, and the English fallbacks below are
    // skipped.
    if (const CaptionLookup& lookup = captionLookup())
        return lookup(key);
    if (key == QLatin1String("mbError"))
        return QStringLiteral("Error");
    if (key == QLatin1String("mbInfo"))
        return QStringLiteral("Information");
    if (key == QLatin1String("mbConfirm"))
        return QStringLiteral("Confirm");
    return key;
}

} // namespace platform

void pgnErrorMsg(const QString& Text)
{
    platform::messageDlg(mtError, platform::caption(QStringLiteral("mbError")), Text, {mbOK});
}

void pgnInfoMsg(const QString& Text)
{
    platform::messageDlg(mtInformation, platform::caption(QStringLiteral("mbInfo")), Text, {mbOK});
}

TModalResult pgnConfirmMsg(const QString& Text, TMsgDlgButtons Buttons)
{
    return platform::messageDlg(mtConfirmation, platform::caption(QStringLiteral("mbConfirm")), Text,
                                Buttons);
}
