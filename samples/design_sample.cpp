// A small host program that opens the report designer: it loads a template (the bundled sample
// when no file is given) and designs it, as a program using the library would.
// Usage: design_sample [template.qtm]

#include "designer/pgnDesignerInit.h"
#include "dialogs/pgnDialogsInit.h"
#include "engine/pgnEngineInit.h"
#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "objects/pgnObjectsInit.h"
#include "preview/pgnPreviewInit.h"
#include "script/kt_init.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    pgnModelInitialize();
    pgnEngineInitialize();
    ktInitialize();
    pgnPreviewInitialize();
    pgnObjectsInitialize();
    pgnDialogsInitialize();
    pgnDesignerInitialize();

    const QString fileName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PGN_SAMPLE_QTM);
    TpgnReport report(nullptr);
    if (!QFileInfo(fileName).isFile() || !report.LoadFromFile(fileName)) {
        std::fprintf(stderr, "Cannot load %s\n", qPrintable(fileName));
        return 1;
    }
    report.DesignReport(true);
    return 0;
}
