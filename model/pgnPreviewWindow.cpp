#include "model/pgnPreviewWindow.h"

#include "platform/ModalDialog.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace {

TpgnPreviewWindowClass& previewWindowSlot()
{
    static TpgnPreviewWindowClass value;
    return value;
}

} // namespace

const TpgnPreviewWindowClass& PreviewWindowClassRef()
{
    return previewWindowSlot();
}

void SetPreviewWindowClassRef(TpgnPreviewWindowClass Value)
{
    previewWindowSlot() = std::move(Value);
}

namespace {

// The dialog a window sits in while it is shown modally.
class TWindowHost : public QDialog
{
public:
    explicit TWindowHost(QWidget& Window) : FWindow(&Window)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&Window);
        setWindowTitle(Window.windowTitle());
        Window.installEventFilter(this);
    }
    ~TWindowHost() override
    {
        if (FWindow)
            FWindow->removeEventFilter(this);
    }

    // Esc and the title bar's close button ask the window; it ends the dialog by hiding.
    void reject() override
    {
        if (FWindow)
            FWindow->close();
        else
            QDialog::reject();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (FWindow && Watched == FWindow) {
            if (Event->type() == QEvent::WindowTitleChange)
                setWindowTitle(FWindow->windowTitle());
            // Only the window's own hiding ends the dialog, not the dialog hiding its children.
            else if (Event->type() == QEvent::Hide && FWindow->isHidden() && isVisible())
                done(mrCancel);
        }
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

} // namespace

TModalResult pgnShowWindowModal(QWidget& Window)
{
    QPointer<QWidget> window = &Window;
    // The control the window gave the focus to (the preview's pages): moving the window into the
    // dialog drops it, and the dialog would give the keys to its first box instead.
    QPointer<QWidget> focus = Window.focusWidget();
    QPointer<QWidget> oldParent = Window.parentWidget();
    const Qt::WindowFlags oldFlags = Window.windowFlags();
    const QSize size = Window.size();
    const Qt::WindowStates state = Window.windowState();
    TModalResult result = mrCancel;
    {
        TWindowHost host(Window);
        Window.setWindowFlags(Qt::Widget);
        Window.show();
        if (focus)
            focus->setFocus();
        host.resize(size);
        host.setWindowState(state);
        result = platform::showModal(host);
        // The window may have been freed while it was shown: then it went with its place.
        if (window) {
            window->hide();
            window->setParent(oldParent, oldFlags);
        }
    }
    return result;
}
