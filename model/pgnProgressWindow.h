#pragma once

// The progress window as the report sees it. The report lives below the widgets, so the window
// comes from a class slot that the preview library fills at start-up; until then the report only
// calls its host events. The report names the window it belongs to (TpgnReport::ProgressOwner).

#include <QString>

#include <functional>
#include <memory>

class QWidget;

class IpgnProgressWindow
{
public:
    virtual ~IpgnProgressWindow() = default;
    // Shows the window for a new operation: MaxValue the bar's end, Msg the first message,
    // Canceled whether a Cancel button is offered, Progress whether the bar is shown.
    virtual void Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress) = 0;
    virtual QString Message() const = 0;
    virtual void SetMessage(const QString& Value) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int Value) = 0;
    // True once the user pressed Cancel (or Esc).
    virtual bool Terminated() const = 0;
    virtual void Hide() = 0;
    // Called at once when the user presses Cancel (or Esc): an operation whose script loops never
    // reaches its next progress step, where Terminated is read. A window without a Cancel of its
    // own may ignore it.
    virtual void SetOnCancel(std::function<void()> Value) { (void)Value; }
};

// Makes a progress window that belongs to Owner: shown on top of it and, being inside Owner's
// window hierarchy, taking input while Owner is modal (Qt blocks every window outside the active
// modal window). Owner nullptr: a window of its own. When Owner goes first, the progress window
// goes with it.
using TpgnProgressWindowClass = std::function<std::unique_ptr<IpgnProgressWindow>(QWidget* Owner)>;

// The installed progress-window class; empty until the preview library starts. Main thread only.
const TpgnProgressWindowClass& ProgressWindowClassRef();
void SetProgressWindowClassRef(TpgnProgressWindowClass Value);
