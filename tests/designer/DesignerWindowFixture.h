#pragma once

// A designer window on an empty report (Data and Page1), every start-up run, the message boxes
// answered and recorded, for the suites of the objects bar and the surface's drops.

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/pgnDesignerInit.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "engine/pgnEngineInit.h"
#include "model/pgnClassReport.h"
#include "objects/pgnObjectsInit.h"
#include "platform/MessageBox.h"
#include "preview/pgnPreviewInit.h"
#include "script/kt_init.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class DesignerWindowFixture : public ::testing::Test
{
protected:
    DesignerWindowFixture()
        : boxes(platform::setMessageBoxHook([this](const platform::MessageBoxRequest& R) {
              asked << R.Text;
              return mrNo;
          }))
    {
        pgnModelInitialize();
        pgnEngineInitialize();
        ktInitialize();
        pgnPreviewInitialize();
        pgnObjectsInitialize();
        pgnDialogsInitialize();
        pgnDesignerInitialize();
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
    }
    ~DesignerWindowFixture() override
    {
        form.reset();
        platform::setMessageBoxHook(boxes);
    }

    // The window shown on Page1 in centimetres (1 mm grid, snapping on).
    TpgnDesignerForm& open(bool Preview = false)
    {
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report, Preview);
        form->FormShow(form.get());
        form->SetUnits(duCM);
        return *form;
    }

    TpgnDesignerWorkspace& ws() { return *form->Workspace(); }
    TpgnComponent* find(const char* Name) { return report.FindObject(QString::fromLatin1(Name)); }
    int undoCount() const { return form->UndoBuffer()->UndoCount(); }

    rtl::ScopedFormatSettings pin{pointSettings()};
    std::unique_ptr<modeltest::ScopedPrinters> printers = modeltest::virtualPrinterInPlace();
    QTemporaryDir dir;
    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> form;
    QStringList asked;
    platform::MessageBoxHook boxes;
};

} // namespace testsupport
