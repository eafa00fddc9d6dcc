#pragma once

// The small window a long operation (building, printing, exporting, loading) shows: a message
// line, an optional progress bar and an optional Cancel button whose flag the operation reads.

#include <QDialog>
#include <QString>

#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// Frameless and modeless, 271 x 147, centred on the screen. The operation runs on the main thread
// without returning to the event loop, so Message and Position repaint at once. AOwner is the window
// the operation was started from: the progress window is a window of its own over it (transient
// for it), so it stays on top of it and takes input while AOwner is modal.
class TpgnProgress : public QDialog
{
public:
    explicit TpgnProgress(QWidget* AOwner = nullptr);

    // Starts an operation: Terminated cleared, the Cancel button shown when Canceled, the bar
    // shown when Progress and running from 0 to MaxValue at 0, the message set, the window shown.
    void Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress);
    // Advances the bar by one while the position lies in [minimum, maximum).
    void Tick();
    // Position 0.
    void Reset();

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    bool Terminated() const { return FTerminated; }
    // True closes the window; the Cancel button and Esc set it.
    void SetTerminated(bool Value);
    bool ShowProgress() const { return FShowProgress; }
    // Shows or hides the bar; without it the message line moves down into the bar's place.
    void SetShowProgress(bool Value);
    // Called when the user cancels (the Cancel button or Esc), after Terminated is set.
    void SetOnCancel(std::function<void()> Value) { FOnCancel = std::move(Value); }

    QFrame* Panel = nullptr;
    QLabel* LMessage = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* CancelB = nullptr;

    // Esc acts as the Cancel button while that is shown.
    void reject() override;

private:
    void FormCreate();
    // What the Cancel button and Esc do.
    void Cancel();

    QString FMessage;
    int FPosition = 0;
    bool FTerminated = false;
    bool FShowProgress = true;
    std::function<void()> FOnCancel;
};
