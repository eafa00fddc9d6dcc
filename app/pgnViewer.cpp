/*
 * Starts the viewer program. pgnViewerMain creates an application when none exists, runs the
 * shared start-up, picks a file from the arguments and keeps the TpgnViewer from pgnStartViewer
 * alive while the event loop runs. pgnStartViewer links a report and a preview form both ways: the
 * form's preview gets the report and its prepared pages, and the report gets that preview back.
 * The file is read before the form exists, but any error text is held until the form has been
 * shown, so the message appears over the window.
 */
#include "app/pgnViewer.h"

#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "platform/MessageBox.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnPreviewInit.h"

#include <QApplication>
#include <QFileInfo>

#include <exception>

namespace {

const char* const ViewerCaption = "Paginor Viewer";

} // namespace

TpgnViewer::TpgnViewer() = default;

TpgnViewer::~TpgnViewer()
{
    // The explicit resets fix the order: the form, whose preview holds a pointer to the report, is
    // destroyed before the report.
    Form.reset();
    Report.reset();
}

void pgnViewerInitialize()
{
    pgnReportProgramInitialize();
}

QString pgnViewerFileName(const QStringList& Arguments)
{
    if (Arguments.size() > 1)
        return Arguments.at(1);
    QStringList candidates;
    // applicationDirPath needs an application object, so the sample beside the program is only
    // tried when one exists.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/sample.qpg");
    candidates << QStringLiteral(PGN_SAMPLE_QPG);
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return QString();
}

std::unique_ptr<TpgnViewer> pgnStartViewer(const QString& FileName)
{
    auto viewer = std::make_unique<TpgnViewer>();
    viewer->Report = std::make_unique<TpgnReport>(nullptr);
    TpgnReport& report = *viewer->Report;
    TpgnPreviewButtons buttons = report.PreviewOptions()->Buttons();
    // The preview offers neither export nor edit buttons.
    buttons.Exclude(pbExport);
    buttons.Exclude(pbEdit);
    report.PreviewOptions()->SetButtons(buttons);
    // A missing file is no error; one that cannot be read is told of once the window shows.
    QString loadError;
    // When PreviewPages is null, nothing is loaded, but the form is still built and shown.
    if (!FileName.isEmpty() && report.PreviewPages()) {
        try {
            pgnLoadPreparedReport(*report.PreviewPages(), FileName);
        } catch (const std::exception& E) {
            loadError = QString::fromUtf8(E.what());
        }
    }
    viewer->Form = std::make_unique<TpgnPreviewForm>(nullptr);
    TpgnPreviewForm& form = *viewer->Form;
    form.Preview()->SetReport(&report);
    form.Preview()->SetPreviewPages(report.PreviewPages());
    report.SetPreview(form.Preview());
    // One title whatever is opened later: the viewer's name and the file shown.
    form.SetProgramCaption(QString::fromLatin1(ViewerCaption));
    if (QFileInfo(FileName).isFile())
        form.SetFileName(FileName);
    form.Init();
    form.show();
    // Told as Open tells it; the viewer then shows what the store holds.
    if (!loadError.isEmpty())
        pgnErrorMsg(loadError);
    return viewer;
}

int pgnViewerMain(int argc, char** argv)
{
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QApplication>(argc, argv);
    pgnViewerInitialize();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int result = 0;
    {
        // The viewer lives only in this block, so its window and report are destroyed before the
        // application object declared above.
        std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(pgnViewerFileName(arguments));
        result = QApplication::exec();
    }
    return result;
}
