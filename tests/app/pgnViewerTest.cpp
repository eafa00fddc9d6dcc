// The viewer's start-up, called in-process, and the built program started on a good and a damaged
// file.

#include "app/pgnViewer.h"
#include "model/pgnClass.h"
#include "model/pgnClassReport.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnToolButton.h"
#include "rtl/FormatSettings.h"
#include "samples/pgnSampleTemplate.h"
#include "script/kt_init.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/FormatPins.h"
#include "tests/support/HangGuard.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/PrintDialogInput.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Sample = QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg");

QByteArray sampleBytes()
{
    QFile f(Sample);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Counts every message box and modal window asked for while it lives; none is shown.
class SilenceWatch
{
public:
    SilenceWatch()
        : FBoxes([this](const platform::MessageBoxRequest&) {
              ++Asked;
              return mrOk;
          }),
          FModals([this](QDialog&) {
              ++Asked;
              return mrCancel;
          })
    {
    }
    int Asked = 0;

private:
    platform::ScopedMessageBoxHook FBoxes;
    platform::ScopedModalDialogHook FModals;
};

// Records the texts of the message boxes and answers the open dialog with Chosen.
class OpenAnswers
{
public:
    OpenAnswers()
        : FBoxes([this](const platform::MessageBoxRequest& r) {
              Told << r.Text;
              return mrOk;
          }),
          FModals([this](QDialog& d) {
              auto* files = qobject_cast<QFileDialog*>(&d);
              if (!files)
                  return mrCancel;
              files->selectFile(Chosen);
              return mrOk;
          })
    {
    }
    QStringList Told;
    QString Chosen;

private:
    platform::ScopedMessageBoxHook FBoxes;
    platform::ScopedModalDialogHook FModals;
};

class Viewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pgnViewerInitialize();
        ASSERT_TRUE(dir.isValid());
    }
    QString write(const QString& Name, const QByteArray& Bytes) { return testsupport::writeFile(dir, Name, Bytes); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Viewer, TheSampleOpensInTheWindowWithoutExportAndEdit)
{
    SilenceWatch watch;
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(Sample);
    ASSERT_TRUE(viewer && viewer->Report && viewer->Form);
    TpgnPreviewForm& form = *viewer->Form;
    TpgnReport& report = *viewer->Report;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - sample.qpg");
    EXPECT_EQ(report.Preview(), form.Preview());
    EXPECT_EQ(form.Preview()->Report(), static_cast<IpgnReport*>(&report));
    EXPECT_EQ(form.Preview()->PreviewPages(), report.PreviewPages());
    EXPECT_EQ(report.PreviewPages()->Count(), 3);
    EXPECT_EQ(form.Preview()->PageCount(), 3);
    EXPECT_EQ(form.Preview()->PageNo(), 1);

    // Only Export and Edit leave the report's buttons; the window hides theirs.
    TpgnPreviewButtons expected = TpgnPreviewOptions::AllButtons();
    expected.Exclude(pbExport);
    expected.Exclude(pbEdit);
    EXPECT_EQ(report.PreviewOptions()->Buttons(), expected);
    EXPECT_FALSE(form.ExportB->isVisibleTo(&form));
    EXPECT_FALSE(form.DesignerB->isVisibleTo(&form));
    EXPECT_TRUE(form.PrintB->isVisibleTo(&form));
    EXPECT_EQ(watch.Asked, 0);
}

// The title stays the viewer's, naming the file shown: after File > Open too, where the report's
// own name would otherwise take its place.
TEST_F(Viewer, TheTitleNamesTheFileShownAlsoAfterOpen)
{
    const QString other = write("other.qpg", sampleBytes());
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(Sample);
    ASSERT_TRUE(viewer && viewer->Form);
    TpgnPreviewForm& form = *viewer->Form;
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - sample.qpg");
    int dialogs = 0;
    QString chosen = other;
    platform::ScopedModalDialogHook hook([&](QDialog& d) {
        ++dialogs;
        auto* files = qobject_cast<QFileDialog*>(&d);
        if (!files || chosen.isEmpty())
            return mrCancel;
        files->selectFile(chosen);
        return mrOk;
    });
    form.OpenBClick();
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - other.qpg");
    EXPECT_EQ(form.Preview()->PageCount(), 3);
    // Cancelled: the title stays.
    chosen.clear();
    form.OpenBClick();
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - other.qpg");
    EXPECT_EQ(dialogs, 2);
    testsupport::saveGrab(form, "viewer_after_open.png");
}

