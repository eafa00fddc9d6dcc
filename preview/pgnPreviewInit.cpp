#include "preview/pgnPreviewInit.h"

#include "engine/pgnEngineInit.h"
#include "model/pgnProgressWindow.h"
#include "preview/pgnProgress.h"

#include <memory>
#include <mutex>

namespace {

// The report's progress window on the widget that shows it.
class TProgressWindow : public IpgnProgressWindow
{
public:
    void Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress) override
    {
        FForm.Execute(MaxValue, Msg, Canceled, Progress);
    }
    QString Message() const override { return FForm.Message(); }
    void SetMessage(const QString& Value) override { FForm.SetMessage(Value); }
    int Position() const override { return FForm.Position(); }
    void SetPosition(int Value) override { FForm.SetPosition(Value); }
    bool Terminated() const override { return FForm.Terminated(); }
    void Hide() override { FForm.hide(); }

private:
    TpgnProgress FForm;
};

} // namespace

void pgnPreviewInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pgnEngineInitialize();
        SetProgressWindowClassRef([]() -> std::unique_ptr<IpgnProgressWindow> { return std::make_unique<TProgressWindow>(); });
    });
}
