#pragma once

// The set-up of the sample designer host (design_sample): every start-up the designer needs, then
// a template read over the sample's user data set "Items", with the anchor the sample program adds
// while the report is built. The designer's data tree then lists the fields of "Items", and
// Preview builds the same pages as samples/sample.qpg. Header-only, so tests run the same set-up.

#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "samples/pgnSampleTemplate.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace pgnsample {

// What the host holds while the designer runs. The report, declared last, is freed first: its
// bands point at the data set.
struct TDesignSample
{
    std::unique_ptr<TpgnUserDataSet> Items;
    std::unique_ptr<TpgnReport> Report;
};

// Runs the start-ups, makes the data set and loads the template FileName into a new report fed by
// it. Null when the file is missing or cannot be read; the report's errors are then in Errors.
inline std::unique_ptr<TDesignSample> openDesignSample(const QString& FileName, QString* Errors = nullptr)
{
    pgnDesignProgramInitialize();

    auto sample = std::make_unique<TDesignSample>();
    // Made first: the template finds its data set in the registry by the user name as it loads.
    sample->Items = makeSampleDataSet();
    sample->Report = std::make_unique<TpgnReport>(nullptr);
    if (!QFileInfo(FileName).isFile() || !sample->Report->LoadFromFile(FileName)) {
        if (Errors)
            *Errors = sample->Report->Errors().Text();
        return nullptr;
    }
    installSampleAnchor(*sample->Report, sample->Items.get());
    return sample;
}

} // namespace pgnsample
