#pragma once

// The designer window's test fixtures. DesignerWindowTest runs every start-up the window needs,
// puts the stand-in printers in place and answers and records the message boxes; the suites build
// their reports and windows on it. DesignerWindowFixture is the window on an empty report (Data and
// Page1) for the suites of the objects bar and the surface's drops.

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassReport.h"
#include "platform/MessageBox.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class DesignerWindowTest : public ::testing::Test
{
protected:
    // PinFormats: numbers and dates in the invariant settings for the whole test.
    explicit DesignerWindowTest(bool PinFormats)
        : pin(PinFormats ? std::make_unique<rtl::ScopedFormatSettings>(pointSettings()) : nullptr),
          boxes(platform::setMessageBoxHook([this](const platform::MessageBoxRequest& R) {
              asked << R.Text;
              return answers.isEmpty() ? answer : answers.takeFirst();
          }))
    {
        pgnDesignProgramInitialize();
    }
    // The suite's window is gone by now (its own destructor resets it).
    ~DesignerWindowTest() override { platform::setMessageBoxHook(boxes); }

    std::unique_ptr<modeltest::ScopedPrinters> printers = modeltest::virtualPrinterInPlace();
    std::unique_ptr<rtl::ScopedFormatSettings> pin;
    QTemporaryDir dir;
    // The texts of the message boxes shown; each is answered by the next of answers, then by answer.
    QStringList asked;
    QList<TModalResult> answers;
    TModalResult answer = mrNo;
    platform::MessageBoxHook boxes;
};

class DesignerWindowFixture : public DesignerWindowTest
{
protected:
    DesignerWindowFixture() : DesignerWindowTest(true)
    {
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
    }
    ~DesignerWindowFixture() override { form.reset(); }

    // The window shown on Page1 in centimetres (1 mm grid, snapping on).
    TpgnDesignerForm& open(bool Preview = false)
    {
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report, Preview);
        form->FormShow(form.get());
        form->SetUnits(duCM);
        return *form;
    }

    // The window opened, 1000 x 700, shown and active, so that keys go where Qt puts the focus.
    TpgnDesignerForm& shown()
    {
        TpgnDesignerForm& f = open();
        f.resize(1000, 700);
        f.show();
        QApplication::setActiveWindow(&f);
        QCoreApplication::processEvents();
        return f;
    }

    TpgnDesignerWorkspace& ws() { return *form->Workspace(); }
    TpgnComponent* find(const char* Name) { return report.FindObject(QString::fromLatin1(Name)); }
    int undoCount() const { return form->UndoBuffer()->UndoCount(); }

    TpgnReport report{nullptr};
    std::unique_ptr<TpgnDesignerForm> form;
};

} // namespace testsupport
