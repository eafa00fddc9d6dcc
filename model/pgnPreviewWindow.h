#pragma once

// The preview window as the report sees it. The report lives below the widgets, so the window
// comes from a class slot that the preview library fills at start-up, beside the progress
// window's; until then the report shows prepared pages only in a preview control it is given.

#include "platform/MessageBox.h"

#include <QString>

#include <functional>

class QWidget;
class TpgnCustomPreview;

// One preview window. It belongs to its window: freeing Window() frees it too.
class IpgnPreviewWindow
{
public:
    virtual ~IpgnPreviewWindow() = default;
    // The top-level window.
    virtual QWidget* Window() = 0;
    // The preview control the window made.
    virtual TpgnCustomPreview* Preview() = 0;
    // Reads the report's preview options and shows the first page; the control has its report
    // and prepared pages by then.
    virtual void Init() = 0;
    // A message in the status bar: the hint field when IsHint, else the message field.
    virtual void SetMessageText(const QString& Value, bool IsHint) = 0;
    // Shows the window modally through the platform's modal hook; returns when it is closed. The
    // caller frees it afterwards.
    virtual void ShowModal() = 0;
    // Shows the window without waiting; it frees itself when it is closed.
    virtual void ShowAndFreeOnClose() = 0;
};

struct TpgnPreviewWindowClass
{
    // Makes a new window with no parent; whoever shows it decides when it goes.
    std::function<IpgnPreviewWindow*()> Create;
    // The preview window holding Preview, or nullptr when the control sits elsewhere.
    std::function<IpgnPreviewWindow*(TpgnCustomPreview* Preview)> WindowOf;
};

// The installed preview-window class; empty until the preview library starts. Main thread only.
const TpgnPreviewWindowClass& PreviewWindowClassRef();
void SetPreviewWindowClassRef(TpgnPreviewWindowClass Value);

// Shows a window that is no dialog (the preview window, the designer) modally through the
// platform's modal hook: it sits in a plain dialog for the time it is shown, and closing it ends
// the dialog. Closing the dialog (Esc, the title bar) asks the window to close, so a window that
// refuses to close keeps the dialog open. The window gets its former parent back afterwards. A hook
// finds it among the dialog's children.
TModalResult pgnShowWindowModal(QWidget& Window);
