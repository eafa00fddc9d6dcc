#pragma once

// What the barcode and chart editor suites share: the start-ups, a stand-in designer with a
// selection, modal and message hooks that record what they were shown, and pixel counts.

#include "designer/pgnDesignerInit.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassContracts.h"
#include "model/pgnRes.h"
#include "objects/pgnObjectsInit.h"
#include "platform/ModalDialog.h"
#include "rtl/StringList.h"

#include <QDialog>
#include <QImage>
#include <QRect>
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

class TDesignerDouble : public TpgnCustomDesigner
{
public:
    explicit TDesignerDouble(IpgnReport* Report) : TpgnCustomDesigner(nullptr, Report) {}
    rtl::StringList* GetCode() override { return &Code; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString& Expr) override { return Expr; }
    void Lock() override {}
    void ReloadPages(int) override {}
    void ReloadReport() override {}
    void UpdateDataTree() override {}
    void UpdatePage() override {}
    void UpdateInspector() override {}
    void Done() override {}
    void Init() override {}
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

// Pixels in Rect whose red, green and blue are all below 80.
inline int countDark(const QImage& Image, const QRect& Rect)
{
    int n = 0;
    const QRect r = Rect.intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                ++n;
        }
    return n;
}

// Pixels that are clearly red.
inline int countRed(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 90 && c.blue() < 90)
                ++n;
        }
    return n;
}

} // namespace objdlgtest
