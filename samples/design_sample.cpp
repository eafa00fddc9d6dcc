// A small host program that opens the report designer: it loads a template (the bundled sample
// when no file is given) over the sample's data set and designs it, as a program using the library
// would.
// Usage: design_sample [template.qtm]

#include "model/pgnClassReport.h"
#include "samples/pgnDesignSample.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString fileName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PGN_SAMPLE_QTM);
    QString errors;
    const std::unique_ptr<pgnsample::TDesignSample> sample = pgnsample::openDesignSample(fileName, &errors);
    if (!sample) {
        std::fprintf(stderr, "Cannot load %s\n%s", qPrintable(fileName), qPrintable(errors));
        return 1;
    }
    sample->Report->DesignReport(true);
    return 0;
}
