#pragma once

// The viewer: a desktop program that shows one prepared report (a .qpg file) in the preview window.

#include <QString>
#include <QStringList>

#include <memory>

class TpgnPreviewForm;
class TpgnReport;

// What the viewer shows: the report holding the prepared pages and the window showing them. The
// window goes first, then the report.
struct TpgnViewer
{
    TpgnViewer();
    ~TpgnViewer();
    TpgnViewer(const TpgnViewer&) = delete;
    TpgnViewer& operator=(const TpgnViewer&) = delete;

    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<TpgnPreviewForm> Form;
};

// Runs the start-up every program that runs reports shares (pgnReportProgramInitialize: model,
// engine, preview, the add-in objects, whose classes a prepared report may name, and the script's
// GUI bindings). Any number of calls is safe.
void pgnViewerInitialize();

// The file the viewer opens for its arguments (the program's name first): the first argument;
// without one the bundled sample, beside the program or else in the source tree; empty when
// neither exists. Nothing else of the command line is read.
QString pgnViewerFileName(const QStringList& Arguments);

// Loads FileName into a new report's prepared pages and shows them in a new preview window. A
// missing file is no error and says nothing; a damaged or foreign one shows the reading's error
// through the platform's message box once the window shows, which then shows whatever the store
// holds. Needs an application object.
std::unique_ptr<TpgnViewer> pgnStartViewer(const QString& FileName);

// The program's body: makes the application object when there is none, starts the viewer on the
// file of the command line and runs the event loop until the window closes.
int pgnViewerMain(int argc, char** argv);