// A file that cannot be read is told of as Open tells it, over the window, which then shows what
// the store holds; without a file, or with a missing one, the viewer starts without a word.
TEST_F(Viewer, AFileThatCannotBeReadIsToldOfAndAMissingOneIsNot)
{
    const QByteArray sample = sampleBytes();
    struct Case
    {
        const char* What;
        QString File;
        const char* Message; // nullptr: none
        const char* Title;   // a file that is there is named, whatever it held
    };
    const Case cases[] = {
        {"no file", QString(), nullptr, "Paginor Viewer"},
        {"missing file", dir.filePath("gone.qpg"), nullptr, "Paginor Viewer"},
        {"text file", write("notes.txt", "Just a few words.\n"), "Invalid file format", "Paginor Viewer - notes.txt"},
        {"empty file", write("empty.qpg", QByteArray()), "Invalid file format", "Paginor Viewer - empty.qpg"},
        {"cut in the middle", write("half.qpg", sample.left(sample.size() / 2)), "Invalid file format",
         "Paginor Viewer - half.qpg"},
        {"cut near the start", write("head.qpg", sample.left(40)), "Invalid file format", "Paginor Viewer - head.qpg"},
        {"binary noise", write("noise.qpg", QByteArray(4096, '\xfe')), "Invalid file format",
         "Paginor Viewer - noise.qpg"},
    };
    for (const Case& c : cases) {
        QStringList told;
        bool windowShown = false;
        platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& r) {
            told << r.Text;
            for (QWidget* w : QApplication::topLevelWidgets())
                windowShown = windowShown || (dynamic_cast<TpgnPreviewForm*>(w) && w->isVisible());
            return mrOk;
        });
        platform::ScopedModalDialogHook modals([&](QDialog&) {
            told << QStringLiteral("a modal window");
            return mrCancel;
        });
        std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(c.File);
        ASSERT_TRUE(viewer && viewer->Form) << c.What;
        // The message names the file and says it was not opened, with the reader's reason.
        EXPECT_EQ(told, c.Message ? QStringList{QStringLiteral("Cannot open file \"%1\". %2").arg(c.File, QLatin1String(c.Message))}
                                  : QStringList())
            << c.What;
        EXPECT_EQ(windowShown, c.Message != nullptr) << c.What;
        EXPECT_TRUE(viewer->Form->isVisible()) << c.What;
        EXPECT_EQ(viewer->Form->windowTitle(), c.Title) << c.What;
        EXPECT_EQ(viewer->Report->PreviewPages()->Count(), 0) << c.What;
        EXPECT_EQ(viewer->Form->Preview()->PageCount(), 0) << c.What;
        // The zoom box names the zoom in force, not its list's first entry.
        EXPECT_EQ(viewer->Form->ZoomCB->currentText(), "100%") << c.What;
        // Painting what is there must hold too.
        viewer->Form->resize(640, 480);
        if (std::string(c.What) == "cut in the middle")
            testsupport::saveGrab(*viewer->Form, "viewer_started_on_a_cut_file.png");
        else
            viewer->Form->grab();
    }
    // A folder is no file: said so with the system's reason, and the title names no file.
    QStringList told;
    platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& r) {
        told << r.Text;
        return mrOk;
    });
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(dir.path());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(dir.path()))) << told[0].toStdString();
    EXPECT_EQ(viewer->Form->windowTitle(), "Paginor Viewer");
    EXPECT_EQ(viewer->Form->Preview()->PageCount(), 0);
}

// Open on a file that cannot be read says why and leaves the report shown before, its page, its
// title and its commands as they were.
TEST_F(Viewer, AFailedOpenKeepsTheReportShownAndItsTitle)
{
    const QByteArray sample = sampleBytes();
    OpenAnswers answers;
    answers.Chosen = write("half.qpg", sample.left(sample.size() / 2));
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(Sample);
    ASSERT_TRUE(viewer && viewer->Form);
    TpgnPreviewForm& form = *viewer->Form;
    form.Preview()->SetPageNo(2);
    form.OpenBClick();
    EXPECT_EQ(answers.Told, QStringList{QStringLiteral("Cannot open file \"%1\". Invalid file format").arg(answers.Chosen)});
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - sample.qpg");
    EXPECT_EQ(form.Preview()->PageCount(), 3);
    EXPECT_EQ(form.Preview()->PageNo(), 2);
    EXPECT_EQ(form.Panel0->text(), "Page 2 of 3");
    EXPECT_TRUE(form.PrintB->isEnabled());
    EXPECT_TRUE(form.SaveB->isEnabled());
    testsupport::saveGrab(form, "viewer_after_a_failed_open.png");
}

