#include "preview/pgnPreviewInit.h"

#include "engine/pgnEngineInit.h"
#include "model/pgnClassReport.h"
#include "model/pgnPreviewWindow.h"
#include "model/pgnProgressWindow.h"
#include "objects/pgnObjectsInit.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnProgress.h"
#include "script/gui/kt_ievents.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <utility>

namespace {

// The report's progress window on the widget that shows it, a window of its owner's: on top of
// it, and reached while the owner is modal. An owner that goes first takes the window with it.
class TProgressWindow : public IpgnProgressWindow
{
public:
    explicit TProgressWindow(QWidget* Owner) : FForm(new TpgnProgress(Owner)) {}
    ~TProgressWindow() override { delete FForm.data(); }
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    void Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress) override
    {
        if (FForm)
            FForm->Execute(MaxValue, Msg, Canceled, Progress);
    }
    QString Message() const override { return FForm ? FForm->Message() : QString(); }
    void SetMessage(const QString& Value) override
    {
        if (FForm)
            FForm->SetMessage(Value);
    }
    int Position() const override { return FForm ? FForm->Position() : 0; }
    void SetPosition(int Value) override
    {
        if (FForm)
            FForm->SetPosition(Value);
    }
    bool Terminated() const override { return FForm && FForm->Terminated(); }
    void Hide() override
    {
        if (FForm)
            FForm->hide();
    }
    void SetOnCancel(std::function<void()> Value) override
    {
        if (FForm)
            FForm->SetOnCancel(std::move(Value));
    }

private:
    QPointer<TpgnProgress> FForm;
};

// The report's preview window on the window that shows it: a child of the window, so it goes with it.
class TPreviewWindow : public QObject, public IpgnPreviewWindow
{
public:
    explicit TPreviewWindow(TpgnPreviewForm* Form) : QObject(Form), FForm(Form) {}

    QWidget* Window() override { return FForm; }
    TpgnCustomPreview* Preview() override { return FForm->Preview(); }
    void Init() override { FForm->Init(); }
    void SetMessageText(const QString& Value, bool IsHint) override { FForm->SetMessageText(Value, IsHint); }
    void ShowModal() override { pgnShowWindowModal(*FForm); }
    void ShowAndFreeOnClose() override
    {
        FForm->setAttribute(Qt::WA_DeleteOnClose);
        FForm->show();
    }

private:
    TpgnPreviewForm* FForm;
};

// The adapter of Form, made on first use.
IpgnPreviewWindow* adapterOf(TpgnPreviewForm* Form)
{
    for (QObject* child : Form->children())
        if (auto* adapter = dynamic_cast<TPreviewWindow*>(child))
            return adapter;
    return new TPreviewWindow(Form);
}

// The preview window a control sits in; while the window is shown modally it sits in a dialog
// itself, so the search goes up the parents.
IpgnPreviewWindow* windowOf(TpgnCustomPreview* Preview)
{
    for (QWidget* w = Preview; w; w = w->parentWidget())
        if (auto* form = dynamic_cast<TpgnPreviewForm*>(w))
            return adapterOf(form);
    return nullptr;
}

} // namespace

void pgnPreviewInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pgnEngineInitialize();
        SetProgressWindowClassRef([](QWidget* Owner) -> std::unique_ptr<IpgnProgressWindow> {
            return std::make_unique<TProgressWindow>(Owner);
        });
        SetPreviewWindowClassRef({[]() -> IpgnPreviewWindow* { return adapterOf(new TpgnPreviewForm(nullptr)); }, &windowOf});
    });
}

void pgnReportProgramInitialize()
{
    pgnPreviewInitialize();
    pgnObjectsInitialize();
    ktInitializeGui();
}
