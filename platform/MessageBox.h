#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

// The modal result of a dialog: which button closed it.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// The kind of a message box: its icon.
enum TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

// The buttons of a message box, in the order they are shown.
enum TMsgDlgBtn
{
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of buttons: one bit per TMsgDlgBtn ordinal.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            FBits |= bit(b);
    }
    static constexpr TMsgDlgButtons fromBits(unsigned bits)
    {
        TMsgDlgButtons r;
        r.FBits = bits & 0xFFFu;
        return r;
    }
    constexpr unsigned bits() const { return FBits; }
    constexpr bool contains(TMsgDlgBtn b) const { return (FBits & bit(b)) != 0; }
    constexpr bool empty() const { return FBits == 0; }
    friend constexpr bool operator==(TMsgDlgButtons a, TMsgDlgButtons b) = default;

private:
    static constexpr unsigned bit(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }
    unsigned FBits = 0;
};

// The modal result that a button gives (mbOK -> mrOk, mbYes -> mrYes, ...).
TModalResult modalResultOf(TMsgDlgBtn button);

namespace platform {

// One message box as asked for: what a hook sees.
struct MessageBoxRequest
{
    TMsgDlgType Type = mtInformation;
    QString Caption;
    QString Text;
    TMsgDlgButtons Buttons;
};

// Every message box goes through one replaceable hook that returns the modal result. Tests and
// headless runs install their own. An empty hook means the default: a QMessageBox when a
// QApplication runs on a real window system; otherwise (no QApplication, or the "offscreen" or
// "minimal" platform) nothing is shown, the text goes to the log (qWarning), and the answer is the
// one pressing Escape would give (see escapeResult), so nothing ever waits for a person.
using MessageBoxHook = std::function<TModalResult(const MessageBoxRequest&)>;
// Installs a hook and returns the previous one.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// Installs a hook for one scope and puts the previous one back afterwards.
class ScopedMessageBoxHook
{
public:
    explicit ScopedMessageBoxHook(MessageBoxHook hook);
    ~ScopedMessageBoxHook();
    ScopedMessageBoxHook(const ScopedMessageBoxHook&) = delete;
    ScopedMessageBoxHook& operator=(const ScopedMessageBoxHook&) = delete;

private:
    MessageBoxHook FSaved;
};

// Shows a message box through the hook. Empty Buttons means an OK button.
TModalResult messageDlg(TMsgDlgType type, const QString& caption, const QString& text,
                        TMsgDlgButtons buttons);

// The answer of a box that nobody can see: Cancel, else No, else Close, else Abort, else Ignore,
// else OK, else the first button of the set; mrOk for an empty set.
TModalResult escapeResult(TMsgDlgButtons buttons);

// Captions come from text keys ("mbError", "mbInfo", "mbConfirm"). Until the text store installs
// its own look-up, the English texts are used: "Error", "Information", "Confirm" (any other key
// gives itself).
using CaptionLookup = std::function<QString(const QString& key)>;
CaptionLookup setCaptionLookup(CaptionLookup lookup);
QString caption(const QString& key);

} // namespace platform

// A modal error box with an OK button.
void pgnErrorMsg(const QString& Text);
// A modal information box with an OK button.
void pgnInfoMsg(const QString& Text);
// A modal confirmation box with the given buttons; returns the modal result of the button pressed.
TModalResult pgnConfirmMsg(const QString& Text, TMsgDlgButtons Buttons);
