#pragma once

// What the barcode and chart editor suites share: the start-ups, a stand-in designer with a
// selection, and modal and message hooks that record what they were shown.

#include "designer/pgnDesignerInit.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnRes.h"
#include "objects/pgnObjectsInit.h"
#include "platform/ModalDialog.h"
#include "rtl/StringList.h"
#include "tests/model/DesignerStandIn.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace objdlgtest {

inline void initialize()
{
    pgnResInitialize();
    pgnObjectsInitialize();
    pgnDesignerInitialize();
    pgnDialogsInitialize();
}

// The suites' quiet designer with the three answers a designer window gives.
class TDesignerDouble : public modeltest::TQuietDesigner
{
public:
    explicit TDesignerDouble(IpgnReport* Report) : TQuietDesigner(nullptr, Report) {}
    rtl::StringList* GetCode() override { return &Code; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString& Expr) override { return Expr; }
    rtl::StringList Code;
};

// Every modal window goes to Answer, counted; every message box is recorded and answered OK.
class TDialogHooks
{
public:
    explicit TDialogHooks(std::function<TModalResult(QDialog&, int Call)> Answer)
        : FModal([this, Answer](QDialog& Dialog) { return Answer(Dialog, Calls++); }),
          FMessages([this](const platform::MessageBoxRequest& Request) {
              Messages << Request.Text;
              return mrOk;
          })
    {
    }
    int Calls = 0;
    QStringList Messages;

private:
    platform::ScopedModalDialogHook FModal;
    platform::ScopedMessageBoxHook FMessages;
};

} // namespace objdlgtest