// The report's settings are read with the file's pages: a file whose report element does not read
// leaves the report shown, its pages, its title and its settings; a setting a file lacks is the
// default, not the one of the report shown before.
TEST_F(Viewer, OpenTakesTheReportsSettingsOnlyWithThePagesAndFromTheFileOrTheDefaults)
{
    const QByteArray sample = sampleBytes();
    const QByteArray element = "PreviewOptions.OutlineVisible=\"0\" PreviewOptions.OutlineWidth=\"120\" "
                               "ReportOptions.Name=\"\"";
    ASSERT_TRUE(sample.contains(element));
    // One page, named, with the outline shown.
    const QString one = dir.filePath("one.qpg");
    {
        TpgnReport report(nullptr);
        ASSERT_TRUE(report.PreviewPages()->LoadFromFile(Sample, true));
        report.PreviewPages()->DeletePage(2);
        report.PreviewPages()->DeletePage(1);
        report.ReportOptions()->SetName("One");
        report.PreviewOptions()->SetOutlineVisible(true);
        report.PreviewOptions()->SetOutlineWidth(90);
        report.PreviewPages()->SaveToFile(one);
    }
    const QString broken = write("broken.qpg", QByteArray(sample).replace(
                                                   element, "PreviewOptions.OutlineWidth=\"150\" "
                                                            "ReportOptions.Name=\"A &#3x;\""));
    const QString lacking =
        write("lacking.qpg", QByteArray(sample).replace(element, "ReportOptions.Name=\"Three\""));
    OpenAnswers answers;
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(one);
    ASSERT_TRUE(viewer && viewer->Form);
    TpgnPreviewForm& form = *viewer->Form;
    TpgnReport& report = *viewer->Report;
    ASSERT_EQ(form.Preview()->PageCount(), 1);
    ASSERT_TRUE(report.PreviewOptions()->OutlineVisible());

    answers.Chosen = broken;
    QTest::mouseClick(form.OpenB, Qt::LeftButton);
    // The box names the file and says it was not opened; the reader's reason follows.
    EXPECT_EQ(answers.Told,
              QStringList({QStringLiteral("Cannot open file \"%1\". '3x' is not a valid integer value").arg(broken)}));
    EXPECT_EQ(report.PreviewPages()->Count(), 1);
    EXPECT_EQ(form.Preview()->PageCount(), 1);
    EXPECT_EQ(form.Panel0->text(), "Page 1 of 1");
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - one.qpg");
    EXPECT_EQ(report.ReportOptions()->Name(), "One");
    EXPECT_TRUE(report.PreviewOptions()->OutlineVisible());
    EXPECT_EQ(report.PreviewOptions()->OutlineWidth(), 90);

    answers.Told.clear();
    answers.Chosen = lacking;
    QTest::mouseClick(form.OpenB, Qt::LeftButton);
    EXPECT_EQ(answers.Told, QStringList());
    EXPECT_EQ(form.Preview()->PageCount(), 3);
    EXPECT_EQ(form.windowTitle(), "Paginor Viewer - lacking.qpg");
    EXPECT_EQ(report.ReportOptions()->Name(), "Three");
    EXPECT_FALSE(report.PreviewOptions()->OutlineVisible());
    EXPECT_EQ(report.PreviewOptions()->OutlineWidth(), 120);
}

// The pages take the keys as the window opens: End shows the last page without a click first.
TEST_F(Viewer, TheWindowOpensWithTheKeysGoingToThePages)
{
    SilenceWatch watch;
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(Sample);
    ASSERT_TRUE(viewer && viewer->Form);
    TpgnPreviewForm& form = *viewer->Form;
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, form.Preview()->Workspace()) << "not the page-number box";
    QTest::keyClick(focused, Qt::Key_End);
    EXPECT_EQ(form.Preview()->PageNo(), 3);
    EXPECT_EQ(watch.Asked, 0);
}

