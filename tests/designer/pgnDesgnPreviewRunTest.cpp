// File > Preview from the designer as a person meets it: an event script that never ends stops
// from every window the build shows (the designer, the progress window, the preview), also with
// the designer shown modally as a host shows it, where the progress window's input goes through the
// window system as a person's does; and the preview opens with the keys going to the pages.

#include "designer/window/pgnDesgn.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnProgress.h"
#include "preview/pgnToolButton.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/designer/EndlessLoop.h"
#include "tests/designer/TitleWithEvent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// The progress window shown now; nullptr when none is.
TpgnProgress* shownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TpgnProgress*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Clicks Control through its window's QWindow, as the window system delivers a click: Qt drops it
// when a modal window blocks that window (QTest::mouseClick on the widget would bypass the check).
void clickThroughWindow(QWidget& Control)
{
    QWidget* window = Control.window();
    ASSERT_TRUE(window->windowHandle());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Control.mapTo(window, Control.rect().center()));
}

// Shows a modal host as exec() would and makes it the active window, so that the keys go where
// the window put the focus.
void showAsExecWould(QDialog& Host)
{
    Host.show();
    QApplication::setActiveWindow(&Host);
    QCoreApplication::processEvents();
}

class DesignerPreviewRun : public testsupport::DesignerWindowFixture
{
protected:
    // Clicks File > Preview's button as a person does.
    static void clickPreview(TpgnDesignerForm& F)
    {
        TpgnToolButton* button = F.Button(QStringLiteral("PreviewB"));
        EXPECT_TRUE(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

// A text's OnBeforePrint loops for ever. Cancel in the progress window and Ctrl+F2 in any window of
// the build, while the loop runs, end the run at the script's next line: the designer is back, with
// the preview of what was built shown in between.
TEST_F(DesignerPreviewRun, ALoopingEventStopsFromEveryWindowOfTheBuild)
{
    report.ScriptText()->SetText(testsupport::endlessEventScript());
    testsupport::LoopPasses loop(report);
    TpgnDesignerForm& f = shown();
    testsupport::addTitleWithEvent(f);
    QWidget* surface = f.Workspace();

    // The window that has the focus, by kind.
    const auto focusedWindow = [] {
        QWidget* focused = QApplication::focusWidget();
        return !focused                                             ? QStringLiteral("none")
               : dynamic_cast<TpgnProgress*>(focused->window())     ? QStringLiteral("progress")
               : focused->window()->findChild<TpgnPreviewForm*>()   ? QStringLiteral("preview")
               : dynamic_cast<TpgnDesignerForm*>(focused->window()) ? QStringLiteral("designer")
                                                                    : focused->window()->objectName();
    };
    const auto ctrlF2 = [] {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_F2, Qt::ControlModifier);
    };
    struct Case
    {
        const char* Name;
        bool OldStyleProgress;      // pages built before the preview opens, under a progress window
        const char* Window;         // where the person acts, once it has the focus
        std::function<void()> Stop; // what the person does there
    };
    const Case cases[] = {
        {"Cancel in the progress window", true, "progress",
         [] {
             TpgnProgress* progress = shownProgressWindow();
             ASSERT_TRUE(progress && progress->CancelB->isVisible());
             clickThroughWindow(*progress->CancelB);
         }},
        {"Ctrl+F2 in the progress window", true, "progress", ctrlF2},
        {"Ctrl+F2 in the designer", true, "designer",
         [&] {
             QApplication::setActiveWindow(&f);
             surface->setFocus();
             ctrlF2();
         }},
        {"Ctrl+F2 in the preview", false, "preview", ctrlF2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        report.SetOldStyleProgress(c.OldStyleProgress);
        loop.Passes = 0;
        loop.PassesAfterStop = 0;
        bool stopped = false;
        bool hung = false;
        QString stoppedIn;
        int previews = 0;
        // The preview, shown modally, runs its event loop as exec() would until the build ends.
        platform::ScopedModalDialogHook hook([&](QDialog& Host) {
            ++previews;
            showAsExecWould(Host);
            if (!c.OldStyleProgress)
                testsupport::runEventsUntil([&] { return stopped || hung; });
            return mrCancel;
        });
        // The person acts while the script loops, once the window is there with the focus.
        QObject pass; // the timers go with this pass
        QTimer person;
        person.setParent(&pass);
        person.callOnTimeout([&] {
            const bool building = report.Engine() && report.Engine()->Running();
            const QString window = focusedWindow();
            if (stopped || loop.Passes == 0 || !building ||
                (window != QLatin1String(c.Window) && qstrcmp(c.Window, "designer") != 0))
                return;
            stopped = true;
            stoppedIn = window;
            c.Stop();
        });
        person.start(10);
        // Should nothing stop the script, the test ends it rather than hang.
        QTimer::singleShot(testsupport::kHangGuardMs, &pass, [&] {
            hung = true;
            report.SetTerminated(true);
        });
        clickPreview(f);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(hung) << "the person's stop ended the run";
        if (qstrcmp(c.Window, "designer") != 0) {
            EXPECT_EQ(stoppedIn, QString::fromLatin1(c.Window)) << "the build's window takes the focus";
        }
        EXPECT_GT(loop.Passes, 0) << "the script ran until it was stopped";
        EXPECT_EQ(loop.PassesAfterStop, 0) << "the run ended at the script's next line";
        EXPECT_EQ(shownProgressWindow(), nullptr);
        EXPECT_FALSE(f.PreviewRunning());
        EXPECT_EQ(previews, 1) << "the preview of what was built";
        EXPECT_EQ(f.Page(), dynamic_cast<TpgnPage*>(find("Page1"))) << "the page shown as before";
        EXPECT_TRUE(f.isVisible());
    }
}

// Opened from the designer, the preview takes the keys at once, as the viewer's does: End shows
// the last page and Home the first, without a click on the pages first.
TEST_F(DesignerPreviewRun, ThePreviewOpensWithTheKeysGoingToThePages)
{
    // Three report pages make three prepared pages.
    for (const char* name : {"Page1", "Page2", "Page3"}) {
        auto* page = new TpgnReportPage(&report);
        page->SetName(QString::fromLatin1(name));
    }
    TpgnDesignerForm& f = shown();
    QString focused;
    int pages = 0;
    int afterEnd = 0;
    int afterHome = 0;
    platform::ScopedModalDialogHook hook([&](QDialog& Host) {
        showAsExecWould(Host);
        auto* window = Host.findChild<TpgnPreviewForm*>();
        if (!window)
            return mrCancel;
        TpgnPreview* preview = window->Preview();
        pages = preview->PageCount();
        QWidget* keys = QApplication::focusWidget();
        focused = keys == preview->Workspace() ? QStringLiteral("pages")
                  : keys == window->PageE      ? QStringLiteral("page box")
                  : keys                       ? QString::fromLatin1(keys->metaObject()->className())
                                               : QStringLiteral("none");
        if (!keys)
            return mrCancel;
        QTest::keyClick(keys, Qt::Key_End);
        afterEnd = preview->PageNo();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        afterHome = preview->PageNo();
        return mrCancel;
    });
    clickPreview(f);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(focused, QStringLiteral("pages"));
    EXPECT_EQ(afterEnd, 3);
    EXPECT_EQ(afterHome, 1);
}

namespace {

// What a person met in the progress window of a Preview from the designer shown modally.
struct ModalPreviewRun
{
    bool Acted = false;             // the progress window was there, building, and the person acted
    std::string Parent;             // the progress window's parent: "designer" or its class
    bool OverHost = false;          // its transient parent is the designer's modal dialog
    bool OnTop = false;             // Qt finds the progress window at its Cancel button's centre
    bool Hung = false;              // nothing the person did ended the build: the test did
    int Passes = 0;                 // passes of the script's loop
    int PassesAfterStop = 0;        // and of them, those begun after it was told to stop
    bool PreviewRunningAfter = true;
    int Previews = 0;               // previews of what was built
};

class DesignerModalPreviewRun : public DesignerPreviewRun
{
protected:
    // The designer shown as a host shows it (DesignReport(true): a modal dialog, application
    // modal as exec() makes it), a text whose OnBeforePrint loops for ever, File > Preview's
    // button clicked through the designer's QWindow. While the script loops the person does Act
    // in the progress window. Grab names a PNG of the progress window over the designer.
    ModalPreviewRun run(const std::function<void(TpgnProgress&)>& Act, const char* Grab = nullptr)
    {
        report.ScriptText()->SetText(testsupport::endlessEventScript());
        testsupport::LoopPasses loop(report);
        ModalPreviewRun out;
        platform::ScopedModalDialogHook hook([&](QDialog& Host) {
            // The designer's class has no meta-object of its own: findChild would take the preview's
            // main window for it.
            TpgnDesignerForm* f = nullptr;
            for (QWidget* w : Host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!f)
                    f = dynamic_cast<TpgnDesignerForm*>(w);
            if (!f) {
                ++out.Previews;
                return mrCancel;
            }
            Host.setWindowModality(Qt::ApplicationModal);
            Host.resize(1000, 700);
            Host.show();
            QApplication::setActiveWindow(&Host);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activeModalWidget(), &Host);
            testsupport::addTitleWithEvent(*f);

            QObject pass; // the timers go with this run
            QTimer person;
            person.setParent(&pass);
            person.callOnTimeout([&] {
                TpgnProgress* progress = shownProgressWindow();
                const bool building = report.Engine() && report.Engine()->Running();
                if (out.Acted || !progress || !building || loop.Passes == 0)
                    return;
                out.Acted = true;
                QWidget* parent = progress->parentWidget();
                out.Parent = !parent        ? std::string("none")
                             : parent == f ? std::string("designer")
                                           : std::string(parent->metaObject()->className());
                out.OverHost = progress->windowHandle() && Host.windowHandle() &&
                               progress->windowHandle()->transientParent() == Host.windowHandle();
                const QPoint cancel = progress->CancelB->mapToGlobal(progress->CancelB->rect().center());
                out.OnTop = QApplication::widgetAt(cancel) == progress->CancelB;
                if (Grab) {
                    // The designer's window with the progress window drawn where it lies over it.
                    QPixmap shot = Host.grab();
                    QPainter painter(&shot);
                    painter.drawPixmap(Host.mapFromGlobal(progress->mapToGlobal(QPoint(0, 0))), progress->grab());
                    painter.end();
                    shot.save(testsupport::screenshotPath(QLatin1String(Grab)));
                }
                Act(*progress);
            });
            person.start(10);
            // Should nothing stop the script, the test ends it rather than hang.
            QTimer::singleShot(testsupport::kHangGuardMs, &pass, [&] {
                out.Hung = true;
                report.SetTerminated(true);
            });
            TpgnToolButton* button = f->Button(QStringLiteral("PreviewB"));
            EXPECT_TRUE(button && button->isVisible() && button->isEnabled());
            if (button)
                clickThroughWindow(*button);
            out.Passes = loop.Passes;
            out.PassesAfterStop = loop.PassesAfterStop;
            out.PreviewRunningAfter = f->PreviewRunning();
            return mrCancel;
        });
        report.DesignReport(true);
        return out;
    }

    // What every run must show: the progress window on the designer, on top and reached, and the
    // build ended by the person's act at the script's next statement.
    void expectStoppedFromTheProgressWindow(const ModalPreviewRun& Run)
    {
        ASSERT_TRUE(Run.Acted) << "the progress window was shown during the build";
        EXPECT_EQ(Run.Parent, "designer") << "the progress window belongs to the designer";
        EXPECT_TRUE(Run.OverHost) << "and stands over the designer's window";
        EXPECT_TRUE(Run.OnTop);
        EXPECT_FALSE(Run.Hung) << "the person's act ended the build";
        EXPECT_GT(Run.Passes, 0) << "the script ran until it was stopped";
        EXPECT_EQ(Run.PassesAfterStop, 0) << "the build stopped at the script's next statement";
        EXPECT_FALSE(Run.PreviewRunningAfter);
        EXPECT_EQ(Run.Previews, 1) << "the preview of what was built";
        EXPECT_EQ(shownProgressWindow(), nullptr);
    }
};

} // namespace

// The case: the designer modal as a host shows it, File > Preview, a script looping in
// OnBeforePrint. A click on Cancel given to the progress window's QWindow, where Qt drops input to
// windows a modal window blocks, stops the build: the progress window belongs to the designer.
TEST_F(DesignerModalPreviewRun, CancelInTheProgressWindowStopsALoopingScript)
{
    const ModalPreviewRun run = this->run([](TpgnProgress& Progress) { clickThroughWindow(*Progress.CancelB); },
                                          "designer_modal_preview_progress.png");
    expectStoppedFromTheProgressWindow(run);
}

// Escape given to the progress window's QWindow does what Cancel does.
TEST_F(DesignerModalPreviewRun, EscapeInTheProgressWindowStopsALoopingScript)
{
    const ModalPreviewRun run = this->run([](TpgnProgress& Progress) {
        ASSERT_TRUE(Progress.windowHandle());
        QTest::keyClick(Progress.windowHandle(), Qt::Key_Escape);
    });
    expectStoppedFromTheProgressWindow(run);
}
