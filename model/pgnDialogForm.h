#pragma once

// The window of a dialog page. It is made empty (no stored layout is read) and hidden; the page
// fills it with its controls and binds its events.

#include <QDialog>

#include <functional>

class QCloseEvent;
namespace rtl {
class Component;
class Persistent;
}

class TpgnDialogForm : public QDialog
{
public:
    using TNotifyEvent = std::function<void(rtl::Persistent* Sender)>;
    // Asked before the window closes; CanClose false keeps it open.
    using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;

    // With an owner, the form is thread-safe exactly when the owner's Tag is 318 (the dialog page
    // marks itself so while it makes the form for a report that runs in threads).
    explicit TpgnDialogForm(rtl::Component* AOwner = nullptr);

    bool ThreadSafe() const { return FThreadSafe; }
    // Bound by the dialog page; nothing in the form calls it.
    const TNotifyEvent& OnModify() const { return FOnModify; }
    void SetOnModify(TNotifyEvent Value) { FOnModify = std::move(Value); }
    // Refuses closing until the dialog page puts its own handler here.
    const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(TCloseQueryEvent Value) { FOnCloseQuery = std::move(Value); }

    // Every way of closing (a modal result, Escape, the window's close button) asks OnCloseQuery.
    void done(int r) override;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    bool CanClose();
    static void FormCloseQuery(QObject* Sender, bool& CanClose);

    TNotifyEvent FOnModify;
    TCloseQueryEvent FOnCloseQuery;
    bool FThreadSafe = false;
};
