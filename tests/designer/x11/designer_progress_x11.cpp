// The designer shown as a host shows it (DesignReport(true): modal, through exec()), on whatever
// window system QT_QPA_PLATFORM names, for the real X server test in pgnDesgnPreviewX11Test.cpp,
// which gives the input as a person does (XTest) and reads the window stacking from the window
// manager. The report's only text runs an OnBeforePrint that loops for ever (EndlessLoop.h).
//
// Usage: designer_progress_x11 ROUNDS [SCREEN.png]
// One line on stdout for each step, so the test can act on it:
//   designer WINDOW X Y            the designer is shown and waits for File > Preview: its X window
//                                  and the Preview button's centre on the screen
//   progress WINDOW X Y DESIGNER   a build shows its progress window while its script loops: its
//                                  X window, the Cancel button's centre on the screen, and 1 when
//                                  its parent is the designer (the screen is saved to SCREEN.png
//                                  first, round 1)
//   stopped PASSES AFTER           the build ended: the passes of the script's loop in this
//                                  round, and of them those begun after the script was stopped
//   message TEXT                   a message box the run answered No
// After ROUNDS builds the designer closes and the program exits 0; 3 when a step waited past the
// hang guard.

#include "designer/window/pgnDesgn.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnProgress.h"
#include "preview/pgnToolButton.h"
#include "tests/designer/EndlessLoop.h"
#include "tests/designer/TitleWithEvent.h"
#include "tests/model/PrinterStandIn.h"
#include "tests/support/HangGuard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString& Line)
{
    std::printf("%s\n", qPrintable(Line));
    std::fflush(stdout);
}

// The centre of Control on the screen, in the X server's pixels.
QPoint screenCentre(const QWidget& Control)
{
    const QPoint at = Control.mapToGlobal(Control.rect().center());
    const qreal ratio = Control.devicePixelRatioF();
    return QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio));
}

TpgnProgress* shownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TpgnProgress*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Shown, mapped and drawn by now.
bool exposed(const QWidget* W)
{
    return W && W->isVisible() && W->windowHandle() && W->windowHandle()->isExposed();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    const QString screenFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    pgnDesignProgramInitialize();
    const auto printers = modeltest::virtualPrinterInPlace();
    platform::ScopedMessageBoxHook boxes([](const platform::MessageBoxRequest& R) {
        say(QStringLiteral("message ") + QString(R.Text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return mrNo;
    });

    QTemporaryDir dir;
    TpgnReport report(nullptr);
    report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
    report.ScriptText()->SetText(testsupport::endlessEventScript());
    testsupport::LoopPasses loop(report);

    // Ends a run that nothing stopped, so the test never waits on it: started again at every step,
    // and longer than the test waits for one.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.callOnTimeout([] {
        say(QStringLiteral("timeout"));
        std::_Exit(3);
    });
    watchdog.start(2 * testsupport::kHangGuardMs);

    platform::ScopedModalDialogHook hook([&](QDialog& Host) -> TModalResult {
        TpgnDesignerForm* f = nullptr;
        for (QWidget* w : Host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!f)
                f = dynamic_cast<TpgnDesignerForm*>(w);
        // The preview of what a stopped build made is not looked at.
        if (!f)
            return mrCancel;

        testsupport::addTitleWithEvent(*f);
        Host.resize(1000, 700);

        // What the person is told, step by step; the timer also runs inside a build, whenever the
        // designer lets pending events in.
        enum class Step { Designer, Progress, Stopped };
        Step step = Step::Designer;
        int left = rounds;
        bool grabbed = screenFile.isEmpty();
        QElapsedTimer since;
        QTimer watch;
        watch.callOnTimeout([&] {
            switch (step) {
            case Step::Designer: {
                TpgnToolButton* button = f->Button(QStringLiteral("PreviewB"));
                if (!exposed(&Host) || !button || f->PreviewRunning())
                    return;
                // The window manager places and stacks the window before the person sees it.
                if (!since.isValid())
                    since.start();
                if (since.elapsed() < 300)
                    return;
                const QPoint at = screenCentre(*button);
                say(QStringLiteral("designer %1 %2 %3").arg(Host.winId()).arg(at.x()).arg(at.y()));
                watchdog.start();
                since.invalidate();
                loop.Passes = 0;
                loop.PassesAfterStop = 0;
                step = Step::Progress;
                return;
            }
            case Step::Progress: {
                // Told once the script loops, so that the person's input meets the loop.
                TpgnProgress* progress = shownProgress();
                if (!exposed(progress) || !f->PreviewRunning() || loop.Passes == 0)
                    return;
                if (!since.isValid())
                    since.start();
                if (since.elapsed() < 200)
                    return;
                if (!grabbed) {
                    grabbed = true;
                    if (QScreen* screen = QGuiApplication::primaryScreen())
                        screen->grabWindow(0).save(screenFile);
                }
                const QPoint at = screenCentre(*progress->CancelB);
                say(QStringLiteral("progress %1 %2 %3 %4")
                        .arg(progress->winId())
                        .arg(at.x())
                        .arg(at.y())
                        .arg(progress->parentWidget() == f ? 1 : 0));
                watchdog.start();
                step = Step::Stopped;
                return;
            }
            case Step::Stopped:
                if (f->PreviewRunning())
                    return;
                say(QStringLiteral("stopped %1 %2").arg(loop.Passes).arg(loop.PassesAfterStop));
                watchdog.start();
                since.invalidate();
                step = Step::Designer;
                if (--left <= 0)
                    Host.done(mrOk);
                return;
            }
        });
        watch.start(20);
        return static_cast<TModalResult>(Host.exec());
    });
    report.DesignReport(true);
    return 0;
}