// A job printed from the viewer carries the report's name, else the name of the file shown without
// its folder (the viewer's report comes from no template file), also after File > Open; the print
// dialog's printer carries it already, for the file Qt's print-to-file suggests.
TEST_F(Viewer, APrintedJobIsNamedAfterTheReportElseTheFileShown)
{
    const QByteArray sample = sampleBytes();
    ASSERT_TRUE(sample.contains("ReportOptions.Name=\"\""));
    const QString named = write("named.qpg", QByteArray(sample).replace("ReportOptions.Name=\"\"",
                                                                       "ReportOptions.Name=\"Quarterly report\""));
    const QString other = write("other.qpg", sample);
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    modeltest::ScopedPrinters printers(pgnCreatePrinters<modeltest::TStandInPrinters>(
        [&pdf](modeltest::TStandInPrinters& List) { List.Add(modeltest::pdfPrinter(QStringLiteral("PDF"), pdf)); }));
    std::unique_ptr<TpgnViewer> viewer = pgnStartViewer(Sample);
    ASSERT_TRUE(viewer && viewer->Form && viewer->Report);
    TpgnPreviewForm& form = *viewer->Form;
    // The host's choice of output file, so the job lands in a PDF whatever printers the machine has.
    viewer->Report->PrintOptions()->SetPrnOutFileName(pdf);

    QString chosen;
    QStringList refused, docNames;
    int printDialogs = 0;
    platform::ScopedModalDialogHook modals([&](QDialog& d) {
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            files->selectFile(chosen);
            return mrOk;
        }
        auto* print = qobject_cast<QPrintDialog*>(&d);
        if (!print)
            return mrCancel;
        ++printDialogs;
        docNames << print->printer()->docName();
        return testsupport::fillInPrintDialog(d, {QString(), 1, 3}, refused);
    });
    const struct
    {
        const char* What;
        QString Opened; // empty: the file the viewer started on
        QString Title;
    } cases[] = {
        {"no name, the file started on", QString(), QFileInfo(Sample).fileName()},
        {"the report's name", named, QStringLiteral("Quarterly report")},
        {"no name, the file opened", other, QStringLiteral("other.qpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.Opened.isEmpty()) {
            chosen = c.Opened;
            form.OpenBClick();
            ASSERT_EQ(form.windowTitle(), "Paginor Viewer - " + QFileInfo(c.Opened).fileName());
        }
        QFile::remove(pdf);
        printDialogs = 0;
        docNames.clear();
        ASSERT_TRUE(form.PrintB->isEnabled());
        QTest::mouseClick(form.PrintB, Qt::LeftButton);
        EXPECT_EQ(printDialogs, 1);
        EXPECT_EQ(docNames, QStringList{c.Title});
        EXPECT_EQ(refused, QStringList());
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(testsupport::pdfInfoValue(testsupport::pdfinfo({pdf}), QStringLiteral("Title")), c.Title);
    }
}

TEST_F(Viewer, OnlyTheFirstArgumentIsReadAndWithoutOneTheSampleIsOpened)
{
    EXPECT_EQ(pgnViewerFileName({"viewer", "a.qpg", "b.qpg"}), "a.qpg");
    EXPECT_EQ(pgnViewerFileName({"viewer", "-x"}), "-x");
    const QString fallback = pgnViewerFileName({"viewer"});
    EXPECT_TRUE(fallback.endsWith("/sample.qpg")) << fallback.toStdString();
    EXPECT_TRUE(QFileInfo(fallback).isFile());
}

