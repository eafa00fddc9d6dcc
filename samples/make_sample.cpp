// Writes the sample report: its template, built in code, and the prepared report the band engine
// builds from that template over the user data set this program feeds. The prepared report has
// three pages with texts, a coloured shape, a picture, nested outline entries, a page link, an anchor
// link, a web link and a "Page N of M" footer.
//
//   make_sample [prepared report [template]]   (defaults: sample.qpg and sample.qtm in the current folder)

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "samples/pgnSampleTemplate.h"
#include "script/kt_init.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// The template as the sample program ships it.
void writeTemplate(const QString& FileName)
{
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    TpgnReport report(nullptr);
    pgnsample::buildSampleTemplate(report, items.get());
    report.SaveToFile(FileName);
}

// The prepared report as the band engine builds it from the template file over the data set.
void buildSample(const QString& TemplateName, const QString& FileName)
{
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    TpgnReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    if (!report.LoadFromFile(TemplateName, true))
        throw std::runtime_error("the template could not be read: " + report.Errors().Text().toStdString());
    pgnsample::installSampleAnchor(report, items.get());
    if (!report.PrepareReport())
        throw std::runtime_error("the report could not be built: " + report.Errors().Text().toStdString());
    report.PreviewPages()->SaveToFile(FileName);
}

} // namespace

int main(int argc, char** argv)
{
    // Bitmaps and fonts need a GUI application, never a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString fileName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sample.qpg");
    const QString templateName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("sample.qtm");
    // The files are shipped: they must not depend on the machine's locale.
    rtl::ScopedFormatSettings invariant(rtl::FormatSettings::invariant());
    try {
        // Expressions run as script code; the engine and the store come from the engine's start-up.
        ktInitialize();
        pgnEngineInitialize();
        writeTemplate(templateName);
        buildSample(templateName, fileName);
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "make_sample: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(fileName), qPrintable(templateName));
    return 0;
}
