#pragma once

// Shared by the targets that read templates through the report (report, template_cuts): the start-up
// they need and one way to read a template.

#include "engine/pgnEngineInit.h"
#include "model/pgnClass.h"
#include "model/pgnPassw.h"
#include "objects/pgnObjectsInit.h"
#include "platform/ModalDialog.h"
#include "rtl/Reflection.h"
#include "script/kt_init.h"
#include "tests/support/ComponentStreams.h"

#include <QLineEdit>

#include <memory>

namespace fuzztemplates {

// The password the prompt answers with: seeds that set it reach past the check.
inline const QString kPassword = QStringLiteral("fuzz");

// The libraries a template may name (engine, add-in objects), the user data set, and the password
// prompt answered with kPassword (every other window cancelled).
inline void initialize()
{
    ktInitialize();
    pgnEngineInitialize();
    pgnObjectsInitialize();
    // Hosts that let templates hold data sets of their own register the user data set, as the
    // model's tests do: templates then bring their records with them.
    rtl::registerClass(TpgnUserDataSet::staticClassInfo());
    platform::setModalDialogHook([](QDialog& Dialog) {
        if (auto* prompt = dynamic_cast<TpgnPasswordForm*>(&Dialog)) {
            prompt->PasswordE->setText(kPassword);
            return mrOk;
        }
        return mrCancel;
    });
}

// A new silent report with Data read into it (its Errors tell what went wrong).
inline std::unique_ptr<TpgnReport> load(const QByteArray& Data)
{
    auto report = std::make_unique<TpgnReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    testsupport::loadXml(*report, Data);
    return report;
}

} // namespace fuzztemplates