TEST_F(Viewer, TheBodyRunsTheEventLoopUntilTheWindowCloses)
{
    SilenceWatch watch;
    QStringList seen;
    // The timers die with this object, so one still pending cannot fire into a later test.
    QObject timers;
    QTimer::singleShot(200, &timers, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TpgnPreviewForm*>(w); form && form->isVisible()) {
                seen << form->windowTitle() << QString::number(form->Preview()->PageCount());
                form->close();
            }
    });
    // A watchdog, so a loop that does not end fails instead of hanging.
    bool timedOut = false;
    QTimer::singleShot(testsupport::kHangGuardMs, &timers, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    QByteArray program = "paginor-viewer";
    QByteArray file = Sample.toLocal8Bit();
    QByteArray extra = "ignored.qpg";
    char* argv[] = {program.data(), file.data(), extra.data(), nullptr};
    EXPECT_EQ(pgnViewerMain(3, argv), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(seen, QStringList({"Paginor Viewer - sample.qpg", "3"}));
    EXPECT_EQ(watch.Asked, 0);
}

TEST_F(Viewer, TheBuiltProgramKeepsRunningOnTheSampleAndOnADamagedFile)
{
    const QByteArray sample = sampleBytes();
    const QString damaged = write("damaged.qpg", sample.left(sample.size() * 2 / 3));
    for (const QString& file : {Sample, damaged}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(PGN_VIEWER_EXE), {file});
        ASSERT_TRUE(process.waitForStarted(testsupport::kHangGuardMs)) << file.toStdString();
        // Still running after a moment: it did not crash or end on the file.
        EXPECT_FALSE(process.waitForFinished(1500)) << file.toStdString() << ": "
                                                    << process.readAll().toStdString();
        EXPECT_EQ(process.state(), QProcess::Running) << file.toStdString();
        process.kill();
        process.waitForFinished(testsupport::kHangGuardMs);
    }
}

TEST_F(Viewer, AReportShowsItsPagesInThePreviewWindowModalOrFreedOnClose)
{
    SilenceWatch watch;
    auto report = std::make_unique<TpgnReport>(nullptr);
    ASSERT_TRUE(report->PreviewPages()->LoadFromFile(Sample, true));

    // Modal: the hook finds the window inside its dialog, with the pages and its status texts.
    QStringList seen;
    {
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            TpgnPreviewForm* form = nullptr;
            for (QWidget* w : d.findChildren<QWidget*>())
                if (!form)
                    form = dynamic_cast<TpgnPreviewForm*>(w);
            if (!form)
                return mrCancel;
            report->SetProgressMessage("Working", false);
            report->SetProgressMessage("A hint", true);
            seen << form->Panel0->text() << form->Panel1->text() << form->Panel2->text()
                 << QString::number(form->Preview()->PageCount());
            // Closing the window ends the dialog.
            form->close();
            seen << QString::number(d.isVisible());
            return mrCancel;
        });
        report->ShowPreparedReport();
    }
    EXPECT_EQ(seen, QStringList({"Page 1 of 3", "Working", "A hint", "3", "0"}));
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);

    // Modeless: shown and freed when closed.
    report->PreviewOptions()->SetModal(false);
    report->ShowPreparedReport();
    IpgnPreviewWindow* form = report->PreviewForm();
    ASSERT_NE(form, nullptr);
    QPointer<QWidget> window = form->Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form->Preview()->PreviewPages(), report->PreviewPages());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(watch.Asked, 0);
}

TEST_F(Viewer, ShowReportOpensTheWindowFirstAndTheEngineFillsItAfterTheTimer)
{
    rtl::ScopedFormatSettings pin(testsupport::pointSettings());
    ktInitialize();
    SilenceWatch watch;
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    auto report = std::make_unique<TpgnReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simReThrow);
    ASSERT_TRUE(report->LoadFromFile(QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm"), true));
    pgnsample::installSampleAnchor(*report, items.get());
    ASSERT_TRUE(report->PrepareReport());
    const int expected = report->PreviewPages()->Count();
    ASSERT_GT(expected, 1);

    report->PreviewOptions()->SetModal(false);
    report->SetOldStyleProgress(false);
    report->ShowReport(true);
    IpgnPreviewWindow* shown = report->PreviewForm();
    ASSERT_NE(shown, nullptr);
    auto* form = dynamic_cast<TpgnPreviewForm*>(shown->Window());
    ASSERT_NE(form, nullptr);
    QPointer<QWidget> window = form;
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(report->PreviewPages()->Count(), 0);

    EXPECT_TRUE(testsupport::runEventsUntil([&] { return !report->Timer()->isActive(); })) << "the build ended";
    EXPECT_EQ(report->PreviewPages()->Count(), expected);
    EXPECT_EQ(form->Preview()->PageCount(), expected);
    EXPECT_EQ(form->Panel0->text(), QStringLiteral("Page 1 of %1").arg(expected));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(watch.Asked, 0);
}
