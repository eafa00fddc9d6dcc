#pragma once

// A designer window on a report with a data page and "Page1", a printer list of our own, and
// the message-box and modal hooks answered by the test: what the report dialogs are run against.

#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnPrinter.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "rtl/FormatSettings.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

namespace reportdialogs {

// Every standard paper, and bins "Upper" (15) and "Lower" (16) after the default bin.
class TrayPrinter : public TpgnVirtualPrinter
{
public:
    using TpgnVirtualPrinter::TpgnVirtualPrinter;
    void Init() override
    {
        if (Initialized())
            return;
        TpgnVirtualPrinter::Init();
        FBins.AddObject(QStringLiteral("Upper"), reinterpret_cast<void*>(static_cast<intptr_t>(15)));
        FBins.AddObject(QStringLiteral("Lower"), reinterpret_cast<void*>(static_cast<intptr_t>(16)));
    }
};

class ReportDialog : public ::testing::Test
{
protected:
    ReportDialog()
        : formats(testsupport::pointSettings()),
          printers(pgnCreatePrinters<modeltest::TStandInPrinters>(
              [](modeltest::TStandInPrinters& l) {
                  l.Add(std::make_unique<TrayPrinter>(QStringLiteral("Office"), QString()));
                  l.Add(std::make_unique<TrayPrinter>(QStringLiteral("Cellar"), QString()));
              },
              QStringLiteral("Office"))),
          boxes([this](const platform::MessageBoxRequest& R) {
              messages << R.Text;
              return mrOk;
          }),
          modal([this](QDialog& D) {
              ++shown;
              return answer ? answer(D) : mrCancel;
          })
    {
        pgnDesignProgramInitialize();
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        pgnPrinters().GetCurrentPrinter()->Init();
    }
    ~ReportDialog() override { designer.reset(); }

    // The designer window on the report, in Units; its current page is Page1.
    TpgnDesignerForm& open(TpgnDesignerUnits Units = duCM)
    {
        designer = std::make_unique<TpgnDesignerForm>(nullptr, &report, false);
        designer->FormShow(designer.get());
        designer->SetUnits(Units);
        return *designer;
    }
    TpgnReportPage* page1() { return dynamic_cast<TpgnReportPage*>(report.FindObject(QStringLiteral("Page1"))); }
    QByteArray saved() { return testsupport::savedXml(report); }

    rtl::ScopedFormatSettings formats;
    modeltest::ScopedPrinters printers;
    platform::ScopedMessageBoxHook boxes;
    platform::ScopedModalDialogHook modal;
    QTemporaryDir dir;
    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> designer;
    // What the modal hook answers (after changing the dialog as it likes); Cancel when empty.
    std::function<TModalResult(QDialog&)> answer;
    int shown = 0;
    QStringList messages;
};

} // namespace reportdialogs
